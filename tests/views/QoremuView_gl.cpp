#include "../support/TestElements.h"
#include "control/GLPowerControler.h"
#include "control/batch/GLBatchDevice.h"
#include "devices/cameras/GLCamera.h"
#include "devices/conveyors/GLInsertSection.h"
#include "devices/loads/GLTray.h"
#include "document/DocumentClients.h"
#include "document/QoremuDoc.h"
#include "document/ViewStateRecord.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementViewServices.h"
#include "elements/GLElement.h"
#include "elements/PrimitiveSolids.h"
#include "geometry/GLFontCache.h"
#include "geometry/LocalMatrixCalculator.h"
#include "tests/support/GlContext.h"
#include "tests/support/PngWriter.h"
#include "tests/support/QuietViewWindow.h"
#include "views/QoremuView.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// One draw call as an element saw it: which call and which pass the view reported.
struct SDrawCall
{
    std::string m_strElement;
    std::string m_strCall;
    bool m_bTranslucent;
    bool m_bOverlay;
};

class CRecordingElement : public CGLElement
{
public:
    CRecordingElement(const std::string& strName, std::vector<SDrawCall>& calls) : m_Calls(calls)
    {
        m_strName = strName;
    }
    void Draw(CQoremuView* pView) const override
    {
        Record(pView, "Draw");
        if (m_bCapturesFrame)
            m_bDrawnInFrame = true; // as an element that captures its local frame while it draws
    }
    void DrawTranslucent(CQoremuView* pView, int, int) const override
    {
        Record(pView, "DrawTranslucent");
    }
    void EndTranslucentPass() const override
    {
        m_Calls.push_back({m_strName, "End", false, false});
    }

private:
    void Record(CQoremuView* pView, const char* pszCall) const
    {
        const CElementViewServices* pServices = GetElementViewServices(pView);
        ASSERT_NE(pServices, nullptr);
        EXPECT_EQ(pServices->IsTranslucentPass(), pView->IsTranslucentPass() != 0);
        m_Calls.push_back(
            {m_strName, pszCall, pServices->IsTranslucentPass(), pView->IsOverlayPass() != 0});
    }
    std::vector<SDrawCall>& m_Calls;

public:
    bool m_bCapturesFrame = false;
};

// A camera looking at a target; camera number 1.
class CRecordingCamera : public CRecordingElement, public CCameraClient
{
public:
    CRecordingCamera(CGLElement* pTarget, std::vector<SDrawCall>& calls)
        : CRecordingElement("camera", calls), m_pTarget(pTarget)
    {
    }
    int GetCameraNumber() override { return 1; }
    void SetCameraNumber(int) override {}
    void OnRegistered(CQoremuDoc*) override {}
    std::string GetGateName() override { return {}; }
    int GetGateIndex() override { return 0; }
    CGLElement* GetTarget() override { return m_pTarget; }
    void SetTarget(CGLElement* pTarget) override { m_pTarget = pTarget; }
    void LeaveOwnerList() override {}
    void SetOwner(const std::string&, int) override {}

private:
    CGLElement* m_pTarget;
};

CRecordingElement* AddRecording(CQoremuDoc& doc, const std::string& strName, unsigned nFlags,
                                std::vector<SDrawCall>& calls)
{
    auto* p = new CRecordingElement(strName, calls);
    p->SetFlagWord(0, p->GetFlagWord(0) | nFlags);
    doc.AddElement(p, true);
    return p;
}
// A 64-pixel view through the camera against a blue sky, without the grid.
constexpr int kSkySize = 64;
void LookThroughCameraAtTheSky(CQoremuView& view, CGLCamera* pEye)
{
    view.OnSize(kSkySize, kSkySize);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 1.0f);
    view.LookThroughCamera(pEye);
}

// Draws a frame and answers which pixels show something: not the blue sky.
std::vector<bool> InkedPixels(CQoremuView& view)
{
    view.PaintFrame();
    const std::vector<std::uint8_t> aRgb = ReadBackBufferRgb(kSkySize, kSkySize);
    std::vector<bool> a;
    for (std::size_t i = 0; i < aRgb.size(); i += 3)
        a.push_back(aRgb[i] > 60 || aRgb[i + 2] < 200);
    return a;
}
} // namespace

TEST(CQoremuView, TranslucentElementsAreDrawnAgainInTheTranslucentPass)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    std::vector<SDrawCall> calls;
    {
        CQoremuDoc doc;
        AddRecording(doc, "opaque", 0, calls);
        AddRecording(doc, "A", ELEMENT_FLAG_TRANSLUCENT, calls);
        AddRecording(doc, "B", ELEMENT_FLAG_14, calls);
        CQoremuView view(&doc);
        view.OnSize(64, 64);
        calls.clear();
        view.PaintFrame();

        struct
        {
            const char* pszElement;
            const char* pszCall;
            bool bTranslucent;
        } const aExpected[] = {
            {"opaque", "Draw", false}, {"A", "Draw", false}, // held back by the element frame
            {"B", "Draw", false},      {"B", "DrawTranslucent", true}, // list B first
            {"A", "Draw", true},       {"B", "End", false},
            {"A", "End", false},
        };
        ASSERT_EQ(calls.size(), std::size(aExpected));
        for (std::size_t i = 0; i < calls.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[i].m_strElement, aExpected[i].pszElement);
            EXPECT_EQ(calls[i].m_strCall, aExpected[i].pszCall);
            EXPECT_EQ(calls[i].m_bTranslucent, aExpected[i].bTranslucent);
            EXPECT_FALSE(calls[i].m_bOverlay);
        }
        EXPECT_EQ(view.IsTranslucentPass(), 0);
        GLboolean bDepthMask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &bDepthMask);
        EXPECT_EQ(bDepthMask, GL_TRUE);
    }
}

// The view draws only the top level on a shown layer: what is held or attached is its holder's to
// draw. Hidden elements show with the show-hidden switch, which also leaves out the translucent
// pass; a window sized to no height changes nothing.
TEST(CQoremuView, TheOpaquePassDrawsTheTopLevelOfTheShownLayersAndHiddenOnesOnlyWhenAsked)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    std::vector<SDrawCall> calls;
    CQoremuDoc doc;
    doc.SetActiveLayers(0x1);
    CRecordingElement* pTop = AddRecording(doc, "top", 0, calls);
    AddRecording(doc, "held", 0, calls)->m_pParentDevice = pTop;
    CRecordingElement* pAttached = AddRecording(doc, "attached", 0, calls);
    pAttached->m_bAttached = 1;
    pAttached->m_pAttachedTo = pTop;
    AddRecording(doc, "other layer", 0, calls)->SetLayer(0x2);
    AddRecording(doc, "hidden", 0, calls)->SetVisible(0);
    AddRecording(doc, "A", ELEMENT_FLAG_TRANSLUCENT, calls);
    CQoremuView view(&doc);
    view.OnUpdate();
    view.OnSize(64, 64);
    view.PaintFrame();
    view.OnSize(64, 0);
    EXPECT_FALSE(view.NeedsFrame());
    EXPECT_EQ(view.GetHeight(), 64);

    const auto Drawn = [&]
    {
        calls.clear();
        view.PaintFrame();
        std::string s;
        for (const SDrawCall& c : calls)
            s += c.m_strElement + ":" + c.m_strCall + (c.m_bTranslucent ? "(t) " : " ");
        return s;
    };
    EXPECT_EQ(Drawn(), "top:Draw A:Draw A:Draw(t) A:End ");
    view.OnCommand(32899); // show hidden elements
    EXPECT_EQ(Drawn(), "top:Draw hidden:Draw A:Draw ");
    pAttached->m_bAttached = 0;
    pAttached->m_pAttachedTo = nullptr;
}

namespace
{
// An element drawn through the common frame, counting the shapes it draws in the translucent pass;
// its children are the frame's to draw.
class CFramedCounting : public CGLElement
{
public:
    void Draw(CQoremuView* pView) const override
    {
        glPushMatrix();
        int bChildren = 0;
        int bShape = 0;
        DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
        if (bShape && pView->IsTranslucentPass())
            ++m_nTranslucentShapes;
        glPopMatrix();
    }
    void Hold(CGLElement* pChild)
    {
        m_pSlotArray = new CElementList{pChild};
        pChild->m_pParentDevice = this;
    }
    mutable int m_nTranslucentShapes = 0;
};
} // namespace

