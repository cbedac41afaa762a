// The crane's input/output section and the multi-place section: layouts, the state machine's
// paths per mechanism, requests to the parent and to job managers, automatic direction, values,
// type defaults and records.
#include "../support/LoadedObjects.h"
#include "../support/OpenedModel.h"
#include "control/GLIOSection2.h"
#include "control/GLIOSection3.h"
#include "control/jobs/GLJobManager.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLPlonCrane.h"
#include "devices/cranes/GLReserver.h"
#include "devices/cranes/GLTraverser2.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/MessageValues.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Profile.h"
#include "tests/support/FindElements.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A crane that keeps the transport requests it gets and takes loads when it is ready for a
// named section.
class CServingCrane : public CGLCrane
{
public:
    void ReceiveTransportInstruction(CMessage* pMessage) override
    {
        m_Requests.emplace_back(pMessage);
    }
    int IsReadyForLoad() const override { return m_bReady; }
    const std::string& GetDestination() override { return m_strHeadingFor; }
    int AddBoxFrom(CGLElement* pLoad, CGLElement*) override
    {
        if (!m_bTakes)
            return 0;
        m_Taken.push_back(pLoad);
        return 1;
    }
    std::vector<std::unique_ptr<CMessage>> m_Requests;
    CElementList m_Taken;
    int m_bReady = 0, m_bTakes = 1;
    std::string m_strHeadingFor;
};

// A double-carriage crane that takes one load per trip (not in its paired mode).
class COneAtATimeCrane : public CGLZephMultiCrane
{
public:
    void ReceiveTransportInstruction(CMessage* pMessage) override { delete pMessage; }
    int IsReadyForLoad() const override { return 1; }
    const std::string& GetDestination() override { return m_strHeadingFor; }
    int AddBoxFrom(CGLElement* pLoad, CGLElement*) override
    {
        m_Taken.push_back(pLoad);
        m_strHeadingFor.clear(); // away with it
        return 1;
    }
    CElementList m_Taken;
    std::string m_strHeadingFor;
};

// A job manager stand-in counting the requests it gets.
class CJobCounter : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override
    {
        static const CRuntimeClass kClass = {"CGLJobManager", 1, nullptr,
                                             RUNTIME_CLASS(CGLElement)};
        return &kClass;
    }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool) override
    {
        ++m_nRequests;
        delete pJob;
    }
    int m_nRequests = 0;
};

// A next element with a fixed room that keeps what it takes.
class CSink : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    int AddBox(CGLElement* pLoad) override
    {
        m_Taken.push_back(pLoad);
        return 1;
    }
    float m_fRoom = 10.0f;
    CElementList m_Taken;
};

// A tier crane that waits for its section and takes its loads while m_bTakes is set.
class CWaitingTierCrane : public CGLPlonCrane
{
public:
    void ReceiveTransportInstruction(CMessage* pMessage) override { delete pMessage; }
    int IsReadyForLoad() const override { return 1; }
    int AddBoxFrom(CGLElement* pLoad, CGLElement*) override
    {
        if (!m_bTakes)
            return 0;
        m_Taken.push_back(pLoad);
        return 1;
    }
    CElementList m_Taken;
    int m_bTakes = 1;
};

class IOSection2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProfileFileName("");
        m_Crane.SetDocument(&m_doc);
        m_Crane.m_strName = "SC1";
    }
    void TearDown() override
    {
        for (CGLIOSection2* p : m_Sections)
        {
            p->GetWorkList().clear();
            p->SetParentLink(nullptr);
            delete p;
        }
    }
    template <class T = CGLIOSection2> T* Section(int nForm, int nDirection, int nCapacity = 1)
    {
        auto* p = new T(0.0f, 0.0f, 0.0f, "IOSECTION_" + std::to_string(m_Sections.size() + 1),
                        static_cast<int>(m_Sections.size() + 1), nullptr);
        m_Sections.push_back(p);
        p->SetParentLink(&m_Crane);
        p->SetForm(nForm);
        p->UpdateKindFromForm();
        p->SetCapacity(nCapacity);
        p->SetMode(nDirection);
        return p;
    }
    CGLElement* Box(const std::string& strName, float fLength = 0.4f)
    {
        m_Boxes.push_back(std::make_unique<CBASEWork>());
        CGLElement* p = m_Boxes.back().get();
        p->m_strName = strName;
        p->m_fLength = fLength;
        p->m_fWidth = 0.3f;
        p->m_strBarCode.clear();
        return p;
    }
    static void Steps(CGLElement* p, int n, float dt = 0.1f)
    {
        for (int i = 0; i < n; ++i)
            p->TransferStep(dt, 0, nullptr);
    }

    CQoremuDoc m_doc;
    CServingCrane m_Crane;
    std::vector<CGLIOSection2*> m_Sections;
    std::vector<std::unique_ptr<CBASEWork>> m_Boxes;
};
} // namespace

TEST_F(IOSection2Test, DefaultsAndKindsByForm)
{
    CGLIOSection2* p = Section(0, 0);
    EXPECT_EQ(p->GetCapacityCount(), 1);
    EXPECT_FLOAT_EQ(p->GetCycleTime(), 2.0f);
    EXPECT_FLOAT_EQ(p->GetSpeed(), 0.8f);
    EXPECT_FLOAT_EQ(p->m_fRotationZ, -90.0f);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_IDLE);
    for (auto [nForm, nKind] : {std::pair{3, 3}, {4, 1}, {5, 2}, {0, 0}, {7, 0}})
    {
        p->SetForm(nForm);
        p->UpdateKindFromForm();
        EXPECT_EQ(p->GetSectionKind(), nKind) << nForm;
    }
}

// Capacity 2 in the input direction: 2/3 and 1/3 of the length, one request for both loads.
TEST_F(IOSection2Test, PlainSectionOfTwoPlacesRequestsOnceWhenFull)
{
    CGLIOSection2* p = Section(0, 0, 2);
    CGLElement* a = Box("A");
    CGLElement* b = Box("B");
    ASSERT_EQ(p->AddBox(a), 1);
    EXPECT_FLOAT_EQ(a->GetLocalX(), p->m_fLength * 2.0f / 3.0f);
    EXPECT_TRUE(m_Crane.m_Requests.empty());
    ASSERT_EQ(p->AddBox(b), 1);
    EXPECT_FLOAT_EQ(b->GetLocalX(), p->m_fLength / 3.0f);
    ASSERT_EQ(m_Crane.m_Requests.size(), 1u);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_WAIT_FOR_PARENT);
    const CMessage& m = *m_Crane.m_Requests[0];
    EXPECT_EQ(m.GetIntParam("m_nNyuSyukoMode"), 8);
    EXPECT_EQ(m.GetStringParam("m_strPalletName"), "B"); // the head is the latest arrival
    EXPECT_EQ(m.GetStringParam("m_strPalletName2"), "A");
    EXPECT_EQ(m.GetStringParam("SectionType2"), "IOSection2");
    // The second load's point is 5 % of the section's height higher.
    EXPECT_NEAR(m.GetFloatParam("m_fYDestination2") - m.GetFloatParam("m_fYDestination"),
                0.05 * p->m_fHeight, 1e-5);
    // The parent, ready for this section, takes both loads one after the other.
    m_Crane.m_bReady = 1;
    m_Crane.m_strHeadingFor = p->m_strName;
    Steps(p, 60);
    EXPECT_EQ(m_Crane.m_Taken, (CElementList{b, a}));
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_IDLE);
}

// Under a double-carriage crane the stored loads lie one rack cell (and 1 % of a load) apart
// from the far end; the load left when the crane takes the head moves up to the first place.
TEST_F(IOSection2Test, UnderADoubleCarriageCraneLoadsLieARackCellApart)
{
    COneAtATimeCrane crane;
    crane.SetDocument(&m_doc);
    crane.SetRackCellLength(1.5f);
    CGLIOSection2* p = Section(0, 0, 2);
    p->SetParentLink(&crane);
    p->m_fLength = 4.0f;
    CGLElement* a = Box("A", 0.4f);
    CGLElement* b = Box("B", 0.6f);
    ASSERT_EQ(p->AddBox(a), 1);
    ASSERT_EQ(p->AddBox(b), 1);
    EXPECT_FLOAT_EQ(a->GetLocalX(), 4.0f - 0.2f);
    EXPECT_FLOAT_EQ(b->GetLocalX(), 4.0f - 0.3f - (1.5f + 0.006f));
    // The oldest load is the head; once the crane has taken it, B lies where a first load lies.
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_WAIT_FOR_PARENT);
    crane.m_strHeadingFor = p->m_strName;
    Steps(p, 60);
    ASSERT_EQ(crane.m_Taken, CElementList{a});
    ASSERT_EQ(p->GetWorkList().size(), 1u);
    EXPECT_FLOAT_EQ(b->GetLocalX(), 4.0f - 0.3f);
    p->SetParentLink(&m_Crane);
}

// An output lift answers its parent's first room query with 0 and raises; only raised does it
// offer its length.
TEST_F(IOSection2Test, OutputLiftOffersRoomOnlyWhenRaised)
{
    CGLIOSection2* p = Section(4, 1);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&m_Crane, nullptr), 0.0f);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_LIFT_UP);
    Steps(p, 10); // 1 s at 0.2 m/s: not yet at 0.5
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&m_Crane, nullptr), 0.0f);
    Steps(p, 20);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_HOLD);
    EXPECT_FLOAT_EQ(p->GetStrokePosition(), p->GetLiftUpMax());
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&m_Crane, nullptr), p->m_fLength);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(nullptr, nullptr), 0.0f) << "only the parent is offered room";
}

// A storing slide requests transport on arrival and extends at AnimationSpeed1; after the
// hand-over it waits extended and retracts only when asked for room upstream.
TEST_F(IOSection2Test, SlideRequestsOnArrivalAndRetractsWhenAskedForRoom)
{
    CGLIOSection2* p = Section(5, 0);
    CSink upstream;
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_HOLD);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, nullptr), 0.0f); // starts retracting
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_SLIDE_IN);
    Steps(p, 200);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_IDLE);
    EXPECT_FLOAT_EQ(p->GetStrokePosition(), 0.0f);
    ASSERT_EQ(p->AddBox(Box("A")), 1);
    EXPECT_EQ(m_Crane.m_Requests.size(), 1u);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_SLIDE_OUT);
    Steps(p, 1);
    EXPECT_NEAR(p->GetStrokePosition(), 0.1f * p->GetAnimationSpeed1(), 1e-6);
    Steps(p, 200);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_WAIT_FOR_PARENT);
    m_Crane.m_bReady = 1;
    m_Crane.m_strHeadingFor = p->m_strName;
    Steps(p, 30);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_HOLD);
    EXPECT_FLOAT_EQ(p->GetStrokePosition(), p->GetBarLength() - p->m_fLength);
}

// Two more moments of the transport request: the accumulation time (10 s) running out with a
// load on a section that is not yet full, and a plain section holding a load turned to input.
TEST_F(IOSection2Test, TheAccumulationTimeAndATurnToInputSendTheRequest)
{
    CGLIOSection2* p = Section(0, 0, 3);
    p->SetUseAccumulationTimer(1);
    ASSERT_EQ(p->AddBox(Box("A")), 1);
    Steps(p, 95);
    EXPECT_TRUE(m_Crane.m_Requests.empty()) << "9.5 s";
    Steps(p, 10);
    ASSERT_EQ(m_Crane.m_Requests.size(), 1u);
    EXPECT_EQ(m_Crane.m_Requests[0]->GetStringParam("m_strPalletName"), "A");
    EXPECT_EQ(m_Crane.m_Requests[0]->GetIntParam("m_nNyuSyukoMode"), 4);

    CGLIOSection2* q = Section(0, 1, 3);
    ASSERT_EQ(q->AddBox(Box("B")), 1);
    Steps(q, 5);
    const std::size_t nBefore = m_Crane.m_Requests.size();
    q->SetMode(0);
    ASSERT_EQ(m_Crane.m_Requests.size(), nBefore + 1);
    EXPECT_EQ(m_Crane.m_Requests.back()->GetStringParam("m_strPalletName"), "B");

    // Under an element that serves no sections, a full section asks nobody.
    CGLElement other;
    CGLIOSection2* r = Section(0, 0, 1);
    r->SetParentLink(&other);
    const std::size_t nSent = m_Crane.m_Requests.size();
    ASSERT_EQ(r->AddBox(Box("C")), 1);
    EXPECT_EQ(r->RequestTransport(), 0);
    EXPECT_EQ(m_Crane.m_Requests.size(), nSent);
    r->SetParentLink(&m_Crane); // as the fixture leaves it
}

// Dwell uses up the sub-step in which Time is reached: the load leaves one sub-step later.
// A retrieved load without a bar code is marked "UnKnown"; a refused hand-over keeps the load.
TEST_F(IOSection2Test, DwellEndsItsSubStepAndRefusedLoadsStay)
{
    CGLIOSection2* p = Section(0, 1);
    CSink next;
    p->m_pNextDevice = &next;
    CGLElement* a = Box("A");
    ASSERT_EQ(p->AddBox(a), 1);
    EXPECT_EQ(a->m_strBarCode, "UnKnown");
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_DWELL);
    Steps(p, 4, 0.5f);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_DELIVER_TO_NEXT);
    EXPECT_TRUE(next.m_Taken.empty());
    next.m_fRoom = 0.1f; // less than half the load
    Steps(p, 3);
    EXPECT_EQ(p->GetWorkCount(), 1);
    next.m_fRoom = 10.0f;
    Steps(p, 1);
    EXPECT_EQ(next.m_Taken, CElementList{a});
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_IDLE);
}

