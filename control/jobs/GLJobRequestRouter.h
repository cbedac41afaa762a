#pragma once

#include "elements/CachedConnection.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CJobInfo;

// Stands between the devices that raise job requests and the job managers (or further routers)
// it holds on "JobRequestConnect1". It queues the requests it is given and passes at most one,
// the head, on per step to the receiver its routing pattern picks: 0 round robin, 1 random,
// 2 nearest to the requester; any other pattern passes nothing on.
class CGLJobRequestRouter : public CGLElement, public CJobRequestReceiver
{
    DECLARE_SERIAL(CGLJobRequestRouter)
public:
    enum : int
    {
        ROUTER_VERSION = 3,
    };
    enum : int
    {
        ROUND_ROBIN = 0,
        RANDOM = 1,
        NEAREST = 2,
    };

    CGLJobRequestRouter();
    ~CGLJobRequestRouter() override;
    CGLJobRequestRouter(const CGLJobRequestRouter&) = delete;
    CGLJobRequestRouter& operator=(const CGLJobRequestRouter&) = delete;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    CGLElement* Create() override { return nullptr; } // a router is not duplicated
    int IsConcreteClass() override { return 1; }
    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // The candidates of the last routing go with the router's undo record: a receiver deleted
    // and given back by the undo is listed again where it was, as the model file keeps it.
    CElementUndoState* CreateUndoState() override;
    void SaveUndoState(CElementUndoState& state) override;
    void RestoreUndoState(CElementUndoState& state) override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;

    using CGLElement::RequestJob;
    using CGLElement::RequestJobRecord;
    // The job is the router's from the call on; at the head it goes before the queued ones.
    void RequestJob(CJobInfo* pJob, bool bAtHead) override;
    void RequestJobRecord(const std::string& strRequester, const std::string& strText,
                          int nCommandList, CGLElement* pLoad);

    void SelectTarget();
    CGLElement* ChooseTarget();
    CGLElement* PickRandomTarget();
    // Hands the head job, its priority raised by AddPriorityLevel, to the target.
    void ForwardJobRequest(CGLElement* pTarget);
    CGLElement* FindBatchOperator();

    std::size_t GetQueueLength() const { return m_JobQueue.size(); }
    const CJobInfo* GetQueuedJob(std::size_t i) const { return m_JobQueue[i].get(); }
    const std::vector<CGLElement*>& GetCandidates() const { return m_Candidates; }
    std::map<std::string, std::string>& GetExclusionMap() { return m_ExclusionMap; }
    const std::string& GetNextTargetName() const { return m_strNextTarget; }
    int HasNextTarget() const { return m_bNextTarget; }

    int GetRoutingPattern() { return m_nRoutingPattern; }
    void SetRoutingPattern(int n) { m_nRoutingPattern = n; }
    int GetForceRoutingMode() { return m_bForceRoutingMode; }
    void SetForceRoutingMode(int b) { m_bForceRoutingMode = b; }
    int GetAddPriorityLevel() { return m_nAddPriorityLevel; }
    void SetAddPriorityLevel(int n) { m_nAddPriorityLevel = n; }
    int GetCompareBatchID() { return m_bCompareBatchID; }
    void SetCompareBatchID(int b) { m_bCompareBatchID = b; }
    // The version the next store writes (older forms for the tests that read them).
    void SetRecordVersion(int nVersion) { m_nRecordVersion = nVersion; }

protected:
    bool IsAvailableManager(CGLElement* pManager);
    void AddCandidate(CGLElement* pElement);
    void DropQueuedJobs();
    void KeepReceivers();

    int m_nVersion = ROUTER_VERSION;
    int m_nRecordVersion = ROUTER_VERSION; // not stored
    int m_bNextTarget = 0;
    int m_nRoutingPattern = ROUND_ROBIN;
    int m_bForceRoutingMode = 0;
    std::string m_strNextTarget;
    std::deque<std::unique_ptr<CJobInfo>> m_JobQueue;
    std::vector<CGLElement*> m_Candidates; // rebuilt every step, not owned
    // The elements on JobRequestConnect1 in connection order, kept until a link changes or one
    // of them is deleted.
    std::vector<CGLElement*> m_Receivers;
    std::uint32_t m_nReceiverLinks = 0;
    bool m_bReceiversKnown = false;
    CCachedConnection m_BatchOperator; // the first batch operator on ControlConnect1
    int m_nAddPriorityLevel = 0;
    std::map<std::string, std::string> m_ExclusionMap; // names that are never candidates
    int m_bCompareBatchID = 0;
};
