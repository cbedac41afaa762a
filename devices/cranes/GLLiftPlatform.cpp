// What the elevators share around their platforms, the trips of a lift with one platform and
// the stops of a loop.
#include "devices/cranes/GLLiftPlatform.h"

#include "control/GLIOSection.h"
#include "devices/cranes/GLElevatorParts.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Safeguards.h"

// ---- Every lift ----

void CGLLift::ShowContextMenu()
{
    TrackElementMenu(3, 458, nullptr);
}

bool CGLLift::HasReportEvent(const std::string& strEvent) const
{
    return ElevatorParts::HasEvent(m_MessageQueue, strEvent);
}

// The messages are owned, so each is freed before the list is cleared. Loading a record, Release
// and ResetForRun all start from the empty list this leaves.
void CGLLift::DeleteRequests()
{
    for (CMessage* p : m_Requests)
        delete p;
    m_Requests.clear();
}

void CGLLift::SerializeMessageLists(CArchive& ar, const char* pszClass)
{
    // The first list precedes the second in the record, and storing and loading run the same
    // calls, so the order here is the record's layout.
    SerializeMessageList(ar, m_MessageQueue, ElevatorParts::MAX_MESSAGES, pszClass,
                         ECountForm::int32);
    RecMessageQueue2(ar.IsStoring(),
                     [&](std::vector<CMessage*>& list) {
                         SerializeMessageList(ar, list, ElevatorParts::MAX_MESSAGES, pszClass,
                                              ECountForm::int32);
                     });
}

void CGLLift::SerializeRequests(CArchive& ar)
{
    // Storing leaves the held requests untouched. Only loading goes on to replace them.
    if (ar.IsStoring())
    {
        ar.WriteObjectList(m_Requests);
        return;
    }
    DeleteRequests();
    ar.ReadOwnedObjectList(m_Requests);
    // TakeNextRequest dereferences the head of the list without a test, so empty entries have to
    // go before the lift runs.
    m_Requests.erase(std::remove(m_Requests.begin(), m_Requests.end(), nullptr), m_Requests.end());
    m_pDocument = ar.m_pElementDocument;
}

// Overwrites the slot without looking at what it held, and dereferences the load. Both callers
// here, AddBox and AddBoxFromStation, first check that the load is not null and the slot is empty.
void CGLLift::TakeLoad(CGLElement*& pSlot, CGLElement* pLoad)
{
    pSlot = pLoad;
    pLoad->SetParentDevice(this);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    pLoad->SetPlacedDevice(0);
}

void CGLLift::MoveOut(CElementList& list, std::span<CGLElement*> slots)
{
    // The exchange empties each slot as its element moves over, so an element is not left in both
    // places. Empty slots add nothing, and the list may already hold other elements.
    for (CGLElement*& p : slots)
        if (CGLElement* pElement = std::exchange(p, nullptr))
            list.push_back(pElement);
}

void CGLLift::Release(CElementList& held)
{
    // Messages are freed before the document is tested, so they go even when the lift has no
    // document or the document is closing. Only the removal of stations and loads depends on that
    // test.
    DeleteRequests();
    DeleteMessages(nullptr, m_MessageQueue, false);
    if (std::vector<CMessage*>* pQueue2 = KeptMessageQueue2())
        DeleteMessages(nullptr, *pQueue2, false);
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    RemoveLoadsOfLists(this, {&m_WorkList, &m_WorkList2, &held}, true);
    for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2})
        ReleaseElement(m_pDocument, *pp);
}

CElementList CGLLift::HeldForDeletion() const
{
    CElementList held(m_WorkList.begin(), m_WorkList.end());
    held.insert(held.end(), m_WorkList2.begin(), m_WorkList2.end());
    if (m_pHeldObject1 != nullptr)
        held.push_back(m_pHeldObject1);
    // The carried load too: left behind, it would hang where the platform was, held by nothing,
    // and the lift given back by an undo would carry it without holding it.
    if (m_pHeldObject2 != nullptr)
        held.push_back(m_pHeldObject2);
    return held;
}

void CGLLift::Append(CElementList& list, std::span<CGLElement* const> slots)
{
    for (CGLElement* p : slots)
        if (p != nullptr)
            list.push_back(p);
}

void CGLLift::MarkForDeletion(const CElementList& held)
{
    for (CGLElement* p : held)
        SelectHeldForDeletion(p);
}

