/*
 * Moves the values of an element's properties between the element and three outside forms: display
 * text, a CMessageParam looked up by name, and a plain double. A property object describes how to
 * reach a value, so the element is passed in on each call. Groups hand a request to their children
 * in order, while arrays cut the item number off the name and pass an index to the item methods of
 * the concrete array kind. Text may be rounded and converted to display units; params and doubles
 * carry model units. CPropertyList owns the property objects and can delete them singly or all at
 * once.
 */
#include "elements/ElementProperty.h"

#include "elements/ElementUnits.h"
#include "elements/GLElement.h"
#include "kernel/BitField.h"
#include "kernel/MessageParam.h"
#include "platform/Text.h"

#include <cstdint>
#include <limits>

#include "platform/Safeguards.h"

// These entries record the runtime base of each class, which IsKindOf follows. GetChildProperties
// and AskMembers choose their static_cast by that answer, so a class entered with the wrong base
// would be skipped or cast wrongly. Note that a group array counts as an array, not as a group.
IMPLEMENT_DYNAMIC(CGLElementParamProperty, CObject)
IMPLEMENT_DYNAMIC(CGLElementParamPropertyGroup, CGLElementParamProperty)
IMPLEMENT_DYNAMIC(CGLElementParamStringProperty, CGLElementParamProperty)
IMPLEMENT_DYNAMIC(CGLElementParamintProperty, CGLElementParamProperty)
IMPLEMENT_DYNAMIC(CGLElementParamLayerProperty, CGLElementParamintProperty)
IMPLEMENT_DYNAMIC(CGLElementParamFloorProperty, CGLElementParamintProperty)
IMPLEMENT_DYNAMIC(CGLElementParamBoolProperty, CGLElementParamProperty)
IMPLEMENT_DYNAMIC(CGLElementParamfloatProperty, CGLElementParamProperty)
IMPLEMENT_DYNAMIC(CGLElementParamLengthProperty, CGLElementParamfloatProperty)
IMPLEMENT_DYNAMIC(CGLElementParamSpeedProperty, CGLElementParamfloatProperty)
IMPLEMENT_DYNAMIC(CGLElementParamTimeProperty, CGLElementParamfloatProperty)
IMPLEMENT_DYNAMIC(CGLElementParamScaleProperty, CGLElementParamfloatProperty)
IMPLEMENT_DYNAMIC(CGLElementParamDoubleProperty, CGLElementParamProperty)
IMPLEMENT_DYNAMIC(CGLElementParamPropertyArray, CGLElementParamProperty)
IMPLEMENT_DYNAMIC(CGLElementParamStringArrayProperty, CGLElementParamPropertyArray)
IMPLEMENT_DYNAMIC(CGLElementParamintArrayProperty, CGLElementParamPropertyArray)
IMPLEMENT_DYNAMIC(CGLElementParamBoolArrayProperty, CGLElementParamPropertyArray)
IMPLEMENT_DYNAMIC(CGLElementParamfloatArrayProperty, CGLElementParamPropertyArray)
IMPLEMENT_DYNAMIC(CGLElementParamPropertyGroupArray, CGLElementParamPropertyArray)

namespace
{
// Any nonzero value gives "TRUE". CGLElementParamBoolProperty::FromString accepts both spellings,
// so this text can be read back.
const char* BoolText(int b)
{
    return b ? "TRUE" : "FALSE";
}
} // namespace

// ---- Property lists ----

CPropertyList::~CPropertyList()
{
    DeleteAll();
}

// Compares names exactly and answers the first match, so of two properties with the same name the
// later one is not found. Each entry is dereferenced, so the list must not hold null.
int CPropertyList::Find(const std::string& strName) const
{
    for (std::size_t i = 0; i < m_aItems.size(); ++i)
        if (m_aItems[i]->GetName() == strName)
            return static_cast<int>(i);
    return -1;
}

