/*
 * Lists the sensors a rule can watch and reports the chosen entry by its index. Two fixed entries
 * come before the sensors, so sensor i sits at entry i + 2, and whoever reads the index must take
 * the shift off again. The cell does not change the rule itself, because the delegate may find
 * that the target is refused and then updates the cell back.
 */
#include "app/main/KRNotiSensorCellView.h"

#include "core/data/KRLocalized.h"
#include "core/data/KRNotification.h"
#include "core/data/KRSensorEntity.h"
#include "platform/ui/KRNibRegistry.h"

namespace {

QString orMissing(const QString& text) {
    return text.isEmpty() ? QStringLiteral("--") : text;
}

} // namespace

const bool KRNotiSensorCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRNotiSensorCellView>(
        QStringLiteral("KRNotiSensorCellView"), &KRNotiSensorCellView::loadNib);

KRNotiSensorCellView::KRNotiSensorCellView(KRConstructionKey key) : KRNotiCellView(key) {}

QWidget* KRNotiSensorCellView::loadNib(KRNotiSensorCellView& owner) {
    owner.namePopUpButton_ = new QComboBox;
    // The preferred width follows twelve characters and not the longest title, so a long sensor
    // name does not widen the pop-up.
    owner.namePopUpButton_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    owner.namePopUpButton_->setMinimumContentsLength(12);
    // Only the user's choice, never a selection made from code.
    connect(owner.namePopUpButton_, &QComboBox::activated, &owner,
            &KRNotiSensorCellView::namePopUpButtonTapped);
    return controlRow(owner.namePopUpButton_, Qt::AlignLeft, true);
}

QString KRNotiSensorCellView::titleForSensor(const KRSensorEntity& sensor) {
    // Both texts go into one arg call, so a "%2" inside a sensor's name is not replaced. A sensor
    // with key K1 and no name gives "-- (K1)".
    return QStringLiteral("%1 (%2)").arg(orMissing(sensor.name()), orMissing(sensor.key()));
}

int KRNotiSensorCellView::indexForIdentifier(
    const QString& identifier, const QList<std::shared_ptr<KRSensorEntity>>& sensors) {
    if (identifier == KRNotification::kAnySensorIdentifier) {
        return 0;
    }
    // With sensors keyed A and B, the identifier B is found at i = 1 and gives entry 3.
    for (qsizetype i = 0; i < sensors.size(); ++i) {
        if (sensors.at(i)->key() == identifier) {
            return static_cast<int>(i) + kFirstSensorIndex;
        }
    }
    return 0;
}

void KRNotiSensorCellView::updateUI() {
    QComboBox& popUp = *namePopUpButton_;
    popUp.clear();
    popUp.addItem(KRLocalized::string(QStringLiteral("sensor-any-title")));
    // The separator takes up an index of its own, which kFirstSensorIndex counts.
    popUp.insertSeparator(1);
    for (const auto& sensor : sensors_) {
        popUp.addItem(titleForSensor(*sensor));
    }
    popUp.setCurrentIndex(
        notification() ? indexForIdentifier(notification()->identifier(), sensors_) : 0);
}

void KRNotiSensorCellView::namePopUpButtonTapped(int index) {
    if (const auto listener = delegate()) {
        listener->notiSensorCellViewDidUpdateSensorAtIndex(this, index);
    }
}
