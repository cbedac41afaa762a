#include "control/GLIOSection.h"
#include "devices/cranes/GLElevator4.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Random.h"
#include "tests/support/OpenedModel.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A floor station: a load may wait for the lift and is handed over while an empty tray stands
// at it.
class CTrayStation : public CGLIOSection
{
public:
    float GetActionTime(CGLElement* /*pLift*/, CGLElement* /*pLoad*/) override
    {
        return m_pWaiting != nullptr ? 0.0f : m_fLength;
    }
    bool Offer(CGLElevator4* pLift)
    {
        if (m_pWaiting == nullptr || pLift->GetActionTime(this, m_pWaiting) != 1.0f ||
            !pLift->AddBoxFromStation(m_pWaiting))
            return false;
        m_pWaiting = nullptr;
        return true;
    }
    void SetProcessTime(float f) { m_fCycleTime = f; }
    CGLElement* m_pWaiting = nullptr;
};

class Elevator4Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pLift = Add(new CGLElevator4, "ELEVATOR_");
        for (int i = 0; i < 11; ++i)
        {
            m_Stations.push_back(Add(new CTrayStation, "IOSECTION_"));
            EXPECT_TRUE(m_pLift->AttachIOSection(m_Stations.back()));
        }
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
    CGLElement* Wait(CTrayStation* pStation, const std::string& strDestination)
    {
        CGLElement* pBox = m_doc.CreateBox();
        pBox->m_fLength = 0.4f;
        pBox->SetDestination(strDestination);
        pBox->SetParentDevice(pStation);
        pStation->m_pWaiting = pBox;
        return pBox;
    }
    CQoremuDoc m_doc;
    CGLElevator4* m_pLift = nullptr;
    std::vector<CTrayStation*> m_Stations;
};
} // namespace

TEST(Elevator4Floors, FloorLevelsFollowTheFirstFloorTheSecondStepAndThePitch)
{
    CGLElevator4 lift;
    const float afLevel[] = {0.2f,  0.85f, 1.45f, 2.05f, 2.65f, 3.25f,
                             3.85f, 4.45f, 5.05f, 5.65f, 6.25f};
    for (int k = 0; k < 11; ++k)
        EXPECT_NEAR(lift.FloorHeight(k), afLevel[k], 1e-5f) << k;
    EXPECT_NEAR(lift.FloorHeight(11), 6.85f, 1e-5f);
}

TEST_F(Elevator4Test, StationsTakeTheFloorSizeAndPlaceAndTheTwelfthIsRefused)
{
    EXPECT_FLOAT_EQ(m_Stations[0]->m_fLength, 0.78f);
    EXPECT_FLOAT_EQ(m_Stations[0]->m_fPositionZ, 0.2f + 0.5f - 0.2f);
    EXPECT_FLOAT_EQ(m_Stations[1]->m_fPositionZ, 0.85f + 0.5f - 0.2f);
    EXPECT_FLOAT_EQ(m_Stations[2]->m_fPositionZ, 1.45f + 0.5f - 0.2f);
    // Beside the falling run: half of the station's length, two tray lengths and the turn
    // diameter, less half a column, plus 0.25 m.
    for (CTrayStation* p : {m_Stations[0], m_Stations[10]})
    {
        EXPECT_FLOAT_EQ(p->m_fPositionY, (0.78f + 1.2f + 0.5f - 0.075f + 0.25f) / 2.0f);
        EXPECT_FLOAT_EQ(p->GetLocalX(), 0.0f);
        EXPECT_EQ(p->m_pParentDevice, m_pLift);
        EXPECT_EQ(p->GetForm(), 2);
    }
    // The twelfth is refused, but it has been given the floor size first.
    CTrayStation* pTwelfth = Add(new CTrayStation, "IOSECTION_");
    EXPECT_FALSE(m_pLift->AttachIOSection(pTwelfth));
    EXPECT_FLOAT_EQ(pTwelfth->m_fWidth, 0.75f);
    EXPECT_FLOAT_EQ(pTwelfth->m_fLength, 0.78f);
    EXPECT_FLOAT_EQ(pTwelfth->m_fHeight, 0.2f);
    EXPECT_EQ(pTwelfth->m_pParentDevice, nullptr);
    // The stations above the fifth floor are deleted: their names are taken first.
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i)
        names.push_back(m_Stations[static_cast<std::size_t>(i)]->m_strName);
    m_pLift->SetNumOfFloors(5);
    for (int i = 0; i < 11; ++i)
    {
        const bool bKept = i < 5;
        EXPECT_EQ(m_doc.FindElementByName(names[static_cast<std::size_t>(i)]) != nullptr, bKept)
            << i;
        EXPECT_EQ(m_pLift->GetStation(i) != nullptr, bKept) << i;
    }
}

