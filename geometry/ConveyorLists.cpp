/*
 * Compiles a curved conveyor, and a straight belt with up to two side branches, into OpenGL
 * display lists that draw nothing until they are called. Both hands of the curve go through one
 * builder, which mirrors x by a sign. The larger lists call small part lists by number, and OpenGL
 * looks that number up at replay, so the part lists must live as long as the lists that use them.
 * Sizes, form and the solid or outline choice are baked in, so a changed parameter shows only
 * after a rebuild. Building needs a current GL context and no list open, as glNewList cannot nest.
 */
#include "geometry/ConveyorLists.h"

#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kDegToRad = 0.017453292611111112;
// The step factor 0.07692308f in BuildCurve is 1/13, and the leg stations there end at 12.5 and
// 13.0, so all of these must change together with this count.
constexpr int kSegments = 13;

// Geometry of one hand of the curved belt: a point at radius q and segment position k lies at
// (sx q cos(k a/13), y, -q sin(k a/13)), sx = -1 for the left hand and +1 for the right.
struct CCurve
{
    double sx;
    double dSeg; // radians per segment

    void Vertex(double q, double y, double k) const
    {
        glVertex3d(sx * q * std::cos(k * dSeg), y, -q * std::sin(k * dSeg));
    }
    // Unit vector along the radius at position k: dSign +1 points away from the axis, -1 towards
    // it.
    void RadialNormal(double k, double dSign) const
    {
        glNormal3d(dSign * sx * std::cos(k * dSeg), 0.0, -dSign * std::sin(k * dSeg));
    }
};

// A band of a curved wall or rail between two radii and two heights (relative to k c), from
// segment 0 to kEnd: its inner face, outer face, top and bottom, closed at both ends.
void CurvedBand(const CCurve& cv, double q0, double q1, double y0, double y1, double c, double kEnd,
                int nSolid, bool bFirstAsLines)
{
    // Whole stations first, then kEnd itself if it is fractional: 12.5 gives 0, 1, ... 12, 12.5,
    // so the band stops exactly at its end instead of at the last whole segment. kEnd must not be
    // negative, or back() would read an empty vector.
    std::vector<double> aK;
    for (int k = 0; k <= kEnd; ++k)
        aK.push_back(k);
    if (aK.back() < kEnd)
        aK.push_back(kEnd);

    // inner face (towards the axis)
    glBegin(!nSolid && bFirstAsLines ? GL_LINES : GL_QUAD_STRIP);
    // Each station gives a low and a high vertex, so GL_LINES turns them into separate upright
    // strokes. The k * c term makes the band climb evenly: with c = 0.02 it stands 0.25 higher at
    // k = 12.5.
    for (double k : aK)
    {
        cv.RadialNormal(k, -1.0);
        cv.Vertex(q0, k * c + y0, k);
        cv.Vertex(q0, k * c + y1, k);
    }
    glEnd();
    // outer face
    glBegin(GL_QUAD_STRIP);
    for (double k : aK)
    {
        cv.RadialNormal(k, 1.0);
        cv.Vertex(q1, k * c + y1, k);
        cv.Vertex(q1, k * c + y0, k);
    }
    glEnd();
    // top and bottom
    glBegin(GL_QUAD_STRIP);
    glNormal3d(0.0, 1.0, 0.0);
    for (double k : aK)
    {
        cv.Vertex(q0, k * c + y1, k);
        cv.Vertex(q1, k * c + y1, k);
    }
    glEnd();
    glBegin(GL_QUAD_STRIP);
    glNormal3d(0.0, -1.0, 0.0);
    for (double k : aK)
    {
        cv.Vertex(q1, k * c + y0, k);
        cv.Vertex(q0, k * c + y0, k);
    }
    glEnd();
    // end faces: quad strips in both modes, like every strip but an outlined inner face; each
    // faces out of the band, back along the curve at the inlet and on along it at the outlet
    for (double k : {0.0, kEnd})
    {
        const double dOut = k == 0.0 ? 1.0 : -1.0;
        glBegin(GL_QUAD_STRIP);
        glNormal3d(dOut * cv.sx * std::sin(k * cv.dSeg), 0.0, dOut * std::cos(k * cv.dSeg));
        cv.Vertex(q0, k * c + y0, k);
        cv.Vertex(q1, k * c + y0, k);
        cv.Vertex(q0, k * c + y1, k);
        cv.Vertex(q1, k * c + y1, k);
        glEnd();
    }
}

