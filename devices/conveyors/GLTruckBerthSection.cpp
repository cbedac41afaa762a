// The truck berth: the turn into the spur at the middle, parking, the work on the parked pallet,
// its release and way back, the room offered to the line, signals and the record.
#include "devices/conveyors/GLTruckBerthSection.h"

#include "control/BranchLogic.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementListFind.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CGLTruckBerthPalDepalSectionConveyer, CGLPalDepalSectionConveyer,
                 VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    BERTH_V2_NUMBER = 2,
    BERTH_V3_ENTRY = 3,
    BERTH_V4_SHIWAKE = 4,
    BERTH_V5_HOLD = 5,
    BERTH_V6_MARKERS = 6,
    BERTH_VERSION = BERTH_V6_MARKERS,
    // + the state of a run in progress: written only by a berth that holds one, so that every
    // other record is version 6.
    BERTH_V7_RUN_STATE = 7,
};

// Undo places of the kept markers (the element base uses kinds 0 to 5); index 1: held. The
// parked pallet has a place of its own.
enum : int
{
    PLACE_PALLETIZING_MARKER = 6,
    PLACE_DEPALLETIZING_MARKER = 7,
    PLACE_PARKED_PALLET = 8,
};

// What the berth keeps of its parked pallet beside the pallet itself, in the word of the pallet's
// undo place (the release flags keep their own bits).
enum : int
{
    PARKED_ASSIGNED = 1,     // it is the pallet the berth is reserved for
    PARKED_WORKED = 2,       // the palletizing form puts boxes onto it
    PARKED_EXIT_REQUEST = 4, // it asked to leave
};

// The head load's marks that its delete clears: its turn into the spur or its way back out, kept
// in the word of its undo place above the section's own flags of the pallet at the centre.
constexpr int HEAD_FLAGS = CGLTruckBerthPalDepalSectionConveyer::BERTH_DECIDED |
                           CGLTruckBerthPalDepalSectionConveyer::BERTH_TURN_WAIT |
                           CGLTruckBerthPalDepalSectionConveyer::BERTH_AT_MIDDLE |
                           CGLTruckBerthPalDepalSectionConveyer::BERTH_BACKING |
                           CGLTruckBerthPalDepalSectionConveyer::BERTH_TURNING;
constexpr int HEAD_SHIFT = 3;          // BERTH_DECIDED (32) to bit 8, BERTH_TURNING to bit 13
constexpr int HEAD_TURNS_IN = 1 << 14; // mode 2
} // namespace

bool IsTruckBerth(const CGLElement* pElement)
{
    return dynamic_cast<const CGLTruckBerthPalDepalSectionConveyer*>(pElement) != nullptr;
}

CGLTruckBerthPalDepalSectionConveyer::CGLTruckBerthPalDepalSectionConveyer()
{
    CGLTruckBerthPalDepalSectionConveyer::InitializeElement();
}

CGLTruckBerthPalDepalSectionConveyer::~CGLTruckBerthPalDepalSectionConveyer()
{
    // A kept marker that is not held goes with the berth; a closing model deletes its own.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    for (CGLElement* p : {m_pPalletizingMarker, m_pDepalletizingMarker})
        if (p != nullptr && p != GetMarker() && p->GetParentDevice() == this)
        {
            p->SetParentDevice(nullptr);
            m_pDocument->RemoveElementLater(p);
        }
}

void CGLTruckBerthPalDepalSectionConveyer::InitializeElement()
{
    // After the section conveyor's defaults and its section: the berth's values and Form win.
    CGLPalDepalSectionConveyer::InitializeElement();
    // The pallet a berth is reserved for is on its way there, held by another conveyor.
    m_bKeepsLoadsItDoesNotHold = true;
    m_nBerthVersion = BERTH_VERSION;
    m_nBerthNumber = 99;
    m_nBerthKind = 0;
    m_strBerthShiwakeCode.clear();
    m_bReserved = 0;
    m_fBerthDepth = 6.0f;
    m_fEntryLimit = NO_ENTRY_LIMIT;
    m_bSpurBlocked = 0;
    m_bSpurWaiting = 0;
    m_nHoldPallets = 0;
    m_nBerthFlags = 0;
    m_nBerthMode = 1;
    m_bExitRequest = 0;
    m_pAssignedPallet = nullptr;
    m_nForm = 6;
    ApplyForm();
}

// ---- The forms' own markers ----

CGLElement** CGLTruckBerthPalDepalSectionConveyer::KeptMarkerSlot()
{
    if (TestFormFlag(MODE_PASS))
        return nullptr;
    if (TestFormFlag(MODE_PALLETIZE))
        return &m_pPalletizingMarker;
    if (TestFormFlag(MODE_DEPALLETIZE))
        return &m_pDepalletizingMarker;
    return nullptr;
}

