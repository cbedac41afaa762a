#include "document/DocumentSettings.h"
#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"
#include "tests/support/PngWriter.h"
#include "views/QoremuView.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SCounts
{
    int nRed = 0, nPlate = 0;
    int nRedLeft = 0, nRedRight = 0; // red pixels left and right of the window's middle
};

SCounts Count(int nW, int nH)
{
    const auto aRgb = ReadBackBufferRgb(nW, nH);
    SCounts c;
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x)
        {
            const std::uint8_t* p = &aRgb[static_cast<std::size_t>(3 * (y * nW + x))];
            if (p[0] > 150 && p[1] < 80 && p[2] < 80)
            {
                ++c.nRed;
                (x < nW / 2 ? c.nRedLeft : c.nRedRight) += 1;
            }
            if (p[2] > 150 && p[0] < 80 && p[1] < 80)
                ++c.nPlate;
        }
    return c;
}
} // namespace

// A floor with its underlay on shows the drawing its settings name in place of its plate: a red
// line from x -6 m to the origin, flat at the floor's height; with the underlay off, or a file
// that cannot be read, the floor shows its plate again.
TEST(FloorUnderlays, AFloorShowsItsDrawingInPlaceOfItsPlate)
{
    const int nW = 128, nH = 128;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(nW, nH));
    const std::string strPath = ::testing::TempDir() + "qoremu_floor_underlay.dxf";
    std::ofstream(strPath, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n62\n1\n10\n-6000\n20\n0\n30\n0\n11\n0\n21\n0\n31\n0\n"
           "0\nENDSEC\n0\nEOF\n";
    CQoremuDoc doc;
    SFloorRecord* pFloor = doc.GetFloorRecord(0);
    ASSERT_NE(pFloor, nullptr);
    pFloor->m_bPlate = 1;
    pFloor->m_fPlateR = 0.0f;
    pFloor->m_fPlateG = 0.0f;
    pFloor->m_fPlateB = 1.0f;
    pFloor->m_Drawing.m_strFileName = strPath;
    doc.SetFloorSettingB(0, 1); // the underlay on, as a model opened with it

    CQoremuView view(&doc);
    view.InitializeContext();
    view.OnSize(nW, nH);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 0.0f);
    view.SetDistance(12.0f);
    view.PaintFrame();
    glFinish();
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(WritePngRgb("screenshots/floor_underlay.png", nW, nH, ReadBackBufferRgb(nW, nH)));
    SCounts c = Count(nW, nH);
    EXPECT_GT(c.nRed, 10) << "the line";
    EXPECT_GT(c.nRedLeft, 5 * c.nRedRight) << "the line runs from x -6 m to the origin";
    EXPECT_EQ(c.nPlate, 0) << "the drawing replaces the plate";

    // Underlay off: the plate is back, the drawing gone.
    doc.SetFloorSettingB(0, 0);
    view.PaintFrame();
    glFinish();
    c = Count(nW, nH);
    EXPECT_EQ(c.nRed, 0);
    EXPECT_GT(c.nPlate, nW * nH / 4);

    // A drawing that cannot be read leaves the plate.
    pFloor->m_Drawing.m_strFileName = strPath + ".missing";
    doc.SetFloorSettingB(0, 1);
    view.PaintFrame();
    glFinish();
    c = Count(nW, nH);
    EXPECT_EQ(c.nRed, 0);
    EXPECT_GT(c.nPlate, nW * nH / 4);
    std::remove(strPath.c_str());
}

// A floor that is given another drawing file shows the new drawing, and the list compiled for
// the drawing it showed before is given back: switching files does not pile up lists.
TEST(FloorUnderlays, AnotherDrawingFileReplacesTheListOfTheOldOne)
{
    const int nW = 64, nH = 64;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(nW, nH));
    const std::string strA = ::testing::TempDir() + "qoremu_floor_a.dxf";
    const std::string strB = ::testing::TempDir() + "qoremu_floor_b.dxf";
    for (const std::string& strPath : {strA, strB})
        std::ofstream(strPath, std::ios::binary)
            << "0\nSECTION\n2\nENTITIES\n"
               "0\nLINE\n62\n1\n10\n-6000\n20\n0\n30\n0\n11\n0\n21\n0\n31\n0\n"
               "0\nENDSEC\n0\nEOF\n";
    CQoremuDoc doc;
    SFloorRecord* pFloor = doc.GetFloorRecord(0);
    ASSERT_NE(pFloor, nullptr);
    pFloor->m_Drawing.m_strFileName = strA;
    doc.SetFloorSettingB(0, 1);
    CQoremuView view(&doc);
    view.InitializeContext();
    view.OnSize(nW, nH);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 0.0f);
    view.SetDistance(12.0f);
    auto LiveLists = []
    {
        int n = 0;
        for (GLuint i = 1; i < 20000; ++i)
            n += glIsList(i) ? 1 : 0;
        return n;
    };
    view.PaintFrame();
    const int nFirst = LiveLists();
    for (const std::string* pPath : {&strB, &strA, &strB})
    {
        pFloor->m_Drawing.m_strFileName = *pPath;
        view.PaintFrame();
        glFinish();
        EXPECT_GT(Count(nW, nH).nRed, 3) << *pPath;
    }
    EXPECT_EQ(LiveLists(), nFirst);
    std::remove(strA.c_str());
    std::remove(strB.c_str());
}

