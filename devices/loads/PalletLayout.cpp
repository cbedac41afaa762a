// Placing, counting, reserving and taking off the children of a pallet.
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLKarioki.h"
#include "elements/DummyBox.h"
#include "elements/ElementDocServices.h"
#include "elements/ManagerNotices.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
constexpr float kRoom = 10.0f; // the room a pallet offers a load it takes

// Reservation barcodes that reserve the place for any load. Both spellings are in use (model
// files carry "UNKOWN"; a dummy box without a barcode has the element default "UNKNOWN"), so
// both mean "any" for counting and for fitting alike.
// The two words for "any load" differ on purpose: a reservation of "UNKNOWN" leaves its place
// free for counting but is fitted only by its own bar code, one of "UNKOWN" takes any load in
// fitting but counts as occupied.
bool IsFreeForCounting(const std::string& str)
{
    return str.empty() || str == "UNKNOWN";
}

bool IsAnyForFitting(const std::string& str)
{
    return str.empty() || str == "UNKOWN";
}

// Only a dummy box answers IsDummy: one virtual call, where the class walk would cost a pallet
// of many units a walk per unit and placement (placing a unit asks this of every unit).
CDummyBox* AsDummy(CGLElement* p)
{
    return p != nullptr && p->IsDummy() ? static_cast<CDummyBox*>(p) : nullptr;
}
} // namespace

bool CGLPallet::IsReservation(CGLElement* p)
{
    const CDummyBox* d = AsDummy(p);
    return d != nullptr && d->GetKind() != 0;
}

bool CGLPallet::IsPlaceholder(CGLElement* p)
{
    const CDummyBox* d = AsDummy(p);
    return d != nullptr && d->GetCount() != 0;
}

bool CGLPallet::IsProbe(CGLElement* p)
{
    const CDummyBox* d = AsDummy(p);
    return d != nullptr && d->GetCount2() != 0;
}

void CGLPallet::ResetLayout()
{
    m_fCursorHeight = 0.0f;
    m_fCursorX = m_fLength / 30.0f;
    m_fCursorY = m_fWidth / 30.0f;
    m_fRowRemain = m_fLength - RowMargin();
    m_fRowDepth = 0.0f;
    m_fHeightRemain = m_fHeight;
    m_fLayerHeight = 0.0f;
    m_fWidthRemain = m_fWidth - m_fWidth / 30.0f;
}

int CGLPallet::CountRealChildren()
{
    int n = 0;
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsDummy())
            ++n;
    return n;
}

bool CGLPallet::AllChildrenArePlaceholders() const
{
    for (CGLElement* p : m_WorkList)
        if (!IsPlaceholder(p))
            return false;
    return true;
}

// ---- Limits ----

bool CGLPallet::IsRefused(CGLElement* pLoad)
{
    // Only a count limit asks for the count of the children; without one the answer is known.
    if (m_nMaxCount <= 0)
        return m_nMaxCount == -1 && IsOverCapacity(pLoad);
    return PlacesTakenFor(pLoad);
}

bool CGLPallet::PlacesTakenFor(CGLElement* pLoad) const
{
    const bool bLoadIsDummy = pLoad != nullptr && pLoad->IsDummy();
    const bool bLoadIsReservation = bLoadIsDummy && IsReservation(pLoad);
    int nCount = 0;
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr)
            continue;
        if (!p->IsDummy())
        {
            ++nCount;
            continue;
        }
        if (IsPlaceholder(p))
            continue;
        if (bLoadIsReservation)
        {
            ++nCount; // a reservation never shares a place with another dummy
            continue;
        }
        if (IsReservation(p))
        {
            const std::string strReserved = p->GetBarCode();
            if (!bLoadIsDummy)
            {
                if (pLoad == nullptr || IsFreeForCounting(strReserved))
                    continue;
                if (pLoad->GetBarCode() == strReserved)
                    return false; // the load has its place
                ++nCount;
            }
            else
            {
                const std::string strLoad = pLoad->GetBarCode();
                if (IsFreeForCounting(strReserved) || IsFreeForCounting(strLoad) ||
                    strLoad == strReserved)
                    continue;
                ++nCount;
            }
            continue;
        }
        ++nCount; // a plain dummy
    }
    return nCount >= m_nMaxCount;
}

