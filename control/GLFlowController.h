#pragma once

#include "elements/GLElement.h"
#include "elements/NamedConnections.h"

#include <string>

// Limits the loads in a zone of a line. It stands in the line: a load handed to it goes straight
// on to its next element and is counted in. Elements at the end of the zone, which the
// controller holds on "ControlConnect1", count loads out. At the high mark it closes and offers
// no room; at the low mark it opens again, at its next powered step.
class CGLFlowController : public CGLElement, public CConnectionSignalReceiver
{
    DECLARE_SERIAL(CGLFlowController)
public:
    CGLFlowController();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void GetValueList(std::vector<std::string>& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    int IsConcreteClass() override { return 1; }
    CGLElement* Create() override { return nullptr; } // a flow controller is not duplicated

    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // A signed change of the count: positive changes add to the in-total, negative ones to the
    // out-total.
    void AddFlow(int nDelta) override;
    void UpdateOpen();

    int IsBusy() { return m_bOpen ? 0 : 1; }
    void SetBusy(int /*bBusy*/) {}
    int IsOpen() const { return m_bOpen; }
    int GetHighFlow() { return m_nHighFlow; }
    void SetHighFlow(int n) { m_nHighFlow = n; }
    int GetLowFlow() { return m_nLowFlow; }
    void SetLowFlow(int n) { m_nLowFlow = n; }
    int GetFlowCounter() { return m_nFlowCounter; }
    void SetFlowCounter(int n) { m_nFlowCounter = n; }
    int GetFlowInTotal() const { return m_nFlowInTotal; }
    int GetFlowOutTotal() const { return m_nFlowOutTotal; }

private:
    int m_bOpen = 1;
    int m_nHighFlow = 20;
    int m_nLowFlow = 15;
    int m_nFlowCounter = 0;
    int m_nFlowInTotal = 0;
    int m_nFlowOutTotal = 0;
    int m_nVersion = 3;
};
