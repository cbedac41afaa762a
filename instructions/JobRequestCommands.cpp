// Commands through which a job creates work for others and asks for its own: job requests and
// the next job, queries and filters of job managers, shipping requests to shipping controllers
// and cranes, progress and packing reports, and two switches of the worker.
#include "control/GLOrderScheduler.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLTaskMaster.h"
#include "control/shipping/GLShippingController.h"
#include "control/sorter/GLQUVSorterController.h"
#include "data/JobRecords.h"
#include "devices/cranes/GLCrane.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"
#include "platform/Object.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;

CGLElement* FindNamed(W& worker, const std::string& strName)
{
    if (strName.empty() || worker.m_pDocument == nullptr)
        return nullptr;
    return worker.m_pDocument->FindElementByName(strName);
}

// The element named by "Device" (no current-work fallback), of the class asked for.
template <class T> T& NamedOrFail(W& worker, const CMessage& line, const char* pszArg = "Device")
{
    auto* p = dynamic_cast<T*>(FindNamed(worker, worker.GetArgString(line, pszArg, 0)));
    if (p == nullptr)
        FailCommand();
    return *p;
}

// The device argument: the named element, or the current work without a name.
template <class T> T& DeviceOrFail(CInstructionCommandTable& table, const CMessage& line)
{
    auto* p = dynamic_cast<T*>(table.GetDeviceArgument(line));
    if (p == nullptr)
        FailCommand();
    return *p;
}

// ---- Job managers and requests ----

// Never fails: a name that is no job manager makes the request go nowhere, and the worker goes
// on without waiting for the request to be served.
void JobRequest(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    W& worker = table.GetWorker();
    const std::string strManager = worker.GetArgString(line, "JobManager", 0);
    const std::string strRequester = worker.GetArgString(line, "RequestDeviceName", 0);
    const std::string strTrueRequester = worker.GetArgString(line, "TrueRequestDeviceName", 0);
    const std::string strLocation = worker.GetArgString(line, "RequestLocation", 0);
    const bool bAtHead = worker.GetArgString(line, "AddHeadOrTail", 0) == "ADD_HEAD";
    const bool bLog = worker.GetArgString(line, "LogOnOff", 0) != "LOG_OFF";
    const int nPriority = worker.GetArgInt(line, "Priority");
    const CObList* pRows = nullptr;
    std::string strListName;
    if (worker.GetVariableArgName(line, "RecordList", strListName))
        pRows = dynamic_cast<const CObList*>(worker.GetVariables().GetList(strListName));

    auto* pManager = dynamic_cast<CGLJobManager*>(FindNamed(worker, strManager));
    if (pManager == nullptr)
        return;
    auto pJob = std::make_unique<CJobInfo>(FindNamed(worker, strRequester),
                                           FindNamed(worker, strTrueRequester), strLocation, 1,
                                           nPriority, std::string());
    // The names the line gives are kept, also where no element has them: the job text shows
    // what the worker asked with.
    pJob->m_strRequesterName = strRequester;
    pJob->m_strLoadName = strTrueRequester;
    // Only string rows are copied: a list variable may hold other records (order lines, ...).
    if (pRows != nullptr)
        for (const CObject* pObject : *pRows)
            if (const auto* pRow = dynamic_cast<const CStringArray*>(pObject))
                pJob->AddRecordRowCopy(*pRow);
    pManager->AddJobRequest(pJob.release(), bAtHead, bLog);
}

// A worker with a set-aside job resumes it instead of asking for a new one.
void RequestNextJob(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    W& worker = table.GetWorker();
    worker.SetStatusText(W::TEXT_WORK_COUNTS, std::string());
    worker.SetStatusText(W::TEXT_WORK_VALUES, std::string());
    if (worker.GetWorkContextCount() != 0)
        return;
    CGLElement* pDevice = FindNamed(worker, worker.GetArgString(line, "Device", 0));
    if (pDevice == nullptr)
        FailCommand();
    pDevice->RequestNextJob(&worker);
    const std::string strNumber = line.GetStringParam("LogNum1");
    if (!strNumber.empty())
        worker.Trace(
            0, 4, strNumber + "," + line.GetStringParam("LogMes1") + "," + pDevice->GetName(), 0.0);
}

