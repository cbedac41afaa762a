// The temporary placement station's loads: placing, taking, the room answer, dummy boxes and
// reservations, the transfer step, the run reset, the position queries and drawing.
#include "control/GLInTrack.h"
#include "data/KariokiRecords.h"
#include "data/WorkRecorder.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLKarioki.h"
#include "elements/DummyBox.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "geometry/GLSolids.h"
#include "kernel/Message.h"
#include "platform/Messages.h"

#include <GL/gl.h>
#include <algorithm>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
CDummyBox* AsDummy(CGLElement* p)
{
    return p != nullptr && p->IsDummy() && p->IsKindOf(RUNTIME_CLASS(CDummyBox))
               ? static_cast<CDummyBox*>(p)
               : nullptr;
}

bool IsMarked(CDummyBox* p)
{
    return p->GetCount() != 0;
}
bool IsTrial(CDummyBox* p)
{
    return p->GetCount2() != 0;
}
bool IsReserving(CDummyBox* p)
{
    return p->GetKind() != 0;
}

bool IsKnownCode(const std::string& strCode)
{
    return !strCode.empty() && strCode != "UNKNOWN";
}

float VolumeOf(CGLElement* p)
{
    return p->GetLength() * p->GetWidth() * p->GetHeight();
}

CGLBoxOfCarton* AsCarton(CGLElement* p)
{
    return p != nullptr && IsKindOfClassName(p, "CGLBoxOfCarton") ? static_cast<CGLBoxOfCarton*>(p)
                                                                  : nullptr;
}

bool KariokiLoadsIsPalletOfBara(CGLElement* p)
{
    return p != nullptr && IsKindOfClassName(p, "CGLPalletOfBara");
}
} // namespace

// ---- Placing ----

int CGLKarioki::PlaceLoadInArrangement(CGLElement* pEntry, int /*nFlag*/)
{
    if (IsFull(pEntry))
        return 0;
    // The flag is not passed on: the grid takes its height limit from its area, set up once.
    // A refused entry leaves the grid as it was (the grid may have opened a layer to try).
    const CKariokiArrange::CState before = m_arrange.GetState();
    const int n = m_arrange.PlaceLoad(pEntry, pEntry->GetStackHeight());
    if (n == 0)
        m_arrange.SetState(before);
    return n;
}

int CGLKarioki::PlaceLoad(CGLElement* pLoad)
{
    const int n = PlaceLoadInArrangement(pLoad, 0);
    if (n != 0)
    {
        CDummyBox* pBox = AsDummy(pLoad);
        if (pBox == nullptr || !IsTrial(pBox))
        {
            pLoad->SetParentLink(this);
            // The grid may have put the entry in a placeholder's place. A marked box keeps the
            // placeholder it displaced: that one is counted off when it is released (or stays
            // counted when a failed reservation puts it back), so it is not counted off here.
            if (m_nReservedCount > 0 && (pBox == nullptr || pBox->GetTakenSlot() == nullptr))
                m_nReservedCount = CountReservingDummies();
        }
    }
    return n;
}

int CGLKarioki::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    CDummyBox* pBox = AsDummy(pLoad);
    if (pBox == nullptr)
    {
        // A work recorder that has the station as its target records the arrival.
        static const std::string kRecorder = "RecorderTargetDeviceConnect";
        if (!m_IncomingConnectionList.empty())
            if (CGLElement* pRecorder = FindFirstIncoming(kRecorder))
                pRecorder->AddBox(pLoad);
    }
    if (PlaceLoad(pLoad) == 0)
        return 0;
    // A trial box only tests the place: the grid kept nothing and nothing else may change.
    if (pBox != nullptr && IsTrial(pBox))
        return 1;
    // A dummy box keeps its label: it names the load it holds the place for.
    if (m_bAutoIDSet != 0 && pBox == nullptr)
    {
        pLoad->SetBarCode(pLoad->GetName());
        for (CGLElement* p : pLoad->GetWorkList())
            if (p != nullptr)
                p->SetBarCode(p->GetName());
    }
    if (m_bRearrange != 0)
    {
        if (pBox != nullptr)
        {
            // A box that finds no place once the others are re-placed is refused: its sender
            // still holds it and must not hear it was placed.
            RearrangeAround(1, pBox);
            return std::find(m_WorkList.begin(), m_WorkList.end(), pLoad) != m_WorkList.end() ? 1
                                                                                              : 0;
        }
        RearrangeLoads(1);
    }
    // Only loads count in the load volume: a dummy box's share would never be taken off again
    // (the recount and the takes count loads only). Counted before the step, which may hand the
    // load straight on and take its share off again.
    if (pBox == nullptr)
    {
        RegisterContainerReturns(pLoad);
        m_fLoadVolume += VolumeOf(pLoad);
    }
    TransferStep(0.0f, 0, nullptr);
    pLoad->SetFloor(GetFloor());
    return 1;
}

CGLElement* CGLKarioki::FindFirstIncoming(const std::string& strName)
{
    CConnectionPos pos = FindIncomingConnection(this, strName);
    return pos ? GetNextConnection(strName, pos) : nullptr;
}

// ---- The room answer ----

int CGLKarioki::IsFull(CGLElement* pLoad) const
{
    if (m_nMaxCount <= 0)
        return 0;
    CDummyBox* pAsked = AsDummy(pLoad);
    const bool bAskedMarked = pAsked != nullptr && IsMarked(pAsked);
    int n = 0;
    for (CGLElement* p : m_WorkList)
    {
        CDummyBox* pBox = AsDummy(p);
        if (pBox == nullptr)
        {
            ++n;
            continue;
        }
        if (IsReserving(pBox))
            continue;
        if (!IsMarked(pBox))
        {
            ++n;
            continue;
        }
        if (bAskedMarked)
        {
            ++n;
            continue;
        }
        // A marked box keeps a place for its own load only.
        const std::string& strCode = pBox->m_strBarCode;
        if (!IsKnownCode(strCode) || pLoad == nullptr || pLoad->m_strBarCode == strCode)
            continue;
        if (pAsked != nullptr && !IsKnownCode(pAsked->m_strBarCode))
            continue;
        ++n;
    }
    return n >= m_nMaxCount ? 1 : 0;
}

