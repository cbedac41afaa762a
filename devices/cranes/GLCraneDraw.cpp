// The crane's drawing: rail base, masts and top at the travel position, the platform and fork at
// the lift position, the rack frames of both sides, the pallets in their cells, the location
// edit boxes and the IO sections the crane carries. Drawing reads the model only: the frames
// that job messages need are computed from the crane's placement, never captured here.
#include "devices/cranes/GLCrane.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementViewServices.h"
#include "elements/RackModels.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <span>

#include "platform/Safeguards.h"

namespace
{
void Quad(const double n[3], const double a[3], const double b[3], const double c[3],
          const double d[3])
{
    glNormal3dv(n);
    glVertex3dv(a);
    glVertex3dv(b);
    glVertex3dv(c);
    glVertex3dv(d);
}
} // namespace

void CGLCrane::DrawSlopedBlock(double w, double h, double t, double b)
{
    const COutlineFaces outline; // outlined while the Frames switch is on
    // Back face at z = 0; the block reaches b along z at the bottom and t at the top. A
    // negative depth mirrors it toward -z (the faces then turn inside out, so the normals
    // are mirrored as well).
    const double s = (t < 0.0 || b < 0.0) ? -1.0 : 1.0;
    const double x = w / 2.0;
    const double p0[3] = {-x, 0.0, 0.0}, p1[3] = {x, 0.0, 0.0}, p2[3] = {x, h, 0.0},
                 p3[3] = {-x, h, 0.0};
    const double q0[3] = {-x, 0.0, b}, q1[3] = {x, 0.0, b}, q2[3] = {x, h, t}, q3[3] = {-x, h, t};
    const double nBack[3] = {0.0, 0.0, -s}, nLeft[3] = {-1.0, 0.0, 0.0},
                 nRight[3] = {1.0, 0.0, 0.0}, nTop[3] = {0.0, 1.0, 0.0},
                 nBottom[3] = {0.0, -1.0, 0.0};
    // The sloped front leans by the difference of the two depths.
    const double len = std::max(1e-9, std::sqrt(h * h + (b - t) * (b - t)));
    const double nFront[3] = {0.0, s * (b - t) / len, s * h / len};
    glBegin(GL_QUADS);
    Quad(nBack, p0, p3, p2, p1);
    Quad(nLeft, p0, q0, q3, p3);
    Quad(nRight, p1, p2, q2, q1);
    Quad(nFront, q0, q1, q2, q3);
    Quad(nTop, p3, q3, q2, p2);
    Quad(nBottom, p0, p1, q1, q0);
    glEnd();
}

void CGLCrane::SetDrawColor(float r, float g, float b) const
{
    SetElementPartColor(*this, r, g, b);
}

void CGLCrane::DrawBoxAt(double z, double y, double sx, double sy, double sz, int nSolid)
{
    glPushMatrix();
    glTranslated(0.0, y, z);
    DrawBoxOnBase(sx, sy, sz, nSolid);
    glPopMatrix();
}

void CGLCrane::DrawSlopedBlockAt(double z, double y, double w, double h, double t, double b)
{
    glPushMatrix();
    glTranslated(0.0, y, z);
    DrawSlopedBlock(w, h, t, b);
    glPopMatrix();
}

void CGLCrane::DrawFarRailGuide(double L, double D, double B, int nSolid) const
{
    if (m_nForm3 == 1)
        DrawSlopedBlockAt(L + D, B, 0.5, 0.5, 0.2, 0.3);
    else
    {
        DrawBoxAt(L + D + 0.15, B, 0.5, 1.0, 0.3, nSolid);
        DrawSlopedBlockAt(L + D, B + 1.0, 0.5, 0.3, 0.1, 0.3);
    }
}

void CGLCrane::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    // The placement every element draws with: its tilt about X, heading, then tilt about Z.
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bLoads || bBody)
    {
        const CElementViewServices* pServices = GetElementViewServices(pView);
        const bool bAll = pServices != nullptr && pServices->IsShowingHiddenDevices();
        if (bLoads)
            for (CGLElement* p : m_IOSectionList)
                p->Draw(pView);
        glLoadName(static_cast<GLuint>(m_nId));
        glPushMatrix();
        glTranslatef(0.0f, 0.0f, -m_fTravelPosition);
        if (bBody)
            DrawBody(1);
        glTranslatef(0.0f, m_fLiftPosition, 0.0f);
        DrawPlatform(pView, bBody, bLoads);
        glPopMatrix();
        glLoadName(static_cast<GLuint>(m_nId)); // the platform's loads named themselves
        DrawRacks(pView, bBody, bLoads, bAll);
    }
    glPopMatrix();
}