void GetJobCount(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLJobManager& manager = DeviceOrFail<CGLJobManager>(table, line);
    table.GetWorker().SetIntVariable(line, "JobCount", manager.GetJobCount());
}

void GetReserveJobCount(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                        CMessage& line)
{
    W& worker = table.GetWorker();
    worker.SetIntVariable(line, "ReserveJobCount", static_cast<int>(worker.GetKeptJobCount()));
}

void SetJobRequestFilter(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                         CMessage& line)
{
    CGLJobManager& manager = DeviceOrFail<CGLJobManager>(table, line);
    manager.AddJobRequestFilter(2, table.GetWorker().GetArgString(line, "BatchID", 0));
}

// "target1" to "target8" in any letter case.
void GetTargetDevice(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    W& worker = table.GetWorker();
    CGLJobManager& manager = DeviceOrFail<CGLJobManager>(table, line);
    const std::string strWhich = qtext::ToLower(worker.GetArgString(line, "Which", 0));
    if (strWhich.size() != 7 || strWhich.compare(0, 6, "target") != 0 || strWhich[6] < '1' ||
        strWhich[6] > '8')
        FailCommand();
    const std::string strOption = qtext::ToLower(worker.GetArgString(line, "Option", 0));
    worker.SetStringVariable(line, "Target",
                             manager.SelectTargetDevice(&worker, strWhich[6] - '0', strOption));
}

void ReportPickingCompleteToManager(CInstructionCommandTable& table,
                                    const std::string& /*strKeyword*/, CMessage& line)
{
    W& worker = table.GetWorker();
    CGLJobManager& manager = NamedOrFail<CGLJobManager>(worker, line);
    manager.ReportPickingComplete(worker.GetArgString(line, "JobRequestDevice", 0),
                                  worker.GetArgString(line, "BarCode", 0),
                                  worker.GetArgString(line, "RenzokuKubunID", 0));
}

// ---- Progress and completion reports ----

void ReportDone(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& /*line*/)
{
    W& worker = table.GetWorker();
    auto* pDoc = DocumentOf(&worker);
    if (pDoc != nullptr)
        pDoc->AddProgress(strKeyword == "REPORT_SHIP_DONE" ? 1 : 0, worker.GetHandledCount());
}

// A name that no element has is no error: the report simply reaches nobody.
void ReportPackingComplete(CInstructionCommandTable& table, const std::string& strKeyword,
                           CMessage& line)
{
    W& worker = table.GetWorker();
    const std::string strDevice = worker.GetArgString(line, "Device", 0);
    if (strDevice.empty())
        FailCommand();
    CGLElement* pDevice = FindNamed(worker, strDevice);
    if (auto* pController = dynamic_cast<CGLQUVSorterController*>(pDevice))
    {
        auto& terminal = NamedOrFail<CGLQUVTerminal>(worker, line, "ShootTerm");
        pController->ReportPackingComplete(terminal.GetShootNo(),
                                           strKeyword == "REPORT_BATCH_LAST_PACKING_COMPLETE");
    }
    else if (auto* pStation = dynamic_cast<CGLQUVPackStation*>(pDevice))
    {
        if (strKeyword == "REPORT_PACKING_COMPLETE")
            pStation->RequestJob();
    }
}

// The device hears that inspection is finished; of the shipped elements only a truck-berth
// section reacts, by letting the inspected pallet leave.
void SetFinishKenpin(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    CGLElement* pDevice = table.GetDeviceArgument(line);
    if (pDevice == nullptr)
        FailCommand();
    pDevice->RequestBerthAction(0);
}

// ---- Shipping ----

