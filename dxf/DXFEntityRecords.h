#pragma once

#include "platform/CheckedLink.h"
#include "platform/ObList.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>
#include <vector>

class CMLineStyleEntry;

// The drawable geometry of a drawing: vertices, lines, arcs and circles, ellipses, polylines,
// traces, solids, 3-D faces, multilines, splines and points, and the entity group that holds
// one run of them. Coordinates are as the file gives them; colours are colour numbers (-1 when
// the file gives none); layers and line types are indexes into the data entry's tables.

class CVertex : public CObject
{
    DECLARE_SERIAL(CVertex)
public:
    void Serialize(CArchive& ar) override;

    float m_fX = 0.0f, m_fY = 0.0f, m_fZ = 0.0f;    // groups 10, 20, 30
    float m_fBulge = 0.0f;                          // 42
    std::int32_t m_nFaceIndex[4] = {};              // 71-74
    std::int32_t m_nFlags = 0;                      // 70
    float m_fStartWidth = 0.0f, m_fEndWidth = 0.0f; // 40, 41
    std::int32_t m_nVersion = 2;
};

// What lines, arcs, ellipses and polylines share: colour, line type, layer and line-type scale.
struct CDXFLineStyle
{
    std::int16_t m_nColour = -1;
    std::string m_strLTypeName;
    std::int32_t m_nLTypeIndex = 0;
    std::int32_t m_nLayerIndex = 0;
    float m_fLTScale = 1.0f;
};

class CLineListEntry : public CObject
{
    DECLARE_SERIAL(CLineListEntry)
public:
    void Serialize(CArchive& ar) override;

    CVertex m_Start, m_End;
    CDXFLineStyle m_Style;
    std::int32_t m_nVersion = 6;
};

class CArcListEntry : public CObject
{
    DECLARE_SERIAL(CArcListEntry)
public:
    void Serialize(CArchive& ar) override;

    CVertex m_Centre;
    float m_fRadius = 0.0f;
    float m_fStartAngle = 0.0f, m_fEndAngle = 0.0f; // degrees
    CDXFLineStyle m_Style;
    std::int32_t m_nVersion = 6;
};

class CEllipseListEntry : public CObject
{
    DECLARE_SERIAL(CEllipseListEntry)
public:
    void Serialize(CArchive& ar) override;

    CVertex m_Centre, m_Axis;
    float m_fRatio = 0.0f;
    float m_fStart = 0.0f, m_fEnd = 0.0f; // degrees
    CDXFLineStyle m_Style;
    std::int32_t m_nVersion = 6;
};

class CPolylineListEntry : public CObject
{
    DECLARE_SERIAL(CPolylineListEntry)
public:
    CPolylineListEntry() = default;
    ~CPolylineListEntry() override;
    CPolylineListEntry(const CPolylineListEntry&) = delete;
    CPolylineListEntry& operator=(const CPolylineListEntry&) = delete;

    void Serialize(CArchive& ar) override;

    CObList m_Vertices; // owned CVertex
    CDXFLineStyle m_Style;
    std::int32_t m_nFlags = 0; // 70
    CObArray m_MeshVertices;   // owned CVertex, taken from the front of the vertex list
    float m_fStartWidth = 0.0f, m_fEndWidth = 0.0f;
    std::int32_t m_nVersion = 6;

protected:
    explicit CPolylineListEntry(std::int32_t nVersion) : m_nVersion(nVersion) {}
    void SerializeForm(CArchive& ar, int nVer);
};

class CLWPolylineListEntry : public CPolylineListEntry
{
    DECLARE_SERIAL(CLWPolylineListEntry)
public:
    CLWPolylineListEntry() : CPolylineListEntry(1) {}
    void Serialize(CArchive& ar) override;
};

class CTraceListEntry : public CObject
{
    DECLARE_SERIAL(CTraceListEntry)
public:
    CTraceListEntry();
    ~CTraceListEntry() override { DeleteObListObjects(m_Corners); }
    CTraceListEntry(const CTraceListEntry&) = delete;
    CTraceListEntry& operator=(const CTraceListEntry&) = delete;
    void Serialize(CArchive& ar) override;

    CObList m_Corners; // four owned CVertex
    std::int16_t m_nColour = -1;
    std::int32_t m_nLayerIndex = 0;
    std::int32_t m_nVersion = 2;
};

class C3DFaceListEntry : public CObject
{
    DECLARE_SERIAL(C3DFaceListEntry)
public:
    C3DFaceListEntry();
    ~C3DFaceListEntry() override { DeleteObListObjects(m_Corners); }
    C3DFaceListEntry(const C3DFaceListEntry&) = delete;
    C3DFaceListEntry& operator=(const C3DFaceListEntry&) = delete;
    void Serialize(CArchive& ar) override;

