// Frame time of 10,000 boxes drawn through the drawing library into a real GL context (a hidden
// freeglut window; run under xvfb-run).
#include "bench/main/BenchGlContext.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

namespace
{
void DrawFrame(int nBoxes, int nSolid)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < nBoxes; ++i)
    {
        glPushMatrix();
        glTranslated((i % 100) * 0.2 - 10.0, 0.0, (i / 100) * 0.2 - 10.0);
        glColor3f(0.2f + 0.006f * (i % 100), 0.5f, 0.3f);
        DrawBox(0.15, 0.1, 0.15, nSolid);
        glPopMatrix();
    }
    glFinish();
}

void BM_TenThousandBoxesFrame(benchmark::State& state)
{
    if (!MakeBenchGlContext())
    {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    SetUpBenchView(3.0, 25.0);
    const int nSolid = static_cast<int>(state.range(0));
    for (auto _ : state)
        DrawFrame(10000, nSolid);
    state.counters["boxes"] = 10000;
}
} // namespace

BENCHMARK(BM_TenThousandBoxesFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
