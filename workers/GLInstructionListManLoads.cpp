// What the worker does with the loads it carries: finding and taking them, the sums over them,
// the values a load receives when it is taken, and the text and list answers.
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLKarioki.h"
#include "elements/BASEWork.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/Safeguards.h"

// Moves loads out of the worker's hand, its second hand and its two work lists, and asks the loads
// themselves for counts, keys and texts. Searches look in the hand before the lists, while the
// sums add up the first list and then the held load. The pick-up setters only store slot texts and
// raise mask bits; ApplyLoadTakingSettings later spends those bits on the next load taken. The
// child methods work as a pair: FindChildByBarCode yields a position and kind, and DetachChild
// uses them to take that child from the same container.
CGLElement* CGLInstructionListMan::TakeCurrentWork()
{
    if (CGLElement* pHeld = m_pHeldObject1)
    {
        // The pointer was copied in the condition, so it can still be returned after the hand has
        // been released.
        ReleaseHeldLoad();
        return pHeld;
    }
    // The second list gives a load only when the first is empty, and a load always leaves from the
    // front.
    for (CElementList* pList : {&GetWorkList(), &GetWorkList2()})
        if (!pList->empty())
        {
            CGLElement* pLoad = pList->front();
            pList->erase(pList->begin());
            pLoad->SetParentLink(nullptr);
            return pLoad;
        }
    return nullptr;
}

namespace
{
// Kinds other than 1 and 2 fall back to the bar code, so the kind 0 passed by FindWorkForLog
// compares bar codes.
std::string KeyOf(CGLElement* pLoad, int nKeyKind)
{
    switch (nKeyKind)
    {
    case 1:
        return pLoad->GetShiwakeCode();
    case 2:
        return pLoad->GetDestination();
    default:
        return pLoad->GetBarCode();
    }
}
} // namespace

// Depth counts levels below the worker: 0 is the worker itself, 1 a load it carries, 2 something
// inside such a load. Each level hands the search down with the depth reduced by one, so depth 2
// asks the held load for its own depth 1. The hand comes first, then the first list, then the
// second.
CGLElement* CGLInstructionListMan::FindWork(int nDepth, const std::string& strKey, int nRemove,
                                            int nKeyKind)
{
    // Depth 0 returns the worker without comparing the key or removing anything, so callers that
    // want a load must pass at least 1.
    if (nDepth == 0)
        return this;
    if (CGLElement* pHeld = m_pHeldObject1)
    {
        if (nDepth == 1)
        {
            // "UNKMOWN" is the wildcard the job texts write; "UNKNOWN" is an ordinary key.
            if (strKey.empty() || strKey == "UNKMOWN" || KeyOf(pHeld, nKeyKind) == strKey)
            {
                // Only a direct hit empties the hand; for a deeper hit nRemove is passed on and
                // the held load stays where it is.
                if (nRemove)
                    ReleaseHeldLoad();
                return pHeld;
            }
        }
        else if (CGLElement* pHit = pHeld->FindWork(nDepth - 1, strKey, nRemove, nKeyKind))
            return pHit;
    }
    for (CElementList* pList : {&GetWorkList(), &GetWorkList2()})
        if (CGLElement* pHit = FindWorkInList(*pList, nDepth, strKey, nRemove, nKeyKind))
            return pHit;
    return nullptr;
}

// Adds the first list and the held load, each load counting its own contents; the second list and
// the second hand are not part of the sum.
int CGLInstructionListMan::CountPieces()
{
    int n = 0;
    for (CGLElement* pLoad : GetWorkList())
        n += pLoad->CountPieces();
    if (m_pHeldObject1 != nullptr)
        n += m_pHeldObject1->CountPieces();
    return n;
}

// An answer of -1 from one load becomes the answer for the whole worker. It must not be added like
// a count: loads answering 3, -1 and 4 give -1, not 6.
int CGLInstructionListMan::CountItems(const std::string& strKey, const std::string& strKey2)
{
    int n = 0;
    for (CGLElement* pLoad : GetWorkList())
    {
        const int k = pLoad->CountItems(strKey, strKey2);
        if (k == -1)
            return -1;
        n += k;
    }
    if (m_pHeldObject1 != nullptr)
    {
        const int k = m_pHeldObject1->CountItems(strKey, strKey2);
        if (k == -1)
            return -1;
        n += k;
    }
    return n;
}