bool CGLPallet::IsOverCapacity(CGLElement* pLoad)
{
    if (pLoad != nullptr)
        return false;
    if (VolumeExceeded())
    {
        m_bFull = 1;
        return true;
    }
    return false;
}

bool CGLPallet::VolumeExceeded() const
{
    double dSum = 0.0;
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
            dSum += p->GetContentVolume();
    return dSum > m_dVolume;
}

int CGLPallet::IsFull()
{
    if (m_nMaxCount > 0)
        return CountRealChildren() >= m_nMaxCount ? 1 : 0;
    if (m_nMaxCount == -1)
        return IsOverCapacity(nullptr) ? 1 : 0;
    return 0;
}

int CGLPallet::IsComplete()
{
    if (!m_bFull)
        return 0;
    for (CGLElement* p : m_WorkList)
        if (IsReservation(p))
            return 0;
    return 1;
}

float CGLPallet::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    if (IsRefused(pLoad) || (GetLimit() && m_bFull))
        return 0.0f;
    return kRoom;
}

float CGLPallet::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    // IsRefused without a load and without marking the pallet full.
    const bool bRefused =
        m_nMaxCount <= 0 ? m_nMaxCount == -1 && VolumeExceeded() : PlacesTakenFor(nullptr);
    if (bRefused || (GetLimit() && m_bFull))
        return 0.0f;
    return kRoom;
}

// ---- Placing ----

int CGLPallet::AddBox(CGLElement* pLoad)
{
    // A load placed by hand after robot-placed ones: the robot's loads go into the grid first.
    if (pLoad != nullptr && !m_WorkList.empty() && m_WorkList.back() != nullptr &&
        m_WorkList.back()->HasBit(LOAD_ROBOT_PLACED) && !pLoad->HasBit(LOAD_ROBOT_PLACED))
        ArrangeChildren(1);
    return PlaceChild(pLoad, 0);
}

