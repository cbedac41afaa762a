/*
 * Runs a drawing callback through GL's feedback and selection modes and turns the buffers that
 * come back into values a test can compare. Capture calls CaptureOnce, which sets the GL state,
 * draws, restores the state and parses the buffer; its primitives then feed GroupFaces,
 * LineSegments and ExpectBoxCornersDrawn, and the faces feed GroupBoxes. CountPickHits and
 * CapturePickNames share RunSelect. CaptureOnce makes the test context current itself, while the
 * pick and floor functions need one to be current already.
 */
#include "tests/support/GlFeedback.h"

#include "tests/support/GlContext.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// One feedback run. nLights: 0 none (texture coordinates are read), +1 or -1 three directional
// lights, red along +-x, green along +-y, blue along +-z, so that the lit colour of a vertex is
// the positive part of its normal along those directions.
std::vector<SFeedbackPrim> CaptureOnce(const std::function<void()>& fnDraw, int nLights)
{
    const int nSize = 64;
    CTestGlContext::MakeCurrent(nSize, nSize);
    std::vector<GLfloat> aBuffer(1 << 22);
    // GL refuses feedback mode until a buffer is named. This format gives 11 floats a vertex: x,
    // y, z, then the colour in four and the texture coordinates in four.
    glFeedbackBuffer(static_cast<GLsizei>(aBuffer.size()), GL_3D_COLOR_TEXTURE, aBuffer.data());
    glRenderMode(GL_FEEDBACK);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // A culled polygon leaves nothing in the feedback buffer, so faces turned away from the view
    // would be missing.
    glDisable(GL_CULL_FACE);
    glDisable(GL_NORMALIZE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double e = CGlFeedback::kHalfExtent;
    glOrtho(-e, e, -e, e, -e, e);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // texture coordinates reach the feedback buffer only while a texture target is enabled
    glEnable(GL_TEXTURE_2D);
    if (nLights != 0)
    {
        const GLfloat aZero[4] = {0, 0, 0, 1}, aOne[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, aZero);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        // While colour material is on, glColor overrides the material and glMaterial cannot set
        // the tracked values, so it goes off before the materials are set.
        glDisable(GL_COLOR_MATERIAL);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, aZero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, aZero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, aZero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, aOne);
        for (int k = 0; k < 3; ++k)
        {
            const GLenum eLight = GL_LIGHT0 + k;
            GLfloat aPos[4] = {0, 0, 0, 0}, aColour[4] = {0, 0, 0, 1};
            // The fourth component stays 0, which makes the light directional. GL transforms the
            // position by the model-view matrix at the glLightfv call, so that matrix has to be
            // identity by now. With nLights -1 and k 1 the light is green and comes from (0, -1,
            // 0).
            aPos[k] = static_cast<GLfloat>(nLights);
            aColour[k] = 1.0f;
            glLightfv(eLight, GL_POSITION, aPos);
            glLightfv(eLight, GL_DIFFUSE, aColour);
            glLightfv(eLight, GL_AMBIENT, aZero);
            glLightfv(eLight, GL_SPECULAR, aZero);
            glEnable(eLight);
        }
        for (int k = 3; k < 8; ++k)
            glDisable(GL_LIGHT0 + k);
        glEnable(GL_LIGHTING);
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
    // Answers the number of floats written, not of primitives. It is negative when the buffer
    // overflowed; the parsing loop then does not run and the result is empty.
    const GLint nValues = glRenderMode(GL_RENDER);

    // Window to model: x_w = (x + e) / (2e) * size, z_w = (1 - z / e) / 2.
    auto Vertex = [&](const GLfloat* p)
    {
        SFeedbackVertex v;
        // With e 8 and size 64, x = 2 arrives as window 40 and returns as 40 / 64 * 16 - 8 = 2; z
        // = 4 arrives as 0.25 and returns as (1 - 0.5) * 8 = 4.
        v.p = {p[0] / nSize * 2.0 * e - e, p[1] / nSize * 2.0 * e - e, (1.0 - 2.0 * p[2]) * e};
        v.c = {p[3], p[4], p[5]};
        if (nLights != 0)
            v.n = {p[3], p[4], p[5]};
        else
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
            continue; // bitmap and pixel tokens are not drawn here
        for (int k = 0; k < nCount; ++k, i += nVertexFloats)
            prim.m_aVertices.push_back(Vertex(&aBuffer[i]));
        aPrims.push_back(std::move(prim));
    }
    return aPrims;
}
} // namespace

