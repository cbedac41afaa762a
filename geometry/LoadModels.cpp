/*
 * Builds loads and their carriers from the solids of GLSolids: a pallet, a stack of loose goods,
 * lattice bodies, a crate and a sack. Repeated parts are computed once as a corner list and drawn
 * at several places by moving the matrix, in the lattice bodies through CornerBoxAt. The sack goes
 * another way: MakeSackCorners fills rings of corners, which DrawSackShape joins into lines or lit
 * quads.
 */
#include "geometry/LoadModels.h"

#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <algorithm>

// One corner of the pallet is at the origin. The inner push and pop undo the moves of the runners,
// so that the deck is placed from the origin again, on top of them.
void DrawPalletBase(double dWidth, double dDeck, double dDepth, double dRunnerHeight,
                    double dRunnerDepth, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    GLCorner3d aRunner[7];
    MakeCornerBoxCorners(aRunner, dWidth, dRunnerHeight, dRunnerDepth);
    glPushMatrix();
    glPushMatrix();
    glTranslated(0.0, 0.0, 0.1 * dDepth);
    DrawCornerBoxCorners(aRunner, nSolid);
    // Added to the first move, this starts the second runner at 0.9 of the depth. With dDepth =
    // 0.8 the runners begin at 0.08 and 0.72.
    glTranslated(0.0, 0.0, 0.8 * dDepth);
    DrawCornerBoxCorners(aRunner, nSolid);
    glPopMatrix();
    glTranslated(0.0, dRunnerHeight, 0.0);
    DrawCornerBox(dWidth, dDeck, dDepth, nSolid);
    glPopMatrix();
}

// Shows the count as a filling of 5 by 5 pieces per layer using at most three boxes: whole layers,
// whole rows, and the started row. For 38 pieces that is 1 layer, 2 rows and 3 pieces.
void DrawLooseGoodsStack(double dWidth, double dUnitHeight, double dDepth, int nCount, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    if (nCount <= 0)
        return;
    const double dLayer = 0.1 * dUnitHeight;
    glPushMatrix();
    glTranslated(0.0, 0.08 * dUnitHeight, 0.0);
    // Ten layers of 25 are the limit; as a layer is a tenth of dUnitHeight, a full stack is
    // dUnitHeight tall. Larger counts look the same.
    int n = std::min(nCount, 250);
    const int nLayers = n / 25;
    if (nLayers >= 1)
    {
        DrawBoxOnBase(dWidth, dLayer * nLayers, dDepth, nSolid);
        glTranslated(0.0, dLayer * nLayers, 0.0);
    }
    n %= 25;
    const int nRows = n / 5;
    if (nRows >= 1)
    {
        // Pushes the rows against the -z side. Two rows are 0.4 deep and centred at -0.3 of the
        // depth, so they cover -0.5 to -0.1; the next move, 0.3, centres the started row at 0,
        // right beside them.
        glTranslated(0.0, 0.0, -0.1 * dDepth * (5 - nRows));
        DrawBoxOnBase(dWidth, dLayer, 0.2 * dDepth * nRows, nSolid);
        glTranslated(0.0, 0.0, 0.1 * dDepth * (nRows + 1));
        n %= 5;
    }
    else
        glTranslated(0.0, 0.0, -0.4 * dDepth);
    if (n > 0)
    {
        // Lines the started row up with the -x side: 3 pieces are 0.6 wide and centred at -0.2,
        // covering -0.5 to 0.1 of the width.
        glTranslated(-0.1 * dWidth * (5 - n), 0.0, 0.0);
        DrawBoxOnBase(0.2 * dWidth * n, dLayer, 0.2 * dDepth, nSolid);
    }
    glPopMatrix();
}

namespace
{
// The push and pop make x, y, z count from the caller's origin, so the loops can pass absolute
// positions.
void CornerBoxAt(const GLCorner3d aCorners[7], double x, double y, double z, int nSolid)
{
    glPushMatrix();
    glTranslated(x, y, z);
    DrawCornerBoxCorners(aCorners, nSolid);
    glPopMatrix();
}
} // namespace

