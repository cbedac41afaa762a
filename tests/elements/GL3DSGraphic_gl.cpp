// The mesh element drawn in a real GL context: its triangles where the mesh puts them, nothing
// without a mesh, and a translucent parent's alpha kept out of the stored materials.
#include "elements/GL3DSGraphic.h"
#include "elements/MeshWorkerFigure.h"
#include "geometry/GLSolids.h"
#include "platform/Messages.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/TestEnvironment.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const std::string MESHES = TestDataDir() + "/fuzz/3ds/";

class CParent : public CGLElement
{
};

// A child in a mesh element's slots: a small box wherever the mesh element puts it.
class CChild : public CGLElement
{
public:
    void Draw(CQoremuView*) const override { DrawBox(0.1, 0.1, 0.1, 1); }
};
} // namespace

TEST(GL3DSGraphicDraw, DrawsTheMeshTrianglesAtTheMeshScaleAndNothingWithoutAMesh)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CGL3DSGraphic mesh;
    ASSERT_EQ(mesh.LoadFromFile(MESHES + "cube.3ds"), 0);
    mesh.m_aMeshSize[0] = mesh.m_aMeshSize[1] = mesh.m_aMeshSize[2] = 2000.0f;
    mesh.InitializeDeviceLink();
    const std::vector<SFeedbackPrim> aPrims = CGlFeedback::Capture([&] { mesh.Draw(nullptr); });
    ASSERT_EQ(aPrims.size(), 12u);
    for (const SFeedbackPrim& prim : aPrims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(std::fabs(v.p[k]), 1.0, 1e-4); // the unit cube, centred, doubled
    // No array of the mesh's own stays on to be read by a later array drawing.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));

    CGL3DSGraphic empty;
    EXPECT_TRUE(CGlFeedback::Capture([&] { empty.Draw(nullptr); }).empty());

    // Without a mesh the element still runs the common step: its children are drawn.
    CChild child;
    const size_t nChild = CGlFeedback::Capture([&] { child.Draw(nullptr); }).size();
    ASSERT_GT(nChild, 0u);
    empty.SetSlotArray(new CElementList{&child});
    EXPECT_EQ(CGlFeedback::Capture([&] { empty.Draw(nullptr); }).size(), nChild);
    mesh.SetSlotArray(new CElementList{&child});
    EXPECT_EQ(CGlFeedback::Capture([&] { mesh.Draw(nullptr); }).size(), 12u + nChild);
    empty.SetSlotArray(nullptr);
    mesh.SetSlotArray(nullptr);
}

// Drawn in outline (the view's outline display), each material is one line loop through all its
// faces' corners in order: segment k joins corners k and k + 1, the last closes the loop.
TEST(GL3DSGraphicDraw, OutlinedEachMaterialIsOneLineLoopThroughItsCorners)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CGL3DSGraphic mesh;
    ASSERT_EQ(mesh.LoadFromFile(MESHES + "two-materials.3ds"), 0);
    const S3DSMeshData& data = mesh.GetMesh();
    ASSERT_EQ(data.m_aMaterials.size(), 2u);
    // Scaled so that the mesh fills a few units of the captured space.
    float fMax = 0.0f;
    for (std::size_t i = 0; i < data.m_aVertices.size(); i += MESH_VERTEX_FLOATS)
        for (int k = 5; k < 8; ++k)
            fMax = std::max(fMax, std::fabs(data.m_aVertices[i + static_cast<std::size_t>(k)]));
    ASSERT_GT(fMax, 0.0f);
    const float fScale = 4.0f / fMax;
    mesh.SetMeshScale(fScale, fScale, fScale);
    const auto Corner = [&](std::uint32_t n)
    {
        const float* p = &data.m_aVertices[n * MESH_VERTEX_FLOATS + 5];
        return std::array<double, 3>{p[0] * fScale, p[1] * fScale, p[2] * fScale};
    };
    std::vector<std::array<std::array<double, 3>, 2>> aWanted;
    for (const S3DSMaterial& material : data.m_aMaterials)
    {
        const std::vector<std::uint32_t>& aIndex = material.m_aIndices;
        ASSERT_EQ(aIndex.size(), 3u * material.m_aFaces.size());
        for (std::size_t k = 0; k < aIndex.size(); ++k)
            aWanted.push_back({Corner(aIndex[k]), Corner(aIndex[(k + 1) % aIndex.size()])});
    }

    SetOutlineDisplay(true);
    const std::vector<SFeedbackPrim> aPrims = CGlFeedback::Capture([&] { mesh.Draw(nullptr); });
    SetOutlineDisplay(false);
    ASSERT_TRUE(std::all_of(aPrims.begin(), aPrims.end(),
                            [](const SFeedbackPrim& prim)
                            { return prim.m_kind == SFeedbackPrim::line; }));
    const auto aSegments = LineSegments(aPrims);
    ASSERT_EQ(aSegments.size(), aWanted.size());
    for (std::size_t i = 0; i < aWanted.size(); ++i)
        for (int e = 0; e < 2; ++e)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(aSegments[i][static_cast<std::size_t>(e)][static_cast<std::size_t>(k)],
                            aWanted[i][static_cast<std::size_t>(e)][static_cast<std::size_t>(k)],
                            1e-2)
                    << "segment " << i << " end " << e << " axis " << k;
}