int CGLKarioki::IsReserveLimitReached()
{
    return m_nReserveLimit > 0 && CountMarkedDummyBoxes() + GetWorkCount() >= m_nReserveLimit ? 1
                                                                                              : 0;
}

float CGLKarioki::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    if (IsFull(pLoad))
        return 0.0f;
    if (m_bLimit == 0)
        return 10.0f;
    CDummyBox trial;
    trial.SetSize(pLoad != nullptr ? pLoad->GetLength() : m_fChildLength,
                  pLoad != nullptr ? pLoad->GetWidth() : m_fChildWidth,
                  pLoad != nullptr ? pLoad->GetHeight() : m_fChildHeight);
    trial.SetCount2(1);
    if (m_arrange.IsTooHigh(&trial))
        return 0.0f;
    const int n = AddBox(&trial);
    trial.SetParentLink(nullptr);
    return n != 0 ? 10.0f : 0.0f;
}

float CGLKarioki::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    if (IsFull(nullptr))
        return 0.0f;
    if (m_bLimit == 0)
        return 10.0f;
    // The trial box of the question, placed on a copy of the grid.
    CDummyBox trial;
    trial.SetSize(m_fChildLength, m_fChildWidth, m_fChildHeight);
    trial.SetCount2(1);
    return IsFull(&trial) == 0 && m_arrange.WouldPlace(&trial) ? 10.0f : 0.0f;
}

// ---- Counting ----

int CGLKarioki::GetWorkCount() const
{
    int n = 0;
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsDummy())
            ++n;
    return n;
}

int CGLKarioki::CountMarkedDummyBoxes()
{
    int n = 0;
    for (CGLElement* p : m_WorkList)
        if (CDummyBox* pBox = AsDummy(p); pBox != nullptr && IsMarked(pBox))
            ++n;
    return n;
}

void CGLKarioki::CountLoadsAndMarkedDummies(int* pLoads, int* pMarked)
{
    int nLoads = 0, nMarked = 0;
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr)
            continue;
        if (CDummyBox* pBox = AsDummy(p))
            nMarked += IsMarked(pBox) ? 1 : 0;
        else
            ++nLoads;
    }
    *pLoads = nLoads;
    *pMarked = nMarked;
}

float CGLKarioki::GetFillRatio()
{
    const float fStation = m_fLength * m_fWidth * m_fHeight;
    if (fStation <= 0.0f)
        return 0.0f;
    float fSum = 0.0f;
    for (CGLElement* p : m_WorkList)
        if (p != nullptr)
            fSum += VolumeOf(p);
    return fSum / fStation;
}

void CGLKarioki::RecomputeLoadVolume()
{
    m_fLoadVolume = 0.0f;
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsDummy())
            m_fLoadVolume += VolumeOf(p);
}

int CGLKarioki::CountReservingDummies()
{
    int n = 0;
    for (CGLElement* p : m_WorkList)
        if (CDummyBox* pBox = AsDummy(p); pBox != nullptr && IsReserving(pBox))
            ++n;
    return n;
}

int CGLKarioki::HasBatchID(const std::string& strBatchID)
{
    return std::find(m_listBatchIDs.begin(), m_listBatchIDs.end(), strBatchID) !=
                   m_listBatchIDs.end()
               ? 1
               : 0;
}

int CGLKarioki::FindLoadPosition(const std::string& strCode, float* pX, float* pHeight, float* pY)
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsDummy() && (strCode.empty() || p->m_strBarCode == strCode))
        {
            *pX = p->GetPositionX();
            *pHeight = p->GetPositionZ();
            *pY = p->GetPositionY();
            return 1;
        }
    return 0;
}

CGLElement* CGLKarioki::FindLoadByBarCode(const std::string& strCode, int bSkipMissing)
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsDummy() && (strCode.empty() || p->m_strBarCode == strCode) &&
            !(bSkipMissing != 0 && p->HasMissingItems()))
            return p;
    return nullptr;
}

int CGLKarioki::FindMarkedDummyPosition(const std::string& strCode, float* pX, float* pHeight,
                                        float* pY)
{
    for (CGLElement* p : m_WorkList)
        if (CDummyBox* pBox = AsDummy(p);
            pBox != nullptr && IsMarked(pBox) && pBox->m_strBarCode == strCode)
        {
            *pX = p->GetPositionX();
            *pHeight = p->GetPositionZ();
            *pY = p->GetPositionY();
            return 1;
        }
    return 0;
}

// ---- Taking loads off ----

void CGLKarioki::DeleteEntry(CGLElement* pEntry)
{
    if (CDummyBox* pBox = AsDummy(pEntry))
    {
        pBox->SetParentLink(nullptr);
        delete pBox;
        return;
    }
    pEntry->ResetForRun();
    pEntry->SetParentLink(nullptr);
    if (m_pDocument != nullptr)
        m_pDocument->RemoveElementLater(pEntry);
}

int CGLKarioki::RemoveLoad(CGLElement* pLoad)
{
    return RemoveLoadFrom(pLoad, pLoad->GetPositionX(), pLoad->GetPositionZ(),
                          pLoad->GetPositionY());
}

int CGLKarioki::RemoveLoadFrom(CGLElement* pLoad, float x, float fHeight, float y)
{
    const auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pLoad);
    // A load the station does not hold changes nothing, its worker count included: no worker was
    // asked for a load that never stood here (every caller passes a held load).
    if (it == m_WorkList.end())
        return 0;
    // The in-tracks naming the station hear that it has worked off its loads once only dummy
    // boxes are left, before the others are re-placed. A marked box stays after its own load
    // came and went, so it holds no work back.
    auto notifyWhenWorkedOff = [this]()
    {
        if (std::all_of(m_WorkList.begin(), m_WorkList.end(),
                        [](CGLElement* p) { return p == nullptr || p->IsDummy(); }))
            NotifyConnectedInTracks(this);
    };
    if (m_bRearrange != 0)
    {
        m_WorkList.erase(it);
        notifyWhenWorkedOff();
        RearrangeLoads(1);
    }
    else
    {
        // The placeholder keeps the load's place for the next one of its size.
        CDummyBox* pHolder =
            NewDummy(pLoad->GetLength(), pLoad->GetWidth(), pLoad->GetHeight(), x, fHeight, y);
        pHolder->SetColor1(0.0f, 0.0f, 0.8f);
        pHolder->SetKind(1);
        pHolder->SetParentLink(this);
        *it = pHolder;
        ++m_nReservedCount;
        notifyWhenWorkedOff();
    }
    if (m_nMaxCount > 0)
        --m_nRequestedWorkers;
    return 1;
}

