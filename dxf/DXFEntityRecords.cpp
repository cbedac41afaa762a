#include "dxf/DXFEntityRecords.h"

#include "dxf/DXFArchiveHelpers.h"
#include "dxf/DXFTableRecords.h"

#include <vector>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CVertex, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLineListEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CArcListEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CEllipseListEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CPolylineListEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLWPolylineListEntry, CPolylineListEntry, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTraceListEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(C3DFaceListEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSolidEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CMLineVertex, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CMLineEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSplineEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CPointEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CPolygonListEntry, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterDXFEntityClasses(CRuntimeRegistry& reg)
{
    reg.Add<CVertex>();
    reg.Add<CLineListEntry>();
    reg.Add<CArcListEntry>();
    reg.Add<CEllipseListEntry>();
    reg.Add<CPolylineListEntry>();
    reg.Add<CLWPolylineListEntry>();
    reg.Add<CTraceListEntry>();
    reg.Add<C3DFaceListEntry>();
    reg.Add<CSolidEntry>();
    reg.Add<CMLineVertex>();
    reg.Add<CMLineEntry>();
    reg.Add<CSplineEntry>();
    reg.Add<CPointEntry>();
    reg.Add<CPolygonListEntry>();
}

int MatchDXFColour(float fRed, float fGreen, float fBlue)
{
    static constexpr float aColours[7][3] = {
        {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.5f},
        {0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f}};
    for (int i = 0; i < 7; ++i)
        if (fRed == aColours[i][0] && fGreen == aColours[i][1] && fBlue == aColours[i][2])
            return i + 1;
    return 0;
}

namespace
{
enum : int
{
    VERTEX_V1 = 1,          // x, y, z
    VERTEX_V2_POLYLINE = 2, // + bulge, face indexes, flags, widths
};

// The gates of lines, arcs, ellipses and polylines.
enum : int
{
    LINESTYLE_V2_LTYPE_NAME = 2,  // + line-type name, resolved by name
    LINESTYLE_V3_LTYPE_INDEX = 3, // + line-type index
    LINESTYLE_V4_COLOUR = 4,      // colour number in place of the older colour form
    LINESTYLE_V5_LAYER = 5,       // + layer (polylines: flags, mesh array, layer, widths)
    LINESTYLE_V6_LTSCALE = 6,     // + line-type scale
};

enum : int
{
    TRACE_V2_COLOUR_LAYER = 2, // colour number and layer in place of the older colour form
    FACE_V2_COLOUR = 2,        // colour number in place of the older colour form
    FACE_V3_LAYER = 3,         // + layer
    SOLID_V2_LAYER = 2,        // + layer
    SOLID_V3_CORNERS = 3,      // + the four corners
    SPLINE_V2_LTYPE = 2,       // + line-type index
    MLINE_V2_LTSCALE = 2,      // + line-type scale
    GROUP_V2_TRACES = 2,       // + traces and ellipses
    GROUP_V3_SOLIDS = 3,       // + solids
    GROUP_V4_LWPOLYLINES = 4,  // + light-weight polylines
    GROUP_V5_MLINES = 5,       // + multilines and splines
};

// The older colour form: three floats, read as the nearest colour number.
void OlderColour(CArchive& ar, int nVer, std::int16_t& nColour)
{
    if (ar.IsStoring() || nVer >= LINESTYLE_V4_COLOUR)
        return;
    float f[3];
    ar >> f[0] >> f[1] >> f[2];
    nColour = static_cast<std::int16_t>(MatchDXFColour(f[0], f[1], f[2]));
}

// Line-type name and index, then the colour; the layer and the scale follow the record's own
// members in SerializeStyleTail.
void SerializeStyleHead(CArchive& ar, int nVer, CDXFLineStyle& style)
{
    ar.Field(nVer, LINESTYLE_V2_LTYPE_NAME, style.m_strLTypeName);
    // The data entry is not at hand while a record loads: only the built-in names resolve.
    if (ar.IsLoading() && nVer >= LINESTYLE_V2_LTYPE_NAME && nVer < LINESTYLE_V3_LTYPE_INDEX)
        style.m_nLTypeIndex = FindDXFLineTypeIndex(style.m_strLTypeName, nullptr);
    ar.Field(nVer, LINESTYLE_V3_LTYPE_INDEX, style.m_nLTypeIndex);
    if (nVer >= LINESTYLE_V4_COLOUR)
        dxfar::Colour(ar, style.m_nColour);
}

void SerializeLayer(CArchive& ar, int nVer, CDXFLineStyle& style)
{
    ar.Field(nVer, LINESTYLE_V5_LAYER, style.m_nLayerIndex);
}

void SerializeLTScale(CArchive& ar, int nVer, CDXFLineStyle& style)
{
    ar.Field(nVer, LINESTYLE_V6_LTSCALE, style.m_fLTScale);
}

// An owned list read anew: what it held is deleted first.
void OwnedList(CArchive& ar, CObList& list, const CRuntimeClass* pClass)
{
    if (ar.IsLoading())
        DeleteObListObjects(list);
    SerializeOwnedObList(ar, list, pClass);
}

// A damaged record may hold empty entries in a list of points or entities that carry nothing;
// they are left out, so that drawing the rest never reaches one.
void DropEmptyEntries(CArchive& ar, CObList& list)
{
    if (ar.IsLoading())
        std::erase(list.m_aObjects, nullptr);
}

void NewCorners(CObList& corners)
{
    for (int i = 0; i < 4; ++i)
        corners.AddTail(new CVertex);
}
} // namespace

