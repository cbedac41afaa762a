#include "control/jobs/GLJobManager.h"
#include "document/QoremuDoc.h"
#include "elements/EditLocation.h"
#include "elements/ElementUnits.h"
#include "elements/GL3DDimension.h"
#include "elements/GL3DText.h"
#include "elements/GLElement.h"
#include "platform/DesktopOpen.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/QuietViewWindow.h"
#include "views/QoremuView.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A window whose navigation dialog keeps what it was shown and answers from a list (Cancel when
// the list is empty).
class CNavigationWindow : public CQuietViewWindow
{
public:
    CNavigationWindow() : CQuietViewWindow(false) {}
    bool EditNavigation(SNavigationParameters& params, const std::string& strUnit) override
    {
        m_Shown.push_back(params);
        m_Units.push_back(strUnit);
        if (m_Answers.empty())
            return false;
        params = m_Answers.front();
        m_Answers.pop_front();
        return true;
    }

    std::vector<SNavigationParameters> m_Shown;
    std::vector<std::string> m_Units;
    std::deque<SNavigationParameters> m_Answers;
};

} // namespace

TEST(CQoremuView, ProjectionForDistanceFollowsWindowWidthAndFloorExtent)
{
    struct
    {
        int nWidth, nHeight;
        double dExtentX, dExtentZ, dDistance;
        double dAspect, dNear, dFar;
    } const aCases[] = {
        {600, 400, 20.0, 20.0, 25.0, 1.5, 3.75, 135.0},
        {800, 0, 20.0, 20.0, 10.0, 1.0, 1.5, 120.0}, // height 0: aspect 1
        {1152, 864, 100.0, 60.0, 2.0, 4.0 / 3.0, 0.3, 142.0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nWidth);
        const SProjection proj = CQoremuView::ProjectionForDistance(c.nWidth, c.nHeight, c.dExtentX,
                                                                    c.dExtentZ, c.dDistance);
        EXPECT_DOUBLE_EQ(proj.m_dAspect, c.dAspect);
        EXPECT_DOUBLE_EQ(proj.m_dNear, c.dNear);
        EXPECT_DOUBLE_EQ(proj.m_dFar, c.dFar);
        EXPECT_NEAR(proj.m_dFovy, 360.0 / kPi * std::atan(c.nWidth * 0.234375 / 600.0), 1e-12);
    }
    // Wider windows see more vertically as well.
    EXPECT_LT(CQoremuView::VerticalFieldOfView(400), CQoremuView::VerticalFieldOfView(1200));
    EXPECT_NEAR(CQoremuView::VerticalFieldOfView(2560), 90.0, 0.01); // atan(1) at 2560 px
}

TEST(CQoremuView, EyeFromOrbitForTheSixProjections)
{
    struct
    {
        float fElevation, fAzimuth;
        double adEye[3];
    } const aCases[] = {
        {0, 0, {0, 0, 10}},    {0, 180, {0, 0, -10}}, {90, 0, {0, 10, 0}},
        {-90, 0, {0, -10, 0}}, {0, -90, {-10, 0, 0}}, {0, 90, {10, 0, 0}},
    };
    const float afTarget[3] = {1.0f, 2.0f, 3.0f};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fAzimuth + 1000 * c.fElevation);
        double adEye[3], adUp[3];
        CQoremuView::EyeFromOrbit(afTarget, 10.0, c.fElevation, c.fAzimuth, adEye, adUp);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(adEye[i], afTarget[i] + c.adEye[i], 1e-9);
        // The up vector is a unit vector at right angles to the line of sight.
        const double adLook[3] = {adEye[0] - afTarget[0], adEye[1] - afTarget[1],
                                  adEye[2] - afTarget[2]};
        EXPECT_NEAR(adUp[0] * adLook[0] + adUp[1] * adLook[1] + adUp[2] * adLook[2], 0.0, 1e-9);
        EXPECT_NEAR(std::hypot(adUp[0], adUp[1], adUp[2]), 1.0, 1e-12);
    }
}

