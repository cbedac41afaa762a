// The from-file part source and the work recorder drawn into a real GL context (under Xvfb).
#include "data/WorkRecorder.h"
#include "devices/loads/Box.h"
#include "devices/loads/FromFilePartSource.h"
#include "document/QoremuDoc.h"
#include "platform/Paths.h"
#include "tests/support/GlContext.h"
#include "tests/support/PngWriter.h"

#include <GL/gl.h>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace
{
class SourceDrawing : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64)); }

    // An orthographic view of 2 x 2 m centred on (cx, cy) of the vertical plane, looking along
    // the width axis (bTop: from above, looking down the height axis).
    static void BeginView(double cx, double cy, bool bTop)
    {
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(cx - 1.0, cx + 1.0, cy - 1.0, cy + 1.0, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (bTop)
            glRotated(90, 1, 0, 0);
    }

    // Pixels whose channel c is bright and the other two dark.
    static int CountOf(int c)
    {
        const auto a = ReadBackBufferRgb(64, 64);
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 3)
            if (a[i + c] > 120 && a[i + (c + 1) % 3] < 60 && a[i + (c + 2) % 3] < 60)
                ++n;
        return n;
    }
};
} // namespace

TEST_F(SourceDrawing, FromFileSourceDrawsFourPlatesInColourOne)
{
    CGLFromFilePartSource source;
    source.SetColor1(1.0f, 0.0f, 0.0f);
    source.SetLength(1.0f);
    source.SetHeight(1.0f);
    BeginView(0.0, 1.0, false);
    source.Draw(nullptr);
    glFinish();
    EXPECT_GT(CountOf(0), 200);
    // Up the column of the source's position: four lit runs (plates 0.2 high, 0.4 apart, from
    // 0.1 up). Rows run from the top, 32 a metre: the top plate ends at 1.5 m (row 16), the
    // lowest starts at 0.1 m (row 61).
    const auto a = ReadBackBufferRgb(64, 64);
    auto lit = [&a](int x, int y) { return a[(static_cast<std::size_t>(y) * 64 + x) * 3] > 120; };
    int nRuns = 0, nFirstRow = -1, nLastRow = -1;
    bool bLit = false;
    for (int y = 0; y < 64; ++y)
    {
        const bool b = lit(32, y);
        if (b && !bLit)
            ++nRuns;
        if (b && nFirstRow < 0)
            nFirstRow = y;
        if (b)
            nLastRow = y;
        bLit = b;
    }
    EXPECT_EQ(nRuns, 4);
    EXPECT_NEAR(nFirstRow, 16, 1);
    EXPECT_NEAR(nLastRow, 61, 1);

    // From above: the plates (1 m long, 0.5 m wide) stand centred on the position.
    BeginView(0.0, 0.0, true);
    source.Draw(nullptr);
    glFinish();
    const auto top = ReadBackBufferRgb(64, 64);
    int nMinX = 64, nMaxX = -1, nMinY = 64, nMaxY = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (top[(static_cast<std::size_t>(y) * 64 + x) * 3] > 120)
            {
                nMinX = std::min(nMinX, x);
                nMaxX = std::max(nMaxX, x);
                nMinY = std::min(nMinY, y);
                nMaxY = std::max(nMaxY, y);
            }
    EXPECT_NEAR(nMinX, 16, 1);
    EXPECT_NEAR(nMaxX, 47, 1);
    EXPECT_NEAR(nMinY, 24, 1);
    EXPECT_NEAR(nMaxY, 39, 1);
}

TEST_F(SourceDrawing, RecorderShowsItsModeByTheDiscsOnItsReels)
{
    const std::filesystem::path folder = qpath::CreateTempFolder("qoremu_recorder_draw_");
    int aBlue[3] = {};
    {
        CQoremuDoc doc;
        doc.SetPathName((folder / "draw.emu").string());
        auto* pRecorder = new CGLWorkRecorder;
        pRecorder->m_strName = "WORK_RECORDER_00001";
        pRecorder->SetDocument(&doc);
        doc.AddElement(pRecorder, true);
        pRecorder->SetColor3(0.0f, 0.0f, 1.0f);
        auto draw = [&]
        {
            BeginView(0.45, 0.3, true);
            pRecorder->Draw(nullptr);
            glFinish();
            return CountOf(2);
        };
        aBlue[0] = draw();
        ASSERT_TRUE(pRecorder->SetMode(1));
        aBlue[1] = draw();
        // One recorded load, taken as the pair a replay reads.
        auto* pBox =
            new CGLBox(0, 0, 0, "ORICON_00001", "b", 1, 0.1f, 0.1f, 0.1f, 1, 1, 1, nullptr);
        pBox->SetDocument(&doc);
        doc.AddElement(pBox, true);
        pRecorder->RecordLoad(pBox); // no next device: the document removes it
        const std::string strData = pRecorder->GetRecordingDataName();
        const std::string strLog = pRecorder->GetRecordingTimeLogName();
        pRecorder->SetMode(0);
        std::filesystem::rename(strData, pRecorder->GetDataFilePath());
        std::filesystem::rename(strLog, pRecorder->GetTimeLogPath());
        ASSERT_TRUE(pRecorder->SetMode(2));
        aBlue[2] = draw();
        pRecorder->SetMode(0);
    }
    std::filesystem::remove_all(folder);
    EXPECT_EQ(aBlue[0], 0);
    EXPECT_GT(aBlue[1], 10);
    EXPECT_GT(aBlue[2], 0);
    EXPECT_LT(aBlue[2], aBlue[1]); // a triangle inside the octagon's circle
}