void CGLTruckBerthPalDepalSectionConveyer::KeepHeldMarker()
{
    if (CGLElement** pSlot = KeptMarkerSlot(); pSlot != nullptr && GetMarker() != nullptr)
        *pSlot = GetMarker();
}

void CGLTruckBerthPalDepalSectionConveyer::RebuildMarker(int /*nFlag*/)
{
    // The marker of the form left stays kept (and in the model); it is only no longer held.
    m_pHeldObject2 = nullptr;
    CGLElement** pSlot = KeptMarkerSlot();
    if (pSlot == nullptr)
        return;
    if (*pSlot != nullptr)
    {
        m_pHeldObject2 = *pSlot;
        ArrangeLoads();
        return;
    }
    CGLPalDepalSectionConveyer::RebuildMarker(0); // a new marker for this form
    *pSlot = GetMarker();
}

void CGLTruckBerthPalDepalSectionConveyer::GetCreatedNames(std::vector<std::string>& names)
{
    CGLPalDepalSectionConveyer::GetCreatedNames(names);
    KeepHeldMarker();
}

void CGLTruckBerthPalDepalSectionConveyer::SetSectionStatus(int nStatus)
{
    // An undone form step gives the form back its own marker.
    CGLPalDepalSectionConveyer::SetSectionStatus(nStatus);
    CGLElement** pSlot = KeptMarkerSlot();
    m_pHeldObject2 = pSlot != nullptr ? *pSlot : nullptr;
}

int CGLTruckBerthPalDepalSectionConveyer::FindChildPlace(CGLElement* pChild, int* pKind,
                                                         int* pIndex)
{
    if (pChild != nullptr && pChild == m_pParkedPallet)
    {
        return AnswerChildPlace(pKind, pIndex, PLACE_PARKED_PALLET, 0);
    }
    if (pChild == nullptr || (pChild != m_pPalletizingMarker && pChild != m_pDepalletizingMarker))
        return CGLPalDepalSectionConveyer::FindChildPlace(pChild, pKind, pIndex);
    if (pKind)
        *pKind =
            pChild == m_pPalletizingMarker ? PLACE_PALLETIZING_MARKER : PLACE_DEPALLETIZING_MARKER;
    if (pIndex)
        *pIndex = pChild == GetMarker() ? 1 : 0;
    return 1;
}

int CGLTruckBerthPalDepalSectionConveyer::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind == PLACE_PARKED_PALLET)
    {
        // Its delete took the pallet parked here along: the undo parks it here again.
        if (pChild == nullptr || m_pParkedPallet != nullptr ||
            FindChildPlace(pChild, nullptr, nullptr))
            return 0;
        m_pParkedPallet = pChild;
        return 1;
    }
    if (nKind != PLACE_PALLETIZING_MARKER && nKind != PLACE_DEPALLETIZING_MARKER)
        return CGLPalDepalSectionConveyer::InsertChildAt(pChild, nKind, nIndex);
    if (pChild == nullptr || FindChildPlace(pChild, nullptr, nullptr))
        return 0; // already held: a swap back must not hold it twice
    (nKind == PLACE_PALLETIZING_MARKER ? m_pPalletizingMarker : m_pDepalletizingMarker) = pChild;
    if (nIndex == 1)
        m_pHeldObject2 = pChild;
    return 1;
}

void CGLTruckBerthPalDepalSectionConveyer::FindChildPlaceState(CGLElement* pChild, int* pWord,
                                                               float* pReal)
{
    CGLPalDepalSectionConveyer::FindChildPlaceState(pChild, pWord, pReal);
    if (pChild != nullptr && !m_WorkList.empty() && m_WorkList.front() == pChild)
        *pWord |=
            ((m_nBerthFlags & HEAD_FLAGS) << HEAD_SHIFT) | (m_nBerthMode == 2 ? HEAD_TURNS_IN : 0);
    if (pChild == nullptr || pChild != m_pParkedPallet)
        return;
    *pWord = (m_nBerthFlags & (BERTH_EXIT | BERTH_PERMITTED)) |
             (pChild == m_pAssignedPallet ? PARKED_ASSIGNED : 0) |
             (pChild == m_pWorkPallet ? PARKED_WORKED : 0) |
             (m_bExitRequest ? PARKED_EXIT_REQUEST : 0);
}

