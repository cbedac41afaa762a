// A model with a cube, a prism, a pyramid, a sphere and a mesh element: built by the model
// builder, run headless (no GL context anywhere) and written back unchanged.
#include "document/QoremuDoc.h"
#include "elements/GL3DSGraphic.h"
#include "elements/PrimitiveSolids.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Saves a model of solids twice, once as built and once after 20 steps, and checks that reading
// and writing gives the same bytes each time. The mesh comes from a file in this folder, so the
// test needs the test data.
const std::string MESHES = TestDataDir() + "/fuzz/3ds/";

} // namespace

TEST(PrimitiveSolidsModel, RunsHeadlessAndWritesBackByteIdentical)
{
    std::vector<std::uint8_t> bytes;
    {
        // The building document ends with this block; only the bytes outlive it, so what is
        // checked below comes from reading them.
        CQoremuDoc doc;
        CModelBuilder builder(doc);
        // The static_cast checks nothing, so the class named in the string must be the class cast
        // to, here and in the calls below.
        auto* pCube = static_cast<CGLCube*>(builder.Create("CGLCube", "CUBE_", 0.0f, 0.0f));
        pCube->SetTextureType(2);
        auto* pPrism = static_cast<CGLPrism*>(builder.Create("CGLPrism", "PRISM_", 2.0f, 0.0f));
        pPrism->SetWidth(0.1f);
        // Set to 4 here so that the check after reading can tell that the field was saved.
        pPrism->m_nOpenSegments = 4;
        static_cast<CGLPyramid*>(builder.Create("CGLPyramid", "PYRAMID_", 4.0f, 0.0f))
            ->SetDivision(6);
        builder.Create("CGLSphere", "SPHERE_", 6.0f, 0.0f, 0.3f);
        auto* pMesh =
            static_cast<CGL3DSGraphic*>(builder.Create("CGL3DSGraphic", "GRAPHIC_", 8.0f, 0.0f));
        ASSERT_EQ(pMesh->LoadFromFile(MESHES + "two-materials.3ds"), 0);
        bytes = MakeModelBytes(doc);
    }

    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    ASSERT_NE(FirstElementOfClass<CGLCube>(doc), nullptr);
    ASSERT_NE(FirstElementOfClass<CGLSphere>(doc), nullptr);
    ASSERT_NE(FirstElementOfClass<CGLPyramid>(doc), nullptr);
    auto* pPrism = FirstElementOfClass<CGLPrism>(doc);
    ASSERT_NE(pPrism, nullptr);
    EXPECT_EQ(pPrism->m_nOpenSegments, 4);
    EXPECT_FALSE(doc.IsInStepList(pPrism));
    ASSERT_TRUE(FirstElementOfClass<CGL3DSGraphic>(doc) &&
                FirstElementOfClass<CGL3DSGraphic>(doc)->HasMesh());
    EXPECT_EQ(WriteModelBytes(doc), bytes) << "read and written back unchanged";

    doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
    doc.SetEndTime(0);
    doc.ResetClock();
    doc.SetFixedStep(0.5);
    doc.SetMaxSubStep(0.1);
    doc.StartSimulation();
    for (int nStep = 0; nStep < 20; ++nStep)
        doc.SimulationStep();
    // The bytes after the run are compared with their own second writing, not with those from
    // before it, so the test leaves open whether stepping changes what is saved.
    const std::vector<std::uint8_t> after = WriteModelBytes(doc);
    CQoremuDoc again;
    ASSERT_TRUE(ReadModelBytes(again, after, &strError)) << strError;
    EXPECT_EQ(WriteModelBytes(again), after);
}
