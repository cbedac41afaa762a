#include "control/GLIOSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/cranes/GLElevator3.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A floor station as the in/out section class will make it: one place, 1 m long, and a load
// that may wait for the lift, handed over while an empty platform stands at it.
class CLoopStation : public CGLIOSection
{
public:
    CLoopStation()
    {
        m_fLength = 1.0f;
        m_fHeight = 0.5f;
    }
    float GetActionTime(CGLElement* /*pLift*/, CGLElement* /*pLoad*/) override
    {
        return m_pWaiting != nullptr ? 0.0f : m_fLength;
    }
    void Offer(CGLElevator3* pLift)
    {
        if (m_pWaiting != nullptr && pLift->GetActionTime(this, m_pWaiting) == 1.0f &&
            pLift->AddBoxFromStation(m_pWaiting))
            m_pWaiting = nullptr;
    }
    void SetProcessTime(float f) { m_fCycleTime = f; }
    int AcceptOutputLoad(CGLElement* pLoad) override
    {
        return m_bRefuse ? 0 : CGLIOSection::AcceptOutputLoad(pLoad);
    }
    CGLElement* m_pWaiting = nullptr;
    bool m_bRefuse = false;
};

// A document on floors 3 m apart with one circulating elevator of four platforms.
class Elevator3Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_doc.SetFloorElevations({0.0, 3.0, 6.0});
        m_pLift = Add(new CGLElevator3, "ELEVATOR_");
        m_pLift->OnPlaced();
    }
    template <class T> T* Add(T* p, const std::string& strPrefix)
    {
        int nId = 0;
        p->m_strName = m_doc.NewElementName(strPrefix, &nId);
        p->m_nId = nId;
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    CLoopStation* Station()
    {
        auto* p = Add(new CLoopStation, "IOSECTION_");
        EXPECT_TRUE(m_pLift->AttachIOSection(p));
        return p;
    }
    CGLElement* Box(CGLElement* pAt, const std::string& strDestination, float fLength = 0.4f)
    {
        CGLElement* pBox = m_doc.CreateBox();
        pBox->m_fLength = fLength;
        pBox->SetDestination(strDestination);
        pBox->SetParentDevice(pAt);
        return pBox;
    }
    // Steps until the condition holds (true) or the step budget runs out (false).
    template <class F> bool StepUntil(F bDone, int nSteps = 2000)
    {
        for (int i = 0; i < nSteps; ++i)
        {
            if (bDone())
                return true;
            m_pLift->TransferStep(0.05f, 0, nullptr);
            for (CLoopStation* p : m_Offering)
                p->Offer(m_pLift);
        }
        return bDone();
    }
    CQoremuDoc m_doc;
    CGLElevator3* m_pLift = nullptr;
    std::vector<CLoopStation*> m_Offering;
};
// A circulating elevator placed by its creation command on three floors 3 m apart, with two
// in/out sections attached (the first on the rising side, the second on the falling side); null
// when either does not take its place.
CGLElevator3* PlaceLoopWithTwoStations(CQoremuDoc& doc, CGLIOSection*& pIn, CGLIOSection*& pOut)
{
    doc.SetFloorElevations({0.0, 3.0, 6.0});
    if (!doc.OnCreationCommand(33228))
        return nullptr;
    doc.ExecutePlacement();
    auto* pLift = dynamic_cast<CGLElevator3*>(doc.GetElements().front());
    if (pLift == nullptr)
        return nullptr;
    CGLIOSection* aStation[2] = {};
    for (CGLIOSection*& p : aStation)
    {
        p = new CGLIOSection;
        int nId = 0;
        p->m_strName = doc.NewElementName("IOSECTION_", &nId);
        p->m_nId = nId;
        p->m_fLength = 1.0f;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        if (!pLift->AttachIOSection(p))
            return nullptr;
    }
    pIn = aStation[0];
    pOut = aStation[1];
    return pLift;
}

// A box of 0.4 m on the rising-side station for the falling-side station, set 1 m up with a
// cycle of 2 s, and the run started in steps of 0.05 s; null when the station refuses the box.
CGLElement* StartBoxToTheFallingSide(CQoremuDoc& doc, CGLIOSection* pIn, CGLIOSection* pOut)
{
    pOut->m_fPositionZ = 1.0f;
    pOut->SetCycleTime(2.0f);
    CGLElement* pBox = doc.CreateBox();
    pBox->m_fLength = 0.4f;
    pBox->SetDestination(pOut->m_strName);
    if (!pIn->AddBox(pBox))
        return nullptr;
    doc.SetFixedStep(0.05);
    doc.StartSimulation();
    return pBox;
}
} // namespace

TEST(Elevator3Placing, FloorBandComesFromTheDocumentsFloors)
{
    struct Case
    {
        std::vector<double> floors;
        float fBand;
    };
    // Placed as the user places one: the elevator's creation command, then the click.
    for (const Case& c :
         {Case{{0.0, 3.5}, 3.5f}, Case{{0.0}, 3.0f}, Case{{}, 3.0f}, Case{{0.0, 2.4, 4.8}, 2.4f}})
    {
        CQoremuDoc doc;
        doc.SetFloorElevations(c.floors);
        ASSERT_TRUE(doc.OnCreationCommand(33228));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* pLift = dynamic_cast<CGLElevator3*>(doc.GetElements().front());
        ASSERT_NE(pLift, nullptr);
        EXPECT_FLOAT_EQ(pLift->GetHeightPer1Floor(), c.fBand);
        doc.CloseDocument();
    }
}

TEST_F(Elevator3Test, StationsFillRisingAndFallingRowsFloorByFloor)
{
    std::vector<CLoopStation*> stations;
    for (int i = 0; i < 4; ++i)
        stations.push_back(Station());
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(m_pLift->GetStation(r, 0), stations[static_cast<std::size_t>(r)]) << r;
    EXPECT_FLOAT_EQ(stations[2]->m_fPositionZ, 3.0f);
    // Half of 1 m + 1.3 m + 0.8 m - 0.075 m + 0.25 m out from the loop's middle, rising side
    // before it, falling side behind.
    EXPECT_FLOAT_EQ(stations[0]->m_fPositionY, -1.6375f);
    EXPECT_FLOAT_EQ(stations[1]->m_fPositionY, 1.6375f);
    EXPECT_FLOAT_EQ(stations[3]->GetLocalX(), 0.0f);
    auto* pFifth = Add(new CLoopStation, "IOSECTION_");
    EXPECT_FALSE(m_pLift->AttachIOSection(pFifth));
    EXPECT_FALSE(m_pLift->AttachIOSection(Add(new CGLOutputSection, "OUTPUT_SECTION_")));
    EXPECT_EQ(m_pLift->GetEvenStations(), 2);
    EXPECT_EQ(m_pLift->GetOddStations(), 2);

    // Moved up a floor band, a station is filed on its new floor's row of the same side.
    stations[0]->m_fPositionZ = 3.2f;
    m_pLift->FileStations();
    EXPECT_EQ(m_pLift->GetStation(2, 0), stations[2]);
    EXPECT_EQ(m_pLift->GetStation(2, 1), stations[0]);
    EXPECT_EQ(m_pLift->GetStation(0, 0), nullptr);

    // Fewer floors take the upper stations out of the model (and delete them: their names are
    // taken first).
    const std::string strThird = stations[2]->m_strName, strFourth = stations[3]->m_strName;
    m_pLift->SetNumOfFloors(1);
    EXPECT_EQ(m_pLift->GetNumOfFloors(), 1);
    EXPECT_EQ(m_doc.FindElementByName(strThird), nullptr);
    EXPECT_EQ(m_doc.FindElementByName(strFourth), nullptr);
    EXPECT_EQ(m_pLift->GetStation(1, 0), stations[1]);
}

