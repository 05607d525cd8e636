#pragma once

#include <QtCore/QRect>
#include <QtWidgets/QTabWidget>

// The tab view of the screens: tabs over a frameless page, the selected tab marked in the
// accent colour so it stands out in either appearance.
class KRTabView : public QTabWidget {
    Q_OBJECT
public:
    explicit KRTabView(QWidget* parent = nullptr);

    // The mark under a selected tab of these bounds.
    static QRect selectionMarkRect(const QRect& tabRect);
    static constexpr int kSelectionMarkHeight = 2;
};
