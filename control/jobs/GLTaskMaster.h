#pragma once

#include "control/jobs/GLBypassPickingJM.h"
#include "platform/CheckedLink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class COrderListAttr;
class COrderSection;

// The job manager that works off order files: an order scheduler hands it the path of an order
// file, it takes the order's sections addressed to it and, in direct batch mode, makes one job
// per order list (the order's ID first key, the list's key second). A worker given such a job
// gets the list's order lines as @@PickingList. Once its queue runs empty it tells its order
// schedulers, which hand it the next file.
//
// The current section is read in the order-file database while that section lives, so a list
// a worker redirects there is handed out again with its new To. The task master also keeps
// copies of the section's lists: they are what its record holds, and what it reads once the
// database's section is gone (its order file read again or removed).
class CGLTaskMaster : public CGLBypassPickingJM
{
    DECLARE_SERIAL(CGLTaskMaster)
public:
    enum : int
    {
        TASK_MASTER_VERSION = 5,
        ORDER_ROW_COLUMNS = 15,
        FORMATTED_COLUMNS = 16,
    };

    CGLTaskMaster();
    ~CGLTaskMaster() override;
    CGLTaskMaster(const CGLTaskMaster&) = delete;
    CGLTaskMaster& operator=(const CGLTaskMaster&) = delete;

    // ---- Element ----
    void InitializeElement() override;
    int ResetForRun() override;
    void Serialize(CArchive& ar) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    using CGLBypassPickingJM::RequestJob;
    void RequestSharedJob(const JobPtr& pJob, bool bAtHead) override;
    // Takes the order file of the path: 1 started, 0 not accepted.
    int GetBatchNo(const std::string& strPath) override;
    std::string GetExtraText() override { return m_strLogCode; }

    // ---- Managers ----
    bool AssignJobToWorker(CGLElement* pWorker, const JobPtr& pJob) override;
    bool PrepareStep(float fDt) override;
    std::string BuildPickingListText(const std::string& strKey) override;
    bool GetJobRows(CRowList& rows, const std::string& strKey) override;

    // ---- Own operations ----
    virtual std::string GetProcessCode() { return m_strProcessCode; }
    virtual void SetProcessCode(const std::string& s) { m_strProcessCode = s; }
    virtual std::string FormatRowsText(const CRowList& rows);
    void SetExtraText(const std::string& s) override { m_strLogCode = s; }
    std::string GetExtraNumberText() const override;
    void SetExtraNumberText(const std::string& s) override;
    // A job for one order list again: first key, second key and priority.
    void RescheduleRequest(const std::string& strFirstKey, const std::string& strSecondKey,
                           int nPriority);

    bool HasCurrentSection() const { return m_pOrderListMap != nullptr; }
    // The fixed table of log codes and their messages.
    static const std::vector<std::pair<std::string, std::string>>& LogCodeTable();
    void SetTaskMasterRecordVersion(int n) { m_nTaskMasterRecordVersion = n; }

private:
    // The section's order lists and their attributes become the current ones.
    void TakeSection(const COrderSection& section);
    void ClearSection();
    // The copies made again from the database's section, while it lives.
    void RefreshSectionCopies();
    const CMapStringToOb* CurrentLineMap() const;
    // The attributes of an order list of the current section; none when it lacks the key.
    const COrderListAttr* FindListAttr(const std::string& strKey) const;
    std::shared_ptr<CJobInfo> MakeOrderJob(const std::string& strID, const std::string& strKey);
    // The rows of the key, kept until its list changes; none when the lists lack it.
    const std::vector<CRow>* FindOrderRows(const std::string& strKey);

    std::string m_strLogCode = "LOGCD000";
    std::string m_strProcessCode = "00";
    CMapStringToOb* m_pOrderLineMap = nullptr; // owned copy: key -> CObList of COrderData
    CMapStringToOb* m_pOrderListMap = nullptr; // owned copy: key -> COrderListAttr
    int m_nLogNumber = 1;
    int m_nTaskMasterVersion = TASK_MASTER_VERSION;
    int m_nTaskMasterRecordVersion = TASK_MASTER_VERSION; // not stored
    // The database's section the copies were made from; not stored.
    CCheckedLink<const COrderSection> m_LiveSection;
    // The rows of a key, with what they were made from: made again when the lists changed or
    // the list was redirected. Not stored.
    struct SOrderRows
    {
        bool bMade = false;
        std::uint64_t nListChanges = 0;
        std::string strFrom, strTo;
        std::vector<CRow> rows;
    };
    std::map<std::string, SOrderRows> m_RowCache;
    CCachedConnectionTest m_HasScheduler; // an order scheduler is connected, not stored
};
