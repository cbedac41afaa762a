/*
 * Works out where cells, aisles and row ends of a block of movable racks lie, and where the racks
 * must stand to open an aisle. Dimensions are read afresh from the stock on each use, and the
 * geometry is done in a local frame with x across the racks, z along the bays and the height
 * between them. Methods that take or give world points pass through that frame, which is rebuilt
 * from the stock's placement at every conversion. The side of a rack on which its aisle lies
 * follows from its parity when racks are paired, and otherwise from the loading reverse value.
 */
#include "devices/storage/MovableCellPositionCalculator.h"

#include "devices/storage/GLMovableStock.h"
#include "kernel/Constants.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

// Takes a snapshot of the stock's dimensions, so a change to the stock shows up at the next call.
// With no stock the defaults of SLayout are returned.
CMovableCellPositionCalculator::SLayout CMovableCellPositionCalculator::Layout() const
{
    SLayout l;
    if (m_pStock == nullptr)
        return l;
    l.W = m_pStock->GetRackWidth();
    l.P = m_pStock->GetRackLength();
    l.S = m_pStock->GetRackSeparation();
    l.fSpace = m_pStock->GetSpace();
    const float t = l.fSpace + l.S;
    // The half is taken only when fSpace exceeds S. With S = 3, fSpace = 0.2 gives t = 3.2 and u =
    // 3.2, while fSpace = 5 gives t = 8 and u = 4.
    l.u = t / 2.0f > l.S ? t / 2.0f : t;
    l.fRackCount = m_pStock->GetRackCount();
    l.bPair = m_pStock->GetPair();
    l.nLoadingReverse = m_pStock->GetLoadingReverseValue();
    l.bFrontWall = m_pStock->GetFrontWall();
    l.bBackWall = m_pStock->GetBackWall();
    l.nRacks = m_pStock->GetBuiltRackCount();
    l.nBays = m_pStock->GetBayCount();
    l.L = static_cast<float>(l.nBays) * l.P;
    return l;
}

// ---- Cells and spaces ----

void CMovableCellPositionCalculator::GetCellPosition(int r, int b, int c, float* pX, float* pHeight,
                                                     float* pZ) const
{
    const SLayout l = Layout();
    const float fr = static_cast<float>(r);
    float x = l.W * (fr - 0.5f) + static_cast<float>(r - 1) * l.fSpace;
    // Paired racks are shifted by u only when r is odd; unpaired racks are all shifted, or none
    // when the loading is reversed. GetSpaceCentre repeats this sum, so the two must change
    // together.
    if (l.bPair)
        x += static_cast<float>(r % 2) * l.u;
    else if (l.nLoadingReverse == 0)
        x += l.u;
    *pX = x;
    *pHeight = 0.0f;
    // The heights are those of the first rack's levels; a level outside its table is at 0.
    if (CGLRack* pRack = m_pStock != nullptr ? m_pStock->GetFirstRack() : nullptr)
    {
        const std::vector<float>& heights = pRack->GetLevelHeights();
        // Levels count from 1, so level c reads entry c - 1. The test for c >= 1 must come before
        // the cast, which would turn a negative level into a huge index.
        if (c >= 1 && static_cast<std::size_t>(c) <= heights.size())
            *pHeight = heights[static_cast<std::size_t>(c) - 1];
    }
    *pZ = l.P * static_cast<float>(b - 1) + l.P * 0.5f;
}

// Keeps the height and z of GetCellPosition but replaces x with that of racks standing side by
// side without gaps: with W = 1.2, rack 3 is centred at 3.0.
void CMovableCellPositionCalculator::GetClosedCellPosition(int r, int b, int c, float* pX,
                                                           float* pHeight, float* pZ)
{
    GetCellPosition(r, b, c, pX, pHeight, pZ);
    *pX = Layout().W * (static_cast<float>(r) - 0.5f);
}

float CMovableCellPositionCalculator::GetTotalWidth()
{
    return m_pStock != nullptr ? m_pStock->GetStockWidth() : 0.0f;
}

