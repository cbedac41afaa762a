#pragma once

#include "devices/loads/PalletizingStation.h"
#include "elements/EditLocation.h"

// The palletizing station whose pallet stops in the middle of the deck and takes its loads
// through an edit arrow beside the deck: a load delivered to the arrow goes onto the waiting
// pallet once it has stood a settle period since it arrived or took its last load. A complete
// pallet gets its release mark and runs on. The arrow is the element's first held object, the
// waiting pallet its second.
class CGLPalletizingStation2 : public CGLPalletizingStation, public CEditArrowOwner
{
    DECLARE_SERIAL(CGLPalletizingStation2)
public:
    CGLPalletizingStation2();
    ~CGLPalletizingStation2() override;

    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int AddLoad(CGLElement* pLoad) override;
    void FinishPallet() override;
    // The first load on the deck whose release mark is not set.
    CGLElement* FindFlaggedWork() override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void GetCreatedNames(std::vector<std::string>& names) override; // makes the arrow
    // Puts the arrow at the deck's height, turned away from the station.
    void ArrangeLoads() override;
    // Changed parameters (a new Height among them) move the arrow along as a drag of it does.
    void OnParametersChanged() override;
    bool HasLoadArrangement() override { return true; }
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGroup; }

    // ---- The arrow's load hand-over ----
    int GetArrowOwnerKind() const override { return ARROW_OWNER_LOAD_TAKER; }
    int AcceptArrowLoad(CGLElement* pArrow, CGLElement* pLoad) override;
    float GetArrowRoom(CGLElement* pArrow, CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekArrowRoom(const CGLElement* pArrow, const CGLElement* pFrom) const override;
    // While a pallet waits ready: its own room for the load; otherwise 0.
    virtual float GetArrowEntrySpace(CGLElement* pFrom, CGLElement* pLoad);
    virtual void SetSideMarkMode(int n) { m_nSideMarkMode = n; }

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    void GetStandardProperties(CPropertyList& list) override;
    void WriteProfile(const std::string& strSection, const std::string& strFile) override;
    void ReadProfile(const std::string& strSection, const std::string& strFile) override;

    CGLElement* GetArrowElement() const { return m_pHeldObject1; }
    CGLElement* GetWaitingPallet() const { return m_pHeldObject2; }
    int IsPalletReady() const { return m_bPalletReady; }
    int GetMaxLoads() const { return m_nMaxLoads; }
    void SetMaxLoads(int n) { m_nMaxLoads = n; }
    int GetSideMarkMode() const { return m_nSideMarkMode; }
    void SetJobRequestGroup(const std::string& str) { m_strJobRequestGroup = str; }
    CTimer& GetSettleTimer() { return m_SettleTimer; }

protected:
    CGLElement* GetEditArrow() override { return m_pHeldObject1; }
    const char* GetProfileSection() const override;
    // The waiting pallet, once run on, is no longer waiting.
    void OnLoadHandedOn(CGLElement* pLoad) override;

private:
    void CreateEditArrow();
    // The waiting pallet's side mark at the corner the robot before the arrow reports.
    void DrawSideMark(CQoremuView* pView) const;

    int m_bPalletReady = 0;
    CTimer m_SettleTimer;
    float m_fSettleTime = 2.0f; // s, kept in the record only
    std::string m_strJobRequestGroup;
    int m_nSideMarkMode = -1; // the corner a communicating robot before it hands over; -1 none
    int m_nMaxLoads = 0;
    int m_nVersion2 = 4;
};
