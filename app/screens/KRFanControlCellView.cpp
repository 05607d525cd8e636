/*
 * Shows a fan's name beside a text for its control mode. The setters only store the sensor, the
 * fan set and the mode, and updateUI writes both labels from them, so it has to follow any change.
 */
#include "app/screens/KRFanControlCellView.h"

#include "app/screens/KRCellRow.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "platform/ui/KRNibRegistry.h"

const bool KRFanControlCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRFanControlCellView>(
        QStringLiteral("KRFanControlCellView"), &KRFanControlCellView::loadNib);

KRFanControlCellView::KRFanControlCellView(KRConstructionKey key) : KRTableCellView(key) {}

QWidget* KRFanControlCellView::loadNib(KRFanControlCellView& owner) {
    auto* root = new QWidget;
    QHBoxLayout* row = KRCellRow::install(root, 12, 12);
    owner.nameTextField_ = KRCellRow::textField(root);
    owner.modeTextField_ = KRCellRow::textField(root);
    owner.modeTextField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Naming a palette role instead of a colour lets the dimmed text follow a palette change.
    owner.modeTextField_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(owner.nameTextField_, 1);
    row->addWidget(owner.modeTextField_);
    return root;
}

// System and automatic boost have fixed texts, and the fan set is ignored for them. Each other
// mode value falls through to the fan set's name, with "--" when there is no set or its name is
// null; a name that is empty but not null is shown as it is.
QString KRFanControlCellView::modeText(unsigned mode, const KRFanSetEntity* manualFanSet) {
    switch (mode) {
    case KRSensorDataStore::FanControlSystem:
        return KRLocalized::string(QStringLiteral("detail-screen-fan-control-system-title"));
    case KRSensorDataStore::FanControlAuto:
        return KRLocalized::string(QStringLiteral("detail-screen-fan-control-auto-boost-title"));
    default:
        break;
    }
    const QString name = manualFanSet ? manualFanSet->name() : QString();
    return name.isNull() ? QStringLiteral("--") : name;
}

void KRFanControlCellView::updateUI() {
    // The fan follows the same rule: no sensor or a null name gives "--".
    nameTextField_->setText(sensor_ && !sensor_->name().isNull() ? sensor_->name()
                                                                 : QStringLiteral("--"));
    modeTextField_->setText(modeText(controlMode_, manualFanSet_.get()));
}
