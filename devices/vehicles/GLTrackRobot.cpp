// The track robot: travel, arm moves, hand-over, record, type defaults and drawing.
#include "devices/vehicles/GLTrackRobot.h"

#include "devices/vehicles/GLRobot.h"
#include "devices/vehicles/GLRobotPose.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

// Simulates and draws a robot that runs along a track to an element with a load, lowers its
// jointed arm, takes the load and carries it to its destination. A question to the idle robot in
// GetFreeRoom starts the travel; from then on TransferStep and AddBox move the state on.
// StartTravel and StartArmMove set a target and rates, and Travel and MoveArm then advance step by
// step and report the end. A record holds no targets, so Serialize derives the arm's from the
// state and leaves the travel's pending until an element supplies it.
IMPLEMENT_SERIAL(CGLTrackRobot, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Serialize compares the record's version with these numbers, so their values are part of the
// stored format.
enum : int
{
    TRACK_ROBOT_V1 = 1,             // base Form after the version
    TRACK_ROBOT_V2 = 2,             // the base Form no longer repeated
    TRACK_ROBOT_V3_DESTINATION = 3, // + destination mode
    TRACK_ROBOT_V4_MOTION = 4,      // + destination flag, joints, rates, travel velocity
    TRACK_ROBOT_VERSION = TRACK_ROBOT_V4_MOTION,
};
// The section of the stored type defaults; with another name, defaults already saved would not be
// found.
const char* const TRACK_ROBOT_SECTION = "TrackRobot";
// The three fixed poses: elbow, shoulder.
constexpr float HOME_POSE[2] = {50.0f, 10.0f};
// From home the elbow turns by 80 degrees and the shoulder stays. MoveArm relies on the two joints
// never turning in opposite directions between home and another pose.
constexpr float PICK_POSE[2] = {130.0f, 10.0f};
constexpr float PLACE_POSE[2] = {80.0f, 50.0f};
// Below this distance a travel ends at once: its direction is undefined.
constexpr float MIN_TRAVEL = 0.001f;
} // namespace

CGLTrackRobot::CGLTrackRobot()
{
    CGLTrackRobot::InitializeElement();
}

void CGLTrackRobot::InitializeElement()
{
    CGLElement::InitializeElement();
    SetColor1(0.4f, 0.4f, 0.9f);
    SetColor2(1.0f, 0.9f, 0.9f);
    SetColor3(0.2f, 0.2f, 0.2f);
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fRotationX = m_fRotationZ = m_fRotationY = 0.0f;
    m_fScale = 1.0f;
    m_fCycleTime = 4.0f;
    m_bPlacedDevice = 1;
    m_fSpeed = 1.1f;
    m_nState = STATE_IDLE;
    m_nClassVersion = TRACK_ROBOT_VERSION;
    // The joints start at their targets with zero rates, so the arm is at rest in the home pose.
    m_fElbow = m_fElbowTarget = HOME_POSE[0];
    m_fShoulder = m_fShoulderTarget = HOME_POSE[1];
    m_fElbowRate = m_fShoulderRate = 0.0f;
    m_fArmSpeed = 10.0f;
    m_afTravelVelocity[0] = m_afTravelVelocity[1] = 0.0f;
    m_afBox[0] = 0.0f;
    m_afBox[1] = -0.05f;
    m_afBox[2] = 0.0f;
    m_nDestinationMode = m_bDestinationFound = m_nCounterValue = 0;
    // These flags describe a robot just read from a record and are set by Serialize alone; a new
    // robot has nothing to catch up on.
    m_bTravelTargetPending = m_bTravelRestart = m_bDestinationUnknown = false;
    m_fReserved = 0.0f;
    // The form can come from the stored defaults, so they are loaded before the meshes are decided
    // on.
    LoadTypeDefaults(this);
    if (m_nForm == 1)
        m_Meshes.Create(this);
}

// ---- Motion ----

