#pragma once

#include "elements/GLElement.h"
#include "kernel/Message.h"

#include <tuple>
#include <vector>

// A crane's neighbour that keeps the cell (bank, bay, level) of every "FinishStoring" report it
// is handed (and owns the message).
class CStoringWatcher : public CGLElement
{
public:
    void ExecuteCommand(CMessage* p) override
    {
        if (p->GetCommand() == "ReportEvent" && p->GetEventName() == "FinishStoring")
            m_Stored.emplace_back(p->GetIntParam("Bank"), p->GetIntParam("Bay"),
                                  p->GetIntParam("Level"));
        delete p;
    }
    // Has the crane report its storings to this watcher, its neighbour WATCH, with the cell of
    // each, as a subscriber does once the run has started.
    void Watch(CGLElement& crane)
    {
        m_strName = "WATCH";
        crane.AddNeighbour("WATCH", this);
        auto* pSubscribe = new CMessage;
        pSubscribe->SetCommand("SetReportEvent");
        pSubscribe->SetEventName("FinishStoring");
        pSubscribe->SetOriginName("WATCH");
        for (const char* psz : {"Bank", "Bay", "Level"})
            pSubscribe->SetVariableParam(psz);
        crane.ExecuteCommand(pSubscribe);
    }
    std::vector<std::tuple<int, int, int>> m_Stored;
};
