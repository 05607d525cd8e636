#include "app/main/KRGeneralSettingsView.h"

#include "app/main/KRSettingsSection.h"
#include "core/data/KRAppLauncher.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRFanController.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRLocale.h"
#include "platform/ui/KRModalAlert.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"
#include "platform/update/KRStandardUpdaterController.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The style sheet takes half of this as corner radius, 25 for 50, which draws the button as a
// circle.
constexpr int kOrvenButtonSize = 50;
constexpr double kSegmentWidth = 75;
// Must equal the number of titles localizeUI gives the segmented row: the callback drops indexes
// from this value on.
constexpr int kUpdateFrequencies = 3;

// Stands in for a version or build number the bundle does not give.
QString orMissing(const QString& text) {
    return text.isEmpty() ? QStringLiteral("--") : text;
}

bool confirmResetWithAlert(QWidget* parent) {
    const std::unique_ptr<QMessageBox> alert = KRGeneralSettingsView::resetAlert(parent);
    alert->exec();
    return alert->clickedButton() &&
           alert->buttonRole(alert->clickedButton()) == QMessageBox::AcceptRole;
}

// What a failed desktop helper said, kept short: the last lines of its standard error.
constexpr qsizetype kReasonLimit = 2000;

void runWithoutShell(const QString& program, const QStringList& arguments,
                     KRGeneralSettingsView::Finished finished) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        finished(false,
                 KRLocalized::format(QStringLiteral("program-missing-alert-message"), {program}));
        return;
    }
    // Owned by the application, so the composer may outlive the settings screen.
    auto* process = new QProcess(QCoreApplication::instance());
    // Its complaints are the reason the user is shown, never the terminal's noise.
    auto reason = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, reason] {
        reason->append(process->readAllStandardError());
        if (reason->size() > kReasonLimit) {
            reason->remove(0, reason->size() - kReasonLimit);
        }
    });
    QObject::connect(
        process, &QProcess::errorOccurred, process,
        [process, path, finished](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                finished(false, KRLocalized::format(
                                    QStringLiteral("program-start-failed-alert-message"), {path}));
                process->deleteLater();
            }
        });
    QObject::connect(process, &QProcess::finished, process,
                     [process, reason, finished](int exitCode, QProcess::ExitStatus status) {
                         reason->append(process->readAllStandardError());
                         const bool succeeded = status == QProcess::NormalExit && exitCode == 0;
                         const QString said = QString::fromLocal8Bit(*reason).trimmed();
                         finished(succeeded, succeeded || !said.isEmpty()
                                                 ? said
                                                 : KRLocalized::string(QStringLiteral(
                                                       "general-error-alert-message")));
                         process->deleteLater();
                     });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(path, arguments);
}

} // namespace

// Initialising this static member is what registers loadNib under the view's name; the flag exists
// to make that happen.
const bool KRGeneralSettingsView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRGeneralSettingsView>(
        QStringLiteral("KRGeneralSettingsView"), &KRGeneralSettingsView::loadNib);

KRGeneralSettingsView::KRGeneralSettingsView(KRConstructionKey key, Environment environment)
    : KRView(key), environment_(std::move(environment)) {
    if (!environment_.isHelperAgentJobValid) {
        environment_.isHelperAgentJobValid = [] { return KRAppAgent::isHelperAgentJobValid(); };
    }
    if (!environment_.configAppAgent) {
        environment_.configAppAgent = [](const QString& appPath, const QString& jobName,
                                         bool openAtLogin, bool shouldRemoveJob,
                                         const KRAppAgent::Completion& completion) {
            KRAppAgent::configAppAgent(appPath, jobName, openAtLogin, shouldRemoveJob, completion);
        };
    }
    if (!environment_.confirmReset) {
        environment_.confirmReset = confirmResetWithAlert;
    }
    if (!environment_.terminateApp) {
        environment_.terminateApp = [](const QString& bundleIdentifier, bool force) {
            KRAppLauncher::terminateApp(bundleIdentifier, force, [] {});
        };
    }
    if (!environment_.isAppRunning) {
        environment_.isAppRunning = [](const QString& bundleIdentifier) {
            return KRAppLauncher::isAppRunning(bundleIdentifier);
        };
    }
    if (!environment_.returnFansToSystem) {
        environment_.returnFansToSystem = [] { KRFanController::returnDataManagerFansToSystem(); };
    }
    if (!environment_.clearData) {
        environment_.clearData = [] { return KRDataManager::shared().clearData(); };
    }
    if (!environment_.quit) {
        environment_.quit = [] {
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        };
    }
    if (!environment_.runProgram) {
        environment_.runProgram = runWithoutShell;
    }
    if (!environment_.openURL) {
        environment_.openURL = [runProgram = environment_.runProgram](const QUrl& url,
                                                                      Finished finished) {
            runProgram(kOpenProgram, {url.toString(QUrl::FullyEncoded)}, std::move(finished));
        };
    }
}

