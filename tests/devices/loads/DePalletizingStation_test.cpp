#include "../../support/LoadedObjects.h"
#include "data/LabelRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/DePalletizingStation.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PalletizingStation.h"
#include "devices/loads/StationDeck.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "tests/devices/loads/StationTestKit.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/RecordBytes.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <tuple>

namespace
{
using CDepalletizer = CGLDePalletizingStation;

// A station with an output stand-in (at X 1.0) that takes every child, a next element for the
// pallets, a job manager, and a pallet of n boxes.
struct CDepalletLine : CStationLine<CDepalletizer>
{
    explicit CDepalletLine(int nBoxes, bool bSection = true)
        : CStationLine("DE_PALLETIZING_STATION_")
    {
        if (bSection)
        {
            pOut = AddTo<CRoomElement>(m_doc, "OUTPUT_", 1.0f);
            pStation->AttachOutputSection(pOut);
        }
        pManager = JobManager(pStation, "JobRequestConnect1");
        pPallet = Pallet();
        for (int i = 0; i < nBoxes; ++i)
            pPallet->AddBox(Box());
    }
    CRoomElement* pOut = nullptr;
    CTestJobManager* pManager = nullptr;
    CGLPallet* pPallet = nullptr;
};
} // namespace

TEST(CGLDePalletizingStation, RoomIsTheLengthWhenEmptyAndNoneWhileASectionServesALoad)
{
    CDepalletLine line(1);
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, nullptr), 2.0f);
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    EXPECT_EQ(line.pStation->GetFreeRoom(nullptr, nullptr), 0.0f);
    EXPECT_EQ(line.pPallet->GetDestination(), line.pOut->GetName());
    EXPECT_FLOAT_EQ(GetLoadHoldPosition(line.pPallet), 1.0f);
}

TEST(CGLDePalletizingStation, DePalletCountDecidesHowManyChildrenComeOff)
{
    struct CCase
    {
        int nCount;
        int nBoxes;
        std::size_t nTaken;
        bool bReleased;
    };
    for (const CCase& c : {CCase{0, 3, 3, true}, CCase{3, 5, 3, true}, CCase{-1, 3, 0, false}})
    {
        SCOPED_TRACE(c.nCount);
        CDepalletLine line(c.nBoxes);
        line.pStation->SetDePalletCount(c.nCount);
        line.pStation->AddBox(line.pPallet);
        line.Run(4.0);
        EXPECT_EQ(line.pOut->m_WorkList.size(), c.nTaken);
        EXPECT_EQ(line.pNext->m_WorkList.size(), c.bReleased ? 1u : 0u);
        EXPECT_EQ(line.pManager->m_Loads.size(), c.bReleased ? 1u : 0u);
        if (c.nTaken > 0)
        {
            EXPECT_EQ(line.pOut->m_WorkList.back()->IsLoadMark2(), 1); // the last child
        }
        if (c.nCount == -1)
        {
            EXPECT_EQ(line.pPallet->GetLinkWord(), 1);
            line.pPallet->SetReleaseMark(1); // a worker finishes by hand
            line.Run(2.0);
            EXPECT_EQ(line.pNext->m_WorkList.size(), 1u);
            EXPECT_EQ(line.pManager->m_Loads.size(), 1u);
        }
    }
}

