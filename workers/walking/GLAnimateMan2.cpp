// The carrying figure with its own motion records: automatic and script mode, turns, reach,
// arm rates, hand-overs, undo links, record, type defaults and drawing.
#include "workers/walking/GLAnimateMan2.h"

#include "control/controllers/ControllerFiles.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/GLHoistCrane.h"
#include "devices/storage/GLKarioki.h"
#include "elements/CachedCast.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "elements/ElementRegistryServices.h"
#include "elements/ElementUndoState.h"
#include "elements/FlowLinks.h"
#include "elements/GL3DSGraphic.h"
#include "elements/TruckModels.h"
#include "elements/TypeDefaults.h"
#include "elements/WorkerFigure.h"
#include "geometry/FigureGeometry.h"
#include "geometry/Vect3f.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"
#include "workers/walking/GLAnimateMan.h"
#include "workers/walking/GLMan.h"
#include "workers/walking/GotoAction.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <system_error>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLAnimateMan2, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    MAN2_V2_TIMES = 2,       // + pickup and deliver times and the four arm rates
    MAN2_V3_MESH = 3,        // + script and mesh names, use-mesh flag and the mesh
    MAN2_V4_DESTINATION = 4, // + destination mode
    MAN2_V5_MOTION = 5,      // + arm angles, flags and the turn under way
    MAN2_V6_MESH_PLACE = 6,  // + mesh scale, position and rotation
    // + the line the script has reached and the pickup pose its line gave: written only while a
    // run has the script open, so a figure at rest is written as version 6 as before
    MAN2_V7_SCRIPT_PLACE = 7,
    MAN2_VERSION = MAN2_V6_MESH_PLACE,
};
const char* const ANIMATE_MAN2_SECTION = "AnimateMan2";
constexpr float kLeastTime = 0.001f;

bool AnimateMan2AxisArrived(float fAt, float fStep, float fVelocity, float fTarget)
{
    return fVelocity >= 0.0f ? fAt + fStep >= fTarget - 0.001f : fAt + fStep <= fTarget + 0.001f;
}

// One joint at a rate: true when it has arrived (and is then set exactly to its target).
bool StepJoint(float& fAngle, float fTarget, float fRate, float fDt)
{
    fAngle += fDt * fRate;
    const bool bArrived = fRate >= 0.0f ? fAngle >= fTarget : fAngle <= fTarget;
    if (bArrived)
        fAngle = fTarget;
    return bArrived;
}

// The undo record of the figure: the element's record and its two links.
class CAnimateMan2UndoState : public CElementUndoState
{
public:
    void Clear() override
    {
        CElementUndoState::Clear();
        m_pDeliveryTarget = m_pSource = nullptr;
    }
    void OnElementDeleted(CGLElement* pElement) override
    {
        CElementUndoState::OnElementDeleted(pElement);
        if (m_pDeliveryTarget == pElement)
            m_pDeliveryTarget = nullptr;
        if (m_pSource == pElement)
            m_pSource = nullptr;
    }
    bool CollectReferences(CElementList& list) const override
    {
        CElementUndoState::CollectReferences(list);
        for (CGLElement* p : {m_pDeliveryTarget, m_pSource})
            if (p != nullptr && std::find(list.begin(), list.end(), p) == list.end())
                list.push_back(p);
        return !list.empty();
    }
    CGLElement* m_pDeliveryTarget = nullptr;
    CGLElement* m_pSource = nullptr;
};
} // namespace

CGLAnimateMan2::CGLAnimateMan2()
{
    CGLAnimateMan2::InitializeElement();
}

CGLAnimateMan2::~CGLAnimateMan2()
{
    delete m_pMesh;
    m_pMesh = nullptr;
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    if (CGLElement* pLoad = m_pHeldObject1)
    {
        m_pHeldObject1 = nullptr;
        pLoad->SetParentLink(nullptr);
        m_pDocument->RemoveElement(pLoad, 0);
    }
    for (CGLElement* p : {m_pPreviousDevice, m_pSource, m_pNextDevice})
        if (p != nullptr)
            DisconnectElements(p, this);
    m_pSource = m_pDeliveryTarget = nullptr;
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLAnimateMan2::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fRoomLength = m_fWidth; // the action time
    m_fCycleTime = 4.0f;
    m_fScale = 1.0f;
    m_fSpeed = 1.1f;
    SetPlacedDevice(1);
    SetColor1(0.5f, 0.9f, 1.0f);
    SetColor2(0.7f, 0.5f, 0.5f);
    SetColor3(0.2f, 0.2f, 0.3f);
    m_pDeliveryTarget = m_pSource = nullptr;
    SetScriptFileName(".\\animate_man1.dat");
    m_Script.clear();
    m_nNextLine = 0;
    m_fPickTime = m_fDeliverTime = 1.0f;
    m_RestPose = {150.0f, -70.0f};
    m_PickupPose = {140.0f, -20.0f};
    m_DeliverPose = {140.0f, -20.0f};
    m_Arms = m_RestPose;
    ComputePickupRates();
    ComputeDeliverRates();
    m_afVelocity = {};
    m_afBoxOffset = {};
    m_afWalkTarget = {};
    m_bBusy = m_bDeliverPending = m_bScriptOpen = m_bReloadScript = m_bGoTo = m_bScriptMode = false;
    m_nState = STATE_IDLE;
    m_strMeshFile = "man.3ds";
    m_afMeshScale = {1.0f, 1.0f, 1.0f};
    m_afMeshPosition = {};
    m_afMeshRotation = {};
    m_bUseMesh = false;
    m_nForm = 0;
    m_nDestinationMode = DESTINATION_NONE;
    m_fTargetHeading = m_fTurnAmount = 0.0f;
    m_bTurnStarted = m_bTurnDown = m_bWalkingPhase = false;
    LoadTypeDefaults(this);
}

void CGLAnimateMan2::SetScriptFileName(const std::string& strName)
{
    m_strScriptFile = strName;
    m_ScriptPath = qpath::ToNativePath(strName);
    m_dLastFileTest = -1.0;
}

void CGLAnimateMan2::ComputePickupRates()
{
    m_PickupRates = {(m_PickupPose.fShoulder - m_RestPose.fShoulder) * 2.0f / m_fPickTime,
                     (m_PickupPose.fElbow - m_RestPose.fElbow) * 2.0f / m_fPickTime};
}

void CGLAnimateMan2::ComputeDeliverRates()
{
    m_DeliverRates = {(m_DeliverPose.fShoulder - m_RestPose.fShoulder) * 2.0f / m_fDeliverTime,
                      (m_DeliverPose.fElbow - m_RestPose.fElbow) * 2.0f / m_fDeliverTime};
}

void CGLAnimateMan2::SetPickTime(float fTime)
{
    m_fPickTime = fTime < kLeastTime || !std::isfinite(fTime) ? kLeastTime : fTime;
    ComputePickupRates();
}

