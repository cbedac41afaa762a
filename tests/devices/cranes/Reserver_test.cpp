#include "control/GLIOSection2.h"
#include "devices/cranes/GLReserver.h"
#include "devices/cranes/GLTraverser2.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/FindElements.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A section that offers the room it is told and keeps what it is handed.
class CReserverSection : public CGLIOSection2
{
public:
    CReserverSection(const std::string& strName, int nDirection)
    {
        m_strName = strName;
        m_nDirection = nDirection;
    }
    int AddBox(CGLElement* pLoad) override
    {
        if (m_fRoom <= 0.0f)
            return 0;
        m_WorkList.push_back(pLoad);
        pLoad->SetParentLink(this);
        return 1;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override
    {
        return m_WorkList.empty() ? m_fRoom : 0.0f;
    }
    float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad) override
    {
        return GetFreeRoom(pFrom, pLoad);
    }
    float m_fRoom = 2.0f;
};

class ReserverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_reserver.m_strName = "ELEVATOR_1";
        m_reserver.SetDocument(&m_doc);
    }
    void TearDown() override
    {
        for (auto& p : m_sections)
            m_reserver.OnElementDeleted(p.get());
        if (CGLElement* p = m_reserver.GetCarriedLoad())
            m_reserver.OnElementDeleted(p);
        m_reserver.SetDocument(nullptr);
    }
    CReserverSection* Section(const std::string& strName, int nDirection)
    {
        m_sections.push_back(std::make_unique<CReserverSection>(strName, nDirection));
        EXPECT_TRUE(m_reserver.AttachSection(m_sections.back().get()));
        return m_sections.back().get();
    }
    CGLElement* Load(const std::string& strDestination)
    {
        m_loads.push_back(std::make_unique<CGLElement>());
        CGLElement* p = m_loads.back().get();
        p->m_fLength = 1.0f;
        p->m_strDestination = strDestination;
        return p;
    }
    // The section asks for room, the platform comes, the section hands the load over and the
    // reserver delivers it; answers the section that got it (null when none did).
    CGLElement* Deliver(CReserverSection* pFrom, CGLElement* pLoad)
    {
        pFrom->m_WorkList.push_back(pLoad);
        pLoad->SetParentLink(pFrom);
        EXPECT_EQ(m_reserver.GetFreeRoom(pFrom, pLoad), 0.0f);
        for (int i = 0; i < 2000 && m_reserver.GetPhase() != CGLReserver::PHASE_AT_STATION; ++i)
            m_reserver.TransferStep(0.05f, 0, nullptr);
        if (!m_reserver.AddBoxFrom(pLoad, pFrom))
            return nullptr;
        pFrom->m_WorkList.clear();
        for (int i = 0; i < 4000 && m_reserver.GetPhase() != CGLReserver::PHASE_IDLE; ++i)
            m_reserver.TransferStep(0.05f, 0, nullptr);
        return pLoad->GetParentDevice();
    }
    CTestDocServices m_doc;
    std::vector<std::unique_ptr<CGLElement>> m_loads;
    std::vector<std::unique_ptr<CReserverSection>> m_sections;
    CGLReserver m_reserver;
};
} // namespace

TEST_F(ReserverTest, SectionsStandOnTheirSideAtTheirLevel)
{
    CReserverSection* pIn = Section("IN", 0);
    CReserverSection* pOut = Section("OUT", 1);
    CReserverSection other("X", 2);
    EXPECT_FALSE(m_reserver.AttachSection(&other));
    CGLElement plain;
    EXPECT_FALSE(m_reserver.AttachSection(&plain));
    EXPECT_EQ(m_reserver.GetSection(0, 0), pIn);
    EXPECT_EQ(m_reserver.GetSection(1, 0), pOut);
    EXPECT_FLOAT_EQ(pIn->GetLocalX(), (1.1f + 1.0f) / 2 + 0.1f);
    EXPECT_FLOAT_EQ(pOut->GetLocalX(), -0.5f - 0.55f - 0.1f);
    EXPECT_FLOAT_EQ(pIn->m_fPositionZ, 0.25f);
    EXPECT_EQ(pIn->GetParentDevice(), &m_reserver);
    Section("IN2", 0);
    EXPECT_FLOAT_EQ(m_reserver.GetSection(0, 1)->m_fPositionZ, 1.25f);
    int nLevel = -1;
    EXPECT_TRUE(m_reserver.FindFreeLevel(1, &nLevel));
    EXPECT_EQ(nLevel, 2);
    EXPECT_EQ(m_reserver.FindSectionByName("OUT", 1), pOut);
    EXPECT_EQ(m_reserver.FindSectionByName("", 0), pIn);
    EXPECT_EQ(m_reserver.FindSectionByName("OUT", 2), nullptr);
    // A lift section's top, with its lift, meets the level.
    auto lift = std::make_unique<CReserverSection>("LIFT", 0);
    lift->m_nForm = 4;
    lift->UpdateKindFromForm();
    lift->SetLiftUpMax(0.3f);
    ASSERT_TRUE(m_reserver.AttachSection(lift.get()));
    EXPECT_FLOAT_EQ(lift->m_fPositionZ, 2 * 1.0f + 0.25f - 0.3f);
    m_sections.push_back(std::move(lift));
}

