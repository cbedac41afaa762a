// The stock: its racks, the routing of cell operations to them, and the workers inside.
#include "devices/storage/GLStock.h"

#include "devices/storage/GLRack.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GLGroup.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Safeguards.h"

// Keeps a list of attached elements, m_WorkList, and answers questions about cells by finding the
// rack that holds a bank and bay and passing the call on. Most cell methods go through
// FindRackOfBank, so the order of that list decides which rack answers when several match. Racks
// join through AddRack, which assigns the bank number and the place in the list; groups come in
// through AttachChild, with the members that belong to the stock. Searches over several racks walk
// the same list, and one of them resumes after the rack that answered last. Workers are kept apart
// in m_Occupants, in order of entry, which the access limit relies on.
IMPLEMENT_SERIAL(CGLStock, CGLElement, 1)

CGLRack* CGLStock::AsRack(CGLElement* p)
{
    // Asked for every element of the stock at each cell look-up.
    return p != nullptr && !p->IsGroup() ? CachedCast<CGLRack>(p) : nullptr;
}

namespace
{
// Removes each occurrence of the pointer and keeps the order of the rest, which matters because
// bank look-ups and searches go by list order. An element that is not in the list changes nothing.
void StockErase(CElementList& list, CGLElement* p)
{
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
}

} // namespace

CGLStock::CGLStock()
{
    // The call is qualified because virtual dispatch in a constructor stops at this class anyway;
    // a derived class has to run its own initialization in its own constructor.
    CGLStock::InitializeElement();
}

// The second coordinate goes to m_fPositionZ and the third to m_fPositionY, so callers must keep
// to that order. The delegated constructor has already set the defaults, and the values given here
// replace them.
CGLStock::CGLStock(float x, float y, float z, const std::string& strName, int nNumber,
                   CElementDocServices* pDocument)
    : CGLStock()
{
    SetLocalX(x);
    m_fPositionZ = y;
    m_fPositionY = z;
    m_strName = strName;
    m_nId = nNumber;
    SetDocument(pDocument);
}

CGLStock::~CGLStock()
{
    ClearMessages();
    // A stock removed on its own takes its racks (and they their loads) out of the document;
    // while the document closes they only forget it.
    CElementList children;
    // The list is emptied before a child is removed, so a deletion notice that reaches
    // OnElementDeleted meanwhile finds nothing to erase and cannot disturb the loop, which runs
    // over the local list.
    children.swap(m_WorkList);
    const bool bRemove = m_pDocument != nullptr && !m_pDocument->IsClosing();
    for (CGLElement* p : children)
        if (p != nullptr && (p->GetParentDevice() == this || p->GetParentDevice() == nullptr))
        {
            // The link is cut before the removal, so the child no longer points at a stock that is
            // being destroyed. Elements whose parent is some other device are left alone by the
            // condition above.
            p->SetParentLink(nullptr);
            if (bRemove)
                m_pDocument->RemoveElement(p, 1);
        }
}

// Drops null entries and the children that the document itself lists. What stays in the list is
// known to this stock but not to the document's element list, and the destructor still detaches
// it.
void CGLStock::OnDocumentClose()
{
    CGLElement::OnDocumentClose();
    if (m_pDocument != nullptr)
        std::erase_if(m_WorkList, [this](CGLElement* p)
                      { return p == nullptr || m_pDocument->IsInElementList(p); });
}

// Sets the stock's own fields and forgets the workers inside, but leaves m_WorkList as it is, so
// racks already attached stay attached. The bay count of 12 agrees with 3 spans of 4 cells, and
// the beam height of 0.275 with a quarter of the rack height of 1.1; ValidateParameters derives
// both again, so a changed default must keep these relations.
void CGLStock::SetDefaults()
{
    m_ReservedMap.clear();
    m_LocalMatrix = CLocalMatrixCalculator();
    m_NameList.clear();
    m_nAccessLimit = 0;
    m_strLastRackName.clear();
    m_nReserved1 = m_nReserved2 = 0;
    m_strJobRequestGrp.clear();
    m_nVersion = 23;
    m_fStockLength = m_fStockWidth = 15.1f;
    m_fStockHeight = 0.02f;
    m_fStockGridWidth = m_fRackSpace = m_fRackCount = 1.0f;
    m_nLastRackNumber = m_nAreaNumber = 0;
    m_nSpanCount = m_nRackSpanCount = 3;
    m_nSpanCellCount = m_nRackSpanCellCount = 4;
    m_nLevelCount = m_nRackLevelCount = 3;
    m_nBayCount = m_nRackBayCount = 12;
    m_fRackLength = m_fRackHeight = m_fRackWidth = 1.1f;
    m_fRackSeparation = 2.2f;
    m_fRackBarDiameter = 0.05f;
    m_fRackBeamHeight = 0.275f;
    m_fRackScale = 1.0f;
    m_nRackStockKubun = 1;
    ClearMessages();
    m_bDirectEmptyPalletDelete = 0;
    m_fEmptyPalletDeleteTime = 5.0f;
    m_bStockPassThrough = 1;
    m_bVirtualStockMode = m_bMissingProductMode = 0;
    m_nReserved3 = 0;
    m_bPalletVisible = m_bPalletVisibleCopy = 1;
    m_bForcAccessLimit = 1;
    m_strLocationPrefix.clear();
    m_nInOutAnswer = 0;
    m_strReserved.clear();
    m_nReserved5 = 0;
    m_nReserved6 = 17;
    m_bShowLoads = 1;
    std::fill(std::begin(m_OutlineX), std::end(m_OutlineX), 0.0);
    std::fill(std::begin(m_OutlineZ), std::end(m_OutlineZ), 0.0);
    m_nAreaCode = 0;
    m_strAreaName.clear();
    m_bAreaOutline = 0;
    m_nRackDepthCount = 6;
    m_bFlowRackBarrier = 0;
    m_fRackSlopeHeight = 0.0f;
    m_nFlowRackMode = 1;
    m_Occupants.clear();
    // The element's general size repeats the stock's length, width and height set above.
    // GetNextRackPosition works from m_fLength and m_fWidth, so the two sets must agree.
    m_fLength = m_fWidth = 15.1f;
    m_fHeight = 0.02f;
}

