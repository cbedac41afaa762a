#pragma once

#include "devices/cranes/FlowRackCrane.h"
#include "devices/cranes/GLCrane.h"

#include <string>
#include <vector>

class CGLShootConveyer;

// The stacker crane of an automated storage system: a crane whose lowest rack levels can be flow
// racks of chutes. Loads whose bar code names a chute with a free place are put into it; a chute
// that hands a load on orders the rack pallet of its bar code (job type 7), and a pallet on the
// platform can be put into a cell by a type-8 job; retrievals may end at a chute.
class CGLGyrdCrane : public CFlowRackCrane<CGLCrane>
{
    DECLARE_SERIAL(CGLGyrdCrane)
public:
    CGLGyrdCrane();

    // ---- Element and crane interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int ResetForRun() override;
    bool TakeLoad(CGLElement* pLoad) override;
    int ReceiveJobMessage(CMessage* pMessage, float fDt, int nFlag, CGLElement* pOrigin) override;
    int MakeRetrievalJob(CMessage* pMessage) override;
    bool SendFinishStoring() override;
    bool TakeFromRack() override;

    // ---- Own operations ----
    virtual int MakeTransferMessage(CGLElement* pPallet, CGLElement* pChute);
    virtual int RequestTransferForChute(CGLElement* pChute);
    virtual void SetFlowRackCapacity(int n);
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

    // The element that stands in a cell (bank counted from 1 for the crane's first bank): the
    // station a worker works the cell at, a flow-rack chute or a pallet; with bReserve one already
    // reserved is refused and a found one reserved.
    CGLElement* FindStationAt(int nBank, int nBay, int nLevel, int bReserve)
    {
        return FindRackPallet(nBank, nBay, nLevel, bReserve);
    }
    CGLShootConveyer* FindChuteForBarcode(const std::string& strCode, int& nBank, int& nBay,
                                          int& nLevel, int bIgnorePending) const;
    int MakeTransferRetrieval(CMessage* pMessage);
    int MakeTransferStoring(CMessage* pMessage);
    // Chutes ask before they remove loads that a pick emptied.
    int RemovesEmptiedLoads() const { return m_FlowRacks.m_nGyrdOption != 0; }
    int GetFlowRackCapacity() const { return m_FlowRacks.m_nFlowRackCapacity; }
    int GetChuteStoring() const { return m_FlowRacks.m_nChuteStoring; }

protected:
    bool PickPalletForChute() override { return TakeJobPalletOntoPlatform() != 0; }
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