void CGLTruckBerthPalDepalSectionConveyer::RestoreChildPlaceState(CGLElement* pChild, int nWord,
                                                                  float fReal)
{
    CGLPalDepalSectionConveyer::RestoreChildPlaceState(pChild, nWord, fReal);
    if (pChild != nullptr && !m_WorkList.empty() && m_WorkList.front() == pChild)
    {
        // Turning into the spur or backing out of it, the head load goes on doing so.
        m_nBerthFlags = (m_nBerthFlags & ~HEAD_FLAGS) | ((nWord >> HEAD_SHIFT) & HEAD_FLAGS);
        m_nBerthMode = (nWord & HEAD_TURNS_IN) != 0 ? 2 : 1;
    }
    if (pChild == nullptr || pChild != m_pParkedPallet)
        return;
    // What the pallet's delete made the berth forget of it: its reservation, the work on it and
    // its release, so that it is worked on and leaves as it would have.
    if ((nWord & PARKED_ASSIGNED) != 0)
        Reserve(pChild);
    if ((nWord & PARKED_WORKED) != 0)
        m_pWorkPallet = pChild;
    m_bExitRequest = (nWord & PARKED_EXIT_REQUEST) != 0 ? 1 : 0;
    m_nBerthFlags |= nWord & (BERTH_EXIT | BERTH_PERMITTED);
}

int CGLTruckBerthPalDepalSectionConveyer::AcceptArrowLoad(CGLElement* pArrow, CGLElement* pLoad)
{
    return pArrow == GetMarker() ? CGLPalDepalSectionConveyer::AcceptArrowLoad(pArrow, pLoad) : 0;
}

float CGLTruckBerthPalDepalSectionConveyer::GetArrowRoom(CGLElement* pArrow, CGLElement* pFrom,
                                                         CGLElement* pLoad)
{
    return pArrow == GetMarker() ? CGLPalDepalSectionConveyer::GetArrowRoom(pArrow, pFrom, pLoad)
                                 : 0.0f;
}

float CGLTruckBerthPalDepalSectionConveyer::PeekArrowRoom(const CGLElement* pArrow,
                                                          const CGLElement* pFrom) const
{
    return pArrow == GetMarker() ? CGLPalDepalSectionConveyer::PeekArrowRoom(pArrow, pFrom) : 0.0f;
}

void CGLTruckBerthPalDepalSectionConveyer::Reserve(CGLElement* pPallet)
{
    m_pAssignedPallet = pPallet;
    m_bReserved = 1;
}

bool CGLTruckBerthPalDepalSectionConveyer::GetEndFrame(int nEnd, float& x, float& z,
                                                       float& fTurn) const
{
    if (!CGLPalDepalSectionConveyer::GetEndFrame(nEnd, x, z, fTurn))
        return false;
    if (IsBerthForm() && nEnd == GetOutputEnd(1))
        z = nEnd == 2 ? m_fBerthDepth : -m_fBerthDepth;
    return true;
}

bool CGLTruckBerthPalDepalSectionConveyer::IsPalletCompleted() const
{
    if (!IsBerthForm())
        return CGLPalDepalSectionConveyer::IsPalletCompleted();
    return m_pParkedPallet == nullptr || !m_pParkedPallet->IsPallet() || m_bPalletCompleted;
}

// ---- Room offered to the line ----

void CGLTruckBerthPalDepalSectionConveyer::UpdateEntryLimit(CGLElement* pFrom, CGLElement* pLoad)
{
    CGLElement* pParent = pLoad->GetParentDevice();
    if (pParent == nullptr)
        return;
    // Asked for the const class: the controller's own cast of the pair stays inlined.
    const auto* pBerth = CachedCast<const CGLTruckBerthPalDepalSectionConveyer>(pParent);
    const float h = pLoad->m_fLength / 2.0f;
    if (pBerth && !(pBerth->m_nBerthMode == 1 && pLoad->GetLocalX() > pParent->m_fLength / 2.0f))
        return;
    float fLimit = pLoad->GetLocalX() + h - pParent->m_fLength;
    // Back from the asker to the load's element: every element between lies before this one.
    // The load's own element is counted once more (its Length above is the part still ahead).
    CGLElement* p = pFrom;
    int nGuard = 0;
    while (p && p != pParent && ++nGuard < 10000)
    {
        // The first of its previous links that is set.
        CGLElement* pPrevious = p->m_pPreviousDevice;
        for (CGLElement* q : {p->m_pPreviousDevice2, p->m_pPreviousDevice3, p->m_pPreviousDevice4})
            if (pPrevious == nullptr)
                pPrevious = q;
        p = pPrevious;
        if (p)
            fLimit -= p->m_fLength;
    }
    m_fEntryLimit = fLimit;
}

