/*
 * Builds the lists of named properties through which elements are read, set and exported, and
 * keeps one list per runtime class. The helpers at the top edit a list that takes over the
 * properties handed to it, and the two builders fill one with names bound to getters and setters.
 * The cache has an element fill its class's list on the first request and then uses that list for
 * other elements of the class, passing the element along with each call. List order matters: the
 * first property that answers a name wins, and the export follows the same order.
 */
#include "elements/ElementProperty.h"
#include "elements/GLElement.h"
#include "kernel/MessageParam.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/Safeguards.h"

// ---- List operations ----

void AddOrReplaceProperty(CPropertyList& list, CGLElementParamProperty* pProperty)
{
    if (!pProperty)
        return;
    const int i = list.Find(pProperty->GetName());
    if (i < 0)
    {
        list.Append(pProperty);
        return;
    }
    // The new property takes the old one's index, so replacing keeps the list order. The delete
    // has to come first: with the old one at 4, inserting first would push it to 5, and
    // DeleteAt(4) would then remove the newcomer.
    list.DeleteAt(i);
    list.InsertAt(i, pProperty);
}

// Takes over pProperty whatever the result: after true the list holds it, after false it is
// deleted and the caller must not touch it. Unlike AddOrReplaceProperty, this does not look for an
// entry that already has the same name.
bool InsertPropertyAfter(CPropertyList& list, CGLElementParamProperty* pProperty,
                         const std::string& strAfter)
{
    if (!pProperty)
        return false;
    const int i = strAfter.empty() ? -1 : list.Find(strAfter);
    if (i < 0)
    {
        delete pProperty; // not placed: nothing else owns it
        return false;
    }
    // With the anchor at index 2 the property lands at 3; with the anchor last, i + 1 is the end
    // of the list and this appends.
    list.InsertAt(i + 1, pProperty);
    return true;
}

// The caller gives pProperty away for good. If strAfter names nothing in the list, the property is
// deleted on the way and no result tells the caller so.
void PlaceProperty(CPropertyList& list, CGLElementParamProperty* pProperty,
                   const std::string& strAfter)
{
    if (strAfter.empty())
        AddOrReplaceProperty(list, pProperty);
    else
        InsertPropertyAfter(list, pProperty, strAfter);
}

// A name missing from the list reaches DeleteAt as Find's negative index, so DeleteAt has to take
// that as nothing to do.
void RemovePropertyByName(CPropertyList& list, const std::string& strName)
{
    list.DeleteAt(list.Find(strName));
}

// Matches the flat names of BuildCommonProperties. In the grouped set the channels are called R, G
// and B inside a Color2 group, so these three names are not entries of that list.
void RemoveColor2Properties(CPropertyList& list)
{
    RemovePropertyByName(list, "Color2R");
    RemovePropertyByName(list, "Color2G");
    RemovePropertyByName(list, "Color2B");
}

void RemoveColor3Properties(CPropertyList& list)
{
    RemovePropertyByName(list, "Color3R");
    RemovePropertyByName(list, "Color3G");
    RemovePropertyByName(list, "Color3B");
}

// Form, like Power below, is a top-level entry under the same name in both the common and the
// standard set.
void RemoveFormProperty(CPropertyList& list)
{
    RemovePropertyByName(list, "Form");
}

void RemovePowerProperty(CPropertyList& list)
{
    RemovePropertyByName(list, "Power");
}

void RemoveSizeProperties(CPropertyList& list)
{
    RemovePropertyByName(list, "Length");
    RemovePropertyByName(list, "Height");
    RemovePropertyByName(list, "Width");
}

