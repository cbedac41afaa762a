#pragma once

#include "elements/FlowLinks.h"
#include "elements/GLElement.h"
#include "elements/SharedFunctions.h"
#include "kernel/TimerManager.h"

#include <cstdint>
#include <string>

class CGLSectionConveyer;
class CMergeProfileKeys;

// The behaviour of one form of a section conveyor: it hands each form-dependent call to the
// section's operation for its form. A section holds one per form and uses the one of its Form.
class CSectionFormObject
{
public:
    void Bind(CGLSectionConveyer* pSection, int nForm)
    {
        m_pSection = pSection;
        m_nForm = nForm;
    }
    int GetForm() const { return m_nForm; }
    bool IsMergeForm() const { return m_nForm >= 2 && m_nForm <= 5; }
    void ShowContextMenu();
    void Draw(CQoremuView* pView) const;
    void Move(float fDt);
    void Accept(CGLElement* pLoad);
    float Room(CGLElement* pFrom, CGLElement* pLoad, bool bNoRegistration);

private:
    CGLSectionConveyer* m_pSection = nullptr;
    int m_nForm = 0;
};

// Exit and entry codes of a load on a section: 0 the back end, 1 the front end (the main exit of
// most forms), 2 the +Z side, 3 the -Z side (the branch exit).
enum : int
{
    SECTION_END_BACK = 0,
    SECTION_END_FRONT = 1,
    SECTION_END_PLUS_Z = 2,
    SECTION_END_MINUS_Z = 3,
};

// A short square junction piece of a conveyor line. One load at a time enters from one of the
// form's inlets, travels to the centre, may wait and turn there, and leaves by one of up to two
// exits. While on the section a load's PositionX is its path coordinate: 0 at its entry end,
// Length / 2 at the centre, Length at its exit end.
//
// Forms (Form 0..8): 0 straight with a +Z side inlet and a -Z branch exit, 1 two inlets (back,
// front) and two side exits, 2 and 3 merges from the +Z or -Z side, 4 merge of back and front to
// the +Z side, 5 merge from both sides, 6 and 7 straight with a -Z or +Z branch exit, 8 a T that
// sends to -Z (main) or +Z (branch).
class CGLSectionConveyer : public CGLElement, public CFlowLinkHooks
{
    DECLARE_SERIAL(CGLSectionConveyer)
public:
    static constexpr int FORM_COUNT = 9;
    static constexpr int RULE_COUNT = 3;

    CGLSectionConveyer();
    ~CGLSectionConveyer() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    float GetSpeed() override { return m_fSpeed; }
    void GetCreatedNames(std::vector<std::string>& names) override; // the priority timer
    void OnParametersChanged() override; // validates the settings, applies the form
    // A Form written from outside (its property, a batch device's expression) takes effect at
    // once: the step runs the form object that the drawing would otherwise only show.
    void SetForm(int nValue) override;
    int GetShapeKind() override; // the form code
    bool GetConnectionCounts(int* pInlets, int* pOutlets) override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    void GetStandardProperties(CPropertyList& list) override;
    void AddClassProperties(CPropertyList& list) override;
    int HasProfileDefaults() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override; // section "SectionConveyer"
    void ShowContextMenu() override;
    void ExecuteCommand(CMessage* pMessage) override; // report subscriptions; takes it over
    void Draw(CQoremuView* pView) const override;     // reads the model only