float CGLTruckBerthPalDepalSectionConveyer::RoomFor(CGLElement* pFrom, CGLElement* pLoad)
{
    const float h = pLoad->m_fLength / 2.0f;
    if (!GetPower())
    {
        if (!m_WorkList.empty())
        {
            CGLElement* pLast = m_WorkList.back();
            const float fRear = pLast->GetLocalX() - pLast->m_fLength / 2.0f;
            if (fRear <= 0.0f)
                return fRear;
        }
        return -h;
    }
    if (!m_bSpurBlocked && !m_bSpurWaiting)
        UpdateEntryLimit(pFrom, pLoad);
    if (!m_WorkList.empty())
    {
        CGLElement* pHead = m_WorkList.front();
        float f = (TestBerthFlag(BERTH_EXIT | BERTH_TURNING) || m_bSpurWaiting)
                      ? m_fLength / 2.0f - pHead->m_fLength / 2.0f
                      : pHead->GetLocalX() - pHead->m_fLength / 2.0f;
        if (f > 0.0f)
            f = -h; // a section that carries a load never offers room
        return f;
    }
    if (m_bEntryBlock && m_EntryBlockTimer.IsRunning())
    {
        if (!m_EntryBlockTimer.IsExpired())
            return -h;
        m_EntryBlockTimer.Reset();
    }
    if (!ListContains(m_RequesterList, pFrom))
        m_RequesterList.push_back(pFrom);
    return m_RequesterList.front() == pFrom ? m_fLength : -h;
}

float CGLTruckBerthPalDepalSectionConveyer::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    // A direct question gets the section's answer (its queue, then the room beyond it); the
    // berth's own reckoning with the entry limit and the spur answers the chained question.
    return CGLPalDepalSectionConveyer::GetFreeRoom(pFrom, pLoad);
}

float CGLTruckBerthPalDepalSectionConveyer::GetFreeRoomAhead(CGLElement* pFrom, CGLElement* pLoad,
                                                             float fOffset, CElementList& visited)
{
    if (!IsBerthForm())
        return CGLPalDepalSectionConveyer::GetFreeRoomAhead(pFrom, pLoad, fOffset, visited);
    // The elements ahead are asked with a list of their own, which a further berth on the way
    // starts anew: in a ring of empty conveyors the question could come back here for ever.
    if (pFrom == nullptr || pLoad == nullptr || m_bAskingAhead || ListContains(visited, this))
        return 0.0f;
    visited.push_back(this);
    float fRoom = RoomFor(pFrom, pLoad);
    if (fRoom > 0.0f && m_WorkList.empty() && m_pNextDevice)
    {
        // Kept between questions: the question comes in every sub-step of the line before.
        CElementList& next = m_AskedAhead;
        next.clear();
        // Headed by this section, as a conveyor heads the list when it asks beyond its end: the
        // conveyors' walk allows for the asker, so it reaches eleven after the section too.
        next.push_back(this);
        struct SAsking // cleared however the question ends
        {
            bool& b;
            ~SAsking() { b = false; }
        } asking{m_bAskingAhead = true};
        fRoom += m_pNextDevice->GetFreeRoomAhead(this, pLoad, fOffset - m_fLength, next);
    }
    return fRoom;
}

int CGLTruckBerthPalDepalSectionConveyer::AddBox(CGLElement* pLoad)
{
    if (!IsBerthForm())
        return CGLPalDepalSectionConveyer::AddBox(pLoad);
    if (pLoad == nullptr || !m_WorkList.empty())
        return 0;
    m_bSpurBlocked = 0;
    m_fEntryLimit = NO_ENTRY_LIMIT;
    const int bTaken = CGLPalDepalSectionConveyer::AddBox(pLoad);
    if (bTaken)
        m_nBerthFlags &= ~(BERTH_DECIDED | BERTH_TURN_WAIT);
    return bTaken;
}

// ---- The step ----

int CGLTruckBerthPalDepalSectionConveyer::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!IsBerthForm() || !m_WorkList.empty())
        return CGLPalDepalSectionConveyer::TransferStep(fDt, nFlag, pOrigin);
    // Nothing on the line: the parked pallet still works and may come back.
    if (!CGLPalDepalSectionConveyer::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    ParkedStep(fDt);
    return 1;
}

void CGLTruckBerthPalDepalSectionConveyer::MoveForm(int nForm, float fDt)
{
    if (!IsBerthForm())
    {
        CGLPalDepalSectionConveyer::MoveForm(nForm, fDt);
        return;
    }
    CGLElement* pHead = m_WorkList.front();
    if (TestBerthFlag(BERTH_BACKING))
        MoveBack(pHead, fDt);
    else
        MoveForward(pHead, fDt);
    ParkedStep(std::max(0.0f, fDt));
}

float CGLTruckBerthPalDepalSectionConveyer::StopPosition(CGLElement* pHead, bool& bHandOver)
{
    bHandOver = false;
    if (!IsBerthForm())
        return 0.0f;
    const float L = m_fLength;
    const float hL = pHead->m_fLength / 2.0f;
    const bool bBack = TestBerthFlag(BERTH_BACKING);
    if (m_nBerthMode == 2 && !bBack)
        return L / 2.0f + m_fBerthDepth - hL;
    CGLElement* pNext = OutletOf(SECTION_END_FRONT);
    if (pNext == nullptr)
        return L - hL;
    const float s = pNext->GetFreeRoom(this, pHead) + L - hL - m_fLoadGap;
    if (s < L || bBack)
        return s;
    bHandOver = true;
    return L;
}

