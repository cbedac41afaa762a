#include "shell/MainFrame.h"
#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QImage>
#include <QSurfaceFormat>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
QApplication& App()
{
    static int nArgc = 1;
    static char szName[] = "qoremu_test";
    static char* aArgv[] = {szName, nullptr};
    static QApplication* pApp = [] {
        QSurfaceFormat::setDefaultFormat(CModelGLWidget::DefaultFormat());
        return new QApplication(nArgc, aArgv);
    }();
    return *pApp;
}
} // namespace

TEST(CMainFrame, ShowsTitledWindowWhoseViewClearsToBackground)
{
    App();
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.windowTitle(), "Qoremu");

    CModelGLWidget* pView = frame.GetModelWidget();
    pView->SetBackground(1.0f, 0.5f, 0.0f);
    const QImage image = pView->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_EQ(centre.red(), 255);
    EXPECT_NEAR(centre.green(), 128, 1);
    EXPECT_EQ(centre.blue(), 0);
}
