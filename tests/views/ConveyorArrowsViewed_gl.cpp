#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"
#include "tests/support/PngWriter.h"
#include "views/QoremuView.h"

#include <GL/gl.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr int kArrowViewSize = 128;

// Red pixels of the last frame, left and right of the window's middle.
struct SArrowPixels
{
    int nLeft = 0, nRight = 0;
};

SArrowPixels CountArrowPixels()
{
    const auto aRgb = ReadBackBufferRgb(kArrowViewSize, kArrowViewSize);
    SArrowPixels c;
    for (int y = 0; y < kArrowViewSize; ++y)
        for (int x = 0; x < kArrowViewSize; ++x)
        {
            const std::uint8_t* p = &aRgb[static_cast<std::size_t>(3 * (y * kArrowViewSize + x))];
            if (p[0] > 150 && p[1] < 80 && p[2] < 80)
                (x < kArrowViewSize / 2 ? c.nLeft : c.nRight) += 1;
        }
    return c;
}

// The view from above over the model's origin, grid off on black, at the distance given.
void SetUpArrowView(CQoremuView& view, float fDistance)
{
    view.InitializeContext();
    view.OnUpdate();
    view.OnSize(kArrowViewSize, kArrowViewSize);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 0.0f);
    view.OnCommand(33296); // from above
    view.SetDistance(fDistance);
}

// A frame drawn to the end; the first takes the floor's extent, which sets the far plane.
void PaintArrowFrame(CQoremuView& view)
{
    view.PaintFrame();
    view.PaintFrame();
    glFinish();
}

// An element placed at the origin with its Arrow off and all its colours blue.
CGLElement* PlaceBlueWithoutArrow(CQoremuDoc& doc, const char* pszClass, const char* pszPrefix)
{
    doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
    CGLElement* p = doc.PlaceElementOfClass(pszClass, pszPrefix);
    if (p == nullptr)
        return nullptr;
    p->SetShowMark1(0);
    p->SetColor1(0.0f, 0.0f, 1.0f);
    p->SetColor2(0.0f, 0.0f, 1.0f);
    p->SetColor3(0.0f, 0.0f, 1.0f);
    return p;
}
} // namespace

// A straight conveyor (left) and a turn conveyor (right), both with their Arrow switched off,
// show no arrow; while the view shows the hidden elements it draws every element forced, and both
// show their arrows then; switched back, the arrows go again unless Arrow is on.
TEST(ConveyorArrowsViewed, ArrowsShowWhileTheViewShowsTheHiddenElements)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kArrowViewSize, kArrowViewSize));
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    doc.SetFixedPlacePoint(true, -1.8, 0.0, 0.0);
    CGLElement* pStraight = doc.PlaceElementOfClass("CGLConveyer", "CONVEYER_");
    doc.SetFixedPlacePoint(true, 1.8, 0.0, -0.3);
    CGLElement* pTurn = doc.PlaceElementOfClass("CGLRightTurnConveyer", "TURN_");
    ASSERT_NE(pStraight, nullptr);
    ASSERT_NE(pTurn, nullptr);
    pStraight->SetShowMark1(0);
    pTurn->SetShowMark1(0);
    CQoremuView view(&doc);
    SetUpArrowView(view, 40.0f);
    const auto Frame = [&]
    {
        PaintArrowFrame(view);
        return CountArrowPixels();
    };

    const SArrowPixels plain = Frame();
    EXPECT_EQ(plain.nLeft, 0);
    EXPECT_EQ(plain.nRight, 0);

    ASSERT_TRUE(view.OnCommand(32899)); // show hidden elements
    const SArrowPixels shown = Frame();
    EXPECT_GT(shown.nLeft, 0) << "the straight conveyor's arrow";
    EXPECT_GT(shown.nRight, 0) << "the turn conveyor's arrow";

    ASSERT_TRUE(view.OnCommand(32899));
    pStraight->SetShowMark1(1);
    const SArrowPixels switched = Frame();
    EXPECT_GT(switched.nLeft, 0) << "Arrow on: the arrow stays";
    EXPECT_EQ(switched.nRight, 0);
}

