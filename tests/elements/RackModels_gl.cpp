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
    m_rack.m_nForm = 0;
    for (int bFlatTop : {0, 1})
    {
        SCOPED_TRACE(bFlatTop);
        const auto aBoxes = Boxes(
            [&]
            {
                DrawFlowRackModel(&m_rack, nullptr, 1, 0.05, 2.0, 1.5, 0.3, bFlatTop, 5.0, 1.5,
                                  m_aBays, aLevels);
            });
        ASSERT_EQ(aBoxes.size(), 8u + 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            const SBoxBounds& plate = aBoxes[8 + i];
            const bool bLevel = bFlatTop && i == 2;
            // a level plate is its own thickness high; a tilted one rises along its length
            EXPECT_EQ(std::fabs(plate.hi[1] - plate.lo[1] - 0.05) < 1e-4, bLevel) << i;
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
