#include "devices/loads/NykaTrack.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLNykaTrack, CGLElement, 1)

namespace
{
enum : int
{
    TRACK_V1 = 1,       // six values of an older body
    TRACK_V2 = 2,       // nothing of its own
    TRACK_V3_SPARE = 3, // + the spare value
    TRACK_VERSION = TRACK_V3_SPARE,
};
const char* const NYKA_TRACK_SECTION = "Track";
// The body frame: one length unit, one height unit, one width unit.
constexpr float A = 0.2f, B = 0.01f, C = 0.1f;
constexpr double kRadiansPerDegree = 0.01745327777777778;

struct SPoint
{
    float x, y;
};
// The cab's side profile from the back upper corner round the front.
constexpr SPoint kCab[] = {{-0.7f * A, 18 * B},   {-1.25f * A, 18 * B},  {-1.3f * A, 10 * B},
                           {-1.3f * A, 0.5f * B}, {-1.0f * A, 0.5f * B}, {-0.9f * A, 5 * B},
                           {-0.7f * A, 5 * B}};

// Half the cab's width at a height: 0.75c up to 10b, leaning in to 0.65c at the roof (18b).
float CabHalfWidth(float y)
{
    if (y <= 10 * B)
        return 0.75f * C;
    return 0.75f * C - 0.1f * C * (y - 10 * B) / (8 * B);
}

void DrawCab()
{
    const COutlineFaces outline; // outlined while the Frames switch is on
    constexpr int n = static_cast<int>(sizeof kCab / sizeof kCab[0]);
    for (int nSide : {-1, 1})
    {
        // Anticlockwise seen from outside: the outline's own order on the near side, reversed
        // on the far side (the views drop faces wound the other way). Both start at the back
        // upper corner, from which the whole outline is seen: the outline is not convex, and
        // the polygon is filled as a fan from its first corner.
        glNormal3f(0.0f, 0.0f, static_cast<float>(nSide));
        glBegin(GL_POLYGON);
        for (int k = 0; k < n; ++k)
        {
            const SPoint& p = kCab[nSide > 0 ? k : (n - k) % n];
            glVertex3f(p.x, p.y, nSide * CabHalfWidth(p.y));
        }
        glEnd();
    }
    glBegin(GL_QUADS);
    for (int i = 0; i < n; ++i)
    {
        const SPoint& p = kCab[i];
        const SPoint& q = kCab[(i + 1) % n];
        // Outward normal of the edge p -> q: the outline runs anticlockwise in (x, height).
        const float nx = q.y - p.y, ny = p.x - q.x;
        const float fLen = std::sqrt(nx * nx + ny * ny);
        glNormal3f(fLen > 0 ? nx / fLen : 0.0f, fLen > 0 ? ny / fLen : 0.0f, 0.0f);
        glVertex3f(p.x, p.y, CabHalfWidth(p.y));
        glVertex3f(p.x, p.y, -CabHalfWidth(p.y));
        glVertex3f(q.x, q.y, -CabHalfWidth(q.y));
        glVertex3f(q.x, q.y, CabHalfWidth(q.y));
    }
    glEnd();
}
} // namespace

// The placing command makes the truck by class: it gets the bar code a placed truck carries (a
// truck read from a model takes its own from the record).
CGLNykaTrack::CGLNykaTrack()
{
    CGLNykaTrack::InitializeElement();
    m_strBarCode = "barcode001";
}

CGLNykaTrack::CGLNykaTrack(float x, float fHeight, float y, const std::string& strName, int nId,
                           CElementDocServices* pDocument)
{
    CGLNykaTrack::InitializeElement();
    SetPosition(x, fHeight, y);
    SetDocument(pDocument);
    m_nId = nId;
    m_strName = strName;
    m_strBarCode = "barcode001";
}