TEST(CQoremuView, ATranslucentElementNotReachedInAFrameIsNotDrawnAtTheMatrixOfAnEarlierOne)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    auto* pHolder = new CFramedCounting;
    auto* pHeld = new CFramedCounting;
    pHeld->SetTranslucent(true);
    pHolder->Hold(pHeld);
    doc.AddElement(pHolder, true);
    doc.AddElement(pHeld, true);
    CQoremuView view(&doc);
    view.OnSize(64, 64);

    view.PaintFrame(); // the holder draws it: kept in the normal pass, drawn in the translucent one
    EXPECT_EQ(pHeld->m_nTranslucentShapes, 1);
    EXPECT_EQ(pHeld->m_pDrawnMatrix, nullptr); // used up by the translucent pass

    pHolder->SetVisible(0); // now nothing draws it in the normal pass
    view.PaintFrame();
    EXPECT_EQ(pHeld->m_nTranslucentShapes, 1);

    pHolder->SetVisible(1);
    view.PaintFrame();
    EXPECT_EQ(pHeld->m_nTranslucentShapes, 2);
}

TEST(CQoremuView, OverlayPassDrawsCamerasAndTargetsThatDidNotCaptureTheirFrame)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    std::vector<SDrawCall> calls;
    {
        CQoremuDoc doc;
        CRecordingElement* pHolder = AddRecording(doc, "holder", 0, calls);
        CRecordingElement* pTarget = AddRecording(doc, "target", 0, calls);
        auto* pCamera = new CRecordingCamera(pTarget, calls);
        pCamera->m_pParentDevice = pHolder; // a held camera: its holder draws it
        doc.AddElement(pCamera, true);
        ASSERT_EQ(doc.GetCameraArray().size(), 1u);
        CQoremuView view(&doc);
        view.OnSize(64, 64);

        struct
        {
            bool bTargetCaptures;
            std::vector<std::string> aOverlay; // what the overlay pass draws
        } const aCases[] = {
            {true, {"holder"}},
            {false, {"holder", "target"}},
        };
        for (const auto& c : aCases)
        {
            SCOPED_TRACE(c.bTargetCaptures);
            pTarget->m_bCapturesFrame = c.bTargetCaptures;
            pTarget->m_bDrawnInFrame = false;
            calls.clear();
            view.PaintFrame();
            std::vector<std::string> aOpaque, aOverlay;
            for (const SDrawCall& call : calls)
                (call.m_bOverlay ? aOverlay : aOpaque).push_back(call.m_strElement);
            EXPECT_EQ(aOpaque, (std::vector<std::string>{"holder", "target"}));
            EXPECT_EQ(aOverlay, c.aOverlay);
            EXPECT_EQ(view.IsOverlayPass(), 0);
        }
    }
}

// An element that draws through the common frame and keeps what the frame answered it.
class CFrameAnswers : public CGLElement
{
public:
    struct SAnswer
    {
        bool m_bOverlay;
        int m_bDrawShape;
        int m_bDrawChildren;
    };
    void Draw(CQoremuView* pView) const override
    {
        int bChildren = -1, bShape = -1;
        DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
        m_aAnswers.push_back({pView->IsOverlayPass() != 0, bShape, bChildren});
    }
    mutable std::vector<SAnswer> m_aAnswers;
};

// The pass that draws again the holders of cameras that did not capture their frame draws no
// shapes, only what the holders carry: the holder drawn there shows once in the frame.
TEST(CQoremuView, TheOverlayPassDrawsTheHoldersChildrenButNotTheirShapes)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    std::vector<SDrawCall> calls;
    CQoremuDoc doc;
    auto* pHolder = new CFrameAnswers;
    doc.AddElement(pHolder, true);
    auto* pCamera = new CRecordingCamera(nullptr, calls);
    pCamera->m_pParentDevice = pHolder;
    doc.AddElement(pCamera, true);
    CQoremuView view(&doc);
    view.OnSize(64, 64);
    view.PaintFrame();

    ASSERT_EQ(pHolder->m_aAnswers.size(), 2u);
    EXPECT_FALSE(pHolder->m_aAnswers[0].m_bOverlay);
    EXPECT_EQ(pHolder->m_aAnswers[0].m_bDrawShape, 1);
    EXPECT_EQ(pHolder->m_aAnswers[0].m_bDrawChildren, 1);
    EXPECT_TRUE(pHolder->m_aAnswers[1].m_bOverlay);
    EXPECT_EQ(pHolder->m_aAnswers[1].m_bDrawShape, 0);
    EXPECT_EQ(pHolder->m_aAnswers[1].m_bDrawChildren, 1);
}

// The camera the view looks through is left out of the overlay pass, also when nothing drew it:
// its holder, hidden here, is not drawn for it.
TEST(CQoremuView, TheOverlayPassLeavesOutTheCameraLookedThrough)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    std::vector<SDrawCall> calls;
    CQoremuDoc doc;
    CRecordingElement* pHolder = AddRecording(doc, "holder", 0, calls);
    pHolder->m_bVisible = 0;
    auto* pCamera = new CGLCamera;
    pCamera->m_pParentDevice = pHolder;
    doc.AddElement(pCamera, true);
    ASSERT_EQ(doc.GetCameraArray().size(), 1u);
    CQoremuView view(&doc);
    view.OnSize(64, 64);

    const auto OverlayDraws = [&]
    {
        calls.clear();
        view.PaintFrame();
        std::vector<std::string> aOverlay;
        for (const SDrawCall& call : calls)
            if (call.m_bOverlay)
                aOverlay.push_back(call.m_strElement);
        return aOverlay;
    };
    EXPECT_EQ(OverlayDraws(), std::vector<std::string>{"holder"}) << "an orbit view draws it";
    view.LookThroughCamera(pCamera);
    ASSERT_EQ(view.GetLookCamera(), pCamera);
    EXPECT_EQ(OverlayDraws(), std::vector<std::string>{}) << "looked through: left out";
}

// The frames-only switch shows the elements' bodies as outlines: a box as its edges, a ball as
// its lines of latitude and longitude. Each is seen 20 m ahead of a camera, against a blue sky.
TEST(CQoremuView, TheFramesOnlySwitchDrawsTheElementsAsOutlines)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    for (const bool bBall : {false, true})
    {
        SCOPED_TRACE(bBall ? "ball" : "box");
        CQoremuDoc doc;
        doc.GetFloorRecord(0)->m_bPlate = 0;
        auto* pEye = new CGLCamera;
        doc.AddElement(pEye, true);
        CGLElement* pBody = nullptr;
        if (bBall)
        {
            pBody = new CGLSphere;
            pBody->SetLength(0.4f);
            pBody->SetPosition(20.0f, 0.0f, 0.0f);
        }
        else
        {
            pBody = new CGLCube;
            pBody->SetSize(0.8f, 0.8f, 0.8f);
            pBody->SetPosition(20.0f, -0.4f, -0.4f);
        }
        pBody->SetColor1(1.0f, 0.0f, 0.0f);
        doc.AddElement(pBody, true);

        CQoremuView view(&doc);
        LookThroughCameraAtTheSky(view, pEye);
        const auto Inked = [&] { return InkedPixels(view); };
        const std::vector<bool> solid = Inked();
        const auto nSolid = std::count(solid.begin(), solid.end(), true);
        ASSERT_GT(nSolid, 100);
        EXPECT_TRUE(solid[kSkySize * kSkySize / 2 + kSkySize / 2]) << "the body fills the middle";

        // outlined, the sky shows through most of the body and nowhere else is drawn
        ASSERT_TRUE(view.OnCommand(32989));
        const std::vector<bool> frames = Inked();
        long nLines = 0, nOutside = 0;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i])
                ++(solid[i] ? nLines : nOutside);
        EXPECT_GT(nLines, 0);
        EXPECT_LT(nLines, nSolid * 3 / 4);
        EXPECT_LT(nOutside, nSolid / 10);

        ASSERT_TRUE(view.OnCommand(32989));
        EXPECT_EQ(Inked(), solid) << "filled again";
    }
}

