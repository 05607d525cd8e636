/*
 * Runs the Python script that makes machine profiles and checks its exit code, its error text and
 * the JSON it writes, then loads results through KRMachineProfile. The fixture's run() sends the
 * output to a temporary folder, so the profiles in the source tree are only read. The last test
 * goes one step further and starts the sensor listing tool on a generated profile.
 */
#include "platform/iokit/KRMachineProfile.h"
#include "platform/iokit/KRSMCKey.h"
#include "platform/iokit/KRSMCValueCodec.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Source has to stay first: the two tables below are built from it during static initialisation,
// which follows the order in this file.
const QString Source = QStringLiteral(KELVARA_SOURCE_DIR);
const QString NarrowTable =
    Source + QStringLiteral("/tests/iokit/fixtures/narrow-types-keytable.txt");
const QString FanlessTable = Source + QStringLiteral("/tests/iokit/fixtures/fanless-keytable.txt");

class MakeMachineProfiles : public testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) {
            // Skipping in SetUp leaves SetUp and skips the test body too, so a machine without
            // python3 reports no failure.
            GTEST_SKIP() << "no python3";
        }
        ASSERT_TRUE(output.isValid());
    }

    // Runs the script; its exit code, with what it wrote on standard error.
    int run(QStringList arguments) {
        QProcess script;
        arguments.prepend(Source + QStringLiteral("/scripts/make-machine-profiles.py"));
        arguments << QStringLiteral("--output") << output.path();
        script.start(QStringLiteral("python3"), arguments);
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(script.waitForFinished(60000));
        errors = QString::fromUtf8(script.readAllStandardError());
        // A script ended by a signal gives -1, which matches neither the 0 nor the 1 the tests ask
        // for.
        return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    }

    QTemporaryDir output;
    QString errors;
};

TEST_F(MakeMachineProfiles, WritesTheShippedProfilesAsTheyAre) {
    ASSERT_EQ(run({}), 0) << errors.toStdString();
    const QDir shipped(Source + QStringLiteral("/resources/machines"));
    const QStringList written = QDir(output.path()).entryList({QStringLiteral("*.json")});
    // Without a minimum, an empty output folder would pass the loop below unnoticed.
    EXPECT_GE(written.size(), 5);
    for (const QString& name : written) {
        QFile made(output.filePath(name));
        QFile kept(shipped.filePath(name));
        ASSERT_TRUE(made.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
        // EXPECT_TRUE on the comparison keeps two whole files out of the failure text; the name is
        // enough.
        EXPECT_TRUE(made.readAll() == kept.readAll()) << name.toStdString();
    }
}

TEST_F(MakeMachineProfiles, EveryValueOfANewMachineFitsItsType) {
    ASSERT_EQ(run({QStringLiteral("--table"), NarrowTable, QStringLiteral("--model"),
                   QStringLiteral("Macmini7,1"), QStringLiteral("--fan"),
                   QStringLiteral("Exhaust:1800:5500")}),
              0)
        << errors.toStdString();
    std::string error;
    const auto profile = KRMachineProfile::load(
        output.filePath(QStringLiteral("Macmini7,1.json")).toStdString(), error);
    ASSERT_TRUE(profile) << error;
    EXPECT_EQ(profile->identity.value("model", std::string()), "Macmini7,1");
    ASSERT_EQ(profile->fans.size(), 1u);
    // A 12 V rail typed "sp2d" (which ends below 4) reads inside its type, never wrapped round.
    const auto* rail = profile->findKey(KRSMCKey::pack("VP0T"));
    ASSERT_NE(rail, nullptr);
    const auto volts = KRSMCValueCodec::decode(rail->type, rail->size, rail->bytes.data());
    ASSERT_TRUE(volts);
    // 12 V times 8192 is 98304; cut to 16 bits that is 0x8000, which reads as -4. So the lower
    // bound catches a wrapped value, and the upper one is the end of the type's range.
    EXPECT_GT(*volts, 0);
    EXPECT_LT(*volts, 4);
    const auto* maximum = profile->findKey(KRSMCKey::pack("F0Mx"));
    ASSERT_NE(maximum, nullptr);
    // fpe2 keeps two fraction bits, so 5500 is held exactly, as 22000.
    EXPECT_EQ(KRSMCValueCodec::decode(maximum->type, maximum->size, maximum->bytes.data()), 5500);
}

TEST_F(MakeMachineProfiles, RefusesFansTheTableDoesNotHave) {
    // A fan is given as name:minimum:maximum. 20000 fails because fpe2 stores it times four, and
    // 80000 is more than the 65535 that 16 bits hold.
    const struct {
        QStringList fans;
        const char* error;
    } cases[] = {
        {{QStringLiteral("Left:1200:6000"), QStringLiteral("Right:1200:6000")},
         "2 fans given, the table has fan keys for 1"},
        {{QStringLiteral("Exhaust:1200:20000")}, "F0Mx: 20000 does not fit its type \"fpe2\""},
        {{QStringLiteral("Exhaust:3000:1200")}, "fan 0: needs 0 <= minimum <= maximum"},
        {{}, "0 fans given, the table has fan keys for 1"},
    };
    for (const auto& entry : cases) {
        QStringList arguments = {QStringLiteral("--table"), NarrowTable, QStringLiteral("--model"),
                                 QStringLiteral("Macmini7,1")};
        for (const QString& fan : entry.fans) {
            arguments << QStringLiteral("--fan") << fan;
        }
        EXPECT_EQ(run(arguments), 1) << entry.error;
        EXPECT_TRUE(errors.contains(QString::fromLatin1(entry.error))) << errors.toStdString();
        // A refused run must leave no profile behind that a later load could pick up.
        EXPECT_FALSE(QFile::exists(output.filePath(QStringLiteral("Macmini7,1.json"))));
    }
}

// A fanless Mac: its table has no fan keys and an FNum of 0, and it is given no fan.
TEST_F(MakeMachineProfiles, AFanlessMachineRunsWithSensorsAndNoFans) {
    const QStringList arguments = {QStringLiteral("--table"), FanlessTable,
                                   QStringLiteral("--model"), QStringLiteral("MacBookAir10,1")};
    EXPECT_EQ(run(arguments + QStringList{QStringLiteral("--fan"), QStringLiteral("Exhaust:1:2")}),
              1);
    EXPECT_TRUE(errors.contains("1 fans given, the table has fan keys for 0"))
        << errors.toStdString();
    ASSERT_EQ(run(arguments), 0) << errors.toStdString();
    const QString path = output.filePath(QStringLiteral("MacBookAir10,1.json"));
    std::string error;
    const auto profile = KRMachineProfile::load(path.toStdString(), error);
    ASSERT_TRUE(profile) << error;
    EXPECT_TRUE(profile->fans.empty());

    // The simulated Mac it makes shows its sensors and no fan.
    QProcess sensors;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool picks its machine from this variable; the rest of the environment is passed on
    // unchanged.
    environment.insert(QStringLiteral("KELVARA_MACHINE"), path);
    sensors.setProcessEnvironment(environment);
    sensors.start(QStringLiteral(KELVARA_BINARY_DIR "/tools/sensors/kelvara-sensors"), {});
    ASSERT_TRUE(sensors.waitForFinished(60000));
    const QString listing = QString::fromUtf8(sensors.readAllStandardOutput());
    EXPECT_EQ(sensors.exitCode(), 0) << sensors.readAllStandardError().toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("TC0P  temperature"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("VD0R  voltage"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral(" fan "))) << listing.toStdString();
}

} // namespace
