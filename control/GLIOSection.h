#pragma once

#include "elements/GLElement.h"

#include <string>

// The small station through which a stacker crane or a lift exchanges loads with the conveyors.
// It is always a child of that device and works both ways at once. Input side: a conveyor hands
// it a load (onto the front place; in double mode onto the back place first), the section sends
// its parent a transport instruction and, when the parent is ready for it and the load has
// waited Time, hands the load over. Output side: the parent puts a load onto the output place,
// the section asks the job manager on "JobRequestConnect1" for a worker and after Time passes
// the load to its next device. Held loads are its children at its origin.
class CGLIOSection : public CGLElement
{
    DECLARE_SERIAL(CGLIOSection)
public:
    CGLIOSection();
    // Placing: at (x, height, y) with a name, number and document, as a child of the parent.
    CGLIOSection(float x, float z, float y, const std::string& strName, int nNumber,
                 CElementDocServices* pDocument, CGLElement* pParent);
    ~CGLIOSection() override;
    CGLIOSection(const CGLIOSection&) = delete;
    CGLIOSection& operator=(const CGLIOSection&) = delete;

    // ---- Element interface ----
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    void ExecuteCommand(CMessage* pMessage) override; // takes the message over
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    void GetValueList(std::vector<std::string>& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    // Room for an incoming load: 0 while the intake place is taken, else Length.
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int GetWorkCount() const override;
    int IsOccupied() override { return m_pOutputLoad != nullptr || m_pHeldObject1 != nullptr; }
    void DeleteHeldObjects() override;
    void OnElementDeleted(CGLElement* pGone) override;
    // The delivered load has a place of its own (PLACE_OUTPUT_LOAD), and the time the held load
    // has waited goes with it, so that an undone delete gives the section back as it was.
    static constexpr int PLACE_OUTPUT_LOAD = 6; // the element base's places are 0 to 5
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    int ResetForRun() override;
    bool HearsOfEveryDeletion() const override { return true; }
    void ShowContextMenu() override;
    void MoveBy(float dx, float dz, float dy) override;
    int HasProfileDefaults() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override;
    bool GetConnectionCounts(int* pInlets, int* pOutlets) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void Draw(CQoremuView* pView) const override;
    CGLElement* Create() override;
    // World points from the section's frame through its parent: the centre (reference point),
    // the input end (-Length/2) and the output end (+Length/2), all at the section's Height.
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    float GetWorldPositionX(int nIndex = 0) override; // of the output end
    float GetWorldPositionZ(int nIndex = 0) override;
    float GetWorldPositionY(int nIndex = 0) override;

    // ---- Section operations ----
    // Gives the front load, else the back load, and empties that place.
    virtual int TakeLoad(CGLElement** ppLoad);
    // Answers the subscriptions to the event; 1 when an "ArrivedBox" report was sent.
    virtual int ReportEvent(const char* pszEvent, CGLElement* pLoad);
    // 0 while the output place holds a load, else Length: a lift delivers a load only when its
    // Length is below this room.
    virtual float GetOutputRoom(CGLElement* pRequester, CGLElement* pLoad);
    // Takes a load the parent delivers onto the output place; 0 while it holds one.
    virtual int AcceptOutputLoad(CGLElement* pLoad);
    // Empties the places and the dwell time.
    virtual void ResetHolding();
    // Asked by a circulating lift: the room of the intake place (0 while a load waits there).
    virtual float GetActionTime(CGLElement* pLift, CGLElement* pLoad)
    {
        return GetFreeRoom(pLift, pLoad);
    }
    // The delivered load, else the front load.
    CGLElement* GetHeldLoad() const
    {
        return m_pOutputLoad != nullptr ? m_pOutputLoad : m_pHeldObject1;
    }
    CGLElement* GetOutputLoad() const { return m_pOutputLoad; }
    // The dwell time is the element's own, kept in its record: a model saved while a load waits
    // goes on with the time already spent.
    float GetHoldingTime() const { return m_fSavedFloat; }
    void SetHoldingTime(float f) { m_fSavedFloat = f; }
    // The section's processing time, the time a load stays before it may leave.
    float GetProcessTimeLength() const { return m_fCycleTime; }
    int GetInputRotation() const { return m_bInputRotation; }
    void SetInputRotation(int b) { m_bInputRotation = b; }
    float GetInputRotationAngle() const { return m_fInputRotationAngle; }
    void SetInputRotationAngle(float f);
    // The message a parent gets for an arriving load; owned by the caller.
    CMessage* BuildTransportMessage(CGLElement* pLoad);

protected:
    void ApplyInputRotation(CGLElement* pLoad);
    // Fills m_aRefPoints (centre, input end, output end) from the current frames.
    void UpdateReferencePoints();
    void GiveReferencePoint(int n, float* pX, float* pZ, float* pY);
    bool IsParentOpen();

    int m_nVersion = 4;
    int m_bInputRotation = 0;
    float m_fInputRotationAngle = 0.0f; // degrees
    CGLElement* m_pOutputLoad = nullptr;
    float m_aRefPoints[3][3] = {}; // world X, height, Y; not saved
};
