#pragma once

#include "control/batch/BatchDeviceSchedule.h"
#include "elements/GLElement.h"

#include <string>
#include <vector>

class CStringArray;

// One picking batch of the operator: its data file, its four keys, its start time and status
// (0 not ready, 1 ready, 2 announced and waiting, 3 started).
class CGLBatchOperatorInfo : public CObject
{
    DECLARE_SERIAL(CGLBatchOperatorInfo)
public:
    void Serialize(CArchive& ar) override;

    std::string m_strFilePath;
    std::string m_strBatchNo;
    std::string m_strAreaNo;
    std::string m_strPicking;
    std::string m_strTerminal;
    std::string m_strStartTime;
    int m_nStatus = 0;
    int m_nVersion = 5;
    int m_nReserved = 0;
    std::vector<std::string> m_ReservedTexts;
    std::string m_strReserved;
    int m_bStartTimeEnabled = 1;
    std::string m_strStartedAt;
    std::vector<std::string> m_PendingRequesters;
    // What the run reset gives the record back: its state as the model was read, or as a Status
    // edit set it. Saved only while a run has moved the record on from it, so that a model saved
    // in the middle of a run resets as the unsaved one does.
    int m_nResetStatus = 0;
    std::string m_strResetStartedAt;
    std::vector<std::string> m_ResetPending;

    void KeepStateForReset();
};

// Releases picking batches. A batch is made ready by a Status write, announced when a job
// manager reports its data file, and started when the elements that work on it ask with matching
// keys: the start is stamped, reported to the schedule manager and its file path passed to the
// elements held on "ControlConnect1" and "ControlConnect2".
class CGLBatchOperator : public CGLElement, public CBatchRowReceiver
{
    DECLARE_SERIAL(CGLBatchOperator)
public:
    CGLBatchOperator();
    ~CGLBatchOperator() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    CGLElement* Create() override;
    int IsConcreteClass() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // Starts every waiting record of the four keys; 1.
    int StartMatchingBatches(const std::string& strBatchNo, const std::string& strAreaNo,
                             const std::string& strPicking, const std::string& strTerminal,
                             CGLElement* pRequester);
    // Starts every waiting record of the batch number (and the area, unless it is empty); 1. A
    // job manager asks for it when it has handed out all of its batch.
    int StartBatchesByNumber(const std::string& strBatchNo, const std::string& strAreaNo,
                             CGLElement* pRequester);
    // A job manager prepared the work of the batch file: ready records of that path wait.
    virtual void AnnounceBatchFile(const std::string& strPath, CGLElement* pRequester);
    virtual void ApplyDefaultSizes();
    void CopyScheduleRows(const std::vector<std::vector<std::string>>& rows) override;
    // The three world-position values: what was last set, never computed here.
    virtual void SetXworldPosition(float f) { m_fOriginX = f; }
    virtual float GetXworldPosition() { return m_fOriginX; }
    virtual void SetYworldPosition(float f) { m_fOriginY = f; }
    virtual float GetYworldPosition() { return m_fOriginY; }
    virtual void SetZworldPosition(float f) { m_fOriginZ = f; }
    virtual float GetZworldPosition() { return m_fOriginZ; }

    // A ready record (status 1) of a batch file; its keys come from the file's name.
    void AddBatchRecord(const std::string& strPath, const std::string& strStartTime);

    // Record accessors by index: outside the records "" or 0, and no change.
    using CGLElement::GetBatchNo;
    virtual int GetBatchInfoCount() { return static_cast<int>(m_BatchInfoList.size()); }
    virtual std::string GetBatchNo(int i) { return In(i) ? Info(i).m_strBatchNo : ""; }
    virtual std::string GetAreaNo(int i) { return In(i) ? Info(i).m_strAreaNo : ""; }
    virtual std::string GetPicking(int i) { return In(i) ? Info(i).m_strPicking : ""; }
    virtual std::string GetTerminal(int i) { return In(i) ? Info(i).m_strTerminal : ""; }
    virtual std::string GetStartTime(int i) { return In(i) ? Info(i).m_strStartTime : ""; }
    virtual void SetStartTime(int i, std::string str)
    {
        if (In(i))
            Info(i).m_strStartTime = std::move(str);
    }
    virtual int GetStartTimeEnabled(int i) { return In(i) ? Info(i).m_bStartTimeEnabled : 0; }
    virtual void SetStartTimeEnabled(int i, int b)
    {
        if (In(i))
            Info(i).m_bStartTimeEnabled = b;
    }
    virtual int GetStatus(int i) { return In(i) ? Info(i).m_nStatus : 0; }
    // A record waiting or started (2, 3) keeps its status; others take one up to 1.
    virtual void SetStatus(int i, int nStatus);
    const std::vector<CGLBatchOperatorInfo*>& GetBatchInfoList() const { return m_BatchInfoList; }
    const std::vector<CStringArray*>& GetRows() const { return m_RowList; }
    // The objects of the reserved list, owned: nothing of this system puts any in it, so they
    // come from an older model's archive; the run reset deletes them.
    std::vector<CObject*>& GetReservedList() { return m_ReservedList; }

private:
    bool In(int i) const { return i >= 0 && static_cast<std::size_t>(i) < m_BatchInfoList.size(); }
    CGLBatchOperatorInfo& Info(int i) { return *m_BatchInfoList[static_cast<std::size_t>(i)]; }
    void StartRecord(CGLBatchOperatorInfo& info, int nIndex, CGLElement* pRequester,
                     bool bByNumber);
    void StampAndReport(CGLBatchOperatorInfo& info, int nIndex);
    void TraceRecord(const CGLBatchOperatorInfo& info, const std::string& strTime, int nKind,
                     CGLElement* pRequester);
    void DeleteRecords();
    void DeleteReservedObjects();

    std::vector<CGLBatchOperatorInfo*> m_BatchInfoList; // owned
    std::vector<CObject*> m_ReservedList;               // owned
    int m_nVersion = 4;
    std::string m_strReserved;
    std::vector<CStringArray*> m_RowList; // owned
};

void RegisterBatchOperatorClasses(CRuntimeRegistry& reg);

// Deletes the target's rows and appends a copy of every row of the source.
void CopyRowList(std::vector<CStringArray*>& target,
                 const std::vector<std::vector<std::string>>& rows);
// At the last backslash (or slash): the folder with it, and the name after it.
void SplitFolderAndFileName(const std::string& strPath, std::string& strFolder,
                            std::string& strName);
// The four keys of a batch file name "E" + batch (1 to 3 characters) + area, picking and
// terminal (2 each); false for any other title.
bool SplitELocationCode(const std::string& strName, std::string& strBatch, std::string& strArea,
                        std::string& strPicking, std::string& strTerminal);
// The name after its "E" (with a four-character extension).
std::string StripCodePrefix(const std::string& strName);
