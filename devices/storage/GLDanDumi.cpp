// The pallet stacking device: accepting pallets, the deck movement, the arm cycle of the three
// modes and the hand-over at the output end.
#include "devices/storage/GLDanDumi.h"

#include "devices/conveyors/ConveyerPorts.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/TypeDefaults.h"
#include "kernel/LogText.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

// Runs a device that piles pallets, splits a pile, or buffers pallets, by mode. AddBox puts an
// arrival on the deck list m_WorkList; pallets lifted by the arm sit in m_WorkList2, front lowest
// in stacking and buffering; m_pHeldObject1 is the load on its way out and m_pPendingStack a stack
// about to be split. Each TransferStep first runs the state machine, then moves the deck, then the
// outgoing load. The states normally go from entering to lowering, arm down, raising and arm up.
// StackRoom must agree with this, since neighbours ask it before they send.
IMPLEMENT_SERIAL(CGLDanDumi, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Kept by MoveDeckLoads between one load's tail and the next load's front.
constexpr float kGap = 0.03f; // between the edges of queued pallets
// Arm height at rest in buffering; the other two modes rest at 0.
constexpr float kBufferRestHeight = 0.1f;

// Removes the first match only and does nothing when the element is not in the list.
void Erase(CElementList& list, CGLElement* p)
{
    if (auto it = std::find(list.begin(), list.end(), p); it != list.end())
        list.erase(it);
}
} // namespace

CGLDanDumi::CGLDanDumi()
{
    // Named with its class because virtual dispatch in a constructor would not reach a derived
    // override anyway.
    CGLDanDumi::InitializeElement();
}

CGLDanDumi::~CGLDanDumi() = default;

void CGLDanDumi::SetDefaults()
{
    m_nState = STATE_IDLE;
    m_nVersion = DANDUMI_VERSION;
    // The pile size at which stacking hands over and buffering stops lifting further pallets from
    // the deck.
    m_nStackCount = 5;
    m_nForm2 = 0;
    m_nStackMode = MODE_STACK;
    m_nReservedInt = 0;
    m_fArmHeight = 0.0f;
    // LowerArm and RaiseArm divide by this, so it is the time one stroke takes and a larger value
    // is slower. With 3.0 and a pallet 0.15 high the arm moves 0.05 per unit of time.
    m_fArmSpeed = 3.0f;
    m_fSideBarLength = 0.6f;
    m_fSideBarHeight = 1.5f;
    m_fSideBarWidth = 0.1f;
    m_fTargetHeight = 0.0f;
    // Only cleared, not released: a stack still held here has to be released beforehand, as
    // ResetForRun does.
    m_pPendingStack = nullptr;
    m_fReservedFloat = 3.0f;
    m_fLength = 1.0f;
    m_fWidth = 1.0f;
    m_fHeight = 0.7f;
    m_fSpeed = 1.0f;
    SetColor1(0.3f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.7f);
    SetColor3(0.7f, 0.7f, 0.6f);
    m_nForm = 0;
}

void CGLDanDumi::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
    m_CycleTimer.Reset();
    // The wait used by buffering alone: TransferStep holds the state machine back until it has
    // passed, unless the deck pallet can leave at once or there is no next device.
    m_CycleTimer.SetLimit(3.0);
    // The two flags record the last end position the arm reached. Buffering uses them to skip a
    // stroke already done, and AddBox takes a pallet in that mode only with the arm up.
    m_bArmUp = 1;
    m_bArmDown = 0;
    // Type defaults come after the built-in ones so that they can replace them, and the frame is
    // captured last so that it matches the final values.
    LoadTypeDefaults(this);
    CaptureFrame();
}

// ---- Queries ----

bool CGLDanDumi::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = 0;
    if (pOutlets)
        *pOutlets = 0;
    return true;
}

bool CGLDanDumi::IsStackable(CGLElement* pLoad)
{
    return CachedCast<CGLPallet>(pLoad) != nullptr || CachedCast<CGLPalletOfBara>(pLoad) != nullptr;
}

// Without a next device the answer is 0, the same as from a full one, so callers that must tell
// the two apart test m_pNextDevice themselves.
float CGLDanDumi::RoomAhead(CGLElement* pLoad)
{
    return m_pNextDevice != nullptr ? m_pNextDevice->GetFreeRoom(this, pLoad) : 0.0f;
}

// A null load never fits, so the result of DeckHead or StackHead can be passed in unchecked. A
// load exactly as long as the room does fit.
bool CGLDanDumi::Fits(CGLElement* pLoad)
{
    return pLoad != nullptr && m_pNextDevice != nullptr && pLoad->m_fLength <= RoomAhead(pLoad);
}