void CGLTrackRobot::StartTravel(float x, float y)
{
    m_afTravelTarget[0] = x;
    m_afTravelTarget[1] = y;
    // A fresh start replaces whatever a record left open.
    m_bTravelTargetPending = m_bTravelRestart = false;
    const float dx = x - GetLocalX(), dy = y - m_fPositionY;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < MIN_TRAVEL)
    {
        // With zero velocity and the position set to the target, the next call of Travel reports
        // the arrival.
        m_afTravelVelocity[0] = m_afTravelVelocity[1] = 0.0f;
        m_fPositionY = y; // less than a millimetre
        return;
    }
    m_afTravelVelocity[0] = dx * m_fSpeed / d;
    m_afTravelVelocity[1] = dy * m_fSpeed / d;
}

// Completes a travel read from a record once an element names its target. The stored y velocity is
// kept, so the robot goes on as it was; a record without a velocity needs a full start instead.
void CGLTrackRobot::ResumeTravel(float x, float y)
{
    if (m_bTravelRestart)
    {
        StartTravel(x, y);
        return;
    }
    // It goes on with its own velocity.
    m_afTravelTarget[0] = x;
    m_afTravelTarget[1] = y;
    // TransferStep holds back a travel to the pick while this flag is set, so clearing it lets the
    // robot move again.
    m_bTravelTargetPending = false;
}

bool CGLTrackRobot::Travel(float fDt)
{
    const float v = m_afTravelVelocity[1];
    m_fPositionY += fDt * v;
    // The sign of the velocity tells from which side the target is approached. Zero counts as
    // forward, so a robot already level with its target arrives at once.
    const bool bArrived =
        v >= 0.0f ? m_fPositionY >= m_afTravelTarget[1] : m_fPositionY <= m_afTravelTarget[1];
    // A step may run past the target: from 3.95 m at 0.88 m/s a step of 0.1 s gives 4.038 m, which
    // is set back to 4 m.
    if (bArrived)
        m_fPositionY = m_afTravelTarget[1];
    return bArrived;
}

// From home to the place pose the elbow turns 30 degrees at 10 per second and takes 3 s. The
// shoulder has 40 degrees to go, so its rate is 40 * 10 / 30 = 13.3 and both arrive together. The
// rates are fixed here, so a later change of the arm speed affects only the next move.
void CGLTrackRobot::StartArmMove(float fElbow, float fShoulder)
{
    m_fElbowTarget = fElbow;
    m_fShoulderTarget = fShoulder;
    m_fElbowRate = fElbow - m_fElbow >= 0.0f ? m_fArmSpeed : -m_fArmSpeed;
    // The elbow sets the pace; the shoulder is scaled to arrive with it.
    const float n = std::fabs(std::trunc(fElbow - m_fElbow));
    // At least one degree: an elbow already at its target would divide by zero.
    m_fShoulderRate = (fShoulder - m_fShoulder) * m_fArmSpeed / std::max(n, 1.0f);
}

bool CGLTrackRobot::MoveArm(float fDt)
{
    m_fElbow += fDt * m_fElbowRate;
    m_fShoulder += fDt * m_fShoulderRate;
    const float E = m_fElbowTarget, S = m_fShoulderTarget;
    // Both joints are tested in the direction of the elbow. That fits the fixed poses: neither
    // joint falls on the way from home and neither rises on the way back. The tenth of a degree
    // absorbs rounding in the summed steps.
    const bool bDone = m_fElbowRate >= 0.0f ? (m_fElbow >= E - 0.1f && m_fShoulder >= S - 0.1f)
                                            : (m_fElbow <= E + 0.1f && m_fShoulder <= S + 0.1f);
    if (bDone)
    {
        // Set exactly, so that small errors do not build up from one move to the next.
        m_fElbow = E;
        m_fShoulder = S;
    }
    return bDone;
}

// ---- Simulation ----

