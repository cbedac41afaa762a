#pragma once

#include "control/controllers/TobrelController.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CGLCageStation;
class CGLShootConveyer;
class CMessage;
class CTobrelBatchController;

// ---- The sorting station's plan ----

// One cage place of a shooter.
struct CShiwakeStation
{
    std::int32_t m_nNumber = 0;
    std::int32_t m_nPlan = 0;
    std::int32_t m_nDone = 0;
    std::string m_strStoreCode;
};

// One shooter (chute) of a batch with its stations.
struct CShiwakeShooter
{
    std::int32_t m_nNumber = 0;
    std::int32_t m_nPlan = 0;
    std::int32_t m_nDone = 0;
    std::int32_t m_nOpenStations = 0; // stations with a plan that are not complete
    std::string m_strAreaCode;
    std::string m_strTrackCode;
    std::vector<CShiwakeStation> m_Stations;
};

// A sorter outlet of a batch.
struct CShiwakeSorterEntry
{
    std::int32_t m_nCount = 0;
    std::int32_t m_nShooter = 0; // the outlet number
    std::string m_strStoreCode;
    std::string m_strAreaCode;
};

struct CShiwakeBatch
{
    std::string m_strBatch;
    std::int32_t m_nPlan = 0;
    std::vector<CShiwakeShooter> m_Shooters;
    std::vector<CShiwakeSorterEntry> m_SorterEntries;
};

struct CShiwakeTimetableEntry
{
    std::int32_t m_nFirst = 0;
    std::int32_t m_nTime = 0; // seconds after midnight
    std::int32_t m_nBatch = 0;
};

// The controller of one sorting station. In shoot mode (StageStyle 0) it counts each arriving
// load into the station of its shooter, names the load's shoot and shoot input and follows the
// cage stations linked to it; in sorter-outlet mode (StageStyle 1) it names the sorter outlet of
// each box and holds the shoot conveyor until the batch at its head is the one downstream. A
// batch controller attaches itself, hands it its plan files and its batches.
class CGLShootShiwake : public CTobrelController
{
    DECLARE_SERIAL(CGLShootShiwake)
public:
    CGLShootShiwake();
    ~CGLShootShiwake() override;

    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void InitializeElement() override;
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    void Draw(CQoremuView* pView) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // Unlike the rest of its family the station has no device link to set up at creation.
    int InitializeDeviceLink() override { return 0; }

    virtual std::string GetSorterOutlet(const std::string& strBatch,
                                        const std::string& strStoreCode,
                                        const std::string& strAreaCode, int bSorterStyle);
    virtual int LoadPlans(const std::vector<std::string>& paths);
    virtual void ClearPlan();
    virtual int ReadBatchPlan(const std::string& strPath);
    virtual int ReadShooterPlan(const std::string& strPath);
    virtual int ReadSorterPlan(const std::string& strPath);
    virtual std::string GetShootDestination(const std::string& strBatch,
                                            const std::string& strAreaCode,
                                            const std::string& strStoreCode);
    virtual CShiwakeShooter* FindShooter(const std::string& strBatch, int nShooter);
    // FindStation, FindShooterNumber, TracePlanReport and GetSideOfBatch are plan queries for an
    // installation's own station; no step of this station asks them.
    virtual CShiwakeStation* FindStation(CShiwakeShooter* pShooter, int nStation);
    virtual CShiwakeBatch* FindBatch(const std::string& strBatch);
    // Offered no load by any device of the library: the installation chooses which device
    // hands the station its arriving loads.
    virtual void AssignDestination(CGLElement* pBox, CGLElement* pPallet);
    virtual int CountIntoPlan(CGLElement* pBox, CGLElement* pPallet);
    virtual int FindShooterNumber(const std::string& strBatch, const std::string& strAreaCode);
    virtual void TracePlanReport();
    virtual int GetRemainingCount() { return m_nRemainingCount; }
    // Cages still to finish for the batch: what a batch controller waits for in shoot mode.
    virtual int GetPendingCount() { return m_nCagesToFinish; }
    virtual int CageFinished();
    virtual void SetCurrentBatch(const std::string& strBatch);
    virtual std::string GetCurrentBatch() { return m_strCurrentBatch; }
    virtual int GetStageStyle() { return m_nStageStyle; }
    virtual void ClearTimetable();
    virtual int ReadTimetable(const std::string& strPath);
    virtual void TimetableStep();
    virtual int GetSorter1LastOutlet() { return m_nSorter1Last; }
    virtual int GetSorter2LastOutlet() { return m_nSorter2Last; }
    virtual void IgnoreTexts(const std::string& /*a*/, const std::string& /*b*/) {}
    virtual int GetSideOfBatch();
    virtual CGLCageStation* FindFreeCage();
    virtual int SumCageCounts();
    virtual void SetCageHold(int bHold);
    virtual int GetBatchesPerCageFill() { return m_nBatchesPerCageFill; }
    virtual void SetStageStyle(int n) { m_nStageStyle = n; }