// The list takes over the object, since DeleteAt and DeleteAll call delete on it: pass one created
// with new and put it in one list only. An index outside the list is moved to the nearest end;
// with 3 items, -5 inserts at 0 and 10 appends at 3.
void CPropertyList::InsertAt(int i, CGLElementParamProperty* pProperty)
{
    if (i < 0)
        i = 0;
    if (i > GetCount())
        i = GetCount();
    m_aItems.insert(m_aItems.begin() + i, pProperty);
}

void CPropertyList::DeleteAt(int i)
{
    if (i < 0 || i >= GetCount())
        return;
    CGLElementParamProperty* p = m_aItems[static_cast<std::size_t>(i)];
    // Taken out before it is destroyed, so the list never holds a dangling pointer while the
    // destructor runs. The items behind it move down by one, which matters to a caller that
    // deletes in a loop.
    m_aItems.erase(m_aItems.begin() + i);
    delete p;
}

void CPropertyList::DeleteAll()
{
    // The items move to a local vector first, so code reached from a property's destructor finds
    // an empty list instead of half-deleted entries. A second call finds nothing left to delete.
    // Parked properties are not touched here.
    std::vector<CGLElementParamProperty*> aItems;
    aItems.swap(m_aItems);
    for (CGLElementParamProperty* p : aItems)
        delete p;
}

// Keeps the property apart from the listed items: Find, the indexes and DeleteAll work on m_aItems
// and do not see it.
void CPropertyList::Park(CGLElementParamProperty* pProperty)
{
    m_aParked.emplace_back(pProperty);
}

void DeletePropertyList(CPropertyList& list)
{
    list.DeleteAll();
}

// Lets a caller walk the property tree without knowing which class holds the children. Leaf
// properties and plain arrays answer null, as does a null argument. The list is a member of the
// property, so the pointer is valid only as long as the property lives.
CPropertyList* GetChildProperties(CGLElementParamProperty* pProperty)
{
    if (!pProperty)
        return nullptr;
    if (pProperty->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyGroup)))
        return &static_cast<CGLElementParamPropertyGroup*>(pProperty)->GetChildren();
    if (pProperty->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyGroupArray)))
        return &static_cast<CGLElementParamPropertyGroupArray*>(pProperty)->GetMembers();
    return nullptr;
}

// ---- Global names ----

const std::vector<std::string>& GetGlobalPropertyNames()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::vector<std::string> aNames = {
        "PositionX", "PositionY", "PositionZ", "RotationX", "RotationY", "RotationZ",
        "Length",    "Height",    "Width",     "Power",     "Lock",      "Visible",
        "Color1R",   "Color1G",   "Color1B",   "Color2R",   "Color2G",   "Color2B",
        "Color3R",   "Color3G",   "Color3B",   "Form",      "Layer",
    };
    return aNames;
}

// The match is exact and case-sensitive: "Lock" is a global name, "lock" is not.
bool IsGlobalPropertyName(const std::string& strName)
{
    for (const std::string& s : GetGlobalPropertyNames())
        if (s == strName)
            return true;
    return false;
}

// ---- Base ----

std::string CGLElementParamProperty::ToString(CGLElement* /*pElement*/, int /*nUnit*/) const
{
    // A kind that does not override this shows as empty text.
    return {};
}

// Does nothing by default, so a kind without its own override ignores text given to it.
void CGLElementParamProperty::FromString(CGLElement* /*pElement*/, const std::string& /*strText*/,
                                         const std::string& /*strUnit*/) const
{
}

// ---- Group ----

std::string CGLElementParamPropertyGroup::ToString(CGLElement* pElement, int nUnit) const
{
    std::string strText;
    // A flag decides about the separator, not whether strText is empty, so a child with empty text
    // still keeps its place: children giving "" and "5" yield ", 5".
    bool bFirst = true;
    for (const CGLElementParamProperty* p : m_Children)
    {
        if (!bFirst)
            strText += ", ";
        strText += p->ToString(pElement, nUnit);
        bFirst = false;
    }
    return strText;
}

// The first child that accepts the name ends the search, so with duplicate names the order of the
// children decides. A child that is itself a group searches its own children in the same way,
// which makes nested names reachable without a path.
bool CGLElementParamPropertyGroup::GetValueToParam(CGLElement* pElement, const std::string& strName,
                                                   CMessageParam& param) const
{
    for (const CGLElementParamProperty* p : m_Children)
        if (p->GetValueToParam(pElement, strName, param))
            return true;
    return false;
}

