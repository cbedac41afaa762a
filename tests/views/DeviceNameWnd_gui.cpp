#include "tests/support/TestApplication.h"
#include "views/qt/DeviceNameWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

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
