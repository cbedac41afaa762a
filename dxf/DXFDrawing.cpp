#include "dxf/DXFDrawing.h"

#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFColours.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFEntityRecords.h"
#include "dxf/DXFTableRecords.h"
#include "dxf/DXFTexts.h"
#include "elements/GLElement.h"
#include "elements/ModelParts.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
// Degrees to radians as drawings have always been measured here.
constexpr double DXF_DEG = 0.01745327777777778;
constexpr double PI = 3.141592653589793;

// A dashed segment is cut into at most this many pieces; the rest of it is drawn solid.
constexpr int MAX_DASH_PIECES = 10000;
// A multiline's element count is taken only up to this.
constexpr int MAX_MLINE_ELEMENTS = 1024;

// Line-type numbers with a meaning of their own.
constexpr int LTYPE_BYBLOCK = -1;
constexpr int LTYPE_BYLAYER = -2;
constexpr int LTYPE_CONTINUOUS = 1;
constexpr int LTYPE_FIRST_TABLE = 6;

// Polyline, vertex, spline and multiline flag bits.
constexpr int POLYLINE_CLOSED = 1;
constexpr int VERTEX_FRAME_CONTROL = 16;
constexpr int POLYLINE_POLYFACE = 64;
constexpr int SPLINE_RATIONAL = 4;
enum : int
{
    MLSTYLE_FILL = 1,
    MLSTYLE_JOINTS = 2,
    MLSTYLE_START_LINE = 16,
    MLSTYLE_START_ARCS = 32,
    MLSTYLE_START_ROUND = 64,
    MLSTYLE_END_LINE = 256,
    MLSTYLE_END_ARCS = 512,
    MLSTYLE_END_ROUND = 1024,
};
constexpr int MLINE_CLOSED = 3;
constexpr GLenum NO_MODE = ~GLenum{0};

struct P
{
    double x = 0.0, y = 0.0, z = 0.0;
};

