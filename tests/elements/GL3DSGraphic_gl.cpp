// The mesh element drawn in a real GL context: its triangles where the mesh puts them, nothing
// without a mesh, and a translucent parent's alpha kept out of the stored materials.
#include "elements/GL3DSGraphic.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{
const std::string MESHES = std::string(QOREMU_TEST_DATA) + "/fuzz/3ds/";

class CParent : public CGLElement
{
};
} // namespace

TEST(GL3DSGraphicDraw, DrawsTheMeshTrianglesAtTheMeshScaleAndNothingWithoutAMesh)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent());
    CGL3DSGraphic mesh;
    ASSERT_EQ(mesh.LoadFromFile(MESHES + "cube.3ds"), 0);
    mesh.m_aMeshSize[0] = mesh.m_aMeshSize[1] = mesh.m_aMeshSize[2] = 2000.0f;
    mesh.Rebuild();
    const std::vector<SFeedbackPrim> aPrims = CGlFeedback::Capture([&] { mesh.Draw(nullptr); });
    ASSERT_EQ(aPrims.size(), 12u);
    for (const SFeedbackPrim& prim : aPrims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(std::fabs(v.p[k]), 1.0, 1e-4); // the unit cube, centred, doubled

    CGL3DSGraphic empty;
    EXPECT_TRUE(CGlFeedback::Capture([&] { empty.Draw(nullptr); }).empty());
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
