#pragma once

#include "platform/Object.h"

#include <string>

class CArchive;

// One variable of an instruction-list variable table: name, type code, value text and, for
// lists and objects, the held object (deleted by the table, not by the variable).
class CVarnameToTypeAndValue : public CObject
{
    DECLARE_SERIAL(CVarnameToTypeAndValue)
public:
    enum : int
    {
        TYPE_BOOL = 0,
        TYPE_STRING = 1,
        TYPE_INTEGER = 2,
        TYPE_FLOAT = 3,
        TYPE_OBJECT = 4, // a list or an object
    };

    CVarnameToTypeAndValue() = default;
    void Serialize(CArchive& ar) override;

    std::string m_strName;
    int m_nType = TYPE_STRING;
    std::string m_strValue;
    CObject* m_pObject = nullptr; // not owned
};