void CGLAnimateMan2::SetDeliverTime(float fTime)
{
    m_fDeliverTime = fTime < kLeastTime || !std::isfinite(fTime) ? kLeastTime : fTime;
    ComputeDeliverRates();
}

// ---- Walking, turning and arms ----

CGLElement* CGLAnimateMan2::Mover()
{
    return m_pParentDevice != nullptr && m_pParentDevice->IsDrivenBy(this) ? m_pParentDevice : this;
}

float CGLAnimateMan2::GetReachDistance() const
{
    switch (m_nForm)
    {
    case 0:
        return m_fScale * 0.4f;
    case 1:
    case 3:
        return m_fScale * 0.6f;
    case 2:
        return m_fScale * 0.2f;
    default:
        return 0.3f;
    }
}

void CGLAnimateMan2::SetWalkTarget(float tx, float ty, float fx, float fy)
{
    const float dx = tx - fx, dy = ty - fy;
    const float fDistance = std::sqrt(dx * dx + dy * dy);
    if (fDistance > 0.0f)
    {
        const float fReach = GetReachDistance();
        tx += fReach * dx / fDistance;
        ty += fReach * dy / fDistance;
    }
    IntoWalkFrame(tx, ty);
    m_afWalkTarget = {tx, ty};
}

// The figure's own place and heading are in that frame: a point it faces goes into it as the
// walk target does, or a riding figure would turn toward the wrong place.
void CGLAnimateMan2::IntoWalkFrame(float& x, float& y)
{
    if (m_pParentDevice == nullptr || m_pParentDevice->IsDrivenBy(this))
        return;
    CVect3f p(x, 0.0, y);
    m_pParentDevice->WorldToLocal(p);
    x = static_cast<float>(p.x);
    y = static_cast<float>(p.z);
}

void CGLAnimateMan2::StartWalk()
{
    const CGLElement* pMover = Mover();
    const float dx = m_afWalkTarget[0] - pMover->GetLocalX();
    const float dy = m_afWalkTarget[1] - pMover->m_fPositionY;
    const float fDistance = std::sqrt(dx * dx + dy * dy);
    if (fDistance > 0.0f)
        m_afVelocity = {m_fSpeed * dx / fDistance, m_fSpeed * dy / fDistance};
}

void CGLAnimateMan2::WalkStep(float fDt)
{
    CGLElement* pMover = Mover();
    const float x = pMover->GetLocalX() + fDt * m_afVelocity[0];
    const float y = pMover->m_fPositionY + fDt * m_afVelocity[1];
    if (pMover == this)
    {
        SetLocalX(x);
        m_fPositionY = y;
    }
    else
        pMover->SetPosition(x, pMover->m_fPositionZ, y);
}

bool CGLAnimateMan2::HasArrived(float fDt) const
{
    const CGLElement* pMover =
        m_pParentDevice != nullptr && m_pParentDevice->IsDrivenBy(const_cast<CGLAnimateMan2*>(this))
            ? m_pParentDevice
            : this;
    return AnimateMan2AxisArrived(pMover->GetLocalX(), fDt * m_afVelocity[0], m_afVelocity[0],
                                  m_afWalkTarget[0]) &&
           AnimateMan2AxisArrived(pMover->m_fPositionY, fDt * m_afVelocity[1], m_afVelocity[1],
                                  m_afWalkTarget[1]);
}

void CGLAnimateMan2::FinishWalk()
{
    CGLElement* pMover = Mover();
    if (pMover == this)
    {
        SetLocalX(m_afWalkTarget[0]);
        m_fPositionY = m_afWalkTarget[1];
    }
    else
        pMover->SetPosition(m_afWalkTarget[0], pMover->m_fPositionZ, m_afWalkTarget[1]);
}

float CGLAnimateMan2::HeadingTo(float px, float py)
{
    const CGLElement* pMover = Mover();
    return CYRotateAction::HeadingToward(-90.0f, 0, pMover->m_fRotationZ, pMover->GetLocalX(),
                                         pMover->m_fPositionY, px, py);
}

void CGLAnimateMan2::FacePoint(float px, float py)
{
    const float fHeading = HeadingTo(px, py);
    CGLElement* pMover = Mover();
    if (pMover == this)
        m_fRotationZ = fHeading;
    else
        pMover->SetRotationZ(fHeading);
}

bool CGLAnimateMan2::TurnStep(float fDt)
{
    const float fRate = m_fSpeed * 60.0f;
    CGLElement* pMover = Mover();
    float h = pMover->m_fRotationZ;
    float t = m_fTargetHeading;
    if (std::fabs(h - t) > 180.0f)
    {
        if (t < 0.0f)
            t += 360.0f;
        if (h < 0.0f)
            h += 360.0f;
    }
    if (!m_bTurnStarted)
    {
        m_bTurnDown = h > t;
        m_fTurnAmount = std::fabs(t - h);
        // The long way round is never taken: a heading on the far side of 0/360 is moved by a
        // full turn, down from above and up from below.
        if (m_fTurnAmount > 180.0f && h > 180.0f)
            h -= 360.0f;
        else if (m_fTurnAmount > 180.0f && !m_bTurnDown)
            h += 360.0f;
        m_bTurnStarted = true;
    }
    const float fStep = fDt * fRate;
    bool bDone = false;
    if (h < t && m_bTurnDown && m_fTurnAmount > 180.0f)
        h += fStep;
    else if (h > t && !m_bTurnDown && m_fTurnAmount > 180.0f)
        h -= fStep;
    // An exact half turn is turned too, not snapped.
    else if (h > t && m_bTurnDown && m_fTurnAmount <= 180.0f)
        h -= fStep;
    else if (h < t && !m_bTurnDown && m_fTurnAmount <= 180.0f)
        h += fStep;
    else
    {
        h = t;
        m_fTurnAmount = 0.0f;
        m_bTurnStarted = m_bTurnDown = false;
        bDone = true;
    }
    if (pMover == this)
        m_fRotationZ = h;
    else
        pMover->SetRotationZ(h);
    return bDone;
}

bool CGLAnimateMan2::StepArms(const SPose& target, const SPose& rates, float fFactor, bool bBack,
                              float fDt)
{
    const float fSign = bBack ? -fFactor : fFactor;
    const bool bShoulder =
        StepJoint(m_Arms.fShoulder, target.fShoulder, fSign * rates.fShoulder, fDt);
    const bool bElbow = StepJoint(m_Arms.fElbow, target.fElbow, fSign * rates.fElbow, fDt);
    return bShoulder && bElbow;
}

// ---- Simulation ----

bool CGLAnimateMan2::ScriptFileExists()
{
    // Looked for once per tick: the clock moves once per tick, not per sub-step.
    const double dNow = m_pDocument != nullptr ? m_pDocument->GetSimulationTime().m_dt : 0.0;
    if (dNow != m_dLastFileTest || m_dLastFileTest < 0.0)
    {
        std::error_code error;
        m_bFileFound =
            !m_ScriptPath.empty() && std::filesystem::is_regular_file(m_ScriptPath, error);
        m_dLastFileTest = dNow < 0.0 ? 0.0 : dNow;
    }
    return m_bFileFound;
}