float CGLTrackRobot::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // After a record is read, the robot is on its way to a pick but does not know where. The next
    // asker is taken as the target.
    const bool bPickTargetPending = m_nState == STATE_TRAVEL_TO_PICK && m_bTravelTargetPending;
    if ((m_nState != STATE_IDLE && !bPickTargetPending) || pFrom == nullptr || IsPowerOff())
        return CGLTrackRobot::PeekFreeRoom(pFrom);
    float x = 0.0f, z = 0.0f, y = 0.0f;
    // The pick point is the maximum corner of the asker's box, while a load is put down at the
    // minimum corner of the next device's box.
    pFrom->GetBoxMax(&x, &z, &y);
    if (bPickTargetPending)
        ResumeTravel(x, y); // toward the asker
    else
    {
        // Leaving the idle state at once keeps a second asker from redirecting the robot.
        m_nState = STATE_TRAVEL_TO_PICK;
        StartTravel(x, y);
    }
    return 0.0f;
}

float CGLTrackRobot::PeekFreeRoom(const CGLElement* pFrom) const
{
    // An idle robot asked sets off to the asker and has no room yet.
    if (pFrom == nullptr || m_bPower == 0)
        return 0.0f;
    // Room exists in one state, with the arm lowered at the pick and the hand empty, and it equals
    // the robot's own length.
    return m_pHeldObject1 == nullptr && m_nState == STATE_WAITING_FOR_LOAD ? m_fLength : 0.0f;
}

// The state is not tested here, so a caller is expected to have asked for room first. A null load
// or a full hand is refused with 0.
int CGLTrackRobot::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject1 != nullptr)
        return 0;
    TraceArrival(pLoad);
    // The load becomes a child at the robot's origin; Draw carries it along with the hand from now
    // on.
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    m_pHeldObject1 = pLoad;
    m_nState = STATE_LIFTING_LOAD;
    // The arm goes back to the home pose before the robot travels; the destination is looked up
    // meanwhile.
    StartArmMove(HOME_POSE[0], HOME_POSE[1]);
    LinkDestination(pLoad);
    return 1;
}

void CGLTrackRobot::LinkDestination(CGLElement* pLoad)
{
    m_bDestinationUnknown = false;
    // Not the flag of an earlier load deleted from the hand before the robot set off with it.
    m_bDestinationFound = 0;
    // A load whose data names no element stays in the hand: the next element is only the
    // destination of a mode that names none.
    CGLElement* pDestination = FindRobotDestination(this, pLoad, m_nDestinationMode, false);
    if (pDestination == nullptr)
        return;
    // The next element found again keeps its links: relinking it at every load would take the
    // previous link of an element that others feed as well.
    if (pDestination != m_pNextDevice)
    {
        SetNextDevice(pDestination);
        pDestination->SetPreviousDevice(this);
    }
    // Without this flag TransferStep leaves the robot holding the load, even if an earlier next
    // device is still linked.
    m_bDestinationFound = 1;
}

