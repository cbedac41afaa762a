#include "ConveyerTestKit.h"
#include "TopViewKit.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A right merge seen from above: main line from x -1 to the merge point at 0, outlet to x 1,
// branch inlet coming in from screen y -1 (model +Z); frame yellow, belts blue, marks red.
class MergeDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_merge.SetColor1(1.0f, 1.0f, 0.0f);
        m_merge.SetColor2(0.0f, 0.0f, 1.0f);
        m_merge.m_nShowMark1 = 0;
        m_merge.m_WorkList.push_back(&m_load); // centre at main x -0.5
        m_load.SetLocalX(0.5f);
    }
    void TearDown() override { m_merge.m_WorkList.clear(); }
    CTestLoad m_load{"L", 0.3f};
    CGLMergeConveyer m_merge;
    CTopView m_view{1.5};
};
} // namespace

TEST_F(MergeDraw, FormsChooseWhatIsDrawn)
{
    struct Case
    {
        int nForm, nForm2;
        char load, mainBelt, branchBelt;
        bool bRails;
    };
    const Case cases[] = {
        {0, 0, 'G', 'B', 'B', true},  // everything
        {7, 0, 'B', 'B', 'B', true},  // the body without its loads
        {6, 0, 'G', 'K', 'K', false}, // loads only
        {2, 0, 'G', 'B', 'B', false}, // surfaces and loads, no side frames
        {0, 1, 'G', 'K', 'K', true},  // no surfaces
    };
    m_merge.SetLegs(0); // the rails alone along the belt edges
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "Form " << c.nForm << " Form2 " << c.nForm2);
        m_merge.m_nForm = c.nForm;
        m_merge.SetForm2(c.nForm2);
        m_view.Render(m_merge);
        EXPECT_EQ(m_view.At(-0.5, 0.0), c.load);
        EXPECT_EQ(m_view.At(0.6, 0.05), c.mainBelt);
        EXPECT_EQ(m_view.At(0.0, -0.6), c.branchBelt);
        EXPECT_EQ(m_view.CountIn('Y', -0.9, -0.7, 0.17, 0.23) > 0, c.bRails);
        EXPECT_EQ(m_view.At(1.3, 1.3), 'K');
    }
}

TEST_F(MergeDraw, MarksAtStopAndSensorPointsUnlessOneLoadAtATime)
{
    // Main stop point at x -0.2, sensor point at x -0.4; the branch's at screen y -0.2 and -0.4.
    m_merge.m_WorkList.clear();
    m_view.Render(m_merge);
    EXPECT_GT(m_view.CountIn('R', -0.23, -0.17, -0.03, 0.03), 0);
    EXPECT_GT(m_view.CountIn('R', -0.43, -0.37, -0.03, 0.03), 0);
    EXPECT_GT(m_view.CountIn('R', -0.03, 0.03, -0.43, -0.37), 0);
    m_merge.m_bControlMode = 1;
    m_merge.m_nCapacity = 0;
    m_view.Render(m_merge);
    EXPECT_EQ(m_view.Count('R'), 0);
}

// The side frame along the branch's edge (screen y -0.2) opens where the branch's edges cross it:
// at 45 degrees from x -0.48 to 0.08, at 120 degrees from x -0.12 to 0.35.
TEST_F(MergeDraw, TheSideFrameOpensWhereAnAngledBranchCrossesIt)
{
    struct Case
    {
        float fAngle;
        double xRail, xOpen;
    };
    m_merge.SetLegs(0);
    m_merge.m_WorkList.clear();
    for (const Case& c : {Case{45.0f, 0.2, -0.4}, Case{120.0f, -0.25, 0.2}})
    {
        SCOPED_TRACE(c.fAngle);
        m_merge.SetBranchAngle2(c.fAngle);
        m_merge.UpdateGeometry();
        m_view.Render(m_merge);
        EXPECT_GT(m_view.CountIn('Y', c.xRail - 0.04, c.xRail + 0.04, -0.21, -0.19), 0);
        EXPECT_EQ(m_view.CountIn('Y', c.xOpen - 0.04, c.xOpen + 0.04, -0.21, -0.19), 0);
        EXPECT_EQ(m_view.At(c.xOpen, -0.2), 'B'); // the belts run on under the opening
        // The other side's frame runs unbroken.
        EXPECT_GT(m_view.CountIn('Y', c.xOpen - 0.04, c.xOpen + 0.04, 0.19, 0.21), 0);
    }
}

TEST_F(MergeDraw, BranchLoadsRideTheirInletAndDrawingChangesNothing)
{
    CTestLoad branchLoad("B", 0.3f);
    branchLoad.SetLocalX(0.3f); // 0.7 before the merge point: screen y -0.7
    m_merge.m_ChildList.push_back(&branchLoad);
    m_merge.SetRightLeft(2); // the branch at model -Z: screen y +0.7
    m_view.Render(m_merge);
    EXPECT_EQ(m_view.At(0.0, 0.7), 'G');
    EXPECT_NE(m_view.At(0.0, -0.7), 'G');
    EXPECT_FLOAT_EQ(branchLoad.GetLocalX(), 0.3f);
    m_merge.m_ChildList.clear();
}

