// The telescopic robot: its sensor, the turn, lift and reach of each pick and place, its record,
// type defaults and drawing.
#include "devices/vehicles/GLTelescopicRobot.h"

#include "devices/vehicles/GLRobot.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

// Simulates and draws a robot that carries one load at a time: it turns and lifts, reaches out,
// takes the load, withdraws, and does the same toward the destination. Neighbouring elements ask
// GetFreeRoom, which also queues picks, and call AddBox once the arm stands at the pick.
// TransferStep moves the states on by one clock, m_fSavedFloat, against fractions of the cycle
// time. Turn, lift and reach are each held as a current value plus a change; GetPose blends the
// two by the clock for Draw, so a finished change has to be folded into its current value.
IMPLEMENT_SERIAL(CGLRobot3, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    ROBOT3_V1 = 1,             // poses, target, turns, reaches, lifts, pick queue
    // A field added to the record needs a new number here and a default in Serialize, so that
    // older records can still be read.
    ROBOT3_V2_DESTINATION = 2, // + destination mode
    ROBOT3_V3_WAITING = 3,     // + waiting time
    ROBOT3_VERSION = ROBOT3_V3_WAITING,
};
// Names the section of the stored type defaults; with another string, defaults saved under this
// one would no longer be found.
const char* const TELESCOPIC_ROBOT_SECTION = "Robot3";
constexpr float MAX_REACH = 1.5f;
constexpr float MAX_LIFT = 0.85f;
// The arm stops this far short of the point in plan.
constexpr float REACH_MARGIN = 0.05f;
constexpr float LIFT_BASE = 0.7f; // height of the fork above the robot at no lift
} // namespace

CGLRobot3::CGLRobot3() : CPickQueueRobot(true)
{
    // Naming the class makes plain that no override of a derived class runs from the constructor.
    CGLRobot3::InitializeElement();
}

void CGLRobot3::InitializeElement()
{
    // This goes straight to CGLElement, past the direct base CPickQueueRobot, so the state, target
    // name and turns of the pick cycle are set here.
    CGLElement::InitializeElement();
    m_fScale = 1.0f;
    m_fCycleTime = 4.0f;
    SetColor1(0.8f, 0.8f, 0.0f);
    SetColor2(0.2f, 0.2f, 0.2f);
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_strTargetName.clear();
    m_fHomeRotation = m_fCurrentTurn = m_fCurrentReach = m_fCurrentLift = 0.0f;
    m_fSensorPosition = -1.0f;
    m_fMovement = -180.0f;
    m_fDestinationTurn = m_fReachChange = m_fLiftChange = 0.0f;
    m_fTargetReach = m_fTargetLift = m_fHeldReach = m_fHeldLift = 0.0f;
    m_nState = STATE_IDLE;
    m_nFormWord = 0;
    m_nDestinationMode = 0;
    m_fWaitingTime = 0.0f;
    m_nClassVersion = ROBOT3_VERSION;
    // Comes after the built-in values, which would otherwise overwrite the stored defaults.
    LoadTypeDefaults(this);
}

// ---- Simulation ----

void CGLRobot3::ReachAndLiftTo(float x, float z, float y, float* pReach, float* pLift) const
{
    // The distance is taken in plan and the height apart from it. A point 0.6 m and 0.8 m away in
    // plan and 1.2 m above the robot gives a reach of 1.0 - 0.05 = 0.95 m and a lift of 1.2 - 0.7
    // = 0.5 m. Points too far, too high or too low are clamped, so the arm then ends short of them
    // instead of failing.
    const float dx = x - GetLocalX(), dy = y - m_fPositionY;
    *pReach = std::clamp(std::sqrt(dx * dx + dy * dy) - REACH_MARGIN, 0.0f, MAX_REACH);
    *pLift = std::clamp(z - m_fPositionZ - LIFT_BASE, 0.0f, MAX_LIFT);
}

