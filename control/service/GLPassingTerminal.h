#pragma once

#include "control/BranchLogic.h"
#include "elements/GLElement.h"
#include "kernel/TimerManager.h"

#include <string>
#include <vector>

class CGLPassingSwitch;

// A gate without length between a feeding element and its next element. A load at the gate goes
// straight on to the next element when the gate's pass condition allows it, else it waits where
// it stands. Alone (mode 1, free) the gate follows its free-passing rules; as one of the
// terminals of a passing switch (its parent) it is closed in mode 2 until the switch opens it.
// It counts its passes and runs the timers the switch asks about.
class CGLPassingTerminal : public CGLElement
{
    DECLARE_SERIAL(CGLPassingTerminal)
public:
    enum : int
    {
        MODE_FREE = 1,
        MODE_SWITCHED = 2,
        FREE_OPTION_LIMIT_TIMER = 8, // bit value of the free options that runs the limit timer
    };

    CGLPassingTerminal();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;

    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // needs the load
    bool MatchesLoadRule(CBranchLogic* pRules, const std::vector<std::string>& row,
                         int bPattern) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    float GetDimensionOffset(int nKind, int bUpper) override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // The condition-row template: seven cells, filled only for the template's key (0, no load).
    int GetLoadRuleTexts(int nKey, std::vector<std::string>& texts) override;

    // What the passing switch asks and tells.
    int GetTerminalNumber() const { return m_nTerminalNumber; }
    void SetTerminalNumber(int n) { m_nTerminalNumber = n; }
    int GetPassMode() const { return m_nPassMode; }
    void SetPassMode(int n) { m_nPassMode = n; }
    void OpenTerminal(float fDelay);
    bool IsPassCountReached() const { return m_nPassCount >= m_nPassCountLimit; }
    bool IsSwitchTimeOver() const { return m_SwitchTimeTimer.IsExpired() != 0; }
    bool IsIdleTimeOver() const { return m_IdleTimer.IsExpired() != 0; }
    bool IsSwitchConditionMet();
    void CloseTerminal();

    // Whether the load may go on now (the gate's pass condition alone, not the room).
    bool MayPass(CGLElement* pLoad);

    int IsOpen() const { return m_bOpen; }
    int GetPassCount() const { return m_nPassCount; }
    int GetPassCountLimit() { return m_nPassCountLimit; }
    void SetPassCountLimit(int n) { m_nPassCountLimit = n; }
    float GetSwitchTimeLimit() { return m_fSwitchTimeLimit; }
    void SetSwitchTimeLimit(float f) { m_fSwitchTimeLimit = f; }
    float GetIdleTimeLimit() { return m_fIdleTimeLimit; }
    void SetIdleTimeLimit(float f) { m_fIdleTimeLimit = f; }
    unsigned GetFreeRuleOptions() const { return m_nFreeRuleOptions; }
    void SetFreeRuleOptions(unsigned n) { m_nFreeRuleOptions = n; }
    CBranchLogic& GetFreePassRules() { return m_FreePassRules; }
    CBranchLogic& GetSwitchedPassRules() { return m_SwitchedPassRules; }
    CBranchLogic& GetSwitchConditionRules() { return m_SwitchConditionRules; }
    const CTimer& GetSwitchTimeTimer() const { return m_SwitchTimeTimer; }
    const CTimer& GetIdleTimer() const { return m_IdleTimer; }
    const CTimer& GetDelayTimer() const { return m_DelayTimer; }
    const CTimer& GetLimitTimer() const { return m_LimitTimer; }

private:
    CGLPassingSwitch* GetSwitch();
    void ResetTimersAndCount();

    unsigned m_nFreeRuleOptions = 0;
    CBranchLogic m_FreePassRules;
    unsigned m_nSwitchedRuleOptions = 0; // stored only
    CBranchLogic m_SwitchedPassRules;
    unsigned m_nConditionRuleOptions = 0; // stored only
    CBranchLogic m_SwitchConditionRules;
    CTimer m_LimitTimer; // stored only; advanced while the free option 8 is set
    int m_nPassMode = MODE_FREE;
    int m_nPassCountLimit = 0;
    float m_fSwitchTimeLimit = 0.0f; // s
    float m_fIdleTimeLimit = 0.0f;   // s
    CTimer m_SwitchTimeTimer;        // since the opening
    CTimer m_IdleTimer;              // since the last pass, while no load stood at the gate
    int m_bOpen = 0;
    int m_nPassCount = 0;
    int m_nTemplateKey = 0; // key of the condition-row template; not stored
    CTimer m_DelayTimer;    // a delayed opening
    int m_nTerminalNumber = 0;
    int m_nVersion = 3;
};
