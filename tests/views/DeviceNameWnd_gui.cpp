#include "document/DocumentSettings.h"
#include "document/QoremuDoc.h"
#include "tests/support/PickablePlate.h"
#include "tests/support/TestApplication.h"
#include "views/qt/DeviceNameWnd.h"
#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <utility>

namespace
{
// Lets the event loop run until nMs after the start.
void WaitUntil(const QElapsedTimer& clock, int nMs)
{
    const qint64 nLeft = nMs - clock.elapsed();
    if (nLeft > 0)
        QTest::qWait(static_cast<int>(nLeft));
}

class DeviceNameWnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Parent.resize(300, 200);
        m_Parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_Parent));
    }
    QApplication& m_App = App(); // before any widget
    QWidget m_Parent;
    CDeviceNameWnd* m_pWnd = new CDeviceNameWnd(&m_Parent);
};
} // namespace

TEST_F(DeviceNameWnd, ShowsAfterOneSecondAndClosesFiveSecondsLater)
{
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(m_pWnd->Show(40, 50, "输送机00001"));
    EXPECT_TRUE(m_pWnd->IsActive());
    WaitUntil(clock, 700);
    EXPECT_FALSE(m_pWnd->isVisible());
    WaitUntil(clock, 1400);
    ASSERT_TRUE(m_pWnd->isVisible());
    EXPECT_EQ(m_pWnd->pos(), QPoint(56, 66)) << "half a cursor off the point";
    // Measured and painted in one font: the text fits.
    EXPECT_GE(m_pWnd->width(), m_pWnd->fontMetrics().horizontalAdvance(m_pWnd->GetText()));
    WaitUntil(clock, 5700);
    EXPECT_TRUE(m_pWnd->isVisible());
    WaitUntil(clock, 6600);
    EXPECT_FALSE(m_pWnd->isVisible());
    EXPECT_FALSE(m_pWnd->IsActive());
}

TEST_F(DeviceNameWnd, AnEarlyHideNeverShowsAndTheStayFlagKeepsIt)
{
    EXPECT_FALSE(m_pWnd->Show(0, 0, "")) << "an empty text is refused";
    EXPECT_FALSE(m_pWnd->IsActive());

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(m_pWnd->Show(10, 10, "A"));
    WaitUntil(clock, 500);
    EXPECT_TRUE(m_pWnd->Hide());
    WaitUntil(clock, 1500);
    EXPECT_FALSE(m_pWnd->isVisible());
    EXPECT_FALSE(m_pWnd->IsActive());

    m_pWnd->SetDisplay(true, 0.2f);
    clock.restart();
    ASSERT_TRUE(m_pWnd->Show(10, 10, "B"));
    WaitUntil(clock, 1800);
    EXPECT_TRUE(m_pWnd->isVisible()) << "staying past the close delay";
    EXPECT_TRUE(m_pWnd->Hide());
    EXPECT_FALSE(m_pWnd->isVisible());
}

// The box is the text's width plus one average character wide and the text's height plus a
// quarter of the font's height high; its background is RGB(238, 205, 119), in colour mode 1
// RGB(225, 225, 238).
TEST_F(DeviceNameWnd, SizeFollowsTheTextAndEachColourModePaintsItsBackground)
{
    m_pWnd->SetDisplay(true, 5.0f);
    ASSERT_TRUE(m_pWnd->Show(10, 10, "CONVEYER_00001"));
    const QFontMetrics metrics = m_pWnd->fontMetrics();
    EXPECT_EQ(m_pWnd->width(),
              metrics.horizontalAdvance("CONVEYER_00001") + metrics.averageCharWidth());
    EXPECT_EQ(m_pWnd->height(), metrics.height() + metrics.height() / 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pWnd->isVisible(); }, 3000));

    for (const auto& [nMode, colour] :
         {std::pair{0, QColor(238, 205, 119)}, std::pair{1, QColor(225, 225, 238)}})
    {
        SCOPED_TRACE(nMode);
        m_pWnd->SetColorMode(nMode);
        const QImage image = m_pWnd->grab().toImage();
        // Inside the border, right of the centred text's end.
        EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() / 2).rgb(), colour.rgb());
    }
    EXPECT_TRUE(m_pWnd->Hide());
}

// Hiding the pop-up has its view drawn again at once, before the call returns.
TEST(DeviceNameWndParent, IsRepaintedAtOnceWhenThePopUpGoes)
{
    App();
    struct CCountingParent : QWidget
    {
        int m_nPaints = 0;
        void paintEvent(QPaintEvent*) override { ++m_nPaints; }
    } parent;
    parent.resize(300, 200);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    auto* pWnd = new CDeviceNameWnd(&parent);
    pWnd->SetDisplay(false, 0.2f);

    ASSERT_TRUE(pWnd->Show(10, 10, "A"));
    QApplication::processEvents();
    const int nBefore = parent.m_nPaints;
    EXPECT_TRUE(pWnd->Hide());
    EXPECT_GT(parent.m_nPaints, nBefore) << "painted inside Hide";
}

// In the document's label mode 0 the name label shown for a click goes as soon as the mouse,
// no button held, moves more than 10 pixels from the press point; a move within them keeps it.
TEST(DeviceNameWndInView, TheLabelOfAClickGoesWhenTheMouseMovesAwayWithNoButtonHeld)
{
    App();
    CQoremuDoc doc;
    CEnvironmentSettings settings;
    doc.FillEnvironmentSettings(settings);
    settings.m_nLabelMode = 0;
    doc.ApplyOptions(settings);
    auto* pText = new CPickablePlate(4711);
    doc.AddElement(pText, true);
    CModelGLWidget widget(&doc);
    widget.resize(200, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::qWait(100);

    const QPoint centre(100, 100);
    QTest::mousePress(&widget, Qt::LeftButton, {}, centre);
    QTest::qWait(200); // the frame picks the text under the press point
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, centre);
    CDeviceNameWnd* pLabel = widget.GetNameWindow();
    ASSERT_TRUE(pLabel->IsActive());
    EXPECT_EQ(pLabel->GetText(), QString::fromStdString(pText->GetName()));

    // A move as the window system hands it on, no button held.
    const auto MoveTo = [&widget](QPoint pt)
    {
        QMouseEvent move(QEvent::MouseMove, pt, widget.mapToGlobal(pt), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
    };
    MoveTo(centre + QPoint(5, 5));
    EXPECT_TRUE(pLabel->IsActive()) << "within 10 pixels of the press point";
    MoveTo(centre + QPoint(40, 40));
    EXPECT_FALSE(pLabel->IsActive());
}