namespace
{
// A left/right merge seen from above: main inlet from x -1, branch inlet from x 1, the outlet
// leaving the merge point at the origin towards screen y -1 (model +Z).
class LRMergeDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_merge.SetColor1(1.0f, 1.0f, 0.0f);
        m_merge.SetColor2(0.0f, 0.0f, 1.0f);
        m_merge.m_nShowMark1 = 0;
        m_load.SetLocalX(0.5f);    // main inlet: x -0.5
        m_outLoad.SetLocalX(0.6f); // outlet: screen y -0.6
        m_merge.m_WorkList.push_back(&m_load);
        m_merge.m_ChildList.push_back(&m_outLoad);
    }
    void TearDown() override
    {
        m_merge.m_WorkList.clear();
        m_merge.m_ChildList.clear();
    }
    CTestLoad m_load{"L", 0.3f};
    CTestLoad m_outLoad{"O", 0.2f};
    CGLLRMergeConveyer m_merge;
    CTopView m_view{1.5};
};
} // namespace

TEST_F(LRMergeDraw, FormsChooseWhatIsDrawn)
{
    struct Case
    {
        int nForm, nForm2;
        char load, outLoad, inletBelt, outletBelt;
        bool bMarks;
    };
    const Case cases[] = {
        {0, 0, 'G', 'G', 'B', 'B', true},  // everything
        {7, 0, 'K', 'K', 'K', 'K', false}, // nothing
        {6, 0, 'G', 'G', 'K', 'K', false}, // loads only
        {2, 0, 'G', 'G', 'B', 'B', false}, // surfaces, arrows and loads only
        {0, 1, 'G', 'G', 'K', 'K', true},  // no surfaces
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "Form " << c.nForm << " Form2 " << c.nForm2);
        m_merge.m_nForm = c.nForm;
        m_merge.m_nForm2 = c.nForm2;
        m_view.Render(m_merge);
        EXPECT_EQ(m_view.At(-0.5, 0.0), c.load);
        EXPECT_EQ(m_view.At(0.0, -0.6), c.outLoad);
        EXPECT_EQ(m_view.At(0.6, 0.05), c.inletBelt);
        EXPECT_EQ(m_view.At(0.05, -0.9), c.outletBelt);
        // The main stop mark at x -0.2 on the edge away from the outlet (screen y 0.2).
        EXPECT_EQ(m_view.CountIn('R', -0.23, -0.17, 0.17, 0.23) > 0, c.bMarks);
    }
    m_merge.m_nForm = 0;
    m_merge.m_nForm2 = 0;
    m_merge.m_bControlMode = 1; // one load per inlet: no marks
    m_view.Render(m_merge);
    EXPECT_EQ(m_view.Count('R'), 0);
}

// At an Angle below 90 the outlet leans towards the main inlet: its frame on that side meets the
// main inlet's inner frame at the corner (L3 - E - T long), the one on the branch side is the
// longer (L3 - E + T). No frame runs across the main inlet's belt.
TEST_F(LRMergeDraw, OutletFramesMeetTheInletFramesAtTheirCorners)
{
    m_merge.m_WorkList.clear();
    m_merge.m_ChildList.clear();
    m_merge.m_nForm2 = 1; // no surfaces: the frames alone
    m_merge.m_bLegs = 0;
    m_merge.SetBranchAngle2(60.0f);
    m_merge.OnParametersChanged();
    m_view.Render(m_merge);
    // The main inlet's belt between the merge point and the corner at x -(E + T) = -0.346.
    EXPECT_EQ(m_view.CountIn('Y', -0.32, -0.05, -0.15, 0.15), 0);
    // The branch-side frame runs down to the branch inlet's inner frame at x E - T = 0.115: a
    // fifth of a metre from the merge point it passes (0.073, 0.273).
    EXPECT_GT(m_view.CountIn('Y', 0.05, 0.09, -0.29, -0.25), 0);
}

namespace
{
// The boxes of a drawing standing on the floor (posts) and those at a fifth of the height
// (braces), from what the GL pipeline produced.
struct SLegBoxes
{
    int nOnFloor = 0, nBraces = 0;
};

SLegBoxes CountLegBoxes(CGLElement& merge)
{
    SLegBoxes n;
    const float H = merge.GetHeight();
    const auto boxes =
        GroupBoxes(GroupFaces(CGlFeedback::Capture([&merge] { merge.Draw(nullptr); })));
    for (const SBoxBounds& box : boxes)
    {
        n.nOnFloor += std::abs(box.lo[1]) < 1e-4 ? 1 : 0;
        n.nBraces += std::abs((box.lo[1] + box.hi[1]) / 2.0 - 0.2 * H) < 1e-3 ? 1 : 0;
    }
    return n;
}
} // namespace

TEST(LRMergeLegs, FormOneDrawsOnlyTheThreeEndPosts)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLLRMergeConveyer lr;
    CGLLRMergeConveyer2 y;
    for (CGLLRMergeConveyer* pMerge : {&lr, static_cast<CGLLRMergeConveyer*>(&y)})
    {
        SCOPED_TRACE(pMerge->GetShapeKind());
        pMerge->m_bLegs = 1;
        pMerge->m_nShowMark1 = 0;
        pMerge->m_nForm = 1;
        const SLegBoxes form1 = CountLegBoxes(*pMerge);
        EXPECT_EQ(form1.nOnFloor, 6); // three posts, each a pair of boxes across the width
        EXPECT_EQ(form1.nBraces, 0);
        pMerge->m_nForm = 0;
        const SLegBoxes form0 = CountLegBoxes(*pMerge);
        EXPECT_GT(form0.nOnFloor, form1.nOnFloor);
        EXPECT_GT(form0.nBraces, 0);
    }
}