void CGLNykaTrack::InitializeElement()
{
    SetSize(2.0f, 1.0f, 0.1f);
    SetColor1(0.1f, 0.8f, 0.8f);
    SetColor2(0.2f, 0.2f, 0.2f);
    SetColor3(0.4f, 0.5f, 0.8f);
    m_nClassVersion = TRACK_VERSION;
    m_fSpareValue = 1.0f;
    LoadTypeDefaults(this);
}

int CGLNykaTrack::InitializeDeviceLink()
{
    if (m_fSpareValue < 1.0f)
        m_fSpareValue = 1.0f;
    return 1;
}

// ---- Drawing ----

// A wheel's axle runs along y of its frame: the frame the drawing turns 90 degrees about x has
// the truck's width there, so the wheel stands upright with its hub outwards.
void CGLNykaTrack::DrawHubCap() const
{
    const COutlineFaces outline; // outlined while the Frames switch is on
    // A hexagonal fan with a rim.
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, 0.3f * B, 0.0f);
    for (int i = 6; i >= 0; --i)
    {
        const double d = 60.0 * i * kRadiansPerDegree;
        glVertex3f(static_cast<float>(0.8 * B * std::cos(d)), 0.0f,
                   static_cast<float>(0.8 * B * std::sin(d)));
    }
    glEnd();
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= 6; ++i)
    {
        const double d = 60.0 * i * kRadiansPerDegree;
        const float x = static_cast<float>(std::cos(d)), z = static_cast<float>(std::sin(d));
        glNormal3f(x, 0.0f, z);
        glVertex3f(0.8f * B * x, -0.3f * B, 0.8f * B * z);
        glVertex3f(0.8f * B * x, 0.0f, 0.8f * B * z);
    }
    glEnd();
}

void CGLNykaTrack::DrawWheel() const
{
    const COutlineFaces outline; // outlined while the Frames switch is on
    constexpr float fOuter = 7 * B, fInner = 5 * B, fHub = 6 * B, fHalf = 1.5f * B;
    // Tread and the two side walls of the tyre, 24 segments of 15 degrees.
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= 24; ++i)
    {
        const double d = 15.0 * i * kRadiansPerDegree;
        const float x = static_cast<float>(std::cos(d)), z = static_cast<float>(std::sin(d));
        glNormal3f(x, 0.0f, z);
        glVertex3f(fOuter * x, -fHalf, fOuter * z);
        glVertex3f(fOuter * x, fHalf, fOuter * z);
    }
    glEnd();
    for (int nSide : {-1, 1})
    {
        glNormal3f(0.0f, static_cast<float>(nSide), 0.0f);
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= 24; ++i)
        {
            const double d = 15.0 * i * kRadiansPerDegree;
            const float x = static_cast<float>(std::cos(d)), z = static_cast<float>(std::sin(d));
            // The outer edge first on the hub's side, the inner edge first on the other: each
            // wall anticlockwise seen from outside.
            const float fFirst = nSide > 0 ? fOuter : fInner, fSecond = nSide > 0 ? fInner : fOuter;
            glVertex3f(fFirst * x, nSide * fHalf, fFirst * z);
            glVertex3f(fSecond * x, nSide * fHalf, fSecond * z);
        }
        glEnd();
    }
    // The hub disc and six nut caps around its centre, on the outer side.
    glNormal3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(0.0f, 0.5f * fHalf, 0.0f);
    for (int i = 24; i >= 0; --i)
    {
        const double d = 15.0 * i * kRadiansPerDegree;
        glVertex3f(static_cast<float>(fHub * std::cos(d)), 0.5f * fHalf,
                   static_cast<float>(fHub * std::sin(d)));
    }
    glEnd();
    for (int i = 0; i < 6; ++i)
    {
        const double d = 60.0 * i * kRadiansPerDegree;
        glPushMatrix();
        glTranslatef(static_cast<float>(3 * B * std::cos(d)), 0.5f * fHalf + 0.3f * B,
                     static_cast<float>(3 * B * std::sin(d)));
        DrawHubCap();
        glPopMatrix();
    }
}