// The user's way: the elevator selected, its in/out section command run once per station. Two
// floors take four stations, one per row in turn (rising, falling, rising, falling); the fifth is
// refused and leaves the model again.
TEST(Elevator3Placing, TheInOutSectionCommandFillsTheRowsInTurnAndRefusesTheFifth)
{
    CQoremuDoc doc;
    doc.SetFloorElevations({0.0, 3.0});
    ASSERT_TRUE(doc.OnCreationCommand(33228));
    doc.ExecutePlacement();
    auto* pLift = dynamic_cast<CGLElevator3*>(doc.GetElements().front());
    ASSERT_NE(pLift, nullptr);
    std::vector<CGLElement*> added;
    for (int i = 0; i < 5; ++i)
    {
        doc.SelectElement(pLift);
        const CElementList before = doc.GetElements();
        ASSERT_TRUE(doc.OnCreationCommand(33116));
        for (CGLElement* p : doc.GetElements())
            if (std::find(before.begin(), before.end(), p) == before.end())
                added.push_back(p);
    }
    ASSERT_EQ(added.size(), 4u) << "the fifth section leaves the model";
    for (int r = 0; r < 4; ++r)
    {
        SCOPED_TRACE(r);
        CGLElement* p = added[static_cast<std::size_t>(r)];
        EXPECT_EQ(pLift->GetStation(r, 0), p);
        EXPECT_EQ(p->GetParentDevice(), pLift);
        EXPECT_FLOAT_EQ(p->m_fPositionZ, static_cast<float>(r / 2) * 3.0f);
        // Out from the loop's middle by half of the section's length + 1.3 + 0.8 - 0.075 + 0.25:
        // before the loop on the rising side, behind it on the falling side.
        const float d = p->m_fLength + 1.3f + 0.8f - 0.075f + 0.25f;
        EXPECT_FLOAT_EQ(p->m_fPositionY, (r % 2 == 0 ? -d : d) / 2.0f);
    }
    EXPECT_EQ(pLift->GetEvenStations(), 2);
    EXPECT_EQ(pLift->GetOddStations(), 2);
    doc.CloseDocument();
}

TEST(Elevator3Filing, EveryFloorOfATallFrameGetsItsOwnPairOfStations)
{
    // Floor bands whose multiples divide back to just under a whole floor in float.
    for (float fBand : {3.0f, 3.6f, 3.1f, 1.8f})
    {
        SCOPED_TRACE(fBand);
        CQoremuDoc doc;
        auto* pLift = new CGLElevator3;
        pLift->m_strName = "ELEVATOR_1";
        pLift->SetDocument(&doc);
        doc.AddElement(pLift, true);
        pLift->SetCraneHeight(20.0f);
        pLift->SetHeightPer1Floor(fBand);
        pLift->SetNumOfFloors(5);
        std::vector<CLoopStation*> stations;
        for (int i = 0; i < 11; ++i)
        {
            auto* p = new CLoopStation;
            p->m_strName = "IOSECTION_" + std::to_string(i + 1);
            p->SetDocument(&doc);
            doc.AddElement(p, true);
            stations.push_back(p);
            // Five floors take five stations on each side.
            EXPECT_EQ(pLift->AttachIOSection(p), i < 10 ? 1 : 0) << i;
        }
        pLift->TransferStep(0.05f, 0, nullptr);
        // Rising row 2m and falling row 2m + 1 each hold the station placed on floor m.
        for (int r = 0; r < 10; ++r)
        {
            SCOPED_TRACE(r);
            EXPECT_EQ(pLift->GetStation(r, 0), stations[static_cast<std::size_t>(r)]);
            EXPECT_EQ(pLift->GetStation(r, 1), nullptr);
            EXPECT_FLOAT_EQ(pLift->GetStationHeight(r, 0), static_cast<float>(r / 2) * fBand);
        }
        doc.CloseDocument();
    }
}

TEST_F(Elevator3Test, PlatformSizesSetTheElementsAndTheFrameLimitsTheFloors)
{
    m_pLift->SetPlatformWidth(1.1f);
    m_pLift->SetPlatformLength(0.8f);
    EXPECT_FLOAT_EQ(m_pLift->m_fWidth, 1.0f);
    EXPECT_FLOAT_EQ(m_pLift->m_fLength, 1.6f);
    m_pLift->SetCraneHeight(4.5f);
    EXPECT_FLOAT_EQ(m_pLift->m_fHeight, 4.5f);
    m_pLift->SetNumOfFloors(3);
    m_pLift->SetHeightPer1Floor(3.0f); // floor 2 at 6.15 m stands above the 4.5 m frame
    EXPECT_EQ(m_pLift->GetNumOfFloors(), 2);
}

TEST_F(Elevator3Test, AnIdleLoopCirculatesUntilAPlatformReachesAStation)
{
    Station();
    m_pLift->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_CIRCULATING);
    EXPECT_EQ(m_pLift->IsReadyForLoad(), 0);
    // The station stands at 0 m: platform 0 leaves it at once; platform 3 comes up to it.
    ASSERT_TRUE(
        StepUntil([&] { return m_pLift->GetCirculationMode() == CGLElevator3::MODE_STOPPED; }));
    const int p = m_pLift->GetStopPlatform(0, 0);
    EXPECT_GE(p, 0);
    for (int i = 0; i < 50; ++i)
        m_pLift->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    EXPECT_EQ(m_pLift->IsReadyForLoad(), 1);
    EXPECT_FLOAT_EQ(m_pLift->GetActionTime(m_pLift->GetStation(0, 0), nullptr), 1.0f);
}

TEST_F(Elevator3Test, AWaitingLoadReleasesTheRestingLoopAndARisingPlatformFetchesIt)
{
    CLoopStation* pFloor1 = Station(); // rising, 0 m
    Station();                         // falling, floor 1
    CLoopStation* pFloor2 = Station(); // rising, 3 m
    ASSERT_EQ(m_pLift->GetStation(2, 0), pFloor2);
    // The empty loop rests at the first station a platform reaches.
    ASSERT_TRUE(
        StepUntil([&] { return m_pLift->GetCirculationMode() == CGLElevator3::MODE_STOPPED; }));
    CLoopStation* pWaiting = m_pLift->GetStopPlatform(2, 0) >= 0 ? pFloor1 : pFloor2;
    const int nRow = pWaiting == pFloor1 ? 0 : 2;
    ASSERT_LT(m_pLift->GetStopPlatform(nRow, 0), 0);
    pWaiting->m_pWaiting = Box(pWaiting, "NOWHERE");
    m_pLift->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pLift->CountStops(), 0) << "the resting stop is released";
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_CIRCULATING);
    // An empty platform rising past the waiting station stops there and takes the load.
    int nAt = -1;
    ASSERT_TRUE(StepUntil(
        [&]
        {
            nAt = m_pLift->GetStopPlatform(nRow, 0);
            return nAt >= 0;
        }));
    int nRun = -1;
    m_pLift->LoopHeight(m_pLift->PlatformLoopCoordinate(nAt), &nRun, nullptr);
    EXPECT_EQ(nRun, CGLElevator3::RUN_RISING);
    EXPECT_EQ(m_pLift->GetPlatformLoad(nAt), nullptr);
    CGLElement* pBox = pWaiting->m_pWaiting;
    pWaiting->Offer(m_pLift);
    EXPECT_EQ(pWaiting->m_pWaiting, nullptr);
    EXPECT_EQ(m_pLift->GetPlatformLoad(nAt), pBox);
    EXPECT_EQ(m_pLift->GetLoadsOnBoard(), 1);
}

