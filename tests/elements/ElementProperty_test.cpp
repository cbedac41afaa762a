/*
 * Checks how named properties show, read, exchange and export the values of an element. A property
 * binds a name to a getter and a setter, either of which may be null, and is handed the element
 * with each call, so one list can serve a whole class. The tests climb from single properties
 * through groups and arrays to the lists that own them, then to the cached list per class and the
 * exported text lines. Two forms of a value recur: text for a user, in a chosen unit, and a
 * message parameter, in model units.
 */
#include "elements/ElementProperty.h"
#include "elements/GLElement.h"
#include "elements/GLGroup.h"
#include "kernel/MessageParam.h"
#include "kernel/TextFunctions.h"
#include "platform/Paths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// An element with arrays and values of its own, and a class list that extends the common set
// the way device classes do.
class CPropTestElement : public CGLElement
{
    DECLARE_DYNAMIC(CPropTestElement)
public:
    void AddClassProperties(CPropertyList& list) override
    {
        // The base call has to come first: it puts in the common set, from which the next line
        // takes the third colour. The order of the calls after it is the order on the exported
        // local line: Arrow, Speed, Counter.
        CGLElement::AddClassProperties(list);
        RemoveColor3Properties(list);
        AddBoolProperty(list, "Arrow", &CPropTestElement::GetArrow, &CPropTestElement::SetArrow);
        AddSpeedProperty(list, "Speed", &CGLElement::GetSpeed, &CGLElement::SetSpeed);
        AddIntArrayProperty(list, "Counter", &CPropTestElement::GetCounterCount,
                            &CPropTestElement::GetCounter, &CPropTestElement::SetCounter);
    }
    // Lists that bind &CGLElement::GetLength must still end up here: a field of 0.625 shows as
    // 1.25 and 1.0 reads as 2.0.
    float GetLength() const override { return m_fLength * 2.0f; } // virtual dispatch is kept

    int GetArrow() const { return m_bArrow; }
    void SetArrow(int b) { m_bArrow = b; }
    int GetCounterCount() const { return static_cast<int>(m_aCounters.size()); }
    // at() throws on a bad index: an unchecked item access would fail the test
    int GetCounter(int i) const { return m_aCounters.at(static_cast<std::size_t>(i)); }
    void SetCounter(int i, int n) { m_aCounters.at(static_cast<std::size_t>(i)) = n; }
    float GetRatio(int i) const { return m_aRatios.at(static_cast<std::size_t>(i)); }
    // Derived from the counters so that both arrays of the timer group share one count: 1, 2, 3
    // give FALSE, TRUE, TRUE.
    int GetFlag(int i) const { return m_aCounters.at(static_cast<std::size_t>(i)) > 1; }
    std::string GetLabel() const { return m_strLabel; }
    void SetLabel(const std::string& s) { m_strLabel = s; }
    double GetWeight() const { return m_dWeight; }
    void SetWeight(double d) { m_dWeight = d; }

    int m_bArrow = 1;
    std::vector<int> m_aCounters{1, 2, 3};
    // The ratio array takes its count from GetCounterCount, so this vector must be at least as
    // long as m_aCounters, otherwise at() throws in the middle of printing.
    std::vector<float> m_aRatios{1.5f, 2.0f, 0.25f};
    std::string m_strLabel = "L";
    double m_dWeight = 0.5;
};
IMPLEMENT_DYNAMIC(CPropTestElement, CGLElement)

class CPropTestElement2 : public CPropTestElement
{
    DECLARE_DYNAMIC(CPropTestElement2)
public:
    void AddClassProperties(CPropertyList& list) override
    {
        CPropTestElement::AddClassProperties(list);
        // Works after the parent's call, which is what adds "Arrow"; removing it earlier would
        // find nothing and the name would come back.
        RemovePropertyByName(list, "Arrow");
    }
};
IMPLEMENT_DYNAMIC(CPropTestElement2, CPropTestElement)

// A class list without arrays, with a group: its "X" is the group's, not the flat one after it.
class CPropPlainElement : public CGLElement
{
    DECLARE_DYNAMIC(CPropPlainElement)
public:
    void AddClassProperties(CPropertyList& list) override
    {
        CGLElement::AddClassProperties(list);
        CPropertyList& turn = AddPropertyGroup(list, "Turn")->GetChildren();
        AddFloatProperty(turn, "X", &CGLElement::GetRotationX, &CGLElement::SetRotationX);
        AddFloatProperty(turn, "Y", &CGLElement::GetRotationY, &CGLElement::SetRotationY);
        // Bound to the tally and not to a rotation, so a lookup that picked this "X" would answer
        // 7 instead of the rotation set on the element.
        AddIntProperty(list, "X", &CPropPlainElement::GetTally, &CPropPlainElement::SetTally);
        AddIntProperty(list, "Mark", &CPropPlainElement::GetTally, &CPropPlainElement::SetTally);
    }
    int GetTally() const { return m_nMark; }
    void SetTally(int n) { m_nMark = n; }
    int m_nMark = 7;
};
IMPLEMENT_DYNAMIC(CPropPlainElement, CGLElement)

