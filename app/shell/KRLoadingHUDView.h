#pragma once

#include "platform/ui/KRProgressSpinner.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

// A dimmed, rounded panel with a turning 32 x 32 spinner in its middle, started at set-up.
class KRLoadingHUDView : public QWidget {
    Q_OBJECT
public:
    explicit KRLoadingHUDView(QWidget* parent = nullptr);

    KRProgressSpinner* spinner() const { return spinner_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUI();

    QPointer<KRProgressSpinner> spinner_;
};
