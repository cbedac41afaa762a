// The two-floor warehouse run headless for a shift, as an engineer checks an installation: no
// load is lost or made twice, no load waits long anywhere, every device and every worker of the
// hall did work, each trunk shared its goods among its lanes in strict turn, the batches started
// one after the other in their order, every order was picked and every slip completed in its
// order, the pick face that ran low was restocked from the reserve and picking went on from it,
// and a model saved in the middle of the shift and opened again runs on with the same trace of
// loads.
#include "control/Denpyou.h"
#include "control/GLBatchOperator.h"
#include "control/GLOrderScheduler.h"
#include "control/batch/BatchDeviceSchedule.h"
#include "control/batch/GLBatchDevice.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/jobs/GLPickingJobRequestRouter.h"
#include "control/service/GLDenpyouKanriMgr.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/InstallationModel.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kCarriersPerBatch = 4;
constexpr int kPiecesPerCarrier = 2; // its batch record's
// Each worker's share of a shift's jobs is at least this: the least busy are the pickers', four
// for 48 orders, and the task master's, five workers for six checkpoints of 16 rounds. The
// replenishing worker does one job per slip, the restocking worker one for the face.
constexpr int kLeastJobs = 10;
constexpr int kOrders = 48; // one every 7.5 min, the last before 6 h
// The picking lots, in the order their slips complete: the orders take A1 from all of them, A2
// from the first 32, A3 from the first 16, A4 from the first 40; an order takes 1 to 3 pieces of
// each product, in turn. The cells of A2, A3 and A4 hold exactly what the orders take; A1's cell,
// a pick face, holds at first what the first 12 orders take, and the reserve the rest of A1's lot
// and 4 pieces more.
const std::vector<std::string> kLots = {"LOT-A3", "LOT-A2", "LOT-A4", "LOT-A1"};
constexpr int kFirstStockOrders = 12;
constexpr int kReserveSpare = 4;
// The longest a load may stand on one conveyor: at the end of a receiving line a box waits for a
// worker, and a worker's round to the lifter or up the stairway and back takes about a minute,
// with a box every 60 s (90 s on the stair line) for two (four) workers.
constexpr int kLongestWait = 3 * 60; // s
// The goods of a distribution's two goods-in lines on their way at most, a box or two of each on
// its receiving line, in a worker's hands, on the lifter or the stairway, the trunk and a lane.
constexpr long long kOnTheirWay = 12;
// The hall's size: its elements without the loads, and its workers.
constexpr int kLeastElements = 250;
constexpr int kLeastWorkers = 25;

// The document of the shift: it counts the jobs each worker finished, as its manager traces the
// worker's home report at the end of every job.
class CShiftDoc : public CQoremuDoc
{
public:
    using CQoremuDoc::TraceEvent;
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        static const std::string kReport = " Report Return of ";
        if (nKind == 14 && strText.rfind(kReport, 0) == 0 && strText.size() > kReport.size())
            ++m_Jobs[strText.substr(kReport.size(), strText.size() - kReport.size() - 1)];
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::map<std::string, int> m_Jobs; // worker -> jobs done
};

// A device: a top-level element that carries loads or works on them (not a load, a worker, a
// manager, a router, a scheduler or an operator); its parts count as it.
bool IsWarehouseDevice(CGLElement* p)
{
    return IsDevice(p, {"Router", "Scheduler", "Operator", "Manager", "Mgr", "Stairway"});
}

struct SShift
{
    std::set<const CGLElement*> busy; // held a load, or held what held one
    std::set<const CGLElement*> away; // workers seen away from home
    std::map<std::string, std::pair<const CGLElement*, int>> standing; // load -> conveyor, since
    int nLongestWait = 0;                                              // steps
    std::string strLongest;
    std::vector<std::string> trace;
    std::vector<std::string> completed; // slips, in the order they completed
};

// The slips of the picking lots completed so far, added in the order they complete.
void WatchSlips(CQoremuDoc& doc, SShift& shift)
{
    auto* pSlips = dynamic_cast<CGLDenpyouKanriMgr*>(doc.FindElementByName("SLIPS"));
    ASSERT_NE(pSlips, nullptr);
    EXPECT_EQ(pSlips->GetSlipCount(), kLots.size());
    for (const std::string& strLot : kLots)
        if (const CDenpyou* pSlip = pSlips->FindSlip(strLot);
            pSlip != nullptr && pSlip->IsComplete(1) &&
            std::find(shift.completed.begin(), shift.completed.end(), strLot) ==
                shift.completed.end())
            shift.completed.push_back(strLot);
}