// A property that counts its destructions, to see that lists free what they drop.
int g_nDeleted = 0;
class CCountedProperty : public CGLElementParamintProperty
{
public:
    explicit CCountedProperty(const std::string& strName)
        : CGLElementParamintProperty(strName, {}, {})
    {
    }
    // The override makes the compiler confirm that the base destructor is virtual, without which a
    // list deleting through the base pointer would not reach this count.
    ~CCountedProperty() override { ++g_nDeleted; }
};

// Gives the names in list order, so a comparison checks placing as well as membership. A group
// counts as one name; its children are not listed.
std::vector<std::string> Names(const CPropertyList& list)
{
    std::vector<std::string> names;
    for (const CGLElementParamProperty* p : list)
        names.push_back(p->GetName());
    return names;
}

CGLElementParamProperty* Only(CPropertyList& list)
{
    EXPECT_EQ(list.GetCount(), 1);
    return list.GetAt(0);
}
} // namespace

TEST(CGLElementParamProperty, TextFormsOfEachType)
{
    CPropTestElement e;
    e.m_nFloor = 0;
    e.m_fLength = 0.625f; // the class shows twice its field
    e.SetSpeed(0.5f);
    using E = CGLElement;
    // nUnit picks the unit to show; -1 leaves a length in metres. Worked from the values above:
    // 1.25 m / 0.0254 is 49.2126 inch, 1.25 / 0.305 is 4.09836 feet, 0.5 m/s * 60 is 30 m/min and
    // 0.5 s / 60 is 0.00833333 min. Floats print with %g and doubles with %f, which is why the
    // same 0.5 appears as "0.5" and "0.500000".
    struct
    {
        const char* pszWhat;
        std::function<void(CPropertyList&)> add;
        int nUnit;
        const char* pszText;
    } const aCases[] = {
        {"floor from 1",
         [](CPropertyList& l) { AddFloorProperty(l, "F", &E::GetFloorField, &E::SetFloorField); },
         -1, "1"},
        {"bool",
         [](CPropertyList& l) { AddBoolProperty(l, "B", &CPropTestElement::GetArrow, nullptr); },
         -1, "TRUE"},
        {"bool without getter", [](CPropertyList& l) { AddBoolProperty(l, "B", nullptr, nullptr); },
         -1, "FALSE"},
        {"float %g", [](CPropertyList& l) { AddFloatProperty(l, "F", &E::GetSpeed, nullptr); }, 0,
         "0.5"},
        {"scale is a float",
         [](CPropertyList& l) { AddScaleProperty(l, "S", &E::GetSpeed, nullptr); }, 0, "0.5"},
        {"double %f",
         [](CPropertyList& l) { AddDoubleProperty(l, "D", &CPropTestElement::GetWeight, nullptr); },
         -1, "0.500000"},
        {"length virtual, metres",
         [](CPropertyList& l) { AddLengthProperty(l, "Len", &E::GetLength, nullptr); }, -1, "1.25"},
        {"length in mm",
         [](CPropertyList& l) { AddLengthProperty(l, "Len", &E::GetLength, nullptr); }, 0, "1250"},
        {"length in inch",
         [](CPropertyList& l) { AddLengthProperty(l, "Len", &E::GetLength, nullptr); }, 3,
         "49.2126"},
        {"length in feet",
         [](CPropertyList& l) { AddLengthProperty(l, "Len", &E::GetLength, nullptr); }, 4,
         "4.09836"},
        {"speed in m/min",
         [](CPropertyList& l) { AddSpeedProperty(l, "Sp", &E::GetSpeed, nullptr); }, 0, "30"},
        {"speed in mm/min",
         [](CPropertyList& l) { AddSpeedProperty(l, "Sp", &E::GetSpeed, nullptr); }, 2, "300000"},
        {"time in minutes",
         [](CPropertyList& l) { AddTimeProperty(l, "T", &E::GetSpeed, nullptr); }, 1, "0.00833333"},
        {"string form 2 without getter",
         [](CPropertyList& l) { AddStringProperty2(l, "S", nullptr, &CPropTestElement::SetLabel); },
         -1, ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CPropertyList list;
        c.add(list);
        EXPECT_EQ(Only(list)->ToString(&e, c.nUnit), c.pszText);
    }
}

TEST(CGLElementParamProperty, LayerShowsTheLowEightBitsAndReadsBaseTwo)
{
    CGLElement e;
    CPropertyList list;
    AddLayerProperty(list, "Layer", &CGLElement::GetLayer, &CGLElement::SetLayer);
    CGLElementParamProperty* p = Only(list);
    // Bits above the eighth are dropped from the text: 0x105 is 1 0000 0101 in binary and shows as
    // 00000101.
    struct
    {
        unsigned nMask;
        const char* pszText;
    } const aShow[] = {{0x105u, "00000101"}, {0xFFFFFFFFu, "11111111"}, {5u, "00000101"}};
    for (const auto& c : aShow)
    {
        e.SetLayer(c.nMask);
        EXPECT_EQ(p->ToString(&e, -1), c.pszText);
    }
    // Reading is not cut to eight digits, so nine give 256. The letter in "10a1" keeps its place
    // with the value zero: the text reads as 1001, which is 9; stopping at the letter would have
    // given 2.
    struct
    {
        const char* pszText;
        unsigned nMask;
    } const aRead[] = {{"100000000", 256u}, {"101", 5u}, {"10a1", 9u}};
    for (const auto& c : aRead)
    {
        SCOPED_TRACE(c.pszText);
        p->FromString(&e, c.pszText, "");
        EXPECT_EQ(e.GetLayer(), c.nMask);
    }
}

TEST(CGLElementParamProperty, FromStringReadsEachTypeAndUnit)
{
    CPropTestElement e;
    using E = CGLElement;
    CPropertyList list;
    AddBoolProperty(list, "Arrow", &CPropTestElement::GetArrow, &CPropTestElement::SetArrow);
    AddSpeedProperty(list, "Speed", &E::GetSpeed, &E::SetSpeed);
    AddLengthProperty(list, "Width", &E::GetWidth, &E::SetWidth);
    AddTimeProperty(list, "Cycle", &E::GetCycleTime, &E::SetCycleTime);
    AddStringProperty2(list, "Label", nullptr, &CPropTestElement::SetLabel);
    AddDoubleProperty(list, "Weight", &CPropTestElement::GetWeight, &CPropTestElement::SetWeight);
    // The name must be one added above: Find answers -1 for others and its result goes straight to
    // GetAt.
    auto set = [&](const char* pszName, const char* pszText, const char* pszUnit)
    { list.GetAt(list.Find(pszName))->FromString(&e, pszText, pszUnit); };
    // "TRUE" and "true" both set the flag while "True" clears it, and a number sets it unless it
    // is zero, so "2" stores 1.
    struct
    {
        const char* pszText;
        int nValue;
    } const aBools[] = {{"TRUE", 1}, {"false", 0}, {"True", 0}, {"2", 1}, {"0", 0}, {"true", 1}};
    for (const auto& c : aBools)
    {
        SCOPED_TRACE(c.pszText);
        e.m_bArrow = 1 - c.nValue;
        set("Arrow", c.pszText, "");
        EXPECT_EQ(e.m_bArrow, c.nValue);
    }
    // The texts are in the named unit and the getters answer in model units: "30" m/分 becomes 30 /
    // 60 = 0.5 and "2" 分 becomes 120. A lambda without captures converts to the plain function
    // pointer in get.
    struct
    {
        const char* pszName;
        const char* pszText;
        const char* pszUnit;
        float fExpected;
        float (*get)(E&);
    } const aNumbers[] = {
        {"Speed", "30", "m/分", 0.5f, [](E& x) { return x.GetSpeed(); }},
        // the names this program gave units 1 and 2 before
        {"Speed", "3000", "cm/分", 0.5f, [](E& x) { return x.GetSpeed(); }},
        {"Speed", "300000", "0.1mm/分", 0.5f, [](E& x) { return x.GetSpeed(); }},
        {"Speed", "300000", "mm/分", 0.5f, [](E& x) { return x.GetSpeed(); }},
        // no such unit: unchanged
        {"Speed", "2.5", "knots", 2.5f, [](E& x) { return x.GetSpeed(); }},
        {"Width", "1250", "mm", 1.25f, [](E& x) { return x.GetWidth(); }},
        {"Width", "10", "feet", 3.05f, [](E& x) { return x.GetWidth(); }},
        {"Cycle", "2", "分", 120.0f, [](E& x) { return x.GetCycleTime(); }},
    };
    for (const auto& c : aNumbers)
    {
        SCOPED_TRACE(std::string(c.pszName) + " " + c.pszText + " " + c.pszUnit);
        set(c.pszName, c.pszText, c.pszUnit);
        EXPECT_FLOAT_EQ(c.get(e), c.fExpected);
    }
    set("Label", "abc", "");
    EXPECT_EQ(e.m_strLabel, "abc");
    set("Weight", "x", "");
    // Text that is no number is not skipped: it writes 0 over the former 0.5.
    EXPECT_EQ(e.m_dWeight, 0.0);
}

TEST(CGLElementParamProperty, ExchangeWithMessageParameters)
{
    CPropTestElement e;
    e.m_nFloor = 0;
    CPropertyList list;
    AddFloorProperty(list, "Floor", &CGLElement::GetFloorField, &CGLElement::SetFloorField);
    AddLayerProperty(list, "Layer", &CGLElement::GetLayer, &CGLElement::SetLayer);
    AddBoolProperty(list, "Arrow", &CPropTestElement::GetArrow, nullptr);
    AddSpeedProperty(list, "Speed", &CGLElement::GetSpeed, &CGLElement::SetSpeed);
    AddStringProperty(list, "Name", &CGLElement::GetName, nullptr);
    e.SetLayer(5u);
    e.SetSpeed(0.5f);
    e.m_strName = "CONV_1";

    // Offers the name to one property after another until one accepts it, so the list order
    // decides if two would answer.
    auto get = [&](const std::string& strName, CMessageParam& param)
    {
        for (CGLElementParamProperty* p : list)
            if (p->GetValueToParam(&e, strName, param))
                return true;
        return false;
    };
    struct
    {
        const char* pszName;
        const char* pszText;
    } const aCases[] = {
        {"Floor", "0"},                            // the stored floor, not the shown one
        {"Layer", "5"},                            // the number, not the digits
        {"Arrow", "TRUE"},  {"Speed", "0.500000"}, // model units
        {"Name", "CONV_1"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CMessageParam param;
        ASSERT_TRUE(get(c.pszName, param));
        EXPECT_EQ(param.GetString(), c.pszText);
    }
    CMessageParam param;
    EXPECT_FALSE(get("floor", param)); // names compare exactly

    // Writes: a read-only property answers false and changes nothing.
    param.SetString("FALSE");
    EXPECT_FALSE(list.GetAt(list.Find("Arrow"))->SetValueFromParam(&e, "Arrow", param));
    EXPECT_EQ(e.m_bArrow, 1);
    // No unit is applied on this path: 1.75 arrives as 1.75, where FromString would divide a value
    // given in m/分 by 60.
    param.SetDouble(1.75);
    EXPECT_TRUE(list.GetAt(list.Find("Speed"))->SetValueFromParam(&e, "Speed", param));
    EXPECT_FLOAT_EQ(e.GetSpeed(), 1.75f);
}

TEST(CGLElementParamProperty, GroupAddressesChildrenByTheirOwnNames)
{
    CGLElement e;
    e.SetPositionX(1.0f);
    e.SetPositionY(2.0f);
    e.SetPositionZ(3.0f);
    CPropertyList list;
    CPropertyList& pos = AddPropertyGroup(list, "Position")->GetChildren();
    AddLengthProperty(pos, "X", &CGLElement::GetPositionX, &CGLElement::SetPositionX);
    AddLengthProperty(pos, "Y", &CGLElement::GetPositionY, &CGLElement::SetPositionY);
    // Both accessors are null, so this child prints as an empty text and leaves just its separator
    // in the joined line.
    AddStringProperty(pos, "Empty", nullptr, nullptr);
    AddLengthProperty(pos, "Z", &CGLElement::GetPositionZ, &CGLElement::SetPositionZ);
    CGLElementParamProperty* pGroup = Only(list);
    EXPECT_TRUE(pGroup->IsPropertyGroup());
    EXPECT_EQ(pGroup->ToString(&e, 0), "1000, 2000, , 3000"); // empty children keep their place

    CMessageParam param;
    EXPECT_TRUE(pGroup->GetValueToParam(&e, "Y", param));
    EXPECT_EQ(param.GetDouble(), 2.0);
    // The group's name is not a prefix here. Names such as "PositionY" belong to the flat
    // properties of the class lists.
    EXPECT_FALSE(pGroup->GetValueToParam(&e, "PositionY", param));
    EXPECT_FALSE(pGroup->GetValueToParam(&e, "Position", param));
    EXPECT_EQ(GetChildProperties(pGroup), &pos);
}

TEST(CGLElementParamPropertyArray, ItemsByNameWithinTheCountOnly)
{
    CPropTestElement e; // counters 1, 2, 3
    CPropertyList list;
    AddIntArrayProperty(list, "Counter", &CPropTestElement::GetCounterCount,
                        &CPropTestElement::GetCounter, &CPropTestElement::SetCounter);
    auto* pArray = static_cast<CGLElementParamPropertyArray*>(Only(list));
    // Items are indexed from 0 but named from 1, so index 0 is "Counter1". Index -5 does not put a
    // negative number into the name.
    EXPECT_EQ(pArray->GetItemName(0), "Counter1");
    EXPECT_EQ(pArray->GetItemName(-5), "Counter0");
    EXPECT_EQ(pArray->ToString(&e, -1), "1, 2, 3");

    CMessageParam param;
    EXPECT_TRUE(pArray->GetValueToParam(&e, "Counter2", param));
    EXPECT_EQ(param.GetInt(), 2);
    EXPECT_TRUE(pArray->GetValueToParam(&e, "Counter", param)); // no number: the first item
    EXPECT_EQ(param.GetInt(), 1);
    EXPECT_FALSE(pArray->GetValueToParam(&e, "Other2", param));

    // Beyond the count: the item accessors are never called (at() would throw).
    for (const char* pszName : {"Counter4", "Counter5", "Counter99"})
    {
        SCOPED_TRACE(pszName);
        // Set to a value that no counter has, so a write that slipped through would show in the
        // comparison after the loop.
        param.SetInt(7);
        EXPECT_FALSE(pArray->GetValueToParam(&e, pszName, param));
        EXPECT_FALSE(pArray->SetValueFromParam(&e, pszName, param));
        EXPECT_EQ(pArray->ItemToString(&e, 3), "0");
    }
    EXPECT_EQ(e.m_aCounters, (std::vector<int>{1, 2, 3}));
    param.SetInt(9);
    EXPECT_TRUE(pArray->SetValueFromParam(&e, "Counter3", param));
    EXPECT_EQ(e.m_aCounters[2], 9);
}

TEST(CGLElementParamPropertyArray, ParseItemIndex)
{
    // The number in the name less one is the index, so "Status12" gives 11. A matching base with
    // no number, with zero or with a negative one falls back to index 0. -1 means that the name
    // does not begin with the base, as with "Stat", which is shorter than it. The result says
    // nothing about the count, which has to be compared separately.
    struct
    {
        const char* pszBase;
        const char* pszName;
        int nIndex;
    } const aCases[] = {
        {"Counter", "Counter3", 2}, {"Counter", "Counter", 0},   {"Counter", "Counterx", 0},
        {"Status", "Status12", 11}, {"Status", "Stat", -1},      {"Status", "Counter1", -1},
        {"Counter", "Counter0", 0}, {"Counter", "Counter-4", 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(ParseItemIndex(c.pszBase, c.pszName), c.nIndex);
    }
}

TEST(CGLElementParamPropertyArray, TypedItemFormsAndGroupArrays)
{
    CPropTestElement e;
    CPropertyList list;
    AddFloatArrayProperty(list, "Ratio", &CPropTestElement::GetCounterCount,
                          &CPropTestElement::GetRatio, nullptr);
    // Array items use the %f form with six decimals, unlike a single float property, which prints
    // 0.5 without trailing zeros.
    EXPECT_EQ(Only(list)->ToString(&e, -1), "1.500000, 2.000000, 0.250000");

    CPropertyList group;
    // Members are arrays of their own, added to GetMembers; each is given the same count function
    // as the group, so an index is valid for all of them together.
    CGLElementParamPropertyGroupArray* pGroup =
        AddPropertyGroupArray(group, "TimerCounter", &CPropTestElement::GetCounterCount);
    AddBoolArrayProperty(pGroup->GetMembers(), "CountUpEnabled", &CPropTestElement::GetCounterCount,
                         &CPropTestElement::GetFlag, nullptr);
    AddIntArrayProperty(pGroup->GetMembers(), "Counter", &CPropTestElement::GetCounterCount,
                        &CPropTestElement::GetCounter, &CPropTestElement::SetCounter);
    // Printed item by item, not array by array: the flag and counter of item 1, then those of item
    // 2, then those of item 3.
    EXPECT_EQ(pGroup->ToString(&e, -1), "FALSE, 1, TRUE, 2, TRUE, 3");
    EXPECT_EQ(GetChildProperties(pGroup), &pGroup->GetMembers());

    CMessageParam param;
    EXPECT_TRUE(pGroup->GetValueToParam(&e, "Counter2", param)); // reaches the member array
    EXPECT_EQ(param.GetString(), "2");
    EXPECT_TRUE(pGroup->GetValueToParam(&e, "CountUpEnabled3", param));
    EXPECT_EQ(param.GetString(), "TRUE");
    param.SetInt(5);
    EXPECT_TRUE(pGroup->SetValueFromParam(&e, "Counter1", param));
    EXPECT_EQ(e.m_aCounters[0], 5);
    EXPECT_FALSE(pGroup->SetValueFromParam(&e, "CountUpEnabled1", param)); // read-only member
    EXPECT_FALSE(pGroup->GetValueToParam(&e, "TimerCounter1", param));
}

TEST(CPropertyList, PlacingAndRemovingProperties)
{
    g_nDeleted = 0;
    {
        CPropertyList list;
        AddOrReplaceProperty(list, new CCountedProperty("A"));
        AddOrReplaceProperty(list, new CCountedProperty("B"));
        AddOrReplaceProperty(list, new CCountedProperty("C"));
        AddOrReplaceProperty(list, new CCountedProperty("B")); // replaced in place
        EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(g_nDeleted, 1);

        EXPECT_TRUE(InsertPropertyAfter(list, new CCountedProperty("A2"), "A"));
        // Ownership passes even when the insert fails: the new property is deleted, so the caller
        // must not touch it after a false answer. An empty anchor name counts as not found.
        EXPECT_FALSE(InsertPropertyAfter(list, new CCountedProperty("X"), "nowhere"));
        EXPECT_FALSE(InsertPropertyAfter(list, new CCountedProperty("Y"), ""));
        EXPECT_EQ(g_nDeleted, 3); // the two that found no place are freed
        AddIntProperty(list, "C2", nullptr, nullptr, "C");
        EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "A2", "B", "C", "C2"}));

        RemovePropertyByName(list, "B");
        RemovePropertyByName(list, "missing");
        EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "A2", "C", "C2"}));
        EXPECT_EQ(g_nDeleted, 4);
    }
    // Four were freed so far. Of the four names left, A, A2 and C are counted properties; C2 came
    // from AddIntProperty and does not count, so leaving the block adds three.
    EXPECT_EQ(g_nDeleted, 7); // the list frees the rest
}