// Stops at the first child that takes the value, so one call does not write to several children
// that share a name.
bool CGLElementParamPropertyGroup::SetValueFromParam(CGLElement* pElement,
                                                     const std::string& strName,
                                                     CMessageParam& param) const
{
    for (const CGLElementParamProperty* p : m_Children)
        if (p->SetValueFromParam(pElement, strName, param))
            return true;
    return false;
}

// ---- String ----

void CGLElementParamStringProperty::SetText(CGLElement& element, const std::string& strValue) const
{
    // The qualified call asks the base class alone whether a by-value setter exists, whatever the
    // string class's own CanSet answers. That setter wins when both are present; m_SetByRef is the
    // fallback, and with neither the text is dropped silently.
    if (CGLElementParamValueProperty::CanSet())
        Set(&element, strValue);
    else if (m_SetByRef)
        m_SetByRef(element, strValue);
}

std::string CGLElementParamStringProperty::ToString(CGLElement* pElement, int /*nUnit*/) const
{
    return Get(pElement);
}

bool CGLElementParamStringProperty::GetValueToParam(CGLElement* pElement,
                                                    const std::string& strName,
                                                    CMessageParam& param) const
{
    if (!ReadsParam(pElement, strName))
        return false;
    // The -1 only fills the unit argument, which the string kind ignores.
    param.SetString(ToString(pElement, -1));
    return true;
}

bool CGLElementParamStringProperty::SetValueFromParam(CGLElement* pElement,
                                                      const std::string& strName,
                                                      CMessageParam& param) const
{
    // The element is tested here because SetText takes a reference and must not be handed a null
    // pointer. The name must match in full, unlike array names, where a number follows the base
    // name.
    if (strName != Name() || !CanSet() || !pElement)
        return false;
    SetText(*pElement, param.GetString());
    return true;
}

void CGLElementParamStringProperty::FromString(CGLElement* pElement, const std::string& strText,
                                               const std::string& /*strUnit*/) const
{
    // A null element is ignored, for SetText needs a real object to refer to.
    if (pElement)
        SetText(*pElement, strText);
}

// ---- int, Layer, Floor ----

std::string CGLElementParamintProperty::ToString(CGLElement* pElement, int /*nUnit*/) const
{
    return qtext::Format("%d", Get(pElement));
}

bool CGLElementParamintProperty::GetValueToParam(CGLElement* pElement, const std::string& strName,
                                                 CMessageParam& param) const
{
    if (!ReadsParam(pElement, strName))
        return false;
    param.SetInt(Get(pElement)); // the raw value: no +1 for floors, no digits for layers
    return true;
}

// False means that the name or the element did not fit and nothing was set; a group relies on this
// to go on to its next child.
bool CGLElementParamintProperty::SetValueFromParam(CGLElement* pElement, const std::string& strName,
                                                   CMessageParam& param) const
{
    if (!WritesParam(pElement, strName))
        return false;
    Set(pElement, param.GetInt());
    return true;
}

void CGLElementParamintProperty::FromString(CGLElement* pElement, const std::string& strText,
                                            const std::string& /*strUnit*/) const
{
    Set(pElement, qtext::Atoi(strText));
}

// Cuts the first 24 characters off the bit text, so a value of 5 shows as "00000101". Bits 8 and
// up do not appear in the text even when they are set. substr throws if the bit text is ever
// shorter than 24 characters.
std::string CGLElementParamLayerProperty::ToString(CGLElement* pElement, int /*nUnit*/) const
{
    // Layers 7 down to 0, layer 0 last.
    return CBitField(static_cast<std::int32_t>(Get(pElement))).ToBitText().substr(24);
}

