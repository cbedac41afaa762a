/*
 * Computes where the cells of a rack block lie and which points a walker passes to reach them.
 * SetFrame and SetLayout supply the matrix and sizes that the other methods read; the results are
 * worked out anew at each call, so a changed layout takes effect at once. A route starts from a
 * world point, which is brought into the block's frame, stepped round the row end there and
 * appended to the list in world coordinates again.
 */
#include "devices/storage/CellPositionCalculator.h"

#include "elements/GLElement.h"
#include "geometry/LocalMatrixCalculator.h"
#include "kernel/Constants.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

// Both pointers are borrowed and never deleted here, so they must stay valid for as long as
// positions are asked.
void CCellPositionCalculator::SetFrame(CElementDocServices* pDocument,
                                       const CLocalMatrixCalculator* pMatrix)
{
    m_pDocument = pDocument;
    m_pLocalMatrix = pMatrix;
}

void CCellPositionCalculator::SetLayout(int nRacks, int nBays, int nLevels, float fCellLength,
                                        float fLevelHeight, float fRackDepth, float fAisleWidth,
                                        float fBackGap, float fBaseHeight)
{
    m_nRackCount = nRacks;
    m_nBayCount = nBays;
    m_nLevelCount = nLevels;
    m_fCellLength = fCellLength;
    m_fLevelHeight = fLevelHeight;
    m_fRackDepth = fRackDepth;
    m_fAisleWidth = fAisleWidth;
    m_fBackGap = fBackGap;
    m_fBaseHeight = fBaseHeight;
}

void CCellPositionCalculator::SetEndsClosed(int bFront, int bBack)
{
    m_bFrontEndClosed = bFront;
    m_bBackEndClosed = bBack;
}

void CCellPositionCalculator::ToFrame(float X, float H, float Y, float* px, float* ph, float* pz)
{
    if (m_pLocalMatrix == nullptr)
    {
        *px = X;
        *ph = H;
        *pz = Y;
        return;
    }
    m_pLocalMatrix->ReferenceToLocalF(m_pDocument, X, H, Y, *px, *ph, *pz);
}

void CCellPositionCalculator::ToWorld(float x, float h, float z, float* pX, float* pH, float* pY)
{
    if (m_pLocalMatrix == nullptr)
    {
        *pX = x;
        *pH = h;
        *pY = z;
        return;
    }
    m_pLocalMatrix->LocalToReferenceF(m_pDocument, x, h, z, *pX, *pH, *pY);
}

void CCellPositionCalculator::GetCellPosition(int r, int b, int c, float* pX, float* pHeight,
                                              float* pZ) const
{
    // The integer divisions count what lies before rack r: (r - 1) / 2 back gaps and r / 2 aisles.
    // With depth 1, aisle 2 and gap 0.5, racks 1 to 4 have their centres at 0.5, 3.5, 5 and 8.
    const float d = m_fRackDepth;
    *pX = static_cast<float>((r - 1) / 2) * m_fBackGap + static_cast<float>(r / 2) * m_fAisleWidth +
          static_cast<float>(r - 1) * d + d / 2.0f;
    *pHeight = static_cast<float>(c - 1) * m_fLevelHeight + m_fBaseHeight;
    *pZ = static_cast<float>(b - 1) * m_fCellLength + m_fCellLength / 2.0f;
}

void CCellPositionCalculator::GetClosedCellPosition(int r, int b, int c, float* pX, float* pHeight,
                                                    float* pZ)
{
    // The qualified call skips any override of GetCellPosition, so this answer stays with the
    // plain formula.
    CCellPositionCalculator::GetCellPosition(r, b, c, pX, pHeight, pZ);
}

float CCellPositionCalculator::GetTotalWidth()
{
    const int n = m_nRackCount;
    return static_cast<float>((n - 1) / 2) * m_fBackGap +
           static_cast<float>(n / 2) * m_fAisleWidth + static_cast<float>(n) * m_fRackDepth;
}

float CCellPositionCalculator::GetSpaceCentre(int r, int nSide)
{
    const float d = m_fRackDepth, g = m_fBackGap, a = m_fAisleWidth;
    // Racks repeat every 2d + g + a. With depth 1, aisle 2 and gap 0.5, rack 3 has its aisle
    // centre at 1 + 4.5 + 1 = 6.5 and its gap centre at 4.5 - 0.25 = 4.25. For the back of rack 1
    // the centre is -0.25, outside the block.
    if (nSide == 0)
        return d + static_cast<float>((r - 1) / 2) * (2.0f * d + g + a) + a / 2.0f;
    return static_cast<float>(r / 2) * (g + 2.0f * d + a) - g / 2.0f;
}