void CGLTruckBerthPalDepalSectionConveyer::DecideAtMiddle(CGLElement* pHead)
{
    m_nBerthMode = 1;
    if (m_pParkedPallet != nullptr)
        return;
    if (m_pAssignedPallet != nullptr && m_pAssignedPallet != pHead)
        return;
    if (!GetBranchLogic().EvaluateFirst(pHead))
        return;
    m_nBerthMode = 2;
    m_nBerthFlags |= BERTH_TURNING;
}

void CGLTruckBerthPalDepalSectionConveyer::MoveForward(CGLElement* pHead, float& fDt)
{
    const float v = m_fSpeed;
    const float x = pHead->GetLocalX();
    const float xn = x + v * fDt;
    const float m = m_fLength / 2.0f;
    if (x < m && m <= xn)
    {
        fDt -= v > 0.0f ? (m - x) / v : 0.0f;
        pHead->SetLocalX(m);
        if (!TestBerthFlag(BERTH_DECIDED))
        {
            m_nBerthFlags |= BERTH_AT_MIDDLE;
            DecideAtMiddle(pHead);
            m_nBerthFlags &= ~BERTH_AT_MIDDLE;
            m_nBerthFlags |= BERTH_DECIDED;
            if (m_nBerthMode == 2 && !m_bTurned)
            {
                m_nBerthFlags |= BERTH_TURN_WAIT;
                m_HoldTimer.SetLimit(m_fCycleTime);
                m_HoldTimer.Start();
            }
        }
        CBranchLogic& rules = GetBranchLogic();
        if (TestBerthFlag(BERTH_TURN_WAIT) && rules.MatchRules(rules.GetRules(1), 1, pHead))
            rules.ApplyRules(rules.GetRules(1), 1, pHead);
        if (m_bHoldAtCentre && TestBerthFlag(BERTH_TURN_WAIT))
        {
            // The load stands just before the middle until its process time is over, so
            // that it crosses the middle again, decided, in a later sub-step.
            m_HoldTimer.AddTime(fDt);
            fDt = 0.0f;
            if (!m_HoldTimer.IsExpired())
            {
                pHead->SetLocalX(std::nextafter(m, 0.0f));
                return;
            }
        }
        m_nBerthFlags &= ~(BERTH_DECIDED | BERTH_TURN_WAIT);
        return;
    }
    // The sub-step's time stays with the parked pallet's work: a load running along the
    // section or waiting at its end does not pause it.
    bool bHandOver = false;
    const float S = StopPosition(pHead, bHandOver);
    if (x < m)
    {
        if (S > xn)
            pHead->SetLocalX(xn);
        return;
    }
    if (S > xn)
    {
        pHead->SetLocalX(xn);
        return;
    }
    if (m_nBerthMode == 1)
    {
        pHead->SetLocalX(std::max(x, S)); // a stop that drew back never pushes the load back
        CGLElement* pNext = OutletOf(SECTION_END_FRONT);
        if (bHandOver && pNext && pNext->AddBox(pHead))
            RemoveHead(pHead);
        return;
    }
    // Mode 2: the load reaches the end of the spur and parks there. Only the rest of the
    // sub-step after it arrives counts as work time, and it is counted once, here.
    fDt -= v > 0.0f ? std::max(0.0f, S - x) / v : 0.0f;
    pHead->SetLocalX(S);
    Park(pHead, std::max(0.0f, fDt));
    fDt = 0.0f;
}

void CGLTruckBerthPalDepalSectionConveyer::RemoveHead(CGLElement* pHead)
{
    auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pHead);
    if (it != m_WorkList.end())
        m_WorkList.erase(it);
}

void CGLTruckBerthPalDepalSectionConveyer::Park(CGLElement* pHead, float fDt)
{
    RemoveHead(pHead);
    m_pParkedPallet = pHead;
    m_nBerthFlags &= ~BERTH_TURNING;
    pHead->SetBit(LOAD_PARKED, true);
    pHead->SetExtraFlag(0); // routed: its way ends here
    m_bExitRequest = 0;
    m_bPalletCompleted = false;
    m_nWorkCount = 0;
    SetFormFlags(FLAG_PLACE_BLOCKED);
    m_WorkTimer.Start();
    if (!TestFormFlag(MODE_PASS)) // a passing berth does no work on the parked pallet
        m_WorkTimer.AddTime(fDt);
}

