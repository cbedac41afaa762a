/*
 * Keeps a three-level tree of job managers, connection groups and connected names in step with the
 * open document. The constructor fills the tree from the element list and then registers the
 * dialog as the document's sink, through which the Add and Remove calls change it piece by piece.
 * Leaves are added through AddLink, which drops a link whose root is missing and skips a leaf
 * already there, so a connection may be reported from both its ends. Items carry only text, so
 * they are matched by name, and a double click looks the name up in the document.
 */
#include "shell/ConnectInfoDialog.h"

#include "control/jobs/GLJobManager.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "platform/Messages.h"
#include "shell/DocumentShell.h"
#include "workers/GLInstructionListMan.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>
#include <fstream>

namespace
{
QString Text(const std::string& str)
{
    return QString::fromStdString(str);
}

// The number n of a name "<prefix>n" with n from 1 to 8; 0 for any other name.
int NumberedKind(const std::string& strName, const char* pszPrefix)
{
    // Exactly one character may follow the prefix: "TargetDeviceConnect3" gives 3, while
    // "TargetDeviceConnect12" is too long and "TargetDeviceConnect9" is out of range, so both give
    // 0.
    const std::size_t nLength = std::strlen(pszPrefix);
    if (strName.size() != nLength + 1 || strName.compare(0, nLength, pszPrefix) != 0)
        return 0;
    const char c = strName[nLength];
    return c >= '1' && c <= '8' ? c - '0' : 0;
}

// The group a connection name shows under; empty for names the window does not show.
std::string GroupOf(const std::string& strName)
{
    if (strName == "WorkerLink")
        return "Worker";
    if (strName == "HelpConnect")
        return "WorkerHelp";
    // A result of 0 fails the test, so any other name falls through to the next kind.
    if (const int n = NumberedKind(strName, "TargetDeviceConnect"))
        return "TargetDevice" + std::to_string(n);
    if (const int n = NumberedKind(strName, "JobRequestConnect"))
        return "JobRequestConnected" + std::to_string(n);
    return {};
}

QTreeWidgetItem* FindChild(QTreeWidgetItem* pParent, const QString& strText)
{
    // Looks at direct children only and respects the letter case: "Pump" and "pump" are two
    // entries, although SortsAfter puts them side by side.
    for (int i = 0; i < pParent->childCount(); ++i)
        if (pParent->child(i)->text(0) == strText)
            return pParent->child(i);
    return nullptr;
}

// Alphabetical: the letter case does not count (a tie keeps one fixed order on every machine).
bool SortsAfter(const QString& strText, const QString& strSibling)
{
    // A negative n means that the sibling comes first. For "abc" against the sibling "ABC" n is 0,
    // and the case-sensitive comparison then puts "ABC" first, because capitals have the lower
    // codes.
    const int n = QString::compare(strSibling, strText, Qt::CaseInsensitive);
    return n < 0 || (n == 0 && strSibling <= strText);
}

// A new child in alphabetical order among its siblings.
QTreeWidgetItem* InsertSorted(QTreeWidgetItem* pParent, const QString& strText)
{
    // Entries come in through here, so the siblings are already sorted and the first one the text
    // does not sort after marks its position. With "A" and "C" present, "B" stops at index 1. From
    // insertChild on the parent owns the new item.
    int i = 0;
    while (i < pParent->childCount() && SortsAfter(strText, pParent->child(i)->text(0)))
        ++i;
    auto* pItem = new QTreeWidgetItem(QStringList{strText});
    pParent->insertChild(i, pItem);
    return pItem;
}
} // namespace

