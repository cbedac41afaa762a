/*
 * Drives the 3D text dialog through its real widgets and checks what reaches the board object.
 * Each test builds a dialog from a CGL3DText, edits it, then closes it. After accept, the lines
 * are read from the dialog or ApplyTo copies the values to the board; the cancel test never calls
 * ApplyTo and expects the board unchanged.
 */
#include "elements/GL3DText.h"
#include "shell/Text3DDialog.h"
#include "tests/support/TestApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Clicks a colour swatch and answers the colour chooser it opens with the colour.
void ChooseThroughSwatch(CText3DDialog& dlg, int nId, const QColor& colour)
{
    // Queued before the click, because the click returns only after the modal chooser closes; the
    // chooser's own event loop fires this timer.
    QTimer::singleShot(0,
                       [colour]
                       {
                           auto* pChooser =
                               qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                           ASSERT_NE(pChooser, nullptr);
                           pChooser->setCurrentColor(colour);
                           pChooser->accept();
                       });
    dlg.GetButton(nId)->click();
}
} // namespace

TEST(Text3DDialog, LinesComeBackWholeOnePerLine)
{
    App();
    const std::string strLong(300, 'x');
    struct SCase
    {
        QString strEdit;
        std::vector<std::string> lines;
    };
    // Empty text gives no lines at all, while a trailing newline gives an extra empty line. The
    // 300-character line must come back uncut.
    for (const SCase& c :
         {SCase{"A\nB\nC", {"A", "B", "C"}}, SCase{"", {}},
          SCase{QString::fromStdString(strLong), {strLong}}, SCase{"A\n", {"A", ""}}})
    {
        CGL3DText text;
        CText3DDialog dlg(text);
        dlg.GetLinesEdit()->setPlainText(c.strEdit);
        dlg.accept();
        EXPECT_EQ(dlg.GetLines(), c.lines);
    }
}

TEST(Text3DDialog, OpensWithTheBoardsValuesAndWritesThemBackOnOk)
{
    App();
    CGL3DText text;
    text.SetLines({"one", "two"}, 2);
    text.SetColor1(0.5f, 0.0f, 1.0f);
    CText3DDialog dlg(text);
    EXPECT_EQ(dlg.GetLinesEdit()->toPlainText(), "one\ntwo");
    EXPECT_TRUE(dlg.GetButton(CText3DDialog::IDC_RIGHT)->isChecked());
    EXPECT_TRUE(dlg.GetButton(CText3DDialog::IDC_FACING)->isChecked());
    // Red is in the lowest byte and blue in the third. 0.5 * 255 = 127.5 is cut to 127, not
    // rounded to 128.
    EXPECT_EQ(dlg.GetColorValue(1), 127u | 0u << 8 | 255u << 16);

    dlg.GetButton(CText3DDialog::IDC_LEFT)->click();
    dlg.GetButton(CText3DDialog::IDC_FIXED)->click();
    dlg.GetButton(CText3DDialog::IDC_BOARD)->click();
    dlg.GetLinesEdit()->setPlainText("hh:mm");
    ChooseThroughSwatch(dlg, CText3DDialog::IDC_COLOR2, QColor(255, 0, 51));
    dlg.accept();
    dlg.ApplyTo(text);
    EXPECT_EQ(text.GetLines(), std::vector<std::string>{"hh:mm"});
    EXPECT_EQ(text.GetAlignment(), 0);
    EXPECT_EQ(text.GetForm(), 0);
    EXPECT_EQ(text.IsBoardVisible(), 0);
    EXPECT_EQ(text.GetDisplayKind(), CGL3DText::SHOW_CLOCK) << "the lines are read again";
    // Colour 1 was not edited, yet it returns as 127/255, about 0.498, instead of 0.5, since it
    // passed through a byte.
    EXPECT_FLOAT_EQ(text.GetColor1R(), 127 * 0.003921569f);
    EXPECT_FLOAT_EQ(text.GetColor2R(), 1.0f);
    EXPECT_FLOAT_EQ(text.GetColor2B(), 51 * 0.003921569f);
}

TEST(Text3DDialog, CancelAfterChoosingColoursLeavesTheBoard)
{
    App();
    CGL3DText text;
    const float fRed = text.GetColor1R();
    CText3DDialog dlg(text);
    ChooseThroughSwatch(dlg, CText3DDialog::IDC_COLOR1, QColor(200, 10, 10));
    EXPECT_EQ(dlg.GetColorValue(1), 200u | 10u << 8 | 10u << 16) << "the swatch takes it at once";
    // Must be queued first, as exec blocks until the dialog closes.
    QTimer::singleShot(0, &dlg, &QDialog::reject);
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_FLOAT_EQ(text.GetColor1R(), fRed);
    EXPECT_EQ(text.GetLines(), std::vector<std::string>{"字符串"});
}
