// A property page or a remote GetValue/SetValue pair that writes back what it read changes
// nothing: every value of every element class, in its own list and its standard list, and every
// item of a value array, reads the same afterwards, shows the same text and the element's record
// is the same bytes.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/GLElement.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A value that is an action of its element rather than a setting: writing it back as read is
// meant to change the element.
struct SActionValue
{
    const char* pszClass;
    const char* pszValue;
    const char* pszReason;
};
constexpr SActionValue kActionValues[] = {
    {"CGL3DText", "IntText", "the board's lines become the number read from them"},
    {"CGL3DText", "BoolText", "the board's lines become TRUE or FALSE as read from them"},
};

bool IsActionValue(const std::string& strClass, const std::string& strValue)
{
    return std::any_of(std::begin(kActionValues), std::end(kActionValues),
                       [&](const SActionValue& a)
                       { return strClass == a.pszClass && strValue == a.pszValue; });
}

// A value of a seed model that its setter makes something else of than the file held, so that
// writing it back as read is meant to change the element's record.
struct SSeedValueSetAnew
{
    const char* pszModel;
    const char* pszClass;
    const char* pszValue;
    const char* pszReason;
};
constexpr SSeedValueSetAnew kSeedValuesSetAnew[] = {
    {"Inventory.emu", "CGLBoxOfCarton", "Division",
     "a carton's facets are set within 3 to 24, and the pack unit gave these cartons 0"},
    {"Workers.emu", "CGLInstructionListMan", "Form",
     "the three-way forklift form sets its fork up at once, as the next run's start would"},
    {"lifter-one-floor-point-left-out.emu", "CGLLifter", "ColumnVisible",
     "a switch the damage left at another non-zero number is set as 1"},
    {"lifter-one-floor-point-left-out.emu", "CGLLifter", "IOMarkVisible",
     "a switch the damage left at another non-zero number is set as 1"},
    {"ordered-element-map-entries-naming-no-element.emu", "CGLIntelligentDevice2", "Lock",
     "a lock the damage left at another non-zero number is set as 1"},
};

bool IsSetAnew(const std::string& strModel, const std::string& strClass,
               const std::string& strValue)
{
    return std::any_of(std::begin(kSeedValuesSetAnew), std::end(kSeedValuesSetAnew),
                       [&](const SSeedValueSetAnew& a) {
                           return strModel == a.pszModel && strClass == a.pszClass &&
                                  strValue == a.pszValue;
                       });
}

// One value as a page or a remote peer names it: a plain property, or one item of an array.
struct SValue
{
    CGLElementParamProperty* pProperty;
    std::string strName;
    int nItem; // -1: not an array item
};

void CollectValues(const CPropertyList& list, CGLElement* pElement, std::vector<SValue>& out)
{
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CGLElementParamProperty* p = list.GetAt(i);
        if (p->IsPropertyGroup())
            CollectValues(*GetChildProperties(p), pElement, out);
        else if (!p->CanGet() || !p->CanSet())
            continue;
        else if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyArray)))
        {
            auto* pArray = static_cast<CGLElementParamPropertyArray*>(p);
            for (int k = 0; k < pArray->GetCount(pElement); ++k)
                out.push_back({p, pArray->GetItemName(k), k});
        }
        else
            out.push_back({p, p->GetName(), -1});
    }
}

// Each value of the element's own list (bStandard false) or of its standard list, the one its
// property page shows.
template <typename Fn> void ForEachValue(CGLElement* pElement, bool bStandard, Fn fn)
{
    CPropertyList list;
    if (bStandard)
        pElement->GetStandardProperties(list);
    else
        pElement->AddClassProperties(list);
    std::vector<SValue> values;
    CollectValues(list, pElement, values);
    for (const SValue& v : values)
        fn(v);
}

std::string ShownText(const SValue& v, CGLElement* pElement)
{
    return v.nItem < 0 ? v.pProperty->ToString(pElement, -1)
                       : static_cast<CGLElementParamPropertyArray*>(v.pProperty)
                             ->ItemToString(pElement, v.nItem);
}