// The blocks follow the order of the cycle, so a motion that ends lets the next one begin in the
// same step. A missing destination or a full next device just keeps the state, and the test is
// repeated in the next step.
int CGLTrackRobot::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || m_bPower == 0)
        return 0;
    // A travel to the pick point read from the record waits for the asker to name its target.
    if (m_nState == STATE_TRAVEL_TO_PICK && !m_bTravelTargetPending && Travel(fDt))
    {
        m_nState = STATE_LOWERING_TO_PICK;
        StartArmMove(PICK_POSE[0], PICK_POSE[1]);
    }
    if (m_nState == STATE_LOWERING_TO_PICK && MoveArm(fDt))
        m_nState = STATE_WAITING_FOR_LOAD;
    if (m_nState == STATE_LIFTING_LOAD && MoveArm(fDt))
        m_nState = STATE_HOLDING;
    // Applies to a load read from a record without a destination flag. LinkDestination clears the
    // request, so the search runs once, whether it finds an element or not.
    if (m_bDestinationUnknown && m_nState == STATE_HOLDING && m_pHeldObject1 != nullptr)
        LinkDestination(m_pHeldObject1);
    if (m_pHeldObject1 != nullptr && m_bDestinationFound && m_pNextDevice != nullptr &&
        m_nState == STATE_HOLDING)
    {
        float x = 0.0f, z = 0.0f, y = 0.0f;
        // The place point is read when the robot sets off and is not updated on the way.
        m_pNextDevice->GetBoxMin(&x, &z, &y);
        StartTravel(x, y);
        m_nState = STATE_TRAVEL_TO_PLACE;
        // Used up here, so that the flag cannot count for a later load.
        m_bDestinationFound = 0;
    }
    // After reading, the next device supplies the target the record does not hold. Without a next
    // device the target stays pending.
    if (m_nState == STATE_TRAVEL_TO_PLACE && m_bTravelTargetPending && m_pNextDevice != nullptr)
    {
        float x = 0.0f, z = 0.0f, y = 0.0f;
        m_pNextDevice->GetBoxMin(&x, &z, &y);
        ResumeTravel(x, y);
    }
    if (m_nState == STATE_TRAVEL_TO_PLACE && Travel(fDt))
    {
        m_nState = STATE_LOWERING_TO_PLACE;
        StartArmMove(PLACE_POSE[0], PLACE_POSE[1]);
    }
    if (m_nState == STATE_LOWERING_TO_PLACE && MoveArm(fDt))
        m_nState = STATE_OFFERING;
    CGLElement* pLoad = m_pHeldObject1;
    if (m_nState == STATE_OFFERING && m_pNextDevice != nullptr && pLoad != nullptr)
    {
        pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
        // The load must be strictly shorter than the room: a load of 1.0 m is not offered to a
        // room of exactly 1.0 m. Room is asked for before the load is handed over, as the answer
        // may depend on both elements.
        if (pLoad->GetLength() < m_pNextDevice->GetFreeRoom(this, pLoad) &&
            m_pNextDevice->AddBox(pLoad) != 0)
        {
            // Let go only after the next device has accepted the load, so a refusal leaves it in
            // the hand for another try.
            m_pHeldObject1 = nullptr;
            m_nState = STATE_LIFTING_EMPTY;
            m_fReserved = 0.0f;
            StartArmMove(HOME_POSE[0], HOME_POSE[1]);
        }
    }
    // Not before the arm is home does the robot answer a new asker by setting off.
    if (m_nState == STATE_LIFTING_EMPTY && MoveArm(fDt))
        m_nState = STATE_IDLE;
    return 1;
}

// ---- Drawing ----

