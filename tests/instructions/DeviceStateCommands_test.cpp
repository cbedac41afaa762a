#include "control/GLIOSection2.h"
#include "data/OrderRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/Box.h"
#include "devices/storage/GLIntelligentCartRack.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "tests/instructions/InstructionJob.h"
#include "tests/support/OpenedModel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SStateJob : SJob
{
    SStateJob() { doc.SetBatchRun(1); }

    template <class T> T* Add(const char* pszName)
    {
        auto* p = new T;
        p->m_strName = pszName;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    }

    CScopedMessageRecorder messages;
};

std::string Chain(CGLElement* pHead)
{
    std::string str;
    for (CGLElement* p = pHead; p != nullptr && str.size() < 64; p = p->GetNextDevice())
        str += p->GetName() + ">";
    return str;
}
} // namespace

TEST(DeviceStateCommands, LocksPowerAndCountsOfTheLoadInHand)
{
    SStateJob job;
    auto* pBox = job.Add<CGLBox>("BOX1");
    auto* pLifter = job.Add<CGLLifter>("LIFTER1");
    // The lock is bit 0 of the element's flag word, a run state: the edit lock (the Lock
    // property, saved with the model) is not touched, and the run reset clears the bit.
    ASSERT_TRUE(job.RunAll({"LOCK_DEVICE, BOX1"}));
    EXPECT_FALSE(job.worker.GetConditionResult()) << "the lock was taken";
    EXPECT_EQ(pBox->GetFlagWord(0) & 1u, 1u);
    EXPECT_EQ(pBox->GetLock(), 0) << "the edit lock stays off";
    ASSERT_TRUE(job.RunAll({"LOCK_DEVICE, BOX1"}));
    EXPECT_TRUE(job.worker.GetConditionResult()) << "locked already";
    ASSERT_TRUE(job.RunAll({"UNLOCK_DEVICE, BOX1"}));
    EXPECT_EQ(pBox->GetFlagWord(0) & 1u, 0u);
    ASSERT_TRUE(job.RunAll({"LOCK_DEVICE, LIFTER1"}));
    EXPECT_EQ(pLifter->GetFlagWord(0) & 1u, 1u);
    pLifter->ResetForRun();
    EXPECT_EQ(pLifter->GetFlagWord(0) & 1u, 0u) << "the run reset frees a device";
    pBox->SetLock(1);
    ASSERT_TRUE(job.RunAll({"LOCK_DEVICE, BOX1"}));
    EXPECT_FALSE(job.worker.GetConditionResult()) << "an edit-locked element is no worker's lock";
    ASSERT_TRUE(job.RunAll({"UNLOCK_DEVICE, BOX1"}));
    EXPECT_EQ(pBox->GetLock(), 1) << "unlocking leaves the edit lock";
    pBox->SetLock(0);
    // NOT_IF around the lock runs its block when the lock was taken.
    const Texts tryLock = {"SET_VALUE, @got, 0", "NOT_IF", "LOCK_DEVICE, BOX1", "THEN",
                           "SET_VALUE, @got, 1", "ENDIF"};
    ASSERT_TRUE(job.RunAll({"UNLOCK_DEVICE, BOX1"}));
    ASSERT_TRUE(job.RunAll(tryLock));
    EXPECT_EQ(job.Var("@got"), "1");
    ASSERT_TRUE(job.RunAll(tryLock));
    EXPECT_EQ(job.Var("@got"), "0") << "held already";
    EXPECT_FALSE(job.RunAll({"LOCK_DEVICE, NOBODY"}));
    EXPECT_FALSE(job.RunAll({"STOPPER_UP, , FALSE"})) << "the worker itself is no stopper";
    EXPECT_FALSE(job.RunAll({"STOPPER_UP, BOX1, FALSE"}));

    ASSERT_TRUE(job.RunAll({"LOCK_LIFTER, LIFTER1, @a", "LOCK_LIFTER, LIFTER1, @b",
                            "UNLOCK_LIFTER, LIFTER1, @c", "UNLOCK_LIFTER, LIFTER1, @d"}));
    EXPECT_EQ(job.Var("@a") + job.Var("@b") + job.Var("@c") + job.Var("@d"), "TRUEFALSETRUEFALSE");
    EXPECT_EQ(pLifter->IsLocked(), 0);
    EXPECT_FALSE(job.RunAll({"LOCK_LIFTER, BOX1, @a"}));

    EXPECT_FALSE(job.RunAll({"SET_LOCK_MODE, rack"})) << "upper case only";
    ASSERT_TRUE(job.RunAll({"SET_LOCK_MODE, STREET_GROUP"}));
    EXPECT_EQ(job.worker.GetLockMode(), 2);

    ASSERT_TRUE(job.RunAll({"POWER_OFF, BOX1", "POWER_OFF, @none"}));
    EXPECT_EQ(pBox->GetPower(), 0);
    EXPECT_EQ(job.worker.GetPower(), 0) << "no name: the worker itself";
    ASSERT_TRUE(job.RunAll({"POWER_ON, BOX1"}));
    EXPECT_NE(pBox->GetPower(), 0);
    EXPECT_FALSE(job.RunAll({"RESET, NOBODY"}));
    EXPECT_FALSE(job.RunAll({"POWER_ON, NOBODY"})) << "a name that finds no element";
    EXPECT_EQ(job.worker.GetPower(), 0) << "is not the worker";

    ASSERT_TRUE(job.RunAll({"SET_MAX_COUNT, 4"})) << "no load in hand: nothing happens";
    job.worker.GetWorkList().push_back(pBox);
    ASSERT_TRUE(job.RunAll({"SET_MAX_COUNT, 4", "SET_DEPALETIZE_COUNT, 2"}));
    EXPECT_EQ(pBox->GetCarrierRef(), 4);
    EXPECT_TRUE(pBox->IsMaxCountSet());
    EXPECT_EQ(pBox->GetDepalletizeCount(), 2);
    EXPECT_FALSE(job.RunAll({"SET_MAX_COUNT, -1"}));
    job.worker.GetWorkList().clear();
}

