#include "control/GLIOSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/cranes/GLElevator2.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "tests/support/FindElements.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A floor station as the in/out section class will make it: one place, 1 m long.
class CTestStation : public CGLIOSection
{
public:
    CTestStation()
    {
        m_fLength = 1.0f;
        m_fHeight = 1.0f;
    }
};

// A document that keeps the kinds and texts of the events traced into it.
class CElevator2TraceDoc : public CQoremuDoc
{
public:
    void TraceEvent(const std::string& strText, int /*nSeverity*/, int nKind,
                    const CGLElement* /*pElement*/) override
    {
        m_Kinds.push_back(nKind);
        m_Texts.push_back(strText);
    }
    std::vector<int> m_Kinds;
    std::vector<std::string> m_Texts;
};

// A document on four floors 3 m apart with one floor-station elevator and three stations.
class Elevator2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_doc.SetFloorElevations({0.0, 3.0, 6.0, 9.0});
        m_pLift = Add(new CGLElevator2, "ELEVATOR2_");
        for (int i = 0; i < 3; ++i)
        {
            m_Stations.push_back(Add(new CTestStation, "IOSECTION_"));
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
    // The lift waiting at station 0 (its top at 1 m) for a load bound for strDestination.
    CGLElement* Take(const std::string& strDestination)
    {
        auto* pRequest = new CMessage;
        pRequest->SetFloatParam("m_fYDestination", 1.0f);
        pRequest->SetStringParam("m_strDestinationElementName", m_Stations[0]->m_strName);
        m_pLift->ReceiveTransportInstruction(pRequest);
        m_pLift->SetPlatformPosition(0.95f);
        m_pLift->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_AT_STATION);
        CGLElement* pBox = m_doc.CreateBox();
        pBox->m_fLength = 0.4f;
        pBox->SetDestination(strDestination);
        return m_pLift->AddBox(pBox) ? pBox : nullptr;
    }
    CElevator2TraceDoc m_doc;
    CGLElevator2* m_pLift = nullptr;
    std::vector<CGLElement*> m_Stations;
};
} // namespace

TEST(Elevator2Names, FloorNamesGiveAPlaceOnlyForOneDigitOneToFour)
{
    struct Case
    {
        const char* psz;
        int nPlace;
    };
    for (const Case& c :
         {Case{"F1", 0}, Case{"F2", 1}, Case{"Floor2", 1}, Case{"Floor4", 3}, Case{"F5", -1},
          Case{"F12", -1}, Case{"F0", -1}, Case{"f2", -1}, Case{"Floor", -1}, Case{"", -1}})
        EXPECT_EQ(CGLElevator2::PlaceOfFloorName(c.psz), c.nPlace) << c.psz;
}

TEST_F(Elevator2Test, DestinationsChooseTheStationOrTheNamedElementOrTheFirst)
{
    struct Case
    {
        std::string strDestination;
        CGLElement* pExpected;
    };
    auto* pNamed = new CTestStation;
    pNamed->m_strName = "F5";
    pNamed->m_nId = 999;
    pNamed->SetDocument(&m_doc);
    m_doc.AddElement(pNamed, true);
    for (const Case& c :
         {Case{"F2", m_Stations[1]}, Case{"Floor2", m_Stations[1]}, Case{"F5", pNamed},
          Case{"F12", m_Stations[0]}, Case{"F4", m_Stations[0]}, Case{"UNKNOWN", m_Stations[0]}})
    {
        SCOPED_TRACE(c.strDestination);
        m_pLift->ResetForRun();
        m_pLift->OnElementDeleted(m_pLift->GetCarriedLoad());
        ASSERT_NE(Take(c.strDestination), nullptr);
        EXPECT_EQ(m_pLift->GetDeliveryTarget(), c.pExpected);
    }
}

