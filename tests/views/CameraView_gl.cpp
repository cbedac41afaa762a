// A view looking through a camera element: the eye, aim and near plane are the camera's, and the
// camera's body is drawn where the frame chain puts it.
#include "devices/cameras/GLCamera.h"
#include "document/QoremuDoc.h"
#include "elements/ElementViewServices.h"
#include "tests/support/GlContext.h"
#include "tests/support/RecordingViewServices.h"
#include "views/QoremuView.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
// A camera to look through at the origin and a red camera body of the given size at (x, height z).
std::pair<CGLCamera*, CGLCamera*> EyeAndSeenCamera(CQoremuDoc& doc, float x, float z, float fSize)
{
    auto* pEye = new CGLCamera;
    auto* pSeen = new CGLCamera;
    pSeen->SetLocalX(x);
    pSeen->m_fPositionZ = z;
    pSeen->m_fLength = pSeen->m_fHeight = pSeen->m_fWidth = fSize;
    pSeen->SetColor1(1.0f, 0.0f, 0.0f);
    doc.AddElement(pEye, true);
    doc.AddElement(pSeen, true);
    return {pEye, pSeen};
}
} // namespace

TEST(CameraView, TheViewLooksThroughTheCameraAndSeesAnotherCamerasBody)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    const auto [pEye, pSeen] = EyeAndSeenCamera(doc, 6.0f, -0.5f, 2.0f);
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

TEST(CameraView, AnotherCamerasFrustumIsDrawnTranslucentAcrossTheView)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    auto* pEye = new CGLCamera;
    // A camera 5 m to the side aims across the line of sight at a hidden element beyond it.
    auto* pSide = new CGLCamera;
    pSide->SetLocalX(10.0f);
    pSide->m_fPositionY = -5.0f;
    pSide->SetColor3(0.0f, 1.0f, 0.0f);
    auto* pAim = new CGLElement;
    pAim->SetLocalX(10.0f);
    pAim->m_fPositionY = 5.0f;
    pAim->m_bVisible = 0;
    doc.AddElement(pEye, true);
    doc.AddElement(pSide, true);
    doc.AddElement(pAim, true);
    pSide->SetTarget(pAim);

    CQoremuView view(&doc);
    view.OnSize(64, 64);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 1.0f);
    view.LookThroughCamera(pEye);
    unsigned char abRgb[3] = {};
    struct
    {
        int bShow;
        bool bTinted;
    } const aCases[] = {{0, false}, {1, true}};
    for (const auto& c : aCases)
    {
        pSide->SetShowFrustum(c.bShow);
        view.PaintFrame();
        CTestGlContext::ReadPixel(32, 32, abRgb);
        EXPECT_EQ(abRgb[1] > 60, c.bTinted) << "frustum " << c.bShow << ": " << int(abRgb[1]);
        EXPECT_EQ(abRgb[2] < 220, c.bTinted) << "blended over the background";
    }

    // Looking through the camera itself, its own frustum is not drawn.
    view.LookThroughCamera(pSide);
    view.PaintFrame();
    CTestGlContext::ReadPixel(32, 32, abRgb);
    EXPECT_LT(abRgb[1], 20);
}

// A camera that shows its frustum still has its body: only the frustum is its translucent part,
// the body is drawn opaque in the normal pass, in its own colour.
TEST(CameraView, ACameraShowingItsFrustumKeepsItsOpaqueBody)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    const auto [pEye, pSeen] = EyeAndSeenCamera(doc, 6.0f, -0.5f, 2.0f);
    pSeen->m_fRotationZ = 180.0f; // its frustum points back past the eye, off the centre
    CQoremuView view(&doc);
    view.OnSize(64, 64);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 1.0f);
    view.LookThroughCamera(pEye);
    for (int bShow : {0, 1})
    {
        pSeen->SetShowFrustum(bShow);
        EXPECT_EQ(pSeen->GetFlagWord(0) & ELEMENT_FLAG_TRANSLUCENT, 0u);
        view.PaintFrame();
        unsigned char abRgb[3] = {};
        CTestGlContext::ReadPixel(32, 32, abRgb);
        EXPECT_GT(abRgb[0], 100) << "frustum " << bShow << ": the red body fills the centre";
        EXPECT_LT(abRgb[2], 60) << "frustum " << bShow << ": opaque, no background through it";
    }
}

