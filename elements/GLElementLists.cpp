// Lists of the element base: attributes, numbered slots, children, order lists, marks and the
// value lists a class exposes.
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"

#include <algorithm>

#include "platform/Safeguards.h"

// Manages what an element holds: children in several lists, two single held objects, numbered
// slots and a map of text attributes. FindChildPlace describes a child's place as a kind and an
// index, and InsertChildAt takes the same pair to put the child back. Slots are numbered from 1
// for callers but stored from index 0; the slot array and the attribute map are created on first
// use. AttachToSlot and CompactSlots keep ELEMENT_FLAG_SLOTS in step with the slot array. The
// calls for marks, order lists and value lists give the base's neutral answers.
void CGLElement::OnChildAdded(CGLElement* /*pChild*/)
{
}

void CGLElement::TakeBackReadPart(CGLElement* /*pPart*/)
{
}

// Answers from the flag, not from the pointer, so code that changes the slot array must also look
// after the flag.
bool CGLElement::IsSlotArrayUsed()
{
    return (m_Flags[0] & ELEMENT_FLAG_SLOTS) != 0;
}

// Read by AttachToSlot: a positive number is the limit, 0 means no limit and a negative number
// allows no slots at all.
int CGLElement::GetSlotCapacity()
{
    return 4;
}

CElementList* CGLElement::GetSlotArray() const
{
    return m_pSlotArray;
}

int CGLElement::TakeChildren(CElementList& /*out*/)
{
    return 0;
}

int CGLElement::FindChildIndex(CGLElement* /*pChild*/, int* /*pIndex*/)
{
    return 0;
}

int CGLElement::TakeChild(CGLElement* /*pChild*/)
{
    return 0;
}

int CGLElement::HoldsChild(CGLElement* /*pChild*/)
{
    return 0;
}