// The order counts: the base class first, then the stock's defaults over it, then the derived
// values. LoadTypeDefaults runs last, so what it sets stands over the built-in values and colours.
void CGLStock::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
    SetColor1(1.0f, 0.25f, 0.5f);
    SetColor2(0.4f, 0.8f, 0.3f);
    m_fCycleTime = 5.0f;
    ValidateParameters();
    LoadTypeDefaults(this);
}

// Brings the parameters for new racks into range and derives the dependent ones. It must run again
// after a change to the rack height, the span counts or the flow rack mode, or the beam height,
// bay count and barrier flag keep their old values.
void CGLStock::ValidateParameters()
{
    // The negated comparison also catches NaN, for which every ordered comparison is false; a
    // plain test for less than zero would let it pass. Zero is accepted for these three sizes, but
    // not for the separation below.
    for (float* p : {&m_fRackLength, &m_fRackHeight, &m_fRackWidth})
        if (!(*p >= 0.0f))
            *p = 1.1f;
    if (!(m_fRackSeparation > 0.0f))
        m_fRackSeparation = 2.2f;
    if (!(m_fRackBarDiameter >= 0.0f))
        m_fRackBarDiameter = 0.05f;
    m_fRackBeamHeight = m_fRackHeight * 0.25f;
    if (!(m_fRackCount >= 1.0f))
        m_fRackCount = 1.0f;
    // Bounded as a rack's own counts are, so that a rack built from them can size its cells.
    m_nSpanCount = std::clamp(m_nSpanCount, 1, CGLRack::MAX_COUNT);
    m_nSpanCellCount = std::clamp(m_nSpanCellCount, 1, CGLRack::MAX_COUNT);
    // The bay count is always derived, never taken as entered: 3 spans of 4 cells give 12 bays.
    // Both factors are at least 1 by now, so the result is too.
    m_nBayCount = std::min(m_nSpanCount * m_nSpanCellCount, CGLRack::MAX_COUNT);
    m_nLevelCount = std::clamp(m_nLevelCount, 1, CGLRack::MAX_COUNT);
    m_fCycleTime = 5.0f;
    m_nRackDepthCount = std::max(m_nRackDepthCount, 1);
    m_bFlowRackBarrier = m_nFlowRackMode == 2 ? 1 : 0;
}

int CGLStock::ResetForRun()
{
    CGLElement::ResetForRun();
    ClearMessages();
    // Walks a copy, so a child that joins or leaves the stock during its own reset does not
    // invalidate the iteration.
    for (CGLElement* p : CElementList(m_WorkList))
        if (p != nullptr)
            p->ResetForRun();
    // Forgetting the last rack makes the next FindEmptyCellInRacks begin its turn afresh, so a run
    // does not depend on where the previous one stopped. The occupants go too, since their order
    // of entry belongs to the old run.
    m_strLastRackName.clear();
    m_Occupants.clear();
    UpdateLocalMatrix();
    return 1;
}

void CGLStock::SetFloorField(int nValue)
{
    CGLElement::SetFloorField(nValue);
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
            p->SetFloorField(nValue);
}

// The element may be a child or a worker, so both lists are searched. Without this they would keep
// a dangling pointer that the next cell look-up or limit check would follow.
void CGLStock::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr)
    {
        StockErase(m_WorkList, pGone);
        StockErase(m_Occupants, pGone);
    }
    CGLElement::OnElementDeleted(pGone);
}

// ---- Racks ----

CGLRack* CGLStock::FindRackOfBank(int nBank, int nBay) const
{
    // The first match in list order wins. Several racks may carry one bank number and differ in
    // their bays, which is why the bay takes part in the look-up; where they overlap, the earlier
    // rack answers for the shared cells.
    for (CGLElement* p : m_WorkList)
        if (CGLRack* pRack = AsRack(p); pRack != nullptr && pRack->HasBank(nBank, nBay))
            return pRack;
    return nullptr;
}

// The list belongs to the rack and is handed out by pointer, not copied. Null means that no rack
// holds the bank and bay, or that the rack itself gave none, so callers have to test it.
CElementList* CGLStock::FindCellList(int nBank, int nBay, int nLevel) const
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack != nullptr ? pRack->GetCellList(nBay, nLevel) : nullptr;
}