void Watch(CQoremuDoc& doc, int i, SShift& shift)
{
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
        {
            float x = 0.0f, z = 0.0f, y = 0.0f, rx = 0.0f, rz = 0.0f, ry = 0.0f;
            int nFloor = 0;
            pWorker->GetHomePosition(x, z, y, rx, rz, ry, nFloor);
            if (std::hypot(pWorker->GetPositionX() - x, pWorker->GetPositionY() - y) > 2.0f)
                shift.away.insert(p);
            continue;
        }
        NoteBusy(p, shift.busy);
        CGLElement* pOn = IsLoad(p) ? p->GetParentDevice() : nullptr;
        if (dynamic_cast<CGLConveyer*>(pOn) == nullptr)
            continue;
        auto [it, bNew] = shift.standing.try_emplace(p->GetName(), pOn, i);
        if (!bNew && it->second.first != pOn)
            it->second = {pOn, i};
        if (i - it->second.second > shift.nLongestWait)
        {
            shift.nLongestWait = i - it->second.second;
            shift.strLongest = p->GetName() + " on " + pOn->GetName();
        }
    }
}

void Step(CQoremuDoc& doc, int i, SShift& shift, bool bTrace, bool bWatch)
{
    StepShift(doc, i);
    if (bTrace)
        TraceLoads(doc, i, shift.trace);
    if (bWatch && i % 10 == 0)
        Watch(doc, i, shift);
    if (i % 60 == 0)
        WatchSlips(doc, shift);
}

// The loads the model made: the boxes of its part sources, the carriers of the container
// source (each named by its batch list: C001_1, C001_2, ...), the container in which the flow
// device packs each stair box, the cartons the loading device puts into the carriers, and in
// the picking area its pallets (a lot in each cell, the packing pallet) with the cartons of
// the lots and of the picks.
struct SMade
{
    long long nBoxes = 0, nCarriers = 0, nPacked = 0, nCartons = 0, nPallets = 0, nPicked = 0;
    std::vector<std::string> carriers; // bar codes, in the order of their making
    std::map<std::string, int> picked; // product -> pieces on the packing pallet
    long long Total() const { return nBoxes + nCarriers + nPacked + nCartons + nPallets + nPicked; }
};

bool IsPickingProduct(CGLElement* p)
{
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
    return pCarton != nullptr && pCarton->GetProductCode().rfind("A", 0) == 0;
}

SMade CountWarehouseMade(CQoremuDoc& doc)
{
    SMade made;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
            made.nBoxes += pSource->GetCurrentGenerationCount();
        if (dynamic_cast<CGLPallet*>(p) != nullptr ||
            (dynamic_cast<CGLPalletOfBara*>(p) != nullptr &&
             dynamic_cast<CGLOricon*>(p) == nullptr))
            ++made.nPallets;
        if (IsPickingProduct(p))
        {
            ++made.nPicked;
            if (CGLElement* pOn = p->GetParentDevice();
                pOn != nullptr && pOn->GetName() == "PACK_PALLET")
                made.picked[static_cast<CGLBoxOfCarton*>(p)->GetProductCode()] +=
                    static_cast<CGLBoxOfCarton*>(p)->GetQuantity();
        }
        if (dynamic_cast<CGLOricon*>(p) == nullptr)
            continue;
        if (p->GetBarCode().rfind("C", 0) == 0)
        {
            ++made.nCarriers;
            made.carriers.push_back(p->GetBarCode());
            for (const CElementList* pList : {&p->m_WorkList, &p->GetWorkList2()})
                for (CGLElement* pChild : *pList)
                    made.nCartons += dynamic_cast<CGLBoxOfCarton*>(pChild) != nullptr ? 1 : 0;
        }
        else
            ++made.nPacked;
    }
    return made;
}