// The state is left as it is. A platform lift that loses its load on the way still travels to its
// target, where HandOverLoad finds no load and turns idle.
bool CGLLift::ForgetCarried(CGLElement* pGone)
{
    if (pGone != m_pHeldObject2)
        return false;
    m_pHeldObject2 = nullptr;
    return true;
}

bool CGLLift::ForgetInWorkLists(CGLElement* pGone)
{
    bool bKnown = false;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
    {
        // std::remove moves the remaining entries forward and returns the new end, so a result
        // other than the old end means a match. That must be read before the erase, which
        // invalidates the iterator. Both lists are searched even after a hit in the first.
        const auto it = std::remove(pList->begin(), pList->end(), pGone);
        bKnown = bKnown || it != pList->end();
        pList->erase(it, pList->end());
    }
    return bKnown;
}

// Slots are set to null rather than erased because their index has a meaning, such as the
// platform's number. Pass a real element: null would match and count every empty slot.
int CGLLift::ForgetIn(std::span<CGLElement*> slots, CGLElement* pGone)
{
    int n = 0;
    for (CGLElement*& p : slots)
        if (p == pGone)
            p = nullptr, ++n;
    return n;
}

void CGLLift::BeginDraw(CQoremuView* pView, int& bChildren, int& bBody) const
{
    // The push comes before the placement, so the caller's pop also undoes the placement. Without
    // that pop, the next element would be drawn relative to this lift.
    glPushMatrix();
    ApplyElementPlacement(this);
    bChildren = 1;
    bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bBody);
}

void CGLLift::DrawAll(CQoremuView* pView, std::span<CGLElement* const> slots)
{
    for (CGLElement* p : slots)
        if (p != nullptr)
            p->Draw(pView);
}

// ---- A lift with one platform ----

void CGLPlatformLift::SetPlatformDefaults()
{
    m_fHeight = 5.0f;
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    SetColor1(0.7f, 0.7f, 0.2f);
    m_fRoomLength = 60.0f;
    m_nExtraFlag = 1;
    m_nElevatorState = STATE_IDLE;
    m_bMovingUp = 1;
    m_fPlatformPosition = 0.0f;
    m_fTargetPosition = 0.0f;
    m_fPlatformLength = 1.2f;
    m_fPlatformHeight = 0.05f;
    m_fPlatformWidth = 1.1f;
    m_fCraneColumnDiameter = 0.15f;
    m_bMoving = 0;
}

// With nFirst 2 and nHeightGone 5, a record of version 3 has the three integers, the diameter and
// then the height, while one of version 5 has the diameter alone. The old integers must be
// consumed in their place, or the later fields would be read from the wrong position.
void CGLPlatformLift::SerializeColumns(CArchive& ar, int nVer, int nFirst, int nColourMoved,
                                       int nHeightGone)
{
    if (nVer < nColourMoved)
        ElevatorParts::OldColour(ar, this);
    for (int i = 0; i < 3; ++i)
        ar.Dropped<std::int32_t>(nVer, nHeightGone);
    ar.Field(m_fCraneColumnDiameter);
    ar.FieldIn(nVer, nFirst, nHeightGone, m_fHeight);
}

void CGLPlatformLift::SerializeState(CArchive& ar, int nLast, const char* pszClass)
{
    ar.Field(m_nElevatorState);
    // Checked on loading only. With nLast 4, for example, a stored 5 is refused, so a lift without
    // a return trip cannot be loaded into STATE_RETURNING.
    if (!ar.IsStoring() && (m_nElevatorState < STATE_IDLE || m_nElevatorState > nLast))
        ThrowDamagedRecord(pszClass, "state " + std::to_string(m_nElevatorState));
}

void CGLPlatformLift::ReceiveTransportInstruction(CMessage* pMessage)
{
    // Null is dropped here so that the queue holds real messages only.
    if (pMessage != nullptr)
        m_Requests.push_back(pMessage);
}

