#include "shell/TimingDialogBar.h"
#include "shell/ViewClipboardHelper.h"
#include "tests/support/TestApplication.h"
#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The clipboard commands reach an edit control of a dialog bar, and nothing else.
TEST(CViewClipboardHelper, ActsOnlyOnAFocusedDialogBarControl)
{
    AppWithGlFormat();
    QWidget window;
    auto* pBar = new CTimingDialogBar(&window);
    ASSERT_TRUE(pBar->Create());
    auto* pOutside = new QLineEdit("outside", &window);
    auto* pLayout = new QVBoxLayout(&window);
    pLayout->addWidget(pBar);
    pLayout->addWidget(pOutside);
    auto* pStep = qobject_cast<QLineEdit*>(pBar->GetControl(1059));
    ASSERT_NE(pStep, nullptr);
    QClipboard* pClipboard = QGuiApplication::clipboard();

    EXPECT_EQ(CViewClipboardHelper::FindFocusedBarControl(pBar), nullptr); // the bar itself
    EXPECT_EQ(CViewClipboardHelper::FindFocusedBarControl(nullptr), nullptr);
    CViewClipboardHelper outside(pOutside);
    EXPECT_FALSE(outside.HasBarControl());
    EXPECT_FALSE(outside.IsEnabled(57634));
    pClipboard->setText("keep");
    pOutside->selectAll();
    EXPECT_TRUE(outside.Run(57635)); // the command is taken, and does nothing
    EXPECT_EQ(pOutside->text(), "outside");
    EXPECT_EQ(pClipboard->text(), "keep");
    EXPECT_FALSE(outside.IsEnabled(57637)); // text alone is not enough without a bar control

    CViewClipboardHelper bar(pStep);
    ASSERT_TRUE(bar.HasBarControl());
    EXPECT_TRUE(bar.IsEnabled(57634));
    EXPECT_TRUE(bar.IsEnabled(57637));
    EXPECT_FALSE(bar.Run(32772)); // not a clipboard command
    pStep->selectAll();
    EXPECT_TRUE(bar.Run(57634));
    EXPECT_EQ(pClipboard->text(), pStep->text());
    pClipboard->setText("0.25");
    pStep->selectAll();
    EXPECT_TRUE(bar.Run(57637));
    EXPECT_EQ(pStep->text(), "0.25");
    pStep->selectAll();
    EXPECT_TRUE(bar.Run(57635));
    EXPECT_EQ(pStep->text(), "");
    EXPECT_EQ(pClipboard->text(), "0.25");

    // The views' own format enables paste wherever the focus is.
    auto* pData = new QMimeData;
    pData->setData("application/x-emulater_clip", QByteArray("x"));
    pClipboard->setMimeData(pData);
    EXPECT_TRUE(outside.IsEnabled(57637));
}
