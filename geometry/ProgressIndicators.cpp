/*
 * Draws a cone or a sphere directly in OpenGL immediate mode, split at a horizontal level into two
 * colours. The cone computes the ring at the level for each side, so its pieces never need
 * clipping. The sphere instead builds its patches one by one, paints those lying on one side of
 * the level whole, and sends the others twice through ClipAtLevel, once for each colour. Both pass
 * their pieces to Polygon, which fills or outlines them.
 */
#include "geometry/ProgressIndicators.h"

#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr double kProgressIndicatorsTwoPi = 6.28318534; // the indicator's own step of the full turn
constexpr double kProgressIndicatorsPi = 3.14159267;    // as the sphere of the solids library

struct SPoint
{
    double p[3];
};

void Polygon(const SPoint* aPoints, int nCount, const double* pNormal, int nSolid)
{
    // A piece with fewer than three corners has no area and is left out.
    if (nCount < 3)
        return;
    glBegin(nSolid ? GL_POLYGON : GL_LINE_LOOP);
    glNormal3dv(pNormal);
    for (int i = 0; i < nCount; ++i)
        glVertex3dv(aPoints[i].p);
    glEnd();
}

// The part of the polygon on one side of the level y = dLevel (bAbove: y >= dLevel), cut along
// the level. At most one more corner than the polygon has.
int ClipAtLevel(const SPoint* aIn, int nIn, double dLevel, bool bAbove, SPoint* aOut)
{
    // A corner exactly on the level counts as inside for both halves, so neither half loses it.
    auto inside = [&](const SPoint& s) { return bAbove ? s.p[1] >= dLevel : s.p[1] <= dLevel; };
    int nOut = 0;
    for (int i = 0; i < nIn; ++i)
    {
        const SPoint& a = aIn[i];
        const SPoint& b = aIn[(i + 1) % nIn];
        if (inside(a))
            aOut[nOut++] = a;
        if (inside(a) != inside(b))
        {
            // The division cannot be by zero: one end is inside and the other is not, so their
            // heights differ. With heights 1 and 5 and the level at 2, t is 0.25.
            const double t = (dLevel - a.p[1]) / (b.p[1] - a.p[1]);
            SPoint c;
            for (int k = 0; k < 3; ++k)
                c.p[k] = a.p[k] + t * (b.p[k] - a.p[k]);
            // Interpolation may be off by a rounding error; setting the height outright makes the
            // two halves meet exactly at the level.
            c.p[1] = dLevel;
            aOut[nOut++] = c;
        }
    }
    return nOut;
}
} // namespace

void DrawProgressCone(double r, double h, int nSides, double dFraction, const double* pUpper,
                      const double* pLower, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const double f = dFraction;
    glPushMatrix();
    for (int i = 0; i < nSides; ++i)
    {
        const double a0 = i * kProgressIndicatorsTwoPi / nSides,
                     a1 = (i + 1) * kProgressIndicatorsTwoPi / nSides;
        const SPoint b0 = {{r * std::cos(a0), 0.0, r * std::sin(a0)}};
        const SPoint b1 = {{r * std::cos(a1), 0.0, r * std::sin(a1)}};
        // The cone narrows linearly, so at height f * h its radius is (1 - f) * r. With r = 2, h =
        // 10 and f = 0.25 the ring lies at y = 2.5 with radius 1.5.
        const SPoint c0 = {{(1.0 - f) * b0.p[0], f * h, (1.0 - f) * b0.p[2]}};
        const SPoint c1 = {{(1.0 - f) * b1.p[0], f * h, (1.0 - f) * b1.p[2]}};
        const double n[3] = {b0.p[0] + b1.p[0], 0.0, b0.p[2] + b1.p[2]};
        static const double aDown[3] = {0.0, -1.0, 0.0};
        // The corners of all three pieces run counterclockwise seen from outside, for positive r
        // and h; keep this order, as OpenGL tells front from back by it.
        const SPoint aTip[3] = {c0, {{0.0, h, 0.0}}, c1};
        const SPoint aBand[4] = {b0, c0, c1, b1};
        const SPoint aBase[3] = {{{0.0, 0.0, 0.0}}, b0, b1};
        glColor3dv(pUpper);
        Polygon(aTip, 3, n, nSolid);
        glColor3dv(pLower);
        Polygon(aBand, 4, n, nSolid);
        Polygon(aBase, 3, aDown, nSolid);
    }
    glPopMatrix();
}

void DrawProgressSphere(double r, int nStacks, int nSlices, double dFraction, const double* pUpper,
                        const double* pLower, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    if (nStacks <= 0)
        return;
    // Maps the fraction to a height between the poles: 0 gives -r, 0.5 the equator, 1 gives r.
    const double dLevel = (2.0 * dFraction - 1.0) * r;
    auto point = [r](double t, double f) {
        return SPoint{
            {r * std::sin(t) * std::sin(f), r * std::cos(t), r * std::sin(t) * std::cos(f)}};
    };
    for (int d = 0; d < nStacks; ++d)
    {
        const double t0 = d * kProgressIndicatorsPi / nStacks,
                     t1 = (d + 1) * kProgressIndicatorsPi / nStacks;
        const double tm = (d + 0.5) * kProgressIndicatorsPi / nStacks;
        // Each segment spans pi / nSlices, so twice nSlices of them close the circle: 8 slices
        // give 16 segments of 22.5 degrees.
        for (int j = 0; j < 2 * nSlices; ++j)
        {
            const double f0 = j * kProgressIndicatorsPi / nSlices,
                         f1 = (j + 1) * kProgressIndicatorsPi / nSlices;
            // the patch as the sphere draws it: triangles at the poles
            SPoint aPatch[4];
            int n = 0;
            aPatch[n++] = point(t0, f0);
            aPatch[n++] = point(t1, f0);
            if (d != nStacks - 1)
                aPatch[n++] = point(t1, f1);
            if (d != 0)
                aPatch[n++] = point(t0, f1);
            // One normal serves the whole patch, taken at the middle of the band, and both halves
            // of a cut patch reuse it, so the cut changes the colour but not the normal.
            const double aNormal[3] = {std::sin(tm) * std::sin(f0), std::cos(tm),
                                       std::sin(tm) * std::cos(f0)};
            double dLow = aPatch[0].p[1], dHigh = aPatch[0].p[1];
            for (int i = 1; i < n; ++i)
                dLow = std::fmin(dLow, aPatch[i].p[1]), dHigh = std::fmax(dHigh, aPatch[i].p[1]);
            if (dLow >= dLevel || dHigh <= dLevel)
            {
                glColor3dv(dLow >= dLevel ? pUpper : pLower);
                Polygon(aPatch, n, aNormal, nSolid);
                continue;
            }
            // Five places suffice: a patch has at most four corners and a cut adds at most one.
            SPoint aPart[5];
            const int nUpper = ClipAtLevel(aPatch, n, dLevel, true, aPart);
            if (nUpper >= 3)
            {
                glColor3dv(pUpper);
                Polygon(aPart, nUpper, aNormal, nSolid);
            }
            const int nLower = ClipAtLevel(aPatch, n, dLevel, false, aPart);
            if (nLower >= 3)
            {
                glColor3dv(pLower);
                Polygon(aPart, nLower, aNormal, nSolid);
            }
        }
    }
}
