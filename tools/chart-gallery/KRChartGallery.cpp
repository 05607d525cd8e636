/*
 * Builds sample charts with fixed data and either renders them to PNG files or lays them out in a
 * window with a light and dark switch. Both ways go through the same list of scenes, each with a
 * name, a size, a builder and, for some, a hover action. The appearance is a stored setting and
 * not a property of a chart, so it has to be set before a scene is built or the background colour
 * is read. Rendering doubles as a check: it stops at a chart that draws nothing, ignores the
 * pointer or looks the same in both appearances.
 */
#include "tools/chart-gallery/KRChartGallery.h"

#include "app/charts/GXLineGraphView.h"
#include "app/charts/KRBarChartView.h"
#include "app/charts/KRPieChartView.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRThemeManager.h"
#include "platform/foundation/KRUserDefaults.h"

#include <QtCore/QDir>
#include <QtGui/QEnterEvent>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <map>
#include <numbers>

namespace {

// Labels the y axis with whole numbers. The unit is not part of the text, so the temperature graph
// can use it too.
class PercentLabels : public GXLineGraphViewDelegate {
public:
    std::optional<QString> lineGraphViewYAxisLabelTitleFromValue(GXLineGraphView*, double value,
                                                                 int) override {
        return QString::number(std::lround(value));
    }
};

const std::shared_ptr<GXLineGraphViewDelegate>& percentLabels() {
    // One static instance serves each graph and lives until the program ends, so it is there
    // however long a graph needs it.
    static const std::shared_ptr<GXLineGraphViewDelegate> delegate =
        std::make_shared<PercentLabels>();
    return delegate;
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

// Labels and lines that read on either background, as the screens set them.
void styleForAppearance(GXGraphLayout& layout, bool dark) {
    // The graph builders pass the appearance in, and the layout gets its colours once; a later
    // switch needs a newly built graph.
    const QColor text = dark ? QColor(200, 200, 200) : KRColorExtension::darkGrayColor();
    layout.xAxisLabelColor = layout.yAxisLabelColor = text;
    layout.yAxisUnitLabelColor = layout.titleLabelColor = text;
    const QColor lines = dark ? QColor(90, 90, 90) : KRColorExtension::lightGrayColor();
    layout.xAxisLinesStrokeColor = layout.yAxisLinesStrokeColor = lines;
    layout.movementLineColor = dark ? QColor(80, 80, 80) : QColor(120, 120, 120);
}

// Counts minutes from 10:00 and pads them to two digits: 5 gives "10:05" and 60 gives "11:00".
QString clockLabel(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(10 + minutes / 60)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The value text has one decimal and the unit follows directly, so callers put the space into the
// unit: 12.4 with " V" reads "12.4 V".
GXGraphPoint sample(double x, double y, const QString& title, const QString& unit) {
    return GXGraphPoint{title, QString::number(y, 'f', 1) + unit, QPointF(x, y)};
}

// Processor usage over the last hour: a curved, filled series with a limit line.
std::unique_ptr<QWidget> usageGraph(bool dark) {
    auto view = std::make_unique<GXLineGraphView>();
    styleForAppearance(view->graphLayout(), dark);
    view->setTitle(QStringLiteral("Processor usage"));
    view->setYAxisUnit(QStringLiteral("%"));
    view->setYAxisMaxValue(100);
    view->setYAxisLimitValue(80);
    view->setXAxisInterval(10);
    view->setDelegate(percentLabels());
    GXLineGraphView::AxisEntries xs;
    // The axis is labelled every 10 minutes, which gives seven entries, while the curve below has
    // a sample every 2 minutes.
    for (int m = 0; m <= 60; m += 10) {
        xs.append({double(m), clockLabel(m)});
    }
    view->setXAxisValues(xs);
    GXGraphPlot plot;
    plot.curveLine = true;
    plot.graphPointSize = 0;
    plot.strokeColor = KRColorExtension::appBlueColor();
    plot.fillColor = withAlpha(KRColorExtension::appBlueColor(), 0.25);
    for (int m = 0; m <= 60; m += 2) {
        // The two waves add at most 42 either way, so the values stay between 3 and 87, inside the
        // axis that ends at 100.
        const double y = 45 + 30 * std::sin(m / 7.0) + 12 * std::sin(m / 2.3);
        plot.graphPoints.push_back(sample(m, y, clockLabel(m), QStringLiteral(" %")));
    }
    view->setGraphPlots({plot});
    return view;
}

// Two temperature series with markers, the range taken from the data.
std::unique_ptr<QWidget> temperatureGraph(bool dark) {
    auto view = std::make_unique<GXLineGraphView>();
    styleForAppearance(view->graphLayout(), dark);
    view->setYAxisUnit(QStringLiteral("°C"));
    // Only the lower end is fixed here. The lowest sample is 38, so nothing falls below the axis.
    view->setYAxisMinValue(20);
    view->setYAxisSuffix(QStringLiteral("°"));
    view->graphLayout().yAxisSegmentCount = 4;
    view->setDelegate(percentLabels());
    GXLineGraphView::AxisEntries xs;
    for (int i = 0; i <= 8; ++i) {
        xs.append({double(i), QStringLiteral("12/%1").arg(10 + i)});
    }
    view->setXAxisValues(xs);
    GXGraphPlot cpu;
    cpu.strokeColor = KRColorExtension::appRedColor();
    cpu.fillColor = withAlpha(KRColorExtension::appRedColor(), 0.15);
    cpu.graphPointColor = KRColorExtension::appRedColor();
    cpu.graphPointSize = 8;
    // Copied before any points are added, so the second series takes over the sizes and flags but
    // starts without points. The lines below then replace its colours and its marker style.
    GXGraphPlot gpu = cpu;
    gpu.strokeColor = gpu.graphPointColor = KRColorExtension::appGreenColor();
    gpu.fillColor = withAlpha(KRColorExtension::appGreenColor(), 0.15);
    gpu.strokeCircleAroundGraphPoint = true;
    gpu.fillCircleAroundGraphPoint = false;
    const double cpuValues[] = {48, 55, 61, 74, 69, 58, 66, 83, 71};
    const double gpuValues[] = {38, 41, 40, 52, 57, 49, 45, 60, 54};
    // Both arrays hold nine values, one for each axis entry; a longer axis needs more values in
    // both.
    for (int i = 0; i <= 8; ++i) {
        const QString day = QStringLiteral("Dec %1\n10:00").arg(10 + i);
        cpu.graphPoints.push_back(sample(i, cpuValues[i], day, QStringLiteral(" °C")));
        gpu.graphPoints.push_back(sample(i, gpuValues[i], day, QStringLiteral(" °C")));
    }
    view->setGraphPlots({cpu, gpu});
    return view;
}

// A fan speed trace that starts left of the axis, drawn with straight lines and no grid dashes.
std::unique_ptr<QWidget> fanGraph(bool dark) {
    auto view = std::make_unique<GXLineGraphView>();
    styleForAppearance(view->graphLayout(), dark);
    GXGraphLayout& layout = view->graphLayout();
    layout.xAxisGridDashLine = layout.yAxisGridDashLine = false;
    layout.xAxisMargin = 20;
    view->setTitle(QStringLiteral("Left fan"));
    view->setYAxisMaxValue(6000);
    // The axis starts at 100 but the samples start at 0, so those at 0, 40 and 80 lie to the left
    // of it.
    view->setXAxisStartGraphPoint(100);
    view->setXAxisInterval(240);
    GXLineGraphView::AxisEntries xs;
    for (int i = 0; i <= 5; ++i) {
        // The labels stand 240 apart from the same start: 100, 340 and so on up to 1300.
        xs.append({100.0 + 240 * i, QStringLiteral("%1:00").arg(8 + i)});
    }
    view->setXAxisValues(xs);
    GXGraphPlot plot;
    plot.strokeColor = KRColorExtension::appOrangeColor();
    plot.fillColor = withAlpha(KRColorExtension::appOrangeColor(), 0.2);
    plot.lineWidth = 1.5;
    plot.graphPointSize = 0;
    for (int t = 0; t <= 1300; t += 40) {
        // The speed jumps by 2600 for samples from 640 to 960, since both bounds are exclusive.
        // The peak is at most 1800 + 2600 + 150 = 4550, below the axis end of 6000.
        const double rpm = 1800 + (t > 600 && t < 1000 ? 2600 : 0) + 150 * std::sin(t / 50.0);
        plot.graphPoints.push_back(
            sample(t, rpm, QStringLiteral("t+%1 s").arg(t), QStringLiteral(" rpm")));
    }
    view->setGraphPlots({plot});
    return view;
}

// Only one x value: nothing can be scaled, so the no-data text shows.
std::unique_ptr<QWidget> noDataGraph(bool dark) {
    auto view = std::make_unique<GXLineGraphView>();
    styleForAppearance(view->graphLayout(), dark);
    view->setTitle(QStringLiteral("Battery voltage"));
    view->setNoDataText(QStringLiteral("No history yet"));
    view->setXAxisValues({{0, QStringLiteral("now")}});
    GXGraphPlot plot;
    plot.graphPoints.push_back(sample(0, 12.4, QStringLiteral("now"), QStringLiteral(" V")));
    view->setGraphPlots({plot});
    return view;
}

std::unique_ptr<QWidget> ring(bool dark, bool filled) {
    auto view = std::make_unique<KRPieChartView>();
    view->setFilled(filled);
    view->setArcWidth(12);
    // In the light appearance the view keeps its own colour for this part.
    if (dark) {
        view->setNonActiveSegmentColor(QColor(70, 70, 70));
    }
    view->setSegments(
        {{0.12, KRColorExtension::appRedColor()}, {0.37, KRColorExtension::appBlueColor()}});
    view->setValue(0.374);
    return view;
}

// Takes no appearance flag, unlike the graphs and the ring. Whatever differs in the dark picture
// has to come from the stored appearance.
std::unique_ptr<QWidget> bars(const std::vector<KRBarValue>& values) {
    auto view = std::make_unique<KRBarChartView>();
    view->setValues(values);
    return view;
}

std::vector<KRBarValue> coreValues(int count) {
    std::vector<KRBarValue> values;
    for (int i = 0; i < count; ++i) {
        // Steps of 0.29 wrapped at 1 give a scattered but repeatable pattern: 0.13, 0.42, 0.71,
        // and 0.87 at index 6, which is above 0.8 and so red. It must be repeatable because the
        // plain and the hovered picture come from separate builds. The other bars get an invalid
        // QColor, which names no colour.
        const double v = std::fmod(0.13 + i * 0.29, 1.0);
        values.emplace_back(v, v > 0.8 ? KRColorExtension::appRedColor() : QColor());
    }
    return values;
}

// Sends the events straight to the widget, so the real pointer plays no part. The enter event
// comes first, as it would with a real pointer, and no button is held.
void moveOver(QWidget* widget, QPointF position) {
    QEnterEvent enter(position, position, widget->mapToGlobal(position));
    QApplication::sendEvent(widget, &enter);
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// At a fraction of the width and height, top-down.
std::function<void(QWidget*)> hoverAt(double fx, double fy) {
    // The fractions are applied when the action runs, so the chart must have its final size by
    // then: 0.55 of a width of 600 is 330.
    return [fx, fy](QWidget* widget) {
        moveOver(widget, QPointF(widget->width() * fx, widget->height() * fy));
    };
}

// One pixel that differs from the background is enough. The comparison is exact, so the image must
// have been filled with this same colour.
bool drawsSomething(const QImage& image, const QColor& background) {
    const QRgb plain = background.rgba();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != plain) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// A name serves as label, file name and key for the light picture, so it must be unique. A null
// hover action means the scene has no hover picture.
std::vector<KRChartGallery::Scene> KRChartGallery::scenes() {
    return {
        {QStringLiteral("line-usage"), QSize(600, 300), usageGraph, hoverAt(0.55, 0.5)},
        {QStringLiteral("line-temperatures"), QSize(520, 260), temperatureGraph,
         hoverAt(0.93, 0.5)},
        {QStringLiteral("line-fan"), QSize(480, 220), fanGraph, hoverAt(0.6, 0.3)},
        {QStringLiteral("line-no-data"), QSize(360, 180), noDataGraph, nullptr},
        {QStringLiteral("ring"), QSize(100, 80), [](bool dark) { return ring(dark, false); },
         nullptr},
        {QStringLiteral("ring-filled"), QSize(120, 120), [](bool dark) { return ring(dark, true); },
         nullptr},
        {QStringLiteral("bars-cores"), QSize(200, 116), [](bool) { return bars(coreValues(8)); },
         hoverAt(0.45, 0.6)},
        {QStringLiteral("bars-compact"), QSize(160, 20), [](bool) { return bars(coreValues(10)); },
         hoverAt(0.3, 0.5)},
        {QStringLiteral("bars-levels"), QSize(260, 140),
         [](bool) {
             // Covers both ends of the range, 0 and 1, values close to them, and values around the
             // middle.
             return bars({KRBarValue(0), KRBarValue(0.03), KRBarValue(0.29), KRBarValue(0.47),
                          KRBarValue(0.5), KRBarValue(0.97), KRBarValue(1.0)});
         },
         hoverAt(0.5, 0.5)},
    };
}

// Call this before building a scene or reading backgroundColor(). The setting stays stored after
// the call, so a complete renderAll run leaves the dark appearance on.
void KRChartGallery::setDarkAppearance(bool dark) {
    // The process's own defaults domain overrides the desktop's preference.
    KRUserDefaults(QCoreApplication::applicationName())
        .setObject(dark ? QStringLiteral("Dark") : QStringLiteral("Light"),
                   QString::fromLatin1(KRThemeManager::interfaceStyleKey));
}

QColor KRChartGallery::backgroundColor() {
    return KRColorExtension::appBoxBackgroundColor();
}

// Returns false at the first problem with the reason in error; written then still lists the files
// saved before it. Both pointers must be valid. Nine scenes, six of them with a hover action, give
// 15 pictures per appearance and 30 in all.
bool KRChartGallery::renderAll(const QString& directory, QStringList* written, QString* error) {
    if (!QDir().mkpath(directory)) {
        *error = QStringLiteral("cannot create %1").arg(directory);
        return false;
    }
    // The light picture of each scene, which its dark one must differ from.
    std::map<QString, QImage> light;
    // Light has to come first, because the dark pass compares against the pictures stored by it.
    for (const bool dark : {false, true}) {
        setDarkAppearance(dark);
        for (const Scene& scene : scenes()) {
            QImage plain;
            // The plain picture comes first, since the hovered one is compared with it.
            for (const bool hovered : {false, true}) {
                if (hovered && !scene.hover) {
                    continue;
                }
                // A new chart for each picture, so that no hover state or old colours carry over.
                std::unique_ptr<QWidget> chart = scene.build(dark);
                chart->resize(scene.size);
                chart->show();
                // No event loop runs between showing and rendering, so the graph is laid out by a
                // direct call. This comes before the hover action, which needs the graph in place.
                if (auto* graph = qobject_cast<GXLineGraphView*>(chart.get())) {
                    graph->layoutGraph();
                }
                if (hovered) {
                    scene.hover(chart.get());
                }
                // Two pixels per unit: a scene of 600 by 300 gives an image of 1200 by 600. The
                // pixel ratio makes the chart paint in its own units all the same.
                QImage image(scene.size * 2, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(2);
                image.fill(backgroundColor());
                // The widget's own window background is left out, so untouched areas keep the fill
                // colour that drawsSomething compares with.
                chart->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                if (!drawsSomething(image, backgroundColor())) {
                    *error = QStringLiteral("%1 drew nothing").arg(scene.name);
                    return false;
                }
                if (hovered && image == plain) {
                    *error = QStringLiteral("%1 showed no hover read-out").arg(scene.name);
                    return false;
                }
                // Only the plain pictures are compared across appearances. A chart with fixed
                // colours would fail here.
                if (!hovered && dark && image == light[scene.name]) {
                    *error = QStringLiteral("%1 looks the same when dark").arg(scene.name);
                    return false;
                }
                if (!hovered && !dark) {
                    light[scene.name] = image;
                }
                const QString path = QDir(directory).filePath(
                    QStringLiteral("%1-%2%3.png")
                        .arg(scene.name, dark ? "dark" : "light", hovered ? "-hover" : ""));
                if (!image.save(path)) {
                    *error = QStringLiteral("cannot write %1").arg(path);
                    return false;
                }
                written->append(path);
                // Kept for the hovered pass of the same scene, where an equal image means the
                // pointer had no effect.
                plain = image;
            }
        }
    }
    return true;
}

// The caller owns the window; everything inside it belongs to the window through Qt's parent
// links.
std::unique_ptr<QWidget> KRChartGallery::window() {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Kelvara charts"));
    auto* outer = new QVBoxLayout(window.get());
    auto* darkSwitch = new QCheckBox(QStringLiteral("Dark appearance"), window.get());
    outer->addWidget(darkSwitch);
    auto* scroll = new QScrollArea(window.get());
    // Lets the page grow to the viewport, so its background also fills the space around the
    // charts.
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    // The lambda below outlives this function, and the unique_ptr is handed to the caller, so it
    // captures a plain pointer.
    QWidget* window_ = window.get();
    // Builds the whole page again on each switch, because the charts take their colours when they
    // are built. The appearance is set first, as the palette and the scenes depend on it.
    const auto rebuild = [scroll, window_](bool dark) {
        setDarkAppearance(dark);
        auto* page = new QWidget;
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, backgroundColor());
        palette.setColor(QPalette::WindowText, KRColorExtension::textColor());
        page->setPalette(palette);
        page->setAutoFillBackground(true);
        auto* grid = new QGridLayout(page);
        int row = 0;
        for (const Scene& scene : scenes()) {
            grid->addWidget(new QLabel(scene.name, page), row, 0);
            // Ownership passes from the unique_ptr to the page, which deletes its charts with
            // itself.
            QWidget* chart = scene.build(dark).release();
            chart->setParent(page);
            // A fixed size keeps the grid from stretching the chart, so it appears at the size it
            // is rendered in.
            chart->setFixedSize(scene.size);
            grid->addWidget(chart, row, 1, Qt::AlignLeft);
            ++row;
        }
        // The scroll area takes the page over and deletes the one it showed before, so pages do
        // not pile up.
        scroll->setWidget(page);
        window_->update();
    };
    // With the window as context, the connection ends when the window is destroyed, and the
    // captured pointers are not used after that.
    QObject::connect(darkSwitch, &QCheckBox::toggled, window.get(), rebuild);
    // The box starts unchecked and has sent no signal yet, so the first page is built by hand.
    rebuild(false);
    window->resize(760, 900);
    return window;
}