int CGLPallet::PlaceChild(CGLElement* pLoad, int bQuiet)
{
    if (pLoad == nullptr || pLoad == this || IsRefused(pLoad))
        return 0;
    if ((!pLoad->IsDummy() || IsProbe(pLoad)) && FitIntoReservation(pLoad, bQuiet))
        return 1;
    if (FitIntoPlaceholder(pLoad, bQuiet))
        return 1;
    if (m_WorkList.empty() && m_nForm != 9)
        ResetLayout();
    const float L = pLoad->GetLength();
    const float W = pLoad->GetWidth();
    const float H = pLoad->GetStackHeight();
    if (m_nForm == 9)
        return PlaceFourPlace(pLoad, bQuiet, H);
    const bool bProbe = IsProbe(pLoad);

    // Behind the last child of the current row.
    if (L + m_fXGap < m_fRowRemain)
    {
        const float y = W > m_fWidth ? 0.0f : m_fCursorY + W / 2.0f - m_fWidth / 2.0f;
        pLoad->SetPosition(m_fCursorX + L / 2.0f - m_fLength / 2.0f, m_fCursorHeight, y);
        if (bProbe)
            return 1;
        m_fCursorX += L + m_fXGap;
        m_fRowRemain -= L + m_fXGap;
        m_fRowDepth = std::max(m_fRowDepth, W);
        m_fLayerHeight = std::max(m_fLayerHeight, H);
        if (!(L + m_fXGap < m_fRowRemain) && !(m_fWidthRemain - m_fRowDepth > W + m_fZGap) &&
            !(m_fHeightRemain - m_fLayerHeight > H + m_fYGap) && GetLimit())
            m_bFull = 1;
        RegisterChild(pLoad, nullptr, bQuiet);
        return 1;
    }

    // A new row beside the current one.
    const float t = m_fZGap + m_fRowDepth;
    m_fRowDepth = 0.0f;
    m_fCursorY += t;
    m_fWidthRemain -= t;
    m_fCursorX = m_fLength / 30.0f;
    m_fRowRemain = m_fLength - RowMargin();
    if (W + m_fZGap < m_fWidthRemain)
    {
        pLoad->SetPosition(m_fCursorX + L / 2.0f - m_fLength / 2.0f, m_fCursorHeight,
                           m_fCursorY + W / 2.0f - m_fWidth / 2.0f);
        if (bProbe)
            return 1;
        m_fCursorX += L + m_fXGap;
        m_fRowRemain -= L + m_fXGap;
        m_fRowDepth = std::max(m_fRowDepth, W);
        m_fLayerHeight = std::max(m_fLayerHeight, H);
        if (!(m_fWidthRemain - m_fRowDepth > W + m_fZGap) &&
            !(m_fHeightRemain - m_fLayerHeight > H + m_fYGap) && GetLimit())
            m_bFull = 1;
        RegisterChild(pLoad, nullptr, bQuiet);
        return 1;
    }

    // A new layer on top.
    m_fCursorX = m_fLength / 30.0f;
    m_fCursorY = m_fWidth / 30.0f;
    m_fRowRemain = m_fLength - RowMargin();
    m_fWidthRemain = m_fWidth - m_fWidth / 30.0f;
    m_fCursorHeight += m_fYGap + m_fLayerHeight;
    m_fHeightRemain -= m_fYGap + m_fLayerHeight;
    m_fLayerHeight = 0.0f;
    if (!(m_fHeightRemain - 0.001f > H) && GetLimit())
    {
        // The layer cursors stay advanced: the pallet is full by height.
        m_bFull = 1;
        m_fHeightRemain = -1.0f;
        m_fRoomLength = -1.0f;
        return 0;
    }
    pLoad->SetPosition(m_fCursorX + L / 2.0f - m_fLength / 2.0f, m_fCursorHeight,
                       m_fCursorY + W / 2.0f - m_fWidth / 2.0f);
    if (bProbe)
        return 1;
    m_fCursorX += L + m_fXGap;
    m_fRowRemain -= L + m_fXGap;
    RegisterChild(pLoad, nullptr, bQuiet);
    m_fRowDepth = std::max(m_fRowDepth, W);
    m_fLayerHeight = std::max(m_fLayerHeight, H);
    return 1;
}

int CGLPallet::PlaceFourPlace(CGLElement* pLoad, int bQuiet, float fHeight)
{
    const int n = static_cast<int>(m_WorkList.size());
    if (n >= 4)
    {
        m_bFull = 1;
        m_fHeightRemain = -1.0f;
        m_fRoomLength = -1.0f;
        return 0;
    }
    float x = n < 2 ? 0.35f : 0.07f;
    const float z = n < 2 ? 0.61f : 0.0f;
    float y = (n % 2) == 0 ? 0.0f : 0.37f;
    if (pLoad->GetLength() < pLoad->GetWidth())
    {
        const float fOldX = x;
        x = -y;
        y = fOldX;
    }
    pLoad->SetPosition(x * m_fScale, z * m_fScale, y * m_fScale);
    // A probe only asks whether a place is free: it never takes one.
    if (IsProbe(pLoad))
        return 1;
    RegisterChild(pLoad, nullptr, bQuiet);
    m_fLayerHeight = std::max(m_fLayerHeight, fHeight);
    if (m_WorkList.size() == 4)
    {
        if (m_pParentDevice != nullptr)
        {
            m_pParentDevice->NotifyHolderChanged(1, this);
            ApplyClosingMark(pLoad, bQuiet);
        }
        if (!m_bFull && GetLimit())
            m_bFull = 1;
    }
    return 1;
}

