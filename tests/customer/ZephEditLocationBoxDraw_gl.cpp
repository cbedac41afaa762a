#include "../support/LoadedObjects.h"
#include "customer/ZephEditLocationBox.h"
#include "platform/Archive.h"
#include "tests/support/GlContext.h"
#include "tests/support/ModelFixtures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <memory>

namespace
{
void DrawZephBoxFromFront(const CGLZephEditLocationBox& box)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2.0, 2.0, -2.0, 2.0, -20.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    box.Draw(nullptr);
    glFinish();
}
} // namespace

// A box seen from the front fills the view's centre in the colour of its mark: colour 1
// unmarked, colour 2 blocked (whatever else), colour 3 an escape cell.
TEST(CGLZephEditLocationBoxDraw, EachMarkDrawsTheBoxInItsOwnColour)
{
    constexpr int kSize = 64;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    struct SCase
    {
        int nMark; // applied after the first
        int nFirst;
        unsigned char abWant[3];
    };
    const SCase cases[] = {
        {1, 1, {204, 25, 25}}, // colour 1 (0.8, 0.1, 0.1)
        {0, 1, {102, 25, 25}}, // colour 2 (0.4, 0.1, 0.1)
        {8, 1, {51, 204, 51}}, // colour 3 (0.2, 0.8, 0.2)
        {0, 8, {102, 25, 25}}, // a block replaces the escape mark
    };
    for (const SCase& c : cases)
    {
        CGLZephEditLocationBox box(0.0f, -1.0f, 0.0f, "EDIT_1", "", 1, 2.0f, 2.0f, 2.0f, 0.8f, 0.1f,
                                   0.1f, nullptr, nullptr);
        box.ApplyLocationState(c.nFirst);
        box.ApplyLocationState(c.nMark);
        DrawZephBoxFromFront(box);
        unsigned char rgb[3] = {};
        CTestGlContext::ReadPixel(kSize / 2, kSize / 2, rgb);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.abWant[i], 3) << c.nFirst << "->" << c.nMark << " channel " << i;
        CTestGlContext::ReadPixel(2, 2, rgb); // the corner stays background
        EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
    }
}

// A cell read from a file with both marks is drawn as blocked: the block wins over the escape mark.
TEST(CGLZephEditLocationBoxDraw, ABoxReadWithBothMarksDrawsInTheBlockedColour)
{
    constexpr int kSize = 64;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLZephEditLocationBox written(0.0f, -1.0f, 0.0f, "EDIT_1", "", 1, 2.0f, 2.0f, 2.0f, 0.8f, 0.1f,
                                   0.1f, nullptr, nullptr);
    CFixtureWriter w;
    w.BeginObject("CGLZephEditLocationBox", 1);
    written.CGLCube::Serialize(w.m_ar);
    w.Int(1); // version
    w.Int(9); // blocked and an escape cell
    CArchive r(w.Bytes());
    std::unique_ptr<CObject> pRead(r.ReadObject(nullptr));
    LeaveLoadedToTest(r, {pRead.get()});
    const auto* pBox = dynamic_cast<const CGLZephEditLocationBox*>(pRead.get());
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetLocationState(), 9);
    DrawZephBoxFromFront(*pBox);
    unsigned char rgb[3] = {};
    CTestGlContext::ReadPixel(kSize / 2, kSize / 2, rgb);
    const unsigned char abWant[3] = {102, 25, 25}; // colour 2 (0.4, 0.1, 0.1)
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rgb[i], abWant[i], 3) << "channel " << i;
}