// Gives the rack the lowest free bank number and keeps the racks in bank order. With banks 1, 2
// and 4 present the new rack becomes bank 3, goes in between 2 and 4, and m_nLastRackNumber stays
// 4. Adding a rack that is already here takes it out first, so its old number counts as free and
// it can be renumbered.
int CGLStock::AddRack(CGLRack* pRack)
{
    if (pRack == nullptr)
        return 0;
    // Out of the list first: the place found below must stay valid for the insertion.
    StockErase(m_WorkList, pRack);
    // Only racks hold banks: another attached element's Bank neither takes a number nor places
    // the rack.
    int nCount = 0;
    ForEachRack([&](CGLRack* p) { nCount = std::max(nCount, p->GetBank()); });
    auto used = [this](int n)
    {
        return std::any_of(m_WorkList.begin(), m_WorkList.end(),
                           [n](CGLElement* p) { return AsRack(p) && p->GetBank() == n; });
    };
    int n = 1;
    // Ends at nCount + 1 at the latest, because nCount is the highest bank in use. With banks 1 to
    // 3 taken, n stops at 4.
    while (n <= nCount + 1 && used(n))
        ++n;
    auto it = m_WorkList.end();
    // Goes back from the end until just behind the last rack with a smaller bank. Elements that
    // are not racks are stepped over, so the rack may land in front of them; with no smaller bank
    // it goes to the front.
    while (it != m_WorkList.begin())
    {
        CGLElement* p = *(it - 1);
        if (AsRack(p) && p->GetBank() < n)
            break;
        --it;
    }
    m_WorkList.insert(it, pRack);
    pRack->SetParentLink(this);
    pRack->UpdateLocalMatrix();
    pRack->SetBank(n);
    m_nLastRackNumber = std::max(nCount, n);
    pRack->SetStockKubun(m_nRackStockKubun);
    return 1;
}

// Racks are numbered and placed by AddRack, groups are attached with their members, and other
// types, like null, are refused with 0.
int CGLStock::AddChildElement(CGLElement* pElement)
{
    if (auto* pRack = dynamic_cast<CGLRack*>(pElement))
        return AddRack(pRack);
    if (auto* pGroup = dynamic_cast<CGLGroup*>(pElement))
        return AttachChild(pGroup->GetMoveMode(), pGroup) ? 1 : 0;
    return 0;
}

bool CGLStock::AttachChild(int nFlag, CGLElement* pElement)
{
    if (nFlag != 0 || pElement == nullptr)
        return false;
    // Takes in the group's members whose parent device is this stock, nested groups by recursion.
    // The copy keeps the loop valid if the group's list changes. Members are appended as they are:
    // unlike in AddRack, a rack gets no new bank number here and is not sorted in by bank.
    for (CGLElement* p : CElementList(pElement->GetWorkList()))
    {
        if (p == nullptr || p->GetParentDevice() != this)
            continue;
        if (p->IsGroup())
            AttachChild(0, p);
        else if (std::find(m_WorkList.begin(), m_WorkList.end(), p) == m_WorkList.end())
            m_WorkList.push_back(p);
    }
    // The group itself goes behind its members, and the search before each insertion keeps a
    // repeated call from listing an element twice.
    if (std::find(m_WorkList.begin(), m_WorkList.end(), pElement) == m_WorkList.end())
        m_WorkList.push_back(pElement);
    pElement->SetAttached(0);
    return true;
}

bool CGLStock::IsAttachedChild(CGLElement* pElement, int* pKind) const
{
    if (std::find(m_WorkList.begin(), m_WorkList.end(), pElement) == m_WorkList.end())
        return false;
    if (pKind)
        *pKind = 0;
    return true;
}

// A child that is found gets 0 through the pointer, from IsAttachedChild; for one that is not
// found the pointer's target stays as it was, so the return value has to be tested.
int CGLStock::FindChildIndex(CGLElement* pChild, int* pIndex)
{
    return IsAttachedChild(pChild, pIndex) ? 1 : 0;
}

int CGLStock::TakeChild(CGLElement* pChild)
{
    return AddChildElement(pChild);
}

void CGLStock::GetNextRackPosition(float* pX, float* pZ)
{
    // Starts at the stock's left edge and moves on by the separation and cell width of each rack.
    // On a stock 15.1 long x starts at -7.55; one rack with separation 2.2 and cell width 1.1
    // moves it to -4.25. Nothing here stops the position from passing the right edge.
    float x = -m_fLength / 2.0f;
    ForEachRack([&](CGLRack* p) { x += p->GetRackSeparation() + p->GetCellWidth(); });
    *pX = x;
    *pZ = -m_fWidth / 2.0f;
}

// Counts bays, not cells: levels are left out, and bays that two racks share under one bank are
// counted for both.
int CGLStock::GetTotalBayCount() const
{
    int n = 0;
    ForEachRack([&](CGLRack* p) { n += p->GetBayCount(); });
    return n;
}

// Appends to what the caller already has in the list; the result tells whether this call added
// something, not whether the list is filled.
bool CGLStock::CollectRacksOfGroup(const std::string& strGroup, CElementList& list) const
{
    const std::size_t nBefore = list.size();
    ForEachRack(
        [&](CGLRack* p)
        {
            if (p->GetGroupName() == strGroup)
                list.push_back(p);
        });
    return list.size() > nBefore;
}

int CGLStock::IsRackStart(int n) const
{
    return std::any_of(m_WorkList.begin(), m_WorkList.end(),
                       [n](CGLElement* p)
                       {
                           CGLRack* pRack = AsRack(p);
                           return pRack && pRack->GetStartBayNumber() + pRack->GetBank() - 1 == n;
                       })
               ? 1
               : 0;
}

void CGLStock::RebuildRackCells()
{
    // The rebuild makes every cell black: each rack gives its cells its empty-cell colour again,
    // as after its own run reset, or its cell markers would show black.
    ForEachRack(
        [](CGLRack* p)
        {
            p->RebuildCells();
            p->SetAllCellColors(p->m_fColor3R, p->m_fColor3G, p->m_fColor3B);
        });
}

void CGLStock::ApplyRackStockKubun()
{
    ForEachRack([this](CGLRack* p) { p->SetStockKubun(m_nRackStockKubun); });
}

// Goes to each attached element, racks or not, and keeps both copies of the flag equal.
void CGLStock::SetPalletVisible(int bVisible)
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
            p->SetShowMark1(bVisible);
    m_bPalletVisible = m_bPalletVisibleCopy = bVisible;
}

