#include "ConveyerTestKit.h"
#include "TopViewKit.h"
#include "control/CageSections.h"
#include "customer/TobrelPallet.h"
#include "devices/conveyors/GLCageStation2.h"
#include "tests/support/GlContext.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A station 2 long, 1 wide and 0.5 high: body yellow, input section blue, output section red,
// its cage green. The cage is given the form with a full deck, so that it shows from above.
struct CDrawnCageStation
{
    CDrawnCageStation()
    {
        pStation = model.Add(new CGLCageStation2(0.0f, 0.0f, 0.0f, "ST", 0, &model.m_doc));
        pStation->SetLength(2.0f);
        pStation->SetWidth(1.0f);
        pStation->SetHeight(0.5f);
        pStation->SetColor2(0.0f, 0.0f, 1.0f);
        pStation->SetColor3(1.0f, 0.0f, 0.0f);
        pStation->SetPalletColorR(0.0f);
        pStation->SetPalletColorG(1.0f);
        pStation->SetPalletColorB(0.0f);
        std::vector<std::string> names;
        pStation->GetCreatedNames(names);
        pStation->SetColor1(1.0f, 1.0f, 0.0f);
        pStation->m_nShowMark1 = 0;
    }
    CConveyerModel model;
    CGLCageStation2* pStation = nullptr;
};
} // namespace

// From the side the body is six tenths of the length long and Height high, with the input
// section before it and the output section after it, each a fifth of the length.
TEST(CageStation2Draw, TheBodyStandsBetweenItsSectionsAsHighAsTheStation)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CDrawnCageStation s;
    ASSERT_NE(s.pStation->GetCage(), nullptr);
    const CTopView side(1.25);
    side.RenderSide(*s.pStation);
    struct
    {
        double x, y;
        char c;
    } const aCases[] = {
        {0.0, 0.25, 'Y'},  {0.55, 0.25, 'Y'},  {-0.55, 0.25, 'Y'}, {0.0, 0.45, 'Y'},
        {-0.8, 0.25, 'B'}, {-0.95, 0.25, 'B'}, {0.8, 0.25, 'R'},   {0.95, 0.25, 'R'},
        {1.1, 0.25, 'K'},  {-1.1, 0.25, 'K'},  {0.8, 0.6, 'K'},    {-0.8, 0.6, 'K'},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(side.At(c.x, c.y), c.c) << c.x << ", " << c.y;
}

// From above the cage lies on top of the body, turned a quarter so that its length runs across
// the station: its deck, 1.2 by 0.6, covers the middle of the body across and leaves its ends.
TEST(CageStation2Draw, TheCageLiesOnTheBodyTurnedAcrossTheStation)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CDrawnCageStation s;
    CTobrelPallet* pCage = s.pStation->GetCage();
    ASSERT_NE(pCage, nullptr);
    pCage->SetForm(2);
    const CTopView top(1.25);
    top.Render(*s.pStation);
    struct
    {
        double x, y;
        char c;
    } const aCases[] = {
        {0.0, 0.0, 'G'},  {0.0, 0.4, 'G'},   {0.0, -0.4, 'G'}, {0.2, 0.3, 'G'},
        {0.45, 0.0, 'Y'}, {-0.45, 0.0, 'Y'}, {0.8, 0.0, 'R'},  {-0.8, 0.0, 'B'},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(top.At(c.x, c.y), c.c) << c.x << ", " << c.y;
}