KRGeneralSettingsView::~KRGeneralSettingsView() = default;

// Creates two sections, settings and application information, and hands the widgets to the owner
// without any text except the button's letter. Titles come from localizeUI and values from
// updateUI.
QWidget* KRGeneralSettingsView::loadNib(KRGeneralSettingsView& owner) {
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(14);

    const KRSectionBox::Parts settings = KRSettingsSection::add(column);
    owner.settingsField_ = settings.titleField;
    owner.openAtLoginView_ = KRSettingsSection::addRow<KRSwitchSettingItemView>(settings);
    owner.tempUnitView_ = KRSettingsSection::addRow<KRPopUpSettingItemView>(settings);
    owner.languageView_ = KRSettingsSection::addRow<KRPopUpSettingItemView>(settings);
    owner.updateFrequencyView_ = KRSettingsSection::addRow<KRSegmentedSettingItemView>(settings);
    owner.resetDataView_ = KRSettingsSection::addRow<KRDisclosureSettingItemView>(settings);

    const KRSectionBox::Parts infoParts = KRSettingsSection::add(column);
    owner.appInfoField_ = infoParts.titleField;
    owner.checkUpdatesView_ = KRSettingsSection::addRow<KRDisclosureSettingItemView>(infoParts);
    owner.sendFeedbackView_ = KRSettingsSection::addRow<KRDisclosureSettingItemView>(infoParts);
    owner.supportView_ = KRSettingsSection::addRow<KRDisclosureSettingItemView>(infoParts);
    auto* maker = new QHBoxLayout;
    maker->setContentsMargins(0, 10, 0, 4);
    maker->setSpacing(12);
    owner.orvenButton_ = new QToolButton(infoParts.box);
    owner.orvenButton_->setFixedSize(kOrvenButtonSize, kOrvenButtonSize);
    owner.orvenButton_->setCursor(Qt::PointingHandCursor);
    owner.orvenButton_->setText(QStringLiteral("O"));
    owner.orvenButton_->setFont(KRUIMetrics::systemFont(24, QFont::Bold));
    owner.orvenButton_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: %1px; background: %2;"
                       " color: white; }")
            .arg(kOrvenButtonSize / 2)
            .arg(KRColorExtension::appBlueColor().name()));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    owner.orvenField_ = new QLabel(infoParts.box);
    owner.orvenField_->setFont(KRUIMetrics::systemFont(13, QFont::DemiBold));
    owner.versionField_ = new QLabel(infoParts.box);
    owner.versionField_->setFont(KRUIMetrics::systemFont(11));
    // Lets the user select and copy the version for a report.
    owner.versionField_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Equal stretches above and below centre the two labels vertically beside the button.
    names->addStretch(1);
    names->addWidget(owner.orvenField_);
    names->addWidget(owner.versionField_);
    names->addStretch(1);
    maker->addWidget(owner.orvenButton_);
    maker->addLayout(names, 1);
    infoParts.content->addLayout(maker);
    // Takes the spare height, so the sections stay at the top when the pane grows.
    column->addStretch(1);
    connect(owner.orvenButton_, &QToolButton::clicked, &owner,
            &KRGeneralSettingsView::orvenButtonTapped);
    return root;
}