// Returns a usable group in every case, because callers go straight on to GetChildren() on the
// result. That is why a missing anchor parks the group here, where InsertPropertyAfter would
// delete the property. A non-empty strAfter is looked at first, so even "Dimention" then goes
// behind its anchor and not to the front.
CGLElementParamPropertyGroup* AddPropertyGroup(CPropertyList& list, const std::string& strName,
                                               const std::string& strAfter)
{
    auto* pGroup = new CGLElementParamPropertyGroup(strName);
    if (!strAfter.empty())
    {
        const int i = list.Find(strAfter);
        if (i < 0)
            list.Park(pGroup); // out of the list, but the caller may still fill it
        else
            list.InsertAt(i + 1, pGroup);
    }
    else if (strName != "Dimention")
    {
        AddOrReplaceProperty(list, pGroup);
    }
    else
    {
        // "Dimention" always goes first, replacing an earlier one only when that one is first.
        if (!list.IsEmpty() && list.GetAt(0)->GetName() == "Dimention")
            list.DeleteAt(0);
        list.InsertAt(0, pGroup);
    }
    return pGroup;
}

// ---- The common and the standard set ----

// clang-format off
void BuildCommonProperties(CPropertyList& list)
{
    using E = CGLElement;
    // The names are flat, so each carries its own axis or channel. The Remove functions above look
    // for these exact strings; a name changed here has to change there too.
    AddLengthProperty(list, "PositionX", &E::GetPositionX, &E::SetPositionX);
    AddLengthProperty(list, "PositionY", &E::GetPositionY, &E::SetPositionY);
    AddLengthProperty(list, "PositionZ", &E::GetPositionZ, &E::SetPositionZ);
    AddFloatProperty (list, "RotationX", &E::GetRotationX, &E::SetRotationX);
    AddFloatProperty (list, "RotationY", &E::GetRotationY, &E::SetRotationY);
    AddFloatProperty (list, "RotationZ", &E::GetRotationZ, &E::SetRotationZ);
    AddLengthProperty(list, "Length",    &E::GetLength,    &E::SetLength);
    AddLengthProperty(list, "Height",    &E::GetHeight,    &E::SetHeight);
    AddLengthProperty(list, "Width",     &E::GetWidth,     &E::SetWidth);
    AddBoolProperty  (list, "Power",     &E::GetPower,     &E::SetPower);
    AddBoolProperty  (list, "Lock",      &E::GetLock,      &E::SetLock);
    AddBoolProperty  (list, "Visible",   &E::GetVisible,   &E::SetVisible);
    AddFloatProperty (list, "Color1R",   &E::GetColor1R,   &E::SetColor1R);
    AddFloatProperty (list, "Color1G",   &E::GetColor1G,   &E::SetColor1G);
    AddFloatProperty (list, "Color1B",   &E::GetColor1B,   &E::SetColor1B);
    AddFloatProperty (list, "Color2R",   &E::GetColor2R,   &E::SetColor2R);
    AddFloatProperty (list, "Color2G",   &E::GetColor2G,   &E::SetColor2G);
    AddFloatProperty (list, "Color2B",   &E::GetColor2B,   &E::SetColor2B);
    AddFloatProperty (list, "Color3R",   &E::GetColor3R,   &E::SetColor3R);
    AddFloatProperty (list, "Color3G",   &E::GetColor3G,   &E::SetColor3G);
    AddFloatProperty (list, "Color3B",   &E::GetColor3B,   &E::SetColor3B);
    AddIntProperty   (list, "Form",      &E::GetForm,      &E::SetForm);
    AddLayerProperty (list, "Layer",     &E::GetLayer,     &E::SetLayer);
}