namespace
{
// The Y-shaped merge (Angle 45, inlets and outlet of 1 m) seen from above: the main inlet comes
// in from screen (0.71, 0.71), the branch inlet from (0.71, -0.71), the outlet leaves the merge
// point at the origin towards screen x -1.
class LRMerge2Draw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
        m_merge.SetColor1(1.0f, 1.0f, 0.0f);
        m_merge.SetColor2(0.0f, 0.0f, 1.0f);
        m_merge.m_nShowMark1 = 0;
        m_merge.m_bLegs = 0;
        m_merge.SetBranchAngle2(45.0f);
        m_merge.m_fMainInletLength = m_merge.m_fBranchInletLength = 1.0f;
        m_merge.m_fOutletLength = 1.0f;
        m_merge.OnParametersChanged();
        m_load.SetLocalX(0.5f);    // main inlet: its middle
        m_outLoad.SetLocalX(0.6f); // outlet: screen x -0.6
        m_merge.m_WorkList.push_back(&m_load);
        m_merge.m_ChildList.push_back(&m_outLoad);
    }
    void TearDown() override
    {
        m_merge.m_WorkList.clear();
        m_merge.m_ChildList.clear();
    }
    CTestLoad m_load{"L", 0.2f};
    CTestLoad m_outLoad{"O", 0.2f};
    CGLLRMergeConveyer2 m_merge;
    CTopView m_view{1.5};
};
} // namespace

TEST_F(LRMerge2Draw, InletsMeetTheOutletInAY)
{
    const double d = std::sqrt(0.5); // cos 45 = sin 45
    m_view.Render(m_merge);
    EXPECT_EQ(m_view.At(0.5 * d, 0.5 * d), 'G');  // the main inlet's load
    EXPECT_EQ(m_view.At(0.8 * d, 0.8 * d), 'B');  // its surface
    EXPECT_EQ(m_view.At(0.6 * d, -0.6 * d), 'B'); // the branch inlet's surface
    EXPECT_EQ(m_view.At(-0.6, 0.0), 'G');         // the outlet's load
    EXPECT_EQ(m_view.At(-0.85, 0.0), 'B');        // the outlet's surface
    EXPECT_EQ(m_view.At(0.7, 0.0), 'K');          // between the inlets
    EXPECT_EQ(m_view.At(0.0, 0.7), 'K');
    // The stop and sensor marks sit on each inlet's outer edge.
    EXPECT_GT(m_view.Count('R'), 0);
    m_merge.m_nForm = 2; // surfaces and loads, no frames or marks
    m_view.Render(m_merge);
    EXPECT_EQ(m_view.Count('R'), 0);
    EXPECT_EQ(m_view.Count('Y'), 0);
    EXPECT_EQ(m_view.At(0.8 * d, 0.8 * d), 'B');
}

namespace
{
// The shafts of the direction arrows a drawing holds: its line segments of 0.3 or more, each as
// (x, z) of its start and end.
std::vector<std::array<double, 4>> ArrowShafts(CGLElement& element)
{
    std::vector<std::array<double, 4>> shafts;
    for (const auto& s : LineSegments(CGlFeedback::Capture([&element] { element.Draw(nullptr); })))
    {
        const double dx = s[1][0] - s[0][0], dz = s[1][2] - s[0][2];
        if (std::hypot(dx, dz) >= 0.3)
            shafts.push_back({s[0][0], s[0][2], s[1][0], s[1][2]});
    }
    return shafts;
}

bool HasShaft(const std::vector<std::array<double, 4>>& shafts, std::array<double, 4> expected)
{
    for (const auto& s : shafts)
    {
        bool bSame = true;
        for (int i = 0; i < 4; ++i)
            bSame = bSame && std::abs(s[i] - expected[i]) < 1e-4;
        if (bSame)
            return true;
    }
    return false;
}
} // namespace

// Each arrow is half its segment long and points along the travel: an inlet's starts 0.375 of
// the inlet's length before the inlet's centre; the left/right merge's outlet arrow starts L3 / 2
// before the centre of the outlet's surface, the Y merge's 0.2 of L3 before the outlet's centre.
TEST(MergeArrows, StartWhereTheirSegmentsPlaceThem)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLLRMergeConveyer lr; // inlets and outlet of 1, Width 0.4, Angle 90: outlet surface 0.8
    lr.m_nShowMark1 = 1;
    lr.m_bLegs = 0;
    const auto lrShafts = ArrowShafts(lr);
    EXPECT_EQ(lrShafts.size(), 3u);
    EXPECT_TRUE(HasShaft(lrShafts, {-0.875, 0.0, -0.375, 0.0})); // main inlet, towards 0
    EXPECT_TRUE(HasShaft(lrShafts, {0.875, 0.0, 0.375, 0.0}));   // branch inlet, towards 0
    EXPECT_TRUE(HasShaft(lrShafts, {0.0, 0.1, 0.0, 0.5}));       // outlet, away from 0

    CGLLRMergeConveyer2 y; // Angle 90: the inlets come in along +Z and -Z, the outlet along -X
    y.m_nShowMark1 = 1;
    y.m_bLegs = 0;
    const auto yShafts = ArrowShafts(y);
    EXPECT_EQ(yShafts.size(), 3u);
    EXPECT_TRUE(HasShaft(yShafts, {0.0, -0.875, 0.0, -0.375}));
    EXPECT_TRUE(HasShaft(yShafts, {0.0, 0.875, 0.0, 0.375}));
    EXPECT_TRUE(HasShaft(yShafts, {-0.3, 0.0, -0.8, 0.0}));
}