// An arriving load is told to the document and turned by the setting of the section's
// direction: a quarter turn either way for 1 and 2, square to the section for any other setting
// but 0. An output section of a crane hands it on turned half round; under an element that is no
// crane, car or buffer it leaves with the heading it came with.
TEST_F(IOSection2Test, ArrivingLoadsAreToldTurnedByTheirDirectionsSettingAndLeaveHalfTurned)
{
    const struct
    {
        int nTurn;
        float fWant; // heading after arriving at 30 degrees
    } cases[] = {{0, 30.0f}, {1, 120.0f}, {2, -60.0f}, {5, 0.0f}};
    for (int nDirection : {0, 1})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "direction " << nDirection << " turn " << c.nTurn);
            CTestDocServices doc;
            CGLIOSection2* p = Section(0, nDirection, 2);
            p->m_pDocument = &doc;
            // Only the setting of the section's own direction turns the load.
            p->SetInputRotateFrom(nDirection == 0 ? c.nTurn : 1);
            p->SetOutputRotateFrom(nDirection == 1 ? c.nTurn : 1);
            CGLElement* a = Box("A");
            a->SetLocalRotationZ(30.0f);
            ASSERT_EQ(p->AddBox(a), 1);
            EXPECT_NEAR(a->GetLocalRotationZ(), c.fWant, 1e-4f);
            ASSERT_EQ(doc.m_Trace.size(), 1u);
            EXPECT_EQ(doc.m_Trace[0].m_strText, "A arrived at here.");
            EXPECT_EQ(doc.m_Trace[0].m_nSeverity, 0);
            EXPECT_EQ(doc.m_Trace[0].m_nKind, 1);
            EXPECT_EQ(doc.m_Trace[0].m_pElement, p);
            p->GetWorkList().clear();
            p->m_pDocument = nullptr;
        }

    CGLElement other;
    for (CGLElement* pParent : {static_cast<CGLElement*>(&m_Crane), &other})
    {
        SCOPED_TRACE(pParent == &m_Crane ? "crane" : "other parent");
        CGLIOSection2* p = Section(0, 1);
        p->SetParentLink(pParent);
        CSink next;
        p->m_pNextDevice = &next;
        CGLElement* a = Box("A");
        a->SetLocalRotationZ(30.0f);
        ASSERT_EQ(p->AddBox(a), 1);
        Steps(p, 25); // it dwells its 2 s, then delivers
        ASSERT_EQ(next.m_Taken, CElementList{a});
        const float fWant = pParent == &m_Crane ? 210.0f : 30.0f;
        EXPECT_NEAR(std::remainder(a->GetLocalRotationZ() - fWant, 360.0f), 0.0f, 1e-3f);
        p->SetParentLink(&m_Crane);
    }
}

// An output conveyor of two places: the oldest load runs to the exit end. With nothing after
// the section it stops half its length short of the end, and the load behind it moves on with
// the time left over in that sub-step, never onto it; with a next element the oldest may run
// on into its room, so it uses the whole sub-step.
TEST_F(IOSection2Test, OutputConveyorLoadsBehindTheOldestCloseUpWithTheTimeLeftOver)
{
    struct
    {
        bool bNext;     // a next element with room
        float fDt;      // s, the sub-step
        int nMoves;     // sub-steps in MoveToExit until the oldest arrives
        float fOldestX; // where the oldest stops
        float fBehindX; // where the load behind it stands then
    } const cases[] = {
        {false, 0.3f, 1, 0.2f, 0.76f}, // 0.25 s to its stop, 0.05 s left: 0.04 m on
        {false, 1.5f, 1, 0.2f, 0.6f},  // 1.25 s left would carry it onto the oldest
        {true, 0.3f, 2, 0.0f, 0.8f},   // the oldest's run takes the whole sub-step
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fDt);
        CGLIOSection2* p = Section(3, 1, 2);
        p->m_fLength = 1.2f;
        CSink next;
        p->m_pNextDevice = c.bNext ? &next : nullptr;
        CGLElement* a = Box("A");
        CGLElement* b = Box("B");
        ASSERT_EQ(p->AddBox(a), 1);
        ASSERT_EQ(p->AddBox(b), 1);
        ASSERT_NEAR(a->GetLocalX(), 0.4f, 1e-5);
        ASSERT_NEAR(b->GetLocalX(), 0.8f, 1e-5);
        for (int i = 0; i < 100 && p->GetStateNumber() != CGLIOSection2::S_MOVE_TO_EXIT; ++i)
            Steps(p, 1, c.fDt);
        ASSERT_EQ(p->GetStateNumber(), CGLIOSection2::S_MOVE_TO_EXIT);
        Steps(p, c.nMoves, c.fDt);
        EXPECT_NEAR(a->GetLocalX(), c.fOldestX, 1e-5);
        EXPECT_NEAR(b->GetLocalX(), c.fBehindX, 1e-4);
        EXPECT_TRUE(p->IsDelivering());
        EXPECT_TRUE(next.m_Taken.empty()) << "delivered in the next sub-step";
        p->m_pNextDevice = &next;
        Steps(p, 1, c.fDt);
        EXPECT_EQ(next.m_Taken, CElementList{a});
        p->m_pNextDevice = nullptr;
    }
}

// Where the serving crane finds a load place: the offset along the aisle (section turned to
// -90 degrees, so it counts against the aisle) and the X of the place (section turned to 0),
// per mechanism and number of places, with a rack cell of 1.1 m; and the two end ports by
// direction.
TEST_F(IOSection2Test, TheServingCraneFindsEachLoadPlaceAndThePortsFollowTheDirection)
{
    m_Crane.SetRackCellLength(1.1f);
    CGLElement other;
    struct
    {
        int nForm, nCapacity, nPlace;
        bool bCrane;
        float fLoadLength, fOffset, fX;
    } const places[] = {
        {3, 1, 1, false, 0.5f, -0.4f, 2.0f}, // conveyor, no crane: half the spare length
        {0, 1, 1, false, 0.5f, 0.0f, 2.0f},
        {5, 1, 1, true, 0.5f, -1.35f, 3.35f}, // slide: the middle of the bar
        {3, 1, 1, true, 0.5f, -0.1f, 2.1f},   // conveyor: half a rack cell from the middle
        {0, 1, 2, true, 0.5f, -0.65f, 2.0f},
        {4, 1, 1, true, 0.5f, 0.0f, 2.0f},
        {3, 3, 1, true, 0.5f, 0.325f, 2.0f}, // several places: spaced along the section
    };
    for (const auto& c : places)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.nForm << " places " << c.nCapacity);
        CGLIOSection2* p = Section(c.nForm, 0, c.nCapacity);
        if (!c.bCrane)
            p->SetParentLink(&other);
        p->SetPosition(2.0f, 0.0f, 0.0f);
        p->SetRotationZ(-90.0f);
        EXPECT_NEAR(p->GetPickOffset(c.nPlace, c.fLoadLength), c.fOffset, 1e-5);
        p->SetRotationZ(0.0f);
        EXPECT_NEAR(p->GetPickPositionX(c.nPlace), c.fX, 1e-5);
        p->SetParentLink(&m_Crane);
    }

    struct
    {
        int nForm, nDirection;
        float fExitX, fExitTurn, fEntryX, fEntryTurn;
    } const ports[] = {
        {0, 0, 0.65f, 0.0f, -0.65f, 180.0f},
        {0, 1, -0.65f, 180.0f, 0.65f, 0.0f},
        {5, 0, 2.0f, 0.0f, -2.0f, 180.0f}, // a slide's ends are those of its bar
        {5, 1, -2.0f, 180.0f, 2.0f, 0.0f},
    };
    for (const auto& c : ports)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.nForm << " direction " << c.nDirection);
        CGLIOSection2* p = Section(c.nForm, c.nDirection);
        float x = 9.0f, z = 9.0f, y = 9.0f, aTurn[4] = {9.0f, 9.0f, 9.0f, 9.0f};
        ASSERT_EQ(p->GetOutletGeometry(&x, &z, &y, aTurn), 1);
        EXPECT_FLOAT_EQ(x, c.fExitX);
        EXPECT_FLOAT_EQ(z, 0.3f);
        EXPECT_FLOAT_EQ(y, 0.0f);
        EXPECT_FLOAT_EQ(aTurn[2], c.fExitTurn);
        ASSERT_EQ(p->GetInletGeometry(&x, &z, &y, aTurn), 1);
        EXPECT_FLOAT_EQ(x, c.fEntryX);
        EXPECT_FLOAT_EQ(z, 0.3f);
        EXPECT_FLOAT_EQ(aTurn[2], c.fEntryTurn);
    }
}

// Mode 2: an empty input section whose crane alternates towards retrievals answers the
// handshake not ready, becomes an output 5 s later, and an upstream load cancels the switch.
TEST_F(IOSection2Test, AutomaticModeTurnsToOutputUnlessAnUpstreamLoadAsks)
{
    m_Crane.m_nJobSelectMode = 1;
    CGLIOSection2* p = Section(0, 0);
    p->SetMode(2);
    p->SetDirection(0);
    ASSERT_EQ(m_Crane.GetJobSelectKind(), 2);
    int nReady = 9;
    EXPECT_EQ(p->CanTakeRetrieval(&nReady), 0) << "alternation state 2 asks nothing";
    // Alternation state 1 (the crane's next pick is a retrieval).
    m_Crane.m_nJobSelectToggle = 0;
    ASSERT_EQ(m_Crane.GetJobSelectKind(), 1);
    EXPECT_EQ(p->CanTakeRetrieval(&nReady), 1);
    EXPECT_EQ(nReady, 0);
    Steps(p, 49);
    EXPECT_EQ(p->GetDirection(), 0);
    Steps(p, 2);
    EXPECT_EQ(p->GetDirection(), 1);
    EXPECT_EQ(p->CanTakeRetrieval(&nReady), 1);
    EXPECT_EQ(nReady, 1);
    // Back to input; the switch pending, an upstream load asks for room and cancels it.
    p->SetDirection(0);
    p->CanTakeRetrieval(&nReady);
    Steps(p, 20);
    CSink upstream;
    EXPECT_GT(p->GetFreeRoom(&upstream, Box("U")), 0.0f);
    Steps(p, 60);
    EXPECT_EQ(p->GetDirection(), 0);
    // A run reset starts an automatic section as an output, its ends those of an output.
    p->ResetForRun();
    EXPECT_EQ(p->GetDirection(), 1);
    const CGLIOSection2* pOutput = Section(0, 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(p->GetInputPoint()[i], pOutput->GetInputPoint()[i]) << i;
        EXPECT_FLOAT_EQ(p->GetOutputPoint()[i], pOutput->GetOutputPoint()[i]) << i;
    }
    // A worker's change needs power and a crane parent.
    p->m_bPower = 0;
    EXPECT_FALSE(p->SetDirectionIfCraneServed(0));
    p->m_bPower = 1;
    EXPECT_TRUE(p->SetDirectionIfCraneServed(0));
    EXPECT_EQ(p->GetDirection(), 0);
}

// A storing lift requests once, at the top, for the raised deck's point; a load turned by 90
// degrees against a section at heading 0 reports its length as its size across.
TEST_F(IOSection2Test, LiftRequestsAtTheTopAndPalletSizeFollowsTheTurn)
{
    CGLIOSection2* p = Section(4, 0);
    p->SetPosition(2.0f, 1.0f, 3.0f);
    p->m_fRotationZ = 0.0f;
    CGLElement* a = Box("A", 0.8f);
    a->m_fRotationZ = 90.0f;
    ASSERT_EQ(p->AddBox(a), 1);
    EXPECT_TRUE(m_Crane.m_Requests.empty());
    Steps(p, 40);
    ASSERT_EQ(m_Crane.m_Requests.size(), 1u);
    const CMessage& m = *m_Crane.m_Requests[0];
    EXPECT_EQ(m.GetIntParam("m_nNyuSyukoMode"), 4);
    EXPECT_NEAR(m.GetFloatParam("m_fYDestination"), 1.0 + p->m_fHeight + p->GetLiftUpMax(), 1e-5);
    // Along the section the point is the load's place less half the section's length; across
    // it, the load's own offset (none).
    EXPECT_NEAR(m.GetFloatParam("m_fXDestination"), 2.0 + a->GetLocalX() - p->m_fLength / 2.0,
                1e-5);
    EXPECT_NEAR(m.GetFloatParam("m_fZDestination"), 3.0, 1e-5);
    EXPECT_EQ(m.GetStringParam("m_strDestinationElementName"), p->GetName());
    EXPECT_EQ(m.GetIntParam("m_nMessageType"), 2);
    EXPECT_EQ(m.GetStringParam("SectionType"), "IOSection2");
    EXPECT_EQ(m.FindParam("m_strPalletName2"), nullptr) << "one load, no second fields";
    EXPECT_NEAR(m.GetFloatParam("PalletSize"), 0.8, 1e-5);
    EXPECT_NEAR(m.GetFloatParam("ZDisplacement"), 3.0, 1e-6);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_WAIT_FOR_PARENT);
}

// A storing conveyor of one place asks its crane only once the load has been conveyed to the
// pick-up point, half a rack cell (1 m) short of the far end, and names that point: 0.15 m
// beyond the section's middle, at the deck's height.
TEST_F(IOSection2Test, AnInputConveyorAsksWhenItsLoadReachesThePickUpPoint)
{
    m_Crane.SetRackCellLength(1.0f);
    CGLIOSection2* p = Section(3, 0);
    p->SetPosition(2.0f, 1.0f, 3.0f);
    p->m_fRotationZ = 0.0f;
    p->SetRequestPriority(2);
    CGLElement* a = Box("A", 0.4f);
    ASSERT_EQ(p->AddBox(a), 1);
    EXPECT_TRUE(m_Crane.m_Requests.empty()) << "not on arrival";
    Steps(p, 9); // 0.72 m of the 0.8 m at 0.8 m/s
    EXPECT_TRUE(m_Crane.m_Requests.empty()) << "still on its way";
    Steps(p, 3);
    ASSERT_EQ(m_Crane.m_Requests.size(), 1u);
    EXPECT_FLOAT_EQ(a->GetLocalX(), 0.8f);
    const CMessage& m = *m_Crane.m_Requests[0];
    EXPECT_EQ(m.GetIntParam("m_nNyuSyukoMode"), 4);
    EXPECT_EQ(m.GetIntParam("m_nPriority"), 2);
    EXPECT_EQ(m.GetStringParam("m_strPalletName"), "A");
    EXPECT_NEAR(m.GetFloatParam("m_fXDestination"), 2.15, 1e-5);
    EXPECT_NEAR(m.GetFloatParam("m_fYDestination"), 1.3, 1e-5);
    EXPECT_NEAR(m.GetFloatParam("m_fZDestination"), 3.0, 1e-5);
    EXPECT_NEAR(m.GetFloatParam("PalletSize"), 0.3, 1e-5);
    EXPECT_NEAR(m.GetFloatParam("ZDisplacement"), 3.0, 1e-6);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_WAIT_FOR_PARENT);
    Steps(p, 20);
    EXPECT_EQ(m_Crane.m_Requests.size(), 1u) << "asked once";
}