namespace
{
// Red pixels of the last frame in the four arms around the window's middle: left, right, up and
// down of a square of half-size nGap pixels that leaves the crossing itself out.
struct SCrossArmPixels
{
    int anArm[4] = {};
};

SCrossArmPixels CountCrossArmPixels(int nGap)
{
    const auto aRgb = ReadBackBufferRgb(kArrowViewSize, kArrowViewSize);
    const int c = kArrowViewSize / 2;
    SCrossArmPixels arms;
    for (int y = 0; y < kArrowViewSize; ++y)
        for (int x = 0; x < kArrowViewSize; ++x)
        {
            const std::uint8_t* p = &aRgb[static_cast<std::size_t>(3 * (y * kArrowViewSize + x))];
            if (!(p[0] > 150 && p[1] < 80 && p[2] < 80))
                continue;
            const int dx = x - c, dy = y - c;
            if (std::abs(dx) > nGap && std::abs(dy) <= nGap)
                arms.anArm[dx < 0 ? 0 : 1] += 1;
            else if (std::abs(dy) > nGap && std::abs(dx) <= nGap)
                arms.anArm[dy < 0 ? 2 : 3] += 1;
        }
    return arms;
}
} // namespace

// A cross conveyor of either form with its Arrow switched off shows no arrow; while the view shows
// the hidden elements every one of its four lane surfaces shows its direction arrow.
TEST(ConveyorArrowsViewed, EveryLaneOfACrossShowsItsArrowWhileTheViewShowsTheHiddenElements)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kArrowViewSize, kArrowViewSize));
    for (const char* pszClass : {"CGLCrossConveyer", "CGLCrossConveyer2"})
    {
        SCOPED_TRACE(pszClass);
        CQoremuDoc doc;
        doc.GetFloorRecord(0)->m_bPlate = 0;
        ASSERT_NE(PlaceBlueWithoutArrow(doc, pszClass, "CROSS_"), nullptr);
        CQoremuView view(&doc);
        SetUpArrowView(view, 8.0f);
        const auto Frame = [&]
        {
            PaintArrowFrame(view);
            return CountCrossArmPixels(4);
        };

        const SCrossArmPixels plain = Frame();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(plain.anArm[k], 0) << "arm " << k;

        ASSERT_TRUE(view.OnCommand(32899)); // show hidden elements
        const SCrossArmPixels shown = Frame();
        for (int k = 0; k < 4; ++k)
            EXPECT_GT(shown.anArm[k], 0) << "arm " << k;
    }
}

// A section conveyor, a decision point, a turntable and a merging conveyor with their Arrow
// switched off show no arrow; while the view shows the hidden elements each shows its arrow.
TEST(ConveyorArrowsViewed, SectionsDecisionPointsAndTurntablesShowTheirArrowsWithTheHiddenElements)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kArrowViewSize, kArrowViewSize));
    for (const char* pszClass :
         {"CGLSectionConveyer", "CGLDecisionPointConveyer", "CGLTurnTable", "CGLMergeConveyer"})
    {
        SCOPED_TRACE(pszClass);
        CQoremuDoc doc;
        doc.GetFloorRecord(0)->m_bPlate = 0;
        ASSERT_NE(PlaceBlueWithoutArrow(doc, pszClass, "ARROWED_"), nullptr);
        CQoremuView view(&doc);
        SetUpArrowView(view, 8.0f);
        const auto Red = [&]
        {
            PaintArrowFrame(view);
            const SArrowPixels c = CountArrowPixels();
            return c.nLeft + c.nRight;
        };
        // The merge's stop and sensor marks are red too: the arrows add to them.
        const int nPlain = Red();
        if (std::string(pszClass) != "CGLMergeConveyer")
        {
            EXPECT_EQ(nPlain, 0);
        }
        ASSERT_TRUE(view.OnCommand(32899)); // show hidden elements
        EXPECT_GT(Red(), nPlain + 10);
    }
}
