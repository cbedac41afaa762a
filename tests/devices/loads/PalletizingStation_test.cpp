#include "../../support/LoadedObjects.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/DePalletizingStation.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PalletizingStation.h"
#include "devices/loads/StationDeck.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"
#include "tests/devices/loads/StationTestKit.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/RecordBytes.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace
{
using CStation = CGLPalletizingStation;

// A station at X 0 with a room stand-in behind it; with bSection an input section at X 1.0.
struct CPalletizingLine : CStationLine<CStation>
{
    explicit CPalletizingLine(bool bSection) : CStationLine("PALLETIZING_STATION_")
    {
        if (bSection)
        {
            pSection = new CGLInputSection(1.0f, 0.0f, 0.0f, "INPUT_00001", 900, &m_doc, pStation);
            m_doc.AddElement(pSection, true);
            EXPECT_EQ(pStation->AttachInputSection(pSection), 1);
        }
        pManager = JobManager(pStation, "JobRequestConnect1");
        pPallet = Pallet();
        pPallet->SetDestination("SHIPPING");
    }
    // Runs until the pallet is held (or 5 s).
    void Settle()
    {
        for (int i = 0; i < 50 && !pStation->IsHeld(); ++i)
            m_doc.SimulationStep();
    }
    CGLInputSection* pSection = nullptr;
    CTestJobManager* pManager = nullptr;
    CGLPallet* pPallet = nullptr;
};
} // namespace

TEST(CGLPalletizingStation, WithoutSectionPalletRunsOverTheDeckAndTakesLoadsWhileAlone)
{
    CPalletizingLine line(false);
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, nullptr), 2.0f);
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    EXPECT_FLOAT_EQ(GetLoadHoldPosition(line.pPallet), 3.0f); // Length + 1: never held
    EXPECT_EQ(line.pStation->AddLoad(line.Box()), 1);         // alone on the deck
    EXPECT_EQ(line.pPallet->GetWorkCount(), 1);
    line.Run(3.0);
    ASSERT_EQ(line.pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(line.pNext->m_WorkList.front(), line.pPallet);
    EXPECT_EQ(line.pPallet->GetDestination(), "SHIPPING");
    EXPECT_TRUE(line.pManager->m_Loads.empty());
}

// Fed by a conveyor, a station with an input section takes one pallet at a time: the second
// waits on the conveyor until the first is complete and has left the deck.
TEST(CGLPalletizingStation, WithASectionTheNextPalletWaitsOnTheConveyorBeforeIt)
{
    CPalletizingLine line(true);
    auto* pFeed = new CGLConveyer(-3.0f, 0.0f, 0.0f, "CONVEYER_FEED", 950, &line.m_doc);
    pFeed->SetLength(3.0f);
    pFeed->m_fSpeed = 1.0f;
    pFeed->m_fLastStep = 3.0f;
    line.m_doc.AddElement(pFeed, true);
    ASSERT_TRUE(ConnectElementsSimple(pFeed, line.pStation, 0, 0));
    CGLPallet* pSecond = line.Pallet();
    ASSERT_NE(pFeed->AddBox(line.pPallet), 0);
    line.Run(2.0);
    ASSERT_NE(pFeed->AddBox(pSecond), 0);
    line.Run(8.0);
    ASSERT_EQ(line.pPallet->GetParentDevice(), line.pStation);
    EXPECT_TRUE(line.pStation->IsHeld());
    EXPECT_EQ(pSecond->GetParentDevice(), pFeed);
    EXPECT_EQ(line.pStation->m_WorkList.size(), 1u);
    line.pStation->FinishPallet();
    line.Run(8.0);
    EXPECT_EQ(line.pPallet->GetParentDevice(), line.pNext);
    EXPECT_EQ(pSecond->GetParentDevice(), line.pStation);
    EXPECT_TRUE(line.pStation->IsHeld());
}

