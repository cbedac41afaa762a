#include "../../support/LoadedObjects.h"
#include "data/ParameterFile.h"
#include "devices/loads/PalletizingStation2.h"
#include "devices/loads/PartStore.h"
#include "elements/EditLocation.h"
#include "elements/TypeDefaults.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"
#include "tests/devices/loads/StationTestKit.h"
#include "tests/support/OpenedModel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
using CPalletizer2 = CGLPalletizingStation2;

// A station with its arrow, a room stand-in behind it and a job manager; steps of 0.1 s.
struct CStation2Line : CStationLine<CPalletizer2>
{
    CStation2Line() : CStationLine("PALLETIZING_STATION_", true)
    {
        pManager = JobManager(pStation, "JobRequestConnect1");
        pPallet = Pallet();
    }
    CTestJobManager* pManager = nullptr;
    CGLPallet* pPallet = nullptr;
};
} // namespace

TEST(CGLPalletizingStation2, PalletSettlesAtTheMiddleAndTakesLoadsThroughTheArrow)
{
    CStation2Line line;
    auto* pArrow = dynamic_cast<CGLEditLocationArrow*>(line.pStation->GetArrowElement());
    ASSERT_NE(pArrow, nullptr);
    EXPECT_EQ(pArrow->GetParentDevice(), line.pStation);
    EXPECT_EQ(pArrow->GetLocalY(), 0.5f);
    line.pStation->SetPalletizeCount(2);
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    line.Run(1.0); // 1 m/s: at the middle (1.0) after one second
    EXPECT_FLOAT_EQ(line.pPallet->GetLocalX(), 1.0f);
    EXPECT_EQ(pArrow->GetFreeRoom(nullptr, line.Box()), 0.0f); // still settling
    line.Run(2.1);
    ASSERT_EQ(line.pStation->IsPalletReady(), 1);
    EXPECT_GT(pArrow->GetFreeRoom(nullptr, line.Box()), 0.0f);
    ASSERT_EQ(pArrow->AddBox(line.Box()), 1);
    // A second load within the settle period waits; after 2 s it is taken.
    CGLBox* pSecond = line.Box();
    EXPECT_EQ(pArrow->AddBox(pSecond), 0);
    line.Run(1.0);
    EXPECT_EQ(pArrow->AddBox(pSecond), 0);
    line.Run(1.1);
    ASSERT_EQ(pArrow->AddBox(pSecond), 1);
    EXPECT_EQ(line.pPallet->GetReleaseMark(), 1); // the second completes it
    EXPECT_EQ(line.pManager->m_Loads, std::vector<std::string>{line.pPallet->GetName()});
    line.Run(2.0);
    ASSERT_EQ(line.pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(line.pStation->GetWaitingPallet(), nullptr);
}

TEST(CGLPalletizingStation2, ReleasedPalletRunsThroughAndMaxLoadsLimitsTheDeck)
{
    CStation2Line line;
    line.pStation->AddBox(line.pPallet);
    line.pPallet->SetReleaseMark(1);
    line.Run(2.5);
    EXPECT_EQ(line.pNext->m_WorkList.size(), 1u);

    CStation2Line full;
    full.pStation->SetMaxLoads(2);
    full.pNext->m_fRoom = 0.0f;
    CGLPallet* pA = full.Pallet();
    CGLPallet* pB = full.Pallet();
    pA->SetSize(0.6f, 0.6f, 0.15f);
    pB->SetSize(0.6f, 0.6f, 0.15f);
    ASSERT_EQ(full.pStation->AddBox(pA), 1);
    full.Run(1.0);
    ASSERT_EQ(full.pStation->AddBox(pB), 1);
    EXPECT_EQ(full.pStation->GetFreeRoom(nullptr, full.Pallet()), 0.0f);
}

TEST(CGLPalletizingStation2, FinishPalletAndTheWaitTimeoutNameTheArrow)
{
    CStation2Line line;
    auto* pWaitManager = line.JobManager(line.pStation, "JobRequestConnect2");
    line.pStation->FinishPallet(); // no waiting pallet: nothing
    EXPECT_TRUE(line.pManager->m_Loads.empty());
    line.pStation->SetWaitRequest(1);
    line.pStation->GetWaitTimer().Start();
    line.Run(60.5);
    ASSERT_EQ(pWaitManager->m_Loads.size(), 1u);
    EXPECT_EQ(pWaitManager->m_Loads[0], line.pStation->GetArrowElement()->GetName());
}

TEST(CGLPalletizingStation2, InputRotationIsNotWrapped)
{
    CStation2Line line;
    line.pStation->SetInputRotation(1);
    line.pStation->SetInputRotationAngle(270.0f);
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    EXPECT_FLOAT_EQ(line.pPallet->GetRotationZ(), 270.0f);
}

TEST(CGLPalletizingStation2, RecordRoundTripsAndRefusesANewerVersion)
{
    CStationModel model;
    auto* p = AddTo<CPalletizer2>(model.m_doc, "PALLETIZING_STATION_");
    p->SetMaxLoads(2);
    p->SetSideMarkMode(1);
    p->SetJobRequestGroup("G2");
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<CPalletizer2> pBack = ReadBackRecord(p, bytes);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetMaxLoads(), 2);
    EXPECT_EQ(pBack->GetSideMarkMode(), 1);
    EXPECT_EQ(pBack->GetJobRequestGroup(), "G2");
    ExpectCutRecordRefused<CPalletizer2>(bytes, 3);
}