// Needs a non-empty queue, which LeaveIdle checks.
void CGLPlatformLift::TakeNextRequest()
{
    CMessage* pMessage = m_Requests.front();
    m_Requests.erase(m_Requests.begin());
    m_nElevatorState = STATE_TO_STATION;
    // The target is the position of the platform's underside, hence the subtraction: for a station
    // surface at 3.0 and a thickness of 0.05 the target is 2.95, and the platform's top stops at
    // 3.0.
    m_fTargetPosition =
        static_cast<float>(pMessage->GetFloatParam("m_fYDestination")) - m_fPlatformHeight;
    m_strDestination = pMessage->GetStringParam("m_strDestinationElementName");
    // The message left the queue above and both parameters have been copied out, so nothing refers
    // to it any longer.
    delete pMessage;
    // A target equal to the present position counts as down. The next movement then goes below it,
    // which StepPlatform takes as arrived, and the position is set back to the target.
    m_bMovingUp = m_fTargetPosition > m_fPlatformPosition ? 1 : 0;
}

// StepPlatform compares the state after this call: only a change away from STATE_IDLE traces a
// trip start and sets the moving flag. An override starts a trip by changing the state.
void CGLPlatformLift::LeaveIdle()
{
    if (!m_Requests.empty())
        TakeNextRequest();
}

void CGLPlatformLift::TraceTripStart()
{
    if (m_pDocument)
        m_pDocument->TraceEvent(ElevatorParts::StartText(), 0, 33, this);
}

void CGLPlatformLift::TraceTripStop()
{
    if (m_pDocument)
        m_pDocument->TraceEvent(ElevatorParts::StopText(), 0, 34, this);
}

CGLElement* CGLPlatformLift::NamedReceiver(const std::string& strDestination)
{
    return m_pDocument ? m_pDocument->FindElementByName(strDestination) : nullptr;
}

CGLElement* CGLPlatformLift::FirstOf(std::span<CGLElement* const> slots)
{
    for (CGLElement* p : slots)
        if (p != nullptr)
            return p;
    return nullptr;
}

bool CGLPlatformLift::AttachAtFreePlace(std::span<CGLElement*> places, CGLElement* pSection,
                                        bool bInputSide)
{
    // Tested first, as a section attached twice would otherwise take a second place on another
    // floor.
    if (std::find(places.begin(), places.end(), pSection) != places.end())
        return false;
    for (std::size_t i = 0; i < places.size(); ++i)
    {
        if (places[i] != nullptr)
            continue;
        // The index of the place is also the floor. With places 0 and 2 in use, a new section goes
        // to place 1 and is set at that floor's height.
        ElevatorParts::PlaceSection(this, pSection, static_cast<int>(i), bInputSide);
        places[i] = pSection;
        return true;
    }
    return false;
}

float CGLPlatformLift::DeliveryPosition(const CGLElement* pTarget) const
{
    // If the target stands at 2.0 in the lift and is 0.8 high, a platform 0.05 thick has to stop
    // at 2.75, which brings its top to 2.8.
    return ElevatorParts::HeightInLift(this, pTarget) + pTarget->m_fHeight - m_fPlatformHeight;
}

int CGLPlatformLift::AddBox(CGLElement* pLoad)
{
    // Every refusal comes before anything is changed, so after a 0 the lift is as it was and the
    // load is still with its giver.
    if (pLoad == nullptr || m_pHeldObject2 != nullptr || m_nElevatorState != STATE_AT_STATION)
        return 0;
    CGLElement* pTarget = NamedReceiver(pLoad->GetDestination());
    if (pTarget == nullptr)
        pTarget = FirstReceiver();
    // A load without a receiver is refused before TakeLoad, so the lift does not set out with no
    // target to travel to.
    if (pTarget == nullptr)
        return 0;
    TakeLoad(m_pHeldObject2, pLoad);
    m_nElevatorState = STATE_CARRYING;
    // Clearing the arrived flag makes IsReadyForLoad answer 0 until the load has been handed over.
    m_nExtraFlag = 0;
    m_pDeliveryTarget = pTarget;
    // Kept so that HandOverLoad can tell by comparison whether the destination was changed during
    // the trip.
    m_strDeliveryName = pLoad->m_strDestination;
    m_fTargetPosition = DeliveryPosition(pTarget);
    m_bMovingUp = m_fTargetPosition > m_fPlatformPosition ? 1 : 0;
    return 1;
}

int CGLPlatformLift::AddLoad(CGLElement* pLoad)
{
    // The qualified name calls this class's AddBox even when a derived lift overrides it.
    return CGLPlatformLift::AddBox(pLoad);
}