TEST_F(ReserverTest, ALoadGoesToTheSectionItNamesOnEitherSideOrToTheOtherSideInTurn)
{
    CReserverSection* pIn = Section("IN", 0);
    CReserverSection* pIn2 = Section("IN2", 0);
    CReserverSection* pA = Section("A", 1);
    CReserverSection* pB = Section("B", 1);
    CReserverSection* pC = Section("C", 1);
    // A name on the same side as the source is found there.
    EXPECT_EQ(Deliver(pIn, Load("IN2")), pIn2);
    pIn2->m_WorkList.clear();
    // "UNKNOWN" and no name: the other side in turn, a section without room passed over.
    pB->m_fRoom = 0.0f;
    std::vector<CGLElement*> got;
    for (const char* psz : {"UNKNOWN", "", "UNKNOWN"})
    {
        got.push_back(Deliver(pIn, Load(psz)));
        for (CReserverSection* p : {pA, pB, pC})
            p->m_WorkList.clear();
    }
    EXPECT_EQ(got, (std::vector<CGLElement*>{pA, pC, pA}));
    // No section with room: the take-over is refused and the load stays.
    for (CReserverSection* p : {pA, pB, pC})
        p->m_fRoom = 0.0f;
    CGLElement* pLoad = Load("");
    EXPECT_EQ(Deliver(pIn, pLoad), nullptr);
    EXPECT_EQ(pLoad->GetParentDevice(), pIn);
    pIn->m_WorkList.clear();
}

// The platform tells the document of each load it takes, as an arrival for information; a load
// it refuses is not told.
TEST_F(ReserverTest, EachLoadTakenOntoThePlatformIsTracedAsAnArrival)
{
    CReserverSection* pIn = Section("IN", 0);
    CReserverSection* pOut = Section("OUT", 1);
    pOut->m_fRoom = 0.0f;
    CGLElement* pRefused = Load("");
    pRefused->m_strName = "BOX_1";
    EXPECT_EQ(Deliver(pIn, pRefused), nullptr);
    EXPECT_TRUE(m_doc.m_Trace.empty());
    pIn->m_WorkList.clear();

    pOut->m_fRoom = 2.0f;
    CGLElement* pTaken = Load("");
    pTaken->m_strName = "BOX_2";
    ASSERT_EQ(Deliver(pIn, pTaken), pOut);
    ASSERT_EQ(m_doc.m_Trace.size(), 1u);
    EXPECT_EQ(m_doc.m_Trace[0].m_strText, "BOX_2 arrived at here.");
    EXPECT_EQ(m_doc.m_Trace[0].m_nSeverity, 0);
    EXPECT_EQ(m_doc.m_Trace[0].m_nKind, 1);
    EXPECT_EQ(m_doc.m_Trace[0].m_pElement, &m_reserver);
    pOut->m_WorkList.clear();
}

// The load crosses onto the platform at PlatformWidth / TakeTime and off it at PlatformWidth /
// PutTime (100 m/s for a time of 0), and is handed over turned by 180 degrees less its exit
// section's turn.
TEST_F(ReserverTest, TheLoadCrossesAtThePlatformsSpeedsAndTurnsToItsExit)
{
    m_reserver.SetTakeTime(0.5f);
    m_reserver.SetPutTime(0.0f);
    m_reserver.ApplyMotionSettings();
    CReserverSection* pIn = Section("IN", 0);
    CReserverSection* pOut = Section("OUT", 1);
    CGLElement* pLoad = Load("");
    pLoad->SetLocalRotationZ(30.0f);
    pIn->m_WorkList.push_back(pLoad);
    pLoad->SetParentLink(pIn);
    m_reserver.GetFreeRoom(pIn, pLoad);
    for (int i = 0; i < 2000 && m_reserver.GetPhase() != CGLReserver::PHASE_AT_STATION; ++i)
        m_reserver.TransferStep(0.01f, 0, nullptr);
    ASSERT_TRUE(m_reserver.AddBoxFrom(pLoad, pIn));
    pIn->m_WorkList.clear();
    auto stepsIn = [&](int nPhase)
    {
        int n = 0;
        while (m_reserver.GetPhase() == nPhase && n < 4000)
        {
            m_reserver.TransferStep(0.01f, 0, nullptr);
            ++n;
        }
        return n;
    };
    // 1.15 m from the section's middle to the platform's at 1.1 / 0.5 m/s: 0.52 s.
    EXPECT_EQ(stepsIn(CGLReserver::PHASE_TAKING), 53);
    stepsIn(CGLReserver::PHASE_CARRYING);
    // 1.15 m at 100 m/s: over by the step after the arrival at the exit's level.
    EXPECT_LE(stepsIn(CGLReserver::PHASE_PUTTING), 1);
    ASSERT_EQ(pLoad->GetParentDevice(), pOut);
    EXPECT_FLOAT_EQ(pLoad->GetLocalRotationZ(), 30.0f - pOut->GetLocalRotationZ() + 180.0f);
}

TEST_F(ReserverTest, AcceptsOnlyLoadsOfItsOwnSectionsAndDeletingTheLoadMakesItIdle)
{
    CReserverSection* pIn = Section("IN", 0);
    Section("OUT", 1);
    CGLElement* pLoad = Load("");
    pIn->m_WorkList.push_back(pLoad);
    pLoad->SetParentLink(pIn);
    m_reserver.GetFreeRoom(pIn, pLoad);
    EXPECT_EQ(m_reserver.GetFreeRoom(pIn, pLoad), 0.0f); // a second caller starts nothing
    for (int i = 0; i < 2000 && m_reserver.GetPhase() != CGLReserver::PHASE_AT_STATION; ++i)
        m_reserver.TransferStep(0.05f, 0, nullptr);
    CGLElement stranger;
    EXPECT_FALSE(m_reserver.AddBox(&stranger)); // not handed by one of its sections
    ASSERT_TRUE(m_reserver.AddBox(pLoad));
    pIn->m_WorkList.clear();
    EXPECT_EQ(m_reserver.GetCarriedLoad(), pLoad);
    EXPECT_EQ(m_reserver.GetPhase(), CGLReserver::PHASE_TAKING);
    m_reserver.OnElementDeleted(pLoad);
    EXPECT_EQ(m_reserver.GetCarriedLoad(), nullptr);
    EXPECT_EQ(m_reserver.GetPhase(), CGLReserver::PHASE_IDLE);
}

