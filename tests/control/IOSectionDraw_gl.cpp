// The in/out sections drawn under Xvfb: each mechanism's deck, posts, lift columns and slide, and
// drawing leaves the section's record as it was; the picking-pattern catalogue's box.
#include "control/GLIOSection.h"
#include "control/GLIOSection2.h"
#include "control/GLPickingPatternCatalogue.h"
#include "platform/Archive.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int kIOSectionViewSize = 64;

// Draws a section from the front (x right, height up), the view showing -0.5..0.5 across and
// 0..1 up, and reads back the colour at a point of that view.
class IOSectionDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kIOSectionViewSize, kIOSectionViewSize));
    }
    static void Render(CGLElement& element)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.5, 0.5, 0.0, 1.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        element.Draw(nullptr);
        glFinish();
    }
    static void ExpectColour(double x, double y, const float* rgbExpected)
    {
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(static_cast<int>((x + 0.5) * kIOSectionViewSize),
                                  static_cast<int>(y * kIOSectionViewSize), rgb);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], rgbExpected[i] * 255.0f, 3.0f) << x << "," << y << " [" << i << "]";
    }
    static CGLIOSection2& Prepared(CGLIOSection2& s, int nForm)
    {
        s.m_fRotationZ = 0.0f;
        s.m_fLength = 0.8f;
        s.m_fWidth = 0.5f;
        s.m_fHeight = 0.3f;
        s.m_nShowMark1 = 0;
        s.SetBarLength(1.0f);
        s.SetForm(nForm);
        s.UpdateKindFromForm();
        return s;
    }
};

const float kColor1[3] = {0.8f, 0.6f, 0.3f};
const float kColor2[3] = {0.3f, 0.5f, 0.3f};
const float kBlack[3] = {0.0f, 0.0f, 0.0f};
} // namespace

// Plain and conveyor sections: the deck on top, posts at the ends, nothing above. The deck's
// plate is centred on Height, so its top meets the loads, which ride 1/75 above Height.
TEST_F(IOSectionDraw, PlainAndConveyorDecksStandOnPosts)
{
    for (int nForm : {0, 3})
    {
        SCOPED_TRACE(nForm);
        CGLIOSection2 s;
        Render(Prepared(s, nForm));
        ExpectColour(0.0, 0.29, kColor2);
        ExpectColour(0.0, 0.305, kColor2); // above Height, under the loads' base
        ExpectColour(0.383, 0.1, kColor1);
        ExpectColour(0.0, 0.6, kBlack);
    }
}

// A raised lift keeps its deck at Height; its two columns stand up through it by LiftUpMax, to
// where the loads ride.
TEST_F(IOSectionDraw, RaisedLiftShowsItsColumnsAboveTheDeck)
{
    CGLIOSection2 s;
    CGLElement parent;
    Prepared(s, 4);
    s.SetParentLink(&parent);
    s.SetMode(1);
    s.GetFreeRoom(&parent, nullptr); // the parent asks: the lift rises
    for (int i = 0; i < 40; ++i)
        s.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(s.GetStateNumber(), CGLIOSection2::S_HOLD);
    Render(s);
    ExpectColour(0.0, 0.29, kColor2);
    for (double y : {0.35, 0.6, 0.8})
        ExpectColour(0.24, y, kColor1);
    for (double y : {0.6, 0.79})
        ExpectColour(0.0, y, kBlack);
    ExpectColour(0.24, 0.85, kBlack);
    s.SetParentLink(nullptr);
}

// A slide shows its bar and the table extended along it.
TEST_F(IOSectionDraw, SlideShowsBarAndExtendedTable)
{
    CGLIOSection2 s;
    Prepared(s, 5);
    s.m_fLength = 0.4f;
    s.UpdateKindFromForm(); // extended: the table's centre 0.3 out
    Render(s);
    ExpectColour(0.3, 0.25, kColor1);
    ExpectColour(-0.3, 0.05, kColor2);
    ExpectColour(-0.3, 0.25, kBlack);
}