TEST(DeviceStateCommands, LinksAndTheRunningDirectionOfALine)
{
    SStateJob job;
    auto* pIn = job.Add<CGLIOSection2>("IN");
    auto* pA = job.Add<CGLConveyer>("A");
    auto* pB = job.Add<CGLConveyer>("B");
    auto* pC = job.Add<CGLConveyer>("C");
    auto* pOut = job.Add<CGLConveyer>("OUT");
    ASSERT_TRUE(
        job.RunAll({"CONNECT_DEVICE, NEXT, IN, A, 0, 0", "CONNECT_DEVICE, NEXT, A, B, 0, 0",
                    "CONNECT_DEVICE, NEXT, B, C, 0, 0", "CONNECT_DEVICE, NEXT, C, OUT, 0, 0"}));
    EXPECT_EQ(Chain(pIn), "IN>A>B>C>OUT>");
    EXPECT_FALSE(job.RunAll({"CONNECT_DEVICE, BRANCH, A, B, 0, 0"}));

    ASSERT_TRUE(job.RunAll({"SET_REVERSE_SWITCH, ON, A, C"}));
    EXPECT_EQ(Chain(pC), "C>B>A>IN>") << "the line runs back; only the in/out section is linked";
    EXPECT_EQ(pOut->GetPreviousDevice(), nullptr);
    EXPECT_NE(pB->IsReverseOrder(), 0);
    ASSERT_TRUE(job.RunAll({"SET_REVERSE_SWITCH, ON, A, C"})) << "already reversed";
    EXPECT_EQ(Chain(pC), "C>B>A>IN>");
    EXPECT_FALSE(job.RunAll({"SET_REVERSE_SWITCH, on, A, C"}));
    EXPECT_FALSE(job.RunAll({"SET_REVERSE_SWITCH, ON, IN, A"})) << "not a conveyor";
    // A ToDevice that is no conveyor fails even where the line already runs as asked.
    EXPECT_FALSE(job.RunAll({"SET_REVERSE_SWITCH, ON, A, IN"}));

    ASSERT_TRUE(job.RunAll({"DISCONNECT_DEVICE, B, A"}));
    EXPECT_EQ(Chain(pC), "C>B>");
    EXPECT_EQ(pA->GetPreviousDevice(), nullptr);

    // Without a ToDevice the line is FromDevice alone: the in/out section that fed it is now
    // fed by it, the conveyor it fed is left unlinked.
    auto* pIn2 = job.Add<CGLIOSection2>("IN2");
    auto* pD = job.Add<CGLConveyer>("D");
    auto* pE = job.Add<CGLConveyer>("E");
    ASSERT_TRUE(job.RunAll({"CONNECT_DEVICE, NEXT, IN2, D, 0, 0",
                            "CONNECT_DEVICE, NEXT, D, E, 0, 0", "SET_REVERSE_SWITCH, ON, D,"}));
    EXPECT_EQ(Chain(pD), "D>IN2>");
    EXPECT_EQ(pD->GetNextDevice(), static_cast<CGLElement*>(pIn2));
    EXPECT_EQ(pE->GetPreviousDevice(), nullptr);
    EXPECT_NE(pD->IsReverseOrder(), 0);
}

