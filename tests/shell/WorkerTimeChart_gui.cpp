/*
 * Checks a chart of worker distances by its figures (content height, scroll range, largest value),
 * by the pixels it paints and by its behaviour as a window. A chart tested alone is sized and then
 * handed a document, filled through AddWorkers where it needs workers; the scroll range depends on
 * both the height and the rows. Render paints the content from its first row whatever the scroll
 * offset, so its image also serves as the reference for what the scrolled window shows. Tests that
 * go through the main frame cover how the chart is opened and which model it follows.
 */
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "shell/MainFrame.h"
#include "shell/QoremuApp.h"
#include "shell/WorkerTimeChart.h"
#include "tests/support/TestApplication.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GotoAction.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Workers W0, W1, ... with the given distances by key.
void AddWorkers(CQoremuDoc& doc,
                const std::vector<std::vector<std::pair<const char*, double>>>& rows)
{
    int n = 0;
    for (const auto& keys : rows)
    {
        // The name counts from 0 and the number after it from 1, so the first worker is "W0" with
        // 1.
        auto* pWorker =
            new CGLInstructionListMan(0.0f, 0.0f, 0.0f, "W" + std::to_string(n), n + 1, &doc);
        ++n;
        doc.AddNewElement(pWorker);
        for (const auto& [pszKey, dMetres] : keys)
            pWorker->GetGotoAction().AddDistance(pszKey, dMetres);
    }
}

QImage Render(const CWorkerTimeChartWnd& chart, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The chart's light grey is laid down first, so a pixel that RenderContent leaves alone reads
    // as (192, 192, 192).
    image.fill(QColor(192, 192, 192));
    QPainter painter(&image);
    chart.RenderContent(painter, w);
    return image;
}
} // namespace

TEST(WorkerTimeChart, WithoutWorkersOnlyTheTopFrameLineShows)
{
    App();
    CQoremuDoc doc;
    CWorkerTimeChartWnd chart;
    chart.resize(200, 100);
    chart.SetDocument(&doc);
    EXPECT_EQ(chart.GetContentHeight(), 0);
    EXPECT_EQ(chart.GetScrollRange(), 0);
    EXPECT_EQ(chart.GetLargestDistance(), 0.0);
    const QImage image = Render(chart, 200, 100);
    EXPECT_EQ(image.pixelColor(100, 0), QColor(100, 100, 100)) << "the top line";
    EXPECT_EQ(image.pixelColor(100, 50), QColor(192, 192, 192));
    // 136 is 0.68 of the width 200, the x at which the bars start when there are any.
    EXPECT_EQ(image.pixelColor(136, 5), QColor(192, 192, 192)) << "the uprights end above 0";
}

TEST(WorkerTimeChart, RowsScrollByRowsWithinTheRange)
{
    App();
    CQoremuDoc doc;
    AddWorkers(doc, {{{"A", 4.0}, {"B", 1.0}}, {{"A", 2.0}, {"B", 3.0}, {"C", 8.0}}, {{"A", 0.5}}});
    CWorkerTimeChartWnd chart;
    chart.resize(400, 100);
    chart.SetDocument(&doc);
    // Each key of each worker takes a row of 30 pixels: 2 + 3 + 1 rows give 180. Of these, 80 do
    // not fit in the height of 100, which is 2 2/3 rows, so the range rounds up to 3.
    EXPECT_EQ(chart.GetContentHeight(), 180);
    EXPECT_EQ(chart.GetScrollRange(), 3);
    EXPECT_EQ(chart.GetLargestDistance(), 8.0);
    using C = CWorkerTimeChartWnd;
    // The steps share one chart, so each starts at the offset the one before left. A page is two
    // rows: 0 to 60, a line to 90, and a further page stays at 90. Later, a page up from 30 stops
    // at 0, thumb position 9 is cut to row 3, and the unknown code 99 changes nothing.
    const struct
    {
        int nCode, nThumb, nOffset;
    } steps[] = {{C::SCROLL_PAGE_DOWN, 0, 60},      {C::SCROLL_LINE_DOWN, 0, 90},
                 {C::SCROLL_PAGE_DOWN, 0, 90},      {C::SCROLL_LINE_UP, 0, 60},
                 {C::SCROLL_THUMB_TRACK, 1, 30},    {C::SCROLL_PAGE_UP, 0, 0},
                 {C::SCROLL_THUMB_POSITION, 9, 90}, {99, 0, 90}};
    for (const auto& s : steps)
    {
        chart.Scroll(s.nCode, s.nThumb);
        EXPECT_EQ(chart.GetScrollOffset(), s.nOffset) << s.nCode;
    }
}