void CGLKarioki::TakeDown(CGLElement* pLoad, const float* pPlace, const std::string* pCode)
{
    // With Rearrange on RemoveLoad re-places the others itself.
    if (pPlace != nullptr)
        RemoveLoadFrom(pLoad, pPlace[0], pPlace[1], pPlace[2]);
    else
        RemoveLoad(pLoad);
    m_fLoadVolume -= VolumeOf(pLoad);
    ForgetLoadRequests(pLoad, pCode != nullptr ? *pCode : pLoad->m_strBarCode);
}

void CGLKarioki::DropPlaceholdersIfAlone()
{
    // Once only placeholders are left no load's place needs keeping: the grid starts afresh.
    if (m_bRearrange == 0 && static_cast<int>(m_WorkList.size()) == m_nReservedCount)
        RearrangeLoads(1);
}

CGLElement* CGLKarioki::NextLoadToTake() const
{
    if (m_bTakeFromHead != 0)
    {
        for (CGLElement* p : m_WorkList)
            if (p != nullptr && !p->IsDummy())
                return p;
        return nullptr;
    }
    for (auto it = m_WorkList.rbegin(); it != m_WorkList.rend(); ++it)
        if (*it != nullptr && !(*it)->IsDummy())
            return *it;
    return nullptr;
}

int CGLKarioki::TakeNextLoad(CGLElement** ppOut)
{
    CGLElement* pFound = NextLoadToTake();
    if (pFound == nullptr)
        return 0;
    if (ppOut != nullptr)
        *ppOut = pFound;
    TakeDown(pFound);
    DropPlaceholdersIfAlone();
    return 1;
}

int CGLKarioki::TakeLoadByBarCode(CGLElement** ppOut, const std::string& strCode, int bRunStep)
{
    CGLElement* pFound = FindLoadByBarCode(strCode, 0);
    if (pFound == nullptr)
        return 0;
    if (ppOut != nullptr)
        *ppOut = pFound;
    TakeDown(pFound);
    DropPlaceholdersIfAlone();
    if (bRunStep != 0)
        TransferStep(0.0f, 0, nullptr);
    return 1;
}

int CGLKarioki::TakeLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || pLoad->IsDummy() ||
        std::find(m_WorkList.begin(), m_WorkList.end(), pLoad) == m_WorkList.end())
        return 0;
    TakeDown(pLoad);
    DropPlaceholdersIfAlone();
    return 1;
}

int CGLKarioki::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    return TakeLoadByBarCode(ppOut, strCode, 1);
}

int CGLKarioki::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    int nHeldKind = -1, nHeldIndex = 0;
    if (pChild == nullptr || nKind != 0 || FindChildPlace(pChild, &nHeldKind, &nHeldIndex))
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    // A load put back (an undone delete) takes the place its placeholder kept, the one standing
    // where it stood. The placeholder is the station's own, released as the station releases
    // any, so it reserves nothing more.
    auto it = std::find_if(m_WorkList.begin(), m_WorkList.end(),
                           [pChild](CGLElement* p)
                           {
                               return AsDummy(p) && p->GetLocalX() == pChild->GetLocalX() &&
                                      p->GetPositionY() == pChild->GetPositionY() &&
                                      p->GetPositionZ() == pChild->GetPositionZ();
                           });
    const bool bKeptPlace = it != m_WorkList.end();
    if (bKeptPlace)
    {
        CDummyBox* pBox = AsDummy(*it);
        m_WorkList.erase(it);
        ReleaseDummy(pBox);
    }
    const auto n =
        static_cast<std::size_t>(std::clamp<long>(nIndex, 0, static_cast<long>(m_WorkList.size())));
    m_WorkList.insert(m_WorkList.begin() + static_cast<std::ptrdiff_t>(n), pChild);
    m_fLoadVolume += VolumeOf(pChild); // as its deletion took it off
    // Without a kept place the removal laid the others out again (or emptied the station) and
    // the grid went on from there: laid out again in the list's order, every load stands where
    // it stood and the grid goes on after them all, not from where the removal left it.
    if (!bKeptPlace && m_bRearrange != 0)
        RearrangeLoads(0);
    return 1;
}

namespace
{
// The word of a load's undo place when the real is the height of the grid's layer.
constexpr int LAYER_KEPT = 1;
} // namespace

void CGLKarioki::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    CGLElement::FindChildPlaceState(pChild, pWord, pReal);
    if (m_bRearrange == 0 || pChild == nullptr || pChild->IsDummy() ||
        std::find(m_WorkList.begin(), m_WorkList.end(), pChild) == m_WorkList.end())
        return;
    *pWord = LAYER_KEPT;
    *pReal = m_arrange.GetState().m_fLayerHeight;
}

void CGLKarioki::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    CGLElement::RestoreChildPlaceState(pChild, nWord, fReal);
    // Laid out again as it came back (InsertChildAt), the grid measured the load without what
    // it carries still to come back.
    if (nWord != LAYER_KEPT || m_bRearrange == 0 || pChild == nullptr ||
        std::find(m_WorkList.begin(), m_WorkList.end(), pChild) == m_WorkList.end())
        return;
    CKariokiArrange::CState state = m_arrange.GetState();
    state.m_fLayerHeight = fReal;
    m_arrange.SetState(state);
}

void CGLKarioki::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    // Only a held entry's volume was counted: another element's deletion leaves it alone.
    if (std::find(m_WorkList.begin(), m_WorkList.end(), pGone) != m_WorkList.end())
    {
        RemoveLoad(pGone);
        m_fLoadVolume -= VolumeOf(pGone);
    }
    m_RaisedBits.erase(pGone);
    m_RaisedPairBits.erase(pGone);
    ForgetReturnReads(pGone);
    CGLElement::OnElementDeleted(pGone);
}