TEST_F(Elevator4Test, ALoadRidesDownToItsFloorAndIsHandedOverAfterTheProcessTime)
{
    CTrayStation* pFirst = m_Stations[0];
    CTrayStation* pThird = m_Stations[2];
    pThird->SetProcessTime(1.0f);
    CGLElement* pBox = Wait(pFirst, pThird->m_strName);
    bool bTaken = false;
    int nStoppedAtThird = 0;
    for (int i = 0; i < 6000 && pThird->GetHeldLoad() == nullptr; ++i)
    {
        m_pLift->TransferStep(0.05f, 0, nullptr);
        bTaken = pFirst->Offer(m_pLift) || bTaken;
        if (m_pLift->GetStopPlatform(2) >= 0)
            ++nStoppedAtThird;
    }
    EXPECT_TRUE(bTaken);
    ASSERT_EQ(pThird->GetHeldLoad(), pBox);
    EXPECT_EQ(m_pLift->GetLoadsOnBoard(), 0);
    // Handed over in the first stopped step past the 1 s process time (the steps counted
    // include the one that made the stop and the one that hands over).
    EXPECT_NEAR(nStoppedAtThird * 0.05f, 1.1f, 0.06f);
}

TEST_F(Elevator4Test, RandomLoadingStopsForAboutHalfThePasses)
{
    struct Case
    {
        int bRandom;
        int nMin, nMax;
    };
    for (const Case& c : {Case{0, 25, 25}, Case{1, 7, 18}})
    {
        SCOPED_TRACE(c.bRandom);
        qrand::Seed(7);
        m_pLift->ResetForRun();
        for (int t = 0; t < m_pLift->GetPlatformCount(); ++t)
            m_pLift->OnElementDeleted(m_pLift->GetTrayLoad(t));
        m_pLift->SetRandomLoading(c.bRandom);
        CTrayStation* pStation = m_Stations[0];
        Wait(pStation, "NOWHERE");
        // One lap of the loop: every tray passes the first floor once going down.
        float fTravelled = 0.0f;
        int nTaken = 0;
        for (int i = 0; i < 100000 && fTravelled < m_pLift->GetLoopLength(); ++i)
        {
            const float fBefore = m_pLift->GetLoopPosition();
            m_pLift->TransferStep(0.05f, 0, nullptr);
            if (m_pLift->GetLoopPosition() != fBefore)
                fTravelled += 0.05f * m_pLift->GetVerticalSpeed();
            if (pStation->Offer(m_pLift))
            {
                ++nTaken;
                Wait(pStation, "NOWHERE");
            }
        }
        EXPECT_GE(nTaken, c.nMin);
        EXPECT_LE(nTaken, c.nMax);
    }
}

