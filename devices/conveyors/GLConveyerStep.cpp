// The conveyor's transport step: accepting loads, moving them every sub-step, the stop point,
// the room queries and the hand-over to the next element. This is the hottest code of a run:
// nothing here allocates in the steady state, builds a text or looks anything up by name.
#include "control/BranchLogic.h"
#include "devices/conveyors/ConveyerLoadInterfaces.h"
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/PartSink.h"
#include "document/StepPrefetch.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/NamedConnections.h"
#include "elements/TimeCountRest.h"
#include "kernel/LogText.h"
#include "platform/FieldLines.h"
#include "platform/Prefetch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <typeinfo>

#include "platform/Safeguards.h"

namespace
{
// Reused visited lists for the room query through empty conveyors: a query may nest, so each
// depth has its own list; at the bound an empty conveyor answers its own length alone.
constexpr int MAX_NESTED_ROOM_QUERIES = CGLConveyer::MAX_NESTED_ROOM_QUERIES;
CElementList& BorrowVisitedList(int nDepth)
{
    static CElementList s_aLists[MAX_NESTED_ROOM_QUERIES];
    CElementList& list = s_aLists[nDepth];
    if (list.capacity() < 16)
        list.reserve(16);
    list.clear();
    return list;
}
int g_nVisitedDepth = 0;

// Nearly every load of a large model is a plain box, which keeps the element base's length and
// move (the assertions hold it to that): for a box the step reads its length and moves it in
// place instead of calling through the class table, which would also put every value the step
// holds in registers back to memory around each call. Any other class, a box's subclasses too,
// is asked as before.
static_assert(std::is_same_v<decltype(&CGLBox::GetLength), float (CGLElement::*)() const>);
static_assert(std::is_same_v<decltype(&CGLBox::MoveBy), void (CGLElement::*)(float, float, float)>);

inline bool IsPlainBox(const CGLElement* p)
{
    return &typeid(*p) == &typeid(CGLBox);
}

// A plain conveyor, not a kind derived from it.
inline bool IsPlainConveyor(const CGLElement& e)
{
    return &typeid(e) == &typeid(CGLConveyer);
}

inline bool IsPlainInputSection(const CGLElement& e)
{
    return &typeid(e) == &typeid(CGLInputSection);
}

inline float LoadLength(const CGLElement* p)
{
    return IsPlainBox(p) ? p->CGLElement::GetLength() : p->GetLength();
}

inline float HalfLength(const CGLElement* p)
{
    return LoadLength(p) / 2.0f;
}

// A worker that walks by its instruction list: it rides to a conveyor's end and steps off there,
// and its size on a conveyor is its width. The other walking figures are carried as loads.
inline CConveyerRider* WalkingRider(CGLElement* p)
{
    return p != nullptr && p->IsWorker() ? dynamic_cast<CConveyerRider*>(p) : nullptr;
}

} // namespace

// Whether TakeUpLoadPlaces would keep places, answered in place where it surely would not: with
// no entries it reads the loads from the head, and a head of another class than a plain box (a
// line of pallets) never has its place kept. Such a line would call it in every sub-step.
inline bool CGLConveyer::TryTakeUpLoadPlaces()
{
    if (m_nKeptPlaces == 0 && !m_WorkList.empty() && m_WorkList.front() != nullptr &&
        !IsPlainBox(m_WorkList.front()))
        return false;
    return TakeUpLoadPlaces();
}

namespace
{
// Whether a plain conveyor's AddBox takes the load: room for half its length behind the last.
inline bool TakesAtTail(CGLConveyer& c, CGLElement* pLoad)
{
    return c.m_WorkList.empty() || !(HalfLength(pLoad) > c.RearOfLoadAt(c.m_WorkList.size() - 1));
}

// The room an empty conveyor offers beyond its end: what the elements after it offer.
[[gnu::noinline]] float RoomBeyondEmptyConveyor(CGLElement* pConveyor, CGLElement* pLoad)
{
    const float L = pConveyor->m_fLength;
    const float o = pLoad ? HalfLength(pLoad) - L : -L;
    // The asking conveyor is in the visited list from the start, so a ring of empty conveyors
    // counts it once, not twice; the limit in the walk allows for it.
    if (g_nVisitedDepth >= MAX_NESTED_ROOM_QUERIES)
        return 0.0f;
    CElementList& visited = BorrowVisitedList(g_nVisitedDepth++);
    struct SNested // left however the question ends (a device may stop the run inside)
    {
        ~SNested() { --g_nVisitedDepth; }
    } nested;
    visited.push_back(pConveyor);
    return pConveyor->m_pNextDevice->GetFreeRoomAhead(pConveyor, pLoad, o, visited);
}

inline void MoveAlong(CGLElement* p, float fStep)
{
    if (IsPlainBox(p))
        p->CGLElement::MoveBy(fStep, 0.0f, 0.0f);
    else
        p->MoveBy(fStep, 0.0f, 0.0f);
}

inline bool IsMarkedMoved(CGLElement* pLoad, int nParity)
{
    return pLoad->GetStepMark() != nParity;
}

// The step of a following load at p, half length h, behind a rear edge at r: the full step v
// where it keeps the margin g, up to the margin otherwise, and never back.
inline float FollowerStep(float p, float h, float r, float v, float g)
{
    const float fStep = (p + v + h + g < r) ? v : r - p - h - g;
    return fStep < 0.0f ? 0.0f : fStep;
}

// What a rest's tests allow for the rounding of the sums the skipped sub-steps add, one by one,
// to places along a conveyor of length L with margin g, and of the tests themselves.
inline float RestSlack(float L, float g)
{
    return 1e-4f * (std::fabs(L) + std::fabs(g) + 1.0f);
}

// Whether a load at x, half length h, keeps its full step v behind a rear edge at r while the
// load there rides by v too.
inline bool KeepsFullStepBehind(float x, float h, float r, float v, float g, float fSlack)
{
    return x + v + h + g + fSlack < r;
}

inline bool KeepsFullStepBehind(const SKeptPlace& k, const SKeptPlace& ahead, float v, float g,
                                float fSlack)
{
    return KeepsFullStepBehind(k.fX, k.fHalf, ahead.fX - ahead.fHalf, v, g, fSlack);
}

// The rules that keep the loads from simply riding along, read together: none is in use where this
// answers 0 (MoveLoads's plain moves, and the start of StepLoads's short path).
inline int RulesAgainstPlainMoves(const CGLConveyer& c)
{
    return c.m_bBeltType | c.m_bStopPoint | c.m_nStopTurnMode |
           static_cast<int>(c.m_nControlWord & CONVEYER_STATE_SIGNAL_DRIVEN) |
           static_cast<int>(c.m_dwConveyerFlags & CONVEYER_FLAG_STOP_ON_RULES);
}

// Those and the rules that keep the loads from riding in StepLoads's short path, or a rest from
// being taken: none is in use where this answers 0.
inline int RulesAgainstRiding(const CGLConveyer& c)
{
    return RulesAgainstPlainMoves(c) | c.m_bFullCountCheck | c.m_bFirstRulesInUse |
           static_cast<int>(c.m_dwConveyerFlags & CONVEYER_FLAG_PASS_TIMER);
}

// The class a member pointer's member is declared in.
template <class> struct SClassOf;
template <class C, class M> struct SClassOf<M C::*>
{
    using type = C;
};
// Every member is declared in C.
template <class C, auto... PMembers>
constexpr bool DECLARED_IN = (std::is_same_v<typename SClassOf<decltype(PMembers)>::type, C> &&
                              ...);

// A curve only bends the path its loads ride: it steps them, asks and answers the room and hands
// them over as the plain conveyor does (the assertion holds it to that), so it keeps their places
// too. Every other kind refines the rules the step asks.
using Curve = CGLTurnCurveConveyer;
static_assert(
    DECLARED_IN<CGLConveyer, &Curve::TransferStep, &Curve::PrefetchStep, &Curve::UpdateLoads,
                &Curve::GetFreeRoom, &Curve::GetRoomBeyondEnd, &Curve::GetSyncMove,
                &Curve::SetCarriedOverDistance, &Curve::ClampLoadAtEnd, &Curve::CanDrivenLoadLeave,
                &Curve::LimitLoadPosition, &Curve::LimitFollowerStep, &Curve::PassLoadToNext,
                &Curve::HandOverLoad, &Curve::FindKeptPlace, &Curve::ForgetKeptPlace>);

[[gnu::noinline]] bool IsCurve(const CGLConveyer& c)
{
    return &typeid(c) == &typeid(CGLTurnCurveConveyer);
}

// Mostly a plain conveyor: the curve's question is kept out of the step's line.
inline bool KeepsPlaces(const CGLConveyer& c)
{
    return IsPlainConveyor(c) || IsCurve(c);
}

// The decision point's forms differ from it only in their side: they answer its room query (the
// assertion holds them to that).
static_assert(
    DECLARED_IN<CGLDecisionPointConveyer, &CGLLeftDecisionPointConveyer::GetFreeRoom,
                &CGLTDecisionPointConveyer::GetFreeRoom, &CGLDecisionPointConveyer3::GetFreeRoom>);
inline bool IsDecisionPoint(const std::type_info* pType)
{
    return pType == &typeid(CGLDecisionPointConveyer) ||
           pType == &typeid(CGLLeftDecisionPointConveyer) ||
           pType == &typeid(CGLTDecisionPointConveyer) ||
           pType == &typeid(CGLDecisionPointConveyer3);
}

// The room an element other than a plain conveyor offers the conveyor before it, asked in place
// where the question has no side effect: a sink, a curve that carries loads, a merge that grants
// no requests and a decision point that previews no branch for a queue before it. False where it
// is asked otherwise. Out of the short path's line, which mostly asks a plain conveyor.
[[gnu::noinline]] bool AskRoomInPlace(CGLElement* pNext, CGLElement* pFrom, CGLElement* pLoad,
                                      float& e)
{
    const std::type_info* pType = &typeid(*pNext);
    if (pType == &typeid(CGLPartSink))
        e = static_cast<CGLPartSink*>(pNext)->CGLPartSink::GetFreeRoom(pFrom, pLoad);
    else if (pType == &typeid(CGLTurnCurveConveyer) && !pNext->m_WorkList.empty())
        e = static_cast<CGLConveyer*>(pNext)->GetFreeLength(); // the conveyor's own query
    else if (pType == &typeid(CGLMergeConveyer) &&
             !static_cast<CGLMergeConveyer*>(pNext)->m_bControlMode)
        e = static_cast<CGLMergeConveyer*>(pNext)->CGLMergeConveyer::GetRoomForLoad(pFrom, pLoad);
    else if (IsDecisionPoint(pType) &&
             static_cast<CGLDecisionPointConveyer*>(pNext)->m_nMaxQueueBeforeBranch <= 0)
        e = static_cast<CGLDecisionPointConveyer*>(pNext)->CGLDecisionPointConveyer::GetFreeRoom(
            pFrom, pLoad);
    else
        return false;
    return true;
}

// A sink that takes every load, whatever its pile: the room it offers never changes.
inline bool TakesEveryLoad(CGLElement* p)
{
    return &typeid(*p) == &typeid(CGLPartSink) && static_cast<CGLPartSink*>(p)->GetLimit() == 0;
}

// Whether the first n entries stand for the list's first n loads, n at most KEPT_PLACES: the
// differences are joined and tested once, in place of a loop's test for each.
inline bool KeptPlacesStandFor(const SKeptPlace* pKept, CGLElement* const* pList, std::size_t n)
{
    static_assert(CGLConveyer::KEPT_PLACES == 7);
    std::uintptr_t d = 0;
    auto differ = [&](std::size_t i)
    {
        d |= reinterpret_cast<std::uintptr_t>(pKept[i].pLoad) ^
             reinterpret_cast<std::uintptr_t>(pList[i]);
    };
    switch (n)
    {
    case 7:
        differ(6);
        [[fallthrough]];
    case 6:
        differ(5);
        [[fallthrough]];
    case 5:
        differ(4);
        [[fallthrough]];
    case 4:
        differ(3);
        [[fallthrough]];
    case 3:
        differ(2);
        [[fallthrough]];
    case 2:
        differ(1);
        [[fallthrough]];
    case 1:
        differ(0);
        break;
    default:
        return n == 0;
    }
    return d == 0;
}

// Whether no rule keeps the loads from riding and the entries, where as many as the loads, stand
// for them: asked again after a hand-over that could have changed either.
inline bool StillRides(const CGLConveyer& c)
{
    const std::size_t n = c.m_WorkList.size();
    return RulesAgainstRiding(c) == 0 &&
           (static_cast<std::size_t>(c.m_nKeptPlaces) != n ||
            KeptPlacesStandFor(c.m_KeptPlaces, c.m_WorkList.data(), n));
}

// A kept place moves as the load's own would, once in a sub-step: a kept load is a plain box free
// to move along.
inline void MoveKept(SKeptPlace& k, float fStep, int nParity)
{
    if (k.nMark == nParity)
    {
        k.nMark = nParity == 0 ? 1 : 0;
        k.fX += fStep;
    }
}
} // namespace

// ---- The sub-step ----

enum class CGLConveyer::EPass : std::uint8_t
{
    Rode,     // the sub-step is done
    HandOver, // the head goes, as MoveLoads hands it over: its walk then starts again
    Declined  // MoveLoads makes the sub-step
};

