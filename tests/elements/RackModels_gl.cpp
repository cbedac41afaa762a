#include "elements/GLElement.h"
#include "elements/RackModels.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/TestElements.h"

#include <GL/gl.h>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The bounds of each box of a drawing.
std::vector<SBoxBounds> Boxes(const std::function<void()>& fnDraw)
{
    const auto aFaces = GroupFaces(CGlFeedback::Capture(fnDraw));
    EXPECT_EQ(aFaces.size() % 6, 0u);
    return GroupBoxes(aFaces);
}

class CCountingElement : public CGLElement
{
public:
    explicit CCountingElement(std::vector<const CGLElement*>* pOrder) : m_pOrder(pOrder) {}
    void Draw(CQoremuView*) const override { m_pOrder->push_back(this); }
    std::vector<const CGLElement*>* m_pOrder;
};

class RackModels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent());
        m_rack.m_fLength = 3.0f, m_rack.m_fWidth = 1.0f, m_rack.m_fHeight = 2.0f;
    }
    CGLElement m_rack;
    const std::vector<float> m_aBays = {1.0f, 1.0f, 1.0f};
};
} // namespace

TEST_F(RackModels, RackPostsPerBayBoundaryAndTheLevelPartsOfItsForm)
{
    const std::vector<float> aLevels = {0.5f, 1.2f};
    struct
    {
        int nForm;
        std::vector<float> aLevels;
        size_t nBoxes;
    } const aCases[] = {
        {0, {}, 8},              // three bays: four pairs of posts, no levels: posts only
        {0, aLevels, 8 + 2},     // a shelf per level
        {1, aLevels, 8 + 2 * 6}, // four cross beams and two beams along the rack per level
        {2, aLevels, 8},         // other Forms: posts only
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nForm);
        m_rack.m_nForm = c.nForm;
        const auto aBoxes =
            Boxes([&] { DrawRackModel(&m_rack, nullptr, 1, 0.1, m_aBays, c.aLevels); });
        ASSERT_EQ(aBoxes.size(), c.nBoxes);
        for (size_t k = 0; k < 4; ++k) // front and back post of each boundary, 1 m apart in z
        {
            EXPECT_NEAR(aBoxes[2 * k].lo[2], k * 1.0, 1e-4);
            EXPECT_NEAR(aBoxes[2 * k].lo[0], 0.0, 1e-4);
            EXPECT_NEAR(aBoxes[2 * k + 1].hi[0], 1.0 + 0.005, 1e-4);
        }
    }
}

TEST_F(RackModels, FlowRackWithFlatTopLeavesOnlyItsHighestLevelUntilted)
{
    const std::vector<float> aLevels = {0.5f, 1.0f, 1.5f};
    // Form 0: one lane plate per level; Form 1: four cross beams, then the front and back rail
    struct
    {
        int nForm;
        size_t nPerLevel;
    } const aForms[] = {{0, 1}, {1, 6}};
    for (const auto& form : aForms)
        for (int bFlatTop : {0, 1})
        {
            SCOPED_TRACE(form.nForm);
            SCOPED_TRACE(bFlatTop);
            m_rack.m_nForm = form.nForm;
            const auto aBoxes = Boxes(
                [&]
                {
                    DrawFlowRackModel(&m_rack, nullptr, 1, 0.05, 2.0, 1.5, 0.3, bFlatTop, 5.0, 1.5,
                                      m_aBays, aLevels);
                });
            ASSERT_EQ(aBoxes.size(), 8u + 3u * form.nPerLevel);
            for (size_t i = 0; i < 3; ++i)
            {
                // the plate, or the front rail
                const SBoxBounds& part =
                    aBoxes[8 + form.nPerLevel * (i + 1) - 1 - (form.nForm == 1 ? 1 : 0)];
                const bool bLevel = bFlatTop && i == 2;
                // a level part is its own thickness high; a tilted one rises along its length
                EXPECT_EQ(std::fabs(part.hi[1] - part.lo[1] - 0.05) < 1e-4, bLevel) << i;
            }
        }
}

