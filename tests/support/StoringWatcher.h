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
    std::vector<std::tuple<int, int, int>> m_Stored;
};
