// The robot arm: its swing cycle, hand-over, record and drawing; the registration of the robots.
#include "devices/vehicles/GLRobot.h"

#include "devices/RegisterAllClasses.h"
#include "devices/vehicles/GLAnchorPoint.h"
#include "devices/vehicles/GLRobot2.h"
#include "devices/vehicles/GLRobotPose.h"
#include "devices/vehicles/GLTelescopicRobot.h"
#include "devices/vehicles/GLTrackRobot.h"
#include "devices/vehicles/SerialRobot.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLRobot, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    ROBOT_V1 = 1,         // form word, state, Scale, movement rotation; heading 220 degrees off
    ROBOT_V2_HEADING = 2, // the heading as stored
    ROBOT_VERSION = ROBOT_V2_HEADING,
};
} // namespace

void RegisterRobotClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLRobot>();
    reg.Add<CGLRobot2>();
    reg.Add<CGLCommRobot>();
    RegisterSerialRobotCommands();
    reg.Add<CGLRobot3>();
    reg.Add<CGLTrackRobot>();
    reg.Add<CGLAnchorPoint>();
}

CGLRobot::CGLRobot()
{
    CGLRobot::InitializeElement();
}

void CGLRobot::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fScale = 1.0f;
    SetColor1(0.8f, 0.8f, 0.0f);
    SetColor2(0.2f, 0.2f, 0.2f);
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fRotationX = m_fRotationZ = m_fRotationY = 0.0f;
    m_fCycleTime = 4.0f;
    m_fSavedFloat = 0.0f;
    m_fMovementRotation = -180.0f;
    m_nFormWord = 0;
    m_nState = STATE_READY;
    m_nClassVersion = ROBOT_VERSION;
}

// ---- Simulation ----

float CGLRobot::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    if (m_pHeldObject1 != nullptr || m_nState != STATE_READY || IsPowerOff())
        return 0.0f;
    return m_pNextDevice != nullptr ? m_pNextDevice->GetFreeRoom(this, pLoad) : 0.0f;
}

float CGLRobot::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    if (m_pHeldObject1 != nullptr || m_nState != STATE_READY || m_bPower == 0)
        return 0.0f;
    return m_pNextDevice != nullptr ? m_pNextDevice->PeekFreeRoom(this) : 0.0f;
}

int CGLRobot::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject1 != nullptr || IsPowerOff() || m_nState != STATE_READY)
        return 0;
    TraceArrival(pLoad);
    HoldLoad(pLoad, STATE_CARRYING);
    return 1;
}

int CGLRobot::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || m_bPower == 0)
        return 0;
    const float fHalf = m_fCycleTime * 0.5f;
    CGLElement* pLoad = m_pHeldObject1;
    if (m_nState == STATE_CARRYING && pLoad != nullptr)
    {
        if (m_fSavedFloat <= fHalf)
            m_fSavedFloat += fDt;
        if (m_fSavedFloat >= fHalf)
            m_nState = STATE_AT_PLACE;
    }
    if (m_nState == STATE_AT_PLACE && pLoad != nullptr && m_pNextDevice != nullptr)
    {
        if (pLoad->GetLength() <= m_pNextDevice->GetFreeRoom(this, pLoad) &&
            m_pNextDevice->AddBox(pLoad) != 0)
        {
            m_pHeldObject1 = nullptr;
            m_nState = STATE_RETURNING;
        }
    }
    if (m_pHeldObject1 == nullptr && m_nState == STATE_RETURNING)
    {
        if (m_fSavedFloat <= m_fCycleTime)
            m_fSavedFloat += fDt;
        if (m_fSavedFloat > m_fCycleTime)
        {
            m_fSavedFloat = 0.0f;
            m_nState = STATE_READY;
        }
    }
    return 1;
}

// ---- Archive and properties ----

void CGLRobot::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A stored version above the newest reads as the newest.
    const int nVer = ar.SerializeVersion(ROBOT_VERSION, CArchive::EVERY_VERSION, "CGLRobot");
    ar.Field(m_nFormWord);
    ar.Field(m_nState);
    ar.Field(m_fScale);
    ar.Field(m_fMovementRotation);
    if (ar.IsLoading())
    {
        if (nVer < ROBOT_V2_HEADING)
            m_fRotationZ -= 220.0f;
        m_nClassVersion = ROBOT_VERSION;
        m_pDocument = ar.m_pElementDocument;
    }
}

void CGLRobot::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveSizeProperties(list);
    RemoveColor3Properties(list);
    AddIntProperty(list, "Form", &CGLRobot::GetFormWord, &CGLRobot::SetFormWord);
    AddTimeProperty(list, "CycleTime", &CGLElement::GetCycleTime, &CGLElement::SetCycleTime);
    AddFloatProperty(list, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
    AddFloatProperty(list, "MovementRotation", &CGLRobot::GetMovementRotation,
                     &CGLRobot::SetMovementRotation);
}