void CGLTrackRobot::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bLoads || bBody)
    {
        const int nSolid = 1;
        CGLElement* pLoad = m_pHeldObject1;
        glLoadName(static_cast<GLuint>(m_nId));
        glScalef(m_fScale, m_fScale, m_fScale);
        SetPartColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
        if (m_nForm == 1)
        {
            glScalef(m_fScale, m_fScale, m_fScale);
            glTranslatef(0.0f, 0.11284f, 0.0f);
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::BASE, pView, m_nId);
            glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
            glTranslatef(-0.005824f, 0.48048f, -0.147056f);
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::COLUMN, pView, m_nId);
            glTranslatef(-0.25844f, 0.10192f, 0.23296f);
            glRotatef(m_fShoulder, 0.0f, 0.0f, 1.0f);
            glTranslatef(0.08372f, 0.91728f, 0.0f);
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::LOWER_ARM, pView, m_nId);
            glTranslatef(0.02184f, 0.05824f, -0.12376f);
            glRotatef(m_fElbow, 0.0f, 0.0f, 1.0f);
            glTranslatef(-1.11384f, 0.21476f, 0.0f);
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::UPPER_ARM, pView, m_nId);
            glTranslatef(-0.376376f, 0.02184f, 0.03276f);
            // Takes back the turns of both joints, so the sum is 90 degrees in every pose and the
            // wrist keeps its direction while the arm moves.
            glRotatef(90.0f - m_fShoulder - m_fElbow, 0.0f, 0.0f, 1.0f);
            glTranslatef(-0.206024f, 0.0f, 0.0f);
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::WRIST, pView, m_nId);
            glTranslatef(-0.206024f, 0.0f, 0.0f);
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::HAND, pView, m_nId);
            glTranslatef(-0.22f, 0.0f, 0.0f);
            if (bLoads && pLoad != nullptr && m_fScale != 0.0f)
            {
                // Cancels the 90 degrees left by the wrist, so the load hangs upright.
                glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
                glScalef(1.0f / m_fScale, 1.0f / m_fScale, 1.0f / m_fScale);
                // Moves the load down by its own height, so that its top, not its base, meets the
                // hand. The scale has been undone by now, so the height counts in the load's own
                // size.
                glTranslatef(0.0f, -pLoad->GetHeight(), 0.0f);
                pLoad->Draw(pView);
            }
        }
        else
        {
            if (bBody)
            {
                SetPartColour(this, m_fColor3R, m_fColor3G, m_fColor3B);
                DrawBoxOnBase(0.8, 0.25, 0.8, nSolid);
            }
            glTranslatef(0.0f, 0.25f, 0.0f);
            if (bBody)
            {
                SetPartColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
                DrawOctagonPlate(0.8, 0.35, nSolid);
            }
            glTranslatef(0.1f, 0.35f, 0.0f);
            if (bBody)
            {
                SetPartColour(this, m_fColor2R, m_fColor2G, m_fColor2B);
                DrawOctagonPlate(0.6, 0.7, nSolid);
                // The crosswise plate is drawn inside its own matrix, so that its turn does not
                // carry over to the arm.
                glPushMatrix();
                glTranslatef(0.0f, 0.45f, -0.4f);
                glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
                SetPartColour(this, m_fColor3R, m_fColor3G, m_fColor3B);
                DrawOctagonPlate(0.35, 0.8, nSolid);
                glPopMatrix();
            }
            SetPartColour(this, m_fColor2R, m_fColor2G, m_fColor2B);
            glTranslatef(0.0f, 0.6f, 0.0f);
            glRotatef(-m_fShoulder, 0.0f, 0.0f, 1.0f);
            if (bBody)
                DrawBoxOnBase(0.25, 1.3, 0.15, nSolid);
            glTranslatef(0.0f, 1.1f, 0.0f);
            glRotatef(-m_fElbow, 0.0f, 0.0f, 1.0f);
            if (bBody)
            {
                DrawBoxOnBase(0.15, 1.3, 0.12, nSolid);
                // The counter-arm behind the elbow and the rod that drives it.
                glPushMatrix();
                glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
                DrawBoxOnBase(0.15, 0.5, 0.12, nSolid);
                glTranslatef(0.0f, 0.5f, 0.0f);
                // Together with the turns before it this comes to 185 degrees less half the
                // shoulder angle. The elbow cancels out, and at the home shoulder of 10 degrees
                // the rod stands at 180.
                glRotatef(m_fShoulder * 0.5f + m_fElbow + 5.0f, 0.0f, 0.0f, 1.0f);
                DrawBoxOnBase(0.05, 1.3, 0.05, nSolid);
                glPopMatrix();
            }
            glTranslatef(0.0f, 1.2f, 0.0f);
            // The joint angles cancel here as well, which leaves 180 degrees: the hand points
            // straight down in every pose.
            glRotatef(m_fElbow + m_fShoulder + 180.0f, 0.0f, 0.0f, 1.0f);
            if (bBody)
                DrawBoxOnBase(0.12, 0.3, 0.12, nSolid);
            glTranslatef(0.0f, 0.3f, 0.0f);
            if (bBody)
                DrawBoxOnBase(0.2, 0.04, 0.2, nSolid);
            glTranslatef(0.0f, 0.05f, 0.0f);
            if (bLoads && pLoad != nullptr && m_fScale != 0.0f)
            {
                // A second half turn sets the load upright again.
                glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
                // The second axis points up in drawing, so the Z offset goes there and Y goes
                // last. The offset is applied before the scale is undone and therefore grows with
                // the robot.
                glTranslatef(m_afBox[0], m_afBox[2], m_afBox[1]);
                glScalef(1.0f / m_fScale, 1.0f / m_fScale, 1.0f / m_fScale);
                pLoad->Draw(pView);
            }
        }
    }
    glPopMatrix();
}