void CGLPlatformLift::HandOverLoad()
{
    // Takes back the overshoot of the last movement: from 2.70 a movement of 0.10 reaches 2.80,
    // and a target of 2.75 puts the platform back at 2.75. While the lift waits, this runs each
    // step and changes nothing more.
    m_fPlatformPosition = m_fTargetPosition;
    CGLElement* pLoad = m_pHeldObject2;
    if (pLoad == nullptr)
    {
        m_nElevatorState = STATE_IDLE;
        m_nExtraFlag = 1;
        return;
    }
    // The receiver was resolved from the load's destination when the load was taken; a
    // destination changed on the way is followed.
    if (pLoad->m_strDestination != m_strDeliveryName && FollowNewDestination(pLoad))
        return;
    // A true answer here or above means that a new trip has begun, so the hand-over must not go on
    // in this step.
    if (m_pDeliveryTarget == nullptr && FindReceiverAgain(pLoad))
        return;
    // No receiver, or one without room: the lift waits with its load and tries next step.
    if (m_pDeliveryTarget != nullptr && HandOver(m_pDeliveryTarget, pLoad))
        FinishHandOver();
}

// Called only after HandOver answered true. The pointer is just cleared, not deleted, because the
// load now belongs to the receiver.
void CGLPlatformLift::FinishHandOver()
{
    m_nExtraFlag = 1;
    m_nElevatorState = STATE_IDLE;
    m_pHeldObject2 = nullptr;
}

bool CGLPlatformLift::FollowNewDestination(CGLElement* pLoad)
{
    // Stored before the lookup, so a name that matches nothing is looked up once and not again in
    // every waiting step.
    m_strDeliveryName = pLoad->m_strDestination;
    // At the hand-over a destination names an element of the document only; the floor names
    // of the floor-station lift choose a station when the load is taken, not on the way.
    CGLElement* pNamed = CGLPlatformLift::NamedReceiver(m_strDeliveryName);
    // False lets HandOverLoad carry on with the receiver it has, in the same step.
    if (pNamed == nullptr || pNamed == m_pDeliveryTarget)
        return false;
    return GoOnToReceiver(pNamed);
}

bool CGLPlatformLift::FindReceiverAgain(CGLElement* pLoad)
{
    const CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    if (pDoc == nullptr || pDoc->GetElementNameJoins() == m_nReceiverJoins)
        return false;
    // Stored whether or not the lookup succeeds, so a failed search is repeated only after the
    // count has changed.
    m_nReceiverJoins = pDoc->GetElementNameJoins();
    CGLElement* pNamed = NamedReceiver(pLoad->m_strDestination);
    return pNamed != nullptr && GoOnToReceiver(pNamed);
}

bool CGLPlatformLift::GoOnToReceiver(CGLElement* pNamed)
{
    // Set even when false is returned, since HandOverLoad then hands the load to this receiver at
    // once.
    m_pDeliveryTarget = pNamed;
    // A receiver at the platform's height takes the load here; one at another height is
    // carried to rather than handed the load across floors.
    const float fTarget = DeliveryPosition(pNamed);
    // The tolerance absorbs float rounding: 2.75005 against 2.75 is the same height, 2.80 is a new
    // trip.
    if (std::fabs(fTarget - m_fPlatformPosition) < 1e-4f)
        return false;
    m_fTargetPosition = fTarget;
    m_bMovingUp = fTarget > m_fPlatformPosition ? 1 : 0;
    // StepPlatform has already passed its travel loop when it calls HandOverLoad, so the platform
    // starts moving in the next step.
    m_nElevatorState = STATE_CARRYING;
    m_bMoving = 1;
    TraceTripStart();
    return true;
}

int CGLPlatformLift::ResetForRun()
{
    DeleteRequests();
    m_nElevatorState = STATE_IDLE;
    m_bMoving = 0;
    return 1;
}

bool CGLPlatformLift::ForgetHeld(CGLElement* pGone)
{
    // The held load is drawn, so it is never left pointing at a deleted element; the lift does
    // not fill that place itself, so the element base still hears of it as of any other.
    if (pGone == m_pHeldObject1)
        m_pHeldObject1 = nullptr;
    bool bKnown = ForgetInWorkLists(pGone);
    // With the target null, HandOverLoad turns to FindReceiverAgain and the lift keeps its load
    // until a receiver is found.
    if (m_pDeliveryTarget == pGone)
        m_pDeliveryTarget = nullptr, bKnown = true;
    return bKnown;
}

