#pragma once

#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLTraverser2.h"
#include "kernel/TimerManager.h"

#include <string>
#include <vector>

class CGLWembDory;
class CGLWembDoryOutput;
class CGLWembReserver;
class CGLWembReserverOutput;

// The shuttle storage system of one product family. The rack element is a crane by class and
// keeps the crane's two banks of cells, but the loads are moved by the system's cars: per bank a
// buffer lift (CGLWembReserver, the holders 1 and 2) and per bank and level a transfer car
// (CGLWembReserverOutput) and a shuttle (CGLWembDory) with its output section. The rack itself
// plans the retrievals: every 50 s it chooses a row with more than four plannable loads and
// sends five of its bays to the row's shuttle.
class CGLWemb : public CGLCrane
{
    DECLARE_SERIAL(CGLWemb)
public:
    static constexpr int CLASS_VERSION = 1;
    static constexpr float RETRIEVAL_PERIOD = 50.0f; // s
    static constexpr int ORDER_SIZE = 5;             // loads per retrieval or storing batch
    static constexpr int MESSAGE_PLAN = 3;
    static constexpr int MESSAGE_STORE = 2;
    static constexpr int MESSAGE_RETRIEVE = 9999;

    CGLWemb();
    ~CGLWemb() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    CGLElement* Create() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void DeleteHeldObjects() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    // Level n stands at (n - 1) x RackCellHeight + Rack1stLevelHeight; every level is
    // RackCellHeight clear, its beam within the pitch.
    int RebuildLevelTable() override;
    float LevelHeight(int /*nLevel*/) const override { return m_fRackCellHeight; }
    // Two banks; bays in fives from 5 to 100; at most 30 levels.
    void ResetAisleGeometry() override;

    // ---- The system ----
    // Counts forced into the rack's form (BankCount 2, BayCount 5 x n within 5..100, LevelCount
    // at most 30), then cells and levels rebuilt.
    void NormaliseRackCounts();
    void RebuildRack();
    // The buffer lift of a bank (holder 1 or 2); it becomes the rack's child.
    void SetBankLift(int nBank, CGLWembReserver* pLift);
    CGLWembReserver* GetBankLift(int nBank) const;
    // A shuttle or transfer car joins the attached cars once; it is found by its Bank and Level.
    int AttachCar(CGLElement* pCar);
    const CElementList& GetAttachedCars() const { return m_AttachedCars; }
    void SetBankEntry(int nBank, CGLElement* pEntry);
    CGLElement* GetBankEntry(int nBank) const;
    // The name a retrieved load of the bank is sent to: the element the bank entry leads to.
    const std::string* GetBankDestination(int nBank) const;
    CGLWembDory* FindShuttle(int nBank, int nLevel);
    CGLWembReserverOutput* FindTransferCar(int nBank, int nLevel);
    // Cells of the row neither blocked nor reserved: with a load (bWithLoad) or empty.
    int CountPlannableCells(int nBank, int nLevel, int bWithLoad) const;
    bool IsPlannable(int nBank, int nBay, int nLevel) const;
    // Chooses a row and five of its loads, reserves them for retrieval and orders the row's
    // shuttle to fetch them; true when an order was sent.
    bool PlanRetrieval();
    // One draw of the planners: int(r / 32767 x n), the last index when it reaches n.
    static int DrawIndex(int n);
    CTimer& GetRetrievalTimer() { return m_RetrievalTimer; }
    int GetShowBank(int nBank) const { return nBank == 1 ? m_bShowBank1 : m_bShowBank2; }
    void SetShowBank(int nBank, int bShow)
    {
        (nBank == 1 ? m_bShowBank1 : m_bShowBank2) = bShow ? 1 : 0;
    }
    float GetSpareValue() const { return m_fSpareValue; }

private:
    void SetWembDefaults();
    void RebuildCarTable();
    void ForgetCar(CGLElement* pGone);
    void DrawRackSide(int nBank, CQoremuView* pView, int bBody, int bLoads) const;

