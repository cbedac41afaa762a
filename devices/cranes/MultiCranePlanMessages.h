#pragma once

#include "devices/cranes/GLMultiCrane.h"
#include "kernel/Message.h"

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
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

// A parameter name joined from its pieces (a name, "Old", a carriage's ending "" or "2") on the
// stack, so a job's parameters are read and written without a text made for each name.
class CParamName
{
public:
    CParamName(std::string_view a, std::string_view b, std::string_view c = {})
    {
        if (a.size() + b.size() + c.size() > sizeof(m_sz))
            throw std::length_error("job parameter name too long");
        for (std::string_view piece : {a, b, c})
            for (char ch : piece)
                m_sz[m_n++] = ch;
    }
    operator std::string_view() const { return {m_sz, m_n}; }

private:
    char m_sz[64];
    std::size_t m_n = 0;
};

// Puts the new messages at the head of the list, the first of them running first.
inline void PushFront(std::vector<CMessage*>& list, std::initializer_list<CMessage*> messages)
{
    auto it = list.begin();
    for (CMessage* p : messages)
        if (p != nullptr)
            it = list.insert(it, p) + 1;
}
} // namespace qmulticrane