// The lattice at z = 0 is drawn when nOpen is 0; the two side lattices come either way. Posts
// stand at fifths of a side and rails at sevenths of the height, so k = 7 puts the last rail at
// dHeight.
void DrawLatticeContainer(double dDepth, double dHeight, double dWidth, int nOpen, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    GLCorner3d aPost[7], aRailX[7], aRailZ[7];
    MakeCornerBoxCorners(aPost, 0.02 * dWidth, dHeight + 0.01, 0.02 * dDepth);
    MakeCornerBoxCorners(aRailX, dWidth, 0.02 * dHeight, 0.02 * dDepth);
    MakeCornerBoxCorners(aRailZ, 0.02 * dWidth, 0.02 * dHeight, dDepth);
    glPushMatrix();
    if (!nOpen)
    {
        for (int i = 0; i <= 5; ++i)
            CornerBoxAt(aPost, 0.2 * i * dWidth, 0.0, 0.0, nSolid);
        for (int k = 0; k <= 7; ++k)
            CornerBoxAt(aRailX, 0.0, k * dHeight / 7.0, 0.0, nSolid);
    }
    for (double x : {0.0, dWidth})
    {
        for (int i = 0; i <= 5; ++i)
            CornerBoxAt(aPost, x, 0.0, 0.2 * i * dDepth, nSolid);
        for (int k = 0; k <= 7; ++k)
            CornerBoxAt(aRailZ, x, k * dHeight / 7.0, 0.0, nSolid);
    }
    glPopMatrix();
}

// The floor is centred on the origin and the walls rise from y = 0, with no lid. The second move
// builds on the first, cancelling its z part, and both remain in the matrix: (-dWidth / 2, dHeight
// / 2, 0) in sum.
void DrawOpenCrate(double dWidth, double dDepth, double dHeight, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    DrawBox(dWidth, dHeight / 15.0, dDepth, nSolid);
    glTranslated(0.0, dHeight / 2.0, dDepth / 2.0);
    DrawBoxPair(dWidth, dHeight, dDepth / 15.0, 0.0, 0.0, -dDepth, nSolid);
    glTranslated(-dWidth / 2.0, 0.0, -dDepth / 2.0);
    DrawBoxPair(dWidth / 15.0, dHeight, dDepth, dWidth, 0.0, 0.0, nSolid);
}

namespace
{
// The six slats of one lattice wall of the cage, in the plane z = 0.
void MeshCageSlats(double dDepth, double dHeight, double dWidth, int nSolid)
{
    GLCorner3d aSlat[7];
    // Slats end 0.01 above six sevenths of the height, where MeshCageRails puts its last rail.
    MakeCornerBoxCorners(aSlat, 0.02 * dWidth, dHeight + 0.01 - dHeight / 7.0, 0.02 * dDepth);
    for (int i = 0; i <= 5; ++i)
        CornerBoxAt(aSlat, 0.2 * i * dWidth, 0.0, 0.0, nSolid);
}

// The seven rails of one lattice wall of the cage, in the plane z = 0.
void MeshCageRails(double dDepth, double dHeight, double dWidth, int nSolid)
{
    GLCorner3d aRail[7];
    MakeCornerBoxCorners(aRail, dWidth, 0.02 * dHeight, 0.02 * dDepth);
    for (int k = 0; k <= 6; ++k)
        CornerBoxAt(aRail, 0.0, k * dHeight / 7.0, 0.0, nSolid);
}
} // namespace

// Lattices fill the walls at z = 0 and z = dDepth, while the sides along z stay open. The corner
// posts and top bars lie outside the depth 0 to dDepth.
void DrawMeshCage(double dDepth, double dHeight, double dWidth, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    GLCorner3d aPost[7], aTop[7];
    MakeCornerBoxCorners(aPost, dWidth / 15.0, dHeight + 0.01, dDepth / 15.0);
    MakeCornerBoxCorners(aTop, 1.08 * dWidth, dHeight / 15.0, dDepth / 15.0);
    glPushMatrix();
    glPushMatrix();
    CornerBoxAt(aPost, -0.02 * dWidth, 0.0, -dDepth / 15.0, nSolid);
    CornerBoxAt(aPost, dWidth, 0.0, -dDepth / 15.0, nSolid);
    CornerBoxAt(aPost, -0.02 * dWidth, 0.0, dDepth, nSolid);
    CornerBoxAt(aPost, dWidth, 0.0, dDepth, nSolid);
    MeshCageSlats(dDepth, dHeight, dWidth, nSolid);
    glPopMatrix();
    glPushMatrix();
    CornerBoxAt(aTop, -0.02 * dWidth, dHeight, -dDepth / 15.0, nSolid);
    CornerBoxAt(aTop, -0.02 * dWidth, dHeight, dDepth, nSolid);
    MeshCageRails(dDepth, dHeight, dWidth, nSolid);
    glPopMatrix();
    glTranslated(0.0, 0.0, dDepth);
    MeshCageSlats(dDepth, dHeight, dWidth, nSolid);
    MeshCageRails(dDepth, dHeight, dWidth, nSolid);
    glPopMatrix();
}

