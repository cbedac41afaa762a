#include "control/sorter/GLCaseSupplyRequester.h"
#include "control/sorter/GLQUVSorterController.h"
#include "devices/loads/Box.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "tests/support/GlContext.h"
#include "tests/support/RecordingViewServices.h"
#include "tests/support/TestDocServices.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr int kSize = 140;
constexpr double kHalf = 1.75; // the view shows -1.75..1.75

// The colour class at a view point: red, green, blue, yellow or '-'.
char At(double u, double v)
{
    const int px = static_cast<int>((u + kHalf) / (2 * kHalf) * kSize);
    const int py = static_cast<int>((v + kHalf) / (2 * kHalf) * kSize);
    unsigned char rgb[3];
    CTestGlContext::ReadPixel(px, py, rgb);
    const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
    return r && g && !b    ? 'Y'
           : r && !g && !b ? 'R'
           : !r && g && !b ? 'G'
           : !r && !g && b ? 'B'
                           : '-';
}

// Whether anything is drawn at a view point (a selected element shows in no colour class).
bool Lit(double u, double v)
{
    const int px = static_cast<int>((u + kHalf) / (2 * kHalf) * kSize);
    const int py = static_cast<int>((v + kHalf) / (2 * kHalf) * kSize);
    unsigned char rgb[3];
    CTestGlContext::ReadPixel(px, py, rgb);
    return rgb[0] + rgb[1] + rgb[2] > 60;
}

// Draws the element seen from the side (screen x = x, screen y = height) or from above (screen
// x = x, screen y = -z).
void Render(CGLElement& element, bool bFromAbove, CQoremuView* pView = nullptr)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kHalf, kHalf, -kHalf, kHalf, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (bFromAbove)
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    element.Draw(pView);
    glFinish();
}
} // namespace

// The terminal from the side: the plate (red), the stopper (blue) above the plate when up and
// below it when down, and the plate in the full colour (yellow) while the terminal is full.
TEST(SorterDraw, TerminalStopperAndFullPlate)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CTestDocServices doc;
    CGLQUVTerminal terminal(0.0f, 0.0f, 0.0f, "TERM", 1, &doc);
    terminal.SetColor1(1.0f, 0.0f, 0.0f);
    terminal.SetColor2(0.0f, 1.0f, 0.0f);
    terminal.SetColor3(0.0f, 0.0f, 1.0f);
    terminal.m_fColor4[0] = terminal.m_fColor4[1] = 1.0f;
    terminal.m_fColor4[2] = 0.0f;
    terminal.m_fHeight = 0.4f;
    terminal.SetStopperThickness(0.2f);
    const double xStopper = 0.5 - 0.1 + 0.01;
    terminal.SetStopperUp(1);
    Render(terminal, false);
    EXPECT_EQ(std::string({At(-0.3, 0.2), At(xStopper, 0.7), At(xStopper, -0.05)}), "RB-");
    terminal.SetStopperUp(0);
    Render(terminal, false);
    EXPECT_EQ(std::string({At(xStopper, 0.7), At(xStopper, -0.05)}), "-B");
    terminal.m_nFillMode = 1;
    terminal.SetCountLimit(1);
    terminal.m_nFillCount = 1;
    Render(terminal, false);
    EXPECT_EQ(At(-0.3, 0.2), 'Y');
}

// The terminal from above: the frame (green) stands on the plate (red) with its walls by the
// form, both long sides from form 1, the back from form 2, the front with form 3; while the
// terminal is full the frame takes the full colour (yellow) too.
TEST(SorterDraw, TerminalFrameWallsByForm)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CTestDocServices doc;
    CGLQUVTerminal terminal(0.0f, 0.0f, 0.0f, "TERM", 1, &doc);
    terminal.SetColor1(1.0f, 0.0f, 0.0f);
    terminal.SetColor2(0.0f, 1.0f, 0.0f);
    terminal.SetColor3(0.0f, 0.0f, 1.0f);
    terminal.m_fColor4[0] = terminal.m_fColor4[1] = 1.0f;
    terminal.m_fColor4[2] = 0.0f;
    // A 0.8 x 0.8 frame on the 1.0 x 1.0 plate, centred 0.01 ahead; walls 0.2 thick stand out
    // half their thickness beyond its bottom.
    terminal.SetFrameThickness(0.2f);
    struct SCase
    {
        int nForm;
        const char* pszSeen; // middle, long side, back, front
    };
    for (const SCase& c : {SCase{0, "GRRR"}, SCase{1, "GGRR"}, SCase{2, "GGGR"}, SCase{3, "GGGG"}})
    {
        SCOPED_TRACE(c.nForm);
        terminal.SetForm(c.nForm);
        Render(terminal, true);
        EXPECT_EQ(std::string({At(0.0, 0.0), At(0.0, 0.45), At(-0.46, 0.0), At(0.46, 0.0)}),
                  c.pszSeen);
    }
    terminal.m_nFillMode = 1;
    terminal.SetCountLimit(1);
    terminal.m_nFillCount = 1;
    Render(terminal, true);
    EXPECT_EQ(std::string({At(0.0, 0.0), At(0.0, 0.45), At(0.0, 0.48)}), "YYY");
}