void CVertex::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CVertex");
    ar.Field(m_fX);
    ar.Field(m_fY);
    ar.Field(m_fZ);
    ar.Field(nVer, VERTEX_V2_POLYLINE, m_fBulge);
    for (std::int32_t& n : m_nFaceIndex)
        ar.Field(nVer, VERTEX_V2_POLYLINE, n);
    ar.Field(nVer, VERTEX_V2_POLYLINE, m_nFlags);
    ar.Field(nVer, VERTEX_V2_POLYLINE, m_fStartWidth);
    ar.Field(nVer, VERTEX_V2_POLYLINE, m_fEndWidth);
}

void CLineListEntry::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CLineListEntry");
    OlderColour(ar, nVer, m_Style.m_nColour);
    m_Start.Serialize(ar);
    m_End.Serialize(ar);
    SerializeStyleHead(ar, nVer, m_Style);
    SerializeLayer(ar, nVer, m_Style);
    SerializeLTScale(ar, nVer, m_Style);
}

void CArcListEntry::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CArcListEntry");
    OlderColour(ar, nVer, m_Style.m_nColour);
    ar.Field(m_fStartAngle);
    ar.Field(m_fEndAngle);
    ar.Field(m_fRadius);
    m_Centre.Serialize(ar);
    SerializeStyleHead(ar, nVer, m_Style);
    SerializeLayer(ar, nVer, m_Style);
    SerializeLTScale(ar, nVer, m_Style);
}

void CEllipseListEntry::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CEllipseListEntry");
    OlderColour(ar, nVer, m_Style.m_nColour);
    ar.Field(m_fStart);
    ar.Field(m_fEnd);
    ar.Field(m_fRatio);
    m_Centre.Serialize(ar);
    m_Axis.Serialize(ar);
    SerializeStyleHead(ar, nVer, m_Style);
    SerializeLayer(ar, nVer, m_Style);
    SerializeLTScale(ar, nVer, m_Style);
}

CPolylineListEntry::~CPolylineListEntry()
{
    DeleteObListObjects(m_Vertices);
    for (CObject* p : m_MeshVertices.m_aObjects)
        delete p;
}

void CPolylineListEntry::SerializeForm(CArchive& ar, int nVer)
{
    OlderColour(ar, nVer, m_Style.m_nColour);
    OwnedList(ar, m_Vertices, RUNTIME_CLASS(CVertex));
    SerializeStyleHead(ar, nVer, m_Style);
    if (nVer >= LINESTYLE_V5_LAYER)
    {
        ar.Field(m_nFlags);
        if (ar.IsStoring())
            m_MeshVertices.Serialize(ar);
        else
        {
            CObList mesh;
            for (CObject* p : m_MeshVertices.m_aObjects)
                delete p;
            m_MeshVertices.m_aObjects.clear();
            SerializeOwnedObList(ar, mesh, RUNTIME_CLASS(CVertex));
            m_MeshVertices.m_aObjects = std::move(mesh.m_aObjects);
        }
        ar.Field(m_Style.m_nLayerIndex);
        ar.Field(m_fStartWidth);
        ar.Field(m_fEndWidth);
    }
    SerializeLTScale(ar, nVer, m_Style);
}

void CPolylineListEntry::Serialize(CArchive& ar)
{
    SerializeForm(ar, ar.SerializeVersion(m_nVersion, "CPolylineListEntry"));
}

