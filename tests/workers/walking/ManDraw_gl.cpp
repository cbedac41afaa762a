#include "devices/cranes/GLHoistCrane.h"
#include "devices/loads/Box.h"
#include "geometry/Vect3f.h"
#include "kernel/Message.h"
#include "tests/devices/conveyors/TopViewKit.h"
#include "workers/walking/GLMan.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

// Seen from above (screen x = model x, screen y = -z): the carrying figure stands at its course
// start with the load it was handed and at its course end while it hands the load over; the
// cart forms carry the load on the cart beside the course.
TEST(ManDraw, TheFigureAndItsLoadStandWhereTheCycleHasThem)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    const CTopView view(5.0);
    for (const int nForm : {0, 1, 3})
    {
        SCOPED_TRACE(nForm);
        CGLMan man;
        man.m_nForm = nForm;
        man.m_fRotationZ = 0.0f;
        man.SetCourseLength(3.0f);
        CGLBox box;
        box.SetColor1(1.0f, 1.0f, 0.0f);
        box.SetLength(0.6f);
        box.SetWidth(0.6f);
        box.SetHeight(0.4f);
        ASSERT_EQ(man.AddBox(&box), 1);
        view.Render(man);
        const int nAtStart = view.CountIn('Y', -2.5, 2.5, -2.2, 1.5);
        EXPECT_GT(nAtStart, 20);
        EXPECT_EQ(view.CountIn('Y', -2.5, 2.5, 2.0, 4.5), 0);
        EXPECT_EQ(view.At(-4.8, -4.8), 'K');

        for (int i = 0; i < 25 && man.GetState() != CGLMan::STATE_HANDING_OVER; ++i)
            man.TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(man.GetState(), CGLMan::STATE_HANDING_OVER);
        view.Render(man);
        EXPECT_GT(view.CountIn('Y', -2.5, 2.5, 1.5, 4.5), 20);
        EXPECT_EQ(view.CountIn('Y', -2.5, 2.5, -2.2, 1.0), 0);
        man.OnElementDeleted(&box);
    }
}

// Seen from the side (screen y = height): the lift truck of form 2 stands under a mast of 2 m,
// whose top bar lies 2.12 to 2.22 m above the floor, above everything else.
TEST(ManDraw, TheLiftTruckFormStandsUnderAMastOfTwoMetres)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    const CTopView view(3.0);
    auto drawn = [&](double y0, double y1)
    {
        int n = 0;
        for (const char c : {'?', 'Y', 'R', 'G', 'B'})
            n += view.CountIn(c, -2.9, 2.9, y0, y1);
        return n;
    };
    CGLMan man;
    man.m_nForm = 2;
    man.m_fRotationZ = 0.0f;
    view.RenderSide(man);
    EXPECT_GT(drawn(2.14, 2.2), 6); // a bar 0.1 m across at the least
    EXPECT_EQ(drawn(2.25, 2.9), 0);
}