void KRGeneralSettingsView::setupUI() {
    updaterController_ = std::make_unique<KRStandardUpdaterController>(true);
    if (!environment_.checkForUpdates) {
        environment_.checkForUpdates = [updater = updaterController_.get()](QWidget* sender) {
            updater->checkForUpdates(sender);
        };
    }
    QPointer<KRGeneralSettingsView> self(this);
    openAtLoginView_->setCompletion([self](bool value) {
        if (self) {
            self->openAtLoginChanged(value);
        }
    });
    tempUnitView_->setCompletion([](qint64 index) {
        KRDataManager::shared().sensorDataStore()->setTempUnitCelsius(index == 0);
    });
    languageView_->setCompletion([self](qint64 index) {
        // The entry maps through the codes the pop-up shows, never through the full list.
        if (self && index >= 0 && index < self->languages_.size()) {
            KRDataManager::shared().settingsDataStore()->setCurrentLanguage(
                self->languages_.at(index).code);
        }
    });
    updateFrequencyView_->setCompletion([](qint64 index) {
        if (index >= 0 && index < kUpdateFrequencies) {
            KRDataManager::shared().settingsDataStore()->setUpdateFrequency(quint32(index));
        }
    });
    resetDataView_->setCompletion([self](QAbstractButton*) {
        if (self) {
            self->resetData();
        }
    });
    checkUpdatesView_->setCompletion([self](QAbstractButton* sender) {
        if (self) {
            self->environment_.checkForUpdates(sender);
        }
    });
    sendFeedbackView_->setCompletion([self](QAbstractButton*) {
        if (self) {
            self->sendFeedback();
        }
    });
    supportView_->setCompletion([self](QAbstractButton*) {
        if (self) {
            self->openURL(QUrl(kSupportURL));
        }
    });
    updateFrequencyView_->setSegmentWidth(kSegmentWidth);
    auto* shadow = new QGraphicsDropShadowEffect(orvenButton_);
    QColor shadowColor = KRColorExtension::darkGrayColor();
    shadowColor.setAlphaF(0.5);
    shadow->setColor(shadowColor);
    shadow->setOffset(KRUIMetrics::flippedOffset(QPointF(0, 0.5)));
    shadow->setBlurRadius(1);
    orvenButton_->setGraphicsEffect(shadow);
}

// Sets texts only, so it can run again after a language change; the selections belong to updateUI.
void KRGeneralSettingsView::localizeUI() {
    settingsField_->setText(
        KRLocalized::string(QStringLiteral("settings-screen-settings-section-field")));
    appInfoField_->setText(
        KRLocalized::string(QStringLiteral("settings-screen-app-info-section-field")));
    openAtLoginView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-open-at-login-button")));
    tempUnitView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-temperature-unit-field")));
    languageView_->setTitle(KRLocalized::string(QStringLiteral("settings-screen-language-field")));
    updateFrequencyView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-update-frequency-field")));
    // The order gives the stored numbers their meaning, so moving a title would change what
    // existing settings stand for.
    updateFrequencyView_->setValues(
        {KRLocalized::string(QStringLiteral("settings-screen-update-frequency-fast-title")),
         KRLocalized::string(QStringLiteral("settings-screen-update-frequency-medium-title")),
         KRLocalized::string(QStringLiteral("settings-screen-update-frequency-slow-title"))});
    resetDataView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-reset-data-button")));
    checkUpdatesView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-check-for-updates-button")));
    sendFeedbackView_->setTitle(
        KRLocalized::string(QStringLiteral("settings-screen-send-feedback-button")));
    supportView_->setTitle(KRLocalized::string(QStringLiteral("settings-screen-support-button")));
    orvenField_->setText(KRLocalized::string(QStringLiteral("settings-screen-orven-field")));
    const KRBundle& bundle = KRBundle::mainBundle();
    // Reads like "Version 1.4 (210)", with "--" for a missing part.
    versionField_->setText(
        QStringLiteral("%1 %2 (%3)")
            .arg(KRLocalized::string(QStringLiteral("settings-screen-version-field")),
                 orMissing(bundle.shortVersion()), orMissing(bundle.buildNumber())));
}

// Pairs each code with its shown name and drops codes without one, keeping the order. If "xx" has
// no name, the codes en, xx, de give two entries, and index 1 means de; this is why the callback
// looks up languages_ and not the store's full list.
QList<KRGeneralSettingsView::LanguageChoice>
KRGeneralSettingsView::languageChoices(const QStringList& codes,
                                       const std::function<QString(const QString&)>& name) {
    QList<LanguageChoice> choices;
    for (const QString& code : codes) {
        const QString shown = name(code);
        if (!shown.isEmpty()) {
            choices.append({code, shown});
        }
    }
    return choices;
}