// Under a real double-carriage crane with both forks the full plain section of two places sends
// one request: the oldest load, the list's head, is load 1; load 2 (mode 8) lies a rack cell and
// 1 % of its length further from the far end and 5 % of the section's height higher.
TEST_F(IOSection2Test, ATwoPlaceSectionUnderADoubleCarriageCraneAsksForBothLoadsAtOnce)
{
    CGLZephMultiCrane crane;
    crane.m_strName = "ZEPH_1";
    crane.SetDocument(&m_doc);
    crane.SetDoubleFork(1);
    crane.SetRackCellLength(1.5f);
    CGLIOSection2* p = Section(0, 0, 2);
    p->SetParentLink(&crane);
    p->m_fLength = 4.0f;
    p->m_fRotationZ = 0.0f;
    p->SetRequestPriority(3);
    CGLElement* a = Box("A", 0.4f);
    CGLElement* b = Box("B", 0.6f);
    a->m_strDestination = "DA";
    b->m_strDestination = "DB";
    a->SetLocation(1, 2, 3);
    b->SetLocation(4, 5, 6);
    ASSERT_EQ(p->AddBox(a), 1);
    EXPECT_TRUE(crane.m_InstructionQueue.empty()) << "one of two places taken";
    ASSERT_EQ(p->AddBox(b), 1);
    ASSERT_EQ(crane.m_InstructionQueue.size(), 1u);
    const CMessage& m = *crane.m_InstructionQueue[0];
    EXPECT_EQ(m.GetIntParam("m_nNyuSyukoMode"), 8);
    EXPECT_EQ(m.GetIntParam("m_nPriority"), 3);
    EXPECT_EQ(m.FindParam("m_nPriority2"), nullptr);
    const float H = p->m_fHeight;
    struct
    {
        const char* pszSuffix;
        const char* pszName;
        const char* pszDestination;
        float fX, fHeight;
        int nCell;
    } const aLoads[] = {
        {"", "A", "DA", 4.0f - 0.2f - 2.0f, H, 123},
        {"2", "B", "DB", 4.0f - 0.3f - 1.506f - 2.0f, 1.05f * H, 456},
    };
    for (const auto& c : aLoads)
    {
        SCOPED_TRACE(c.pszName);
        const std::string s = c.pszSuffix;
        EXPECT_EQ(m.GetStringParam("m_strPalletName" + s), c.pszName);
        EXPECT_EQ(m.GetStringParam("m_strWorkDestination" + s), c.pszDestination);
        EXPECT_EQ(m.GetStringParam("m_strDestinationElementName" + s), p->GetName());
        EXPECT_EQ(m.GetStringParam("SectionType" + s), "IOSection2");
        EXPECT_EQ(m.GetIntParam("m_nMessageType" + s), 2);
        EXPECT_NEAR(m.GetFloatParam("m_fXDestination" + s), c.fX, 1e-5);
        EXPECT_NEAR(m.GetFloatParam("m_fYDestination" + s), c.fHeight, 1e-5);
        EXPECT_NEAR(m.GetFloatParam("m_fZDestination" + s), 0.0, 1e-5);
        EXPECT_NEAR(m.GetFloatParam("PalletSize" + s), 0.3, 1e-5); // the width across
        EXPECT_EQ(m.GetIntParam("m_nBank" + s) * 100 + m.GetIntParam("m_nBay" + s) * 10 +
                      m.GetIntParam("m_nLevel" + s),
                  c.nCell);
    }
    p->SetParentLink(&m_Crane);
}

// The retrieval purpose chooses the job connection: 8 the third, 0 the first.
TEST_F(IOSection2Test, RetrievedLoadsAskTheJobManagerOfTheirPurpose)
{
    CGLIOSection2* p = Section(0, 1, 3);
    CJobCounter first, third;
    AddNamedConnectionPair("JobRequestConnect1", p, &first);
    AddNamedConnectionPair("JobRequestConnect3", p, &third);
    for (auto [nPurpose, nFirst, nThird] : {std::tuple{8, 0, 1}, {0, 1, 1}, {2, 1, 1}})
    {
        CGLElement* pLoad = Box("P" + std::to_string(nPurpose));
        pLoad->SetPackCount(nPurpose);
        p->AddBox(pLoad);
        EXPECT_EQ(first.m_nRequests, nFirst) << nPurpose;
        EXPECT_EQ(third.m_nRequests, nThird) << nPurpose;
    }
    RemoveNamedConnectionPair("JobRequestConnect1", p, &first);
    RemoveNamedConnectionPair("JobRequestConnect3", p, &third);
}

// Each retrieval purpose has its own job manager: 2 the second connection, 8 the third, 4 the
// fourth, any other purpose (also a sum of them) the first; a stored load always asks the first.
TEST_F(IOSection2Test, EachRetrievalPurposeAsksTheJobManagerOfItsConnection)
{
    std::vector<CGLJobManager*> managers;
    CGLIOSection2* pOut = Section(0, 1, 8);
    CGLIOSection2* pIn = Section(0, 0, 8);
    for (int n = 1; n <= 4; ++n)
    {
        auto* pManager = new CGLJobManager;
        pManager->m_strName = "JM_PURPOSE" + std::to_string(n);
        pManager->SetDocument(&m_doc);
        m_doc.AddElement(pManager, true);
        pManager->InitializeElement();
        managers.push_back(pManager);
        for (CGLIOSection2* p : {pOut, pIn})
            AddNamedConnectionPair("JobRequestConnect" + std::to_string(n), p, pManager);
    }
    struct
    {
        CGLIOSection2* pSection;
        int nPurpose;
        int nConnection;
    } const aCases[] = {
        {pOut, 2, 2}, {pOut, 8, 3}, {pOut, 4, 4}, {pOut, 0, 1},
        {pOut, 1, 1}, {pOut, 6, 1}, {pIn, 8, 1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << "purpose " << c.nPurpose << " direction " << c.pSection->GetDirection());
        std::vector<std::size_t> before;
        for (const CGLJobManager* pManager : managers)
            before.push_back(pManager->GetJobQueue().size());
        CGLElement* pLoad = Box("LOAD" + std::to_string(c.nPurpose));
        pLoad->SetPackCount(c.nPurpose);
        ASSERT_EQ(c.pSection->AddBox(pLoad), 1);
        for (int n = 1; n <= 4; ++n)
        {
            const auto& queue = managers[static_cast<std::size_t>(n - 1)]->GetJobQueue();
            const std::size_t nAdded = n == c.nConnection ? 1u : 0u;
            ASSERT_EQ(queue.size(), before[static_cast<std::size_t>(n - 1)] + nAdded) << n;
            if (nAdded != 0)
            {
                EXPECT_EQ(queue.back()->m_strLoadName, pLoad->m_strName);
            }
        }
    }
    for (int n = 1; n <= 4; ++n)
        for (CGLIOSection2* p : {pOut, pIn})
            RemoveNamedConnectionPair("JobRequestConnect" + std::to_string(n), p,
                                      managers[static_cast<std::size_t>(n - 1)]);
}

// A load arriving on the section, stored or retrieved, asks its job manager with priority 0: it
// is queued behind the jobs that were asked for before it, not ahead of them.
TEST_F(IOSection2Test, ArrivingLoadsQueueTheirJobsBehindEarlierRequests)
{
    for (const int nDirection : {0, 1})
    {
        auto* pManager = new CGLJobManager;
        pManager->m_strName = "JM" + std::to_string(nDirection);
        pManager->SetDocument(&m_doc);
        m_doc.AddElement(pManager, true);
        pManager->InitializeElement();
        CGLElement conveyor;
        conveyor.m_strName = "CONV1";
        CGLIOSection2* p = Section(0, nDirection, 3);
        AddNamedConnectionPair("JobRequestConnect1", &conveyor, pManager);
        AddNamedConnectionPair("JobRequestConnect1", p, pManager);
        SendJobRequest("JobRequestConnect1", &conveyor, Box("EARLIER"), 0, std::string(), false);
        CGLElement* pArriving = Box("ARRIVING");
        pArriving->SetBatchID("B7");
        ASSERT_EQ(p->AddBox(pArriving), 1);
        const auto& queue = pManager->GetJobQueue();
        ASSERT_EQ(queue.size(), 2u) << nDirection;
        EXPECT_EQ(queue[0]->m_strRequesterName + " " + queue[1]->m_strRequesterName,
                  "CONV1 " + p->GetName())
            << nDirection;
        EXPECT_EQ(queue[1]->m_nPriority, 0) << nDirection;
        EXPECT_EQ(queue[1]->m_nJobKind, 1) << nDirection;
        EXPECT_EQ(queue[1]->m_strLoadName, "ARRIVING") << nDirection;
        EXPECT_EQ(queue[1]->m_strBatchID, "B7") << nDirection;
        RemoveNamedConnectionPair("JobRequestConnect1", &conveyor, pManager);
        RemoveNamedConnectionPair("JobRequestConnect1", p, pManager);
    }
}

TEST_F(IOSection2Test, PropertiesValuesAndTypeDefaults)
{
    CGLIOSection2* p = Section(4, 0);
    CPropertyList list;
    p->AddClassProperties(list);
    std::vector<std::string> names;
    for (const auto& pProperty : list)
        names.push_back(pProperty->GetName());
    const std::vector<std::string> expected = {"ParentDeviceName",
                                               "DefDestination",
                                               "EmptyDestination",
                                               "NextDestination",
                                               "Arrow",
                                               "AnimationSpeed1",
                                               "AnimationSpeed2",
                                               "BarDiameter",
                                               "BarLength",
                                               "LiftUpMax",
                                               "TimeoutTimer",
                                               "InputRotateFrom",
                                               "OutputRotateFrom",
                                               "Mode"};
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - 14, names.end()), expected);
    CMessageParam param;
    ASSERT_EQ(p->GetValue("EntrySpace", param), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(param.GetDouble()), p->m_fLength);
    p->AddBox(Box("A"));
    ASSERT_EQ(p->GetValue("EntrySpace", param), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(param.GetDouble()), 0.0f);
    ASSERT_EQ(p->GetValue("ChildCount", param), 1);
    EXPECT_EQ(param.GetInt(), 1);
    // Setting the parent's name by message renames the parent; the section keeps it.
    param.SetString("OTHER");
    EXPECT_EQ(p->SetValue("ParentDeviceName", param), 1);
    EXPECT_EQ(p->GetParentDevice(), &m_Crane);
    EXPECT_EQ(m_Crane.GetName(), "OTHER");
    ASSERT_EQ(p->GetValue("ParentDeviceName", param), 1);
    EXPECT_EQ(param.GetString(), "OTHER");

    const std::string strFile =
        (std::filesystem::temp_directory_path() / "qoremu_iosection2_profile.ini").string();
    std::remove(strFile.c_str());
    SetProfileFileName(strFile);
    p->ExchangeProfileDefaults(1);
    std::string strText;
    double d = 0;
    ASSERT_TRUE(ReadProfileValue("IOSection2", strFile, "Color_1_Red", strText, d));
    EXPECT_EQ(strText, "204");
    ASSERT_TRUE(ReadProfileValue("IOSection2", strFile, "Color_1_Green", strText, d));
    EXPECT_EQ(strText, "153");
    ASSERT_TRUE(ReadProfileValue("IOSection2", strFile, "Color_1_Blue", strText, d));
    EXPECT_EQ(strText, "76");
    // The lift's own height is kept, not its raised top: saving twice does not raise it.
    ASSERT_TRUE(ReadProfileValue("IOSection2", strFile, "Height", strText, d));
    EXPECT_EQ(strText, "0.300000");
    p->ExchangeProfileDefaults(0);
    p->ExchangeProfileDefaults(1);
    EXPECT_FLOAT_EQ(p->m_fHeight, 0.3f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 0.8f);
    SetProfileFileName("");
    std::remove(strFile.c_str());
}

// The dialogs' list: no third colour, bar code or layer; the sizes with the bar's, the deck
// form after the form and the arrow switch last. A lift shows its own height there, so that
// taking the page back does not raise it by its stroke.
TEST_F(IOSection2Test, TheDialogListShowsTheSizesTheDeckFormAndTheArrow)
{
    CGLIOSection2* p = Section(4, 0);
    p->m_fHeight = 0.3f;
    p->SetLiftUpMax(0.5f);
    CPropertyList list;
    p->GetStandardProperties(list);
    for (const char* psz : {"Color3", "BarCode", "Layer"})
        EXPECT_EQ(list.Find(psz), -1) << psz;
    ASSERT_GE(list.Find("Form"), 0);
    EXPECT_EQ(list.Find("Form2"), list.Find("Form") + 1);
    EXPECT_EQ(list.Find("Arrow"), list.GetCount() - 1);
    const int nDim = list.Find("Dimention");
    ASSERT_GE(nDim, 0);
    const CPropertyList& dim =
        static_cast<CGLElementParamPropertyGroup*>(list.GetAt(nDim))->GetChildren();
    std::vector<std::string> names;
    for (const auto& pProperty : dim)
        names.push_back(pProperty->GetName());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Length", "Height", "Width", "BarLength", "BarDiameter"}));
    CMessageParam param;
    ASSERT_TRUE(dim.GetAt(1)->GetValueToParam(p, "Height", param));
    EXPECT_FLOAT_EQ(static_cast<float>(param.GetDouble()), 0.3f);
    param.SetFloat(0.4f);
    ASSERT_TRUE(dim.GetAt(1)->SetValueFromParam(p, "Height", param));
    EXPECT_FLOAT_EQ(p->GetHeight(), 0.9f);
}

