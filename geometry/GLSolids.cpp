/*
 * Draws boxes, wedges, prisms, round bodies and arrows in OpenGL immediate mode at the current
 * matrix. Boxes take two steps: a list of corners is filled, then a drawing function joins the
 * corners into faces through BoxFace, so the list and the function that draws it must agree on the
 * corner order. The public drawing functions with a solid flag pass it through DrawnSolid first,
 * so one shared switch turns filled bodies into outlines. Faces a caller issues itself follow the
 * same switch under a COutlineFaces guard. Functions that move the matrix restore it, apart from
 * RotateInOrder, whose rotations stay in effect.
 */
#include "geometry/GLSolids.h"

#include "kernel/Constants.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>

// Indexed by EFace, so the two lists must keep the same order. The extern declaration in the
// header gives this const array external linkage; without that include it would be private to this
// source file.
const double g_aFaceNormals[6][3] = {
    {0.0, 0.0, -1.0}, // back
    {1.0, 0.0, 0.0},  // right
    {0.0, 0.0, 1.0},  // front
    {-1.0, 0.0, 0.0}, // left
    {0.0, 1.0, 0.0},  // top
    {0.0, -1.0, 0.0}, // bottom
};

namespace
{
// Drawing runs on the interface thread alone.
bool g_bOutlineDisplay = false;
} // namespace

// Takes effect at the next DrawnSolid call or COutlineFaces construction. A guard that is already
// alive keeps the state it read.
void SetOutlineDisplay(bool bOn)
{
    g_bOutlineDisplay = bOn;
}

// Resolving a flag twice gives the same result while the switch stays put, so a function may
// resolve its flag and hand it to another that resolves it again. With the switch off, 1 stays 1;
// with it on, 1 becomes 0.
int DrawnSolid(int nSolid)
{
    return g_bOutlineDisplay ? 0 : nSolid;
}

// m_bOn keeps the switch as it was at construction, so the destructor pops exactly when this
// constructor pushed, even if the switch changes in between. An unmatched pop would restore outer
// state too early or underflow the attribute stack.
COutlineFaces::COutlineFaces() : m_bOn(g_bOutlineDisplay)
{
    if (!m_bOn)
        return;
    glPushAttrib(GL_POLYGON_BIT); // the polygon mode and the face culling
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // Culling discards a polygon whatever its mode, so with it left on, the edges of faces turned
    // away from the viewer would be missing.
    glDisable(GL_CULL_FACE);
}

// Attribute saves form a stack, so a glPushAttrib made during the guard's life has to be popped
// before the guard ends.
COutlineFaces::~COutlineFaces()
{
    if (m_bOn)
        glPopAttrib();
}