bool CGLDanDumi::PreviousHoldsLoads() const
{
    return m_pPreviousDevice != nullptr && !m_pPreviousDevice->m_WorkList.empty();
}

// Gives a point on the deck's centre line at deck height: -1 is the inlet end, 0 the middle, 1 the
// outlet end. The rotation is in degrees and turns toward -y: with length 1.0 and a rotation of
// 90, the outlet lies 0.5 below the centre in y. Loads on the deck are measured differently, from
// 0 at the inlet to m_fLength at the outlet.
void CGLDanDumi::DeckPoint(int nSign, double* pX, double* pZ, double* pY) const
{
    const double a = m_fRotationZ * M_PI / 180.0;
    const double h = m_fLength * 0.5 * nSign;
    *pX = GetLocalX() + h * std::cos(a);
    *pZ = m_fPositionZ + m_fHeight;
    *pY = m_fPositionY - h * std::sin(a);
}

void CGLDanDumi::GetInletPointFor(CGLElement*, double* pX, double* pZ, double* pY)
{
    DeckPoint(-1, pX, pZ, pY);
}

void CGLDanDumi::GetOutletPointFor(CGLElement*, double* pX, double* pZ, double* pY)
{
    DeckPoint(1, pX, pZ, pY);
}

namespace
{
// Arguments run x, z, y with z the height, the order used by the position methods here.
int PutJoint(float x, float z, float y, float fTurn, float* pX, float* pZ, float* pY, float* pTurn)
{
    return WritePortPose(true, x, z, y, fTurn, pX, pZ, pY, pTurn);
}

int PutPoint(const double (&a)[3], float* pX, float* pZ, float* pY)
{
    return PutJoint(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
                    0.0f, pX, pZ, pY, nullptr);
}
} // namespace

// In the device's own frame, before position and rotation, unlike GetOutletEnd, which goes through
// DeckPoint.
int CGLDanDumi::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return PutJoint(m_fLength * 0.5f, m_fHeight, 0.0f, 0.0f, pX, pZ, pY, pTurn);
}

// The turn of 180 degrees makes the inlet face away from the outlet.
int CGLDanDumi::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return PutJoint(-m_fLength * 0.5f, m_fHeight, 0.0f, 180.0f, pX, pZ, pY, pTurn);
}

// Only kind 0 exists at either end; any other kind answers 0 and leaves the outputs untouched.
int CGLDanDumi::GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn)
{
    return nKind == 0 ? GetOutletGeometry(pX, pZ, pY, pTurn) : 0;
}

int CGLDanDumi::GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn)
{
    return nKind == 0 ? GetInletGeometry(pX, pZ, pY, pTurn) : 0;
}

void CGLDanDumi::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    double a[3];
    DeckPoint(0, &a[0], &a[1], &a[2]);
    PutPoint(a, pX, pZ, pY);
}

// The two box corners are simply the inlet and outlet points, so they turn with the device and
// leave out its width.
void CGLDanDumi::GetBoxMin(float* pX, float* pZ, float* pY)
{
    GetInletEnd(0, pX, pZ, pY);
}

void CGLDanDumi::GetBoxMax(float* pX, float* pZ, float* pY)
{
    GetOutletEnd(0, pX, pZ, pY);
}

int CGLDanDumi::GetPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    return GetOutletEnd(nIndex, pX, pZ, pY);
}

int CGLDanDumi::GetOutletEnd(int, float* pX, float* pZ, float* pY)
{
    double a[3];
    DeckPoint(1, &a[0], &a[1], &a[2]);
    return PutPoint(a, pX, pZ, pY);
}

int CGLDanDumi::GetInletEnd(int, float* pX, float* pZ, float* pY)
{
    double a[3];
    DeckPoint(-1, &a[0], &a[1], &a[2]);
    return PutPoint(a, pX, pZ, pY);
}

int CGLDanDumi::GetEndPosition(int nKind, float* pX, float* pZ, float* pY)
{
    return GetInletEnd(nKind, pX, pZ, pY);
}

float CGLDanDumi::GetWorldPositionX(int /*nIndex*/)
{
    double a[3];
    DeckPoint(1, &a[0], &a[1], &a[2]);
    return static_cast<float>(a[0]);
}

float CGLDanDumi::GetWorldPositionZ(int /*nIndex*/)
{
    double a[3];
    DeckPoint(1, &a[0], &a[1], &a[2]);
    return static_cast<float>(a[1]);
}

float CGLDanDumi::GetWorldPositionY(int /*nIndex*/)
{
    double a[3];
    DeckPoint(1, &a[0], &a[1], &a[2]);
    return static_cast<float>(a[2]);
}