// Every value the section lists can be read by its name, the settable ones set by their name.
TEST_F(IOSection2Test, TheListedValuesAnswerByTheirNames)
{
    CGLIOSection2* p = Section(0, 0);
    std::vector<std::string> readable, settable;
    p->GetValueList(readable);
    p->GetSetValueList(settable);
    EXPECT_EQ(readable, (std::vector<std::string>{"Speed,FLOAT", "EntrySpace,FLOAT", "Power,BOOL",
                                                  "ChildCount,INTEGER"}));
    EXPECT_EQ(settable, (std::vector<std::string>{"Speed,FLOAT", "Power,BOOL"}));
    std::vector<std::string> texts;
    ListSetValueTexts(p, texts);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Speed : 0.8", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("Power : ", 0), 0u) << texts[1];
    CMessageParam param;
    param.SetFloat(0.5f);
    EXPECT_EQ(p->SetValue("Speed", param), 1);
    EXPECT_FLOAT_EQ(p->GetSpeed(), 0.5f);
    param.SetInt(0);
    EXPECT_EQ(p->SetValue("Power", param), 1);
    EXPECT_EQ(p->GetPower(), 0);
    ASSERT_EQ(p->GetValue("Speed", param), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(param.GetDouble()), 0.5f);
    // The room and the load count are only read.
    param.SetFloat(3.0f);
    EXPECT_EQ(p->SetValue("EntrySpace", param), 0);
    EXPECT_EQ(p->SetValue("ChildCount", param), 0);
}

// Right-clicked, an output served by a crane or a buffer shows the first popup of its menu,
// every other section the second.
TEST_F(IOSection2Test, TheContextMenuFollowsTheDirectionAndTheServingParent)
{
    CGLReserver reserver;
    CGLTraverser2 car(0.0f, 0.0f, 0.0f, "TRAVERSER_00001", 1, nullptr);
    struct SMenuCase
    {
        CGLElement* pParent;
        int nMode;
        int nPopup;
    };
    for (const SMenuCase& c :
         {SMenuCase{&m_Crane, 1, 0}, SMenuCase{&m_Crane, 0, 1}, SMenuCase{&reserver, 1, 0},
          SMenuCase{&reserver, 0, 1}, SMenuCase{&car, 1, 1}})
    {
        CGLIOSection2* p = Section(0, 0);
        p->SetParentLink(c.pParent);
        p->SetMode(c.nMode);
        CScopedMenuRecorder menus;
        p->ShowContextMenu();
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 438u);
        EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, c.nPopup)
            << c.nMode << " " << (c.pParent == &car);
        p->SetParentLink(nullptr);
    }
}

// The type defaults hold the speed per minute and the forms counted from 1; reading them back
// gives the speed per second and the mechanism of the form read.
TEST_F(IOSection2Test, TypeDefaultsKeepTheSpeedPerMinuteAndTheFormsFromOne)
{
    CGLIOSection2* p = Section(4, 0);
    p->SetDeckForm(2);
    p->SetShowMark1(1);
    const std::string strFile =
        (std::filesystem::temp_directory_path() / "qoremu_iosection2_units.ini").string();
    std::remove(strFile.c_str());
    SetProfileFileName(strFile);
    p->ExchangeProfileDefaults(1);
    std::string strText;
    double d = 0;
    for (auto [pszKey, pszText] :
         {std::pair{"Speed", "48.000000"}, {"Form_1", "5"}, {"Form_2", "3"}, {"Arrow", "TRUE"}})
    {
        ASSERT_TRUE(ReadProfileValue("IOSection2", strFile, pszKey, strText, d)) << pszKey;
        EXPECT_EQ(strText, pszText) << pszKey;
    }
    WriteProfileFloat("IOSection2", strFile, "Speed", 30.0);
    WriteProfileWhole("IOSection2", strFile, "Form_1", 4);
    WriteProfileBool("IOSection2", strFile, "Arrow", false);
    p->ExchangeProfileDefaults(0);
    SetProfileFileName("");
    std::remove(strFile.c_str());
    EXPECT_FLOAT_EQ(p->GetSpeed(), 0.5f);
    EXPECT_EQ(p->GetForm(), 3);
    EXPECT_EQ(p->GetSectionKind(), 3);
    EXPECT_EQ(p->GetDeckForm(), 2);
    EXPECT_EQ(p->GetShowMark1(), 0);
}

// Type defaults read from a file that lacks some keys: the present ones set the section, the
// missing ones are written from what the section has now, its Arrow flag off too.
TEST_F(IOSection2Test, ReadingTypeDefaultsWritesTheMissingKeysFromTheSection)
{
    CGLIOSection2* p = Section(0, 0);
    p->SetShowMark1(0);
    p->m_fWidth = 0.9f;
    const std::string strFile =
        (std::filesystem::temp_directory_path() / "qoremu_iosection2_partial.ini").string();
    std::ofstream(strFile) << "[IOSection2]\nLength=2.000000\n";
    SetProfileFileName(strFile);
    p->ExchangeProfileDefaults(0);
    SetProfileFileName("");
    EXPECT_FLOAT_EQ(p->m_fLength, 2.0f);
    EXPECT_EQ(p->GetShowMark1(), 0);
    std::string strText;
    double d = 0;
    ASSERT_TRUE(ReadProfileValue("IOSection2", strFile, "Arrow", strText, d));
    EXPECT_EQ(strText, "FALSE");
    ASSERT_TRUE(ReadProfileValue("IOSection2", strFile, "Width", strText, d));
    EXPECT_EQ(strText, "0.900000");
    std::remove(strFile.c_str());
}

// The size handles' limits: 0.1 and 10 for the lengths 1 to 3, the element's own answer for any
// other kind or selector.
TEST_F(IOSection2Test, DimensionLimitsOfTheFirstThreeKinds)
{
    CGLIOSection2* p = Section(0, 0);
    CGLElement base;
    for (auto [nKind, nSelector, fOwn] : {std::tuple{1, 0, 0.1f},
                                          {2, 1, 10.0f},
                                          {3, 0, 0.1f},
                                          {3, 1, 10.0f},
                                          {0, 1, 0.0f},
                                          {4, 0, 0.0f},
                                          {1, 2, 0.0f}})
    {
        const float fExpected = fOwn != 0.0f ? fOwn : base.GetDimensionOffset(nKind, nSelector);
        EXPECT_FLOAT_EQ(p->GetDimensionOffset(nKind, nSelector), fExpected)
            << nKind << " " << nSelector;
    }
}

namespace
{
using Bytes = std::vector<std::uint8_t>;
} // namespace

// The record reads back; version 9 leaves the later fields 0; a newer version is refused.
TEST_F(IOSection2Test, RecordRoundTripOldVersionAndNewerRefused)
{
    CGLIOSection2 s(1.0f, 2.0f, 3.0f, "IOSECTION_9", 9, nullptr);
    s.SetCapacity(3);
    s.SetMode(2);
    s.SetRequestPriority(4);
    s.SetSortOrder(7);
    s.SetRetrievalPending(1);
    s.SetDestinationKey("K");
    const Bytes bytes = WriteRecordBytes(&s);
    {
        CArchive in(bytes);
        std::unique_ptr<CObject> p(in.ReadObject(nullptr));
        LeaveLoadedToTest(in, {p.get()});
        auto* pCopy = dynamic_cast<CGLIOSection2*>(p.get());
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetCapacity(), 3);
        EXPECT_EQ(pCopy->GetMode(), 2);
        EXPECT_EQ(pCopy->GetProcessPriority(), 4);
        EXPECT_EQ(pCopy->GetSortOrder(), 7);
        EXPECT_EQ(pCopy->GetDestinationKey(), "K");
        EXPECT_EQ(WriteRecordBytes(pCopy), bytes);
    }
    // The version word of this class's own record is the last int before its fields; find it
    // by its value 13 followed by the capacity 3.
    std::size_t nAt = 0;
    for (std::size_t i = 0; i + 8 <= bytes.size(); ++i)
        if (bytes[i] == 13 && bytes[i + 1] == 0 && bytes[i + 2] == 0 && bytes[i + 3] == 0 &&
            bytes[i + 4] == 3 && bytes[i + 5] == 0 && bytes[i + 6] == 0 && bytes[i + 7] == 0)
            nAt = i;
    ASSERT_NE(nAt, 0u);
    {
        Bytes newer = bytes;
        newer[nAt] = 14;
        CArchive in(newer);
        EXPECT_THROW(in.ReadObject(nullptr), CArchiveException);
        LeaveLoadedToTest(in);
    }
    {
        // Version 9: the record ends after the accumulation timer.
        Bytes old = bytes;
        old[nAt] = 9;
        old.resize(old.size() - 5 * 4);
        CArchive in(old);
        std::unique_ptr<CObject> p(in.ReadObject(nullptr));
        LeaveLoadedToTest(in, {p.get()});
        auto* pCopy = dynamic_cast<CGLIOSection2*>(p.get());
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetProcessPriority(), 0);
        EXPECT_EQ(pCopy->IsRetrievalPending(), 0);
        EXPECT_EQ(pCopy->GetSortOrder(), 0);
        EXPECT_EQ(pCopy->GetDestinationKey(), "K");
    }
    {
        // A state number outside the twelve leaves the new section in its first state; the
        // numbers that name a state select it.
        CArchive text;
        text << std::string();
        // capacity, three empty strings, direction, then the state word
        const std::size_t nState = nAt + 4 + 4 + 3 * text.GetBuffer().size() + 4;
        for (const auto& [nStored, nExpected] :
             {std::pair{40, static_cast<int>(CGLIOSection2::S_IDLE)},
              std::pair{static_cast<int>(CGLIOSection2::S_HOLD),
                        static_cast<int>(CGLIOSection2::S_HOLD)}})
        {
            SCOPED_TRACE(nStored);
            Bytes stored = bytes;
            stored[nState] = static_cast<std::uint8_t>(nStored);
            CArchive in(stored);
            std::unique_ptr<CObject> p(in.ReadObject(nullptr));
            LeaveLoadedToTest(in, {p.get()});
            auto* pCopy = dynamic_cast<CGLIOSection2*>(p.get());
            ASSERT_NE(pCopy, nullptr);
            EXPECT_EQ(pCopy->GetStateNumber(), nExpected);
            EXPECT_EQ(pCopy->GetCapacity(), 3);
        }
    }
}

// ---- The multi-place section ----

TEST_F(IOSection2Test, MultiPlaceSectionFillsItsPlacesAndRequestsForTheHead)
{
    auto* p = Section<CGLIOSection3>(0, 0, 3);
    const float L = p->m_fLength;
    std::vector<CGLElement*> loads = {Box("A"), Box("B"), Box("C")};
    std::vector<float> xs;
    for (CGLElement* pLoad : loads)
    {
        EXPECT_TRUE(m_Crane.m_Requests.empty());
        ASSERT_EQ(p->AddBox(pLoad), 1);
        xs.push_back(pLoad->GetLocalX());
    }
    EXPECT_NEAR(xs[0], L / 6.0f, 1e-5);
    EXPECT_NEAR(xs[1], L / 2.0f, 1e-5);
    EXPECT_NEAR(xs[2], 5.0f * L / 6.0f, 1e-5);
    ASSERT_EQ(m_Crane.m_Requests.size(), 1u);
    EXPECT_EQ(m_Crane.m_Requests[0]->GetStringParam("SectionType"), "IOSection3");
    EXPECT_EQ(m_Crane.m_Requests[0]->GetStringParam("m_strPalletName"), "A");
}

// The request of a full multi-place section describes its head load only, at the first place
// of a section lying across the Y axis and at the section's own height: no X, no second load,
// no storing mode and no priority, and the section's Y as the displacement.
TEST_F(IOSection2Test, MultiPlaceRequestNamesTheHeadLoadAtTheFirstPlace)
{
    auto* p = Section<CGLIOSection3>(0, 0, 3);
    p->m_fLength = 3.0f; // pitch 1.0: the first place lies one pitch before the middle
    p->m_fPositionZ = 1.2f;
    p->m_fPositionY = 2.0f;
    p->SetRequestPriority(7);
    CGLElement* pHead = Box("A");
    pHead->m_strDestination = "D1";
    pHead->m_nBank = 2;
    pHead->m_nBay = 5;
    pHead->m_nLevel = 3;
    for (CGLElement* pLoad : {pHead, Box("B"), Box("C")})
        ASSERT_EQ(p->AddBox(pLoad), 1);
    ASSERT_EQ(m_Crane.m_Requests.size(), 1u);
    const CMessage& m = *m_Crane.m_Requests[0];
    EXPECT_NEAR(m.GetFloatParam("m_fZDestination"), 1.0, 1e-5);
    EXPECT_NEAR(m.GetFloatParam("m_fYDestination"), 1.2, 1e-5);
    EXPECT_NEAR(m.GetFloatParam("ZDisplacement"), 2.0, 1e-5);
    EXPECT_EQ(m.GetStringParam("m_strDestinationElementName"), p->m_strName);
    EXPECT_EQ(m.GetIntParam("m_nMessageType"), 2);
    EXPECT_EQ(m.GetStringParam("m_strPalletName"), "A");
    EXPECT_NEAR(m.GetFloatParam("PalletSize"), p->ComputePalletSize(pHead), 1e-5);
    EXPECT_EQ(m.GetStringParam("m_strWorkDestination"), "D1");
    EXPECT_EQ(m.GetIntParam("m_nBank"), 2);
    EXPECT_EQ(m.GetIntParam("m_nBay"), 5);
    EXPECT_EQ(m.GetIntParam("m_nLevel"), 3);
    EXPECT_EQ(m.GetStringParam("SectionType"), "IOSection3");
    for (const char* pszAbsent :
         {"m_fXDestination", "m_nNyuSyukoMode", "m_nPriority", "m_strPalletName2", "SectionType2"})
        EXPECT_EQ(m.FindParam(pszAbsent), nullptr) << pszAbsent;
    // The two ends a track system loads at: the first and the last place.
    EXPECT_NEAR(p->GetEndPlaceY(false), 1.0f, 1e-5);
    EXPECT_NEAR(p->GetEndPlaceY(true), 3.0f, 1e-5);
}