// Every version of the station's own part, behind the palletizing station's part as it is
// written with no pallet on the deck (version 7), each field with a value of its own: what the
// station keeps of it is pinned by the fingerprint of the record it writes again, and a record of
// its own version comes back byte for byte.
TEST(CGLPalletizingStation2, EveryVersionOfTheRecordReadsAsItAlwaysDid)
{
    const auto fill = [](CNumberedStationRecord<CPalletizer2>& record, int v)
    {
        // The palletizing station: speed, sections, counts and settings, its timer and the last.
        record.Floats();
        record.None(2);
        record.Ints(3);
        record.Floats();
        record.Ints(5);
        record.Floats();
        CTimer().Serialize(record.Archive());
        record.Ints();
        // The station's own part: the settle timer, the ready mark and the settle time, then
        // the job-request group, the most loads and the side-mark mode.
        record.Value(v);
        CTimer().Serialize(record.Archive());
        record.Ints();
        record.Floats();
        if (v >= 2)
            record.Archive() << std::string("GROUP_7");
        for (int n = 3; n <= 4; ++n)
            if (v >= n)
                record.Ints();
    };
    // By version, from 1.
    const std::vector<std::uint64_t> aDigests = {
        7430363868924766684ull,
        1748558087565139606ull,
        15836610563405210629ull,
        2874804862443893821ull,
    };
    EXPECT_EQ(RewrittenDigestsByVersion<CPalletizer2>(7, 1, 4, fill), aDigests);
}

// Both of the station's lists, each name with its kind and the value of its own field.
TEST(CGLPalletizingStation2, ThePropertyListsNameTheirFieldsInTheirOrder)
{
    CPalletizer2 station;
    station.SetArrow(0);
    station.SetConveyerSpeed(1.5f);
    station.SetPalletizeCount(8);
    station.SetInputRotation(1);
    station.SetInputRotationAngle(45.0f);
    station.SetForm2(2);
    station.SetSpeed(0.75f);
    const char* const aClassList[] = {
        "PositionX length 0",
        "PositionY length 0",
        "PositionZ length 0",
        "RotationX float 0",
        "RotationY float 0",
        "RotationZ float 0",
        "Length length 2",
        "Height length 0.3",
        "Width length 1.2",
        "Power bool TRUE",
        "Lock bool FALSE",
        "Visible bool TRUE",
        "Color1R float 0.8",
        "Color1G float 0.8",
        "Color1B float 0.1",
        "Color2R float 0.7",
        "Color2G float 0.7",
        "Color2B float 0.7",
        "Form int 0",
        "Layer int 00000001",
        "Arrow bool FALSE",
        "Speed speed 1.5",
        "DePalletCount int 8",
        "InputRotation bool TRUE",
        "InputRotationAngle float 45",
    };
    EXPECT_EQ(ClassPropertyLines(station), JoinLines(aClassList));
    const char* const aShownList[] = {
        "Dimention group 2, 0.3, 1.2",
        "Position group 0, 0, 0",
        "Rotate group 0, 0, 0",
        "Color1 group 0.8, 0.8, 0.1",
        "Color2 group 0.7, 0.7, 0.7",
        "Speed speed 0.75",
        "Power bool TRUE",
        "Lock bool FALSE",
        "Visible bool TRUE",
        "Form int 0",
        "Form2 int 2",
        "Layer int 00000001",
        "Floor int 1",
        "Translucent group FALSE, 1",
        "Arrow bool FALSE",
    };
    EXPECT_EQ(ShownPropertyLines(station), JoinLines(aShownList));
}

