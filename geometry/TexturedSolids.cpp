#include "geometry/TexturedSolids.h"

#include "geometry/Dib.h"
#include "geometry/GLSolids.h"
#include "kernel/Constants.h"

#include <GL/gl.h>
#include <cmath>

namespace
{
constexpr double kTexturedSolidsOrigin[3] = {0.0, 0.0, 0.0};

struct CTexVertex
{
    const double* p;
    double s, t;
};

// A face carrying the image. Without an uploaded image the face is drawn plain, so that it
// does not show whatever image the context received last.
void TexturedFace(bool bTextured, const double* pNormal, const CTexVertex* aV, int nCount,
                  const CTexVertex* aExtraQuad = nullptr, const double* pExtraNormal = nullptr)
{
    glPushMatrix();
    if (bTextured)
        glEnable(GL_TEXTURE_2D);
    glBegin(GL_POLYGON);
    glNormal3dv(pNormal);
    for (int i = 0; i < nCount; ++i)
    {
        glTexCoord2d(aV[i].s, aV[i].t);
        glVertex3dv(aV[i].p);
    }
    glEnd();
    if (aExtraQuad)
    {
        glBegin(GL_QUADS);
        glNormal3dv(pExtraNormal);
        for (int i = 0; i < 4; ++i)
        {
            glTexCoord2d(aExtraQuad[i].s, aExtraQuad[i].t);
            glVertex3dv(aExtraQuad[i].p);
        }
        glEnd();
    }
    if (bTextured)
        glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

void PlainFace(GLenum eMode, const double* pNormal, const double* p0, const double* p1,
               const double* p2, const double* p3)
{
    glBegin(eMode);
    if (pNormal)
        glNormal3dv(pNormal);
    glVertex3dv(p0);
    glVertex3dv(p1);
    glVertex3dv(p2);
    if (p3)
        glVertex3dv(p3);
    glEnd();
}

void TexturedSolidsPoint(double* p, double q, double y, double a)
{
    p[0] = q * std::cos(a);
    p[1] = y;
    p[2] = q * std::sin(a);
}
} // namespace

bool UploadDibTexture(const CDib& dib, const float* pRed, const float* pGreen, const float* pBlue)
{
    if (dib.IsEmpty())
        return false;
    GLenum eFormat;
    switch (dib.GetBitCount())
    {
    case 8:
        glPixelMapfv(GL_PIXEL_MAP_I_TO_R, 256, pRed);
        glPixelMapfv(GL_PIXEL_MAP_I_TO_G, 256, pGreen);
        glPixelMapfv(GL_PIXEL_MAP_I_TO_B, 256, pBlue);
        glPixelTransferi(GL_MAP_COLOR, 1);
        eFormat = GL_COLOR_INDEX;
        break;
    case 16:
    case 24:
        glPixelTransferi(GL_MAP_COLOR, 0);
        eFormat = GL_RGB;
        break;
    case 32:
        glPixelTransferi(GL_MAP_COLOR, 0);
        eFormat = GL_RGBA;
        break;
    default:
        return false;
    }
    // Bitmap rows are padded to four bytes.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, dib.GetWidth(), dib.GetHeight(), 0, eFormat, GL_UNSIGNED_BYTE,
                 dib.GetPixels());
    glPopClientAttrib();
    return true;
}

void DrawTexturedCornerBox(double sx, double sy, double sz, int nSolid, const CDib& dib,
                           const float* pRed, const float* pGreen, const float* pBlue,
                           int nFaceMode)
{
    nSolid = DrawnSolid(nSolid);
    GLCorner3d c[7];
    DrawTexturedCornerBoxCorners(MakeCornerBoxCorners(c, sx, sy, sz), nSolid, dib, pRed, pGreen,
                                 pBlue, nFaceMode);
}