TEST(WorkerTimeChart, BarsAreScaledToTheLargestDistance)
{
    App();
    CQoremuDoc doc;
    AddWorkers(doc, {{{"A", 8.0}, {"B", 4.0}}});
    CWorkerTimeChartWnd chart;
    const int w = 500;
    chart.resize(w, 200);
    chart.SetDocument(&doc);
    const QImage image = Render(chart, w, 200);
    // At a width of 500 the bars start near x 340 and may reach to about 497, a room of some 157
    // pixels. The value 4 of 8 therefore ends about 78 pixels in.
    const int x0 = static_cast<int>(0.68 * w);
    const int nRoom = static_cast<int>(0.994 * w - 0.68 * w);
    // Row 1 (top 2): the largest value, dark red over the whole room; row 2 (top 32): half.
    const int y1 = 2 + 18, y2 = 32 + 18; // below the text, within the 20-pixel bar
    // The samples stay two pixels inside a bar's end and three beyond it, so that rounding of the
    // scaled length does not decide the result.
    EXPECT_EQ(image.pixelColor(x0 + nRoom - 2, y1), QColor(150, 0, 0));
    EXPECT_EQ(image.pixelColor(x0 + nRoom / 2 - 2, y2), QColor(220, 0, 0));
    EXPECT_NE(image.pixelColor(x0 + nRoom / 2 + 3, y2), QColor(220, 0, 0));

    // The value's text stands on a light grey box over the bar.
    int nGrey = 0;
    // Row 1's bar fills its whole room, so grey found here can only come from the text's box. 30
    // by 9 pixels are looked at; more than 30 must be grey, as the glyphs cover some of the
    // others.
    for (int x = static_cast<int>(0.7 * w); x < static_cast<int>(0.7 * w) + 30; ++x)
        for (int y = 3; y < 12; ++y)
            nGrey += image.pixelColor(x, y) == QColor(192, 192, 192) ? 1 : 0;
    EXPECT_GT(nGrey, 30);
}

TEST(WorkerTimeChart, DistancesHaveSevenDigitsAroundThePoint)
{
    // A lone zero before the point is not counted: 12.5 gets five decimals, 0.125 gets seven. With
    // seven digits before the point nothing follows it, but the point stays.
    const struct
    {
        double d;
        const char* psz;
    } cases[] = {{12.5, "12.50000"},      {0.125, "0.1250000"}, {0.0125, "0.0125000"},
                 {1234567.0, "1234567."}, {0.0, "0.0000000"},   {0.00125, "0.0012500"}};
    for (const auto& c : cases)
        EXPECT_EQ(CWorkerTimeChartWnd::FormatDistance(c.d), c.psz) << c.d;
}

