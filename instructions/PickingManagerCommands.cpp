// Commands that ask the picking managers: how long a piece of work takes by their time tables
// (the picking-and-replenishment manager's three tables, the inspection-and-packing manager's
// unpacking table), and the report that a delivery unit is complete.
#include "control/DepalRule.h"
#include "control/jobs/GLKenpinKonpouJM.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <string>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;

// The element named by "JobManager"; an empty name fails the command, an unknown one is none.
CGLElement* JobManagerArgument(W& worker, const CMessage& line)
{
    const std::string strName = worker.GetArgString(line, "JobManager", 0);
    if (strName.empty())
        FailCommand();
    return FindElementNamed(worker, strName);
}

// The sum goes to "Time" when it names a variable; a literal takes nothing.
void StoreTime(W& worker, const CMessage& line, float fTime)
{
    worker.SetFloatVariable(line, "Time", fTime);
}

// The picking tables exist for the table types 1 to 3 and the time types from 1 on; a row is
// never read outside them.
void CheckTableAndTimeType(int nTableType, int nTimeType)
{
    if (nTableType < 1 || nTableType > 3 || nTimeType < 1)
        FailCommand();
}

// A category code as the tables key it: its integer value in two digits.
std::string TwoDigitKey(const std::string& strCode)
{
    return qtext::Format("%02d", qtext::Atoi(strCode));
}

// The general object list held by the variable the argument names.
const CObList& ListArgument(W& worker, const CMessage& line, const char* pszArgument)
{
    const auto* pList = dynamic_cast<const CObList*>(
        worker.GetVariables().GetList(line.GetStringParam(pszArgument)));
    if (pList == nullptr)
        FailCommand();
    return *pList;
}

void QueryUnpackTime(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    W& worker = table.GetWorker();
    CGLElement* pManager = JobManagerArgument(worker, line);
    const std::string strType = worker.GetArgString(line, "Type", 0);
    const int nCount = worker.GetArgInt(line, "Count");
    float fTime = 0.0f;
    if (auto* pKenpin = dynamic_cast<CGLKenpinKonpouJM*>(pManager))
        fTime = pKenpin->GetUnpackTime(strType, nCount);
    StoreTime(worker, line, fTime);
}

void QueryTimeByKubun(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    W& worker = table.GetWorker();
    CGLElement* pManager = JobManagerArgument(worker, line);
    const int nTableType = worker.GetArgInt(line, "TableType");
    const int nTimeType = worker.GetArgInt(line, "TimeType");
    const std::string strKubun = worker.GetArgString(line, "Kubun", 0);
    const int nCount = worker.GetArgInt(line, "Count");
    float fTime = 0.0f;
    if (auto* pPicking = dynamic_cast<CGLPickingHojyuuJM*>(pManager))
    {
        CheckTableAndTimeType(nTableType, nTimeType);
        fTime = pPicking->GetJobTime(nTableType, nTimeType, strKubun, nCount);
    }
    StoreTime(worker, line, fTime);
}

void QueryTimeByPickingList(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                            CMessage& line)
{
    W& worker = table.GetWorker();
    CGLElement* pManager = JobManagerArgument(worker, line);
    const int nTableType = worker.GetArgInt(line, "TableType");
    const int nTimeType = worker.GetArgInt(line, "TimeType");
    const CObList& list = ListArgument(worker, line, "PickingInfoList");
    float fTime = 0.0f;
    if (auto* pPicking = dynamic_cast<CGLPickingHojyuuJM*>(pManager))
        for (const CObject* pObject : list)
        {
            CheckTableAndTimeType(nTableType, nTimeType);
            const auto* pRecord = dynamic_cast<const CPickingInfo*>(pObject);
            if (pRecord == nullptr)
                FailCommand();
            const std::string* apCodes[3] = {&pRecord->m_strKubun1, &pRecord->m_strKubun2,
                                             &pRecord->m_strKubun3};
            fTime +=
                pPicking->GetJobTime(nTableType, nTimeType, TwoDigitKey(*apCodes[nTableType - 1]),
                                     pRecord->m_nPickingCount);
        }
    StoreTime(worker, line, fTime);
}