TEST(CGLPalletizingStation2, ProfileSectionsOfTheStationsAndTheStore)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    std::filesystem::remove(strProfile);
    SetProfileFileName(strProfile);
    {
        // A missing file is created with the current values, each class in its own section.
        CGLPalletizingStation2 station;
        CGLPartStore store;
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    for (const char* psz : {"[PalletizingStation2]", "Speed=60", "DePalletCount=5", "Form_2=1",
                            "Arrow=TRUE", "[PartStore]", "Limit=FALSE", "Color_2_Blue=127"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    EXPECT_EQ(strText.find("[PalletizingStation]"), std::string::npos); // no section of the base
    // The speed first, then the first station's keys in their order.
    std::size_t nAt = strText.find("[PalletizingStation2]");
    for (const char* psz :
         {"\nSpeed=60.000000\r\n", "\nLength=", "\nHeight=", "\nWidth=", "\nDePalletCount=",
          "\nColor_1_Red=", "\nColor_1_Green=", "\nColor_1_Blue=", "\nColor_2_Red=",
          "\nColor_2_Green=", "\nColor_2_Blue=", "\nForm_1=", "\nForm_2=", "\nArrow="})
    {
        const std::size_t nNext = strText.find(psz, nAt);
        EXPECT_NE(nNext, std::string::npos) << psz << " after the key before it";
        if (nNext != std::string::npos)
            nAt = nNext;
    }
    file.close();
    folder.Write("qoremu.ini", "[PalletizingStation2]\nSpeed=30\nDePalletCount=3\nForm_2=3\n"
                               "[PartStore]\nLimit=TRUE\nHeight=2.5\n");
    CGLPalletizingStation2 station;
    EXPECT_FLOAT_EQ(station.GetSpeed(), 0.5f);
    EXPECT_EQ(station.GetPalletizeCount(), 3);
    EXPECT_EQ(station.GetForm2(), 2);
    CGLPartStore store;
    EXPECT_EQ(store.GetLimit(), 1);
    EXPECT_FLOAT_EQ(store.GetHeight(), 2.5f);
    SetProfileFileName("");
}

// What a load placed on the ready pallet completes, by the palletize count, the batch-mark mode
// and the marks the load brings: a completed pallet is released and its job requested.
TEST(CGLPalletizingStation2, ThePlacedLoadCompletesThePalletByCountAndMarks)
{
    struct SCase
    {
        const char* pszName;
        int nCount, nBatchMode, bBatchLast, bPalletLast;
        int nTaken, nReleased, nPalletBatchMark, nCountAfter;
        bool bFilling = false; // the load fills a limited pallet: the pallet reports itself full
    };
    const SCase aCases[] = {
        {"first of three", 3, 1, 0, 0, 1, 0, 0, 1},
        {"pallet-last mark", 3, 1, 0, 1, 1, 1, 0, 0},
        {"batch-last, mode 1", 3, 1, 1, 0, 1, 1, 0, 0},
        {"batch-last, mode 2", 3, 2, 1, 0, 1, 1, 1, 0},
        {"batch-last, mode 0 unread", 3, 0, 1, 0, 1, 0, 0, 1},
        {"count of one", 1, 1, 0, 0, 1, 1, 0, 0},
        {"count 0, pallet not full", 0, 1, 0, 0, 1, 0, 0, 0},
        {"count 0, pallet full", 0, 1, 0, 0, 1, 1, 0, 0, true},
        {"count 0, pallet-last mark", 0, 1, 0, 1, 1, 1, 0, 0},
        {"count 0, batch-last, mode 2", 0, 2, 1, 0, 1, 1, 1, 0},
        {"count -1", -1, 1, 0, 0, 1, 0, 0, 0},
        {"count -2", -2, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CStation2Line line;
        line.pStation->SetPalletizeCount(c.nCount);
        line.pStation->SetBatchMarkMode(c.nBatchMode);
        ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
        line.Run(3.1);
        ASSERT_EQ(line.pStation->IsPalletReady(), 1);
        if (c.bFilling)
            line.pPallet->SetLimit(1);
        // Over half the pallet each way and taller than it is high: no second load fits.
        CGLBox* pLoad = c.bFilling ? line.Box(0.6f, 0.6f, 2.0f) : line.Box();
        pLoad->SetLoadMark1(c.bBatchLast);
        pLoad->SetLoadMark2(c.bPalletLast);
        EXPECT_EQ(line.pStation->GetArrowElement()->AddBox(pLoad), c.nTaken);
        EXPECT_EQ(line.pPallet->GetReleaseMark(), c.nReleased);
        EXPECT_EQ(line.pManager->m_Loads.size(), static_cast<std::size_t>(c.nReleased));
        EXPECT_EQ(line.pPallet->IsLoadMark1(), c.nPalletBatchMark);
        EXPECT_EQ(line.pStation->GetPalletizedCount(), c.nCountAfter);
        EXPECT_EQ(line.pStation->IsPalletReady(), c.nTaken != 0 ? 0 : 1);
        if (c.nReleased != 0)
        {
            EXPECT_EQ(pLoad->IsLoadMark1(), 0);
            EXPECT_EQ(pLoad->IsLoadMark2(), 0);
        }
    }
}

// The arrow the station makes stands half a metre beside the deck at its height, turned to point
// away from it; dragged elsewhere it turns again by where it stands.
TEST(CGLPalletizingStation2, ItsArrowStandsBesideTheDeckAndTurnsByWhereItIsMoved)
{
    CStationModel model;
    ASSERT_TRUE(model.m_doc.OnCreationCommand(33726));
    model.m_doc.ExecutePlacement(); // the click that places it
    CElementList stations;
    model.m_doc.GetElementsOfClass(stations, RUNTIME_CLASS(CPalletizer2));
    ASSERT_EQ(stations.size(), 1u);
    auto* pStation = static_cast<CPalletizer2*>(stations.front());
    EXPECT_EQ(pStation->GetName().rfind("PALLETIZING_STATION_", 0), 0u) << pStation->GetName();
    auto* pArrow = dynamic_cast<CGLEditLocationArrow*>(pStation->GetArrowElement());
    ASSERT_NE(pArrow, nullptr);
    EXPECT_EQ(pArrow->GetName().rfind("EDIT_IN_ARROW_", 0), 0u) << pArrow->GetName();
    EXPECT_EQ(model.m_doc.FindElement(pArrow->GetName()), pArrow);
    EXPECT_EQ(pArrow->GetParentDevice(), pStation);
    EXPECT_FLOAT_EQ(pArrow->GetLength(), 0.5f);
    EXPECT_FLOAT_EQ(pArrow->GetWidth(), 0.3f);
    EXPECT_FLOAT_EQ(pArrow->GetHeight(), 0.06f);
    EXPECT_FLOAT_EQ(pArrow->GetColor1R(), 0.0f);
    EXPECT_FLOAT_EQ(pArrow->GetColor1G(), 0.2f);
    EXPECT_FLOAT_EQ(pArrow->GetColor1B(), 0.8f);
    EXPECT_EQ(pArrow->GetLock(), 0);
    EXPECT_EQ(pArrow->GetVisible(), 1);
    struct SCase
    {
        float x, s;       // where the arrow stands on the station
        float fRotationZ; // degrees
    };
    const SCase aCases[] = {
        {0.0f, 0.5f, 90.0f}, // as made
        {0.0f, -0.5f, -90.0f},  {1.0f, 1.0f, 135.0f}, {1.0f, -1.0f, -135.0f},
        {-1.0f, -1.0f, -45.0f}, {-1.0f, 1.0f, 45.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.s);
        pArrow->MoveBy(c.x - pArrow->GetLocalX(), 0.0f, c.s - pArrow->GetLocalY());
        ASSERT_FLOAT_EQ(pArrow->GetLocalX(), c.x);
        ASSERT_FLOAT_EQ(pArrow->GetLocalY(), c.s);
        EXPECT_NEAR(pArrow->GetLocalRotationZ(), c.fRotationZ, 1e-3);
        EXPECT_FLOAT_EQ(pArrow->m_fPositionZ, 0.3f); // the station's height
    }
}

// The settle period after a placed load is counted in the steps the pallet stands, also in a
// model saved and opened again in the middle of it: a load offered 1.9 s after the last one is
// refused, one offered at 2 s is taken, and the copy's pallet takes it as the unsaved one does.
TEST(CGLPalletizingStation2, TheSettlePeriodGoesOnInAModelSavedMidway)
{
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "saved and opened again" : "unsaved");
        CStationModel model;
        CQoremuDoc& doc = model.m_doc;
        auto* pStation = AddTo<CPalletizer2>(doc, "PALLETIZING_STATION_");
        std::vector<std::string> names;
        pStation->GetCreatedNames(names);
        pStation->SetPalletizeCount(3);
        auto* pPallet = AddTo<CGLPallet>(doc, "PALLET_");
        ASSERT_EQ(pStation->AddBox(pPallet), 1);
        for (int i = 0; i < 40; ++i)
            doc.SimulationStep();
        ASSERT_EQ(pStation->IsPalletReady(), 1);
        ASSERT_EQ(pStation->GetArrowElement()->AddBox(model.Box()), 1);
        const std::string strNext = model.Box()->GetName();
        for (int i = 0; i < 10; ++i)
            doc.SimulationStep();
        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        if (bReopen)
            opened.StartSimulation();
        auto* pOn = dynamic_cast<CPalletizer2*>(pRun->FindElement(pStation->GetName()));
        ASSERT_NE(pOn, nullptr);
        ASSERT_NE(pOn->GetArrowElement(), nullptr);
        CGLElement* pPalletOn = pRun->FindElement(pPallet->GetName());
        ASSERT_NE(pPalletOn, nullptr);
        EXPECT_FLOAT_EQ(pPalletOn->GetLocalX(), 1.0f);
        CGLElement* pLoad = pRun->FindElement(strNext);
        ASSERT_NE(pLoad, nullptr);
        for (int i = 0; i < 9; ++i)
            pRun->SimulationStep();
        EXPECT_EQ(pOn->GetArrowElement()->AddBox(pLoad), 0) << "1.9 s after the last load";
        pRun->SimulationStep();
        EXPECT_EQ(pOn->GetWaitingPallet(), pPalletOn);
        EXPECT_EQ(pOn->GetArrowElement()->AddBox(pLoad), 1) << "2 s after the last load";
        EXPECT_EQ(pLoad->GetParentDevice(), pPalletOn);
        EXPECT_EQ(pOn->GetPalletizedCount(), 2);
        if (bReopen)
            opened.CloseDocument();
    }
}

// The user deletes the waiting pallet in a run: the arrow then has no room and refuses loads;
// deleting the arrow leaves the station without one until the next run reset makes a new one.
TEST(CGLPalletizingStation2, DeletingTheWaitingPalletOrTheArrowIsForgotten)
{
    CStation2Line line;
    ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
    line.Run(3.1);
    ASSERT_EQ(line.pStation->GetWaitingPallet(), line.pPallet);
    line.m_doc.ClearSelection();
    line.m_doc.SelectElement(line.pPallet);
    line.m_doc.OnDelete();
    line.Run(0.1); // a run removes it after the step
    EXPECT_EQ(line.pStation->GetWaitingPallet(), nullptr);
    EXPECT_TRUE(line.pStation->m_WorkList.empty());
    CGLElement* pArrow = line.pStation->GetArrowElement();
    ASSERT_NE(pArrow, nullptr);
    EXPECT_EQ(pArrow->GetFreeRoom(nullptr, line.Box()), 0.0f);
    EXPECT_EQ(pArrow->AddBox(line.Box()), 0);
    line.Run(1.0);

    const std::string strOld = pArrow->GetName();
    line.m_doc.ClearSelection();
    line.m_doc.SelectElement(pArrow);
    line.m_doc.OnDelete();
    line.Run(0.1);
    EXPECT_EQ(line.pStation->GetArrowElement(), nullptr);
    line.Run(1.0);
    ASSERT_EQ(line.pStation->ResetForRun(), 1);
    CGLElement* pNew = line.pStation->GetArrowElement();
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetName().rfind("EDIT_IN_ARROW_", 0), 0u) << pNew->GetName();
    EXPECT_EQ(line.m_doc.FindElement(pNew->GetName()), pNew);
    EXPECT_EQ(pNew->GetParentDevice(), line.pStation);
}