// The sub-step of most conveyors of a large model: a plain conveyor or curve whose loads all have
// kept places, whose head stays on it or goes to a plain conveyor that takes it, and which asks
// its room of a plain conveyor that carries loads or of an element that AskRoomInPlace answers
// (questions with no side effect but the no-room mark, which asking again leaves as it is). It
// does what MoveLoads does there, in the same order and with the same arithmetic, without the
// general walk's set-up; anything else is left to MoveLoads before anything has moved, or, after
// a hand-over, to MoveLoads from its restart with the values it read on entry. The first pass
// reads those values where it needs them; the passes after a hand-over are given them.
template <bool bAfterHandOver>
inline CGLConveyer::EPass
CGLConveyer::RidePass(float fDt, const SMoveSetUp& entry, CGLElement* pNext, float& fOvershoot,
                      bool& bNextCaughtUp, const SKeptPlace* pKnownNextTail, bool bPlain)
{
    const std::size_t n = m_WorkList.size();
    // The plain moves' rules and those of the general walk's head: none in use. The first pass
    // found the conveyor's kind, its document and the element ahead, which no sub-step changes.
    // After a hand-over, the rules, and whether entries as many as the loads stand for them, are
    // asked where the hand-over could have changed them (see StepLoadsFromHandOver).
    if (n == 0 || (!bAfterHandOver && RulesAgainstRiding(*this) != 0))
        return EPass::Declined;
    if (!bAfterHandOver && (m_pDocument == nullptr || !(bPlain || KeepsPlaces(*this))))
        return EPass::Declined;
    SKeptPlace* pKept = m_KeptPlaces;
    // Loads came: the entries are taken up as MoveLoads takes them up first.
    const bool bTakesUp = static_cast<std::size_t>(m_nKeptPlaces) != n;
    if (bTakesUp && !TryTakeUpLoadPlaces())
        return EPass::Declined;
    if ((!bAfterHandOver || bTakesUp) && !KeptPlacesStandFor(pKept, m_WorkList.data(), n))
        return EPass::Declined;
    // The room ahead, asked as AskRoomAtNext asks it, where the question has no side effect.
    if (!bAfterHandOver && pNext == nullptr)
        return EPass::Declined;
    // The tail ahead is the entry the hand-over wrote (on a plain conveyor, which carries it, with
    // nothing left to make up): it needs no reading.
    const bool bNextTailKnown = bAfterHandOver && pKnownNextTail != nullptr;
    const bool bNextPlain = bNextTailKnown || IsPlainConveyor(*pNext);
    // No sub-step of a rest ahead is left to make up: after a hand-over, where the hand-over
    // made them up (nothing since has moved the walk on, which alone makes more of them pass).
    bool bNextMadeUp = bAfterHandOver && bNextCaughtUp;
    // Read before the make-up below, which writes places: the values need no reading again.
    const float L = bAfterHandOver ? entry.fLength : m_fLength;
    const float g = bAfterHandOver ? entry.fMargin : m_fWorkMargin;
    const float v = bAfterHandOver ? entry.fStep : fDt * m_fSpeed;
    if (__builtin_expect(bNextPlain && !bNextTailKnown, 1))
    {
        auto& next = *static_cast<CGLConveyer*>(pNext);
        if (next.m_WorkList.empty())
            return EPass::Declined;
        // A head that may go in this sub-step: the resting conveyor ahead, which may take it at
        // its tail, makes its moves up once, before its room and its tail are read, instead of
        // working out its tail's place in each of those reads. Asked before the values below are
        // read: the call would have to keep them. The first pass, which mostly finds the head
        // going, makes them up in its line.
        if (!bNextMadeUp && next.m_nRestCount != 0 && pKept[0].fX + v >= L)
        {
            if constexpr (bAfterHandOver)
                next.MakeUpRest();
            else
                next.MakeUpRestInPlace();
            bNextMadeUp = true;
        }
    }
    const float p = pKept[0].fX;
    float e;
    float fNextRear = 0.0f;
    // The entry of the tail ahead where it is kept, and its place: a rest behind reckons from it.
    const SKeptPlace* pNextTail = nullptr;
    float fNextTailX = 0.0f;
    if (bNextTailKnown)
    {
        // As below, where the tail's entry stands for it and its moves are made up.
        auto& next = *static_cast<CGLConveyer*>(pNext);
        pNextTail = pKnownNextTail;
        fNextTailX = pNextTail->fX;
        fNextRear = fNextTailX - pNextTail->fHalf;
        e = next.FreeLengthBehind(next.m_WorkList.size(), fNextRear);
    }
    else if (__builtin_expect(bNextPlain, 1))
    {
        auto& next = *static_cast<CGLConveyer*>(pNext);
        const std::size_t nNext = next.m_WorkList.size();
        // The tail's rear is read once, for the room (GetFreeLength) and for whether it takes the
        // head (TakesAtTail): as RearOfLoadAt reads it.
        const CGLElement* pNextLoad = next.m_WorkList[nNext - 1];
        if (nNext <= KEPT_PLACES && next.m_KeptPlaces[nNext - 1].pLoad == pNextLoad)
        {
            pNextTail = &next.m_KeptPlaces[nNext - 1];
            fNextTailX = bNextMadeUp ? pNextTail->fX : next.PlaceAfterRest(*pNextTail);
            fNextRear = fNextTailX - pNextTail->fHalf;
        }
        else
            fNextRear = pNextLoad->GetLocalX() - HalfLength(pNextLoad);
        e = next.FreeLengthBehind(nNext, fNextRear);
    }
    else if (!AskRoomInPlace(pNext, this, pKept[0].pLoad, e))
        return EPass::Declined;
    const float h = pKept[0].fHalf;
    if (e == 0.0f)
        pKept[0].pLoad->SetBit(LOAD_FLAG_NO_ROOM, true);
    float fStep = (p + v + h + g < L + e) ? v : L + e - p - h - g;
    if (!(L > h + fStep + p))
    {
        // At the end: a head that is not handed over moves there as well, unless the conveyor
        // takes one load at a time or cuts.
        if ((m_bBoxCountFlg && m_nBoxCountDef == 0) || m_fCutLength > 0.001f)
            return EPass::Declined;
        if (!(L > fStep + p))
        {
            // Handed over where a plain conveyor ahead takes it, or a sink that takes every load.
            if (bNextPlain ? h > fNextRear : !TakesEveryLoad(pNext)) [[unlikely]]
                return EPass::Declined;
            fOvershoot = fStep + p - L;
            bNextCaughtUp = bNextMadeUp; // the hand-over need not ask again
            return EPass::HandOver;
        }
    }
    const int nParity = m_pDocument->GetStepParity();
    MoveKept(pKept[0], fStep, nParity);
    m_fLastStep = fStep;
    // Whether every follower, moved, keeps its full step behind the one ahead while both ride on,
    // as a rest asks: found here, where the rear ahead and the moved place are at hand, once.
    bool bFollowersKeepSteps = true;
    const float gRest = m_fWorkMargin;
    const float fSlack = RestSlack(m_fLength, gRest); // for the followers and the rest
    if (n >= 2)
    {
        for (std::size_t i = 1; i < n; ++i)
        {
            SKeptPlace& k = pKept[i];
            const float r = pKept[i - 1].fX - pKept[i - 1].fHalf;
            fStep = FollowerStep(k.fX, k.fHalf, r, v, g);
            MoveKept(k, fStep, nParity);
            bFollowersKeepSteps &= KeepsFullStepBehind(k.fX, k.fHalf, r, v, gRest, fSlack);
            if (i + 1 < n)
                m_fLastStep = fStep;
        }
    }
    // The conveyor resting behind relies on the last load riding by its full step.
    if (fStep != v) [[unlikely]]
        WakeRestingFeeder();
    if (m_pDocument->GetRestSubSteps() != 0 && bFollowersKeepSteps)
    {
        // A plain conveyor ahead whose tail is not kept lets no rest be taken behind it.
        // After a hand-over, as mostly, the rest is tried in place.
        auto* pNextPlain = bNextPlain ? static_cast<CGLConveyer*>(pNext) : nullptr;
        if (bNextPlain ? pNextTail != nullptr : TakesEveryLoad(pNext))
        {
            if constexpr (bAfterHandOver)
                TryRestInPlace(pNextPlain, fDt, v, e, pNextTail, fNextTailX, fSlack);
            else
                TryRest(pNextPlain, fDt, v, e, pNextTail, fNextTailX, fSlack);
        }
    }
    return EPass::Rode;
}

[[gnu::flatten]] int CGLConveyer::StepLoads(float fDt, bool bPlain)
{
    float fOvershoot = 0.0f;
    bool bNextCaughtUp = false;
    const EPass e = RidePass<false>(fDt, SMoveSetUp{}, m_pNextDevice, fOvershoot, bNextCaughtUp,
                                    nullptr, bPlain);
    if (e == EPass::Rode)
        return 1;
    if (e == EPass::HandOver)
        return StepLoadsFromHandOver(fDt, fOvershoot, bNextCaughtUp,
                                     bPlain || IsPlainConveyor(*this));
    const int nResult = MoveLoads(m_WorkList, fDt, m_pNextDevice);
    if (m_WorkList.empty() && m_pDocument != nullptr && m_pDocument->GetRestSubSteps() != 0)
        [[unlikely]]
        TryRestEmpty();
    return nResult;
}

// The first pass found its head handed over: nothing has changed since it read what MoveLoads
// reads on entry.
[[gnu::flatten]] int CGLConveyer::StepLoadsFromHandOver(float fDt, float fOvershoot,
                                                        bool bNextCaughtUp, bool bPlain)
{
    CGLElement* const pNext = m_pNextDevice;
    const SMoveSetUp entry{m_fLength, m_fWorkMargin, fDt * m_fSpeed, false, true, ZONES_NONE};
    // Asked once: an element keeps its class.
    const bool bNextPlain = IsPlainConveyor(*pNext);
    for (;;)
    {
        // The pass hands over only to a plain conveyor that takes the head, or to a sink that
        // takes every load, as MoveLoads hands over there.
        // The pass before found no rule in use and the entries, as many as the loads, standing
        // for them: the next pass asks neither again where the hand-over could change neither.
        // The plain conveyor's hand-over asks them itself where it could.
        CGLElement* pHead = m_KeptPlaces[0].pLoad;
        const SKeptPlace* pNextTail = nullptr;
        if (bNextPlain)
        {
            if (!HandOverToPlainConveyor(pHead, fOvershoot, *static_cast<CGLConveyer*>(pNext),
                                         bNextCaughtUp, pNextTail, bPlain))
                break; // MoveLoads goes on from its restart
        }
        else
        {
            GiveBackPlace(pHead, &m_KeptPlaces[0]);
            if (!CGLConveyer::HandOverLoad(pHead, fOvershoot, m_WorkList, pNext) ||
                !StillRides(*this))
                break;
        }
        const EPass e = RidePass<true>(fDt, entry, pNext, fOvershoot, bNextCaughtUp, pNextTail);
        if (e == EPass::Rode)
            return 1;
        if (e == EPass::Declined)
            break;
    }
    return MoveLoadsFrom(m_WorkList, fDt, pNext, entry);
}

// A plain conveyor keeps the element base's speed (the assertion holds it to that), which answers
// the speed field, read here in place; its own carried-over distance and AddBox are the ones a
// call through the class table would reach.
static_assert(std::is_same_v<decltype(&CGLConveyer::GetSpeed), float (CGLElement::*)()>);

namespace
{
// Nothing watches a conveyor's arrivals beyond the load taken: no trace text, no subscription it
// reports to, no connection (a job request's, a flow controller's) and no full-line count, all
// that OnLoadArrived reads. The second message list, which a model read may fill, no arrival
// reads: it is not asked, and its line, which nothing else of the hand-over reads, stays out.
inline bool ArrivalUnwatched(const CGLConveyer& c)
{
    return !CGLConveyer::s_bTraceTexts && c.m_ConnectionList.empty() &&
           c.m_IncomingConnectionList.empty() && c.m_MessageQueue.empty() &&
           !(c.m_nConveyerBoxCount > 0);
}
} // namespace