int CGLKarioki::DeletePlaceholders()
{
    // Only the places kept for loads that left: a marked box stands for a load on its way and
    // keeps its reservation. No box is in the document's element list, so none leaves it.
    int n = 0;
    for (auto it = m_WorkList.begin(); it != m_WorkList.end();)
    {
        CDummyBox* pBox = AsDummy(*it);
        if (pBox == nullptr || !IsReserving(pBox))
        {
            ++it;
            continue;
        }
        it = m_WorkList.erase(it);
        pBox->SetParentLink(nullptr);
        delete pBox;
        --m_nReservedCount;
        ++n;
    }
    return n;
}

CGLElement* CGLKarioki::SplitOffCarton(const std::string& strKey1, const std::string& strKey2,
                                       int nContext, int nCount, int& nTaken)
{
    nTaken = 0;
    if (m_WorkList.empty())
        return nullptr;
    CElementList taken;
    int nSum = 0, nRemaining = nCount;
    for (auto it = m_WorkList.begin(); it != m_WorkList.end() && nSum < nCount;)
    {
        CGLElement* p = *it;
        if (p == nullptr || p->IsDummy())
        {
            ++it;
            continue;
        }
        if (CGLBoxOfCarton* pCarton = AsCarton(p))
        {
            const int n = pCarton->CountProduct(strKey1, strKey2);
            if (n == 0)
            {
                ++it;
                continue;
            }
            if (n != -1 && n <= nRemaining)
            {
                it = m_WorkList.erase(it);
                pCarton->SetParentLink(nullptr);
                taken.push_back(pCarton);
                nSum += n;
                nRemaining -= n;
                continue;
            }
        }
        int nGot = 0;
        if (CGLElement* pPart = p->SplitOffCarton(strKey1, strKey2, nContext, nRemaining, nGot))
            taken.push_back(pPart);
        nSum += nGot;
        nRemaining -= nGot;
        ++it;
    }
    if (taken.empty())
        return nullptr;
    CGLElement* pAnswer = nullptr;
    if (CGLBoxOfCarton* pFirst = AsCarton(taken.front()))
    {
        pFirst->SetQuantity(nSum);
        pAnswer = pFirst;
    }
    for (CGLElement* p : taken)
        if (p != pAnswer && m_pDocument != nullptr)
            m_pDocument->RemoveElement(p, 1);
    // Whole cartons left the list without a take: the volume is counted again.
    RecomputeLoadVolume();
    nTaken = nSum;
    return pAnswer;
}

int CGLKarioki::CountProductPieces(const std::string& strKey1, const std::string& strKey2)
{
    int nSum = 0;
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || p->IsDummy())
            continue;
        const int n = p->CountItems(strKey1, strKey2);
        if (n == -1)
            return -1;
        nSum += n;
    }
    return nSum;
}

int CGLKarioki::AddBoxAt(CGLElement* pLoad, const std::string& strContainer)
{
    if (pLoad == nullptr)
        return 0;
    std::string strCode = strContainer;
    if (strCode.empty() && m_bJobRequestKind[5] != 0)
        strCode = m_tableOriconReturn.FindOwnerKey(pLoad->m_strBarCode);
    for (CGLElement* p : m_WorkList)
    {
        if (p == nullptr || p->IsDummy() || !(strCode.empty() || p->m_strBarCode == strCode))
            continue;
        // A load without pieces of its own comes back as one, as it was registered.
        if (m_bJobRequestKind[5] != 0)
            m_tableOriconReturn.SubtractReturn(p->m_strBarCode, pLoad->m_strBarCode,
                                               std::max(1, pLoad->CountPieces()));
        m_tableJobRequests.RemoveJobRequestType(p->m_strBarCode, 8);
        if (p->AddBox(pLoad) != 0)
            return TransferStep(0.0f, 0, nullptr);
    }
    return 0;
}

// ---- Emptying and re-placing ----

int CGLKarioki::RemoveAllLoads()
{
    CElementList entries;
    entries.swap(m_WorkList);
    for (CGLElement* p : entries)
        if (p != nullptr)
            DeleteEntry(p);
    // No entry is left, so no placeholder keeps a place any more.
    m_nReservedCount = 0;
    ResetAreaCorners();
    ResetArrangement();
    return 1;
}

int CGLKarioki::RearrangeLoads(int bDropReservations)
{
    return RearrangeAround(bDropReservations, nullptr);
}

int CGLKarioki::RearrangeAround(int bDropReservations, CDummyBox* pArriving)
{
    CElementList loads, dummies;
    loads.reserve(m_WorkList.size());
    bool bArrived = false;
    for (CGLElement* p : m_WorkList)
    {
        CDummyBox* pBox = AsDummy(p);
        if (pBox == nullptr)
            loads.push_back(p);
        else if (p == pArriving)
            bArrived = true;
        else if (bDropReservations != 0 && IsReserving(pBox))
        {
            pBox->SetParentLink(nullptr);
            ReleaseDummy(pBox);
        }
        else
            dummies.push_back(p);
    }
    // The arriving box comes last: the boxes held before it keep the places they would have.
    if (bArrived)
        dummies.push_back(pArriving);
    m_WorkList.clear();
    ResetAreaCorners();
    ResetArrangement();
    for (CGLElement* p : loads)
        if (PlaceLoadInArrangement(p, 1) == 0)
            m_WorkList.push_back(p); // never lost: kept where it stood
    m_nReservedCount = 0;
    int nAnswer = 1;
    for (CGLElement* p : dummies)
    {
        CDummyBox* pBox = static_cast<CDummyBox*>(p);
        const bool bReserving = IsReserving(pBox);
        m_nReservedCount += bReserving ? 1 : 0;
        if (nAnswer != 0 && PlaceLoadInArrangement(p, 1) != 0)
            continue;
        if (pBox == pArriving)
        {
            // Refused rather than released: its sender takes it back.
            pBox->SetParentLink(nullptr);
            continue;
        }
        // A dummy box that no longer fits, and every one after it, is released rather than
        // left in no list.
        nAnswer = 0;
        pBox->SetParentLink(nullptr);
        ReleaseDummy(pBox);
    }
    // The count is of the reserving boxes only, as everywhere: a marked box put back here holds
    // the place of a load it names, not a reservation the grid releases.
    m_nReservedCount = CountReservingDummies();
    return nAnswer;
}

// ---- Dummy boxes ----

