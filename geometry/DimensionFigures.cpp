#include "geometry/DimensionFigures.h"

#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
constexpr double kRadiansPerDegree = 0.017453292611111112;

void Face(GLenum eSolidMode, int nSolid, const double n[3],
          std::initializer_list<const double*> corners)
{
    glBegin(nSolid ? eSolidMode : GL_LINE_LOOP);
    glNormal3dv(n);
    for (const double* p : corners)
        glVertex3dv(p);
    glEnd();
}

// A shaft of cross-section t x t along x, from the current origin.
void Shaft(double len, double t, int nSolid)
{
    DrawCornerBox(len, t, t, nSolid);
}

// A damaged record can hold an angle of any size: a band has at most the segments of 100 turns.
constexpr int kMaxSegments = static_cast<int>(100 * 360 * 0.2 + 1.0);

// The band's segment count for the angle E (degrees): one per 5 degrees, plus one; at least
// one, so that a negative angle does not divide by zero.
int SegmentCount(double E)
{
    const double d = E * 0.2 + 1.0;
    if (!(d >= 1.0)) // below one segment, or not a number
        return 1;
    return d >= kMaxSegments ? kMaxSegments : static_cast<int>(d);
}

// Four strips (top, bottom, inner and outer side) through the stations φ[i] with the side
// normals at ψ[i], drawn from vertex arrays.
void DrawArcBand(double R, double t, const std::vector<double>& phi, const std::vector<double>& psi,
                 int nSolid)
{
    const double r1 = R - t / 2.0, r2 = R + t / 2.0;
    const std::size_t nStations = phi.size();
    std::vector<double> aPos(nStations * 6), aNormal(nStations * 6);
    auto Put = [](std::vector<double>& v, std::size_t k, double x, double y, double z)
    { v[k * 3] = x, v[k * 3 + 1] = y, v[k * 3 + 2] = z; };
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // A mesh drawn before may have left its texture-coordinate (or colour) array enabled, pointing
    // into vertices that are shorter than this band or gone: the band reads only its own two.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    for (int nStrip = 0; nStrip < 4; ++nStrip)
    {
        for (std::size_t i = 0; i < nStations; ++i)
        {
            const double c = std::cos(phi[i]), s = std::sin(phi[i]);
            const double cn = std::cos(psi[i]), sn = std::sin(psi[i]);
            switch (nStrip)
            {
            case 0: // top
                Put(aPos, 2 * i, r1 * c, t, -r1 * s);
                Put(aPos, 2 * i + 1, r2 * c, t, -r2 * s);
                Put(aNormal, 2 * i, 0, 1, 0);
                Put(aNormal, 2 * i + 1, 0, 1, 0);
                break;
            case 1: // bottom
                Put(aPos, 2 * i, r2 * c, 0, -r2 * s);
                Put(aPos, 2 * i + 1, r1 * c, 0, -r1 * s);
                Put(aNormal, 2 * i, 0, -1, 0);
                Put(aNormal, 2 * i + 1, 0, -1, 0);
                break;
            case 2: // inner side
                Put(aPos, 2 * i, r1 * c, 0, -r1 * s);
                Put(aPos, 2 * i + 1, r1 * c, t, -r1 * s);
                Put(aNormal, 2 * i, -cn, 0, sn);
                Put(aNormal, 2 * i + 1, -cn, 0, sn);
                break;
            default: // outer side
                Put(aPos, 2 * i, r2 * c, t, -r2 * s);
                Put(aPos, 2 * i + 1, r2 * c, 0, -r2 * s);
                Put(aNormal, 2 * i, cn, 0, -sn);
                Put(aNormal, 2 * i + 1, cn, 0, -sn);
                break;
            }
        }
        glVertexPointer(3, GL_DOUBLE, 0, aPos.data());
        glNormalPointer(GL_DOUBLE, 0, aNormal.data());
        glDrawArrays(nSolid ? GL_TRIANGLE_STRIP : GL_LINE_STRIP, 0,
                     static_cast<GLsizei>(nStations * 2));
    }
}

// The arrowhead whose tip lies on the arm at angle 0, pointing towards decreasing angle.
void ArcArrowAtStart(double R, double a, double t, int nSolid)
{
    glPushMatrix();
    glTranslated(R, 0.0, 0.0);
    glRotated(-90.0, 0.0, 1.0, 0.0);
    glTranslated(-a, 0.0, 0.0);
    DrawArrowHead(a, t, 4.0 * t, nSolid);
    glPopMatrix();
}

// The arrowhead whose tip lies on the arm at angle E, pointing towards increasing angle.
void ArcArrowAtEnd(double R, double E, double a, double t, int nSolid)
{
    const double e = E * kRadiansPerDegree;
    glPushMatrix();
    glTranslated(R * std::cos(e), 0.0, -R * std::sin(e));
    glRotated(E + 90.0, 0.0, 1.0, 0.0);
    glTranslated(-a, 0.0, 0.0);
    DrawArrowHead(a, t, 4.0 * t, nSolid);
    glPopMatrix();
}
} // namespace

