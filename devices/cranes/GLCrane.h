#pragma once

#include "elements/EditLocation.h"
#include "elements/GLElement.h"
#include "kernel/AccelMotion.h"
#include "kernel/RoundRobinList.h"
#include "kernel/TimerManager.h"
#include "platform/ObList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CElementRegistryServices;
class CLocationSortData;
class CMessageParam;

// Bits of a crane cell's flag byte; a cell is usable while all three are clear.
enum : std::uint8_t
{
    CRANE_CELL_DISABLED = 1,          // kept over runs and archived
    CRANE_CELL_STORING_RESERVED = 2,  // promised to an arriving pallet
    CRANE_CELL_RETRIEVAL_RESERVED = 4 // its pallet is promised to a retrieval
};

// Bit 0 of a pallet's first flag word: a job has chosen it for retrieval.
constexpr unsigned int CRANE_PALLET_RESERVED = 1u;

// A rail-bound stacker crane in an aisle between two racks. It keeps the racks itself: every
// stored pallet is an entry of a rack-side list (bank 1: the work list, every other bank: the
// second work list) and the content of one cell of a bank x bay x level table, numbered from 1
// in each coordinate. The travel axis runs along the aisle (bay n at (n - 0.5) x RackCellLength),
// the lift axis is the height. Definitions by concern: GLCrane.cpp (model and life),
// GLCraneCells.cpp (cells and search), GLCraneLocations.cpp (level table, location services and
// edit boxes), GLCraneArchive.cpp (record, properties and type defaults).
class CGLCrane : public CGLElement, public CEditLocationCrane
{
    DECLARE_SERIAL(CGLCrane)
public:
    CGLCrane();
    ~CGLCrane() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    // A storing job read while it waits at its entry finds that entry again by its name, once
    // the whole model is read: the fork goes out toward it.
    void AfterLoad() override;
    bool TakesSteps() override { return true; }
    int HasProfileDefaults() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override; // section "Crane"
    // The keys of the section, in their order (read: a missing key is written back).
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);
    virtual std::string FormatFloat(float fValue); // "%-f"
    // The empty-load profile value v of an axis (0 lift, 1 travel) in the band being edited;
    // null when that band has no entry.
    float* EditedBandValue(int nAxis, int nValue);
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void Copy(CGLElement* pTarget) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void DeleteHeldObjects() override;
    void OnDocumentClose() override;     // lets go of the edit boxes
    void ShowContextMenu() override;     // menu 440, popup 8
    void OnParametersChanged() override; // the level table follows the settings
    int GetWorkCount() const override;
    // A crane takes loads only through TakeLoadAt: its room query always answers 0.
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 0.0f; }
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // the same, read only
    std::string GetJobArea() override { return m_strJobArea; }
    int IsReadyForLoad() const override { return m_bWaitingForLoad; }
    void SetReadyForLoad(int nReady) override { m_bWaitingForLoad = nReady; }
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // The job of the one load on the platform (or of the pallet it fetches from the rack) goes
    // with that load's undo place: an undone delete gives the load back with the crane carrying
    // it on, not standing idle with it. So does the job's target with an IO section's place:
    // given back, the section is the target again.
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    int AttachIOSection(CGLElement* pSection) override;

    // ---- Cells (bank, bay, level from 1) ----
    bool IsOutsideRack(int nBank, int nBay, int nLevel) const;
    int CellIndex(int nBank, int nBay, int nLevel) const; // -1 outside
    void CellLocation(int nIndex, int* pBank, int* pBay, int* pLevel) const;
    int GetCellCount() const { return static_cast<int>(m_CellPallets.size()); }
    virtual void RebuildCells();
    int SetCell(int nBank, int nBay, int nLevel, CGLElement* pPallet);
    CGLElement* GetCell(int nBank, int nBay, int nLevel) const;
    int ClearCell(int nBank, int nBay, int nLevel);
    bool IsCellUsable(int nBank, int nBay, int nLevel) const;
    int GetCellFlags(int nBank, int nBay, int nLevel) const; // -1 outside
    virtual void SetCellMarks(int nBank, int nBay, int nLevel, int nValue);
    void SetRetrievalReserved(int nBank, int nBay, int nLevel, int bOn);
    void SetStoringReserved(int nBank, int nBay, int nLevel, int bOn);
    virtual bool IsCellFreeAndEmpty(int nBank, int nBay, int nLevel) const;
    int CountCellsInRange(int nBank, int nBay, int nLevel, int nWant) const;
    virtual void CollectDisabledCells();
    virtual void RestoreDisabledCells();
    // The flags that keep a storing search out of a cell, as TestCell reads them: a crane whose
    // TestCell passes over more cells answers their flags as well.
    virtual int StoreBlockingFlags() const { return 7; }
    // Whether a storing cell is an empty cell open by StoreBlockingFlags and nothing more, so
    // that the index of free cells answers the storing searches: a crane that also stores into
    // cells holding something (chutes with room) has them walked through its TestCell.
    virtual bool StoresOnlyInEmptyCells() const { return true; }
    // A write of m_CellPallets or m_CellFlags that does not go through SetCell, SetCellMarks or
    // the reservation setters tells the index of free cells, which is then made again.
    void MarkFreeCellsStale() { m_bFreeCellsStale = true; }
    void SetLocationEditFlags(int nBank, int nBay, int nLevel, int nFlags) override
    {
        SetCellMarks(nBank, nBay, nLevel, nFlags);
    }

    // ---- Search: 0 in a coordinate stands for any ----
    virtual bool TestCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay, int* pLevel,
                          int nWant, int bSkipReserved) const;
    int FindFreeCell(int* pBank, int* pBay, int* pLevel) override;   // by the storing rule
    virtual bool FindPalletCell(int* pBank, int* pBay, int* pLevel); // by the retrieval rule
    // The six rules over the ranges lo[0..2] .. hi[0..2] (bank, bay, level).
    bool SearchByBankLevelBay(const int* pLo, const int* pHi, int* pOut, int nWant) const;
    bool SearchByLevelBayBank(const int* pLo, const int* pHi, int* pOut, int nWant) const;
    bool SearchByBankBayLevel(const int* pLo, const int* pHi, int* pOut, int nWant) const;
    bool SearchByBayLevelBank(const int* pLo, const int* pHi, int* pOut, int nWant) const;
    // Rule 4; a crane whose rule 4 runs its banks in an order of its own overrides it, for every
    // search that draws a cell.
    virtual bool SearchRandomCell(const int* pLo, const int* pHi, int* pOut, int nWant);
    bool SearchNearestCell(const int* pLo, const int* pHi, int* pOut, int nWant);

    // ---- Pallets in the rack ----
    virtual bool ValidateRackLocation(CGLElement* pPallet);
    // Whether a pallet that names its cell may go into it as named: the cell is usable and empty.
    virtual bool TakesNamedCell(const CGLElement* pPallet, int nBank, int nBay, int nLevel) const;
    // Whether a pallet moved away from the cell it named, that then finds no free cell, is traced
    // as refused as well (the crane refuses it quietly, as any pallet without a free cell).
    virtual bool TracesBlockedWithoutCell() const { return false; }
    virtual bool AddRackPallet1(CGLElement* pPallet);
    virtual bool AddRackPallet2(CGLElement* pPallet);
    // The rack-side list of a bank: side 1 holds bank 1, side 2 every other bank.
    CElementList& SideListOfBank(int nBank);
    // A pallet into the cell the bank names; a crane with more banks takes it into its own.
    virtual bool AddRackPallet(CGLElement* pPallet, int nBank, int nBay, int nLevel);
    int AddPalletToRack1(CGLElement* pPallet) override { return AddRackPallet1(pPallet); }
    int AddPalletToRack2(CGLElement* pPallet) override { return AddRackPallet2(pPallet); }
    int StoreAtCell(CGLElement* pLoad, int nBank, int nBay, int nLevel) override
    {
        return AddRackPallet(pLoad, nBank, nBay, nLevel);
    }
    // The pallet of a cell over the crane's rack lists (a crane with more banks looks in all).
    virtual CGLElement* FindRackPallet(int nBank, int nBay, int nLevel, int bReserve);
    // The pallet a search found; with bReserve it is marked held for the job, and none is
    // answered when it was marked already.
    static CGLElement* TakeFoundPallet(CGLElement* pPallet, int bReserve);
    virtual CGLElement* FindRackPalletByBarCode(const std::string& strCode) const;
    virtual void ClearRack();
    // One pallet of the rack cleared: its removal recorded in the open undo group (when there is
    // one), its cell emptied and the pallet removed from the document.
    void ClearRackPallet(CElementRegistryServices* pRegistry, CGLElement* pPallet);
    virtual CGLElement* TakePalletOut(int nSide, int nBay, int nLevel);
    bool TakeOutOfRack(CGLElement* pPallet);
    void PlacePalletInCell(CGLElement* pPallet);
    int CountRackPallets(int nSide) const;

    // ---- Level table and geometry ----
    float LevelPosition(int n) const;
    // The clear height of level n: the pitch to the next level less the beam.
    virtual float LevelHeight(int n) const;
    virtual int RebuildLevelTable();
    // The clear height of each level in the current table (entry 0: the first level's height).
    std::vector<float> LevelSpacing() const;
    void ApplyLevelSpacing(int nMode, const std::vector<float>& spacing);
    void RebuildForAisle();
    virtual void ResetAisleGeometry();
    virtual void RebuildBaySections();
    const std::vector<float>& GetLevelPositions() const { return m_LevelPositions; }
    const std::vector<float>& GetBaySections() const { return m_BaySections; }
    // The cell orders of the nearest-cell rule, newest first.
    const std::vector<CLocationSortData*>& GetLocationSortCache() const
    {
        return m_LocationSortCache;
    }
    void ClearLocationSortCache();

    // ---- Location services (answer only for the crane's JobArea) ----
    CGLElement* FindCellObject(const std::string& strName, int nBank, int nBay, int nLevel,
                               int nMask) override; // the pallet at a location
    bool GetCellSize(const std::string& strArea, int nBank, int nBay, int nLevel, float& fLength,
                     float& fWidth, float& fHeight) override;
    virtual bool FindPalletLocationByBarCode(const std::string& strCode, std::string& strArea,
                                             int& nBank, int& nBay, int& nLevel, int bMark);
    virtual bool ReservePalletAt(const std::string& strArea, int nBank, int nBay, int nLevel,
                                 int bMark);
    virtual int ListLocationsByShiwakeCode(const std::string& strCode,
                                           std::vector<std::string>& list);
    virtual int CountProductInRacks(const std::string& strProduct,
                                    const std::string& strDestination, const std::string& strRoute,
                                    std::vector<std::string>& list);
    // One line per cell to the writer, which writes into the file its caller opened; detailed
    // lines start with the site text and carry the file's one time stamp (empty: the current
    // time).
    void WriteLocationLines(const std::string& strManager,
                            const std::function<void(const std::string&)>& write, int bDetailed,
                            const std::string& strSiteText,
                            const std::string& strStamp = std::string());
    virtual void ListControlJobManagers(std::vector<std::string>& list);
    // The stock rows of every stored pallet, cell by cell, with their places filled in.
    bool CollectLoadRecords(std::vector<std::vector<std::string>>& rows);
    // "bank-bay-level" of each stored pallet of the group, rack side 1 first.
    virtual void ListGroupLocations(const std::string& strGroup, std::vector<std::string>& list);

    // ---- Edit boxes ----
    virtual void CreateEditLocationBoxes(int bShow);
    void RemoveEditLocationBoxes();

    // ---- Jobs ----
    // Queues a job message, ascending m_nPriority, equal priorities in arrival order; the crane
    // owns it from here on.
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    // Ends a job before it starts: traces the text and deletes the message.
    virtual void RefuseJob(CMessage* pMessage, const std::string& strText);
    virtual int HasQueuedJobs() const { return !m_JobQueue.empty(); }
    const std::vector<CMessage*>& GetJobQueue() const { return m_JobQueue; }
    int ResetForRun() override;
    // The reset's trace of the cell the crane's job went to.
    void TraceResetJobCell() const;
    static constexpr std::size_t MAX_QUEUED_JOBS = 10000;
    bool CanQueueMore() const { return m_JobQueue.size() <= 100; }
    // A text parameter of a job message without a copy; empty when the message has none.
    static const std::string& TextParam(const CMessage& message, std::string_view strName);
    // Whether a job's text (a pallet name, a destination) names something: "UNKNOWN" and the
    // empty text say that no value was given; "UNKOWN" is the bar code's placeholder alone.
    static bool IsGivenText(const std::string& str) { return !str.empty() && str != "UNKNOWN"; }
    // Whether a job's bar code is given: not when empty or "UNKOWN"; "UNKNOWN" is a code to look
    // for.
    static bool IsGivenBarCode(const std::string& str) { return !str.empty() && str != "UNKOWN"; }

    // ---- Drawing (reads the model only) ----
    void Draw(CQoremuView* pView) const override;
    virtual void DrawBody(int nSolid) const;
    virtual void DrawPlatform(CQoremuView* pView, int bBody, int bLoads) const;
    virtual void DrawRackPallets(const CElementList& pallets, CQoremuView* pView) const;
    void DrawEditBoxes(int nBank, CQoremuView* pView) const;
    // The racks beside the aisle, drawn after the crane: their frames with the body, their
    // pallets and edit boxes with the loads (bAll: the view shows hidden devices as well).
    virtual void DrawRacks(CQoremuView* pView, int bBody, int bLoads, bool bAll) const;
    // The pallets and edit boxes of the two rack sides; a side is shown when the crane has its
    // bank and either its rack is visible with bShowPallets, or bAll.
    void DrawSidePallets(CQoremuView* pView, bool bShowPallets, bool bAll) const;
    // The frame of a bank's rack at x across the aisle, plain for Form 0, braced otherwise.
    void DrawRackFrameAt(CQoremuView* pView, int nBank, float x) const;
    // A block of width w and height h, its back at z = 0, t deep at the top and b at the
    // bottom; negative depths mirror it toward -z.
    static void DrawSlopedBlock(double w, double h, double t, double b);
    // The parts of a crane body: the draw colour, a box standing at height y and place z of the
    // aisle, a sloped block there, and the rail guide at the far end of the base by Form 3.
    void SetDrawColor(float r, float g, float b) const;
    static void DrawBoxAt(double z, double y, double sx, double sy, double sz, int nSolid);
    static void DrawSlopedBlockAt(double z, double y, double w, double h, double t, double b);
    void DrawFarRailGuide(double L, double D, double B, int nSolid) const;
    // A carriage's fork where the matrix stands at its place on the platform: the lifting arm
    // (track mode 1) or the sliding platform's plates (track mode 2) at the fork's position and
    // lift; the slide plate shows while the fork state moves it (bLoaded: the carriage holds a
    // load).
    void DrawFork(float fPosition, float fLift, int nForkState, bool bLoaded) const;
    // The platform's box in colour 3, its top at the base height: L long from the carriage's
    // place, or 2 L centred on it (bDouble).
    void DrawPlatformBox(bool bDouble) const;
    // Platform 1's fork (with the body) and its load (with the loads) at its place.
    void DrawPlatformFork(CQoremuView* pView, int bBody, int bLoads) const;
    // A platform load (none: nothing) at the platform's top centre, by its own drawing.
    void DrawPlatformLoad(CQoremuView* pView, const CGLElement* pLoad) const;

    // ---- Commands, named values and event reports ----
    // Takes the message over: kept (a job, a subscription), answered to the partner named by
    // its origin (the partner owns the answer) or freed.
    void ExecuteCommand(CMessage* pMessage) override;
    virtual void AnswerGetValue(CMessage* pMessage); // takes it; answers "Return(GetValue)"
    virtual void AnswerSetValue(CMessage* pMessage); // takes it; answers only an error
    // Reports the event with the load to every subscription of that event; true when any.
    virtual bool SendReportEvent(const char* pszEvent, CGLElement* pLoad);
    // A filled copy of the subscription goes to the subscriber in the partner map.
    virtual void ReportEvent(const CMessage& subscription, const char* pszEvent, CGLElement* pLoad);
    const std::vector<CMessage*>& GetReportList() const { return m_ReportList; }
    const std::vector<CMessage*>& GetUpdateList() const { return m_UpdateList; }

    // What the selection reads of a queued job message, copied once when it is queued: an idle
    // crane looks at its waiting messages every sub-step and reads no parameter by name there.
    struct SQueuedJob
    {
        int nType = 0;     // m_nMessageType
        int nPriority = 0; // m_nPriority
        int bPowerOff = 0; // m_fPowerOffTimer above 0
        int nBank = 0, nBay = 0, nLevel = 0;
        std::string strEntry;         // m_strDestinationElementName
        std::string strSection;       // m_strIOSecitionName
        CGLElement* pEntry = nullptr; // the entry once found; cleared when it is deleted
    };
    static SQueuedJob ReadQueuedJob(const CMessage& message);
    const std::vector<SQueuedJob>& GetJobHeads() const { return m_JobHeads; }

    // ---- Job selection (the step asks while idle) ----
    // The next message to run, removed from the queue; null when none may start now.
    virtual CMessage* TakeNextJob();
    CMessage* TakeJobOfKind(int nKind); // 0 any, 1 storing only, 2 all but storing
    CMessage* TakeJobForIOSection();
    int IsStoringMessage() const { return m_nJobMessageType == 2; }
    // True when the message may start now; bRefused is set when it is invalid and must go.
    virtual bool CreateJobFromInstruction(CMessage* pMessage, int& bRefused);
    bool IsEntryClear(CGLElement* pSection);
    virtual bool IsLocationUsable(int nBank, int nBay, int nLevel) const;
    // Whether the given coordinates (0 = any) lie within the crane's racks.
    bool IsWithinRack(int nBank, int nBay, int nLevel) const;
    bool IsFreeOutputSectionNamed(const std::string& strName);
    // An entry that is no IO section of the crane: an element of that name the crane carries.
    CGLElement* FindCarriedEntry(const std::string& strName);
    // The entry a storing job names: one of the crane's input (then output) sections, else an
    // element the crane carries.
    CGLElement* FindJobEntry(const std::string& strName);
    std::string GetOutputSectionName(int n);

    // ---- Job makers: 1 accepted and started, 0 refused ----
    virtual int ReceiveJobMessage(CMessage* pMessage, float fDt, int nFlag, CGLElement* pOrigin);
    virtual void ReadCraneTarget(const CMessage& message);
    virtual int MakeStoringJob(CMessage* pMessage);
    virtual int MakeRetrievalJob(CMessage* pMessage);
    virtual int MakeRetrievalWithReturnJob(CMessage* pMessage);
    void ApplyBatchAttributes(CGLElement* pPallet, const CMessage& message);
    CGLElement* FindJobIOSection(const std::string& strName, CMessage* pMessage);
    CGLElement* FindIOSectionByName(const std::string& strName, int bIncludeUnpowered);
    CGLElement* ChooseOutputSection(int& nOut, int& nState, int& nCursor);
    int CountOutputPoints();
    virtual bool TakeOutputSectionName(std::string& strName);
    CGLElement* NextFreeOutputSection();
    bool HasServingIOSection();
    virtual CGLElement* FindAnyPallet(int bMark);
    // A random pallet of the fuller rack side; bSkipReserved passes over reserved pallets,
    // bMark reserves the one drawn.
    CGLElement* DrawRackPallet(bool bSkipReserved, bool bMark);
    virtual CGLElement* FindRackPalletByName(const std::string& strName);
    bool PickRetrievalPallet(CGLElement*& pPallet);
    // Queues a type-6 message for the first rack pallet (side 1, then side 2) with the barcode.
    virtual int MakeJobForBarcode(const std::string& strSection, const std::string& strCode);
    // Queues a type-6 message for the rack pallet that serves the product best (see
    // CCraneJobMaker); 1 when one was queued.
    virtual int MakeJobForProduct(const std::string& strSection, const std::string& strCountKind,
                                  const std::string& strProduct, int nContainers, int nPieces,
                                  int& nReserved, int& nPiecesOnPallet, int& nContainersMissing,
                                  int& nPiecesMissing, std::string& strBarCode);

    // ---- Travel and the platform ----
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int AddBox(CGLElement* pLoad) override; // onto the platform, then to the load's cell
    virtual int ApplyMotionProfiles();
    // The motion profiles applied, each axis in the band whose limits hold the distance of a move
    // from where the crane stands to (fTravel, fLift); the last band when none does.
    void SelectMotionBands(float fTravel, float fLift);
    void MoveTo(float fTravel, float fLift);
    virtual void StartTravel();
    void AdvanceMotion(float& fDt);
    float RackTopHeight() const;
    float TravelPositionOfBay() const;
    // The job bay's target for a load: half the platform, or half the load along the aisle on
    // a sliding platform; 0 for an unknown fork kind.
    float TravelPositionOfBayFor(CGLElement* pLoad) const;
    void SetCellTargets(int nBay, int nLevel);
    void PlaceOnPlatform(CGLElement* pLoad);
    void PutIntoRack();
    void HandOverToTarget();
    bool GoToJobTarget();
    // Ends a retrieval whose job target is gone, its pallet left in the cell.
    void EndRetrievalWithoutTarget();
    // Carries a load whose job target is gone back into its rack cell.
    void ReturnLoadToRack();
    // Ends a storing job whose entry is gone before the load came.
    void EndStoringWithoutEntry();
    virtual int TakeJobPalletOntoPlatform();
    // False when the target refuses: the load stays on the platform as it was.
    bool DeliverLoad(CGLElement* pLoad, CGLElement* pTarget);
    void EndJob();
    // The travel target in front of the entry a storing message names.
    virtual float GetIOSectionDestination(const CMessage& message, int nPlace) const;
    float TravelPositionOfElement(CGLElement* pElement, int nPlace, float fLoadLength);
    float PalletLoadLength(CGLElement* pLoad) const;

    // ---- Loads handed in and the fork cycle ----
    int AddLoad(CGLElement* pLoad) override { return TakeLoadAt(pLoad); }
    int TakeLoadAt(CGLElement* pLoad);
    virtual bool TakeLoad(CGLElement* pLoad);
    virtual bool SendFinishStoring();
    virtual bool TakeFromRack();
    void RunForkCycle(float& fDt);
    void RunLiftFork(float& fDt);
    void RunSlideFork(float& fDt);
    bool StartForkPut() { return StartForkPutOf(m_nForkState); }
    bool StartForkTake();
    // Starts the put-down of a carriage's load by its fork state: a lifting fork on the move
    // (state 1) lowers it, a sliding fork goes out; false while the fork waits for a load.
    bool StartForkPutOf(int& nForkState) const;
    // The trace of a load picked up at its rack cell (its bank as the rack numbers it), under the
    // crane's name or its job area.
    void TracePickedUpAtCell(const CGLElement* pLoad, const std::string& strWhere) const;
    int HasPlatformLoad() const { return m_pHeldObject2 != nullptr || m_pHeldObject1 != nullptr; }
    int ForkSideFor(int nMode);
    bool IsOnPositiveSide(const CGLElement* pSection) const;
    bool MoveFork(int bExtend, int nSide, float& fDt);
    bool MoveForkLift(float& fDt, int bUp);
    bool MoveForkSlide(float& fDt, int bOut);
    // The destination cell of a pallet taken from the rack, by its bar code: the base crane keeps
    // no such table and leaves the job's cell as it is; derived cranes look one up.
    virtual bool FindCellForBarCode(const std::string&, int&, int&, int&, int) { return false; }
    int GetForkState() const { return m_nForkState; }
    float GetForkPosition() const { return m_fForkPosition; }
    bool GetReturnHomeTarget(float& fTravel, float& fLift);
    virtual bool ApplyPowerOffMessage(CMessage* pMessage);
    bool UpdatePowerOffTimer(float fDt); // true while the crane stands still
    void ResetPowerOffTimer();           // for a new run: stopped, the crane on again
    float GetTravelTarget() const { return m_fTravelTarget; }
    float GetLiftTarget() const { return m_fLiftTarget; }
    int GetTravelModeBits() const { return m_nTravelModeBits; }
    void SetTravelModeBits(int n) { m_nTravelModeBits = n; }
    int HasArrived() const { return m_bTravelArrived && m_bLiftArrived; }
    void SetPositions(float fTravel, float fLift)
    {
        m_fTravelPosition = fTravel;
        m_fLiftPosition = fLift;
    }
    void SetTargets(float fTravel, float fLift)
    {
        m_fTravelTarget = fTravel;
        m_fLiftTarget = fLift;
    }
    void SetBandLimits(const std::vector<float>& limits)
    {
        m_TravelBandLimits = m_LiftBandLimits = limits;
    }
    void SetProfileCount(int n) { m_nProfileCount = n; }
    void SetHomeMode(int n) { m_nHomeMode = n; }

    // ---- Modes ----
    void SetCraneMode(int nMode);
    int GetCraneMode() const { return m_nCraneMode; }
    int IsCraneModeNot7() const { return m_nCraneMode != 7; }
    int IsIdle() const { return m_nCraneMode == 0; }
    int GetJobSelectKind() const;
    void SetMotionBandCount(int nCount, int bFill);
    bool CanAddIOSection() const { return m_IOSectionList.size() < 256; }
    // The IO sections for job selection, by sort order.
    void RebuildJobIOSectionList();
    virtual CGLElement* FindIOSectionOfKind(int nKind); // 0 input, 1 output
    // By name: kind 0 an input section, else an output one; 1 input only; 2 output only.
    CGLElement* FindIOSection(const std::string& strName, int nKind);
    virtual bool IsBusy();

    // ---- Settings ----
    int GetBankCount() const { return m_nBankCount; }
    void SetBankCount(int n) { SetRackCount(m_nBankCount, n); }
    int GetBayCount() const { return m_nBayCount; }
    void SetBayCount(int n) { SetRackCount(m_nBayCount, n); }
    int GetLevelCount() const { return m_nLevelCount; }
    void SetLevelCount(int n) { SetRackCount(m_nLevelCount, n); }
    // The counts' properties: the tables follow a changed count.
    void SetBankCountByName(int n) { SetRackCountByName(m_nBankCount, n); }
    void SetBayCountByName(int n) { SetRackCountByName(m_nBayCount, n); }
    void SetLevelCountByName(int n) { SetRackCountByName(m_nLevelCount, n); }
    int GetFirstBank() const { return m_nBankOffset; }
    void SetFirstBank(int n) { m_nBankOffset = n; }
    int GetCraneNo() const { return m_nCraneNo; }
    void SetCraneNo(int n) { m_nCraneNo = n; }
    void SetJobArea(const std::string& str) { m_strJobArea = str; }
    float GetRackCellHeight() const { return m_fRackCellHeight; }
    void SetRackCellHeight(float f) { m_fRackCellHeight = f; }
    float GetRackCellLength() const { return m_fRackCellLength; }
    void SetRackCellLength(float f) { m_fRackCellLength = f; }
    float GetRackCellWidth() const { return m_fRackCellWidth; }
    void SetRackCellWidth(float f) { m_fRackCellWidth = f; }
    float GetCraneBaseHeight() const { return m_fCraneBaseHeight; }
    float GetCranePlatformLength() const { return m_fCranePlatformLength; }
    float GetTravelPosition() const { return m_fTravelPosition; }
    float GetLiftPosition() const { return m_fLiftPosition; }
    int GetStoreSearchRule() const { return m_nStoreSearchRule; }
    void SetStoreSearchRule(int n) { m_nStoreSearchRule = n; }
    int GetRetrieveSearchRule() const { return m_nRetrieveSearchRule; }
    void SetRetrieveSearchRule(int n) { m_nRetrieveSearchRule = n; }
    int GetRelocateIfBlocked() const { return m_nRelocateIfBlocked; }
    void SetRelocateIfBlocked(int n) { m_nRelocateIfBlocked = n; }
    int GetLevelTableMode() const { return m_nLevelTableMode; }
    void SetLevelTableMode(int n) { m_nLevelTableMode = n; }
    int GetTrackMode() const { return m_nTrackMode; }
    void SetTrackMode(int n) { m_nTrackMode = n; }
    int HasFork() const { return m_nTrackMode == 1 || m_nTrackMode == 2; }
    int GetProfileCount() const { return m_nProfileCount; }
    const std::vector<float>& GetTravelBandLimits() const { return m_TravelBandLimits; }
    const std::vector<float>& GetLiftBandLimits() const { return m_LiftBandLimits; }
    // Profile value v (0 speed .. 6 slow-end time) of the axis (0 lift, 1 travel) and load
    // condition (0 empty, 1 loaded), one entry per band.
    std::vector<float>& ProfileArray(int nAxis, int bLoaded, int nValue)
    {
        return m_Profiles[(nAxis & 1) * 14 + (bLoaded ? 7 : 0) + nValue % 7];
    }
    CGLElement* GetReferenceIOSection() const { return m_pReferenceIOSection; }
    void SetReferenceIOSection(CGLElement* p) { m_pReferenceIOSection = p; }
    const CElementList& GetIOSectionList() const { return m_IOSectionList; }
    CGLElement* GetPlatformLoad() const { return m_pHeldObject2; }
    CGLElement* GetPlatformLoad2() const { return m_pHeldObject1; }
    CGLElement* GetJobPallet() const { return m_pJobPallet; }
    void SetJobPallet(CGLElement* p) { m_pJobPallet = p; }
    int GetLocationLineCode() const { return m_nLocationLineCode; }
    int GetLocationLineFlags() const { return m_nLocationLineFlags; }
    void SetLocationLineFlags(int n) { m_nLocationLineFlags = n; }
    int GetShowEditBoxes() const { return m_bShowEditBoxes; }

    // Largest counts a crane builds its arrays for; a record beyond them is damaged.
    static constexpr int MAX_COUNT = 10000;
    static constexpr int MAX_CELLS = 4000000;
    static constexpr int MAX_BANDS = 1000;
    // The undo place of an in/out section in the section list (the element base uses kinds 0
    // to 5; a two-carriage crane's own lists follow).
    static constexpr int PLACE_IO_SECTION = 6;

    // ---- Accessors the crane's field table binds ----
    template <float CGLCrane::*F> float GetFloatField() const { return this->*F; }
    template <float CGLCrane::*F> void SetFloatField(float f) { this->*F = f; }
    template <int CGLCrane::*F> int GetIntField() const { return this->*F; }
    template <int CGLCrane::*F> void SetIntField(int n) { this->*F = n; }
    // Part i (red, green, blue) of one of the crane's own colours.
    template <float (CGLCrane::*C)[3], int I> float GetColorPart() const { return (this->*C)[I]; }
    template <float (CGLCrane::*C)[3], int I> void SetColorPart(float f) { (this->*C)[I] = f; }
    // An empty-load value of the band being edited: 0 when the band has none, which then takes
    // nothing.
    template <int nAxis, int nValue> float GetBandValue()
    {
        const float* p = EditedBandValue(nAxis, nValue);
        return p != nullptr ? *p : 0.0f;
    }
    template <int nAxis, int nValue> void SetBandValue(float f)
    {
        if (float* p = EditedBandValue(nAxis, nValue))
            *p = f;
    }
    // The name of a linked section; empty without one.
    template <CGLElement* CGLCrane::*P> std::string GetSectionName()
    {
        return this->*P != nullptr ? (this->*P)->m_strName : std::string();
    }