// All loads write into the same two maps, which are not cleared here, so a caller that wants only
// this worker's keys must pass empty maps.
void CGLInstructionListMan::FillDataMaps(CTextCountMap& map1, CTextCountMap& map2, int nKind)
{
    for (CGLElement* pLoad : GetWorkList())
        pLoad->FillDataMaps(map1, map2, nKind);
    if (m_pHeldObject1 != nullptr)
        m_pHeldObject1->FillDataMaps(map1, map2, nKind);
}

void CGLInstructionListMan::CopyAttributesTo(const CInsertionOrderedMap<std::string>& codes)
{
    for (CGLElement* pLoad : GetWorkList())
        pLoad->CopyAttributesTo(codes);
    if (m_pHeldObject1 != nullptr)
        m_pHeldObject1->CopyAttributesTo(codes);
}

// Collects in the opposite direction to CopyAttributesTo: each load gets the same writable map,
// and whatever it already holds is kept by this method.
void CGLInstructionListMan::CopyAttributesFrom(CInsertionOrderedMap<std::string>& codes)
{
    for (CGLElement* pLoad : GetWorkList())
        pLoad->CopyAttributesFrom(codes);
    if (m_pHeldObject1 != nullptr)
        m_pHeldObject1->CopyAttributesFrom(codes);
}

// Despite the form of a yes-or-no question this is a sum over the first list and the held load,
// and the work texts print it as a number.
int CGLInstructionListMan::IsInnerPack()
{
    int n = 0;
    for (CGLElement* pLoad : GetWorkList())
        n += pLoad->IsInnerPack();
    if (m_pHeldObject1 != nullptr)
        n += m_pHeldObject1->IsInnerPack();
    return n;
}

// The key goes unchanged to each load; the work texts pass an empty one.
int CGLInstructionListMan::CountUnits(const std::string& strKey)
{
    int n = 0;
    for (CGLElement* pLoad : GetWorkList())
        n += pLoad->CountUnits(strKey);
    if (m_pHeldObject1 != nullptr)
        n += m_pHeldObject1->CountUnits(strKey);
    return n;
}

// ---- The work texts ----

namespace
{
// The product keys of a work (mode 0: product code and second text) by kind of map.
constexpr int KEY_MAP_MODE = 0;

// ";" after each key, and with bGrouped "," after every fifth key and at the end.
std::string KeyMapText(const CTextCountMap& map, bool bGrouped)
{
    // Only the keys are written, not their counts. Grouped, the keys a to f give "a;b;c;d;e;,f;,",
    // exactly five keys end in two commas, and an empty map still gives ",".
    std::string strText;
    int n = 0;
    for (const auto& entry : map)
    {
        strText += entry.first;
        strText += ';';
        // The counter advances only when bGrouped is set, because the left side of the && is
        // tested first.
        if (bGrouped && ++n % 5 == 0)
            strText += ',';
    }
    if (bGrouped)
        strText += ',';
    return strText;
}

// Gathers the keys through the element's own CopyAttributesFrom, so the same code serves the
// worker as a whole and a single load. The keys come out in the order of insertion, each followed
// by ";".
std::string KeysText(CGLElement& element)
{
    CInsertionOrderedMap<std::string> keys;
    element.CopyAttributesFrom(keys);
    std::string strText;
    for (const auto& entry : keys)
    {
        strText += entry.first;
        strText += ';';
    }
    return strText;
}
} // namespace

std::string CGLInstructionListMan::GetCarriedKeysText()
{
    return KeysText(*this);
}

// The first map is grouped and the second is not. With key a in the first and x in the second the
// text is "a;,,x;", and with both maps empty it is ",,", so the number of commas varies with the
// keys.
std::string CGLInstructionListMan::GetCarriedMapsText()
{
    CTextCountMap map1, map2;
    FillDataMaps(map1, map2, KEY_MAP_MODE);
    return KeyMapText(map1, true) + "," + KeyMapText(map2, false);
}

