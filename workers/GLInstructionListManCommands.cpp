// The worker's two keyword tables (first phase and arrival phase) and the handlers of the
// movement, waiting, home, riding and interruption commands. Each handler group adds its rows
// in a block of its own.
#include "elements/ElementDocServices.h"
#include "kernel/Constants.h"
#include "kernel/Message.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerHandlingTables.h"
#include "workers/WorkerLocationTables.h"
#include "workers/walking/GotoAction.h"

#include <cmath>
#include <unordered_map>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;

// The line's device (Device and Location): false when it does not resolve or a stairway walk
// was put ahead of the line (the executor then stays silent).
bool ResolveLineDevice(W& w, CMessage& line, CGLElement*& pDevice)
{
    std::string strDevice, strLocation;
    pDevice = nullptr;
    return w.ResolveDeviceOnFloor(line, pDevice, strDevice, strLocation, 0) && pDevice != nullptr;
}

void AppendDeviceToLogs(W& w, const std::string& strName)
{
    w.AppendToPendingLogs(strName);
}

void ReadPositionArgs(W& w, const CMessage& line, const char* pszX, const char* pszY,
                      const char* pszZ, float& x, float& y, float& z)
{
    x = w.GetArgFloat(line, pszX);
    y = w.GetArgFloat(line, pszY);
    z = w.GetArgFloat(line, pszZ);
}

// ---- Movement and waiting ----

