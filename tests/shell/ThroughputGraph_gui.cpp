#include "data/DataRecords.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "platform/Messages.h"
#include "shell/ThroughputGraph.h"
#include "shell/WorkInfoDialog.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
QImage WhiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool IsBlack(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

// A recorder of n records of one device "C1" whose load count is its record number.
void FillRecorder(CThroughPutRecorder& rec, int n)
{
    rec.m_DeviceNames = {"C1", "C2"};
    for (int i = 0; i < n; ++i)
    {
        auto* pRecord = new CThroughPutData;
        auto* pDevice = new CThroughPutDeviceData;
        pDevice->m_aCounters[0] = static_cast<std::uint32_t>(i + 1);
        pRecord->m_Devices.SetAt("C1", pDevice);
        rec.m_Records.push_back(pRecord);
    }
}
} // namespace

TEST(CGraphDraw, ThousandOnFourHundredPixelsGivesHundredAndOneTicksFourApart)
{
    App();
    QImage image = WhiteImage(500, 300);
    CGraphDraw graph(&image);
    graph.SetMargins(30, 30, 50, 50); // a plot 400 pixels wide
    graph.SetScale(1000, 9);
    {
        QPainter painter(&image);
        graph.DrawXAxis(painter);
    }
    std::vector<int> ticks;
    for (int x = 0; x < image.width(); ++x)
        if (IsBlack(image, x, graph.GetBottomY() + 2))
            ticks.push_back(x);
    ASSERT_EQ(ticks.size(), 101u);
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i] - ticks[i - 1], 4);
    double dSpacing = 0.0;
    EXPECT_EQ(CGraphDraw::TickLayout(400.0, 1000.0, dSpacing), 101);
    EXPECT_DOUBLE_EQ(dSpacing, 4.0);
    EXPECT_EQ(CGraphDraw::TickLayout(0.0, 10.0, dSpacing), 0); // no plot: no ticks, no hang
    // A plot a pixel wide still has its tick at the origin: 10 falls to 0.1, 10 pixels apart.
    EXPECT_EQ(CGraphDraw::TickLayout(1.0, 10.0, dSpacing), 1);
    EXPECT_DOUBLE_EQ(dSpacing, 10.0);
}

TEST(CGraphDraw, BandsAlternateFromTheBottomAndSeriesAreCutAtTheXCount)
{
    App();
    QImage image = WhiteImage(600, 240);
    CGraphDraw graph(&image);
    graph.SetMargins(20, 20, 30, 300);
    graph.SetScale(10, 9); // y maximum 10
    {
        QPainter painter(&image);
        graph.DrawBackground(painter);
        graph.DrawSeries(painter, std::vector<double>(15, 5.0)); // 15 values, 10 drawn
    }
    const int x = graph.GetLeftX() + 3;
    const int nBand = (graph.GetBottomY() - graph.GetTopY()) / 4;
    const QRgb aExpected[4] = {qRgb(220, 220, 220), qRgb(245, 245, 245), qRgb(220, 220, 220),
                               qRgb(245, 245, 245)};
    for (int i = 0; i < 4; ++i)
    {
        const int yMid = graph.GetBottomY() - nBand * i - nBand / 2;
        EXPECT_EQ(image.pixel(x, yMid), aExpected[i]) << i;
        // Each band has a white outline: its left column and its bottom row.
        EXPECT_EQ(image.pixel(graph.GetLeftX(), yMid), qRgb(255, 255, 255)) << i;
        EXPECT_EQ(image.pixel(x, graph.GetBottomY() - nBand * i - 1), qRgb(255, 255, 255)) << i;
        EXPECT_EQ(image.pixel(x, graph.GetBottomY() - nBand * i - 2), aExpected[i]) << i;
    }
    // The series is a level line at half height that ends at the right edge.
    const int y = graph.GetBottomY() - (graph.GetBottomY() - graph.GetTopY()) / 2;
    EXPECT_TRUE(IsBlack(image, graph.GetRightX() - 5, y));
    for (int xx = graph.GetRightX() + 2; xx < image.width(); ++xx)
        ASSERT_FALSE(IsBlack(image, xx, y)) << xx;
}

