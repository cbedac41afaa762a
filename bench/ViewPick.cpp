// One pick of the model view (a left press and the frame that picks) in the generated model of
// parallel conveyor lines with about 10,000 elements, in a real GL context (run under xvfb-run).
#include "bench/main/BenchGlContext.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "views/QoremuView.h"

#include <benchmark/benchmark.h>

namespace
{
// 22 elements a line: a source, 20 conveyors and a sink.
constexpr int kLines = 455;

void BM_ViewPick(benchmark::State& state)
{
    if (!MakeBenchGlContext())
    {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    CQoremuDoc doc;
    BuildConveyorLineModel(doc, kLines);
    CQoremuView view(&doc);
    view.OnSize(640, 480);
    view.FitAll();
    view.PaintFrame();
    for (auto _ : state)
    {
        view.OnLButtonDown(320, 240, 0);
        view.PaintFrame();
        view.OnLButtonUp(320, 240, 0);
        benchmark::DoNotOptimize(view.GetHitObject());
    }
    state.counters["elements"] = static_cast<double>(doc.GetElementCount());
    doc.CloseDocument();
}
BENCHMARK(BM_ViewPick)->Unit(benchmark::kMillisecond);
} // namespace
