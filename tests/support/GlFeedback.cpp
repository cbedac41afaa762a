#include "tests/support/GlFeedback.h"

#include "tests/support/GlContext.h"

#include <GL/gl.h>

#include <cmath>

std::vector<SFeedbackPrim> CGlFeedback::Capture(const std::function<void()>& fnDraw, bool bTexCoords)
{
    const int nSize = 64;
    CTestGlContext::MakeCurrent(nSize, nSize);
    std::vector<GLfloat> aBuffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(aBuffer.size()), GL_3D_COLOR_TEXTURE, aBuffer.data());
    glRenderMode(GL_FEEDBACK);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double e = kHalfExtent;
    glOrtho(-e, e, -e, e, -e, e);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (!bTexCoords)
    {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
        glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glEnable(GL_TEXTURE_GEN_R);
    }
    fnDraw();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    const GLint nValues = glRenderMode(GL_RENDER);

    // Window to model: x_w = (x + e) / (2e) * size, z_w = (1 - z / e) / 2.
    auto Vertex = [&](const GLfloat* p) {
        SFeedbackVertex v;
        v.p = {p[0] / nSize * 2.0 * e - e, p[1] / nSize * 2.0 * e - e, (1.0 - 2.0 * p[2]) * e};
        v.n = {p[7], p[8], p[9]};
        return v;
    };
    const int nVertexFloats = 3 + 4 + 4;
    std::vector<SFeedbackPrim> aPrims;
    for (GLint i = 0; i < nValues;)
    {
        const GLint nToken = static_cast<GLint>(aBuffer[i++]);
        SFeedbackPrim prim;
        int nCount = 0;
        if (nToken == GL_POLYGON_TOKEN)
        {
            prim.m_kind = SFeedbackPrim::polygon;
            nCount = static_cast<int>(aBuffer[i++]);
        }
        else if (nToken == GL_LINE_TOKEN || nToken == GL_LINE_RESET_TOKEN)
        {
            prim.m_kind = SFeedbackPrim::line;
            prim.m_bLineReset = nToken == GL_LINE_RESET_TOKEN;
            nCount = 2;
        }
        else if (nToken == GL_POINT_TOKEN)
        {
            prim.m_kind = SFeedbackPrim::point;
            nCount = 1;
        }
        else if (nToken == GL_PASS_THROUGH_TOKEN)
        {
            ++i;
            continue;
        }
        else
            continue;   // bitmap and pixel tokens are not drawn here
        for (int k = 0; k < nCount; ++k, i += nVertexFloats)
            prim.m_aVertices.push_back(Vertex(&aBuffer[i]));
        aPrims.push_back(std::move(prim));
    }
    return aPrims;
}

std::vector<SFace> GroupFaces(const std::vector<SFeedbackPrim>& aPrims, double dTol)
{
    auto Same = [dTol](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::fabs(a[0] - b[0]) < dTol && std::fabs(a[1] - b[1]) < dTol && std::fabs(a[2] - b[2]) < dTol;
    };
    std::vector<SFace> aFaces;
    for (const SFeedbackPrim& prim : aPrims)
    {
        if (prim.m_kind != SFeedbackPrim::polygon || prim.m_aVertices.empty())
            continue;
        const auto& n = prim.m_aVertices.front().n;
        if (aFaces.empty() || !Same(aFaces.back().n, n))
            aFaces.push_back({n, {}});
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            bool bKnown = false;
            for (const auto& c : aFaces.back().aCorners)
                bKnown = bKnown || Same(c, v.p);
            if (!bKnown)
                aFaces.back().aCorners.push_back(v.p);
        }
    }
    return aFaces;
}