TEST_F(Elevator2Test, AStationHoldingALoadKeepsTheLiftWaiting)
{
    CGLElement* pBox = Take("F2");
    ASSERT_NE(pBox, nullptr);
    auto* pStation = static_cast<CTestStation*>(m_Stations[1]);
    CGLElement* pOther = m_doc.CreateBox();
    ASSERT_TRUE(pStation->AcceptOutputLoad(pOther));
    EXPECT_FLOAT_EQ(pStation->GetOutputRoom(m_pLift, pBox), 0.0f);
    // 3 m up at 0.7 m/s to the top of the station at 3 m, 1 m high.
    for (int i = 0; i < 60; ++i)
        m_pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_HANDING_OVER);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), 3.95f);
    EXPECT_EQ(m_pLift->GetCarriedLoad(), pBox);
    pStation->ResetHolding();
    m_pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_IDLE);
    EXPECT_EQ(pStation->GetHeldLoad(), pBox);
    EXPECT_EQ(m_pLift->IsReadyForLoad(), 1);
}

// One trip at 0.7 m/s each way: a trace of the start and of both arrivals; a load as long as
// the station's room waits on the platform, a shorter one is handed over.
TEST_F(Elevator2Test, ATripRunsAtItsSpeedBothWaysAndHandsOverOnlyALoadShorterThanTheRoom)
{
    m_doc.m_Kinds.clear();
    CGLElement* pBox = Take("F2");
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(m_doc.m_Kinds, (std::vector<int>{33, 34})) << "to station 0 and arrived there";
    pBox->m_fLength = 1.0f; // the station's Length
    // 3 m up from 0.95 m: 42 steps of 0.07 m leave 0.06 m, the 43rd arrives.
    for (int i = 0; i < 42; ++i)
        m_pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_CARRYING);
    m_pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_HANDING_OVER);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), 3.95f);
    EXPECT_EQ(m_doc.m_Kinds, (std::vector<int>{33, 34, 34})) << "no start traced for the load";
    for (const std::string& strText : m_doc.m_Texts)
        EXPECT_NE(strText.find("Elevator"), std::string::npos) << strText;
    m_pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetCarriedLoad(), pBox) << "a load as long as the room waits";
    pBox->m_fLength = 0.99f;
    m_pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_IDLE);
    EXPECT_EQ(static_cast<CTestStation*>(m_Stations[1])->GetHeldLoad(), pBox);
    // No return trip: the idle lift stays; a request sends it down at the same speed.
    m_pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), 3.95f);
    auto* pRequest = new CMessage;
    pRequest->SetFloatParam("m_fYDestination", 1.0f);
    pRequest->SetStringParam("m_strDestinationElementName", m_Stations[0]->m_strName);
    m_pLift->ReceiveTransportInstruction(pRequest);
    for (int i = 0; i < 42; ++i)
        m_pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_TO_STATION);
    m_pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_AT_STATION);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), 0.95f);
}

TEST_F(Elevator2Test, AFloorNameGivenOnTheWayKeepsTheStationTheLoadWasTakenFor)
{
    CGLElement* pBox = Take("F2");
    ASSERT_NE(pBox, nullptr);
    m_pLift->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_CARRYING);
    pBox->SetDestination("F3"); // names no element of the model
    for (int i = 0; i < 200 && m_pLift->GetElevatorState() != CGLElevator2::STATE_IDLE; ++i)
        m_pLift->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_IDLE);
    EXPECT_EQ(static_cast<CTestStation*>(m_Stations[1])->GetHeldLoad(), pBox);
    EXPECT_EQ(static_cast<CTestStation*>(m_Stations[2])->GetHeldLoad(), nullptr);
    EXPECT_FLOAT_EQ(m_pLift->GetPlatformPosition(), 3.95f);
}