// The question has a side effect: a load not yet known is queued as a pick. Room is then granted
// to a single load, the current target, and not before the arm stands at the pick. An asker that
// gets 0 has to ask again.
float CGLRobot3::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (pFrom == nullptr || pLoad == nullptr || m_pHeldObject1 != nullptr)
        return 0.0f;
    if (IsBeforeSensor(pFrom, pLoad))
        return 0.0f;
    const std::string& strName = pLoad->m_strName;
    CGLElement* pDestination = FindRobotDestination(this, pLoad, m_nDestinationMode);
    // A pick is queued only while the destination has room, so the robot does not set off for a
    // load it could not put down.
    if (IsNewPick(strName) && pDestination != nullptr &&
        pDestination->GetFreeRoom(this, pLoad) > 0.0f)
    {
        float x = 0.0f, z = 0.0f, y = 0.0f;
        SPickRequest request = MakePickRequest(pFrom, strName, &x, &z, &y);
        ReachAndLiftTo(x, z, y, &request.m_fReach, &request.m_fLift);
        m_Queue.Push(request);
    }
    if (m_nState != STATE_AT_PICK || IsPowerOff() || strName != m_strTargetName ||
        pDestination == nullptr)
        return 0.0f;
    // The room passed on is that of the destination, because the load goes there and the robot
    // itself stores nothing.
    return pDestination->GetFreeRoom(this, pLoad);
}

int CGLRobot3::AddBox(CGLElement* pLoad)
{
    // The conditions are tested again because the state may have changed since the caller asked
    // for room.
    if (pLoad == nullptr || m_pHeldObject1 != nullptr || IsPowerOff() || m_nState != STATE_AT_PICK)
        return 0;
    TraceArrival(pLoad);
    // The place move is worked out now, while the arm is still at the pick; it waits in the
    // destination turn and the target reach and lift until the arm has withdrawn.
    if (CGLElement* pDestination = LinkLoadDestination(pLoad, m_nDestinationMode))
    {
        float x = 0.0f, z = 0.0f, y = 0.0f;
        pDestination->GetBoxMin(&x, &z, &y);
        m_fDestinationTurn = FacingAngle(GetLocalX(), m_fPositionY, m_fRotationZ, x, y);
        ReachAndLiftTo(x, z, y, &m_fTargetReach, &m_fTargetLift);
        // The arm is out by the held reach, so this change brings it back to zero.
        m_fReachChange = -m_fHeldReach;
    }
    HoldLoad(pLoad, STATE_REACHING_BACK_LOADED);
    return 1;
}

// Callers set m_fLiftChange themselves afterwards, since it depends on the target lift taken over
// here.
void CGLRobot3::TakeNextRequest()
{
    const SPickRequest request = StartNextPick(STATE_TURNING_TO_PICK);
    m_fTargetReach = request.m_fReach;
    m_fTargetLift = request.m_fLift;
}

// The clock is not cleared at the end of a phase, so fEnd counts from the start of the turn, not
// from the start of the phase. It may overshoot fEnd by up to a step.
bool CGLRobot3::Advance(float fDt, float fEnd)
{
    if (m_fSavedFloat <= fEnd)
        m_fSavedFloat += fDt;
    return m_fSavedFloat >= fEnd;
}