TEST_F(RackModels, MovableRackUnitsStandBackToBackInPairsAfterAnAisle)
{
    m_rack.m_nForm = 2; // posts only
    const std::vector<float> aOneBay = {1.0f};
    const double D = 1.0, a = 0.5;
    const auto aBoxes = Boxes(
        [&] {
            DrawMovableRackModel(&m_rack, nullptr, 1, 4, 0.1, 2.0, D, 1, 1, 0.5, 1.0, a, aOneBay,
                                 {});
        });
    ASSERT_EQ(aBoxes.size(), 4u * 4u); // two boundaries of two posts per unit
    const double adUnitX[4] = {0.0, D + a, 2 * D + a, 3 * D + 2 * a};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(aBoxes[4 * i].lo[0], adUnitX[i], 1e-4);
        EXPECT_NEAR(aBoxes[4 * i + 1].hi[0], adUnitX[i] + D, 1e-4);
    }
}

TEST_F(RackModels, CraneRackFrameBracedDrawsOneBraceFewerThanItHasLevels)
{
    // The braces are the only parts turned about z: four of their faces lean.
    auto braces = [&](const std::vector<float>& aLevels, int nSide)
    {
        size_t nLeaning = 0;
        for (const SFace& f : GroupFaces(CGlFeedback::Capture(
                 [&] {
                     DrawCraneRackFrameBraced(&m_rack, nSide, nullptr, 1, 0.08, m_aBays, aLevels);
                 })))
            nLeaning += std::fabs(f.n[0]) > 0.1 && std::fabs(f.n[1]) > 0.1;
        return nLeaning / 4;
    };
    EXPECT_EQ(braces({0.6f, 1.2f, 1.8f}, 1), 2u);
    EXPECT_EQ(braces({0.6f, 1.2f, 1.8f}, 2), 2u);
    EXPECT_EQ(braces({0.6f}, 1), 0u);
    EXPECT_EQ(braces({}, 1), 0u);
    // The plain frame: four post pairs and four beams per level.
    EXPECT_EQ(
        Boxes([&] { DrawCraneRackFrame(&m_rack, nullptr, 1, 0.08, m_aBays, {{0.6f}}); }).size(),
        8u + 4u);
}

TEST_F(RackModels, StockElementsDrawInOrderLeavingOutGroupMembers)
{
    std::vector<const CGLElement*> aOrder;
    CPlainGroup group; // outlives its member, which tells it when it goes
    CCountingElement first(&aOrder), member(&aOrder), last(&aOrder);
    member.m_bAttached = 1, member.m_pAttachedTo = &group;
    const CElementList list = {&first, nullptr, &member, &last};
    DrawStockElements(list, nullptr, 0, 1);
    EXPECT_EQ(aOrder, (std::vector<const CGLElement*>{&first, &last}));
}