TEST(CGLPalletizingStation, FifthLoadCompletesTheHeldPalletWhichRunsOn)
{
    CPalletizingLine line(true);
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    EXPECT_EQ(line.pStation->GetFreeRoom(nullptr, nullptr), 0.0f); // one pallet at a time
    EXPECT_EQ(line.pPallet->GetDestination(), "INPUT_00001");
    EXPECT_EQ(line.pStation->IsReadyForLoad(), 0);
    line.Settle();
    ASSERT_TRUE(line.pStation->IsHeld());
    EXPECT_FLOAT_EQ(line.pPallet->GetLocalX(), 1.0f);
    EXPECT_EQ(line.pStation->IsReadyForLoad(), 1);
    EXPECT_EQ(line.pStation->GetDestination(), "INPUT_00001");
    EXPECT_TRUE(line.pStation->HasPalletRoom(nullptr, line.Box()));
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(line.pStation->AddLoad(line.Box()), 1);
    line.Run(1.0);
    EXPECT_TRUE(line.pManager->m_Loads.empty());
    EXPECT_EQ(line.pStation->GetPalletizedCount(), 4);
    ASSERT_EQ(line.pStation->AddLoad(line.Box()), 1);
    EXPECT_EQ(line.pManager->m_Loads, std::vector<std::string>{line.pPallet->GetName()});
    EXPECT_EQ(line.pPallet->GetLinkWord(), 0);
    EXPECT_EQ(GetLoadHoldPosition(line.pPallet), FLT_MAX);
    EXPECT_EQ(line.pStation->GetPalletizedCount(), 0);
    // Refused at the deck's end, the pallet has its own destination back already.
    line.pNext->m_bAccept = false;
    line.Run(3.0);
    ASSERT_TRUE(line.pNext->m_WorkList.empty());
    EXPECT_EQ(line.pPallet->GetDestination(), "SHIPPING");
    line.pNext->m_bAccept = true;
    line.Run(1.0);
    ASSERT_EQ(line.pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(line.pPallet->GetWorkCount(), 5);
    EXPECT_EQ(line.pPallet->GetDestination(), "SHIPPING"); // given back on leaving
}

// Counting nothing, the station completes a pallet when the pallet says it is complete. A carrier
// of loose goods is complete at its MaxCount of pieces; without a MaxCount (0) once a carton with
// the pallet-last mark closed it. Closed by the mark under a MaxCount it has not reached, or with
// a negative MaxCount, it is not complete and stays.
TEST(CGLPalletizingStation, ALooseGoodsCarrierClosedOnItCompletesWithoutACount)
{
    struct Case
    {
        const char* pszName;
        int nMaxCount;
        int nLastPieces;
        bool bLastMark;
        bool bComplete;
    };
    const Case cases[] = {
        {"pallet-last mark, no MaxCount", 0, 2, true, true},
        {"MaxCount 5 reached", 5, 2, false, true},
        {"pallet-last mark under MaxCount 6", 6, 2, true, false},
        {"pallet-last mark with MaxCount -1", -1, 2, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CPalletizingLine line(true);
        line.pStation->SetPalletizeCount(0);
        auto* pCarrier = AddTo<CGLPalletOfBara>(line.m_doc, "PALLET_");
        pCarrier->SetMaxCount(c.nMaxCount);
        ASSERT_EQ(line.pStation->AddBox(pCarrier), 1);
        line.Settle();
        ASSERT_TRUE(line.pStation->IsHeld());
        auto carton = [&](const char* pszProduct, int nPieces)
        {
            auto* p = dynamic_cast<CGLBoxOfCarton*>(line.m_doc.CreateBoxOfCarton());
            p->SetProductCode(pszProduct);
            p->SetQuantity(nPieces);
            p->SetDestination("");
            return p;
        };
        ASSERT_EQ(line.pStation->AddLoad(carton("A", 3)), 1);
        EXPECT_TRUE(line.pManager->m_Loads.empty());
        EXPECT_NE(GetLoadHoldPosition(pCarrier), FLT_MAX);
        CGLBoxOfCarton* pLast = carton("B", c.nLastPieces);
        pLast->SetLoadMark2(c.bLastMark ? 1 : 0);
        ASSERT_EQ(line.pStation->AddLoad(pLast), 1);
        EXPECT_EQ(pCarrier->IsClosed(), c.bLastMark || c.bComplete);
        if (c.bComplete)
        {
            EXPECT_EQ(line.pManager->m_Loads, std::vector<std::string>{pCarrier->GetName()});
            EXPECT_EQ(pCarrier->GetLinkWord(), 0);
            EXPECT_EQ(GetLoadHoldPosition(pCarrier), FLT_MAX); // it runs on
        }
        else
        {
            EXPECT_TRUE(line.pManager->m_Loads.empty());
            EXPECT_NE(GetLoadHoldPosition(pCarrier), FLT_MAX); // it stays
        }
    }
}

namespace
{
// A room stand-in that counts how often it is asked.
class CCountingRoom : public CRoomElement
{
public:
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override
    {
        ++m_nAsked;
        return CRoomElement::GetFreeRoom(pFrom, pLoad);
    }
    int m_nAsked = 0;
};

// The station with two empty plain conveyors after it and at their end either a plain input
// section, which answers its room by itself, or the counting stand-in.
struct CConveyorsAfterStation : CPalletizingLine
{
    explicit CConveyorsAfterStation(bool bSectionAtEnd) : CPalletizingLine(true)
    {
        for (CGLConveyer*& p : apConveyors)
        {
            int nId = 0;
            const std::string strName = m_doc.NewElementName("STRAIGHT_CONVEYER_", &nId);
            p = new CGLConveyer(0.0f, 0.0f, 0.0f, strName, nId, &m_doc);
            m_doc.AddElement(p, true);
        }
        CGLElement* pEnd = nullptr;
        if (bSectionAtEnd)
        {
            pEnd = new CGLInputSection(0.0f, 0.0f, 0.0f, "INPUT_00002", 901, &m_doc, nullptr);
            m_doc.AddElement(pEnd, true);
        }
        else
            pEnd = pCounter = AddTo<CCountingRoom>(m_doc, "ROOM_");
        pStation->SetNextDevice(apConveyors[0]);
        apConveyors[0]->SetNextDevice(apConveyors[1]);
        apConveyors[1]->SetNextDevice(pEnd);
    }
    CGLConveyer* apConveyors[2] = {};
    CCountingRoom* pCounter = nullptr;
};
} // namespace

// A held pallet stays where it is held, whatever room lies ahead; the room is still asked for in
// each sub-step where asking may set something going at the far end, and once the pallet is
// complete it runs on to the conveyor.
TEST(CGLPalletizingStation, AHeldPalletStaysAskingForRoomWhereTheAnswerMayActAndRunsOnWhenDone)
{
    for (const bool bSectionAtEnd : {true, false})
    {
        SCOPED_TRACE(bSectionAtEnd ? "input section at the end" : "counting stand-in at the end");
        CConveyorsAfterStation line(bSectionAtEnd);
        line.Run(1.0);
        const int nAskedWithoutPallet = line.pCounter ? line.pCounter->m_nAsked : 0;
        ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
        line.Settle();
        ASSERT_TRUE(line.pStation->IsHeld());
        const int nAskedBefore = line.pCounter ? line.pCounter->m_nAsked : 0;
        line.Run(2.0);
        EXPECT_FLOAT_EQ(line.pPallet->GetLocalX(), 1.0f);
        EXPECT_EQ(line.pPallet->GetParentDevice(), line.pStation);
        if (line.pCounter != nullptr)
        {
            // 20 sub-steps, each asking once more than the line asks without a pallet.
            EXPECT_EQ(line.pCounter->m_nAsked - nAskedBefore, 20 + 2 * nAskedWithoutPallet);
        }
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(line.pStation->AddLoad(line.Box()), 1);
        EXPECT_EQ(line.pPallet->GetLinkWord(), 0);
        line.Run(4.0);
        ASSERT_FALSE(line.pStation->m_WorkList.size() == 1 &&
                     line.pStation->m_WorkList.front() == line.pPallet)
            << "still on the station at X " << line.pPallet->GetLocalX();
        const CGLElement* pNow = line.pPallet->GetParentDevice();
        EXPECT_TRUE(pNow == line.apConveyors[0] || pNow == line.apConveyors[1]);
    }
}

// With the model's direct hand-over setting 1 the input section passes each load straight to
// the held pallet and answers its room by the pallet's room; a section that opts out holds it.
TEST(CGLPalletizingStation, DirectHandOverPutsTheSectionsLoadsOnThePalletAtOnce)
{
    CPalletizingLine line(true);
    line.m_doc.GetRecord().m_nDocSetting = 1;
    EXPECT_EQ(line.pSection->GetFreeRoom(nullptr, nullptr), 0.0f); // no pallet held
    EXPECT_EQ(line.pSection->AddBox(line.Box()), 0);
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    line.Settle();
    ASSERT_TRUE(line.pStation->IsHeld());
    CGLBox* pBox = line.Box();
    EXPECT_EQ(line.pSection->GetFreeRoom(nullptr, pBox), 1.0f);
    ASSERT_EQ(line.pSection->AddBox(pBox), 1);
    EXPECT_EQ(line.pPallet->GetWorkCount(), 1);
    EXPECT_EQ(line.pSection->GetHeldObject1(), nullptr);

    line.m_doc.GetRecord().m_nDocSetting = 0;
    EXPECT_FLOAT_EQ(line.pSection->GetFreeRoom(nullptr, pBox), line.pSection->GetLength());
    ASSERT_EQ(line.pSection->AddBox(line.Box()), 1);
    EXPECT_EQ(line.pPallet->GetWorkCount(), 1); // the section holds it until it hands it over
}

TEST(CGLPalletizingStation, LoadMarksCompleteThePalletByBatchMarkMode)
{
    struct CCase
    {
        const char* pszName;
        int nMode;
        int bBatchLast, bPalletLast;
        bool bComplete;
        int nLoadBatchMarkAfter, nPalletBatchMark;
    };
    const CCase aCases[] = {
        {"pallet-last mark completes early", 1, 0, 1, true, 0, 0},
        {"mode 1 batch-last completes", 1, 1, 0, true, 0, 0},
        {"mode 0 ignores batch-last", 0, 1, 0, false, 1, 0},
        {"mode 0: a completed pallet clears the load's batch-last mark", 0, 1, 1, true, 0, 0},
        {"mode 2 passes batch-last to the pallet", 2, 1, 0, true, 0, 1},
    };
    for (const CCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CPalletizingLine line(true);
        line.pStation->SetBatchMarkMode(c.nMode);
        line.pStation->AddBox(line.pPallet);
        line.Settle();
        ASSERT_EQ(line.pStation->AddLoad(line.Box()), 1);
        CGLBox* pBox = line.Box();
        pBox->SetLoadMark1(c.bBatchLast);
        pBox->SetLoadMark2(c.bPalletLast);
        ASSERT_EQ(line.pStation->AddLoad(pBox), 1);
        EXPECT_EQ(!line.pManager->m_Loads.empty(), c.bComplete);
        EXPECT_EQ(pBox->IsLoadMark1(), c.nLoadBatchMarkAfter);
        EXPECT_EQ(pBox->IsLoadMark2(), 0);
        EXPECT_EQ(line.pPallet->IsLoadMark1(), c.nPalletBatchMark);
    }
}

TEST(CGLPalletizingStation, FinishPalletAndTheWaitTimeout)
{
    CPalletizingLine line(true);
    auto* pWaitManager = line.JobManager(line.pStation, "JobRequestConnect2");
    line.pStation->FinishPallet(); // empty deck
    EXPECT_TRUE(line.pManager->m_Loads.empty());
    line.pStation->AddBox(line.pPallet);
    line.Settle();
    line.pStation->SetPalletizeCount(-1);
    line.pStation->FinishPallet(); // the release mark decides
    EXPECT_TRUE(line.pManager->m_Loads.empty());
    EXPECT_EQ(line.pPallet->GetLinkWord(), 1);

    line.pStation->SetPalletizeCount(5);
    line.pStation->SetWaitRequest(1);
    line.pStation->AddLoad(line.Box()); // starts the 60 s wait
    line.Run(59.0);
    EXPECT_TRUE(pWaitManager->m_Loads.empty());
    line.Run(1.5);
    EXPECT_EQ(line.pManager->m_Loads, std::vector<std::string>{line.pPallet->GetName()});
    EXPECT_EQ(pWaitManager->m_Loads.size(), 1u);
    EXPECT_FALSE(line.pStation->GetWaitTimer().IsRunning());
}

// The wait timeout has nothing to finish when the count is -1 or the deck is empty by then, but
// it still files its "JobRequestConnect2" request (with no edit arrow, for no load) and stops.
TEST(CGLPalletizingStation, TheWaitTimeoutFilesItsSecondRequestWithNothingToFinish)
{
    for (bool bEmptyDeck : {false, true})
    {
        SCOPED_TRACE(bEmptyDeck ? "empty deck" : "count -1");
        CPalletizingLine line(true);
        auto* pWaitManager = line.JobManager(line.pStation, "JobRequestConnect2");
        line.pStation->AddBox(line.pPallet);
        line.Settle();
        line.pStation->SetWaitRequest(1);
        ASSERT_EQ(line.pStation->AddLoad(line.Box()), 1); // starts the 60 s wait
        if (bEmptyDeck)
            line.m_doc.RemoveElement(line.pPallet, 1);
        else
            line.pStation->SetPalletizeCount(-1);
        line.Run(60.5);
        EXPECT_TRUE(line.pManager->m_Loads.empty());
        EXPECT_EQ(pWaitManager->m_Loads, std::vector<std::string>{""});
        EXPECT_FALSE(line.pStation->GetWaitTimer().IsRunning());
        if (!bEmptyDeck)
        {
            EXPECT_EQ(line.pPallet->GetLinkWord(), 1); // still held
        }
    }
}

// With a count of -1 the pallet's release mark decides: loads are placed without counting and
// without the wait timer; the first load placed once the mark is set (as "FINISH_PALLETIZE"
// sets it) completes the pallet, which keeps the group text it was given.
TEST(CGLPalletizingStation, WithACountOfMinusOneTheReleaseMarkCompletesThePallet)
{
    CPalletizingLine line(true);
    line.pStation->SetPalletizeCount(-1);
    line.pStation->SetWaitRequest(1);
    line.pStation->AddBox(line.pPallet);
    line.Settle();
    ASSERT_TRUE(line.pStation->IsHeld());
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(line.pStation->AddLoad(line.Box()), 1);
    EXPECT_TRUE(line.pManager->m_Loads.empty());
    EXPECT_EQ(line.pStation->GetPalletizedCount(), 0);
    EXPECT_FALSE(line.pStation->GetWaitTimer().IsRunning());
    line.pPallet->SetReleaseMark(1);
    line.pPallet->SetLoadText2("G7");
    CGLBox* pLast = line.Box();
    pLast->SetLoadText2("BOX_GROUP");
    ASSERT_EQ(line.pStation->AddLoad(pLast), 1);
    EXPECT_EQ(line.pManager->m_Loads, std::vector<std::string>{line.pPallet->GetName()});
    EXPECT_EQ(line.pPallet->GetLinkWord(), 0);
    EXPECT_EQ(GetLoadHoldPosition(line.pPallet), FLT_MAX);
    EXPECT_EQ(line.pPallet->GetLoadText2(), "G7");
    EXPECT_EQ(line.pPallet->GetWorkCount(), 8);
    EXPECT_FALSE(line.pStation->GetWaitTimer().IsRunning());
    line.Run(3.0);
    ASSERT_EQ(line.pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(line.pPallet->GetDestination(), "SHIPPING");
}

// The run reset takes the half-built pallet off the deck and out of the model, stops the wait
// timer and starts the count afresh: the next pallet needs its whole five loads.
TEST(CGLPalletizingStation, TheRunResetClearsTheDeckTheCountAndTheWaitTimer)
{
    CPalletizingLine line(true);
    line.pStation->SetWaitRequest(1);
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    line.Settle();
    ASSERT_TRUE(line.pStation->IsHeld());
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(line.pStation->AddLoad(line.Box()), 1);
    ASSERT_EQ(line.pStation->GetPalletizedCount(), 3);
    ASSERT_TRUE(line.pStation->GetWaitTimer().IsRunning());
    const std::string strPallet = line.pPallet->GetName();

    line.m_doc.OnSimulationReset();
    EXPECT_TRUE(line.pStation->m_WorkList.empty());
    EXPECT_EQ(line.pStation->GetPalletizedCount(), 0);
    EXPECT_FALSE(line.pStation->GetWaitTimer().IsRunning());
    EXPECT_EQ(line.m_doc.FindElement(strPallet), nullptr);
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, nullptr), 2.0f);

    line.m_doc.StartSimulation();
    CGLPallet* pNew = line.Pallet();
    ASSERT_EQ(line.pStation->AddBox(pNew), 1);
    line.Settle();
    ASSERT_TRUE(line.pStation->IsHeld());
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(line.pStation->AddLoad(line.Box()), 1);
    EXPECT_TRUE(line.pManager->m_Loads.empty()) << "four loads do not complete it";
    ASSERT_EQ(line.pStation->AddLoad(line.Box()), 1);
    EXPECT_EQ(line.pManager->m_Loads, std::vector<std::string>{pNew->GetName()});
}

// With the input rotation on, an arriving load is turned by the angle and its turn brought into
// -180..180 degrees; without it the load keeps its turn.
TEST(CGLPalletizingStation, TheInputRotationTurnsEachArrivingLoad)
{
    struct SCase
    {
        int bRotation;
        float fAngle, fTurn, fExpected;
    };
    for (const SCase& c : {SCase{1, 90.0f, 150.0f, -120.0f}, SCase{1, -90.0f, -150.0f, 120.0f},
                           SCase{1, 45.0f, 10.0f, 55.0f}, SCase{0, 90.0f, 150.0f, 150.0f}})
    {
        SCOPED_TRACE(c.fTurn + c.fAngle);
        CPalletizingLine line(false);
        line.pStation->SetInputRotation(c.bRotation);
        line.pStation->SetInputRotationAngle(c.fAngle);
        line.pPallet->SetRotationZ(c.fTurn);
        ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
        EXPECT_FLOAT_EQ(line.pPallet->GetRotationZ(), c.fExpected);
    }
}

// A station with an input and an output section finds only its input section by name; with the
// output section alone it finds that one.
TEST(CGLPalletizingStation, ByNameItFindsItsInputSectionBeforeItsOutputSection)
{
    CPalletizingLine line(true);
    auto* pOutput =
        new CGLOutputSection(1.5f, 0.0f, 0.0f, "OUTPUT_00001", 901, &line.m_doc, line.pStation);
    line.m_doc.AddElement(pOutput, true);
    ASSERT_EQ(line.pStation->AttachOutputSection(pOutput), 1);
    EXPECT_EQ(line.pStation->GetControlConnectText("INPUT_00001"), line.pSection);
    EXPECT_EQ(line.pStation->GetControlConnectText("OUTPUT_00001"), nullptr);
    CPalletizingLine alone(false);
    auto* pOnly =
        new CGLOutputSection(1.5f, 0.0f, 0.0f, "OUTPUT_00002", 902, &alone.m_doc, alone.pStation);
    alone.m_doc.AddElement(pOnly, true);
    ASSERT_EQ(alone.pStation->AttachOutputSection(pOnly), 1);
    EXPECT_EQ(alone.pStation->AttachOutputSection(pOnly), 0); // one of each kind
    EXPECT_EQ(alone.pStation->GetControlConnectText("OUTPUT_00002"), pOnly);
}

TEST(CGLPalletizingStation, RefusesWhatDoesNotFitAndLoadsWithoutOnePallet)
{
    CPalletizingLine line(false);
    EXPECT_EQ(line.pStation->AddLoad(line.Box()), 0); // empty deck
    CGLBox* pLong = line.Box(4.0f);
    EXPECT_EQ(line.pStation->AddBox(pLong), 0); // half of 4 m is not below 2 m
    line.pNext->m_fRoom = 0.0f;
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    line.Run(2.0);
    CGLPallet* pSecond = line.Pallet();
    ASSERT_EQ(line.pStation->AddBox(pSecond), 1);     // behind the first
    EXPECT_EQ(line.pStation->AddLoad(line.Box()), 0); // two loads on the deck
    line.pStation->SetPalletizeCount(-2);
    EXPECT_EQ(line.pStation->AddLoad(line.Box()), 0);
}

TEST(CGLPalletizingStation, SetValueAppliesKnownNamesAndAnswersTheUnknownAsAnError)
{
    CPalletizingLine line(false);
    CStationPeer peer(line.pStation);
    CTestPartner* pPartner = &peer.Partner();
    auto* pMessage = new CMessage;
    pMessage->SetCommand("SetValue");
    pMessage->SetOriginName("PARTNER");
    pMessage->SetSenderName("PARTNER");
    for (const char* psz : {"PalletizeCount", "Colour"})
    {
        pMessage->SetIntParam(psz, 7);
        pMessage->FindParam(psz)->SetType(CMessageParam::TYPE_VARIABLE);
    }
    line.pStation->ExecuteCommand(pMessage);
    EXPECT_EQ(line.pStation->GetPalletizeCount(), 7);
    ASSERT_EQ(pPartner->m_Received.size(), 1u);
    EXPECT_EQ(pPartner->m_Received[0]->GetCommand(), "Answer(SetValue(ERROR))");
    EXPECT_EQ(pPartner->m_Received[0]->FindParam("Colour")->GetString(), "UnknownParameter");

    // Get: the values by name; an origin that is no partner gets nothing and loses nothing.
    auto* pGet = new CMessage;
    pGet->SetCommand("GetValue");
    pGet->SetOriginName("PARTNER");
    pGet->SetIntParam("ChildCount", 9);
    pGet->SetIntParam("PalletizeCount", 0);
    line.pStation->ExecuteCommand(pGet);
    ASSERT_EQ(pPartner->m_Received.size(), 2u);
    EXPECT_EQ(pPartner->m_Received[1]->GetCommand(), "Answer(GetValue)");
    EXPECT_EQ(pPartner->m_Received[1]->FindParam("ChildCount")->GetInt(), 0);
    EXPECT_EQ(pPartner->m_Received[1]->FindParam("PalletizeCount")->GetInt(), 7);
    auto* pStray = new CMessage;
    pStray->SetCommand("GetValue");
    pStray->SetOriginName("NOBODY");
    line.pStation->ExecuteCommand(pStray); // freed, traced
    EXPECT_EQ(pPartner->m_Received.size(), 2u);
}

TEST(CGLPalletizingStation, RecordRoundTripsAndReadsOlderVersions)
{
    CStationModel model;
    auto* p = AddTo<CStation>(model.m_doc, "PALLETIZING_STATION_");
    p->SetPalletizeCount(3);
    p->SetInputRotation(1);
    p->SetInputRotationAngle(90.0f);
    p->SetForm2(2);
    p->SetBatchMarkMode(2);
    p->SetWaitRequest(1);
    p->SetSavedDestination("OUT_1");
    std::vector<std::uint8_t> full;
    std::unique_ptr<CStation> pBack = ReadBackRecord(p, full);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetPalletizeCount(), 3);
    EXPECT_EQ(pBack->GetInputRotation(), 1);
    EXPECT_EQ(pBack->GetInputRotationAngle(), 90.0f);
    EXPECT_EQ(pBack->GetForm2(), 2);
    EXPECT_EQ(pBack->GetBatchMarkMode(), 2);
    EXPECT_EQ(pBack->GetWaitRequest(), 1);
    // With no pallet on the deck the kept destination is not needed again and is not saved.
    EXPECT_EQ(pBack->GetSavedDestination(), "");

    // Older records: version 1 carries the base Form after the sections; a newer one is refused.
    const auto Own = [&](int nVersion)
    {
        CArchive own;
        own << static_cast<std::int32_t>(nVersion) << 2.5f;
        own.WriteObject(nullptr);
        own.WriteObject(nullptr);
        if (nVersion < 4)
            own << static_cast<std::int32_t>(3); // Form
        own << static_cast<std::int32_t>(4) << static_cast<std::int32_t>(1);
        return own.GetBuffer();
    };
    const auto Record = [&](int nVersion)
    {
        std::vector<std::uint8_t> bytes = StationRecordHead<CStation>();
        const std::vector<std::uint8_t> tail = Own(nVersion);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    std::unique_ptr<CStation> pOld(ReadRecordBytes<CStation>(Record(1), nullptr, true));
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->GetForm(), 3);
    EXPECT_EQ(pOld->GetConveyerSpeed(), 2.5f);
    EXPECT_EQ(pOld->GetPalletizeCount(), 4);
    EXPECT_EQ(pOld->GetPalletizedCount(), 1);
    EXPECT_EQ(pOld->GetBatchMarkMode(), 1); // default of a record without it
    EXPECT_EQ(pOld->GetSavedDestination(), "");
    EXPECT_ANY_THROW(delete ReadRecordBytes<CStation>(Record(9), nullptr, true));
    ExpectCutRecordRefused<CStation>(full, 6);
}