// The carried keys stand before the map texts here, whereas FindWorkForLog writes them last; a
// reader of the text has to know which of the two methods filled it.
std::string CGLInstructionListMan::GetCarriedWorkCountsText()
{
    return qtext::Format("%d,%d,%d,%s,%s", GetCarriedPieceCount(), CountUnits(std::string()),
                         IsInnerPack(), GetCarriedKeysText().c_str(), GetCarriedMapsText().c_str());
}

// Fills the same two status texts as FindWorkForLog, but for everything the worker carries, so
// whichever method runs last decides what they hold.
void CGLInstructionListMan::FillWorkTexts()
{
    m_aStatusTexts[TEXT_WORK_COUNTS] = GetCarriedWorkCountsText();
    m_aStatusTexts[TEXT_WORK_VALUES] = GetMapText();
}

CGLElement* CGLInstructionListMan::FindWorkForLog(const std::string& strKey, int nLevel)
{
    // A level below 1 becomes 2, which also keeps depth 0 from returning the worker itself. The
    // search runs with nRemove set and compares bar codes, so this is a taking search and not a
    // mere lookup.
    CGLElement* pWork = FindWork(nLevel < 1 ? 2 : nLevel, strKey, 1, 0);
    // When nothing is found, the status texts and m_nArrivalInt keep their earlier values, so the
    // returned pointer must be checked before they are read.
    if (pWork == nullptr)
        return nullptr;
    CTextCountMap map1, map2;
    pWork->FillDataMaps(map1, map2, KEY_MAP_MODE);
    const int nPieces = pWork->CountPieces();
    m_aStatusTexts[TEXT_WORK_COUNTS] = qtext::Format(
        "%d,%d,%d,%s,%s,%s", nPieces, pWork->CountUnits(std::string()), pWork->IsInnerPack(),
        KeyMapText(map1, true).c_str(), KeyMapText(map2, false).c_str(), KeysText(*pWork).c_str());
    m_aStatusTexts[TEXT_WORK_VALUES] = pWork->GetMapText();
    m_nArrivalInt = nPieces;
    return pWork;
}

// ---- Values given to and taken from the next load ----

void CGLInstructionListMan::SetPickupSetting(unsigned nBit, int nSlot, const std::string& strText)
{
    // A slot outside the array changes neither the text nor the mask, so no bit is raised for a
    // value that was not stored.
    if (nSlot < 0 || nSlot >= NAME_ARRAY_SIZE)
        return;
    // The text is stored unresolved; ApplyPickupSettings resolves it when a load is taken, so a
    // variable named in it is read at that moment.
    m_aNames1[static_cast<std::size_t>(nSlot)] = strText;
    // Bits add up over several calls until a load uses them, so one pick-up can set several
    // values.
    m_nLoadSettings = static_cast<int>(static_cast<unsigned>(m_nLoadSettings) | nBit);
}

void CGLInstructionListMan::SetPickupInformation(unsigned nBit, int nSlot,
                                                 const std::string& strVarName)
{
    if (nSlot < 0 || nSlot >= NAME_ARRAY_SIZE)
        return;
    // This slot holds the name of the variable to fill, not a value. It uses the same slot numbers
    // as SetPickupSetting but a separate array and mask.
    m_aNames2[static_cast<std::size_t>(nSlot)] = strVarName;
    m_nLoadMask = static_cast<int>(static_cast<unsigned>(m_nLoadMask) | nBit);
}