// The children taken off a pallet by the count (the station's, or each pallet's own), the
// pallet-last mark on the last one by the mark mode, and what each child copies of its pallet.
TEST(CGLDePalletizingStation, TheCountTheLastMarkAndTheCopiedAttributesOfTheTakenChildren)
{
    struct SCase
    {
        const char* pszName;
        int nLastMode, bPalletMark, nInherit, bCountFromLoad;
        std::size_t nTaken;
        int nLastMark; // on the last child taken
    };
    const SCase aCases[] = {
        {"mark mode 0", 0, 1, 0, 0, 2, 0},
        {"mark mode 1", 1, 0, 0, 0, 2, 1},
        {"mark mode 2, unmarked pallet", 2, 0, 0, 0, 2, 0},
        {"mark mode 2, marked pallet", 2, 1, 0, 0, 2, 1},
        {"bar code, destination and sorting code", 1, 0, 7, 0, 2, 1},
        {"destination only", 1, 0, 2, 0, 2, 1},
        {"each pallet's own count", 1, 0, 0, 1, 1, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CDepalletLine line(4);
        line.pStation->SetDePalletCount(2);
        line.pStation->SetLastMarkMode(c.nLastMode);
        line.pStation->SetInheritFlags(c.nInherit);
        line.pStation->SetCountFromLoad(c.bCountFromLoad);
        line.pPallet->SetDepalletizeCount(1);
        line.pPallet->SetLoadMark2(c.bPalletMark);
        line.pPallet->SetBarCode("PALLET-BC");
        line.pPallet->SetShiwakeCode("S7");
        int n = 0;
        for (CGLElement* p : line.pPallet->m_WorkList)
        {
            p->SetBarCode("CHILD-" + std::to_string(++n));
            p->SetShiwakeCode("C");
            p->SetDestination("HERE");
        }
        ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
        line.Run(4.0);
        ASSERT_EQ(line.pOut->m_WorkList.size(), c.nTaken);
        EXPECT_EQ(line.pManager->m_Loads, std::vector<std::string>{line.pPallet->GetName()});
        EXPECT_EQ(line.pPallet->GetWorkCount(), static_cast<int>(4 - c.nTaken));
        for (std::size_t i = 0; i < c.nTaken; ++i)
        {
            CGLElement* pChild = line.pOut->m_WorkList[i];
            EXPECT_EQ(pChild->IsLoadMark2(), i + 1 == c.nTaken ? c.nLastMark : 0) << i;
            EXPECT_EQ(pChild->GetBarCode() == "PALLET-BC", (c.nInherit & 1) != 0) << i;
            EXPECT_EQ(pChild->GetDestination(),
                      (c.nInherit & 2) != 0 ? line.pOut->GetName() : std::string("HERE"))
                << i << " (the pallet is addressed to its output section)";
            EXPECT_EQ(pChild->GetShiwakeCode(), (c.nInherit & 4) != 0 ? "S7" : "C") << i;
        }
    }
}

// A peer's "AddPallet" or "AddBox" puts a new load made with the message's values on the station;
// one that does not fit leaves the model at the end of the step.
TEST(CGLDePalletizingStation, APeersAddCommandsPutNewLoadsOnOrRemoveThem)
{
    CDepalletLine line(0);
    const auto add = [&](const char* pszCommand, const char* pszBarCode)
    {
        auto* p = new CMessage;
        p->SetCommand(pszCommand);
        p->SetStringParam("BarCode", pszBarCode);
        p->SetFloatParam("BoxLength", 1.2f);
        line.pStation->ExecuteCommand(p);
    };
    add("AddPallet", "P-1");
    ASSERT_EQ(line.pStation->m_WorkList.size(), 1u);
    CGLElement* pPallet = line.pStation->m_WorkList.front();
    EXPECT_NE(dynamic_cast<CGLPallet*>(pPallet), nullptr);
    EXPECT_EQ(pPallet->GetBarCode(), "P-1");
    EXPECT_FLOAT_EQ(pPallet->GetLength(), 1.2f);
    EXPECT_EQ(pPallet->GetParentDevice(), line.pStation);
    EXPECT_EQ(pPallet->GetDestination(), line.pOut->GetName());
    // No room behind the first load at the entry: the new box is queued for removal.
    add("AddBox", "B-1");
    EXPECT_EQ(line.pStation->m_WorkList.size(), 1u);
    ASSERT_EQ(line.m_doc.GetRemovalQueue().size(), 1u);
    const std::string strBox = line.m_doc.GetRemovalQueue()[0]->GetName();
    EXPECT_EQ(line.m_doc.GetRemovalQueue()[0]->GetBarCode(), "B-1");
    line.Run(0.1);
    EXPECT_EQ(line.m_doc.FindElement(strBox), nullptr);
}

// A pallet a peer's "AddPallet" asks for is made as the pallet's run-time constructor makes it,
// 1.0 long, wide and high in form 0: the type defaults that a pallet placed by the user takes are
// not read, and the run leaves the type-defaults file as it is.
TEST(CGLDePalletizingStation, APeersPalletTakesNoTypeDefaultsAndLeavesTheirFileAlone)
{
    CDepalletLine line(0);
    CTempFolder folder;
    const std::string strDefaults = "[Pallet]\nLength=1.600000\nWidth=1.100000\nForm_1=4\n";
    const std::string strFile = folder.Write("types.ini", strDefaults);
    SetProfileFileName(strFile);
    FlushProfileCache();
    auto* pAdd = new CMessage;
    pAdd->SetCommand("AddPallet");
    pAdd->SetStringParam("BarCode", "P-1");
    line.pStation->ExecuteCommand(pAdd);
    FlushProfileCache();
    std::ifstream file(strFile, std::ios::binary);
    const std::string strAfter{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
    CGLElement* pPlaced = line.m_doc.PlaceElementOfClass("CGLPallet", "PALLET_");
    SetProfileFileName({});
    FlushProfileCache();

    ASSERT_EQ(line.pStation->m_WorkList.size(), 1u);
    auto* pPallet = dynamic_cast<CGLPallet*>(line.pStation->m_WorkList.front());
    ASSERT_NE(pPallet, nullptr);
    EXPECT_EQ(pPallet->GetBarCode(), "P-1");
    EXPECT_FLOAT_EQ(pPallet->GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(pPallet->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(pPallet->GetHeight(), 1.0f);
    EXPECT_EQ(pPallet->GetForm(), 0);
    EXPECT_EQ(strAfter, strDefaults);
    // The user's pallet does take them.
    ASSERT_NE(pPlaced, nullptr);
    EXPECT_FLOAT_EQ(pPlaced->GetLength(), 1.6f);
    EXPECT_FLOAT_EQ(pPlaced->GetWidth(), 1.1f);
    EXPECT_EQ(pPlaced->GetForm(), 3);
}

// The user deletes a station: its input and output sections go with it, and an undo brings the
// three back, attached as before; a redo deletes them again. A section deleted alone comes back
// attached too.
TEST(CGLDePalletizingStation, DeletingTheStationDeletesItsSectionsAndAnUndoAttachesThemAgain)
{
    for (const bool bDepalletizing : {true, false})
    {
        SCOPED_TRACE(bDepalletizing ? "depalletizing station" : "palletizing station");
        CQoremuDoc doc; // not running: the delete removes at once
        CGLPalletStation* pStation = nullptr;
        if (bDepalletizing)
            pStation = AddTo<CDepalletizer>(doc, "DE_PALLETIZING_STATION_");
        else
            pStation = AddTo<CGLPalletizingStation>(doc, "PALLETIZING_STATION_");
        auto* pOut = new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUTPUT_00001", 900, &doc, pStation);
        doc.AddElement(pOut, true);
        auto* pIn = new CGLInputSection(0.5f, 0.0f, 0.0f, "INPUT_00001", 901, &doc, pStation);
        doc.AddElement(pIn, true);
        ASSERT_EQ(pStation->AttachOutputSection(pOut), 1);
        ASSERT_EQ(pStation->AttachInputSection(pIn), 1);
        const std::string strStation = pStation->GetName();
        const auto inModel = [&]
        {
            return std::to_string(doc.FindElement(strStation) == pStation) +
                   std::to_string(doc.FindElement("INPUT_00001") == pIn) +
                   std::to_string(doc.FindElement("OUTPUT_00001") == pOut);
        };
        doc.ClearSelection();
        doc.SelectElement(pStation);
        doc.OnDelete();
        EXPECT_EQ(inModel(), "000");
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(inModel(), "111");
        EXPECT_EQ(pStation->GetInputSection(), pIn);
        EXPECT_EQ(pStation->GetOutputSection(), pOut);
        EXPECT_EQ(pStation->GetControlConnectText("INPUT_00001"), pIn);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(inModel(), "000");
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(pStation->GetInputSection(), pIn);
        EXPECT_EQ(pStation->GetOutputSection(), pOut);
        // The output section deleted alone is forgotten, and an undo attaches it again.
        doc.ClearSelection();
        doc.SelectElement(pOut);
        doc.OnDelete();
        EXPECT_EQ(inModel(), "110");
        EXPECT_EQ(pStation->GetOutputSection(), nullptr);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(pStation->GetOutputSection(), pOut);
        EXPECT_EQ(pStation->GetInputSection(), pIn);
    }
}

// The two shipping-date digits of a shipping-information text, at places 8-9 and 10-11; a text
// too short for them gives none and a size error in the trace.
TEST(CGLDePalletizingStation, ShippingDateDigitsAreReadFromTheirPlacesOfTheText)
{
    // A document that keeps the element trace lines as "severity kind text".
    class CTracingDoc : public CQoremuDoc
    {
    public:
        void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                        const CGLElement* /*pElement*/) override
        {
            m_Lines.push_back(std::to_string(nSeverity) + " " + std::to_string(nKind) + " " +
                              strText);
        }
        std::vector<std::string> m_Lines;
    } doc;
    auto* pStation = AddTo<CDepalletizer>(doc, "DE_PALLETIZING_STATION_");
    const std::string strError = "1 5  ERROR! Data Size at Get Date From Syukka Information. ";
    struct SCase
    {
        const char* pszText;
        const char *pszFirst, *pszSecond;
        std::size_t nErrors;
    };
    for (const SCase& c :
         {SCase{"ABCDEFGHIJKL", "HI", "JK", 0}, SCase{"SHIP-0-0712", "07", "12", 0},
          SCase{"ABCDEFGHIJ", "HI", "", 1}, SCase{"ABCDEFGHI", "HI", "", 1},
          SCase{"ABCDEFGH", "", "", 2}, SCase{"", "", "", 2}})
    {
        SCOPED_TRACE(c.pszText);
        doc.m_Lines.clear();
        EXPECT_EQ(pStation->GetShippingDateDigits1(c.pszText), c.pszFirst);
        EXPECT_EQ(pStation->GetShippingDateDigits2(c.pszText), c.pszSecond);
        EXPECT_EQ(doc.m_Lines, std::vector<std::string>(c.nErrors, strError));
    }
}

// With InputRotation on, an arriving load is turned by the angle, brought into -180..180.
TEST(CGLDePalletizingStation, AnArrivingLoadIsTurnedWithinAHalfTurnEachWay)
{
    for (const auto& [fAngle, fBefore, fAfter] :
         {std::tuple{270.0f, 0.0f, -90.0f}, std::tuple{90.0f, 120.0f, -150.0f},
          std::tuple{45.0f, 10.0f, 55.0f}})
    {
        SCOPED_TRACE(fAngle);
        CDepalletLine line(0);
        line.pStation->SetInputRotation(1);
        line.pStation->SetInputRotationAngle(fAngle);
        line.pPallet->SetRotationZ(fBefore);
        ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
        EXPECT_NEAR(line.pPallet->GetLocalRotationZ(), fAfter, 1e-4);
    }
}

// A pallet that waits for a worker (DePalletCount -1) is announced once through the output
// section. A model saved while the pallet waits, and opened again, asks no second worker for it,
// and the worker's release still lets it go; a model saved before the pallet reached its place
// announces it once it gets there.
TEST(CGLDePalletizingStation, AReopenedModelAnnouncesAWaitingPalletOnlyOnce)
{
    struct CCase
    {
        double dBeforeSaving;
        std::size_t nBefore, nAfter;
    };
    for (const CCase& c : {CCase{0.1, 0, 1}, CCase{2.0, 1, 0}})
    {
        SCOPED_TRACE(c.dBeforeSaving);
        CStationModel model;
        auto* pStation = AddTo<CDepalletizer>(model.m_doc, "DE_PALLETIZING_STATION_");
        pStation->SetDePalletCount(-1);
        auto* pOut =
            new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUTPUT_00001", 900, &model.m_doc, pStation);
        model.m_doc.AddElement(pOut, true);
        ASSERT_EQ(pStation->AttachOutputSection(pOut), 1);
        CGLPallet* pPallet = model.Pallet();
        pPallet->AddBox(model.Box());
        ASSERT_EQ(pStation->AddBox(pPallet), 1);
        CTestJobManager* pWorkers = model.JobManager(pOut, "JobRequestConnect1");
        model.Run(c.dBeforeSaving);
        EXPECT_EQ(pWorkers->m_Loads.size(), c.nBefore);
        model.m_doc.RemoveElement(pWorkers, 0); // the stand-in is no part of the model file

        CStationModel again;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(model.m_doc, again.m_doc, strError)) << strError;
        CGLElement* pBackOut = again.m_doc.FindElementByName(pOut->GetName());
        CGLElement* pBackStation = again.m_doc.FindElementByName(pStation->GetName());
        CGLElement* pBackPallet = again.m_doc.FindElementByName(pPallet->GetName());
        ASSERT_NE(pBackOut, nullptr);
        ASSERT_NE(pBackStation, nullptr);
        ASSERT_NE(pBackPallet, nullptr);
        CTestJobManager* pNewWorkers = again.JobManager(pBackOut, "JobRequestConnect1");
        CTestJobManager* pNext = again.JobManager(pBackStation, "JobRequestConnect1");
        again.Run(2.0);
        EXPECT_EQ(pNewWorkers->m_Loads.size(), c.nAfter);
        EXPECT_EQ(pBackPallet->GetLinkWord(), 1);
        pBackPallet->SetReleaseMark(1); // the worker is done
        again.Run(1.0);
        EXPECT_EQ(pNewWorkers->m_Loads.size(), c.nAfter);
        EXPECT_EQ(pNext->m_Loads, std::vector<std::string>{pPallet->GetName()});
        again.m_doc.CloseDocument();
    }
}

// A model saved while a pallet is being unloaded by a count goes on, once opened, as the unsaved
// model does: DePalletCount 3 takes three of five children in all, then lets the pallet go.
TEST(CGLDePalletizingStation, AModelSavedMidPalletTakesOnlyTheRestOfTheCount)
{
    CStationModel model;
    auto* pStation = AddTo<CDepalletizer>(model.m_doc, "DE_PALLETIZING_STATION_");
    pStation->SetDePalletCount(3);
    auto* pOut =
        new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUTPUT_00001", 900, &model.m_doc, pStation);
    model.m_doc.AddElement(pOut, true);
    ASSERT_EQ(pStation->AttachOutputSection(pOut), 1);
    auto* pBelt = AddTo<CGLConveyer>(model.m_doc, "CONVEYOR_", 5.0f);
    pBelt->SetLength(10.0f);
    pOut->SetNextDevice(pBelt);
    CGLPallet* pPallet = model.Pallet();
    for (int i = 0; i < 5; ++i)
        pPallet->AddBox(model.Box());
    ASSERT_EQ(pStation->AddBox(pPallet), 1);
    model.Run(1.0);
    ASSERT_EQ(pStation->GetDePalletCounter(), 1);
    ASSERT_EQ(pPallet->GetLinkWord(), 1);

    CStationModel again;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, again.m_doc, strError)) << strError;
    auto* pBackStation =
        dynamic_cast<CDepalletizer*>(again.m_doc.FindElementByName(pStation->GetName()));
    CGLElement* pBackPallet = again.m_doc.FindElementByName(pPallet->GetName());
    ASSERT_NE(pBackStation, nullptr);
    ASSERT_NE(pBackPallet, nullptr);
    EXPECT_EQ(pBackStation->GetDePalletCounter(), 1);
    for (CStationModel* p : {&model, &again})
        p->Run(8.0);
    for (const auto& [pDeck, pLoad] :
         {std::pair<CDepalletizer*, CGLElement*>{pStation, pPallet},
          std::pair<CDepalletizer*, CGLElement*>{pBackStation, pBackPallet}})
    {
        SCOPED_TRACE(pDeck == pStation ? "unsaved" : "opened again");
        EXPECT_EQ(pLoad->GetWorkCount(), 2);
        EXPECT_EQ(pLoad->GetLinkWord(), 0) << "released";
        EXPECT_FLOAT_EQ(pLoad->GetLocalX(), 2.0f) << "at the deck's end";
        EXPECT_EQ(pDeck->GetDePalletCounter(), 0);
    }
    again.m_doc.CloseDocument();
}