// Device parameters loaded from a file that give the station another height: its arrow stands at
// the new height and keeps pointing away from the deck, as after any change of the station.
TEST(CGLPalletizingStation2, ItsArrowFollowsAHeightLoadedFromADeviceParameterFile)
{
    CTempFolder folder;
    const std::string strPath = folder.Write("parameters.xml", "");
    CStationModel model;
    ASSERT_TRUE(model.m_doc.OnCreationCommand(33726));
    model.m_doc.ExecutePlacement();
    CElementList stations;
    model.m_doc.GetElementsOfClass(stations, RUNTIME_CLASS(CPalletizer2));
    ASSERT_EQ(stations.size(), 1u);
    auto* pStation = static_cast<CPalletizer2*>(stations.front());
    CGLElement* pArrow = pStation->GetArrowElement();
    ASSERT_NE(pArrow, nullptr);
    ASSERT_FLOAT_EQ(pArrow->m_fPositionZ, 0.3f);
    pStation->SetHeight(0.5f);
    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(pStation);
    ASSERT_TRUE(SaveModelDeviceParameters(model.m_doc, strPath));
    pStation->SetHeight(0.3f);
    ASSERT_TRUE(LoadModelDeviceParameters(model.m_doc, strPath));
    ASSERT_FLOAT_EQ(pStation->GetHeight(), 0.5f);
    EXPECT_FLOAT_EQ(pArrow->m_fPositionZ, 0.5f);
    EXPECT_NEAR(pArrow->GetLocalRotationZ(), 90.0f, 1e-3);
}

