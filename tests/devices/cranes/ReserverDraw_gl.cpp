#include "control/GLIOSection2.h"
#include "devices/cranes/GLPlonCrane.h"
#include "devices/cranes/GLReserver.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "elements/ElementDrawFrame.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <utility>

namespace
{
constexpr int kReserverViewSize = 128;
constexpr double kHalf = 1.5; // the view shows -1.5..1.5 on both axes

// Front view (x right, height up) of a reserver drawn in yellow; answers whether the point shows
// its colour (true) or the black background (false).
class ReserverDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kReserverViewSize, kReserverViewSize));
        m_reserver.SetColor1(1.0f, 1.0f, 0.0f);
        m_reserver.SetCraneHeight(1.0f);
    }
    void Render()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kHalf, kHalf, -kHalf, kHalf, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_reserver.Draw(nullptr);
        glFinish();
    }
    bool Lit(double x, double y)
    {
        const int px = static_cast<int>((x + kHalf) / (2 * kHalf) * kReserverViewSize);
        const int py = static_cast<int>((y + kHalf) / (2 * kHalf) * kReserverViewSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        return rgb[0] > 150 && rgb[1] > 150;
    }
    CGLReserver m_reserver;
};
} // namespace

TEST_F(ReserverDraw, ThePlatformAndTheColumnStandWhereTheModelSays)
{
    m_reserver.SetPlatformHeight(0.2f);
    Render();
    EXPECT_TRUE(Lit(0.4, 0.1));  // the platform, 1.1 wide and 0.2 high at height 0
    EXPECT_FALSE(Lit(0.8, 0.1)); // beside it
    EXPECT_TRUE(Lit(0.0, 0.8));  // the column, 1.0 high
    EXPECT_FALSE(Lit(0.0, 1.2)); // above it
    EXPECT_FALSE(Lit(0.4, 0.8)); // beside the column, above the platform
}

TEST_F(ReserverDraw, TheTieredSystemDrawsTheRackFramesOfItsTiers)
{
    CGLPlonSystem system;
    for (int i = 0; i < 2; ++i)
    {
        auto* pCrane = new CGLPlonCrane;
        pCrane->m_Color4[0] = pCrane->m_Color4[1] = 1.0f;
        pCrane->m_Color4[2] = 0.0f;
        ASSERT_TRUE(system.AddCrane(pCrane));
    }
    auto count = [&](double x0, double x1)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kHalf, kHalf, -kHalf, kHalf, -30.0, 30.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        system.Draw(nullptr);
        glFinish();
        int n = 0;
        for (double x = x0; x <= x1; x += 2 * kHalf / kReserverViewSize)
            for (double y = 0.1; y <= 1.4; y += 2 * kHalf / kReserverViewSize)
                n += Lit(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count(-1.3, -0.45), 0); // rack side 1 left of the aisle
    EXPECT_GT(count(0.45, 1.3), 0);   // rack side 2 right of it
    for (int i = 0; i < 2; ++i)
        system.GetTier(i)->m_bRack1Visible = 0;
    EXPECT_EQ(count(-1.3, -0.45), 0);
    EXPECT_GT(count(0.45, 1.3), 0);
    for (int i = 0; i < 2; ++i)
    {
        CGLElement* p = system.GetTier(i);
        p->SetParentLink(nullptr);
        delete p;
    }
    system.m_WorkList.clear();
}

namespace
{
// A load that draws a block on its own +x side only, 0.5 wide, from 0.3 to 0.6 high.
class COneSidedLoad : public CGLElement
{
public:
    void Draw(CQoremuView*) const override
    {
        glPushMatrix();
        ApplyElementPlacement(this);
        glColor3f(1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        glVertex3f(0.0f, 0.3f, 0.0f);
        glVertex3f(0.5f, 0.3f, 0.0f);
        glVertex3f(0.5f, 0.6f, 0.0f);
        glVertex3f(0.0f, 0.6f, 0.0f);
        glEnd();
        glPopMatrix();
    }
};
} // namespace

// The load on the platform is shown turned by 180 degrees: its own +x side shows at -x.
TEST_F(ReserverDraw, TheCarriedLoadIsShownTurnedAround)
{
    COneSidedLoad load;
    m_reserver.m_pHeldObject2 = &load;
    Render();
    m_reserver.m_pHeldObject2 = nullptr;
    EXPECT_TRUE(Lit(-0.25, 0.45));
    EXPECT_FALSE(Lit(0.25, 0.45));
}

// Under lighting the tiers' rack frames show their crane's Color4, as a crane's own racks do:
// the colour is given to the material as well.
TEST_F(ReserverDraw, TheTieredSystemLightsItsFramesInTheirTiersColour)
{
    CGLPlonSystem system;
    auto* pCrane = new CGLPlonCrane;
    pCrane->m_Color4[0] = 1.0f;
    pCrane->m_Color4[1] = pCrane->m_Color4[2] = 0.0f;
    ASSERT_TRUE(system.AddCrane(pCrane));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kHalf, kHalf, -kHalf, kHalf, -30.0, 30.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    system.Draw(nullptr);
    glFinish();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    int nRed = 0, nOther = 0;
    for (double x = -1.3; x <= -0.6; x += 2 * kHalf / kReserverViewSize)
        for (double y = 0.1; y <= 1.4; y += 2 * kHalf / kReserverViewSize)
        {
            const int px = static_cast<int>((x + kHalf) / (2 * kHalf) * kReserverViewSize);
            const int py = static_cast<int>((y + kHalf) / (2 * kHalf) * kReserverViewSize);
            unsigned char rgb[3];
            CTestGlContext::ReadPixel(px, py, rgb);
            if (rgb[0] + rgb[1] + rgb[2] == 0)
                continue;
            ++(rgb[0] > 2 * (rgb[1] + 1) && rgb[0] > 2 * (rgb[2] + 1) ? nRed : nOther);
        }
    EXPECT_GT(nRed, 0);
    EXPECT_EQ(nOther, 0);
    CGLElement* p = system.GetTier(0);
    p->SetParentLink(nullptr);
    delete p;
    system.m_WorkList.clear();
}

// Seen from the side (screen x along the platform's length), the column stands at +z until the
// sections lead to a linear track system on whose far side the reserver stands: then the drawing
// moves it to -z at once, without waiting for a run.
TEST_F(ReserverDraw, TheColumnFollowsTheTrackSystemItsSectionsLeadTo)
{
    auto side = [this]
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kHalf, kHalf, -kHalf, kHalf, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        // The section's drawing turns lighting on: the colour is kept as the material, lit
        // from the viewer.
        glDisable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_reserver.Draw(nullptr);
        glFinish();
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
        return std::pair(Lit(0.675, 0.5), Lit(-0.675, 0.5));
    };
    CGLIOSection2 section;
    section.SetMode(0);
    ASSERT_TRUE(m_reserver.AttachSection(&section));
    EXPECT_EQ(side(), std::pair(true, false));
    CGLLinearTrackSystem system;
    system.SetLocalX(2.0f);
    system.m_fPositionY = -3.0f;
    CGLElement station;
    station.SetParentDevice(&system);
    section.m_pNextDevice = &station;
    EXPECT_EQ(side(), std::pair(false, true));
    section.m_pNextDevice = nullptr;
    m_reserver.OnElementDeleted(&section);
}
