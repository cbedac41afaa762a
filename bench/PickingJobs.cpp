// The picking-and-replenishment manager. Job texts: a picking pattern whose first sections sort,
// filter, thin and group 10,000 record rows and expand a template line per record or group into
// a worker's instruction list; figure: job texts built per second (and records per second).
// Sorter allocation: 500 products with a single and a consolidated sorter row each; a carton
// of one product arrives per iteration and is allocated; figure: time per carton.
// Waiting pack requests: 200 allocated jobs wait for a full pack station, which is offered each
// of them again every step; figure: time per waiting request per step.
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/JobRecords.h"
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kRecords = 10000;
constexpr int kProducts = 500;

struct CHojyuuField
{
    CHojyuuField()
    {
        pManager = new CGLPickingHojyuuJM;
        pManager->m_strName = "PH";
        pManager->SetDocument(&doc);
        doc.AddElement(pManager, true);
        pManager->CGLJobManager::InitializeElement();
        pManager->CGLPickingHojyuuJM::InitializeElement();
        pWorker = new CGLInstructionListMan;
        pWorker->m_strName = "W1";
        pWorker->SetDocument(&doc);
        doc.AddElement(pWorker, true);
        AddNamedConnectionPair("WorkerLink", pManager, pWorker);
    }
    CQoremuDoc doc;
    CGLPickingHojyuuJM* pManager = nullptr;
    CGLInstructionListMan* pWorker = nullptr;
};

CPickingPatternSectionInfo Section(int nKey1, int nKey2, int nFilter, int nThin, int nGroup)
{
    CPickingPatternSectionInfo d;
    d.m_nPrimaryKey = nKey1;
    d.m_nSecondaryKey = nKey2;
    d.m_nStage2 = nFilter;
    d.m_nStage3 = nThin;
    d.m_nStage4 = nGroup;
    return d;
}

void BM_PatternJobTexts(benchmark::State& state)
{
    CHojyuuField field;
    CGLPickingHojyuuJM& m = *field.pManager;
    // Rows of 28 fields: ID (a container per 8 records), location A, job key, location A order.
    CBatchFileReader rows;
    for (int i = 0; i < kRecords; ++i)
    {
        std::vector<std::string> row(28);
        row[0] = qtext::Format("C%04d", i / 8);
        row[3] = i % 50 == 0 ? std::string() : qtext::Format("%02d-%02d-01-01", i % 7, i % 13);
        row[4] = qtext::Format("K%03d", i / 40);
        row[8] = qtext::Format("P%03d", i % 97);
        row[9] = "2";
        row[16] = std::to_string((i * 7919) % 1000);
        rows.AddRow(row);
    }
    const CGLPickingHojyuuJM::CRowList records(rows.m_listRows.begin(), rows.m_listRows.end());
    CPickingPatternInfo pattern;
    pattern.m_Sections[0] = Section(3, 0, 1, 0, 2); // by location order, located, per location
    pattern.m_Sections[1] = Section(2, 5, 0, 3, 0); // by job key and location, thinned
    pattern.m_Sections[2] = Section(0, 0, 3, 0, 1); // duplicates dropped, per container
    m.GetSection(0) = {"PICKUP_LOCATION,@@BFPOS_LOCATION_A,@@PickingInfoList"};
    m.GetSection(1) = {"WAIT,1,@@BFRecord"};
    m.GetSection(2) = {"DELIVER,@@DeliverInfoList,@@RecordList"};
    long long nTexts = 0;
    for (auto _ : state)
    {
        m.BuildSectionTexts(field.pWorker, records, "", pattern);
        benchmark::DoNotOptimize(m.GetCommandList(1)->size());
        m.GetCommandList(1)->clear();
        ++nTexts;
    }
    state.counters["job_texts_per_second"] =
        benchmark::Counter(static_cast<double>(nTexts), benchmark::Counter::kIsRate);
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(nTexts) * kRecords, benchmark::Counter::kIsRate);
}

void BM_SorterAllocation(benchmark::State& state)
{
    CHojyuuField field;
    CGLPickingHojyuuJM& m = *field.pManager;
    std::vector<std::unique_ptr<CMessage>> owned;
    std::vector<CMessage*> sorterRows;
    for (int i = 0; i < kProducts; ++i)
        for (const char* pszUnit : {"1", "6"})
        {
            owned.push_back(std::make_unique<CMessage>());
            owned.back()->SetStringParam("BatchNo", "7");
            owned.back()->SetStringParam("SyouhinCode", qtext::Format("P%03d", i));
            owned.back()->SetStringParam("Suryou", "1000000000");
            owned.back()->SetStringParam("MatomeCount", pszUnit);
            sorterRows.push_back(owned.back().get());
        }
    m.SetSorterData(sorterRows, "7");
    m.SetSorterSettings(1, 0, 2); // consolidated rows first: units fill and open in turn
    std::vector<CGLBoxOfCarton*> cartons;
    for (int i = 0; i < kProducts; ++i)
    {
        auto* p = new CGLBoxOfCarton;
        p->m_strName = qtext::Format("BOX%03d", i);
        p->m_strBarCode = p->m_strName;
        p->SetDocument(&field.doc);
        field.doc.AddElement(p, true);
        p->SetProductCode(qtext::Format("P%03d", i));
        p->SetQuantity(4);
        cartons.push_back(p);
    }
    long long nCartons = 0;
    for (auto _ : state)
    {
        auto pRequest = std::make_shared<CJobInfo>();
        pRequest->m_strRequesterName = "CV";
        pRequest->m_strLoadName =
            cartons[static_cast<std::size_t>(nCartons % kProducts)]->m_strName;
        m.AllocateArrivingLoad(pRequest);
        if (++nCartons % 1000 == 0) // the queue is emptied now and then
        {
            state.PauseTiming();
            while (!m.GetJobQueue().empty())
                m.RemoveQueuedJob(m.GetJobQueue().front());
            state.ResumeTiming();
        }
    }
    state.counters["us_per_carton"] =
        benchmark::Counter(static_cast<double>(nCartons) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WaitingPackRequests(benchmark::State& state)
{
    constexpr int kWaiting = 200;
    CHojyuuField field;
    CGLPickingHojyuuJM& m = *field.pManager;
    m.SetSorterSettings(0, 1, 2); // pack stations on TargetDeviceConnect1
    auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, "KARIOKI", 900, &field.doc);
    field.doc.AddElement(pStation, true);
    AddNamedConnectionPair("TargetDeviceConnect1", &m, pStation);
    pStation->SetReserveLimit(1);
    auto* pFull = new CGLBoxOfCarton;
    pFull->m_strName = "FULL";
    pFull->SetDocument(&field.doc);
    field.doc.AddElement(pFull, true);
    pStation->AddBox(pFull);
    for (int i = 0; i < kWaiting; ++i)
    {
        auto* p = new CGLBoxOfCarton;
        p->m_strName = qtext::Format("BOX%03d", i);
        p->SetDocument(&field.doc);
        field.doc.AddElement(p, true);
        auto pJob = std::make_shared<CJobInfo>();
        pJob->m_strRequesterName = "CV";
        pJob->m_strLoadName = p->m_strName;
        m.GetPackRequests().push_back(pJob);
    }
    for (auto _ : state)
        m.DispatchPackRequests();
    if (m.GetPackRequests().size() != kWaiting)
        state.SkipWithError("a request left the queue");
    state.counters["us_per_request"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kWaiting * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_PatternJobTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SorterAllocation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaitingPackRequests)->Unit(benchmark::kMicrosecond);