// A merging conveyor shows its direction arrows when Arrow is set, selected or not: one along the
// main line, half its total length, and one on each branch belt (with the view showing the
// hidden elements they show too, as the view's test states).
TEST(MergeArrows, ShowWithTheArrowSetting)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    struct Case
    {
        int nSide, nArrow, bSelected;
        std::size_t nShafts;
    };
    for (const Case& c : {Case{1, 0, 0, 0u}, Case{1, 1, 0, 2u}, Case{1, 0, 1, 0u},
                          Case{3, 1, 1, 3u}, Case{3, 0, 1, 0u}, Case{3, 0, 0, 0u}})
    {
        SCOPED_TRACE(::testing::Message()
                     << "side " << c.nSide << " Arrow " << c.nArrow << " selected " << c.bSelected);
        CGLMergeConveyer merge; // main line and outlet 1 each, branches 1, Width 0.4
        merge.SetRightLeft(c.nSide);
        merge.m_bLegs = 0;
        merge.m_nShowMark1 = c.nArrow;
        merge.SetSelected(c.bSelected);
        const auto shafts = ArrowShafts(merge);
        EXPECT_EQ(shafts.size(), c.nShafts);
        if (c.nShafts != 0 && !shafts.empty())
        {
            const auto& s = shafts.front();
            EXPECT_NEAR(std::hypot(s[2] - s[0], s[3] - s[1]), 1.0, 1e-4); // half of 2
        }
    }
}

// The left/right merge's braces close with a cross brace over the width at the branch inlet's
// start and at the outlet's far end.
TEST(LRMergeLegs, CrossBracesAtTheBranchInletsStartAndTheOutletsEnd)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLLRMergeConveyer lr; // inlets and outlet of 1, Width 0.4, Angle 90: the outlet along +Z
    lr.m_bLegs = 1;
    lr.m_nShowMark1 = 0;
    const double H = lr.GetHeight(), W = lr.GetWidth();
    const auto boxes = GroupBoxes(GroupFaces(CGlFeedback::Capture([&lr] { lr.Draw(nullptr); })));
    auto crossAt = [&boxes, H, W](double x, double z, int nAcross)
    {
        for (const SBoxBounds& b : boxes)
        {
            const double cx = (b.lo[0] + b.hi[0]) / 2.0, cz = (b.lo[2] + b.hi[2]) / 2.0;
            if (std::abs((b.lo[1] + b.hi[1]) / 2.0 - 0.2 * H) < 1e-3 && std::abs(cx - x) < 1e-3 &&
                std::abs(cz - z) < 1e-3 && std::abs(b.hi[nAcross] - b.lo[nAcross] - W) < 1e-3)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(crossAt(1.0, 0.0, 2)); // the branch inlet's start, across Z
    EXPECT_TRUE(crossAt(0.0, 1.0, 0)); // the outlet's far end, across X
}

// A stopper placed by the document's command on a merging conveyor stands at its merge point, on
// a decision point at X 0 of its frame (the branch point), and is drawn with the element;
// deleted and undone, it is drawn with it again.
TEST(AttachedStopper, IsDrawnWithTheMergeOrDecisionPointItIsPlacedOn)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    const std::vector<std::pair<const char*, CGLElement* (*)()>> cases = {
        {"merge", []() -> CGLElement* { return new CGLMergeConveyer; }},
        {"decision point", []() -> CGLElement* { return new CGLDecisionPointConveyer; }},
    };
    for (const auto& [pszCase, make] : cases)
    {
        SCOPED_TRACE(pszCase);
        CConveyerModel model;
        CGLElement* pElement = model.Add(make());
        const double H = pElement->GetHeight();
        auto blades = [pElement, H]
        {
            int n = 0;
            for (const SBoxBounds& b : GroupBoxes(
                     GroupFaces(CGlFeedback::Capture([pElement] { pElement->Draw(nullptr); }))))
                n += std::abs(b.lo[1] - H) < 1e-4 && std::abs(b.hi[1] - H - 0.3) < 1e-4 &&
                             std::abs((b.lo[0] + b.hi[0]) / 2.0) < 1e-4
                         ? 1
                         : 0;
            return n;
        };
        EXPECT_EQ(blades(), 0);
        model.m_doc.SelectElement(pElement);
        model.m_doc.OnAddStopper();
        EXPECT_EQ(blades(), 1);
        CGLElement* pStopper = nullptr;
        for (CGLElement* p : model.m_doc.GetElements())
            if (p->GetParentDevice() == pElement)
                pStopper = p;
        ASSERT_NE(pStopper, nullptr);
        model.m_doc.ClearSelection();
        model.m_doc.SelectElement(pStopper);
        model.m_doc.OnDelete();
        EXPECT_EQ(blades(), 0);
        ASSERT_TRUE(model.m_doc.Undo());
        EXPECT_EQ(blades(), 1);
    }
}

namespace
{
// The places of every vertex an element's drawing puts out, rounded, in the element's own frame:
// two drawings that agree draw the same things at the same places.
std::vector<std::array<long, 3>> DrawnPoints(CGLElement& element)
{
    std::vector<std::array<long, 3>> points;
    const auto prims = CGlFeedback::Capture(
        [&element]
        {
            glTranslatef(-element.GetLocalX(), -element.m_fPositionZ, -element.m_fPositionY);
            element.Draw(nullptr);
        });
    for (const SFeedbackPrim& prim : prims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
            points.push_back(
                {std::lround(v.p[0] * 1e4), std::lround(v.p[1] * 1e4), std::lround(v.p[2] * 1e4)});
    return points;
}

// A stopper and then a sensor put on the element by the document's commands.
void PlaceStopperAndSensor(CQoremuDoc& doc, CGLElement* pElement)
{
    for (void (CQoremuDoc::*command)() : {&CQoremuDoc::OnAddStopper, &CQoremuDoc::OnAddSensor})
    {
        doc.ClearSelection();
        doc.SelectElement(pElement);
        (doc.*command)();
    }
    doc.ClearSelection();
}

std::vector<std::string> NamesOfPartsOn(CQoremuDoc& doc, const CGLElement* pElement)
{
    std::vector<std::string> names;
    for (CGLElement* p : doc.GetElements())
        if (p->GetParentDevice() == pElement)
            names.push_back(p->GetName());
    return names;
}

// Deleting the element through the document deletes the parts named; undone, all are back.
void ExpectDeletedWithItAndBackWithTheUndo(CQoremuDoc& doc, CGLElement* pElement,
                                           const std::vector<std::string>& parts)
{
    const std::string strName = pElement->GetName();
    doc.ClearSelection();
    doc.SelectElement(pElement);
    doc.OnDelete();
    EXPECT_EQ(doc.FindElementByName(strName), nullptr);
    for (const std::string& strPart : parts)
        EXPECT_EQ(doc.FindElementByName(strPart), nullptr) << strPart;
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.FindElementByName(strName), pElement);
    EXPECT_EQ(NamesOfPartsOn(doc, pElement), parts);
}
} // namespace

