#pragma once

#include "devices/loads/DePalletizingStation.h"
#include "elements/EditLocation.h"
#include "kernel/TimerManager.h"

#include <cstdint>
#include <string>

class CBASEWork;
class CObList;
class COrderFileDB;

// The depalletizing station in which the pallet stops in the middle of the deck: the station
// sets aside the children to take off (the element's second list), hands one per unload period
// to the element behind its edit arrow, then releases the pallet, files its job request and
// lets it run on. Vehicles use it as an unloading platform.
class CGLDePalletizingStation2 : public CGLDePalletizingStation, public CEditArrowOwner
{
    DECLARE_SERIAL(CGLDePalletizingStation2)
public:
    // Bits of a load's first flag word.
    enum : unsigned int
    {
        LOAD_STAGED_HERE = 1u, // a pallet whose children are set aside at this station
        LOAD_MADE_HERE = 128u, // a set-aside carton the station made itself
    };

    CGLDePalletizingStation2();
    ~CGLDePalletizingStation2() override;

    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int
    GetWorkCount() const override; // the deck's loads, dummies and the set-aside list not counted
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void ForgetHeldObject(CGLElement* pObject) override; // drops it from the set-aside list
    void GetCreatedNames(std::vector<std::string>& names) override; // makes the arrow
    void ArrangeLoads() override; // turns the arrow away from the station
    // Changed parameters (a new Height among them) move the arrow along as a drag of it does.
    void OnParametersChanged() override;
    bool HasLoadArrangement() override { return true; }
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGroup; }

    int GetArrowOwnerKind() const override { return ARROW_OWNER_OTHER; }
    int AcceptArrowLoad(CGLElement*, CGLElement*) override { return 0; }
    float GetArrowRoom(CGLElement*, CGLElement*, CGLElement*) override { return 0.0f; }
    // Read only, as above: the station takes no load by an arrow.
    float PeekArrowRoom(const CGLElement*, const CGLElement*) const override { return 0.0f; }

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    void GetStandardProperties(CPropertyList& list) override;
    void WriteProfile(const std::string& strSection, const std::string& strFile) override;
    void ReadProfile(const std::string& strSection, const std::string& strFile) override;

    // The middle of the deck in the parent's frame (x, height, y).
    virtual void GetUnloadingPoint(double* pX, double* pZ, double* pY);
    virtual std::string GetPlatformGroup() { return m_strPlatformGroup; }
    virtual void SetPlatformGroup(const std::string& str) { m_strPlatformGroup = str; }
    // A vehicle bound for the station waits while any load is on the deck; the cars ask the
    // element's occupancy query.
    bool HoldsLoad() override { return !m_WorkList.empty(); }
    int IsOccupied() override { return HoldsLoad() ? 1 : 0; }
    // On a car track the station's place along the flow is the track's measure of it.
    float GetPositionX() const override;
    // A move given in the track's frame: turned by the track's and its parent's heading first.
    void MoveBy(float dx, float dz, float dy) override;

    CGLElement* GetArrowElement() const { return m_pHeldObject1; }
    int GetUnloadState() const { return m_nUnloadState; }
    int GetMaxLoads() const { return m_nMaxLoads; }
    void SetMaxLoads(int n) { m_nMaxLoads = n; }
    void SetJobRequestGroup(const std::string& str) { m_strJobRequestGroup = str; }
    CTimer& GetUnloadTimer() { return m_UnloadTimer; }

protected:
    const char* GetProfileSection() const override;
    // A load run on leaves the vehicles' count of the station's loads.
    void OnLoadHandedOn(CGLElement* pLoad) override;

private:
    void CreateEditArrow();
    bool IsUnloadFinished(CGLElement* pPallet);
    const CObList* FindOrderEntry(const CBASEWork& pallet);
    int TargetCount(CGLElement* pPallet);
    void UnloadPeriod(CGLElement* pPallet);
    void StageChildren(CGLElement* pPallet, int n);
    void AfterHandOver(CGLElement* pPallet, CGLElement* pStaged);
    void ApplyLastMark(CGLElement* pPallet, CGLElement* pStaged);
    void RequestStagedJobs(CGLElement* pPallet);
    void DiscardStagedLoads();
    void ReportCount(unsigned nString, int n, int nOn);

    int m_nUnloadState = 0;
    CTimer m_UnloadTimer;
    float m_fUnloadPeriod = 2.0f; // s, kept in the record
    std::string m_strJobRequestGroup;
    int m_nMaxLoads = 0;
    std::string m_strPlatformGroup;
    int m_nVersion2 = 3;
    // The order entry the finished test last found and what it was found for: the test runs
    // every sub-step, and the entry is looked up again only when the pallet's batch or bar code
    // or the order lists have changed.
    struct SOrderEntry
    {
        bool bFound = false;
        const COrderFileDB* pOrders = nullptr;
        std::uint64_t nListChanges = 0;
        std::string strBatch, strBarCode;
        const CObList* pList = nullptr;
    } m_OrderEntry;
};
