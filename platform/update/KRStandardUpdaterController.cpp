/*
 * Puts the results of KRUpdater's checks before the user. Background checks and those asked for
 * through checkForUpdates() both turn a result into text with messageForResult() and display it
 * with show(), but a background check opens a window only for an available update. The message's
 * download URL decides which buttons the window has. The updater is owned here and runs background
 * checks only after startUpdater(), which the constructor calls on request.
 */
#include "platform/update/KRStandardUpdaterController.h"

#include "platform/foundation/KRBundle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstdio>

namespace {

QString applicationName() {
    const QString name =
        KRBundle::mainBundle().infoDictionary().value(QStringLiteral("CFBundleName")).toString();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

QString runningVersion() {
    const KRBundle& bundle = KRBundle::mainBundle();
    return QStringLiteral("%1 (%2)").arg(bundle.shortVersion(), bundle.buildNumber());
}

} // namespace

KRStandardUpdaterController::KRStandardUpdaterController(bool startingUpdater)
    : updater_(std::make_unique<KRUpdater>()) {
    // Set before startUpdater() can run, so the first background result already has its handler.
    // Results other than an available update or a failure pass silently, since nobody asked for
    // them.
    updater_->setBackgroundCheckHandler([this](const KRUpdater::Result& result) {
        if (result.status == KRUpdater::Result::UpdateAvailable) {
            show(nullptr, messageForResult(result, applicationName(), runningVersion()));
        } else if (result.status == KRUpdater::Result::Failed) {
            std::fprintf(stderr, "%s: the update check failed: %s\n", qPrintable(applicationName()),
                         qPrintable(result.error));
        }
    });
    if (startingUpdater) {
        startUpdater();
    }
}

KRStandardUpdaterController::~KRStandardUpdaterController() = default;

void KRStandardUpdaterController::startUpdater() {
    updater_->start();
}

void KRStandardUpdaterController::checkForUpdates(QWidget* sender) {
    // The window may be closed while the check runs; the pointer is then null and the message
    // opens without a parent.
    QPointer<QWidget> parent(sender ? sender->window() : nullptr);
    updater_->check([parent](const KRUpdater::Result& result) {
        show(parent, messageForResult(result, applicationName(), runningVersion()));
    });
}

KRStandardUpdaterController::Message
KRStandardUpdaterController::messageForResult(const KRUpdater::Result& result,
                                              const QString& application, const QString& running) {
    switch (result.status) {
    case KRUpdater::Result::NoFeed:
        return {QStringLiteral("No update feed is configured."),
                QStringLiteral("%1 looks for new versions only in a feed you set up (%2 in its "
                               "own settings), so there is nothing to check.")
                    .arg(application, KRUpdater::kFeedURLKey),
                {}};
    case KRUpdater::Result::UpToDate:
        return {QStringLiteral("%1 is up to date.").arg(application),
                QStringLiteral("Version %1 is the newest in the update feed.").arg(running),
                {}};
    case KRUpdater::Result::UpdateAvailable: {
        // Version 2.1 with build 57 reads "2.1 (57)"; with no version in the result it reads
        // "build 57".
        const QString offered =
            result.version.isEmpty()
                ? QStringLiteral("build %1").arg(result.build)
                : QStringLiteral("%1 (%2)").arg(result.version, QString::number(result.build));
        return {
            QStringLiteral("A new version of %1 is available.").arg(application),
            QStringLiteral("Version %1 is available; this is version %2.").arg(offered, running),
            result.downloadURL};
    }
    case KRUpdater::Result::Failed:
        // Leaves the switch for the failure text below, which also answers a status outside the
        // listed ones.
        break;
    }
    return {QStringLiteral("%1 could not check for updates.").arg(application), result.error, {}};
}

void KRStandardUpdaterController::show(QWidget* parent, const Message& message) {
    auto* box = new QMessageBox(parent);
    // Nothing keeps a pointer to the box after this method, so it has to delete itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(applicationName());
    // The texts come from the feed: shown as they are, never as markup or as links to follow.
    box->setTextFormat(Qt::PlainText);
    box->setText(message.text);
    box->setInformativeText(message.informativeText);
    // The informative text has a label of its own, which exists only once that text is set; the
    // loop therefore has to come after both texts.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
    QPushButton* download = nullptr;
    // Only an available update brings a URL, and even that may be empty; the box then has just an
    // OK button.
    if (!message.downloadURL.isEmpty()) {
        download = box->addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    } else {
        box->addButton(QMessageBox::Ok);
    }
    // Copied for the handler, which runs after this method has returned and the message may be
    // gone.
    const QUrl url = message.downloadURL;
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [download, url](QAbstractButton* button) {
                         // The other buttons, and an OK-only box where download is null, do
                         // nothing but close.
                         if (download && button == download) {
                             QDesktopServices::openUrl(url);
                         }
                     });
    // A window of its own: the check does not hold up the application while it is read.
    box->open();
}
