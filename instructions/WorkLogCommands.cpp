// The planning and work logs of a worker's job: each command builds one record from the worker's
// task master, its current order and its work texts, and hands it with its log kind to the
// document's work log, which keeps no log file in this edition.
#include "control/jobs/GLTaskMaster.h"
#include "data/DataRecords.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <string>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;

constexpr int PLANNING_LOG_KIND = 25;
constexpr int WORK_LOG_KIND = 46;
constexpr const char* UNKNOWN_MANAGER = "UnKnown Manager";
constexpr const char* UNKNOWN_LOG = "UnKnown log";
constexpr const char* UNKNOWN_ORDER_CODE = "ZZZZZ";

CGLTaskMaster* WorkersTaskMaster(W& worker)
{
    return dynamic_cast<CGLTaskMaster*>(FindElementNamed(worker, worker.GetManagerName()));
}

// The process code of the worker's current order in the model's order files.
// The order files are the model's table from an order to its code; no other table is stored.
std::string OrderCode(W& worker)
{
    std::string strCode;
    CQoremuDoc* pDoc = DocumentOf(worker.m_pDocument);
    const auto* pOrders =
        pDoc != nullptr ? dynamic_cast<const COrderFileDB*>(pDoc->GetRecord().m_pOrderFileDB.get())
                        : nullptr;
    if (pOrders == nullptr ||
        !pOrders->GetProcessCode(worker.GetStatusText(W::TEXT_ORDER_ID), strCode))
        return UNKNOWN_ORDER_CODE;
    return strCode;
}

void WriteWorkLog(W& worker, int nKind, const std::string& strLine)
{
    if (worker.m_pDocument != nullptr)
        worker.m_pDocument->WriteWorkLog(nKind, &worker, strLine);
}

// The start record counts what the worker carries at this moment, not the last work text.
void StartPlanningLog(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& /*line*/)
{
    W& worker = table.GetWorker();
    WriteWorkLog(worker, PLANNING_LOG_KIND,
                 ManagerLogRecord(worker, 0) + "," + worker.GetCarriedWorkCountsText());
}

void EndPlanningLog(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& /*line*/)
{
    W& worker = table.GetWorker();
    WriteWorkLog(worker, PLANNING_LOG_KIND,
                 ManagerLogRecord(worker, 1) + "," + worker.GetStatusText(W::TEXT_WORK_COUNTS));
}

void StartWorkLog(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& /*line*/)
{
    W& worker = table.GetWorker();
    WriteWorkLog(worker, WORK_LOG_KIND, ManagerLogHeader(worker, 0) + "," + worker.GetMapText());
}

void EndWorkLog(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                CMessage& /*line*/)
{
    W& worker = table.GetWorker();
    WriteWorkLog(worker, WORK_LOG_KIND,
                 ManagerLogHeader(worker, 1) + "," + worker.GetStatusText(W::TEXT_WORK_VALUES));
}
} // namespace

std::string ManagerLogHeader(CGLInstructionListMan& worker, int nKind)
{
    if (WorkersTaskMaster(worker) == nullptr)
        return UNKNOWN_MANAGER;
    if (nKind != 0 && nKind != 1)
        return UNKNOWN_LOG;
    return worker.GetManagerName() + ",filename," + (nKind == 1 ? "1" : "0");
}

std::string ManagerLogRecord(CGLInstructionListMan& worker, int nKind)
{
    CGLTaskMaster* pTaskMaster = WorkersTaskMaster(worker);
    if (pTaskMaster == nullptr)
        return UNKNOWN_MANAGER;
    if (nKind != 0 && nKind != 1)
        return UNKNOWN_LOG;
    // The document's three texts head the record.
    std::string strRecord;
    CQoremuDoc* pDoc = DocumentOf(worker.m_pDocument);
    for (int i = 0; i < 3; ++i)
        strRecord += (pDoc != nullptr ? pDoc->GetRecord().m_strTexts[i] : std::string()) + ",";
    const std::string& strOrderID = worker.GetStatusText(W::TEXT_ORDER_ID);
    strRecord += pTaskMaster->GetProcessCode() + "," + worker.GetManagerName() + "," + strOrderID +
                 "," + OrderCode(worker) + (nKind == 1 ? ",1," : ",0,") +
                 pTaskMaster->GetExtraText();
    return strRecord;
}

void RegisterWorkLogCommands(CCommandHandlerMap& map)
{
    map.emplace("SET_START_KLV_LOG", &StartPlanningLog);
    map.emplace("SET_END_KLV_LOG", &EndPlanningLog);
    map.emplace("SET_START_WORK_LOG", &StartWorkLog);
    map.emplace("SET_END_WORK_LOG", &EndWorkLog);
}
