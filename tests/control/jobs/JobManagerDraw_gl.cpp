// The job manager drawn under Xvfb: a selected manager shows its help lines, orange toward the
// managers it borrows from and green from those that borrow from it; unselected, none. The
// work-process manager's link lines likewise.
#include "control/jobs/GLJobManager.h"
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

// Whether some pixel of the column at x (model units) has the colour.
bool ColumnHasColour(double x, const float* rgb)
{
    const int nX = static_cast<int>((x + 1.0) / 8.0 * kSize);
    for (int y = 0; y < kSize; ++y)
    {
        unsigned char ab[3];
        CTestGlContext::ReadPixel(nX, y, ab);
        bool bSame = true;
        for (int i = 0; i < 3; ++i)
            bSame = bSame && std::abs(ab[i] - rgb[i] * 255.0f) < 4.0f;
        if (bSame)
            return true;
    }
    return false;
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
