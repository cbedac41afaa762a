#pragma once

#include "devices/cranes/GLMultiCrane.h"

#include <string>
#include <vector>

// The double-carriage crane: the two-carriage crane's aisle with both load-handling devices on one
// platform (a double fork), racks that may be double-deep (banks 3 and 4 behind 1 and 2), and
// escape cells chosen by the user (mark 8) into which a blocking front pallet is moved.
// Definitions: GLZephMultiCrane.cpp (model, archive, cell marks, look-ups, storing cells, type
// defaults and properties), GLZephMultiCraneDraw.cpp (drawing).
class CGLZephMultiCrane : public CGLMultiCrane
{
    DECLARE_SERIAL(CGLZephMultiCrane)
public:
    // One cell of a list of cells: bank, bay and level from 1.
    struct SLocation
    {
        int nBank = 0, nBay = 0, nLevel = 0;
    };
    // Results of escape planning.
    enum : int
    {
        ESCAPE_NONE = 0,
        ESCAPE_RESERVED = 1,
        ESCAPE_NO_CELL = 2
    };

    CGLZephMultiCrane();
    ~CGLZephMultiCrane() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int ResetForRun() override;
    void ShowContextMenu() override; // menu 432, submenu 8 with double-deep racks, else 9
    void GetStandardProperties(CPropertyList& list) override;
    void AddClassProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override; // section "MultiCrane"
    void WriteProfile(const std::string& strSection, const std::string& strFile) override;
    void ReadProfile(const std::string& strSection, const std::string& strFile) override;
    void AfterProfileRead();

    // ---- Drawing: reads the model only ----
    void DrawBody(int nSolid) const override;
    void DrawPlatform(CQoremuView* pView, int bBody, int bLoads) const override;
    void DrawDoubleFork(CQoremuView* pView, int bBody, int bLoads) const;
    void DrawFork1(CQoremuView* pView, int bBody, int bLoads) const;

    // ---- Archive ----
    void ReadOldArchive(CArchive& ar); // schema 1