// The pieces of each lot that the first nOrders orders take of its product.
std::map<std::string, int> LotPieces(int nOrders = kOrders)
{
    std::map<std::string, int> pieces;
    const int anOrders[] = {kOrders, 32, 16, 40};
    for (int n = 1; n <= nOrders; ++n)
        for (int k = 0; k < static_cast<int>(std::size(anOrders)); ++k)
            if (n <= anOrders[k])
                pieces["A" + std::to_string(k + 1)] += 1 + (n + k) % 3;
    return pieces;
}

// The pieces of each product in the model: what the orders take, and the reserve's spare of A1.
std::map<std::string, int> StockedPieces()
{
    std::map<std::string, int> pieces = LotPieces();
    pieces["A1"] += kReserveSpare;
    return pieces;
}

// The pieces of A1 that the stock of that name holds, on its pallets or in its places.
int PiecesOfA1In(CQoremuDoc& doc, const std::string& strStock)
{
    CGLElement* pStock = doc.FindElementByName(strStock);
    EXPECT_NE(pStock, nullptr) << strStock;
    int nPieces = 0;
    for (CGLElement* p : doc.GetElements())
        if (IsPickingProduct(p) && static_cast<CGLBoxOfCarton*>(p)->GetProductCode() == "A1")
            for (CGLElement* pHolder = p->GetParentDevice(); pHolder != nullptr;
                 pHolder = pHolder->GetParentDevice())
                nPieces += pHolder == pStock ? static_cast<CGLBoxOfCarton*>(p)->GetQuantity() : 0;
    return nPieces;
}

// A1's face was restocked from the reserve and picking went on from it: the reserve holds no
// A1 any more and the packing pallet holds more A1 than the face's first stock gave.
void ExpectFaceRestocked(CQoremuDoc& doc, const char* pszWhen)
{
    EXPECT_EQ(PiecesOfA1In(doc, "RESERVE_STOCK"), 0) << pszWhen;
    EXPECT_GT(CountWarehouseMade(doc).picked["A1"], LotPieces(kFirstStockOrders)["A1"]) << pszWhen;
}

void ExpectWarehouseKeepsItsLoads(CQoremuDoc& doc, const char* pszWhen)
{
    const SMade made = CountWarehouseMade(doc);
    ExpectNothingLostOrDuplicated(doc, made.Total(), pszWhen);
    EXPECT_EQ(made.nPallets, static_cast<long long>(kLots.size()) + 1)
        << pszWhen; // the lots and the packing pallet
    // Every piece of a lot is in its cell or the reserve, in a picker's hands or on the packing
    // pallet.
    std::map<std::string, int> pieces = made.picked;
    for (CGLElement* p : doc.GetElements())
        if (IsPickingProduct(p) && p->GetParentDevice() != nullptr &&
            p->GetParentDevice()->GetName() != "PACK_PALLET")
            pieces[static_cast<CGLBoxOfCarton*>(p)->GetProductCode()] +=
                static_cast<CGLBoxOfCarton*>(p)->GetQuantity();
    EXPECT_EQ(pieces, StockedPieces()) << pszWhen;
    // The carriers are the batch list's, each once, in its order.
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < made.carriers.size(); ++i)
    {
        char sz[48];
        std::snprintf(sz, sizeof sz, "C%03zu_%zu", i / kCarriersPerBatch + 1,
                      i % kCarriersPerBatch + 1);
        expected.push_back(sz);
    }
    std::vector<std::string> carriers = made.carriers;
    std::sort(carriers.begin(), carriers.end());
    EXPECT_EQ(carriers, expected) << pszWhen;
}

// Every carrier that passed the loading device carries its batch's ID and the pieces its record
// names; the number of them.
int CheckFilledCarriers(CQoremuDoc& doc)
{
    int nCarriers = 0;
    for (CGLElement* p : doc.GetElements())
        if (dynamic_cast<CGLOricon*>(p) != nullptr && p->GetBarCode().rfind("C", 0) == 0 &&
            !p->GetBatchID().empty())
        {
            ++nCarriers;
            EXPECT_EQ(p->GetBatchID(), p->GetBarCode().substr(1, 3)) << p->GetName();
            int nPieces = 0;
            for (const CElementList* pList : {&p->m_WorkList, &p->GetWorkList2()})
                for (CGLElement* pChild : *pList)
                    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pChild))
                        nPieces += pCarton->GetQuantity();
            EXPECT_EQ(nPieces, kPiecesPerCarrier) << p->GetName();
        }
    return nCarriers;
}

