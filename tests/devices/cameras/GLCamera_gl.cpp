// A camera's body as the real GL pipeline draws it: with a target it is turned by its aim in the
// world, also while a turned carrier holds it.
#include "devices/cameras/GLCamera.h"
#include "elements/ElementDrawFrame.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>

TEST(CameraDraw, ATargetedCameraFacesItsTargetWhateverItsCarriersTurn)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    // The target 10 m along world +X from the camera's eye at (5, 0, 0): the aim is no turn in
    // the world, so the body's width (0.6) lies across X and its short length (0.15) along X.
    for (float fCarrierTurn : {0.0f, 90.0f, -135.0f})
    {
        CGLElement carrier;
        carrier.SetLocalX(5.0f);
        carrier.m_fRotationZ = fCarrierTurn;
        CGLElement target;
        target.SetLocalX(15.0f);
        CGLCamera camera;
        camera.m_pParentDevice = &carrier;
        camera.SetPlacedDevice(0); // carried: placed in the carrier's frame
        camera.SetTarget(&target);
        std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        const auto prims = CGlFeedback::Capture(
            [&]
            {
                glPushMatrix();
                ApplyElementPlacement(&carrier); // the carrier draws what it carries
                camera.Draw(nullptr);
                glPopMatrix();
            });
        ASSERT_FALSE(prims.empty());
        for (const SFeedbackPrim& prim : prims)
            for (const SFeedbackVertex& v : prim.m_aVertices)
                for (int i = 0; i < 3; ++i)
                {
                    lo[i] = std::min(lo[i], v.p[i]);
                    hi[i] = std::max(hi[i], v.p[i]);
                }
        EXPECT_NEAR(hi[2] - lo[2], 0.6, 1e-3) << "carrier turned " << fCarrierTurn;
        EXPECT_LT(hi[0] - lo[0], 0.3) << "carrier turned " << fCarrierTurn;
        EXPECT_NEAR((hi[2] + lo[2]) / 2.0, 0.0, 1e-3) << "carrier turned " << fCarrierTurn;
        EXPECT_GT(lo[0], 4.8) << "at the eye, carrier turned " << fCarrierTurn;
        EXPECT_LT(hi[0], 5.2) << "at the eye, carrier turned " << fCarrierTurn;
    }
}