TEST_F(IOSection2Test, MultiPlaceConveyorCarriesLoadsToTheirPlaces)
{
    auto* p = Section<CGLIOSection3>(3, 0, 3);
    p->m_fLength = 3.0f;
    std::vector<CGLElement*> loads = {Box("A"), Box("B"), Box("C")};
    for (CGLElement* pLoad : loads)
    {
        ASSERT_EQ(p->AddBox(pLoad), 1);
        Steps(p, 20); // 2 s at 0.8 m/s
    }
    Steps(p, 40);
    EXPECT_NEAR(loads[0]->GetLocalX(), 2.5f, 1e-4);
    EXPECT_NEAR(loads[1]->GetLocalX(), 1.5f, 1e-4);
    EXPECT_NEAR(loads[2]->GetLocalX(), 0.5f, 1e-4);
    EXPECT_EQ(m_Crane.m_Requests.size(), 1u);
}

TEST_F(IOSection2Test, MultiPlaceRoomAndExitStopWithTheNextElementOccupied)
{
    struct COccupied : CSink
    {
        int IsOccupied() override { return 1; }
    } next;
    auto* p = Section<CGLIOSection3>(3, 1, 3);
    p->m_fLength = 3.0f;
    p->m_pNextDevice = &next;
    ASSERT_EQ(p->AddBox(Box("A")), 1);
    ASSERT_EQ(p->AddBox(Box("B")), 1);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&m_Crane, nullptr), 0.0f) << "full but one";
    Steps(p, 80);
    // The exit-bound tail load stops one pitch short of the exit end.
    EXPECT_NEAR(p->GetWorkList().back()->GetLocalX(), 1.5f, 1e-4);
    int nReady = 9;
    EXPECT_EQ(p->CanTakeRetrieval(&nReady), 1);
    EXPECT_EQ(nReady, 0);
}

// The room a multi-place section offers: storing, the place behind its last load (its whole
// length when empty) to anyone but its parent; retrieving, only its parent is offered the length
// before its head load.
TEST_F(IOSection2Test, MultiPlaceRoomOfEachDirection)
{
    CSink upstream;
    auto* pIn = Section<CGLIOSection3>(0, 0, 3);
    pIn->m_fLength = 3.0f;
    EXPECT_FLOAT_EQ(pIn->GetFreeRoom(&upstream, nullptr), 3.0f) << "empty";
    EXPECT_FLOAT_EQ(pIn->GetFreeRoom(&m_Crane, nullptr), 0.0f) << "the parent is offered none";
    std::vector<float> rooms;
    for (const char* psz : {"A", "B"})
    {
        ASSERT_EQ(pIn->AddBox(Box(psz)), 1);
        rooms.push_back(pIn->GetFreeRoom(&upstream, nullptr));
    }
    EXPECT_EQ(rooms, (std::vector<float>{0.5f, 1.5f})) << "the tail load's place";
    ASSERT_EQ(pIn->AddBox(Box("C")), 1);
    EXPECT_FLOAT_EQ(pIn->GetFreeRoom(&upstream, nullptr), 0.0f) << "every place taken";

    auto* pOut = Section<CGLIOSection3>(0, 1, 3);
    pOut->m_fLength = 3.0f;
    EXPECT_FLOAT_EQ(pOut->GetFreeRoom(&m_Crane, nullptr), 3.0f) << "empty";
    EXPECT_FLOAT_EQ(pOut->GetFreeRoom(&upstream, nullptr), 0.0f) << "only the parent delivers";
    ASSERT_EQ(pOut->AddBox(Box("R", 0.4f)), 1);
    // The retrieved load stands on place 1 (X 0.5): 3 - 0.5 - 0.2 is left before it.
    EXPECT_NEAR(pOut->GetFreeRoom(&m_Crane, nullptr), 2.3f, 1e-5f);
}

TEST_F(IOSection2Test, BothSectionsAnswerThatTheirSettingsWereApplied)
{
    for (CGLElement* p : {static_cast<CGLElement*>(Section<CGLIOSection2>(0, 0, 1)),
                          static_cast<CGLElement*>(Section<CGLIOSection3>(0, 0, 2))})
        EXPECT_EQ(p->InitializeDeviceLink(), 1) << p->GetRuntimeClass()->m_lpszClassName;
}

TEST_F(IOSection2Test, MultiPlaceSectionNamesItsHeldLoadsAndIsOccupiedWhileItHoldsOne)
{
    auto* p = Section<CGLIOSection3>(0, 0, 3);
    CGLElement& asElement = *p;
    EXPECT_EQ(asElement.IsOccupied(), 0);
    CGLElement* pA = Box("A");
    CGLElement* pB = Box("B");
    ASSERT_EQ(p->AddBox(pA), 1);
    ASSERT_EQ(p->AddBox(pB), 1);
    EXPECT_EQ(asElement.IsOccupied(), 1);
    EXPECT_EQ(asElement.GetControlConnectText("A"), pA);
    EXPECT_EQ(asElement.GetControlConnectText("B"), pB);
    EXPECT_EQ(asElement.GetControlConnectText("C"), nullptr);
    EXPECT_EQ(asElement.GetControlConnectText(""), nullptr);
}

TEST_F(IOSection2Test, MultiPlaceInitialisationKeepsTheSectionsSettings)
{
    auto* p = Section<CGLIOSection3>(3, 1, 3);
    p->m_fLength = 3.0f;
    p->InitializeElement(); // only the format word: the defaults came with the construction
    EXPECT_FLOAT_EQ(p->m_fLength, 3.0f);
    EXPECT_EQ(p->GetCapacity(), 3);
    EXPECT_EQ(p->GetDirection(), 1);
}

TEST_F(IOSection2Test, MultiPlaceRetrievalsAskTheFirstJobConnectionAndTheFormatWordFollows)
{
    auto* p = Section<CGLIOSection3>(0, 1, 2);
    CJobCounter first;
    AddNamedConnectionPair("JobRequestConnect1", p, &first);
    CGLElement* pLoad = Box("A");
    pLoad->SetPackCount(2);
    ASSERT_EQ(p->AddBox(pLoad), 1);
    EXPECT_EQ(first.m_nRequests, 1);
    RemoveNamedConnectionPair("JobRequestConnect1", p, &first);
    p->GetWorkList().clear();
    pLoad->SetParentLink(nullptr);
    const Bytes multi = WriteRecordBytes(p);
    CArchive in(multi);
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    LeaveLoadedToTest(in, {pCopy.get()});
    ASSERT_NE(dynamic_cast<CGLIOSection3*>(pCopy.get()), nullptr);
    EXPECT_EQ(WriteRecordBytes(pCopy.get()), multi);
    // The record ends with the format word 1.
    ASSERT_GE(multi.size(), 4u);
    EXPECT_EQ(multi[multi.size() - 4], 1);
}

TEST_F(IOSection2Test, AWorkersPickTakesPiecesFromTheHeldLoadOnlyWhileTheSectionIsAtRest)
{
    auto* pMaster = dynamic_cast<CProductMasterDB*>(m_doc.GetRecord().m_pProductMasterDB.get());
    ASSERT_NE(pMaster, nullptr);
    auto* pProduct = new CProductMaster;
    for (CProductMaster::CLevel& level : pProduct->m_Levels)
    {
        level.m_nPieces = 1;
        level.m_fLength = level.m_fWidth = level.m_fHeight = 0.2f;
    }
    pMaster->m_Products.SetAt("P", pProduct);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
    ASSERT_NE(pCarton, nullptr);
    pCarton->SetProductCode("P");
    pCarton->SetQuantity(7);
    pCarton->SetSize(0.2f, 0.2f, 0.2f);
    pCarton->m_strBarCode = "C1";

    CGLIOSection2* p = Section(0, 1);
    CSink next;
    next.m_fRoom = 0.0f; // the carton stays
    p->m_pNextDevice = &next;
    ASSERT_EQ(p->AddBox(pCarton), 1);
    int nTaken = -1;
    EXPECT_EQ(p->PickFromHeldLoad("C1", "P", 0, 3, nTaken), nullptr) << "busy while dwelling";
    EXPECT_EQ(nTaken, 0);
    Steps(p, 4, 0.5f);
    ASSERT_EQ(p->GetStateNumber(), CGLIOSection2::S_DELIVER_TO_NEXT);
    EXPECT_EQ(p->PickFromHeldLoad("OTHER", "P", 0, 3, nTaken), nullptr);
    // The carton comes out in the pack unit the worker asks for (2: outer).
    CGLElement* pPicked = p->PickFromHeldLoad("C1", "P", 2, 3, nTaken);
    ASSERT_NE(pPicked, nullptr);
    EXPECT_EQ(nTaken, 3);
    ASSERT_NE(dynamic_cast<CGLBoxOfCarton*>(pPicked), nullptr);
    EXPECT_EQ(dynamic_cast<CGLBoxOfCarton*>(pPicked)->GetPackUnitKind(), 2);
    EXPECT_EQ(pCarton->GetQuantity(), 4);
    EXPECT_EQ(p->GetWorkCount(), 1) << "the held carton stays";
    int nCount = -1;
    EXPECT_EQ(p->FindLoadForJob("P", &nCount), nullptr) << "plain loads hold no job";
    EXPECT_EQ(nCount, 0);
    p->GetWorkList().clear();
    pCarton->m_pParentDevice = nullptr;
    const auto& all = m_doc.GetElements();
    EXPECT_NE(std::find(all.begin(), all.end(), pPicked), all.end()) << "made in the document";
    if (std::find(all.begin(), all.end(), pCarton) == all.end())
        delete pCarton;
}

TEST_F(IOSection2Test, ReadDeviceParametersSetTheKindAndKeepTheHeadingOfEitherDirection)
{
    // The document refreshes every element after reading a device-parameter file; the file
    // already gave the heading, so neither an output nor an input section turns, however often.
    CGLIOSection2* pOut = Section(0, 1);
    pOut->SetForm(4);
    pOut->m_fRotationZ = 0.0f;
    pOut->OnParametersChanged();
    EXPECT_EQ(pOut->GetSectionKind(), 1) << "a lift by Form";
    pOut->OnParametersChanged();
    EXPECT_FLOAT_EQ(pOut->m_fRotationZ, 0.0f);
    CGLIOSection2* pIn = Section(0, 0);
    pIn->m_fRotationZ = 0.0f;
    pIn->OnParametersChanged();
    EXPECT_FLOAT_EQ(pIn->m_fRotationZ, 0.0f);
}

TEST_F(IOSection2Test, ADeletionIsPassedOnToTheTrackSystemThatServesTheSection)
{
    class CHearingSystem : public CGLLinearTrackSystem
    {
    public:
        void OnElementDeleted(CGLElement* pGone) override { m_Heard.push_back(pGone); }
        std::vector<CGLElement*> m_Heard;
    };
    CHearingSystem system;
    CGLReserver reserver;
    reserver.SetParentLink(&system);
    CGLElement* a = Box("A");
    CGLIOSection2* pDirect = Section(0, 0);
    pDirect->SetParentLink(&system);
    CGLIOSection2* pReserved = Section(0, 0);
    pReserved->SetParentLink(&reserver);
    CGLIOSection2* pUnderCrane = Section(0, 0);
    for (CGLIOSection2* p : {pDirect, pReserved, pUnderCrane})
    {
        p->GetWorkList().push_back(a);
        p->OnElementDeleted(a);
        EXPECT_TRUE(p->GetWorkList().empty());
    }
    EXPECT_EQ(system.m_Heard, (std::vector<CGLElement*>{a, a})) << "not from under a crane";
    for (CGLIOSection2* p : {pDirect, pReserved})
        p->SetParentLink(nullptr);
    reserver.SetParentLink(nullptr);
}

// Under a linear track system the multi-place section waits until the shuttle of its level comes
// to take at its point, names the far end of a far-end storing point in its request, and lets an
// outward load go when the system gives it the turn.
TEST_F(IOSection2Test, MultiPlaceSectionUnderATrackSystemWaitsForItsShuttle)
{
    // Without a document the system leaves its shuttle and sections to this test.
    CGLLinearTrackSystem system(0.0f, 0.0f, 0.0f, "LTS_1", 90, nullptr);
    CGLLinearTrack track;
    track.SetDocument(&m_doc);
    track.m_strName = "LINEAR_TRACK_1";
    system.AttachTrack(&track, 1);
    system.UpdateServingTracks();
    auto* p = Section<CGLIOSection3>(0, 0, 2);
    p->m_fLength = 2.0f;
    p->m_fPositionY = 1.0f;
    system.Point(0).nMode = CGLLinearTrackSystem::POINT_STORING;
    system.AttachPointSection(0, 1, p);

    // The head place lies one half pitch (0.5) from the middle, towards the point's end.
    CGLElement* a = Box("A");
    p->GetWorkList().push_back(a);
    for (int bFar : {1, 0})
    {
        system.Point(0).bFarEnd = bFar;
        std::unique_ptr<CMessage> pRequest(p->BuildTransportRequest(nullptr));
        EXPECT_NEAR(pRequest->GetFloatParam("m_fZDestination"), bFar ? 1.5f : 0.5f, 1e-5);
    }
    p->GetWorkList().clear();

    // Two loads fill the section and it asks the system; its level's shuttle has no free cell
    // for them, never comes to take, and the section keeps both loads waiting for it.
    ASSERT_EQ(p->AddBox(a), 1);
    ASSERT_EQ(p->AddBox(Box("B")), 1);
    EXPECT_EQ(track.GetPlatform(0).queue.size(), 1u) << "the request reached the shuttle";
    for (int i = 0; i < 300; ++i)
    {
        track.TransferStep(0.1f, 0, nullptr);
        p->TransferStep(0.1f, 0, nullptr);
    }
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_WAIT_FOR_PARENT);
    EXPECT_EQ(p->GetWorkList().size(), 2u);

    // Output: a load that is not queued for shipping in order goes on to the next element.
    CSink next;
    auto* pOut = Section<CGLIOSection3>(0, 1, 1);
    pOut->m_pNextDevice = &next;
    system.Point(1).nMode = CGLLinearTrackSystem::POINT_SHIPPING;
    system.AttachPointSection(1, 1, pOut);
    system.SetShipInOrder(1);
    ASSERT_EQ(pOut->AddBox(Box("C")), 1);
    Steps(pOut, 40);
    EXPECT_EQ(next.m_Taken.size(), 1u);

    // A retrieved load on a crane-side conveyor section of one place stops half a cell of the
    // system from the end; under no storage parent half the load's length.
    system.SetCellLength(1.6f);
    CGLIOSection2* pConveyor = Section(3, 1, 1);
    pConveyor->m_fLength = 2.0f;
    pConveyor->m_fRotationZ = 90.0f;
    pConveyor->SetParentLink(&system);
    CGLElement* d = Box("D");
    ASSERT_EQ(pConveyor->AddBox(d), 1);
    EXPECT_NEAR(d->GetLocalX(), 1.2f, 1e-5);
    pConveyor->GetWorkList().clear();
    pConveyor->SetParentLink(&next);
    ASSERT_EQ(pConveyor->AddBox(d), 1);
    EXPECT_NEAR(d->GetLocalX(), 1.8f, 1e-5);
    pConveyor->GetWorkList().clear();
    for (CGLIOSection2* s :
         {static_cast<CGLIOSection2*>(p), static_cast<CGLIOSection2*>(pOut), pConveyor})
        s->SetParentLink(nullptr);
    track.SetParentLink(nullptr);
}

