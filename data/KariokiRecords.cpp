/*
 * Places loads on a rectangular station area and keeps the tables of job requests and outstanding
 * returns that go with such stations. PlaceLoad first looks for a placeholder box that the load
 * may use, then tries the current line, a new line and at last a new layer; the free sizes,
 * cursors and maxima in m_State carry over from one load to the next. SetArea has to come first,
 * as it sets the sizes and the starting corner. The two tables are maps of counted or masked
 * entries, partly nested two deep; they own their entries, and their editing methods raise
 * m_nChanges when they alter something.
 */
#include "data/KariokiRecords.h"

#include "elements/CachedCast.h"
#include "elements/DummyBox.h"
#include "platform/Archive.h"

#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CKariokiArrange, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CJobRequestTypeInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CKariokiJobRequestTable, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CKariokiOriconReturnTable, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterKariokiRecordClasses(CRuntimeRegistry& reg)
{
    reg.Add<CKariokiArrange>();
    reg.Add<CJobRequestTypeInfo>();
    reg.Add<CKariokiJobRequestTable>();
    reg.Add<CKariokiOriconReturnTable>();
}

namespace
{
CDummyBox* AsPlaceholder(CGLElement* p)
{
    // Gives null for an element of another class, which callers use as the test for a placeholder.
    return CachedCast<CDummyBox>(p); // asked for every slot at each load placed
}

bool IsUnknownCode(const std::string& strCode)
{
    return strCode.empty() || strCode == "UNKNOWN";
}

// A held load waits on the station for its job; placeholder boxes always are.
bool IsHeld(CGLElement* pLoad)
{
    return AsPlaceholder(pLoad) != nullptr || pLoad->GetLinkWord() != 0;
}

bool IsAtLeastAsLarge(CGLElement* pSlot, CGLElement* pLoad)
{
    return pSlot->GetLength() >= pLoad->GetLength() && pSlot->GetWidth() >= pLoad->GetWidth() &&
           pSlot->GetHeight() >= pLoad->GetHeight();
}

template <class T> T* FindAs(const CMapStringToOb& map, const std::string& strKey)
{
    // A missing key, a null value and an object of another class all give null, so callers need
    // only one test.
    CObject* const* pp = map.Find(strKey);
    return pp != nullptr && *pp != nullptr && (*pp)->IsKindOf(RUNTIME_CLASS(T))
               ? static_cast<T*>(*pp)
               : nullptr;
}

// Refuses a loaded map whose values are not request entries (nDepth 1) or maps of them (2).
void CheckEntryMap(const CMapStringToOb& map, int nDepth, const char* pszRecord)
{
    for (const auto& [strKey, pObject] : map)
    {
        // At depth 2 the values must be maps, and the call below checks their entries at depth 1.
        // IsAllReturned and FindOwnerKey cast without checking and rely on this test having passed
        // after a load.
        const bool bOk = pObject != nullptr &&
                         (nDepth == 1 ? pObject->IsKindOf(RUNTIME_CLASS(CJobRequestTypeInfo))
                                      : pObject->IsKindOf(RUNTIME_CLASS(CMapStringToOb)));
        if (!bOk)
            throw CArchiveException(CArchiveException::badClass,
                                    std::string("an entry of a ") + pszRecord +
                                        " record is of another class.");
        if (nDepth > 1)
            CheckEntryMap(*static_cast<const CMapStringToOb*>(pObject), nDepth - 1, pszRecord);
    }
}

void RemoveAndDelete(CMapStringToOb& map, const std::string& strKey)
{
    if (CObject* const* pp = map.Find(strKey))
    {
        // The pointer is copied out first, because pp points into the map and is no longer valid
        // once the key is removed.
        CObject* pObject = *pp;
        map.RemoveKey(strKey);
        DeleteObjectTree(pObject);
    }
}
} // namespace

// ---- Arrangement --------------------------------------------------------------------------------

void CKariokiArrange::ResetPlacement()
{
    m_pOwner = nullptr;
    m_pLoadList = nullptr;
    m_State.m_bFull = 0;
    m_bHeightLimit = 0;
    m_nVersion = 1;
}

