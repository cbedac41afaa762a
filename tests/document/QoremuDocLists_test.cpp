#include "../support/TestElements.h"
#include "document/DocumentClients.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/ElementUndoState.h"
#include "elements/FlowLinks.h"
#include "elements/GLGroup.h"
#include "elements/NamedConnections.h"
#include "geometry/Segment2D.h"
#include "kernel/TimerManager.h"
#include "platform/Clock.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
class CTestCamera : public CTestElement, public CCameraClient
{
public:
    CTestCamera(const std::string& strName, int nNumber) : CTestElement(strName), m_nNumber(nNumber)
    {
    }
    int GetCameraNumber() override { return m_nNumber; }
    void SetCameraNumber(int n) override { m_nNumber = n; }
    void OnRegistered(CQoremuDoc*) override { ++m_nRegistered; }
    std::string GetGateName() override { return m_strGate; }
    int GetGateIndex() override { return m_nGate; }
    CGLElement* GetTarget() override { return m_pTarget; }
    void SetTarget(CGLElement* pTarget) override { m_pTarget = pTarget; }
    void LeaveOwnerList() override {}
    void SetOwner(const std::string&, int) override {}
    int m_nNumber, m_nRegistered = 0, m_nGate = 0;
    std::string m_strGate;
    CGLElement* m_pTarget = nullptr;
};

// A worker standing at a plan position; "in the way" is given by the test.
class CTestWorker : public CTestElement, public CInstructionWorkerClient
{
public:
    CTestWorker(const std::string& strName, double x, double y)
        : CTestElement(strName), m_x(x), m_y(y)
    {
    }
    unsigned int& WorkerStateWord() override { return m_nState; }
    int GetConflictMode() override { return m_nMode; }
    int GetActionState() override { return m_nAction; }
    bool IsBusy() override { return m_bBusy; }
    unsigned int GetWorkerFlagWord() override { return m_nFlags; }
    void GetPlanPosition(double& x, double& y) override
    {
        x = m_x;
        y = m_y;
    }
    bool BlocksLeg(CGLElement*, double, double, double, double) override { return m_bBlocksLeg; }
    bool StandsInWayOf(CGLElement* p) override { return p == m_pInWayOf; }
    void OnElementRemoved(CGLElement*) override {}
    void OnElementReturned(CGLElement*) override { ++m_nReturned; }
    void OnKeptElementDestroyed(const CGLElement* p) override { m_pDestroyedKept = p; }
    void OnLeftRectifyDevice(CGLElement*) override { ++m_nLeft; }
    unsigned int m_nState = 0, m_nFlags = 0;
    int m_nMode = 1, m_nAction = 0, m_nLeft = 0, m_nReturned = 0;
    const CGLElement* m_pDestroyedKept = nullptr;
    bool m_bBusy = false, m_bBlocksLeg = false;
    double m_x, m_y;
    CGLElement* m_pInWayOf = nullptr;
};

// A guide that every step passes: the document's turning rule shown apart from the crossing
// geometry, which the real guide's tests show with real lines.
class CTestRectify : public CTestElement, public CRectifyDeviceClient
{
public:
    using CTestElement::CTestElement;
    bool PassesThrough(double, double, double, double, double, double) override
    {
        return m_bPasses;
    }
    int GetDirectionMode() override { return m_nMode; }
    bool m_bPasses = true;
    int m_nMode = 0;
};

class CTestProcess : public CTestElement
{
public:
    CTestProcess(const std::string& strName, int nPriority)
        : CTestElement(strName), m_nPriority(nPriority)
    {
    }
    int IsInstructionProcess() override { return 1; }
    int GetProcessPriority() override { return m_nPriority; }
    int m_nPriority;
};

template <class T> T* Add(CQoremuDoc& doc, T* p)
{
    doc.AddElement(p, true);
    return p;
}
} // namespace