void CGLStock::ClearRackContents()
{
    ForEachRack([](CGLRack* p) { p->ClearRunContents(); });
}

// ---- Locations ----

bool CGLStock::ParseLocation(const std::string& strText, int* pBank, int* pBay, int* pLevel)
{
    // At least three numbers must be read, and the outputs are written only then, so a failed
    // attempt leaves the caller's values untouched. The numbers may have leading zeros: "01-02-03"
    // gives bank 1, bay 2, level 3.
    auto read = [&](const char* psz)
    {
        int a = 0, b = 0, c = 0;
        char chEnd = 0;
        const int n = std::sscanf(psz, "%d-%d-%d%c", &a, &b, &c, &chEnd);
        if (n < 3)
            return false;
        *pBank = a;
        *pBay = b;
        *pLevel = c;
        return true;
    };
    if (read(strText.c_str()))
        return true;
    // The second attempt drops the text up to the first dash, so "A-01-02-03" is read as 1, 2, 3.
    // Only one such part is dropped.
    const std::size_t nDash = strText.find('-');
    return nDash != std::string::npos && read(strText.c_str() + nDash + 1);
}

// Searches rack by rack in list order, in each rack level by level from 1, and along the bays
// within a level. The text has at least two digits per part: bank 1, bay 12, level 3 give
// "01-12-03".
std::string CGLStock::FindFirstStockedLocation() const
{
    auto text = [](int nBank, int nBay, int nLevel)
    {
        char sz[48];
        std::snprintf(sz, sizeof sz, "%02d-%02d-%02d", nBank, nBay, nLevel);
        return std::string(sz);
    };
    int nEmpty = 0, nOther = 0, nVisited = 0;
    for (CGLElement* p : m_WorkList)
    {
        CGLRack* pRack = AsRack(p);
        if (pRack == nullptr)
            continue;
        const int nStart = pRack->GetStartBayNumber();
        for (int nLevel = 1; nLevel <= pRack->GetLevelCount(); ++nLevel)
            for (int nBay = nStart; nBay < nStart + pRack->GetBayCount(); ++nBay)
            {
                const int nState = pRack->GetCellState(nBay, nLevel);
                // States 3 and 6 end the search at once. States 1 and 2 do so only on a rack with
                // automatic pallet generation; on other racks they are merely counted for the
                // second pass.
                if (nState == 3 || nState == 6 ||
                    (pRack->GetAutoPalletGeneration() != 0 && (nState == 1 || nState == 2)))
                    return text(pRack->GetBank(), nBay, nLevel);
                ++nVisited;
                ++(nState == 1 || nState == 2 || nState == 5 ? nEmpty : nOther);
            }
    }
    // The second pass runs only when the cells are mixed. Of 10 visited cells with 4 counted in
    // nEmpty and 6 in nOther, the first with state 1 or 2 is returned; with 10 and 0 there is no
    // second pass and the fixed text below is the answer. The same text is returned for a stock
    // without racks, so it does not prove that the cell exists.
    if (nVisited != nEmpty && nVisited != nOther)
        for (CGLElement* p : m_WorkList)
        {
            CGLRack* pRack = AsRack(p);
            if (pRack == nullptr)
                continue;
            const int nStart = pRack->GetStartBayNumber();
            for (int nLevel = 1; nLevel <= pRack->GetLevelCount(); ++nLevel)
                for (int nBay = nStart; nBay < nStart + pRack->GetBayCount(); ++nBay)
                    if (const int nState = pRack->GetCellState(nBay, nLevel);
                        nState == 1 || nState == 2)
                        return text(pRack->GetBank(), nBay, nLevel);
        }
    return "01-01-01";
}

// A rack's own nonzero limit goes first. Text that does not parse, a bank and bay without a rack
// and a rack answering 0 all fall back to the stock's general limit.
int CGLStock::GetAccessLimit(const std::string& strLocation, CGLElement* pRequester)
{
    int nBank = 0, nBay = 0, nLevel = 0;
    if (ParseLocation(strLocation, &nBank, &nBay, &nLevel))
        if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
            if (const int n = pRack->GetAccessLimit(strLocation, pRequester); n != 0)
                return n;
    return GetMaxOfAccess();
}

bool CGLStock::GetLocationText(CGLElement* pLoad, std::string& strOut)
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsGroup() && p->GetLocationText(pLoad, strOut))
        {
            strOut = m_strLocationPrefix + "-" + strOut;
            return true;
        }
    return false;
}

// The first element that knows a place answers. Unlike GetLocationText, nothing is put in front of
// the text here, so strOut holds the element's answer as given.
bool CGLStock::GetLocationName(const std::string& strProduct, const std::string& strKind, int nNeed,
                               std::string& strOut)
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsGroup() && p->GetLocationName(strProduct, strKind, nNeed, strOut))
            return true;
    return false;
}

// ---- Cell operations ----

int CGLStock::GetRackCellState(int nBank, int nBay, int nLevel) const
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->GetCellState(nBay, nLevel) : 0;
}

int CGLStock::CountProductInCell(int nBank, int nBay, int nLevel, const std::string& strProduct,
                                 const std::string& strKind)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->CountProductInCell(nBay, nLevel, strProduct, strKind) : 0;
}

// The prefix must equal the stock's own, letter for letter. An address meant for another stock is
// thus refused here even if this one has a rack with the same bank and bay.
CGLElement* CGLStock::FindCellObject(const std::string& strPrefix, int nBank, int nBay, int nLevel,
                                     int nMask)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack != nullptr && strPrefix == m_strLocationPrefix
               ? pRack->FindCellObject(strPrefix, nBank, nBay, nLevel, nMask)
               : nullptr;
}

