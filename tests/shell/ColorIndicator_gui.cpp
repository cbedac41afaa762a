#include "control/service/GLRecipeManager.h"
#include "shell/ColorIndicatorDialog.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace
{
QApplication& App()
{
    static int nArgc = 1;
    static char szName[] = "qoremu_test";
    static char* aArgv[] = {szName, nullptr};
    static QApplication* pApp = new QApplication(nArgc, aArgv);
    return *pApp;
}
} // namespace

TEST(ColorIndicator, OpensPaintsTheScaleAndWritesLimitsAndColoursBack)
{
    App();
    CQtRecipeIndicatorHost host;
    SetRecipeIndicatorHost(&host);
    {
        CGLRecipeManager manager;
        manager.SetIndicatorRect({40, 50, 400, 250});
        manager.ToggleIndicator();
        CColorIndicatorDialog* pDialog = host.FindIndicator(manager);
        ASSERT_NE(pDialog, nullptr);
        EXPECT_TRUE(pDialog->isVisible());
        EXPECT_FALSE(pDialog->isModal());
        EXPECT_EQ(pDialog->GetHighLimitBox()->value(), 120);

        // The scale runs from blue at the low limit to red at the high one.
        QApplication::processEvents();
        const QImage image = pDialog->GetScale()->grab().toImage();
        const int w = image.width(), y = image.height() / 2;
        const QColor left = image.pixelColor(w / 12 + 1, y),
                     right = image.pixelColor(w - w / 12 - 2, y);
        EXPECT_GT(left.blue(), 100);
        EXPECT_LT(left.red(), 20);
        EXPECT_GT(right.red(), 200);
        EXPECT_LT(right.blue(), 20);

        // OK takes the limits and colours; the window stays.
        pDialog->GetLowLimitBox()->setValue(10);
        pDialog->GetHighLimitBox()->setValue(90);
        pDialog->GetColourBox(1)->setValue(0.5);
        pDialog->GetColourBox(5)->setValue(0.25);
        pDialog->accept();
        EXPECT_EQ(manager.GetLowLimit(), 10);
        EXPECT_EQ(manager.GetHighLimit(), 90);
        EXPECT_EQ(manager.GetHighColour(), (std::array<float, 3>{1.0f, 0.5f, 0.0f}));
        EXPECT_EQ(manager.GetLowColour(), (std::array<float, 3>{0.1f, 0.1f, 0.25f}));
        EXPECT_TRUE(pDialog->isVisible());

        // Closing the window closes the indicator; the next opening gets a new window.
        pDialog->close();
        EXPECT_FALSE(manager.IsIndicatorShown());
        EXPECT_EQ(host.FindIndicator(manager), nullptr);
        manager.ToggleIndicator();
        EXPECT_NE(host.FindIndicator(manager), nullptr);
    } // a manager that goes takes its window along
    QApplication::processEvents();
    SetRecipeIndicatorHost(nullptr);
}