TEST(GL3DSGraphicDraw, TranslucentParentLeavesTheStoredMaterialsAlone)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CParent parent;
    parent.SetBit(ELEMENT_FLAG_TRANSLUCENT, true);
    parent.m_fAlphaValue = 0.3f;
    CGL3DSGraphic mesh;
    ASSERT_EQ(mesh.LoadFromFile(MESHES + "cube.3ds"), 0);
    mesh.m_pParentDevice = &parent;
    EXPECT_EQ(CGlFeedback::Capture([&] { mesh.Draw(nullptr); }).size(), 12u);
    mesh.m_pParentDevice = nullptr;
    for (const float* pColor :
         {mesh.GetMesh().m_aMaterials[0].m_aAmbient, mesh.GetMesh().m_aMaterials[0].m_aDiffuse,
          mesh.GetMesh().m_aMaterials[0].m_aSpecular})
        EXPECT_FLOAT_EQ(pColor[3], 1.0f);
}

namespace
{
// The lit colour of every vertex fnDraw sends, lit by a white ambient light alone: a vertex shows
// its material's ambient colour and its diffuse alpha.
std::vector<std::array<float, 4>> CaptureAmbientColours(const std::function<void()>& fnDraw)
{
    std::vector<GLfloat> aBuffer(1 << 16);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-8.0, 8.0, -8.0, 8.0, -8.0, 8.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_LIGHTING);
    for (int k = 0; k < 8; ++k)
        glDisable(static_cast<GLenum>(GL_LIGHT0 + k));
    const GLfloat aWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, aWhite);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glFeedbackBuffer(static_cast<GLsizei>(aBuffer.size()), GL_3D_COLOR, aBuffer.data());
    glRenderMode(GL_FEEDBACK);
    fnDraw();
    const GLint nUsed = glRenderMode(GL_RENDER);
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    std::vector<std::array<float, 4>> aColours;
    const auto Vertex = [&](GLint& i)
    {
        aColours.push_back(
            {aBuffer[static_cast<std::size_t>(i + 3)], aBuffer[static_cast<std::size_t>(i + 4)],
             aBuffer[static_cast<std::size_t>(i + 5)], aBuffer[static_cast<std::size_t>(i + 6)]});
        i += 7;
    };
    for (GLint i = 0; i < nUsed;)
    {
        const GLint nToken = static_cast<GLint>(aBuffer[static_cast<std::size_t>(i++)]);
        if (nToken == GL_POLYGON_TOKEN)
            for (GLint n = static_cast<GLint>(aBuffer[static_cast<std::size_t>(i++)]); n > 0; --n)
                Vertex(i);
        else if (nToken == GL_LINE_TOKEN || nToken == GL_LINE_RESET_TOKEN)
            Vertex(i), Vertex(i);
        else if (nToken == GL_POINT_TOKEN || nToken == GL_BITMAP_TOKEN ||
                 nToken == GL_DRAW_PIXEL_TOKEN || nToken == GL_COPY_PIXEL_TOKEN)
            Vertex(i);
        else
            ++i; // a pass-through value
    }
    return aColours;
}
} // namespace