bool CGLStock::GetCellSize(const std::string& strPrefix, int nBank, int nBay, int nLevel,
                           float& fLength, float& fWidth, float& fHeight)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack != nullptr && strPrefix == m_strLocationPrefix &&
           pRack->GetCellSize(strPrefix, nBank, nBay, nLevel, fLength, fWidth, fHeight);
}

CGLElement* CGLStock::TakeLoadWithProduct(int nBank, int nBay, int nLevel,
                                          const std::string& strProduct, int nCount)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->TakeLoadWithProduct(nBay, nLevel, strProduct, nCount) : nullptr;
}

// Without a rack the result is null and *pTaken is not written, so the caller must set it
// beforehand or look at the result first.
CGLElement* CGLStock::PickQuantityFromCell(int nBank, int nBay, int nLevel,
                                           const std::string& strProduct,
                                           const std::string& strKind, int nNeed, int* pTaken,
                                           int bForce)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->PickQuantityFromCell(nBay, nLevel, strProduct, strKind, nNeed, pTaken,
                                               bForce)
                 : nullptr;
}

int CGLStock::HasProductQuantity(int nBank, int nBay, int nLevel, const std::string& strProduct,
                                 const std::string& strKind, int nNeed)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->HasProductQuantity(nBay, nLevel, strProduct, strKind, nNeed) : 0;
}

bool CGLStock::IsValidCell(int nBank, int nBay, int nLevel)
{
    // Three zeros are accepted without a rack; a partly zero address still has to pass the rack's
    // own check.
    if (nBank == 0 && nBay == 0 && nLevel == 0)
        return true;
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack != nullptr && pRack->IsValidCell(nBank, nBay, nLevel);
}

int CGLStock::ReserveCell(int nBank, int nBay, int nLevel)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->ReserveCell(nBay, nLevel) : 0;
}

// Without a matching rack *pX and *pZ stay as they were, and there is no return value to tell. The
// same holds for the other void point methods below, so callers should set the outputs first.
void CGLStock::GetAislePoint(float x, float z, int nBank, int nBay, float* pX, float* pZ)
{
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        pRack->GetAislePoint(x, z, 1, nBay, pX, pZ);
}

void CGLStock::GetAislePointTowards(float x, float z, int nBank, int nBay, float* pX, float* pZ)
{
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        pRack->GetAislePointTowards(x, z, pX, pZ, nBay);
}

bool CGLStock::GetCellWorldPosition(int nBank, int nBay, int nLevel, float* pX, float* pY,
                                    float* pZ)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    if (pRack == nullptr)
        return false;
    pRack->GetCellWorldPosition(1, nBay, nLevel, pX, pY, pZ);
    return true;
}

bool CGLStock::GetCellWorldPosition2(int nBank, int nBay, int nLevel, float* pX, float* pY,
                                     float* pZ, int nArg)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    if (pRack == nullptr)
        return false;
    pRack->GetCellWorldPosition2(1, nBay, nLevel, pX, pY, pZ, nArg);
    return true;
}

void CGLStock::GetCellInputPoint(float /*x*/, float /*z*/, int nBank, int nBay, float* pX,
                                 float* pZ)
{
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        pRack->GetCellInputPoint(1, nBay, pX, pZ);
}

void CGLStock::GetCellInputPoint2(float /*x*/, float /*z*/, int nBank, int nBay, float* pX,
                                  float* pZ)
{
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        pRack->GetCellEntryPoint(1, nBay, pX, pZ);
}

void CGLStock::AddCellRoutePoint(float x, float z, int nBank, int nBay, CPoint2DList& list,
                                 float /*fReach*/)
{
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        pRack->AddCellRoutePoint(x, z, 1, nBay, list);
}

void CGLStock::AddCellRoutePoint2(float x, float z, int nBank, int nBay, CPoint2DList& list,
                                  float /*fReach*/)
{
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        pRack->AddCellRoutePoint2(x, z, 1, nBay, list);
}

bool CGLStock::ReleaseReservationAt(int nBank, int nBay, int nLevel)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    // The rack receives pointers to this method's own copies of bay and level, so whatever it
    // writes there does not reach the caller.
    return pRack != nullptr && pRack->ReleaseReservationOf(&nBay, &nLevel) != 0;
}

bool CGLStock::Checkout(int /*nBank*/, int /*nBay*/, int /*nLevel*/,
                        const std::string& /*strOrder*/, const std::string& /*strBarCode*/,
                        const std::string& /*strDestination*/, const std::string& /*strText*/)
{
    return false;
}

// Only asks the rack whether the lane is ready. A 0 can mean not ready, text that does not parse,
// or no such rack.
int CGLStock::ExecuteFlowRackCommand(int nArg, const std::string& strLocation)
{
    int nBank = 0, nBay = 0, nLevel = 0;
    if (!ParseLocation(strLocation, &nBank, &nBay, &nLevel))
        return 0;
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack != nullptr ? pRack->IsLaneReady(nArg, nBay, nLevel) : 0;
}

CGLElement* CGLStock::TakeLoadFromCell(int nBank, int nBay, int nLevel)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    CGLElement* pLoad = pRack ? pRack->TakeLoadFromCell(nBay, nLevel) : nullptr;
    // Done only once a load has really come out; a take that yields nothing leaves the cell's
    // pallet alone.
    if (pLoad != nullptr)
        RemoveEmptyPallet(nBank, nBay, nLevel);
    return pLoad;
}

