// The crane's input and output section: construction, the state machine and its step,
// accepting loads, room queries, direction and mode, requests to the parent and to the job
// managers, and the geometry the serving elements read.
#include "control/GLIOSection2.h"

#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/cranes/GLPlonCrane.h"
#include "devices/cranes/GLReserver.h"
#include "devices/cranes/GLTraverser2.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "elements/BASEWork.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/TransformFrame.h"
#include "kernel/Constants.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

// Runs a storing and retrieving station as a state machine whose form makes it plain, a conveyor,
// a lift or a slide. AddBox puts a load on m_WorkList by the current direction and fires an input;
// TransferStep spends the step's time in the state functions, which hand loads to the parent or
// the next device. Room questions are part of the control flow: they can start timers, change the
// state or turn the direction. SetDirection rebuilds the state from form and loads. List order
// carries age, and insertion, movement and hand-over rely on it.
IMPLEMENT_SERIAL(CGLIOSection2, CGLElement, 1)

namespace
{
constexpr float kPi = 3.14159265358979f;
// A state may hand the rest of a sub-step to the next one; a chain longer than this in one
// sub-step means the machine is going round without using time, so the sub-step ends there.
constexpr int MAX_STATE_CHANGES_PER_STEP = 16;

// The transitions (from, input, to); no transition has an action.
constexpr int kTransitions[][3] = {
    {0, 28, 11}, {0, 25, 1}, {0, 10, 4}, {0, 11, 5},  {0, 12, 8},  {0, 13, 9},  {0, 21, 6},
    {1, 7, 2},   {1, 8, 3},  {1, 6, 0},  {1, 11, 5},  {2, 6, 0},   {2, 18, 10}, {2, 22, 7},
    {2, 23, 1},  {2, 27, 0}, {3, 6, 0},  {3, 26, 0},  {3, 19, 8},  {3, 29, 5},  {4, 9, 11},
    {4, 6, 0},   {4, 10, 4}, {5, 9, 3},  {5, 6, 0},   {5, 11, 5},  {6, 3, 2},   {6, 28, 11},
    {6, 24, 10}, {6, 6, 7},  {7, 4, 0},  {7, 25, 1},  {8, 28, 11}, {8, 6, 9},   {8, 20, 0},
    {9, 14, 1},  {9, 6, 8},  {9, 16, 0}, {10, 17, 9}, {10, 23, 7}, {10, 13, 9}, {11, 0, 1},
    {11, 6, 0}};

const std::string& ConnectionName(int n)
{
    static const std::string aNames[4] = {"JobRequestConnect1", "JobRequestConnect2",
                                          "JobRequestConnect3", "JobRequestConnect4"};
    // Numbers outside 1 to 4 fall back to the first connection: 3 gives index 2, while 0 and 7
    // both give index 0.
    return aNames[(n >= 1 && n <= 4 ? n : 1) - 1];
}

bool IsFiniteNonNegative(float f)
{
    // The finite test rejects NaN and infinity. Zero passes, so this suits lengths and times but
    // not speeds that are divided by.
    return std::isfinite(f) && f >= 0.0f;
}

// Versions of the in/out section record that precedes this class's own.
enum : int
{
    SECTION_V1 = 1,           // bar, stroke, lift and animation values, section kind
    SECTION_V2_ARROWS = 2,    // + in and out arrows
    SECTION_V3_GROUP = 3,     // + job request group
    SECTION_V4_DECK_FORM = 4, // + deck form
    SECTION_V5_PLACEMENT = 5, // + placement matrix
    SECTION_RECORD_VERSION = SECTION_V5_PLACEMENT,
};

// Versions of this class's own record.
enum : int
{
    // A record of version 0 is valid and brings none of this class's own fields.
    IO_SECTION2_V0 = 0, // nothing of this class yet
    IO_SECTION2_V1 = 1,
    V2_ROTATE = 2,
    V3_MODE = 3,
    V4_PREVIOUS = 4,
    V5_DECK = 5,
    V6_KEY = 6,
    V7_ACCUMULATION = 7,
    V8_USE_ACCUMULATION = 8,
    V9_ACCUMULATION_TIMER = 9,
    V10_PRIORITY = 10,
    V11_PENDING = 11,
    V12_SORT = 12,
    V13_ARMED = 13,
    // A field added to the record needs a further number above and this one moved to it, since
    // storing writes this one.
    IOSECTION2_VERSION = V13_ARMED,
};
} // namespace

CGLIOSection2::CGLIOSection2()
{
    CGLIOSection2::InitializeElement();
}

CGLIOSection2::CGLIOSection2(float x, float z, float y, const std::string& strName, int nNumber,
                             CElementDocServices* pDocument)
    : CGLIOSection2()
{
    // Unlike the plain section's constructor this one takes no parent, so m_pParentDevice has to
    // be set afterwards before a request can be sent.
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLIOSection2::~CGLIOSection2()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // A copy of the list is walked, because removing an element may call back into
    // OnElementDeleted, which erases from m_WorkList.
    for (CGLElement* p : CElementList(m_WorkList))
        if (p != nullptr)
        {
            // The link is cut first, so a load being removed no longer points at a section that is
            // going away.
            if (p->GetParentDevice() == this)
                p->SetParentLink(nullptr);
            m_pDocument->RemoveElement(p, 1);
        }
    m_WorkList.clear();
    if (m_pParentDevice)
        m_pParentDevice->OnElementDeleted(this);
}

CGLElement* CGLIOSection2::Create()
{
    std::string strName;
    const int n = NewCopyNumber("IOSECTION_", strName);
    if (n == 0)
        return nullptr;
    return new CGLIOSection2(0.0f, 0.0f, 0.0f, strName, n, nullptr);
}

void CGLIOSection2::InitializeElement()
{
    m_nVersion = IOSECTION2_VERSION;
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fRotationX = 0.0f;
    m_fRotationZ = -90.0f;
    m_fRotationY = 0.0f;
    m_fColor1R = 0.8f, m_fColor1G = 0.6f, m_fColor1B = 0.3f;
    m_fColor2R = 0.3f, m_fColor2G = 0.5f, m_fColor2B = 0.3f;
    m_strDefDestination.clear();
    m_strEmptyDestination.clear();
    m_strNextDestination.clear();
    m_strDestinationKey.clear();
    m_nCapacity = 1;
    m_fCycleTime = 2.0f;
    m_fSavedFloat = 0.0f;
    m_nForm = 0;
    m_nDeckForm = 0;
    m_fSpeed = 0.8f;
    m_nInputRotateFrom = 0;
    m_nOutputRotateFrom = 0;
    m_fTimeoutTimer = 5.0f;
    m_DirectionTimer.SetLimit(5.0);
    m_DirectionTimer.Reset();
    m_fBarDiameter = 0.1f;
    m_fBarLength = 4.0f;
    m_fStrokePosition = 0.0f;
    m_fLiftUpMax = 0.5f;
    m_fLiftDownMin = 0.02f;
    m_fAnimationSpeed1 = 0.2f;
    m_fAnimationSpeed2 = 0.2f;
    m_strJobRequestGroup.clear();
    // The table has to stand before SetMode, since SetDirection already asks for the current
    // state.
    BuildStateTable();
    // Equal to the direction that SetMode(0) chooses, so SetDirection sees no change and does not
    // rebuild the state from values still being filled in.
    m_nPreviousDirection = 0;
    SetMode(0);
    m_bUseAccumulationTimer = 0;
    m_fAccumulationTimeout = 10.0f;
    m_AccumulationTimer.SetLimit(10.0);
    m_AccumulationTimer.Reset();
    m_nRequestPriority = 0;
    m_bRetrievalPending = 0;
    m_nSortOrder = 0;
    m_bTimeoutRequested = 0;
    m_bAccumulationArmed = 0;
    m_nExtra1 = 10;
    m_nExtra2 = 1;
    // Needs the form, the bar length and the length set above; for a slide they give the starting
    // stroke.
    UpdateKindFromForm();
    // The add commands make the section by its class, so the type defaults are read here; a
    // section read from a model then takes what the model stored.
    LoadTypeDefaults(this);
}

void CGLIOSection2::BuildStateTable()
{
    for (int i = 0; i < STATE_COUNT; ++i)
        m_States[i].m_nStateNumber = i;
    // If InitializeElement runs again on the object, the transitions are already there and must
    // not be added twice. The first state's count stands for the whole table.
    if (m_States[0].GetTransitions().GetCount() == 0)
        for (const auto& t : kTransitions)
            m_States[t[0]].SetTransition(t[1], &m_States[t[2]]);
    MakeCurrent(S_IDLE);
}

void CGLIOSection2::Fire(int nInput)
{
    // The machine answers with the state to be in next: input 7 while dwelling (entry {1, 7, 2})
    // leads to the hand-over. MakeCurrent, by contrast, jumps to a state without an input.
    m_pCurrentState = m_pCurrentState->Fire(nInput, this);
}

void CGLIOSection2::UpdateKindFromForm()
{
    // The step and room functions branch on the kind, not on the form. Forms other than 3, 4 and 5
    // all become plain.
    switch (m_nForm)
    {
    case 3:
        m_nSectionKind = KIND_CONVEYOR;
        break;
    case 4:
        m_nSectionKind = KIND_LIFT;
        break;
    case 5:
        m_nSectionKind = KIND_SLIDE;
        break;
    default:
        m_nSectionKind = KIND_PLAIN;
        break;
    }
    // A slide starts fully out: bar 4.0 less length 1.3 gives a stroke of 2.7. The other kinds
    // start at 0.
    m_fStrokePosition = m_nSectionKind == KIND_SLIDE ? m_fBarLength - m_fLength : 0.0f;
}

// ---- Setters that keep the section's motion sound ----