// A stopper and a sensor placed on a conveyor, a merging conveyor or a decision point are drawn
// with it as before once the model is saved and opened again, and once more after a second save;
// deleting the element deletes them, and its undo brings them back and drawn.
TEST(AttachedParts, AreDrawnAndDeletedWithTheirElementOnceTheModelIsReopened)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    const std::vector<std::pair<const char*, CGLElement* (*)(CConveyerModel&)>> cases = {
        {"conveyor", [](CConveyerModel& m) -> CGLElement* { return m.AddConveyer("E1"); }},
        {"merge", [](CConveyerModel& m) -> CGLElement* { return m.Add(new CGLMergeConveyer); }},
        {"decision point",
         [](CConveyerModel& m) -> CGLElement* { return m.Add(new CGLDecisionPointConveyer); }},
    };
    for (const auto& [pszCase, make] : cases)
    {
        SCOPED_TRACE(pszCase);
        CConveyerModel model;
        CGLElement* pElement = make(model);
        pElement->m_strName = "E1";
        const auto bare = DrawnPoints(*pElement);
        PlaceStopperAndSensor(model.m_doc, pElement);
        const auto placed = DrawnPoints(*pElement);
        ASSERT_NE(placed, bare);
        const std::vector<std::string> parts = NamesOfPartsOn(model.m_doc, pElement);
        ASSERT_EQ(parts.size(), 2u);
        std::vector<std::unique_ptr<CQoremuDoc>> reopened;
        CQoremuDoc* pSaved = &model.m_doc;
        for (int nTimes = 1; nTimes <= 2; ++nTimes)
        {
            SCOPED_TRACE(::testing::Message() << "reopened " << nTimes << " times");
            CArchive out;
            pSaved->WriteModel(out);
            reopened.push_back(std::make_unique<CQoremuDoc>());
            CQoremuDoc& doc = *reopened.back();
            CArchive in(out.GetBuffer());
            ASSERT_TRUE(doc.ReadModel(in));
            CGLElement* pRead = doc.FindElementByName("E1");
            ASSERT_NE(pRead, nullptr);
            EXPECT_EQ(DrawnPoints(*pRead), placed);
            EXPECT_EQ(NamesOfPartsOn(doc, pRead), parts);
            pSaved = &doc;
        }
        CGLElement* pRead = pSaved->FindElementByName("E1");
        ExpectDeletedWithItAndBackWithTheUndo(*pSaved, pRead, parts);
        EXPECT_EQ(DrawnPoints(*pRead), placed);
        for (auto& pDoc : reopened)
            pDoc->CloseDocument();
    }
}

// A model saved while the parts were kept out of their element's record (each named its element
// only as its holder) opens with them drawn with their element as when it was made, and deleted
// with it.
TEST(AttachedParts, AModelSavedWithoutTheirListOpensWithThemOnTheirElement)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(TestDataDir() + "/fuzz/model/stoppers-sensors-unlisted.emu"));
    // The same model made again as it was made for that file.
    CConveyerModel made;
    CGLElement* pConv = made.AddConveyer("C1");
    CGLElement* pMerge = made.Add(new CGLMergeConveyer);
    pMerge->m_strName = "M1";
    pMerge->SetPosition(4.0f, 0.0f, 0.0f);
    CGLElement* pPoint = made.Add(new CGLDecisionPointConveyer);
    pPoint->m_strName = "D1";
    pPoint->SetPosition(8.0f, 0.0f, 0.0f);
    for (CGLElement* p : {pConv, pMerge, pPoint})
        PlaceStopperAndSensor(made.m_doc, p);
    const std::pair<const char*, CGLElement*> elements[] = {
        {"C1", pConv}, {"M1", pMerge}, {"D1", pPoint}};
    for (const auto& [pszName, pMade] : elements)
    {
        SCOPED_TRACE(pszName);
        CGLElement* pRead = doc.FindElementByName(pszName);
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(DrawnPoints(*pRead), DrawnPoints(*pMade));
        const std::vector<std::string> parts = NamesOfPartsOn(doc, pRead);
        EXPECT_EQ(parts.size(), 2u);
        ExpectDeletedWithItAndBackWithTheUndo(doc, pRead, parts);
    }
    doc.CloseDocument();
}