// A section whose loads leave it while they dwell goes back to Idle in the same sub-step and
// clears its dwell time there, so the next load dwells its full Time.
TEST_F(IOSection2Test, ALoadThatLeavesWhileDwellingLeavesNoDwellTimeBehind)
{
    CGLIOSection2* p = Section(0, 1);
    CSink next;
    p->m_pNextDevice = &next;
    ASSERT_EQ(p->AddBox(Box("A")), 1);
    Steps(p, 3, 0.5f); // 1.5 s of the 2 s
    ASSERT_EQ(p->GetStateNumber(), CGLIOSection2::S_DWELL);
    ASSERT_NE(p->RemoveHeadLoad(), nullptr);
    Steps(p, 1, 0.5f);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_IDLE);
    EXPECT_FLOAT_EQ(p->GetDwellTime(), 0.0f);
    ASSERT_EQ(p->AddBox(Box("B")), 1);
    Steps(p, 3, 0.5f);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_DWELL) << "1.5 s of a fresh 2 s";
    Steps(p, 1, 0.5f);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_DELIVER_TO_NEXT);
}

// A model saved while a retrieved load dwells on its section opens with the time it has
// dwelt: the load goes on after the rest of the section's Time, not after the whole of it.
TEST(CGLIOSection2Record, AModelSavedWhileALoadDwellsKeepsTheTimeDwelt)
{
    CQoremuDoc doc;
    auto add = [&doc](auto* p, const char* pszName)
    {
        p->m_strName = pszName;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    };
    auto* pCrane = add(new CGLCrane, "SC1");
    auto* pSection = add(new CGLIOSection2, "OUT");
    ASSERT_TRUE(pCrane->AttachIOSection(pSection));
    pSection->SetMode(1);
    ASSERT_EQ(pSection->AddBox(add(new CGLBox, "BOX_1")), 1);
    for (int i = 0; i < 3; ++i)
        pSection->TransferStep(0.5f, 0, nullptr); // 1.5 s of the 2 s
    ASSERT_EQ(pSection->GetStateNumber(), CGLIOSection2::S_DWELL);
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    auto* pRead = FirstElementOf<CGLIOSection2>(opened);
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->GetWorkCount(), 1);
    ASSERT_EQ(pRead->GetStateNumber(), CGLIOSection2::S_DWELL);
    pRead->TransferStep(0.5f, 0, nullptr);
    EXPECT_EQ(pRead->GetStateNumber(), CGLIOSection2::S_DELIVER_TO_NEXT);
}

// A section added to a crane by its command takes the type defaults of the profile: Speed in
// metres per minute, forms counted from 1; a key the profile lacks keeps the section's default.
// The tier crane gets the multi-place section, which is built the same way.
TEST(CGLIOSection2Placing, TheAddCommandGivesTheSectionItsTypeDefaults)
{
    struct SCase
    {
        const char* pszParent;
        const char* pszSection;
        bool bParentSizes; // the tier crane sizes its sections to its rack
    };
    for (const SCase& c :
         {SCase{"CGLCrane", "CGLIOSection2", false}, SCase{"CGLPlonCrane", "CGLIOSection3", true}})
    {
        SCOPED_TRACE(c.pszParent);
        const std::string strFile =
            (std::filesystem::temp_directory_path() / "qoremu_iosection2_add.ini").string();
        std::filesystem::remove(strFile);
        WriteProfileFloat("IOSection2", strFile, "Speed", 30.0);
        WriteProfileFloat("IOSection2", strFile, "Length", 0.9);
        WriteProfileFloat("IOSection2", strFile, "BarLength", 2.5);
        WriteProfileWhole("IOSection2", strFile, "Form_2", 2);
        SetProfileFileName(strFile);
        CQoremuDoc doc;
        CGLElement* pCrane = CreateElementByClassName(CRuntimeRegistry::Global().Find(c.pszParent),
                                                      0.0f, 0.0f, 0.0f, "CRANE", 1, &doc);
        ASSERT_NE(pCrane, nullptr);
        doc.AddElement(pCrane, true);
        doc.SelectElement(pCrane);
        ASSERT_TRUE(doc.OnCreationCommand(33332)); // add an in/out section (input)
        CGLIOSection2* pSection = nullptr;
        for (CGLElement* p : doc.GetElements())
            if (auto* pS = dynamic_cast<CGLIOSection2*>(p))
                pSection = pS;
        SetProfileFileName("");
        std::filesystem::remove(strFile);
        ASSERT_NE(pSection, nullptr);
        EXPECT_STREQ(pSection->GetRuntimeClass()->m_lpszClassName, c.pszSection);
        EXPECT_EQ(pSection->GetParentDevice(), pCrane);
        EXPECT_FLOAT_EQ(pSection->GetSpeed(), 0.5f);
        EXPECT_FLOAT_EQ(pSection->GetBarLength(), 2.5f);
        EXPECT_EQ(pSection->GetDeckForm(), 1);
        if (!c.bParentSizes)
        {
            EXPECT_FLOAT_EQ(pSection->GetLength(), 0.9f);
            EXPECT_FLOAT_EQ(pSection->GetWidth(), 1.2f)
                << "a key the profile lacks keeps its default";
        }
        doc.CloseDocument();
    }
}

// A conveyor section of two places under a crane that takes its loads one by one: the second
// load runs up behind the first, which stays at the far end; the request goes out once both
// stand.
TEST_F(IOSection2Test, TwoPlaceConveyorKeepsItsLoadsInTheOrderTheyCame)
{
    CGLIOSection2* p = Section(3, 0, 2);
    p->m_fLength = 3.0f;
    CGLElement* a = Box("A", 0.4f);
    CGLElement* b = Box("B", 0.6f);
    ASSERT_EQ(p->AddBox(a), 1);
    Steps(p, 60);
    ASSERT_FLOAT_EQ(a->GetLocalX(), 3.0f - 0.2f);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_IDLE);
    EXPECT_TRUE(m_Crane.m_Requests.empty());
    ASSERT_EQ(p->AddBox(b), 1);
    for (int i = 0; i < 60; ++i)
    {
        p->TransferStep(0.1f, 0, nullptr);
        EXPECT_FLOAT_EQ(a->GetLocalX(), 3.0f - 0.2f) << "sub-step " << i;
        EXPECT_LE(b->GetLocalX() + 0.3f, a->GetLocalX() - 0.2f + 0.001f) << "sub-step " << i;
    }
    EXPECT_FLOAT_EQ(b->GetLocalX(), 3.0f - 0.4f - 0.3f);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_WAIT_FOR_PARENT);
    EXPECT_EQ(m_Crane.m_Requests.size(), 1u);
}

// A model saved while a section is busy opens with the section going on as the unsaved model
// does: a lift on its way up, a slide extending under a load, a load conveyed to the pick-up
// point, the accumulation time and the automatic direction time half run, two loads waiting
// for the crane, three loads moving to their places on a multi-place conveyor. Both models
// then run the same sub-steps and agree on every value.
TEST(CGLIOSection2Record, AModelSavedWhileTheSectionIsBusyRunsOnAsTheUnsavedOne)
{
    struct SCase
    {
        const char* pszName;
        int nForm, nMode, nCapacity;
        int bAccumulate;
        int nLoads;      // loads that arrive before the save
        bool bAskRoom;   // the crane asks the output section for room (a lift raises)
        bool bRetrieval; // the crane's next pick is a retrieval and asks the section
        int nBefore;     // sub-steps of 0.1 s before the save
        int nAfter;      // and after it
        int nStateAtEnd; // where the run stands at the end
        bool bMultiPlace = false;
    } const cases[] = {
        {"lift raising", 4, 1, 1, 0, 0, true, false, 5, 30, CGLIOSection2::S_HOLD},
        {"slide extending", 5, 0, 1, 0, 1, false, false, 50, 100, CGLIOSection2::S_WAIT_FOR_PARENT},
        {"conveying", 3, 0, 1, 0, 1, false, false, 5, 30, CGLIOSection2::S_WAIT_FOR_PARENT},
        {"accumulating", 0, 0, 3, 1, 1, false, false, 50, 60, CGLIOSection2::S_WAIT_FOR_PARENT},
        {"turning to output", 0, 2, 1, 0, 0, false, true, 20, 40, CGLIOSection2::S_IDLE},
        {"two loads waiting", 0, 0, 2, 0, 2, false, false, 3, 10, CGLIOSection2::S_WAIT_FOR_PARENT},
        {"multi-place conveying", 3, 0, 3, 0, 3, false, false, 3, 40,
         CGLIOSection2::S_WAIT_FOR_PARENT, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CQoremuDoc doc;
        auto add = [&doc](auto* p, const std::string& strName)
        {
            p->m_strName = strName;
            p->SetDocument(&doc);
            doc.AddElement(p, true);
            return p;
        };
        auto* pCrane = add(new CGLCrane, "SC1");
        pCrane->SetRackCellLength(1.0f);
        CGLIOSection2* pSection =
            c.bMultiPlace ? add(new CGLIOSection3, "IO") : add(new CGLIOSection2, "IO");
        pSection->SetForm(c.nForm);
        pSection->UpdateKindFromForm();
        pSection->SetCapacity(c.nCapacity);
        pSection->SetUseAccumulationTimer(c.bAccumulate);
        pSection->SetMode(c.nMode);
        ASSERT_TRUE(pCrane->AttachIOSection(pSection));
        if (c.nMode == 2)
            pSection->SetDirection(0);
        if (c.nForm == 5)
        {
            // A storing slide waits extended: an upstream element's question brings it in.
            CGLElement upstream;
            pSection->GetFreeRoom(&upstream, nullptr);
            for (int i = 0; i < 200 && pSection->GetStateNumber() != CGLIOSection2::S_IDLE; ++i)
                pSection->TransferStep(0.1f, 0, nullptr);
            ASSERT_EQ(pSection->GetStateNumber(), CGLIOSection2::S_IDLE);
        }
        for (int i = 0; i < c.nLoads; ++i)
        {
            auto* pBox = add(new CGLBox, "BOX_" + std::to_string(i + 1));
            pBox->m_fLength = 0.4f;
            ASSERT_EQ(pSection->AddBox(pBox), 1);
        }
        if (c.bAskRoom)
        {
            EXPECT_FLOAT_EQ(pSection->GetFreeRoom(pCrane, nullptr), 0.0f);
        }
        if (c.bRetrieval)
        {
            pCrane->m_nJobSelectMode = 1;
            pCrane->m_nJobSelectToggle = 0;
            ASSERT_EQ(pCrane->GetJobSelectKind(), 1);
            int nReady = 9;
            ASSERT_EQ(pSection->CanTakeRetrieval(&nReady), 1);
            EXPECT_EQ(nReady, 0);
        }
        for (int i = 0; i < c.nBefore; ++i)
            pSection->TransferStep(0.1f, 0, nullptr);
        CQoremuDoc opened;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
        auto* pRead = FirstElementOf<CGLIOSection2>(opened);
        ASSERT_NE(pRead, nullptr);
        ASSERT_NE(pRead->GetParentDevice(), nullptr);
        for (int i = 0; i < c.nAfter; ++i)
        {
            pSection->TransferStep(0.1f, 0, nullptr);
            pRead->TransferStep(0.1f, 0, nullptr);
            ASSERT_EQ(pRead->GetStateNumber(), pSection->GetStateNumber()) << "sub-step " << i;
            ASSERT_NEAR(pRead->GetStrokePosition(), pSection->GetStrokePosition(), 1e-5)
                << "sub-step " << i;
            ASSERT_EQ(pRead->GetDirection(), pSection->GetDirection()) << "sub-step " << i;
            ASSERT_EQ(pRead->GetWorkCount(), pSection->GetWorkCount()) << "sub-step " << i;
            for (int n = 0; n < pSection->GetWorkCount(); ++n)
            {
                const CGLElement* pMine = pSection->GetWorkList()[n];
                const CGLElement* pTheirs = pRead->GetWorkList()[n];
                ASSERT_EQ(pTheirs->GetName(), pMine->GetName()) << "sub-step " << i;
                ASSERT_NEAR(pTheirs->GetLocalX(), pMine->GetLocalX(), 1e-5) << "sub-step " << i;
                ASSERT_EQ(pTheirs->GetParentDevice(), pRead) << "sub-step " << i;
            }
        }
        EXPECT_EQ(pSection->GetStateNumber(), c.nStateAtEnd);
        EXPECT_EQ(pRead->GetStateNumber(), c.nStateAtEnd);
        if (c.bRetrieval)
        {
            EXPECT_EQ(pSection->GetDirection(), 1);
        }
    }
}

// The mechanisms' cycles, timed from their speeds (0.2 m/s both ways, Time 2 s, Speed 0.8 m/s,
// a 1.3 m section): the state at a few moments after the first load arrives, a margin of a
// sub-step either side of each change.
TEST_F(IOSection2Test, EachMechanismRunsItsCycleInTheTimesItsSpeedsGive)
{
    struct SMoment
    {
        float fAt; // s after the load arrived
        int nState;
    };
    struct SCase
    {
        const char* pszName;
        int nForm, nDirection;
        float fTurn; // the section's heading
        float fArrivalX;
        std::vector<SMoment> moments;
    } const cases[] = {
        // Raised in 2.4 s (0.02 to 0.5 m) when the crane first asks, lowered with the load in
        // 2.4 s, dwelt 2 s, delivered.
        {"output lift",
         4,
         1,
         -90.0f,
         0.65f,
         {{2.3f, CGLIOSection2::S_LIFT_DOWN},
          {2.5f, CGLIOSection2::S_DWELL},
          {4.3f, CGLIOSection2::S_DWELL},
          {4.6f, CGLIOSection2::S_IDLE}}},
        // Retracted in 13.5 s (bar 4 m less the 1.3 m deck), dwelt 2 s, delivered, extended
        // again in 13.5 s.
        {"output slide",
         5,
         1,
         -90.0f,
         0.0f,
         {{13.4f, CGLIOSection2::S_SLIDE_IN},
          {13.6f, CGLIOSection2::S_DWELL},
          {15.4f, CGLIOSection2::S_DWELL},
          {15.7f, CGLIOSection2::S_SLIDE_OUT},
          {29.0f, CGLIOSection2::S_SLIDE_OUT},
          {29.3f, CGLIOSection2::S_IDLE}}},
        // Raised from 0 in 2.5 s, handed over at once (the crane is there), dwelt 2 s first,
        // lowered to 0.02 m in 2.4 s.
        {"input lift",
         4,
         0,
         -90.0f,
         0.65f,
         {{2.4f, CGLIOSection2::S_LIFT_UP},
          {2.6f, CGLIOSection2::S_DWELL},
          {4.4f, CGLIOSection2::S_DWELL},
          {4.6f, CGLIOSection2::S_LIFT_DOWN},
          {6.8f, CGLIOSection2::S_LIFT_DOWN},
          {7.1f, CGLIOSection2::S_IDLE}}},
        // Turned to 90 degrees under a crane with 1 m rack cells: the load comes to lie half a
        // cell from the far end, dwells 2 s and runs 0.8 m to the exit end in 1 s.
        {"output conveyor",
         3,
         1,
         90.0f,
         0.8f,
         {{1.9f, CGLIOSection2::S_DWELL},
          {2.1f, CGLIOSection2::S_MOVE_TO_EXIT},
          {2.9f, CGLIOSection2::S_MOVE_TO_EXIT},
          {3.2f, CGLIOSection2::S_IDLE}}},
    };
    m_Crane.SetRackCellLength(1.0f);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CGLIOSection2* p = Section(c.nForm, c.nDirection);
        p->m_fRotationZ = c.fTurn;
        CSink next;
        p->m_pNextDevice = &next;
        m_Crane.m_bReady = 1;
        m_Crane.m_strHeadingFor = p->m_strName;
        m_Crane.m_Taken.clear();
        if (c.nDirection == 1)
        {
            // The crane asks until the section offers room (a lift raises first).
            for (int i = 0; i < 400 && p->GetFreeRoom(&m_Crane, nullptr) <= 0.0f; ++i)
                Steps(p, 1);
            ASSERT_FLOAT_EQ(p->GetFreeRoom(&m_Crane, nullptr), p->m_fLength);
        }
        CGLElement* a = Box("A");
        ASSERT_EQ(p->AddBox(a), 1);
        EXPECT_NEAR(a->GetLocalX(), c.fArrivalX, 1e-5);
        float fAt = 0.0f;
        for (const SMoment& m : c.moments)
        {
            for (; fAt < m.fAt - 0.05f; fAt += 0.1f)
                Steps(p, 1);
            EXPECT_EQ(p->GetStateNumber(), m.nState) << "at " << m.fAt << " s";
        }
        if (c.nDirection == 1)
        {
            EXPECT_EQ(next.m_Taken, CElementList{a});
        }
        else
        {
            EXPECT_EQ(m_Crane.m_Taken, CElementList{a});
        }
        EXPECT_EQ(p->GetWorkCount(), 0);
        m_Crane.m_bReady = 0;
    }
}