namespace
{
// A handed-over load that notes where it is drawn: the origin of the frame it is drawn in.
class CManHeldPlace : public CGLElement
{
public:
    void Draw(CQoremuView* /*pView*/) const override
    {
        float m[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        m_afAt[0] = m[12]; // floor X
        m_afAt[1] = m[13]; // height
        m_afAt[2] = m[14]; // floor Y
    }
    mutable float m_afAt[3] = {};
};
} // namespace

// A hoist crane that picks the load from the figure reaches for the course end moved by the
// figure's load anchor. Waiting there to hand the load over, each form holds it where the
// anchor says: in the hands, on the cart, on the forks, or at the box offsets of an own shape.
TEST(ManDraw, TheLoadAnchorAtTheCourseEndIsWhereTheLoadIsDrawn)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    struct SCase
    {
        int nForm;
        bool bOwnShape;
        float fHeading, fScale;
    };
    const SCase cases[] = {
        {0, false, 0.0f, 1.0f},   {0, false, -90.0f, 1.0f}, {0, false, 35.0f, 2.0f},
        {1, false, 0.0f, 1.0f},   {1, false, -90.0f, 1.5f}, {3, false, 120.0f, 1.0f},
        {4, false, -60.0f, 0.8f}, {2, false, 0.0f, 1.0f},   {2, false, -90.0f, 1.0f},
        {2, false, 45.0f, 1.0f},  {2, false, 150.0f, 1.5f}, {0, true, 0.0f, 1.0f},
        {1, true, -120.0f, 2.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.nForm << " own shape " << c.bOwnShape
                                        << " heading " << c.fHeading << " scale " << c.fScale);
        CGLMan man;
        man.m_nForm = c.nForm;
        man.m_fScale = c.fScale;
        man.m_fRotationZ = c.fHeading;
        man.SetPosition(1.5f, 0.2f, -0.7f);
        man.SetCourseLength(2.0f);
        man.SetBoxXPosn(0.1f);
        man.SetBoxYPosn(0.2f);
        man.SetBoxZPosn(0.3f);
        CGLElement shape;
        if (c.bOwnShape)
            man.m_ChildList.push_back(&shape);
        CManHeldPlace load;
        load.SetLength(0.8f);
        ASSERT_EQ(man.AddBox(&load), 1);
        for (int i = 0; i < 100 && man.GetState() != CGLMan::STATE_HANDING_OVER; ++i)
            man.TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(man.GetState(), CGLMan::STATE_HANDING_OVER);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        man.Draw(nullptr);
        float fEndX = 0.0f, fEndHeight = 0.0f, fEndY = 0.0f;
        man.GetEndFacing(nullptr, &fEndX, &fEndHeight, &fEndY);
        float x = 0.0f, h = 0.0f, y = 0.0f;
        man.GetLoadAnchorOffset(&x, &h, &y);
        EXPECT_NEAR(fEndX + x, load.m_afAt[0], 1e-3);
        EXPECT_NEAR(fEndHeight + h, load.m_afAt[1], 1e-3);
        EXPECT_NEAR(fEndY + y, load.m_afAt[2], 1e-3);
        man.OnElementDeleted(&load);
        man.m_ChildList.clear();
    }
}

// The figure waiting at its course end asks the hoist crane after it for room; the crane then
// queues the pickup where the figure holds the load, counted from the load's top.
TEST(ManDraw, AHoistCraneAfterTheFigureQueuesThePickupWhereTheLoadIsHeld)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    for (const int nForm : {0, 1})
    {
        SCOPED_TRACE(nForm);
        CGLHoistCrane crane(0.0f, 0.0f, 0.0f, "HOIST_CRANE_00001", 0, nullptr);
        CGLMan man;
        man.m_nForm = nForm;
        man.m_fRotationZ = 0.0f;
        man.SetPosition(3.0f, 0.0f, 1.0f);
        man.SetCourseLength(1.5f);
        man.m_pNextDevice = &crane;
        CManHeldPlace load;
        load.m_strName = "L1";
        load.SetLength(0.8f);
        load.SetHeight(0.3f);
        ASSERT_EQ(man.AddBox(&load), 1);
        for (int i = 0; i < 100 && crane.GetJobs().empty(); ++i)
            man.TransferStep(0.05f, 0, nullptr);
        ASSERT_EQ(crane.GetJobs().size(), 1u);
        ASSERT_EQ(man.GetState(), CGLMan::STATE_HANDING_OVER);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        man.Draw(nullptr);
        CVect3f held(load.m_afAt[0], load.m_afAt[1], load.m_afAt[2]);
        crane.WorldToLocal(held);
        const CMessage& job = *crane.GetJobs().front();
        EXPECT_NEAR(job.GetFloatParam("InputXpos"), held.x, 1e-3);
        EXPECT_NEAR(job.GetFloatParam("InputYpos"), held.y + 0.3, 1e-3);
        EXPECT_NEAR(job.GetFloatParam("InputZpos"), held.z, 1e-3);
        man.OnElementDeleted(&load);
    }
}

// The cart forms carry the load on the cart's plate, 0.1 above the floor at the figure's scale.
TEST(ManDraw, TheCartCarriesTheLoadATenthAboveTheFloor)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    for (const int nForm : {1, 3, 4})
        for (const float fScale : {1.0f, 1.5f})
        {
            SCOPED_TRACE(testing::Message() << "form " << nForm << " scale " << fScale);
            CGLMan man;
            man.m_nForm = nForm;
            man.m_fScale = fScale;
            man.SetPosition(0.0f, 0.4f, 0.0f);
            CManHeldPlace load;
            load.SetLength(0.8f);
            ASSERT_EQ(man.AddBox(&load), 1);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            man.Draw(nullptr);
            EXPECT_NEAR(load.m_afAt[1], 0.4f + 0.1f * fScale, 1e-4);
            man.OnElementDeleted(&load);
        }
}