// Fit all (32886) over the document's top-level elements: W and D truncate to whole metres, the
// distance is the larger extent / tan 45 + 5.
TEST(CQoremuView, FitAllTakesTheTopLevelPositionsAndTheLargerExtent)
{
    struct
    {
        std::vector<std::pair<float, float>> xy;
        float fAzimuth;
        float fTargetX, fTargetZ;
        float fDistance;
    } const aCases[] = {
        {{{3.0f, 4.0f}}, 0.0f, 3.0f, 4.0f, 5.0f},                             // one element: 5
        {{{0.0f, 0.0f}, {20.0f, 10.0f}}, 0.0f, 10.0f, 5.0f, 20.0f + 5.0f},    // wide: W = 20
        {{{0.0f, 0.0f}, {10.0f, 30.0f}}, 0.0f, 5.0f, 15.0f, 30.0f + 5.0f},    // deep: D = 30
        {{{-10.0f, 0.0f}, {10.0f, 40.0f}}, 90.0f, 0.0f, 20.0f, 80.0f + 5.0f}, // 2 D sin 90
        {{{0.0f, 0.0f}, {0.9f, 0.9f}}, 30.0f, 0.45f, 0.45f, 5.0f}, // extents truncate to 0
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fDistance);
        CQoremuDoc doc;
        CQoremuView view(&doc);
        for (const auto& [x, y] : c.xy)
        {
            auto* p = new CGLElement;
            p->SetPositionXY(x, y);
            doc.AddElement(p, true);
        }
        // A part and a held element stand at their holder's coordinates: they do not count.
        CGLElement* pHolder = doc.GetElements().front();
        auto* pPart = new CGLElement;
        pPart->SetPositionXY(-50.0f, -50.0f);
        doc.AddElement(pPart, true);
        pPart->SetParentDevice(pHolder);
        auto* pHeld = new CGLElement;
        pHeld->SetPositionXY(60.0f, 60.0f);
        doc.AddElement(pHeld, true);
        pHeld->SetAttached(1);
        view.SetAngles(90.0f, c.fAzimuth);
        ASSERT_TRUE(view.OnCommand(32886));
        EXPECT_FLOAT_EQ(view.GetTargetCopy()[0], c.fTargetX);
        EXPECT_FLOAT_EQ(view.GetTargetCopy()[2], c.fTargetZ);
        EXPECT_NEAR(view.GetDistance(), c.fDistance, 1e-4);
    }
    // An empty document changes nothing.
    CQoremuDoc doc;
    CQoremuView view(&doc);
    view.SetDistance(99.0f);
    view.SetTargetCopy(7.0f, 7.0f, 7.0f);
    ASSERT_TRUE(view.OnCommand(32886));
    EXPECT_FLOAT_EQ(view.GetDistance(), 99.0f);
    EXPECT_FLOAT_EQ(view.GetTargetCopy()[0], 7.0f);
}

TEST(CQoremuView, WheelAndArrowZoomRespectTheirLimits)
{
    CQoremuView view;
    view.SetDistance(10.0f);
    view.OnMouseWheel(120, 0);
    EXPECT_FLOAT_EQ(view.GetDistance(), 6.0f); // x 0.6 forward
    view.OnMouseWheel(-120, 0);
    EXPECT_FLOAT_EQ(view.GetDistance(), 6.0f * 1.4f); // x 1.4 backward
    view.OnMouseWheel(50, 0);                         // below the threshold
    EXPECT_FLOAT_EQ(view.GetDistance(), 6.0f * 1.4f);

    view.SetDistance(view.GetNavigation().m_fMinDistance);
    view.OnMouseWheel(120, 0); // at the minimum: nothing
    EXPECT_FLOAT_EQ(view.GetDistance(), view.GetNavigation().m_fMinDistance);
    view.SetDistance(500.0f);
    view.OnMouseWheel(-120, 0); // at 500: nothing
    EXPECT_FLOAT_EQ(view.GetDistance(), 500.0f);

    view.SetDistance(10.0f);
    view.OnKeyDown(VIEW_KEY_UP);
    EXPECT_FLOAT_EQ(view.GetDistance(), 8.0f);
    view.OnKeyDown(VIEW_KEY_DOWN);
    EXPECT_FLOAT_EQ(view.GetDistance(), 9.6f);
}

