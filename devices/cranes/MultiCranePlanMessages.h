#pragma once

#include "devices/cranes/GLMultiCrane.h"
#include "kernel/Message.h"

#include <initializer_list>
#include <vector>

// The fields of a multi-crane instruction message that both crane planners read and write.
namespace qmulticrane
{
inline int Mode(const CMessage* p)
{
    return p->GetIntParam("m_nNyuSyukoMode");
}

inline CGLMultiCrane::SCell CellOf(const CMessage* p, const char* pszBank, const char* pszBay,
                                   const char* pszLevel)
{
    return {p->GetIntParam(pszBank), p->GetIntParam(pszBay), p->GetIntParam(pszLevel)};
}

inline void PutCell(CMessage* p, const char* pszBank, const char* pszBay, const char* pszLevel,
                    CGLMultiCrane::SCell c)
{
    p->SetIntParam(pszBank, c.nBank);
    p->SetIntParam(pszBay, c.nBay);
    p->SetIntParam(pszLevel, c.nLevel);
}

// Puts the new messages at the head of the list, the first of them running first.
inline void PushFront(std::vector<CMessage*>& list, std::initializer_list<CMessage*> messages)
{
    std::vector<CMessage*> add;
    for (CMessage* p : messages)
        if (p != nullptr)
            add.push_back(p);
    list.insert(list.begin(), add.begin(), add.end());
}
} // namespace qmulticrane
