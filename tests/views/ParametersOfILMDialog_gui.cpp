/*
 * Drives the variables window of an instruction list worker through two routes: a TRACE line run
 * by the worker's command table, and document command 33943 acting on the selected worker. Both
 * tests install the dialog first, trigger it, then fetch the window back from the worker and
 * compare its list rows as text. The window factory is static state shared by the tests, so each
 * one clears it at the end.
 */
#include "data/PickingRecords.h"
#include "document/QoremuDoc.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "platform/ObList.h"
#include "tests/support/TestApplication.h"
#include "views/qt/ParametersOfILMDialog.h"
#include "workers/GLInstructionListMan.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Keeps the rows in display order, so comparing the result checks sorting as well as content; an
// empty list gives an empty result.
QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}
} // namespace

TEST(ParametersOfILMDialog, TraceShowsOneWindowWithTheSortedVariables)
{
    App();
    CParametersOfILMDlg::Install();
    CQoremuDoc doc;
    CGLInstructionListMan worker;
    worker.m_strName = "ILM_1";
    worker.m_pDocument = &doc;
    CParametersOfILM& vars = worker.GetVariables();
    vars.SetString("%Total", "7");
    vars.SetString("@b", "2");
    vars.SetString("@a", "1");
    // Plain character order would put "@B" before "@a"; the expected rows have @a, @b, @B.
    vars.SetString("@B", "3"); // alphabetical, letter case aside
    auto* pInfos = new CObList;
    pInfos->AddTail(new CPickingInfo);
    vars.SetList("@picks", pInfos);
    // An empty CObList gets no row below, whereas the equally empty CStringList is listed as an
    // object.
    vars.SetList("@empty", new CObList);
    vars.SetList("@texts", new CStringList);

    CInstructionCommandTable table(worker);
    CMessage trace;
    trace.SetCommand("TRACE");
    ASSERT_TRUE(table.ExecuteLine(trace));
    // The cast gives null for a missing window and for one of another type, so the assertion after
    // it covers both.
    auto* pDialog = dynamic_cast<CParametersOfILMDlg*>(worker.GetVariablesWindow());
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
    EXPECT_EQ(pDialog->windowTitle(), "Parameters of InstructionListMan");
    const QListWidget* pList = pDialog->findChild<QListWidget*>("1454");
    ASSERT_EQ(pList, pDialog->GetList());
    EXPECT_EQ(Lines(*pList), (QStringList{" *** parameters at Global ***",
                                          " *** parameters at ILM_1 ***", "%Total == 7", "@a == 1",
                                          "@b == 2", "@B == 3", "@picks == (list of CPickingInfo)",
                                          "@texts == (object of CStringList)"}));

    // pList is not fetched again: the reused window must refill the same list widget.
    vars.SetString("@a", "changed");
    ASSERT_TRUE(table.ExecuteLine(trace));
    EXPECT_EQ(worker.GetVariablesWindow(), pDialog) << "a second TRACE reuses the window";
    EXPECT_TRUE(Lines(*pList).contains("@a == changed"));

    // No TRACE follows this change, so the new value can reach the list only through button 1151.
    vars.SetString("@b", "refreshed");
    QTest::mouseClick(pDialog->findChild<QPushButton*>("1151"), Qt::LeftButton);
    EXPECT_TRUE(Lines(*pList).contains("@b == refreshed"));
    QTest::mouseClick(pDialog->findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_FALSE(pDialog->isVisible());
    CGLInstructionListMan::SetVariablesWindowFactory(nullptr);
}

TEST(ParametersOfILMDialog, Command33943ShowsTheSelectedWorkersVariables)
{
    App();
    CParametersOfILMDlg::Install();
    CQoremuDoc doc;
    auto* pWorker = new CGLInstructionListMan;
    pWorker->m_strName = "ILM_7";
    pWorker->m_pDocument = &doc;
    doc.AddElement(pWorker, true);
    pWorker->GetVariables().SetString("@count", "3");

    // The command reports success even with no selection, so the null window is what shows that
    // nothing opened.
    ASSERT_TRUE(doc.OnCreationCommand(33943)) << "nothing selected: nothing shown";
    EXPECT_EQ(pWorker->GetVariablesWindow(), nullptr);
    doc.SelectElement(pWorker);
    ASSERT_TRUE(doc.OnCreationCommand(33943));
    auto* pDialog = dynamic_cast<CParametersOfILMDlg*>(pWorker->GetVariablesWindow());
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
    EXPECT_EQ(Lines(*pDialog->GetList()),
              (QStringList{" *** parameters at Global ***", " *** parameters at ILM_7 ***",
                           "@count == 3"}));
    CGLInstructionListMan::SetVariablesWindowFactory(nullptr);
}