// A station is saved as the format's version 7 record; only one with a pallet on its
// deck whose own destination it keeps for it adds that destination (version 8), and a copy read
// from it gives the pallet that destination when it leaves.
TEST(CGLPalletizingStation, SavedAsVersion7UnlessAPalletOnItsDeckHasItsDestinationKept)
{
    // The station's version word comes right before its conveyor speed.
    const auto versionAt =
        [](const std::vector<std::uint8_t>& bytes, std::int32_t nVersion, float fSpeed)
    {
        std::uint8_t aWords[8] = {};
        std::memcpy(aWords, &nVersion, 4);
        std::memcpy(aWords + 4, &fSpeed, 4);
        return static_cast<std::size_t>(
            std::search(bytes.begin(), bytes.end(), aWords, aWords + 8) - bytes.begin());
    };
    CStationModel model;
    auto* p = AddTo<CStation>(model.m_doc, "PALLETIZING_STATION_");
    auto* pSection = new CGLInputSection(1.0f, 0.0f, 0.0f, "INPUT_00001", 900, &model.m_doc, p);
    model.m_doc.AddElement(pSection, true);
    ASSERT_EQ(p->AttachInputSection(pSection), 1);
    const float fSpeed = p->GetConveyerSpeed();
    // What a pallet gone left behind is not needed again: the next pallet sets its own.
    p->SetSavedDestination("GONE");
    std::vector<std::uint8_t> rest;
    std::unique_ptr<CStation> pRest = ReadBackRecord(p, rest);
    ASSERT_NE(pRest, nullptr);
    EXPECT_LT(versionAt(rest, 7, fSpeed), rest.size());
    EXPECT_EQ(versionAt(rest, 8, fSpeed), rest.size());
    EXPECT_EQ(pRest->GetSavedDestination(), "");

    CGLPallet* pPallet = model.Pallet();
    pPallet->SetDestination("SHIPPING");
    ASSERT_EQ(p->AddBox(pPallet), 1);
    ASSERT_EQ(pPallet->GetDestination(), "INPUT_00001");
    CArchive out;
    model.m_doc.WriteModel(out);
    EXPECT_LT(versionAt(out.GetBuffer(), 8, fSpeed), out.GetBuffer().size());
    EXPECT_EQ(versionAt(out.GetBuffer(), 7, fSpeed), out.GetBuffer().size());
    CQoremuDoc copy;
    CArchive in(out.GetBuffer());
    std::string strError;
    ASSERT_TRUE(copy.ReadModel(in, &strError)) << strError;
    auto* pCopy = dynamic_cast<CStation*>(copy.FindElement(p->GetName()));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetSavedDestination(), "SHIPPING");
    copy.CloseDocument();
}