std::size_t CGLPallet::FirstPossibleDummy()
{
    std::size_t n = m_nPlainLead;
    if (n > m_WorkList.size() || (n > 0 && (m_WorkList.data() != m_pPlainLeadStorage ||
                                            m_WorkList[n - 1] != m_pPlainLeadLast)))
        n = 0;
    while (n < m_WorkList.size() && AsDummy(m_WorkList[n]) == nullptr)
        ++n;
    m_nPlainLead = n;
    m_pPlainLeadStorage = m_WorkList.data();
    m_pPlainLeadLast = n > 0 ? m_WorkList[n - 1] : nullptr;
    return n;
}

bool CGLPallet::FitIntoReservation(CGLElement* pLoad, int bQuiet)
{
    const bool bLoadIsDummy = pLoad->IsDummy();
    for (std::size_t i = FirstPossibleDummy(); i < m_WorkList.size(); ++i)
    {
        CGLElement* p = m_WorkList[i];
        if (!IsReservation(p) || p == pLoad)
            continue;
        const std::string strReserved = p->GetBarCode();
        const bool bMatch = IsAnyForFitting(strReserved) || strReserved == pLoad->GetBarCode() ||
                            (bLoadIsDummy && IsAnyForFitting(pLoad->GetBarCode()));
        if (!bMatch)
            continue;
        // The stack height: the grid places a load by the height it takes when stacked.
        if (pLoad->GetLength() > p->GetLength() || pLoad->GetWidth() > p->GetWidth() ||
            pLoad->GetStackHeight() > p->GetHeight())
            continue;
        pLoad->CopyPositionFrom(p);
        if (!bLoadIsDummy)
            RegisterChild(pLoad, p, bQuiet);
        return true;
    }
    return false;
}

bool CGLPallet::FitIntoPlaceholder(CGLElement* pLoad, int bQuiet)
{
    // A placeholder being put back by a rearrangement never takes another one's place.
    if (IsPlaceholder(pLoad))
        return false;
    for (std::size_t i = FirstPossibleDummy(); i < m_WorkList.size(); ++i)
    {
        CGLElement* p = m_WorkList[i];
        if (!IsPlaceholder(p))
            continue;
        if (p->GetLength() < pLoad->GetLength() || p->GetWidth() < pLoad->GetWidth() ||
            p->GetHeight() < pLoad->GetStackHeight())
            continue;
        pLoad->CopyPositionFrom(p);
        if (!IsProbe(pLoad))
            RegisterChild(pLoad, p, bQuiet);
        return true;
    }
    return false;
}

void CGLPallet::RegisterChild(CGLElement* pLoad, CGLElement* pReplaced, int bQuiet)
{
    // A child laid out again (the pallet closing a gap, or an undone delete giving one back among
    // them) is handed over to no one: it keeps its locations, which a load on a pallet stored in
    // a rack names by the one that stored it, as its pallet does.
    if (pLoad->GetParentDevice() != this)
        pLoad->SetParentDevice(this);
    else
        pLoad->SetChanged(true);
    pLoad->SetPlacedDevice(0);
    const std::string strBatch = pLoad->GetBatchID();
    if (!strBatch.empty())
        m_strBatchID = strBatch;
    auto it = pReplaced != nullptr ? std::find(m_WorkList.begin(), m_WorkList.end(), pReplaced)
                                   : m_WorkList.end();
    if (it != m_WorkList.end())
    {
        *it = pLoad;
        DiscardDummy(pReplaced);
    }
    else
    {
        m_WorkList.push_back(pLoad);
        // The pallet takes the trace codes of the new child (and of what it holds) it lacks.
        CInsertionOrderedMap<std::string> codes;
        pLoad->CopyAttributesFrom(codes);
        if (!codes.IsEmpty())
            CopyAttributesTo(codes);
    }
    if (IsFull())
        m_bFull = 1;
    ApplyClosingMark(pLoad, bQuiet);
    if (!bQuiet && m_pParentDevice != nullptr)
    {
        m_pParentDevice->NotifyHolderChanged(1, this);
        NotifyDeliverySlipManagers(m_pParentDevice, pLoad);
    }
    if (!m_bFull && GetLimit() && ProbeRoom(nullptr) < 0.001f)
        m_bFull = 1;
}

