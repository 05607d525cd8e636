#pragma once

#include "app/screens/KRCPUUptimeView.h"
#include "app/shell/KRCollectionViewItem.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

// The uptime section of the processor drop-down panel.
class KRCPUUptimeCell : public KRCollectionViewItem {
    Q_OBJECT
public:
    explicit KRCPUUptimeCell(KRConstructionKey key);

    static QSize cellSize() { return QSize(280, 53); }

    const QString& uptimeValue() const { return uptimeValue_; }
    void setUptimeValue(const QString& value) { uptimeValue_ = value; }

    // Hands the uptime to the section view and redraws it.
    void updateUI() override;

    KRCPUUptimeView* uptimeView() const { return uptimeView_; }

private:
    static QWidget* loadNib(KRCPUUptimeCell& owner);
    static const bool nibRegistered_;

    QString uptimeValue_;
    QPointer<KRCPUUptimeView> uptimeView_;
};