int PurposeCode(const std::string& strPurpose)
{
    if (strPurpose.empty())
        return 0;
    if (strPurpose == "picking")
        return 2;
    if (strPurpose == "replenish")
        return 4;
    if (strPurpose == "depalletize")
        return 8;
    FailCommand();
}

void ShipRequest(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    W& worker = table.GetWorker();
    CGLShippingController& controller = DeviceOrFail<CGLShippingController>(table, line);
    const std::string strType = qtext::ToLower(worker.GetArgString(line, "Type", 0));
    int nType = 0;
    if (strType == "barcode")
        nType = 1;
    else if (!strType.empty() && strType != "location")
        FailCommand();
    const int nPurpose = PurposeCode(qtext::ToLower(worker.GetArgString(line, "Purpose", 0)));
    const auto text = [&](const char* pszName) { return worker.GetArgString(line, pszName, 0); };
    if (!controller.RequestShipment(nType, text("ReqData"), nPurpose, text("Output"),
                                    text("BatchID"), text("Dest"), text("Barcode"), text("Assort"),
                                    text("Branch"), worker.GetArgInt(line, "DepalletizeCount"),
                                    worker.GetArgInt(line, "Priority")))
        FailCommand();
}

// The named crane, else the first crane of the location's area that serves its bank (banks 1
// and 2 belong to crane 1, 3 and 4 to crane 2, ...).
CGLCrane& ShippingCraneOrFail(W& worker, const CMessage& line)
{
    if (CGLElement* pNamed = FindNamed(worker, worker.GetArgString(line, "Device", 0)))
    {
        auto* pCrane = dynamic_cast<CGLCrane*>(pNamed);
        if (pCrane == nullptr)
            FailCommand();
        return *pCrane;
    }
    std::string strArea;
    int nBank = 0, nBay = 0, nLevel = 0;
    ParseLocationCode(worker.GetArgString(line, "Location", 0), strArea, nBank, nBay, nLevel);
    auto* pDoc = DocumentOf(&worker);
    if (pDoc == nullptr)
        FailCommand();
    CElementList cranes;
    pDoc->GetElementsOfClass(cranes, RUNTIME_CLASS(CGLCrane));
    for (CGLElement* p : cranes)
    {
        auto* pCrane = static_cast<CGLCrane*>(p);
        if (pCrane->GetJobArea() == strArea &&
            (nBank == 0 || pCrane->GetCraneNo() == (nBank + 1) / 2))
            return *pCrane;
    }
    FailCommand();
}

// A crane that ships nothing answers with its status and counts, not with a failure.
void ShipByProductCode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    W& worker = table.GetWorker();
    CGLCrane& crane = ShippingCraneOrFail(worker, line);
    int nShippedOuter = 0, nShippedLoose = 0, nShortOuter = 0, nShortLoose = 0;
    std::string strPallet;
    const int nStatus = crane.MakeJobForProduct(
        worker.GetArgString(line, "ExitName", 0), worker.GetArgString(line, "PickingType", 0),
        worker.GetArgString(line, "SyouhinCode", 0), worker.GetArgInt(line, "OuterCount"),
        worker.GetArgInt(line, "BaraCount"), nShippedOuter, nShippedLoose, nShortOuter, nShortLoose,
        strPallet);
    worker.SetIntVariable(line, "ShippingOuterCount", nShippedOuter);
    worker.SetIntVariable(line, "ShippingBaraCount", nShippedLoose);
    worker.SetIntVariable(line, "FusokuOuterCount", nShortOuter);
    worker.SetIntVariable(line, "FusokuBaraCount", nShortLoose);
    worker.SetStringVariable(line, "ShippingPalletID", strPallet);
    worker.SetBoolVariable(line, "Status", nStatus != 0);
}

// The status goes under the argument's text exactly as written.
void ShipByBarcode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    W& worker = table.GetWorker();
    CGLCrane& crane = ShippingCraneOrFail(worker, line);
    const int nStatus = crane.MakeJobForBarcode(worker.GetArgString(line, "ExitName", 0),
                                                worker.GetArgString(line, "ShippingPalletID", 0));
    const std::string strStatus = line.GetStringParam("Status");
    // A line without a Status argument has no variable to hold the answer: none is made.
    if (!strStatus.empty())
        worker.GetVariables().SetBool(strStatus, nStatus != 0);
}