// The text replaces the whole mask, so layers it does not mention are switched off and an empty
// text clears them all. Leading zeros may be left out: "101" and "00000101" both give 5.
void CGLElementParamLayerProperty::FromString(CGLElement* pElement, const std::string& strText,
                                              const std::string& /*strUnit*/) const
{
    // Every '1' at position p from the right adds 2^p; any other character adds nothing.
    std::uint32_t nMask = 0;
    const std::size_t nLength = strText.size();
    for (std::size_t i = 0; i < nLength; ++i)
    {
        // Counts from the right end, so the last character is bit 0. In "101" the character at i =
        // 0 has position 2 and adds 4, the one at i = 2 has position 0 and adds 1.
        const std::size_t nPos = nLength - 1 - i;
        // The limit of 32 keeps the shift defined for longer texts, whose extra leading characters
        // are ignored. The unsigned 1u lets position 31 be shifted without signed overflow.
        if (strText[i] == '1' && nPos < 32)
            nMask |= 1u << nPos;
    }
    Set(pElement, static_cast<int>(nMask));
}

std::string CGLElementParamFloorProperty::ToString(CGLElement* pElement, int /*nUnit*/) const
{
    return qtext::Format("%d", Get(pElement) + 1); // stored from 0, shown from 1
}

// ---- Bool ----

std::string CGLElementParamBoolProperty::ToString(CGLElement* pElement, int /*nUnit*/) const
{
    return BoolText(Get(pElement));
}

bool CGLElementParamBoolProperty::GetValueToParam(CGLElement* pElement, const std::string& strName,
                                                  CMessageParam& param) const
{
    if (!ReadsParam(pElement, strName))
        return false;
    // Reduces any nonzero stored value to 1, so the receiver sees only 0 or 1.
    param.SetBool(Get(pElement) != 0 ? 1 : 0);
    return true;
}

bool CGLElementParamBoolProperty::SetValueFromParam(CGLElement* pElement,
                                                    const std::string& strName,
                                                    CMessageParam& param) const
{
    if (!WritesParam(pElement, strName))
        return false;
    Set(pElement, param.GetBool() ? 1 : 0);
    return true;
}

// Tests for write access before looking at the text. Only the all-upper and all-lower spellings
// are matched as words; anything else, "True" included, is read as a number, where "5" stores 1
// and "0" stores 0.
void CGLElementParamBoolProperty::FromString(CGLElement* pElement, const std::string& strText,
                                             const std::string& /*strUnit*/) const
{
    if (!CanWrite(pElement))
        return;
    int nValue;
    if (strText == "TRUE" || strText == "true")
        nValue = 1;
    else if (strText == "FALSE" || strText == "false")
        nValue = 0;
    else
        nValue = qtext::Atoi(strText) != 0 ? 1 : 0;
    Set(pElement, nValue);
}

// ---- float and its unit kinds ----

std::string CGLElementParamfloatProperty::ToString(CGLElement* pElement, int nUnit) const
{
    float fValue = Get(pElement);
    // Rounds in model units first and converts afterwards, so noise in the stored float is not
    // scaled up by the unit factor. A kind without a unit skips both steps.
    if (HasUnit())
        fValue = static_cast<float>(ToDisplay(nUnit, RoundFloatText(fValue)));
    // "%g" keeps six significant digits and drops trailing zeros: 0.5 shows as "0.5", 1234567 as
    // "1.23457e+06". Code that needs the exact value should use GetNumber or GetValueToParam.
    return qtext::Format("%g", static_cast<double>(fValue));
}

bool CGLElementParamfloatProperty::GetValueToParam(CGLElement* pElement, const std::string& strName,
                                                   CMessageParam& param) const
{
    if (!ReadsParam(pElement, strName))
        return false;
    param.SetFloat(Get(pElement)); // model units
    return true;
}

bool CGLElementParamfloatProperty::SetValueFromParam(CGLElement* pElement,
                                                     const std::string& strName,
                                                     CMessageParam& param) const
{
    if (!WritesParam(pElement, strName))
        return false;
    // The param is read as a double in model units and then narrowed; neither a unit nor text
    // rounding is applied, unlike in FromString.
    Set(pElement, static_cast<float>(param.GetDouble()));
    return true;
}