// Bodies that draw faces of their own, and the controllers' balls, follow the frames-only switch
// as the library's solids do: outlines while it is on, the same filled picture after it is
// turned off again.
TEST(CQoremuView, TheFramesOnlySwitchOutlinesTheFacesElementsDrawThemselves)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    struct SCase
    {
        const char* pszName;
        std::function<CGLElement*()> fnMake;
    } const aCases[] = {
        {"insert section pyramid",
         []
         {
             auto* p = new CGLInsertSectionForConveyer;
             p->SetSize(0.5f, 0.5f, 0.5f);
             p->SetPosition(20.0f, -0.35f, 0.0f);
             return p;
         }},
        {"tray body and mat",
         []
         {
             auto* p = new CGLTray;
             p->SetSize(1.2f, 0.8f, 0.3f);
             p->SetPosition(20.0f, -0.15f, 0.0f);
             return p;
         }},
        {"batch device ball",
         []
         {
             auto* p = new CGLBatchDevice;
             p->m_nForm = 1;
             p->SetSize(0.4f, 0.4f, 0.4f);
             p->SetPosition(20.0f, -0.4f, 0.0f);
             return p;
         }},
        {"power controller",
         []
         {
             auto* p = new CGLPowerControler;
             p->SetSize(0.3f, 0.3f, 1.2f);
             p->SetPosition(20.0f, -0.6f, 0.0f);
             return p;
         }},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CQoremuDoc doc;
        doc.GetFloorRecord(0)->m_bPlate = 0;
        doc.SetDisplayMode(1); // the batch device's detailed form
        auto* pEye = new CGLCamera;
        doc.AddElement(pEye, true);
        CGLElement* pBody = c.fnMake();
        pBody->SetColor1(1.0f, 0.0f, 0.0f);
        pBody->SetColor2(1.0f, 0.0f, 0.0f);
        doc.AddElement(pBody, true);

        CQoremuView view(&doc);
        LookThroughCameraAtTheSky(view, pEye);
        const auto Inked = [&] { return InkedPixels(view); };
        const std::vector<bool> solid = Inked();
        const auto nSolid = std::count(solid.begin(), solid.end(), true);
        ASSERT_GT(nSolid, 60);

        ASSERT_TRUE(view.OnCommand(32989));
        const std::vector<bool> frames = Inked();
        long nLines = 0, nOutside = 0;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i])
                ++(solid[i] ? nLines : nOutside);
        EXPECT_GT(nLines, 0);
        EXPECT_LT(nLines, nSolid * 3 / 4) << "the sky shows through the outlined body";
        EXPECT_LT(nOutside, nSolid / 10);

        ASSERT_TRUE(view.OnCommand(32989));
        EXPECT_EQ(Inked(), solid) << "filled again";
    }
}

TEST(CQoremuView, FloorsAndGridComeFromTheDocument)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    doc.SetFloorElevations({0.0, 4.5});
    SFloorRecord* pFloor = doc.GetFloorRecord(1);
    ASSERT_NE(pFloor, nullptr);
    pFloor->m_dSizeX = 30.0;
    pFloor->m_dSizeZ = 12.0;
    pFloor->m_dOffsetX = 2.0;
    pFloor->m_bPlate = 1;
    pFloor->m_fPlateR = 1.0f;
    pFloor->m_fPlateG = 0.0f;
    pFloor->m_fPlateB = 0.0f;
    doc.GetFloorRecord(0)->m_bPlate = 0;

    CQoremuView view(&doc);
    view.OnSize(64, 64);
    view.SetCurrentFloor(1);
    view.OnCommand(32804); // grid off: the plate alone under the eye
    view.SetBackground(0.0f, 0.0f, 1.0f);
    view.PaintFrame();

    EXPECT_DOUBLE_EQ(view.GetFloorHeight(), 4.5);
    EXPECT_DOUBLE_EQ(view.GetFloorExtent()[0], 30.0);
    EXPECT_DOUBLE_EQ(view.GetFloorExtent()[1], 12.0);
    EXPECT_DOUBLE_EQ(view.GetFloorOrigin()[0], 2.0);
    unsigned char abRgb[3] = {};
    CTestGlContext::ReadPixel(32, 32, abRgb);
    EXPECT_GT(abRgb[0], 200); // the plate of the view's floor in its own colour
    EXPECT_LT(abRgb[2], 50);

    // Without a plate the background shows; a floor outside the list stands at height 0.
    pFloor->m_bPlate = 0;
    view.PaintFrame();
    CTestGlContext::ReadPixel(32, 32, abRgb);
    EXPECT_LT(abRgb[0], 50);
    EXPECT_GT(abRgb[2], 200);
    view.SetCurrentFloor(7);
    EXPECT_DOUBLE_EQ(view.GetFloorHeight(), 0.0);
}

// The billboard matrix turns what is drawn in the viewer's axes back into the world: the line of
// sight towards the viewer and the screen's up direction become the orbit eye's own directions,
// so a text turned by it faces the viewer upright; taken with a local matrix calculator, a point
// seen through the camera comes back where it was in the world.
TEST(CQoremuView, TheBillboardMatrixTurnsAPointBackThroughTheCamera)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    CQoremuView view(&doc);
    view.OnSize(64, 64);
    view.SetAngles(35.0f, 40.0f); // looking down at the floor from aside
    view.PaintFrame();
    const double* m = view.GetModelViewMatrix();
    const double* b = view.GetBillboardMatrix();
    const double a = 35.0 * std::numbers::pi / 180.0, c = 40.0 * std::numbers::pi / 180.0;
    struct
    {
        const char* pszAxis;
        double adEyeAxis[3];
        double adWorld[3];
    } const aAxes[] = {
        {"towards the viewer",
         {0, 0, 1},
         {std::sin(c) * std::cos(a), std::sin(a), std::cos(c) * std::cos(a)}},
        {"up the screen",
         {0, 1, 0},
         {-std::sin(a) * std::sin(c), std::cos(a), -std::sin(a) * std::cos(c)}},
    };
    for (const auto& axis : aAxes)
    {
        SCOPED_TRACE(axis.pszAxis);
        for (int j = 0; j < 3; ++j)
        {
            const double d = axis.adEyeAxis[0] * b[j] + axis.adEyeAxis[1] * b[3 + j] +
                             axis.adEyeAxis[2] * b[6 + j];
            EXPECT_NEAR(d, axis.adWorld[j], 1e-6) << "component " << j;
        }
    }

    // The world point (1, 2, 3) in eye coordinates, then back through the camera.
    const double adEye[3] = {m[0] * 1 + m[4] * 2 + m[8] * 3 + m[12],
                             m[1] * 1 + m[5] * 2 + m[9] * 3 + m[13],
                             m[2] * 1 + m[6] * 2 + m[10] * 3 + m[14]};
    const double adIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double x = 0.0, y = 0.0, z = 0.0;
    ConvertPointBetweenMatrices(m, b, adIdentity, adEye[0], adEye[1], adEye[2], x, y, z);
    EXPECT_NEAR(x, 1.0, 1e-6);
    EXPECT_NEAR(y, 2.0, 1e-6);
    EXPECT_NEAR(z, 3.0, 1e-6);
}

TEST(CQoremuView, AFrameIsNeededAfterAChangeOrWhileTheEyeMovesByItself)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    doc.SetFloorElevations({0.0, 3.0});
    CQoremuView view(&doc);
    view.OnSize(64, 64);
    EXPECT_TRUE(view.NeedsFrame()); // never drawn
    view.PaintFrame();
    EXPECT_FALSE(view.NeedsFrame());

    // Each change asks for one frame.
    struct
    {
        const char* pszChange;
        std::function<void()> change;
    } const aChanges[] = {
        {"run stopped", [&] { view.OnRunStateChanged(false); }},
        {"run reset", [&] { view.OnSimulationReset(); }},
        {"element removed", [&] { view.ForgetElement(nullptr); }},
        {"view's floor", [&] { view.SetCurrentFloor(1); }},
        {"document's floor", [&] { doc.SetCurrentFloor(1); }},
        {"background", [&] { view.SetBackground(0.5f, 0.5f, 0.5f); }},
        {"size", [&] { view.OnSize(48, 48); }},
    };
    for (const auto& c : aChanges)
    {
        SCOPED_TRACE(c.pszChange);
        c.change();
        EXPECT_TRUE(view.NeedsFrame());
        view.PaintFrame();
        EXPECT_FALSE(view.NeedsFrame());
    }

    // Rotation, movement, zoom, fly-through and a recording track go on frame after frame
    // until their command is given again.
    for (unsigned nId : {32913u, 32915u, 32919u, 32901u, 32892u})
    {
        SCOPED_TRACE(nId);
        view.OnCommand(nId);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(view.NeedsFrame());
            view.PaintFrame();
        }
        view.OnCommand(nId);
        view.PaintFrame();
        EXPECT_FALSE(view.NeedsFrame());
    }
}