// The blocks are tested one after another, so a phase that ends can hand over to a later block
// within the same step. Moving a block changes when the following phase begins.
int CGLRobot3::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    const float CT = m_fCycleTime;
    const bool bLoad = m_pHeldObject1 != nullptr;
    if (m_nState == STATE_IDLE)
    {
        if (!m_Queue.Empty())
        {
            TakeNextRequest();
            m_fLiftChange = m_fTargetLift;
        }
        else
            m_strTargetName.clear();
    }
    if (m_nState == STATE_REACHING_BACK_LOADED && bLoad && Advance(fDt, CT / 2.0f))
    {
        m_nState = STATE_TURNING_TO_PLACE;
        // The turn to the pick is folded in first, because the next one is measured from it. From
        // -170 to a destination at 170 the difference of 340 becomes -20, the short way round.
        m_fCurrentTurn = NormalizeTurn(m_fCurrentTurn + m_fMovement);
        m_fMovement = NormalizeTurn(m_fDestinationTurn - m_fCurrentTurn);
        // The place move counts from zero: with a cycle of 4 s the turn ends at about 0.67 s, the
        // reach at 1.33 s and the withdrawal at 2 s.
        m_fSavedFloat = 0.0f;
        m_fReachChange = m_fCurrentReach = 0.0f;
        m_fLiftChange = m_fTargetLift - m_fHeldLift;
    }
    if (m_nState == STATE_TURNING_TO_PLACE && bLoad && Advance(fDt, CT / 6.0f))
    {
        m_nState = STATE_REACHING_TO_PLACE;
        m_fReachChange = m_fTargetReach;
        // The lift is folded in and its change cleared, or GetPose would add it twice. The turn
        // stays split into current turn and movement until the arm has withdrawn.
        m_fHeldLift = m_fCurrentLift = m_fTargetLift;
        m_fLiftChange = 0.0f;
    }
    if (m_nState == STATE_REACHING_TO_PLACE && bLoad && Advance(fDt, CT / 3.0f))
    {
        m_nState = STATE_AT_PLACE;
        // The reach began at zero, so the change is the whole reach. It is also kept as the held
        // reach, which the withdrawal needs.
        m_fHeldReach = m_fCurrentReach = m_fReachChange;
        m_fReachChange = 0.0f;
    }
    if (m_nState == STATE_TURNING_TO_PICK && Advance(fDt, CT / 6.0f))
    {
        // The target reach was taken from the queued request when the turn began; up to here the
        // change is left out so that the arm turns withdrawn.
        m_fReachChange = m_fTargetReach;
        m_nState = STATE_REACHING_TO_PICK;
        m_fHeldLift = m_fCurrentLift = m_fTargetLift;
        m_fLiftChange = 0.0f;
    }
    if (m_nState == STATE_REACHING_TO_PICK && Advance(fDt, CT / 3.0f))
    {
        m_nState = STATE_AT_PICK;
        m_fWaitingTime = 0.0f;
        m_fHeldReach = m_fCurrentReach = m_fReachChange;
        m_fReachChange = 0.0f;
    }
    // Counts only the time in which other picks wait behind the present one; it starts at zero on
    // each arrival at a pick.
    if (m_nState == STATE_AT_PICK && !m_Queue.Empty())
        m_fWaitingTime += fDt;
    CGLElement* pLoad = m_pHeldObject1;
    // Until the next device has room and accepts the load, the robot keeps holding it and tries
    // again in the next step. The clock stands still meanwhile, as no phase is running.
    if (m_nState == STATE_AT_PLACE && pLoad != nullptr && m_pNextDevice != nullptr &&
        pLoad->GetLength() <= m_pNextDevice->GetFreeRoom(this, pLoad) &&
        m_pNextDevice->AddBox(pLoad) != 0)
    {
        m_fReachChange = -m_fHeldReach;
        m_nState = STATE_REACHING_BACK_EMPTY;
        // Released only after AddBox has accepted the load, so a refused load is never lost.
        m_pHeldObject1 = nullptr;
    }
    if (m_nState == STATE_REACHING_BACK_EMPTY && Advance(fDt, CT / 2.0f))
    {
        if (!m_Queue.Empty())
        {
            // With more picks waiting the robot goes straight to the next one. The finished turn
            // is folded in beforehand, because m_fMovement is needed for the new turn.
            m_fCurrentTurn = NormalizeTurn(m_fCurrentTurn + m_fMovement);
            TakeNextRequest();
            m_fLiftChange = m_fTargetLift - m_fHeldLift;
            m_fCurrentReach = m_fReachChange = 0.0f;
        }
        else if (m_fSavedFloat >= CT - fDt)
        {
            m_nState = STATE_GOING_HOME;
            m_fCurrentTurn = NormalizeTurn(m_fCurrentTurn + m_fMovement);
            m_fMovement = NormalizeTurn(m_fHomeRotation - m_fCurrentTurn);
            m_fCurrentReach = m_fReachChange = 0.0f;
            m_fSavedFloat = 0.0f;
            m_fLiftChange = m_fTargetLift - m_fHeldLift;
        }
        else
        {
            if (m_fSavedFloat <= CT / 2.0f)
                m_fSavedFloat += fDt;
            if (m_fSavedFloat > CT / 2.0f)
            {
                m_fCurrentTurn = NormalizeTurn(m_fCurrentTurn + m_fMovement);
                m_fSavedFloat = 0.0f;
                m_fLiftChange = m_fTargetLift - m_fHeldLift;
                m_fCurrentReach = m_fReachChange = 0.0f;
                m_nState = STATE_IDLE;
            }
        }
    }
    if (m_pHeldObject1 == nullptr && m_nState == STATE_GOING_HOME)
    {
        if (m_fSavedFloat <= CT)
            m_fSavedFloat += fDt;
        // The state lasts for half a cycle, although GetPose shows the turn complete after a sixth
        // of it.
        if (m_fSavedFloat > CT / 2.0f)
        {
            m_fCurrentTurn += m_fMovement;
            m_fSavedFloat = 0.0f;
            m_nState = STATE_IDLE;
        }
    }
    return 1;
}

int CGLRobot3::ResetForRun()
{
    m_fCurrentReach = m_fCurrentLift = 0.0f;
    m_fTargetReach = m_fTargetLift = m_fHeldReach = m_fHeldLift = 0.0f;
    ResetPickCycle();
    return 1;
}

