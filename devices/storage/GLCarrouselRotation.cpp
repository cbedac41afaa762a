// The carrousel's rotation: turning a stratum to bring a bin to its in or out point, the
// per-step motion, and the store and retrieve hand-shake that holds the rack's cell operations
// back until the bin is there.
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/storage/StratumStatus.h"
#include "elements/CachedCast.h"
#include "kernel/AccelMotion.h"

#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

namespace
{
constexpr float kThere = 0.001f;
} // namespace

// ---- Starting a rotation ----

int CGLCarrousel::StartRotation(int s, int t, float p, int nUp, int nDown, int nThere)
{
    const float b = GetBinPosition(s, t);
    const float L = m_fLoopLength;
    float fDistance = 0.0f;
    bool bUp = true;
    if (m_nRotationMode == 0)
    {
        if (p > b)
        {
            bUp = L - p + b >= p - b;
            fDistance = bUp ? p - b : L - p + b;
        }
        else
        {
            bUp = !(p + L - b > b - p);
            fDistance = bUp ? p + L - b : b - p;
        }
    }
    else if (m_nRotationMode == 2)
        fDistance = p > b ? p - b : p + L - b;
    else
    {
        bUp = false;
        fDistance = p > b ? b + L - p : b - p;
    }
    CAccelMotion* pMotion = m_Motions[static_cast<std::size_t>(t - 1)];
    pMotion->m_dPosition = 0.0;
    pMotion->SetSimpleProfile(m_fSpeed, m_fHAcceleration, m_fCreepDistance, m_fCreepTime);
    pMotion->StartMove(fDistance);
    if (fDistance <= kThere)
        return nThere;
    return bUp ? nUp : nDown;
}

int CGLCarrousel::StartRotationToInPoint(int s, int t)
{
    // A stratum without its records or its in arrow cannot turn toward the point.
    if (GetStratumState(t) == nullptr || t > static_cast<int>(m_Motions.size()) ||
        GetInPoint(t) < 0.0f || s < 1 || s > m_nSpanCount)
        return STRATUM_IDLE;
    return StartRotation(s, t, GetInPoint(t), STRATUM_TO_IN_UP, STRATUM_TO_IN_DOWN, STRATUM_AT_IN);
}

int CGLCarrousel::StartRotationToOutPoint(int s, int t)
{
    if (GetStratumState(t) == nullptr || t > static_cast<int>(m_Motions.size()) ||
        GetOutPoint(t) < 0.0f || s < 1 || s > m_nSpanCount)
        return STRATUM_IDLE;
    return StartRotation(s, t, GetOutPoint(t), STRATUM_TO_OUT_UP, STRATUM_TO_OUT_DOWN,
                         STRATUM_AT_OUT);
}

// ---- Turning ----

void CGLCarrousel::RotateStratum(float x, int t)
{
    if (t < 1 || static_cast<std::size_t>(t) * m_nSpanCount > m_SpanLengths.size())
        return;
    const float L = m_fLoopLength;
    const float P = GetBinPitch();
    float* pBins = m_SpanLengths.data() + static_cast<std::size_t>(t - 1) * m_nSpanCount;
    const float u0 = pBins[0];
    for (int k = 0; k < m_nSpanCount; ++k)
    {
        float f = u0 + static_cast<float>(k) * P;
        if (f >= L)
            f -= L;
        if (x >= 0.0f)
        {
            f += x;
            if (f >= L)
                f -= L;
        }
        else
            f = f + x >= 0.0f ? f + x : f + x + L;
        pBins[k] = f;
    }
}

int CGLCarrousel::PassesPoint(float p, float x, int s, int t) const
{
    const float L = m_fLoopLength;
    const float c = GetBinPosition(s, t);
    float d = c + x;
    // A bin that passes the loop's end in the step also passes the points between where it
    // stood and that end: missed, the stratum would turn on past them lap after lap.
    if (x >= 0.0f)
    {
        const bool bWrapped = d >= L;
        if (bWrapped)
            d -= L;
        return (c <= p && d > p && d > c) || (c >= p && d > p && d < c) || (bWrapped && c <= p);
    }
    const bool bWrapped = d < 0.0f;
    if (bWrapped)
        d += L;
    return (c >= p && ((d < p && d < c) || (d > p && d > c))) || (bWrapped && c < p && d < p);
}