int CGLStock::GetMissingProduct(int nBank, int nBay, int nLevel, const std::string& strProduct,
                                int* pN)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->GetMissingProduct(nBay, nLevel, strProduct, pN) : 0;
}

int CGLStock::SetMissingProduct(int nBank, int nBay, int nLevel, const std::string& strProduct,
                                int n)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->SetMissingProduct(nBay, nLevel, strProduct, n) : 0;
}

int CGLStock::AddMissingProduct(int nBank, int nBay, int nLevel, const std::string& strProduct,
                                int nDelta, int nArg)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->AddMissingProduct(nBay, nLevel, strProduct, nDelta, nArg) : 0;
}

int CGLStock::GetVirtualStockInfo(int nBank, int nBay, int nLevel, const std::string& strName,
                                  int* pA, int* pB, int* pC, int* pD)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->GetVirtualStockInfo(nBay, nLevel, strName, pA, pB, pC, pD) : 0;
}

int CGLStock::SetVirtualStockInfo(int nBank, int nBay, int nLevel, const std::string& strName,
                                  int a, int b, int c, int d)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->SetVirtualStockInfo(nBay, nLevel, strName, a, b, c, d) : 0;
}

int CGLStock::CountProductInWorkLists(const std::string& strProduct, const std::string& strKind,
                                      const std::string& strArg, std::vector<std::string>& list)
{
    int nTotal = 0;
    ForEachRack([&](CGLRack* p)
                { nTotal += p->CountProductInWorkList(strProduct, strKind, strArg, list); });
    return nTotal;
}

int CGLStock::CountProductInCellPallets(int nBank, int nBay, int nLevel,
                                        const std::string& strProduct, int* pN)
{
    *pN = 0;
    // The count was set to 0 above, so it is defined even when no rack holds the cell. The pointer
    // must therefore not be null.
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->CountProductInCellPallets(nBay, nLevel, strProduct, pN) : 0;
}

int CGLStock::CountPalletsInCell(int nBank, int nBay, int nLevel)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->CountPalletsInCell(nBay, nLevel) : 0;
}

int CGLStock::CountPalletsInBay(int nBank, int nBay)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->CountPalletsInBay(nBay) : 0;
}

int CGLStock::IsEmptyPalletInCell(int nBank, int nBay, int nLevel)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->IsEmptyPalletInCell(nBay, nLevel) : 0;
}

int CGLStock::HasUnits(int nBank, int nBay, int nLevel, int nNeed, int* pN)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->HasUnits(nBay, nLevel, nNeed, pN) : 0;
}

int CGLStock::IsCellReadyToStore(int nBank, int nBay, int nLevel)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->IsCellReadyToStore(nBay, nLevel) : 0;
}

int CGLStock::IsCellReadyToRetrieve(int nBank, int nBay, int nLevel)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->IsCellReadyToRetrieve(nBay, nLevel) : 0;
}

int CGLStock::CanSupplyFromCell(const CElementList* pSpare, int nBank, int nBay, int nLevel)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->CanSupplyFromCell(pSpare, nBay, nLevel) : 0;
}

void CGLStock::SetCellColorAt(int nBank, int nBay, int nLevel, float r, float g, float b)
{
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        pRack->SetCellColor(nBay, nLevel, r, g, b);
}

void CGLStock::ResetCellColorAt(int nBank, int nBay, int nLevel)
{
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        pRack->ResetCellColor(nBay, nLevel);
}

void CGLStock::SetCellCoverState1(int nBank, int nBay, int nLevel)
{
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        pRack->SetCellCoverState1(nBank, nBay, nLevel);
}

void CGLStock::SetCellCoverState2(int nBank, int nBay, int nLevel)
{
    if (CGLRack* pRack = FindRackOfBank(nBank, nBay))
        pRack->SetCellCoverState2(nBank, nBay, nLevel);
}

int CGLStock::SetFirstLoadTexts(int nBank, int nBay, int nLevel, const std::string& strRoute,
                                const std::string& strDestination, const std::string& strBarCode,
                                const std::string& strSortCode)
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->SetFirstLoadTexts(nBay, nLevel, strRoute, strDestination, strBarCode,
                                            strSortCode)
                 : 0;
}

// ---- Operations over all racks ----

int CGLStock::FindFirstCell(CRackCellCursor& cursor)
{
    for (CGLElement* p : m_WorkList)
        if (CGLRack* pRack = AsRack(p); pRack != nullptr && pRack->FindFirstCell(cursor))
            return 1;
    return 0;
}

// Steps the cursor within the rack it stands in, then through the racks behind it in the list. The
// current rack is looked up from the cursor's bank and bay, so a caller must not alter these
// between calls.
int CGLStock::FindNextCell(CRackCellCursor& cursor)
{
    CGLRack* pRack = FindRackOfBank(cursor.nBank, cursor.nBay);
    if (pRack == nullptr)
    {
        cursor.bFound = 0;
        return 0;
    }
    // Racks given one bank share the cells they both hold, which are the first rack's: each is
    // visited in that rack only, or the walk would come back to it for ever.
    auto own = [this, &cursor](CGLRack* p)
    { return FindRackOfBank(cursor.nBank, cursor.nBay) == p; };
    // The ownership test reads the cursor after each step, so it judges the cell just reached. If
    // rack P holds bays 1 to 4 and a later rack Q bays 3 to 6, both under bank 1, Q's bays 3 and 4
    // are skipped and the walk goes on at Q's bay 5.
    for (int bFound = pRack->FindNextCell(cursor); bFound; bFound = pRack->FindNextCell(cursor))
        if (own(pRack))
            return 1;
    auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pRack);
    for (++it; it != m_WorkList.end(); ++it)
        if (CGLRack* pNext = AsRack(*it))
            for (int bFound = pNext->FindFirstCell(cursor); bFound;
                 bFound = pNext->FindNextCell(cursor))
                if (own(pNext))
                    return 1;
    return 0;
}