    // ---- Links: side inlets ----
    void AddFeeder(CGLElement* pFeeder, int nKind, int nSide) override;
    int IsInputOf(CGLElement* pElement) override; // the side-inlet number, 0 for none
    int RemoveInletLink(CGLElement* pElement) override;
    void SetPreviousDevice(CGLElement* pValue) override;
    void SetPreviousDevice2(CGLElement* pValue) override;
    void SetPreviousDevice3(CGLElement* pValue) override;
    void SetPreviousDevice4(CGLElement* pValue) override;
    void SetPreviousBranchDevice(CGLElement* pValue) override;
    void SetPreviousBranchDevice2(CGLElement* pValue) override;
    bool DisconnectPrevious(CGLElement* pElement = nullptr) override;
    bool ClearPreviousLinksTo(CGLElement* pElement) override;
    bool ClearPreviousBranchLinkTo(CGLElement* pElement) override;
    bool ClearPreviousBranch2LinkTo(CGLElement* pElement) override;
    void HighlightLinks(int bOn) override;
    // Undo records also keep the two side-inlet lists.
    CElementUndoState* CreateUndoState() override;
    void SaveUndoState(CElementUndoState& state) override;
    void RestoreUndoState(CElementUndoState& state) override; // swaps: a second call undoes it
    // Copying a set of elements: the side inlets and requesters outside the set are left out of
    // the copy's record.
    void UpdateChildList(const CElementList& elements) override;
    // Takes the element out of both side-inlet lists and the requester list; true when it was a
    // side inlet.
    bool RemoveSideInlet(CGLElement* pElement);
    // A feeder disconnected from the section leaves its side inlets.
    bool ReleaseFeeder(CGLElement* pFeeder) override { return RemoveSideInlet(pFeeder); }
    const CElementList& GetSideInlets(int nSide) const
    {
        return nSide == 2 ? m_SideInletList2 : m_SideInletList1;
    }

    // ---- Connection geometry ----
    // End e (0 back, 1 front, 2 +Z side, 3 -Z side) in the local frame: X along, Z across, the
    // heading about the up axis in degrees; false for another end. A section whose side ends
    // reach farther than half its Length answers its own.
    virtual bool GetEndFrame(int nEnd, float& x, float& z, float& fTurn) const;
    // The end of the output of a kind (0 main exit, 1 branch exit) or input of a kind (0 main
    // inlet, 1 and 2 the side inlets) in this form; -1 for none.
    int GetOutputEnd(int nKind) const;
    int GetInputEnd(int nKind) const;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    // The world point of an output (GetPosition) or input of a kind; 0 for a kind the form does
    // not have.
    int GetPosition(int nKind, float* pX, float* pZ, float* pY) override;
    int GetInletEnd(int nKind, float* pX, float* pZ, float* pY) override;
    // The input of a kind as links ask it (the counterpart of GetPosition): GetInletEnd.
    int GetEndPosition(int nKind, float* pX, float* pZ, float* pY) override;
    // The input and output points, where loads enter and leave: the main inlet's and the main
    // exit's ends; the three output-point getters answer the main exit's coordinates.
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    float GetPlacedPositionX() override;
    float GetPlacedPositionZ() override;
    float GetPlacedPositionY() override;
    // The output point toward a neighbour: the branch exit's (kind 1) for the branch-next
    // element, kind 2 for the second branch-next, else the main exit's.
    void GetEndFacing(CGLElement* pToward, float* pX, float* pZ, float* pY) override;
    int GetLastPointKind() const { return m_nLastPointKind; }

