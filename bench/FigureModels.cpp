// Frame cost of a thousand worker figures and of a thousand lift trucks with their operators,
// drawn in one frame into a real GL context (run under xvfb-run); the counter gives the
// microseconds per model.
#include "elements/GLElement.h"
#include "elements/TruckModels.h"
#include "elements/WorkerFigure.h"
#include "main/BenchGlContext.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <functional>

namespace
{
constexpr int kModels = 1000;

// The camera stays on the modelview stack for the whole run, so whatever is drawn must restore
// that matrix. With the 30 degree tilt the model origins lie about 32 to 95 units before the eye,
// inside the depth range of 1 to 200.
void SetUpView()
{
    glViewport(0, 0, 640, 480);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -0.75, 0.75, 1, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, -5, -60);
    glRotated(30, 1, 0, 0);
}

void RunFrames(benchmark::State& state, const std::function<void(CGLElement*)>& fnDraw)
{
    if (!MakeBenchGlContext())
    {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    SetUpView();
    CGLElement element;
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < kModels; ++i)
        {
            glPushMatrix();
            // Integer division gives 25 rows of 40: model 85 is in column 5 of row 2, at x = -30
            // and z = -34.
            glTranslated((i % 40) * 2.0 - 40.0, 0.0, (i / 40) * 3.0 - 40.0);
            fnDraw(&element);
            glPopMatrix();
        }
        // Waits until the frame is really drawn; otherwise the loop could time little more than
        // the queuing of commands.
        glFinish();
    }
    // The inverted rate is seconds per model: frames of 5 ms give 5e-6, that is 5 microseconds.
    state.counters["us_per_model"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kModels,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}

void BM_ThousandWorkerFigures(benchmark::State& state)
{
    RunFrames(state, [](CGLElement* p)
              { DrawWorkerFigure(p, nullptr, 0, 1, 130.0f, -50.0f, nullptr, 0); });
}

void BM_ThousandForm1Trucks(benchmark::State& state)
{
    RunFrames(state, [](CGLElement* p)
              { DrawForm1Truck(p, nullptr, 0, 1, 1, 1, 0.0f, 0.5f, 2.0f, 0.0f, 1); });
}
} // namespace

BENCHMARK(BM_ThousandWorkerFigures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandForm1Trucks)->Unit(benchmark::kMillisecond);