// Stores the current placement in m_PointFrame. Every setter below that moves or turns the device
// calls the base first and then this; a new one must do the same, or the stored frame keeps the
// old placement.
void CGLDanDumi::CaptureFrame()
{
    static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double adFrame[16];
    BuildFrameMatrix(adFrame);
    m_PointFrame.CaptureMatrices(kIdentity, adFrame);
}

// The frame captured at construction belongs to the default placement, so it is taken again once
// loading is done.
void CGLDanDumi::AfterLoad()
{
    CGLElement::AfterLoad();
    CaptureFrame();
}

void CGLDanDumi::SetPosition(float x, float z, float y)
{
    CGLElement::SetPosition(x, z, y);
    CaptureFrame();
}

void CGLDanDumi::SetPositionX(float f)
{
    CGLElement::SetPositionX(f);
    CaptureFrame();
}

void CGLDanDumi::SetPositionZ(float f)
{
    CGLElement::SetPositionZ(f);
    CaptureFrame();
}

void CGLDanDumi::SetPositionY(float f)
{
    CGLElement::SetPositionY(f);
    CaptureFrame();
}

void CGLDanDumi::SetRotation(float x, float z, float y)
{
    CGLElement::SetRotation(x, z, y);
    CaptureFrame();
}

void CGLDanDumi::SetRotationX(float f)
{
    CGLElement::SetRotationX(f);
    CaptureFrame();
}

void CGLDanDumi::SetRotationZ(float f)
{
    CGLElement::SetRotationZ(f);
    CaptureFrame();
}

void CGLDanDumi::SetRotationY(float f)
{
    CGLElement::SetRotationY(f);
    CaptureFrame();
}

void CGLDanDumi::SetPositionXY(float x, float y)
{
    CGLElement::SetPositionXY(x, y);
    CaptureFrame();
}

void CGLDanDumi::MoveBy(float dx, float dz, float dy)
{
    CGLElement::MoveBy(dx, dz, dy);
    CaptureFrame();
}

void CGLDanDumi::RotateBy(float rx, float rz, float ry)
{
    CGLElement::RotateBy(rx, rz, ry);
    CaptureFrame();
}

// Answers how much length is free at the inlet for the current state and mode. It sets pWaiting
// only when a full buffer could take the previous device's first pallet merely to pass it through;
// the caller must then check the room ahead for that pallet, and both callers answer 0 when it is
// short.
float CGLDanDumi::StackRoom(CGLElement*& pWaiting) const
{
    pWaiting = nullptr;
    // Free length runs from the inlet at 0 to the tail of the last deck load. A pallet 0.6 long
    // standing at 0.5 leaves 0.5 - 0.3 = 0.2; one that has just arrived at 0 gives a negative
    // room.
    const auto behindLast = [this]() -> float
    {
        const CGLElement* pLast = m_WorkList.back();
        return pLast != nullptr ? pLast->GetLocalX() - pLast->m_fLength * 0.5f : m_fLength;
    };
    const CGLElement* pOut = m_pHeldObject1;
    // While the arm works or a pallet enters, an empty deck gives no room, because AddBox refuses
    // in these states.
    if (m_nState != STATE_IDLE && m_nState != STATE_ARM_UP)
        return m_WorkList.empty() ? 0.0f : behindLast();
    // A stack is split only in an empty device, so one held pallet or one outgoing load closes it.
    if (m_nStackMode == MODE_UNSTACK)
        return m_nState == STATE_IDLE && m_WorkList.empty() && m_WorkList2.empty() &&
                       pOut == nullptr
                   ? m_fLength
                   : 0.0f;
    // A pile of exactly the set count passes this test: in buffering one more pallet may still run
    // through below it.
    if (StackSize() > m_nStackCount)
        return 0.0f;
    if (!m_WorkList.empty())
        return behindLast();
    if (m_WorkList2.empty())
    {
        if (pOut == nullptr)
            return m_fLength;
        return m_nStackMode == MODE_BUFFER ? 0.0f : pOut->GetLocalX() - pOut->m_fLength * 0.5f;
    }
    if (m_nState == STATE_ARM_UP && m_nStackMode == MODE_BUFFER && m_pNextDevice != nullptr)
    {
        if (!PreviousHoldsLoads())
            return m_fLength;
        // PreviousHoldsLoads has just proved that the previous device exists and its list is not
        // empty, so front() is valid here.
        if (StackSize() >= m_nStackCount)
            pWaiting = m_pPreviousDevice->m_WorkList.front();
    }
    if (m_nState == STATE_ARM_UP)
        return m_pNextDevice != nullptr && pOut == nullptr ? m_fLength : 0.0f;
    // Idle with pallets held.
    const CGLElement* pTop = m_WorkList2.back();
    if (pTop == nullptr)
        return m_fLength;
    return m_nStackMode == MODE_BUFFER ? 0.0f : m_fLength * 0.5f - pTop->m_fLength * 0.5f;
}

