#include "customer/TobrelDummy.h"
#include "devices/loads/Box.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockIOpoint.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "tests/workers/WorkerTestKit.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GotoAction.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using W = CGLInstructionListMan;
using Texts = std::vector<std::string>;

// A worker that keeps its event traces (kind 4).
class CAisleTracingWorker : public W
{
public:
    void Trace(int /*nSeverity*/, int nKind, const std::string& strText, double /*dTime*/) override
    {
        if (nKind == 4)
            m_Traces.push_back(strText);
    }
    std::vector<std::string> m_Traces;
};

// A stacking stock of two racks, one aisle each ("A1" bank 1, "A2" bank 2), and a worker of
// form 0 standing at cell 1-1-1 of it (its current device and cell), as after a walk there.
struct SAisles
{
    explicit SAisles(bool bAisles = true)
    {
        doc.SetBatchRun(1);
        pStock = bAisles ? new CGLDandumiStock : new CGLStock;
        pStock->m_strName = "DSTOCK";
        pStock->SetDocument(&doc);
        pStock->SetRackBayCount(4);
        pStock->SetRackLevelCount(2);
        doc.AddElement(pStock, true);
        for (const char* pszAisle : {"A1", "A2"})
        {
            CGLRack* pRack = AddRackToStock(pStock);
            pRack->SetGroupName(pszAisle);
            racks.push_back(pRack);
        }
        pWorker = AddPlainWorker<CAisleTracingWorker>(doc);
        pWorker->SetManagerName("JM");
        StandAt(1, 1, 1);
    }
    // An in/out point (mode 0: exit and entrance) of the aisle's rack, admitting one walker.
    CGLStockIOpoint* Point(int nAisle, float x, float y)
    {
        return PointOf(racks[nAisle], "IO_A" + std::to_string(nAisle + 1), x, y);
    }
    CGLStockIOpoint* PointOf(CGLRack* pRack, const std::string& strName, float x, float y)
    {
        auto* p = new CGLStockIOpoint(x, 0.0f, y, strName, 100 + ++nPoints, &doc);
        doc.AddElement(p, true);
        p->SetParentLink(pRack);
        pRack->m_WorkList2.push_back(p);
        p->SetMaxOfAccess(1);
        return p;
    }
    // A second stacking stock of one rack (aisle "B1"), with an in/out point when asked.
    CGLStockIOpoint* OtherStock(bool bPoint)
    {
        auto* pOther = new CGLDandumiStock;
        pOther->m_strName = "DSTOCK2";
        pOther->SetDocument(&doc);
        pOther->SetRackBayCount(4);
        pOther->SetRackLevelCount(2);
        doc.AddElement(pOther, true);
        pOther->SetPosition(12.0f, 0.0f, 0.0f);
        pStock2 = pOther;
        CGLRack* pRack = AddRackToStock(pOther);
        pRack->SetGroupName("B1");
        return bPoint ? PointOf(pRack, "IO_B1", 2.0f, 4.0f) : nullptr;
    }
    void StandAt(int nBank, int nBay, int nLevel)
    {
        float x = 0, z = 0, y = 0;
        pStock->GetCellPosition(nBank, nBay, nLevel, &x, &z, &y);
        pWorker->SetPosition(x, 0.0f, y);
        pWorker->SetWorkCell(nBank, nBay, nLevel);
        pWorker->SetIdle(0);
        pWorker->SetViaPointName("DSTOCK");
    }
    void Queue(const std::string& strText)
    {
        pWorker->ReceiveTransportInstruction(InstructionLine(strText));
    }
    bool Idle() const
    {
        return pWorker->GetState() == W::ILM_STATE_IDLE && pWorker->GetPendingLines().empty();
    }
    // Steps until idle (at most nMax sub-steps), noting each keyword change and how close the
    // worker came to the points of interest.
    bool Run(int nMax = 600)
    {
        for (int i = 0; i < nMax && !(i > 0 && Idle()); ++i)
        {
            for (CGLElement* p : stepped)
                p->TransferStep(0.1f, 0, nullptr);
            pWorker->TransferStep(0.1f, 0, nullptr);
            const std::string& k = pWorker->GetStatusText(W::TEXT_KEYWORD);
            if (!k.empty() && (keywords.empty() || keywords.back() != k))
                keywords.push_back(k);
            for (std::size_t j = 0; j < marks.size(); ++j)
                closest[j] = std::min(closest[j], static_cast<double>(std::hypot(
                                                      pWorker->GetPositionX() - marks[j].first,
                                                      pWorker->GetPositionY() - marks[j].second)));
        }
        return Idle();
    }
    void Mark(float x, float y)
    {
        marks.emplace_back(x, y);
        closest.push_back(1e9);
    }