bool CGLConveyer::HandOverToPlainConveyor(CGLElement* pHead, float fOvershoot, CGLConveyer& next,
                                          bool& bNextCaughtUp, const SKeptPlace*& pNextTail,
                                          bool bPlain)
{
    // PassLoadToNext with no cut length (the pass declines one) and no pass timer running (the
    // rules against riding rule it out). Answers whether the short path goes on: not where the
    // conveyor ahead refused the head, nor where the rules or the entries, asked again, stop it.
    // Along a line of one speed the overshoot goes over as it is (times a speed and divided by it
    // again it comes back exactly, in double): the division and the conversions stay out of the
    // hand-over.
    // Whether the rules or the entries may have changed since the pass that found the head going:
    // not where the head goes the direct way below, which writes only the conveyor ahead, the box
    // and this one's entries and list, both moved up by the head's (so that they still stand for
    // each other), and wakes the conveyors resting behind either, which make up their own moves;
    // and where nothing calls out after it.
    bool bAskAgain = true;
    const SKeptPlace* pTail = nullptr;
    const float fNextSpeed = next.m_fSpeed;
    // Of equal speeds, only an infinite one gives another answer (not a number): one of zero
    // hands the overshoot over unscaled as well.
    const float fNewX =
        fNextSpeed == m_fSpeed && m_fSpeed != std::numeric_limits<float>::infinity()
            ? fOvershoot
            : static_cast<float>(m_fSpeed != 0.0f
                                     ? static_cast<double>(fOvershoot) * fNextSpeed / m_fSpeed
                                     : static_cast<double>(fOvershoot));
    // Mostly a plain box this plain conveyor keeps at the head, located here, carrying nothing,
    // free to move along and not held back for room, goes to another plain conveyor whose tail
    // it is not (so the pass's finding that it fits there stands) and whose arrivals nothing
    // watches: the box's place, marks and holder are then written once, as the general arrival
    // would leave them.
    if (IsPlainBox(pHead) && pHead->IsPlaceKept() && m_KeptPlaces[0].pLoad == pHead &&
        (pHead->m_Flags[0] & (ELEMENT_FLAG_NO_MOVE | ELEMENT_FLAG_KEEP_X | LOAD_FLAG_NO_ROOM)) ==
            0 &&
        pHead->m_pDocument != nullptr && pHead->m_pParentDevice == this &&
        pHead->m_apLocationHolder[0] == this && pHead->m_WorkList.empty() &&
        pHead->m_WorkList2.empty() && bPlain && &next != this && next.m_pDocument != nullptr &&
        (next.m_WorkList.empty() || next.m_WorkList.back() != pHead) && ArrivalUnwatched(next))
        [[likely]]
    {
        bAskAgain = false;
        const float fLeftX = m_KeptPlaces[0].fX;
        ForgetPlaceAt(0);
        if (!bNextCaughtUp && next.m_nRestCount != 0 && next.RestSkipped() != 0) [[unlikely]]
            next.MakeUpRest(); // which moves only the loads whose places that conveyor keeps
        next.m_fLastStep = fNewX + (m_fLength - fLeftX);
        pTail = next.TakeOverPlainBox(pHead, fNewX);
    }
    else
    {
        GiveBackPlace(pHead, &m_KeptPlaces[0]);
        const float p0 = pHead->GetLocalX();
        pHead->SetBit(LOAD_FLAG_OVERSHOOT, true);
        pHead->SetLocalX(fNewX);
        // SetCarriedOverDistance and AddBox: mostly the pass that found the head going made the
        // moves of a resting conveyor ahead up already, and they make up nothing more.
        if (!bNextCaughtUp && next.m_nRestCount != 0 && next.RestSkipped() != 0) [[unlikely]]
            next.MakeUpRest();
        next.m_fLastStep = fNewX + (m_fLength - p0);
        // The pass found that the conveyor ahead takes the head at its tail, which nothing since
        // has moved, unless that conveyor is this one or its tail is the head itself.
        if ((&next == this || (!next.m_WorkList.empty() && next.m_WorkList.back() == pHead)) &&
            !TakesAtTail(next, pHead)) [[unlikely]]
        {
            pHead->SetLocalX(p0); // refused: the load stays where it was
            return false;
        }
        next.AddMadeUpLoad(pHead);
        pHead->SetBit(LOAD_FLAG_OVERSHOOT | LOAD_FLAG_24 | LOAD_FLAG_NO_ROOM, false);
    }
    m_bCutWaiting = 0;
    // The rest of HandOverLoad.
    if (!m_IncomingConnectionList.empty())
    {
        SignalFlowControllers2(this);
        bAskAgain = true;
    }
    if (s_bTraceTexts && m_pDocument)
    {
        m_pDocument->TraceEvent(LogTextDeliveredWithBarcode(pHead), 0, 28, this);
        bAskAgain = true;
    }
    // The head whose place the pass kept is the list's first load: the others move up one by
    // one, two or three of them, fewer than a call of the library's block move would cost.
    if (!m_WorkList.empty() && m_WorkList.front() == pHead) [[likely]]
    {
        // Written out for up to four: the compiler makes a loop the library's block move.
        CGLElement** pList = m_WorkList.data();
        switch (const std::size_t n = m_WorkList.size(); n)
        {
        case 4:
            pList[0] = pList[1];
            pList[1] = pList[2];
            pList[2] = pList[3];
            break;
        case 3:
            pList[0] = pList[1];
            pList[1] = pList[2];
            break;
        case 2:
            pList[0] = pList[1];
            break;
        case 1:
            break;
        default:
            std::copy(pList + 1, pList + n, pList);
        }
        m_WorkList.pop_back();
    }
    else
    {
        if (auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pHead);
            it != m_WorkList.end())
            m_WorkList.erase(it);
        bAskAgain = true;
    }
    if (m_WorkList.empty())
        WakeRestingFeeder();
    if (m_nConveyerBoxCount > 0) // the full-line report watches a count: mostly none
    {
        ReportFullLine(0);
        bAskAgain = true;
    }
    // The conveyor ahead has made up every sub-step its rest skipped, or rests no more: in the
    // direct way, where nothing called out since (the pass after it then need not ask again, nor
    // read that conveyor's tail, which is the entry the box took).
    bNextCaughtUp = !bAskAgain;
    pNextTail = bAskAgain ? nullptr : pTail;
    return !bAskAgain || StillRides(*this);
}

// ---- Rest ----

bool CGLConveyer::TakesLoadsQuietly() const
{
    // An arrival reports to subscriptions and connections alone; the other kinds have rules.
    return KeepsPlaces(*this) && HasNoLinks();
}

bool CGLConveyer::StepsQuietly() const
{
    auto quiet = [](const CGLElement* p) { return p == nullptr || p->TakesLoadsQuietly(); };
    return TakesLoadsQuietly() && quiet(m_pNextDevice) && quiet(m_pBranchNextDevice) &&
           quiet(m_pBranchNextDevice2);
}

// Mostly tried after a hand-over, in place; after a sub-step without one, here. The pass that
// calls either has found every follower keeping its full step behind the one ahead.
[[gnu::flatten]] void CGLConveyer::TryRest(CGLConveyer* pNext, float fDt, float v, float e,
                                           const SKeptPlace* pNextTail, float fNextTailX,
                                           float fSlack)
{
    TryRestInPlace(pNext, fDt, v, e, pNextTail, fNextTailX, fSlack);
}

// The tests it asks of the conveyor ahead, and the start, are made in place.
inline void CGLConveyer::TryRestInPlace(CGLConveyer* pNext, float fDt, float v, float e,
                                        const SKeptPlace* pNextTail, float fNextTailX, float fSlack)
{
    // The conveyor ahead steps in every sub-step, and its last load rides by its full step,
    // unless it wakes this one: the room it answers is then known for every sub-step ahead.
    // Without one (a sink that takes every load) the room never changes. The room ahead must
    // not be exactly 0, which marks the head.
    if (e == 0.0f || !(v > 0.0f))
        return;
    if (pNext != nullptr &&
        (pNext == this || pNext->m_bPower == 0 || pNext->m_pDocument != m_pDocument ||
         (pNext->m_pRestingFeeder != nullptr && pNext->m_pRestingFeeder != this)))
        return;
    // Every follower keeps its full step (the pass found it): the loads keep their gaps while
    // they all ride.
    const float L = m_fLength;
    const float g = m_fWorkMargin;
    const SKeptPlace* pKept = m_KeptPlaces;
    // The head at p rides by v in the t-th sub-step after this one while it stays on the
    // conveyor there, p + t v < L, and, where the end would stop it, its front stays short of
    // the end, p + t v + h < L.
    const float p = pKept[0].fX;
    const float h = pKept[0].fHalf;
    const bool bStopsAtEnd = (m_bBoxCountFlg && m_nBoxCountDef == 0) || m_fCutLength > 0.001f;
    const float fWay = L - fSlack - p - (bStopsAtEnd ? h : 0.0f);
    int nRest = std::min(m_pDocument->GetRestSubSteps(), 255);
    if (fWay < static_cast<float>(nRest) * v)
        nRest = fWay > 0.0f ? static_cast<int>(fWay / v) : 0;
    // And the room ahead lets it ride with the margin, p + t v + h + g < L + e, and is not exactly
    // 0.
    if (pNext != nullptr)
        nRest =
            RestBehind(*pNext, fDt, v, e, p + h + g + fSlack - L, nRest, *pNextTail, fNextTailX);
    if (nRest >= 1)
        BeginRest(nRest, v, pNext);
}

void CGLConveyer::TryRestEmpty()
{
    // Nothing to move, no rule, drive or timer: a step changes nothing until a load comes, and
    // every arrival ends a rest. Its last step stays as it is through the make-up.
    if (!m_WorkList2.empty() || m_nKeptPlaces != 0 || RulesAgainstRiding(*this) != 0 ||
        m_nRestCount != 0 || !IsPlainConveyor(*this))
        return;
    if (const int nRest = std::min(m_pDocument->GetRestSubSteps(), 255); nRest >= 1)
        BeginRest(nRest, m_fLastStep, nullptr);
}

void CGLConveyer::BeginRest(int nRest, float v, CGLConveyer* pNext)
{
    // The walk passes it over from the next sub-step on, until the rest is over.
    const std::uint32_t nFrom = m_pDocument->GetSubStepSerial() + 1;
    m_nRestCount = static_cast<std::uint8_t>(nRest);
    m_nRestMadeUp = 0;
    m_nRestFrom = nFrom;
    m_nRestSlot = static_cast<std::uint32_t>(m_pDocument->GetWalkSlot());
    m_fRestStep = v;
    m_nRestParity = static_cast<std::uint8_t>(m_pDocument->GetStepParity() ^ 1);
    m_bRestRelies = pNext != nullptr ? 1 : 0;
    if (pNext != nullptr)
        pNext->m_pRestingFeeder = this;
    m_pDocument->WriteStepSlotWake(m_nRestSlot, nFrom + static_cast<std::uint32_t>(nRest));
    if (m_bRestNoted == 0)
    {
        m_bRestNoted = 1;
        m_pDocument->NoteRest(this);
    }
}

int CGLConveyer::RestBehind(const CGLConveyer& next, float fDt, float v, float e, float fFront,
                            int nMost, const SKeptPlace& tail, float x) const
{
    // When this conveyor would ask in the t-th sub-step, the last load ahead, at x now, has
    // ridden on t times since, or t - 1 times: where it came in this sub-step, the conveyor ahead
    // may not move it before its next one, or not move it in that one.
    const float vNext = fDt * next.m_fSpeed;
    const float fHalf = tail.fHalf;
    float eBefore = e;
    // Where it rides at least as fast and the room is above zero, the room only grows ahead of
    // the head's front, and neither test can fail later: from the start, or from the sub-step
    // where that begins (after a hand-over the load ahead mostly still overhangs its start).
    // Asked, as the test of the front against the room, once in each sub-step; the two cases
    // are two loops, so that neither asks which one it is in each sub-step.
    if (vNext >= v)
    {
        // The room of the sub-step after the one where it stops being below zero: tested against
        // the front there, it rules the rest. It is not 0 there (the room asked first is not, and
        // one that comes to 0 ends the rest before), and one that is not a number fails the test.
        auto roomAbove = [&](int t)
        {
            if (t > nMost)
                return nMost;
            fFront += v;
            return fFront < eBefore ? nMost : t - 1;
        };
        if (nMost < 1 || !(eBefore < 0.0f))
            return roomAbove(1);
        // The room is below zero at the head of each round, and the round is one of the nMost.
        for (int t = 1;; ++t)
        {
            fFront += v;
            if (!(fFront < eBefore))
                return t - 1;
            x += vNext;
            eBefore = x - fHalf;
            if (!(eBefore < 0.0f)) [[unlikely]]
                return eBefore == 0.0f ? t - 1 : roomAbove(t + 1);
            if (t == nMost)
                return nMost;
        }
    }
    for (int t = 1; t <= nMost; ++t)
    {
        fFront += v;
        if (!(fFront < eBefore))
            return t - 1;
        x += vNext;
        eBefore = x - fHalf;
        if (eBefore == 0.0f)
            return t - 1;
    }
    return nMost;
}

int CGLConveyer::RestPassed() const
{
    return RestSubStepsPassed(*m_pDocument, m_nRestFrom, m_nRestSlot, m_nRestCount);
}

// Asked in each read of a resting conveyor's places, mostly after its moves were made up in the
// sub-step running: that answer needs no clamp. The count RestPassed clamps is read once for both.
inline int CGLConveyer::RestSkipped() const
{
    const std::int64_t nPassed = SubStepsPassedSince(*m_pDocument, m_nRestFrom, m_nRestSlot);
    if (nPassed == m_nRestMadeUp) [[likely]]
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>(nPassed, 0, m_nRestCount)) - m_nRestMadeUp;
}

// As the step moves a kept load, once in each sub-step: one that came in the first skipped
// sub-step may have moved in it already, and moves from the next one on.
inline int CGLConveyer::MovesInRest(const SKeptPlace& k, int nSkipped) const
{
    return k.nMark == m_nRestParity ? nSkipped : nSkipped - 1;
}

namespace
{
// x with v added n times, one addition after the other as the sub-steps add it: four to a round,
// which gives the same sums with a quarter of the loop's own count and test.
inline float AddedTimes(float x, float v, int n)
{
    for (; n >= 4; n -= 4)
    {
        x += v;
        x += v;
        x += v;
        x += v;
    }
    for (; n > 0; --n)
        x += v;
    return x;
}
} // namespace

float CGLConveyer::PlaceAfterRest(const SKeptPlace& k) const
{
    float x = k.fX;
    if (m_nRestCount != 0) [[unlikely]]
        if (const int nSkipped = RestSkipped(); nSkipped > 0)
            x = AddedTimes(x, m_fRestStep, MovesInRest(k, nSkipped));
    return x;
}

namespace
{
// Four places side by side: a vector addition rounds each of them as the addition of one place
// alone would, so that the sums stay those of the sub-steps, one after the other.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));
static_assert(sizeof(Float4) == sizeof(Int4));

Float4 Selected(Int4 mask, Float4 a, Float4 b)
{
    Int4 ia, ib;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    const Int4 r = (ia & mask) | (ib & ~mask);
    Float4 f;
    std::memcpy(&f, &r, sizeof f);
    return f;
}

// A kept entry's place, half length and mark lie one after the other: the four words from its
// place on are read as one vector, and four such vectors give the places and the marks side by
// side in four shuffles (the marks' bits go through them unchanged).
static_assert(offsetof(SKeptPlace, fHalf) == offsetof(SKeptPlace, fX) + 4 &&
              offsetof(SKeptPlace, nMark) == offsetof(SKeptPlace, fX) + 8 &&
              offsetof(SKeptPlace, fX) + sizeof(Float4) <= sizeof(SKeptPlace));

inline Float4 PlaceWords(const SKeptPlace& k)
{
    Float4 v;
    std::memcpy(&v, &k.fX, sizeof v);
    return v;
}

// The places of the four entries from pKept on, and their marks.
inline void ReadPlacesAndMarks(const SKeptPlace* pKept, Float4& x, Int4& mark)
{
    // __builtin_shufflevector: both compilers that build the tree know it.
    const Float4 t0 =
        __builtin_shufflevector(PlaceWords(pKept[0]), PlaceWords(pKept[1]), 0, 2, 4, 6);
    const Float4 t1 =
        __builtin_shufflevector(PlaceWords(pKept[2]), PlaceWords(pKept[3]), 0, 2, 4, 6);
    x = __builtin_shufflevector(t0, t1, 0, 2, 4, 6);
    const Float4 m = __builtin_shufflevector(t0, t1, 1, 3, 5, 7);
    std::memcpy(&mark, &m, sizeof mark);
}
} // namespace