// The run reset lets go of the pallet being unloaded (it runs on past the deck's end) and starts
// the count afresh: the document's reset takes the pallet off with the run's loads, and the next
// pallet gets the whole count.
TEST(CGLDePalletizingStation, TheRunResetLetsTheHeldPalletGoAndRestartsTheCount)
{
    for (const bool bDocumentReset : {false, true})
    {
        SCOPED_TRACE(bDocumentReset ? "document's reset" : "the station's reset");
        CDepalletLine line(5);
        line.pStation->SetDePalletCount(3);
        ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
        for (int i = 0; i < 30 && line.pStation->GetDePalletCounter() == 0; ++i)
            line.Run(0.1);
        ASSERT_EQ(line.pStation->GetDePalletCounter(), 1);
        line.pOut->m_fRoom = 0.0f;
        line.Run(1.0);
        ASSERT_EQ(line.pPallet->GetLinkWord(), 1);
        line.pOut->m_fRoom = 10.0f;
        if (!bDocumentReset)
        {
            EXPECT_EQ(line.pStation->ResetForRun(), 1);
            EXPECT_EQ(line.pStation->GetDePalletCounter(), 0);
            EXPECT_EQ(line.pPallet->GetLinkWord(), 0);
            EXPECT_FLOAT_EQ(GetLoadHoldPosition(line.pPallet), 1000.0f);
            line.Run(2.0);
            EXPECT_EQ(line.pNext->m_WorkList, (CElementList{line.pPallet}));
            EXPECT_EQ(line.pPallet->GetWorkCount(), 4);
            continue;
        }
        line.m_doc.OnSimulationReset();
        EXPECT_EQ(line.pStation->GetDePalletCounter(), 0);
        EXPECT_TRUE(line.pStation->m_WorkList.empty());
        line.m_doc.StartSimulation();
        CGLPallet* pNew = line.Pallet();
        for (int i = 0; i < 5; ++i)
            pNew->AddBox(line.Box());
        ASSERT_EQ(line.pStation->AddBox(pNew), 1);
        line.Run(3.0);
        EXPECT_EQ(line.pNext->m_WorkList, (CElementList{pNew}));
        EXPECT_EQ(pNew->GetWorkCount(), 2);
    }
}