// The first rack whose operation finds a cell answers, with its bank.
int CGLStock::FirstRackCell(int (CGLRack::*find)(int*, int*), int* pBank, int* pBay, int* pLevel)
{
    // The incoming *pBank is no filter: it is overwritten on success and left alone when 0 is
    // returned. The member pointer lets the three searches below share this loop.
    for (CGLElement* p : m_WorkList)
        if (CGLRack* pRack = AsRack(p))
            if (const int n = (pRack->*find)(pBay, pLevel); n != 0)
            {
                *pBank = pRack->GetBank();
                return n;
            }
    return 0;
}

// Looks without reserving, so a second call may name the same cell. FindAndReserveEmptyCell is the
// one to use when the cell must be held for the caller.
int CGLStock::FindEmptyCell(int* pBank, int* pBay, int* pLevel)
{
    return FirstRackCell(&CGLRack::FindEmptyCell, pBank, pBay, pLevel);
}

int CGLStock::FindAndReserveEmptyCell(int* pBank, int* pBay, int* pLevel)
{
    return FirstRackCell(&CGLRack::FindAndReserveEmptyCell, pBank, pBay, pLevel);
}

int CGLStock::GetFirstCellAddress(int* pBank, int* pBay, int* pLevel)
{
    return FirstRackCell(&CGLRack::GetFirstCellAddress, pBank, pBay, pLevel);
}

// Spreads loads over the racks by starting behind the one that took the last. With racks A, B, C
// and A last, the order is B, C, A. If no element bears the remembered name the search starts at
// the front. A nonzero *pBank restricts it to racks of that bank; zero allows any, and *pBank then
// receives the bank found.
bool CGLStock::FindEmptyCellInRacks(int* pBank, int* pBay, int* pLevel, int nMode)
{
    const std::size_t nCount = m_WorkList.size();
    std::size_t nFirst = 0;
    for (std::size_t i = 0; i < nCount; ++i)
        if (m_WorkList[i] != nullptr && m_WorkList[i]->GetName() == m_strLastRackName)
        {
            nFirst = i + 1;
            break;
        }
    for (std::size_t k = 0; k < nCount; ++k)
    {
        // The remainder wraps the index round, so the last rack used is tried too, but at the end.
        // With an empty list the loop does not run, and there is no division by zero.
        CGLRack* pRack = AsRack(m_WorkList[(nFirst + k) % nCount]);
        if (pRack == nullptr || (*pBank != 0 && pRack->GetBank() != *pBank))
            continue;
        if (pRack->FindAndReserveCellForLoad(pBay, pLevel, nMode))
        {
            *pBank = pRack->GetBank();
            // Remembered by name, so deleting the rack leaves no dangling pointer. Only a
            // successful reservation moves the turn on.
            m_strLastRackName = pRack->GetName();
            return true;
        }
    }
    return false;
}

bool CGLStock::CollectLoadRecords(std::vector<std::vector<std::string>>& rows)
{
    bool bAny = false;
    // The call stands left of the "or" on purpose: the other way round, the first rack with
    // records would keep the later ones from adding theirs.
    ForEachRack([&](CGLRack* p) { bAny = p->CollectLoadRecords(rows) || bAny; });
    return bAny;
}

bool CGLStock::HasGroupName(const std::string& strName) const
{
    bool bFound = false;
    ForEachRack([&](CGLRack* p) { bFound = bFound || p->IsGroupName(strName); });
    return bFound;
}

std::string CGLStock::GetGroupNameAt(int nBank, int nBay) const
{
    CGLRack* pRack = FindRackOfBank(nBank, nBay);
    return pRack ? pRack->GetGroupName() : std::string();
}

void CGLStock::CollectLocationsOfLooseGoods(int nMode, const std::string& strText,
                                            std::vector<std::string>& list)
{
    ForEachRack([&](CGLRack* p) { p->CollectLocationsOfLooseGoods(nMode, strText, list); });
}

void CGLStock::ExportLocationMaster(const std::string& strText,
                                    const std::function<void(const std::string&)>& write, int nMode,
                                    const std::string& strWarehouseCode,
                                    const std::string& strStamp)
{
    ForEachRack(
        [&](CGLRack* p) {
            p->WriteLocationLines(strText, m_strLocationPrefix, write, nMode, strWarehouseCode,
                                  strStamp);
        });
}

void CGLStock::AddListEntries(const std::string& strText, int nCount)
{
    // The same text is added nCount times; a zero or negative count adds nothing.
    for (int i = 0; i < nCount; ++i)
        m_NameList.push_back(strText);
}

// Acts only on a change, so switching on twice does not reset lists already in use. The flag is
// set before the racks are reset and dropped after they are cleared, so the mode reads as on
// during both calls; SetMissingProductMode keeps the same order.
void CGLStock::SetVirtualStockMode(int bOn)
{
    if (bOn && !m_bVirtualStockMode)
    {
        m_bVirtualStockMode = 1;
        ForEachRack([](CGLRack* p) { p->ResetVirtualStockLists(); });
    }
    else if (!bOn && m_bVirtualStockMode)
    {
        ClearVirtualStockLists();
        m_bVirtualStockMode = 0;
    }
}