// A model saved while the lift is on its way opens with the trip still going: the record keeps
// no target, direction or receiver, and the lift takes them again from where it was going.
TEST_F(Elevator2Test, ALiftSavedOnItsWayEndsTheTripAfterReopening)
{
    struct Case
    {
        const char* pszName;
        bool bCarrying; // with a load bound for F2, else empty to station 1
    };
    for (const Case& c : {Case{"to a station", false}, Case{"carrying", true}})
    {
        SCOPED_TRACE(c.pszName);
        m_pLift->ResetForRun();
        m_pLift->OnElementDeleted(m_pLift->GetCarriedLoad());
        CGLElement* pBox = nullptr;
        if (c.bCarrying)
        {
            pBox = Take("F2");
            ASSERT_NE(pBox, nullptr);
            m_pLift->TransferStep(0.1f, 0, nullptr);
            ASSERT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_CARRYING);
        }
        else
        {
            // Station 1 stands on the floor at 3 m and asks for its top at 4 m.
            auto* pRequest = new CMessage;
            pRequest->SetFloatParam("m_fYDestination", 4.0f);
            pRequest->SetStringParam("m_strDestinationElementName", m_Stations[1]->m_strName);
            m_pLift->ReceiveTransportInstruction(pRequest);
            m_pLift->SetPlatformPosition(0.0f);
            m_pLift->TransferStep(0.1f, 0, nullptr);
            ASSERT_EQ(m_pLift->GetElevatorState(), CGLElevator2::STATE_TO_STATION);
        }
        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(m_doc, copy, strError)) << strError;
        auto* pLift = FirstElementOf<CGLElevator2>(copy);
        ASSERT_NE(pLift, nullptr);
        const int nEnd = c.bCarrying ? CGLElevator2::STATE_IDLE : CGLElevator2::STATE_AT_STATION;
        for (int i = 0; i < 200 && pLift->GetElevatorState() != nEnd; ++i)
            pLift->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pLift->GetElevatorState(), nEnd);
        EXPECT_FLOAT_EQ(pLift->GetPlatformPosition(), 3.95f);
        if (c.bCarrying)
        {
            auto* pStation =
                dynamic_cast<CGLIOSection*>(copy.FindElementByName(m_Stations[1]->m_strName));
            ASSERT_NE(pStation, nullptr);
            ASSERT_NE(pStation->GetHeldLoad(), nullptr);
            EXPECT_EQ(pStation->GetHeldLoad()->m_strName, pBox->m_strName);
        }
    }
}

TEST_F(Elevator2Test, ADeletedLoadHeldAsideLeavesTheLiftAndItsAccessPoint)
{
    CGLElement* pBox = m_doc.CreateBox();
    // A model file may hold a load there, drawn at the platform's far side; its holder is the lift.
    m_pLift->m_pHeldObject1 = pBox;
    pBox->SetParentDevice(m_pLift);
    m_pLift->SetMaxOfAccess(1);
    ASSERT_EQ(m_pLift->RequestAccess(pBox, "GATE", nullptr, nullptr, 0), 1);
    ASSERT_NE(m_pLift->FindAccessEntry("GATE"), nullptr);
    ASSERT_EQ(m_pLift->FindAccessEntry("GATE")->m_Holders.size(), 1u);
    m_doc.RemoveElement(pBox, 1);
    EXPECT_EQ(m_pLift->m_pHeldObject1, nullptr);
    const CAccessEntry* pEntry = m_pLift->FindAccessEntry("GATE");
    EXPECT_TRUE(pEntry == nullptr || pEntry->m_Holders.empty());
}

TEST_F(Elevator2Test, OnlyInOutSectionsAreTakenAsStations)
{
    CGLElement* pOutput = Add(new CGLOutputSection, "OUTPUT_SECTION_");
    EXPECT_FALSE(m_pLift->AttachIOSection(pOutput));
    EXPECT_FALSE(m_pLift->AttachInputSection(pOutput));
    EXPECT_FALSE(m_pLift->AttachIOSection(m_Stations[0])); // already there
    EXPECT_FLOAT_EQ(m_Stations[2]->m_fPositionZ, 6.0f);
    EXPECT_FLOAT_EQ(m_Stations[2]->GetLocalX(), 1.3f);
}