void CGLCarrousel::StepRotation(float fDt)
{
    const int n = static_cast<int>(m_StratumStates.size());
    for (int t = 1; t <= n; ++t)
    {
        clsStatus* r = m_StratumStates[static_cast<std::size_t>(t - 1)];
        const int nState = r->m_nState;
        const bool bIn = nState == STRATUM_TO_IN_UP || nState == STRATUM_TO_IN_DOWN;
        const bool bOut = nState == STRATUM_TO_OUT_UP || nState == STRATUM_TO_OUT_DOWN;
        if (!bIn && !bOut)
            continue;
        float c = 0.0f;
        int bArrived = 0;
        if (m_bAccelMotion)
        {
            CAccelMotion* pMotion = m_Motions[static_cast<std::size_t>(t - 1)];
            const double dBefore = pMotion->m_dPosition;
            float fBudget = fDt;
            bArrived = pMotion->Advance(&fBudget);
            c = static_cast<float>(pMotion->m_dPosition - dBefore);
        }
        else
            c = fDt * m_fSpeed;
        const float x = (nState == STRATUM_TO_IN_UP || nState == STRATUM_TO_OUT_UP) ? c : -c;
        if (!m_bAccelMotion)
        {
            // A point whose arrow was deleted meanwhile is never reached: the stratum stops.
            const float p = bIn ? GetInPoint(t) : GetOutPoint(t);
            bArrived = p < 0.0f || PassesPoint(p, x, r->m_nValue1, t);
        }
        if (bArrived)
            r->m_nState = bIn ? STRATUM_AT_IN : STRATUM_AT_OUT;
        RotateStratum(x, t);
    }
}

int CGLCarrousel::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLRack::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    StepRotation(fDt);
    return 1;
}

int CGLCarrousel::ResetForRun()
{
    if (!CGLRack::ResetForRun())
        return 0;
    for (clsStatus* p : m_StratumStates)
        p->m_nState = STRATUM_IDLE;
    UpdateLocalMatrix();
    ResizeStrata();
    for (clsStatus* p : m_StratumStates)
        p->m_nState = STRATUM_IDLE;
    UpdatePoints();
    return 1;
}

// ---- The hand-shake ----

bool CGLCarrousel::Address(int nBay, int nLevel, int* pBin, int* pStratum) const
{
    const int b = GetLocalBay(nBay);
    if (b < 1 || b > m_nBayCount || nLevel < 1 || nLevel > m_nLevelCount || m_nSpanCellCount < 1 ||
        m_nStratumLevelCount < 1)
        return false;
    *pBin = GetBinOfBay(b);
    *pStratum = GetStratumOfLevel(nLevel);
    return true;
}

bool CGLCarrousel::Gate(int nBay, int nLevel, bool bStore)
{
    int s = 0, t = 0;
    if (!Address(nBay, nLevel, &s, &t) || t > static_cast<int>(m_StratumStates.size()))
        return false;
    clsStatus* r = m_StratumStates[static_cast<std::size_t>(t - 1)];
    if (r->m_nState == STRATUM_IDLE)
    {
        r->m_nValue1 = s;
        r->m_nValue2 = t;
        r->m_nState = bStore ? StartRotationToInPoint(s, t) : StartRotationToOutPoint(s, t);
    }
    return r->m_nState == (bStore ? STRATUM_AT_IN : STRATUM_AT_OUT) && r->m_nValue1 == s;
}

void CGLCarrousel::EndHandshake(int nLevel)
{
    const int t = GetStratumOfLevel(nLevel);
    if (t >= 1 && t <= static_cast<int>(m_StratumStates.size()))
        m_StratumStates[static_cast<std::size_t>(t - 1)]->m_nState = STRATUM_IDLE;
}

// Readiness is answered without ending the hand-shake: a caller that asks every step about
// every cell must not restart the rotation it is waiting for. A cell that cannot be served (for
// a store one that takes no load, as the workers judge a cell: a marked pallet, a pallet of loose
// goods that took a marked carton, plain loads; for a take an empty one) is not ready and turns
// nothing: otherwise a question about it would hold its stratum for a bin no store or take will
// ever end. A cell whose pallet takes more is served like an empty one.
int CGLCarrousel::IsCellReadyToStore(int nBay, int nLevel)
{
    const int nState = GetCellState(nBay, nLevel);
    if (nState == 0 || nState == 4 || nState == 7)
        return 0;
    return Gate(nBay, nLevel, true) ? 1 : 0;
}