// A released pallet runs over the deck without stopping: its arrival is traced (kind 1), a next
// element that refuses it leaves it in its place short of the deck's end, and once taken its
// delivery is traced (kind 28), each with the pallet's name and bar code.
TEST(CGLPalletizingStation2, AReleasedPalletIsTracedArrivingAndDeliveredAndWaitsForItsTaker)
{
    // A document with a trace window open: only then are trace texts built.
    class CTracingDoc : public CQoremuDoc
    {
    public:
        bool IsTraceListening() const override { return true; }
        void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                        const CGLElement* pElement) override
        {
            m_Lines.push_back(std::to_string(nSeverity) + " " + std::to_string(nKind) + " " +
                              strText + (pElement != nullptr ? " @" + pElement->GetName() : ""));
        }
        std::vector<std::string> m_Lines;
    } doc;
    PrepareRun(doc, 0.1, 0.1);
    auto* pStation = AddTo<CPalletizer2>(doc, "PALLETIZING_STATION_");
    auto* pNext = AddTo<CRoomElement>(doc, "ROOM_", 2.0f);
    pStation->SetNextDevice(pNext);
    pNext->m_bAccept = false;
    auto* pPallet = AddTo<CGLPallet>(doc, "PALLET_");
    pPallet->SetBarCode("BC1");
    ASSERT_EQ(pStation->AddBox(pPallet), 1);
    pPallet->SetReleaseMark(1);
    const std::string strAt = " @" + pStation->GetName();
    const std::string strName = pPallet->GetName();
    EXPECT_EQ(doc.m_Lines, std::vector<std::string>{"0 1 " + strName +
                                                    " arrived at here. Barcode is BC1." + strAt});
    for (int i = 0; i < 30; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pStation->GetWaitingPallet(), nullptr);
    ASSERT_EQ(pStation->m_WorkList.size(), 1u);
    EXPECT_GT(pPallet->GetLocalX(), 1.85f) << "run on past the middle";
    EXPECT_LT(pPallet->GetLocalX(), 2.0f) << "kept short of the end while refused";
    EXPECT_EQ(doc.m_Lines.size(), 1u);
    pNext->m_bAccept = true;
    doc.SimulationStep();
    EXPECT_TRUE(pStation->m_WorkList.empty());
    EXPECT_EQ(pNext->m_WorkList, (CElementList{pPallet}));
    ASSERT_EQ(doc.m_Lines.size(), 2u);
    EXPECT_EQ(doc.m_Lines.back(), "0 28 " + strName + " is delivered. Barcode is BC1." + strAt);
}