TEST(CQoremuDocCameras, NumberingAndStepping)
{
    CQoremuDoc doc;
    auto* pTwo = Add(doc, new CTestCamera("CAM2", 2));
    auto* pFive = Add(doc, new CTestCamera("CAM5", 5));
    EXPECT_EQ(doc.GetCameraArray().size(), 5u);
    EXPECT_EQ(pTwo->m_nRegistered, 1);

    int nIndex = -1;
    EXPECT_EQ(doc.FindNextCamera(3, nIndex), pFive);
    EXPECT_EQ(nIndex, 5);
    EXPECT_EQ(doc.FindNextCamera(6, nIndex), pTwo); // start beyond the end counts as 1
    EXPECT_EQ(nIndex, 2);

    // A second camera 2 takes the first free place and that number.
    auto* pAnother = Add(doc, new CTestCamera("CAM2B", 2));
    EXPECT_EQ(pAnother->m_nNumber, 1);
    EXPECT_EQ(doc.GetCameraArray()[0], pAnother);

    CTestElement* pTarget = Add(doc, new CTestElement("TARGET"));
    pFive->m_pTarget = pTarget;
    EXPECT_EQ(doc.FindCameraOfTarget(pTarget), pFive);
    doc.RemoveElement(pTarget, 0);
    EXPECT_GE(pFive->m_nDeletedCalls, 1); // cameras hear of removed elements

    doc.RemoveElement(pFive, 0);
    EXPECT_EQ(doc.GetCameraArray()[4], nullptr);
    EXPECT_EQ(doc.FindNextCamera(5, nIndex), pAnother);
}

// An element with its own frame keeps the camera that follows it in its undo state; restoring
// the state makes that camera follow it again. Without the frame bit no camera is kept.
TEST(CQoremuDocCameras, UndoStateKeepsTheFollowingCamera)
{
    CQoremuDoc doc;
    auto* pCamera = Add(doc, new CTestCamera("CAM1", 1));
    CTestElement* pTarget = Add(doc, new CTestElement("TARGET"));
    pCamera->m_pTarget = pTarget;
    for (const bool bOwnFrame : {true, false})
    {
        SCOPED_TRACE(bOwnFrame);
        if (bOwnFrame)
            pTarget->SetFlag12();
        else
            pTarget->m_Flags[0] &= ~ELEMENT_FLAG_12;
        pCamera->m_pTarget = pTarget;
        std::unique_ptr<CElementUndoState> pState(pTarget->CreateUndoState());
        pTarget->SaveUndoState(*pState);
        EXPECT_EQ(pState->m_pFollowingCamera, bOwnFrame ? pCamera : nullptr);
        pCamera->m_pTarget = nullptr;
        pTarget->RestoreUndoState(*pState);
        EXPECT_EQ(pCamera->m_pTarget, bOwnFrame ? pTarget : nullptr);
    }
    // A deleted camera leaves no pointer in the record.
    pTarget->SetFlag12();
    pCamera->m_pTarget = pTarget;
    std::unique_ptr<CElementUndoState> pState(pTarget->CreateUndoState());
    pTarget->SaveUndoState(*pState);
    pState->OnElementDeleted(pCamera);
    EXPECT_EQ(pState->m_pFollowingCamera, nullptr);
}

TEST(CQoremuDocLists, InstructionProcessesKeepRisingPriority)
{
    CQoremuDoc doc;
    auto* p5a = Add(doc, new CTestProcess("P5A", 5));
    auto* p3 = Add(doc, new CTestProcess("P3", 3));
    auto* p5b = Add(doc, new CTestProcess("P5B", 5));
    auto* p1 = Add(doc, new CTestProcess("P1", 1));
    EXPECT_EQ(doc.GetInstructionProcessList(), (CElementList{p1, p3, p5a, p5b}));
}

TEST(CQoremuDocLists, NearestAnchorPointOnTheSameFloor)
{
    CQoremuDoc doc;
    auto* pFirst = Add(doc, new CTestElement("A1", 0, &testclasses::kAnchor));
    auto* pSecond = Add(doc, new CTestElement("A2", 0, &testclasses::kAnchor));
    auto* pOtherFloor = Add(doc, new CTestElement("A3", 0, &testclasses::kAnchor));
    pFirst->SetPositionXY(1.0f, 0.0f);
    pSecond->SetPositionXY(-1.0f, 0.0f);
    pOtherFloor->SetPositionXY(0.1f, 0.0f);
    pOtherFloor->SetFloorField(1);
    CTestElement e("E");
    EXPECT_EQ(doc.FindNearestAnchorPoint(&e), pFirst); // a tie keeps the earlier one
}

TEST(CQoremuDocLists, ElementCacheAnswersOnlyWhileEnabled)
{
    CQoremuDoc doc;
    CTestElement e("E");
    doc.StoreElementCache(&e, 4);
    EXPECT_EQ(doc.LookupElementCache(&e), -1);
    doc.EnableElementCache();
    doc.StoreElementCache(&e, 4);
    EXPECT_EQ(doc.LookupElementCache(&e), 4);
    doc.DisableElementCache();
    EXPECT_EQ(doc.LookupElementCache(&e), -1);
}