// A line named from its far end is found backwards: turning it back on and round again keeps
// the in/out sections at both ends linked, whichever end the job names first.
TEST(DeviceStateCommands, ALineTurnedBackIsRestoredFromEitherEnd)
{
    SStateJob job;
    auto* pIn = job.Add<CGLIOSection2>("IN");
    auto* pA = job.Add<CGLConveyer>("A");
    auto* pB = job.Add<CGLConveyer>("B");
    auto* pC = job.Add<CGLConveyer>("C");
    auto* pOut = job.Add<CGLIOSection2>("OUT");
    ASSERT_TRUE(
        job.RunAll({"CONNECT_DEVICE, NEXT, IN, A, 0, 0", "CONNECT_DEVICE, NEXT, A, B, 0, 0",
                    "CONNECT_DEVICE, NEXT, B, C, 0, 0", "CONNECT_DEVICE, NEXT, C, OUT, 0, 0"}));
    ASSERT_TRUE(job.RunAll({"SET_REVERSE_SWITCH, ON, A, C"}));
    EXPECT_EQ(Chain(pOut), "OUT>C>B>A>IN>");
    // A no longer leads to C: the line is taken from C to A.
    ASSERT_TRUE(job.RunAll({"SET_REVERSE_SWITCH, OFF, A, C"}));
    EXPECT_EQ(Chain(pIn), "IN>A>B>C>OUT>");
    for (CGLConveyer* p : {pA, pB, pC})
        EXPECT_EQ(p->IsReverseOrder(), 0) << p->GetName();
    ASSERT_TRUE(job.RunAll({"SET_REVERSE_SWITCH, ON, C, A"}));
    EXPECT_EQ(Chain(pOut), "OUT>C>B>A>IN>");
    EXPECT_NE(pB->IsReverseOrder(), 0);
}

// The link that takes a conveyor's fourth previous place marks it selected when it is a next
// link; a branch link into that place (outlet 1 or 2 of the line) leaves the selection alone.
TEST(DeviceStateCommands, OnlyANextLinkIntoTheFourthPlaceMarksTheTarget)
{
    for (const int nOutlet : {0, 1, 2})
    {
        SCOPED_TRACE(nOutlet);
        SStateJob job;
        auto* pTarget = job.Add<CGLConveyer>("T");
        for (const char* pszName : {"P1", "P2", "P3", "P4"})
            job.Add<CGLConveyer>(pszName);
        ASSERT_TRUE(
            job.RunAll({"CONNECT_DEVICE, NEXT, P1, T, 0, 0", "CONNECT_DEVICE, NEXT, P2, T, 0, 0",
                        "CONNECT_DEVICE, NEXT, P3, T, 0, 0"}));
        EXPECT_EQ(pTarget->IsSelected(), 0);
        ASSERT_TRUE(
            job.RunAll({"CONNECT_DEVICE, NEXT, P4, T, " + std::to_string(nOutlet) + ", 0"}));
        ASSERT_NE(pTarget->GetPreviousDevice4(), nullptr);
        EXPECT_EQ(pTarget->GetPreviousDevice4()->GetName(), "P4");
        EXPECT_EQ(pTarget->IsSelected(), nOutlet == 0 ? 1 : 0);
    }
}

// An in/out section has no numbered inlets: a link into its inlet 2 is refused before anything
// is cut, so the source keeps the link it had; its plain inlet takes the link.
TEST(DeviceStateCommands, ALinkIntoAMissingNumberedInletChangesNothing)
{
    SStateJob job;
    auto* pA = job.Add<CGLConveyer>("A");
    auto* pB = job.Add<CGLConveyer>("B");
    auto* pSection = job.Add<CGLIOSection2>("IO");
    ASSERT_TRUE(job.RunAll({"CONNECT_DEVICE, NEXT, A, B, 0, 0"}));
    job.RunAll({"CONNECT_DEVICE, NEXT, A, IO, 0, 2"});
    EXPECT_EQ(pA->GetNextDevice(), static_cast<CGLElement*>(pB));
    EXPECT_EQ(pB->GetPreviousDevice(), static_cast<CGLElement*>(pA));
    EXPECT_EQ(pSection->GetPreviousDevice(), nullptr);

    ASSERT_TRUE(job.RunAll({"CONNECT_DEVICE, NEXT, A, IO, 0, 0"}));
    EXPECT_EQ(pA->GetNextDevice(), static_cast<CGLElement*>(pSection));
    EXPECT_EQ(pSection->GetPreviousDevice(), static_cast<CGLElement*>(pA));
    EXPECT_EQ(pB->GetPreviousDevice(), nullptr);
}