void CGLInstructionListMan::ApplyPickupSettings(CGLElement* pLoad)
{
    const auto nMask = static_cast<unsigned>(m_nLoadSettings);
    // A null load returns before the mask is cleared, so the requested values wait for the next
    // real load.
    if (nMask == 0 || pLoad == nullptr)
        return;
    m_nLoadSettings = 0; // used once, whatever happens below
    std::string v[NAME_ARRAY_SIZE];
    // Every slot is resolved, including those whose bit is not set; the mask tests below decide
    // which results reach the load.
    for (int i = 0; i < NAME_ARRAY_SIZE; ++i)
        ResolveValueText(m_aNames1[static_cast<std::size_t>(i)], v[i]);
    // The texts that name a load take its own name for "::self_name" in any letter case.
    auto named = [pLoad](const std::string& s)
    {
        std::string strLower = s;
        for (char& c : strLower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The lower-case copy serves only the comparison; any other text is returned with its own
        // letter case.
        return strLower == "::self_name" ? pLoad->GetName() : s;
    };
    auto toFloat = [](const std::string& s) { return static_cast<float>(qtext::Atof(s.c_str())); };
    if (nMask & PICKUP_BARCODE)
        pLoad->SetBarCode(named(v[0]));
    if (nMask & PICKUP_ROUTE)
        pLoad->SetRoute(named(v[10]));
    // The load's maximum volume and maximum count (its stored volume and count limit).
    if (nMask & PICKUP_MAX_VOLUME)
        pLoad->SetCarrierPoint(qtext::Atof(v[1].c_str()));
    if (nMask & PICKUP_MAX_COUNT)
        pLoad->SetCarrierRef(qtext::Atoi(v[2].c_str()));
    if (nMask & PICKUP_SORTING_CODE)
        pLoad->SetShiwakeCode(named(v[3]));
    if (nMask & PICKUP_BRANCH_CODE)
        pLoad->SetBranchCode(v[4]);
    if (nMask & PICKUP_DESTINATION)
        pLoad->SetDestination(named(v[5]));
    if (nMask & PICKUP_LOCATION)
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        // The cell text in slot 9 takes precedence; the three numbers in slots 6 to 8 count only
        // when it is empty.
        if (v[9].empty())
        {
            nBank = qtext::Atoi(v[6].c_str());
            nBay = qtext::Atoi(v[7].c_str());
            nLevel = qtext::Atoi(v[8].c_str());
        }
        // The cell text bank-bay-level, the form the information copy stores, reads as a named
        // cell does: as a location code it would be refused as malformed and written as 0-0-0.
        else if (const auto nDashes = std::count(v[9].begin(), v[9].end(), '-');
                 nDashes == 3 || nDashes == 2)
            ParseLocationNumbers(v[9], nBank, nBay, nLevel);
        else
        {
            // The prefix is demanded by the parser but not used; only the three numbers go to the
            // load.
            std::string strPrefix;
            ParseLocationCode(v[9], strPrefix, nBank, nBay, nLevel);
        }
        pLoad->SetLocation(nBank, nBay, nLevel);
    }
    if (nMask & PICKUP_SIZE)
        ResizeLoad(*pLoad, toFloat(v[11]), toFloat(v[12]), toFloat(v[13]));
    // The arguments do not follow the slot order: slot 16 is passed second and slot 15 third.
    if (nMask & PICKUP_ROTATION)
        pLoad->SetRotation(toFloat(v[14]), toFloat(v[16]), toFloat(v[15]));
    // One factor from slot 17 serves the whole load; slots 18 and 19 are not read here, though
    // StorePickupInformation writes the scale to all three.
    if (nMask & PICKUP_SCALE)
        pLoad->SetScale(toFloat(v[17]));
    if (nMask & PICKUP_BATCH)
        pLoad->SetBatchID(v[20]);
}

