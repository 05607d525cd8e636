#include "platform/ui/KRTabView.h"

#include <QtGui/QPainter>
#include <QtWidgets/QTabBar>

namespace {

// The style's own tabs differ by only a few shades in the dark appearance; the mark makes the
// selected one plain.
class MarkedTabBar : public QTabBar {
public:
    explicit MarkedTabBar(QWidget* parent) : QTabBar(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QTabBar::paintEvent(event);
        if (currentIndex() < 0) {
            return;
        }
        QPainter painter(this);
        painter.fillRect(KRTabView::selectionMarkRect(tabRect(currentIndex())),
                         palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                         QPalette::Highlight));
    }
};

} // namespace

KRTabView::KRTabView(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new MarkedTabBar(this));
    setDocumentMode(true);
}

QRect KRTabView::selectionMarkRect(const QRect& tabRect) {
    return QRect(tabRect.left() + 1, tabRect.bottom() + 1 - kSelectionMarkHeight,
                 tabRect.width() - 2, kSelectionMarkHeight);
}