// Seen from above, a text of a floor's drawing lies where the drawing places it: a text 1 m high
// inserted at (-3 m, 1 m) runs rightwards from x -3 m and rises from y 1 m, measured against a
// green cross of 4 m drawn through the origin.
TEST(FloorUnderlays, AFloorsTextLiesWhereTheDrawingPlacesIt)
{
    const int nW = 256, nH = 256;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(nW, nH));
    const std::string strPath = ::testing::TempDir() + "qoremu_floor_text.dxf";
    std::ofstream(strPath, std::ios::binary)
        << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nDEJA\n3\nDejaVuSans.ttf\n"
           "41\n1\n0\nENDTAB\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n62\n3\n10\n0\n20\n-2000\n30\n0\n11\n0\n21\n2000\n31\n0\n"
           "0\nLINE\n62\n3\n10\n-2000\n20\n0\n30\n0\n11\n2000\n21\n0\n31\n0\n"
           "0\nTEXT\n7\nDEJA\n62\n1\n10\n-3000\n20\n1000\n30\n0\n40\n1000\n1\nHHH\n"
           "0\nENDSEC\n0\nEOF\n";
    CQoremuDoc doc;
    SFloorRecord* pFloor = doc.GetFloorRecord(0);
    ASSERT_NE(pFloor, nullptr);
    pFloor->m_bPlate = 0;
    pFloor->m_Drawing.m_strFileName = strPath;
    doc.SetFloorSettingB(0, 1);
    CQoremuView view(&doc);
    view.InitializeContext();
    view.OnSize(nW, nH);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 0.0f);
    view.OnCommand(33296); // from above
    view.SetDistance(30.0f);
    view.PaintFrame();
    glFinish();
    std::filesystem::create_directories("screenshots");
    const auto aRgb = ReadBackBufferRgb(nW, nH);
    EXPECT_TRUE(WritePngRgb("screenshots/floor_underlay_text.png", nW, nH, aRgb));
    std::remove(strPath.c_str());

    // Rows run from the top of the picture, as the picture file shows them.
    int nRedLeft = nW, nRedRight = -1, nRedTop = nH, nRedBottom = -1;
    std::vector<int> aGreenInColumn(nW), aGreenInRow(nH);
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x)
        {
            const std::uint8_t* p = &aRgb[static_cast<std::size_t>(3 * (y * nW + x))];
            if (p[0] > 150 && p[1] < 80 && p[2] < 80)
            {
                nRedLeft = std::min(nRedLeft, x);
                nRedRight = std::max(nRedRight, x);
                nRedTop = std::min(nRedTop, y);
                nRedBottom = std::max(nRedBottom, y);
            }
            if (p[1] > 150 && p[0] < 80 && p[2] < 80)
            {
                ++aGreenInColumn[x];
                ++aGreenInRow[y];
            }
        }
    ASSERT_GE(nRedRight, 0) << "the text is drawn";
    const auto itColumn = std::max_element(aGreenInColumn.begin(), aGreenInColumn.end());
    const auto itRow = std::max_element(aGreenInRow.begin(), aGreenInRow.end());
    const int nOriginX = static_cast<int>(itColumn - aGreenInColumn.begin());
    const int nOriginY = static_cast<int>(itRow - aGreenInRow.begin());
    const double dPixelsPerMetre = *itRow / 4.0; // the horizontal arm is 4 m long
    ASSERT_GT(dPixelsPerMetre, 10.0);
    const auto metres = [&](int nPixels) { return nPixels / dPixelsPerMetre; };
    EXPECT_NEAR(metres(nRedLeft - nOriginX), -3.0, 0.25)
        << "the text starts at its insertion point";
    EXPECT_LT(metres(nRedRight - nOriginX), 0.0) << "three letters of 1 m end left of the origin";
    EXPECT_GT(metres(nRedRight - nOriginX), -1.5);
    EXPECT_NEAR(metres(nOriginY - nRedBottom), 1.0, 0.1) << "the baseline at y 1 m";
    EXPECT_NEAR(metres(nOriginY - nRedTop), 1.9, 0.25) << "capitals about 0.9 m tall";
}
