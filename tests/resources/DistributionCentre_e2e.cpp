// The distribution centre run headless for a shift, as an engineer checks an installation: no
// load is lost or made twice, every device and every worker did work, and a model saved in the
// middle of the shift and opened again runs on with the same trace of loads.
#include "control/CageSections.h"
#include "control/GLOrderScheduler.h"
#include "control/shipping/GLShooter.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLCageStation2.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/GLTray.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/InstallationModel.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kAisles = 3;
constexpr int kShippedPallets = 40; // in each aisle crane's rack when the model is built
constexpr int kPickStations = 4;    // each a stock of five pallets of loose goods, a carton on each
constexpr int kStoreChutes = 8;

// A device: a top-level element that carries loads (not a load, a tray, a worker, a manager or
// a controller); the parts it is made of (markers, inlets, outlets, sections) count as it. The
// shooter codes each load as it hands it on and the order scheduler hands out orders: neither
// ever holds a load.
bool IsCentreDevice(CGLElement* p)
{
    return IsDevice(p, {"Controler", "Controller"}) && dynamic_cast<CGLTray*>(p) == nullptr &&
           dynamic_cast<CGLShooter*>(p) == nullptr &&
           dynamic_cast<CGLOrderScheduler*>(p) == nullptr;
}

struct SShift
{
    std::set<const CGLElement*> busy; // the elements that held a load, or held what held one
    std::vector<std::string> trace;
};

void Step(CQoremuDoc& doc, int i, SShift& shift, bool bTrace, bool bWatch)
{
    StepShift(doc, i);
    if (bTrace)
        TraceLoads(doc, i, shift.trace);
    if (!bWatch)
        return;
    for (CGLElement* p : doc.GetElements())
    {
        if (dynamic_cast<CGLTray*>(p) != nullptr)
        {
            // A sorter section works while it carries the trays round.
            if (p->GetParentDevice() != nullptr)
                shift.busy.insert(p->GetParentDevice());
        }
        else
            NoteBusy(p, shift.busy);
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
    std::vector<std::string> sinks;
    for (int n = 1; n <= kStoreChutes; ++n)
        sinks.push_back("CHUTE_" + std::to_string(n));
    sinks.push_back("NO_CHUTE");
    for (const std::string& strSink : sinks)
    {
        CGLElement* pSink = doc.FindElementByName(strSink);
        ASSERT_NE(pSink, nullptr) << strSink;
        const bool bPast = strSink == "NO_CHUTE";
        const std::string strChute = strSink.substr(6);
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
            ASSERT_TRUE(it != plan.end()) << pLoad->GetBarCode() << " in " << strSink;
            EXPECT_EQ(it->second.first, strChute) << pLoad->GetBarCode() << " in " << strSink;
            EXPECT_EQ(pLoad->GetShiwakeCode(), it->second.second) << pLoad->GetBarCode();
        }
        EXPECT_FALSE(bAll && pSink->m_WorkList.empty()) << strSink << " took no carton";
    }
    for (const auto& [strCode, n] : arrived)
        EXPECT_EQ(n, 1) << strCode << " reached its chute " << n << " times";
    EXPECT_GT(arrived.size(), 0u) << pszWhen;
    if (!bAll)
        return;
    EXPECT_EQ(arrived.size(), plan.size()) << pszWhen;
    EXPECT_EQ(nUnplanned, 15) << pszWhen;
}

// The loads of the model are those its sources made, those there at the start (the cranes'
// pallets, the stocks' pallets of loose goods and their cartons) and the cartons the order
// picking split off.
void ExpectCentreKeepsItsLoads(CQoremuDoc& doc, const std::set<std::string>& initial,
                               const char* pszWhen, bool bMarked = true)
{
    long long nPicked = 0;
    for (CGLElement* p : doc.GetElements())
        nPicked += IsLoad(p) && dynamic_cast<CGLBoxOfCarton*>(p) != nullptr &&
                   !initial.count(p->GetName());
    ExpectNothingLostOrDuplicated(
        doc, CountMade(doc) + static_cast<long long>(initial.size()) + nPicked, pszWhen);
    // Every line of the pick stations' order files picked once, in its quantity. In the run
    // that picked them (bMarked) each is marked picked in its file. A model file keeps an order
    // file's lines but not their marks, which belong to the run: in a copy opened from a file
    // saved after the picking every line reads open again, and none is picked a second time.
    const std::map<std::string, int> lines = {
        {"P1", 3},  {"P2", 5},  {"P3", 2},  {"P4", 4},  {"P5", 6},  {"P6", 2},  {"P7", 4},
        {"P8", 3},  {"P9", 5},  {"P10", 1}, {"P11", 6}, {"P12", 2}, {"P13", 4}, {"P14", 3},
        {"P15", 5}, {"P16", 1}, {"P17", 3}, {"P18", 5}, {"P19", 2}, {"P20", 4}};
    EXPECT_EQ(PickedCartons(doc, initial), lines) << pszWhen;
    auto* pOrders = dynamic_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
    ASSERT_NE(pOrders, nullptr) << pszWhen;
    for (int n = 1; n <= kPickStations; ++n)
    {
        const std::string strOrder = "ORDER" + std::to_string(n);
        const CObList* pLines = pOrders->FindOrderList(strOrder, "L1");
        ASSERT_NE(pLines, nullptr) << strOrder << " " << pszWhen;
        int nLines = 0;
        for (const CObject* p : *pLines)
        {
            ++nLines;
            const auto* pLine = static_cast<const COrderData*>(p);
            EXPECT_EQ(pLine->m_nStatus & 1, bMarked ? 1 : 0)
                << strOrder << " " << pLine->m_strProductID
                << (bMarked ? " not marked picked " : " marked picked ") << pszWhen;
        }
        EXPECT_EQ(nLines, 5) << strOrder << " " << pszWhen;
    }
}
} // namespace

