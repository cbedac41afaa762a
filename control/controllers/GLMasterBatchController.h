#pragma once

#include "control/controllers/TobrelController.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CBatchDataFile;
class CTobrelBatchController;

// One batch of the start schedule: its name and its start, in seconds after midnight.
struct CScheduleEntry
{
    std::string m_strBatch;
    std::int32_t m_nStartSecond = 0;
};

// The batch controllers of one group number, ordered by their order numbers.
struct CBatchControllerGroup
{
    std::int32_t m_nGroup = 0;
    std::vector<CTobrelBatchController*> m_Controllers; // not owned
};

// Holds the installation's batch start schedule and hands the batches to the batch controllers
// linked to it: at the start of a run every group gets the first batch (a group of several
// controllers the following ones in turn); a controller that completes a batch asks for its
// next one. The marker is grey while no batch controller is active.
class CGLMasterBatchController : public CTobrelController
{
    DECLARE_SERIAL(CGLMasterBatchController)
public:
    CGLMasterBatchController();
    ~CGLMasterBatchController() override;

    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void InitializeElement() override;
    CGLElement* Create() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    // The run starts the batch family.
    void OnSimulationStart() override;

    int StartEmulation(CGLElement* pStarter) override;
    virtual int ReadScheduleList(std::vector<std::string>& paths);
    virtual void ClearSchedule();
    virtual void ClearGroups();
    virtual int ReadSchedule(const std::string& strPath);
    virtual CBatchControllerGroup* FindGroup(int nGroup);
    virtual std::string GetReservedText() { return m_strReserved; }
    virtual int DispatchBatch(const std::string& strBatch, int nStartSecond);
    // The entry after the first one of that name (the first entry for an empty name); its start
    // goes to nStartSecond. Empty at the end or for an unknown name (nStartSecond unchanged).
    virtual std::string NextScheduledBatch(const std::string& strBatch, int& nStartSecond);
    virtual std::string GetLatestAssignedBatch(int nGroup);
    virtual std::string GetEarliestAssignedBatch(int nGroup);
    // The same, the text read where its controller keeps it (none: null): a batch controller
    // waiting for its group asks at every step.
    const std::string* FindEarliestAssignedBatch(int nGroup);
    virtual CTobrelBatchController* SelectIdleController(CBatchControllerGroup* pGroup);
    virtual int AdvanceController(CTobrelBatchController* pController);
    virtual CGLElement* GetStarter() { return m_pStarter; }
    float GetCycleTime() override { return m_fCycleTime; }
    void SetCycleTime(float f) override { m_fCycleTime = f; }

    int GetActiveCount() const { return m_nActiveCount; }
    const std::vector<CScheduleEntry>& GetSchedule() const { return m_Schedule; }
    const std::vector<std::unique_ptr<CBatchControllerGroup>>& GetGroups() const
    {
        return m_Groups;
    }

private:
    void InitializeMaster();
    void BuildGroups();

    int m_nMasterVersion = 1;
    int m_nActiveCount = 0;
    CGLElement* m_pStarter = nullptr;
    std::string m_strReserved;
    struct SFileClose
    {
        void operator()(std::FILE* pFile) const { std::fclose(pFile); }
    };
    std::unique_ptr<std::FILE, SFileClose> m_pHeldFile; // the held-shipping file, kept open
    std::vector<std::unique_ptr<CBatchControllerGroup>> m_Groups;
    std::vector<CScheduleEntry> m_Schedule;
};

// The family's batch data table, one for the program: the master fills it at each start.
CBatchDataFile& SharedBatchData();