protected:
    // The keys every crane's type-defaults section begins with (speeds, dimensions, counts,
    // colours, forms); the section's last keys are those of the crane's kind.
    void WriteCommonProfile(const std::string& strSection, const std::string& strFile);
    void ReadCommonProfile(const std::string& strSection, const std::string& strFile);
    // A value of the crane's own a peer's GetValue asks for, and one its SetValue sets: the
    // name it was set by, or null when no field of the crane takes that name.
    bool GetListedValue(std::string_view strName, CMessageParam& param);
    const char* SetListedValue(std::string_view strName, const CMessageParam& param);

    int m_bReadingRecord = 0; // a record is being read: nothing leaves the document now
    // Sets m_bReadingRecord for the time a record is read or written (1 while loading) and puts
    // back the value it found when it goes.
    class CRecordPass
    {
    public:
        CRecordPass(CGLCrane& crane, bool bLoading)
            : m_bReading(crane.m_bReadingRecord), m_nBefore(crane.m_bReadingRecord)
        {
            m_bReading = bLoading ? 1 : 0;
        }
        ~CRecordPass() { m_bReading = m_nBefore; }
        CRecordPass(const CRecordPass&) = delete;
        CRecordPass& operator=(const CRecordPass&) = delete;

    private:
        int& m_bReading;
        int m_nBefore;
    };
    void ExecuteCommandAt(CMessage* pMessage, int nDepth);
    // Rebuilds the copies when the queue was changed without them (a record read, a reset).
    void SyncJobHeads();
    void EraseQueuedJob(std::size_t i); // the message and its copy leave the queue
    // Whether the queued message at i may start: 1 it left the queue, -1 the walk stops, 0 the
    // walk goes on (past it, or a refused one was deleted). A section name written in for the
    // try goes back to pszOldSection when the message does not start (null: none was written).
    int TryQueuedJob(std::size_t& i, const char* pszOldSection);
    bool TakePowerOffAt(std::size_t i); // its power-off request, applied once
    void AnswerError(CMessage* pMessage, const std::string& strError);
    // The search ranges of a coordinate: the given value alone, or 1 .. its count for 0.
    void SearchRanges(int nBank, int nBay, int nLevel, int* pLo, int* pHi) const;
    bool RunSearch(int nRule, int* pBank, int* pBay, int* pLevel, int nWant);
    bool StoreOnItsSide(CGLElement* pLoad);
    bool IsStored(const CGLElement* pLoad) const;
    void RemoveFromDocument(CGLElement* pElement);
    // A count as it is set: 0 to MAX_COUNT, and kept as it was when the rack would then hold
    // more than MAX_CELLS cells (every search walks the counts).
    void SetRackCount(int& nCount, int n);
    // The same for a count set by its name (property pages, device parameter files, a
    // controller's write), after which the cell and flag tables follow the new counts. Code
    // that rebuilds the tables itself around a change sets the counts with SetRackCount.
    void SetRackCountByName(int& nCount, int n);
    // Set while the type defaults are read: that read keeps the disabled cells around itself
    // and rebuilds the tables once the counts are in.
    bool m_bReadingTypeDefaults = false;
    void SetDefaults();
    static int SortOrderOf(CGLElement* pSection);
    // Traces a refusal and leaves the crane idle; the message stays with the step that took it.
    int Refuse(const std::string& strText);
    // The pallet of a retrieval from the cell ReadCraneTarget gave: with cell 0-0-0 the pallet of
    // the message's bar code or, without one, FindAnyRetrievalPallet's; the message's pallet name
    // and destination apply. 0 (refused, traced) when the cell is outside the rack or holds none.
    int TakeRetrievalPallet(const CMessage& message);
    // The pallet a retrieval of no cell and no bar code takes: the base crane's first.
    virtual CGLElement* FindAnyRetrievalPallet() { return FindAnyPallet(0); }
    static bool HoldsNoLoad(const CGLElement* p)
    {
        return p->m_WorkList.empty() && p->m_WorkList2.empty();
    }