// A track recorded while the view looks through a camera keeps the camera with each entry, and
// the view's saved state carries it; a camera that leaves the model leaves the poses behind.
TEST(CameraView, TrackEntriesRecordedThroughACameraCarryTheCamera)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    auto* pCamera = new CGLCamera;
    doc.AddElement(pCamera, true);
    CQoremuView view(&doc);
    view.OnSize(64, 64);
    ASSERT_TRUE(view.OnCommand(32892)); // recording
    view.PaintFrame();
    view.LookThroughCamera(pCamera);
    view.PaintFrame();
    ASSERT_TRUE(view.IsRecordingTrack()) << "recording goes on through the camera";
    const auto Cameras = [&view]
    {
        CViewStateRecord state;
        view.StoreViewState(state, true);
        std::vector<CGLElement*> cameras;
        for (const CObject* p : state.m_Track)
            cameras.push_back(static_cast<const CViewPoint*>(p)->m_pCamera);
        return cameras;
    };
    std::vector<CGLElement*> cameras = Cameras();
    ASSERT_GE(cameras.size(), 2u);
    EXPECT_EQ(cameras.front(), pCamera) << "the newest entry, through the camera";
    EXPECT_EQ(cameras.back(), nullptr) << "the oldest, before it";

    const std::size_t nEntries = cameras.size();
    ASSERT_TRUE(view.OnCommand(32892)); // recording off
    doc.RemoveElement(pCamera, 1);
    view.ForgetElement(pCamera);
    cameras = Cameras();
    EXPECT_EQ(cameras.size(), nEntries);
    EXPECT_EQ(std::count(cameras.begin(), cameras.end(), nullptr),
              static_cast<std::ptrdiff_t>(nEntries));
}

// A camera turned towards its target: the labels of its coordinate marker and of its line of
// sight face the viewer as any element's do, whatever the camera's own rotation fields hold,
// and those fields are the same after the draw.
TEST(CameraView, ATargetedCamerasMarkerLabelsFaceTheViewer)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CRecordingViewServices recorder;
    recorder.m_fAzimuth = 30.0f;
    recorder.m_fElevation = 15.0f;
    SetElementViewServicesResolver(&ResolveRecordingView);
    CQoremuDoc doc;
    auto* pCamera = new CGLCamera;
    pCamera->m_fRotationX = 10.0f;
    pCamera->m_fRotationZ = 40.0f;
    pCamera->m_fRotationY = -25.0f;
    pCamera->m_nCoordinate = 1;
    pCamera->SetShowEyeLine(1);
    auto* pAim = new CGLElement;
    pAim->SetLocalX(4.0f);
    pAim->m_fPositionY = 3.0f;
    pAim->m_fPositionZ = 2.0f;
    doc.AddElement(pCamera, true);
    doc.AddElement(pAim, true);
    pCamera->SetTarget(pAim);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    pCamera->Draw(recorder.AsView());
    SetElementViewServicesResolver(nullptr);

    ASSERT_EQ(recorder.m_aLabels.size(), 4u) << "three axis names and the line of sight";
    glLoadIdentity();
    glScalef(0.3f, 0.3f, 0.3f);
    glRotatef(30.0f, 0, 1, 0);
    glRotatef(-15.0f, 1, 0, 0);
    const std::array<double, 16> want = CurrentModelView();
    for (const auto& label : recorder.m_aLabels)
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            EXPECT_NEAR(label.m[i], want[i], 1e-5) << label.strText << " element " << i;
    EXPECT_EQ(pCamera->m_fRotationX, 10.0f);
    EXPECT_EQ(pCamera->m_fRotationZ, 40.0f);
    EXPECT_EQ(pCamera->m_fRotationY, -25.0f);
}

// Through a camera the view takes the camera's eye, aim and angles, also in an orthographic
// projection: a camera at the origin looking along +x gives elevation 0 and azimuth -90 (the
// orbit's eye would stand on the -x side), which the elements that face the viewer read.
TEST(CameraView, ThroughACameraTheViewTakesItsEyeAndAnglesInEveryProjection)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    const auto [pEye, pSeen] = EyeAndSeenCamera(doc, 6.0f, -0.5f, 2.0f);
    (void)pSeen;
    for (const bool bOrthographic : {false, true})
    {
        SCOPED_TRACE(bOrthographic);
        CQoremuView view(&doc);
        view.OnSize(64, 64);
        view.OnCommand(32804); // grid off
        view.SetBackground(0.0f, 0.0f, 1.0f);
        if (bOrthographic)
            view.OnCommand(32878);
        ASSERT_EQ(view.IsOrthographic(), bOrthographic);
        const float fElevation = view.GetElevation(), fAzimuth = view.GetAzimuth();
        view.LookThroughCamera(pEye);
        view.PaintFrame();
        unsigned char abRgb[3] = {};
        CTestGlContext::ReadPixel(32, 32, abRgb);
        EXPECT_GT(abRgb[0], 100) << "the red body 6 m ahead of the camera fills the centre";
        EXPECT_LT(abRgb[2], 60);
        EXPECT_NEAR(view.GetElevation(), 0.0f, 1e-3);
        EXPECT_NEAR(view.GetAzimuth(), -90.0f, 1e-3);
        EXPECT_NEAR(view.GetElementServices()->GetCameraAzimuth(), -90.0f, 1e-3);
        EXPECT_NEAR(view.GetElementServices()->GetCameraElevation(), 0.0f, 1e-3);

        view.LookThroughCamera(nullptr);
        EXPECT_FLOAT_EQ(view.GetElevation(), fElevation);
        EXPECT_FLOAT_EQ(view.GetAzimuth(), fAzimuth);
    }
}

