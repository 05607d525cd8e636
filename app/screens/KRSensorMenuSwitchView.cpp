/*
 * Builds a titled box with a switch for one sensor and passes the user's flips to the delegate.
 * loadNib creates the widgets that localizeUI and updateUI dereference, so it has to run before
 * either. A flip does not change showInMenuBar_: the owner acts on the delegate call and, where
 * needed, sets the flag and calls updateUI to bring the switch back in line.
 */
#include "app/screens/KRSensorMenuSwitchView.h"

#include "app/screens/KRSectionBox.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QVBoxLayout>

const bool KRSensorMenuSwitchView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRSensorMenuSwitchView>(
        QStringLiteral("KRSensorMenuSwitchView"), &KRSensorMenuSwitchView::loadNib);

KRSensorMenuSwitchView::KRSensorMenuSwitchView(KRConstructionKey key) : KRView(key) {}

QWidget* KRSensorMenuSwitchView::loadNib(KRSensorMenuSwitchView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    owner.menuBarBox_ = parts.box;
    owner.menuBarSectionField_ = parts.titleField;
    owner.menuBarSwitch_ = new KRToggleSwitch(parts.box);
    parts.titleRow->addWidget(owner.menuBarSwitch_, 0, Qt::AlignVCenter);
    connect(owner.menuBarSwitch_, &KRToggleSwitch::clicked, &owner,
            &KRSensorMenuSwitchView::menuBarSwitchValueChanged);
    return root;
}

void KRSensorMenuSwitchView::localizeUI() {
    menuBarSectionField_->setText(
        KRLocalized::string(QStringLiteral("detail-screen-menu-bar-section-field")));
}

void KRSensorMenuSwitchView::updateUI() {
    // The null test comes first, so the formatter is reached only with a sensor. An empty text
    // disables the switch, which still shows showInMenuBar_.
    const bool hasValue =
        sensor_ && !KRSensorFormatter::tidyStringValueFromSensor(*sensor_).isEmpty();
    menuBarSwitch_->setEnabled(hasValue);
    menuBarSwitch_->setChecked(showInMenuBar_);
}

void KRSensorMenuSwitchView::menuBarSwitchValueChanged() {
    if (!sensor_) {
        return;
    }
    if (const auto listener = delegate()) {
        listener->sensorMenuSwitchViewDidChangeValue(this, menuBarSwitch_->isChecked());
    }
}
