#pragma once

#include "devices/conveyors/GLPalDepalSectionConveyer.h"

#include <string>
#include <vector>

// One truck berth of a shipping or receiving line: a section of the line with a side spur. In
// the berth forms (Form 6: spur on the -Z side, Form 7: on the +Z side) a pallet that the berth
// accepts stops at the middle, turns into the spur and parks at its end, where the palletizing or
// depalletizing form works on it. Once released it comes back to the middle and goes on along the
// line. Other forms behave as the plain palletizing section.
class CGLTruckBerthPalDepalSectionConveyer : public CGLPalDepalSectionConveyer
{
    DECLARE_SERIAL(CGLTruckBerthPalDepalSectionConveyer)
public:
    // m_nBerthFlags bits.
    enum : int
    {
        BERTH_DECIDED = 32,     // the head load's decision at the middle has been made
        BERTH_TURN_WAIT = 64,   // turned (or came back) at the middle: process-time wait
        BERTH_AT_MIDDLE = 128,  // a load stands at the middle; the work pauses
        BERTH_EXIT = 256,       // the parked pallet has been released
        BERTH_BACKING = 512,    // the pallet is moving back out of the spur
        BERTH_TURNING = 1024,   // the head load turns into the spur or comes back out of it
        BERTH_PERMITTED = 2048, // exit permitted
    };
    // The parked mark in a load's first state word.
    static constexpr unsigned int LOAD_PARKED = 2u;
    static constexpr float NO_ENTRY_LIMIT = -1000.0f;