void CKariokiArrange::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CKariokiArrange"); // never looked at
    // The order is the stored layout: height comes before width, and Z before Y. The sizes, gaps,
    // margins and kind of the area are not written here.
    for (float* pf : {&m_State.m_fRestLength, &m_State.m_fRestHeight, &m_State.m_fRestWidth,
                      &m_State.m_fCursorX, &m_State.m_fCursorZ, &m_State.m_fCursorY,
                      &m_State.m_fLayerHeight, &m_State.m_fLineWidth, &m_State.m_fLineLength})
        ar.Field(*pf);
    ar.Field(m_State.m_bFull);
}

void CKariokiArrange::SetArea(CGLElement* pOwner, CElementList* pLoadList, float fLength,
                              float fWidth, float fHeight, float fGapX, float fGapLayer,
                              float fGapY, int nKind, float fMarginX, float fMarginY,
                              int bHeightLimit)
{
    m_pOwner = pOwner;
    m_pLoadList = pLoadList;
    m_bHasList = pLoadList != nullptr ? 1 : 0;
    m_fLength = fLength;
    m_fWidth = fWidth;
    m_fHeight = fHeight;
    m_fGapX = fGapX;
    m_fGapLayer = fGapLayer;
    m_fGapY = fGapY;
    // Clamped before ResetCursor picks the starting corner from it; a kind of 9 is treated as 7.
    m_nKind = std::clamp(nKind, 0, 7);
    m_fMarginX = fMarginX;
    m_fMarginY = fMarginY;
    m_bHeightLimit = bHeightLimit;
    m_State = CState();
    // The margin comes off once, on the side where the cursor starts: a length of 100 with a
    // margin of 5 leaves 95 free.
    m_State.m_fRestLength = fLength - fMarginX;
    m_State.m_fRestWidth = fWidth - fMarginY;
    m_State.m_fRestHeight = fHeight;
    ResetCursor();
}

// The eight kinds go round the four corners, two to a corner: one runs its lines along the length,
// the other along the width. Kinds 0 and 1 share the corner at low X and low Y, 2 and 3 low X and
// high Y, 4 and 5 high X and high Y, 6 and 7 high X and low Y.
bool CKariokiArrange::LinesAlongLength() const
{
    return m_nKind == 0 || m_nKind == 3 || m_nKind == 4 || m_nKind == 7;
}

// Sets X and Y but not Z, so it serves both for an empty area and for the start of a higher layer.
// NextLine works out the same corner and must agree with it.
void CKariokiArrange::ResetCursor()
{
    m_State.m_fCursorX = m_nKind <= 3 ? m_fMarginX : m_fLength - m_fMarginX;
    m_State.m_fCursorY = m_nKind <= 1 || m_nKind >= 6 ? m_fMarginY : m_fWidth - m_fMarginY;
}

void CKariokiArrange::ResetFree()
{
    m_State.m_fRestLength = m_fLength - m_fMarginX;
    m_State.m_fRestWidth = m_fWidth - m_fMarginY;
}

void CKariokiArrange::ResetToOrigin()
{
    m_State.m_fCursorX = m_State.m_fCursorY = m_State.m_fCursorZ = 0.0f;
    m_State.m_fRestHeight = m_fHeight;
}

bool CKariokiArrange::FitsAlong(float fLength, float fWidth) const
{
    // The gap counts for the last load of a line too, and the comparison is strict. With 95 free
    // and a gap of 2, a load of 45 fits and leaves 48; a second one needs 47, fits as well and
    // leaves 1.
    return LinesAlongLength() ? fLength + m_fGapX < m_State.m_fRestLength
                              : fWidth + m_fGapY < m_State.m_fRestWidth;
}

bool CKariokiArrange::FitsAcross(float fLength, float fWidth) const
{
    // Tests the axis on which lines follow one another, so it is meaningful after NextLine has
    // taken the finished line off the free size.
    return LinesAlongLength() ? fWidth + m_fGapY < m_State.m_fRestWidth
                              : fLength + m_fGapX < m_State.m_fRestLength;
}