void CLWPolylineListEntry::Serialize(CArchive& ar)
{
    // Its first version holds every member.
    ar.SerializeVersion(m_nVersion, "CLWPolylineListEntry");
    SerializeForm(ar, LINESTYLE_V6_LTSCALE);
}

CTraceListEntry::CTraceListEntry()
{
    NewCorners(m_Corners);
}

void CTraceListEntry::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CTraceListEntry");
    if (nVer >= TRACE_V2_COLOUR_LAYER)
    {
        dxfar::Colour(ar, m_nColour);
        ar.Field(m_nLayerIndex);
    }
    else
        OlderColour(ar, nVer, m_nColour);
    OwnedList(ar, m_Corners, RUNTIME_CLASS(CVertex));
}

C3DFaceListEntry::C3DFaceListEntry()
{
    NewCorners(m_Corners);
}

void C3DFaceListEntry::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "C3DFaceListEntry");
    ar.Field(m_nWord);
    ar.Field(m_strText2);
    if (nVer < FACE_V2_COLOUR)
        OlderColour(ar, nVer, m_nColour);
    ar.Field(m_strText1);
    if (nVer >= FACE_V2_COLOUR)
        dxfar::Colour(ar, m_nColour);
    ar.Field(nVer, FACE_V3_LAYER, m_nLayerIndex);
    OwnedList(ar, m_Corners, RUNTIME_CLASS(CVertex));
}

void CSolidEntry::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CSolidEntry");
    dxfar::Colour(ar, m_nColour);
    ar.Field(nVer, SOLID_V2_LAYER, m_nLayerIndex);
    // Stored with the model, a solid without its corners would come back as a point at the
    // origin; records of older versions have none and keep those of a new record.
    if (nVer >= SOLID_V3_CORNERS)
        for (CVertex& corner : m_Corners)
            corner.Serialize(ar);
}

void CMLineVertex::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CMLineVertex");
    for (float* pf : {m_fPosition, m_fDirection, m_fMiter})
        for (int i = 0; i < 3; ++i)
            ar.Field(pf[i]);
    dxfar::Values(ar, m_aParameters);
    dxfar::Values(ar, m_aStarts);
}

bool CMLineVertex::GetElementPoint(std::size_t nElement, std::size_t nSegment,
                                   float afPoint[3]) const
{
    if (nElement >= m_aStarts.size() || m_aStarts[nElement] < 0)
        return false;
    const auto nStart = static_cast<std::size_t>(m_aStarts[nElement]);
    const std::size_t nAlong = nStart + 1 + nSegment;
    if (nElement + 1 < m_aStarts.size() &&
        nAlong >= static_cast<std::size_t>(std::max(0, m_aStarts[nElement + 1])))
        return false;
    if (nAlong >= m_aParameters.size())
        return false;
    for (int i = 0; i < 3; ++i)
        afPoint[i] = m_fPosition[i] + static_cast<float>(m_aParameters[nAlong]) * m_fDirection[i] +
                     static_cast<float>(m_aParameters[nStart]) * m_fMiter[i];
    return true;
}

bool CMLineVertex::HasSecondParameter() const
{
    if (m_aStarts.empty() || m_aStarts[0] < 0)
        return false;
    // The first element's own second parameter: one past its end is the next element's first.
    const std::size_t nSecond = static_cast<std::size_t>(m_aStarts[0]) + 1;
    if (m_aStarts.size() > 1 && nSecond >= static_cast<std::size_t>(std::max(0, m_aStarts[1])))
        return false;
    return nSecond < m_aParameters.size() && m_aParameters[nSecond] != 0.0;
}

void CMLineEntry::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CMLineEntry");
    OwnedList(ar, m_Vertices, RUNTIME_CLASS(CMLineVertex));
    DropEmptyEntries(ar, m_Vertices);
    dxfar::Colour(ar, m_nColour);
    ar.Field(m_nLayerIndex);
    ar.Field(m_fScale);
    ar.Field(m_nJustification);
    ar.Field(m_nFlags);
    ar.Field(m_nVertexCount);
    ar.Field(m_nElementCount);
    dxfar::Reference<CMLineStyleEntry>(ar, m_Style);
    // Stored with the model, a multiline without its line-type scale would come back dashed at
    // scale 1; records of the first version have none.
    ar.Field(nVer, MLINE_V2_LTSCALE, m_fLTScale);
}