TEST_F(ReserverTest, ATransportInstructionCallsTheEmptyPlatformRelativeToTheBase)
{
    m_reserver.m_fPositionZ = 1.0f;
    auto* pMessage = new CMessage;
    pMessage->SetFloatParam("m_fYDestination", 3.0f);
    pMessage->SetStringParam("m_strDestinationElementName", "OUT");
    m_reserver.ReceiveTransportInstruction(pMessage);
    for (int i = 0; i < 2000 && !m_reserver.HasArrived(); ++i)
        m_reserver.TransferStep(0.05f, 0, nullptr);
    EXPECT_NEAR(m_reserver.GetPlatformPosition(), 2.0f, 1e-3);
    EXPECT_EQ(m_reserver.GetPhase(), CGLReserver::PHASE_AT_STATION);
    EXPECT_EQ(m_reserver.m_strDestination, "OUT");
    EXPECT_TRUE(m_reserver.GetTransportRequests().empty());
    // Waiting instructions go with the reset, each traced as a message discarded by a reset.
    m_reserver.ReceiveTransportInstruction(new CMessage);
    m_reserver.ReceiveTransportInstruction(new CMessage);
    m_doc.m_Trace.clear();
    m_reserver.ResetForRun();
    EXPECT_TRUE(m_reserver.GetTransportRequests().empty());
    EXPECT_EQ(m_reserver.GetPhase(), CGLReserver::PHASE_IDLE);
    ASSERT_EQ(m_doc.m_Trace.size(), 2u);
    for (const auto& t : m_doc.m_Trace)
    {
        EXPECT_EQ(t.m_nSeverity, 3);
        EXPECT_EQ(t.m_nKind, 11);
        EXPECT_EQ(t.m_pElement, &m_reserver);
    }
}

// A new run starts the turn over the other side's sections from the first again, with the
// platform back at the foot of the column.
TEST_F(ReserverTest, TheRunResetStartsTheTurnOfExitsAgainWithThePlatformAtTheFoot)
{
    CReserverSection* pIn = Section("IN", 0);
    CReserverSection* pA = Section("A", 1);
    Section("B", 1);
    pA->m_fPositionZ = 1.5f; // the platform ends its delivery above the foot
    ASSERT_EQ(Deliver(pIn, Load("")), pA);
    pA->m_WorkList.clear();
    ASSERT_NEAR(m_reserver.GetPlatformPosition(), 1.5f, 1e-3);
    m_reserver.ResetForRun();
    EXPECT_EQ(m_reserver.GetPlatformPosition(), 0.0f);
    EXPECT_EQ(m_reserver.m_Motion.m_dPosition, 0.0);
    EXPECT_EQ(Deliver(pIn, Load("")), pA);
}

// The empty platform moves with the empty platform's motion values and a loaded one with the
// loaded values (slower by default): an empty trip after a loaded one, in this run or the next,
// takes as long as the same trip before any load was carried.
TEST_F(ReserverTest, TheEmptyPlatformKeepsItsOwnMotionAfterCarryingALoad)
{
    CReserverSection* pLow = Section("IN0", 0);
    Section("IN1", 0);
    CReserverSection* pHigh = Section("IN2", 0);
    for (const char* psz : {"A", "B", "C"})
        Section(psz, 1);
    // The sub-steps of an empty trip from the foot of the column to the section's level.
    auto emptyTrip = [this](CReserverSection* pTo)
    {
        m_reserver.ResetForRun();
        m_reserver.GetFreeRoom(pTo, nullptr);
        int n = 0;
        for (; n < 4000 && m_reserver.GetPhase() != CGLReserver::PHASE_AT_STATION; ++n)
            m_reserver.TransferStep(0.05f, 0, nullptr);
        return n;
    };
    const int nBefore = emptyTrip(pHigh); // 2.25 m up
    m_reserver.ResetForRun();
    CGLElement* pLoad = Load("C"); // from level 0 up to level 2: 2 m
    pLow->m_WorkList.push_back(pLoad);
    pLoad->SetParentLink(pLow);
    m_reserver.GetFreeRoom(pLow, pLoad);
    for (int i = 0; i < 2000 && m_reserver.GetPhase() != CGLReserver::PHASE_AT_STATION; ++i)
        m_reserver.TransferStep(0.05f, 0, nullptr);
    ASSERT_TRUE(m_reserver.AddBoxFrom(pLoad, pLow));
    pLow->m_WorkList.clear();
    int nLoaded = 0;
    while (m_reserver.GetPhase() != CGLReserver::PHASE_IDLE && nLoaded < 8000)
    {
        m_reserver.TransferStep(0.05f, 0, nullptr);
        nLoaded += m_reserver.GetPhase() == CGLReserver::PHASE_CARRYING ? 1 : 0;
    }
    ASSERT_EQ(pLoad->GetParentDevice(), m_reserver.GetSection(1, 2));
    EXPECT_GT(nLoaded, nBefore); // a shorter trip, but with the loaded values
    // From the level it left the load at, the empty platform comes down at the empty speed.
    m_reserver.GetFreeRoom(pLow, nullptr);
    int nDown = 0;
    for (; nDown < 4000 && m_reserver.GetPhase() != CGLReserver::PHASE_AT_STATION; ++nDown)
        m_reserver.TransferStep(0.05f, 0, nullptr);
    EXPECT_LT(nDown, nLoaded);
    EXPECT_EQ(emptyTrip(pHigh), nBefore); // the next run
    m_reserver.ResetForRun();
}

