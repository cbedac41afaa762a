#pragma once

#include "platform/Object.h"

#include <string>

class CGLElement;

// A named connection between two elements: the record kept in an element's outgoing and
// incoming connection lists. The owning list deletes its records.
class CLinkInfo : public CObject
{
    DECLARE_SERIAL(CLinkInfo)
public:
    CLinkInfo() = default;
    CLinkInfo(const std::string& strName, CGLElement* pElement, int nKind = 0)
        : m_strName(strName), m_pElement(pElement), m_nKind(nKind)
    {
    }

    void Serialize(CArchive& ar) override;

    std::string m_strName;
    CGLElement* m_pElement = nullptr; // not owned
    int m_nKind = 0;                  // 1: pair entry (link pairs) / shadow entry
    int m_nVersion = 1;
};