// A model saved while a held pallet is being filled, its wait timer running, is opened again and
// both go on alike: with a count of 5 the pallet is complete at the second load placed after
// three; left alone it is completed when 60 s have passed since the last load, not before.
TEST(CGLPalletizingStation, AStationSavedMidPalletGoesOnAsTheUnsavedOne)
{
    for (bool bByCount : {true, false})
    {
        SCOPED_TRACE(bByCount ? "by count" : "by wait timeout");
        // Elements a model file holds: the station, its input section and the pallet.
        CStationModel line;
        auto* pStation = AddTo<CStation>(line.m_doc, "PALLETIZING_STATION_");
        auto* pSection =
            new CGLInputSection(1.0f, 0.0f, 0.0f, "INPUT_00001", 900, &line.m_doc, pStation);
        line.m_doc.AddElement(pSection, true);
        ASSERT_EQ(pStation->AttachInputSection(pSection), 1);
        CGLPallet* pPallet = line.Pallet();
        ASSERT_EQ(pStation->AddBox(pPallet), 1);
        for (int i = 0; i < 50 && !pStation->IsHeld(); ++i)
            line.m_doc.SimulationStep();
        ASSERT_TRUE(pStation->IsHeld());
        pStation->SetWaitRequest(1);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(pStation->AddLoad(line.Box()), 1);
        line.Run(20.0);

        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(line.m_doc, copy, strError)) << strError;
        auto* pCopy = dynamic_cast<CStation*>(copy.FindElement(pStation->GetName()));
        ASSERT_NE(pCopy, nullptr);
        copy.StartSimulation();
        EXPECT_EQ(pCopy->GetPalletizedCount(), 3);
        ASSERT_TRUE(pCopy->IsHeld());
        CGLElement* pCopyPallet = pCopy->GetWorkList().front();
        auto box = [](CQoremuDoc& doc)
        {
            std::string strName;
            const int nId = doc.NewElementName("BOX_", strName);
            auto* p = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
            p->SetDocument(&doc);
            doc.AddElement(p, true);
            return p;
        };
        for (auto [pDoc, pS, pP] :
             {std::tuple<CQoremuDoc*, CStation*, CGLElement*>{&line.m_doc, pStation, pPallet},
              {&copy, pCopy, pCopyPallet}})
        {
            SCOPED_TRACE(pDoc == &copy ? "reopened" : "unsaved");
            if (bByCount)
            {
                ASSERT_EQ(pS->AddLoad(box(*pDoc)), 1);
                EXPECT_EQ(pP->GetLinkWord(), 1);
                ASSERT_EQ(pS->AddLoad(box(*pDoc)), 1);
            }
            else
            {
                for (int i = 0; i < 395; ++i)
                    pDoc->SimulationStep();
                EXPECT_EQ(pP->GetLinkWord(), 1) << "59.5 s after the last load";
                for (int i = 0; i < 10; ++i)
                    pDoc->SimulationStep();
            }
            EXPECT_EQ(pP->GetLinkWord(), 0); // complete: it runs on
            EXPECT_EQ(pS->GetPalletizedCount(), 0);
            EXPECT_FALSE(pS->GetWaitTimer().IsRunning());
        }
        copy.CloseDocument();
    }
}

