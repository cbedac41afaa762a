#pragma once

#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <memory>
#include <string>
#include <vector>

// A worker of form 0 (no handling time) in the document, walking a metre a second and turning at
// once, ready to run.
template <class T = CGLInstructionListMan>
T* AddPlainWorker(CQoremuDoc& doc, const std::string& strName = "MAN")
{
    auto* p = new T;
    p->m_strName = strName;
    p->m_pDocument = &doc;
    doc.AddElement(p, true);
    p->SetForm(0);
    p->SetSpeed(1.0f);
    p->SetTurnTime(0.0f);
    p->ResetForRun();
    return p;
}

// An instruction line as a job file writes it ("KEYWORD,arg,arg"), its arguments bound by the
// keyword's signature; empty arguments keep their place (the job-file reader stops at the first
// one). A keyword without a signature makes a line of the keyword alone.
inline std::unique_ptr<CMessage> InstructionLine(const std::string& strText)
{
    std::vector<std::string> args;
    std::string strPart;
    for (char c : strText + ",")
        if (c == ',')
        {
            const auto b = strPart.find_first_not_of(' ');
            args.push_back(b == std::string::npos ? "" : strPart.substr(b));
            strPart.clear();
        }
        else
            strPart += c;
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(args.front());
    args.erase(args.begin());
    if (const CCommandSignature* p = FindCommandSignature(pLine->GetCommand()))
        p->BindArgsToMessage(*pLine, args);
    return pLine;
}

// Hands the worker the instruction lines in turn.
inline void QueueLines(CGLInstructionListMan& worker, const std::vector<std::string>& lines)
{
    for (const std::string& strText : lines)
        worker.ReceiveTransportInstruction(InstructionLine(strText));
}
