// A sibling process for the foundation tests.
//   (no arguments)           claims the identifier of its bundle; Info.json may ask it to
//                            ignore Quit and SIGTERM ("KRTestPeerIgnoresQuit": true)
//   claim <name>             claims the name; exit status 3 when another process holds it
//   write <prefix> <count>   writes <count> keys <prefix><i> = i into the shared suite
//   resources                prints where it finds its resources
//   echo <name> <reply> <key>  on every <name>, reads <key> from the shared suite and posts
//                            <reply> with {"value": what it read}; posts <reply> with
//                            {"ready": true} once it listens
#include "core/data/KRDataManager.h"
#include "core/data/KRPrefData.h"
#include "platform/foundation/KRApplicationIdentity.h"
#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"

#include <QtCore/QCoreApplication>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

class Echo : public KRDistributedNotificationObserver {
public:
    Echo(QString reply, QString key) : reply_(std::move(reply)), key_(std::move(key)) {}
    void distributedNotificationReceived(const QString&, const QVariantMap&) override {
        KRDistributedNotificationCenter::defaultCenter().postNotification(
            reply_, {{QStringLiteral("value"), prefs_.objectForKey(key_)}});
    }

private:
    KRPrefData prefs_;
    QString reply_;
    QString key_;
};

int runClaimed(QCoreApplication& app, const QString& name, bool ignoreQuit) {
    KRApplicationIdentity identity;
    if (!identity.claim(name)) {
        std::fprintf(stderr, "test peer: %s is taken\n", qPrintable(name));
        return 3;
    }
    if (ignoreQuit) {
        std::signal(SIGTERM, SIG_IGN);
        identity.setQuitHandler([] {});
    }
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    KRDataManager::setupWithAppMode(KRAppModeHelper);
    if (args.isEmpty()) {
        const KRBundle& bundle = KRBundle::mainBundle();
        if (!bundle.isValid()) {
            std::fprintf(stderr, "test peer: not started from a bundle\n");
            return 2;
        }
        return runClaimed(
            app, bundle.bundleIdentifier(),
            bundle.infoDictionary().value(QStringLiteral("KRTestPeerIgnoresQuit")).toBool());
    }
    if (args.size() == 1 && args[0] == QLatin1String("resources")) {
        std::printf("%s\n", qPrintable(KRBundle::resourcesPath()));
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("claim")) {
        return runClaimed(app, args[1], false);
    }
    if (args.size() == 3 && args[0] == QLatin1String("write")) {
        KRPrefData prefs;
        const int count = args[2].toInt();
        for (int i = 0; i < count; ++i) {
            prefs.setObject(i, args[1] + QString::number(i));
        }
        return 0;
    }
    if (args.size() == 4 && args[0] == QLatin1String("echo")) {
        auto echo = std::make_shared<Echo>(args[2], args[3]);
        auto& center = KRDistributedNotificationCenter::defaultCenter();
        center.addObserver(echo, args[1]);
        center.postNotification(args[2], {{QStringLiteral("ready"), true}});
        return app.exec();
    }
    std::fprintf(stderr, "test peer: unknown arguments\n");
    return 2;
}
