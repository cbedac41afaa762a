// The two-carriage crane's drawing: the longer base, masts and top, both platforms with their
// forks and loads, and the rack frames and pallets of up to four banks. Drawing reads the model
// only.
#include "devices/cranes/GLMultiCrane.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

void CGLMultiCrane::DrawRacks(CQoremuView* pView, int bBody, int bLoads, bool bAll) const
{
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
        SetDrawColor(m_Color4[0], m_Color4[1], m_Color4[2]);
        for (int nBank = 1; nBank <= 4; ++nBank)
            if (aShown[nBank])
                DrawRackFrameAt(pView, nBank, aPlace[nBank]);
    }
    // The stored pallets follow the PalletVisible property here (the draw mode still says how
    // each is drawn); their banks stand by the counts and the double rack alone, whatever the
    // frames show.
    const bool aStored[5] = {false, m_nBankCount > 0, m_nBankCount > 1,
                             bDouble && m_nBankCount >= 3, bDouble && m_nBankCount >= 4};
    if (bLoads && (GetShowMark1() != 0 || bAll))
        for (int nBank = 1; nBank <= 4; ++nBank)
        {
            if (!aStored[nBank])
                continue;
            glPushMatrix();
            glTranslatef(aPlace[nBank], 0.0f, 0.0f);
            DrawRackPallets(RackList(nBank), pView);
            if (m_bShowEditBoxes)
                DrawEditBoxes(nBank, pView);
            glPopMatrix();
        }
}

void CGLMultiCrane::DrawBody(int nSolid) const
{
    SetDrawColor(m_fColor1R, m_fColor1G, m_fColor1B);
    const double L = m_fCranePlatformLength, D = m_fCraneColumnDiameter, H = m_fCraneHeight,
                 B = m_fCraneBaseHeight, W = m_fCraneBaseWidth;
    const double M = std::max(0.0, H - B - B / 2.0);
    const bool bOneMast = m_nForm2 == 1;
    const double r = bOneMast ? L + D + 0.3 : L + 2.0 * D + 0.6;
    const double G = std::max<double>(r, m_fCraneBaseLength);
    const double T = bOneMast ? 1.5 * D : std::max<double>(L + 2.0 * D, m_fCraneBaseLength);
    auto boxAt = [nSolid](double z, double y, double sx, double sy, double sz)
    { DrawBoxAt(z, y, sx, sy, sz, nSolid); };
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
    if (!bOneMast)
        DrawSlopedBlockAt(-D - L, B, 0.5, 0.5, -0.2, -0.3);
    DrawFarRailGuide(L, D, B, nSolid);
}

void CGLMultiCrane::DrawPlatform(CQoremuView* pView, int bBody, int bLoads) const
{
    // One platform box spans both places, whatever platform count a record gave the crane.
    if (bBody)
        DrawPlatformBox(true);
    DrawPlatformFork(pView, bBody, bLoads);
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
        DrawFork(m_fForkPosition2, m_fForkLift2, m_nForkState2, m_pHeldObject1 != nullptr);
    if (bLoads && m_pHeldObject1 != nullptr)
    {
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        m_pHeldObject1->Draw(pView);
    }
    glPopMatrix();
}