void CGLPallet::ApplyClosingMark(CGLElement* pLoad, int bQuiet)
{
    if (bQuiet || m_pParentDevice == nullptr || pLoad == nullptr)
        return;
    const bool bClosingHolder = m_pParentDevice->IsRack() != 0 || m_pParentDevice->IsPalletizer() ||
                                m_pParentDevice->IsKindOf(RUNTIME_CLASS(CGLKarioki));
    if (bClosingHolder && pLoad->IsLoadMark2())
    {
        pLoad->SetLoadMark2(0);
        m_bFull = 1;
    }
}

float CGLPallet::ProbeRoom(CGLElement* pLoad)
{
    if (IsRefused(pLoad))
        return 0.0f;
    if (!GetLimit())
        return kRoom;
    CDummyBox* pProbe = new CDummyBox;
    pProbe->SetCount2(1);
    if (pLoad != nullptr)
        pProbe->SetSize(pLoad->GetLength(), pLoad->GetWidth(), pLoad->GetHeight());
    else
        pProbe->SetSize(m_fChildLength, m_fChildWidth, m_fChildHeight);
    float fRoom = 0.0f;
    if (!(m_fHeightRemain < pProbe->GetHeight()))
        fRoom = AddBox(pProbe) != 0 ? kRoom : 0.0f;
    // A probe never stays: no placement step registers one.
    delete pProbe;
    return fRoom;
}

int CGLPallet::AddReservation(bool bSetBarcode, bool bUseSize, const std::string& strBarcode,
                              float fLength, float fWidth, float fHeight)
{
    CDummyBox* pDummy = new CDummyBox;
    if (bUseSize)
        pDummy->SetSize(fLength, fWidth, fHeight);
    else
        pDummy->SetSize(m_fChildLength, m_fChildWidth, m_fChildHeight);
    pDummy->SetPosition(0.0f, 0.0f, 0.0f);
    // The reservation mark is the kind, not the count: a counted dummy keeps a taken-off
    // child's place, and the two are laid out and dropped differently.
    pDummy->SetKind(1);
    pDummy->SetColor1(0.8f, 0.0f, 0.0f);
    pDummy->SetDocument(m_pDocument);
    if (bSetBarcode)
        pDummy->SetBarCode(strBarcode);
    if (AddBox(pDummy) != 0)
        return 1;
    delete pDummy;
    return 0;
}

// ---- Rearranging ----

int CGLPallet::ArrangeChildren(int bDropPlaceholders)
{
    CElementList aChildren;
    aChildren.swap(m_WorkList);
    CElementList aKept;
    for (CGLElement* p : aChildren)
    {
        if (p == nullptr)
            continue;
        p->SetBit(LOAD_ROBOT_PLACED, false);
        p->SetRotationZ(0.0f);
        if (bDropPlaceholders && IsPlaceholder(p))
            DiscardDummy(p);
        else
            aKept.push_back(p);
    }
    ResetLayout();
    const int nMaxCount = m_nMaxCount;
    m_nMaxCount = 0;
    for (CGLElement* p : aKept)
        if (PlaceChild(p, 1) == 0)
        {
            // A load that no longer fits under Limit stays on the pallet where it stood, so that
            // it never drops out of every holder; the pallet is full.
            m_WorkList.push_back(p);
            m_bFull = 1;
        }
    m_nMaxCount = nMaxCount;
    return 1;
}

// ---- Taking children off ----

CDummyBox* CGLPallet::MakePlaceholderFor(CGLElement* pChild)
{
    CDummyBox* pDummy = new CDummyBox;
    pDummy->SetCount(1);
    pDummy->SetSize(pChild->GetLength(), pChild->GetWidth(), pChild->GetHeight());
    pDummy->CopyPositionFrom(pChild);
    pDummy->SetColor1(0.0f, 0.0f, 0.8f);
    pDummy->SetDocument(m_pDocument);
    pDummy->SetParentLink(this);
    ++m_nPlaceholderCount;
    m_nPlainLead = 0; // it takes the child's place, which may lie before the mark
    return pDummy;
}

