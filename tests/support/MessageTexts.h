#pragma once

#include "platform/Messages.h"
#include "platform/Text.h"

#include <string>
#include <vector>

// The text of the resource message nId as the program shows it, with its argument put in when it
// takes one.
inline std::string ResourceMessage(unsigned nId, const char* pszArgument = nullptr)
{
    const std::string strFormat = LoadResourceString(nId);
    return pszArgument != nullptr ? qtext::Format(strFormat.c_str(), pszArgument) : strFormat;
}

// The texts of the messages a recorder caught, in order.
inline std::vector<std::string> RecordedTexts(const CMessageRecorder& rec)
{
    std::vector<std::string> a;
    for (const SRecordedMessage& m : rec.GetMessages())
        a.push_back(m.m_strText);
    return a;
}