void CGLCrane::DrawRacks(CQoremuView* pView, int bBody, int bLoads, bool bAll) const
{
    const float x = m_fRackSeperation / 2.0f;
    if (bBody && (m_nForm == 0 || m_nForm == 1))
    {
        SetDrawColor(m_Color4[0], m_Color4[1], m_Color4[2]);
        for (int nSide = 1; nSide <= 2; ++nSide)
        {
            const bool bShown =
                (nSide == 1 ? m_nBankCount > 0 : m_nBankCount >= 2) &&
                ((nSide == 1 ? m_bRack1Visible : m_bRack2Visible) || (m_nForm == 0 && bAll));
            if (bShown)
                DrawRackFrameAt(pView, nSide, nSide == 1 ? -x : x);
        }
    }
    if (bLoads)
        DrawSidePallets(pView, m_nPalletDrawMode != 0, bAll);
}

void CGLCrane::DrawRackFrameAt(CQoremuView* pView, int nBank, float x) const
{
    const std::span<const float> bays(m_BaySections), levels(m_LevelPositions);
    glPushMatrix();
    glTranslatef(x, 0.0f, 0.0f);
    if (m_nForm == 0)
        DrawCraneRackFrame(this, pView, 1, m_fBeamHeight, bays, levels);
    else
        DrawCraneRackFrameBraced(this, nBank, pView, 1, m_fBeamHeight, bays, levels);
    glPopMatrix();
}

void CGLCrane::DrawSidePallets(CQoremuView* pView, bool bShowPallets, bool bAll) const
{
    const float x = m_fRackSeperation / 2.0f;
    for (int nSide = 1; nSide <= 2; ++nSide)
    {
        const bool bShown =
            (nSide == 1 ? m_nBankCount > 0 : m_nBankCount > 1) &&
            (((nSide == 1 ? m_bRack1Visible : m_bRack2Visible) && bShowPallets) || bAll);
        if (!bShown)
            continue;
        glPushMatrix();
        glTranslatef(nSide == 1 ? -x : x, 0.0f, 0.0f);
        DrawRackPallets(nSide == 1 ? m_WorkList : m_WorkList2, pView);
        if (m_bShowEditBoxes)
            DrawEditBoxes(nSide, pView);
        glPopMatrix();
    }
}

void CGLCrane::DrawBody(int nSolid) const
{
    SetDrawColor(m_fColor1R, m_fColor1G, m_fColor1B);
    const double L = m_fCranePlatformLength, D = m_fCraneColumnDiameter, H = m_fCraneHeight,
                 B = m_fCraneBaseHeight, W = m_fCraneBaseWidth;
    // A crane lower than one and a half base heights has no mast (it would hang below the rail).
    const double M = std::max(0.0, H - B - B / 2.0);
    const bool bOneMast = m_nForm2 == 1;
    const double dReach = bOneMast ? L + D + 0.3 : L + 2.0 * D + 0.6;
    const double dTop = bOneMast ? 1.5 * D : std::max<double>(L + 2.0 * D, m_fCraneBaseLength);
    auto boxAt = [nSolid](double z, double y, double sx, double sy, double sz)
    { DrawBoxAt(z, y, sx, sy, sz, nSolid); };
    boxAt(bOneMast ? dReach / 2.0 : L / 2.0, 0.0, W, B,
          std::max<double>(dReach, m_fCraneBaseLength));
    const double dFirstMast = bOneMast ? D / 2.0 + L : -D / 2.0;
    boxAt(dFirstMast, B, D, M, D);
    if (!bOneMast)
        boxAt(L + D / 2.0, B, D, M, D);
    // The top rests on the mast tops; with two masts it spans both (centred over the first mast
    // it would hang out over the aisle end and leave the far mast without a top).
    boxAt(bOneMast ? dFirstMast : L / 2.0, B + M, W, B / 2.0, dTop);
    // Rail guides on the base.
    if (!bOneMast)
        DrawSlopedBlockAt(-D, B, 0.5, 0.5, -0.2, -0.3);
    DrawFarRailGuide(L, D, B, nSolid);
}

void CGLCrane::DrawPlatform(CQoremuView* pView, int bBody, int bLoads) const
{
    if (bBody)
        DrawPlatformBox(m_nPlatformLengthWord == 2);
    DrawPlatformFork(pView, bBody, bLoads);
    // A platform taking two loads carries the second at the same place as the first.
    if (bLoads && m_nDoubleMode != 0)
        DrawPlatformLoad(pView, m_pHeldObject1);
}