TEST_F(Elevator3Test, ALoopStoppedAtAFloorTheFrameNoLongerReachesMovesOn)
{
    CLoopStation* pFloor1Rising = Station();
    CLoopStation* pFloor1Falling = Station();
    CLoopStation* pFloor2 = Station();                      // rising, 3 m
    for (CLoopStation* p : {pFloor1Rising, pFloor1Falling}) // the first floor's pair leaves
        m_doc.RemoveElement(p, 1);
    ASSERT_EQ(m_pLift->GetStation(2, 0), pFloor2);
    pFloor2->m_pWaiting = Box(pFloor2, "NOWHERE");
    ASSERT_TRUE(StepUntil([&] { return m_pLift->GetStopPlatform(2, 0) >= 0; }));
    ASSERT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    m_pLift->SetCraneHeight(3.0f); // the second floor's level, 3.15 m, now stands above the frame
    ASSERT_EQ(m_pLift->GetNumOfFloors(), 1);
    EXPECT_EQ(m_pLift->GetStation(2, 0), nullptr);
    m_pLift->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pLift->CountStops(), 0);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_CIRCULATING);
    m_pLift->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_CIRCULATING);
}

// The same for a stop at a second station of a floor: a frame lowered to one floor serves only
// the first place of each row, and a stop left at the second would hold the loop for good.
TEST_F(Elevator3Test, ALoopStoppedAtAPlaceTheFloorsNoLongerServeMovesOn)
{
    Station();                         // rising, 0 m
    Station();                         // falling, floor 1
    CLoopStation* pSecond = Station(); // rising, 3 m, moved down beside the first
    pSecond->m_fPositionZ = 1.0f;
    m_pLift->FileStations();
    ASSERT_EQ(m_pLift->GetStation(0, 1), pSecond);
    pSecond->m_pWaiting = Box(pSecond, "NOWHERE");
    ASSERT_TRUE(StepUntil([&] { return m_pLift->GetStopPlatform(0, 1) >= 0; }));
    ASSERT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    m_pLift->SetCraneHeight(3.0f); // the second floor's level, 3.15 m, now stands above the frame
    ASSERT_EQ(m_pLift->GetNumOfFloors(), 1);
    m_pLift->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pLift->CountStops(), 0);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_CIRCULATING);
}

TEST_F(Elevator3Test, ALoadRidesToItsStationWhichTakesItAndHoldsTheLoopForItsProcessTime)
{
    CLoopStation* pIn = Station();  // rising, floor 1
    CLoopStation* pOut = Station(); // falling, floor 1
    pOut->SetProcessTime(2.0f);
    pOut->m_fPositionZ = 1.0f; // a falling platform passes it before reaching the bottom
    m_Offering = {pIn};
    CGLElement* pBox = Box(pIn, pOut->m_strName);
    pIn->m_pWaiting = pBox;
    ASSERT_TRUE(StepUntil([&] { return pIn->m_pWaiting == nullptr; }));
    EXPECT_EQ(pBox->m_pParentDevice, m_pLift);
    EXPECT_EQ(m_pLift->GetLoadsOnBoard(), 1);
    ASSERT_TRUE(StepUntil([&] { return pOut->GetHeldLoad() == pBox; }));
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    EXPECT_EQ(m_pLift->GetTransferLoad(1, 0), pBox);
    // Stopped for the station's 2 s process time, then circulating again.
    int nStopped = 0;
    ASSERT_TRUE(StepUntil(
        [&]
        {
            ++nStopped;
            return m_pLift->GetCirculationMode() == CGLElevator3::MODE_CIRCULATING;
        }));
    EXPECT_NEAR(nStopped * 0.05f, 2.0f, 0.11f);
    EXPECT_EQ(m_pLift->GetLoadsOnBoard(), 0);
    EXPECT_EQ(m_pLift->GetTransferLoad(1, 0), nullptr);
}

// A load deleted while the loop is held for it at its station: the stop and the transfer end, the
// station's holding time starts again, and a load waiting on the station's intake stays there.
TEST_F(Elevator3Test, ALoadDeletedAtItsStationEndsTheStopAndTheStationKeepsItsOtherLoad)
{
    CLoopStation* pIn = Station();  // rising, floor 1
    CLoopStation* pOut = Station(); // falling, floor 1
    pOut->SetProcessTime(2.0f);
    pOut->m_fPositionZ = 1.0f;
    m_Offering = {pIn};
    CGLElement* pBox = Box(pIn, pOut->m_strName);
    pIn->m_pWaiting = pBox;
    ASSERT_TRUE(StepUntil([&] { return pOut->GetHeldLoad() == pBox; }));
    ASSERT_GE(m_pLift->GetStopPlatform(1, 0), 0);
    CGLElement* pNext = m_doc.CreateBox();
    ASSERT_TRUE(pOut->AddBox(pNext));
    pOut->SetHoldingTime(0.5f);
    m_doc.RemoveElement(pBox, 1);
    EXPECT_EQ(m_pLift->GetStopPlatform(1, 0), -1);
    EXPECT_EQ(m_pLift->GetTransferLoad(1, 0), nullptr);
    EXPECT_EQ(m_pLift->GetLoadsOnBoard(), 0);
    EXPECT_EQ(pOut->GetOutputLoad(), nullptr);
    EXPECT_EQ(pOut->GetHeldLoad(), pNext);
    EXPECT_EQ(pNext->m_pParentDevice, pOut);
    EXPECT_FLOAT_EQ(pOut->GetHoldingTime(), 0.0f);
    m_pLift->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_CIRCULATING);
}

TEST_F(Elevator3Test, LoadsThatCannotBeHandedOverRideOn)
{
    struct Case
    {
        const char* pszWhy;
        float fLength;
        bool bRename; // the destination changes once the stop is made
    };
    for (const Case& c : {Case{"not shorter than the station", 1.0f, false},
                          Case{"destination changed", 0.4f, true}})
    {
        SCOPED_TRACE(c.pszWhy);
        CQoremuDoc doc;
        doc.SetFloorElevations({0.0, 3.0});
        auto* pLift = new CGLElevator3;
        pLift->m_strName = "LOOP";
        pLift->SetDocument(&doc);
        doc.AddElement(pLift, true);
        pLift->OnPlaced();
        auto* pIn = new CLoopStation;
        auto* pOut = new CLoopStation;
        pIn->m_strName = "IN", pOut->m_strName = "OUT";
        for (CLoopStation* p : {pIn, pOut})
        {
            p->SetDocument(&doc);
            doc.AddElement(p, true);
            ASSERT_TRUE(pLift->AttachIOSection(p));
        }
        pOut->m_fPositionZ = 1.0f;
        CGLElement* pBox = doc.CreateBox();
        pBox->m_fLength = c.fLength;
        pBox->SetDestination("OUT");
        pBox->SetParentDevice(pIn);
        pIn->m_pWaiting = pBox;
        bool bRenamed = false;
        for (int i = 0; i < 1000; ++i)
        {
            pLift->TransferStep(0.05f, 0, nullptr);
            pIn->Offer(pLift);
            if (c.bRename && !bRenamed && pLift->GetStopPlatform(1, 0) >= 0 &&
                pLift->GetCirculationMode() == CGLElevator3::MODE_STOPPED)
                pBox->SetDestination("ELSEWHERE"), bRenamed = true;
        }
        EXPECT_EQ(c.bRename, bRenamed);
        EXPECT_EQ(pOut->GetHeldLoad(), nullptr);
        EXPECT_EQ(pBox->m_pParentDevice, pLift);
        EXPECT_EQ(pLift->GetLoadsOnBoard(), 1);
        // The loop is not held for it: it keeps moving.
        const float fBefore = pLift->GetLoopPosition();
        int nMoving = 0;
        for (int i = 0; i < 20; ++i)
        {
            pLift->TransferStep(0.05f, 0, nullptr);
            nMoving += pLift->GetCirculationMode() == CGLElevator3::MODE_CIRCULATING ? 1 : 0;
        }
        EXPECT_GT(nMoving, 0);
        EXPECT_NE(pLift->GetLoopPosition(), fBefore);
    }
}

