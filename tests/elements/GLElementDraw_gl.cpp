// Drawing services of the element base in a real GL context: the selection and highlight state
// colours, what a selected and a highlighted element look like, the kept matrix and the solids.
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "elements/DummyBox.h"
#include "elements/ElementDrawFrame.h"
#include "elements/GLElement.h"
#include "elements/GLGroup.h"
#include "geometry/LocalMatrixCalculator.h"
#include "platform/Archive.h"
#include "tests/support/GlContext.h"
#include "tests/support/RecordingViewServices.h"
#include "tests/support/TestDocServices.h"
#include "tests/support/TestElements.h"

#include <GL/gl.h>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// A document whose selection the test sets.
class CSelectionDoc : public CTestDocServices
{
public:
    int GetSelectedCount() const override { return m_nSelected; }
    CGLElement* GetFirstSelected() override { return m_pFirst; }
    int m_nSelected = 0;
    CGLElement* m_pFirst = nullptr;
};

std::array<float, 4> CurrentColor()
{
    std::array<float, 4> af{};
    glGetFloatv(GL_CURRENT_COLOR, af.data());
    return af;
}

bool Drawn(int x, int y)
{
    unsigned char ab[3];
    CTestGlContext::ReadPixel(x, y, ab);
    return ab[0] + ab[1] + ab[2] > 0;
}

bool MakeCurrentOrSkip()
{
    return CTestGlContext::MakeCurrent(64, 64);
}

// Looks straight down on the floor: x to the right, the element's Y axis (GL z) downwards.
void LookDown()
{
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2.0, 2.0, -2.0, 2.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ExpectPixel(int x, int y, int r, int g, int b)
{
    unsigned char ab[3];
    CTestGlContext::ReadPixel(x, y, ab);
    EXPECT_NEAR(ab[0], r, 2) << "at " << x << "," << y;
    EXPECT_NEAR(ab[1], g, 2) << "at " << x << "," << y;
    EXPECT_NEAR(ab[2], b, 2) << "at " << x << "," << y;
}
} // namespace

