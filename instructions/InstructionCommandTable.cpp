/*
 * Finds the handler for a line's keyword in a map shared by all tables and runs it on this table's
 * worker. The map is filled on first use, by the register function of each command family and with
 * a few keywords answered here. A handler that cannot go on calls FailCommand, whose exception
 * passes through Execute and is caught in ExecuteLine, where the worker reports the line. The
 * remaining methods help handlers to find the device a line means, to read and write order fields
 * by name, and to reach the worker's texts and log lines.
 */
#include "instructions/InstructionCommandTable.h"

#include "control/jobs/GLTaskMaster.h"
#include "data/OrderRecords.h"
#include "elements/ElementDocServices.h"
#include "instructions/CommandHandlers.h"
#include "kernel/DeviceMessage.h"
#include "kernel/Message.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include "platform/Safeguards.h"

namespace
{
// Keywords that are declared and registered but not carried out by this program.
void RefuseUnsupported(CInstructionCommandTable& /*table*/, const std::string& strKeyword,
                       CMessage& /*line*/)
{
    // Resource string 388 is the format and the keyword its argument. The box has to come before
    // FailCommand, which does not return.
    ShowMessageBox(qtext::Format(LoadResourceString(388).c_str(), strKeyword.c_str()));
    FailCommand();
}

// A keyword the language accepts as a line that does nothing.
void DoNothing(CInstructionCommandTable& /*table*/, const std::string& /*strKeyword*/,
               CMessage& /*line*/)
{
}

// One map for every table: it never changes after it is filled. A family of keywords shares a
// handler or has one each as its code reads best; what each keyword does is the same either way.
const CCommandHandlerMap& Handlers()
{
    // A local static is initialised once, at the first call, even if several threads arrive
    // together. Building it in a lambda lets the finished map be const.
    static const CCommandHandlerMap map = []
    {
        // emplace does not replace an existing entry: if two families register the same keyword,
        // the earlier call below wins without any message.
        CCommandHandlerMap built;
        // Having an entry matters although nothing is done: Execute answers true for this keyword,
        // where one without an entry gives false.
        built.emplace("SEARCH_WORKPROCESSOR", &DoNothing);
        for (const char* psz :
             {"QUERY_RACK_LOCATION", "QUERY_CONVEYER_NEXT_BOX", "GET_BANKNO", "PICKUP_BERTH",
              "TAKE_BOX_ON_PALLET", "DELIVER_TRACK", "CHECK_EXIST_PALLETIZING_PALLET",
              "GET_AND_ASSIGN_EMPTY_LOCATION", "DELIVER_ON_PALLET"})
            built.emplace(psz, &RefuseUnsupported);
        // A new family needs its call in this list; without it Execute answers false for its
        // keywords.
        RegisterControlFlowCommands(built);
        RegisterValueCommands(built);
        RegisterStringCommands(built);
        RegisterListCommands(built);
        RegisterCameraCommands(built);
        RegisterMemoCommands(built);
        RegisterRunControlCommands(built);
        RegisterLocationCommands(built);
        RegisterHoistCraneCommands(built);
        RegisterIOSectionCommands(built);
        RegisterDatabaseCommands(built);
        RegisterPositionCommands(built);
        RegisterDeviceInfoCommands(built);
        RegisterDeviceStateCommands(built);
        RegisterOrderDataCommands(built);
        RegisterXmlCommands(built);
        RegisterCommManagerCommands(built);
        RegisterWorkerSettingCommands(built);
        RegisterJobRequestCommands(built);
        RegisterInfoRecordCommands(built);
        RegisterLoadQueryCommands(built);
        RegisterLoadChangeCommands(built);
        RegisterPalletCaseCommands(built);
        RegisterMissingProductCommands(built);
        RegisterReservationCommands(built);
        RegisterBranchCodeCommands(built);
        RegisterPickingManagerCommands(built);
        RegisterWorkLogCommands(built);
        return built;
    }();
    return map;
}
} // namespace

// Because this throws, handlers may use a pointer right after the test that calls it. Locals such
// as a unique_ptr are still released on the way out.
void FailCommand()
{
    throw CResult(CResult::FAILED);
}

bool CInstructionCommandTable::Execute(const std::string& strKeyword, CMessage& line)
{
    const CCommandHandlerMap& map = Handlers();
    auto it = map.find(strKeyword);
    if (it == map.end())
        return false;
    // No exception is caught here, so true means that the handler returned normally.
    it->second(*this, strKeyword, line);
    return true;
}

bool CInstructionCommandTable::ExecuteLine(CMessage& line)
{
    // Copied before the handler runs, because the handler may change the line and the report still
    // needs the keyword.
    const std::string strKeyword = line.GetCommand();
    try
    {
        return Execute(strKeyword, line);
    }
    catch (const CResult& result)
    {
        // Only a failure goes on to the report. Exceptions that are no CResult are not caught and
        // pass to the caller.
        if (!result.IsFailure())
            return false;
    }
    m_Worker.ReportFailedLine(strKeyword);
    return true;
}

// An empty name and an unknown one differ: the first means the current work, the second gives
// null, so a mistyped name never acts on the current work.
CGLElement* CInstructionCommandTable::GetDeviceArgument(const CMessage& line) const
{
    // Read by value like every argument: a variable written there names the element.
    const std::string strName =
        CGLInstructionListMan::GetDottedPart(m_Worker.GetArgString(line, "Device", 0), 0);
    if (strName.empty())
        return m_Worker.GetCurrentWork();
    return m_Worker.m_pDocument ? m_Worker.m_pDocument->FindElementByName(strName) : nullptr;
}

std::string CInstructionCommandTable::GetOrderFieldText(const COrderData& order,
                                                        const std::string& strField) const
{
    return order.GetFieldByName(qtext::ToLower(strField));
}

// An empty text with bKeepIfEmpty leaves the order as it was and answers false; without the flag
// the same text is written to the field and the answer is true.
bool CInstructionCommandTable::SetOrderFieldText(COrderData& order, const std::string& strField,
                                                 const std::string& strText,
                                                 bool bKeepIfEmpty) const
{
    if (bKeepIfEmpty && strText.empty())
        return false;
    order.SetFieldByName(qtext::ToLower(strField), strText);
    return true;
}

bool CInstructionCommandTable::OrderFieldToVariable(const CMessage& line,
                                                    const std::string& strField,
                                                    const COrderData& order,
                                                    const char* pszResult) const
{
    // The field is read before the variable is set, so an unknown field name fails the line with
    // the variable untouched.
    m_Worker.SetStringVariable(line, pszResult, GetOrderFieldText(order, strField));
    return true;
}

void CInstructionCommandTable::FillWorkTexts()
{
    m_Worker.FillWorkTexts();
}

std::string CInstructionCommandTable::ManagerLogHeader(int nKind) const
{
    // The leading :: is needed: without it the name finds this member, which takes no worker. The
    // same holds for ManagerLogRecord.
    return ::ManagerLogHeader(m_Worker, nKind);
}

std::string CInstructionCommandTable::ManagerLogRecord(int nKind) const
{
    return ::ManagerLogRecord(m_Worker, nKind);
}