float CGLDanDumi::GetFreeRoom(CGLElement*, CGLElement*)
{
    CGLElement* pWaiting = nullptr;
    const float fRoom = StackRoom(pWaiting);
    if (pWaiting != nullptr && pWaiting->m_fLength >= RoomAhead(pWaiting))
        return 0.0f;
    return fRoom;
}

float CGLDanDumi::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    // The room ahead asked without the waiting pallet: the question carries no load, and the
    // pallet is the previous device's, not one the stacker holds.
    CGLElement* pWaiting = nullptr;
    const float fRoom = StackRoom(pWaiting);
    // StackRoom sets pWaiting only with a next device present, so the pointer needs no test of its
    // own here.
    if (pWaiting != nullptr && pWaiting->m_fLength >= m_pNextDevice->PeekFreeRoom(this))
        return 0.0f;
    return fRoom;
}

// ---- Accepting ----

void CGLDanDumi::AttachLoad(CGLElement* pLoad)
{
    pLoad->SetLocalX(0.0f);
    pLoad->m_fPositionY = 0.0f;
    pLoad->SetParentDevice(this);
    pLoad->m_nStepMark = 0;
    pLoad->SetReleaseMark(0);
}

// Takes a pallet only while idle or with the arm up, and in every mode only onto an empty deck
// with nothing outgoing or pending. A return of 0 means nothing was changed and the sender keeps
// its load.
int CGLDanDumi::AddBox(CGLElement* pLoad)
{
    if ((m_nState != STATE_IDLE && m_nState != STATE_ARM_UP) || !IsStackable(pLoad))
        return 0;
    const bool bFree =
        m_pHeldObject1 == nullptr && m_pPendingStack == nullptr && m_WorkList.empty();
    switch (m_nStackMode)
    {
    case MODE_STACK:
        // Stacking counts the arrival itself: with a count of 5 and 4 held, the fifth is taken and
        // completes the pile.
        if (!bFree || StackSize() >= m_nStackCount)
            return 0;
        break;
    case MODE_UNSTACK:
        if (!bFree || !m_WorkList2.empty())
            return 0;
        break;
    default:
        // Here a full pile still lets one pallet in, since it can go straight out below the raised
        // arm. That needs the arm up and a device to go to.
        if (!bFree || StackSize() > m_nStackCount || m_pNextDevice == nullptr || !m_bArmUp)
            return 0;
        break;
    }
    // An arrival, traced as every device traces one; the text is made only when listened to.
    if (m_pDocument != nullptr && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->m_strName), 0, 1, this);
    AttachLoad(pLoad);
    m_WorkList.push_back(pLoad);
    m_nState = STATE_ENTERING;
    // Not started again while running, so later arrivals do not prolong the wait; RestArm resets
    // it when the device is idle.
    if (m_nStackMode == MODE_BUFFER && !m_CycleTimer.IsRunning())
        m_CycleTimer.Start();
    return 1;
}

// ---- The step ----

int CGLDanDumi::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    if (m_nStackMode != MODE_BUFFER)
        StepStateMachine(fDt);
    else
    {
        m_CycleTimer.AddTime(fDt);
        // The wait holds back only the state machine; deck loads and the outgoing load below keep
        // moving in each step.
        if (m_CycleTimer.IsExpired() || m_pNextDevice == nullptr || Fits(DeckHead()))
            StepStateMachine(fDt);
    }
    MoveDeckLoads(fDt);
    switch (m_nStackMode)
    {
    case MODE_STACK:
        // The state goes back to idle only after the next device has taken the stack, so no new
        // pallet enters under one still leaving.
        if (m_pHeldObject1 != nullptr)
        {
            if (!MoveOut(fDt))
                return 0;
            m_pHeldObject1 = nullptr;
            m_nState = STATE_IDLE;
            return 1;
        }
        if (CanCompleteStack())
            CompleteStack();
        return 0;
    case MODE_UNSTACK:
        // The load on the deck may leave only once the arm has lifted the rest clear of it.
        if (m_pHeldObject1 != nullptr && m_nState == STATE_ARM_UP)
        {
            if (!MoveOut(fDt))
                return 0;
            m_pHeldObject1 = nullptr;
            return 1;
        }
        if (m_pPendingStack != nullptr && m_WorkList2.empty())
        {
            OpenPendingStack();
            return 1;
        }
        return 0;
    default:
        if (m_pHeldObject1 == nullptr || !MoveOut(fDt))
            return 0;
        m_pHeldObject1 = nullptr;
        // With pallets still held the state stays as it is, and the arm cycle decides what comes
        // next.
        if (m_WorkList2.empty())
            m_nState = STATE_IDLE;
        return 1;
    }
}

