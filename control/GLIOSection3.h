#pragma once

#include "control/GLIOSection2.h"

// The multi-place input/output section of the linear track system and the tier crane: Capacity
// equal places of pitch Length / Capacity, loads advancing place by place like on an
// accumulating conveyor, readiness and requests following the serving track system or crane.
// Place k (1 .. n) has its centre at (k - 1/2) x pitch from the start end.
class CGLIOSection3 : public CGLIOSection2
{
    DECLARE_SERIAL(CGLIOSection3)
public:
    CGLIOSection3();
    CGLIOSection3(float x, float z, float y, const std::string& strName, int nNumber,
                  CElementDocServices* pDocument);

    void Serialize(CArchive& ar) override;
    // Only the format word: the section's defaults come from its construction.
    void InitializeElement() override;
    void GetStandardProperties(CPropertyList& list) override;
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    int IsOccupied() override { return m_WorkList.empty() ? 0 : 1; }
    // The held load of that name, else none.
    CGLElement* GetControlConnectText(const std::string& strName) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    void OnDeviceParametersLoaded() override;
    CGLElement* Create() override;
    float GetPickOffset(int nPlace, double dLoadLength) override;
    CMessage* BuildTransportRequest(CGLElement* pLoad) override;
    int CanTakeRetrieval(int* pReady) override;

    // The Y of the first (far false) or last place of a section lying across the Y axis.
    virtual float GetEndPlaceY(bool bFar);

    // The tier crane sizes its sections in cells: one cell per place.
    virtual int GetCellCount() const { return m_nCapacity; }
    virtual void SetCellCount(int n) { SetCapacity(n); }
    // The top a serving crane reaches: the section's height query.
    virtual float GetTopHeight() { return GetHeight(); }
    // Applies Form to the mechanism.
    virtual void ApplyForm() { UpdateKindFromForm(); }

protected:
    void StepHandToParent(float* pDt) override;
    void StepDeliverToNext(float* pDt) override;
    void StepMoveToPickPoint(float* pDt) override;
    void StepMoveToExit(float* pDt) override;
    void StepWaitForParent(float* pDt) override;
    bool IsParentReadyForMe() override;
    float GetRoomAsOutput(CGLElement* pFrom, CGLElement* pLoad) override;
    float GetRoomAsInput(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekRoomAsOutput(const CGLElement* pFrom) const override;
    float PeekRoomAsInput(const CGLElement* pFrom) const override;
    int AcceptStoringLoad(CGLElement* pLoad) override;
    int AcceptRetrievedLoad(CGLElement* pLoad) override;

    float Pitch() const { return m_fLength / static_cast<float>(m_nCapacity); }
    bool NextHoldsLoad() const;
    // No place left: the last place stays free while the next device holds a load.
    bool PlacesFull() const;

    int m_nFormatWord = 1;
};