// Makes the controls match the stores and may be called at any time after setup.
// openAtLoginChanged uses it to undo a switch the system refused.
void KRGeneralSettingsView::updateUI() {
    KRDataManager& manager = KRDataManager::shared();
    const auto& settings = manager.settingsDataStore();
    // On only when the setting is stored and the agent's job is valid, so a setting whose job has
    // gone shows as off.
    openAtLoginView_->setValue(settings->openAtLogin() && environment_.isHelperAgentJobValid());
    tempUnitView_->setValues({QStringLiteral("°C"), QStringLiteral("°F")});
    tempUnitView_->setSelectedIndex(manager.sensorDataStore()->tempUnitCelsius() ? 0 : 1);
    // Replaced together with the pop-up's values below, so that the callback's index always refers
    // to the entries on screen.
    languages_ = languageChoices(settings->allLanguages(), &KRLocale::englishDisplayName);
    QStringList names;
    // A current language that is not among the choices leaves the first entry selected; the stored
    // setting is not changed by that.
    qint64 selected = 0;
    const QString current = settings->currentLanguage();
    for (qsizetype i = 0; i < languages_.size(); ++i) {
        names.append(languages_.at(i).name);
        if (languages_.at(i).code == current) {
            selected = i;
        }
    }
    languageView_->setValues(names);
    languageView_->setSelectedIndex(selected);
    updateFrequencyView_->setSelectedIndex(settings->updateFrequency());
}

// Asks for the launch agent first and stores the choice only after success, so the store does not
// claim an agent that could not be configured.
void KRGeneralSettingsView::openAtLoginChanged(bool openAtLogin) {
    QPointer<KRGeneralSettingsView> self(this);
    environment_.configAppAgent(
        KRFileManagerExtension::helperAppPath(), KRAppAgent::kHelperAgentLabel, openAtLogin, false,
        [self, openAtLogin](bool success, const std::optional<KRError>&) {
            if (!self) {
                return;
            }
            if (success) {
                KRDataManager::shared().settingsDataStore()->setOpenAtLogin(openAtLogin);
            }
            // A refusal turns the switch back.
            self->updateUI();
        });
}

void KRGeneralSettingsView::orvenButtonTapped() {
    openURL(QUrl(kMakerURL));
}

void KRGeneralSettingsView::openURL(const QUrl& url) {
    QPointer<KRGeneralSettingsView> self(this);
    environment_.openURL(url, [self, url](bool succeeded, const QString& reason) {
        if (self && !succeeded) {
            self->showFailure(KRLocalized::format(QStringLiteral("open-failed-alert-title"),
                                                  {url.toDisplayString()}),
                              reason);
        }
    });
}

void KRGeneralSettingsView::showFailure(const QString& message, const QString& reason) {
    KRModalAlert::run(this, {KRModalAlert::Style::Warning, message, reason});
}

std::unique_ptr<QMessageBox> KRGeneralSettingsView::resetAlert(QWidget* parent) {
    auto alert = std::make_unique<QMessageBox>(parent ? parent->window() : nullptr);
    alert->setIcon(QMessageBox::Critical);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(KRLocalized::string(QStringLiteral("settings-screen-reset-data-button")));
    alert->setInformativeText(KRLocalized::string(QStringLiteral("reset-data-alert-message")));
    QPushButton* cancel = alert->addButton(KRLocalized::string(QStringLiteral("cancel-button")),
                                           QMessageBox::RejectRole);
    alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // Return and Escape keep the data; only a deliberate choice wipes it.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    return alert;
}

void KRGeneralSettingsView::resetData() {
    if (!environment_.confirmReset(this)) {
        return;
    }
    for (const QString& identifier :
         {KRAppLauncher::helperAppBundleIdentifier, KRAppLauncher::menuAppBundleIdentifier}) {
        environment_.terminateApp(identifier, false);
        if (environment_.isAppRunning(identifier)) {
            environment_.terminateApp(identifier, true);
        }
        // A store another process holds open is never deleted under it.
        if (environment_.isAppRunning(identifier)) {
            KRModalAlert::run(
                this,
                {KRModalAlert::Style::Critical,
                 KRLocalized::string(QStringLiteral("settings-screen-reset-data-button")),
                 KRLocalized::string(QStringLiteral("reset-data-app-running-alert-message"))});
            return;
        }
    }
    environment_.returnFansToSystem();
    if (!environment_.clearData()) {
        KRModalAlert::run(
            this, {KRModalAlert::Style::Critical,
                   KRLocalized::string(QStringLiteral("settings-screen-reset-data-button")),
                   KRLocalized::string(QStringLiteral("reset-data-store-kept-alert-message"))});
    }
    environment_.quit();
}

