// Measuring and drawing a 20-character text with the outline fonts, in a real GL context (a
// hidden freeglut window; run under xvfb-run). Measuring counts the allocations it makes once
// the text's glyphs exist (the counter "allocs/measure").
#include "bench/loop/AllocationCount.h"
#include "bench/main/BenchGlContext.h"
#include "geometry/GLFontCache.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <string>

namespace
{
const std::string kLatin = "Conveyor line 20 CHR";                         // 20 characters
const std::string kChinese = "输送机线路二十个字符的文本显示测试用字符串"; // 20 characters

void Measure(benchmark::State& state, const std::string& strText)
{
    if (!MakeBenchGlContext())
    {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    CGLFontCache cache;
    cache.EnumerateFaces();
    float w = 0.0f, h = 0.0f;
    cache.MeasureText("SimSun", 0, strText, &w, &h); // builds the font and the glyphs
    const long long nBefore = AllocationCount();
    long long nMeasures = 0;
    for (auto _ : state)
    {
        cache.MeasureText("SimSun", 0, strText, &w, &h);
        benchmark::DoNotOptimize(w);
        ++nMeasures;
    }
    state.counters["allocs/measure"] =
        static_cast<double>(AllocationCount() - nBefore) / (nMeasures > 0 ? nMeasures : 1);
}

void Draw(benchmark::State& state, const std::string& strText)
{
    if (!MakeBenchGlContext())
    {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    CGLFontCache cache;
    cache.EnumerateFaces();
    float w = 0.0f, h = 0.0f;
    cache.MeasureText("SimSun", 0, strText, &w, &h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-12, 12, -9, 9, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (auto _ : state)
    {
        cache.DrawTextInBox("SimSun", strText, &w, &h, 0.0, 0);
        glFinish();
    }
}

void BM_MeasureLatinText(benchmark::State& state)
{
    Measure(state, kLatin);
}
void BM_MeasureChineseText(benchmark::State& state)
{
    Measure(state, kChinese);
}
void BM_DrawLatinText(benchmark::State& state)
{
    Draw(state, kLatin);
}
void BM_DrawChineseText(benchmark::State& state)
{
    Draw(state, kChinese);
}
} // namespace

BENCHMARK(BM_MeasureLatinText);
BENCHMARK(BM_MeasureChineseText);
BENCHMARK(BM_DrawLatinText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawChineseText)->Unit(benchmark::kMicrosecond);
