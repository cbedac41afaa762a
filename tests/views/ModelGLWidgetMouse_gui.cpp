// The view's mouse handling as the model widget hands the window system's mouse events on.
#include "document/QoremuDoc.h"
#include "platform/DesktopOpen.h"
#include "tests/support/PickablePlate.h"
#include "tests/support/TestApplication.h"
#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QTest>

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
} // namespace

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