int CGLAnimateMan2::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_TakenCarry.pLoad != nullptr && m_nState != STATE_IDLE)
        m_TakenCarry = STakenCarry{};
    if (ScriptFileExists())
    {
        m_bScriptMode = true;
        return RunScriptStep(fDt);
    }
    m_bScriptMode = false;
    AutomaticStep(fDt);
    return 1;
}

void CGLAnimateMan2::AutomaticStep(float fDt)
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    // A source deleted (or unlinked) before it handed its load over leaves nothing to fetch:
    // the figure lowers its arms and is free for the next source's question, instead of waiting
    // for good at the one that is gone.
    if (m_pSource == nullptr && m_pHeldObject1 == nullptr &&
        (m_nState == STATE_WALKING_TO_SOURCE || m_nState == STATE_REACHING ||
         m_nState == STATE_READY_TO_TAKE))
    {
        EndWalkAndTurn();
        m_nState = STATE_LOWERING;
        return;
    }
    switch (m_nState)
    {
    case STATE_WALKING_TO_SOURCE:
        if (!m_bWalkingPhase)
        {
            if (m_pSource != nullptr && !m_bTurnStarted)
            {
                m_pSource->GetLabelPosition2(&x, &z, &y);
                IntoWalkFrame(x, y);
                m_fTargetHeading = HeadingTo(x, y);
            }
            if (TurnStep(fDt))
                m_bWalkingPhase = true;
            return;
        }
        if (!m_bTurnStarted)
        {
            // Still walking: a step, then the turn toward the source starts on arrival.
            WalkStep(fDt);
            if (!HasArrived(fDt))
                return;
            FinishWalk();
            if (m_pSource != nullptr)
            {
                m_pSource->GetLabelPosition2(&x, &z, &y);
                IntoWalkFrame(x, y);
                m_fTargetHeading = HeadingTo(x, y);
            }
        }
        // The walking phase ends with the turn at the source, not on arrival: ended there, a turn
        // that takes more than one step would begin the phase again and walk the figure off.
        if (TurnStep(fDt))
        {
            m_bWalkingPhase = false;
            m_nState = STATE_REACHING;
        }
        return;
    case STATE_REACHING:
        if (StepArms(m_PickupPose, m_PickupRates, 1.0f, false, fDt))
            m_nState = STATE_READY_TO_TAKE;
        return;
    case STATE_LIFTING:
        if (StepArms(m_RestPose, m_PickupRates, 1.0f, true, fDt))
            m_nState = STATE_CHOOSING_TARGET;
        return;
    case STATE_CHOOSING_TARGET:
        // A load taken with nowhere to go waits here until a next link is made.
        if (m_pHeldObject1 != nullptr && !m_bDeliverPending && m_pNextDevice != nullptr)
            m_bDeliverPending = true;
        if (m_pHeldObject1 == nullptr || !m_bDeliverPending)
            return;
        if (m_pDeliveryTarget == nullptr && m_pNextDevice == nullptr)
            return; // nowhere to go: wait for a link
        // The stand point is taken again every step of the turn: a target that moves (a crane
        // told where the figure comes from) is walked to where it then is.
        ChooseDeliveryTarget();
        if (!m_bTurnStarted)
            m_fTargetHeading = HeadingTo(m_afWalkTarget[0], m_afWalkTarget[1]);
        if (TurnStep(fDt))
        {
            StartWalk();
            m_nState = STATE_WALKING_TO_TARGET;
            m_bDeliverPending = false;
        }
        return;
    case STATE_WALKING_TO_TARGET:
        if (m_pDeliveryTarget == nullptr && m_pNextDevice == nullptr)
        {
            ChooseTargetAgain(); // the element it carried to is gone
            return;
        }
        if (!m_bTurnStarted)
        {
            WalkStep(fDt);
            if (!HasArrived(fDt))
                return;
            FinishWalk();
            if (CGLElement* pTarget = m_pDeliveryTarget ? m_pDeliveryTarget : m_pNextDevice)
            {
                pTarget->GetEndPointA(&x, &z, &y);
                IntoWalkFrame(x, y);
                m_fTargetHeading = HeadingTo(x, y);
            }
        }
        if (TurnStep(fDt))
            m_nState = STATE_REACHING_TO_PUT;
        return;
    case STATE_REACHING_TO_PUT:
        if (m_pDeliveryTarget == nullptr && m_pNextDevice == nullptr)
        {
            ChooseTargetAgain();
            return;
        }
        if (StepArms(m_DeliverPose, m_DeliverRates, 1.0f, false, fDt))
            m_nState = STATE_HANDING_OVER;
        return;
    case STATE_HANDING_OVER:
        if (m_pDeliveryTarget != nullptr)
            HandOver(m_pDeliveryTarget, true);
        else if (m_pNextDevice != nullptr)
            HandOver(m_pNextDevice, false);
        else
            ChooseTargetAgain();
        return;
    case STATE_LOWERING:
        if (StepArms(m_RestPose, m_DeliverRates, 1.0f, true, fDt))
            m_nState = STATE_IDLE;
        return;
    default:
        return;
    }
}

void CGLAnimateMan2::ChooseDeliveryTarget()
{
    CGLElement* pTarget = m_pDeliveryTarget != nullptr ? m_pDeliveryTarget : m_pNextDevice;
    if (pTarget == nullptr)
        return;
    if (auto* pCrane = CachedCast<CGLHoistCrane>(pTarget))
        pCrane->SetInputPointFrom(this);
    SetDeliveryWalkTarget(pTarget);
}

void CGLAnimateMan2::SetDeliveryWalkTarget(CGLElement* pTarget)
{
    float sx = 0.0f, sz = 0.0f, sy = 0.0f, fx = 0.0f, fz = 0.0f, fy = 0.0f;
    if (auto* pStation = CachedCast<CGLKarioki>(pTarget))
    {
        pStation->GetPlacePointForLoad(&fx, &fz, &fy, m_pHeldObject1);
        pStation->GetInputPointForLoad(&sx, &sz, &sy, m_pHeldObject1);
    }
    else
    {
        pTarget->GetEndPointA(&fx, &fz, &fy);
        pTarget->GetEndPosition(pTarget->IsInputOf(this), &sx, &sz, &sy);
    }
    SetWalkTarget(sx, sy, fx, fy);
}

void CGLAnimateMan2::HandOver(CGLElement* pTarget, bool bClearLink)
{
    CGLElement* pLoad = m_pHeldObject1;
    if (pLoad == nullptr)
        return;
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    if (!(pLoad->GetLength() < pTarget->GetFreeRoom(this, pLoad)) || pTarget->AddBox(pLoad) == 0)
        return; // asked again next step
    m_pHeldObject1 = nullptr;
    if (bClearLink)
        m_pDeliveryTarget = nullptr;
    m_nState = STATE_LOWERING;
}