// The covers of a cart rack's cells are its flaps: COVER_OPEN opens the flap of the cell's
// position (bay) and shelf (level), COVER_CLOSE closes it; every other flap stays as it stood, and
// a cell beyond the rack changes nothing.
TEST(DeviceStateCommands, TheCoversOfACartRackAreItsFlaps)
{
    SStateJob job;
    std::string strName;
    auto* pStock = new CGLStock(0.0f, 0.0f, 0.0f, "STOCKC1",
                                job.doc.NewElementName("STOCK_", strName), &job.doc);
    pStock->SetRackSpanCount(2);
    pStock->SetAreaName("C1");
    job.doc.AddElement(pStock, true);
    job.doc.ClearSelection();
    job.doc.SelectElement(pStock);
    ASSERT_TRUE(job.doc.OnCreationCommand(33877));
    ASSERT_EQ(pStock->GetWorkList().size(), 1u);
    auto* pRack = dynamic_cast<CGLIntelligentCartRack*>(pStock->GetWorkList()[0]);
    ASSERT_NE(pRack, nullptr);
    const auto flaps = [pRack]
    {
        std::vector<double> v;
        for (int nShelf = 1; nShelf <= 3; ++nShelf)
            for (int nPosition = 1; nPosition <= 6; ++nPosition)
                v.push_back(pRack->GetFlapAngle(nPosition, nShelf));
        return v;
    };
    std::vector<double> expected(18, 0.0);
    ASSERT_TRUE(
        job.RunAll({"COVER_OPEN, STOCKC1, C1-01-05-03", "COVER_OPEN, STOCKC1, C1-01-02-01"}));
    expected[2 * 6 + 4] = 90.0;
    expected[0 * 6 + 1] = 90.0;
    EXPECT_EQ(flaps(), expected);
    ASSERT_TRUE(job.RunAll({"COVER_CLOSE, STOCKC1, C1-01-05-03"}));
    expected[2 * 6 + 4] = 0.0;
    EXPECT_EQ(flaps(), expected);
    ASSERT_TRUE(job.RunAll({"COVER_OPEN, STOCKC1, C1-01-07-01"}));
    EXPECT_EQ(flaps(), expected);
}