std::vector<SFeedbackPrim> CGlFeedback::Capture(const std::function<void()>& fnDraw,
                                                bool bTexCoords)
{
    if (bTexCoords)
        return CaptureOnce(fnDraw, 0);
    // Lit once from the positive and once from the negative directions: the difference of the
    // two colours is the normal (each component within -1..1).
    std::vector<SFeedbackPrim> aPlus = CaptureOnce(fnDraw, 1);
    const std::vector<SFeedbackPrim> aMinus = CaptureOnce(fnDraw, -1);
    // Runs of different length cannot be paired; the first is returned as it is, its normals
    // holding their positive parts alone.
    if (aPlus.size() != aMinus.size())
        return aPlus;
    // A normal (0.6, -0.8, 0) reads (0.6, 0, 0) in the first run and (0, 0.8, 0) in the second,
    // and the difference restores it. The colour c stays that of the first run.
    for (std::size_t i = 0; i < aPlus.size(); ++i)
        for (std::size_t k = 0; k < aPlus[i].m_aVertices.size() && k < aMinus[i].m_aVertices.size();
             ++k)
            for (int c = 0; c < 3; ++c)
                aPlus[i].m_aVertices[k].n[c] -= aMinus[i].m_aVertices[k].n[c];
    return aPlus;
}