float CGLAnimateMan2::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    if (m_nState != STATE_IDLE || IsPowerOff() || pFrom == nullptr)
        return CGLAnimateMan2::PeekFreeRoom(pFrom);
    // The first question of a source sends the idle figure to it.
    m_nState = STATE_WALKING_TO_SOURCE;
    if (auto* pCrane = CachedCast<CGLHoistCrane>(pFrom))
        pCrane->SetOutputPointFrom(this);
    m_pSource = pFrom;
    SetSourceWalkTarget(pFrom);
    StartWalk();
    return 0.0f;
}

void CGLAnimateMan2::SetSourceWalkTarget(CGLElement* pSource)
{
    float sx = 0.0f, sz = 0.0f, sy = 0.0f, fx = 0.0f, fz = 0.0f, fy = 0.0f;
    pSource->GetEndFacing(this, &sx, &sz, &sy);
    pSource->GetLabelPosition2(&fx, &fz, &fy);
    SetWalkTarget(sx, sy, fx, fy);
}

void CGLAnimateMan2::SetScriptWalkTarget()
{
    float fx = 0.0f, fz = 0.0f, fy = 0.0f, sx = 0.0f, sz = 0.0f, sy = 0.0f;
    m_pNextDevice->GetEndPointA(&fx, &fz, &fy);
    m_pNextDevice->GetBoxMin(&sx, &sz, &sy);
    SetWalkTarget(sx, sy, fx, fy);
}

void CGLAnimateMan2::AfterLoad()
{
    CGLElement::AfterLoad();
    // The record keeps the walk's velocity but not the point it leads to: a figure read while it
    // walks takes that point again from the elements it walks to, as it did when it set off
    // (the crane it walks to is not told again where it comes from: that stays in the crane's
    // own record), or it would stop at once at the floor's origin and jump there.
    if (m_nState == STATE_WALKING_TO_SOURCE && m_pSource != nullptr)
        SetSourceWalkTarget(m_pSource);
    else if (m_nState == STATE_WALKING_TO_TARGET && m_bScriptMode)
    {
        if (m_pNextDevice != nullptr)
            SetScriptWalkTarget();
    }
    else if (m_nState == STATE_WALKING_TO_TARGET)
    {
        CGLElement* pTarget = m_pDeliveryTarget != nullptr ? m_pDeliveryTarget : m_pNextDevice;
        if (pTarget != nullptr)
            SetDeliveryWalkTarget(pTarget);
    }
}

float CGLAnimateMan2::PeekFreeRoom(const CGLElement* pFrom) const
{
    // An idle figure asked sets off to the source and has no room yet.
    if (m_pHeldObject1 == nullptr && m_nState == STATE_READY_TO_TAKE && m_bPower != 0 &&
        pFrom != nullptr && pFrom == m_pSource)
        return m_fLength;
    return 0.0f;
}

int CGLAnimateMan2::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject1 != nullptr || m_nState != STATE_READY_TO_TAKE)
        return 0;
    if (CGLConveyer::s_bTraceTexts && m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    m_pHeldObject1 = pLoad;
    m_nState = STATE_LIFTING;
    std::string strKey;
    switch (m_nDestinationMode)
    {
    case DESTINATION_BY_DESTINATION:
        strKey = pLoad->GetDestination();
        break;
    case DESTINATION_BY_BARCODE:
        strKey = pLoad->GetBarCode();
        break;
    case DESTINATION_BY_SORTING_CODE:
        strKey = pLoad->GetShiwakeCode();
        break;
    default:
        break;
    }
    CGLElement* pTarget =
        strKey.empty() || m_pDocument == nullptr ? nullptr : m_pDocument->FindElementByName(strKey);
    if (pTarget != nullptr && pTarget != this)
    {
        ConnectElementsSimple(this, pTarget, 0, 0);
        // Held as the delivery target link too: nothing else sets that link, and the walk and
        // hand-over go to it before the next link; the hand-over clears it again.
        m_pDeliveryTarget = pTarget;
        m_bDeliverPending = true;
    }
    else
        m_bDeliverPending = m_pNextDevice != nullptr;
    return 1;
}

// ---- Script mode ----

bool CGLAnimateMan2::OpenScript()
{
    if (m_bScriptOpen && !m_bReloadScript)
        return true;
    std::vector<std::string> lines;
    const EControllerFile result = CGLAnimateMan::ReadScriptFile(m_strScriptFile, lines);
    if (result == EControllerFile::NOT_OPENED)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextNotSpecifiedOnly(), 1, 5, this);
        return false;
    }
    if (result == EControllerFile::READ_ERROR)
    {
        // The script is closed and opened again next step; the lines already played stay
        // played.
        TraceFileReadError(this, m_strScriptFile);
        m_Script.clear();
        return false;
    }
    m_Script.clear();
    m_Script.reserve(lines.size());
    std::vector<CGLAnimateMan::SScriptLine> parsed;
    for (const std::string& strLine : lines)
        CGLAnimateMan::AppendScriptLines(strLine, parsed);
    for (CGLAnimateMan::SScriptLine& line : parsed)
        m_Script.emplace_back(std::move(line.strCommand), std::move(line.strArgument));
    m_bScriptOpen = true;
    // A figure read in the middle of a run goes on in the motion it was saved in.
    if (!std::exchange(m_bReloadScript, false))
        m_nState = STATE_IDLE;
    return true;
}

bool CGLAnimateMan2::RunNextLine()
{
    if (!OpenScript() || m_nNextLine >= m_Script.size())
        return false; // the script runs once per run
    const auto& [strCommand, strArgument] = m_Script[m_nNextLine++];
    const bool bGoTo = strCommand == "GOTO";
    const bool bPickup = strCommand == "PICKUP";
    const bool bDeliver = strCommand == "DELIVER";
    const bool bPowerOn = strCommand == "POWER_ON";
    const bool bPowerOff = strCommand == "POWER_OFF";
    if (!bGoTo && !bPickup && !bDeliver && !bPowerOn && !bPowerOff)
        return false;
    CGLElement* pElement = strArgument.empty() || m_pDocument == nullptr
                               ? nullptr
                               : m_pDocument->FindElementByName(strArgument);
    if (pElement == this)
        pElement = nullptr;
    if (bPickup)
    {
        if (pElement != nullptr)
            ConnectElementsSimple(pElement, this, 0, 0);
        const CGLAnimateMan::SPose pose = CGLAnimateMan::PickupPoseFor(strArgument);
        m_PickupPose = {pose.fShoulder, pose.fElbow};
        m_bBusy = true;
        return true;
    }
    if (pElement == nullptr)
        return true;
    if (bGoTo || bDeliver)
    {
        ConnectElementsSimple(this, pElement, 0, 0);
        (bGoTo ? m_bGoTo : m_bDeliverPending) = true;
        m_bBusy = true;
        return true;
    }
    pElement->SetPower(bPowerOn ? 1 : 0);
    m_bBusy = false;
    return true;
}