void CGLConveyer::MakeUpRest()
{
    MakeUpRestInPlace();
}

inline void CGLConveyer::MakeUpRestInPlace()
{
    MakeUpRestBy(RestSkipped());
}

// Where the walk comes to a resting conveyor, mostly in the sub-step after its rest's last: the
// walk has then passed every sub-step of it, on whichever side of its slot the walk is, and
// those not made up yet are what the count the rest began with leaves.
inline int CGLConveyer::RestSkippedAtWake() const
{
    if (static_cast<std::int64_t>(m_pDocument->GetSubStepSerial()) - m_nRestFrom >= m_nRestCount)
        return m_nRestCount - m_nRestMadeUp;
    return RestSkipped();
}

inline void CGLConveyer::MakeUpRestBy(int nSkipped)
{
    if (nSkipped > 0)
    {
        const int n = m_nKeptPlaces;
        const float v = m_fRestStep;
        SKeptPlace* pKept = m_KeptPlaces;
        if (n >= 2 && n <= 4)
        {
            // The entries side by side: a load that moved in every skipped sub-step takes its
            // first move alone, then every place takes the others together. All four are read
            // (the second to the fourth lie in one line, which the second brings in) and only
            // those in use written back.
            const Float4 vv = {v, v, v, v};
            // Read into registers and joined there: lanes stored one by one and read back as one
            // vector would wait on the stores each time.
            Float4 x;
            Int4 mark;
            ReadPlacesAndMarks(pKept, x, mark);
            const Int4 full = mark == static_cast<int>(m_nRestParity); // all of its moves
            x = Selected(full, x + vv, x);
            int m = nSkipped - 1;
            for (; m >= 4; m -= 4)
            {
                x += vv;
                x += vv;
                x += vv;
                x += vv;
            }
            for (; m > 0; --m)
                x += vv;
            // Every load has then moved in each skipped sub-step and not yet in the next: a mark,
            // 0 or 1 as the parities, flipped by each of its MovesInRest, is that one's parity.
            const int nMark = m_nRestParity ^ (nSkipped & 1);
            switch (n)
            {
            case 4:
                pKept[3].fX = x[3];
                pKept[3].nMark = nMark;
                [[fallthrough]];
            case 3:
                pKept[2].fX = x[2];
                pKept[2].nMark = nMark;
                [[fallthrough]];
            default:
                pKept[1].fX = x[1];
                pKept[1].nMark = nMark;
                pKept[0].fX = x[0];
                pKept[0].nMark = nMark;
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                SKeptPlace& k = pKept[i];
                const int nMoves = MovesInRest(k, nSkipped);
                k.fX = AddedTimes(k.fX, v, nMoves);
                k.nMark ^= nMoves & 1;
            }
        }
        m_nRestParity ^= nSkipped & 1;
        m_nRestMadeUp = static_cast<std::uint8_t>(m_nRestMadeUp + nSkipped);
        m_fLastStep = m_fRestStep;
    }
    if (m_nRestMadeUp == m_nRestCount) // the rest is over
    {
        m_nRestCount = 0;
        LeaveRest();
    }
}

bool CGLConveyer::RidesOnInRest() const
{
    // Taken up at the tail, and far enough behind the load before it to keep its full step while
    // that one rides (it never rides more than that one in a sub-step).
    const std::size_t n = m_WorkList.size();
    if (static_cast<std::size_t>(m_nKeptPlaces) != n || n < 2)
        return false;
    return KeepsFullStepBehind(m_KeptPlaces[n - 1], m_KeptPlaces[n - 2], m_fRestStep, m_fWorkMargin,
                               RestSlack(m_fLength, m_fWorkMargin));
}

void CGLConveyer::LeaveRest()
{
    if (m_bRestRelies == 0) // a sink taking every load is ahead, or it rested empty
        return;
    m_bRestRelies = 0;
    if (auto* pNext = static_cast<CGLConveyer*>(m_pNextDevice);
        pNext != nullptr && pNext->m_pRestingFeeder == this)
        pNext->m_pRestingFeeder = nullptr;
}

void CGLConveyer::EndRestNow()
{
    MakeUpRestInPlace();
    if (m_nRestCount != 0) // sub-steps of the rest are still ahead: the walk steps it again
    {
        m_nRestCount = 0;
        LeaveRest();
        m_pDocument->WriteStepSlotWake(m_nRestSlot, 0);
    }
}

int CGLConveyer::TransferStep(float fDt, int nFlag, CGLElement* /*pOrigin*/)
{
    WakeFromRest(); // the walk steps it again: the rest is over, or it was woken
    if (CGLElement::TransferStep(fDt, nFlag, nullptr) == 0)
        return 0;
    return StepPowered(fDt);
}

inline int CGLConveyer::StepPowered(float fDt, bool bPlain)
{
    if ((m_dwConveyerFlags & CONVEYER_FLAG_PASS_TIMER) && m_PassTimer.IsRunning())
        m_PassTimer.AddTime(fDt);
    if (m_nControlWord & CONVEYER_STATE_SIGNAL_DRIVEN)
    {
        AnimateDevice(fDt);
        UpdateStateFlags();
    }
    return StepLoads(fDt, bPlain);
}

// A plain conveyor answers the element base's power question and prepares nothing (the assertions
// hold it to that): the gate of its step in a run, with no origin, is its power alone.
static_assert(std::is_same_v<decltype(&CGLConveyer::IsPowerOff), bool (CGLElement::*)()>);
static_assert(std::is_same_v<decltype(&CGLConveyer::PrepareTransfer), void (CGLElement::*)()>);

// Most elements of a large model are plain conveyors one after the other on the step list: their
// steps, and the stages fetched for the elements ahead, are made here one after the other in place
// of the walk's call through the class table for each. The run ends before any other kind, a hole
// or the list's end, where the walk goes on; the list is read again for every slot, as the walk
// reads it, since a step may change it.
[[gnu::flatten]] std::size_t CGLConveyer::TransferStepRun(const CElementSlotList& list,
                                                          std::size_t i, float fDt, int nFlag,
                                                          bool bPrefetch)
{
    auto stage = [](CGLElement* p, int nStage)
    {
        if (IsPlainConveyor(*p))
            static_cast<CGLConveyer*>(p)->CGLConveyer::PrefetchStep(nStage);
        else
            p->PrefetchStep(nStage);
    };
    if (!IsPlainConveyor(*this) || m_pDocument == nullptr) // a derived kind steps alone
        return CGLElement::TransferStepRun(list, i, fDt, nFlag, bPrefetch);
    // In a quiet step the walk's place is kept, and the resting elements are passed over, unread.
    CElementDocServices* const pDocument = m_pDocument;
    const bool bQuiet = pDocument->InQuietStep();
    const std::uint32_t nSubStep = pDocument->GetSubStepSerial();
    std::size_t j = i;
    for (CGLConveyer* p = this;;)
    {
        if (bQuiet)
            pDocument->SetWalkSlot(j);
        // As CGLConveyer::TransferStep. Where the walk comes to a resting conveyor its rest is
        // over: the moves are made up in the run's line, and EndRestNow is left what remains.
        if (p->m_nRestCount != 0)
        {
            p->MakeUpRestBy(p->RestSkippedAtWake());
            p->WakeFromRest();
        }
        if (p->m_bPower != 0)
            p->StepPowered(fDt, true); // the run steps plain conveyors alone
        const std::size_t k = bQuiet ? list.NextAwake(j + 1, nSubStep) : j + 1;
        CGLElement* pAfter = k < list.SlotCount() ? list.Slot(k) : nullptr;
        if (pAfter == nullptr || !IsPlainConveyor(*pAfter))
        {
            // A conveyor with no plain conveyor after it leads no run: it takes the walk's
            // plain call from now on, with nothing to set up for a run.
            if (k == i + 1)
                m_bStepsInRuns = false;
            return k - 1 - i;
        }
        if (bPrefetch)
            PrefetchStepsAhead(list, k, nSubStep, stage);
        j = k;
        p = static_cast<CGLConveyer*>(pAfter);
    }
}

// Stage 0: the conveyor's own lines besides the first two (the document fetched those before):
// the step's fields with what an arrival and a departure read, the line of its rest and first
// kept place, and the one of the next three; and the first two lines of the next element, which
// the room query reads. Stage 1: the kept places after the fourth, the work list, the branch
// rules the head load asks where they are in use, and the line of each load the step reads and
// writes, or, where their places are kept, the lines of a head about to be handed over, what its
// departure reads of this conveyor besides those lines and what its arrival reads of the next
// element; and what the room query reads of a plain conveyor ahead, which its own stages
// leave out where it rests. The walk asks neither of a conveyor resting in its sub-step; one it
// asks that still holds a rest wakes from it in that sub-step, its head where the rest left it.
void CGLConveyer::PrefetchStep(int nStage)
{
    switch (nStage)
    {
    case 0:
        qmem::PrefetchForWrite(&m_dwConveyerFlags);
        qmem::PrefetchForWrite(&m_pRestingFeeder);
        qmem::PrefetchForWrite(&m_KeptPlaces[2]);
        if (m_pNextDevice != nullptr)
        {
            qmem::Prefetch(m_pNextDevice);
            qmem::Prefetch(&m_pNextDevice->m_WorkList);
        }
        break;
    default:
    {
        CGLConveyer* const pNextConveyor =
            m_pNextDevice != nullptr && IsPlainConveyor(*m_pNextDevice)
                ? static_cast<CGLConveyer*>(m_pNextDevice)
                : nullptr;
        if (m_nKeptPlaces > 4)
            qmem::PrefetchForWrite(&m_KeptPlaces[4]);
        if (!m_WorkList.empty())
        {
            qmem::Prefetch(m_WorkList.data());
            // The block of a few entries may begin late in one line and end in the next: the
            // step compares every entry with its kept place.
            qmem::Prefetch(&m_WorkList.back());
        }
        if (m_bFirstRulesInUse)
            qmem::Prefetch(m_pBranchLogic->PrefetchAddress());
        if (static_cast<std::size_t>(m_nKeptPlaces) != m_WorkList.size())
        {
            for (CGLElement* pLoad : m_WorkList)
                qmem::PrefetchForWrite(pLoad);
        }
        else if (m_nKeptPlaces != 0 &&
                 HeadPlaceEstimate() + 1.5f * m_fLastStep >= m_fLength) // about to be handed over
        {
            CGLElement* pHead = m_KeptPlaces[0].pLoad;
            qmem::PrefetchForWrite(pHead);
            qmem::PrefetchForWrite(&pHead->m_WorkList); // with the floor the arrival writes
            qmem::PrefetchForWrite(&pHead->m_pParentDevice);
            qmem::Prefetch(&m_IncomingConnectionList); // what a departure reads too
            // A plain conveyor's own fetch is made here, not through the class table.
            if (pNextConveyor != nullptr)
                pNextConveyor->CGLConveyer::PrefetchArrival();
            else if (m_pNextDevice != nullptr)
                m_pNextDevice->PrefetchArrival();
        }
        if (pNextConveyor != nullptr)
            pNextConveyor->PrefetchRoom();
        break;
    }
    }
}

// Only the fetches ahead ask it: the skipped moves at once, not one by one as the step makes them.
float CGLConveyer::HeadPlaceEstimate() const
{
    const float x = m_KeptPlaces[0].fX;
    if (m_nRestCount == 0)
        return x;
    // A conveyor ahead of the walk: the sub-steps before the one running, not made up yet.
    const std::int64_t nSkipped =
        static_cast<std::int64_t>(m_pDocument->GetSubStepSerial()) - m_nRestFrom - m_nRestMadeUp;
    return x + static_cast<float>(nSkipped) * m_fRestStep;
}