TEST(CGLElementDraw, StateColourBySelectionHighlightAndLighten)
{
    if (!MakeCurrentOrSkip())
        GTEST_SKIP() << "no display";
    struct
    {
        const char* pszCase;
        int bSelected;
        int nSelectedCount;
        bool bFirst;
        int nHighlight;
        int bLighten;
        int nAnswer;
        std::array<float, 3> afExpected;
    } const aCases[] = {
        {"selected among several", 1, 2, false, 3, 0, 1, {0.8f, 0.8f, 0.8f}},
        {"selected alone", 1, 1, true, 3, 0, 1, {0.8f, 0.8f, 0.8f}},
        {"further group member, cyan", 1, 1, false, 3, 0, 3, {0.36f, 0.91f, 0.91f}},
        {"further group member, no code", 1, 1, false, 0, 0, 0, {0.91f, 0.36f, 0.36f}},
        {"yellow", 0, 0, false, 2, 0, 2, {1.0f, 1.0f, 0.0f}},
        {"magenta", 0, 0, false, 4, 1, 4, {1.0f, 0.0f, 1.0f}},
        {"pale blue", 0, 0, false, 5, 0, 5, {0.7f, 0.7f, 1.0f}},
        {"green", 0, 0, false, 6, 0, 6, {0.0f, 1.0f, 0.0f}},
        {"second colour", 0, 0, false, 7, 0, 7, {0.2f, 0.4f, 0.6f}},
        {"lightened", 0, 0, false, 0, 1, 0, {0.78f, 0.39f, 1.0f}},
        {"caller's colour kept", 0, 0, false, 0, 0, 0, {1.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CSelectionDoc doc;
        CPlainElement e, other;
        e.SetDocument(&doc);
        e.SetColor2(0.2f, 0.4f, 0.6f);
        e.SetSelected(c.bSelected);
        e.SetHighlight(c.nHighlight);
        e.m_bLighten = c.bLighten;
        doc.m_nSelected = c.nSelectedCount;
        doc.m_pFirst = c.bFirst ? &e : &other;
        glColor3f(1.0f, 0.0f, 0.0f); // the part's own colour, set by the caller
        EXPECT_EQ(e.ApplyStateColor(0.5f, 0.2f, 0.9f), c.nAnswer);
        const auto af = CurrentColor();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(af[i], c.afExpected[i], 1e-3) << "component " << i;
    }

    // A translucent element keeps its alpha in every colour it sets.
    CPlainElement glass;
    glass.SetTranslucency(1, 0.5f);
    glass.SetHighlight(2);
    glass.ApplyColor();
    EXPECT_NEAR(CurrentColor()[3], 0.5f, 1e-6);
    const float afRGB[3] = {0.1f, 0.2f, 0.3f};
    glass.SetGLColorV(afRGB);
    EXPECT_NEAR(CurrentColor()[2], 0.3f, 1e-6);
    EXPECT_NEAR(CurrentColor()[3], 0.5f, 1e-6);

    // Drawing data records its colour for the element that draws it.
    CDXFDataEntry data;
    data.m_fDrawColour[0] = 0.25f;
    data.SetDrawColour(&glass);
    EXPECT_NEAR(CurrentColor()[0], 0.25f, 1e-6);
    EXPECT_NEAR(CurrentColor()[3], 0.5f, 1e-6);
}

TEST(CGLElementDraw, SelectedElementIsGreyAndHighlightedOneShowsItsColour)
{
    if (!MakeCurrentOrSkip())
        GTEST_SKIP() << "no display";
    CSelectionDoc doc;
    CPlainElement pallet;
    CDummyBox selected, highlighted, unparented;
    for (CDummyBox* p : {&selected, &highlighted, &unparented})
    {
        p->SetDocument(&doc);
        p->SetColor1(1.0f, 0.0f, 0.0f);
        p->SetSize(1.0f, 1.0f, 0.5f);
        p->SetParentDevice(&pallet);
    }
    unparented.SetParentDevice(nullptr);
    selected.SetPositionX(-1.0f);
    highlighted.SetPositionX(1.0f);
    selected.SetSelected(1);
    doc.m_nSelected = 1;
    doc.m_pFirst = &selected;
    highlighted.SetHighlight(2);

    LookDown();
    for (CDummyBox* p : {&selected, &highlighted, &unparented})
        p->Draw(nullptr);
    ExpectPixel(16, 32, 204, 204, 204); // selected: grey
    ExpectPixel(48, 32, 255, 255, 0);   // highlighted 2: yellow
    ExpectPixel(32, 32, 0, 0, 0);       // a box without a parent is not drawn

    // Form 1: a box 10 % smaller than its base plate, moved by 5 % of the length and of the
    // width, so the plate shows on the near side of each axis only.
    CDummyBox plated;
    plated.SetParentDevice(&pallet);
    plated.SetColor1(0.0f, 0.0f, 1.0f);
    plated.SetSize(2.0f, 2.0f, 1.0f);
    plated.SetForm(1);
    LookDown();
    plated.Draw(nullptr);
    ExpectPixel(32, 32, 0, 0, 255); // the box
    // The plate's rim, (0.4, 0.2, the element's blue), at the low end of the length ...
    ExpectPixel(17, 32, 102, 51, 255);
    ExpectPixel(46, 32, 0, 0, 255); // ... while the box reaches the plate's other end
    // The same across the width (the view shows the width axis pointing down the window).
    ExpectPixel(32, 46, 102, 51, 255);
    ExpectPixel(32, 17, 0, 0, 255);
}

// A dummy box switched invisible stays unseen inside its parent, and shows while the view also
// draws the hidden elements.
TEST(CGLElementDraw, AHiddenDummyBoxShowsOnlyWhileTheViewShowsHiddenElements)
{
    if (!MakeCurrentOrSkip())
        GTEST_SKIP() << "no display";
    struct SDummyViewResolverScope
    {
        SDummyViewResolverScope() { SetElementViewServicesResolver(&ResolveRecordingView); }
        ~SDummyViewResolverScope() { SetElementViewServicesResolver(nullptr); }
    } scope;
    CRecordingViewServices view;
    CPlainElement pallet;
    CDummyBox box;
    box.SetParentDevice(&pallet);
    box.SetColor1(0.0f, 1.0f, 0.0f);
    box.SetSize(1.0f, 1.0f, 0.5f);
    box.SetVisible(0);
    for (const bool bShowHidden : {false, true})
    {
        view.m_bShowHidden = bShowHidden;
        LookDown();
        box.Draw(view.AsView());
        if (bShowHidden)
            ExpectPixel(32, 32, 0, 255, 0);
        else
            ExpectPixel(32, 32, 0, 0, 0);
    }
}

// A model saved with a group selected through one of its members opens with the selection as it
// was: the group stands for its leader, so one element counts as selected. The first selected
// element then shows grey and the other selected members keep their own colour, paled.
TEST(CGLElementDraw, SelectedGroupReopensWithItsFurtherMembersPaledNotGrey)
{
    if (!MakeCurrentOrSkip())
        GTEST_SKIP() << "no display";
    CQoremuDoc built;
    auto* pFirst = new CGLConveyer(1.0f, 0.0f, 0.0f, "CONVEYER_00001", 1, &built);
    auto* pLeader = new CGLConveyer(3.0f, 0.0f, 0.0f, "CONVEYER_00002", 2, &built);
    for (CGLElement* p : {pFirst, pLeader})
        built.AddElement(p, true);
    const std::string strFirst = pFirst->GetName(), strLeader = pLeader->GetName();
    built.SelectElement(pFirst);
    built.SelectElement(pLeader);
    built.OnGroup();
    ASSERT_NE(dynamic_cast<CGLGroup*>(pLeader->GetAttachedTo()), nullptr);
    built.ClearSelection();
    pLeader->SelectWithGroup(1, pLeader); // a click on the member: the group, led by it
    CArchive out;
    built.WriteModel(out);

    CQoremuDoc doc;
    std::string strError;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(doc.ReadModel(in, &strError)) << strError;
    CGLElement* pFirstRead = doc.FindElement(strFirst);
    CGLElement* pLeaderRead = doc.FindElement(strLeader);
    ASSERT_NE(pFirstRead, nullptr);
    ASSERT_NE(pLeaderRead, nullptr);
    ASSERT_GT(doc.GetSelectionCount(), 1);
    ASSERT_EQ(doc.GetSelectionList().front(), pFirstRead);

    struct
    {
        CGLElement* pElement;
        int nAnswer;
        std::array<float, 3> afExpected;
    } const aCases[] = {
        {pFirstRead, 1, {0.8f, 0.8f, 0.8f}},     // the first selected element: grey
        {pLeaderRead, 0, {0.91f, 0.36f, 0.36f}}, // a further member: its own red, paled
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pElement->GetName());
        glColor3f(1.0f, 0.0f, 0.0f); // the part's own colour, set by the caller
        EXPECT_EQ(c.pElement->ApplyStateColor(1.0f, 0.0f, 0.0f), c.nAnswer);
        const auto af = CurrentColor();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(af[i], c.afExpected[i], 1e-3) << "component " << i;
    }
}

TEST(CGLElementDraw, KeptMatrixIsTheModelViewMatrixOfTheSaveLoadedBack)
{
    if (!MakeCurrentOrSkip())
        GTEST_SKIP() << "no display";
    CPlainElement e;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    EXPECT_EQ(e.LoadGLMatrix(), 0); // nothing kept: the matrix stays
    double ad[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, ad);
    EXPECT_EQ(ad[12], 0.0);
    glTranslated(1.0, 2.0, 3.0);
    glRotated(90.0, 0.0, 1.0, 0.0);
    double adSaved[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, adSaved);
    e.SaveGLMatrix();
    EXPECT_NE(e.GetFlagWord(0) & ELEMENT_FLAG_SAVED_MATRIX, 0u);
    glLoadIdentity();
    glScaled(5.0, 5.0, 5.0);
    EXPECT_EQ(e.LoadGLMatrix(), 1); // loaded in place of the current one, not multiplied
    glGetDoublev(GL_MODELVIEW_MATRIX, ad);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ad[i], adSaved[i], 1e-6) << i;
    e.ForgetGLMatrix();
    glLoadIdentity();
    EXPECT_EQ(e.LoadGLMatrix(), 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, ad);
    EXPECT_EQ(ad[12], 0.0);
}

