#pragma once

#include "devices/conveyors/GLSectionConveyer.h"
#include "document/UndoCommands.h"
#include "elements/EditLocation.h"

#include <memory>

class CBranchLogic;

// A section conveyor that stops each pallet at its centre and, by its mode, builds it up from
// boxes handed to its marker arrow (palletizing), breaks it down (depalletizing) or lets it pass.
// Where a pallet leaves to is chosen at the centre by the section's branch rules. The marker is
// the element base's second held object, so the record, the undo and the deletion of the section
// keep it with the section.
class CGLPalDepalSectionConveyer : public CGLSectionConveyer,
                                   public CEditArrowOwner,
                                   public CSectionStatusClient
{
    DECLARE_SERIAL(CGLPalDepalSectionConveyer)
public:
    // m_nModeFlags bits.
    enum : int
    {
        MODE_PALLETIZE = 1,
        MODE_DEPALLETIZE = 2,
        FLAG_PLACE_BLOCKED = 4, // no pallet is ready for a box
        FLAG_UNLOADING = 8,
        MODE_PASS = 16,
        FLAG_EXIT_CHOSEN = 32,
        FLAG_TURN_HOLD = 64,
        FLAG_WAIT_EXIT = 128, // complete, waiting for an exit decision
    };

    CGLPalDepalSectionConveyer();
    ~CGLPalDepalSectionConveyer() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void ExchangeProfileDefaults(int bWrite) override; // section "PalDepalSectionConveyer"
    int ResetForRun() override;
    void GetCreatedNames(std::vector<std::string>& names) override; // the marker
    void OnElementDeleted(CGLElement* pGone) override;
    // What the section keeps of the pallet at the centre (the boxes counted onto it, its exit
    // and the section's hold) goes with the pallet's undo place: an undone delete gives it back.
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    bool HearsOfEveryDeletion() const override { return true; }
    bool IsDepalletizer() override { return TestFormFlag(MODE_DEPALLETIZE); }
    void MoveForm(int nForm, float fDt) override;
    // A pallet's exit is chosen at the centre by the branch rules, not on its arrival.
    void AcceptForm(int nForm, CGLElement* pLoad) override { AcceptEntry(nForm, pLoad); }
    // Menu 433: submenu 7 for forms 0, 1, 6, 7, 8, submenu 8 for forms 2 to 5.
    void ShowContextMenu() override;
    void DrawExtra(CQoremuView* pView) const override; // the marker
    // Turns the marker toward the section's centre line and lifts it to the section's height;
    // run when the marker is made or moved, so that drawing only reads.
    void ArrangeLoads() override;
    bool HasLoadArrangement() override { return true; }
    void OnParametersChanged() override; // the section's, then the marker follows the height
    // The section's end points, the kind asked kept first (also one the form has no end for).
    int GetPosition(int nKind, float* pX, float* pZ, float* pY) override;
    int GetInletEnd(int nKind, float* pX, float* pZ, float* pY) override;
    int GetLastPointKind2() const { return m_nLastPointKind2; }

    // ---- The marker's load hand-over ----
    int GetArrowOwnerKind() const override { return ARROW_OWNER_LOAD_TAKER; }
    int AcceptArrowLoad(CGLElement* pArrow, CGLElement* pLoad) override;
    float GetArrowRoom(CGLElement* pArrow, CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekArrowRoom(const CGLElement* pArrow, const CGLElement* pFrom) const override;
    // Puts a box on the pallet at the centre; 1 when it was put there.
    int PlaceLoadOnPallet(CGLElement* pBox);

    // ---- Depalletizing ----
    // Bits of a load's first state word.
    enum : unsigned int
    {
        LOAD_BEING_UNLOADED = 1u,     // the pallet being broken down
        LOAD_AT_CENTRE = 2u,          // the pallet waits at the centre of this section
        LOAD_MADE_BY_UNLOADING = 128u // a carton taken from a pallet of loose goods
    };
    // One work interval of breaking the pallet down: the first time sets the boxes aside and
    // files their job requests, then one box goes to the marker's next element.
    void UnloadStep(CGLElement* pPallet);
    // Sets aside n boxes of the pallet (0: all) in the unload list; false after a device error
    // that lets the run go on (a stopping one does not return).
    bool BuildUnloadList(CGLElement* pPallet, int n);
    void TakeBoxFromPallet(CGLElement* pPallet, CGLElement* pBox);
    // One job request per set-aside box to every job manager of the marker.
    void SendUnloadJobRequests();
    void ForgetHeldObject(CGLElement* pObject) override; // drops it from the unload list
    CElementList& GetUnloadList() { return m_WorkList2; }

    // ---- Modes ----
    // Palletizing -> depalletizing -> pass-through -> palletizing, then a new marker; one undo
    // step of the document.
    void CycleSectionForm();
    int GetSectionStatus() override { return m_nModeFlags; }
    void SetSectionStatus(int nStatus) override { m_nModeFlags = nStatus; }
    // Removes the marker (flag 1) and, unless passing through, makes a new one.
    virtual void RebuildMarker(int nFlag);
    bool TestFormFlag(int nBits) const { return (m_nModeFlags & nBits) != 0; }
    void SetFormFlags(int nBits) { m_nModeFlags |= nBits; }
    void ClearFormFlags(int nBits) { m_nModeFlags &= ~nBits; }
    int GetModeFlags() const { return m_nModeFlags; }
    int GetDePalletCount() const { return m_nDePalletCount; }
    void SetDePalletCount(int n) { m_nDePalletCount = n; }
    CGLElement* GetMarker() const { return m_pHeldObject2; }
    // The pallet at the head of the work list waits at the centre: a bit of the pallet's own,
    // so a model saved while it waits goes on from there when it is opened again.
    bool IsAtCentre() const;
    virtual bool IsPalletCompleted() const;
    CBranchLogic& GetBranchLogic() { return *m_pBranchLogic; }

    // ---- Data (units: m, s) ----
    int m_nPalDepalVersion = 5;
    int m_nModeFlags = MODE_PALLETIZE | FLAG_PLACE_BLOCKED;
    CTimer m_WorkTimer;
    float m_fWorkInterval = 2.0f;
    int m_nWorkCount = 0;
    int m_nDePalletCount = 5;
    int m_nEndMarkMode = 1;
    int m_nLastBoxMarkMode = 0;
    int m_nUnloadCountSource = 0;
    int m_nCopyAttributes = 0;
    int m_nLastPointKind2 = 0; // the connection-point kind asked last; not stored

private:
    void ApproachCentre(CGLElement* pPallet, float& fDt);
    // The exit code chosen by the branch rules; -1 while no rule holds.
    int ChooseExitByRules(CGLElement* pPallet);
    bool TurnsAt(int nExit) const;
    void CreateMarker();
    void RemoveMarker();

    std::unique_ptr<CBranchLogic> m_pBranchLogic; // exit rules, owner = this section

protected:
    // Marks the pallet complete: its release mark, which is saved with it.
    void CompletePallet(CGLElement* pPallet);
    void SetAtCentre(bool bAt);

    CGLElement* m_pWorkPallet = nullptr;
    bool m_bPalletCompleted = false; // the last pallet completed here (the berth's parked one)
};
