#pragma once

#include "app/screens/KRFanControlView.h"
#include "app/screens/KRFanControlViewDelegate.h"
#include "app/screens/KRFanControlViewModel.h"
#include "app/screens/KRSensorListViewDelegate.h"
#include "menubar/KRDropdownViewController.h"
#include "menubar/KRSensorDropdownDetailViewController.h"
#include "platform/ui/KRLocalNotificationCenter.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class KRNotificationBlockObserver;
class KRPopover;
class KRSensorDataStore;
class KRSensorEntity;
class KRSensorMenuDataStore;
class KRSensorMenuViewModel;
class KRSensorViewModel;
class KRSettingsDataStore;

// The panel of the sensor status item: the main sensor, the fan control, a list per sensor
// category and the application buttons, as the user chose and ordered them. The sensor under
// the pointer shows in a detail popover beside the panel. A fan mode is changed here only while
// the SMC tool's permission is granted; otherwise, as for opening the fan rules, the request goes
// to the main application as a deep link, and both panels close.
class KRSensorDropdownViewController : public KRDropdownViewController,
                                       public KRSensorListViewDelegate,
                                       public KRFanControlViewDelegate {
    Q_OBJECT
public:
    static inline const QString kStoryboardName = QStringLiteral("Sensor");
    static inline const QString kIdentifier = QStringLiteral("popupViewController");
    static inline const QString kRequestPrivilegePermissionURL =
        QStringLiteral("caldrix://request_privilege_permission");
    // Formatted with a fan control mode.
    static inline const QString kFanRuleURLFormat = QStringLiteral("caldrix://fan_rule/%1");

    struct Dependencies {
        // The data manager's when null.
        std::shared_ptr<KRSensorDataStore> sensorDataStore;
        std::shared_ptr<KRSensorMenuDataStore> sensorMenuDataStore;
        std::shared_ptr<KRSettingsDataStore> settingsDataStore;
        // The announcement of a fan mode change; the distributed one when unset.
        KRFanControlViewModel::Poster post;
        // The SMC tool's permission test when unset.
        std::function<bool()> isSMCPermissionGranted;
        // Hands a deep link to the main application, started when it is not running, when unset.
        std::function<void(const QString& url)> openURL;
        // The usage reporter's when unset.
        std::function<void(const QString& name, const QVariantMap& properties)> logEvent;
        // The primary screen's when unset.
        ScreenHeight visibleScreenHeight;
    };

    explicit KRSensorDropdownViewController(KRConstructionKey key, Dependencies dependencies = {});
    ~KRSensorDropdownViewController() override;

    const std::shared_ptr<KRSensorEntity>& selectedSensor() const { return selectedSensor_; }
    const std::shared_ptr<KRSensorMenuViewModel>& sensorMenuViewModel() const {
        return sensorMenuViewModel_;
    }
    const std::shared_ptr<KRSensorViewModel>& sensorViewModel() const { return sensorViewModel_; }
    const std::shared_ptr<KRFanControlViewModel>& fanControlViewModel() const {
        return fanControlViewModel_;
    }
    KRPopover* detailPopover() const { return detailPopover_.get(); }
    KRSensorDropdownDetailViewController* detailViewController() const {
        return detailViewController_;
    }

    // The enabled sections that have something to show, in order; shown at the next redraw.
    void reloadData();
    void setupUI() override;
    // Every section made again, and the column sized for them; an open detail follows its row.
    void updateUI() override;

    std::unique_ptr<QWidget> itemForIndex(KRCollectionView& collectionView,
                                          qsizetype index) override;
    QSizeF sizeForItemAtIndex(KRCollectionView& collectionView, qsizetype index) override;

    // The sensor under the pointer, with its row in the list: shown in the detail popover, which
    // closes without one.
    void sensorListViewDidSelectSensor(KRSensorListView* listView,
                                       const std::shared_ptr<KRSensorEntity>& sensor,
                                       const QRectF& rect) override;

    void fanControlViewEditFanRulesButtonTapped(QObject* sender) override;
    void fanControlViewManualUtilLinkButtonTapped(QAbstractButton* linkButton) override;
    void fanControlViewModeButtonTapped(QComboBox* popUpButton) override;
    void
    fanControlViewDidChangeFanSpeedWithPercent(double fraction,
                                               const std::shared_ptr<KRSensorEntity>& fan) override;

    // The mode chosen in the pop-up.
    void changeMode(const KRFanControlView::ModeChoice& choice);
    // The main application gets the link; then both panels close.
    void handleFireDeepLink(const QString& url);

    // A refresh of the stored values: the sensor sections and the detail redraw, nothing is
    // made again.
    void sensorsUpdateNotification();
    void fanControllerShouldUpdateNotification();

    void closeDetailPopover();
    void showDetailPopoverAtRect(const QRectF& rect, QWidget* view);
    // Beside the selected sensor's row in the lists; closed when no list shows it.
    void showDetailPopoverBesideSelectedSensor();

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
    void hideEvent(QHideEvent* event) override;

private:
    void setupBinding();
    void registerNotifications();
    bool isShownIdentifier(const KRDropdownItem& item) const;

    Dependencies dependencies_;
    std::shared_ptr<KRSensorEntity> selectedSensor_;
    std::shared_ptr<KRSensorMenuViewModel> sensorMenuViewModel_;
    std::shared_ptr<KRSensorViewModel> sensorViewModel_;
    std::shared_ptr<KRFanControlViewModel> fanControlViewModel_;
    std::unique_ptr<KRPopover> detailPopover_;
    QPointer<KRSensorDropdownDetailViewController> detailViewController_;
    KRLocalNotificationCenter::Token sensorsUpdateObserver_;
    std::shared_ptr<KRNotificationBlockObserver> fanControllerObserver_;
};
