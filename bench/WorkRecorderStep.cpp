// The work recorder: recording 10,000 loads and replaying them (µs per record), and the waiting
// steps of a replay and of a from-file part source whose next device has no room, which should
// allocate nothing.
#include "bench/loop/AllocationCount.h"
#include "data/WorkRecorder.h"
#include "devices/loads/Box.h"
#include "devices/loads/FromFilePartSource.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
constexpr int kLoads = 10000;

// Takes every load (or, with m_bTake cleared, none) and keeps none.
class CBenchTaker : public CGLElement
{
public:
    int AddBox(CGLElement*) override { return m_bTake ? 1 : 0; }
    bool m_bTake = true;
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    float m_fRoom = 100.0f;
};

// A document with its model file in a temporary folder, a recorder and a taker after it.
struct SRecorderBench
{
    fs::path folder = qpath::CreateTempFolder("qoremu_bench_recorder_");
    CQoremuDoc doc;
    CGLWorkRecorder* pRecorder = new CGLWorkRecorder;
    CBenchTaker* pTaker = new CBenchTaker;

    explicit SRecorderBench(const CDateTime& start)
    {
        doc.SetPathName((folder / "bench.emu").string());
        doc.SetStartDate(start);
        doc.ResetClock();
        for (CGLElement* p :
             {static_cast<CGLElement*>(pRecorder), static_cast<CGLElement*>(pTaker)})
        {
            std::string strName;
            p->m_nId = doc.NewElementName(p == pRecorder ? "WORK_RECORDER_" : "TAKER_", strName);
            p->m_strName = strName;
            p->SetDocument(&doc);
            doc.AddElement(p, true);
        }
        pRecorder->SetNextDevice(pTaker);
    }
    ~SRecorderBench()
    {
        pRecorder->SetMode(0);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Records n loads and takes the pair as the one a replay reads.
    void RecordPair(int n)
    {
        pRecorder->SetMode(1);
        CGLBox box(0, 0, 0, "ORICON_00001", "barcode", 1, 0.3f, 0.2f, 0.3f, 0.5f, 0.5f, 0.5f,
                   nullptr);
        for (int i = 0; i < n; ++i)
            pRecorder->RecordLoad(&box);
        const std::string strData = pRecorder->GetRecordingDataName();
        const std::string strLog = pRecorder->GetRecordingTimeLogName();
        pRecorder->SetMode(0);
        fs::rename(strData, pRecorder->GetDataFilePath());
        fs::rename(strLog, pRecorder->GetTimeLogPath());
    }
};

void BM_RecordLoads(benchmark::State& state)
{
    CGLBox box(0, 0, 0, "ORICON_00001", "barcode", 1, 0.3f, 0.2f, 0.3f, 0.5f, 0.5f, 0.5f, nullptr);
    long long nRecords = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        SRecorderBench bench(CDateTime(2026, 1, 5, 8, 0, 0));
        bench.pRecorder->SetMode(1);
        state.ResumeTiming();
        for (int i = 0; i < kLoads; ++i)
            bench.pRecorder->RecordLoad(&box);
        bench.pRecorder->SetMode(0);
        nRecords += kLoads;
    }
    state.counters["us_per_record"] =
        benchmark::Counter(static_cast<double>(nRecords) / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReplayLoads(benchmark::State& state)
{
    long long nRecords = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Late in the day: every record is due at once, one per step.
        SRecorderBench bench(CDateTime(2026, 1, 5, 23, 59, 59));
        bench.RecordPair(kLoads);
        state.ResumeTiming();
        bench.pRecorder->SetMode(2);
        int nSteps = 0;
        while (bench.pRecorder->GetMode() == 2 && nSteps <= kLoads)
        {
            bench.pRecorder->TransferStep(0.05f, 0, nullptr);
            ++nSteps;
        }
        state.PauseTiming();
        if (nSteps < kLoads)
            state.SkipWithError("the replay ended early");
        nRecords += kLoads;
        state.ResumeTiming();
    }
    state.counters["us_per_record"] =
        benchmark::Counter(static_cast<double>(nRecords) / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A replay whose next record is not due yet and a source whose next device has no room: the
// steps only wait.
void BM_WaitingSteps(benchmark::State& state)
{
    SRecorderBench bench(CDateTime(2026, 1, 5, 0, 0, 0));
    bench.RecordPair(2);
    std::ofstream(bench.pRecorder->GetTimeLogPath(), std::ios::trunc)
        << "1,23:59:59,ORICON_00001,ADD_BOX\n-1\n";
    bench.pRecorder->SetMode(2);
    auto* pSource = new CGLFromFilePartSource;
    pSource->m_strName = "FROM_FILE_PART_SOURCE_00001";
    pSource->SetDocument(&bench.doc);
    bench.doc.AddElement(pSource, true);
    pSource->SetDataFile((bench.folder / "partsource.dat").string());
    std::ofstream((bench.folder / "partsource.dat").string()) << "A\nB\n";
    CBenchTaker full;
    full.m_fRoom = 0.0f;
    pSource->SetNextDevice(&full);
    for (int i = 0; i < 100; ++i) // past the interval; the waiting box is made once
        pSource->TransferStep(0.05f, 0, nullptr);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        bench.pRecorder->TransferStep(0.05f, 0, nullptr);
        pSource->TransferStep(0.05f, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    pSource->SetNextDevice(nullptr);
}

// A due record whose target, reached through the recorder's target connection, refuses it: the
// record is offered again at every step.
void BM_WaitingForTarget(benchmark::State& state)
{
    SRecorderBench bench(CDateTime(2026, 1, 5, 8, 0, 0));
    bench.RecordPair(2);
    bench.pRecorder->SetNextDevice(nullptr);
    bench.pTaker->m_bTake = false;
    AddNamedConnectionPair("RecorderTargetDeviceConnect", bench.pRecorder, bench.pTaker);
    bench.pRecorder->SetMode(2);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        bench.pRecorder->TransferStep(0.05f, 0, nullptr);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    if (bench.pRecorder->GetPendingLoad() == nullptr)
        state.SkipWithError("the record was delivered");
}
} // namespace

BENCHMARK(BM_RecordLoads)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplayLoads)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WaitingSteps)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_WaitingForTarget)->Unit(benchmark::kNanosecond);
