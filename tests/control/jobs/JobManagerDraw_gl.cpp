// The job manager drawn under Xvfb: its body of two stacked boxes with the marks above them, none
// while hidden; a selected manager shows its help lines, orange toward the managers it borrows
// from and green from those that borrow from it; unselected, none. The work-process manager's
// link lines likewise, and the job-request router's marker at its position.
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLJobRequestRouter.h"
#include "control/jobs/GLNewManager.h"
#include "elements/NamedConnections.h"
#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr int kSize = 128;

// Front view: x right from -1 to 7, height up from -1 to 3.
void Render(CGLElement& manager)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 7.0, -1.0, 3.0, -20.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    manager.Draw(nullptr);
    glFinish();
}

// How many pixels of the column at x (model units) have the colour.
int PixelsOfColour(double x, const float* rgb)
{
    const int nX = static_cast<int>((x + 1.0) / 8.0 * kSize);
    int nCount = 0;
    for (int y = 0; y < kSize; ++y)
    {
        unsigned char ab[3];
        CTestGlContext::ReadPixel(nX, y, ab);
        bool bSame = true;
        for (int i = 0; i < 3; ++i)
            bSame = bSame && std::abs(ab[i] - rgb[i] * 255.0f) < 4.0f;
        nCount += bSame ? 1 : 0;
    }
    return nCount;
}

// Whether some pixel of the column at x (model units) has the colour.
bool ColumnHasColour(double x, const float* rgb)
{
    return PixelsOfColour(x, rgb) > 0;
}

// The mean height (model units) of the pixels of the column at x that have the colour; NaN when
// none has it.
double MeanHeightOfColour(double x, const float* rgb)
{
    const int nX = static_cast<int>((x + 1.0) / 8.0 * kSize);
    double dSum = 0.0;
    int nCount = 0;
    for (int y = 0; y < kSize; ++y)
    {
        unsigned char ab[3];
        CTestGlContext::ReadPixel(nX, y, ab);
        bool bSame = true;
        for (int i = 0; i < 3; ++i)
            bSame = bSame && std::abs(ab[i] - rgb[i] * 255.0f) < 4.0f;
        if (bSame)
        {
            dSum += (y + 0.5) / kSize * 4.0 - 1.0;
            ++nCount;
        }
    }
    return nCount != 0 ? dSum / nCount : std::nan("");
}

const float kOrange[3] = {0.7f, 0.4f, 0.0f};
const float kGreen[3] = {0.0f, 0.5f, 0.1f};
} // namespace

TEST(JobManagerDraw, SelectedManagerShowsItsHelpLines)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLJobManager manager, helper, borrower;
    manager.m_strName = "M";
    helper.m_strName = "H";
    borrower.m_strName = "B";
    helper.SetLocalX(6.0f);
    borrower.SetLocalX(-6.0f); // its line runs left, out of the picture's right half
    borrower.m_fPositionZ = 2.0f;
    AddNamedConnectionPair("HelpConnect", &manager, &helper);
    AddNamedConnectionPair("HelpConnect", &borrower, &manager);
    Render(manager);
    EXPECT_FALSE(ColumnHasColour(3.0, kOrange)) << "not selected: no lines";
    manager.m_bSelected = 1;
    Render(manager);
    EXPECT_TRUE(ColumnHasColour(3.0, kOrange));
    EXPECT_FALSE(ColumnHasColour(3.0, kGreen));
    EXPECT_TRUE(ColumnHasColour(-0.6, kGreen));
    RemoveNamedConnectionPair("HelpConnect", &manager, &helper);
    RemoveNamedConnectionPair("HelpConnect", &borrower, &manager);
}

TEST(JobManagerDraw, HelpLinesStartAtTheAnchorOfTheManagersOwnFrame)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLJobManager manager, helper;
    manager.m_strName = "M";
    helper.m_strName = "H";
    helper.SetLocalX(6.0f);
    AddNamedConnectionPair("HelpConnect", &manager, &helper);
    manager.m_bSelected = 1;
    // Upright, the line leaves the centre of the base at half the height (0.3) and ends at the
    // helper's position on the floor.
    Render(manager);
    EXPECT_NEAR(MeanHeightOfColour(3.0, kOrange), 0.15, 0.07);
    // Turned a quarter about its depth axis, its half height points to -x: the line leaves
    // (-0.3, 0) and runs along the floor.
    manager.m_fRotationY = 90.0f;
    Render(manager);
    EXPECT_NEAR(MeanHeightOfColour(3.0, kOrange), 0.0, 0.07);
    EXPECT_NEAR(MeanHeightOfColour(-0.2, kOrange), 0.0, 0.07);
    RemoveNamedConnectionPair("HelpConnect", &manager, &helper);
}