void BuildStandardProperties(CPropertyList& list)
{
    using E = CGLElement;
    // Each group is put into the list first and filled afterwards. The reference to its children
    // stays good while the list grows, since the group is a heap object of its own and only its
    // pointer is kept in order. The spelling "Dimention" is the key AddPropertyGroup tests to put
    // this group first.
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Length", &E::GetLength, &E::SetLength);
    AddLengthProperty(dim, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(dim, "Width",  &E::GetWidth,  &E::SetWidth);

    CPropertyList& pos = AddPropertyGroup(list, "Position")->GetChildren();
    AddLengthProperty(pos, "X", &E::GetPositionX, &E::SetPositionX);
    AddLengthProperty(pos, "Y", &E::GetPositionY, &E::SetPositionY);
    AddLengthProperty(pos, "Z", &E::GetPositionZ, &E::SetPositionZ);

    CPropertyList& rot = AddPropertyGroup(list, "Rotate")->GetChildren();
    AddFloatProperty(rot, "X", &E::GetRotationX, &E::SetRotationX);
    AddFloatProperty(rot, "Y", &E::GetRotationY, &E::SetRotationY);
    AddFloatProperty(rot, "Z", &E::GetRotationZ, &E::SetRotationZ);

    CPropertyList& c1 = AddPropertyGroup(list, "Color1")->GetChildren();
    AddFloatProperty(c1, "R", &E::GetColor1R, &E::SetColor1R);
    AddFloatProperty(c1, "G", &E::GetColor1G, &E::SetColor1G);
    AddFloatProperty(c1, "B", &E::GetColor1B, &E::SetColor1B);

    CPropertyList& c2 = AddPropertyGroup(list, "Color2")->GetChildren();
    AddFloatProperty(c2, "R", &E::GetColor2R, &E::SetColor2R);
    AddFloatProperty(c2, "G", &E::GetColor2G, &E::SetColor2G);
    AddFloatProperty(c2, "B", &E::GetColor2B, &E::SetColor2B);

    CPropertyList& c3 = AddPropertyGroup(list, "Color3")->GetChildren();
    AddFloatProperty(c3, "R", &E::GetColor3R, &E::SetColor3R);
    AddFloatProperty(c3, "G", &E::GetColor3G, &E::SetColor3G);
    AddFloatProperty(c3, "B", &E::GetColor3B, &E::SetColor3B);

    AddSpeedProperty  (list, "Speed",   &E::GetSpeed,   &E::SetSpeed);
    AddStringProperty2(list, "BarCode", &E::GetBarCode, &E::SetBarCode);
    AddBoolProperty   (list, "Power",   &E::GetPower,   &E::SetPower);
    AddBoolProperty   (list, "Lock",    &E::GetLock,    &E::SetLock);
    AddBoolProperty   (list, "Visible", &E::GetVisible, &E::SetVisible);
    AddIntProperty    (list, "Form",    &E::GetForm,    &E::SetForm);
    AddLayerProperty  (list, "Layer",   &E::GetLayer,   &E::SetLayer);
    // An int, not the Floor class: GetFloor and SetFloor already count from 1.
    AddIntProperty    (list, "Floor",   &E::GetFloor,   &E::SetFloor);

    CPropertyList& tr = AddPropertyGroup(list, "Translucent")->GetChildren();
    AddBoolProperty (tr, "Enable",     &E::IsTranslucent,  &E::SetTranslucent);
    AddFloatProperty(tr, "AlphaValue", &E::GetAlphaValue, &E::SetAlphaValue);
}

// clang-format on

void CGLElement::AddClassProperties(CPropertyList& list)
{
    // GetClassList runs this for the first element of a class and keeps the result for the others,
    // so what is added may depend on the class but not on the state of that one element.
    BuildCommonProperties(list);
}

// ---- Class lists ----

CClassPropertyCache& CClassPropertyCache::Instance()
{
    // Constructed on the first call, so code that runs during static initialisation can already
    // use it.
    static CClassPropertyCache cache;
    return cache;
}

namespace
{
// Searches nested groups as well, since an array inside a group also answers several names.
// GetClassPropertyValue needs the answer to decide whether it may remember a single property for a
// name.
bool HasArrays(const CPropertyList& list)
{
    for (const CGLElementParamProperty* p : list)
    {
        if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyArray)))
            return true;
        if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyGroup)) &&
            HasArrays(static_cast<const CGLElementParamPropertyGroup*>(p)->GetChildren()))
            return true;
    }
    return false;
}

// The first property of the list, a group's children in its place, that answers strName for the
// element (its value then in param): the one a group's own walk of its children finds.
const CGLElementParamProperty* FirstAnswering(const CPropertyList& list, CGLElement* pElement,
                                              const std::string& strName, CMessageParam& param)
{
    for (const CGLElementParamProperty* p : list)
    {
        if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyGroup)))
        {
            const auto& children =
                static_cast<const CGLElementParamPropertyGroup*>(p)->GetChildren();
            // Passes up the leaf and not its group, so that the caller can remember it and ask it
            // directly the next time.
            if (const CGLElementParamProperty* pChild =
                    FirstAnswering(children, pElement, strName, param))
                return pChild;
        }
        else if (p->GetValueToParam(pElement, strName, param))
            return p;
    }
    return nullptr;
}
} // namespace