void CGLInstructionListMan::StorePickupInformation(CGLElement* pLoad)
{
    const auto nMask = static_cast<unsigned>(m_nLoadMask);
    if (nMask == 0 || pLoad == nullptr)
        return;
    // Cleared before the copying, so each request is answered by one load only.
    m_nLoadMask = 0;
    CParametersOfILM& vars = GetVariables();
    auto name = [this](int i) -> const std::string&
    { return m_aNames2[static_cast<std::size_t>(i)]; };
    auto setString = [&vars, &name](int i, const std::string& s)
    {
        // An empty name means that the value is not wanted. One bit can cover several slots, so a
        // location request may name only the bank and leave the others out.
        if (!name(i).empty())
            vars.SetString(name(i), s);
    };
    auto setInt = [&vars, &name](int i, int n)
    {
        if (!name(i).empty())
            vars.SetInt(name(i), n);
    };
    auto setFloat = [&vars, &name](int i, float f)
    {
        if (!name(i).empty())
            vars.SetFloat(name(i), f);
    };
    if (nMask & PICKUP_BARCODE)
        setString(0, pLoad->GetBarCode());
    if (nMask & PICKUP_ROUTE)
        setString(10, pLoad->GetRoute());
    if (nMask & PICKUP_MAX_VOLUME)
        setFloat(1, pLoad->GetVolume());
    if (nMask & PICKUP_MAX_COUNT)
        setInt(2, pLoad->GetCarrierRef());
    if (nMask & PICKUP_SORTING_CODE)
        setString(3, pLoad->GetShiwakeCode());
    if (nMask & PICKUP_BRANCH_CODE)
        setString(4, pLoad->GetBranchCode());
    if (nMask & PICKUP_DESTINATION)
        setString(5, pLoad->GetDestination());
    if (nMask & PICKUP_LOCATION)
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        pLoad->GetLocation(&nBank, &nBay, &nLevel);
        // Three ints of at most 11 characters, two dashes and the end mark need 36 characters, so
        // 48 always suffice.
        char szText[48];
        // Bank 1, bay 2, level 3 gives "01-02-03". Its two dashes are what ApplyPickupSettings
        // looks for when the text comes back as a cell.
        std::snprintf(szText, sizeof szText, "%02d-%02d-%02d", nBank, nBay, nLevel);
        setString(9, szText);
        setInt(6, nBank);
        setInt(7, nBay);
        setInt(8, nLevel);
    }
    if (nMask & PICKUP_SIZE)
    {
        setFloat(11, pLoad->GetLength());
        setFloat(12, pLoad->GetWidth());
        setFloat(13, pLoad->GetHeight());
    }
    if (nMask & PICKUP_ROTATION)
    {
        setFloat(14, pLoad->GetRotationX());
        setFloat(15, pLoad->GetRotationY());
        setFloat(16, pLoad->GetRotationZ());
    }
    if (nMask & PICKUP_SCALE)
        for (int i : {17, 18, 19})
            setFloat(i, pLoad->GetScale());
    if (nMask & PICKUP_BATCH)
        setString(20, pLoad->GetBatchID());
}

void CGLInstructionListMan::ApplyPrePickingSettings(CGLElement* pLoad)
{
    // Unlike the pick-up masks, the flag is only tested and not cleared, so these values apply to
    // load after load while it is set.
    if (pLoad == nullptr || (m_nWorkFlags & WORK_FLAG_PREPICKING) == 0)
        return;
    // "::SELF_NAME" gives every load its own name; the setting itself stays for the next one.
    const std::string& strCode = m_aStatusTexts[TEXT_PREPICK_BARCODE];
    // Here the self-name mark must match in upper case exactly, and only the bar code knows it;
    // ApplyPickupSettings accepts any letter case.
    if (!strCode.empty())
        pLoad->SetBarCode(strCode == "::SELF_NAME" ? pLoad->GetName() : strCode);
    // An empty setting leaves the load's own value alone, so this way cannot be used to blank a
    // destination.
    if (!m_aStatusTexts[TEXT_PREPICK_DESTINATION].empty())
        pLoad->SetDestination(m_aStatusTexts[TEXT_PREPICK_DESTINATION]);
    if (!m_aStatusTexts[TEXT_PREPICK_SORTING].empty())
        pLoad->SetShiwakeCode(m_aStatusTexts[TEXT_PREPICK_SORTING]);
    // The key goes into the load's key map (its trace codes), which adds it once.
    if (!m_aStatusTexts[TEXT_PREPICK_KEY].empty())
        pLoad->SetAttributeText(m_aStatusTexts[TEXT_PREPICK_KEY]);
}

// The pre-picking values first: the pick-up's variables read the load as it is taken, and the
// values asked for at the pick-up are written over them.
void CGLInstructionListMan::ApplyLoadTakingSettings(CGLElement* pLoad)
{
    ApplyPrePickingSettings(pLoad);
    StorePickupInformation(pLoad);
    ApplyPickupSettings(pLoad);
}

