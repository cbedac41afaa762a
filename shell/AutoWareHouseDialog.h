#pragma once

#include "document/CraneAisleParameters.h"

#include <QDialog>

#include <map>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The crane-aisle layout dialog (template 396) in three steps: 1 the rack block (bays, levels,
// in/out levels), 2 the cranes and conveyors (with the spacing and sign checks on leaving it),
// 3 the crane numbers, first banks and level heights, three rows at a time. Finish checks every
// value's range and closes with OK; the layout can be saved to and loaded from its XML file.
class CAutoWareHouseDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDD = 396,
        IDC_IO_WIDTH = 1393,
        IDC_IO_SECTION_NUM = 1394,
        IDC_IO_LENGTH = 1395,
        IDC_BAY_COUNT = 1396,
        IDC_BRANCH_LENGTH = 1397,
        IDC_BRANCH_NUM = 1401,
        IDC_CRANE_NUM = 2129,
        IDC_CRANE_SPACE = 2130,
        IDC_CONVEYER_DISTANCE = 2131,
        IDC_LEVEL_COUNT = 2135,
        IDC_TURN_FORWARD = 2158,
        IDC_TURN_REVERSE = 2159,
        IDC_SAVE = 1153,
        IDC_HEIGHT_DOWN = 1152,
        IDC_CRANE_UP = 1154,
        IDC_CRANE_DOWN = 1155,
        IDC_FINISH = 1156,
        IDC_BACK = 1157,
        IDC_NEXT = 1158,
        IDC_PICTURE = 2155,
        IDC_HEIGHT_UP = 2156,
        IDC_LOAD = 2160,
    };
    // The row edits of the three lists, first to third visible row.
    static constexpr int kCraneNoRows[3] = {1399, 1400, 2134};
    static constexpr int kBankStartRows[3] = {2132, 2133, 1398};
    static constexpr int kHeightRows[3] = {2127, 2128, 1392};

    explicit CAutoWareHouseDialog(const SCraneAisleParameters& values, QWidget* pParent = nullptr);

    int GetStep() const { return m_nStep; }
    // What OK took over (the lists sized to the counts).
    const SCraneAisleParameters& GetValues() const { return m_Values; }
    QLineEdit* GetEdit(int nId) const;
    QWidget* GetControl(int nId) const;

    void Next();
    void Back();
    void Finish();
    void ScrollCranes(int nDelta);
    void ScrollHeights(int nDelta);
    // The file parts of Load and Save, after their file dialogs.
    bool LoadFrom(const std::string& strPath);
    bool SaveTo(const std::string& strPath);

private:
    void Show();
    void ShowRows();
    void ReadRowsBack();
    bool CheckSpacing();
    bool CheckSigns();
    // The bound values from the edits, each checked for its range in the data-exchange order;
    // false at the first failure (its message shown, its edit focused; the values before it are
    // taken, the ones after it not).
    bool TakeOverValues();
    void EnterStep3();
    void OnLoad();
    void OnSave();
    void SetTurn(int nTurn);
    // Every edit shows its bound value again (the row edits their own).
    void RefreshEdits();

    SCraneAisleParameters m_Values;
    int m_nStep = 1;
    int m_nCraneTop = 1;  // first visible crane row, 1-based
    int m_nHeightTop = 1; // first visible height row, 1-based
    bool m_bLoadedLists = false;
    // The row edits' own bound values, by control id: 1, 2, 3 for both crane lists and 0.5, 1.0,
    // 1.5 for the heights until a data exchange takes others over.
    std::map<int, double> m_RowValues;
    std::map<int, QWidget*> m_Controls;
    QLabel* m_apCraneNoLabel[3] = {};
    QLabel* m_apBankStartLabel[3] = {};
    QLabel* m_apHeightLabel[3] = {};
    QLabel* m_pPicture = nullptr;
};