TEST_F(Elevator3Test, TwoStopsInOneStepAreBothServedBeforeTheLoopMoves)
{
    CLoopStation* pA = Station(); // rising, 0 m
    CLoopStation* pB = Station(); // falling
    pA->m_fPositionZ = 1.0f;
    // Loop 2 x (4.5 + 1.3) - 4 x 0.15 = 11 m, platforms 2.75 m apart: one step from 0.99 m
    // puts platform 0 at 1.025 m rising and platform 2 at 6.525 m on the loop, falling at
    // 9.85 - 6.525 = 3.325 m, just below the falling station.
    pB->m_fPositionZ = 3.34f;
    pA->m_pWaiting = Box(pA, "X");
    pB->m_pWaiting = Box(pB, "X");
    m_pLift->TransferStep(0.05f, 0, nullptr); // stopped -> circulating
    m_pLift->SetLoopPosition(0.99f);
    m_pLift->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    EXPECT_EQ(m_pLift->CountStops(), 2);
    const float fStoppedAt = m_pLift->GetLoopPosition();
    pA->Offer(m_pLift);
    m_pLift->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    EXPECT_FLOAT_EQ(m_pLift->GetLoopPosition(), fStoppedAt);
    pB->Offer(m_pLift);
    EXPECT_EQ(m_pLift->CountStops(), 0);
    m_pLift->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_CIRCULATING);
    EXPECT_EQ(m_pLift->GetLoadsOnBoard(), 2);
}

TEST_F(Elevator3Test, ARunResetReleasesTheLoadsOnThePlatforms)
{
    CLoopStation* pIn = Station();
    m_Offering = {pIn};
    CGLElement* pBox = Box(pIn, "NOWHERE");
    const std::string strBox = pBox->m_strName;
    pIn->m_pWaiting = pBox;
    ASSERT_TRUE(StepUntil([&] { return pIn->m_pWaiting == nullptr; }));
    ASSERT_NE(m_doc.FindElementByName(strBox), nullptr);
    EXPECT_TRUE(m_pLift->ResetForRun());
    EXPECT_EQ(m_pLift->GetLoadsOnBoard(), 0);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_CIRCULATING);
    EXPECT_EQ(m_doc.FindElementByName(strBox), nullptr);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(m_pLift->GetPlatformLoad(p), nullptr);
}

// A loop without platforms is a loop like any other: its count is set, stored and read back,
// and it circulates without stopping anywhere.
TEST_F(Elevator3Test, ALoopWithoutPlatformsIsKeptAndRuns)
{
    m_pLift->SetPlatformCount(0);
    EXPECT_EQ(m_pLift->GetPlatformCount(), 0);
    CArchive out;
    m_pLift->Serialize(out);
    CArchive in(out.GetBuffer());
    in.m_pElementDocument = &m_doc;
    CGLElevator3 copy;
    ASSERT_NO_THROW(copy.Serialize(in));
    EXPECT_EQ(copy.GetPlatformCount(), 0);
    for (int i = 0; i < 50; ++i)
        m_pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_CIRCULATING);
}

TEST_F(Elevator3Test, RecordsRoundTripOldOnesSinkIntoThePitNewerAreRefused)
{
    // The in/out section class is not stored yet, so the record holds no stations here.
    m_pLift->SetPlatformCount(6);
    m_pLift->SetLoopPosition(1.25f);
    CArchive out;
    m_pLift->Serialize(out);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    CArchive base;
    m_pLift->CGLElement::Serialize(base);
    const std::size_t nAt = base.GetBuffer().size();
    struct Case
    {
        std::int32_t nVersion;
        bool bRead;
        float fPositionZ;
    };
    for (const Case& c :
         {Case{5, true, m_pLift->m_fPositionZ}, Case{4, true, -0.8f}, Case{6, false, 0.0f}})
    {
        SCOPED_TRACE(c.nVersion);
        std::vector<std::uint8_t> patched = bytes;
        std::memcpy(patched.data() + nAt, &c.nVersion, 4);
        CArchive in(patched);
        in.m_pElementDocument = &m_doc;
        CGLElevator3 copy;
        if (!c.bRead)
        {
            EXPECT_THROW(copy.Serialize(in), CArchiveException);
            continue;
        }
        copy.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(copy.GetPlatformCount(), 6);
        EXPECT_FLOAT_EQ(copy.GetLoopPosition(), 1.25f);
        EXPECT_FLOAT_EQ(copy.m_fPositionZ, c.fPositionZ);
        EXPECT_FLOAT_EQ(copy.GetHeightPer1Floor(), 3.0f);
    }
    // A floor count beyond ten is refused.
    CGLElevator3 probe;
    CArchive damaged;
    probe.Serialize(damaged);
    std::vector<std::uint8_t> b = damaged.GetBuffer();
    // The floor count is the word before the floor band (3.0 m).
    std::size_t nFloors = 0;
    const std::int32_t nTwo = 2;
    const float fBand = 3.0f;
    for (std::size_t i = nAt; i + 8 <= b.size() && nFloors == 0; ++i)
        if (std::memcmp(&b[i], &nTwo, 4) == 0 && std::memcmp(&b[i + 4], &fBand, 4) == 0)
            nFloors = i;
    ASSERT_NE(nFloors, 0u);
    const std::int32_t nEleven = 11;
    std::memcpy(b.data() + nFloors, &nEleven, 4);
    CArchive in(b);
    CGLElevator3 refused;
    EXPECT_THROW(refused.Serialize(in), CArchiveException);
}