void DrawArrowHead(double a, double h, double w, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const double p0[3] = {0, 0, -w / 2}, p1[3] = {0, 0, w / 2}, p2[3] = {a, 0, 0};
    const double p3[3] = {0, h, -w / 2}, p4[3] = {0, h, w / 2}, p5[3] = {a, h, 0};
    const double d = std::sqrt(a * a + w * w / 4.0);
    const double k = d > 0.0 ? 1.0 / d : 0.0;
    const double nBack[3] = {0, 0, -1}, nBottom[3] = {0, -1, 0}, nTop[3] = {0, 1, 0};
    const double nLeft[3] = {w / 2, 0, a * k}, nRight[3] = {-w / 2, 0, a * k};
    Face(GL_QUADS, nSolid, nBack, {p0, p1, p4, p3});
    Face(GL_TRIANGLES, nSolid, nBottom, {p0, p2, p1});
    Face(GL_TRIANGLES, nSolid, nTop, {p3, p4, p5});
    Face(GL_QUADS, nSolid, nLeft, {p1, p2, p5, p4});
    Face(GL_QUADS, nSolid, nRight, {p2, p0, p3, p5});
}

void DrawDimensionLine(double len, double a, double t, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    glPushMatrix();
    glTranslated(a, 0.0, -t / 2);
    Shaft(len - 2 * a, t, nSolid);
    glTranslated(len - 2 * a, 0.0, t / 2);
    DrawArrowHead(a, t, a, nSolid);
    glTranslated(2 * a - len, 0.0, 0.0);
    glRotated(180.0, 0.0, 1.0, 0.0);
    DrawArrowHead(a, t, a, nSolid);
    glPopMatrix();
}

void DrawSplitDimensionLine(double len, double g, double a, double t, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    glPushMatrix();
    glTranslated(a, 0.0, -t / 2);
    Shaft(g - a, t, nSolid);
    glTranslated(len - g - a, 0.0, 0.0);
    Shaft(g - a, t, nSolid);
    glTranslated(g - a, 0.0, t / 2);
    DrawArrowHead(a, t, a, nSolid);
    glTranslated(2 * a - len, 0.0, 0.0);
    glRotated(180.0, 0.0, 1.0, 0.0);
    DrawArrowHead(a, t, a, nSolid);
    glPopMatrix();
}

void DrawOutsideArrows(double len, double T, double a, double t, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    glPushMatrix();
    glTranslated(-a, 0.0, 0.0);
    DrawArrowHead(a, t, a, nSolid);
    glTranslated(a - T, 0.0, -t / 2);
    Shaft(T - a, t, nSolid);
    glTranslated(a + T + len, 0.0, 0.0);
    Shaft(T - a, t, nSolid);
    glTranslated(0.0, 0.0, t / 2);
    glRotated(180.0, 0.0, 1.0, 0.0);
    DrawArrowHead(a, t, a, nSolid);
    glPopMatrix();
}

void DrawLeaderArrow(double len, double a, double t, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    glPushMatrix();
    glTranslated(a, 0.0, -t / 2);
    Shaft(len - a, t, nSolid);
    glTranslated(0.0, 0.0, t / 2);
    glRotated(180.0, 0.0, 1.0, 0.0);
    DrawArrowHead(a, t, a, nSolid);
    glPopMatrix();
}

void DrawDimensionArc(double R, double dAngle, double a, double t, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const int n = SegmentCount(dAngle);
    const double A = dAngle * kRadiansPerDegree;
    const double o = R != 0.0 ? (a / 2) / R : 0.0;
    std::vector<double> phi(n + 1), psi(n + 1);
    for (int i = 0; i <= n; ++i)
    {
        psi[i] = i * A / n;
        phi[i] = std::max(std::min(psi[i], A - o), o);
    }
    DrawArcBand(R, t, phi, psi, nSolid);
    ArcArrowAtStart(R, a, t, nSolid);
    ArcArrowAtEnd(R, dAngle, a, t, nSolid);
}

void DrawDimensionArcStart(double R, double dAngle, double a, double t, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    dAngle = std::max(dAngle, 0.0);
    const int n = SegmentCount(dAngle);
    const double A = dAngle * kRadiansPerDegree;
    const double o = R != 0.0 ? (a / 2) / R : 0.0;
    std::vector<double> phi(n + 1), psi(n + 1);
    for (int i = 0; i <= n; ++i)
    {
        psi[i] = i * A / n;
        phi[i] = std::max(psi[i], o);
    }
    DrawArcBand(R, t, phi, psi, nSolid);
    ArcArrowAtStart(R, a, t, nSolid);
}

void DrawDimensionArcEnd(double R, double dStart, double dEnd, double a, double t, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const int n = SegmentCount(dEnd);
    const double S = dStart * kRadiansPerDegree, E = dEnd * kRadiansPerDegree;
    const double o = R != 0.0 ? (a / 2) / R : 0.0;
    std::vector<double> phi(n + 1), psi(n + 1);
    for (int i = 0; i <= n; ++i)
    {
        psi[i] = S + i * (E - S) / n;
        phi[i] = std::min(psi[i], E - o);
    }
    DrawArcBand(R, t, phi, psi, nSolid);
    ArcArrowAtEnd(R, dEnd, a, t, nSolid);
}