TEST(CPropertyList, DimentionGroupGoesFirst)
{
    CPropertyList list;
    AddPropertyGroup(list, "Position");
    AddPropertyGroup(list, "Dimention");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Dimention", "Position"}));
    // A Dimention already at the head is replaced, so the count stays at two, and the pointer
    // check proves that the new group took the place.
    CGLElementParamPropertyGroup* pNew = AddPropertyGroup(list, "Dimention");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Dimention", "Position"}));
    EXPECT_EQ(list.GetAt(0), pNew);

    // A Dimention that is not first is kept; the new one still goes to the head.
    CPropertyList list2;
    AddPropertyGroup(list2, "Position");
    AddPropertyGroup(list2, "Dimention", "Position");
    AddPropertyGroup(list2, "Dimention");
    EXPECT_EQ(Names(list2), (std::vector<std::string>{"Dimention", "Position", "Dimention"}));

    // An unknown anchor leaves the group out of the list, yet it can still be filled safely.
    CGLElementParamPropertyGroup* pLost = AddPropertyGroup(list2, "Lost", "nowhere");
    ASSERT_NE(pLost, nullptr);
    AddFloatProperty(pLost->GetChildren(), "X", nullptr, nullptr);
    EXPECT_EQ(list2.GetCount(), 3);
}

