// The robot with a pick queue drawn: the box form with the swing cycle's poses, or the meshes.
#include "devices/vehicles/GLRobot.h"
#include "devices/vehicles/GLRobot2.h"
#include "elements/ElementDrawFrame.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
// Draws the robot either from boxes or from six meshes, both posed by the same lookup: the share
// of the cycle gone by picks a pose, and PoseTurn makes its entry an angle about the vertical. The
// mesh form then chains the joints, each drawn in the frame left by the one before, down to the
// held load in the hand. The base turn of -44 belongs to the box form; Draw takes it off again for
// the meshes.
constexpr float ROBOT2_BASE_TURN = -44.0f;
}

// The limit of 0.55 is 22/40, where the last full-turn row ends and the swing back begins.
float CGLRobot2::PoseTurn(const SArmPose& pose, float p) const
{
    if (pose.m_nTurnKind != ARM_TURN_FRACTION)
        return ArmPoseTurn(pose, m_fMovement, ROBOT2_BASE_TURN);
    // Up to the place pose the arm turns from the current turn; after it, from the start.
    const float fFrom = p <= 0.55f ? m_fCurrentTurn : 0.0f;
    return ROBOT2_BASE_TURN + fFrom + pose.m_fTurn * m_fMovement;
}

void CGLRobot2::DrawBoxForm(CQoremuView* pView, int bBody, int bLoad) const
{
    const float p = m_fSavedFloat / m_fCycleTime;
    const SArmPose pose = ArmPoseAt(p);
    DrawRobotArm(this, pView, 220.0f, 0.1f, PoseTurn(pose, p), pose.m_fShoulder, pose.m_fElbow,
                 bBody, bLoad);
}

void CGLRobot2::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bLoads || bBody)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        if (m_nForm != 1)
            DrawBoxForm(pView, bBody, bLoads);
        else
        {
            const float p = m_fSavedFloat / m_fCycleTime;
            const SArmPose pose = ArmPoseAt(p);
            // Adding 44 cancels ROBOT2_BASE_TURN and must change with it: a current turn of 30 and
            // 5/11 of a move of -90 give about -10.9.
            const float fYaw = PoseTurn(pose, p) + 44.0f;
            const float fShoulder = pose.m_fShoulder + 30.0f;
            const float fElbow = -0.5f * pose.m_fElbow - 29.0f;
            const int nPick = m_nId;
            glScalef(m_fScale, m_fScale, m_fScale);
            glScalef(m_fScale, m_fScale, m_fScale);
            glTranslatef(0.0f, 0.11284f, 0.0f);
            // Just the drawing depends on bBody; the transforms run regardless, so the load lands
            // in the hand even when the body is not drawn.
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::BASE, pView, nPick);
            glRotatef(fYaw, 0.0f, 1.0f, 0.0f);
            glTranslatef(-0.005824f, 0.48048f, -0.147056f);
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::COLUMN, pView, nPick);
            glTranslatef(-0.25844f, 0.10192f, 0.23296f);
            glRotatef(fShoulder, 0.0f, 0.0f, 1.0f);
            glTranslatef(0.08372f, 0.91728f, 0.0f);
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::LOWER_ARM, pView, nPick);
            glTranslatef(0.02184f, 0.05824f, -0.12376f);
            glRotatef(fElbow, 0.0f, 0.0f, 1.0f);
            glTranslatef(-1.11384f, 0.21476f, 0.0f);
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::UPPER_ARM, pView, nPick);
            glTranslatef(-0.376376f, 0.02184f, 0.03276f);
            // Cancels the shoulder and elbow, leaving the hand at 90 degrees in every pose: a
            // shoulder of 0 and an elbow of 21 need 69 here.
            glRotatef(90.0f - fShoulder - fElbow, 0.0f, 0.0f, 1.0f);
            glTranslatef(-0.206024f, 0.0f, 0.0f);
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::WRIST, pView, nPick);
            glTranslatef(-0.206024f, 0.0f, 0.0f);
            if (bBody)
                m_Meshes.Draw(CRobotMeshes::HAND, pView, nPick);
            glTranslatef(-0.22f, 0.0f, 0.0f);
            if (bLoads && m_pHeldObject1 != nullptr && m_fScale != 0.0f)
            {
                glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
                glScalef(1.0f / m_fScale, 1.0f / m_fScale, 1.0f / m_fScale);
                glTranslatef(0.0f, -m_pHeldObject1->GetHeight(), 0.0f);
                m_pHeldObject1->Draw(pView);
            }
        }
    }
    glPopMatrix();
}