// With the next element short of room the pallet runs only until 0.6 of its length reaches into
// that room, and is handed over once the room exceeds half its length.
TEST(CGLDePalletizingStation, ALoadRunsIntoTheNextElementsRoomAndIsHandedOverWhenHalfOfItFits)
{
    struct SCase
    {
        float fRoom, fStopX;
        bool bHandedOver;
    };
    for (const SCase& c :
         {SCase{0.0f, 1.4f, false}, SCase{0.4f, 1.8f, false}, SCase{0.6f, 0.0f, true}})
    {
        SCOPED_TRACE(c.fRoom);
        CDepalletLine line(0, false);
        line.pNext->m_fRoom = c.fRoom;
        ASSERT_FLOAT_EQ(line.pPallet->GetLength(), 1.0f);
        ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
        line.Run(3.0);
        EXPECT_EQ(line.pNext->m_WorkList.size(), c.bHandedOver ? 1u : 0u);
        if (!c.bHandedOver)
        {
            EXPECT_NEAR(line.pPallet->GetLocalX(), c.fStopX, 1e-4);
            EXPECT_EQ(line.pStation->GetHeldLoad(), line.pPallet);
        }
    }
}

// A pallet deleted while it is being unloaded takes its count and its hand-over with it: the
// next pallet has its children taken by the whole count, and one that waits for a worker is
// announced again.
TEST(CGLDePalletizingStation, APalletDeletedWhileUnloadedLeavesTheNextOneAFreshCount)
{
    {
        CDepalletLine line(5);
        line.pStation->SetDePalletCount(3);
        ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
        for (int i = 0; i < 30 && line.pStation->GetDePalletCounter() < 2; ++i)
            line.Run(0.1);
        ASSERT_EQ(line.pStation->GetDePalletCounter(), 2);
        line.m_doc.RemoveElement(line.pPallet, 1);
        line.Run(0.1);
        ASSERT_TRUE(line.pStation->m_WorkList.empty());
        CGLPallet* pNext = line.Pallet();
        for (int i = 0; i < 5; ++i)
            pNext->AddBox(line.Box());
        ASSERT_EQ(line.pStation->AddBox(pNext), 1);
        line.Run(3.0);
        EXPECT_EQ(pNext->GetWorkCount(), 2);
        EXPECT_EQ(line.pNext->m_WorkList, (CElementList{pNext}));
    }
    {
        CStationModel model;
        auto* pStation = AddTo<CDepalletizer>(model.m_doc, "DE_PALLETIZING_STATION_");
        pStation->SetDePalletCount(-1);
        auto* pOut =
            new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUTPUT_00001", 900, &model.m_doc, pStation);
        model.m_doc.AddElement(pOut, true);
        ASSERT_EQ(pStation->AttachOutputSection(pOut), 1);
        CTestJobManager* pWorkers = model.JobManager(pOut, "JobRequestConnect1");
        CGLPallet* pFirst = model.Pallet();
        ASSERT_EQ(pStation->AddBox(pFirst), 1);
        model.Run(2.0);
        ASSERT_EQ(pWorkers->m_Loads, std::vector<std::string>{pFirst->GetName()});
        const std::string strFirst = pFirst->GetName();
        model.m_doc.RemoveElement(pFirst, 1);
        model.Run(0.1);
        CGLPallet* pSecond = model.Pallet();
        ASSERT_EQ(pStation->AddBox(pSecond), 1);
        model.Run(2.0);
        EXPECT_EQ(pWorkers->m_Loads, (std::vector<std::string>{strFirst, pSecond->GetName()}));
    }
}

// A pallet whose worker was called and that a peer's count then lets go by a count ends its
// hand-over too: the next pallet to wait for a worker calls one again.
TEST(CGLDePalletizingStation, APalletLetGoByACountAfterItsWorkerWasCalledLeavesTheNextOneToCall)
{
    CStationLine<CDepalletizer> line("DE_PALLETIZING_STATION_");
    CDepalletizer* pStation = line.pStation;
    pStation->SetDePalletCount(-1);
    auto* pOut = new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUTPUT_00001", 900, &line.m_doc, pStation);
    line.m_doc.AddElement(pOut, true);
    ASSERT_EQ(pStation->AttachOutputSection(pOut), 1);
    CTestJobManager* pWorkers = line.JobManager(pOut, "JobRequestConnect1");
    CStationPeer peer(pStation);
    CGLPallet* pFirst = line.Pallet();
    CGLBox* pBox = line.Box();
    pFirst->AddBox(pBox);
    ASSERT_EQ(pStation->AddBox(pFirst), 1);
    line.Run(2.0);
    ASSERT_EQ(pWorkers->m_Loads, std::vector<std::string>{pFirst->GetName()});

    EXPECT_EQ(peer.Ask("SetValue", {{"DePalletCount", "1"}}), "<no answer>");
    line.Run(3.0);
    ASSERT_EQ(line.pNext->m_WorkList, (CElementList{pFirst}));
    EXPECT_EQ(peer.Ask("SetValue", {{"DePalletCount", "-1"}}), "<no answer>");
    CGLPallet* pSecond = line.Pallet();
    ASSERT_EQ(pStation->AddBox(pSecond), 1);
    line.Run(2.0);
    // The box the section took is announced by the section itself.
    EXPECT_EQ(pWorkers->m_Loads,
              (std::vector<std::string>{pFirst->GetName(), pBox->GetName(), pSecond->GetName()}));
}

TEST(CGLDePalletizingStation, WithoutOutputSectionLoadsPassAndStopAtTheEndWithoutNext)
{
    CDepalletLine line(2, false);
    line.pStation->AddBox(line.pPallet);
    EXPECT_FLOAT_EQ(GetLoadHoldPosition(line.pPallet), 3.0f);
    line.Run(3.0);
    EXPECT_EQ(line.pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(line.pPallet->GetWorkCount(), 2);

    CDepalletLine alone(0, false);
    alone.pStation->SetNextDevice(nullptr);
    alone.pStation->AddBox(alone.pPallet);
    alone.Run(3.0);
    EXPECT_FLOAT_EQ(alone.pPallet->GetLocalX(), 2.0f);
    EXPECT_EQ(alone.pStation->GetHeldLoad(), alone.pPallet);
    // Without a section the room at the entry is the gap behind the last load's rear end.
    CMessageParam room;
    ASSERT_EQ(alone.pStation->GetValue("EntrySpace", room), 1);
    EXPECT_NEAR(room.GetDouble(), 2.0f - alone.pPallet->GetLength() * 0.5f, 1e-5);
}

// A load behind another closes up to a tenth of its own length from the load ahead, and no
// nearer: the two stand as they would on a conveyor's queue.
TEST(CGLDePalletizingStation, AFollowingLoadStopsATenthOfItsLengthBehindTheLoadAhead)
{
    CDepalletLine line(0, false);
    line.pStation->SetNextDevice(nullptr);
    line.pStation->AddBox(line.pPallet);
    line.Run(3.0);
    ASSERT_FLOAT_EQ(line.pPallet->GetLocalX(), 2.0f);
    CGLBox* pBox = line.Box(0.3f);
    ASSERT_EQ(line.pStation->AddBox(pBox), 1);
    line.Run(3.0);
    const float fRearAhead = line.pPallet->GetLocalX() - line.pPallet->GetLength() * 0.5f;
    EXPECT_NEAR(pBox->GetLocalX() + pBox->GetLength() * 0.5f, fRearAhead - 0.03f, 1e-4f);
}

// A worker walks to the deck's entry to come to the station and to its far end to leave it, and
// a conveyor joined after it starts where the deck ends: the ends are world points at the deck's
// top, whatever way the station is turned, and its reference point stays its origin.
TEST(CGLDePalletizingStation, ItsEndsAreTheDeckEndsInTheWorld)
{
    CDepalletLine line(0);
    CDepalletizer* p = line.pStation;
    p->SetPosition(3.0f, 0.5f, 2.0f);
    struct CCase
    {
        float fTurn;
        float aInlet[3], aOutlet[3]; // x, height, y
    };
    for (const CCase& c : {CCase{0.0f, {3.0f, 0.8f, 2.0f}, {5.0f, 0.8f, 2.0f}},
                           CCase{90.0f, {3.0f, 0.8f, 2.0f}, {3.0f, 0.8f, 0.0f}}})
    {
        SCOPED_TRACE(c.fTurn);
        p->SetRotationZ(c.fTurn);
        float a[3] = {}, b[3] = {}, e[3] = {}, o[3] = {};
        p->GetBoxMin(&a[0], &a[1], &a[2]);
        ASSERT_EQ(p->GetEndPosition(0, &e[0], &e[1], &e[2]), 1);
        p->GetBoxMax(&b[0], &b[1], &b[2]);
        ASSERT_EQ(p->GetPosition(0, &o[0], &o[1], &o[2]), 1);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(a[i], c.aInlet[i], 1e-4);
            EXPECT_NEAR(e[i], c.aInlet[i], 1e-4);
            EXPECT_NEAR(b[i], c.aOutlet[i], 1e-4);
            EXPECT_NEAR(o[i], c.aOutlet[i], 1e-4);
        }
        float r[3] = {};
        p->GetLabelPosition(&r[0], &r[1], &r[2]);
        EXPECT_NEAR(r[0], 3.0f, 1e-4);
        EXPECT_NEAR(r[1], 0.5f, 1e-4);
        EXPECT_NEAR(r[2], 2.0f, 1e-4);
    }
    float x = 0.0f, z = 0.0f, y = 0.0f;
    EXPECT_EQ(p->GetPosition(1, &x, &z, &y), 0);
    EXPECT_EQ(p->GetEndPosition(1, &x, &z, &y), 0);
}

