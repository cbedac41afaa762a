#pragma once

#include "document/ViewHost.h"

#include <QWidget>

#include <map>
#include <string>

class QAbstractButton;
class QLabel;
class QLineEdit;

// A dialog bar that fills its controls right after it is built.
class CInitDialogBar : public QWidget
{
    Q_OBJECT
public:
    explicit CInitDialogBar(QWidget* pParent = nullptr) : QWidget(pParent) {}
    // Builds the controls, then runs OnInitDialogBar and answers its result.
    bool Create();
    virtual bool OnInitDialogBar() = 0;

signals:
    // A button or radio button of the bar was clicked: the frame routes the command.
    void command(unsigned nId);

protected:
    virtual void CreateControls() = 0;
};

// The timing bar: wall clock, run time, simulated date and time, the frame counter, the end
// time and the fixed step of the run, and the run buttons.
class CTimingDialogBar : public CInitDialogBar, public CTimingBarHost
{
    Q_OBJECT
public:
    explicit CTimingDialogBar(QWidget* pParent = nullptr);

    bool OnInitDialogBar() override;

    // TRUE: controls into the members, validated; FALSE: members into the controls. A value
    // that fails validation leaves its member as it was.
    bool UpdateTimingData(bool bSaveAndValidate);
    void OnKillFocusEndTime();

    // CTimingBarHost
    void UpdateTimingData() override { UpdateTimingData(true); }
    int GetEndTime() const override { return m_nEndTime; }
    double GetStepTime() const override { return m_dStepTime; }
    // The document's values into the controls.
    void ShowTimingData(double dStep, int nEndTime) override;

    // Text of a control, written whenever asked; only an edit field keeps an unchanged text.
    void SetControlText(int nId, const std::string& strText);
    std::string GetControlText(int nId) const;
    int GetWriteCount(int nId) const; // writes that reached the control
    QWidget* GetControl(int nId) const;
    void SetButtonState(int nId, bool bEnabled, int nCheck, const std::string& strText);

    double m_dStepTime = 0.05; // s, fixed-step mode
    int m_nEndTime = 3600;     // s, 0 = no end

protected:
    void CreateControls() override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    bool ExchangeOnce(bool bSaveAndValidate);

    std::map<int, QWidget*> m_Controls;
    std::map<int, int> m_WriteCounts;
    bool m_bPending = false;
    bool m_bBusy = false;
    bool m_bPendingDirection = false;
};