CConnectInfoDialog::CConnectInfoDialog(CQoremuDoc& doc, QWidget* pParent)
    : QDialog(pParent), m_Doc(doc)
{
    setWindowTitle(QString::fromStdString(LoadResourceString(33906))); // the command's prompt
    setModal(false);
    auto* pLayout = new QVBoxLayout(this);
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QString::number(IDC_TREE));
    m_pTree->setHeaderHidden(true);
    pLayout->addWidget(m_pTree);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
    QPushButton* pExpand =
        pButtons->addButton(QString::fromUtf8("全部展开"), QDialogButtonBox::ActionRole);
    pExpand->setObjectName(QString::number(IDC_EXPAND_ALL));
    QPushButton* pCollapse =
        pButtons->addButton(QString::fromUtf8("全部折叠"), QDialogButtonBox::ActionRole);
    pCollapse->setObjectName(QString::number(IDC_COLLAPSE_ALL));
    pLayout->addWidget(pButtons);
    connect(pExpand, &QPushButton::clicked, this, [this] { ExpandAll(true); });
    connect(pCollapse, &QPushButton::clicked, this, [this] { ExpandAll(false); });
    connect(pButtons, &QDialogButtonBox::accepted, this, &CConnectInfoDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* pItem, int) { OnItemDoubleClicked(pItem); });
    resize(360, 420);
    // The tree is complete before the document can report changes to it.
    Fill();
    SetConnectInfoSink(&m_Doc, this);
}

CConnectInfoDialog::~CConnectInfoDialog()
{
    // Another window may have become the sink since; only this dialog's own registration is
    // withdrawn, so that the document keeps no pointer to a destroyed window.
    if (GetConnectInfoSink(&m_Doc) == this)
        SetConnectInfoSink(&m_Doc, nullptr);
}

bool CConnectInfoDialog::IsJobManager(const CGLElement* pElement)
{
    return dynamic_cast<const CGLJobManager*>(pElement) != nullptr;
}

void CConnectInfoDialog::Fill()
{
    // Clearing deletes the items, so item pointers taken before a Fill must not be used after it.
    m_pTree->clear();
    for (CGLElement* p : m_Doc.GetElements())
        AddJobManager(p);
}

void CConnectInfoDialog::AddJobManager(CGLElement* pManager)
{
    // AddLink refuses an empty root name, so a manager without a name gets no root either.
    if (!IsJobManager(pManager) || pManager->GetName().empty())
        return;
    // One root per name: links find their root by its text, so a second one would stay empty.
    if (FindRoot(pManager->GetName()) == nullptr)
        InsertSorted(m_pTree->invisibleRootItem(), Text(pManager->GetName()));
    // The manager's own links name their targets. A job request is held by the requester, so it is
    // looked up among the incoming links instead. The order of the loops does not show in the
    // tree, since InsertSorted decides each place.
    const std::string& strRoot = pManager->GetName();
    for (const CLinkInfo* pLink : pManager->GetConnectionList())
        if (pLink->m_strName == "WorkerLink" &&
            dynamic_cast<CGLInstructionListMan*>(pLink->m_pElement) != nullptr)
            AddLink(strRoot, "Worker", pLink->m_pElement->GetName());
    for (int n = 1; n <= 8; ++n)
    {
        const std::string strName = "TargetDeviceConnect" + std::to_string(n);
        for (const CLinkInfo* pLink : pManager->GetConnectionList())
            if (pLink->m_strName == strName && pLink->m_pElement != nullptr)
                AddLink(strRoot, "TargetDevice" + std::to_string(n), pLink->m_pElement->GetName());
    }
    for (int n = 1; n <= 8; ++n)
    {
        const std::string strName = "JobRequestConnect" + std::to_string(n);
        for (const CLinkInfo* pLink : pManager->GetIncomingConnectionList())
            if (pLink->m_strName == strName && pLink->m_pElement != nullptr)
                AddLink(strRoot, "JobRequestConnected" + std::to_string(n),
                        pLink->m_pElement->GetName());
    }
    for (const CLinkInfo* pLink : pManager->GetConnectionList())
        if (pLink->m_strName == "HelpConnect" && pLink->m_pElement != nullptr)
            AddLink(strRoot, "WorkerHelp", pLink->m_pElement->GetName());
}

