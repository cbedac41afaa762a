#include "ConveyerTestKit.h"
#include "TopViewKit.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/RecordingViewServices.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace
{
// A cross conveyor seen from above: main lane along x from -1 to 1, branch lane along screen y
// (model +Z at screen y -1); inlet surfaces blue, outlet surfaces red, frames yellow, loads green.
template <class T> class CrossDrawOf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_cross.SetColor1(1.0f, 1.0f, 0.0f);
        m_cross.SetColor2(0.0f, 0.0f, 1.0f);
        m_cross.SetColor3(0.0f, 0.0f, 1.0f);
        for (float* p : {m_cross.m_Color4, m_cross.m_Color5})
            p[0] = 1.0f, p[1] = 0.0f, p[2] = 0.0f;
        m_cross.m_nShowMark1 = 0;
        m_cross.m_bLegs = 0;
        m_load.SetLocalX(0.3f);
        m_branchLoad.SetLocalX(0.3f);
        m_cross.Lane(0).push_back(&m_load);
        m_cross.Lane(m_cross.BranchInlet()).push_back(&m_branchLoad);
    }
    void TearDown() override
    {
        for (int k = 0; k < 4; ++k)
            m_cross.Lane(k).clear();
    }
    CTestLoad m_load{"L", 0.2f};
    CTestLoad m_branchLoad{"B", 0.2f};
    T m_cross;
    CTopView m_view{1.5};
};
using CrossDraw = CrossDrawOf<CGLCrossConveyer>;
using CrossDraw2 = CrossDrawOf<CGLCrossConveyer2>;
} // namespace

TEST_F(CrossDraw, FormsChooseWhatIsDrawn)
{
    struct Case
    {
        int nForm, nForm2;
        char load, inlet, outlet, branchIn, branchOut;
        bool bRails;
    };
    const Case cases[] = {
        {0, 0, 'G', 'B', 'R', 'B', 'R', true},  // everything
        {7, 0, 'K', 'K', 'K', 'K', 'K', false}, // nothing
        {6, 0, 'G', 'K', 'K', 'K', 'K', false}, // loads only
        {2, 0, 'G', 'B', 'R', 'B', 'R', false}, // surfaces and loads, no frames
        {0, 1, 'G', 'K', 'K', 'K', 'K', true},  // no surfaces
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "Form " << c.nForm << " Form2 " << c.nForm2);
        m_cross.m_nForm = c.nForm;
        m_cross.SetForm2(c.nForm2);
        m_view.Render(m_cross);
        EXPECT_EQ(m_view.At(-0.7, 0.0), c.load);
        EXPECT_EQ(m_view.At(0.0, -0.7), c.load); // the branch inlet's load at model z 0.7
        EXPECT_EQ(m_view.At(-0.45, 0.05), c.inlet);
        EXPECT_EQ(m_view.At(0.6, 0.05), c.outlet);
        EXPECT_EQ(m_view.At(0.05, -0.45), c.branchIn);
        EXPECT_EQ(m_view.At(0.05, 0.6), c.branchOut);
        EXPECT_EQ(m_view.CountIn('Y', -0.7, -0.5, 0.17, 0.23) > 0, c.bRails);
        EXPECT_EQ(m_view.At(1.3, 1.3), 'K');
    }
}

TEST_F(CrossDraw, MirrorTurnsLoadsAndSurfacesNotFrames)
{
    m_cross.m_bReverse = 1;
    m_view.Render(m_cross);
    EXPECT_EQ(m_view.At(0.7, 0.0), 'G');
    EXPECT_EQ(m_view.At(0.45, 0.05), 'B');
    EXPECT_EQ(m_view.At(-0.6, 0.05), 'R');
    EXPECT_GT(m_view.CountIn('Y', -0.7, -0.5, 0.17, 0.23), 0);
    EXPECT_FLOAT_EQ(m_load.GetLocalX(), 0.3f); // drawing changes nothing
}