// The merging conveyor's legs in Form 1 are its end posts alone: at the main line's input end,
// at the outlet's end and at the branch's input end, none at the merge point.
TEST(MergeLegs, FormOneDrawsOnlyTheEndPosts)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLMergeConveyer merge;
    merge.SetLegs(1);
    merge.m_nShowMark1 = 0;
    merge.m_nForm = 1;
    const SLegBoxes form1 = CountLegBoxes(merge);
    EXPECT_EQ(form1.nOnFloor, 6); // three posts, each a pair of boxes across the width
    EXPECT_EQ(form1.nBraces, 0);
    merge.m_nForm = 0;
    const SLegBoxes form0 = CountLegBoxes(merge);
    EXPECT_GT(form0.nOnFloor, form1.nOnFloor);
    EXPECT_GT(form0.nBraces, 0);
}

namespace
{
// The body of a left/right merge's drawing sorted by what each box is, from its size and
// height: belt surfaces (0.0267 high at the surface), side frames (0.08 high at the surface),
// posts (H high), braces (at a fifth of the height) and the 0.02 marker cubes above the surface.
// A post is a pair of boxes across the width; its place is the pair's middle.
struct SMergeBody
{
    std::vector<std::array<double, 4>> surfaces, frames;        // x0, x1, z0, z1, rounded
    std::vector<std::array<double, 2>> floorPosts, raisedPosts; // x, z of the pair's middle
    std::vector<std::array<double, 2>> markers;                 // x, z of each cube's centre
    int nBraces = 0, nArrows = 0;
};

double Round3(double d)
{
    return std::round(d * 1000.0) / 1000.0 + 0.0; // + 0.0: no -0
}

SMergeBody SortMergeBody(CGLElement& merge)
{
    const double H = merge.GetHeight();
    const auto prims = CGlFeedback::Capture([&merge] { merge.Draw(nullptr); });
    SMergeBody body;
    std::vector<std::array<double, 2>> floorBoxes, raisedBoxes;
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-3; };
    for (const SBoxBounds& b : GroupBoxes(GroupFaces(prims)))
    {
        const double sy = b.hi[1] - b.lo[1], cy = (b.lo[1] + b.hi[1]) / 2.0;
        const std::array<double, 4> extent = {Round3(b.lo[0]), Round3(b.hi[0]), Round3(b.lo[2]),
                                              Round3(b.hi[2])};
        const std::array<double, 2> centre = {(b.lo[0] + b.hi[0]) / 2.0, (b.lo[2] + b.hi[2]) / 2.0};
        if (near(sy, 1.0 / 37.5) && near(cy, H))
            body.surfaces.push_back(extent);
        else if (near(sy, 0.08) && near(cy, H))
            body.frames.push_back(extent);
        else if (near(sy, 1.0 / 37.5) && near(cy, 0.2 * H))
            ++body.nBraces;
        else if (near(sy, H) && near(b.lo[1], 0.0))
            floorBoxes.push_back(centre);
        else if (near(sy, H) && near(b.lo[1], H))
            raisedBoxes.push_back(centre);
    }
    auto pairUp = [](const std::vector<std::array<double, 2>>& boxes)
    {
        std::vector<std::array<double, 2>> posts;
        for (std::size_t i = 0; i + 1 < boxes.size(); i += 2)
            posts.push_back({Round3((boxes[i][0] + boxes[i + 1][0]) / 2.0),
                             Round3((boxes[i][1] + boxes[i + 1][1]) / 2.0)});
        if (boxes.size() % 2 != 0)
            posts.push_back({99.0, 99.0}); // half a post
        std::sort(posts.begin(), posts.end());
        return posts;
    };
    // The marker cubes are told by their tops, 0.06 above the surface, where nothing else is:
    // the corners of one top lie within 0.02 of each other.
    std::vector<std::vector<std::array<double, 2>>> tops;
    for (const SFeedbackPrim& prim : prims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            if (!near(v.p[1], H + 0.06))
                continue;
            auto it = std::find_if(tops.begin(), tops.end(),
                                   [&v](const auto& top) {
                                       return std::abs(top.front()[0] - v.p[0]) < 0.025 &&
                                              std::abs(top.front()[1] - v.p[2]) < 0.025;
                                   });
            if (it == tops.end())
                tops.push_back({{v.p[0], v.p[2]}});
            else
                it->push_back({v.p[0], v.p[2]});
        }
    for (const auto& top : tops)
    {
        double x0 = 1e9, x1 = -1e9, z0 = 1e9, z1 = -1e9;
        for (const auto& c : top)
        {
            x0 = std::min(x0, c[0]), x1 = std::max(x1, c[0]);
            z0 = std::min(z0, c[1]), z1 = std::max(z1, c[1]);
        }
        body.markers.push_back({Round3((x0 + x1) / 2.0), Round3((z0 + z1) / 2.0)});
    }
    std::sort(body.markers.begin(), body.markers.end());
    body.floorPosts = pairUp(floorBoxes);
    body.raisedPosts = pairUp(raisedBoxes);
    for (const auto& s : LineSegments(prims))
        if (std::hypot(s[1][0] - s[0][0], s[1][2] - s[0][2]) >= 0.3)
            ++body.nArrows;
    std::sort(body.surfaces.begin(), body.surfaces.end());
    std::sort(body.frames.begin(), body.frames.end());
    return body;
}
} // namespace

