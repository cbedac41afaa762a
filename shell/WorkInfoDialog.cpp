/*
 * Builds a page with a four-column list and a total below it, both filled from one list of loads.
 * The constructor only makes the widgets; the first show event calls FillList, which takes its
 * loads from GetLoadList and makes one row per carton. A click on a header section marks each row
 * with its present position and then sorts the rows through CByteOrderItem's comparison. The sort
 * direction is static, so pages share it.
 */
#include "shell/WorkInfoDialog.h"

#include "devices/loads/BoxOfCarton.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "shell/EditableListCtrl.h"

#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/Safeguards.h"

bool CWorkInfoDialog::s_bDescending = true; // the first click sorts ascending

namespace
{
// Rows compare their texts of the sort column as plain code-page bytes, without locale or case
// folding.
class CByteOrderItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Quantities are compared as text too, so 100 comes before 20. An item outside a tree has no
    // sort column and compares column 0.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int nColumn = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
        return CodePageLess(text(nColumn).toStdString(), other.text(nColumn).toStdString());
    }
};
} // namespace

CWorkInfoDialog::CWorkInfoDialog(QWidget* pParent) : QWidget(pParent)
{
    auto* pList = new CEditableListCtrl(this);
    m_pList = pList;
    m_pList->setObjectName(QString::number(IDC_LIST));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Full-row selection, and grid lines between the cells of every row and column.
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setStyleSheet("QTreeView::item { border-right: 1px solid #c0c0c0; "
                           "border-bottom: 1px solid #c0c0c0; }");
    // The key text, quantity and location are edited in place; the product code is not.
    const unsigned anHeaders[4] = {832u, 833u, 834u, 835u};
    const int anWidths[4] = {80, 90, 50, 90};
    for (int i = 0; i < 4; ++i)
        pList->InsertColumn(i, QString::fromStdString(LoadResourceString(anHeaders[i])),
                            anWidths[i], i > 0);
    pList->PrepareEdit();
    m_pList->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    // The header reports clicks only while its sections are clickable, and OnColumnClick depends
    // on that signal.
    m_pList->header()->setSectionsClickable(true);
    connect(m_pList->header(), &QHeaderView::sectionClicked, this, &CWorkInfoDialog::OnColumnClick);
    m_pTotal = new QLabel(this);
    m_pTotal->setObjectName(QString::number(IDC_TOTAL));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList);
    pLayout->addWidget(m_pTotal);
}

const std::vector<CGLElement*>* CWorkInfoDialog::GetLoadList() const
{
    // An outside list wins even when it is empty; FillList then shows a total of 0.
    if (m_pOutsideList != nullptr)
        return m_pOutsideList;
    return m_OwnList.empty() ? nullptr : &m_OwnList;
}

void CWorkInfoDialog::FillList()
{
    m_pList->clear();
    const std::vector<CGLElement*>* pLoads = GetLoadList();
    if (pLoads != nullptr)
    {
        long long nTotal = 0;
        bool bEndless = false;
        for (CGLElement* p : *pLoads)
        {
            // Loads of other kinds get no row and do not count in the total.
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
            if (pCarton == nullptr)
                continue;
            // Giving the list as parent appends the row and hands it to the list, whose clear()
            // deletes it at the next fill.
            auto* pItem = new CByteOrderItem(m_pList);
            pItem->setText(0, QString::fromStdString(pCarton->GetProductCode()));
            pItem->setText(1, QString::fromStdString(pCarton->GetKeyText()));
            pItem->setText(2, QString::number(pCarton->GetQuantity()));
            pItem->setText(3, QString::fromStdString(pCarton->GetLocationCode()));
            pItem->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            // The row only points to its carton and does not own it, so the pointer is good just
            // as long as the carton lives.
            pItem->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(pCarton)));
            // One negative quantity makes the total endless for good.
            if (pCarton->GetQuantity() < 0)
                bEndless = true;
            else
                nTotal += pCarton->GetQuantity();
        }
        // Quantities 5, -1 and 7 show the string 12278 here; the sum of 12 is dropped.
        m_strTotal =
            bEndless ? QString::fromStdString(LoadResourceString(12278)) : QString::number(nTotal);
    }
    // Without a load list the label gets the text of the previous fill, which is empty before the
    // first one.
    m_pTotal->setText(m_strTotal);
}

void CWorkInfoDialog::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    if (m_bShown)
        return;
    // Later shows keep the rows as they stand; a list changed after the first show appears only
    // when FillList is called again.
    m_bShown = true;
    FillList();
}

QString CWorkInfoDialog::GetTotalText() const
{
    return m_pTotal->text();
}

void CWorkInfoDialog::OnColumnClick(int nColumn)
{
    // The row index goes beside the carton, not over it: a row still names its carton.
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        m_pList->topLevelItem(i)->setData(1, Qt::UserRole, i);
    // Flipped before the sort, so the member always holds the direction of the latest one.
    s_bDescending = !s_bDescending;
    m_pList->sortItems(nColumn, s_bDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}
