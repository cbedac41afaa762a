#pragma once

#include "workers/GLInstructionListMan.h"

#include <QDialog>
#include <QLineEdit>
#include <QRect>
#include <QTreeWidget>

#include <string>
#include <vector>

// The edit that lies over a cell of a CEditableListCtrl while it is edited: Enter stores the
// text, Esc gives it up, Tab does nothing, a click outside its text area stores.
class CInPlaceEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CInPlaceEdit(QWidget* pParent);

signals:
    void Finish();
    void Cancel();

protected:
    bool event(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
};

// A report list whose cells of editable columns are edited in place: a click on an editable
// cell of the selected row starts editing (command 1024); Enter or a click on another row or
// outside the edit stores the text (1025); Esc keeps the cell (1026).
class CEditableListCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    enum : int
    {
        ID_START_EDIT = 1024,
        ID_FINISH_EDIT = 1025,
        ID_CANCEL_EDIT = 1026,
    };

    explicit CEditableListCtrl(QWidget* pParent = nullptr);

    // Inserts a column before nColumn (at the end when past it), editable or not.
    void InsertColumn(int nColumn, const QString& strText, int nWidth, bool bEditable = false);
    // Marks a column; the flags grow to hold it, new entries not editable.
    void SetColumnEditable(int nColumn, bool bEditable);
    bool IsColumnEditable(int nColumn) const;
    std::size_t GetEditableFlagCount() const { return m_aEditable.size(); }
    // Creates the edit with the list's font; the owner calls it once the columns exist.
    void PrepareEdit();
    // Commands 1024, 1025 and 1026; false for any other.
    bool OnCommand(int nId);
    bool IsEditing() const { return !m_EditRect.isNull(); }
    CInPlaceEdit* GetEdit() const { return m_pEdit; }
    QRect GetEditRect() const { return m_EditRect; }

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    void Post(int nId);
    void EndEdit(bool bTakeText);

    CInPlaceEdit* m_pEdit = nullptr;
    QRect m_EditRect; // empty while no cell is edited
    QTreeWidgetItem* m_pEditItem = nullptr;
    int m_nEditColumn = -1;
    QTreeWidgetItem* m_pPendingItem = nullptr; // the cell a posted start asks for
    int m_nPendingColumn = -1;
    std::vector<int> m_aEditable;
};

// Asks the worker for the storage location of the loose goods it carries, with its job data
// shown beside it (read-only).
class CLocationInputDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_LOCATION = 1453,
        IDC_EMPLOYEE = 1465,
        IDC_AREA = 1466,
        IDC_TYPE = 1392,
        IDC_PROCESS = 1393,
        IDC_PRODUCT = 1394,
    };

    explicit CLocationInputDialog(QWidget* pParent = nullptr);
    // Makes the workers' EDIT_LOCATION ask in this dialog, modally over the active window.
    static void Install();
    // The dialog for one worker's prompt: true with the typed code on OK.
    static bool Ask(CGLInstructionListMan::SLocationInput& input);

    std::string m_strLocation, m_strEmployeeCode, m_strJobArea, m_strJobType, m_strJobProcess,
        m_strProductInfo;

    // Data exchange: the strings into the edits, and the typed location back on OK.
    void ShowValues();
    void accept() override;
    QLineEdit* GetEdit(int nId) const;

private:
    QLineEdit* m_apEdit[6] = {};
};