void DrawTexturedCornerBoxCorners(const GLCorner3d c[7], int nSolid, const CDib& dib,
                                  const float* pRed, const float* pGreen, const float* pBlue,
                                  int nFaceMode)
{
    nSolid = DrawnSolid(nSolid);
    if (!nSolid)
    {
        DrawCornerBoxCorners(c, 0);
        return;
    }
    const bool bTextured = UploadDibTexture(dib, pRed, pGreen, pBlue);
    const double* o = kTexturedSolidsOrigin;
    bool aChosen[6] = {};
    switch (nFaceMode)
    {
    case 0:
        aChosen[2] = true;
        break;
    case 1:
        aChosen[4] = true;
        break;
    case 2:
        aChosen[0] = aChosen[1] = aChosen[2] = aChosen[3] = true;
        break;
    case 3:
        for (bool& b : aChosen)
            b = true;
        break;
    default:
        break;
    }
    const double* aPlain[6][4] = {{o, c[0], c[1], c[2]},    {c[2], c[1], c[3], c[4]},
                                  {c[5], c[4], c[3], c[6]}, {o, c[5], c[6], c[0]},
                                  {c[0], c[6], c[3], c[1]}, {o, c[2], c[4], c[5]}};
    const CTexVertex aTex[6][4] = {
        {{c[2], 0, 0}, {o, 1, 0}, {c[0], 1, 1}, {c[1], 0, 1}},
        {{c[4], 0, 0}, {c[2], 1, 0}, {c[1], 1, 1}, {c[3], 0, 1}},
        {{c[5], 0, 0}, {c[4], 1, 0}, {c[3], 1, 1}, {c[6], 0, 1}},
        {{o, 0, 0}, {c[5], 1, 0}, {c[6], 1, 1}, {c[0], 0, 1}},
        {{c[6], 0, 0}, {c[3], 1, 0}, {c[1], 1, 1}, {c[0], 0, 1}},
        {{c[4], 0, 0}, {c[5], 1, 0}, {o, 1, 1}, {c[2], 0, 1}},
    };
    for (int f = 0; f < 6; ++f)
    {
        if (!aChosen[f])
        {
            PlainFace(GL_QUADS, g_aFaceNormals[f], aPlain[f][0], aPlain[f][1], aPlain[f][2],
                      aPlain[f][3]);
            continue;
        }
        if (f == 0 && aChosen[1])
        {
            // back and right share one bracket
            TexturedFace(bTextured, g_aFaceNormals[0], aTex[0], 4, aTex[1], g_aFaceNormals[1]);
            ++f;
            continue;
        }
        TexturedFace(bTextured, g_aFaceNormals[f], aTex[f], 4);
    }
}

void DrawTexturedTube(double r, double h, int nSides, int nSolid, const CDib& dib,
                      const float* pRed, const float* pGreen, const float* pBlue)
{
    nSolid = DrawnSolid(nSolid);
    static const double aDown[3] = {0.0, -1.0, 0.0};
    static const double aUp[3] = {0.0, 1.0, 0.0};
    const bool bTextured = nSolid && UploadDibTexture(dib, pRed, pGreen, pBlue);
    const double dStep = GetTwoPi() / nSides;
    const double aTop[3] = {0.0, h, 0.0};
    glPushMatrix();
    for (int i = 0; i < nSides; ++i)
    {
        const double a0 = i * dStep, a1 = (i + 1) * dStep;
        double p0[3], p1[3], p0t[3], p1t[3];
        TexturedSolidsPoint(p0, r, 0.0, a0);
        TexturedSolidsPoint(p1, r, 0.0, a1);
        TexturedSolidsPoint(p0t, r, h, a0);
        TexturedSolidsPoint(p1t, r, h, a1);
        const double aSide[3] = {r * (std::cos(a0) + std::cos(a1)), 0.0,
                                 r * (std::sin(a0) + std::sin(a1))};
        if (nSolid)
        {
            const double s0 = 1.0 - static_cast<double>(i) / nSides;
            const double s1 = 1.0 - static_cast<double>(i + 1) / nSides;
            const CTexVertex aV[4] = {{p0, s0, 0}, {p0t, s0, 1}, {p1t, s1, 1}, {p1, s1, 0}};
            TexturedFace(bTextured, aSide, aV, 4);
            PlainFace(GL_TRIANGLES, aDown, kTexturedSolidsOrigin, p0, p1, nullptr);
            PlainFace(GL_TRIANGLES, aUp, aTop, p1t, p0t, nullptr);
        }
        else
        {
            PlainFace(GL_LINE_LOOP, aSide, p0, p0t, p1t, p1);
            PlainFace(GL_LINE_LOOP, aDown, kTexturedSolidsOrigin, p0, p1, nullptr);
            PlainFace(GL_LINE_LOOP, aUp, aTop, p1t, p0t, nullptr);
        }
    }
    glPopMatrix();
}