// Both left/right merges of the defaults (inlets and outlet 1, Width 0.4, Angle 90: T 0, E 0.2)
// with Arrow and Legs set, by Form, Form2 and the one-load-per-inlet mode. The left/right merge's
// inner inlet frames end 0.2 before the merge point and its outlet's surface and side frames are
// 0.8 long; the Y merge's outlet frames are 0.8 long, its inlets' frames 0.8 and 1.
TEST(LRMergeBody, FormsLegsFramesAndMarkersAsEachSettingAsksForThem)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    using V4 = std::vector<std::array<double, 4>>;
    using V2 = std::vector<std::array<double, 2>>;
    const double t = Round3(0.4 / 30.0); // half a frame's width
    auto frameX = [t](double x0, double x1, double z) {
        return std::array<double, 4>{x0, x1, Round3(z - t), Round3(z + t)};
    };
    auto frameZ = [t](double x, double z0, double z1) {
        return std::array<double, 4>{Round3(x - t), Round3(x + t), z0, z1};
    };
    struct SShape
    {
        const char* pszClass;
        V4 surfaces, frames;
        V2 posts, endPosts, markers;
        int nBraces;
    };
    auto sorted = [](auto v)
    {
        std::sort(v.begin(), v.end());
        return v;
    };
    const SShape shapes[] = {
        {"CGLLRMergeConveyer",
         sorted(V4{{-1.0, 0.0, -0.2, 0.2}, {0.0, 1.0, -0.2, 0.2}, {-0.2, 0.2, 0.2, 1.0}}),
         sorted(V4{frameX(-1.0, 0.0, -0.2), frameX(0.0, 1.0, -0.2), frameX(-1.0, -0.2, 0.2),
                   frameX(0.2, 1.0, 0.2), frameZ(-0.2, 0.2, 1.0), frameZ(0.2, 0.2, 1.0)}),
         sorted(V2{{-1.0, 0.0},
                   {1.0, 0.0},
                   {0.0, 1.0},
                   {-0.6, 0.0},
                   {-0.2, 0.0},
                   {0.6, 0.0},
                   {0.2, 0.0},
                   {0.0, 0.6}}),
         sorted(V2{{-1.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}}),
         sorted(V2{{-0.4, -0.2}, {-0.2, -0.2}, {0.2, -0.2}, {0.4, -0.2}}), 7},
        {"CGLLRMergeConveyer2",
         sorted(V4{{-0.2, 0.2, -1.0, 0.0}, {-0.2, 0.2, 0.0, 1.0}, {-1.0, 0.0, -0.2, 0.2}}),
         sorted(V4{frameZ(-0.2, -1.0, -0.2), frameZ(0.2, -1.0, 0.0), frameZ(-0.2, 0.2, 1.0),
                   frameZ(0.2, 0.0, 1.0), frameX(-1.0, -0.2, 0.2), frameX(-1.0, -0.2, -0.2)}),
         sorted(V2{{-1.0, 0.0}, {-0.5, 0.0}, {0.0, -1.0}, {0.0, -0.5}, {0.0, 1.0}, {0.0, 0.6}}),
         sorted(V2{{-1.0, 0.0}, {0.0, -1.0}, {0.0, 1.0}}),
         sorted(V2{{-0.2, -0.4}, {-0.2, -0.2}, {-0.2, 0.2}, {-0.2, 0.4}}), 9},
    };
    enum EPosts
    {
        none,
        ends,
        all,
        raised
    };
    struct SCase
    {
        int nForm, nForm2, bOneAtATime;
        bool bSurfaces, bFrames;
        EPosts posts;
        bool bBraces, bMarkers;
    };
    const SCase cases[] = {
        {0, 0, 0, true, true, all, true, true},      // everything
        {2, 0, 0, true, false, none, false, false},  // surfaces and arrows only
        {0, 1, 0, false, true, all, true, true},     // no surfaces
        {0, 0, 1, true, true, all, true, false},     // one load per inlet: no markers
        {1, 0, 0, true, true, ends, false, true},    // the three end posts
        {3, 0, 0, true, true, raised, false, true},  // posts from H to 2H, no braces
        {6, 0, 0, false, false, none, false, false}, // its loads only (it holds none)
        {7, 0, 0, false, false, none, false, false}, // nothing
    };
    for (const SShape& s : shapes)
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << s.pszClass << " Form " << c.nForm << " Form2 "
                                              << c.nForm2 << " one at a time " << c.bOneAtATime);
            std::unique_ptr<CGLLRMergeConveyer> pMerge(
                std::string(s.pszClass) == "CGLLRMergeConveyer" ? new CGLLRMergeConveyer
                                                                : new CGLLRMergeConveyer2);
            pMerge->m_nShowMark1 = 1;
            pMerge->m_bLegs = 1;
            pMerge->m_nForm = c.nForm;
            pMerge->m_nForm2 = c.nForm2;
            pMerge->m_bControlMode = c.bOneAtATime;
            pMerge->m_nMaxLoadCount = 0;
            const SMergeBody body = SortMergeBody(*pMerge);
            EXPECT_EQ(body.surfaces, c.bSurfaces ? s.surfaces : V4{});
            EXPECT_EQ(body.frames, c.bFrames ? s.frames : V4{});
            EXPECT_EQ(body.floorPosts, c.posts == all    ? s.posts
                                       : c.posts == ends ? s.endPosts
                                                         : V2{});
            EXPECT_EQ(body.raisedPosts, c.posts == raised ? s.posts : V2{});
            EXPECT_EQ(body.nBraces, c.bBraces ? s.nBraces : 0);
            EXPECT_EQ(body.markers, c.bMarkers ? s.markers : V2{});
            EXPECT_EQ(body.nArrows, c.nForm == 6 || c.nForm == 7 ? 0 : 3);
        }
}