// Each polygon is compared with the last face alone, so the order of drawing matters: equal
// normals further apart stay separate faces, and neighbouring polygons with equal normals join
// even when they lie in different planes. Two triangles sharing an edge give one face of 4
// corners, as dTol also decides which vertices are the same.
std::vector<SFace> GroupFaces(const std::vector<SFeedbackPrim>& aPrims, double dTol)
{
    auto Same = [dTol](const std::array<double, 3>& a, const std::array<double, 3>& b)
    {
        return std::fabs(a[0] - b[0]) < dTol && std::fabs(a[1] - b[1]) < dTol &&
               std::fabs(a[2] - b[2]) < dTol;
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

std::vector<SBoxBounds> GroupBoxes(const std::vector<SFace>& aFaces)
{
    std::vector<SBoxBounds> aBoxes;
    // Faces left over after the last full six are dropped: 13 faces give 2 boxes.
    for (std::size_t i = 0; i + 6 <= aFaces.size(); i += 6)
    {
        SBoxBounds b;
        for (std::size_t f = i; f < i + 6; ++f)
            for (const auto& c : aFaces[f].aCorners)
                for (int k = 0; k < 3; ++k)
                    b.lo[k] = std::min(b.lo[k], c[k]), b.hi[k] = std::max(b.hi[k], c[k]);
        aBoxes.push_back(b);
    }
    return aBoxes;
}

std::vector<std::array<std::array<double, 3>, 2>>
LineSegments(const std::vector<SFeedbackPrim>& aPrims)
{
    std::vector<std::array<std::array<double, 3>, 2>> a;
    for (const SFeedbackPrim& prim : aPrims)
        if (prim.m_kind == SFeedbackPrim::line)
            a.push_back({prim.m_aVertices[0].p, prim.m_aVertices[1].p});
    return a;
}

std::array<double, 16> CurrentModelView()
{
    std::array<double, 16> m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

namespace
{
// fnDraw under GL_SELECT into buffer, the name stack holding one name, 0; the hit count.
GLint RunSelect(const std::function<void()>& fnDraw, std::vector<GLuint>& buffer)
{
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    // The name stack can be changed in selection mode alone, so this follows glRenderMode. The
    // pushed 0 gives glLoadName an entry to replace; on an empty stack it is an error.
    glInitNames();
    glPushName(0);
    fnDraw();
    return glRenderMode(GL_RENDER);
}
} // namespace

int CountPickHits(const std::function<void()>& fnDraw, std::size_t nBuffer)
{
    std::vector<GLuint> buffer(nBuffer, 0);
    return RunSelect(fnDraw, buffer);
}

void LookDownOnFloor(double dScale)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-CGlFeedback::kHalfExtent, CGlFeedback::kHalfExtent, -CGlFeedback::kHalfExtent,
            CGlFeedback::kHalfExtent, -CGlFeedback::kHalfExtent, CGlFeedback::kHalfExtent);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The turn takes a model point (x, y, z) to (x, -z, y): model y points at the viewer and model
    // z runs down the window. The scale acts first, so with dScale 2 the point (1, 0, 3) lands at
    // (2, -6).
    glRotated(90, 1, 0, 0);
    glScaled(dScale, dScale, dScale);
}

void DrawListOnFloor(unsigned nList, double x0, double x1, double y0, double y1)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Up in the window is minus model z, so y0 0 and y1 10 show model z from 0 down to -10.
    // Heights beyond 100 either way are clipped.
    glOrtho(x0, x1, y0, y1, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(90, 1, 0, 0);
    glCallList(nList);
    glFinish();
    glLoadIdentity();
}

void ExpectBoxCornersDrawn(const std::vector<SFeedbackPrim>& aPrims,
                           const std::vector<SColouredBox>& aBoxes)
{
    using V3 = std::array<double, 3>;
    const auto near = [](const V3& a, const V3& b)
    {
        return std::fabs(a[0] - b[0]) < 1e-4 && std::fabs(a[1] - b[1]) < 1e-4 &&
               std::fabs(a[2] - b[2]) < 1e-4;
    };
    for (const SColouredBox& box : aBoxes)
        for (int nCorner = 0; nCorner < 8; ++nCorner)
        {
            // The three bits of nCorner pick the high or low end on x, y and z: corner 5 is high
            // x, low y, high z.
            const V3 corner{(nCorner & 1) ? box.hi[0] : box.lo[0],
                            (nCorner & 2) ? box.hi[1] : box.lo[1],
                            (nCorner & 4) ? box.hi[2] : box.lo[2]};
            const bool bFound = std::any_of(
                aPrims.begin(), aPrims.end(),
                [&](const SFeedbackPrim& prim)
                {
                    return std::any_of(prim.m_aVertices.begin(), prim.m_aVertices.end(),
                                       [&](const SFeedbackVertex& v)
                                       { return near(v.c, box.colour) && near(v.p, corner); });
                });
            EXPECT_TRUE(bFound) << box.strPart << " corner " << corner[0] << ", " << corner[1]
                                << ", " << corner[2];
        }
}

std::set<unsigned> CapturePickNames(const std::function<void()>& fnDraw, std::size_t nBuffer)
{
    std::vector<GLuint> buffer(nBuffer, 0);
    const GLint nHits = RunSelect(fnDraw, buffer);
    // Each hit record: the name count, the depth minimum and maximum, then the names.
    std::set<unsigned> names;
    // An overflowing buffer gives a negative hit count, so the loop does not run and the set is
    // empty. A hit with one name takes 4 values, so a buffer of 1024 holds 256 of them.
    for (GLint i = 0, k = 0; i < nHits && k + 3 < static_cast<GLint>(buffer.size()); ++i)
    {
        const GLuint nNames = buffer[static_cast<std::size_t>(k)];
        for (GLuint j = 0; j < nNames; ++j)
            names.insert(buffer[static_cast<std::size_t>(k) + 3 + j]);
        k += 3 + static_cast<GLint>(nNames);
    }
    return names;
}
