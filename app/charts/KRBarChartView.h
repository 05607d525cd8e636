#pragma once

#include "app/charts/KRBarValue.h"

#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <cstddef>
#include <optional>
#include <vector>

// A row of bars, each a column of 16 cells like a level meter (a single solid bar when the chart
// is low), with the percentage of the bar under the pointer beside it.
class KRBarChartView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellCount = 16;

    struct Cell {
        QRectF rect;
        bool lit = false;
    };
    // One bar in bottom-up coordinates: its background, and either a solid bar or its cells.
    struct Bar {
        QRectF background;
        double value = 0;
        QColor color;
        std::optional<QRectF> solid;
        std::vector<Cell> cells;
    };

    explicit KRBarChartView(QWidget* parent = nullptr);

    const std::vector<KRBarValue>& values() const { return values_; }
    void setValues(std::vector<KRBarValue> values);
    bool cursorActive() const { return cursorActive_; }
    // The pointer in bottom-up coordinates.
    QPointF cursor() const { return cursor_; }

    // Nothing for no values, or for a width that leaves no room for the bars.
    static std::vector<Bar> bars(const QSizeF& size, const std::vector<KRBarValue>& values);
    static int litCellCount(double value);
    static double cellHeight(double chartHeight);
    // The first bar whose rounded background contains the point.
    static std::optional<std::size_t> barAtPoint(const std::vector<Bar>& bars,
                                                 const QPointF& point);
    static QString readoutText(double value);
    // Where the read-out's plate around a text of the size goes for the pointer, bottom-up:
    // beside the pointer and inside the chart.
    static QRectF readoutFrame(const QSizeF& size, const QPointF& cursor, const QSizeF& textSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void moveCursor(const QPointF& position);

    std::vector<KRBarValue> values_;
    bool cursorActive_ = false;
    QPointF cursor_;
};
