// The viewpoint time editor window opened by command 33271 of a view in its widget.
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "tests/support/TestApplication.h"
#include "views/QoremuView.h"
#include "views/qt/ModelGLWidget.h"
#include "views/qt/ViewPointTimeDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
void Click(CViewPointTimeDialog& dialog, int nId)
{
    auto* pButton = qobject_cast<QPushButton*>(dialog.GetControl(nId));
    ASSERT_NE(pButton, nullptr);
    QTest::mouseClick(pButton, Qt::LeftButton);
}
} // namespace

TEST(ViewPointTimeDialog, PagesOfTheViewsScheduleAndClosingWithChangesAsks)
{
    App();
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    {
        CModelGLWidget widget(&doc);
        CQoremuView& view = widget.GetView();
        for (int i = 0; i < 7; ++i)
            view.AddViewPointNow();
        ASSERT_TRUE(view.OnCommand(33271));
        CViewPointTimeDialog* pDialog = widget.GetViewPointDialog();
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
        auto* pPage = qobject_cast<QLabel*>(pDialog->GetControl(CViewPointTimeDialog::IDC_PAGE));
        EXPECT_EQ(pPage->text(), QStringLiteral("1/2"));
        EXPECT_FALSE(pDialog->GetControl(CViewPointTimeDialog::IDC_PREVIOUS)->isEnabled());

        Click(*pDialog, CViewPointTimeDialog::IDC_NEXT);
        EXPECT_EQ(pPage->text(), QStringLiteral("2/2"));
        EXPECT_TRUE(pDialog->GetControl(CViewPointTimeDialog::kFirst[0])->isEnabled());
        for (int i = 1; i < 6; ++i)
            EXPECT_FALSE(pDialog->GetControl(CViewPointTimeDialog::kFirst[i])->isEnabled());

        // Unchanged, the window closes without a question.
        pDialog->close();
        EXPECT_FALSE(pDialog->isVisible());
        EXPECT_EQ(recorder.GetCount(), 0u);

        // Deleting a viewpoint and closing asks; Cancel keeps the window, No closes it and
        // leaves the view's list alone.
        ASSERT_TRUE(view.OnCommand(33271));
        Click(*pDialog, CViewPointTimeDialog::kDelete[0]);
        recorder.QueueAnswer(IDCANCEL);
        pDialog->close();
        EXPECT_TRUE(pDialog->isVisible());
        recorder.QueueAnswer(IDNO);
        pDialog->close();
        EXPECT_FALSE(pDialog->isVisible());
        EXPECT_EQ(recorder.GetCount(), 2u);
        EXPECT_EQ(view.GetViewPoints().size(), 7u);

        // OK hands the working list to the view.
        ASSERT_TRUE(view.OnCommand(33271));
        Click(*pDialog, CViewPointTimeDialog::kDelete[0]);
        Click(*pDialog, 1);
        EXPECT_FALSE(pDialog->isVisible());
        EXPECT_EQ(view.GetViewPoints().size(), 6u);
    }
    doc.CloseDocument();
}

TEST(ViewPointTimeDialog, EscapeAsksAsClosingDoesAndEnterConfirmsTheList)
{
    App();
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    {
        CModelGLWidget widget(&doc);
        CQoremuView& view = widget.GetView();
        for (int i = 0; i < 3; ++i)
            view.AddViewPointNow();
        ASSERT_TRUE(view.OnCommand(33271));
        CViewPointTimeDialog* pDialog = widget.GetViewPointDialog();
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
        auto* pFirst = pDialog->GetControl(CViewPointTimeDialog::kFirst[0]);

        // Unchanged, Esc closes without a question.
        pFirst->setFocus();
        QTest::keyClick(pFirst, Qt::Key_Escape);
        EXPECT_FALSE(pDialog->isVisible());
        EXPECT_EQ(recorder.GetCount(), 0u);

        // Changed, Esc asks "更新视点清单？"; Cancel keeps the window open.
        ASSERT_TRUE(view.OnCommand(33271));
        Click(*pDialog, CViewPointTimeDialog::kDelete[0]);
        recorder.QueueAnswer(IDCANCEL);
        pFirst->setFocus();
        QTest::keyClick(pFirst, Qt::Key_Escape);
        EXPECT_TRUE(pDialog->isVisible());
        ASSERT_EQ(recorder.GetCount(), 1u);
        EXPECT_TRUE(recorder.Contains("更新视点清单？"));
        EXPECT_EQ(view.GetViewPoints().size(), 3u);

        // Enter in a time field is OK: the working list goes to the view.
        QTest::keyClick(pFirst, Qt::Key_Return);
        EXPECT_FALSE(pDialog->isVisible());
        EXPECT_EQ(view.GetViewPoints().size(), 2u);
        EXPECT_EQ(recorder.GetCount(), 1u);

        // The Cancel button asks as well, and Yes hands the list over as OK does.
        ASSERT_TRUE(view.OnCommand(33271));
        Click(*pDialog, CViewPointTimeDialog::kDelete[0]);
        recorder.QueueAnswer(IDYES);
        Click(*pDialog, 2);
        EXPECT_FALSE(pDialog->isVisible());
        EXPECT_EQ(recorder.GetCount(), 2u);
        EXPECT_EQ(view.GetViewPoints().size(), 1u);
    }
    doc.CloseDocument();
}