int CGLAnimateMan2::RunScriptStep(float fDt)
{
    if (!m_bBusy && !RunNextLine())
        return 0;
    float x = 0.0f, z = 0.0f, y = 0.0f;
    if (m_nState == STATE_WALKING_TO_SOURCE)
    {
        WalkStep(fDt);
        if (HasArrived(fDt))
        {
            FinishWalk();
            m_nState = STATE_REACHING;
            if (m_pPreviousDevice != nullptr)
            {
                m_pPreviousDevice->GetLabelPosition2(&x, &z, &y);
                IntoWalkFrame(x, y);
                FacePoint(x, y);
            }
        }
    }
    if (m_nState == STATE_REACHING && StepArms(m_PickupPose, m_PickupRates, 2.0f, false, fDt))
        m_nState = STATE_READY_TO_TAKE;
    if (m_nState == STATE_LIFTING && StepArms(m_RestPose, m_PickupRates, 2.0f, true, fDt))
    {
        m_nState = STATE_IDLE;
        if (m_pPreviousDevice != nullptr)
            DisconnectElements(m_pPreviousDevice, this);
        m_bBusy = false;
    }
    const bool bStartGoTo = m_bGoTo;
    const bool bStartDeliver = m_pHeldObject1 != nullptr && m_bDeliverPending;
    if ((bStartGoTo || bStartDeliver) && m_pNextDevice != nullptr && m_nState == STATE_IDLE)
    {
        if (!bStartGoTo)
            if (auto* pCrane = CachedCast<CGLHoistCrane>(m_pNextDevice))
                pCrane->SetInputPointFrom(this);
        SetScriptWalkTarget();
        FacePoint(m_afWalkTarget[0], m_afWalkTarget[1]);
        StartWalk();
        m_nState = STATE_WALKING_TO_TARGET;
        m_bDeliverPending = false;
    }
    if (m_nState == STATE_WALKING_TO_TARGET)
    {
        WalkStep(fDt);
        if (HasArrived(fDt))
        {
            FinishWalk();
            m_nState = STATE_REACHING_TO_PUT;
            if (m_bGoTo)
            {
                m_nState = STATE_IDLE;
                m_bBusy = m_bGoTo = false;
            }
            else if (m_pNextDevice != nullptr)
            {
                m_pNextDevice->GetEndPointA(&x, &z, &y);
                IntoWalkFrame(x, y);
                FacePoint(x, y);
            }
        }
    }
    if (m_nState == STATE_REACHING_TO_PUT &&
        StepArms(m_DeliverPose, m_DeliverRates, 1.0f, false, fDt))
        m_nState = STATE_HANDING_OVER;
    if (m_nState == STATE_HANDING_OVER && m_pNextDevice != nullptr && m_pHeldObject1 != nullptr)
        HandOver(m_pNextDevice, false);
    if (m_nState == STATE_LOWERING && StepArms(m_RestPose, m_DeliverRates, 1.0f, true, fDt))
    {
        m_nState = STATE_IDLE;
        m_bBusy = false;
    }
    return 1;
}

void CGLAnimateMan2::CloseScript()
{
    m_bBusy = m_bScriptOpen = m_bReloadScript = m_bDeliverPending = false;
    m_Script.clear();
    m_nNextLine = 0;
}

void CGLAnimateMan2::ReleaseSource()
{
    if (m_bScriptMode && m_pPreviousDevice != nullptr)
        DisconnectElements(m_pPreviousDevice, this);
    else if (m_pPreviousDevice != nullptr)
        // The source keeps its link to the figure, which no longer names it: the document tells
        // the source of every deletion, or it would go on offering its loads to a deleted figure.
        m_pPreviousDevice->HearOfDeletionsAsConnected();
    m_pPreviousDevice = nullptr;
}

void CGLAnimateMan2::ResetMotion()
{
    m_nState = STATE_IDLE;
    CloseScript();
    ReleaseSource();
    if (m_bScriptMode && m_pNextDevice != nullptr)
        DisconnectElements(this, m_pNextDevice);
}

int CGLAnimateMan2::ResetForRun()
{
    CGLElement::ResetForRun();
    ResetMotion();
    m_pHeldObject1 = nullptr; // the load itself stays
    m_bBusy = m_bGoTo = m_bScriptMode = false;
    m_fTargetHeading = m_fTurnAmount = 0.0f;
    // The walking phase goes with the turn fields: a run must not start its first walk halfway.
    m_bTurnStarted = m_bTurnDown = m_bWalkingPhase = false;
    m_dLastFileTest = -1.0;
    m_TakenCarry = STakenCarry{};
    return 1;
}

int CGLAnimateMan2::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    const int bDone = CGLElement::InsertChildAt(pChild, nKind, nIndex);
    if (bDone && pChild != nullptr && pChild == m_pHeldObject1 && !m_bScriptMode &&
        (m_nState == STATE_WALKING_TO_SOURCE || m_nState == STATE_REACHING ||
         m_nState == STATE_READY_TO_TAKE))
    {
        // Between the deletion and the undo a source sent the figure for its load: with the load
        // given back in its hands it could take none there and would stand at the source for
        // good. It lets the source go (which asks again once the figure is free) and carries
        // the load in its hands on.
        EndWalkAndTurn();
        m_pSource = nullptr;
        m_nState = STATE_IDLE;
    }
    // Its deletion left the figure idle: so left, it would stand with the load for good.
    if (bDone && pChild != nullptr && pChild == m_pHeldObject1 && m_nState == STATE_IDLE)
    {
        if (pChild == m_TakenCarry.pLoad)
        {
            m_nState = m_TakenCarry.nState;
            m_fTargetHeading = m_TakenCarry.fTargetHeading;
            m_fTurnAmount = m_TakenCarry.fTurnAmount;
            m_bTurnStarted = m_TakenCarry.bTurnStarted;
            m_bTurnDown = m_TakenCarry.bTurnDown;
            m_bWalkingPhase = m_TakenCarry.bWalkingPhase;
        }
        else
            m_nState = STATE_LIFTING;
        m_TakenCarry = STakenCarry{};
    }
    return bDone;
}

void CGLAnimateMan2::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pHeldObject1)
    {
        m_TakenCarry = {pGone,          m_nState,    m_fTargetHeading, m_fTurnAmount,
                        m_bTurnStarted, m_bTurnDown, m_bWalkingPhase};
        m_pHeldObject1 = nullptr;
        m_nState = STATE_IDLE;
        // The turn toward the load's target ends with the carry: left under way, the next walk
        // to a source would first finish it, turning away toward where the load was going.
        EndWalkAndTurn();
    }
    // The delivery target deleted on the way: the load goes on to the next link (a lost next
    // link, as a lost source, is met in the step).
    if (pGone != nullptr && pGone == m_pDeliveryTarget && m_pHeldObject1 != nullptr)
        ChooseTargetAgain();
    if (pGone != nullptr && pGone == m_pDeliveryTarget)
        m_pDeliveryTarget = nullptr;
    if (pGone != nullptr && pGone == m_pSource)
        m_pSource = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

