#pragma once

#include "app/shell/KRTrackingTableViewDelegate.h"

#include <QtWidgets/QTableView>

#include <memory>

// A table that tells its tracking delegate where the pointer enters, moves (buttons up or down)
// and leaves (where it went out, in the viewport's coordinates), so a panel can select the row
// under the pointer.
class KRTrackingTableView : public QTableView {
    Q_OBJECT
public:
    explicit KRTrackingTableView(QWidget* parent = nullptr);

    std::shared_ptr<KRTrackingTableViewDelegate> trackingDelegate() const {
        return trackingDelegate_.lock();
    }
    void setTrackingDelegate(const std::shared_ptr<KRTrackingTableViewDelegate>& delegate) {
        trackingDelegate_ = delegate;
    }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    std::weak_ptr<KRTrackingTableViewDelegate> trackingDelegate_;
    QPointF lastPosition_;
};
