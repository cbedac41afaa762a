/*
 * Reads and writes the stored looks of views, with one Serialize per type serving both directions,
 * so the order of the calls is the file layout. A CViewStateRecord streams its pose, then two
 * lists of viewpoints through OwnedViewPoints, then window, camera and display values; it owns the
 * points and deletes them at its end. Viewpoints and view states gate later fields by the version
 * word at their head, while a catalogue value is streamed ungated. RegisterViewRecordClasses adds
 * the two CObject types to the registry.
 */
#include "document/ViewStateRecord.h"

#include "elements/GLElement.h"
#include "platform/Archive.h"

#include <string>

#include "platform/Safeguards.h"

// The schema number stays apart from the layout versions below: each Serialize streams a version
// word of its own.
IMPLEMENT_SERIAL(CViewPoint, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CQoremuViewCatalogueValue, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterViewRecordClasses(CRuntimeRegistry& reg)
{
    reg.Add<CViewPoint>();
    reg.Add<CQoremuViewCatalogueValue>();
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
    // A new field needs a new constant here, this alias moved on to it, and a place after the
    // fields of the older versions, or older records would be read out of step.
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
    // The version word a catalogue value writes; every version is read in the full form.
    CATALOGUE_VALUE_VERSION = 2,
};

// A span is stored as a date-time is: status, then days.
void Span(CArchive& ar, int& nStatus, CDateTimeSpan& span)
{
    if (ar.IsStoring())
        ar << static_cast<std::int32_t>(nStatus) << span.m_dSpan;
    else
    {
        std::int32_t n;
        ar >> n >> span.m_dSpan;
        // Checked before nStatus is set, so a status such as 3 ends the load and never reaches the
        // viewpoint.
        if (n < 0 || n > 2)
            throw CArchiveException(CArchiveException::generic,
                                    "The model file holds a time span of unknown status " +
                                        std::to_string(n) + ".");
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
    // Reading takes the list apart by hand, count first and then the objects, so that each point
    // can be claimed and null entries dropped: a count of 3 with one null adds two points.
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        CViewPoint* p;
        ar >> p;
        if (p == nullptr)
            continue;
        // ~CViewStateRecord deletes what its lists hold, so a point must have one owner; one
        // entered twice would be deleted twice.
        ar.ClaimOwnership(p);
        list.AddTail(p);
    }
}
} // namespace

void CViewPoint::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(VIEWPOINT_VERSION, "CViewPoint");
    for (float* pf :
         {&m_fDistance, &m_fTargetX, &m_fTargetY, &m_fTargetZ, &m_fElevation, &m_fAzimuth})
        ar.Field(*pf);
    ar.Field(nVer, VIEWPOINT_V2_TIMES, m_StartTime);
    ar.Field(nVer, VIEWPOINT_V2_TIMES, m_EndTime);
    ar.Field<std::int32_t>(nVer, VIEWPOINT_V2_TIMES, m_bHasEnd);
    ar.Field(nVer, VIEWPOINT_V3_RESERVED, m_fReserved1);
    ar.Field(nVer, VIEWPOINT_V3_RESERVED, m_fReserved2);
    ar.Field(nVer, VIEWPOINT_V3_RESERVED, m_nReserved3);
    ar.Field<std::int32_t>(nVer, VIEWPOINT_V4_LAYERS, m_nLayers, 255);
    ar.Field<std::int32_t>(nVer, VIEWPOINT_V4_LAYERS, m_nRepeat, 0);
    // Span takes no version itself, so the gate stands here. A version 4 record ends after the
    // repeat value, and span and status keep what they held.
    if (nVer >= VIEWPOINT_V5_SPAN)
        Span(ar, m_nSpanStatus, m_Span);
    ar.Field<std::int32_t>(nVer, VIEWPOINT_V6_DIFFERENCE, m_nDifferenceMode);
    if (nVer >= VIEWPOINT_V7_CAMERA)
    {
        // The camera is a reference to an object owned elsewhere, so it is not claimed as the
        // listed viewpoints are.
        if (ar.IsStoring())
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
    const int nVer = ar.SerializeVersion(VIEWSTATE_VERSION, "CViewStateRecord");
    // Set on loading alone, so the view can tell which fields the record really held; storing
    // writes VIEWSTATE_VERSION whatever stands here.
    if (ar.IsLoading())
        m_nVersion = nVer;
    ar.Field<std::int32_t>(m_nLayerMask);
    for (float* pf :
         {&m_fDistance, &m_fTargetX, &m_fTargetY, &m_fTargetZ, &m_fElevation, &m_fAzimuth})
        ar.Field(*pf);
    OwnedViewPoints(ar, m_ViewPoints);
    OwnedViewPoints(ar, m_Track);
    for (std::int32_t& n : m_nPlacement)
        ar.Field(n);
    ar.Field<std::int32_t>(m_nShowCommand);
    ar.Field<std::int32_t>(m_bCameraView);
    ar.Field<std::int32_t>(m_nCameraNumber);
    // From here on the fields are gated. A version 3 record ends after the display options, so
    // with nShownFloor 2 it gets floor 2, active 1 and automatic viewpoint 0.
    for (float& f : m_fNavigation)
        ar.Field(nVer, VIEWSTATE_V2_NAVIGATION, f);
    ar.Field<std::int32_t>(nVer, VIEWSTATE_V3_DISPLAY, m_nDisplayOptions);
    ar.Field<std::int32_t>(nVer, VIEWSTATE_V4_PROJECTION, m_bOrthographic);
    ar.Field<std::int32_t>(nVer, VIEWSTATE_V4_PROJECTION, m_nProjection);
    // Older records show the floor the document shows, active.
    ar.Field<std::int32_t>(nVer, VIEWSTATE_V5_FLOOR, m_nFloor, nShownFloor);
    ar.Field<std::int32_t>(nVer, VIEWSTATE_V5_FLOOR, m_bActive, 1);
    ar.Field<std::int32_t>(nVer, VIEWSTATE_V6_AUTO, m_bAutoViewPoint, 0);
}

void CQoremuViewCatalogueValue::Serialize(CArchive& ar)
{
    // Every version is read in the full form; the version word is not kept.
    std::int32_t nVersion = CATALOGUE_VALUE_VERSION;
    ar.Field(nVersion);
    ar.Field<std::int32_t>(m_nLayerMask);
    for (float* pf :
         {&m_fDistance, &m_fTargetX, &m_fTargetY, &m_fTargetZ, &m_fElevation, &m_fAzimuth})
        ar.Field(*pf);
    for (std::int32_t& n : m_nPlacement)
        ar.Field(n);
    ar.Field<std::int32_t>(m_nShowCommand);
    ar.Field<std::int32_t>(m_bCameraView);
    ar.Field<std::int32_t>(m_nCameraNumber);
    // Four values stand where the view state has eight: by their meaning the last four of
    // m_fNavigation, without the steps before them.
    for (float& f : m_fClip)
        ar.Field(f);
    for (int* pn : {&m_nDisplayOptions, &m_bOrthographic, &m_nProjection, &m_nFloor, &m_bActive})
        ar.Field<std::int32_t>(*pn);
}
