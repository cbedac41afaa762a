#include "control/DepalRule.h"
#include "control/GLIOSection2.h"
#include "control/jobs/GLJobManager.h"
#include "control/service/GLPickupCheckDevice.h"
#include "control/service/GLRoundRobinDeliveryDevice.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/LabelRecords.h"
#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/cranes/GLGyrdCrane.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/OriconSource.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLQUVTerminal.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "elements/BlockProperty.h"
#include "elements/PrimitiveSolids.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "kernel/SimError.h"
#include "kernel/VarnameToTypeAndValue.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "tests/support/TestEnvironment.h"
#include "tests/workers/WorkerTestKit.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerLocationTables.h"
#include "workers/walking/GLAreaDevice.h"
#include "workers/walking/GLStraightStairway.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using W = CGLInstructionListMan;
using Texts = std::vector<std::string>;

// A worker of form 0 (no handling time) beside a stock of one rack (bank 1, 4 bays, 3 levels).
struct SCells
{
    SCells()
    {
        doc.SetBatchRun(1);
        pStock = new CGLStock(0.0f, 0.0f, 0.0f, "STOCK01", ++nNumber, &doc);
        pStock->SetRackBayCount(4);
        pStock->SetRackLevelCount(3);
        pStock->SetRackSpanCount(1);
        pStock->SetRackSpanCellCount(4);
        doc.AddElement(pStock, true);
        pRack = AddRackToStock(pStock);
        pWorker = AddPlainWorker(doc);
        pWorker->SetManagerName("JM");
    }
    void Queue(const Texts& lines) { QueueLines(*pWorker, lines); }
    int Step(float fDt = 0.1f) { return pWorker->TransferStep(fDt, 0, nullptr); }
    bool RunUntil(const std::function<bool()>& done, int nMax = 400)
    {
        for (int i = 0; i < nMax; ++i)
        {
            if (done())
                return true;
            Step();
        }
        return done();
    }
    bool Idle() const
    {
        return pWorker->GetState() == W::ILM_STATE_IDLE && pWorker->GetPendingLines().empty();
    }
    bool RunToIdle()
    {
        return RunUntil([this] { return Idle(); });
    }
    bool AtCell() const { return pWorker->GetState() == W::ILM_STATE_ARRIVED; }
    // A folding container or a pallet of loose goods the worker carries.
    // Job manager "JMn" of the model; with a connection, the stock's JobRequestConnectn names
    // it.
    CGLJobManager* Manager(int n, bool bConnected = true)
    {
        auto* p = new CGLJobManager;
        p->m_strName = "JM" + std::to_string(n);
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        p->InitializeElement();
        if (bConnected)
            AddNamedConnectionPair("JobRequestConnect" + std::to_string(n), pStock, p);
        return p;
    }
    CGLPalletOfBara* CarryContainer(bool bOricon)
    {
        CGLPalletOfBara* p =
            bOricon ? new CGLOricon(0, 0, 0, "ORICON_1", ++nNumber, &doc, nullptr)
                    : new CGLPalletOfBara(0, 0, 0, "PALLET_1", ++nNumber, nullptr, nullptr);
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        pWorker->GetWorkList().push_back(p);
        p->SetParentDevice(pWorker);
        return p;
    }
    CGLBox* Box(const char* pszCode)
    {
        auto* p = new CGLBox(0, 0, 0, std::string("BOX_") + pszCode, pszCode, ++nNumber, 0.3f, 0.2f,
                             0.3f, 1, 0, 0, nullptr);
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    }
    // A box the worker carries (its work list).
    CGLBox* Carry(const char* pszCode)
    {
        CGLBox* p = Box(pszCode);
        pWorker->GetWorkList().push_back(p);
        p->SetParentDevice(pWorker);
        return p;
    }
    CGLBox* Stored(const char* pszCode, int nBay, int nLevel)
    {
        CGLBox* p = Box(pszCode);
        int bMerged = 0;
        EXPECT_EQ(pRack->AddBoxToCell(p, nBay, nLevel, &bMerged), 1);
        return p;
    }
    const CElementList* Cell(int nBay, int nLevel) const
    {
        return pStock->FindCellList(1, nBay, nLevel);
    }
    // The boxes in a cell, on the cell's pallets or directly.
    Texts CellCodes(int nBay, int nLevel) const
    {
        Texts codes;
        if (const CElementList* p = Cell(nBay, nLevel))
            for (CGLElement* pLoad : *p)
            {
                if (pLoad->IsPallet())
                    for (CGLElement* pOn : pLoad->GetWorkList())
                        codes.push_back(pOn->GetBarCode());
                else
                    codes.push_back(pLoad->GetBarCode());
            }
        return codes;
    }
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLStock* pStock = nullptr;
    CGLRack* pRack = nullptr;
    W* pWorker = nullptr;
    int nNumber = 0;
};

// Runs lines that must end in the 615 box; true when they did.
bool FailsInCells(SCells& e, const Texts& lines, int nMax = 400)
{
    e.Queue(lines);
    try
    {
        for (int i = 0; i < nMax; ++i)
            e.Step();
    }
    catch (const SIM_ERR&)
    {
        return true;
    }
    return false;
}

// Steps the queued lines until they end in the 615 box, watching the worker before each step.
bool FailsInCellsWatching(SCells& e, const std::function<void()>& watch, int nMax = 400)
{
    try
    {
        for (int i = 0; i < nMax; ++i)
        {
            watch();
            e.Step();
        }
    }
    catch (const SIM_ERR&)
    {
        return true;
    }
    return false;
}

Texts Codes(const CElementList& list)
{
    Texts codes;
    for (CGLElement* p : list)
        codes.push_back(p->GetBarCode());
    return codes;
}

// Saves the model as the player's own file (one of its own in the temporary folder, removed once
// read) and opens that file again as the user does, in a batch run: the worker MAN of the
// reopened model, or null when the file did not write or read.
W* SaveAndReopen(CQoremuDoc& doc, CQoremuDoc& again)
{
    again.SetBatchRun(1);
    return SaveModelAndOpen(doc, again, qpath::GetProgramFolder() + "/qoremu.emu")
               ? dynamic_cast<W*>(again.FindElementByName("MAN"))
               : nullptr;
}

// Steps the worker until it is idle with no line waiting; false after 40 s.
bool RunToIdle(W& worker)
{
    for (int i = 0; i < 400; ++i)
    {
        worker.TransferStep(0.1f, 0, nullptr);
        if (worker.GetState() == W::ILM_STATE_IDLE && worker.GetPendingLines().empty())
            return true;
    }
    return false;
}
} // namespace

TEST(WorkerLocations, DeliverLocationStoresTheCurrentWorkOnTheCellsPallet)
{
    // "00-00-00" lets the stock choose (and reserve) a free cell; a named cell is used as given.
    for (const std::string strLocation : {"00-00-00", "01-03-02"})
    {
        SCells e;
        e.pRack->SetAutoPalletGeneration(2);
        CGLBox* pBox = e.Carry("B1");
        e.Queue({"DELIVER_LOCATION, STOCK01, " + strLocation});
        ASSERT_TRUE(e.RunToIdle()) << strLocation;
        const int nBay = strLocation == "00-00-00" ? pBox->GetBay() : 3;
        const int nLevel = strLocation == "00-00-00" ? pBox->GetLevel() : 2;
        EXPECT_EQ(pBox->GetBank(), 1);
        EXPECT_GT(nBay, 0);
        EXPECT_EQ(e.CellCodes(nBay, nLevel), Texts{"B1"}) << strLocation;
        EXPECT_TRUE(e.pWorker->GetWorkList().empty());
        EXPECT_EQ(e.pWorker->GetCarriedStackHeight(), 0.0f);
    }
}

TEST(WorkerLocations, DeliverLocationWaitsWhileTheCellRefusesAndKeepsTheLoad)
{
    // No pallet is made for an empty cell, so mode 1 has nothing to put the box on: the worker
    // keeps its box and waits at the cell; once the cell has a pallet the box goes on it.
    SCells e;
    CGLBox* pBox = e.Carry("B1");
    e.Queue({"DELIVER_LOCATION, STOCK01, 01-02-01"});
    ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_TRUE(e.AtCell());
    ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
    EXPECT_EQ(pBox->GetParentDevice(), e.pWorker);
    e.pRack->SetAutoPalletGeneration(2);
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(e.CellCodes(2, 1), Texts{"B1"});
}

// A selected load that the cell does not take goes back to its place in the carried case it
// came out of, even when neither that case nor the load in hand takes loads; once the cell has
// a pallet the load goes in, and the rest stays carried.
TEST(WorkerLocations, ASelectedLoadTheCellRefusesGoesBackToItsPlace)
{
    SCells e;
    CGLBox* pCase = e.Carry("CASE"); // a box: it takes nothing offered to it
    CGLBox* pFirst = e.Box("B0");
    CGLBox* pBox = e.Box("B1");
    CGLBox* pLast = e.Box("B2");
    for (CGLBox* p : {pFirst, pBox, pLast})
    {
        pCase->GetWorkList().push_back(p);
        p->SetParentDevice(pCase);
    }
    CGLBox* pHeld = e.Box("H");
    e.pWorker->GiveLoad(pHeld, 1);
    e.Queue({"DELIVER_LOCATION_SELECTION, STOCK01, 01-02-01, B1"});
    ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_TRUE(e.AtCell()) << "the worker waits at the cell";
    EXPECT_EQ(pCase->GetWorkList(), (CElementList{pFirst, pBox, pLast}));
    EXPECT_EQ(pBox->GetParentDevice(), pCase);
    EXPECT_EQ(e.pWorker->GetHeldLoad(), pHeld);
    EXPECT_EQ(e.pWorker->GetWorkList(), CElementList{pCase});
    e.pRack->SetAutoPalletGeneration(2);
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(e.CellCodes(2, 1), Texts{"B1"});
    EXPECT_EQ(pCase->GetWorkList(), (CElementList{pFirst, pLast}));
    EXPECT_EQ(e.pWorker->GetHeldLoad(), pHeld);
}

TEST(WorkerLocations, DeliverLocationWithoutCurrentWorkOrDeviceFails)
{
    for (const std::string strLine :
         {"DELIVER_LOCATION, STOCK01, 01-01-01", "DELIVER_LOCATION, NOWHERE, 01-01-01"})
    {
        SCells e;
        if (strLine.find("NOWHERE") != std::string::npos)
            e.Carry("B1");
        EXPECT_TRUE(FailsInCells(e, {strLine})) << strLine;
    }
}

TEST(WorkerLocations, DeliverLocation2GivesEveryCarriedLoadAndAProductEndsTheLine)
{
    SCells e;
    e.pRack->SetAutoPalletGeneration(3); // loads go into the cell as they are
    e.Carry("B1");
    e.Carry("B2");
    e.Queue({"DELIVER_LOCATION2, STOCK01, 01-01-02"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(e.CellCodes(1, 2), (Texts{"B1", "B2"}));
    EXPECT_TRUE(e.pWorker->GetWorkList().empty());

    // A product names nothing this delivery can do: the line ends, the loads stay carried.
    SCells f;
    f.pRack->SetAutoPalletGeneration(3);
    f.Carry("B3");
    f.Queue({"DELIVER_LOCATION2, STOCK01, 01-01-02, P1, 1"});
    ASSERT_TRUE(f.RunToIdle());
    EXPECT_EQ(Codes(f.pWorker->GetWorkList()), Texts{"B3"});
    EXPECT_TRUE(f.CellCodes(1, 2).empty());
}

TEST(WorkerLocations, CheckLastOneRemembersItsCellUntilAnotherIsNamed)
{
    SCells e;
    e.pRack->SetAutoPalletGeneration(3);
    e.Stored("OLD", 2, 3); // the stock's choice for an unset remembered cell
    W& w = *e.pWorker;
    e.Carry("B1");
    e.Queue({"DELIVER_LOCATION_CHECK_LAST_ONE, STOCK01, 00-00-00"});
    ASSERT_TRUE(e.RunToIdle());
    const std::string strFirst = w.GetStatusText(49);
    EXPECT_EQ(strFirst.size(), 8u);
    e.Carry("B2");
    e.Queue({"DELIVER_LOCATION_CHECK_LAST_ONE, STOCK01, 00-00-00"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(w.GetStatusText(49), strFirst) << "the same remembered cell";
    int nBank = 0, nBay = 0, nLevel = 0;
    ASSERT_TRUE(CGLStock::ParseLocation(strFirst, &nBank, &nBay, &nLevel));
    const Texts first = e.CellCodes(nBay, nLevel);
    EXPECT_NE(std::find(first.begin(), first.end(), "B1"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "B2"), first.end());
    e.Carry("B3");
    e.Queue({"DELIVER_LOCATION_CHECK_LAST_ONE, STOCK01, 01-04-01"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(w.GetStatusText(49), "01-04-01");
    EXPECT_EQ(e.CellCodes(4, 1), Texts{"B3"});
    EXPECT_EQ(w.GetDeliveredCount(), 3);
}

// A stock whose cells are all alike empty names no cell for an unset remembered cell: the
// delivery remembers and walks to the first cell, 01-01-01.
TEST(WorkerLocations, CheckLastOneAtAStockThatNamesNoCellTakesTheFirstCell)
{
    SCells e;
    e.Carry("B1");
    e.Queue({"DELIVER_LOCATION_CHECK_LAST_ONE, STOCK01, 00-00-00"});
    e.Step();
    EXPECT_EQ(e.pWorker->GetStatusText(49), "01-01-01");
    const int* c = e.pWorker->GetWorkCell();
    EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK);
}

TEST(WorkerLocations, DeliverContentsLocationGivesTheCellToTheLastCountLoads)
{
    SCells e;
    CGLBox* p1 = e.Carry("B1");
    CGLBox* p2 = e.Carry("B2");
    CGLBox* p3 = e.Carry("B3");
    e.Queue({"DELIVER_CONTENTS_LOCATION, , 01-01-02-03, 2"});
    e.Step();
    EXPECT_EQ(e.pWorker->GetStatusText(49), "01-02-03");
    EXPECT_EQ(p1->GetBay(), 0);
    EXPECT_EQ(p2->GetBay(), 2);
    EXPECT_EQ(p2->GetLevel(), 3);
    EXPECT_EQ(p3->GetBay(), 2);
}

// The timed form takes its count where the plain form has it, the time and log texts after it.
TEST(WorkerLocations, TimedDeliverContentsLocationKeepsTheCountBeforeTheTimeLog)
{
    SCells e;
    e.pRack->SetAutoPalletGeneration(3); // loads go into the cell as they are
    CGLBox* p1 = e.Carry("B1");
    CGLBox* p2 = e.Carry("B2");
    e.Queue({"DELIVER_CONTENTS_LOCATION_WITH_TIME_LOG, STOCK01, 01-02-03, 1, 1.5, 7, MES"});
    e.Step();
    EXPECT_EQ(p1->GetBay(), 0);
    EXPECT_EQ(p2->GetBay(), 2);
    EXPECT_EQ(p2->GetLevel(), 3);
    EXPECT_TRUE(e.pWorker->IsWorkTimerKind(2));
    EXPECT_EQ(e.pWorker->GetStatusText(36).rfind("7,MES,JM,STOCK01", 0), 0u)
        << e.pWorker->GetStatusText(36);
    // At the stock the load handled goes into the cell in work.
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(e.CellCodes(2, 3).size(), 1u);
    EXPECT_EQ(e.pWorker->GetWorkList().size(), 1u);
}

TEST(WorkerLocations, DeliverEmptyLocationWaitsForTheCellToEmpty)
{
    SCells e;
    CGLBox* pOld = e.Stored("OLD", 2, 2);
    CGLBox* pBox = e.Carry("B1");
    e.Queue({"DELIVER_EMPTY_LOCATION, STOCK01, 01-02-02"});
    ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_TRUE(e.AtCell()) << "an occupied cell keeps the worker at the device";
    EXPECT_EQ(e.pWorker->GetHeldLoad(), pBox) << "with the load in hand";
    EXPECT_EQ(e.pStock->TakeLoadFromCell(1, 2, 2), pOld);
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(e.CellCodes(2, 2), Texts{"B1"});
    EXPECT_EQ(e.pWorker->GetHeldLoad(), nullptr);
}

// A model saved while the worker waits at the occupied cell stores the load there once the
// cell empties in the reopened model: the waiting worker finds the stock of its line again.
TEST(WorkerLocations, DeliverEmptyLocationWaitingWhenSavedStoresOnceReopened)
{
    SCells e;
    e.Stored("OLD", 2, 2);
    e.Carry("B1");
    e.Queue({"DELIVER_EMPTY_LOCATION, STOCK01, 01-02-02"});
    ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
    e.Step();
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    auto* pStock = dynamic_cast<CGLStock*>(again.FindElementByName("STOCK01"));
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pStock->TakeLoadFromCell(1, 2, 2), nullptr);
    ASSERT_TRUE(RunToIdle(*pWorker));
    const CElementList* pCell = pStock->FindCellList(1, 2, 2);
    ASSERT_NE(pCell, nullptr);
    EXPECT_EQ(Codes(*pCell), Texts{"B1"});
    EXPECT_EQ(pWorker->GetHeldLoad(), nullptr);
}

// A sideways fork lift saved while it works at a device leaves the device, once reopened, with
// its fork on the side of its walking action's last turn: the quarter turn that put its side to
// the device, -90 degrees (fork to 0.6) coming from below the device, +90 (to -0.6) from above.
TEST(WorkerLocations, ASidewaysForkSavedAtTheDeviceLeavesToTheSameSideOnceReopened)
{
    const struct
    {
        float fY, fForkOffset;
    } aSides[] = {{4.0f, 0.6f}, {-4.0f, -0.6f}};
    for (const auto& side : aSides)
    {
        SCOPED_TRACE(side.fY);
        SCells e;
        e.pWorker->SetForm(7);
        auto* pConveyor = new CGLConveyer(6.0f, 0.0f, side.fY, "CV1", 99, &e.doc);
        e.doc.AddElement(pConveyor, true);
        pConveyor->SetLength(4.0f);
        e.Queue({"DELIVER, CV1"});
        e.Step();
        ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK);
        e.pWorker->SetStepFlags(W::STEP_FLAG_SIDEWAYS);
        ASSERT_TRUE(e.RunUntil([&] { return e.pWorker->GetState() == W::ILM_STATE_APPROACH; }));
        CQoremuDoc again;
        W* pWorker = SaveAndReopen(e.doc, again);
        ASSERT_NE(pWorker, nullptr);
        ASSERT_EQ(pWorker->GetState(), W::ILM_STATE_APPROACH);
        ASSERT_TRUE(RunToIdle(*pWorker));
        ASSERT_TRUE(RunToIdle(*e.pWorker));
        for (W* p : {e.pWorker, pWorker})
        {
            EXPECT_EQ(p->GetCarryPose(), 18);
            EXPECT_FLOAT_EQ(p->GetForkOffset(), side.fForkOffset);
        }
    }
}

TEST(WorkerLocations, PickupLocationTakesOneForCountZeroAndTheWholeCellForMinusOne)
{
    struct SCase
    {
        const char* pszLine;
        std::size_t nCarried;
        std::size_t nLeft;
    };
    for (const SCase& c : {SCase{"PICKUP_LOCATION, STOCK01, 01-01-01, 0, D9", 1, 2},
                           SCase{"PICKUP_LOCATION, STOCK01, 01-01-01, -1, D9", 3, 0}})
    {
        SCells e;
        e.pRack->SetAutoPalletGeneration(3);
        for (const char* psz : {"B1", "B2", "B3"})
        {
            CGLBox* p = e.Box(psz);
            ASSERT_TRUE(e.pStock->AddBoxToCellAuto(p, 1, 1, 1, 3));
        }
        e.Queue({c.pszLine});
        // The first sub-step that finds anything carried finds all the command takes.
        ASSERT_TRUE(e.RunUntil([&] { return !e.pWorker->GetWorkList().empty(); })) << c.pszLine;
        EXPECT_EQ(e.pWorker->GetWorkList().size(), c.nCarried) << c.pszLine;
        EXPECT_EQ(e.CellCodes(1, 1).size(), c.nLeft) << c.pszLine;
        for (CGLElement* p : e.pWorker->GetWorkList())
            EXPECT_EQ(p->GetDestination(), "D9");
        EXPECT_TRUE(e.RunToIdle());
    }
}

TEST(WorkerLocations, PickupLocationWaitsAtAnEmptyCellUnlessTestIsOne)
{
    SCells e;
    e.Queue({"PICKUP_LOCATION, STOCK01, 01-03-01, -1, , 0"});
    ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_TRUE(e.AtCell());
    e.Stored("LATE", 3, 1);
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(Codes(e.pWorker->GetWorkList()), Texts{"LATE"});

    SCells f;
    f.Queue({"PICKUP_LOCATION, STOCK01, 01-03-01, -1, , 1"});
    ASSERT_TRUE(f.RunToIdle()) << "Test 1 gives up at an empty cell";
    EXPECT_TRUE(f.pWorker->GetWorkList().empty());
}

// A barcode set before the pick-up is the load's when the pick-up's variables read it, and the
// values asked for at the pick-up are written over it, into the hand or onto the worker alike.
TEST(WorkerLocations, APrePickingBarcodeIsWhatThePickupVariablesReadAndPickupSettingsWin)
{
    for (const char* pszLine :
         {"PICKUP_LOCATION, STOCK01, 01-02-01, 1", "LOAD_LOCATION, STOCK01, 01-02-01"})
    {
        SCOPED_TRACE(pszLine);
        SCells e;
        W& w = *e.pWorker;
        CGLBox* pBox = e.Stored("OLD", 2, 1);
        e.Queue({"SET_BARCODE_PREPIKING, NEW", "GET_INFO_AT_PICKUP, BARCODE, @code", pszLine});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(w.GetVariables().GetString("@code"), "NEW");
        EXPECT_EQ(pBox->GetBarCode(), "NEW");

        SCells f;
        CGLBox* pOther = f.Stored("OLD", 2, 1);
        f.Queue({"SET_BARCODE_PREPIKING, NEW", "SET_INFO_AT_PICKUP, BARCODE, ASKED", pszLine});
        ASSERT_TRUE(f.RunToIdle());
        EXPECT_EQ(pOther->GetBarCode(), "ASKED");
    }
}

TEST(WorkerLocations, LoadLocationTakesTheCellsLoadInHandAndFailsWhenHolding)
{
    SCells e;
    CGLBox* pBox = e.Stored("B1", 4, 3);
    e.Queue({"LOAD_LOCATION, STOCK01, 01-04-03"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(e.pWorker->GetHeldLoad(), pBox);
    EXPECT_TRUE(e.CellCodes(4, 3).empty());
    EXPECT_TRUE(FailsInCells(e, {"LOAD_LOCATION, STOCK01, 01-04-03"})) << "a load in hand";
}

TEST(WorkerLocations, RackLocationCommandsUseTheLocationVariableAndRetryAsTheNextLine)
{
    SCells e;
    W& w = *e.pWorker;
    w.GetVariables().SetString("Location", "01-02-03-STOCK01");
    e.Queue({"PICKUP_RACK_LOCATION, @Location"});
    // The empty cell: the worker leaves it and the same command runs again as the next line.
    e.Step(); // the line starts
    ASSERT_TRUE(e.RunUntil([&] { return !w.GetPendingLines().empty(); }));
    EXPECT_EQ(w.GetPendingLines().front()->GetCommand(), "PICKUP_RACK_LOCATION");
    EXPECT_EQ(w.GetPendingLines().front()->GetStringParam("Location"), "1-2-3");
    EXPECT_EQ(w.GetHeldLoad(), nullptr);
    CGLBox* pBox = e.Stored("B1", 2, 3);
    ASSERT_TRUE(e.RunUntil([&] { return w.GetHeldLoad() != nullptr; }));
    EXPECT_EQ(w.GetHeldLoad(), pBox);
    ASSERT_TRUE(e.RunToIdle());

    // Back into a cell through the cell's arrangement (mode 2 with a pallet made for it).
    e.pRack->SetAutoPalletGeneration(2);
    w.GetVariables().SetString("Location", "01-01-01-STOCK01");
    pBox->SetLocation(1, 1, 1);
    e.Queue({"DELIVER_RACK_LOCATION, @Location"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(w.GetHeldLoad(), nullptr);
    EXPECT_EQ(e.CellCodes(1, 1), Texts{"B1"});
    EXPECT_EQ(pBox->GetDestination(), "01-01-01-STOCK01");

    w.GetVariables().SetString("Location", "01-01-01");
    EXPECT_TRUE(FailsInCells(e, {"PICKUP_RACK_LOCATION, @Location"})) << "no device name";
}

// A Location variable naming the cell 00-00-00 of a stock leaves the choice to the stock: the
// load goes into a free cell at the first arrival.
TEST(WorkerLocations, ARackLocationOfCellZeroGoesIntoTheCellTheStockChooses)
{
    SCells e;
    W& w = *e.pWorker;
    e.pRack->SetAutoPalletGeneration(2);
    e.Stored("OLD", 1, 1);
    CGLBox* pBox = e.Carry("B1");
    w.GetVariables().SetString("Location", "00-00-00-STOCK01");
    e.Queue({"DELIVER_RACK_LOCATION, @Location"});
    e.Step(); // the line starts
    bool bRetried = false;
    ASSERT_TRUE(e.RunUntil(
        [&]
        {
            bRetried = bRetried || !w.GetPendingLines().empty();
            return e.Idle();
        }));
    EXPECT_FALSE(bRetried) << "stored at the first arrival";
    EXPECT_EQ(pBox->GetBank(), 1);
    EXPECT_GT(pBox->GetBay(), 0);
    EXPECT_EQ(e.CellCodes(pBox->GetBay(), pBox->GetLevel()), Texts{"B1"});
    EXPECT_EQ(e.CellCodes(1, 1), Texts{"OLD"});
    EXPECT_TRUE(w.GetWorkList().empty());
}

// With several loads carried, the load that goes into the cell is the top of the stack (the
// last carried): it gets the cell and the destination, and it is stored at the first arrival;
// the loads below stay carried as they were.
TEST(WorkerLocations, ARackLocationDeliveryOfSeveralCarriedLoadsStoresTheTopOneAtOnce)
{
    SCells e;
    W& w = *e.pWorker;
    e.pRack->SetAutoPalletGeneration(2);
    CGLBox* pBelow = e.Carry("B1");
    pBelow->SetDestination("KEPT");
    CGLBox* pTop = e.Carry("B2");
    w.GetVariables().SetString("Location", "01-02-02-STOCK01");
    e.Queue({"DELIVER_RACK_LOCATION, @Location"});
    e.Step(); // the line starts
    bool bRetried = false;
    ASSERT_TRUE(e.RunUntil(
        [&]
        {
            bRetried = bRetried || !w.GetPendingLines().empty();
            return e.Idle();
        }));
    EXPECT_FALSE(bRetried) << "stored at the first arrival";
    EXPECT_EQ(e.CellCodes(2, 2), Texts{"B2"});
    EXPECT_EQ(pTop->GetDestination(), "01-02-02-STOCK01");
    EXPECT_EQ(Codes(w.GetWorkList()), Texts{"B1"});
    EXPECT_EQ(pBelow->GetDestination(), "KEPT");
    EXPECT_EQ(pBelow->GetBay(), 0);
}

// A load that leaves the worker at a cell leaves the loads still carried standing from the floor
// up, and the next load is carried on top of them: the rack-location delivery takes the top of
// two boxes, the empty-cell delivery the bottom one, the cart release the cart in hand.
TEST(WorkerLocations, LoadsStillCarriedAfterACellDeliveryStandFromTheFloorUp)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszLeft; // the box still carried afterwards
    };
    for (const SCase& c : {SCase{"DELIVER_RACK_LOCATION, @Location", "B1"},
                           SCase{"DELIVER_EMPTY_LOCATION, STOCK01, 01-02-02", "B2"},
                           SCase{"RELEASE_CART_LOCATION", "B1"}})
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        W& w = *e.pWorker;
        e.pRack->SetAutoPalletGeneration(2);
        w.AddBox(e.Box("B1"));
        if (std::string(c.pszLine) == "RELEASE_CART_LOCATION")
        {
            w.GiveLoad(e.Box("CART"), 1);
            auto pLine = std::make_unique<CMessage>();
            pLine->SetCommand(c.pszLine);
            pLine->SetStringParam("Device", "STOCK01");
            pLine->SetStringParam("Floor", "01-02-01");
            w.ReceiveTransportInstruction(std::move(pLine));
        }
        else
        {
            w.AddBox(e.Box("B2"));
            w.GetVariables().SetString("Location", "01-02-02-STOCK01");
            e.Queue({c.pszLine});
        }
        ASSERT_TRUE(e.RunToIdle());
        ASSERT_EQ(Codes(w.GetWorkList()), Texts{c.pszLeft});
        CGLElement* pLeft = w.GetWorkList().front();
        EXPECT_EQ(pLeft->GetPositionZ(), 0.0f);
        EXPECT_FLOAT_EQ(w.GetCarriedStackHeight(), pLeft->GetHeight());
        CGLBox* pNext = e.Box("B3");
        ASSERT_EQ(w.AddBox(pNext), 1);
        EXPECT_FLOAT_EQ(pNext->GetPositionZ(), pLeft->GetHeight()) << "on top of the one left";
    }
}

TEST(WorkerLocations, GotoLocationWaitsUntilTheCellCanTakeOrGive)
{
    SCells e;
    CGLBox* pFull = e.Stored("FULL", 1, 2);
    e.Queue({"GOTO_LOCATION, STOCK01, 01-01-02, Input"});
    ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_TRUE(e.AtCell()) << "a full cell takes nothing";
    EXPECT_EQ(e.pStock->TakeLoadFromCell(1, 1, 2), pFull);
    ASSERT_TRUE(e.RunToIdle());

    e.Queue({"GOTO_LOCATION, STOCK01, 01-01-02, Output"});
    ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_TRUE(e.AtCell()) << "an empty cell gives nothing";
    e.Stored("NEW", 1, 2);
    EXPECT_TRUE(e.RunToIdle());
}

// The worker sent to a stock cell names it by the cell, its rack, the name the rack is known by
// (its own name when it has no other) and, at a flow rack, how the lane is worked: "F" from the
// front (picking, or a rack that works both ends at its back), "B" from the back. Under that name
// it asks the stock for access at the cell.
TEST(WorkerLocations, ACellWalkNamesTheCellItsRackAndTheSideOfAFlowLane)
{
    struct SCase
    {
        const char* pszName;
        int nFlowMode; // -1: a plain rack
        const char* pszAlias;
        const char* pszInOut;
        const char* pszFlow;
    };
    for (const SCase& c : {
             SCase{"plain rack", -1, "", "Input", ""},
             SCase{"plain rack known by another name", -1, "AISLE_A", "Output", ""},
             SCase{"flow lane filled", 1, "", "Input", "B"},
             SCase{"flow lane picked", 1, "", "Output", "F"},
             SCase{"flow lane worked at its back", 2, "", "Input", "F"},
         })
    {
        SCOPED_TRACE(c.pszName);
        SCells e;
        CGLStock* pStock = e.pStock;
        CGLRack* pRack = e.pRack;
        if (c.nFlowMode >= 0)
        {
            auto* pFlow = new CGLStockOfFlowRack(0.0f, 0.0f, 0.0f, "FLOW", ++e.nNumber, &e.doc);
            e.doc.AddElement(pFlow, true);
            pFlow->SetFlowRackMode(c.nFlowMode);
            pFlow->SetRackBayCount(4);
            pFlow->SetRackLevelCount(3);
            pFlow->ValidateParameters();
            pRack = AddFlowRackToStock(pFlow);
            ASSERT_NE(pRack, nullptr);
            pStock = pFlow;
        }
        pRack->SetGroupName(c.pszAlias);
        e.Queue({"GOTO_LOCATION, " + pStock->GetName() + ", 01-02-01, " + c.pszInOut});
        e.Step();
        ASSERT_FALSE(e.Idle()) << "on its way to the cell";
        const std::string strKnownBy = *c.pszAlias != '\0' ? c.pszAlias : pRack->GetName();
        EXPECT_EQ(e.pWorker->GetStatusText(W::TEXT_ACCESS_NAME),
                  "1-2-1|" + pRack->GetName() + "|" + strKnownBy + "|" + c.pszFlow);
    }
}

// A walk to the cell 00-00-00 of a stock goes to the cell the stock chooses; a walk stores
// nothing, so it leaves every cell as free as it found it for the deliveries that follow.
TEST(WorkerLocations, GotoLocationToCellZeroWalksToTheStocksCellAndReservesNone)
{
    for (const char* pszKeyword : {"GOTO_LOCATION", "CHECK_LOCATION"})
    {
        SCells e;
        const std::string strLine = std::string(pszKeyword) == "GOTO_LOCATION"
                                        ? "GOTO_LOCATION, STOCK01, 00-00-00, Input"
                                        : "CHECK_LOCATION, STOCK01, 00-00-00, , Input";
        e.Queue({strLine});
        int anCell[3] = {};
        ASSERT_TRUE(e.RunUntil(
            [&]
            {
                if (e.pWorker->GetWorkCell()[0] != 0)
                    std::copy_n(e.pWorker->GetWorkCell(), 3, anCell);
                return e.Idle();
            }))
            << pszKeyword;
        EXPECT_EQ(anCell[0], 1) << pszKeyword;
        EXPECT_GT(anCell[1], 0) << pszKeyword;
        EXPECT_GT(anCell[2], 0) << pszKeyword;
        for (int nBay = 1; nBay <= 4; ++nBay)
            for (int nLevel = 1; nLevel <= 3; ++nLevel)
                EXPECT_EQ(e.pStock->GetRackCellState(1, nBay, nLevel), 1)
                    << pszKeyword << " " << nBay << "-" << nLevel;
    }
}

TEST(WorkerLocations, UnloadLocationStoresTheCurrentWorkAtTheCellTheStockChose)
{
    SCells e;
    e.Stored("OLD", 1, 1);
    CGLBox* pBox = e.Carry("B1");
    e.Queue({"UNLOAD_LOCATION, STOCK01"});
    ASSERT_TRUE(e.RunToIdle());
    ASSERT_GT(pBox->GetBay(), 0);
    EXPECT_FALSE(pBox->GetBay() == 1 && pBox->GetLevel() == 1) << "not the occupied cell";
    EXPECT_EQ(e.CellCodes(pBox->GetBay(), pBox->GetLevel()), Texts{"B1"});
    EXPECT_TRUE(e.pWorker->GetWorkList().empty());
}

// UNLOAD_LOCATION names the cell: a linear track system takes the load through its own cell
// operation there (its banks counted from its first bank); a cell outside its banks refuses the
// load, which the worker keeps in hand while it waits at the cell.
TEST(WorkerLocations, UnloadLocationStoresIntoTheNamedCellOfALinearTrackSystem)
{
    struct SCase
    {
        const char* pszLine;
        int nBank, nBay, nLevel; // where the load is stored; bank 0: refused
    };
    for (const SCase& c :
         {SCase{"UNLOAD_LOCATION, LTS_1, 04-02-03", 4, 2, 3},
          SCase{"UNLOAD_LOCATION_WITH_TIME_LOG, LTS_1, 03-05-01, 0, 7, IN", 3, 5, 1},
          SCase{"UNLOAD_LOCATION, LTS_1, 05-01-01", 0, 0, 0}})
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        auto* pSystem = new CGLLinearTrackSystem;
        pSystem->m_strName = "LTS_1";
        pSystem->SetDocument(&e.doc);
        e.doc.AddElement(pSystem, true);
        pSystem->SetFirstBank(3);
        CGLBox* pBox = e.Carry("B1");
        e.Queue({c.pszLine});
        if (c.nBank == 0)
        {
            ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
            for (int i = 0; i < 5; ++i)
                e.Step();
            EXPECT_TRUE(e.AtCell()) << "waits with the load";
            EXPECT_EQ(e.pWorker->GetHeldLoad(), pBox);
            EXPECT_TRUE(pSystem->GetRackList(1).empty());
            EXPECT_TRUE(pSystem->GetRackList(2).empty());
            continue;
        }
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pSystem->GetLoadAtGlobal(c.nBank, c.nBay, c.nLevel), pBox);
        EXPECT_EQ(e.pWorker->GetHeldLoad(), nullptr);
        EXPECT_TRUE(e.pWorker->GetWorkList().empty());
    }
}

// A storage-system crane's cell is worked at the station in it: the worker sent to a cell of a
// flow rack walks to the output end of the cell's chute, standing off from it as at any output
// side, and puts the load into it; a cell without a station (above the flow racks) starts no walk.
TEST(WorkerLocations, AWorkerSentToAStorageCranesCellWalksToTheCellsStation)
{
    struct SCase
    {
        const char* pszLine;
        int nBank, nBay, nLevel; // the crane's own cell of the line; level 5 holds no station
    };
    for (const SCase& c : {SCase{"UNLOAD_LOCATION, GYRD_1, 04-03-02", 2, 3, 2},
                           SCase{"UNLOAD_LOCATION, GYRD_1, 03-07-01", 1, 7, 1},
                           SCase{"UNLOAD_LOCATION, GYRD_1, 03-07-05", 1, 7, 5}})
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        auto* pCrane = new CGLGyrdCrane;
        pCrane->m_strName = "GYRD_1";
        pCrane->SetDocument(&e.doc);
        e.doc.AddElement(pCrane, true);
        pCrane->SetPosition(20.0f, 0.0f, 0.0f);
        pCrane->SetFirstBank(3);
        pCrane->SetFlowRackMode(1);
        ASSERT_EQ(pCrane->BuildFlowRacks(), 1);
        e.pWorker->SetPosition(10.0f, 0.0f, -5.0f);
        CGLBox* pBox = e.Carry("B1");
        e.Queue({c.pszLine});
        auto* pChute = dynamic_cast<CGLShootConveyer*>(pCrane->GetCell(c.nBank, c.nBay, c.nLevel));
        if (pChute == nullptr)
        {
            for (int i = 0; i < 20; ++i)
                e.Step();
            EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_PREPARE) << "no walk started";
            EXPECT_FLOAT_EQ(e.pWorker->GetPositionX(), 10.0f);
            EXPECT_FLOAT_EQ(e.pWorker->GetPositionY(), -5.0f);
            EXPECT_EQ(e.pWorker->GetWorkList().size(), 1u);
            continue;
        }
        ASSERT_TRUE(e.RunToIdle());
        // The chute's output point, and the point the worker faces there.
        float x = 0, h = 0, y = 0, fx = 0, fh = 0, fy = 0;
        pChute->GetOutletEnd(0, &x, &h, &y);
        pChute->GetLabelPosition2(&fx, &fh, &fy);
        const float wx = e.pWorker->GetPositionX(), wy = e.pWorker->GetPositionY();
        EXPECT_NEAR(std::hypot(wx - x, wy - y), 0.2, 0.02)
            << "a worker's stand-off of 0.2 m from the chute's output end";
        EXPECT_GT(std::hypot(wx - fx, wy - fy), std::hypot(x - fx, y - fy))
            << "beyond the end, away from the chute";
        EXPECT_EQ(pBox->GetParentDevice(), pChute);
        EXPECT_TRUE(e.pWorker->GetWorkList().empty());
    }
}

// A cell line, once started, carries its cell as Bank, Bay and Level and the worker keeps it as
// its cell in work; a load brought there takes the cell, a cell to fetch from changes no load.
TEST(WorkerLocations, ACellLineKeepsItsCellInTheLineAndInTheWorker)
{
    struct SCase
    {
        const char* pszLine;
        int nBay, nLevel;
        bool bCarried;
    };
    for (const SCase& c : {SCase{"DELIVER_LOCATION, STOCK01, 01-03-02", 3, 2, true},
                           SCase{"PICKUP_LOCATION, STOCK01, 01-02-01, 0", 2, 1, false}})
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        CGLBox* pBox = e.Carry("B1");
        pBox->SetLocation(0, 4, 4);
        e.Queue({c.pszLine});
        e.Step();
        // The started walk keeps the line to start it again.
        const CMessage* pLine = e.pWorker->GetResearchParam().m_pLine;
        ASSERT_NE(pLine, nullptr);
        EXPECT_EQ(pLine->GetIntParam("Bank"), 1);
        EXPECT_EQ(pLine->GetIntParam("Bay"), c.nBay);
        EXPECT_EQ(pLine->GetIntParam("Level"), c.nLevel);
        const int* pCell = e.pWorker->GetWorkCell();
        EXPECT_EQ(std::vector<int>(pCell, pCell + 3), (std::vector<int>{1, c.nBay, c.nLevel}));
        const std::vector<int> location = {pBox->GetBank(), pBox->GetBay(), pBox->GetLevel()};
        EXPECT_EQ(location, c.bCarried ? (std::vector<int>{1, c.nBay, c.nLevel})
                                       : (std::vector<int>{0, 4, 4}));
    }
}

TEST(WorkerQueries, AnswersGoIntoVariablesAndTheNextLineRunsInTheSameSubStep)
{
    SCells e;
    W& w = *e.pWorker;
    CParametersOfILM& vars = w.GetVariables();
    e.pStock->SetFloorField(1); // the second floor
    auto* pInfo = new CPickingInfo;
    pInfo->m_strLocation = "01020304";
    pInfo->m_nPickingCount = 12;
    auto* pList = new CObList;
    pList->AddTail(pInfo);
    w.SetListVariable("@LIST", pList);
    e.Queue({"ASK_DELIVER, S", "GET_FLOOR, STOCK01, @FLOOR", "GET_LIST_COUNT, @LIST, @N",
             "GET_HEAD_PICKING_INFO_LIST, @LIST, @HEAD",
             "GET_ITEM_FROM_PICKING_INFO, PickingCount, @HEAD, @COUNT",
             "GET_ITEM_FROM_PICKING_INFO, NLocation, @HEAD, @LOC", "NEW_PICKING_RESULT_LIST, @R"});
    e.Step();
    EXPECT_TRUE(e.Idle()) << "every query ran in one sub-step";
    EXPECT_EQ(vars.GetString("@FLOOR"), "2F");
    EXPECT_EQ(vars.GetInt("@N"), 1);
    EXPECT_EQ(vars.GetInt("@COUNT"), 12);
    EXPECT_EQ(vars.GetString("@LOC"), "01020304");
    auto* pHead = dynamic_cast<CPickingInfo*>(vars.GetList("@HEAD"));
    ASSERT_NE(pHead, nullptr);
    EXPECT_NE(pHead, pInfo) << "a copy";
    pHead->m_nPickingCount = 99;
    EXPECT_EQ(pInfo->m_nPickingCount, 12);
    EXPECT_EQ(pList->GetCount(), 1u) << "the list keeps its record";
    auto* pResults = dynamic_cast<CObList*>(vars.GetList("@R"));
    ASSERT_NE(pResults, nullptr);
    EXPECT_TRUE(pResults->IsEmpty());
}

// An output written without "@" or "%" is the name of the variable for most queries; the ones
// that store only into a variable reference (GET_LIST_COUNT's Count, GET_PALLET_ID) store
// nothing then. A pallet code that converts to no entry still gives its code; the entry device
// and location stay as they were.
TEST(WorkerQueries, OutputsAsWrittenAndACodeWithoutAnEntry)
{
    SCells e;
    W& w = *e.pWorker;
    CParametersOfILM& vars = w.GetVariables();
    e.pStock->SetFloorField(1); // the second floor
    w.SetListVariable("@LIST", new CObList);
    auto* pPallet = new CGLPalletOfBara(0, 0, 0, "PB", 90, &e.doc, nullptr);
    pPallet->SetDocument(&e.doc);
    e.doc.AddElement(pPallet, true);
    pPallet->SetLocationCode("0102");
    pPallet->SetBarCode("PB1");
    w.GetWorkList().push_back(pPallet);
    pPallet->SetParentDevice(&w);
    vars.SetString("@DEV", "KEPT");
    vars.SetString("@LOC", "KEPT");
    e.Queue({"GET_FLOOR, STOCK01, PLAIN_FLOOR", "GET_LIST_COUNT, @LIST, PLAIN_COUNT",
             "GET_PALLET_ID, PLAIN_ID", "GET_ENTRY_LOCATION_FROM_PALLET, @NL, @DEV, @LOC"});
    e.Step();
    EXPECT_TRUE(e.Idle());
    EXPECT_TRUE(e.messages.GetMessages().empty());
    EXPECT_EQ(vars.GetString("PLAIN_FLOOR"), "2F");
    std::vector<std::string> names;
    vars.GetNames(names);
    EXPECT_EQ(std::count(names.begin(), names.end(), "PLAIN_COUNT"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "PLAIN_ID"), 0);
    EXPECT_EQ(vars.GetString("@NL"), "0102");
    EXPECT_EQ(vars.GetString("@DEV"), "KEPT");
    EXPECT_EQ(vars.GetString("@LOC"), "KEPT");
}

// The carried load's name and TRUE go only into variable references; a new empty list or label
// record replaces what its variable held, under the name as written. A record answer whose
// output is left out of the line fails it and the list stays as it was.
TEST(WorkerQueries, ChildDeviceNamesTheLoadAndNewObjectsReplaceTheVariables)
{
    SCells e;
    W& w = *e.pWorker;
    CParametersOfILM& vars = w.GetVariables();
    e.Carry("B1");
    w.SetListVariable("@HELD", new CPickingInfo);
    e.Queue({"GET_CHILD_DEVICE, @C, @S", "GET_CHILD_DEVICE, PLAIN_C, PLAIN_S",
             "NEW_LABEL_INFO_LIST, @HELD", "GET_LIST_COUNT, @HELD, @N",
             "NEW_LABEL_INFO_OF_ONE_HOME, @HOME", "NEW_PICKING_RESULT_LIST, RESULTS"});
    e.Step();
    EXPECT_TRUE(e.Idle()) << "every line ran in one sub-step";
    EXPECT_TRUE(e.messages.GetMessages().empty());
    EXPECT_EQ(vars.GetString("@C"), "BOX_B1");
    EXPECT_TRUE(vars.GetBool("@S"));
    Texts names;
    vars.GetNames(names);
    EXPECT_EQ(std::count(names.begin(), names.end(), "PLAIN_C"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "PLAIN_S"), 0);
    auto* pHeld = dynamic_cast<CObList*>(vars.GetList("@HELD"));
    ASSERT_NE(pHeld, nullptr) << "the record gave way to a list";
    EXPECT_TRUE(pHeld->IsEmpty());
    EXPECT_EQ(vars.GetInt("@N"), 0);
    EXPECT_NE(dynamic_cast<CLabelInfoOfOneHome*>(vars.GetList("@HOME")), nullptr);
    auto* pResults = dynamic_cast<CObList*>(vars.GetList("RESULTS"));
    ASSERT_NE(pResults, nullptr);
    EXPECT_TRUE(pResults->IsEmpty());

    auto* pRecords = new CObList;
    pRecords->AddTail(new CPickingInfo);
    w.SetListVariable("@LIST", pRecords);
    EXPECT_TRUE(FailsInCells(e, {"GET_HEAD_PICKING_INFO_LIST, @LIST"}));
    EXPECT_EQ(vars.GetList("@LIST"), pRecords);
    EXPECT_EQ(pRecords->GetCount(), 1u);
}

// Wrong items, kinds and missing loads fail the line; without a pallet of loose goods carried
// the location prompt is not even shown.
TEST(WorkerQueries, WrongItemsAndKindsFailTheLine)
{
    for (const std::string strLine :
         {"GET_ITEM_FROM_PICKING_INFO, STOCK_COUNT, @HEAD, @V", "GET_LIST_COUNT, @HEAD, @N",
          "GET_FLOOR, NOWHERE, @F", "GET_PALLET_ID, @ID", "GET_CHILD_DEVICE, @C, @S",
          "GET_ENTRY_LOCATION_FROM_PALLET, @NL, @DEV, @LOC", "EDIT_LOCATION, @NL, @DEV, @LOC"})
    {
        SCells e;
        e.pWorker->SetListVariable("@HEAD", new CPickingInfo);
        EXPECT_TRUE(FailsInCells(e, {strLine})) << strLine;
        for (const SRecordedMessage& m : e.messages.GetMessages())
            EXPECT_NE(m.m_kind, SRecordedMessage::prompt) << strLine;
    }
}

TEST(WorkerQueries, EntryLocationsOfThePalletsCodeAndTheEditedCode)
{
    struct SCase
    {
        const char* pszCode;
        const char* pszDevice;
        const char* pszLocation;
    };
    for (const SCase& c :
         {SCase{"01020304", "STOCK01", "02-03-04"}, SCase{"00000000", "ROUND_ROBIN_01", "0-0-0"}})
    {
        SCells e;
        W& w = *e.pWorker;
        auto* pPallet = new CGLPalletOfBara(0, 0, 0, "PB", 90, &e.doc, nullptr);
        pPallet->SetDocument(&e.doc);
        e.doc.AddElement(pPallet, true);
        pPallet->SetLocationCode(c.pszCode);
        w.GetWorkList().push_back(pPallet);
        pPallet->SetParentDevice(&w);
        e.Queue({"GET_ENTRY_LOCATION_FROM_PALLET, @NL, @DEV, @LOC", "GET_PALLET_ID, @ID"});
        e.Step();
        EXPECT_EQ(w.GetVariables().GetString("@NL"), c.pszCode);
        EXPECT_EQ(w.GetVariables().GetString("@DEV"), c.pszDevice);
        EXPECT_EQ(w.GetVariables().GetString("@LOC"), c.pszLocation);
    }

    // The location prompt: the answered code becomes the pallet's location; a cancel changes
    // nothing.
    SCells e;
    W& w = *e.pWorker;
    auto* pPallet = new CGLPalletOfBara(0, 0, 0, "PB", 90, &e.doc, nullptr);
    pPallet->SetDocument(&e.doc);
    e.doc.AddElement(pPallet, true);
    pPallet->SetLocationCode("01010101");
    w.GetWorkList().push_back(pPallet);
    pPallet->SetParentDevice(&w);
    w.GetVariables().SetString("@NL", "01010101");
    e.messages.QueuePromptAnswer(false, "09090909");
    e.messages.QueuePromptAnswer(true, "05060708");
    e.Queue({"EDIT_LOCATION, @NL, @DEV, @LOC"});
    e.Step();
    EXPECT_EQ(pPallet->GetLocationCode(), "01010101") << "cancelled";
    e.Queue({"EDIT_LOCATION, @NL, @DEV, @LOC"});
    e.Step();
    EXPECT_EQ(pPallet->GetLocationCode(), "05060708");
    EXPECT_EQ(w.GetVariables().GetString("@NL"), "05060708");
    EXPECT_EQ(w.GetVariables().GetString("@DEV"), "STOCK05");
    EXPECT_EQ(w.GetVariables().GetString("@LOC"), "06-07-08");
    EXPECT_EQ(pPallet->GetBank(), 6);
    EXPECT_EQ(pPallet->GetBay(), 7);
    EXPECT_EQ(pPallet->GetLevel(), 8);
}

TEST(WorkerQueries, DeliverDeviceWithoutRoomAnswersFalse)
{
    SCells e;
    W& w = *e.pWorker;
    auto* pRoundRobin = new CGLRoundRobinDeliveryDevice;
    pRoundRobin->m_strName = "RR";
    pRoundRobin->SetDocument(&e.doc);
    e.doc.AddElement(pRoundRobin, true);
    e.Carry("B1");
    w.GetVariables().SetString("@OUT", "KEPT");
    w.GetVariables().SetBool("@OK", true);
    e.Queue({"GET_DELIVER_DEVICE, RR, @OUT, , @OK"});
    e.Step();
    EXPECT_FALSE(w.GetVariables().GetBool("@OK"));
    EXPECT_EQ(w.GetVariables().GetString("@OUT"), "KEPT");
}

TEST(WorkerStockPick, CartonsOfARecordMergeAndShortagesFollowTheMode)
{
    struct SCase
    {
        const char* pszName;
        std::vector<int> cartons; // pieces of product P in the cell, in order
        int nCount;               // PICKING_COUNT
        const char* pszMode;
        int nShortage;
        int nCartonPieces; // -1: no carton output
        int nPicked;
        std::size_t nRequests;
    };
    for (const SCase& c : {
             SCase{"two cartons make one", {6, 4}, 10, "", 0, 10, 10, 0},
             SCase{"made up", {6, 4}, 12, "AUTO_GEN", 1, 12, 10, 0},
             SCase{"asked for", {6, 4}, 12, "JOB_REQUEST", 1, 10, 10, 1},
             SCase{"asked for and made up", {6, 4}, 12, "JOB_REQUEST_AND_AUTO_GEN", 1, 12, 10, 1},
             SCase{"empty cell", {}, 5, "JOB_REQUEST", 1, -1, 0, 1},
             SCase{"made from nothing", {}, 5, "AUTO_GEN", 1, 5, 0, 0},
             SCase{"nothing wanted", {6}, 0, "AUTO_GEN", 0, -1, 0, 0},
         })
    {
        SCells e;
        W& w = *e.pWorker;
        std::vector<CGLBoxOfCarton*> stored;
        for (int nPieces : c.cartons)
        {
            auto* p = new CGLBoxOfCarton(0, 0, 0, "C" + std::to_string(stored.size()), "c",
                                         ++e.nNumber, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
            p->SetDocument(&e.doc);
            e.doc.AddElement(p, true);
            p->SetProductCode("P");
            p->SetQuantity(nPieces);
            int bMerged = 0;
            ASSERT_EQ(e.pRack->AddBoxToCell(p, 1, 1, &bMerged), 1);
            stored.push_back(p);
        }
        w.SetWorkCell(1, 1, 1);
        w.SetStatusText(15, c.pszMode);
        CObList list;
        auto* pRecord = new CPickingInfo;
        pRecord->m_strLocation = "01-01-01";
        pRecord->m_strProductCode = "P";
        pRecord->m_nPickingCount = c.nCount;
        pRecord->m_nStockCount = 10;
        pRecord->m_nOuterCount = 3;
        pRecord->m_strKubun1 = "K1";
        list.AddTail(pRecord);
        CElementList picked;
        CObList results, requests;
        int nShortage = 0;
        EXPECT_EQ(
            PickFromStockRecords(w, *e.pStock, 0.0f, list, picked, results, nShortage, requests),
            1);
        EXPECT_EQ(nShortage, c.nShortage) << c.pszName;
        if (c.nCartonPieces < 0)
            EXPECT_TRUE(picked.empty()) << c.pszName;
        else
        {
            ASSERT_EQ(picked.size(), 1u) << c.pszName;
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(picked.front());
            ASSERT_NE(pCarton, nullptr);
            EXPECT_EQ(pCarton->GetQuantity(), c.nCartonPieces) << c.pszName;
            EXPECT_EQ(pCarton->GetProductCode(), "P") << c.pszName;
            EXPECT_EQ(pCarton->GetAttributeText(0), "K1");
        }
        ASSERT_EQ(results.GetCount(), 1u);
        auto* pResult = dynamic_cast<CPickingResultInfo*>(results.GetHead());
        ASSERT_NE(pResult, nullptr);
        EXPECT_EQ(pResult->m_nValue1, c.nCount);
        EXPECT_EQ(pResult->m_nValue2, c.nPicked) << c.pszName;
        EXPECT_EQ(pResult->m_nValue3, 10 - c.nPicked);
        EXPECT_EQ(requests.GetCount(), c.nRequests) << c.pszName;
        if (std::string(c.pszName) == "two cartons make one")
        {
            EXPECT_EQ(e.doc.FindElementByName("C1"), nullptr) << "the second carton left";
            EXPECT_EQ(e.CellCodes(1, 1).size(), 0u);
        }
        if (std::string(c.pszName) == "asked for")
        {
            auto* pRow = dynamic_cast<CStringArray*>(requests.GetHead());
            ASSERT_NE(pRow, nullptr);
            ASSERT_EQ(pRow->m_aTexts.size(), 26u);
            EXPECT_EQ(pRow->m_aTexts[25], "2");
            EXPECT_EQ(pRow->m_aTexts[24], "0") << "3 - ceil(10 / 4)";
            EXPECT_EQ(pRow->m_aTexts[8], "P");
            EXPECT_EQ(pRow->m_aTexts[9], "12");
        }
        for (CObject* p : requests)
            delete p;
        for (CObject* p : results)
            delete p;
        for (CObject* p : list)
            delete p;
    }
}

// A short pick traces the worker's time-log prefix with the request record's log and case
// columns, the product and the pieces missing, at the moment of the sub-step it happens in;
// without a prefix nothing is traced.
TEST(WorkerStockPick, AShortPickTracesTheMissingPiecesAtItsMoment)
{
    struct CTracing : W
    {
        void Trace(int nSeverity, int nKind, const std::string& strText, double dTime) override
        {
            traces.push_back({nSeverity, nKind, strText, dTime});
        }
        struct STraced
        {
            int nSeverity, nKind;
            std::string strText;
            double dTime;
        };
        std::vector<STraced> traces;
    };
    for (const char* pszPrefix : {"LOG1", ""})
    {
        SCOPED_TRACE(pszPrefix);
        SCells e;
        auto* pWorker = new CTracing;
        pWorker->m_strName = "TRACER";
        pWorker->m_pDocument = &e.doc;
        e.doc.AddElement(pWorker, true);
        pWorker->SetForm(0);
        pWorker->ResetForRun();
        pWorker->TransferStep(0.5f, 0, nullptr); // an idle sub-step of 0.5 s
        auto* p =
            new CGLBoxOfCarton(0, 0, 0, "C6", "c", ++e.nNumber, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        p->SetDocument(&e.doc);
        e.doc.AddElement(p, true);
        p->SetProductCode("P");
        p->SetQuantity(6);
        int bMerged = 0;
        ASSERT_EQ(e.pRack->AddBoxToCell(p, 1, 1, &bMerged), 1);
        pWorker->SetWorkCell(1, 1, 1);
        pWorker->SetStatusText(33, pszPrefix);
        pWorker->SetStatusText(16, "@BF");
        auto* pRow = new CStringArray;
        pRow->m_aTexts.resize(26);
        pRow->m_aTexts[0] = "CASE9";
        pRow->m_aTexts[4] = "L4";
        pRow->m_aTexts[25] = "8";
        pWorker->GetVariables().SetList("@BF", pRow);
        CObList list;
        auto* pRecord = new CPickingInfo;
        pRecord->m_strProductCode = "P";
        pRecord->m_nPickingCount = 8;
        list.AddTail(pRecord);
        CElementList picked;
        CObList results, requests;
        int nShortage = 0;
        PickFromStockRecords(*pWorker, *e.pStock, 0.2f, list, picked, results, nShortage, requests);
        EXPECT_EQ(nShortage, 1);
        if (*pszPrefix == '\0')
        {
            EXPECT_TRUE(pWorker->traces.empty());
        }
        else
        {
            ASSERT_EQ(pWorker->traces.size(), 1u);
            EXPECT_EQ(pWorker->traces[0].nSeverity, 0);
            EXPECT_EQ(pWorker->traces[0].nKind, 4);
            EXPECT_EQ(pWorker->traces[0].strText, "LOG1,L4,CASE9,P,2");
            EXPECT_NEAR(pWorker->traces[0].dTime, 0.3, 1e-6);
        }
        for (CObject* pObject : results)
            delete pObject;
        delete pRecord;
    }
}

namespace
{
// Cartons of product P, C6 of 6 pieces and C4 of 4, in the cell 01-02-01 of the fixture's rack.
void PutCartonsOfSixAndFour(SCells& e)
{
    for (int nPieces : {6, 4})
    {
        auto* p = new CGLBoxOfCarton(0, 0, 0, "C" + std::to_string(nPieces), "c", ++e.nNumber, 0.3f,
                                     0.2f, 0.3f, 1, 0, 0, nullptr);
        p->SetDocument(&e.doc);
        e.doc.AddElement(p, true);
        p->SetProductCode("P");
        p->SetQuantity(nPieces);
        int bMerged = 0;
        ASSERT_EQ(e.pRack->AddBoxToCell(p, 2, 1, &bMerged), 1);
    }
}
} // namespace

// A PICKUP_STOCK_EX1 line picks its list's record out of the cell it names: a count the first
// carton does not fill is made up from the next carton, never more than the record asks for,
// and the rest stays in the cell. A request record (BFRecord) with a shortage column sets the
// count to pick from that column. A stock that reports shortages keeps what a cell lacked.
TEST(WorkerStockPick, APickupStockLinePicksTheRecordsCountFromTheCell)
{
    struct SCase
    {
        const char* pszName;
        int nCount;        // PICKING_COUNT
        const char* pszBF; // the request record's column 25, or none
        const char* pszMode;
        int nCartonPieces; // the carton the worker ends with
        int nPicked;
        int nLeftInCell;
        int nStockPickCount;
        int nReported; // the shortage a stock that reports shortages keeps for the cell
    };
    for (const SCase& c : {
             SCase{"part of the second carton", 8, nullptr, "", 8, 8, 2, 0, 0},
             SCase{"the record's column wins", 12, "7", "", 7, 7, 3, 7, 0},
             SCase{"short with no mode", 13, nullptr, "", 10, 10, 0, 0, 3},
         })
    {
        SCOPED_TRACE(c.pszName);
        SCells e;
        W& w = *e.pWorker;
        e.pStock->SetMissingProductMode(1);
        PutCartonsOfSixAndFour(e);
        if (HasFatalFailure())
            return;
        auto* pList = new CObList;
        auto* pRecord = new CPickingInfo;
        pRecord->m_strLocation = "01-02-01";
        pRecord->m_strProductCode = "P";
        pRecord->m_nPickingCount = c.nCount;
        pRecord->m_nStockCount = 10;
        pRecord->m_nOuterCount = 1;
        pRecord->m_strShiwakeCode = "S9";
        pList->AddTail(pRecord);
        w.GetVariables().SetList("@LIST", pList);
        if (c.pszBF != nullptr)
        {
            auto* pRow = new CStringArray;
            pRow->m_aTexts.resize(26);
            pRow->m_aTexts[25] = c.pszBF;
            w.GetVariables().SetList("@BF", pRow);
        }
        e.Queue({std::string("PICKUP_STOCK_EX1, STOCK01, 01-02-01, BARA, 0, , @LIST, @RESULT, , ") +
                 ", , , , , , , , , , " + c.pszMode + ", @BF"});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_TRUE(e.messages.GetMessages().empty());
        // One outer case a record: the worker packs the picked carton whole into one case.
        int nCartons = 0, nPieces = 0;
        std::string strAssort;
        std::function<void(const CElementList&)> gather = [&](const CElementList& loads)
        {
            for (CGLElement* pLoad : loads)
                if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
                {
                    ++nCartons;
                    nPieces += pCarton->GetQuantity();
                    strAssort = pCarton->GetAssortCode();
                }
                else
                {
                    gather(pLoad->GetWorkList());
                    gather(pLoad->GetWorkList2());
                }
        };
        gather(w.GetWorkList());
        EXPECT_EQ(nCartons, 1);
        EXPECT_EQ(nPieces, c.nCartonPieces);
        EXPECT_EQ(strAssort, "S9");
        int nInCell = 0;
        if (const CElementList* pCell = e.Cell(2, 1))
            for (CGLElement* pLoad : *pCell)
                if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
                    nInCell += pCarton->GetQuantity();
        EXPECT_EQ(nInCell, c.nLeftInCell);
        EXPECT_EQ(w.GetStockPickCount(), c.nStockPickCount);
        int nReported = 0;
        e.pStock->GetMissingProduct(1, 2, 1, "P", &nReported);
        EXPECT_EQ(nReported, c.nReported);
        auto* pResults = dynamic_cast<CObList*>(w.GetVariables().GetList("@RESULT"));
        ASSERT_NE(pResults, nullptr);
        ASSERT_EQ(pResults->GetCount(), 1u);
        auto* pResult = dynamic_cast<CPickingResultInfo*>(pResults->GetHead());
        ASSERT_NE(pResult, nullptr);
        EXPECT_EQ(pResult->m_strText1, "01-02-01");
        EXPECT_EQ(pResult->m_nValue1, c.nCount) << "requested";
        EXPECT_EQ(pResult->m_nValue2, c.nPicked) << "picked";
        EXPECT_EQ(pResult->m_nValue3, 10 - c.nPicked) << "stock after the pick";
    }
}

// A PICKUP_STOCK_EX1 line in the JOB_REQUEST mode whose cell cannot give the count asks the
// stock's pick-job manager for the rest: 12 wanted of 10 in the cell, 3 outer cases of 4 pieces,
// so 2 pieces and no whole case are missing. The worker goes on with what the cell gave. The
// record's numbers read with a decimal point under a user's decimal-comma locale too.
TEST(WorkerStockPick, AShortPickupStockLineAsksTheStocksManagerForTheMissingPieces)
{
    CDecimalCommaLocale locale;
    SCells e;
    W& w = *e.pWorker;
    CGLJobManager* pManager = e.Manager(6);
    PutCartonsOfSixAndFour(e);
    ASSERT_FALSE(HasFatalFailure());
    auto* pList = new CObList;
    auto* pRecord = new CPickingInfo;
    pRecord->m_strLocation = "01-02-01";
    pRecord->m_strProductCode = "P";
    pRecord->m_nPickingCount = 12;
    pRecord->m_nStockCount = 10;
    pRecord->m_nOuterCount = 3;
    pRecord->m_strCaseID = "CASE1";
    pRecord->m_nPickingTime = 5;
    pRecord->m_strKubun1 = "K1";
    pRecord->m_strShiwakeCode = "S9";
    pList->AddTail(pRecord);
    w.GetVariables().SetList("@LIST", pList);
    e.Queue(
        {"PICKUP_STOCK_EX1, STOCK01, 01-02-01, BARA, 0, , @LIST, @RESULT, , , , , , , , , , , , "
         "JOB_REQUEST"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_TRUE(e.messages.GetMessages().empty());

    ASSERT_EQ(pManager->GetJobQueue().size(), 1u);
    const CJobInfo& job = *pManager->GetJobQueue().front();
    EXPECT_EQ(job.m_nDetailType, 1) << "a pick job";
    EXPECT_EQ(job.m_strLocation, "01-02-01");
    EXPECT_EQ(job.m_strExtraText, "P");
    EXPECT_EQ(job.m_nQuantity, 2) << "the pieces missing";
    ASSERT_NE(job.m_pRecordData, nullptr);
    const std::vector<std::string>& row = job.m_pRecordData->m_aTexts;
    ASSERT_EQ(row.size(), 26u);
    const std::map<std::size_t, std::string> expected = {
        {0, "CASE1"}, {2, "S9"},  {6, "5.000000"}, {8, "P"},  {9, "12"},
        {10, "3"},    {11, "K1"}, {24, "0"},       {25, "2"},
    };
    for (const auto& [nColumn, strText] : expected)
        EXPECT_EQ(row[nColumn], strText) << "column " << nColumn;

    auto* pResults = dynamic_cast<CObList*>(w.GetVariables().GetList("@RESULT"));
    ASSERT_NE(pResults, nullptr);
    ASSERT_EQ(pResults->GetCount(), 1u);
    auto* pResult = dynamic_cast<CPickingResultInfo*>(pResults->GetHead());
    ASSERT_NE(pResult, nullptr);
    EXPECT_EQ(pResult->m_nValue1, 12) << "requested";
    EXPECT_EQ(pResult->m_nValue2, 10) << "picked";
    EXPECT_EQ(pResult->m_nValue3, 0) << "stock after the pick";
    EXPECT_EQ(pResult->m_strText3, "CASE1");
}

// ---- Stock, replenishment, signal and product pick-up commands ----

namespace
{
// A product "P" whose units hold 1, 3 and 6 pieces, with a pick time per unit.
void AddProducts(SCells& e)
{
    AddProductP(e.doc);
}

CGLBoxOfCarton* Carton(SCells& e, const char* pszName, int nPieces)
{
    auto* p = new CGLBoxOfCarton(0, 0, 0, pszName, pszName, ++e.nNumber, 0.3f, 0.2f, 0.3f, 1, 0, 0,
                                 nullptr);
    p->SetDocument(&e.doc);
    e.doc.AddElement(p, true);
    p->SetProductCode("P");
    p->SetQuantity(nPieces);
    return p;
}

// A pallet of loose goods in the model, holding nothing yet.
CGLPalletOfBara* LoosePallet(SCells& e)
{
    auto* p = new CGLPalletOfBara(0, 0, 0, "PB", ++e.nNumber, &e.doc, nullptr);
    p->SetDocument(&e.doc);
    e.doc.AddElement(p, true);
    return p;
}

// A pallet of loose goods holding 12 pieces of product P (carton C1), stored in cell 2-1; none
// when the cell refuses it.
CGLPalletOfBara* StoredLoosePallet(SCells& e)
{
    CGLPalletOfBara* p = LoosePallet(e);
    p->AddBox(Carton(e, "C1", 12));
    int bMerged = 0;
    return e.pRack->AddBoxToCell(p, 2, 1, &bMerged) == 1 ? p : nullptr;
}

void StoreCarton(SCells& e, CGLBoxOfCarton* p, int nBay, int nLevel)
{
    int bMerged = 0;
    ASSERT_EQ(e.pRack->AddBoxToCell(p, nBay, nLevel, &bMerged), 1);
}

template <class T> T* AddElement(SCells& e, T* p, const char* pszName)
{
    p->m_strName = pszName;
    p->SetDocument(&e.doc);
    e.doc.AddElement(p, true);
    return p;
}

// An order line of product P held by the worker's variable @ORDER.
COrderData& HoldOrder(SCells& e, const char* pszLocation, int nQuantity)
{
    auto* pOrder = new COrderData;
    pOrder->m_strFrom = "STOCK01";
    pOrder->m_strLocation = pszLocation;
    pOrder->m_strProductID = "P";
    pOrder->m_nQuantity = nQuantity;
    e.pWorker->GetVariables().SetList("@ORDER", pOrder);
    return *pOrder;
}

std::unique_ptr<CMessage> SignatureLine(const Texts& args)
{
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(args.front());
    if (const CCommandSignature* p = FindCommandSignature(args.front()))
        p->BindArgsToMessage(*pLine, Texts(args.begin() + 1, args.end()));
    return pLine;
}
} // namespace

// CHECK_LOCATION at a cell holding a pallet of loose goods spends the product master's check
// time of the kept product's pieces on it: 12 pieces of P are 2 outer cases of 4 s each, 8 s
// longer at the cell than a check for a product the pallet does not hold; the pick times and
// the other product's carton on the pallet count for nothing.
TEST(WorkerLocations, CheckLocationSpendsTheCheckTimeOfTheCellsLoads)
{
    int anSteps[2] = {};
    for (int nCase = 0; nCase < 2; ++nCase)
    {
        SCells e;
        AddProducts(e); // pick times 1, 2 and 3 s
        auto* pMaster = dynamic_cast<CProductMasterDB*>(e.doc.GetRecord().m_pProductMasterDB.get());
        ASSERT_NE(pMaster, nullptr);
        CProductMaster* pProduct = pMaster->FindProductMaster("P");
        for (int nLevel = 0; nLevel < 3; ++nLevel)
            pProduct->SetUnitTime(nLevel, 1, nLevel == 2 ? 4.0f : 0.5f); // check times
        auto* pOther = new CProductMaster;
        pOther->SetUnitCount(0, 1);
        pOther->SetUnitTime(0, 1, 30.0f);
        pMaster->AddProduct("Q", pOther);
        CGLPalletOfBara* pPallet = StoredLoosePallet(e); // 12 pieces of P in cell 2-1
        ASSERT_NE(pPallet, nullptr);
        CGLBoxOfCarton* pQ = Carton(e, "CQ", 6);
        pQ->SetProductCode("Q");
        pPallet->AddBox(pQ);
        W& w = *e.pWorker;
        w.SetForm(1); // a form that takes handling times
        e.Queue({nCase == 0 ? "CHECK_LOCATION, STOCK01, 01-02-01, P, Output"
                            : "CHECK_LOCATION, STOCK01, 01-02-01, X, Output"});
        ASSERT_TRUE(e.RunUntil([&] { return w.GetState() == W::ILM_STATE_LEAVE; }));
        while (w.GetState() == W::ILM_STATE_LEAVE && anSteps[nCase] < 1000)
        {
            e.Step();
            ++anSteps[nCase];
        }
        EXPECT_TRUE(e.RunToIdle());
    }
    EXPECT_NEAR(static_cast<float>(anSteps[0] - anSteps[1]) * 0.1f, 8.0f, 0.15f)
        << anSteps[0] << " " << anSteps[1];
}

TEST(WorkerStockCommands, WrongDevicesAndMissingLoadsFailAtTheStart)
{
    struct SCase
    {
        const char* pszLine;
        bool bCarryPallet;
    };
    for (const SCase& c : {
             SCase{"PICKUP_STOCK, STOCK01, 01-01-01, BARA_ON_PALLET, 1, @N", true},
             SCase{"MOVE_LIFTER, LIFT, 2", false},
             SCase{"MOVE_LIFTER, STOCK01, 2F", false},
             SCase{"RAISE_STOPPER, STOCK01, FALSE", false},
             SCase{"RESET_CHUTE_FULL, STOCK01", false},
             SCase{"REQUEST_REPORT_STOCK, STOCK01, 1-1-1, X", false},
             SCase{"REQUEST_REPLENISH_SUPPLY, STOCK01, 1-1-1, FALSE", false},
             SCase{"REQUEST_REPLENISH_SUPPLY, , 1-1-1, FALSE", false},
             SCase{"REPLENISH_SUPPLY, LIFT, 01-01-01, P, 1", false},
             SCase{"PICKUP_FROM_IOSECTION, STOCK01, BC, P, bara, 1, , 0", false},
             SCase{"PICKUP_XML, STOCK01, @NONE, 1, , 0", false},
             SCase{"PICKUP_LOCATION_XML, @ORDER, 0, , 0", false},
             SCase{"DELIVER_STOCK_EX1, STOCK01, 01-01-01", false},
         })
    {
        SCells e;
        AddElement(e, new CGLLifter, "LIFT");
        HoldOrder(e, "01-01-01", 1);
        if (c.bCarryPallet)
        {
            auto* pPallet = new CGLPallet(0, 0, 0, "PAL", ++e.nNumber, &e.doc, nullptr);
            e.doc.AddElement(pPallet, true);
            e.pWorker->GiveLoad(pPallet, 1);
        }
        EXPECT_TRUE(FailsInCells(e, {c.pszLine})) << c.pszLine;
    }
}

// A replenishment at a stacking stock needs an empty hand: with a load in hand the line fails at
// its start. At an ordinary stock, or with the hand empty, the worker sets off for the cell.
TEST(WorkerStockCommands, AReplenishmentAtAStackingStockNeedsAnEmptyHand)
{
    struct SCase
    {
        const char* pszDevice;
        bool bLoadInHand;
        bool bFails;
    };
    for (const SCase& c : {SCase{"DSTOCK", true, true}, SCase{"DSTOCK", false, false},
                           SCase{"STOCK01", true, false}})
    {
        SCOPED_TRACE(testing::Message() << c.pszDevice << (c.bLoadInHand ? ", load in hand" : ""));
        SCells e;
        auto* pStacking = new CGLDandumiStock(0.0f, 0.0f, 10.0f, "DSTOCK", ++e.nNumber, &e.doc);
        pStacking->SetRackBayCount(2);
        e.doc.AddElement(pStacking, true);
        ASSERT_NE(AddRackToStock(pStacking), nullptr);
        if (c.bLoadInHand)
        {
            auto* pPallet = new CGLPallet(0, 0, 0, "PAL", ++e.nNumber, &e.doc, nullptr);
            e.doc.AddElement(pPallet, true);
            e.pWorker->GiveLoad(pPallet, 1);
        }
        const std::string strLine =
            std::string("REPLENISH_SUPPLY, ") + c.pszDevice + ", 01-01-01, P, 1";
        if (c.bFails)
        {
            EXPECT_TRUE(FailsInCells(e, {strLine}, 1));
            continue;
        }
        e.Queue({strLine});
        ASSERT_NO_THROW(e.Step());
        EXPECT_EQ(e.pWorker->GetStatusText(57), "P");
        EXPECT_EQ(e.pWorker->GetTargetDevice()->GetName(), c.pszDevice);
        EXPECT_FALSE(e.Idle()) << "on its way to the cell";
    }
}

TEST(WorkerStockCommands, RequestsThatDoNotWaitLetTheNextLineRunInTheSameCall)
{
    struct SCase
    {
        const char* pszLine;
        bool bHalts;
    };
    for (const SCase& c : {
             SCase{"MOVE_LIFTER, LIFT, 2F", false},
             SCase{"REMOVE_EMPTY_PALLET, STOCK01, 01-01-01, FALSE", false},
             // No manager hears the request and no report would come back: the worker goes on.
             SCase{"REMOVE_EMPTY_PALLET, STOCK01, 01-01-01, TRUE", false},
             // A stacking stock takes no report of this state and wakes the worker at once.
             SCase{"REQUEST_REPORT_STOCK, DSTOCK, 1-1-1, X", false},
             SCase{"REQUEST_REPLENISH_SUPPLY, DSTOCK, 1-1-1, FALSE", false},
             // A replenishment the stack cannot ask for (no manager) is never reported back.
             SCase{"REQUEST_REPLENISH_SUPPLY, DSTOCK, 1-1-1, TRUE", false},
         })
    {
        SCells e;
        CGLLifter* pLifter = AddElement(e, new CGLLifter, "LIFT");
        AddElement(e, new CGLDandumiStock, "DSTOCK");
        e.Queue({c.pszLine, "GET_FLOOR, STOCK01, @F"});
        e.Step();
        EXPECT_EQ(e.pWorker->GetVariables().GetString("@F"), c.bHalts ? "" : "1F") << c.pszLine;
        EXPECT_EQ(e.pWorker->GetState() == W::ILM_STATE_HALT, c.bHalts) << c.pszLine;
        if (std::string(c.pszLine).starts_with("MOVE_LIFTER"))
        {
            EXPECT_EQ(pLifter->GetTargetFloor(), 2);
        }
    }
}

// A worker reporting "REPLENISH_SUPPLY" for a stacking lane that holds units waits until the lane
// is restacked, and then goes on; the same report for an empty lane, or another state, lets it go
// on at once.
TEST(WorkerStockCommands, AReplenishSupplyReportWaitsForTheRestacking)
{
    struct SCase
    {
        const char* pszLine;
        bool bStocked;
        bool bWaits;
    };
    for (const SCase& c :
         {SCase{"REQUEST_REPORT_STOCK, DSTOCK, 1-1-1, REPLENISH_SUPPLY", true, true},
          SCase{"REQUEST_REPORT_STOCK, DSTOCK, 1-1-1, REPLENISH_SUPPLY", false, false},
          SCase{"REQUEST_REPORT_STOCK, DSTOCK, 1-1-1, OTHER", true, false}})
    {
        SCOPED_TRACE(std::string(c.pszLine) + (c.bStocked ? ", stocked" : ", empty"));
        SCells e;
        auto* pStock = new CGLDandumiStock(0.0f, 0.0f, 10.0f, "DSTOCK", ++e.nNumber, &e.doc);
        pStock->SetRackBayCount(2);
        e.doc.AddElement(pStock, true);
        auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(AddRackToStock(pStock));
        ASSERT_NE(pRack, nullptr);
        pRack->SetBayCount(2);
        pRack->ApplyParameterChanges();
        if (c.bStocked)
            for (int nPieces : {5, 1})
            {
                CGLPalletOfBara* pPallet = LoosePallet(e);
                pPallet->m_strName = "LANE_PALLET_" + std::to_string(nPieces);
                pPallet->AddBox(Carton(e, ("C" + std::to_string(nPieces)).c_str(), nPieces));
                ASSERT_EQ(pRack->AddBoxToCell(pPallet, 1, 1, nullptr), 1);
            }
        e.Queue({c.pszLine, "GET_FLOOR, STOCK01, @F"});
        e.Step();
        auto floorRead = [&e] { return e.pWorker->GetVariables().GetString("@F") == "1F"; };
        if (!c.bWaits)
        {
            EXPECT_TRUE(e.RunUntil(floorRead, 5));
            EXPECT_TRUE(pStock->GetMessageList().empty());
            continue;
        }
        ASSERT_EQ(pStock->GetMessageList().size(), 1u);
        for (int i = 0; i < 5; ++i)
            e.Step();
        EXPECT_FALSE(floorRead()) << "waiting for the restacking";
        CGLElement* pEmptied = nullptr;
        ASSERT_TRUE(pStock->ReplenishNow(1, 1, &pEmptied));
        EXPECT_NE(pEmptied, nullptr);
        EXPECT_TRUE(pStock->GetMessageList().empty());
        EXPECT_TRUE(e.RunUntil(floorRead, 5));
    }
}

// A worker asking a stacking stock for a timed replenishment with a report waits until the lane's
// last pallet (0 pieces) has been emptied onto the one before it, 2 s after the request, and then
// goes on. A model saved 1 s into the wait goes on the same: 1 s later the lane is restacked and
// the worker woken.
TEST(WorkerStockCommands, ATimedReplenishmentWakesTheWorkerAlsoInAReopenedModel)
{
    SCells e;
    auto* pStock = new CGLDandumiStock(0.0f, 0.0f, 10.0f, "DSTOCK", ++e.nNumber, &e.doc);
    pStock->SetRackBayCount(2);
    e.doc.AddElement(pStock, true);
    auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(AddRackToStock(pStock));
    ASSERT_NE(pRack, nullptr);
    pRack->SetBayCount(2);
    pRack->ApplyParameterChanges();
    pStock->SetEmptyPalletDeleteAfterReplenishment(1);
    pStock->SetEmptyPalletDeleteAfterReplenishmentTime(2.0f);
    auto* pManager = AddElement(e, new CGLJobManager, "JM4");
    pManager->InitializeElement();
    AddNamedConnectionPair("JobRequestConnect4", pStock, pManager);
    for (int nPieces : {5, 0})
    {
        CGLPalletOfBara* pPallet = LoosePallet(e);
        pPallet->m_strName = "LANE_PALLET_" + std::to_string(nPieces);
        pPallet->AddBox(Carton(e, ("C" + std::to_string(nPieces)).c_str(), nPieces));
        ASSERT_EQ(pRack->AddBoxToCell(pPallet, 1, 1, nullptr), 1);
    }
    e.Queue({"REQUEST_REPLENISH_SUPPLY, DSTOCK, 1-1-1, TRUE", "GET_FLOOR, STOCK01, @F"});
    e.Step();
    ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_HALT);
    for (int i = 0; i < 10; ++i)
        pStock->TransferStep(0.1f, 0, nullptr);

    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    auto* pReopened = dynamic_cast<CGLDandumiStock*>(again.FindElementByName("DSTOCK"));
    ASSERT_NE(pReopened, nullptr);
    auto* pLanes = dynamic_cast<CGLDandumiVirtualRack*>(pReopened->FindRackOfBank(1, 1));
    ASSERT_NE(pLanes, nullptr);
    ASSERT_EQ(pLanes->CountPalletsInBay(1), 2);
    ASSERT_EQ(pReopened->GetMessageList().size(), 1u);
    float t = 1.0f;
    for (; t < 5.0f && pLanes->CountPalletsInBay(1) == 2; t += 0.1f)
    {
        pReopened->TransferStep(0.1f, 0, nullptr);
        pWorker->TransferStep(0.1f, 0, nullptr);
    }
    EXPECT_NEAR(t, 2.1f, 0.15f) << "restacked 2 s after the request";
    EXPECT_EQ(pLanes->CountUnitsInBay(1), 5);
    EXPECT_TRUE(pReopened->GetMessageList().empty());
    ASSERT_TRUE(RunToIdle(*pWorker));
    EXPECT_EQ(pWorker->GetVariables().GetString("@F"), "1F") << "woken";
}

// A worker that asks a stock to remove an empty pallet and waits for the report: the stock asks
// its JobRequestConnect5 manager and keeps the report until the pallet leaves its cell, which
// wakes the worker. In direct mode the stock times the pallet out itself (EmptyPalletDeleteTime,
// 5 s) and wakes the worker at once; no job is asked for.
TEST(WorkerStockCommands, AReportedEmptyPalletRemovalWakesTheWorkerWhenThePalletLeaves)
{
    for (const bool bDirect : {false, true})
    {
        SCells e;
        CGLJobManager* pManager = e.Manager(5);
        auto* pPallet = new CGLPallet(0, 0, 0, "PAL", ++e.nNumber, &e.doc, nullptr);
        e.doc.AddElement(pPallet, true);
        int bMerged = 0;
        ASSERT_TRUE(e.pStock->AddBoxToLocation(pPallet, 1, 1, 1, &bMerged));
        e.pStock->SetDirectEmptyPalletDelete(bDirect ? 1 : 0);
        e.Queue({"REMOVE_EMPTY_PALLET, STOCK01, 01-01-01, TRUE", "GET_FLOOR, STOCK01, @F"});
        e.Step();
        auto floorRead = [&e] { return e.pWorker->GetVariables().GetString("@F") == "1F"; };
        if (!bDirect)
        {
            EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_HALT);
            EXPECT_EQ(pManager->GetJobCount(), 1);
            ASSERT_EQ(e.pStock->GetMessageList().size(), 1u);
            const CMessage* pReport = e.pStock->GetMessageList().front();
            EXPECT_EQ(pReport->GetCommand(), "REPORT_REMOVE_EMPTY_PALLET");
            EXPECT_EQ(pReport->GetStringParam("MAN_NAME"), "MAN");
            EXPECT_EQ(std::vector<int>({pReport->GetIntParam("BANK"), pReport->GetIntParam("BAY"),
                                        pReport->GetIntParam("LEVEL")}),
                      std::vector<int>({1, 1, 1}));
            for (int i = 0; i < 5; ++i)
                e.Step();
            EXPECT_FALSE(floorRead()) << "still waiting for the pallet to leave";
            ASSERT_EQ(e.pStock->TakeLoadFromCell(1, 1, 1), pPallet);
            EXPECT_TRUE(e.pStock->GetMessageList().empty());
            EXPECT_TRUE(e.RunUntil(floorRead, 5));
            continue;
        }
        EXPECT_TRUE(e.RunUntil(floorRead, 5)) << "woken at once";
        EXPECT_EQ(pManager->GetJobCount(), 0);
        EXPECT_TRUE(e.pStock->GetMessageList().empty());
        auto cellEmpty = [&e]
        {
            const CElementList* pList = e.pRack->GetCellList(1, 1);
            return pList == nullptr || pList->empty();
        };
        for (int i = 0; i < 9; ++i) // 4.5 s
            e.pRack->TransferStep(0.5f, 0, nullptr);
        EXPECT_FALSE(cellEmpty()) << "before the delete time";
        for (int i = 0; i < 2; ++i)
            e.pRack->TransferStep(0.5f, 0, nullptr);
        EXPECT_TRUE(cellEmpty()) << "after 5 s";
    }
}

// A cell whose empty pallet a direct-mode stock timed out is empty again, and the stock asks
// its storage manager for a load for it once more, as for a cell emptied by a take; the cells
// asked for before are not asked for again.
TEST(WorkerStockCommands, ACellEmptiedByTheTimedPalletRemovalIsAskedForStorageAgain)
{
    SCells e;
    CGLJobManager* pStorage = e.Manager(1);
    e.pStock->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pStorage->GetJobQueue().size(), 12u);
    auto* pPallet = new CGLPallet(0, 0, 0, "PAL", ++e.nNumber, &e.doc, nullptr);
    e.doc.AddElement(pPallet, true);
    int bMerged = 0;
    ASSERT_TRUE(e.pStock->AddBoxToLocation(pPallet, 1, 2, 1, &bMerged));
    e.pStock->SetDirectEmptyPalletDelete(1);
    e.Queue({"REMOVE_EMPTY_PALLET, STOCK01, 01-02-01, FALSE"});
    e.Step();
    auto cellEmpty = [&e]
    {
        const CElementList* pList = e.pRack->GetCellList(2, 1);
        return pList == nullptr || pList->empty();
    };
    for (int i = 0; i < 11 && !cellEmpty(); ++i) // 5 s
    {
        e.pRack->TransferStep(0.5f, 0, nullptr);
        e.pStock->TransferStep(0.5f, 0, nullptr);
    }
    ASSERT_TRUE(cellEmpty());
    e.pStock->TransferStep(0.1f, 0, nullptr);
    e.pStock->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pStorage->GetJobQueue().size(), 13u);
    EXPECT_EQ(pStorage->GetJobQueue().back()->m_strLocation, "01-02-01");
}

// A model saved while the worker waits for the report of an empty pallet's removal keeps the
// report with the stock: reopened, the worker still waits, and taking the pallet from that cell
// wakes it.
TEST(WorkerStockCommands, AWaitingEmptyPalletReportSurvivesAReopenedModel)
{
    SCells e;
    e.Manager(5);
    auto* pPallet = new CGLPallet(0, 0, 0, "PAL", ++e.nNumber, &e.doc, nullptr);
    e.doc.AddElement(pPallet, true);
    int bMerged = 0;
    ASSERT_TRUE(e.pStock->AddBoxToLocation(pPallet, 1, 1, 1, &bMerged));
    e.Queue({"REMOVE_EMPTY_PALLET, STOCK01, 01-01-01, TRUE", "GET_FLOOR, STOCK01, @F"});
    e.Step();
    ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_HALT);

    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    auto* pStock = dynamic_cast<CGLStock*>(again.FindElementByName("STOCK01"));
    ASSERT_NE(pStock, nullptr);
    ASSERT_EQ(pStock->GetMessageList().size(), 1u);
    EXPECT_EQ(pStock->GetMessageList().front()->GetCommand(), "REPORT_REMOVE_EMPTY_PALLET");
    auto floorRead = [pWorker] { return pWorker->GetVariables().GetString("@F") == "1F"; };
    for (int i = 0; i < 5; ++i)
        pWorker->TransferStep(0.1f, 0, nullptr);
    EXPECT_FALSE(floorRead()) << "still waiting for the pallet to leave";
    EXPECT_EQ(pStock->TakeLoadFromCell(1, 2, 1), nullptr) << "another cell wakes nobody";
    ASSERT_NE(pStock->TakeLoadFromCell(1, 1, 1), nullptr);
    EXPECT_TRUE(pStock->GetMessageList().empty());
    ASSERT_TRUE(RunToIdle(*pWorker));
    EXPECT_TRUE(floorRead());
}

// Storage requests go out once per empty cell, also across a saved and reopened model: the
// reopened stock's step asks for no cell again; emptying a cell there asks for that one.
TEST(WorkerStockCommands, StorageRequestsAreNotAskedAgainOnceReopened)
{
    SCells e;
    CGLJobManager* pManager = e.Manager(1);
    e.Stored("B1", 2, 1);
    e.pStock->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pManager->GetJobCount(), 11);

    CQoremuDoc again;
    ASSERT_NE(SaveAndReopen(e.doc, again), nullptr);
    auto* pStock = dynamic_cast<CGLStock*>(again.FindElementByName("STOCK01"));
    auto* pJobs = dynamic_cast<CGLJobManager*>(again.FindElementByName("JM1"));
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pJobs, nullptr);
    const int nBefore = pJobs->GetJobCount();
    pStock->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pJobs->GetJobCount(), nBefore) << "every empty cell was asked for before the save";
    ASSERT_NE(pStock->TakeLoadFromCell(1, 2, 1), nullptr);
    EXPECT_EQ(pJobs->GetJobCount(), nBefore + 1);
}

// A worker that waits for the report of an empty-pallet removal the stock cannot ask for (no
// JobRequestConnect5 manager, no empty pallet in the cell, no rack for the bank) goes on with its
// next line: no report would ever come. The stock keeps no report and asks for no job.
TEST(WorkerStockCommands, AReportedEmptyPalletRemovalNobodyIsAskedForLetsTheWorkerGoOn)
{
    struct SCase
    {
        const char* pszWhy;
        const char* pszLocation;
        bool bManager;
        bool bEmptyPallet;
    };
    for (const SCase& c : {
             SCase{"no removal manager", "01-01-01", false, true},
             SCase{"no empty pallet in the cell", "01-01-01", true, false},
             SCase{"no rack for the bank", "09-01-01", true, true},
         })
    {
        SCells e;
        CGLJobManager* pManager = nullptr;
        if (c.bManager)
        {
            pManager = new CGLJobManager;
            pManager->m_strName = "JM5";
            pManager->SetDocument(&e.doc);
            e.doc.AddElement(pManager, true);
            pManager->InitializeElement();
            AddNamedConnectionPair("JobRequestConnect5", e.pStock, pManager);
        }
        if (c.bEmptyPallet)
        {
            auto* pPallet = new CGLPallet(0, 0, 0, "PAL", ++e.nNumber, &e.doc, nullptr);
            e.doc.AddElement(pPallet, true);
            int bMerged = 0;
            ASSERT_TRUE(e.pStock->AddBoxToLocation(pPallet, 1, 1, 1, &bMerged));
        }
        e.Queue({std::string("REMOVE_EMPTY_PALLET, STOCK01, ") + c.pszLocation + ", TRUE",
                 "GET_FLOOR, STOCK01, @F"});
        EXPECT_TRUE(
            e.RunUntil([&e] { return e.pWorker->GetVariables().GetString("@F") == "1F"; }, 5))
            << c.pszWhy;
        EXPECT_NE(e.pWorker->GetState(), W::ILM_STATE_HALT) << c.pszWhy;
        EXPECT_TRUE(e.pStock->GetMessageList().empty()) << c.pszWhy;
        if (pManager != nullptr)
        {
            EXPECT_EQ(pManager->GetJobCount(), 0) << c.pszWhy;
        }
    }
}

TEST(WorkerStockCommands, CancelledStopperIsWithdrawnWithoutAWalk)
{
    SCells e;
    auto* pTerminal = new CGLQUVTerminal(8.0f, 0.0f, 0.0f, "TERM", ++e.nNumber, &e.doc);
    e.doc.AddElement(pTerminal, true);
    pTerminal->m_bStopperActionPending = 1;
    const float x = e.pWorker->GetPositionX();
    // Cancel is the third argument of the line as written in a job text.
    e.Queue({"RAISE_STOPPER, TERM, FALSE, TRUE", "GET_FLOOR, STOCK01, @F"});
    e.Step();
    EXPECT_EQ(pTerminal->m_bStopperActionPending, 0);
    EXPECT_EQ(e.pWorker->GetVariables().GetString("@F"), "1F") << "the next line ran at once";
    EXPECT_EQ(e.pWorker->GetPositionX(), x) << "no walk";
}

// A stopper line's fifth value is the time a forklift spends at the terminal before it goes on,
// with the time log or without it.
TEST(WorkerStockCommands, AStopperLineSpendsItsTimeAtTheTerminal)
{
    const auto stepsToIdle = [](const char* pszLine)
    {
        SCells e;
        e.pWorker->SetForm(1); // a figure on foot spends no handling time
        auto* pTerminal = new CGLQUVTerminal(8.0f, 0.0f, 0.0f, "TERM", ++e.nNumber, &e.doc);
        e.doc.AddElement(pTerminal, true);
        e.Queue({pszLine});
        int nSteps = 0;
        while (!e.Idle() && nSteps < 400)
        {
            e.Step();
            ++nSteps;
        }
        return nSteps;
    };
    const int nUntimed = stepsToIdle("RAISE_STOPPER, TERM, FALSE, FALSE");
    ASSERT_LT(nUntimed, 400);
    // Steps of 0.1 s: three seconds more at the terminal.
    EXPECT_NEAR(stepsToIdle("RAISE_STOPPER, TERM, FALSE, FALSE, 3") - nUntimed, 30, 1);
    EXPECT_NEAR(stepsToIdle("RAISE_STOPPER_WITH_TIME_LOG, TERM, FALSE, FALSE, 3, 8, M") - nUntimed,
                30, 1);
}

// A model saved while the forklift spends its time at the terminal spends the rest of that
// time once reopened, neither all of it again nor none of it.
TEST(WorkerStockCommands, AModelSavedDuringTheTimeAtTheTerminalSpendsTheRestOnceReopened)
{
    for (const char* pszLine : {"RAISE_STOPPER, TERM, FALSE, FALSE, 3",
                                "RAISE_STOPPER_WITH_TIME_LOG, TERM, FALSE, FALSE, 3, 8, M"})
    {
        SCOPED_TRACE(pszLine);
        const auto start = [&](SCells& e)
        {
            e.pWorker->SetForm(1); // a figure on foot spends no handling time
            auto* pTerminal = new CGLQUVTerminal(8.0f, 0.0f, 0.0f, "TERM", ++e.nNumber, &e.doc);
            e.doc.AddElement(pTerminal, true);
            e.Queue({pszLine});
        };
        SCells whole;
        start(whole);
        int nWhole = 0;
        while (!whole.Idle() && nWhole < 400)
        {
            whole.Step();
            ++nWhole;
        }
        ASSERT_LT(nWhole, 400);
        // Steps of 0.1 s: 1.5 s before the end the worker is in the middle of its 3 s.
        SCells e;
        start(e);
        for (int i = 0; i < nWhole - 15; ++i)
            e.Step();
        ASSERT_FALSE(e.Idle());
        CQoremuDoc again;
        W* pWorker = SaveAndReopen(e.doc, again);
        ASSERT_NE(pWorker, nullptr);
        int nRest = 0;
        while (!(pWorker->GetState() == W::ILM_STATE_IDLE && pWorker->GetPendingLines().empty()) &&
               nRest < 400)
        {
            pWorker->TransferStep(0.1f, 0, nullptr);
            ++nRest;
        }
        EXPECT_NEAR(nRest, 15, 1) << "the time left at the terminal";
    }
}

TEST(WorkerStockCommands, PickupStockEx1PicksTheListAndStoresTheResults)
{
    // The location is a location code: with its dashes, or in its 8-digit form without them,
    // whose eight are the code page's bytes, so a prefix of one double-byte character fills two.
    for (const char* pszLocation : {"01-02-01", "ST010201", "東010201"})
    {
        SCells e;
        StoreCarton(e, Carton(e, "C1", 6), 2, 1);
        StoreCarton(e, Carton(e, "C2", 4), 2, 1);
        auto* pRecord = new CPickingInfo;
        pRecord->m_strProductCode = "P";
        pRecord->m_nPickingCount = 10;
        auto* pList = new CObList;
        pList->AddTail(pRecord);
        e.pWorker->SetListVariable("@PICK", pList);
        e.Queue({std::string("PICKUP_STOCK_EX1, STOCK01, ") + pszLocation +
                 ", BARA, 0, @NO_CODE, @PICK, @RESULT"});
        ASSERT_TRUE(e.RunToIdle()) << pszLocation;
        auto* pResults = dynamic_cast<CObList*>(e.pWorker->GetVariables().GetList("@RESULT"));
        ASSERT_NE(pResults, nullptr) << pszLocation;
        ASSERT_EQ(pResults->GetCount(), 1u) << pszLocation;
        EXPECT_EQ(dynamic_cast<CPickingResultInfo*>(pResults->GetHead())->m_nValue1, 10);
        EXPECT_EQ(dynamic_cast<CPickingResultInfo*>(pResults->GetHead())->m_nValue2, 10);
        // Without cases the picked pieces are packed loose, one piece each.
        ASSERT_EQ(e.pWorker->GetWorkList().size(), 10u) << pszLocation;
        for (CGLElement* p : e.pWorker->GetWorkList())
            EXPECT_EQ(dynamic_cast<CGLBoxOfCarton*>(p)->GetQuantity(), 1);
    }
}

TEST(WorkerProductPickups, PickupLocation2PutsThePickOnTheReceiverInItsPackUnit)
{
    SCells e;
    AddProducts(e);
    StoreCarton(e, Carton(e, "C1", 12), 3, 2);
    // Level 1 counts as 0: the receiver is the worker itself.
    e.Queue({"PICKUP_LOCATION2, STOCK01, 01-03-02, P,  Outer , 6, , 1"});
    ASSERT_TRUE(e.RunToIdle());
    ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
    auto* pPicked = dynamic_cast<CGLBoxOfCarton*>(e.pWorker->GetWorkList().front());
    ASSERT_NE(pPicked, nullptr);
    EXPECT_EQ(pPicked->GetQuantity(), 6);
    EXPECT_EQ(pPicked->GetPackUnitIndex(), 2) << "\" Outer \" is the outer case";
    EXPECT_EQ(e.pWorker->GetPackUnit(), 2);
    EXPECT_EQ(e.pWorker->GetDeliveredCount(), 6);
}

// The work after a product pick lasts the product master's time of the line's pack unit (P:
// 1 s loose, 2 s inner, 3 s outer), the Style read in any case and with blanks around it. A
// lift truck (Form 1) spends handling time; the walking forms spend none.
TEST(WorkerProductPickups, PickupLocation2WorksForThePackUnitsTimeOfItsStyle)
{
    // The time from the pick to idle: the unit's time and the truck's own moves after it.
    const auto workTime = [](const char* pszStyle)
    {
        SCells e;
        e.pWorker->SetForm(1);
        AddProducts(e);
        StoreCarton(e, Carton(e, "C1", 12), 3, 2);
        e.Queue({std::string("PICKUP_LOCATION2, STOCK01, 01-03-02, P, ") + pszStyle + ", 6, , 1"});
        EXPECT_TRUE(e.RunUntil([&] { return !e.pWorker->GetWorkList().empty(); }));
        int nSteps = 0;
        while (!e.Idle() && nSteps < 100)
        {
            e.Step();
            ++nSteps;
        }
        EXPECT_TRUE(e.Idle()) << pszStyle;
        return nSteps * 0.1f;
    };
    const float fLoose = workTime("bara");
    EXPECT_NEAR(workTime(" INNER") - fLoose, 1.0f, 0.15f);
    EXPECT_NEAR(workTime(" Outer ") - fLoose, 2.0f, 0.15f);
}

// A model saved while the lift truck works out the product master's time after a pick goes on
// once reopened as the unsaved model does: the time spent before the save counts.
TEST(WorkerProductPickups, AModelSavedDuringTheWorkAfterAPickFinishesWithTheUnsavedOne)
{
    SCells e;
    e.pWorker->SetForm(1);
    AddProducts(e);
    StoreCarton(e, Carton(e, "C1", 12), 3, 2);
    e.Queue({"PICKUP_LOCATION2, STOCK01, 01-03-02, P, Outer, 6, , 1"});
    ASSERT_TRUE(e.RunUntil([&] { return !e.pWorker->GetWorkList().empty(); }));
    for (int i = 0; i < 20; ++i)
        e.Step();
    ASSERT_TRUE(e.pWorker->IsWorkTimerKind(1)) << "saved while the timer runs";
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    const auto stepsToIdle = [](W& w)
    {
        int n = 0;
        for (; n < 100 && !(w.GetState() == W::ILM_STATE_IDLE && w.GetPendingLines().empty()); ++n)
            w.TransferStep(0.1f, 0, nullptr);
        return n;
    };
    const int nUnsaved = stepsToIdle(*e.pWorker);
    EXPECT_GT(nUnsaved, 5) << "some of the 3 s were still to run";
    EXPECT_LT(nUnsaved, 100);
    EXPECT_EQ(stepsToIdle(*pWorker), nUnsaved);
}

// The pack unit a product pick-up keeps for its arrival goes with the model: saved while the
// worker walks to the cell and reopened, the pick is still an outer case.
TEST(WorkerProductPickups, PickupLocation2SavedOnTheWayKeepsItsPackUnitOnceReopened)
{
    SCells e;
    AddProducts(e);
    StoreCarton(e, Carton(e, "C1", 12), 3, 2);
    e.Queue({"PICKUP_LOCATION2, STOCK01, 01-03-02, P, Outer, 6, , 1"});
    e.Step();
    ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK);
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    ASSERT_TRUE(RunToIdle(*pWorker));
    ASSERT_EQ(pWorker->GetWorkList().size(), 1u);
    auto* pPicked = dynamic_cast<CGLBoxOfCarton*>(pWorker->GetWorkList().front());
    ASSERT_NE(pPicked, nullptr);
    EXPECT_EQ(pPicked->GetQuantity(), 6);
    EXPECT_EQ(pPicked->GetPackUnitIndex(), 2) << "an outer case";
}

TEST(WorkerProductPickups, NoReceiverPutsThePickBackAndEndsInAProcessError)
{
    SCells e;
    AddProducts(e);
    CGLBoxOfCarton* pStored = Carton(e, "C1", 12);
    StoreCarton(e, pStored, 3, 2);
    EXPECT_TRUE(FailsInCells(e, {"PICKUP_LOCATION2, STOCK01, 01-03-02, P, bara, 5, NOBODY, 2"}));
    int nPieces = 0;
    if (const CElementList* pCell = e.Cell(3, 2))
        for (CGLElement* p : *pCell)
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
                nPieces += pCarton->GetQuantity();
    EXPECT_EQ(nPieces, 12) << "every piece is back in the cell";
    EXPECT_TRUE(e.pWorker->GetWorkList().empty());
}

TEST(WorkerLocationXml, OrderLinesPickFromTheirCellAndTryReportsMissingSupply)
{
    SCells e;
    AddProducts(e);
    HoldOrder(e, "01-02-03", 5);
    StoreCarton(e, Carton(e, "C1", 12), 2, 3);
    e.Queue({"PICKUP_LOCATION_XML, @ORDER, 5, , 0"});
    ASSERT_TRUE(e.RunToIdle());
    ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
    EXPECT_EQ(dynamic_cast<CGLBoxOfCarton*>(e.pWorker->GetWorkList().front())->GetQuantity(), 5);

    // The cell holds 7 pieces now; an order of 8 cannot be supplied.
    HoldOrder(e, "01-02-03", 8);
    e.pWorker->SetConditionResult(true);
    e.Queue({"TRY_PICKUP_LOCATION_XML, @ORDER, 0, , 0"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_FALSE(e.pWorker->GetConditionResult());
    EXPECT_EQ(e.pWorker->GetWorkList().size(), 1u) << "nothing more was taken";
}

// The order line an order-line command works on goes with the model: saved while the worker
// walks to the line's cell and reopened, the worker picks the line's quantity there.
TEST(WorkerLocationXml, AnOrderLinePickSavedOnTheWayPicksAtItsCellOnceReopened)
{
    SCells e;
    AddProducts(e);
    HoldOrder(e, "01-02-03", 5);
    StoreCarton(e, Carton(e, "C1", 12), 2, 3);
    e.Queue({"PICKUP_LOCATION_XML, @ORDER, 5, , 0"});
    e.Step();
    ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK);
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    bool bIdle = false;
    EXPECT_NO_THROW(bIdle = RunToIdle(*pWorker)) << "no process error at the cell";
    ASSERT_TRUE(bIdle);
    ASSERT_EQ(pWorker->GetWorkList().size(), 1u);
    auto* pPicked = dynamic_cast<CGLBoxOfCarton*>(pWorker->GetWorkList().front());
    ASSERT_NE(pPicked, nullptr);
    EXPECT_EQ(pPicked->GetQuantity(), 5);
}

// A cell short of the count gives what it holds; the worker waits at the cell for the rest of
// the count, also in a model saved while it waits, and takes just that rest once the cell holds
// more.
TEST(WorkerLocationXml, AnOrderLinePickShortOfPiecesWaitsForTheRestAlsoOnceReopened)
{
    const auto pieces = [](CGLElement* p)
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
        return pCarton != nullptr ? pCarton->GetQuantity() : -1;
    };
    SCells e;
    AddProducts(e);
    HoldOrder(e, "01-02-03", 5);
    StoreCarton(e, Carton(e, "C1", 3), 2, 3);
    e.Queue({"PICKUP_LOCATION_XML, @ORDER, 5, , 0"});
    ASSERT_TRUE(e.RunUntil([&] { return !e.pWorker->GetWorkList().empty(); }));
    for (int i = 0; i < 3; ++i)
        e.Step();
    ASSERT_TRUE(e.AtCell()) << "two pieces are still to come";
    ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
    EXPECT_EQ(pieces(e.pWorker->GetWorkList().front()), 3);
    CQoremuDoc again;
    W* pAgain = SaveAndReopen(e.doc, again);
    ASSERT_NE(pAgain, nullptr);
    auto* pRackAgain = dynamic_cast<CGLRack*>(again.FindElementByName(e.pRack->GetName()));
    ASSERT_NE(pRackAgain, nullptr);
    for (W* pWorker : {e.pWorker, pAgain})
    {
        const bool bSaved = pWorker == pAgain;
        CGLRack* pRack = bSaved ? pRackAgain : e.pRack;
        auto* pMore =
            new CGLBoxOfCarton(0, 0, 0, "C2", "C2", 901, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        pMore->SetProductCode("P");
        pMore->SetQuantity(12);
        pMore->SetDocument(pRack->GetDocument());
        if (bSaved)
            again.AddElement(pMore, true);
        else
            e.doc.AddElement(pMore, true);
        int bMerged = 0;
        ASSERT_EQ(pRack->AddBoxToCell(pMore, 2, 3, &bMerged), 1) << bSaved;
        ASSERT_TRUE(RunToIdle(*pWorker)) << bSaved;
        std::vector<int> carried;
        for (CGLElement* p : pWorker->GetWorkList())
            carried.push_back(pieces(p));
        EXPECT_EQ(carried, (std::vector<int>{3, 2})) << bSaved;
        EXPECT_EQ(pMore->GetQuantity(), 10) << bSaved;
    }
}

// A trying pick whose carrier in hand takes the outer case but not the loose piece after it
// tells so and stays at the cell; once the carrier takes loads again the rest of the order
// comes and the line ends as done.
TEST(WorkerLocationXml, ATryingPickWhoseCarrierRefusesAUnitWaitsAtTheCellForTheRest)
{
    struct CTakesOnlyWhenAllowed : CGLPalletOfBara
    {
        using CGLPalletOfBara::CGLPalletOfBara;
        int AddBox(CGLElement* pLoad) override
        {
            return nLeft-- > 0 ? CGLPalletOfBara::AddBox(pLoad) : 0;
        }
        int nLeft = 1;
    };
    SCells e;
    AddProducts(e); // units of 1, 3 and 6 pieces: 7 are one outer case and one loose piece
    HoldOrder(e, "01-02-03", 7);
    StoreCarton(e, Carton(e, "C1", 12), 2, 3);
    auto* pCarrier = new CTakesOnlyWhenAllowed(0, 0, 0, "CARRIER", ++e.nNumber, &e.doc, nullptr);
    e.doc.AddElement(pCarrier, true);
    e.pWorker->GiveLoad(pCarrier, 1);
    e.pWorker->SetConditionResult(false);
    e.Queue({"TRY_PICKUP_LOCATION_XML, @ORDER, 0, , 0"});
    ASSERT_TRUE(e.RunUntil([&] { return pCarrier->nLeft < 0; }));
    for (int i = 0; i < 3; ++i)
        e.Step();
    EXPECT_TRUE(e.AtCell()) << "the loose piece is still to come";
    EXPECT_TRUE(e.messages.Contains(LoadResourceString(616)));
    EXPECT_FALSE(e.pWorker->GetConditionResult());
    pCarrier->nLeft = 1;
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_TRUE(e.pWorker->GetConditionResult());
    EXPECT_EQ(pCarrier->CountPieces(), 7);
}

// An order line of a section with process code "03" names a stock-pallet manager as its device:
// the pick-up takes its cell from what the manager's stocks hold (the pallet PAL1 of the order's
// product in cell 1-1), not from the line's location; with any other code the line's location
// is the cell.
TEST(WorkerLocationXml, PickupOfProcessCodeZeroThreeFindsItsCellThroughTheStockPalletManager)
{
    for (const char* pszKubun : {"03", "01"})
    {
        SCOPED_TRACE(pszKubun);
        COrderSection section; // outlives the order lines that link to it
        section.m_strOrderKubun = pszKubun;
        SCells e;
        AddProducts(e);
        e.pStock->SetAreaName("A1");
        e.pStock->SetLocationPrefix("A1");
        auto* pManager = AddElement(e, new CGLStockPalletManager, "SPM");
        pManager->AddConnection("ControlConnect1", e.pStock);
        CGLBoxOfCarton* pPallet = Carton(e, "PAL1", 12);
        StoreCarton(e, pPallet, 1, 1);
        CGLBoxOfCarton* pOther = Carton(e, "C3", 12);
        StoreCarton(e, pOther, 3, 2);
        COrderData& order = HoldOrder(e, "A1-01-03-02", 5);
        order.m_strFrom = "SPM";
        order.m_strBarCode = "PAL1";
        order.SetLinks(nullptr, &section, nullptr);
        e.Queue({"PICKUP_LOCATION_XML, @ORDER, 5, , 0"});
        ASSERT_TRUE(e.RunToIdle());
        ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
        const bool bZeroThree = std::string(pszKubun) == "03";
        EXPECT_EQ(pPallet->GetQuantity(), bZeroThree ? 7 : 12);
        EXPECT_EQ(pOther->GetQuantity(), bZeroThree ? 12 : 7);
    }
}

// While the cell takes nothing (a pallet whose cartons are marked) the worker waits, and the
// pallet's last load among those it carries closes the remembered cell all the same.
TEST(WorkerLocations, TheLastLoadOfAPalletClosesTheRememberedCellWhileTheCellTakesNothing)
{
    SCells e;
    int bMerged = 0;
    ASSERT_EQ(e.pRack->AddBoxToCell(LoosePallet(e), 1, 2, &bMerged), 1);
    e.pRack->SetCellFlag(RACK_CELL_MARKED_CARTON, 1, 2);
    ASSERT_EQ(e.pStock->GetRackCellState(1, 1, 2), 4);
    e.Carry("B1");
    e.Carry("B2")->SetLoadMark2(1);
    e.Queue({"DELIVER_LOCATION_CHECK_LAST_ONE, STOCK01, 01-01-02"});
    ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
    for (int i = 0; i < 3; ++i)
        e.Step();
    EXPECT_TRUE(e.AtCell()) << "the full cell takes nothing: the worker waits";
    EXPECT_EQ(Codes(e.pWorker->GetWorkList()), (Texts{"B1", "B2"}));
    EXPECT_EQ(e.pWorker->GetStatusText(49), "");
}

// DELIVER_CONTENTS_LOCATION at a cell that takes nothing (state 4) keeps the worker at the stock
// with the load in hand, also in a copy saved while it waits; once the cell takes loads again
// the load goes onto the pallet there and the worker has delivered one.
TEST(WorkerLocations, DeliverContentsLocationWaitsWithTheLoadAtACellThatTakesNothing)
{
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "reopened" : "as run");
        SCells e;
        int bMerged = 0;
        ASSERT_EQ(e.pRack->AddBoxToCell(LoosePallet(e), 2, 2, &bMerged), 1);
        e.pRack->SetCellFlag(RACK_CELL_MARKED_CARTON, 2, 2);
        ASSERT_EQ(e.pStock->GetRackCellState(1, 2, 2), 4);
        e.Carry("B1");
        e.Queue({"DELIVER_CONTENTS_LOCATION, STOCK01, 01-02-02, 1"});
        ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
        for (int i = 0; i < 3; ++i)
            e.Step();
        CQoremuDoc again;
        W* pWorker = bReopen ? SaveAndReopen(e.doc, again) : e.pWorker;
        ASSERT_NE(pWorker, nullptr);
        auto* pStock =
            dynamic_cast<CGLStock*>(pWorker->GetDocument()->FindElementByName("STOCK01"));
        ASSERT_NE(pStock, nullptr);
        for (int i = 0; i < 3; ++i)
            pWorker->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pWorker->GetState(), W::ILM_STATE_ARRIVED) << "the worker waits at the cell";
        ASSERT_NE(pWorker->GetHeldLoad(), nullptr);
        EXPECT_EQ(pWorker->GetHeldLoad()->GetBarCode(), "B1");
        EXPECT_EQ(pWorker->GetDeliveredCount(), 0);
        CGLRack* pRack = pStock->FindRackOfBank(1, 2);
        ASSERT_NE(pRack, nullptr);
        pRack->ClearCellFlag(RACK_CELL_MARKED_CARTON, 2, 2);
        ASSERT_TRUE(RunToIdle(*pWorker));
        EXPECT_EQ(pWorker->GetHeldLoad(), nullptr);
        EXPECT_EQ(pWorker->GetDeliveredCount(), 1);
        const CElementList* pCell = pStock->FindCellList(1, 2, 2);
        ASSERT_NE(pCell, nullptr);
        ASSERT_EQ(pCell->size(), 1u);
        EXPECT_EQ(Codes(pCell->front()->GetWorkList()), Texts{"B1"}) << "onto the cell's pallet";
    }
}

TEST(WorkerLocationXml, DeliveryWaitsAtACellThatTakesNoLoadWithoutMakingOne)
{
    SCells e;
    AddProducts(e);
    HoldOrder(e, "01-02-02", 3);
    CGLPalletOfBara* pPallet = LoosePallet(e);
    int bMerged = 0;
    ASSERT_EQ(e.pRack->AddBoxToCell(pPallet, 2, 2, &bMerged), 1);
    e.pRack->SetCellFlag(RACK_CELL_MARKED_CARTON, 2, 2);
    ASSERT_EQ(e.pStock->GetRackCellState(1, 2, 2), 4);
    e.Carry("B1");
    const std::size_t nElements = e.doc.GetElementCount();
    e.Queue({"DELIVER_LOCATION_XML, @ORDER, 3"});
    ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_TRUE(e.AtCell());
    EXPECT_EQ(e.doc.GetElementCount(), nElements) << "no load was made";
}

// A delivered order line leaves its cell, device, destination device and product in the work
// counts text, and the stored load's name in the work values text, for the end-of-work log lines.
TEST(WorkerLocationXml, DeliveryWritesTheStoredLoadIntoTheWorkTexts)
{
    SCells e;
    AddProducts(e);
    e.pRack->SetAutoPalletGeneration(3);
    COrderData& order = HoldOrder(e, "01-02-01", 3);
    order.m_strTo = "OUT1";
    e.Carry("B1");
    e.pWorker->SetStatusText(W::TEXT_WORK_COUNTS, "before");
    e.Queue({"DELIVER_LOCATION_XML, @ORDER, 3"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(e.pWorker->GetStatusText(W::TEXT_WORK_COUNTS), "1,2,1,STOCK01,OUT1,P");
    const std::string strName = e.pWorker->GetStatusText(W::TEXT_WORK_VALUES);
    bool bInCell = false;
    if (const CElementList* pCell = e.Cell(2, 1))
        for (CGLElement* p : *pCell)
            for (CGLElement* pLoad : p->IsPallet() ? p->GetWorkList() : CElementList{p})
                bInCell = bInCell || (!strName.empty() && pLoad->GetName() == strName);
    EXPECT_TRUE(bInCell) << strName;
}

// An order-line pick whose receiver is missing (no carried load of the DestBarcode) or refuses
// the picked load tells so with its device message (614, 616); the load is not lost but goes
// back into the cell, and the worker waits there with nothing taken.
TEST(WorkerLocationXml, AnOrderLinePickWithoutATakingReceiverTellsSoAndPutsTheLoadBack)
{
    struct CRefusingCarrier : CGLPalletOfBara
    {
        using CGLPalletOfBara::CGLPalletOfBara;
        int AddBox(CGLElement* /*pLoad*/) override { return 0; } // takes nothing
    };
    struct SCase
    {
        const char* pszLine;
        bool bCarrier;
        int nMessage;
    } const cases[] = {
        {"PICKUP_LOCATION_XML, @ORDER, 5, NOPE, 2", false, 614},
        {"PICKUP_LOCATION_XML, @ORDER, 5, , 0", true, 616},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        AddProducts(e);
        HoldOrder(e, "01-02-03", 5);
        CGLBoxOfCarton* pStored = Carton(e, "C1", 12);
        StoreCarton(e, pStored, 2, 3);
        if (c.bCarrier)
        {
            auto* pCarrier = new CRefusingCarrier(0, 0, 0, "CARRIER", ++e.nNumber, &e.doc, nullptr);
            e.doc.AddElement(pCarrier, true);
            e.pWorker->GiveLoad(pCarrier, 1);
        }
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
        for (int i = 0; i < 3; ++i)
            e.Step();
        EXPECT_TRUE(e.messages.Contains(LoadResourceString(c.nMessage)));
        EXPECT_TRUE(e.AtCell()) << "the worker waits at the cell";
        EXPECT_TRUE(e.pWorker->GetWorkList().empty());
        int nPieces = 0;
        if (const CElementList* pCell = e.Cell(2, 3))
            for (CGLElement* p : *pCell)
                if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
                    nPieces += pCarton->GetQuantity();
        EXPECT_EQ(nPieces, 12) << "every piece is back in the cell";
    }
}

// A trying pick that takes the whole quantity marks the order file's line it was copied from as
// picked (its status bit 1), so that the line is not handed out again; one the cell cannot
// supply leaves the line open.
TEST(WorkerLocationXml, ATryingPickOfTheWholeQuantityMarksItsSourceLinePicked)
{
    for (const int nStored : {12, 5})
    {
        SCOPED_TRACE(nStored);
        COrderSection section; // outlives the worker's copy of its line
        auto* pSource = new COrderData;
        pSource->m_strListID = "L1";
        pSource->m_strFrom = "STOCK01";
        pSource->m_strLocation = "01-02-03";
        pSource->m_strProductID = "P";
        pSource->m_nQuantity = 7;
        pSource->SetLinks(nullptr, &section, nullptr);
        auto* pLines = new CObList;
        pLines->AddTail(pSource);
        section.AddOrderList("L1", pLines, new COrderListAttr);
        SCells e;
        AddProducts(e);
        StoreCarton(e, Carton(e, "C1", nStored), 2, 3);
        e.pWorker->GetVariables().SetList("@ORDER", new COrderData(*pSource));
        e.pWorker->SetConditionResult(nStored < 7);
        e.Queue({"TRY_PICKUP_LOCATION_XML, @ORDER, 0, , 0"});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(e.pWorker->GetConditionResult(), nStored >= 7);
        EXPECT_EQ(pSource->m_nStatus & 1, nStored >= 7 ? 1 : 0);
    }
}

// The loads an order line picks from its cell or makes for it take the line's destination, route
// and bar code: the picked load the worker carries off, the loads stored into the cell.
TEST(WorkerLocationXml, OrderLineLoadsTakeTheLinesDestinationRouteAndBarcode)
{
    struct SCase
    {
        const char* pszLine;
        bool bPickup;
    } const cases[] = {
        {"PICKUP_LOCATION_XML, @ORDER, 5, , 0", true},
        {"TRY_PICKUP_LOCATION_XML, @ORDER, 0, , 0", true},
        {"DELIVER_LOCATION_XML, @ORDER, 5", false},
        {"TRY_DELIVER_LOCATION_XML, @ORDER, 5", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        AddProducts(e);
        e.pRack->SetAutoPalletGeneration(3);
        COrderData& order = HoldOrder(e, "01-02-01", 5);
        order.m_strDestination = "DEST7";
        order.m_strRoute = "R-7";
        order.m_strBarCode = "ORDER-BC";
        if (c.bPickup)
            StoreCarton(e, Carton(e, "C1", 12), 2, 1);
        else
        {
            CGLBoxOfCarton* pCarried = Carton(e, "CARRIED", 10);
            e.pWorker->GetWorkList().push_back(pCarried);
            pCarried->SetParentDevice(e.pWorker);
        }
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle());
        std::vector<CGLElement*> loads;
        if (c.bPickup)
            loads = e.pWorker->GetWorkList();
        else if (const CElementList* pCell = e.Cell(2, 1))
            for (CGLElement* p : *pCell)
                for (CGLElement* pLoad : p->IsPallet() ? p->GetWorkList() : CElementList{p})
                    loads.push_back(pLoad);
        ASSERT_FALSE(loads.empty());
        for (CGLElement* pLoad : loads)
        {
            EXPECT_EQ(pLoad->GetDestination(), "DEST7") << pLoad->GetName();
            EXPECT_EQ(pLoad->GetRoute(), "R-7") << pLoad->GetName();
            EXPECT_EQ(pLoad->GetBarCode(), "ORDER-BC") << pLoad->GetName();
        }
    }
}

// GET_CART_LOCATION takes the device's first load into the hand at (0, 0, 0), out of the
// device; RELEASE_CART_LOCATION hands the load in hand to the other device. A load already in
// hand when the cart is taken stays with the worker, behind the loads it carries.
TEST(WorkerLocations, ACartIsTakenFromOneDeviceAndReleasedToAnother)
{
    for (const bool bHolding : {false, true})
    {
        SCells e;
        auto* pCarts = new CGLConveyer(6.0f, 0.0f, 0.0f, "CARTS", ++e.nNumber, &e.doc);
        e.doc.AddElement(pCarts, true);
        auto* pDrop = new CGLConveyer(6.0f, 0.0f, 4.0f, "DROP", ++e.nNumber, &e.doc);
        e.doc.AddElement(pDrop, true);
        CGLBox* pCart = e.Box("CART1");
        pCart->SetLocalPosition(0.4f, 0.8f, 0.1f);
        pCarts->GetWorkList().push_back(pCart);
        pCart->SetParentDevice(pCarts);
        CGLBox* pHeld = nullptr;
        if (bHolding)
        {
            pHeld = e.Box("HELD");
            e.pWorker->GiveLoad(pHeld, 1);
        }
        e.Queue({"GET_CART_LOCATION, CARTS"});
        ASSERT_TRUE(e.RunToIdle()) << bHolding;
        ASSERT_EQ(e.pWorker->GetHeldLoad(), pCart) << bHolding;
        EXPECT_EQ(pCart->GetParentDevice(), e.pWorker);
        EXPECT_EQ(pCart->GetLocalX(), 0.0f);
        EXPECT_EQ(pCart->GetPositionZ(), 0.0f);
        EXPECT_EQ(pCart->GetLocalY(), 0.0f);
        EXPECT_TRUE(pCarts->GetWorkList().empty()) << "the cart left the device";
        if (bHolding)
        {
            ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
            EXPECT_EQ(e.pWorker->GetWorkList().front(), pHeld);
            EXPECT_EQ(pHeld->GetParentDevice(), e.pWorker);
        }
        e.Queue({"RELEASE_CART_LOCATION, DROP"});
        ASSERT_TRUE(e.RunToIdle()) << bHolding;
        EXPECT_EQ(e.pWorker->GetHeldLoad(), nullptr);
        ASSERT_EQ(pDrop->GetWorkList().size(), 1u) << bHolding;
        EXPECT_EQ(pDrop->GetWorkList().front(), pCart);
    }
}

// A cart released at an element that takes no load ends the line in a process error, and the
// cart is not lost: it stays in the hand. With a Floor cell at a stock the cart is stored in
// that cell; the text form of the line declares no Floor, so that line is built with one.
TEST(WorkerLocations, AReleasedCartGoesIntoTheFloorCellOrStaysInHandWhenRefused)
{
    for (const bool bStock : {true, false})
    {
        SCOPED_TRACE(bStock);
        SCells e;
        auto* pCube = AddElement(e, new CGLCube, "CUBE1");
        pCube->SetPosition(6.0f, 0.0f, 0.0f);
        CGLBox* pCart = e.Box("CART1");
        e.pWorker->GiveLoad(pCart, 1);
        if (bStock)
        {
            auto pLine = std::make_unique<CMessage>();
            pLine->SetCommand("RELEASE_CART_LOCATION");
            pLine->SetStringParam("Device", "STOCK01");
            pLine->SetStringParam("Floor", "01-02-01");
            e.pWorker->ReceiveTransportInstruction(std::move(pLine));
            ASSERT_TRUE(e.RunToIdle());
            EXPECT_EQ(e.pWorker->GetHeldLoad(), nullptr);
            EXPECT_EQ(e.CellCodes(2, 1), Texts{"CART1"});
            EXPECT_EQ(pCart->GetBay(), 2);
            EXPECT_EQ(e.pWorker->GetCarriedStackHeight(), 0.0f);
        }
        else
        {
            EXPECT_TRUE(FailsInCells(e, {"RELEASE_CART_LOCATION, CUBE1"}));
            EXPECT_EQ(e.pWorker->GetHeldLoad(), pCart);
            EXPECT_EQ(pCart->GetParentDevice(), e.pWorker);
        }
    }
}

// A cart is taken at a stock out of the cell that the line's Floor names (the line is built
// with one, as the text form declares no Floor); without a cell the stock has no cart to give
// and the line ends in a process error. Either way the stock keeps its rack, and a cart left
// in its cell stays there.
TEST(WorkerLocations, ACartIsTakenOutOfTheStockCellTheLineNamesAndTheStockKeepsItsRack)
{
    for (const bool bFloor : {true, false})
    {
        SCOPED_TRACE(bFloor ? "Floor 01-02-01" : "no Floor");
        SCells e;
        CGLBox* pCart = e.Stored("CART1", 2, 1);
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand("GET_CART_LOCATION");
        pLine->SetStringParam("Device", "STOCK01");
        if (bFloor)
            pLine->SetStringParam("Floor", "01-02-01");
        e.pWorker->ReceiveTransportInstruction(std::move(pLine));
        if (bFloor)
        {
            ASSERT_TRUE(e.RunToIdle());
            EXPECT_EQ(e.pWorker->GetHeldLoad(), pCart);
            EXPECT_EQ(pCart->GetParentDevice(), e.pWorker);
            EXPECT_TRUE(e.CellCodes(2, 1).empty()) << "the cart left its cell";
        }
        else
        {
            EXPECT_TRUE(FailsInCellsWatching(e, [] {}));
            EXPECT_EQ(e.pWorker->GetHeldLoad(), nullptr);
            EXPECT_EQ(e.CellCodes(2, 1), Texts{"CART1"});
        }
        ASSERT_EQ(e.pStock->GetWorkList().size(), 1u);
        EXPECT_EQ(e.pStock->GetWorkList().front(), e.pRack);
        EXPECT_EQ(e.pRack->GetParentDevice(), e.pStock);
    }
}

TEST(WorkerLocations, ShippingNumberCartonTowardAConveyorGoesThroughADeliverLine)
{
    SCells e;
    auto* pConveyor = new CGLConveyer(6.0f, 0.0f, 0.0f, "CONV", ++e.nNumber, &e.doc);
    e.doc.AddElement(pConveyor, true);
    CGLPalletOfBara* pPallet = LoosePallet(e);
    pPallet->AddBox(Carton(e, "STORE", 10));
    e.pWorker->GetWorkList().push_back(pPallet);
    pPallet->SetParentDevice(e.pWorker);
    e.Queue({"DELIVER_PRODUCT_WITH_SHIPPING_NO_FROM_PALLET, CONV, 00-00-00, SHIP1, bara, P, 3"});
    e.Step();
    CGLElement* pCarton = e.pWorker->GetHeldLoad();
    ASSERT_NE(pCarton, nullptr) << "the carton is in hand for the DELIVER line";
    EXPECT_EQ(pCarton->GetBarCode(), "SHIP1");
    ASSERT_FALSE(e.pWorker->GetPendingLines().empty());
    EXPECT_EQ(e.pWorker->GetPendingLines().front()->GetCommand(), "DELIVER");
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_IDLE) << "the sub-step ends there";
    e.Step();
    EXPECT_EQ(e.pWorker->GetStatusText(W::TEXT_KEYWORD), "DELIVER") << "its DELIVER line runs";
}

// The DELIVER line that takes a shipping-number carton to a conveyor puts that carton on the
// belt and nothing else: the pallet it came off, carried or in hand, stays with the worker, and
// the worker goes on with its next line.
TEST(WorkerLocations, ShippingNumberCartonTowardAConveyorLeavesThePalletWithTheWorker)
{
    for (const bool bHeld : {false, true})
    {
        SCells e;
        auto* pConveyor = new CGLConveyer(6.0f, 0.0f, 0.0f, "CONV", ++e.nNumber, &e.doc);
        e.doc.AddElement(pConveyor, true);
        CGLPalletOfBara* pPallet = LoosePallet(e);
        pPallet->AddBox(Carton(e, "STORE", 10));
        if (bHeld)
            e.pWorker->GiveLoad(pPallet, 1);
        else
        {
            e.pWorker->GetWorkList().push_back(pPallet);
            pPallet->SetParentDevice(e.pWorker);
        }
        e.Queue(
            {"DELIVER_PRODUCT_WITH_SHIPPING_NO_FROM_PALLET, CONV, 00-00-00, SHIP1, bara, P, 3"});
        ASSERT_TRUE(e.RunToIdle()) << bHeld << ": the worker stays at the conveyor";
        ASSERT_EQ(pConveyor->GetWorkList().size(), 1u) << bHeld;
        EXPECT_EQ(pConveyor->GetWorkList().front()->GetBarCode(), "SHIP1") << bHeld;
        EXPECT_EQ(pConveyor->GetWorkList().front()->CountItems("P", {}), 3) << bHeld;
        EXPECT_EQ(pPallet->GetParentDevice(), e.pWorker) << bHeld;
        EXPECT_EQ(pPallet->CountItems("P", {}), 7) << bHeld;
    }
}

// Toward a stock the shipping-number carton is stored at the line's cell (mode 2). A cell that
// refuses it puts the carton back onto the pallet and queues the same delivery, with the
// carton's own values, as the next line; once the cell takes loads the carton goes in.
TEST(WorkerLocations, AShippingNumberCartonARefusingCellTakesIsRetriedAsTheNextLine)
{
    SCells e;
    CGLPalletOfBara* pPallet = LoosePallet(e);
    pPallet->AddBox(Carton(e, "STORE", 10));
    e.pWorker->GetWorkList().push_back(pPallet);
    pPallet->SetParentDevice(e.pWorker);
    e.Queue({"DELIVER_PRODUCT_WITH_SHIPPING_NO_FROM_PALLET, STOCK01, 01-02-01, SHIP1, bara, P, 3"});
    const auto retryQueued = [&]
    {
        const auto& pending = e.pWorker->GetPendingLines();
        return !pending.empty() &&
               pending.front()->GetCommand() == "DELIVER_PRODUCT_WITH_SHIPPING_NO_FROM_PALLET";
    };
    e.Step();
    ASSERT_FALSE(retryQueued()) << "the line itself has started";
    ASSERT_TRUE(e.RunUntil(retryQueued));
    const CMessage& retry = *e.pWorker->GetPendingLines().front();
    EXPECT_EQ(retry.GetStringParam("Device"), "STOCK01");
    EXPECT_EQ(retry.GetStringParam("Location"), "1-2-1");
    EXPECT_EQ(retry.GetStringParam("ShippingNo"), "SHIP1");
    EXPECT_EQ(retry.GetStringParam("ProductInfo"), "P");
    EXPECT_EQ(retry.GetIntParam("ShippingCount"), 3);
    EXPECT_TRUE(e.CellCodes(2, 1).empty());
    ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u) << "the carton is back on the pallet";
    EXPECT_EQ(e.pWorker->GetWorkList().front(), pPallet);

    e.pRack->SetAutoPalletGeneration(2);
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(e.CellCodes(2, 1), Texts{"SHIP1"});
    const CElementList* pCell = e.Cell(2, 1);
    ASSERT_TRUE(pCell != nullptr && !pCell->empty() && !pCell->front()->GetWorkList().empty());
    auto* pStored = dynamic_cast<CGLBoxOfCarton*>(pCell->front()->GetWorkList().front());
    ASSERT_NE(pStored, nullptr);
    EXPECT_EQ(pStored->GetQuantity(), 3);
    ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
    EXPECT_EQ(e.pWorker->GetWorkList().front(), pPallet) << "the pallet stays carried";
    EXPECT_FLOAT_EQ(e.pWorker->GetCarriedStackHeight(), pPallet->GetHeight())
        << "the next load goes on top of the pallet, not inside it";
}

// A shipping-number carton for a stock goes into the cell the line names, or with "00-00-00"
// into the free cell the stock chooses; the pallet it came off stays carried.
TEST(WorkerLocations, AShippingNumberCartonGoesIntoTheNamedCellOrTheOneTheStockChooses)
{
    for (const std::string strLocation : {"00-00-00", "01-02-01"})
    {
        SCells e;
        e.pRack->SetAutoPalletGeneration(2);
        e.Stored("OLD", 1, 1);
        CGLPalletOfBara* pPallet = LoosePallet(e);
        pPallet->AddBox(Carton(e, "STORE", 10));
        e.pWorker->GetWorkList().push_back(pPallet);
        pPallet->SetParentDevice(e.pWorker);
        e.Queue({"DELIVER_PRODUCT_WITH_SHIPPING_NO_FROM_PALLET, STOCK01, " + strLocation +
                 ", SHIP1, bara, P, 3"});
        e.Step(); // the line itself starts
        int nRetries = 0;
        ASSERT_TRUE(e.RunUntil(
            [&]
            {
                const auto& pending = e.pWorker->GetPendingLines();
                if (!pending.empty() && pending.front()->GetStringParam("ShippingNo") == "SHIP1")
                    ++nRetries;
                return e.Idle();
            }))
            << strLocation << ": the carton was never stored";
        EXPECT_EQ(nRetries, 0) << strLocation << ": stored at the first arrival";
        int nBay = 2, nLevel = 1;
        if (strLocation == "00-00-00")
        {
            nBay = 0;
            for (int y = 1; y <= 4 && nBay == 0; ++y)
                for (int l = 1; l <= 3 && nBay == 0; ++l)
                    if (e.CellCodes(y, l) == Texts{"SHIP1"})
                    {
                        nBay = y;
                        nLevel = l;
                    }
        }
        EXPECT_GT(nBay, 0) << strLocation;
        EXPECT_EQ(e.CellCodes(nBay, nLevel), Texts{"SHIP1"}) << strLocation;
        EXPECT_EQ(e.CellCodes(1, 1), Texts{"OLD"}) << strLocation;
        ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u) << strLocation;
        EXPECT_EQ(e.pWorker->GetWorkList().front(), pPallet) << strLocation;
    }
}

// A worker's line DELIVER_AND_LOAD_CONTENTS_OF_PALLET empties the carried pallet of loose goods
// into a cell: the cell it names, or with "00-00-00" the free cell the stock chooses. Either way
// the cartons end up in that cell and the worker goes on with its next line.
TEST(WorkerLocations, PalletContentsGoIntoTheNamedCellOrTheOneTheStockChooses)
{
    for (const std::string strLocation : {"00-00-00", "01-02-01"})
    {
        SCells e;
        e.pRack->SetAutoPalletGeneration(3);
        // Cell 1-1 already holds a load: the stock's choice is one of the empty cells.
        e.Stored("OLD", 1, 1);
        CGLPalletOfBara* pPallet = LoosePallet(e);
        for (const char* psz : {"C1", "C2"})
        {
            CGLBoxOfCarton* pCarton = Carton(e, psz, 2);
            pCarton->SetProductCode(psz); // two products: the cell keeps them apart
            pPallet->AddBox(pCarton);
        }
        e.pWorker->GetWorkList().push_back(pPallet);
        pPallet->SetParentDevice(e.pWorker);
        e.Queue({"DELIVER_AND_LOAD_CONTENTS_OF_PALLET, STOCK01, " + strLocation});
        ASSERT_TRUE(e.RunToIdle()) << strLocation << ": the worker did not finish at the stock";
        const int nBay = strLocation == "00-00-00" ? pPallet->GetBay() : 2;
        const int nLevel = strLocation == "00-00-00" ? pPallet->GetLevel() : 1;
        EXPECT_EQ(pPallet->GetBank(), 1) << strLocation;
        EXPECT_GT(nBay, 0) << strLocation;
        EXPECT_GT(nLevel, 0) << strLocation;
        EXPECT_FALSE(nBay == 1 && nLevel == 1) << strLocation << ": not the occupied cell";
        EXPECT_EQ(e.CellCodes(nBay, nLevel), (Texts{"C1", "C2"})) << strLocation;
        EXPECT_TRUE(pPallet->IsEmpty()) << strLocation;
        EXPECT_EQ(e.pWorker->GetCarriedStackHeight(), 0.0f) << strLocation;
    }
}

// In model mode 1 the line may give the stock in an 11-character location code: "01-..." names
// STOCK01 whatever Device says, "00-..." leaves the stock to Device. Either way the contents go
// into the code's cell; a cell of 00-00-00 is one drawn from the stock's rack.
TEST(WorkerLocations, PalletContentsInModelModeOneFindTheirStockInTheLocationCode)
{
    for (const std::string strLine : {"DELIVER_AND_LOAD_CONTENTS_OF_PALLET, NOWHERE, 01-01-02-01",
                                      "DELIVER_AND_LOAD_CONTENTS_OF_PALLET, STOCK01, 00-01-02-01",
                                      "DELIVER_AND_LOAD_CONTENTS_OF_PALLET, STOCK01, 00-00-00",
                                      // Eleven code-page bytes: a double-byte area is two.
                                      "DELIVER_AND_LOAD_CONTENTS_OF_PALLET, NOWHERE, 東-01-02-01"})
    {
        SCells e;
        if (strLine.find("東") != std::string::npos)
        {
            ASSERT_NE(e.pStock->Rename("STOCK東", 1), 0);
        }
        e.doc.GetRecord().m_nDocSetting = 1;
        e.pRack->SetAutoPalletGeneration(3);
        CGLPalletOfBara* pPallet = LoosePallet(e);
        pPallet->AddBox(Carton(e, "C1", 2));
        e.pWorker->GetWorkList().push_back(pPallet);
        pPallet->SetParentDevice(e.pWorker);
        e.Queue({strLine});
        ASSERT_TRUE(e.RunToIdle()) << strLine;
        const bool bDrawn = strLine.ends_with("00-00-00");
        const int nBay = bDrawn ? pPallet->GetBay() : 2, nLevel = bDrawn ? pPallet->GetLevel() : 1;
        EXPECT_EQ(pPallet->GetBank(), 1) << strLine;
        ASSERT_TRUE(nBay >= 1 && nBay <= 4 && nLevel >= 1 && nLevel <= 3) << strLine;
        EXPECT_EQ(e.CellCodes(nBay, nLevel), Texts{"C1"}) << strLine;
        EXPECT_TRUE(pPallet->IsEmpty()) << strLine;
    }
}

// The cell drawn for 00-00-00 in model mode 1: a rack of the stock, then a bay from its first
// bay up (a draw below its bay count), then a level from 1 (a draw below its level count), in
// that order from the shared random sequence.
TEST(WorkerLocations, TheDrawnCellTakesRackBayAndLevelInTurnFromTheRandomSequence)
{
    for (const unsigned nSeed : {1u, 7u, 12345u})
    {
        SCOPED_TRACE(nSeed);
        qrand::Seed(nSeed);
        const int nRack = qrand::Next(), nBayDraw = qrand::Next(), nLevelDraw = qrand::Next();
        (void)nRack; // one rack: any draw picks it
        SCells e;
        e.doc.GetRecord().m_nDocSetting = 1;
        CGLPalletOfBara* pPallet = LoosePallet(e);
        e.pWorker->GetWorkList().push_back(pPallet);
        pPallet->SetParentDevice(e.pWorker);
        e.Queue({"DELIVER_AND_LOAD_CONTENTS_OF_PALLET, STOCK01, 00-00-00"});
        qrand::Seed(nSeed);
        e.Step();
        ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK);
        const int* c = e.pWorker->GetWorkCell();
        EXPECT_EQ(c[0], 1);
        EXPECT_EQ(c[1], 1 + nBayDraw % 4);
        EXPECT_EQ(c[2], 1 + nLevelDraw % 3);
    }
}

// A stock whose outline is in use is one of the workers' blocks: a tracking worker walking
// through it counts among the stock's workers and takes the block's speed, unless the stock's
// access limit admits it; out of it the worker walks at its own speed again.
TEST(WorkerLocations, AWorkerWalkingThroughAStockBlockTakesTheBlocksSpeed)
{
    SCells e;
    auto* pBlock = new CGLStock(20.0f, 0.0f, 0.0f, "BLOCK", ++e.nNumber, &e.doc);
    pBlock->SetAreaOutline(1);
    pBlock->SetAreaName("STK");
    pBlock->UpdateLocalMatrix();
    e.doc.AddElement(pBlock, true);
    ASSERT_TRUE(pBlock->ContainsPoint(20.0, 0.0));
    ASSERT_FALSE(pBlock->ContainsPoint(0.0, 0.0));
    CBlockProperty half;
    half.m_strZoneId = "STK";
    half.m_nKind = CBlockProperty::KIND_PERCENT;
    half.m_fValue = 50.0f;
    e.pWorker->SetBlockProperties(0, {&half});
    e.pWorker->SetAreaTracking(1);
    const auto at = [&](float x)
    { return [&e, x] { return std::fabs(e.pWorker->GetPositionX() - x) < 0.5f; }; };

    e.Queue({"GOTO_POS, 40, 0, 0"});
    ASSERT_TRUE(e.RunUntil(at(20.0f)));
    EXPECT_EQ(e.pWorker->GetCurrentArea(), pBlock);
    EXPECT_TRUE(e.pWorker->IsInArea());
    EXPECT_FLOAT_EQ(e.pWorker->GetGotoAction().GetSpeed(), 0.5f) << "50 % of its own 1 m/s";
    ASSERT_TRUE(e.RunUntil(at(35.0f)));
    EXPECT_EQ(e.pWorker->GetCurrentArea(), nullptr);
    EXPECT_FALSE(e.pWorker->IsInArea());
    EXPECT_FLOAT_EQ(e.pWorker->GetGotoAction().GetSpeed(), 1.0f);
    ASSERT_TRUE(e.RunToIdle());

    // The first worker the access limit admits keeps its own speed inside the stock.
    pBlock->SetAccessLimit(1);
    e.Queue({"GOTO_POS, 0, 0, 0"});
    ASSERT_TRUE(e.RunUntil(at(20.0f)));
    EXPECT_EQ(e.pWorker->GetCurrentArea(), pBlock);
    EXPECT_FALSE(e.pWorker->IsInArea());
    EXPECT_FLOAT_EQ(e.pWorker->GetGotoAction().GetSpeed(), 1.0f);
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_FALSE(pBlock->LeaveStock(e.pWorker)) << "out of the stock's workers again";
}

// A model saved while the worker the access limit admits walks through a stock keeps the stock's
// workers: reopened, the worker is still the admitted one and walks on at its own speed, not the
// block's, and it leaves the stock's workers as it walks out.
TEST(WorkerLocations, AWorkerAdmittedIntoAStockKeepsItsOwnSpeedOnceReopened)
{
    SCells e;
    auto* pBlock = new CGLStock(20.0f, 0.0f, 0.0f, "BLOCK", ++e.nNumber, &e.doc);
    pBlock->SetAreaOutline(1);
    pBlock->SetAreaName("STK");
    pBlock->SetAccessLimit(1);
    pBlock->UpdateLocalMatrix();
    e.doc.AddElement(pBlock, true);
    CBlockProperty half;
    half.m_strZoneId = "STK";
    half.m_nKind = CBlockProperty::KIND_PERCENT;
    half.m_fValue = 50.0f;
    e.pWorker->SetBlockProperties(0, {&half});
    e.pWorker->SetAreaTracking(1);
    e.Queue({"GOTO_POS, 40, 0, 0"});
    ASSERT_TRUE(e.RunUntil([&] { return std::fabs(e.pWorker->GetPositionX() - 18.0f) < 0.5f; }));
    ASSERT_EQ(e.pWorker->GetCurrentArea(), pBlock);
    const float fSpeed = e.pWorker->GetSpeed();
    ASSERT_FLOAT_EQ(e.pWorker->GetGotoAction().GetSpeed(), fSpeed);

    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    auto* pReopened = dynamic_cast<CGLStock*>(again.FindElementByName("BLOCK"));
    ASSERT_NE(pReopened, nullptr);
    ASSERT_EQ(pWorker->GetCurrentArea(), pReopened);
    pWorker->SetBlockProperties(0, {&half}); // zone records are no saved state: dressed again
    for (int i = 0; i < 5; ++i)
        pWorker->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pWorker->GetCurrentArea(), pReopened);
    EXPECT_FALSE(pReopened->IsOverAccessLimit(pWorker));
    EXPECT_FLOAT_EQ(pWorker->GetGotoAction().GetSpeed(), fSpeed) << "still the admitted worker";
    ASSERT_TRUE(RunToIdle(*pWorker));
    EXPECT_GT(pWorker->GetPositionX(), 39.0f);
    EXPECT_EQ(pWorker->GetCurrentArea(), nullptr);
    EXPECT_FALSE(pReopened->LeaveStock(pWorker)) << "out of the stock's workers";
}

// The same for a process area: a model saved while the worker its admission count lets keep
// "Speed" walks through the area keeps the worker among the area's workers. Reopened, the worker
// walks on at its own speed, out of the area's list as it steps out; a second worker sent in
// after the reopening is not admitted and takes the area's half speed.
TEST(WorkerLocations, AWorkerAdmittedIntoAnAreaKeepsItsOwnSpeedOnceReopened)
{
    SCells e;
    auto* pArea = new CGLAreaDevice;
    pArea->SetProcessName("PICK");
    pArea->SetAdmissionCount(1);
    pArea->m_fLength = 8.0f;
    pArea->m_fWidth = 8.0f;
    pArea->SetPosition(20.0f, 0.0f, 0.0f);
    e.doc.AddNewElement(pArea);
    CBlockProperty half;
    half.m_strZoneId = "PICK";
    half.m_nKind = CBlockProperty::KIND_PERCENT;
    half.m_fValue = 50.0f;
    e.pWorker->SetBlockProperties(0, {&half});
    e.Queue({"GOTO_POS, 40, 0, 0"});
    ASSERT_TRUE(e.RunUntil([&] { return std::fabs(e.pWorker->GetPositionX() - 19.0f) < 0.5f; }));
    ASSERT_EQ(e.pWorker->GetCurrentArea(), pArea);
    ASSERT_FLOAT_EQ(e.pWorker->GetGotoAction().GetSpeed(), 1.0f) << "the admitted worker";

    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    CGLAreaDevice* pReopened = nullptr;
    for (CGLElement* p : again.GetElements())
        if (auto* pFound = dynamic_cast<CGLAreaDevice*>(p))
            pReopened = pFound;
    ASSERT_NE(pReopened, nullptr);
    ASSERT_EQ(pWorker->GetCurrentArea(), pReopened);
    pWorker->SetBlockProperties(0, {&half});
    for (int i = 0; i < 5; ++i)
        pWorker->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pWorker->GetCurrentArea(), pReopened);
    EXPECT_FALSE(pReopened->IsOutsideAdmission(pWorker));
    EXPECT_FLOAT_EQ(pWorker->GetGotoAction().GetSpeed(), 1.0f) << "still the admitted worker";

    auto* pSecond = new W;
    pSecond->m_strName = "SECOND";
    pSecond->m_pDocument = &again;
    again.AddElement(pSecond, true);
    pSecond->SetSpeed(1.0f);
    pSecond->SetPosition(22.0f, 0.0f, 0.0f);
    pSecond->SetBlockProperties(0, {&half});
    pSecond->UpdateCurrentArea(0.1f);
    EXPECT_EQ(pSecond->GetCurrentArea(), pReopened);
    EXPECT_FLOAT_EQ(pSecond->GetGotoAction().GetSpeed(), 0.5f) << "the second in the area";

    ASSERT_TRUE(RunToIdle(*pWorker));
    EXPECT_GT(pWorker->GetPositionX(), 39.0f);
    EXPECT_EQ(pWorker->GetCurrentArea(), nullptr);
    EXPECT_EQ(pReopened->GetWorkList(), CElementList{pSecond}) << "the first left the list";
}

// Empty cells found one after the other go to the stock's racks in turn, and a model saved between
// two of them goes on with the rack after the last one: the third find, once reopened, is in the
// first rack again, in its next free cell.
TEST(WorkerLocations, EmptyCellsFoundInTurnGoOnWithTheNextRackOnceReopened)
{
    SCells e;
    ASSERT_NE(AddRackToStock(e.pStock), nullptr);
    e.Queue({"GET_EMPTY_LOCATION, STOCK01, @a, "});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(e.pWorker->GetVariables().GetString("@a"), " 1- 1- 1");

    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    for (const char* psz :
         {"GET_EMPTY_LOCATION, STOCK01, @b, ", "GET_EMPTY_LOCATION, STOCK01, @c, "})
    {
        e.pWorker = pWorker;
        e.Queue({psz});
        ASSERT_TRUE(RunToIdle(*pWorker));
    }
    EXPECT_EQ(pWorker->GetVariables().GetString("@b"), " 2- 1- 1") << "the rack after the last";
    EXPECT_EQ(pWorker->GetVariables().GetString("@c"), " 1- 2- 1") << "its first cell reserved";
}

// A job manager dresses its worker with its zone records: walking its lines through a process
// area of a record's name, the worker takes the record's speed there and its own outside.
namespace
{
// A process area "PICK" around x 20 and the job manager JM1, whose zone record for it halves the
// speed of a worker that SET_WORKER_PROPERTY, JM1 dresses.
CGLAreaDevice* AddHalfSpeedArea(SCells& e)
{
    auto* pArea = new CGLAreaDevice;
    pArea->SetProcessName("PICK");
    pArea->SetPosition(20.0f, 0.0f, 0.0f);
    e.doc.AddNewElement(pArea);
    CGLJobManager* pManager = e.Manager(1, false);
    auto* pZone = new CBlockProperty;
    pZone->m_strZoneId = "PICK";
    pZone->m_nKind = CBlockProperty::KIND_PERCENT;
    pZone->m_fValue = 50.0f;
    pManager->GetWorkerParamList().push_back(pZone);
    return pArea;
}
} // namespace

TEST(WorkerLocations, AWorkerDressedWithZoneRecordsWalksAnAreaAtItsSpeed)
{
    SCells e;
    CGLAreaDevice* pArea = AddHalfSpeedArea(e);
    const auto at = [&](float x)
    { return [&e, x] { return std::fabs(e.pWorker->GetPositionX() - x) < 0.3f; }; };

    e.Queue({"SET_WORKER_PROPERTY, JM1", "GOTO_POS, 40, 0, 0"});
    ASSERT_TRUE(e.RunUntil(at(20.0f)));
    const float fSpeed = e.pWorker->GetSpeed();
    ASSERT_GT(fSpeed, 0.0f);
    EXPECT_EQ(e.pWorker->GetCurrentArea(), pArea);
    EXPECT_FLOAT_EQ(e.pWorker->GetGotoAction().GetSpeed(), 0.5f * fSpeed);
    ASSERT_TRUE(e.RunUntil(at(35.0f)));
    EXPECT_EQ(e.pWorker->GetCurrentArea(), nullptr);
    EXPECT_TRUE(pArea->GetWorkList().empty());
    EXPECT_FLOAT_EQ(e.pWorker->GetGotoAction().GetSpeed(), fSpeed);
    EXPECT_TRUE(e.RunToIdle());
}

// A model saved while the worker walks through an area keeps the area the worker is in and
// that it was counted there: reopened, the worker walks on out of the area and leaves the
// area's list of workers, which would otherwise count it there for good.
TEST(WorkerLocations, AWorkerSavedInsideAnAreaLeavesItOnceReopened)
{
    SCells e;
    CGLAreaDevice* pArea = AddHalfSpeedArea(e);
    e.Queue({"SET_WORKER_PROPERTY, JM1", "GOTO_POS, 40, 0, 0"});
    ASSERT_TRUE(e.RunUntil([&] { return std::fabs(e.pWorker->GetPositionX() - 20.0f) < 0.3f; }));
    ASSERT_EQ(e.pWorker->GetCurrentArea(), pArea);
    ASSERT_TRUE(e.pWorker->IsInArea());
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    auto* pReopened = dynamic_cast<CGLAreaDevice*>(again.FindElementByName(pArea->GetName()));
    ASSERT_NE(pReopened, nullptr);
    ASSERT_EQ(pReopened->GetWorkList(), CElementList{pWorker});
    EXPECT_EQ(pWorker->GetCurrentArea(), pReopened);
    EXPECT_TRUE(pWorker->IsInArea());
    ASSERT_TRUE(RunToIdle(*pWorker));
    EXPECT_GT(pWorker->GetPositionX(), 39.0f);
    EXPECT_EQ(pWorker->GetCurrentArea(), nullptr);
    EXPECT_FALSE(pWorker->IsInArea());
    EXPECT_TRUE(pReopened->GetWorkList().empty());
}

// A worker riding along on a carrier is in the process area where it stands in the model, not
// where its place on the carrier would be in the model's frame.
TEST(WorkerLocations, AWorkerRidingACarrierTakesTheSpeedOfTheAreaItRidesThrough)
{
    CGLElement cart; // outlives the worker attached to it
    SCells e;
    cart.SetPosition(100.0f, 0.0f, 0.0f);
    auto* pArea = new CGLAreaDevice;
    pArea->SetProcessName("PICK");
    pArea->SetPosition(110.0f, 0.0f, 0.0f);
    e.doc.AddNewElement(pArea);
    // A decoy where the worker's place on the cart would lie in the model's frame.
    auto* pDecoy = new CGLAreaDevice;
    pDecoy->SetProcessName("PICK");
    pDecoy->SetPosition(10.0f, 0.0f, 0.0f);
    e.doc.AddNewElement(pDecoy);
    CBlockProperty zone;
    zone.m_strZoneId = "PICK";
    zone.m_nKind = CBlockProperty::KIND_PERCENT;
    zone.m_fValue = 50.0f;
    e.pWorker->SetBlockProperties(0, {&zone});
    e.pWorker->SetPosition(0.0f, 0.0f, 0.0f);
    e.pWorker->SetAttached(1);
    e.pWorker->SetAttachedTo(&cart);
    const float fSpeed = e.pWorker->GetSpeed();

    e.Queue({"GOTO_POS, 130, 0, 0"});
    ASSERT_TRUE(e.RunUntil([&e] { return std::fabs(e.pWorker->GetPositionX() - 10.0f) < 0.3f; }));
    EXPECT_EQ(e.pWorker->GetCurrentArea(), pArea);
    EXPECT_FLOAT_EQ(e.pWorker->GetGotoAction().GetSpeed(), 0.5f * fSpeed);
    EXPECT_TRUE(pDecoy->GetWorkList().empty());
    ASSERT_TRUE(e.RunUntil([&e] { return std::fabs(e.pWorker->GetPositionX() - 25.0f) < 0.3f; }));
    EXPECT_EQ(e.pWorker->GetCurrentArea(), nullptr);
    EXPECT_FLOAT_EQ(e.pWorker->GetGotoAction().GetSpeed(), fSpeed);
}

// The walking distance is recorded per job manager for the time chart; the run reset starts
// the record anew.
TEST(WorkerLocations, TheRunResetClearsTheWalkingDistancesOfTheLastRun)
{
    SCells e;
    e.pWorker->SetStatusText(63, "JM1");
    e.Queue({"GOTO_POS, 6, 0, 0"});
    ASSERT_TRUE(e.RunToIdle());
    ASSERT_EQ(e.pWorker->GetGotoAction().GetDistanceCount(), 1);
    EXPECT_EQ(e.pWorker->GetGotoAction().GetDistances().begin()->strName, "JM1");
    EXPECT_NEAR(e.pWorker->GetGotoAction().GetMaxDistance(), 6.0, 0.2);
    e.doc.OnSimulationReset();
    EXPECT_EQ(e.pWorker->GetGotoAction().GetDistanceCount(), 0);
    EXPECT_EQ(e.pWorker->GetGotoAction().GetMaxDistance(), 0.0);
}

TEST(WorkerLocations, TheLastLoadOfAPalletClosesTheRememberedCell)
{
    SCells e;
    e.pRack->SetAutoPalletGeneration(3);
    e.Carry("B1");
    e.Carry("B2")->SetLoadMark2(1);
    e.Queue({"DELIVER_LOCATION_CHECK_LAST_ONE, STOCK01, 01-02-01"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(e.CellCodes(2, 1), (Texts{"B1", "B2"}));
    EXPECT_EQ(e.pWorker->GetStatusText(49), "") << "the next delivery chooses a cell anew";
}

TEST(WorkerLocations, DeliverLocation2PassesOverReservedLoads)
{
    SCells e;
    e.pRack->SetAutoPalletGeneration(3);
    e.Carry("B1");
    CGLBox* pReserved = e.Carry("B2");
    pReserved->SetFlagWord(0, pReserved->GetFlagWord(0) | 1u);
    e.Carry("B3");
    e.Queue({"DELIVER_LOCATION2, STOCK01, 01-01-02"});
    ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
    e.Step();
    EXPECT_EQ(e.CellCodes(1, 2), (Texts{"B1", "B3"}));
    EXPECT_EQ(Codes(e.pWorker->GetWorkList()), Texts{"B2"}) << "the reserved load stays carried";
    EXPECT_TRUE(e.AtCell()) << "and the worker waits for it";
}

namespace
{
// The pieces of product P in a cell: its cartons and those on its pallets.
int PiecesInCell(SCells& e, int nBay, int nLevel)
{
    int n = 0;
    auto count = [&n](CGLElement* p)
    {
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
            n += pCarton->GetQuantity();
    };
    if (const CElementList* pCell = e.Cell(nBay, nLevel))
        for (CGLElement* pLoad : *pCell)
        {
            count(pLoad);
            for (CElementList* pList : {&pLoad->GetWorkList(), &pLoad->GetWorkList2()})
                for (CGLElement* p : *pList)
                    count(p);
        }
    return n;
}

// A folding container with the bar code, holding a carton of n pieces of P, carried by the
// worker.
CGLElement* CarryCase(SCells& e, const char* pszCode, int nPieces)
{
    CGLElement* pCase = e.doc.CreateOricon();
    pCase->SetBarCode(pszCode);
    EXPECT_NE(pCase->AddBox(Carton(e, (std::string(pszCode) + "_P").c_str(), nPieces)), 0);
    EXPECT_NE(e.pWorker->AddBox(pCase), 0);
    return pCase;
}

// A delivery record of n pieces of P in c cases packed under the name.
CDeliveryInfo* Delivery(const char* pszName, int n, int c)
{
    auto* p = new CDeliveryInfo;
    p->m_strProductInfo = "P";
    p->m_nShippingCount = n;
    p->m_nCount3 = c;
    p->m_astrTexts[0] = pszName;
    return p;
}

int PiecesOf(CGLElement* pLoad)
{
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
        return pCarton->CountPackPieces(1);
    if (auto* pPallet = dynamic_cast<CGLPalletOfBara*>(pLoad))
        return pPallet->CountPackPieces(1);
    return 0;
}
} // namespace

TEST(WorkerStockCommands, PickupStockEx1PacksThePickIntoNamedCases)
{
    struct SCase
    {
        const char* pszName;
        const char* pszPickingType;
        int nOuter;
        Texts codes;             // the bar codes the worker carries afterwards, in order
        std::vector<int> pieces; // their pieces
        int nLeftInCell;
    };
    for (const SCase& c : {
             SCase{"three cases of 4", "BARA", 3, {"KS1", "KS2", "KS3"}, {4, 4, 4}, 2},
             SCase{"a line without a picking type is refused", "", 0, {}, {}, 14},
             SCase{"a case type is refused", "FULL_CASE_ONLY", 3, {}, {}, 14},
         })
    {
        SCells e;
        StoreCarton(e, Carton(e, "C1", 14), 2, 1);
        auto* pRecord = new CPickingInfo;
        pRecord->m_strProductCode = "P";
        pRecord->m_nPickingCount = c.nOuter > 0 ? 12 : 2;
        pRecord->m_nOuterCount = c.nOuter;
        pRecord->m_strCaseID = "K";
        auto* pList = new CObList;
        pList->AddTail(pRecord);
        e.pWorker->SetListVariable("@PICK", pList);
        auto pLine = SignatureLine({"PICKUP_STOCK_EX1", "STOCK01", "01-02-01", "TYPE", "0",
                                    "UNKNOWN", "@PICK", "@RESULT", "PLAIN", "0.4", "0.4", "0.4"});
        pLine->SetStringParam("PickingType", c.pszPickingType);
        e.pWorker->ReceiveTransportInstruction(std::move(pLine));
        bool bFailed = false;
        try
        {
            e.RunToIdle();
        }
        catch (const SIM_ERR&)
        {
            bFailed = true;
        }
        EXPECT_EQ(bFailed, c.codes.empty()) << c.pszName;
        Texts codes;
        std::vector<int> pieces;
        for (CGLElement* p : e.pWorker->GetWorkList())
        {
            codes.push_back(p->GetBarCode());
            pieces.push_back(PiecesOf(p));
        }
        EXPECT_EQ(codes, c.codes) << c.pszName;
        EXPECT_EQ(pieces, c.pieces) << c.pszName;
        EXPECT_EQ(PiecesInCell(e, 2, 1), c.nLeftInCell) << c.pszName;
    }
}

// A stock pick of the carrier form PICKUP_HANSOU_KIGU(2) has the worker's job manager make two
// carriers when the worker carries nothing at ToChildLevel 1, and none when it carries one of
// any barcode: the line's ToBarCode UNKNOWN does not make the carried one count as missing. The
// two picked loose pieces go into the first carrier.
TEST(WorkerStockCommands, PickupStockEx1MakesCarriersOnlyWhenTheWorkerCarriesNone)
{
    for (const bool bCarrying : {false, true})
    {
        SCOPED_TRACE(bCarrying ? "carrying a pallet" : "carrying nothing");
        SCells e;
        W& w = *e.pWorker;
        auto* pManager = AddElement(e, new CGLJobManager, "JM");
        pManager->SetCartForm(5); // pallets of loose goods
        if (bCarrying)
            e.CarryContainer(false)->SetBarCode("CART1");
        StoreCarton(e, Carton(e, "C1", 14), 2, 1);
        auto* pRecord = new CPickingInfo;
        pRecord->m_strProductCode = "P";
        pRecord->m_nPickingCount = 2;
        pRecord->m_strCaseID = "K";
        auto* pList = new CObList;
        pList->AddTail(pRecord);
        w.SetListVariable("@PICK", pList);
        auto pLine =
            SignatureLine({"PICKUP_STOCK_EX1", "STOCK01", "01-02-01", "PICKUP_HANSOU_KIGU(2)", "1",
                           "UNKNOWN", "@PICK", "@RESULT", "PLAIN", "0.4", "0.4", "0.4"});
        w.ReceiveTransportInstruction(std::move(pLine));
        ASSERT_TRUE(e.RunToIdle());
        ASSERT_EQ(w.GetWorkList().size(), bCarrying ? 1u : 2u);
        CGLElement* pFirst = w.GetWorkList().front();
        EXPECT_NE(dynamic_cast<CGLPalletOfBara*>(pFirst), nullptr);
        if (bCarrying)
        {
            EXPECT_EQ(pFirst->GetBarCode(), "CART1");
        }
        EXPECT_EQ(PiecesOf(pFirst), 2);
        EXPECT_EQ(PiecesInCell(e, 2, 1), 12);
        w.GetWorkList().clear();
    }
}

// The names and counts of what a pick packs: 10 pieces in 3 cases give three cases of 3 and one
// loose piece B1; one loose piece keeps the case barcode itself, two are B1 and B2 (also when
// fewer are asked for than cases: then no case is whole). A request record asking for 4
// more (numbering base 4) continues the line: 10 pieces in cases of 5 have 6 packed, so the 4
// picked fill the rest of the second case S2 (12 in cases of 4 with 6 packed: 2 end S2, 4 make
// S3); loose they are B7 to B10 and carry the record's destination pallet.
TEST(WorkerStockCommands, PickupStockEx1NamesTheCasesAndPiecesByTheLineAndTheRequestRecord)
{
    struct SCase
    {
        const char* pszName;
        int nRequested, nOuter;
        const char* pszBase; // the request record's count still asked for, or none
        Texts codes;         // the bar codes the worker carries afterwards, in order
        std::vector<int> pieces;
        const char* pszDest; // the destination pallet of the loose pieces
    };
    for (const SCase& c : {
             SCase{"three cases of 3 and a loose piece",
                   10,
                   3,
                   nullptr,
                   {"KS1", "KS2", "KS3", "KB1"},
                   {3, 3, 3, 1},
                   ""},
             SCase{"one loose piece", 1, 0, nullptr, {"K"}, {1}, ""},
             SCase{"two loose pieces", 2, 0, nullptr, {"KB1", "KB2"}, {1, 1}, ""},
             // Fewer asked for than cases: no whole case, every piece goes loose.
             SCase{"fewer pieces than cases", 2, 3, nullptr, {"KB1", "KB2"}, {1, 1}, ""},
             SCase{"the base continues the second case", 10, 2, "4", {"KS2"}, {4}, ""},
             SCase{"the rest of a case, then a whole one", 12, 3, "6", {"KS2", "KS3"}, {2, 4}, ""},
             SCase{"the base numbers loose pieces on",
                   10,
                   0,
                   "4",
                   {"KB7", "KB8", "KB9", "KB10"},
                   {1, 1, 1, 1},
                   "DP"},
         })
    {
        SCOPED_TRACE(c.pszName);
        SCells e;
        StoreCarton(e, Carton(e, "C1", 14), 2, 1);
        auto* pRecord = new CPickingInfo;
        pRecord->m_strProductCode = "P";
        pRecord->m_nPickingCount = c.nRequested;
        pRecord->m_nOuterCount = c.nOuter;
        pRecord->m_strCaseID = "K";
        auto* pList = new CObList;
        pList->AddTail(pRecord);
        e.pWorker->SetListVariable("@PICK", pList);
        auto pLine = SignatureLine({"PICKUP_STOCK_EX1", "STOCK01", "01-02-01", "BARA", "0",
                                    "UNKNOWN", "@PICK", "@RESULT", "PLAIN", "0.4", "0.4", "0.4"});
        if (c.pszBase != nullptr)
        {
            auto* pRow = new CStringArray;
            pRow->m_aTexts.resize(26);
            pRow->m_aTexts[0] = "DP";
            pRow->m_aTexts[25] = c.pszBase;
            e.pWorker->SetListVariable("@BF", pRow);
            pLine->SetStringParam("BFRecord", "@BF");
        }
        e.pWorker->ReceiveTransportInstruction(std::move(pLine));
        ASSERT_TRUE(e.RunToIdle());
        Texts codes;
        std::vector<int> pieces;
        for (CGLElement* p : e.pWorker->GetWorkList())
        {
            codes.push_back(p->GetBarCode());
            pieces.push_back(PiecesOf(p));
            if (auto* pPiece = dynamic_cast<CGLBoxOfCarton*>(p))
            {
                EXPECT_EQ(pPiece->GetDestBarCode(), c.pszDest) << p->GetBarCode();
            }
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(pieces, c.pieces);
    }
}

// The case type decides what the cases of a pick go into: an item folding container IC of the
// line's item-case size on the worker (which, for ORICON_AND_BARA_INTO_ITEM_ORICON, also takes
// the category texts and sorting code of the cases and, with a request record, its destination
// pallet DP; for BARA_INTO_ORICON is always its own destination pallet), or a pallet IC. Every case
// KS1 to KS3 is a folding container of the line's case size with the picked carton's category texts
// and sorting code. An item container the worker already carries is used, not made again.
TEST(WorkerStockCommands, PickupStockEx1PacksTheCasesIntoTheItemContainerOfTheCaseType)
{
    struct SCase
    {
        const char* pszCaseType;
        bool bCarried;       // the worker already carries a folding container IC
        bool bPallet;        // the item container is a pallet
        const char* pszDest; // the item container's destination pallet barcode
        bool bTakesTexts;    // the item container takes the cases' texts
        bool bBase;          // a request record still asks for all 12 pieces, for pallet DP
    };
    for (const SCase& c : {
             SCase{"ORICON_AND_BARA_INTO_ITEM_ORICON", false, false, "", true, false},
             SCase{"ORICON_AND_BARA_INTO_ITEM_ORICON", true, false, "", true, false},
             SCase{"ORICON_AND_BARA_INTO_ITEM_ORICON", false, false, "DP", true, true},
             SCase{"BARA_INTO_ORICON", false, false, "IC", false, false},
             SCase{"BARA_INTO_ORICON", false, false, "IC", false, true},
             SCase{"ORICON_AND_BARA_INTO_PALLET", false, true, "", false, false},
         })
    {
        SCOPED_TRACE(std::string(c.pszCaseType) + (c.bCarried ? " carried" : "") +
                     (c.bBase ? " base" : ""));
        SCells e;
        CGLBoxOfCarton* pStored = Carton(e, "C1", 14);
        pStored->SetKubun(1, "K1");
        pStored->SetKubun(2, "K2");
        pStored->SetKubun(3, "K3");
        StoreCarton(e, pStored, 2, 1);
        CGLElement* pCarried = nullptr;
        if (c.bCarried)
        {
            pCarried = e.doc.CreateOricon();
            pCarried->SetBarCode("IC");
            ASSERT_NE(e.pWorker->AddBox(pCarried), 0);
        }
        auto* pRecord = new CPickingInfo;
        pRecord->m_strProductCode = "P";
        pRecord->m_nPickingCount = 12;
        pRecord->m_nOuterCount = 3;
        pRecord->m_strCaseID = "K";
        pRecord->m_strShiwakeCode = "SW";
        auto* pList = new CObList;
        pList->AddTail(pRecord);
        e.pWorker->SetListVariable("@PICK", pList);
        auto pLine = SignatureLine({"PICKUP_STOCK_EX1", "STOCK01", "01-02-01", "BARA", "0",
                                    "UNKNOWN", "@PICK", "@RESULT", c.pszCaseType, "0.4", "0.3",
                                    "0.2", "0.1", "0.1", "0.1", "IC", "0.7", "0.8", "0.9"});
        if (c.bBase)
        {
            auto* pRow = new CStringArray;
            pRow->m_aTexts.resize(26);
            pRow->m_aTexts[0] = "DP";
            pRow->m_aTexts[25] = "12";
            e.pWorker->SetListVariable("@BF", pRow);
            pLine->SetStringParam("BFRecord", "@BF");
        }
        e.pWorker->ReceiveTransportInstruction(std::move(pLine));
        ASSERT_TRUE(e.RunToIdle());

        ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
        CGLElement* pItem = e.pWorker->GetWorkList().front();
        if (c.bCarried)
            EXPECT_EQ(pItem, pCarried) << "the carried container is used";
        else
        {
            EXPECT_FLOAT_EQ(pItem->GetLength(), 0.7f);
            EXPECT_FLOAT_EQ(pItem->GetWidth(), 0.8f);
            EXPECT_FLOAT_EQ(pItem->GetHeight(), 0.9f);
        }
        EXPECT_EQ(pItem->GetBarCode(), "IC");
        EXPECT_EQ(dynamic_cast<CGLPallet*>(pItem) != nullptr, c.bPallet);
        EXPECT_EQ(dynamic_cast<CGLOricon*>(pItem) != nullptr, !c.bPallet);
        auto* pItemWork = dynamic_cast<CBASEWork*>(pItem);
        ASSERT_NE(pItemWork, nullptr);
        EXPECT_EQ(pItemWork->GetDestBarCode(), c.pszDest);
        EXPECT_EQ(pItem->GetShiwakeCode(), c.bTakesTexts ? "SW" : "");
        EXPECT_EQ(pItem->GetTextByKind(2), c.bTakesTexts ? "K2" : "");

        std::map<std::string, int> cases;
        for (const CElementList* pLoads : {&pItem->GetWorkList(), &pItem->GetWorkList2()})
            for (CGLElement* pCase : *pLoads)
            {
                const std::string strCode = pCase->GetBarCode();
                cases[strCode] += PiecesOf(pCase);
                EXPECT_NE(dynamic_cast<CGLOricon*>(pCase), nullptr) << strCode;
                EXPECT_FLOAT_EQ(pCase->GetLength(), 0.4f) << strCode;
                EXPECT_FLOAT_EQ(pCase->GetWidth(), 0.3f) << strCode;
                EXPECT_FLOAT_EQ(pCase->GetHeight(), 0.2f) << strCode;
                EXPECT_EQ(pCase->GetShiwakeCode(), "SW") << strCode;
                EXPECT_EQ(pCase->GetTextByKind(1) + pCase->GetTextByKind(2) +
                              pCase->GetTextByKind(3),
                          "K1K2K3")
                    << strCode;
            }
        EXPECT_EQ(cases, (std::map<std::string, int>{{"KS1", 4}, {"KS2", 4}, {"KS3", 4}}));
        EXPECT_EQ(PiecesInCell(e, 2, 1), 2);
    }
}

// A case the item container refuses is not lost: it stays with the worker. The worker carries a
// pallet IC that takes one load; of the cases KS1 to KS3 of 4 pieces, KS1 goes onto IC and the
// other two stay with the worker, so all 12 picked pieces are still carried.
TEST(WorkerStockCommands, PickupStockEx1KeepsTheCasesAFullItemContainerRefuses)
{
    SCells e;
    StoreCarton(e, Carton(e, "C1", 14), 2, 1);
    auto* pRecord = new CPickingInfo;
    pRecord->m_strProductCode = "P";
    pRecord->m_nPickingCount = 12;
    pRecord->m_nOuterCount = 3;
    pRecord->m_strCaseID = "K";
    auto* pList = new CObList;
    pList->AddTail(pRecord);
    e.pWorker->SetListVariable("@PICK", pList);
    auto* pItem = dynamic_cast<CGLPallet*>(e.doc.CreatePallet());
    ASSERT_NE(pItem, nullptr);
    pItem->SetBarCode("IC");
    pItem->SetMaxCount(1);
    ASSERT_NE(e.pWorker->AddBox(pItem), 0);
    e.pWorker->ReceiveTransportInstruction(
        SignatureLine({"PICKUP_STOCK_EX1", "STOCK01", "01-02-01", "BARA", "0", "UNKNOWN", "@PICK",
                       "@RESULT", "ORICON_AND_BARA_INTO_PALLET", "0.4", "0.3", "0.2", "0.1", "0.1",
                       "0.1", "IC", "0.7", "0.8", "0.9"}));
    ASSERT_TRUE(e.RunToIdle());
    std::map<std::string, int> onItem, carried;
    for (CGLElement* p : pItem->GetWorkList())
        onItem[p->GetBarCode()] += PiecesOf(p);
    for (CGLElement* p : e.pWorker->GetWorkList())
        if (p != pItem)
        {
            EXPECT_EQ(p->GetParentDevice(), e.pWorker) << p->GetBarCode();
            carried[p->GetBarCode()] += PiecesOf(p);
        }
    EXPECT_EQ(onItem, (std::map<std::string, int>{{"KS1", 4}}));
    EXPECT_EQ(carried, (std::map<std::string, int>{{"KS2", 4}, {"KS3", 4}}));
}

TEST(WorkerStockCommands, DeliverStockEx1PutsThePiecesOfTheCaseIntoTheCell)
{
    struct SCase
    {
        const char* pszType;
        int nInCell;
        int nCarried;    // loads the worker still carries
        int nCasePieces; // pieces left in the carried case (-1: none carried)
    };
    for (const SCase& c : {
             SCase{"CASE", 0, 1, 4},
             SCase{"BARA", 4, 1, 0},
             SCase{"BARA_AND_DELETE_EMPTY_CASE", 4, 0, -1},
         })
    {
        SCells e;
        AddProducts(e);
        e.pRack->SetAutoPalletGeneration(1);
        CarryCase(e, "KS1", 4);
        auto* pList = new CObList;
        pList->AddTail(Delivery("K", 4, 1));
        e.pWorker->SetListVariable("@DELIVER", pList);
        // The case was packed as "K" (one case: the case barcode itself).
        e.pWorker->GetWorkList().front()->SetBarCode("K");
        e.Queue({std::string("DELIVER_STOCK_EX1, STOCK01, 01-02-01, ") + c.pszType +
                 ", 0, UNKNOWN, @DELIVER"});
        ASSERT_TRUE(e.RunToIdle()) << c.pszType;
        EXPECT_EQ(PiecesInCell(e, 2, 1), c.nInCell) << c.pszType;
        ASSERT_EQ(e.pWorker->GetWorkList().size(), static_cast<std::size_t>(c.nCarried))
            << c.pszType;
        if (c.nCasePieces >= 0)
        {
            EXPECT_EQ(PiecesOf(e.pWorker->GetWorkList().front()), c.nCasePieces) << c.pszType;
        }
    }
}

// Where the pieces of a delivery record come from follows the case type: with
// ORICON_AND_BARA_INTO_PALLET the carried case K goes whole (and the worker keeps nothing), with
// ORICON_AND_BARA_INTO_ITEM_ORICON the case K is sought inside the item container IC the line
// names, and when no carried case bears the name the pieces come out of another folding
// container into a new case. Each time the 4 pieces reach the cell.
TEST(WorkerStockCommands, DeliverStockEx1FindsTheCaseByTheCaseType)
{
    struct SCase
    {
        const char* pszCaseType;
        const char* pszCarried; // the bar code of the carried case holding the 4 pieces
        bool bInItem;           // that case travels inside the item container IC
        Texts carried;          // bar codes the worker still carries
    };
    for (const SCase& c : {
             SCase{"ORICON_AND_BARA_INTO_PALLET", "K", false, {}},
             SCase{"ORICON_AND_BARA_INTO_ITEM_ORICON", "K", true, {"IC"}},
             SCase{"ORICON_AND_BARA", "OTHER", false, {"OTHER"}},
         })
    {
        SCOPED_TRACE(c.pszCaseType);
        SCells e;
        AddProducts(e);
        e.pRack->SetAutoPalletGeneration(1);
        CGLElement* pCase = CarryCase(e, c.pszCarried, 4);
        if (c.bInItem)
        {
            CGLElement* pItem = e.doc.CreateOricon();
            pItem->SetBarCode("IC");
            e.pWorker->GetWorkList().clear();
            pCase->SetParentLink(nullptr);
            ASSERT_NE(pItem->AddBox(pCase), 0);
            ASSERT_NE(e.pWorker->AddBox(pItem), 0);
        }
        auto* pList = new CObList;
        pList->AddTail(Delivery("K", 4, 1));
        e.pWorker->SetListVariable("@DELIVER", pList);
        e.Queue({std::string("DELIVER_STOCK_EX1, STOCK01, 01-02-01, BARA, 0, UNKNOWN, @DELIVER, ") +
                 c.pszCaseType + ", 0.4, 0.3, 0.2, 0.1, 0.1, 0.1, IC"});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(PiecesInCell(e, 2, 1), 4);
        Texts carried;
        for (CGLElement* p : e.pWorker->GetWorkList())
        {
            carried.push_back(p->GetBarCode());
            EXPECT_EQ(PiecesOf(p), 0) << p->GetBarCode();
        }
        EXPECT_EQ(carried, c.carried);
    }
}

// A cell that refuses what is delivered fails the line, and every piece is still offered to it
// and comes back to the worker: the loose pieces KB1 and KB2, for an empty cell that makes no
// pallet of its own, both stay with the worker and the line ends in the failure report.
TEST(WorkerStockCommands, DeliverStockEx1RefusedByTheCellFailsAndKeepsEveryPiece)
{
    SCells e;
    AddProducts(e);
    e.pRack->SetAutoPalletGeneration(0);
    for (const char* pszCode : {"KB1", "KB2"})
    {
        CGLBoxOfCarton* pPiece = Carton(e, pszCode, 1);
        pPiece->SetBarCode(pszCode);
        ASSERT_NE(e.pWorker->AddBox(pPiece), 0);
    }
    auto* pList = new CObList;
    pList->AddTail(Delivery("K", 2, 0));
    e.pWorker->SetListVariable("@DELIVER", pList);
    EXPECT_TRUE(
        FailsInCells(e, {"DELIVER_STOCK_EX1, STOCK01, 01-02-01, BARA, 0, UNKNOWN, @DELIVER"}));
    EXPECT_EQ(PiecesInCell(e, 2, 1), 0);
    Texts carried;
    for (CGLElement* p : e.pWorker->GetWorkList())
    {
        carried.push_back(p->GetBarCode());
        EXPECT_EQ(p->GetParentDevice(), e.pWorker) << p->GetBarCode();
    }
    EXPECT_EQ(carried, (Texts{"KB1", "KB2"}));
}

// "00-00-00" lets the stock choose the cell: a free one, reserved for the delivery while the
// worker walks there, and the pieces go into it.
TEST(WorkerStockCommands, DeliverStockEx1ToCellZeroGoesIntoTheCellTheStockReserves)
{
    SCells e;
    AddProducts(e);
    e.pRack->SetAutoPalletGeneration(1);
    CarryCase(e, "KS1", 4);
    auto* pList = new CObList;
    pList->AddTail(Delivery("K", 4, 1));
    e.pWorker->SetListVariable("@DELIVER", pList);
    e.pWorker->GetWorkList().front()->SetBarCode("K");
    e.Queue({"DELIVER_STOCK_EX1, STOCK01, 00-00-00, BARA, 0, UNKNOWN, @DELIVER"});
    e.Step();
    const int nBay = e.pWorker->GetWorkCellBay(), nLevel = e.pWorker->GetWorkCellLevel();
    ASSERT_NE(nBay, 0);
    ASSERT_NE(nLevel, 0);
    EXPECT_EQ(e.pRack->GetCellState(nBay, nLevel), 5) << "reserved while the worker walks";
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(PiecesInCell(e, nBay, nLevel), 4);
}

TEST(WorkerStockCommands, DeliveryPreparationFindsPiecesByTheirPackedNames)
{
    struct SCase
    {
        const char* pszName;
        int n, c;
        std::vector<int> items; // pieces of each load taken, in order
        int nShort;
    };
    for (const SCase& c : {
             SCase{"two cases of 3 and a loose piece", 7, 2, {3, 3, 1}, 0},
             SCase{"a case short of pieces", 8, 2, {3}, 1},
             SCase{"one piece named K", 1, 0, {1}, 0},
         })
    {
        SCells e;
        AddProducts(e);
        CarryCase(e, "KS1", 3);
        CarryCase(e, "KS2", 3);
        // Loose pieces are cartons of one piece named K, or KB1, KB2, ...
        CGLBoxOfCarton* pLoose = Carton(e, c.n == 1 ? "K" : "KB1", 1);
        pLoose->SetBarCode(c.n == 1 ? "K" : "KB1");
        ASSERT_NE(e.pWorker->AddBox(pLoose), 0);
        CObList records, results;
        records.AddTail(Delivery("K", c.n, c.c));
        CElementList items;
        ASSERT_TRUE(PrepareStockDelivery(*e.pWorker, records, items, results)) << c.pszName;
        std::vector<int> pieces;
        for (CGLElement* p : items)
            pieces.push_back(PiecesOf(p));
        EXPECT_EQ(pieces, c.items) << c.pszName;
        ASSERT_EQ(results.GetCount(), 1u);
        EXPECT_EQ(dynamic_cast<CDeliveryInfo*>(results.GetHead())->m_nExistCount, c.nShort)
            << c.pszName;
        for (CObject* p : results)
            delete p;
        for (CObject* p : records)
            delete p;
    }
}

// The DELIVER_CHILD2 set-up: the products, a carrier CART (1.2 long) in cell 2-1 and a carton L1
// of 2 pieces, not yet carried; the carton, or null when the cell refused the carrier.
CGLBoxOfCarton* CartInCellAndLoad(SCells& e)
{
    AddProducts(e);
    CGLElement* pCart = e.doc.CreateOricon();
    pCart->SetBarCode("CART");
    pCart->SetSize(1.2f, 1.0f, 1.0f);
    int bMerged = 0;
    if (e.pRack->AddBoxToCell(pCart, 2, 1, &bMerged) != 1)
        return nullptr;
    CGLBoxOfCarton* pLoad = Carton(e, "L1", 2);
    pLoad->SetBarCode("L1");
    return pLoad;
}

TEST(WorkerStockCommands, DeliverChild2GivesTheLoadToTheFirstCarrierThatTakesIt)
{
    struct SCase
    {
        const char* pszName;
        const char* pszLine;
        bool bFails;
        const char* pszHolder; // bar code of the load's holder afterwards ("" the cell)
    };
    for (const SCase& c : {
             SCase{"into the cell's carrier", "CART, 1, 0, FALSE, 2", false, "CART"},
             SCase{"into the cell itself", "UNKNOWN, 0, 0, FALSE, 2", false, ""},
             SCase{"no carrier with that code", "OTHER, 1, 0, FALSE, 2", true, "MAN"},
             // Another cell has room: done without delivering.
             SCase{"the cell holds its limit", "UNKNOWN, 0, 0, FALSE, 1", false, "MAN"},
         })
    {
        SCells e;
        CGLBoxOfCarton* pLoad = CartInCellAndLoad(e);
        ASSERT_NE(pLoad, nullptr);
        CGLBox* pBelow = e.Box("BELOW");
        ASSERT_NE(e.pWorker->AddBox(pBelow), 0);
        ASSERT_NE(e.pWorker->AddBox(pLoad), 0);
        const bool bFailed = FailsInCells(
            e, {std::string("DELIVER_CHILD2, STOCK01, 01-02-01, UNKNOWN, L1, 0, ") + c.pszLine});
        EXPECT_EQ(bFailed, c.bFails) << c.pszName;
        CGLElement* pHolder = pLoad->GetParentDevice();
        ASSERT_NE(pHolder, nullptr) << c.pszName << ": the load is never lost";
        if (std::string(c.pszHolder).empty())
            EXPECT_NE(pHolder, e.pWorker) << c.pszName;
        else if (std::string(c.pszHolder) == "MAN")
            EXPECT_EQ(pHolder, e.pWorker) << c.pszName;
        else
            EXPECT_EQ(pHolder->GetBarCode(), c.pszHolder) << c.pszName;
        // The box below the delivered load stays carried, and the next load goes on top of it.
        if (pHolder != e.pWorker)
        {
            EXPECT_FLOAT_EQ(e.pWorker->GetCarriedStackHeight(), pBelow->GetHeight()) << c.pszName;
        }
    }
}

// Into the stock cell itself (ToChildLevel 0) the load still has to pass the room test: a load
// not shorter than the stock's room for it is not delivered, the line fails (615) and the
// worker keeps the load.
TEST(WorkerStockCommands, DeliverChild2IntoTheCellNeedsTheStocksRoom)
{
    for (const float fLength : {0.3f, 10.0f})
    {
        SCells e;
        CGLBoxOfCarton* pLoad = CartInCellAndLoad(e);
        ASSERT_NE(pLoad, nullptr);
        pLoad->SetLength(fLength);
        ASSERT_NE(e.pWorker->AddBox(pLoad), 0);
        const bool bTooLong = fLength >= e.pStock->GetFreeRoom(e.pWorker, pLoad);
        EXPECT_EQ(FailsInCells(e, {"DELIVER_CHILD2, STOCK01, 01-02-01, UNKNOWN, L1, 0, UNKNOWN, 0, "
                                   "0, FALSE, 2"}),
                  bTooLong)
            << fLength;
        EXPECT_EQ(pLoad->GetParentDevice() == e.pWorker, bTooLong) << fLength;
    }
}

// At a device other than a stock the receivers are the loads ToChildLevel levels down that bear
// ToBarCode; the carrier they stand in may bear any barcode.
TEST(WorkerStockCommands, DeliverChild2FindsItsReceiverAtTheDevicesChildLevel)
{
    for (const int nLevel : {1, 2})
    {
        SCells e;
        AddProducts(e);
        auto* pConveyor = new CGLConveyer(6.0f, 0.0f, 0.0f, "CONV", ++e.nNumber, &e.doc);
        e.doc.AddElement(pConveyor, true);
        CGLElement* pCase = e.doc.CreateOricon();
        pCase->SetBarCode("CASE");
        pCase->SetSize(1.2f, 1.0f, 1.0f);
        CGLElement* pHolder = pConveyor;
        if (nLevel == 2)
        {
            CGLElement* pCarrier = e.doc.CreateOricon();
            pCarrier->SetBarCode("CARRIER");
            pConveyor->GetWorkList().push_back(pCarrier);
            pCarrier->SetParentDevice(pConveyor);
            pHolder = pCarrier;
        }
        pHolder->GetWorkList().push_back(pCase);
        pCase->SetParentDevice(pHolder);
        CGLBoxOfCarton* pLoad = Carton(e, "L1", 2);
        pLoad->SetBarCode("L1");
        ASSERT_NE(e.pWorker->AddBox(pLoad), 0);
        const std::string strLine = "DELIVER_CHILD2, CONV, , UNKNOWN, L1, 0, CASE, " +
                                    std::to_string(nLevel) + ", 0, FALSE, 2";
        EXPECT_FALSE(FailsInCells(e, {strLine})) << "level " << nLevel;
        EXPECT_EQ(pLoad->GetParentDevice(), pCase) << "level " << nLevel;
    }
}

TEST(WorkerStockCommands, DeliverChild2MakesACarrierInTheCellWhenNoneTakesTheLoad)
{
    struct SCase
    {
        const char* pszName;
        int nAutoPallet; // how the rack takes a load into an empty cell (0: it does not)
        bool bFails;
        const char* pszHolder;
    };
    for (const SCase& c : {
             SCase{"the new carrier takes the load", 3, false, "NEW"},
             SCase{"the cell refuses the new carrier", 0, true, "MAN"},
         })
    {
        SCells e;
        AddProducts(e);
        e.pRack->SetAutoPalletGeneration(c.nAutoPallet);
        AddElement(e, new CGLOriconSource, "CARTS");
        CGLBoxOfCarton* pLoad = Carton(e, "L1", 2);
        pLoad->SetBarCode("L1");
        ASSERT_NE(e.pWorker->AddBox(pLoad), 0);
        EXPECT_EQ(
            FailsInCells(e, {"DELIVER_CHILD2, STOCK01, 01-02-01, UNKNOWN, L1, 0, NEW, 1, 0, TRUE, "
                             "2, 0, CARTS, 0.2"}),
            c.bFails)
            << c.pszName;
        CGLElement* pHolder = pLoad->GetParentDevice();
        ASSERT_NE(pHolder, nullptr) << c.pszName;
        if (std::string(c.pszHolder) == "MAN")
            EXPECT_EQ(pHolder, e.pWorker) << c.pszName;
        else
            EXPECT_EQ(pHolder->GetBarCode(), c.pszHolder) << c.pszName;
    }
}

// A carrier in the cell that cannot take the load makes DELIVER_CHILD2 wait for a new one, which
// takes its whole generation time (0.5 s) counted from the moment the worker starts to wait, also
// after a run reset cut an earlier wait short: a sub-step (0.1 s) after the one the wait began
// in, the generation is at most 0.2 s on and the worker still waits for it.
TEST(WorkerStockCommands, DeliverChild2WaitsTheWholeCarrierTimeAfterAResetCutOneShort)
{
    SCells e;
    AddProducts(e);
    e.pRack->SetAutoPalletGeneration(3);
    AddElement(e, new CGLOriconSource, "CARTS");
    CGLElement* pShort = e.doc.CreateOricon();
    pShort->SetBarCode("NEW");
    int bMerged = 0;
    ASSERT_EQ(e.pRack->AddBoxToCell(pShort, 2, 1, &bMerged), 1);
    const std::string strLine =
        "DELIVER_CHILD2, STOCK01, 01-02-01, UNKNOWN, L1, 0, NEW, 1, 0, TRUE, 2, 0, CARTS, 0.5";
    auto runUntilWaiting = [&]
    {
        for (int i = 0; i < 400 && !e.Idle(); ++i)
        {
            if (e.pWorker->GetState() == W::ILM_STATE_ITEM_STEP1)
                return true;
            e.Step();
        }
        return false;
    };
    for (int nRun : {1, 2})
    {
        SCOPED_TRACE(nRun);
        CGLBoxOfCarton* pLoad = Carton(e, nRun == 1 ? "L1" : "L2", 2);
        pLoad->SetBarCode("L1");
        pLoad->SetLength(10.0f); // longer than any room the carrier in the cell has
        ASSERT_NE(e.pWorker->AddBox(pLoad), 0);
        e.Queue({strLine});
        ASSERT_TRUE(runUntilWaiting());
        e.Step();
        EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_ITEM_STEP1) << "the carrier is not made yet";
        EXPECT_LE(e.pWorker->GetGenerationElapsed(), 0.2f);
        e.pWorker->ResetForRun(); // the run ends in the middle of the wait
    }
}

// The time a worker has waited for a carrier goes with the model: saved 0.3 s into a carrier
// generation of 0.5 s and reopened, the worker waits for the rest only, not the whole time
// again.
TEST(WorkerStockCommands, DeliverChild2SavedWhileWaitingForItsCarrierWaitsTheRestOnceReopened)
{
    SCells e;
    AddProducts(e);
    e.pRack->SetAutoPalletGeneration(3);
    AddElement(e, new CGLOriconSource, "CARTS");
    CGLElement* pShort = e.doc.CreateOricon();
    pShort->SetBarCode("NEW");
    int bMerged = 0;
    ASSERT_EQ(e.pRack->AddBoxToCell(pShort, 2, 1, &bMerged), 1);
    CGLBoxOfCarton* pLoad = Carton(e, "L1", 2);
    pLoad->SetLength(10.0f); // longer than any room the carrier in the cell has
    ASSERT_NE(e.pWorker->AddBox(pLoad), 0);
    e.Queue({"DELIVER_CHILD2, STOCK01, 01-02-01, UNKNOWN, L1, 0, NEW, 1, 0, TRUE, 2, 0, CARTS, "
             "0.5"});
    ASSERT_TRUE(e.RunUntil([&] { return e.pWorker->GetState() == W::ILM_STATE_ITEM_STEP1; }));
    for (int i = 0; i < 3; ++i)
        e.Step();
    ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_ITEM_STEP1);
    ASSERT_GE(e.pWorker->GetGenerationElapsed(), 0.29f);
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    ASSERT_EQ(pWorker->GetState(), W::ILM_STATE_ITEM_STEP1);
    // The new carrier is to take the load once it is made.
    CGLElement* pReopenedLoad = again.FindElementByName("L1");
    ASSERT_NE(pReopenedLoad, nullptr);
    pReopenedLoad->SetLength(0.3f);
    int nWaited = 0;
    for (; nWaited < 20 && pWorker->GetState() == W::ILM_STATE_ITEM_STEP1; ++nWaited)
        pWorker->TransferStep(0.1f, 0, nullptr);
    EXPECT_LE(nWaited, 3) << "the rest of the 0.5 s, not the whole time again";
    ASSERT_TRUE(RunToIdle(*pWorker));
    EXPECT_NE(pReopenedLoad->GetParentDevice(), pWorker) << "delivered";
}

// Carriers are made only for a delivery into a carrier standing at the target itself
// (ToChildLevel 1): with ToChildLevel 2 a load that no case two levels down takes fails the line
// at once, and no carrier is made on the device, where it could never be a receiver.
TEST(WorkerStockCommands, DeliverChild2MakesNoCarrierForADeeperLevel)
{
    SCells e;
    AddProducts(e);
    AddElement(e, new CGLOriconSource, "CARTS");
    auto* pConveyor = new CGLConveyer(6.0f, 0.0f, 0.0f, "CONV", ++e.nNumber, &e.doc);
    e.doc.AddElement(pConveyor, true);
    CGLElement* pCarrier = e.doc.CreateOricon();
    pCarrier->SetBarCode("CARRIER");
    pConveyor->GetWorkList().push_back(pCarrier);
    pCarrier->SetParentDevice(pConveyor);
    pCarrier->SetPositionX(5.4f); // at the head: the conveyor has room behind it
    CGLElement* pCase = e.doc.CreateOricon();
    pCase->SetBarCode("NEW");
    pCase->SetSize(1.2f, 1.0f, 1.0f);
    pCarrier->GetWorkList().push_back(pCase);
    pCase->SetParentDevice(pCarrier);
    CGLBoxOfCarton* pLoad = Carton(e, "L1", 2);
    pLoad->SetBarCode("L1");
    pLoad->SetLength(10.0f); // longer than any room the case has
    ASSERT_NE(e.pWorker->AddBox(pLoad), 0);
    EXPECT_TRUE(FailsInCells(
        e, {"DELIVER_CHILD2, CONV, , UNKNOWN, L1, 0, NEW, 2, 0, TRUE, 2, 0, CARTS, 0.2"}));
    EXPECT_EQ(pConveyor->GetWorkList().size(), 1u) << "no carrier made on the conveyor";
    EXPECT_EQ(pLoad->GetParentDevice(), e.pWorker) << "the worker keeps the load";
}

namespace
{
// A worker of form 1 (it spends handling time) that keeps its event traces (kind 4); it takes
// the place of the fixture's worker.
class CLoggingWorker : public W
{
public:
    void Trace(int /*nSeverity*/, int nKind, const std::string& strText, double /*dTime*/) override
    {
        if (nKind == 4)
            m_Traces.push_back(strText);
    }
    Texts m_Traces;
};

CLoggingWorker* UseLoggingWorker(SCells& e)
{
    auto* p = new CLoggingWorker;
    p->m_strName = "LOGMAN";
    p->m_pDocument = &e.doc;
    e.doc.AddElement(p, true);
    p->SetForm(1);
    p->SetSpeed(1.0f);
    p->SetTurnTime(0.0f);
    p->ResetForRun();
    p->SetManagerName("JM");
    e.pWorker = p;
    return p;
}

// The pieces of P a load holds: a carton's quantity, and what the cartons on it hold.
int ProductCount(CGLElement* p)
{
    if (auto* pLoose = dynamic_cast<CGLPalletOfBara*>(p))
        return pLoose->CountProduct("P", "");
    int n = 0;
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
        n += pCarton->GetQuantity();
    for (CGLElement* pOn : p->GetWorkList())
        n += ProductCount(pOn);
    return n;
}

// A pallet standing in the model (or on the work list of a parent) with a carton of P.
CGLPallet* PalletWithCarton(SCells& e, const char* pszName, int nPieces, CGLBoxOfCarton** ppCarton)
{
    auto* pPallet = new CGLPallet(3.0f, 0.0f, 0.0f, pszName, ++e.nNumber, &e.doc, nullptr);
    pPallet->SetDocument(&e.doc);
    pPallet->SetBarCode(pszName);
    e.doc.AddElement(pPallet, true);
    CGLBoxOfCarton* pCarton = Carton(e, "C_ON_PALLET", nPieces);
    pPallet->AddBox(pCarton);
    if (ppCarton != nullptr)
        *ppCarton = pCarton;
    return pPallet;
}
} // namespace

TEST(WorkerStockCommands, TimeLogFormsTraceTheirLineOnceAroundTheWork)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszTrace;
    };
    for (const SCase& c : {
             // Stocks named "STOCKnn" log their number in front of a short location.
             SCase{"REPLENISH_SUPPLY_WITH_TIME_LOG, STOCK01, 02-03-04, P, 2, 7, REP",
                   "7,REP,LOGMAN_JM,STOCK01,01-02-03-04,P"},
             SCase{"PICKUP_STOCK_WITH_TIME_LOG, STOCK01, 01-02-01, , 1, , 2, 9, PICK",
                   "9,PICK,LOGMAN_JM,STOCK01,01-02-01"},
             // The location is logged as written on the line.
             SCase{"PICKUP_STOCK_WITH_TIME_LOG, STOCK01, 1-2-1, , 1, , 2, 9, PICK",
                   "9,PICK,LOGMAN_JM,STOCK01,1-2-1"},
             SCase{"RESET_CHUTE_FULL_WITH_TIME_LOG, TERM, 2, 8, RESET", "8,RESET,LOGMAN_JM,TERM"},
             // Its line waits in text slot 37, the chute's in 36: each is traced once.
             SCase{"RAISE_STOPPER_WITH_TIME_LOG, TERM, FALSE, FALSE, 2, 8, RAISE",
                   "8,RAISE,LOGMAN_JM,TERM"},
         })
    {
        SCells e;
        e.pStock->SetRackLevelCount(4);
        AddRackToStock(e.pStock); // bank 2, with a fourth level
        auto* pTerminal = new CGLQUVTerminal(8.0f, 0.0f, 0.0f, "TERM", ++e.nNumber, &e.doc);
        e.doc.AddElement(pTerminal, true);
        CLoggingWorker* pWorker = UseLoggingWorker(e);
        pWorker->SetManagerName("LOGMAN_JM");
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle()) << c.pszLine;
        EXPECT_EQ(pWorker->m_Traces, Texts{c.pszTrace}) << c.pszLine;
    }
}

// "STOCK" and one more character is seven bytes as the model's texts are held: a double-byte
// number is logged in front of the cell as well.
TEST(WorkerStockCommands, AStocksDoubleByteNumberIsLoggedInFrontOfAShortLocation)
{
    SCells e;
    e.pStock->SetRackLevelCount(4);
    AddRackToStock(e.pStock);
    ASSERT_NE(e.pStock->Rename("STOCK東", 1), 0);
    CLoggingWorker* pWorker = UseLoggingWorker(e);
    pWorker->SetManagerName("LOGMAN_JM");
    e.Queue({"REPLENISH_SUPPLY_WITH_TIME_LOG, STOCK東, 02-03-04, P, 2, 7, REP"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(pWorker->m_Traces, Texts{"7,REP,LOGMAN_JM,STOCK東,東-02-03-04,P"});
}

// A line timed before the work (the terminal's) traces its log line when that time ends, so 2 s
// of Time trace it 20 sub-steps later than Time 0; a line timed after the work (the stock picks)
// traces it as that time starts, in the same sub-step either way.
TEST(WorkerStockCommands, TimeLogLinesAreTracedAtTheEndOfTimeBeforeTheWorkAndTheStartOfTimeAfter)
{
    struct SCase
    {
        const char* pszLine; // %s: the Time
        int nLater;          // sub-steps later with Time 2 than with Time 0
    };
    for (const SCase& c : {
             SCase{"RESET_CHUTE_FULL_WITH_TIME_LOG, TERM, %s, 8, RESET", 20},
             SCase{"RAISE_STOPPER_WITH_TIME_LOG, TERM, FALSE, FALSE, %s, 8, RAISE", 20},
             SCase{"PICKUP_STOCK_WITH_TIME_LOG, STOCK01, 01-02-01, , 1, , %s, 9, PICK", 0},
             SCase{"REPLENISH_SUPPLY_WITH_TIME_LOG, STOCK01, 02-03-04, P, %s, 7, REP", 0},
         })
    {
        SCOPED_TRACE(c.pszLine);
        int anTraced[2] = {};
        for (int k = 0; k < 2; ++k)
        {
            SCells e;
            e.pStock->SetRackLevelCount(4);
            AddRackToStock(e.pStock);
            auto* pTerminal = new CGLQUVTerminal(8.0f, 0.0f, 0.0f, "TERM", ++e.nNumber, &e.doc);
            e.doc.AddElement(pTerminal, true);
            CLoggingWorker* pWorker = UseLoggingWorker(e);
            char szLine[96];
            std::snprintf(szLine, sizeof szLine, c.pszLine, k == 0 ? "0" : "2");
            e.Queue({szLine});
            while (pWorker->m_Traces.empty() && anTraced[k] < 400)
            {
                e.Step();
                ++anTraced[k];
            }
            ASSERT_EQ(pWorker->m_Traces.size(), 1u);
            ASSERT_TRUE(e.RunToIdle());
        }
        EXPECT_EQ(anTraced[1] - anTraced[0], c.nLater);
    }
}

// The timed case-packing stock lines keep what their arrival needs: the list and record
// variables by the names written on the line, the texts and the three sets of measures; the
// pick's time is spent after the work and its line waits in text slot 37 (a missing-product log
// text gets the device and location after it), the delivery's before the work in slot 36.
TEST(WorkerStockCommands, TimedCasePackingLinesKeepTheirArgumentsForTheArrival)
{
    using Floats = std::vector<float>;
    const auto floats = [](const float* p) { return Floats{p[0], p[1], p[2]}; };
    {
        SCells e;
        e.Queue({"SET_LOG_AT_MISSING_PRODUCT, 3, none",
                 "PICKUP_STOCK_EX1_WITH_TIME_LOG, STOCK01, 01-02-01, BARA, 1, TB, @P, @R, PLAIN, "
                 "1, 2, 3, 4, 5, 6, IC, 7, 8, 9, AUTO_GEN, @BF, 2, 9, PICK"});
        ASSERT_NO_THROW(e.Step());
        W& w = *e.pWorker;
        EXPECT_EQ(w.GetStatusText(37), "9,PICK,JM,STOCK01,01-02-01");
        EXPECT_EQ(w.GetStatusText(33), "3,none,JM,STOCK01,01-02-01");
        EXPECT_TRUE(w.IsWorkTimerKind(1));
        EXPECT_EQ(w.GetStepFlags() & (W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH), 0);
        EXPECT_EQ((Texts{w.GetStatusText(6), w.GetStatusText(7), w.GetStatusText(16),
                         w.GetStatusText(53), w.GetStatusText(60), w.GetStatusText(56),
                         w.GetStatusText(52), w.GetStatusText(15), w.GetStatusText(44)}),
                  (Texts{"@P", "@R", "@BF", "TB", "BARA", "PLAIN", "IC", "AUTO_GEN", "STOCK01"}));
        EXPECT_EQ(w.GetToChildLevel(), 1);
        EXPECT_EQ(floats(w.GetCaseMeasures()), (Floats{1, 2, 3}));
        EXPECT_EQ(floats(w.GetBaraMeasures()), (Floats{4, 5, 6}));
        EXPECT_EQ(floats(w.GetItemCaseMeasures()), (Floats{7, 8, 9}));
        EXPECT_NE(w.GetWorkFlags() & 16u, 0u);
        EXPECT_EQ(w.GetWorkCellBay(), 2);
    }
    {
        SCells e;
        CarryCase(e, "KS1", 4);
        e.Queue({"DELIVER_STOCK_EX1_WITH_TIME_LOG, STOCK01, 01-02-01, BARA, 1, FB, @D, PLAIN, 1, "
                 "2, 3, 4, 5, 6, PL, 2, 8, IN"});
        ASSERT_NO_THROW(e.Step());
        W& w = *e.pWorker;
        EXPECT_EQ(w.GetStatusText(36), "8,IN,JM,STOCK01,01-02-01");
        EXPECT_TRUE(w.IsWorkTimerKind(2));
        EXPECT_EQ((Texts{w.GetStatusText(10), w.GetStatusText(53), w.GetStatusText(52),
                         w.GetStatusText(11), w.GetStatusText(56), w.GetStatusText(44)}),
                  (Texts{"@D", "FB", "PL", "BARA", "PLAIN", "STOCK01"}));
        EXPECT_EQ(w.GetFromChildLevel(), 1);
        EXPECT_EQ(floats(w.GetCaseMeasures()), (Floats{1, 2, 3}));
        EXPECT_EQ(floats(w.GetBaraMeasures()), (Floats{4, 5, 6}));
    }
}

// The cell commands log their location as the line gives it, as every time-logged command does:
// not the cell it was read as, nor the one a stock chose for "00-00-00".
TEST(WorkerLocations, TimeLoggedCellCommandsLogTheLocationOfTheLine)
{
    struct SCase
    {
        const char* pszLine;
        bool bCarry;
        const char* pszTrace;
    };
    for (const SCase& c : {
             SCase{"DELIVER_LOCATION_WITH_TIME_LOG, STOCK01, 1-2-1, 2, 7, IN", true,
                   "7,IN,LOGMAN_JM,STOCK01,1-2-1"},
             SCase{"DELIVER_LOCATION_WITH_TIME_LOG, STOCK01, 00-00-00, 2, 7, IN", true,
                   "7,IN,LOGMAN_JM,STOCK01,00-00-00"},
             SCase{"UNLOAD_LOCATION_WITH_TIME_LOG, STOCK01, 1-2-1, 2, 7, IN", true,
                   "7,IN,LOGMAN_JM,STOCK01,1-2-1"},
             SCase{"LOAD_LOCATION_WITH_TIME_LOG, STOCK01, 1-3-2, 2, 9, OUT", false,
                   "9,OUT,LOGMAN_JM,STOCK01,1-3-2"},
         })
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        e.pRack->SetAutoPalletGeneration(2);
        CLoggingWorker* pWorker = UseLoggingWorker(e);
        pWorker->SetManagerName("LOGMAN_JM");
        if (c.bCarry)
            e.Carry("B1");
        else
            e.Stored("OLD", 3, 2);
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pWorker->m_Traces, Texts{c.pszTrace});
    }
}

// The handling time a time-logged command spends at the device goes with the model: saved 1 s
// into a before-the-work time of 2 s and reopened, the worker spends the other second there
// before it delivers.
TEST(WorkerLocations, AWorkerSavedInItsHandlingTimeSpendsTheRestOnceReopened)
{
    SCells e;
    e.pRack->SetAutoPalletGeneration(2);
    e.pWorker->SetForm(1); // a form that spends handling time
    e.Carry("B1");
    e.Queue({"DELIVER_LOCATION_WITH_TIME_LOG, STOCK01, 1-2-1, 2, 7, IN"});
    ASSERT_TRUE(e.RunUntil([&] { return e.pWorker->GetState() == W::ILM_STATE_APPROACH; }));
    for (int i = 0; i < 10; ++i)
        e.Step();
    ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_APPROACH) << "still in its handling time";
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    int nWaited = 0;
    for (; nWaited < 40 && pWorker->GetState() == W::ILM_STATE_APPROACH; ++nWaited)
        pWorker->TransferStep(0.1f, 0, nullptr);
    EXPECT_GE(nWaited, 8) << "about the second left of the handling time";
    EXPECT_LE(nWaited, 12);
    ASSERT_TRUE(RunToIdle(*pWorker));
    EXPECT_TRUE(pWorker->GetWorkList().empty()) << "delivered";
}

// A wait saved halfway waits, once reopened, only for the rest: a WAIT of 1.5 s saved after five
// sub-steps of 0.1 s ends within the fifteenth sub-step of the two runs together, and the line
// behind it walks on from there.
TEST(WorkerLocations, AWaitSavedHalfwayEndsOnItsOwnTimeOnceReopened)
{
    SCells e;
    e.Queue({"WAIT, 1.5", "GOTO_POS, -3, 0, 0"});
    for (int i = 0; i < 5; ++i)
        e.Step();
    ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_WAIT);
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    ASSERT_EQ(pWorker->GetState(), W::ILM_STATE_WAIT);
    int nSteps = 0;
    for (; nSteps < 30 && pWorker->GetState() == W::ILM_STATE_WAIT; ++nSteps)
        pWorker->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(nSteps, 10);
    EXPECT_EQ(pWorker->GetState(), W::ILM_STATE_WALK);
    ASSERT_TRUE(RunToIdle(*pWorker));
    EXPECT_NEAR(pWorker->GetPositionX(), -3.0f, 1e-3f);
}

// A worker saved while it walks backwards to a device (GOTOB) goes on, once reopened, as the
// unsaved worker does: the same places and the same heading, its back toward the device.
TEST(WorkerLocations, ABackwardWalkSavedHalfwayGoesOnBackwardsOnceReopened)
{
    SCells e;
    auto* pConveyor = new CGLConveyer(-6.0f, 0.0f, -4.0f, "CV1", 99, &e.doc);
    e.doc.AddElement(pConveyor, true);
    pConveyor->SetLength(4.0f);
    e.Queue({"GOTOB, CV1", "WAIT, 1"});
    for (int i = 0; i < 10; ++i)
        e.Step();
    ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK);
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    for (int i = 0; i < 200 && e.pWorker->GetState() == W::ILM_STATE_WALK; ++i)
    {
        e.Step();
        pWorker->TransferStep(0.1f, 0, nullptr);
        ASSERT_NEAR(pWorker->GetPositionX(), e.pWorker->GetPositionX(), 1e-4f) << i;
        ASSERT_NEAR(pWorker->GetPositionY(), e.pWorker->GetPositionY(), 1e-4f) << i;
        ASSERT_NEAR(pWorker->GetRotationZ(), e.pWorker->GetRotationZ(), 1e-3f) << i;
        ASSERT_EQ(pWorker->GetState(), e.pWorker->GetState()) << i;
    }
    EXPECT_EQ(e.pWorker->GetState(), W::ILM_STATE_WAIT) << "the walk ended";
}

// A worker saved halfway up a stairway climbs on, once reopened, as the unsaved worker does:
// the same places, height, floor and state in every sub-step until it stands at the device
// upstairs.
TEST(WorkerLocations, AClimbSavedHalfwayGoesOnOnceReopened)
{
    SCells e;
    e.doc.SetFloorElevations({0.0, 3.0});
    auto* pStairway = new CGLStraightStairway;
    pStairway->m_strName = "STAIRS";
    pStairway->SetPosition(-6.0f, 0.0f, 0.0f);
    e.doc.AddElement(pStairway, true);
    pStairway->ValidateParameters();
    auto* pUp = new CGLConveyer(-6.0f, 0.0f, 6.0f, "CV_UP", 99, &e.doc);
    e.doc.AddElement(pUp, true);
    pUp->SetFloorField(1);
    e.Queue({"SET_OTHER_FLOOR_WAY, STAIRS, 1, 2", "GOTO, CV_UP"});
    ASSERT_TRUE(e.RunUntil([&] { return e.pWorker->GetState() == W::ILM_STATE_CLIMB; }, 1000));
    for (int i = 0; i < 5; ++i)
        e.Step();
    ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_CLIMB) << "still on the stairs";
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    for (int i = 0; i < 1000 && !e.Idle(); ++i)
    {
        e.Step();
        pWorker->TransferStep(0.1f, 0, nullptr);
        ASSERT_NEAR(pWorker->GetPositionX(), e.pWorker->GetPositionX(), 1e-4f) << i;
        ASSERT_NEAR(pWorker->GetPositionY(), e.pWorker->GetPositionY(), 1e-4f) << i;
        ASSERT_NEAR(pWorker->GetPositionZ(), e.pWorker->GetPositionZ(), 1e-4f) << i;
        ASSERT_EQ(pWorker->GetFloorField(), e.pWorker->GetFloorField()) << i;
        ASSERT_EQ(pWorker->GetState(), e.pWorker->GetState()) << i;
    }
    EXPECT_TRUE(e.Idle());
    EXPECT_EQ(pWorker->GetFloorField(), 1);
}

TEST(WorkerStockCommands, PickupStockTakesLoosePiecesOrTheWholeLoad)
{
    struct SCase
    {
        const char* pszType;
        int nPicked;   // the PickedCount variable
        int nCarried;  // pieces the worker carries
        int nOnPallet; // pieces left on the cell's pallet (carried with it for a whole load)
    };
    for (const SCase& c : {SCase{"BARA", 5, 5, 7}, SCase{"WHOLE", 0, 12, 12}})
    {
        SCells e;
        AddProducts(e);
        CGLPalletOfBara* pPallet = StoredLoosePallet(e);
        ASSERT_NE(pPallet, nullptr);
        e.Queue({std::string("PICKUP_STOCK, STOCK01, 01-02-01, ") + c.pszType + ", 5, @N"});
        ASSERT_TRUE(e.RunToIdle()) << c.pszType;
        EXPECT_EQ(e.pWorker->GetVariables().GetString("@N"), std::to_string(c.nPicked))
            << c.pszType;
        // The count is an integer variable.
        int nType = -1;
        for (const CVarnameToTypeAndValue* p : e.pWorker->GetVariables().m_Variables)
            if (p->m_strName == "@N")
                nType = p->m_nType;
        EXPECT_EQ(nType, CVarnameToTypeAndValue::TYPE_INTEGER) << c.pszType;
        ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u) << c.pszType;
        EXPECT_EQ(ProductCount(e.pWorker->GetWorkList().front()), c.nCarried) << c.pszType;
        EXPECT_EQ(ProductCount(pPallet), c.nOnPallet) << c.pszType;
    }
}

// An empty cell gives nothing, yet the line is over and the count variable is overwritten
// with 0: the next line runs at once.
TEST(WorkerStockCommands, PickupStockAtAnEmptyCellFinishesWithAPickedCountOfZero)
{
    for (const char* pszType : {"BARA", "WHOLE"})
    {
        SCells e;
        AddProducts(e);
        e.pWorker->GetVariables().SetInt("@N", 9);
        e.Queue({std::string("PICKUP_STOCK, STOCK01, 01-02-01, ") + pszType + ", 5, @N"});
        ASSERT_TRUE(e.RunToIdle()) << pszType;
        EXPECT_EQ(e.pWorker->GetVariables().GetString("@N"), "0") << pszType;
        EXPECT_TRUE(e.pWorker->GetWorkList().empty()) << pszType;
        EXPECT_EQ(e.pWorker->GetHeldLoad(), nullptr) << pszType;
        EXPECT_EQ(e.pWorker->GetDeliveredCount(), 0) << pszType;
    }
}

// The products pick-up has no first phase: a worker standing at the cell with the product,
// count and destination kept takes that many loose pieces; the load keeps its bar code.
TEST(WorkerStockCommands, PickupProductsFromLocationTakesLoosePiecesOfTheKeptProduct)
{
    SCells e;
    AddProducts(e);
    CGLPalletOfBara* pPallet = StoredLoosePallet(e);
    ASSERT_NE(pPallet, nullptr);
    W& w = *e.pWorker;
    const W::ArrivalHandler arrive = W::FindArrivalHandler("PICKUP_PRODUCTS_FROM_LOCATION");
    ASSERT_NE(arrive, nullptr);
    float fTime = 0.1f;
    int nDone = 0;
    w.SetTargetDevice(e.pStock);
    w.SetWorkCell(1, 2, 1);
    w.SetRequestCount(5);
    w.SetStatusText(57, "Q"); // no pieces of another product
    arrive(w, fTime, nDone);
    EXPECT_TRUE(w.GetWorkList().empty());
    w.SetStatusText(57, "P");
    w.SetStatusText(51, "D9");
    arrive(w, fTime, nDone);
    ASSERT_EQ(w.GetWorkList().size(), 1u);
    CGLElement* pLoad = w.GetWorkList().front();
    EXPECT_EQ(ProductCount(pLoad), 5);
    EXPECT_EQ(ProductCount(pPallet), 7);
    EXPECT_EQ(pLoad->GetDestination(), "D9");
    EXPECT_NE(pLoad->GetBarCode(), pLoad->GetName());
    EXPECT_EQ(w.GetDeliveredCount(), 5);
}

// The labelled pick-up takes its pieces like every pick-up: what the line before asked to learn
// of the next load taken is stored.
TEST(WorkerStockCommands, PickupLocationWithLabelingTakesThePiecesLikeEveryPickup)
{
    SCells e;
    AddProducts(e);
    CGLPalletOfBara* pPallet = StoredLoosePallet(e);
    ASSERT_NE(pPallet, nullptr);
    e.Queue({"GET_INFO_AT_PICKUP, BARCODE, @code",
             "PICKUP_LOCATION_WITH_LABELING, STOCK01, 01-02-01, 5, D9"});
    ASSERT_TRUE(e.RunToIdle());
    ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
    CGLElement* pLoad = e.pWorker->GetWorkList().front();
    EXPECT_EQ(ProductCount(pLoad), 5);
    EXPECT_EQ(ProductCount(pPallet), 7);
    EXPECT_EQ(pLoad->GetDestination(), "D9");
    EXPECT_EQ(pLoad->GetBarCode(), pLoad->GetName());
    EXPECT_EQ(e.pWorker->GetVariables().GetString("@code"), pLoad->GetName());
    EXPECT_EQ(pLoad->GetParentDevice(), e.pWorker);
}

// The pieces taken from a cell are bound for the line's DestID; a line without one leaves them
// bound for no destination, not for the one a new carton starts with.
TEST(WorkerStockCommands, CellPickupsBindTheLoadForTheLinesDestIDAnEmptyOneToo)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszDestination;
    };
    for (const SCase& c : {SCase{"PICKUP_LOCATION, STOCK01, 01-02-01, 5, D9", "D9"},
                           SCase{"PICKUP_LOCATION, STOCK01, 01-02-01, 5", ""},
                           SCase{"PICKUP_LOCATION_WITH_TIME_LOG, STOCK01, 01-02-01, 5", ""},
                           SCase{"PICKUP_LOCATION_WITH_LABELING, STOCK01, 01-02-01, 5, D9", "D9"},
                           SCase{"PICKUP_LOCATION_WITH_LABELING, STOCK01, 01-02-01, 5", ""}})
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        AddProducts(e);
        ASSERT_NE(StoredLoosePallet(e), nullptr);
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle());
        ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
        CGLElement* pLoad = e.pWorker->GetWorkList().front();
        EXPECT_EQ(ProductCount(pLoad), 5);
        EXPECT_EQ(pLoad->GetDestination(), c.pszDestination);
    }
}

// The place (the load of the station's work list with the line's barcode) gives the pieces
// asked for; fewer are a process error and stay on the place. A pallet of loose goods gives a
// carton of its own, product master or not.
TEST(WorkerStockCommands, PickupForDepalletizingTakesOnlyAWholeRequest)
{
    struct SCase
    {
        bool bLoosePallet, bProductMaster;
        int nCount;
        bool bFails;
        int nLeftOnPlace;
    };
    for (const SCase& c : {SCase{false, true, 4, false, 2}, SCase{false, true, 6, false, 0},
                           SCase{false, true, 10, true, 6}, SCase{true, false, 4, false, 2},
                           SCase{true, false, 6, false, 0}, SCase{true, false, 10, true, 6},
                           SCase{true, true, 4, false, 2}})
    {
        SCOPED_TRACE(testing::Message()
                     << (c.bLoosePallet ? "loose goods" : "pallet")
                     << (c.bProductMaster ? "" : ", no product master") << ", count " << c.nCount);
        SCells e;
        if (c.bProductMaster)
            AddProducts(e);
        // The place is the pallet on the work list of the station the output belongs to.
        auto* pStation = new CGLConveyer(6.0f, 0.0f, 0.0f, "STATION", ++e.nNumber, &e.doc);
        e.doc.AddElement(pStation, true);
        auto* pOutput = new CGLConveyer(6.0f, 0.0f, 2.0f, "DEPAL_OUT", ++e.nNumber, &e.doc);
        e.doc.AddElement(pOutput, true);
        pOutput->SetParentLink(pStation);
        CGLElement* pPlace = nullptr;
        if (c.bLoosePallet)
        {
            CGLPalletOfBara* pLoose = LoosePallet(e);
            pLoose->SetBarCode("PAL1");
            ASSERT_NE(pLoose->AddBox(Carton(e, "C1", 6)), 0);
            pPlace = pLoose;
        }
        else
            pPlace = PalletWithCarton(e, "PAL1", 6, nullptr);
        pStation->GetWorkList().push_back(pPlace);
        const std::string strLine = "PICKUP_FOR_DEPALLETIZING, DEPAL_OUT, PAL1, " +
                                    std::to_string(c.nCount) + ", P, , bara";
        if (c.bFails)
        {
            EXPECT_TRUE(FailsInCells(e, {strLine}));
            EXPECT_TRUE(e.pWorker->GetWorkList().empty());
        }
        else
        {
            e.Queue({strLine});
            ASSERT_TRUE(e.RunToIdle());
            ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
            EXPECT_EQ(ProductCount(e.pWorker->GetWorkList().front()), c.nCount);
        }
        EXPECT_EQ(ProductCount(pPlace), c.nLeftOnPlace);
    }
}

TEST(WorkerProductPickups, PickupXmlOfMoreThanTheDeviceGivesPicksTheRestLater)
{
    SCells e;
    AddProducts(e);
    HoldOrder(e, "01-01-01", 10);
    CGLPallet* pSource = PalletWithCarton(e, "PSRC", 6, nullptr);
    e.Queue({"PICKUP_XML, PSRC, @ORDER, 10, , 0"});
    ASSERT_TRUE(e.RunUntil([&] { return ProductCount(e.pWorker) > 0; }));
    EXPECT_EQ(ProductCount(e.pWorker), 6);
    EXPECT_EQ(e.pWorker->GetRequestCount(), 4) << "4 still requested";
    EXPECT_EQ(e.pWorker->GetDeliveredCount(), 6) << "the pieces taken, not the whole request";
    EXPECT_TRUE(e.AtCell()) << "the worker stays at the device";
    e.Step();
    EXPECT_TRUE(e.AtCell()) << "nothing to pick yet: it waits";
    EXPECT_EQ(ProductCount(e.pWorker), 6);
    CGLBoxOfCarton* pMore = Carton(e, "C_MORE", 10);
    pSource->AddBox(pMore);
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(ProductCount(e.pWorker), 10);
    EXPECT_EQ(ProductCount(pSource), 6);
    EXPECT_EQ(e.pWorker->GetDeliveredCount(), 10) << "no piece counted twice";
}

// The IO-section form picks the order's product out of the section's load like the plain form,
// and refuses any other device at the start.
TEST(WorkerProductPickups, PickupXmlFromIOSectionTakesTheOrdersProductOutOfTheSectionsLoad)
{
    SCells e;
    AddProducts(e);
    HoldOrder(e, "01-01-01", 4);
    auto* pSection = new CGLIOSection2(4.0f, 0.0f, 0.0f, "IOS", ++e.nNumber, &e.doc);
    e.doc.AddElement(pSection, true);
    CGLBoxOfCarton* pCarton = Carton(e, "C1", 7);
    pSection->GetWorkList().push_back(pCarton);
    pCarton->SetParentDevice(pSection);
    e.Queue({"PICKUP_XML_FROM_IOSECTION_WITH_TIME_LOG, IOS, @ORDER, 4, , 0, 7, M"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(ProductCount(e.pWorker), 4);
    EXPECT_EQ(pCarton->GetQuantity(), 3);
    EXPECT_EQ(e.pWorker->GetDeliveredCount(), 4);

    SCells other;
    AddProducts(other);
    HoldOrder(other, "01-01-01", 4);
    PalletWithCarton(other, "PSRC", 6, nullptr);
    EXPECT_TRUE(FailsInCells(other, {"PICKUP_XML_FROM_IOSECTION, PSRC, @ORDER, 4, , 0"}));
    EXPECT_EQ(ProductCount(other.pWorker), 0);
}
// A model saved while the worker walks to a product pick picks as the line said once reopened:
// the order line the pick started with and the pack unit it picks in go with the worker.
TEST(WorkerProductPickups, AModelSavedOnTheWayToAProductPickPicksAsTheLineSaidOnceReopened)
{
    struct SCase
    {
        const char* pszLine;
        int nPackUnit; // of the picked carton; -1: not looked at
    };
    for (const SCase& c : {
             SCase{"PICKUP_XML, PSRC, @ORDER, 5, , 0", -1},
             SCase{"PICKUP_LOCATION_XML, @ORDER, 5, , 0", -1},
             SCase{"PICKUP_LOCATION2, STOCK01, 01-02-03, P, Outer, 5, , 0", 2},
         })
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        AddProducts(e);
        HoldOrder(e, "01-02-03", 5);
        PalletWithCarton(e, "PSRC", 12, nullptr);
        StoreCarton(e, Carton(e, "C1", 12), 2, 3);
        e.Queue({c.pszLine});
        e.Step(0.01f);
        ASSERT_NE(e.pWorker->GetState(), W::ILM_STATE_IDLE);
        ASSERT_LT(e.pWorker->GetState(), W::ILM_STATE_ARRIVED) << "saved on the way";
        CQoremuDoc again;
        W* pWorker = SaveAndReopen(e.doc, again);
        ASSERT_NE(pWorker, nullptr);
        ASSERT_TRUE(RunToIdle(*pWorker));
        EXPECT_FALSE(pWorker->GetErrorMarker()) << "the pick did not end in an error";
        EXPECT_EQ(ProductCount(pWorker), 5) << "the reopened worker picked the line's count";
        if (c.nPackUnit >= 0)
        {
            ASSERT_EQ(pWorker->GetWorkList().size(), 1u);
            auto* pPicked = dynamic_cast<CGLBoxOfCarton*>(pWorker->GetWorkList().front());
            ASSERT_NE(pPicked, nullptr);
            EXPECT_EQ(pPicked->GetPackUnitIndex(), c.nPackUnit);
        }
    }
}

// A cell pick of a product at a device that holds no stock cells ends in a process error;
// nothing is picked.
TEST(WorkerProductPickups, ACellPickAtADeviceThatIsNoStockEndsInAProcessError)
{
    SCells e;
    AddProducts(e);
    AddElement(e, new CGLLifter, "LIFT");
    EXPECT_TRUE(FailsInCells(e, {"PICKUP_LOCATION2, LIFT, 01-01-01, P, bara, 1, , 0"}));
    EXPECT_TRUE(e.pWorker->GetWorkList().empty());
    EXPECT_EQ(e.pWorker->GetDeliveredCount(), 0);
}

// A pick that no carried load takes goes back into its source and counts as nothing delivered,
// from a stock cell as from a device.
TEST(WorkerProductPickups, APickPutBackForWantOfAReceiverIsNotCountedAsDelivered)
{
    for (bool bCell : {true, false})
    {
        SCells e;
        AddProducts(e);
        CGLElement* pSource = nullptr;
        if (bCell)
            StoreCarton(e, Carton(e, "C1", 12), 3, 2);
        else
        {
            HoldOrder(e, "01-01-01", 5);
            pSource = PalletWithCarton(e, "PSRC", 12, nullptr);
        }
        const char* pszLine = bCell ? "PICKUP_LOCATION2, STOCK01, 01-03-02, P, bara, 5, NOBODY, 2"
                                    : "PICKUP_XML, PSRC, @ORDER, 5, NOBODY, 2";
        EXPECT_TRUE(FailsInCells(e, {pszLine})) << pszLine;
        int nPieces = 0;
        if (pSource != nullptr)
            nPieces = ProductCount(pSource);
        else if (const CElementList* pCell = e.Cell(3, 2))
            for (CGLElement* p : *pCell)
                nPieces += ProductCount(p);
        EXPECT_EQ(nPieces, 12) << pszLine;
        EXPECT_EQ(e.pWorker->GetDeliveredCount(), 0) << pszLine;
    }
}

// A product pick without a carried load of its DestBarcode shows "命令指定不完整。" (614); one
// whose receiver refuses the pick shows "拣选数超过了托盘的装载数。" (613). Either way the pieces
// go back into their source and the line ends in a process error.
TEST(WorkerProductPickups, AProductPickNoReceiverTakesTellsWhyInItsDeviceMessage)
{
    struct CPickRefusingCarrier : CGLPalletOfBara
    {
        using CGLPalletOfBara::CGLPalletOfBara;
        int AddBox(CGLElement* /*pLoad*/) override { return 0; } // takes nothing
    };
    struct SCase
    {
        const char* pszLine;
        bool bCarrier; // the worker holds a carrier that refuses every load
        int nMessage;
    } const cases[] = {
        {"PICKUP_LOCATION2, STOCK01, 01-03-02, P, bara, 5, NOBODY, 2", false, 614},
        {"PICKUP_LOCATION2, STOCK01, 01-03-02, P, bara, 5, , 0", true, 613},
        {"PICKUP_XML, PSRC, @ORDER, 5, NOBODY, 2", false, 614},
        {"PICKUP_XML, PSRC, @ORDER, 5, , 0", true, 613},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        AddProducts(e);
        HoldOrder(e, "01-01-01", 5);
        CGLPallet* pSource = PalletWithCarton(e, "PSRC", 12, nullptr);
        StoreCarton(e, Carton(e, "C1", 12), 3, 2);
        if (c.bCarrier)
        {
            auto* pCarrier =
                new CPickRefusingCarrier(0, 0, 0, "CARRIER", ++e.nNumber, &e.doc, nullptr);
            e.doc.AddElement(pCarrier, true);
            e.pWorker->GiveLoad(pCarrier, 1);
        }
        EXPECT_TRUE(FailsInCells(e, {c.pszLine}));
        EXPECT_TRUE(e.messages.Contains(LoadResourceString(c.nMessage)));
        EXPECT_FALSE(e.messages.Contains(LoadResourceString(c.nMessage == 613 ? 614 : 613)));
        int nInCell = 0;
        if (const CElementList* pCell = e.Cell(3, 2))
            for (CGLElement* p : *pCell)
                nInCell += ProductCount(p);
        EXPECT_EQ(nInCell + ProductCount(pSource), 24) << "every piece is back in its source";
        EXPECT_EQ(e.pWorker->GetDeliveredCount(), 0);
    }
}

// A memo entry set before picking goes into every load picked afterwards.
TEST(WorkerProductPickups, PickupXmlWritesThePrePickingMemoIntoEachLoadItTakes)
{
    SCells e;
    AddProducts(e);
    HoldOrder(e, "01-01-01", 10);
    CGLPallet* pSource = PalletWithCarton(e, "PSRC", 6, nullptr);
    e.Queue({"SET_MEMO_PREPICKING, k, v", "PICKUP_XML, PSRC, @ORDER, 10, , 0"});
    ASSERT_TRUE(e.RunUntil([&] { return ProductCount(e.pWorker) > 0; }));
    pSource->AddBox(Carton(e, "C_MORE", 10));
    ASSERT_TRUE(e.RunToIdle());
    ASSERT_EQ(ProductCount(e.pWorker), 10);
    ASSERT_EQ(e.pWorker->GetWorkList().size(), 2u);
    for (CGLElement* pLoad : e.pWorker->GetWorkList())
    {
        std::string strValue;
        EXPECT_TRUE(pLoad->GetAttributeValue(0, "k", strValue)) << pLoad->GetName();
        EXPECT_EQ(strValue, "v") << pLoad->GetName();
    }
}

// The order-line pick from a cell writes the pre-picking memo entry into its load as well.
TEST(WorkerLocationXml, PickupLocationXmlWritesThePrePickingMemoIntoTheLoad)
{
    SCells e;
    AddProducts(e);
    HoldOrder(e, "01-02-03", 5);
    StoreCarton(e, Carton(e, "C1", 12), 2, 3);
    e.Queue({"SET_MEMO_PREPICKING, k, v", "PICKUP_LOCATION_XML, @ORDER, 5, , 0"});
    ASSERT_TRUE(e.RunToIdle());
    ASSERT_EQ(e.pWorker->GetWorkList().size(), 1u);
    std::string strValue;
    EXPECT_TRUE(e.pWorker->GetWorkList().front()->GetAttributeValue(0, "k", strValue));
    EXPECT_EQ(strValue, "v");
}

TEST(WorkerLocationXml, TryDeliveryStoresTheOrderInItsUnitsWhenTheWorkerCarriesEnough)
{
    struct SCase
    {
        int nCarried;
        bool bStored;
    };
    for (const SCase& c : {SCase{10, true}, SCase{5, false}})
    {
        SCells e;
        AddProducts(e);
        e.pRack->SetAutoPalletGeneration(3);
        HoldOrder(e, "01-02-01", 7);
        CGLBoxOfCarton* pCarried = Carton(e, "CARRIED", c.nCarried);
        e.pWorker->GetWorkList().push_back(pCarried);
        pCarried->SetParentDevice(e.pWorker);
        e.pWorker->SetConditionResult(!c.bStored);
        e.Queue({"TRY_DELIVER_LOCATION_XML, @ORDER, 7"});
        // The log names one more load made for the order's rest and removed again.
        std::string strLogged;
        ASSERT_TRUE(e.RunUntil(
            [&]
            {
                if (e.pWorker->GetState() == W::ILM_STATE_LEAVE && strLogged.empty())
                    strLogged = e.pWorker->GetStatusText(W::TEXT_WORK_VALUES);
                return e.Idle();
            }))
            << c.nCarried;
        // Without a store the work values text stays what the handling phase wrote there.
        EXPECT_EQ(strLogged != e.pWorker->GetMapText(), c.bStored) << c.nCarried;
        if (c.bStored)
        {
            EXPECT_EQ(e.doc.FindElementByName(strLogged), nullptr) << strLogged;
        }
        EXPECT_EQ(e.pWorker->GetConditionResult(), c.bStored) << c.nCarried;
        // Carrying too little is told with device message 616.
        EXPECT_EQ(e.messages.Contains(LoadResourceString(616)), !c.bStored) << c.nCarried;
        // 7 pieces are one outer case of 6 and one loose piece.
        std::vector<int> stored;
        if (const CElementList* pCell = e.Cell(2, 1))
            for (CGLElement* p : *pCell)
                for (CGLElement* pLoad : p->IsPallet() ? p->GetWorkList() : CElementList{p})
                    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
                        stored.push_back(pCarton->GetQuantity());
        EXPECT_EQ(stored, c.bStored ? (std::vector<int>{6, 1}) : std::vector<int>{}) << c.nCarried;
    }
}

// TRY_DELIVER_LOCATION_XML at a cell that takes no load ends with the condition flag false and
// still spends the order's handling time there (7 pieces: one outer case of 3 s and one loose
// piece of 1 s); a store that fails because the worker carries too little spends none.
TEST(WorkerLocationXml, TryDeliveryAtACellThatTakesNoLoadKeepsItsHandlingTime)
{
    int anSteps[2] = {};
    for (int bCellTakesNoLoad = 0; bCellTakesNoLoad < 2; ++bCellTakesNoLoad)
    {
        SCells e;
        AddProducts(e);
        e.pRack->SetAutoPalletGeneration(3);
        e.pWorker->SetForm(1); // a form that takes handling times
        HoldOrder(e, "01-02-02", 7);
        if (bCellTakesNoLoad)
        {
            int bMerged = 0;
            ASSERT_EQ(e.pRack->AddBoxToCell(LoosePallet(e), 2, 2, &bMerged), 1);
            e.pRack->SetCellFlag(RACK_CELL_MARKED_CARTON, 2, 2);
            ASSERT_EQ(e.pStock->GetRackCellState(1, 2, 2), 4);
        }
        CGLBoxOfCarton* pCarried = Carton(e, "CARRIED", bCellTakesNoLoad ? 10 : 5);
        e.pWorker->GetWorkList().push_back(pCarried);
        pCarried->SetParentDevice(e.pWorker);
        e.pWorker->SetConditionResult(true);
        e.Queue({"TRY_DELIVER_LOCATION_XML, @ORDER, 7"});
        ASSERT_TRUE(
            e.RunUntil([&] { return e.Idle() || (++anSteps[bCellTakesNoLoad], false); }, 1000))
            << bCellTakesNoLoad;
        EXPECT_FALSE(e.pWorker->GetConditionResult()) << bCellTakesNoLoad;
        EXPECT_EQ(e.pWorker->GetWorkList().size(), 1u) << bCellTakesNoLoad;
    }
    // 4 s more: 40 steps of 0.1 s.
    EXPECT_NEAR(anSteps[1] - anSteps[0], 40, 1) << anSteps[0] << " " << anSteps[1];
}

namespace
{
// A next device without room: a section that hands on to it keeps its load.
class CFullDevice : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 0.0f; }
};
} // namespace

TEST(WorkerProductPickups, PickupFromIOSectionWaitsWhileTheSectionIsBusy)
{
    CFullDevice full;
    SCells e;
    AddProducts(e);
    auto* pSection = new CGLIOSection2(4.0f, 0.0f, 0.0f, "IOS", ++e.nNumber, &e.doc);
    e.doc.AddElement(pSection, true);
    pSection->SetForm(0);
    pSection->UpdateKindFromForm();
    pSection->SetCapacity(1);
    pSection->SetMode(1);
    pSection->m_pNextDevice = &full;
    CGLBoxOfCarton* pCarton = Carton(e, "C1", 7);
    ASSERT_EQ(pSection->AddBox(pCarton), 1);
    e.Queue({"PICKUP_FROM_IOSECTION, IOS, C1, P, bara, 3, , 0"});
    ASSERT_TRUE(e.RunUntil([&] { return e.AtCell(); }));
    for (int i = 0; i < 5; ++i)
        e.Step();
    EXPECT_TRUE(e.AtCell()) << "the section is still busy with the load it took in";
    EXPECT_EQ(ProductCount(e.pWorker), 0);
    for (int i = 0; i < 4; ++i)
        pSection->TransferStep(0.5f, 0, nullptr);
    ASSERT_EQ(pSection->GetStateNumber(), CGLIOSection2::S_DELIVER_TO_NEXT);
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(ProductCount(e.pWorker), 3);
    EXPECT_EQ(pCarton->GetQuantity(), 4);
    pSection->m_pNextDevice = nullptr;
}

namespace
{
// The worker in the fixture holding a new load with trace code T1 of the kind named: "carton" (a
// carton of the pieces of P, extension EXT), "pallet" (a pallet carrying that carton), "bara" (a
// pallet of loose goods holding it), "box" (a plain box), anything else nothing.
CGLElement* HoldLoad(SCells& e, const std::string& strKind, int nPieces)
{
    CGLBoxOfCarton* pCarton = nullptr;
    CGLElement* pHeld = nullptr;
    if (strKind == "carton")
        pHeld = pCarton = Carton(e, "HELD", nPieces);
    else if (strKind == "pallet")
        pHeld = PalletWithCarton(e, "HELD", nPieces, &pCarton);
    else if (strKind == "bara")
    {
        auto* pBara = AddElement(
            e, new CGLPalletOfBara(0, 0, 0, "HELD", ++e.nNumber, &e.doc, nullptr), "HELD");
        pCarton = Carton(e, "C_ON_BARA", nPieces);
        pBara->AddBox(pCarton);
        pHeld = pBara;
    }
    else if (strKind == "box")
        pHeld = e.Box("HELD");
    if (pCarton != nullptr)
        pCarton->SetKeyText("EXT");
    if (pHeld != nullptr)
    {
        pHeld->SetAttributeText("T1");
        EXPECT_TRUE(e.pWorker->TakeInHand(pHeld));
    }
    return pHeld;
}
} // namespace

TEST(WorkerHeldLoad, MakeCartonFromHeldChecksTheHeldPiecesAndTakesTheMastersUnit)
{
    struct SCase
    {
        const char* pszHeld;
        int nHeldPieces;
        const char* pszProduct;
        int nCount, nKind;
        bool bMade;
        int nUnit;     // the new carton's pack unit
        float fHeight; // and its height, from the master's unit of that level
    } const cases[] = {
        {"carton", 5, "P", 5, 2, true, 2, 0.3f},   // all the pieces, as an outer case
        {"carton", 5, "P", 3, 1, true, 1, 0.2f},   // an inner case
        {"carton", 5, "P", 2, 0, true, 0, 0.1f},   // loose pieces
        {"carton", 5, "P", 2, 7, true, 0, 0.1f},   // an unknown kind stays loose
        {"carton", 5, "P", 6, 0, false, 0, 0.0f},  // one piece too many
        {"carton", -1, "P", 99, 2, true, 2, 0.3f}, // an unlimited carton
        {"carton", 5, "Q", 1, 0, false, 0, 0.0f},  // a product it does not hold
        {"pallet", 4, "P", 4, 1, true, 1, 0.2f},
        {"pallet", 4, "P", 5, 1, false, 0, 0.0f},
        {"bara", 6, "P", 6, 2, true, 2, 0.3f},
        {"box", 0, "P", 0, 0, false, 0, 0.0f}, // not a load it makes cartons from
        {"none", 0, "P", 0, 0, false, 0, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCells e;
        AddProducts(e);
        CGLElement* pHeld = HoldLoad(e, c.pszHeld, c.nHeldPieces);
        const std::string strName = std::string(c.pszHeld) + " " + std::to_string(c.nCount) + " " +
                                    c.pszProduct + " kind " + std::to_string(c.nKind);
        CGLElement* pOut = pHeld; // overwritten either way
        EXPECT_EQ(e.pWorker->MakeCartonFromHeld(c.pszProduct, "EXT", c.nCount, c.nKind, pOut),
                  c.bMade)
            << strName;
        if (!c.bMade)
        {
            EXPECT_EQ(pOut, nullptr) << strName;
            continue;
        }
        auto* pNew = dynamic_cast<CGLBoxOfCarton*>(pOut);
        ASSERT_NE(pNew, nullptr) << strName;
        EXPECT_NE(pNew, pHeld) << strName;
        EXPECT_TRUE(e.doc.IsInElementList(pNew)) << strName;
        EXPECT_EQ(pNew->GetProductCode(), c.pszProduct) << strName;
        EXPECT_EQ(pNew->GetKeyText(), "EXT") << strName;
        EXPECT_EQ(pNew->GetQuantity(), c.nCount) << strName;
        EXPECT_EQ(pNew->GetPackUnitIndex(), c.nUnit) << strName;
        EXPECT_FLOAT_EQ(pNew->GetHeight(), c.fHeight) << strName;
        EXPECT_EQ(pNew->GetPreviousLocation(), "MAN") << strName;
        EXPECT_EQ(pNew->GetAttributesText(), "T1;") << strName;
        EXPECT_EQ(e.pWorker->GetHeldLoad(), pHeld) << "the held load stays in hand: " << strName;
    }
}

TEST(WorkerHeldLoad, TakePiecesFromHeldAnswersForTheHeldLoadAndDropsAnEmptiedCarton)
{
    struct SCase
    {
        const char* pszHeld;
        int nHeldPieces;
        const char* pszProduct;
        int nTake, nTaken;
        bool bStillHeld;
    } const cases[] = {
        {"carton", 5, "P", 3, 3, true},
        {"carton", 5, "P", 5, 5, false}, // emptied: out of the hand and the model
        {"carton", 5, "P", 9, 5, false},
        {"carton", -1, "P", 9, 9, true}, // unlimited stays
        {"carton", 5, "Q", 2, 0, true},  // another product: nothing taken, nothing dropped
        {"pallet", 5, "P", 5, 5, true},  // a pallet stays in hand
        {"bara", 5, "P", 2, 2, true},
        {"box", 0, "P", 2, 0, true},
        {"none", 0, "P", 2, 0, false},
    };
    for (const SCase& c : cases)
    {
        SCells e;
        AddProducts(e);
        CGLElement* pHeld = HoldLoad(e, c.pszHeld, c.nHeldPieces);
        const std::string strName = std::string(c.pszHeld) + " take " + std::to_string(c.nTake);
        EXPECT_EQ(e.pWorker->TakePiecesFromHeld(c.pszProduct, "", c.nTake), c.nTaken) << strName;
        EXPECT_EQ(e.pWorker->GetHeldLoad() != nullptr, c.bStillHeld) << strName;
        if (pHeld != nullptr)
        {
            EXPECT_EQ(e.doc.IsInElementList(pHeld), c.bStillHeld) << strName;
        }
        if (c.bStillHeld && pHeld != nullptr && c.nHeldPieces > 0)
        {
            EXPECT_EQ(ProductCount(pHeld), c.nHeldPieces - c.nTaken) << strName;
        }
    }
}

TEST(WorkerHeldLoad, CopyLoadAttributesFillsALoadFromAnOrderLine)
{
    struct SCase
    {
        const char* pszRoute;
        const char* pszList; // the line's list, none for nullptr
        const char* pszTrace;
        const char* pszBatch; // the batch ID afterwards
        const char* pszCodes; // the trace codes afterwards
    } const cases[] = {
        {"R1", "LIST7", "T9", "LIST7", "T0;T9;"},
        {"", nullptr, "", "OLD", "T0;"},       // no list keeps the batch; no trace code adds none
        {"R2", "LIST8", "T0", "LIST8", "T0;"}, // a code held already stays once
    };
    for (const SCase& c : cases)
    {
        SCells e;
        CGLBoxOfCarton* pLoad = Carton(e, "LOAD_1", 1);
        pLoad->SetRoute("OLD_ROUTE");
        pLoad->SetBatchID("OLD");
        pLoad->SetAttributeText("T0");
        COrderListAttr list;
        list.m_strID = c.pszList != nullptr ? c.pszList : "";
        COrderData order;
        order.SetLinks(nullptr, nullptr, c.pszList != nullptr ? &list : nullptr);
        order.m_strRoute = c.pszRoute;
        order.m_strDestination = "DEST";
        order.m_strAssortCode = "SORT";
        order.m_strTraceCode = c.pszTrace;
        order.m_strBarCode = "ORDER_BARCODE";
        W::CopyLoadAttributes(pLoad, order);
        EXPECT_EQ(pLoad->GetRoute(), c.pszRoute) << c.pszRoute;
        EXPECT_EQ(pLoad->GetBatchID(), c.pszBatch) << c.pszRoute;
        EXPECT_EQ(pLoad->GetBarCode(), "LOAD_1") << "a load's bar code is its own name";
        EXPECT_EQ(pLoad->GetDestination(), "DEST");
        EXPECT_EQ(pLoad->GetShiwakeCode(), "SORT");
        EXPECT_EQ(pLoad->GetAttributesText(), c.pszCodes) << c.pszRoute;
        order.SetLinks(nullptr, nullptr, nullptr);
    }
    W::CopyLoadAttributes(nullptr, COrderData()); // nothing to fill: no crash
}

namespace
{
CPickingInfo* PickingRecord(const char* pszProduct, int nCount, int nStock)
{
    auto* p = new CPickingInfo;
    p->m_strLocation = "01-02-01";
    p->m_strProductCode = pszProduct;
    p->m_nPickingCount = nCount;
    p->m_nStockCount = nStock;
    return p;
}

// The pieces of product P in the cartons a container holds (in either of its lists).
int PiecesOn(CGLElement* pContainer)
{
    int n = 0;
    for (const CElementList* pList : {&pContainer->m_WorkList, &pContainer->m_WorkList2})
        for (CGLElement* p : *pList)
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
                n += pCarton->GetProductCode() == "P" ? pCarton->GetQuantity() : 0;
    return n;
}
} // namespace

TEST(WorkerPickingInfo, ARecordsCountOfItsProductComesIntoTheHandAndAnEmptyCellKeepsTheWorker)
{
    SCells e;
    W& w = *e.pWorker;
    StoreCarton(e, Carton(e, "C6", 6), 2, 1);
    StoreCarton(e, Carton(e, "C4", 4), 2, 1);
    w.GetVariables().SetList("@INFO", PickingRecord("P", 8, 10));
    e.Queue({"PICKUP_LOCATION_WITH_PICKING_INFO, STOCK01, STOCK01-01-02-01, @INFO"});
    ASSERT_TRUE(e.RunToIdle());
    auto* pHeld = dynamic_cast<CGLBoxOfCarton*>(w.GetHeldLoad());
    ASSERT_NE(pHeld, nullptr) << "the line ran as a pick, not as an unknown command";
    EXPECT_EQ(pHeld->GetQuantity(), 8);
    int nLeft = 0;
    for (CGLElement* p : *e.Cell(2, 1))
        nLeft += static_cast<CGLBoxOfCarton*>(p)->GetQuantity();
    EXPECT_EQ(nLeft, 2);

    // Holding a load already, the line is dropped; at an empty cell the worker waits there.
    e.Queue({"PICKUP_LOCATION_WITH_PICKING_INFO, STOCK01, 01-02-01, @INFO"});
    e.Step();
    EXPECT_TRUE(e.Idle());
    EXPECT_EQ(w.GetHeldLoad(), pHeld);
    SCells empty;
    empty.pWorker->GetVariables().SetList("@INFO", PickingRecord("P", 8, 10));
    empty.Queue({"PICKUP_LOCATION_WITH_PICKING_INFO, STOCK01, 01-03-01, @INFO"});
    ASSERT_TRUE(empty.RunUntil([&empty] { return empty.AtCell(); }));
    for (int i = 0; i < 20; ++i)
        empty.Step();
    EXPECT_TRUE(empty.AtCell());
    EXPECT_EQ(empty.pWorker->GetHeldLoad(), nullptr);
}

// Whatever brings a load from outside into the hand gives it the values set for the next
// pick-up and copies its values into the variables asked for.
TEST(WorkerLocations, ALoadTakenIntoTheHandGetsThePickupValues)
{
    struct SCase
    {
        const char* pszLine;
        int nScene; // 0 a load in the cell, 1 a cart on a conveyor, 2 pieces of P in the cell
    };
    for (const SCase& c :
         {SCase{"PICKUP_RACK_LOCATION, @Location", 0}, SCase{"GET_CART_LOCATION, CARTS", 1},
          SCase{"PICKUP_LOCATION_WITH_PICKING_INFO, STOCK01, 01-02-01, @INFO", 2}})
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        W& w = *e.pWorker;
        if (c.nScene == 0)
        {
            e.Stored("B1", 2, 3)->SetDestination("D9");
            w.GetVariables().SetString("Location", "01-02-03-STOCK01");
        }
        else if (c.nScene == 1)
        {
            auto* pCarts = new CGLConveyer(6.0f, 0.0f, 0.0f, "CARTS", ++e.nNumber, &e.doc);
            e.doc.AddElement(pCarts, true);
            CGLBox* pCart = e.Box("CART1");
            pCart->SetDestination("D9");
            pCarts->GetWorkList().push_back(pCart);
            pCart->SetParentDevice(pCarts);
        }
        else
        {
            StoreCarton(e, Carton(e, "C6", 6), 2, 1);
            e.Cell(2, 1)->front()->SetDestination("D9");
            e.Cell(2, 1)->front()->SetBarCode("OTHER");
            w.GetVariables().SetList("@INFO", PickingRecord("P", 6, 6));
        }
        e.Queue({"SET_INFO_AT_PICKUP, BARCODE, ::SELF_NAME",
                 "GET_INFO_AT_PICKUP, DESTINATION, @dest", c.pszLine});
        ASSERT_TRUE(e.RunToIdle());
        CGLElement* pHeld = w.GetHeldLoad();
        ASSERT_NE(pHeld, nullptr);
        EXPECT_EQ(pHeld->GetBarCode(), pHeld->GetName());
        EXPECT_EQ(w.GetVariables().GetString("@dest"), "D9");
    }
}

// A model saved while the worker goes to the cell picks there once reopened, as it would have
// without the save.
TEST(WorkerPickingInfo, AModelSavedOnTheWayToTheCellPicksThereOnceReopened)
{
    struct SCase
    {
        const char* pszLine;
        int nContainer; // 0 none (into the hand), 1 a pallet of loose goods, 2 a folding container
    };
    for (const SCase& c : {
             SCase{"PICKUP_LOCATION_WITH_PICKING_INFO, STOCK01, 01-02-01, @ONE", 0},
             SCase{"PICKUP_PRODUCTS_FROM_LOCATION_TO_PALLET, STOCK01, 01-02-01, @LIST, @RES", 1},
             SCase{"PICKUP_PRODUCTS_FROM_LOCATION_TO_ORICON, STOCK01, 01-02-01, @ONE, @RES", 2},
         })
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        W& w = *e.pWorker;
        StoreCarton(e, Carton(e, "C6", 6), 2, 1);
        StoreCarton(e, Carton(e, "C4", 4), 2, 1);
        auto* pList = new CObList;
        pList->AddTail(PickingRecord("P", 7, 10));
        w.GetVariables().SetList("@LIST", pList);
        w.GetVariables().SetList("@ONE", PickingRecord("P", 7, 10));
        w.GetVariables().SetList("@RES", new CObList);
        if (c.nContainer != 0)
            e.CarryContainer(c.nContainer == 2);
        e.Queue({c.pszLine});
        e.Step(0.01f);
        ASSERT_NE(w.GetState(), W::ILM_STATE_IDLE);
        ASSERT_LT(w.GetState(), W::ILM_STATE_ARRIVED) << "saved on the way";
        CQoremuDoc again;
        W* pWorker = SaveAndReopen(e.doc, again);
        ASSERT_NE(pWorker, nullptr);
        ASSERT_TRUE(RunToIdle(*pWorker));
        if (c.nContainer == 0)
        {
            auto* pHeld = dynamic_cast<CGLBoxOfCarton*>(pWorker->GetHeldLoad());
            ASSERT_NE(pHeld, nullptr) << "the reopened worker picked into its hand";
            EXPECT_EQ(pHeld->GetQuantity(), 7);
        }
        else
        {
            ASSERT_EQ(pWorker->GetWorkList().size(), 1u);
            EXPECT_EQ(PiecesOn(pWorker->GetWorkList().front()), 7)
                << "the reopened worker picked onto its container";
            auto* pResults = dynamic_cast<CObList*>(pWorker->GetVariables().GetList("@RES"));
            ASSERT_NE(pResults, nullptr);
            EXPECT_EQ(pResults->GetCount(), 1);
        }
    }
}

TEST(WorkerPickingInfo, RecordsPickOntoTheCarriedPalletOrContainerWithAResultEach)
{
    struct SCase
    {
        const char* pszLine;
        bool bOricon;
        int nPieces; // of P on the carried container afterwards
        std::vector<std::pair<std::string, int>> results; // product and count given
    };
    for (const SCase& c : {
             SCase{"PICKUP_PRODUCTS_FROM_LOCATION_TO_PALLET, STOCK01, 01-02-01, @LIST, @RES",
                   false,
                   5,
                   {{"P", 5}, {"Q", 0}}},
             SCase{"PICKUP_PRODUCTS_FROM_LOCATION_TO_ORICON, STOCK01, 01-02-01, @ONE, @RES",
                   true,
                   7,
                   {{"P", 7}}},
         })
    {
        SCells e;
        W& w = *e.pWorker;
        StoreCarton(e, Carton(e, "C6", 6), 2, 1);
        StoreCarton(e, Carton(e, "C4", 4), 2, 1);
        auto* pList = new CObList;
        pList->AddTail(PickingRecord("P", 5, 10));
        pList->AddTail(PickingRecord("Q", 3, 3));
        w.GetVariables().SetList("@LIST", pList);
        w.GetVariables().SetList("@ONE", PickingRecord("P", 7, 10));
        // The container form appends to a result list made beforehand; the pallet form makes
        // its own.
        w.GetVariables().SetList("@RES", new CObList);
        CGLPalletOfBara* pContainer = e.CarryContainer(c.bOricon);
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle()) << c.pszLine;
        EXPECT_EQ(PiecesOn(pContainer), c.nPieces) << c.pszLine;
        auto* pResults = dynamic_cast<CObList*>(w.GetVariables().GetList("@RES"));
        ASSERT_NE(pResults, nullptr);
        std::vector<std::pair<std::string, int>> results;
        for (CObject* p : *pResults)
        {
            auto* pResult = dynamic_cast<CPickingResultInfo*>(p);
            ASSERT_NE(pResult, nullptr);
            EXPECT_EQ(pResult->m_strText1, "01-02-01");
            EXPECT_EQ(pResult->m_nValue2,
                      (pResult->m_strText2 == "P" ? 10 : 3) - pResult->m_nValue1)
                << "the stock count left";
            results.emplace_back(pResult->m_strText2, pResult->m_nValue1);
        }
        EXPECT_EQ(results, c.results) << c.pszLine;
        w.GetWorkList().clear();
    }

    // The container form needs a carried folding container; a plain pallet ends in an error.
    SCells e;
    auto* pPallet = new CGLPalletOfBara(0, 0, 0, "PALLET_1", ++e.nNumber, nullptr, nullptr);
    pPallet->SetDocument(&e.doc);
    e.doc.AddElement(pPallet, true);
    e.pWorker->GetWorkList().push_back(pPallet);
    e.pWorker->GetVariables().SetList("@ONE", PickingRecord("P", 1, 1));
    EXPECT_TRUE(FailsInCells(
        e, {"PICKUP_PRODUCTS_FROM_LOCATION_TO_ORICON, STOCK01, 01-02-01, @ONE, @RES"}));
    EXPECT_TRUE(e.messages.Contains("PICKUP_PRODUCTS_FROM_LOCATION_TO_ORICON"));
    e.pWorker->GetWorkList().clear();
}

// A worker whose manager sets WorkerUsePenaltyTime adds the product's penalty time to each
// unit's pick time; without it the pick takes the pick time alone.
TEST(WorkerLocationXml, TheManagersPenaltySettingLengthensThePick)
{
    int anSteps[2] = {};
    for (int bPenalty = 0; bPenalty < 2; ++bPenalty)
    {
        SCells e;
        AddProducts(e);
        auto* pProducts = e.doc.GetRecord().m_pProductMasterDB.get();
        dynamic_cast<CProductMasterDB*>(pProducts)->FindProductMaster("P")->SetUnitTime(
            0, 2, 2.0f);       // 2 s of penalty per loose piece
        e.pWorker->SetForm(1); // a form that takes handling times
        e.pWorker->SetUsePenaltyTime(bPenalty);
        HoldOrder(e, "01-02-03", 5);
        StoreCarton(e, Carton(e, "C1", 12), 2, 3);
        e.Queue({"PICKUP_LOCATION_XML, @ORDER, 5, , 0"});
        ASSERT_TRUE(e.RunUntil([&] { return e.Idle() || (++anSteps[bPenalty], false); }, 1000));
    }
    // 5 pieces x 2 s more: 10 s, 100 steps of 0.1 s.
    EXPECT_NEAR(anSteps[1] - anSteps[0], 100, 1) << anSteps[0] << " " << anSteps[1];
}

// A pick by product code that the stock's first cell cannot complete ends its work there and
// walks on to the next cell holding the product; with MissingType AUTO_GEN too, since pieces are
// made only when no cell holds any more of it.
TEST(WorkerProductCodePick, TheRestComesFromTheNextCellBeforeAnyIsGenerated)
{
    for (const char* pszMissingType : {"NONE", "AUTO_GEN"})
    {
        SCOPED_TRACE(pszMissingType);
        SCells e;
        W& w = *e.pWorker;
        // The stock picks loose pieces off the pallets of loose goods in its cells.
        auto store = [&e](int nBay, int nPieces)
        {
            auto* pStored = new CGLPalletOfBara(0, 0, 0, "STORED_" + std::to_string(nBay),
                                                ++e.nNumber, nullptr, nullptr);
            pStored->SetDocument(&e.doc);
            e.doc.AddElement(pStored, true);
            int bMerged = 0;
            ASSERT_EQ(e.pRack->AddBoxToCell(pStored, nBay, 1, &bMerged), 1);
            pStored->AddBox(Carton(e, ("C" + std::to_string(nBay)).c_str(), nPieces));
        };
        store(2, 6);
        store(3, 4);
        auto* pPallet = new CGLPalletOfBara(0, 0, 0, "PALLET_1", ++e.nNumber, nullptr, nullptr);
        pPallet->SetDocument(&e.doc);
        e.doc.AddElement(pPallet, true);
        w.GetWorkList().push_back(pPallet);
        pPallet->SetParentDevice(&w);
        e.Queue({std::string("PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA, , , , , , P, 0, 9, 0, 1, 0, "
                             "@O, @N, @R, , COUNT, ") +
                 pszMissingType});
        // The bays in which the worker was seen leaving a cell, in order.
        std::vector<int> left;
        ASSERT_TRUE(e.RunUntil(
            [&]
            {
                if (w.GetState() == W::ILM_STATE_LEAVE &&
                    (left.empty() || left.back() != w.GetWorkCell()[1]))
                    left.push_back(w.GetWorkCell()[1]);
                return e.Idle();
            }));
        EXPECT_EQ(left, (std::vector<int>{3, 2})) << "the first cell is left before the walk on";
        int nLeft = 0;
        for (int nBay : {2, 3})
            if (const CElementList* pCell = e.Cell(nBay, 1))
                for (CGLElement* p : *pCell)
                    nLeft += PiecesOn(p);
        EXPECT_EQ(nLeft, 1) << "four pieces from the first cell, five from the next";
        EXPECT_EQ(PiecesOn(pPallet), 9) << "every piece asked for is on the carried pallet";
        EXPECT_EQ(w.GetVariables().GetString("@N"), "9");
        EXPECT_EQ(e.messages.GetCount(), 0u) << "no piece was generated";
        w.GetWorkList().clear();
    }
}

// Loose pieces picked by product code go into the cases the worker carries at the case level,
// each case taking what its room allows: 12 pieces into folding containers of 5 and 10 fill the
// first and put the other 7 into the second. A case of the line's barcode only is filled.
TEST(WorkerProductCodePick, LoosePiecesFillTheCarriedCasesByTheirRoom)
{
    struct SCase
    {
        const char* pszCaseBarCode;
        int nFirst, nSecond; // pieces in the carried cases A (room 5) and B (room 10)
    };
    for (const SCase& c : {SCase{"", 5, 7}, SCase{"B", 0, 10}})
    {
        SCOPED_TRACE(c.pszCaseBarCode);
        SCells e;
        W& w = *e.pWorker;
        auto* pStored = new CGLPalletOfBara(0, 0, 0, "STORED", ++e.nNumber, nullptr, nullptr);
        pStored->SetDocument(&e.doc);
        e.doc.AddElement(pStored, true);
        int bMerged = 0;
        ASSERT_EQ(e.pRack->AddBoxToCell(pStored, 2, 1, &bMerged), 1);
        pStored->AddBox(Carton(e, "C12", 12));
        CGLOricon* cases[2] = {};
        int i = 0;
        for (const auto& [pszCode, nMax] : {std::pair{"A", 5}, std::pair{"B", 10}})
        {
            auto* p = new CGLOricon(0, 0, 0, pszCode, ++e.nNumber, &e.doc, nullptr);
            p->SetDocument(&e.doc);
            e.doc.AddElement(p, true);
            p->SetBarCode(pszCode);
            p->SetMaxCount(nMax);
            w.GetWorkList().push_back(p);
            p->SetParentDevice(&w);
            cases[i++] = p;
        }
        const int nAsked = c.nFirst + c.nSecond;
        e.Queue({std::string("PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA, , ") + c.pszCaseBarCode +
                 ", , , , P, 0, " + std::to_string(nAsked) +
                 ", 0, 1, 0, @O, @N, @R, , COUNT, "
                 "NONE"});
        ASSERT_TRUE(e.RunUntil([&] { return e.Idle(); }));
        EXPECT_EQ(PiecesOn(cases[0]), c.nFirst);
        EXPECT_EQ(PiecesOn(cases[1]), c.nSecond);
        EXPECT_EQ(w.GetWorkList().size(), 2u) << "nothing is carried beside the cases";
        EXPECT_EQ(w.GetVariables().GetString("@N"), std::to_string(nAsked));
        w.GetWorkList().clear();
    }
}

// The product-code picks into folding containers: a case source CASES, a pallet of loose goods
// holding a carton C2 of 14 pieces in cell 2-1, and an empty pallet of loose goods (of the bar
// code given, if any) that the worker carries; the carried pallet, or null when the cell refused.
CGLPalletOfBara* FolderCasesPick(SCells& e, const char* pszBarCode)
{
    AddElement(e, new CGLOriconSource, "CASES");
    auto* pStored = new CGLPalletOfBara(0, 0, 0, "STORED_2", ++e.nNumber, nullptr, nullptr);
    pStored->SetDocument(&e.doc);
    e.doc.AddElement(pStored, true);
    int bMerged = 0;
    if (e.pRack->AddBoxToCell(pStored, 2, 1, &bMerged) != 1)
        return nullptr;
    pStored->AddBox(Carton(e, "C2", 14));
    auto* pPallet = new CGLPalletOfBara(0, 0, 0, "PALLET_1", ++e.nNumber, nullptr, nullptr);
    pPallet->SetDocument(&e.doc);
    e.doc.AddElement(pPallet, true);
    if (*pszBarCode != '\0')
        pPallet->SetBarCode(pszBarCode);
    e.pWorker->GetWorkList().push_back(pPallet);
    pPallet->SetParentDevice(e.pWorker);
    return pPallet;
}

// The pallet FolderCasesPick stored in cell 2-1, each of its cartons left with n pieces.
void LeaveTheStoredPalletWith(SCells& e, int n, CGLPalletOfBara*& pStored)
{
    const CElementList* pCell = e.Cell(2, 1);
    ASSERT_NE(pCell, nullptr);
    pStored = dynamic_cast<CGLPalletOfBara*>(pCell->front());
    ASSERT_NE(pStored, nullptr);
    for (const CElementList* pList : {&pStored->m_WorkList, &pStored->m_WorkList2})
        for (CGLElement* p : *pList)
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
                pCarton->SetQuantity(n);
}

// A pick by product code whose case type packs the pieces: a line of 12 pieces in 3 cases gives
// the cases K followed by S1, S2 and S3 with 4 pieces each, made by the line's reference device
// on the carried pallet; without that device message 451 stops the packing and the 12 picked
// pieces stay with the worker.
TEST(WorkerProductCodePick, CaseTypePacksThePiecesIntoNamedCasesOfTheReferenceDevice)
{
    struct SCase
    {
        const char* pszRefDevice;
        std::map<std::string, int> cases; // bar code -> pieces of the cases on the pallet
        bool bMessage451;
    };
    for (const SCase& c : {
             SCase{"CASES", {{"KS1", 4}, {"KS2", 4}, {"KS3", 4}}, false},
             SCase{"NONE", {}, true},
         })
    {
        SCOPED_TRACE(c.pszRefDevice);
        SCells e;
        W& w = *e.pWorker;
        CGLPalletOfBara* pPallet = FolderCasesPick(e, "");
        ASSERT_NE(pPallet, nullptr);
        e.Queue({std::string("PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA, , K, , , , P, 3, 12, 0, 1, "
                             "0, @O, @N, @R, ORICON_AND_BARA, COUNT, NONE, ") +
                 c.pszRefDevice});
        ASSERT_TRUE(e.RunUntil([&] { return e.Idle(); }));
        std::map<std::string, int> cases;
        int nPieces = 0;
        for (const CElementList* pList : {&pPallet->m_WorkList, &pPallet->m_WorkList2})
            for (CGLElement* p : *pList)
            {
                nPieces += PiecesOf(p);
                if (p->GetBarCode().starts_with("K"))
                    cases[p->GetBarCode()] += PiecesOf(p);
            }
        EXPECT_EQ(cases, c.cases);
        EXPECT_EQ(nPieces, 12) << "every picked piece is on the carried pallet";
        EXPECT_EQ(e.messages.Contains(LoadResourceString(451)), c.bMessage451);
        w.GetWorkList().clear();
    }
}

// What the first phase of a pick keeps for the packing at the cell goes with a model saved while
// the worker walks there: reopened, the pick packs as the unsaved one would. By product code the
// reference device makes the cases KS1 to KS3 of 4 pieces each and every carton takes the line's
// piece size (BaraSizeFlag); from the stock's record the pieces go into an item container IC of
// the line's item-case size on the worker, in folding containers of the line's case size.
TEST(WorkerProductCodePick, APickSavedOnItsWayPacksAsTheUnsavedOne)
{
    for (const bool bByProduct : {true, false})
    {
        SCOPED_TRACE(bByProduct ? "PICKUP_BY_SYOUHIN_CODE3" : "PICKUP_STOCK_EX1");
        SCells e;
        if (bByProduct)
        {
            ASSERT_NE(FolderCasesPick(e, ""), nullptr);
            e.Queue({"PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA, , K, , , , P, 3, 12, 0, 1, 0, @O, "
                     "@N, @R, ORICON_AND_BARA, COUNT, NONE, CASES, 0, 0, 0, 0, 0.1, 0.15, 0.12, , "
                     ", TRUE"});
        }
        else
        {
            StoreCarton(e, Carton(e, "C1", 14), 2, 1);
            auto* pRecord = new CPickingInfo;
            pRecord->m_strProductCode = "P";
            pRecord->m_nPickingCount = 12;
            pRecord->m_nOuterCount = 3;
            pRecord->m_strCaseID = "K";
            auto* pList = new CObList;
            pList->AddTail(pRecord);
            e.pWorker->SetListVariable("@PICK", pList);
            e.Queue({"PICKUP_STOCK_EX1, STOCK01, 01-02-01, BARA, 0, UNKNOWN, @PICK, @RESULT, "
                     "ORICON_AND_BARA_INTO_ITEM_ORICON, 0.4, 0.3, 0.2, 0.1, 0.1, 0.1, IC, 0.7, "
                     "0.8, 0.9"});
        }
        ASSERT_TRUE(e.RunUntil([&] { return e.pWorker->GetState() == W::ILM_STATE_WALK; }));
        e.Step();
        ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK) << "saved on the way";

        CQoremuDoc again;
        W* pWorker = SaveAndReopen(e.doc, again);
        ASSERT_NE(pWorker, nullptr);
        ASSERT_TRUE(RunToIdle(*pWorker));
        ASSERT_EQ(pWorker->GetWorkList().size(), 1u);
        CGLElement* pHolder = pWorker->GetWorkList().front();
        if (!bByProduct)
        {
            EXPECT_EQ(pHolder->GetBarCode(), "IC");
            EXPECT_FLOAT_EQ(pHolder->GetLength(), 0.7f);
            EXPECT_FLOAT_EQ(pHolder->GetWidth(), 0.8f);
            EXPECT_FLOAT_EQ(pHolder->GetHeight(), 0.9f);
        }
        std::map<std::string, int> cases;
        int nCartons = 0;
        for (CGLElement* pCase : pHolder->GetWorkList())
        {
            cases[pCase->GetBarCode()] += PiecesOf(pCase);
            if (!bByProduct)
            {
                EXPECT_FLOAT_EQ(pCase->GetLength(), 0.4f) << pCase->GetBarCode();
                EXPECT_FLOAT_EQ(pCase->GetWidth(), 0.3f) << pCase->GetBarCode();
                EXPECT_FLOAT_EQ(pCase->GetHeight(), 0.2f) << pCase->GetBarCode();
            }
            for (CGLElement* pLoad : pCase->GetWorkList2())
                if (bByProduct && dynamic_cast<CGLBoxOfCarton*>(pLoad) != nullptr)
                {
                    ++nCartons;
                    EXPECT_FLOAT_EQ(pLoad->GetLength(), 0.1f);
                    EXPECT_FLOAT_EQ(pLoad->GetWidth(), 0.15f);
                    EXPECT_FLOAT_EQ(pLoad->GetHeight(), 0.12f);
                }
        }
        EXPECT_EQ(cases, (std::map<std::string, int>{{"KS1", 4}, {"KS2", 4}, {"KS3", 4}}));
        EXPECT_EQ(nCartons, bByProduct ? 3 : 0) << "one carton of 4 in each case";
    }
}

// A pick by product code of a case-picking type at a stock takes whole pallets of loose goods
// out of the cell until the pieces asked for are covered; with returns, the surplus of the last
// one is the line's return record. The worker carries them under the case barcode.
TEST(WorkerProductCodePick, ACaseKindAtAStockTakesWholeLoadsAndRecordsTheSurplus)
{
    struct SCase
    {
        const char* pszType;
        int nAsked;
        Texts carried;       // bar codes the worker carries afterwards
        int nPicked;         // "PickedBaraCount"
        int nLast, nSurplus; // the return record: the last load's pieces and the surplus
    };
    for (const SCase& c : {
             SCase{"HASUU_CASE_WITH_RETURN", 5, {"K"}, 6, 6, 1},
             SCase{"HASUU_CASE", 8, {"K"}, 6, 0, 0},
         })
    {
        SCOPED_TRACE(c.pszType);
        SCells e;
        W& w = *e.pWorker;
        auto* pStored = new CGLPalletOfBara(0, 0, 0, "STORED", ++e.nNumber, nullptr, nullptr);
        pStored->SetDocument(&e.doc);
        e.doc.AddElement(pStored, true);
        int bMerged = 0;
        ASSERT_EQ(e.pRack->AddBoxToCell(pStored, 2, 1, &bMerged), 1);
        pStored->AddBox(Carton(e, "C6", 6));
        e.Queue({std::string("PICKUP_BY_SYOUHIN_CODE3, STOCK01, ") + c.pszType +
                 ", , K, , , , P, 0, " + std::to_string(c.nAsked) +
                 ", 0, 0, 0, @O, @N, @R, , COUNT, NONE"});
        ASSERT_TRUE(e.RunUntil([&] { return e.Idle(); }));
        Texts carried;
        int nCarried = 0;
        for (CGLElement* p : w.GetWorkList())
        {
            carried.push_back(p->GetBarCode());
            nCarried += PiecesOf(p);
        }
        EXPECT_EQ(carried, c.carried);
        EXPECT_EQ(nCarried, c.nPicked);
        EXPECT_EQ(w.GetVariables().GetString("@N"), std::to_string(c.nPicked));
        const auto* pReturn =
            dynamic_cast<const CPickingReturnInfo*>(w.GetVariables().GetList("@R"));
        ASSERT_NE(pReturn, nullptr);
        EXPECT_EQ(pReturn->m_nValue1, c.nLast);
        EXPECT_EQ(pReturn->m_nValue2, c.nSurplus);
    }
}

// The planning queries read the cases of a stock cell when the location names the stock with
// the bank, bay and level: "01-01-02-01" is cell 2-1 of STOCK01. The pallet there carries two
// cases of 10 holding 4 and 10 pieces, with room for 6 of 25 pieces, so 19 more need two new
// cases of 10; the empty case on the pallet of another cell does not count. A location whose
// name has no stock finds no device.
TEST(WorkerProductCodeQueries, ALocationWithAStockNameReadsTheCasesOfThatCell)
{
    SCells e;
    W& w = *e.pWorker;
    std::map<int, CGLPallet*> pallets;
    for (const int nBay : {2, 3})
    {
        auto* pPallet = new CGLPallet;
        pPallet->m_strName = "PALLET_" + std::to_string(nBay);
        pPallet->SetDocument(&e.doc);
        e.doc.AddElement(pPallet, true);
        int bMerged = 0;
        ASSERT_EQ(e.pRack->AddBoxToCell(pPallet, nBay, 1, &bMerged), 1);
        pallets[nBay] = pPallet;
    }
    const struct
    {
        const char* pszName;
        int nBay, nPieces;
    } cases[] = {{"CASE_A", 2, 4}, {"CASE_B", 2, 10}, {"CASE_ELSEWHERE", 3, 0}};
    for (const auto& c : cases)
    {
        auto* pCase = new CGLOricon(0, 0, 0, c.pszName, ++e.nNumber, &e.doc, nullptr);
        pCase->SetDocument(&e.doc);
        e.doc.AddElement(pCase, true);
        pCase->SetMaxCount(10);
        if (c.nPieces > 0)
            pCase->AddBox(Carton(e, "PIECES", c.nPieces));
        pallets[c.nBay]->GetWorkList().push_back(pCase);
        pCase->SetParentDevice(pallets[c.nBay]);
    }
    e.Queue({"GET_REQUIRED_CASE_COUNT, , 01-01-02-01, 1, , COUNT, 25, 10, 0, @n",
             "FIND_EMPTY_CASE_LIST, , 01-01-02-01, 1, , @names"});
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(w.GetVariables().GetInt("@n"), 2);
    EXPECT_TRUE(w.GetConditionResult());
    auto* pNames = dynamic_cast<CStringList*>(w.GetVariables().GetList("@names"));
    ASSERT_NE(pNames, nullptr);
    EXPECT_EQ(pNames->m_aTexts, (Texts{"CASE_A", "CASE_B"}));

    for (const char* pszLine : {"GET_REQUIRED_CASE_COUNT, , 07-01-02-01, 1, , COUNT, 25, 10, 0, @m",
                                "FIND_EMPTY_CASE_LIST, , 07-01-02-01, 1, , @none"})
    {
        SCells f;
        EXPECT_TRUE(FailsInCells(f, {pszLine})) << pszLine;
    }
}

// A delivery by product code to a stock walks to the cell the line names, or else to the one the
// stock chooses, and works there.
TEST(WorkerProductCodeDelivery, TheWorkerWalksToTheStockCell)
{
    for (const char* pszLocation : {"01-03-01", "00-00-00"})
    {
        SCOPED_TRACE(pszLocation);
        SCells e;
        W& w = *e.pWorker;
        e.Queue({std::string("DELIVER_BY_SYOUHIN_CODE, STOCK01, ") + pszLocation +
                 ", P, 2, 1, 1, , 0, 1, 0"});

        // The worker carries no pieces: the arrival ends in the error box, after the walk.
        std::vector<int> cell;
        const auto watch = [&]
        {
            const int n = w.GetState();
            if (cell.empty() && (n == W::ILM_STATE_TURN || n == W::ILM_STATE_CHECK_DEVICE ||
                                 n == W::ILM_STATE_APPROACH || n == W::ILM_STATE_ARRIVED))
                cell.assign(w.GetWorkCell(), w.GetWorkCell() + 3);
        };
        EXPECT_TRUE(FailsInCellsWatching(e, watch));
        ASSERT_EQ(cell.size(), 3u) << "the worker reached the stock";
        if (std::string(pszLocation) == "01-03-01")
        {
            EXPECT_EQ(cell, (std::vector<int>{1, 3, 1}));
        }
        else
        {
            EXPECT_GT(cell[1], 0) << "a cell the stock chose";
        }
    }
}

// A worker set back to its defaults on its way with a product-code line (which stays its current
// line until the cell work is over) has no line running any more; the lines still queued stay
// and the next one runs.
TEST(WorkerProductCodeDelivery, AWorkerSetBackToItsDefaultsDropsTheLineItWalksFor)
{
    SCells e;
    W& w = *e.pWorker;
    e.Queue({"DELIVER_BY_SYOUHIN_CODE, STOCK01, 01-03-01, P, 2, 1, 1, , 0, 1, 0", "WAIT, 1"});
    e.Step();
    ASSERT_NE(w.GetCurrentLine(), nullptr);
    ASSERT_NE(w.GetState(), W::ILM_STATE_IDLE);

    w.InitializeElement();
    EXPECT_EQ(w.GetCurrentLine(), nullptr);
    EXPECT_EQ(w.GetState(), W::ILM_STATE_IDLE);
    ASSERT_EQ(w.GetPendingLines().size(), 1u);
    EXPECT_EQ(w.GetPendingLines().front()->GetCommand(), "WAIT");
    e.Step();
    EXPECT_TRUE(w.GetPendingLines().empty());
    EXPECT_EQ(w.GetState(), W::ILM_STATE_WAIT);
}

namespace
{
// A pallet in cell 2-1 of the stock holding an empty case "CELL_CASE" of 0.5 m3 with no maximum
// count; none when the cell or the pallet refuses it.
CGLOricon* AddHalfCubeCaseInCell(SCells& e)
{
    auto* pCarrier = new CGLPallet;
    pCarrier->SetDocument(&e.doc);
    e.doc.AddElement(pCarrier, true);
    int bMerged = 0;
    if (e.pRack->AddBoxToCell(pCarrier, 2, 1, &bMerged) != 1)
        return nullptr;
    auto* pCase = new CGLOricon(0, 0, 0, "CELL_CASE", ++e.nNumber, &e.doc, nullptr);
    e.doc.AddElement(pCase, true);
    pCase->SetMaxCount(0);
    pCase->SetCarrierPoint(0.5); // its maximum volume
    return pCarrier->AddBox(pCase) != 0 ? pCase : nullptr;
}
} // namespace

// A delivery by product code fills the cell's case by the line's selection type: by volume a
// case of 0.5 m3 takes 4 pieces of 0.5 m a side and 2 stay in the carried case; by count a case
// without a maximum count takes all 6.
TEST(WorkerProductCodeDelivery, TheSelectionTypeChoosesVolumeOrCountRules)
{
    struct SCase
    {
        const char* pszSelection;
        int nInCellCase, nStillCarried;
    };
    for (const SCase& c : {SCase{"VOLUME", 4, 2}, SCase{"COUNT", 6, 0}})
    {
        SCOPED_TRACE(c.pszSelection);
        SCells e;
        AddProducts(e);
        W& w = *e.pWorker;
        CGLOricon* pCase = AddHalfCubeCaseInCell(e);
        ASSERT_NE(pCase, nullptr);
        CGLPalletOfBara* pCarried = e.CarryContainer(true);
        ASSERT_NE(pCarried->AddBox(Carton(e, "C6", 6)), 0);
        auto pLine = SignatureLine({"DELIVER_BY_SYOUHIN_CODE", "STOCK01", "01-02-01", "P", "6", "1",
                                    "1", "", "0", "0", "0", "0.5", "0.5", "0.5", "TRUE"});
        pLine->SetStringParam("CaseSelectionType", c.pszSelection);
        pLine->SetStringParam("CaseVolumeRatio", "1");
        w.ReceiveTransportInstruction(std::move(pLine));
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(PiecesOf(pCase), c.nInCellCase);
        EXPECT_EQ(PiecesOf(pCarried), c.nStillCarried);
    }
}

// Without BaraSizeFlag the piece size comes from the carried case's carton of the product: its
// pieces of 0.5 m a side fill a case of 0.5 m3 with 4, and 2 stay carried (the line's own piece
// size of 0.1 m would let all 6 in).
TEST(WorkerProductCodeDelivery, WithoutAPieceSizeTheCarriedCaseGivesIt)
{
    SCells e;
    AddProducts(e);
    CGLOricon* pCase = AddHalfCubeCaseInCell(e);
    ASSERT_NE(pCase, nullptr);
    CGLPalletOfBara* pCarried = e.CarryContainer(true);
    CGLBoxOfCarton* pCarton = Carton(e, "C6", 6);
    pCarton->SetBaraSize(0.5f, 0.5f, 0.5f);
    ASSERT_NE(pCarried->AddBox(pCarton), 0);
    auto pLine = SignatureLine({"DELIVER_BY_SYOUHIN_CODE", "STOCK01", "01-02-01", "P", "6", "1",
                                "1", "", "0", "0", "0", "0.1", "0.1", "0.1", "FALSE"});
    pLine->SetStringParam("CaseSelectionType", "VOLUME");
    pLine->SetStringParam("CaseVolumeRatio", "1");
    e.pWorker->ReceiveTransportInstruction(std::move(pLine));
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(PiecesOf(pCase), 4);
    EXPECT_EQ(PiecesOf(pCarried), 2);
}

// By volume, a case of 0.5 m3 in the cell takes 4 of 6 pieces of 0.5 m a side; the cases still
// needed are made by the reference device with the line's GenCaseMaxVolume, as many pieces to a
// case as fit: 0.25 m3 holds 2 (one new case), 0.125 m3 holds 1 (two new cases).
TEST(WorkerProductCodeDelivery, ByVolumeTheNewCasesHoldWhatTheirVolumeTakes)
{
    struct SCase
    {
        const char* pszMaxVolume;
        std::multiset<int> newCases; // pieces in each case made
    };
    for (const SCase& c : {SCase{"0.25", {2}}, SCase{"0.125", {1, 1}}})
    {
        SCOPED_TRACE(c.pszMaxVolume);
        SCells e;
        AddProducts(e);
        AddElement(e, new CGLOriconSource, "CASES");
        CGLOricon* pCase = AddHalfCubeCaseInCell(e);
        ASSERT_NE(pCase, nullptr);
        CGLElement* pCarrier = pCase->GetParentDevice();
        ASSERT_NE(pCarrier, nullptr);
        CGLPalletOfBara* pCarried = e.CarryContainer(true);
        ASSERT_NE(pCarried->AddBox(Carton(e, "C6", 6)), 0);
        auto pLine = SignatureLine({"DELIVER_BY_SYOUHIN_CODE", "STOCK01", "01-02-01", "P", "6", "1",
                                    "1", "", "0", "0", "0", "0.5", "0.5", "0.5", "TRUE"});
        pLine->SetStringParam("CaseSelectionType", "VOLUME");
        pLine->SetStringParam("CaseVolumeRatio", "1");
        pLine->SetStringParam("GenCaseRefDeviceName", "CASES");
        pLine->SetStringParam("GenCaseMaxVolume", c.pszMaxVolume);
        e.pWorker->ReceiveTransportInstruction(std::move(pLine));
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(PiecesOf(pCase), 4);
        std::multiset<int> made;
        for (CGLElement* p : pCarrier->GetWorkList())
            if (p != pCase && dynamic_cast<CGLOricon*>(p) != nullptr)
            {
                made.insert(PiecesOf(p));
                EXPECT_FLOAT_EQ(p->GetVolume(), std::stof(c.pszMaxVolume));
            }
        EXPECT_EQ(made, c.newCases);
        EXPECT_EQ(PiecesOf(pCarried), 0);
    }
}

namespace
{
// A pallet carrier in cell 2-1 holding a full case of one piece, and the worker carrying a
// container of six pieces of P, told to deliver them there by product code (cases of 10, the
// carriers' maximum count pszCarrierMax). With bOneCase the carrier holds one case at most and
// carriers stand in the cell side by side; pszPerCell is the line's limit of carriers in a cell.
struct SFullCase
{
    CGLPallet* pCarrier = nullptr;
    CGLOricon* pFull = nullptr;
    CGLPalletOfBara* pCarried = nullptr;
};
SFullCase DeliverBesideAFullCase(SCells& e, bool bOneCase, const char* pszCarrierMax,
                                 const char* pszPerCell = "0")
{
    AddProducts(e);
    AddElement(e, new CGLOriconSource, "CASES");
    AddElement(e, new CGLOriconSource, "CARRIERS");
    SFullCase f;
    f.pCarrier = new CGLPallet;
    f.pCarrier->SetDocument(&e.doc);
    e.doc.AddElement(f.pCarrier, true);
    if (bOneCase)
    {
        e.pRack->SetAutoPalletGeneration(3);
        f.pCarrier->SetMaxCount(1);
    }
    int bMerged = 0;
    EXPECT_EQ(e.pRack->AddBoxToCell(f.pCarrier, 2, 1, &bMerged), 1);
    f.pFull = new CGLOricon(0, 0, 0, "FULL_CASE", ++e.nNumber, &e.doc, nullptr);
    e.doc.AddElement(f.pFull, true);
    f.pFull->SetMaxCount(1);
    EXPECT_NE(f.pFull->AddBox(Carton(e, "C1", 1)), 0);
    EXPECT_NE(f.pCarrier->AddBox(f.pFull), 0);
    f.pCarried = e.CarryContainer(true);
    EXPECT_NE(f.pCarried->AddBox(Carton(e, "C6", 6)), 0);
    auto pLine =
        SignatureLine({"DELIVER_BY_SYOUHIN_CODE", "STOCK01", "01-02-01", "P", "6", "1", "1", "",
                       pszCarrierMax, pszPerCell, "0", "0.5", "0.5", "0.5", "FALSE"});
    pLine->SetStringParam("CaseSelectionType", "COUNT");
    pLine->SetStringParam("GenCaseRefDeviceName", "CASES");
    pLine->SetStringParam("GenHansoukiguRefDeviceName", "CARRIERS");
    pLine->SetIntParam("GenCaseMaxCount", 10);
    e.pWorker->ReceiveTransportInstruction(std::move(pLine));
    return f;
}
} // namespace

// A delivery by product code at a stock cell whose carrier holds only a full case: the carrier
// has room for more cases, so no carrier is made; the reference device makes the one case still
// needed onto that carrier, and the pieces go into it.
TEST(WorkerProductCodeDelivery, AMissingCaseIsMadeOntoTheCarrierInTheCell)
{
    SCells e;
    const SFullCase f = DeliverBesideAFullCase(e, false, "0");
    ASSERT_TRUE(e.RunToIdle());
    const CElementList* pCell = e.Cell(2, 1);
    ASSERT_NE(pCell, nullptr);
    EXPECT_EQ(pCell->size(), 1u) << "no carrier was made";
    std::vector<int> pieces;
    for (CGLElement* p : f.pCarrier->GetWorkList())
        pieces.push_back(PiecesOf(p));
    EXPECT_EQ(pieces, (std::vector<int>{1, 6})) << "the full case, then the new one";
    ASSERT_EQ(f.pCarrier->GetWorkList().size(), 2u);
    auto* pMade = dynamic_cast<CGLOricon*>(f.pCarrier->GetWorkList().back());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetMaxCount(), 10) << "a case of the line's maximum count";
    EXPECT_EQ(PiecesOf(f.pCarried), 0);
    EXPECT_FALSE(e.messages.Contains(LoadResourceString(452)));
}

// A pallet carrier in the cell that holds as many cases as its maximum count has no room: a
// carrier of the line's maximum count is made beside it, and the missing case goes onto that one.
TEST(WorkerProductCodeDelivery, AFullPalletCarrierGetsANewCarrierBesideIt)
{
    SCells e;
    const SFullCase f = DeliverBesideAFullCase(e, true, "2");
    ASSERT_TRUE(e.RunToIdle());
    const CElementList* pCell = e.Cell(2, 1);
    ASSERT_NE(pCell, nullptr);
    ASSERT_EQ(pCell->size(), 2u) << "a carrier was made";
    EXPECT_EQ(f.pCarrier->GetWorkList(), (CElementList{f.pFull}))
        << "the full carrier took no case";
    CGLElement* pMadeCarrier = pCell->front() == f.pCarrier ? pCell->back() : pCell->front();
    EXPECT_EQ(pMadeCarrier->GetCarrierRef(), 2) << "a carrier of the line's maximum count";
    ASSERT_EQ(pMadeCarrier->GetWorkList().size(), 1u);
    EXPECT_EQ(PiecesOf(pMadeCarrier->GetWorkList().front()), 6);
    EXPECT_EQ(PiecesOf(f.pCarried), 0);
    EXPECT_FALSE(e.messages.Contains(LoadResourceString(452)));
}

// A carrier made in the cell faces away from the device that made it: the reference device's
// heading turned by 180 degrees (30 degrees: -150), whatever heading a new load of it has.
TEST(WorkerProductCodeDelivery, AMadeCarrierFacesAwayFromItsReferenceDevice)
{
    SCells e;
    const SFullCase f = DeliverBesideAFullCase(e, true, "2");
    CGLElement* pSource = e.doc.FindElementByName("CARRIERS");
    ASSERT_NE(pSource, nullptr);
    pSource->SetRotationZ(30.0f);
    ASSERT_TRUE(e.RunToIdle());
    const CElementList* pCell = e.Cell(2, 1);
    ASSERT_NE(pCell, nullptr);
    ASSERT_EQ(pCell->size(), 2u) << "a carrier was made";
    CGLElement* pMadeCarrier = pCell->front() == f.pCarrier ? pCell->back() : pCell->front();
    EXPECT_FLOAT_EQ(pMadeCarrier->GetRotationZ(), -150.0f);
    EXPECT_EQ(PiecesOf(f.pCarried), 0);
}

// The new carrier and the case on it are made one after the other, each after its own time
// (HansouKiguGenTime 2 s, then CaseGenTime 3 s, in sub-steps of 0.1 s), the carrier first.
TEST(WorkerProductCodeDelivery, TheCarrierIsMadeAfterItsTimeAndThenTheCaseAfterItsOwn)
{
    SCells e;
    const SFullCase f = DeliverBesideAFullCase(e, true, "2");
    ASSERT_EQ(e.pWorker->GetPendingLines().size(), 1u);
    CMessage& line = *e.pWorker->GetPendingLines().front();
    line.SetStringParam("HansouKiguGenTime", "2");
    line.SetStringParam("CaseGenTime", "3");
    int nCarrierSteps = 0, nCaseSteps = 0;
    std::size_t nCarriersDuringCase = 0;
    ASSERT_TRUE(e.RunUntil(
        [&]
        {
            const CElementList* pCell = e.Cell(2, 1);
            const std::size_t nInCell = pCell != nullptr ? pCell->size() : 0;
            if (e.pWorker->GetState() == W::ILM_STATE_ITEM_STEP1)
            {
                ++nCarrierSteps;
                EXPECT_EQ(nInCell, 1u) << "no carrier before its time";
            }
            if (e.pWorker->GetState() == W::ILM_STATE_ITEM_STEP2)
            {
                ++nCaseSteps;
                nCarriersDuringCase = nInCell;
            }
            return e.Idle();
        },
        1000));
    EXPECT_GE(nCarrierSteps, 19);
    EXPECT_LE(nCarrierSteps, 21);
    EXPECT_GE(nCaseSteps, 29);
    EXPECT_LE(nCaseSteps, 31);
    EXPECT_EQ(nCarriersDuringCase, 2u) << "the carrier stands in the cell while the case is made";
    EXPECT_EQ(PiecesOf(f.pCarried), 0);
}

// The same full pallet carrier in a cell that may hold one carrier only: no carrier is made
// beside it, so no case either, and the line ends in the error box with the pieces still carried.
TEST(WorkerProductCodeDelivery, ACellAtItsCarrierLimitGetsNoNewCarrier)
{
    SCells e;
    const SFullCase f = DeliverBesideAFullCase(e, true, "2", "1");
    EXPECT_TRUE(FailsInCells(e, {}));
    const CElementList* pCell = e.Cell(2, 1);
    ASSERT_NE(pCell, nullptr);
    EXPECT_EQ(*pCell, (CElementList{f.pCarrier})) << "no carrier was made";
    EXPECT_EQ(f.pCarrier->GetWorkList(), (CElementList{f.pFull}));
    EXPECT_EQ(PiecesOf(f.pCarried), 6);
    EXPECT_FALSE(e.messages.Contains(LoadResourceString(452)));
}

// A delivery by product code straight into an empty cell (cases at level 0) of a rack that
// makes no pallet for an empty cell: the case the reference device makes for it is refused by
// the cell, so it leaves the model again instead of standing about held by nothing; the line
// still ends in the error box, as no case takes the pieces.
TEST(WorkerProductCodeDelivery, ACaseTheCellRefusesLeavesTheModelAgain)
{
    SCells e;
    AddProducts(e);
    AddElement(e, new CGLOriconSource, "CASES");
    CGLPalletOfBara* pCarried = e.CarryContainer(true);
    ASSERT_NE(pCarried->AddBox(Carton(e, "C6", 6)), 0);
    auto pLine = SignatureLine({"DELIVER_BY_SYOUHIN_CODE", "STOCK01", "01-02-01", "P", "6", "1",
                                "0", "", "0", "0", "0", "0.5", "0.5", "0.5", "FALSE"});
    pLine->SetStringParam("CaseSelectionType", "COUNT");
    pLine->SetStringParam("GenCaseRefDeviceName", "CASES");
    pLine->SetIntParam("GenCaseMaxCount", 10);
    e.pWorker->ReceiveTransportInstruction(std::move(pLine));
    EXPECT_TRUE(FailsInCells(e, {}));
    int nCases = 0;
    for (CGLElement* p : e.doc.GetElements())
        if (dynamic_cast<CGLOricon*>(p) != nullptr && p != pCarried)
        {
            ++nCases;
            EXPECT_NE(p->GetParentDevice(), nullptr) << p->GetName();
        }
    EXPECT_EQ(nCases, 0) << "the refused case is gone";
    const CElementList* pCell = e.Cell(2, 1);
    EXPECT_TRUE(pCell == nullptr || pCell->empty());
    EXPECT_EQ(PiecesOf(pCarried), 6) << "the worker keeps the pieces";
    EXPECT_FALSE(e.messages.Contains(LoadResourceString(453)));
}

// Cases at level 0 go straight into the cell: the reference device's new case, turned half round,
// stands in the empty cell of a rack that takes loads side by side, and takes the pieces.
TEST(WorkerProductCodeDelivery, ACaseMadeForLevelZeroStandsTurnedInTheCell)
{
    SCells e;
    AddProducts(e);
    e.pRack->SetAutoPalletGeneration(3);
    auto* pSource = AddElement(e, new CGLOriconSource, "CASES");
    CGLPalletOfBara* pCarried = e.CarryContainer(true);
    ASSERT_NE(pCarried->AddBox(Carton(e, "C6", 6)), 0);
    auto pLine = SignatureLine({"DELIVER_BY_SYOUHIN_CODE", "STOCK01", "01-02-01", "P", "6", "1",
                                "0", "", "0", "0", "0", "0.5", "0.5", "0.5", "FALSE"});
    pLine->SetStringParam("CaseSelectionType", "COUNT");
    pLine->SetStringParam("GenCaseRefDeviceName", "CASES");
    pLine->SetIntParam("GenCaseMaxCount", 10);
    e.pWorker->ReceiveTransportInstruction(std::move(pLine));
    ASSERT_TRUE(e.RunToIdle());
    const CElementList* pCell = e.Cell(2, 1);
    ASSERT_NE(pCell, nullptr);
    ASSERT_EQ(pCell->size(), 1u);
    auto* pCase = dynamic_cast<CGLOricon*>(pCell->front());
    ASSERT_NE(pCase, nullptr);
    EXPECT_EQ(pCase->GetMaxCount(), 10);
    EXPECT_EQ(PiecesOf(pCase), 6);
    EXPECT_EQ(PiecesOf(pCarried), 0);
    // A case of the same source as it comes, for its heading before the turn.
    CGLElement* pPlain = pSource->CreatePallet();
    ASSERT_NE(pPlain, nullptr);
    const float fPlain = pPlain->GetRotationZ();
    e.doc.RemoveElement(pPlain, 1);
    EXPECT_FLOAT_EQ(pCase->GetRotationZ(), CGLElement::NormalizeRotation(fPlain + 180.0f));
}

// Pieces delivered by product code into a case that already holds a carton of the product are
// added to that carton; the worker's carried case does not get them back as well.
TEST(WorkerProductCodeDelivery, PiecesAddedToTheCasesOwnCartonLeaveTheWorker)
{
    SCells e;
    AddProducts(e);
    auto* pCarrier = new CGLPallet;
    pCarrier->SetDocument(&e.doc);
    e.doc.AddElement(pCarrier, true);
    int bMerged = 0;
    ASSERT_EQ(e.pRack->AddBoxToCell(pCarrier, 2, 1, &bMerged), 1);
    auto* pCase = new CGLOricon(0, 0, 0, "CELL_CASE", ++e.nNumber, &e.doc, nullptr);
    e.doc.AddElement(pCase, true);
    pCase->SetMaxCount(0);
    ASSERT_NE(pCase->AddBox(Carton(e, "C2", 2)), 0);
    ASSERT_NE(pCarrier->AddBox(pCase), 0);
    CGLPalletOfBara* pCarried = e.CarryContainer(true);
    ASSERT_NE(pCarried->AddBox(Carton(e, "C6", 6)), 0);
    auto pLine = SignatureLine({"DELIVER_BY_SYOUHIN_CODE", "STOCK01", "01-02-01", "P", "6", "1",
                                "1", "", "0", "0", "0", "0.1", "0.1", "0.1", "FALSE"});
    pLine->SetStringParam("CaseSelectionType", "COUNT");
    e.pWorker->ReceiveTransportInstruction(std::move(pLine));
    ASSERT_TRUE(e.RunToIdle());
    e.doc.DrainRemovalQueue();
    EXPECT_EQ(PiecesOf(pCase), 8);
    EXPECT_EQ(PiecesOf(pCarried), 0);
}

// By volume, the pieces that only a case marked complete can take go into it as the load taken
// from the carried case: no second carton is made and none is left over, empty, in the model.
TEST(WorkerProductCodeDelivery, PiecesForACompleteCaseGoInAsTheTakenLoad)
{
    SCells e;
    AddProducts(e);
    auto* pCarrier = new CGLPallet;
    pCarrier->SetDocument(&e.doc);
    e.doc.AddElement(pCarrier, true);
    int bMerged = 0;
    ASSERT_EQ(e.pRack->AddBoxToCell(pCarrier, 2, 1, &bMerged), 1);
    auto* pCase = new CGLOricon(0, 0, 0, "CELL_CASE", ++e.nNumber, &e.doc, nullptr);
    e.doc.AddElement(pCase, true);
    pCase->SetCarrierPoint(1.0); // its maximum volume
    pCase->SetClosed(true);
    ASSERT_NE(pCarrier->AddBox(pCase), 0);
    CGLPalletOfBara* pCarried = e.CarryContainer(true);
    ASSERT_NE(pCarried->AddBox(Carton(e, "C6", 6)), 0);
    auto pLine = SignatureLine({"DELIVER_BY_SYOUHIN_CODE", "STOCK01", "01-02-01", "P", "6", "1",
                                "1", "", "0", "0", "0", "0.1", "0.1", "0.1", "TRUE"});
    pLine->SetStringParam("CaseSelectionType", "VOLUME");
    pLine->SetStringParam("CaseVolumeRatio", "1");
    e.pWorker->ReceiveTransportInstruction(std::move(pLine));
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_EQ(PiecesOf(pCase), 6);
    e.doc.DrainRemovalQueue();
    int nEmptyLoose = 0;
    for (CGLElement* p : e.doc.GetElements())
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
            pCarton != nullptr && pCarton->GetParentDevice() == nullptr &&
            pCarton->GetQuantity() == 0)
            ++nEmptyLoose;
    EXPECT_EQ(nEmptyLoose, 0);
}

// Pieces a delivery by product code takes out of two carried cases (2 and 4 pieces, 5 asked for)
// reach the cell's case as one load of 5; the second carton taken is merged into the first and
// leaves the model, so no emptied carton stays about.
TEST(WorkerProductCodeDelivery, PiecesTakenFromTwoCarriedCasesArriveAsOneLoad)
{
    SCells e;
    AddProducts(e);
    auto* pCarrier = new CGLPallet;
    pCarrier->SetDocument(&e.doc);
    e.doc.AddElement(pCarrier, true);
    int bMerged = 0;
    ASSERT_EQ(e.pRack->AddBoxToCell(pCarrier, 2, 1, &bMerged), 1);
    auto* pCase = new CGLOricon(0, 0, 0, "CELL_CASE", ++e.nNumber, &e.doc, nullptr);
    e.doc.AddElement(pCase, true);
    pCase->SetMaxCount(0);
    ASSERT_NE(pCarrier->AddBox(pCase), 0);
    std::vector<CGLOricon*> carried;
    for (int nPieces : {2, 4})
    {
        auto* p = new CGLOricon(0, 0, 0, "CARRIED_" + std::to_string(nPieces), ++e.nNumber, &e.doc,
                                nullptr);
        e.doc.AddElement(p, true);
        ASSERT_NE(p->AddBox(Carton(e, nPieces == 2 ? "C2" : "C4", nPieces)), 0);
        e.pWorker->GetWorkList().push_back(p);
        p->SetParentDevice(e.pWorker);
        carried.push_back(p);
    }
    auto pLine = SignatureLine({"DELIVER_BY_SYOUHIN_CODE", "STOCK01", "01-02-01", "P", "5", "1",
                                "1", "", "0", "0", "0", "0.1", "0.1", "0.1", "FALSE"});
    pLine->SetStringParam("CaseSelectionType", "COUNT");
    e.pWorker->ReceiveTransportInstruction(std::move(pLine));
    ASSERT_TRUE(e.RunToIdle());
    e.doc.DrainRemovalQueue();
    ASSERT_EQ(pCase->GetWorkList().size() + pCase->GetWorkList2().size(), 1u);
    EXPECT_EQ(PiecesOf(pCase), 5);
    EXPECT_EQ(PiecesOf(carried[0]) + PiecesOf(carried[1]), 1);
    int nEmpty = 0;
    for (CGLElement* p : e.doc.GetElements())
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
            pCarton != nullptr && pCarton->GetQuantity() == 0)
            ++nEmpty;
    EXPECT_EQ(nEmpty, 0);
}

// A delivery by product code whose line names no cell, where the case of the cell the stock
// chose has room for only part of the pieces and no case can be made (no reference device: the
// 453 box): that case is filled and the worker walks on to another cell whose case takes the
// rest.
TEST(WorkerProductCodeDelivery, PiecesTheChosenCellCannotTakeGoToTheNextCell)
{
    SCells e;
    AddProducts(e);
    std::vector<CGLOricon*> cases;
    for (int nBay : {2, 3})
    {
        auto* pCarrier = new CGLPallet;
        pCarrier->SetDocument(&e.doc);
        e.doc.AddElement(pCarrier, true);
        int bMerged = 0;
        ASSERT_EQ(e.pRack->AddBoxToCell(pCarrier, nBay, 1, &bMerged), 1);
        auto* pCase = new CGLOricon(0, 0, 0, "CELL_CASE_" + std::to_string(nBay), ++e.nNumber,
                                    &e.doc, nullptr);
        e.doc.AddElement(pCase, true);
        pCase->SetMaxCount(4);
        ASSERT_NE(pCarrier->AddBox(pCase), 0);
        cases.push_back(pCase);
    }
    CGLPalletOfBara* pCarried = e.CarryContainer(true);
    ASSERT_NE(pCarried->AddBox(Carton(e, "C6", 6)), 0);
    auto pLine = SignatureLine({"DELIVER_BY_SYOUHIN_CODE", "STOCK01", "00-00-00", "P", "6", "1",
                                "1", "", "0", "0", "0", "0.1", "0.1", "0.1", "FALSE"});
    pLine->SetStringParam("CaseSelectionType", "COUNT");
    e.pWorker->ReceiveTransportInstruction(std::move(pLine));

    std::set<int> bays; // the cells the worker worked at
    ASSERT_TRUE(e.RunUntil(
        [&]
        {
            const int n = e.pWorker->GetState();
            if (n == W::ILM_STATE_TURN || n == W::ILM_STATE_ITEM_STEP2 ||
                n == W::ILM_STATE_CHECK_DEVICE || n == W::ILM_STATE_APPROACH ||
                n == W::ILM_STATE_ARRIVED)
                bays.insert(e.pWorker->GetWorkCell()[1]);
            return e.Idle();
        },
        1000));
    e.doc.DrainRemovalQueue();
    EXPECT_EQ(bays.size(), 2u) << "the worker walked on to a second cell";
    std::multiset<int> pieces;
    for (CGLOricon* p : cases)
        pieces.insert(PiecesOf(p));
    EXPECT_EQ(pieces, (std::multiset<int>{4, 2}));
    EXPECT_EQ(PiecesOf(pCarried), 0);
    EXPECT_TRUE(e.messages.Contains(LoadResourceString(453)));
}

// A carrier delivery to a named cell without room ends there when another cell has room, and
// the carrier stays with the worker; the same after the model was saved on the way and reopened.
TEST(WorkerCarrierDelivery, ANamedFullCellEndsTheLineWithoutWalkingOn)
{
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "reopened" : "as run");
        SCells e;
        e.Stored("FULL", 2, 1);
        e.Carry("B1");
        e.Queue({"DELIVER_CHILD2, STOCK01, 01-02-01, , B1, 0, , 0, , , 1"});
        e.Step(0.01f);
        ASSERT_NE(e.pWorker->GetState(), W::ILM_STATE_IDLE);
        ASSERT_LT(e.pWorker->GetState(), W::ILM_STATE_ARRIVED);
        CQoremuDoc again;
        W* pWorker = bReopen ? SaveAndReopen(e.doc, again) : e.pWorker;
        ASSERT_NE(pWorker, nullptr);
        ASSERT_TRUE(RunToIdle(*pWorker));
        EXPECT_EQ(Codes(pWorker->GetWorkList()), Texts{"B1"}) << "the carrier stays carried";
    }
}

// A carrier delivery to the cell "00-00-00" of a stock (ToChildLevel 0, one load a cell) goes
// to the free cell the stock chooses, here the only one left; with no free cell the line fails
// and the worker keeps the load.
TEST(WorkerCarrierDelivery, TheStockChoosesTheFreeCellOrTheLineFails)
{
    for (const bool bOneFree : {true, false})
    {
        SCOPED_TRACE(bOneFree ? "one free cell" : "all full");
        SCells e;
        e.pRack->SetAutoPalletGeneration(3); // a load stands in an empty cell as it is
        for (int nBay = 1; nBay <= 4; ++nBay)
            for (int nLevel = 1; nLevel <= 3; ++nLevel)
                if (!(bOneFree && nBay == 3 && nLevel == 2))
                {
                    const std::string strCode = "S" + std::to_string(nBay) + std::to_string(nLevel);
                    ASSERT_NE(e.Stored(strCode.c_str(), nBay, nLevel), nullptr);
                }
        CGLBox* pLoad = e.Carry("B1");
        // With no free cell the line fails at its start, before any walk.
        const bool bFailed = FailsInCells(
            e, {"DELIVER_CHILD2, STOCK01, 00-00-00, , B1, 0, , 0, , , 1"}, bOneFree ? 400 : 1);
        EXPECT_EQ(bFailed, !bOneFree);
        if (bOneFree)
        {
            EXPECT_EQ(e.CellCodes(3, 2), Texts{"B1"});
        }
        else
        {
            EXPECT_EQ(pLoad->GetParentDevice(), e.pWorker);
        }
    }
}

// A carrier delivery to the cell the stock chose, which another load fills while the worker
// walks there (one load a cell): the worker walks on to another cell with room and delivers it
// there.
TEST(WorkerCarrierDelivery, ACellFilledOnTheWayMakesTheWorkerWalkOnToAnother)
{
    SCells e;
    e.pRack->SetAutoPalletGeneration(3); // a load stands in an empty cell as it is
    e.Carry("B1");
    e.Queue({"DELIVER_CHILD2, STOCK01, 00-00-00, , B1, 0, , 0, , , 1"});
    e.Step(0.01f);
    ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_WALK);
    const int nBay = e.pWorker->GetWorkCell()[1], nLevel = e.pWorker->GetWorkCell()[2];
    ASSERT_GT(nBay, 0);
    e.Stored("OTHER", nBay, nLevel);
    ASSERT_TRUE(e.RunToIdle());
    EXPECT_TRUE(e.pWorker->GetWorkList().empty()) << "the carrier was delivered";
    EXPECT_EQ(e.CellCodes(nBay, nLevel), Texts{"OTHER"});
    int nCellsWithB1 = 0;
    for (int b = 1; b <= 4; ++b)
        for (int l = 1; l <= 3; ++l)
            for (const std::string& strCode : e.CellCodes(b, l))
                nCellsWithB1 += strCode == "B1" ? 1 : 0;
    EXPECT_EQ(nCellsWithB1, 1);
}

// A worker told by its line to carry a hand-held terminal still carries it once the model is
// saved and reopened.
TEST(WorkerStyle, AReopenedWorkerStillHoldsItsTerminal)
{
    SCells e;
    e.Queue({"HANDY_TERMINAL, ON"});
    ASSERT_TRUE(RunToIdle(*e.pWorker));
    ASSERT_EQ(e.pWorker->GetHasHT(), 1);
    CQoremuDoc again;
    W* pWorker = SaveAndReopen(e.doc, again);
    ASSERT_NE(pWorker, nullptr);
    EXPECT_EQ(pWorker->GetHasHT(), 1);
}

// A load named on the line is fetched from its own cell of a stock: PICKUP_BY_NAME carries it,
// LOAD_BY_NAME holds it; the worker walks to the rack's point for the load's bay to take it, and
// the cell no longer lists the load. A refused load stays where it was.
TEST(WorkerLocations, ALoadTakenByNameIsFetchedFromItsOwnCell)
{
    for (const bool bLoad : {false, true})
    {
        SCells e;
        CGLBox* pBox = e.Stored("B1", 3, 2);
        float fx = 0.0f, fy = 0.0f;
        e.pStock->GetCellInputPoint2(e.pWorker->GetLocalX(), e.pWorker->GetPositionY(), 1, 3, &fx,
                                     &fy);
        e.Queue({std::string(bLoad ? "LOAD_BY_NAME" : "PICKUP_BY_NAME") + ", STOCK01, BOX_B1, 0"});
        ASSERT_TRUE(e.RunUntil([&] { return e.Idle() && e.CellCodes(3, 2).empty(); })) << bLoad;
        EXPECT_NEAR(e.pWorker->GetLocalX(), fx, 0.01f) << bLoad;
        EXPECT_NEAR(e.pWorker->GetPositionY(), fy, 0.01f) << bLoad;
        if (bLoad)
        {
            EXPECT_EQ(e.pWorker->GetHeldLoad(), pBox);
        }
        else
        {
            EXPECT_EQ(Codes(e.pWorker->GetWorkList()), Texts{"B1"});
        }
        EXPECT_EQ(pBox->GetParentDevice(), e.pWorker) << bLoad;
    }

    // A full hand refuses the load: it stays in its cell, the load in hand stays there, and the
    // worker waits at the cell.
    SCells f;
    CGLBox* pBox = f.Stored("B1", 3, 2);
    CGLElement* pHolder = pBox->GetParentDevice();
    CGLBox* pHeld = f.Box("H");
    ASSERT_TRUE(f.pWorker->TakeInHand(pHeld));
    f.Queue({"LOAD_BY_NAME, STOCK01, BOX_B1, 0"});
    ASSERT_TRUE(f.RunUntil([&] { return f.pWorker->GetState() == W::ILM_STATE_ARRIVED; }));
    for (int i = 0; i < 5; ++i)
        f.Step();
    EXPECT_EQ(f.pWorker->GetState(), W::ILM_STATE_ARRIVED);
    EXPECT_EQ(f.CellCodes(3, 2), Texts{"B1"});
    EXPECT_EQ(pBox->GetParentDevice(), pHolder);
    EXPECT_EQ(f.pWorker->GetHeldLoad(), pHeld);
}

// DELIVER_AND_LOAD_CONTENTS_OF_PALLET empties a carried pallet of loose goods into the cell its
// own location names, one carton a sub-step, each carton handed out whole as loose pieces
// (kind "BARA", with the loose size), whatever its pack unit on the pallet. A carton of
// unlimited pieces would never empty the pallet: the line fails and the pallet keeps it.
TEST(WorkerLocations, PalletContentsGoIntoTheCellAsLoosePieces)
{
    SCells e;
    e.pRack->SetAutoPalletGeneration(3);
    CGLPalletOfBara* pPallet = e.CarryContainer(false);
    pPallet->SetLocation(1, 2, 1);
    for (const auto& [pszCode, nPieces] : {std::pair{"C1", 3}, std::pair{"C2", 2}})
    {
        CGLBoxOfCarton* p = Carton(e, pszCode, nPieces);
        p->SetProductCode(std::string("P_") + pszCode);
        p->SetBaraSize(0.1f, 0.08f, 0.05f);
        p->SetOuterSize(0.4f, 0.3f, 0.3f);
        p->SetPackUnit("OUTER");
        ASSERT_EQ(pPallet->AddBox(p), 1);
    }
    e.Queue({"DELIVER_AND_LOAD_CONTENTS_OF_PALLET, STOCK01, 01-02-01"});
    std::size_t nStored = 0;
    for (int i = 0; i < 400 && !e.Idle(); ++i)
    {
        e.Step();
        const CElementList* p = e.Cell(2, 1);
        const std::size_t n = p != nullptr ? p->size() : 0;
        EXPECT_LE(n, nStored + 1) << "one carton a sub-step";
        nStored = n;
    }
    ASSERT_TRUE(e.Idle());
    EXPECT_TRUE(pPallet->IsEmpty());
    EXPECT_EQ(e.pWorker->GetHeldLoad(), pPallet) << "the emptied pallet stays in hand";
    const CElementList* pCell = e.Cell(2, 1);
    ASSERT_NE(pCell, nullptr);
    Texts codes;
    for (CGLElement* p : *pCell)
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
        ASSERT_NE(pCarton, nullptr);
        codes.push_back(pCarton->GetBarCode());
        EXPECT_EQ(pCarton->GetPackUnit(), "BARA") << pCarton->GetBarCode();
        EXPECT_FLOAT_EQ(pCarton->GetLength(), 0.1f) << pCarton->GetBarCode();
        EXPECT_EQ(pCarton->GetQuantity(), pCarton->GetBarCode() == "C1" ? 3 : 2);
    }
    EXPECT_EQ(codes, (Texts{"C1", "C2"}));

    SCells f;
    f.pRack->SetAutoPalletGeneration(3);
    CGLPalletOfBara* pSupply = f.CarryContainer(false);
    pSupply->SetLocation(1, 2, 1);
    CGLBoxOfCarton* pEndless = Carton(f, "C9", 1);
    pEndless->SetQuantity(-1);
    ASSERT_EQ(pSupply->AddBox(pEndless), 1);
    EXPECT_TRUE(FailsInCells(f, {"DELIVER_AND_LOAD_CONTENTS_OF_PALLET, STOCK01, 01-02-01"}));
    EXPECT_EQ(pSupply->GetProductQuantity("P"), -1) << "the pallet keeps its supply";
    const CElementList* pOther = f.Cell(2, 1);
    EXPECT_TRUE(pOther == nullptr || pOther->empty());
}

// A pick by product code with MissingType AUTO_GEN at a stock where no other cell holds the
// product: the 5 pieces the cell lacks are made up in new cases of the reference device, 3 to a
// case (GenCaseMaxCount), and reach the carried pallet with the 4 picked.
TEST(WorkerProductCodePick, MissingPiecesAreMadeUpInCasesOfTheReferenceDevice)
{
    SCells e;
    W& w = *e.pWorker;
    CGLPalletOfBara* pPallet = FolderCasesPick(e, "");
    ASSERT_NE(pPallet, nullptr);
    // The stored pallet holds 14 pieces: leave it 4.
    CGLPalletOfBara* pStored = nullptr;
    ASSERT_NO_FATAL_FAILURE(LeaveTheStoredPalletWith(e, 4, pStored));
    ASSERT_EQ(PiecesOf(pStored), 4);
    e.Queue({"PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA, , K, , , , P, 0, 9, 0, 1, 0, @O, @N, @R, , "
             "COUNT, AUTO_GEN, CASES, 3"});
    ASSERT_TRUE(e.RunUntil([&] { return e.Idle(); }));
    std::multiset<int> made;
    int nPieces = 0;
    for (const CElementList* pList : {&pPallet->m_WorkList, &pPallet->m_WorkList2})
        for (CGLElement* p : *pList)
        {
            nPieces += PiecesOf(p);
            if (dynamic_cast<CGLOricon*>(p) != nullptr)
                made.insert(PiecesOf(p));
        }
    EXPECT_EQ(made, (std::multiset<int>{3, 2}));
    EXPECT_EQ(nPieces, 9);
    EXPECT_EQ(w.GetVariables().GetString("@N"), "9");
    EXPECT_FALSE(e.messages.Contains(LoadResourceString(453)));
    w.GetWorkList().clear();
}

// The same pick whose line names no reference device for cases (or one the model lacks): message
// 453 is shown, no pieces are made, and the picked count is the 4 pieces the worker carries, not
// the 9 asked for.
TEST(WorkerProductCodePick, MissingPiecesWithoutAReferenceDeviceAreNotCounted)
{
    for (const char* pszRefDevice : {"", "NOWHERE"})
    {
        SCOPED_TRACE(*pszRefDevice == '\0' ? "none named" : pszRefDevice);
        SCells e;
        W& w = *e.pWorker;
        CGLPalletOfBara* pPallet = FolderCasesPick(e, "");
        ASSERT_NE(pPallet, nullptr);
        CGLPalletOfBara* pStored = nullptr;
        ASSERT_NO_FATAL_FAILURE(LeaveTheStoredPalletWith(e, 4, pStored));
        ASSERT_EQ(PiecesOf(pStored), 4);
        e.Queue({std::string("PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA, , K, , , , P, 0, 9, 0, 1, "
                             "0, @O, @N, @R, , COUNT, AUTO_GEN, ") +
                 pszRefDevice + ", 3"});
        ASSERT_TRUE(e.RunUntil([&] { return e.Idle(); }));
        int nPieces = 0;
        for (const CElementList* pList : {&pPallet->m_WorkList, &pPallet->m_WorkList2})
            for (CGLElement* p : *pList)
                nPieces += PiecesOf(p);
        EXPECT_EQ(nPieces, 4);
        EXPECT_EQ(w.GetVariables().GetString("@N"), "4");
        EXPECT_TRUE(e.messages.Contains(LoadResourceString(453)));
        w.GetWorkList().clear();
    }
}

// A loose pick by product code for a carried load at ToChildLevel 1 that the worker does not
// carry stops the line with the command error; the 9 pieces taken out of the cell are not lost:
// the stock or the worker holds them, and all 14 are still there.
TEST(WorkerProductCodePick, PiecesOfALoosePickWithoutAReceiverAreKept)
{
    SCells e;
    W& w = *e.pWorker;
    CGLPalletOfBara* pPallet = FolderCasesPick(e, "");
    ASSERT_NE(pPallet, nullptr);
    w.GetWorkList().clear(); // the worker carries nothing
    pPallet->SetParentDevice(nullptr);
    EXPECT_TRUE(
        FailsInCells(e, {"PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA, , K, , , , P, 0, 9, 0, 1, "
                         "0, @O, @N, @R, , COUNT, NONE"}));
    int nHeld = 0;
    for (const CElementList* pList : {&w.GetWorkList(), &w.GetWorkList2()})
        for (CGLElement* p : *pList)
        {
            EXPECT_EQ(p->GetParentDevice(), &w) << p->GetName();
            nHeld += PiecesOf(p);
        }
    for (int nBay = 1; nBay <= 4; ++nBay)
        for (int nLevel = 1; nLevel <= 3; ++nLevel)
            if (const CElementList* pCell = e.Cell(nBay, nLevel))
                for (CGLElement* p : *pCell)
                    nHeld += PiecesOf(p);
    EXPECT_EQ(nHeld, 14) << "every piece is still held";
}

// A loose pick by product code at a stock leaves in its ReturnInfo variable the stock's return
// record, as at a station: a fresh one, since loose pieces return nothing, and no record an
// earlier line left there.
TEST(WorkerProductCodePick, ALoosePickAtAStockStoresAFreshReturnRecord)
{
    SCells e;
    W& w = *e.pWorker;
    CGLPalletOfBara* pPallet = FolderCasesPick(e, "");
    ASSERT_NE(pPallet, nullptr);
    auto* pOld = new CPickingReturnInfo;
    pOld->Set("ST", "ST-00-00-00", "B", "P", 5, 3);
    w.SetListVariable("@R", pOld);
    e.Queue({"PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA, , K, , , , P, 0, 9, 0, 1, 0, @O, @N, @R, , "
             "COUNT, NONE"});
    ASSERT_TRUE(e.RunUntil([&] { return e.Idle(); }));
    auto* pRecord = dynamic_cast<CPickingReturnInfo*>(w.GetVariables().GetList("@R"));
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->m_strText1, "");
    EXPECT_EQ(pRecord->m_nValue2, 0);
    EXPECT_EQ(w.GetVariables().GetString("@N"), "9");
    w.GetWorkList().clear();
}

// A loose pick by product code of the carrier form PICKUP_HANSOU_KIGU(2) by a worker that carries
// nothing at ToChildLevel 1: the worker's job manager makes two carriers for it, the first of
// them takes the line's carrier barcode and the 9 picked pieces.
TEST(WorkerProductCodePick, ACarrierFormWithoutACarrierHasTheJobManagerMakeThem)
{
    SCells e;
    W& w = *e.pWorker;
    auto* pManager = AddElement(e, new CGLJobManager, "JM");
    pManager->SetCartForm(5); // pallets of loose goods
    CGLPalletOfBara* pPallet = FolderCasesPick(e, "");
    ASSERT_NE(pPallet, nullptr);
    w.GetWorkList().clear(); // the worker carries nothing
    pPallet->SetParentDevice(nullptr);
    e.Queue({"PICKUP_BY_SYOUHIN_CODE3, STOCK01, PICKUP_HANSOU_KIGU(2), , K, , , CART9, P, 0, 9, 0, "
             "1, 0, @O, @N, @R, , COUNT, NONE"});
    ASSERT_TRUE(e.RunUntil([&] { return e.Idle(); }));
    int nCarriers = 0, nPieces = 0;
    CGLElement* pFirst = nullptr;
    for (CGLElement* p : w.GetWorkList())
        if (dynamic_cast<CGLPalletOfBara*>(p) != nullptr)
        {
            ++nCarriers;
            if (pFirst == nullptr)
                pFirst = p;
        }
    ASSERT_EQ(nCarriers, 2);
    EXPECT_EQ(pFirst->GetBarCode(), "CART9");
    nPieces = PiecesOf(pFirst);
    EXPECT_EQ(nPieces, 9);
    EXPECT_EQ(w.GetVariables().GetString("@N"), "9");
    w.GetWorkList().clear();
}

// A pick by product code into folding containers: when the pallet the worker carries at the
// case level has no room for the pieces asked for, the reference device makes the cases still
// needed (of the line's barcode and maximum count) onto that pallet, whatever its own barcode.
TEST(WorkerProductCodePick, MissingCasesAreMadeOntoTheCarriedPalletOfAnyBarcode)
{
    SCells e;
    W& w = *e.pWorker;
    CGLPalletOfBara* pPallet = FolderCasesPick(e, "CART7");
    ASSERT_NE(pPallet, nullptr);
    // 12 pieces in cases of 5: three cases.
    e.Queue({"PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA_INTO_CASE, , K, , , , P, 0, 12, 0, 1, 0, @O, "
             "@N, @R, BARA_INTO_ORICON, COUNT, NONE, CASES, 5, 0, 0, 0"});
    ASSERT_TRUE(e.RunUntil([&] { return e.Idle(); }));
    int nCases = 0;
    for (const CElementList* pList : {&pPallet->m_WorkList, &pPallet->m_WorkList2})
        for (CGLElement* p : *pList)
            if (auto* pCase = dynamic_cast<CGLOricon*>(p))
            {
                ++nCases;
                EXPECT_EQ(pCase->GetBarCode(), "K");
                EXPECT_EQ(pCase->GetMaxCount(), 5);
            }
    EXPECT_EQ(nCases, 3);
    EXPECT_FALSE(e.messages.Contains(LoadResourceString(453)));
    w.GetWorkList().clear();
}

// The cases a pick by product code still needs are made after the line's CaseGenTime (2 s of
// sub-steps of 0.1 s), and then the line's generation log (CaseGenLogNum, CaseGenLogMes, the
// manager, the device, the destination pallet, the product and the count) is traced once.
TEST(WorkerProductCodePick, MadeCasesAreLoggedOnceAfterTheGenerationTime)
{
    SCells e;
    CLoggingWorker* pWorker = UseLoggingWorker(e);
    CGLPalletOfBara* pPallet = FolderCasesPick(e, "CART7");
    ASSERT_NE(pPallet, nullptr);
    e.Queue({"PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA_INTO_CASE, , K, , , , P, 0, 12, 0, 1, 0, @O, "
             "@N, @R, BARA_INTO_ORICON, COUNT, NONE, CASES, 5, 0, 0, 2, 0, 0, 0, 7, MADE"});
    int nWaited = 0;
    ASSERT_TRUE(e.RunUntil(
        [&]
        {
            if (pWorker->GetState() == W::ILM_STATE_ITEM_STEP2)
            {
                ++nWaited;
                EXPECT_TRUE(pWorker->m_Traces.empty()) << "no log before the cases are made";
            }
            return e.Idle();
        }));
    EXPECT_GE(nWaited, 19);
    EXPECT_LE(nWaited, 21);
    EXPECT_EQ(pWorker->m_Traces, Texts{"7,MADE,JM,STOCK01,,P,12"});
    int nCases = 0;
    for (const CElementList* pList : {&pPallet->m_WorkList, &pPallet->m_WorkList2})
        for (CGLElement* p : *pList)
            nCases += dynamic_cast<CGLOricon*>(p) != nullptr ? 1 : 0;
    EXPECT_EQ(nCases, 3);
    pWorker->GetWorkList().clear();
}

// A model saved halfway through the generation of the missing cases (1 s of the line's 2 s)
// makes them once reopened after the rest of the time, as the unsaved model does.
TEST(WorkerProductCodePick, CasesSavedHalfwayThroughTheirGenerationAreMadeOnTimeOnceReopened)
{
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "reopened" : "unsaved");
        SCells e;
        ASSERT_NE(FolderCasesPick(e, "CART7"), nullptr);
        e.Queue({"PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA_INTO_CASE, , K, , , , P, 0, 12, 0, 1, 0, "
                 "@O, @N, @R, BARA_INTO_ORICON, COUNT, NONE, CASES, 5, 0, 0, 2"});
        ASSERT_TRUE(e.RunUntil([&] { return e.pWorker->GetState() == W::ILM_STATE_ITEM_STEP2; }));
        for (int i = 0; i < 10; ++i)
            e.Step();
        ASSERT_EQ(e.pWorker->GetState(), W::ILM_STATE_ITEM_STEP2);
        CQoremuDoc again;
        W* pWorker = e.pWorker;
        CQoremuDoc* pDoc = &e.doc;
        if (bReopen)
        {
            pWorker = SaveAndReopen(e.doc, again);
            ASSERT_NE(pWorker, nullptr);
            pDoc = &again;
        }
        auto* pPallet = dynamic_cast<CGLPalletOfBara*>(pDoc->FindElementByName("PALLET_1"));
        ASSERT_NE(pPallet, nullptr);
        int nWaited = 0;
        for (int i = 0; i < 400 && pWorker->GetState() == W::ILM_STATE_ITEM_STEP2; ++i)
        {
            ++nWaited;
            pWorker->TransferStep(0.1f, 0, nullptr);
        }
        EXPECT_GE(nWaited, 9);
        EXPECT_LE(nWaited, 11);
        ASSERT_TRUE(RunToIdle(*pWorker));
        int nCases = 0;
        for (const CElementList* pList : {&pPallet->m_WorkList, &pPallet->m_WorkList2})
            for (CGLElement* p : *pList)
                nCases += dynamic_cast<CGLOricon*>(p) != nullptr ? 1 : 0;
        EXPECT_EQ(nCases, 3);
        pWorker->GetWorkList().clear();
        e.pWorker->GetWorkList().clear();
    }
}

// The time-logged order-line commands trace their log line (LogNum, LogMes, the manager, the
// device and the location the line gives) once, after the handling time at the cell.
TEST(WorkerLocationXml, TimeLoggedOrderLinesTraceTheirLogLine)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszLocation;
        bool bCarry;
        const char* pszTrace;
    };
    for (const SCase& c : {
             SCase{"PICKUP_LOCATION_XML_WITH_TIME_LOG, @ORDER, 5, , 0, 9, PICK", "01-02-03", false,
                   "9,PICK,LOGMAN_JM,STOCK01,01-02-03"},
             SCase{"TRY_PICKUP_LOCATION_XML_WITH_TIME_LOG, @ORDER, 0, , 0, 8, TRY", "01-02-03",
                   false, "8,TRY,LOGMAN_JM,STOCK01,01-02-03"},
             SCase{"DELIVER_LOCATION_XML_WITH_TIME_LOG, @ORDER, 5, 7, IN", "01-02-01", true,
                   "7,IN,LOGMAN_JM,STOCK01,01-02-01"},
         })
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        AddProducts(e);
        e.pRack->SetAutoPalletGeneration(3);
        CLoggingWorker* pWorker = UseLoggingWorker(e);
        pWorker->SetManagerName("LOGMAN_JM");
        HoldOrder(e, c.pszLocation, 5);
        StoreCarton(e, Carton(e, "C1", 12), 2, 3);
        if (c.bCarry)
            e.Carry("B1");
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_EQ(pWorker->m_Traces, Texts{c.pszTrace});
    }
}

// The time-logged product pick-ups trace their log line once, after the pick: LogNum, LogMes,
// the manager, the device and, for a pick from a cell, the location the line gives.
TEST(WorkerProductPickups, TimeLoggedPickupsTraceTheirLogLine)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszTrace;
    };
    for (const SCase& c : {
             SCase{"PICKUP_LOCATION_WITH_TIME_LOG, STOCK01, 01-03-02, 1, D, 0, 7, LOC",
                   "7,LOC,LOGMAN_JM,STOCK01,01-03-02"},
             SCase{"PICKUP_LOCATION2_WITH_TIME_LOG, STOCK01, 01-03-02, P, bara, 5, , 0, 9, PICK",
                   "9,PICK,LOGMAN_JM,STOCK01,01-03-02"},
             SCase{"PICKUP_XML_WITH_TIME_LOG, PSRC, @ORDER, 5, , 0, 8, XML",
                   "8,XML,LOGMAN_JM,PSRC"},
         })
    {
        SCOPED_TRACE(c.pszLine);
        SCells e;
        AddProducts(e);
        CLoggingWorker* pWorker = UseLoggingWorker(e);
        pWorker->SetManagerName("LOGMAN_JM");
        HoldOrder(e, "01-01-01", 5);
        PalletWithCarton(e, "PSRC", 12, nullptr);
        StoreCarton(e, Carton(e, "C1", 12), 3, 2);
        e.Queue({c.pszLine});
        ASSERT_TRUE(e.RunToIdle());
        EXPECT_FALSE(pWorker->GetErrorMarker());
        EXPECT_FALSE(pWorker->GetWorkList().empty()) << "the pick is carried";
        EXPECT_EQ(pWorker->m_Traces, Texts{c.pszTrace});
    }
}

// A loose pick by product code from a cell of a stock that holds two pallets of loose goods (3
// and 10 pieces of the product): the 5 pieces asked for come from both, and the line ends. Before,
// the emptied first pallet gave nothing, and the worker walked back to the same cell for the rest
// for good. A cell that counts the product virtually gives what its first load gives (its count
// goes by that take), and the line ends too.
TEST(WorkerProductCodePick, ALoosePickTakesFromEveryLoadOfTheCellAndEnds)
{
    struct SCase
    {
        const char* pszName;
        bool bVirtual, bRecord;
        int nExpected;
    };
    for (const SCase& c : {SCase{"plain stock", false, false, 5},
                           SCase{"virtual stock, no count of the product", true, false, 5},
                           SCase{"virtual count of the product", true, true, 3}})
    {
        SCOPED_TRACE(c.pszName);
        SCells e;
        W& w = *e.pWorker;
        e.pRack->SetStockKubun(1); // a cell holds several pallets
        if (c.bVirtual)
            e.pStock->SetVirtualStockMode(1);
        if (c.bRecord)
        {
            ASSERT_EQ(e.pRack->SetVirtualStockInfo(2, 1, "P", 100, 13, 0, 1), 1);
        }
        for (int nPieces : {3, 10})
        {
            auto* pStored = new CGLPalletOfBara(0, 0, 0, "STORED_" + std::to_string(nPieces),
                                                ++e.nNumber, nullptr, nullptr);
            pStored->SetDocument(&e.doc);
            pStored->SetBarCode("S" + std::to_string(nPieces));
            e.doc.AddElement(pStored, true);
            int bMerged = 0;
            ASSERT_EQ(e.pRack->AddBoxToCell(pStored, 2, 1, &bMerged), 1);
            pStored->AddBox(Carton(e, ("C" + std::to_string(nPieces)).c_str(), nPieces));
        }
        ASSERT_EQ(e.Cell(2, 1)->size(), 2u);
        auto* pPallet = new CGLPalletOfBara(0, 0, 0, "PALLET_1", ++e.nNumber, nullptr, nullptr);
        pPallet->SetDocument(&e.doc);
        e.doc.AddElement(pPallet, true);
        w.GetWorkList().push_back(pPallet);
        pPallet->SetParentDevice(&w);
        e.Queue({"PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA, , , , , , P, 0, 5, 0, 1, 0, @O, @N, @R, "
                 ", COUNT, NONE"});
        ASSERT_TRUE(e.RunToIdle()) << "the line ends";
        const int nExpected = c.nExpected;
        EXPECT_EQ(PiecesOn(pPallet), nExpected);
        EXPECT_EQ(w.GetVariables().GetString("@N"), std::to_string(nExpected));
        int nLeft = 0;
        for (CGLElement* p : *e.Cell(2, 1))
            nLeft += PiecesOf(p);
        EXPECT_EQ(nLeft, 13 - nExpected) << "no piece is lost";
        w.GetWorkList().clear();
    }
}

// A loose pick by product code at a cell whose virtual count of the product (2) is short of the
// 5 pieces asked for: the cell gives 2 and records the 3 it lacks once. Before, the worker asked
// the cell again for the rest, which gave nothing and recorded the 3 missing pieces a second time.
TEST(WorkerProductCodePick, AShortVirtualCountRecordsTheMissingPiecesOnce)
{
    SCells e;
    W& w = *e.pWorker;
    e.pRack->SetStockKubun(1);
    e.pStock->SetVirtualStockMode(1);
    e.pStock->SetMissingProductMode(1);
    ASSERT_EQ(e.pRack->SetVirtualStockInfo(2, 1, "P", 100, 2, 0, 1), 1);
    for (int nPieces : {3, 10})
    {
        auto* pStored = new CGLPalletOfBara(0, 0, 0, "STORED_" + std::to_string(nPieces),
                                            ++e.nNumber, nullptr, nullptr);
        pStored->SetDocument(&e.doc);
        e.doc.AddElement(pStored, true);
        int bMerged = 0;
        ASSERT_EQ(e.pRack->AddBoxToCell(pStored, 2, 1, &bMerged), 1);
        pStored->AddBox(Carton(e, ("C" + std::to_string(nPieces)).c_str(), nPieces));
    }
    auto* pPallet = new CGLPalletOfBara(0, 0, 0, "PALLET_1", ++e.nNumber, nullptr, nullptr);
    pPallet->SetDocument(&e.doc);
    e.doc.AddElement(pPallet, true);
    w.GetWorkList().push_back(pPallet);
    pPallet->SetParentDevice(&w);
    e.Queue({"PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA, , , , , , P, 0, 5, 0, 1, 0, @O, @N, @R, "
             ", COUNT, NONE"});
    ASSERT_TRUE(e.RunToIdle()) << "the line ends";
    EXPECT_EQ(PiecesOn(pPallet), 2);
    int nMissing = 0;
    e.pStock->GetMissingProduct(e.pRack->GetBank(), 2, 1, "P", &nMissing);
    EXPECT_EQ(nMissing, 3);
    w.GetWorkList().clear();
}

// A pick of 5 at a cell whose virtual record is capacity 10, quantity 3, reorder point 3: the cell
// gives 3, records 2 as missing, counts 0 and asks once for a replenishment. A model saved then
// keeps the outstanding request: reopened, a further pick there asks for none and records the
// whole quantity as missing.
TEST(WorkerProductCodePick, AVirtualCountAsksForOneReplenishmentAlsoOnceReopened)
{
    SCells e;
    W& w = *e.pWorker;
    CGLJobManager* pManager = e.Manager(4);
    e.pStock->SetVirtualStockMode(1);
    e.pStock->SetMissingProductMode(1);
    ASSERT_EQ(e.pStock->SetVirtualStockInfo(1, 2, 1, "P", 10, 3, 3, 0), 1);
    auto* pStored = new CGLPalletOfBara(0, 0, 0, "STORED", ++e.nNumber, nullptr, nullptr);
    pStored->SetDocument(&e.doc);
    e.doc.AddElement(pStored, true);
    int bMerged = 0;
    ASSERT_EQ(e.pRack->AddBoxToCell(pStored, 2, 1, &bMerged), 1);
    pStored->AddBox(Carton(e, "C8", 8));
    auto* pPallet = new CGLPalletOfBara(0, 0, 0, "PALLET_1", ++e.nNumber, nullptr, nullptr);
    pPallet->SetDocument(&e.doc);
    e.doc.AddElement(pPallet, true);
    w.GetWorkList().push_back(pPallet);
    pPallet->SetParentDevice(&w);
    e.Queue({"PICKUP_BY_SYOUHIN_CODE3, STOCK01, BARA, , , , , , P, 0, 5, 0, 1, 0, @O, @N, @R, "
             ", COUNT, NONE"});
    ASSERT_TRUE(e.RunToIdle()) << "the line ends";
    EXPECT_EQ(PiecesOn(pPallet), 3);
    auto record = [](CGLStock* pStock)
    {
        int a = 0, b = 0, c = 0, d = 0;
        pStock->GetVirtualStockInfo(1, 2, 1, "P", &a, &b, &c, &d);
        return std::vector<int>{a, b, c, d};
    };
    auto missing = [](CGLStock* pStock)
    {
        int n = 0;
        pStock->GetMissingProduct(1, 2, 1, "P", &n);
        return n;
    };
    EXPECT_EQ(record(e.pStock), std::vector<int>({10, 0, 3, 1}));
    EXPECT_EQ(missing(e.pStock), 2);
    ASSERT_EQ(pManager->GetJobCount(), 1);

    CQoremuDoc again;
    ASSERT_NE(SaveAndReopen(e.doc, again), nullptr);
    auto* pStock = dynamic_cast<CGLStock*>(again.FindElementByName("STOCK01"));
    auto* pJobs = dynamic_cast<CGLJobManager*>(again.FindElementByName("JM4"));
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pJobs, nullptr);
    EXPECT_EQ(record(pStock), std::vector<int>({10, 0, 3, 1}));
    const int nJobs = pJobs->GetJobCount();
    int nTaken = 0;
    EXPECT_EQ(pStock->PickProductFromCell(1, 2, 1, "P", "", 5, &nTaken), nullptr);
    EXPECT_EQ(nTaken, 0);
    EXPECT_EQ(missing(pStock), 7);
    EXPECT_EQ(pJobs->GetJobCount(), nJobs) << "the request is still outstanding";
    w.GetWorkList().clear();
}

// The carried pallet of loose goods answers with what it holds: the products and pieces of the
// cartons on its deck under its barcode, and copies of its label records; a load on it that is not
// a carton fails the palletize answer, and without such a pallet both fail.
TEST(WorkerQueries, PalletAnswersListItsCartonsAndCopyItsLabels)
{
    for (const char* pszLine :
         {"GET_PALLETIZE_INFO_FROM_PALLET, @INFO", "GET_LABEL_INFO_LIST_FROM_PALLET, @LABELS"})
    {
        SCells empty;
        EXPECT_TRUE(FailsInCells(empty, {pszLine})) << pszLine << ": nothing carried";
    }
    CLabelInfoOfOneHome label;
    label.m_strHome = "H1";

    SCells carried;
    W& wc = *carried.pWorker;
    CGLPalletOfBara* pCarried = LoosePallet(carried);
    pCarried->SetBarCode("PB7");
    CGLBoxOfCarton* pC1 = Carton(carried, "C1", 6);
    CGLBoxOfCarton* pC2 = Carton(carried, "C2", 4);
    pC2->SetProductCode("Q");
    for (CGLBoxOfCarton* pCarton : {pC1, pC2}) // on the deck, as a break-down leaves them
    {
        pCarried->GetWorkList().push_back(pCarton);
        pCarton->SetParentDevice(pCarried);
    }
    pCarried->SetLabelInfos({&label});
    wc.GetWorkList().push_back(pCarried);
    pCarried->SetParentDevice(&wc);
    carried.Queue(
        {"GET_PALLETIZE_INFO_FROM_PALLET, @INFO", "GET_LABEL_INFO_LIST_FROM_PALLET, @LABELS"});
    carried.Step();
    EXPECT_TRUE(carried.Idle()) << "both ran in one sub-step";
    auto* pLink = dynamic_cast<CPalletProductsLinkInfo*>(wc.GetVariables().GetList("@INFO"));
    ASSERT_NE(pLink, nullptr);
    EXPECT_EQ(pLink->m_strPalletName, "PB7");
    EXPECT_EQ(pLink->m_strText2, "0");
    Texts products;
    for (CObject* p : pLink->m_Products)
    {
        auto* pAmount = dynamic_cast<CProductAmountInfo*>(p);
        ASSERT_NE(pAmount, nullptr);
        products.push_back(pAmount->m_strProduct + "=" + std::to_string(pAmount->m_nAmount));
    }
    EXPECT_EQ(products, (Texts{"P=6", "Q=4"}));
    auto* pLabels = dynamic_cast<CObList*>(wc.GetVariables().GetList("@LABELS"));
    ASSERT_NE(pLabels, nullptr);
    ASSERT_EQ(pLabels->GetCount(), 1u);
    auto* pCopy = dynamic_cast<CLabelInfoOfOneHome*>(pLabels->GetHead());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->m_strHome, "H1");
    std::vector<CLabelInfoOfOneHome*> kept;
    pCarried->GetLabelInfos(kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept.front(), pCopy) << "a copy, not the pallet's own record";
    for (CLabelInfoOfOneHome* p : kept)
        delete p;

    // A pallet among its cartons is no carton: the answer fails and the variable stays.
    auto* pOther = new CGLPallet(0, 0, 0, "PAL", ++carried.nNumber, &carried.doc, nullptr);
    carried.doc.AddElement(pOther, true);
    pCarried->GetWorkList().push_back(pOther);
    EXPECT_TRUE(FailsInCells(carried, {"GET_PALLETIZE_INFO_FROM_PALLET, @OTHER"}));
    EXPECT_EQ(wc.GetVariables().GetList("@OTHER"), nullptr);
    pCarried->GetWorkList().pop_back();
    wc.GetWorkList().clear();
}

// The pickup check device names, in turn, the next of its delivery devices that holds a load;
// with none holding anything the answer is FALSE and the device variable keeps its value.
TEST(WorkerQueries, PickupDeviceNamesTheNextDeliveryThatHoldsALoad)
{
    SCells e;
    W& w = *e.pWorker;
    auto* pCheck = new CGLPickupCheckDevice;
    pCheck->m_strName = "PCD";
    pCheck->SetDocument(&e.doc);
    e.doc.AddElement(pCheck, true);
    std::vector<CGLConveyer*> deliveries;
    for (const char* pszName : {"A", "B"})
    {
        auto* pConveyor = new CGLConveyer(6.0f, 0.0f, 0.0f, pszName, ++e.nNumber, &e.doc);
        e.doc.AddElement(pConveyor, true);
        AddNamedConnectionPair("DeliveryDeviceConnect1", pCheck, pConveyor);
        CGLBoxOfCarton* pCarton = Carton(e, pszName, 1);
        pConveyor->GetWorkList().push_back(pCarton);
        pCarton->SetParentDevice(pConveyor);
        deliveries.push_back(pConveyor);
    }
    Texts answers;
    for (int i = 0; i < 3; ++i)
    {
        e.Queue({"GET_PICKUP_DEVICE, PCD, @DEV, , @OK"});
        e.Step();
        answers.push_back(w.GetVariables().GetString("@DEV") +
                          (w.GetVariables().GetBool("@OK") ? "+" : "-"));
    }
    EXPECT_EQ(answers, (Texts{"A+", "B+", "A+"}));
    for (CGLConveyer* p : deliveries)
        p->GetWorkList().clear();
    e.Queue({"GET_PICKUP_DEVICE, PCD, @DEV, , @OK"});
    e.Step();
    EXPECT_FALSE(w.GetVariables().GetBool("@OK"));
    EXPECT_EQ(w.GetVariables().GetString("@DEV"), "A") << "kept";
    EXPECT_TRUE(FailsInCells(e, {"GET_PICKUP_DEVICE, STOCK01, @DEV, , @OK"}))
        << "not a check device";
}

// The run reset asks the check device once, while the loads of the last run still stand: with
// A, B and C all loaded, the reset's answer is A, so the new run's first question names B.
TEST(WorkerQueries, PickupDeviceContinuesAfterTheDeliveryTheRunResetNamed)
{
    SCells e;
    W& w = *e.pWorker;
    auto* pCheck = new CGLPickupCheckDevice;
    pCheck->m_strName = "PCD";
    pCheck->SetDocument(&e.doc);
    e.doc.AddElement(pCheck, true);
    std::vector<CGLConveyer*> deliveries;
    auto load = [&](CGLConveyer* pConveyor)
    {
        CGLBoxOfCarton* pCarton = Carton(e, pConveyor->m_strName.c_str(), 1);
        pConveyor->GetWorkList().push_back(pCarton);
        pCarton->SetParentDevice(pConveyor);
    };
    for (const char* pszName : {"A", "B", "C"})
    {
        auto* pConveyor = new CGLConveyer(6.0f, 0.0f, 0.0f, pszName, ++e.nNumber, &e.doc);
        e.doc.AddElement(pConveyor, true);
        AddNamedConnectionPair("DeliveryDeviceConnect1", pCheck, pConveyor);
        load(pConveyor);
        deliveries.push_back(pConveyor);
    }
    e.doc.OnSimulationReset();
    // The reset took the old run's cartons away; the new run brings its own.
    for (CGLConveyer* p : deliveries)
        if (!p->HoldsAnything())
            load(p);
    Texts answers;
    for (int i = 0; i < 4; ++i)
    {
        e.Queue({"GET_PICKUP_DEVICE, PCD, @DEV, , @OK"});
        e.Step();
        answers.push_back(w.GetVariables().GetString("@DEV") +
                          (w.GetVariables().GetBool("@OK") ? "+" : "-"));
    }
    EXPECT_EQ(answers, (Texts{"B+", "C+", "A+", "B+"}));
}

// The worker's question names the round-robin device's outputs in turn: a carried box asks for
// any output, a pallet of loose goods for the outputs of its own group.
TEST(WorkerQueries, DeliverDeviceNamesTheOutputsInTurnAndAPalletKeepsToItsGroup)
{
    SCells e;
    W& w = *e.pWorker;
    auto* pRoundRobin = new CGLRoundRobinDeliveryDevice;
    pRoundRobin->m_strName = "RR";
    pRoundRobin->SetDocument(&e.doc);
    e.doc.AddElement(pRoundRobin, true);
    for (const auto& [pszName, nGroup] : {std::pair{"A", 1}, {"B", 2}, {"C", 1}})
    {
        auto* pOutput = new CGLConveyer(6.0f, 0.0f, 0.0f, pszName, ++e.nNumber, &e.doc);
        pOutput->SetLength(3.0f);
        pOutput->SetGroupNo(nGroup);
        e.doc.AddElement(pOutput, true);
        AddNamedConnectionPair("DeliveryDeviceConnect1", pRoundRobin, pOutput);
    }
    auto ask = [&]
    {
        w.GetVariables().SetString("@OUT", "KEPT");
        w.GetVariables().SetBool("@OK", false);
        e.Queue({"GET_DELIVER_DEVICE, RR, @OUT, , @OK"});
        e.Step();
        return w.GetVariables().GetBool("@OK") ? w.GetVariables().GetString("@OUT") : "none";
    };
    e.Carry("B1");
    std::string strAnswers;
    for (int i = 0; i < 4; ++i)
        strAnswers += ask();
    EXPECT_EQ(strAnswers, "ABCA");
    w.GetWorkList().clear();
    CGLPalletOfBara* pPallet = LoosePallet(e);
    pPallet->SetSourceNumber(1);
    w.GetWorkList().push_back(pPallet);
    pPallet->SetParentDevice(&w);
    strAnswers.clear();
    for (int i = 0; i < 3; ++i)
        strAnswers += ask();
    EXPECT_EQ(strAnswers, "ACA");
}