TEST(CPropertyList, StandardSetAndItsRemovals)
{
    CGLElement e;
    CPropertyList list;
    BuildStandardProperties(list);
    const std::vector<std::string> aStandard = {
        "Dimention", "Position", "Rotate",  "Color1", "Color2", "Color3", "Speed",      "BarCode",
        "Power",     "Lock",     "Visible", "Form",   "Layer",  "Floor",  "Translucent"};
    EXPECT_EQ(Names(list), aStandard);
    BuildStandardProperties(list); // a second build replaces in place
    EXPECT_EQ(Names(list), aStandard);

    RemoveColor2Properties(list); // flat names only: nothing here
    EXPECT_EQ(list.GetCount(), 15);
    RemovePropertyByName(list, "Color2");
    EXPECT_EQ(list.Find("Color2"), -1);
    EXPECT_EQ(list.GetCount(), 14);

    // "Floor" here is one-based both ways.
    CGLElementParamProperty* pFloor = list.GetAt(list.Find("Floor"));
    e.m_nFloor = 0;
    EXPECT_EQ(pFloor->ToString(&e, -1), "1");
    pFloor->FromString(&e, "1", "");
    EXPECT_EQ(e.m_nFloor, 0);

    CMessageParam param;
    param.SetString("TRUE");
    // Translucent is a group, and its switch is reached by the child's name "Enable", not by the
    // group's.
    ASSERT_TRUE(list.GetAt(list.Find("Translucent"))->SetValueFromParam(&e, "Enable", param));
    EXPECT_TRUE(e.IsTranslucent());
}

