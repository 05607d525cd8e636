#pragma once

#include "app/screens/KRFanControlSettingViewDelegate.h"
#include "app/screens/KRFanControlView.h"
#include "app/screens/KRFanControlViewDelegate.h"
#include "app/screens/KRSensorDescriptionView.h"
#include "app/screens/KRSensorGraphView.h"
#include "app/screens/KRSensorGraphViewDelegate.h"
#include "app/screens/KRSensorListView.h"
#include "app/screens/KRSensorListViewDelegate.h"
#include "app/screens/KRSensorMenuSwitchView.h"
#include "app/screens/KRSensorMenuSwitchViewDelegate.h"
#include "app/screens/KRSensorTempView.h"
#include "app/shell/KRView.h"
#include "core/sensing/KRPermissionHelper.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QList>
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
class KRFanDetailView : public KRView,
                        public KRFanControlSettingViewDelegate,
                        public KRFanControlViewDelegate,
                        public KRSensorListViewDelegate,
                        public KRSensorGraphViewDelegate,
                        public KRSensorMenuSwitchViewDelegate {
    Q_OBJECT
public:
    // Installs the SMC tool when needed and answers on the main queue.
    using PermissionRequest = std::function<void(KRPermissionHelper::Completion completion)>;

    explicit KRFanDetailView(KRConstructionKey key);
    ~KRFanDetailView() override;

    // The controller that presents the rules editor as a sheet.
    QWidget* hostedViewController() const { return hostedViewController_; }
    void setHostedViewController(QWidget* controller) { hostedViewController_ = controller; }
    // The SMC tool's permission helper unless replaced.
    void setPermissionRequest(PermissionRequest request);

    const QList<std::shared_ptr<KRSensorEntity>>& sensors() const { return sensors_; }
    const std::shared_ptr<KRSensorEntity>& selectedSensor() const { return selectedSensor_; }
    const std::shared_ptr<KRFanControlViewModel>& fanControlViewModel() const {
        return fanControlViewModel_;
    }
    const std::shared_ptr<KRSensorMenuViewModel>& fanMenuViewModel() const {
        return fanMenuViewModel_;
    }
    const std::shared_ptr<KRFanViewModel>& fanViewModel() const { return fanViewModel_; }

    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;
    // The fans anew, the first one selected, then everything redrawn.
    void reloadData();
    void updateSensorUI();
    void updateTempUI();
    void updateGraphUI();
    void updateDescriptionUI();
    void updateMenuSwitchUI();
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
    void sensorListViewDidSelectSensor(KRSensorListView* listView,
                                       const std::shared_ptr<KRSensorEntity>& sensor,
                                       const QRectF& rect) override;
    void sensorGraphViewDidChangeTimeRange(KRSensorGraphView* graphView,
                                           unsigned timeRange) override;
    void sensorMenuSwitchViewDidChangeValue(KRSensorMenuSwitchView* switchView,
                                            bool value) override;

    KRSensorListView* sensorListView() const { return sensorListView_; }
    KRFanControlView* fanControlView() const { return fanControlView_; }
    KRSensorTempView* tempView() const { return tempView_; }
    KRSensorMenuSwitchView* menuSwitchView() const { return menuSwitchView_; }
    KRSensorGraphView* graphView() const { return graphView_; }
    KRSensorDescriptionView* descriptionView() const { return descriptionView_; }

private:
    static QWidget* loadNib(KRFanDetailView& owner);
    static const bool nibRegistered_;
    void changeModeForItem(int index);
    void presentFanControlViewController(unsigned mode);
    void showAuthorizationFailedAlert();

    QPointer<QWidget> hostedViewController_;
    PermissionRequest permissionRequest_;
    QList<std::shared_ptr<KRSensorEntity>> sensors_;
    std::shared_ptr<KRSensorEntity> selectedSensor_;
    std::shared_ptr<KRFanControlViewModel> fanControlViewModel_;
    std::shared_ptr<KRSensorMenuViewModel> fanMenuViewModel_;
    std::shared_ptr<KRFanViewModel> fanViewModel_;
    QPointer<KRSensorListView> sensorListView_;
    QPointer<KRFanControlView> fanControlView_;
    QPointer<KRSensorTempView> tempView_;
    QPointer<KRSensorMenuSwitchView> menuSwitchView_;
    QPointer<KRSensorGraphView> graphView_;
    QPointer<KRSensorDescriptionView> descriptionView_;
    KRDelegateHandle delegateHandle_;
};