// An element attached to a section is drawn at the section's start end, Length/2 back from its
// centre, whatever the mechanism: a slide draws it as a plain or a lift section does.
TEST_F(IOSectionDraw, AttachedChildrenStandAtTheStartEndOfEveryKind)
{
    struct CPlacedChild : CGLElement
    {
        mutable int nDrawn = 0;
        mutable float fX = 0.0f, fHeight = 0.0f;
        void Draw(CQoremuView* /*pView*/) const override
        {
            float m[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
            ++nDrawn;
            fX = m[12];
            fHeight = m[13];
        }
    };
    for (int nForm : {0, 4, 5})
    {
        SCOPED_TRACE(nForm);
        CGLIOSection2 s;
        Prepared(s, nForm);
        CPlacedChild child;
        ASSERT_EQ(s.InsertChildAt(&child, 4, 0), 1);
        Render(s);
        EXPECT_EQ(child.nDrawn, 1);
        EXPECT_NEAR(child.fX, -0.4f, 1e-5f);
        EXPECT_NEAR(child.fHeight, 0.0f, 1e-5f);
        s.GetChildList().clear();
    }
}

// A held load rides Length/2 back from the centre, 1/75 above the deck and the lift's stroke.
TEST_F(IOSectionDraw, HeldLoadsRideAboveTheDeckAndTheStroke)
{
    struct CPlacedLoad : CGLElement
    {
        mutable float fX = 0.0f, fHeight = 0.0f;
        void Draw(CQoremuView* /*pView*/) const override
        {
            float m[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
            fX = m[12];
            fHeight = m[13];
        }
    };
    CGLIOSection2 s;
    CGLElement parent;
    Prepared(s, 4);
    s.SetParentLink(&parent);
    s.SetMode(1);
    s.GetFreeRoom(&parent, nullptr); // the parent asks: the lift rises
    for (int i = 0; i < 40; ++i)
        s.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(s.GetStateNumber(), CGLIOSection2::S_HOLD);
    CPlacedLoad load;
    s.GetWorkList().push_back(&load);
    Render(s);
    EXPECT_NEAR(load.fX, -0.4f, 1e-5f);
    EXPECT_NEAR(load.fHeight, s.GetStrokePosition() + 0.3f + 0.013333f, 1e-5f);
    EXPECT_GT(s.GetStrokePosition(), 0.0f);
    s.GetWorkList().clear();
    s.SetParentLink(nullptr);
}

// With its arrow switched on the section shows, in red just above the deck, which way the loads
// go: from the centre toward +x when it takes loads in, toward -x when it gives them out.
TEST_F(IOSectionDraw, TheArrowShowsTheDirectionInRed)
{
    const float kRed[3] = {1.0f, 0.0f, 0.0f};
    struct SArrowCase
    {
        int nMode;
        int bArrow;
        const float* pPlus;
        const float* pMinus;
    };
    const SArrowCase cases[] = {
        {0, 1, kRed, kBlack},
        {1, 1, kBlack, kRed},
        {0, 0, kBlack, kBlack},
    };
    for (const SArrowCase& c : cases)
    {
        SCOPED_TRACE(c.nMode * 10 + c.bArrow);
        CGLIOSection2 s;
        Prepared(s, 0);
        s.SetMode(c.nMode);
        s.m_nShowMark1 = c.bArrow;
        Render(s);
        // Height 0.3: the arrow lies 0.05 x 0.3 + 0.01 above it, 0.333 x 0.8 long.
        ExpectColour(0.13, 0.325, c.pPlus);
        ExpectColour(-0.13, 0.325, c.pMinus);
    }
}

// The simple section's plate and posts; Form 4 draws nothing.
TEST_F(IOSectionDraw, SimpleSectionPlateAndHiddenForm)
{
    CGLIOSection s;
    s.m_fRotationZ = 0.0f;
    s.m_fLength = 0.8f;
    s.m_fWidth = 0.5f;
    s.m_nShowMark1 = 0;
    Render(s);
    const float kPlate[3] = {0.4f, 0.4f, 0.9f};
    ExpectColour(0.0, 0.29, kPlate);
    s.SetForm(4);
    Render(s);
    ExpectColour(0.0, 0.29, kBlack);
    // Drawn by its parent, a hidden section shows nothing either.
    s.SetForm(0);
    s.SetVisible(0);
    Render(s);
    ExpectColour(0.0, 0.29, kBlack);
}

// Seen from below (turned about X so that its width runs up the view), the simple section's
// frame shows cross members over the whole width at the quarter points, and the plate between.
TEST_F(IOSectionDraw, SimpleSectionCrossMembersSpanTheWidth)
{
    CGLIOSection s;
    s.m_fRotationX = -90.0f;
    s.m_fRotationZ = 0.0f;
    s.m_fLength = 0.8f;
    s.m_fWidth = 0.8f;
    s.m_nShowMark1 = 0;
    s.SetForm(0);
    s.SetColor1(0.6f, 0.8f, 0.5f);
    Render(s);
    const float kFrame[3] = {0.6f, 0.8f, 0.5f};
    const float kPlate[3] = {0.4f, 0.4f, 0.9f};
    for (double x : {-0.2, 0.0, 0.2}) // the quarter points of 0.8
        for (double y : {0.15, 0.3})  // across the width, away from the lengthwise bar
            ExpectColour(x, y, kFrame);
    ExpectColour(-0.1, 0.15, kPlate);
    ExpectColour(0.1, 0.3, kPlate);
}

// Seen from the front, the simple section's Form decides its body: 0 the plate on posts at both
// ends, 1 the posts at the input end only, 2 the plate alone, 3 no body at all.
TEST_F(IOSectionDraw, SimpleSectionFormsKeepPlateAndPosts)
{
    const float kFrame[3] = {0.6f, 0.8f, 0.5f};
    const float kPlate[3] = {0.4f, 0.4f, 0.9f};
    struct SFormCase
    {
        int nForm;
        const float* pPlate;
        const float* pInputPost;
        const float* pOutputPost;
    };
    const SFormCase cases[] = {
        {0, kPlate, kFrame, kFrame},
        {1, kPlate, kFrame, kBlack},
        {2, kPlate, kBlack, kBlack},
        {3, kBlack, kBlack, kBlack},
    };
    for (const SFormCase& c : cases)
    {
        SCOPED_TRACE(c.nForm);
        CGLIOSection s;
        s.m_fRotationZ = 0.0f;
        s.m_fLength = 0.8f;
        s.m_fWidth = 0.9f; // posts 0.06 square
        s.m_nShowMark1 = 0;
        s.SetColor1(0.6f, 0.8f, 0.5f);
        s.SetForm(c.nForm);
        Render(s);
        ExpectColour(0.0, 0.29, c.pPlate);
        ExpectColour(-0.37, 0.1, c.pInputPost); // the input end is at -Length/2
        ExpectColour(0.37, 0.1, c.pOutputPost);
    }
}

// Drawing reads the section only: its record is the same before and after.
TEST_F(IOSectionDraw, DrawingChangesNothingSaved)
{
    CGLIOSection2 s;
    Prepared(s, 4);
    CArchive before;
    before.WriteObject(&s);
    Render(s);
    CArchive after;
    after.WriteObject(&s);
    EXPECT_EQ(before.GetBuffer(), after.GetBuffer());
}

// The picking-pattern catalogue: a box in its first colour standing on its position; hidden, it
// draws nothing (as when its holder draws it) unless the view shows hidden elements.
TEST_F(IOSectionDraw, APatternCatalogueIsABoxAndHiddenDrawsNothing)
{
    CGLPickingPatternCatalogue catalogue;
    catalogue.m_fLength = 0.6f;
    catalogue.m_fWidth = 0.6f;
    catalogue.m_fHeight = 0.5f;
    const float kPurple[3] = {0.5f, 0.2f, 0.8f};
    Render(catalogue);
    ExpectColour(0.0, 0.25, kPurple);
    ExpectColour(0.0, 0.75, kBlack);
    catalogue.SetVisible(0);
    Render(catalogue);
    ExpectColour(0.0, 0.25, kBlack);
}