TEST_F(CrossDraw2, BothInletsOnTheMainLaneOutletsSideways)
{
    m_view.Render(m_cross);
    EXPECT_EQ(m_view.At(-0.7, 0.0), 'G'); // first inlet from -x
    EXPECT_EQ(m_view.At(0.7, 0.0), 'G');  // second inlet from +x
    EXPECT_EQ(m_view.At(-0.45, 0.05), 'B');
    EXPECT_EQ(m_view.At(0.45, 0.05), 'B');
    EXPECT_EQ(m_view.At(0.05, -0.6), 'R'); // next-side outlet at model +z
    EXPECT_EQ(m_view.At(0.05, 0.6), 'R');
}

// Its colours take the element's state: highlighted as a neighbour, its surfaces and frames show
// the highlight colour; selected, the selection's grey.
TEST_F(CrossDraw, SurfacesAndFramesTakeTheHighlightAndSelection)
{
    m_cross.SetHighlight(2); // yellow
    m_view.Render(m_cross);
    EXPECT_EQ(m_view.At(-0.45, 0.05), 'Y');
    EXPECT_EQ(m_view.At(0.6, 0.05), 'Y');
    m_cross.SetHighlight(0);
    m_cross.SetSelected(1);
    m_view.Render(m_cross);
    EXPECT_EQ(m_view.At(-0.45, 0.05), '?');
    EXPECT_EQ(m_view.At(0.05, 0.6), '?');
    m_cross.SetSelected(0);
    m_view.Render(m_cross);
    EXPECT_EQ(m_view.At(-0.45, 0.05), 'B');
}

// With legs and braces, the crossing square has its own braces at a fifth of the height, Width/15
// thick; Form 1 draws none.
TEST_F(CrossDraw, TheCrossingSquareHasItsOwnBraces)
{
    m_cross.m_bLegs = 1;
    const double H = m_cross.GetHeight(), W = m_cross.GetWidth(), t = W / 15.0;
    auto squareBraceCorners = [this, H, W, t]
    {
        int n = 0;
        for (const SFeedbackPrim& prim : CGlFeedback::Capture([this] { m_cross.Draw(nullptr); }))
            for (const SFeedbackVertex& v : prim.m_aVertices)
                n += prim.m_kind == SFeedbackPrim::polygon &&
                             std::abs(std::abs(v.p[1] - 0.2 * H) - t / 2.0) < 1e-4 &&
                             std::abs(v.p[0]) < W / 2.0 + t && std::abs(v.p[2]) < W / 2.0 + t
                         ? 1
                         : 0;
        return n;
    };
    EXPECT_GT(squareBraceCorners(), 0);
    m_cross.m_nForm = 1;
    EXPECT_EQ(squareBraceCorners(), 0);
}

namespace
{
// What the legs of a cross conveyor's drawing are, told by the vertices the GL pipeline put out:
// posts standing on the floor (their foot corners, four to a post), posts raised to stand from
// Height to twice Height (their top corners), and whether anything lies between the floor and
// half the height (the braces).
struct SCrossLegs
{
    std::size_t nFloorPosts = 0, nRaisedPosts = 0;
    bool bBraces = false;
};

SCrossLegs CountCrossLegs(CGLCrossConveyer& cross)
{
    const double H = cross.GetHeight();
    std::set<std::pair<long, long>> feet, tops;
    SCrossLegs legs;
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&cross] { cross.Draw(nullptr); }))
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            const std::pair<long, long> at{std::lround(v.p[0] * 1e4), std::lround(v.p[2] * 1e4)};
            if (std::abs(v.p[1]) < 1e-4)
                feet.insert(at);
            else if (std::abs(v.p[1] - 2.0 * H) < 1e-4)
                tops.insert(at);
            else if (v.p[1] > 1e-4 && v.p[1] < 0.5 * H)
                legs.bBraces = true;
        }
    legs.nFloorPosts = feet.size() / 4;
    legs.nRaisedPosts = tops.size() / 4;
    return legs;
}
} // namespace