    // ---- Simulation ----
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    // Asked without registering: half the length while empty.
    float GetFreeRoomAhead(CGLElement* pFrom, CGLElement* pLoad, float fOffset,
                           CElementList& visited) override;
    // Asked without a load, a section has no room: its real questions answer 0 without one too.
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; }
    float PeekFreeRoomAhead(const CGLElement*, CConstElementList&) const override { return 0.0f; }
    void OnElementDeleted(CGLElement* pGone) override;
    // The head load's wait at the centre goes with its undo place: an undone delete gives the
    // load back with the part of the hold it had already waited.
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void RemoveFromLists(CGLElement* pElement) override;
    int GetWorkCount() const override { return static_cast<int>(m_WorkList.size()); }

    // ---- The forms ----
    void ApplyForm();
    // The section's own initial values, without its type defaults: a derived kind sets its own
    // values over them before it reads the type defaults of its own section, so that a missing
    // key is written back with the derived kind's value, not the plain section's.
    void InitializeSectionValues();
    // Normalises the settings after they were edited.
    void ValidateSettings();
    CSectionFormObject& GetFormObject() const { return *m_pFormObject; }
    // Each form's transport: the current form object calls them.
    virtual void MoveForm(int nForm, float fDt);
    virtual void AcceptForm(int nForm, CGLElement* pLoad);
    // The entry code of an arriving load by the form and where it came from, then the load is
    // taken; the exit is left as it is.
    void AcceptEntry(int nForm, CGLElement* pLoad);
    float RoomForm(int nForm, CGLElement* pFrom, CGLElement* pLoad, bool bNoRegistration);
    void DrawForm(int nForm, CQoremuView* pView) const;
    void ShowContextMenuBranch();
    void ShowContextMenuMerge();
    // Extra drawing of derived sections, in the section's frame.
    virtual void DrawExtra(CQoremuView* /*pView*/) const {}

    // ---- Routing and priority ----
    // The exit code of a load: forms 0, 6, 7, 8 main 1, form 1 main 2; the branch is 3.
    int ChooseExit(CGLElement* pLoad);
    int ChooseExitForm1(CGLElement* pLoad);
    // The element that a load leaving by an exit code goes to (null when not linked).
    CGLElement* OutletOf(int nExit) const;
    void TakeLoad(CGLElement* pLoad);
    void TurnLoadAtCentre(CGLElement* pLoad);
    bool IsHoldRoute(int nEntry, int nExit) const;
    bool MatchPattern(int nRule, bool bDestination, const std::string& strText);
    // Room asked by an element: false when it must wait (its turn has not come); may register it.
    bool RegisterRequester(CGLElement* pFrom, CGLElement* pLoad);
    bool IsRequesterServed(CGLElement* pFrom);
    void RemoveRequester(CGLElement* pElement);
    void ClearRequesters();
    // Offered for a caller that resets a whole run of sections at once; no run path asks it.
    void ClearRequestersDownstream(CGLElement* pStart);
    // A deleted load held here no longer asks downstream: each section it asked forgets the
    // section behind it.
    void WithdrawRequestDownstream(CGLSectionConveyer* pOrigin, CGLElement* pLoad);
    const CElementList& GetRequesters() const { return m_RequesterList; }
    CGLElement* GetPriorityLoad() const { return m_pPriorityLoad; }
    CTimerManager* Timers() const;

    // ---- Plain accessors ----
    int GetLegs() { return m_bLegs; }
    void SetLegs(int b) { m_bLegs = b; }
    int GetForm2() { return m_nForm2; }
    void SetForm2(int n) { m_nForm2 = n; }
    int GetForm3() { return m_nForm3; }
    void SetForm3(int n) { m_nForm3 = n; }
    int GetBranchRotation() { return m_bBranchRotation; }
    void SetBranchRotation(int b) { m_bBranchRotation = b; }
    float GetColor4R() { return m_Color4[0]; }
    void SetColor4R(float f) { m_Color4[0] = f; }
    float GetColor4G() { return m_Color4[1]; }
    void SetColor4G(float f) { m_Color4[1] = f; }
    float GetColor4B() { return m_Color4[2]; }
    void SetColor4B(float f) { m_Color4[2] = f; }
    float GetColor5R() { return m_Color5[0]; }
    void SetColor5R(float f) { m_Color5[0] = f; }
    float GetColor5G() { return m_Color5[1]; }
    void SetColor5G(float f) { m_Color5[1] = f; }
    float GetColor5B() { return m_Color5[2]; }
    void SetColor5B(float f) { m_Color5[2] = f; }
    int GetSectionVersion() const { return m_nSectionVersion; }

