/*
 * Times the line graph in two parts: computing the geometry of one series, and painting the view
 * into an image. Both prepare the same sine-shaped plot outside the timed loop. The benchmark
 * argument picks straight or curved lines in the first and the marker size in the second.
 */
#include "app/charts/GXLineGraphGeometry.h"
#include "app/charts/GXLineGraphView.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

// An hour of samples every 5 seconds over 60 one-minute axis values, as the history graph
// draws them.
void configure(GXLineGraphView& view, bool curved, double markerSize) {
    view.resize(600, 300);
    GXLineGraphView::AxisEntries xs;
    for (int m = 0; m <= 60; ++m) {
        xs.append({m * 60.0, QStringLiteral("%1").arg(m)});
    }
    view.setXAxisValues(xs);
    view.setXAxisInterval(60);
    view.setYAxisMaxValue(100);
    GXGraphPlot plot;
    plot.curveLine = curved;
    plot.graphPointSize = markerSize;
    plot.strokeColor = Qt::blue;
    // Both ends are included, so steps of 5 up to 3600 give 721 points.
    for (int t = 0; t <= 3600; t += 5) {
        // The sine keeps y between 10 and 90, inside the axis maximum of 100.
        plot.graphPoints.push_back(
            GXGraphPoint{QString(), QString(), QPointF(t, 50 + 40 * std::sin(t / 300.0))});
    }
    view.setGraphPlots({plot});
    // Called directly because the view is never shown; BM_SeriesGeometry() reads the resulting
    // frames.
    view.layoutGraph();
}

void BM_SeriesGeometry(benchmark::State& state) {
    GXLineGraphView view;
    configure(view, state.range(0) != 0, 0);
    GXLineGraphGeometry::ScaleInput input;
    input.contentSize = view.frames().content.size();
    input.xAxisValueCount = static_cast<std::size_t>(view.xAxisValues().size());
    input.xAxisInterval = view.xAxisInterval();
    input.yAxisMaxValue = view.yAxisMaxValue();
    const auto scale = GXLineGraphGeometry::scale(input, view.graphLayout());
    for (auto _ : state) {
        // Keeps the compiler from dropping a result that nothing else uses.
        benchmark::DoNotOptimize(GXLineGraphGeometry::series(view.graphPlots().front(), scale));
    }
}
BENCHMARK(BM_SeriesGeometry)->Arg(0)->Arg(1);

// A whole paint of the graph, markers included when the argument is not 0.
void BM_RenderGraph(benchmark::State& state) {
    GXLineGraphView view;
    configure(view, true, static_cast<double>(state.range(0)));
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        // The flags leave out the window background, so the graph is drawn over the white fill,
        // whose cost is part of the timing.
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderGraph)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform on construction; the final 0 keeps a
    // value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