// Records of the older versions, laid out field by field: each reads to its end, takes the
// values it holds and keeps the defaults of those it lacks; all of them sink into the pit.
TEST(Elevator3Archive, OlderVersionsReadTheirOwnLayouts)
{
    struct Case
    {
        int nVersion;
        float fCraneLength; // after reading
        int nPlatforms;
        int nStop; // platform stopped at row 0, place 0
    };
    for (const Case& c :
         {Case{0, 1.3f, 4, -1}, Case{1, 1.3f, 4, -1}, Case{2, 1.7f, 5, -1}, Case{3, 1.7f, 5, 2}})
    {
        SCOPED_TRACE(c.nVersion);
        const int v = c.nVersion;
        CGLElevator3 probe;
        CArchive ar;
        probe.CGLElement::Serialize(ar);
        auto i32 = [&ar](int n) { ar << static_cast<std::int32_t>(n); };
        auto f32 = [&ar](float f) { ar << f; };
        auto none = [&ar] { ar.WriteObject(static_cast<CObject*>(nullptr)); };
        i32(v);
        for (int k = 0; k < 16; ++k)
            f32(k == 9 ? 0.9f : 0.5f); // the tenth is the speed
        i32(1);                        // circulating
        if (v >= 3)
            for (int k = 0; k < 21 * 11; ++k)
            {
                i32(0);
                f32(0.0f);
                none();
            }
        else
            for (int k = 0; k < 20; ++k)
                none();
        i32(2);    // floors
        f32(2.5f); // floor band
        if (v >= 1)
            i32(0); // spare
        for (int k = 0; k < (v >= 2 ? 100 : 20); ++k)
            none();
        i32(0); // two empty message lists
        i32(0);
        if (v >= 2)
        {
            for (float f : {1.7f, 0.6f, 0.1f}) // crane length, pit depth, beam
                f32(f);
            i32(5); // platforms
            i32(0); // loads on board
        }
        if (v >= 3)
        {
            i32(0);    // the word only version 3 has
            f32(0.0f); // wait time
            for (int k = 0; k < 100; ++k)
            {
                i32(0);
                none(); // read and not used
            }
            for (int k = 0; k < 20 * 10; ++k)
                i32(k == 0 ? 2 : -1);
        }
        ar.WriteCount(0);
        CArchive in(ar.GetBuffer());
        CGLElevator3 lift;
        lift.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_FLOAT_EQ(lift.GetVerticalSpeed(), 0.9f);
        EXPECT_FLOAT_EQ(lift.GetHeightPer1Floor(), 2.5f);
        EXPECT_FLOAT_EQ(lift.GetCraneLength(), c.fCraneLength);
        EXPECT_EQ(lift.GetPlatformCount(), c.nPlatforms);
        EXPECT_EQ(lift.GetStopPlatform(0, 0), c.nStop);
        EXPECT_EQ(lift.GetStopPlatform(0, 1), -1);
        EXPECT_FLOAT_EQ(lift.m_fPositionZ, v >= 2 ? -0.6f : -0.8f);
    }
}

// The record keeps the elevator's own colours, set by name, beside the colours that draw its
// frame and platforms: a model whose two differ opens with its frame in its frame colour and its
// own colours as saved, and is written back byte for byte.
TEST(Elevator3Archive, ItsOwnColoursAreKeptApartFromTheFrameColour)
{
    CQoremuDoc doc;
    doc.SetFloorElevations({0.0, 3.0});
    ASSERT_TRUE(doc.OnCreationCommand(33228));
    doc.ExecutePlacement();
    auto* pLift = dynamic_cast<CGLElevator3*>(doc.GetElements().front());
    ASSERT_NE(pLift, nullptr);
    pLift->SetColor1(0.1f, 0.2f, 0.3f);
    const struct
    {
        const char* pszName;
        const char* pszValue;
    } own[] = {{"Color1R", "0.9"}, {"Color1B", "0.8"}, {"Color3G", "0.4"}};
    for (const auto& c : own)
    {
        CMessageParam param;
        param.SetString(c.pszValue);
        ASSERT_TRUE(SetClassPropertyValue(pLift, c.pszName, param)) << c.pszName;
    }
    EXPECT_FLOAT_EQ(pLift->m_fColor1R, 0.1f) << "the frame keeps its colour";
    CArchive saved;
    doc.WriteModel(saved);
    CQoremuDoc reopened;
    CArchive in(saved.GetBuffer());
    std::string strError;
    ASSERT_TRUE(reopened.ReadModel(in, &strError)) << strError;
    auto* pRead = dynamic_cast<CGLElevator3*>(reopened.GetElements().front());
    ASSERT_NE(pRead, nullptr);
    EXPECT_FLOAT_EQ(pRead->m_fColor1R, 0.1f);
    EXPECT_FLOAT_EQ(pRead->m_fColor1G, 0.2f);
    EXPECT_FLOAT_EQ(pRead->m_fColor1B, 0.3f);
    for (const auto& c : own)
    {
        CMessageParam param;
        ASSERT_TRUE(GetClassPropertyValue(pRead, c.pszName, param)) << c.pszName;
        EXPECT_FLOAT_EQ(static_cast<float>(param.GetDouble()), std::stof(c.pszValue)) << c.pszName;
    }
    CMessageParam untouched;
    ASSERT_TRUE(GetClassPropertyValue(pRead, "Color1G", untouched));
    EXPECT_FLOAT_EQ(static_cast<float>(untouched.GetDouble()), 0.7f);
    CArchive again;
    reopened.WriteModel(again);
    EXPECT_EQ(again.GetBuffer(), saved.GetBuffer());
    reopened.CloseDocument();
    doc.CloseDocument();
}

TEST(Elevator3Placing, AReopenedModelKeepsOnlyTheFloorsThatFitInTheFrame)
{
    // A 4.5 m frame with 3 m floors and 0.15 m columns holds two floors: the third floor's
    // level (6.15 m) lies above the frame. A model saved with three floors opens with two.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("elevator3_floors_" + std::to_string(::getpid()) + ".qmd");
    const std::string strPath = path.string();
    {
        CQoremuDoc doc;
        doc.SetFloorElevations({0.0, 3.0, 6.0});
        ASSERT_TRUE(doc.OnCreationCommand(33228));
        doc.ExecutePlacement();
        auto* pLift = dynamic_cast<CGLElevator3*>(doc.GetElements().front());
        ASSERT_NE(pLift, nullptr);
        pLift->SetNumOfFloors(3);
        ASSERT_EQ(pLift->GetNumOfFloors(), 3);
        // A station on each side of each of the three floors, the third pair on rows 4 and 5.
        for (int i = 0; i < 6; ++i)
        {
            auto* p = new CGLIOSection;
            p->m_strName = "STATION_" + std::to_string(i);
            p->SetDocument(&doc);
            doc.AddElement(p, true);
            ASSERT_TRUE(pLift->AttachIOSection(p)) << i;
        }
        ASSERT_NE(pLift->GetStation(4, 0), nullptr);
        CArchive ar;
        ar.SetFilePath(strPath);
        doc.WriteModel(ar);
        const std::vector<std::uint8_t>& bytes = ar.GetBuffer();
        std::ofstream(strPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        doc.CloseDocument();
    }
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(strPath));
    auto* pLift = dynamic_cast<CGLElevator3*>(doc.GetElements().front());
    ASSERT_NE(pLift, nullptr);
    EXPECT_FLOAT_EQ(pLift->GetCraneHeight(), 4.5f);
    EXPECT_FLOAT_EQ(pLift->GetHeightPer1Floor(), 3.0f);
    EXPECT_EQ(pLift->GetNumOfFloors(), 2);
    // The third floor's rows are emptied; its stations stay in the model.
    for (int r = 0; r < 6; ++r)
    {
        EXPECT_EQ(pLift->GetStation(r, 0) != nullptr, r < 4) << r;
        EXPECT_NE(doc.FindElementByName("STATION_" + std::to_string(r)), nullptr) << r;
    }
    doc.CloseDocument();
    std::filesystem::remove(path);
}