TEST(DeviceStateCommands, LampsAndCoversOfCellsAndOfOrderLines)
{
    SStateJob job;
    std::string strName;
    auto* pStock = new CGLStock(0.0f, 0.0f, 0.0f, "STOCKA1",
                                job.doc.NewElementName("STOCK_", strName), &job.doc);
    pStock->SetRackBayCount(4);
    pStock->SetRackSpanCount(1);
    pStock->SetRackSpanCellCount(4);
    pStock->SetAreaName("A1");
    job.doc.AddElement(pStock, true);
    CGLRack* pRack = AddRackToStock(pStock);
    auto* pManager = job.Add<CGLStockPalletManager>("MANAGER");
    pManager->AddConnection("ControlConnect1", pStock);
    const auto colourOf = [&](int nBay, int nLevel)
    {
        const float* p = pRack->GetCellColor(pRack->GetCellIndex(1, nBay, nLevel));
        return p != nullptr ? p[0] : -1.0f;
    };

    ASSERT_TRUE(job.RunAll({"LIGHT_ON, STOCKA1, A1-01-02-01, 0.5"}));
    EXPECT_FLOAT_EQ(colourOf(2, 1), 0.9f) << "a partial colour: the worker's light colour";
    const float* pWorkersColour = pRack->GetCellColor(pRack->GetCellIndex(1, 2, 1));
    ASSERT_NE(pWorkersColour, nullptr);
    EXPECT_FLOAT_EQ(pWorkersColour[1], 0.2f);
    EXPECT_FLOAT_EQ(pWorkersColour[2], 0.2f);
    ASSERT_TRUE(job.RunAll({"LIGHT_ON, @none, A1-01-03-01, 0.1, 0.2, 0.3"}));
    EXPECT_FLOAT_EQ(colourOf(3, 1), 0.1f) << "no device: STOCK and the area";
    ASSERT_TRUE(job.RunAll({"LIGHT_OFF, STOCKA1, A1-01-02-01"}));
    EXPECT_NE(colourOf(2, 1), 0.9f);
    // A variable in a colour counts as given when it holds a value, but the colour is the text
    // as written, which reads as 0; an empty variable leaves the colour not given.
    const struct
    {
        const char* pszRed;
        float fRed;
    } redCases[] = {{"@half", 0.0f}, {"@none", 0.9f}};
    for (const auto& c : redCases)
    {
        ASSERT_TRUE(
            job.RunAll({"SET_VALUE, @half, 0.5", std::string("LIGHT_ON, STOCKA1, A1-01-04-03, ") +
                                                     c.pszRed + ", 0.2, 0.3"}));
        EXPECT_FLOAT_EQ(colourOf(4, 3), c.fRed) << c.pszRed;
    }
    job.Add<CGLBox>("BOX1");
    EXPECT_FALSE(job.RunAll({"LIGHT_ON, BOX1, A1-01-02-01"})) << "not a stock";
    // A line naming no stock fails before its location is read: the user sees the failed line's
    // report alone, no complaint about the location's form.
    job.messages.Clear();
    EXPECT_FALSE(job.RunAll({"COVER_OPEN, BOX1, 12-3"}));
    EXPECT_EQ(job.messages.GetCount(), 1u);
    EXPECT_TRUE(job.messages.Contains("不能正常执行命令(COVER_OPEN)。"));
    EXPECT_FALSE(job.RunAll({"LIGHT_ON, STOCKA1, @none, 0.1, 0.2, 0.3"})) << "no location";

    // No device: STOCK and the area name a stock-pallet manager, whose stock of the area holds
    // the cell.
    auto* pStockB =
        new CGLStock(0.0f, 0.0f, 0.0f, "S_B2", job.doc.NewElementName("STOCK_", strName), &job.doc);
    pStockB->SetRackBayCount(4);
    pStockB->SetRackSpanCount(1);
    pStockB->SetRackSpanCellCount(4);
    pStockB->SetAreaName("B2");
    job.doc.AddElement(pStockB, true);
    CGLRack* pRackB = AddRackToStock(pStockB);
    job.Add<CGLStockPalletManager>("STOCKB2")->AddConnection("ControlConnect1", pStockB);
    ASSERT_TRUE(job.RunAll({"LIGHT_ON, @none, B2-01-03-02, 0.4, 0.5, 0.6"}));
    const float* pLit = pRackB->GetCellColor(pRackB->GetCellIndex(1, 3, 2));
    ASSERT_NE(pLit, nullptr);
    EXPECT_FLOAT_EQ(pLit[0], 0.4f);
    EXPECT_FALSE(job.RunAll({"LIGHT_ON, @none, B2-01-09-02, 0.4, 0.5, 0.6"}))
        << "no stock holds it";

    auto* pList = new CObList;
    for (const char* pszLocation : {"A1-01-01-01", "A1-01-04-02"})
    {
        auto* pLine = new COrderData;
        pLine->m_strFrom = "MANAGER";
        pLine->m_strLocation = pszLocation;
        pList->AddTail(pLine);
    }
    job.worker.SetListVariable("@lines", pList);
    ASSERT_TRUE(job.RunAll({"LIGHT_ON_ALL, @lines, 0.7, 0.4, 0.6, from"}));
    EXPECT_FLOAT_EQ(colourOf(1, 1), 0.7f);
    EXPECT_FLOAT_EQ(colourOf(4, 2), 0.7f);
    ASSERT_TRUE(job.RunAll({"LIGHT_OFF_ALL, @lines, to"})) << "always the from side";
    EXPECT_NE(colourOf(4, 2), 0.7f);
    EXPECT_FALSE(job.RunAll({"LIGHT_ON_ALL, @lines, 0.7, 0.4, 0.6, to"})) << "no to device";
    EXPECT_FALSE(job.RunAll({"COVER_OPEN_ALL, @nolist, from"}));
    ASSERT_TRUE(job.RunAll({"COVER_OPEN, STOCKA1, A1-01-01-01", "COVER_CLOSE_ALL, @lines"}));

    // The carrousel locks are the lock of the rack holding the cell.
    ASSERT_TRUE(job.RunAll({"LOCK_CARROUSEL, STOCKA1, A1-01-02-01"}));
    EXPECT_FALSE(job.worker.GetConditionResult()) << "the lock was taken";
    EXPECT_EQ(pRack->GetFlagWord(0) & 1u, 1u);
    EXPECT_EQ(pRack->GetLock(), 0) << "the rack's edit lock stays off";
    ASSERT_TRUE(job.RunAll({"LOCK_CARROUSEL, STOCKA1, A1-01-02-01"}));
    EXPECT_TRUE(job.worker.GetConditionResult()) << "locked already";
    ASSERT_TRUE(job.RunAll({"UNLOCK_CARROUSEL, STOCKA1, A1-01-02-01"}));
    EXPECT_EQ(pRack->GetFlagWord(0) & 1u, 0u);
    ASSERT_TRUE(job.RunAll({"SET, TRUE", "LOCK_CARROUSEL, STOCKA1, A1-09-01-01"}));
    EXPECT_TRUE(job.worker.GetConditionResult()) << "no rack holds the bank: nothing changes";
    EXPECT_EQ(pRack->GetFlagWord(0) & 1u, 0u);
    EXPECT_FALSE(job.RunAll({"LOCK_CARROUSEL, BOX1, A1-01-02-01"})) << "not a stock";
}