TEST_F(Elevator4Test, CopyCarriesTheSizesAndRecordsRoundTrip)
{
    m_pLift->SetPlatformWidth(1.2f);
    m_pLift->SetRandomLoading(1);
    CGLElevator4 copy;
    m_pLift->Copy(&copy);
    EXPECT_FLOAT_EQ(copy.GetPlatformWidth(), 1.2f);
    EXPECT_FLOAT_EQ(copy.m_fWidth, 1.1f);
    EXPECT_FLOAT_EQ(copy.GetLoopPosition(), 0.0f);
    // Standing at the loop's start, each tray of the copy knows the next floor above it from
    // there (not from a new lift's 0.85 m), so no descending tray passes a floor unserved.
    CGLElevator4 atStart;
    atStart.SetLoopPosition(0.0f);
    for (int t = 0; t < copy.GetPlatformCount(); ++t)
        EXPECT_EQ(copy.GetNextStation(t), atStart.GetNextStation(t)) << t;

    // The in/out section class is not stored yet, so the record holds no stations here.
    CGLElevator4 lift;
    lift.SetRandomLoading(1);
    lift.SetLoopPosition(2.0f);
    CArchive out;
    lift.Serialize(out);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    CArchive base;
    lift.CGLElement::Serialize(base);
    const std::size_t nAt = base.GetBuffer().size();
    struct Case
    {
        std::int32_t nVersion;
        bool bRead;
        int bRandom;
    };
    for (const Case& c : {Case{2, true, 1}, Case{4, false, 0}})
    {
        SCOPED_TRACE(c.nVersion);
        std::vector<std::uint8_t> patched = bytes;
        std::memcpy(patched.data() + nAt, &c.nVersion, 4);
        CArchive in(patched);
        CGLElevator4 read;
        if (!c.bRead)
        {
            EXPECT_THROW(read.Serialize(in), CArchiveException);
            continue;
        }
        read.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(read.GetRandomLoading(), c.bRandom);
        EXPECT_FLOAT_EQ(read.GetLoopPosition(), 2.0f);
        EXPECT_EQ(read.GetNextStation(0), lift.GetNextStation(0));
    }
}

namespace
{
// A model of an elevator with five floor stations; the second floor's station takes its loads
// after a process time of 1 s.
struct SElevatorModel
{
    SElevatorModel()
    {
        pLift = new CGLElevator4;
        int nId = 0;
        pLift->m_strName = doc.NewElementName("ELEVATOR_", &nId);
        pLift->m_nId = nId;
        pLift->SetDocument(&doc);
        doc.AddElement(pLift, true);
        pLift->OnPlaced();
        for (int i = 0; i < 5; ++i)
        {
            auto* p = new CGLIOSection;
            p->m_strName = doc.NewElementName("IOSECTION_", &nId);
            p->m_nId = nId;
            p->SetDocument(&doc);
            doc.AddElement(p, true);
            EXPECT_TRUE(pLift->AttachIOSection(p));
            stations.push_back(p);
        }
        stations[1]->SetCycleTime(1.0f);
        doc.SetFixedStep(0.05);
    }
    ~SElevatorModel()
    {
        doc.StopSimulation(1, 0);
        doc.CloseDocument();
    }
    CQoremuDoc doc;
    CGLElevator4* pLift = nullptr;
    std::vector<CGLIOSection*> stations;
};
} // namespace

// Through the document's step with in/out sections as the model has them: a load fed into the
// fifth floor's station is fetched by a descending tray and handed to the second floor's station
// it names once the loop has stood there longer than that station's 1 s process time.
TEST(Elevator4Run, ALoadFedIntoAStationRidesDownToItsFloorInTheDocumentsStep)
{
    SElevatorModel m;
    CGLIOSection* pFifth = m.stations[4];
    CGLIOSection* pSecond = m.stations[1];
    CGLElement* pBox = m.doc.CreateBox();
    pBox->m_fLength = 0.4f;
    pBox->SetDestination(pSecond->m_strName);
    ASSERT_TRUE(pFifth->AddBox(pBox));

    m.doc.StartSimulation();
    int nSteps = 0;
    while (pBox->m_pParentDevice == pFifth && nSteps++ < 8000)
        m.doc.SimulationStep();
    ASSERT_EQ(pBox->m_pParentDevice, m.pLift) << "taken onto a tray";
    EXPECT_EQ(m.pLift->GetLoadsOnBoard(), 1);
    int nStoppedAtSecond = 0;
    while (pSecond->GetOutputLoad() != pBox && nSteps++ < 16000)
    {
        m.doc.SimulationStep();
        nStoppedAtSecond += m.pLift->GetStopPlatform(1) >= 0 ? 1 : 0;
    }
    ASSERT_EQ(pSecond->GetOutputLoad(), pBox) << "handed to the station it names";
    EXPECT_EQ(m.pLift->GetLoadsOnBoard(), 0);
    EXPECT_NEAR(nStoppedAtSecond * 0.05, 1.05, 0.11);
}

