#pragma once

#include "devices/conveyors/GLConveyer.h"

#include <string>

// A chute: a short conveyor that holds at most Capacity loads, carries them to its outlet at the
// chute speed (the conveyor's default speed, not Speed), packs them a tenth of their own length
// apart and hands the head load on when the next element has room for it. Every accepted load
// posts a job request through "JobRequestConnect1".
class CGLShootConveyer : public CGLConveyer
{
    DECLARE_SERIAL(CGLShootConveyer)
public:
    CGLShootConveyer();
    CGLShootConveyer(float x, float z, float y, const std::string& strName, int nNumber,
                     CElementDocServices* pDocument);
    // No destructor of its own: the straight conveyor's takes the carried loads out of the model
    // with the chute, each cut loose first, so the order they go in makes no difference.

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override; // menu 396, submenu 12
    int IsFull() override { return m_nCapacity <= static_cast<int>(m_WorkList.size()) ? 1 : 0; }
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override
    {
        return m_WorkList.empty() ? m_fLength : 0.0f;
    }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // A plate 0.05 Height thick with rails and legs sized by the Height; the loads stand on the
    // plate from the head until their running length passes the chute's.
    void Draw(CQoremuView* pView) const override;
    void DrawLoads(CQoremuView* pView) const override;
    // The ports point sideways: an element joined at either end stands at right angles.
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    // Asked once a layout has placed the chute: InputRotationAngle 0, -90 or 90 for
    // InputRotation 0, 1 or 2 (other values leave it); answers 1.
    int InitializeDeviceLink() override;

    int DecrementBoxCount();
    void ResetBoxCount() { m_nBoxCount = 0; }
    void IncrementBoxCount() { ++m_nBoxCount; }
    int RequestReplenishment();
    // Free places; 0 while ordered boxes are pending unless bIgnorePending.
    int GetRoomCount(int bIgnorePending);
    int GetCapacity() const { return m_nCapacity; }
    void SetCapacity(int n) { m_nCapacity = n; }
    void SetHandOverBlocked(int b) { m_bHandOverBlocked = b; }
    int IsHandOverBlocked() const { return m_bHandOverBlocked; }
    int GetBoxCount() const { return m_nBoxCount; }
    // Whether boxes ordered from the parent crane are still to come.
    int HasPendingBoxes() const { return m_nBoxCount > 0 ? 1 : 0; }
    // Distance the chute's loads travelled, kept in the element's action-time value: the model
    // file saves it and GetFreeRoomThrough answers it.
    double GetTravel() const { return m_fRoomLength; }
    // Puts the head's front at the outlet and each following load a tenth of its length behind.
    void PackLoads();
    // Picking from the chute: takes up to nWanted items of the product, in the pack unit (0 loose
    // pieces, 1 inners, 2 outers, any other value no limit), out of the carried loads from the
    // head. The first carton taken is the answer and stands for every item taken (its quantity
    // the total); the others leave the model. Under a storage-system crane that removes emptied
    // loads, every load left without items leaves the chute and the model, and a replacement is
    // ordered for it. nPicked: the items taken. Null when the chute gave none. The workers'
    // pick-ups name a stock or a crane, and the crane has no take-product of its own that would
    // reach its chutes, so no run path asks a chute yet.
    CGLElement* PickItems(const std::string& strProduct, int nUnit, int nWanted, int& nPicked);

private:
    void InitializeShoot();
    // Moves a carried load along the chute by d (its hold bits honoured) and turns it when it
    // passes the stop point; answers the distance moved.
    float MoveChuteLoad(CGLElement* pLoad, float d);

    int m_nCapacity = 10;
    int m_nShootVersion = 4;
    int m_bHandOverBlocked = 0; // not archived
    int m_nBoxCount = 0;
};
