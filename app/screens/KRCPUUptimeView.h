/*
 * Declares a view that holds the uptime as finished text and shows it when updateUI runs.
 */
#pragma once

#include "app/shell/KRView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QLabel>

// The time since the machine started, beside the section's title in capitals.
class KRCPUUptimeView : public KRView {
    Q_OBJECT
public:
    explicit KRCPUUptimeView(KRConstructionKey key);

    const QString& uptimeValue() const { return uptimeValue_; }
    // Stores the text only; the label keeps its old one until updateUI.
    void setUptimeValue(const QString& value) { uptimeValue_ = value; }

    void localizeUI() override;
    // "--" without a value.
    void updateUI() override;

    QLabel* sectionField() const { return sectionField_; }
    QLabel* uptimeValueField() const { return uptimeValueField_; }

private:
    static QWidget* loadNib(KRCPUUptimeView& owner);
    static const bool nibRegistered_;

    QString uptimeValue_;
    // Guarded pointers: they turn null when the widgets are deleted.
    QPointer<QLabel> sectionField_;
    QPointer<QLabel> uptimeValueField_;
};