    CObList m_Corners; // four owned CVertex
    std::int16_t m_nColour = -1;
    std::string m_strText1, m_strText2;
    std::int32_t m_nWord = 0;
    std::int32_t m_nLayerIndex = 0;
    std::int32_t m_nVersion = 3;
};

class CSolidEntry : public CObject
{
    DECLARE_SERIAL(CSolidEntry)
public:
    void Serialize(CArchive& ar) override;

    CVertex m_Corners[4]; // stored from version 3
    CVertex m_Extra;
    std::int16_t m_nColour = -1;
    std::int32_t m_nLayerIndex = 0;
    std::int32_t m_nVersion = 3;
};

class CMLineVertex : public CObject
{
    DECLARE_SERIAL(CMLineVertex)
public:
    void Serialize(CArchive& ar) override;

    // Element i's point of segment k; false when the parameters do not reach it.
    bool GetElementPoint(std::size_t nElement, std::size_t nSegment, float afPoint[3]) const;
    // Whether the first element has a non-zero second parameter.
    bool HasSecondParameter() const;

    float m_fPosition[3] = {}, m_fDirection[3] = {}, m_fMiter[3] = {};
    std::vector<double> m_aParameters;                   // 41
    std::vector<std::int32_t> m_aStarts;                 // 74
    std::int32_t m_nParametersRead = 0, m_nElements = 0; // not stored
    std::int32_t m_nVersion = 1;
};

class CMLineEntry : public CObject
{
    DECLARE_SERIAL(CMLineEntry)
public:
    CMLineEntry() = default;
    ~CMLineEntry() override { DeleteObListObjects(m_Vertices); }
    CMLineEntry(const CMLineEntry&) = delete;
    CMLineEntry& operator=(const CMLineEntry&) = delete;
    void Serialize(CArchive& ar) override;

    CObList m_Vertices; // owned CMLineVertex
    std::int16_t m_nColour = -1;
    std::int32_t m_nLayerIndex = -1;
    float m_fScale = 0.0f;
    std::int32_t m_nJustification = 0, m_nFlags = 0, m_nVertexCount = 0, m_nElementCount = 0;
    CCheckedLink<CMLineStyleEntry> m_Style; // the data entry's
    float m_fLTScale = 1.0f;                // stored from version 2
    std::int32_t m_nVersion = 2;
};

class CSplineEntry : public CObject
{
    DECLARE_SERIAL(CSplineEntry)
public:
    CSplineEntry() = default;
    ~CSplineEntry() override;
    CSplineEntry(const CSplineEntry&) = delete;
    CSplineEntry& operator=(const CSplineEntry&) = delete;
    void Serialize(CArchive& ar) override;

    CObList m_ControlPoints, m_FitPoints; // owned CVertex
    std::vector<double> m_aKnots, m_aWeights;
    std::int16_t m_nColour = -1;
    std::int32_t m_nLayerIndex = 0;
    std::int32_t m_nDegree = 0, m_nFitCount = 0, m_nControlCount = 0, m_nKnotCount = 0,
                 m_nFlags = 0;
    float m_fTolerance1 = 0.0f, m_fUnused = 0.0f, m_fTolerance2 = 0.0f; // 42 and 44, -, 43
    float m_fStartTangent[3] = {}, m_fEndTangent[3] = {};
    float m_fLTScale = 1.0f;
    std::int32_t m_nLTypeIndex = 0; // stored from version 2
    std::int32_t m_nVersion = 2;
};

class CPointEntry : public CObject
{
    DECLARE_SERIAL(CPointEntry)
public:
    void Serialize(CArchive& ar) override;

    float m_fX = 0.0f, m_fY = 0.0f, m_fZ = 0.0f;
    std::int32_t m_nVersion = 1;
};

// One run of entities, by kind.
class CPolygonListEntry : public CObject
{
    DECLARE_SERIAL(CPolygonListEntry)
public:
    CPolygonListEntry() = default;
    ~CPolygonListEntry() override;
    CPolygonListEntry(const CPolygonListEntry&) = delete;
    CPolygonListEntry& operator=(const CPolygonListEntry&) = delete;
    void Serialize(CArchive& ar) override;

    CObList m_Lines, m_Polylines, m_LWPolylines, m_Faces, m_Arcs, m_Traces, m_Ellipses, m_Solids,
        m_MLines,
        m_Splines; // owned
    std::int32_t m_nVersion = 5;
};

// The colour number of a colour of the older archived form; 0 when none matches exactly.
int MatchDXFColour(float fRed, float fGreen, float fBlue);
// Moves the mesh vertices of a polyface mesh (flag 64) from the front of the vertex list into
// the mesh array; the face records stay in the list.
void FillPolyfaceVertexArray(CPolylineListEntry& polyline);

void RegisterDXFEntityClasses(CRuntimeRegistry& reg);
