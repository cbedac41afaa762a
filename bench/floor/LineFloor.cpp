// The floor of a time-stepped conveyor-line simulation: the same lines as the runner's
// ConveyorLines_N models (a source making a 0.4 m load every second -> 20 conveyors of 2 m at
// 0.8 m/s -> a sink that keeps each load 0.5 s), stepped in sub-steps of 0.1 s, but with nothing
// of a document, an element or a load object: each conveyor is one compact array of the loads'
// front positions (with their numbers beside them), a load moves on and keeps behind the one
// before it, passes into the next conveyor's array at the end, the source appends one and the
// sink drops one. What the runner reaches against this is the share of its step that is the
// model's own work. It prints its figures in the runner's words, so bench/run-lines reads both.
//
//   qoremu_line_floor [--lines N] [--seconds S | --hours H] [--runs R]
//
// Defaults: 500 lines, one simulated hour, one run (with more, the fastest is printed).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int CONVEYORS = 20;          // per line
constexpr float LENGTH = 2.0f;         // m, each conveyor
constexpr float SPEED = 0.8f;          // m/s
constexpr float BOX = 0.4f;            // m, a load's length
constexpr float INTERVAL = 1.0f;       // s between the source's loads
constexpr float SINK_KEEPS = 0.5f;     // s the sink holds each load
constexpr double SUB_STEP = 0.1;       // s
constexpr int SUB_STEPS_PER_STEP = 10; // a step of 1 s, as the runner's
// Room for the loads of one conveyor: one more than fit on it touching end to end.
constexpr int SLOTS = 7;
static_assert(SLOTS >= static_cast<int>(LENGTH / BOX) + 2);

// One conveyor: the front positions of its loads, the foremost first, in one line of the caches.
struct alignas(32) SConveyor
{
    float aPosition[SLOTS] = {}; // m from its entry
    std::int32_t nCount = 0;
};
// The loads' numbers, beside their positions: they move only where a load passes on.
struct SNumbers
{
    std::uint32_t a[SLOTS];
};

class CFloorLines
{
public:
    explicit CFloorLines(int nLines)
        : m_nLines(nLines), m_Conveyors(static_cast<std::size_t>(nLines) * CONVEYORS),
          m_Numbers(m_Conveyors.size()), m_aSourceClock(static_cast<std::size_t>(nLines), INTERVAL),
          m_aSinkHeld(static_cast<std::size_t>(nLines), 0),
          m_aSinkClock(static_cast<std::size_t>(nLines), 0.0f)
    {
    }

    void SubStep(float fDt)
    {
        const float fMove = SPEED * fDt;
        for (int nLine = 0; nLine < m_nLines; ++nLine)
        {
            const std::size_t nFirst = static_cast<std::size_t>(nLine) * CONVEYORS;
            const std::size_t nLast = nFirst + CONVEYORS - 1;
            StepSink(nLine, nLast, fDt);
            // From the line's end back: a load that leaves a conveyor frees room for the one
            // behind it in the same sub-step.
            StepConveyor(nLast, LENGTH, fMove);
            for (std::size_t n = nLast; n-- > nFirst;)
                StepConveyor(n, LENGTH + FreeFromEntry(n + 1), fMove);
            StepSource(nLine, nFirst, fDt);
        }
    }

    long long Made() const { return m_nMade; }
    long long Absorbed() const { return m_nAbsorbed; }
    long long Alive() const { return m_nMade - m_nAbsorbed; }
    std::uint64_t Check() const { return m_nNumberSum; }

private:
    // Where the rear of the conveyor's newest load is (the whole length when empty).
    float FreeFromEntry(std::size_t n) const
    {
        const SConveyor& c = m_Conveyors[n];
        return c.nCount == 0 ? LENGTH : c.aPosition[c.nCount - 1] - BOX;
    }
    void Append(std::size_t n, float fPosition, std::uint32_t nNumber)
    {
        SConveyor& c = m_Conveyors[n];
        c.aPosition[c.nCount] = fPosition;
        m_Numbers[n].a[c.nCount] = nNumber;
        ++c.nCount;
    }
    std::uint32_t DropHead(std::size_t n)
    {
        SConveyor& c = m_Conveyors[n];
        SNumbers& numbers = m_Numbers[n];
        const std::uint32_t nNumber = numbers.a[0];
        --c.nCount;
        for (int i = 0; i < c.nCount; ++i)
        {
            c.aPosition[i] = c.aPosition[i + 1];
            numbers.a[i] = numbers.a[i + 1];
        }
        return nNumber;
    }

    // The foremost load may reach past the end up to fLimit (into the next conveyor, up to its
    // newest load's rear) and passes into the next conveyor's array once it is past the end;
    // each other keeps behind the one before.
    void StepConveyor(std::size_t n, float fLimit, float fMove)
    {
        SConveyor& c = m_Conveyors[n];
        if (c.nCount == 0)
            return;
        float fHead = std::min(c.aPosition[0] + fMove, fLimit);
        if (fHead > LENGTH)
        {
            Append(n + 1, fHead - LENGTH, DropHead(n));
            if (c.nCount == 0)
                return;
            const float fBehind = fHead - BOX;
            fHead = std::min(c.aPosition[0] + fMove, fBehind);
        }
        c.aPosition[0] = fHead;
        float fBehind = fHead - BOX;
        for (int i = 1; i < c.nCount; ++i)
        {
            const float f = std::min(c.aPosition[i] + fMove, fBehind);
            c.aPosition[i] = f;
            fBehind = f - BOX;
        }
    }