// ---- Pose and drawing ----

CGLRobot3::SPose CGLRobot3::GetPose() const
{
    const float p = m_fSavedFloat / m_fCycleTime;
    constexpr float SIXTH = 1.0f / 6.0f, THIRD = 1.0f / 3.0f, STEP = 1.0f / 48.0f;
    // The eighths of a phase: k where p lies in (k/48, (k+1)/48] past the phase's start.
    const auto eighth = [](float fFromStart)
    {
        const int k = static_cast<int>(std::ceil(fFromStart / STEP)) - 1;
        return std::clamp(k, 0, 7);
    };
    // At p = 0.1 the quotient is 4.8, which gives k = 4 and half of the turn and lift. The last
    // eighth shows 7/8; the full change appears once p is past a sixth.
    const float f = p <= SIXTH ? static_cast<float>(eighth(p)) / 8.0f : 1.0f;
    SPose pose{};
    // The 40 degrees taken off here and the 220 in Draw add up to half a turn, so the two must be
    // changed together.
    pose.m_fTurn = m_fCurrentTurn + f * m_fMovement - 40.0f;
    pose.m_fLift = m_fCurrentLift + f * m_fLiftChange;
    if ((m_nState == STATE_REACHING_TO_PLACE || m_nState == STATE_REACHING_TO_PICK) && p > SIXTH &&
        p <= 3.0f / 16.0f)
        pose.m_fLift = m_fCurrentLift;
    pose.m_fReach = m_fCurrentReach;
    if (p > SIXTH && p <= 0.5f)
    {
        // The second sixth of the cycle reaches out and the third withdraws. Unlike the turn, the
        // reach starts with one eighth: at p = 0.2 the quotient is 1.6, so j = 2 and a quarter of
        // the change is shown.
        const float fStart = p <= THIRD ? SIXTH : THIRD;
        const int j = eighth(p - fStart) + 1;
        pose.m_fReach = m_fCurrentReach + static_cast<float>(j) / 8.0f * m_fReachChange;
    }
    else if (p > 0.5f)
        pose.m_fReach = m_fCurrentReach + m_fReachChange;
    // A withdrawal can start with the clock exactly at a third of the cycle. The step above would
    // then give j = 8 and show the arm fully withdrawn at once, so the reach is held for this
    // moment.
    if ((m_nState == STATE_REACHING_BACK_EMPTY || m_nState == STATE_REACHING_BACK_LOADED) &&
        p > 5.0f / 16.0f && p <= THIRD)
        pose.m_fReach = m_fCurrentReach;
    return pose;
}

// The lower stage extends first and the upper takes the rest: 0.6 m gives 0.4 and 0.2. The largest
// lift of 0.85 m leaves 0.45 for the upper stage.
void CGLRobot3::SplitLift(float fLift, float* pLower, float* pUpper)
{
    *pLower = std::min(fLift, 0.4f);
    *pUpper = fLift > 0.4f ? fLift - 0.4f : 0.0f;
}

// The stages fill in order and add up to the reach: 1.2 m gives 0.5, 0.4 and 0.3. The third takes
// whatever remains, at most 0.6 m for a reach held to 1.5 m.
void CGLRobot3::SplitReach(float fReach, float* pStage1, float* pStage2, float* pStage3)
{
    *pStage1 = std::min(fReach, 0.5f);
    *pStage2 = fReach > 0.5f ? std::min(fReach - 0.5f, 0.4f) : 0.0f;
    *pStage3 = fReach > 0.9f ? fReach - 0.9f : 0.0f;
}