namespace
{
constexpr double kSolidsDegToRad = 0.017453292611111112; // the library's own degree factor
constexpr double kOrigin[3] = {0.0, 0.0, 0.0};

enum EFace
{
    FaceBack,
    FaceRight,
    FaceFront,
    FaceLeft,
    FaceTop,
    FaceBottom
};

// One flat face of a box: a quad with its axis normal, or a line loop without normal.
void BoxFace(int nFace, const double* p0, const double* p1, const double* p2, const double* p3,
             int nSolid)
{
    if (nSolid)
    {
        glBegin(GL_QUADS);
        glNormal3dv(g_aFaceNormals[nFace]);
    }
    else
        glBegin(GL_LINE_LOOP);
    // The points have to follow the rim of the face, counter-clockwise as seen from the side the
    // normal points to: culling goes by this winding, lighting by the normal. A crosswise order
    // would fold the quad and cross the lines of the loop.
    glVertex3dv(p0);
    glVertex3dv(p1);
    glVertex3dv(p2);
    glVertex3dv(p3);
    glEnd();
}

// The horizontal mean of the directions of a side face's two edges (not unit length).
void SideNormal(double a0, double a1)
{
    // Averaging cosines and sines, not the angles, gives the direction halfway between the edges.
    // For 0 and a quarter turn the result is (0.5, 0, 0.5), which points 45 degrees between +x and
    // +z.
    glNormal3d((std::cos(a0) + std::cos(a1)) / 2.0, 0.0, (std::sin(a0) + std::sin(a1)) / 2.0);
}

// The caller picks the point order to suit pNormal; nothing here turns the triangle round. That is
// why the callers list top and bottom pieces in opposite orders.
void Triangle(const double* pNormal, const double* p0, const double* p1, const double* p2,
              int nSolid)
{
    glBegin(nSolid ? GL_TRIANGLES : GL_LINE_LOOP);
    glNormal3dv(pNormal);
    glVertex3dv(p0);
    glVertex3dv(p1);
    glVertex3dv(p2);
    glEnd();
}

void Set(double* p, double x, double y, double z)
{
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

// The box list of a box standing on the base plane, with the two corners at (-x, +z) in the
// order the on-base boxes build them: c6 the lower and c7 the upper one.
void MakeOnBaseCorners(GLCorner3d c[8], double sx, double sy, double sz)
{
    // c[6] and c[7] are exchanged compared with MakeBoxCorners, so this list belongs to
    // DrawQuadHexahedronSwapped. DrawQuadHexahedron would twist the four faces that touch those
    // corners.
    const double x = sx / 2.0, z = sz / 2.0;
    Set(c[0], -x, 0.0, -z);
    Set(c[1], -x, sy, -z);
    Set(c[2], x, sy, -z);
    Set(c[3], x, 0.0, -z);
    Set(c[4], x, sy, z);
    Set(c[5], x, 0.0, z);
    Set(c[6], -x, 0.0, z);
    Set(c[7], -x, sy, z);
}
} // namespace

// Centres the box on the origin: sx = 2 puts corners at x = -1 and x = 1. Returning the caller's
// array lets the call stand directly as an argument, as in DrawBox.
GLCorner3d* MakeBoxCorners(GLCorner3d c[8], double sx, double sy, double sz)
{
    const double x = sx / 2.0, y = sy / 2.0, z = sz / 2.0;
    Set(c[0], -x, -y, -z);
    Set(c[1], -x, y, -z);
    Set(c[2], x, y, -z);
    Set(c[3], x, -y, -z);
    Set(c[4], x, y, z);
    Set(c[5], x, -y, z);
    Set(c[6], -x, y, z);
    Set(c[7], -x, -y, z);
    return c;
}

// The box grows from the origin towards +x, +y and +z for positive sizes. Seven points are enough
// because DrawCornerBoxCorners adds the origin as the eighth.
GLCorner3d* MakeCornerBoxCorners(GLCorner3d c[7], double sx, double sy, double sz)
{
    Set(c[0], 0.0, sy, 0.0);
    Set(c[1], sx, sy, 0.0);
    Set(c[2], sx, 0.0, 0.0);
    Set(c[3], sx, sy, sz);
    Set(c[4], sx, 0.0, sz);
    Set(c[5], 0.0, 0.0, sz);
    Set(c[6], 0.0, sy, sz);
    return c;
}

// The normals come from the fixed table and not from the corners, so the list has to describe a
// box with its sides along the axes. Each corner serves three faces; c[4], for example, belongs to
// right, front and top.
void DrawQuadHexahedron(const GLCorner3d c[8], int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    BoxFace(FaceBack, c[0], c[1], c[2], c[3], nSolid);
    BoxFace(FaceRight, c[3], c[2], c[4], c[5], nSolid);
    BoxFace(FaceFront, c[7], c[5], c[4], c[6], nSolid);
    BoxFace(FaceLeft, c[0], c[7], c[6], c[1], nSolid);
    BoxFace(FaceTop, c[1], c[6], c[4], c[2], nSolid);
    BoxFace(FaceBottom, c[0], c[3], c[5], c[7], nSolid);
}

// For lists whose c[6] is the lower corner at (-x, +z). The front face starts at c[6] here and at
// c[7] in DrawQuadHexahedron, which is the same point in space, so both give the same faces and
// winding.
void DrawQuadHexahedronSwapped(const GLCorner3d c[8], int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    BoxFace(FaceBack, c[0], c[1], c[2], c[3], nSolid);
    BoxFace(FaceRight, c[3], c[2], c[4], c[5], nSolid);
    BoxFace(FaceFront, c[6], c[5], c[4], c[7], nSolid);
    BoxFace(FaceLeft, c[0], c[6], c[7], c[1], nSolid);
    BoxFace(FaceTop, c[1], c[7], c[4], c[2], nSolid);
    BoxFace(FaceBottom, c[0], c[3], c[5], c[6], nSolid);
}

void DrawBox(double sx, double sy, double sz, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    GLCorner3d c[8];
    DrawQuadHexahedron(MakeBoxCorners(c, sx, sy, sz), nSolid);
}

// Centred in x and z but not in y: sx = 2 and sy = 3 span x from -1 to 1 and y from 0 to 3.
void DrawBoxOnBase(double sx, double sy, double sz, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    GLCorner3d c[8];
    MakeOnBaseCorners(c, sx, sy, sz);
    DrawQuadHexahedronSwapped(c, nSolid);
}

// kOrigin fills the missing corner in the back, left and bottom faces. A caller can build the list
// once and draw it at several places by moving the matrix between calls.
void DrawCornerBoxCorners(const GLCorner3d c[7], int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const double* o = kOrigin;
    BoxFace(FaceBack, o, c[0], c[1], c[2], nSolid);
    BoxFace(FaceRight, c[2], c[1], c[3], c[4], nSolid);
    BoxFace(FaceFront, c[5], c[4], c[3], c[6], nSolid);
    BoxFace(FaceLeft, o, c[5], c[6], c[0], nSolid);
    BoxFace(FaceTop, c[0], c[6], c[3], c[1], nSolid);
    BoxFace(FaceBottom, o, c[2], c[4], c[5], nSolid);
}

void DrawCornerBox(double sx, double sy, double sz, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    GLCorner3d c[7];
    DrawCornerBoxCorners(MakeCornerBoxCorners(c, sx, sy, sz), nSolid);
}

// The first box has its corner at the current origin and the second at (dx, dy, dz). The push and
// pop keep that offset from reaching whatever is drawn next.
void DrawCornerBoxPair(double sx, double sy, double sz, double dx, double dy, double dz, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    glPushMatrix();
    DrawCornerBox(sx, sy, sz, nSolid);
    glTranslated(dx, dy, dz);
    DrawCornerBox(sx, sy, sz, nSolid);
    glPopMatrix();
}

// The offset runs from centre to centre, so the gap between the boxes along x is dx - sx.
void DrawBoxPair(double sx, double sy, double sz, double dx, double dy, double dz, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    glPushMatrix();
    DrawBox(sx, sy, sz, nSolid);
    glTranslated(dx, dy, dz);
    GLCorner3d c[8];
    DrawQuadHexahedron(MakeBoxCorners(c, sx, sy, sz), nSolid);
    glPopMatrix();
}

void DrawBoxPairOnBase(double sx, double sy, double sz, double dx, double dy, double dz, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    glPushMatrix();
    // The pair sits evenly about the current origin, unlike DrawBoxPair, whose first box stays on
    // it. The later move is relative to this one, so it takes the full distance back: with dx = 2
    // the first box stands at 1 and the second at 1 - 2 = -1.
    glTranslated(dx / 2.0, dy / 2.0, dz / 2.0);
    DrawBoxOnBase(sx, sy, sz, nSolid);
    glTranslated(-dx, -dy, -dz);
    GLCorner3d c[8];
    MakeOnBaseCorners(c, sx, sy, sz);
    DrawQuadHexahedronSwapped(c, nSolid);
    glPopMatrix();
}

void DrawCornerPosts(double ox, double sy, double oz, double px, double pz, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    // Post centres lie half a post inside the outline, so the outer faces are flush with it. With
    // ox = 1.2 and px = 0.1 the centre is at 0.55 and the outer face at 0.6, half of ox.
    const double x = (ox - px) / 2.0, z = (oz - pz) / 2.0;
    const double aPos[4][2] = {{-x, -z}, {-x, z}, {x, z}, {x, -z}};
    glPushMatrix();
    for (const auto& p : aPos)
    {
        // Each post needs its own push, since translations multiply onto the matrix and would
        // otherwise add up from post to post.
        glPushMatrix();
        glTranslated(p[0], 0.0, p[1]);
        DrawBoxOnBase(px, sy, pz, nSolid);
        glPopMatrix();
    }
    glPopMatrix();
}

// The plan is a right triangle with the right angle at the origin, one leg sx along x and the
// other sz along z, raised to height sy. The second quad is the sloping side from (sx, 0) to (0,
// sz), so five faces close the body.
void DrawWedge(double sx, double sy, double sz, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const GLenum eQuad = nSolid ? GL_QUADS : GL_LINE_LOOP;
    const GLenum eTri = nSolid ? GL_TRIANGLES : GL_LINE_LOOP;
    glBegin(eQuad);
    glNormal3dv(g_aFaceNormals[FaceBack]);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(0.0, sy, 0.0);
    glVertex3d(sx, sy, 0.0);
    glVertex3d(sx, 0.0, 0.0);
    glEnd();
    glBegin(eQuad);
    glNormal3dv(g_aFaceNormals[FaceRight]);
    glVertex3d(sx, 0.0, 0.0);
    glVertex3d(sx, sy, 0.0);
    glVertex3d(0.0, sy, sz);
    glVertex3d(0.0, 0.0, sz);
    glEnd();
    glBegin(eQuad);
    glNormal3dv(g_aFaceNormals[FaceLeft]);
    glVertex3d(0.0, 0.0, sz);
    glVertex3d(0.0, sy, sz);
    glVertex3d(0.0, sy, 0.0);
    glVertex3d(0.0, 0.0, 0.0);
    glEnd();
    glBegin(eTri);
    glNormal3dv(g_aFaceNormals[FaceTop]);
    glVertex3d(0.0, sy, 0.0);
    glVertex3d(0.0, sy, sz);
    glVertex3d(sx, sy, 0.0);
    glEnd();
    glBegin(eTri);
    glNormal3dv(g_aFaceNormals[FaceBottom]);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(sx, 0.0, 0.0);
    glVertex3d(0.0, 0.0, sz);
    glEnd();
}

// There is no solid flag here; a caller that wants the outline display to apply puts a
// COutlineFaces guard around the call.
void DrawEndPrismFaces(const float aPlan[4][2], const float aNormals[4][2], float h, bool bNear)
{
    for (float y : {0.0f, h})
    {
        // The top is told from the bottom by its height alone, so h must not be 0, or both passes
        // would count as the bottom.
        const bool bTop = y != 0.0f;
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, bTop ? 1.0f : -1.0f, 0.0f);
        for (int i = 0; i < 4; ++i)
        {
            // The two caps need opposite point orders to face up and down. A counter-clockwise
            // plan (bNear) runs 0 to 3 for the top and 3 to 0 for the bottom; a clockwise plan is
            // the reverse.
            const auto& p = aPlan[bTop == bNear ? i : 3 - i];
            glVertex3f(p[0], y, p[1]);
        }
        glEnd();
    }
    // The near end's strip starts each pair at the top, the far end's at the bottom.
    glBegin(GL_QUAD_STRIP);
    // Four pairs of points make three quads; a fifth pair repeating point 0 would close the side
    // left open. A normal per pair lets smooth shading run round the corners.
    for (int i = 0; i < 4; ++i)
    {
        glNormal3f(aNormals[i][0], 0.0f, aNormals[i][1]);
        glVertex3f(aPlan[i][0], bNear ? h : 0.0f, aPlan[i][1]);
        glVertex3f(aPlan[i][0], bNear ? 0.0f : h, aPlan[i][1]);
    }
    glEnd();
}