TEST(ViewPointTimeDialog, TypedTimesAreReadInEveryFormTheProgramReadsDateTimesIn)
{
    App();
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    doc.SetStartDate(CDateTime(2007, 2, 2, 8, 0, 0));
    struct
    {
        const char* pszTyped;
        const char* pszStart; // empty: refused with the start's format message
    } const aCases[] = {
        {"08:00:10", "02/02/2007 08:00:10"},
        {"08:05", "02/02/2007 08:05:00"}, // no seconds
        {"02/03/2007 09:00:00", "02/03/2007 09:00:00"},
        {"2007/02/03 09:00:30", "02/03/2007 09:00:30"}, // year first
        {"02/03/2007", "02/03/2007 00:00:00"},          // a date alone is its midnight
        {"25:00:00", ""},
        {"tomorrow", ""},
    };
    {
        CModelGLWidget widget(&doc);
        CQoremuView& view = widget.GetView();
        view.AddViewPointNow();
        for (const auto& c : aCases)
        {
            SCOPED_TRACE(c.pszTyped);
            recorder.Clear();
            ASSERT_TRUE(view.OnCommand(33271));
            CViewPointTimeDialog* pDialog = widget.GetViewPointDialog();
            ASSERT_NE(pDialog, nullptr);
            auto* pStart =
                qobject_cast<QLineEdit*>(pDialog->GetControl(CViewPointTimeDialog::kFirst[0]));
            auto* pEnd =
                qobject_cast<QLineEdit*>(pDialog->GetControl(CViewPointTimeDialog::kSecond[0]));
            ASSERT_NE(pStart, nullptr);
            ASSERT_NE(pEnd, nullptr);
            pStart->setText(QString::fromUtf8(c.pszTyped));
            pEnd->clear(); // the newest viewpoint may hold to the end
            Click(*pDialog, 1);
            if (*c.pszStart == '\0')
            {
                EXPECT_TRUE(pDialog->isVisible());
                EXPECT_TRUE(recorder.Contains("No 1 的开始时间的格式上有错误。"));
                EXPECT_EQ(view.GetViewPoints().size(), 1u);
                continue; // the next command fills the window again
            }
            EXPECT_FALSE(pDialog->isVisible());
            EXPECT_EQ(recorder.GetCount(), 0u);
            ASSERT_EQ(view.GetViewPoints().size(), 1u);
            EXPECT_EQ(view.GetViewPoints().front().m_StartTime.Format("%m/%d/%Y %H:%M:%S"),
                      c.pszStart);
        }
    }
    doc.CloseDocument();
}

// A repeating schedule set up in difference mode, then one more viewpoint saved with 32889: the
// older viewpoints keep their repeat flag while the check box now shows the newest one's (off).
// Opening and closing the window asks nothing; ticking the check box and closing does.
TEST(ViewPointTimeDialog, ClosingUnchangedAsksNothingWhenOlderViewPointsKeptTheirRepeatFlag)
{
    App();
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    {
        CModelGLWidget widget(&doc);
        CQoremuView& view = widget.GetView();
        for (int i = 0; i < 3; ++i)
            view.AddViewPointNow();
        ASSERT_TRUE(view.OnCommand(33271));
        CViewPointTimeDialog* pDialog = widget.GetViewPointDialog();
        ASSERT_NE(pDialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
        auto* pRepeat =
            qobject_cast<QCheckBox*>(pDialog->GetControl(CViewPointTimeDialog::IDC_REPEAT));
        ASSERT_NE(pRepeat, nullptr);
        Click(*pDialog, CViewPointTimeDialog::IDC_MODE);
        ASSERT_TRUE(pRepeat->isEnabled());
        pRepeat->setChecked(true);
        Click(*pDialog, 1);
        ASSERT_FALSE(pDialog->isVisible());
        ASSERT_EQ(view.GetViewPoints().front().m_nRepeat, 1);
        ASSERT_TRUE(view.OnCommand(32889));
        ASSERT_EQ(view.GetViewPoints().size(), 4u);

        ASSERT_TRUE(view.OnCommand(33271));
        EXPECT_FALSE(pRepeat->isChecked());
        pDialog->close();
        EXPECT_FALSE(pDialog->isVisible());
        EXPECT_EQ(recorder.GetCount(), 0u);

        // In difference mode the tick is a change of the newest viewpoint: closing asks, and No
        // leaves the view's schedule as it was.
        ASSERT_TRUE(view.OnCommand(33271));
        Click(*pDialog, CViewPointTimeDialog::IDC_MODE);
        pRepeat->setChecked(true);
        recorder.QueueAnswer(IDNO);
        pDialog->close();
        EXPECT_FALSE(pDialog->isVisible());
        EXPECT_TRUE(recorder.Contains("更新视点清单？"));
        EXPECT_EQ(view.GetViewPoints().front().m_nRepeat, 0);
    }
    doc.CloseDocument();
}
