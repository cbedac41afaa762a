// The view's viewpoints as a schedule on the simulated clock, camera transitions, cycling and
// the loss of the camera looked through.
#include "devices/cameras/GLCamera.h"
#include "devices/cameras/GLCameraGate.h"
#include "devices/loads/Box.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "document/ViewHost.h"
#include "platform/Archive.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/QuietViewWindow.h"
#include "views/QoremuView.h"
#include "views/ViewPointTimeEditor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A window that only counts the frames asked of it and keeps the time editor it is to show.
class CCountingWindow : public CQuietViewWindow
{
public:
    CCountingWindow() : CQuietViewWindow(false) {}
    void RequestRedraw() override { ++m_nRedraws; }
    void ShowViewPointEditor(CViewPointTimeEditor& editor) override { m_pEditor = &editor; }
    int m_nRedraws = 0;
    CViewPointTimeEditor* m_pEditor = nullptr;
};

// The document's host for one view: removals reach the view.
class COneViewHost : public CDocViewHost
{
public:
    explicit COneViewHost(CQoremuView& view) : m_View(view) {}
    int GetViewCount() const override { return 1; }
    void RenderAllViews() override {}
    void FocusActiveView() override {}
    void OnRunStateChanged(bool) override {}
    void OnSimulationReset() override {}
    void ForgetElement(CGLElement* pElement) override { m_View.ForgetElement(pElement); }
    void CloseView(int) override {}
    void OpenNewView() override {}
    void ShowFloor(int) override {}
    // Camera gates reach the view as through the program's own host.
    bool IsAutoViewPointControl(int) override { return m_View.IsAutoViewPoint(); }
    void SwitchCameraView(int, CGLElement* pCamera, bool bCameraMode, int nPriority,
                          double dSeconds) override
    {
        m_View.SwitchCameraView(pCamera, bCameraMode, nPriority, dSeconds);
    }
    void SwitchToCamera(int, CGLElement* pCamera, int nPriority, double dSeconds) override
    {
        m_View.SwitchToCamera(pCamera, nPriority, dSeconds);
    }
    // The model written and read keeps the view's state, as the program's host does.
    void StoreViewState(int, CViewStateRecord& state) override
    {
        m_View.StoreViewState(state, true);
    }
    void ApplyViewState(int, const CViewStateRecord& state) override
    {
        m_View.ApplyViewState(state);
    }
    CQoremuView& m_View;
};

const CDateTime kStart(2007, 2, 2, 10, 0, 0);

CDateTime At(int nSeconds)
{
    return kStart + CDateTimeSpan(nSeconds / 86400.0);
}

CViewPoint Point(float fDistance, float fAzimuth, int nFrom, int nTo = -1)
{
    CViewPoint point;
    point.m_fDistance = fDistance;
    point.m_fAzimuth = fAzimuth;
    point.m_StartTime = At(nFrom);
    point.m_bHasEnd = nTo >= 0 ? 1 : 0;
    if (nTo >= 0)
        point.m_EndTime = At(nTo);
    return point;
}

// An element that keeps the marker a camera puts on its target.
struct SViewFixture
{
    SViewFixture() : host(view)
    {
        view.SetWindow(&window);
        doc.SetViewHost(&host);
        doc.SetStartDate(kStart);
    }
    ~SViewFixture() { doc.SetViewHost(nullptr); }
    CGLCamera* AddCamera(float x)
    {
        auto* p = new CGLCamera;
        p->SetLocalX(x);
        doc.AddElement(p, true);
        return p;
    }

    CQoremuDoc doc;
    CQoremuView view{&doc};
    CCountingWindow window;
    COneViewHost host;
};
} // namespace

TEST(ViewPointSchedule, HoldsBlendsAndWaitsOnTheClock)
{
    SViewFixture f;
    f.view.SetDistance(99.0f);
    f.view.AddViewPoint(Point(10.0f, 170.0f, 0, 10)); // A
    f.view.AddViewPoint(Point(30.0f, -170.0f, 20));   // B, the newest

    struct
    {
        int nSeconds;
        float fDistance, fAzimuth;
    } const aCases[] = {
        {-1, 99.0f, 0.0f},                           // before the earliest start: left alone
        {0, 10.0f, 170.0f},                          // holds A from its start
        {10, 10.0f, 170.0f},                         // to its end
        {15, 20.0f, 0.0f},                           // half-way: the average, the azimuth through 0
        {20, 30.0f, -170.0f}, {500, 30.0f, -170.0f}, // B has no end
    };
    for (const auto& c : aCases)
    {
        f.view.PlayViewPointSchedule(At(c.nSeconds), kStart);
        EXPECT_FLOAT_EQ(f.view.GetDistance(), c.fDistance) << c.nSeconds << " s";
        EXPECT_NEAR(f.view.GetAzimuth(), c.fAzimuth, 1e-3) << c.nSeconds << " s";
    }
}

TEST(ViewPointSchedule, RepeatsFromTheNewestEnd)
{
    SViewFixture f;
    f.view.AddViewPoint(Point(10.0f, 0.0f, 10, 20));
    CViewPoint newest = Point(50.0f, 0.0f, 60, 100);
    newest.m_nRepeat = 1;
    f.view.AddViewPoint(newest);

    // Within a cycle: blending from 10 (at 20 s) to 50 (at 60 s); 250 s is 50 s of the third.
    for (int nSeconds : {50, 250})
    {
        f.view.PlayViewPointSchedule(At(nSeconds), kStart);
        EXPECT_FLOAT_EQ(f.view.GetDistance(), 40.0f) << nSeconds << " s";
    }
    // Between two cycles: from the newest (at the cycle's start) back to the earliest.
    f.view.PlayViewPointSchedule(At(105), kStart);
    EXPECT_FLOAT_EQ(f.view.GetDistance(), 30.0f);

    // A newest end at the run's start gives no cycle to repeat: the view holds the last one.
    SViewFixture g;
    CViewPoint only = Point(50.0f, 0.0f, 0, 0);
    only.m_nRepeat = 1;
    g.view.AddViewPoint(only);
    g.view.SetDistance(7.0f);
    g.view.PlayViewPointSchedule(At(30), kStart);
    EXPECT_FLOAT_EQ(g.view.GetDistance(), 7.0f);
}