bool CKariokiArrange::HasRoomForLine(float fLength, float fWidth) const
{
    // Looks ahead while the current line is still part of the free size, which is why the line's
    // extent is subtracted here and not in FitsAcross.
    return LinesAlongLength() ? m_State.m_fRestWidth - m_State.m_fLineWidth >= fWidth + m_fGapY
                              : m_State.m_fRestLength - m_State.m_fLineLength >= fLength + m_fGapX;
}

void CKariokiArrange::AdvanceAlong(float fLength, float fWidth)
{
    if (LinesAlongLength())
    {
        // Cursor and free size must move by the same amount, or later loads would be tested
        // against room that the cursor has already passed.
        m_State.m_fCursorX += SignX() * (fLength + m_fGapX);
        m_State.m_fRestLength -= fLength + m_fGapX;
    }
    else
    {
        m_State.m_fCursorY += SignY() * (fWidth + m_fGapY);
        m_State.m_fRestWidth -= fWidth + m_fGapY;
    }
}

void CKariokiArrange::NextLine()
{
    const float fStartX = m_nKind <= 3 ? m_fMarginX : m_fLength - m_fMarginX;
    const float fStartY = m_nKind <= 1 || m_nKind >= 6 ? m_fMarginY : m_fWidth - m_fMarginY;
    if (LinesAlongLength())
    {
        // The step is the widest load noted plus the gap: with a width of 40 and a gap of 2 the
        // cursor moves by 42 and 98 free become 56. The maximum across the line is not cleared
        // here, so later lines step by at least as much.
        const float fStep = m_State.m_fLineWidth + m_fGapY;
        m_State.m_fCursorY += SignY() * fStep;
        m_State.m_fRestWidth -= fStep;
        m_State.m_fCursorX = fStartX;
        m_State.m_fRestLength = m_fLength - m_fMarginX;
        m_State.m_fLineLength = 0.0f;
    }
    else
    {
        const float fStep = m_State.m_fLineLength + m_fGapX;
        m_State.m_fCursorX += SignX() * fStep;
        m_State.m_fRestLength -= fStep;
        m_State.m_fCursorY = fStartY;
        m_State.m_fRestWidth = m_fWidth - m_fMarginY;
        m_State.m_fLineWidth = 0.0f;
    }
}

void CKariokiArrange::Place(CGLElement* pLoad, float fLength, float fWidth) const
{
    // The cursor marks the load's edge, counted from a corner of the area, while positions are
    // centres counted from the middle of the area. With an area length of 100, the cursor at 5,
    // SignX() at 1 and a load of 20, X becomes 10 + 5 - 50 = -35.
    pLoad->SetPositionX(fLength * SignX() * 0.5f + m_State.m_fCursorX - m_fLength * 0.5f);
    pLoad->SetPositionY(fWidth * SignY() * 0.5f + m_State.m_fCursorY - m_fWidth * 0.5f);
    pLoad->SetPositionZ(m_State.m_fCursorZ);
}

void CKariokiArrange::UpdateMaxima(float fLength, float fWidth, float fHeight)
{
    m_State.m_fLineLength = std::max(m_State.m_fLineLength, fLength);
    m_State.m_fLineWidth = std::max(m_State.m_fLineWidth, fWidth);
    m_State.m_fLayerHeight = std::max(m_State.m_fLayerHeight, fHeight);
}

void CKariokiArrange::AddToArea(CGLElement* pLoad, CDummyBox* pPlaceholder)
{
    pLoad->SetParentDevice(m_pOwner);
    pLoad->SetPlacedDevice(0);
    if (m_pLoadList == nullptr)
        return;
    // The station keeps its own count of open slots; a slot of non-zero kind taken here is
    // counted off there by the station class CGLKarioki.
    const auto it = std::find(m_pLoadList->begin(), m_pLoadList->end(), pPlaceholder);
    // The load takes over the list position of the placeholder, so the order of the others is
    // kept. The null test matters: without it, a null entry in the list could be overwritten when
    // no placeholder was given.
    if (pPlaceholder != nullptr && it != m_pLoadList->end())
        *it = pLoad;
    else
        m_pLoadList->push_back(pLoad);
}

