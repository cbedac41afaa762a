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

TEST_F(RackModels, RackLevelPartsLieUnderTheirLevelsAndSpanTheWholeRack)
{
    // Three 1 m bays, 3 long (z), 1 deep (x), post 0.1; levels 0.5 and 1.2.
    const std::vector<float> aLevels = {0.5f, 1.2f};
    const double b = 0.1;
    auto expectUnderLevel = [&](const SBoxBounds& part, double dLevel)
    {
        EXPECT_NEAR(part.lo[1], dLevel - b, 1e-4);
        EXPECT_NEAR(part.hi[1], dLevel, 1e-4);
    };

    m_rack.m_nForm = 1; // beams
    const auto aBeams = Boxes([&] { DrawRackModel(&m_rack, nullptr, 1, b, m_aBays, aLevels); });
    ASSERT_EQ(aBeams.size(), 8u + 2u * 6u);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        for (size_t k = 0; k < 4; ++k) // a cross beam over the depth at each post pair
        {
            const SBoxBounds& cross = aBeams[8 + 6 * i + k];
            expectUnderLevel(cross, aLevels[i]);
            EXPECT_NEAR(cross.lo[0], 0.0, 1e-4);
            EXPECT_NEAR(cross.hi[0], 1.0, 1e-4);
            EXPECT_NEAR(cross.lo[2], 1.0 * k, 1e-4);
            EXPECT_NEAR(cross.hi[2], 1.0 * k + b, 1e-4);
        }
        for (size_t n = 0; n < 2; ++n) // the beams along the rack, over the front and back posts
        {
            const SBoxBounds& beam = aBeams[8 + 6 * i + 4 + n];
            expectUnderLevel(beam, aLevels[i]);
            EXPECT_NEAR(beam.lo[0], n == 0 ? 0.0 : 1.0 - b, 1e-4);
            EXPECT_NEAR(beam.hi[0], n == 0 ? b : 1.0, 1e-4);
            EXPECT_NEAR(beam.lo[2], 0.0, 1e-4);
            EXPECT_NEAR(beam.hi[2], 3.0, 1e-4);
        }
    }

    m_rack.m_nForm = 0; // shelves
    const auto aShelves = Boxes([&] { DrawRackModel(&m_rack, nullptr, 1, b, m_aBays, aLevels); });
    ASSERT_EQ(aShelves.size(), 8u + 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const SBoxBounds& shelf = aShelves[8 + i];
        expectUnderLevel(shelf, aLevels[i]);
        EXPECT_NEAR(shelf.lo[0], 0.0, 1e-4);
        EXPECT_NEAR(shelf.hi[0], 1.0, 1e-4);
        EXPECT_NEAR(shelf.lo[2], 0.0, 1e-4);
        EXPECT_NEAR(shelf.hi[2], 3.0, 1e-4);
    }
}

TEST_F(RackModels, CraneRackFrameBracedSupportsEveryBayAndBracesEachLevelToTheNext)
{
    // Three 1 m bays, aisle 1 wide, 3 long; post 0.08; levels 0.6 and 1.2.
    const double p = 0.08, W = 1.0;
    const std::vector<float> aLevels = {0.6f, 1.2f};
    for (int nSide : {1, 2})
    {
        SCOPED_TRACE(nSide);
        const auto aFaces = GroupFaces(CGlFeedback::Capture(
            [&] { DrawCraneRackFrameBraced(&m_rack, nSide, nullptr, 1, p, m_aBays, aLevels); }));
        const auto aBoxes = GroupBoxes(aFaces);
        // 4 post pairs; per level per bay 2 cross beams and 4 corner pieces, a rail; one brace
        ASSERT_EQ(aBoxes.size(), 8u + 2u * (3u * 6u + 1u) + 1u);
        size_t n = 8;
        for (size_t i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i);
            for (size_t j = 0; j < 3; ++j)
            {
                const double zc = -0.5 - 1.0 * j; // the middle of bay j
                for (double dz : {0.35, -0.35})   // the cross beams, 0.7 of the bay apart
                {
                    const SBoxBounds& beam = aBoxes[n++];
                    EXPECT_NEAR(beam.hi[0] - beam.lo[0], W + p, 1e-4);
                    EXPECT_NEAR(beam.lo[1], aLevels[i] - p, 1e-4);
                    EXPECT_NEAR((beam.lo[2] + beam.hi[2]) / 2.0, zc + dz, 1e-4) << j;
                }
                for (int k = 0; k < 4; ++k) // the corner pieces, flush with the bay's corners
                {
                    const SBoxBounds& piece = aBoxes[n++];
                    EXPECT_NEAR(std::fabs((piece.lo[0] + piece.hi[0]) / 2.0), W / 2.0, 1e-4);
                    EXPECT_NEAR(std::fabs((piece.lo[2] + piece.hi[2]) / 2.0 - zc), 0.425, 1e-4);
                    EXPECT_NEAR(piece.hi[2] - piece.lo[2], 0.15, 1e-4);
                }
            }
            const SBoxBounds& rail = aBoxes[n++]; // along the aisle on the crane's side
            EXPECT_NEAR((rail.lo[0] + rail.hi[0]) / 2.0, nSide == 1 ? -W / 2.0 : W / 2.0, 1e-4);
            EXPECT_NEAR(rail.lo[1], aLevels[i] - 2.0 * p, 1e-4);
            EXPECT_NEAR(rail.hi[1] - rail.lo[1], 0.7 * p, 1e-4);
            EXPECT_NEAR(rail.lo[2], -3.0, 1e-4);
            EXPECT_NEAR(rail.hi[2], 0.0, 1e-4);
            if (i == 1)
                break;
            // The brace runs across the aisle from this level's beams up to the next level's,
            // rising towards +x on side 1 and towards -x on side 2; its slope takes the frame's
            // own degree factor, a hair steeper than the diagonal itself.
            const double dLength = std::hypot(W, 0.6), dHalf = dLength / 2.0;
            const double a = std::atan(0.6 / W) * 57.324840764331206 * M_PI / 180.0;
            const SBoxBounds& brace = aBoxes[n];
            const double yMiddle = aLevels[0] - p + 0.3;
            EXPECT_NEAR(brace.lo[1], yMiddle - dHalf * std::sin(a), 1e-4);
            EXPECT_NEAR(brace.hi[1], yMiddle + dHalf * std::sin(a) + p * std::cos(a), 1e-4);
            EXPECT_NEAR(brace.lo[1], aLevels[0] - p, 1e-3);
            EXPECT_NEAR(brace.hi[1], aLevels[1] - p + p * W / dLength, 1e-3);
            std::array<double, 3> top{0.0, -1e9, 0.0};
            for (size_t f = 6 * n; f < 6 * n + 6; ++f)
                for (const auto& corner : aFaces[f].aCorners)
                    if (corner[1] > top[1])
                        top = corner;
            // the upper edge of its high end
            const double dTopX = p / 2.0 + dHalf * std::cos(a) - p * std::sin(a);
            EXPECT_NEAR(top[0], nSide == 1 ? dTopX : -dTopX, 1e-4);
            ++n;
        }
    }
}