void CGLAnimateMan2::ChooseTargetAgain()
{
    if (m_bScriptMode ||
        (m_nState != STATE_CHOOSING_TARGET && m_nState != STATE_WALKING_TO_TARGET &&
         m_nState != STATE_REACHING_TO_PUT && m_nState != STATE_HANDING_OVER))
        return;
    // The figure draws the load back and chooses again: on to the next link from that link's own
    // place, or held until one is made, not handed over from where the deleted element stood.
    EndWalkAndTurn();
    m_bDeliverPending = false;
    m_nState = STATE_LIFTING;
}

void CGLAnimateMan2::EndWalkAndTurn()
{
    m_fTargetHeading = m_fTurnAmount = 0.0f;
    m_bTurnStarted = m_bTurnDown = m_bWalkingPhase = false;
}

bool CGLAnimateMan2::ClearPreviousLinksTo(CGLElement* pElement)
{
    if (pElement != nullptr && pElement == m_pSource)
        m_pSource = nullptr;
    return CGLElement::ClearPreviousLinksTo(pElement);
}

void CGLAnimateMan2::ClearNextLinkTo(CGLElement* pElement)
{
    if (pElement != nullptr && pElement == m_pDeliveryTarget)
        m_pDeliveryTarget = nullptr;
    CGLElement::ClearNextLinkTo(pElement);
}

// ---- Points ----

void CGLAnimateMan2::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    CVect3f p(0.0, 0.0, 0.0);
    LocalToWorld(p);
    if (pX)
        *pX = static_cast<float>(p.x);
    if (pZ)
        *pZ = static_cast<float>(p.y);
    if (pY)
        *pY = static_cast<float>(p.z);
}

