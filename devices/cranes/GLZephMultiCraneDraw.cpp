// The double-carriage crane's drawing: with a double fork the two-carriage crane's body and one
// platform twice a cell long carrying both forks side by side; without it the single crane's
// body and platform. Drawing reads the model only.
#include "devices/cranes/GLZephMultiCrane.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

void CGLZephMultiCrane::DrawBody(int nSolid) const
{
    if (m_bDoubleFork)
        CGLMultiCrane::DrawBody(nSolid);
    else
        CGLCrane::DrawBody(nSolid);
}

void CGLZephMultiCrane::DrawPlatform(CQoremuView* pView, int bBody, int bLoads) const
{
    if (m_bDoubleFork)
        DrawDoubleFork(pView, bBody, bLoads);
    else
        CGLCrane::DrawPlatform(pView, bBody, bLoads);
}

void CGLZephMultiCrane::DrawDoubleFork(CQoremuView* pView, int bBody, int bLoads) const
{
    const float L = m_fCranePlatformLength;
    if (bBody)
    {
        SetDrawColor(m_fColor3R, m_fColor3G, m_fColor3B);
        glPushMatrix();
        // The carriage's frame already holds the element's place and turn: moving there again
        // would draw the platform away from the mast.
        glTranslatef(0.0f, m_fCraneBaseHeight - m_fCranePlatformHeight, 0.0f);
        DrawBoxOnBase(m_fCranePlatformWidth, m_fCranePlatformHeight, 2.0f * L, 1);
        glPopMatrix();
    }
    // The carriage order says which fork stands at the front place of the platform.
    glPushMatrix();
    if (m_nCarriageOrder == 1)
        DrawFork2(pView, bBody, bLoads);
    else
        DrawFork1(pView, bBody, bLoads);
    glTranslatef(0.0f, 0.0f, -L);
    if (m_nCarriageOrder == 1)
        DrawFork1(pView, bBody, bLoads);
    else
        DrawFork2(pView, bBody, bLoads);
    glPopMatrix();
}

void CGLZephMultiCrane::DrawFork1(CQoremuView* pView, int bBody, int bLoads) const
{
    const float L = m_fCranePlatformLength, B = m_fCraneBaseHeight;
    glPushMatrix();
    glTranslatef(0.0f, B, L / 2);
    // The crane's own fork by its track mode: none, lifting arm or sliding platform.
    if (bBody)
        DrawFork(m_fForkPosition, m_fForkLift, m_nForkState, m_pHeldObject2 != nullptr);
    if (bLoads && m_pHeldObject2 != nullptr)
        m_pHeldObject2->Draw(pView);
    glPopMatrix();
}
