#pragma once

#include "devices/cranes/FlowRacks.h"
#include "devices/cranes/GLCrane.h"

#include <string>
#include <vector>

class CGLShootConveyer;

// The stacker crane of an automated storage system: a crane whose lowest rack levels can be flow
// racks of chutes. Loads whose bar code names a chute with a free place are put into it; a chute
// that hands a load on orders the rack pallet of its bar code (job type 7), and a pallet on the
// platform can be put into a cell by a type-8 job; retrievals may end at a chute.
class CGLGyrdCrane : public CGLCrane
{
    DECLARE_SERIAL(CGLGyrdCrane)
public:
    CGLGyrdCrane();

    // ---- Element and crane interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int ResetForRun() override;
    bool TakeLoad(CGLElement* pLoad) override;
    bool AddRackPallet1(CGLElement* pPallet) override;
    bool AddRackPallet2(CGLElement* pPallet) override;
    CGLElement* FindRackPalletByBarCode(const std::string& strCode) const override;
    int ReceiveJobMessage(CMessage* pMessage, float fDt, int nFlag, CGLElement* pOrigin) override;
    int MakeRetrievalJob(CMessage* pMessage) override;
    bool TakeOutputSectionName(std::string& strName) override;
    bool TestCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay, int* pLevel, int nWant,
                  int bSkipReserved) const override;
    bool IsCellFreeAndEmpty(int nBank, int nBay, int nLevel) const override;
    bool SendFinishStoring() override;
    bool TakeFromRack() override;
    bool FindCellForBarCode(const std::string& strCode, int& nBank, int& nBay, int& nLevel,
                            int bIgnorePending) override;
    bool GetLocationText(CGLElement* pLoad, std::string& strOut) override;
    void ClearRack() override; // the chutes stay
    bool IsBusy() override;
    CGLElement* FindAnyRetrievalPallet() override; // a random pallet of the rack
    void DrawRackPallets(const CElementList& pallets, CQoremuView* pView) const override;

    // ---- Own operations ----
    virtual bool StartChuteApproach();
    virtual int GetGyrdOption() const { return m_FlowRacks.m_nGyrdOption; }
    virtual void SetGyrdOption(int n) { m_FlowRacks.m_nGyrdOption = n; }
    virtual int MakeTransferMessage(CGLElement* pPallet, CGLElement* pChute);
    virtual int RequestTransferForChute(CGLElement* pChute);
    virtual void SetFlowRackCapacity(int n);
    virtual void RemoveFlowRacks();
    virtual int IsFlowRackReady() { return m_FlowRacks.IsReady(); }
    virtual int BuildFlowRacks();
    virtual float GetFlowRackSpeed() const { return m_FlowRacks.m_fFlowRackSpeed; }
    virtual void SetFlowRackSpeed(float f);
    virtual int SetFlowRackLevelsClamped(int n);
    virtual void SetFlowRackSlope(float f) { m_FlowRacks.m_fFlowRackSlope = f; }
    virtual void SetFlowRackFirstLength(float f);
    virtual void SetFlowRackEndLength(float f);
    virtual float GetFlowRackFirstLength() const { return m_FlowRacks.m_fFlowRackFirstLength; }
    virtual float GetFlowRackEndLength() const { return m_FlowRacks.m_fFlowRackEndLength; }
    virtual float GetFlowRackSlope() const { return m_FlowRacks.m_fFlowRackSlope; }
    virtual int GetFlowRackLevels() const { return m_FlowRacks.m_nFlowRackLevels; }
    virtual void SetFlowRackLevels(int n);
    virtual void SetFlowRackMode(int n) { m_FlowRacks.m_nFlowRackMode = n; }
    virtual int GetFlowRackMode() const { return m_FlowRacks.m_nFlowRackMode; }

    // The element that stands in a cell (bank counted from 1 for the crane's first bank): the
    // station a worker works the cell at, a flow-rack chute or a pallet; with bReserve one already
    // reserved is refused and a found one reserved.
    CGLElement* FindStationAt(int nBank, int nBay, int nLevel, int bReserve)
    {
        return FindRackPallet(nBank, nBay, nLevel, bReserve);
    }
    CGLShootConveyer* FindChuteForBarcode(const std::string& strCode, int& nBank, int& nBay,
                                          int& nLevel, int bIgnorePending) const;
    int PutIntoChute(CGLElement* pLoad);
    int MakeTransferRetrieval(CMessage* pMessage);
    int MakeTransferStoring(CMessage* pMessage);
    // Chutes ask before they remove loads that a pick emptied.
    int RemovesEmptiedLoads() const { return m_FlowRacks.m_nGyrdOption != 0; }
    int GetFlowRackCapacity() const { return m_FlowRacks.m_nFlowRackCapacity; }
    int GetChuteStoring() const { return m_FlowRacks.m_nChuteStoring; }
    void SetChuteStoring(int n) { m_FlowRacks.m_nChuteStoring = n; }

    CFlowRacks m_FlowRacks;

protected:
    // Hands the platform load to the job target turned a quarter back; false when it refused.
    bool HandOverTurned(CGLElement* pTarget);

    std::string m_strGyrdText; // kept with no behaviour, cleared at every run reset
    int m_nGyrdWord = 0;
};

// A small record kept with the storage-system crane's files: two texts.
class CLocTable : public CObject
{
    DECLARE_SERIAL(CLocTable)
public:
    void Serialize(CArchive& ar) override;

    std::string m_strText1;
    std::string m_strText2;
};