// ---- Archive, properties and type defaults ----

void CGLTrackRobot::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(TRACK_ROBOT_VERSION, "CGLTrackRobot");
    // The first version repeated the form after the base fields. It has to be read to keep the
    // following fields in step and is never written again.
    if (ar.IsLoading() && nVer < TRACK_ROBOT_V2)
        ar.Field(m_nForm);
    ar.Field(m_nState);
    ar.Field(m_fScale);
    for (float& f : m_afBox)
        ar.Field(f);
    ar.Field(m_nCounterValue);
    ar.Field(m_fReserved);
    ar.Field(m_fArmSpeed);
    // From here on a record may lack fields; each then takes the default given, and the joints get
    // the home pose.
    ar.Field(nVer, TRACK_ROBOT_V3_DESTINATION, m_nDestinationMode, 0);
    ar.Field(nVer, TRACK_ROBOT_V4_MOTION, m_bDestinationFound, 0);
    ar.Field(nVer, TRACK_ROBOT_V4_MOTION, m_fElbow, HOME_POSE[0]);
    ar.Field(nVer, TRACK_ROBOT_V4_MOTION, m_fShoulder, HOME_POSE[1]);
    ar.Field(nVer, TRACK_ROBOT_V4_MOTION, m_fElbowRate, 0.0f);
    ar.Field(nVer, TRACK_ROBOT_V4_MOTION, m_fShoulderRate, 0.0f);
    // The y velocity is enough, since Travel uses no other component.
    ar.Field(nVer, TRACK_ROBOT_V4_MOTION, m_afTravelVelocity[1], 0.0f);
    if (!ar.IsLoading())
        return;
    m_pDocument = ar.m_pElementDocument;
    // A robot saved in its 3DS form would otherwise show nothing but its load once read again.
    if (m_nForm == 1 && !m_Meshes.Complete())
        m_Meshes.Create(this);
    // The record holds neither the pose an arm move goes to nor the point a travel goes to; the
    // pose follows from the state, as the fixed poses do.
    const float* pPose = m_nState == STATE_LOWERING_TO_PICK    ? PICK_POSE
                         : m_nState == STATE_LOWERING_TO_PLACE ? PLACE_POSE
                                                               : HOME_POSE;
    m_fElbowTarget = pPose[0];
    m_fShoulderTarget = pPose[1];
    // Both travels lack their target after reading: the pick waits for an asker, the place for the
    // next device.
    m_bTravelTargetPending = m_nState == STATE_TRAVEL_TO_PICK || m_nState == STATE_TRAVEL_TO_PLACE;
    // A record older than the motion fields holds neither the joint rates nor the travel
    // velocity: the move it was read in starts again, from the home pose the joints are read in,
    // or the robot would never finish it. Nor does it hold whether a held load has a
    // destination.
    const bool bOld = nVer < TRACK_ROBOT_V4_MOTION;
    // Later records carry the flag itself, so the search is requested for old ones alone, and in
    // the two states where a load is held before the travel.
    m_bDestinationUnknown = bOld && (m_nState == STATE_LIFTING_LOAD || m_nState == STATE_HOLDING);
    m_bTravelRestart = bOld && m_bTravelTargetPending;
    // The four states are those in which MoveArm runs. With rates of zero the joints would never
    // get from home to the pose; where home is itself the target, the move ends in the next step.
    if (bOld && (m_nState == STATE_LOWERING_TO_PICK || m_nState == STATE_LOWERING_TO_PLACE ||
                 m_nState == STATE_LIFTING_LOAD || m_nState == STATE_LIFTING_EMPTY))
        StartArmMove(pPose[0], pPose[1]);
}