TEST(CGLDePalletizingStation, NoChildLeavesWhileTheSectionHasNoRoomOrRefusesIt)
{
    CDepalletLine line(3);
    line.pStation->AddBox(line.pPallet);
    line.pOut->m_fRoom = 0.0f;
    line.Run(3.0);
    EXPECT_EQ(line.pPallet->GetWorkCount(), 3);
    EXPECT_EQ(line.pStation->GetDePalletCounter(), 0);
    EXPECT_EQ(line.pPallet->GetLinkWord(), 1);
    // Room offered, then refused: the child goes back onto the pallet and is not counted.
    line.pOut->m_fRoom = 1.0f;
    line.pOut->m_bAccept = false;
    line.Run(1.0);
    EXPECT_EQ(line.pPallet->GetWorkCount(), 3);
    EXPECT_EQ(line.pStation->GetDePalletCounter(), 0);
    for (CGLElement* p : line.pPallet->m_WorkList)
        EXPECT_EQ(p->GetParentDevice(), line.pPallet);
}

TEST(CGLDePalletizingStation, EveryReleaseReportsToEachSubscriptionAndOtherEventsAreErrors)
{
    CDepalletLine line(2);
    line.pStation->SetDePalletCount(0);
    CStationPeer peer(line.pStation);
    CTestPartner* pPartner = &peer.Partner();
    for (const char* pszEvent : {"FinishDePalletizing", "FinishDePalletizing", "ArrivedBox"})
    {
        auto* p = new CMessage;
        p->SetCommand("SetReportEvent");
        p->SetEventName(pszEvent);
        p->SetOriginName("PARTNER");
        p->SetSenderName("PARTNER");
        p->SetIntParam("DePalletCount", 0);
        line.pStation->ExecuteCommand(p);
    }
    ASSERT_EQ(pPartner->m_Received.size(), 1u);
    EXPECT_EQ(pPartner->m_Received[0]->GetCommand(), "Error(SetReportEvent)");
    EXPECT_EQ(pPartner->m_Received[0]->GetStringParam("ErrorInfo"), "Unknown Report Event");
    line.pStation->AddBox(line.pPallet);
    line.Run(3.0);
    ASSERT_EQ(pPartner->m_Received.size(), 3u);
    for (int i : {1, 2})
    {
        EXPECT_EQ(pPartner->m_Received[i]->GetCommand(), "ReportEvent");
        EXPECT_EQ(pPartner->m_Received[i]->GetIntParam("DePalletCount"), 0);
    }
    auto* pReset = new CMessage;
    pReset->SetCommand("ResetMessage");
    line.pStation->ExecuteCommand(pReset);
    EXPECT_TRUE(line.pStation->m_MessageQueue.empty());
}

// A subscriber's report of a finished pallet carries the values it asked for: the pallet's own
// and, for DePalletCount, the station's count. An unknown event comes back to its sender, who
// is named in the third name field, from the station.
TEST(CGLDePalletizingStation, AReportCarriesThePalletsValuesAndTheStationsCount)
{
    CDepalletLine line(4);
    line.pStation->SetDePalletCount(2);
    line.pPallet->SetBarCode("PALLET-7");
    CStationPeer peer(line.pStation);
    CTestPartner& partner = peer.Partner();
    for (const char* pszEvent : {"FinishDePalletizing", "BoxArrived"})
    {
        auto* p = new CMessage;
        p->SetCommand("SetReportEvent");
        p->SetEventName(pszEvent);
        p->SetOriginName("PARTNER");
        p->SetSenderName("CONTROLLER");
        for (const char* pszName : {"BarCode", "PalletName", "DePalletCount", "Custom"})
        {
            p->SetStringParam(pszName, "?");
            p->FindParam(pszName)->SetType(CMessageParam::TYPE_VARIABLE);
        }
        line.pStation->ExecuteCommand(p);
    }
    ASSERT_EQ(partner.m_Received.size(), 1u);
    EXPECT_EQ(partner.m_Received[0]->GetCommand(), "Error(SetReportEvent)");
    EXPECT_EQ(partner.m_Received[0]->GetSenderName(), line.pStation->GetName());
    EXPECT_EQ(partner.m_Received[0]->GetText3(), "CONTROLLER");
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    line.Run(3.0);
    ASSERT_EQ(partner.m_Received.size(), 2u);
    const CMessage& report = *partner.m_Received[1];
    EXPECT_EQ(report.GetCommand(), "ReportEvent");
    EXPECT_EQ(report.GetSenderName(), line.pStation->GetName());
    const char* const aValues[] = {
        "BarCode STRING PALLET-7",
        "DePalletCount INTEGER 2",
        "Custom VARIABLE ?",
    };
    std::vector<std::string> lines = ParamLines(report);
    std::erase_if(lines, [](const std::string& s) { return s.starts_with("PalletName"); });
    EXPECT_EQ(JoinLines(lines), JoinLines(aValues));
    EXPECT_EQ(report.GetStringParam("PalletName"), line.pPallet->GetName());
}