int CGLCarrousel::IsCellReadyToRetrieve(int nBay, int nLevel)
{
    const CElementList* pList = GetCellList(nBay, nLevel);
    if (pList == nullptr || pList->empty())
        return 0;
    return Gate(nBay, nLevel, false) ? 1 : 0;
}

int CGLCarrousel::AddBoxToCell(CGLElement* pLoad, int nBay, int nLevel, int* pMerged)
{
    if (pLoad == nullptr || pLoad->GetParentDevice() == nullptr)
        return 0;
    // The initial inventory fills the cells where they stand.
    if (CachedCast<CGLStockPalletManager>(pLoad->GetParentDevice()) != nullptr)
        return CGLRack::AddBoxToCell(pLoad, nBay, nLevel, pMerged);
    if (!Gate(nBay, nLevel, true))
        return 0;
    const int n = CGLRack::AddBoxToCell(pLoad, nBay, nLevel, pMerged);
    if (n != 0)
        EndHandshake(nLevel);
    return n;
}

int CGLCarrousel::AddBoxToCellAuto(CGLElement* pLoad, int nBay, int nLevel, int nKind)
{
    if (!Gate(nBay, nLevel, true))
        return 0;
    const int n = CGLRack::AddBoxToCellAuto(pLoad, nBay, nLevel, nKind);
    if (n != 0)
        EndHandshake(nLevel);
    return n;
}

CGLElement* CGLCarrousel::TakeLoadFromCell(int nBay, int nLevel)
{
    if (!Gate(nBay, nLevel, false))
        return nullptr;
    CGLElement* p = CGLRack::TakeLoadFromCell(nBay, nLevel);
    if (p != nullptr)
        EndHandshake(nLevel);
    return p;
}

CGLElement* CGLCarrousel::PickQuantityFromCell(int nBay, int nLevel, const std::string& strProduct,
                                               const std::string& strKind, int nNeed, int* pTaken,
                                               int bForce)
{
    if (!Gate(nBay, nLevel, false))
    {
        if (pTaken)
            *pTaken = 0;
        return nullptr;
    }
    CGLElement* p =
        CGLRack::PickQuantityFromCell(nBay, nLevel, strProduct, strKind, nNeed, pTaken, bForce);
    if (p != nullptr)
        EndHandshake(nLevel);
    return p;
}

CGLElement* CGLCarrousel::PickProductFromCell(int nBay, int nLevel, const std::string& strProduct,
                                              const std::string& strPack, int nQuantity,
                                              int* pTaken)
{
    // The pack unit names no product extension: the pick takes the product whatever its
    // extension, as every cell pick does. No product names the first product the cell's first
    // load holds: the pick joins pieces of that one product, not of every product it finds.
    const std::string strPicked = strProduct.empty()
                                      ? FirstProductCodeOf(GetFirstLoad(GetCellList(nBay, nLevel)))
                                      : strProduct;
    // An endless carrousel makes a carton of the pack unit asked for.
    return PickQuantityFromCell(nBay, nLevel, strPicked,
                                m_bInfiniteSupply ? strPack : std::string(), nQuantity, pTaken, 0);
}

// ---- Points for cranes and workers ----

