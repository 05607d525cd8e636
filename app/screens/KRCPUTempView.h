/*
 * Declares a section view that holds a list of sensors and shows it in a table when updateUI is
 * called.
 */
#pragma once

#include "app/screens/KRCellTableView.h"
#include "app/shell/KRView.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>

// A forward declaration is enough here, as shared_ptr can hold an incomplete type.
class KRSensorEntity;

// The processor's temperatures as rows of the sensor list.
class KRCPUTempView : public KRView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    explicit KRCPUTempView(KRConstructionKey key);

    const QList<std::shared_ptr<KRSensorEntity>>& sensors() const { return sensors_; }
    // Only stores the list; the rows change at the next updateUI.
    void setSensors(const QList<std::shared_ptr<KRSensorEntity>>& sensors) { sensors_ = sensors; }

    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;

    QLabel* sectionField() const { return sectionField_; }
    KRCellTableView* tableView() const { return tableView_; }

private:
    static QWidget* loadNib(KRCPUTempView& owner);
    static const bool nibRegistered_;

    // Shared ownership keeps the sensors alive while they are listed here.
    QList<std::shared_ptr<KRSensorEntity>> sensors_;
    QPointer<QLabel> sectionField_;
    QPointer<KRCellTableView> tableView_;
};