void CGLIOSection2::SetCapacity(int n)
{
    // The same limits that Serialize enforces, so a capacity accepted here can be read back.
    if (n >= 1 && n <= 1000)
        m_nCapacity = n;
}

void CGLIOSection2::SetTimeoutTimer(float f)
{
    if (IsFiniteNonNegative(f))
        m_fTimeoutTimer = f;
}

void CGLIOSection2::SetAnimationSpeed1(float f)
{
    // Zero is refused as well, because the lift and slide steps divide by this speed to find the
    // time left over.
    if (std::isfinite(f) && f > 0.0f)
        m_fAnimationSpeed1 = f;
}

void CGLIOSection2::SetAnimationSpeed2(float f)
{
    if (std::isfinite(f) && f > 0.0f)
        m_fAnimationSpeed2 = f;
}

void CGLIOSection2::SetBarDiameter(float f)
{
    if (IsFiniteNonNegative(f))
        m_fBarDiameter = f;
}

void CGLIOSection2::SetBarLength(float f)
{
    if (IsFiniteNonNegative(f))
        m_fBarLength = f;
}

void CGLIOSection2::SetLiftUpMax(float f)
{
    if (IsFiniteNonNegative(f))
        m_fLiftUpMax = f;
}

void CGLIOSection2::SetModeProperty(int n)
{
    // Only the three modes exist; another value from a page or a file would leave no direction.
    if (n >= 0 && n <= 2)
        SetMode(n);
}

float CGLIOSection2::GetHeight() const
{
    // A lift answers its raised height whatever its present stroke, 0.3 + 0.5 = 0.8 with the
    // built-in values. Code that adds the stroke itself uses m_fHeight instead.
    return m_nSectionKind == KIND_LIFT ? m_fHeight + m_fLiftUpMax : m_fHeight;
}

// ---- Parent kinds ----

// Asked of the parent in the section's step: the answers are kept per class.
namespace
{
bool IsCrane(CGLElement* p)
{
    return CachedCast<CGLCrane>(p) != nullptr;
}
bool IsMultiCrane(CGLElement* p)
{
    return CachedCast<CGLMultiCrane>(p) != nullptr;
}
// The double-carriage crane pairs its loads; it is known here by its class name only, which is
// compared once per runtime class.
bool IsPairingCrane(CGLElement* p)
{
    // The answer is reused for other objects of the same class, so the lambda must depend on
    // nothing but the class of p.
    return p != nullptr && AnswerForClass(p->GetRuntimeClass(), [p]
                                          { return IsKindOfClassName(p, "CGLZephMultiCrane"); });
}
bool IsTraverser(CGLElement* p)
{
    return CachedCast<CGLTraverser>(p) != nullptr;
}
CGLTraverser2* AsTraverser2(CGLElement* p)
{
    return CachedCast<CGLTraverser2>(p);
}
bool IsReserver(CGLElement* p)
{
    return CachedCast<CGLReserver>(p) != nullptr;
}
bool IsTrackSystem(CGLElement* p)
{
    return CachedCast<CGLLinearTrackSystem>(p) != nullptr;
}
} // namespace

float CGLIOSection2::ParentCellLength() const
{
    // A parent that is no crane gives 0, which AcceptRetrievedLoad treats as unknown and replaces
    // by another length.
    if (auto* pCrane = CachedCast<CGLCrane>(m_pParentDevice))
        return pCrane->GetRackCellLength();
    return 0.0f;
}

// With a length of 4, loads of 1 and cells of 1.2 under a pairing crane, the first load lies at
// 3.5 and the second at 3.5 - 1.21 = 2.29; a hundredth of the load's length widens the pitch.
float CGLIOSection2::PlainStoringX(const CGLElement* pLoad, int nCount) const
{
    // Under a double-carriage crane the loads lie one rack cell apart from the far end.
    if (IsPairingCrane(m_pParentDevice) && m_nCapacity >= 2)
        return m_fLength - pLoad->GetLength() / 2.0f -
               (ParentCellLength() + 0.01f * pLoad->GetLength()) * static_cast<float>(nCount - 1);
    // Equal slots counted from the far end: length 3 and capacity 2 put the first load at 2 and
    // the second at 1.
    return m_fLength - m_fLength * static_cast<float>(nCount) / static_cast<float>(m_nCapacity + 1);
}

// ---- Step ----

int CGLIOSection2::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !m_bPower)
        return 0;
    // The loop at the end counts the time down to 0, so a negative or non-finite step must not
    // reach it.
    if (!std::isfinite(fDt) || fDt < 0.0f)
        return 0;
    // Most sections wait idle for a load, with no timer counting: then the idle state's step,
    // which only clears the dwell time, is all there is, and it is made here.
    if (m_WorkList.empty() && InState(S_IDLE) && !m_DirectionTimer.IsRunning())
    {
        if (fDt > 0.0f)
            m_fSavedFloat = 0.0f;
        return 1;
    }
    // The accumulation timer ends the wait for further loads. In form 3 it counts only once
    // StepMoveToPickPoint has parked a load and armed it.
    if (!m_WorkList.empty() && (m_nForm != 3 || m_bAccumulationArmed))
    {
        m_AccumulationTimer.AddTime(fDt);
        if (m_AccumulationTimer.IsRunning() && m_AccumulationTimer.IsExpired())
        {
            // The request goes out first; input 28 then moves an idle machine on to wait for the
            // parent. The flag set below makes the next room question on the input side answer 0
            // once.
            RequestTransport();
            Fire(28);
            m_AccumulationTimer.Reset();
            m_bTimeoutRequested = 1;
        }
    }
    m_DirectionTimer.AddTime(fDt);
    // GetFreeRoom and StartDirectionTimer start this timer; the turn itself happens here. Under a
    // crane a negative demand turns an automatic section to output. A turn to input is made only
    // when the section is idle or holding, so that no load in motion is caught by it.
    if (m_DirectionTimer.IsRunning() && m_DirectionTimer.IsExpired())
    {
        if (auto* pCrane = CachedCast<CGLCrane>(m_pParentDevice))
        {
            if (GetDirectionDemand() < 0 && m_nMode == 2)
            {
                SetDirection(1);
                m_DirectionTimer.Reset();
            }
            else if (pCrane->GetCraneMode() != 0)
                m_DirectionTimer.Reset();
            else if (InState(S_IDLE) || InState(S_HOLD))
                SetDirection(0);
            else
                m_DirectionTimer.Reset();
        }
        else if (IsTraverser(m_pParentDevice) && m_nMode == 2)
        {
            if (InState(S_IDLE) || InState(S_HOLD))
                SetDirection(0);
            else
                m_DirectionTimer.Reset();
        }
    }
    // Each state function takes the time it used from dt and leaves the rest to the state it
    // fired: a lift that arrives after 0.5 of a step of 1.0 passes 0.5 on.
    float dt = fDt;
    for (int n = 0; dt > 0.0f && n < MAX_STATE_CHANGES_PER_STEP; ++n)
        RunState(&dt);
    return 1;
}

void CGLIOSection2::RunState(float* pDt)
{
    // A state function has to use up the time or bring about another state. One that did neither
    // would be called again until the limit on changes ends the step.
    switch (m_pCurrentState->m_nStateNumber)
    {
    case S_DWELL:
        StepDwell(pDt);
        break;
    case S_HAND_TO_PARENT:
        StepHandToParent(pDt);
        break;
    case S_DELIVER_TO_NEXT:
        StepDeliverToNext(pDt);
        break;
    case S_MOVE_TO_PICK_POINT:
        StepMoveToPickPoint(pDt);
        break;
    case S_MOVE_TO_EXIT:
        StepMoveToExit(pDt);
        break;
    case S_LIFT_UP:
        StepLiftUp(pDt);
        break;
    case S_LIFT_DOWN:
        StepLiftDown(pDt);
        break;
    case S_SLIDE_OUT:
        StepSlideOut(pDt);
        break;
    case S_SLIDE_IN:
        StepSlideIn(pDt);
        break;
    case S_HOLD:
        StepHold(pDt);
        break;
    case S_WAIT_FOR_PARENT:
        StepWaitForParent(pDt);
        break;
    default:
        StepIdle(pDt);
        break;
    }
}

bool CGLIOSection2::CheckLoadsPresent()
{
    if (!m_WorkList.empty())
        return true;
    // The car may still hold a request for loads that have gone, so it is withdrawn before the
    // machine moves on.
    if (CGLTraverser2* pCar = AsTraverser2(m_pParentDevice))
        pCar->CancelRequest(this);
    // Input 6 reports that no loads are left: a rising lift goes down, a moving slide reverses,
    // and the other states that have this input return to idle. A caller that returns without
    // clearing its time lets the new state use it.
    if (!InState(S_IDLE))
        Fire(6);
    return false;
}

void CGLIOSection2::StepIdle(float* pDt)
{
    m_fSavedFloat = 0.0f;
    *pDt = 0.0f;
}

void CGLIOSection2::StepDwell(float* pDt)
{
    // Without loads the sub-step's time goes on to the state the check fired (Idle clears the
    // dwell time at once).
    if (!CheckLoadsPresent())
        return;
    // The dwell time is the element's saved float, which the model keeps (GetDwellTime).
    m_fSavedFloat += *pDt;
    // The excess is not passed on: with Time 2.0 and steps of 0.75 the third step reaches 2.25,
    // fires, and ends there.
    if (m_fSavedFloat >= m_fCycleTime)
    {
        // Input 7 leads to the parent, 11 to the conveyor's run towards the exit, and 8 straight
        // to the next device.
        if (m_nDirection == 0)
            Fire(7);
        else
            Fire(m_nSectionKind == KIND_CONVEYOR ? 11 : 8);
    }
    *pDt = 0.0f;
}

