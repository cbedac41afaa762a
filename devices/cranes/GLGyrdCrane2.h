#pragma once

#include "devices/cranes/FlowRacks.h"
#include "devices/cranes/GLZephMultiCrane.h"

#include <string>

// The storage-system crane on the double-carriage crane: the double-carriage crane's planning,
// step and job intake, with the storage-system crane's flow racks of chutes, its transfer jobs
// (types 7 and 8) and its retrieval to an output section or a free chute, all on carriage 1's
// job. The rack is divided into SpanCount equal spans of SpanCellCount bays. It is not a kind of
// the storage-system crane: chutes never ask it for transfers.
class CGLGyrdCrane2 : public CGLZephMultiCrane
{
    DECLARE_SERIAL(CGLGyrdCrane2)
public:
    CGLGyrdCrane2();

    // ---- Element and crane interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int ResetForRun() override;
    void GetStandardProperties(CPropertyList& list) override;
    void AddClassProperties(CPropertyList& list) override;
    bool GetLocationText(CGLElement* pLoad, std::string& strOut) override;
    void ClearRack() override; // the chutes stay
    bool IsBusy() override;
    CGLElement* FindRackPalletByBarCode(const std::string& strCode) const override;
    bool AddRackPallet1(CGLElement* pPallet) override;
    bool AddRackPallet2(CGLElement* pPallet) override;
    bool FindCellForBarCode(const std::string& strCode, int& nBank, int& nBay, int& nLevel,
                            int bIgnorePending) override;
    bool SendFinishStoring() override;
    bool TakeFromRack() override;
    bool TakeLoad(CGLElement* pLoad) override;
    void DrawRackPallets(const CElementList& pallets, CQoremuView* pView) const override;
    bool IsCellFreeAndEmpty(int nBank, int nBay, int nLevel) const override;
    bool TestCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay, int* pLevel, int nWant,
                  int bSkipReserved) const override;
    bool TakeOutputSectionName(std::string& strName) override;
    void RebuildBaySections() override;
    int StartCarriageJob(CMessage* pMessage, int nCarriage) override;
    int MakeRetrievalJobForCarriage1(CMessage* pMessage);
    // A random pallet of the rack.
    CGLElement* FindAnyRetrievalPallet() override { return CFlowRacks::FindRandomPallet(*this); }

    // ---- Own operations ----
    bool StartChuteApproach();
    int GetSpanCount() const { return m_nSpanCount; }
    void SetSpanCount(int n) { m_nSpanCount = n; }
    int GetSpanCellCount() const { return m_nSpanCellCount; }
    void SetSpanCellCount(int n) { m_nSpanCellCount = n; }
    int GetGyrdOption() const { return m_FlowRacks.m_nGyrdOption; }
    void SetGyrdOption(int n) { m_FlowRacks.m_nGyrdOption = n; }
    int BuildFlowRacks() { return m_FlowRacks.Build(*this); }
    void RemoveFlowRacks() { m_FlowRacks.Remove(*this); }
    int IsFlowRackReady() const { return m_FlowRacks.IsReady(); }
    void SetFlowRackMode(int n) { m_FlowRacks.m_nFlowRackMode = n; }
    int GetFlowRackMode() const { return m_FlowRacks.m_nFlowRackMode; }
    void SetChuteStoring(int n) { m_FlowRacks.m_nChuteStoring = n; }
    int PutIntoChute(CGLElement* pLoad) { return CFlowRacks::PutIntoChute(*this, pLoad); }

    CFlowRacks m_FlowRacks;
    int m_nSpanCount = 3;
    int m_nSpanCellCount = 4;

private:
    // The largest span counts a record may hold: the bay sections are built from them.
    static constexpr int MAX_SPANS = 10000;
    std::string m_strGyrdText; // kept with no behaviour, cleared at every run reset
    int m_nGyrdWord = 0;
};