void DrawOpenTube(double r, double h, int nSides, int nOpen, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    static const double aDown[3] = {0.0, -1.0, 0.0};
    static const double aUp[3] = {0.0, 1.0, 0.0};
    static const double aCut[3] = {0.0, 0.0, 1.0};
    const double dStep = GetTwoPi() / nSides;
    const double aTop[3] = {0.0, h, 0.0};
    const int m = nSides - nOpen;
    const GLenum eQuad = nSolid ? GL_QUADS : GL_LINE_LOOP;
    const GLenum eTri = nSolid ? GL_TRIANGLES : GL_LINE_LOOP;
    glPushMatrix();
    for (int i = 0; i < m; ++i)
    {
        const double a0 = i * dStep, a1 = (i + 1) * dStep;
        double p0[3], p1[3], p0t[3], p1t[3];
        TexturedSolidsPoint(p0, r, 0.0, a0);
        TexturedSolidsPoint(p1, r, 0.0, a1);
        TexturedSolidsPoint(p0t, r, h, a0);
        TexturedSolidsPoint(p1t, r, h, a1);
        if (nSolid)
        {
            if (i == 0)
                PlainFace(GL_QUADS, aCut, kTexturedSolidsOrigin, aTop, p0t, p0);
            else if (i == m - 1)
                PlainFace(GL_QUADS, aCut, aTop, kTexturedSolidsOrigin, p1, p1t);
        }
        const double aSide[3] = {r * (std::cos(a0) + std::cos(a1)), 0.0,
                                 r * (std::sin(a0) + std::sin(a1))};
        PlainFace(eQuad, aSide, p0, p0t, p1t, p1);
        PlainFace(eTri, aDown, kTexturedSolidsOrigin, p0, p1, nullptr);
        PlainFace(eTri, aUp, aTop, p1t, p0t, nullptr);
    }
    glPopMatrix();
}

namespace
{
void HollowSegment(double r, double ri, double h, double a0, double a1, GLenum eQuad)
{
    static const double aDown[3] = {0.0, -1.0, 0.0};
    static const double aUp[3] = {0.0, 1.0, 0.0};
    double p0[3], p1[3], p0t[3], p1t[3], q0[3], q1[3], q0t[3], q1t[3];
    TexturedSolidsPoint(p0, r, 0.0, a0);
    TexturedSolidsPoint(p1, r, 0.0, a1);
    TexturedSolidsPoint(p0t, r, h, a0);
    TexturedSolidsPoint(p1t, r, h, a1);
    TexturedSolidsPoint(q0, ri, 0.0, a0);
    TexturedSolidsPoint(q1, ri, 0.0, a1);
    TexturedSolidsPoint(q0t, ri, h, a0);
    TexturedSolidsPoint(q1t, ri, h, a1);
    double aInner[3] = {0.0, 0.0, 0.0};
    ComputeTriangleNormal(q0, q1, q1t, aInner);
    const double aOuter[3] = {-aInner[0], -aInner[1], -aInner[2]};
    PlainFace(eQuad, aOuter, p0, p0t, p1t, p1);
    PlainFace(eQuad, aInner, q0, q1, q1t, q0t);
    PlainFace(eQuad, aDown, p0, p1, q1, q0);
    PlainFace(eQuad, aUp, p1t, p0t, q0t, q1t);
}
} // namespace

void DrawHollowTube(double r, double ri, double h, int nSides, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    const double dStep = GetTwoPi() / nSides;
    glPushMatrix();
    for (int i = 0; i < nSides; ++i)
        HollowSegment(r, ri, h, i * dStep, (i + 1) * dStep, nSolid ? GL_QUADS : GL_LINE_LOOP);
    glPopMatrix();
}

void DrawOpenHollowTube(double r, double ri, double h, int nSides, int nOpen, int nSolid)
{
    nSolid = DrawnSolid(nSolid);
    static const double aCut[3] = {0.0, 0.0, 1.0};
    const double dStep = GetTwoPi() / nSides;
    const int m = nSides - nOpen;
    glPushMatrix();
    for (int i = 0; i < m; ++i)
    {
        const double a0 = i * dStep, a1 = (i + 1) * dStep;
        if (nSolid)
        {
            double p[3], q[3], pt[3], qt[3];
            const double a = i == 0 ? a0 : a1;
            TexturedSolidsPoint(p, r, 0.0, a);
            TexturedSolidsPoint(q, ri, 0.0, a);
            TexturedSolidsPoint(pt, r, h, a);
            TexturedSolidsPoint(qt, ri, h, a);
            if (i == 0)
                PlainFace(GL_QUADS, aCut, p, q, qt, pt);
            else if (i == m - 1)
                PlainFace(GL_QUADS, aCut, p, pt, qt, q);
        }
        HollowSegment(r, ri, h, a0, a1, nSolid ? GL_QUADS : GL_LINE_LOOP);
    }
    glPopMatrix();
}
