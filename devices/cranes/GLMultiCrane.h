#pragma once

#include "devices/cranes/GLCrane.h"
#include "kernel/TimerManager.h"

#include <string>
#include <vector>

class CMessage;

// Escape-cell bit of a cell flag: one of the four cells a blocking front pallet moves to while a
// deep cell behind it is served.
constexpr std::uint8_t CRANE_CELL_ESCAPE = 8;

// A stacker crane whose mast carries two platforms along the aisle: platform 1 is the base
// crane's, platform 2 stands one platform length further on. Each job message gives work to one
// carriage or to both; the crane turns it into a short list of travel, load and unload actions
// and runs them one per step. With double-deep racks (four banks, banks 3 and 4 behind 1 and 2)
// a pallet blocking a deep cell is moved to an escape cell and back around the job.
// Definitions: GLMultiCrane.cpp (model, archive, banks and values), GLMultiCranePlan.cpp (queues,
// reservation, escape planning, pairing), GLMultiCraneStep.cpp (action lists, step, job makers,
// load and unload, fork cycles, travel), GLMultiCraneDraw.cpp (drawing).
class CGLMultiCrane : public CGLCrane
{
    DECLARE_SERIAL(CGLMultiCrane)
public:
    // A rack cell of a job; all -1 for none.
    struct SCell
    {
        int nBank = -1, nBay = -1, nLevel = -1;
        bool IsSet() const { return nBank != -1 && nBay != -1 && nLevel != -1; }
    };
    // Actions of an action list.
    enum : int
    {
        ACTION_END = 0,
        ACTION_TRAVEL1 = 1,
        ACTION_LOAD1 = 2,
        ACTION_UNLOAD1 = 3,
        ACTION_TRAVEL2 = 4,
        ACTION_LOAD2 = 5,
        ACTION_UNLOAD2 = 6
    };
    static constexpr std::size_t MAX_INSTRUCTIONS = 200; // one more arriving pushes the oldest
    static constexpr std::uint32_t MAX_LIST = 100000;    // largest message list of a record
    static constexpr std::uint32_t MAX_ACTIONS = 64;     // largest action list of a record

    CGLMultiCrane();
    ~CGLMultiCrane() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AfterLoad() override; // carriage 2's waiting storing job finds its entry too
    int ResetForRun() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    int GetWorkCount() const override;
    void DeleteHeldObjects() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // The second carriage's target goes with an IO section's undo place as the first's does:
    // given back, the section is that carriage's target again.
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    void ShowContextMenu() override; // menu 138
    void DrawRacks(CQoremuView* pView, int bBody, int bLoads, bool bAll) const override;
    void DrawBody(int nSolid) const override;
    void DrawPlatform(CQoremuView* pView, int bBody, int bLoads) const override;
    void DrawFork2(CQoremuView* pView, int bBody, int bLoads) const;

    // ---- Carriage 2 and the escape flag ----
    int GetCraneMode2() const { return m_nCraneMode2; }
    void SetCraneMode2(int n) { m_nCraneMode2 = n; }
    int GetEscapeOut() const { return m_bEscapeOut; }
    void SetEscapeOut(int n) { m_bEscapeOut = n; }
    int GetNyuSyukoMode() const { return m_bEscapeOut; }
    CGLElement* GetPlatformLoad1() const { return m_pHeldObject2; }
    CGLElement* GetPlatformLoad2() const { return m_pHeldObject1; }
    int HasPlatformLoad2() const { return m_pHeldObject1 != nullptr; }
    void ClearJob1();
    void ClearJob2();
    bool IsTravelDone(int nCarriage) const
    {
        return nCarriage == 0 ? m_bTravelArrived && m_bLiftArrived
                              : m_bTravelArrived2 && m_bLiftArrived2;
    }