void CGLStock::SetMissingProductMode(int bOn)
{
    if (bOn && !m_bMissingProductMode)
    {
        m_bMissingProductMode = 1;
        ForEachRack([](CGLRack* p) { p->ResetMissingProductLists(); });
    }
    else if (!bOn && m_bMissingProductMode)
    {
        ClearMissingProductLists();
        m_bMissingProductMode = 0;
    }
}

void CGLStock::ClearVirtualStockLists()
{
    ForEachRack([](CGLRack* p) { p->ClearVirtualStockLists(); });
}

void CGLStock::ClearMissingProductLists()
{
    ForEachRack([](CGLRack* p) { p->ClearMissingProductLists(); });
}

// ---- Receiving loads ----

int CGLStock::AddBox(CGLElement* pLoad)
{
    if (m_bPower == 0 || pLoad == nullptr)
        return 0;
    int nBank = pLoad->GetBank(), nBay = pLoad->GetBay(), nLevel = pLoad->GetLevel();
    // One missing part makes the whole address count as missing, and the load gets the first empty
    // cell instead. The new address is written to the load, so it agrees with the cell passed on
    // below.
    if (nBank <= 0 || nBay <= 0 || nLevel <= 0)
    {
        if (!FindEmptyCell(&nBank, &nBay, &nLevel))
            return 0;
        pLoad->SetLocation(nBank, nBay, nLevel);
    }
    int bMerged = 0;
    // The cell's answer: a refused load stays with the one that offered it.
    if (!AddBoxToLocation(pLoad, nBank, nBay, nLevel, &bMerged))
        return 0;
    // A merged load has gone into what the cell already held and is no longer needed as an element
    // of its own, so it is handed to the document for later removal. The load still counts as
    // received.
    if (bMerged && m_pDocument != nullptr)
        m_pDocument->RemoveElementLater(pLoad);
    return 1;
}

// ---- Workers inside ----

bool CGLStock::EnterStock(CGLElement* pWorker)
{
    if (pWorker == nullptr ||
        std::find(m_Occupants.begin(), m_Occupants.end(), pWorker) != m_Occupants.end())
        return false;
    m_Occupants.push_back(pWorker);
    return true;
}

bool CGLStock::LeaveStock(CGLElement* pWorker)
{
    auto it = std::find(m_Occupants.begin(), m_Occupants.end(), pWorker);
    if (it == m_Occupants.end())
        return false;
    // Those who came later move up one place, so a worker who was over the limit may now be within
    // it.
    m_Occupants.erase(it);
    return true;
}

bool CGLStock::IsOverAccessLimit(CGLElement* pWorker) const
{
    if (pWorker == nullptr)
        return true;
    // A negative limit is raised to 0 first; converted directly to an unsigned type it would
    // become huge and lift the limit.
    const std::size_t nLimit = static_cast<std::size_t>(std::max(m_nAccessLimit, 0));
    const std::size_t nAt = static_cast<std::size_t>(
        std::find(m_Occupants.begin(), m_Occupants.end(), pWorker) - m_Occupants.begin());
    // With a limit of 2 and workers A, B, C inside, A and B at places 0 and 1 are within it and C
    // at place 2 is over. A worker who is not inside gets the place behind the last one and so
    // always counts as over, as everyone does at a limit of 0.
    return nAt >= std::min(nLimit, m_Occupants.size());
}

// ---- The add-rack operation ----

CGLRack* CGLStock::MakeNewRack(float x, float fHeight, float z, const std::string& strName,
                               int nNumber, CElementDocServices* pDocument)
{
    return new CGLRack(x, fHeight, z, strName, nNumber, pDocument, this);
}

// Leaves the choice of rack type to the stock: the callback goes through the stock's own
// MakeNewRack and name prefix, while the steps of placing and attaching stay in AddNewRackToStock.
CGLRack* AddRackToStock(CGLStock* pStock)
{
    if (pStock == nullptr)
        return nullptr;
    return AddNewRackToStock(pStock, pStock->GetNewRackPrefix(),
                             [pStock](float x, float fHeight, float z, const std::string& strName,
                                      int nNumber, CElementDocServices* pDoc) {
                                 return pStock->MakeNewRack(x, fHeight, z, strName, nNumber, pDoc);
                             });
}

// Creates, places and attaches a rack, then enters it in the document. It returns null if the
// stock is null or has no document, if the callback makes no rack, or if the stock refuses it.
CGLRack* AddNewRackToStock(CGLStock* pStock, const char* pszPrefix, const RackMaker& fnMake)
{
    CElementDocServices* pDoc = pStock != nullptr ? pStock->GetDocument() : nullptr;
    if (pDoc == nullptr)
        return nullptr;
    float x = 0.0f, z = 0.0f;
    // Taken before the new rack joins the list, so the rack's own width does not shift its
    // position.
    pStock->GetNextRackPosition(&x, &z);
    int nNumber = 0;
    const std::string strName = pDoc->NewElementName(pszPrefix, &nNumber);
    // On top of the stock's floor plate (its Height): at 0 the rack's feet stood inside it.
    CGLRack* pRack = fnMake(x, pStock->GetStockHeight(), z, strName, nNumber, pDoc);
    if (pRack == nullptr)
        return nullptr;
    pRack->SetPlacedDevice(0); // carried by the stock: picked and moved with it, in its frame
    // The stock passes on its floor field only to children it has at the time, so a rack that
    // comes later has to be given the current value here.
    pRack->SetFloorField(pStock->GetFloorField());
    // A stock that refuses the rack leaves nothing behind: a rack kept in the model that no
    // stock holds would be drawn by none and never run.
    if (!pStock->AddRack(pRack))
    {
        delete pRack;
        return nullptr;
    }
    pDoc->AddNewElement(pRack); // a new element of the model: it takes the lowest active layer
    return pRack;
}