void CGLAnimateMan2::GetBoxMin(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

void CGLAnimateMan2::GetBoxMax(float* pX, float* pZ, float* pY)
{
    GetLabelPosition(pX, pZ, pY);
}

void CGLAnimateMan2::GetDefaultCameraPose(float* pX, float* pZ, float* pY, float* pRotX,
                                          float* pRotZ, float* pRotY)
{
    static constexpr float kEyes[4][3] = {
        {0.0f, 1.885f, 0.0f}, {-0.27f, 1.785f, 0.0f}, {-1.2f, 1.63f, 0.13f}, {-0.8f, 1.64f, 0.0f}};
    const float* pEye = m_nForm >= 0 && m_nForm < 4 ? kEyes[m_nForm] : kEyes[0];
    if (pX)
        *pX = pEye[0];
    if (pZ)
        *pZ = pEye[1];
    if (pY)
        *pY = pEye[2];
    for (float* p : {pRotX, pRotZ, pRotY})
        if (p)
            *p = 0.0f;
}

void CGLAnimateMan2::GetLoadAnchorOffset(float* pX, float* pHeight, float* pY)
{
    double dSide = 0.0, dHeight = 0.0, dForward = 0.0;
    const bool bOwnShape = (m_bUseMesh && m_pMesh != nullptr) || !m_ChildList.empty();
    const float fScale = m_fScale;
    const float fLength = m_pHeldObject1 != nullptr ? m_pHeldObject1->GetLength() : 0.0f;
    if (bOwnShape)
    {
        // The mesh and the children hold the load at the box offsets in the figure's own frame,
        // as Draw puts it: BoxXPosn along its x, BoxZPosn along its z and no half length. The
        // turn below counts x as the side and z as minus forward, so that a hoist crane reaches
        // the load there, not at the offsets swapped about the heading.
        dSide = m_afBoxOffset[0];
        dHeight = m_afBoxOffset[1];
        dForward = -m_afBoxOffset[2];
    }
    else
    {
        // The figures' hand and load functions add the reach to their third value, the side
        // axis here, which the turn by the heading plus 90 degrees carries out of the front.
        switch (m_nForm)
        {
        case 1:
            GetForm1HoldPosition(&dForward, &dHeight, &dSide, 0.0f, 0.0f, 0.0f);
            break;
        case 2:
            GetForm2HoldPosition(&dForward, &dHeight, &dSide, 0.0f, 0.0f, 0.0f);
            break;
        case 3:
            GetAnimatedTruckHoldPosition(&dForward, &dHeight, &dSide);
            if (fScale != 0.0f)
            {
                dSide += fLength * 0.25 / fScale;
                dSide -= fLength * 0.5 / fScale;
            }
            break;
        default:
            GetWorkerHandPosition(&dForward, &dHeight, &dSide, 140.0f, -20.0f);
            break;
        }
        dSide *= fScale;
        dHeight *= fScale;
        dForward *= fScale;
        if (m_nForm == 0)
        {
            dSide += m_afBoxOffset[0];
            dHeight += m_afBoxOffset[1];
            dForward -= m_afBoxOffset[2];
        }
    }
    if (!bOwnShape)
        dSide += fLength * 0.5;
    const double t = (m_fRotationZ + 90.0) * std::numbers::pi / 180.0;
    double ox = std::sin(t) * dSide + std::cos(t) * dForward;
    double oy = -std::sin(t) * dForward + std::cos(t) * dSide;
    if (m_pParentDevice != nullptr)
    {
        // The heading is the figure's own inside its parent: the parent's frame turns the
        // offset on to the floor.
        CVect3f a(0.0, 0.0, 0.0), b(ox, 0.0, oy);
        m_pParentDevice->LocalToWorld(a);
        m_pParentDevice->LocalToWorld(b);
        ox = b.x - a.x;
        oy = b.z - a.z;
    }
    if (pX)
        *pX = static_cast<float>(ox);
    if (pHeight)
        *pHeight = static_cast<float>(dHeight);
    if (pY)
        *pY = static_cast<float>(oy);
}

// ---- Undo and copies ----

CElementUndoState* CGLAnimateMan2::CreateUndoState()
{
    auto* p = new CAnimateMan2UndoState;
    p->Clear();
    return p;
}

void CGLAnimateMan2::SaveUndoState(CElementUndoState& state)
{
    CGLElement::SaveUndoState(state);
    if (auto* p = dynamic_cast<CAnimateMan2UndoState*>(&state))
    {
        p->m_pDeliveryTarget = m_pDeliveryTarget;
        p->m_pSource = m_pSource;
    }
}

void CGLAnimateMan2::RestoreUndoState(CElementUndoState& state)
{
    // The record takes the present state in exchange, so that the same record undoes and redoes.
    CAnimateMan2UndoState now;
    now.Clear();
    SaveUndoState(now);
    ApplyUndoState(state);
    state.CopyFrom(now);
    if (auto* p = dynamic_cast<CAnimateMan2UndoState*>(&state))
    {
        p->m_pDeliveryTarget = now.m_pDeliveryTarget;
        p->m_pSource = now.m_pSource;
    }
}

void CGLAnimateMan2::ApplyUndoState(const CElementUndoState& state)
{
    CGLElement::ApplyUndoState(state);
    if (const auto* p = dynamic_cast<const CAnimateMan2UndoState*>(&state))
    {
        m_pDeliveryTarget = p->m_pDeliveryTarget;
        m_pSource = p->m_pSource;
    }
}

void CGLAnimateMan2::UpdateChildList(const CElementList& elements)
{
    CGLElement::UpdateChildList(elements);
    if (m_pUndoSubstitute == nullptr)
        return;
    m_pUndoSubstitute->KeepCopied(0, CElementList{m_pDeliveryTarget}, elements);
    m_pUndoSubstitute->KeepCopied(1, CElementList{m_pSource}, elements);
}

// ---- Archive, properties and type defaults ----

void CGLAnimateMan2::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(m_bScriptOpen ? MAN2_V7_SCRIPT_PLACE : MAN2_VERSION,
                                         MAN2_V7_SCRIPT_PLACE, "CGLAnimateMan2");
    ar.Field<std::int32_t>(m_nForm);
    ar.Field<std::int32_t>(m_nState);
    ar.Field(m_fScale);
    for (float& f : m_afBoxOffset)
        ar.Field(f);
    for (float& f : m_afVelocity)
        ar.Field(f);
    ar.Field<std::int32_t>(m_nState);
    // Written as part of a copy: only the links inside the copied set.
    CElementChildList* pCopy = ar.IsStoring() ? GetActiveChildList(*this) : nullptr;
    for (std::size_t k : {0u, 1u})
    {
        CGLElement*& pLink = k == 0 ? m_pDeliveryTarget : m_pSource;
        if (ar.IsStoring())
        {
            CGLElement* pWritten = pLink;
            if (pCopy != nullptr)
            {
                const CElementList& kept = pCopy->ClassList(k);
                pWritten = kept.empty() ? nullptr : kept.front();
            }
            ar.WriteObject(pWritten);
        }
        else
            pLink = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
    }
    if (nVer >= MAN2_V2_TIMES)
    {
        ar.Field(m_fPickTime);
        ar.Field(m_fDeliverTime);
        ar.Field(m_PickupRates.fShoulder);
        ar.Field(m_PickupRates.fElbow);
        ar.Field(m_DeliverRates.fShoulder);
        ar.Field(m_DeliverRates.fElbow);
        if (ar.IsLoading())
        {
            // A damaged time would divide the next rates by zero.
            if (!(m_fPickTime >= kLeastTime))
                m_fPickTime = kLeastTime;
            if (!(m_fDeliverTime >= kLeastTime))
                m_fDeliverTime = kLeastTime;
        }
    }
    if (nVer >= MAN2_V3_MESH)
    {
        std::string strScript = m_strScriptFile;
        ar.Field(strScript);
        if (ar.IsLoading())
            SetScriptFileName(strScript);
        ar.Field(m_strMeshFile);
        ar.Field<std::int32_t>(m_bUseMesh);
        if (ar.IsStoring())
            ar.WriteObject(m_pMesh);
        else
        {
            delete m_pMesh;
            m_pMesh = nullptr;
            m_pMesh = static_cast<CGL3DSGraphic*>(ReadOwnedObject(ar, "CGL3DSGraphic"));
            if (m_pMesh != nullptr)
                m_pMesh->m_pParentDevice = this;
        }
    }
    if (nVer >= MAN2_V4_DESTINATION)
        ar.Field<std::int32_t>(m_nDestinationMode);
    if (nVer >= MAN2_V5_MOTION)
    {
        ar.Field(m_Arms.fShoulder);
        ar.Field(m_Arms.fElbow);
        ar.Field<std::int32_t>(m_bBusy);
        ar.Field<std::int32_t>(m_bDeliverPending);
        ar.Field<std::int32_t>(m_bGoTo);
        ar.Field<std::int32_t>(m_bScriptMode);
        ar.Field(m_fTargetHeading);
        ar.Field(m_fTurnAmount);
        ar.Field<std::int32_t>(m_bTurnStarted);
        ar.Field<std::int32_t>(m_bTurnDown);
        ar.Field<std::int32_t>(m_bWalkingPhase);
    }
    if (nVer >= MAN2_V6_MESH_PLACE)
        for (auto* pValues : {&m_afMeshScale, &m_afMeshPosition, &m_afMeshRotation})
            for (float& f : *pValues)
                ar.Field(f);
    if (nVer >= MAN2_V7_SCRIPT_PLACE)
    {
        std::int32_t nNextLine = static_cast<std::int32_t>(
            std::min<std::size_t>(m_nNextLine, std::numeric_limits<std::int32_t>::max()));
        ar.Field(nNextLine);
        ar.Field(m_PickupPose.fShoulder);
        ar.Field(m_PickupPose.fElbow);
        if (ar.IsLoading())
        {
            // The lines themselves are read from the script file again when the run needs the
            // next one.
            m_nNextLine = static_cast<std::size_t>(std::max(nNextLine, 0));
            m_Script.clear();
            m_bScriptOpen = m_bReloadScript = true;
        }
    }
    if (ar.IsLoading())
    {
        m_pDocument = ar.m_pElementDocument;
        // A walk under way is taken up once the elements it leads to are read too.
        if (m_nState == STATE_WALKING_TO_SOURCE || m_nState == STATE_WALKING_TO_TARGET)
            if (auto* pRegistry = dynamic_cast<CElementRegistryServices*>(ar.m_pElementDocument))
                pRegistry->AddPostLoadFixup(this);
    }
}

void CGLAnimateMan2::AddClassProperties(CPropertyList& list)
{
    using C = CGLAnimateMan2;
    CGLElement::AddClassProperties(list);
    AddIntProperty(list, "Form", &C::GetFormWord, &C::SetFormWord);
    for (const char* psz : {"Length", "Height", "Width"})
        RemovePropertyByName(list, psz);
    AddSpeedProperty(list, "Speed", &CGLElement::GetSpeed, &CGLElement::SetSpeed);
    AddFloatProperty(list, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
    AddFloatProperty(list, "BoxXPosn", &C::GetBoxXPosn, &C::SetBoxXPosn);
    AddFloatProperty(list, "BoxYPosn", &C::GetBoxYPosn, &C::SetBoxYPosn);
    AddFloatProperty(list, "BoxZPosn", &C::GetBoxZPosn, &C::SetBoxZPosn);
    AddFloatProperty(list, "PickUpTime", &CGLElement::GetPickTime, &CGLElement::SetPickTime);
    AddFloatProperty(list, "DeliverTime", &CGLElement::GetDeliverTime, &CGLElement::SetDeliverTime);
}

void CGLAnimateMan2::GetStandardProperties(CPropertyList& list)
{
    using C = CGLAnimateMan2;
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddScaleProperty(dim, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
    CPropertyList& box = AddPropertyGroup(list, "BoxPosition")->GetChildren();
    AddLengthProperty(box, "X", &C::GetBoxXPosn, &C::SetBoxXPosn);
    AddLengthProperty(box, "Z", &C::GetBoxZPosn, &C::SetBoxZPosn);
    AddLengthProperty(box, "Y", &C::GetBoxYPosn, &C::SetBoxYPosn);
    AddIntProperty(list, "Form", &C::GetFormWord, &C::SetFormWord, "Visible");
}

int CGLAnimateMan2::ReadDataFile(int nCount, const std::vector<std::string>& names)
{
    if (nCount != 1 || names.empty())
        return nCount - 1;
    ReplaceFigureMesh(*this, m_pMesh, m_afMeshPosition, m_afMeshScale, m_afMeshRotation,
                      names.front());
    return 0;
}

void CGLAnimateMan2::ShowContextMenu()
{
    TrackElementMenu(1, 459, nullptr);
}

void CGLAnimateMan2::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, ANIMATE_MAN2_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfileDefaults(s, f); });
}