// The walk from the earliest viewpoint goes on past those that have ended: it blends from the
// last end to the next start, holds a viewpoint within its times, and stops at entries that
// overlap or end before they start. Only holding the earliest viewpoint takes the view (-1), so
// that a gate's normal switch and the camera cycling are refused only then.
TEST(ViewPointSchedule, TheWalkGoesOnPastEndedViewpointsAndStopsAtOverlaps)
{
    struct SSchedule
    {
        const char* pszWhat;
        std::vector<CViewPoint> points; // earliest first
    };
    const SSchedule aSchedules[] = {
        {"one viewpoint", {Point(10.0f, 0.0f, 0, 10)}},
        {"three", {Point(10.0f, 0.0f, 0, 10), Point(20.0f, 0.0f, 20, 30), Point(40.0f, 0.0f, 40)}},
        {"overlapping", {Point(10.0f, 0.0f, 0, 20), Point(30.0f, 0.0f, 10)}},
        {"ending before it starts",
         {Point(10.0f, 0.0f, 0, 10), Point(30.0f, 0.0f, 30, 25), Point(50.0f, 0.0f, 40)}},
    };
    struct
    {
        int nSchedule, nSeconds;
        float fDistance; // 99: the view is left alone
        int nPriority;
    } const aCases[] = {
        {0, 5, 10.0f, -1}, {0, 15, 99.0f, 0}, // after the only end: nothing
        {1, 5, 10.0f, -1}, {1, 15, 15.0f, 0}, {1, 25, 20.0f, 0},
        {1, 35, 30.0f, 0}, // from B's end to C's start, half-way
        {1, 60, 40.0f, 0}, {2, 5, 10.0f, -1}, {2, 25, 99.0f, 0},
        {3, 35, 99.0f, 0}, {3, 45, 99.0f, 0},
    };
    for (const auto& c : aCases)
    {
        const SSchedule& schedule = aSchedules[c.nSchedule];
        SViewFixture f;
        f.view.SetDistance(99.0f);
        for (const CViewPoint& point : schedule.points)
            f.view.AddViewPoint(point);
        f.view.PlayViewPointSchedule(At(c.nSeconds), kStart);
        EXPECT_FLOAT_EQ(f.view.GetDistance(), c.fDistance)
            << schedule.pszWhat << " at " << c.nSeconds << " s";
        EXPECT_EQ(f.view.GetSwitchPriority(), c.nPriority)
            << schedule.pszWhat << " at " << c.nSeconds << " s";
    }

    // Held by its earliest viewpoint, the view refuses a gate's normal switch.
    SViewFixture f;
    CGLCamera* pCamera = f.AddCamera(0.0f);
    f.view.AddViewPoint(Point(10.0f, 0.0f, 0, 10));
    f.view.PlayViewPointSchedule(At(5), kStart);
    f.view.SwitchCameraView(pCamera, true, 0, 0.0);
    EXPECT_EQ(f.view.GetLookCamera(), nullptr);
    EXPECT_FALSE(f.view.GetCommandState(33825).m_bEnabled);
}

TEST(ViewPointSchedule, StoringNowEndsTheNewestAndAGateHoldBlocksTheSchedule)
{
    SViewFixture f;
    f.view.SetDistance(40.0f);
    f.view.OnCommand(32889);
    f.view.SetDistance(60.0f);
    f.view.OnCommand(32889);
    ASSERT_EQ(f.view.GetViewPoints().size(), 2u);
    const CViewPoint& older = f.view.GetViewPoints().back();
    EXPECT_FLOAT_EQ(older.m_fDistance, 40.0f);
    EXPECT_EQ(older.m_bHasEnd, 1);
    EXPECT_EQ(older.m_EndTime, f.doc.GetSimulationTime());
    EXPECT_EQ(f.view.GetViewPoints().front().m_bHasEnd, 0);

    // A gate under automatic control holds the view: the schedule applies nothing.
    CGLCamera* pCamera = f.AddCamera(0.0f);
    f.view.OnCommand(33273);
    EXPECT_TRUE(f.view.GetCommandState(33273).m_nCheck);
    f.view.SwitchCameraView(pCamera, true, -2, 0.0);
    EXPECT_EQ(f.view.GetLookCamera(), pCamera);
    EXPECT_FALSE(f.view.GetCommandState(33825).m_bEnabled);
    f.view.PlayViewPointSchedule(f.doc.GetSimulationTime(), kStart);
    EXPECT_EQ(f.view.GetLookCamera(), pCamera);
    EXPECT_EQ(f.view.GetSwitchPriority(), -2);
    f.view.OnCommand(32903); // refused while held
    EXPECT_EQ(f.view.GetLookCamera(), pCamera);

    // Switching automatic control off frees the view.
    f.view.OnCommand(33273);
    EXPECT_EQ(f.view.GetSwitchPriority(), 0);
    f.view.OnCommand(32903);
    EXPECT_EQ(f.view.GetLookCamera(), nullptr);
    EXPECT_FLOAT_EQ(f.view.GetDistance(), 60.0f) << "the orbit pose comes back";
}

