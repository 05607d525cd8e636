#pragma once

#include "app/screens/KRFanControlSettingViewDelegate.h"
#include "app/screens/KRFanControlView.h"
#include "app/screens/KRFanControlViewDelegate.h"
#include "app/screens/KRSensorSelectionView.h"
#include "core/sensing/KRPermissionHelper.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class KRFanControlViewModel;
class KRFanViewModel;
class KRSensorEntity;
class KRSensorMenuViewModel;

// The fan screen's content: the fans in a list with, for the one selected, its value tile, the
// switch that shows it in the menu bar, its history graph and its description, and the fan
// control panel. Every change of mode, and opening the fan rules, first asks for the SMC tool's
// permission; without it nothing changes and an alert says so.
class KRFanDetailView : public KRSensorSelectionView,
                        public KRFanControlSettingViewDelegate,
                        public KRFanControlViewDelegate {
    Q_OBJECT
public:
    // Installs the SMC tool when needed and answers on the main queue.
    using PermissionRequest = std::function<void(KRPermissionHelper::Completion completion)>;

    explicit KRFanDetailView(KRConstructionKey key);
    ~KRFanDetailView() override;

    // The SMC tool's permission helper unless replaced.
    void setPermissionRequest(PermissionRequest request);

    const std::shared_ptr<KRFanControlViewModel>& fanControlViewModel() const {
        return fanControlViewModel_;
    }
    const std::shared_ptr<KRSensorMenuViewModel>& fanMenuViewModel() const {
        return menuViewModel();
    }
    const std::shared_ptr<KRFanViewModel>& fanViewModel() const { return fanViewModel_; }

    void setupUI() override;
    void updateUI() override;
    // The fans anew, the first one selected, then everything redrawn.
    void reloadData();
    // The panel from the fan control view model.
    void updateFanControlUI();

    // Asks for the permission, then opens the rules editor for the mode.
    void showFanControlViewControllerWithPreferredMode(unsigned mode);

    void fanControlViewEditFanRulesButtonTapped(QObject* sender) override;
    void fanControlViewManualUtilLinkButtonTapped(QAbstractButton* linkButton) override;
    void fanControlViewModeButtonTapped(QComboBox* popUpButton) override;
    void
    fanControlViewDidChangeFanSpeedWithPercent(double fraction,
                                               const std::shared_ptr<KRSensorEntity>& fan) override;
    // The editor saved: the mode it was opened for is chosen, which has the helper apply it.
    void
    fanControlSettingViewControllerDidSaveData(KRFanControlSettingViewController* editor) override;
    // The editor's edits were rolled back: the panel shows the stored sets again.
    void
    fanControlSettingViewControllerDidCancel(KRFanControlSettingViewController* editor) override;

    KRFanControlView* fanControlView() const { return fanControlView_; }

private:
    static QWidget* loadNib(KRFanDetailView& owner);
    static const bool nibRegistered_;
    void changeMode(const KRFanControlView::ModeChoice& choice);
    void presentFanControlViewController(unsigned mode);
    void showAuthorizationFailedAlert();

    PermissionRequest permissionRequest_;
    std::shared_ptr<KRFanControlViewModel> fanControlViewModel_;
    std::shared_ptr<KRFanViewModel> fanViewModel_;
    QPointer<KRFanControlView> fanControlView_;
};
