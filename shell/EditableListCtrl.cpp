/*
 * Runs in-place cell editing for a list and a modal prompt for a storage location. A press on the
 * list, or a key or press in the edit, does no work itself: it queues a command number, and
 * OnCommand later starts or ends the edit. One line edit is reused for the cells, and a non-null
 * m_EditRect is what marks an edit as running. The prompt is separate: Ask copies the job strings
 * into a dialog, runs it, and copies the location back on OK.
 */
#include "shell/EditableListCtrl.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// ---- In-place edit ----

CInPlaceEdit::CInPlaceEdit(QWidget* pParent) : QLineEdit(pParent)
{
    setFrame(true);
    setTextMargins(2, 0, 2, 0);
}

bool CInPlaceEdit::event(QEvent* pEvent)
{
    // Keys are looked at before the widget's own handling, so Tab never leaves the edit.
    if (pEvent->type() == QEvent::KeyPress)
    {
        // Returning true without calling the base class ends the key here, so Enter or Esc in the
        // edit does not also reach a dialog that holds the list.
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter)
        {
            emit Finish();
            return true;
        }
        if (nKey == Qt::Key_Escape)
        {
            emit Cancel();
            return true;
        }
        if (nKey == Qt::Key_Tab || nKey == Qt::Key_Backtab)
            return true;
    }
    return QLineEdit::event(pEvent);
}

void CInPlaceEdit::mousePressEvent(QMouseEvent* pEvent)
{
    // A left press outside the text area (the frame and the margins count as outside) ends the
    // edit; other buttons are the edit's own.
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The press position is in the edit's own coordinates. During an edit this widget holds the
    // mouse grab, so presses elsewhere in the window arrive here too and fail the contains test.
    const QRect text = style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                           .marginsRemoved(textMargins());
    if (pEvent->button() == Qt::LeftButton && !text.contains(pEvent->position().toPoint()))
    {
        emit Finish();
        return;
    }
    QLineEdit::mousePressEvent(pEvent);
}

// ---- Editable list ----

CEditableListCtrl::CEditableListCtrl(QWidget* pParent) : QTreeWidget(pParent)
{
    setRootIsDecorated(false);
    // A new tree widget already has one column; dropping it lets the first InsertColumn create
    // column 0 with no stray column behind it.
    setColumnCount(0);
    // Editing is this control's own: the view's editors never start.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CEditableListCtrl::InsertColumn(int nColumn, const QString& strText, int nWidth,
                                     bool bEditable)
{
    const int nCount = columnCount();
    // With two columns, a request for position 9 becomes 2, which appends, and -1 becomes 0.
    nColumn = std::clamp(nColumn, 0, nCount);
    QStringList labels;
    for (int i = 0; i < nCount; ++i)
        labels << headerItem()->text(i);
    labels.insert(nColumn, strText);
    setColumnCount(nCount + 1);
    setHeaderLabels(labels);
    setColumnWidth(nColumn, nWidth);
    // The flags move with the columns, so that each stays with the column it was set for.
    if (static_cast<std::size_t>(nColumn) < m_aEditable.size())
        m_aEditable.insert(m_aEditable.begin() + nColumn, 0);
    // Flags {1, 0, 1} with a column inserted at 1 are {1, 0, 0, 1} by now, and this call sets the
    // new entry. When the position lies past the stored flags, it also grows them.
    SetColumnEditable(nColumn, bEditable);
}

void CEditableListCtrl::SetColumnEditable(int nColumn, bool bEditable)
{
    if (nColumn < 0)
        return;
    // Marking column 3 while no flags are stored gives {0, 0, 0, 1}.
    if (static_cast<std::size_t>(nColumn) >= m_aEditable.size())
        m_aEditable.resize(static_cast<std::size_t>(nColumn) + 1, 0);
    m_aEditable[static_cast<std::size_t>(nColumn)] = bEditable ? 1 : 0;
}