void CGLTruckBerthPalDepalSectionConveyer::MoveBack(CGLElement* pHead, float& fDt)
{
    const float v = m_fSpeed;
    const float x = pHead->GetLocalX();
    const float xn = x - v * fDt;
    const float m = m_fLength / 2.0f;
    bool bHandOver = false;
    const float S = StopPosition(pHead, bHandOver);
    if (!(S > pHead->m_fLength / 2.0f))
    {
        fDt = 0.0f; // waits in the spur until the line ahead has room for it
        return;
    }
    if (x >= m && m >= xn)
    {
        if (!TestBerthFlag(BERTH_AT_MIDDLE))
        {
            fDt -= v > 0.0f ? (x - m) / v : 0.0f;
            pHead->SetLocalX(m);
            m_nBerthFlags |= BERTH_AT_MIDDLE;
            if (m_nBerthMode == 2 && !m_bTurned)
            {
                m_nBerthFlags |= BERTH_TURN_WAIT;
                m_HoldTimer.SetLimit(m_fCycleTime);
                m_HoldTimer.Start();
            }
        }
        if (m_bHoldAtCentre && TestBerthFlag(BERTH_TURN_WAIT))
        {
            m_HoldTimer.AddTime(fDt);
            fDt = 0.0f;
            if (!m_HoldTimer.IsExpired())
                return;
        }
        m_nBerthFlags &= ~(BERTH_TURNING | BERTH_BACKING | BERTH_TURN_WAIT | BERTH_AT_MIDDLE);
        m_nBerthMode = 1;
        return;
    }
    if (x > m)
        pHead->SetLocalX(xn);
    fDt = 0.0f;
}

void CGLTruckBerthPalDepalSectionConveyer::ParkedStep(float fDt)
{
    CGLElement* p = m_pParkedPallet;
    if (p == nullptr)
        return;
    if (!p->HasBit(LOAD_PARKED))
    {
        if (!m_WorkList.empty() || m_bSpurBlocked)
            return;
        m_nBerthFlags &= ~(BERTH_PERMITTED | BERTH_EXIT);
        m_bSpurWaiting = 0;
        m_nBerthFlags |= BERTH_TURNING | BERTH_BACKING;
        m_WorkList.insert(m_WorkList.begin(), p);
        m_nBerthMode = 2;
        m_pParkedPallet = nullptr;
        m_bReserved = 0;
        m_pAssignedPallet = nullptr;
        m_pWorkPallet = nullptr;
        m_bExitRequest = 0;
        return;
    }
    if (TestFormFlag(MODE_PALLETIZE) && !TestBerthFlag(BERTH_AT_MIDDLE))
    {
        m_WorkTimer.AddTime(fDt);
        if (m_WorkTimer.IsExpired() && !IsPalletCompleted())
        {
            ClearFormFlags(FLAG_PLACE_BLOCKED);
            m_pWorkPallet = p;
        }
    }
    else if (TestFormFlag(MODE_DEPALLETIZE) && !TestBerthFlag(BERTH_AT_MIDDLE | BERTH_TURN_WAIT))
    {
        m_WorkTimer.AddTime(fDt);
        if (m_WorkTimer.IsExpired())
            UnloadStep(p);
    }
    if (p->IsPallet() && m_bPalletCompleted && TestFormFlag(MODE_PALLETIZE | MODE_DEPALLETIZE))
    {
        m_bExitRequest = 1;
        m_pWorkPallet = nullptr;
    }
    if (m_bExitRequest && (m_nHoldPallets == 0 || TestBerthFlag(BERTH_PERMITTED)))
    {
        p->SetBit(LOAD_PARKED, false);
        m_nBerthFlags |= BERTH_EXIT;
        m_bSpurBlocked = (m_fLength - p->m_fLength) / 2.0f < m_fEntryLimit ? 1 : 0;
    }
}

void CGLTruckBerthPalDepalSectionConveyer::AfterLoad()
{
    CGLPalDepalSectionConveyer::AfterLoad();
    // Completing the pallet gave it its release mark (the section cleared it when it took the
    // pallet); read only once the pallet's own record is read too.
    CGLElement* p = m_pParkedPallet;
    if (p == nullptr)
        return;
    m_bPalletCompleted = p->GetReleaseMark() != 0;
    // Placing open on the parked pallet: the boxes go onto it from the first step, as they did.
    if (TestFormFlag(MODE_PALLETIZE) && !TestFormFlag(FLAG_PLACE_BLOCKED) &&
        p->HasBit(LOAD_PARKED) && !IsPalletCompleted())
        m_pWorkPallet = p;
}

// ---- Signals ----

void CGLTruckBerthPalDepalSectionConveyer::GetSetValueList(std::vector<std::string>& list)
{
    list = {"BerthMode,INTEGER", "Arrived,BOOL", "Exit,BOOL"};
}

int CGLTruckBerthPalDepalSectionConveyer::GetValue(const std::string& strName, CMessageParam& param)
{
    if (strName == "BerthMode")
        param.SetInt(TestFormFlag(MODE_DEPALLETIZE) ? 1 : TestFormFlag(MODE_PALLETIZE) ? 2 : 0);
    else if (strName == "Arrived")
        param.SetBool(m_pParkedPallet != nullptr && m_pParkedPallet->HasBit(LOAD_PARKED));
    else if (strName == "Exit")
        param.SetBool(TestBerthFlag(BERTH_EXIT | BERTH_BACKING));
    else
        return 0;
    return 1;
}