QTreeWidgetItem* CConnectInfoDialog::FindRoot(const std::string& strText) const
{
    return FindChild(m_pTree->invisibleRootItem(), Text(strText));
}

void CConnectInfoDialog::AddLink(const std::string& strRoot, const std::string& strGroup,
                                 const std::string& strLeaf)
{
    if (strRoot.empty() || strLeaf.empty())
        return;
    QTreeWidgetItem* pRoot = FindRoot(strRoot);
    if (pRoot == nullptr)
        return;
    QTreeWidgetItem* pGroup = FindChild(pRoot, Text(strGroup));
    // A group is made only when its first leaf is about to go in, so no group stays empty;
    // OnItemDoubleClicked relies on that.
    if (pGroup == nullptr)
    {
        pGroup = InsertSorted(pRoot, Text(strGroup));
        pRoot->setExpanded(true);
    }
    // Only a new leaf unfolds its group. A link reported again leaves a group the user has folded
    // as it is.
    if (FindChild(pGroup, Text(strLeaf)) == nullptr)
    {
        InsertSorted(pGroup, Text(strLeaf));
        pGroup->setExpanded(true);
    }
}

void CConnectInfoDialog::AddElement(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    // Finds the managers that already point to this worker. The last loop may report the same link
    // again; AddLink then finds the leaf and adds nothing.
    if (dynamic_cast<CGLInstructionListMan*>(pElement) != nullptr)
        for (const CLinkInfo* pLink : pElement->GetIncomingConnectionList())
            if (pLink->m_strName == "WorkerLink" && IsJobManager(pLink->m_pElement))
                AddLink(pLink->m_pElement->GetName(), "Worker", pElement->GetName());
    if (IsJobManager(pElement))
        AddJobManager(pElement);
    // In an incoming link m_pElement is the element at the holding end, hence its place as
    // pHolder. If the manager's end has no root, AddLink drops the pair.
    for (const CLinkInfo* pLink : pElement->GetIncomingConnectionList())
        if (pLink->m_pElement != nullptr)
            AddConnection(pLink->m_pElement, pElement, pLink->m_strName);
}

void CConnectInfoDialog::AddConnection(CGLElement* pHolder, CGLElement* pTarget,
                                       const std::string& strName)
{
    if (pHolder == nullptr || pTarget == nullptr)
        return;
    // A "WorkerLink" held by "Main" and pointing to "Lift" gives Main / Worker / Lift. A
    // "JobRequestConnect2" held by "Gate" and pointing to "Main" gives Main / JobRequestConnected2
    // / Gate.
    const std::string strGroup = GroupOf(strName);
    if (strGroup.empty())
        return;
    // A job request points at the job manager: the requester is the leaf.
    if (NumberedKind(strName, "JobRequestConnect") != 0)
        AddLink(pTarget->GetName(), strGroup, pHolder->GetName());
    else
        AddLink(pHolder->GetName(), strGroup, pTarget->GetName());
}

void CConnectInfoDialog::RemoveLeaves(QTreeWidgetItem* pRoot, const std::string& strLeaf)
{
    // Both loops run backwards because takeChild moves the later children down by one. It also
    // hands over ownership, so each item taken out has to be deleted here.
    const QString strText = Text(strLeaf);
    for (int g = pRoot->childCount() - 1; g >= 0; --g)
    {
        QTreeWidgetItem* pGroup = pRoot->child(g);
        for (int l = pGroup->childCount() - 1; l >= 0; --l)
            if (pGroup->child(l)->text(0) == strText)
                delete pGroup->takeChild(l);
        if (pGroup->childCount() == 0)
            delete pRoot->takeChild(g);
    }
}