bool CEditableListCtrl::IsColumnEditable(int nColumn) const
{
    // A column without a stored flag counts as not editable, and so does the -1 that columnAt
    // gives for a press beside the columns.
    return nColumn >= 0 && static_cast<std::size_t>(nColumn) < m_aEditable.size() &&
           m_aEditable[static_cast<std::size_t>(nColumn)] != 0;
}

void CEditableListCtrl::PrepareEdit()
{
    if (m_pEdit != nullptr)
        return;
    // As a child of the viewport, the edit shares coordinates with item rectangles and mouse
    // positions, and Qt deletes it with the list.
    m_pEdit = new CInPlaceEdit(viewport());
    m_pEdit->setFont(font());
    m_pEdit->setGeometry(0, 0, 20, 4096);
    m_pEdit->hide();
    connect(m_pEdit, &CInPlaceEdit::Finish, this, [this] { Post(ID_FINISH_EDIT); });
    connect(m_pEdit, &CInPlaceEdit::Cancel, this, [this] { Post(ID_CANCEL_EDIT); });
}

void CEditableListCtrl::Post(int nId)
{
    // The zero timer runs the command from the event loop, after the current key or mouse handler
    // has returned, so the edit is not hidden in the middle of its own event. With the list as
    // context, the call is dropped if the list is destroyed first.
    QTimer::singleShot(0, this, [this, nId] { OnCommand(nId); });
}

void CEditableListCtrl::mousePressEvent(QMouseEvent* pEvent)
{
    // Only the left button starts or ends an edit; the others are the list's own.
    if (pEvent->button() != Qt::LeftButton)
    {
        QTreeWidget::mousePressEvent(pEvent);
        return;
    }
    const QPoint pt = pEvent->position().toPoint();
    QTreeWidgetItem* pItem = itemAt(pt);
    const int nColumn = columnAt(pt.x());
    if (!IsEditing())
    {
        if (pItem != nullptr && pItem == currentItem() && pItem->isSelected() &&
            IsColumnEditable(nColumn))
        {
            // The cell is remembered because the command runs later. The press is not passed on,
            // so the selection stays as it is.
            m_pPendingItem = pItem;
            m_nPendingColumn = nColumn;
            Post(ID_START_EDIT);
            return;
        }
    }
    else if (pItem != m_pEditItem || !m_EditRect.contains(pt))
    {
        // The click only ends the edit: the row it lands on is not selected by it.
        Post(ID_FINISH_EDIT);
        return;
    }
    QTreeWidget::mousePressEvent(pEvent);
}

bool CEditableListCtrl::OnCommand(int nId)
{
    switch (nId)
    {
    case ID_START_EDIT:
    {
        // The row may have been removed since the click; the lookup compares pointers without
        // reading the item. Rows below the top level also fail it and are not edited. True here
        // means the command was known, not that an edit began.
        if (m_pPendingItem == nullptr || indexOfTopLevelItem(m_pPendingItem) < 0)
            return true;
        PrepareEdit();
        m_pEditItem = m_pPendingItem;
        m_nEditColumn = m_nPendingColumn;
        m_pPendingItem = nullptr;
        const QRect row = visualItemRect(m_pEditItem);
        // Where the column stands in the view: in a list scrolled sideways the sum of the widths
        // before it would put the edit over another cell than the one clicked.
        const int nLeft = columnViewportPosition(m_nEditColumn);
        // QRect takes inclusive corners, hence the -1 on the right. A column at 100 with width 80
        // covers 100 to 179; a row from 20 to 39 gives an edit from 19 to 41.
        m_EditRect = QRect(QPoint(nLeft, row.top() - 1),
                           QPoint(nLeft + columnWidth(m_nEditColumn) - 1, row.bottom() + 2));
        m_pEdit->setGeometry(m_EditRect);
        m_pEdit->setText(m_pEditItem->text(m_nEditColumn));
        m_pEdit->selectAll();
        m_pEdit->show();
        m_pEdit->raise();
        m_pEdit->setFocus();
        // The grab sends presses outside the cell to the edit, which then finishes. EndEdit must
        // release it, or the rest of the program would get no mouse input.
        m_pEdit->grabMouse();
        return true;
    }
    case ID_FINISH_EDIT:
        EndEdit(true);
        return true;
    case ID_CANCEL_EDIT:
        EndEdit(false);
        return true;
    default:
        return false;
    }
}