void CGLPlatformLift::DrawShaft() const
{
    ElevatorParts::SetColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
    ElevatorParts::DrawShaft(m_fPlatformLength, m_fPlatformWidth, PLATFORM_CENTRE_Y,
                             m_fCraneColumnDiameter, m_fHeight, m_fPlatformPosition,
                             m_fPlatformHeight, 1);
}

void CGLPlatformLift::DrawPlatformLoads(CQoremuView* pView) const
{
    glPushMatrix();
    // Moves the origin to the platform's top surface, so both loads are drawn standing on it:
    // position 2.75 and thickness 0.05 give 2.80.
    glTranslatef(0.0f, m_fPlatformPosition + m_fPlatformHeight, PLATFORM_CENTRE_Y);
    if (CGLElement* p = m_pHeldObject1)
    {
        glPushMatrix();
        // Half the load's width centres it across the platform, and 0.1 is left free at the far
        // edge. A load 0.6 wide and 0.5 long on a platform 1.1 wide is shifted by -0.3 and by 0.55
        // - 0.5 - 0.1 = -0.05.
        glTranslatef(-0.5f * p->m_fWidth, 0.0f, 0.5f * m_fPlatformWidth - p->m_fLength - 0.1f);
        p->Draw(pView);
        glPopMatrix();
    }
    if (CGLElement* p = m_pHeldObject2)
    {
        // A matrix of its own keeps this shift apart from the held load's. In double mode a
        // platform 1.1 wide gives 0.1 - 0.55 = -0.45 towards the near side.
        glPushMatrix();
        if (m_nDoubleMode)
            glTranslatef(-0.5f * p->m_fWidth, 0.0f, 0.1f - 0.5f * m_fPlatformWidth);
        p->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
}

// The key names must stay the same as in ReadPlatformProfile, or a saved default is not found
// again.
void CGLPlatformLift::WritePlatformProfile(const std::string& s, const std::string& f)
{
    WriteProfileFloat(s, f, "Height", m_fHeight);
    WriteProfileFloat(s, f, "PlatformLength", m_fPlatformLength);
    WriteProfileFloat(s, f, "PlatformHeight", m_fPlatformHeight);
    WriteProfileFloat(s, f, "PlatformWidth", m_fPlatformWidth);
    WriteProfileColor1(s, f, this);
    WriteProfileBool(s, f, "PalletVisible", m_nShowMark1 != 0);
}

void CGLPlatformLift::ReadPlatformProfile(const std::string& s, const std::string& f)
{
    using E = CGLPlatformLift;
    SyncProfileFloat(s, f, "Height", this, &E::GetCraneHeight, &E::SetCraneHeight);
    SyncProfileFloat(s, f, "PlatformLength", this, &E::GetPlatformLength, &E::SetPlatformLength);
    SyncProfileFloat(s, f, "PlatformHeight", this, &E::GetPlatformHeight, &E::SetPlatformHeight);
    SyncProfileFloat(s, f, "PlatformWidth", this, &E::GetPlatformWidth, &E::SetPlatformWidth);
    SyncProfileColor1(s, f, this);
    SyncProfileBool(s, f, "PalletVisible", this, &CGLElement::SetShowMark1, true);
}

// ---- A loop of platforms ----

CGLIOSection* CGLLoopLift::AsStation(CGLElement* p)
{
    return CachedCast<CGLIOSection>(p); // asked for each platform's station in the step
}

void CGLLoopLift::SetLoopDefaults()
{
    m_fLength = 1.6f;
    m_fWidth = 1.0f;
    SetColor1(0.7f, 0.7f, 0.2f);
    SetColor2(0.5f, 0.5f, 0.1f);
    m_strDestination = "NO CONDITION";
    m_nExtraFlag = 1;
    m_nCirculationMode = MODE_STOPPED;
    m_nLoadsOnBoard = 0;
}

void CGLLoopLift::ReceiveTransportInstruction(CMessage* pMessage)
{
    // The loop serves stations as its platforms pass them; an instruction carries nothing it
    // needs.
    delete pMessage;
}

// At most one lap is added or taken off, so a single travel must not exceed the lap. With a lap of
// 10, 9.8 plus 0.5 becomes 0.3, and 0.1 minus 0.3 becomes 9.8. Without a positive length the
// position runs on unwrapped.
void CGLLoopLift::AdvanceLoop(float fTravel, float fLength)
{
    m_fLoopPosition += fTravel;
    if (fLength > 0.0f)
    {
        if (m_fLoopPosition < 0.0f)
            m_fLoopPosition += fLength;
        if (m_fLoopPosition > fLength)
            m_fLoopPosition -= fLength;
    }
}

int CGLLoopLift::AddBoxFromStation(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_nCirculationMode != MODE_STOPPED)
        return 0;
    // The station is found as the element itself rather than by its name: a model's names are
    // unique, and a load is offered in the step.
    std::int32_t* pStop = StopOf(pLoad->m_pParentDevice);
    if (pStop == nullptr)
        return 0;
    const std::span<CGLElement*> loads = PlatformLoads();
    const int p = *pStop;
    // An entry of -1, no platform stopped here, is refused by this test, which also keeps the
    // index inside the slots.
    if (p < 0 || p >= static_cast<int>(loads.size()))
        return 0;
    CGLElement*& pSlot = loads[static_cast<std::size_t>(p)];
    // The stop is cleared although the load is refused, so a platform that is already full does
    // not keep the station's stop open.
    if (pSlot != nullptr)
    {
        *pStop = -1;
        return 0;
    }
    TakeLoad(pSlot, pLoad);
    // Called while the entry still holds the platform's number, and after the slot is filled.
    // Clearing the entry first would leave an override with -1.
    OnStationLoadTaken(pStop, p);
    *pStop = -1;
    ++m_nLoadsOnBoard;
    return 1;
}