bool CGLIOSection2::IsParentReadyForMe()
{
    // Stricter than the plain section's test: the parent must name exactly this section, and its
    // room is not asked.
    return m_pParentDevice != nullptr && m_pParentDevice->IsReadyForLoad() &&
           m_pParentDevice->GetDestination() == m_strName;
}

void CGLIOSection2::StepHandToParent(float* pDt)
{
    if (!CheckLoadsPresent())
        return;
    *pDt = 0.0f;
    // The step's time is used up before anything is tried, so there is one attempt per step and a
    // refusing parent is asked again in the next.
    CGLElement* pHead = m_WorkList.front();
    // The load is turned before the hand-over (the parent places it by its heading) and turned
    // back when the parent refuses it.
    const float fOldTurn = pHead->GetLocalRotationZ();
    // At the built-in heading of -90 a load at 0 is offered at -90 to a traverser and at -180 to a
    // crane.
    if (IsTraverser(m_pParentDevice))
        pHead->SetLocalRotationZ(fOldTurn + m_fRotationZ);
    else if (IsCrane(m_pParentDevice))
        pHead->SetLocalRotationZ(fOldTurn + m_fRotationZ - 90.0f);
    // AddBoxFrom may take the load, so it runs only once the parent is known to be ready for this
    // section.
    if (!IsParentReadyForMe() || !m_pParentDevice->AddBoxFrom(pHead, this))
    {
        pHead->SetLocalRotationZ(fOldTurn);
        return;
    }
    m_bTimeoutRequested = 0;
    if (m_bUseAccumulationTimer)
        m_AccumulationTimer.Reset();
    // The parent took the head load; one that took it off the list itself leaves nothing to do.
    if (!m_WorkList.empty() && m_WorkList.front() == pHead)
        RemoveHeadLoad();
    if (!m_WorkList.empty())
    {
        // The list is one shorter now, so the storing formula moves the next load to the place for
        // the smaller count: with length 3 and capacity 2 the last one goes to 2.
        CGLElement* pNext = m_WorkList.front();
        pNext->SetLocalPosition(PlainStoringX(pNext, static_cast<int>(m_WorkList.size())), 0.0f,
                                0.0f);
        // Mode 8 is the value AddLoadRequestFields sets when it describes a second load; a pairing
        // crane in that mode takes this load in the same step.
        auto* pMulti = CachedCast<CGLMultiCrane>(m_pParentDevice);
        if (pMulti != nullptr && IsPairingCrane(m_pParentDevice) &&
            pMulti->GetNyuSyukoMode() == 8 && m_pParentDevice->AddBoxFrom(pNext, this))
        {
            if (m_bUseAccumulationTimer)
                m_AccumulationTimer.Reset();
            if (!m_WorkList.empty() && m_WorkList.front() == pNext)
                RemoveHeadLoad();
        }
    }
    // With loads left over the state stays, and the next step offers the new head.
    if (!m_WorkList.empty())
        return;
    m_fSavedFloat = 0.0f;
    // Once empty, a slide goes on to holding, a lift travels down and the others become idle.
    Fire(m_nSectionKind == KIND_SLIDE ? 18 : m_nSectionKind == KIND_LIFT ? 22 : 27);
    // An automatic section turns to output once its input is cleared, and the direction timer is
    // stopped because no later turn is wanted.
    if (m_nMode == 2)
    {
        SetDirection(1);
        m_DirectionTimer.Reset();
    }
}

void CGLIOSection2::StepDeliverToNext(float* pDt)
{
    if (!CheckLoadsPresent())
        return;
    *pDt = 0.0f;
    if (m_pNextDevice == nullptr)
        return;
    const bool bFromHead = m_nDirection == 0;
    // New loads enter at the head when retrieving, so the tail is the oldest and leaves first.
    CGLElement* pLoad = bFromHead ? m_WorkList.front() : m_WorkList.back();
    const float fRoom = m_pNextDevice->GetFreeRoom(this, pLoad);
    // Half the load's length is enough: a load of 1.0 leaves when the next element has 0.5 of room
    // or more.
    if (pLoad->GetLength() / 2.0f > fRoom)
        return;
    // The load leaves the list before it is offered, so the section no longer counts it while the
    // next element takes it.
    if (bFromHead)
        RemoveHeadLoad();
    else
        RemoveTailLoad();
    // The old angle is kept for a refusal. A load at 90 is offered at -90, since 90 + 180 = 270 is
    // brought back into range.
    const float fOldTurn = pLoad->GetLocalRotationZ();
    const bool bTurn =
        IsTraverser(m_pParentDevice) || IsCrane(m_pParentDevice) || IsReserver(m_pParentDevice);
    // The half turn is kept within +-180 degrees: the same heading, but a load that passes many
    // sections does not pile up whole turns in its stored angle.
    if (bTurn)
        pLoad->SetLocalRotationZ(
            static_cast<float>(NormalizeAngle180(static_cast<double>(fOldTurn) + 180.0)));
    // A load the next element refuses goes back to its end (first in line) and is offered again.
    if (!m_pNextDevice->AddBox(pLoad))
    {
        pLoad->SetLocalRotationZ(fOldTurn);
        if (bFromHead)
            m_WorkList.insert(m_WorkList.begin(), pLoad);
        else
            m_WorkList.push_back(pLoad);
        return;
    }
    m_fSavedFloat = 0.0f;
    // Input 19 sends an emptied slide out again and 26 makes the others idle. A conveyor with
    // loads left goes back to moving them to the exit on 29.
    if (m_WorkList.empty())
    {
        Fire(m_nSectionKind == KIND_SLIDE ? 19 : 26);
        // With a negative demand an automatic section goes back to input as soon as its last load
        // has left, the counterpart of the turn in StepHandToParent.
        if (GetDirectionDemand() < 0 && m_nMode == 2)
            SetDirection(0);
        if (CGLTraverser2* pCar = AsTraverser2(m_pParentDevice))
            pCar->CancelRequest(this);
    }
    else if (m_nSectionKind == KIND_CONVEYOR)
        Fire(29);
}

void CGLIOSection2::StepMoveToPickPoint(float* pDt)
{
    // The loads may have gone while they were conveyed (taken by a worker, deleted).
    if (!CheckLoadsPresent())
    {
        *pDt = 0.0f;
        return;
    }
    // No speed, no motion: the loads stay where they are.
    if (!(m_fSpeed > 0.0f) || !std::isfinite(m_fSpeed))
    {
        *pDt = 0.0f;
        return;
    }
    const float fStep = m_fSpeed * *pDt;
    const float fCell = ParentCellLength();
    // Gives the point where a load's centre stops: against the far end with two or more places
    // (length 3, load 1: 2.5), half a cell from it under a crane (length 1.3, cell 1.2: 0.7), else
    // in the middle.
    auto stopOf = [this, fCell](CGLElement* p)
    {
        // Several places under a crane: the load's own place rule comes before the cell rule.
        if (m_nCapacity >= 2)
            return m_fLength - p->GetLength() / 2.0f;
        if (IsCrane(m_pParentDevice))
            return m_fLength - fCell / 2.0f;
        return m_fLength / 2.0f;
    };
    if (m_WorkList.size() >= 2)
    {
        // The two loads that came first move as a pair, the older one ahead: a pairing crane's
        // loads join the tail, so they are the first two; under any other parent new loads join
        // the head, so they are the last two (else the newer load would run through the older).
        const std::size_t nHeld = m_WorkList.size();
        const bool bOldestAtHead = IsPairingCrane(m_pParentDevice);
        CGLElement* p1 = bOldestAtHead ? m_WorkList[0] : m_WorkList[nHeld - 1];
        CGLElement* p2 = bOldestAtHead ? m_WorkList[1] : m_WorkList[nHeld - 2];
        const float fStop1 = stopOf(p1);
        // The second load of a pair stops one cell behind under a pairing crane, else one load
        // length behind the first.
        const float fPitch = IsPairingCrane(m_pParentDevice) ? fCell : p1->GetLength();
        // With length 3 and two loads of 1 under a parent that is no pairing crane, the first
        // stops at 2.5 and the second at 1.5.
        const float fStop2 = m_fLength - p2->GetLength() / 2.0f - fPitch;
        const float e1 = fStop1 - p1->GetLocalX();
        const float e2 = fStop2 - p2->GetLocalX();
        bool bBothThere = true;
        for (auto [p, e, fStop] : {std::tuple{p1, e1, fStop1}, std::tuple{p2, e2, fStop2}})
        {
            // A load within one step of its stop is set exactly on it, so no rounding is left
            // over. The pair counts as arrived only when both are there.
            if (e > fStep)
            {
                p->SetLocalPosition(p->GetLocalX() + fStep, 0.0f, 0.0f);
                bBothThere = false;
            }
            else
                p->SetLocalPosition(fStop, 0.0f, 0.0f);
        }
        if (bBothThere)
        {
            // Only storing calls the parent. The request is built from the loads' positions, so it
            // has to follow their final placing.
            if (m_nDirection == 0)
                RequestTransport();
            Fire(9);
        }
        *pDt = 0.0f;
        return;
    }
    CGLElement* p = m_WorkList.front();
    const float fStop = stopOf(p);
    // Time left after the run is passed on: 0.4 to go at speed 0.8 takes 0.5, so a step of 1.0
    // leaves 0.5. A load already past its stop uses no time.
    const float e = fStop - p->GetLocalX();
    if (e > fStep)
    {
        p->SetLocalPosition(p->GetLocalX() + fStep, 0.0f, 0.0f);
        *pDt = 0.0f;
        return;
    }
    *pDt -= std::max(e, 0.0f) / m_fSpeed;
    // A section with one place is complete with this load and calls the parent at once.
    if (m_nCapacity < 2)
    {
        p->SetLocalPosition(fStop, 0.0f, 0.0f);
        if (m_nDirection == 0)
            RequestTransport();
        Fire(9);
        return;
    }
    // With more places a lone load parks at the far end and the section turns idle to let a second
    // one in. The armed flag lets the accumulation timer count, so a running timer still calls the
    // parent when none comes.
    p->SetLocalPosition(m_fLength - p->GetLength() / 2.0f, 0.0f, 0.0f);
    MakeCurrent(S_IDLE);
    m_bAccumulationArmed = 1;
}

