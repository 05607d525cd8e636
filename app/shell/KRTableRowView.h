#pragma once

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

// A table row that draws its own selection, in one of three shapes: 0 an inset rounded
// rectangle (sidebar items), 1 the full row (data rows, under the identifier "tableRow"),
// 2 a rounded rectangle off the top edge (sidebar header); any other mode draws nothing.
class KRTableRowView : public QWidget {
    Q_OBJECT
public:
    enum SelectionHighlightStyle { SelectionHighlightStyleNone, SelectionHighlightStyleRegular };
    enum BackgroundStyle { BackgroundStyleNormal, BackgroundStyleEmphasized };

    struct SelectionShape {
        QRectF rect;
        double radius = 0;
    };

    explicit KRTableRowView(QWidget* parent = nullptr);

    unsigned mode() const { return mode_; }
    void setMode(unsigned mode);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    SelectionHighlightStyle selectionHighlightStyle() const { return highlightStyle_; }
    void setSelectionHighlightStyle(SelectionHighlightStyle style);

    // Always the normal style, so the cells' texts keep their colours when the row is selected.
    BackgroundStyle interiorBackgroundStyle() const { return BackgroundStyleNormal; }

    // The selection of a row with these bounds, in top-down coordinates; none for other modes.
    static std::optional<SelectionShape> selectionShape(unsigned mode, const QRectF& bounds);
    static QColor selectionColor(unsigned mode, bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws nothing under the no-highlight style; the theme is asked at drawing time.
    virtual void drawSelectionInRect(QPainter& painter, const QRectF& dirtyRect);

private:
    unsigned mode_ = 0;
    bool selected_ = false;
    SelectionHighlightStyle highlightStyle_ = SelectionHighlightStyleRegular;
};