// Occupies x from -sx to 0. Negating x alone would reverse the winding of the faces, so the
// vertices are listed in a new order rather than taken from DrawWedge with the sign changed.
void DrawWedgeMirrored(double sx, double sy, double sz, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const GLenum eQuad = nSolid ? GL_QUADS : GL_LINE_LOOP;
    const GLenum eTri = nSolid ? GL_TRIANGLES : GL_LINE_LOOP;
    glBegin(eQuad);
    glNormal3dv(g_aFaceNormals[FaceBack]);
    glVertex3d(-sx, 0.0, 0.0);
    glVertex3d(-sx, sy, 0.0);
    glVertex3d(0.0, sy, 0.0);
    glVertex3d(0.0, 0.0, 0.0);
    glEnd();
    glBegin(eQuad);
    glNormal3dv(g_aFaceNormals[FaceRight]);
    glVertex3d(0.0, 0.0, sz);
    glVertex3d(0.0, sy, sz);
    glVertex3d(-sx, sy, 0.0);
    glVertex3d(-sx, 0.0, 0.0);
    glEnd();
    glBegin(eQuad);
    glNormal3dv(g_aFaceNormals[FaceLeft]);
    // Wound to face +x, away from the wedge, so that back-face culling keeps it.
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(0.0, sy, 0.0);
    glVertex3d(0.0, sy, sz);
    glVertex3d(0.0, 0.0, sz);
    glEnd();
    glBegin(eTri);
    glNormal3dv(g_aFaceNormals[FaceTop]);
    glVertex3d(0.0, sy, 0.0);
    glVertex3d(-sx, sy, 0.0);
    glVertex3d(0.0, sy, sz);
    glEnd();
    glBegin(eTri);
    glNormal3dv(g_aFaceNormals[FaceBottom]);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(0.0, 0.0, sz);
    glVertex3d(-sx, 0.0, 0.0);
    glEnd();
}