TEST(CClassPropertyCache, OneListPerClassBuiltByItsOwnClass)
{
    CPropTestElement a, b;
    CPropTestElement2 c;
    CGLElement base;
    // la is used again after the list for c was built, so a cached list has to stay at its address
    // when others are added.
    CPropertyList& la = GetClassProperties(&a);
    EXPECT_EQ(&la, &GetClassProperties(&b));
    EXPECT_NE(&la, &GetClassProperties(&c));
    EXPECT_NE(la.Find("Arrow"), -1);
    // The derived class removes "Arrow" from its own list; the check above shows that the parent's
    // list keeps the entry.
    EXPECT_EQ(GetClassProperties(&c).Find("Arrow"), -1);
    EXPECT_EQ(la.Find("Color3R"), -1);
    EXPECT_EQ(Names(GetClassProperties(&base)), GetGlobalPropertyNames());

    CMessageParam param;
    a.m_fLength = 1.0f;
    // Answers 2.0 from a field of 1.0: the property was added by the base class, but the call goes
    // through the element's virtual getter.
    ASSERT_TRUE(GetClassPropertyValue(&a, "Length", param)); // the class's own GetLength
    EXPECT_EQ(param.GetDouble(), 2.0);
    param.SetString("0");
    ASSERT_TRUE(SetClassPropertyValue(&b, "Arrow", param));
    EXPECT_EQ(b.m_bArrow, 0);
    EXPECT_FALSE(GetClassPropertyValue(&a, "NoSuchValue", param));
}