TEST(CGLDePalletizingStation, RecordRoundTripsAndReadsVersionFourWithTheForm)
{
    CStationModel model;
    auto* p = AddTo<CDepalletizer>(model.m_doc, "DE_PALLETIZING_STATION_");
    p->SetDePalletCount(0);
    p->SetGroupNo(4);
    p->SetDeckStyle(2);
    p->SetLastMarkMode(2);
    p->SetInheritFlags(5);
    p->SetOrderCheck(1);
    auto* pSub = new CMessage;
    pSub->SetCommand("SetReportEvent");
    pSub->SetEventName("FinishDePalletizing");
    p->ExecuteCommand(pSub);
    p->AddOrderRecord(new CShkoDataListEntry);
    std::vector<std::uint8_t> full;
    std::unique_ptr<CDepalletizer> pBack = ReadBackRecord(p, full);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetDePalletCount(), 0);
    EXPECT_EQ(pBack->GetGroupNo(), 4);
    EXPECT_EQ(pBack->GetDeckStyle(), 2);
    EXPECT_EQ(pBack->GetLastMarkMode(), 2);
    EXPECT_EQ(pBack->GetInheritFlags(), 5);
    EXPECT_EQ(pBack->GetOrderCheck(), 1);
    EXPECT_EQ(pBack->m_MessageQueue.size(), 1u);
    EXPECT_EQ(pBack->GetOrderRecordCount(), 1u);

    // Version 4 carries the base Form after the sections and has no deck style.
    CArchive own;
    own << static_cast<std::int32_t>(4) << 2.0f;
    own.WriteObject(nullptr);
    own.WriteObject(nullptr);
    own << static_cast<std::int32_t>(3) << static_cast<std::int32_t>(7)
        << static_cast<std::int32_t>(0);                                 // Form, count, counter
    own << static_cast<std::int32_t>(0) << static_cast<std::int32_t>(0); // message lists
    own << static_cast<std::int32_t>(1) << 90.0f;                        // rotation
    own.WriteCount(0);                                                   // order records
    own.WriteObject(nullptr);                                            // current record
    own << std::string("00") << static_cast<std::int32_t>(0);
    own.WriteCount(0);
    own << static_cast<std::int32_t>(0);
    own.WriteCount(0);
    own << static_cast<std::int32_t>(0) << static_cast<std::int32_t>(6); // quantity, group
    std::vector<std::uint8_t> v4 = StationRecordHead<CDepalletizer>();
    const std::size_t nAt = v4.size(); // the version word
    v4.insert(v4.end(), own.GetBuffer().begin(), own.GetBuffer().end());
    std::unique_ptr<CDepalletizer> pOld(ReadRecordBytes<CDepalletizer>(v4, nullptr, true));
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->GetForm(), 3);
    EXPECT_EQ(pOld->GetDePalletCount(), 7);
    EXPECT_EQ(pOld->GetGroupNo(), 6);
    EXPECT_EQ(pOld->GetInputRotationAngle(), 90.0f);
    EXPECT_EQ(pOld->GetLastMarkMode(), 1);

    std::vector<std::uint8_t> newer = v4;
    newer[nAt] = 11;
    EXPECT_ANY_THROW(delete ReadRecordBytes<CDepalletizer>(newer, nullptr, true));
    ExpectCutRecordRefused<CDepalletizer>(full, 6);
}

// Every version the station reads, each field with a value of its own: what the station keeps
// of it is pinned by the fingerprint of the record it writes again, and a record of its own
// version is written back byte for byte.
TEST(CGLDePalletizingStation, EveryVersionOfTheRecordReadsAsItAlwaysDid)
{
    // By version, from 1.
    const std::uint64_t aDigests[] = {
        10349042707286125454ull, 579321148601082684ull,   1190788471622106313ull,
        4459744603416912741ull,  11019929275318236764ull, 2533742554366269709ull,
        16031689677970851362ull, 13831175315219881885ull, 3619522693074039085ull,
        10610536925370227052ull,
    };
    static_assert(std::size(aDigests) == 10);
    for (int v = 1; v <= 10; ++v)
    {
        SCOPED_TRACE(v);
        CNumberedStationRecord<CDepalletizer> record(v);
        record.Floats(); // speed
        record.Archive().WriteObject(nullptr);
        record.Archive().WriteObject(nullptr);
        if (v < 5)
            record.Ints(); // the element's form
        record.Ints(2);
        record.Value(0); // message lists
        record.Value(0);
        if (v >= 2)
        {
            record.Ints();
            record.Floats();
        }
        if (v >= 3)
        {
            record.Archive().WriteCount(0); // order records
            record.Archive().WriteObject(nullptr);
            record.Archive() << std::string("SPARE");
            record.Value(-1); // no next line
            record.Archive().WriteCount(0);
            record.Value(-1); // no next item
            record.Archive().WriteCount(0);
            record.Ints();
        }
        if (v >= 4)
            record.Ints();
        if (v >= 6)
            record.Ints(2);
        for (int n = 7; n <= 10; ++n)
            if (v >= n)
                record.Ints();
        const std::vector<std::uint8_t> bytes = record.Bytes();
        std::unique_ptr<CDepalletizer> p(ReadRecordBytes<CDepalletizer>(bytes, nullptr, true));
        ASSERT_NE(p, nullptr);
        const std::vector<std::uint8_t> again = WriteRecordBytes(p.get());
        if (v == 10)
        {
            EXPECT_EQ(again, bytes);
        }
        EXPECT_EQ(RecordDigest(again), aDigests[v - 1]);
    }
}

namespace
{
// A record's texts and first list, as the station reads an order record, its lines and items.
template <class T>
T* Record(std::initializer_list<std::string> texts, std::initializer_list<CObject*> list = {})
{
    auto* p = new T;
    std::size_t i = 0;
    for (const std::string& str : texts)
        p->m_aTexts[i++] = str;
    for (CObject* pChild : list)
        p->m_Lists[0].AddTail(pChild);
    return p;
}

// A pallet of loose goods "PL1" holding 30 pieces of P1 (12 to an outer case) on a station
// with an output stand-in, and an order record for it: line A (6 pieces in items of 2 and 4),
// an empty line, line B (3 pieces in one item).
struct COrderLine : CStationModel
{
    COrderLine()
    {
        pStation = AddTo<CDepalletizer>(m_doc, "DE_PALLETIZING_STATION_");
        pOut = AddTo<CRoomElement>(m_doc, "OUTPUT_", 1.0f);
        pStation->AttachOutputSection(pOut);
        pPallet = AddTo<CGLPalletOfBara>(m_doc, "PALLET_");
        pPallet->SetBarCode("PL1");
        auto* pStock = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        pStock->SetProductCode("P1");
        pStock->SetQuantity(30);
        pStock->SetInnerPieces(6);
        pStock->SetInnersPerOuter(2);
        pPallet->AddCartonToStore(pStock);
        pLineA = Record<CShkoDataListEntry>(
            {"P1", "6", ""}, {Record<CShkaSijiData>({"2"}), Record<CShkaSijiData>({"4"})});
        pLineB = Record<CShkoDataListEntry>({"P1", "3", ""}, {Record<CShkaSijiData>({"3"})});
        pStation->AddOrderRecord(Record<CShkoDataListEntry>(
            {"PL1"}, {pLineA, Record<CShkoDataListEntry>({"P1", "0"}), pLineB}));
    }
    std::vector<int> OutQuantities() const
    {
        std::vector<int> a;
        for (CGLElement* p : pOut->m_WorkList)
            a.push_back(dynamic_cast<CGLBoxOfCarton*>(p)->GetQuantity());
        return a;
    }
    CDepalletizer* pStation = nullptr;
    CRoomElement* pOut = nullptr;
    CGLPalletOfBara* pPallet = nullptr;
    CShkoDataListEntry* pLineA = nullptr;
    CShkoDataListEntry* pLineB = nullptr;
};
} // namespace