// ---- Properties ----

namespace
{
// The berth's number, kind, sorting code, depth and hold have no other way in from the editor:
// without these a berth placed by hand would keep number 99 and its defaults for ever.
void AddBerthProperties(CPropertyList& list)
{
    using B = CGLTruckBerthPalDepalSectionConveyer;
    AddIntProperty(list, "BerthNumber", &B::GetBerthNumberValue, &B::SetBerthNumber);
    AddIntProperty(list, "BerthKind", &B::GetBerthKind, &B::SetBerthKind);
    AddStringProperty(list, "BerthShiwakeCode", &B::GetBerthShiwakeCode, &B::SetBerthShiwakeCode);
    AddLengthProperty(list, "BerthDepth", &B::GetBerthDepth, &B::SetBerthDepth);
    AddIntProperty(list, "HoldPallets", &B::GetHoldPallets, &B::SetHoldPallets);
}
} // namespace

void CGLTruckBerthPalDepalSectionConveyer::AddClassProperties(CPropertyList& list)
{
    CGLPalDepalSectionConveyer::AddClassProperties(list);
    AddBerthProperties(list);
}

void CGLTruckBerthPalDepalSectionConveyer::GetStandardProperties(CPropertyList& list)
{
    CGLPalDepalSectionConveyer::GetStandardProperties(list);
    AddBerthProperties(list);
}

// ---- Run, deletion ----

int CGLTruckBerthPalDepalSectionConveyer::ResetForRun()
{
    CGLPalDepalSectionConveyer::ResetForRun();
    m_fEntryLimit = NO_ENTRY_LIMIT;
    m_bReserved = 0;
    m_bSpurBlocked = 0;
    m_bSpurWaiting = 0;
    m_pAssignedPallet = nullptr;
    m_nBerthFlags = 0;
    m_nBerthMode = 1;
    m_bExitRequest = 0;
    return 1;
}

void CGLTruckBerthPalDepalSectionConveyer::OnElementDeleted(CGLElement* pGone)
{
    // While a pallet is parked the work count is that pallet's boxes: a load deleted from the
    // line is not what the berth counts, and set back to 0 the count would give the pallet a
    // whole count more.
    const bool bKeepCount = m_pParkedPallet != nullptr && pGone != m_pParkedPallet;
    const int nCount = m_nWorkCount;
    if (pGone == m_pAssignedPallet)
    {
        m_pAssignedPallet = nullptr;
        m_bReserved = 0;
    }
    if (pGone == m_pPalletizingMarker)
        m_pPalletizingMarker = nullptr;
    if (pGone == m_pDepalletizingMarker)
        m_pDepalletizingMarker = nullptr;
    if (pGone == m_pParkedPallet)
    {
        m_pParkedPallet = nullptr;
        m_bExitRequest = 0;
        m_nBerthFlags &= ~(BERTH_EXIT | BERTH_PERMITTED);
    }
    // The turn and the way back belong to the head load: kept after it, the next load would be
    // moved as one backing out of the spur and stay at the section's start for good.
    if (pGone != nullptr && !m_WorkList.empty() && m_WorkList.front() == pGone)
    {
        m_nBerthFlags &=
            ~(BERTH_DECIDED | BERTH_TURN_WAIT | BERTH_AT_MIDDLE | BERTH_TURNING | BERTH_BACKING);
        m_nBerthMode = 1;
    }
    CGLPalDepalSectionConveyer::OnElementDeleted(pGone);
    if (bKeepCount)
        m_nWorkCount = nCount;
}

void CGLTruckBerthPalDepalSectionConveyer::DeleteHeldObjects()
{
    CGLPalDepalSectionConveyer::DeleteHeldObjects();
    // The marker of the form not in use goes with the berth too.
    for (CGLElement* pMarker : {m_pPalletizingMarker, m_pDepalletizingMarker})
        if (m_pDocument != nullptr && pMarker != nullptr && pMarker != GetMarker() &&
            !pMarker->IsSelected())
        {
            pMarker->SetSelected(1);
            m_pDocument->AddToSelection(pMarker);
        }
    CGLElement* p = m_pParkedPallet;
    if (m_pDocument == nullptr || p == nullptr || p->IsSelected())
        return;
    p->SetSelected(1);
    m_pDocument->AddToSelection(p);
    p->DeleteHeldObjects();
}

// ---- Drawing (reads the model only) ----