// True where no other rack stands on that side: the back of rack 1, and the last rack's back when
// the count is even or its front when it is odd.
int CCellPositionCalculator::IsOuterSide(int r, int nSide)
{
    const int n = m_nRackCount;
    if (nSide == 1)
        return r == 1 || (r == n && n % 2 == 0);
    return r == n && n % 2 != 0;
}

// An outer side has no far limit, so only the edge of the space next to the rack is tested and a
// point any distance further out counts as being there.
int CCellPositionCalculator::IsBeyondOuterRack(int r, float x, float fLow, float fHigh, int nSide)
{
    const int n = m_nRackCount;
    if (nSide == 1)
        return (r == 1 && x <= fHigh) || (r == n && n % 2 == 0 && x >= fLow);
    return r == n && n % 2 != 0 && x >= fLow;
}

float CCellPositionCalculator::GetRowEndPosition(float z)
{
    const float L = GetRowLength();
    // The front end is the one at z = 0, and its closure is tested first, so it decides when both
    // ends are closed. With both open the nearer end is taken: for 12 bays of 1.1, z = 5 gives
    // -1.1 and z = 8 gives 14.3.
    if (m_bFrontEndClosed)
        return L + m_fCellLength;
    if (m_bBackEndClosed || z < L / 2.0f)
        return -m_fCellLength;
    return L + m_fCellLength;
}

void CCellPositionCalculator::GetSideAislePoint(int r, int b, float* pX, float* pZ, float fReach,
                                                int nSide)
{
    float x = 0, h = 0, z = 0;
    GetCellPosition(r, b, 1, &x, &h, &z);
    const float d = m_fRackDepth;
    float s = SpaceWidth(nSide);
    // An outer side is not limited by a neighbour, so a narrow or zero gap is widened to the rack
    // depth there.
    if (IsOuterSide(r, nSide) && d > s)
        s = d;
    // Measured from the rack's centre: half its depth, then the reach, capped at the middle of the
    // space.
    const float e = std::min(s / 2.0f, fReach) + d / 2.0f;
    const bool bPlus = (nSide == 0 && r % 2 != 0) || (nSide == 1 && r % 2 == 0);
    *pX = bPlus ? x + e : x - e;
    *pZ = z;
}

int CCellPositionCalculator::StepTowardsAisle(float* pX, float* pZ, int r, int, int nSide)
{
    const float s = SpaceWidth(nSide);
    const float m = GetSpaceCentre(r, nSide);
    const float lo = m - s / 2.0f, hi = m + s / 2.0f;
    // Only the across coordinate decides arrival. Within the row the point first leaves along z,
    // keeping x; once outside, it crosses to the middle of the space, so the path does not cut
    // through racks.
    if (IsBeyondOuterRack(r, *pX, lo, hi, nSide) || (lo <= *pX && *pX <= hi))
        return 0;
    if (*pZ > 0.0f && *pZ < GetRowLength())
        *pZ = GetRowEndPosition(*pZ);
    else
    {
        *pX = m;
        *pZ = GetRowEndPosition(*pZ);
    }
    return 1;
}

void CCellPositionCalculator::AddWorldRoutePoint(float x, float z, CPoint2DList& list)
{
    float X = 0, H = 0, Y = 0;
    ToWorld(x, 0.0f, z, &X, &H, &Y);
    list.push_back(CPoint2D{X, Y});
}

// Appends to the list without clearing it or adding the start. With depth 1, aisle 2, gap 0.5,
// four racks, ten bays of 1, open ends, no matrix and reach 0.7, going from (-3, 4) to the front
// of rack 3, bay 6 adds (-3, -1), (6.5, -1) and (6.2, 5.5).
void CCellPositionCalculator::AddCellRoutePoint(float X, float Y, int r, int b, CPoint2DList& list,
                                                float fReach, int nSide)
{
    float x = 0, h = 0, z = 0;
    ToFrame(X, 0.0f, Y, &x, &h, &z);
    // Each step either reaches the space or changes the point; two steps always suffice.
    for (int i = 0; i < 4 && StepTowardsAisle(&x, &z, r, b, nSide); ++i)
        AddWorldRoutePoint(x, z, list);
    GetSideAislePoint(r, b, &x, &z, std::fabs(fReach), nSide);
    AddWorldRoutePoint(x, z, list);
}