// The turn's axis is the y axis; the inlet lies on z = 0 and the belt runs from there towards -z.
void BuildCurve(unsigned int nBase, const CurveConveyorDrawParams& p, double sx, int nForceArrow,
                int nSolid)
{
    const double a = p.angle * kDegToRad;
    // The length is measured along the outer edge, so the outer radius is length / angle, and the
    // angle must not be 0. A length of 3.1416 at 90 degrees gives R = 2; with width 0.5 the inner
    // radius is 1.5.
    const double R = p.length / a;
    const double r = R - p.width;
    const double t = 0.1 * p.height;
    const CCurve cv{sx, a * 0.07692308f};
    const double c = p.climb * 0.07692308f;
    const double w = p.width * 0.033333335f;
    const double H = p.height;

    // one leg
    glNewList(nBase + 1, GL_COMPILE);
    DrawBox(0.03f, H, 0.03f, nSolid);
    glEndList();

    // belt and arrow
    glNewList(nBase, GL_COMPILE);
    glPushMatrix();
    glTranslated(0.0, H, 0.0);
    glBegin(nSolid ? GL_QUAD_STRIP : GL_LINE_STRIP);
    // One strip folds over three faces: the inlet edge from -t/4 up to t/4, the top along the
    // curve, then the outlet edge down again. As an outline it follows only the inner radius, and
    // the second strip adds the outer one.
    cv.Vertex(R, -t / 4.0, 0);
    cv.Vertex(r, -t / 4.0, 0);
    glNormal3d(0.0, 1.0, 0.0);
    for (int k = 0; k <= kSegments; ++k)
    {
        if (nSolid)
            cv.Vertex(R, t / 4.0 + k * c, k);
        cv.Vertex(r, t / 4.0 + k * c, k);
    }
    glNormal3d(sx * -std::sin(kSegments * cv.dSeg), 0.0, std::cos(kSegments * cv.dSeg));
    cv.Vertex(R, kSegments * c - t / 4.0, kSegments);
    cv.Vertex(r, kSegments * c - t / 4.0, kSegments);
    glEnd();
    // Lowers the underside to -t/4, which makes the solid belt t/2 thick. The shift stays in force
    // for the arrow below, so on a solid belt the arrow floats 0.01 above the top face.
    if (nSolid)
        glTranslated(0.0, -t / 4.0, 0.0);
    glBegin(nSolid ? GL_QUAD_STRIP : GL_LINE_STRIP);
    glNormal3d(0.0, -1.0, 0.0);
    for (int k = 0; k <= kSegments; ++k)
    {
        if (nSolid)
            cv.Vertex(r, k * c, k);
        cv.Vertex(R, k * c, k);
    }
    glEnd();
    if (p.arrow || nForceArrow)
    {
        // Rise of the belt over the arrow's 0.3 length, which keeps the arrow parallel to a
        // climbing belt.
        const double s = p.climb * 0.3f / p.length;
        glPushMatrix();
        glColor3f(1.0f, 0.0f, 0.0f);
        glTranslated(0.0, t / 2.0 + 0.01f, 0.0);
        glTranslated(sx * (R - p.width / 2.0), 0.0, 0.0);
        // Turns the arrow's +x to -z, the direction of travel at the inlet for both hands.
        glRotated(90.0, 0.0, 1.0, 0.0);
        glBegin(GL_LINES);
        glVertex3d(0.0, 0.0, 0.0);
        glVertex3d(0.3f, s, 0.0);
        glVertex3d(0.3f, s, 0.0);
        glVertex3d(0.2f, s, 0.1f);
        glVertex3d(0.3f, s, 0.0);
        glVertex3d(0.2f, s, -0.1f);
        glEnd();
        glPopMatrix();
    }
    glPopMatrix();
    glEndList();

    // walls, legs and lower frame
    glNewList(nBase + 2, GL_COMPILE);
    glPushMatrix();
    glTranslated(0.0, H, 0.0);
    if (nSolid)
        glTranslated(0.0, -t / 4.0, 0.0);
    // With height 0.8, t is 0.08: the solid belt fills 0.78 to 0.82 at the inlet and the walls
    // 0.76 to 0.84, so they stand t/4 proud above and below.
    CurvedBand(cv, r - w, r + w, -t / 4.0, 3.0 * t / 4.0, c, kSegments, nSolid, true);
    CurvedBand(cv, R - w, R + w, -t / 4.0, 3.0 * t / 4.0, c, kSegments, nSolid, false);
    if (p.legs)
    {
        // The walls are already drawn at belt height, so this lift moves only what follows.
        if (p.form == 3)
            glTranslated(0.0, H, 0.0);
        glPushMatrix();
        glTranslated(0.0, t / 4.0 - H, 0.0);
        // A solid full frame has legs at six stations, the last half a segment before the outlet;
        // outlines and form 1 have them at the two ends only.
        const bool bFull = p.form != 1 && nSolid;
        static const double aFull[] = {0.0, 2.5, 5.0, 7.5, 10.0, 12.5};
        static const double aEnds[] = {0.0, 13.0};
        const double* pBegin = bFull ? aFull : aEnds;
        const double* pEnd = bFull ? aFull + 6 : aEnds + 2;
        for (const double* pp = pBegin; pp != pEnd; ++pp)
        {
            const double k = *pp;
            glPushMatrix();
            // Radians to degrees, turned about +y or -y by hand, so that a leg lands where Vertex
            // would put the same radius and k. For a 90 degree curve, k = 2.5 gives about 17.3
            // degrees.
            glRotated(k * cv.dSeg * 180.0 * 0.3183098845210891, 0.0, sx, 0.0);
            // Every leg has the one height compiled in base + 1, so on a climbing belt the whole
            // leg moves up by k c.
            glTranslated(sx * r, H / 2.0 + k * c, 0.0);
            glCallList(nBase + 1);
            glTranslated(sx * p.width, 0.0, 0.0);
            glCallList(nBase + 1);
            glPopMatrix();
        }
        glPopMatrix();
        if (bFull)
        {
            glPushMatrix();
            // Puts the lower rails around 0.3 H. They end at 12.5 to meet the last pair of legs.
            glTranslated(0.0, w - (H / 2.0 + 0.2 * H), 0.0);
            if (p.form != 3)
            {
                CurvedBand(cv, r - w, r + w, -w, w, c, 12.5, nSolid, false);
                CurvedBand(cv, R - w, R + w, -w, w, c, 12.5, nSolid, false);
            }
            glPopMatrix();
        }
    }
    glPopMatrix();
    glEndList();
}