CDummyBox* CGLKarioki::NewDummy(float fLength, float fWidth, float fHeight, float x,
                                float fHeightPos, float y)
{
    CDummyBox* pBox = m_pSpareDummy;
    m_pSpareDummy = nullptr;
    if (pBox == nullptr)
        pBox = new CDummyBox;
    // A reused box starts clean: marks left from its last use would make a reservation that
    // reserves nothing.
    pBox->SetCount(0);
    pBox->SetCount2(0);
    pBox->SetKind(0);
    pBox->SetTakenSlot(nullptr);
    pBox->SetParentLink(nullptr);
    pBox->SetSize(fLength, fWidth, fHeight);
    pBox->SetPosition(x, fHeightPos, y);
    pBox->m_strBarCode = "UNKNOWN";
    return pBox;
}

void CGLKarioki::SetupDummy(CDummyBox* pBox, float fLength, float fWidth, float fHeight, float x,
                            float fHeightPos, float y, int bMarked, int bReserving, int bTrial)
{
    pBox->SetSize(fLength, fWidth, fHeight);
    pBox->SetPosition(x, fHeightPos, y);
    const bool bWas = IsReserving(pBox);
    pBox->SetCount(bMarked);
    pBox->SetCount2(bTrial);
    pBox->SetKind(bReserving);
    if (!bWas && bReserving != 0)
        ++m_nReservedCount;
    else if (bWas && bReserving == 0)
        --m_nReservedCount;
}

void CGLKarioki::ReleaseDummy(CDummyBox* pBox)
{
    if (pBox == nullptr)
        return;
    if (IsReserving(pBox))
        --m_nReservedCount;
    pBox->SetTakenSlot(nullptr);
    pBox->SetParentLink(nullptr);
    if (m_pSpareDummy == nullptr)
        m_pSpareDummy = pBox;
    else
        delete pBox;
}

// ---- Reservations ----

int CGLKarioki::ReserveSpot(CGLElement* pLoad, int bUseSize, int bNameByLoad, float fLength,
                            float fWidth, float fHeight)
{
    if (IsReserveLimitReached())
        return 0;
    if (bUseSize == 0)
    {
        fLength = m_fChildLength;
        fWidth = m_fChildWidth;
        fHeight = m_fChildHeight;
    }
    CDummyBox* pBox = NewDummy(fLength, fWidth, fHeight, 0.0f, 0.0f, 0.0f);
    pBox->SetCount(1);
    pBox->SetColor1(0.8f, 0.0f, 0.0f);
    if (bNameByLoad != 0 && pLoad != nullptr)
        pBox->m_strBarCode = pLoad->m_strBarCode;
    if (GetFreeRoom(this, pBox) > 0.0f && AddBox(pBox) != 0)
    {
        if (CDummyBox* pTaken = pBox->GetTakenSlot())
        {
            pBox->m_pTakenSlot = nullptr;
            ReleaseDummy(pTaken);
            // With Rearrange on the store re-placed the station and counted its list afresh,
            // without the placeholder the box had already taken out of it: the count follows
            // the list, not the release.
            m_nReservedCount = CountReservingDummies();
        }
        return 1;
    }
    ReleaseDummy(pBox);
    return 0;
}

int CGLKarioki::CanReserveSpots(CGLElement* pLoad, int bUseSize, int bNameByLoad, float fLength,
                                float fWidth, float fHeight, int n)
{
    if (IsReserveLimitReached() || n <= 0)
        return 0;
    if (bUseSize == 0)
    {
        fLength = m_fChildLength;
        fWidth = m_fChildWidth;
        fHeight = m_fChildHeight;
    }
    CDummyBox* pBox = NewDummy(fLength, fWidth, fHeight, 0.0f, 0.0f, 0.0f);
    pBox->SetCount(1);
    pBox->SetCount2(1);
    if (bNameByLoad != 0 && pLoad != nullptr)
        pBox->m_strBarCode = pLoad->m_strBarCode;
    const int nAnswer = GetFreeRoom(this, pBox) > 0.0f ? 1 : 0;
    ReleaseDummy(pBox);
    return nAnswer;
}

namespace
{
// One spot per piece of a carton.
void AddCartonSpots(CGLKarioki& station, CGLBoxOfCarton* pCarton, int bUseSize,
                    std::vector<CDummyBox*>& out)
{
    const int n = pCarton->GetPieceCount();
    float l = station.m_fChildLength, w = station.m_fChildWidth, h = station.m_fChildHeight;
    if (bUseSize != 0)
        pCarton->GetBaraSize(l, w, h);
    for (int i = 0; i < n; ++i)
        out.push_back(station.NewDummy(l, w, h, 0.0f, 0.0f, 0.0f));
}
} // namespace

int CGLKarioki::ReserveSpotsForContents(CGLElement* pLoad, int bUseSize, int /*bNameByLoad*/)
{
    // Without a load there is nothing to reserve for: refused, not reported as reserved.
    if (IsReserveLimitReached() || pLoad == nullptr)
        return 0;
    std::vector<CDummyBox*> boxes;
    if (KariokiLoadsIsPalletOfBara(pLoad))
    {
        for (CGLElement* p : pLoad->GetWorkList2())
            if (CGLBoxOfCarton* pCarton = AsCarton(p))
                AddCartonSpots(*this, pCarton, bUseSize, boxes);
    }
    else if (CGLBoxOfCarton* pCarton = AsCarton(pLoad))
        AddCartonSpots(*this, pCarton, bUseSize, boxes);
    else if (IsKindOfClassName(pLoad, "CGLPallet"))
        for (CGLElement* p : pLoad->GetWorkList())
        {
            if (p == nullptr || p->IsDummy())
                continue;
            if (CGLBoxOfCarton* pInner = AsCarton(p))
                AddCartonSpots(*this, pInner, bUseSize, boxes);
            else
                boxes.push_back(
                    bUseSize != 0
                        ? NewDummy(p->GetLength(), p->GetWidth(), p->GetHeight(), 0, 0, 0)
                        : NewDummy(m_fChildLength, m_fChildWidth, m_fChildHeight, 0, 0, 0));
        }
    return PlaceAllOrNone(boxes);
}