// Lists are keyed by class name, so elements of one class share an entry. Each entry sits behind a
// unique_ptr: the references returned here stay valid when later classes are added to the map.
CClassPropertyCache::SClassList& CClassPropertyCache::GetClassList(CGLElement* pElement)
{
    const std::string_view strClass = pElement->GetRuntimeClass()->m_lpszClassName;
    if (auto it = m_Lists.find(strClass); it != m_Lists.end())
        return *it->second;
    // Stored before it is filled, and built only this once, by the first element that asks.
    SClassList& entry =
        *m_Lists.emplace(std::string(strClass), std::make_unique<SClassList>()).first->second;
    // As the entry is already in the map, a request for the same class made while it is being
    // filled finds the unfinished list and does not start a second build. bArrays can only be
    // worked out once the list is complete.
    pElement->AddClassProperties(entry.list);
    entry.bArrays = HasArrays(entry.list);
    return entry;
}

// A null element yields a list without entries, so the loops in SetClassPropertyValue,
// FindPropertyByName and BuildPropertyLines run zero times and need no null check for it. Callers
// must not add to the list they get.
CPropertyList& CClassPropertyCache::GetClassProperties(CGLElement* pElement)
{
    static CPropertyList empty; // for a null element: stays empty
    if (!pElement)
        return empty;
    return GetClassList(pElement).list;
}

// Remembers the last lookup inside param. When one param is used to read "Length" from many
// elements of a class, the first call walks the list and the later ones go straight to the
// property found. A miss is remembered too, as the class and the name that nothing answered. Both
// rest on the list being shared by the class; an element of another class fails the pClass test
// and is looked up afresh.
bool CClassPropertyCache::GetClassPropertyValue(CGLElement* pElement, const std::string& strName,
                                                CMessageParam& param)
{
    if (!pElement)
        return false;
    // A leaf property answers one name only, so one that answers still is the one found; a
    // name none answered is compared as kept.
    CMessageParam::SReadSource& source = param.ReadSource();
    const CRuntimeClass* pClass = pElement->GetRuntimeClass();
    if (source.pClass == pClass)
    {
        if (source.pProperty != nullptr)
        {
            // If the remembered property does not answer, a different name is being asked for, and
            // the full lookup below runs and replaces the memory.
            if (static_cast<const CGLElementParamProperty*>(source.pProperty)
                    ->GetValueToParam(pElement, strName, param))
                return true;
        }
        else if (std::string_view(source.aName, source.nName) == strName)
            return false;
    }
    SClassList& entry = GetClassList(pElement);
    // An array answers many names, so remembering one property would not settle which name it
    // stood for. Such classes walk the list each time and leave source as it was; an entry for
    // another class in it does no harm, since it is tested by class.
    if (entry.bArrays)
    {
        for (CGLElementParamProperty* p : entry.list)
            if (p->GetValueToParam(pElement, strName, param))
                return true;
        return false;
    }
    const CGLElementParamProperty* pFound = FirstAnswering(entry.list, pElement, strName, param);
    // A missed name longer than NAME_SIZE cannot be kept whole. Storing a null class switches the
    // memory off for it; otherwise its cut-off beginning could match a shorter name that does
    // exist and report that as missing.
    source.pClass = pFound != nullptr || strName.size() <= source.NAME_SIZE ? pClass : nullptr;
    source.pProperty = pFound;
    // The minimum keeps the copy within aName even for a name that is too long. After a hit
    // nothing is copied, because the property itself is asked next time.
    source.nName = pFound == nullptr ? std::min(strName.size(), source.NAME_SIZE) : 0;
    std::copy_n(strName.data(), source.nName, source.aName);
    return pFound != nullptr;
}