    // ---- Banks, cells and values ----
    int IsDoubleRack() const { return m_bDoubleRack; }
    void SetDoubleRack(int b);
    void ValidateDimensions(); // BankCount by DoubleRack, counts at least 1, profiles applied
    // The base crane's dimension check: a double-deep rack keeps its four banks.
    void ResetAisleGeometry() override { ValidateDimensions(); }
    static int FrontBank(int nBank) { return nBank == 3 ? 1 : nBank == 4 ? 2 : nBank; }
    CElementList& RackList(int nBank); // bank 1-4; bank 1 for any other
    const CElementList& RackList(int nBank) const;
    bool AddRackPallet3(CGLElement* pPallet);
    bool AddRackPallet4(CGLElement* pPallet);
    bool AddRackPalletN(CGLElement* pPallet, int nBank);
    bool AddRackPallet(CGLElement* pPallet, int nBank, int nBay, int nLevel) override;
    bool AddRackPallet1(CGLElement* pPallet) override { return AddRackPalletN(pPallet, 1); }
    bool AddRackPallet2(CGLElement* pPallet) override { return AddRackPalletN(pPallet, 2); }
    // The third and fourth rack take pallets from the element's add-pallet commands.
    int AddPalletToRack3(CGLElement* pPallet) override { return AddRackPallet3(pPallet) ? 1 : 0; }
    int AddPalletToRack4(CGLElement* pPallet) override { return AddRackPallet4(pPallet) ? 1 : 0; }
    CGLElement* TakePalletOut(int nBank, int nBay, int nLevel) override;
    void RebuildCells() override;
    // An idle crane takes any cell where no other pallet stands; in state 15 the cell must be
    // empty, and while a carriage works it must be empty and neither disabled nor an escape cell.
    bool TakesNamedCell(const CGLElement* pPallet, int nBank, int nBay, int nLevel) const override;
    bool TracesBlockedWithoutCell() const override { return true; }
    bool TestCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay, int* pLevel, int nWant,
                  int bSkipReserved) const override;
    int StoreBlockingFlags() const override { return 7 | CRANE_CELL_ESCAPE; }
    bool IsCellFreeAndEmpty(int nBank, int nBay, int nLevel) const override;
    CGLElement* FindRackPallet4(int nBank, int nBay, int nLevel, int bReserve);
    CGLElement* FindRackPallet(int nBank, int nBay, int nLevel, int bReserve) override
    {
        return FindRackPallet4(nBank, nBay, nLevel, bReserve);
    }
    CGLElement* FindRackPalletByBarCode(const std::string& strCode) const override;
    CGLElement* FindRackPalletByName(const std::string& strName) override;
    void ClearRack() override;
    void ListGroupLocations(const std::string& strGroup, std::vector<std::string>& list) override;
    void CollectDisabledCells() override;
    void SetEscapeMark(int nBank, int nBay, int nLevel, int bOn);
    void MarkEscapeCells();
    void CreateEditLocationBoxes(int bShow) override;
    int FindFreeCell(int* pBank, int* pBay, int* pLevel) override;
    bool FindPalletCell(int* pBank, int* pBay, int* pLevel) override;
    CGLElement* FindAnyPallet(int bMark) override;
    CGLElement* PickPalletFromFullestList();
    bool FindAnyClearPalletCell(int* pBank, int* pBay, int* pLevel);
    void AnswerGetValue(CMessage* pMessage) override;

    // ---- Job planning ----
    // An idle crane whose waiting jobs cannot start looks at them again only once something
    // they depend on changed: the queue, the rack, the crane's settings or power, the loads on
    // its IO sections. The scan reads message parameters by name, so it must not run in every
    // sub-step.
    struct SPlanState
    {
        std::uint64_t nStamp = 0; // bumped by every change the crane is told of
        std::uint64_t nSections = 0;
        int nWork = 0, nEscape = 0, bPower = 0;
        // Where a look at the output sections starts: a look moves it on, so the next one may
        // find a section the last one passed over.
        int nOutputCursor = 0;
        bool operator==(const SPlanState& o) const
        {
            return nStamp == o.nStamp && nSections == o.nSections && nWork == o.nWork &&
                   nEscape == o.nEscape && bPower == o.bPower && nOutputCursor == o.nOutputCursor;
        }
    };
    SPlanState CurrentPlanState();
    void TouchPlan() { ++m_nPlanStamp; }
    void ExecuteCommand(CMessage* pMessage) override;
    void SetCellMarks(int nBank, int nBay, int nLevel, int nValue) override;
    CMessage* NextJob();
    CMessage* ScanInstructions(bool bStoring);
    // The check an instruction passes before it is taken; the double-carriage crane has its own.
    virtual bool ReserveJob(CMessage* pMessage);
    bool AssignStoringCells(CMessage* pMessage);
    bool AssignRetrievalPallets(CMessage* pMessage);
    // Writes the cells of the pallet a retrieval takes (of both, for a pair) into the message and
    // answers the output section the next output number names; none when a pallet or the
    // section is missing.
    CGLElement* AssignRetrievalCells(CMessage* pMessage);
    void ConvertSectionDestination(CMessage* pMessage);
    bool PrepareJob(CMessage* pMessage); // false: the message was deleted
    bool SetSameStackOrder(CMessage* pMessage);
    bool IsDifferentCell(const CMessage* pMessage) const;
    // The front cells of an instruction's cells; the double-carriage crane has its own check.
    virtual bool CheckFrontCells(CMessage* pMessage);
    bool SetTargetCell1(int nBank, int nBay, int nLevel);
    bool SetTargetCell2(int nBank, int nBay, int nLevel);
    bool CheckFrontCell1(int nBank, int nBay, int nLevel);
    bool CheckFrontCell2(int nBank, int nBay, int nLevel);
    bool ChooseEscapeCell(int* pBank, int* pBay, int* pLevel);
    void ReleaseEscapeCells();
    bool PlanNextJob();
    // Each puts new messages at the head of the list so that they run in the order built.
    void QueuePrepared(CMessage* pMessage, std::vector<CMessage*>& list);
    void QueueEscape(CMessage* pMessage, std::vector<CMessage*>& list);
    void QueuePlainJob(CMessage* pMessage, std::vector<CMessage*>& list);
    void QueueEscapeBoth(CMessage* pMessage, std::vector<CMessage*>& list);
    void QueuePlainPair(CMessage* pMessage, std::vector<CMessage*>& list);
    void QueueEscape1(CMessage* pMessage, std::vector<CMessage*>& list);
    void QueueEscape2(CMessage* pMessage, std::vector<CMessage*>& list);
    virtual CMessage* BuildPlainJob(const CMessage* pMessage);
    virtual CMessage* BuildPlainPair(const CMessage* pMessage);
    CMessage* BuildJobMessage(const CMessage* pMessage, SCell t1, SCell t2);
    CMessage* BuildEscapeOutMessage(const CMessage* pMessage, SCell f1, SCell e1, SCell f2,
                                    SCell e2);
    CMessage* BuildEscapeBackMessage(const CMessage* pMessage, SCell f1, SCell e1, SCell f2,
                                     SCell e2);
    bool CollectPairRound(float fDt);
    CMessage* FindPairCandidate(bool bStoring);
    bool ExpandPairCandidate();
    void SortPairPool();

    // ---- Action lists and step ----
    void BuildSingleActionList();
    virtual void BuildActionList(const CMessage* pMessage);
    // The action list of a job by its mode: a pair's (modes 5 to 8) or a single carriage's (1 to
    // 4); false, with no list, for any other mode.
    bool BuildJobActions(const CMessage* pJob, int nMode);
    // The next action of the list taken once the last one is done.
    void TakeNextAction();
    int RunAction(int nAction, float& fDt, int nFlag, CGLElement* pOrigin);
    // Both carriages stand with their forks in, and no action runs or waits in the list.
    bool AreCarriagesIdle() const;
    // One sub-step of a carriage's travel action: the move starts once, and the action is done
    // when the carriage has arrived.
    int RunTravel(int nCarriage, float& fDt);
    virtual int EndActions();
    void ReleaseJobMarks(const CMessage* pMessage, int nMode);

    // ---- Job makers ----
    int ReceiveJobMessage(CMessage* pMessage, float fDt, int nFlag, CGLElement* pOrigin) override;
    int ReceiveJobMessage2(CMessage* pMessage);
    virtual int ReceiveCarriageJob(CMessage* pMessage, int nCarriage);
    // Through the accessors, which derived cranes may redirect.
    void SetJobCell(int nCarriage, int nBay, int nLevel);
    void SetCarriageTargets(int nCarriage, float fTravel, float fLift);
    void ReadCraneTarget1(const CMessage& message);
    void ReadCraneTarget2(const CMessage& message);
    bool FindRetrievalPallet(int nCarriage, int* pBank, int* pBay, int* pLevel, CMessage* pMessage,
                             int bRequeue);
    // The output section the carriage's retrieval goes to, kept as its job target; none makes the
    // carriage's job clear and, with bRequeue 1, puts a copy of the message back in the queue.
    CGLElement* TakeRetrievalSection(int nCarriage, CMessage* pMessage, int bRequeue);
    int MakeStoringJobFor(CMessage* pMessage, int nCarriage);
    virtual int MakeRetrievalJobFor(CMessage* pMessage, int nCarriage);
    virtual int MakeRetrievalWithReturnJobFor(CMessage* pMessage, int nCarriage);
    // The section a carriage's retrieval with return goes to, by the name its job gives.
    virtual CGLElement* FindReturnSection(int nCarriage, const std::string& strName,
                                          CMessage* pMessage);
    int MakeEscapeJobFor(CMessage* pMessage, int nCarriage, int nState);
    int MakeStoringJob(CMessage* pMessage) override { return MakeStoringJobFor(pMessage, 0); }
    // The makers by their own names are this class's, whatever a derived crane makes of the
    // makers by carriage number.
    int MakeRetrievalJob(CMessage* pMessage) override
    {
        return CGLMultiCrane::MakeRetrievalJobFor(pMessage, 0);
    }
    int MakeRetrievalWithReturnJob(CMessage* pMessage) override
    {
        return CGLMultiCrane::MakeRetrievalWithReturnJobFor(pMessage, 0);
    }
    void RefuseJob(CMessage* pMessage, const std::string& strText) override;

    // ---- The operations by their own names (derived cranes redirect them) ----
    virtual int MakeStoringJob2(CMessage* pMessage) { return MakeStoringJobFor(pMessage, 1); }
    virtual int MakeRetrievalJob2(CMessage* pMessage)
    {
        return CGLMultiCrane::MakeRetrievalJobFor(pMessage, 1);
    }
    virtual int MakeRetrievalWithReturnJob2(CMessage* pMessage)
    {
        return CGLMultiCrane::MakeRetrievalWithReturnJobFor(pMessage, 1);
    }
    virtual int MakeEscapeJob1(CMessage* pMessage) { return MakeEscapeJobFor(pMessage, 0, 15); }
    virtual int MakeEscapeJob2(CMessage* pMessage) { return MakeEscapeJobFor(pMessage, 1, 15); }
    virtual int MakeReturnJob1(CMessage* pMessage) { return MakeEscapeJobFor(pMessage, 0, 16); }
    virtual int MakeReturnJob2(CMessage* pMessage) { return MakeEscapeJobFor(pMessage, 1, 16); }
    virtual bool FindRetrievalPallet1(int* pBank, int* pBay, int* pLevel, CMessage* pMessage,
                                      int bRequeue)
    {
        return FindRetrievalPallet(0, pBank, pBay, pLevel, pMessage, bRequeue);
    }
    virtual bool FindRetrievalPallet2(int* pBank, int* pBay, int* pLevel, CMessage* pMessage,
                                      int bRequeue)
    {
        return FindRetrievalPallet(1, pBank, pBay, pLevel, pMessage, bRequeue);
    }
    virtual int ActionLoad1(float& fDt) { return ActionLoad(0, fDt); }
    virtual int ActionUnload1(float& fDt) { return ActionUnload(0, fDt); }
    virtual int ActionLoad2(float& fDt) { return ActionLoad(1, fDt); }
    virtual int ActionUnload2(float& fDt) { return ActionUnload(1, fDt); }
    bool SendFinishStoring() override { return SendFinishStoringFor(0); }
    bool TakeFromRack() override { return TakeFromRackFor(0); }
    virtual bool SendFinishStoring2() { return SendFinishStoringFor(1); }
    virtual bool TakeFromRack2() { return TakeFromRackFor(1); }
    virtual void RunForkCycle2(float& fDt) { RunForkCycleFor(1, fDt); }
    virtual void RunLiftFork2(float& fDt) { RunLiftForkFor(1, fDt); }
    virtual void RunSlideFork2(float& fDt) { RunSlideForkFor(1, fDt); }
    virtual bool PickJobPallet1() { return PickJobPallet(0); }
    virtual bool PickJobPallet2() { return PickJobPallet(1); }
    virtual bool StartForkPut2() { return StartForkPutFor(1); }
    virtual bool StartForkTake2() { return StartForkTakeFor(1); }
    virtual int ForkSideFor2() { return ForkSideOf(1); }
    virtual bool MoveFork2(int bExtend, int nSide, float& fDt)
    {
        return MoveForkFor(1, bExtend, nSide, fDt);
    }
    virtual int GetForkState2() const { return m_nForkState2; }
    virtual void SetForkState2(int n) { m_nForkState2 = n; }
    virtual float GetForkLift2() const { return m_fForkLift2; }
    virtual void SetForkLift2(float f) { m_fForkLift2 = f; }
    virtual float GetForkPosition2() const { return m_fForkPosition2; }
    virtual void SetForkPosition2(float f) { m_fForkPosition2 = f; }

    // Job fields by accessor: the makers by carriage number write through these.
    virtual int GetJobBay1() const { return m_nJobBay; }
    virtual void SetJobBay1(int n) { m_nJobBay = n; }
    virtual int GetJobBay2() const { return m_nJobBay2; }
    virtual void SetJobBay2(int n) { m_nJobBay2 = n; }
    virtual int GetJobLevel1() const { return m_nJobLevel; }
    virtual void SetJobLevel1(int n) { m_nJobLevel = n; }
    virtual int GetJobLevel2() const { return m_nJobLevel2; }
    virtual void SetJobLevel2(int n) { m_nJobLevel2 = n; }
    virtual float GetTravelTarget2() const { return m_fTravelTarget2; }
    virtual void SetTravelTarget2(float f) { m_fTravelTarget2 = f; }
    virtual float GetLiftTarget2() const { return m_fLiftTarget2; }
    virtual void SetLiftTarget2(float f) { m_fLiftTarget2 = f; }
    virtual std::string GetDestinationName2() const { return m_strDestinationName2; }
    virtual void SetDestinationName2(const std::string& str) { m_strDestinationName2 = str; }
    virtual int GetEntryNo1() const { return m_nEntryNo; }
    virtual void SetEntryNo1(int n) { m_nEntryNo = n; }
    virtual int GetEntryNo2() const { return m_nEntryNo2; }
    virtual void SetEntryNo2(int n) { m_nEntryNo2 = n; }
    virtual int GetTargetBank() const { return m_nTargetBank; }
    virtual void SetTargetBank(int n) { m_nTargetBank = n; }
    virtual int GetTargetBank2() const { return m_nTargetBank2; }
    virtual void SetTargetBank2(int n) { m_nTargetBank2 = n; }
    virtual int GetTargetBay() const { return m_nTargetBay; }
    virtual void SetTargetBay(int n) { m_nTargetBay = n; }
    virtual int GetTargetBay2() const { return m_nTargetBay2; }
    virtual void SetTargetBay2(int n) { m_nTargetBay2 = n; }
    virtual int GetTargetLevel() const { return m_nTargetLevel; }
    virtual void SetTargetLevel(int n) { m_nTargetLevel = n; }
    virtual int GetTargetLevel2() const { return m_nTargetLevel2; }
    virtual void SetTargetLevel2(int n) { m_nTargetLevel2 = n; }

    // ---- Load, unload, fork cycles and travel ----
    int ActionLoad(int nCarriage, float& fDt);
    int ActionUnload(int nCarriage, float& fDt);
    bool TakeLoad(CGLElement* pLoad) override;
    // The fork-aware hand-in of both carriages.
    virtual int TakeLoadAt2(CGLElement* pLoad);
    // The carriage a load handed in at the entry goes onto: 0, 1, or -1 for none.
    virtual int HandInCarriage() const;
    int AddLoad(CGLElement* pLoad) override { return TakeLoadAt2(pLoad); }
    bool PickJobPallet(int nCarriage);
    // A carriage waiting for its load at an entry that was deleted ends its storing job.
    bool EndsWaitWithoutEntry(int nCarriage);
    // The load or unload action of a carriage without a job and with its fork at rest ends.
    bool EndsWithoutStroke(int nCarriage);
    // A carriage whose exit was deleted while it carries the load there puts the load back into
    // the rack as a storing job (asked before each step's action).
    void ReturnLoadsWithoutExit();
    void ReturnCarriageLoadToRack(int nCarriage);
    bool SendFinishStoringFor(int nCarriage);
    bool TakeFromRackFor(int nCarriage);
    void RunForkCycleFor(int nCarriage, float& fDt);
    void RunLiftForkFor(int nCarriage, float& fDt);
    void RunSlideForkFor(int nCarriage, float& fDt);
    bool StartForkPutFor(int nCarriage);
    bool StartForkTakeFor(int nCarriage);
    int ForkSideOf(int nCarriage);
    bool MoveForkFor(int nCarriage, int bExtend, int nSide, float& fDt);
    virtual float ForkReach(int nCarriage) const;
    // The side a single carriage's fork cycle strokes to (lifting fork, or sliding with bSlide).
    virtual int CycleForkSide(int nCarriage, int bSlide);
    virtual void StartTravel2();
    // Where a carriage's fork stands in front of the IO section it carries a retrieved load to.
    virtual float SectionTravelTarget(int nCarriage, CGLElement* pTarget, float fLength)
    {
        return TravelPositionOfElement(pTarget, nCarriage == 1 ? 2 : 1, fLength);
    }
    void StepTravel2(float& fDt);
    float TravelPositionOfBay2() const;
    bool StoreOnPlatformBank(CGLElement* pLoad);
    void Retarget(int nCarriage);

    // ---- Model ----
    // Carriage 2 job fields.
    int m_nCraneMode2 = 0;
    int m_nForkState2 = 0;
    int m_nJobMessageType2 = 0;
    int m_nJobBank2 = 0, m_nJobBay2 = 0, m_nJobLevel2 = 0;
    CGLElement* m_pJobPallet2 = nullptr;
    std::string m_strJobPalletName2;
    CGLElement* m_pJobTarget2 = nullptr;
    float m_fTravelTarget2 = 0.0f, m_fLiftTarget2 = 0.0f;
    int m_bTravelArrived2 = 0, m_bLiftArrived2 = 0;
    float m_fForkPosition2 = 0.0f, m_fForkLift2 = 0.0f;
    int m_nForkSide2 = 1, m_bForkExtended2 = 1;
    int m_nEntryNo2 = 0;
    std::string m_strDestinationName2;
    int m_nForkBank2 = 0;
    CGLElement* m_pJobEntry2 = nullptr; // the entry carriage 2's storing job waits at
    int m_bJobEntryGone2 = 0;           // that section was deleted while carriage 2 waited there

    // Action machinery.
    std::vector<int> m_ActionList; // archived as messages holding m_nAction
    int m_nCurrentAction = 0;
    int m_bActionDone = 0;
    int m_bTravelStarted = 0;
    int m_bPairJob = 0;
    int m_nForkBank = 0;
    int m_bEscapeOut = 0;
    int m_nOriginBank = 0, m_nOriginBay = 0, m_nOriginLevel = 0;
    int m_nOriginBank2 = 0, m_nOriginBay2 = 0, m_nOriginLevel2 = 0;
    int m_bTravelDone = 0;
    int m_bJobRefused = 0; // a job maker refused the message it was given

    // Job planning; every message of these lists is the crane's.
    std::vector<CMessage*> m_InstructionQueue, m_RunQueue, m_PairCandidates, m_PairPool,
        m_PairQueue;
    int m_bPairingMode = 0;
    int m_bPairHasStoring = 0, m_bPairHasRetrieval = 0, m_bPairReady = 0;
    CTimer m_PairTimer;
    float m_fPairWaitTime = 30.0f;
    CTimer m_ReserveTimer;
    float m_fReserveTime = 10.0f;
    int m_bRetrievalFirst = 0;
    int m_bDoubleRack = 0;
    int m_bMarkEscapeCells = 1;
    int m_nTargetBank = 0, m_nTargetBay = 0, m_nTargetLevel = 0, m_nFrontBank = 0;
    int m_nTargetBank2 = 0, m_nTargetBay2 = 0, m_nTargetLevel2 = 0, m_nFrontBank2 = 0;
    int m_nEscapeBank = 0, m_nEscapeBay = 0, m_nEscapeLevel = 0;
    int m_nEscapeBank2 = 0, m_nEscapeBay2 = 0, m_nEscapeLevel2 = 0;
    int m_bEscape1 = 0, m_bEscape2 = 0;
    int m_bEscapeCellInUse[4] = {};
    std::string m_strLocationText;

    // Banks 3 and 4.
    CElementList m_RackList3, m_RackList4;

    int m_nMultiVersion = 13;

    // The state at the last scan of each kind that found nothing (storing, retrieval; plain and
    // pairing scans alike); not stored.
    std::uint64_t m_nPlanStamp = 1;
    SPlanState m_FruitlessScan[2];
    int m_nSkippedScans = 0; // scans left out because nothing changed (tests read it)
    // A derived crane whose scans depend on state this class does not watch keeps scanning.
    int m_bSkipUnchangedScans = 1;

private:
    void RemovePalletsOnDeletion();
    void TraceCell(const std::string& strText, int nKind, int nCode);
    // The cell trace with the pallet's name (or "Not Element") and the cell as "bb-yy-ll.".
    void TraceCellAt(const CGLElement* pPallet, int nBank, int nBay, int nLevel, int nKind,
                     int nCode);
};
