#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <chrono>
#include <functional>

class KRUserDefaults;
class QNetworkAccessManager;

// Looks for a newer version of the application in an update feed. There is no feed unless the
// user configures one (KRUpdateFeedURL in the application's own defaults, an https: or file:
// address), and without one nothing is read from anywhere. The feed is a JSON object:
//   {"version": "1.2.0", "build": 120, "url": "https://example.org/download"}
// It is newer when its build number is above the running bundle's. The updater only reports:
// it never downloads or runs anything. Main thread only.
class KRUpdater : public QObject {
    Q_OBJECT
public:
    static inline const QString kFeedURLKey = QStringLiteral("KRUpdateFeedURL");
    static inline const QString kAutomaticChecksKey =
        QStringLiteral("KRAutomaticallyChecksForUpdates");
    // Between two automatic checks while the application runs.
    static constexpr std::chrono::hours kCheckInterval{24};
    // A feed larger than this is not a feed.
    static constexpr qint64 kFeedSizeLimit = 64 * 1024;

    struct Result {
        enum Status { NoFeed, UpToDate, UpdateAvailable, Failed };
        Status status = NoFeed;
        QString version;
        qint64 build = 0;
        // Where the new version is; empty unless it is an https: address.
        QUrl downloadURL;
        QString error;
    };
    using Completion = std::function<void(const Result& result)>;

    // Over the application's own defaults and the running bundle's build number.
    explicit KRUpdater(QObject* parent = nullptr);
    KRUpdater(KRUserDefaults& defaults, qint64 currentBuild, QObject* parent = nullptr);
    ~KRUpdater() override;

    // Arms the automatic checks when they are on.
    void start();
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool automatic);

    // The configured feed; empty when there is none. An address of another scheme is no feed,
    // with the reason in error.
    QUrl feedURL(QString* error = nullptr) const;

    // Reads the feed once; the completion runs on the main queue (at once with NoFeed when
    // there is none).
    void check(Completion completion);
    // What an automatic check found last; the handler runs after every automatic check.
    void setBackgroundCheckHandler(Completion handler) { backgroundHandler_ = std::move(handler); }
    void checkInBackground();

    // The feed's answer, judged against the build number.
    static Result resultFromFeed(const QByteArray& feed, qint64 currentBuild);

private:
    void scheduleAutomaticChecks();

    KRUserDefaults& defaults_;
    qint64 currentBuild_;
    QPointer<QNetworkAccessManager> network_;
    QTimer timer_;
    Completion backgroundHandler_;
};