// Every version the station reads, each field with a value of its own: what the station keeps
// of it is pinned by the fingerprint of the record it writes again, and a record of its own
// version is written back byte for byte.
TEST(CGLPalletizingStation, EveryVersionOfTheRecordReadsAsItAlwaysDid)
{
    // By version, from 1.
    const std::uint64_t aDigests[] = {
        6481033021824860022ull,  3984306627227204700ull,  306215665062630151ull,
        16736902175363626542ull, 12839690115145991115ull, 16451644312427003641ull,
        5043904808747586840ull,  5043904808747586840ull,
    };
    static_assert(std::size(aDigests) == 8);
    for (int v = 1; v <= 8; ++v)
    {
        SCOPED_TRACE(v);
        CNumberedStationRecord<CStation> record(v);
        record.Floats(); // speed
        record.Archive().WriteObject(nullptr);
        record.Archive().WriteObject(nullptr);
        if (v < 4)
            record.Ints(); // the element's form
        record.Ints(2);
        if (v >= 2)
        {
            record.Ints();
            record.Floats();
        }
        if (v >= 3)
            record.Ints(2);
        if (v >= 5)
            record.Ints(2);
        if (v >= 6)
        {
            record.Ints();
            record.Floats();
            CTimer timer;
            timer.Serialize(record.Archive());
        }
        if (v >= 7)
            record.Ints();
        if (v >= 8)
            record.Archive() << std::string("OUT_9");
        const std::vector<std::uint8_t> bytes = record.Bytes();
        std::unique_ptr<CStation> p(ReadRecordBytes<CStation>(bytes, nullptr, true));
        ASSERT_NE(p, nullptr);
        const std::vector<std::uint8_t> again = WriteRecordBytes(p.get());
        // A station written with no pallet on its deck is a version 7 record: the destination
        // kept for a pallet is read, and not written again.
        if (v == 7)
        {
            EXPECT_EQ(again, bytes);
        }
        if (v == 8)
        {
            EXPECT_EQ(p->GetSavedDestination(), "OUT_9");
        }
        EXPECT_EQ(RecordDigest(again), aDigests[v - 1]);
    }
}