// Where the fetches ahead find what the step, an arrival and a departure read of a conveyor: its
// first own line, then the line of its rest and first kept place, then the one of the next three
// kept places. A declaration moved out of these lines would make every step of a large model wait
// on one more line, which no result shows; the checks keep them there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof" // offsets of the non-virtual members only
namespace
{

constexpr std::size_t STEP_LINE = offsetof(CGLConveyer, m_dwConveyerFlags);
constexpr std::initializer_list<SFieldSpan> STEP_FIELDS = {
    {offsetof(CGLConveyer, m_dwConveyerFlags), sizeof(CGLConveyer::m_dwConveyerFlags)},
    {offsetof(CGLConveyer, m_nControlWord), sizeof(CGLConveyer::m_nControlWord)},
    {offsetof(CGLConveyer, m_fWorkMargin), sizeof(CGLConveyer::m_fWorkMargin)},
    {offsetof(CGLConveyer, m_fLastStep), sizeof(CGLConveyer::m_fLastStep)},
    {offsetof(CGLConveyer, m_fCutLength), sizeof(CGLConveyer::m_fCutLength)},
    {offsetof(CGLConveyer, m_bFullCountCheck), sizeof(CGLConveyer::m_bFullCountCheck)},
    {offsetof(CGLConveyer, m_bStopPoint), sizeof(CGLConveyer::m_bStopPoint)},
    {offsetof(CGLConveyer, m_nBoxCountDef), sizeof(CGLConveyer::m_nBoxCountDef)},
    {offsetof(CGLConveyer, m_bBoxCountFlg), sizeof(CGLConveyer::m_bBoxCountFlg)},
    {offsetof(CGLConveyer, m_nStopTurnMode), sizeof(CGLConveyer::m_nStopTurnMode)},
    {offsetof(CGLConveyer, m_bBeltType), sizeof(CGLConveyer::m_bBeltType)},
    {offsetof(CGLConveyer, m_nKeptPlaces), sizeof(CGLConveyer::m_nKeptPlaces)},
    {offsetof(CGLConveyer, m_bFirstRulesInUse), sizeof(CGLConveyer::m_bFirstRulesInUse)},
    {offsetof(CGLConveyer, m_nRestCount), sizeof(CGLConveyer::m_nRestCount)},
    {offsetof(CGLConveyer, m_nRestMadeUp), sizeof(CGLConveyer::m_nRestMadeUp)},
    {offsetof(CGLConveyer, m_nConveyerBoxCount), sizeof(CGLConveyer::m_nConveyerBoxCount)},
    {offsetof(CGLConveyer, m_bInputRotation), sizeof(CGLConveyer::m_bInputRotation)},
    {offsetof(CGLConveyer, m_nTMCallCounter), sizeof(CGLConveyer::m_nTMCallCounter)},
    {offsetof(CGLConveyer, m_nTMCallCount), sizeof(CGLConveyer::m_nTMCallCount)},
};
constexpr std::initializer_list<SFieldSpan> REST_FIELDS = {
    {offsetof(CGLConveyer, m_pRestingFeeder), sizeof(CGLConveyer::m_pRestingFeeder)},
    {offsetof(CGLConveyer, m_fRestStep), sizeof(CGLConveyer::m_fRestStep)},
    {offsetof(CGLConveyer, m_nRestParity), sizeof(CGLConveyer::m_nRestParity)},
    {offsetof(CGLConveyer, m_bRestNoted), sizeof(CGLConveyer::m_bRestNoted)},
    {offsetof(CGLConveyer, m_bRestRelies), sizeof(CGLConveyer::m_bRestRelies)},
    {offsetof(CGLConveyer, m_nRestFrom), sizeof(CGLConveyer::m_nRestFrom)},
    {offsetof(CGLConveyer, m_nRestSlot), sizeof(CGLConveyer::m_nRestSlot)},
    {offsetof(CGLConveyer, m_bCutWaiting), sizeof(CGLConveyer::m_bCutWaiting)},
    {offsetof(CGLConveyer, m_KeptPlaces), sizeof(SKeptPlace)},
};
constexpr std::initializer_list<SFieldSpan> NEXT_KEPT_FIELDS = {
    {offsetof(CGLConveyer, m_KeptPlaces) + 2 * sizeof(SKeptPlace), 2 * sizeof(SKeptPlace)},
};
static_assert(STEP_LINE % 64 == 0, "the conveyor's own fields begin a cache line");
static_assert(AllInLine(STEP_FIELDS, STEP_LINE), "the step's fields share one line");
static_assert(AllInLine(REST_FIELDS, STEP_LINE + 64), "the rest and the first kept place");
// The second kept place ends in it (stage 0 fetches both lines).
static_assert(AllInLine(NEXT_KEPT_FIELDS, STEP_LINE + 128), "the third and fourth kept places");
// Where a conveyor's resting feeder lies in it, for a fetch that does not read its class first.
constexpr std::size_t RESTING_FEEDER_OFFSET = offsetof(CGLConveyer, m_pRestingFeeder);
} // namespace
#pragma GCC diagnostic pop

void CGLConveyer::PrefetchRoom() const
{
    if (const std::size_t n = m_WorkList.size(); n != 0)
    {
        qmem::Prefetch(&m_dwConveyerFlags);
        qmem::Prefetch(&m_WorkList[n - 1]);
        // The last kept place's end: the second begins in the rest's line and ends in the next.
        qmem::Prefetch(&m_KeptPlaces[std::min<std::size_t>(n, KEPT_PLACES) - 1].nMark);
        qmem::PrefetchForWrite(&m_pRestingFeeder);
        // Mostly the arrival that makes this resting conveyor's moves up ends its rest, and it
        // stops being the resting feeder of the one ahead. Asked without reading what that one
        // is (a line no other fetch brings): where it is no conveyor, the fetch only brings a
        // line that nothing reads.
        if (m_pNextDevice != nullptr)
            qmem::PrefetchForWrite(reinterpret_cast<const char*>(m_pNextDevice) +
                                   RESTING_FEEDER_OFFSET);
    }
}

// Asked by every head the general walk moves: the room query's own calls are made in place.
[[gnu::flatten]] void CGLConveyer::GetRoomBeyondEnd(CGLElement* pLoad, CGLElement* pNext, float& e,
                                                    float& f)
{
    if (pNext)
    {
        if (pNext->IsFrontEdgeHandOver())
        {
            e = m_fWorkMargin;
            f = AskRoomAtNext(pLoad, pNext);
        }
        else
        {
            e = AskRoomAtNext(pLoad, pNext);
            f = 0.0f;
        }
    }
    else if (WalkingRider(pLoad) != nullptr)
    {
        e = f = HalfLength(pLoad);
    }
    else
    {
        e = m_fWorkMargin;
        f = 0.0f;
    }
}

int CGLConveyer::MoveLoads(CElementList& list, float fDt, CGLElement* pNext)
{
    // Most conveyors of a line are empty in most sub-steps: with no places kept and no full-count
    // check, all the walk below does for an empty list is wake the conveyor resting behind.
    if (list.empty() && m_nKeptPlaces == 0 && m_bFullCountCheck == 0)
    {
        WakeRestingFeeder();
        return 1;
    }
    // Loads mostly just ride: with no stop point, belt, signal drive or stop on the branch rules,
    // a head that stays on the conveyor and each load behind it are moved here directly, each
    // follower with its length asked once.
    const EZoneTransport nZones = IsPlainConveyor(*this) ? ZONES_NONE : GetZoneTransport();
    const SMoveSetUp setUp{m_fLength,
                           m_fWorkMargin,
                           fDt * m_fSpeed,
                           m_bBoxCountFlg && m_nBoxCountDef == 0 && nZones == ZONES_NONE,
                           m_pDocument != nullptr && RulesAgainstPlainMoves(*this) == 0,
                           nZones};
    return MoveLoadsFrom(list, fDt, pNext, setUp);
}

int CGLConveyer::MoveLoadsFrom(CElementList& list, float fDt, CGLElement* pNext,
                               const SMoveSetUp& setUp)
{
    // The general walk may move the last load back, or let it go.
    WakeRestingFeeder();
    const float L = setUp.fLength;
    const float g = setUp.fMargin;
    const float v = setUp.fStep;
    const bool bOneAtATime = setUp.bOneAtATime;
    const bool bPlainMoves = setUp.bPlainMoves;
    const int nParity = m_pDocument != nullptr ? m_pDocument->GetStepParity() : 0;
    const bool bPlainConveyor = IsPlainConveyor(*this);
    const bool bKeeps = bPlainMoves && &list == &m_WorkList && KeepsPlaces(*this);
    // The places this conveyor keeps, when it keeps one for each load on the list: a load is
    // read and moved there while its entry is the one at its index, and through the load
    // otherwise (an entry that moved under the walk stays right that way, and the entries are
    // taken up afresh in the next sub-step).
    SKeptPlace* pKept = nullptr;
    bool bKeptStale = false;
    auto keptOf = [&](std::size_t i, const CGLElement* pLoad) -> SKeptPlace*
    {
        if (pKept == nullptr)
            return nullptr;
        if (i < KEPT_PLACES && pKept[i].pLoad == pLoad)
            return &pKept[i];
        bKeptStale = true;
        return nullptr;
    };
    auto moveKept = [nParity](SKeptPlace& k, float fStep) { MoveKept(k, fStep, nParity); };
    // MoveLoadBy's case without a stop point or a stop on the branch rules; not driven by
    // signals, every load may leave.
    auto movePlain = [&](std::size_t i, CGLElement* pLoad, float fStep)
    {
        if (SKeptPlace* pPlace = keptOf(i, pLoad))
            moveKept(*pPlace, fStep);
        else if (pLoad->GetStepMark() == nParity)
        {
            pLoad->MarkStepDone(nParity);
            MoveAlong(pLoad, fStep);
        }
    };
    // The head's move, which is the plain one where the moves are plain.
    auto moveHead = [&](CGLElement* pLoad, float fStep, CGLElement* pTo)
    {
        if (bPlainMoves)
            movePlain(0, pLoad, fStep);
        else
            MoveLoadBy(fDt, pLoad, fStep, list, pTo);
    };
    // The hand-over reads and writes the head itself: its place comes back to it first, from the
    // entry at the list's head where it stands there.
    auto handOver = [&](CGLElement* pLoad, const SKeptPlace* pPlace, double dOvershoot)
    {
        GiveBackPlace(pLoad, pPlace);
        return HandOverLoad(pLoad, dOvershoot, list, pNext);
    };

restart:
    if (m_bFullCountCheck && setUp.nZones != ZONES_CURVE)
        RunFullCountCheck(fDt);
walk:
    pKept = nullptr;
    if (bKeeps && (static_cast<std::size_t>(m_nKeptPlaces) == list.size() || TryTakeUpLoadPlaces()))
        pKept = m_KeptPlaces;
    else if (m_nKeptPlaces != 0)
        ReleaseLoadPlaces();
    float fAheadStep = 0.0f;
    float fAheadHalf = 0.0f; // half the length of the load ahead, when the followers are plain
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (i != 0 && pKept != nullptr)
        {
            // The followers whose entries stand where they are on the list move in the entries
            // alone, by the rule below (a conveyor that keeps places limits no follower's step).
            const std::size_t n = list.size();
            while (i < n && i < KEPT_PLACES && pKept[i].pLoad == list[i] &&
                   pKept[i - 1].pLoad == list[i - 1])
            {
                SKeptPlace& k = pKept[i];
                const float fStep =
                    FollowerStep(k.fX, k.fHalf, pKept[i - 1].fX - pKept[i - 1].fHalf, v, g);
                moveKept(k, fStep);
                if (i + 1 < n)
                    m_fLastStep = fStep;
                // A load after these, walked below, keeps its gap to this one's rear.
                fAheadHalf = k.fHalf;
                ++i;
            }
            if (i == n)
                break;
        }
        CGLElement* pLoad = list[i];
        const SKeptPlace* pPlace = keptOf(i, pLoad);
        const float p = pPlace ? pPlace->fX : pLoad->GetLocalX();
        const float h = pPlace ? pPlace->fHalf : HalfLength(pLoad);
        float fStep = 0.0f;
        if (i != 0 && bPlainMoves)
        {
            // The general rule below with MoveLoadBy's case without a stop point; the load ahead
            // has moved but not turned, so its length is the one asked before.
            CGLElement* pAhead = list[i - 1];
            const SKeptPlace* pAheadPlace = keptOf(i - 1, pAhead);
            const float r = (pAheadPlace ? pAheadPlace->fX : pAhead->GetLocalX()) - fAheadHalf;
            fStep = LimitFollowerStep(fDt, pAhead, pLoad, FollowerStep(p, h, r, v, g));
            movePlain(i, pLoad, fStep);
        }
        else if (i == 0)
        {
            // A head that may leave in this sub-step: what the hand-over reads and writes of
            // the load and of both holders, lines no sub-step touched before, comes in while the
            // room ahead is asked.
            if (pNext != nullptr && p + h + v >= L)
            {
                if (pPlace == nullptr) // a kept head's lines were fetched with the conveyor's
                {
                    qmem::Prefetch(&pLoad->m_WorkList); // what the load carries is told too
                    qmem::PrefetchForWrite(&pLoad->m_pParentDevice);
                }
                qmem::Prefetch(&m_ConnectionList);
                qmem::Prefetch(&m_nConveyerBoxCount);
                pNext->PrefetchArrival();
            }
            float e = 0.0f, f = 0.0f;
            if (bPlainConveyor) // in place of the call through the class table
                CGLConveyer::GetRoomBeyondEnd(pLoad, pNext, e, f);
            else
                GetRoomBeyondEnd(pLoad, pNext, e, f);
            // Not clamped: a head whose front edge has passed the end less the margin while the
            // next element offers no room moves back until it keeps the margin.
            fStep = (p + v + h + g < L + e) ? v : L + e - p - h - g;
            if (m_bBeltType && setUp.nZones == ZONES_NONE)
                fStep = LimitStepToBelt(fStep);

            if (L > h + fStep + p)
            {
                moveHead(pLoad, fStep, pNext);
            }
            else if (bOneAtATime)
            {
                if (pNext)
                {
                    float s = fStep + p;
                    if (f > 0.0f && pNext->IsFrontEdgeHandOver())
                        s += h;
                    if (L > s)
                        moveHead(pLoad, fStep, pNext);
                    else if (handOver(pLoad, pPlace, s - L))
                        goto restart;
                }
                // with no next element the load stays where it is
            }
            else if (pNext == nullptr)
            {
                moveHead(pLoad, fStep, nullptr);
                CConveyerRider* pRider = WalkingRider(pLoad);
                if (pRider != nullptr && !(pLoad->GetLocalX() - L > 0.001f))
                {
                    list.erase(list.begin());
                    UpdateEndPoints(nullptr);
                    pRider->SetPositionAndActivate(this, m_fOutputPointX, m_fOutputPointZ,
                                                   m_fOutputPointY);
                    // The load behind is the head now (the worker off the conveyor is no load
                    // ahead to keep a gap to); the sub-step's full-line check has run already.
                    goto walk;
                }
            }
            else
            {
                if (m_fCutLength > 0.001f)
                {
                    if (m_nCutLengthMode == 1)
                    {
                        CGLElement* pEntry = pNext->GetTrailingWork(this);
                        if (pEntry && pEntry->GetLength() + e < m_fCutLength)
                        {
                            fStep = L - p - h;
                            m_bCutWaiting = 1;
                        }
                        else if (pEntry == nullptr && m_fCutLength > e)
                        {
                            fStep = L - p - h;
                        }
                    }
                    else if (m_fCutLength > e)
                    {
                        fStep = L - p - h;
                        m_bCutWaiting = 1;
                    }
                }
                float s = fStep + p;
                if (f > 0.0f && pNext->IsFrontEdgeHandOver())
                    s += h;
                if (L > s)
                    moveHead(pLoad, fStep, pNext);
                else if (handOver(pLoad, pPlace, s - L))
                    goto restart;
            }
        }
        else
        {
            CGLElement* pAhead = list[i - 1];
            fStep = FollowerStep(p, h, pAhead->GetLocalX() - HalfLength(pAhead), v, g);
            if (m_bBeltType && setUp.nZones == ZONES_NONE)
                fStep = fAheadStep;
            fStep = LimitFollowerStep(fDt, pAhead, pLoad, fStep);
            MoveLoadBy(fDt, pLoad, fStep, list, pNext);
        }
        if (setUp.nZones == ZONES_NONE && (i == 0 || i + 1 < list.size()))
            m_fLastStep = fStep;
        fAheadStep = fStep;
        fAheadHalf = h;
        if (i < list.size() && list[i] != pLoad)
            goto restart; // the list changed under the walk (a load left the conveyor)
    }
    if (bKeptStale)
        ReleaseLoadPlaces();
    return 1;
}

