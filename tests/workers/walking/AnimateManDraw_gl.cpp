#include "tests/support/GlContext.h"
#include "workers/walking/GLAnimateMan.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{
// A carried load that notes where it is drawn: the origin of the frame it is drawn in.
class CDrawnPlaceLoad : public CGLElement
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

// The anchor that a hoist crane adds to the figure's place to reach the carried stack is where
// the figure draws the stack's first load, whatever the heading, the scale and the box offsets.
TEST(AnimateManDraw, TheLoadAnchorIsWhereTheStackIsDrawn)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    struct SCase
    {
        float fHeading, fScale, fBoxX, fBoxY, fBoxZ;
    };
    for (const SCase& c :
         {SCase{0.0f, 1.0f, 0.0f, 0.0f, 0.5f}, SCase{90.0f, 1.0f, 0.1f, 0.2f, 0.3f},
          SCase{30.0f, 2.0f, 0.1f, 0.2f, 0.3f}, SCase{-135.0f, 0.8f, -0.2f, 0.0f, 0.1f}})
    {
        SCOPED_TRACE(c.fHeading);
        CGLAnimateMan man;
        man.m_fRotationZ = c.fHeading;
        man.m_fScale = c.fScale;
        man.SetBoxXPosn(c.fBoxX);
        man.SetBoxYPosn(c.fBoxY);
        man.SetBoxZPosn(c.fBoxZ);
        CDrawnPlaceLoad load;
        load.SetLength(0.8f);
        man.GetWorkList().push_back(&load);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        man.Draw(nullptr);
        float x = 0.0f, h = 0.0f, y = 0.0f;
        man.GetLoadAnchorOffset(&x, &h, &y);
        EXPECT_NEAR(x, load.m_afAt[0], 1e-3);
        EXPECT_NEAR(h, load.m_afAt[1], 1e-3);
        EXPECT_NEAR(y, load.m_afAt[2], 1e-3);
        man.GetWorkList().clear();
    }
}