// Returns true once the next device has taken the load; the caller then clears m_pHeldObject1.
bool CGLDanDumi::MoveOut(float fDt)
{
    CGLElement* pLoad = m_pHeldObject1;
    if (pLoad == nullptr)
        return false;
    const bool bBuffer = m_nStackMode == MODE_BUFFER;
    const float fLoad = pLoad->m_fLength;
    // Buffering waits until the whole load fits ahead, the other modes only half of it. On a deck
    // of 1.0 with a load of 0.8 and room 0.5, buffering stops it at 0.5 + 1.0 - 0.8 = 0.7, while
    // the others have a limit of 1.1 and offer it at the end. Without a next device the limit
    // stays short of the end, so the load remains on the deck.
    const float fKeep = bBuffer ? fLoad : fLoad * 0.5f;
    const float fRoom = RoomAhead(pLoad);
    const float fLimit = m_pNextDevice != nullptr ? fRoom + m_fLength - fKeep : m_fLength - fKeep;
    const float x = std::min(pLoad->GetLocalX() + fDt * m_fSpeed, fLimit);
    if (x < m_fLength)
    {
        pLoad->SetLocalX(x);
        return false;
    }
    // A refused hand-over leaves the load where it is; it is offered again next step.
    return m_pNextDevice != nullptr && fRoom >= fKeep && m_pNextDevice->AddBox(pLoad) != 0;
}

// Moves the deck queue from front to back; fLimit is the furthest point the next load's front edge
// may reach. The first load without a release mark stops at the deck's middle, where the arm
// works, and the others queue behind it.
void CGLDanDumi::MoveDeckLoads(float fDt)
{
    const float fStop = m_fLength * 0.5f;
    float fLimit = m_fLength;
    bool bStopped = false;
    for (std::size_t i = 0; i < m_WorkList.size();)
    {
        CGLElement* p = m_WorkList[i];
        if (p == nullptr)
        {
            ++i;
            continue;
        }
        const float l = p->m_fLength;
        if (!bStopped && p->GetReleaseMark() == 0 && p->GetLocalX() + fDt * m_fSpeed >= fStop)
        {
            p->SetLocalX(fStop);
            bStopped = true;
            // A load 0.8 long stopped at 0.5 leaves a limit of 0.5 - 0.4 - 0.03 = 0.07 for the
            // front edge of the next one.
            fLimit = p->GetLocalX() - l * 0.5f - kGap;
            ++i;
            continue;
        }
        float x = p->GetLocalX() + fDt * m_fSpeed;
        if (x + l * 0.5f > fLimit)
            x = fLimit - l * 0.5f;
        if (x < m_fLength)
        {
            p->SetLocalX(x);
            fLimit = x - l * 0.5f - kGap;
            ++i;
            continue;
        }
        if (m_pNextDevice != nullptr && m_pNextDevice->AddBox(p))
        {
            // The index is not advanced after the erase, because the next load has moved into this
            // place.
            m_WorkList.erase(m_WorkList.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < m_WorkList.size() && m_WorkList[i] != nullptr)
                fLimit = RoomAhead(m_WorkList[i]) + m_fLength + kGap;
            continue;
        }
        ++i;
    }
}

// Catches a full pile outside the arm-down state, for example after the count was lowered. An
// empty pile never passes, since Fits refuses a null head.
bool CGLDanDumi::CanCompleteStack()
{
    return StackSize() >= m_nStackCount && (m_nState == STATE_IDLE || m_nState == STATE_RAISING) &&
           Fits(StackHead());
}

// Turns the held pile into one load: the front pallet becomes the carrier and the outgoing load,
// and the rest are put on it from the bottom up.
void CGLDanDumi::CompleteStack()
{
    CGLElement* pBottom = StackHead();
    if (pBottom == nullptr)
        return;
    m_WorkList2.erase(m_WorkList2.begin());
    m_pHeldObject1 = pBottom;
    // Height at which the next pallet rests, raised by each one placed: with pallets 0.15 high
    // they stand at 0.15, 0.30, 0.45.
    float fOn = pBottom->GetStackHeight();
    while (!m_WorkList2.empty())
    {
        CGLElement* p = m_WorkList2.front();
        m_WorkList2.erase(m_WorkList2.begin());
        if (p == nullptr)
            continue;
        // When the carrier refuses a pallet, the position, parent and list entry are set by hand;
        // without all three it would be in no list of the model's loads here.
        if (pBottom->AddBox(p) == 0)
        {
            // A pallet the bottom pallet's own layout does not take still rides on it.
            p->SetLocalPosition(0.0f, fOn, 0.0f);
            p->SetParentDevice(pBottom);
            pBottom->m_WorkList.push_back(p);
        }
        fOn += p->GetStackHeight();
    }
}