// With Legs set, both forms stand on twelve posts: one at each corner of the crossing square and
// a pair across each lane's outer end. Form 3 raises them to stand from Height to twice Height;
// Forms 1 and 3 leave the braces out; Form 2 draws no legs at all.
TEST(CrossLegs, EachFormDrawsItsPostsAndBracesAsItsFormAsks)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    struct SCase
    {
        int nForm;
        std::size_t nFloor, nRaised;
        bool bBraces;
    };
    const SCase cases[] = {
        {0, 12, 0, true}, {1, 12, 0, false}, {2, 0, 0, false}, {3, 0, 12, false}};
    CGLCrossConveyer first;
    CGLCrossConveyer2 second;
    for (CGLCrossConveyer* pCross : {&first, static_cast<CGLCrossConveyer*>(&second)})
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << pCross->GetShapeKind() << " Form " << c.nForm);
            pCross->m_bLegs = 1;
            pCross->m_nShowMark1 = 0;
            pCross->m_nForm = c.nForm;
            const SCrossLegs legs = CountCrossLegs(*pCross);
            EXPECT_EQ(legs.nFloorPosts, c.nFloor);
            EXPECT_EQ(legs.nRaisedPosts, c.nRaised);
            EXPECT_EQ(legs.bBraces, c.bBraces);
        }
}

// The parts that answer picking with the extra name 1: the branch lane's halves in the first
// form; in the second form the +Length/2 half of the main lane (the second inlet's surface, its
// frames, the legs at its end and its braces), and not the outlets across.
TEST(CrossPicking, TheSecondNameMarksTheBranchLaneOrTheSecondInletsHalf)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    struct SRegion
    {
        const char* pszWhere;
        GLdouble plane[4]; // keeps what lies on its positive side
        bool bFirst, bSecond;
    };
    const SRegion regions[] = {
        {"-x half", {-1.0, 0.0, 0.0, -0.3}, false, false},
        {"+x half", {1.0, 0.0, 0.0, -0.3}, false, true},
        {"+z half", {0.0, 0.0, 1.0, -0.3}, true, false},
        {"-z half", {0.0, 0.0, -1.0, -0.3}, true, false},
    };
    CGLCrossConveyer first;
    CGLCrossConveyer2 second;
    for (CGLCrossConveyer* pCross : {&first, static_cast<CGLCrossConveyer*>(&second)})
    {
        pCross->m_nId = 77;
        pCross->m_bLegs = 1;
        pCross->m_nShowMark1 = 1;
        for (const SRegion& r : regions)
        {
            SCOPED_TRACE(::testing::Message() << pCross->GetShapeKind() << " " << r.pszWhere);
            const std::set<unsigned> names = CapturePickNames(
                [pCross, &r]
                {
                    glClipPlane(GL_CLIP_PLANE0, r.plane);
                    glEnable(GL_CLIP_PLANE0);
                    pCross->Draw(nullptr);
                    glDisable(GL_CLIP_PLANE0);
                });
            EXPECT_EQ(names.count(77), 1u);
            EXPECT_EQ(names.count(1) == 1, pCross == &first ? r.bFirst : r.bSecond);
        }
    }
}

// The lane surfaces and the crossing square by Form2: 1 none, 2 rollers lowered by 0.02, any
// other value plates 0.026666667 thick at the surface (seen in Form 2: the surfaces alone).
TEST(CrossSurfaces, Form2ChoosesPlatesRollersOrNothing)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    struct SCase
    {
        int nForm2;
        bool bPlates, bRollers;
    };
    CGLCrossConveyer first;
    CGLCrossConveyer2 second;
    for (CGLCrossConveyer* pCross : {&first, static_cast<CGLCrossConveyer*>(&second)})
        for (const SCase& c : {SCase{0, true, false}, SCase{1, false, false}, SCase{2, false, true},
                               SCase{5, true, false}})
        {
            SCOPED_TRACE(::testing::Message() << pCross->GetShapeKind() << " Form2 " << c.nForm2);
            pCross->m_nForm = 2;
            pCross->m_nShowMark1 = 0;
            pCross->SetForm2(c.nForm2);
            const double H = pCross->GetHeight();
            bool bPlates = false, bRollers = false;
            for (const SFeedbackPrim& prim :
                 CGlFeedback::Capture([pCross] { pCross->Draw(nullptr); }))
                for (const SFeedbackVertex& v : prim.m_aVertices)
                {
                    bPlates = bPlates || std::abs(v.p[1] - (H + 0.013333333)) < 1e-4;
                    bRollers = bRollers || v.p[1] < H - 0.02 - 1e-3;
                }
            EXPECT_EQ(bPlates, c.bPlates);
            EXPECT_EQ(bRollers, c.bRollers);
        }
}

