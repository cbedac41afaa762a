// Where a worker stands and reaches at the temporary placement station for one load: the input
// and output ends of the station at the load's height and across-position, and the middle of
// the station there.
#include "data/KariokiRecords.h"
#include "devices/storage/GLKarioki.h"

#include <string>

#include "platform/Safeguards.h"

namespace
{
const char* const kPickPointsFullCaseOnly = "FULL_CASE_ONLY";

// The three points of a load: both ends and the middle, at the load's height and y.
void LoadPickPoints(CGLKarioki& station, CGLElement* pLoad, CGLKarioki::SPickPoints& pts)
{
    const double h = pLoad->GetPositionZ(), w = pLoad->GetPositionY();
    float* const apOut[3] = {pts.afInput, pts.afOutput, pts.afReach};
    const double au[3] = {station.EndCoordinate(station.GetInputDirection(), station.m_fInputGap),
                          station.EndCoordinate(station.GetOutputDirection(), station.m_fOutputGap),
                          0.0};
    for (int i = 0; i < 3; ++i)
        station.GetShelfPoint(au[i], h, w, &apOut[i][0], &apOut[i][1], &apOut[i][2]);
}

// The station's own points where no load answers a query by key, holder or return.
void StationPickPoints(CGLKarioki& station, CGLKarioki::SPickPoints& pts)
{
    station.GetInputPointByDummy(std::string(), &pts.afInput[0], &pts.afInput[1], &pts.afInput[2],
                                 nullptr);
    station.GetOutputPointByLoad(std::string(), &pts.afOutput[0], &pts.afOutput[1],
                                 &pts.afOutput[2]);
    station.GetPlacePointForLoad(&pts.afReach[0], &pts.afReach[1], &pts.afReach[2], nullptr);
}
} // namespace

void CGLKarioki::GetPickPointsByKey(const std::string& strKey, SPickPoints& points)
{
    // Only loads answer: a spot reserved for a load keeps its label after the load has come and
    // got a place of its own, so a worker sent there would reach into an empty spot.
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsDummy() && (strKey.empty() || p->m_strBarCode == strKey))
            return LoadPickPoints(*this, p, points);
    StationPickPoints(*this, points);
}

// The key is handed back: an empty one becomes the return container the load belongs in.
void CGLKarioki::GetPickPointsForReturn(CGLElement* pLoad, std::string& strKey, SPickPoints& points)
{
    if (strKey.empty() && IsJobRequestKindEnabled(5) && pLoad != nullptr)
        strKey = m_tableOriconReturn.FindOwnerKey(pLoad->m_strBarCode);
    const std::string& strUsed = strKey;
    for (auto it = m_WorkList.rbegin(); it != m_WorkList.rend(); ++it)
        if (*it != nullptr && !(*it)->IsDummy() &&
            (strUsed.empty() || (*it)->m_strBarCode == strUsed))
            return LoadPickPoints(*this, *it, points);
    StationPickPoints(*this, points);
}

void CGLKarioki::GetPickPointsOfHolder(CGLElement* pLoad, SPickPoints& points)
{
    for (CGLElement* p = pLoad; p != nullptr; p = p->m_pParentDevice)
        if (p->m_pParentDevice == this)
            return LoadPickPoints(*this, p, points);
    StationPickPoints(*this, points);
}

void CGLKarioki::GetProductPickPoints(const std::string& strKind, int nSource,
                                      const std::string& strProduct, SPickPoints& points)
{
    CGLElement* pSource = nullptr;
    if (strKind == kPickPointsFullCaseOnly)
        pSource = FindSourceForProduct(strKind, strProduct, nSource);
    else
    {
        int nPieces = 0;
        pSource = FindSourceWithFewest(nSource, strProduct, &nPieces);
        if (pSource == nullptr)
            pSource = FindSourceForProduct(strKind, strProduct, nSource > 0 ? 1 : nSource);
    }
    if (pSource != nullptr)
        return LoadPickPoints(*this, pSource, points);
    GetInputPointForLoad(&points.afInput[0], &points.afInput[1], &points.afInput[2], nullptr);
    GetOutputStandPoint(&points.afOutput[0], &points.afOutput[1], &points.afOutput[2]);
    GetPlacePointForLoad(&points.afReach[0], &points.afReach[1], &points.afReach[2], nullptr);
}

bool CGLKarioki::GetLoadReachPoint(CGLElement* pLoad, float* pX, float* pHeight, float* pY)
{
    GetShelfPoint(pLoad->GetPositionX(), pLoad->GetPositionZ() + m_fHeight / 30.0f,
                  pLoad->GetPositionY(), pX, pHeight, pY);
    return true;
}

bool CGLKarioki::GetLoadOutputStandPoint(CGLElement* pLoad, float* pX, float* pHeight, float* pY)
{
    const float fAside = pLoad->GetLength() + m_fOutputGap;
    GetShelfPoint(pLoad->GetPositionX() + (m_nOutputDirection != 0 ? -fAside : fAside),
                  pLoad->GetPositionZ() + m_fHeight / 30.0f, pLoad->GetPositionY(), pX, pHeight,
                  pY);
    return true;
}

bool CGLKarioki::GetLoadInputStandPoint(CGLElement* pLoad, float* pX, float* pHeight, float* pY)
{
    const float fAside = pLoad->GetLength() + m_fInputGap;
    GetShelfPoint(pLoad->GetPositionX() + (m_nInputDirection != 0 ? -fAside : fAside),
                  pLoad->GetPositionZ() + m_fHeight / 30.0f, pLoad->GetPositionY(), pX, pHeight,
                  pY);
    return true;
}

namespace
{
using LoadPointQuery = bool (CGLKarioki::*)(CGLElement*, float*, float*, float*);

void AnswerLoadPoint(CGLKarioki& station, LoadPointQuery pfnQuery, CGLElement* pLoad, double* pX,
                     double* pZ, double* pY)
{
    float af[3] = {};
    (station.*pfnQuery)(pLoad, &af[0], &af[1], &af[2]);
    double* const apOut[3] = {pX, pZ, pY};
    for (int i = 0; i < 3; ++i)
        if (apOut[i] != nullptr)
            *apOut[i] = af[i];
}
} // namespace

void CGLKarioki::GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    if (pLoad == nullptr || pLoad == this || pLoad->GetParentDevice() != this)
        return CGLElement::GetPositionAsDouble(pLoad, pX, pZ, pY);
    AnswerLoadPoint(*this, &CGLKarioki::GetLoadReachPoint, pLoad, pX, pZ, pY);
}

void CGLKarioki::GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    if (pLoad == nullptr || pLoad == this || pLoad->GetParentDevice() != this)
        return CGLElement::GetInletPointFor(pLoad, pX, pZ, pY);
    AnswerLoadPoint(*this, &CGLKarioki::GetLoadOutputStandPoint, pLoad, pX, pZ, pY);
}

void CGLKarioki::GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY)
{
    if (pLoad == nullptr || pLoad == this || pLoad->GetParentDevice() != this)
        return CGLElement::GetOutletPointFor(pLoad, pX, pZ, pY);
    AnswerLoadPoint(*this, &CGLKarioki::GetLoadInputStandPoint, pLoad, pX, pZ, pY);
}

float CGLKarioki::GetDimensionOffset(int nKind, int bUpper)
{
    if ((nKind == 1 || nKind == 2) && (bUpper == 0 || bUpper == 1))
        return bUpper == 1 ? 100.0f : 1.0f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}