// The pack station from above: its body (red), its back strip (blue) and the container it holds
// (green).
TEST(SorterDraw, PackStationWithItsContainer)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CTestDocServices doc;
    CGLQUVPackStation station(0.0f, 0.0f, 0.0f, "PACK", 2, &doc);
    station.SetColor1(1.0f, 0.0f, 0.0f);
    station.SetColor2(0.0f, 0.0f, 1.0f);
    Render(station, true);
    EXPECT_EQ(std::string({At(0.0, 0.0), At(-0.575, 0.0), At(0.0, 0.8)}), "RB-");
    CGLBox container;
    container.m_strName = "BOX";
    container.SetLength(0.6f);
    container.SetWidth(0.4f);
    container.SetHeight(0.3f);
    container.SetColor1(0.0f, 1.0f, 0.0f);
    ASSERT_EQ(station.AddBox(&container), 1);
    Render(station, true);
    EXPECT_EQ(std::string({At(0.0, 0.0), At(0.45, 0.45), At(-0.575, 0.0)}), "GRB");
    station.m_WorkList.clear();
}

// The case-supply requester from the side: its base (red) is the lower half of its height over
// its whole length, its top (blue) the upper half over a third of its length, and a load it holds
// (green) stands on its top.
TEST(SorterDraw, CaseSupplyRequesterIsABaseWithANarrowTopAndItsLoadAbove)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CTestDocServices doc;
    CGLCaseSupplyRequester requester;
    requester.m_pDocument = &doc;
    requester.SetSize(1.8f, 0.9f, 1.2f); // length, width, height
    requester.SetColor1(1.0f, 0.0f, 0.0f);
    requester.SetColor2(0.0f, 0.0f, 1.0f);
    Render(requester, false);
    // Base up to 0.6 across -0.9..0.9; top from 0.6 to 1.2 across -0.3..0.3.
    EXPECT_EQ(std::string({At(-0.8, 0.3), At(0.8, 0.3), At(0.0, 0.9), At(0.25, 1.15), At(0.45, 0.9),
                           At(0.0, 1.3), At(1.0, 0.3)}),
              "RRBB---");
    CGLBox load;
    load.m_strName = "CASE";
    load.SetLength(1.2f);
    load.SetWidth(0.4f);
    load.SetHeight(0.3f);
    load.SetColor1(0.0f, 1.0f, 0.0f);
    requester.m_WorkList.push_back(&load);
    Render(requester, false);
    EXPECT_EQ(std::string({At(0.5, 1.35), At(0.0, 1.35), At(0.5, 1.6), At(0.0, 0.9)}), "GG-B");
    requester.m_WorkList.clear();
}

// The terminal, the pack station and the case-supply requester switched invisible show only
// while the view shows hidden elements; being selected does not bring them back.
TEST(SorterDraw, AHiddenSorterElementShowsOnlyWhileTheViewShowsHiddenElements)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CTestDocServices doc;
    CGLQUVTerminal terminal(0.0f, 0.0f, 0.0f, "TERM", 1, &doc);
    CGLQUVPackStation station(0.0f, 0.0f, 0.0f, "PACK", 2, &doc);
    CGLCaseSupplyRequester requester;
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    struct SCase
    {
        bool bShowHidden, bSelected, bDrawn;
    };
    for (CGLElement* pElement :
         {static_cast<CGLElement*>(&terminal), static_cast<CGLElement*>(&station),
          static_cast<CGLElement*>(&requester)})
    {
        pElement->SetVisible(0);
        for (const SCase& c : {SCase{false, false, false}, SCase{false, true, false},
                               SCase{true, false, true}, SCase{true, true, true}})
        {
            view.m_bShowHidden = c.bShowHidden;
            pElement->m_bSelected = c.bSelected ? 1 : 0;
            Render(*pElement, true, view.AsView());
            EXPECT_EQ(Lit(0.0, 0.0), c.bDrawn)
                << pElement->GetRuntimeClass()->m_lpszClassName << ": show hidden " << c.bShowHidden
                << ", selected " << c.bSelected;
        }
        pElement->m_bSelected = 0;
    }
    SetElementViewServicesResolver(nullptr);
}

// The sorter controller from above: a bar of its whole length, a quarter of its width across,
// and two bars a quarter of its length long across its whole width, centred a quarter of its
// length either side of the middle.
TEST(SorterDraw, SorterControllerIsALongBarCrossedByTwoFullWidthBars)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    CTestDocServices doc;
    CGLQUVSorterController ctrl;
    ctrl.m_pDocument = &doc;
    ctrl.SetSize(2.0f, 2.0f, 0.6f);
    ctrl.SetColor1(1.0f, 0.0f, 0.0f);
    Render(ctrl, true);
    struct SPoint
    {
        double u, v;
        char c;
    };
    for (const SPoint& p : {SPoint{0.0, 0.0, 'R'}, SPoint{0.95, 0.0, 'R'}, SPoint{-0.95, 0.0, 'R'},
                            SPoint{0.0, 0.4, '-'}, SPoint{0.0, 0.6, '-'}, SPoint{0.5, 0.9, 'R'},
                            SPoint{-0.5, -0.9, 'R'}, SPoint{0.8, 0.6, '-'}, SPoint{0.5, 1.1, '-'}})
        EXPECT_EQ(At(p.u, p.v), p.c) << p.u << ", " << p.v;
}