TEST(CQoremuView, TextOperationsUseTheDocumentsFontsFilledWhenTheContextIsMade)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    CQoremuView view(&doc);
    CElementViewServices* pServices = view.GetElementServices();
    EXPECT_FALSE(pServices->IsFontFaceAvailable("DejaVu Sans")) << "no context made yet";
    view.InitializeContext();
    EXPECT_TRUE(pServices->IsFontFaceAvailable("DejaVu Sans"));
    EXPECT_EQ(&view.GetFontCache(), &doc.GetFontCache());

    float w = 0.0f, h = 0.0f;
    pServices->MeasureGLText("SimSun", 0, "字符串", &w, &h);
    EXPECT_NEAR(w, 3.0f, 0.05f);
    float wDrawn = 0.0f;
    pServices->DrawGLText("SimSun", "字符串", &wDrawn, &h, 0.0, 0);
    EXPECT_EQ(wDrawn, w);
    pServices->DrawStyledGLText("SimSun", "ab", CGLFontCache::STYLE_BOLD, &wDrawn, &h);
    EXPECT_GT(wDrawn, 0.5f);
}

TEST(CQoremuView, APressCarriesAnArmedPlacementOutAtTheFloorPointUnderTheCursor)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    CQoremuView view(&doc);
    // The document asks the view under the cursor for its floor point.
    struct CViewFloorHost : CRecordingViewHost
    {
        explicit CViewFloorHost(CQoremuView& v) : m_view(v) {}
        bool GetMouseFloorPoint(double& x, double& y) override
        {
            return m_view.GetMouseFloorPoint(x, y);
        }
        CQoremuView& m_view;
    } host(view);
    doc.SetViewHost(&host);
    view.OnSize(64, 64);
    view.PaintFrame();

    // Pixels mirrored about the centre meet the floor at points mirrored about the target, and
    // a pixel off the centre meets it elsewhere.
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    view.OnLButtonDown(20, 31, 0);
    view.OnLButtonUp(20, 31, 0);
    ASSERT_TRUE(view.GetMouseFloorPoint(x1, y1));
    view.OnLButtonDown(43, 31, 0);
    view.OnLButtonUp(43, 31, 0);
    ASSERT_TRUE(view.GetMouseFloorPoint(x2, y2));
    EXPECT_NEAR((x1 + x2) / 2.0, view.GetTargetX(), 0.05);
    EXPECT_NEAR((y1 + y2) / 2.0, view.GetTargetZ(), 0.05);
    EXPECT_GT(std::hypot(x2 - x1, y2 - y1), 0.1);

    ASSERT_TRUE(doc.OnCreationCommand(32821));
    view.OnLButtonDown(20, 31, 0);
    view.OnLButtonUp(20, 31, 0);
    ASSERT_EQ(doc.GetElementCount(), 1u);
    EXPECT_FALSE(doc.IsPlacing());
    CGLElement* p = doc.GetElements().front();
    EXPECT_NEAR(p->GetPositionX(), x1, 1e-4);
    EXPECT_NEAR(p->GetPositionY(), y1, 1e-4);
    doc.SetViewHost(nullptr);
}

// An element placed by a click stands on the floor the view shows, under the pixel clicked: a
// ball placed on a raised floor covers the clicked pixel and leaves the mirrored one clear.
TEST(CQoremuView, AnElementPlacedByAClickIsDrawnUnderTheCursorOnARaisedFloor)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    doc.SetFloorCount(2);
    doc.SetFloorElevations({0.0, 4.5});
    for (int i = 0; i < 2; ++i)
        doc.GetFloorRecord(i)->m_bPlate = 0;
    doc.SetCurrentFloor(1); // the floor selector's choice, which the view follows
    CQoremuView view(&doc);
    struct CClickedViewHost : CRecordingViewHost
    {
        explicit CClickedViewHost(CQoremuView& v) : m_view(v) {}
        bool GetMouseFloorPoint(double& x, double& y) override
        {
            return m_view.GetMouseFloorPoint(x, y);
        }
        int GetActiveViewFloor() const override { return m_view.GetCurrentFloor(); }
        CQoremuView& m_view;
    } host(view);
    doc.SetViewHost(&host);
    view.OnSize(kSkySize, kSkySize);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 1.0f);
    view.SetTargetCopy(3.0f, 0.0f, -2.0f);
    view.SetAngles(30.0f, 20.0f);
    view.PaintFrame();

    ASSERT_TRUE(doc.OnCreationCommand(32774)); // a ball, 0.3 in radius
    view.OnLButtonDown(44, 22, 0);
    view.OnLButtonUp(44, 22, 0);
    ASSERT_EQ(doc.GetElementCount(), 1u);
    EXPECT_FLOAT_EQ(doc.GetElements().front()->GetPositionZ(), 4.5f);
    const std::vector<bool> inked = InkedPixels(view); // rows from the top, as the press counts
    const auto At = [&inked](int x, int y)
    { return inked[static_cast<std::size_t>(y * kSkySize + x)]; };
    EXPECT_TRUE(At(44, 22)) << "the ball under the clicked pixel";
    EXPECT_FALSE(At(kSkySize - 1 - 44, kSkySize - 1 - 22)) << "nothing at the mirrored pixel";
    doc.SetViewHost(nullptr);
}

// The floor point under the cursor lies on the plane of the view's floor, raised or not: the
// centre of the window meets it at the target. A straight-on plan view steps by the world size
// of a pixel from the window's edges; front and side views give 0 along the axis they look
// along.
TEST(CQoremuView, TheFloorPointUnderTheCursorLiesOnTheViewsFloorInEveryProjection)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    doc.SetFloorCount(2);
    doc.SetFloorElevations({0.0, 5.0});
    CQoremuView view(&doc);
    view.OnSize(64, 64);
    view.SetCurrentFloor(1);
    view.SetTargetCopy(3.0f, 0.0f, -2.0f);
    view.SetAngles(30.0f, 20.0f); // looking down at a slant
    view.PaintFrame();
    ASSERT_DOUBLE_EQ(view.GetFloorHeight(), 5.0);
    const auto PointAt = [&view](int x, int y, double& fx, double& fy)
    {
        view.OnLButtonDown(x, y, 0);
        view.OnLButtonUp(x, y, 0);
        return view.GetMouseFloorPoint(fx, fy);
    };
    double x = 0.0, y = 0.0;
    // The centre ray (pixel 32 from the bottom is row 31 from the top) meets the target.
    ASSERT_TRUE(PointAt(32, 31, x, y));
    EXPECT_NEAR(x, 3.0, 0.05);
    EXPECT_NEAR(y, -2.0, 0.05);

    view.ToggleOrthographic();
    view.SetProjection(2); // plan
    view.PaintFrame();
    double x1 = 0.0, y1 = 0.0;
    ASSERT_TRUE(PointAt(32, 32, x, y));
    ASSERT_TRUE(PointAt(33, 34, x1, y1));
    EXPECT_NEAR(x, 3.0, 0.05);
    EXPECT_NEAR(y, -2.0, 0.05);
    EXPECT_GT(x1 - x, 0.0);                    // right is +X
    EXPECT_NEAR(y1 - y, 2.0 * (x1 - x), 1e-6); // down is +Z, by the same pixel size

    view.SetProjection(0); // front: nothing along Z
    view.PaintFrame();
    ASSERT_TRUE(PointAt(32, 32, x, y));
    EXPECT_NEAR(x, 3.0, 0.05);
    EXPECT_EQ(y, 0.0);
    view.SetProjection(5); // right: nothing along X, and right on the screen is -Z
    view.PaintFrame();
    ASSERT_TRUE(PointAt(32, 32, x, y));
    ASSERT_TRUE(PointAt(33, 32, x1, y1));
    EXPECT_EQ(x, 0.0);
    EXPECT_NEAR(y, -2.0, 0.05);
    EXPECT_LT(y1, y);
}

// A right double-click brings the target to the floor point under the cursor: in perspective the
// whole point, its height 0 too; in the side projections only what the projection shows.
TEST(CQoremuView, ARightDoubleClickMovesTheTargetToThePointUnderTheCursor)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    CQoremuView view(&doc);
    view.OnSize(64, 64);
    const auto PointAt = [&view](int x, int y, double& fx, double& fy)
    {
        view.OnLButtonDown(x, y, 0);
        view.OnLButtonUp(x, y, 0);
        return view.GetMouseFloorPoint(fx, fy);
    };
    view.SetTargetCopy(3.0f, 2.0f, -2.0f); // a target above the floor, as a viewpoint may leave it
    view.SetAngles(30.0f, 20.0f);
    view.PaintFrame();
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(PointAt(48, 20, x, y));
    view.OnRButtonDblClk(48, 20, 0);
    EXPECT_NEAR(view.GetTargetCopy()[0], x, 1e-3);
    EXPECT_EQ(view.GetTargetCopy()[1], 0.0f);
    EXPECT_NEAR(view.GetTargetCopy()[2], y, 1e-3);

    view.ToggleOrthographic();
    struct
    {
        int nProjection;
        bool bKeepsX, bKeepsZ; // false: the coordinate becomes 0
    } const aCases[] = {{2, true, true}, {0, true, false}, {5, false, true}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nProjection);
        view.SetProjection(c.nProjection);
        view.SetTargetCopy(3.0f, 0.0f, -2.0f);
        view.PaintFrame();
        ASSERT_TRUE(PointAt(40, 24, x, y));
        view.OnRButtonDblClk(40, 24, 0);
        // Within a pixel (0.02 m here): the floor point counts rows from the top, the click from
        // the bottom.
        EXPECT_NEAR(view.GetTargetCopy()[0], c.bKeepsX ? x : 0.0, 0.03);
        EXPECT_NEAR(view.GetTargetCopy()[2], c.bKeepsZ ? y : 0.0, 0.03);
        EXPECT_NE(view.GetTargetCopy()[c.bKeepsX ? 0 : 2], c.bKeepsX ? 3.0f : -2.0f);
    }
}

