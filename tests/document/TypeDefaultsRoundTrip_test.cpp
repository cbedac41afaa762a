// Saved type defaults give the next element placed the settings of the one they were saved from:
// an element placed after the save-defaults command ran on another of its class shows the same
// values as that one, but for its name, and saved again writes the same defaults, in every
// element class.
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/GLElement.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/support/ElementClasses.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>

namespace
{
void CollectTexts(const CPropertyList& list, CGLElement* p, std::map<std::string, std::string>& out)
{
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CGLElementParamProperty* pProperty = list.GetAt(i);
        if (pProperty->IsPropertyGroup())
            CollectTexts(*GetChildProperties(pProperty), p, out);
        else if (pProperty->GetName() != "Name")
            out[pProperty->GetName()] = pProperty->ToString(p, -1);
    }
}

std::string FileText(const std::string& strFile)
{
    std::ifstream in(strFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> ShownValues(CGLElement* p)
{
    std::map<std::string, std::string> values;
    for (const bool bStandard : {false, true})
    {
        CPropertyList list;
        if (bStandard)
            p->GetStandardProperties(list);
        else
            p->AddClassProperties(list);
        CollectTexts(list, p, values);
    }
    return values;
}
} // namespace

TEST(TypeDefaultsRoundTrip, AnElementPlacedAfterSavingDefaultsShowsTheValuesTheyWereSavedFrom)
{
    const std::string strDir = qpath::CreateTempFolder("qoremu_defaults_sweep_");
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        const std::string strFile = (std::filesystem::path(strDir) / (strClass + ".ini")).string();
        SetProfileFileName(strFile);
        FlushProfileCache();
        CQoremuDoc doc;
        // The first fills an empty file with its defaults; the second starts from them.
        if (doc.PlaceElementOfClass(strClass, "FIRST_") == nullptr)
            continue;
        FlushProfileCache();
        CGLElement* pSaved = doc.PlaceElementOfClass(strClass, "SAVED_");
        ASSERT_NE(pSaved, nullptr);
        doc.ClearSelection();
        doc.SelectElement(pSaved);
        doc.OnCreationCommand(32769);
        doc.ClearSelection();
        FlushProfileCache();
        const std::string strSavedFile = FileText(strFile);
        CGLElement* pNext = doc.PlaceElementOfClass(strClass, "NEXT_");
        ASSERT_NE(pNext, nullptr);
        const std::map<std::string, std::string> saved = ShownValues(pSaved);
        const std::map<std::string, std::string> next = ShownValues(pNext);
        for (const auto& [strName, strText] : saved)
            EXPECT_EQ(next.at(strName), strText) << strName;
        // Saved again from the element they made, the defaults are the same text.
        doc.SelectElement(pNext);
        doc.OnCreationCommand(32769);
        doc.ClearSelection();
        FlushProfileCache();
        EXPECT_EQ(FileText(strFile), strSavedFile);
        doc.CloseDocument();
    }
    SetProfileFileName({});
    FlushProfileCache();
    std::filesystem::remove_all(strDir);
}
