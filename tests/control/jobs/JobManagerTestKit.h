#pragma once

#include "control/jobs/GLJobManager.h"
#include "data/JobRecords.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A document that keeps the traces its elements write (kind and text).
class CTraceDoc : public CQoremuDoc
{
public:
    using CQoremuDoc::TraceEvent;
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Traces.emplace_back(nKind, strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    bool HasTrace(int nKind, const std::string& strText) const
    {
        for (const auto& [n, s] : m_Traces)
            if (n == nKind && s == strText)
                return true;
        return false;
    }
    std::vector<std::pair<int, std::string>> m_Traces;
};

// An element of a job-request group (a requester or a target device).
class CGroupElement : public CGLElement
{
public:
    const std::string& GetJobRequestGroup() override { return m_strGroup; }
    int GetWorkCount() const override { return m_nWork; }
    std::string m_strGroup;
    int m_nWork = 0;
};

template <class T> T* AddNamedElement(CQoremuDoc& doc, const std::string& strName)
{
    T* p = new T;
    p->m_strName = strName;
    p->SetDocument(&doc);
    doc.AddElement(p, true);
    return p;
}

inline CGLJobManager* AddManager(CQoremuDoc& doc, const std::string& strName)
{
    auto* p = AddNamedElement<CGLJobManager>(doc, strName);
    p->InitializeElement(); // @@ThisDeviceName takes the name
    return p;
}

// How often the worker stands in the manager's three worker lists (waiting, arriving, busy).
inline std::size_t TimesListed(CGLJobManager& manager, const CGLElement* pWorker)
{
    std::size_t n = 0;
    for (const auto* pList :
         {&manager.GetWaitingWorkers(), &manager.GetArrivingWorkers(), &manager.GetBusyWorkers()})
        n += static_cast<std::size_t>(std::count(pList->begin(), pList->end(), pWorker));
    return n;
}

// A worker of the manager: linked both ways and named as its home.
inline CGLInstructionListMan* AddWorker(CQoremuDoc& doc, CGLJobManager* pManager,
                                        const std::string& strName)
{
    auto* p = AddNamedElement<CGLInstructionListMan>(doc, strName);
    AddNamedConnectionPair("WorkerLink", pManager, p);
    p->SetWorkerLinkName(pManager->GetName());
    p->SetManagerName(pManager->GetName());
    return p;
}

// A job of the requester for command list 1 with a location, a priority and a group.
inline CJobInfo* MakeJob(const std::string& strRequester, const std::string& strLocation,
                         int nPriority = 0, const std::string& strGroup = {})
{
    auto* p = new CJobInfo;
    p->m_strRequesterName = strRequester;
    p->m_strLocation = strLocation;
    p->m_nJobKind = 1;
    p->m_nPriority = nPriority;
    p->m_strJobRequestGroup = strGroup;
    return p;
}

// The worker's pending lines as "KEYWORD,arg,arg" texts.
inline std::vector<std::string> LinesOf(CGLInstructionListMan& w)
{
    std::vector<std::string> out;
    for (const auto& p : w.GetPendingLines())
        out.push_back(CommandTextFromMessage(*p));
    return out;
}
