#include "control/GLBatchOperator.h"

#include "elements/ElementDocServices.h"
#include "kernel/PathFunctions.h"

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLBatchOperator, CGLElement)

void CGLBatchOperator::AddBatchRecord(const std::string& strPath, const std::string& strStartTime)
{
    m_Records.push_back(SBatchRecord{strPath, strStartTime, 1});
}

void CGLBatchOperator::OnBatchFileStarted(const std::string& strPath, CGLElement* pDevice)
{
    for (SBatchRecord& record : m_Records)
    {
        if (record.strPath != strPath || record.nStatus != 1)
            continue;
        std::string strFolder, strName;
        SplitDirAndFileName(strPath, strFolder, strName);
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(strFolder + "," + strName + "," + m_strName + "," +
                                        record.strStartTime,
                                    0, 19, pDevice);
        record.nStatus = 2;
    }
}