void CGLDanDumi::OpenPendingStack()
{
    CGLElement* pStack = m_pPendingStack;
    CElementList loads;
    // The swap empties the stack's list before its loads get this device as parent, so no load is
    // listed in two places.
    loads.swap(pStack->m_WorkList);
    for (CGLElement* p : loads)
        if (p != nullptr)
        {
            AttachLoad(p);
            // Held by the arm, not resting on the pallet below: each is set down and leaves at
            // deck height.
            p->m_fPositionZ = 0.0f;
            // Inserting at the front reverses the order: loads A, B, C become C, B, A, so C is the
            // first to be set down after the carrier pallet.
            m_WorkList2.insert(m_WorkList2.begin(), p);
        }
    m_pHeldObject1 = pStack;
    m_pPendingStack = nullptr;
    m_nState = STATE_RAISING;
}

// The arriving pallet goes under the pile, hence to the front. The deck must not be empty; callers
// test DeckHead first.
void CGLDanDumi::MoveDeckHeadToStack()
{
    CGLElement* p = DeckHead();
    m_WorkList.erase(m_WorkList.begin());
    m_WorkList2.insert(m_WorkList2.begin(), p);
}

// Leaves the loads alone, unlike ResetForRun, and runs in every idle step of the state machine.
void CGLDanDumi::RestArm()
{
    m_fTargetHeight = 0.0f;
    if (m_nStackMode == MODE_BUFFER)
    {
        m_CycleTimer.Reset();
        m_fArmHeight = kBufferRestHeight;
        m_bArmUp = 1;
        m_bArmDown = 0;
    }
    else
        m_fArmHeight = 0.0f;
}

// ---- The arm cycle ----

int CGLDanDumi::StepStateMachine(float fDt)
{
    switch (m_nState)
    {
    case STATE_IDLE:
        // Only the arm returns to its rest: idle with a stack completed in this state (a stack
        // count lowered under a held stack), the whole run reset would take the outgoing stack
        // and the held pallets out of the model.
        RestArm();
        return 0;
    case STATE_ENTERING:
        return OnPalletEntering();
    case STATE_LOWERING:
    case STATE_LOWERING_STACK:
        return LowerArm(fDt);
    case STATE_RAISING:
        return RaiseArm(fDt);
    case STATE_ARM_UP:
        return OnArmUp();
    case STATE_ARM_DOWN:
        return OnArmDown();
    default:
        return 0;
    }
}

// Stacking and splitting wait for the pallet to reach the middle. Buffering first tries to send a
// pallet onward and lifts it into the pile only when it does not fit ahead and the pile has a free
// place.
int CGLDanDumi::OnPalletEntering()
{
    CGLElement* pDeck = DeckHead();
    if (m_nStackMode != MODE_BUFFER)
    {
        if (pDeck != nullptr && pDeck->GetLocalX() >= m_fLength * 0.5f)
            m_nState = STATE_LOWERING;
        return 0;
    }
    if (m_pHeldObject1 != nullptr && m_pNextDevice != nullptr)
    {
        if (Fits(m_pHeldObject1))
            m_nState = STATE_RAISING;
        return 0;
    }
    if (!m_WorkList.empty() && m_pNextDevice != nullptr)
    {
        if (pDeck == nullptr)
            return 0;
        if (Fits(pDeck))
        {
            m_pHeldObject1 = pDeck;
            m_WorkList.erase(m_WorkList.begin());
            m_nState = STATE_RAISING;
        }
        else if (pDeck->GetLocalX() >= m_fLength * 0.5f && StackSize() < m_nStackCount)
            m_nState = STATE_LOWERING;
        return 0;
    }
    // Reached when the outgoing load has left and only the pile remains. It is lowered to give up
    // a pallet if it is full or nothing waits before the device; otherwise the arm stays up for
    // the next arrival.
    if (!m_WorkList2.empty() && m_pNextDevice != nullptr)
    {
        if (StackSize() >= m_nStackCount)
            m_nState = STATE_LOWERING;
        else
            m_nState = m_pPreviousDevice == nullptr || PreviousHoldsLoads() ? STATE_RAISING
                                                                            : STATE_LOWERING;
    }
    return 0;
}