// The normal points to the side from which a, b, c run counter-clockwise: (0,0,0), (1,0,0),
// (0,1,0) give (0,0,1). Exchanging two points flips it.
bool ComputeTriangleNormal(const double a[3], const double b[3], const double c[3], double n[3])
{
    const double u[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    const double v[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const double x = u[1] * v[2] - u[2] * v[1];
    const double y = u[2] * v[0] - u[0] * v[2];
    const double z = u[0] * v[1] - u[1] * v[0];
    const double dLen = std::sqrt(x * x + y * y + z * z);
    // Tested before dividing, so a triangle without area yields no NaN. As n is left alone,
    // callers put a usable default there first.
    if (dLen == 0.0)
        return false;
    n[0] = x / dLen;
    n[1] = y / dLen;
    n[2] = z / dLen;
    return true;
}

// Unlike the box functions this takes the ring list and computes its normals, so the corners may
// form a skewed or tapered body.
void DrawHexahedron(const GLCorner3d c[8], int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    if (!nSolid)
    {
        // Four edges of the first ring, four joining the rings, four of the second. Drawing edges
        // instead of face loops issues each line once.
        static const int aEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                          {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
        glBegin(GL_LINES);
        for (const auto& e : aEdges)
        {
            glVertex3dv(c[e[0]]);
            glVertex3dv(c[e[1]]);
        }
        glEnd();
        return;
    }
    // Faces are split into triangles because four free corners need not lie in one plane, while
    // three do. The first ring, for instance, becomes 0, 1, 2 and 0, 2, 3.
    static const int aTris[12][3] = {{0, 1, 2}, {0, 2, 3}, {0, 7, 4}, {0, 3, 7},
                                     {4, 6, 5}, {4, 7, 6}, {5, 6, 2}, {5, 2, 1},
                                     {0, 5, 1}, {0, 4, 5}, {3, 2, 6}, {3, 6, 7}};
    // A degenerate triangle keeps the normal of the one before, as the pipeline would.
    double n[3] = {0.0, 1.0, 0.0};
    for (const auto& t : aTris)
    {
        ComputeTriangleNormal(c[t[0]], c[t[1]], c[t[2]], n);
        glBegin(GL_TRIANGLES);
        glNormal3dv(n);
        glVertex3dv(c[t[0]]);
        glVertex3dv(c[t[1]]);
        glVertex3dv(c[t[2]]);
        glEnd();
    }
}

// d is measured across the flats, so the side faces stand at distance d / 2 from the axis. One
// eighth is built at +z and the matrix turned 45 degrees after it; eight turns complete the
// circle.
void DrawOctagonPlate(double d, double h, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const double r = d / 2.0;
    // With d = 2, r is 1 and a is 1.1 * sin(22.5 degrees) = 0.421, slightly more than the exact
    // half side, tan(22.5 degrees) = 0.414, so no gap shows at the corners.
    const double a = 1.1 * r * std::sin(0.39269908375); // side faces overlap a little
    glPushMatrix();
    for (int i = 0; i < 8; ++i)
    {
        glBegin(nSolid ? GL_POLYGON : GL_LINE_LOOP);
        glNormal3d(0.0, 0.0, 1.0);
        glVertex3d(-a, h, r);
        glVertex3d(-a, 0.0, r);
        glVertex3d(a, 0.0, r);
        glVertex3d(a, h, r);
        glEnd();
        // The wedge-shaped pieces of top and bottom meet at the axis. An outline leaves them out,
        // as their spokes would cross the plate.
        if (nSolid)
        {
            glBegin(GL_TRIANGLES);
            glNormal3d(0.0, -1.0, 0.0);
            glVertex3d(a, 0.0, r);
            glVertex3d(-a, 0.0, r);
            glVertex3d(0.0, 0.0, 0.0);
            glNormal3d(0.0, 1.0, 0.0);
            glVertex3d(-a, h, r);
            glVertex3d(a, h, r);
            glVertex3d(0.0, h, 0.0);
            glEnd();
        }
        glRotated(45.0, 0.0, 1.0, 0.0);
    }
    glPopMatrix();
}

// Each pass draws one side triangle up to the apex and one piece of the base. With nSides of 0 or
// less the loop does not run and nothing is drawn.
void DrawCone(double r, double h, int nSides, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    static const double aDown[3] = {0.0, -1.0, 0.0};
    const double dStep = GetTwoPi() / nSides;
    const double aApex[3] = {0.0, h, 0.0};
    // Starts at angle 0 and takes over the new rim point after each pass, so neighbouring sides
    // share their edge exactly.
    double aPrev[3] = {r, 0.0, 0.0};
    glPushMatrix();
    for (int i = 1; i <= nSides; ++i)
    {
        const double a0 = (i - 1) * dStep, a1 = i * dStep;
        const double p[3] = {r * std::cos(a1), 0.0, r * std::sin(a1)};
        glBegin(nSolid ? GL_TRIANGLES : GL_LINE_LOOP);
        SideNormal(a0, a1);
        glVertex3dv(aPrev);
        glVertex3dv(aApex);
        glVertex3dv(p);
        glEnd();
        Triangle(aDown, kOrigin, aPrev, p, nSolid);
        Set(aPrev, p[0], p[1], p[2]);
    }
    glPopMatrix();
}

// Closed at both ends: each pass adds a side quad, a piece of the bottom and a piece of the top.
void DrawTube(double r, double h, int nSides, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    static const double aDown[3] = {0.0, -1.0, 0.0};
    static const double aUp[3] = {0.0, 1.0, 0.0};
    glPushMatrix();
    if (nSides > 0)
    {
        const double dStep = GetTwoPi() / nSides;
        const double aTop[3] = {0.0, h, 0.0};
        double aPrev[3] = {r, 0.0, 0.0};
        for (int i = 1; i <= nSides; ++i)
        {
            const double a0 = (i - 1) * dStep, a1 = i * dStep;
            const double p[3] = {r * std::cos(a1), 0.0, r * std::sin(a1)};
            const double pTop[3] = {p[0], h, p[2]};
            const double aPrevTop[3] = {aPrev[0], h, aPrev[2]};
            glBegin(nSolid ? GL_QUADS : GL_LINE_LOOP);
            SideNormal(a0, a1);
            glVertex3dv(aPrev);
            glVertex3dv(aPrevTop);
            glVertex3dv(pTop);
            glVertex3dv(p);
            glEnd();
            Triangle(aDown, kOrigin, aPrev, p, nSolid);
            // The rim points go in the opposite order from the bottom piece, so that this one
            // faces up.
            Triangle(aUp, aTop, pTop, aPrevTop, nSolid);
            Set(aPrev, p[0], p[1], p[2]);
        }
    }
    glPopMatrix();
}

// The poles lie on the y axis; t is the angle from the top and f the angle about the axis,
// starting at +z.
void DrawSphere(double r, int nStacks, int nSlices, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    if (nStacks <= 0)
        return;
    const double kPi = 3.14159267;
    auto Vertex = [r](double t, double f)
    { glVertex3d(r * std::sin(t) * std::sin(f), r * std::cos(t), r * std::sin(t) * std::cos(f)); };
    for (int d = 0; d < nStacks; ++d)
    {
        const double t0 = d * kPi / nStacks, t1 = (d + 1) * kPi / nStacks;
        const double tm = (d + 0.5) * kPi / nStacks;
        // nSlices counts a half turn, so twice as many facets go round: 8 gives 16 facets of 22.5
        // degrees.
        for (int j = 0; j < 2 * nSlices; ++j)
        {
            const double f0 = j * kPi / nSlices, f1 = (j + 1) * kPi / nSlices;
            glBegin(nSolid ? GL_POLYGON : GL_LINE_LOOP);
            // One normal for the whole facet, taken at the middle of the stack in height and at
            // the facet's first edge in turn.
            glNormal3d(std::sin(tm) * std::sin(f0), std::cos(tm), std::sin(tm) * std::cos(f0));
            Vertex(t0, f0);
            Vertex(t1, f0);
            // At the bottom pole both t1 points coincide, as do both t0 points at the top pole.
            // Leaving out the double makes the facets there triangles, so at least 2 stacks are
            // needed for facets with an area.
            if (d != nStacks - 1)
                Vertex(t1, f1);
            if (d != 0)
                Vertex(t0, f1);
            glEnd();
        }
    }
}

// Takes slices before stacks, the reverse of DrawSphere, and nSlices is a full turn here.
void DrawQuadricSphere(double r, int nSlices, int nStacks, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    // made once and kept: the ball is drawn every frame
    static GLUquadric* const s_pQuadric = gluNewQuadric();
    // The creation is tried a single time, so if it fails, later calls draw nothing as well.
    if (s_pQuadric == nullptr)
        return;
    // Set on each call because the kept quadric still has the style of the previous ball.
    gluQuadricDrawStyle(s_pQuadric, nSolid ? GLU_FILL : GLU_LINE);
    gluQuadricNormals(s_pQuadric, GLU_SMOOTH);
    gluSphere(s_pQuadric, r, nSlices, nStacks);
}

// Computes all four corners of a side from its angles, with no matrix change. When r1 is 0 the two
// upper corners meet and the side quad shrinks to a triangle.
void DrawConeFrustum(double r0, double r1, double h, int nSides, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    static const double aDown[3] = {0.0, -1.0, 0.0};
    static const double aUp[3] = {0.0, 1.0, 0.0};
    if (nSides <= 0)
        return;
    const double dStep = GetTwoPi() / nSides;
    const double aTop[3] = {0.0, h, 0.0};
    for (int i = 1; i <= nSides; ++i)
    {
        const double a0 = (i - 1) * dStep, a1 = i * dStep;
        const double b0[3] = {r0 * std::cos(a0), 0.0, r0 * std::sin(a0)};
        const double b1[3] = {r0 * std::cos(a1), 0.0, r0 * std::sin(a1)};
        const double t0[3] = {r1 * std::cos(a0), h, r1 * std::sin(a0)};
        const double t1[3] = {r1 * std::cos(a1), h, r1 * std::sin(a1)};
        glBegin(nSolid ? GL_QUADS : GL_LINE_LOOP);
        SideNormal(a0, a1);
        glVertex3dv(b0);
        glVertex3dv(t0);
        glVertex3dv(t1);
        glVertex3dv(b1);
        glEnd();
        Triangle(aDown, kOrigin, b0, b1, nSolid);
        // With r1 = 0 the top pieces would have no area.
        if (r1 > 0.0)
            Triangle(aUp, aTop, t1, t0, nSolid);
    }
}

// nSlices counts the full turn, unlike in DrawSphere: 8 gives facets of 45 degrees.
void DrawSphereBand(double r, double y0, double y1, int nStacks, int nSlices, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    if (nStacks <= 0 || nSlices <= 0 || r <= 0.0)
        return;
    // Clamping keeps y / r within -1 to 1, the range acos accepts.
    y0 = std::clamp(y0, -r, r);
    y1 = std::clamp(y1, -r, r);
    // The negated comparison also stops a height that is NaN, which y1 <= y0 would let through.
    if (!(y1 > y0))
        return;
    // Polar angles measured from the top: the band runs from tTop down to tBottom.
    const double tTop = std::acos(y1 / r), tBottom = std::acos(y0 / r);
    // With r = 1, y0 = 0 and y1 = 0.5 the band runs from 60 to 90 degrees, so three stacks take 10
    // degrees each.
    const double dStack = (tBottom - tTop) / nStacks;
    const double dSlice = GetTwoPi() / nSlices;
    auto Point = [r](double t, double f, double* p)
    { Set(p, r * std::sin(t) * std::sin(f), r * std::cos(t), r * std::sin(t) * std::cos(f)); };
    for (int d = 0; d < nStacks; ++d)
    {
        const double t0 = tTop + d * dStack, t1 = t0 + dStack, tm = t0 + dStack / 2.0;
        for (int j = 0; j < nSlices; ++j)
        {
            const double f0 = j * dSlice, f1 = f0 + dSlice;
            double p[4][3];
            Point(t0, f0, p[0]);
            Point(t1, f0, p[1]);
            Point(t1, f1, p[2]);
            Point(t0, f1, p[3]);
            glBegin(nSolid ? GL_QUADS : GL_LINE_LOOP);
            glNormal3d(std::sin(tm) * std::sin(f0), std::cos(tm), std::sin(tm) * std::cos(f0));
            for (const double* q : p)
                glVertex3dv(q);
            glEnd();
        }
    }
    // Flat faces where the plane cuts the sphere.
    for (const auto& [y, dNormal] : {std::pair{y1, 1.0}, std::pair{y0, -1.0}})
    {
        // Radius of the cut circle: r = 1 and y = 0.5 give 0.866. A cut at the pole gives 0 and
        // needs no face; the max keeps a rounding error from putting a negative value under the
        // root.
        const double rc = std::sqrt(std::max(0.0, r * r - y * y));
        if (rc <= 0.0)
            continue;
        const double n[3] = {0.0, dNormal, 0.0};
        const double c[3] = {0.0, y, 0.0};
        for (int j = 0; j < nSlices; ++j)
        {
            const double f0 = j * dSlice, f1 = f0 + dSlice;
            const double a[3] = {rc * std::sin(f0), y, rc * std::cos(f0)};
            const double b[3] = {rc * std::sin(f1), y, rc * std::cos(f1)};
            // Going from a to b turns counter-clockwise seen from above, which suits the upper
            // cut; the lower one swaps them to face down.
            if (dNormal > 0.0)
                Triangle(n, c, a, b, nSolid);
            else
                Triangle(n, c, b, a, nSolid);
        }
    }
}

// The shaft runs from the origin along +x. The head strokes reach back 0.1 whatever the length.
// Lighting is off meanwhile, so the lines take the current colour.
void DrawArrowLines(double dLength, double dWidth)
{
    glLineWidth(static_cast<float>(dWidth));
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(dLength, 0.0, 0.0);
    glVertex3d(dLength, 0.0, 0.0);
    glVertex3d(dLength - 0.1, 0.0, 0.1);
    glVertex3d(dLength, 0.0, 0.0);
    glVertex3d(dLength - 0.1, 0.0, -0.1);
    glEnd();
    glEnable(GL_LIGHTING);
}

// A bar from the origin along +x and a shaft along +z, with the head at the end of the shaft.
// dHead is both the setback and the half width of the head, so its strokes lie at 45 degrees.
void DrawTurnArrowLines(double lx, double lz, double dHead, double dWidth)
{
    glLineWidth(static_cast<float>(dWidth));
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(lx, 0.0, 0.0);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(0.0, 0.0, lz);
    glVertex3d(0.0, 0.0, lz);
    glVertex3d(dHead, 0.0, lz - dHead);
    glVertex3d(0.0, 0.0, lz);
    glVertex3d(-dHead, 0.0, lz - dHead);
    glEnd();
    glEnable(GL_LIGHTING);
}

void DrawRollerRow(double dLength, double dWidth, int nSides, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const double dStep = static_cast<double>(0.1f);
    const double dRadius = static_cast<double>(0.02f);
    glPushMatrix();
    // Starts one pitch before the end because the loop moves before it draws, which puts the first
    // roller at -dLength / 2.
    glTranslated(-dLength / 2.0 - 0.1, 0.0, -dWidth / 2.0);
    // Turns the tubes' +y axis to +z, so they lie across the row from -dWidth / 2 to dWidth / 2.
    // The x axis is unaffected, so the steps still run along the row.
    glRotated(90.0, 1.0, 0.0, 0.0);
    // Length divided by the pitch. For dLength = 1 it falls just under 10, so i runs from 0 to 9:
    // ten rollers, the last at x = 0.4.
    const double n = dLength * 9.99999985098839;
    for (int i = 0; i <= n; ++i)
    {
        glTranslated(dStep, 0.0, 0.0);
        DrawTube(dRadius, dWidth, nSides, nSolid);
    }
    glPopMatrix();
}

// The plan has one corner at the origin, side a along +x and side b at dAngle from it towards +z.
// An angle between 0 and 180 degrees makes the windings and normals face outwards.
void DrawTriangularPrism(double a, double b, double dAngle, double h, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const double dRad = dAngle * kSolidsDegToRad;
    const double c = std::cos(dRad), s = std::sin(dRad);
    const double P[3][3] = {{0.0, 0.0, 0.0}, {a, 0.0, 0.0}, {b * c, 0.0, b * s}};
    const double Q[3][3] = {{0.0, h, 0.0}, {a, h, 0.0}, {b * c, h, b * s}};
    // Length of the side opposite the origin; it must not be 0, as that side's normal is divided
    // by it. With a = 3, b = 4 and 90 degrees it is 5 and the normal is (0.8, 0, 0.6).
    const double dSide = std::sqrt((a - b * c) * (a - b * c) + (b * s) * (b * s));
    const double aNormals[5][3] = {
        {0.0, 0.0, -1.0}, {b * s / dSide, 0.0, (a - b * c) / dSide}, {-s, 0.0, c}, {0.0, 1.0, 0.0},
        {0.0, -1.0, 0.0},
    };
    // The order matches aNormals: three sides first, then top and bottom, which the second loop
    // reads at 3 + f.
    const double* aQuads[3][4] = {
        {P[0], Q[0], Q[1], P[1]}, {P[1], Q[1], Q[2], P[2]}, {P[2], Q[2], Q[0], P[0]}};
    for (int f = 0; f < 3; ++f)
    {
        glBegin(nSolid ? GL_QUADS : GL_LINE_LOOP);
        if (nSolid)
            glNormal3dv(aNormals[f]);
        for (const double* p : aQuads[f])
            glVertex3dv(p);
        glEnd();
    }
    const double* aTris[2][3] = {{Q[0], Q[2], Q[1]}, {P[0], P[1], P[2]}};
    for (int f = 0; f < 2; ++f)
    {
        glBegin(nSolid ? GL_TRIANGLES : GL_LINE_LOOP);
        if (nSolid)
            glNormal3dv(aNormals[3 + f]);
        for (const double* p : aTris[f])
            glVertex3dv(p);
        glEnd();
    }
}

// A curved ramp of rectangular section. dRise is the climb per segment, not in total: 10 segments
// of 0.05 end 0.5 above the start. nSegments must be at least 1, as the angle is divided by it.
void DrawHelixBand(double dThickness, double dWidth, double dOuterRadius, double dRise,
                   double dAngle, int nSegments, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const double R = dOuterRadius, r = R - dWidth, t = dThickness, m = dRise;
    const int n = nSegments;
    const double dStep = dAngle * kSolidsDegToRad / n;
    // Point at radius q and height y after k steps, turning from +x towards +z.
    auto V = [dStep](double q, double y, int k)
    { glVertex3d(q * std::cos(k * dStep), y, q * std::sin(k * dStep)); };
    // The outline consists of the two end sections and two of the long edges, the lower inner and
    // the upper outer one.
    if (!nSolid)
    {
        glBegin(GL_LINE_STRIP);
        V(R, t, 0);
        V(R, 0.0, 0);
        V(r, 0.0, 0);
        V(r, t, 0);
        glEnd();
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k <= n; ++k)
            V(r, k * m, k);
        glEnd();
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k <= n; ++k)
            V(R, t + k * m, k);
        glEnd();
        glBegin(GL_LINE_STRIP);
        V(r, n * m, n);
        V(R, n * m, n);
        V(R, n * m + t, n);
        V(r, n * m + t, n);
        glEnd();
        return;
    }
    glBegin(GL_QUADS);
    glNormal3d(0.0, 0.0, 1.0);
    V(R, t, 0);
    V(R, 0.0, 0);
    V(r, 0.0, 0);
    V(r, t, 0);
    glEnd();
    glBegin(GL_QUAD_STRIP);
    glNormal3d(0.0, 1.0, 0.0);
    for (int k = 0; k <= n; ++k)
    {
        V(R, t + k * m, k);
        V(r, t + k * m, k);
    }
    glEnd();
    // Inner point before outer, the reverse of the top strip, so that this one faces down.
    glBegin(GL_QUAD_STRIP);
    glNormal3d(0.0, -1.0, 0.0);
    for (int k = 0; k <= n; ++k)
    {
        V(r, k * m, k);
        V(R, k * m, k);
    }
    glEnd();
    const double dSideAngle = (n + 0.5) * dStep;
    for (int k = 0; k < n; ++k)
    {
        glBegin(GL_QUADS);
        glNormal3d(std::cos(dSideAngle), 0.0, std::sin(dSideAngle));
        V(R, (k + 1) * m, k + 1);
        V(R, k * m, k);
        V(R, k * m + t, k);
        V(R, (k + 1) * m + t, k + 1);
        glEnd();
        glBegin(GL_QUADS);
        glNormal3d(std::cos(dSideAngle), 0.0, std::sin(dSideAngle));
        V(r, (k + 1) * m, k + 1);
        V(r, (k + 1) * m + t, k + 1);
        V(r, k * m + t, k);
        V(r, k * m, k);
        glEnd();
    }
    glBegin(GL_QUADS);
    glNormal3d(std::sin(n * dStep), 0.0, std::cos(n * dStep));
    V(r, n * m, n);
    V(R, n * m, n);
    V(R, n * m + t, n);
    V(r, n * m + t, n);
    glEnd();
}

// OpenGL multiplies each rotation on the right, so the one issued last acts first on the points
// drawn afterwards. Order 1 issues z, y, x: a vertex turns about x, then y, then z.
void RotateInOrder(int nOrder, double ax, double ay, double az)
{
    auto X = [ax]
    {
        if (ax != 0.0)
            glRotated(ax, 1.0, 0.0, 0.0);
    };
    auto Y = [ay]
    {
        if (ay != 0.0)
            glRotated(ay, 0.0, 1.0, 0.0);
    };
    auto Z = [az]
    {
        if (az != 0.0)
            glRotated(az, 0.0, 0.0, 1.0);
    };
    switch (nOrder)
    {
    case 1:
        Z();
        Y();
        X();
        break;
    case 2:
        Y();
        Z();
        X();
        break;
    case 3:
        X();
        Z();
        Y();
        break;
    default:
        X();
        Y();
        Z();
        break;
    }
}
