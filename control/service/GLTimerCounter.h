#pragma once

#include "elements/GLElement.h"

#include <string>
#include <vector>

// Turns simulated time into a count and pushes it every step to the elements linked to it (its
// reference links), which drive their animation by it. The count is the whole seconds
// accumulated times CountPerSec; the time starts again from 0 once the count reaches
// ResetCount (-1: never).
class CGLTimerCounter : public CGLElement
{
    DECLARE_SERIAL(CGLTimerCounter)
public:
    CGLTimerCounter();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    CGLElement* Create() override;
    int IsConcreteClass() override { return 1; }
    // Starts the active view's link mode: the next element picked is linked with the counter.
    void OnDoubleClick() override;

    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // trunc(accumulated time) x counts per second.
    int GetCount() const;
    int GetCountPerSec() { return m_nCountPerSec; }
    void SetCountPerSec(int n) { m_nCountPerSec = n; }
    int GetResetCount() { return m_nResetCount; }
    void SetResetCount(int n) { m_nResetCount = n; }
    float GetAccumulatedTime() { return m_fAccumulatedTime; }
    void SetAccumulatedTime(float f) { m_fAccumulatedTime = f; }

private:
    float m_fAccumulatedTime = 0.0f; // s
    int m_nVersion = 1;
    int m_nCountPerSec = 1;
    int m_nResetCount = -1;
};