// Taking a held load by its bar code: only while the section is idle, delivering or holding;
// the last load taken ends the delivery, and a code no held load has takes nothing.
TEST_F(IOSection2Test, AHeldLoadIsTakenByItsBarCodeOnlyWhileTheSectionIsAtRest)
{
    struct
    {
        const char* pszName;
        int nDwellSteps; // 0.5 s sub-steps before the take (Time 2 s)
        const char* pszCode;
        int nTaken;
        int nStateAfter;
    } const cases[] = {
        {"dwelling", 2, "BC1", 0, CGLIOSection2::S_DWELL},
        {"delivering", 4, "BC1", 1, CGLIOSection2::S_IDLE},
        {"delivering, any load", 4, "", 1, CGLIOSection2::S_IDLE},
        {"delivering, another code", 4, "BC2", 0, CGLIOSection2::S_DELIVER_TO_NEXT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CGLIOSection2* p = Section(0, 1);
        CSink next;
        next.m_fRoom = 0.0f; // the load stays on the section once it has dwelt
        p->m_pNextDevice = &next;
        CGLElement* a = Box("A");
        a->m_strBarCode = "BC1";
        ASSERT_EQ(p->AddBox(a), 1);
        Steps(p, c.nDwellSteps, 0.5f);
        CGLElement* pTaken = a;
        EXPECT_EQ(p->FindWorkByBarCode(&pTaken, c.pszCode), c.nTaken);
        EXPECT_EQ(pTaken, c.nTaken ? a : nullptr);
        EXPECT_EQ(p->GetWorkCount(), 1 - c.nTaken);
        EXPECT_EQ(p->GetStateNumber(), c.nStateAfter);
    }
}

// The room an upstream element is offered by an input section: the length when empty, else up
// to the oldest load; none while the section is busy, reserved by a car, or asked by its parent.
TEST_F(IOSection2Test, AnInputSectionOffersRoomUpToItsOldestLoad)
{
    CGLIOSection2* p = Section(0, 0, 3);
    CSink upstream;
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, Box("U")), p->m_fLength);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&m_Crane, Box("U")), 0.0f);
    ASSERT_EQ(p->AddBox(Box("A")), 1);
    ASSERT_EQ(p->AddBox(Box("B")), 1);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, Box("U")), p->m_fLength * 3.0f / 4.0f);
    p->m_Flags[0] |= 0x10u;
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, Box("U")), 0.0f);
    p->m_Flags[0] &= ~0x10u;
    ASSERT_EQ(p->AddBox(Box("C")), 1);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_WAIT_FOR_PARENT);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, Box("U")), 0.0f);
}

// The request for one given load names the section's own place: its X, its top (a lift's
// raised deck), and, under a crane, its Y less the half of the spare length a conveyor or the
// bar of a slide reaches out towards the aisle; its bank, bay and level are the section's.
TEST_F(IOSection2Test, TheRequestForOneLoadNamesTheSectionsPlaceAndCell)
{
    CGLElement other;
    struct
    {
        int nForm;
        bool bCrane;
        float fY, fZ;
        const char* pszType; // "" when the request has no section type
    } const cases[] = {
        {0, true, 1.3f, 3.0f, "IOSection2"},
        {3, true, 1.3f, 2.55f, "IOSection2"}, // (1.3 - 0.4) / 2 towards the aisle
        {5, true, 1.3f, 1.65f, "IOSection2"}, // (4.0 - 1.3) / 2
        {4, true, 1.8f, 3.0f, "IOSection2"},  // the lift's top: 0.3 + 0.5
        {3, false, 1.3f, 3.0f, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.nForm << " crane " << c.bCrane);
        CGLIOSection2* p = Section(c.nForm, 0);
        if (!c.bCrane)
            p->SetParentLink(&other);
        p->SetPosition(2.0f, 1.0f, 3.0f);
        p->m_fRotationZ = 90.0f; // cos(90 - 90) = 1: the whole reach counts along Y
        p->m_nBank = 2, p->m_nBay = 5, p->m_nLevel = 7;
        CGLElement* a = Box("A", 0.4f);
        a->m_nBank = 9, a->m_nBay = 9, a->m_nLevel = 9;
        a->m_strDestination = "D1";
        std::unique_ptr<CMessage> m(p->BuildTransportRequest(a));
        EXPECT_NEAR(m->GetFloatParam("m_fXDestination"), 2.0, 1e-5);
        EXPECT_NEAR(m->GetFloatParam("m_fYDestination"), c.fY, 1e-5);
        EXPECT_NEAR(m->GetFloatParam("m_fZDestination"), c.fZ, 1e-5);
        EXPECT_EQ(m->GetStringParam("SectionType"), c.pszType);
        EXPECT_EQ(m->FindParam("SectionType") != nullptr, c.bCrane);
        EXPECT_EQ(m->GetStringParam("m_strDestinationElementName"), p->GetName());
        EXPECT_EQ(m->GetIntParam("m_nMessageType"), 2);
        EXPECT_EQ(m->GetStringParam("m_strPalletName"), "A");
        EXPECT_EQ(m->GetStringParam("m_strWorkDestination"), "D1");
        EXPECT_EQ(m->GetIntParam("m_nBank") * 100 + m->GetIntParam("m_nBay") * 10 +
                      m->GetIntParam("m_nLevel"),
                  257);
        p->SetParentLink(&m_Crane);
    }
}

// A slide's request points: the first load at the crane's end of the bar, the second at the
// deck's end of it, moved out by the stroke; both at the deck's height.
TEST_F(IOSection2Test, ASlidesRequestPointsLieAtTheEndsOfItsBar)
{
    CGLIOSection2* p = Section(5, 0, 2);
    CSink upstream;
    p->GetFreeRoom(&upstream, nullptr); // in from its waiting place
    Steps(p, 200);
    ASSERT_FLOAT_EQ(p->GetStrokePosition(), 0.0f);
    p->SetPosition(2.0f, 1.0f, 3.0f);
    p->m_fRotationZ = 0.0f;
    ASSERT_EQ(p->AddBox(Box("A")), 1);
    ASSERT_EQ(p->AddBox(Box("B")), 1);
    ASSERT_EQ(m_Crane.m_Requests.size(), 2u) << "each arrival asks";
    const CMessage& m = *m_Crane.m_Requests[1];
    EXPECT_EQ(m.GetIntParam("m_nNyuSyukoMode"), 8);
    EXPECT_NEAR(m.GetFloatParam("m_fXDestination"), 2.0 + 1.35, 1e-5);
    EXPECT_NEAR(m.GetFloatParam("m_fXDestination2"), 2.0 - 1.35, 1e-5);
    EXPECT_NEAR(m.GetFloatParam("m_fYDestination"), 1.3, 1e-5);
    EXPECT_NEAR(m.GetFloatParam("m_fYDestination2"), 1.3, 1e-5);
    EXPECT_NEAR(m.GetFloatParam("m_fZDestination2"), 3.0, 1e-5);
    EXPECT_EQ(m.FindParam("m_nPriority2"), nullptr);
}

// A conveyor-kind multi-place section under a tier crane that waits for it: the load reaches
// its place and the request goes out in the first sub-step; waiting for the crane runs the
// conveying, which uses up the second sub-step, so the load dwells its 2 s from the third and
// is handed over in the eleventh (quarter-second sub-steps).
TEST_F(IOSection2Test, AMultiPlaceConveyorDwellsFromTheSubStepAfterItsCraneIsSeenReady)
{
    CWaitingTierCrane crane;
    auto* p = Section<CGLIOSection3>(3, 0, 1);
    p->SetParentLink(&crane);
    CGLElement* a = Box("A");
    ASSERT_EQ(p->AddBox(a), 1);
    Steps(p, 1, 0.25f);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_WAIT_FOR_PARENT);
    Steps(p, 1, 0.25f);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_DWELL);
    EXPECT_FLOAT_EQ(p->GetDwellTime(), 0.0f) << "the conveying used the sub-step";
    Steps(p, 8, 0.25f);
    EXPECT_TRUE(crane.m_Taken.empty()) << "2 s dwelt, the hand-over comes next";
    Steps(p, 1, 0.25f);
    EXPECT_EQ(crane.m_Taken, CElementList{a});
    p->SetParentLink(&m_Crane);
}