TEST(CameraTransition, BlendsOnTheSimulatedClockAndEndsInCameraMode)
{
    SViewFixture f;
    CGLCamera* pCamera = f.AddCamera(0.0f); // eye at the origin, aiming 20 m along X
    f.view.SetDistance(30.0f);
    f.view.SetAngles(90.0f, 0.0f);
    const CDateTime now = f.doc.GetSimulationTime();
    f.view.SwitchCameraView(pCamera, true, 0, 2.0);
    ASSERT_TRUE(f.view.IsTransitionRunning());

    // The document stands still: frames do not move the blend on.
    f.view.RenderScene(1);
    EXPECT_TRUE(f.view.IsTransitionRunning());
    EXPECT_FLOAT_EQ(f.view.GetDistance(), 30.0f);

    f.view.PlayViewPointSchedule(now + CDateTimeSpan(1.0 / 86400.0), f.doc.GetStartDate());
    EXPECT_NEAR(f.view.GetDistance(), 25.0f, 1e-3);
    EXPECT_NEAR(f.view.GetElevation(), 45.0f, 1e-3);
    EXPECT_NEAR(f.view.GetTargetCopy()[0], 10.0f, 1e-3);
    EXPECT_EQ(f.view.GetLookCamera(), nullptr) << "still an orbit pose on the way";

    f.view.PlayViewPointSchedule(now + CDateTimeSpan(2.0 / 86400.0), f.doc.GetStartDate());
    EXPECT_FALSE(f.view.IsTransitionRunning());
    EXPECT_EQ(f.view.GetLookCamera(), pCamera);
    EXPECT_EQ(f.view.GetCameraNumber(), pCamera->GetCameraNo());

    // The gate takes its camera back at once: the orbit pose from before returns.
    f.view.SwitchToCamera(pCamera, 0, 0.0);
    EXPECT_EQ(f.view.GetLookCamera(), nullptr);
    EXPECT_FLOAT_EQ(f.view.GetDistance(), 30.0f);
    EXPECT_FLOAT_EQ(f.view.GetElevation(), 90.0f);
}

TEST(CameraSwitching, CyclesCamerasAndLetsGoOfADeletedOne)
{
    SViewFixture f;
    std::vector<CGLCamera*> cameras = {f.AddCamera(0.0f), f.AddCamera(5.0f), f.AddCamera(9.0f)};
    f.view.SetDistance(33.0f);
    f.view.OnCommand(32903);
    ASSERT_EQ(f.view.GetLookCamera(), cameras[0]);
    std::vector<int> numbers = {f.view.GetCameraNumber()};
    for (int i = 0; i < 3; ++i)
    {
        f.view.OnCommand(33825);
        numbers.push_back(f.view.GetCameraNumber());
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_NE(f.view.BuildTitle("m").find("CAMERA[1]"), std::string::npos);

    // A viewpoint of a deleted camera goes with it; the view moves on to the next camera.
    CViewPoint point;
    point.m_pCamera = cameras[0];
    f.view.AddViewPoint(point);
    f.doc.RemoveElement(cameras[0], 1);
    EXPECT_TRUE(f.view.GetViewPoints().empty());
    EXPECT_EQ(f.view.GetLookCamera(), cameras[1]);
    f.doc.RemoveElement(cameras[2], 1);
    EXPECT_EQ(f.view.GetLookCamera(), cameras[1]);
    // The last one gone: back to the orbit pose saved on entering camera mode.
    f.doc.RemoveElement(cameras[1], 1);
    EXPECT_EQ(f.view.GetLookCamera(), nullptr);
    EXPECT_EQ(f.view.GetCameraNumber(), 0);
    EXPECT_FLOAT_EQ(f.view.GetDistance(), 33.0f);
}

// Camera view (32903) without a camera in the model changes nothing; with one, switching it off
// gives back the whole orbit pose of before: distance, target, elevation and azimuth.
TEST(CameraSwitching, LeavingCameraViewGivesBackTheWholeOrbitPose)
{
    SViewFixture f;
    f.view.SetDistance(33.0f);
    f.view.SetTargetCopy(4.0f, 0.5f, -3.0f);
    f.view.SetAngles(35.0f, 70.0f);
    ASSERT_TRUE(f.view.OnCommand(32903));
    EXPECT_EQ(f.view.GetLookCamera(), nullptr);
    EXPECT_EQ(f.view.GetCommandState(32903).m_nCheck, 0);

    CGLCamera* pCamera = f.AddCamera(8.0f);
    ASSERT_TRUE(f.view.OnCommand(32903));
    ASSERT_EQ(f.view.GetLookCamera(), pCamera);
    EXPECT_EQ(f.view.GetCameraNumber(), 1);
    EXPECT_EQ(f.view.GetCommandState(32903).m_nCheck, 1);
    // While the camera is looked through, the orbit fields may be anything.
    f.view.SetDistance(5.0f);
    f.view.SetTargetCopy(0.0f, 0.0f, 0.0f);
    f.view.SetAngles(0.0f, 0.0f);

    ASSERT_TRUE(f.view.OnCommand(32903));
    EXPECT_EQ(f.view.GetLookCamera(), nullptr);
    EXPECT_EQ(f.view.GetCameraNumber(), 0);
    EXPECT_FLOAT_EQ(f.view.GetDistance(), 33.0f);
    EXPECT_FLOAT_EQ(f.view.GetTargetCopy()[0], 4.0f);
    EXPECT_FLOAT_EQ(f.view.GetTargetCopy()[1], 0.5f);
    EXPECT_FLOAT_EQ(f.view.GetTargetCopy()[2], -3.0f);
    EXPECT_FLOAT_EQ(f.view.GetElevation(), 35.0f);
    EXPECT_FLOAT_EQ(f.view.GetAzimuth(), 70.0f);
}

TEST(CameraSwitching, CameraCommandsToggleTheSelectedCamerasParts)
{
    SViewFixture f;
    CGLCamera* pCamera = f.AddCamera(0.0f);
    // A load as the target: the mark is the highlight the common draw shows, and the load's
    // branch code stays as it was.
    auto* pTarget = new CGLBox;
    pTarget->SetBranchCode("11");
    f.doc.AddElement(pTarget, true);
    pCamera->SetTarget(pTarget);

    // Nothing selected: the commands are taken and change nothing.
    EXPECT_TRUE(f.view.OnCommand(33820));
    EXPECT_EQ(pCamera->GetShowEyeLine(), 0);
    f.doc.SelectElement(pCamera);
    for (unsigned nId : {33820u, 33821u, 33824u})
        ASSERT_TRUE(f.view.OnCommand(nId)) << nId;
    EXPECT_EQ(pCamera->GetShowEyeLine(), 1);
    EXPECT_EQ(pCamera->GetShowFrustum(), 1);
    EXPECT_EQ(pCamera->IsTargetMarked(), 1);
    EXPECT_TRUE(pTarget->IsFlag20());
    EXPECT_EQ(pTarget->GetBranchCode(), "11");
    for (unsigned nId : {33820u, 33821u, 33824u})
        f.view.OnCommand(nId);
    EXPECT_EQ(pCamera->GetShowEyeLine(), 0);
    EXPECT_EQ(pCamera->GetShowFrustum(), 0);
    EXPECT_EQ(pCamera->IsTargetMarked(), 0);
    EXPECT_FALSE(pTarget->IsFlag20());
    EXPECT_EQ(pTarget->GetBranchCode(), "11");

    // The mouse-operates-camera flag: its item is enabled in camera mode only.
    EXPECT_FALSE(f.view.GetCommandState(33822).m_bEnabled);
    f.view.OnCommand(32903);
    f.view.OnCommand(33822);
    const SCommandState state = f.view.GetCommandState(33822);
    EXPECT_TRUE(state.m_bEnabled);
    EXPECT_EQ(state.m_nCheck, 1);

    // 32902: a new camera on the selected element, in its first free place.
    f.doc.ClearSelection();
    f.doc.SelectElement(pTarget);
    f.view.OnCommand(32902);
    auto* pNew = dynamic_cast<CGLCamera*>(pTarget->GetSlotObject(1));
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetOwnerName(), pTarget->m_strName);
    EXPECT_EQ(pNew->GetLocalCameraNo(), 1);
}