// The mesh shows its materials' own colours, the holder's state colour in their place while the
// mesh or its holder is selected or the holder is highlighted, and a translucent holder's alpha.
TEST(GL3DSGraphicDraw, MarkedMeshShowsTheStateColourAndATranslucentHoldersAlpha)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    struct
    {
        const char* pszCase;
        bool bHolder, bHolderSelected, bMeshSelected, bTranslucent;
        int nHighlight;
        float r, g, b, a;
    } const aCases[] = {
        {"plain", true, false, false, false, 0, 0.1f, 0.2f, 0.9f, 1.0f},
        {"no holder", false, false, false, false, 0, 0.1f, 0.2f, 0.9f, 1.0f},
        {"holder selected", true, true, false, false, 0, 0.8f, 0.8f, 0.8f, 1.0f},
        // the holder's state colour, which leaves the colour the holder set (black here)
        {"mesh selected", true, false, true, false, 0, 0.0f, 0.0f, 0.0f, 1.0f},
        {"mesh selected, no holder", false, false, true, false, 0, 0.8f, 0.8f, 0.8f, 1.0f},
        {"holder highlighted downstream", true, false, false, false, 2, 1.0f, 1.0f, 0.0f, 1.0f},
        {"holder translucent", true, false, false, true, 0, 0.1f, 0.2f, 0.9f, 0.3f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CParent parent;
        parent.SetBit(ELEMENT_FLAG_TRANSLUCENT, c.bTranslucent);
        parent.m_fAlphaValue = 0.3f;
        parent.m_bSelected = c.bHolderSelected ? 1 : 0;
        parent.SetHighlight(c.nHighlight);
        CGL3DSGraphic mesh;
        ASSERT_EQ(mesh.LoadFromFile(MESHES + "two-materials.3ds"), 0);
        const int nMaterials = static_cast<int>(mesh.GetMesh().m_aMaterials.size());
        mesh.SetMaterialColor(0, nMaterials, 0.1f, 0.2f, 0.9f);
        mesh.m_pParentDevice = c.bHolder ? &parent : nullptr;
        mesh.m_bSelected = c.bMeshSelected ? 1 : 0;
        const auto aColours = CaptureAmbientColours([&] { mesh.Draw(nullptr); });
        ASSERT_FALSE(aColours.empty());
        for (const auto& colour : aColours)
        {
            EXPECT_NEAR(colour[0], c.r, 1e-3);
            EXPECT_NEAR(colour[1], c.g, 1e-3);
            EXPECT_NEAR(colour[2], c.b, 1e-3);
            EXPECT_NEAR(colour[3], c.a, 1e-3);
        }
        mesh.m_pParentDevice = nullptr;
    }
}

void RegisterBuiltInMeshes(); // generated by qoremu_add_resources

TEST(GL3DSGraphicDraw, BuiltInMeshesLoadQuietlyWithTheMaterialsTheirUsersColour)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    RegisterBuiltInMeshes();
    CScopedMessageRecorder recorder;
    // The robot colours its parts by material ranges: its meshes hold exactly those materials.
    // The worker colours the first two materials of a figure's body and the second of each
    // upper arm; the rest keep their own colours.
    struct
    {
        unsigned nId;
        std::size_t nMaterials;
    } const aCases[] = {{426, 1}, {427, 13}, {428, 4}, {429, 7}, {430, 2}, {432, 4},
                        {472, 4}, {475, 2},  {476, 2}, {477, 2}, {478, 2}, {488, 4},
                        {489, 2}, {490, 2},  {491, 2}, {492, 2}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nId);
        CGL3DSGraphic mesh;
        ASSERT_EQ(mesh.LoadFromResource(c.nId, "CAD3ds"), 0);
        EXPECT_EQ(mesh.GetMesh().m_aMaterials.size(), c.nMaterials);
        for (const S3DSMaterial& material : mesh.GetMesh().m_aMaterials)
            EXPECT_EQ(material.m_nTwoSided, 1);
        EXPECT_FALSE(CGlFeedback::Capture([&] { mesh.Draw(nullptr); }).empty());
    }
    EXPECT_EQ(recorder.GetCount(), 0u);

    // At the worker's figure scale the body is a person: 0.4 wide, 1.58 tall, 0.22 deep.
    CGL3DSGraphic body;
    ASSERT_EQ(body.LoadFromResource(472, "CAD3ds"), 0);
    body.SetMeshScale(0.019f, 0.019f, 0.019f);
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const SFeedbackPrim& prim : CGlFeedback::Capture([&] { body.Draw(nullptr); }))
        for (const SFeedbackVertex& v : prim.m_aVertices)
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], static_cast<double>(v.p[k]));
                hi[k] = std::max(hi[k], static_cast<double>(v.p[k]));
            }
    const double aSize[3] = {0.4, 1.58, 0.22};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(hi[k] - lo[k], aSize[k], 1e-3) << k;
}