    CGLTruckBerthPalDepalSectionConveyer();
    ~CGLTruckBerthPalDepalSectionConveyer() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    // A pallet parked when the model was saved: whether it is complete, and whether boxes go
    // onto it, follow from the pallet once its own record is read.
    void AfterLoad() override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void DeleteHeldObjects() override;
    void GetSetValueList(std::vector<std::string>& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    std::string GetShiwakeCode() override { return m_strBerthShiwakeCode; }
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;

    // ---- Transport ----
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void MoveForm(int nForm, float fDt) override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float GetFreeRoomAhead(CGLElement* pFrom, CGLElement* pLoad, float fOffset,
                           CElementList& visited) override;
    bool IsPalletCompleted() const override;
    void DrawExtra(CQoremuView* pView) const override;
    // In the berth forms the side end is the end of the spur, at the berth depth.
    bool GetEndFrame(int nEnd, float& x, float& z, float& fTurn) const override;

    // ---- The forms' own markers ----
    // The berth keeps a marker for its palletizing form and one for its depalletizing form, so
    // that stepping the form hands back the marker (and its links) the form had before; passing
    // through holds neither. Only the held marker takes loads or answers room.
    void RebuildMarker(int nFlag) override;
    void GetCreatedNames(std::vector<std::string>& names) override;
    void SetSectionStatus(int nStatus) override;
    int AcceptArrowLoad(CGLElement* pArrow, CGLElement* pLoad) override;
    float GetArrowRoom(CGLElement* pArrow, CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekArrowRoom(const CGLElement* pArrow, const CGLElement* pFrom) const override;
    // The kept markers' places, so that an undo gives them back to their forms, and the parked
    // pallet's, so that it is parked here again.
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // The parked pallet has a place of its own, and what the berth knows of it goes with it.
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    CGLElement* GetPalletizingMarker() const { return m_pPalletizingMarker; }
    CGLElement* GetDepalletizingMarker() const { return m_pDepalletizingMarker; }

    // ---- Berth ----
    bool IsBerthForm() const { return m_nForm == 6 || m_nForm == 7; }
    void PermitExit() { m_nBerthFlags |= BERTH_PERMITTED; }
    // The berth's one action: the inspected pallet may leave.
    void RequestBerthAction(int /*nAction*/) override { PermitExit(); }
    // The pallet is assigned to this berth: only it may turn in until it has left again.
    void Reserve(CGLElement* pPallet);
    int GetBerthNumber() const { return m_nBerthNumber; }
    // The element's own station number: a branch rule's station "this" names the berth, so the
    // route code the berth controller builds from the number leads the pallet here.
    int GetBerthState() override { return m_nBerthNumber; }
    // Property accessors.
    int GetBerthNumberValue() { return m_nBerthNumber; }
    void SetBerthNumber(int n) { m_nBerthNumber = n; }
    int GetBerthKind() { return m_nBerthKind; }
    void SetBerthKind(int n) { m_nBerthKind = n >= 0 && n <= 2 ? n : 0; }
    std::string GetBerthShiwakeCode() { return m_strBerthShiwakeCode; }
    void SetBerthShiwakeCode(std::string str) { m_strBerthShiwakeCode = std::move(str); }
    float GetBerthDepth() { return m_fBerthDepth; }
    void SetBerthDepth(float f) { m_fBerthDepth = f >= 0.0f ? f : 0.0f; }
    int GetHoldPallets() { return m_nHoldPallets; }
    void SetHoldPallets(int n) { m_nHoldPallets = n; }
    CGLElement* GetParkedPallet() const { return m_pParkedPallet; }
    CGLElement* GetAssignedPallet() const { return m_pAssignedPallet; }
    bool IsReserved() const { return m_bReserved != 0; }
    bool IsSpurBlocked() const { return m_bSpurBlocked != 0; }
    int GetBerthMode() const { return m_nBerthMode; }
    bool TestBerthFlag(int nBits) const { return (m_nBerthFlags & nBits) != 0; }
    // Set by the berth itself when its form has finished the pallet, or by whoever decides that
    // the parked pallet may go (the berth controller for a plain berth).
    void SetExitRequest(bool bOn) { m_bExitRequest = bOn ? 1 : 0; }
    bool HasExitRequest() const { return m_bExitRequest != 0; }
    // Where the head load stops on its way (path coordinate); 0 outside the berth forms.
    float StopPosition(CGLElement* pHead, bool& bHandOver);

    // ---- Data (units: m, s) ----
    int m_nBerthVersion = 7;
    int m_nBerthNumber = 99;
    int m_nBerthKind = 0; // 0 loaded pallets, 1 empty pallets, 2 both
    std::string m_strBerthShiwakeCode;
    int m_bReserved = 0;
    float m_fBerthDepth = 6.0f;
    float m_fEntryLimit = NO_ENTRY_LIMIT;
    int m_bSpurBlocked = 0;
    int m_bSpurWaiting = 0;
    int m_nHoldPallets = 0;

protected:
    void DrawLoad(int nForm, CQoremuView* pView) const override;

private:
    float RoomFor(CGLElement* pFrom, CGLElement* pLoad);
    void UpdateEntryLimit(CGLElement* pFrom, CGLElement* pLoad);
    void MoveForward(CGLElement* pHead, float& fDt);
    void MoveBack(CGLElement* pHead, float& fDt);
    void DecideAtMiddle(CGLElement* pHead);
    void Park(CGLElement* pHead, float fDt);
    void ParkedStep(float fDt);
    void RemoveHead(CGLElement* pHead);

    int m_nBerthFlags = 0;
    int m_nBerthMode = 1; // 1 the head load passes on, 2 it turns into the spur
    int m_bExitRequest = 0;
    CGLElement* m_pAssignedPallet = nullptr;      // not owned
    CGLElement* m_pParkedPallet = nullptr;        // a load of the model, held here while parked
    CGLElement* m_pPalletizingMarker = nullptr;   // owned, an element of the model
    CGLElement* m_pDepalletizingMarker = nullptr; // owned, an element of the model
    bool m_bAskingAhead = false; // its chained room query is asking the elements ahead
    CElementList m_AskedAhead;   // the list of that question, kept so it is not made anew each time
    // The kept marker of the present form; null while passing through.
    CGLElement** KeptMarkerSlot();
    // The held marker becomes the kept marker of its form (a record without kept markers).
    void KeepHeldMarker();
};

bool IsTruckBerth(const CGLElement* pElement);