// Puts a child into the place that nKind names, with the numbers that FindChildPlace reports: 0
// and 1 the work lists, 2 and 3 the held objects, 4 the child list, 5 the slot array. Returns 0
// for null, a child already held, an unknown kind or a slot index outside the array. The child's
// parent pointer is left to the caller.
int CGLElement::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    int nHeldKind = -1, nHeldIndex = 0;
    if (pChild == nullptr || FindChildPlace(pChild, &nHeldKind, &nHeldIndex))
        return 0; // already held: a swap back must not hold it twice
    auto insertAt = [pChild, nIndex](CElementList& list)
    {
        // The index is limited to the list, which may have become shorter since the place was
        // noted: with three entries, -1 becomes 0 and 9 becomes 3, the end.
        const auto n = static_cast<std::size_t>(std::clamp<long>(nIndex, 0, list.size()));
        list.insert(list.begin() + static_cast<long>(n), pChild);
    };
    switch (nKind)
    {
    case 0:
    {
        // A placeholder standing where the child stood gives its place back.
        auto it =
            std::find_if(m_WorkList.begin(), m_WorkList.end(),
                         [pChild](CGLElement* p)
                         { return p && p->IsDummy() && p->GetLocalX() == pChild->GetLocalX(); });
        // The placeholder goes before the index is used, so the other entries are back in their
        // old positions: A, placeholder, B becomes A, B, and index 1 then puts the child between
        // them.
        if (it != m_WorkList.end())
            m_WorkList.erase(it);
        insertAt(m_WorkList);
        return 1;
    }
    case 1:
        insertAt(m_WorkList2);
        return 1;
    case 2:
        // The held-object kinds have room for one pointer and no index; whatever was there is
        // overwritten.
        m_pHeldObject1 = pChild;
        return 1;
    case 3:
        m_pHeldObject2 = pChild;
        return 1;
    case 4:
        insertAt(m_ChildList);
        return 1;
    case 5:
        // A slot is overwritten in place, not inserted, since inserting would shift the numbers of
        // the later slots. The index counts from 0 here, so slot number 3 is index 2.
        if (m_pSlotArray && nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_pSlotArray->size())
        {
            (*m_pSlotArray)[static_cast<std::size_t>(nIndex)] = pChild;
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

// Both pointers are written without a test, so neither may be null. -1 stands for no position, as
// 0 would be a real one.
void CGLElement::FindChildOrder(CGLElement* /*pChild*/, int* pListPos, int* pPlacePos)
{
    *pListPos = *pPlacePos = -1;
}

void CGLElement::RestoreChildOrder(CGLElement* /*pChild*/, int /*nListPos*/, int /*nPlacePos*/)
{
}

// Unlike GetConnectionCounts, this needs two valid pointers.
void CGLElement::FindChildPlaceState(CGLElement* /*pChild*/, int* pWord, float* pReal)
{
    *pWord = 0;
    *pReal = 0.0f;
}

void CGLElement::RestoreChildPlaceState(CGLElement* /*pChild*/, int /*nWord*/, float /*fReal*/)
{
}

// Writes the place into whichever pointers are given and turns the kind into the result: a kind of
// 0 or more means found and gives 1, and -1 gives 0.
int CGLElement::AnswerChildPlace(int* pKind, int* pIndex, int nKind, long nIndex)
{
    if (pKind)
        *pKind = nKind;
    if (pIndex)
        *pIndex = static_cast<int>(nIndex);
    return nKind >= 0 ? 1 : 0;
}

// Searches the held objects first, then the work lists, the child list and the slots, and reports
// the first match. A child held in two places is thus known by the earlier one. Both output
// pointers may be null when only the yes or no is wanted.
int CGLElement::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    auto answer = [pKind, pIndex](int nKind, long nIndex)
    { return AnswerChildPlace(pKind, pIndex, nKind, nIndex); };
    if (pChild == nullptr)
        return answer(-1, 0);
    // Comes after the null test: an empty held-object pointer would otherwise match a null child
    // and count as found.
    if (m_pHeldObject1 == pChild)
        return answer(2, 0);
    if (m_pHeldObject2 == pChild)
        return answer(3, 0);
    const std::pair<int, const CElementList*> lists[] = {
        {0, &m_WorkList}, {1, &m_WorkList2}, {4, &m_ChildList}, {5, m_pSlotArray}};
    // The slot array may not exist, hence the pointer test. The index is the distance from the
    // start of the list, so the first entry gives 0.
    for (const auto& [nKind, pList] : lists)
        if (pList)
            if (auto it = std::find(pList->begin(), pList->end(), pChild); it != pList->end())
                return answer(nKind, it - pList->begin());
    return answer(-1, 0);
}

void CGLElement::CollectTexts(std::vector<std::string>& /*texts*/)
{
}

int CGLElement::CountMatching(const std::string& /*strKey*/)
{
    return 0;
}

int CGLElement::CountItems(const std::string& /*strKey*/, const std::string& /*strKey2*/)
{
    return 0;
}

void CGLElement::CopyAttributesTo(const CInsertionOrderedMap<std::string>& /*codes*/)
{
}

void CGLElement::CopyAttributesFrom(CInsertionOrderedMap<std::string>& /*codes*/)
{
}

std::string CGLElement::GetAttributesText()
{
    return {};
}

void CGLElement::SetAttributeText(const std::string& /*strText*/)
{
}

void CGLElement::GetValueList(std::vector<std::string>& list)
{
    list.clear();
}

void CGLElement::GetSetValueList(std::vector<std::string>& list)
{
    list.clear();
}

int CGLElement::GetValue(const std::string& /*strName*/, CMessageParam& /*param*/)
{
    return 0;
}

int CGLElement::SetValue(const std::string& /*strName*/, CMessageParam& /*param*/)
{
    return 0;
}

int CGLElement::IsMarkSet(int /*nIndex*/)
{
    return 0;
}

int CGLElement::SetMark(int /*nIndex*/)
{
    return 0;
}

int CGLElement::ClearMark(int /*nIndex*/)
{
    return 0;
}

bool CGLElement::AreMarksComplete(int /*nFrom*/, int /*nTo*/)
{
    return true;
}

// -1 means that no mark is free, since 0 could be taken for a mark's index.
int CGLElement::FindFreeMark()
{
    return -1;
}

// Hands out the list itself, not a copy, so what a caller changes in it changes the element.
CElementList* CGLElement::GetPositionList()
{
    return &m_WorkList;
}

CElementList* CGLElement::GetPositionList2()
{
    return &m_WorkList2;
}

CElementList* CGLElement::GetInletList()
{
    return nullptr;
}

int CGLElement::GetSlotState()
{
    return m_nSlotState;
}

bool CGLElement::GetAttributeValue(int /*nMode*/, const std::string& /*strKey*/,
                                   std::string& /*strValue*/)
{
    return false;
}

void CGLElement::FillDataMaps(CTextCountMap& /*map1*/, CTextCountMap& /*map2*/, int /*nKind*/)
{
}

void CGLElement::SetOrderIndex(int /*nIndex*/)
{
}

int CGLElement::HasOrderList() const
{
    return 0;
}

int CGLElement::GetOrderIndex() const
{
    return 0;
}

void CGLElement::SetOrderList(const std::vector<std::string>& /*list*/)
{
}

void CGLElement::AppendToOrderList(const std::string& /*strItem*/)
{
}

const std::vector<std::string>* CGLElement::GetOrderList()
{
    return nullptr;
}

void CGLElement::GetCreatedNames(std::vector<std::string>& /*names*/)
{
}

// Creates the map at the first attribute, so an element without any carries just a null pointer. A
// key already present gets the new value.
int CGLElement::SetAttribute(const std::string& strKey, const std::string& strValue)
{
    if (m_pAttributes == nullptr)
        m_pAttributes = new std::map<std::string, std::string>;
    (*m_pAttributes)[strKey] = strValue;
    return 1;
}

// strOut is written only when the key is found; on 0 it keeps what the caller had in it.
int CGLElement::GetAttribute(const std::string& strKey, std::string& strOut)
{
    if (m_pAttributes == nullptr)
        return 0;
    auto it = m_pAttributes->find(strKey);
    if (it == m_pAttributes->end())
        return 0;
    strOut = it->second;
    return 1;
}

// The map stays allocated when its last key goes; DeleteAttributes frees it.
void CGLElement::RemoveAttribute(const std::string& strKey)
{
    if (m_pAttributes)
        m_pAttributes->erase(strKey);
}

void CGLElement::RemoveAttributeKey(const std::string& strKey)
{
    RemoveAttribute(strKey);
}

// Nulling the pointer lets a later SetAttribute start a new map and makes a second call harmless.
void CGLElement::DeleteAttributes()
{
    delete m_pAttributes;
    m_pAttributes = nullptr;
}

// Puts pObject into a slot and makes this element its parent. pSlot carries the wanted number in
// and the number used out; null, 0 or less asks for the first free slot. Returns 0 when the
// capacity is negative, the number lies above the capacity, or no slot is free. With a capacity of
// 0 the number is not limited.
int CGLElement::AttachToSlot(CGLElement* pObject, int* pSlot)
{
    const int nCapacity = GetSlotCapacity();
    if (nCapacity < 1 && nCapacity != 0)
        return 0;
    int nSlot = pSlot ? *pSlot : 0;
    if (nSlot > 0 && nSlot > nCapacity)
        return 0;
    if (m_pSlotArray == nullptr)
        m_pSlotArray = new CElementList;
    CElementList& slots = *m_pSlotArray;
    if (nSlot > 0)
    {
        // Grows the array just as far as needed and fills the gap with null: asking for slot 3 in
        // an empty array gives three entries, the first two free.
        if (static_cast<int>(slots.size()) < nSlot)
            slots.resize(static_cast<size_t>(nSlot), nullptr);
        CGLElement* pOld = slots[static_cast<size_t>(nSlot - 1)];
        if (pOld && pOld != pObject)
        {
            // A displaced object has nowhere else to go: the document deletes it.
            slots[static_cast<size_t>(nSlot - 1)] = nullptr;
            pOld->SetParentDevice(nullptr);
            if (m_pDocument)
                m_pDocument->DeleteObject(pOld);
        }
    }
    else
    {
        // Free slots count from 1, so 0 can mean that none was found. With slots 1 and 3 taken,
        // index 1 is empty and slot 2 is used before the array grows.
        int nFree = 0;
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i] == nullptr)
            {
                nFree = static_cast<int>(i) + 1;
                break;
            }
        if (nFree == 0)
        {
            // Reached when no entry is null, so the count equals the array's size. At a capacity
            // of 4 with four objects the call ends here, and the array is not enlarged.
            if (nCapacity > 0 && CountSlotObjects() >= nCapacity)
                return 0;
            slots.push_back(nullptr);
            nFree = static_cast<int>(slots.size());
        }
        nSlot = nFree;
    }
    slots[static_cast<size_t>(nSlot - 1)] = pObject;
    // The object's own record of its place (a camera's local number) is set by the caller, which
    // gets the place back through pSlot: the base knows no such record.
    if (pObject)
        pObject->SetParentDevice(this);
    if (pSlot)
        *pSlot = nSlot;
    m_Flags[0] |= ELEMENT_FLAG_SLOTS;
    return 1;
}