// Local x of the middle of the aisle that serves rack r. Paired racks facing each other share one
// aisle: with W = 1, S = 3 and fSpace = 0, u is 3 and m is 2, so rack 2 gives 1.5 + 2 and rack 3
// gives 5.5 - 2, both 3.5.
float CMovableCellPositionCalculator::GetSpaceCentre(int r, int /*nSide*/)
{
    const SLayout l = Layout();
    const float m = l.W / 2.0f + l.u / 2.0f + l.fSpace;
    const float fr = static_cast<float>(r);
    if (l.bPair)
    {
        // The first paired rack has no rack before it to share an aisle with, so its own half
        // width is returned.
        if (r < 2)
            return l.W / 2.0f;
        const float v = l.W * (fr - 0.5f) + static_cast<float>(r - 1) * l.fSpace +
                        static_cast<float>(r % 2) * l.u;
        return r % 2 != 0 ? v - m : v + m;
    }
    if (r < 2)
        return l.nLoadingReverse != 0 ? l.W + l.u : l.W / 2.0f;
    const float w = l.W * (fr - 0.5f) + static_cast<float>(r - 1) * l.fSpace + l.u;
    if (l.nLoadingReverse != 0)
        return w - (l.W / 2.0f + l.u) + m;
    return l.S > l.fSpace ? w - m : l.W + w - m;
}

void CMovableCellPositionCalculator::GetSideAislePoint(int r, int b, float* pX, float* pZ,
                                                       float fReach, int /*nSide*/)
{
    const SLayout l = Layout();
    float x = 0, h = 0, z = 0;
    GetCellPosition(r, b, 1, &x, &h, &z);
    // Measured from the rack's centre: half its width to reach the face, then the reach, held to
    // half the separation so that the point does not pass the middle of the aisle.
    const float e = l.W / 2.0f + std::min(fReach, l.S / 2.0f);
    // Even paired racks and reversed unpaired ones are served from the side of larger x, the
    // others from the side of smaller x.
    const bool bPlus = (l.bPair && r % 2 == 0) || (!l.bPair && l.nLoadingReverse != 0);
    *pX = bPlus ? x + e : x - e;
    *pZ = z;
}

// With a loading reverse value of 1 this holds for rack 1 and for an even last rack, otherwise
// only for an odd last rack. Of six racks, 1 and 6 qualify in the first case and none in the
// second.
int CMovableCellPositionCalculator::IsOuterSide(int r, int /*nSide*/)
{
    const SLayout l = Layout();
    const bool bLast = static_cast<float>(r) == l.fRackCount;
    if (l.nLoadingReverse == 1)
        return r == 1 || (bLast && r % 2 == 0);
    return bLast && r % 2 != 0;
}

// Picks the same racks as IsOuterSide and also tests x. The limits are inclusive and are the near
// edge of the span, so a point inside the span counts as beyond too.
int CMovableCellPositionCalculator::IsBeyondOuterRack(int r, float x, float fLow, float fHigh,
                                                      int /*nSide*/)
{
    const SLayout l = Layout();
    const bool bLast = static_cast<float>(r) == l.fRackCount;
    if (l.nLoadingReverse == 1)
        return (r == 1 && x <= fHigh) || (bLast && r % 2 == 0 && x >= fLow);
    return bLast && r % 2 != 0 && x >= fLow;
}

// Returns a z one bay length outside the row. The front wall is tested first, so with both walls
// the far end is chosen. With no wall the nearer end wins and the exact middle goes to the far
// end: for L = 10 and P = 1, z = 4 gives -1 and z = 5 gives 11.
float CMovableCellPositionCalculator::GetRowEndPosition(float z)
{
    const SLayout l = Layout();
    if (l.bFrontWall)
        return l.L + l.P;
    if (l.bBackWall || z < l.L / 2.0f)
        return -l.P;
    return l.L + l.P;
}

// Makes one leg of the way to the aisle of rack r and returns 1, or returns 0 and moves nothing
// when the point is already in the aisle span or beyond an outer rack. Meant for repeated calls:
// the first leg leaves the row, the next crosses to the aisle.
int CMovableCellPositionCalculator::StepTowardsAisle(float* pX, float* pZ, int r, int /*nBay*/,
                                                     int nSide)
{
    const SLayout l = Layout();
    const float m = GetSpaceCentre(r, nSide);
    const float lo = m - l.S / 2.0f, hi = m + l.S / 2.0f;
    if (IsBeyondOuterRack(r, *pX, lo, hi, nSide) || (lo <= *pX && *pX <= hi))
        return 0;
    // Between the row ends a sideways move would cut through racks, so only z changes here. Once z
    // is outside the row, x may go to the aisle centre.
    if (*pZ > 0.0f && *pZ < l.L)
        *pZ = GetRowEndPosition(*pZ);
    else
    {
        *pX = m;
        *pZ = GetRowEndPosition(*pZ);
    }
    return 1;
}

// ---- World points ----

void CMovableCellPositionCalculator::GetAislePoint(float X, float Y, int r, int /*nBay*/,
                                                   float* pOutX, float* pOutY, int nSide)
{
    float x = 0, h = 0, z = 0;
    // Only z is used from this conversion; it decides which row end is nearer when no wall settles
    // it.
    WorldToLocal(X, 0.0f, Y, &x, &h, &z);
    float H = 0;
    LocalToWorld(GetSpaceCentre(r, nSide), 0.0f, GetRowEndPosition(z), pOutX, &H, pOutY);
}