    // The batch controller attaches the station and every linked cage station follows it.
    void SetBatchController(CTobrelBatchController* pController)
    {
        m_pBatchController = pController;
    }
    void ResolveLinks();
    void BeginBatch();

    int GetShooterNumber() const { return m_nShooterNumber; }
    void SetShooterNumber(int n) { m_nShooterNumber = n; }
    void SetBatchesPerCageFill(int n) { m_nBatchesPerCageFill = n; }
    float GetSpeedValue() { return m_fSpeed; }
    void SetSpeedValue(float f) { m_fSpeed = f; }
    int GetVisibleFlag() { return IsVisible() ? 1 : 0; }
    void SetVisibleFlag(int b);
    const std::vector<std::unique_ptr<CShiwakeBatch>>& GetPlan() const { return m_Plan; }
    const std::vector<CShiwakeTimetableEntry>& GetTimetable() const { return m_Timetable; }
    int GetCagesToFinish() const { return m_nCagesToFinish; }
    int GetActiveCageCount() const { return m_nActiveCageCount; }
    int GetNextCount() const { return m_nNextCount; }
    std::size_t GetQueuedCount() const { return m_Queue.size(); }

private:
    void InitializeStation();
    void FreeMessages();
    void StepShootMode();
    void StepSorterMode();
    void HandleMessage(CMessage& message);
    void MarkIrregular(CGLElement* pBox, CGLElement* pPallet, const std::string& strBatch,
                       const std::string& strShooter, const std::string& strCage, int nQuantity);
    template <class F> void ForEachCage(F fn);

    int m_nClassVersion = 4;
    int m_nShooterNumber = 0;
    int m_nStageStyle = 0;
    int m_nSorter1Last = 102;
    int m_nSorter2Last = 204;
    int m_nBatchesPerCageFill = 0;
    int m_nStandbyCageCount = 0;
    int m_nFillBatchesLeft = 0;
    int m_nFillPlan = 0;
    int m_bFillPlanned = 0;
    std::string m_strLastPlannedBatch = "0";
    std::string m_strCurrentBatch;
    std::string m_strLastLoadBatch;
    CTobrelBatchController* m_pBatchController = nullptr;
    float m_fRunningTime = 0.0f;
    float m_fReleaseDelay = 30.0f;
    float m_fCageTime = 0.0f;
    std::deque<CMessage*> m_Queue; // owned
    std::vector<std::unique_ptr<CShiwakeBatch>> m_Plan;
    std::vector<CShiwakeTimetableEntry> m_Timetable;
    int m_nCagesToFinish = 0;
    int m_nActiveCageCount = 0;
    int m_nRemainingCount = 0;
    int m_nNextCount = 0;
    CGLShootConveyer* m_pShootConveyor = nullptr;
    int m_bReleasePending = 0;
};