namespace
{
// A window that counts the redraws it is asked for and may stand in full-screen display.
class CKeyCountingWindow : public CQuietViewWindow
{
public:
    using CQuietViewWindow::CQuietViewWindow;
    void RequestRedraw() override { ++m_nRedraws; }
    bool IsFullScreen() const override { return m_bFullScreen; }
    int m_nRedraws = 0;
    bool m_bFullScreen = false;
};
} // namespace

// Space and Q only redraw, the keypad plus only in full-screen display, a key the view has no
// use for not at all; Enter starts and stops the run only in full-screen display, F4 always.
TEST(CQoremuView, KeysRedrawOnlyWhereTheyMayChangeThePictureAndEnterRunsInFullScreen)
{
    CQoremuDoc doc;
    CQoremuView view(&doc);
    CKeyCountingWindow window(false); // no context behind it: the redraws are only counted
    view.SetWindow(&window);
    struct
    {
        EViewKey key;
        bool bFullScreen;
        int nRedraws;
    } const aCases[] = {
        {VIEW_KEY_SPACE, false, 1}, {VIEW_KEY_Q, false, 1},      {VIEW_KEY_ADD, false, 0},
        {VIEW_KEY_ADD, true, 1},    {VIEW_KEY_LEFT, false, 0},   {VIEW_KEY_RIGHT, false, 0},
        {VIEW_KEY_OTHER, false, 0}, {VIEW_KEY_OTHER, true, 0},   {VIEW_KEY_DELETE, false, 1},
        {VIEW_KEY_UP, false, 1},    {VIEW_KEY_RETURN, false, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.key << (c.bFullScreen ? " full screen" : ""));
        window.m_bFullScreen = c.bFullScreen;
        window.m_nRedraws = 0;
        view.OnKeyDown(c.key);
        EXPECT_EQ(window.m_nRedraws, c.nRedraws);
    }
    EXPECT_FALSE(doc.IsRunning()) << "Enter outside full-screen display";
    window.m_bFullScreen = true;
    view.OnKeyDown(VIEW_KEY_RETURN);
    EXPECT_TRUE(doc.IsRunning());
    view.OnKeyDown(VIEW_KEY_RETURN);
    EXPECT_FALSE(doc.IsRunning());
    window.m_bFullScreen = false;
    view.OnKeyDown(VIEW_KEY_F4);
    EXPECT_TRUE(doc.IsRunning());
    view.OnKeyDown(VIEW_KEY_F4);
    EXPECT_FALSE(doc.IsRunning());
    view.SetWindow(nullptr);
}

TEST(CQoremuView, OrbitStepsAreWholeDegreesAboveTheThreshold)
{
    CQoremuView view;
    view.OnSize(620, 620); // thresholds 2 pixels
    view.SetAngles(30.0f, 0.0f);
    struct
    {
        int dx, dy;
        float fElevation, fAzimuth;
    } const aCases[] = {
        {0, 2, 30.0f, 0.0f},  // not beyond the threshold
        {0, 3, 29.0f, 0.0f},  // 3 div 2 = 1 degree
        {0, -9, 34.0f, 0.0f}, // 9 div 2 = 4
        {7, 0, 30.0f, 3.0f},  {-4, 5, 28.0f, -2.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.dx * 100 + c.dy);
        view.SetAngles(30.0f, 0.0f);
        view.OrbitStep(c.dx, c.dy);
        EXPECT_FLOAT_EQ(view.GetElevation(), c.fElevation);
        EXPECT_FLOAT_EQ(view.GetAzimuth(), c.fAzimuth);
    }

    // A narrower window has no threshold: a left drag pixel by pixel gives 0 degrees each time,
    // and each step moves the press point, so the pixels never add up to a turn.
    view.OnSize(300, 300);
    view.SetAngles(30.0f, 0.0f);
    view.OnLButtonDown(50, 50, 0);
    for (int i = 1; i <= 4; ++i)
        view.OnMouseMove(50 + i, 50 + i, VIEW_LBUTTON);
    EXPECT_FLOAT_EQ(view.GetElevation(), 30.0f);
    EXPECT_FLOAT_EQ(view.GetAzimuth(), 0.0f);
    view.OnMouseMove(56, 57, VIEW_LBUTTON); // 2 and 3 pixels on: one degree each way
    EXPECT_FLOAT_EQ(view.GetElevation(), 31.0f);
    EXPECT_FLOAT_EQ(view.GetAzimuth(), -1.0f);
    view.OnLButtonUp(56, 57, 0);
}