// What the page paints for each figure kind chosen in its combo box: the graph with margins 30,
// 30, 30, 300, scaled to the record count and the selected devices' largest value, the x label
// 821 at (-60, 5), and at (-10, -20) the y label 822 for the counts (kinds 1 to 3) or 823 for
// the ratios (kinds 4 and 5), then the selected device's series.
TEST(CThroughputGraphPage, EachFigureKindOfTheComboPaintsTheGraphWithItsYLabel)
{
    App();
    CThroughPutRecorder rec;
    FillRecorder(rec, 5);
    CThroughputGraphPage page(&rec);
    page.resize(700, 300);
    EXPECT_EQ(page.GetDeviceList()->count(), 2);
    page.GetDeviceList()->item(0)->setSelected(true);
    ASSERT_EQ(page.GetSelectedNames(), std::vector<std::string>{"C1"});
    auto expected = [&rec](int nKind, unsigned nYLabel)
    {
        QImage image = WhiteImage(700, 300);
        CGraphDraw graph(&image);
        graph.SetMargins(30, 30, 30, 300);
        graph.SetScale(5, static_cast<int>(rec.GetMaxForDevices(nKind, {"C1"})));
        graph.SetLabels(821, -60, 5, nYLabel, -10, -20);
        QPainter painter(&image);
        graph.Draw(painter);
        std::vector<double> aValues;
        rec.GetSeries(nKind, "C1", aValues);
        graph.DrawSeries(painter, aValues);
        return image;
    };
    // The two y labels paint apart, so each kind's picture names its label.
    ASSERT_TRUE(expected(1, 822) != expected(1, 823));
    for (int nIndex : {3, 1, 4, 2, 0})
    {
        const int nKind = nIndex + 1;
        SCOPED_TRACE(nKind);
        page.GetFigureCombo()->setCurrentIndex(nIndex);
        EXPECT_EQ(page.GetFigureKind(), nKind);
        QImage painted = WhiteImage(700, 300);
        page.PaintGraph(painted);
        EXPECT_TRUE(painted == expected(nKind, nKind <= 3 ? 822u : 823u));
    }
}

// The page paints the selected device's series point by point: on a 700 x 300 page (margins 30,
// 30, 30, 300) the plot is 370 x 240 from (30, 270); five records give an x step of 74, and the
// largest load count 5 a y scale of 6, so 40 pixels a count. Value k sits at the (k + 1)-th step.
TEST(CThroughputGraphPage, PaintsTheYScaleAndEachValueAtItsStep)
{
    App();
    CThroughPutRecorder rec;
    FillRecorder(rec, 5);
    CThroughputGraphPage page(&rec);
    page.resize(700, 300);
    QImage image = WhiteImage(700, 300);
    // No device selected: a y scale of 1, so the two y ticks are the plot's bottom and top.
    page.PaintGraph(image);
    EXPECT_TRUE(IsBlack(image, 27, 270));
    EXPECT_TRUE(IsBlack(image, 27, 30));
    EXPECT_FALSE(IsBlack(image, 27, 150));

    page.GetDeviceList()->item(0)->setSelected(true);
    image = WhiteImage(700, 300);
    page.PaintGraph(image);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_TRUE(IsBlack(image, 30 + 74 * (k + 1), 270 - 40 * (k + 1)));
    }
    // Nothing is drawn left of the first value inside the plot.
    for (int y = 32; y < 268; ++y)
        ASSERT_FALSE(IsBlack(image, 80, y)) << y;
    // Y ticks 4 pixels long at every count, none between.
    for (int n = 0; n <= 6; ++n)
        EXPECT_TRUE(IsBlack(image, 27, 270 - 40 * n)) << n;
    EXPECT_FALSE(IsBlack(image, 27, 250));
    EXPECT_FALSE(IsBlack(image, 25, 230));
}

TEST(CThroughputDlg, TakesWholeNumbersFromZeroToTen)
{
    App();
    CScopedMessageRecorder messages;
    CThroughputDlg dlg;
    struct Case
    {
        const char* pszText;
        bool bTaken;
    };
    for (const Case& c : {Case{"0", true}, Case{"10", true}, Case{"7", true}, Case{"11", false},
                          Case{"-1", false}, Case{"x", false}, Case{"", false}})
    {
        SCOPED_TRACE(c.pszText);
        messages.Clear();
        dlg.GetEdit()->setText(c.pszText);
        EXPECT_EQ(dlg.ExchangeData(), c.bTaken);
        // A refused value says the range it must lie in.
        EXPECT_EQ(messages.Contains("Please enter an integer between 0 and 10."), !c.bTaken);
    }
    EXPECT_EQ(dlg.GetValue(), 7u);
}

namespace
{
CGLBoxOfCarton* Carton(const std::string& strProduct, const std::string& strKey, int nQuantity,
                       const std::string& strLocation)
{
    auto* p = new CGLBoxOfCarton;
    p->SetProductCode(strProduct);
    p->SetKeyText(strKey);
    p->SetQuantity(nQuantity);
    p->SetLocationCode(strLocation);
    return p;
}

std::vector<std::string> Column(QTreeWidget* pList, int nColumn)
{
    std::vector<std::string> out;
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        out.push_back(pList->topLevelItem(i)->text(nColumn).toStdString());
    return out;
}
} // namespace