// A tray elevator deleted by the user while the run stands still, with a load riding on a tray,
// and given back by the undo runs on as the one left alone: its stations are its own again with
// the trays stopping at them, the load is back on its tray and is handed to the station it names
// in the same step, where before the lift came back serving no station and the load on no tray.
TEST(Elevator4Run, AnElevatorWhoseDeleteIsUndoneRunsOnAsTheOneLeftAlone)
{
    SElevatorModel models[2];
    CGLElement* apBox[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        apBox[i] = models[i].doc.CreateBox();
        apBox[i]->m_fLength = 0.4f;
        apBox[i]->SetDestination(models[i].stations[1]->m_strName);
        ASSERT_TRUE(models[i].stations[4]->AddBox(apBox[i]));
        models[i].doc.StartSimulation();
    }
    SElevatorModel& edited = models[0];
    for (int i = 0; i < 8000 && apBox[0]->m_pParentDevice != edited.pLift; ++i)
        for (SElevatorModel& m : models)
            m.doc.SimulationStep();
    ASSERT_EQ(apBox[0]->m_pParentDevice, edited.pLift) << "taken onto a tray";
    for (SElevatorModel& m : models)
        m.doc.OnSimulationStartStop(); // stands still

    edited.doc.SelectElement(edited.pLift);
    edited.doc.OnDelete();
    ASSERT_EQ(edited.doc.FindElementByName(apBox[0]->m_strName), nullptr);
    ASSERT_TRUE(edited.doc.Undo());
    edited.doc.ClearSelection();
    EXPECT_EQ(apBox[0]->m_pParentDevice, edited.pLift);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(edited.pLift->GetStation(i), edited.stations[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(edited.pLift->GetStopPlatform(i), models[1].pLift->GetStopPlatform(i)) << i;
    }

    for (SElevatorModel& m : models)
        m.doc.OnSimulationStartStop();
    bool bHandedOver = false;
    for (int i = 0; i < 16000 && !bHandedOver; ++i)
    {
        for (SElevatorModel& m : models)
            m.doc.SimulationStep();
        ASSERT_EQ(edited.pLift->GetLoadsOnBoard(), models[1].pLift->GetLoadsOnBoard()) << i;
        ASSERT_EQ(edited.stations[1]->GetOutputLoad() == apBox[0],
                  models[1].stations[1]->GetOutputLoad() == apBox[1])
            << i;
        bHandedOver = models[1].stations[1]->GetOutputLoad() == apBox[1];
    }
    EXPECT_TRUE(bHandedOver);
}

// A model saved while the loop stands at a station with a tray's load for it opens standing
// there: the load is handed over once the loop has stood there for the station's process time in
// all, as in the run that was saved (read again, the loop set off at once and carried the load on
// for a whole lap of some 75 s). Saved circulating, the loop's record is the one it always was.
TEST(Elevator4Run, ALoopSavedStandingAtAStationServesItAfterReopening)
{
    SElevatorModel m;
    CGLIOSection* pSecond = m.stations[1];
    CGLElement* pBox = m.doc.CreateBox();
    pBox->m_fLength = 0.4f;
    pBox->SetDestination(pSecond->m_strName);
    ASSERT_TRUE(m.stations[4]->AddBox(pBox));
    m.doc.StartSimulation();
    int nSteps = 0;
    while (pBox->m_pParentDevice != m.pLift && nSteps++ < 8000)
        m.doc.SimulationStep();
    // On its way with the load and standing nowhere, the loop writes the record it always did.
    const auto standsSomewhere = [&m]()
    {
        for (int i = 0; i < 5; ++i)
            if (m.pLift->GetStopPlatform(i) >= 0)
                return true;
        return false;
    };
    while (standsSomewhere() && nSteps++ < 8000)
        m.doc.SimulationStep();
    ASSERT_FALSE(standsSomewhere());
    CArchive out;
    m.pLift->Serialize(out);
    CArchive probe;
    m.pLift->CGLElement::Serialize(probe);
    ASSERT_LT(probe.GetBuffer().size(), out.GetBuffer().size());
    EXPECT_EQ(out.GetBuffer()[probe.GetBuffer().size()], 2);
    const auto standsWithTheLoad = [&m, pBox]()
    {
        const int nTray = m.pLift->GetStopPlatform(1);
        return nTray >= 0 && m.pLift->GetTrayLoad(nTray) == pBox;
    };
    while (!standsWithTheLoad() && nSteps++ < 16000)
        m.doc.SimulationStep();
    ASSERT_TRUE(standsWithTheLoad());
    for (int i = 0; i < 10; ++i) // half a second of the second's process time stood
        m.doc.SimulationStep();
    ASSERT_EQ(m.pLift->GetLoadsOnBoard(), 1);

    CQoremuDoc reopened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m.doc, reopened, strError)) << strError;
    auto* pLift = dynamic_cast<CGLElevator4*>(reopened.FindElementByName(m.pLift->m_strName));
    auto* pStation = dynamic_cast<CGLIOSection*>(reopened.FindElementByName(pSecond->m_strName));
    ASSERT_NE(pLift, nullptr);
    ASSERT_NE(pStation, nullptr);
    EXPECT_EQ(pLift->GetStopPlatform(1), m.pLift->GetStopPlatform(1));
    reopened.SetFixedStep(0.05);
    reopened.StartSimulation();
    nSteps = 0;
    while (pStation->GetOutputLoad() == nullptr && nSteps++ < 2000)
        reopened.SimulationStep();
    ASSERT_NE(pStation->GetOutputLoad(), nullptr);
    EXPECT_EQ(pStation->GetOutputLoad()->GetDestination(), pSecond->m_strName);
    EXPECT_LE(nSteps * 0.05, 0.7) << "handed over after the rest of the process time";
    reopened.StopSimulation(1, 0);
    reopened.CloseDocument();
}