// The run reset takes a carried load off the platform and out of the model.
TEST(CGLReserverRun, TheRunResetReleasesTheCarriedLoad)
{
    CQoremuDoc doc;
    auto* pReserver = new CGLReserver;
    pReserver->m_strName = "ELEVATOR_1";
    pReserver->SetDocument(&doc);
    doc.AddElement(pReserver, true);
    CReserverSection in("IN", 0), out("OUT", 1);
    ASSERT_TRUE(pReserver->AttachSection(&in));
    ASSERT_TRUE(pReserver->AttachSection(&out));
    CGLElement* pLoad = doc.CreatePallet();
    ASSERT_NE(pLoad, nullptr);
    pLoad->m_fLength = 1.0f;
    in.m_WorkList.push_back(pLoad);
    pLoad->SetParentLink(&in);
    pReserver->GetFreeRoom(&in, pLoad);
    for (int i = 0; i < 2000 && pReserver->GetPhase() != CGLReserver::PHASE_AT_STATION; ++i)
        pReserver->TransferStep(0.05f, 0, nullptr);
    ASSERT_TRUE(pReserver->AddBoxFrom(pLoad, &in));
    in.m_WorkList.clear();
    const auto listed = [&] { return std::ranges::count(doc.GetElements(), pLoad) != 0; };
    ASSERT_TRUE(listed());
    pReserver->ResetForRun();
    EXPECT_EQ(pReserver->GetCarriedLoad(), nullptr);
    EXPECT_EQ(pReserver->GetPhase(), CGLReserver::PHASE_IDLE);
    EXPECT_FALSE(listed()); // and deleted by the model
    for (CGLElement* p : {static_cast<CGLElement*>(&in), static_cast<CGLElement*>(&out)})
        pReserver->OnElementDeleted(p);
}

namespace
{
// A reserver "ELEVATOR_1" with two in/out sections attached: "IN" and "OUT", which hands loads
// out.
CGLReserver* AddReserverWithInAndOut(CQoremuDoc& doc)
{
    auto* pReserver = new CGLReserver;
    pReserver->m_strName = "ELEVATOR_1";
    pReserver->SetDocument(&doc);
    doc.AddElement(pReserver, true);
    for (const char* pszName : {"IN", "OUT"})
    {
        auto* pSection = new CGLIOSection2;
        pSection->m_strName = pszName;
        pSection->SetDocument(&doc);
        if (pSection->m_strName == "OUT")
            pSection->SetDirection(1);
        doc.AddElement(pSection, true);
        EXPECT_TRUE(pReserver->AttachSection(pSection)) << pszName;
    }
    return pReserver;
}
} // namespace

// A model saved while the platform waits at the section that called it opens with the platform
// still waiting there for that section: the section sees it ready and hands its load over, and
// the load goes on to the other side.
TEST(CGLReserverRun, APlatformSavedWaitingAtItsStationTakesTheLoadAfterReopening)
{
    CQoremuDoc doc;
    CGLReserver* pReserver = AddReserverWithInAndOut(doc);
    CGLElement* pIn = doc.FindElementByName("IN");
    EXPECT_EQ(pReserver->GetFreeRoom(pIn, nullptr), 0.0f);
    for (int i = 0; i < 2000 && pReserver->GetPhase() != CGLReserver::PHASE_AT_STATION; ++i)
        pReserver->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(pReserver->GetPhase(), CGLReserver::PHASE_AT_STATION);
    ASSERT_EQ(pReserver->IsReadyForLoad(), 1);

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, copy, strError)) << strError;
    auto* pCopy = FirstElementOf<CGLReserver>(copy);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetPhase(), CGLReserver::PHASE_AT_STATION);
    EXPECT_EQ(pCopy->GetDestination(), "IN");
    EXPECT_EQ(pCopy->IsReadyForLoad(), 1);
    CGLElement* pCopyIn = copy.FindElementByName("IN");
    CGLElement* pCopyOut = copy.FindElementByName("OUT");
    ASSERT_NE(pCopyIn, nullptr);
    ASSERT_NE(pCopyOut, nullptr);
    CGLElement* pLoad = copy.CreatePallet();
    ASSERT_NE(pLoad, nullptr);
    pLoad->m_fLength = 0.5f;
    pLoad->SetParentLink(pCopyIn);
    ASSERT_TRUE(pCopy->AddBoxFrom(pLoad, pCopyIn));
    for (int i = 0; i < 4000 && pCopy->GetPhase() != CGLReserver::PHASE_IDLE; ++i)
        pCopy->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(pCopy->GetPhase(), CGLReserver::PHASE_IDLE);
    EXPECT_EQ(pLoad->GetParentDevice(), pCopyOut);
}

// The section that called the platform hands its load over in the document's step once the
// platform stands at it, also in a model saved while the platform waited there: the reopened
// section sees it ready, and the load goes across to the other side.
TEST(CGLReserverRun, ASectionHandsItsLoadToThePlatformThatWaitedForItWhenTheModelWasSaved)
{
    CQoremuDoc doc;
    CGLReserver* pReserver = AddReserverWithInAndOut(doc);
    CGLElement* pIn = doc.FindElementByName("IN");
    CGLElement* pLoad = doc.CreatePallet();
    ASSERT_NE(pLoad, nullptr);
    pLoad->m_fLength = 0.5f;
    ASSERT_EQ(pIn->AddBox(pLoad), 1);
    doc.SetFixedStep(0.05);
    doc.StartSimulation();
    int nSteps = 0;
    while (pReserver->GetPhase() != CGLReserver::PHASE_AT_STATION && nSteps++ < 2000)
        doc.SimulationStep();
    ASSERT_EQ(pReserver->GetPhase(), CGLReserver::PHASE_AT_STATION);
    ASSERT_EQ(pLoad->GetParentDevice(), pIn);

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, copy, strError)) << strError;
    doc.StopSimulation(1, 0);
    CGLElement* pCopyOut = copy.FindElementByName("OUT");
    CGLElement* pCopyLoad = copy.FindElementByName(pLoad->m_strName);
    ASSERT_NE(pCopyOut, nullptr);
    ASSERT_NE(pCopyLoad, nullptr);
    copy.SetFixedStep(0.05);
    copy.StartSimulation();
    for (int i = 0; i < 4000 && pCopyLoad->GetParentDevice() != pCopyOut; ++i)
        copy.SimulationStep();
    EXPECT_EQ(pCopyLoad->GetParentDevice(), pCopyOut);
    copy.StopSimulation(1, 0);
    copy.CloseDocument();
    doc.CloseDocument();
}