// ---- Devices and worker switches ----

// The leading number of the controller's operation-mode text (blanks and a sign before its
// digits, as a number is read), 0 without one.
void GetOperationMode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    W& worker = table.GetWorker();
    const auto& controller = NamedOrFail<CGLQUVSorterController>(worker, line);
    worker.SetIntVariable(line, "Mode", LeadingInt(controller.m_strUntenMode));
}

void HandyTerminal(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    W& worker = table.GetWorker();
    const std::string strOnOff = qtext::ToLower(worker.GetArgString(line, "OnOff", 0));
    if (strOnOff == "on")
        worker.SetHasHT(1);
    else if (strOnOff == "off")
        worker.SetHasHT(0);
}

void SetSpecialStatus(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    W& worker = table.GetWorker();
    if (qtext::ToLower(worker.GetArgString(line, "Status", 0)) == "no_error")
        worker.SetNoErrorStatus(true);
}
// RESCHEDULE: the order scheduler queues the order again for the task master; a refusal fails.
void Reschedule(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    W& worker = table.GetWorker();
    auto& scheduler = DeviceOrFail<CGLOrderScheduler>(table, line);
    if (!scheduler.RequeueOrder(worker.GetArgString(line, "TaskMaster", 0),
                                worker.GetArgString(line, "OrderID", 0)))
        FailCommand();
}

// RESCHEDULE_REQUEST: the worker's own job manager, which must be a task master, queues the
// order list again; the TaskMaster argument is not read.
void RescheduleRequest(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    W& worker = table.GetWorker();
    auto* pTaskMaster = dynamic_cast<CGLTaskMaster*>(FindNamed(worker, worker.GetManagerName()));
    if (pTaskMaster == nullptr)
        FailCommand();
    pTaskMaster->RescheduleRequest(worker.GetArgString(line, "BatchID", 0),
                                   worker.GetArgString(line, "RequestID", 0),
                                   worker.GetArgInt(line, "Priority"));
}
} // namespace

void RegisterJobRequestCommands(CCommandHandlerMap& map)
{
    map.emplace("JOB_REQUEST", &JobRequest);
    map.emplace("REQUEST_NEXT_JOB", &RequestNextJob);
    map.emplace("GET_JOB_COUNT", &GetJobCount);
    map.emplace("GET_RESERVE_JOB_COUNT", &GetReserveJobCount);
    map.emplace("SET_JOBREQUEST_FILTER", &SetJobRequestFilter);
    map.emplace("GET_TARGETDEVICE", &GetTargetDevice);
    map.emplace("REPORT_PICKING_COMPLETE_TO_JM", &ReportPickingCompleteToManager);
    map.emplace("RESCHEDULE", &Reschedule);
    map.emplace("RESCHEDULE_REQUEST", &RescheduleRequest);
    map.emplace("REPORT_ARRIVE_DONE", &ReportDone);
    map.emplace("REPORT_SHIP_DONE", &ReportDone);
    map.emplace("REPORT_PACKING_COMPLETE", &ReportPackingComplete);
    map.emplace("REPORT_BATCH_LAST_PACKING_COMPLETE", &ReportPackingComplete);
    map.emplace("SET_FINISH_KENPIN", &SetFinishKenpin);
    map.emplace("SHIP_REQUEST", &ShipRequest);
    map.emplace("SHIP_BY_SYOUHIN_CODE", &ShipByProductCode);
    map.emplace("SHIP_BY_BARCODE", &ShipByBarcode);
    map.emplace("GET_OPERATION_MODE", &GetOperationMode);
    map.emplace("HANDY_TERMINAL", &HandyTerminal);
    map.emplace("SET_SPECIAL_STATUS", &SetSpecialStatus);
}
