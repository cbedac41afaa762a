#pragma once

#include "elements/GLElement.h"

// What the palletizing and depalletizing stations share: where a load on their deck may run to
// before it is held (a load's third free float), and the drawing of their roller deck.

// The X up to which a load may run on a station's deck before the station holds it.
inline float GetLoadHoldPosition(const CGLElement* pLoad)
{
    return pLoad->m_fAux3;
}
inline void SetLoadHoldPosition(CGLElement* pLoad, float fX)
{
    pLoad->m_fAux3 = fX;
}

// The speed a load runs with on a station deck: none while it is held; its own when it has one;
// otherwise the station's conveying speed (loads made without a speed of their own would
// otherwise never leave the deck).
inline float StationLoadSpeed(CGLElement* pLoad, float fStationSpeed)
{
    if (pLoad->GetLinkWord() != 0)
        return 0.0f;
    const float v = pLoad->GetSpeed();
    return v > 0.0f ? v : fStationSpeed;
}

// Draws a station deck in its own frame (X along Length, height up, Y across, centred): the deck
// in colour 2 by style (0 plate, 1 none, 2 rollers), the red direction arrow when bArrow, and by
// Form the legs and rails in colour 1 (Form 2: deck only; 1: end legs and side rails; 0: also
// the middle legs and lower rails).
void DrawStationDeck(const CGLElement* pStation, int nDeckStyle, int bArrow);
// Draws the loads of the work list at their places on the deck, raised to Height + fLift.
void DrawStationLoads(const CGLElement* pStation, CQoremuView* pView, float fLift);