float CGLAnimateMan2::ParseFloat(const std::string& strText)
{
    return static_cast<float>(ProfileTextToNumber(strText));
}

std::string CGLAnimateMan2::FormatFloat(float fValue)
{
    return FormatProfileNumber(fValue);
}

void CGLAnimateMan2::WriteProfileDefaults(const std::string& s, const std::string& f)
{
    WriteProfileText(s, f, "Speed", FormatFloat(m_fSpeed * 60.0f)); // metres per minute
    WriteProfileText(s, f, "Scale", FormatFloat(m_fScale));
    WriteProfileText(s, f, "BoxXPosn", FormatFloat(m_afBoxOffset[0]));
    WriteProfileText(s, f, "BoxYPosn", FormatFloat(m_afBoxOffset[1]));
    WriteProfileText(s, f, "BoxZPosn", FormatFloat(m_afBoxOffset[2]));
    WriteProfileColor1(s, f, this);
    WriteProfileColor2(s, f, this);
    WriteProfileColor3(s, f, this);
    WriteProfileForm(s, f, "Form_1", m_nForm);
}

void CGLAnimateMan2::ReadProfileDefaults(const std::string& s, const std::string& f)
{
    using C = CGLAnimateMan2;
    SyncProfileSpeed(s, f, "Speed", this, &CGLElement::GetSpeed, &CGLElement::SetSpeed);
    SyncProfileFloat(s, f, "Scale", this, &CGLElement::GetScale, &CGLElement::SetScale);
    SyncProfileFloat(s, f, "BoxXPosn", this, &C::GetBoxXPosn, &C::SetBoxXPosn);
    SyncProfileFloat(s, f, "BoxYPosn", this, &C::GetBoxYPosn, &C::SetBoxYPosn);
    SyncProfileFloat(s, f, "BoxZPosn", this, &C::GetBoxZPosn, &C::SetBoxZPosn);
    SyncProfileColor1(s, f, this);
    SyncProfileColor2(s, f, this);
    SyncProfileColor3(s, f, this);
    SyncProfileForm(s, f, "Form_1", this, &CGLElement::GetForm, &CGLElement::SetForm);
}

// ---- Drawing ----

void CGLAnimateMan2::DrawHeldLoad(CQoremuView* pView) const
{
    if (m_pHeldObject1 != nullptr)
        m_pHeldObject1->Draw(pView);
}

void CGLAnimateMan2::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bContents = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bContents, &bBody);
    glLoadName(static_cast<GLuint>(m_nId));
    const float fScale = m_fScale;
    if (m_bUseMesh && m_pMesh != nullptr)
    {
        glScalef(fScale, fScale, fScale);
        if (bBody)
            m_pMesh->DrawWithPickName(pView, m_nId);
        if (bContents && m_pHeldObject1 != nullptr && fScale != 0.0f)
        {
            glScalef(1.0f / fScale, 1.0f / fScale, 1.0f / fScale);
            glTranslatef(m_afBoxOffset[0], m_afBoxOffset[1], m_afBoxOffset[2]);
            DrawHeldLoad(pView);
        }
    }
    else if (!m_ChildList.empty())
    {
        if (bBody)
        {
            // The load stands at the box offsets unturned and unscaled, as its anchor counts
            // it, whether or not the body is drawn.
            glPushMatrix();
            glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
            glScalef(fScale, fScale, fScale);
            for (CGLElement* pChild : m_ChildList)
                pChild->Draw(pView);
            glPopMatrix();
        }
        if (bContents && m_pHeldObject1 != nullptr)
        {
            glTranslatef(m_afBoxOffset[0], m_afBoxOffset[1], m_afBoxOffset[2]);
            DrawHeldLoad(pView);
        }
    }
    else
    {
        glScalef(fScale, fScale, fScale);
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        switch (m_nForm)
        {
        case 1:
            // no reach and no lift, under a mast of 2 m; the operator is not scaled back (K 0):
            // this worker sizes its whole truck by its one Scale, not by the three factors
            DrawForm1Truck(this, pView, 0, 1, bContents, bBody, 0.0f, 0.0f, 2.0f, 0.0f, 0);
            break;
        case 2:
            DrawForm2Truck(this, pView, 0, 1, bContents, bBody, 0.0f, 0.0f, 2.0f);
            break;
        case 3:
            DrawAnimatedWorkerTruck(this, pView, 0, 1, bContents, bBody);
            break;
        default:
            if (bBody)
                DrawWorkerFigure(this, pView, 0, 1, m_Arms.fShoulder, m_Arms.fElbow, nullptr, 0);
            // At scale 0 there is nothing to scale the load back from: it is not drawn.
            if (bContents && m_pHeldObject1 != nullptr && fScale != 0.0f)
            {
                // The hands' chain: shoulder, elbow and a wrist that keeps the load level.
                glTranslatef(0.28f, 1.5f, 0.0f);
                glRotatef(m_Arms.fShoulder, 1.0f, 0.0f, 0.0f);
                glTranslatef(0.0f, 0.28f, 0.0f);
                glRotatef(m_Arms.fElbow, 1.0f, 0.0f, 0.0f);
                glTranslatef(0.0f, 0.27f, -0.05f);
                glRotatef(-(m_Arms.fShoulder + m_Arms.fElbow), 1.0f, 0.0f, 0.0f);
                glTranslatef(-0.3f, 0.0f, 0.0f);
                glTranslatef(0.02f, 0.0f, 0.06f);
                glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
                glScalef(1.0f / fScale, 1.0f / fScale, 1.0f / fScale);
                glTranslatef(m_pHeldObject1->GetLength() * 0.5f + m_afBoxOffset[0],
                             m_afBoxOffset[1], m_afBoxOffset[2]);
                DrawHeldLoad(pView);
            }
            break;
        }
    }
    glPopMatrix();
}