// ---- Answers ----

bool CGLInstructionListMan::ReceiveTextAnswer(CGLElement* pFrom, const std::string& strText1,
                                              const std::string& strText2)
{
    // An answer from an element the worker is not waiting for is refused before any variable is
    // touched.
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    // The status texts hold variable names. They are crossed against the parameters: the first
    // text goes to the name in 51, the second to the name in 50.
    if (!m_aStatusTexts[51].empty())
        GetVariables().SetValue(m_aStatusTexts[51], strText1, 1);
    if (!m_aStatusTexts[50].empty())
        GetVariables().SetValue(m_aStatusTexts[50], strText2, 1);
    return FinishAnswer(true);
}

bool CGLInstructionListMan::ReceiveListAnswer(CGLElement* pFrom,
                                              const std::vector<std::string>& texts)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    const std::string& strName = m_aStatusTexts[7];
    // Without a list name the texts are dropped, but the answer still finishes the wait.
    if (!strName.empty())
    {
        // The cast gives null both when there is no list and when the name holds another kind of
        // list; in both cases a new string list is set under the name.
        auto* pList = dynamic_cast<CStringList*>(GetVariables().GetList(strName));
        if (pList == nullptr)
        {
            pList = new CStringList;
            GetVariables().SetList(strName, pList);
        }
        // Texts are appended, so answers received under the same name accumulate unless the list
        // is emptied elsewhere.
        pList->m_aTexts.insert(pList->m_aTexts.end(), texts.begin(), texts.end());
    }
    return FinishAnswer(true);
}

// ---- Children of the worker and of the carriers it handles ----

namespace
{
// A load that is not a CBASEWork yields an empty text, so it matches only when no destination bar
// code is asked for.
std::string DestBarCodeOf(CGLElement* pLoad)
{
    auto* pWork = dynamic_cast<CBASEWork*>(pLoad);
    return pWork != nullptr ? pWork->GetDestBarCode() : std::string();
}

bool MatchesKeys(CGLElement* pLoad, const std::string& strDestination,
                 const std::string& strDestBarCode)
{
    // An empty key places no condition, so two empty keys match every load that is not a dummy.
    // The null test must stay first because the later tests use the pointer.
    return pLoad != nullptr && !pLoad->IsDummy() &&
           (strDestination.empty() || pLoad->GetDestination() == strDestination) &&
           (strDestBarCode.empty() || DestBarCodeOf(pLoad) == strDestBarCode);
}

// A pallet's lists hold placeholders where loads were taken: they are never found.
bool FindInPallet(CGLPallet* pPallet, const std::string& strCode, int& nPosition, int& nKind)
{
    for (int k :
         {CGLInstructionListMan::CHILD_IN_WORK_LIST, CGLInstructionListMan::CHILD_IN_SECOND_LIST})
    {
        const CElementList& list = k == CGLInstructionListMan::CHILD_IN_WORK_LIST
                                       ? pPallet->GetWorkList()
                                       : pPallet->GetWorkList2();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] != nullptr && !list[i]->IsDummy() && !pPallet->IsPlaceholder(list[i]) &&
                list[i]->GetBarCode() == strCode)
            {
                // Position and kind belong together: the index counts within the list that the
                // kind names. Both are written only on a hit.
                nPosition = static_cast<int>(i);
                nKind = k;
                return true;
            }
    }
    return false;
}
} // namespace