// The parts of a left/right merge (defaults: Angle 90, the outlet along +Z) that answer picking
// with the extra name 1: the branch inlet's surface, and, turned with the outlet, its end post,
// its middle post and its braces; the main inlet and the outlet's surface carry none. The Y
// merge's branch inlet surface (along +Z) carries it, its main inlet and outlet do not.
TEST(LRMergePicking, TheSecondNameMarksTheBranchInletAndTheOutletsLegs)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    struct SRegion
    {
        const char* pszWhere;
        GLdouble plane[4]; // keeps what lies on its positive side
        bool bLR, bLRLegs, bY;
        bool bLRDraws, bYDraws; // anything of the merge lies there
    };
    const SRegion regions[] = {
        {"-x", {-1.0, 0.0, 0.0, -0.3}, false, false, false, true, true},
        {"+x", {1.0, 0.0, 0.0, -0.3}, true, true, false, true, false},
        {"+z", {0.0, 0.0, 1.0, -0.3}, false, true, true, true, true},
        {"-z", {0.0, 0.0, -1.0, -0.3}, false, false, false, false, true},
    };
    CGLLRMergeConveyer lr;
    CGLLRMergeConveyer2 y;
    for (CGLLRMergeConveyer* pMerge : {&lr, static_cast<CGLLRMergeConveyer*>(&y)})
        for (int bLegs : {0, 1})
        {
            if (pMerge == &y && bLegs)
                continue; // the Y merge's legs carry no second name of their own
            pMerge->m_nId = 77;
            pMerge->m_nShowMark1 = 0;
            pMerge->m_bLegs = bLegs;
            for (const SRegion& r : regions)
            {
                SCOPED_TRACE(::testing::Message()
                             << pMerge->GetShapeKind() << " legs " << bLegs << " " << r.pszWhere);
                const std::set<unsigned> names = CapturePickNames(
                    [pMerge, &r]
                    {
                        glClipPlane(GL_CLIP_PLANE0, r.plane);
                        glEnable(GL_CLIP_PLANE0);
                        pMerge->Draw(nullptr);
                        glDisable(GL_CLIP_PLANE0);
                    });
                EXPECT_EQ(names.count(77) == 1, pMerge == &y ? r.bYDraws : r.bLRDraws);
                const bool bWant = pMerge == &y ? r.bY : bLegs ? r.bLRLegs : r.bLR;
                EXPECT_EQ(names.count(1) == 1, bWant);
            }
        }
}

// At 60 degrees (W 0.4: T = 0.115, E = 0.231) the left/right merge's inner inlet frames are
// L1 - T - E = 0.654 and L2 + T - E = 0.885 long and the outlet's sides L3 - E -/+ T: posts at
// both inner frames' middles and ends nearer the merge point, at the three ends, and one at the
// middle of the outlet's shorter side frame, along the outlet.
TEST(LRMergeLegs, PostsFollowTheFramesAtAnAngle)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CGLLRMergeConveyer lr;
    lr.m_nShowMark1 = 0;
    lr.m_bLegs = 1;
    lr.SetBranchAngle2(60.0f);
    lr.OnParametersChanged();
    const double a = 60.0 * 3.141592653589793 / 180.0, W = 0.4;
    const double T = W / (2.0 * std::tan(a)), E = W / (2.0 * std::sin(a));
    const double fMain = 1.0 - T - E, fBranch = 1.0 + T - E, fOut = 1.0 - E - T;
    const double ox = -std::cos(a), oz = std::sin(a); // along the outlet
    std::vector<std::array<double, 2>> want = {{-1.0, 0.0},
                                               {1.0, 0.0},
                                               {ox, oz},
                                               {-1.0 + fMain / 2.0, 0.0},
                                               {-1.0 + fMain, 0.0},
                                               {1.0 - fBranch / 2.0, 0.0},
                                               {1.0 - fBranch, 0.0},
                                               {(1.0 - fOut / 2.0) * ox, (1.0 - fOut / 2.0) * oz}};
    std::sort(want.begin(), want.end());
    const SMergeBody body = SortMergeBody(lr);
    ASSERT_EQ(body.floorPosts.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_NEAR(body.floorPosts[i][0], want[i][0], 2e-3) << i;
        EXPECT_NEAR(body.floorPosts[i][1], want[i][1], 2e-3) << i;
    }
}

// The Y merge's posts: the three ends, the middles of the outlet and of the main inlet, and the
// middle of the branch inlet's stretch L2 - E - T only while that stretch is longer than W (at
// 45 degrees 0.517, at 30 degrees 0.254 with W 0.4).
TEST(LRMergeLegs, TheYMergesBranchInletPostNeedsItsStretchLongerThanTheWidth)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    for (double dAngle : {45.0, 30.0})
    {
        SCOPED_TRACE(dAngle);
        CGLLRMergeConveyer2 y;
        y.m_nShowMark1 = 0;
        y.m_bLegs = 1;
        y.SetBranchAngle2(static_cast<float>(dAngle));
        y.OnParametersChanged();
        const double a = dAngle * 3.141592653589793 / 180.0, W = 0.4;
        const double T = W / (2.0 * std::tan(a)), E = W / (2.0 * std::sin(a));
        const double c = std::cos(a), s = std::sin(a);
        std::vector<std::array<double, 2>> want = {
            {-1.0, 0.0}, {-0.5, 0.0}, {c, -s}, {0.5 * c, -0.5 * s}, {c, s}};
        const double fStretch = 1.0 - E - T;
        if (fStretch > W)
            want.push_back({(1.0 - fStretch / 2.0) * c, (1.0 - fStretch / 2.0) * s});
        std::sort(want.begin(), want.end());
        const SMergeBody body = SortMergeBody(y);
        ASSERT_EQ(body.floorPosts.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
        {
            EXPECT_NEAR(body.floorPosts[i][0], want[i][0], 2e-3) << i;
            EXPECT_NEAR(body.floorPosts[i][1], want[i][1], 2e-3) << i;
        }
    }
}