// The loads each lane of the named distribution brought to its sink, in the order of the lanes.
std::vector<std::size_t> LaneLoads(CQoremuDoc& doc, const char* pszDistribution)
{
    std::vector<std::size_t> loads;
    CGLElement* pDistribution = doc.FindElementByName(pszDistribution);
    EXPECT_NE(pDistribution, nullptr) << pszDistribution;
    for (CGLElement* p : doc.GetElements())
    {
        if (pDistribution == nullptr || p->m_pPreviousDevice != pDistribution)
            continue;
        CGLElement* pEnd = p;
        while (pEnd != nullptr && dynamic_cast<CGLPartSink*>(pEnd) == nullptr)
            pEnd = pEnd->m_pNextDevice;
        EXPECT_NE(pEnd, nullptr) << pszDistribution << ": a lane without its sink";
        loads.push_back(pEnd != nullptr ? pEnd->m_WorkList.size() : 0);
    }
    return loads;
}

// The loads the part sources of these bar codes made.
long long MadeBy(CQoremuDoc& doc, const std::set<std::string>& barCodes)
{
    long long nMade = 0;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p);
            pSource != nullptr && barCodes.count(p->GetBarCode()) == 1)
            nMade += pSource->GetCurrentGenerationCount();
    return nMade;
}

// The goods of a distribution's goods-in lines came through it, all but those still on their
// way, and its lanes took them in strict turn: no lane took more than one load more than another.
void ExpectDistributedInTurn(CQoremuDoc& doc, const char* pszDistribution, std::size_t nLanes,
                             const std::set<std::string>& goodsIn)
{
    const std::vector<std::size_t> loads = LaneLoads(doc, pszDistribution);
    ASSERT_EQ(loads.size(), nLanes) << pszDistribution;
    const auto [itLeast, itMost] = std::minmax_element(loads.begin(), loads.end());
    EXPECT_LE(*itMost - *itLeast, 1u) << pszDistribution;
    long long nArrived = 0;
    for (const std::size_t n : loads)
        nArrived += static_cast<long long>(n);
    const long long nMade = MadeBy(doc, goodsIn);
    EXPECT_LE(nArrived, nMade) << pszDistribution;
    EXPECT_GE(nArrived, nMade - kOnTheirWay) << pszDistribution;
}
} // namespace

