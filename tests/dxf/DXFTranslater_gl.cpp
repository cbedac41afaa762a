#include "dxf/DXFDataEntry.h"
#include "dxf/DXFGraphics.h"
#include "dxf/GLDXFTranslater.h"
#include "elements/BASEWork.h"
#include "tests/support/GlContext.h"
#include "tests/support/PngWriter.h"

#include <GL/gl.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
void LookAlong(double x0, double x1, double y0, double y1)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x1, y0, y1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool IsBrown(int x, int y)
{
    unsigned char ab[3] = {};
    CTestGlContext::ReadPixel(x, y, ab);
    return ab[0] > 120 && ab[0] < 190 && ab[1] > 70 && ab[1] < 135 && ab[2] > 20 && ab[2] < 85;
}

class CRoomDevice : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 10.0f; }
    int AddBox(CGLElement*) override { return 1; }
};
} // namespace

// Seen along the way, the translater is a gate in its own colour: two walls and a roof beam
// with the way open between them.
TEST(CGLDXFTranslater, DrawsAGateOfItsSize)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    CGLDXFTranslater gate; // 0.4 long, 1.4 wide, 2 high
    LookAlong(-1.0, 1.0, -0.2, 2.2);
    glRotated(90, 0, 1, 0); // the way (x) points at the eye; width to the right, height up
    gate.Draw(nullptr);
    glFinish();
    const auto aRgb = ReadBackBufferRgb(64, 64);
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(WritePngRgb("screenshots/dxf_translater_gate.png", 64, 64, aRgb));
    // walls at +-0.7 across (pixels 9 and 54), the beam from 1.8 to 2.0 high (pixel 56)
    EXPECT_TRUE(IsBrown(54, 32));
    EXPECT_TRUE(IsBrown(9, 32));
    EXPECT_TRUE(IsBrown(32, 56));
    EXPECT_FALSE(IsBrown(32, 32)) << "the way through is open";
    EXPECT_FALSE(IsBrown(32, 4)) << "nothing below the floor";
}

// A load that passed the translater is drawn by the translater's drawing, stretched to the part
// sizes; the same load before had nothing to draw.
TEST(CGLDXFTranslater, APassedLoadIsDrawnByTheDrawing)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    CGLDXFTranslater gate;
    gate.SetPartLength(1.0f);
    gate.SetPartWidth(1.0f);
    bool bFlat = true;
    // a red right triangle with sides of 1000 drawing units
    ASSERT_TRUE(ReadDXFPairs("0\nSECTION\n2\nENTITIES\n"
                             "0\nSOLID\n62\n1\n10\n0\n20\n0\n11\n1000\n21\n0\n12\n0\n22\n1000\n"
                             "13\n0\n23\n1000\n0\nENDSEC\n0\nEOF\n",
                             *gate.m_pDXFFile, bFlat));
    BuildDXFDrawing(*gate.m_pDXFData, *gate.m_pDXFFile, bFlat);
    gate.m_pDXFData->m_bActive = 1;
    gate.SetDXFPositionX(1.0f);
    gate.SetDXFPositionY(1.0f);
    CRoomDevice next;
    gate.m_pNextDevice = &next;
    CBASEWork load;

    auto CountRed = [&]
    {
        LookAlong(-0.5, 1.5, -0.5, 1.5);
        glRotated(90, 1, 0, 0); // from above: drawing x to the right, drawing y up the screen
        load.DrawDrawingData(nullptr);
        glFinish();
        const auto aRgb = ReadBackBufferRgb(64, 64);
        int n = 0;
        for (std::size_t i = 0; i + 2 < aRgb.size(); i += 3)
            n += aRgb[i] > 150 && aRgb[i + 1] < 80 && aRgb[i + 2] < 80 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(CountRed(), 0);
    ASSERT_EQ(gate.AddBox(&load), 1);
    // the 1 m triangle covers an eighth of the 2 m window
    EXPECT_NEAR(CountRed(), 32 * 32 / 2, 2 * 32);
}

// Loads that passed the translater show its one drawing, each from a list of its own: drawing
// one does not take the other's list away, so no frame compiles the drawing again.
TEST(CGLDXFTranslater, LoadsShowingItsDrawingKeepTheirOwnLists)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    CGLDXFTranslater gate;
    bool bFlat = true;
    ASSERT_TRUE(ReadDXFPairs("0\nSECTION\n2\nENTITIES\n"
                             "0\nLINE\n10\n0\n20\n0\n11\n1000\n21\n0\n0\nENDSEC\n0\nEOF\n",
                             *gate.m_pDXFFile, bFlat));
    BuildDXFDrawing(*gate.m_pDXFData, *gate.m_pDXFFile, bFlat);
    gate.m_pDXFData->m_bActive = 1;
    gate.SetDXFPositionX(1.0f);
    CRoomDevice next;
    gate.m_pNextDevice = &next;
    CBASEWork first, second;
    ASSERT_EQ(gate.AddBox(&first), 1);
    ASSERT_EQ(gate.AddBox(&second), 1);
    first.DrawDrawingData(nullptr);
    second.DrawDrawingData(nullptr);
    const unsigned nFirst = first.m_nDisplayList, nSecond = second.m_nDisplayList;
    ASSERT_NE(nFirst, 0u);
    ASSERT_NE(nFirst, nSecond);
    for (int nFrame = 0; nFrame < 2; ++nFrame)
    {
        first.DrawDrawingData(nullptr);
        second.DrawDrawingData(nullptr);
    }
    EXPECT_EQ(first.m_nDisplayList, nFirst);
    EXPECT_EQ(second.m_nDisplayList, nSecond);
    EXPECT_TRUE(glIsList(nFirst));
    EXPECT_TRUE(glIsList(nSecond));
    // passing again asks for a new list; the one it had is given back, the other load's stays
    ASSERT_EQ(gate.AddBox(&first), 1);
    first.DrawDrawingData(nullptr);
    EXPECT_FALSE(glIsList(nFirst) && first.m_nDisplayList != nFirst);
    EXPECT_TRUE(glIsList(first.m_nDisplayList));
    EXPECT_TRUE(glIsList(nSecond));
}