TEST(DistributionCentre, AShiftLosesNothingEveryDeviceAndWorkerWorksAndASavedCopyRunsOnAlike)
{
    RegisterAllClasses();
    const SInstallationFolder folder("qoremu_distribution_centre");
    CScopedTestClock clock;
    CQoremuDoc built;
    CQoremuDoc original;
    ASSERT_NO_FATAL_FAILURE(
        OpenInstallation(built, BuildDistributionCentreModel, folder, original));
    std::set<std::string> initial;
    int nElements = 0; // what the hall is built of: its devices, managers and workers
    for (CGLElement* p : original.GetElements())
        if (IsLoad(p))
            initial.insert(p->GetName());
        else
            ++nElements;
    EXPECT_EQ(initial.size(),
              static_cast<std::size_t>(kAisles * kShippedPallets + kPickStations * 10));
    EXPECT_GE(nElements, 250);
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
    StartFixedStepRun(original, kShiftStep, 0.1);

    SShift shift;
    int i = 0;
    RunShift(clock, i, 4 * kShiftHour, [&](int n) { Step(original, n, shift, false, true); });
    ExpectCentreKeepsItsLoads(original, initial, "after 4 h");
    EXPECT_EQ(pEntries->front()->m_nNumber, CGLOrderScheduler::ORDER_DONE);
    ExpectCartonsInTheirChutes(original, false, "after 4 h");

    // Saved mid-shift and opened again, the copy runs on as the original does.
    CQoremuDoc reopened;
    ASSERT_NO_FATAL_FAILURE(OpenSavedCopy(original, reopened));
    SShift copy;
    RunShift(clock, i, 8 * kShiftHour,
             [&](int n)
             {
                 Step(original, n, shift, true, true);
                 Step(reopened, n, copy, true, false);
             });
    ExpectCentreKeepsItsLoads(original, initial, "after 8 h");
    ExpectCentreKeepsItsLoads(reopened, initial, "the copy after 8 h", false);
    ExpectCartonsInTheirChutes(original, true, "after 8 h");
    ExpectCartonsInTheirChutes(reopened, true, "the copy after 8 h");
    ASSERT_FALSE(shift.trace.empty());
    EXPECT_EQ(copy.trace, shift.trace);

    // Every device carried loads, every worker handled jobs. A worker's handled count is the
    // pieces it carried at its last arrival, not a count of jobs: a worker that carried a load
    // at some step handled a job.
    const int nWorkers = ExpectEveryWorkerBusy(original, shift.busy);
    EXPECT_GE(nWorkers, 20);
    EXPECT_EQ(nWorkers, 28); // four inspectors and four loaders an aisle, a picker a station
    const SIdleDevices idle = FindIdleDevices(original, IsCentreDevice, shift.busy);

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
        int nInCage = 0;
        for (CGLElement* pLoad : original.GetElements())
        {
            CGLElement* pHolder = pLoad->GetParentDevice();
            if (!IsLoad(pLoad) || pHolder == nullptr || pHolder->GetParentDevice() != pStation)
                continue;
            ++nInCage;
            EXPECT_EQ(pLoad->GetDestination(), strOutlet) << pLoad->GetName();
        }
        // The station keeps its loads in its cage, not in its work lists: its own count and its
        // busy answer tell what it holds.
        EXPECT_GT(nInCage, 0) << pStation->GetName();
        EXPECT_EQ(pStation->GetLoadCount(), nInCage) << pStation->GetName();
        EXPECT_EQ(pStation->IsPowered(), 1) << pStation->GetName();
        nCaged += nInCage;
    }
    EXPECT_EQ(nLoadedPallets, kAisles * kShippedPallets);
    EXPECT_GT(nCaged, 200);        // a return every 2 min for 8 h, less those on their way
    EXPECT_GT(idle.nDevices, 120); // three aisles' worth
    EXPECT_TRUE(idle.names.empty()) << idle.Text();
}