CSplineEntry::~CSplineEntry()
{
    DeleteObListObjects(m_ControlPoints);
    DeleteObListObjects(m_FitPoints);
}

void CSplineEntry::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CSplineEntry");
    dxfar::Colour(ar, m_nColour);
    ar.Field(m_nLayerIndex);
    OwnedList(ar, m_ControlPoints, RUNTIME_CLASS(CVertex));
    OwnedList(ar, m_FitPoints, RUNTIME_CLASS(CVertex));
    DropEmptyEntries(ar, m_ControlPoints);
    DropEmptyEntries(ar, m_FitPoints);
    dxfar::Values(ar, m_aKnots);
    for (std::int32_t* pn : {&m_nDegree, &m_nFitCount, &m_nControlCount, &m_nKnotCount, &m_nFlags})
        ar.Field(*pn);
    for (float* pf : {&m_fTolerance1, &m_fUnused, &m_fTolerance2, &m_fLTScale})
        ar.Field(*pf);
    for (float* pf : {m_fStartTangent, m_fEndTangent})
        for (int i = 0; i < 3; ++i)
            ar.Field(pf[i]);
    dxfar::Values(ar, m_aWeights);
    // Stored with the model, a spline without its line type would come back drawn as its layer's;
    // records of the first version have none and take the layer's.
    ar.Field(nVer, SPLINE_V2_LTYPE, m_nLTypeIndex);
}

void CPointEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CPointEntry");
    ar.Field(m_fX);
    ar.Field(m_fY);
    ar.Field(m_fZ);
}

CPolygonListEntry::~CPolygonListEntry()
{
    for (CObList* pList : {&m_Lines, &m_Polylines, &m_LWPolylines, &m_Faces, &m_Arcs, &m_Traces,
                           &m_Ellipses, &m_Solids, &m_MLines, &m_Splines})
        DeleteObListObjects(*pList);
}

void CPolygonListEntry::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CPolygonListEntry");
    const struct
    {
        CObList* m_pList;
        const CRuntimeClass* m_pClass;
        int m_nSince;
    } aLists[] = {
        {&m_Traces, RUNTIME_CLASS(CTraceListEntry), GROUP_V2_TRACES},
        {&m_Ellipses, RUNTIME_CLASS(CEllipseListEntry), GROUP_V2_TRACES},
        {&m_Solids, RUNTIME_CLASS(CSolidEntry), GROUP_V3_SOLIDS},
        {&m_LWPolylines, RUNTIME_CLASS(CLWPolylineListEntry), GROUP_V4_LWPOLYLINES},
        {&m_MLines, RUNTIME_CLASS(CMLineEntry), GROUP_V5_MLINES},
        {&m_Splines, RUNTIME_CLASS(CSplineEntry), GROUP_V5_MLINES},
        {&m_Faces, RUNTIME_CLASS(C3DFaceListEntry), 1},
        {&m_Arcs, RUNTIME_CLASS(CArcListEntry), 1},
        {&m_Lines, RUNTIME_CLASS(CLineListEntry), 1},
        {&m_Polylines, RUNTIME_CLASS(CPolylineListEntry), 1},
    };
    for (const auto& list : aLists)
        if (nVer >= list.m_nSince)
        {
            OwnedList(ar, *list.m_pList, list.m_pClass);
            DropEmptyEntries(ar, *list.m_pList);
        }
}

void FillPolyfaceVertexArray(CPolylineListEntry& polyline)
{
    if ((polyline.m_nFlags & 64) == 0)
        return;
    std::vector<CObject*>& aVertices = polyline.m_Vertices.m_aObjects;
    std::size_t nFaces = 0;
    for (auto it = aVertices.rbegin(); it != aVertices.rend(); ++it)
    {
        const std::int32_t nFlags = *it != nullptr ? static_cast<const CVertex*>(*it)->m_nFlags : 0;
        if ((nFlags & 128) == 0 || (nFlags & 64) != 0)
            break;
        ++nFaces;
    }
    const std::size_t nMesh = aVertices.size() - nFaces;
    for (CObject* p : polyline.m_MeshVertices.m_aObjects)
        delete p;
    polyline.m_MeshVertices.m_aObjects.assign(
        aVertices.begin(), aVertices.begin() + static_cast<std::ptrdiff_t>(nMesh));
    aVertices.erase(aVertices.begin(), aVertices.begin() + static_cast<std::ptrdiff_t>(nMesh));
}
