// The in-track drawn under Xvfb: a box of its size in its first colour, centred on its position;
// hidden, it shows nothing when what holds it draws it, unless the view shows hidden elements.
// The order scheduler: a five-sided column standing on its position.
// The batch schedule manager: a box of its size standing on its position; hidden, as the in-track.
// The batch operator: a flat box, a fifth of its height, centred on its position; hidden, as the
// in-track.
#include "control/GLBatchOperator.h"
#include "control/GLInTrack.h"
#include "control/GLOrderScheduler.h"
#include "control/batch/GLBatchDeviceManager.h"
#include "elements/ElementViewServices.h"
#include "tests/support/GlContext.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr int kScheduleDrawSize = 64;

// Front view: x from -1.5 to 1.5, height from -1.5 to 1.5.
void RenderInTrack(const CGLElement& element, CQoremuView* pView)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.5, 1.5, -1.5, 1.5, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    element.Draw(pView);
    glFinish();
}

// Whether the pixel at (x, height) has the colour.
bool InTrackPixelIs(double x, double h, const float* rgb)
{
    unsigned char ab[3];
    CTestGlContext::ReadPixel(static_cast<int>((x + 1.5) / 3.0 * kScheduleDrawSize),
                              static_cast<int>((h + 1.5) / 3.0 * kScheduleDrawSize), ab);
    for (int i = 0; i < 3; ++i)
        if (std::abs(ab[i] - rgb[i] * 255.0f) > 3.0f)
            return false;
    return true;
}
} // namespace

TEST(ScheduleDraw, InTrackIsABoxOfItsSizeAndHiddenShowsOnlyWhileTheViewShowsHiddenElements)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kScheduleDrawSize, kScheduleDrawSize));
    CGLInTrack inTrack;
    inTrack.SetSize(2.0f, 1.0f, 1.0f); // length, width, height
    inTrack.SetColor1(0.1f, 0.8f, 0.8f);
    const float kCyan[3] = {0.1f, 0.8f, 0.8f};
    const float kBlack[3] = {0.0f, 0.0f, 0.0f};
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);

    RenderInTrack(inTrack, view.AsView());
    EXPECT_TRUE(InTrackPixelIs(0.0, 0.0, kCyan));  // centred on its position
    EXPECT_TRUE(InTrackPixelIs(0.9, 0.4, kCyan));  // half its length and height either side
    EXPECT_TRUE(InTrackPixelIs(1.1, 0.0, kBlack)); // not beyond its length
    EXPECT_TRUE(InTrackPixelIs(0.0, 0.6, kBlack)); // nor above its height

    struct SCase
    {
        bool bShowHidden, bSelected, bDrawn;
    };
    inTrack.SetVisible(0); // as a member of a group draws it: the view does not skip it
    for (const SCase& c : {SCase{false, false, false}, SCase{false, true, false},
                           SCase{true, false, true}, SCase{true, true, true}})
    {
        view.m_bShowHidden = c.bShowHidden;
        inTrack.m_bSelected = c.bSelected ? 1 : 0;
        RenderInTrack(inTrack, view.AsView());
        EXPECT_EQ(!InTrackPixelIs(0.0, 0.0, kBlack), c.bDrawn)
            << "show hidden " << c.bShowHidden << ", selected " << c.bSelected;
    }
    SetElementViewServicesResolver(nullptr);
}

// The order scheduler stands as a five-sided column in its first colour: its Length is the
// column's radius and its Height the column's height, from its position upwards.
TEST(ScheduleDraw, OrderSchedulerIsAFiveSidedColumnOfRadiusLengthAndItsHeight)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kScheduleDrawSize, kScheduleDrawSize));
    CGLOrderScheduler scheduler;
    scheduler.SetSize(0.5f, 0.2f, 0.8f); // length, width, height
    scheduler.SetColor1(0.9f, 0.6f, 0.1f);
    const float kOrange[3] = {0.9f, 0.6f, 0.1f};
    const float kBlack[3] = {0.0f, 0.0f, 0.0f};
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    RenderInTrack(scheduler, view.AsView());
    struct SPixel
    {
        double x, h;
        bool bColumn;
    };
    for (const SPixel& c :
         {SPixel{0.0, 0.05, true}, SPixel{0.3, 0.4, true}, SPixel{-0.3, 0.75, true},
          SPixel{0.0, -0.1, false}, SPixel{0.0, 0.9, false}, SPixel{0.6, 0.4, false},
          SPixel{-0.6, 0.4, false}})
        EXPECT_TRUE(InTrackPixelIs(c.x, c.h, c.bColumn ? kOrange : kBlack))
            << "x " << c.x << ", height " << c.h;
    SetElementViewServicesResolver(nullptr);
}