TEST(CQoremuDocLists, CutLinksToOutsideKeepsInsideLinks)
{
    CQoremuDoc doc;
    auto* pIn = Add(doc, new CTestElement("IN"));
    auto* pE = Add(doc, new CTestElement("E"));
    auto* pOut = Add(doc, new CTestElement("OUT"));
    ConnectElementsSimple(pIn, pE, 0, 0);
    ConnectElementsSimple(pE, pOut, 0, 0);
    CElementList touched;
    doc.CutLinksToOutside(pE, CElementList{pIn, pE}, touched);
    EXPECT_EQ(pE->GetNextDevice(), nullptr);
    EXPECT_EQ(pIn->GetNextDevice(), pE);
    EXPECT_EQ(touched, (CElementList{pOut}));
}

TEST(CQoremuDocWorkers, ConflictModeOneMarksTheChain)
{
    CQoremuDoc doc;
    auto* pW = Add(doc, new CTestWorker("W", 0, 0));
    auto* pA = Add(doc, new CTestWorker("A", 1, 0));
    auto* pB = Add(doc, new CTestWorker("B", 2, 0));
    pA->m_pInWayOf = pW;
    pB->m_pInWayOf = pA; // blocks W through A
    EXPECT_FALSE(doc.IsWorkerWayBlocked(0, 0, 5, 0, pW));
    EXPECT_TRUE(pA->m_nState & CInstructionWorkerClient::BLOCKED_MARK);
    EXPECT_TRUE(pB->m_nState & CInstructionWorkerClient::BLOCKED_MARK);
    // Once marked, the worker is blocked at once.
    EXPECT_TRUE(doc.IsWorkerWayBlocked(0, 0, 5, 0, pW));

    // The step clears the marks.
    CScopedTestClock clock;
    doc.SetFixedStepMode(true);
    doc.StartSimulation();
    doc.SimulationStep();
    EXPECT_EQ(pW->m_nState, 0u);

    pB->m_nAction = 6; // a chain member that takes no part: blocked, and it gets no mark
    EXPECT_TRUE(doc.IsWorkerWayBlocked(0, 0, 5, 0, pW));
    EXPECT_FALSE(pB->m_nState & CInstructionWorkerClient::BLOCKED_MARK);
}

TEST(CQoremuDocWorkers, ConflictModeTwoIgnoresWorkersElsewhere)
{
    CQoremuDoc doc;
    auto* pW = Add(doc, new CTestWorker("W", 0, 0));
    auto* pA = Add(doc, new CTestWorker("A", 0.02, 0));
    pW->m_nMode = 2;
    pA->m_pInWayOf = pW;
    pA->m_nAction = 6;
    EXPECT_FALSE(doc.IsWorkerWayBlocked(0, 0, 5, 0, pW));
    EXPECT_FALSE(pA->m_nState & CInstructionWorkerClient::BLOCKED_MARK);
}

TEST(CQoremuDocWorkers, RectifyDeviceSetsTargetAndConnectionOnce)
{
    CQoremuDoc doc;
    auto* pW = Add(doc, new CTestWorker("W", 0, 0));
    auto* pR = Add(doc, new CTestRectify);
    double x1 = -7.0, y1 = 3.0;
    float fHeading = 0.0f;
    doc.ApplyRectifyDevices(pW, 1.0, 2.0, 0, 0, 0, 0, x1, y1, 4.0, fHeading);
    EXPECT_NEAR(x1, 5.0, 1e-9);
    EXPECT_NEAR(y1, 2.0, 1e-9);
    EXPECT_FLOAT_EQ(fHeading, 90.0f);
    EXPECT_TRUE(IsConnectedAs(pW, pR, "RECTIFY"));

    pR->m_bPasses = false;
    doc.ApplyRectifyDevices(pW, 1.0, 2.0, 0, 0, 0, 0, x1, y1, 4.0, fHeading);
    doc.ApplyRectifyDevices(pW, 1.0, 2.0, 0, 0, 0, 0, x1, y1, 4.0, fHeading);
    EXPECT_FALSE(IsConnectedAs(pW, pR, "RECTIFY"));
    EXPECT_EQ(pW->m_nLeft, 1);
}

