// Branch codes of loads: a row of flags, character n "1" while the load still has to visit
// branch area n. Reading and writing the row, setting and clearing one area, testing a range,
// and clearing the worker's own area once it has served the load.
#include "control/jobs/GLPickingHojyuuJM.h"
#include "devices/loads/Oricon.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <cstdlib>
#include <string>

#include "platform/Safeguards.h"

namespace
{
CGLElement& SubjectOrFail(CInstructionCommandTable& table, const CMessage& line)
{
    CGLElement* pSubject = table.GetDeviceArgument(line);
    if (pSubject == nullptr)
        FailCommand();
    return *pSubject;
}

void SetBunkiCode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLElement& subject = SubjectOrFail(table, line);
    subject.SetBranchCode(table.GetWorker().GetArgString(line, "BunkiCode", 0));
}

void GetBunkiCode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLElement& subject = SubjectOrFail(table, line);
    table.GetWorker().SetStringVariable(line, "BunkiCode", subject.GetBranchCode());
}

void SetOrResetBunkiNo(CInstructionCommandTable& table, const std::string& strKeyword,
                       CMessage& line)
{
    const int nArea = table.GetWorker().GetArgInt(line, "BunkiNo");
    if (nArea < 1)
        FailCommand();
    CGLElement& subject = SubjectOrFail(table, line);
    std::string strCode = subject.GetBranchCode();
    const auto nAt = static_cast<std::size_t>(nArea);
    const bool bSet = strKeyword == "SET_BUNKI_NO";
    if (strCode.size() < nAt)
    {
        if (!bSet)
            FailCommand();
        strCode.resize(nAt, '0');
    }
    strCode[nAt - 1] = bSet ? '1' : '0';
    subject.SetBranchCode(strCode);
}

void IsBunkiEnd(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const int nStart = worker.GetArgInt(line, "Start");
    const int nEnd = worker.GetArgInt(line, "End");
    if (nStart < 0 || nEnd < 0)
        FailCommand();
    CGLElement* pWork = worker.GetCurrentWork();
    if (pWork == nullptr)
        FailCommand();
    worker.SetConditionResult(pWork->AreMarksComplete(nStart, nEnd));
}

void SetBunki(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strBarCode = worker.GetArgString(line, "Barcode", 0);
    const int nChildLevel = worker.GetArgInt(line, "ChildLevel");
    const int nLevel = nChildLevel == -1 ? 1 : nChildLevel + 1;
    CGLElement* pLoad = worker.FindWork(nLevel, strBarCode, 0, 0);
    if (pLoad == nullptr)
        FailCommand();
    // The areas a picking-and-replenishment manager names are cleared in the load's second row;
    // only containers and carts keep one, other loads have none to clear.
    if (auto* pManager =
            dynamic_cast<CGLPickingHojyuuJM*>(FindElementNamed(worker, worker.GetManagerName())))
    {
        CGLPickingHojyuuJM::CTextList areas;
        pManager->GetPickingAreaNumbers(areas);
        if (auto* pContainer = dynamic_cast<CGLOricon*>(pLoad))
            for (const std::string& strArea : areas)
                pContainer->ClearSecondBranchFlag(std::atoi(strArea.c_str()) - 1);
    }
    pLoad->SetMark(std::atoi(worker.GetJobArea().c_str()) - 1);
}
} // namespace

void RegisterBranchCodeCommands(CCommandHandlerMap& map)
{
    map.emplace("SET_BUNKI_CODE", &SetBunkiCode);
    map.emplace("GET_BUNKI_CODE", &GetBunkiCode);
    map.emplace("SET_BUNKI_NO", &SetOrResetBunkiNo);
    map.emplace("RESET_BUNKI_NO", &SetOrResetBunkiNo);
    map.emplace("IS_BUNKI_END", &IsBunkiEnd);
    map.emplace("SET_BUNKI", &SetBunki);
}
