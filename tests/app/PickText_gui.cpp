// A real mouse click in the program window picks the 3-D text under the cursor and selects it.
#include "document/QoremuDoc.h"
#include "elements/GL3DText.h"
#include "platform/Messages.h"
#include "shell/MainFrame.h"
#include "shell/QoremuApp.h"
#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <QTest>

#include <gtest/gtest.h>

// Starts the application with its main frame, puts a text element where the view is aimed, and
// sends a click through Qt's event handling to the model widget. The hit is read back from the
// view and the selection from the document. App() must run first, because widgets need a live
// QApplication.
void RegisterAppResources();

namespace
{
QApplication& App()
{
    // QApplication keeps referring to argc and argv, so they must live as long as it does.
    static int nArgc = 1;
    static char szName[] = "qoremu_test";
    static char* aArgv[] = {szName, nullptr};
    static QApplication* pApp = []
    {
        // Set before the application object exists, so contexts created afterwards start from this
        // format.
        QSurfaceFormat::setDefaultFormat(CModelGLWidget::DefaultFormat());
        auto* p = new QApplication(nArgc, aArgv);
        RegisterAppResources();
        return p;
    }();
    return *pApp;
}
} // namespace

TEST(QoremuProgram, AClickOnATextBoardSelectsIt)
{
    App();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelEnds);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    pFrame->resize(1024, 768);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFrame));
    CQoremuDoc* pDoc = pFrame->GetActiveDocument();
    CModelGLWidget* pWidget = pFrame->GetActiveView();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_NE(pWidget, nullptr);
    CQoremuView& view = pWidget->GetView();

    // A large board above everything else, at the point the view looks at (the window's
    // centre).
    auto* pText = new CGL3DText;
    pText->SetText("PICK");
    pText->SetBoardVisible(1);
    pText->SetWidth(8.0f);
    pText->SetLength(8.0f);
    pText->SetHeight(8.0f);
    pText->SetPositionXY(view.GetTargetX(), view.GetTargetZ());
    pText->SetPositionZ(4.0f);
    pDoc->AddElement(pText, true);
    // Emptied so that the count of 1 below comes from the click.
    pDoc->ClearSelection();
    pWidget->update();
    QTest::qWait(200);

    const QPoint centre(pWidget->width() / 2, pWidget->height() / 2);
    QTest::mouseClick(pWidget, Qt::LeftButton, {}, centre);
    // Events keep running for up to 5 s, so a pick finished by a later event still counts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetHitObject() != nullptr; }, 5000));
    EXPECT_EQ(view.GetHitObject(), pText);
    ASSERT_EQ(pDoc->GetSelectionCount(), 1);
    EXPECT_EQ(pDoc->GetFirstSelected(), pText);
}