// Through the document's step with in/out sections as the model has them: a load fed into the
// station on the rising side rides to the falling-side station it names, which takes it; the
// loop stays stopped there until the station's 2 s process time has passed, then moves on.
TEST(Elevator3Run, ALoadFedIntoAStationRidesToItsDestinationInTheDocumentsStep)
{
    CQoremuDoc doc;
    CGLIOSection* pIn = nullptr;
    CGLIOSection* pOut = nullptr;
    CGLElevator3* pLift = PlaceLoopWithTwoStations(doc, pIn, pOut);
    ASSERT_NE(pLift, nullptr);
    ASSERT_EQ(pLift->GetStation(0, 0), pIn);
    ASSERT_EQ(pLift->GetStation(1, 0), pOut);
    CGLElement* pBox = StartBoxToTheFallingSide(doc, pIn, pOut);
    ASSERT_NE(pBox, nullptr);
    int nSteps = 0;
    while (pBox->m_pParentDevice == pIn && nSteps++ < 4000)
        doc.SimulationStep();
    ASSERT_EQ(pBox->m_pParentDevice, pLift) << "taken onto a platform";
    EXPECT_EQ(pLift->GetLoadsOnBoard(), 1);
    while (pOut->GetOutputLoad() != pBox && nSteps++ < 8000)
        doc.SimulationStep();
    ASSERT_EQ(pOut->GetOutputLoad(), pBox) << "handed to the station it names";
    EXPECT_EQ(pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    EXPECT_EQ(pLift->GetTransferLoad(1, 0), pBox);
    double dStopped = 0.0;
    while (pLift->GetCirculationMode() == CGLElevator3::MODE_STOPPED && dStopped < 10.0)
    {
        doc.SimulationStep();
        dStopped += 0.05;
    }
    EXPECT_NEAR(dStopped, 2.0, 0.11);
    EXPECT_EQ(pLift->GetLoadsOnBoard(), 0);
    EXPECT_EQ(pLift->GetTransferLoad(1, 0), nullptr);
    EXPECT_EQ(pBox->m_pParentDevice, pOut);
    doc.StopSimulation(1, 0);
    doc.CloseDocument();
}

// A station that refuses the load a platform brings holds the loop until it takes it.
TEST_F(Elevator3Test, AStationRefusingItsLoadHoldsTheLoopUntilItTakesIt)
{
    CLoopStation* pIn = Station();
    CLoopStation* pOut = Station();
    pOut->m_fPositionZ = 1.0f;
    pOut->m_bRefuse = true;
    m_Offering = {pIn};
    CGLElement* pBox = Box(pIn, pOut->m_strName);
    pIn->m_pWaiting = pBox;
    ASSERT_TRUE(StepUntil([&] { return pBox->m_pParentDevice == m_pLift; }));
    ASSERT_TRUE(StepUntil(
        [&]
        {
            const int p = m_pLift->GetStopPlatform(1, 0);
            return p >= 0 && m_pLift->GetPlatformLoad(p) == pBox;
        }));
    const float fStoppedAt = m_pLift->GetLoopPosition();
    StepUntil([] { return false; }, 200);
    EXPECT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    EXPECT_FLOAT_EQ(m_pLift->GetLoopPosition(), fStoppedAt);
    EXPECT_EQ(pBox->m_pParentDevice, m_pLift);
    pOut->m_bRefuse = false;
    m_pLift->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(pOut->GetOutputLoad(), pBox);
    EXPECT_EQ(m_pLift->GetTransferLoad(1, 0), pBox);
}

// Without a positive speed the loop stops for no station, even one with a load waiting.
TEST_F(Elevator3Test, WithoutAPositiveSpeedTheLoopStopsNowhere)
{
    for (const float fSpeed : {0.0f, -0.5f})
    {
        SCOPED_TRACE(fSpeed);
        CLoopStation* pIn = Station();
        pIn->m_pWaiting = Box(pIn, "X");
        m_pLift->SetVerticalSpeed(fSpeed);
        m_pLift->ResetForRun();
        const float fFrom = m_pLift->GetLoopPosition();
        for (int i = 0; i < 400; ++i)
        {
            m_pLift->TransferStep(0.05f, 0, nullptr);
            ASSERT_EQ(m_pLift->GetCirculationMode(), CGLElevator3::MODE_CIRCULATING) << i;
        }
        EXPECT_EQ(m_pLift->CountStops(), 0);
        if (fSpeed < 0.0f)
        {
            EXPECT_NE(m_pLift->GetLoopPosition(), fFrom); // it still runs, backwards
        }
        m_pLift->OnElementDeleted(pIn);
        pIn->m_pWaiting = nullptr;
    }
}

// A model saved while a load rides to its station, or while the loop is held for the station's
// process time, runs on when opened again as the unsaved one does: the same hand-over and the
// loop moving on in the same step.
TEST(Elevator3Run, SavedWhileCarryingOrHeldItRunsOnAsTheUnsavedOne)
{
    for (const bool bHeld : {false, true})
    {
        SCOPED_TRACE(bHeld);
        CQoremuDoc doc;
        CGLIOSection* pIn = nullptr;
        CGLIOSection* pOut = nullptr;
        CGLElevator3* pLift = PlaceLoopWithTwoStations(doc, pIn, pOut);
        ASSERT_NE(pLift, nullptr);
        CGLElement* pBox = StartBoxToTheFallingSide(doc, pIn, pOut);
        ASSERT_NE(pBox, nullptr);
        int nSteps = 0;
        const auto saveHere = [&]
        {
            return bHeld ? pLift->GetTransferLoad(1, 0) == pBox
                         : pBox->m_pParentDevice == pLift &&
                               pLift->GetCirculationMode() == CGLElevator3::MODE_CIRCULATING;
        };
        while (!saveHere() && nSteps++ < 8000)
            doc.SimulationStep();
        ASSERT_TRUE(saveHere());
        // Held: a second of the station's 2 s process time has passed when saved.
        for (int i = 0; bHeld && i < 20; ++i)
            doc.SimulationStep();
        ASSERT_EQ(pLift->GetCirculationMode(),
                  bHeld ? CGLElevator3::MODE_STOPPED : CGLElevator3::MODE_CIRCULATING);
        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, copy, strError)) << strError;
        auto* pCopied = dynamic_cast<CGLElevator3*>(copy.FindElementByName(pLift->m_strName));
        auto* pOutCopied = dynamic_cast<CGLIOSection*>(copy.FindElementByName(pOut->m_strName));
        ASSERT_NE(pCopied, nullptr);
        ASSERT_NE(pOutCopied, nullptr);
        copy.SetFixedStep(0.05);
        copy.StartSimulation();
        bool bHandedOver = false, bMovedOn = false;
        for (int i = 0; i < 4000 && !bMovedOn; ++i)
        {
            doc.SimulationStep();
            copy.SimulationStep();
            ASSERT_EQ(pCopied->GetCirculationMode(), pLift->GetCirculationMode()) << i;
            ASSERT_FLOAT_EQ(pCopied->GetLoopPosition(), pLift->GetLoopPosition()) << i;
            ASSERT_EQ(pCopied->GetLoadsOnBoard(), pLift->GetLoadsOnBoard()) << i;
            ASSERT_EQ(pOutCopied->GetOutputLoad() != nullptr, pOut->GetOutputLoad() != nullptr)
                << i;
            bHandedOver |= pOut->GetOutputLoad() == pBox;
            bMovedOn = bHandedOver && pLift->GetLoadsOnBoard() == 0 &&
                       pLift->GetCirculationMode() == CGLElevator3::MODE_CIRCULATING;
        }
        EXPECT_TRUE(bMovedOn);
        doc.StopSimulation(1, 0);
        copy.StopSimulation(1, 0);
        doc.CloseDocument();
        copy.CloseDocument();
    }
}

