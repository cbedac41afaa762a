// The distribution centre run headless for a shift, as an engineer checks an installation: no
// load is lost or made twice, every device and every worker did work, and a model saved in the
// middle of the shift and opened again runs on with the same trace of loads.
#include "control/CageSections.h"
#include "control/GLOrderScheduler.h"
#include "control/jobs/GLJobManager.h"
#include "control/shipping/GLShooter.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLCageStation2.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/GLTray.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Random.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"
#include "workers/GLInstructionListMan.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double kStep = 0.5;       // s, the headless runner's step
constexpr int kHour = 7200;         // steps
constexpr int kInitialPallets = 40; // in the crane's rack when the model is built

bool IsLoad(const CGLElement* p)
{
    return dynamic_cast<const CBASEWork*>(p) != nullptr;
}

// The loads of the model: made by its sources, and nInitial there at the start (the crane's
// pallets, the stock's pallets of loose goods and their cartons).
long long CountMade(CQoremuDoc& doc, long long nInitial)
{
    long long n = nInitial;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
            n += pSource->GetCurrentGenerationCount();
        else if (auto* pPallets = dynamic_cast<CGLPalletSource*>(p))
            n += pPallets->GetCurrentGenerationCount();
    return n;
}

// A device: a top-level element that carries loads (not a load, a tray, a worker, a manager or
// a controller); the parts it is made of (markers, inlets, outlets, sections) count as it. The
// shooter codes each load as it hands it on and the order scheduler hands out orders: neither
// ever holds a load.
bool IsDevice(CGLElement* p)
{
    if (p->GetParentDevice() != nullptr || IsLoad(p) || dynamic_cast<CGLTray*>(p) != nullptr ||
        dynamic_cast<CGLInstructionListMan*>(p) != nullptr ||
        dynamic_cast<CGLJobManager*>(p) != nullptr || dynamic_cast<CGLShooter*>(p) != nullptr ||
        dynamic_cast<CGLOrderScheduler*>(p) != nullptr)
        return false;
    const std::string strClass = p->GetRuntimeClass()->m_lpszClassName;
    return strClass.find("Controler") == std::string::npos &&
           strClass.find("Controller") == std::string::npos;
}

struct SShift
{
    std::set<const CGLElement*> busy; // the elements that held a load, or held what held one
    std::vector<std::string> trace;
};

void Step(CQoremuDoc& doc, int i, SShift& shift, bool bTrace, bool bWatch)
{
    // Both runs draw from the one shared generator: each step starts it alike for both.
    qrand::Seed(static_cast<unsigned int>(i + 1));
    doc.SimulationStep();
    if (bTrace && i % 120 == 0)
        AppendLoadTrace(doc, i, shift.trace);
    if (!bWatch)
        return;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
        {
            if (pSource->GetCurrentGenerationCount() > 0)
                shift.busy.insert(p);
        }
        else if (auto* pPallets = dynamic_cast<CGLPalletSource*>(p))
        {
            if (pPallets->GetCurrentGenerationCount() > 0)
                shift.busy.insert(p);
        }
        else if (dynamic_cast<CGLTray*>(p) != nullptr)
        {
            // A sorter section works while it carries the trays round.
            if (p->GetParentDevice() != nullptr)
                shift.busy.insert(p->GetParentDevice());
        }
        else if (IsLoad(p))
            for (CGLElement* pHolder = p->GetParentDevice(); pHolder != nullptr;
                 pHolder = pHolder->GetParentDevice())
                shift.busy.insert(pHolder);
    }
}

// The cartons the order picking split off: made by a worker, neither by a source nor there at the
// start; the pieces of each by product.
std::map<std::string, int> PickedCartons(CQoremuDoc& doc, const std::set<std::string>& initial)
{
    std::map<std::string, int> picked;
    for (CGLElement* p : doc.GetElements())
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
            pCarton && !initial.count(p->GetName()))
            picked[pCarton->GetProductCode()] += pCarton->GetQuantity();
    return picked;
}

// The chute of every dispatch carton the sorter orders of the model plan (bar code -> chute
// number and sorting code), as the model's order file holds them.
std::map<std::string, std::pair<std::string, std::string>> PlannedChutes(CQoremuDoc& doc)
{
    std::map<std::string, std::pair<std::string, std::string>> plan;
    auto* pOrders = dynamic_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
    COrderInfo* pInfo = pOrders != nullptr ? pOrders->FindOrderInfoByID("SORTER1") : nullptr;
    if (pInfo == nullptr)
        return plan;
    for (CObject* pSection : pInfo->GetSectionList(COrderInfo::Sorter))
        if (const CObList* pLines =
                static_cast<COrderSection*>(pSection)->FindOrderList("SORTER_TABLE"))
            for (CObject* p : *pLines)
            {
                const auto* pLine = static_cast<const COrderData*>(p);
                plan[pLine->m_strBarCode] = {pLine->m_strDestination, pLine->m_strOption};
            }
    return plan;
}