void CGLTrackRobot::AddClassProperties(CPropertyList& list)
{
    using R = CGLTrackRobot;
    CGLElement::AddClassProperties(list);
    AddFloatProperty(list, "Speed", &R::GetTravelSpeed, &R::SetTravelSpeed);
    AddFloatProperty(list, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
    AddFloatProperty(list, "BoxXPosn", &R::GetBoxX, &R::SetBoxX);
    AddFloatProperty(list, "BoxYPosn", &R::GetBoxY, &R::SetBoxY);
    AddFloatProperty(list, "BoxZPosn", &R::GetBoxZ, &R::SetBoxZ);
    AddFloatProperty(list, "ArmSpeed", &R::GetArmSpeed, &R::SetArmSpeed);
}

void CGLTrackRobot::GetStandardProperties(CPropertyList& list)
{
    using R = CGLTrackRobot;
    BuildStandardProperties(list);
    // The common group is removed before its replacement of the same name is added, so that it
    // does not appear twice.
    for (const char* psz : {"Dimention", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddScaleProperty(dim, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
    // The same three offsets are listed one by one in AddClassProperties; here they form a group
    // and are shown as lengths.
    CPropertyList& box = AddPropertyGroup(list, "BoxPosition")->GetChildren();
    AddLengthProperty(box, "X", &R::GetBoxX, &R::SetBoxX);
    AddLengthProperty(box, "Y", &R::GetBoxY, &R::SetBoxY);
    AddLengthProperty(box, "Z", &R::GetBoxZ, &R::SetBoxZ);
}

void CGLTrackRobot::ShowContextMenu()
{
    TrackElementMenu(9, 458, nullptr);
}

// The keys must match those in ReadProfile, or a value would be saved and not found again.
void CGLTrackRobot::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileSpeed(strSection, strFile, "Speed", m_fSpeed);
    WriteProfileFloat(strSection, strFile, "Scale", m_fScale);
    WriteProfileFloat(strSection, strFile, "BoxXPosn", m_afBox[0]);
    WriteProfileFloat(strSection, strFile, "BoxYPosn", m_afBox[1]);
    WriteProfileFloat(strSection, strFile, "BoxZPosn", m_afBox[2]);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileColor3(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
    WriteProfileSpeed(strSection, strFile, "ArmSpeed", m_fArmSpeed);
}

void CGLTrackRobot::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using R = CGLTrackRobot;
    using E = CGLElement;
    // Values go in through the setters, so whatever a setter does besides storing also happens for
    // defaults.
    SyncProfileSpeed(strSection, strFile, "Speed", this, &R::GetTravelSpeed, &R::SetTravelSpeed);
    SyncProfileFloat(strSection, strFile, "Scale", this, &E::GetScale, &E::SetScale);
    SyncProfileFloat(strSection, strFile, "BoxXPosn", this, &R::GetBoxX, &R::SetBoxX);
    SyncProfileFloat(strSection, strFile, "BoxYPosn", this, &R::GetBoxY, &R::SetBoxY);
    SyncProfileFloat(strSection, strFile, "BoxZPosn", this, &R::GetBoxZ, &R::SetBoxZ);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileColor3(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", this, &E::GetForm, &E::SetForm);
    SyncProfileSpeed(strSection, strFile, "ArmSpeed", this, &R::GetArmSpeed, &R::SetArmSpeed);
}

void CGLTrackRobot::ExchangeProfileDefaults(int bWrite)
{
    // bWrite chooses the direction; the two callbacks keep writing and reading on the same section
    // and file.
    ExchangeProfileSection(
        bWrite, TRACK_ROBOT_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