namespace
{
class PalletizingStationDefaults : public CPalletStationDefaultsTest
{
protected:
    const SSection kSection{"PalletizingStation", {"204", "204", "25"}};
};
} // namespace

// A value by name that a station's class list holds answers from there first: its place, size
// and form are read as well as its own values; a name it removed from the list (Color3) is none.
TEST(CGLPalletizingStation, ValuesByNameAnswerFromTheClassListFirst)
{
    CGLPalletizingStation pal;
    CGLDePalletizingStation depal;
    for (CGLPalletStation* p :
         {static_cast<CGLPalletStation*>(&pal), static_cast<CGLPalletStation*>(&depal)})
    {
        SCOPED_TRACE(p->GetRuntimeClass()->m_lpszClassName);
        p->SetPositionX(4.5f);
        p->SetLength(2.25f);
        p->SetForm(3);
        CMessageParam x, length, form, children, color3;
        EXPECT_TRUE(p->GetValue("PositionX", x));
        EXPECT_DOUBLE_EQ(x.GetDouble(), 4.5);
        EXPECT_TRUE(p->GetValue("Length", length));
        EXPECT_DOUBLE_EQ(length.GetDouble(), 2.25);
        EXPECT_TRUE(p->GetValue("Form", form));
        EXPECT_EQ(form.GetInt(), 3);
        EXPECT_TRUE(p->GetValue("ChildCount", children)); // its own value
        EXPECT_EQ(children.GetInt(), 0);
        EXPECT_FALSE(p->GetValue("Color3R", color3));
    }
}

