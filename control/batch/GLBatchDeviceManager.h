#pragma once

#include "control/batch/BatchDeviceSchedule.h"
#include "elements/GLElement.h"

#include <cstdio>
#include <string>
#include <vector>

class CStringArray;

// Reads the schedule file of batch processing (one row of 9 fields per batch) and hands the rows
// to the batch devices and batch operators it holds on "BatchScheduleControl". Devices and
// operators report finished batches back; each report is written, with the actual times, into
// a numbered result file beside the schedule file.
class CGLBatchDeviceManager : public CGLElement, public CBatchResultReceiver
{
    DECLARE_SERIAL(CGLBatchDeviceManager)
public:
    static constexpr int FIELD_COUNT = 9;

    CGLBatchDeviceManager();
    ~CGLBatchDeviceManager() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    // Starts the active view's connect mode for "BatchScheduleControl": the user then links
    // the manager to its devices and operators by clicking them.
    void OnDoubleClick() override;
    CGLElement* Create() override;
    void Copy(CGLElement* pTarget) override;
    int IsConcreteClass() override { return 1; }
    // Reloads a manager of the model: the file is read (a relative name from the model's folder,
    // or the program's for a model never saved), the rows handed out and the result file closed.
    int InitializeDeviceLink() override;

    void UpdateBatchResult(const std::string& strBatchId, const std::string& strStart,
                           const std::string& strEnd) override;
    using CGLElement::GetDataFileName;
    virtual std::string GetDataFileName() { return m_strDataFileName; }
    virtual void SetDataFileName(const std::string& str) { m_strDataFileName = str; }
    virtual void ReadScheduleFile();
    virtual std::string MakeResultFileName();
    virtual bool OpenResultFile();
    virtual void CloseResultFile();
    virtual void DistributeRows(const std::string& strConnection);

    const std::vector<CStringArray*>& GetRows() const { return m_RowList; }
    // Replaces the rows (9 fields each; shorter rows are padded) without reading a file.
    void SetRows(const std::vector<std::vector<std::string>>& rows);
    // The rows as plain texts, as the devices and operators take them.
    std::vector<std::vector<std::string>> GetRowTexts() const;
    bool IsResultOpen() const { return m_bResultOpen != 0; }

private:
    // What a relative schedule name is relative to: the model file, or the program's folder for
    // a model never saved.
    std::string RelativeBase() const;
    // Appends the rows of the schedule file.
    void ReadScheduleRows();
    void DeleteRows();
    bool WriteLine(const std::vector<std::string>& row);

    std::vector<CStringArray*> m_RowList; // owned
    std::string m_strDataFileName = "ScheduleData.csv";
    std::FILE* m_pResultFile = nullptr;
    int m_bResultOpen = 0;
    int m_nVersion = 1;
};

// "yy/mm/dd HH:MM" from any date-time text the reader takes (the text unchanged otherwise).
std::string ShortScheduleTime(const std::string& strTime);