int CGLLoopLift::AddBox(CGLElement* pLoad)
{
    return AddBoxFromStation(pLoad);
}

int CGLLoopLift::AddLoad(CGLElement* pLoad)
{
    return AddBoxFromStation(pLoad);
}

// Answered by the const peek, so asking, unlike AddBoxFromStation, cannot end a stop.
float CGLLoopLift::GetActionTime(CGLElement* pAsker, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLLoopLift::PeekFreeRoom(pAsker);
}

float CGLLoopLift::PeekFreeRoom(const CGLElement* pFrom) const
{
    const std::int32_t* pStop = StopOf(pFrom);
    if (pStop == nullptr)
        return 0.0f;
    const std::span<CGLElement* const> loads = PlatformLoads();
    const int p = *pStop;
    // The range is tested before the slot is read, so an entry of -1 answers 0.0 without touching
    // the array.
    return p >= 0 && p < static_cast<int>(loads.size()) &&
                   loads[static_cast<std::size_t>(p)] == nullptr
               ? 1.0f
               : 0.0f;
}

int CGLLoopLift::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    const std::span<CGLElement* const> loads = std::as_const(*this).PlatformLoads();
    // Null is not searched for, as it would match the first empty platform and be reported as a
    // place.
    const auto it = pChild != nullptr ? std::find(loads.begin(), loads.end(), pChild) : loads.end();
    if (it == loads.end())
        return CGLLift::FindChildPlace(pChild, pKind, pIndex);
    // The distance from the start is the platform's index: a load in the fourth slot answers 3,
    // which InsertChildAt takes back as nIndex.
    return AnswerChildPlace(pKind, pIndex, PLACE_PLATFORM, static_cast<int>(it - loads.begin()));
}

int CGLLoopLift::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind != PLACE_PLATFORM)
        return CGLLift::InsertChildAt(pChild, nKind, nIndex);
    const std::span<CGLElement*> loads = PlatformLoads();
    if (pChild == nullptr || nIndex < 0 || nIndex >= static_cast<int>(loads.size()) ||
        loads[static_cast<std::size_t>(nIndex)] != nullptr ||
        std::find(loads.begin(), loads.end(), pChild) != loads.end())
        return 0; // a swap back must not hold it twice
    loads[static_cast<std::size_t>(nIndex)] = pChild;
    // Keeps the count in step with the slots, as AddBoxFromStation does for a load taken from a
    // station.
    ++m_nLoadsOnBoard;
    return 1;
}

void CGLLoopLift::SetPlatformLength(float f)
{
    m_fPlatformLength = f;
    m_fLength = 2.0f * f;
}

void CGLLoopLift::SetPlatformWidth(float f)
{
    m_fPlatformWidth = f;
    m_fWidth = f - 0.1f;
}
