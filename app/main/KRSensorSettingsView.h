#pragma once

#include "app/main/KRMenuSettingsView.h"
#include "app/shell/KRPopUpSettingItemView.h"
#include "app/shell/KRSwitchSettingItemView.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <memory>

class KRFanViewModel;
class KRSensorEntity;
class KRSensorMenuViewModel;
class KRSensorViewModel;

// The Sensors pane of the settings screen: the sensor status item (switch, strips, drop-down
// editor, hotkeys), the main sensor, which sensors are listed and how fan speeds read. The main
// sensor's list follows the temperature sensors the user chose to see.
class KRSensorSettingsView : public KRMenuSettingsView {
    Q_OBJECT
public:
    explicit KRSensorSettingsView(KRConstructionKey key);
    ~KRSensorSettingsView() override;

    const std::shared_ptr<KRSensorViewModel>& sensorViewModel() const { return sensorViewModel_; }
    const std::shared_ptr<KRFanViewModel>& fanViewModel() const { return fanViewModel_; }
    const std::shared_ptr<KRSensorMenuViewModel>& sensorMenuViewModel() const {
        return sensorMenuViewModel_;
    }

    KRPopUpSettingItemView* mainSensorView() const { return mainSensorView_; }
    KRSwitchSettingItemView* showUnknownSensorsView() const { return showUnknownSensorsView_; }
    KRSwitchSettingItemView* showHIDSensorsView() const { return showHIDSensorsView_; }
    KRSwitchSettingItemView* showComputedSensorsView() const { return showComputedSensorsView_; }
    KRPopUpSettingItemView* fanValueView() const { return fanValueView_; }

    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;

    // "name (key)" of each sensor, "--" for what it lacks.
    static QStringList mainSensorTitles(const QList<std::shared_ptr<KRSensorEntity>>& sensors);

protected:
    KRMenuViewModel& menuViewModel() const override;
    quint32 hotkeyCategory() const override { return 0; }
    QString editDropdownEvent() const override;

private:
    static QWidget* loadNib(KRSensorSettingsView& owner);
    // Offers the temperature sensors shown now, when they differ from those offered.
    void updateMainSensorView(bool force);
    void mainSensorChosen(qint64 index);

    static const bool nibRegistered_;
    std::shared_ptr<KRSensorViewModel> sensorViewModel_;
    std::shared_ptr<KRFanViewModel> fanViewModel_;
    std::shared_ptr<KRSensorMenuViewModel> sensorMenuViewModel_;
    // The sensors the main sensor pop-up offers, in its order.
    QList<std::shared_ptr<KRSensorEntity>> mainSensorChoices_;
    QStringList mainSensorTitles_;
    QPointer<KRPopUpSettingItemView> mainSensorView_;
    QPointer<KRSwitchSettingItemView> showUnknownSensorsView_;
    QPointer<KRSwitchSettingItemView> showHIDSensorsView_;
    QPointer<KRSwitchSettingItemView> showComputedSensorsView_;
    QPointer<KRPopUpSettingItemView> fanValueView_;
};
