#pragma once

#include "document/ConnectInfoSink.h"

#include <QDialog>

#include <string>

class CGLElement;
class CQoremuDoc;
class QTreeWidget;
class QTreeWidgetItem;

// How the job managers of a model are connected, as a tree: a root per job manager, a group per
// kind of connection ("Worker", "TargetDevice1".."8", "JobRequestConnected1".."8",
// "WorkerHelp") and the connected elements' names as leaves, each level in alphabetical order.
// Modeless, one per document; it follows the model while it is open. A double click on a name
// selects that element; OK writes every job manager's connections into a text file.
class CConnectInfoDialog : public QDialog, public CConnectInfoSink
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_TREE = 1969,
        IDC_EXPAND_ALL = 2219,
        IDC_COLLAPSE_ALL = 4,
    };

    CConnectInfoDialog(CQoremuDoc& doc, QWidget* pParent = nullptr);
    ~CConnectInfoDialog() override;

    // Builds the tree again from the model.
    void Fill();
    void AddElement(CGLElement* pElement) override;
    void RemoveElement(CGLElement* pElement) override;
    void AddConnection(CGLElement* pHolder, CGLElement* pTarget,
                       const std::string& strName) override;
    void RemoveConnection(CGLElement* pFirst, CGLElement* pSecond) override;

    void ExpandAll(bool bExpand);
    void OnItemDoubleClicked(QTreeWidgetItem* pItem);
    // Writes every job manager's block, in element-list order; false when the file cannot be
    // written.
    bool WriteTo(const std::string& strPath) const;
    static bool IsJobManager(const CGLElement* pElement);

    QTreeWidget* GetTree() const { return m_pTree; }
    void accept() override; // asks for the file and writes it; the dialog stays open

private:
    void AddJobManager(CGLElement* pManager);
    void AddLink(const std::string& strRoot, const std::string& strGroup,
                 const std::string& strLeaf);
    QTreeWidgetItem* FindRoot(const std::string& strText) const;
    // Leaves named so under a root, and groups left empty, go.
    static void RemoveLeaves(QTreeWidgetItem* pRoot, const std::string& strLeaf);

    CQoremuDoc& m_Doc;
    QTreeWidget* m_pTree = nullptr;
};