// A passed guide sets the step's target g away from the current point (1, 2) along its line:
// a two-way guide (mode 1) turns a step aimed against its line the other way. A later guide
// works on the target an earlier one wrote.
TEST(CQoremuDocWorkers, PassedRectifyDevicesSetTheTargetAndHeadingAlongTheirLine)
{
    struct SGuide
    {
        float fRotation;
        int nMode;
    };
    struct SCase
    {
        std::vector<SGuide> guides;
        double x1, y1;              // the target the step had
        double xWant, yWant, fWant; // the target and heading it gets
    };
    const double c30 = 4.0 * std::cos(30.0 * 3.14159265358979323846 / 180.0);
    const SCase aCases[] = {
        {{{0.0f, 1}}, 0.0, -5.0, -3.0, 2.0, 270.0},      // against the line: turned back
        {{{0.0f, 1}}, 2.0, 9.0, 5.0, 2.0, 90.0},         // along it
        {{{30.0f, 1}}, 1.0, 9.0, 1.0 - c30, 4.0, 300.0}, // w = -30
        {{{30.0f, 1}}, 1.0, -5.0, 1.0 + c30, 0.0, 120.0},
        {{{30.0f, 0}}, 1.0, 9.0, 1.0 + c30, 0.0, 120.0}, // one-way: never turned back
        {{{0.0f, 0}, {0.0f, 1}}, 0.0, -5.0, 5.0, 2.0, 90.0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.guides.size() << " guide(s), first at " << c.guides[0].fRotation
                     << " mode " << c.guides[0].nMode << ", target " << c.x1 << "," << c.y1);
        CQoremuDoc doc;
        auto* pW = Add(doc, new CTestWorker("W", 0, 0));
        for (std::size_t i = 0; i < c.guides.size(); ++i)
        {
            auto* pR = Add(doc, new CTestRectify("RECT" + std::to_string(i)));
            pR->SetRotationZ(c.guides[i].fRotation);
            pR->m_nMode = c.guides[i].nMode;
        }
        double x1 = c.x1, y1 = c.y1;
        float fHeading = 0.0f;
        doc.ApplyRectifyDevices(pW, 1.0, 2.0, 0, 0, 0, 0, x1, y1, 4.0, fHeading);
        EXPECT_NEAR(x1, c.xWant, 1e-6);
        EXPECT_NEAR(y1, c.yWant, 1e-6);
        EXPECT_NEAR(fHeading, c.fWant, 1e-4);
    }
}

TEST(CQoremuDocTimers, TheStepAdvancesTheTimerManager)
{
    class CTimed : public CTestElement
    {
    public:
        void OnTimerExpired(int nTimerId, double) override { m_nFired = nTimerId; }
        int m_nFired = 0;
    };
    CScopedTestClock clock;
    CQoremuDoc doc;
    auto* p = Add(doc, new CTimed);
    const int nId = doc.GetTimerManager()->AddTimer(p, 0);
    doc.GetTimerManager()->SetTimerLimit(p, nId, 0.15);
    doc.GetTimerManager()->StartTimer(p, nId, 0.0, 0);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.1);
    doc.StartSimulation();
    doc.SimulationStep();
    EXPECT_EQ(p->m_nFired, 0);
    doc.SimulationStep();
    EXPECT_EQ(p->m_nFired, nId);
    doc.RemoveElement(p, 0); // its timers go with it
    EXPECT_EQ(doc.GetTimerManager()->FindTimerList(p, 0), nullptr);
}

namespace
{
class CTestNameMap : public CTestElement, public CNameMapClient
{
public:
    CTestNameMap(const CRuntimeClass* pClass) : CTestElement("MAP", 0, pClass) {}
    // The device finds the renamed element under the old name itself: only that name counts.
    void RenameKeys(const std::string& strOld, const std::string&) override
    {
        m_strLog += strOld + ";";
    }
    void DropElementReferences() override { ++m_nDropped; }
    std::string m_strLog;
    int m_nDropped = 0;
};

const CRuntimeClass kIntelligentPoint = {"CGLIntelligentPoint", 1, nullptr,
                                         RUNTIME_CLASS(CGLElement)};
} // namespace