float CGLConveyer::AskRoomAtNext(CGLElement* pLoad, CGLElement* pNext)
{
    if ((m_dwConveyerFlags & CONVEYER_FLAG_PASS_TIMER) && !m_PassTimer.IsRunning())
    {
        const bool bOneAtATime = m_bBoxCountFlg && m_nBoxCountDef == 0;
        if (!bOneAtATime || pLoad->GetLocalX() >= m_fLength / 2.0f)
            m_PassTimer.Start();
    }
    if (!PassesBranchRules(pLoad))
        return 0.0f;
    // Mostly a plain conveyor, asked in place.
    const float fRoom =
        IsPlainConveyor(*pNext)
            ? static_cast<CGLConveyer*>(pNext)->CGLConveyer::GetFreeRoom(this, pLoad)
            : pNext->GetFreeRoom(this, pLoad);
    if (fRoom == 0.0f)
        pLoad->SetBit(LOAD_FLAG_NO_ROOM, true);
    return fRoom;
}

bool CGLConveyer::PassesBranchRules(CGLElement* pLoad)
{
    if (!m_bFirstRulesInUse) // the rules' switch, kept in this conveyor's step line
        return true;
    // With the rows' negation: every conveyor kind hands on by the same test of its first rules.
    return m_pBranchLogic->EvaluateFirstNegatable(pLoad);
}

float CGLConveyer::LimitStepToBelt(float fStep)
{
    CGLElement* pStart = m_pNextDevice;
    if (pStart == nullptr)
        return fStep;
    CGLConveyer* pBelt = nullptr;
    auto* pFirst = dynamic_cast<CGLConveyer*>(pStart);
    if (pFirst && pFirst->GetSyncMove())
    {
        pBelt = pFirst;
    }
    else
    {
        // Downstream to the first belt of this conveyor's speed. A ring of non-belts, or a line
        // longer than any real one, ends the walk without a limit instead of looping.
        CGLElement* p = pStart;
        for (int n = 0; p && p != this && n < 256; ++n)
        {
            auto* pConv = dynamic_cast<CGLConveyer*>(p);
            if (pConv && pConv->GetSyncMove() && p->GetConveyerSpeed() == GetConveyerSpeed())
            {
                pBelt = pConv;
                break;
            }
            if (p->GetConnectionCounts(nullptr, nullptr))
                break;
            // An element without a next device passes on to the first of its output list (the
            // elements it hands loads to; a kept list: the walk allocates only when it first
            // grows).
            CGLElement* pOn = p->GetNextDevice();
            if (pOn == nullptr)
            {
                static CElementList s_Output;
                s_Output.clear();
                p->CollectControlledElements(s_Output);
                pOn = s_Output.empty() ? nullptr : s_Output.front();
            }
            p = pOn;
        }
    }
    if (pBelt && pBelt->GetWorkCount() > 0 && pBelt->GetCarriedOverDistance() < fStep)
        fStep = pBelt->GetCarriedOverDistance();
    return fStep;
}

void CGLConveyer::MoveLoadBy(float fDt, CGLElement* pLoad, float fStep, CElementList& list,
                             CGLElement* pNext)
{
    const int nParity = m_pDocument ? m_pDocument->GetStepParity() : 0;
    if (IsMarkedMoved(pLoad, nParity))
        return;
    const float p = pLoad->GetLocalX();
    const float l = LoadLength(pLoad);
    const float p2 = p + fStep;
    const float S = m_nStopTurnMode != 0 ? m_fStopPosition : m_fLength / 2.0f;
    const bool bStopInUse = m_bStopPoint != 0 || m_nStopTurnMode != 0;

    bool bMove = true;
    bool bReleasedAtStop = false;
    bool bAtStop = bStopInUse && p <= S && S <= p2;
    if (pLoad->HasBit(LOAD_FLAG_RELEASED_AT_STOP))
    {
        // A load released here that has not moved on since (the room or the pusher ahead keeps
        // it at the stop point) rides as any load: it is not held and turned in every sub-step.
        if (!bAtStop)
            pLoad->SetBit(LOAD_FLAG_RELEASED_AT_STOP, false);
        bAtStop = false;
    }
    if (bAtStop)
    {
        bool bReleased = true;
        if (m_bStopHold && m_nStopTurnMode)
        {
            m_fHoldTime += fDt;
            if (!(m_fHoldTime > m_fCycleTime))
            {
                bReleased = false;
                if (m_fStopPosition > p)
                {
                    pLoad->SetLocalX(m_fStopPosition);
                    pLoad->SetLocalY(0.0f);
                }
                pLoad->MarkStepDone();
            }
        }
        else
        {
            m_fHoldTime = 0.0f;
        }
        if (m_bBoxCountFlg && m_nBoxCountDef == 0)
        {
            if (bReleased)
            {
                const float fRoom = pNext ? AskRoomAtNext(pLoad, pNext) : 0.0f;
                if (fRoom >= l + m_fWorkMargin)
                {
                    m_fHoldTime = 0.0f;
                }
                else
                {
                    if (m_fStopPosition > p)
                    {
                        pLoad->SetLocalX(m_fStopPosition);
                        pLoad->SetLocalY(0.0f);
                    }
                    m_fHoldTime = m_fCycleTime;
                    bReleased = false;
                }
            }
        }
        else if (bReleased)
        {
            m_fHoldTime = 0.0f;
        }
        bMove = bReleased;
        bReleasedAtStop = bReleased;
        if (bReleased)
            pLoad->SetBit(LOAD_FLAG_RELEASED_AT_STOP, true);
    }

    if (bMove)
    {
        pLoad->MarkStepDone();
        if (CanLoadLeave(pLoad, fStep, list))
            MoveAlong(pLoad, fStep);
    }

    if ((m_dwConveyerFlags & CONVEYER_FLAG_STOP_ON_RULES) && !PassesBranchRules(pLoad))
    {
        if (pLoad->GetLocalX() + l / 2.0f + m_fWorkMargin + 0.001f >= m_fLength)
        {
            SetPower(0);
            UpdateLoads();
        }
    }
    if (bReleasedAtStop && m_nStopTurnMode == 1)
        pLoad->SetLocalRotationZ(
            NormalizeRotation(pLoad->GetLocalRotationZ() + m_fStopRotationAngle));
}

bool CGLConveyer::CanDrivenLoadLeave(CGLElement* pLoad, double dStep, CElementList& list)
{
    if (m_fPusherReach > 0.0f && ClampLoadAtEnd(pLoad, dStep))
        return false;
    if ((m_nControlWord & CONVEYER_STATE_MOTOR) && (m_nControlWord & CONVEYER_STATE_START))
        return true;
    if (list.empty())
        return true;
    if (pLoad != list.front())
        return false;
    double T = 0.0;
    for (CGLElement* p : list)
        T += static_cast<double>(p->GetLength()) + m_fWorkMargin;
    return pLoad->GetLocalX() + dStep < T - list.front()->GetLength() / 2.0;
}

bool CGLConveyer::ClampLoadAtEnd(CGLElement* pLoad, double dStep)
{
    const double p = pLoad->GetLocalX();
    const double h = pLoad->GetLength() / 2.0;
    if (!(p + h + dStep > m_fLength))
        return false;
    double d = 0.0;
    if ((m_nControlWord & CONVEYER_STATE_UPPER_LIMIT) && (m_nControlWord & CONVEYER_STATE_PUSH_OUT))
        d = (m_fPusherStroke - 1.0) * m_fPusherReach + m_fLength + h - p;
    else
        d = m_fLength - p - h;
    if (d > 0.0)
        pLoad->MoveBy(static_cast<float>(d), 0.0f, 0.0f);
    return true;
}

bool CGLConveyer::HandOverLoad(CGLElement* pLoad, double dOvershoot, CElementList& list,
                               CGLElement* pNext)
{
    if (!PassLoadToNext(pLoad, dOvershoot, list, pNext))
        return false;
    if (!m_IncomingConnectionList.empty())
        SignalFlowControllers2(this);
    if (s_bTraceTexts && m_pDocument)
        m_pDocument->TraceEvent(LogTextDeliveredWithBarcode(pLoad), 0, 28, this);
    auto it = std::find(list.begin(), list.end(), pLoad);
    if (it != list.end())
        list.erase(it);
    if (pLoad->HasBit(LOAD_FLAG_RELEASED_AT_STOP))
        pLoad->SetBit(LOAD_FLAG_RELEASED_AT_STOP, false); // should it come back, it stops again
    if (m_WorkList.empty())
        WakeRestingFeeder();
    if (m_nConveyerBoxCount > 0) // the full-line report watches a count: mostly none
        ReportFullLine(0);
    return true;
}

int CGLConveyer::PassLoadToNext(CGLElement* pLoad, double dOvershoot, CElementList& /*list*/,
                                CGLElement* pNext)
{
    if (pNext == nullptr)
        return 0;
    const float p0 = pLoad->GetLocalX();
    if (m_fCutLength <= 0.001f)
    {
        pLoad->SetBit(LOAD_FLAG_OVERSHOOT, true);
        // The overshoot continues at the next element's speed, multiplied before it is divided
        // (a scale of its own would round once more). A stopped belt (speed 0) hands the
        // overshoot over unscaled instead of dividing by zero.
        const float fNewX = static_cast<float>(
            m_fSpeed != 0.0f ? dOvershoot * pNext->GetSpeed() / m_fSpeed : dOvershoot);
        pLoad->SetLocalX(fNewX);
        if (auto* pConv = CachedCast<CGLConveyer>(pNext))
            pConv->SetCarriedOverDistance(fNewX + (m_fLength - p0));
    }
    CGLElement* pEntry = nullptr;
    const bool bCutPlacement =
        m_fCutLength > 0.001f && m_bCutWaiting && pNext->GetConnectionCounts(nullptr, nullptr);
    if (bCutPlacement)
        pEntry = pNext->GetTrailingWork(this);
    const int nAnswer = pNext->AddBox(pLoad);
    if (nAnswer == 0)
    {
        pLoad->SetLocalX(p0); // refused: the load stays where it was
    }
    else
    {
        pLoad->SetBit(LOAD_FLAG_OVERSHOOT | LOAD_FLAG_24 | LOAD_FLAG_NO_ROOM, false);
        if (bCutPlacement && pEntry)
        {
            const float l = pLoad->GetLength();
            const float cl = pEntry->GetLength();
            if (m_nCutLengthMode == 0)
                pLoad->SetLocalX(pEntry->GetLocalX() - cl / 2.0f - m_fCutLength - l / 2.0f);
            else
                pLoad->SetLocalX(pEntry->GetLocalX() + cl / 2.0f - m_fCutLength - l / 2.0f);
            pLoad->MarkStepDone();
        }
        m_bCutWaiting = 0;
    }
    if ((m_dwConveyerFlags & CONVEYER_FLAG_PASS_TIMER) && m_PassTimer.IsRunning())
        m_PassTimer.Reset();
    return nAnswer;
}

// ---- Arrival of a load ----

// A plain box keeps the load base's holder setter and the element base's placed and floor
// setters (the assertions hold it to that): an arrival of one, nearly every arrival of a large
// model, calls the holder setter directly instead of through the class table, and writes the two
// fields the others write in place.
static_assert(std::is_same_v<decltype(&CGLBox::SetParentDevice), void (CBASEWork::*)(CGLElement*)>);
static_assert(std::is_same_v<decltype(&CGLBox::SetPlacedDevice), void (CGLElement::*)(int)>);
static_assert(std::is_same_v<decltype(&CGLBox::SetFloorField), void (CGLElement::*)(int)>);