void CGLIOSection2::StepMoveToExit(float* pDt)
{
    if (!CheckLoadsPresent())
    {
        *pDt = 0.0f;
        return;
    }
    if (!(m_fSpeed > 0.0f) || !std::isfinite(m_fSpeed))
    {
        *pDt = 0.0f;
        return;
    }
    // The loads leave from the tail, the oldest first. The oldest runs to the exit end; those
    // behind it move on only with the time it leaves over, and a following load stops where it
    // meets the one ahead, so two loads never come to lie on one another.
    const CGLElement* pAhead = nullptr;
    // AcceptRetrievedLoad inserts at the head, so walking from the tail goes from oldest to
    // newest, and each load sees the new position of the one ahead.
    for (auto it = m_WorkList.rbegin(); it != m_WorkList.rend(); ++it)
    {
        CGLElement* p = *it;
        const float fHalf = p->GetLength() / 2.0f;
        const float fX = p->GetLocalX();
        float fTarget = 0.0f;
        float fAllowed = fX;
        if (pAhead == nullptr)
        {
            // Without a next device the oldest load stops with its edge at the exit, its centre at
            // half its length. With one, it may run until its centre is at 0, as far as that
            // device has room.
            if (m_pNextDevice == nullptr)
            {
                fTarget = fHalf;
                fAllowed = fX - fHalf;
            }
            else
                fAllowed = fX + m_pNextDevice->GetFreeRoom(this, p) - fHalf;
        }
        else
            fAllowed =
                std::min(fAllowed, fX - (pAhead->GetLocalX() + pAhead->GetLength() / 2.0f + fHalf));
        // Has to be taken before pAhead moves on to this load.
        const bool bOldest = pAhead == nullptr;
        pAhead = p;
        // The time this load can use, never negative and never more than is left. At x = 1.0,
        // speed 0.8 and 0.5 of time it moves by 0.4 to 0.6 when the way is clear.
        const float t = std::clamp(fAllowed / m_fSpeed, 0.0f, *pDt);
        if (fX - t * m_fSpeed > fTarget)
        {
            p->SetLocalPosition(fX - t * m_fSpeed, 0.0f, 0.0f);
            *pDt = 0.0f;
            continue;
        }
        *pDt -= t;
        p->SetLocalPosition(fTarget, 0.0f, 0.0f);
        // Only the oldest load's arrival starts the delivery; the others just close up.
        if (bOldest)
            Fire(9);
    }
}

void CGLIOSection2::StepLiftUp(float* pDt)
{
    if (!(m_fAnimationSpeed1 > 0.0f))
    {
        *pDt = 0.0f;
        return;
    }
    // Stroke 0.4, speed 0.2 and a step of 1.0 reach 0.6. The top at 0.5 is passed by 0.1, so 0.5
    // of the time goes on to the next state.
    const float s = m_fStrokePosition + *pDt * m_fAnimationSpeed1;
    if (s < m_fLiftUpMax)
    {
        m_fStrokePosition = s;
        *pDt = 0.0f;
        return;
    }
    *pDt = (s - m_fLiftUpMax) / m_fAnimationSpeed1;
    m_fStrokePosition = m_fLiftUpMax;
    // Storing calls the parent and waits for it, while retrieving holds the lift up until a load
    // is brought. A retrieving lift rises empty, so this state does not ask for loads first.
    if (m_nDirection == 0)
    {
        RequestTransport();
        Fire(28);
    }
    else
        Fire(24);
}

void CGLIOSection2::StepLiftDown(float* pDt)
{
    if (!(m_fAnimationSpeed2 > 0.0f))
    {
        *pDt = 0.0f;
        return;
    }
    const float s = m_fStrokePosition - *pDt * m_fAnimationSpeed2;
    if (s > m_fLiftDownMin)
    {
        m_fStrokePosition = s;
        *pDt = 0.0f;
        return;
    }
    *pDt = (m_fLiftDownMin - s) / m_fAnimationSpeed2;
    m_fStrokePosition = m_fLiftDownMin;
    // The lift rests at m_fLiftDownMin, not at 0. A storing lift is then idle again, while a
    // retrieving one starts the dwell of the load it brought.
    Fire(m_nDirection == 0 ? 4 : 25);
}

void CGLIOSection2::StepSlideOut(float* pDt)
{
    // Only a storing slide carries loads outwards; a retrieving one goes out empty.
    if (m_nDirection == 0 && !CheckLoadsPresent())
        return;
    if (!(m_fAnimationSpeed1 > 0.0f))
    {
        *pDt = 0.0f;
        return;
    }
    // Bar 4.0 less length 1.3 is a full stroke of 2.7, the same position UpdateKindFromForm starts
    // from.
    const float fEnd = m_fBarLength - m_fLength;
    const float s = m_fStrokePosition + *pDt * m_fAnimationSpeed1;
    if (s < fEnd)
    {
        m_fStrokePosition = s;
        *pDt = 0.0f;
        return;
    }
    *pDt = (s - fEnd) / m_fAnimationSpeed1;
    m_fStrokePosition = fEnd;
    // 28 waits for the parent with the loads; 20 leaves the empty slide idle at its outer end,
    // where PeekRoomAsOutput offers room to the parent.
    Fire(m_nDirection == 0 ? 28 : 20);
}

void CGLIOSection2::StepSlideIn(float* pDt)
{
    if (!(m_fAnimationSpeed2 > 0.0f))
    {
        *pDt = 0.0f;
        return;
    }
    const float s = m_fStrokePosition - *pDt * m_fAnimationSpeed2;
    if (s > 0.0f)
    {
        m_fStrokePosition = s;
        *pDt = 0.0f;
        return;
    }
    *pDt = -s / m_fAnimationSpeed2;
    m_fStrokePosition = 0.0f;
    // 16 ends idle, the only state in which PeekRoomAsInput gives room; 14 starts the dwell of a
    // retrieved load.
    Fire(m_nDirection == 0 ? 16 : 14);
}

void CGLIOSection2::StepWaitForParent(float* pDt)
{
    if (!CheckLoadsPresent())
        return;
    // Input 0 leads to the dwell, which gets the rest of the step. On this path Time is therefore
    // counted only after the parent is ready.
    if (IsParentReadyForMe())
        Fire(0);
    else
        *pDt = 0.0f;
}

// ---- Loads ----

void CGLIOSection2::TakeOffList(CGLElement* pLoad)
{
    auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pLoad);
    if (it != m_WorkList.end())
        m_WorkList.erase(it);
}

// Only the list changes: the load's parent link and position stay as they were. An empty list
// gives null.
CGLElement* CGLIOSection2::RemoveHeadLoad()
{
    if (m_WorkList.empty())
        return nullptr;
    CGLElement* p = m_WorkList.front();
    m_WorkList.erase(m_WorkList.begin());
    return p;
}

CGLElement* CGLIOSection2::RemoveTailLoad()
{
    if (m_WorkList.empty())
        return nullptr;
    CGLElement* p = m_WorkList.back();
    m_WorkList.pop_back();
    return p;
}

void CGLIOSection2::RotateLoadBy(CGLElement* pLoad, int nHow)
{
    if (nHow == 0)
        return;
    float a = 0.0f;
    if (nHow == 1)
        a = pLoad->GetLocalRotationZ() + 90.0f;
    else if (nHow == 2)
        a = pLoad->GetLocalRotationZ() - 90.0f;
    // 1 and 2 turn by a quarter, so 300 + 90 = 390 becomes 30. A value other than 0, 1 and 2 sets
    // the heading to 0.
    a = std::fmod(a, 360.0f);
    pLoad->SetLocalRotationZ(a);
}

bool CGLIOSection2::IsSectionFull()
{
    // Under a multi-crane a section with several places already counts as full, so it moves on
    // with its first load. The room questions use the real count instead.
    if (IsMultiCrane(m_pParentDevice) && m_nCapacity > 1)
        return true;
    return static_cast<int>(m_WorkList.size()) >= m_nCapacity;
}

int CGLIOSection2::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    // Neither path checks for room or refuses a load, so the giver has to ask GetFreeRoom first.
    return m_nDirection == 0 ? AcceptStoringLoad(pLoad) : AcceptRetrievedLoad(pLoad);
}

