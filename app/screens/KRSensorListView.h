#pragma once

#include "app/screens/KRSensorListViewDelegate.h"
#include "app/shell/KRShadowBox.h"
#include "app/shell/KRTrackingTableView.h"
#include "app/shell/KRTrackingTableViewDelegate.h"
#include "app/shell/KRView.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>

class KRSensorCellView;
class KRSensorEntity;
class KRTableRowView;
class QStandardItemModel;

// A titled box with a table of sensors, one KRSensorCellView per row, which mirrors the
// selected sensor of its owner and reports the row the user chooses (by click, or when a key
// that moved the selection is released). In the menu-bar application the rows are one line
// high, clicks choose nothing and the row under the pointer is reported instead, with its
// rectangle, on every move; leaving the list clears it, except through the side where the
// owner shows the sensor's detail.
class KRSensorListView : public KRView, public KRTrackingTableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    // The menu-bar application's rows, and the title and margins around them.
    static constexpr int kMenuRowHeight = 19;
    static constexpr int kMenuChromeHeight = 39;

    explicit KRSensorListView(KRConstructionKey key);

    const QString& headerTitle() const { return headerTitle_; }
    void setHeaderTitle(const QString& title) { headerTitle_ = title; }
    const QList<std::shared_ptr<KRSensorEntity>>& sensors() const { return sensors_; }
    void setSensors(const QList<std::shared_ptr<KRSensorEntity>>& sensors) { sensors_ = sensors; }
    const std::shared_ptr<KRSensorEntity>& selectedSensor() const { return selectedSensor_; }
    void setSelectedSensor(const std::shared_ptr<KRSensorEntity>& sensor) {
        selectedSensor_ = sensor;
    }
    std::shared_ptr<KRSensorListViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRSensorListViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    void setupUI() override;
    // The title ("--" without one), the rows, then the selection.
    void updateUI() override;
    void updateSelectionUI();

    // The table's action: the chosen row's sensor becomes the selection and the delegate hears
    // of it.
    void tableViewSelected();

    // Where the owner shows the detail of the sensor under the pointer: the left side by
    // default, or the right.
    Qt::Edge detailSide() const { return detailSide_; }
    void setDetailSide(Qt::Edge side) { detailSide_ = side; }
    // Whether the pointer, leaving at the location (in the table's visible area), takes the
    // selection with it: not when it leaves through the detail's side, yes within 10 points of
    // the other side or the top and 20 of the bottom.
    static bool clearsSelectionOnExit(const QPointF& location, const QSizeF& visibleSize,
                                      Qt::Edge detailSide);

    void trackingTableViewMouseMoved(KRTrackingTableView* tableView,
                                     const QPointF& location) override;
    void trackingTableViewMouseExited(KRTrackingTableView* tableView,
                                      const QPointF& location) override;
    int numberOfRows() const { return static_cast<int>(sensors_.size()); }
    // The row's cell, given its sensor and drawn; null for a row outside the list.
    KRSensorCellView* cellForRow(int row) const;
    KRTableRowView* rowViewForRow(int row) const;
    // The sensor's row in the list's coordinates, from the table's rows as they are laid out
    // (the cells may not have been placed yet); empty when the list does not show the sensor.
    QRectF rectForSensor(const std::shared_ptr<KRSensorEntity>& sensor) const;

    KRShadowBox* tableBox() const { return tableBox_; }
    QLabel* sensorsSectionField() const { return sensorsSectionField_; }
    KRTrackingTableView* tableView() const { return tableView_; }
    QAbstractScrollArea* scrollView() const { return tableView_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QWidget* loadNib(KRSensorListView& owner);
    static const bool nibRegistered_;
    void reloadData();
    // The sensor under the pointer becomes the selection and the delegate hears of it.
    void trackSensor(const std::shared_ptr<KRSensorEntity>& sensor, int row);

    // The menu-bar application's build of the list, fixed when the list is made.
    const bool menuVariant_;
    Qt::Edge detailSide_ = Qt::LeftEdge;
    QString headerTitle_;
    QList<std::shared_ptr<KRSensorEntity>> sensors_;
    std::shared_ptr<KRSensorEntity> selectedSensor_;
    std::weak_ptr<KRSensorListViewDelegate> delegate_;
    QPointer<KRShadowBox> tableBox_;
    QPointer<QLabel> sensorsSectionField_;
    QPointer<KRTrackingTableView> tableView_;
    QStandardItemModel* model_ = nullptr;
    KRDelegateHandle delegateHandle_;
};
