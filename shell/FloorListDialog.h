#pragma once

#include "document/DocumentSettings.h"

#include <QDialog>

#include <functional>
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

    using FloorSource = std::function<std::vector<CEnvironmentSettings::SFloor>()>;
    // Takes a copy of the floors and shows them, or what the source gives when one is set.
    void SetFloors(const std::vector<CEnvironmentSettings::SFloor>& floors);
    // Where the list reads its floors each time it is filled (the model's own floors).
    void SetSource(FloorSource source);
    void Refill();
    QPlainTextEdit* GetList() const { return m_pList; }

    // 12.5 -> "12.500", -3 -> "-3.0000", 0.05 -> "0.050000".
    static std::string FormatValue(double dValue);
    static std::string FloorLines(const std::vector<CEnvironmentSettings::SFloor>& floors);

protected:
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QPlainTextEdit* m_pList = nullptr;
    std::vector<CEnvironmentSettings::SFloor> m_Floors;
    FloorSource m_Source;
};
