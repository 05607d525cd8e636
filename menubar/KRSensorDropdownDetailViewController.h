#pragma once

#include "app/screens/KRSensorDescriptionView.h"
#include "app/screens/KRSensorGraphView.h"
#include "app/screens/KRSensorGraphViewDelegate.h"
#include "app/screens/KRSensorMenuSwitchView.h"
#include "app/screens/KRSensorMenuSwitchViewDelegate.h"
#include "app/screens/KRSensorTempView.h"
#include "app/shell/KRViewController.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class KRSensorEntity;
class KRSensorMenuDataStore;
class KRSensorMenuViewModel;
class KRSettingsDataStore;

// The detail popover of the sensor drop-down panel: the sensor under the pointer with its value
// tile, the switch that shows it in the menu bar, its history graph over the range every graph
// of the system shares, and its description.
class KRSensorDropdownDetailViewController : public KRViewController,
                                             public KRSensorGraphViewDelegate,
                                             public KRSensorMenuSwitchViewDelegate {
    Q_OBJECT
public:
    static inline const QString kStoryboardName = QStringLiteral("Sensor");
    static inline const QString kIdentifier = QStringLiteral("detailPopoverViewController");
    static constexpr int kWidth = 340;

    struct Dependencies {
        // The data manager's when null.
        std::shared_ptr<KRSensorMenuDataStore> sensorMenuDataStore;
        std::shared_ptr<KRSettingsDataStore> settingsDataStore;
        // The usage reporter's when unset.
        std::function<void(const QString& name, const QVariantMap& properties)> logEvent;
    };

    explicit KRSensorDropdownDetailViewController(KRConstructionKey key,
                                                  Dependencies dependencies = {});
    ~KRSensorDropdownDetailViewController() override;

    const std::shared_ptr<KRSensorEntity>& sensor() const { return sensor_; }
    // Keeps the sensor and redraws.
    void setSensor(const std::shared_ptr<KRSensorEntity>& sensor);
    const std::shared_ptr<KRSensorMenuViewModel>& sensorMenuViewModel() const {
        return sensorMenuViewModel_;
    }

    void setupUI() override;
    // Nothing without a sensor.
    void updateUI() override;
    // The graph over the shared range.
    void updateGraphUI();

    // Stores the range for every graph, without telling the other processes, and redraws.
    void sensorGraphViewDidChangeTimeRange(KRSensorGraphView* graphView,
                                           unsigned timeRange) override;
    // Adds the sensor to the menu bar's items or takes it out; the switch then shows what the
    // items hold, so it is never on for a sensor the menu bar cannot show.
    void sensorMenuSwitchViewDidChangeValue(KRSensorMenuSwitchView* switchView,
                                            bool value) override;

    KRSensorTempView* tempView() const { return tempView_; }
    KRSensorMenuSwitchView* menuSwitchView() const { return menuSwitchView_; }
    KRSensorGraphView* graphView() const { return graphView_; }
    KRSensorDescriptionView* descriptionView() const { return descriptionView_; }

protected:
    void viewDidLoad() override;

private:
    void updateMenuSwitchUI();

    Dependencies dependencies_;
    std::shared_ptr<KRSensorEntity> sensor_;
    std::shared_ptr<KRSensorMenuViewModel> sensorMenuViewModel_;
    QPointer<KRSensorTempView> tempView_;
    QPointer<KRSensorMenuSwitchView> menuSwitchView_;
    QPointer<KRSensorGraphView> graphView_;
    QPointer<KRSensorDescriptionView> descriptionView_;
    KRDelegateHandle delegateHandle_;
};