void CGLNykaTrack::Draw(CQoremuView* pView) const
{
    glLoadName(static_cast<GLuint>(m_nId));
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (!bShape)
    {
        glPopMatrix();
        return;
    }
    // The body units are the constants A, B and C, not the size swapped for them while drawing:
    // nothing the body draws reads the element's size, so the drawing leaves the element as it is.
    glScalef(5.0f * m_fLength * m_fScale, 100.0f * m_fHeight * m_fScale,
             10.0f * m_fWidth * m_fScale);
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
    glTranslatef(0.0f, 5 * B, 0.0f);
    DrawBox(2.25 * A, 4 * B, 1 * C, 1); // chassis
    glTranslatef(1.15f * A, -2 * B, 0.0f);
    DrawBox(0.0625 * A, 2 * B, 1.75 * C, 1); // rear plate
    SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
    glTranslatef(-0.85f * A, 11.25f * B, 0.0f);
    DrawBox(2 * A, 16 * B, 1.75 * C, 1); // cargo box
    SetGLColor(m_fColor3R, m_fColor3G, m_fColor3B);
    glTranslatef(-0.4f * A, -13 * B, 0.0f);
    DrawCab();
    SetGLColor(0.8f, 0.8f, 0.8f);
    glScalef(0.3f, 0.3f, 0.3f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(-2.5f * A, 18 * B, -0.5f * C);
    DrawWheel();
    glTranslatef(4.5f * A, 0.0f, 0.0f);
    DrawWheel();
    glTranslatef(1.0f * A, 0.0f, 0.0f);
    DrawWheel();
    glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
    glTranslatef(0.0f, 36 * B, 0.0f);
    DrawWheel();
    glTranslatef(1.0f * A, 0.0f, 0.0f);
    DrawWheel();
    glTranslatef(4.5f * A, 0.0f, 0.0f);
    DrawWheel();
    glPopMatrix();
    glDisable(GL_NORMALIZE);
    glPopMatrix();
}

void CGLNykaTrack::ShowContextMenu()
{
    TrackElementMenu(0, 455, this);
}

// ---- Archive, properties, profile ----

void CGLNykaTrack::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(TRACK_VERSION, "CGLNykaTrack");
    if (ar.IsStoring())
    {
        ar << m_fSpareValue;
        return;
    }
    if (nVer < TRACK_V2)
        for (int i = 0; i < 6; ++i)
        {
            std::int32_t nSkip = 0;
            ar >> nSkip;
        }
    if (nVer >= TRACK_V3_SPARE)
        ar >> m_fSpareValue;
    m_nClassVersion = TRACK_VERSION;
    if (ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
}

void CGLNykaTrack::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    RemoveFormProperty(list);
    AddStringProperty(list, "BarCode", &CGLElement::GetBarCode, &CGLElement::SetBarCode);
    AddStringProperty2(list, "Destination", &CGLElement::GetDestination,
                       &CGLElement::SetDestination);
}

void CGLNykaTrack::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    using T = CGLNykaTrack;
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddScaleProperty(dim, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
    AddLengthProperty(dim, "Length", &T::GetTruckLength, &T::SetTruckLength);
    AddLengthProperty(dim, "Height", &T::GetTruckHeight, &T::SetTruckHeight);
    AddLengthProperty(dim, "Width", &T::GetTruckWidth, &T::SetTruckWidth);
}

void CGLNykaTrack::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileFloat(strSection, strFile, "Scale", m_fScale);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileColor3(strSection, strFile, this);
}

void CGLNykaTrack::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using E = CGLElement;
    SyncProfileFloat(strSection, strFile, "Length", this, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", this, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", this, &E::GetWidth, &E::SetWidth);
    SyncProfileFloat(strSection, strFile, "Scale", this, &E::GetScale, &E::SetScale);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileColor3(strSection, strFile, this);
}

void CGLNykaTrack::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, NYKA_TRACK_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