// A model saved while the platform carries a load up to its exit opens with the platform
// carrying it on as before: the load reaches the exit after as many steps as in the model that
// was not saved.
TEST(CGLReserverRun, APlatformSavedWhileCarryingGoesOnAtTheLoadedPace)
{
    CQoremuDoc doc;
    auto* pReserver = new CGLReserver;
    pReserver->m_strName = "ELEVATOR_1";
    pReserver->SetDocument(&doc);
    doc.AddElement(pReserver, true);
    for (const char* pszName : {"IN", "OUT0", "OUT1", "OUT2"})
    {
        auto* pSection = new CGLIOSection2;
        pSection->m_strName = pszName;
        pSection->SetDocument(&doc);
        if (pSection->m_strName != "IN")
            pSection->SetDirection(1);
        doc.AddElement(pSection, true);
        ASSERT_TRUE(pReserver->AttachSection(pSection)) << pszName;
    }
    CGLElement* pLoad = doc.CreatePallet();
    ASSERT_NE(pLoad, nullptr);
    pLoad->m_fLength = 0.5f;
    pLoad->m_strDestination = "OUT2"; // two levels up
    ASSERT_EQ(doc.FindElementByName("IN")->AddBox(pLoad), 1);
    doc.SetFixedStep(0.05);
    doc.StartSimulation();
    for (int i = 0; i < 4000 && pReserver->GetPhase() != CGLReserver::PHASE_CARRYING; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pReserver->GetPhase(), CGLReserver::PHASE_CARRYING);
    for (int i = 0; i < 10; ++i)
        doc.SimulationStep();
    ASSERT_EQ(pReserver->GetPhase(), CGLReserver::PHASE_CARRYING);

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, copy, strError)) << strError;
    // The sub-steps until the load stands on its exit section.
    auto stepsToExit = [](CQoremuDoc& d, const std::string& strLoad)
    {
        const CGLElement* pOut = d.FindElementByName("OUT2");
        const CGLElement* p = d.FindElementByName(strLoad);
        int n = 0;
        for (; n < 4000 && p != nullptr && p->GetParentDevice() != pOut; ++n)
            d.SimulationStep();
        return n;
    };
    const int nGoingOn = stepsToExit(doc, pLoad->m_strName);
    doc.StopSimulation(1, 0);
    EXPECT_LT(nGoingOn, 4000);
    copy.SetFixedStep(0.05);
    copy.StartSimulation();
    EXPECT_EQ(stepsToExit(copy, pLoad->m_strName), nGoingOn);
    copy.StopSimulation(1, 0);
    copy.CloseDocument();
    doc.CloseDocument();
}

// A section asking for room calls the empty platform to the height of its output point, the
// end of the section at its own Height, counted from the reserver's base.
TEST_F(ReserverTest, ARoomQueryCallsThePlatformToTheSectionsOutputPoint)
{
    m_reserver.m_fPositionZ = 1.0f;
    CReserverSection* pIn = Section("IN", 0);
    Section("IN2", 0);
    CReserverSection* pHigh = static_cast<CReserverSection*>(m_reserver.GetSection(0, 1));
    pHigh->m_fHeight = 0.3f;
    CReserverSection stranger("ELSEWHERE", 0); // a section of another device, in the model frame
    stranger.m_fPositionZ = 3.0f;
    stranger.m_fHeight = 0.2f;
    struct Case
    {
        CReserverSection* pFrom;
        float fPlatform;
    };
    for (const Case& c : {Case{pIn, 0.25f}, Case{pHigh, 1.25f + 0.3f}, Case{&stranger, 2.2f}})
    {
        SCOPED_TRACE(c.pFrom->m_strName);
        m_reserver.ResetForRun();
        CGLElement* pLoad = Load("");
        EXPECT_EQ(m_reserver.GetFreeRoom(c.pFrom, pLoad), 0.0f);
        for (int i = 0; i < 2000 && m_reserver.GetPhase() != CGLReserver::PHASE_AT_STATION; ++i)
            m_reserver.TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(m_reserver.GetPhase(), CGLReserver::PHASE_AT_STATION);
        EXPECT_NEAR(m_reserver.GetPlatformPosition(), c.fPlatform, 1e-3);
    }
}

namespace
{
// The reserver's part of a record of an old version, after the element's record.
std::vector<std::uint8_t> OldReserverRecord(int nVersion, int nProfileCount)
{
    CGLReserver source;
    CArchive ar;
    static_cast<CGLElement&>(source).CGLElement::Serialize(ar);
    ar << static_cast<std::int32_t>(nVersion) << static_cast<std::int32_t>(0);
    if (nVersion < 10)
        ar.WriteObject(nullptr);
    for (int i = 0; i < (nVersion < 5 ? 20 : 60) * 2; ++i)
        ar.WriteObject(nullptr);
    if (nVersion < 10)
        ar << static_cast<std::int32_t>(0);
    ar << 0.5f << 1.5f << static_cast<std::int32_t>(0); // platform, target, exit level
    if (nVersion < 3)                                   // six floats, the last three the colour
        ar << 0.0f << 0.0f << 0.0f << 0.25f << 0.5f << 0.75f;
    ar << 3.0f;
    for (int i = 0; i < 9; ++i)
        ar << 1.0f;
    ar.WriteObjectList(std::vector<CMessage*>{});
    ar << static_cast<std::int32_t>(0) << static_cast<std::int32_t>(0);
    if (nVersion >= 2)
    {
        ar << 1.0f << 1.0f << 0.4f << 0.05f << 1.0f << 0.0f;
        CAccelMotion motion;
        motion.Serialize(ar);
    }
    if (nVersion >= 4)
        ar << static_cast<std::int32_t>(-1) << static_cast<std::int32_t>(0);
    if (nVersion >= 6)
        ar << static_cast<std::int32_t>(0);
    if (nVersion >= 8)
        ar << static_cast<std::int32_t>(0);
    if (nVersion >= 9)
    {
        ar << static_cast<std::int32_t>(nProfileCount);
        for (int t = 0; t < 14; ++t)
            ar.WriteValueArray(std::vector<float>(1, 1.0f));
        ar.WriteValueArray(std::vector<float>(2, 0.0f));
    }
    return ar.GetBuffer();
}
} // namespace