CGLElement* CGLInstructionListMan::FindChildByBarCode(CGLElement* pContainer,
                                                      const std::string& strCode, int& nPosition,
                                                      int& nKind)
{
    // The outputs are reset first, so a failed search of the worker leaves -1 and 0. A load found
    // in either hand also keeps position -1, and only the kind tells where it is.
    nPosition = -1;
    nKind = 0;
    if (pContainer == this)
    {
        if (m_pHeldObject1 != nullptr && m_pHeldObject1->GetBarCode() == strCode)
        {
            nKind = CHILD_IN_HAND;
            return m_pHeldObject1;
        }
        if (m_pHeldObject2 != nullptr && m_pHeldObject2->GetBarCode() == strCode)
        {
            nKind = CHILD_IN_SECOND_HAND;
            return m_pHeldObject2;
        }
        const CElementList& list = GetWorkList();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] != nullptr && list[i]->GetBarCode() == strCode)
            {
                nPosition = static_cast<int>(i);
                nKind = CHILD_IN_WORK_LIST;
                return list[i];
            }
        return nullptr;
    }
    // Tested before CGLPallet here and in the two methods below, so a CGLPalletOfBara always gets
    // its own handling.
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pContainer))
    {
        if (!pBara->FindChildByBarCodeInLists(strCode, nPosition, nKind))
            return nullptr;
        const CElementList& list =
            nKind == CHILD_IN_SECOND_LIST ? pBara->GetWorkList2() : pBara->GetWorkList();
        return list[static_cast<std::size_t>(nPosition)];
    }
    if (auto* pPallet = dynamic_cast<CGLPallet*>(pContainer))
    {
        if (!FindInPallet(pPallet, strCode, nPosition, nKind))
            return nullptr;
        const CElementList& list =
            nKind == CHILD_IN_SECOND_LIST ? pPallet->GetWorkList2() : pPallet->GetWorkList();
        return list[static_cast<std::size_t>(nPosition)];
    }
    return nullptr;
}

// Expects the position and kind that FindChildByBarCode gave for the same container, with no
// change to it in between. Returns null when there is nothing at that place.
CGLElement* CGLInstructionListMan::DetachChild(CGLElement* pContainer, int nPosition, int nKind)
{
    CGLElement* pLoad = nullptr;
    if (pContainer == this)
    {
        if (nKind == CHILD_IN_HAND)
        {
            pLoad = m_pHeldObject1;
            if (pLoad != nullptr)
                ReleaseHeldLoad();
        }
        else if (nKind == CHILD_IN_SECOND_HAND)
        {
            pLoad = m_pHeldObject2;
            m_pHeldObject2 = nullptr;
        }
        else if (nKind == CHILD_IN_WORK_LIST)
        {
            CElementList& list = GetWorkList();
            // Only the worker's own list is checked for range here; for the carriers the position
            // is passed on as it is.
            if (nPosition < 0 || nPosition >= static_cast<int>(list.size()))
                return nullptr;
            pLoad = list[static_cast<std::size_t>(nPosition)];
            // Erasing moves later loads forward: after taking position 1, the load from position 2
            // stands at 1. Positions found earlier must be looked up again.
            list.erase(list.begin() + nPosition);
        }
    }
    else if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pContainer))
        pLoad = pBara->TakeChildAtFromList(nPosition, nKind);
    else if (auto* pPallet = dynamic_cast<CGLPallet*>(pContainer))
        pLoad = pPallet->TakeChildAtFromList(nPosition, nKind);
    if (pLoad != nullptr)
        pLoad->SetParentLink(nullptr);
    return pLoad;
}