// A drag with both the left and the right button down zooms a tenth of a wheel notch per move:
// x 0.96 when the larger part of the move goes right or up, x 1.04 otherwise.
TEST(CQoremuView, ADragWithBothButtonsZoomsByATenthOfANotch)
{
    CQoremuView view;
    CQuietViewWindow window(false);
    view.SetWindow(&window);
    view.OnSize(300, 300);
    view.SetDistance(10.0f);
    view.OnLButtonDown(100, 100, VIEW_LBUTTON);
    view.OnRButtonDown(100, 100, VIEW_LBUTTON | VIEW_RBUTTON);
    struct
    {
        int x, y;
        float fFactor;
    } const aMoves[] = {
        {105, 100, 0.96f}, // right
        {105, 94, 0.96f},  // up
        {101, 95, 1.04f},  // left, more than up
        {106, 97, 0.96f},  // right, more than down
        {108, 101, 1.04f}, // down, more than right
    };
    float fExpected = 10.0f;
    for (const auto& m : aMoves)
    {
        SCOPED_TRACE(testing::Message() << m.x << "," << m.y);
        view.OnMouseMove(m.x, m.y, VIEW_LBUTTON | VIEW_RBUTTON);
        fExpected *= m.fFactor;
        EXPECT_NEAR(view.GetDistance(), fExpected, 1e-4f);
        EXPECT_FLOAT_EQ(view.GetElevation(), 90.0f) << "no orbit";
    }
    view.OnRButtonUp(108, 101, VIEW_LBUTTON);
    view.OnLButtonUp(108, 101, 0);
    view.SetWindow(nullptr);
}

TEST(CQoremuView, ProjectionCommandsSetAnglesAndOrthographicToggleRestoresThem)
{
    CQoremuView view;
    struct
    {
        unsigned nCommand;
        int nKind;
        float fElevation, fAzimuth;
    } const aCases[] = {
        {33294, 0, 0, 0},   {33295, 1, 0, 180}, {33296, 2, 90, 0},
        {33298, 3, -90, 0}, {33300, 4, 0, -90}, {33299, 5, 0, 90},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCommand);
        EXPECT_TRUE(view.OnCommand(c.nCommand));
        EXPECT_EQ(view.GetProjectionKind(), c.nKind);
        EXPECT_FLOAT_EQ(view.GetElevation(), c.fElevation);
        EXPECT_FLOAT_EQ(view.GetAzimuth(), c.fAzimuth);
        EXPECT_EQ(view.GetCommandState(c.nCommand).m_nCheck, 1);
    }
    // Right view, orthographic on, angles changed, orthographic off: back at azimuth 90.
    view.OnCommand(32878);
    EXPECT_TRUE(view.IsOrthographic());
    view.SetAngles(12.0f, 34.0f);
    view.OnCommand(32878);
    EXPECT_FALSE(view.IsOrthographic());
    EXPECT_FLOAT_EQ(view.GetAzimuth(), 90.0f);
    EXPECT_FLOAT_EQ(view.GetElevation(), 0.0f);
    EXPECT_FALSE(view.OnCommand(12345));
    EXPECT_FALSE(view.GetCommandState(12345).m_bHandled);
}

