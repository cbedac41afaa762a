#pragma once

#include "control/BranchLogic.h"
#include "elements/GLElement.h"
#include "kernel/TimerManager.h"

#include <string>
#include <vector>

class CGLPassingTerminal;

// Lets several feeding lines take turns on a shared path. Its passing terminals (its children,
// held in its element list in number order) stand at the ends of the feeding lines. While its
// activation rules hold it keeps one terminal open and moves on to the next in number order when
// its switching rules hold for the current one, opening the next only when the switching interval
// has passed since the last load went through. Inactive, every terminal is free.
class CGLPassingSwitch : public CGLElement
{
    DECLARE_SERIAL(CGLPassingSwitch)
public:
    CGLPassingSwitch();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;

    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    bool MatchesLoadRule(CBranchLogic* pRules, const std::vector<std::string>& row,
                         int bPattern) override;
    int GetLoadRuleTexts(int nKey, std::vector<std::string>& texts) override;
    int AcceptsRouteQuery2() override { return 1; }
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    float GetDimensionOffset(int nKind, int bUpper) override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // Enters the terminal at the lowest free number, keeping the list in number order; always 1.
    int AddTerminal(CGLPassingTerminal* pTerminal);
    // Called by a terminal after each load it passed.
    void RestartSwitchTimer();

    int IsActive() const { return m_bActive; }
    int GetCurrentNumber() const { return m_nCurrentNumber; }
    CGLPassingTerminal* GetCurrentTerminal() const { return m_pCurrentTerminal; }
    float GetSwitchInterval() { return m_fSwitchInterval; }
    void SetSwitchInterval(float f) { m_fSwitchInterval = f; }
    const CTimer& GetSwitchTimer() const { return m_SwitchTimer; }
    CBranchLogic& GetActivationRules() { return m_ActivationRules; }
    CBranchLogic& GetSwitchingRules() { return m_SwitchingRules; }
    int GetTerminalCount() const { return static_cast<int>(m_WorkList.size()); }
    CGLPassingTerminal* GetTerminal(int nIndex) const;

private:
    void SetTerminalModes(int nMode);
    void ChooseTerminal();
    void MoveOn();
    bool SwitchingRulesHold();
    // The delay before the next opening: what is left of the interval since the last pass.
    float RemainingInterval() const;

    unsigned m_nActivationRuleOptions = 0; // stored only
    CBranchLogic m_ActivationRules;
    unsigned m_nSwitchingRuleOptions = 0; // stored only
    CBranchLogic m_SwitchingRules;
    int m_nTemplateKey1 = 0, m_nTemplateKey2 = 0; // keys of the condition-row template
    int m_bActive = 0;
    int m_nCurrentNumber = 0;
    CGLPassingTerminal* m_pCurrentTerminal = nullptr;
    float m_fSwitchInterval = 0.0f; // s
    CTimer m_SwitchTimer;           // since the last pass through any terminal
    int m_nVersion = 4;
};