int CGLKarioki::ReserveSpotsForProduct(CGLElement* pLoad, int bUseSize, int /*bNameByLoad*/,
                                       const std::string& strProduct, int n)
{
    // Without a load there is nothing to reserve for: refused, not reported as reserved.
    if (IsReserveLimitReached() || pLoad == nullptr)
        return 0;
    std::vector<CDummyBox*> boxes;
    if (KariokiLoadsIsPalletOfBara(pLoad))
    {
        for (CGLElement* p : pLoad->GetWorkList2())
        {
            CGLBoxOfCarton* pCarton = AsCarton(p);
            if (pCarton == nullptr || pCarton->GetProductCode() != strProduct)
                continue;
            for (int i = 0; i < n; ++i)
                boxes.push_back(
                    bUseSize != 0
                        ? NewDummy(p->GetLength(), p->GetWidth(), p->GetHeight(), 0, 0, 0)
                        : NewDummy(m_fChildLength, m_fChildWidth, m_fChildHeight, 0, 0, 0));
            break;
        }
    }
    else if (CGLBoxOfCarton* pCarton = AsCarton(pLoad))
    {
        // Each piece of a carton gets a spot of the carton's own size, as the product's
        // cartons on a pallet of loose goods do.
        const int nPieces = pCarton->GetPieceCount();
        for (int i = 0; i < nPieces; ++i)
            boxes.push_back(
                bUseSize != 0
                    ? NewDummy(pLoad->GetLength(), pLoad->GetWidth(), pLoad->GetHeight(), 0, 0, 0)
                    : NewDummy(m_fChildLength, m_fChildWidth, m_fChildHeight, 0, 0, 0));
    }
    return PlaceAllOrNone(boxes);
}

int CGLKarioki::PlaceAllOrNone(std::vector<CDummyBox*>& boxes)
{
    for (CDummyBox* p : boxes)
    {
        p->SetCount(1);
        p->SetColor1(0.8f, 0.0f, 0.0f);
    }
    const CKariokiArrange::CState before = m_arrange.GetState();
    const CElementList listBefore = m_WorkList;
    bool bAll = true;
    for (CDummyBox* p : boxes)
        if (PlaceLoad(p) == 0)
        {
            bAll = false;
            break;
        }
    if (bAll)
    {
        for (CDummyBox* p : boxes)
            if (CDummyBox* pTaken = p->GetTakenSlot())
            {
                p->m_pTakenSlot = nullptr;
                ReleaseDummy(pTaken);
            }
        // A box placed beside the others after one had taken a placeholder's place counted the
        // list without that placeholder: the count follows the list, not each release.
        m_nReservedCount = CountReservingDummies();
        return 1;
    }
    // Undo: the list goes back to what it was (each displaced placeholder in its place) and
    // every new box is released; the placeholders put back are counted again.
    for (CDummyBox* p : boxes)
        p->m_pTakenSlot = nullptr;
    m_WorkList = listBefore;
    for (CDummyBox* p : boxes)
        ReleaseDummy(p);
    m_nReservedCount = CountReservingDummies();
    m_arrange.SetState(before);
    return 0;
}

// ---- The transfer step ----

int CGLKarioki::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    return StationStep(fDt);
}

int CGLKarioki::StationStep(float /*fDt*/)
{
    // With no kind enabled the walk would raise nothing: bit 128 serves kind 6 only, and is
    // added in the same walk that raises it.
    const bool bAnyKind = std::any_of(m_bJobRequestKind.begin(), m_bJobRequestKind.end(),
                                      [](int b) { return b != 0; });
    if (bAnyKind)
    {
        if (m_nResolvedConnections != GetConnectionChanges())
            ResolveTargets();
        for (std::size_t i = 0; i < m_WorkList.size(); ++i)
        {
            CGLElement* p = m_WorkList[i];
            if (p == nullptr || p->IsDummy())
                continue;
            if (m_bReturnRequest[0] != 0)
            {
                const int nBits = RaisedBits(p);
                if ((nBits & 2) != 0 && (nBits & 128) == 0 &&
                    AreReturnsComplete(m_tableOriconReturn2, m_ReturnReads2, p))
                    AddRaisedBits(p, 128);
            }
            RaiseJobRequestEvents(p);
        }
    }
    if (m_pNextDevice != nullptr)
    {
        for (CGLElement* p : m_WorkList)
        {
            if (p == nullptr || p->IsDummy() || (m_bSkipMissingLoads != 0 && p->HasMissingItems()))
                continue;
            // The head load is offered; it leaves only when the next device takes it.
            if (m_pNextDevice->GetFreeRoom(this, p) > p->GetLength() * 0.5f)
            {
                // The next device places the load its own way: its placeholder here keeps the
                // place it had on the station.
                const float aPlace[3] = {p->GetPositionX(), p->GetPositionZ(), p->GetPositionY()};
                // The requests raised here are filed under the code the load had here; a next
                // station that names its loads itself gives it another.
                const std::string strCode = p->m_strBarCode;
                p->SetParentLink(nullptr);
                if (m_pNextDevice->AddBox(p) != 0)
                {
                    if (std::find(m_WorkList.begin(), m_WorkList.end(), p) != m_WorkList.end())
                        TakeDown(p, aPlace, &strCode);
                    DropPlaceholdersIfAlone();
                }
                else
                    p->SetParentLink(this);
            }
            break;
        }
    }
    if (!m_listRecordNames.empty())
        ReportRecordedLoads();
    RequestWorkers();
    ProcessCheckoutInstructions();
    return 1;
}

// Registered changes reach the recorder as update records only while the first element that
// has this station as its recording target is a work recorder; until then the names wait. The
// list is filled by registrations, not every step, so the name look-ups are rare.
void CGLKarioki::ReportRecordedLoads()
{
    static const std::string kRecorder = "RecorderTargetDeviceConnect";
    auto* pRecorder = dynamic_cast<CGLWorkRecorder*>(FindFirstIncoming(kRecorder));
    if (pRecorder == nullptr)
        return;
    for (const std::string& strName : m_listRecordNames)
    {
        CGLElement* pLoad = FindLoadByName(strName);
        if (pLoad == nullptr && m_pDocument != nullptr)
            pLoad = m_pDocument->FindElementByName(strName);
        if (pLoad != nullptr)
            pRecorder->RecordUpdate(pLoad);
    }
    m_listRecordNames.clear();
}

