// The view's mouse handling as the model widget hands the window system's mouse events on.
#include "document/QoremuDoc.h"
#include "platform/DesktopOpen.h"
#include "tests/support/PickablePlate.h"
#include "tests/support/TestApplication.h"
#include "views/qt/DeviceNameWnd.h"
#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <GL/gl.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace
{
int g_nBoardsOpened = 0;
int RecordBoardOpen(const std::string&)
{
    ++g_nBoardsOpened;
    return 0;
}

// A text board drawn unlit in pure red, 2 m right of the origin and 1.5 m towards the viewer of
// the plan view, so that it is found in the picture and lies off the window's centre.
class COffCentreRedBoard : public CPickablePlate
{
public:
    using CPickablePlate::CPickablePlate;
    void Draw(CQoremuView* pView) const override
    {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glColor3f(1.0f, 0.0f, 0.0f);
        glPushMatrix();
        glTranslatef(2.0f, 0.0f, 1.5f);
        CPickablePlate::Draw(pView);
        glPopMatrix();
        glPopAttrib();
    }
};
} // namespace

// A click picks what the picture shows under the cursor, and the name label stands beside the
// cursor, whatever the screen's scale: the widget counts in device-independent pixels, the
// picture in the pixels of its frame (ctest runs this once more on a screen scaled twice).
TEST(ModelGLWidgetMouse, AClickPicksWhatThePictureShowsUnderTheCursor)
{
    App();
    CQoremuDoc doc;
    auto* pBoard = new COffCentreRedBoard(4713);
    doc.AddElement(pBoard, true);
    CModelGLWidget widget(&doc);
    widget.resize(400, 400);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::qWait(100);

    // The board's middle in the picture, in the widget's pixels.
    const QImage picture = widget.grabFramebuffer();
    long nX = 0, nY = 0, nCount = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (const QColor c = picture.pixelColor(x, y);
                c.red() > 200 && c.green() < 60 && c.blue() < 60)
            {
                nX += x;
                nY += y;
                ++nCount;
            }
    ASSERT_GT(nCount, 0) << "the board is in the picture";
    const double dRatio = picture.devicePixelRatio();
    const QPoint onBoard(static_cast<int>(nX / nCount / dRatio),
                         static_cast<int>(nY / nCount / dRatio));
    const QPoint offBoard = QPoint(400, 400) - onBoard;

    const auto ClickAt = [&widget](QPoint pt)
    {
        QTest::mousePress(&widget, Qt::LeftButton, {}, pt);
        QTest::qWait(200); // the frame picks under the press point
        QTest::mouseRelease(&widget, Qt::LeftButton, {}, pt);
    };
    ClickAt(offBoard);
    EXPECT_EQ(doc.GetSelectionCount(), 0)
        << "nothing under " << offBoard.x() << ", " << offBoard.y();
    ClickAt(onBoard);
    ASSERT_EQ(doc.GetSelectionCount(), 1)
        << "the board under " << onBoard.x() << ", " << onBoard.y();
    CDeviceNameWnd* pLabel = widget.GetNameWindow();
    ASSERT_TRUE(pLabel->IsActive());
    EXPECT_EQ(pLabel->pos(), onBoard + QPoint(16, 16)) << "half a cursor off the press point";
}

// A double click on a text board whose execute-file flag is set opens its file: the window
// system gives a press and a release, then the double click and a release; the double click
// is no second press that would drop the board's selection first.
TEST(ModelGLWidgetMouse, ADoubleClickOnATextBoardOpensItsFile)
{
    App();
    CQoremuDoc doc;
    auto* pText = new CPickablePlate(4712);
    doc.AddElement(pText, true);
    const std::string strFile = ::testing::TempDir() + "/widget_board_note.txt";
    std::FILE* f = std::fopen(strFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    pText->SetExecuteFile(strFile, 1);
    const PFN_DESKTOP_OPENER pfnPrevious = SetDesktopOpener(&RecordBoardOpen);
    g_nBoardsOpened = 0;
    {
        CModelGLWidget widget(&doc);
        widget.resize(200, 200);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        QTest::qWait(100);

        const QPoint centre(100, 100);
        QTest::mousePress(&widget, Qt::LeftButton, {}, centre);
        QTest::qWait(200); // the frame picks the board under the press point and selects it
        QTest::mouseRelease(&widget, Qt::LeftButton, {}, centre);
        ASSERT_EQ(doc.GetSelectionCount(), 1);
        QTest::mouseDClick(&widget, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(&widget, Qt::LeftButton, {}, centre);
        EXPECT_EQ(g_nBoardsOpened, 1);
        QTest::qWait(200);
        EXPECT_EQ(doc.GetSelectionCount(), 1) << "the board stays selected";
    }
    SetDesktopOpener(pfnPrevious);
    std::remove(strFile.c_str());
}

// A click whose release comes before the window paints again picks at the press all the same:
// the board is selected when the button comes up, and its name shows beside the cursor.
TEST(ModelGLWidgetMouse, AQuickClickOnATextBoardSelectsItAndShowsItsNameAtTheRelease)
{
    App();
    CQoremuDoc doc;
    doc.AddElement(new CPickablePlate(4714), true);
    CModelGLWidget widget(&doc);
    widget.resize(200, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::qWait(100);

    const QPoint centre(100, 100);
    QTest::mousePress(&widget, Qt::LeftButton, {}, centre);
    EXPECT_EQ(doc.GetSelectionCount(), 1) << "picked before the press returns";
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(widget.GetNameWindow()->IsActive());
    QTest::qWait(100);
    EXPECT_EQ(doc.GetSelectionCount(), 1);
}