// An elevator deleted by the user while the run stands still, with a load riding on a platform or
// held at the station it was handed to, and given back by the undo runs on as the one left
// alone: the load is back where it was, counted on board, handed over and let go in the same
// steps, and the loop moves on in the same step. Before, a riding load came back on no platform
// and the loop passed its station with nothing to hand over, and a held load came back held by
// no station.
TEST(Elevator3Run, AnElevatorWhoseDeleteIsUndoneRunsOnAsTheOneLeftAlone)
{
    for (const bool bHeld : {false, true})
    {
        SCOPED_TRACE(bHeld ? "held at its station" : "riding on a platform");
        CQoremuDoc docs[2];
        CGLElevator3* apLift[2] = {};
        CGLIOSection* apOut[2] = {};
        CGLElement* apBox[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            CGLIOSection* pIn = nullptr;
            apLift[i] = PlaceLoopWithTwoStations(docs[i], pIn, apOut[i]);
            ASSERT_NE(apLift[i], nullptr);
            apBox[i] = StartBoxToTheFallingSide(docs[i], pIn, apOut[i]);
            ASSERT_NE(apBox[i], nullptr);
        }
        CQoremuDoc& edited = docs[0];
        CGLElevator3* pLift = apLift[0];
        const auto deleteHere = [&]
        {
            return bHeld ? pLift->GetTransferLoad(1, 0) == apBox[0]
                         : apBox[0]->m_pParentDevice == pLift &&
                               pLift->GetCirculationMode() == CGLElevator3::MODE_CIRCULATING;
        };
        for (int i = 0; i < 8000 && !deleteHere(); ++i)
            for (CQoremuDoc& doc : docs)
                doc.SimulationStep();
        ASSERT_TRUE(deleteHere());
        // Held: a second of the station's 2 s process time has passed.
        for (int i = 0; bHeld && i < 20; ++i)
            for (CQoremuDoc& doc : docs)
                doc.SimulationStep();
        CGLElement* const pHolder = apBox[0]->m_pParentDevice;
        for (CQoremuDoc& doc : docs)
            doc.OnSimulationStartStop(); // stands still

        edited.SelectElement(pLift);
        edited.OnDelete();
        ASSERT_EQ(edited.FindElementByName(apBox[0]->m_strName), nullptr);
        ASSERT_TRUE(edited.Undo());
        edited.ClearSelection();
        EXPECT_EQ(apBox[0]->m_pParentDevice, pHolder);
        EXPECT_EQ(pLift->GetLoadsOnBoard(), 1);

        for (CQoremuDoc& doc : docs)
            doc.OnSimulationStartStop();
        bool bHandedOver = false, bMovedOn = false;
        for (int i = 0; i < 4000 && !bMovedOn; ++i)
        {
            for (CQoremuDoc& doc : docs)
                doc.SimulationStep();
            ASSERT_EQ(pLift->GetCirculationMode(), apLift[1]->GetCirculationMode()) << i;
            ASSERT_FLOAT_EQ(pLift->GetLoopPosition(), apLift[1]->GetLoopPosition()) << i;
            ASSERT_EQ(pLift->GetLoadsOnBoard(), apLift[1]->GetLoadsOnBoard()) << i;
            ASSERT_EQ(apOut[0]->GetOutputLoad() == apBox[0], apOut[1]->GetOutputLoad() == apBox[1])
                << i;
            bHandedOver |= apOut[1]->GetOutputLoad() == apBox[1];
            bMovedOn = bHandedOver && apLift[1]->GetLoadsOnBoard() == 0 &&
                       apLift[1]->GetCirculationMode() == CGLElevator3::MODE_CIRCULATING;
        }
        EXPECT_TRUE(bMovedOn);
        for (CQoremuDoc& doc : docs)
        {
            doc.StopSimulation(1, 0);
            doc.CloseDocument();
        }
    }
}