void CGLElementParamfloatProperty::FromString(CGLElement* pElement, const std::string& strText,
                                              const std::string& strUnit) const
{
    float fValue = static_cast<float>(qtext::Atof(strText));
    // The mirror of ToString: the number is rounded in the unit the user typed, then converted to
    // model units. Here the unit comes as its text, while ToString gets it as a number.
    if (HasUnit())
        fValue = static_cast<float>(FromDisplay(strUnit, RoundFloatText(fValue)));
    Set(pElement, fValue);
}

// Lengths are stored in metres. This and FromDisplay are the hooks that the float ToString and
// FromString call, so a new unit kind supplies its own pair and inherits the rest.
double CGLElementParamLengthProperty::ToDisplay(int nUnit, double dValue) const
{
    return ConvertMetersToLength(nUnit, dValue);
}

double CGLElementParamLengthProperty::FromDisplay(const std::string& strUnit, double dValue) const
{
    return LengthTextToMeters(strUnit, dValue);
}

// Speeds are stored in metres per second.
double CGLElementParamSpeedProperty::ToDisplay(int nUnit, double dValue) const
{
    return ConvertMetersPerSecondToSpeed(nUnit, dValue);
}

double CGLElementParamSpeedProperty::FromDisplay(const std::string& strUnit, double dValue) const
{
    return SpeedTextToMetersPerSecond(strUnit, dValue);
}

// Times are stored in seconds.
double CGLElementParamTimeProperty::ToDisplay(int nUnit, double dValue) const
{
    return ConvertSecondsToTime(nUnit, dValue);
}

double CGLElementParamTimeProperty::FromDisplay(const std::string& strUnit, double dValue) const
{
    return TimeTextToSeconds(strUnit, dValue);
}

// ---- Double ----

std::string CGLElementParamDoubleProperty::ToString(CGLElement* pElement, int /*nUnit*/) const
{
    // "%f" writes six decimals and no unit: 2 shows as "2.000000", and 0.1234567 is rounded to
    // "0.123457".
    return qtext::Format("%f", Get(pElement));
}

bool CGLElementParamDoubleProperty::GetValueToParam(CGLElement* pElement,
                                                    const std::string& strName,
                                                    CMessageParam& param) const
{
    if (!ReadsParam(pElement, strName))
        return false;
    param.SetDouble(Get(pElement));
    return true;
}

bool CGLElementParamDoubleProperty::SetValueFromParam(CGLElement* pElement,
                                                      const std::string& strName,
                                                      CMessageParam& param) const
{
    if (!WritesParam(pElement, strName))
        return false;
    Set(pElement, param.GetDouble());
    return true;
}

void CGLElementParamDoubleProperty::FromString(CGLElement* pElement, const std::string& strText,
                                               const std::string& /*strUnit*/) const
{
    Set(pElement, qtext::Atof(strText));
}

// ---- Arrays ----

int ParseItemIndex(const std::string& strBase, const std::string& strName)
{
    if (strName.compare(0, strBase.size(), strBase) != 0 || strName.size() < strBase.size())
        return -1;
    // Names count from 1 and indexes from 0: with base "Out", "Out3" gives 2.
    const int nIndex = qtext::Atoi(std::string_view(strName).substr(strBase.size())) - 1;
    // A number below 1 lands on the first item, so "Out0" gives 0. This leaves -1 to mean just one
    // thing, that the name does not start with the base.
    return nIndex < 0 ? 0 : nIndex;
}

// A null element or an array without a count function has no items, which makes ToString answer
// empty text.
int CGLElementParamPropertyArray::GetCount(CGLElement* pElement) const
{
    return pElement && m_GetCount ? m_GetCount(*pElement) : 0;
}

// The reverse of ParseItemIndex for indexes from 0 up: index 2 of base "Out" is named "Out3",
// which parses back to 2. A negative index never puts a minus sign in the name; -5 gives "Out0".
std::string CGLElementParamPropertyArray::GetItemName(int nIndex) const
{
    const int nNumber = nIndex + 1 < 0 ? 0 : nIndex + 1;
    return m_strName + qtext::Format("%d", nNumber);
}