    // ---- Cell marks (1 blocked, 2 storing, 4 retrieval, 8 escape cell) ----
    void CollectDisabledCells() override; // keeps marks 1 and 8 in their own lists
    void RestoreDisabledCells() override; // sets marks 1 and 8 from the lists, clears the rest
    void SaveCellMarks() { CollectDisabledCells(); }
    void RestoreCellMarks() { RestoreDisabledCells(); }
    void ClearEscapeCells() { m_EscapeCells.clear(); }
    void ClearKnownEscapeCells() { m_KnownEscapeCells.clear(); }
    int ListKnownEscapeCells(); // the cells marked 8, highest cell index first; their count
    void CreateEditLocationBoxes(int bShow) override;
    // The mark byte of a cell; a cell outside the rack reads as blocked.
    virtual int GetCellMark(int nBank, int nBay, int nLevel) const;
    void SetCellMarks(int nBank, int nBay, int nLevel, int nValue) override;
    bool IsCellUnmarked(int nBank, int nBay, int nLevel) const; // none of 1, 2, 4
    bool TestCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay, int* pLevel, int nWant,
                  int bSkipReserved) const override;
    bool IsCellFreeAndEmpty(int nBank, int nBay, int nLevel) const override;
    // The test of the escape pass: an unmarked cell (mark 8 admitted), empty for want 0, holding
    // a pallet for want 1.
    bool TestDeepCell(int nBank, int nBay, int nLevel, int* pBank, int* pBay, int* pLevel,
                      int nWant) const;

    // ---- Storing search: a given cell alone, a one-shot escape pass, deep banks first ----
    int FindFreeCell(int* pBank, int* pBay, int* pLevel) override;
    bool SearchDeepFirst(int nRule, const int* pLo, const int* pHi, int* pOut, bool bEscapePass);
    // Rule 4: the deep banks first, then the front ones, then the one-shot escape pass; also the
    // draw of the two-carriage crane's retrieval search.
    bool SearchRandomCell(const int* pLo, const int* pHi, int* pOut, int nWant) override;
    bool SearchRandomEscapeCell(int nBankLo, int nBankHi, const int* pLo, const int* pHi, int* pOut,
                                int nWant);
    bool ValidateRackLocation(CGLElement* pPallet) override;

    // ---- Retrieval look-up of each carriage ----
    bool FindRetrievalPallet1(int* pBank, int* pBay, int* pLevel, CMessage* pMessage,
                              int bRequeue) override
    {
        return FindRetrievalPalletZ(0, pBank, pBay, pLevel, pMessage, bRequeue);
    }
    bool FindRetrievalPallet2(int* pBank, int* pBay, int* pLevel, CMessage* pMessage,
                              int bRequeue) override
    {
        return FindRetrievalPalletZ(1, pBank, pBay, pLevel, pMessage, bRequeue);
    }
    bool FindRetrievalPalletZ(int nCarriage, int* pBank, int* pBay, int* pLevel, CMessage* pMessage,
                              int bRequeue);
    int EditStateOfCell(int nBank, int nBay, int nLevel) const; // 0 blocked, 8 escape, else 1

    // ---- Look-ups over the four rack lists ----
    bool FindPalletLocationByBarCode(const std::string& strCode, std::string& strArea, int& nBank,
                                     int& nBay, int& nLevel, int bReserve) override;
    CGLElement* FindPalletAtCell(int nBank, int nBay, int nLevel);
    void FindPalletCellByName(const std::string& strName, int* pBank, int* pBay, int* pLevel);

    // ---- Storing cells by carriage (the instruction's cell written on acceptance) ----
    bool ChooseStoringCell1(int* pBank, int* pBay, int* pLevel, CMessage* pMessage);
    bool ChooseStoringCell2(int* pBank, int* pBay, int* pLevel, CMessage* pMessage);
    bool CheckEscapeCellsFree();
    bool HasMarkedEmptyCells(int bMoreThanOne) const;
    bool IsDeepCellReachable(int nBank, int nBay, int nLevel) const; // front cell empty

    // ---- Instruction planning ----
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    CMessage* SelectInstruction();
    CMessage* TakeFirstServable();
    bool ReserveInstruction(CMessage* pMessage);
    // The storing-first and retrieval-first scans check an instruction as queue order does.
    bool ReserveJob(CMessage* pMessage) override { return ReserveInstruction(pMessage); }
    // Transfers between a rack cell and a chute (types 7 and 8): the double-carriage crane's
    // instruction check refuses them; the storage-system variant, which has chutes, plans them.
    virtual bool ServesChuteTransfers() const { return false; }
    bool AssignStoringCellsZ(CMessage* pMessage);
    // The exit section chosen for the instruction goes to *ppExit when asked for.
    bool AssignRetrievalPalletsZ(CMessage* pMessage, CGLElement** ppExit = nullptr);
    int SetJobCell(int nBank, int nBay, int nLevel, int nCarriage);
    int CheckFrontCell(int nFrontBank, int nBay, int nLevel, int nCarriage);
    bool FindEscapeCell(int* pBank, int* pBay, int* pLevel, int nCarriage);
    bool CheckFrontCells(CMessage* pMessage) override;
    void KeepNoEscapeCell(int nStateOfCarriage1);
    bool ReadJobCells(const CMessage* pMessage);
    void ClearJobCells();
    void ForgetPlannedInstruction(); // target cells, last-bay and pending-escape flags
    void ReleasePlanReservations();  // the marks the check of a dropped instruction set
    void ForgetPlanReservations()    // what the check of the planned instruction reserved
    {
        m_PlanRetrievalCell = m_PlanEscapeCells[0] = m_PlanEscapeCells[1] = SCell{};
    }
    bool CanStorePair(const CMessage* pMessage) const;
    void MarkEndBays(const CMessage* pMessage);
    int SplitPairInstruction(CMessage* pMessage); // 1: unchanged, 0: replaced by its jobs
    void QueueJobsWithoutEscapeCell(CMessage* pMessage);
    bool PlanNextJobZ();
    // Job messages built from an instruction (the caller owns them); no priority is copied.
    CMessage* MakeSingleFromHalf(SCell cell, const CMessage* pSource, int nHalf,
                                 bool bWorkNames) const;
    CMessage* MakeSingleJobFromHalf1(SCell cell, const CMessage* pSource) const;
    CMessage* MakeSingleJobFromHalf2(SCell cell, const CMessage* pSource) const;
    virtual CMessage* MakeSingleJob(SCell cell, const CMessage* pSource) const;
    CMessage* MakeFrontRelocationJob(SCell cell, const CMessage* pSource, int nHalf) const;
    CMessage* MakeFrontRelocationJob1(SCell cell, const CMessage* pSource) const;
    CMessage* MakeFrontRelocationJob2(SCell cell, const CMessage* pSource) const;
    virtual CMessage* MakePairJob(SCell c1, SCell c2, const CMessage* pSource) const;
    CMessage* MakeSwappedPairJob(SCell c1, SCell c2, const CMessage* pSource) const;
    CMessage* BuildPlainJob(const CMessage* pSource) override;
    CMessage* BuildPlainPair(const CMessage* pSource) override;
    void AbortWith(unsigned int nString); // device error box, run reset

    // ---- Step and action lists ----
    enum : int
    {
        ACTION_TRAVEL_BOTH = 7,
        ACTION_LOAD_BOTH = 8,
        ACTION_UNLOAD_BOTH = 9
    };
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    // Starts one carriage's job of a planned job message; false when its maker refused it.
    int ReceiveCarriageJob(CMessage* pMessage, int nCarriage) override;
    // The retrieval with return of either carriage, with its pallet's texts and batch values.
    int MakeRetrievalWithReturnJobFor(CMessage* pMessage, int nCarriage) override;
    // Without a name, the crane's round-robin choice of a free exit, for the carriage's own job.
    CGLElement* FindReturnSection(int nCarriage, const std::string& strName,
                                  CMessage* pMessage) override;
    void BuildSingleActionList2();
    void BuildActionListZ(const CMessage* pMessage);
    void BuildActionList(const CMessage* pMessage) override { BuildActionListZ(pMessage); }
    void MarkAdjacentPair(const CMessage* pMessage);
    void ReleaseEscapeCellOfJob(const CMessage* pMessage);
    void SetCarriageOrderFromJob(const CMessage* pMessage);
    int EndActions() override;
    int RunActionZ(int nAction, float& fDt);
    void StartTravel() override;
    void StartTravel2Z();
    void StartTravel2() override { StartTravel2Z(); }
    float SectionTravelTarget(int nCarriage, CGLElement* pTarget, float fLength) override
    {
        return GetSectionTravelTarget(pTarget, nCarriage == 1 ? 2 : 1, fLength, nCarriage);
    }
    // Carriage 1 takes a load whenever its own platform is empty; carriage 2 only during a
    // two-carriage job. Offered a load while both forks rest, both forks start their cycle.
    int HandInCarriage() const override;
    int TakeLoadAt2(CGLElement* pLoad) override;
    bool IsTwoCarriageJobRunning() const { return m_bEscapeOut >= 5 && m_bEscapeOut <= 8; }
    int LoadBoth(float& fDt);
    int UnloadBoth(float& fDt);
    int RunBothInTurn(int nFirst, int nSecond, float& fDt);
    // A joint action in which a carriage's exit or entry was deleted, or whose job ended with
    // its load or pallet deleted, goes on as the carriages' own.
    void SplitJointActionWithoutSection();
    void AfterLoad() override; // the turn of a joint action from the forks' states
    // The joint transfers of both forks at the rack or at one IO section: 1 while the forks
    // still have to run.
    static constexpr int JOINT_FORKS = 2; // m_nJointPhase while both forks run as one
    int RunJointTransfer(float& fDt, bool bLoad);
    int TakeFromRackBoth();
    int SendFinishStoringBoth();
    bool IsJointPick() const;
    bool IsJointPutDown() const;
    // bForks: the forks' put-down, which also ends a returned pallet's escape mark.
    bool PutAwayBoth(bool bForks);
    void DeliverBoth();
    bool PickWithMark(int nCarriage);
    bool PickJobPallet1() override { return PickWithMark(0); }
    bool PickJobPallet2() override { return PickWithMark(1); }
    float GetSectionTravelTarget(CGLElement* pElement, int nPlace, float fLength, int nCarriage);
    int RunForkCycleBoth(float& fDt);
    // The stroke follows the job type and the platform load, not the running action.
    float ForkReach(int nCarriage) const override;
    int CycleForkSide(int nCarriage, int bSlide) override;

    // ---- Accessors ----
    int GetDoubleRack() const { return m_bDoubleRack; }
    // The marks 1 and 8 are kept while the bank count follows the flag.
    void SetDoubleRackProperty(int b)
    {
        CollectDisabledCells();
        SetDoubleRack(b);
    }
    void SetDoubleRackFlag(int b) { m_bDoubleRack = b; } // the racks stay as they are
    int GetDoubleFork() const { return m_bDoubleFork; }
    void SetDoubleFork(int b) { m_bDoubleFork = b != 0 ? 1 : 0; }
    int GetChangeActionList() const { return m_bChangeActionList; }
    void SetChangeActionList(int b) { m_bChangeActionList = b; }
    int GetCarriageOrder() const { return m_nCarriageOrder; }
    int GetEscapeState() const { return m_nEscapeState; }
    const std::vector<SLocation>& GetEscapeCells() const { return m_EscapeCells; }
    const std::vector<SLocation>& GetKnownEscapeCells() const { return m_KnownEscapeCells; }
    const std::vector<SLocation>& GetBlockedCells() const { return m_BlockedCells; }

    // ---- Model ----
    std::vector<SLocation> m_EscapeCells;      // marks 8 while marks are saved; not archived
    std::vector<SLocation> m_KnownEscapeCells; // marks 8 when the edit boxes were last made
    std::vector<SLocation> m_BlockedCells;     // marks 1 while marks are saved; not archived
    int m_nReserved = 3;
    int m_bDoubleFork = 0;
    int m_nInstructionSelectMode = 0; // 0 queue order, 1 storing first, 2 retrieval first
    int m_bPairChecks = 0;
    int m_bAdjacentPair = 0;
    int m_bUseEscapeCells = 0; // one-shot: the next free-cell search may take a cell marked 8
    int m_bEndBay1 = 0, m_bEndBay2 = 0;
    int m_bChangeActionList = 0;
    int m_nPalletMark1 = -1, m_nPalletMark2 = -1;
    int m_bSameIOSection = 0;
    int m_nCarriageOrder = 1;
    int m_nEscapeState = ESCAPE_NONE;
    // What the check of the instruction being planned reserved: carriage 1's retrieval cell and
    // each carriage's escape cell. Not stored.
    SCell m_PlanRetrievalCell, m_PlanEscapeCells[2];
    int m_nJointPhase = 0; // with forks: which carriage's transfer of a joint action runs
    int m_bTurnTravel = 0; // with forks: the carriage of that turn travels to its own target

    // An idle crane whose plan found nothing plans again only once something the plan reads
    // changed: what the base crane watches, its own queue and its planning settings, or a job
    // it ran meanwhile. Not stored.
    struct SZephPlanState
    {
        SPlanState base;
        std::size_t nQueue = 0;
        int nSettings = 0;
        bool operator==(const SZephPlanState& o) const
        {
            return base == o.base && nQueue == o.nQueue && nSettings == o.nSettings;
        }
    };
    SZephPlanState CurrentZephPlanState();
    SZephPlanState m_FruitlessPlan;
    bool m_bPlanFruitless = false;

private:
    bool AcceptStoringCell(int nCarriage, int nBank, int nBay, int nLevel, CMessage* pMessage);
    bool ChooseStoringCell(int nCarriage, int* pBank, int* pBay, int* pLevel, CMessage* pMessage);
};