void CKariokiArrange::TakePlaceOf(CGLElement* pLoad, CDummyBox* pPlaceholder)
{
    // The list entry has to be replaced before the placeholder is deleted, or the list would hold
    // a pointer to a freed box.
    AddToArea(pLoad, pPlaceholder);
    delete pPlaceholder;
}

// Looks for a placeholder with a non-zero GetCount() that suits the load, and copies its position
// to the load. The first match in list order wins, even if a later slot would be a closer fit.
bool CKariokiArrange::MatchReservation(CGLElement* pLoad)
{
    if (m_pLoadList == nullptr)
        return false;
    const std::string strCode = pLoad->GetBarCode();
    for (CGLElement* p : *m_pLoadList)
    {
        CDummyBox* pSlot = AsPlaceholder(p);
        if (pSlot == nullptr || p == pLoad || pSlot->GetCount() == 0)
            continue;
        const std::string strSlotCode = pSlot->GetBarCode();
        // A slot without a known code accepts any load. A load without a known code needs such a
        // slot, unless it is held: then every code will do.
        const bool bCodeMatches = IsUnknownCode(strSlotCode) || strSlotCode == strCode ||
                                  (IsUnknownCode(strCode) && IsHeld(pLoad));
        if (!bCodeMatches || !IsAtLeastAsLarge(pSlot, pLoad))
            continue;
        pLoad->CopyPositionFrom(pSlot);
        // A held load, which includes every placeholder box, gets just the position and leaves the
        // slot in the list. Any other load replaces the slot, which is deleted; the loop must end
        // here because the list has changed.
        if (!IsHeld(pLoad))
            TakePlaceOf(pLoad, pSlot);
        return true;
    }
    return false;
}

// Unlike MatchReservation, this goes by slot kind and size and ignores bar codes.
bool CKariokiArrange::MatchOpenSlot(CGLElement* pLoad)
{
    if (m_pLoadList == nullptr)
        return false;
    const CDummyBox* pLoadBox = AsPlaceholder(pLoad);
    for (CGLElement* p : *m_pLoadList)
    {
        CDummyBox* pSlot = AsPlaceholder(p);
        if (pSlot == nullptr || p == pLoad || pSlot->GetKind() == 0 ||
            !IsAtLeastAsLarge(pSlot, pLoad))
            continue;
        pLoad->CopyPositionFrom(pSlot);
        // A probe learns the position and changes nothing in the list.
        if (pLoadBox != nullptr && pLoadBox->GetCount2() != 0)
            return true;
        if (pLoadBox != nullptr && pLoadBox->GetCount() != 0)
        {
            // The placeholder keeps the slot it took over, to give it back when it leaves.
            AddToArea(pLoad, pSlot);
            static_cast<CDummyBox*>(pLoad)->SetTakenSlot(pSlot);
        }
        else
            TakePlaceOf(pLoad, pSlot);
        return true;
    }
    return false;
}