public:
    // ---- Geometry (m) ----
    float m_fCraneBaseHeight = 0.13f;
    float m_fCraneBaseLength = 1.7f;
    float m_fCraneBaseWidth = 0.2f;
    float m_fCraneColumnDiameter = 0.15f;
    float m_fCraneHeight = 5.0f;
    float m_fCranePlatformLength = 1.2f;
    float m_fCranePlatformHeight = 0.05f;
    float m_fCranePlatformWidth = 1.1f;
    float m_fRackCellHeight = 1.1f;
    float m_fRackCellLength = 1.1f;
    float m_fRackCellWidth = 1.1f;
    float m_fRackSeperation = 2.3f;
    float m_fRack1stLevelHeight = 0.275f;
    float m_fBeamHeight = 0.1f;
    float m_fCraneArmWidth = 1.1f, m_fCraneArmHeight = 0.01f, m_fCraneArmDepth = 0.5f;
    int m_nBankCount = 2;
    int m_nBayCount = 10;
    int m_nLevelCount = 5;
    int m_nBankOffset = 1;
    int m_nGroupNo = 0;
    int m_nCraneNo = 1;
    std::string m_strJobArea;
    int m_bRack1Visible = 1, m_bRack2Visible = 1;
    int m_nForm2 = 0, m_nForm3 = 0;
    float m_Color4[3] = {0.2f, 0.4f, 0.8f};
    float m_Color5[3] = {0.5f, 0.1f, 0.5f};
    int m_nPalletDrawMode = 1;
    int m_nPlatformLengthWord = 1;

    // ---- Cells ----
    std::vector<CGLElement*> m_CellPallets;
    std::vector<std::uint8_t> m_CellFlags;