KRGeneralSettingsView::FeedbackMail
KRGeneralSettingsView::feedbackMail(const QString& version, const QString& build,
                                    const QString& model, const QString& systemName,
                                    const QString& systemVersion) {
    return {kSupportEmail, QStringLiteral("[Feedback][Kelvara %1 (%2)]").arg(version, build),
            QStringLiteral("\n\n\n\n\n--------------------------------\nModel: %1\n%2: %3\n")
                .arg(model, systemName, systemVersion)};
}

// Every option and value is a separate element, so spaces, quotes and line breaks in the texts
// need no escaping. The recipient goes last, after the options.
QStringList KRGeneralSettingsView::mailArguments(const FeedbackMail& mail,
                                                 const QString& attachment) {
    QStringList arguments = {QStringLiteral("--utf8"), QStringLiteral("--subject"), mail.subject,
                             QStringLiteral("--body"), mail.body};
    // An empty path means that no screenshot could be written; the mail then goes without the
    // option.
    if (!attachment.isEmpty()) {
        arguments << QStringLiteral("--attach") << attachment;
    }
    return arguments << mail.recipient;
}

// Both encoded texts go into one arg call, which fills the place markers in a single pass. With
// chained calls, a "%2B" made from a "+" in the subject could be taken for the second marker.
QUrl KRGeneralSettingsView::mailtoURL(const FeedbackMail& mail) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mail.recipient);
    // Encoded here, so "&", "+" and "=" of the texts stay texts.
    url.setQuery(QStringLiteral("subject=%1&body=%2")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(mail.subject)),
                          QString::fromLatin1(QUrl::toPercentEncoding(mail.body))),
                 QUrl::StrictMode);
    return url;
}

// Saves a picture of the active window, or of this view's window when none is active, and returns
// its path, or an empty string on failure. The file name is fixed, so each report overwrites the
// last picture.
QString KRGeneralSettingsView::writeScreenshot() const {
    QWidget* window = QApplication::activeWindow() ? QApplication::activeWindow() : this->window();
    // For a main window only the central widget is taken, which leaves its menu bar and tool bars
    // out of the picture.
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget()) {
        window = main->centralWidget();
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/Kelvara");
    if (!QDir().mkpath(folder)) {
        return QString();
    }
    const QString path = folder + QStringLiteral("/Kelvara Feedback.png");
    return window && window->grab().save(path, "PNG") ? path : QString();
}

void KRGeneralSettingsView::sendFeedback() {
    const KRBundle& bundle = KRBundle::mainBundle();
    KRSystemDevice& device = KRSystemDevice::device();
    const auto model = device.modelInfo();
    const auto system = device.osInfo();
    const KROSInfo::Version version = system ? system->version : KROSInfo::Version{};
    // The version is the kernel's; the system names itself as its os-release does, "Linux"
    // when it does not.
    const QString systemName =
        system && !system->systemName.isEmpty() ? system->systemName : QStringLiteral("Linux");
    const FeedbackMail mail = feedbackMail(
        bundle.shortVersion(), bundle.buildNumber(), model ? model->modelId : QString(), systemName,
        QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch));
    const QUrl fallback = mailtoURL(mail);
    const auto openURL = environment_.openURL;
    QPointer<KRGeneralSettingsView> self(this);
    environment_.runProgram(
        kMailProgram, mailArguments(mail, writeScreenshot()),
        [self, openURL, fallback](bool succeeded, const QString&) {
            if (succeeded) {
                return;
            }
            openURL(fallback, [self](bool opened, const QString& reason) {
                if (self && !opened) {
                    self->showFailure(
                        KRLocalized::string(QStringLiteral("feedback-failed-alert-title")), reason);
                }
            });
        });
}