TEST(CGLReserver, RecordsReadAtEveryVersionAndRefuseDamagedCounts)
{
    CGLReserver reserver;
    reserver.SetKeepLocation(1);
    reserver.SetTakeTime(2.0f);
    CArchive out;
    out.WriteObject(&reserver);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    auto* p = dynamic_cast<CGLReserver*>(pCopy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetKeepLocation(), 1);
    EXPECT_FLOAT_EQ(p->GetTakeTime(), 2.0f);
    EXPECT_EQ(in.GetBytesLeft(), 0u);

    // A version-4 file: 20 levels per side, moved 0.8 along its axis and fixed up after load.
    {
        CArchive old(OldReserverRecord(4, 1));
        CGLReserver r;
        r.Serialize(old);
        EXPECT_EQ(old.GetBytesLeft(), 0u);
        EXPECT_EQ(r.GetVersionRead(), 4);
        EXPECT_NEAR(r.m_fPositionY, 0.8f, 1e-6);
        EXPECT_EQ(r.GetSection(0, 25), nullptr);
    }
    // Versions 1 and 2 kept the colour in six floats of their own; version 1 kept no motion: its
    // platform stands where the record says (0.5) and a new trip to the target (1.5) is planned.
    struct SOld
    {
        int nVersion;
        float fRed, fGreen, fBlue; // Color1 read
    };
    for (const SOld& o :
         {SOld{1, 0.25f, 0.5f, 0.75f}, SOld{2, 0.25f, 0.5f, 0.75f}, SOld{3, 0.5f, 0.5f, 0.1f}})
    {
        SCOPED_TRACE(o.nVersion);
        CArchive old(OldReserverRecord(o.nVersion, 1));
        CGLReserver r;
        r.Serialize(old);
        EXPECT_EQ(old.GetBytesLeft(), 0u);
        EXPECT_FLOAT_EQ(r.m_fColor1R, o.fRed);
        EXPECT_FLOAT_EQ(r.m_fColor1G, o.fGreen);
        EXPECT_FLOAT_EQ(r.m_fColor1B, o.fBlue);
        EXPECT_FLOAT_EQ(r.GetVerticalSpeed(), 3.0f);
        EXPECT_FLOAT_EQ(r.GetPlatformPosition(), 0.5f);
        EXPECT_DOUBLE_EQ(r.m_Motion.m_dPosition, o.nVersion < 2 ? 0.5 : 0.0);
        if (o.nVersion < 2)
        {
            EXPECT_DOUBLE_EQ(r.m_Motion.m_dTarget, 1.5);
        }
    }
    {
        CArchive v9(OldReserverRecord(9, 1));
        CGLReserver r;
        r.Serialize(v9);
        EXPECT_EQ(v9.GetBytesLeft(), 0u);
        EXPECT_NEAR(r.m_fPositionY, 0.0f, 1e-6);
    }
    // A band count that does not match its tables, and an impossible one, are archive errors.
    for (int n : {2, 0, 5000})
    {
        SCOPED_TRACE(n);
        CArchive bad(OldReserverRecord(9, n));
        CGLReserver r;
        EXPECT_THROW(r.Serialize(bad), CArchiveException);
    }
}