P operator+(P a, P b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
P operator-(P a, P b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
P operator*(P a, double d)
{
    return {a.x * d, a.y * d, a.z * d};
}
double Length(P a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
double Cross2(P a, P b)
{
    return a.x * b.y - a.y * b.x;
}

// A column-major 4x4 matrix in GL axes, for block references: the expansion keeps its own
// matrix so that nesting does not use up GL's matrix stack.
using Matrix = std::array<double, 16>;

constexpr Matrix IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            double d = 0.0;
            for (int k = 0; k < 4; ++k)
                d +=
                    a[static_cast<std::size_t>(k * 4 + r)] * b[static_cast<std::size_t>(c * 4 + k)];
            m[static_cast<std::size_t>(c * 4 + r)] = d;
        }
    return m;
}

Matrix Translation(double x, double y, double z)
{
    Matrix m = IDENTITY;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Matrix Scaling(double x, double y, double z)
{
    Matrix m = IDENTITY;
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

// A rotation about GL's up axis: a turn in the drawing plane.
Matrix TurnInPlane(double dDegrees)
{
    const double c = std::cos(dDegrees * PI / 180.0), s = std::sin(dDegrees * PI / 180.0);
    Matrix m = IDENTITY;
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
    return m;
}

std::uint16_t BuiltInStipple(int nLType)
{
    switch (nLType)
    {
    case 2:
        return 0xF8F8;
    case 3:
        return 0xE0E0;
    case 4:
        return 0xFF18;
    case 5:
        return 0xFCCC;
    default:
        return 0xFFFF;
    }
}

template <class T> T& At(const CObList& list, std::size_t n)
{
    return *static_cast<T*>(list.GetAt(n));
}

// Draws the records of one drawing into the list being compiled.
class CDXFPainter
{
public:
    CDXFPainter(CDXFDataEntry& data, const CGLElement* pElement, CGLFontCache* pFonts)
        : m_Data(data), m_pElement(pElement), m_pFonts(pFonts)
    {
    }

    void DrawDrawing();

private:
    // ---- vertices ----
    void Begin(GLenum eMode) const;
    void Vertex(const P& p) const { glVertex3d(p.x, p.z, -p.y); }
    // A record's point: z kept on an element, flat on a floor.
    P Point(double x, double y, double z) const { return {x, y, m_pElement ? z : 0.0}; }
    P Point(const CVertex& v) const { return Point(v.m_fX, v.m_fY, v.m_fZ); }

    // ---- colours and line types ----
    void SetColour(int nColour, int nLayer, const CInsertEntry* pInsert) const;
    // The resolved line-type number; stored back into nLType unless a block reference gave it.
    int ApplyLineType(std::int32_t& nLType, int nLayer, const CInsertEntry* pInsert) const;
    // Picks the record's line type; the table line type to dash with, or none.
    const CLTypeEntry* SelectLineType(std::int32_t& nLType, int nLayer, float fLTScale,
                                      const CInsertEntry* pInsert);
    const CLTypeEntry* TableLineType(int nLType) const;

    // ---- paths that may be dashed ----
    void BeginPath(GLenum eMode);
    void PathTo(const P& p);
    void EndPath() const;
    void BreakPath();
    // Walks the dash pattern along a length, calling fnDash for each drawn dash (from and to
    // fractions of the length) and fnDot for each dot.
    void DashWalk(double dLength, const std::function<void(double, double)>& fnDash,
                  const std::function<void(double)>& fnDot);
    void StyleRecord(CDXFLineStyle& style, const CInsertEntry* pInsert);

    // ---- entities ----
    void DrawEntityGroup(CPolygonListEntry& group, const CInsertEntry* pInsert);
    void DrawLine(CLineListEntry& line, const CInsertEntry* pInsert);
    void DrawArc(CArcListEntry& arc, const CInsertEntry* pInsert);
    void DrawEllipse(CEllipseListEntry& ellipse, const CInsertEntry* pInsert);
    void DrawPolyline(CPolylineListEntry& polyline, bool bLight, const CInsertEntry* pInsert);
    void DrawPolyface(const CPolylineListEntry& polyline) const;
    void BulgeArc(const CVertex& a, const CVertex& b);
    void DrawWidePolyline(const CPolylineListEntry& polyline, bool bLight);
    void WideStraight(const CVertex& a, const CVertex& b, double w1, double w2);
    void WideArc(const CVertex& a, const CVertex& b, double w1, double w2);
    void Band(P c0, P c1, P n0, P n1, double h0, double h1, bool bBothSides);
    void DrawFace(const C3DFaceListEntry& face) const;
    void DrawTrace(const CTraceListEntry& trace) const;
    void DrawSolid(const CSolidEntry& solid) const;
    void DrawSpline(CSplineEntry& spline, const CInsertEntry* pInsert) const;
    void DrawMLine(CMLineEntry& mline, const CInsertEntry* pInsert);
    void HalfCircle(const P& p, const P& q, GLenum eMode, bool bBothWays) const;

    // ---- blocks and annotations ----
    // pEnclosing: the reference whose block holds these references, or none.
    void DrawDXFInserts(const CObList& inserts, const CInsertEntry* pEnclosing);
    void DrawDXFBlock(CBlockEntry& block, const CInsertEntry* pInsert);
    void DrawBlockContents(CBlockEntry& block, const CInsertEntry* pInsert);
    void DrawDimensions(const CInsertEntry* pInsert);
    void DrawLeaders();
    void PushMatrix() const;
    // Texts, attributes and multi-line texts of one list each (none without fonts).
    void DrawTexts(const CObList* pTexts, const CObList* pMTexts, const CInsertEntry* pInsert);

    CDXFDataEntry& m_Data;
    const CGLElement* m_pElement;
    CGLFontCache* m_pFonts;
    Matrix m_Matrix = IDENTITY;              // the block expansion's, relative to the list
    std::vector<const CBlockEntry*> m_aOpen; // blocks being expanded
    std::int64_t m_nCopies = 0;

    // the kind of the last primitive begun, or NO_MODE (a cache of what the list holds)
    mutable GLenum m_eLastMode = NO_MODE;

    // dash state of the record being drawn
    const CLTypeEntry* m_pDash = nullptr;
    double m_dDashScale = 1.0;
    std::size_t m_nDash = 0;
    double m_dUsed = 0.0;
    bool m_bHaveLast = false;
    P m_Last;
};

// GL's select and feedback modes (the views' picking) fault on a list in which polygons, fans or
// points (the dots of a line type) share one run of primitives with primitives of another kind,
// or filled primitives with lines (the dots across a dashed band): a state change keeps them apart.
void CDXFPainter::Begin(GLenum eMode) const
{
    auto KeptApart = [](GLenum e)
    { return e == GL_POLYGON || e == GL_TRIANGLE_FAN || e == GL_POINTS; };
    auto Lines = [](GLenum e) { return e == GL_LINES || e == GL_LINE_STRIP || e == GL_LINE_LOOP; };
    if (m_eLastMode != NO_MODE && eMode != m_eLastMode &&
        (KeptApart(eMode) || KeptApart(m_eLastMode) || Lines(eMode) != Lines(m_eLastMode)))
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); // the mode the whole drawing is drawn in
    m_eLastMode = eMode;
    glBegin(eMode);
}

void CDXFPainter::SetColour(int nColour, int nLayer, const CInsertEntry* pInsert) const
{
    const int n = ResolveDXFEntityColour(nColour, pInsert, m_Data, nLayer);
    if (n == DXF_DEFAULT_COLOUR)
    {
        m_Data.SetDrawColour(m_pElement);
        return;
    }
    // A selected element draws in its own (selection) colour. Its highlight and lightening stay
    // out: they change without a rebuild and would stay compiled in the list after they end.
    if (m_pElement && m_pElement->IsSelected())
    {
        SetModelColour1(m_pElement);
        return;
    }
    float af[3];
    GetDXFTableColour(n, af);
    if (m_pElement)
        m_pElement->SetGLColor(af[0], af[1], af[2]);
    else
        glColor3f(af[0], af[1], af[2]);
}

int CDXFPainter::ApplyLineType(std::int32_t& nLType, int nLayer, const CInsertEntry* pInsert) const
{
    int n = nLType;
    if (n == 0 || n == LTYPE_BYLAYER)
        n = m_Data.GetLayerLType(nLayer);
    if ((n == 0 || n == LTYPE_BYBLOCK) && pInsert)
    {
        n = pInsert->m_nLTypeIndex;
        if (n == 0)
            n = m_Data.GetLayerLType(pInsert->m_nLayerIndex);
    }
    else
        nLType = n; // a by-block record keeps its number: each reference of its block gives its own
    glLineStipple(1, BuiltInStipple(n));
    glEnable(GL_LINE_STIPPLE);
    return n;
}

const CLTypeEntry* CDXFPainter::TableLineType(int nLType) const
{
    const auto& a = m_Data.m_arrLTypes.m_aObjects;
    if (nLType < LTYPE_FIRST_TABLE || static_cast<std::size_t>(nLType) >= a.size())
        return nullptr;
    return dynamic_cast<const CLTypeEntry*>(a[static_cast<std::size_t>(nLType)]);
}

const CLTypeEntry* CDXFPainter::SelectLineType(std::int32_t& nLType, int nLayer, float fLTScale,
                                               const CInsertEntry* pInsert)
{
    m_pDash = nullptr;
    if (nLType == LTYPE_CONTINUOUS)
    {
        glDisable(GL_LINE_STIPPLE);
        return nullptr;
    }
    const int nResolved = ApplyLineType(nLType, nLayer, pInsert);
    if (nResolved < LTYPE_FIRST_TABLE)
        return nullptr;
    glDisable(GL_LINE_STIPPLE);
    // a slot the reader emptied again draws solid
    const CLTypeEntry* pLType = TableLineType(nResolved);
    if (pLType == nullptr || pLType->m_aDashes.empty())
        return nullptr;
    // a scale of 0 or below would never advance along the pattern: such a record draws solid
    const double dPattern = static_cast<double>(pLType->m_fPatternLength) * fLTScale;
    if (dPattern * m_Data.m_fFactor1 < 10.0 || fLTScale <= 0.0f)
        return nullptr;
    m_pDash = pLType;
    m_dDashScale = fLTScale;
    m_nDash = 0;
    m_dUsed = 0.0;
    return pLType;
}

void CDXFPainter::StyleRecord(CDXFLineStyle& style, const CInsertEntry* pInsert)
{
    SetColour(style.m_nColour, style.m_nLayerIndex, pInsert);
    SelectLineType(style.m_nLTypeIndex, style.m_nLayerIndex, style.m_fLTScale, pInsert);
}

void CDXFPainter::BeginPath(GLenum eMode)
{
    m_bHaveLast = false;
    if (m_pDash == nullptr)
        Begin(eMode);
}

void CDXFPainter::EndPath() const
{
    if (m_pDash == nullptr)
        glEnd();
}

void CDXFPainter::BreakPath()
{
    EndPath();
    BeginPath(GL_LINE_STRIP);
}

void CDXFPainter::PathTo(const P& p)
{
    if (m_pDash == nullptr)
    {
        Vertex(p);
        return;
    }
    if (m_bHaveLast)
    {
        const P from = m_Last, d = p - m_Last;
        const double dLength = Length(d);
        if (dLength > 0.0)
            DashWalk(
                dLength,
                [&](double f0, double f1)
                {
                    Begin(GL_LINES);
                    Vertex(from + d * f0);
                    Vertex(from + d * f1);
                    glEnd();
                },
                [&](double f)
                {
                    Begin(GL_POINTS);
                    Vertex(from + d * f);
                    glEnd();
                });
    }
    m_Last = p;
    m_bHaveLast = true;
}

void CDXFPainter::DashWalk(double dLength, const std::function<void(double, double)>& fnDash,
                           const std::function<void(double)>& fnDot)
{
    const std::vector<float>& aDashes = m_pDash->m_aDashes;
    const double D = m_dDashScale;
    double p = 0.0;
    int nPieces = 0;
    std::size_t nStill = 0; // dashes passed without moving: a pattern of dots only stops
    while (p < dLength)
    {
        if (++nPieces > MAX_DASH_PIECES || nStill > aDashes.size())
        {
            fnDash(p / dLength, 1.0);
            return;
        }
        const double a = aDashes[m_nDash % aDashes.size()];
        if (a == 0.0)
        {
            fnDot(p / dLength);
            m_nDash = (m_nDash + 1) % aDashes.size();
            ++nStill;
            continue;
        }
        const double dLeft = D * (std::fabs(a) - m_dUsed);
        if (dLeft > dLength - p)
        {
            if (a > 0.0)
                fnDash(p / dLength, 1.0);
            m_dUsed += (dLength - p) / D;
            return;
        }
        if (dLeft > 0.0)
        {
            if (a > 0.0)
                fnDash(p / dLength, (p + dLeft) / dLength);
            p += dLeft;
            nStill = 0;
        }
        else
            ++nStill;
        m_dUsed = 0.0;
        m_nDash = (m_nDash + 1) % aDashes.size();
    }
}

void CDXFPainter::DrawLine(CLineListEntry& line, const CInsertEntry* pInsert)
{
    StyleRecord(line.m_Style, pInsert);
    BeginPath(GL_LINES);
    PathTo(Point(line.m_Start));
    PathTo(Point(line.m_End));
    EndPath();
}

void CDXFPainter::DrawArc(CArcListEntry& arc, const CInsertEntry* pInsert)
{
    StyleRecord(arc.m_Style, pInsert);
    double dSweep = static_cast<double>(arc.m_fEndAngle) - arc.m_fStartAngle;
    if (dSweep < 0.0)
        dSweep += 360.0;
    glPushMatrix();
    glTranslated(arc.m_Centre.m_fX, 0.0, -arc.m_Centre.m_fY);
    BeginPath(GL_LINE_STRIP);
    for (int i = 0; i <= 32; ++i)
    {
        const double a = (arc.m_fStartAngle + i * dSweep / 32.0) * DXF_DEG;
        PathTo({arc.m_fRadius * std::cos(a), arc.m_fRadius * std::sin(a), 0.0});
    }
    EndPath();
    glPopMatrix();
}

void CDXFPainter::DrawEllipse(CEllipseListEntry& ellipse, const CInsertEntry* pInsert)
{
    StyleRecord(ellipse.m_Style, pInsert);
    const double ax = ellipse.m_Axis.m_fX, ay = ellipse.m_Axis.m_fY, az = ellipse.m_Axis.m_fZ;
    const double u = std::sqrt(ax * ax + ay * ay + az * az);
    double dSweep = static_cast<double>(ellipse.m_fEnd) - ellipse.m_fStart;
    if (dSweep < 0.0)
        dSweep += 360.0;
    glPushMatrix();
    glTranslated(ellipse.m_Centre.m_fX, 0.0, -ellipse.m_Centre.m_fY);
    glRotated(std::atan2(ay, ax) * 180.0 / PI, 0.0, 1.0, 0.0);
    BeginPath(GL_LINE_STRIP);
    for (int i = 0; i <= 32; ++i)
    {
        const double a = (ellipse.m_fStart + i * dSweep / 32.0) * DXF_DEG;
        PathTo({u * std::cos(a), u * ellipse.m_fRatio * std::sin(a), 0.0});
    }
    EndPath();
    glPopMatrix();
}

void CDXFPainter::BulgeArc(const CVertex& a, const CVertex& b)
{
    const double dx = static_cast<double>(b.m_fX) - a.m_fX,
                 dy = static_cast<double>(b.m_fY) - a.m_fY;
    const double g = std::sqrt(dx * dx + dy * dy) / 2.0;
    const double dTheta = 4.0 * std::atan(static_cast<double>(a.m_fBulge));
    const double R = g / std::sin(dTheta / 2.0);
    if (R == 0.0 || !std::isfinite(R))
        return;
    const double k = R * std::cos(dTheta / 2.0) / (2.0 * g);
    const double cx = (a.m_fX + b.m_fX) / 2.0 - dy * k, cy = (a.m_fY + b.m_fY) / 2.0 + dx * k;
    const double dStart = std::atan2(a.m_fY - cy, a.m_fX - cx);
    for (int i = 1; i <= 31; ++i)
    {
        const double t = dStart + i * dTheta / 32.0;
        PathTo({cx + std::fabs(R) * std::cos(t), cy + std::fabs(R) * std::sin(t), 0.0});
    }
}

void CDXFPainter::DrawPolyface(const CPolylineListEntry& polyline) const
{
    const auto& aMesh = polyline.m_MeshVertices.m_aObjects;
    auto MeshVertex = [&](int i)
    {
        // Widened first: a damaged file's most negative index has no int of its size.
        const auto n = static_cast<std::size_t>(std::abs(static_cast<long long>(i)));
        if (i == 0 || n > aMesh.size() || aMesh[n - 1] == nullptr)
            return;
        Vertex(Point(*static_cast<const CVertex*>(aMesh[n - 1])));
    };
    for (const CObject* pObject : polyline.m_Vertices)
    {
        const auto& face = *static_cast<const CVertex*>(pObject);
        Begin(GL_LINE_STRIP);
        for (const std::int32_t i : face.m_nFaceIndex)
        {
            MeshVertex(i);
            if (i < 0)
            {
                glEnd();
                Begin(GL_LINE_STRIP);
            }
        }
        if (face.m_nFaceIndex[3] > 0)
            MeshVertex(face.m_nFaceIndex[0]);
        glEnd();
    }
}

void CDXFPainter::DrawPolyline(CPolylineListEntry& polyline, bool bLight,
                               const CInsertEntry* pInsert)
{
    StyleRecord(polyline.m_Style, pInsert);
    if (!bLight && (polyline.m_nFlags & POLYLINE_POLYFACE))
    {
        DrawPolyface(polyline);
        return;
    }
    if (polyline.m_fStartWidth >= 1.0f || (!bLight && polyline.m_fEndWidth >= 1.0f))
    {
        DrawWidePolyline(polyline, bLight);
        return;
    }
    std::vector<const CVertex*> aVertices;
    for (const CObject* p : polyline.m_Vertices)
        if (!(static_cast<const CVertex*>(p)->m_nFlags & VERTEX_FRAME_CONTROL))
            aVertices.push_back(static_cast<const CVertex*>(p));
    if (aVertices.empty())
        return;
    const bool bClosed = polyline.m_nFlags & POLYLINE_CLOSED;
    BeginPath(bClosed ? GL_LINE_LOOP : GL_LINE_STRIP);
    for (std::size_t i = 0; i < aVertices.size(); ++i)
    {
        PathTo(Point(*aVertices[i]));
        if (aVertices[i]->m_fBulge != 0.0f && i + 1 < aVertices.size())
            BulgeArc(*aVertices[i], *aVertices[i + 1]);
    }
    if (bClosed)
    {
        if (aVertices.back()->m_fBulge != 0.0f)
            BulgeArc(*aVertices.back(), *aVertices.front());
        if (m_pDash)
            PathTo(Point(*aVertices.front()));
    }
    EndPath();
}

void CDXFPainter::DrawWidePolyline(const CPolylineListEntry& polyline, bool bLight)
{
    std::vector<const CVertex*> aVertices;
    for (const CObject* p : polyline.m_Vertices)
        if (!(static_cast<const CVertex*>(p)->m_nFlags & VERTEX_FRAME_CONTROL))
            aVertices.push_back(static_cast<const CVertex*>(p));
    auto Segment = [&](const CVertex& a, const CVertex& b)
    {
        const double w1 = a.m_fStartWidth != 0.0f ? a.m_fStartWidth : polyline.m_fStartWidth;
        const double w2 = a.m_fEndWidth != 0.0f ? a.m_fEndWidth : polyline.m_fEndWidth;
        if (a.m_fBulge == 0.0f)
        {
            WideStraight(a, b, w1, w2);
            return;
        }
        // arcs are drawn at least 10 wide (a polyline's widths counted in the drawing's factor)
        const double dFactor = bLight ? 1.0 : m_Data.m_fFactor1;
        WideArc(a, b, w1 * dFactor < 10.0 ? 10.0 : w1, w2 * dFactor < 10.0 ? 10.0 : w2);
    };
    for (std::size_t i = 0; i + 1 < aVertices.size(); ++i)
        Segment(*aVertices[i], *aVertices[i + 1]);
    if ((polyline.m_nFlags & POLYLINE_CLOSED) && aVertices.size() > 1)
        Segment(*aVertices.back(), *aVertices.front());
}

void CDXFPainter::WideStraight(const CVertex& a, const CVertex& b, double w1, double w2)
{
    const double dx = static_cast<double>(b.m_fX) - a.m_fX,
                 dy = static_cast<double>(b.m_fY) - a.m_fY;
    const double m = std::sqrt(dx * dx + dy * dy);
    if (m == 0.0)
        return;
    const P n = {-dy / m, dx / m, 0.0};
    Band(Point(a), Point(b), n, n, w1 / 2.0, w2 / 2.0, m_pElement == nullptr);
}

void CDXFPainter::WideArc(const CVertex& a, const CVertex& b, double w1, double w2)
{
    const double dx = static_cast<double>(b.m_fX) - a.m_fX,
                 dy = static_cast<double>(b.m_fY) - a.m_fY;
    const double h = std::sqrt(dx * dx + dy * dy) / 2.0;
    const double dTheta = 4.0 * std::atan(static_cast<double>(a.m_fBulge));
    const double R = h / std::sin(dTheta / 2.0);
    if (R == 0.0 || !std::isfinite(R))
        return;
    const double k = R * std::cos(dTheta / 2.0) / (2.0 * h);
    const double cx = (a.m_fX + b.m_fX) / 2.0 - dy * k, cy = (a.m_fY + b.m_fY) / 2.0 + dx * k;
    const double dStart = std::atan2(a.m_fY - cy, a.m_fX - cx), r = std::fabs(R);
    const double za = m_pElement ? a.m_fZ : 0.0, zb = m_pElement ? b.m_fZ : 0.0;
    for (int i = 1; i <= 32; ++i)
    {
        const double t0 = dStart + (i - 1) * dTheta / 32.0, t1 = dStart + i * dTheta / 32.0;
        const P n0 = {std::cos(t0), std::sin(t0), 0.0}, n1 = {std::cos(t1), std::sin(t1), 0.0};
        const P c0 = {cx + r * n0.x, cy + r * n0.y, za}, c1 = {cx + r * n1.x, cy + r * n1.y, zb};
        const double h0 = (w1 + (i - 1) * (w2 - w1) / 32.0) / 2.0;
        const double h1 = (w1 + i * (w2 - w1) / 32.0) / 2.0;
        // the radial normal points outwards: the band's first corner lies inside the circle
        Band(c0, c1, n0, n1, h0, h1, true);
    }
}

// A piece of band from centre c0 to c1 with the half-widths h0, h1 across the normals n0, n1:
// corners c0 - n0 h0, c0 + n0 h0, c1 + n1 h1, c1 - n1 h1; dashed when the record is.
void CDXFPainter::Band(P c0, P c1, P n0, P n1, double h0, double h1, bool bBothSides)
{
    auto Corner = [&](double f, double dSide)
    {
        const P c = c0 + (c1 - c0) * f, n = n0 + (n1 - n0) * f;
        const double hw = h0 + (h1 - h0) * f;
        return c + n * (dSide * hw);
    };
    auto Quad = [&](double f0, double f1, bool bBoth)
    {
        const P q[4] = {Corner(f0, -1.0), Corner(f0, 1.0), Corner(f1, 1.0), Corner(f1, -1.0)};
        Begin(GL_QUADS);
        for (const P& p : q)
            Vertex(p);
        if (bBoth)
            for (int k = 3; k >= 0; --k)
                Vertex(q[k]);
        glEnd();
    };
    if (m_pDash == nullptr)
    {
        Quad(0.0, 1.0, bBothSides);
        return;
    }
    const double dLength = Length(c1 - c0);
    if (dLength == 0.0)
        return;
    // a dash of a band shows from both sides, on an element too
    DashWalk(
        dLength, [&](double f0, double f1) { Quad(f0, f1, true); },
        [&](double f)
        {
            Begin(GL_LINES);
            Vertex(Corner(f, -1.0));
            Vertex(Corner(f, 1.0));
            glEnd();
        });
}

// The four corners of a face or trace; false when a damaged record has fewer.
bool Corners(const CObList& list, const CVertex* ap[4])
{
    if (list.GetCount() < 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        ap[i] = static_cast<const CVertex*>(list.GetAt(i));
    return true;
}

void CDXFPainter::DrawFace(const C3DFaceListEntry& face) const
{
    const CVertex* ap[4];
    if (!Corners(face.m_Corners, ap))
        return;
    if (m_pElement)
    {
        const P c1 = Point(*ap[0]), c2 = Point(*ap[1]), c3 = Point(*ap[2]);
        const P u = c2 - c1, v = c3 - c2;
        P n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const double d = Length(n);
        if (d > 0.0)
            n = n * (1.0 / d);
        glNormal3d(n.x, n.z, -n.y);
    }
    Begin(GL_POLYGON);
    for (const CVertex* p : ap)
        Vertex(Point(*p));
    glEnd();
}

void CDXFPainter::DrawTrace(const CTraceListEntry& trace) const
{
    const CVertex* ap[4];
    if (!Corners(trace.m_Corners, ap))
        return;
    Begin(GL_QUADS);
    for (const CVertex* p : ap)
        Vertex(Point(*p));
    glEnd();
}

void CDXFPainter::DrawSolid(const CSolidEntry& solid) const
{
    P c[4];
    for (std::size_t i = 0; i < 4; ++i)
        c[i] = {solid.m_Corners[i].m_fX, solid.m_Corners[i].m_fY, 0.0};
    auto Shape = [&](GLenum eMode, std::initializer_list<P> aPoints)
    {
        Begin(eMode);
        for (const P& p : aPoints)
            Vertex(p);
        glEnd();
    };
    auto BothWays = [&](const P& a, const P& b, const P& x)
    {
        Shape(GL_TRIANGLES, {a, b, x});
        Shape(GL_TRIANGLES, {x, b, a});
    };
    if (c[2].x == c[3].x && c[2].y == c[3].y)
    {
        Shape(GL_POLYGON, {c[3], c[2], c[1], c[0]});
        Shape(GL_POLYGON, {c[0], c[1], c[2], c[3]});
        return;
    }
    // c3 - c1 in the frame of the sides c2 - c1 and c4 - c1
    const P e2 = c[1] - c[0], e4 = c[3] - c[0], e3 = c[2] - c[0];
    const double det = Cross2(e2, e4);
    const double s = det != 0.0 ? Cross2(e3, e4) / det : 0.0;
    const double t = det != 0.0 ? Cross2(e2, e3) / det : 0.0;
    // where the line a-b meets the line p-q, as the fraction along a-b (infinite if parallel)
    auto Meet = [](const P& a, const P& b, const P& p, const P& q)
    {
        const double d = Cross2(b - a, q - p);
        return d != 0.0 ? Cross2(p - a, q - p) / d : INFINITY;
    };
    if (det != 0.0 && s > 0.0 && t > 0.0)
    {
        const double u = Meet(c[0], c[2], c[1], c[3]);
        if (u >= 1.0)
        {
            Shape(GL_TRIANGLE_FAN, {c[1], c[0], c[2], c[3]});
            Shape(GL_TRIANGLE_FAN, {c[1], c[3], c[2], c[0]});
            return;
        }
        const P x = c[0] + (c[2] - c[0]) * u;
        BothWays(c[0], c[1], x);
        BothWays(c[3], c[2], x);
        return;
    }
    if (det != 0.0 && s > 0.0 && t < 0.0)
    {
        const double u = Meet(c[0], c[1], c[2], c[3]);
        if (std::isfinite(u))
        {
            const P x = c[0] + (c[1] - c[0]) * u;
            BothWays(c[0], c[2], x);
            BothWays(c[3], c[1], x);
            return;
        }
    }
    Shape(GL_TRIANGLE_FAN, {c[0], c[1], c[3], c[2]});
    Shape(GL_TRIANGLE_FAN, {c[0], c[2], c[3], c[1]});
}

void CDXFPainter::DrawSpline(CSplineEntry& spline, const CInsertEntry* pInsert) const
{
    const std::size_t nPoints = spline.m_ControlPoints.GetCount();
    const int nOrder = spline.m_nDegree + 1;
    if (nPoints == 0)
        return;
    if (spline.m_nLTypeIndex == LTYPE_CONTINUOUS)
        glDisable(GL_LINE_STIPPLE);
    else
    {
        const int nResolved = ApplyLineType(spline.m_nLTypeIndex, spline.m_nLayerIndex, pInsert);
        if (const CLTypeEntry* pLType = TableLineType(nResolved))
        {
            glEnable(GL_LINE_STIPPLE);
            const double dRepeat =
                std::clamp(static_cast<double>(pLType->m_fPatternLength), 1.0, 256.0);
            glLineStipple(static_cast<GLint>(dRepeat), DXFLineTypeStipple(*pLType));
        }
    }
    // a knot vector that does not fit the points would be read past its end: no curve, but the
    // line type is resolved and the stipple ended as for every spline
    // An order beyond what this GL evaluates would only raise a GL error.
    GLint nMaxOrder = 0;
    glGetIntegerv(GL_MAX_EVAL_ORDER, &nMaxOrder);
    if (nOrder < 2 || nOrder > nMaxOrder ||
        spline.m_aKnots.size() != nPoints + static_cast<std::size_t>(nOrder))
    {
        glDisable(GL_LINE_STIPPLE);
        return;
    }
    // A point without a weight of its own has the weight 1 that a file leaves unwritten; weights
    // past the last point are not read.
    const bool bRational = (spline.m_nFlags & SPLINE_RATIONAL) != 0;
    const int nStride = bRational ? 4 : 3;
    std::vector<GLfloat> aKnots(spline.m_aKnots.begin(), spline.m_aKnots.end());
    std::vector<GLfloat> aPoints;
    aPoints.reserve(nPoints * static_cast<std::size_t>(nStride));
    for (std::size_t i = 0; i < nPoints; ++i)
    {
        const auto& v = At<CVertex>(spline.m_ControlPoints, i);
        const float w = bRational && i < spline.m_aWeights.size()
                            ? static_cast<float>(spline.m_aWeights[i])
                            : 1.0f;
        aPoints.insert(aPoints.end(), {w * v.m_fX, w * v.m_fZ, -w * v.m_fY});
        if (bRational)
            aPoints.push_back(w);
    }
    GLUnurbs* pNurbs = gluNewNurbsRenderer();
    if (pNurbs != nullptr)
    {
        gluNurbsProperty(pNurbs, GLU_SAMPLING_TOLERANCE, 0.1f);
        gluBeginCurve(pNurbs);
        gluNurbsCurve(pNurbs, static_cast<GLint>(aKnots.size()), aKnots.data(), nStride,
                      aPoints.data(), nOrder, bRational ? GL_MAP1_VERTEX_4 : GL_MAP1_VERTEX_3);
        gluEndCurve(pNurbs);
        gluDeleteNurbsRenderer(pNurbs);
    }
    glDisable(GL_LINE_STIPPLE);
}

void CDXFPainter::HalfCircle(const P& p, const P& q, GLenum eMode, bool bBothWays) const
{
    const P m = (p + q) * 0.5;
    const double r = Length(q - p) / 2.0, a0 = std::atan2(p.y - m.y, p.x - m.x);
    P a[33];
    for (int k = 0; k <= 32; ++k)
        a[k] = {m.x + r * std::cos(a0 + k * PI / 32.0), m.y + r * std::sin(a0 + k * PI / 32.0),
                0.0};
    Begin(eMode);
    for (const P& pt : a)
        Vertex(pt);
    glEnd();
    if (!bBothWays)
        return;
    Begin(eMode);
    for (int k = 32; k >= 0; --k)
        Vertex(a[k]);
    glEnd();
}

void CDXFPainter::DrawMLine(CMLineEntry& mline, const CInsertEntry* pInsert)
{
    const CMLineStyleEntry* pStyle = mline.m_Style.Get();
    const std::size_t nVertices = mline.m_Vertices.GetCount();
    const int n = std::min(mline.m_nElementCount, MAX_MLINE_ELEMENTS);
    if (nVertices == 0 || n <= 0)
        return;
    const int nStyleFlags = pStyle ? pStyle->m_nFlags : 0;
    auto ElementPoint = [&](std::size_t nVertex, int i, std::size_t j, P& p)
    {
        float af[3];
        if (!At<CMLineVertex>(mline.m_Vertices, nVertex)
                 .GetElementPoint(static_cast<std::size_t>(i), j, af))
            return false;
        p = Point(af[0], af[1], af[2]);
        return true;
    };
    // half circles between the pairs of elements at a vertex: the inner pairs, the outer one
    auto Arcs = [&](std::size_t nVertex, bool bInner, bool bOuter, bool bReverse, GLenum eMode,
                    bool bBothWays)
    {
        P p, q;
        if (bInner && n > 3)
            for (int k = 1; k < n - 1 - k; ++k)
                if (ElementPoint(nVertex, k, 0, p) && ElementPoint(nVertex, n - 1 - k, 0, q))
                    bReverse ? HalfCircle(q, p, eMode, bBothWays)
                             : HalfCircle(p, q, eMode, bBothWays);
        if (bOuter && ElementPoint(nVertex, 0, 0, p) && ElementPoint(nVertex, n - 1, 0, q))
            bReverse ? HalfCircle(q, p, eMode, bBothWays) : HalfCircle(p, q, eMode, bBothWays);
    };
    const std::size_t nLast = nVertices - 1;
    if (nStyleFlags & MLSTYLE_FILL)
    {
        SetColour(pStyle->m_nFillColour, mline.m_nLayerIndex, pInsert);
        P p;
        Begin(GL_TRIANGLE_STRIP);
        for (std::size_t v = 0; v < 2 * nVertices; ++v)
        {
            const std::size_t nVertex = v < nVertices ? v : 2 * nVertices - 1 - v;
            for (const int i : {0, n - 1})
                if (ElementPoint(nVertex, i, 0, p))
                    Vertex(p);
        }
        glEnd();
        Arcs(0, nStyleFlags & MLSTYLE_START_ARCS, nStyleFlags & MLSTYLE_START_ROUND, false,
             GL_POLYGON, true);
        // The end's caps turn the other way round, past the end: turned as at the start they
        // would lie on the fill and not show.
        Arcs(nLast, nStyleFlags & MLSTYLE_END_ARCS, nStyleFlags & MLSTYLE_END_ROUND, true,
             GL_POLYGON, true);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const auto nElement = static_cast<std::size_t>(i);
        if (pStyle && nElement < pStyle->m_aColours.size())
            SetColour(pStyle->m_aColours[nElement], mline.m_nLayerIndex, pInsert);
        std::int32_t nLType =
            pStyle && nElement < pStyle->m_aLTypes.size() ? pStyle->m_aLTypes[nElement] : 0;
        SelectLineType(nLType, mline.m_nLayerIndex, mline.m_fLTScale, pInsert);
        BeginPath(GL_LINE_STRIP);
        P p;
        for (std::size_t v = 0; v < nVertices; ++v)
            for (std::size_t j = 0; ElementPoint(v, i, j, p); ++j)
            {
                PathTo(p);
                if (j % 2 == 1)
                    BreakPath();
            }
        if (mline.m_nFlags == MLINE_CLOSED && ElementPoint(0, i, 0, p))
            PathTo(p);
        EndPath();
    }
    m_pDash = nullptr;
    P p, q;
    if ((nStyleFlags & MLSTYLE_START_LINE) && ElementPoint(0, 0, 0, p) &&
        ElementPoint(0, n - 1, 0, q))
    {
        Begin(GL_LINES);
        Vertex(p);
        Vertex(q);
        glEnd();
    }
    Arcs(0, nStyleFlags & MLSTYLE_START_ARCS, nStyleFlags & MLSTYLE_START_ROUND, false,
         GL_LINE_STRIP, false);
    if ((nStyleFlags & MLSTYLE_END_LINE) && ElementPoint(nLast, 0, 0, p) &&
        ElementPoint(nLast, n - 1, 0, q))
    {
        Begin(GL_LINES);
        Vertex(p);
        Vertex(q);
        glEnd();
    }
    // At the end the inner arcs turn the way the round cap does, so they bulge past the end
    // too; turned as at the start they would bend back between their own element lines.
    Arcs(nLast, nStyleFlags & MLSTYLE_END_ARCS, nStyleFlags & MLSTYLE_END_ROUND, true,
         GL_LINE_STRIP, false);
    if (nStyleFlags & MLSTYLE_JOINTS)
        for (std::size_t v = 1; v < nLast; ++v)
        {
            if (At<CMLineVertex>(mline.m_Vertices, v).HasSecondParameter())
                continue;
            Begin(GL_LINE_STRIP);
            for (int i = 0; i < n; ++i)
                if (ElementPoint(v, i, 0, p))
                    Vertex(p);
            glEnd();
        }
}

void CDXFPainter::DrawEntityGroup(CPolygonListEntry& group, const CInsertEntry* pInsert)
{
    for (CObject* p : group.m_Lines)
        DrawLine(*static_cast<CLineListEntry*>(p), pInsert);
    for (CObject* p : group.m_Arcs)
        DrawArc(*static_cast<CArcListEntry*>(p), pInsert);
    for (CObject* p : group.m_Polylines)
        DrawPolyline(*static_cast<CPolylineListEntry*>(p), false, pInsert);
    for (CObject* p : group.m_LWPolylines)
        DrawPolyline(*static_cast<CPolylineListEntry*>(p), true, pInsert);
    for (const CObject* p : group.m_Faces)
    {
        const auto& face = *static_cast<const C3DFaceListEntry*>(p);
        SetColour(face.m_nColour, face.m_nLayerIndex, pInsert);
        DrawFace(face);
    }
    for (const CObject* p : group.m_Traces)
    {
        const auto& trace = *static_cast<const CTraceListEntry*>(p);
        SetColour(trace.m_nColour, trace.m_nLayerIndex, pInsert);
        DrawTrace(trace);
    }
    for (CObject* p : group.m_Ellipses)
        DrawEllipse(*static_cast<CEllipseListEntry*>(p), pInsert);
    for (const CObject* p : group.m_Solids)
    {
        const auto& solid = *static_cast<const CSolidEntry*>(p);
        SetColour(solid.m_nColour, solid.m_nLayerIndex, pInsert);
        DrawSolid(solid);
    }
    for (CObject* p : group.m_MLines)
    {
        auto& mline = *static_cast<CMLineEntry*>(p);
        SetColour(mline.m_nColour, mline.m_nLayerIndex, pInsert);
        DrawMLine(mline, pInsert);
    }
    for (CObject* p : group.m_Splines)
    {
        auto& spline = *static_cast<CSplineEntry*>(p);
        SetColour(spline.m_nColour, spline.m_nLayerIndex, pInsert);
        DrawSpline(spline, pInsert);
    }
    m_pDash = nullptr;
}

void CDXFPainter::PushMatrix() const
{
    glPushMatrix();
    glMultMatrixd(m_Matrix.data());
}

void CDXFPainter::DrawBlockContents(CBlockEntry& block, const CInsertEntry* pInsert)
{
    if (block.m_pEntities)
    {
        PushMatrix();
        DrawEntityGroup(*block.m_pEntities, pInsert);
        glPopMatrix();
    }
    if (block.m_pInserts)
        DrawDXFInserts(*block.m_pInserts, pInsert);
    DrawTexts(block.m_pTexts, block.m_pMTexts, pInsert);
}

void CDXFPainter::DrawTexts(const CObList* pTexts, const CObList* pMTexts,
                            const CInsertEntry* pInsert)
{
    if (m_pFonts == nullptr ||
        ((pTexts == nullptr || pTexts->IsEmpty()) && (pMTexts == nullptr || pMTexts->IsEmpty())))
        return;
    const DXFTextColourFn fnColour = [this, pInsert](int nColour, int nLayer)
    { SetColour(nColour, nLayer, pInsert); };
    PushMatrix();
    if (pTexts)
        DrawDXFTexts(*m_pFonts, m_Data, *pTexts, fnColour);
    if (pMTexts)
        DrawDXFMTexts(*m_pFonts, m_Data, *pMTexts, m_pElement != nullptr, fnColour);
    glPopMatrix();
}

void CDXFPainter::DrawDXFBlock(CBlockEntry& block, const CInsertEntry* pInsert)
{
    if (++m_nCopies > DXF_MAX_BLOCK_COPIES)
        return;
    const Matrix saved = m_Matrix;
    m_Matrix = m_Matrix * Translation(-block.m_fBaseX, -block.m_fBaseZ, block.m_fBaseY);
    m_aOpen.push_back(&block);
    DrawBlockContents(block, pInsert);
    m_aOpen.pop_back();
    m_Matrix = saved;
}

void CDXFPainter::DrawDXFInserts(const CObList& inserts, const CInsertEntry* pEnclosing)
{
    if (m_aOpen.size() >= static_cast<std::size_t>(DXF_MAX_BLOCK_DEPTH))
        return;
    for (CObject* pObject : inserts)
    {
        auto& insert = *static_cast<CInsertEntry*>(pObject);
        if (m_aOpen.empty())
            m_nCopies = 0; // each of the drawing's own references has the whole budget
        CBlockEntry* pBlock = insert.m_Block.Get();
        if (pBlock == nullptr && m_Data.m_pBlockMap)
        {
            CObject* const* ppFound = m_Data.m_pBlockMap->Find(insert.m_strBlockName);
            pBlock = ppFound ? dynamic_cast<CBlockEntry*>(*ppFound) : nullptr;
            insert.m_Block.Set(pBlock);
        }
        // an unknown block, or one that would contain itself, draws nothing
        if (pBlock == nullptr || std::find(m_aOpen.begin(), m_aOpen.end(), pBlock) != m_aOpen.end())
            continue;
        const Matrix saved = m_Matrix;
        m_Matrix = m_Matrix * Translation(insert.m_fX, insert.m_fZ, -insert.m_fY) *
                   TurnInPlane(insert.m_fRotation) *
                   Scaling(insert.m_fScaleX, insert.m_fScaleZ, insert.m_fScaleY);
        if (insert.m_nRows <= 0 || insert.m_nColumns <= 0)
            DrawDXFBlock(*pBlock, &insert);
        else
        {
            // a grid only as large as the drawing's copies reach: a count a damaged file gives
            // does not spin through copies that would not be drawn
            const std::int64_t nColumns =
                std::min<std::int64_t>(insert.m_nColumns, DXF_MAX_BLOCK_COPIES);
            const std::int64_t nRows =
                std::min<std::int64_t>(insert.m_nRows, DXF_MAX_BLOCK_COPIES / nColumns);
            const Matrix grid = m_Matrix;
            for (std::int64_t r = 0; r < nRows && m_nCopies < DXF_MAX_BLOCK_COPIES; ++r)
                for (std::int64_t c = 0; c < nColumns; ++c)
                {
                    m_Matrix =
                        grid * Translation(static_cast<double>(c) * insert.m_fColumnSpacing, 0.0,
                                           -static_cast<double>(r) * insert.m_fRowSpacing);
                    DrawDXFBlock(*pBlock, &insert);
                }
        }
        m_Matrix = saved;
        // Attributes stand where the reference puts them, once for a grid; they take their
        // block colour and line type from the enclosing reference when there is one.
        DrawTexts(insert.m_pAttributes, nullptr, pEnclosing != nullptr ? pEnclosing : &insert);
    }
}

void CDXFPainter::DrawDimensions(const CInsertEntry* pInsert)
{
    for (const CObject* pObject : m_Data.m_listDimensions)
    {
        const auto& dimension = *static_cast<const CDimensionEntry*>(pObject);
        CBlockEntry* pBlock = dimension.m_Block.Get();
        if (pBlock == nullptr)
            continue;
        const float* p = dimension.m_fPoints[2];
        const Matrix saved = m_Matrix;
        m_Matrix = m_Matrix * Translation(p[0], m_pElement ? p[2] : 0.0, -p[1]);
        m_nCopies = 0;
        m_aOpen.push_back(pBlock);
        DrawBlockContents(*pBlock, pInsert);
        m_aOpen.pop_back();
        m_Matrix = saved;
    }
}

void CDXFPainter::DrawLeaders()
{
    for (const CObject* pObject : m_Data.m_listLeaders)
    {
        const auto& leader = *static_cast<const CLeaderEntry*>(pObject);
        const std::size_t nVertices = leader.m_Vertices.GetCount();
        if (nVertices == 0)
            continue;
        SetColour(leader.m_nColour, leader.m_nLayerIndex, nullptr);
        glDisable(GL_LINE_STIPPLE);
        const CDimensionStyleEntry* pStyle = leader.m_DimStyle.Get();
        Begin(GL_LINE_STRIP);
        for (const CObject* p : leader.m_Vertices)
            Vertex(Point(*static_cast<const CVertex*>(p)));
        // without its style a leader is its line only
        if (pStyle && pStyle->m_fTextPlacement == 1.0f)
        {
            P hook = Point(At<CVertex>(leader.m_Vertices, nVertices - 1));
            hook.x += leader.m_nHookDirection != 0 ? -leader.m_fTextHeight : leader.m_fTextHeight;
            Vertex(hook);
        }
        glEnd();
        if (pStyle == nullptr || leader.m_bArrowhead != 1 || pStyle->m_fArrowSize <= 0.0f ||
            nVertices < 2)
            continue;
        const CVertex& a = At<CVertex>(leader.m_Vertices, 0);
        const CVertex& b = At<CVertex>(leader.m_Vertices, 1);
        const P tip = {a.m_fX, a.m_fY, 0.0};
        const P d = P{b.m_fX, b.m_fY, 0.0} - tip;
        const double dLength = Length(d);
        // two first vertices at one place give the arrow no direction to point in
        if (dLength == 0.0)
            continue;
        const P u = d * (1.0 / dLength), across = {-u.y, u.x, 0.0};
        const double L = static_cast<double>(pStyle->m_fArrowSize) * pStyle->m_fScale;
        const P b1 = tip + u * L + across * (L / 4.0), b2 = tip + u * L - across * (L / 4.0);
        // the arrow is filled, and compiled apart from the line before it
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        Begin(GL_TRIANGLES);
        for (const P& p : {tip, b1, b2, tip, b2, b1})
            Vertex(p);
        glEnd();
    }
}

void CDXFPainter::DrawDrawing()
{
    // solids, bands, fills and arrows are filled whatever mode the caller draws in
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (CObject* p : m_Data.m_listEntityGroups)
        DrawEntityGroup(*static_cast<CPolygonListEntry*>(p), nullptr);
    DrawDXFInserts(m_Data.m_listInserts, nullptr);
    DrawTexts(&m_Data.m_listTexts, &m_Data.m_listMTexts, nullptr);
    DrawDimensions(nullptr);
    DrawLeaders();
    glPopAttrib();
}
} // namespace

void BuildDXFDisplayList(CDXFDataEntry& data, const CGLElement* pElement, CGLFontCache* pFonts)
{
    // A floor's drawing has one list. Elements keep the list they asked for, as many loads may
    // show one drawing, each with a list of its own.
    if (pElement == nullptr && data.m_nDisplayList != 0 && glIsList(data.m_nDisplayList))
        glDeleteLists(data.m_nDisplayList, 1);
    // The measuring pass: glyphs are compiled into lists of their own, which cannot happen
    // inside this one, and fitted and aligned texts work out their stretch again. It measures
    // without drawing: drawn into the frame, the texts would show once more outside the caller's
    // scale by the drawing's factor.
    if (pFonts)
    {
        data.m_bCompiling = 1;
        PrepareDXFTexts(*pFonts, data);
        data.m_bCompiling = 0;
    }
    data.m_nDisplayList = glGenLists(1);
    if (data.m_nDisplayList == 0)
        return;
    glNewList(data.m_nDisplayList, GL_COMPILE);
    CDXFPainter(data, pElement, pFonts).DrawDrawing();
    glEndList();
}

unsigned BuildElementDrawingList(CDXFDataEntry& data, const CGLElement* pElement,
                                 const float afColour[3], CGLFontCache* pFonts)
{
    std::copy(afColour, afColour + 3, data.m_fDrawColour);
    BuildDXFDisplayList(data, pElement, pFonts);
    return data.m_nDisplayList;
}

void WidenDXFExtents(const CDXFDataEntry& data, double afLow[3], double afHigh[3])
{
    auto Widen = [&](double x, double y, double z)
    {
        const double af[3] = {x, y, z};
        for (int i = 0; i < 3; ++i)
        {
            afLow[i] = std::min(afLow[i], af[i]);
            afHigh[i] = std::max(afHigh[i], af[i]);
        }
    };
    auto WidenVertex = [&](const CObject* p)
    {
        const auto& v = *static_cast<const CVertex*>(p);
        Widen(v.m_fX, v.m_fY, v.m_fZ);
    };
    for (const CObject* pGroup : data.m_listEntityGroups)
    {
        const auto& group = *static_cast<const CPolygonListEntry*>(pGroup);
        for (const CObject* p : group.m_Lines)
        {
            WidenVertex(&static_cast<const CLineListEntry*>(p)->m_Start);
            WidenVertex(&static_cast<const CLineListEntry*>(p)->m_End);
        }
        for (const CObject* p : group.m_Arcs)
            WidenVertex(&static_cast<const CArcListEntry*>(p)->m_Centre);
        for (const CObject* p : group.m_Ellipses)
            WidenVertex(&static_cast<const CEllipseListEntry*>(p)->m_Centre);
        for (const CObList* pList : {&group.m_Polylines, &group.m_LWPolylines})
            for (const CObject* p : *pList)
            {
                const auto& polyline = *static_cast<const CPolylineListEntry*>(p);
                // a polyface's vertex list holds its face records; its points are the mesh's
                if (polyline.m_nFlags & POLYLINE_POLYFACE)
                {
                    for (const CObject* pVertex : polyline.m_MeshVertices.m_aObjects)
                        if (pVertex)
                            WidenVertex(pVertex);
                }
                else
                    for (const CObject* pVertex : polyline.m_Vertices)
                        WidenVertex(pVertex);
            }
        for (const CObList* pList : {&group.m_Faces, &group.m_Traces})
            for (const CObject* p : *pList)
                for (const CObject* pCorner :
                     pList == &group.m_Faces ? static_cast<const C3DFaceListEntry*>(p)->m_Corners
                                             : static_cast<const CTraceListEntry*>(p)->m_Corners)
                    WidenVertex(pCorner);
        for (const CObject* p : group.m_Solids)
            for (const CVertex& v : static_cast<const CSolidEntry*>(p)->m_Corners)
                WidenVertex(&v);
        for (const CObject* p : group.m_Splines)
            for (const CObject* pVertex : static_cast<const CSplineEntry*>(p)->m_ControlPoints)
                WidenVertex(pVertex);
        for (const CObject* p : group.m_MLines)
            for (const CObject* pVertex : static_cast<const CMLineEntry*>(p)->m_Vertices)
            {
                const float* af = static_cast<const CMLineVertex*>(pVertex)->m_fPosition;
                Widen(af[0], af[1], af[2]);
            }
    }
}

std::uint16_t DXFLineTypeStipple(const CLTypeEntry& ltype)
{
    if (ltype.m_fPatternLength == 0.0f)
        return 0xFFFF;
    const auto nDots = std::count(ltype.m_aDashes.begin(), ltype.m_aDashes.end(), 0.0f);
    if (nDots > 15)
        return 0xFFFF;
    const double u = static_cast<double>(ltype.m_fPatternLength) / static_cast<double>(16 - nDots);
    std::uint32_t m = 0x8000, r = 0;
    int nUsed = 0;
    auto Next = [&](bool bSet)
    {
        if (bSet)
            r |= m;
        m >>= 1;
        return ++nUsed >= 16;
    };
    for (const float d : ltype.m_aDashes)
    {
        if (d == 0.0f)
        {
            if (Next(true))
                return static_cast<std::uint16_t>(r);
            continue;
        }
        // counts capped at the mask's width: a long dash fills the rest of it and a long gap
        // leaves the rest clear (shifted by its length modulo 32 it would start the mask again)
        const double dBits = std::min(std::floor(std::fabs(d) / u), 32.0);
        for (int k = 0; k < static_cast<int>(dBits); ++k)
            if (Next(d > 0.0f))
                return static_cast<std::uint16_t>(r);
    }
    return static_cast<std::uint16_t>(r);
}
