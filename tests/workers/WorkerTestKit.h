#pragma once

#include "data/DataRecords.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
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

// The model's product master of one product "P" whose units hold 1, 3 and 6 pieces, with a pick
// time per unit of 1, 2 and 3 s.
inline void AddProductP(CQoremuDoc& doc)
{
    auto pProducts = std::make_unique<CProductMasterDB>();
    pProducts->SetDocument(&doc);
    auto* pProduct = new CProductMaster;
    const int anPieces[3] = {1, 3, 6};
    for (int nLevel = 0; nLevel < 3; ++nLevel)
    {
        pProduct->SetUnitCount(nLevel, anPieces[nLevel]);
        pProduct->SetUnitSize(nLevel, 0.3f, 0.2f, 0.1f * static_cast<float>(nLevel + 1));
        pProduct->SetUnitTime(nLevel, 0, static_cast<float>(nLevel + 1));
    }
    pProducts->AddProduct("P", pProduct);
    doc.GetRecord().m_pProductMasterDB = std::move(pProducts);
}

// The model written as a file of its own in the temporary folder (written as the file
// strWrittenAs says where one is given), opened into again as the user opens a model and
// removed; false when it does not write or open.
inline bool SaveModelAndOpen(CQoremuDoc& doc, CQoremuDoc& again,
                             const std::string& strWrittenAs = std::string())
{
    static int s_nFile = 0;
    const std::string strPath =
        (std::filesystem::temp_directory_path() /
         ("qoremu-reopen-" + std::to_string(::getpid()) + "-" + std::to_string(++s_nFile) + ".emu"))
            .string();
    CArchive out;
    out.SetFilePath(strWrittenAs.empty() ? strPath : strWrittenAs);
    doc.WriteModel(out);
    {
        std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.GetBuffer().data()),
                   static_cast<std::streamsize>(out.GetBuffer().size()));
        if (!file.good())
        {
            std::filesystem::remove(strPath);
            return false;
        }
    }
    const bool bOpened = again.OnOpenDocument(strPath);
    std::filesystem::remove(strPath);
    return bOpened;
}