void Leg(unsigned int nList)
{
    glCallList(nList);
}

// Draws a leg at the current position and one W further towards -z, so callers stand on the +z
// side first.
void LegPair(unsigned int nBase, double W)
{
    glPushMatrix();
    glCallList(nBase + 1);
    glTranslated(0.0, 0.0, -W);
    glCallList(nBase + 1);
    glPopMatrix();
}

// The branch arrows are drawn unlit like the main one, so all three show the same red.
void ArrowLines(double x1, double z1, double x2, double z2, double x3, double z3)
{
    // Lighting is on and the line width is 1 after this, whatever they were before.
    glLineWidth(1.0f);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(x1, 0.0, z1);
    glVertex3d(x1, 0.0, z1);
    glVertex3d(x2, 0.0, z2);
    glVertex3d(x1, 0.0, z1);
    glVertex3d(x3, 0.0, z3);
    glEnd();
    glEnable(GL_LIGHTING);
    glLineWidth(1.0f);
}
} // namespace

void BuildLeftCurveConveyorLists(unsigned int nBase, const CurveConveyorDrawParams& params,
                                 int nForceArrow, int nSolid)
{
    BuildCurve(nBase, params, -1.0, nForceArrow, nSolid);
}

void BuildRightCurveConveyorLists(unsigned int nBase, const CurveConveyorDrawParams& params,
                                  int nForceArrow, int nSolid)
{
    BuildCurve(nBase, params, 1.0, nForceArrow, nSolid);
}