void CMovableCellPositionCalculator::GetAislePointTowards(float X, float Y, int r, int nBay,
                                                          float* pOutX, float* pOutY)
{
    GetAislePoint(X, Y, r, nBay, pOutX, pOutY, 0);
}

void CMovableCellPositionCalculator::GetCentreWorld(float* pX, float* pHeight, float* pY)
{
    LocalToWorld(GetTotalWidth() / 2.0f, 0.0f, Layout().L / 2.0f, pX, pHeight, pY);
}

void CMovableCellPositionCalculator::GetCellAislePoint(int r, int b, float fReach, int nSide,
                                                       float* pX, float* pY)
{
    float x = 0, z = 0, H = 0;
    // The absolute value keeps a negative reach from pulling the point back into the rack.
    GetSideAislePoint(r, b, &x, &z, std::fabs(fReach), nSide);
    LocalToWorld(x, 0.0f, z, pX, &H, pY);
}

void CMovableCellPositionCalculator::GetAisleEndPoints(int r, int* pFrontOpen, float* pFrontX,
                                                       float* pFrontY, int* pBackOpen,
                                                       float* pBackX, float* pBackY)
{
    const SLayout l = Layout();
    *pFrontOpen = *pBackOpen = 0;
    const float c = GetSpaceCentre(r, 0);
    // An aisle centre outside the stock's width has no open ends. Both flags stay 0 and the
    // coordinates are not written, nor are those of a walled end, so a caller must check each flag
    // before using its point. Without a stock the width is 0 and this exit is taken.
    if (!(c > 0.0f && c < GetTotalWidth()))
        return;
    float H = 0;
    if (!l.bBackWall)
    {
        *pBackOpen = 1;
        LocalToWorld(c, 0.0f, l.L + l.P, pBackX, &H, pBackY);
    }
    if (!l.bFrontWall)
    {
        *pFrontOpen = 1;
        LocalToWorld(c, 0.0f, -l.P, pFrontX, &H, pFrontY);
    }
}

void CMovableCellPositionCalculator::TurnLoadForFront(CGLElement* pElement, CGLElement* pLoad,
                                                      int nIgnored)
{
    // Only a load given without an element is handled here; the other cases go to the base class.
    if (pElement != nullptr || pLoad == nullptr)
    {
        CCellPositionCalculator::TurnLoadForFront(pElement, pLoad, nIgnored);
        return;
    }
    // Paired racks face opposite ways, so odd banks get the half turn here and even banks get it
    // in TurnLoadForBack. A load is thus turned by one of the two methods, not by both.
    if (Layout().bPair && pLoad->GetBank() % 2 != 0)
        pLoad->SetRotationZ(static_cast<float>(NormalizeAngle180(pLoad->GetRotationZ() + 180.0)));
}

void CMovableCellPositionCalculator::TurnLoadForBack(CGLElement* pElement, CGLElement* pLoad,
                                                     int nIgnored)
{
    if (pElement != nullptr || pLoad == nullptr)
    {
        CCellPositionCalculator::TurnLoadForBack(pElement, pLoad, nIgnored);
        return;
    }
    if (Layout().bPair && pLoad->GetBank() % 2 == 0)
        pLoad->SetRotationZ(static_cast<float>(NormalizeAngle180(pLoad->GetRotationZ() + 180.0)));
}

// ---- Rack targets ----

int CMovableCellPositionCalculator::GetRackSlotCount()
{
    const SLayout l = Layout();
    // A built rack of a paired stock counts as two slots.
    return l.bPair ? 2 * l.nRacks : l.nRacks;
}

void CMovableCellPositionCalculator::GetClosedRackPositions(int bTowardsStart,
                                                            std::vector<float>& targets)
{
    const SLayout l = Layout();
    // A negative count is raised to 0 before the cast, which would otherwise ask for an enormous
    // vector.
    targets.resize(static_cast<std::size_t>(std::max(l.nRacks, 0)));
    // The racks stand packed together, and the whole free separation lies either after the last
    // one or before the first.
    const float p0 = bTowardsStart != 0 ? 0.0f : l.S;
    for (std::size_t i = 0; i < targets.size(); ++i)
        targets[i] = p0 + static_cast<float>(i) * l.W;
}