// Each help line is drawn in three equal pieces: toward a manager it borrows from thick to thin
// (3, 2, 1 pixels), from a manager that borrows from it thin to thick (1, 2, 3).
TEST(JobManagerDraw, HelpLinesThinTowardTheHelperAndThickenTowardTheBorrower)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLJobManager manager, partner;
    manager.m_strName = "M";
    partner.m_strName = "P";
    partner.SetLocalX(6.0f);
    manager.m_bSelected = 1;
    struct
    {
        const char* pszCase;
        bool bManagerBorrows; // the manager's HelpConnect names the partner
        const float* pColour;
        int anWidths[3]; // pixels at a sixth, a half and five sixths of the way
    } const aCases[] = {
        {"toward the helper", true, kOrange, {3, 2, 1}},
        {"from the borrower", false, kGreen, {1, 2, 3}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CGLElement* pFrom = c.bManagerBorrows ? static_cast<CGLElement*>(&manager) : &partner;
        CGLElement* pTo = c.bManagerBorrows ? static_cast<CGLElement*>(&partner) : &manager;
        AddNamedConnectionPair("HelpConnect", pFrom, pTo);
        Render(manager);
        const double aX[3] = {1.0, 3.0, 5.0};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(PixelsOfColour(aX[i], c.pColour), c.anWidths[i]) << "at x " << aX[i];
        }
        RemoveNamedConnectionPair("HelpConnect", pFrom, pTo);
    }
}

// A selected work-process manager draws a line to each partner, in a colour for each kind of
// link: the task masters it names on ControlConnect1, the elements naming it there, and its
// chain neighbours on ControlConnect2 either way. Unselected, it draws only its green disc.
TEST(JobManagerDraw, ASelectedWorkProcessManagerColoursItsLinksByKind)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLNewManager manager, named1, naming1, named2, naming2;
    named1.SetLocalX(6.0f);
    named2.SetLocalX(6.0f);
    named2.m_fPositionZ = 2.5f;
    naming1.SetLocalX(-6.0f);
    naming2.SetLocalX(-6.0f);
    naming2.m_fPositionZ = 2.5f;
    AddNamedConnectionPair("ControlConnect1", &manager, &named1);
    AddNamedConnectionPair("ControlConnect1", &naming1, &manager);
    AddNamedConnectionPair("ControlConnect2", &manager, &named2);
    AddNamedConnectionPair("ControlConnect2", &naming2, &manager);
    const float kNamed1[3] = {0.5f, 0.9f, 0.5f}, kNaming1[3] = {0.3f, 0.6f, 0.3f},
                kNamed2[3] = {0.8f, 0.8f, 0.0f}, kNaming2[3] = {0.6f, 0.5f, 0.1f};
    const float kBody[3] = {0.2f, 0.8f, 0.2f};
    Render(manager);
    EXPECT_TRUE(ColumnHasColour(0.0, kBody));
    for (const float* pColour : {kNamed1, kNaming1, kNamed2, kNaming2})
    {
        EXPECT_FALSE(ColumnHasColour(3.0, pColour));
        EXPECT_FALSE(ColumnHasColour(-0.6, pColour));
    }
    manager.m_bSelected = 1;
    Render(manager);
    EXPECT_TRUE(ColumnHasColour(3.0, kNamed1));
    EXPECT_TRUE(ColumnHasColour(3.0, kNamed2));
    EXPECT_TRUE(ColumnHasColour(-0.6, kNaming1));
    EXPECT_TRUE(ColumnHasColour(-0.6, kNaming2));
    EXPECT_FALSE(ColumnHasColour(3.0, kNaming1));
    EXPECT_FALSE(ColumnHasColour(-0.6, kNamed2));
    // Hidden (drawn by what holds it), it draws neither its disc nor its lines.
    manager.SetVisible(0);
    Render(manager);
    EXPECT_FALSE(ColumnHasColour(3.0, kNamed1));
    EXPECT_FALSE(ColumnHasColour(-0.6, kNaming2));
    manager.m_bSelected = 0;
    Render(manager);
    EXPECT_FALSE(ColumnHasColour(0.0, kBody));
    RemoveNamedConnectionPair("ControlConnect1", &manager, &named1);
    RemoveNamedConnectionPair("ControlConnect1", &naming1, &manager);
    RemoveNamedConnectionPair("ControlConnect2", &manager, &named2);
    RemoveNamedConnectionPair("ControlConnect2", &naming2, &manager);
}

namespace
{
// Front view of the body: x from -3 to 3, height from -0.5 to 4.5.
void RenderBody(CGLElement& manager)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3.0, 3.0, -0.5, 4.5, -20.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    manager.Draw(nullptr);
    glFinish();
}

