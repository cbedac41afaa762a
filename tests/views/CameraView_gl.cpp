// A view looking through a camera element: the eye, aim and near plane are the camera's, and the
// camera's body is drawn where the frame chain puts it.
#include "devices/cameras/GLCamera.h"
#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"
#include "views/QoremuView.h"

#include <gtest/gtest.h>

TEST(CameraView, TheViewLooksThroughTheCameraAndSeesAnotherCamerasBody)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    auto* pEye = new CGLCamera;
    auto* pSeen = new CGLCamera;
    pSeen->m_fPositionX = 6.0f;
    pSeen->m_fPositionZ = -0.5f;
    pSeen->m_fLength = pSeen->m_fHeight = pSeen->m_fWidth = 2.0f;
    pSeen->SetColor1(1.0f, 0.0f, 0.0f);
    doc.AddElement(pEye, true);
    doc.AddElement(pSeen, true);
    EXPECT_EQ(pEye->GetCameraNo(), 1);
    EXPECT_EQ(pSeen->GetCameraNo(), 2);

    CQoremuView view(&doc);
    view.OnSize(64, 64);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 1.0f);
    view.LookThroughCamera(pEye);
    view.PaintFrame();
    unsigned char abRgb[3] = {};
    CTestGlContext::ReadPixel(32, 32, abRgb);
    EXPECT_GT(abRgb[0], 100) << "the red body 6 m ahead fills the centre";
    EXPECT_LT(abRgb[2], 60);

    // Turned away, the camera sees the background; orbiting from far away sees it too.
    pEye->m_fRotationZ = 180.0f;
    view.PaintFrame();
    CTestGlContext::ReadPixel(32, 32, abRgb);
    EXPECT_LT(abRgb[0], 60);
    EXPECT_GT(abRgb[2], 200);

    // A camera that leaves the model hands the view to the next one; the last one to the orbit.
    doc.RemoveElement(pEye, 1);
    view.ForgetElement(pEye);
    EXPECT_EQ(view.GetLookCamera(), pSeen);
    doc.RemoveElement(pSeen, 1);
    view.ForgetElement(pSeen);
    EXPECT_EQ(view.GetLookCamera(), nullptr);
}
