#pragma once

#include "document/DocumentSettings.h"

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;

// The floor value list (dialog 644): one read-only line per floor with its number and F, then
// length, width, elevation, X centre and Z centre, each in plain decimal notation with five
// significant digits.
class CFloorListDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_LIST = 1907,
    };

    explicit CFloorListDialog(QWidget* pParent = nullptr);

    // Takes a copy of the floors and shows them.
    void SetFloors(const std::vector<CEnvironmentSettings::SFloor>& floors);
    QPlainTextEdit* GetList() const { return m_pList; }

    // 12.5 -> "12.500", -3 -> "-3.0000", 0.05 -> "0.050000".
    static std::string FormatValue(double dValue);
    static std::string FloorLines(const std::vector<CEnvironmentSettings::SFloor>& floors);

private:
    QPlainTextEdit* m_pList = nullptr;
};