void CGLCrane::DrawPlatformLoad(CQoremuView* pView, const CGLElement* pLoad) const
{
    if (pLoad == nullptr)
        return;
    // A load taken on stands at local (0, 0, 0): its place is the platform's top centre.
    glPushMatrix();
    glTranslatef(0.0f, m_fCraneBaseHeight, m_fCranePlatformLength / 2);
    pLoad->Draw(pView);
    glPopMatrix();
}

void CGLCrane::DrawPlatformBox(bool bDouble) const
{
    const float L = m_fCranePlatformLength, B = m_fCraneBaseHeight;
    SetDrawColor(m_fColor3R, m_fColor3G, m_fColor3B);
    glPushMatrix();
    glTranslatef(0.0f, B - m_fCranePlatformHeight, bDouble ? 0.0f : L / 2);
    DrawBoxOnBase(m_fCranePlatformWidth, m_fCranePlatformHeight, bDouble ? 2.0f * L : L, 1);
    glPopMatrix();
}

void CGLCrane::DrawPlatformFork(CQoremuView* pView, int bBody, int bLoads) const
{
    const float L = m_fCranePlatformLength, B = m_fCraneBaseHeight;
    if (bBody)
    {
        glPushMatrix();
        glTranslatef(0.0f, B, L / 2);
        DrawFork(m_fForkPosition, m_fForkLift, m_nForkState, m_pHeldObject2 != nullptr);
        glPopMatrix();
    }
    if (bLoads)
        DrawPlatformLoad(pView, m_pHeldObject2);
}

void CGLCrane::DrawFork(float fPosition, float fLift, int nForkState, bool bLoaded) const
{
    const float L = m_fCranePlatformLength;
    SetDrawColor(m_Color5[0], m_Color5[1], m_Color5[2]);
    glPushMatrix();
    if (m_nTrackMode == 1)
    {
        glTranslatef(fPosition, fLift, 0.0f);
        DrawBoxOnBase(m_fCraneArmWidth, m_fCraneArmHeight, m_fCraneArmDepth, 1);
    }
    else if (m_nTrackMode == 2)
    {
        // The sliding platform: end plates, and the slide plate while the cycle moves it.
        glTranslatef(fPosition, 0.0f, 0.0f);
        const float d = m_fCraneArmDepth,
                    h = 0.1f; // plate height: no setting; thin, to read as a plate
        for (float z : {-(L - d) / 2, (L - d) / 2})
        {
            glPushMatrix();
            glTranslatef(0.0f, 0.0f, z);
            DrawBoxOnBase(m_fCraneArmWidth, h, d, 1);
            glPopMatrix();
        }
        const int s = nForkState;
        if (s == 1 || s == 3 || s == 8 || s == 9 || s == 10 || (s == 2 && bLoaded))
        {
            glTranslatef(0.0f, 0.0f, (L - d) / 2 - fLift);
            DrawBoxOnBase(m_fCraneArmWidth, h, d, 1);
        }
    }
    glPopMatrix();
}

void CGLCrane::DrawRackPallets(const CElementList& pallets, CQoremuView* pView) const
{
    const float fCell = m_fRackCellLength;
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, fCell / 2);
    for (CGLElement* p : pallets)
    {
        glPushMatrix();
        glTranslatef(0.0f, LevelPosition(p->m_nLevel), -fCell * static_cast<float>(p->m_nBay));
        // Mode 3: boxes keep a full rack light to draw; the pallet the user selects shows in full.
        const bool bBox = m_nPalletDrawMode == 2 || (m_nPalletDrawMode == 3 && !p->m_bSelected);
        if (bBox)
        {
            // A box is the crane's drawing: it picks as the crane, not as what drew before it.
            glLoadName(static_cast<GLuint>(m_nId));
            SetDrawColor(p->m_fColor1R, p->m_fColor1G, p->m_fColor1B);
            DrawBoxOnBase(0.9 * m_fRackCellWidth, 0.9 * LevelHeight(p->m_nLevel), 0.9 * fCell, 1);
        }
        // Mode 0 (and any other) draws nothing, also in a view that shows everything.
        else if (m_nPalletDrawMode == 1 || m_nPalletDrawMode == 3)
            p->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
}

void CGLCrane::DrawEditBoxes(int nBank, CQoremuView* pView) const
{
    const float fCell = m_fRackCellLength;
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, fCell / 2);
    for (CGLElement* p : m_ChildList)
        if (p != nullptr && p->m_nBank == nBank)
        {
            glPushMatrix();
            glTranslatef(0.0f, LevelPosition(p->m_nLevel), -fCell * static_cast<float>(p->m_nBay));
            p->Draw(pView);
            glPopMatrix();
        }
    glPopMatrix();
}