protected:
    // Brings the free cell bit of cell n in step with its pallet and flags.
    void UpdateFreeCell(int n);

private:
    // ---- Index of the cells free for storing ----
    // A bit per cell (in cell order: bank, level, bay) for the cells the storing search may take,
    // usable and empty; per row (one bank and level) their count and a bit when there is one.
    // The searches of the ordered rules thus pass over full rows and jump over taken cells.
    void RebuildFreeCells();
    bool FreeCellsMatchShape() const;
    // The first free bay from nFirst to nLast of the row, or 0.
    int FirstFreeBay(int nRow, int nFirst, int nLast) const;
    // The first row from nFirst to nLast with a free cell, or -1.
    int NextFreeRow(int nFirst, int nLast) const;
    bool SearchFreeCellIndexed(int nRule, const int* pLo, const int* pHi, int* pOut);
    std::vector<std::uint64_t> m_FreeCells;
    std::vector<std::uint64_t> m_FreeRows;
    std::vector<int> m_FreeInRow;
    bool m_bFreeCellsStale = true;
    int m_FreeShape[5] = {}; // banks, bays, levels and the sizes of the two tables it was made for

public:
    std::vector<float> m_LevelPositions;
    std::vector<float> m_BaySections;

    // ---- Motion ----
    CAccelMotion m_TravelMotion;
    CAccelMotion m_LiftMotion;
    float m_fTravelPosition = 1.0f, m_fLiftPosition = 1.0f;
    float m_fTravelTarget = 0.0f, m_fLiftTarget = 0.0f;
    int m_bTravelArrived = 0, m_bLiftArrived = 0;
    int m_bTravelForward = 0, m_bLiftUp = 0;
    int m_nTravelModeBits = 1;
    int m_nProfileCount = 1;
    int m_nEditProfileIndex = 0;
    std::vector<float> m_TravelBandLimits, m_LiftBandLimits;
    std::vector<float> m_Profiles[28];
    std::vector<std::string> m_ProfileGroupTexts;
    float m_fHomeTravel = 1.0f, m_fHomeLift = 1.0f;
    int m_nHomeMode = 0;

    // ---- Fork ----
    int m_nTrackMode = 1, m_nPreviousTrackMode = 1;
    int m_nForkState = 0;
    float m_fForkPosition = 0.0f;
    float m_fForkSpeed = 0.5f;
    float m_fForkLift = 0.0f;
    float m_fForkLiftSpeed = 0.2f;
    float m_fPlatformLoadLength = 0.0f;
    int m_bForkExtended = 1;
    int m_nForkSide = 1;
    double m_dForkReach = 0.0;

    // ---- Job ----
    int m_nCraneMode = 0;
    int m_nJobMessageType = 0;
    int m_bWaitingForLoad = 0;
    std::vector<CMessage*> m_JobQueue;                 // owned, ascending m_nPriority
    std::vector<SQueuedJob> m_JobHeads;                // one per queued message, same order
    SQueuedJob* m_pCurrentHead = nullptr;              // of the message being tried
    std::vector<CMessage*> m_ReportList, m_UpdateList; // owned subscriptions
    int m_nJobBank = 1, m_nJobBay = 1, m_nJobLevel = 1;
    CGLElement* m_pJobPallet = nullptr;
    std::string m_strJobPalletName;
    CGLElement* m_pJobTarget = nullptr;
    CGLElement* m_pJobEntry = nullptr; // the IO section a storing job waits at
    int m_bJobEntryGone = 0;           // that section was deleted while the crane waited there
    int m_nEntryNo = 0;
    std::string m_strJobDestination;
    int m_nOutputNo = 0, m_nNextOutputNo = 0;
    int m_nJobSelectMode = 0;
    int m_nJobSelectToggle = 1;
    int m_nStoreSearchRule = 0, m_nRetrieveSearchRule = 0;
    int m_nRelocateIfBlocked = 1;
    int m_nAutoLocation = 0;
    int m_nInstructionMode = 0;
    int m_nIOSectionJobMode = 0;
    int m_nLevelTableMode = 0;
    CGLElement* m_pReferenceIOSection = nullptr;
    std::vector<CLocationSortData*> m_LocationSortCache; // owned, newest first

    // ---- Links ----
    CElementList m_IOSectionList;
    CElementList m_JobIOSectionList;
    CGLElement* m_pInputSection1 = nullptr;
    CGLElement* m_pInputSection2 = nullptr;
    CGLElement* m_pOutputSection1 = nullptr;
    CGLElement* m_pOutputSection2 = nullptr;
    CGLElement* m_pFurtherLink1 = nullptr;
    CGLElement* m_pFurtherLink2 = nullptr;
    CGLElement* m_InputLinks[4][16] = {};
    CGLElement* m_OutputLinks[4][16] = {};
    int m_nInputDeviceMode = 0; // handed to the input sections of the link table on reading
    int m_bShowEditBoxes = 0;
    std::vector<CObject*> m_OwnedObjects; // disabled-cell records between a count change

    // ---- Location lines ----
    int m_nLocationLineCode = 1;
    int m_nLocationLineFlags = 17;

    // ---- Kept settings (read by derived cranes and dialogs) ----
    float m_DrawingHints[6] = {2.0f, 2.4f, 1.6f, 0.6f, 0.1f, 0.6f};
    int m_nDrawingHint = 1;
    int m_nKeptInt1 = 2, m_nKeptInt2 = 10;
    float m_fKeptFloat = 1.1f;
    int m_nKeptInt3 = 0, m_nKeptInt4 = 0;
    int m_nReservedWord = 0;
    int m_nReservedWords[8] = {};

    // ---- Timing ----
    // The power-off timer: saved with the crane, so a model saved while the crane stands
    // switched off comes back on when its time is up after reopening.
    CTimer m_Timer;
    bool IsPowerOffRunning() const { return m_Timer.IsRunning() != 0; }
    // The output and job-select round-robin cursors, each over a view of its section list that
    // SyncCursor brings up to date before a walk; only the output cursor is stored.
    CObList m_OutputView, m_JobSectionView;
    CRoundRobinList m_OutputCursor, m_JobSectionCursor;
    void SyncCursor(CRoundRobinList& cursor, CObList& view, const CElementList& sections);
    static CGLElement* TakeInTurn(CRoundRobinList& cursor, int& i);

    int m_nVersion = 39;
};