    CQoremuDoc doc;
    CGLStock* pStock = nullptr;
    CGLStock* pStock2 = nullptr;
    int nPoints = 0;
    std::vector<CGLRack*> racks;
    CAisleTracingWorker* pWorker = nullptr;
    std::vector<CGLElement*> stepped; // stepped before the worker in every sub-step
    Texts keywords;
    std::vector<std::pair<float, float>> marks;
    std::vector<double> closest;
};

const char* const EXIT = "GO_TO_EXIT_OF_STOCK";
const char* const ENTRANCE = "GO_TO_ENTRANCE_OF_STOCK";

TEST(WorkerStockAisles, WalksPassTheExitsAndEntrancesTheyNeed)
{
    struct SCase
    {
        const char* pszName;
        bool bAisles;       // a stock with aisles
        int nRouting;       // the worker's aisle-routing switch
        bool bInStock;      // the worker stands in aisle A1 (else outside any stock)
        bool abPoints[2];   // aisles A1 and A2 (or B1 of the other stock) have an in/out point
        const char* pszTo;  // the target cell, of DSTOCK or with a "*" of the other stock
        Texts route;        // the legs walked before the command's own
        int nBarrierA2 = 0; // aisle A2's rack carries a barrier: 1 idle, 2 active, 3 with a value
    };
    const Texts straight{};
    for (const SCase& c : {
             SCase{"routing off", true, 0, true, {true, true}, "02-02-01", straight},
             SCase{"same aisle", true, 1, true, {true, true}, "01-03-01", straight},
             SCase{"stock without aisles", false, 1, true, {true, true}, "02-02-01", straight},
             SCase{"aisles without points", true, 1, true, {false, false}, "02-02-01", straight},
             SCase{"exit and entrance", true, 1, true, {true, true}, "02-02-01", {EXIT, ENTRANCE}},
             SCase{"exit only", true, 1, true, {true, false}, "02-02-01", {EXIT}},
             SCase{"entrance only", true, 1, true, {false, true}, "02-02-01", {ENTRANCE}},
             SCase{"from outside", true, 1, false, {true, true}, "02-02-01", {ENTRANCE}},
             SCase{"other stock, routing off", true, 0, true, {true, true}, "*01-02-01", straight},
             SCase{"other stock", true, 1, true, {true, true}, "*01-02-01", {EXIT, ENTRANCE}},
             // A busy barrier of the target's aisle sends the worker there on a free walk.
             SCase{"idle barrier", true, 1, false, {true, true}, "02-02-01", {ENTRANCE}, 1},
             SCase{"active barrier", true, 1, false, {true, true}, "02-02-01", straight, 2},
             SCase{"barrier with a value", true, 1, true, {true, true}, "02-02-01", {EXIT}, 3},
         })
    {
        SAisles e(c.bAisles);
        e.pWorker->SetDevicePathSetting(c.nRouting);
        const bool bOther = c.pszTo[0] == '*';
        const char* pszCell = bOther ? c.pszTo + 1 : c.pszTo;
        CGLStockIOpoint* apPoints[2] = {};
        if (c.abPoints[0])
            apPoints[0] = e.Point(0, -3.0f, 4.0f);
        if (bOther)
            apPoints[1] = e.OtherStock(c.abPoints[1]);
        else if (c.abPoints[1])
            apPoints[1] = e.Point(1, 3.0f, 4.0f);
        if (c.nBarrierA2 != 0)
        {
            auto* pBarrier = new CTobrelDummy;
            pBarrier->m_strName = "BARRIER_A2";
            pBarrier->SetDocument(&e.doc);
            e.doc.AddElement(pBarrier, true);
            e.racks[1]->AttachElement(pBarrier);
            pBarrier->SetActive(c.nBarrierA2 == 2 ? 1 : 0, c.nBarrierA2 == 3 ? 5 : 0);
        }
        CGLStock* pTarget = bOther ? e.pStock2 : e.pStock;
        if (!c.bInStock)
        {
            e.pWorker->SetViaPointName("");
            e.pWorker->SetPosition(0.0f, 0.0f, 10.0f);
        }
        // Where the route must lead: in front of the exit and behind the entrance.
        float x = 0, h = 0, y = 0;
        if (apPoints[0] != nullptr)
            apPoints[0]->GetFrontEnd(&x, &h, &y);
        e.Mark(x, y);
        if (apPoints[1] != nullptr)
            apPoints[1]->GetBackEnd(&x, &h, &y);
        e.Mark(x, y);
        e.Queue("GO_TO_LOCATION, " + pTarget->GetName() + ", " + pszCell);
        ASSERT_TRUE(e.Run()) << c.pszName;
        Texts route;
        for (const std::string& k : e.keywords)
            if (k == EXIT || k == ENTRANCE)
                route.push_back(k);
        EXPECT_EQ(route, c.route) << c.pszName;
        if (!route.empty())
        {
            EXPECT_EQ(e.keywords.back(), "GO_TO_LOCATION")
                << c.pszName << ": the command's keyword comes back for the last leg";
        }
        for (int i = 0; i < 2; ++i)
        {
            const bool bPassed = std::find(c.route.begin(), c.route.end(),
                                           i == 0 ? EXIT : ENTRANCE) != c.route.end();
            if (bPassed)
            {
                EXPECT_LT(e.closest[i], 0.05) << c.pszName << " point " << i;
            }
        }
        // Routed or straight, the walk ends at the cell's approach point.
        const int nBank = pszCell[1] - '0', nBay = pszCell[4] - '0';
        float ex = 0, ey = 0;
        pTarget->GetCellInputPoint2(0, 0, nBank, nBay, &ex, &ey);
        EXPECT_NEAR(e.pWorker->GetPositionX(), ex, 1e-3) << c.pszName;
        EXPECT_NEAR(e.pWorker->GetPositionY(), ey, 1e-3) << c.pszName;
        EXPECT_EQ(e.pWorker->GetStockRouteLeg(), W::ROUTE_LEG_NONE) << c.pszName;
        // The exit gave back what the worker held; the entrance holds the worker now.
        if (apPoints[1] != nullptr && !route.empty() && route.back() == ENTRANCE)
        {
            EXPECT_EQ(
                apPoints[1]->RequestAccess(nullptr, bOther ? "B1" : "A2", nullptr, nullptr, 0), 0)
                << c.pszName;
        }
    }
}