// A station that is handed a load while the loop stops there, and is then given a load of its own
// for the lift: once the delivered load has gone on, the new one is taken onto the platform at the
// station, and the delivery ends with it. When both loads have reached their stations nothing is
// counted on board, and the empty loop comes to rest again.
TEST(Elevator3Run, AStationThatGivesALoadWhileTakingOneLeavesNothingCountedOnBoard)
{
    CQoremuDoc doc;
    CGLIOSection* pIn = nullptr;
    CGLIOSection* pOut = nullptr;
    CGLElevator3* pLift = PlaceLoopWithTwoStations(doc, pIn, pOut);
    ASSERT_NE(pLift, nullptr);
    pOut->m_fPositionZ = 1.0f;
    pOut->SetCycleTime(2.0f);
    // The load handed to the falling-side station goes on to a section of its own and stays.
    auto* pOnward = new CGLIOSection;
    int nId = 0;
    pOnward->m_strName = doc.NewElementName("IOSECTION_", &nId);
    pOnward->m_nId = nId;
    pOnward->m_fLength = 1.0f;
    pOnward->SetDocument(&doc);
    doc.AddElement(pOnward, true);
    pOut->m_pNextDevice = pOnward;
    CGLElement* pUp = doc.CreateBox();
    pUp->m_fLength = 0.4f;
    pUp->SetDestination(pOut->m_strName);
    ASSERT_TRUE(pIn->AddBox(pUp));

    doc.SetFixedStep(0.05);
    doc.StartSimulation();
    int nSteps = 0;
    while (pOut->GetOutputLoad() != pUp && nSteps++ < 8000)
        doc.SimulationStep();
    ASSERT_EQ(pOut->GetOutputLoad(), pUp) << "handed to the falling-side station";
    ASSERT_EQ(pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    CGLElement* pDown = doc.CreateBox();
    pDown->m_fLength = 0.4f;
    pDown->SetDestination(pIn->m_strName);
    ASSERT_TRUE(pOut->AddBox(pDown));
    while (pIn->GetOutputLoad() != pDown && nSteps++ < 20000)
        doc.SimulationStep();
    ASSERT_EQ(pIn->GetOutputLoad(), pDown) << "carried to the rising-side station";
    EXPECT_EQ(pOnward->GetHeldLoad(), pUp) << "gone on from the falling-side station";
    while (pLift->GetCirculationMode() == CGLElevator3::MODE_STOPPED && nSteps++ < 20000)
        doc.SimulationStep();
    EXPECT_EQ(pLift->GetLoadsOnBoard(), 0);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(pLift->GetTransferLoad(r, 0), nullptr) << r;
    // Nothing on board: the loop stops at the next station a platform reaches, and stays.
    while (pLift->GetCirculationMode() == CGLElevator3::MODE_CIRCULATING && nSteps++ < 20000)
        doc.SimulationStep();
    for (int i = 0; i < 200; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    doc.StopSimulation(1, 0);
    doc.CloseDocument();
}

// A run reset while the loop is held for a delivery: no stop, delivery or load is left on the
// loop, the station's holding time starts again, and the empty loop circulates until a platform
// reaches a station, where it comes to rest.
TEST(Elevator3Run, AResetDuringADeliveryLeavesNothingOnTheLoop)
{
    CQoremuDoc doc;
    CGLIOSection* pIn = nullptr;
    CGLIOSection* pOut = nullptr;
    CGLElevator3* pLift = PlaceLoopWithTwoStations(doc, pIn, pOut);
    ASSERT_NE(pLift, nullptr);
    CGLElement* pBox = StartBoxToTheFallingSide(doc, pIn, pOut);
    ASSERT_NE(pBox, nullptr);
    int nSteps = 0;
    while (pLift->GetTransferLoad(1, 0) != pBox && nSteps++ < 8000)
        doc.SimulationStep();
    ASSERT_EQ(pLift->GetTransferLoad(1, 0), pBox);
    for (int i = 0; i < 10; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    ASSERT_GT(pOut->GetHoldingTime(), 0.0f);
    doc.StopSimulation(1, 0);

    doc.OnSimulationReset();
    EXPECT_EQ(pLift->GetCirculationMode(), CGLElevator3::MODE_CIRCULATING);
    EXPECT_EQ(pLift->CountStops(), 0);
    EXPECT_EQ(pLift->GetTransferLoad(1, 0), nullptr);
    EXPECT_EQ(pLift->GetLoadsOnBoard(), 0);
    for (int p = 0; p < pLift->GetPlatformCount(); ++p)
        EXPECT_EQ(pLift->GetPlatformLoad(p), nullptr) << p;
    EXPECT_FLOAT_EQ(pOut->GetHoldingTime(), 0.0f);

    doc.StartSimulation();
    const float fFrom = pLift->GetLoopPosition();
    doc.SimulationStep();
    EXPECT_NE(pLift->GetLoopPosition(), fFrom) << "circulating from the first step";
    while (pLift->GetCirculationMode() == CGLElevator3::MODE_CIRCULATING && nSteps++ < 16000)
        doc.SimulationStep();
    for (int i = 0; i < 200; ++i)
        doc.SimulationStep();
    EXPECT_EQ(pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED) << "rests at a station";
    EXPECT_EQ(pLift->GetLoadsOnBoard(), 0);
    doc.StopSimulation(1, 0);
    doc.CloseDocument();
}

namespace
{
class Elevator3TypeDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

// A frame made lower by the type defaults keeps the floors that fit in it with the floor band
// of the model it is placed in: the band is taken before the frame limits the floors.
TEST_F(Elevator3TypeDefaults, ALowerFrameFromTheTypeDefaultsKeepsTheFloorsOfTheModelsBand)
{
    WriteFile("[Elevator3]\nCraneHeight=3.000000\n");
    struct Case
    {
        std::vector<double> floors;
        int nFloors;
    };
    // 2.8 m floors: floor 1's level 2.95 m lies within the 3 m frame; 3.5 m floors: 3.65 m not.
    for (const Case& c : {Case{{0.0, 2.8}, 2}, Case{{0.0, 3.5}, 1}})
    {
        CQoremuDoc doc;
        doc.SetFloorElevations(c.floors);
        ASSERT_TRUE(doc.OnCreationCommand(33228));
        doc.ExecutePlacement();
        auto* pLift = dynamic_cast<CGLElevator3*>(doc.GetElements().front());
        ASSERT_NE(pLift, nullptr);
        EXPECT_FLOAT_EQ(pLift->GetCraneHeight(), 3.0f);
        EXPECT_EQ(pLift->GetNumOfFloors(), c.nFloors) << c.floors[1];
        doc.CloseDocument();
    }
}

// A circulating elevator placed by its creation command with no type-defaults file yet starts
// with its own values, stopped and ready for every station's load, and writes its whole section
// from them in the file's forms; its popup is the elevators' one.
TEST_F(Elevator3TypeDefaults, APlacedLoopStartsWithItsOwnValuesAndWritesThemToANewFile)
{
    CQoremuDoc doc;
    doc.SetFloorElevations({0.0, 3.0});
    ASSERT_TRUE(doc.OnCreationCommand(33228));
    doc.ExecutePlacement();
    auto* pLift = dynamic_cast<CGLElevator3*>(doc.GetElements().front());
    ASSERT_NE(pLift, nullptr);
    EXPECT_FLOAT_EQ(pLift->GetVerticalSpeed(), 0.7f);
    EXPECT_FLOAT_EQ(pLift->GetCraneHeight(), 4.5f);
    EXPECT_FLOAT_EQ(pLift->m_fHeight, 4.5f);
    EXPECT_FLOAT_EQ(pLift->GetCraneBaseLength(), 1.7f);
    EXPECT_FLOAT_EQ(pLift->GetCraneBaseHeight(), 0.13f);
    EXPECT_FLOAT_EQ(pLift->GetCraneBaseWidth(), 0.2f);
    EXPECT_FLOAT_EQ(pLift->GetPlatformLength(), 0.8f);
    EXPECT_FLOAT_EQ(pLift->GetPlatformHeight(), 0.05f);
    EXPECT_FLOAT_EQ(pLift->GetPlatformWidth(), 1.1f);
    EXPECT_FLOAT_EQ(pLift->GetCraneColumnDiameter(), 0.15f);
    EXPECT_FLOAT_EQ(pLift->GetCraneLength(), 1.3f);
    EXPECT_FLOAT_EQ(pLift->GetBeamThickness(), 0.1f);
    EXPECT_EQ(pLift->GetPlatformCount(), 4);
    EXPECT_EQ(pLift->GetNumOfFloors(), 2);
    EXPECT_FLOAT_EQ(pLift->m_fLength, 1.6f);
    EXPECT_FLOAT_EQ(pLift->m_fWidth, 1.0f);
    EXPECT_FLOAT_EQ(pLift->m_fColor1R, 0.7f);
    EXPECT_FLOAT_EQ(pLift->m_fColor1B, 0.2f);
    EXPECT_FLOAT_EQ(pLift->m_fColor2R, 0.5f);
    EXPECT_FLOAT_EQ(pLift->m_fColor2B, 0.1f);
    EXPECT_EQ(pLift->GetDestination(), "NO CONDITION");
    EXPECT_EQ(pLift->IsReadyForLoad(), 1);
    EXPECT_EQ(pLift->GetCirculationMode(), CGLElevator3::MODE_STOPPED);
    EXPECT_FLOAT_EQ(pLift->GetLoopPosition(), 0.0f);
    EXPECT_EQ(pLift->GetLoadsOnBoard(), 0);
    for (int r = 0; r < CGLElevator3::STOP_ROWS; ++r)
        for (int c = 0; c < CGLElevator3::STOP_PLACES; ++c)
            ASSERT_EQ(pLift->GetStopPlatform(r, c), -1) << r << "," << c;
    FlushProfileCache();
    EXPECT_EQ(FileLines(), (std::vector<std::string>{"[Elevator3]",
                                                     "CraneSpeed=42.000000",
                                                     "CraneBaseLength=1.700000",
                                                     "CraneBaseHeight=0.130000",
                                                     "CraneBaseWidth=0.200000",
                                                     "CraneHeight=4.500000",
                                                     "CranePlatformLength=0.800000",
                                                     "CranePlatformHeight=0.050000",
                                                     "CranePlatformWidth=1.100000",
                                                     "CraneLength=1.300000",
                                                     "CraneColumnDiameter=0.150000",
                                                     "HeightPer1Floor=3.000000",
                                                     "PlatformCount=4.000000",
                                                     "Color_1_Red=178",
                                                     "Color_1_Green=178",
                                                     "Color_1_Blue=51",
                                                     "Color_2_Red=127",
                                                     "Color_2_Green=127",
                                                     "Color_2_Blue=25",
                                                     "PalletVisible=TRUE"}));
    CScopedMenuRecorder menus;
    pLift->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 458u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, 3);
    doc.CloseDocument();
}