TEST_F(Elevator2Test, VersionOneRecordsReadTheirTwoColourBlocks)
{
    CGLElevator2 probe;
    CArchive ar;
    probe.CGLElement::Serialize(ar);
    auto i32 = [&ar](int n) { ar << static_cast<std::int32_t>(n); };
    auto f32 = [&ar](float f) { ar << f; };
    i32(1);
    for (float f : {0.0f, 0.0f, 0.5f}) // blue, green, red
        f32(f);
    for (int k = 0; k < 3; ++k)
        i32(0);
    f32(0.2f);
    f32(6.0f); // the element's height
    for (float f : {1.0f, 0.9f, 0.06f, 1.4f, 1.3f})
        f32(f);
    for (float f : {0.0f, 0.25f, 0.0f}) // the second block wins
        f32(f);
    i32(0);
    for (int k = 0; k < 20; ++k)
        ar.WriteObject(static_cast<CObject*>(nullptr));
    i32(0);
    i32(0);
    ar.WriteCount(0);
    CArchive in(ar.GetBuffer());
    CGLElevator2 lift;
    lift.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(lift.m_fHeight, 6.0f);
    EXPECT_FLOAT_EQ(lift.GetVerticalSpeed(), 0.9f);
    EXPECT_FLOAT_EQ(lift.GetPlatformLength(), 1.3f);
    EXPECT_FLOAT_EQ(lift.m_fColor1R, 0.0f);
    EXPECT_FLOAT_EQ(lift.m_fColor1G, 0.25f);

    // Version 11 is beyond what this class reads.
    CArchive out;
    lift.Serialize(out);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    CArchive base;
    probe.CGLElement::Serialize(base);
    const std::int32_t nEleven = 11;
    std::memcpy(bytes.data() + base.GetBuffer().size(), &nEleven, 4);
    CArchive newer(bytes);
    CGLElevator2 refused;
    EXPECT_THROW(refused.Serialize(newer), CArchiveException);
}

namespace
{
class Elevator2TypeDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

// A new floor-station elevator finds no section and writes its own, in this order: the speed per
// minute, the column height, the platform's size, the colour as 0..255 and whether loads are
// shown; an elevator made afterwards reads what the file holds.
TEST_F(Elevator2TypeDefaults, TheSectionHoldsTheSpeedPerMinuteSizesColourAndLoadsShown)
{
    CGLElevator2 fresh;
    const char* const aFresh[] = {
        "[Elevator2]",
        "CraneSpeed=42.000000",
        "Height=5.000000",
        "PlatformLength=1.200000",
        "PlatformHeight=0.050000",
        "PlatformWidth=1.100000",
        "Color_1_Red=178",
        "Color_1_Green=178",
        "Color_1_Blue=51",
        "PalletVisible=TRUE",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aFresh));

    WriteFile("[Elevator2]\r\n"
              "CraneSpeed=30\r\n"
              "Height=6\r\n"
              "PlatformLength=1.5\r\n"
              "PlatformHeight=0.1\r\n"
              "PlatformWidth=1.3\r\n"
              "Color_1_Red=255\r\n"
              "PalletVisible=FALSE\r\n");
    CGLElevator2 read;
    EXPECT_FLOAT_EQ(read.GetVerticalSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(read.GetCraneHeight(), 6.0f);
    EXPECT_FLOAT_EQ(read.GetPlatformLength(), 1.5f);
    EXPECT_FLOAT_EQ(read.GetPlatformHeight(), 0.1f);
    EXPECT_FLOAT_EQ(read.GetPlatformWidth(), 1.3f);
    EXPECT_FLOAT_EQ(read.GetColor1R(), 1.0f);
    EXPECT_FLOAT_EQ(read.GetColor1B(), 0.2f) << "a key the file lacks keeps the default";
    EXPECT_EQ(read.GetShowMark1(), 0);
}