int CGLInstructionListMan::CollectChildrenByKeys(CGLElement* pContainer,
                                                 const std::string& strDestination,
                                                 const std::string& strDestBarCode,
                                                 CElementList& out)
{
    // The loads are appended to whatever the caller already has, and the result counts only the
    // new ones: 3 before and 5 after gives 2.
    const std::size_t nBefore = out.size();
    if (pContainer == this)
    {
        if (CGLElement* pHeld = m_pHeldObject1)
        {
            if (MatchesKeys(pHeld, strDestination, strDestBarCode))
            {
                ReleaseHeldLoad();
                pHeld->SetParentLink(nullptr);
                out.push_back(pHeld);
            }
            // A load in the hand hides the list: whether or not it matches, the list is not
            // searched while the hand is full.
            return static_cast<int>(out.size() - nBefore);
        }
        CElementList& list = GetWorkList();
        for (auto it = list.begin(); it != list.end();)
            if (MatchesKeys(*it, strDestination, strDestBarCode))
            {
                (*it)->SetParentLink(nullptr);
                out.push_back(*it);
                // The erase returns the next element, so the iterator is advanced only for loads
                // that stay; advancing in both cases would skip the neighbour of each load taken.
                it = list.erase(it);
            }
            else
                ++it;
    }
    else if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pContainer))
    {
        // Matches are gathered first and taken off afterwards, so the lists are not walked while
        // TakeOffLoad works on them.
        CElementList chosen;
        for (const CElementList* pList : {&pBara->GetWorkList(), &pBara->GetWorkList2()})
            for (CGLElement* p : *pList)
                if (MatchesKeys(p, strDestination, strDestBarCode))
                    chosen.push_back(p);
        for (CGLElement* p : chosen)
            if (pBara->TakeOffLoad(p))
                out.push_back(p);
    }
    else if (auto* pPallet = dynamic_cast<CGLPallet*>(pContainer))
    {
        // Taking leaves a placeholder in the place, so the positions found stay valid.
        for (int k : {CHILD_IN_WORK_LIST, CHILD_IN_SECOND_LIST})
        {
            const std::size_t n =
                (k == CHILD_IN_WORK_LIST ? pPallet->GetWorkList() : pPallet->GetWorkList2()).size();
            for (std::size_t i = 0; i < n; ++i)
            {
                const CElementList& list =
                    k == CHILD_IN_WORK_LIST ? pPallet->GetWorkList() : pPallet->GetWorkList2();
                // The order of the tests matters: the index is checked against the current size
                // before the element is read, and placeholders are passed over before the keys are
                // compared.
                if (i >= list.size() || pPallet->IsPlaceholder(list[i]) ||
                    !MatchesKeys(list[i], strDestination, strDestBarCode))
                    continue;
                if (CGLElement* p = pPallet->TakeChildAtFromList(static_cast<int>(i), k))
                {
                    p->SetParentLink(nullptr);
                    out.push_back(p);
                }
            }
        }
    }
    else if (auto* pStation = dynamic_cast<CGLKarioki*>(pContainer))
        pStation->TakeLoadsByDestination(strDestination, strDestBarCode, out);
    // The difference in size also covers the loads a station adds by itself; a container of none
    // of these kinds gives 0.
    return static_cast<int>(out.size() - nBefore);
}

// ---- What the repacking and missing-piece procedures ask of the worker ----

CGLInstructionListMan::SOwnedRows::~SOwnedRows()
{
    if (p == nullptr)
        return;
    // The objects in the list go first, while the list that leads to them still exists; then the
    // list itself is deleted.
    DeleteObListObjects(*p);
    delete p;
}

// Returns 0 for a null load and 1 when the load goes into the empty hand; with a full hand the
// result is that of AddBox. The mode is ignored.
int CGLInstructionListMan::TakeCarrier(CGLElement* pLoad, int /*nMode*/)
{
    if (pLoad == nullptr)
        return 0;
    pLoad->SetParentLink(nullptr);
    if (m_pHeldObject1 == nullptr)
    {
        GiveLoad(pLoad, 1);
        // Runs after the load is in the hand, and only on this path: a load passed to AddBox does
        // not get the settings from here.
        ApplyLoadTakingSettings(pLoad);
        return 1;
    }
    return AddBox(pLoad);
}

// Looks for the load by pointer in both hands and then in the two lists, and removes it from the
// first place that has it. The load is not deleted.
void CGLInstructionListMan::ReleaseCarriedLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return;
    if (m_pHeldObject1 == pLoad)
        ReleaseHeldLoad();
    else if (m_pHeldObject2 == pLoad)
        m_pHeldObject2 = nullptr;
    else
        for (CElementList* pList : {&GetWorkList(), &GetWorkList2()})
            if (auto it = std::find(pList->begin(), pList->end(), pLoad); it != pList->end())
            {
                pList->erase(it);
                // Leaves the loop over the lists, so at most one entry is removed.
                break;
            }
    // Runs even when the load was found in none of the places, so any parent link it had is
    // cleared as well.
    pLoad->SetParentLink(nullptr);
}
