// The deck drawing of the palletizing and depalletizing stations.
#include "devices/loads/StationDeck.h"

#include "devices/loads/LoadShapes.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
constexpr float kDeckThickness = 0.026666667f;
constexpr float kRailHeight = 0.08f;

// In colour 1: legs at both ends and the side rails under the deck; Form 0 adds three middle
// legs and the lower rails.
void DrawLegsAndRails(const CGLElement* pStation, int nForm);
} // namespace

void DrawStationDeck(const CGLElement* pStation, int nDeckStyle, int bArrow)
{
    const float L = pStation->m_fLength, W = pStation->m_fWidth, H = pStation->m_fHeight;
    ApplyElementColor(pStation, pStation->m_fColor2R, pStation->m_fColor2G, pStation->m_fColor2B);
    if (nDeckStyle == 0)
    {
        // The plate hangs down from Height, so its top is level with the zero height from which
        // DrawStationLoads places the loads when fLift is 0.
        glPushMatrix();
        glTranslatef(L / 2.0f, H - kDeckThickness, 0.0f);
        DrawBoxOnBase(L, kDeckThickness, W, 1);
        glPopMatrix();
    }
    else if (nDeckStyle == 2)
    {
        glPushMatrix();
        glTranslatef(L / 2.0f, H - 0.02f, 0.0f);
        DrawRollerRow(L, W, 6, 1);
        glPopMatrix();
    }
    const int nForm = pStation->m_nForm;
    if (nForm != 2)
        DrawLegsAndRails(pStation, nForm);
    if (bArrow)
    {
        // Last: the line drawing leaves the lighting on.
        glColor3f(1.0f, 0.0f, 0.0f);
        glPushMatrix();
        // Raised by one plate thickness so that the lines do not lie in the deck surface, where
        // depth testing could hide them.
        glTranslatef(L / 3.0f, H + kDeckThickness, 0.0f);
        DrawArrowLines(L / 3.0f, 2.0);
        glPopMatrix();
    }
}

namespace
{
void DrawLegsAndRails(const CGLElement* pStation, int nForm)
{
    const float L = pStation->m_fLength, W = pStation->m_fWidth, H = pStation->m_fHeight;
    ApplyElementColor(pStation, pStation->m_fColor1R, pStation->m_fColor1G, pStation->m_fColor1B);
    const float fLeg = W / 15.0f;
    auto legs = [&](float x)
    {
        // Half a leg inside each edge keeps the outer faces flush with the deck: Width 0.75 gives
        // legs 0.05 wide with centres at -0.35 and 0.35.
        for (float y : {-W / 2.0f + fLeg / 2.0f, W / 2.0f - fLeg / 2.0f})
        {
            glPushMatrix();
            glTranslatef(x, 0.0f, y);
            // The legs end where the upper rails begin: at Height 0.7 a leg reaches 0.62 and the
            // rail fills 0.62 to 0.7.
            DrawBoxOnBase(fLeg, H - kRailHeight, fLeg, 1);
            glPopMatrix();
        }
    };
    auto rails = [&](float z)
    {
        for (float y : {-W / 2.0f + fLeg / 2.0f, W / 2.0f - fLeg / 2.0f})
        {
            glPushMatrix();
            glTranslatef(L / 2.0f, z, y);
            DrawBoxOnBase(L, kRailHeight, fLeg, 1);
            glPopMatrix();
        }
    };
    legs(fLeg / 2.0f);
    legs(L - fLeg / 2.0f);
    rails(H - kRailHeight);
    // The caller has already turned Form 2 away, so a Form that is neither 1 nor 2 gets the full
    // frame of Form 0.
    if (nForm == 1)
        return;
    // Inner legs stand at the quarter points: Length 2 puts them at 0.5, 1 and 1.5.
    for (float f : {0.25f, 0.5f, 0.75f})
        legs(L * f);
    rails(H * 0.2f);
}

} // namespace

void DrawStationLoads(const CGLElement* pStation, CQoremuView* pView, float fLift)
{
    glPushMatrix();
    // The shift adds to the matrix already current, so the loads' coordinates count from the
    // station's deck and not from the world origin.
    glTranslatef(0.0f, pStation->m_fHeight + fLift, 0.0f);
    for (CGLElement* p : pStation->m_WorkList)
        if (p != nullptr)
            p->Draw(pView); // each load at its own place on the deck
    glPopMatrix();
}