TEST(CGLReserver, TypeDefaultsLiveInTheReserverSection)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    std::filesystem::remove(strProfile);
    SetProfileFileName(strProfile);
    {
        CGLReserver reserver;
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    for (const char* psz : {"[Reserver]", "CraneSpeed=180", "RackCellHeight=1.000000",
                            "Rack1stLevelHeight=0.250000", "Color_1_Red=127", "PalletVisible=TRUE"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    file.close();
    folder.Write("qoremu.ini", "[Reserver]\nCraneSpeed=30\nCranePlatformWidth=2.2\n");
    {
        CGLReserver reserver;
        EXPECT_FLOAT_EQ(reserver.GetVerticalSpeed(), 0.5f);
        EXPECT_FLOAT_EQ(reserver.GetPlatformWidth(), 2.2f);
    }
    SetProfileFileName("");
}

TEST(CGLReserver, PropertiesShowTheCellThePlatformAndTheCurrentBand)
{
    CGLReserver reserver;
    CPropertyList props;
    reserver.AddClassProperties(props);
    props.GetAt(props.Find("TakeTime"))->FromString(&reserver, "2", "");
    props.GetAt(props.Find("SlowLength"))->FromString(&reserver, "0.2", "");
    EXPECT_FLOAT_EQ(reserver.GetTakeTime(), 2.0f);
    EXPECT_FLOAT_EQ(reserver.GetSlowLength(), 0.2f);
    EXPECT_EQ(props.Find("Color2"), -1);
    // The motion values are shown under one caption: the acceleration values' string 786.
    EXPECT_EQ(reserver.GetProfileCaptions(), std::vector<std::string>{LoadResourceString(786)});
    DeletePropertyList(props);
    reserver.GetStandardProperties(props);
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : props)
        names.push_back(p->GetName());
    for (const char* psz : {"Dimention", "Dimention-CranePlatform", "Speed", "PalletsVisible"})
        EXPECT_NE(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    for (const char* psz : {"BarCode", "Form", "Color2"})
        EXPECT_EQ(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    DeletePropertyList(props);
}

TEST(CGLReserver, ReportSubscriptionsTravelWithTheRecordAndNameTheirEvents)
{
    CGLReserver reserver;
    EXPECT_FALSE(reserver.HasReportEvent("FinishStoring"));
    EXPECT_FALSE(reserver.KeepReportSubscription(nullptr));
    auto* pSubscription = new CMessage;
    pSubscription->SetEventName("FinishStoring");
    ASSERT_TRUE(reserver.KeepReportSubscription(pSubscription));
    EXPECT_TRUE(reserver.HasReportEvent("FinishStoring"));
    EXPECT_FALSE(reserver.HasReportEvent("FinishShipping"));
    EXPECT_FALSE(reserver.HasReportEvent(""));
    CArchive out;
    out.WriteObject(&reserver);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    auto* p = dynamic_cast<CGLReserver*>(pCopy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->HasReportEvent("FinishStoring"));
    EXPECT_EQ(in.GetBytesLeft(), 0u);

    // The create dialog does not make reservers: it says so and makes nothing.
    CMessageRecorder recorder;
    IMessageHost* pOld = SetMessageHost(&recorder);
    EXPECT_EQ(reserver.Create(), nullptr);
    SetMessageHost(pOld);
    EXPECT_TRUE(recorder.Contains("CGLReserver::Create() not implemented!"));
}

// The in/out-section commands on the selected element: a reserver takes an input (33332) or an
// output (33590) section while one of the 60 places of that side is free; with the side full the
// command makes nothing and uses no name, and the other side still takes one. A request-queue
// traverser always takes another.
TEST(CGLReserver, TheSectionCommandsFillEachOfItsSidesUpToSixty)
{
    CQoremuDoc doc;
    auto* pReserver = new CGLReserver;
    pReserver->m_strName = "ELEVATOR_00001";
    pReserver->SetDocument(&doc);
    doc.AddElement(pReserver, true);
    doc.SelectElement(pReserver);
    const auto NextNumber = [&]
    {
        int n = 0;
        doc.NewElementName("PROBE_", &n);
        return n;
    };
    for (int i = 0; i < CGLReserver::LEVELS; ++i)
        ASSERT_TRUE(doc.OnCreationCommand(33590));
    const std::size_t nFull = doc.GetElementCount();
    ASSERT_EQ(nFull, 1u + CGLReserver::LEVELS);
    EXPECT_NE(pReserver->FindSectionByName("", 1), nullptr);
    const int nBefore = NextNumber();
    ASSERT_TRUE(doc.OnCreationCommand(33590));
    EXPECT_EQ(doc.GetElementCount(), nFull);
    EXPECT_EQ(NextNumber(), nBefore + 1); // no name was issued for the refused section
    ASSERT_TRUE(doc.OnCreationCommand(33332));
    ASSERT_EQ(doc.GetElementCount(), nFull + 1);
    EXPECT_NE(pReserver->FindSectionByName("", 0), nullptr);

    auto* pTraverser = new CGLTraverser2;
    pTraverser->m_strName = "TRAVERSER_00001";
    pTraverser->SetDocument(&doc);
    doc.AddElement(pTraverser, true);
    doc.ClearSelection();
    doc.SelectElement(pTraverser);
    for (int i = 1; i <= CGLReserver::LEVELS + 1; ++i)
    {
        ASSERT_TRUE(doc.OnCreationCommand(33590));
        auto* pSection = dynamic_cast<CGLIOSection2*>(doc.GetLastElement());
        ASSERT_NE(pSection, nullptr) << i;
        EXPECT_EQ(pSection->GetParentDevice(), pTraverser);
        EXPECT_EQ(pSection->GetDirection(), 1);
        EXPECT_EQ(pSection->m_strName.rfind("IOSECTION_", 0), 0u);
    }
}

namespace
{
// A reserver "ELEVATOR_1" in the document with the named sections attached in turn; the "OUT"
// ones are exits. Null when a section is refused.
CGLReserver* AddReserverWithSections(CQoremuDoc& doc, std::initializer_list<const char*> names)
{
    auto* pReserver = new CGLReserver;
    pReserver->m_strName = "ELEVATOR_1";
    pReserver->SetDocument(&doc);
    doc.AddElement(pReserver, true);
    for (const char* pszName : names)
    {
        auto* pSection = new CGLIOSection2;
        pSection->m_strName = pszName;
        pSection->SetDocument(&doc);
        if (pSection->m_strName.starts_with("OUT"))
            pSection->SetDirection(1);
        doc.AddElement(pSection, true);
        if (!pReserver->AttachSection(pSection))
            return nullptr;
    }
    return pReserver;
}
} // namespace

// The exit chosen for a load is deleted by the user while the platform carries the load up to
// it, or while the load moves across to it: the load goes on to the next section of the other
// side in turn, and the reserver is idle again.
TEST(CGLReserverRun, ALoadWhoseExitIsDeletedOnTheWayGoesToTheNextExit)
{
    for (const int nPhase : {CGLReserver::PHASE_CARRYING, CGLReserver::PHASE_PUTTING})
    {
        SCOPED_TRACE(nPhase);
        CQoremuDoc doc;
        // Inputs on levels 0 to 2; the load comes from level 2 down to the exits of levels 0
        // and 1.
        CGLReserver* pReserver =
            AddReserverWithSections(doc, {"IN0", "IN1", "IN2", "OUT0", "OUT1"});
        ASSERT_NE(pReserver, nullptr);
        CGLElement* pOut0 = doc.FindElementByName("OUT0");
        CGLElement* pOut1 = doc.FindElementByName("OUT1");
        CGLElement* pLoad = doc.CreatePallet();
        ASSERT_NE(pLoad, nullptr);
        pLoad->m_fLength = 0.5f;
        ASSERT_EQ(doc.FindElementByName("IN2")->AddBox(pLoad), 1);
        doc.SetFixedStep(0.05);
        doc.StartSimulation();
        for (int i = 0; i < 4000 && pReserver->GetPhase() != nPhase; ++i)
            doc.SimulationStep();
        ASSERT_EQ(pReserver->GetPhase(), nPhase);
        ASSERT_EQ(pReserver->GetExitSection(), pOut0);
        ASSERT_EQ(pReserver->GetCarriedLoad(), pLoad);
        doc.SelectElement(pOut0);
        doc.OnDelete(); // gone at the end of the step
        doc.SimulationStep();
        ASSERT_EQ(pReserver->GetSection(1, 0), nullptr);
        for (int i = 0; i < 4000 && pLoad->GetParentDevice() != pOut1; ++i)
            doc.SimulationStep();
        EXPECT_EQ(pLoad->GetParentDevice(), pOut1);
        EXPECT_EQ(pReserver->GetCarriedLoad(), nullptr);
        EXPECT_EQ(pReserver->GetPhase(), CGLReserver::PHASE_IDLE);
        doc.StopSimulation(1, 0);
        doc.CloseDocument();
    }
}

// The section that called the platform is deleted by the user while the platform comes to it or
// waits at it: the call ends, and the next section that asks for room is served.
TEST(CGLReserverRun, AFetchForADeletedSectionEndsAndTheNextCallerIsServed)
{
    for (const int nPhase : {CGLReserver::PHASE_CALLED, CGLReserver::PHASE_AT_STATION})
    {
        SCOPED_TRACE(nPhase);
        CQoremuDoc doc;
        CGLReserver* pReserver = AddReserverWithSections(doc, {"IN0", "IN1", "IN2", "OUT0"});
        ASSERT_NE(pReserver, nullptr);
        CGLElement* pIn2 = doc.FindElementByName("IN2");
        CGLElement* pFirst = doc.CreatePallet();
        ASSERT_NE(pFirst, nullptr);
        pFirst->m_fLength = 0.5f;
        ASSERT_EQ(pIn2->AddBox(pFirst), 1);
        doc.SetFixedStep(0.05);
        doc.StartSimulation();
        for (int i = 0; i < 4000 && pReserver->GetPhase() != nPhase; ++i)
            doc.SimulationStep();
        ASSERT_EQ(pReserver->GetPhase(), nPhase);
        ASSERT_EQ(pReserver->GetDestination(), "IN2");
        ASSERT_EQ(pFirst->GetParentDevice(), pIn2);
        doc.SelectElement(pIn2); // its load goes with it
        doc.OnDelete();          // gone at the end of the step
        doc.SimulationStep();
        ASSERT_EQ(pReserver->GetSection(0, 2), nullptr);
        EXPECT_EQ(pReserver->GetPhase(), CGLReserver::PHASE_IDLE);

        CGLElement* pNext = doc.CreatePallet();
        ASSERT_NE(pNext, nullptr);
        pNext->m_fLength = 0.5f;
        ASSERT_EQ(doc.FindElementByName("IN0")->AddBox(pNext), 1);
        CGLElement* pOut = doc.FindElementByName("OUT0");
        for (int i = 0; i < 4000 && pNext->GetParentDevice() != pOut; ++i)
            doc.SimulationStep();
        EXPECT_EQ(pNext->GetParentDevice(), pOut);
        doc.StopSimulation(1, 0);
        doc.CloseDocument();
    }
}

// The load that called the platform is deleted by the user while the platform comes for it,
// waits at its section (which stays), or still carries an earlier load. The section has nothing
// to hand over: the call ends, a load at another section is served (it waited for good), and a
// new load at the first section is taken.
TEST(CGLReserverRun, AFetchForADeletedLoadLeavesNoCallerWaitingForGood)
{
    for (const int nPhase :
         {CGLReserver::PHASE_CALLED, CGLReserver::PHASE_AT_STATION, CGLReserver::PHASE_CARRYING})
    {
        SCOPED_TRACE(nPhase);
        CQoremuDoc doc;
        CGLReserver* pReserver =
            AddReserverWithSections(doc, {"IN0", "IN1", "IN2", "OUT0", "OUT1", "OUT2"});
        ASSERT_NE(pReserver, nullptr);
        CGLElement* pIn2 = doc.FindElementByName("IN2");
        const auto pallet = [&doc]
        {
            CGLElement* p = doc.CreatePallet();
            p->m_fLength = 0.5f;
            return p;
        };
        const auto delivered = [](CGLElement* p) // the outputs keep what they take
        { return p->GetParentDevice() && p->GetParentDevice()->m_strName.starts_with("OUT"); };
        doc.SetFixedStep(0.05);
        doc.StartSimulation();
        CGLElement* pFirst = pallet();
        if (nPhase == CGLReserver::PHASE_CARRYING)
        {
            // The platform carries another load while the first one calls it.
            ASSERT_EQ(doc.FindElementByName("IN1")->AddBox(pallet()), 1);
            for (int i = 0; i < 4000 && pReserver->GetPhase() != nPhase; ++i)
                doc.SimulationStep();
            ASSERT_EQ(pIn2->AddBox(pFirst), 1);
            doc.SimulationStep();
        }
        else
        {
            ASSERT_EQ(pIn2->AddBox(pFirst), 1);
            for (int i = 0; i < 4000 && pReserver->GetPhase() != nPhase; ++i)
                doc.SimulationStep();
            ASSERT_EQ(pReserver->GetDestination(), "IN2");
        }
        ASSERT_EQ(pReserver->GetPhase(), nPhase);
        const std::string strFirst = pFirst->m_strName;
        doc.SelectElement(pFirst);
        doc.OnDelete(); // gone at the end of the step
        doc.SimulationStep();
        ASSERT_EQ(doc.FindElementByName(strFirst), nullptr);

        CGLElement* pOther = pallet();
        ASSERT_EQ(doc.FindElementByName("IN0")->AddBox(pOther), 1);
        for (int i = 0; i < 4000 && !delivered(pOther); ++i)
            doc.SimulationStep();
        EXPECT_TRUE(delivered(pOther));

        CGLElement* pNext = pallet();
        ASSERT_EQ(pIn2->AddBox(pNext), 1);
        for (int i = 0; i < 4000 && !delivered(pNext); ++i)
            doc.SimulationStep();
        EXPECT_TRUE(delivered(pNext));
        doc.StopSimulation(1, 0);
        doc.CloseDocument();
    }
}