// One stroke covers m_fTargetHeight in m_fArmSpeed units of time, so a high pallet takes as long
// as a low one. The height comes from the deck pallet in stacking and from the pile's front pallet
// in splitting; if there is none, the last target stays.
int CGLDanDumi::LowerArm(float fDt)
{
    CGLElement* pDeck = DeckHead();
    CGLElement* pHead = StackHead();
    if (m_nStackMode == MODE_STACK)
    {
        if (pDeck != nullptr)
            m_fTargetHeight = pDeck->GetStackHeight();
    }
    else if (m_nStackMode == MODE_UNSTACK)
    {
        if (pHead != nullptr)
            m_fTargetHeight = pHead->GetStackHeight();
    }
    else
    {
        if (pDeck != nullptr)
            m_fTargetHeight = pDeck->GetStackHeight();
        else if (pHead != nullptr)
            m_fTargetHeight = pHead->GetStackHeight();
        else
            return 0;
        // The arm is already down, so no second stroke is made.
        if (!m_bArmUp && m_bArmDown)
        {
            m_nState = STATE_ARM_DOWN;
            return 0;
        }
    }
    // An arm speed of 0 or less moves at once.
    m_fArmHeight -= m_fArmSpeed > 0.0f ? fDt * m_fTargetHeight / m_fArmSpeed : m_fArmHeight;
    // The arm stops where its last step took it, at or just below its lowest place: the next
    // lift starts from there.
    if (m_fArmHeight <= 0.0f)
    {
        m_nState = STATE_ARM_DOWN;
        m_bArmUp = 0;
        m_bArmDown = 1;
    }
    return 0;
}

// In stacking the deck is normally empty by now, as the pallet has joined the pile, so the target
// from the lowering still holds.
int CGLDanDumi::RaiseArm(float fDt)
{
    CGLElement* pDeck = DeckHead();
    CGLElement* pHead = StackHead();
    if (m_nStackMode == MODE_STACK)
    {
        if (pDeck != nullptr)
            m_fTargetHeight = pDeck->GetStackHeight();
    }
    else if (m_nStackMode == MODE_UNSTACK)
    {
        if (pHead != nullptr)
            m_fTargetHeight = pHead->GetStackHeight();
    }
    else
    {
        if (m_bArmUp && !m_bArmDown)
        {
            m_nState = STATE_ARM_UP;
            return 0;
        }
        // With no pile to lift the state stays here until TransferStep has sent the last load and
        // sets the device idle.
        if (pHead == nullptr)
            return 0;
        m_fTargetHeight = pHead->GetStackHeight();
    }
    m_fArmHeight +=
        m_fArmSpeed > 0.0f ? fDt * m_fTargetHeight / m_fArmSpeed : m_fTargetHeight - m_fArmHeight;
    // Likewise at or just above the target height.
    if (m_fArmHeight >= m_fTargetHeight)
    {
        m_nState = STATE_ARM_UP;
        m_bArmUp = 1;
        m_bArmDown = 0;
    }
    return 0;
}

// Decides why the arm should come down again: a pallet on the deck, the next one to release, or a
// pile to be emptied.
int CGLDanDumi::OnArmUp()
{
    switch (m_nStackMode)
    {
    case MODE_STACK:
        if (!m_WorkList.empty())
            m_nState = STATE_LOWERING;
        else if (StackSize() >= m_nStackCount && PreviousHoldsLoads() && m_pNextDevice != nullptr)
        {
            // The stack count was lowered under a held stack: it is set down again once the
            // pallet waiting before the device no longer fits ahead.
            CGLElement* pWaiting = m_pPreviousDevice->m_WorkList.front();
            if (pWaiting != nullptr && pWaiting->m_fLength >= RoomAhead(pWaiting))
                m_nState = STATE_LOWERING;
        }
        return 0;
    case MODE_UNSTACK:
        // The previous pallet has left, so the arm goes down to release another, or to find the
        // pile empty and end the cycle.
        if (m_pHeldObject1 == nullptr)
            m_nState = STATE_LOWERING;
        return 0;
    default:
        if (m_pHeldObject1 != nullptr)
            m_nState = STATE_ENTERING;
        else if (!m_WorkList.empty())
            m_nState = STATE_LOWERING;
        else if (!m_WorkList2.empty() && m_pNextDevice != nullptr)
        {
            if (PreviousHoldsLoads())
                return 1; // the stack is held up while a pallet waits before the device
            if (Fits(StackHead()) && StackSize() <= m_nStackCount)
                m_nState = STATE_LOWERING_STACK;
        }
        return 0;
    }
}