// ---- Run reset ----

int CGLKarioki::ResetForRun()
{
    CGLElement::ResetForRun();
    CElementList entries;
    entries.swap(m_WorkList);
    for (CGLElement* p : entries)
        if (p != nullptr)
            DeleteEntry(p);
    m_listBatchIDs.clear();
    ResetAreaCorners();
    m_tableJobRequests.Clear();
    m_tableOriconReturn.Clear();
    m_tableOriconReturn2.Clear();
    m_RaisedBits.clear();
    m_RaisedPairBits.clear();
    m_ReturnReads.clear();
    m_ReturnReads2.clear();
    m_listPendingOrders.clear();
    m_listRecordNames.clear();
    m_strCurrentOrder.clear();
    m_nReservedCount = 0;
    m_strDestination.clear();
    m_nRequestedWorkers = 0;
    m_fArrangeValue1 = m_fArrangeValue2 = 0.0f;
    m_nArrangeCount = m_nArrangeKind = 0;
    m_fLoadVolume = 0.0f;
    ResetArrangement();
    delete m_pSpareDummy;
    m_pSpareDummy = nullptr;
    ClearIndicator();
    m_nResolvedConnections = static_cast<std::size_t>(-1);
    CaptureFrame();
    return 1;
}

// ---- Position queries ----

float CGLKarioki::EndCoordinate(int nDirection, float fGap) const
{
    return nDirection != 0 ? -m_fLength / 2.0f - fGap : fGap + m_fLength / 2.0f;
}

namespace
{
void ShelfPoint(const CGLKarioki& s, double u, double h, double w, float* pX, float* pH, float* pY)
{
    double x = 0, y = 0, z = 0;
    s.GetShelfPoint(u, h, w, &x, &y, &z);
    *pX = static_cast<float>(x);
    *pH = static_cast<float>(y);
    *pY = static_cast<float>(z);
}
} // namespace

bool CGLKarioki::TrialPlace(CGLElement* pLoad, float* pHeight, float* pY)
{
    CDummyBox trial;
    trial.SetSize(pLoad != nullptr ? pLoad->GetLength() : m_fChildLength,
                  pLoad != nullptr ? pLoad->GetWidth() : m_fChildWidth,
                  pLoad != nullptr ? pLoad->GetHeight() : m_fChildHeight);
    trial.SetCount2(1);
    *pHeight = *pY = 0.0f;
    const bool bPlaced = AddBox(&trial) != 0;
    trial.SetParentLink(nullptr);
    if (bPlaced)
    {
        *pHeight = trial.GetPositionZ();
        *pY = trial.GetPositionY();
    }
    return bPlaced;
}

void CGLKarioki::GetPlacePointForLoad(float* pX, float* pHeight, float* pY, CGLElement* pLoad)
{
    float h = 0, w = 0;
    TrialPlace(pLoad, &h, &w);
    ShelfPoint(*this, 0.0, h, w, pX, pHeight, pY);
}

void CGLKarioki::GetInputPointForLoad(float* pX, float* pHeight, float* pY, CGLElement* pLoad)
{
    float h = 0, w = 0;
    TrialPlace(pLoad, &h, &w);
    ShelfPoint(*this, EndCoordinate(m_nInputDirection, m_fInputGap), h, w, pX, pHeight, pY);
}

void CGLKarioki::GetInputReachPoint(float* pX, float* pHeight, float* pY)
{
    GetPlacePointForLoad(pX, pHeight, pY, nullptr);
}

void CGLKarioki::GetInputStandPoint(float* pX, float* pHeight, float* pY)
{
    GetInputPointForLoad(pX, pHeight, pY, nullptr);
}

void CGLKarioki::NextLoadPlace(float* pHeight, float* pY)
{
    CGLElement* pNext = NextLoadToTake();
    if (pNext != nullptr)
    {
        *pHeight = pNext->GetPositionZ();
        *pY = pNext->GetPositionY();
    }
    else
        TrialPlace(nullptr, pHeight, pY);
}

void CGLKarioki::GetOutputReachPoint(float* pX, float* pHeight, float* pY)
{
    float h = 0, w = 0;
    NextLoadPlace(&h, &w);
    ShelfPoint(*this, 0.0, h, w, pX, pHeight, pY);
}

void CGLKarioki::GetOutputStandPoint(float* pX, float* pHeight, float* pY)
{
    float h = 0, w = 0;
    NextLoadPlace(&h, &w);
    ShelfPoint(*this, EndCoordinate(m_nOutputDirection, m_fOutputGap), h, w, pX, pHeight, pY);
}

void CGLKarioki::GetInputPointByDummy(const std::string& strCode, float* pX, float* pHeight,
                                      float* pY, CGLElement* pLoad)
{
    float x = 0, h = 0, w = 0;
    if (FindMarkedDummyPosition(strCode, &x, &h, &w))
        ShelfPoint(*this, EndCoordinate(m_nInputDirection, m_fInputGap), h, w, pX, pHeight, pY);
    else
        GetInputPointForLoad(pX, pHeight, pY, pLoad);
}

void CGLKarioki::GetPlacePointByDummy(const std::string& strCode, float* pX, float* pHeight,
                                      float* pY, CGLElement* pLoad)
{
    float x = 0, h = 0, w = 0;
    if (FindMarkedDummyPosition(strCode, &x, &h, &w))
        ShelfPoint(*this, 0.0, h, w, pX, pHeight, pY);
    else
        GetPlacePointForLoad(pX, pHeight, pY, pLoad);
}

void CGLKarioki::GetOutputPointByLoad(const std::string& strCode, float* pX, float* pHeight,
                                      float* pY)
{
    float x = 0, h = 0, w = 0;
    if (FindLoadPosition(strCode, &x, &h, &w))
        ShelfPoint(*this, EndCoordinate(m_nOutputDirection, m_fOutputGap), h, w, pX, pHeight, pY);
    else
        GetOutputStandPoint(pX, pHeight, pY);
}

void CGLKarioki::GetReachPointByLoad(const std::string& strCode, float* pX, float* pHeight,
                                     float* pY)
{
    float x = 0, h = 0, w = 0;
    if (FindLoadPosition(strCode, &x, &h, &w))
        ShelfPoint(*this, 0.0, h, w, pX, pHeight, pY);
    else
        GetOutputReachPoint(pX, pHeight, pY);
}