// The add-camera command given five times on one element: four cameras in its four places, each
// one camera height above and 90 degrees on from the one before, aimed at the element and
// numbered 1 to 4 in the model, each an undo step of its own; the fifth adds nothing.
TEST(CameraSwitching, FiveAddCameraCommandsGiveOneElementFourStackedTurnedCameras)
{
    SViewFixture f;
    auto* pCarrier = new CGLBox;
    pCarrier->m_strName = "CARRIER";
    pCarrier->SetHeight(0.8f);
    f.doc.AddElement(pCarrier, true);
    f.doc.SelectElement(pCarrier);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(f.view.OnCommand(32902)) << i;
    EXPECT_EQ(pCarrier->CountSlotObjects(), 4);
    EXPECT_EQ(f.doc.GetElementCount(), 5u);
    EXPECT_EQ(f.doc.GetUndoManager()->GetUndoList().size(), 4u);
    for (int n = 1; n <= 4; ++n)
    {
        SCOPED_TRACE(n);
        auto* pCamera = dynamic_cast<CGLCamera*>(pCarrier->GetSlotObject(n));
        ASSERT_NE(pCamera, nullptr);
        const float h = pCamera->GetHeight();
        EXPECT_EQ(pCamera->GetLocalCameraNo(), n);
        EXPECT_EQ(pCamera->GetCameraNo(), n);
        EXPECT_EQ(pCamera->GetTargetName(), "CARRIER");
        EXPECT_FLOAT_EQ(pCamera->m_fPositionZ, 0.8f + static_cast<float>(n - 1) * h + 0.5f * h);
        EXPECT_FLOAT_EQ(pCamera->m_fRotationZ, 90.0f * static_cast<float>(n - 1));
    }
    // The last camera goes with one undo, and its place takes the next command's camera again.
    ASSERT_TRUE(f.doc.Undo());
    EXPECT_EQ(pCarrier->CountSlotObjects(), 3);
    f.doc.ClearSelection();
    f.doc.SelectElement(pCarrier);
    ASSERT_TRUE(f.view.OnCommand(32902));
    EXPECT_NE(dynamic_cast<CGLCamera*>(pCarrier->GetSlotObject(4)), nullptr);
}