TEST(TwoFloorWarehouse, AShiftLosesNothingEveryDeviceAndWorkerWorksAndASavedCopyRunsOnAlike)
{
    RegisterAllClasses();
    const SInstallationFolder folder("qoremu_two_floor_warehouse");
    CScopedTestClock clock;
    CQoremuDoc built;
    CShiftDoc original;
    ASSERT_NO_FATAL_FAILURE(OpenInstallation(built, BuildTwoFloorWarehouseModel, folder, original));
    // The face holds what the first orders take of A1, the reserve the rest and the spare.
    EXPECT_EQ(PiecesOfA1In(original, "PICK_STOCK"), LotPieces(kFirstStockOrders)["A1"]);
    EXPECT_EQ(PiecesOfA1In(original, "RESERVE_STOCK"),
              StockedPieces()["A1"] - LotPieces(kFirstStockOrders)["A1"]);
    StartFixedStepRun(original, kShiftStep, 0.1);

    SShift shift;
    int i = 0;
    RunShift(clock, i, 4 * kShiftHour, [&](int n) { Step(original, n, shift, false, true); });
    ExpectWarehouseKeepsItsLoads(original, "after 4 h");
    // By then the face's first stock has run low (with the eleventh order), the restocker has
    // brought the reserve's carton onto the face's pallet, and the later orders picked from it.
    ExpectFaceRestocked(original, "after 4 h");
    EXPECT_GT(PiecesOfA1In(original, "PICK_STOCK"), 0);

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
    ExpectWarehouseKeepsItsLoads(original, "after 8 h");
    ExpectWarehouseKeepsItsLoads(reopened, "the copy after 8 h");
    ASSERT_FALSE(shift.trace.empty());
    EXPECT_EQ(copy.trace, shift.trace);
    EXPECT_LE(shift.nLongestWait * kShiftStep, kLongestWait) << shift.strLongest;

    // Every device worked, every worker handled jobs.
    int nWorkers = 0, nElements = 0, nPicks = 0;
    for (CGLElement* p : original.GetElements())
    {
        nElements += IsLoad(p) ? 0 : 1;
        auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p);
        if (pWorker == nullptr)
            continue;
        ++nWorkers;
        // It carried loads or walked its rounds, and finished jobs all through the shift.
        EXPECT_TRUE(shift.busy.count(p) == 1 || shift.away.count(p) == 1) << pWorker->GetName();
        if (pWorker->GetWorkerLinkName() == "JM_REPLENISH")
            EXPECT_EQ(original.m_Jobs[pWorker->GetName()], static_cast<int>(kLots.size()));
        else if (pWorker->GetWorkerLinkName() == "JM_RESTOCK")
            EXPECT_EQ(original.m_Jobs[pWorker->GetName()], 1); // the face ran low once
        else
            EXPECT_GE(original.m_Jobs[pWorker->GetName()], kLeastJobs) << pWorker->GetName();
        if (pWorker->GetWorkerLinkName() == "JM_PICK")
            nPicks += original.m_Jobs[pWorker->GetName()];
    }
    // A device that hands each load on in the step it takes it (the intelligent point and
    // devices, the batch device) worked when what it feeds carried loads.
    const SIdleDevices idle = FindIdleDevices(
        original, IsWarehouseDevice,
        [&](CGLElement* p)
        {
            bool bWorked = shift.busy.count(p) == 1;
            for (CGLElement* q : original.GetElements())
                bWorked = bWorked || (q->m_pPreviousDevice == p && shift.busy.count(q) == 1);
            return bWorked;
        });
    EXPECT_TRUE(idle.names.empty()) << idle.Text();
    EXPECT_GE(nWorkers, kLeastWorkers);
    EXPECT_GE(nElements, kLeastElements);

    // The first trunk takes the goods over the first lifter and stairway into three lanes, the
    // second over the second lifter and stairway into nine, each in strict turn; the copy alike.
    for (CQoremuDoc* pDoc : {static_cast<CQoremuDoc*>(&original), &reopened})
    {
        ExpectDistributedInTurn(*pDoc, "DISTRIBUTION", 3, {"LIFT", "STAIR"});
        ExpectDistributedInTurn(*pDoc, "DISTRIBUTION_2", 9, {"LIFT2", "STAIR2"});
    }

    // The batches started one after the other: a run of started records, then the waiting one,
    // then the ready ones; each carrier that passed the loading device holds its batch's cartons.
    auto* pOperator = dynamic_cast<CGLBatchOperator*>(original.FindElementByName("BATCH_OPERATOR"));
    ASSERT_NE(pOperator, nullptr);
    int nStarted = 0;
    while (nStarted < pOperator->GetBatchInfoCount() && pOperator->GetStatus(nStarted) == 3)
        ++nStarted;
    EXPECT_EQ(pOperator->GetStatus(nStarted), 2);
    for (int k = nStarted + 1; k < pOperator->GetBatchInfoCount(); ++k)
        EXPECT_EQ(pOperator->GetStatus(k), 1) << k;
    const int nCarriers = CheckFilledCarriers(original);
    EXPECT_EQ(CheckFilledCarriers(reopened), nCarriers);
    EXPECT_EQ(nStarted, nCarriers / kCarriersPerBatch);
    EXPECT_GT(nStarted, 50); // a carrier every 2 min for 8 h

    // The shipping rules' schedule opened and closed its windows (one every 8 min) in their order:
    // those of the shift closed, the later ones wait.
    auto* pRules = dynamic_cast<CGLBatchDevice*>(original.FindElementByName("SHIP_RULES"));
    ASSERT_NE(pRules, nullptr);
    std::size_t nClosed = 0;
    while (nClosed < pRules->GetScheduleList().size() &&
           pRules->GetScheduleList()[nClosed]->m_nState == CBatchDeviceSchedInfo::STATE_CLOSED)
        ++nClosed;
    EXPECT_GE(nClosed, 59u);
    for (std::size_t k = nClosed; k < pRules->GetScheduleList().size(); ++k)
        EXPECT_NE(pRules->GetScheduleList()[k]->m_nState, CBatchDeviceSchedInfo::STATE_CLOSED) << k;

    // The rounds due in the shift (one every 30 min from its start) are done, in their order;
    // the later ones wait.
    auto* pScheduler =
        dynamic_cast<CGLOrderScheduler*>(original.FindElementByName("ROUND_SCHEDULER"));
    ASSERT_NE(pScheduler, nullptr);
    const auto* pRounds = pScheduler->GetEntries("TM_ROUNDS");
    ASSERT_NE(pRounds, nullptr);
    std::vector<int> states;
    for (const auto& pEntry : *pRounds)
        states.push_back(pEntry->m_nNumber);
    std::vector<int> expected(16, CGLOrderScheduler::ORDER_DONE);
    expected.resize(states.size(), CGLOrderScheduler::ORDER_WAITING);
    EXPECT_EQ(states, expected);

    // Every order of the shift was picked once, each by one of the pickers, the router having
    // handed each on to the picking manager, and the restocker restocked A1's face from the
    // reserve; every slip completed with the last pick of its lot, in their order, the original
    // and the copy alike, and each emptied cell was cleared.
    EXPECT_EQ(nPicks, kOrders);
    auto* pRouter =
        dynamic_cast<CGLPickingJobRequestRouter*>(original.FindElementByName("PICKING_ROUTER"));
    ASSERT_NE(pRouter, nullptr);
    ASSERT_EQ(pRouter->GetUnitList().size(), static_cast<std::size_t>(kOrders));
    for (const std::string& strUnit : pRouter->GetUnitList())
        EXPECT_EQ(pRouter->GetDeliveryState(strUnit), "DELIVER") << strUnit;
    for (CQoremuDoc* pDoc : {static_cast<CQoremuDoc*>(&original), &reopened})
    {
        auto* pPicking = dynamic_cast<CGLPickingHojyuuJM*>(pDoc->FindElementByName("JM_PICK"));
        ASSERT_NE(pPicking, nullptr);
        EXPECT_TRUE(pPicking->GetPendingJobKeys().empty());
        EXPECT_TRUE(pPicking->GetJobQueue().empty());
        EXPECT_EQ(CountWarehouseMade(*pDoc).picked, LotPieces());
        // A1's pallet went to the pallet return with the reserve's spare on it.
        ExpectFaceRestocked(*pDoc, "after 8 h");
        CGLElement* pReturn = pDoc->FindElementByName("PALLET_RETURN");
        ASSERT_NE(pReturn, nullptr);
        EXPECT_EQ(pReturn->m_WorkList.size(), kLots.size());
    }
    EXPECT_EQ(shift.completed, kLots);
    EXPECT_EQ(copy.completed, kLots);
}