// The next (32890) and previous (32891) commands step through the view's viewpoints, newest at
// the head: next starts at the oldest, previous at the newest, and each stays at its end.
TEST(CQoremuView, ViewPointListStopsAtItsEnds)
{
    CQoremuView view;
    CQuietViewWindow window(false); // the commands' redraws are only asked for
    view.SetWindow(&window);
    EXPECT_FALSE(view.GetCommandState(32890).m_bEnabled);
    EXPECT_FALSE(view.GetCommandState(32891).m_bEnabled);
    view.SetDistance(7.0f);
    ASSERT_TRUE(view.OnCommand(32890)); // an empty list: nothing
    EXPECT_FLOAT_EQ(view.GetDistance(), 7.0f);

    // A single entry: next stays enabled on it, previous never is.
    CViewPoint only;
    only.m_fDistance = 15.0f;
    only.m_fTargetX = 3.0f;
    only.m_fElevation = 40.0f;
    only.m_fAzimuth = 20.0f;
    view.AddViewPoint(only);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(view.GetCommandState(32890).m_bEnabled);
        ASSERT_TRUE(view.OnCommand(32890));
        EXPECT_FALSE(view.GetCommandState(32891).m_bEnabled);
    }
    EXPECT_FLOAT_EQ(view.GetDistance(), 15.0f);
    EXPECT_FLOAT_EQ(view.GetTargetCopy()[0], 3.0f); // the target into the target copy at once
    EXPECT_FLOAT_EQ(view.GetElevation(), 40.0f);
    EXPECT_FLOAT_EQ(view.GetAzimuth(), 20.0f);
    ASSERT_TRUE(view.OnCommand(32895));
    EXPECT_FALSE(view.GetCommandState(32895).m_bEnabled);

    CViewPoint oldest, middle, newest;
    oldest.m_fDistance = 10.0f;
    middle.m_fDistance = 20.0f;
    newest.m_fDistance = 30.0f;
    view.AddViewPoint(oldest);
    view.AddViewPoint(middle);
    view.AddViewPoint(newest);

    const float afNext[] = {10.0f, 20.0f, 30.0f,
                            30.0f}; // from the oldest to the newest, then stays
    for (float f : afNext)
    {
        ASSERT_TRUE(view.OnCommand(32890));
        EXPECT_FLOAT_EQ(view.GetDistance(), f);
    }
    EXPECT_FALSE(view.GetCommandState(32890).m_bEnabled);
    EXPECT_TRUE(view.GetCommandState(32891).m_bEnabled);
    const float afPrevious[] = {20.0f, 10.0f, 10.0f};
    for (float f : afPrevious)
    {
        ASSERT_TRUE(view.OnCommand(32891));
        EXPECT_FLOAT_EQ(view.GetDistance(), f);
    }
    EXPECT_FALSE(view.GetCommandState(32891).m_bEnabled);
}

TEST(CQoremuView, NavigationDialogShowsAndTakesLengthsInTheDocumentsUnit)
{
    CScopedMessageRecorder recorder;
    struct
    {
        int nUnit;
        float fPerMeter;
    } const aUnits[] = {{0, 1000.0f}, {1, 100.0f}, {2, 1.0f}};
    for (const auto& u : aUnits)
    {
        SCOPED_TRACE(u.nUnit);
        recorder.Clear();
        CQoremuDoc doc;
        doc.SetUnits(u.nUnit, 0, 0);
        CQoremuView view(&doc);
        CNavigationWindow window;
        view.SetWindow(&window);

        // The first answer's minimum distance (0.05 m) is refused and the dialog shows again
        // with the distance from before; the second is cancelled and keeps what was taken.
        SNavigationParameters answer;
        answer.m_fStepX = 0.5f;
        answer.m_fNearFactor = 0.25f;
        answer.m_fMinDistance = 0.05f * u.fPerMeter;
        answer.m_fMinNearClip = 0.4f * u.fPerMeter;
        answer.m_fNearOffset = 1.5f * u.fPerMeter;
        window.m_Answers.push_back(answer);
        ASSERT_TRUE(view.OnCommand(32911));

        ASSERT_EQ(window.m_Shown.size(), 2u);
        EXPECT_EQ(window.m_Units[0], GetLengthUnitName(u.nUnit));
        const SNavigationParameters& first = window.m_Shown[0];
        EXPECT_FLOAT_EQ(first.m_fMinDistance, 2.0f * u.fPerMeter);
        EXPECT_FLOAT_EQ(first.m_fMinNearClip, 0.3f * u.fPerMeter);
        EXPECT_FLOAT_EQ(first.m_fStepX, 0.05f); // rates as they are
        EXPECT_FLOAT_EQ(first.m_fNearFactor, 0.15f);
        const SNavigationParameters& second = window.m_Shown[1];
        EXPECT_FLOAT_EQ(second.m_fMinDistance, 2.0f * u.fPerMeter);
        EXPECT_FLOAT_EQ(second.m_fMinNearClip, 0.4f * u.fPerMeter);
        EXPECT_FLOAT_EQ(second.m_fNearOffset, 1.5f * u.fPerMeter);
        ASSERT_EQ(recorder.GetCount(), 1u);

        const SNavigationParameters& nav = view.GetNavigation();
        EXPECT_FLOAT_EQ(nav.m_fMinDistance, 2.0f);
        EXPECT_FLOAT_EQ(nav.m_fMinNearClip, 0.4f);
        EXPECT_FLOAT_EQ(nav.m_fNearOffset, 1.5f);
        EXPECT_FLOAT_EQ(nav.m_fStepX, 0.5f);
        EXPECT_FLOAT_EQ(nav.m_fNearFactor, 0.25f);
    }
}