// Where the tier crane reaches into a multi-place section (a slide's bar middle for one place,
// the middle of the places of a conveyor), and what other parents get: half the spare length
// of a conveyor.
TEST_F(IOSection2Test, TheTierCraneReachesTheMiddleOfAMultiPlaceSectionsPlaces)
{
    CGLPlonCrane tier;
    struct
    {
        bool bTier;
        int nForm, nCapacity;
        float fOffset;
    } const cases[] = {
        {true, 5, 1, 1.35f},                      // (4.0 - 1.3) / 2
        {true, 0, 1, 0.0f},  {true, 3, 3, 0.6f},  // pitch 0.6, (3 - 1) / 2 pitches
        {true, 0, 3, 0.0f},  {false, 3, 3, 0.4f}, // (1.8 - 1.0) / 2
        {false, 5, 1, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tier " << c.bTier << " form " << c.nForm);
        auto* p = Section<CGLIOSection3>(c.nForm, 0, c.nCapacity);
        p->m_fLength = c.nCapacity == 3 ? 1.8f : 1.3f;
        if (c.bTier)
            p->SetParentLink(&tier);
        EXPECT_NEAR(p->GetPickOffset(1, 1.0), c.fOffset, 1e-5);
        p->SetParentLink(&m_Crane);
    }
}

// A worker takes a load from a multi-place section by its bar code also while the section hands
// to its parent, but not while it dwells; the loads left move on to their places, and a section
// left empty is idle.
TEST_F(IOSection2Test, AWorkerTakesFromAMultiPlaceSectionAlsoWhileItHandsToItsParent)
{
    CWaitingTierCrane crane;
    crane.m_bTakes = 0;
    auto* p = Section<CGLIOSection3>(0, 0, 2);
    p->SetParentLink(&crane);
    CGLElement* a = Box("A");
    CGLElement* b = Box("B");
    a->m_strBarCode = "BA";
    b->m_strBarCode = "BB";
    ASSERT_EQ(p->AddBox(a), 1);
    ASSERT_EQ(p->AddBox(b), 1);
    Steps(p, 1, 0.5f);
    ASSERT_EQ(p->GetStateNumber(), CGLIOSection2::S_DWELL);
    CGLElement* pTaken = a;
    EXPECT_EQ(p->FindWorkByBarCode(&pTaken, "BA"), 0) << "dwelling";
    EXPECT_EQ(pTaken, nullptr);
    Steps(p, 5, 0.5f);
    ASSERT_EQ(p->GetStateNumber(), CGLIOSection2::S_HAND_TO_PARENT) << "the crane refuses";
    EXPECT_EQ(p->FindWorkByBarCode(&pTaken, "BA"), 1);
    EXPECT_EQ(pTaken, a);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_MOVE_TO_PICK_POINT)
        << "the one left goes to its place";
    EXPECT_EQ(p->FindWorkByBarCode(&pTaken, "BB"), 0) << "moving";
    Steps(p, 1, 0.5f);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_WAIT_FOR_PARENT);
    EXPECT_NEAR(b->GetLocalX(), p->m_fLength * 3.0f / 4.0f, 1e-5);
    p->SetParentLink(&m_Crane);
}

// An automatic section of a transfer car, standing as an output: an upstream load that asks for
// room while the car takes its request starts the direction time, and 5 s later the idle
// section is an input and offers the load its length.
TEST_F(IOSection2Test, AnAutomaticCarSectionTurnsToInputFiveSecondsAfterAnUpstreamLoadAsks)
{
    CGLTraverser2 car(0.0f, 0.0f, 0.0f, "TRAVERSER_00001", 1, nullptr);
    CGLIOSection2* p = Section(0, 1);
    CGLIOSection2* pTarget = Section(0, 1);
    ASSERT_EQ(car.AttachIOSection(p), 1);
    ASSERT_EQ(car.AttachIOSection(pTarget), 1);
    p->SetMode(2);
    ASSERT_EQ(p->GetDirection(), 1);
    CSink upstream;
    CGLElement* pLoad = Box("U");
    pLoad->SetDestination(pTarget->GetName());
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, pLoad), 0.0f) << "an output takes nothing upstream";
    Steps(p, 49);
    EXPECT_EQ(p->GetDirection(), 1) << "4.9 s";
    Steps(p, 2);
    EXPECT_EQ(p->GetDirection(), 0) << "5.1 s";
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, pLoad), p->m_fLength);
    for (CGLIOSection2* s : {p, pTarget})
        s->SetParentLink(&m_Crane);
}

// An automatic section in front of a crane that wants it as an output (alternation 1): an
// upstream load asking for room turns it back to input at once and is offered the deck, unless the
// crane has a retrieval on its way to it; a question without a load, or the crane's own, leaves it
// an output.
TEST_F(IOSection2Test, AnAutomaticOutputTurnsToInputForAnUpstreamLoadUnlessARetrievalIsComing)
{
    m_Crane.m_nJobSelectMode = 1;
    m_Crane.m_nJobSelectToggle = 0;
    CGLIOSection2* p = Section(0, 0);
    p->SetMode(2);
    ASSERT_EQ(p->GetDirection(), 1);
    CSink upstream;
    p->SetRetrievalPending(1);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, Box("U")), 0.0f);
    Steps(p, 60);
    EXPECT_EQ(p->GetDirection(), 1) << "a retrieval is coming";
    p->SetRetrievalPending(0);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, nullptr), 0.0f);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&m_Crane, Box("R")), p->m_fLength);
    EXPECT_EQ(p->GetDirection(), 1) << "no load asked";
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, Box("U2")), p->m_fLength);
    EXPECT_EQ(p->GetDirection(), 0);
}

// An automatic output in front of a crane that does not want it as an output turns to input five
// seconds after an upstream load asks while the crane is idle; a busy crane starts no count, and a
// crane busy when the five seconds are up keeps the section an output.
TEST_F(IOSection2Test, AnAutomaticCraneSectionTurnsToInputOnlyWhileItsCraneIsIdle)
{
    ASSERT_EQ(m_Crane.GetJobSelectKind(), 0);
    CGLIOSection2* p = Section(0, 0);
    p->SetMode(2);
    ASSERT_EQ(p->GetDirection(), 1);
    CSink upstream;
    CGLElement* pLoad = Box("U");
    m_Crane.m_nCraneMode = 3;
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, pLoad), 0.0f);
    Steps(p, 60);
    EXPECT_EQ(p->GetDirection(), 1) << "asked while the crane was busy";
    m_Crane.m_nCraneMode = 0;
    p->GetFreeRoom(&upstream, pLoad);
    Steps(p, 30);
    m_Crane.m_nCraneMode = 3;
    Steps(p, 30);
    EXPECT_EQ(p->GetDirection(), 1) << "the crane was busy at 5 s";
    m_Crane.m_nCraneMode = 0;
    Steps(p, 60);
    EXPECT_EQ(p->GetDirection(), 1) << "the count ended with it";
    p->GetFreeRoom(&upstream, pLoad);
    Steps(p, 49);
    EXPECT_EQ(p->GetDirection(), 1) << "4.9 s";
    Steps(p, 2);
    EXPECT_EQ(p->GetDirection(), 0) << "5.1 s";
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&upstream, pLoad), p->m_fLength);
}

// An automatic crane section through one storing and one retrieval: it turns to output once its
// stored load is handed over, and back to input once the retrieved load has gone on while the
// crane still wants it as an output.
TEST_F(IOSection2Test, AnAutomaticCraneSectionTurnsWithEachHandOver)
{
    m_Crane.m_nJobSelectMode = 1;
    m_Crane.m_nJobSelectToggle = 0;
    ASSERT_EQ(m_Crane.GetJobSelectKind(), 1);
    CGLIOSection2* p = Section(0, 0);
    p->SetMode(2);
    p->SetDirection(0);
    CSink next;
    p->m_pNextDevice = &next;
    m_Crane.m_bReady = 1;
    m_Crane.m_strHeadingFor = p->m_strName;
    CGLElement* a = Box("A");
    ASSERT_EQ(p->AddBox(a), 1);
    Steps(p, 25); // 2 s dwelt, then handed over
    ASSERT_EQ(m_Crane.m_Taken, CElementList{a});
    EXPECT_EQ(p->GetDirection(), 1);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_IDLE);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(&m_Crane, nullptr), p->m_fLength);
    CGLElement* b = Box("B");
    ASSERT_EQ(p->AddBox(b), 1);
    Steps(p, 25);
    EXPECT_EQ(next.m_Taken, CElementList{b});
    EXPECT_EQ(p->GetDirection(), 0);
    m_Crane.m_bReady = 0;
}

// The points a transfer car reads: place 0 is the deck (a slide's at the middle of its bar), place
// 1 the first held load (at the deck's middle, or the bar's for a slide), zeros with none held.
TEST_F(IOSection2Test, TheCarReadsTheDeckAndTheFirstLoadAsReferencePoints)
{
    struct
    {
        int nForm;
        bool bLoad;
        int nPlace;
        double x, z, y;
    } const cases[] = {
        {0, false, 0, 2.0, 1.3, 3.0}, {5, false, 0, 3.35, 1.3, 3.0}, {0, true, 1, 2.0, 1.0, 3.0},
        {5, true, 1, 3.35, 1.0, 3.0}, {0, false, 1, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.nForm << " place " << c.nPlace);
        CGLIOSection2* p = Section(c.nForm, 0);
        p->SetPosition(2.0f, 1.0f, 3.0f);
        p->m_fRotationZ = 0.0f;
        if (c.bLoad)
        {
            ASSERT_EQ(p->AddBox(Box("A")), 1);
        }
        double x = 9, z = 9, y = 9;
        p->GetSectionWorldPoint(c.nPlace, &x, &z, &y);
        EXPECT_NEAR(x, c.x, 1e-5);
        EXPECT_NEAR(z, c.z, 1e-5);
        EXPECT_NEAR(y, c.y, 1e-5);
    }
}

// A run reset: the loads go, and each mechanism stands as its direction is applied anew (a slide
// extended and holding as an input, a lift lowered); an automatic section that was an input
// turns to output without that second application, its stroke where the reset put it.
TEST_F(IOSection2Test, ARunResetStandsEachMechanismAsItsDirectionIsAppliedAnew)
{
    struct
    {
        int nForm, nMode;
        int nState;
        float fStroke;
        int nDirection;
    } const cases[] = {
        {5, 0, CGLIOSection2::S_HOLD, 2.7f, 0},  {5, 1, CGLIOSection2::S_HOLD, 2.7f, 1},
        {4, 0, CGLIOSection2::S_IDLE, 0.02f, 0}, {4, 1, CGLIOSection2::S_IDLE, 0.02f, 1},
        {4, 2, CGLIOSection2::S_IDLE, 0.0f, 1},  {3, 1, CGLIOSection2::S_IDLE, 0.0f, 1},
        {0, 0, CGLIOSection2::S_IDLE, 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.nForm << " mode " << c.nMode);
        CGLIOSection2* p = Section(c.nForm, c.nMode == 1 ? 1 : 0);
        if (c.nMode == 2)
        {
            p->SetMode(2);
            p->SetDirection(0);
        }
        ASSERT_EQ(p->AddBox(Box("A")), 1);
        p->SetRetrievalPending(1);
        Steps(p, 7);
        EXPECT_EQ(p->ResetForRun(), 1);
        EXPECT_EQ(p->GetWorkCount(), 0);
        EXPECT_EQ(p->GetStateNumber(), c.nState);
        EXPECT_NEAR(p->GetStrokePosition(), c.fStroke, 1e-5);
        EXPECT_EQ(p->GetDirection(), c.nDirection);
        EXPECT_EQ(p->IsRetrievalPending(), 0);
        EXPECT_FLOAT_EQ(p->GetDwellTime(), 0.0f);
    }
}

// A double-carriage crane that takes two loads per trip (its paired mode 8) takes the second
// load in the same sub-step as the first, unturned; the first is turned to the crane.
TEST_F(IOSection2Test, ADoubleCarriageCraneInPairedModeTakesBothLoadsInOneSubStep)
{
    COneAtATimeCrane crane;
    crane.SetDocument(&m_doc);
    crane.SetRackCellLength(1.5f);
    crane.SetEscapeOut(8);
    CGLIOSection2* p = Section(0, 0, 2);
    p->SetParentLink(&crane);
    p->m_fLength = 4.0f;
    CGLElement* a = Box("A");
    CGLElement* b = Box("B");
    ASSERT_EQ(p->AddBox(a), 1);
    ASSERT_EQ(p->AddBox(b), 1);
    crane.m_strHeadingFor = p->m_strName;
    for (int i = 0; i < 60 && crane.m_Taken.empty(); ++i)
        Steps(p, 1);
    // The crane is no longer ready for the section once it took the first load: the second
    // offer asks no readiness.
    EXPECT_EQ(crane.m_Taken, (CElementList{a, b}));
    EXPECT_EQ(p->GetWorkCount(), 0);
    EXPECT_EQ(p->GetStateNumber(), CGLIOSection2::S_IDLE);
    EXPECT_FLOAT_EQ(a->GetLocalRotationZ(), -90.0f - 90.0f);
    EXPECT_FLOAT_EQ(b->GetLocalRotationZ(), 0.0f);
    p->SetParentLink(&m_Crane);
}

// Whether the crane wants an empty automatic input section as an output: with alternation state
// 1 always, with 2 never, otherwise when the section's request priority is negative. A wanted
// section answers not ready yet and turns to output 5 s later; the others stay inputs.
TEST_F(IOSection2Test, TheCranesAlternationAndTheRequestPriorityDecideTheTurnToOutput)
{
    const struct
    {
        int nSelectMode, nToggle; // alternation state: 0 with mode 0, else 1 (toggle 0) or 2
        int nPriority;
        int bWanted;
    } kCases[] = {
        {0, 1, 0, 0},  {0, 1, -1, 1}, {0, 1, 2, 0}, {1, 0, 0, 1}, {1, 0, 3, 1},
        {1, 0, -2, 1}, {1, 1, -1, 0}, {1, 1, 4, 0}, {1, 1, 0, 0},
    };
    for (const auto& c : kCases)
    {
        m_Crane.m_nJobSelectMode = c.nSelectMode;
        m_Crane.m_nJobSelectToggle = c.nToggle;
        SCOPED_TRACE(testing::Message() << "alternation " << m_Crane.GetJobSelectKind()
                                        << " priority " << c.nPriority);
        CGLIOSection2* p = Section(0, 0);
        p->SetRequestPriority(c.nPriority);
        p->SetMode(2);
        p->SetDirection(0);
        int nReady = 9;
        EXPECT_EQ(p->CanTakeRetrieval(&nReady), c.bWanted);
        EXPECT_EQ(nReady, 0);
        Steps(p, 51);
        EXPECT_EQ(p->GetDirection(), c.bWanted);
        if (c.bWanted)
        {
            EXPECT_EQ(p->CanTakeRetrieval(&nReady), 1);
            EXPECT_EQ(nReady, 1) << "an output now";
        }
    }
    m_Crane.m_nJobSelectMode = 0;
    m_Crane.m_nJobSelectToggle = 1;
}
