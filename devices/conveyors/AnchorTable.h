#pragma once

#include "platform/Object.h"

#include <string>

// A record of two texts and a word kept in model files; read and written as it is.
class CAnchorTable : public CObject
{
    DECLARE_SERIAL(CAnchorTable)
public:
    CAnchorTable() = default;
    void Serialize(CArchive& ar) override;

    std::string m_strFirst;
    std::string m_strSecond;
    int m_nWord = 0;
    int m_nVersion = 1;
};
