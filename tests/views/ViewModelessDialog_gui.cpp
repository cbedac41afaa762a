/*
 * Checks how a modeless dialog ends: on OK it exchanges its data and then posts a notice to its
 * owner, on Cancel it posts the notice alone. The window stays open until the event loop delivers
 * that notice and the owner closes it. The first two tests use a dialog and an owner that write to
 * one shared log, so the order of exchange and notices can be compared as a list. The last test
 * repeats the closing with the dialog that the real view widget owns.
 */
#include "document/QoremuDoc.h"
#include "tests/support/TestApplication.h"
#include "views/qt/ModelGLWidget.h"
#include "views/qt/ViewModelessDialog.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Records what happens in order: the data exchange and the notices the owner gets.
struct SLog
{
    std::vector<std::string> events;
};

class CLoggingDialog : public CViewModelessDialog
{
public:
    CLoggingDialog(QObject* pOwner, SLog& log) : CViewModelessDialog(pOwner), m_Log(log) {}
    bool UpdateData(bool bSave) override
    {
        // No expected list contains "fill", so a call with false on showing the dialog would fail
        // the tests.
        m_Log.events.push_back(bSave ? "exchange" : "fill");
        return true;
    }

private:
    SLog& m_Log;
};

// An owner as the view is: it closes the dialog for every notice.
class COwner : public QWidget
{
public:
    explicit COwner(SLog& log) : m_Log(log) {}
    // Must be set before events are processed, because the notice handler dereferences it
    // unchecked.
    CViewModelessDialog* m_pDialog = nullptr;

protected:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != CViewModelessDialog::CNotice::Type())
            return QWidget::event(pEvent);
        m_Log.events.push_back(
            "notice " +
            std::to_string(static_cast<CViewModelessDialog::CNotice*>(pEvent)->GetCode()));
        CViewModelessDialog::CloseForNotice(*m_pDialog);
        return true;
    }

private:
    SLog& m_Log;
};
} // namespace

TEST(ViewModelessDialog, OkAndCancelNotifyTheOwnerWhichClosesTheWindow)
{
    App();
    SLog log;
    // The log outlives the owner and the dialog, which both hold a reference to it, and the dialog
    // is destroyed first.
    COwner owner(log);
    CLoggingDialog dialog(&owner, log);
    owner.m_pDialog = &dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "the notice is posted, not sent";
    EXPECT_EQ(log.events, (std::vector<std::string>{"exchange"}));
    // The first notice is still queued here, so a single processEvents call delivers two, after
    // both exchanges.
    dialog.accept();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"exchange", "exchange", "notice 1", "notice 1"}))
        << "a second notice meets a closed window and changes nothing";

    log.events.clear();
    dialog.show();
    dialog.reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(log.events, (std::vector<std::string>{"notice 2"})) << "no data exchange";
    EXPECT_EQ(static_cast<int>(CViewModelessDialog::CNotice::Type()), 1034);
}

TEST(ViewModelessDialog, WithoutAnOwnerTheDialogEndsItself)
{
    App();
    SLog log;
    CLoggingDialog dialog(nullptr, log);
    dialog.show();
    // With no owner to wait for, the result and the hidden window are there without processing
    // events.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    dialog.reject();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(log.events, (std::vector<std::string>{"exchange"}));
}

TEST(ViewModelessDialog, TheViewOwnsOneAndClosesItsWindowForEitherCode)
{
    App();
    CQoremuDoc doc;
    auto* pWidget = new CModelGLWidget(&doc);
    CViewModelessDialog& dialog = pWidget->GetModelessDialog();
    EXPECT_EQ(dialog.GetOwner(), pWidget);
    EXPECT_FALSE(dialog.isVisible()) << "nothing opens it";
    for (const bool bOk : {true, false})
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (bOk)
            dialog.accept();
        else
            dialog.reject();
        EXPECT_TRUE(dialog.isVisible()) << "open until the view has the notice";
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog.isVisible()) << (bOk ? "OK" : "Cancel");
        EXPECT_EQ(&pWidget->GetModelessDialog(), &dialog) << "the view keeps the dialog";
    }
    // After the delete the reference dangles; a QPointer turns null when its object is destroyed,
    // so it can still be asked.
    const QPointer<CViewModelessDialog> pGuard(&dialog);
    delete pWidget;
    EXPECT_TRUE(pGuard.isNull()) << "deleted with the view";
}