// The moves are made even when the body is hidden, because the load is placed by the sum of them
// all.
void CGLRobot3::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bLoads || bBody)
    {
        const int nSolid = 1;
        const SPose pose = GetPose();
        float fLower = 0.0f, fUpper = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        SplitLift(pose.m_fLift, &fLower, &fUpper);
        SplitReach(pose.m_fReach, &s1, &s2, &s3);
        glLoadName(static_cast<GLuint>(m_nId));
        glScalef(m_fScale, m_fScale, m_fScale);
        glRotatef(220.0f, 0.0f, 1.0f, 0.0f);
        SetPartColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
        if (bBody)
            DrawOctagonPlate(0.8, 0.4, nSolid);
        glTranslatef(0.0f, fLower, 0.0f);
        if (bBody)
            DrawTube(0.15, 0.45, 24, nSolid);
        glTranslatef(0.0f, fUpper, 0.0f);
        if (bBody)
            DrawTube(0.1, 0.55, 24, nSolid);
        glRotatef(pose.m_fTurn, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, 0.55f, 0.0f);
        // Four beams, each reaching out of the one below by its stage.
        const float aMoves[3][2] = {{s3 - 0.4f, 0.6f}, {s2 + 0.05f, 0.6f}, {s1 + 0.05f, 0.7f}};
        if (bBody)
            DrawBoxOnBase(0.5, 0.05, 0.1, nSolid);
        glTranslatef(aMoves[0][0], 0.05f, 0.0f);
        if (bBody)
            DrawBoxOnBase(0.5, 0.05, 0.1, nSolid);
        for (int i = 1; i < 3; ++i)
        {
            glTranslatef(aMoves[i][0], 0.05f, 0.0f);
            if (bBody)
                DrawBoxOnBase(aMoves[i][1], 0.05, 0.1, nSolid);
        }
        // The fork.
        SetPartColour(this, m_fColor2R, m_fColor2G, m_fColor2B);
        glTranslatef(0.375f, 0.03f, 0.0f);
        if (bBody)
            DrawBoxOnBase(0.05, 0.02, 0.05, nSolid);
        glTranslatef(0.05f, 0.0f, 0.0f);
        if (bBody)
            DrawBoxOnBase(0.05, 0.02, 0.4, nSolid);
        glTranslatef(0.275f, 0.0f, 0.175f);
        if (bBody)
            DrawBoxOnBase(0.5, 0.02, 0.05, nSolid);
        glTranslatef(0.0f, 0.0f, -0.35f);
        if (bBody)
            DrawBoxOnBase(0.5, 0.02, 0.05, nSolid);
        CGLElement* pLoad = m_pHeldObject1;
        if (bLoads && pLoad != nullptr && m_fScale != 0.0f)
        {
            // A load up to 0.6 m long keeps one place on the fork; a longer one moves outward by
            // half the excess, so 1.0 m gives 0.2 m.
            const float fHalf = pLoad->GetLength() / 2.0f - 0.3f;
            glTranslatef(-0.05f, 0.0f, 0.175f);
            glTranslatef(fHalf > 0.0f ? fHalf : 0.0f, 0.02f, 0.0f);
            // Undoes the robot's scale so that the load keeps its own size; this is why a scale of
            // zero is excluded above.
            glScalef(1.0f / m_fScale, 1.0f / m_fScale, 1.0f / m_fScale);
            pLoad->Draw(pView);
        }
    }
    glPopMatrix();
}

// ---- Archive, properties and type defaults ----

void CGLRobot3::Serialize(CArchive& ar)
{
    // Like the initialization this skips CPickQueueRobot, so the pick cycle's fields and the queue
    // are stored here.
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(ROBOT3_VERSION, "CGLRobot3");
    // The same calls read and write, so their order is the record's format; new fields go at the
    // end with a version.
    ar.Field(m_nFormWord);
    ar.Field(m_nState);
    ar.Field(m_fScale);
    ar.Field(m_fMovement);
    ar.Field(m_fDestinationTurn);
    ar.Field(m_strTargetName);
    ar.Field(m_fCurrentTurn);
    ar.Field(m_fSensorPosition);
    ar.Field(m_fHomeRotation);
    for (float* p : {&m_fReachChange, &m_fLiftChange, &m_fCurrentReach, &m_fCurrentLift,
                     &m_fTargetReach, &m_fTargetLift, &m_fHeldReach, &m_fHeldLift})
        ar.Field(*p);
    m_Queue.Serialize(ar);
    ar.Field(nVer, ROBOT3_V2_DESTINATION, m_nDestinationMode, 0);
    ar.Field(nVer, ROBOT3_V3_WAITING, m_fWaitingTime, 0.0f);
    if (ar.IsLoading())
        m_pDocument = ar.m_pElementDocument;
}

void CGLRobot3::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // The common group is removed before one of the same name is added, or the list would show
    // both. The names must match the spelling used here.
    for (const char* psz : {"Dimention", "Color3", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddScaleProperty(dim, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
    AddTimeProperty(list, "Time", &CGLElement::GetCycleTime, &CGLElement::SetCycleTime);
}

void CGLRobot3::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteCommonProfile(strSection, strFile);
}

void CGLRobot3::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    ReadCommonProfile(strSection, strFile);
}

void CGLRobot3::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, TELESCOPIC_ROBOT_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
