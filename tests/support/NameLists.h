#pragma once

#include "elements/ElementProperty.h"
#include "elements/GLElement.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// What an element lists by name, as lines of text: to compare with a table written out in a
// test and to show in full where they differ.

inline std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string str;
    for (const std::string& line : lines)
        str += line + "\n";
    return str;
}

template <std::size_t N> std::string JoinLines(const char* const (&aLines)[N])
{
    return JoinLines(std::vector<std::string>(std::begin(aLines), std::end(aLines)));
}

// The names of the element's class property list, in its order.
inline std::vector<std::string> PropertyNames(CGLElement& element)
{
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : GetClassProperties(&element))
        names.push_back(p->GetName());
    return names;
}

// The names of a property sheet's rows, groups as one row each.
inline std::vector<std::string> SheetRowNames(const CPropertyList& list)
{
    std::vector<std::string> names;
    for (const CGLElementParamProperty* p : list)
        names.push_back(p->GetName());
    return names;
}

// The rows of the sheet's group of that name, found at any depth; null when there is none.
inline const CPropertyList* FindSheetGroup(const CPropertyList& list, const std::string& strName)
{
    for (CGLElementParamProperty* p : list)
        if (p->IsPropertyGroup())
        {
            const CPropertyList& children =
                static_cast<CGLElementParamPropertyGroup*>(p)->GetChildren();
            if (p->GetName() == strName)
                return &children;
            if (const CPropertyList* q = FindSheetGroup(children, strName))
                return q;
        }
    return nullptr;
}

// The kind of a property as a word: "group", "speed", "length", "time", "float", "bool", "int",
// "text", or "other".
inline const char* PropertyKindName(CGLElementParamProperty* p)
{
    if (dynamic_cast<CGLElementParamPropertyGroup*>(p))
        return "group";
    if (dynamic_cast<CGLElementParamSpeedProperty*>(p))
        return "speed";
    if (dynamic_cast<CGLElementParamLengthProperty*>(p))
        return "length";
    if (dynamic_cast<CGLElementParamTimeProperty*>(p))
        return "time";
    if (dynamic_cast<CGLElementParamfloatProperty*>(p))
        return "float";
    if (dynamic_cast<CGLElementParamBoolProperty*>(p))
        return "bool";
    if (dynamic_cast<CGLElementParamintProperty*>(p))
        return "int";
    if (dynamic_cast<CGLElementParamStringProperty*>(p))
        return "text";
    return "other";
}

// Every settable number (length, speed or float) of the element's class list a value of its own,
// set by name in the list's order from dFirst on in steps of dStep, so that an entry bound to the
// wrong field shows.
inline void GiveDistinctNumbers(CGLElement& element, double dFirst, double dStep)
{
    double d = dFirst;
    for (CGLElementParamProperty* p : GetClassProperties(&element))
    {
        const std::string strKind = PropertyKindName(p);
        if (p->CanSet() && (strKind == "length" || strKind == "speed" || strKind == "float"))
        {
            p->SetNumber(&element, d);
            d += dStep;
        }
    }
}

// Each parameter of a message as "name TYPE value", in the message's order.
inline std::vector<std::string> ParamLines(const CMessage& message)
{
    std::vector<std::string> out;
    MessagePos pos = message.GetFirstParamPosition();
    while (pos)
    {
        std::string strName;
        CMessageParam* p = nullptr;
        message.GetNextParam(pos, strName, p);
        out.push_back(strName + " " + p->GetType() + " " + p->GetString());
    }
    return out;
}

// A type-defaults file of the test's own, and its lines as they stand on disk.
class CTypeDefaultsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strDir = qpath::CreateTempFolder("qoremu_field_defaults_");
        m_strFile = (std::filesystem::path(m_strDir) / "types.ini").string();
        SetProfileFileName(m_strFile);
        FlushProfileCache();
    }
    void TearDown() override
    {
        SetProfileFileName({});
        FlushProfileCache();
        std::filesystem::remove_all(m_strDir);
    }
    void WriteFile(const std::string& strText)
    {
        std::ofstream(m_strFile, std::ios::binary) << strText;
        FlushProfileCache();
    }
    std::vector<std::string> FileLines() const
    {
        std::ifstream in(m_strFile, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    std::string m_strDir;
    std::string m_strFile;
};