// The stopper's blade is set to the value of the line, read through a variable too; the run
// reset of the stopper raises it again, as at the start of a run.
TEST(DeviceStateCommands, AStopperIsSetByValueAndARunResetRaisesItAgain)
{
    SStateJob job;
    auto* pStopper = job.Add<CGLStopperDevice>("ST1");
    const auto isUp = [pStopper]
    {
        CMessageParam param;
        EXPECT_EQ(pStopper->GetValue("StopperUp", param), 1);
        return param.GetBool() != 0;
    };
    ASSERT_TRUE(job.RunAll({"STOPPER_UP, ST1, FALSE"}));
    EXPECT_FALSE(isUp());
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @up, TRUE", "STOPPER_UP, ST1, @up"}));
    EXPECT_TRUE(isUp()) << "the variable's value";
    ASSERT_TRUE(job.RunAll({"STOPPER_UP, ST1, FALSE", "RESET, ST1"}));
    EXPECT_TRUE(isUp()) << "the run reset of the element named";
    EXPECT_FALSE(job.RunAll({"RESET,"})) << "an empty name finds no element";
}

// The locks a job takes are held across a save: in the model opened again a device, a lifter and
// a carrousel rack locked before the save are found locked, as in the model never saved.
TEST(DeviceStateCommands, LocksTakenBeforeASaveAreHeldOnceReopened)
{
    SStateJob job;
    job.Add<CGLBox>("BOX1");
    job.Add<CGLLifter>("LIFTER1");
    std::string strName;
    auto* pStock = new CGLStock(0.0f, 0.0f, 0.0f, "STOCKA1",
                                job.doc.NewElementName("STOCK_", strName), &job.doc);
    pStock->SetRackBayCount(4);
    pStock->SetRackSpanCount(1);
    pStock->SetRackSpanCellCount(4);
    job.doc.AddElement(pStock, true);
    ASSERT_NE(AddRackToStock(pStock), nullptr);
    ASSERT_TRUE(job.RunAll(
        {"LOCK_DEVICE, BOX1", "LOCK_LIFTER, LIFTER1, @took", "LOCK_CARROUSEL, STOCKA1, 01-02-01"}));
    EXPECT_EQ(job.Var("@took"), "TRUE");

    SStateJob reopened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(job.doc, reopened.doc, strError)) << strError;
    for (SStateJob* pJob : {&job, &reopened})
    {
        SCOPED_TRACE(pJob == &job ? "unsaved" : "reopened");
        ASSERT_TRUE(pJob->RunAll({"LOCK_DEVICE, BOX1"}));
        EXPECT_TRUE(pJob->worker.GetConditionResult()) << "the device is locked already";
        ASSERT_TRUE(pJob->RunAll({"LOCK_LIFTER, LIFTER1, @took"}));
        EXPECT_EQ(pJob->Var("@took"), "FALSE") << "the lifter is locked already";
        ASSERT_TRUE(pJob->RunAll({"LOCK_CARROUSEL, STOCKA1, 01-02-01"}));
        EXPECT_TRUE(pJob->worker.GetConditionResult()) << "the rack is locked already";
    }
}
