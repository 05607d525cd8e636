#pragma once

#include "app/shell/KRTableCellView.h"

#include <memory>

class KRNotification;

// What the cells of the alert rules table share: the row's rule, and a nib of one control
// across the cell.
class KRNotiCellView : public KRTableCellView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 36;

    explicit KRNotiCellView(KRConstructionKey key);

    const std::shared_ptr<KRNotification>& notification() const { return notification_; }
    void setNotification(const std::shared_ptr<KRNotification>& notification) {
        notification_ = notification;
    }

protected:
    // A nib root holding the control, centred in the row's height; a control that does not
    // stretch keeps to the alignment.
    static QWidget* controlRow(QWidget* control, Qt::Alignment alignment, bool stretch);
    // Gives a field or box the colours of the current appearance, on the rows' box.
    static void updateFieldPalette(QWidget* control);

private:
    std::shared_ptr<KRNotification> notification_;
};
