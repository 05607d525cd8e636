#pragma once

#include <QtWidgets/QWidget>

class QButtonGroup;
class QHBoxLayout;
class QToolButton;

// A row of segments of which one is selected. A click by the user selects the segment and
// emits segmentClicked(index); selecting from code emits nothing.
class KRSegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit KRSegmentedControl(QWidget* parent = nullptr);

    int segmentCount() const;
    // New segments are empty; segments beyond the count are removed.
    void setSegmentCount(int count);

    QString label(int segment) const;
    void setLabel(const QString& label, int segment);
    QString toolTipForSegment(int segment) const;
    void setToolTipForSegment(const QString& toolTip, int segment);
    // 0 gives the segment the width of its label.
    double width(int segment) const;
    void setWidth(double width, int segment);

    // -1 when none is selected.
    int selectedSegment() const;
    // Out of range selects nothing and keeps the selection.
    void setSelectedSegment(int segment);

    // The segments' colours, enabled and disabled, taken from the palette's groups.
    static QString styleSheetForPalette(const QPalette& palette);

signals:
    void segmentClicked(int segment);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateSegmentStyle();
    QToolButton* segment(int index) const;

    QHBoxLayout* layout_;
    QButtonGroup* group_;
};