void BodyPixel(double x, double h, unsigned char* ab)
{
    CTestGlContext::ReadPixel(static_cast<int>((x + 3.0) / 6.0 * kSize),
                              static_cast<int>((h + 0.5) / 5.0 * kSize), ab);
}

bool BodyPixelIs(double x, double h, const float* rgb)
{
    unsigned char ab[3];
    BodyPixel(x, h, ab);
    for (int i = 0; i < 3; ++i)
        if (std::abs(ab[i] - rgb[i] * 255.0f) >= 4.0f)
            return false;
    return true;
}

bool BodyPixelIsDrawn(double x, double h)
{
    unsigned char ab[3];
    BodyPixel(x, h, ab);
    return ab[0] != 0 || ab[1] != 0 || ab[2] != 0;
}

const float kColour1[3] = {0.2f, 0.2f, 0.5f};

// The marks come only with a stored model; here they are set directly.
class CMarkedManager : public CGLJobManager
{
public:
    void SetMarks(int b0, int b1, int b2, int b3)
    {
        m_bShowMark0 = b0;
        m_bShowMark1 = b1;
        m_bShowMark2 = b2;
        m_bShowMark3 = b3;
    }
};
} // namespace

// Length 4, Height 2: the first box stands 0 to 2 high, the frame then moves up by Height + 0.2
// and halves, so the second box stands 2.2 to 3.2 and the marks' frame starts at 3.3 at a
// quarter scale. There the low mark is 3.3 to 3.47 high and the top mark, raised by Height +
// 0.6, 3.95 to 4.12; marks 1 and 2 (raised by Height/3 + 0.2 and 2 Height/3 + 0.4) are off.
TEST(JobManagerDraw, TheBodyIsTwoStackedBoxesWithTheMarksAboveThem)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CMarkedManager manager;
    manager.m_strName = "M";
    manager.SetSize(4.0f, 1.0f, 2.0f);
    RenderBody(manager);
    EXPECT_TRUE(BodyPixelIs(0.0, 1.0, kColour1));
    EXPECT_TRUE(BodyPixelIs(1.9, 1.0, kColour1));
    EXPECT_FALSE(BodyPixelIsDrawn(0.0, 2.1)) << "gap between the boxes";
    EXPECT_TRUE(BodyPixelIs(0.0, 2.7, kColour1));
    EXPECT_TRUE(BodyPixelIs(0.9, 2.7, kColour1));
    EXPECT_FALSE(BodyPixelIsDrawn(1.1, 2.7)) << "the second box is half as long";
    EXPECT_FALSE(BodyPixelIsDrawn(0.0, 3.38)) << "no marks shown";

    manager.SetMarks(1, 0, 0, 1);
    RenderBody(manager);
    EXPECT_FALSE(BodyPixelIsDrawn(0.0, 3.25));
    EXPECT_TRUE(BodyPixelIsDrawn(0.0, 3.38));
    EXPECT_FALSE(BodyPixelIsDrawn(0.6, 3.38)) << "a mark is a quarter of the length";
    EXPECT_FALSE(BodyPixelIsDrawn(0.0, 3.6));
    EXPECT_FALSE(BodyPixelIsDrawn(0.0, 3.82));
    EXPECT_TRUE(BodyPixelIsDrawn(0.0, 4.03));
    EXPECT_FALSE(BodyPixelIsDrawn(0.0, 4.3));
    manager.SetMarks(0, 1, 1, 0);
    RenderBody(manager);
    EXPECT_FALSE(BodyPixelIsDrawn(0.0, 3.38));
    EXPECT_TRUE(BodyPixelIsDrawn(0.0, 3.6));
    EXPECT_TRUE(BodyPixelIsDrawn(0.0, 3.82));
    EXPECT_FALSE(BodyPixelIsDrawn(0.0, 4.03));

    // Form 1: each box stands on a flat base a twentieth of its height high, in (0.4, 0.2,
    // colour 1 blue), and is itself inset by a twentieth of its length on each side.
    manager.SetMarks(0, 0, 0, 0);
    manager.SetForm(1);
    RenderBody(manager);
    const float kBase[3] = {0.4f, 0.2f, 0.5f};
    EXPECT_TRUE(BodyPixelIs(1.9, 0.05, kBase));
    EXPECT_FALSE(BodyPixelIsDrawn(1.9, 1.0));
    EXPECT_TRUE(BodyPixelIs(0.0, 1.0, kColour1));
    EXPECT_TRUE(BodyPixelIs(1.7, 1.0, kColour1));
}