namespace
{
// The figure's primitives with only the given parts loaded.
std::vector<SFeedbackPrim> CaptureFigure(CGLElement& worker, std::initializer_list<int> aParts,
                                         float fShoulder, float fElbow, unsigned char bPose,
                                         int nForm = 20, const CGLElement* pDevice = nullptr)
{
    CMeshWorkerParts all, some;
    LoadMeshWorkerParts(&worker, nForm, all);
    for (int i : aParts)
        some[static_cast<std::size_t>(i)] = std::move(all[static_cast<std::size_t>(i)]);
    return CGlFeedback::Capture(
        [&]
        {
            if (nForm == 20)
                DrawMeshWorkerFigureA(&worker, some, nullptr, 0, 1, fShoulder, fElbow, pDevice,
                                      bPose);
            else
                DrawMeshWorkerFigureB(&worker, some, nullptr, 0, 1, fShoulder, fElbow, pDevice,
                                      bPose);
        });
}

bool SamePlaces(const std::vector<SFeedbackPrim>& a, const std::vector<SFeedbackPrim>& b)
{
    if (a.empty() || a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t v = 0; v < a[i].m_aVertices.size(); ++v)
            for (int k = 0; k < 3; ++k)
                if (std::fabs(a[i].m_aVertices[v].p[k] - b[i].m_aVertices[v].p[k]) > 1e-4)
                    return false;
    return true;
}
} // namespace

TEST(GL3DSGraphicDraw, MeshWorkerPoseBitFixesOnlyItsOwnArm)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    RegisterBuiltInMeshes();
    CGLElement worker;
    CMeshWorkerParts parts;
    EXPECT_TRUE(LoadMeshWorkerParts(&worker, 20, parts));
    EXPECT_TRUE(LoadMeshWorkerParts(&worker, 21, parts));
    EXPECT_FALSE(LoadMeshWorkerParts(&worker, 0, parts));
    EXPECT_EQ(parts[0], nullptr);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -0.5, 3.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // +x arm (upper arm 1, forearm 3): bit 0x10 draws it at 130 / -50 whatever is passed.
    EXPECT_TRUE(SamePlaces(CaptureFigure(worker, {1, 3}, 10, 20, 0x10),
                           CaptureFigure(worker, {1, 3}, 130, -50, 0)));
    EXPECT_FALSE(SamePlaces(CaptureFigure(worker, {1, 3}, 10, 20, 0x10),
                            CaptureFigure(worker, {1, 3}, 10, 20, 0)));
    // -x arm (2, 4) follows the passed angles under bit 0x10.
    EXPECT_TRUE(SamePlaces(CaptureFigure(worker, {2, 4}, 10, 20, 0x10),
                           CaptureFigure(worker, {2, 4}, 10, 20, 0)));
    EXPECT_TRUE(SamePlaces(CaptureFigure(worker, {2, 4}, 10, 20, 0x20),
                           CaptureFigure(worker, {2, 4}, 130, -50, 0)));
}