int CGLIOSection2::AcceptStoringLoad(CGLElement* pLoad)
{
    // The first load starts the wait; later ones do not lengthen it.
    if (m_bUseAccumulationTimer && !m_AccumulationTimer.IsRunning())
        m_AccumulationTimer.Start();
    if (m_pDocument && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    SendJobRequestFor(pLoad, 1);
    RotateLoadBy(pLoad, m_nInputRotateFrom);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    // StepMoveToPickPoint finds the oldest loads by the end chosen here, so the two must be
    // changed together.
    const bool bPairing = IsPairingCrane(m_pParentDevice);
    if (bPairing)
        m_WorkList.push_back(pLoad);
    else
        m_WorkList.insert(m_WorkList.begin(), pLoad);
    const int nCount = static_cast<int>(m_WorkList.size());
    switch (m_nSectionKind)
    {
    case KIND_PLAIN:
        pLoad->SetLocalPosition(PlainStoringX(pLoad, nCount), 0.0f, 0.0f);
        // Below capacity a plain section stays idle and can go on offering room. A full one calls
        // the parent and waits for it, and the accumulation timer is no longer needed.
        if (nCount >= m_nCapacity)
        {
            RequestTransport();
            Fire(28);
            m_AccumulationTimer.Reset();
        }
        break;
    case KIND_CONVEYOR:
        // Position 0 is the entry end; the conveying state carries the load on from there.
        pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
        Fire(10);
        break;
    case KIND_SLIDE:
        pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
        // 12 sets the slide moving out, and the request goes off at once, so the parent can come
        // while the slide travels.
        Fire(12);
        if (m_nDirection == 0)
            RequestTransport();
        break;
    default:
        pLoad->SetLocalPosition(m_fLength / 2.0f, 0.0f, 0.0f);
        Fire(21);
        break;
    }
    return 1;
}

int CGLIOSection2::AcceptRetrievedLoad(CGLElement* pLoad)
{
    if (m_pDocument && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    RotateLoadBy(pLoad, m_nOutputRotateFrom);
    if (pLoad->m_strBarCode.empty())
        pLoad->m_strBarCode = "UnKnown";
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    // Head insertion makes the tail the oldest load, which the exit run and the delivery take
    // first.
    m_WorkList.insert(m_WorkList.begin(), pLoad);
    const int nCount = static_cast<int>(m_WorkList.size());
    // Slots count from the exit end: length 3 and capacity 2 give a slot of 1 and places at 1 and
    // 2.
    const float fSlot = m_fLength / static_cast<float>(m_nCapacity + 1);
    switch (m_nSectionKind)
    {
    case KIND_PLAIN:
        pLoad->SetLocalPosition(static_cast<float>(nCount) * fSlot, 0.0f, 0.0f);
        if (IsSectionFull())
            Fire(25);
        break;
    case KIND_CONVEYOR:
    {
        float x = static_cast<float>(nCount) * fSlot;
        if (AsTraverser2(m_pParentDevice) != nullptr || IsReserver(m_pParentDevice))
            x = m_fLength / 2.0f;
        else if (m_nCapacity == 1)
        {
            float w = ParentCellLength();
            if (auto* pSystem = CachedCast<CGLLinearTrackSystem>(m_pParentDevice))
                w = pSystem->GetCellLength();
            // With no cell length known, the load's own length takes its place.
            if (!(w > 0.0f))
                w = pLoad->GetLength();
            // The heading decides on which side of the end the load lies. With length 1.3 and a
            // cell of 1.2 the cosine is 1 at a heading of 90, which gives 0.7, and -1 at -90,
            // which gives 1.9.
            x = m_fLength - std::cos((m_fRotationZ - 90.0f) * kPi / 180.0f) * w / 2.0f;
        }
        pLoad->SetLocalPosition(x, 0.0f, 0.0f);
        if (m_nForm == 3 && IsSectionFull())
            Fire(25);
        break;
    }
    case KIND_SLIDE:
        pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
        // Below capacity the section waits for more loads; a full slide is drawn in by 13, as a
        // full lift is lowered by 23 in the case below.
        if (IsSectionFull())
            Fire(13);
        break;
    default:
        pLoad->SetLocalPosition(m_fLength / 2.0f, 0.0f, 0.0f);
        if (IsSectionFull())
            Fire(23);
        break;
    }
    // The retrieval purpose the crane copied from its job chooses the connection. Only work
    // loads keep a purpose; a customer pallet's count of the same slot is its boxes per pallet.
    int nConnection = 1;
    if (auto* pWork = CachedCast<CBASEWork>(pLoad))
    {
        const int nPurpose = pWork->GetPackCount();
        // 2, 8 and 4 select connections 2, 3 and 4; other counts go to the first.
        nConnection = nPurpose == 2 ? 2 : nPurpose == 8 ? 3 : nPurpose == 4 ? 4 : 1;
    }
    SendJobRequestFor(pLoad, nConnection);
    // The expected load has come, so GetFreeRoom may turn the section to input again.
    m_bRetrievalPending = 0;
    return 1;
}

void CGLIOSection2::SendJobRequestFor(CGLElement* pLoad, int nConnection)
{
    static const std::string strEmpty;
    // Priority 0: a load on the section waits its turn behind the jobs queued before it.
    SendJobRequest(ConnectionName(nConnection), this, pLoad, 0, strEmpty, false);
}

// ---- Room queries ----

float CGLIOSection2::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (static_cast<int>(m_WorkList.size()) >= m_nCapacity)
        return 0.0f;
    // From here on the question itself can act: it may start the direction timer or turn an
    // automatic section, which PeekFreeRoom never does.
    if (m_nMode == 2)
    {
        const int d = GetDirectionDemand();
        if (d >= 0 && pFrom != m_pParentDevice)
        {
            if (auto* pCrane = CachedCast<CGLCrane>(m_pParentDevice))
            {
                // With a demand of 0 or more a feeder's question does not turn the section at
                // once; it starts the timer, and TransferStep turns when that runs out.
                if (pCrane->GetCraneMode() == 0 && !m_DirectionTimer.IsRunning())
                    m_DirectionTimer.Start();
            }
            else if (CGLTraverser2* pCar = AsTraverser2(m_pParentDevice))
            {
                // AddRequest stands before the timer test, so the car is asked even while the
                // timer is running.
                if (m_nDirection == 1 && pCar->AddRequest(this, pLoad) &&
                    !m_DirectionTimer.IsRunning())
                    m_DirectionTimer.Start();
            }
        }
        else if (d < 0 && pFrom != m_pParentDevice && pLoad != nullptr)
        {
            // While a retrieval is pending the section must not be turned to input under it.
            if (m_bRetrievalPending)
                return 0.0f;
            // A running timer is only stopped here; the section turns to input at the next such
            // question.
            if (m_DirectionTimer.IsRunning())
                m_DirectionTimer.Reset();
            else
                SetDirection(0);
        }
    }
    // Read after the block above, which may just have changed the direction.
    return m_nDirection == 1 ? GetRoomAsOutput(pFrom, pLoad) : GetRoomAsInput(pFrom, pLoad);
}

float CGLIOSection2::PeekFreeRoom(const CGLElement* pFrom) const
{
    // What the question sets going (the direction timer, a car's request) leaves the answer.
    if (static_cast<int>(m_WorkList.size()) >= m_nCapacity)
        return 0.0f;
    return m_nDirection == 1 ? PeekRoomAsOutput(pFrom) : PeekRoomAsInput(pFrom);
}

float CGLIOSection2::GetRoomAsInput(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // 17 makes a holding slide come in. The state is then no longer idle, so this question still
    // answers 0.
    if (InState(S_HOLD))
        Fire(17);
    // The timeout answers no room once.
    if (InState(S_IDLE) && m_bTimeoutRequested)
    {
        m_bTimeoutRequested = 0;
        return 0.0f;
    }
    return CGLIOSection2::PeekRoomAsInput(pFrom);
}

float CGLIOSection2::GetRoomAsOutput(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // An idle lift asked by its parent goes up first.
    if (m_nSectionKind == KIND_LIFT && InState(S_IDLE) && pFrom != nullptr &&
        pFrom == m_pParentDevice)
    {
        Fire(21);
        return 0.0f;
    }
    return CGLIOSection2::PeekRoomAsOutput(pFrom);
}

float CGLIOSection2::PeekRoomAsInput(const CGLElement* pFrom) const
{
    // A held section asked for input slides in (no room); a pending timeout answers no room.
    if (!InState(S_IDLE) || m_bTimeoutRequested)
        return 0.0f;
    // The parent never finds room on the input side, because it fetches loads there instead of
    // bringing them.
    if ((pFrom != nullptr && pFrom == m_pParentDevice) || (m_Flags[0] & 0x10u) != 0)
        return 0.0f;
    if (m_WorkList.empty())
        return m_fLength;
    // Free from the entry up to the centre of the tail load, not to its edge.
    return m_WorkList.back()->GetLocalX();
}

float CGLIOSection2::PeekRoomAsOutput(const CGLElement* pFrom) const
{
    const bool bParentAsks = pFrom != nullptr && pFrom == m_pParentDevice;
    if (m_nSectionKind == KIND_LIFT)
    {
        // Each kind can be loaded only in certain positions: a lift up and holding, a slide idle
        // or holding, the others idle.
        if (!InState(S_HOLD))
            return 0.0f;
    }
    else if (m_nSectionKind == KIND_SLIDE)
    {
        if (!InState(S_IDLE) && !InState(S_HOLD))
            return 0.0f;
    }
    else if (!InState(S_IDLE))
        return 0.0f;
    // Retrieved loads come from the parent, so other askers get no room.
    if (!bParentAsks)
        return 0.0f;
    if (m_WorkList.empty())
        return m_fLength;
    const CGLElement* pHead = m_WorkList.front();
    // Length 3 with a head load of length 1 at 1 leaves 3 - 1 - 0.5 = 1.5, measured from the far
    // end.
    return m_fLength - pHead->GetLocalX() - pHead->GetLength() / 2.0f;
}

float CGLIOSection2::GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad)
{
    // A section that does not convey passes the question to the element behind it, with itself as
    // the asker.
    if (m_pNextDevice != nullptr && m_nSectionKind != KIND_CONVEYOR)
        return m_pNextDevice->GetFreeRoom(this, pLoad);
    return GetFreeRoom(pFrom, pLoad);
}

// ---- Direction and mode ----

void CGLIOSection2::SetDirection(int n)
{
    if (n == 0)
    {
        m_nDirection = 0;
        m_bInArrow = 1;
        m_bOutArrow = 0;
        // Done before the test for a change, so a storing slide found idle is put to holding even
        // when the direction stays the same.
        if (m_nSectionKind == KIND_SLIDE && InState(S_IDLE))
            MakeCurrent(S_HOLD);
    }
    else
    {
        m_nDirection = 1;
        m_bInArrow = 0;
        m_bOutArrow = 1;
    }
    // The marker holds the direction the state was last built for; without a change the running
    // state is left alone.
    if (m_nDirection == m_nPreviousDirection)
        return;
    m_nPreviousDirection = m_nDirection;
    RestoreStateForDirection();
    UpdateEndPoints();
}