protected:
    // The head load on its way through the section (a berth draws it turning into its spur).
    virtual void DrawLoad(int nForm, CQoremuView* pView) const;
    void DrawArms(int nForm, bool bArrows) const; // bArrows: the view forces the arrows
    void DrawDeck(float fLength) const;
    void DrawArrow(float fLength) const;
    void DrawFrameAndLegs(int nForm) const;
    // The frames of a spur along X from here: a side rail on each side and one across its end.
    void DrawSpurFrames(float fLength) const;
    bool HasArm(int nForm, int nEnd) const;
    void SectionPointToWorld(float x, float z, float* pX, float* pZ, float* pY) const;
    // The world point of an end (none for another end), the kind asked last left as it is.
    bool EndPointToWorld(int nEnd, float* pX, float* pZ, float* pY) const;
    void ExchangeProfileKeys(const std::string& strSection, const std::string& strFile,
                             bool bWrite);
    // The type-default keys before and after the section's own ones.
    void ExchangeSizeKeys(CMergeProfileKeys& keys);
    void ExchangeLookKeys(CMergeProfileKeys& keys); // colours, forms, arrow, legs
    void AllocatePriorityTimer(int nFlags);

public:
    // ---- Data (units: m, m/s, s) ----
    int m_bLegs = 1;
    double m_dPriorityLoadX = 0.0;
    float m_fPriorityTimeout = 1.0f;
    int m_nPriorityTimerId = 0;
    int m_bEntryBlock = 0;
    float m_fEntryBlockTime = 1.0f;
    CTimer m_EntryBlockTimer;
    int m_nSectionVersion = 10;
    int m_nForm2 = 0;
    int m_nForm3 = 0;
    int m_bHoldAtCentre = 0;
    float m_fHoldTime = 0.0f;
    CTimer m_HoldTimer;
    float m_fLoadGap = 0.03f;
    std::int32_t m_aStored[6] = {}; // stored and restored only
    int m_bBranchRotation = 0;
    std::int32_t m_nStored7 = 0;
    int m_nForm5Option = 0;
    CElementList m_RequesterList;
    int m_nStored8 = 0;
    int m_nBranchMode = 0; // 0 rules, 1 main exit, 2 branch exit
    int m_nBranchBit[RULE_COUNT] = {98, 98, 98};
    int m_nBranchBitEntry[RULE_COUNT] = {99, 99, 99}; // as entered, 1-based; not stored
    std::string m_strBarcodeRule[RULE_COUNT] = {"barcode001", "barcode001", "barcode001"};
    int m_nBarcodeRuleMode[RULE_COUNT] = {0, 0, 0};
    std::string m_strDestRule[RULE_COUNT];
    int m_nDestRuleMode[RULE_COUNT] = {0, 0, 0};
    CElementList m_SideInletList1;
    CElementList m_SideInletList2;
    float m_Color4[3] = {0.4f, 0.4f, 0.9f};
    float m_Color5[3] = {0.4f, 0.9f, 0.4f};
    int m_nSideInletCount = 1;
    int m_nBranchExitCount = 1;
    int m_nDefaultExit = 1;
    int m_nEntrySide = 0;
    int m_nExitSide = 0;
    int m_bTurned = 0;
    int m_nPriorityMode = 0; // 1 rotating turn with a timeout
    int m_nLastPointKind = 0;
    float m_fRoomAnswer = 0.0f;

private:
    CSectionFormObject m_FormObjects[FORM_COUNT];
    CSectionFormObject* m_pFormObject = &m_FormObjects[0];
    // The load last given the turn in priority mode 1. Every room query reads it, so it is read
    // from here; the section's link of that name (written only when the load changes) carries it
    // through a save, so that a reopened model keeps the head's turn as the running one does.
    void SetPriorityLoad(CGLElement* pLoad);
    static constexpr const char* kPriorityLinkKey = "CGLSectionConveyer::m_pPriorityElement";
    CGLElement* m_pPriorityLoad = nullptr;
    // The compiled patterns of the two evaluated rules of each kind (barcode, destination).
    CNamePattern m_Patterns[2][2];
};
