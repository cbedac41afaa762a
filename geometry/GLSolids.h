#pragma once

// The basic solids of the drawing library. Every function draws with OpenGL 1.1 immediate mode
// into the current context at the current model-view matrix; none sets a colour or material.
// Lengths are metres, angles degrees. The last argument of each face-drawing function is the
// solid flag: non-zero draws filled faces with normals, zero draws outlines (GL_LINE_LOOP; boxes
// then issue no normals, circular solids still do).
//
// Corner lists are arrays of points of three doubles:
//   box list (8):        (-,-,-) (-,+,-) (+,+,-) (+,-,-) (+,+,+) (+,-,+) (-,+,+) (-,-,+)
//   corner-box list (7): (0,y,0) (x,y,0) (x,0,0) (x,y,z) (x,0,z) (0,0,z) (0,y,z), origin implied
//   ring list (8):       corners 0-3 one ring, 4-7 the opposite ring, corner i+4 facing corner i

using GLCorner3d = double[3];

// The outline display of the view: while it is on, every body the library is asked to fill is
// drawn as the outlines of its faces instead, so that the elements, which ask for filled bodies,
// show as frames. The view turns it on around the drawing of its elements and off after; a
// drawing that asks for outlines gets them either way. Lists compiled to be kept across frames
// take their flag from their caller alone.
void SetOutlineDisplay(bool bOn);
// The solid flag a body is drawn with: the caller's, and zero while the outline display is on.
int DrawnSolid(int nSolid);
// For faces a drawing issues itself (glBegin with quads, triangles, strips, fans or polygons):
// while the outline display is on, the faces drawn during the guard's life show as their edges,
// back faces included, as the library's outlined bodies do; otherwise it does nothing. Put it
// around the drawing or the glCallList, never inside a list being compiled, so that a kept list
// follows the switch when it is called.
class COutlineFaces
{
public:
    COutlineFaces();
    ~COutlineFaces();
    COutlineFaces(const COutlineFaces&) = delete;
    COutlineFaces& operator=(const COutlineFaces&) = delete;

private:
    bool m_bOn;
};

// Boxes. Face order of every box: back, right, front, left, top, bottom.
void DrawBox(double sx, double sy, double sz, int nSolid);
void DrawBoxOnBase(double sx, double sy, double sz, int nSolid);
void DrawCornerBox(double sx, double sy, double sz, int nSolid);
GLCorner3d* MakeCornerBoxCorners(GLCorner3d aCorners[7], double sx, double sy, double sz);
void DrawCornerBoxCorners(const GLCorner3d aCorners[7], int nSolid);
void DrawCornerBoxPair(double sx, double sy, double sz, double dx, double dy, double dz,
                       int nSolid);
void DrawWedge(double sx, double sy, double sz, int nSolid);
void DrawWedgeMirrored(double sx, double sy, double sz, int nSolid);
void DrawBoxPair(double sx, double sy, double sz, double dx, double dy, double dz, int nSolid);
void DrawBoxPairOnBase(double sx, double sy, double sz, double dx, double dy, double dz,
                       int nSolid);
void DrawCornerPosts(double ox, double sy, double oz, double px, double pz, int nSolid);
void DrawQuadHexahedron(const GLCorner3d aCorners[8], int nSolid);
void DrawQuadHexahedronSwapped(const GLCorner3d aCorners[8], int nSolid);
void DrawHexahedron(const GLCorner3d aCorners[8], int nSolid);
GLCorner3d* MakeBoxCorners(GLCorner3d aCorners[8], double sx, double sy, double sz);

// The filled faces of a prism of height h standing on the plan of four points (x, z): top, bottom
// and the three outer sides between points 0-1, 1-2 and 2-3 (the side 3-0 is left open, where the
// prism meets the body it widens), each side with its normal (x, z) of aNormals[i] at point i.
// Every face is wound towards its normal, as the views cull back faces: bNear for a plan that
// runs counter-clockwise seen from above, otherwise clockwise.
void DrawEndPrismFaces(const float aPlan[4][2], const float aNormals[4][2], float h, bool bNear);

// n = ((c - b) x (a - b)) / |...|; false, n unchanged, when the three points are on a line.
bool ComputeTriangleNormal(const double a[3], const double b[3], const double c[3], double n[3]);

// Circular and other solids; circular ones stand on the base plane with their axis along +y.
void DrawOctagonPlate(double d, double h, int nSolid);
void DrawCone(double r, double h, int nSides, int nSolid);
void DrawTube(double r, double h, int nSides, int nSolid);
void DrawSphere(double r, int nStacks, int nSlices, int nSolid);
// The smooth ball of radius r about the origin whose polar axis is z: nSlices about the axis and
// nStacks from pole to pole, each vertex with the normal pointing out of the centre. Outlined it
// is drawn as its lines of latitude and longitude.
void DrawQuadricSphere(double r, int nSlices, int nStacks, int nSolid);
// The parts of a cone and a sphere that a horizontal plane cuts off, each closed by a flat face
// at the cut, for bodies shown in two colours. The frustum stands on the base with radius r0
// there and r1 at its top h; it has no top face when r1 is 0. The band is the part of the sphere
// of radius r about the origin between the heights y0 and y1 (clamped to -r..r), in nStacks
// stacks; nothing is drawn when y1 is not above y0.
void DrawConeFrustum(double r0, double r1, double h, int nSides, int nSolid);
void DrawSphereBand(double r, double y0, double y1, int nStacks, int nSlices, int nSolid);
void DrawTriangularPrism(double a, double b, double dAngle, double h, int nSolid);
void DrawHelixBand(double dThickness, double dWidth, double dOuterRadius, double dRise,
                   double dAngle, int nSegments, int nSolid);
void DrawRollerRow(double dLength, double dWidth, int nSides, int nSolid);

// Lines in the horizontal plane. Both leave the line width at the value given and lighting on.
void DrawArrowLines(double dLength, double dWidth);
void DrawTurnArrowLines(double lx, double lz, double dHead, double dWidth);

// Rotations about x by ax, y by ay, z by az in the given order: 0 x,y,z; 1 z,y,x; 2 y,z,x;
// 3 x,z,y; any other value x,y,z. A zero angle issues no rotation.
void RotateInOrder(int nOrder, double ax, double ay, double az);

// The six flat-face normals in face order: back, right, front, left, top, bottom.
extern const double g_aFaceNormals[6][3];