void CGLPallet::DiscardDummy(CGLElement* pDummy)
{
    if (pDummy == nullptr)
        return;
    if (IsPlaceholder(pDummy) && m_nPlaceholderCount > 0)
        --m_nPlaceholderCount;
    pDummy->SetParentLink(nullptr);
    if (m_pDocument != nullptr && m_pDocument->IsInElementList(pDummy))
        m_pDocument->RemoveElement(pDummy, 1); // deletes it
    else
        delete pDummy;
}

void CGLPallet::VacatePlace(CGLElement* pChild)
{
    auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pChild);
    if (it == m_WorkList.end())
        return;
    if (pChild->HasBit(LOAD_ROBOT_PLACED))
    {
        // A robot-placed child has no grid place to keep.
        m_WorkList.erase(it);
        pChild->SetBit(LOAD_ROBOT_PLACED, false);
        return;
    }
    if (m_bCompactOnRemoval)
    {
        m_WorkList.erase(it);
        ArrangeChildren(1);
        return;
    }
    *it = MakePlaceholderFor(pChild);
    if (AllChildrenArePlaceholders())
        ArrangeChildren(1);
}

int CGLPallet::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    for (auto it = m_WorkList.rbegin(); it != m_WorkList.rend(); ++it)
    {
        CGLElement* p = *it;
        if (p == nullptr || p->IsDummy())
            continue;
        if (!strCode.empty() && p->GetBarCode() != strCode)
            continue;
        if (ppOut != nullptr)
            *ppOut = p;
        VacatePlace(p);
        m_bFull = 0;
        return 1;
    }
    return 0;
}

CGLElement* CGLPallet::PopLastWork()
{
    CGLElement* p = nullptr;
    return FindWorkByBarCode(&p, std::string()) != 0 ? p : nullptr;
}

CGLElement* CGLPallet::TakeChildAtFromList(int nPosition, int nListKind)
{
    CElementList& list = nListKind == 4 ? m_WorkList2 : m_WorkList;
    if (nPosition < 0 || nPosition >= static_cast<int>(list.size()))
        return nullptr;
    CGLElement* p = list[static_cast<std::size_t>(nPosition)];
    if (p == nullptr)
        return nullptr;
    list[static_cast<std::size_t>(nPosition)] = MakePlaceholderFor(p);
    if (AllChildrenArePlaceholders())
        ArrangeChildren(1);
    return p;
}

CGLElement* CGLPallet::TakeChildAt(int nPosition)
{
    return TakeChildAtFromList(nPosition, 3);
}

void CGLPallet::TakeChildrenByDestination(const std::string& strDestination,
                                          const std::string& strSortKey, CElementList& out)
{
    for (CGLElement*& p : m_WorkList)
    {
        // A placeholder only keeps a place: handed out, it would leave another in its stead.
        if (p == nullptr || IsPlaceholder(p))
            continue;
        if (!strDestination.empty() && p->GetDestination() != strDestination)
            continue;
        if (!strSortKey.empty() && p->GetLoadText1() != strSortKey)
            continue;
        out.push_back(p);
        p = MakePlaceholderFor(p);
    }
    if (m_bCompactOnRemoval || AllChildrenArePlaceholders())
        ArrangeChildren(1);
}

void CGLPallet::RemoveDummyBoxes()
{
    CElementList aKept;
    for (CGLElement* p : m_WorkList)
    {
        if (p != nullptr && p->IsDummy())
            DiscardDummy(p);
        else
            aKept.push_back(p);
    }
    m_WorkList.swap(aKept);
}