void CGLConveyer::OnLoadArrived(CGLElement* pLoad)
{
    if (s_bTraceTexts && m_pDocument)
        m_pDocument->TraceEvent(pLoad->GetName() + " arrived at here. Barcode is " +
                                    pLoad->GetBarCode() + ".",
                                0, 1, this);
    // Asked once: the calls between could not change what either object is.
    const bool bPlainBox = &typeid(*pLoad) == &typeid(CGLBox);
    const bool bPlainConveyor = IsPlainConveyor(*this);
    if (bPlainBox)
    {
        CGLBox* pBox = static_cast<CGLBox*>(pLoad);
        // Handed along a line of plain conveyors, from the one it is located at: those answer
        // for themselves as work objects and take no control connection.
        if (const CGLElement* pLeft = pBox->m_pParentDevice;
            pLeft != nullptr && pLeft == pBox->m_apLocationHolder[0] && bPlainConveyor &&
            IsPlainConveyor(*pLeft))
            pBox->MoveToNextHolder(this);
        else
            pBox->CBASEWork::SetParentDevice(this);
        pBox->m_bPlacedDevice = 0; // carried
        pBox->m_nFloor = m_nFloor;
    }
    else
    {
        pLoad->SetParentDevice(this);
        pLoad->SetPlacedDevice(0); // carried
        pLoad->SetFloorField(m_nFloor);
    }
    if (m_bInputRotation)
        pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() +
                                 m_fInputRotationAngle); // not normalised
    if (!m_MessageQueue.empty()) // the subscriptions it reports to: mostly none
        ReportEvent("ConditionChange", nullptr);
    if (CountDownTMCall() && !m_ConnectionList.empty())
    {
        static const std::string kConnection = "JobRequestConnect1";
        SendJobRequest(kConnection, this, pLoad, 0, m_strJobRequestGroup, true);
    }
    if (m_nConveyerBoxCount > 0) // the full-line report watches a count: mostly none
        ReportFullLine(1);
    if (!m_IncomingConnectionList.empty())
        SignalFlowControllers1(this);
    // The plain conveyor leaves a plain box's product code as it is.
    if (!bPlainBox || !bPlainConveyor)
        UpdateHeadLoadInfo(pLoad);
}

// What a load's arrival at a plain conveyor asks of the conveyor it leaves and of itself.
static_assert(std::is_same_v<decltype(&CGLConveyer::GetWorkObject), CGLElement* (CGLElement::*)()>);
static_assert(
    std::is_same_v<decltype(&CGLConveyer::AddControlConnection), int (CGLElement::*)(int)>);

bool CGLConveyer::CountDownTMCall()
{
    const bool bHit = m_nTMCallCounter == m_nTMCallCount;
    m_nTMCallCounter -= 1;
    if (m_nTMCallCounter <= 0)
        m_nTMCallCounter = m_nTMCallCount;
    return bHit;
}

// ---- Accepting loads ----

int CGLConveyer::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || !TakesAtTail(*this, pLoad))
        return 0;
    AddLoadToList(pLoad);
    return 1;
}

void CGLConveyer::AddLoadToList(CGLElement* pLoad)
{
    if (m_nRestCount != 0)
        MakeUpRest();
    AddMadeUpLoad(pLoad);
}

void CGLConveyer::AddMadeUpLoad(CGLElement* pLoad)
{
    if (pLoad->HasBit(LOAD_FLAG_OVERSHOOT))
    {
        pLoad->SetLocalPosition(std::min(pLoad->GetLocalX(), m_fLength), 0.0f, 0.0f);
        pLoad->SetBit(LOAD_FLAG_OVERSHOOT, false);
        const int nParity = m_pDocument ? m_pDocument->GetStepParity() : 0;
        // A load that waited for room was held back in this sub-step: it may move on here.
        if (pLoad->HasBit(LOAD_FLAG_NO_ROOM) && IsMarkedMoved(pLoad, nParity))
            pLoad->ResetStepMark();
        else
            pLoad->MarkStepDone();
        if (!IsPlainConveyor(*this)) // the plain conveyor limits no place
            LimitLoadPosition(pLoad);
    }
    else
    {
        pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    }
    // A load comes in neither refused nor released at a stop point: those marks were another
    // carrier's.
    pLoad->SetBit(LOAD_FLAG_NO_ROOM | LOAD_FLAG_RELEASED_AT_STOP, false);
    pLoad->SetLocalRotationY(0.0f);
    if (m_WorkList.empty())
        m_bCutWaiting = 0;
    m_WorkList.push_back(pLoad);
    WakeRestingFeeder();
    OnLoadArrived(pLoad);
    TakeUpArrival();
    if (m_nRestCount != 0 && !RidesOnInRest())
        EndRestNow();
}

namespace
{
// Whether the first n entries stand for the first n loads of the list, none of which is pLoad.
// Asked of the loads before one that came, n below KEPT_PLACES: written out from the last, two
// tests each without a loop's count, index and jump back.
inline bool EntriesStandFor(const SKeptPlace* pKept, const CGLElement* const* pList, std::size_t n,
                            const CGLElement* pLoad)
{
    static_assert(CGLConveyer::KEPT_PLACES == 7);
    auto stands = [&](std::size_t i) { return pKept[i].pLoad == pList[i] && pList[i] != pLoad; };
    switch (n)
    {
    case 6:
        if (!stands(5))
            return false;
        [[fallthrough]];
    case 5:
        if (!stands(4))
            return false;
        [[fallthrough]];
    case 4:
        if (!stands(3))
            return false;
        [[fallthrough]];
    case 3:
        if (!stands(2))
            return false;
        [[fallthrough]];
    case 2:
        if (!stands(1))
            return false;
        [[fallthrough]];
    case 1:
        return stands(0);
    case 0:
        return true;
    default:
        for (std::size_t i = 0; i < n; ++i)
            if (!stands(i))
                return false;
        return true;
    }
}
} // namespace

const SKeptPlace* CGLConveyer::TakeOverPlainBox(CGLElement* pBox, float fX)
{
    // The place comes back from the entry the conveyor left forgot, and at once (nothing written
    // between) AddMadeUpLoad's: the overshoot is the place, the marks of the hand-over go (the
    // no-room mark is off already), and the box, in a document, counts as moved in this
    // sub-step. The place and the mark the entry gave back are written over by those at once:
    // the box takes the last ones back in one go.
    const float x = std::min(fX, m_fLength);
    const int nParity = pBox->m_pDocument->GetStepParity();
    const int nMark = nParity == 0 ? 1 : 0;
    pBox->TakeBackPlace(SKeptPlace{pBox, x, 0.0f, nMark});
    pBox->m_fPositionZ = 0.0f;
    pBox->m_fPositionY = 0.0f;
    pBox->SetBit(LOAD_FLAG_OVERSHOOT | LOAD_FLAG_24, false);
    pBox->SetLocalRotationY(0.0f);
    // OnLoadArrived's for a box handed along plain conveyors that carries none: located and
    // carried here, on this floor.
    pBox->m_apLocationHolder[0] = this;
    pBox->m_pParentDevice = this;
    pBox->SetChanged(true);
    pBox->m_bPlacedDevice = 0; // carried
    pBox->m_nFloor = m_nFloor;
    if (m_bInputRotation)
        pBox->SetLocalRotationZ(pBox->GetLocalRotationZ() +
                                m_fInputRotationAngle); // not normalised
    CountDownTMCall(); // counted at every arrival: no connection takes the request here
    if (m_WorkList.empty())
        m_bCutWaiting = 0;
    m_WorkList.push_back(pBox);
    WakeRestingFeeder();
    // TakeUpArrival's: the box moves along kept unless it is attached.
    const std::size_t n = m_WorkList.size();
    const SKeptPlace* pTail = nullptr;
    if (static_cast<std::size_t>(m_nKeptPlaces) + 1 == n && n <= KEPT_PLACES &&
        RulesAgainstPlainMoves(*this) == 0 && pBox->m_bAttached == 0 &&
        EntriesStandFor(m_KeptPlaces, m_WorkList.data(), n - 1, pBox))
    {
        // A plain box's length is the base's.
        const float fHalf = pBox->CGLElement::GetLength() / 2.0f;
        m_KeptPlaces[n - 1] = SKeptPlace{pBox, x, fHalf, nMark};
        pBox->SetPlaceKept();
        m_nKeptPlaces = static_cast<std::uint8_t>(n);
        pTail = &m_KeptPlaces[n - 1];
    }
    // Ending the rest moves no entry: the hand-over made every skipped sub-step up before.
    if (m_nRestCount != 0 && !RidesOnInRest())
        EndRestNow();
    return pTail;
}

int CGLConveyer::AddBoxAt(CGLElement* pLoad, const std::string& strKey)
{
    for (CGLElement* p : m_WorkList)
        if (strKey.empty() || p->GetBarCode() == strKey)
            // The carried load's own answer: one that refuses leaves the new load with its
            // sender, which would otherwise let it go into no load at all.
            return p->AddBox(pLoad) != 0 ? 1 : 0;
    return 0;
}

int CGLConveyer::AddBoxAtPosition(CGLElement* pLoad, double x)
{
    if (pLoad == nullptr)
        return 0;
    const float h = HalfLength(pLoad);
    if (!m_WorkList.empty())
    {
        CGLElement* pTail = m_WorkList.back();
        if (h >= pTail->GetLocalX() - HalfLength(pTail))
            return 0;
    }
    else if (h >= m_fLength)
    {
        return 0;
    }
    pLoad->SetPosition(static_cast<float>(x), 0.0f, 0.0f);
    pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() + 90.0f);
    if (m_WorkList.empty())
        m_bCutWaiting = 0;
    if (!InsertLoadAt(pLoad, static_cast<float>(x)))
        return 0;
    OnLoadArrived(pLoad);
    return 1;
}

namespace
{
// Walking from the tail toward the head: the load ahead is the first one beyond x, the load
// behind the last one passed before it.
void FindNeighboursAt(const CElementList& list, float x, int& nAhead, int& nBehind)
{
    nAhead = nBehind = -1;
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    {
        if (list[static_cast<std::size_t>(i)]->GetLocalX() > x)
        {
            nAhead = i;
            return;
        }
        nBehind = i;
    }
}
} // namespace

int CGLConveyer::InsertLoadAt(CGLElement* pLoad, float x)
{
    if (pLoad == nullptr)
        return 0;
    WakeFromRest();
    WakeRestingFeeder();
    auto place = [&]
    {
        pLoad->SetLocalX(x);
        pLoad->SetBit(LOAD_FLAG_RELEASED_AT_STOP, false); // it stops at this stop point too
        pLoad->SetLocalRotationY(0.0f);
        if (m_bInputRotation)
            pLoad->SetLocalRotationZ(
                NormalizeRotation(pLoad->GetLocalRotationZ() + m_fInputRotationAngle));
    };
    auto trace = [&]
    {
        if (s_bTraceTexts && m_pDocument)
            m_pDocument->TraceEvent(LogTextInsertWithBarcode(pLoad), 2, 3, this);
    };
    if (m_WorkList.empty())
    {
        if (!(HalfLength(pLoad) < m_fLength))
            return 0;
        trace();
        place();
        m_WorkList.push_back(pLoad);
        ReportEvent("ConditionChange", nullptr);
        return 1;
    }
    trace();
    int nAhead = -1, nBehind = -1;
    FindNeighboursAt(m_WorkList, x, nAhead, nBehind);
    place();
    if (nAhead >= 0)
        m_WorkList.insert(m_WorkList.begin() + nAhead + 1, pLoad);
    else if (nBehind >= 0)
        m_WorkList.insert(m_WorkList.begin() + nBehind, pLoad);
    else
        m_WorkList.push_back(pLoad);
    ReportEvent("ConditionChange", nullptr);
    return 1;
}

float CGLConveyer::GetRoomAt(CGLElement* pRequester, CGLElement* pLoad, float x)
{
    if (m_WorkList.empty())
        return m_fLength;
    const bool bWorker = WalkingRider(pRequester) != nullptr;
    auto size = [bWorker](CGLElement* p) { return bWorker ? p->GetWidth() : p->GetLength(); };
    const float l = pLoad ? size(pLoad) : 0.0f;
    int nAhead = -1, nBehind = -1;
    FindNeighboursAt(m_WorkList, x, nAhead, nBehind);
    if (nAhead >= 0 && nBehind >= 0)
    {
        CGLElement* pA = m_WorkList[static_cast<std::size_t>(nAhead)];
        CGLElement* pB = m_WorkList[static_cast<std::size_t>(nBehind)];
        const float fAhead = pA->GetLocalX() - size(pA) / 2.0f - x;
        const float fBehind = x - pB->GetLocalX() - size(pB) / 2.0f;
        return 2.0f * std::min(fAhead, fBehind) - 0.1f * l;
    }
    if (nAhead >= 0)
    {
        CGLElement* pA = m_WorkList[static_cast<std::size_t>(nAhead)];
        return pA->GetLocalX() - size(pA) / 2.0f - x + 0.6f * l;
    }
    CGLElement* pB = m_WorkList[static_cast<std::size_t>(nBehind)];
    return x - pB->GetLocalX() - size(pB) / 2.0f - 0.1f * l + 0.5f * l;
}

int CGLConveyer::AddPendingLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || !m_WorkList2.empty())
        return 0;
    WakeFromRest();
    m_WorkList2.push_back(pLoad);
    return 1;
}

// ---- Room queries ----

float CGLConveyer::GetFreeLength() const
{
    const std::size_t n = m_WorkList.size();
    if (n > 0)
        return FreeLengthBehind(n, RearOfLoadAt(n - 1));
    return m_bPower == 0 && m_fLength > 0.0f ? 0.0f : m_fLength;
}

inline float CGLConveyer::FreeLengthBehind(std::size_t n, float fRear) const
{
    float F = fRear;
    if (m_bBoxCountFlg && m_nBoxCountDef == 0)
        F = 0.0f;
    else if (m_bBoxCountFlg && m_nBoxCountDef > 0 && n >= static_cast<std::size_t>(m_nBoxCountDef))
        F = 0.0f; // a count below 0 (typed in) limits nothing
    if (m_bPower == 0 && F > 0.0f)
        F = 0.0f;
    return F;
}