TEST(CWorkInfoDialog, ListsCartonsOnlyWithTheirTotal)
{
    App();
    CGLPallet pallet;
    CGLBox box;
    std::vector<CGLElement*> loads{&pallet, &box};
    CWorkInfoDialog dlg;
    // The outside list, once set, is the one listed, even beside cartons of the own list.
    std::unique_ptr<CGLBoxOfCarton> own(Carton("OWN", "", 4, "L0"));
    dlg.GetOwnList() = {own.get()};
    dlg.SetOutsideList(&loads);
    dlg.FillList();
    EXPECT_EQ(dlg.GetList()->topLevelItemCount(), 0);
    EXPECT_EQ(dlg.GetTotalText(), "0");

    std::unique_ptr<CGLBoxOfCarton> a(Carton("P2", "k", 3, "L1")), b(Carton("P1", "", -1, "L2"));
    loads = {a.get(), &pallet, b.get()};
    dlg.FillList();
    EXPECT_EQ(Column(dlg.GetList(), 0), (std::vector<std::string>{"P2", "P1"}));
    EXPECT_EQ(Column(dlg.GetList(), 2), (std::vector<std::string>{"3", "-1"}));
    EXPECT_EQ(dlg.GetTotalText().toStdString(), LoadResourceString(12278)); // "∞"
    // Headers, alignments and widths of the four columns.
    QTreeWidget* pList = dlg.GetList();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pList->headerItem()->text(i).toStdString(), LoadResourceString(832u + i));
    EXPECT_EQ(pList->topLevelItem(0)->textAlignment(2) & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(pList->columnWidth(0), 80);
    EXPECT_EQ(pList->columnWidth(2), 50);
}

TEST(CWorkInfoDialog, ShowingThePageFillsItFromTheOwnList)
{
    App();
    std::unique_ptr<CGLBoxOfCarton> a(Carton("P1", "k", 2, "L1")), b(Carton("P2", "", 5, "L2"));
    CWorkInfoDialog dlg;
    dlg.GetOwnList() = {a.get(), b.get()};
    dlg.show();
    EXPECT_EQ(Column(dlg.GetList(), 0), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(Column(dlg.GetList(), 3), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(dlg.GetTotalText(), "7");
    dlg.hide();
}

TEST(CWorkInfoDialog, ClicksSortByBytesWithOneDirectionForAllColumns)
{
    App();
    std::unique_ptr<CGLBoxOfCarton> a(Carton("b", "2", 1, "z")), b(Carton("B", "1", 2, "y")),
        c(Carton("a", "3", 3, "x"));
    std::vector<CGLElement*> loads{a.get(), b.get(), c.get()};
    CWorkInfoDialog::ResetSortDirection();
    CWorkInfoDialog dlg;
    dlg.SetOutsideList(&loads);
    dlg.FillList();
    dlg.OnColumnClick(0); // ascending, plain bytes: upper case first
    EXPECT_EQ(Column(dlg.GetList(), 0), (std::vector<std::string>{"B", "a", "b"}));
    dlg.OnColumnClick(0); // the second click reverses
    EXPECT_EQ(Column(dlg.GetList(), 0), (std::vector<std::string>{"b", "a", "B"}));
    dlg.OnColumnClick(1); // another column: opposite to the last sort, so ascending
    EXPECT_EQ(Column(dlg.GetList(), 1), (std::vector<std::string>{"1", "2", "3"}));
}

// The rows are parted by grid lines: the pixel row below a carton's row is drawn in the line
// colour across the cells.
TEST(CWorkInfoDialog, RowsAndColumnsArePartedByGridLines)
{
    App();
    std::unique_ptr<CGLBoxOfCarton> a(Carton("P1", "k", 2, "L1")), b(Carton("P2", "", 5, "L2"));
    CWorkInfoDialog dlg;
    dlg.GetOwnList() = {a.get(), b.get()};
    dlg.resize(400, 300);
    dlg.show();
    QTreeWidget* pList = dlg.GetList();
    const QRect row = pList->visualItemRect(pList->topLevelItem(0));
    ASSERT_TRUE(row.isValid());
    const QImage image = pList->viewport()->grab().toImage();
    const QColor line(0xc0, 0xc0, 0xc0);
    // The last pixel row of the first row, in the middle of the quantity column.
    const int nX = pList->header()->sectionViewportPosition(2) + 25;
    EXPECT_EQ(image.pixelColor(nX, row.bottom()), line);
    // The last pixel column of the product code cell, in the middle of the row.
    const int nRight = pList->header()->sectionViewportPosition(0) + pList->columnWidth(0) - 1;
    EXPECT_EQ(image.pixelColor(nRight, row.center().y()), line);
    dlg.hide();
}