// A window that paints only when the test paints: each frame below is one PaintFrame.
using CPaintedByTheTest = CQuietViewWindow;

TEST(CQoremuView, MotionsAndAPlayedTrackTakeTheStepsOfEveryPassOfAFrame)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    CQoremuView view(&doc);
    CPaintedByTheTest window;
    view.SetWindow(&window);
    view.OnSize(64, 64);
    view.SetAngles(45.0f, 0.0f);
    view.PaintFrame();

    // A turning eye: 1.5 degrees a frame, twice that in an anti-aliased frame of eight passes.
    view.OnCommand(32913);
    view.PaintFrame();
    EXPECT_FLOAT_EQ(view.GetAzimuth(), -1.5f);
    view.OnCommand(32936);
    view.PaintFrame();
    EXPECT_FLOAT_EQ(view.GetAzimuth(), -4.5f);
    view.OnCommand(32936);

    // Twenty recorded frames, the eye 1.5 degrees further round in each.
    view.SetAngles(45.0f, 0.0f);
    view.OnCommand(32892);
    for (int i = 0; i < 20; ++i)
        view.PaintFrame();
    view.OnCommand(32892);
    view.OnCommand(32913);
    ASSERT_EQ(view.GetTrackSize(), 20u);

    // Played forward from the oldest, each step shows every second entry: one step a frame,
    // one a pass with anti-aliasing.
    view.OnCommand(32894);
    view.PaintFrame();
    EXPECT_FLOAT_EQ(view.GetAzimuth(), -3.0f); // the second frame recorded
    view.OnCommand(32936);
    view.PaintFrame();
    EXPECT_FLOAT_EQ(view.GetAzimuth(), -27.0f); // sixteen entries further on
    view.OnCommand(32936);
    view.PaintFrame();
    EXPECT_FLOAT_EQ(view.GetAzimuth(), -30.0f); // the newest, where playing stops
    EXPECT_EQ(view.GetCommandState(32894).m_nCheck, 0);
    view.OnCommand(33301);

    // A track of one entry shows it once and stops; of two, only the newer one shows.
    for (int nEntries : {1, 2})
    {
        SCOPED_TRACE(nEntries);
        view.OnCommand(32892);
        for (int i = 0; i < nEntries; ++i)
        {
            view.SetDistance(40.0f + 10.0f * i);
            view.PaintFrame();
        }
        view.OnCommand(32892);
        view.SetDistance(10.0f);
        view.OnCommand(32894);
        view.PaintFrame();
        EXPECT_FLOAT_EQ(view.GetDistance(), nEntries == 1 ? 40.0f : 50.0f);
        EXPECT_EQ(view.GetCommandState(32894).m_nCheck, 0);
        view.SetDistance(10.0f);
        view.PaintFrame();
        EXPECT_FLOAT_EQ(view.GetDistance(), 10.0f);
        view.OnCommand(33301);
    }
}

// Each continuous motion moves its value by one step a frame with the default rates (0.05 m,
// 1.5 degrees, zoom factor 0.98); its opposite command takes its place instead of cancelling it
// out, and given again stops it. Fly-through moves the target a hundredth of the distance a frame
// along the line of sight, and centring on the origin puts the eye back to its plan pose.
TEST(CQoremuView, ContinuousMotionsStepOnceAFrameAndTheOppositeCommandReplacesThem)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    CQoremuView view(&doc);
    CPaintedByTheTest window;
    view.SetWindow(&window);
    view.OnSize(64, 64);
    enum EWhat
    {
        TARGET_X,
        TARGET_Z,
        AZIMUTH,
        DISTANCE
    };
    const auto Value = [&view](EWhat what)
    {
        switch (what)
        {
        case TARGET_X:
            return view.GetTargetCopy()[0];
        case TARGET_Z:
            return view.GetTargetCopy()[2];
        case AZIMUTH:
            return view.GetAzimuth();
        default:
            return view.GetDistance();
        }
    };
    struct
    {
        unsigned nCommand, nOpposite;
        EWhat what;
        float fAfterOneFrame; // from x 1, z 2, azimuth 10, distance 20
    } const aCases[] = {
        {32915, 32916, TARGET_X, 1.05f}, {32916, 32915, TARGET_X, 0.95f},
        {32922, 32923, TARGET_Z, 2.05f}, {32923, 32922, TARGET_Z, 1.95f},
        {32914, 32913, AZIMUTH, 11.5f},  {32913, 32914, AZIMUTH, 8.5f},
        {32919, 32921, DISTANCE, 19.6f}, {32921, 32919, DISTANCE, 20.0f / 0.98f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCommand);
        view.SetTargetCopy(1.0f, 0.0f, 2.0f);
        view.SetAngles(45.0f, 10.0f);
        view.SetDistance(20.0f);
        view.PaintFrame();
        const float fStart = Value(c.what);

        ASSERT_TRUE(view.OnCommand(c.nCommand));
        EXPECT_EQ(view.GetCommandState(c.nCommand).m_nCheck, 1);
        view.PaintFrame();
        EXPECT_NEAR(Value(c.what), c.fAfterOneFrame, 1e-4f);

        // The opposite replaces it: one frame back to the start, not standing still.
        ASSERT_TRUE(view.OnCommand(c.nOpposite));
        EXPECT_EQ(view.GetCommandState(c.nCommand).m_nCheck, 0);
        EXPECT_EQ(view.GetCommandState(c.nOpposite).m_nCheck, 1);
        view.PaintFrame();
        EXPECT_NEAR(Value(c.what), fStart, 1e-4f);

        ASSERT_TRUE(view.OnCommand(c.nOpposite));
        EXPECT_EQ(view.GetCommandState(c.nOpposite).m_nCheck, 0);
        view.PaintFrame();
        EXPECT_NEAR(Value(c.what), fStart, 1e-4f) << "stopped";
    }

    // Fly-through at elevation 60, azimuth 90 and distance 20: each frame 20 x cos 60 / 100 =
    // 0.1 m towards -X, the way the eye looks.
    view.SetTargetCopy(1.0f, 0.0f, 2.0f);
    view.SetAngles(60.0f, 90.0f);
    view.SetDistance(20.0f);
    ASSERT_TRUE(view.OnCommand(32901));
    EXPECT_EQ(view.GetCommandState(32901).m_nCheck, 1);
    view.PaintFrame();
    view.PaintFrame();
    EXPECT_NEAR(view.GetTargetCopy()[0], 0.8f, 1e-4f);
    EXPECT_NEAR(view.GetTargetCopy()[2], 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(view.GetDistance(), 20.0f);
    ASSERT_TRUE(view.OnCommand(32901));

    // Centre on the origin: target 0, 0, 0, looking straight down from 25 m.
    ASSERT_TRUE(view.OnCommand(32779));
    EXPECT_FLOAT_EQ(view.GetTargetCopy()[0], 0.0f);
    EXPECT_FLOAT_EQ(view.GetTargetCopy()[1], 0.0f);
    EXPECT_FLOAT_EQ(view.GetTargetCopy()[2], 0.0f);
    EXPECT_FLOAT_EQ(view.GetElevation(), 90.0f);
    EXPECT_FLOAT_EQ(view.GetAzimuth(), 0.0f);
    EXPECT_FLOAT_EQ(view.GetDistance(), 25.0f);
}