// Every carton in a store's chute sink is one the orders plan for that chute, coded with the
// plan's sorting code; what went past every chute is one they do not plan. With bAll every
// dispatch carton has been made: each planned one is then in its chute, the others in NO_CHUTE.
void ExpectCartonsInTheirChutes(CQoremuDoc& doc, bool bAll, const char* pszWhen)
{
    const auto plan = PlannedChutes(doc);
    EXPECT_EQ(plan.size(), 285u) << pszWhen; // 300 cartons, every twentieth for no store
    std::map<std::string, int> arrived;
    int nUnplanned = 0;
    for (const char* pszSink : {"CHUTE_1", "CHUTE_2", "CHUTE_3", "CHUTE_4", "NO_CHUTE"})
    {
        CGLElement* pSink = doc.FindElementByName(pszSink);
        ASSERT_NE(pSink, nullptr) << pszSink;
        const bool bPast = std::string(pszSink) == "NO_CHUTE";
        const std::string strChute = std::string(pszSink).substr(6);
        for (CGLElement* pLoad : pSink->m_WorkList)
        {
            const auto it = plan.find(pLoad->GetBarCode());
            if (bPast)
            {
                EXPECT_TRUE(it == plan.end()) << pLoad->GetBarCode() << " passed its chute";
                ++nUnplanned;
                continue;
            }
            ++arrived[pLoad->GetBarCode()];
            ASSERT_TRUE(it != plan.end()) << pLoad->GetBarCode() << " in " << pszSink;
            EXPECT_EQ(it->second.first, strChute) << pLoad->GetBarCode() << " in " << pszSink;
            EXPECT_EQ(pLoad->GetShiwakeCode(), it->second.second) << pLoad->GetBarCode();
        }
    }
    for (const auto& [strCode, n] : arrived)
        EXPECT_EQ(n, 1) << strCode << " reached its chute " << n << " times";
    EXPECT_GT(arrived.size(), 0u) << pszWhen;
    if (!bAll)
        return;
    EXPECT_EQ(arrived.size(), plan.size()) << pszWhen;
    EXPECT_EQ(nUnplanned, 15) << pszWhen;
}

void ExpectNothingLostOrDuplicated(CQoremuDoc& doc, const std::set<std::string>& initial,
                                   const char* pszWhen)
{
    long long nLoads = 0, nShipped = 0, nPicked = 0;
    std::set<std::string> names;
    for (CGLElement* p : doc.GetElements())
    {
        if (!IsLoad(p))
            continue;
        ++nLoads;
        EXPECT_TRUE(names.insert(p->GetName()).second) << "two loads " << p->GetName();
        nPicked += dynamic_cast<CGLBoxOfCarton*>(p) != nullptr && !initial.count(p->GetName());
    }
    for (CGLElement* p : doc.GetElements())
        if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
            nShipped += static_cast<long long>(pSink->m_WorkList.size());
    // The sinks keep what they take: every load made is an element of the model still, either
    // shipped (held by a sink, with what it carries) or on its way.
    EXPECT_EQ(CountMade(doc, static_cast<long long>(initial.size())) + nPicked, nLoads) << pszWhen;
    EXPECT_GT(nShipped, 0) << pszWhen;
    // Every line of the order file picked once, in its quantity.
    const std::map<std::string, int> lines = {
        {"P1", 3}, {"P2", 5}, {"P3", 2}, {"P4", 4}, {"P5", 6}};
    EXPECT_EQ(PickedCartons(doc, initial), lines) << pszWhen;
}
} // namespace