void BuildCurveConveyorLists(unsigned int nBase, const CurveConveyorDrawParams& params, int nHand,
                             int nForceArrow, int nSolid)
{
    if (nHand == 1)
        BuildRightCurveConveyorLists(nBase, params, nForceArrow, nSolid);
    else if (nHand == 2)
        BuildLeftCurveConveyorLists(nBase, params, nForceArrow, nSolid);
}

// The main belt runs along +x. Each branch starts on a side edge at (L - W) / 2 from the inlet and
// leans forwards by u from the sideways direction.
void BuildDecisionPointLists(unsigned int nBase, const DecisionPointDrawParams& p, int nSides,
                             int nForceArrow, int nSolid, float& fEffective)
{
    const float L = p.length, H = p.height, W = p.width, b = p.branchAngle, g = p.branchLength;
    const float u = 90.0f - b;
    const double dU = u * kDegToRad;
    const float fTanU = static_cast<float>(std::tan(dU));
    // A slanted branch has one side that still lies over the main belt for W tan(u). With a branch
    // angle of 60, u is 30 and W = 0.6 gives 0.346; a branch of only 0.2 caps it at 0.2.
    fEffective = std::min(g, W * fTanU);
    const float e = fEffective;
    const float v = W * 0.06666667f;
    const float T = 0.1f * H;
    const float w = W * 0.033333335f;
    // Equals W / cos(u), the branch's width measured along the main belt's edge: 0.693 for W = 0.6
    // and u = 30.
    const float fAcross = static_cast<float>((std::cos(dU) + std::sin(dU) * std::tan(dU)) * W);
    // The gap in the side wall cannot reach past the outlet, which is (L + W) / 2 beyond the
    // branch's start.
    const float S = std::min(fAcross, (L + W) / 2.0f);
    const bool bArrow = p.arrow || nForceArrow;
    const bool bPlus = (nSides & 1) != 0, bMinus = (nSides & 2) != 0;

    glNewList(nBase + 1, GL_COMPILE);
    DrawBox(v, H, v, nSolid);
    glEndList();
    glNewList(nBase + 2, GL_COMPILE);
    DrawBox(L, v, v, nSolid);
    glEndList();
    glNewList(nBase + 3, GL_COMPILE);
    DrawBox(v, v, W, nSolid);
    glEndList();
    glNewList(nBase + 4, GL_COMPILE);
    DrawCornerBox(W, T / 2.0f, g, nSolid);
    glEndList();
    glNewList(nBase + 5, GL_COMPILE);
    DrawBox(L, T, v, nSolid);
    glEndList();
    glNewList(nBase + 6, GL_COMPILE);
    DrawCornerBox(L / 2.0f - W / 2.0f, T, v, nSolid);
    glEndList();
    glNewList(nBase + 7, GL_COMPILE);
    DrawCornerBox(v, T, g, nSolid);
    glEndList();
    glNewList(nBase + 8, GL_COMPILE);
    // Wall from the gap to the outlet. With L = 3, W = 0.6 and u = 30: 1.2 before the branch,
    // 0.693 gap, 0.02 set back and 1.087 here add up to 3.
    DrawCornerBox(std::max(0.0f, (L + W) / 2.0f - fAcross) - w, T, v, nSolid);
    glEndList();
    glNewList(nBase + 9, GL_COMPILE);
    DrawCornerBox(v, T, std::max(0.0f, g - W * fTanU), nSolid);
    glEndList();
    glNewList(nBase + 10, GL_COMPILE);
    glEndList();

    // belts and arrows
    glNewList(nBase, GL_COMPILE);
    glPushMatrix();
    glTranslated(-L / 2.0f, H, W / 2.0f);
    glPushMatrix();
    glTranslated(L / 2.0f, 0.0, 0.0);
    DrawBox(L, T / 2.0f, W, nSolid);
    // Saves the current colour so that the arrow's red does not spill onto the branch belts drawn
    // next.
    glPushAttrib(GL_CURRENT_BIT);
    if (bArrow)
    {
        glColor3f(1.0f, 0.0f, 0.0f);
        glTranslated(0.0, T / 2.0f, 0.0);
        ArrowLines(L / 3.0f, 0.0, L / 3.0f - 0.1, 0.1, L / 3.0f - 0.1, -0.1);
    }
    glPopAttrib();
    glPopMatrix();
    if (bPlus)
    {
        glPushMatrix();
        glTranslated(L / 2.0f - W / 2.0f, -T / 4.0f, W / 2.0f);
        // Swings the branch's +z towards +x. Its start edge turns with it into the main belt,
        // which leaves no open wedge between the two.
        glRotated(u, 0.0, 1.0, 0.0);
        glCallList(nBase + 4);
        glPushAttrib(GL_CURRENT_BIT);
        if (bArrow)
        {
            const double z = 2.0 * g / 3.0;
            glColor3f(1.0f, 0.0f, 0.0f);
            glTranslated(W / 2.0f, 0.0, 0.0);
            glTranslated(0.0, 0.75 * T, 0.0);
            ArrowLines(0.0, z, 0.1, z - 0.1, -0.1, z - 0.1);
        }
        glPopAttrib();
        glPopMatrix();
    }
    if (bMinus)
    {
        glPushMatrix();
        glTranslated(L / 2.0f - W / 2.0f, -T / 4.0f, -W / 2.0f);
        glRotated(u, 0.0, -1.0, 0.0);
        // The same belt list serves both sides, so here it is pulled back by g to end at the main
        // belt; the arrow code adds g again to measure from the junction.
        glTranslated(0.0, 0.0, -g);
        glCallList(nBase + 4);
        glPushAttrib(GL_CURRENT_BIT);
        if (bArrow)
        {
            const double z = -2.0 * g / 3.0;
            glColor3f(1.0f, 0.0f, 0.0f);
            glTranslated(W / 2.0f, 0.0, g);
            // From the branch's -T/4 this comes to T/2, the height of the main arrow.
            glTranslated(0.0, 0.75 * T, 0.0);
            ArrowLines(0.0, z, 0.1, z + 0.1, -0.1, z + 0.1);
        }
        glPopAttrib();
        glPopMatrix();
    }
    glPopMatrix();
    glEndList();

    // frame and legs
    glNewList(nBase + 11, GL_COMPILE);
    glPushMatrix();
    glTranslated(-L / 2.0f, H, W / 2.0f);
    if (p.form == 3)
        glTranslated(0.0, H, 0.0);
    if (p.legs)
    {
        glTranslated(0.0, -H / 2.0f, W / 2.0f);
        LegPair(nBase, W);
        glTranslated(L, 0.0, 0.0);
        LegPair(nBase, W);
        if (bPlus)
        {
            glPushMatrix();
            // From the outlet back to the junction corner, then out along the branch by g to stand
            // two legs under its end.
            glTranslated(-(L + W) / 2.0f, 0.0, 0.0);
            glRotated(u, 0.0, 1.0, 0.0);
            glTranslated(0.0, 0.0, g);
            Leg(nBase + 1);
            glTranslated(W, 0.0, 0.0);
            Leg(nBase + 1);
            glPopMatrix();
        }
        if (bMinus)
        {
            glPushMatrix();
            glTranslated(-(L + W) / 2.0f, 0.0, -W);
            glRotated(u, 0.0, -1.0, 0.0);
            glTranslated(W, 0.0, -g);
            Leg(nBase + 1);
            glTranslated(-W, 0.0, 0.0);
            Leg(nBase + 1);
            glPopMatrix();
        }
    }
    else
        glTranslated(L, -H / 2.0f, W / 2.0f);
    // With or without legs, the position is now the outlet at half height on the +z side, so this
    // one move returns to the inlet.
    glTranslated(-L, 0.0, 0.0);

    glPushMatrix();
    // Takes back the form 3 lift for the side walls, which stay at belt height while the legs
    // remain raised.
    if (p.form == 3)
        glTranslated(0.0, -H, 0.0);
    // With a single branch the opposite side gets one unbroken wall; with two, both sides are
    // built from pieces around their gaps.
    const bool bBoth = bPlus && bMinus;
    if (bPlus)
    {
        glPushMatrix();
        glTranslated(L / 2.0f, H / 2.0f, -W);
        if (!bBoth)
            glCallList(nBase + 5);
        glTranslated(-L / 2.0f, -T / 2.0f, W - w);
        glCallList(nBase + 6);
        glTranslated(w + L / 2.0f - W / 2.0f + S, 0.0, 0.0);
        glCallList(nBase + 8);
        glTranslated(-w - S, 0.0, w);
        glRotated(u, 0.0, 1.0, 0.0);
        glTranslated(-w, 0.0, 0.0);
        glCallList(nBase + 7);
        // The second branch wall starts only where that side of the branch clears the main belt,
        // at e; list base + 9 is shortened to match.
        glTranslated(W, 0.0, e);
        glCallList(nBase + 9);
        glPopMatrix();
    }
    if (bMinus)
    {
        glPushMatrix();
        glTranslated(L / 2.0f, H / 2.0f, 0.0);
        if (!bBoth)
            glCallList(nBase + 5);
        glTranslated(-L / 2.0f, -T / 2.0f, -W - w);
        glCallList(nBase + 6);
        glTranslated(w + L / 2.0f - W / 2.0f + S, 0.0, 0.0);
        glCallList(nBase + 8);
        glTranslated(-w - S, 0.0, w);
        // Turning by b + 90 points +z out along the -z branch but also reverses x, which is why
        // the second wall is reached with -W.
        glRotated(b + 90.0f, 0.0, 1.0, 0.0);
        glTranslated(-w, 0.0, 0.0);
        glCallList(nBase + 7);
        glTranslated(-W, 0.0, e);
        glCallList(nBase + 9);
        glPopMatrix();
    }
    glPopMatrix();

    // Adds pairs at L/4, L/2 and 3L/4 between the end legs; form 3 leaves out the middle pair and
    // the lower frame.
    if (p.form != 1 && p.legs)
    {
        glTranslated(L / 4.0f, 0.0, 0.0);
        LegPair(nBase, W);
        glTranslated(L / 4.0f, 0.0, 0.0);
        if (p.form != 3)
            LegPair(nBase, W);
        glTranslated(L / 4.0f, 0.0, 0.0);
        LegPair(nBase, W);
        if (p.form != 3)
        {
            // From 3L/4 back to mid-length and down from 0.5 H to 0.3 H, the height of the two
            // long rails and the cross bars at inlet and outlet.
            glTranslated(L / 4.0f - L / 2.0f, -0.2f * H, 0.0);
            glCallList(nBase + 2);
            glPushMatrix();
            glTranslated(0.0, 0.0, -W);
            glCallList(nBase + 2);
            glPopMatrix();
            glTranslated(-L / 2.0f, 0.0, -W / 2.0f);
            glCallList(nBase + 3);
            glTranslated(L, 0.0, 0.0);
            glCallList(nBase + 3);
        }
    }
    glPopMatrix();
    glEndList();
}