void QueryTimeByDeliverList(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                            CMessage& line)
{
    W& worker = table.GetWorker();
    CGLElement* pManager = JobManagerArgument(worker, line);
    const int nTableType = worker.GetArgInt(line, "TableType");
    const int nTimeType = worker.GetArgInt(line, "TimeType");
    const CObList& list = ListArgument(worker, line, "DeliverInfoList");
    float fTime = 0.0f;
    if (auto* pPicking = dynamic_cast<CGLPickingHojyuuJM*>(pManager))
        for (const CObject* pObject : list)
        {
            CheckTableAndTimeType(nTableType, nTimeType);
            const auto* pRecord = dynamic_cast<const CDeliveryInfo*>(pObject);
            if (pRecord == nullptr)
                FailCommand();
            // Category codes 1 to 3 are the record's texts 4 to 6.
            const std::string& strCode =
                pRecord->m_astrTexts[static_cast<std::size_t>(nTableType + 2)];
            fTime += pPicking->GetJobTime(nTableType, nTimeType, TwoDigitKey(strCode),
                                          pRecord->m_nShippingCount);
        }
    StoreTime(worker, line, fTime);
}

void QueryTimeByChildren(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                         CMessage& line)
{
    W& worker = table.GetWorker();
    auto* pPicking = dynamic_cast<CGLPickingHojyuuJM*>(JobManagerArgument(worker, line));
    if (pPicking == nullptr)
        FailCommand();
    const int nTableType = worker.GetArgInt(line, "TableType");
    const int nTimeType = worker.GetArgInt(line, "TimeType");
    const int nLevel = worker.GetArgInt(line, "ChildLevel");
    CheckTableAndTimeType(nTableType, nTimeType);
    CGLElement* pBase = nLevel == 0 ? &worker : worker.FindWork(nLevel, std::string(), 0, 0);
    if (pBase == nullptr)
        FailCommand();
    float fTime = 0.0f;
    // The load in the second held place keeps its code as written; every other is keyed by
    // its code's value in two digits.
    auto add = [&](CGLElement* pItem, bool bAsWritten)
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pItem);
        if (pCarton == nullptr)
            return;
        const std::string strCode = pCarton->GetKubun(nTableType);
        fTime +=
            pPicking->GetJobTime(nTableType, nTimeType, bAsWritten ? strCode : TwoDigitKey(strCode),
                                 pCarton->GetPieceCount());
    };
    add(pBase->GetHeldObject2(), true);
    add(pBase->GetHeldObject1(), false);
    for (CGLElement* p : pBase->GetWorkList())
        add(p, false);
    for (CGLElement* p : pBase->GetWorkList2())
        add(p, false);
    StoreTime(worker, line, fTime);
}

void ReportBunkiComplete(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                         CMessage& line)
{
    W& worker = table.GetWorker();
    auto* pManager = dynamic_cast<CGLPickingHojyuuJM*>(
        FindElementNamed(worker, worker.GetArgString(line, "Device", 0)));
    const std::string strUnit = worker.GetArgString(line, "RenzokuKubunID", 0);
    if (pManager == nullptr || strUnit.empty())
        FailCommand();
    pManager->ReportBunkiComplete(strUnit);
}
} // namespace

void RegisterPickingManagerCommands(CCommandHandlerMap& map)
{
    map.emplace("QUERY_JOB_TIME_FOR_UNPACK", &QueryUnpackTime);
    map.emplace("QUERY_JOB_TIME_BY_KUBUN", &QueryTimeByKubun);
    map.emplace("QUERY_JOB_TIME_BY_CHILDREN", &QueryTimeByChildren);
    map.emplace("QUERY_JOB_TIME_BY_PICKING_INFO_LIST", &QueryTimeByPickingList);
    map.emplace("QUERY_JOB_TIME_BY_DELIVER_INFO_LIST", &QueryTimeByDeliverList);
    map.emplace("REPORT_BUNKI_COMPLETE_TO_JM", &ReportBunkiComplete);
}