TEST(CGLDePalletizingStation, AnOrderRecordTakesItsItemsOffThePalletLineByLine)
{
    COrderLine line;
    CGLPallet* pPlain = line.Pallet();
    pPlain->SetBarCode("PL1");
    EXPECT_FALSE(line.pStation->BeginOrderRecord(pPlain)); // not a pallet of loose goods
    line.pPallet->SetBarCode("PL2");
    EXPECT_FALSE(line.pStation->BeginOrderRecord(line.pPallet)); // no record for it
    line.pPallet->SetBarCode("PL1");
    ASSERT_TRUE(line.pStation->BeginOrderRecord(line.pPallet));
    EXPECT_EQ(line.pStation->GetOrderRecordCount(), 0u);
    EXPECT_EQ(line.pStation->GetDePalletCount(), 9);

    EXPECT_TRUE(line.pStation->TakeNextOrderCarton(line.pPallet));
    EXPECT_EQ(line.pLineA->m_aTexts[2], "00002");
    // Saved in the middle of line A: the lines and items read back point into the record.
    CArchive out;
    out.WriteObject(line.pStation);
    CArchive in(out.GetBuffer());
    in.m_pElementDocument = &line.m_doc;
    std::unique_ptr<CDepalletizer> pBack(
        static_cast<CDepalletizer*>(in.ReadObject(RUNTIME_CLASS(CDepalletizer))));
    ASSERT_NE(pBack, nullptr);
    // The copy removes its deck and sections when it goes; the rest it read is the test's.
    std::vector<const CObject*> aTaken(pBack->m_WorkList.begin(), pBack->m_WorkList.end());
    aTaken.insert(aTaken.end(), {pBack.get(), pBack->GetInputSection(), pBack->GetOutputSection()});
    LeaveLoadedToTest(in, aTaken);
    CArchive again, first;
    again.WriteObject(pBack.get());
    first.WriteObject(line.pStation);
    EXPECT_EQ(again.GetBuffer(), first.GetBuffer());

    EXPECT_TRUE(line.pStation->TakeNextOrderCarton(line.pPallet));
    EXPECT_EQ(line.pLineA->m_aTexts[2], "00006");
    EXPECT_TRUE(line.pStation->TakeNextOrderCarton(line.pPallet)); // the empty line is skipped
    EXPECT_EQ(line.pLineB->m_aTexts[2], "00003");
    EXPECT_FALSE(line.pStation->TakeNextOrderCarton(line.pPallet));
    EXPECT_EQ(line.OutQuantities(), (std::vector<int>{2, 4, 3}));
    EXPECT_EQ(line.pStation->GetDePalletCounter(), 3);
    EXPECT_EQ(line.pStation->GetDePalletCount(), 3); // the count becomes what was taken
    EXPECT_EQ(line.pPallet->CountPackPieces(0), 21);
}

TEST(CGLDePalletizingStation, ACartonTheSectionRefusesGoesBackAndItsItemStaysNext)
{
    COrderLine line;
    ASSERT_TRUE(line.pStation->BeginOrderRecord(line.pPallet));
    line.pOut->m_bAccept = false;
    EXPECT_FALSE(line.pStation->TakeNextOrderCarton(line.pPallet));
    EXPECT_EQ(line.pPallet->CountPackPieces(0), 30);
    EXPECT_EQ(line.pLineA->m_aTexts[2], "");
    line.pOut->m_bAccept = true;
    EXPECT_TRUE(line.pStation->TakeNextOrderCarton(line.pPallet));
    EXPECT_EQ(line.OutQuantities(), (std::vector<int>{2}));

    // A record whose lines ask for nothing is refused.
    line.pPallet->SetBarCode("PL3");
    line.pStation->AddOrderRecord(
        Record<CShkoDataListEntry>({"PL3"}, {Record<CShkoDataListEntry>({"P1", "0"})}));
    EXPECT_FALSE(line.pStation->BeginOrderRecord(line.pPallet));
}

TEST(CGLDePalletizingStation, InPalletKeepingModeAHandedChildStaysOnThePalletUncounted)
{
    CDepalletLine line(2);
    line.m_doc.SetPalletKeepingMode(1);
    line.pStation->SetDePalletCount(1);
    // The pallet-last rule is not applied while children stay on the pallet: the child keeps the
    // mark it came with.
    line.pPallet->m_WorkList.back()->SetLoadMark2(1);
    line.pStation->AddBox(line.pPallet);
    line.Run(1.0);
    ASSERT_FALSE(line.pOut->m_WorkList.empty());
    EXPECT_EQ(line.pPallet->m_WorkList.size(), 2u);
    EXPECT_EQ(line.pStation->GetDePalletCounter(), 0);
    EXPECT_EQ(line.pOut->m_WorkList.front()->IsLoadMark2(), 1);
    // A box taken off the pallet by hand counts; deleting the pallet clears the section.
    line.pStation->CountTakenBox(line.pPallet->m_WorkList.back());
    EXPECT_EQ(line.pStation->GetDePalletCounter(), 1);
    const CElementList kept = line.pPallet->m_WorkList;
    line.m_doc.RemoveElement(line.pPallet, 1);
    for (CGLElement* p : kept)
        EXPECT_EQ(std::count(line.pOut->m_WorkList.begin(), line.pOut->m_WorkList.end(), p), 0);
}

// While children stay on their pallet, the pallet-last mark goes only to the child that empties
// the pallet when the station unloads it to the end (DePalletCount 0); with a count, nothing is
// counted off the pallet, so no child is its last.
TEST(CGLDePalletizingStation, InPalletKeepingModeOnlyTheChildThatEmptiesThePalletIsMarkedLast)
{
    struct SCase
    {
        int nCount, nBoxes, nLastMark;
    };
    for (const SCase& c : {SCase{0, 1, 1}, SCase{1, 2, 0}})
    {
        SCOPED_TRACE(c.nCount);
        CDepalletLine line(c.nBoxes);
        line.m_doc.SetPalletKeepingMode(1);
        line.pStation->SetDePalletCount(c.nCount);
        CGLElement* pLast = line.pPallet->m_WorkList.back();
        ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
        line.Run(1.0);
        ASSERT_FALSE(line.pOut->m_WorkList.empty());
        EXPECT_EQ(line.pOut->m_WorkList.front(), pLast);
        EXPECT_EQ(pLast->IsLoadMark2(), c.nLastMark);
        EXPECT_EQ(line.pPallet->GetWorkCount(), c.nBoxes);
        EXPECT_EQ(line.pStation->GetDePalletCounter(), 0);
        EXPECT_EQ(line.pPallet->GetLinkWord(), 1);
    }
}

// While the document hands loads over directly and keeps children on the pallet, a child the
// output section hands on is the one box taken off the pallet: it is counted, leaves the pallet,
// and the count reached lets the pallet go.
TEST(CGLDePalletizingStation, AChildItsOutputSectionHandsOnIsCountedAsTakenOffThePallet)
{
    CDepalletLine line(2, false);
    line.m_doc.GetRecord().m_nDocSetting = 1; // direct hand-over
    line.m_doc.SetPalletKeepingMode(1);
    auto* pOut =
        new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUTPUT_00001", 900, &line.m_doc, line.pStation);
    line.m_doc.AddElement(pOut, true);
    ASSERT_EQ(line.pStation->AttachOutputSection(pOut), 1);
    auto* pTaker = AddTo<CRoomElement>(line.m_doc, "ROOM_");
    pOut->SetNextDevice(pTaker);
    line.pStation->SetDePalletCount(1);
    CGLElement* pLast = line.pPallet->m_WorkList.back();
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    line.Run(4.0);
    ASSERT_EQ(pTaker->m_WorkList.size(), 1u);
    EXPECT_EQ(pTaker->m_WorkList.front(), pLast);
    EXPECT_EQ(std::count(line.pPallet->m_WorkList.begin(), line.pPallet->m_WorkList.end(), pLast),
              0);
    EXPECT_EQ(line.pPallet->CountRealChildren(), 1);
    ASSERT_EQ(line.pManager->m_Loads.size(), 1u) << "the count reached releases the pallet";
    EXPECT_EQ(line.pManager->m_Loads.front(), line.pPallet->GetName());
}