// A version-1 record as the file format lays it out, every size its own value: each is read
// into its own field (no random-loading word in that version), and the floor levels, the loop
// and a station attached afterwards follow from them.
TEST(Elevator4Record, AVersionOneRecordIsReadFieldByFieldInItsStoredOrder)
{
    CGLElevator4 plain;
    CArchive ar;
    plain.CGLElement::Serialize(ar);
    ar << std::int32_t{1};
    // base height, length, width; bottom and top offsets; column; crane height; loop position;
    // speed; platform height, length, width; floor pitch; first floor; second floor step
    for (float f : {0.11f, 1.7f, 0.21f, 0.45f, 0.55f, 0.16f, 8.0f, 1.25f, 0.3f, 0.06f, 0.65f, 0.95f,
                    0.7f, 0.25f, 0.75f})
        ar << f;
    for (std::int32_t n : {1, 9, 0}) // circulating, nine floors, the spare
        ar << n;
    for (float f : {0.55f, 0.1f, 0.25f}) // turn diameter, pit depth, marker height
        ar << f;
    ar << std::int32_t{20} << std::int32_t{0}; // trays, loads on board
    CGLElement* pNone = nullptr;
    for (int i = 0; i < CGLElevator4::MAX_STATIONS + CGLElevator4::MAX_TRAYS; ++i)
        ar << pNone;
    ar << std::int32_t{0} << std::int32_t{0}; // the two message lists
    ar.WriteCount(0);                         // the request list

    CGLElevator4 read;
    read.SetRandomLoading(1);
    CArchive in(ar.GetBuffer());
    read.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(read.GetRandomLoading(), 1) << "not in a version-1 record";
    EXPECT_FLOAT_EQ(read.GetCraneBaseHeight(), 0.11f);
    EXPECT_FLOAT_EQ(read.GetCraneBaseLength(), 1.7f);
    EXPECT_FLOAT_EQ(read.GetCraneBaseWidth(), 0.21f);
    EXPECT_FLOAT_EQ(read.GetCraneColumnDiameter(), 0.16f);
    EXPECT_FLOAT_EQ(read.GetCraneHeight(), 8.0f);
    EXPECT_FLOAT_EQ(read.m_fHeight, 8.0f);
    EXPECT_FLOAT_EQ(read.GetLoopPosition(), 1.25f);
    EXPECT_FLOAT_EQ(read.GetVerticalSpeed(), 0.3f);
    EXPECT_FLOAT_EQ(read.GetPlatformHeight(), 0.06f);
    EXPECT_FLOAT_EQ(read.GetPlatformLength(), 0.65f);
    EXPECT_FLOAT_EQ(read.GetPlatformWidth(), 0.95f);
    EXPECT_NEAR(read.FloorHeight(0), 0.25f, 1e-6f);
    EXPECT_NEAR(read.FloorHeight(1), 1.0f, 1e-6f);
    EXPECT_NEAR(read.FloorHeight(3), 2.4f, 1e-5f);
    EXPECT_EQ(read.GetCirculationMode(), CGLElevator4::MODE_CIRCULATING);
    EXPECT_EQ(read.GetNumOfFloors(), 9);
    EXPECT_EQ(read.GetPlatformCount(), 20);
    EXPECT_NEAR(read.StraightRun(), 8.0f - 0.45f - 0.55f, 1e-5f);
    EXPECT_NEAR(read.HalfTurn(), 0.55f * 1.570796335f, 1e-6f);
    // Loop height 1.25 on the rising run: past the first and second floors' levels.
    EXPECT_EQ(read.GetNextStation(0), 2);
    // The bottom offset places the first floor's station; the platform length, turn and column
    // its distance from the loop.
    CTrayStation station;
    ASSERT_TRUE(read.AttachIOSection(&station));
    EXPECT_NEAR(station.m_fPositionZ, 0.25f + 0.45f - 0.2f, 1e-5f);
    EXPECT_NEAR(station.m_fPositionY, (0.78f + 2.0f * 0.65f + 0.55f - 0.16f / 2.0f + 0.25f) / 2.0f,
                1e-5f);
}

