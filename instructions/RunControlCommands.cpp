// Commands that talk to the person watching the model and end the run.
#include "elements/ElementDocServices.h"
#include "instructions/CommandHandlers.h"
#include "kernel/DeviceMessage.h"
#include "kernel/Message.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <cmath>

#include "platform/Safeguards.h"

namespace
{
void GetWorkerName(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    worker.SetStringVariable(line, "Name", worker.GetName());
}

// Shows a modal question and stores the pressed button as a number: 1 OK, 2 Yes, 3 No, 4 Cancel.
// With type "yesnocancel", pressing No gives 3. A type outside the four known ones fails the
// command before a box appears.
void AskUser(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strType = qtext::ToLower(worker.GetArgString(line, "Type", 0));
    unsigned nButtons = MB_OK;
    if (strType == "okcancel")
        nButtons = MB_OKCANCEL;
    else if (strType == "yesno")
        nButtons = MB_YESNO;
    else if (strType == "yesnocancel")
        nButtons = MB_YESNOCANCEL;
    else if (strType != "ok")
        FailCommand();
    // The worker's name heads the text, so the person can tell which worker is asking.
    const std::string strText = worker.GetName() + ":\n" + worker.GetArgString(line, "Message", 0);
    // Stays 1 for every box result without a case below, IDOK included.
    int nValue = 1; // OK
    switch (ShowMessageBox(strText, nButtons))
    {
    case IDYES:
        nValue = 2;
        break;
    case IDNO:
        nValue = 3;
        break;
    case IDCANCEL:
        nValue = 4;
        break;
    default:
        break;
    }
    worker.SetIntVariable(line, "Value", nValue);
}

// Takes nothing from the line; the command succeeds or fails with the dialog's own result.
void Trace(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& /*line*/)
{
    if (!table.GetWorker().ShowVariablesDialog())
        FailCommand();
}

void StopSimulation(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // NaN and infinity also count as stop type 0, because the isfinite test comes before the
    // truncation.
    const float fStopType = worker.GetArgFloat(line, "StopType");
    // Truncated toward zero: anything strictly between -1 and 1 is stop type 0, which abandons
    // the rest of the step.
    const int bContinue = std::isfinite(fStopType) && std::trunc(fStopType) != 0.0f ? 1 : 0;
    const int bError = qtext::ToUpper(worker.GetArgString(line, "Type", 0)) == "ERROR" ? 1 : 0;
    const std::string strMessage = worker.GetArgString(line, "Message", 0);
    // With a message the stop goes through ReportDeviceMessage, without one straight to the
    // document. The two calls take the flags in opposite order: error first in the former,
    // continue first in the latter. Passing the text through "%s" keeps a percent sign in it from
    // being read as a format. With neither message nor document, nothing happens.
    if (!strMessage.empty())
        ReportDeviceMessage(&worker, bError, bContinue, "%s", strMessage.c_str());
    else if (worker.m_pDocument)
        worker.m_pDocument->StopSimulation(bContinue, bError);
}
} // namespace

void RegisterRunControlCommands(CCommandHandlerMap& map)
{
    map.emplace("GET_WORKER_NAME", &GetWorkerName);
    map.emplace("MESSAGE_BOX", &AskUser);
    map.emplace("TRACE", &Trace);
    map.emplace("STOP_SIMULATION", &StopSimulation);
}