// Each pallet stands a full settle period of its own at the middle before it takes a load: one
// queued behind a pallet being filled, once that one has run on, and one arriving after a run
// reset that came while a pallet stood ready.
TEST(CGLPalletizingStation2, EachPalletSettlesTwoSecondsOfItsOwnAtTheMiddle)
{
    for (const bool bReset : {false, true})
    {
        SCOPED_TRACE(bReset ? "after a run reset" : "queued behind a filled pallet");
        CStation2Line line;
        line.pStation->SetPalletizeCount(1);
        line.pPallet->SetSize(0.8f, 0.8f, 0.15f);
        ASSERT_EQ(line.pStation->AddBox(line.pPallet), 1);
        line.Run(1.0); // at the middle
        CGLPallet* pNext = line.Pallet();
        pNext->SetSize(0.8f, 0.8f, 0.15f);
        if (!bReset)
        {
            ASSERT_EQ(line.pStation->AddBox(pNext), 1); // queues behind it
        }
        line.Run(2.2);
        ASSERT_EQ(line.pStation->IsPalletReady(), 1);
        if (bReset)
        {
            line.m_doc.OnSimulationReset();
            EXPECT_EQ(line.pStation->IsPalletReady(), 0);
            EXPECT_EQ(line.pStation->GetWaitingPallet(), nullptr);
            ASSERT_EQ(line.pStation->AddBox(pNext), 1);
        }
        else
        {
            ASSERT_EQ(line.pStation->GetArrowElement()->AddBox(line.Box()), 1);
            ASSERT_EQ(line.pPallet->GetReleaseMark(), 1); // it runs on
        }
        int nSteps = 0;
        while (pNext->GetLocalX() < 1.0f && nSteps++ < 30)
            line.Run(0.1);
        ASSERT_FLOAT_EQ(pNext->GetLocalX(), 1.0f);
        // The step that brought it to the middle counts: 19 more make 2 s.
        CGLBox* pLoad = line.Box();
        for (int i = 0; i < 18; ++i)
        {
            line.Run(0.1);
            ASSERT_EQ(line.pStation->GetArrowElement()->AddBox(pLoad), 0) << i;
        }
        line.Run(0.1);
        EXPECT_EQ(line.pStation->GetWaitingPallet(), pNext);
        EXPECT_EQ(line.pStation->GetArrowElement()->AddBox(pLoad), 1);
        EXPECT_EQ(pLoad->GetParentDevice(), pNext);
    }
}

