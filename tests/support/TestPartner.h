#pragma once

#include "elements/GLElement.h"
#include "kernel/Message.h"

#include <string>
#include <vector>

// Records the messages it receives (it owns them: it keeps them for the test).
class CTestPartner : public CGLElement
{
public:
    explicit CTestPartner(const std::string& strName) { m_strName = strName; }
    ~CTestPartner() override
    {
        for (CMessage* p : m_Received)
            delete p;
    }
    void ExecuteCommand(CMessage* p) override { m_Received.push_back(p); }
    std::vector<CMessage*> m_Received;
};