std::size_t FirstChangedByte(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                    a.begin());
}
} // namespace

TEST(PropertyRoundTrip, EveryValueWrittenBackAsReadLeavesTheElementAsItWas)
{
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CQoremuDoc doc;
        CGLElement* pElement = doc.PlaceElementOfClass(strClass, "ELEMENT_");
        if (pElement == nullptr)
            continue;
        for (const bool bStandard : {false, true})
        {
            SCOPED_TRACE(bStandard ? "standard list" : "class list");
            ForEachValue(
                pElement, bStandard,
                [&](const SValue& v)
                {
                    SCOPED_TRACE(v.strName);
                    if (IsActionValue(strClass, v.pProperty->GetName()))
                        return;
                    std::vector<std::uint8_t> before = WriteRecordBytes(pElement, &doc);
                    std::string strShown = ShownText(v, pElement);
                    CMessageParam value, again;
                    if (!v.pProperty->GetValueToParam(pElement, v.strName, value))
                        return;
                    // A number's text has six digits: the first write may round it, the second not.
                    const bool bNumber = value.GetType() == "FLOAT" || value.GetType() == "DOUBLE";
                    v.pProperty->SetValueFromParam(pElement, v.strName, value);
                    if (bNumber)
                    {
                        before = WriteRecordBytes(pElement, &doc);
                        strShown = ShownText(v, pElement);
                        v.pProperty->SetValueFromParam(pElement, v.strName, value);
                    }
                    ASSERT_TRUE(v.pProperty->GetValueToParam(pElement, v.strName, again));
                    EXPECT_EQ(again.GetType(), value.GetType());
                    EXPECT_EQ(again.GetString(), value.GetString());
                    EXPECT_EQ(ShownText(v, pElement), strShown);
                    const std::vector<std::uint8_t> after = WriteRecordBytes(pElement, &doc);
                    EXPECT_TRUE(after == before)
                        << "the record changed from byte " << FirstChangedByte(before, after)
                        << " (" << value.GetType() << " " << value.GetString() << ")";
                });
        }
        doc.CloseDocument();
    }
}

// The same in every seed model, whose elements hold what files and runs left in them (loads in
// holders, lifters with their floor points, workers with their forms, damaged values): a value
// written back as read leaves the element's record as it was.
TEST(PropertyRoundTrip, EveryValueOfEverySeedModelWrittenBackAsReadLeavesItsElementAsItWas)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataDir() + "/fuzz/model"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    for (const std::string& strModel : files)
    {
        SCOPED_TRACE(strModel);
        CQoremuDoc doc;
        if (!doc.OnOpenDocument(TestDataDir() + "/fuzz/model/" + strModel))
            continue;
        const CElementList elements = doc.GetElements();
        for (CGLElement* pElement : elements)
        {
            const std::string strClass = pElement->GetRuntimeClass()->m_lpszClassName;
            for (const bool bStandard : {false, true})
            {
                ForEachValue(
                    pElement, bStandard,
                    [&](const SValue& v)
                    {
                        if (IsActionValue(strClass, v.pProperty->GetName()) ||
                            IsSetAnew(strModel, strClass, v.strName))
                            return;
                        CMessageParam value;
                        if (!v.pProperty->GetValueToParam(pElement, v.strName, value))
                            return;
                        // The first write of a number may round it to its six digits.
                        if (value.GetType() == "FLOAT" || value.GetType() == "DOUBLE")
                            v.pProperty->SetValueFromParam(pElement, v.strName, value);
                        const std::vector<std::uint8_t> before = WriteRecordBytes(pElement, &doc);
                        v.pProperty->SetValueFromParam(pElement, v.strName, value);
                        const std::vector<std::uint8_t> after = WriteRecordBytes(pElement, &doc);
                        EXPECT_TRUE(after == before)
                            << pElement->m_strName << " " << v.strName << " (" << value.GetType()
                            << " " << value.GetString() << ") changed the record from byte "
                            << FirstChangedByte(before, after);
                    });
            }
        }
        doc.CloseDocument();
    }
}