// One parameter read again and again, as a subscription's are every sub-step, under other names
// and from elements of other classes: each read answers what the class list answers for that
// name and that element now.
TEST(CClassPropertyCache, AParameterReadAgainAnswersForTheNameAndElementAskedNow)
{
    CGLElement base;
    base.SetPositionX(1.25f);
    base.SetPositionY(2.5f);
    base.SetLength(0.5f);
    CPropPlainElement plain;
    plain.SetRotationX(30.0f);
    plain.SetRotationY(45.0f);
    CPropTestElement arrays;
    // Rows run in order and share the three elements, so a change made in one row holds for those
    // after it: "Mark" is 7 at first, is set to 9, and still reads 9 in the last row. The mix of
    // repeats, near-identical names and switched elements keeps an answer remembered for one row
    // from fitting the next unnoticed.
    struct
    {
        CGLElement* pElement;
        const char* pszName;
        void (*change)(CGLElement&); // made before the read
        const char* pszValue;        // null: no class property answers
    } const aCases[] = {
        {&base, "PositionX", nullptr, "1.250000"},
        {&base, "PositionY", nullptr, "2.500000"},
        {&plain, "Y", nullptr, "45.000000"},
        {&plain, "X", nullptr, "30.000000"},
        {&plain, "PositionY", nullptr, "0.000000"},
        {&base, "PositionX", nullptr, "1.250000"},
        {&plain, "NoSuchValue", nullptr, nullptr},
        {&plain, "Mark", nullptr, "7"},
        {&plain, "NoSuchValue", nullptr, nullptr},
        {&base, "NoSuchValue", nullptr, nullptr},
        {&base, "Length", nullptr, "0.500000"},
        {&base, "Length", [](CGLElement& e) { e.SetLength(2.0f); }, "2.000000"},
        {&base, "AValueNoClassHasAtAll", nullptr, nullptr},
        {&base, "AValueNoClassHasAtAlX", nullptr, nullptr},
        {&base, "Power", nullptr, "TRUE"},
        {&plain, "Mark", [](CGLElement& e) { static_cast<CPropPlainElement&>(e).SetTally(9); },
         "9"},
        {&arrays, "Counter2", nullptr, "2"},
        {&arrays, "Counter2",
         [](CGLElement& e) { static_cast<CPropTestElement&>(e).m_aCounters.resize(1); }, nullptr},
        {&arrays, "Counter2",
         [](CGLElement& e) {
             // Counter2 was missing in the row before, when one counter was left. Two exist again,
             // so a remembered miss must not hide the 4.
             static_cast<CPropTestElement&>(e).m_aCounters = {1, 4};
         },
         "4"},
        {&arrays, "Counter1", nullptr, "1"},
        {&plain, "X", nullptr, "30.000000"},
        {&base, "X", nullptr, nullptr}, // a name the other class has
        {&base, "Mark", nullptr, nullptr},
        {&plain, "Mark", nullptr, "9"},
    };
    CMessageParam param;
    int nRow = 0;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(nRow++);
        if (c.change != nullptr)
            c.change(*c.pElement);
        // A read that finds nothing must leave the parameter as it was, so the marker text has to
        // survive the rows without a value.
        param.SetString("unread");
        EXPECT_EQ(GetClassPropertyValue(c.pElement, c.pszName, param), c.pszValue != nullptr);
        EXPECT_EQ(param.GetString(), c.pszValue != nullptr ? c.pszValue : "unread");
    }
}