// An eye nearer than the minimum distance (2 m) is drawn from the minimum: the projection and
// the eye of the frame both take it, in a perspective and in an orthographic view alike.
TEST(CQoremuView, AnEyeNearerThanTheMinimumDistanceIsDrawnFromIt)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    for (bool bOrthographic : {false, true})
    {
        SCOPED_TRACE(bOrthographic);
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CPaintedByTheTest window;
        view.SetWindow(&window);
        view.OnSize(64, 64);
        view.SetAngles(60.0f, 20.0f);
        if (bOrthographic)
            view.OnCommand(32878);
        // The floor point under the window's corner: it moves with the eye's distance.
        const auto CornerPoint = [&view](float fDistance)
        {
            view.SetDistance(fDistance);
            view.PaintFrame();
            double x = 0.0, y = 0.0;
            view.OnMouseMove(2, 2, 0);
            EXPECT_TRUE(view.GetMouseFloorPoint(x, y));
            return std::array<double, 2>{x, y};
        };
        const std::array<double, 2> atMinimum = CornerPoint(2.0f);
        const std::array<double, 2> nearer = CornerPoint(0.5f);
        EXPECT_FLOAT_EQ(view.GetDistance(), 2.0f);
        EXPECT_NEAR(nearer[0], atMinimum[0], 1e-6);
        EXPECT_NEAR(nearer[1], atMinimum[1], 1e-6);
        const std::array<double, 2> farther = CornerPoint(8.0f);
        EXPECT_GT(std::abs(farther[1] - atMinimum[1]), 0.01) << "the corner does move with it";
    }
}

// The frame in which a played track stops looks at the whole pose of the entry it ends on: its
// target as well as its distance and angles, with no frame to follow.
TEST(CQoremuView, APlayedTrackEndsOnTheWholePoseOfItsNewestEntry)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    for (int nEntries : {1, 3})
    {
        SCOPED_TRACE(nEntries);
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CPaintedByTheTest window;
        view.SetWindow(&window);
        view.OnSize(64, 64);
        view.OnCommand(32892);
        for (int i = 1; i <= nEntries; ++i)
        {
            view.SetTargetCopy(static_cast<float>(i), 0.0f, 0.0f);
            view.SetDistance(20.0f + i);
            view.PaintFrame();
        }
        view.OnCommand(32892);
        view.SetTargetCopy(-5.0f, 0.0f, 0.0f);
        view.SetDistance(10.0f);

        view.OnCommand(32894);
        int nFrames = 0;
        while (view.NeedsFrame() && nFrames < 10)
        {
            view.PaintFrame();
            ++nFrames;
        }
        EXPECT_EQ(view.GetCommandState(32894).m_nCheck, 0);
        EXPECT_FLOAT_EQ(view.GetDistance(), 20.0f + nEntries);
        double x = 0.0, y = 0.0;
        view.OnMouseMove(32, 32, 0);
        ASSERT_TRUE(view.GetMouseFloorPoint(x, y));
        EXPECT_NEAR(x, nEntries, 0.1) << "the plan view looks down at the newest target";
        EXPECT_NEAR(y, 0.0, 0.1);
    }
}

// A track a model brings along may hold targets above or below the floor (entries taken through
// a camera or in a side projection). Played in the orbit view, every frame looks at the floor
// point under the entry's target, as the frames after playing do: the picture does not jump.
TEST(CQoremuView, APlayedTrackLooksAtTheFloorUnderItsTargetsWhateverTheirHeight)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    for (int nEntries : {1, 2})
        for (float fHeight : {3.0f, -2.0f})
        {
            SCOPED_TRACE(testing::Message() << nEntries << " entries at height " << fHeight);
            CQoremuDoc doc;
            CQoremuView view(&doc);
            CPaintedByTheTest window;
            view.SetWindow(&window);
            view.OnSize(64, 64);
            CViewStateRecord state;
            state.m_fElevation = 45.0f;
            for (int i = 0; i < nEntries; ++i)
            {
                auto* pEntry = new CViewPoint;
                pEntry->m_fDistance = 20.0f;
                pEntry->m_fTargetX = 4.0f - static_cast<float>(i); // the head is the newest
                pEntry->m_fTargetY = fHeight;
                pEntry->m_fTargetZ = 1.0f;
                pEntry->m_fElevation = 45.0f;
                state.m_Track.AddTail(pEntry);
            }
            view.ApplyViewState(state);
            view.PaintFrame();

            view.OnCommand(32894);
            view.PaintFrame();
            ASSERT_EQ(view.GetCommandState(32894).m_nCheck, 0) << "one frame plays it";
            double x = 0.0, y = 0.0;
            view.OnMouseMove(32, 32, 0);
            ASSERT_TRUE(view.GetMouseFloorPoint(x, y));
            EXPECT_NEAR(x, 4.0, 0.1);
            EXPECT_NEAR(y, 1.0, 0.1) << "the floor point under the target, not beside it";
            view.PaintFrame();
            double x2 = 0.0, y2 = 0.0;
            ASSERT_TRUE(view.GetMouseFloorPoint(x2, y2));
            EXPECT_NEAR(x2, x, 1e-4);
            EXPECT_NEAR(y2, y, 1e-4) << "the next frame shows the same";
        }
}

// Stepping to a viewpoint with the smooth-move option glides there frame by frame: the move goes
// on until the target, the angles and the distance all stand at the viewpoint's values, and ends
// there.
TEST(CQoremuView, ASmoothMoveGlidesUntilEveryValueStandsAtTheViewpoint)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CQoremuDoc doc;
    CQoremuView view(&doc);
    CPaintedByTheTest window;
    view.SetWindow(&window);
    view.OnSize(64, 64);
    view.SetDistance(25.0f);
    view.SetTargetCopy(0.0f, 0.0f, 0.0f);
    view.SetAngles(45.0f, 0.0f);
    view.PaintFrame();
    CViewPoint point;
    point.m_fDistance = 30.0f;
    point.m_fTargetX = 1.0f;
    point.m_fTargetY = 0.5f;
    point.m_fTargetZ = -0.5f;
    point.m_fElevation = 30.0f;
    point.m_fAzimuth = 6.0f;
    view.AddViewPoint(point);

    view.OnCommand(32931);
    view.OnCommand(32890);
    // Target x and z at 0.05 a frame take longest: 20 frames.
    int nFrames = 0;
    while (view.NeedsFrame() && nFrames < 100)
    {
        view.PaintFrame();
        ++nFrames;
        if (nFrames == 5)
        {
            EXPECT_FLOAT_EQ(view.GetAzimuth(), 6.0f); // reached after four frames, and held
            EXPECT_NEAR(view.GetTargetCopy()[0], 0.25f, 1e-5f);
        }
    }
    EXPECT_EQ(nFrames, 20);
    EXPECT_FLOAT_EQ(view.GetDistance(), 30.0f);
    EXPECT_FLOAT_EQ(view.GetElevation(), 30.0f);
    EXPECT_FLOAT_EQ(view.GetAzimuth(), 6.0f);
    EXPECT_FLOAT_EQ(view.GetTargetCopy()[0], 1.0f);
    EXPECT_FLOAT_EQ(view.GetTargetCopy()[1], 0.5f);
    EXPECT_FLOAT_EQ(view.GetTargetCopy()[2], -0.5f);
}

// A right or a middle drag pans the eye so that the floor point under the cursor stays under it.
TEST(CQoremuView, APanKeepsTheFloorPointUnderTheCursor)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    for (bool bMiddle : {false, true})
    {
        SCOPED_TRACE(bMiddle);
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CPaintedByTheTest window;
        view.SetWindow(&window);
        view.OnSize(64, 64);
        view.SetAngles(50.0f, 30.0f);
        view.PaintFrame();
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        view.OnMouseMove(20, 40, 0);
        ASSERT_TRUE(view.GetMouseFloorPoint(x0, y0));
        const unsigned nButton = bMiddle ? VIEW_MBUTTON : VIEW_RBUTTON;
        if (bMiddle)
            view.OnMButtonDown(20, 40, nButton);
        else
            view.OnRButtonDown(20, 40, nButton);
        view.OnMouseMove(30, 35, nButton);
        view.OnMouseMove(44, 28, nButton);
        view.PaintFrame();
        ASSERT_TRUE(view.GetMouseFloorPoint(x1, y1));
        EXPECT_NEAR(x1, x0, 1e-3);
        EXPECT_NEAR(y1, y0, 1e-3);
        EXPECT_NE(view.GetTargetCopy()[0], 0.0f);
    }
}

namespace
{
// The model point under window pixel (x, y) (rows from the top) of the frame last drawn, at the
// middle of the depth range: in a side projection every depth gives the same two shown axes.
std::array<double, 3> PointUnderPixel(const CQoremuView& view, int x, int y)
{
    double adProjection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, adProjection);
    const int anViewport[4] = {0, 0, 64, 64};
    std::array<double, 3> p{};
    gluUnProject(x, 64 - y - 1, 0.5, view.GetModelViewMatrix(), adProjection, anViewport, &p[0],
                 &p[1], &p[2]);
    return p;
}
} // namespace

