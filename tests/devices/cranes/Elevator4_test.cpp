#include "control/GLIOSection.h"
#include "devices/cranes/GLElevator4.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Random.h"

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
    EXPECT_FLOAT_EQ(m_Stations[2]->m_fPositionZ, 1.45f + 0.5f - 0.2f);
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
    for (const Case& c : {Case{2, true, 1}, Case{3, false, 0}})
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

// Through the document's step with in/out sections as the model has them: a load fed into the
// fifth floor's station is fetched by a descending tray and handed to the second floor's station
// it names once the loop has stood there longer than that station's 1 s process time.
TEST(Elevator4Run, ALoadFedIntoAStationRidesDownToItsFloorInTheDocumentsStep)
{
    CQoremuDoc doc;
    auto* pLift = new CGLElevator4;
    int nId = 0;
    pLift->m_strName = doc.NewElementName("ELEVATOR_", &nId);
    pLift->m_nId = nId;
    pLift->SetDocument(&doc);
    doc.AddElement(pLift, true);
    pLift->OnPlaced();
    std::vector<CGLIOSection*> stations;
    for (int i = 0; i < 5; ++i)
    {
        auto* p = new CGLIOSection;
        p->m_strName = doc.NewElementName("IOSECTION_", &nId);
        p->m_nId = nId;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        ASSERT_TRUE(pLift->AttachIOSection(p));
        stations.push_back(p);
    }
    CGLIOSection* pFifth = stations[4];
    CGLIOSection* pSecond = stations[1];
    pSecond->SetCycleTime(1.0f);
    CGLElement* pBox = doc.CreateBox();
    pBox->m_fLength = 0.4f;
    pBox->SetDestination(pSecond->m_strName);
    ASSERT_TRUE(pFifth->AddBox(pBox));

    doc.SetFixedStep(0.05);
    doc.StartSimulation();
    int nSteps = 0;
    while (pBox->m_pParentDevice == pFifth && nSteps++ < 8000)
        doc.SimulationStep();
    ASSERT_EQ(pBox->m_pParentDevice, pLift) << "taken onto a tray";
    EXPECT_EQ(pLift->GetLoadsOnBoard(), 1);
    int nStoppedAtSecond = 0;
    while (pSecond->GetOutputLoad() != pBox && nSteps++ < 16000)
    {
        doc.SimulationStep();
        nStoppedAtSecond += pLift->GetStopPlatform(1) >= 0 ? 1 : 0;
    }
    ASSERT_EQ(pSecond->GetOutputLoad(), pBox) << "handed to the station it names";
    EXPECT_EQ(pLift->GetLoadsOnBoard(), 0);
    EXPECT_NEAR(nStoppedAtSecond * 0.05, 1.05, 0.11);
    doc.StopSimulation(1, 0);
    doc.CloseDocument();
}
