/*
 * Declares a view that holds a sensor, a shown-in-menu-bar flag and a delegate, and presents the
 * flag as a switch. The setters only store what they are given; the widgets change when updateUI
 * runs, so the owner sets both the sensor and the flag first and then calls it.
 */
#pragma once

#include "app/screens/KRSensorMenuSwitchViewDelegate.h"
#include "app/shell/KRShadowBox.h"
#include "app/shell/KRView.h"
#include "platform/ui/KRToggleSwitch.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>

class KRSensorEntity;

// The section with the switch that shows the sensor in the menu-bar status item; the switch
// works only while the sensor has a value to show.
class KRSensorMenuSwitchView : public KRView {
    Q_OBJECT
public:
    explicit KRSensorMenuSwitchView(KRConstructionKey key);

    const std::shared_ptr<KRSensorEntity>& sensor() const { return sensor_; }
    void setSensor(const std::shared_ptr<KRSensorEntity>& sensor) { sensor_ = sensor; }
    bool showInMenuBar() const { return showInMenuBar_; }
    void setShowInMenuBar(bool show) { showInMenuBar_ = show; }
    std::shared_ptr<KRSensorMenuSwitchViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRSensorMenuSwitchViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    void localizeUI() override;
    void updateUI() override;
    // The user flipped the switch.
    void menuBarSwitchValueChanged();

    KRShadowBox* menuBarBox() const { return menuBarBox_; }
    QLabel* menuBarSectionField() const { return menuBarSectionField_; }
    KRToggleSwitch* menuBarSwitch() const { return menuBarSwitch_; }

private:
    static QWidget* loadNib(KRSensorMenuSwitchView& owner);
    // Its initialiser registers loadNib under the class's name, so registration happens during
    // static initialisation.
    static const bool nibRegistered_;

    std::shared_ptr<KRSensorEntity> sensor_;
    bool showInMenuBar_ = false;
    // Held weakly, so the view does not keep its owner alive; a flip after the delegate is gone
    // reaches no one.
    std::weak_ptr<KRSensorMenuSwitchViewDelegate> delegate_;
    QPointer<KRShadowBox> menuBarBox_;
    QPointer<QLabel> menuBarSectionField_;
    QPointer<KRToggleSwitch> menuBarSwitch_;
};
