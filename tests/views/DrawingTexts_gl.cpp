#include "document/QoremuDoc.h"
#include "dxf/DXFGraphics.h"
#include "elements/GLElement.h"
#include "tests/support/GlContext.h"
#include "tests/support/PngWriter.h"
#include "views/QoremuView.h"

#include <GL/gl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// An element drawn by its drawing alone, as loads and shapes with a drawing are.
class CDrawnByDrawing : public CGLElement
{
public:
    void Draw(CQoremuView* pView) const override
    {
        glPushMatrix();
        glTranslatef(GetLocalX(), m_fPositionZ, m_fPositionY);
        DrawDrawingData(pView);
        glPopMatrix();
    }
};

int CountRed(const std::vector<std::uint8_t>& aRgb)
{
    int n = 0;
    for (std::size_t i = 0; i + 2 < aRgb.size(); i += 3)
        if (aRgb[i] > 150 && aRgb[i + 1] < 80 && aRgb[i + 2] < 80)
            ++n;
    return n;
}
} // namespace

// A drawing's text reaches the screen through the outline fonts of the view that draws the
// element; the same element drawn with no view has no fonts and leaves its texts out.
TEST(DrawingTexts, AnElementsDrawingDrawsItsTextInAProgramView)
{
    const int nW = 128, nH = 128;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(nW, nH));
    const std::string strPath = ::testing::TempDir() + "qoremu_drawing_text.dxf";
    // A red text 2 m high lying on the floor, in a style naming an installed font file.
    std::ofstream(strPath, std::ios::binary)
        << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nDEJA\n3\nDejaVuSans.ttf\n"
           "41\n1\n0\nENDTAB\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n"
           "0\nTEXT\n7\nDEJA\n62\n1\n10\n-3000\n20\n-1000\n30\n0\n40\n2000\n1\nHHH\n"
           "0\nENDSEC\n0\nEOF\n";
    CQoremuDoc doc;
    auto* pElement = new CDrawnByDrawing;
    ASSERT_EQ(LoadElementDXFFile(nullptr, strPath, pElement), 1);
    std::remove(strPath.c_str());
    doc.AddElement(pElement, true);

    CQoremuView view(&doc);
    view.InitializeContext();
    view.OnSize(nW, nH);
    view.OnCommand(32804); // grid off
    view.SetBackground(0.0f, 0.0f, 0.0f);
    view.SetDistance(12.0f);
    view.PaintFrame();
    glFinish();
    const auto aRgb = ReadBackBufferRgb(nW, nH);
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(WritePngRgb("screenshots/element_drawing_text.png", nW, nH, aRgb));
    EXPECT_GT(CountRed(aRgb), 40) << "the text's glyphs in its own colour";

    // Without a view the list is compiled without fonts: no glyph, nothing red.
    pElement->SetDisplayListDirty(1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pElement->Draw(nullptr);
    glFinish();
    EXPECT_EQ(CountRed(ReadBackBufferRgb(nW, nH)), 0);
}