std::string CGLElementParamPropertyArray::ToString(CGLElement* pElement, int /*nUnit*/) const
{
    std::string strText;
    const int nCount = GetCount(pElement);
    // The separator depends on the index, so empty items keep their places in the list. The unit
    // argument is not passed on, so ItemToString formats items without a unit choice.
    for (int i = 0; i < nCount; ++i)
    {
        if (i > 0)
            strText += ", ";
        strText += ItemToString(pElement, i);
    }
    return strText;
}

// The base class only turns the name into an index; whether that item can be read is left to
// GetItemToParam of the concrete kind. The full name goes along because a group array passes it on
// to its members.
bool CGLElementParamPropertyArray::GetValueToParam(CGLElement* pElement, const std::string& strName,
                                                   CMessageParam& param) const
{
    const int nIndex = ParseItemIndex(m_strName, strName);
    if (nIndex < 0)
        return false;
    return GetItemToParam(pElement, nIndex, strName, param);
}

bool CGLElementParamPropertyArray::SetValueFromParam(CGLElement* pElement,
                                                     const std::string& strName,
                                                     CMessageParam& param) const
{
    const int nIndex = ParseItemIndex(m_strName, strName);
    if (nIndex < 0)
        return false;
    return SetItemFromParam(pElement, nIndex, strName, param);
}

std::string CGLElementParamStringArrayProperty::ItemToString(CGLElement* pElement, int nIndex) const
{
    return GetItem(pElement, nIndex);
}

bool CGLElementParamStringArrayProperty::GetItemToParam(CGLElement* pElement, int nIndex,
                                                        const std::string& /*strName*/,
                                                        CMessageParam& param) const
{
    if (!CanReadItem(pElement, nIndex))
        return false;
    param.SetString(GetItem(pElement, nIndex));
    return true;
}

bool CGLElementParamStringArrayProperty::SetItemFromParam(CGLElement* pElement, int nIndex,
                                                          const std::string& /*strName*/,
                                                          CMessageParam& param) const
{
    // No check is made beforehand: SetItem decides whether the write is possible, and its answer
    // goes straight back to the caller. The other array kinds do the same.
    return SetItem(pElement, nIndex, param.GetString());
}

std::string CGLElementParamintArrayProperty::ItemToString(CGLElement* pElement, int nIndex) const
{
    return qtext::Format("%d", GetItem(pElement, nIndex));
}

bool CGLElementParamintArrayProperty::GetItemToParam(CGLElement* pElement, int nIndex,
                                                     const std::string& /*strName*/,
                                                     CMessageParam& param) const
{
    if (!CanReadItem(pElement, nIndex))
        return false;
    param.SetInt(GetItem(pElement, nIndex));
    return true;
}

bool CGLElementParamintArrayProperty::SetItemFromParam(CGLElement* pElement, int nIndex,
                                                       const std::string& /*strName*/,
                                                       CMessageParam& param) const
{
    return SetItem(pElement, nIndex, param.GetInt());
}

std::string CGLElementParamBoolArrayProperty::ItemToString(CGLElement* pElement, int nIndex) const
{
    return BoolText(GetItem(pElement, nIndex));
}

bool CGLElementParamBoolArrayProperty::GetItemToParam(CGLElement* pElement, int nIndex,
                                                      const std::string& /*strName*/,
                                                      CMessageParam& param) const
{
    if (!CanReadItem(pElement, nIndex))
        return false;
    // As with a single bool, any nonzero item is passed on as 1.
    param.SetBool(GetItem(pElement, nIndex) != 0 ? 1 : 0);
    return true;
}

bool CGLElementParamBoolArrayProperty::SetItemFromParam(CGLElement* pElement, int nIndex,
                                                        const std::string& /*strName*/,
                                                        CMessageParam& param) const
{
    return SetItem(pElement, nIndex, param.GetBool() ? 1 : 0);
}

std::string CGLElementParamfloatArrayProperty::ItemToString(CGLElement* pElement, int nIndex) const
{
    // "%f", unlike the "%g" of a single float value
    return qtext::Format("%f", static_cast<double>(GetItem(pElement, nIndex)));
}