namespace
{
// The order is upper and lower at +z, then lower and upper at -z. DrawSackShape joins equal
// indices of neighbouring rings, so the rings must agree on it.
void SetRing(GLCorner3d* r, double x, double y0, double y1, double z)
{
    const double aYZ[4][2] = {{y1, z}, {y0, z}, {y0, -z}, {y1, -z}};
    for (int j = 0; j < 4; ++j)
    {
        r[j][0] = x;
        r[j][1] = aYZ[j][0];
        r[j][2] = aYZ[j][1];
    }
}
} // namespace

// Rings 0 to 2 run from the middle to the +x end, rings 3 to 5 to the -x end. They shrink
// outwards: for b = 0.2 the heights are 0 to 0.2, 0.01 to 0.19 and 0.04 to 0.16.
GLCorner3d* MakeSackCorners(GLCorner3d c[24], double a, double b, double w)
{
    for (int nHalf = 0; nHalf < 2; ++nHalf)
    {
        const double s = nHalf == 0 ? 1.0 : -1.0;
        GLCorner3d* p = c + 12 * nHalf;
        SetRing(p, s * 0.0005 * a, 0.0, b, w / 2.0);
        SetRing(p + 4, s * 0.325 * a, 0.05 * b, 0.95 * b, 0.475 * w);
        SetRing(p + 8, s * a / 2.0, 0.2 * b, 0.8 * b, 0.4 * w);
    }
    return c;
}

void DrawSackShape(double dLength, double dHeight, double dWidth, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    GLCorner3d c[24];
    MakeSackCorners(c, dLength, dHeight, dWidth);
    const GLCorner3d* R = c;
    const GLCorner3d* Lf = c + 12;
    if (!nSolid)
    {
        for (int nRing = 0; nRing < 6; ++nRing)
        {
            glBegin(GL_LINE_LOOP);
            for (int j = 0; j < 4; ++j)
                glVertex3dv(c[4 * nRing + j]);
            glEnd();
        }
        for (int j = 0; j < 4; ++j)
        {
            glBegin(GL_LINE_STRIP);
            // From the -x end through the middle to the +x end; plain ring order would jump from
            // one end back to the middle.
            for (int nRing : {5, 4, 3, 0, 1, 2})
                glVertex3dv(c[4 * nRing + j]);
            glEnd();
        }
        return;
    }
    // the thin middle slab between the two middle rings
    const GLCorner3d aSlab[8] = {{Lf[2][0], Lf[2][1], Lf[2][2]}, {Lf[3][0], Lf[3][1], Lf[3][2]},
                                 {R[3][0], R[3][1], R[3][2]},    {R[2][0], R[2][1], R[2][2]},
                                 {R[0][0], R[0][1], R[0][2]},    {R[1][0], R[1][1], R[1][2]},
                                 {Lf[0][0], Lf[0][1], Lf[0][2]}, {Lf[1][0], Lf[1][1], Lf[1][2]}};
    DrawQuadHexahedron(aSlab, 1);
    // the two bands of each half
    for (const GLCorner3d* pHalf : {R, Lf})
    {
        for (int nBand = 0; nBand < 2; ++nBand)
        {
            const GLCorner3d* A = pHalf + 4 * nBand;
            const GLCorner3d* B = pHalf + 4 * (nBand + 1);
            for (int j = 0; j < 4; ++j)
            {
                const int k = (j + 1) % 4;
                double n[3] = {0.0, 1.0, 0.0};
                ComputeTriangleNormal(A[j], A[k], B[k], n);
                // face outwards: away from the sack's long axis
                const double cy = (A[j][1] + A[k][1]) / 2.0 - dHeight / 2.0;
                const double cz = (A[j][2] + A[k][2]) / 2.0;
                // The halves mirror each other, so the same corner order gives inward normals in
                // one of them. The test uses y and z alone, because the slope along x says nothing
                // about the side of the axis.
                if (n[1] * cy + n[2] * cz < 0.0)
                    n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
                glBegin(GL_QUADS);
                glNormal3dv(n);
                glVertex3dv(A[j]);
                glVertex3dv(A[k]);
                glVertex3dv(B[k]);
                glVertex3dv(B[j]);
                glEnd();
            }
        }
    }
    // end faces
    const double aEndNormals[2][3] = {{1.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}};
    for (int nHalf = 0; nHalf < 2; ++nHalf)
    {
        // The outermost ring of the half: ring 2 or ring 5.
        const GLCorner3d* E = c + 12 * nHalf + 8;
        glBegin(GL_QUADS);
        glNormal3dv(aEndNormals[nHalf]);
        for (int j = 0; j < 4; ++j)
            glVertex3dv(E[j]);
        glEnd();
    }
}