// The camera's two parameter edits (33815, 33823) wait for the next press only with a camera
// selected; with another element or nothing selected they leave the view and the undo list alone.
TEST(CameraSwitching, TheCameraParameterEditsWaitOnlyWithACameraSelected)
{
    for (unsigned nId : {33815u, 33823u})
    {
        SViewFixture f;
        CGLCamera* pCamera = f.AddCamera(0.0f);
        auto* pBox = new CGLBox;
        f.doc.AddElement(pBox, true);

        EXPECT_TRUE(f.view.OnCommand(nId)) << nId;
        EXPECT_EQ(f.view.GetEditMode() & CQoremuView::EDIT_WAITING, 0u) << nId;
        f.doc.SelectElement(pBox);
        EXPECT_TRUE(f.view.OnCommand(nId)) << nId;
        EXPECT_EQ(f.view.GetEditMode() & CQoremuView::EDIT_WAITING, 0u) << nId;
        f.view.OnLButtonDown(5, 5, 0);
        f.view.OnLButtonUp(5, 5, 0);
        EXPECT_FALSE(f.doc.CanUndo()) << nId << ": nothing was recorded for the box";

        f.doc.ClearSelection();
        f.doc.SelectElement(pCamera);
        EXPECT_TRUE(f.view.OnCommand(nId)) << nId;
        EXPECT_NE(f.view.GetEditMode() & CQoremuView::EDIT_WAITING, 0u) << nId;
    }
}

// Looking through a camera, the wheel and the up and down arrows zoom that camera, and only while
// the mouse may operate it (33822); the eye's distance is left alone.
TEST(CameraSwitching, TheWheelAndTheArrowsZoomTheCameraLookedThroughWhenTheMouseMayOperateIt)
{
    SViewFixture f;
    CGLCamera* pCamera = f.AddCamera(0.0f);
    f.view.SetDistance(50.0f);
    f.view.OnMouseWheel(120, 0); // outside camera mode the eye comes nearer
    EXPECT_FLOAT_EQ(f.view.GetDistance(), 30.0f);
    f.view.OnKeyDown(VIEW_KEY_DOWN, 0);
    EXPECT_FLOAT_EQ(f.view.GetDistance(), 36.0f);

    f.view.OnCommand(32903);
    ASSERT_EQ(f.view.GetLookCamera(), pCamera);
    f.view.OnMouseWheel(120, 0);
    f.view.OnKeyDown(VIEW_KEY_UP, 0);
    EXPECT_FLOAT_EQ(pCamera->GetZoom(), 1.0f) << "without the flag the camera keeps its zoom";

    f.view.OnCommand(33822);
    struct
    {
        const char* pszInput;
        float fFactor;
    } const aCases[] = {
        {"wheel forward", 1.1f}, {"wheel back", 0.95f}, {"down", 1.1f}, {"up", 0.95f}};
    float fZoom = 1.0f;
    for (const auto& c : aCases)
    {
        const std::string strInput = c.pszInput;
        if (strInput == "wheel forward")
            f.view.OnMouseWheel(120, 0);
        else if (strInput == "wheel back")
            f.view.OnMouseWheel(-120, 0);
        else
            f.view.OnKeyDown(strInput == "up" ? VIEW_KEY_UP : VIEW_KEY_DOWN, 0);
        fZoom *= c.fFactor;
        EXPECT_FLOAT_EQ(pCamera->GetZoom(), fZoom) << c.pszInput;
    }
    EXPECT_FLOAT_EQ(f.view.GetDistance(), 36.0f);
}

// A left drag orbits the eye; looking through a camera it turns that camera instead, by the same
// whole-degree steps (vertical drag: RotationY up as the elevation would go down; horizontal:
// RotationZ with the azimuth), and only while the mouse may operate the camera (33822).
TEST(CameraSwitching, ALeftDragTurnsTheCameraLookedThroughWhenTheMouseMayOperateIt)
{
    SViewFixture f;
    CGLCamera* pCamera = f.AddCamera(0.0f);
    f.view.OnSize(620, 620); // thresholds of 2 pixels
    // One drag from (100, 100): up by 6 pixels (3 degrees), then left by 10 (5 degrees).
    auto drag = [&f]
    {
        f.view.OnLButtonDown(100, 100, 0);
        f.view.OnMouseMove(100, 94, VIEW_LBUTTON);
        f.view.OnMouseMove(90, 94, VIEW_LBUTTON);
        f.view.OnLButtonUp(90, 94, 0);
    };
    f.view.SetAngles(30.0f, 10.0f);
    drag();
    EXPECT_FLOAT_EQ(f.view.GetElevation(), 27.0f);
    EXPECT_FLOAT_EQ(f.view.GetAzimuth(), 15.0f);

    f.view.OnCommand(32903);
    ASSERT_EQ(f.view.GetLookCamera(), pCamera);
    const float fElevation = f.view.GetElevation(), fAzimuth = f.view.GetAzimuth();
    struct
    {
        bool bMouseOperates;
        float fRotationY, fRotationZ;
    } const aCases[] = {
        {false, 0.0f, 0.0f}, // the camera stays as it is
        {true, 3.0f, 5.0f},
        {true, 6.0f, 10.0f}, // a second drag goes on from there
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fRotationY);
        if (f.view.IsMouseOperatingCamera() != c.bMouseOperates)
            f.view.OnCommand(33822);
        drag();
        EXPECT_FLOAT_EQ(pCamera->GetRotationY(), c.fRotationY);
        EXPECT_FLOAT_EQ(pCamera->GetRotationZ(), c.fRotationZ);
        EXPECT_FLOAT_EQ(f.view.GetElevation(), fElevation) << "the eye does not orbit";
        EXPECT_FLOAT_EQ(f.view.GetAzimuth(), fAzimuth);
    }
}

// Outside camera view 33822 is disabled and, when sent all the same, changes nothing.
TEST(CameraSwitching, TheMouseOperatesCameraCommandDoesNothingOutsideCameraView)
{
    SViewFixture f;
    f.AddCamera(0.0f);
    ASSERT_FALSE(f.view.GetCommandState(33822).m_bEnabled);
    EXPECT_TRUE(f.view.OnCommand(33822));
    EXPECT_FALSE(f.view.IsMouseOperatingCamera());
    f.view.OnCommand(32903);
    EXPECT_TRUE(f.view.OnCommand(33822));
    EXPECT_TRUE(f.view.IsMouseOperatingCamera());
}