int StartGoto(W& w, CMessage& line, int& nStarted)
{
    if (line.GetCommand() == "GOTOB")
        w.GetGotoAction().SetWalkBackwards(1);
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    AppendDeviceToLogs(w, pDevice->GetName());
    w.StartMoveToDevice(0, &line, pDevice, "INPOS", 0, nullptr, 0, 0, 0);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

int StartGotoPos(W& w, CMessage& line, int& nStarted)
{
    float x = 0.0f, h = 0.0f, y = 0.0f;
    ReadPositionArgs(w, line, "XPos", "YPos", "ZPos", x, h, y);
    w.WalkToPoint(x, h, y, x, h, y);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

int StartGotoPosAndTurn(W& w, CMessage& line, int& nStarted)
{
    float x = 0.0f, h = 0.0f, y = 0.0f, cx = 0.0f, ch = 0.0f, cy = 0.0f;
    ReadPositionArgs(w, line, "XPos", "YPos", "ZPos", x, h, y);
    ReadPositionArgs(w, line, "XCenter", "YCenter", "ZCenter", cx, ch, cy);
    w.WalkToPoint(x, h, y, cx, ch, cy);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

int StartTurnPos(W& w, CMessage& line, int& /*nStarted*/)
{
    float x = 0.0f, h = 0.0f, y = 0.0f;
    ReadPositionArgs(w, line, "XPos", "YPos", "ZPos", x, h, y);
    const double dx = static_cast<double>(x) - w.GetPositionX();
    const double dz = static_cast<double>(y) - w.GetPositionY();
    double dRotation = w.GetRotationZ();
    if (std::fabs(dx) >= 0.001 || std::fabs(dz) >= 0.001)
    {
        if (dx != 0.0)
            dRotation = 90.0 - std::atan(dz / dx) * 57.295776 + (dx < 0.0 ? 180.0 : 0.0);
        else if (dz > 0.0)
            dRotation = 0.0;
        else if (dz < 0.0)
            dRotation = 180.0;
    }
    w.SetRotationZ(static_cast<float>(NormalizeAngle180(dRotation)));
    return W::LINE_ACCEPTED; // the next line runs on the next sub-step
}

int StartQueuedSetSpeed(W& w, CMessage& line, int& nStarted)
{
    const float v = static_cast<float>(qtext::Atof(w.GetArgString(line, "Value", 0).c_str()));
    w.SetSpeed(v); // the walking action walks at 1.0 for a negative speed
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

int StartWaitCommand(W& w, CMessage& line, int& nStarted)
{
    const float fSeconds = w.GetArgFloat(line, "Seconds");
    w.StartWait(fSeconds);
    const std::string strNum = w.GetArgString(line, "LogNum", 0);
    if (!strNum.empty())
    {
        std::string strLog =
            strNum + "," + w.GetArgString(line, "LogMes", 0) + "," + w.GetManagerName();
        const std::string strMes2 = w.GetArgString(line, "LogMes2", 0);
        const std::string strMes3 = w.GetArgString(line, "LogMes3", 0);
        if (!strMes3.empty())
            strLog += "," + strMes2 + "," + strMes3;
        else if (!strMes2.empty())
            strLog += "," + strMes2;
        strLog += "," + qtext::Format("%f", static_cast<double>(fSeconds));
        w.SetStatusText(34, strLog);
    }
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

int StartRaiseHand(W& w, CMessage& line, int& nStarted)
{
    std::string strWhich = w.GetArgString(line, "which", 0);
    for (char& c : strWhich)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line.GetCommand() != "RAISE_HAND")
    {
        // DOWN_FOLK, DOWN_FORK: the finish step lowers the hands.
        w.SetState(W::ILM_STATE_LEAVE);
        w.ClearStepFlags(W::STEP_FLAG_KEEP_HANDS);
        nStarted = 1;
        return W::LINE_ACCEPTED;
    }
    if (strWhich == "right")
        w.SetStepFlags(W::STEP_FLAG_RIGHT_HAND | W::STEP_FLAG_HAND_RAISED);
    else if (strWhich == "left")
        w.SetStepFlags(W::STEP_FLAG_LEFT_HAND | W::STEP_FLAG_HAND_RAISED);
    w.SetState(W::ILM_STATE_APPROACH);
    const float fTime = w.GetArgFloat(line, "Time");
    float s1 = 100.0f, s2 = w.GetArmRates()[1];
    // Measured from the arms' start pose, not from where they stand now: a hand raised while
    // the arms are still on their way back keeps the same pace.
    if (fTime != 0.0f)
    {
        s1 = 2.0f * (0.0f - w.GetArmStartA()) / fTime;
        s2 = 2.0f * (10.0f - w.GetArmStartB()) / fTime;
    }
    w.SetArmTargets(0.0f, 10.0f, s1, s2);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

int ArriveRaiseHand(W& w, float& /*fTime*/, int& nDone)
{
    w.SetState(W::ILM_STATE_LEAVE);
    nDone = 1;
    return W::STEP_CONTINUE;
}

int StartCheckInventory(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    w.ClearStepFlags(W::STEP_FLAG_LEAVE | W::STEP_FLAG_APPROACH);
    w.SetStatusText(57, w.GetArgString(line, "ProductID", 0));
    AppendDeviceToLogs(w, pDevice->GetName());
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

// ---- Home, riding and interruption ----

int StartReturnHome(W& w, CMessage& line, int& nStarted)
{
    float x = 0.0f, h = 0.0f, y = 0.0f, rx = 0.0f, rh = 0.0f, ry = 0.0f;
    int nFloor = 0;
    w.GetHomePosition(x, h, y, rx, rh, ry, nFloor);
    // The home element is the job manager the worker belongs to (its WorkerLink), the one home
    // name a worker keeps; its floor decides, and a worker whose home names no element uses its
    // home floor.
    CElementDocServices* pDoc = w.GetDocument();
    CGLElement* pHome = pDoc != nullptr && !w.GetWorkerLinkName().empty()
                            ? pDoc->FindElementByName(w.GetWorkerLinkName())
                            : nullptr;
    if (pHome != nullptr ? w.TryInsertFloorMove(pHome, &line)
                         : w.TryInsertFloorMoveToFloor(nFloor, &line))
        return W::LINE_FAILED;
    AppendDeviceToLogs(w, "HOM_POS");
    w.WalkToPoint(x, h, y, x, h, y);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

int StartReportReturnHome(W& w, CMessage& line, int& nStarted)
{
    // A set-aside job is still to be finished: the worker is not free for a new one.
    if (w.GetWorkContextCount() != 0)
    {
        nStarted = 1;
        return W::LINE_ACCEPTED;
    }
    const std::string strDevice = w.GetArgString(line, "Device", 0);
    if (strDevice.empty())
        return W::LINE_FAILED;
    CElementDocServices* pDoc = w.GetDocument();
    if (CGLElement* pElement = pDoc != nullptr ? pDoc->FindElementByName(strDevice) : nullptr)
        pElement->ReportReturnHome(&w);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

int StartGotoAndTurn(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice))
        return W::LINE_FAILED;
    AppendDeviceToLogs(w, pDevice->GetName());
    w.StartMoveToDevice(0, &line, pDevice, "OUTPOS", 0, nullptr, 0, 0, 0);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

int StartRideOn(W& w, CMessage& line, int& nStarted)
{
    CGLElement* pDevice = nullptr;
    if (!ResolveLineDevice(w, line, pDevice) || w.GetHeldLoad() != nullptr)
        return W::LINE_FAILED;
    w.StartMoveToDevice(0, &line, pDevice, "INPOS", 0, nullptr, 0, 0, 0);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

int ArriveRideOn(W& w, float& /*fTime*/, int& nDone)
{
    nDone = 1;
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
    {
        w.SetState(W::ILM_STATE_LEAVE);
        return W::STEP_CONTINUE;
    }
    // Boarding as a load: only when the device has room for the worker's length and takes it.
    // The hand is empty already (a load in hand refuses the ride at its start): nothing to drop.
    if (w.GetLength() < pDevice->GetFreeRoom(&w, &w) && pDevice->AddBox(&w))
    {
        w.SetStepping(false);
        w.TraceArrival();
        w.SetState(W::ILM_STATE_LEAVE);
    }
    return W::STEP_CONTINUE;
}

int StartDoAnotherJob(W& w, CMessage& line, int& nStarted)
{
    w.SetStatusText(61, w.GetArgString(line, "JobManager", 0));
    w.SetResumeDelay(w.GetArgFloat(line, "WaitingTime"));
    w.SetResumedFlag(1);
    nStarted = 1;
    return W::LINE_ACCEPTED;
}

// Commands that do nothing: the next line runs on the next sub-step.
int StartNothing(W& /*w*/, CMessage& /*line*/, int& /*nStarted*/)
{
    return W::LINE_ACCEPTED;
}

// ---- Arrivals the engine carries out for commands whose first phase lies elsewhere ----
// (PICKUP_BERTH and TAKE_BOX_ON_PALLET are refused by the general table before they get here.)

int Done(W& w, int& nDone)
{
    nDone = 1;
    w.SetState(W::ILM_STATE_LEAVE);
    return W::STEP_CONTINUE;
}

// Every carried load is offered to the case on the device; refused ones wait at the end of the
// carried loads for the next sub-step.
int ArriveDeliverIntoCase(W& w, float& /*fTime*/, int& nDone)
{
    CGLElement* pDevice = w.GetTargetDevice();
    if (pDevice == nullptr)
        return W::STEP_ERROR;
    CElementList& carried = w.GetWorkList();
    for (std::size_t n = carried.size(); n > 0 && !carried.empty(); --n)
    {
        CGLElement* pLoad = carried.front();
        carried.erase(carried.begin());
        if (pDevice->AddBoxAt(pLoad, std::string()) == 0)
            carried.push_back(pLoad);
    }
    if (!carried.empty())
        return W::STEP_END_TICK;
    w.RestackWorkList();
    return Done(w, nDone);
}

using CStartTable = std::unordered_map<std::string, W::StartHandler>;
using CArrivalTable = std::unordered_map<std::string, W::ArrivalHandler>;

void BuildWorkerCommandTable(CStartTable& table)
{
    // Movement and waiting
    table["GOTO"] = &StartGoto;
    table["GOTOB"] = &StartGoto;
    table["GOTO_POS"] = &StartGotoPos;
    table["GOTO_POS_AND_TURN"] = &StartGotoPosAndTurn;
    table["GOTO_AND_TURN"] = &StartGotoAndTurn;
    table["TURN_POS"] = &StartTurnPos;
    table["RETURN_HOME_POS"] = &StartReturnHome;
    table["REPORT_RETURN_HOME_POS"] = &StartReportReturnHome;
    table["WAIT"] = &StartWaitCommand;
    table["DELIVER_FULL_ORICON_TO_CART"] = &StartNothing;
    table["DELIVER_CURRENT_PICKING_ORICON_TO_CARTC"] = &StartNothing;
    table["DO_ANOTHER_JOB_IF_INTERRUPTED"] = &StartDoAnotherJob;
    table["RIDE_ON"] = &StartRideOn;
    table["CHECK_INVENTORY"] = &StartCheckInventory;
    table["RAISE_HAND"] = &StartRaiseHand;
    table["DOWN_FOLK"] = &StartRaiseHand;
    table["DOWN_FORK"] = &StartRaiseHand;
    table["QUEUED_SET_SPEED"] = &StartQueuedSetSpeed;
    // Pick-up, delivery, shipment and destination commands
    AddHandlingStartRows(table);
    // Commands at stock cells
    AddLocationStartRows(table);
    AddQueryStartRows(table);
    // Commands by product code: cases, carriers and pieces
    AddProductCodeStartRows(table);
}

void BuildArrivalCommandTable(CArrivalTable& table)
{
    table["RAISE_HAND"] = &ArriveRaiseHand;
    table["RIDE_ON"] = &ArriveRideOn;
    // The keywords the arrival dispatch carries out itself (this one, the cart, rack and
    // empty-cell locations, the shipping-number carton and the picking-info picks) are rows of
    // the table too, so that one look-up finds every arrival; their outcomes are the same.
    table["DELIVER_INTO_CASE_ON_DEVICE"] = &ArriveDeliverIntoCase;
    // Pick-up, delivery, shipment and destination commands
    AddHandlingArrivalRows(table);
    // Commands at stock cells
    AddLocationArrivalRows(table);
    // Commands by product code: cases, carriers and pieces
    AddProductCodeArrivalRows(table);
}

const CStartTable& StartTable()
{
    static const CStartTable table = []
    {
        CStartTable t;
        BuildWorkerCommandTable(t);
        return t;
    }();
    return table;
}

const CArrivalTable& ArrivalTable()
{
    static const CArrivalTable table = []
    {
        CArrivalTable t;
        BuildArrivalCommandTable(t);
        return t;
    }();
    return table;
}
} // namespace

CGLInstructionListMan::StartHandler
CGLInstructionListMan::FindStartHandler(const std::string& strKeyword)
{
    const auto it = StartTable().find(strKeyword);
    return it == StartTable().end() ? nullptr : it->second;
}

CGLInstructionListMan::ArrivalHandler
CGLInstructionListMan::FindArrivalHandler(const std::string& strKeyword)
{
    const auto it = ArrivalTable().find(strKeyword);
    return it == ArrivalTable().end() ? nullptr : it->second;
}

std::size_t CGLInstructionListMan::GetStartHandlerCount()
{
    return StartTable().size();
}

std::size_t CGLInstructionListMan::GetArrivalHandlerCount()
{
    return ArrivalTable().size();
}