int CMovableCellPositionCalculator::GetOpenRackPositions(int b, int /*nIgnored*/,
                                                         std::vector<float>& targets)
{
    const SLayout l = Layout();
    targets.resize(static_cast<std::size_t>(std::max(l.nRacks, 0)));
    for (std::size_t k = 0; k < targets.size(); ++k)
    {
        const int i = static_cast<int>(k);
        const float fi = static_cast<float>(i);
        if (l.bPair)
        {
            // The chosen rack moves by S only when b is odd, which puts the gap before an odd rack
            // and after an even one. With W = 1 and S = 3, both b = 2 and b = 3 give 0, 1, 5, 6
            // for four racks, as they share that aisle.
            if (i + 1 == b)
                targets[k] = l.S * static_cast<float>(b % 2) + l.W * fi;
            else
                targets[k] = i < b - 1 ? l.W * fi : l.W * fi + l.S;
        }
        else
        {
            // Racks with an index below nBefore stay at the start and the rest move by S. For b =
            // 3, W = 1 and S = 3, four racks stand at 0, 1, 5, 6, or at 0, 1, 2, 6 when reversed.
            const int nBefore = l.nLoadingReverse != 0 ? b : b - 1;
            targets[k] = i < nBefore ? l.W * fi : l.W * fi + l.S;
        }
    }
    return 0;
}

float CMovableCellPositionCalculator::GetRackBaseOffset(int r)
{
    const SLayout l = Layout();
    // Integer division puts racks 1 and 2 in pair 0 and racks 3 and 4 in pair 1. With W = 1 and S
    // = 3, rack 3 gets 2 + 3 = 5 and rack 4 gets 2.
    if (l.bPair)
        return 2.0f * l.W * static_cast<float>((r - 1) / 2) + l.S * static_cast<float>(r % 2);
    return l.W * static_cast<float>(r - 1) + (l.nLoadingReverse == 1 ? l.S : 0.0f);
}

float CMovableCellPositionCalculator::GetRackShiftForAisle(int a, int b)
{
    const SLayout l = Layout();
    float r = 0.0f, h = 0.0f;
    if (l.bPair)
    {
        r = GetRackBaseOffset(a);
        // Makes r + h the same for both racks of a pair: with W = 1 and S = 3, rack 3 has 5 + 0
        // and rack 4 has 2 + 3.
        h = a % 2 != 0 ? 0.0f : l.S;
        const int e = (a - 1) / 2, f = (b - 1) / 2;
        if (e == f)
            return r;
        if (f < e)
            return l.W * static_cast<float>(2 * f);
        return l.W * static_cast<float>(2 * f + 2) + r + h;
    }
    if (l.nLoadingReverse == 1)
        r = l.W * static_cast<float>(a - 1) + l.S;
    else
    {
        r = l.W * static_cast<float>(a - 1);
        h = l.S;
    }
    if (a == b)
        return r;
    if (b < a)
        return l.W * static_cast<float>(b);
    return l.W * static_cast<float>(b + 1) + r + h;
}

// ---- Frame ----

int CMovableCellPositionCalculator::BuildFrame()
{
    if (m_pStock == nullptr)
    {
        m_bFrameBuilt = 0;
        return 0;
    }
    ResetFrame();
    CGLElement& s = *m_pStock;
    // The element keeps its height in Z, the frame in its second component, so Y and Z are swapped
    // for position and rotation alike. The conversions below order their points the same way.
    m_bFrameBuilt =
        m_Frame.SetPlacement(CVect3f(s.GetPositionX(), s.GetPositionZ(), s.GetPositionY()),
                             CVect3f(s.GetRotationX(), s.GetRotationZ(), s.GetRotationY()));
    return m_bFrameBuilt;
}

int CMovableCellPositionCalculator::ResetFrame()
{
    m_Frame.Reset();
    m_bFrameBuilt = 0;
    return 0;
}

void CMovableCellPositionCalculator::WorldToLocal(float X, float H, float Y, float* px, float* ph,
                                                  float* pz)
{
    // Rebuilding each time lets the result follow a stock that has been moved or turned, at the
    // cost of a new frame for every point.
    BuildFrame();
    CVect3f p(X, H, Y);
    m_Frame.WorldToLocal(p);
    *px = static_cast<float>(p.x);
    *ph = static_cast<float>(p.y);
    *pz = static_cast<float>(p.z);
}

void CMovableCellPositionCalculator::LocalToWorld(float x, float h, float z, float* pX, float* pH,
                                                  float* pY)
{
    BuildFrame();
    CVect3f p(x, h, z);
    m_Frame.LocalToWorld(p);
    *pX = static_cast<float>(p.x);
    *pH = static_cast<float>(p.y);
    *pY = static_cast<float>(p.z);
}