TEST(CGLPalletizingStation, ItsValueListsHoldOneNameAndTypePerValue)
{
    CGLPalletizingStation pal;
    CGLDePalletizingStation depal;
    for (CGLElement* p : {static_cast<CGLElement*>(&pal), static_cast<CGLElement*>(&depal)})
    {
        SCOPED_TRACE(p->GetRuntimeClass()->m_lpszClassName);
        std::vector<std::string> readable, settable;
        p->GetValueList(readable);
        p->GetSetValueList(settable);
        EXPECT_EQ(readable, (std::vector<std::string>{"Speed,FLOAT", "EntrySpace,FLOAT",
                                                      "Power,BOOL", "ChildCount,INTEGER"}));
        EXPECT_EQ(settable, (std::vector<std::string>{"Speed,FLOAT", "Power,BOOL"}));
    }
}
TEST(CGLPalletizingStation, ThePropertyTableListsItsNamesInItsOrder)
{
    const char* const aNames[] = {
        "PositionX", "PositionY", "PositionZ",     "RotationX",     "RotationY",
        "RotationZ", "Length",    "Height",        "Width",         "Power",
        "Lock",      "Visible",   "Color1R",       "Color1G",       "Color1B",
        "Color2R",   "Color2G",   "Color2B",       "Form",          "Layer",
        "Arrow",     "Speed",     "DePalletCount", "InputRotation", "InputRotationAngle",
    };
    CStation station;
    EXPECT_EQ(JoinLines(PropertyNames(station)), JoinLines(aNames));
    // Each of the station's names reads its own field.
    station.SetArrow(0);
    station.SetConveyerSpeed(1.5f);
    station.SetPalletizeCount(8);
    station.SetInputRotation(1);
    station.SetInputRotationAngle(45.0f);
    const char* const aValues[] = {
        "Arrow FALSE",           "Speed 1.5", "DePalletCount 8", "InputRotation TRUE",
        "InputRotationAngle 45",
    };
    EXPECT_EQ(PropertyValues(station, {"Arrow", "Speed", "DePalletCount", "InputRotation",
                                       "InputRotationAngle"}),
              JoinLines(aValues));
}

