// Measuring and drawing a 20-character text with the outline fonts, in a real GL context (a
// hidden freeglut window; run under xvfb-run). Measuring counts the allocations it makes once
// the text's glyphs exist (the counter "allocs/measure").
#include "bench/main/BenchGlContext.h"
#include "geometry/GLFontCache.h"

#include <GL/gl.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <string>

namespace
{
std::atomic<long> g_nAllocations{0};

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
    const long nBefore = g_nAllocations.load();
    long nMeasures = 0;
    for (auto _ : state)
    {
        cache.MeasureText("SimSun", 0, strText, &w, &h);
        benchmark::DoNotOptimize(w);
        ++nMeasures;
    }
    state.counters["allocs/measure"] =
        static_cast<double>(g_nAllocations.load() - nBefore) / (nMeasures > 0 ? nMeasures : 1);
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

// Counts every allocation of the process (the measuring loop makes none of its own). The
// replacements pair malloc with free themselves, which the compiler cannot see across calls.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t nSize)
{
    ++g_nAllocations;
    if (void* p = std::malloc(nSize > 0 ? nSize : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