// The containers the picking router set on the order boxes name the box as their holder, though
// a box takes no loads; the orders' boxes are in the packing lines' sinks after 17 min. A reset
// then takes the boxes out and their containers with them (it used to reach the box after it
// was gone, and the program crashed), and the run after the reset goes as one after a reset of
// the model as it was opened.
TEST(TwoFloorWarehouse, AResetMidShiftTakesTheOrderBoxesContainersAndTheRunGoesAsAfterOpening)
{
    RegisterAllClasses();
    const SInstallationFolder folder("qoremu_two_floor_reset");
    CScopedTestClock clock;
    CQoremuDoc built, run, fresh;
    BuildTwoFloorWarehouseModel(built, folder.path.string());
    ASSERT_NO_FATAL_FAILURE(OpenTwiceAndRun(built, run, fresh, clock, 2040));
    int nOnBoxes = 0;
    for (CGLElement* p : run.GetElements())
        nOnBoxes += dynamic_cast<CGLOricon*>(p) != nullptr &&
                    dynamic_cast<CGLBox*>(p->GetParentDevice()) != nullptr;
    ASSERT_GE(nOnBoxes, 2); // the first two orders' containers

    run.OnSimulationReset();
    fresh.OnSimulationReset();
    const auto loads = [](CQoremuDoc& doc)
    {
        std::map<std::string, int> n; // class -> loads of it
        for (CGLElement* p : doc.GetElements())
            if (IsLoad(p))
                ++n[p->GetRuntimeClass()->m_lpszClassName];
        return n;
    };
    EXPECT_EQ(loads(run), loads(fresh));
    std::vector<std::string> afterRun, atOpening;
    RunOnBeside(run, fresh, clock, 600, afterRun, atOpening);
    ASSERT_FALSE(atOpening.empty());
    EXPECT_EQ(afterRun, atOpening);
}