// In each of the six side projections a middle drag pans by the size of a pixel: the point under
// the cursor at the press is under it again where the drag ends, along both axes the projection
// shows (plan and bottom X and Z, front and rear X and the height, left and right Z and the
// height).
TEST(CQoremuView, AnOrthographicPanKeepsThePointUnderTheCursorInEverySideProjection)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    struct
    {
        int nProjection;
        int nFirst, nSecond; // the model axes shown: 0 X, 1 height, 2 Z
    } const aCases[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 2}, {3, 0, 2}, {4, 2, 1}, {5, 2, 1}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nProjection);
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CPaintedByTheTest window;
        view.SetWindow(&window);
        view.OnSize(64, 64);
        view.SetTargetCopy(3.0f, 0.0f, -2.0f);
        ASSERT_TRUE(view.OnCommand(32878));
        view.SetProjection(c.nProjection);
        view.PaintFrame();
        const std::array<double, 3> before = PointUnderPixel(view, 20, 40);
        view.OnMButtonDown(20, 40, VIEW_MBUTTON);
        view.OnMouseMove(30, 35, VIEW_MBUTTON);
        view.OnMouseMove(44, 28, VIEW_MBUTTON);
        view.OnMButtonUp(44, 28, 0);
        view.PaintFrame();
        const std::array<double, 3> after = PointUnderPixel(view, 44, 28);
        EXPECT_NEAR(after[c.nFirst], before[c.nFirst], 1e-3);
        EXPECT_NEAR(after[c.nSecond], before[c.nSecond], 1e-3);
        // The drag did move the view: the pixel at the press shows another point now.
        const std::array<double, 3> moved = PointUnderPixel(view, 20, 40);
        EXPECT_GT(std::fabs(moved[c.nFirst] - before[c.nFirst]), 0.1);
    }
}

// Zooming to a rectangle on an upper floor brings the floor point under the rectangle's centre
// to the middle of the view: the centre is found on the view's floor, not that floor's height
// above it.
TEST(CQoremuView, AZoomToARectangleCentresTheFloorPointUnderItOnEveryFloor)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    for (int nFloor : {0, 1})
    {
        SCOPED_TRACE(nFloor);
        CQoremuDoc doc;
        doc.SetFloorCount(2);
        doc.SetFloorElevations({0.0, 5.0});
        CQoremuView view(&doc);
        CPaintedByTheTest window;
        view.SetWindow(&window);
        view.OnSize(64, 64);
        view.SetCurrentFloor(nFloor);
        view.SetTargetCopy(3.0f, 0.0f, -2.0f);
        view.SetAngles(30.0f, 20.0f);
        view.PaintFrame();
        double x = 0.0, y = 0.0;
        view.OnMouseMove(40, 24, 0);
        ASSERT_TRUE(view.GetMouseFloorPoint(x, y));

        ASSERT_TRUE(view.OnCommand(32829));
        view.OnLButtonDown(30, 14, 0);
        view.OnMouseMove(50, 34, VIEW_LBUTTON);
        view.OnLButtonUp(50, 34, 0);
        view.PaintFrame();
        // Within a pixel or two: the floor point counts rows from the top, the zoom from the
        // bottom.
        EXPECT_NEAR(view.GetTargetCopy()[0], x, 0.15);
        EXPECT_NEAR(view.GetTargetCopy()[2], y, 0.15);
        EXPECT_LT(view.GetDistance(), 25.0f);
    }
}

namespace
{
// The colour of the one line a window column or row crosses near (x, y): the first pixel of the
// three around it that is not the blue background; blue when there is none.
std::array<int, 3> GridLineColourNear(int x, int y, bool bAlongRow)
{
    for (int d = -1; d <= 1; ++d)
    {
        unsigned char abRgb[3] = {};
        CTestGlContext::ReadPixel(bAlongRow ? x + d : x, bAlongRow ? y : y + d, abRgb);
        if (abRgb[2] < 200 || abRgb[0] > 60)
            return {abRgb[0], abRgb[1], abRgb[2]};
    }
    return {0, 0, 255};
}
} // namespace

// The grid of the view's floor, seen straight on from above and from the front (where it is
// turned to face the viewer): lines every spacing around the floor's origin, as many each way as
// half the floor's extent holds (an odd count rounded up), the centre lines light grey, every
// fifth grey and the others in the model's grid colour.
TEST(CQoremuView, TheGridLinesStandEverySpacingAroundTheFloorOrigin)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(200, 200));
    CQoremuDoc doc;
    for (int i = 0; i < doc.GetFloorCount(); ++i)
        doc.GetFloorRecord(i)->m_bPlate = 0;
    SFloorRecord* pFloor = doc.GetFloorRecord(0);
    pFloor->m_dSizeX = 18.0; // 9 spacings: rounded up to 10, five each way
    pFloor->m_dSizeZ = 12.0; // 6 spacings: three each way
    pFloor->m_dOffsetX = 2.0;
    SGridSettings& grid = doc.GetGrid();
    grid.m_dSpacing = 2.0;
    grid.m_fColorR = 1.0f;
    grid.m_fColorG = 0.0f;
    grid.m_fColorB = 0.0f;

    CQoremuView view(&doc);
    view.OnSize(200, 200);
    view.SetBackground(0.0f, 0.0f, 1.0f);
    // 160 m away the box is 25 m high in a 200-pixel window: 8 pixels a metre, the target in
    // the middle.
    view.SetDistance(160.0f);
    ASSERT_TRUE(view.OnCommand(32878)); // orthographic

    const std::array<int, 3> light = {229, 229, 229}, grey = {127, 127, 127}, own = {255, 0, 0},
                             none = {0, 0, 255};
    // Lines across the row half a spacing off the centre (x, the line's colour), and down the
    // column between two lines (z, the colour); x and z in metres.
    struct
    {
        double dAt;
        std::array<int, 3> colour;
    } const aAcross[] =
        {
            {-10.0, none}, {-8.0, grey}, {0.0, own}, {2.0, light}, {4.0, own}, {12.0, grey},
        },
            aDown[] = {
                {0.0, light}, {2.0, own}, {6.0, own}, {8.0, none}, {-6.0, own}, {-8.0, none},
            };
    const auto Near = [](const std::array<int, 3>& a, const std::array<int, 3>& b)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 3)
                return false;
        return true;
    };
    // Plan from above: z grows down the window. Front: the grid stood up, z down again.
    for (const unsigned nProjection : {33296u, 33294u})
    {
        SCOPED_TRACE(nProjection);
        ASSERT_TRUE(view.OnCommand(nProjection));
        view.PaintFrame();
        for (const auto& c : aAcross)
        {
            SCOPED_TRACE(c.dAt);
            const std::array<int, 3> seen =
                GridLineColourNear(100 + static_cast<int>(c.dAt * 8.0), 100 - 8, true);
            EXPECT_TRUE(Near(seen, c.colour))
                << seen[0] << " " << seen[1] << " " << seen[2] << " across";
        }
        for (const auto& c : aDown)
        {
            SCOPED_TRACE(c.dAt);
            const std::array<int, 3> seen =
                GridLineColourNear(100 + 8, 100 - static_cast<int>(c.dAt * 8.0), false);
            EXPECT_TRUE(Near(seen, c.colour))
                << seen[0] << " " << seen[1] << " " << seen[2] << " down";
        }
    }
}