    void StepSink(int nLine, std::size_t nLast, float fDt)
    {
        auto& nHeld = m_aSinkHeld[static_cast<std::size_t>(nLine)];
        float& fClock = m_aSinkClock[static_cast<std::size_t>(nLine)];
        if (nHeld != 0)
        {
            fClock += fDt;
            if (fClock < SINK_KEEPS)
                return;
            m_nNumberSum += nHeld;
            nHeld = 0;
            ++m_nAbsorbed;
        }
        const SConveyor& c = m_Conveyors[nLast];
        if (c.nCount > 0 && c.aPosition[0] >= LENGTH)
        {
            nHeld = DropHead(nLast);
            fClock = 0.0f;
        }
    }

    void StepSource(int nLine, std::size_t nFirst, float fDt)
    {
        float& fClock = m_aSourceClock[static_cast<std::size_t>(nLine)];
        fClock += fDt;
        if (fClock + 1e-4f < INTERVAL || FreeFromEntry(nFirst) < BOX)
            return;
        fClock = 0.0f;
        Append(nFirst, BOX, static_cast<std::uint32_t>(++m_nMade));
    }

    int m_nLines;
    std::vector<SConveyor> m_Conveyors;
    std::vector<SNumbers> m_Numbers;
    std::vector<float> m_aSourceClock;      // s since the source's last load
    std::vector<std::uint32_t> m_aSinkHeld; // the load the sink holds (0: none)
    std::vector<float> m_aSinkClock;        // s the sink has held it
    long long m_nMade = 0;
    long long m_nAbsorbed = 0;
    std::uint64_t m_nNumberSum = 0; // of the loads absorbed: keeps the numbers' work in the run
};

struct SRun
{
    double dWall = 0.0;
    double dLoadSubSteps = 0.0;
    long long nSubSteps = 0;
    long long nMade = 0, nAbsorbed = 0, nAlive = 0;
    std::uint64_t nCheck = 0;
};

SRun Run(int nLines, double dSeconds)
{
    using Clock = std::chrono::steady_clock;
    CFloorLines lines(nLines);
    SRun r;
    const long long nSteps = std::llround(dSeconds);
    long long nAlive = 0;
    const auto t0 = Clock::now();
    for (long long nStep = 0; nStep < nSteps; ++nStep)
    {
        for (int i = 0; i < SUB_STEPS_PER_STEP; ++i)
            lines.SubStep(static_cast<float>(SUB_STEP));
        // Counted per step, as the runner counts: the loads alive before and after.
        const long long nAfter = lines.Alive();
        r.dLoadSubSteps += 0.5 * static_cast<double>(nAlive + nAfter) * SUB_STEPS_PER_STEP;
        nAlive = nAfter;
        r.nSubSteps += SUB_STEPS_PER_STEP;
    }
    r.dWall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.nMade = lines.Made();
    r.nAbsorbed = lines.Absorbed();
    r.nAlive = lines.Alive();
    r.nCheck = lines.Check();
    return r;
}

int Usage(const char* pszProgram)
{
    std::fprintf(stderr, "usage: %s [--lines N] [--seconds S | --hours H] [--runs R]\n",
                 pszProgram);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    int nLines = 500;
    double dSeconds = 3600.0;
    int nRuns = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string strArg = argv[i];
        if (i + 1 >= argc)
            return Usage(argv[0]);
        char* pEnd = nullptr;
        const double d = std::strtod(argv[++i], &pEnd);
        if (pEnd == argv[i] || *pEnd != '\0' || !(d > 0.0) || !std::isfinite(d))
            return Usage(argv[0]);
        if (strArg == "--lines" && d == std::floor(d) && d <= 100000)
            nLines = static_cast<int>(d);
        else if (strArg == "--seconds")
            dSeconds = d;
        else if (strArg == "--hours")
            dSeconds = d * 3600.0;
        else if (strArg == "--runs" && d == std::floor(d) && d <= 1000)
            nRuns = static_cast<int>(d);
        else
            return Usage(argv[0]);
    }
    SRun best;
    for (int i = 0; i < nRuns; ++i)
    {
        const SRun r = Run(nLines, dSeconds);
        if (i == 0 || r.dWall < best.dWall)
            best = r;
    }
    const double dSimulated = std::llround(dSeconds);
    std::printf("model              floor of ConveyorLines_%d\n", nLines);
    std::printf("simulated          %.0f s (step 1 s, max sub-step %g s)\n", dSimulated, SUB_STEP);
    std::printf("wall clock         %.3f s\n", best.dWall);
    std::printf("sim s per wall s   %.1f\n", best.dWall > 0.0 ? dSimulated / best.dWall : 0.0);
    std::printf("sub-steps          %lld\n", best.nSubSteps);
    std::printf("ns/load/sub-step    %.2f\n",
                best.dLoadSubSteps > 0.0 ? best.dWall * 1e9 / best.dLoadSubSteps : 0.0);
    std::printf("loads created      %lld\n", best.nMade);
    std::printf("loads absorbed     %lld\n", best.nAbsorbed);
    std::printf("loads on the line  %lld\n", best.nAlive);
    std::printf("check              %llu\n", static_cast<unsigned long long>(best.nCheck));
    return 0;
}