TEST_F(RackModels, MovableRackBeamFrameBarsAndEndBracing)
{
    // One unit of two 1 m bays (m = 2), post 0.1, depth 1, unit length 2, levels 0.5 and 1.5;
    // 1 x 2 pairs of cross bars every 0.5 from the unit's start.
    m_rack.m_nForm = 1;
    const std::vector<float> aBays = {1.0f, 1.0f}, aLevels = {0.5f, 1.5f};
    const double b = 0.1;
    const auto aBoxes = Boxes(
        [&]
        {
            DrawMovableRackModel(&m_rack, nullptr, 1, 1, b, 2.0, 1.0, 1, 2, 0.5, 2.0, 0.3, aBays,
                                 aLevels);
        });
    // 3 boundaries x 2 posts, per level 2 beams + 4 bars, 2 diagonal pairs, 2 top bars
    ASSERT_EQ(aBoxes.size(), 6u + 2u * 6u + 4u + 2u);
    const double adPostZ[3] = {0.0, 0.95, 1.9}; // a bay less b/2 at the first and last bay
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(aBoxes[2 * k].lo[2], adPostZ[k], 1e-4) << "post " << k;
        EXPECT_NEAR(aBoxes[2 * k + 1].hi[0], 1.0, 1e-4) << "back post " << k;
    }
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const double y = aLevels[i] - b;
        for (size_t n = 0; n < 2; ++n) // the beams along the unit at the front and the back
        {
            const SBoxBounds& beam = aBoxes[6 + 6 * i + n];
            EXPECT_NEAR(beam.lo[1], y, 1e-4);
            EXPECT_NEAR(beam.hi[2] - beam.lo[2], 2.0, 1e-4);
        }
        EXPECT_NEAR(aBoxes[6 + 6 * i].lo[0], 1.0 - b, 1e-4);
        EXPECT_NEAR(aBoxes[6 + 6 * i + 1].lo[0], 0.0, 1e-4);
        const double adBarZ[4] = {0.075, 0.425, 0.575, 0.925}; // 0.15 and 0.85 into each 0.5
        for (size_t n = 0; n < 4; ++n)
        {
            const SBoxBounds& bar = aBoxes[6 + 6 * i + 2 + n];
            EXPECT_NEAR((bar.lo[2] + bar.hi[2]) / 2.0, adBarZ[n], 1e-4) << "bar " << n;
            EXPECT_NEAR(bar.lo[1], y, 1e-4);
            EXPECT_NEAR(bar.hi[0] - bar.lo[0], 1.0, 1e-4);
        }
    }
    // The top bars of the end bracing stand at the highest level, at both ends of the unit.
    for (size_t n = 0; n < 2; ++n)
    {
        const SBoxBounds& bar = aBoxes[6 + 12 + 4 + n];
        EXPECT_NEAR(bar.lo[1], 1.5, 1e-4);
        EXPECT_NEAR((bar.lo[2] + bar.hi[2]) / 2.0, n == 0 ? 1.95 : 0.05, 1e-4);
    }
}

TEST_F(RackModels, CraneRackFrameRunsFromItsOriginTowardsMinusZ)
{
    // Three 1 m bays, aisle 1 wide (x), 3 long, 2 high; post 0.08, one level at 0.6.
    const double p = 0.08;
    const auto aBoxes =
        Boxes([&] { DrawCraneRackFrame(&m_rack, nullptr, 1, p, m_aBays, {{0.6f}}); });
    ASSERT_EQ(aBoxes.size(), 8u + 4u);
    for (size_t k = 0; k < 4; ++k)
        for (size_t n = 0; n < 2; ++n)
        {
            const SBoxBounds& post = aBoxes[2 * k + n];
            EXPECT_NEAR((post.lo[2] + post.hi[2]) / 2.0, -1.0 * k, 1e-4) << k;
            EXPECT_NEAR((post.lo[0] + post.hi[0]) / 2.0, n == 0 ? 0.5 : -0.5, 1e-4) << k;
            EXPECT_NEAR(post.hi[1], 2.0, 1e-4) << k;
        }
    for (size_t n = 0; n < 2; ++n)
    {
        const SBoxBounds& beam = aBoxes[8 + n]; // along the aisle, z -3..0
        EXPECT_NEAR(beam.lo[2], -3.0, 1e-4);
        EXPECT_NEAR(beam.hi[2], 0.0, 1e-4);
        EXPECT_NEAR(beam.lo[1], 0.6 - p, 1e-4);
        const SBoxBounds& cross = aBoxes[10 + n]; // across at the two ends
        EXPECT_NEAR((cross.lo[2] + cross.hi[2]) / 2.0, n == 0 ? 0.0 : -3.0, 1e-4);
        EXPECT_NEAR(cross.hi[0] - cross.lo[0], 1.0, 1e-4);
    }
}
