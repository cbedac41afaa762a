/*
 * Keeps the planned and done piece counts of a slip, one pair per item. AddCount builds up the
 * plan; AddLoad turns an arriving load into an item key and a piece count for CountDone, which
 * books them and then asks IsComplete about the whole slip. The pairs are reached through
 * FindPair, so a malformed entry is passed over.
 */
#include "control/Denpyou.h"

#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CDenpyou, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterSlipClasses(CRuntimeRegistry& reg)
{
    reg.Add<CDenpyou>();
}

namespace
{
// The [planned, done] pair of an item, or null when the item is absent or its pair is short.
CWordArray* FindPair(const CMapStringToOb& items, const std::string& strItem)
{
    CObject* const* pp = items.Find(strItem);
    if (pp == nullptr || *pp == nullptr || !(*pp)->IsKindOf(RUNTIME_CLASS(CWordArray)))
        return nullptr;
    auto* pPair = static_cast<CWordArray*>(*pp);
    return pPair->m_aValues.size() >= 2 ? pPair : nullptr;
}
} // namespace

CDenpyou::~CDenpyou()
{
    DeleteMapObjectTrees(m_Items);
}

void CDenpyou::Serialize(CArchive& ar)
{
    // The leading version word is skipped: one layout whatever it says.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CDenpyou");
    ar.Field(m_strKey);
    ar.Field(m_bChanged);
    // The map owns its arrays, so the old ones are deleted before the loaded ones take their
    // place.
    if (ar.IsLoading())
        DeleteMapObjectTrees(m_Items);
    SerializeOwnedMap(ar, m_Items);
}

void CDenpyou::AddCount(const std::string& strItem, int nCount)
{
    if (m_Items.Find(strItem) == nullptr)
    {
        auto* pPair = new CWordArray;
        // Counts are stored as 16-bit words, so a total has to stay within 65535.
        pPair->m_aValues = {static_cast<std::uint16_t>(nCount), 0};
        m_Items.SetAt(strItem, pPair);
    }
    else if (CWordArray* pPair = FindPair(m_Items, strItem))
        pPair->m_aValues[0] = static_cast<std::uint16_t>(pPair->m_aValues[0] + nCount);
    m_bChanged = 1;
}

// bComplete is only ever set to true, so the caller must clear it first. With 10 planned and 7
// done, 3 more set it; 5 more show the message, store 12 and leave it alone.
bool CDenpyou::CountDone(const std::string& strItem, int nCount, bool& bComplete)
{
    if (m_Items.Find(strItem) == nullptr)
    {
        ShowMessageBox(qtext::Format(LoadResourceString(436).c_str(), strItem.c_str()));
        return false;
    }
    CWordArray* pPair = FindPair(m_Items, strItem);
    if (pPair == nullptr)
        return false;
    const int nPlanned = pPair->m_aValues[0];
    const int nDone = pPair->m_aValues[1] + nCount;
    if (nDone > nPlanned)
        ShowMessageBox(437);
    else if (nDone == nPlanned)
        bComplete = true;
    // Stored before IsComplete runs, because that reads the done counts back from the map.
    pPair->m_aValues[1] = static_cast<std::uint16_t>(nDone);
    return nDone >= nPlanned && IsComplete(1);
}

bool CDenpyou::AddLoad(CGLElement* pLoad, bool& bComplete)
{
    // A carton's item code is its group text, the key a part source builds its slips with.
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
        return CountDone(pCarton->GetLoadText2(), pCarton->CountPieces(), bComplete);
    if (pLoad == nullptr || !pLoad->IsKindOf(RUNTIME_CLASS(CGLPallet)))
        return false;
    return CountDone(pLoad->GetShiwakeCode(), pLoad->CountPieces(), bComplete);
}

// A slip without items is complete, and an index other than 0 or 1 also answers true.
bool CDenpyou::IsComplete(int nIndex) const
{
    for (const auto& [strItem, pObject] : m_Items)
        if (const CWordArray* pPair = FindPair(m_Items, strItem))
            if (nIndex >= 0 && nIndex < 2 &&
                pPair->m_aValues[static_cast<std::size_t>(nIndex)] < pPair->m_aValues[0])
                return false;
    return true;
}