void CGLIOSection2::RestoreStateForDirection()
{
    m_bChanged = 1;
    const bool bLoads = !m_WorkList.empty();
    const bool bInput = m_nDirection == 0;
    // Jumps straight to the state that fits form, direction and loads, and what the machine was
    // doing is dropped. Loads set off in the new direction, while an empty section takes its rest
    // position.
    switch (m_nForm)
    {
    case 5:
        if (bLoads)
        {
            if (bInput)
            {
                MakeCurrent(S_SLIDE_OUT);
                RequestTransport();
            }
            else
                MakeCurrent(S_SLIDE_IN);
        }
        else
        {
            // An empty slide rests out in both directions: holding there, it can take a load from
            // the parent or come in for a feeder.
            m_fStrokePosition = m_fBarLength - m_fLength;
            MakeCurrent(S_HOLD);
        }
        break;
    case 3:
        m_nSectionKind = KIND_CONVEYOR;
        if (bLoads)
            MakeCurrent(bInput ? S_MOVE_TO_PICK_POINT : S_MOVE_TO_EXIT);
        else
        {
            m_fStrokePosition = 0.0f;
            MakeCurrent(S_IDLE);
        }
        break;
    case 4:
        m_nSectionKind = KIND_LIFT;
        if (bLoads)
            MakeCurrent(bInput ? S_LIFT_UP : S_LIFT_DOWN);
        else if (!InState(S_LIFT_DOWN))
        {
            // Reached only when the lift is not on its way down already; one that is descending is
            // left to finish, so it does not jump.
            m_fStrokePosition = m_fLiftDownMin;
            MakeCurrent(S_IDLE);
        }
        break;
    default:
        m_nSectionKind = KIND_PLAIN;
        m_fStrokePosition = 0.0f;
        if (bLoads)
        {
            if (bInput)
            {
                // Skips the waiting and dwell states, which is possible because StepHandToParent
                // tests the parent by itself at each step.
                RequestTransport();
                MakeCurrent(S_HAND_TO_PARENT);
            }
            else
                MakeCurrent(S_DELIVER_TO_NEXT);
        }
        else
            MakeCurrent(S_IDLE);
        break;
    }
}

void CGLIOSection2::SetMode(int n)
{
    // Mode 2 starts towards output, but not with loads on the section: they keep the present
    // direction.
    if (n == 0 || n == 1)
        SetDirection(n);
    else if (n == 2 && m_WorkList.empty())
        SetDirection(1);
    m_nMode = n;
}

bool CGLIOSection2::SetDirectionIfCraneServed(int n)
{
    if (!m_bPower || !IsCrane(m_pParentDevice))
        return false;
    SetDirection(n);
    return true;
}

int CGLIOSection2::GetDirectionDemand()
{
    auto* pCrane = CachedCast<CGLCrane>(m_pParentDevice);
    if (pCrane == nullptr)
        return 0;
    // Kind 2 keeps the demand from going below 0 and kind 1 keeps it below 0: a priority of -5
    // becomes 0 under kind 2, and 3 becomes -1 under kind 1. Without a crane the demand is 0.
    const int a = pCrane->GetJobSelectKind();
    const int p = m_nRequestPriority;
    if (a == 2 && p < 0)
        return 0;
    if (a == 1 && p >= 0)
        return -1;
    return p;
}

void CGLIOSection2::StartDirectionTimer()
{
    // Only an empty automatic section that still points to input needs the wait, and a timer
    // already running is not restarted.
    if (m_nMode == 2 && GetDirectionDemand() < 0 && m_nDirection != 1 && m_WorkList.empty() &&
        !m_DirectionTimer.IsRunning())
        m_DirectionTimer.Start();
}

int CGLIOSection2::CanTakeRetrieval(int* pReady)
{
    if (pReady)
        *pReady = 0;
    if (m_nMode != 2 || GetDirectionDemand() >= 0)
        return 0;
    // 1 is returned on both ways out from here; *pReady is 1 only when no turn by the timer has to
    // be awaited.
    if (!m_WorkList.empty() || m_nDirection == 1)
    {
        if (pReady)
            *pReady = 1;
        return 1;
    }
    StartDirectionTimer();
    return 1;
}

void CGLIOSection2::OnDeviceParametersLoaded()
{
    UpdateKindFromForm();
    // Under these parents the section is neither turned nor are its end points renewed here.
    if (IsTrackSystem(m_pParentDevice) || IsReserver(m_pParentDevice) ||
        dynamic_cast<CGLPlonCrane*>(m_pParentDevice) != nullptr)
        return;
    // The file holds the heading the section had when it was saved, so only a direction the
    // section took since its last change turns it round; a loaded file never flips it.
    if (m_nDirection != m_nPreviousDirection)
        RotateBy(0.0f, 180.0f, 0.0f);
    UpdateEndPoints();
}

// ---- Workers and other askers ----

CGLElement* CGLIOSection2::FindLoadForJob(const std::string& strKey, int* pCount)
{
    if (pCount)
        *pCount = 0;
    if (!InState(S_IDLE) && !InState(S_DELIVER_TO_NEXT) && !InState(S_HOLD))
        return nullptr;
    for (CGLElement* p : m_WorkList)
        if (CGLElement* pFound = p != nullptr ? p->FindLoadForJob(strKey, pCount) : nullptr)
            return pFound;
    // A search that found nothing may have left a number behind.
    if (pCount)
        *pCount = 0;
    return nullptr;
}

CGLElement* CGLIOSection2::PickFromHeldLoad(const std::string& strBarCode,
                                            const std::string& strProduct, int nPackUnit, int n,
                                            int& nTaken)
{
    // Set before the state test, so each way out leaves a defined count.
    nTaken = 0;
    if (!IsHandingOver())
        return nullptr;
    CGLElement* pHeld = FindLocationByBarCode(strBarCode, 0);
    return pHeld != nullptr ? pHeld->SplitOffCarton(strProduct, std::string(), nPackUnit, n, nTaken)
                            : nullptr;
}

int CGLIOSection2::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    if (ppOut)
        *ppOut = nullptr;
    if (!IsHandingOver())
        return 0;
    if (!CGLElement::FindWorkByBarCode(ppOut, strCode))
    {
        if (ppOut)
            *ppOut = nullptr;
        return 0;
    }
    // When the find leaves the list empty, the machine gets the same input as after a last
    // delivery, so it does not stay in the delivery state.
    if (m_WorkList.empty())
        Fire(m_nSectionKind == KIND_SLIDE ? 19 : 26);
    if (CGLTraverser2* pCar = AsTraverser2(m_pParentDevice))
        pCar->CancelRequest(this);
    return 1;
}

CGLElement* CGLIOSection2::FindLocationByBarCode(const std::string& strCode, int nWhich)
{
    // Left out are the states that hand to the parent, convey to the pick point, lower the lift,
    // slide out or wait for the parent.
    if (InState(S_IDLE) || InState(S_DWELL) || InState(S_SLIDE_IN) || InState(S_LIFT_UP) ||
        InState(S_MOVE_TO_EXIT) || InState(S_DELIVER_TO_NEXT) || InState(S_HOLD))
        return CGLElement::FindLocationByBarCode(strCode, nWhich);
    return nullptr;
}

CGLElement* CGLIOSection2::FindWorkByName(const std::string& strName)
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && p->m_strName == strName)
            return p;
    return nullptr;
}

// ---- Geometry for the serving elements ----

CVect3f CGLIOSection2::LocalToReference(float x, float z, float y) const
{
    CTransformFrame frame;
    CVect3f p(x, z, y);
    // The section's own placement turns and shifts the point, so the result is in the frame its
    // position is given in. If the placement cannot be set, the point is shifted without a turn.
    if (frame.SetPlacement(CVect3f(GetLocalX(), m_fPositionZ, m_fPositionY),
                           CVect3f(m_fRotationX, m_fRotationZ, m_fRotationY)))
        frame.LocalToWorld(p);
    else
        p = CVect3f(GetLocalX() + x, m_fPositionZ + z, m_fPositionY + y);
    return p;
}

float CGLIOSection2::GetPickOffset(int nPlace, double dLoadLength)
{
    // 1 at a heading of 90 and -1 at -90, so the offset changes sign when the section is turned
    // round.
    const float c = std::cos((m_fRotationZ - 90.0f) * kPi / 180.0f);
    const float L = m_fLength;
    const auto fLoad = static_cast<float>(dLoadLength);
    if (!IsCrane(m_pParentDevice))
        return m_nSectionKind == KIND_CONVEYOR ? c * (L - fLoad) / 2.0f : 0.0f;
    const float fPlaceX = static_cast<float>(nPlace) * L / static_cast<float>(m_nCapacity + 1);
    if (m_nCapacity == 1)
    {
        // With the built-in values a slide gives 4.0 / 2 - 1.3 / 2 = 1.35, half its full stroke.
        if (m_nSectionKind == KIND_SLIDE)
            return c * (m_fBarLength / 2.0f - L / 2.0f);
        if (m_nSectionKind == KIND_CONVEYOR)
            return c * (fPlaceX - ParentCellLength() / 2.0f);
    }
    // Measured from the middle, so the only place of a plain single-place section gives 0.
    return c * (fPlaceX - L / 2.0f);
}