// Returns 1 when the load has a position and 0 for a null load or one stopped by the height limit.
// fHeight is the height used for the layers and may differ from the load's own GetHeight().
int CKariokiArrange::PlaceLoad(CGLElement* pLoad, float fHeight)
{
    if (pLoad == nullptr)
        return 0;
    const CDummyBox* pBox = AsPlaceholder(pLoad);
    const bool bProbe = pBox != nullptr && pBox->GetCount2() != 0; // placed, takes no room
    // Placeholders that are not probes skip the reservations, so one reservation does not use up
    // another.
    if ((pBox == nullptr || bProbe) && MatchReservation(pLoad))
        return 1;
    if (MatchOpenSlot(pLoad))
        return 1;
    const float fLength = pLoad->GetLength();
    const float fWidth = pLoad->GetWidth();
    // The first load on an empty area starts at the corner with fresh maxima. Without a load list
    // this is done for every load.
    if (m_pLoadList == nullptr || m_pLoadList->empty())
    {
        ResetFree();
        ResetCursor();
        m_State.m_fLineLength = m_State.m_fLineWidth = m_State.m_fLayerHeight = 0.0f;
    }
    const auto put = [&]
    {
        // Runs after Place, since moving the cursor first would shift the load by its own size.
        AdvanceAlong(fLength, fWidth);
        UpdateMaxima(fLength, fWidth, fHeight);
        AddToArea(pLoad, nullptr);
    };
    if (FitsAlong(fLength, fWidth))
    {
        Place(pLoad, fLength, fWidth);
        if (bProbe)
            return 1;
        put();
        // Asks whether a second load of the same size would still fit, in this line or in a
        // further one; put() has already updated the sizes this relies on.
        if (pBox != nullptr || FitsAlong(fLength, fWidth) || HasRoomForLine(fLength, fWidth))
            return 1;
        // Full means that no further layer for such a load would fit. With 100 free, a layer of
        // 60, a height of 50 and no gap, 40 is less than 50 and the flag is set; the present load
        // still counts as placed.
        if (m_State.m_fRestHeight - m_State.m_fLayerHeight < fHeight + m_fGapLayer)
            m_State.m_bFull = 1;
        return 1;
    }
    // Saved before NextLine changes the cursors, so that a probe can be undone.
    const CState before = m_State;
    NextLine();
    if (FitsAcross(fLength, fWidth))
    {
        Place(pLoad, fLength, fWidth);
        if (bProbe)
        {
            // Cursors and free sizes come back; the maxima stay as the new line left them.
            const CState after = m_State;
            m_State = before;
            m_State.m_fLineLength = after.m_fLineLength;
            m_State.m_fLineWidth = after.m_fLineWidth;
        }
        else
            put();
        return 1;
    }
    ResetCursor();
    ResetFree();
    // The new layer starts above the highest load noted: with a layer height of 60 and a gap of 5,
    // Z rises by 65 and 200 free become 135.
    const float fStep = m_fGapLayer + m_State.m_fLayerHeight;
    m_State.m_fCursorZ += fStep;
    m_State.m_fRestHeight -= fStep;
    // Compared after the step, so the free height is that above the new layer. Without a height
    // limit the layer is used however little is left.
    if (fHeight > m_State.m_fRestHeight && m_bHeightLimit != 0)
        return 0;
    Place(pLoad, fLength, fWidth);
    // A probe takes no room: free sizes, free height and maxima come back with the cursors.
    if (bProbe)
        m_State = before;
    else
        put();
    return 1;
}

// A load with a matching reservation is not too high, whatever the free height. This is more than
// a question: a load that is not held already takes its slot inside MatchReservation.
bool CKariokiArrange::IsTooHigh(CGLElement* pLoad)
{
    if (pLoad == nullptr || MatchReservation(pLoad))
        return false;
    return m_bHeightLimit != 0 && pLoad->GetHeight() > m_State.m_fRestHeight;
}

bool CKariokiArrange::WouldPlace(CGLElement* pProbe) const
{
    // The trial copy protects the cursors and sizes, but it points at the same load list. pProbe
    // must therefore be a placeholder with a non-zero GetCount2(), which leaves that list alone,
    // and must not be null. It comes back with the position found.
    CKariokiArrange trial = *this;
    return !trial.IsTooHigh(pProbe) && trial.PlaceLoad(pProbe, pProbe->GetStackHeight()) != 0;
}

// ---- Request tables -----------------------------------------------------------------------------

void CJobRequestTypeInfo::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CJobRequestTypeInfo"); // never looked at
    ar.Field(m_nMask);
    ar.Field(m_nCount);
}

void CKariokiJobRequestTable::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CKariokiJobRequestTable"); // never looked at
    // Clear also raises m_nChanges, so a load counts as a change.
    if (ar.IsLoading())
        Clear();
    SerializeOwnedMap(ar, m_TypeMap);
    SerializeOwnedMap(ar, m_PairMap);
    if (ar.IsLoading())
    {
        CheckEntryMap(m_TypeMap, 1, "CKariokiJobRequestTable");
        CheckEntryMap(m_PairMap, 2, "CKariokiJobRequestTable");
    }
}

