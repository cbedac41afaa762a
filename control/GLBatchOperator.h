#pragma once

#include "elements/GLElement.h"

#include <string>
#include <vector>

// Hands batch files to the devices connected to it ("ControlConnect1", "ControlConnect2") and
// keeps a record of each: its file path, start time and status (1 handed out, 2 started). A
// device that starts one of them announces it through OnBatchFileStarted. The batch plan read
// from the operator's schedule file comes with the batch device manager (CGLBatchDeviceManager).
class CGLBatchOperator : public CGLElement
{
    DECLARE_DYNAMIC(CGLBatchOperator)
public:
    struct SBatchRecord
    {
        std::string strPath;
        std::string strStartTime;
        int nStatus = 1;
    };

    // A batch file handed out (status 1).
    virtual void AddBatchRecord(const std::string& strPath, const std::string& strStartTime);
    // pDevice started the batch file: every handed-out record of exactly that path is traced
    // (folder, file name, operator and start time) and becomes started.
    virtual void OnBatchFileStarted(const std::string& strPath, CGLElement* pDevice);
    const std::vector<SBatchRecord>& GetBatchRecords() const { return m_Records; }

private:
    std::vector<SBatchRecord> m_Records;
};