TEST(CGLElementDraw, FrameTurnsInTheDrawingsOrder)
{
    if (!MakeCurrentOrSkip())
        GTEST_SKIP() << "no display";
    CPlainElement e;
    e.SetPosition(1.0f, 2.0f, 3.0f);
    e.SetRotationX(30.0f);
    e.SetRotationZ(40.0f);
    e.SetRotationY(20.0f); // a climbing conveyor's tilt
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyElementPlacement(&e);
    double ad[16], adFrame[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, ad);
    e.BuildFrameMatrix(adFrame);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ad[i], adFrame[i], 1e-6) << i;
}

// The screen position is read from the drawing's model-view matrix: taken inside an element's
// frame under a camera, less the camera's translation and turned back by its billboard block,
// it is the element's place in the model, whatever the element's frame would say alone.
TEST(CGLElementDraw, ScreenPositionComesFromTheModelViewMatrixOfTheDrawing)
{
    if (!MakeCurrentOrSkip())
        GTEST_SKIP() << "no display";
    CPlainElement e;
    e.SetPosition(1.0f, 2.0f, 3.0f); // X, height, Y
    e.SetRotationZ(40.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.5, -1.0, -20.0); // a camera looking down from aside
    glRotated(35.0, 1.0, 0.0, 0.0);
    glRotated(40.0, 0.0, 1.0, 0.0);
    double adCamera[16], adBillboard[9];
    glGetDoublev(GL_MODELVIEW_MATRIX, adCamera);
    InverseRotation3x3(adCamera, adBillboard);
    const float afReference[3] = {static_cast<float>(adCamera[12]),
                                  static_cast<float>(adCamera[13]),
                                  static_cast<float>(adCamera[14])};
    float afBillboard[9];
    for (int i = 0; i < 9; ++i)
        afBillboard[i] = static_cast<float>(adBillboard[i]);
    glPushMatrix();
    ApplyElementPlacement(&e);
    e.UpdateScreenPosition(afReference, afBillboard);
    glPopMatrix();
    EXPECT_NEAR(e.m_fScreenX, 1.0f, 1e-4);
    EXPECT_NEAR(e.m_fScreenY, 2.0f, 1e-4); // the height
    EXPECT_NEAR(e.m_fScreenZ, 3.0f, 1e-4);

    // A frame drawn further in (a part above the element) is what the matrix holds.
    glPushMatrix();
    ApplyElementPlacement(&e);
    glTranslated(0.0, 1.5, 0.0);
    e.UpdateScreenPosition(afReference, afBillboard);
    glPopMatrix();
    EXPECT_NEAR(e.m_fScreenY, 3.5f, 1e-4);
    EXPECT_NEAR(e.m_fScreenX, 1.0f, 1e-4);
}