// Through a camera the far plane lies (floor extents) / 4 + the camera's distance + 100 away,
// whatever the orbit distance the view had: a camera with a view distance of 150 sees a body
// 180 m ahead, which an orbit distance of 2 alone would put behind the far plane.
TEST(CameraView, TheFarPlaneFollowsTheCamerasDistance)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    const auto [pEye, pSeen] = EyeAndSeenCamera(doc, 180.0f, -10.0f, 40.0f);

    CQoremuView view(&doc);
    view.OnSize(64, 64);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 1.0f);
    view.SetDistance(2.0f);
    for (const float fViewDistance : {150.0f, 20.0f})
    {
        SCOPED_TRACE(fViewDistance);
        pEye->SetViewDistance(fViewDistance);
        view.LookThroughCamera(pEye);
        view.PaintFrame();
        unsigned char abRgb[3] = {};
        CTestGlContext::ReadPixel(32, 32, abRgb);
        if (fViewDistance > 100.0f)
        {
            EXPECT_GT(abRgb[0], 100) << "the red body 180 m ahead lies inside the far plane";
        }
        else
        {
            EXPECT_GT(abRgb[2], 200) << "at 20 m the far plane (130 m) cuts the body off";
        }
        view.LookThroughCamera(nullptr);
    }
}

// Through a camera the near plane lies at ViewDistance x NearClipRatio + NearClipConst, never
// nearer than MinClipDistance: a small red body just beyond it is seen, one just before it is
// cut off. The body spans about 2.5 cm before its place and 5 cm behind it.
TEST(CameraView, TheNearPlaneIsTheCamerasNearClip)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    struct SCase
    {
        float fViewDistance, fRatio, fConst, fMin; // near plane 0.2, 1.2 and 0.5 m
        float fBodyAt;
        bool bSeen;
    } const aCases[] = {
        {20.0f, 0.0f, 0.2f, 0.2f, 0.3f, true},   {20.0f, 0.0f, 0.2f, 0.2f, 0.12f, false},
        {100.0f, 0.01f, 0.2f, 0.5f, 1.4f, true}, {100.0f, 0.01f, 0.2f, 0.5f, 1.0f, false},
        {10.0f, 0.01f, 0.2f, 0.5f, 1.0f, true},  {10.0f, 0.01f, 0.2f, 0.5f, 0.4f, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fViewDistance << " m, body at " << c.fBodyAt);
        CQoremuDoc doc;
        doc.GetFloorRecord(0)->m_bPlate = 0;
        const auto [pEye, pSeen] = EyeAndSeenCamera(doc, c.fBodyAt, 0.0f, 0.05f);
        (void)pSeen;
        pEye->SetViewDistance(c.fViewDistance);
        pEye->SetNearClipRatio(c.fRatio);
        pEye->SetNearClipConst(c.fConst);
        pEye->SetMinClipDistance(c.fMin);
        CQoremuView view(&doc);
        view.OnSize(64, 64);
        view.OnCommand(32804); // grid off
        view.SetBackground(0.0f, 0.0f, 1.0f);
        view.LookThroughCamera(pEye);
        view.PaintFrame();
        unsigned char abRgb[3] = {};
        CTestGlContext::ReadPixel(32, 32, abRgb);
        if (c.bSeen)
        {
            EXPECT_GT(abRgb[0], 100);
        }
        else
        {
            EXPECT_GT(abRgb[2], 200);
        }
    }
}

// A translucent element drawn after a camera's frustum in the same pass still blends: the
// frustum leaves the blending on that the view turned on for the pass.
TEST(CameraView, AFrustumLeavesBlendingOnForTheTranslucentPartsDrawnAfterIt)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    // Notes whether blending is on when the translucent pass draws it.
    class CBlendProbe : public CGLElement
    {
    public:
        void Draw(CQoremuView* pView) const override
        {
            const CElementViewServices* pServices = GetElementViewServices(pView);
            if (pServices != nullptr && pServices->IsTranslucentPass())
                m_nBlend = glIsEnabled(GL_BLEND) ? 1 : 0;
        }
        mutable int m_nBlend = -1;
    };
    CQoremuDoc doc;
    doc.GetFloorRecord(0)->m_bPlate = 0;
    auto* pEye = new CGLCamera;
    auto* pSide = new CGLCamera;
    pSide->SetLocalX(10.0f);
    pSide->m_fPositionY = -5.0f;
    auto* pProbe = new CBlendProbe;
    pProbe->SetFlagWord(0, pProbe->GetFlagWord(0) | ELEMENT_FLAG_TRANSLUCENT);
    doc.AddElement(pEye, true);
    doc.AddElement(pSide, true); // drawn before the probe in the translucent pass
    doc.AddElement(pProbe, true);
    pSide->SetShowFrustum(1);

    CQoremuView view(&doc);
    view.OnSize(64, 64);
    view.LookThroughCamera(pEye);
    view.PaintFrame();
    EXPECT_EQ(pProbe->m_nBlend, 1);
}