void CCellPositionCalculator::GetAislePoint(float X, float Y, int r, int b, float* pOutX,
                                            float* pOutY, int nSide)
{
    float x = 0, h = 0, z = 0;
    ToFrame(X, 0.0f, Y, &x, &h, &z);
    const float s = SpaceWidth(nSide);
    const float m = GetSpaceCentre(r, nSide);
    float px = m, pz = 0.0f;
    // On an open outer side the cell's own side point is given; otherwise the answer is the row
    // end in the middle of the space, even for a start already inside it.
    if (IsBeyondOuterRack(r, x, m - s / 2.0f, m + s / 2.0f, nSide))
        GetSideAislePoint(r, b, &px, &pz, m_fRackDepth, nSide);
    else
        pz = GetRowEndPosition(z);
    float H = 0;
    ToWorld(px, 0.0f, pz, pOutX, &H, pOutY);
}

void CCellPositionCalculator::GetRowEntryPoint(float X, float Y, float* pRX, float* pRY)
{
    float rx = 0, rh = 0, rz = 0;
    ToFrame(*pRX, 0.0f, *pRY, &rx, &rh, &rz);
    // The reference point only chooses the row end, and must be read before the result overwrites
    // it. The other point keeps its x and moves to that end only if it lies within the block's
    // width.
    const float R = GetRowEndPosition(rz);
    float x = 0, h = 0, z = 0;
    ToFrame(X, 0.0f, Y, &x, &h, &z);
    if (x > 0.0f && x < GetTotalWidth())
        z = R;
    float H = 0;
    ToWorld(x, 0.0f, z, pRX, &H, pRY);
}

void CCellPositionCalculator::GetCentreWorld(float* pX, float* pHeight, float* pY)
{
    ToWorld(GetTotalWidth() / 2.0f, 0.0f, GetRowLength() / 2.0f, pX, pHeight, pY);
}

void CCellPositionCalculator::GetCellWorldPosition(int r, int b, int c, float* pX, float* pHeight,
                                                   float* pY)
{
    float x = 0, h = 0, z = 0;
    GetCellPosition(r, b, c, &x, &h, &z);
    ToWorld(x, h, z, pX, pHeight, pY);
}

int CCellPositionCalculator::IsElementOnSide(int nSide, CGLElement* pElement, int r, int b, int c)
{
    if (pElement == nullptr)
        return 0;
    float ex = 0, eh = 0, ez = 0;
    ToFrame(pElement->GetPositionX(), pElement->GetPositionZ(), pElement->GetPositionY(), &ex, &eh,
            &ez);
    float x = 0, h = 0, z = 0;
    GetCellPosition(r, b, c, &x, &h, &z);
    // Side here means lower or higher across than the cell's centre, whichever way the rack faces.
    // An element exactly at the centre is on both sides.
    return nSide == 0 ? ex <= x : ex >= x;
}

namespace
{
void TurnHalfRound(CGLElement* pLoad)
{
    pLoad->SetRotationZ(static_cast<float>(NormalizeAngle180(pLoad->GetRotationZ() + 180.0)));
}
} // namespace

void CCellPositionCalculator::TurnLoadForFront(CGLElement* pElement, CGLElement* pLoad, int)
{
    if (pLoad == nullptr)
        return;
    // Both rules agree for an element standing in the aisle: with depth 1 and aisle 2, the aisle
    // centre 2 is below rack 2's centre 3.5, so a load in that even bank is turned.
    const bool bTurn = pElement != nullptr ? IsElementOnSide(0, pElement, pLoad->GetBank(),
                                                             pLoad->GetBay(), pLoad->GetLevel())
                                           : pLoad->GetBank() % 2 == 0;
    if (bTurn)
        TurnHalfRound(pLoad);
}

void CCellPositionCalculator::TurnLoadForBack(CGLElement* pElement, CGLElement* pLoad, int)
{
    if (pLoad == nullptr)
        return;
    // The opposite choice to TurnLoadForFront, except that an element level with the cell's centre
    // turns the load in both.
    const bool bTurn = pElement != nullptr ? IsElementOnSide(1, pElement, pLoad->GetBank(),
                                                             pLoad->GetBay(), pLoad->GetLevel())
                                           : pLoad->GetBank() % 2 != 0;
    if (bTurn)
        TurnHalfRound(pLoad);
}