// Empties the slot and returns what stood in it, null for a free or unknown slot. The object is
// not deleted and keeps its parent pointer, so the caller decides on both.
CGLElement* CGLElement::DetachFromSlot(int nSlot)
{
    if (m_pSlotArray == nullptr || nSlot <= 0 || nSlot > static_cast<int>(m_pSlotArray->size()))
        return nullptr;
    CGLElement* p = (*m_pSlotArray)[static_cast<size_t>(nSlot - 1)];
    (*m_pSlotArray)[static_cast<size_t>(nSlot - 1)] = nullptr;
    CompactSlots();
    return p;
}

// Does not close gaps: while one object is left, each keeps its slot number. Only a wholly empty
// array is freed, and the flag is cleared with it.
void CGLElement::CompactSlots()
{
    if (m_pSlotArray && CountSlotObjects() > 0)
    {
        m_Flags[0] |= ELEMENT_FLAG_SLOTS;
        return;
    }
    delete m_pSlotArray;
    m_pSlotArray = nullptr;
    m_Flags[0] &= ~ELEMENT_FLAG_SLOTS;
}

int CGLElement::CountSlotObjects()
{
    if (m_pSlotArray == nullptr)
        return 0;
    int n = 0;
    for (CGLElement* p : *m_pSlotArray)
        if (p)
            ++n;
    return n;
}

// Number 0 asks for the first occupied slot, other numbers for exactly that slot. With slot 1 free
// and slot 2 taken, 0 gives the object in slot 2 while 1 gives null.
CGLElement* CGLElement::GetSlotObject(int nSlot)
{
    if (m_pSlotArray == nullptr)
        return nullptr;
    if (nSlot == 0)
    {
        for (CGLElement* p : *m_pSlotArray)
            if (p)
                return p;
        return nullptr;
    }
    if (nSlot < 1 || nSlot > static_cast<int>(m_pSlotArray->size()))
        return nullptr;
    return (*m_pSlotArray)[static_cast<size_t>(nSlot - 1)];
}

// The element takes over pArray and frees the array it had, but not the objects named in it.
// Passing the present array again must not free it, hence the test. ELEMENT_FLAG_SLOTS is not
// changed here.
void CGLElement::SetSlotArray(CElementList* pArray)
{
    if (pArray != m_pSlotArray)
        delete m_pSlotArray;
    m_pSlotArray = pArray;
}