TEST(WorkerTimeChart, OpensAsAToolWindowOfTheFrame)
{
    App();
    CMainFrame frame;
    CWorkerTimeChartWnd* pChart = frame.ShowWorkerTimeChart();
    ASSERT_NE(pChart, nullptr);
    EXPECT_EQ(pChart->parentWidget(), &frame);
    EXPECT_TRUE(pChart->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(pChart->isVisible());
    EXPECT_EQ(frame.ShowWorkerTimeChart(), pChart) << "made once";
    EXPECT_FALSE(CWorkerTimeChartWnd::ChartFontFamily().empty());
}

// The chart shows the model of the active window: another model made active is shown, and once
// its window closes the chart reads the one active again, never the closed one.
TEST(WorkerTimeChart, ShowsTheActiveModelAndNeverAClosedOne)
{
    AppWithGlFormat();
    // Declared before the app, so it is destroyed after it and still exists while the app shuts
    // down.
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    CQoremuDoc* pFirst = pFrame->GetActiveDocument();
    ASSERT_NE(pFirst, nullptr);
    CWorkerTimeChartWnd* pChart = pFrame->ShowWorkerTimeChart();
    // The first model has no workers, so a height other than 0 further down must come from the
    // second one.
    EXPECT_EQ(pChart->GetContentHeight(), 0);

    CQoremuDoc* pSecond = app.OpenEmptyDocument("second.emu");
    ASSERT_NE(pSecond, nullptr);
    AddWorkers(*pSecond, {{{"A", 4.0}, {"B", 1.0}}});
    // Activation may need window events; qWaitFor keeps processing them until the condition holds
    // or five seconds pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pFrame->GetActiveDocument() == pSecond; }, 5000));
    EXPECT_EQ(pChart->GetContentHeight(), 60);
    EXPECT_EQ(pChart->GetLargestDistance(), 4.0);

    for (CChildFrame* pChild : pFrame->GetChildFrames())
        if (pChild->GetDocument() == pSecond)
            pChild->close();
    // Wait for the document to leave the list before looking at the chart. From here on pSecond
    // may point to a destroyed document and must not be used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.GetDocuments().size() == 1u; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pFrame->GetActiveDocument() == pFirst; }, 5000));
    EXPECT_EQ(pChart->GetDocument(), pFirst);
    EXPECT_EQ(pChart->GetContentHeight(), 0);
    // repaint() paints at once instead of queueing an event, so a chart still reading the closed
    // model would do so within this test.
    pChart->repaint();
}

// Through the window itself: the scroll bar's page step moves two rows, the bar shows the row
// the view starts at, and the window shows the chart from that row on. Without workers the
// window shows the top frame line on the light grey surface, with the bar shown all the same.
TEST(WorkerTimeChart, TheWindowShowsTheChartFromTheRowItIsScrolledTo)
{
    App();
    CQoremuDoc doc;
    AddWorkers(doc, {{{"A", 4.0}, {"B", 1.0}}, {{"A", 2.0}, {"B", 3.0}, {"C", 8.0}}, {{"A", 0.5}}});
    CWorkerTimeChartWnd chart;
    chart.resize(400, 100);
    chart.SetDocument(&doc);
    auto* pBar = chart.findChild<QScrollBar*>();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->minimum(), 0);
    EXPECT_EQ(pBar->maximum(), 3);
    pBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(chart.GetScrollOffset(), 60);
    EXPECT_EQ(pBar->value(), 2);
    // From row 2 the first step reaches row 3, the end of the range, and the second has no effect.
    // The step back then leaves row 2, offset 60, which the image comparison below relies on.
    pBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    pBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(chart.GetScrollOffset(), 90) << "no further than the range";
    pBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(chart.GetScrollOffset(), 60);

    // The chart has the width left beside the scroll bar. The reference must be rendered at that
    // same width, because the columns and bars scale with it.
    const int w = chart.width() - pBar->width();
    const QImage shown = chart.grab().toImage();
    // 180 is the whole content height, so row y + 60 stays inside the image for the 100 lines
    // compared.
    const QImage full = Render(chart, w, 180);
    int nDiffering = 0, nUnlikeTheTop = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < w; x += 3)
        {
            nDiffering += shown.pixelColor(x, y) != full.pixelColor(x, y + 60) ? 1 : 0;
            // Guards the comparison above: a uniform picture, or one that ignored the scrolling,
            // would match the top of the chart as well.
            nUnlikeTheTop += shown.pixelColor(x, y) != full.pixelColor(x, y) ? 1 : 0;
        }
    EXPECT_EQ(nDiffering, 0);
    EXPECT_GT(nUnlikeTheTop, 0) << "the rows shown are not those at the top";

    CQoremuDoc empty;
    chart.SetDocument(&empty);
    // The offset of 60 must not survive the change to a model without rows.
    EXPECT_EQ(chart.GetScrollOffset(), 0);
    EXPECT_EQ(pBar->maximum(), 0);
    // This window is never shown, so isVisible() would be false in any case; isHidden() tells
    // whether the bar itself was hidden.
    EXPECT_FALSE(pBar->isHidden());
    const QImage bare = chart.grab().toImage();
    EXPECT_EQ(bare.pixelColor(w / 2, 0), QColor(100, 100, 100)) << "the top line";
    EXPECT_EQ(bare.pixelColor(w / 2, 50), QColor(192, 192, 192));
    EXPECT_EQ(bare.pixelColor(static_cast<int>(0.68 * w), 5), QColor(192, 192, 192));
}