// Picks a rack pallet for another element's need and queues a retrieval with return (type 6) to
// an IO section for it; made on the stack around one call.
class CCraneJobMaker
{
public:
    explicit CCraneJobMaker(CGLCrane& crane) : m_Crane(crane) {}
    virtual ~CCraneJobMaker() = default;
    // "OUTER_COUNT": the pallet with the fewest containers holding the product, the side whose
    // pallet has fewer (equal: the fuller side gives); containers still missing of nContainers.
    // Any other kind: the pallet whose smallest container of the product is smallest (or, when
    // none has one, with the fewest complete containers of it); pieces on it and still missing
    // of nPieces. Pallets and pallets of loose goods count, other loads not.
    int MakeFromProduct(const std::string& strSection, const std::string& strCountKind,
                        const std::string& strProduct, int nContainers, int nPieces, int& nReserved,
                        int& nPiecesOnPallet, int& nContainersMissing, int& nPiecesMissing,
                        std::string& strBarCode);
    virtual int MakeFromBarcode(const std::string& strSection, const std::string& strCode);

private:
    int QueueFor(const CGLElement& pallet, const std::string& strSection);
    CGLCrane& m_Crane; // its document is the crane's
};

// What a list of stored pallets holds of the product, unreserved pallets whose destination (when
// given) and route match; each location "area-bank-bay-level" joins the list once. A bank offset
// above 0 renumbers the banks from it.
int CountProductInPalletList(const CElementList& pallets, const std::string& strProduct,
                             const std::string& strDestination, const std::string& strRoute,
                             const std::string& strArea, int nBankOffset,
                             std::vector<std::string>& list);