TEST(CGLElementDraw, SolidsCoverTheirSizeAndStandWhereTheySay)
{
    if (!MakeCurrentOrSkip())
        GTEST_SKIP() << "no display";
    CPlainElement e;
    struct
    {
        const char* pszShape;
        std::function<void()> fnDraw;
        bool bBelowBase; // reaches below its origin (centred on it)
    } const aCases[] = {
        {"box shape", [&] { e.DrawBoxShape(1.0f, 2.0f, 1.0f, 1); }, true},
        {"solid box", [&] { e.DrawSolidBox(1.0f, 2.0f, 1.0f, 1); }, false},
        {"cylinder", [&] { e.DrawCylinderShape(1.0f, 1.0f, 12, 1); }, false},
        {"octagon", [&] { e.DrawOctagon(2.0f, 0.2f, 1); }, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszShape);
        LookDown();
        glColor3f(1.0f, 1.0f, 1.0f);
        c.fnDraw();
        EXPECT_TRUE(Drawn(32, 32));
        EXPECT_TRUE(Drawn(44, 32));  // 0.75 along x: inside every shape
        EXPECT_FALSE(Drawn(60, 32)); // 1.75: outside every shape
        // From the side: whether anything lies below the origin.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        c.fnDraw();
        EXPECT_EQ(Drawn(32, 28), c.bBelowBase); // 0.25 below the origin
        EXPECT_TRUE(Drawn(32, 33));
    }
}