bool CGLElementParamfloatArrayProperty::GetItemToParam(CGLElement* pElement, int nIndex,
                                                       const std::string& /*strName*/,
                                                       CMessageParam& param) const
{
    if (!CanReadItem(pElement, nIndex))
        return false;
    param.SetFloat(GetItem(pElement, nIndex));
    return true;
}

bool CGLElementParamfloatArrayProperty::SetItemFromParam(CGLElement* pElement, int nIndex,
                                                         const std::string& /*strName*/,
                                                         CMessageParam& param) const
{
    return SetItem(pElement, nIndex, static_cast<float>(param.GetDouble()));
}

// ---- Group array: asks its member arrays in order ----

namespace
{
// Calls ask for each member that is an array and stops at the first one that answers true; other
// members are skipped, which also keeps the cast valid. With no members, or none that accepts, the
// answer is false.
template <class F> bool AskMembers(const CPropertyList& members, F ask)
{
    for (CGLElementParamProperty* p : members)
        if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyArray)) &&
            ask(static_cast<CGLElementParamPropertyArray*>(p)))
            return true;
    return false;
}
} // namespace

// The members match the name against their own base names, so the group array's own name plays no
// part in the look-up.
bool CGLElementParamPropertyGroupArray::GetValueToParam(CGLElement* pElement,
                                                        const std::string& strName,
                                                        CMessageParam& param) const
{
    return AskMembers(m_Members, [&](CGLElementParamPropertyArray* p)
                      { return p->GetValueToParam(pElement, strName, param); });
}

bool CGLElementParamPropertyGroupArray::SetValueFromParam(CGLElement* pElement,
                                                          const std::string& strName,
                                                          CMessageParam& param) const
{
    return AskMembers(m_Members, [&](CGLElementParamPropertyArray* p)
                      { return p->SetValueFromParam(pElement, strName, param); });
}

// Here the index is already known, and the string, int, bool and float arrays ignore the name. The
// first member able to read the item therefore answers, so the order of the members matters.
bool CGLElementParamPropertyGroupArray::GetItemToParam(CGLElement* pElement, int nIndex,
                                                       const std::string& strName,
                                                       CMessageParam& param) const
{
    return AskMembers(m_Members, [&](CGLElementParamPropertyArray* p)
                      { return p->GetItemToParam(pElement, nIndex, strName, param); });
}

bool CGLElementParamPropertyGroupArray::SetItemFromParam(CGLElement* pElement, int nIndex,
                                                         const std::string& strName,
                                                         CMessageParam& param) const
{
    return AskMembers(m_Members, [&](CGLElementParamPropertyArray* p)
                      { return p->SetItemFromParam(pElement, nIndex, strName, param); });
}

// Joins the texts of one index across the member arrays, like a row of a table. Members giving "A"
// and "3" yield "A, 3".
std::string CGLElementParamPropertyGroupArray::ItemToString(CGLElement* pElement, int nIndex) const
{
    std::string strText;
    for (CGLElementParamProperty* p : m_Members)
    {
        if (!p->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyArray)))
            continue;
        // Tests the text so far, not the position, so empty texts at the start leave no separator:
        // "" and "5" yield "5", unlike in a group's ToString.
        if (!strText.empty())
            strText += ", ";
        strText += static_cast<CGLElementParamPropertyArray*>(p)->ItemToString(pElement, nIndex);
    }
    return strText;
}

// ---- Numbers without text ----

