// Memos: texts by key on a load, the worker's own memory of single values and queues, and the
// pre-picking settings the worker writes into the loads it picks up.
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include "platform/Safeguards.h"

namespace
{
// Handles script commands that keep texts under keys, on a load or in the worker itself, and the
// commands that store pre-picking settings on the worker. RegisterMemoCommands ties each keyword
// to a handler, which reads its arguments from the message line through the worker. The two load
// handlers differ only in how they find the load and then share AccessMemo. The memory handlers
// work on two separate stores, single attribute values and queues, chosen by the "Option"
// argument. Results go back through variables named on the line and, for memory reads, the
// worker's condition result.
std::string MemoCommandsArg(CGLInstructionListMan& worker, const CMessage& line,
                            const char* pszName)
{
    return worker.GetArgString(line, pszName, 0);
}

// Reads, writes or clears the memo of the element by the keyword's verb.
void AccessMemo(CGLInstructionListMan& worker, CGLElement& target, const std::string& strKeyword,
                const CMessage& line)
{
    const std::string strKey = MemoCommandsArg(worker, line, "Key");
    std::string strValue;
    // The first argument of GetAttributeValue picks the action: 0 reads, 1 writes, 2 clears, and
    // the memory commands below use the same codes. Any keyword that starts with neither READ nor
    // WRITE ends in the clearing branch, so a new keyword bound to these handlers must begin with
    // the right verb.
    if (strKeyword.starts_with("READ"))
    {
        target.GetAttributeValue(0, strKey, strValue);
        worker.SetStringVariable(line, "Value", strValue);
    }
    else if (strKeyword.starts_with("WRITE"))
    {
        strValue = MemoCommandsArg(worker, line, "Value");
        target.GetAttributeValue(1, strKey, strValue);
    }
    else
    {
        target.GetAttributeValue(2, strKey, strValue);
    }
}

void MemoOfCurrentWork(CInstructionCommandTable& table, const std::string& strKeyword,
                       CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CGLElement* pWork = worker.GetCurrentWork();
    if (pWork == nullptr)
        FailCommand();
    // The dereference relies on FailCommand not returning when the worker has no current load.
    AccessMemo(worker, *pWork, strKeyword, line);
}

void MemoOfNamedWork(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strName = MemoCommandsArg(worker, line, "Device");
    // A missing document, an empty name and an unknown name can all give null here. The cast below
    // also turns null into null, so one test covers these cases and elements that are not loads.
    CGLElement* pWork = worker.m_pDocument && !strName.empty()
                            ? worker.m_pDocument->FindElementByName(strName)
                            : nullptr;
    // Every load is a CBASEWork; the obstacle count is no load test, as stocks answer 1 too.
    if (dynamic_cast<CBASEWork*>(pWork) == nullptr)
        FailCommand();
    AccessMemo(worker, *pWork, strKeyword, line);
}

void SetPrePicking(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    using W = CGLInstructionListMan;
    W& worker = table.GetWorker();
    // This keyword stores its key and value and returns before the pre-picking flag is raised; the
    // other two keywords raise it.
    if (strKeyword == "SET_MEMO_PREPICKING")
    {
        worker.SetStatusText(W::TEXT_PREPICK_MEMO_KEY, MemoCommandsArg(worker, line, "Key"));
        worker.SetStatusText(W::TEXT_PREPICK_MEMO_VALUE, MemoCommandsArg(worker, line, "Value"));
        return;
    }
    worker.SetWorkFlags(worker.GetWorkFlags() | W::WORK_FLAG_PREPICKING);
    // Only the barcode text is replaced here. Destination, sorting and key texts set by an earlier
    // SET_INFO_PREPIKING stay as they were.
    if (strKeyword == "SET_BARCODE_PREPIKING")
    {
        worker.SetStatusText(W::TEXT_PREPICK_BARCODE, MemoCommandsArg(worker, line, "BarCode"));
        return;
    }
    worker.SetStatusText(W::TEXT_PREPICK_BARCODE, MemoCommandsArg(worker, line, "Barcode"));
    worker.SetStatusText(W::TEXT_PREPICK_DESTINATION, MemoCommandsArg(worker, line, "Destination"));
    worker.SetStatusText(W::TEXT_PREPICK_SORTING, MemoCommandsArg(worker, line, "Shiwake"));
    worker.SetStatusText(W::TEXT_PREPICK_KEY, MemoCommandsArg(worker, line, "TraceCode"));
}

// The memory's option: 0 a single value, 1 the head of the key's queue, 2 its tail, -1 any
// other option (the command does nothing).
int MemoryOption(CGLInstructionListMan& worker, const CMessage& line)
{
    // Lower-casing makes "Head" and "HEAD" equal to "head".
    const std::string strOption = qtext::ToLower(MemoCommandsArg(worker, line, "Option"));
    if (strOption.empty())
        return 0;
    if (strOption == "head")
        return 1;
    return strOption == "tail" ? 2 : -1;
}

void WriteMemory(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // The option is judged before the key, so an unknown option ends quietly even when the key is
    // empty, while a known option with an empty key fails.
    const int nOption = MemoryOption(worker, line);
    if (nOption < 0)
        return;
    const std::string strKey = MemoCommandsArg(worker, line, "Key");
    if (strKey.empty())
        FailCommand();
    std::string strValue = MemoCommandsArg(worker, line, "Value");
    if (nOption == 0)
    {
        worker.GetAttributeValue(1, strKey, strValue);
        return;
    }
    // Must stay a reference, or the push would change a copy. Tail writes of A and B followed by a
    // head write of C give C, A, B; a head read then takes C and a tail read takes B.
    std::deque<std::string>& queue = worker.GetMemoryQueue(strKey);
    if (nOption == 1)
        queue.push_front(std::move(strValue));
    else
        queue.push_back(std::move(strValue));
}

void ReadMemory(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const int nOption = MemoryOption(worker, line);
    if (nOption < 0)
        return;
    const std::string strKey = MemoCommandsArg(worker, line, "Key");
    if (strKey.empty())
        FailCommand();
    std::string strValue;
    if (nOption == 0)
    {
        // The variable is set even when the condition result is false, unlike the empty-queue case
        // further down.
        worker.SetConditionResult(worker.GetAttributeValue(0, strKey, strValue));
        worker.SetStringVariable(line, "Value", strValue);
        return;
    }
    std::deque<std::string>* pQueue = worker.FindMemoryQueue(strKey);
    // A key without a queue fails the command, but a queue that has run empty only gives a false
    // condition and leaves "Value" alone. A script can thus read until false.
    if (pQueue == nullptr)
        FailCommand();
    if (pQueue->empty())
    {
        worker.SetConditionResult(false);
        return;
    }
    if (nOption == 1)
    {
        // The text is moved out before the pop, because popping destroys the entry. The emptied
        // queue itself is not removed here.
        strValue = std::move(pQueue->front());
        pQueue->pop_front();
    }
    else
    {
        strValue = std::move(pQueue->back());
        pQueue->pop_back();
    }
    worker.SetStringVariable(line, "Value", strValue);
    worker.SetConditionResult(true);
}

void ClearMemory(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strKey = MemoCommandsArg(worker, line, "Key");
    // Only fills the text parameter that the call needs; its content is not used afterwards.
    std::string strNone;
    worker.GetAttributeValue(2, strKey, strNone);
    worker.RemoveMemoryQueue(strKey);
}

void CountMemory(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strKey = MemoCommandsArg(worker, line, "Key");
    if (strKey.empty())
        FailCommand();
    int nCount = 0;
    std::string strValue;
    // A queue takes precedence over a single value under the same key: one that has been read
    // empty counts 0 even if a single value exists. Without a queue the count is 1 or 0.
    if (const std::deque<std::string>* pQueue = worker.FindMemoryQueue(strKey))
        nCount = static_cast<int>(pQueue->size());
    else if (worker.GetAttributeValue(0, strKey, strValue))
        nCount = 1;
    worker.SetIntVariable(line, "Count", nCount);
}
} // namespace

void RegisterMemoCommands(CCommandHandlerMap& map)
{
    // AccessMemo tells these keywords apart by their first word, so one handler serves all three.
    for (const char* psz : {"READ_MEMO", "WRITE_MEMO", "CLEAR_MEMO"})
        map.emplace(psz, &MemoOfCurrentWork);
    for (const char* psz : {"READ_MEMO_ON_WORK", "WRITE_MEMO_ON_WORK", "CLEAR_MEMO_ON_WORK"})
        map.emplace(psz, &MemoOfNamedWork);
    for (const char* psz : {"SET_MEMO_PREPICKING", "SET_BARCODE_PREPIKING", "SET_INFO_PREPIKING"})
        map.emplace(psz, &SetPrePicking);
    map.emplace("WRITE_MEMORY", &WriteMemory);
    map.emplace("READ_MEMORY", &ReadMemory);
    map.emplace("CLEAR_MEMORY", &ClearMemory);
    map.emplace("COUNT_MEMORY", &CountMemory);
}