void CGLRobot::ShowContextMenu()
{
    TrackElementMenu(9, 458, nullptr);
}

void CGLRobot::Copy(CGLElement* pTarget)
{
    CGLElement::Copy(pTarget);
    if (auto* p = dynamic_cast<CGLRobot*>(pTarget))
        p->m_nFormWord = m_nFormWord;
}

// ---- Drawing ----

void SetPartColour(const CGLElement* pElement, float r, float g, float b)
{
    const GLfloat af[4] = {r, g, b, 1.0f};
    pElement->SetGLColor(r, g, b);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
    pElement->ApplyStateColor(r, g, b);
}

void DrawRobotArm(const CGLElement* pRobot, CQoremuView* pView, float fBodyTurn, float fAxisShift,
                  float fTurn, float fShoulder, float fElbow, int bBody, int bLoad)
{
    const int nSolid = 1;
    const float fScale = pRobot->m_fScale;
    glPushMatrix();
    glScalef(fScale, fScale, fScale);
    if (bBody)
    {
        SetPartColour(pRobot, pRobot->m_fColor1R, pRobot->m_fColor1G, pRobot->m_fColor1B);
        DrawOctagonPlate(1.4, 0.3, nSolid);
    }
    glTranslatef(fAxisShift, 0.3f, 0.0f);
    glRotatef(fBodyTurn + fTurn, 0.0f, 1.0f, 0.0f);
    if (bBody)
    {
        // The turret: two side plates either side of the turn axis, each of the profile
        // (-0.5, 0), (-0.5, 0.7), (0, 0.7), (0.3, 0) and 0.1 thick, and the hub across them.
        for (const double z : {-0.3, 0.3})
        {
            const double zb = z - 0.05, zf = z + 0.05;
            const GLCorner3d plate[8] = {{-0.5, 0.0, zb}, {-0.5, 0.7, zb}, {0.0, 0.7, zb},
                                         {0.3, 0.0, zb},  {0.0, 0.7, zf},  {0.3, 0.0, zf},
                                         {-0.5, 0.7, zf}, {-0.5, 0.0, zf}};
            DrawQuadHexahedron(plate, nSolid);
        }
        SetPartColour(pRobot, pRobot->m_fColor2R, pRobot->m_fColor2G, pRobot->m_fColor2B);
        glPushMatrix();
        glTranslatef(-0.2f, 0.5f, -0.4f);
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        DrawOctagonPlate(0.35, 0.8, nSolid);
        glPopMatrix();
    }
    // The arm bends from the shoulder, 0.2 behind the axis and 0.5 above the turret base.
    glTranslatef(-0.2f, 0.5f, 0.0f);
    glRotatef(fShoulder, 0.0f, 0.0f, 1.0f);
    SetPartColour(pRobot, pRobot->m_fColor1R, pRobot->m_fColor1G, pRobot->m_fColor1B);
    if (bBody)
        DrawBoxOnBase(0.3, 1.8, 0.3, nSolid);
    glTranslatef(0.0f, 1.7f, 0.0f);
    glRotatef(fElbow, 0.0f, 0.0f, 1.0f);
    if (bBody)
        DrawBoxOnBase(0.24, 1.4, 0.24, nSolid);
    glTranslatef(0.0f, 1.3f, 0.0f);
    glRotatef(-180.0f - fShoulder - fElbow, 0.0f, 0.0f, 1.0f); // the wrist points straight down
    if (bBody)
        DrawBoxOnBase(0.15, 0.5, 0.15, nSolid);
    glTranslatef(0.0f, 0.5f, 0.0f);
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    if (bBody)
    {
        SetPartColour(pRobot, pRobot->m_fColor2R, pRobot->m_fColor2G, pRobot->m_fColor2B);
        DrawBoxOnBase(0.4, 0.06, 0.4, nSolid);
    }
    CGLElement* pLoad = pRobot->m_pHeldObject1;
    if (bLoad && pLoad != nullptr && fScale != 0.0f)
    {
        glScalef(1.0f / fScale, 1.0f / fScale, 1.0f / fScale);
        glTranslatef(0.0f, -pLoad->GetHeight(), 0.0f);
        pLoad->Draw(pView);
    }
    glPopMatrix();
}

void CGLRobot::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        // A cycle time of 0 gives p infinite (the resting pose) or undefined (the first one).
        const SArmPose pose = ArmPoseAt(m_fSavedFloat / m_fCycleTime);
        glLoadName(static_cast<GLuint>(m_nId));
        DrawRobotArm(this, pView, -180.0f, 0.0f, ArmPoseTurn(pose, m_fMovementRotation, 0.0f),
                     pose.m_fShoulder, pose.m_fElbow, 1, 1);
    }
    glPopMatrix();
}
