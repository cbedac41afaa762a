#pragma once

#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "kernel/SimError.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;

// A worker in a document with a job of text lines. Lines whose keyword is declared are bound
// by their signature; other words ("A", "B", ...) stand for non-general lines and are only
// recorded when they reach the head of the job.
struct SJob
{
    SJob()
    {
        worker.m_strName = "ILM_1";
        worker.m_pDocument = &doc;
    }

    void Queue(const Texts& lines)
    {
        for (const std::string& strText : lines)
        {
            std::string strKeyword;
            Texts args;
            ASSERT_TRUE(SplitCommandAndArgs(strText, ",", strKeyword, args)) << strText;
            auto pLine = std::make_unique<CMessage>();
            pLine->SetCommand(strKeyword);
            if (const CCommandSignature* p = FindCommandSignature(strKeyword))
                p->BindArgsToMessage(*pLine, args);
            worker.GetPendingLines().push_back(std::move(pLine));
        }
    }

    // Feeds the head of the pending lines to the general table until none is left; answers the
    // non-general keywords in the order they came up.
    Texts Run(const Texts& lines)
    {
        Queue(lines);
        Texts ran;
        for (int nGuard = 0; nGuard < 1000 && !worker.GetPendingLines().empty(); ++nGuard)
        {
            std::unique_ptr<CMessage> pLine = std::move(worker.GetPendingLines().front());
            worker.GetPendingLines().pop_front();
            if (!table.ExecuteLine(*pLine))
                ran.push_back(pLine->GetCommand());
        }
        return ran;
    }

    std::string Var(const char* pszName) { return worker.GetVariables().GetString(pszName); }

    // For jobs whose lines are all general: true when every line ran; a failing line stops the
    // run, and the lines after it are dropped.
    bool RunAll(const Texts& lines)
    {
        try
        {
            Run(lines);
            return true;
        }
        catch (const SIM_ERR&)
        {
            worker.GetPendingLines().clear();
            return false;
        }
    }

    CQoremuDoc doc;
    CGLInstructionListMan worker;
    CInstructionCommandTable table{worker};
};