// Hidden and drawn by what holds it, the manager shows no body (its help lines still show while
// it is selected); the pick pass draws it, so it can still be picked there.
TEST(JobManagerDraw, AHiddenManagerShowsNoBodyButIsStillPicked)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLJobManager manager, helper;
    manager.m_strName = "M";
    helper.m_strName = "H";
    helper.SetLocalX(6.0f);
    AddNamedConnectionPair("HelpConnect", &manager, &helper);
    manager.m_nId = 77;
    manager.SetVisible(0);
    RenderBody(manager);
    EXPECT_FALSE(BodyPixelIsDrawn(0.0, 0.3));
    EXPECT_FALSE(BodyPixelIsDrawn(0.0, 1.0));
    manager.m_bSelected = 1;
    Render(manager);
    EXPECT_TRUE(ColumnHasColour(3.0, kOrange));
    EXPECT_FALSE(ColumnHasColour(0.0, kColour1));
    manager.m_bSelected = 0;

    GLuint aBuffer[64] = {};
    glSelectBuffer(64, aBuffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3.0, 3.0, -0.5, 4.5, -20.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    manager.Draw(nullptr);
    const GLint nHits = glRenderMode(GL_RENDER);
    ASSERT_GE(nHits, 1);
    EXPECT_EQ(aBuffer[3], 77u) << "the hit carries the manager's pick name";
    RemoveNamedConnectionPair("HelpConnect", &manager, &helper);
}

namespace
{
// The router seen from the front (x from 1 to 3 across, height from -0.5 to 1.5 up) or from above
// (x across, the depth axis up, at the same scale).
void RenderRouterView(CGLElement& router, bool bFromAbove)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(1.0, 3.0, -0.5, 1.5, -20.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (bFromAbove)
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    router.Draw(nullptr);
    glFinish();
}

// The outline (model units across and up the picture) of the pixels that have the colour.
struct SRouterExtent
{
    double dLeft = 1.0e9, dRight = -1.0e9, dLow = 1.0e9, dHigh = -1.0e9;
};

SRouterExtent RouterExtentOfColour(const float* rgb)
{
    SRouterExtent e;
    const double dPixel = 2.0 / kSize;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            unsigned char ab[3];
            CTestGlContext::ReadPixel(x, y, ab);
            bool bSame = true;
            for (int i = 0; i < 3; ++i)
                bSame = bSame && std::abs(ab[i] - rgb[i] * 255.0f) < 4.0f;
            if (!bSame)
                continue;
            e.dLeft = std::min(e.dLeft, 1.0 + x * dPixel);
            e.dRight = std::max(e.dRight, 1.0 + (x + 1) * dPixel);
            e.dLow = std::min(e.dLow, -0.5 + y * dPixel);
            e.dHigh = std::max(e.dHigh, -0.5 + (y + 1) * dPixel);
        }
    return e;
}
} // namespace

// A router of its default size (Length and Width 0.5, Height 0.2) standing at x 2, height 0.5,
// drawn in its first colour. Lifted by half the Height, its boxes stand 0.5 to 0.7 high and its
// two six-sided cones of height 0.2 meet at 0.6, so it reaches from 0.4 to 0.8. Across, the box
// turned 45 degrees is widest (0.25 x sqrt 2 each side); the cones, turned with the second box a
// quarter round, put the corners of their radius 0.8 x Length (0.4) on the depth axis.
TEST(JobRequestRouterDraw, TheMarkerStandsAtTheRoutersPositionInItsFirstColour)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CGLJobRequestRouter router;
    router.m_strName = "JR";
    router.SetPosition(2.0f, 0.5f, 0.0f);
    const float kRouterColour[3] = {0.3f, 0.4f, 0.2f};
    const double dHalfDiagonal = 0.25 * std::sqrt(2.0), dTolerance = 0.02;
    RenderRouterView(router, false);
    const SRouterExtent front = RouterExtentOfColour(kRouterColour);
    EXPECT_NEAR(front.dLeft, 2.0 - dHalfDiagonal, dTolerance);
    EXPECT_NEAR(front.dRight, 2.0 + dHalfDiagonal, dTolerance);
    EXPECT_NEAR(front.dLow, 0.4, dTolerance);
    EXPECT_NEAR(front.dHigh, 0.8, dTolerance);
    RenderRouterView(router, true);
    const SRouterExtent above = RouterExtentOfColour(kRouterColour);
    EXPECT_NEAR(above.dLeft, 2.0 - dHalfDiagonal, dTolerance);
    EXPECT_NEAR(above.dRight, 2.0 + dHalfDiagonal, dTolerance);
    EXPECT_NEAR(above.dLow, -0.4, dTolerance);
    EXPECT_NEAR(above.dHigh, 0.4, dTolerance);
}
