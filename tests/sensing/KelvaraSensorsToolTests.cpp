/*
 * Runs the built kelvara-sensors program as a separate process and checks its output and exit
 * code. KELVARA_MACHINE in the child's environment picks the simulated machine, by name or by the
 * path of a profile. listSensors() does the running and returns a ToolRun for the tests to
 * examine.
 */
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// The exit code has a meaning just when crashed is false.
struct ToolRun {
    int exitCode;
    QStringList lines;
    QString standardError;
    bool crashed;
};

// Runs the program scripts/run.sh starts, on the machine the profile names.
ToolRun listSensors(const QString& machine) {
    QProcess process;
    // Starts from the environment of the test itself, so the child keeps its search paths and
    // other settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KELVARA_MACHINE", machine);
    process.setProcessEnvironment(environment);
    process.start(KELVARA_BINARY_DIR "/tools/sensors/kelvara-sensors", {});
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    // Empty lines are dropped, so indexes into the list count printed text.
    return {process.exitCode(), output.split('\n', Qt::SkipEmptyParts),
            QString::fromUtf8(process.readAllStandardError()),
            process.exitStatus() != QProcess::NormalExit};
}

} // namespace

TEST(KelvaraSensorsTool, ListsTheChosenMachinesSensors) {
    const ToolRun t2 = listSensors("MacBookPro15,1");
    ASSERT_EQ(t2.exitCode, 0);
    ASSERT_GE(t2.lines.size(), 4);
    EXPECT_EQ(t2.lines[0], "SMC: simulated MacBookPro15,1 (MacBook Pro (15-inch, 2018))");
    EXPECT_TRUE(t2.lines[1].startsWith("0     fan          LeftSide")) << t2.lines[1].toStdString();
    EXPECT_TRUE(t2.lines[2].startsWith("1     fan          RightSide"));
    EXPECT_TRUE(t2.lines.contains("TC0P  temperature  TC0P             46.391 °C"));
    // The heading and this closing line are not sensors, hence the 2 taken off.
    EXPECT_EQ(t2.lines.last(), QStringLiteral("%1 sensors").arg(t2.lines.size() - 2));

    // An empty name selects the standard machine, MacBookPro13,2. The 140 below depends on its
    // profile.
    const ToolRun standard = listSensors(QString());
    ASSERT_EQ(standard.exitCode, 0);
    EXPECT_TRUE(standard.lines[0].startsWith("SMC: simulated MacBookPro13,2 "));
    EXPECT_EQ(standard.lines.last(), "140 sensors");

    const ToolRun missing = listSensors("NoSuchMac1,1");
    EXPECT_EQ(missing.exitCode, 1);
    // The message is expected on standard output, not on standard error.
    EXPECT_EQ(missing.lines, QStringList({"Error: no SMC found"}));
}

TEST(KelvaraSensorsTool, AWrongTypedProfileIsAClearErrorNotACrash) {
    QFile original(KELVARA_SOURCE_DIR "/resources/machines/MacBookPro15,1.json");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QJsonObject profile = QJsonDocument::fromJson(original.readAll()).object();
    // toObject() gives a copy, so the changed identity has to be inserted back into the profile.
    QJsonObject identity = profile.value("identity").toObject();
    // A number where text belongs is the one thing wrong in an otherwise working profile.
    identity.insert("machine_name", 13);
    profile.insert("identity", identity);
    const QString path = qEnvironmentVariable("KELVARA_TEST_HOME") + "/wrong.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(profile).toJson());
    // Closing writes out what is still buffered before the child reads the file.
    file.close();

    const ToolRun run = listSensors(path);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains("\"identity.machine_name\" is not a string"))
        << run.standardError.toStdString();
}
