#pragma once

#include "views/QoremuView.h"

#include <QDialog>

#include <map>
#include <string>

class QLineEdit;

// The navigation parameters of a view: rates checked against their ranges, lengths in the
// document's display unit.
class CCameraSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CCameraSettingsDialog(QWidget* pParent = nullptr);

    void SetValues(const SNavigationParameters& values, const std::string& strUnit);
    const SNavigationParameters& GetValues() const { return m_Values; }
    QLineEdit* GetEdit(int nId) const;
    // Takes the edits into the values; false (with a message, the field focused) when one is
    // not a number or lies outside its range.
    bool Exchange();
    void accept() override;

private:
    SNavigationParameters m_Values;
    std::map<int, QLineEdit*> m_Edits;
};