// A model saved while a pallet stands ready at the middle opens with it still ready: the next load
// delivered to the arrow goes onto that pallet at once, before any step, and counts as its first.
TEST(CGLPalletizingStation2, APalletSavedReadyTakesTheNextLoadAtOnceWhenOpened)
{
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "saved and opened again" : "unsaved");
        CStationModel model;
        CQoremuDoc& doc = model.m_doc;
        auto* pStation = AddTo<CPalletizer2>(doc, "PALLETIZING_STATION_");
        std::vector<std::string> names;
        pStation->GetCreatedNames(names);
        pStation->SetPalletizeCount(2);
        auto* pPallet = AddTo<CGLPallet>(doc, "PALLET_");
        ASSERT_EQ(pStation->AddBox(pPallet), 1);
        for (int i = 0; i < 31; ++i) // 1 s to the middle, 2 s standing there
            doc.SimulationStep();
        ASSERT_EQ(pStation->IsPalletReady(), 1);
        const std::string strLoad = model.Box()->GetName();
        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        auto* pOn = dynamic_cast<CPalletizer2*>(pRun->FindElement(pStation->GetName()));
        ASSERT_NE(pOn, nullptr);
        ASSERT_NE(pOn->GetArrowElement(), nullptr);
        CGLElement* pPalletOn = pRun->FindElement(pPallet->GetName());
        CGLElement* pLoad = pRun->FindElement(strLoad);
        ASSERT_NE(pLoad, nullptr);
        EXPECT_EQ(pOn->IsPalletReady(), 1);
        EXPECT_EQ(pOn->GetWaitingPallet(), pPalletOn);
        EXPECT_EQ(pOn->GetArrowElement()->AddBox(pLoad), 1);
        EXPECT_EQ(pLoad->GetParentDevice(), pPalletOn);
        EXPECT_EQ(pOn->GetPalletizedCount(), 1);
        EXPECT_EQ(pOn->IsPalletReady(), 0); // it settles again
        if (bReopen)
            opened.CloseDocument();
    }
}