namespace
{
int g_nOpenedByView = 0;
int CountOpen(const std::string&)
{
    ++g_nOpenedByView;
    return 0;
}
} // namespace

TEST(CQoremuView, LeftDoubleClickOpensTheFileOfTheOnlySelectedTextBoard)
{
    const PFN_DESKTOP_OPENER pfnPrevious = SetDesktopOpener(&CountOpen);
    const std::string strFile = qpath::CreateTempFile("qoremu_board");
    CQoremuDoc doc;
    auto* pBoard = new CGL3DText;
    pBoard->SetExecuteFile(strFile, 1);
    doc.AddElement(pBoard, true);
    auto* pOther = new CGL3DText;
    pOther->SetExecuteFile(strFile, 1);
    doc.AddElement(pOther, true);
    CQoremuView view(&doc);

    g_nOpenedByView = 0;
    view.OnLButtonDblClk(0, 0, 0);
    EXPECT_EQ(g_nOpenedByView, 0) << "nothing selected";
    doc.SelectElement(pBoard);
    view.OnLButtonDblClk(0, 0, 0);
    EXPECT_EQ(g_nOpenedByView, 1);
    doc.SelectElement(pOther);
    view.OnLButtonDblClk(0, 0, 0);
    EXPECT_EQ(g_nOpenedByView, 1) << "two selected";
    std::remove(strFile.c_str());
    SetDesktopOpener(pfnPrevious);
}

namespace
{
std::vector<std::string> g_OpenedByView;
int g_nOpenAnswer = 0;
int RecordOpen(const std::string& strPath)
{
    g_OpenedByView.push_back(strPath);
    return g_nOpenAnswer;
}

// A document that keeps what its elements trace.
class CTracingDoc : public CQoremuDoc
{
public:
    using CQoremuDoc::TraceEvent;
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Traces.push_back({strText, nSeverity, nKind, pElement});
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    struct STrace
    {
        std::string strText;
        int nSeverity, nKind;
        const CGLElement* pElement;
    };
    std::vector<STrace> m_Traces;
};
} // namespace

// A double click on a job manager opens its first command file with the desktop's program;
// what keeps it from opening is traced with severity 1, kind 15.
TEST(CQoremuView, LeftDoubleClickOpensTheFirstCommandFileOfTheSelectedJobManager)
{
    const PFN_DESKTOP_OPENER pfnPrevious = SetDesktopOpener(&RecordOpen);
    const std::filesystem::path folder = qpath::CreateTempFolder("qoremu_view_jobs_");
    const std::string strJob = (folder / "Job1.dat").string();
    std::ofstream(strJob) << "MOVE\n";
    const std::string strProgram = (folder / "run.sh").string();
    std::ofstream(strProgram) << "#!/bin/sh\n";
    std::filesystem::permissions(strProgram, std::filesystem::perms::owner_all);
    CTracingDoc doc;
    auto* pManager = new CGLJobManager;
    doc.AddElement(pManager, true);
    CQoremuView view(&doc);
    doc.SelectElement(pManager);
    struct SCase
    {
        std::string strFile;
        int nOpenAnswer;
        bool bOpened;
        const char* pszTrace; // null: nothing traced
    } const aCases[] = {
        {strJob, 0, true, nullptr},
        {strJob, ENOMEM, true, "Out of memory!"},
        {(folder / "missing.dat").string(), 0, false, "The specified file was not found."},
        {(folder / "nofolder" / "missing.dat").string(), 0, false,
         "The specified path was not found."},
        {strProgram, 0, false, "The .exe file is invalid"},
        {folder.string(), 0, false, "The .exe file is invalid"}, // not a plain file
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.strFile);
        g_OpenedByView.clear();
        g_nOpenAnswer = c.nOpenAnswer;
        doc.m_Traces.clear();
        pManager->SetJobFileName1(c.strFile);
        view.OnLButtonDblClk(0, 0, 0);
        EXPECT_EQ(g_OpenedByView,
                  c.bOpened ? std::vector<std::string>{c.strFile} : std::vector<std::string>{});
        if (c.pszTrace == nullptr)
        {
            EXPECT_TRUE(doc.m_Traces.empty());
            continue;
        }
        ASSERT_EQ(doc.m_Traces.size(), 1u);
        EXPECT_EQ(doc.m_Traces[0].strText, c.pszTrace);
        EXPECT_EQ(doc.m_Traces[0].nSeverity, 1);
        EXPECT_EQ(doc.m_Traces[0].nKind, 15);
        EXPECT_EQ(doc.m_Traces[0].pElement, pManager);
    }
    g_nOpenAnswer = 0;
    SetDesktopOpener(pfnPrevious);
    std::filesystem::remove_all(folder);
}