// The one place where pallets change between deck and arm in the normal cycle.
int CGLDanDumi::OnArmDown()
{
    CGLElement* pDeck = DeckHead();
    if (m_nStackMode == MODE_STACK)
    {
        if (pDeck != nullptr)
        {
            MoveDeckHeadToStack();
            // If the full pile does not fit ahead, the state stays arm down and the branch below
            // tries again in each step.
            if (StackSize() < m_nStackCount)
                m_nState = STATE_RAISING;
            else if (Fits(StackHead()))
                CompleteStack();
        }
        else if (!m_WorkList.empty())
            return 0;
        else if (!m_WorkList2.empty() && Fits(StackHead()))
            CompleteStack();
        return 0;
    }
    if (m_nStackMode == MODE_UNSTACK)
    {
        // The stack is only noted here; TransferStep opens it later in the same step.
        if (m_pHeldObject1 == nullptr && m_pPendingStack == nullptr && pDeck != nullptr &&
            m_WorkList2.empty())
        {
            m_pPendingStack = pDeck;
            m_WorkList.erase(m_WorkList.begin());
            m_nState = STATE_RAISING;
        }
        else if (!m_WorkList2.empty())
        {
            CGLElement* pHead = StackHead();
            m_WorkList2.erase(m_WorkList2.begin());
            if (pHead != nullptr)
            {
                // Pallets set down by the arm start from the deck's middle, as the first one did.
                pHead->SetLocalX(m_fLength * 0.5f);
                m_pHeldObject1 = pHead;
            }
            m_nState = STATE_RAISING;
        }
        else if (m_pHeldObject1 == nullptr && m_WorkList.empty())
            m_nState = STATE_IDLE;
        return 0;
    }
    // Buffering.
    if (!m_WorkList2.empty() && m_pNextDevice != nullptr && Fits(StackHead()))
    {
        // A full pile cannot take the deck pallet, so that one is sent on and the pile lifted
        // again.
        if (StackSize() >= m_nStackCount && pDeck != nullptr)
        {
            m_pHeldObject1 = pDeck;
            m_WorkList.erase(m_WorkList.begin());
            m_nState = STATE_RAISING;
            return 0;
        }
        if (StackSize() < m_nStackCount && pDeck != nullptr)
            MoveDeckHeadToStack();
        // Read again, since the deck pallet may just have become the front. The pile fills and
        // empties at the bottom, so the last pallet in is the first out.
        CGLElement* pHead = StackHead();
        if (m_pPreviousDevice != nullptr && !m_WorkList.empty())
        {
            if (PreviousHoldsLoads())
                return 0;
            pHead->SetLocalX(m_fLength * 0.5f);
        }
        else if (m_pPreviousDevice == nullptr && !m_WorkList.empty())
            return 0;
        m_WorkList2.erase(m_WorkList2.begin());
        m_pHeldObject1 = pHead;
        m_nState = STATE_RAISING;
        return 0;
    }
    // Nothing can leave now: the arm goes back up alone, waits down while the pile is full, or
    // lifts the deck pallet with the rest.
    if (m_WorkList.empty())
        m_nState = STATE_RAISING;
    else if (StackSize() >= m_nStackCount)
        return 1;
    else if (pDeck != nullptr)
    {
        MoveDeckHeadToStack();
        m_nState = STATE_RAISING;
    }
    return 0;
}

// ---- Run reset and deletion ----

int CGLDanDumi::ResetForRun()
{
    // The outgoing load and the unopened stack are in neither list, so the list removal below
    // would miss them.
    ReleaseElement(m_pDocument, m_pHeldObject1);
    ReleaseElement(m_pDocument, m_pPendingStack);
    m_nState = STATE_IDLE;
    m_fTargetHeight = 0.0f;
    if (m_nStackMode == MODE_BUFFER)
    {
        m_CycleTimer.Reset();
        m_fArmHeight = kBufferRestHeight;
        m_bArmUp = 1;
        m_bArmDown = 0;
    }
    else
        m_fArmHeight = 0.0f;
    RemoveLoadsOfLists(this, {&m_WorkList, &m_WorkList2}, true);
    return 1;
}

void CGLDanDumi::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr)
    {
        // An element can be held in any of these four places; a pointer left in one would be used
        // by the next step after its deletion.
        Erase(m_WorkList, pGone);
        Erase(m_WorkList2, pGone);
        if (m_pHeldObject1 == pGone)
            m_pHeldObject1 = nullptr;
        if (m_pPendingStack == pGone)
            m_pPendingStack = nullptr;
    }
    CGLElement::OnElementDeleted(pGone);
}
