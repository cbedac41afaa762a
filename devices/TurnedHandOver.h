#pragma once

#include "elements/GLElement.h"

// Hands pLoad to pTaker turned to fRotationZ. A taker that refuses leaves the load with its
// giver, which offers it again later: the load keeps the turn it had, so that it is turned once
// when it is taken, not once for every refused offer.
inline int AddBoxTurned(CGLElement* pTaker, CGLElement* pLoad, float fRotationZ)
{
    const float fBefore = pLoad->m_fRotationZ;
    pLoad->m_fRotationZ = fRotationZ;
    if (pTaker->AddBox(pLoad))
        return 1;
    pLoad->m_fRotationZ = fBefore;
    return 0;
}
