#pragma once

#include <QWidget>

#include <vector>

class CGLElement;
class QLabel;
class QTreeWidget;

// Lists the cartons of a list of loads, one row per carton (product code, key text, quantity,
// storage location), and shows their total quantity. The owner hands it an outside load list or
// fills its own list before the page is shown.
class CWorkInfoDialog : public QWidget
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_LIST = 1000,
        IDC_TOTAL = 1390,
    };

    explicit CWorkInfoDialog(QWidget* pParent = nullptr);

    void SetOutsideList(const std::vector<CGLElement*>* pLoads) { m_pOutsideList = pLoads; }
    std::vector<CGLElement*>& GetOwnList() { return m_OwnList; }
    // The outside list when set; else the own list when it is not empty; else none.
    const std::vector<CGLElement*>* GetLoadList() const;
    // Fills the rows and the total from the load list.
    void FillList();
    // Sorts by the column's texts, ascending and descending in turn at each click (one
    // direction for every column and every page).
    void OnColumnClick(int nColumn);

    QTreeWidget* GetList() const { return m_pList; }
    QString GetTotalText() const;
    static void ResetSortDirection() { s_bDescending = true; }

protected:
    // The first show fills the rows from the lists the owner set after construction.
    void showEvent(QShowEvent* pEvent) override;

private:
    QTreeWidget* m_pList = nullptr;
    QLabel* m_pTotal = nullptr;
    QString m_strTotal;
    const std::vector<CGLElement*>* m_pOutsideList = nullptr;
    std::vector<CGLElement*> m_OwnList;
    bool m_bShown = false;
    static bool s_bDescending; // the last sort's direction
};