float CGLIOSection2::GetPickPositionX(int nPlace)
{
    if (!IsCrane(m_pParentDevice) || m_nCapacity != 1)
        return GetLocalX();
    // The partner of the cosine in GetPickOffset: practically 0 at headings of 90 and -90, and -1
    // at 0, where a slide adds its 1.35 to X.
    const float s = std::sin((m_fRotationZ - 90.0f) * kPi / 180.0f);
    const float L = m_fLength;
    if (m_nSectionKind == KIND_SLIDE)
        return GetLocalX() - s * (m_fBarLength / 2.0f - L / 2.0f);
    if (m_nSectionKind == KIND_CONVEYOR)
        return GetLocalX() -
               s * (static_cast<float>(nPlace) * L / 2.0f - ParentCellLength() / 2.0f);
    return GetLocalX();
}

void CGLIOSection2::GetSectionWorldPoint(int nPlace, double* pX, double* pZ, double* pY)
{
    const float L = m_fLength;
    CVect3f p;
    // Place 1 is the head load, another number the deck itself. All three outputs must be given;
    // with no load to describe they become 0.
    if (nPlace == 1)
    {
        if (m_WorkList.empty())
        {
            *pX = *pZ = *pY = 0.0;
            return;
        }
        CGLElement* pLoad = m_WorkList.front();
        // Loads are measured from the end of the section and the frame from its middle, hence the
        // half length: a load at 0.65 of 1.3 lies at 0.
        const float x = m_nSectionKind == KIND_SLIDE ? (m_fBarLength - L) / 2.0f
                                                     : pLoad->GetLocalX() - L / 2.0f;
        p = LocalToReference(x, pLoad->m_fPositionZ, pLoad->m_fPositionY);
    }
    else
        p = LocalToReference(m_nSectionKind == KIND_SLIDE ? (m_fBarLength - L) / 2.0f : 0.0f,
                             m_fHeight, 0.0f);
    *pX = p.x;
    *pZ = p.y;
    *pY = p.z;
}

bool CGLIOSection2::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = 0;
    if (pOutlets)
        *pOutlets = 0;
    return true;
}

bool CGLIOSection2::FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement,
                                  double dDistance, int /*nTag*/, CPathFinderNode*& pNode)
{
    // The node splits the section at dDistance: 0.5 of a length of 1.3 leaves 0.8 on the other
    // side.
    return CPathFinder::MakeElementNode(finder, pElement, dDistance, m_fLength - dDistance, nKind,
                                        pNode);
}

bool CGLIOSection2::CanRouteThrough(CPathFinderNodeList& list)
{
    AddDeviceNode(this, list, 3, m_fLength / 2.0, m_fLength / 2.0);
    return true;
}

namespace
{
void PutPort(float* pX, float* pZ, float* pY, float* pTurn, float x, float z, float fTurn)
{
    if (pX)
        *pX = x;
    if (pZ)
        *pZ = z;
    if (pY)
        *pY = 0.0f;
    if (pTurn)
    {
        // pTurn must have room for four values; only the third carries the turn.
        pTurn[0] = 0.0f;
        pTurn[1] = 0.0f;
        pTurn[2] = fTurn;
        pTurn[3] = 0.0f;
    }
}
} // namespace

int CGLIOSection2::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    // Half the bar for a slide, 2.0 with the built-in one. Storing lets loads out at the positive
    // end and retrieving at the negative one; GetInletGeometry gives the opposite end each time.
    const float x = m_nSectionKind == KIND_SLIDE ? m_fBarLength / 2.0f : m_fLength / 2.0f;
    if (m_nDirection == 0)
        PutPort(pX, pZ, pY, pTurn, x, m_fHeight, 0.0f);
    else
        PutPort(pX, pZ, pY, pTurn, -x, m_fHeight, 180.0f);
    return 1;
}

int CGLIOSection2::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    const float x = m_nSectionKind == KIND_SLIDE ? m_fBarLength / 2.0f : m_fLength / 2.0f;
    if (m_nDirection == 0)
        PutPort(pX, pZ, pY, pTurn, -x, m_fHeight, 180.0f);
    else
        PutPort(pX, pZ, pY, pTurn, x, m_fHeight, 0.0f);
    return 1;
}

// ---- Requests ----

int CGLIOSection2::RequestTransport()
{
    CGLElement* p = m_pParentDevice;
    if (!IsCrane(p) && AsTraverser2(p) == nullptr && !IsReserver(p) && !IsTrackSystem(p))
        return 0;
    // Null asks for the loads on the list, of which the first two are described.
    CMessage* pMessage = BuildTransportRequest(nullptr);
    const int n = SendTransportRequest(pMessage);
    // The request is out, so in form 3 the accumulation timer stops counting until another load is
    // parked.
    m_bAccumulationArmed = 0;
    return n;
}

int CGLIOSection2::SendTransportRequest(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return 0;
    if (m_pParentDevice == nullptr)
    {
        // This method owns the message it is given, so without a parent to pass it to it has to be
        // deleted.
        delete pMessage;
        return 0;
    }
    pMessage->SetFloatParam("ZDisplacement", m_fPositionY);
    // The parent takes the message over and gives no answer of its own: handed over counts as 1.
    m_pParentDevice->ReceiveTransportInstruction(pMessage);
    return 1;
}

float CGLIOSection2::ComputePalletSize(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0.0f;
    CTransformFrame frame;
    if (!frame.SetPlacement(CVect3f(pLoad->GetLocalX(), pLoad->m_fPositionZ, pLoad->m_fPositionY),
                            CVect3f(0.0f, pLoad->m_fRotationZ + m_fRotationZ, 0.0f)))
        return 0.0f;
    // The load's sides are turned by both headings and the sideways part is taken. A load of 1.2
    // by 0.8 at sideways position 0 gives 0.8 at a total heading of 0 and 1.2 at 90.
    CVect3f size(pLoad->m_fLength, pLoad->m_fHeight, pLoad->m_fWidth);
    frame.LocalToWorld(size);
    return static_cast<float>(std::fabs(size.z));
}

void CGLIOSection2::AddLoadRequestFields(CGLElement* pLoad, CMessage& m, int nNumber)
{
    // The message has fields for two loads; further ones are left out.
    if (nNumber > 2)
        return;
    const float L = m_fLength, B = m_fBarLength, H = m_fHeight, S = m_fStrokePosition;
    const float x = pLoad->GetLocalX(), z = pLoad->m_fPositionZ, y = pLoad->m_fPositionY;
    CVect3f p;
    // A first load on a slide is described as if the slide were fully out, because
    // AcceptStoringLoad sends the request before it has moved: bar 4.0 and length 1.3 add 1.35.
    // The second load follows the present stroke and reaches the same 1.35 at 2.7.
    if (nNumber == 1)
        p = m_nSectionKind == KIND_SLIDE ? LocalToReference(x + (B - L) / 2.0f, z + H, y)
                                         : LocalToReference(x - L / 2.0f, z + S + H, y);
    else
        p = m_nSectionKind == KIND_SLIDE ? LocalToReference(x + (L - B) / 2.0f + S, z + H, y)
                                         : LocalToReference(x - L / 2.0f, z + S + H + 0.05f * H, y);
    const bool b2 = nNumber == 2;
    m.SetFloatParam(b2 ? "m_fXDestination2" : "m_fXDestination", static_cast<float>(p.x));
    m.SetFloatParam(b2 ? "m_fYDestination2" : "m_fYDestination", static_cast<float>(p.y));
    m.SetFloatParam(b2 ? "m_fZDestination2" : "m_fZDestination", static_cast<float>(p.z));
    m.SetStringParam(b2 ? "m_strDestinationElementName2" : "m_strDestinationElementName",
                     m_strName);
    m.SetIntParam(b2 ? "m_nMessageType2" : "m_nMessageType", 2);
    m.SetStringParam(b2 ? "m_strPalletName2" : "m_strPalletName", pLoad->m_strName);
    m.SetFloatParam(b2 ? "PalletSize2" : "PalletSize", ComputePalletSize(pLoad));
    m.SetStringParam(b2 ? "m_strWorkDestination2" : "m_strWorkDestination",
                     pLoad->m_strDestination);
    m.SetIntParam(b2 ? "m_nBank2" : "m_nBank", pLoad->m_nBank);
    m.SetIntParam(b2 ? "m_nBay2" : "m_nBay", pLoad->m_nBay);
    m.SetIntParam(b2 ? "m_nLevel2" : "m_nLevel", pLoad->m_nLevel);
    m.SetStringParam(b2 ? "SectionType2" : "SectionType", "IOSection2");
    if (!b2)
    {
        // The first load writes mode 4 and the second overwrites it with 8, so the loads must be
        // added in this order.
        m.SetIntParam("m_nNyuSyukoMode", 4);
        m.SetIntParam("m_nPriority", m_nRequestPriority);
    }
    else
        m.SetIntParam("m_nNyuSyukoMode", 8);
}

CMessage* CGLIOSection2::BuildTransportRequest(CGLElement* pLoad)
{
    auto* pMessage = new CMessage;
    if (pLoad == nullptr)
    {
        int n = 1;
        // n goes up only for a load that is written, so a null entry uses up no number.
        for (CGLElement* p : m_WorkList)
            if (p != nullptr && n <= 2)
                AddLoadRequestFields(p, *pMessage, n++);
        return pMessage;
    }
    CMessage& m = *pMessage;
    m.SetFloatParam("m_fXDestination", GetLocalX());
    // GetHeight and not m_fHeight, so that a lift is asked for at its raised level.
    m.SetFloatParam("m_fYDestination", GetHeight() + m_fPositionZ);
    if (IsCrane(m_pParentDevice))
    {
        m.SetStringParam("SectionType", "IOSection2");
        // At a heading of 90 a conveyor of length 1.3 with a load of 1.1 shifts the target by
        // -0.1, and at -90 by 0.1.
        const float c = std::cos((m_fRotationZ - 90.0f) * kPi / 180.0f);
        float z = m_fPositionY;
        if (m_nSectionKind == KIND_CONVEYOR)
            z -= c * (m_fLength - pLoad->GetLength()) / 2.0f;
        else if (m_nSectionKind == KIND_SLIDE)
            z -= c * (m_fBarLength - m_fLength) / 2.0f;
        m.SetFloatParam("m_fZDestination", z);
    }
    else
        m.SetFloatParam("m_fZDestination", m_fPositionY);
    m.SetStringParam("m_strDestinationElementName", m_strName);
    m.SetIntParam("m_nMessageType", 2);
    m.SetStringParam("m_strPalletName", pLoad->m_strName);
    m.SetFloatParam("PalletSize", ComputePalletSize(pLoad));
    m.SetStringParam("m_strWorkDestination", pLoad->m_strDestination);
    // Taken from the section itself, while AddLoadRequestFields takes these three from the load.
    m.SetIntParam("m_nBank", m_nBank);
    m.SetIntParam("m_nBay", m_nBay);
    m.SetIntParam("m_nLevel", m_nLevel);
    return pMessage;
}

