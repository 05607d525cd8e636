#include "platform/process/KRSharedStateReset.h"
#include "tests/support/KRTestProcess.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#ifdef KELVARA_TEST_GUI
#include <QtWidgets/QApplication>
#endif

extern char** environ;

namespace {

// Empty XDG folders under the given home, so a test never reads or changes the user's settings,
// store or simulated machine, and never sees another test's.
bool makeHome(const QString& home) {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                             "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR"}) {
        const QString path = home + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        if (!QDir().mkpath(path)) {
            return false;
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        setenv(name, path.toLocal8Bit().constData(), 1);
    }
    setenv("KELVARA_TEST_HOME", home.toLocal8Bit().constData(), 1);
    return true;
}

std::map<std::string, std::string> environment() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line = *entry;
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            variables.emplace(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return variables;
}

// Every test starts in the process as a fresh one has it, whatever ran before it in the same
// process: a home of its own, and afterwards the shared state it left is reset, the objects it
// left for later deletion are deleted and the environment it changed is put back.
class KRFreshProcessListener : public testing::EmptyTestEventListener {
public:
    explicit KRFreshProcessListener(QString parent) : parent_(std::move(parent)) {}

    void OnTestProgramStart(const testing::UnitTest& unitTest) override {
        if (unitTest.test_to_run_count() > 1) {
            KRTestProcess::setUpForSeveralTests();
        }
    }

    void OnTestStart(const testing::TestInfo&) override {
        saved_ = environment();
        home_ = std::make_unique<QTemporaryDir>(parent_ + QStringLiteral("/test-XXXXXX"));
        if (!home_->isValid() || !makeHome(home_->path())) {
            std::fprintf(stderr, "cannot create a temporary home for the test\n");
            std::abort();
        }
    }

    void OnTestEnd(const testing::TestInfo&) override {
        KRSharedStateReset::resetAll();
        // The reset lets the shared QObjects go with deleteLater(); what their going touches is
        // reset once more.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KRSharedStateReset::resetAll();
        const auto now = environment();
        for (const auto& [name, value] : now) {
            if (!saved_.contains(name)) {
                unsetenv(name.c_str());
            }
        }
        for (const auto& [name, value] : saved_) {
            const auto found = now.find(name);
            if (found == now.end() || found->second != value) {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        home_.reset();
    }

private:
    QString parent_;
    std::map<std::string, std::string> saved_;
    std::unique_ptr<QTemporaryDir> home_;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kelvara-test-XXXXXX"));
    if (!home.isValid() || !makeHome(home.path())) {
        std::fprintf(stderr, "cannot create a temporary home for the test\n");
        return 1;
    }
    // Tests read the resources of the source tree rather than those of a built bundle.
    setenv("KELVARA_RESOURCES", KELVARA_SOURCE_DIR "/resources", 0);
#ifdef KELVARA_TEST_GUI
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    testing::UnitTest::GetInstance()->listeners().Append(new KRFreshProcessListener(home.path()));
    return RUN_ALL_TESTS();
}