TEST(CClassPropertyCache, FindPropertyByNameSeesOnlyExistingItems)
{
    CPropTestElement e;
    EXPECT_NE(FindPropertyByName(&e, "Counter3"), nullptr);
    // The count is asked at each lookup, so with two counters left the same name is gone at once.
    e.m_aCounters.resize(2);
    EXPECT_EQ(FindPropertyByName(&e, "Counter3"), nullptr);
    EXPECT_EQ(FindPropertyByName(&e, "Counter"), nullptr); // arrays match by item names
    EXPECT_NE(FindPropertyByName(&e, "Speed"), nullptr);
    EXPECT_EQ(FindPropertyByName(&e, "X"), nullptr);
}

TEST(ElementPropertyExport, GlobalAndLocalLines)
{
    CPropTestElement e;
    e.m_strName = "CONV_1";
    e.SetSpeed(0.5f);
    e.SetLayer(1u);
    e.m_aCounters = {4};
    std::string strGlobal, strLocal;
    // Both strings are outputs and are set anew: the later call for base leaves strLocal empty
    // although it held e's line.
    BuildPropertyLines(&e, strGlobal, strLocal);
    EXPECT_EQ(strGlobal.rfind("CONV_1, GLOBAL, Class_name, CPropTestElement, PositionX, 0, ", 0),
              0u);
    // Form right behind Color2B shows that the third colour is gone from the line, and the layer
    // of 1 is written as eight digits.
    EXPECT_NE(strGlobal.find(", Color2B, 1, Form, 0, Layer, 00000001"), std::string::npos);
    EXPECT_EQ(strGlobal.find("Color3R"), std::string::npos);
    // The class's own values, in the order of its list. The one counter left appears under the
    // bare array name, since an array is one entry.
    EXPECT_EQ(strLocal, "CONV_1, LOCAL, Arrow, TRUE, Speed, 0.5, Counter, 4");

    CGLElement base;
    base.m_strName = "B";
    BuildPropertyLines(&base, strGlobal, strLocal);
    EXPECT_TRUE(strLocal.empty());

    const std::filesystem::path path =
        std::filesystem::path(qpath::CreateTempFile("qoremu_prop_export_test_"));
    ASSERT_TRUE(WriteElementProperties(path.string(), {&e, &base}));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    int nLines = 0;
    for (char ch : text.str())
        nLines += ch == '\n';
    EXPECT_EQ(nLines, 3); // no second line for the element without local values
    std::filesystem::remove(path);
    // The directory "no" does not exist, so the file cannot be opened and the answer is false.
    EXPECT_FALSE(WriteElementProperties((path / "no" / "such").string(), {&e}));
}