// Walks the top-level entries without the memory used for reading. A group is asked like any other
// entry and has to pass the name on to its children itself; the walk ends at the first entry that
// accepts the value.
bool CClassPropertyCache::SetClassPropertyValue(CGLElement* pElement, const std::string& strName,
                                                CMessageParam& param)
{
    for (CGLElementParamProperty* p : GetClassProperties(pElement))
        if (p->SetValueFromParam(pElement, strName, param))
            return true;
    return false;
}

// Looks at top-level entries only: a group is found by its own name, and its children are not
// searched. An array is matched by its item names and not by its own. How many items it has
// depends on the element, so the same name can be found for one element and give null for another
// of the same class.
CGLElementParamProperty* CClassPropertyCache::FindPropertyByName(CGLElement* pElement,
                                                                 const std::string& strName)
{
    for (CGLElementParamProperty* p : GetClassProperties(pElement))
    {
        if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyArray)))
        {
            auto* pArray = static_cast<CGLElementParamPropertyArray*>(p);
            const int nCount = pArray->GetCount(pElement);
            for (int i = 0; i < nCount; ++i)
                if (pArray->GetItemName(i) == strName)
                    return p;
        }
        else if (p->GetName() == strName)
        {
            return p;
        }
    }
    return nullptr;
}

CPropertyList& GetClassProperties(CGLElement* pElement)
{
    return CClassPropertyCache::Instance().GetClassProperties(pElement);
}

bool GetClassPropertyValue(CGLElement* pElement, const std::string& strName, CMessageParam& param)
{
    return CClassPropertyCache::Instance().GetClassPropertyValue(pElement, strName, param);
}

bool SetClassPropertyValue(CGLElement* pElement, const std::string& strName, CMessageParam& param)
{
    return CClassPropertyCache::Instance().SetClassPropertyValue(pElement, strName, param);
}

CGLElementParamProperty* FindPropertyByName(CGLElement* pElement, const std::string& strName)
{
    return CClassPropertyCache::Instance().FindPropertyByName(pElement, strName);
}

// ---- Export ----

void BuildPropertyLines(CGLElement* pElement, std::string& strGlobal, std::string& strLocal)
{
    // Cleared before the null test, so a null element leaves two empty strings and not the text of
    // an earlier call.
    strGlobal.clear();
    strLocal.clear();
    if (!pElement)
        return;
    const std::string strName = pElement->GetName();
    strGlobal = strName + ", GLOBAL, Class_name, " + pElement->GetRuntimeClass()->m_lpszClassName;
    // Local pairs are gathered apart so that the LOCAL line exists only when there is at least
    // one. For an element named A whose only local property is Lock, the line is "A, LOCAL, Lock,
    // " and the value's text. The GLOBAL line is written regardless, as it carries the class name.
    std::string strLocalPairs;
    for (CGLElementParamProperty* p : GetClassProperties(pElement))
    {
        const std::string strPair = ", " + p->GetName() + ", " + p->ToString(pElement, -1);
        if (IsGlobalPropertyName(p->GetName()))
            strGlobal += strPair;
        else
            strLocalPairs += strPair;
    }
    if (!strLocalPairs.empty())
        strLocal = strName + ", LOCAL" + strLocalPairs;
}

bool WriteElementProperties(const std::string& strPath, const std::vector<CGLElement*>& elements)
{
    // Binary mode keeps the encoded bytes and the bare "\n" line ends as they are. An existing
    // file is emptied here, before any line is built.
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        return false;
    std::string strText;
    for (CGLElement* pElement : elements)
    {
        std::string strGlobal, strLocal;
        BuildPropertyLines(pElement, strGlobal, strLocal);
        // The text of all elements is collected before encoding, because the choice of encoding
        // holds for the whole file. A null element leaves an empty line here.
        strText += strGlobal + "\n";
        if (!strLocal.empty())
            strText += strLocal + "\n";
    }
    // Code page 932 as the other data files; a name it cannot hold makes the file UTF-8 with a
    // byte-order mark instead, so that nothing is lost.
    const std::string strBytes = EncodeFileText(strText);
    std::fwrite(strBytes.data(), 1, strBytes.size(), pFile);
    std::fclose(pFile);
    return true;
}