// Run backwards (a negative VerticalSpeed), the trays climb the stations' side and come down the
// other: a load fed into the fifth floor's station is fetched by an empty tray reaching that
// floor from below and handed to the second floor's station it names as its tray climbs past
// that floor on a later lap, after that station's 1 s process time.
TEST(Elevator4Run, RunBackwardsTheTraysServeTheStationsAsTheyClimbPastThem)
{
    SElevatorModel m;
    m.pLift->SetVerticalSpeed(-0.2f);
    CGLIOSection* pFifth = m.stations[4];
    CGLIOSection* pSecond = m.stations[1];
    CGLElement* pBox = m.doc.CreateBox();
    pBox->m_fLength = 0.4f;
    pBox->SetDestination(pSecond->m_strName);
    ASSERT_TRUE(pFifth->AddBox(pBox));

    m.doc.StartSimulation();
    int nSteps = 0;
    while (pBox->m_pParentDevice == pFifth && nSteps++ < 8000)
        m.doc.SimulationStep();
    ASSERT_EQ(pBox->m_pParentDevice, m.pLift) << "taken onto a tray";
    int nTray = -1;
    for (int t = 0; t < m.pLift->GetPlatformCount(); ++t)
        if (m.pLift->GetTrayLoad(t) == pBox)
            nTray = t;
    ASSERT_GE(nTray, 0);
    bool bFalling = false;
    const float fTaken = m.pLift->LoopHeight(m.pLift->TrayLoopCoordinate(nTray), &bFalling);
    EXPECT_TRUE(bFalling) << "taken on the stations' side";
    EXPECT_NEAR(fTaken, m.pLift->FloorHeight(4), 0.05f);
    int nStoppedAtSecond = 0;
    while (pSecond->GetOutputLoad() != pBox && nSteps++ < 16000)
    {
        m.doc.SimulationStep();
        nStoppedAtSecond += m.pLift->GetStopPlatform(1) >= 0 ? 1 : 0;
    }
    ASSERT_EQ(pSecond->GetOutputLoad(), pBox) << "handed to the station it names";
    EXPECT_EQ(m.pLift->GetLoadsOnBoard(), 0);
    EXPECT_NEAR(nStoppedAtSecond * 0.05, 1.05, 0.11);
}
