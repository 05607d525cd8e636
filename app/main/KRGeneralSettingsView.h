#pragma once

#include "app/main/KRAppAgent.h"
#include "app/shell/KRDisclosureSettingItemView.h"
#include "app/shell/KRPopUpSettingItemView.h"
#include "app/shell/KRSegmentedSettingItemView.h"
#include "app/shell/KRSwitchSettingItemView.h"
#include "app/shell/KRView.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

#include <functional>
#include <memory>

class KRStandardUpdaterController;

// The General pane of the settings screen: open at login, the temperature unit, the interface
// language, the update frequency and the data reset, then the update check, feedback by e-mail,
// the support page, the maker's web site and the version. Every shown value is read from the
// stores; every change goes through them.
class KRGeneralSettingsView : public KRView {
    Q_OBJECT
public:
    static inline const QString kSupportURL =
        QStringLiteral("https://www.orvenlab.example/kelvara/support");
    static inline const QString kMakerURL = QStringLiteral("https://www.orvenlab.example");
    static inline const QString kSupportEmail = QStringLiteral("support@orvenlab.example");
    static inline const QString kMailProgram = QStringLiteral("xdg-email");
    static inline const QString kOpenProgram = QStringLiteral("xdg-open");

    // Whether a program ran and succeeded; when not, why, in words for the user.
    using Finished = std::function<void(bool succeeded, const QString& reason)>;

    // What the pane does to the world; each unset member does the real thing.
    struct Environment {
        std::function<bool()> isHelperAgentJobValid;
        std::function<void(const QString& appPath, const QString& jobName, bool openAtLogin,
                           bool shouldRemoveJob, const KRAppAgent::Completion& completion)>
            configAppAgent;
        std::function<void(QWidget* sender)> checkForUpdates;
        // The reset's question; true for OK.
        std::function<bool(QWidget* parent)> confirmReset;
        // Returns once no instance runs or the wait is over.
        std::function<void(const QString& bundleIdentifier, bool force)> terminateApp;
        std::function<bool(const QString& bundleIdentifier)> isAppRunning;
        // Once neither application runs: the fans back to the system at their real minimum.
        std::function<void()> returnFansToSystem;
        // False when the store's files stay.
        std::function<bool()> clearData;
        std::function<void()> quit;
        // Through the desktop's opener, run as runProgram runs it.
        std::function<void(const QUrl& url, Finished finished)> openURL;
        // Runs the program with the arguments, never through a shell, its standard error kept
        // for the reason of a failure rather than shown on the terminal.
        std::function<void(const QString& program, const QStringList& arguments, Finished finished)>
            runProgram;
    };

    // An e-mail to the maker.
    struct FeedbackMail {
        QString recipient;
        QString subject;
        QString body;
    };

    // A language the pop-up offers: its code and its English name.
    struct LanguageChoice {
        QString code;
        QString name;
    };

    explicit KRGeneralSettingsView(KRConstructionKey key, Environment environment = {});
    ~KRGeneralSettingsView() override;

    // Not used by this pane; the other panes present their sheets from it.
    QWidget* hostedViewController() const { return hostedViewController_; }
    void setHostedViewController(QWidget* controller) { hostedViewController_ = controller; }
    KRStandardUpdaterController* updaterController() const { return updaterController_.get(); }

    QLabel* settingsField() const { return settingsField_; }
    KRSwitchSettingItemView* openAtLoginView() const { return openAtLoginView_; }
    KRPopUpSettingItemView* tempUnitView() const { return tempUnitView_; }
    KRPopUpSettingItemView* languageView() const { return languageView_; }
    KRSegmentedSettingItemView* updateFrequencyView() const { return updateFrequencyView_; }
    KRDisclosureSettingItemView* resetDataView() const { return resetDataView_; }
    QLabel* appInfoField() const { return appInfoField_; }
    KRDisclosureSettingItemView* checkUpdatesView() const { return checkUpdatesView_; }
    KRDisclosureSettingItemView* sendFeedbackView() const { return sendFeedbackView_; }
    KRDisclosureSettingItemView* supportView() const { return supportView_; }
    QToolButton* orvenButton() const { return orvenButton_; }
    QLabel* orvenField() const { return orvenField_; }
    QLabel* versionField() const { return versionField_; }

    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;
    void orvenButtonTapped();

    // The data reset: asked first; then the helper and the menu-bar application are stopped
    // (forced when they do not end when asked), and only when neither runs any more, the fans go
    // back to the system, every store is cleared and the application quits. One that still runs
    // stops the reset with an alert; store files that stay are said in one before the quit.
    void resetData();
    // The reset's question, not yet shown: Cancel first, as its default and Escape button, then
    // OK, the accepting one.
    static std::unique_ptr<QMessageBox> resetAlert(QWidget* parent);
    // The feedback e-mail in the mail program, else as a mail link; an alert when neither opens.
    void sendFeedback();

    // The languages the pop-up offers, in their order: codes without a name are left out.
    static QList<LanguageChoice>
    languageChoices(const QStringList& codes, const std::function<QString(const QString&)>& name);
    static FeedbackMail feedbackMail(const QString& version, const QString& build,
                                     const QString& model, const QString& systemName,
                                     const QString& systemVersion);
    static QStringList mailArguments(const FeedbackMail& mail, const QString& attachment);
    // The same e-mail without the attachment.
    static QUrl mailtoURL(const FeedbackMail& mail);

private:
    static QWidget* loadNib(KRGeneralSettingsView& owner);
    void openAtLoginChanged(bool openAtLogin);
    // The page in the browser; a failure is said in an alert.
    void openURL(const QUrl& url);
    void showFailure(const QString& message, const QString& reason);
    // The window's content as a PNG file for the feedback; null when it cannot be written.
    QString writeScreenshot() const;

    static const bool nibRegistered_;
    Environment environment_;
    QPointer<QWidget> hostedViewController_;
    std::unique_ptr<KRStandardUpdaterController> updaterController_;
    QList<LanguageChoice> languages_;
    QPointer<QLabel> settingsField_;
    QPointer<KRSwitchSettingItemView> openAtLoginView_;
    QPointer<KRPopUpSettingItemView> tempUnitView_;
    QPointer<KRPopUpSettingItemView> languageView_;
    QPointer<KRSegmentedSettingItemView> updateFrequencyView_;
    QPointer<KRDisclosureSettingItemView> resetDataView_;
    QPointer<QLabel> appInfoField_;
    QPointer<KRDisclosureSettingItemView> checkUpdatesView_;
    QPointer<KRDisclosureSettingItemView> sendFeedbackView_;
    QPointer<KRDisclosureSettingItemView> supportView_;
    QPointer<QToolButton> orvenButton_;
    QPointer<QLabel> orvenField_;
    QPointer<QLabel> versionField_;
};
