// A storage-system crane of 2 x 10 x 5 cells whose four lowest levels are flow racks (80 chutes)
// and a reserver with a section on each of its 60 levels per side, stepped without drawing:
// idle, and working (the crane puts a box into one chute after another, each taken back out when
// the crane is idle again; the reserver carries a box from an input section to the output side
// and back in, level after level).
// Figures: time per element (crane, chutes, reserver) in one sub-step and heap allocations per
// sub-step (the step should make none).
#include "bench/loop/AllocationCount.h"
#include "control/GLIOSection2.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/cranes/GLGyrdCrane.h"
#include "devices/cranes/GLReserver.h"
#include "document/QoremuDoc.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kSubStep = 0.05f;

// A section that takes what it is handed while it is empty.
class CBenchSection : public CGLIOSection2
{
public:
    explicit CBenchSection(int nDirection) { m_nDirection = nDirection; }
    int AddBox(CGLElement* pLoad) override
    {
        if (!m_WorkList.empty())
            return 0;
        m_WorkList.push_back(pLoad);
        pLoad->SetParentLink(this);
        return 1;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override
    {
        return m_WorkList.empty() ? 2.0f : 0.0f;
    }
    float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad) override
    {
        return GetFreeRoom(pFrom, pLoad);
    }
};

struct CStorageField
{
    CStorageField()
    {
        pCrane = new CGLGyrdCrane;
        pCrane->SetDocument(&doc);
        doc.AddElement(pCrane, true);
        pCrane->SetTrackMode(0);
        pCrane->SetFlowRackMode(1);
        pCrane->BuildFlowRacks();
        for (CElementList* pList : {&pCrane->m_WorkList, &pCrane->m_WorkList2})
            for (CGLElement* p : *pList)
                if (auto* pChute = dynamic_cast<CGLShootConveyer*>(p))
                    chutes.push_back(pChute);
        box.m_fLength = 0.4f;
        reserver.SetDocument(&doc);
        for (int i = 0; i < 2 * CGLReserver::LEVELS; ++i)
        {
            sections.push_back(std::make_unique<CBenchSection>(i % 2));
            reserver.AttachSection(sections.back().get());
        }
        load.m_fLength = 1.0f;
        load.m_strDestination.clear();
    }
    ~CStorageField()
    {
        for (auto& p : sections)
        {
            p->m_WorkList.clear();
            reserver.OnElementDeleted(p.get());
            p->SetParentLink(nullptr);
        }
        reserver.OnElementDeleted(&load);
        reserver.SetDocument(nullptr);
        for (CGLShootConveyer* p : chutes)
            p->m_WorkList.clear();
        box.SetParentLink(nullptr);
        load.SetParentLink(nullptr);
        pCrane->SetCraneMode(0);
    }
    void HandBox()
    {
        CGLShootConveyer* pChute = chutes[nNextChute];
        nNextChute = (nNextChute + 1) % chutes.size();
        box.m_strBarCode = pChute->m_strBarCode;
        box.SetLocation(0, 0, 0);
        nBoxes += pCrane->TakeLoad(&box) ? 1 : 0;
    }
    void OfferLoad()
    {
        CBenchSection* pFrom = sections[nNextLevel * 2].get(); // an input section
        nNextLevel = (nNextLevel + 1) % CGLReserver::LEVELS;
        pFrom->m_WorkList.assign(1, &load);
        load.SetParentLink(pFrom);
        pLoadSection = pFrom;
        reserver.GetFreeRoom(pFrom, &load);
        ++nCarried;
    }
    void Step(bool bWorking)
    {
        pCrane->TransferStep(kSubStep, 0, nullptr);
        for (CGLShootConveyer* p : chutes)
            p->TransferStep(kSubStep, 0, nullptr);
        reserver.TransferStep(kSubStep, 0, nullptr);
        if (!bWorking)
            return;
        if (pCrane->IsIdle())
        {
            if (auto* pChute = dynamic_cast<CGLShootConveyer*>(box.GetParentDevice()))
                pChute->m_WorkList.clear();
            HandBox();
        }
        const int nPhase = reserver.GetPhase();
        if (nPhase == CGLReserver::PHASE_AT_STATION && pLoadSection != nullptr &&
            reserver.AddBoxFrom(&load, pLoadSection))
        {
            pLoadSection->m_WorkList.clear();
            pLoadSection = nullptr;
        }
        else if (nPhase == CGLReserver::PHASE_IDLE && reserver.GetCarriedLoad() == nullptr &&
                 pLoadSection == nullptr)
        {
            if (CGLElement* pExit = load.GetParentDevice())
                pExit->m_WorkList.clear();
            OfferLoad();
        }
    }
    int ElementCount() const { return 2 + static_cast<int>(chutes.size()); }

    CQoremuDoc doc;
    CGLGyrdCrane* pCrane = nullptr; // the document's
    std::vector<CGLShootConveyer*> chutes;
    std::size_t nNextChute = 0;
    CGLElement box;
    CGLReserver reserver;
    std::vector<std::unique_ptr<CBenchSection>> sections;
    CGLElement load;
    CBenchSection* pLoadSection = nullptr;
    int nNextLevel = 0;
    long long nBoxes = 0, nCarried = 0; // jobs started
};

void RunSteps(benchmark::State& state, bool bWorking)
{
    CStorageField field;
    for (int i = 0; i < 200; ++i)
        field.Step(bWorking);
    long long nSubSteps = 0;
    const long long nBefore = AllocationCount();
    for (auto _ : state)
    {
        field.Step(bWorking);
        ++nSubSteps;
    }
    const long long nAllocations = AllocationCount() - nBefore;
    state.counters["ns_per_element_substep"] =
        benchmark::Counter(static_cast<double>(nSubSteps * field.ElementCount()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_substep"] =
        nSubSteps ? static_cast<double>(nAllocations) / static_cast<double>(nSubSteps) : 0.0;
    const double dThousands = static_cast<double>(nSubSteps) / 1000.0;
    state.counters["crane_jobs_per_1000"] =
        dThousands > 0.0 ? static_cast<double>(field.nBoxes) / dThousands : 0.0;
    state.counters["reserver_jobs_per_1000"] =
        dThousands > 0.0 ? static_cast<double>(field.nCarried) / dThousands : 0.0;
}

void BM_StorageSystemIdle(benchmark::State& state)
{
    RunSteps(state, false);
}

void BM_StorageSystemWorking(benchmark::State& state)
{
    RunSteps(state, true);
}
} // namespace

BENCHMARK(BM_StorageSystemIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StorageSystemWorking)->Unit(benchmark::kMicrosecond);