std::string CGLKarioki::ReturnContainerOf(const std::string& strCode, CGLElement* pLoad) const
{
    if (strCode.empty() && IsJobRequestKindEnabled(5) && pLoad != nullptr)
        return m_tableOriconReturn.FindOwnerKey(pLoad->m_strBarCode);
    return strCode;
}

void CGLKarioki::GetInputPointByContainer(const std::string& /*strUnused*/,
                                          const std::string& strCode, float* pX, float* pHeight,
                                          float* pY, CGLElement* pLoad)
{
    float x = 0, h = 0, w = 0;
    if (FindLoadPosition(ReturnContainerOf(strCode, pLoad), &x, &h, &w))
        ShelfPoint(*this, EndCoordinate(m_nInputDirection2, m_fInputGap), h, w, pX, pHeight, pY);
    else
        GetInputPointForLoad(pX, pHeight, pY, pLoad);
}

void CGLKarioki::GetPlacePointByContainer(const std::string& /*strUnused*/,
                                          const std::string& strCode, float* pX, float* pHeight,
                                          float* pY, CGLElement* pLoad)
{
    float x = 0, h = 0, w = 0;
    if (FindLoadPosition(ReturnContainerOf(strCode, pLoad), &x, &h, &w))
        ShelfPoint(*this, 0.0, h, w, pX, pHeight, pY);
    else
        ShelfPoint(*this, 0.0, 0.0f, 0.0f, pX, pHeight, pY);
}

void CGLKarioki::GetOutputPointByLoad2(const std::string& /*strUnused*/, const std::string& strCode,
                                       float* pX, float* pHeight, float* pY)
{
    float x = 0, h = 0, w = 0;
    if (FindLoadPosition(strCode, &x, &h, &w))
        ShelfPoint(*this, EndCoordinate(m_nOutputDirection2, m_fOutputGap), h, w, pX, pHeight, pY);
    else
        GetOutputStandPoint(pX, pHeight, pY);
}

void CGLKarioki::GetReachPointByLoad2(const std::string& /*strUnused*/, const std::string& strCode,
                                      float* pX, float* pHeight, float* pY)
{
    GetReachPointByLoad(strCode, pX, pHeight, pY);
}

// ---- Arrangement direction ----

int CGLKarioki::RotateArrangement()
{
    m_nArrangeMode = (m_nArrangeMode + 1) % 8;
    // The grid takes the new direction, and every load is placed anew: the placeholders of
    // loads taken away keep no place in a grid that runs the other way.
    ResetArrangement();
    RearrangeLoads(1);
    return m_nArrangeMode;
}

// ---- Drawing ----

void CGLKarioki::Draw(CQoremuView* pView) const
{
    // A hidden station shows only while the view shows hidden elements; being selected is not
    // enough.
    if (!m_bVisible && !IsShowingHiddenElements(pView))
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    const float fPlate = m_fHeight / 30.0f;
    if (bChildren)
    {
        glPushMatrix();
        glTranslatef(0.0f, fPlate, 0.0f);
        for (CGLElement* p : m_WorkList)
            if (p != nullptr)
                p->Draw(pView);
        glPopMatrix();
    }
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        if (m_bShowArrangement != 0)
            DrawArrangementMarker();
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        glPushMatrix();
        glTranslatef(-0.025f * m_fLength, 0.0f, 0.0f);
        DrawSolidBox(m_fWidth, 0.95f * m_fLength, fPlate, 1);
        glTranslatef(0.5f * m_fLength, 0.0f, 0.0f);
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        ApplyColor();
        DrawSolidBox(m_fWidth, 0.05f * m_fLength, fPlate, 1);
        glPopMatrix();
    }
    glPopMatrix();
}

void CGLKarioki::DrawArrangementMarker() const
{
    const COutlineFaces outline; // outlined while the Frames switch is on
    // Two arrowheads at the corner where placing starts, pointing the way a line fills; the
    // state colouring shows over the red like over the station.
    SetGLColor(0.8f, 0.0f, 0.0f);
    ApplyColor();
    const int m = m_nArrangeMode & 7;
    const float fHalfL = m_fLength * 0.5f, fHalfW = m_fWidth * 0.5f;
    static const float aCornerX[8] = {-1, -1, -1, -1, 1, 1, 1, 1};
    static const float aCornerZ[8] = {-1, -1, 1, 1, 1, 1, -1, -1};
    static const float aTurn[8] = {0.0f, -90.0f, 90.0f, 0.0f, 180.0f, 90.0f, -90.0f, 180.0f};
    glPushMatrix();
    glTranslatef(aCornerX[m] * fHalfL, m_fHeight / 30.0f + 0.01f, aCornerZ[m] * fHalfW);
    glRotatef(aTurn[m], 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, m % 2 == 0 ? 0.15f : -0.15f);
    for (int nHead = 0; nHead < 2; ++nHead)
    {
        if (nHead == 1)
            glTranslatef(-0.261f, 0.0f, 0.0f);
        // Both windings, so that the head shows from above and below.
        glBegin(GL_TRIANGLES);
        glVertex3f(0.339f, 0.0f, -0.15f);
        glVertex3f(0.339f, 0.0f, 0.15f);
        glVertex3f(0.6f, 0.0f, 0.0f);
        glVertex3f(0.6f, 0.0f, 0.0f);
        glVertex3f(0.339f, 0.0f, 0.15f);
        glVertex3f(0.339f, 0.0f, -0.15f);
        glEnd();
    }
    glPopMatrix();
}

void CGLKarioki::ShowContextMenu()
{
    TrackElementMenu(2, 436, this);
}

void CGLKarioki::CustomizeContextMenu(CPopupMenu& menu)
{
    // A station that a shipping manager serves offers its route and truck connections too.
    static const std::string kConnection = "ControlConnect2";
    CConnectionPos pos = FindConnection(this, kConnection);
    CGLElement* pTarget = pos ? GetNextConnection(kConnection, pos) : nullptr;
    if (!IsKindOfClassName(pTarget, "CGLShippingMgr"))
        return;
    menu.AppendItem(33136, LoadResourceString(805));
    menu.AppendItem(33137, LoadResourceString(804));
}