// The schedule manager is a box of its Length across and its Height up, standing on its
// position. Hidden, it draws nothing where the device it sits on draws it (the view itself skips
// it), unless the view shows hidden elements.
TEST(ScheduleDraw, BatchScheduleManagerIsABoxOnItsBaseAndHiddenShowsOnlyWhileTheViewShowsHidden)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kScheduleDrawSize, kScheduleDrawSize));
    CGLBatchDeviceManager manager;
    manager.m_fLength = 2.0f;
    manager.m_fWidth = 0.5f;
    manager.m_fHeight = 1.0f;
    const float kGreen[3] = {0.5f, 0.6f, 0.2f}; // a new manager's colour
    const float kBlack[3] = {0.0f, 0.0f, 0.0f};
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);

    RenderInTrack(manager, view.AsView());
    struct SPixel
    {
        double x, h;
        bool bBox;
    };
    for (const SPixel& c :
         {SPixel{0.0, 0.5, true}, SPixel{0.9, 0.9, true}, SPixel{-0.9, 0.1, true},
          SPixel{0.0, -0.1, false}, SPixel{0.0, 1.1, false}, SPixel{1.1, 0.5, false}})
        EXPECT_TRUE(InTrackPixelIs(c.x, c.h, c.bBox ? kGreen : kBlack))
            << "x " << c.x << ", height " << c.h;

    manager.SetVisible(0);
    for (const bool bShowHidden : {false, true})
    {
        view.m_bShowHidden = bShowHidden;
        RenderInTrack(manager, view.AsView());
        EXPECT_EQ(InTrackPixelIs(0.0, 0.5, kGreen), bShowHidden) << "show hidden " << bShowHidden;
    }
    SetElementViewServicesResolver(nullptr);
}

// The batch operator is a flat box of its Length across and a fifth of its Height, centred on
// its position. Hidden, it draws nothing where the device it sits on draws it, unless the view
// shows hidden elements.
TEST(ScheduleDraw, BatchOperatorIsAFlatBoxAndHiddenShowsOnlyWhileTheViewShowsHidden)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kScheduleDrawSize, kScheduleDrawSize));
    CGLBatchOperator op;
    op.SetSize(2.0f, 0.5f, 2.0f); // length, width, height
    op.SetColor1(0.2f, 0.4f, 0.9f);
    const float kBlue[3] = {0.2f, 0.4f, 0.9f};
    const float kBlack[3] = {0.0f, 0.0f, 0.0f};
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);

    RenderInTrack(op, view.AsView());
    struct SPixel
    {
        double x, h;
        bool bBox;
    };
    for (const SPixel& c :
         {SPixel{0.0, 0.0, true}, SPixel{0.9, 0.15, true}, SPixel{-0.9, -0.15, true},
          SPixel{0.0, 0.3, false}, SPixel{0.0, -0.3, false}, SPixel{1.1, 0.0, false}})
        EXPECT_TRUE(InTrackPixelIs(c.x, c.h, c.bBox ? kBlue : kBlack))
            << "x " << c.x << ", height " << c.h;

    op.SetVisible(0);
    for (const bool bShowHidden : {false, true})
    {
        view.m_bShowHidden = bShowHidden;
        RenderInTrack(op, view.AsView());
        EXPECT_EQ(InTrackPixelIs(0.0, 0.0, kBlue), bShowHidden) << "show hidden " << bShowHidden;
    }
    SetElementViewServicesResolver(nullptr);
}