void CGLTruckBerthPalDepalSectionConveyer::DrawLoad(int nForm, CQoremuView* pView) const
{
    const float m = m_fLength / 2.0f;
    CGLElement* pHead = m_WorkList.empty() ? nullptr : m_WorkList.front();
    // A load turning into the spur, or coming back out of it, is drawn along the spur from the
    // middle on; on the line it would be shown running past the section's end.
    const bool bHeadInSpur =
        IsBerthForm() && pHead != nullptr && m_nBerthMode == 2 && !(pHead->GetLocalX() < m);
    if (!bHeadInSpur)
        CGLPalDepalSectionConveyer::DrawLoad(nForm, pView);
    // The parked pallet is drawn with the loads, not with the spur: it shows whenever they do,
    // also in the bare styles and while the translucent body waits for its pass.
    CGLElement* pParked = IsBerthForm() ? m_pParkedPallet : nullptr;
    if (!bHeadInSpur && pParked == nullptr)
        return;
    glPushMatrix();
    glTranslatef(0.0f, m_fHeight, 0.0f);
    glRotatef(m_nForm == 6 ? 90.0f : -90.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(-m, 0.0f, 0.0f);
    if (bHeadInSpur)
        pHead->Draw(pView);
    if (pParked != nullptr)
        pParked->Draw(pView);
    glPopMatrix();
}

void CGLTruckBerthPalDepalSectionConveyer::DrawExtra(CQoremuView* pView) const
{
    CGLPalDepalSectionConveyer::DrawExtra(pView);
    if (!IsBerthForm())
        return;
    // Form 6 has its spur on the -Z side: +X turned by +90 degrees about Y points to -Z.
    const float fTurn = m_nForm == 6 ? 90.0f : -90.0f;
    glPushMatrix();
    glTranslatef(0.0f, m_fHeight, 0.0f);
    glRotatef(fTurn, 0.0f, 1.0f, 0.0f);
    glPushMatrix();
    glTranslatef(m_fBerthDepth / 2.0f, 0.0f, 0.0f);
    DrawDeck(m_fBerthDepth); // none, rollers or the plate, as the line's floor
    if (m_nShowMark1)
        DrawArrow(0.8f * m_fBerthDepth);
    glPopMatrix();
    DrawSpurFrames(m_fBerthDepth);
    glPopMatrix();
}

// ---- Record ----

void CGLTruckBerthPalDepalSectionConveyer::Serialize(CArchive& ar)
{
    CGLPalDepalSectionConveyer::Serialize(ar);
    const bool bRunState = m_nBerthFlags != 0 || m_nBerthMode != 1 || m_bExitRequest != 0 ||
                           m_pParkedPallet != nullptr;
    const int nVer =
        ar.SerializeVersion(bRunState ? BERTH_V7_RUN_STATE : BERTH_VERSION, BERTH_V7_RUN_STATE,
                            "CGLTruckBerthPalDepalSectionConveyer");
    m_nBerthVersion = BERTH_VERSION;
    const bool bStoring = ar.IsStoring();
    if (bStoring || nVer >= BERTH_V2_NUMBER)
    {
        ar.Field(m_nBerthNumber);
        ar.Field(m_bReserved);
        ar.Field(m_nBerthKind);
        ar.Field(m_fBerthDepth);
    }
    if (bStoring || nVer >= BERTH_V3_ENTRY)
    {
        ar.Field(m_fEntryLimit);
        ar.Field(m_bSpurBlocked);
        ar.Field(m_bSpurWaiting);
        if (bStoring)
            ar.WriteObject(m_pAssignedPallet);
        else
            ar >> m_pAssignedPallet;
    }
    if (bStoring || nVer >= BERTH_V4_SHIWAKE)
        ar.Field(m_strBerthShiwakeCode);
    if (bStoring || nVer >= BERTH_V5_HOLD)
        ar.Field(m_nHoldPallets);
    if (bStoring)
    {
        ar.WriteObject(m_pPalletizingMarker);
        ar.WriteObject(m_pDepalletizingMarker);
    }
    else if (nVer >= BERTH_V6_MARKERS)
    {
        ar >> m_pPalletizingMarker;
        ar >> m_pDepalletizingMarker;
    }
    else
    {
        m_pPalletizingMarker = m_pDepalletizingMarker = nullptr;
        KeepHeldMarker(); // the held marker was the form's
    }
    if (nVer >= BERTH_V7_RUN_STATE)
    {
        // The state of a run in progress, so that a parked pallet is not lost with the file.
        ar.Field(m_nBerthFlags);
        ar.Field(m_nBerthMode);
        ar.Field(m_bExitRequest);
        if (bStoring)
            ar.WriteObject(m_pParkedPallet);
        else
        {
            ar >> m_pParkedPallet;
            if (auto* pRegistry = dynamic_cast<CElementRegistryServices*>(ar.m_pElementDocument);
                pRegistry != nullptr && m_pParkedPallet != nullptr)
                pRegistry->AddPostLoadFixup(this);
        }
    }
    if (!bStoring && m_nBerthMode != 2)
        m_nBerthMode = 1;
}