    CTimer m_RetrievalTimer{RETRIEVAL_PERIOD};
    CElementList m_AttachedCars;
    CElementList m_BankEntries{nullptr, nullptr};
    int m_bShowBank1 = 1, m_bShowBank2 = 1;
    int m_nWembVersion = CLASS_VERSION;
    float m_fSpareValue = 2.68f;
    // Not saved: the cars by row ((bank - 1) x LevelCount + level - 1), rebuilt after a change of
    // the attached cars or the counts, so that the step looks nothing up by name or by scan.
    std::vector<CGLWembDory*> m_ShuttleTable;
    std::vector<CGLWembReserverOutput*> m_CarTable;
    bool m_bCarTableStale = true;
    std::vector<int> m_Candidates; // scratch of the planner
};

// The shuttle of one rack row: it takes a batch of up to five loads from the row's transfer car
// and stores them into random free cells, and on a retrieval order fetches the ordered bays and
// brings their loads to its output section. Its travel value runs along the row.
class CGLWembDory : public CGLTraverser2
{
    DECLARE_SERIAL(CGLWembDory)
public:
    static constexpr int CLASS_VERSION = 1;
    enum : int
    {
        STATE_IDLE = 0,
        STATE_TO_BATCH = 1,
        STATE_TO_OUTPUT = 2,
        STATE_WAIT_BATCH = 4,
        STATE_STORING = 5,
        STATE_FETCHING = 6,
    };
    enum : int
    {
        ARM_IDLE = 0,
        ARM_RETRACT = 1,
        ARM_BATCH = 2,
        ARM_UNLOAD = 3,
        ARM_STORE = 4,
        ARM_FETCH = 5,
    };

    CGLWembDory();
    ~CGLWembDory() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    CGLElement* Create() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int AddBoxFrom(CGLElement* pLoad, CGLElement* pStation) override;
    int AddBox(CGLElement* pLoad) override { return AddBoxFrom(pLoad, nullptr); }
    int AddLoad(CGLElement* pLoad) override { return AddBoxFrom(pLoad, nullptr); }
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void Draw(CQoremuView* pView) const override;

    // The X of load slot a on the car (the number of loads already on it).
    float SlotX(int nSlot) const;
    // Reserves a random plannable empty cell of the row for each load on the car and starts the
    // first store; nothing with fewer than five such cells.
    bool PlanStorage();
    CGLWembDoryOutput* GetOutputSection();
    CGLWemb* GetRack() const;
    const std::vector<int>& GetRetrievalBays() const { return m_RetrievalBays; }
    const std::vector<int>& GetStorageBays() const { return m_StorageBays; }
    int GetArmState() const { return m_nArmState; }
    int GetArmMask() const { return m_nArmMask; }
    float GetArmPosition() const { return m_fArmPosition; }
    int GetQueuedCount() const { return static_cast<int>(m_listRequests.size()); }

protected:
    bool IsKnownState(int n) const override;

private:
    void TakeInstruction();
    bool ReadRetrievalOrder(CMessage& message);
    void ReleaseOrder(const std::vector<int>& bays);
    void StartStore();
    void StartFetch();
    // The output section is gone: the loads on the car are stored back into the row (each into
    // the cell it came from when that is still free) and the shuttle goes on with its orders;
    // false when the row has no free cell for each of them, and they wait on the car.
    bool PutLoadsBack();
    bool IsFreeCellOfRow(const CGLWemb& rack, int nBay) const;
    // Advances the arms and the travel; the time left over once the arm has reached out (0 while
    // still moving or waiting).
    float StepMotionAndArm(float fDt);
    // The work at the end of a travel with the arm out; true when it drew the arm in to go on.
    bool HandOverAtArrival(CGLWemb* pRack);
    void OnMotionArrived();
    int SlotCount() const { return static_cast<int>(m_WorkList.size()); }

    float m_fDrawSizes[4] = {0.5f, 0.4f, 1.0f, 0.05f};
    std::vector<int> m_RetrievalBays; // ascending
    std::vector<int> m_StorageBays;   // ascending
    int m_nArmState = ARM_IDLE;
    int m_nArmMask = 0;
    float m_fArmPosition = 0.0f;
    float m_fArmSpeed = 0.5f; // m/s
    int m_nDoryVersion = CLASS_VERSION;
    // Not saved: a storing order put back because its row had no room, known again by its
    // address when it comes round; the output section found once.
    CMessage* m_pDeferredOrder = nullptr;
    CGLWembDoryOutput* m_pOutput = nullptr;
    bool m_bOutputKnown = false;
    std::vector<int> m_OrderScratch;
};