TEST_F(PalletizingStationDefaults, AFreshFileGetsEveryKeyInItsOrder)
{
    ExpectAFreshSection<CStation>(kSection);
}

TEST_F(PalletizingStationDefaults, PresentKeysAreReadAndAbsentOnesFilledInInTheirOrder)
{
    ExpectPresentKeysReadAndTheRestFilledIn<CStation>(kSection, &CStation::GetPalletizeCount,
                                                      &CStation::SetPalletizeCount);
}

TEST(CGLPalletizingStation, PeersGetAndSetItsValuesByName)
{
    CPalletizingLine line(false);
    CStationPeer peer(line.pStation);
    line.pStation->SetPalletizeCount(8);
    line.pStation->SetConveyerSpeed(1.5f);
    const std::string strGot = peer.Ask("GetValue", {{"PalletizeCount", ""},
                                                     {"Speed", ""},
                                                     {"DePalletCount", ""},
                                                     {"Power", ""},
                                                     {"ChildCount", ""},
                                                     {"InputRotation", ""},
                                                     {"EntrySpace", ""}});
    // The property names are no value names: they stay as asked. Speed answers the element's
    // speed, not the deck's conveying speed that SetValue sets.
    const char* const aGot[] = {
        "EntrySpace FLOAT 2.000000", "Speed FLOAT 0.000000",     "ChildCount INTEGER 0",
        "DePalletCount VARIABLE ",   "PalletizeCount INTEGER 8", "InputRotation VARIABLE ",
        "Power BOOL TRUE",
    };
    EXPECT_EQ(strGot, JoinLines(aGot));
    // What was taken leaves the answer; the unknown name is marked in place.
    const char* const aRefused[] = {
        "DePalletCount STRING UnknownParameter",
    };
    EXPECT_EQ(peer.Ask("SetValue", {{"PalletizeCount", "6"},
                                    {"Power", "FALSE"},
                                    {"Speed", "1.25"},
                                    {"DePalletCount", "3"}}),
              JoinLines(aRefused));
    const char* const aAfter[] = {
        "Speed FLOAT 0.000000",
        "PalletizeCount INTEGER 6",
        "Power BOOL FALSE",
    };
    EXPECT_EQ(peer.Ask("GetValue", {{"PalletizeCount", ""}, {"Speed", ""}, {"Power", ""}}),
              JoinLines(aAfter));
}

// A peer that sends its values typed (an integer count, a double speed, a boolean power) has
// them applied like untyped ones; a typed name the station does not know is still refused.
TEST(CGLPalletizingStation, SetValueAppliesTypedParametersToo)
{
    CPalletizingLine line(false);
    CStationPeer peer(line.pStation);
    auto* pMessage = new CMessage;
    pMessage->SetCommand("SetValue");
    pMessage->SetOriginName("PARTNER");
    pMessage->SetSenderName("PARTNER");
    pMessage->SetIntParam("PalletizeCount", 7);
    pMessage->SetDoubleParam("Speed", 1.25);
    pMessage->SetBoolParam("Power", 0);
    pMessage->SetStringParam("Colour", "red");
    line.pStation->ExecuteCommand(pMessage);
    EXPECT_EQ(line.pStation->GetPalletizeCount(), 7);
    EXPECT_FLOAT_EQ(line.pStation->GetConveyerSpeed(), 1.25f);
    EXPECT_TRUE(line.pStation->IsPowerOff());
    const auto& received = peer.Partner().m_Received;
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]->GetCommand(), "Answer(SetValue(ERROR))");
    EXPECT_EQ(received[0]->GetText3(), "PARTNER");
    EXPECT_EQ(received[0]->FindParam("Colour")->GetString(), "UnknownParameter");
    for (const char* psz : {"PalletizeCount", "Speed", "Power"})
        EXPECT_EQ(received[0]->FindParam(psz), nullptr) << psz;
}

// What a batch expression or an intelligent point reads of the station by name: a class
// property of that name first (Speed is the deck's conveying speed there), then the named values;
// any other name is not the station's.
TEST(CGLPalletizingStation, ItsOwnValuesAreItsPropertiesFirstThenItsNamedValues)
{
    CPalletizingLine line(false);
    line.pStation->SetPalletizeCount(8);
    line.pStation->SetConveyerSpeed(1.5f);
    line.pStation->SetInputRotationAngle(45.0f);
    struct SCase
    {
        const char* pszName;
        int nKnown;
        double dValue;
    };
    const SCase aCases[] = {
        {"Speed", 1, 1.5},          {"DePalletCount", 1, 8.0},
        {"PalletizeCount", 1, 8.0}, {"InputRotationAngle", 1, 45.0},
        {"Length", 1, 2.0},         {"EntrySpace", 1, 2.0},
        {"ChildCount", 1, 0.0},     {"Colour", 0, 0.0},
    };
    CGLElement* pElement = line.pStation;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CMessageParam param;
        EXPECT_EQ(pElement->GetValue(c.pszName, param) != 0, c.nKnown != 0);
        if (c.nKnown)
        {
            EXPECT_NEAR(param.GetDouble(), c.dValue, 1e-5);
        }
    }
}
