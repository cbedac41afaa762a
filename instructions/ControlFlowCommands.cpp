// Conditional blocks and loops. There are no jumps: a decided condition deletes the pending
// lines that must not run, and a loop is unrolled one pass at a time by copying its lines to
// the head of the worker's pending lines.
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
using CLineList = CGLInstructionListMan::CLineList;

bool Is(const CLineList::iterator& it, const char* pszKeyword)
{
    return (*it)->GetCommand() == pszKeyword;
}

bool OpensConditional(const CLineList::iterator& it)
{
    return Is(it, "IF") || Is(it, "NOT_IF");
}

std::unique_ptr<CMessage> Copy(const CMessage& line)
{
    auto pCopy = std::make_unique<CMessage>();
    pCopy->CopyFrom(line);
    return pCopy;
}

// The end of the loop whose lines start at it: the first "ENDFOR" not closing a nested "FOR";
// the list's end when there is none.
CLineList::iterator MatchingEndFor(CLineList& lines, CLineList::iterator it)
{
    for (int nDepth = 0; it != lines.end(); ++it)
    {
        if (Is(it, "FOR"))
            ++nDepth;
        else if (Is(it, "ENDFOR") && nDepth-- == 0)
            return it;
    }
    return it;
}

// "THEN": keeps only the branch that is to run, then the lines after the block.
void DecideBranch(CGLInstructionListMan& worker, CLineList& lines)
{
    const bool bCondition = worker.GetConditionResult();
    int nDepth = 0;
    auto it = lines.begin();
    bool bSkipRest = false;
    while (it != lines.end() && !bSkipRest)
    {
        if (OpensConditional(it))
        {
            ++nDepth;
        }
        else if (nDepth == 0 && Is(it, "ELSE"))
        {
            it = lines.erase(it);
            bSkipRest = true;
            continue;
        }
        else if (nDepth == 0 && Is(it, "ELSE_IF"))
        {
            it = lines.erase(it);
            if (!bCondition)
                return; // the tests after it run next, and their own "THEN" decides
            bSkipRest = true;
            continue;
        }
        else if (Is(it, "ENDIF"))
        {
            if (nDepth == 0)
            {
                lines.erase(it);
                return;
            }
            --nDepth;
        }
        it = bCondition ? std::next(it) : lines.erase(it);
    }
    // The rest of the block: the branches after the one taken, or the "ELSE" branch.
    while (it != lines.end())
    {
        if (OpensConditional(it))
        {
            ++nDepth;
        }
        else if (Is(it, "ENDIF"))
        {
            if (nDepth == 0)
            {
                lines.erase(it);
                return;
            }
            --nDepth;
        }
        it = bCondition ? lines.erase(it) : std::next(it);
    }
}

void Conditional(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& /*line*/)
{
    CGLInstructionListMan& worker = table.GetWorker();
    if (strKeyword == "IF")
        worker.SetNotFlag(false);
    else if (strKeyword == "NOT_IF")
        worker.SetNotFlag(true);
    else if (strKeyword == "THEN")
        DecideBranch(worker, worker.GetPendingLines());
}

void Loop(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& /*line*/)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CLineList& lines = worker.GetPendingLines();
    if (strKeyword == "FOR")
    {
        // The condition lines up to and including "DO" run once more.
        CLineList copies;
        for (auto it = lines.begin(); it != lines.end(); ++it)
        {
            copies.push_back(Copy(**it));
            if (Is(it, "DO"))
                break;
        }
        lines.splice(lines.begin(), copies);
    }
    else if (strKeyword == "DO")
    {
        if (!worker.GetConditionResult())
        {
            // The loop ends: its condition lines, "DO", body and "ENDFOR" go.
            auto itEnd = MatchingEndFor(lines, lines.begin());
            lines.erase(lines.begin(), itEnd == lines.end() ? itEnd : std::next(itEnd));
            return;
        }
        // One more pass: the body and its "ENDFOR", then a new "FOR" for the next test.
        auto itDo = std::find_if(lines.begin(), lines.end(),
                                 [](const auto& p) { return p->GetCommand() == "DO"; });
        CLineList copies;
        if (itDo != lines.end())
        {
            const auto itEnd = MatchingEndFor(lines, std::next(itDo));
            for (auto it = std::next(itDo); it != lines.end(); ++it)
            {
                copies.push_back(Copy(**it));
                if (it == itEnd)
                    break;
            }
        }
        auto pFor = std::make_unique<CMessage>();
        pFor->SetCommand("FOR");
        pFor->SetSenderName(worker.GetName());
        copies.push_back(std::move(pFor));
        lines.splice(lines.begin(), copies);
    }
    else if (strKeyword == "BREAK_FOR")
    {
        // Deletes the rest of the running pass and the loop's own lines.
        int nDepth = 1;
        bool bPassedOneEnd = false;
        for (auto it = lines.begin(); it != lines.end();)
        {
            if (Is(it, "FOR"))
            {
                ++nDepth;
            }
            else if (Is(it, "ENDFOR"))
            {
                if (nDepth <= 0 || (--nDepth == 0 && bPassedOneEnd))
                {
                    lines.erase(it);
                    return;
                }
                if (nDepth == 0)
                    bPassedOneEnd = true;
            }
            it = lines.erase(it);
        }
    }
}
} // namespace

void RegisterControlFlowCommands(CCommandHandlerMap& map)
{
    for (const char* psz : {"IF", "NOT_IF", "THEN", "ELSE_IF"})
        map.emplace(psz, &Conditional);
    for (const char* psz : {"FOR", "DO", "ENDFOR", "BREAK_FOR"})
        map.emplace(psz, &Loop);
}