// The bank's buffer lift: a transfer car turned upright. It takes a batch of five loads from its
// input section, carries it to the level whose transfer car is empty and hands it over.
class CGLWembReserver : public CGLTraverser2
{
    DECLARE_SERIAL(CGLWembReserver)
public:
    static constexpr int CLASS_VERSION = 2;
    static constexpr float LEVEL_GAP = 0.026666667f; // m above a transfer car's deck
    enum : int
    {
        STATE_IDLE = 0,
        STATE_TO_INPUT = 1,
        STATE_TO_LEVEL = 2,
        STATE_CHOOSE_LEVEL = 5,
        STATE_BACK = 99,
    };
    enum : int
    {
        ARM_IDLE = 0,
        ARM_RETRACT = 1,
        ARM_EXTEND = 2,
        ARM_EXTENDED = 3,
    };

    CGLWembReserver();
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    CGLElement* Create() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    int AttachIOSection(CGLElement* pSection) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void Draw(CQoremuView* pView) const override;
    // The lift takes loads only from its input section, one at a time.
    int AddBoxFrom(CGLElement*, CGLElement*) override { return 0; }
    int AddBox(CGLElement*) override { return 0; }

    // Takes one load of the batch; refused once the batch is complete.
    int AcceptLoad(CGLElement* pLoad);
    // The batch is complete: choose the level and go there.
    void StartDelivery();
    float SlotX(int nSlot) const;
    int GetBatchSize() const { return m_nBatchSize; }
    int GetNextLevel() const { return m_nNextLevel; }
    void SetNextLevel(int n) { m_nNextLevel = n; }
    int GetArmState() const { return m_nArmState; }
    float GetArmPosition() const { return m_fArmPosition; }
    CGLElement* GetInputSection() const;
    CGLWembReserverOutput* GetTargetCar() const { return m_pTargetCar; }
    int GetQueuedCount() const { return static_cast<int>(m_listRequests.size()); }

protected:
    bool IsKnownState(int n) const override;

private:
    void ChooseLevel();
    void FindTargetCarAgain();
    void GoBackToInput();
    CGLWemb* GetRack() const;

    float m_fDrawSizes[4] = {0.5f, 0.4f, 1.0f, 0.05f};
    int m_nLiftVersion = CLASS_VERSION;
    int m_nBatchSize = 0;
    int m_nNextLevel = 1;
    int m_nArmState = ARM_IDLE;
    float m_fArmPosition = 0.0f;
    float m_fArmSpeed = 0.5f;                      // m/s
    CGLWembReserverOutput* m_pTargetCar = nullptr; // not saved: found again from the loads
    bool m_bFindTargetCar = false;                 // read on the way to a level
};

// The transfer car of one level: it takes the batch from the lift, runs to the far end of its
// level and hands the batch to the level's shuttle once that shuttle waits for it.
class CGLWembReserverOutput : public CGLTraverser2
{
    DECLARE_SERIAL(CGLWembReserverOutput)
public:
    static constexpr int CLASS_VERSION = 1;
    static constexpr float SHUTTLE_MEETING_POINT = 3.78f; // m along the shuttle's row
    enum : int
    {
        STATE_IDLE = 0,
        STATE_RETURNING = 1,
        STATE_DELIVERING = 2,
    };

    CGLWembReserverOutput();
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    CGLElement* Create() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int AddBoxFrom(CGLElement* pLoad, CGLElement*) override { return AddBox(pLoad); }
    int AddBox(CGLElement* pLoad) override;
    int AddLoad(CGLElement* pLoad) override { return AddBox(pLoad); }
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int ResetForRun() override;
    void Draw(CQoremuView* pView) const override;
    float GetHeight() const override { return m_fTraverserPlatformHeight + m_fTraverserHeight; }
    // The batch on the car is complete: it runs to the far end and calls the level's shuttle.
    void SetOffWithBatch();

protected:
    bool IsKnownState(int n) const override;

private:
    CGLWembDory* GetShuttle() const;
    void ReturnToStart();
};