void CKariokiJobRequestTable::Clear()
{
    ++m_nChanges;
    DeleteMapObjectTrees(m_TypeMap);
    DeleteMapObjectTrees(m_PairMap);
}

void CKariokiJobRequestTable::AddJobRequestType(const std::string& strName, int nBits)
{
    if (auto* pEntry = FindAs<CJobRequestTypeInfo>(m_TypeMap, strName))
    {
        // Bits are added to those held: mask 1 with bits 4 gives 5. A repeated call with 4 changes
        // nothing and does not count as a change.
        if ((pEntry->m_nMask & nBits) == 0)
        {
            pEntry->m_nMask |= nBits;
            ++m_nChanges;
        }
        return;
    }
    auto* pEntry = new CJobRequestTypeInfo;
    pEntry->m_nMask = nBits;
    m_TypeMap.SetAt(strName, pEntry);
    ++m_nChanges;
}

int CKariokiJobRequestTable::RemoveJobRequestType(const std::string& strName, int nBits)
{
    auto* pEntry = FindAs<CJobRequestTypeInfo>(m_TypeMap, strName);
    if (pEntry == nullptr)
        return 0;
    if ((pEntry->m_nMask & nBits) != 0)
        ++m_nChanges;
    // The entry stays, even with a mask of 0; RemoveName takes the name itself out. The result 1
    // says that the name is known, not that a bit was cleared.
    pEntry->m_nMask &= ~nBits;
    return 1;
}

bool CKariokiJobRequestTable::HasJobRequestType(const std::string& strName, int nBits) const
{
    const auto* pEntry = FindAs<CJobRequestTypeInfo>(m_TypeMap, strName);
    return pEntry != nullptr && (pEntry->m_nMask & nBits) != 0;
}

int CKariokiJobRequestTable::RemoveName(const std::string& strName)
{
    if (m_TypeMap.Find(strName) == nullptr)
        return 0;
    RemoveAndDelete(m_TypeMap, strName);
    ++m_nChanges;
    return 1;
}

int CKariokiJobRequestTable::AddPairType(const std::string& strFirst, const std::string& strSecond,
                                         int nBits, int nCount)
{
    // The outer key is the second name and the inner key the first, so that RemoveGroup can drop
    // everything under one second name at once.
    auto* pGroup = FindAs<CMapStringToOb>(m_PairMap, strSecond);
    if (pGroup == nullptr)
    {
        pGroup = new CMapStringToOb;
        m_PairMap.SetAt(strSecond, pGroup);
    }
    if (auto* pEntry = FindAs<CJobRequestTypeInfo>(*pGroup, strFirst))
    {
        // One shared bit is enough to refuse: with mask 5, bits 4 give 0, while bits 2 give mask 7
        // and the result 1. nCount is used for a new entry and ignored for an existing one.
        if ((pEntry->m_nMask & nBits) != 0)
            return 0;
        pEntry->m_nMask |= nBits;
        ++m_nChanges;
        return 1;
    }
    auto* pEntry = new CJobRequestTypeInfo;
    pEntry->m_nMask = nBits;
    pEntry->m_nCount = nCount;
    pGroup->SetAt(strFirst, pEntry);
    ++m_nChanges;
    return 1;
}

bool CKariokiJobRequestTable::HasPairType(const std::string& strFirst, const std::string& strSecond,
                                          int nBits) const
{
    const auto* pGroup = FindAs<CMapStringToOb>(m_PairMap, strSecond);
    const auto* pEntry =
        pGroup != nullptr ? FindAs<CJobRequestTypeInfo>(*pGroup, strFirst) : nullptr;
    return pEntry != nullptr && (pEntry->m_nMask & nBits) != 0;
}