TEST(CQoremuDocSelection, GroupStandsForItsLeaderOutsideGroupMembersMode)
{
    CQoremuDoc doc;
    CTestElement* a = AddTestElement(doc, "A", 1);
    CTestElement* b = AddTestElement(doc, "B", 2);
    AddTestElement(doc, "C", 3); // stays out of the group
    doc.SelectElement(a);
    doc.SelectElement(b);
    doc.OnGroup();
    auto* pGroup = dynamic_cast<CGLGroup*>(a->GetAttachedTo());
    ASSERT_NE(pGroup, nullptr);
    doc.ClearSelection();

    // Selected with no leader, the group and its members count as nothing: only C counts.
    doc.SelectAllElements();
    EXPECT_EQ(doc.CountSelectedElements(), 1);
    doc.ClearSelection();

    // A click on a member selects the group with that member as its leader: one element.
    b->SelectWithGroup(1, b);
    EXPECT_EQ(doc.GetSelectedElement(), b);
    EXPECT_EQ(doc.CountSelectedElements(), 1);
    // With group members one by one the leader stands for nothing: the first placed element in
    // selection order is the selected element (the members, selected with the group before it),
    // failing that the first selected.
    doc.SetGroupMembersMode(1);
    ASSERT_EQ(doc.GetSelectionList(), (CElementList{a, b, pGroup}));
    EXPECT_EQ(doc.GetSelectedElement(), a);
    EXPECT_EQ(doc.CountSelectedElements(), doc.GetSelectionCount());
    a->SetPlacedDevice(0);
    EXPECT_EQ(doc.GetSelectedElement(), b);
    b->SetPlacedDevice(0);
    EXPECT_EQ(doc.GetSelectedElement(), a);
    doc.SetGroupMembersMode(0);
}

// An element that a model file marks attached to something that is no group (or to nothing)
// belongs to no group: selected, it counts as one element and is the selected element.
TEST(CQoremuDocSelection, AnElementAttachedToNoGroupCountsAsItself)
{
    for (const bool bToElement : {false, true})
    {
        SCOPED_TRACE(bToElement);
        CQoremuDoc doc;
        CTestElement* pHolder = AddTestElement(doc, "HOLDER", 1);
        CTestElement* pAttached = AddTestElement(doc, "ATTACHED", 2);
        pAttached->SetAttached(1);
        pAttached->SetAttachedTo(bToElement ? pHolder : nullptr);
        doc.SelectElement(pAttached);
        EXPECT_EQ(doc.CountSelectedElements(), 1);
        EXPECT_EQ(doc.GetSelectedElement(), pAttached);
        doc.SelectElement(pHolder);
        EXPECT_EQ(doc.CountSelectedElements(), 2);
        pAttached->SetAttachedTo(nullptr);
    }
}

TEST(CQoremuDocServices, NameChangesReachNameKeyedMapsOfRuleDevices)
{
    CQoremuDoc doc;
    auto* pPoint = Add(doc, new CTestNameMap(&kIntelligentPoint));
    auto* pPlain = Add(doc, new CTestNameMap(nullptr));
    doc.OnElementNameChanged("OLD");
    EXPECT_EQ(pPoint->m_strLog, "OLD;");
    EXPECT_EQ(pPlain->m_strLog, ""); // other classes are not told
    doc.RemoveElement(pPoint, 0);
    EXPECT_EQ(pPlain->m_nDropped, 0);
}

TEST(CQoremuDocLists, LoadsCrossedBySegmentAtAHeightWithinThem)
{
    // A load that stands as an obstacle: 1 m long, 0.5 m wide, 0.4 m high, centred at (2, 1).
    class CObstacleLoad : public CBASEWork
    {
    public:
        int GetObstacleCount() override { return 1; }
    };
    CQoremuDoc doc;
    auto* pLoad = new CObstacleLoad;
    pLoad->SetSize(1.0f, 0.5f, 0.4f);
    pLoad->SetPosition(2.0f, 0.2f, 1.0f);
    doc.AddElement(pLoad, true);
    struct
    {
        double x0, y0, x1, y1, dHeight;
        bool bFound;
    } const aCases[] = {
        {2.0, 0.0, 2.0, 2.0, 0.3, true},                       // across it
        {2.0, 0.0, 2.0, 2.0, 0.6, true},                       // at its top
        {2.0, 0.0, 2.0, 2.0, static_cast<double>(0.2f), true}, // at its base, as the load holds it
        {2.0, 0.0, 2.0, 2.0, 0.7, false},                      // above it
        {2.0, 0.0, 2.0, 2.0, 0.1, false},                      // below its base
        {0.0, 0.0, 1.0, 2.0, 0.3, false},                      // beside it
        {2.0, 1.0, 2.0, 1.0, 0.3, false}, // a beam of no length crosses nothing
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.x1 + c.dHeight);
        const CSegment2D s(CPoint2D{c.x0, c.y0}, CPoint2D{c.x1, c.y1});
        EXPECT_EQ(doc.FindLoadCrossingSegment(s, c.dHeight) == pLoad, c.bFound);
        CElementList found;
        doc.CollectLoadsCrossingSegment(s, c.dHeight, found);
        EXPECT_EQ(found.size(), c.bFound ? 1u : 0u);
    }
}

