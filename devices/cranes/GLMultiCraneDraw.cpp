// The two-carriage crane's drawing: the longer base, masts and top, both platforms with their
// forks and loads, and the rack frames and pallets of up to four banks. Drawing reads the model
// only.
#include "devices/cranes/GLMultiCrane.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementViewServices.h"
#include "elements/RackModels.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <algorithm>
#include <span>

#include "platform/Safeguards.h"

namespace
{
void MultiCraneDrawSetDrawColor(float r, float g, float b)
{
    const GLfloat af[4] = {r, g, b, 1.0f};
    glColor3f(r, g, b);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
}
} // namespace

void CGLMultiCrane::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (!bLoads && !bBody)
    {
        glPopMatrix();
        return;
    }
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

    const float x = m_fRackSeperation / 2.0f;
    const float aPlace[5] = {0.0f, -x, x, -(x + m_fRackCellWidth), x + m_fRackCellWidth};
    // Which banks stand: Form 0 by the visibility flags, Form 1 every bank of a double-deep rack.
    bool aShown[5] = {};
    const bool bDouble = m_bDoubleRack != 0;
    if (m_nForm == 0)
    {
        aShown[1] = m_nBankCount > 0 && m_bRack1Visible;
        aShown[2] = m_nBankCount > 1 && m_bRack2Visible;
        aShown[3] = bDouble && m_nBankCount >= 3 && m_bRack1Visible;
        aShown[4] = bDouble && m_nBankCount >= 4 && m_bRack2Visible;
    }
    else if (m_nForm == 1)
    {
        aShown[1] = m_nBankCount > 0 && (m_bRack1Visible || bDouble);
        aShown[2] = m_nBankCount > 1 && (m_bRack2Visible || bDouble);
        aShown[3] = bDouble && m_nBankCount >= 3;
        aShown[4] = bDouble && m_nBankCount >= 4;
    }
    if (bBody)
    {
        MultiCraneDrawSetDrawColor(m_Color4[0], m_Color4[1], m_Color4[2]);
        const std::span<const float> bays(m_BaySections), levels(m_LevelPositions);
        for (int nBank = 1; nBank <= 4; ++nBank)
        {
            if (!aShown[nBank])
                continue;
            glPushMatrix();
            glTranslatef(aPlace[nBank], 0.0f, 0.0f);
            if (m_nForm == 0)
                DrawCraneRackFrame(this, pView, 1, m_fBeamHeight, bays, levels);
            else
                DrawCraneRackFrameBraced(this, nBank, pView, 1, m_fBeamHeight, bays, levels);
            glPopMatrix();
        }
    }
    if (bLoads && (m_nPalletDrawMode != 0 || bAll))
        for (int nBank = 1; nBank <= 4; ++nBank)
        {
            if (!aShown[nBank])
                continue;
            glPushMatrix();
            glTranslatef(aPlace[nBank], 0.0f, 0.0f);
            DrawRackPallets(RackList(nBank), pView);
            if (m_bShowEditBoxes)
                DrawEditBoxes(nBank, pView);
            glPopMatrix();
        }
    glPopMatrix();
}

void CGLMultiCrane::DrawBody(int nSolid) const
{
    MultiCraneDrawSetDrawColor(m_fColor1R, m_fColor1G, m_fColor1B);
    const double L = m_fCranePlatformLength, D = m_fCraneColumnDiameter, H = m_fCraneHeight,
                 B = m_fCraneBaseHeight, W = m_fCraneBaseWidth;
    const double M = std::max(0.0, H - B - B / 2.0);
    const bool bOneMast = m_nForm2 == 1;
    const double r = bOneMast ? L + D + 0.3 : L + 2.0 * D + 0.6;
    const double G = std::max<double>(r, m_fCraneBaseLength);
    const double T = bOneMast ? 1.5 * D : std::max<double>(L + 2.0 * D, m_fCraneBaseLength);
    auto boxAt = [nSolid](double z, double y, double sx, double sy, double sz)
    {
        glPushMatrix();
        glTranslated(0.0, y, z);
        DrawBoxOnBase(sx, sy, sz, nSolid);
        glPopMatrix();
    };
    if (bOneMast)
    {
        boxAt((L + D + 0.3) / 2.0 - L / 2.0, 0.0, W, B, G + L);
        boxAt(L + D / 2.0, B, D, M, D);
        boxAt(L + D / 2.0, B + M, W, B / 2.0, T);
    }
    else
    {
        boxAt(0.0, 0.0, W, B, G + L);
        boxAt(-L - D / 2.0, B, D, M, D);
        boxAt(L + D / 2.0, B, D, M, D);
        boxAt(0.0, B + M, W, B / 2.0, T + L);
    }
    auto block = [](double z, double y, double w, double h, double t, double b)
    {
        glPushMatrix();
        glTranslated(0.0, y, z);
        DrawSlopedBlock(w, h, t, b);
        glPopMatrix();
    };
    if (!bOneMast)
        block(-D - L, B, 0.5, 0.5, -0.2, -0.3);
    if (m_nForm3 == 1)
        block(L + D, B, 0.5, 0.5, 0.2, 0.3);
    else
    {
        boxAt(L + D + 0.15, B, 0.5, 1.0, 0.3);
        block(L + D, B + 1.0, 0.5, 0.3, 0.1, 0.3);
    }
}

void CGLMultiCrane::DrawPlatform(CQoremuView* pView, int bBody, int bLoads) const
{
    // The platform box spanning both places, platform 1's fork and load.
    CGLCrane::DrawPlatform(pView, bBody, bLoads);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -m_fCranePlatformLength);
    DrawFork2(pView, bBody, bLoads);
    glPopMatrix();
}

void CGLMultiCrane::DrawFork2(CQoremuView* pView, int bBody, int bLoads) const
{
    const float L = m_fCranePlatformLength, B = m_fCraneBaseHeight;
    glPushMatrix();
    glTranslatef(0.0f, B, L / 2);
    if (bBody)
    {
        MultiCraneDrawSetDrawColor(m_Color5[0], m_Color5[1], m_Color5[2]);
        if (m_nTrackMode == 1)
        {
            glPushMatrix();
            glTranslatef(m_fForkPosition2, m_fForkLift2, 0.0f);
            DrawBoxOnBase(m_fCraneArmWidth, m_fCraneArmHeight, m_fCraneArmDepth, 1);
            glPopMatrix();
        }
        else if (m_nTrackMode == 2)
        {
            glPushMatrix();
            glTranslatef(m_fForkPosition2, 0.0f, 0.0f);
            const float d = m_fCraneArmDepth, h = 0.1f;
            for (float z : {-(L - d) / 2, (L - d) / 2})
            {
                glPushMatrix();
                glTranslatef(0.0f, 0.0f, z);
                DrawBoxOnBase(m_fCraneArmWidth, h, d, 1);
                glPopMatrix();
            }
            const int s = m_nForkState2;
            if (s == 1 || s == 3 || s == 8 || s == 9 || s == 10 ||
                (s == 2 && m_pHeldObject1 != nullptr))
            {
                glTranslatef(0.0f, 0.0f, (L - d) / 2 - m_fForkLift2);
                DrawBoxOnBase(m_fCraneArmWidth, h, d, 1);
            }
            glPopMatrix();
        }
    }
    if (bLoads && m_pHeldObject1 != nullptr)
    {
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        m_pHeldObject1->Draw(pView);
    }
    glPopMatrix();
}