// Asked by the conveyor behind in every sub-step, mostly of a conveyor that carries loads: the
// walk on through an empty one is kept out of line, so that the common answer needs no frame.
[[gnu::flatten]] float CGLConveyer::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    const float F = GetFreeLength();
    if (F > 0.0f && m_WorkList.empty() && m_pNextDevice)
        return F + RoomBeyondEmptyConveyor(this, pLoad);
    return F;
}

// GetFreeRoom and GetFreeRoomAhead below walk on only through plain conveyors, each asking
// nothing but itself, and stop where one is full, carries a load or has nothing after it: so
// the answer holds whatever the conveyors carry where every element up to the first other kind,
// which may do something when asked, is a plain conveyor. Of the other kinds only a plain input
// section that answers by itself (the base's GetFreeRoomAhead asks its own GetFreeRoom) ends
// the walk with true.
bool CGLConveyer::AsksForRoomChangeNothing(const CGLElement* p)
{
    for (int n = 0; n < 12 && p != nullptr; ++n)
    {
        if (!IsPlainConveyor(*p))
            return IsPlainInputSection(*p) &&
                   static_cast<const CGLInputSection*>(p)->AnswersRoomByItself();
        p = p->m_pNextDevice;
    }
    return p == nullptr;
}

float CGLConveyer::GetFreeRoomAhead(CGLElement* /*pFrom*/, CGLElement* pLoad, float fOffset,
                                    CElementList& visited)
{
    // At most eleven conveyors after the one that asked (the list also holds that one).
    if (visited.size() > 11 || std::find(visited.begin(), visited.end(), this) != visited.end())
        return 0.0f;
    visited.push_back(this);
    const float F = GetFreeLength();
    if (F <= 0.0f || !m_WorkList.empty())
        return F;
    if (m_pNextDevice == nullptr)
        return F;
    return F + m_pNextDevice->GetFreeRoomAhead(this, pLoad, fOffset - m_fLength, visited);
}

// ---- Kept places ----

float CGLConveyer::RearOfLoadAt(std::size_t i) const
{
    const CGLElement* pLoad = m_WorkList[i];
    if (i < KEPT_PLACES && m_KeptPlaces[i].pLoad == pLoad)
        return PlaceAfterRest(m_KeptPlaces[i]) - m_KeptPlaces[i].fHalf;
    return pLoad->GetLocalX() - HalfLength(pLoad);
}

// A plain box answers its holder as the element base does: the link itself, read in place.
static_assert(
    std::is_same_v<decltype(&CGLBox::GetParentDevice), CGLElement* (CGLElement::*)() const>);

namespace
{
// What CanKeepPlaceOf asks of the load itself.
inline bool MovesAlongKept(const CGLElement* pLoad, const CGLElement* pHolder)
{
    return pLoad != nullptr && IsPlainBox(pLoad) && pLoad->m_pParentDevice == pHolder &&
           pLoad->GetDocument() != nullptr && pLoad->m_bAttached == 0 &&
           !pLoad->HasBit(ELEMENT_FLAG_NO_MOVE | ELEMENT_FLAG_KEEP_X);
}
} // namespace

// A load whose place may be kept: a plain box this conveyor carries, once on its list, that
// moves along (the base's move, which an attached or held load refuses) and is marked by steps.
bool CGLConveyer::CanKeepPlaceOf(CGLElement* pLoad) const
{
    if (!MovesAlongKept(pLoad, this))
        return false;
    // Once: a short list, walked no further than a second time it is found.
    int nFound = 0;
    for (const CGLElement* p : m_WorkList)
        if (p == pLoad && ++nFound > 1)
            return false;
    return nFound == 1;
}

bool CGLConveyer::TakeUpLoadPlaces()
{
    const std::size_t n = m_WorkList.size();
    if (n > KEPT_PLACES)
    {
        ReleaseLoadPlaces();
        return false;
    }
    // Mostly loads came at the tail and the entries before stand as they are: only the loads
    // that came are read, so that taking up never touches the loads that ride on.
    std::size_t nSame = 0;
    while (nSame < static_cast<std::size_t>(m_nKeptPlaces) && nSame < n &&
           m_KeptPlaces[nSame].pLoad == m_WorkList[nSame])
        ++nSame;
    const bool bTailOnly = nSame == static_cast<std::size_t>(m_nKeptPlaces);
    bool bKeep = true;
    for (std::size_t i = bTailOnly ? nSame : 0; bKeep && i < n; ++i)
        bKeep = CanKeepPlaceOf(m_WorkList[i]);
    if (!bKeep)
    {
        ReleaseLoadPlaces();
        return false;
    }
    if (bTailOnly)
    {
        for (std::size_t i = nSame; i < n; ++i)
            TakeUpPlaceAt(i);
        m_nKeptPlaces = static_cast<std::uint8_t>(n);
        return true;
    }
    // Otherwise the entries are made again in the list's order, from the old ones where a load
    // has one; the loads that left the list without leaving this conveyor take theirs back.
    SKeptPlace aKept[KEPT_PLACES] = {};
    for (std::size_t i = 0; i < n; ++i)
        if (const SKeptPlace* pOld = FindKeptPlace(m_WorkList[i]))
            aKept[i] = *pOld;
    for (int j = 0; j < m_nKeptPlaces; ++j)
        if (std::find(m_WorkList.begin(), m_WorkList.end(), m_KeptPlaces[j].pLoad) ==
            m_WorkList.end())
            m_KeptPlaces[j].pLoad->TakeBackPlace(m_KeptPlaces[j]);
    std::copy(std::begin(aKept), std::end(aKept), std::begin(m_KeptPlaces));
    m_nKeptPlaces = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i)
        if (m_KeptPlaces[i].pLoad == nullptr)
            TakeUpPlaceAt(i);
    return true;
}

[[gnu::flatten]] void CGLConveyer::TakeUpArrival()
{
    const std::size_t n = m_WorkList.size();
    // Where the general walk keeps places: a plain conveyor or curve in a document, no rule
    // against plain moves.
    if (static_cast<std::size_t>(m_nKeptPlaces) + 1 != n || n > KEPT_PLACES ||
        m_pDocument == nullptr || RulesAgainstPlainMoves(*this) != 0 || !KeepsPlaces(*this))
        return;
    // The entries stand for the loads before it, none of which is the one that came: with those
    // CanKeepPlaceOf finds it on the list once.
    CGLElement* const pLoad = m_WorkList[n - 1];
    if (!EntriesStandFor(m_KeptPlaces, m_WorkList.data(), n - 1, pLoad) ||
        !MovesAlongKept(pLoad, this))
        return;
    TakeUpPlaceAt(n - 1);
    m_nKeptPlaces = static_cast<std::uint8_t>(n);
}

void CGLConveyer::TakeUpPlaceAt(std::size_t i)
{
    CGLElement* pLoad = m_WorkList[i];
    if (pLoad->IsPlaceKept()) // marked kept without an entry here: its own fields stand
        pLoad->ReleaseKeptPlace();
    m_KeptPlaces[i] =
        SKeptPlace{pLoad, pLoad->GetLocalX(), HalfLength(pLoad), pLoad->GetStepMark()};
    pLoad->SetPlaceKept();
}

void CGLConveyer::ReleaseLoadPlaces()
{
    for (int i = 0; i < m_nKeptPlaces; ++i)
    {
        m_KeptPlaces[i].pLoad->TakeBackPlace(m_KeptPlaces[i]);
        m_KeptPlaces[i].pLoad = nullptr;
    }
    m_nKeptPlaces = 0;
}

SKeptPlace* CGLConveyer::FindKeptPlace(const CGLElement* pLoad)
{
    WakeFromRest(); // the place may be written, or the load go
    for (int i = 0; i < m_nKeptPlaces; ++i)
        if (m_KeptPlaces[i].pLoad == pLoad)
            return &m_KeptPlaces[i];
    return nullptr;
}

void CGLConveyer::ForgetKeptPlace(const CGLElement* pLoad)
{
    if (const SKeptPlace* pPlace = FindKeptPlace(pLoad))
    {
        ForgetPlaceAt(static_cast<std::size_t>(pPlace - m_KeptPlaces));
        WakeRestingFeeder();
    }
}

inline void CGLConveyer::GiveBackPlace(CGLElement* pLoad, const SKeptPlace* pPlace)
{
    if (pPlace != nullptr && pPlace->pLoad == pLoad && pLoad->IsPlaceKept())
    {
        pLoad->TakeBackPlace(*pPlace);
        ForgetPlaceAt(static_cast<std::size_t>(pPlace - m_KeptPlaces));
    }
    else
        pLoad->ReleaseKeptPlace();
}

void CGLConveyer::ForgetPlaceAt(std::size_t i)
{
    const std::size_t n = m_nKeptPlaces;
    if (i == 0 && n <= 4) [[likely]]
    {
        // A hand-over's head, of four places at most: the first four entries, in the lines the
        // step fetched, move up at once (those after the last in use stand for no load), and
        // the fourth is cleared. Moved as bytes, all read before any is written, the three
        // entries go in four 16-byte loads and stores and one of 8, where field by field they
        // take twelve of each (a block copy of the 72 bytes would be a string move); the padding
        // goes along, which no one reads.
        static_assert(std::is_trivially_copyable_v<SKeptPlace> && sizeof(SKeptPlace) == 24);
        using Bytes16 = unsigned char __attribute__((vector_size(16)));
        auto* pBytes = reinterpret_cast<unsigned char*>(m_KeptPlaces);
        Bytes16 a, b, c, d;
        std::uint64_t e;
        std::memcpy(&a, pBytes + 24, 16);
        std::memcpy(&b, pBytes + 40, 16);
        std::memcpy(&c, pBytes + 56, 16);
        std::memcpy(&d, pBytes + 72, 16);
        std::memcpy(&e, pBytes + 88, 8);
        std::memcpy(pBytes, &a, 16);
        std::memcpy(pBytes + 16, &b, 16);
        std::memcpy(pBytes + 32, &c, 16);
        std::memcpy(pBytes + 48, &d, 16);
        std::memcpy(pBytes + 64, &e, 8);
        const Bytes16 zero = {};
        const std::uint64_t nZero = 0;
        std::memcpy(pBytes + 72, &zero, 16);
        std::memcpy(pBytes + 88, &nZero, 8);
        --m_nKeptPlaces;
        return;
    }
    // Moved one by one: fewer than a call of the library's block move would cost (field by field,
    // which the compiler leaves as it is).
    for (; i + 1 < n; ++i)
    {
        const SKeptPlace& next = m_KeptPlaces[i + 1];
        SKeptPlace& k = m_KeptPlaces[i];
        k.pLoad = next.pLoad;
        k.fX = next.fX;
        k.fHalf = next.fHalf;
        k.nMark = next.nMark;
    }
    m_KeptPlaces[n - 1] = SKeptPlace{};
    --m_nKeptPlaces;
}

// ---- Full line ----

void CGLConveyer::RunFullCountCheck(float fDt)
{
    if (static_cast<int>(m_WorkList.size()) < m_nConveyerBoxCount)
        return;
    // Only a timer the model file stored running counts: a full line starts none, so a new
    // conveyor's, and a stored stopped one, never send the request.
    m_FullCountTimer.AddTime(fDt);
    if (m_FullCountTimer.IsExpired())
    {
        if (!m_ConnectionList.empty())
        {
            static const std::string kConnection = "JobRequestConnect2";
            SendJobRequest(kConnection, this, nullptr, 0, m_strJobRequestGroup, false);
        }
        m_FullCountTimer.Start();
    }
}

// ---- Deleted elements and marks ----

void CGLConveyer::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    WakeFromRest();
    WakeRestingFeeder();
    auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pGone);
    if (it != m_WorkList.end())
        m_WorkList.erase(it);
    std::erase(m_TargetList, pGone); // an attached part
    m_pBranchLogic->ReleaseLoad(pGone);
    CGLElement::OnElementDeleted(pGone);
}

void CGLConveyer::UpdateLoads()
{
    for (CGLElement* p : m_WorkList)
        p->MarkStepDone();
}

float CGLConveyer::GetDistanceToEnd(CGLElement* pLoad)
{
    if (!m_WorkList.empty() && pLoad == m_WorkList.front())
        return m_fLength - pLoad->GetLocalX();
    return m_fLength;
}

// An attached object (a stopper, a sensor) is found in its own list before the element base's
// places, so that an undone deletion puts it back there: drawn with the conveyor and removed with
// it again. Its kind is one of its own: the base's kind 1 is the second load list here.
int CGLConveyer::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    int nIndex = 0;
    if (pChild == nullptr || !IndexOfObject(m_TargetList, pChild, nIndex))
        return CGLElement::FindChildPlace(pChild, pKind, pIndex);
    return AnswerChildPlace(pKind, pIndex, PLACE_ATTACHED, nIndex);
}

int CGLConveyer::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind != PLACE_ATTACHED)
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    if (pChild == nullptr || FindChildPlace(pChild, nullptr, nullptr))
        return 0; // already held: a swap back must not hold it twice
    InsertObjectAt(m_TargetList, pChild, nIndex);
    return 1;
}

// A stopper or sensor on the conveyor goes with it, in the same undo step; so does one that its
// attached list lost (a damaged file).
void CGLConveyer::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects();
    for (CGLElement* p : CElementList(m_TargetList))
        if (IsPartPlacedOn(p, *this))
            SelectHeldForDeletion(p);
    SelectPlacedDevicesForDeletion();
}

void CGLConveyer::TakeBackReadPart(CGLElement* pPart)
{
    ::TakeBackReadPart(*this, m_TargetList, pPart);
}

void CGLConveyer::OnChildAdded(CGLElement* pChild)
{
    if (pChild == nullptr)
        return;
    m_TargetList.push_back(pChild);
    const int nMode = GetStopperDetectMode();
    if (auto* pStopper = dynamic_cast<CGLStopperDevice*>(pChild); pStopper && nMode >= 0)
        pStopper->SetDetectMode(nMode);
}