// ---- Run reset and deletion ----

int CGLIOSection2::ResetForRun()
{
    // The element's own reset too: a new run starts with no car's reservation on the section
    // and no undo step left naming the loads deleted below.
    CGLElement::ResetForRun();
    // As in the destructor a copy is walked, since a removal may change the list.
    for (CGLElement* p : CElementList(m_WorkList))
        if (p != nullptr)
        {
            if (p->GetParentDevice() == this)
                p->SetParentLink(nullptr);
            if (m_pDocument)
                m_pDocument->RemoveElement(p, 1);
        }
    // The list must be empty before SetMode, or an automatic section would keep its old direction.
    m_WorkList.clear();
    MakeCurrent(S_IDLE);
    m_fStrokePosition = m_nSectionKind == KIND_SLIDE ? m_fBarLength - m_fLength : 0.0f;
    // A marker that differs from the present direction makes SetMode rebuild state and kind even
    // though the direction itself stays the same.
    m_nPreviousDirection = m_nDirection + 1;
    SetMode(m_nMode);
    // An automatic section that turns to output here finds its new direction equal to the
    // marker above and sees no change: its ends are set from the direction all the same.
    UpdateEndPoints();
    m_fSavedFloat = 0.0f;
    m_DirectionTimer.Reset();
    m_AccumulationTimer.Reset();
    m_bRetrievalPending = 0;
    m_bAccumulationArmed = 0;
    m_bTimeoutRequested = 0;
    return 1;
}

void CGLIOSection2::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    const auto it = std::find(m_WorkList.begin(), m_WorkList.end(), pGone);
    if (it != m_WorkList.end())
    {
        m_WorkList.erase(it);
        // A car's request is withdrawn with each lost load, a reserver's call only with the last
        // one.
        if (CGLTraverser2* pCar = AsTraverser2(m_pParentDevice))
            pCar->CancelRequest(this);
        else if (auto* pReserver = dynamic_cast<CGLReserver*>(m_pParentDevice);
                 pReserver != nullptr && m_WorkList.empty())
            pReserver->CancelCall(this);
    }
    // pGone is still read and changed here, so this has to be called while the object exists.
    if (pGone->GetParentDevice() == this)
        pGone->SetParentLink(nullptr);
    // Cleared before the search for a track system, so the casts below do not touch a parent that
    // is going away.
    if (pGone == m_pParentDevice)
        m_pParentDevice = nullptr;
    // The track system that serves this section keeps its own lists of loads and sections:
    // only the section's parent hears of a deletion, so it is passed on.
    CGLElement* pSystem = nullptr;
    if (auto* pReserver = dynamic_cast<CGLReserver*>(m_pParentDevice))
    {
        // The reserver's own parent is preferred; only if that is no track system is the reserver
        // asked to find one, with 0 first and then 1.
        pSystem = pReserver->GetParentDevice();
        if (!IsTrackSystem(pSystem))
            pSystem = pReserver->FindTrackSystem(0);
        if (pSystem == nullptr)
            pSystem = pReserver->FindTrackSystem(1);
    }
    else if (IsTrackSystem(m_pParentDevice))
        pSystem = m_pParentDevice;
    if (pSystem != nullptr && pSystem != pGone)
        pSystem->OnElementDeleted(pGone);
    CGLElement::OnElementDeleted(pGone);
}

void CGLIOSection2::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects();
}

// ---- Archive ----

void CGLIOSection2::Serialize(CArchive& ar)
{
    // Three parts follow one another: the base, the section record with its own version, and this
    // class's record with another. The order of the calls is the file layout, so a new field goes
    // to the end of its part under a new version.
    CGLElement::Serialize(ar);
    // The in/out section record: the mechanism.
    const int nSectionVer = ar.SerializeVersion(SECTION_RECORD_VERSION, "CGLIOSection2 section");
    if (!ar.IsStoring() && nSectionVer < SECTION_V1)
        throw CArchiveException(CArchiveException::badSchema,
                                "CGLIOSection2: section record version below 1");
    for (float* pf : {&m_fBarDiameter, &m_fBarLength, &m_fStrokePosition, &m_fLiftUpMax,
                      &m_fLiftDownMin, &m_fAnimationSpeed1, &m_fAnimationSpeed2})
        ar.Field(*pf);
    ar.Field<std::int32_t>(m_nSectionKind);
    ar.Field<std::int32_t>(nSectionVer, SECTION_V2_ARROWS, m_bInArrow);
    ar.Field<std::int32_t>(nSectionVer, SECTION_V2_ARROWS, m_bOutArrow);
    ar.Field(nSectionVer, SECTION_V3_GROUP, m_strJobRequestGroup);
    ar.Field<std::int32_t>(nSectionVer, SECTION_V4_DECK_FORM, m_nDeckForm);
    if (nSectionVer >= SECTION_V5_PLACEMENT)
        m_MatrixCalculator.Serialize(ar);
    // This class's own record.
    const int nVer = ar.SerializeVersion(IOSECTION2_VERSION, "CGLIOSection2");
    if (!ar.IsStoring() && nVer < IO_SECTION2_V0)
        throw CArchiveException(CArchiveException::badSchema, "CGLIOSection2: negative version");
    ar.Field<std::int32_t>(nVer, IO_SECTION2_V1, m_nCapacity);
    ar.Field(nVer, IO_SECTION2_V1, m_strDefDestination);
    ar.Field(nVer, IO_SECTION2_V1, m_strEmptyDestination);
    ar.Field(nVer, IO_SECTION2_V1, m_strNextDestination);
    ar.Field<std::int32_t>(nVer, IO_SECTION2_V1, m_nDirection);
    // The current state is a pointer, so its number is stored instead. Starting from the present
    // number means that a record without the field leaves the state alone.
    std::int32_t nState = m_pCurrentState->m_nStateNumber;
    ar.Field(nVer, IO_SECTION2_V1, nState);
    ar.Field<std::int32_t>(nVer, V2_ROTATE, m_nInputRotateFrom);
    ar.Field<std::int32_t>(nVer, V2_ROTATE, m_nOutputRotateFrom);
    ar.Field(nVer, V2_ROTATE, m_fTimeoutTimer);
    if (nVer >= V2_ROTATE)
        m_DirectionTimer.Serialize(ar);
    ar.Field<std::int32_t>(nVer, V3_MODE, m_nMode);
    ar.Field<std::int32_t>(nVer, V4_PREVIOUS, m_nPreviousDirection);
    // The deck form stands in both records; this later one decides when both are present.
    ar.Field<std::int32_t>(nVer, V5_DECK, m_nDeckForm);
    ar.Field(nVer, V6_KEY, m_strDestinationKey);
    ar.Field(nVer, V7_ACCUMULATION, m_fAccumulationTimeout);
    ar.Field<std::int32_t>(nVer, V8_USE_ACCUMULATION, m_bUseAccumulationTimer);
    if (nVer >= V9_ACCUMULATION_TIMER)
        m_AccumulationTimer.Serialize(ar);
    ar.Field<std::int32_t>(nVer, V10_PRIORITY, m_nRequestPriority);
    ar.Field<std::int32_t>(nVer, V11_PENDING, m_bRetrievalPending);
    ar.Field<std::int32_t>(nVer, V12_SORT, m_nSortOrder);
    ar.Field<std::int32_t>(nVer, V13_ARMED, m_bTimeoutRequested);
    ar.Field<std::int32_t>(nVer, V13_ARMED, m_bAccumulationArmed);
    m_nVersion = IOSECTION2_VERSION;
    if (ar.IsStoring())
        return;
    m_pDocument = ar.m_pElementDocument;
    // Stored numbers that select or size things are checked before they are used.
    if (m_nCapacity < 1 || m_nCapacity > 1000)
        throw CArchiveException(CArchiveException::badSchema,
                                "CGLIOSection2: capacity out of range");
    if (m_nMode < 0 || m_nMode > 2 || m_nDirection < 0 || m_nDirection > 1 || m_nSectionKind < 0 ||
        m_nSectionKind > 3)
        throw CArchiveException(CArchiveException::badSchema,
                                "CGLIOSection2: mode, direction or kind out of range");
    if (!std::isfinite(m_fStrokePosition) || !std::isfinite(m_fBarLength) ||
        !std::isfinite(m_fLiftUpMax) || !std::isfinite(m_fLiftDownMin))
        throw CArchiveException(CArchiveException::badSchema,
                                "CGLIOSection2: mechanism value not finite");
    // A state number that names none of the twelve leaves the state as it was.
    if (nState >= 0 && nState < STATE_COUNT)
        MakeCurrent(nState);
    // Only a change of direction sets the arrows, so they follow the stored direction even in a
    // record whose class part is older than its section part.
    m_bInArrow = m_nDirection == 0;
    m_bOutArrow = m_nDirection != 0;
    // The end points follow from the direction just read, so they are renewed last.
    UpdateEndPoints();
}
