#include "document/ViewStateRecord.h"

#include <string>

#include "elements/GLElement.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CViewPoint, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterViewRecordClasses(CRuntimeRegistry& reg)
{
    reg.Add<CViewPoint>();
}

namespace
{
enum : int
{
    VIEWPOINT_V1 = 1,            // pose
    VIEWPOINT_V2_TIMES = 2,      // + start, end, has end
    VIEWPOINT_V3_RESERVED = 3,   // + reserved values
    VIEWPOINT_V4_LAYERS = 4,     // + layers, repeat
    VIEWPOINT_V5_SPAN = 5,       // + span
    VIEWPOINT_V6_DIFFERENCE = 6, // + difference mode
    VIEWPOINT_V7_CAMERA = 7,     // + camera
    VIEWPOINT_VERSION = VIEWPOINT_V7_CAMERA,
};

enum : int
{
    VIEWSTATE_V1 = 1,
    VIEWSTATE_V2_NAVIGATION = 2,
    VIEWSTATE_V3_DISPLAY = 3,
    VIEWSTATE_V4_PROJECTION = 4,
    VIEWSTATE_V5_FLOOR = 5,
    VIEWSTATE_V6_AUTO = 6,
    VIEWSTATE_VERSION = VIEWSTATE_V6_AUTO,
};

template <class T>
void Value(CArchive& ar, T& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void Int(CArchive& ar, int& n)
{
    std::int32_t n32 = n;
    Value(ar, n32);
    n = n32;
}

// A span is stored as a date-time is: status, then days.
void Span(CArchive& ar, int& nStatus, CDateTimeSpan& span)
{
    if (ar.IsStoring())
        ar << static_cast<std::int32_t>(nStatus) << span.m_dSpan;
    else
    {
        std::int32_t n;
        ar >> n >> span.m_dSpan;
        if (n < 0 || n > 2)
            throw CArchiveException(CArchiveException::generic,
                                    "The model file holds a time span of unknown status " + std::to_string(n) + ".");
        nStatus = n;
    }
}

void OwnedViewPoints(CArchive& ar, CObList& list)
{
    if (ar.IsStoring())
    {
        list.Serialize(ar);
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        CViewPoint* p;
        ar >> p;
        if (p == nullptr)
            continue;
        ar.ClaimOwnership(p);
        list.AddTail(p);
    }
}
} // namespace

void CViewPoint::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(VIEWPOINT_VERSION, "CViewPoint");
    const bool bStoring = ar.IsStoring();
    for (float* pf : {&m_fDistance, &m_fTargetX, &m_fTargetY, &m_fTargetZ, &m_fElevation, &m_fAzimuth})
        Value(ar, *pf);
    if (bStoring || nVer >= VIEWPOINT_V2_TIMES)
    {
        Value(ar, m_StartTime);
        Value(ar, m_EndTime);
        Int(ar, m_bHasEnd);
    }
    if (bStoring || nVer >= VIEWPOINT_V3_RESERVED)
    {
        Value(ar, m_fReserved1);
        Value(ar, m_fReserved2);
        Value(ar, m_nReserved3);
    }
    if (bStoring || nVer >= VIEWPOINT_V4_LAYERS)
    {
        Int(ar, m_nLayers);
        Int(ar, m_nRepeat);
    }
    else
    {
        m_nLayers = 255;
        m_nRepeat = 0;
    }
    if (bStoring || nVer >= VIEWPOINT_V5_SPAN)
        Span(ar, m_nSpanStatus, m_Span);
    if (bStoring || nVer >= VIEWPOINT_V6_DIFFERENCE)
        Int(ar, m_nDifferenceMode);
    if (bStoring || nVer >= VIEWPOINT_V7_CAMERA)
    {
        if (bStoring)
            ar.WriteObject(m_pCamera);
        else
            ar >> m_pCamera;
    }
}

CViewStateRecord::~CViewStateRecord()
{
    DeleteObListObjects(m_ViewPoints);
    DeleteObListObjects(m_Track);
}

void CViewStateRecord::Serialize(CArchive& ar, int nShownFloor)
{
    const bool bStoring = ar.IsStoring();
    const int nVer = ar.SerializeVersion(VIEWSTATE_VERSION, "CViewStateRecord");
    Int(ar, m_nLayerMask);
    for (float* pf : {&m_fDistance, &m_fTargetX, &m_fTargetY, &m_fTargetZ, &m_fElevation, &m_fAzimuth})
        Value(ar, *pf);
    OwnedViewPoints(ar, m_ViewPoints);
    OwnedViewPoints(ar, m_Track);
    for (std::int32_t& n : m_nPlacement)
        Value(ar, n);
    Int(ar, m_nShowCommand);
    Int(ar, m_bCameraView);
    Int(ar, m_nCameraNumber);
    if (bStoring || nVer >= VIEWSTATE_V2_NAVIGATION)
        for (float& f : m_fNavigation)
            Value(ar, f);
    if (bStoring || nVer >= VIEWSTATE_V3_DISPLAY)
        Int(ar, m_nDisplayOptions);
    if (bStoring || nVer >= VIEWSTATE_V4_PROJECTION)
    {
        Int(ar, m_bOrthographic);
        Int(ar, m_nProjection);
    }
    if (bStoring || nVer >= VIEWSTATE_V5_FLOOR)
    {
        Int(ar, m_nFloor);
        Int(ar, m_bActive);
    }
    else
    {
        m_nFloor = nShownFloor;
        m_bActive = 1;
    }
    if (bStoring || nVer >= VIEWSTATE_V6_AUTO)
        Int(ar, m_bAutoViewPoint);
    else
        m_bAutoViewPoint = 0;
}