// A load that carries a camera of its own: a change gate puts the view on it, and a recover gate
// further on brings the view back to its orbit pose, though the camera stays on its load.
TEST(CameraSwitching, ARecoverGateReturnsTheViewFromACameraThatRidesOnItsOwnLoad)
{
    SViewFixture f;
    auto* pLoad = new CGLBox;
    f.doc.AddElement(pLoad, true);
    f.doc.SelectElement(pLoad);
    f.view.OnCommand(32902);
    auto* pCamera = dynamic_cast<CGLCamera*>(pLoad->GetSlotObject(1));
    ASSERT_NE(pCamera, nullptr);
    ASSERT_EQ(pCamera->GetOwnerName(), pLoad->m_strName);

    const auto Gate = [&f](int nMode)
    {
        auto* pGate = dynamic_cast<CGLCameraGate*>(
            f.doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_"));
        pGate->m_nMode = nMode;
        pGate->SetSwitchCameraOnNormal(1);
        return pGate;
    };
    CGLCameraGate* pChange = Gate(CGLCameraGate::MODE_CHANGE);
    CGLCameraGate* pRecover = Gate(CGLCameraGate::MODE_RECOVER);
    ASSERT_NE(pChange, nullptr);
    ASSERT_NE(pRecover, nullptr);

    f.view.SetDistance(44.0f);
    pChange->AddBox(pLoad);
    ASSERT_EQ(f.view.GetLookCamera(), pCamera);

    pRecover->AddBox(pLoad);
    EXPECT_EQ(f.view.GetLookCamera(), nullptr);
    EXPECT_FLOAT_EQ(f.view.GetDistance(), 44.0f);
    EXPECT_EQ(pCamera->m_pParentDevice, pLoad);
    EXPECT_EQ(pLoad->GetSlotObject(1), pCamera);
}

// A load passing an add gate that switches views: with no transition time the view looks through
// the gate's camera from that moment; with 3 s it blends there over 3 s of the simulated clock.
TEST(CameraSwitching, AnAddGateSwitchesTheViewAtOnceOrOverItsTransitionTime)
{
    for (float fSeconds : {0.0f, 3.0f})
    {
        SViewFixture f;
        auto* pGate = dynamic_cast<CGLCameraGate*>(
            f.doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_"));
        ASSERT_NE(pGate, nullptr);
        auto* pCamera = dynamic_cast<CGLCamera*>(pGate->GetSlotObject(1));
        ASSERT_NE(pCamera, nullptr);
        pGate->SetSwitchCameraOnNormal(1);
        pGate->SetTransitionTime(fSeconds);
        auto* pLoad = new CGLBox;
        f.doc.AddElement(pLoad, true);

        // The camera looks level along its X axis: distance 20, elevation 0.
        f.view.SetDistance(30.0f);
        f.view.SetAngles(90.0f, 0.0f);
        const CDateTime now = f.doc.GetSimulationTime();
        pGate->AddBox(pLoad);
        ASSERT_EQ(pLoad->GetSlotObject(1), pCamera) << fSeconds;
        if (fSeconds == 0.0f)
        {
            EXPECT_EQ(f.view.GetLookCamera(), pCamera);
            EXPECT_FALSE(f.view.IsTransitionRunning());
            continue;
        }
        EXPECT_EQ(f.view.GetLookCamera(), nullptr);
        f.view.PlayViewPointSchedule(now + CDateTimeSpan(1.5 / 86400.0), f.doc.GetStartDate());
        EXPECT_NEAR(f.view.GetDistance(), 25.0f, 1e-3);
        EXPECT_NEAR(f.view.GetElevation(), 45.0f, 1e-3);
        EXPECT_EQ(f.view.GetLookCamera(), nullptr);
        f.view.PlayViewPointSchedule(now + CDateTimeSpan(3.0 / 86400.0), f.doc.GetStartDate());
        EXPECT_EQ(f.view.GetLookCamera(), pCamera);
        EXPECT_FALSE(f.view.IsTransitionRunning());
    }
}

// A gate taking its camera back with a transition time blends the view from where the camera was
// when the gate stored its pose to the orbit pose from before the camera, or, under automatic
// control with a schedule, to the viewpoint the schedule holds when the blend ends.
TEST(CameraSwitching, TakingTheCameraBackBlendsToTheOrbitPoseOrTheScheduledViewpoint)
{
    for (bool bAuto : {false, true})
    {
        SViewFixture f;
        CGLCamera* pCamera = f.AddCamera(0.0f); // eye at the origin, 20 m along X, azimuth -90
        f.view.SetDistance(30.0f);
        f.view.SetAngles(90.0f, 0.0f);
        const CDateTime now = f.doc.GetSimulationTime();
        CViewPoint held = Point(50.0f, 30.0f, 0); // held from now on
        held.m_StartTime = now;
        f.view.AddViewPoint(held);
        if (bAuto)
            f.view.OnCommand(33273);
        const int nPriority = bAuto ? -2 : 0;
        f.view.SwitchCameraView(pCamera, true, nPriority, 0.0);
        ASSERT_EQ(f.view.GetLookCamera(), pCamera) << bAuto;

        pCamera->StorePose();
        f.view.SwitchToCamera(pCamera, nPriority, 2.0);
        ASSERT_TRUE(f.view.IsTransitionRunning()) << bAuto;
        EXPECT_EQ(f.view.GetSwitchPriority(), 0) << bAuto;

        // Half-way: the average of the camera's pose and where the blend goes.
        const float fEndDistance = bAuto ? 50.0f : 30.0f;
        const float fEndElevation = bAuto ? 0.0f : 90.0f;
        const float fEndAzimuth = bAuto ? 30.0f : 0.0f;
        f.view.PlayViewPointSchedule(now + CDateTimeSpan(1.0 / 86400.0), f.doc.GetStartDate());
        EXPECT_EQ(f.view.GetLookCamera(), nullptr) << bAuto;
        EXPECT_NEAR(f.view.GetDistance(), (20.0f + fEndDistance) / 2, 1e-3) << bAuto;
        EXPECT_NEAR(f.view.GetElevation(), fEndElevation / 2, 1e-3) << bAuto;
        EXPECT_NEAR(f.view.GetAzimuth(), (-90.0f + fEndAzimuth) / 2, 1e-3) << bAuto;

        f.view.PlayViewPointSchedule(now + CDateTimeSpan(2.0 / 86400.0), f.doc.GetStartDate());
        EXPECT_FALSE(f.view.IsTransitionRunning()) << bAuto;
        EXPECT_FLOAT_EQ(f.view.GetDistance(), fEndDistance) << bAuto;
        EXPECT_FLOAT_EQ(f.view.GetElevation(), fEndElevation) << bAuto;
        EXPECT_FLOAT_EQ(f.view.GetAzimuth(), fEndAzimuth) << bAuto;
    }
}

// Under automatic viewpoint control a gate's switch with 2 s of transition holds the view: the
// blend takes the 2 s, the view then looks through the gate's camera, and the schedule's held
// viewpoint does not take the view back until the gate returns it.
TEST(CameraSwitching, AGateSwitchUnderAutomaticControlBlendsForItsTimeAndHoldsTheView)
{
    SViewFixture f;
    auto* pGate =
        dynamic_cast<CGLCameraGate*>(f.doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_"));
    ASSERT_NE(pGate, nullptr);
    auto* pCamera = dynamic_cast<CGLCamera*>(pGate->GetSlotObject(1));
    ASSERT_NE(pCamera, nullptr);
    pGate->SetSwitchCameraOnAutoView(1);
    pGate->SetTransitionTime(2.0f);
    auto* pLoad = new CGLBox;
    f.doc.AddElement(pLoad, true);

    const CDateTime now = f.doc.GetSimulationTime();
    CViewPoint held = Point(50.0f, 30.0f, 0); // the schedule holds this one from now on
    held.m_StartTime = now;
    f.view.AddViewPoint(held);
    f.view.OnCommand(33273);
    f.view.PlayViewPointSchedule(now, f.doc.GetStartDate());
    ASSERT_FLOAT_EQ(f.view.GetDistance(), 50.0f);
    f.view.SetAngles(90.0f, 0.0f);

    pGate->AddBox(pLoad);
    ASSERT_TRUE(f.view.IsTransitionRunning());
    EXPECT_EQ(f.view.GetSwitchPriority(), -2);
    f.view.PlayViewPointSchedule(now + CDateTimeSpan(1.0 / 86400.0), f.doc.GetStartDate());
    EXPECT_TRUE(f.view.IsTransitionRunning());
    EXPECT_NEAR(f.view.GetDistance(), 35.0f, 1e-3) << "half-way from 50 m to the camera's 20 m";
    EXPECT_NEAR(f.view.GetElevation(), 45.0f, 1e-3);
    for (int nSeconds : {2, 5})
    {
        f.view.PlayViewPointSchedule(now + CDateTimeSpan(nSeconds / 86400.0), f.doc.GetStartDate());
        EXPECT_FALSE(f.view.IsTransitionRunning()) << nSeconds;
        EXPECT_EQ(f.view.GetLookCamera(), pCamera) << nSeconds;
        EXPECT_EQ(f.view.GetSwitchPriority(), -2) << nSeconds;
    }
}

// Outside camera mode the camera cycling takes the next camera's pose and near plane without
// looking through it. A view that has followed no camera counts as at camera 1, so the first
// press goes to camera 2; the minimum distance comes down to a nearer camera's distance only.
TEST(CameraSwitching, CyclingOutsideCameraModeTakesTheNextCamerasPoseAndNearPlane)
{
    SViewFixture f;
    std::vector<CGLCamera*> cameras = {f.AddCamera(0.0f), f.AddCamera(5.0f), f.AddCamera(9.0f)};
    cameras[1]->SetViewDistance(12.0f);
    cameras[1]->SetNearClipRatio(0.05f);
    cameras[1]->SetNearClipConst(0.4f);
    cameras[1]->SetMinClipDistance(0.3f);
    cameras[2]->SetViewDistance(8.0f);
    f.view.GetNavigation().m_fMinDistance = 10.0f;

    struct
    {
        int nNumber;
        float fDistance, fTargetX, fMinDistance, fNearFactor, fNearOffset, fMinNearClip;
    } const aPresses[] = {
        {2, 12.0f, 17.0f, 10.0f, 0.05f, 0.4f, 0.3f}, // 12 m is beyond the minimum: it stays
        {3, 8.0f, 17.0f, 8.0f, 0.0f, 0.2f, 0.2f},
        {1, 20.0f, 20.0f, 8.0f, 0.0f, 0.2f, 0.2f}, // round to the first
    };
    for (const auto& c : aPresses)
    {
        SCOPED_TRACE(c.nNumber);
        ASSERT_TRUE(f.view.OnCommand(33825));
        EXPECT_EQ(f.view.GetCameraNumber(), c.nNumber);
        EXPECT_EQ(f.view.GetLookCamera(), nullptr);
        EXPECT_FLOAT_EQ(f.view.GetDistance(), c.fDistance);
        EXPECT_NEAR(f.view.GetTargetCopy()[0], c.fTargetX, 1e-4);
        EXPECT_NEAR(f.view.GetElevation(), 0.0f, 1e-4);
        EXPECT_NEAR(f.view.GetAzimuth(), -90.0f, 1e-4);
        const SNavigationParameters& nav = f.view.GetNavigation();
        EXPECT_FLOAT_EQ(nav.m_fMinDistance, c.fMinDistance);
        EXPECT_FLOAT_EQ(nav.m_fNearFactor, c.fNearFactor);
        EXPECT_FLOAT_EQ(nav.m_fNearOffset, c.fNearOffset);
        EXPECT_FLOAT_EQ(nav.m_fMinNearClip, c.fMinNearClip);
    }
}

// A schedule stored with the command 32889, one viewpoint in orbit and one through a camera, is
// saved with the model together with the automatic control. Read back, it plays on the frames of
// a run only while that control is on and the run goes, and looks through the read model's camera.
TEST(ViewPointSchedule, AScheduleSavedWithTheModelPlaysOnTheRunsFramesUnderAutomaticControl)
{
    std::vector<std::uint8_t> bytes;
    {
        SViewFixture f;
        f.AddCamera(5.0f);
        f.doc.ResetClock();
        f.view.SetDistance(40.0f);
        ASSERT_TRUE(f.view.OnCommand(32889)); // held from the run's start
        StartFixedStepRun(f.doc, 5.0, 1.0);
        for (int i = 0; i < 4; ++i)
            f.doc.SimulationStep();
        f.view.OnCommand(32903);
        ASSERT_NE(f.view.GetLookCamera(), nullptr);
        ASSERT_TRUE(f.view.OnCommand(32889)); // from 20 s, through the camera
        f.view.OnCommand(32903);
        f.doc.OnSimulationStartStop();
        f.view.SetDistance(99.0f);
        f.view.OnCommand(33273);
        CArchive out;
        f.doc.WriteModel(out);
        bytes = out.GetBuffer();
    }

    SViewFixture g;
    CArchive in(bytes);
    ASSERT_TRUE(g.doc.ReadModel(in));
    g.doc.RestoreStoredViews();
    int nNumber = 0;
    CGLElement* pCamera = g.doc.FindNextCamera(1, nNumber);
    ASSERT_NE(pCamera, nullptr);
    ASSERT_TRUE(g.view.IsAutoViewPoint());
    ASSERT_EQ(g.view.GetViewPoints().size(), 2u);
    EXPECT_EQ(g.view.GetViewPoints().front().m_pCamera, pCamera);
    EXPECT_EQ(g.view.GetViewPoints().back().m_bHasEnd, 1);
    EXPECT_FLOAT_EQ(g.view.GetDistance(), 99.0f);

    g.doc.ResetClock();
    g.view.RenderScene(1);
    EXPECT_FLOAT_EQ(g.view.GetDistance(), 99.0f) << "no run: the schedule waits";
    StartFixedStepRun(g.doc, 5.0, 1.0);
    g.view.OnCommand(33273);
    g.doc.SimulationStep(); // 5 s
    g.view.RenderScene(1);
    EXPECT_FLOAT_EQ(g.view.GetDistance(), 99.0f) << "automatic control off";
    g.view.OnCommand(33273);
    g.view.RenderScene(1);
    EXPECT_FLOAT_EQ(g.view.GetDistance(), 40.0f);
    EXPECT_EQ(g.view.GetLookCamera(), nullptr);
    for (int i = 0; i < 4; ++i)
        g.doc.SimulationStep(); // 25 s
    g.view.RenderScene(1);
    EXPECT_EQ(g.view.GetLookCamera(), pCamera);
    EXPECT_EQ(g.view.GetCameraNumber(), nNumber);
}

// The viewpoint time editor stays open beside the view. A camera deleted meanwhile leaves the
// editor's rows of that camera with its pose and without the camera: going to such a row or
// handing the list back gives the view that pose, not the camera that is gone.
TEST(CameraSwitching, ACameraDeletedWhileTheTimeEditorIsOpenLeavesItsRowsThePose)
{
    SViewFixture f;
    CGLCamera* pCamera = f.AddCamera(5.0f); // 20 m ahead of its eye
    f.view.OnCommand(32903);
    ASSERT_TRUE(f.view.OnCommand(32889));
    f.view.OnCommand(32903);
    f.view.SetDistance(99.0f);
    ASSERT_TRUE(f.view.OnCommand(33271));
    ASSERT_NE(f.window.m_pEditor, nullptr);
    CViewPointTimeEditor& editor = *f.window.m_pEditor;
    ASSERT_EQ(editor.GetRow(0).m_nCamera, 1);

    f.doc.RemoveElement(pCamera, 1);
    EXPECT_TRUE(f.view.GetViewPoints().empty());
    editor.GoTo(0);
    EXPECT_EQ(f.view.GetLookCamera(), nullptr);
    EXPECT_FLOAT_EQ(f.view.GetDistance(), 20.0f);
    f.view.SetDistance(99.0f);
    std::string strError;
    ASSERT_TRUE(editor.Ok(strError)) << strError;
    ASSERT_EQ(f.view.GetViewPoints().size(), 1u);
    EXPECT_EQ(f.view.GetViewPoints().front().m_pCamera, nullptr);
    EXPECT_FLOAT_EQ(f.view.GetViewPoints().front().m_fDistance, 20.0f);
}
