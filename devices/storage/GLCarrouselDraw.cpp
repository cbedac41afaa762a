// Drawing of the carrousel: plinth, bins on the track, rails over each stratum, loads in their
// cells and the in and out arrows. Drawing only reads the model.
#include "devices/storage/GLCarrousel.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr double kPiD = 3.14159265358979;
constexpr int kArcSegments = 24;

// A flat slab over a half ring: inner and outer radius around (cx, cz), from angle a0 through
// pi, at heights y0 to y1. The angle is measured from -x toward +z, as the track's far curve.
void DrawHalfRing(double cx, double cz, double r0, double r1, double a0, double y0, double y1)
{
    const COutlineFaces outline; // outlined while the Frames switch is on
    auto point = [&](double r, double a, double y)
    { glVertex3d(cx - r * std::cos(a), y, cz + r * std::sin(a)); };
    glBegin(GL_QUAD_STRIP);
    glNormal3d(0, 1, 0);
    for (int i = 0; i <= kArcSegments; ++i)
    {
        const double a = a0 + kPiD * i / kArcSegments;
        point(r1, a, y1);
        point(r0, a, y1);
    }
    glEnd();
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= kArcSegments; ++i)
    {
        const double a = a0 + kPiD * i / kArcSegments;
        glNormal3d(-std::cos(a), 0, std::sin(a));
        point(r1, a, y0);
        point(r1, a, y1);
    }
    glEnd();
    if (r0 > 0.0)
    {
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= kArcSegments; ++i)
        {
            const double a = a0 + kPiD * i / kArcSegments;
            glNormal3d(std::cos(a), 0, -std::sin(a));
            point(r0, a, y1);
            point(r0, a, y0);
        }
        glEnd();
    }
}

// A box standing on its base, centred at (x, z).
void DrawBoxAt(double x, double y, double z, double sx, double sy, double sz)
{
    glPushMatrix();
    glTranslated(x, y, z);
    DrawBoxOnBase(sx, sy, sz, 1);
    glPopMatrix();
}
} // namespace

void CGLCarrousel::DrawBinFrame(float u) const
{
    float px = 0, pz = 0, nx = 0, nz = 0;
    GetTrackPoint(u, &px, &pz, &nx, &nz);
    const GLdouble m[16] = {nx, 0, nz, 0, 0, 1, 0, 0, -nz, 0, nx, 0, px, 0, pz, 1};
    glMultMatrixd(m);
}

void CGLCarrousel::DrawTrack(CQoremuView* pView, int bContents, int bBody) const
{
    const float bar = m_fRackBarDiameter;
    const float d = m_fCellWidth;
    const float Lb = static_cast<float>(m_nSpanCellCount + 1) * bar +
                     static_cast<float>(m_nSpanCellCount) * m_fCellLength;
    const float Hb = static_cast<float>(m_nStratumLevelCount + 1) * bar +
                     static_cast<float>(m_nStratumLevelCount) * m_fCellHeight;
    const float Hs = GetStratumPitch();
    const float w = m_fWidth / 2.0f;
    const float S = m_fFirstStraightEnd;
    // The carrousel has no visibility of its own (its sheet offers none): what the common draw
    // lets through is drawn, loads and arrows with the bins.
    const bool bLoads = bContents != 0;

    // Loads in their cells, turned with their bins.
    if (bLoads)
        for (CGLElement* p : m_WorkList)
        {
            int s = 0, t = 0;
            if (!Address(p->GetBay(), p->GetLevel(), &s, &t))
                continue;
            const int b = GetLocalBay(p->GetBay());
            const int j = (b - 1) - (s - 1) * m_nSpanCellCount;
            const int k = (p->GetLevel() - 1) - (t - 1) * m_nStratumLevelCount;
            glPushMatrix();
            DrawBinFrame(GetBinPosition(s, t));
            glTranslatef(d / 2.0f,
                         m_fRack1stLevelHeight + bar + static_cast<float>(t - 1) * Hs +
                             static_cast<float>(k) * (m_fCellHeight + bar),
                         GetCellAlongBin(j));
            if (m_nShowMark1)
                p->Draw(pView);
            else
            {
                SetElementPartColor(*this, m_fColor3R, m_fColor3G, m_fColor3B);
                DrawBoxOnBase(d, m_fCellHeight, m_fCellLength, 1);
            }
            glPopMatrix();
        }

    if (bBody == 0)
    {
        DrawArrows(pView, bLoads);
        return;
    }
    glLoadName(static_cast<GLuint>(m_nId));
    // The plinth: two half discs and the box between them.
    SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
    if (m_fRack1stLevelHeight > 0.0f)
    {
        DrawHalfRing(w, w + S, 0.0, w, 0.0, 0.0, m_fRack1stLevelHeight);
        DrawHalfRing(w, w, 0.0, w, kPiD, 0.0, m_fRack1stLevelHeight);
        if (S > 0.0f)
            DrawBoxAt(w, 0.0, w + S / 2.0f, m_fWidth, m_fRack1stLevelHeight, S);
    }
    const int nStrata =
        m_nSpanCount > 0 ? static_cast<int>(m_SpanLengths.size()) / m_nSpanCount : 0;
    for (int t = 1; t <= nStrata; ++t)
    {
        const float y0 = m_fRack1stLevelHeight + static_cast<float>(t - 1) * Hs;
        SetElementPartColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        for (int s = 1; s <= m_nSpanCount; ++s)
        {
            glPushMatrix();
            DrawBinFrame(GetBinPosition(s, t));
            glTranslatef(0.0f, y0, 0.0f);
            // Back plate behind the track point, then side plates and shelves outward.
            DrawBoxAt(-bar / 2.0, 0.0, 0.0, bar, Hb, Lb);
            for (int i = 0; i <= m_nSpanCellCount; ++i)
                DrawBoxAt(d / 2.0 - bar / 2.0, 0.0,
                          Lb / 2.0 - bar / 2.0 - i * static_cast<double>(bar + m_fCellLength),
                          d + bar, Hb, bar);
            for (int i = 0; i <= m_nStratumLevelCount; ++i)
                DrawBoxAt(d / 2.0 - bar / 2.0, i * static_cast<double>(m_fCellHeight + bar), 0.0,
                          d + bar, bar, Lb);
            glPopMatrix();
        }
        // Rails along both straights and half rings over the curves at the stratum's top.
        SetElementPartColor(*this, m_fColor2R, m_fColor2G, m_fColor2B);
        const float yTop = y0 + Hb;
        const float p = m_fStratumPartition;
        if (p > 0.0f)
        {
            if (S > 0.0f)
                for (float x : {d, m_fWidth - d})
                    DrawBoxAt(x, yTop, w + S / 2.0f, p, p, S);
            const double R = w - d;
            DrawHalfRing(w, w + S, R - p / 2.0, R + p / 2.0, 0.0, yTop, yTop + p);
            DrawHalfRing(w, w, R - p / 2.0, R + p / 2.0, kPiD, yTop, yTop + p);
        }
    }
    DrawArrows(pView, bLoads);
}

void CGLCarrousel::DrawArrows(CQoremuView* pView, bool bLoads) const
{
    if (bLoads && m_bArrow)
        for (const auto* pList : {&m_InArrows, &m_OutArrows})
            for (CGLEditLocationArrow* pArrow : *pList)
                if (pArrow != nullptr)
                    pArrow->Draw(pView);
}

void CGLCarrousel::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bContents = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bContents, &bBody);
    if (bContents || bBody)
        DrawTrack(pView, bContents, bBody);
    glPopMatrix();
}