TEST_F(RackModels, FlowRackBackPostsRiseAndTheLevelTopLaneStartsAtTheFront)
{
    // Post 0.05, front posts 2 high, depth 1.5, back posts 0.3 higher, lanes 1.5 long; three
    // 1 m bays; flat top, so the highest level (1.5) lies level.
    const double b = 0.05, H = 2.0, D = 1.5, r = 0.3, F = 1.5, l = 3.0;
    const std::vector<float> aLevels = {0.5f, 1.0f, 1.5f};
    auto draw = [&](int nForm)
    {
        m_rack.m_nForm = nForm;
        return Boxes(
            [&]
            { DrawFlowRackModel(&m_rack, nullptr, 1, b, H, D, r, 1, 5.0, F, m_aBays, aLevels); });
    };
    const auto aPlates = draw(0);
    ASSERT_EQ(aPlates.size(), 8u + 3u);
    for (size_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const SBoxBounds &front = aPlates[2 * k], &back = aPlates[2 * k + 1];
        EXPECT_NEAR(front.lo[0], 0.0, 1e-4);
        EXPECT_NEAR(front.lo[1], 0.0, 1e-4);
        EXPECT_NEAR(front.hi[1], H, 1e-4);
        EXPECT_NEAR(front.lo[2], 1.0 * k, 1e-4);
        EXPECT_NEAR(back.hi[0], D + 0.005, 1e-4);
        EXPECT_NEAR(back.hi[1], H + r + 0.005, 1e-4);
    }
    const SBoxBounds& plate = aPlates[10]; // the highest lane plate, from the front over the bays
    EXPECT_NEAR(plate.lo[0], 0.0, 1e-4);
    EXPECT_NEAR(plate.hi[0], F, 1e-4);
    EXPECT_NEAR(plate.lo[1], 1.5 - b, 1e-4);
    EXPECT_NEAR(plate.hi[1], 1.5, 1e-4);
    EXPECT_NEAR(plate.lo[2], 0.0, 1e-4);
    EXPECT_NEAR(plate.hi[2], b + l, 1e-4);

    const auto aFrames = draw(1);
    ASSERT_EQ(aFrames.size(), 8u + 3u * 6u);
    for (size_t k = 0; k < 4; ++k) // the highest level's cross beams between the rails
    {
        const SBoxBounds& beam = aFrames[8 + 12 + k];
        EXPECT_NEAR(beam.lo[0], b, 1e-4) << k;
        EXPECT_NEAR(beam.hi[0], F, 1e-4) << k;
        EXPECT_NEAR(beam.lo[1], 1.5 - b, 1e-4) << k;
        EXPECT_NEAR(beam.lo[2], 1.0 * k, 1e-4) << k;
    }
    for (size_t n = 0; n < 2; ++n) // its front rail and, D - b behind, its back rail
    {
        const SBoxBounds& rail = aFrames[8 + 12 + 4 + n];
        EXPECT_NEAR(rail.lo[0], n == 0 ? 0.0 : D - b, 1e-4) << n;
        EXPECT_NEAR(rail.lo[1], 1.5 - b, 1e-4) << n;
        EXPECT_NEAR(rail.lo[2], b / 2.0, 1e-4) << n;
        EXPECT_NEAR(rail.hi[2], b / 2.0 + l, 1e-4) << n;
    }
}