bool CGLCarrousel::GetArrowPosition(const CGLEditLocationArrow* pArrow, float* pX, float* pY,
                                    float* pZ) const
{
    if (pArrow == nullptr)
        return false;
    auto* p = const_cast<CGLEditLocationArrow*>(pArrow);
    double X = 0, Y = 0, Z = 0;
    RackToWorld(p->GetLocalX(), p->GetPositionZ(), p->GetLocalY(), &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pY = static_cast<float>(Y);
    *pZ = static_cast<float>(Z);
    return true;
}

bool CGLCarrousel::GetArrowTip(const CGLEditLocationArrow* pArrow, int nLevel, float* pX, float* pY,
                               float* pZ) const
{
    if (pArrow == nullptr)
        return false;
    auto* p = const_cast<CGLEditLocationArrow*>(pArrow);
    int t = GetStratumOfLevel(nLevel);
    if (nLevel < 1 || nLevel > m_nLevelCount)
        t = 1;
    // A level outside the carrousel is answered at the first level of stratum 1, not below the
    // floor or above the top.
    const int k =
        nLevel < 1 || nLevel > m_nLevelCount ? 0 : nLevel - (t - 1) * m_nStratumLevelCount - 1;
    const float a = p->GetLength();
    const float ang = p->GetLocalRotationZ() * std::numbers::pi_v<float> / 180.0f;
    double X = 0, Y = 0, Z = 0;
    RackToWorld(p->GetLocalX() + a * std::cos(ang),
                p->GetPositionZ() + m_fRackBarDiameter +
                    static_cast<float>(k) * (m_fCellHeight + m_fRackBarDiameter),
                p->GetLocalY() - a * std::sin(ang), &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pY = static_cast<float>(Y);
    *pZ = static_cast<float>(Z);
    return true;
}

namespace
{
int StratumOrFirst(const CGLCarrousel& c, int nLevel)
{
    return nLevel >= 1 && nLevel <= c.GetLevelCount() ? c.GetStratumOfLevel(nLevel) : 1;
}
} // namespace

bool CGLCarrousel::GetInPointOfLevel(int nLevel, float* pX, float* pY, float* pZ)
{
    return GetArrowTip(GetInArrow(StratumOrFirst(*this, nLevel)), nLevel, pX, pY, pZ);
}

bool CGLCarrousel::GetOutPointOfLevel(int nLevel, float* pX, float* pY, float* pZ)
{
    return GetArrowTip(GetOutArrow(StratumOrFirst(*this, nLevel)), nLevel, pX, pY, pZ);
}

bool CGLCarrousel::GetInArrowPoint(int nLevel, float* pX, float* pY, float* pZ)
{
    return GetArrowPosition(GetInArrow(StratumOrFirst(*this, nLevel)), pX, pY, pZ);
}

bool CGLCarrousel::GetOutArrowPoint(int nLevel, float* pX, float* pY, float* pZ)
{
    return GetArrowPosition(GetOutArrow(StratumOrFirst(*this, nLevel)), pX, pY, pZ);
}

void CGLCarrousel::GetCellWorldPosition2(int, int, int nLevel, float* pX, float* pY, float* pZ,
                                         int bOut)
{
    if (bOut)
        GetOutPointOfLevel(nLevel, pX, pY, pZ);
    else
        GetInPointOfLevel(nLevel, pX, pY, pZ);
}

void CGLCarrousel::GetCellEntryPoint(int, int, float* pX, float* pY)
{
    float x = 0, h = 0, z = 0;
    if (GetArrowPosition(GetInArrow(1), &x, &h, &z))
    {
        *pX = x;
        *pY = z;
    }
}

void CGLCarrousel::GetCellInputPoint(int, int, float* pX, float* pY)
{
    float x = 0, h = 0, z = 0;
    if (GetArrowPosition(GetOutArrow(1), &x, &h, &z))
    {
        *pX = x;
        *pY = z;
    }
}

bool CGLCarrousel::GetCellPosition(int, int nBay, int nLevel, float* pX, float* pZ, float* pY) const
{
    int s = 0, t = 0;
    if (!Address(nBay, nLevel, &s, &t))
        return false;
    const int b = GetLocalBay(nBay);
    const int j = (b - 1) - (s - 1) * m_nSpanCellCount;
    const int k = (nLevel - 1) - (t - 1) * m_nStratumLevelCount;
    float px = 0, pz = 0, nx = 0, nz = 0;
    GetTrackPoint(GetBinPosition(s, t), &px, &pz, &nx, &nz);
    const float lx = m_fCellWidth / 2.0f;
    const float lz = GetCellAlongBin(j);
    // The bin frame: x outward, up, and the third axis of a right-handed frame along the track.
    const float zx = -nz, zz = nx;
    *pX = px + lx * nx + lz * zx;
    *pY = pz + lx * nz + lz * zz;
    *pZ = m_fRack1stLevelHeight + m_fRackBarDiameter +
          static_cast<float>(t - 1) * GetStratumPitch() +
          static_cast<float>(k) * (m_fCellHeight + m_fRackBarDiameter);
    return true;
}
