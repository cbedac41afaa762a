#pragma once

#include "devices/cranes/FlowRacks.h"

#include <string>

class CQoremuView;

// A storage-system crane over its base crane TBase (the single crane or the double-carriage
// crane): the flow racks and every rack rule the chutes change, so that each storage-system
// crane answers its cells, its put-away into chutes, its texts and its drawing in one way. The
// job flows differ by base crane; they share the chute approach and the turned hand-over here.
// Defined for CGLCrane and CGLZephMultiCrane only.
template <class TBase> class CFlowRackCrane : public TBase
{
public:
    // ---- Rack and cells ----
    // A pallet for bank 1 or 2: into its chute when flow racks are on and one takes it, else
    // onto the rack side as the base crane puts it.
    bool AddRackPallet1(CGLElement* pPallet) override;
    bool AddRackPallet2(CGLElement* pPallet) override;
    // The double-carriage crane's racks 3 and 4 (the single crane has none): the same.
    int AddPalletToRack3(CGLElement* pPallet) override;
    int AddPalletToRack4(CGLElement* pPallet) override;
    CGLElement* FindRackPalletByBarCode(const std::string& strCode) const override;
    bool FindCellForBarCode(const std::string& strCode, int& nBank, int& nBay, int& nLevel,
                            int bIgnorePending) override;
    bool TestCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay, int* pLevel, int nWant,
                  int bSkipReserved) const override;
    bool IsCellFreeAndEmpty(int nBank, int nBay, int nLevel) const override;
    // With chute storing on, a chute with room is a storing cell as well.
    bool StoresOnlyInEmptyCells() const override { return m_FlowRacks.m_nChuteStoring == 0; }
    bool TakeOutputSectionName(std::string& strName) override;
    bool GetLocationText(CGLElement* pLoad, std::string& strOut) override;
    void ClearRack() override; // the chutes stay
    bool IsBusy() override;
    CGLElement* FindAnyRetrievalPallet() override; // a random pallet of the rack
    void DrawRackPallets(const CElementList& pallets, CQoremuView* pView) const override;
    void OnElementDeleted(CGLElement* pGone) override;

    // ---- Flow-rack settings ----
    int GetGyrdOption() const { return m_FlowRacks.m_nGyrdOption; }
    void SetGyrdOption(int n) { m_FlowRacks.m_nGyrdOption = n; }
    int BuildFlowRacks() { return m_FlowRacks.Build(*this); }
    void RemoveFlowRacks() { m_FlowRacks.Remove(*this); }
    int IsFlowRackReady() const { return m_FlowRacks.IsReady(); }
    void SetFlowRackMode(int n) { m_FlowRacks.m_nFlowRackMode = n; }
    int GetFlowRackMode() const { return m_FlowRacks.m_nFlowRackMode; }
    void SetChuteStoring(int n) { m_FlowRacks.m_nChuteStoring = n; }
    int PutIntoChute(CGLElement* pLoad) { return CFlowRacks::PutIntoChute(*this, pLoad); }

    // Takes the job pallet onto the platform and heads for the job's chute (mode 18).
    virtual bool StartChuteApproach();

    CFlowRacks m_FlowRacks;

protected:
    // Takes the job pallet onto the platform as the base crane's carriage does; false when it
    // is not done yet.
    virtual bool PickPalletForChute() = 0;
    // A pallet put away into bank 1 or 2, its flag word 1 cleared: true when its chute took it.
    bool PutIntoOwnChute(CGLElement* pPallet);
    // The run reset's own part: the fork out on side 1, an empty platform, the texts cleared.
    void ResetFlowRackRun();
    // A load handed in with flow racks on: to its chute's cell when the chute has room, else to
    // its rack cell, onto the platform with that cell as the job's; false when it is refused.
    bool ReceiveLoadForCell(CGLElement* pLoad);
    // The travel and lift targets of a retrieval of the job pallet at the job's level.
    void AimAtJobPallet();
    // A retrieval for a chute (mode 17) once the fork take has started (bForkTaking) or ended:
    // what TakeFromRack answers.
    bool TakeForChute(bool bForkTaking);
    // Hands the platform load to the job target turned a quarter back; false when it refused.
    bool HandOverTurned(CGLElement* pTarget);

    std::string m_strGyrdText; // kept with no behaviour, cleared at every run reset
    int m_nGyrdWord = 0;
};
