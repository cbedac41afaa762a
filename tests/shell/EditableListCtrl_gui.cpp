#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "shell/EditableListCtrl.h"
#include "shell/WorkInfoDialog.h"
#include "tests/support/TestApplication.h"
#include "views/qt/ModelGLWidget.h"
#include "workers/GLInstructionListMan.h"

#include <QApplication>
#include <QScrollBar>
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

namespace
{
// The middle of a cell on the list's viewport.
QPoint CellPoint(CEditableListCtrl& list, QTreeWidgetItem* pItem, int nColumn)
{
    const QRect row = list.visualItemRect(pItem);
    return QPoint(list.columnViewportPosition(nColumn) + list.columnWidth(nColumn) / 2,
                  row.center().y());
}

void Click(CEditableListCtrl& list, QTreeWidgetItem* pItem, int nColumn)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      CellPoint(list, pItem, nColumn));
    QTest::qWait(20); // the posted command runs
}
} // namespace

// Cells of editable columns of the selected row are edited in place: Enter stores, Esc keeps the
// cell, a click on another row stores first; other columns never start an edit.
TEST(CEditableListCtrl, EditsOnlyEditableCellsOfTheSelectedRow)
{
    AppWithGlFormat();
    CEditableListCtrl list;
    list.InsertColumn(0, QString::fromUtf8("商品号码"), 90);
    list.InsertColumn(1, QString::fromUtf8("扩展信息"), 90, true);
    list.InsertColumn(2, QString::fromUtf8("数量"), 60, true);
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.headerItem()->text(1), QString::fromUtf8("扩展信息"));
    auto* pFirst = new QTreeWidgetItem(&list, QStringList{"P1", "a", "1"});
    auto* pSecond = new QTreeWidgetItem(&list, QStringList{"P2", "b", "2"});
    list.PrepareEdit();
    list.resize(300, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    // A click on an unselected row only selects it.
    Click(list, pFirst, 1);
    EXPECT_FALSE(list.IsEditing());
    ASSERT_EQ(list.currentItem(), pFirst);
    // Not editable: no edit.
    Click(list, pFirst, 0);
    EXPECT_FALSE(list.IsEditing());

    // Only a left click starts an edit: the right and middle buttons leave the row as it is.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton})
    {
        QTest::mouseClick(list.viewport(), button, Qt::NoModifier, CellPoint(list, pFirst, 1));
        QTest::qWait(20);
        EXPECT_FALSE(list.IsEditing()) << button;
    }

    Click(list, pFirst, 1);
    ASSERT_TRUE(list.IsEditing());
    EXPECT_TRUE(list.GetEdit()->isVisible());
    EXPECT_EQ(list.GetEdit()->text(), "a");
    EXPECT_EQ(list.GetEdit()->selectedText(), "a");
    QTest::keyClicks(list.GetEdit(), "zz");
    QTest::keyClick(list.GetEdit(), Qt::Key_Escape);
    QTest::qWait(20);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_FALSE(list.GetEdit()->isVisible());
    EXPECT_EQ(pFirst->text(1), "a") << "Esc keeps the cell";

    Click(list, pFirst, 2);
    ASSERT_TRUE(list.IsEditing());
    QTest::keyClick(list.GetEdit(), Qt::Key_Tab); // swallowed: the edit keeps the focus
    QTest::keyClicks(list.GetEdit(), "7");
    QTest::keyClick(list.GetEdit(), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(pFirst->text(2), "7") << "Enter stores";

    // Editing, then a click on another row: the text is stored first. A middle click there
    // leaves the edit open.
    Click(list, pFirst, 1);
    ASSERT_TRUE(list.IsEditing());
    QTest::mouseClick(list.GetEdit(), Qt::MiddleButton, Qt::NoModifier,
                      QPoint(5, list.GetEdit()->height() + 10));
    QTest::qWait(20);
    ASSERT_TRUE(list.IsEditing());
    list.GetEdit()->setText("new");
    // The edit holds the mouse: a click below it, on the other row, reaches the edit first.
    QTest::mouseClick(list.GetEdit(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, list.GetEdit()->height() + 10));
    QTest::qWait(20);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(pFirst->text(1), "new");
    EXPECT_EQ(pSecond->text(1), "b");

    // A left click on the edit's own frame or margin lies outside its text: it stores as well;
    // one on the text goes on editing.
    Click(list, pFirst, 1);
    ASSERT_TRUE(list.IsEditing());
    list.GetEdit()->setText("rim");
    const int nMiddle = list.GetEdit()->height() / 2;
    QTest::mouseClick(list.GetEdit(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(list.GetEdit()->width() / 2, nMiddle));
    QTest::qWait(20);
    ASSERT_TRUE(list.IsEditing());
    QTest::mouseClick(list.GetEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(1, nMiddle));
    QTest::qWait(20);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(pFirst->text(1), "rim");

    // A click that reaches the list itself while a cell is edited, on the other row, ends the
    // edit with the typed text and does nothing more: the row stays unselected.
    Click(list, pFirst, 2);
    ASSERT_TRUE(list.IsEditing());
    list.GetEdit()->setText("9");
    Click(list, pSecond, 2);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(pFirst->text(2), "9");
    EXPECT_EQ(list.currentItem(), pFirst);
    EXPECT_FALSE(pSecond->isSelected());
    EXPECT_FALSE(list.OnCommand(1027));
}

// In a list scrolled sideways the edit lies over the cell that was clicked, so what is typed is
// seen where it will be stored.
TEST(CEditableListCtrl, AnEditInAListScrolledSidewaysLiesOverItsCell)
{
    AppWithGlFormat();
    CEditableListCtrl list;
    list.InsertColumn(0, "code", 200);
    list.InsertColumn(1, "key", 200);
    list.InsertColumn(2, "quantity", 200, true);
    auto* pItem = new QTreeWidgetItem(&list, QStringList{"P1", "a", "1"});
    list.PrepareEdit();
    list.resize(300, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
    QTest::qWait(20);
    const int nScrolled = list.horizontalScrollBar()->value();
    ASSERT_GT(nScrolled, 0);
    const QPoint pt = CellPoint(list, pItem, 2);
    ASSERT_TRUE(list.viewport()->rect().contains(pt));
    Click(list, pItem, 2); // selects the row
    Click(list, pItem, 2);
    ASSERT_TRUE(list.IsEditing());
    EXPECT_TRUE(list.GetEditRect().contains(pt));
    EXPECT_EQ(list.GetEdit()->geometry().left(), 400 - nScrolled);
    EXPECT_EQ(list.GetEdit()->geometry().width(), 200);
}

// Marking a column beyond the flags grows them; the new ones are not editable.
TEST(CEditableListCtrl, MarkingAColumnBeyondTheFlagsGrowsThem)
{
    AppWithGlFormat();
    CEditableListCtrl list;
    for (int i = 0; i < 3; ++i)
        list.InsertColumn(i, QString::number(i), 40);
    EXPECT_EQ(list.GetEditableFlagCount(), 3u);
    list.SetColumnEditable(10, true);
    EXPECT_EQ(list.GetEditableFlagCount(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(list.IsColumnEditable(i), i == 10) << i;
    // A column inserted before an editable one moves its flag with it.
    list.InsertColumn(0, "x", 40, true);
    EXPECT_TRUE(list.IsColumnEditable(0));
    EXPECT_TRUE(list.IsColumnEditable(11));
    EXPECT_FALSE(list.IsColumnEditable(10));
}

// The location dialog shows the worker's job data read-only and takes the typed location on OK.
TEST(CLocationInputDialog, ShowsTheJobDataAndTakesTheTypedLocation)
{
    AppWithGlFormat();
    CLocationInputDialog dialog;
    dialog.m_strLocation = "A-01";
    dialog.m_strEmployeeCode = "E7";
    dialog.m_strProductInfo = "P1 P2";
    dialog.ShowValues();
    EXPECT_EQ(dialog.GetEdit(CLocationInputDialog::IDC_EMPLOYEE)->text(), "E7");
    EXPECT_TRUE(dialog.GetEdit(CLocationInputDialog::IDC_PRODUCT)->isReadOnly());
    EXPECT_FALSE(dialog.GetEdit(CLocationInputDialog::IDC_LOCATION)->isReadOnly());
    dialog.GetEdit(CLocationInputDialog::IDC_LOCATION)->setText("B-02");
    dialog.reject();
    EXPECT_EQ(dialog.m_strLocation, "A-01") << "Cancel keeps it";
    dialog.accept();
    EXPECT_EQ(dialog.m_strLocation, "B-02");
}

// A worker's EDIT_LOCATION line asks in this dialog, showing the worker's job data and the
// pallet's products; the code typed there becomes the pallet's location.
TEST(CLocationInputDialog, AWorkersEditLocationLineAsksInIt)
{
    AppWithGlFormat();
    CQoremuDoc doc;
    doc.SetBatchRun(1);
    auto* pWorker = new CGLInstructionListMan;
    pWorker->m_strName = "MAN";
    pWorker->m_pDocument = &doc;
    doc.AddElement(pWorker, true);
    pWorker->SetForm(0);
    pWorker->ResetForRun();
    pWorker->SetEmployeeCode("E7");
    auto* pPallet = new CGLPalletOfBara(0, 0, 0, "PB", 90, &doc, nullptr);
    pPallet->SetDocument(&doc);
    doc.AddElement(pPallet, true);
    pPallet->SetLocationCode("01010101");
    pWorker->GetWorkList().push_back(pPallet);
    pPallet->SetParentDevice(pWorker);
    // A carton without a product code still takes its place among the pallet's products.
    for (const char* pszProduct : {"", "B"})
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
        ASSERT_NE(pCarton, nullptr);
        pCarton->SetProductCode(pszProduct);
        ASSERT_EQ(pPallet->AddBox(pCarton), 1);
    }
    pWorker->GetVariables().SetString("@NL", "01010101");
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand("EDIT_LOCATION");
    FindCommandSignature("EDIT_LOCATION")->BindArgsToMessage(*pLine, {"@NL", "@DEV", "@LOC"});
    pWorker->ReceiveTransportInstruction(std::move(pLine));

    CLocationInputDialog::Install();
    std::string strShownLocation, strShownEmployee, strShownProducts;
    QTimer::singleShot(
        0,
        [&]
        {
            auto* pDialog = dynamic_cast<CLocationInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(pDialog, nullptr);
            QLineEdit* pEdit = pDialog->GetEdit(CLocationInputDialog::IDC_LOCATION);
            strShownLocation = pEdit->text().toStdString();
            strShownEmployee =
                pDialog->GetEdit(CLocationInputDialog::IDC_EMPLOYEE)->text().toStdString();
            strShownProducts =
                pDialog->GetEdit(CLocationInputDialog::IDC_PRODUCT)->text().toStdString();
            pEdit->setText("05060708");
            pDialog->accept();
        });
    pWorker->TransferStep(0.1f, 0, nullptr);
    CGLInstructionListMan::SetLocationInputHandler(nullptr);
    EXPECT_EQ(strShownLocation, "01010101");
    EXPECT_EQ(strShownEmployee, "E7");
    EXPECT_EQ(strShownProducts, " B") << "the product texts joined by single blanks";
    EXPECT_EQ(pPallet->GetLocationCode(), "05060708");
    EXPECT_EQ(pWorker->GetVariables().GetString("@DEV"), "STOCK05");
    EXPECT_EQ(pWorker->GetVariables().GetString("@LOC"), "06-07-08");
}

// The work information page lists its cartons in such a list: all but the product code editable.
TEST(CEditableListCtrl, TheWorkInformationPageEditsAllButTheProductCode)
{
    AppWithGlFormat();
    CWorkInfoDialog page;
    auto* pList = dynamic_cast<CEditableListCtrl*>(page.GetList());
    ASSERT_NE(pList, nullptr);
    EXPECT_FALSE(pList->IsColumnEditable(0));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(pList->IsColumnEditable(i)) << i;
    EXPECT_NE(pList->GetEdit(), nullptr);
}