void CGLPallet::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    if (std::find(m_WorkList.begin(), m_WorkList.end(), pGone) != m_WorkList.end())
        VacatePlace(pGone);
    if (m_pParentDevice != nullptr && m_pParentDevice->IsDepalletizer())
        m_pParentDevice->ForgetHeldObject(pGone);
    if (m_pHeldObject2 == pGone)
        m_pHeldObject2 = nullptr;
    CBASEWork::OnElementDeleted(pGone);
}

void CGLPallet::GetUnlistedParts(std::vector<CGLElement*>& parts) const
{
    for (CGLElement* p : m_WorkList)
        if (AsDummy(p) != nullptr)
            parts.push_back(p);
}

int CGLPallet::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    int nHeldKind = -1, nHeldIndex = 0;
    if (pChild == nullptr || nKind != 0 || FindChildPlace(pChild, &nHeldKind, &nHeldIndex))
        return CBASEWork::InsertChildAt(pChild, nKind, nIndex);
    // A child put back (an undone delete) takes the place its own placeholder kept, the one
    // standing where it stood: a row of places shares one X. The placeholder is the pallet's, so
    // it goes through the pallet and its count of kept places with it.
    auto it = std::find_if(m_WorkList.begin(), m_WorkList.end(),
                           [pChild](CGLElement* p)
                           {
                               return IsPlaceholder(p) && p->GetLocalX() == pChild->GetLocalX() &&
                                      p->GetPositionY() == pChild->GetPositionY() &&
                                      p->GetPositionZ() == pChild->GetPositionZ();
                           });
    const bool bKeptPlace = it != m_WorkList.end();
    if (bKeptPlace)
    {
        CGLElement* pDummy = *it;
        m_WorkList.erase(it);
        DiscardDummy(pDummy);
    }
    const auto n =
        static_cast<std::size_t>(std::clamp<long>(nIndex, 0, static_cast<long>(m_WorkList.size())));
    m_WorkList.insert(m_WorkList.begin() + static_cast<std::ptrdiff_t>(n), pChild);
    // Without a kept place the removal closed the gap (or emptied the pallet) and the layout
    // went on from there: laid out again in the list's order, every child stands where it stood
    // before and the next load comes after them all, not onto the one put back. Robot-placed
    // loads have no grid place and keep theirs.
    if (!bKeptPlace &&
        std::none_of(m_WorkList.begin(), m_WorkList.end(),
                     [](CGLElement* p) { return p != nullptr && p->HasBit(LOAD_ROBOT_PLACED); }))
    {
        // The layout turns no child: each keeps the turn it was put on with (a case a worker
        // put on turned round), which the new layout would take from it.
        std::vector<std::pair<CGLElement*, float>> turns;
        for (CGLElement* p : m_WorkList)
            if (p != nullptr)
                turns.emplace_back(p, p->GetRotationZ());
        ArrangeChildren(0);
        for (const auto& [p, fTurn] : turns)
            p->SetRotationZ(fTurn);
    }
    return 1;
}

// ---- Searches ----

CGLElement* CGLPallet::FindWork(int nDepth, const std::string& strKey, int nRemove, int nKeyKind)
{
    if (nDepth <= 0)
        return this;
    auto keyOf = [nKeyKind](CGLElement* p)
    {
        return nKeyKind == 1   ? p->GetShiwakeCode()
               : nKeyKind == 2 ? p->GetDestination()
                               : p->GetBarCode();
    };
    if (nDepth == 1)
    {
        for (CElementList* pList : {&m_WorkList, &m_WorkList2})
            for (auto it = pList->begin(); it != pList->end(); ++it)
            {
                CGLElement* p = *it;
                if (p == nullptr || p->IsDummy() || (!strKey.empty() && keyOf(p) != strKey))
                    continue;
                if (nRemove)
                    pList->erase(it);
                return p;
            }
        return nullptr;
    }
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : CElementList(*pList))
            if (p != nullptr && !p->IsDummy())
                if (CGLElement* pFound = p->FindWork(nDepth - 1, strKey, nRemove, nKeyKind))
                    return pFound;
    return nullptr;
}

