#pragma once

#include "app/main/KRNotiCellView.h"
#include "app/main/KRNotiSensorCellViewDelegate.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>

#include <memory>

class KRSensorEntity;

// Column 1 of the alert rules table: what the rule watches, chosen in a pop-up of "any sensor",
// a separator and the cell's sensors.
class KRNotiSensorCellView : public KRNotiCellView {
    Q_OBJECT
public:
    // Entries before the first sensor: "any sensor" and the separator.
    static constexpr int kFirstSensorIndex = 2;

    using Delegate = KRNotiSensorCellViewDelegate;

    explicit KRNotiSensorCellView(KRConstructionKey key);

    std::shared_ptr<KRNotiSensorCellViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRNotiSensorCellViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    // The sensors the pop-up lists, in order.
    const QList<std::shared_ptr<KRSensorEntity>>& sensors() const { return sensors_; }
    void setSensors(const QList<std::shared_ptr<KRSensorEntity>>& sensors) { sensors_ = sensors; }

    // Rebuilds the pop-up and selects the rule's target: "any sensor" for a rule on any sensor
    // or on a sensor that is not listed.
    void updateUI() override;
    // The user's choice, passed on by its index.
    void namePopUpButtonTapped(int index);

    // The entry of a sensor: "<name> (<key>)", "--" for either when missing.
    static QString titleForSensor(const KRSensorEntity& sensor);
    // The entry the rule's identifier selects among the sensors.
    static int indexForIdentifier(const QString& identifier,
                                  const QList<std::shared_ptr<KRSensorEntity>>& sensors);

    QComboBox* namePopUpButton() const { return namePopUpButton_; }

private:
    static QWidget* loadNib(KRNotiSensorCellView& owner);
    static const bool nibRegistered_;

    std::weak_ptr<KRNotiSensorCellViewDelegate> delegate_;
    QList<std::shared_ptr<KRSensorEntity>> sensors_;
    QPointer<QComboBox> namePopUpButton_;
};
