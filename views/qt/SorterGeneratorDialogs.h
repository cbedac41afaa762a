#pragma once

#include <QDialog>

class CGLCompactSorter;
class CQoremuDoc;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The tray dialog of a compact sorter section: tray size, pitch, speeds, tray side and height;
// Generate fills the chain evenly with trays at about the pitch and shows the pitch it used.
// Lengths and speeds are shown in the document's display units.
class CTrayGeneratorDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_GENERATE = 1151,
        IDC_TRAY_WIDTH = 1054,
        IDC_TRAY_LENGTH = 1055,
        IDC_PITCH_CHOICE = 1454,
        IDC_SIZE_UNIT = 1456,
        IDC_PITCH_UNIT = 1457,
        IDC_PITCH = 1459,
        IDC_PUTTING_SPEED = 1462,
        IDC_CONVEYER_SPEED = 1463,
        IDC_SIDE = 1464, // .. 1467: sides 0, 1, 2 and "unchanged"
        IDC_TRAY_HEIGHT = 2029,
        IDC_SIZE_CHOICE = 2189,
    };

    CTrayGeneratorDialog(CQoremuDoc& doc, CGLCompactSorter& sorter, QWidget* pParent = nullptr);
    QWidget* GetControl(int nId) const;
    // Button 1151: the number of trays made (0 when refused with a message).
    int Generate();

private:
    void ShowSize(int nIndex);
    void ShowPitchOfChoice();

    CQoremuDoc& m_Doc;
    CGLCompactSorter& m_Sorter;
    QComboBox* m_pSizeChoice;
    QComboBox* m_pPitchChoice;
    QLineEdit* m_pWidth;
    QLineEdit* m_pLength;
    QLineEdit* m_pPitch;
    QLineEdit* m_pPuttingSpeed;
    QLineEdit* m_pConveyerSpeed;
    QLineEdit* m_pHeight;
    QRadioButton* m_apSide[4];
};

// The outlet dialog of a straight compact sorter section: the sides, the first offset, the gap
// between groups, the station's width and length, its tilt, grouping and capacity; Generate
// makes the outlets with their cage stations.
class COutletGeneratorDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_GENERATE = 1151,
        IDC_STATION_WIDTH = 1054,
        IDC_STATION_LENGTH = 1055,
        IDC_UNIT1 = 1456, // .. 1458
        IDC_LEFT = 1495,
        IDC_RIGHT = 1496,
        IDC_PER_GROUP = 1497,
        IDC_CAPACITY = 1498,
        IDC_GROUPED = 1499,
        IDC_GROUP_GAP = 1500,
        IDC_FIRST_OFFSET = 1501,
        IDC_TILT = 1502,
    };

    COutletGeneratorDialog(CQoremuDoc& doc, CGLCompactSorter& sorter, QWidget* pParent = nullptr);
    QWidget* GetControl(int nId) const;
    // Button 1151: 1 when the outlets were made (else refused with a message).
    int Generate();

private:
    void UpdateEnabling();

    CQoremuDoc& m_Doc;
    CGLCompactSorter& m_Sorter;
    QCheckBox* m_pLeft;
    QCheckBox* m_pRight;
    QCheckBox* m_pGrouped;
    QLineEdit* m_pFirstOffset;
    QLineEdit* m_pGroupGap;
    QLineEdit* m_pWidth;
    QLineEdit* m_pLength;
    QLineEdit* m_pTilt;
    QLineEdit* m_pPerGroup;
    QLineEdit* m_pCapacity;
};

// Commands 33222 (trays) and 33225 (outlets): with exactly one element selected and that a
// compact sorter section, its dialog modally; a section that is not straight gets message 590 in
// place of the outlet dialog. False when the command is neither.
bool RunSorterGeneratorCommand(CQoremuDoc& doc, unsigned nCommand, QWidget* pParent);
// The two commands RunSorterGeneratorCommand takes.
bool IsSorterGeneratorCommand(unsigned nCommand);