// While the document hands loads over directly and keeps children on the pallet, a child a
// worker takes off the output section by bar code is counted as taken off the pallet, as one
// handed on is; without the direct hand-over the station is not told.
TEST(CGLDePalletizingStation,
     AChildTakenOffItsOutputSectionByBarCodeIsCountedWhenHandedOverDirectly)
{
    for (const int nDirect : {1, 0})
    {
        SCOPED_TRACE(nDirect);
        CDepalletLine line(2, false);
        line.m_doc.GetRecord().m_nDocSetting = nDirect;
        line.m_doc.SetPalletKeepingMode(1);
        auto* pOut =
            new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUTPUT_00001", 900, &line.m_doc, line.pStation);
        line.m_doc.AddElement(pOut, true);
        ASSERT_EQ(line.pStation->AttachOutputSection(pOut), 1);
        line.pStation->SetDePalletCount(2);
        ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
        line.Run(1.0);
        CGLElement* pChild = pOut->GetHeldObject1();
        ASSERT_NE(pChild, nullptr);
        const int nCounted = line.pStation->GetDePalletCounter();
        CGLElement* pTaken = nullptr;
        ASSERT_EQ(pOut->FindWorkByBarCode(&pTaken, pChild->GetBarCode()), 1);
        EXPECT_EQ(pTaken, pChild);
        EXPECT_EQ(pOut->GetHeldObject1(), nullptr);
        EXPECT_EQ(line.pStation->GetDePalletCounter(), nCounted + nDirect);
        EXPECT_EQ(
            std::count(line.pPallet->m_WorkList.begin(), line.pPallet->m_WorkList.end(), pChild),
            1 - nDirect);
    }
}

// A pallet held on the deck and addressed to the station's input section takes the loads that
// section brings, each counted; while no pallet is held the section keeps its load.
TEST(CGLDePalletizingStation, AnInputSectionPutsItsLoadsOntoTheHeldPallet)
{
    CDepalletLine line(0);
    line.pStation->SetDePalletCount(-1);
    auto* pIn =
        new CGLInputSection(0.5f, 0.0f, 0.0f, "INPUT_00001", 901, &line.m_doc, line.pStation);
    line.m_doc.AddElement(pIn, true);
    ASSERT_EQ(line.pStation->AttachInputSection(pIn), 1);
    CGLBox* pBox = line.Box();
    ASSERT_EQ(pIn->AddBox(pBox), 1);
    line.Run(3.0);
    EXPECT_EQ(pBox->GetParentDevice(), pIn);
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    line.pPallet->SetDestination(pIn->GetName());
    line.Run(5.0);
    EXPECT_EQ(pBox->GetParentDevice(), line.pPallet);
    EXPECT_EQ(line.pStation->GetDePalletCounter(), 1);
}

namespace
{
class DePalletizingStationDefaults : public CPalletStationDefaultsTest
{
protected:
    const SSection kSection{"DePalletizingStation", {"127", "127", "255"}};
};
} // namespace

TEST(CGLDePalletizingStation, ThePropertyTableListsItsNamesInItsOrder)
{
    const char* const aNames[] = {
        "PositionX", "PositionY", "PositionZ", "RotationX", "RotationY",     "RotationZ",
        "Length",    "Height",    "Width",     "Power",     "Lock",          "Visible",
        "Color1R",   "Color1G",   "Color1B",   "Color2R",   "Color2G",       "Color2B",
        "Form",      "Layer",     "Arrow",     "GroupNo",   "DePalletCount", "InputRotation",
    };
    CDepalletizer station;
    EXPECT_EQ(JoinLines(PropertyNames(station)), JoinLines(aNames));
    // Each of the station's names reads its own field.
    station.SetArrow(0);
    station.SetGroupNo(4);
    station.SetDePalletCount(8);
    station.SetInputRotation(1);
    const char* const aValues[] = {
        "Arrow FALSE",
        "GroupNo 4",
        "DePalletCount 8",
        "InputRotation TRUE",
    };
    EXPECT_EQ(PropertyValues(station, {"Arrow", "GroupNo", "DePalletCount", "InputRotation"}),
              JoinLines(aValues));
}

TEST_F(DePalletizingStationDefaults, AFreshFileGetsEveryKeyAndAPresentOneIsRead)
{
    ExpectAFreshSection<CDepalletizer>(kSection);
    ExpectPresentKeysReadAndTheRestFilledIn<CDepalletizer>(
        kSection, &CDepalletizer::GetDePalletCount, &CDepalletizer::SetDePalletCount);
}

TEST(CGLDePalletizingStation, PeersGetAndSetItsValuesByName)
{
    CDepalletLine line(0, false);
    CStationPeer peer(line.pStation);
    line.pStation->SetDePalletCount(8);
    line.pStation->SetGroupNo(3);
    const std::string strGot = peer.Ask("GetValue", {{"DePalletCount", ""},
                                                     {"Speed", ""},
                                                     {"GroupNo", ""},
                                                     {"Power", ""},
                                                     {"ChildCount", ""},
                                                     {"InputRotation", ""},
                                                     {"EntrySpace", ""}});
    // The property names are no value names: they stay as asked.
    const char* const aGot[] = {
        "EntrySpace FLOAT 2.000000", "Speed FLOAT 0.000000",    "ChildCount INTEGER 0",
        "GroupNo VARIABLE ",         "DePalletCount INTEGER 8", "InputRotation VARIABLE ",
        "Power BOOL TRUE",
    };
    EXPECT_EQ(strGot, JoinLines(aGot));
    // What was taken leaves the answer; the unknown names are marked in place.
    const char* const aRefused[] = {
        "Arrow STRING UnknownParameter",
        "GroupNo STRING UnknownParameter",
    };
    EXPECT_EQ(peer.Ask("SetValue", {{"DePalletCount", "6"},
                                    {"Power", "FALSE"},
                                    {"Speed", "1.25"},
                                    {"GroupNo", "3"},
                                    {"Arrow", "TRUE"}}),
              JoinLines(aRefused));
    const char* const aAfter[] = {
        "Speed FLOAT 0.000000",
        "DePalletCount INTEGER 6",
        "Power BOOL FALSE",
    };
    EXPECT_EQ(peer.Ask("GetValue", {{"DePalletCount", ""}, {"Speed", ""}, {"Power", ""}}),
              JoinLines(aAfter));
}

// Typed values are applied as untyped ones are; without an unknown name nothing is answered.
TEST(CGLDePalletizingStation, SetValueAppliesTypedParametersToo)
{
    CDepalletLine line(0, false);
    CStationPeer peer(line.pStation);
    auto* pMessage = new CMessage;
    pMessage->SetCommand("SetValue");
    pMessage->SetOriginName("PARTNER");
    pMessage->SetSenderName("PARTNER");
    pMessage->SetIntParam("DePalletCount", 4);
    pMessage->SetDoubleParam("Speed", 0.75);
    pMessage->SetBoolParam("Power", 0);
    line.pStation->ExecuteCommand(pMessage);
    EXPECT_EQ(line.pStation->GetDePalletCount(), 4);
    EXPECT_FLOAT_EQ(line.pStation->GetConveyerSpeed(), 0.75f);
    EXPECT_TRUE(line.pStation->IsPowerOff());
    EXPECT_TRUE(peer.Partner().m_Received.empty());
}

// What a batch expression or an intelligent point reads of the station by name: a class
// property of that name first, then the named values; Speed is neither here.
TEST(CGLDePalletizingStation, ItsOwnValuesAreItsPropertiesFirstThenItsNamedValues)
{
    CDepalletLine line(0, false);
    line.pStation->SetDePalletCount(8);
    line.pStation->SetGroupNo(3);
    struct SCase
    {
        const char* pszName;
        int nKnown;
        double dValue;
    };
    const SCase aCases[] = {
        {"GroupNo", 1, 3.0},    {"DePalletCount", 1, 8.0}, {"Width", 1, 1.2},
        {"EntrySpace", 1, 2.0}, {"ChildCount", 1, 0.0},    {"Speed", 0, 0.0},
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