TEST(DistributionCentre, AShiftLosesNothingEveryDeviceAndWorkerWorksAndASavedCopyRunsOnAlike)
{
    RegisterAllClasses();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "qoremu_distribution_centre";
    std::filesystem::create_directories(folder);
    CScopedTestClock clock;
    CQoremuDoc built;
    BuildDistributionCentreModel(built, folder.string());
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc original;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(original, bytes, &strError)) << strError;
    EXPECT_EQ(WriteModelBytes(original), bytes); // reads back byte-identical
    original.ResetClock();
    std::set<std::string> initial;
    for (CGLElement* p : original.GetElements())
        if (IsLoad(p))
            initial.insert(p->GetName());
    EXPECT_EQ(initial.size(),
              kInitialPallets + 10u); // and five pallets of loose goods, a carton on each
    // The sorter orders are the order scheduler's until the shift starts: it hands them to the
    // shooter when they are due.
    const auto* pScheduler =
        dynamic_cast<CGLOrderScheduler*>(original.FindElementByName("SCHED_SORTER"));
    ASSERT_NE(pScheduler, nullptr);
    CGLShooter* pShooter = nullptr;
    for (CGLElement* p : original.GetElements())
        if (auto* pFound = dynamic_cast<CGLShooter*>(p))
            pShooter = pFound;
    ASSERT_NE(pShooter, nullptr);
    const CGLInTrack::CEntryList* pEntries = pScheduler->GetEntries(pShooter->GetName());
    ASSERT_NE(pEntries, nullptr);
    ASSERT_EQ(pEntries->size(), 1u);
    EXPECT_EQ(pEntries->front()->m_nNumber, CGLOrderScheduler::ORDER_WAITING);
    EXPECT_EQ(pShooter->GetSorterTable().GetCount(), 0u);
    StartFixedStepRun(original, kStep, 0.1);

    SShift shift;
    int i = 0;
    for (; i < 4 * kHour; ++i)
    {
        clock.Advance(kStep);
        Step(original, i, shift, false, true);
    }
    ExpectNothingLostOrDuplicated(original, initial, "after 4 h");
    EXPECT_EQ(pEntries->front()->m_nNumber, CGLOrderScheduler::ORDER_DONE);
    ExpectCartonsInTheirChutes(original, false, "after 4 h");

    // Saved mid-shift and opened again, the copy runs on as the original does.
    const std::vector<std::uint8_t> saved = WriteModelBytes(original);
    CQoremuDoc reopened;
    ASSERT_TRUE(ReadModelBytes(reopened, saved, &strError)) << strError;
    StartFixedStepRun(reopened, kStep, 0.1);
    SShift copy;
    for (; i < 8 * kHour; ++i)
    {
        clock.Advance(kStep);
        Step(original, i, shift, true, true);
        Step(reopened, i, copy, true, false);
    }
    ExpectNothingLostOrDuplicated(original, initial, "after 8 h");
    ExpectNothingLostOrDuplicated(reopened, initial, "the copy after 8 h");
    ExpectCartonsInTheirChutes(original, true, "after 8 h");
    ExpectCartonsInTheirChutes(reopened, true, "the copy after 8 h");
    ASSERT_FALSE(shift.trace.empty());
    // A box that a blocked source has made and not yet handed over is not part of the model and
    // is not saved: the copy makes it anew and names it with the next free number, so the loads
    // are compared by where they are and when, not by their numbers.
    const auto WithoutLoadNames = [](const std::vector<std::string>& trace)
    {
        std::vector<std::string> lines;
        for (const std::string& strLine : trace)
        {
            const std::size_t nFirst = strLine.find(' ');
            const std::size_t nSecond = strLine.find(' ', nFirst + 1);
            lines.push_back(strLine.substr(0, nFirst) + strLine.substr(nSecond));
        }
        return lines;
    };
    EXPECT_EQ(WithoutLoadNames(copy.trace), WithoutLoadNames(shift.trace));

    // Every device carried loads, every worker handled jobs.
    std::vector<std::string> idle;
    int nDevices = 0, nWorkers = 0;
    for (CGLElement* p : original.GetElements())
    {
        if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
        {
            ++nWorkers;
            // Its handled count is the pieces it carried at its last arrival, not a count of
            // jobs: a worker that carried a load at some step handled a job.
            EXPECT_EQ(shift.busy.count(pWorker), 1u) << pWorker->GetName();
        }
        else if (IsDevice(p))
        {
            ++nDevices;
            if (shift.busy.count(p) == 0)
                idle.push_back(p->GetName());
        }
    }
    EXPECT_EQ(nWorkers, 5);

    // Every pallet the shipping controller retrieved left on a truck with five boxes; every
    // sorted box is in the cage station behind the outlet it names.
    int nLoadedPallets = 0, nCaged = 0;
    for (CGLElement* p : original.GetElements())
    {
        if (dynamic_cast<CGLPartSink*>(p) != nullptr)
            for (CGLElement* pLoad : p->m_WorkList)
                nLoadedPallets += pLoad->IsPallet() && pLoad->m_WorkList.size() == 5u ? 1 : 0;
        auto* pStation = dynamic_cast<CGLCageStation2*>(p);
        if (pStation == nullptr)
            continue;
        const std::string strOutlet = pStation->GetInputSection()->m_pPreviousDevice->GetName();
        for (CGLElement* pLoad : original.GetElements())
        {
            CGLElement* pHolder = pLoad->GetParentDevice();
            if (!IsLoad(pLoad) || pHolder == nullptr || pHolder->GetParentDevice() != pStation)
                continue;
            ++nCaged;
            EXPECT_EQ(pLoad->GetDestination(), strOutlet) << pLoad->GetName();
        }
    }
    EXPECT_EQ(nLoadedPallets, kInitialPallets);
    EXPECT_GT(nCaged, 200); // a return every 2 min for 8 h, less those on their way
    EXPECT_GT(nDevices, 30);
    std::string strIdle;
    for (const std::string& str : idle)
        strIdle += str + " ";
    EXPECT_TRUE(idle.empty()) << strIdle;
    std::filesystem::remove_all(folder);
}