namespace
{
// The load that a pallet's or a loose-goods carrier's AddBoxInto hands the arriving load's
// entries to: the pallet takes the last real load of its first list, then of its second, with
// the bar code (any real load for an empty one); the carrier the first real load of either
// list with that very bar code. None for any other holder.
CGLElement* FindAddIntoMatch(CGLElement* pHolder, const std::string& strCode)
{
    if (dynamic_cast<CGLPallet*>(pHolder) != nullptr)
    {
        for (CElementList* pList : {&pHolder->m_WorkList, &pHolder->m_WorkList2})
            for (auto it = pList->rbegin(); it != pList->rend(); ++it)
                if (*it != nullptr && !(*it)->IsDummy() &&
                    (strCode.empty() || (*it)->GetBarCode() == strCode))
                    return *it;
        return nullptr;
    }
    if (dynamic_cast<CGLPalletOfBara*>(pHolder) != nullptr)
        for (CElementList* pList : {&pHolder->m_WorkList, &pHolder->m_WorkList2})
            for (CGLElement* p : *pList)
                if (p != nullptr && !p->IsDummy() && p->GetBarCode() == strCode)
                    return p;
    return nullptr;
}
} // namespace

int CGLPallet::AddBoxInto(CGLElement* pLoad, int nDepth)
{
    if (pLoad == nullptr)
        return 0;
    CGLElement* pMatch = FindAddIntoMatch(this, pLoad->GetBarCode());
    if (pMatch != nullptr && nDepth > 0)
    {
        --nDepth;
        auto* pIntoPallet = dynamic_cast<CGLPallet*>(pMatch);
        auto* pIntoCarrier = dynamic_cast<CGLPalletOfBara*>(pMatch);
        for (CElementList* pList : {&pLoad->m_WorkList, &pLoad->m_WorkList2})
        {
            CElementList entries;
            entries.swap(*pList);
            for (CGLElement* pEntry : entries)
            {
                if (pEntry == nullptr || pEntry->IsDummy())
                {
                    pList->push_back(pEntry);
                    continue;
                }
                // While depth is left a matching pallet or carrier adds the entry in its own
                // way; when it holds a load of the entry's bar code, only what the entry carries
                // moves on and the entry stays on the arriving load.
                if (nDepth > 0 && (pIntoPallet != nullptr || pIntoCarrier != nullptr) &&
                    FindAddIntoMatch(pMatch, pEntry->GetBarCode()) != nullptr)
                {
                    pList->push_back(pEntry);
                    if (pIntoPallet != nullptr)
                        pIntoPallet->AddBoxInto(pEntry, nDepth);
                    else
                        pIntoCarrier->AddBoxInto(pEntry, nDepth);
                    continue;
                }
                // Otherwise the entry leaves the arriving load for the matching one, so that no
                // two loads hold it; one the matching load refuses stays where it was.
                pEntry->SetParentLink(nullptr);
                if (pMatch->AddBox(pEntry) == 0)
                {
                    pEntry->SetParentLink(pLoad);
                    pList->push_back(pEntry);
                }
            }
        }
        if (m_pParentDevice != nullptr)
            m_pParentDevice->NotifyHolderChanged(1, this);
        return 1;
    }
    return AddBox(pLoad);
}

CGLElement* CGLPallet::TakeChildLoad()
{
    for (auto it = m_WorkList.begin(); it != m_WorkList.end(); ++it)
    {
        CGLElement* p = *it;
        if (p == nullptr || p->IsDummy())
            continue;
        CGLElement* pFound = nullptr;
        if (p->IsKindOf(RUNTIME_CLASS(CGLBoxOfCarton)))
        {
            m_WorkList.erase(it);
            pFound = p;
        }
        else if (p->IsKindOf(RUNTIME_CLASS(CBASEWork)))
            pFound = static_cast<CBASEWork*>(p)->TakeChildLoad();
        if (pFound != nullptr)
        {
            pFound->SetParentLink(nullptr);
            return pFound;
        }
    }
    return nullptr;
}