void CConnectInfoDialog::RemoveElement(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    QTreeWidgetItem* pTop = m_pTree->invisibleRootItem();
    // A manager's root goes with everything under it, and then the name goes from under the
    // remaining roots. RemoveLeaves leaves the roots themselves in place, so r stays valid and a
    // manager that loses its last connection is still shown.
    if (IsJobManager(pElement))
        if (QTreeWidgetItem* pRoot = FindRoot(pElement->GetName()))
            delete pTop->takeChild(pTop->indexOfChild(pRoot));
    for (int r = 0; r < pTop->childCount(); ++r)
        RemoveLeaves(pTop->child(r), pElement->GetName());
}

void CConnectInfoDialog::RemoveConnection(CGLElement* pFirst, CGLElement* pSecond)
{
    if (pFirst == nullptr || pSecond == nullptr)
        return;
    // The kind of connection is not passed, so each end is tried as the manager; if both are
    // managers, both roots are searched.
    if (IsJobManager(pFirst))
        if (QTreeWidgetItem* pRoot = FindRoot(pFirst->GetName()))
            RemoveLeaves(pRoot, pSecond->GetName());
    if (IsJobManager(pSecond))
        if (QTreeWidgetItem* pRoot = FindRoot(pSecond->GetName()))
            RemoveLeaves(pRoot, pFirst->GetName());
}

void CConnectInfoDialog::ExpandAll(bool bExpand)
{
    QTreeWidgetItem* pTop = m_pTree->invisibleRootItem();
    // Leaves have no children, so two levels are enough.
    for (int r = 0; r < pTop->childCount(); ++r)
    {
        QTreeWidgetItem* pRoot = pTop->child(r);
        pRoot->setExpanded(bExpand);
        for (int g = 0; g < pRoot->childCount(); ++g)
            pRoot->child(g)->setExpanded(bExpand);
    }
}

void CConnectInfoDialog::OnItemDoubleClicked(QTreeWidgetItem* pItem)
{
    // A root has no parent and a leaf has no children, so an item with both is a group. A root
    // therefore counts as a name even with groups under it.
    if (pItem == nullptr || (pItem->parent() != nullptr && pItem->childCount() > 0))
        return; // a group
    const std::string strName = pItem->text(0).toStdString();
    CGLElement* pFound = nullptr;
    // The first element with this name is taken. A name that no longer exists in the document
    // selects nothing and leaves the present selection alone.
    for (CGLElement* p : m_Doc.GetElements())
        if (p->GetName() == strName)
        {
            pFound = p;
            break;
        }
    if (pFound == nullptr)
        return;
    // An element held by another is selected through its holder, as a click in the view would.
    if (pFound->IsAttached() != 0 && pFound->GetAttachedTo() != nullptr)
        pFound = pFound->GetAttachedTo();
    m_Doc.ClearSelection();
    m_Doc.SelectElement(pFound);
    m_Doc.ShowElementFloor(pFound);
    m_Doc.RedrawAllViews();
}

bool CConnectInfoDialog::WriteTo(const std::string& strPath) const
{
    // Binary mode writes the line ends exactly as the text holds them.
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    // Every job manager's block in element order, each followed by an empty line unless its
    // manager is the last element.
    file << ConnectionInfoText(m_Doc.GetElements());
    // Text may still sit in the stream's buffer; flushing before the test lets a late failure such
    // as a full disk reach the caller.
    return static_cast<bool>(file.flush());
}

// Replaces the base method without calling it, so OK runs the export and the window is not hidden.
// Cancelling the file dialog ends it without a message.
void CConnectInfoDialog::accept()
{
    // The dialog adds the default extension itself and asks before replacing a file.
    QFileDialog dialog(
        this, QString(), QStringLiteral("ConnectInfo.txt"),
        QString::fromStdString(ConvertFileFilter("txt file (*.txt)|*.txt|All Files (*.*)|*.*||")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString strPath = dialog.selectedFiles().front();
    if (strPath.isEmpty())
        return;
    if (!WriteTo(strPath.toStdString()))
        ShowMessageBox("Cannot write " + strPath.toStdString(), MB_OK);
}