// Every lane surface carries an arrow along its direction of travel, lying on the plate, half a
// lane quarter long on each side of the surface's centre: shown by the Arrow flag, or with the
// flag clear while the view also shows hidden elements; never in Form 6, which draws the loads
// only. The mirror turns the main lane's arrows; the second form's outlets point away sideways.
TEST(CrossArrows, EachLaneSurfaceShowsItsArrowByTheFlagOrWhileTheViewShowsHiddenElements)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    using SShaft = std::array<long, 6>; // tail x, y, z and tip x, y, z in mm
    CGLCrossConveyer first;
    CGLCrossConveyer2 second;
    const double L = first.GetLength(), B = first.GetBranchLength(), W = first.GetWidth();
    const double y = first.GetHeight() + 0.026666667;
    const double m = (L + W) / 4.0, b = (B + W) / 4.0, a = L / 8.0, c = B / 8.0;
    const auto mm = [](double d) { return std::lround(d * 1000.0); };
    // Along x from x0 to x1, or along z from z0 to z1, at the plate's top.
    const auto alongX = [&](double x0, double x1)
    { return SShaft{mm(x0), mm(y), 0, mm(x1), mm(y), 0}; };
    const auto alongZ = [&](double z0, double z1)
    { return SShaft{0, mm(y), mm(z0), 0, mm(y), mm(z1)}; };
    const std::set<SShaft> firstArrows = {alongX(-m - a, -m + a), alongX(m - a, m + a),
                                          alongZ(b + c, b - c), alongZ(-b + c, -b - c)};
    const std::set<SShaft> mirrored = {alongX(m + a, m - a), alongX(-m + a, -m - a),
                                       alongZ(b + c, b - c), alongZ(-b + c, -b - c)};
    const std::set<SShaft> secondArrows = {alongX(-m - a, -m + a), alongX(m + a, m - a),
                                           alongZ(b - c, b + c), alongZ(-b + c, -b - c)};
    const struct
    {
        CGLCrossConveyer* pCross;
        int nArrow, bReverse, nForm;
        bool bShowHidden;
        const std::set<SShaft>* pExpected; // null: no arrow
    } aCases[] = {
        {&first, 0, 0, 0, false, nullptr},       {&first, 0, 0, 0, true, &firstArrows},
        {&first, 1, 0, 0, false, &firstArrows},  {&first, 1, 0, 2, false, &firstArrows},
        {&first, 1, 1, 0, false, &mirrored},     {&first, 1, 0, 6, true, nullptr},
        {&second, 0, 0, 0, true, &secondArrows}, {&second, 0, 0, 0, false, nullptr},
    };
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    for (const auto& t : aCases)
    {
        SCOPED_TRACE(::testing::Message()
                     << t.pCross->GetShapeKind() << ": arrow " << t.nArrow << ", mirror "
                     << t.bReverse << ", form " << t.nForm << ", hidden shown " << t.bShowHidden);
        t.pCross->m_nShowMark1 = t.nArrow;
        t.pCross->m_bReverse = t.bReverse;
        t.pCross->m_nForm = t.nForm;
        view.m_bShowHidden = t.bShowHidden;
        std::vector<SShaft> strokes;
        for (const SFeedbackPrim& prim :
             CGlFeedback::Capture([&] { t.pCross->Draw(view.AsView()); }))
            if (prim.m_kind == SFeedbackPrim::line && prim.m_aVertices.size() == 2)
            {
                const auto& p = prim.m_aVertices[0].p;
                const auto& q = prim.m_aVertices[1].p;
                strokes.push_back({mm(p[0]), mm(p[1]), mm(p[2]), mm(q[0]), mm(q[1]), mm(q[2])});
            }
        // An arrow is three strokes, its shaft first and then the two barbs at its tip.
        std::set<SShaft> shafts;
        for (std::size_t i = 0; i < strokes.size(); i += 3)
            shafts.insert(strokes[i]);
        EXPECT_EQ(strokes.size(), t.pExpected != nullptr ? 12u : 0u);
        EXPECT_EQ(shafts, t.pExpected != nullptr ? *t.pExpected : std::set<SShaft>{});
    }
    SetElementViewServicesResolver(nullptr);
}