TEST(CQoremuView, ValueKindCommandsSetTheSelectedDimensionsKindInCommandOrder)
{
    CQoremuDoc doc;
    auto* pDimension = new CGL3DDimension;
    doc.AddElement(pDimension, true);
    auto* pBox = new CGLEditLocationBox;
    doc.AddElement(pBox, true);
    CQoremuView view(&doc);
    doc.SelectElement(pDimension);
    const int aKinds[13] = {1, 2, 3, 10, 9, 15, 7, 8, 11, 12, 13, 14, 16};
    for (unsigned i = 0; i < 13; ++i)
    {
        SCOPED_TRACE(i);
        doc.SetModifiedFlag(false);
        EXPECT_TRUE(view.OnCommand(33846 + i));
        EXPECT_EQ(pDimension->GetValueKind(), aKinds[i]);
        EXPECT_TRUE(doc.IsModified()) << "the new kind is saved with the model";
    }
    EXPECT_FALSE(view.OnCommand(33859)); // the creation command is the document's
    // With a second element selected the dimension keeps its kind.
    doc.SelectElement(pBox);
    ASSERT_EQ(doc.GetSelectedElement(), pDimension);
    doc.SetModifiedFlag(false);
    EXPECT_TRUE(view.OnCommand(33846));
    EXPECT_EQ(pDimension->GetValueKind(), 16);
    EXPECT_FALSE(doc.IsModified());
    doc.ClearSelection();

    // The document's location-edit commands change the selected box only.
    doc.OnSetLocationEditFlag(0);
    EXPECT_EQ(pBox->GetEditFlags(), 0);
    doc.ClearSelection();
    doc.SelectElement(pBox);
    doc.OnSetLocationEditFlag(0);
    EXPECT_EQ(pBox->GetEditFlags(), 1);
    doc.OnSetLocationEditFlag(1);
    EXPECT_EQ(pBox->GetEditFlags(), 0);
    EXPECT_TRUE(view.OnCommand(33846)); // a box is no dimension: nothing happens
}

// The grid (32804) is the document's display option 0x100: switched in one view, every view of
// the model follows.
TEST(CQoremuView, TheGridCommandSwitchesTheDocumentsGridForEveryView)
{
    CQoremuDoc doc;
    CQoremuView a(&doc), b(&doc);
    ASSERT_NE(doc.GetDisplayOptions() & 0x100u, 0u);
    EXPECT_EQ(b.GetCommandState(32804).m_nCheck, 1);
    ASSERT_TRUE(a.OnCommand(32804));
    EXPECT_EQ(doc.GetDisplayOptions() & 0x100u, 0u);
    EXPECT_EQ(a.GetCommandState(32804).m_nCheck, 0);
    EXPECT_EQ(b.GetCommandState(32804).m_nCheck, 0);
    EXPECT_FALSE(b.IsShowingGrid());
    ASSERT_TRUE(b.OnCommand(32804));
    EXPECT_TRUE(a.IsShowingGrid());
}