// The light of a view is the model's: its colours come from the document when the view opens,
// over a fixed ambient light of 0.6, and it shines from the viewer's side (direction 5, 4, 4 in
// the eye's axes), so a grey face turned to the viewer is lit alike from every side.
TEST(CQoremuView, TheModelsLightShinesFromTheViewersSideOverAFixedAmbient)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    struct
    {
        float fAmbient, fDiffuse;
    } const aLights[] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {0.4f, 0.0f}, {0.2f, 0.5f}};
    // Elevation and azimuth of the eye: from above, the front, the right, behind and the left.
    const float afSides[5][2] = {{90, 0}, {0, 0}, {0, 90}, {0, 180}, {0, -90}};
    for (const auto& c : aLights)
    {
        SCOPED_TRACE(testing::Message() << "ambient " << c.fAmbient << " diffuse " << c.fDiffuse);
        CQoremuDoc doc;
        for (int i = 0; i < doc.GetFloorCount(); ++i)
            doc.GetFloorRecord(i)->m_bPlate = 0;
        SLightRecord light;
        for (int i = 0; i < 3; ++i)
        {
            light.m_fAmbient[i] = c.fAmbient;
            light.m_fDiffuse[i] = c.fDiffuse;
            light.m_fSpecular[i] = 0.0f;
        }
        doc.ApplyLightSettings(light);
        auto* pCube = new CGLCube; // a 6 m grey cube round the origin
        pCube->SetSize(6.0f, 6.0f, 6.0f);
        pCube->SetPosition(-3.0f, -3.0f, -3.0f);
        pCube->SetColor1(0.5f, 0.5f, 0.5f);
        doc.AddElement(pCube, true);

        CQoremuView view(&doc);
        view.OnUpdate();
        view.OnSize(64, 64);
        view.OnCommand(32804); // grid off
        view.SetDistance(20.0f);
        // The face's colour lit by the ambient light and the light's ambient part, and by its
        // diffuse part at the angle of the light's direction to the face's normal (0, 0, 1).
        const double dLit =
            0.5 * (0.6 + c.fAmbient) + 0.5 * c.fDiffuse * 4.0 / std::sqrt(5.0 * 5 + 4 * 4 + 4 * 4);
        for (const auto& side : afSides)
        {
            SCOPED_TRACE(testing::Message() << "seen from " << side[0] << " / " << side[1]);
            view.SetAngles(side[0], side[1]);
            view.PaintFrame();
            unsigned char abRgb[3] = {};
            CTestGlContext::ReadPixel(32, 32, abRgb);
            for (const unsigned char b : abRgb)
                EXPECT_NEAR(b, dLit * 255.0, 2.0);
        }
    }
}

// What the eye sees lies between its clipping planes: the far one beyond the eye's distance by a
// quarter of the floor's two extents and 100 m more, the near one at the navigation's near factor
// of the distance, never nearer than the minimum near clip. A slab under the eye looking straight
// down shows in the middle of the window only between the two.
TEST(CQoremuView, TheEyeSeesBetweenItsNearAndFarPlanes)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    struct
    {
        float fNearFactor;
        float fTop; // height of the slab's top; the eye is 25 m above the floor
        bool bSeen;
    } const aCases[] = {
        {0.15f, -114.0f, true},  // 139 m away: the far plane at (40 + 20) / 4 + 25 + 100 m
        {0.15f, -116.0f, false}, // 141 m
        {0.15f, 21.0f, true},    // 4 m: the near plane at 0.15 x 25 m
        {0.15f, 21.5f, false},   // 3.5 m
        {0.3f, 17.0f, true},     // 8 m: the near plane at 7.5 m
        {0.3f, 18.0f, false},    // 7 m
        {0.01f, 24.6f, true},    // 0.4 m: the minimum near clip of 0.3 m
        {0.01f, 24.8f, false},   // 0.2 m
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "factor " << c.fNearFactor << " top " << c.fTop);
        CQoremuDoc doc;
        for (int i = 0; i < doc.GetFloorCount(); ++i)
            doc.GetFloorRecord(i)->m_bPlate = 0;
        doc.GetFloorRecord(0)->m_dSizeX = 40.0;
        doc.GetFloorRecord(0)->m_dSizeZ = 20.0;
        auto* pSlab = new CGLCube;
        pSlab->SetSize(6.0f, 6.0f, 1.0f);
        pSlab->SetPosition(-3.0f, c.fTop - 1.0f, -3.0f);
        pSlab->SetColor1(1.0f, 1.0f, 1.0f);
        doc.AddElement(pSlab, true);

        CQoremuView view(&doc);
        view.OnUpdate();
        view.OnSize(64, 64);
        view.OnCommand(32804); // grid off
        view.SetBackground(0.0f, 0.0f, 1.0f);
        view.GetNavigation().m_fNearFactor = c.fNearFactor;
        view.SetDistance(25.0f);
        view.SetAngles(90.0f, 0.0f);
        view.PaintFrame(); // the floor's extent is taken while the frame draws
        view.PaintFrame();
        unsigned char abRgb[3] = {};
        CTestGlContext::ReadPixel(32, 32, abRgb);
        EXPECT_EQ(abRgb[0] > 100, c.bSeen) << int(abRgb[0]) << " " << int(abRgb[2]);
    }
}

// The window of a view is titled with the model, the view's place among the model's windows,
// the camera looked through (0 for none) and the projection: perspective is the isometric one,
// the straight-on projections are named after their side.
TEST(CQoremuView, TheTitleNamesTheViewTheCameraAndTheProjectionShown)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    class CTitledWindow : public CQuietViewWindow
    {
    public:
        void SetTitle(const std::string& strTitle) override { m_strTitle = strTitle; }
        int GetViewNumber() const override { return 2; } // the model's second window
        std::string m_strTitle;
    };
    CQoremuDoc doc;
    doc.SetPathName("opened.emu", false); // as the program names every model it opens
    CQoremuView view(&doc);
    CTitledWindow window;
    view.SetWindow(&window);
    view.OnSize(32, 32);
    const std::string strModel = std::filesystem::path(doc.GetPathName()).filename().string();
    ASSERT_FALSE(strModel.empty());
    const auto TitleAfter = [&](unsigned nCommand)
    {
        if (nCommand != 0)
        {
            EXPECT_TRUE(view.OnCommand(nCommand));
        }
        view.PaintFrame();
        return window.m_strTitle;
    };
    EXPECT_EQ(TitleAfter(0), strModel + " : VIEW[2] : CAMERA[0] : ISOMETRIC PROJECTION");
    EXPECT_EQ(TitleAfter(33294), strModel + " : VIEW[2] : CAMERA[0] : ISOMETRIC PROJECTION")
        << "a side chosen in perspective is still perspective";
    EXPECT_EQ(TitleAfter(32878), strModel + " : VIEW[2] : CAMERA[0] : FRONT PROJECTION");
    const struct
    {
        unsigned nCommand;
        const char* pszProjection;
    } aSides[] = {
        {33295, " : REAR PROJECTION"},   {33296, " : PLAN PROJECTION"},
        {33298, " : BOTTOM PROJECTION"}, {33300, " : LEFT PROJECTION"},
        {33299, " : RIGHT PROJECTION"},
    };
    for (const auto& c : aSides)
        EXPECT_EQ(TitleAfter(c.nCommand), strModel + " : VIEW[2] : CAMERA[0]" + c.pszProjection);

    doc.AddElement(new CGLCamera, true); // the model's first camera
    EXPECT_EQ(TitleAfter(32903), strModel + " : VIEW[2] : CAMERA[1] : RIGHT PROJECTION");
    EXPECT_EQ(TitleAfter(32903), strModel + " : VIEW[2] : CAMERA[0] : RIGHT PROJECTION");
    EXPECT_EQ(TitleAfter(32878), strModel + " : VIEW[2] : CAMERA[0] : ISOMETRIC PROJECTION");
}

// The vertical field of view follows the window's width, not its height: a white block 1.5 m
// off the centre of a plan view from 25 m lies outside a window 64 pixels wide (its half height
// sees 25 x 0.025 m) and inside one 256 pixels wide and as high (25 x 0.1 m).
TEST(CQoremuView, AWiderWindowShowsMoreOfTheModelVerticallyToo)
{
    for (const int nWidth : {64, 256})
    {
        SCOPED_TRACE(nWidth);
        const int nHeight = 64;
        ASSERT_TRUE(CTestGlContext::MakeCurrent(nWidth, nHeight));
        CQoremuDoc doc;
        for (int i = 0; i < doc.GetFloorCount(); ++i)
            doc.GetFloorRecord(i)->m_bPlate = 0;
        auto* pBlock = new CGLCube;
        pBlock->SetSize(0.4f, 0.4f, 0.4f);
        pBlock->SetPosition(-0.2f, 0.0f, -1.7f);
        pBlock->SetColor1(1.0f, 1.0f, 1.0f);
        doc.AddElement(pBlock, true);
        CQoremuView view(&doc);
        view.OnSize(nWidth, nHeight);
        view.OnCommand(32804); // grid off
        view.SetBackground(0.0f, 0.0f, 1.0f);
        view.SetDistance(25.0f);
        view.SetAngles(90.0f, 0.0f);
        view.PaintFrame();
        const std::vector<std::uint8_t> aRgb = ReadBackBufferRgb(nWidth, nHeight);
        int nWhite = 0;
        for (std::size_t i = 0; i < aRgb.size(); i += 3)
            nWhite += aRgb[i] > 100 ? 1 : 0;
        if (nWidth == 64)
        {
            EXPECT_EQ(nWhite, 0);
        }
        else
        {
            EXPECT_GT(nWhite, 0);
        }
    }
}