int NumberToInt(double dValue)
{
    // Only NaN differs from itself. It must be caught first, since it fails both range comparisons
    // below and would reach the cast.
    if (!(dValue == dValue))
        return 0;
    // Converting a double outside the range of int is undefined in C++, so both ends are clamped
    // before the cast.
    if (dValue >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (dValue <= -2147483648.0)
        return std::numeric_limits<int>::min();
    // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(dValue);
}

// When the answer is false dValue keeps its old content, so the caller must test the answer before
// using it. Every int fits a double exactly.
bool CGLElementParamintProperty::GetNumber(CGLElement* pElement, double& dValue) const
{
    if (!CanRead(pElement))
        return false;
    dValue = Get(pElement);
    return true;
}

bool CGLElementParamintProperty::SetNumber(CGLElement* pElement, double dValue) const
{
    if (!CanWrite(pElement))
        return false;
    // Goes through NumberToInt, so NaN stores 0 and 1e10 stores the largest int.
    Set(pElement, NumberToInt(dValue));
    return true;
}

bool CGLElementParamBoolProperty::GetNumber(CGLElement* pElement, double& dValue) const
{
    if (!CanRead(pElement))
        return false;
    dValue = Get(pElement) != 0 ? 1.0 : 0.0;
    return true;
}

bool CGLElementParamBoolProperty::SetNumber(CGLElement* pElement, double dValue) const
{
    if (!CanWrite(pElement))
        return false;
    // Compares the double directly, with no step through int, so 0.25 stores 1 instead of being
    // cut to 0. NaN is unequal to 0 and also stores 1.
    Set(pElement, dValue != 0.0 ? 1 : 0);
    return true;
}

bool CGLElementParamfloatProperty::GetNumber(CGLElement* pElement, double& dValue) const
{
    if (!CanRead(pElement))
        return false;
    // Widening is exact but shows the float's real value: a stored 0.1f comes out as about
    // 0.100000001, not 0.1.
    dValue = Get(pElement); // model units
    return true;
}

bool CGLElementParamfloatProperty::SetNumber(CGLElement* pElement, double dValue) const
{
    if (!CanWrite(pElement))
        return false;
    // Narrowing keeps about seven digits, so a number read back may differ slightly: 16777217 is
    // stored as 16777216.
    Set(pElement, static_cast<float>(dValue));
    return true;
}

bool CGLElementParamDoubleProperty::GetNumber(CGLElement* pElement, double& dValue) const
{
    if (!CanRead(pElement))
        return false;
    dValue = Get(pElement);
    return true;
}

bool CGLElementParamDoubleProperty::SetNumber(CGLElement* pElement, double dValue) const
{
    if (!CanWrite(pElement))
        return false;
    // Stored without narrowing or clamping, so this kind keeps the full precision of the number.
    Set(pElement, dValue);
    return true;
}

bool CGLElementParamintArrayProperty::GetItemNumber(CGLElement* pElement, int nIndex,
                                                    double& dValue) const
{
    // Checked before GetItem, so an item that cannot be read leaves dValue as it was.
    if (!CanReadItem(pElement, nIndex))
        return false;
    dValue = GetItem(pElement, nIndex);
    return true;
}

bool CGLElementParamintArrayProperty::SetItemNumber(CGLElement* pElement, int nIndex,
                                                    double dValue) const
{
    // Clamps and truncates in the same way as a single int, then lets SetItem accept or refuse the
    // index.
    return SetItem(pElement, nIndex, NumberToInt(dValue));
}

bool CGLElementParamBoolArrayProperty::GetItemNumber(CGLElement* pElement, int nIndex,
                                                     double& dValue) const
{
    if (!CanReadItem(pElement, nIndex))
        return false;
    dValue = GetItem(pElement, nIndex) != 0 ? 1.0 : 0.0;
    return true;
}

bool CGLElementParamBoolArrayProperty::SetItemNumber(CGLElement* pElement, int nIndex,
                                                     double dValue) const
{
    // Any number other than 0 stores 1, fractions included, as for a single bool.
    return SetItem(pElement, nIndex, dValue != 0.0 ? 1 : 0);
}

bool CGLElementParamfloatArrayProperty::GetItemNumber(CGLElement* pElement, int nIndex,
                                                      double& dValue) const
{
    if (!CanReadItem(pElement, nIndex))
        return false;
    dValue = GetItem(pElement, nIndex);
    return true;
}

bool CGLElementParamfloatArrayProperty::SetItemNumber(CGLElement* pElement, int nIndex,
                                                      double dValue) const
{
    // The number is taken in model units and narrowed to float before SetItem judges the index.
    return SetItem(pElement, nIndex, static_cast<float>(dValue));
}