// Loads come and go by the thousand: a beam across a line of them finds the ones still in the
// model, first the one made first, however many left before and after others came.
TEST(CQoremuDocLists, ABeamFindsTheLoadsStillInTheModelInTheOrderTheyCame)
{
    CQoremuDoc doc;
    std::vector<CGLElement*> alive; // in the order made
    int nMade = 0;
    auto make = [&]
    {
        CGLElement* p = doc.CreateBox();
        p->SetPosition(static_cast<float>(nMade++), 0.1f, 1.0f); // 0.3 m boxes, 1 m apart
        alive.push_back(p);
    };
    auto remove = [&](std::size_t i)
    {
        CGLElement* p = alive[i];
        alive.erase(alive.begin() + static_cast<long>(i));
        doc.RemoveElement(p, 1);
        EXPECT_FALSE(doc.IsInObstacleList(p));
    };
    const CSegment2D beam(CPoint2D{-1.0, 1.0}, CPoint2D{1.0e6, 1.0});
    auto expectFound = [&]
    {
        CElementList found;
        doc.CollectLoadsCrossingSegment(beam, 0.2, found);
        EXPECT_EQ(found, CElementList(alive.begin(), alive.end()));
        EXPECT_EQ(doc.FindLoadCrossingSegment(beam, 0.2), alive.empty() ? nullptr : alive[0]);
    };
    for (int i = 0; i < 300; ++i)
        make();
    expectFound();
    // Most leave from the front, as a line absorbs them, some from the middle and the back.
    for (int nRound = 0; nRound < 5; ++nRound)
    {
        for (int i = 0; i < 150; ++i)
            remove(0);
        for (int i = 0; i < 20; ++i)
            remove(alive.size() / 2);
        remove(alive.size() - 1);
        expectFound();
        for (int i = 0; i < 140; ++i)
            make();
        expectFound();
    }
    while (!alive.empty())
        remove(alive.size() - 1);
    expectFound();
    make();
    expectFound();
}

TEST(CQoremuDocLists, CraneCapacityTablesKeepCopiesOfWhatTheDialogStores)
{
    CQoremuDoc doc;
    SCapacityRecord record;
    record.m_nValue1 = 7;
    record.m_astrTexts1[0] = "Crane 1";
    record.m_astrTexts1[3] = "500kg";
    record.m_nValue2 = 2;
    record.m_astrTexts2[2] = "起重机";
    record.m_nValue3 = -1;
    record.m_nValue4 = 9;
    doc.SetCapacityRecord(2, record);
    record.m_astrTexts1[0] = "changed after storing";

    SCapacityRecord out;
    ASSERT_TRUE(doc.GetCapacityRecord(2, out));
    EXPECT_EQ(out.m_astrTexts1[0], "Crane 1");
    EXPECT_EQ(out.m_astrTexts2[2], "起重机");
    EXPECT_EQ(out.m_nValue4, 9);
    ASSERT_TRUE(doc.GetCapacityRecord(0, out)) << "rows below a stored one exist, empty";
    EXPECT_EQ(out, SCapacityRecord());
    out.m_nValue1 = 42;
    for (int nIndex : {-1, 1 << 30}) // ignored
        doc.SetCapacityRecord(nIndex, record);
    for (int nIndex : {-1, 3, 1 << 30})
        EXPECT_FALSE(doc.GetCapacityRecord(nIndex, out)) << nIndex;
    EXPECT_EQ(out.m_nValue1, 42) << "a refused read leaves the record alone";

    std::string str1 = "x", str2 = "y";
    int n1 = 5, n2 = 6;
    doc.GetCapacityTexts(str1, str2, n1, n2);
    EXPECT_EQ(str1 + str2, "");
    EXPECT_EQ(n1 + n2, 0);
    doc.SetCapacityTexts("A", "B", 3, 4);
    doc.GetCapacityTexts(str1, str2, n1, n2);
    EXPECT_EQ(str1, "A");
    EXPECT_EQ(str2, "B");
    EXPECT_EQ(n1, 3);
    EXPECT_EQ(n2, 4);
}
