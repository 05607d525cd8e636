/*
 * Reads an update feed on request or on a timer and turns the outcome into a Result. check() takes
 * the address from feedURL(), reads a local file or sends a GET, and hands the bytes to
 * resultFromFeed(), which compares the build number with currentBuild_; failures on the way become
 * Results too, through failed(). The address and the automatic switch are read from the defaults
 * at each use, so a changed address counts at the next check, but the timer follows it only when
 * scheduleAutomaticChecks() runs again.
 */
#include "platform/update/KRUpdater.h"

#include "platform/files/KRRegularFile.h"
#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRUserDefaults.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

namespace {

constexpr int kTransferTimeoutMs = 30000;

qint64 runningBuild() {
    // toLongLong() gives 0 for text that is not a whole number, and a feed build of 1 or more then
    // counts as newer.
    return KRBundle::mainBundle().buildNumber().toLongLong();
}

KRUpdater::Result failed(const QString& error) {
    KRUpdater::Result result;
    result.status = KRUpdater::Result::Failed;
    result.error = error;
    return result;
}

} // namespace

KRUpdater::KRUpdater(QObject* parent)
    : KRUpdater(KRUserDefaults::standardUserDefaults(), runningBuild(), parent) {}

KRUpdater::KRUpdater(KRUserDefaults& defaults, qint64 currentBuild, QObject* parent)
    : QObject(parent), defaults_(defaults), currentBuild_(currentBuild) {
    timer_.setTimerType(Qt::VeryCoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &KRUpdater::checkInBackground);
}

KRUpdater::~KRUpdater() = default;

void KRUpdater::start() {
    scheduleAutomaticChecks();
}

bool KRUpdater::automaticallyChecksForUpdates() const {
    return defaults_.boolForKey(kAutomaticChecksKey);
}

void KRUpdater::setAutomaticallyChecksForUpdates(bool automatic) {
    if (automaticallyChecksForUpdates() != automatic) {
        defaults_.setObject(automatic, kAutomaticChecksKey);
    }
    // Runs even when the switch did not change, since the feed address may have been set or
    // removed in the meantime.
    scheduleAutomaticChecks();
}

void KRUpdater::scheduleAutomaticChecks() {
    if (automaticallyChecksForUpdates() && !feedURL().isEmpty()) {
        // A running timer is left alone: start() would begin the 24 hours anew, and repeated calls
        // could put the check off again and again. The first automatic check comes a full interval
        // after arming.
        if (!timer_.isActive()) {
            timer_.start(std::chrono::duration_cast<std::chrono::milliseconds>(kCheckInterval));
        }
    } else {
        timer_.stop();
    }
}

QUrl KRUpdater::feedURL(QString* error) const {
    const QString text = defaults_.stringForKey(kFeedURLKey).trimmed();
    // Leaves error untouched, and check() relies on that: an empty error means NoFeed, a filled
    // one means Failed.
    if (text.isEmpty()) {
        return QUrl();
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("file"))) {
        if (error) {
            *error = QStringLiteral("the update feed %1 is neither an https: nor a file: address")
                         .arg(text);
        }
        return QUrl();
    }
    return url;
}

KRUpdater::Result KRUpdater::resultFromFeed(const QByteArray& feed, qint64 currentBuild) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(feed, &parseError);
    if (!document.isObject()) {
        return failed(QStringLiteral("the update feed is not a JSON object"));
    }
    const QJsonObject object = document.object();
    const QJsonValue build = object.value(QStringLiteral("build"));
    // Qt reports a JSON number as a double, so 120 passes, while the string "120", a missing key
    // and -1 are refused.
    if (!build.isDouble() || build.toDouble() < 0) {
        return failed(QStringLiteral("the update feed names no build number"));
    }
    Result result;
    result.build = build.toInteger();
    result.version = object.value(QStringLiteral("version")).toString();
    const QUrl download(object.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    // An address that fails here costs only the link: the build is still judged and downloadURL
    // stays empty.
    if (download.isValid() && download.scheme() == QLatin1String("https")) {
        result.downloadURL = download;
    }
    // Only the build decides, never the version text: feed build 120 is UpToDate for a running 120
    // and UpdateAvailable for 119.
    result.status = result.build > currentBuild ? Result::UpdateAvailable : Result::UpToDate;
    return result;
}

void KRUpdater::check(Completion completion) {
    QString error;
    const QUrl url = feedURL(&error);
    if (url.isEmpty()) {
        Result result = error.isEmpty() ? Result{} : failed(error);
        // Queued, so that the completion does not run inside the caller's own call. The lambda
        // holds copies and not this, so it does not depend on the updater still existing.
        KRMainQueue::async([completion = std::move(completion), result] { completion(result); });
        return;
    }
    if (url.isLocalFile()) {
        // Only a regular file, opened without waiting and read up to the limit: a FIFO or a
        // device named as the feed would block the main thread or never end.
        const QString path = url.toLocalFile();
        std::string text;
        std::string problem;
        Result result = KRRegularFile::read(QFile::encodeName(path).toStdString(),
                                            static_cast<std::size_t>(kFeedSizeLimit), text, problem)
                            ? resultFromFeed(QByteArray::fromStdString(text), currentBuild_)
                            : failed(QStringLiteral("cannot read %1: %2")
                                         .arg(path, QString::fromLocal8Bit(problem.c_str())));
        KRMainQueue::async([completion = std::move(completion), result] { completion(result); });
        return;
    }
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // abort() finishes the reply with an error, so an oversized feed reaches the finished
        // handler below as Failed.
        if (received > kFeedSizeLimit) {
            reply->abort();
        }
    });
    // With this as the context object the handler is dropped when the updater is destroyed, and
    // the completion then never runs.
    connect(
        reply, &QNetworkReply::finished, this, [this, reply, completion = std::move(completion)] {
            reply->deleteLater();
            const Result result = reply->error() != QNetworkReply::NoError
                                      ? failed(reply->errorString())
                                      : resultFromFeed(reply->read(kFeedSizeLimit), currentBuild_);
            completion(result);
        });
}

void KRUpdater::checkInBackground() {
    // A completion queued by check() can outlive the updater, hence the QPointer in place of this.
    QPointer<KRUpdater> self(this);
    check([self](const Result& result) {
        if (self && self->backgroundHandler_) {
            self->backgroundHandler_(result);
        }
    });
}