int CKariokiJobRequestTable::RemovePair(const std::string& strFirst, const std::string& strSecond)
{
    auto* pGroup = FindAs<CMapStringToOb>(m_PairMap, strSecond);
    if (pGroup == nullptr || pGroup->Find(strFirst) == nullptr)
        return 0;
    // The group stays in the outer map even when its last pair is gone.
    RemoveAndDelete(*pGroup, strFirst);
    ++m_nChanges;
    return 1;
}

int CKariokiJobRequestTable::RemoveGroup(const std::string& strSecond)
{
    if (m_PairMap.Find(strSecond) == nullptr)
        return 0;
    RemoveAndDelete(m_PairMap, strSecond);
    ++m_nChanges;
    return 1;
}

// ---- Return table -------------------------------------------------------------------------------

void CKariokiOriconReturnTable::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CKariokiOriconReturnTable"); // never looked at
    if (ar.IsLoading())
    {
        Clear();
        ++m_nChanges;
    }
    SerializeOwnedMap(ar, m_ReturnMap);
    if (ar.IsLoading())
        CheckEntryMap(m_ReturnMap, 2, "CKariokiOriconReturnTable");
}

void CKariokiOriconReturnTable::Clear()
{
    DeleteMapObjectTrees(m_ReturnMap);
    ++m_nChanges;
}

void CKariokiOriconReturnTable::AddReturn(const std::string& strOwner, const std::string& strChild,
                                          int nCount)
{
    auto* pChildren = FindAs<CMapStringToOb>(m_ReturnMap, strOwner);
    if (pChildren == nullptr)
    {
        pChildren = new CMapStringToOb;
        m_ReturnMap.SetAt(strOwner, pChildren);
    }
    auto* pEntry = FindAs<CJobRequestTypeInfo>(*pChildren, strChild);
    if (pEntry == nullptr)
    {
        pEntry = new CJobRequestTypeInfo;
        pChildren->SetAt(strChild, pEntry);
    }
    // A mask of 0 means that returns are still due, so adding to a child that was complete opens
    // it again.
    pEntry->m_nMask = 0;
    pEntry->m_nCount += nCount;
    ++m_nChanges;
}

void CKariokiOriconReturnTable::SubtractReturn(const std::string& strOwner,
                                               const std::string& strChild, int nCount)
{
    const auto* pChildren = FindAs<CMapStringToOb>(m_ReturnMap, strOwner);
    auto* pEntry =
        pChildren != nullptr ? FindAs<CJobRequestTypeInfo>(*pChildren, strChild) : nullptr;
    if (pEntry == nullptr)
        return;
    // Example: from a count of 5, subtracting 3 leaves 2; subtracting 4 more gives -2, which is
    // stored as 0 with the mask set to 1. The entry is kept, so the child still counts as known
    // and returned.
    pEntry->m_nCount -= nCount;
    if (pEntry->m_nCount <= 0)
    {
        pEntry->m_nCount = 0;
        pEntry->m_nMask = 1;
    }
    ++m_nChanges;
}

void CKariokiOriconReturnTable::RemoveOwner(const std::string& strOwner)
{
    RemoveAndDelete(m_ReturnMap, strOwner);
    ++m_nChanges;
}

int CKariokiOriconReturnTable::IsAllReturned(const std::string& strOwner) const
{
    const auto* pChildren = FindAs<CMapStringToOb>(m_ReturnMap, strOwner);
    // An unknown owner gives 0, so "nothing recorded" is not mistaken for "all returned".
    if (pChildren == nullptr)
        return 0;
    for (const auto& [strChild, pObject] : *pChildren)
        if (static_cast<const CJobRequestTypeInfo*>(pObject)->m_nMask == 0)
            return 0;
    return 1;
}

std::string CKariokiOriconReturnTable::FindOwnerKey(const std::string& strChild) const
{
    // The first owner in map order is given when several have the child, and children that are
    // already returned count too. Without a match the result is an empty text.
    for (const auto& [strOwner, pObject] : m_ReturnMap)
        if (static_cast<const CMapStringToOb*>(pObject)->Find(strChild) != nullptr)
            return strOwner;
    return {};
}