void CEditableListCtrl::EndEdit(bool bTakeText)
{
    // Two finish commands can be queued for one edit; the second finds the rectangle cleared and
    // does nothing.
    if (!IsEditing())
        return;
    m_EditRect = QRect();
    const QString strText = m_pEdit->text();
    m_pEdit->releaseMouse();
    m_pEdit->hide();
    // If the row was removed during the edit, the typed text is dropped.
    if (bTakeText && m_pEditItem != nullptr && indexOfTopLevelItem(m_pEditItem) >= 0)
        m_pEditItem->setText(m_nEditColumn, strText);
    m_pEditItem = nullptr;
    m_nEditColumn = -1;
    setFocus();
}

// ---- Location input ----

CLocationInputDialog::CLocationInputDialog(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Input BELMAR Location"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(QStringLiteral("Input BELMAR Location"), this));
    // The order matters: index 0 is the location, the one field that can be typed in, and 1 to 5
    // must match both the labels below and the values in ShowValues.
    const int anIds[6] = {IDC_LOCATION, IDC_EMPLOYEE, IDC_AREA, IDC_TYPE, IDC_PROCESS, IDC_PRODUCT};
    for (int i = 0; i < 6; ++i)
    {
        m_apEdit[i] = new QLineEdit(this);
        // The id is kept as the object name, which GetEdit searches: 1466 finds m_apEdit[2].
        m_apEdit[i]->setObjectName(QString::number(anIds[i]));
        m_apEdit[i]->setReadOnly(i != 0);
    }
    pLayout->addWidget(m_apEdit[0]);
    auto* pForm = new QFormLayout;
    const char* const aszLabels[5] = {"Employee Code", "Job Area", "Job Type", "Job Process",
                                      "Product Info"};
    for (int i = 0; i < 5; ++i)
        pForm->addRow(QString::fromLatin1(aszLabels[i]), m_apEdit[i + 1]);
    pLayout->addLayout(pForm);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &CLocationInputDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

void CLocationInputDialog::Install()
{
    CGLInstructionListMan::SetLocationInputHandler(&CLocationInputDialog::Ask);
}

bool CLocationInputDialog::Ask(CGLInstructionListMan::SLocationInput& input)
{
    CLocationInputDialog dialog(QApplication::activeWindow());
    dialog.m_strLocation = input.strLocation;
    dialog.m_strEmployeeCode = input.strEmployeeCode;
    dialog.m_strJobArea = input.strJobArea;
    dialog.m_strJobType = input.strJobType;
    dialog.m_strJobProcess = input.strJobProcess;
    dialog.m_strProductInfo = input.strProductInfo;
    dialog.ShowValues();
    // On Cancel the caller's input stays untouched. On OK just the location is written back, and
    // an empty one is accepted too.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    input.strLocation = dialog.m_strLocation;
    return true;
}

QLineEdit* CLocationInputDialog::GetEdit(int nId) const
{
    for (QLineEdit* p : m_apEdit)
        if (p->objectName() == QString::number(nId))
            return p;
    return nullptr;
}

void CLocationInputDialog::ShowValues()
{
    const std::string* apValues[6] = {&m_strLocation, &m_strEmployeeCode, &m_strJobArea,
                                      &m_strJobType,  &m_strJobProcess,   &m_strProductInfo};
    for (int i = 0; i < 6; ++i)
        m_apEdit[i]->setText(QString::fromStdString(*apValues[i]));
}

void CLocationInputDialog::accept()
{
    // The text must be stored here, since Ask reads the member, not the edit, once exec returns.
    m_strLocation = m_apEdit[0]->text().toStdString();
    QDialog::accept();
}