// Each part of either person sits where its chain of moves and turns puts it: the body at 19
// times (0, 0.061, 0), the shoulders 0.019 higher and 0.0015 back, each arm turned by its
// shoulder angle + 180 and its forearm by the elbow angle + 25, with the small offsets that
// tell Form 20 from Form 21. The hand-held device changes nothing.
TEST(GL3DSGraphicDraw, MeshWorkerPartsSitWhereTheirJointsPutThem)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    RegisterBuiltInMeshes();
    struct SOffsets
    {
        int nForm;
        double u, f, uMinusX, fMinusX;
    } const aForms[] = {{20, 0.0096, 0.0107, -0.0096, -0.0107},
                        {21, 0.009, 0.0101, -0.0093, -0.0101}};
    // +x arm at the passed 40 / 20, -x arm in the carrying pose by bit 0x20
    const double A = 40, B = 20, AMinusX = 130, BMinusX = -50;
    CGLElement worker, device;
    for (const SOffsets& o : aForms)
    {
        SCOPED_TRACE(o.nForm);
        CMeshWorkerParts parts;
        ASSERT_TRUE(LoadMeshWorkerParts(&worker, o.nForm, parts));
        const std::function<void()> aPlace[5] = {
            [] {},
            [&]
            {
                glRotated(A + 180.0, 1, 0, 0);
                glTranslated(0, -0.0025, 0);
                glTranslated(o.u, 0, 0);
            },
            [&]
            {
                glRotated(AMinusX + 180.0, 1, 0, 0);
                glTranslated(-0.0005, -0.0025, 0);
                glTranslated(o.uMinusX, 0, 0);
            },
            [&]
            {
                glRotated(A + 180.0, 1, 0, 0);
                glTranslated(0, -0.0025, 0);
                glTranslated(0, -0.011, 0);
                glRotated(B + 25.0, 1, 0, 0);
                glTranslated(0, -0.015, 0.004);
                glTranslated(o.f, 0, 0.0005);
            },
            [&]
            {
                glRotated(AMinusX + 180.0, 1, 0, 0);
                glTranslated(-0.0005, -0.0025, 0);
                glTranslated(0, -0.011, 0);
                glRotated(BMinusX + 25.0, 1, 0, 0);
                glTranslated(0, -0.015, 0.005);
                glTranslated(o.fMinusX, 0, -0.0005);
            },
        };
        for (int nPart = 0; nPart < 5; ++nPart)
        {
            SCOPED_TRACE(nPart);
            const auto aWanted = CGlFeedback::Capture(
                [&]
                {
                    glScaled(19, 19, 19);
                    glTranslated(0, 0.061, 0);
                    if (nPart != 0)
                        glTranslated(0, 0.019, -0.0015);
                    aPlace[nPart]();
                    parts[static_cast<std::size_t>(nPart)]->Draw(nullptr);
                });
            for (const CGLElement* pDevice :
                 std::initializer_list<const CGLElement*>{nullptr, &device})
                EXPECT_TRUE(SamePlaces(CaptureFigure(worker, {nPart}, static_cast<float>(A),
                                                     static_cast<float>(B), 0x20, o.nForm, pDevice),
                                       aWanted));
        }
    }
}

TEST(GL3DSGraphicDraw, MeshWorkerIsPickedByItsOwnNameOnEveryPart)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    RegisterBuiltInMeshes();
    CGLElement worker;
    worker.m_nId = 77;
    CMeshWorkerParts parts;
    ASSERT_TRUE(LoadMeshWorkerParts(&worker, 21, parts));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -0.5, 3.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (std::size_t nPart = 0; nPart < parts.size(); ++nPart)
    {
        SCOPED_TRACE(nPart);
        CMeshWorkerParts one;
        one[nPart] = std::move(parts[nPart]);
        GLuint aHits[256] = {};
        glSelectBuffer(256, aHits);
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(0);
        DrawMeshWorkerFigureB(&worker, one, nullptr, 0, 1, 0, 0, nullptr, 0);
        const GLint nHits = glRenderMode(GL_RENDER);
        ASSERT_GE(nHits, 1);
        // Each hit record: name count, depth min and max, then the names.
        for (GLint h = 0, i = 0; h < nHits; ++h, i += 3 + static_cast<GLint>(aHits[i]))
            EXPECT_EQ(aHits[i + 3 + aHits[i] - 1], 77u);
        parts[nPart] = std::move(one[nPart]);
    }
}

TEST(GL3DSGraphicDraw, AnImportedDrawingShowsInPlaceOfTheMeshAtTheElementsScale)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("qoremu_mesh_drawing_" + std::to_string(::getpid()) + ".DXF");
    // One line 500 drawing units (mm) long along the drawing's x.
    std::ofstream(file) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n500\n21\n0\n"
                           "0\nENDSEC\n0\nEOF\n";
    CGL3DSGraphic mesh;
    ASSERT_EQ(mesh.LoadFromFile(MESHES + "cube.3ds"), 0);
    ASSERT_EQ(mesh.ImportShapeFile(file.string(), nullptr), 1);
    std::filesystem::remove(file);
    mesh.m_fScale = 2.0f;
    const auto aSegments = LineSegments(CGlFeedback::Capture([&] { mesh.Draw(nullptr); }));
    // The line alone, no mesh triangle: 0.5 m at Scale 2, turned a quarter about the height
    // axis, so the drawing's x runs along -z.
    ASSERT_EQ(aSegments.size(), 1u);
    const auto& far = std::fabs(aSegments[0][0][2]) > std::fabs(aSegments[0][1][2])
                          ? aSegments[0][0]
                          : aSegments[0][1];
    EXPECT_NEAR(far[0], 0.0, 1e-4);
    EXPECT_NEAR(far[2], -1.0, 1e-4);
}