TEST(ElementPropertyExport, FileTitleOfTheModelPath)
{
    // Both kinds of separator are accepted in one build, and the last dot ends the title:
    // "x.tar.gz" loses just ".gz".
    struct
    {
        const char* pszPath;
        const char* pszTitle;
    } const aCases[] = {
        {"C:\\models\\hall.emu", "hall"},
        {"/home/u/hall.emu", "hall"},
        {"hall.emu", "hall"},
        {"C:\\models\\hall", "hall"},
        {"", ""},
        {"C:\\a.b\\hall", ""},
        {"x.tar.gz", "x.tar"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszPath);
        EXPECT_EQ(FileTitle(c.pszPath), c.pszTitle);
    }
}

TEST(ElementPropertyExport, AGroupListsNeitherTheSecondAndThirdColourNorTheForm)
{
    CGLGroup group;
    group.m_strName = "GROUP_1";
    std::string strGlobal, strLocal;
    BuildPropertyLines(&group, strGlobal, strLocal);
    EXPECT_EQ(strGlobal.rfind("GROUP_1, GLOBAL, Class_name, CGLGroup, PositionX, ", 0), 0u);
    // Layer right behind Color1B proves that the second and third colours and the form are not in
    // between. Eight ones are the low eight bits of the group's layer mask, all set.
    EXPECT_NE(strGlobal.find(", Color1B, 0.4, Layer, 11111111"), std::string::npos) << strGlobal;
    for (const char* pszName : {"Color2R", "Color2G", "Color2B", "Color3R", "Color3B", "Form"})
        EXPECT_EQ(strGlobal.find(std::string(", ") + pszName + ", "), std::string::npos) << pszName;
    EXPECT_EQ(strLocal, "");
}