TEST(WorkerStockAisles, AFullEntranceKeepsTheWorkerWaitingAndLogsEachEventOnce)
{
    SAisles e;
    e.Point(0, -3.0f, 4.0f);
    CGLStockIOpoint* pEntrance = e.Point(1, 3.0f, 4.0f);
    CGLBox other(0, 0, 0, "OTHER", "X", 900, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
    ASSERT_EQ(pEntrance->RequestAccess(&other, "A2", nullptr, nullptr, 0), 1);
    e.Queue("SET_LOG_AT_ENTRANCE, 11, IN, 12, ADMITTED");
    e.Queue("GO_TO_LOCATION, DSTOCK, 02-02-01");
    e.Run(300);
    EXPECT_EQ(e.pWorker->GetStatusText(W::TEXT_KEYWORD), ENTRANCE);
    EXPECT_EQ(e.pWorker->GetWorkFlags() & W::WORK_FLAG_ACCESS_WAIT, W::WORK_FLAG_ACCESS_WAIT);
    EXPECT_EQ(e.pWorker->m_Traces, Texts{"11,IN,JM,DSTOCK,IO_A2,A2"});
    const float x = e.pWorker->GetPositionX(), y = e.pWorker->GetPositionY();
    pEntrance->ReleaseAccess(&other, "A2", nullptr, nullptr);
    ASSERT_TRUE(e.Run());
    EXPECT_EQ(e.pWorker->m_Traces,
              (Texts{"11,IN,JM,DSTOCK,IO_A2,A2", "12,ADMITTED,JM,DSTOCK,IO_A2,A2"}));
    EXPECT_EQ(e.pWorker->GetWorkFlags() & W::WORK_FLAG_ACCESS_WAIT, 0u);
    EXPECT_GT(std::hypot(e.pWorker->GetPositionX() - x, e.pWorker->GetPositionY() - y), 0.1)
        << "walked on to the cell";
}

// A stock's fork-access switch (on by default) or its rack's own makes the rack's aisle entry an
// exclusive point: with no limit of walkers, a worker that needs exclusive access (any form but
// the walking figures) shares the aisle with nobody, and walking figures share it with each other.
TEST(WorkerStockAisles, AForkLimitedAisleIsSharedOnlyByWorkersThatNeedNoExclusiveAccess)
{
    struct SCase
    {
        const char* pszName;
        bool bStockLimit, bRackLimit;
        int nHolderForm, nWorkerForm;
        bool bWaits;
    } const aCases[] = {
        {"the stock's default, two fork workers", true, false, 1, 1, true},
        {"no switch: the aisle has no limit", false, false, 1, 1, false},
        {"the rack's own switch", false, true, 1, 1, true},
        {"two walking figures share it", true, false, 0, 0, false},
        {"a fork worker behind a walking figure", true, false, 0, 1, true},
        {"a walking figure behind a fork worker", true, false, 1, 0, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SAisles e;
        e.Point(0, -3.0f, 4.0f)->SetMaxOfAccess(0);
        CGLStockIOpoint* pEntrance = e.Point(1, 3.0f, 4.0f);
        pEntrance->SetMaxOfAccess(0);
        e.pStock->SetForcAccessLimit(c.bStockLimit ? 1 : 0);
        e.racks[1]->SetForkAccessLimit(c.bRackLimit ? 1 : 0);
        W holder;
        holder.SetForm(c.nHolderForm);
        ASSERT_EQ(pEntrance->RequestAccess(&holder, "A2", nullptr, nullptr, 0), 1);
        e.pWorker->SetForm(c.nWorkerForm);
        e.Queue("GO_TO_LOCATION, DSTOCK, 02-02-01");
        EXPECT_EQ(e.Run(300), !c.bWaits);
        EXPECT_EQ((e.pWorker->GetWorkFlags() & W::WORK_FLAG_ACCESS_WAIT) != 0, c.bWaits);
        if (c.bWaits)
        {
            EXPECT_EQ(e.pWorker->GetStatusText(W::TEXT_KEYWORD), ENTRANCE);
            pEntrance->ReleaseAccess(&holder, "A2", nullptr, nullptr);
            EXPECT_TRUE(e.Run()) << "walks on once the aisle is free";
        }
    }
}

TEST(WorkerStockAisles, OneWayModeChecksCollisionsFromAnEntranceToTheNextExit)
{
    SAisles e;
    e.Point(0, -3.0f, 4.0f);
    e.Point(1, 3.0f, 4.0f);
    e.pWorker->SetDisplayFlags(0x5);
    e.Queue("GO_TO_LOCATION, DSTOCK, 02-02-01");
    ASSERT_TRUE(e.Run());
    EXPECT_EQ(e.pWorker->GetGotoAction().GetCollisionCheck(), 1) << "inside aisle A2";
    // Back to A1: off from the exit of A2 on, on again behind the entrance of A1.
    e.Queue("GO_TO_LOCATION, DSTOCK, 01-02-01");
    bool bOffOnTheWay = false;
    for (int i = 0; i < 600 && !(i > 0 && e.Idle()); ++i)
    {
        e.pWorker->TransferStep(0.1f, 0, nullptr);
        if (e.pWorker->GetStatusText(W::TEXT_KEYWORD) == ENTRANCE)
            bOffOnTheWay = bOffOnTheWay || e.pWorker->GetGotoAction().GetCollisionCheck() == 0;
    }
    EXPECT_TRUE(bOffOnTheWay);
    EXPECT_EQ(e.pWorker->GetGotoAction().GetCollisionCheck(), 1);
    // Without one-way mode the route leaves the check alone.
    e.pWorker->SetDisplayFlags(0x1);
    e.pWorker->GetGotoAction().SetCollisionCheck(0);
    e.Queue("GO_TO_LOCATION, DSTOCK, 02-02-01");
    ASSERT_TRUE(e.Run());
    EXPECT_EQ(e.pWorker->GetGotoAction().GetCollisionCheck(), 0);
}

TEST(WorkerStockAisles, AWalkToAPlainPositionLeavesThroughTheExit)
{
    SAisles e;
    CGLStockIOpoint* pExit = e.Point(0, -3.0f, 4.0f);
    float x = 0, h = 0, y = 0;
    pExit->GetFrontEnd(&x, &h, &y);
    e.Mark(x, y);
    e.Queue("GOTO_POS, 8, 0, 8");
    ASSERT_TRUE(e.Run());
    EXPECT_EQ(e.keywords, (Texts{EXIT, "GOTO_POS"}));
    EXPECT_LT(e.closest[0], 0.05);
    EXPECT_NEAR(e.pWorker->GetPositionX(), 8.0f, 1e-3);
    EXPECT_NEAR(e.pWorker->GetPositionY(), 8.0f, 1e-3);
    EXPECT_EQ(e.pWorker->GetViaPointName(), "") << "no longer in the stock";
}

// A reset while the worker is on its way out of the aisle ends that route: the first walk of the
// new run goes where its line says, not on to the old run's goal.
TEST(WorkerStockAisles, ARunResetEndsTheRouteTheWorkerWasOn)
{
    SAisles e;
    e.Point(0, -3.0f, 4.0f);
    e.Queue("GOTO_POS, 8, 0, 8");
    for (int i = 0; i < 5; ++i)
        e.pWorker->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(e.pWorker->GetStatusText(W::TEXT_KEYWORD), EXIT);

    e.doc.OnSimulationReset();
    EXPECT_EQ(e.pWorker->GetExitPoint(), nullptr);
    e.keywords.clear();
    e.Queue("GOTO_POS, -8, 0, 8");
    ASSERT_TRUE(e.Run());
    EXPECT_EQ(e.keywords, (Texts{"GOTO_POS"}));
    EXPECT_NEAR(e.pWorker->GetPositionX(), -8.0f, 1e-3);
    EXPECT_NEAR(e.pWorker->GetPositionY(), 8.0f, 1e-3);
}

TEST(WorkerStockAisles, TheCommandsOwnArrivalRunsAtTheCellAfterTheRoute)
{
    SAisles e;
    e.Point(0, -3.0f, 4.0f);
    e.Point(1, 3.0f, 4.0f);
    auto* pBox = new CGLBox(0, 0, 0, "BOX_1", "B1", 901, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
    pBox->SetDocument(&e.doc);
    e.doc.AddElement(pBox, true);
    int bMerged = 0;
    ASSERT_EQ(e.racks[1]->AddBoxToCell(pBox, 2, 1, &bMerged), 1);
    e.Queue("PICKUP_LOCATION, DSTOCK, 02-02-01, 0");
    ASSERT_TRUE(e.Run());
    EXPECT_EQ(e.keywords, (Texts{EXIT, ENTRANCE, "PICKUP_LOCATION"}));
    ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
    EXPECT_EQ(e.pWorker->GetWorkList().front(), pBox) << "taken from the cell of aisle A2";
}
// A model saved while the worker is on its way between two aisles goes on with that way once
// reopened: the worker leaves through the exit it was walking to (which then admits the next
// walker), waits at the entrance until it is free, passes it and picks at the cell.
TEST(WorkerStockAisles, AWorkerSavedOnItsWayBetweenAislesGoesOnThatWayOnceReopened)
{
    struct SCase
    {
        const char* pszName;
        const char* pszSavedOn; // the leg the worker is on when the model is saved
        bool bEntranceFull;     // another walker holds the entrance until after the reopening
        Texts route;            // the keywords of the reopened worker
    };
    for (const SCase& c :
         {SCase{"on the way to the exit", EXIT, false, {EXIT, ENTRANCE, "PICKUP_LOCATION"}},
          SCase{"waiting at a full entrance", ENTRANCE, true, {ENTRANCE, "PICKUP_LOCATION"}}})
    {
        SCOPED_TRACE(c.pszName);
        SAisles e;
        e.Point(0, -3.0f, 4.0f);
        e.Point(1, 3.0f, 4.0f);
        auto* pBox = new CGLBox(0, 0, 0, "BOX_1", "B1", 901, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        pBox->SetDocument(&e.doc);
        e.doc.AddElement(pBox, true);
        int bMerged = 0;
        ASSERT_EQ(e.racks[1]->AddBoxToCell(pBox, 2, 1, &bMerged), 1);
        auto* pOther = new CGLBox(0, 0, 0, "OTHER", "X", 902, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        pOther->SetDocument(&e.doc);
        e.doc.AddElement(pOther, true);
        // The worker came into aisle A1 through its point and holds it until it leaves.
        ASSERT_EQ(dynamic_cast<CGLStockIOpoint*>(e.doc.FindElementByName("IO_A1"))
                      ->RequestAccess(e.pWorker, "A1", nullptr, nullptr, 0),
                  1);
        if (c.bEntranceFull)
        {
            ASSERT_EQ(dynamic_cast<CGLStockIOpoint*>(e.doc.FindElementByName("IO_A2"))
                          ->RequestAccess(pOther, "A2", nullptr, nullptr, 0),
                      1);
        }
        e.Queue("PICKUP_LOCATION, DSTOCK, 02-02-01, 0");
        for (int i = 0; i < 300 && e.pWorker->GetStatusText(W::TEXT_KEYWORD) != c.pszSavedOn; ++i)
            e.pWorker->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(e.pWorker->GetStatusText(W::TEXT_KEYWORD), c.pszSavedOn);
        for (int i = 0; i < 3; ++i)
            e.pWorker->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(e.pWorker->GetStatusText(W::TEXT_KEYWORD), c.pszSavedOn);

        CArchive out;
        e.doc.WriteModel(out);
        CArchive in(out.GetBuffer());
        CQoremuDoc again;
        again.SetBatchRun(1);
        ASSERT_TRUE(again.ReadModel(in));
        auto* pWorker = dynamic_cast<W*>(again.FindElementByName("MAN"));
        auto* pExit = dynamic_cast<CGLStockIOpoint*>(again.FindElementByName("IO_A1"));
        auto* pEntrance = dynamic_cast<CGLStockIOpoint*>(again.FindElementByName("IO_A2"));
        CGLElement* pWaiting = again.FindElementByName("OTHER");
        ASSERT_TRUE(pWorker != nullptr && pExit != nullptr && pEntrance != nullptr &&
                    pWaiting != nullptr);
        Texts keywords;
        auto run = [&](int nMax)
        {
            for (int i = 0; i < nMax; ++i)
            {
                pWorker->TransferStep(0.1f, 0, nullptr);
                const std::string& k = pWorker->GetStatusText(W::TEXT_KEYWORD);
                if (!k.empty() && (keywords.empty() || keywords.back() != k))
                    keywords.push_back(k);
                if (pWorker->GetState() == W::ILM_STATE_IDLE && pWorker->GetPendingLines().empty())
                    return true;
            }
            return false;
        };
        if (c.bEntranceFull)
        {
            EXPECT_FALSE(run(50));
            EXPECT_EQ(pWorker->GetStatusText(W::TEXT_KEYWORD), ENTRANCE) << "still waiting";
            pEntrance->ReleaseAccess(pWaiting, "A2", nullptr, nullptr);
        }
        ASSERT_TRUE(run(600));
        EXPECT_EQ(keywords, c.route);
        ASSERT_EQ(pWorker->GetWorkList().size(), 1u);
        EXPECT_EQ(pWorker->GetWorkList().front()->GetName(), "BOX_1")
            << "taken from the cell of aisle A2";
        EXPECT_EQ(pWorker->GetStockRouteLeg(), W::ROUTE_LEG_NONE);
        EXPECT_EQ(pExit->RequestAccess(pWaiting, "A1", nullptr, nullptr, 0), 1)
            << "the exit let the worker go";
        EXPECT_EQ(pEntrance->RequestAccess(nullptr, "A2", nullptr, nullptr, 0), 0)
            << "the entrance holds the worker";
    }
}

TEST(WorkerStockAisles, IntoAMovableStockTheWorkerLeavesByTheExitAndWalksToTheCellsAislePoint)
{
    SAisles e;
    e.Point(0, -3.0f, 4.0f);
    auto* pMovable = new CGLMovableStock(15.0f, 0.0f, 0.0f, "MSTOCK", 300, &e.doc);
    e.doc.AddElement(pMovable, true);
    e.stepped.push_back(pMovable);
    e.Queue("GO_TO_LOCATION, MSTOCK, 01-02-01");
    ASSERT_TRUE(e.Run());
    EXPECT_EQ(e.keywords, (Texts{EXIT, "GO_TO_LOCATION"}));
    EXPECT_EQ(e.pWorker->GetPassageText(), "OPEN_DOOR") << "the stock opened the aisle";
    EXPECT_TRUE(pMovable->IsOpenFor(e.pWorker, 1));
    float x = 0, y = 0;
    pMovable->GetCellAislePoint(1, 2, 1.5f * e.pWorker->GetScaleY(), &x, &y);
    EXPECT_NEAR(e.pWorker->GetPositionX(), x, 1e-3);
    EXPECT_NEAR(e.pWorker->GetPositionY(), y, 1e-3);
    EXPECT_EQ(e.pWorker->GetViaPointName(), "MSTOCK") << "the worker stands in the movable stock";
    // It faces the cell, as after a walk there that passes no exit.
    float fx = 0, fh = 0, fy = 0;
    ASSERT_TRUE(pMovable->GetCellWorldPosition(1, 2, 1, &fx, &fh, &fy));
    const float* pFace = e.pWorker->GetFacePoint();
    EXPECT_NEAR(pFace[0], fx, 1e-3);
    EXPECT_NEAR(pFace[1], fh, 1e-3);
    EXPECT_NEAR(pFace[2], fy, 1e-3);
}

// A worker standing in a movable stock's aisle sets out for the aisle's end. A repeated cell
// move (mode 1) takes back the stock it stood in as its via point and sets out for the same
// end again; a repeated side move (mode 0) keeps the via point as the first walk left it and
// walks straight to the device.
TEST(WorkerStockAisles, ARepeatedCellMoveLeavesTheMovableStockAgain)
{
    for (const int nMode : {1, 0})
    {
        SCOPED_TRACE(nMode);
        SAisles e;
        e.Point(0, -3.0f, 4.0f);
        auto* pMovable = new CGLMovableStock(15.0f, 0.0f, 0.0f, "MSTOCK", 300, &e.doc);
        e.doc.AddElement(pMovable, true);
        e.stepped.push_back(pMovable);
        e.Queue("GO_TO_LOCATION, MSTOCK, 01-02-01");
        ASSERT_TRUE(e.Run());
        ASSERT_EQ(e.pWorker->GetViaPointName(), "MSTOCK");
        ASSERT_TRUE(
            e.pWorker->StartMoveToDevice(nMode, nullptr, e.pStock, "INPOS", 1, nullptr, 1, 4, 1));
        double x1 = 0.0, y1 = 0.0;
        e.pWorker->GetGotoAction().GetFinalTarget(x1, y1);
        ASSERT_NE(e.pWorker->GetViaPointName(), "MSTOCK") << "the walk out of the stock";
        ASSERT_TRUE(e.pWorker->StartMoveToDevice(-1, nullptr, nullptr, "", 0, nullptr, 0, 0, 0));
        double x2 = 0.0, y2 = 0.0;
        e.pWorker->GetGotoAction().GetFinalTarget(x2, y2);
        const double d = std::hypot(x2 - x1, y2 - y1);
        if (nMode == 1)
        {
            EXPECT_LT(d, 1e-3) << "out by the same end of the aisle";
        }
        else
        {
            EXPECT_GT(d, 0.5) << "straight to the device";
        }
    }
}

// Out of a movable stock's aisle into an aisle with an entrance: the ends of the open aisle are
// weighed as exits together with the entrance, so the worker leaves by the end from which the
// whole way is shortest (here not the end nearer to it), releases the stock there and waits at
// the entrance before it walks on to the cell. Without an entrance, or with routing off, it
// leaves by the nearer end and walks straight to the cell.
TEST(WorkerStockAisles, OutOfAMovableStockTheWorkerLeavesByTheEndThatLeadsToTheEntrance)
{
    struct SCase
    {
        const char* pszName;
        bool bEntrance;
        int nRouting;
        bool bFarEnd; // leaves by the aisle's end farther from the worker
    };
    for (const SCase& c : {SCase{"entrance", true, 1, true}, SCase{"no entrance", false, 1, false},
                           SCase{"routing off", true, 0, false}})
    {
        SCOPED_TRACE(c.pszName);
        SAisles e;
        e.pWorker->SetDevicePathSetting(c.nRouting);
        CGLStockIOpoint* pEntrance = c.bEntrance ? e.Point(1, 3.0f, 4.0f) : nullptr;
        // The aisle of bank 1 runs along z from 10.9 (front) to 26.3 (back).
        auto* pMovable = new CGLMovableStock(15.0f, 0.0f, 12.0f, "MSTOCK", 300, &e.doc);
        e.doc.AddElement(pMovable, true);
        e.stepped.push_back(pMovable);
        e.pWorker->SetViaPointName("");
        e.pWorker->SetPosition(20.0f, 0.0f, 30.0f);
        e.Queue("GO_TO_LOCATION, MSTOCK, 01-07-01");
        ASSERT_TRUE(e.Run());
        ASSERT_TRUE(pMovable->IsOpenFor(e.pWorker, 1));

        int bFront = 0, bBack = 0;
        float ax = 0, ay = 0, bx = 0, by = 0;
        pMovable->GetAisleEndPoints(1, &bFront, &ax, &ay, &bBack, &bx, &by);
        ASSERT_TRUE(bFront && bBack);
        const float wx = e.pWorker->GetPositionX(), wy = e.pWorker->GetPositionY();
        ASSERT_LT(std::hypot(bx - wx, by - wy), std::hypot(ax - wx, ay - wy))
            << "the back end is the nearer one";
        e.Mark(c.bFarEnd ? ax : bx, c.bFarEnd ? ay : by);
        float x = 0, h = 0, y = 0;
        if (pEntrance != nullptr)
            pEntrance->GetBackEnd(&x, &h, &y);
        e.Mark(x, y);
        e.keywords.clear();
        e.Queue("GO_TO_LOCATION, DSTOCK, 02-02-01");
        ASSERT_TRUE(e.Run());
        EXPECT_LT(e.closest[0], 0.05) << "left by the chosen end";
        EXPECT_TRUE(pMovable->GetOpenRequests().empty()) << "released there";
        EXPECT_EQ(e.pWorker->GetPassageCount(), 0);
        EXPECT_EQ(e.pWorker->GetStockRouteLeg(), W::ROUTE_LEG_NONE);
        if (c.bFarEnd)
        {
            EXPECT_EQ(e.keywords, (Texts{"GO_TO_LOCATION", ENTRANCE, "GO_TO_LOCATION"}));
            EXPECT_LT(e.closest[1], 0.05) << "passed the entrance";
            EXPECT_EQ(pEntrance->RequestAccess(nullptr, "A2", nullptr, nullptr, 0), 0)
                << "the entrance holds the worker";
        }
        else
        {
            EXPECT_EQ(e.keywords, Texts{"GO_TO_LOCATION"});
        }
        // Through the entrance or on a free walk, it ends at the cell's approach point.
        e.pStock->GetCellInputPoint2(0, 0, 2, 2, &x, &y);
        EXPECT_NEAR(e.pWorker->GetPositionX(), x, 1e-3);
        EXPECT_NEAR(e.pWorker->GetPositionY(), y, 1e-3);
        EXPECT_EQ(e.pWorker->GetViaPointName(), "DSTOCK");
    }
}
} // namespace

// A worker with the fixed-position setting works a stock's cell from where it stands: it takes
// the load there without walking, and the stock does not become the place it walks out of
// next, as it would after a walk into the aisle.
TEST(WorkerStockAisles, AFixedWorkerPicksAtTheCellFromWhereItStands)
{
    SAisles e;
    e.Point(0, -3.0f, 4.0f);
    e.pWorker->SetPosition(-6.0f, 0.0f, 5.0f);
    e.pWorker->SetViaPointName("");
    e.pWorker->SetFixedPosition(true);
    auto* pBox = new CGLBox(0, 0, 0, "BOX_1", "B1", 901, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
    pBox->SetDocument(&e.doc);
    e.doc.AddElement(pBox, true);
    int bMerged = 0;
    ASSERT_EQ(e.racks[0]->AddBoxToCell(pBox, 2, 1, &bMerged), 1);
    e.Queue("PICKUP_LOCATION, DSTOCK, 01-02-01, 0");
    ASSERT_TRUE(e.Run());
    EXPECT_EQ(e.keywords, (Texts{"PICKUP_LOCATION"}));
    ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
    EXPECT_EQ(e.pWorker->GetWorkList().front(), pBox);
    EXPECT_NEAR(e.pWorker->GetPositionX(), -6.0f, 1e-4f);
    EXPECT_NEAR(e.pWorker->GetPositionY(), 5.0f, 1e-4f);
    EXPECT_EQ(e.pWorker->GetViaPointName(), "");
}
