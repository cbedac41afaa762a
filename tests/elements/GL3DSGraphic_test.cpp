/*
 * Checks the mesh element through its records, loads and imports, with no draw call made. Records
 * come either from the element itself or are laid out by hand behind the part that
 * CGLElement::Serialize writes, and are then read into a fresh element whose fields are compared.
 * Load tests watch two outputs side by side: the messages, held by a recorder for the length of
 * its scope, and the text on the standard output. The last tests follow an attached DXF drawing
 * and the mark that asks for its display list to be compiled again. The DXF loader is shared by
 * the whole process, so the test that swaps it has to put the real one back.
 */
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFGraphics.h"
#include "elements/ElementProperty.h"
#include "elements/GL3DSGraphic.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/Chunks3DS.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const std::string MESHES = TestDataDir() + "/fuzz/3ds/";

// Reads one object of the mesh class from the bytes and hands it to the caller to own. The archive
// ends with the call, so the result must not depend on it. The cast is unchecked and rests on the
// class passed to ReadObject.
std::unique_ptr<CGL3DSGraphic> ReadGraphic(const std::vector<std::uint8_t>& aBytes)
{
    CArchive in(aBytes);
    return std::unique_ptr<CGL3DSGraphic>(
        static_cast<CGL3DSGraphic*>(in.ReadObject(RUNTIME_CLASS(CGL3DSGraphic))));
}
} // namespace

TEST(GL3DSGraphic, LoadedMeshRoundTripsWhole)
{
    CGL3DSGraphic mesh(1.0f, 2.0f, 3.0f, "GRAPHIC_FILE_DEVICE_1", 7, nullptr);
    ASSERT_EQ(mesh.LoadFromFile(MESHES + "two-materials.3ds"), 0);
    // A fresh element has a mesh size of 1, so 2.5 in the copy can only have come through the
    // record.
    mesh.m_aMeshSize[1] = 2.5f;
    const std::vector<std::uint8_t> aBytes = WriteRecordBytes(&mesh);
    const std::unique_ptr<CGL3DSGraphic> pCopy = ReadGraphic(aBytes);
    const S3DSMeshData& a = mesh.GetMesh();
    const S3DSMeshData& b = pCopy->GetMesh();
    EXPECT_EQ(b.m_aVertices, a.m_aVertices);
    ASSERT_EQ(b.m_aMaterials.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(b.m_aMaterials[i].m_strName, a.m_aMaterials[i].m_strName);
        EXPECT_EQ(b.m_aMaterials[i].m_aIndices, a.m_aMaterials[i].m_aIndices);
        EXPECT_FLOAT_EQ(b.m_aMaterials[i].m_aDiffuse[2], a.m_aMaterials[i].m_aDiffuse[2]);
    }
    EXPECT_FLOAT_EQ(pCopy->m_aMeshSize[1], 2.5f);
    // Writing the copy again covers the fields that are not compared one by one above, such as the
    // faces and the ambient and specular colours.
    EXPECT_EQ(WriteRecordBytes(pCopy.get()), aBytes);
}

// A record laid out by hand after the element base: version, vertex and material counts, the
// vertices (u, v, nx, ny, nz, x, y, z), each material (name, ambient, diffuse, specular, two-sided
// flag, face count, faces of a, b, c and a normal, texture map name), then the mesh size. It
// reads into those fields and is written back byte for byte.
TEST(GL3DSGraphic, RecordFieldsComeInTheirStoredOrder)
{
    CGL3DSGraphic base;
    CArchive out;
    // The qualified call writes the base part alone, without the mesh fields. Its length, nBase,
    // is therefore the offset at which the mesh's own fields begin.
    base.CGLElement::Serialize(out);
    const std::size_t nBase = out.GetBuffer().size();
    for (const std::int32_t n : {5, 3, 1}) // version, vertices, materials
        out << n;
    std::vector<float> aVertices;
    // Three vertices of 8 floats make 24 values, 0.5 to 23.5. All differ, so a swapped field would
    // show, and all are exact in single precision, so the vectors can be compared with plain
    // equality.
    for (int i = 0; i < 24; ++i)
        aVertices.push_back(0.5f + static_cast<float>(i));
    for (const float f : aVertices)
        out << f;
    // A string is stored as one length byte followed by its characters, here 5 and then "Paint".
    out << static_cast<std::uint8_t>(5);
    for (const char ch : std::string("Paint"))
        out << static_cast<std::uint8_t>(ch);
    // The twelve values run from 0.05 to 0.60 in steps of 0.05: ambient gets 0.05 to 0.20, diffuse
    // 0.25 to 0.40 and specular 0.45 to 0.60. The checks below find each group by its offset of 1,
    // 5 or 9.
    for (int i = 0; i < 12; ++i) // ambient, diffuse, specular
        out << 0.05f * static_cast<float>(i + 1);
    for (const std::int32_t n : {1, 1, 2, 0, 1}) // two-sided, one face of corners 2, 0, 1
        out << n;
    for (const float f : {0.0f, 0.0f, -1.0f})
        out << f;
    out << static_cast<std::uint8_t>(0); // no texture map
    for (const float f : {1.5f, 2.5f, 3.5f})
        out << f;
    const std::vector<std::uint8_t> aBytes = out.GetBuffer();

    CGL3DSGraphic mesh;
    CArchive in(aBytes);
    mesh.Serialize(in);
    // Nothing may be left over: a reader that skipped or added a field would leave bytes behind or
    // run out of them.
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    const S3DSMeshData& data = mesh.GetMesh();
    EXPECT_EQ(data.m_aVertices, aVertices);
    ASSERT_EQ(data.m_aMaterials.size(), 1u);
    const S3DSMaterial& material = data.m_aMaterials[0];
    EXPECT_EQ(material.m_strName, "Paint");
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(material.m_aAmbient[k], 0.05f * static_cast<float>(k + 1));
        EXPECT_FLOAT_EQ(material.m_aDiffuse[k], 0.05f * static_cast<float>(k + 5));
        EXPECT_FLOAT_EQ(material.m_aSpecular[k], 0.05f * static_cast<float>(k + 9));
    }
    EXPECT_EQ(material.m_nTwoSided, 1);
    ASSERT_EQ(material.m_aFaces.size(), 1u);
    EXPECT_EQ(material.m_aFaces[0].c, 1);
    EXPECT_FLOAT_EQ(material.m_aFaces[0].aNormal[2], -1.0f);
    // The index list is not in the record; the reader builds it from the faces. The corners 2, 0,
    // 1 are out of sorted order so that a reordering would be noticed.
    EXPECT_EQ(material.m_aIndices, (std::vector<std::uint32_t>{2, 0, 1}));
    EXPECT_TRUE(mesh.HasMesh());
    EXPECT_EQ(mesh.m_aMeshSize[0], 1.5f);
    EXPECT_EQ(mesh.m_aMeshSize[2], 3.5f);

    CArchive again;
    mesh.Serialize(again);
    // The sizes must agree before the comparison below, because std::equal with three iterators
    // would run past the end of a shorter second buffer. Only the bytes from nBase on are
    // compared, which are the mesh's own fields.
    ASSERT_EQ(again.GetBuffer().size(), aBytes.size());
    EXPECT_TRUE(std::equal(aBytes.begin() + static_cast<std::ptrdiff_t>(nBase), aBytes.end(),
                           again.GetBuffer().begin() + static_cast<std::ptrdiff_t>(nBase)));
}

// Records below version 4 take the mesh size from the scale factors, the first versions too.
TEST(GL3DSGraphic, OlderVersionsTakeTheirMeshSizeFromTheScaleFactors)
{
    for (const std::int32_t nVersion : {3, 1, 0})
    {
        SCOPED_TRACE(nVersion);
        CGL3DSGraphic old;
        // These factors travel in the base part of the record. The size read back is 1000 times
        // each, so 0.001, 0.002 and 0.003 become 1, 2 and 3.
        old.SetMeshScale(0.001f, 0.002f, 0.003f);
        CArchive out;
        old.CGLElement::Serialize(out);
        for (const std::int32_t n : {nVersion, 0, 0}) // version, no vertices, no materials
            out << n;
        CGL3DSGraphic mesh;
        CArchive in(out.GetBuffer());
        mesh.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_FLOAT_EQ(mesh.m_aMeshSize[0], 1.0f);
        EXPECT_FLOAT_EQ(mesh.m_aMeshSize[1], 2.0f);
        EXPECT_FLOAT_EQ(mesh.m_aMeshSize[2], 3.0f);
        // The scale is overwritten first, so that the factors found after InitializeDeviceLink
        // must have been worked out again from the mesh size: 2.0 gives 0.002 and 3.0 gives 0.003.
        mesh.SetMeshScale(1.0f, 1.0f, 1.0f);
        EXPECT_EQ(mesh.InitializeDeviceLink(), 1);
        EXPECT_FLOAT_EQ(mesh.m_fYScale, 0.002f);
        EXPECT_FLOAT_EQ(mesh.m_fZScale, 0.003f);
    }
    // The mesh size is 1000 times the stored factor: 0.0025 gives 2.5 exactly, not the 2.4999998
    // a division by the single-precision 0.001 leaves.
    CGL3DSGraphic old;
    old.SetMeshScale(0.0025f, 0.0049f, 0.0033f);
    CArchive out;
    old.CGLElement::Serialize(out);
    for (const std::int32_t n : {3, 0, 0})
        out << n;
    CGL3DSGraphic mesh;
    CArchive in(out.GetBuffer());
    mesh.Serialize(in);
    // Plain equality is meant here. EXPECT_FLOAT_EQ accepts a difference of a few units in the
    // last place, and 2.4999998 would pass as 2.5.
    EXPECT_EQ(mesh.m_aMeshSize[0], 2.5f);
    // The wanted value is computed with the same single-precision product, since 4.9 itself need
    // not be what that product rounds to.
    EXPECT_EQ(mesh.m_aMeshSize[1], 1000.0f * 0.0049f);
    EXPECT_EQ(mesh.m_aMeshSize[2], 1000.0f * 0.0033f);
}

// A version-2 record carries the scale factors after its materials, and they give the mesh size;
// a version-4 record holds neither factors nor size there, so the mesh size stays as it was.
TEST(GL3DSGraphic, VersionTwoReadsTheFactorsAfterTheMaterialsAndVersionFourKeepsTheSize)
{
    struct
    {
        std::int32_t nVersion;
        bool bTrailingFactors;
        float aWantedSize[3];
        float aWantedScale[3];
    } const aCases[] = {
        {2, true, {4.0f, 5.0f, 6.0f}, {0.004f, 0.005f, 0.006f}},
        {4, false, {1.0f, 1.0f, 1.0f}, {0.001f, 0.002f, 0.003f}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CGL3DSGraphic old;
        // The base factors differ from the trailing ones and from the default size, so each result
        // names its source. Version 2 must end with 0.004 to 0.006 and the sizes 4 to 6, while
        // version 4 keeps the base factors and the size of 1 that a new element has.
        old.SetMeshScale(0.001f, 0.002f, 0.003f);
        CArchive out;
        old.CGLElement::Serialize(out);
        for (const std::int32_t n : {c.nVersion, 0, 0}) // version, no vertices, no materials
            out << n;
        if (c.bTrailingFactors)
            for (const float f : {0.004f, 0.005f, 0.006f})
                out << f;
        CGL3DSGraphic mesh;
        CArchive in(out.GetBuffer());
        mesh.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(mesh.m_aMeshSize[k], c.aWantedSize[k]) << k;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        // The scale is checked as well as the size: the trailing factors of version 2 replace
        // those read with the base.
        mesh.GetMeshScale(x, y, z);
        EXPECT_FLOAT_EQ(x, c.aWantedScale[0]);
        EXPECT_FLOAT_EQ(y, c.aWantedScale[1]);
        EXPECT_FLOAT_EQ(z, c.aWantedScale[2]);
    }
}

TEST(GL3DSGraphic, SetMaterialColorTurnsOnlyTheGivenMaterials)
{
    CGL3DSGraphic mesh;
    ASSERT_EQ(mesh.LoadFromFile(MESHES + "two-materials.3ds"), 0);
    // A copy and not a reference, since it has to keep the colours from before the calls below.
    const S3DSMaterial before = mesh.GetMesh().m_aMaterials[1];
    // The second argument is the end of the range and is not included: 0, 1 turns material 0
    // alone, and 1, 1 turns none.
    mesh.SetMaterialColor(0, 1, 1.0f, 0.0f, 0.0f);
    mesh.SetMaterialColor(1, 1, 0.0f, 1.0f, 0.0f); // an empty range
    const S3DSMaterial& first = mesh.GetMesh().m_aMaterials[0];
    const S3DSMaterial& second = mesh.GetMesh().m_aMaterials[1];
    EXPECT_EQ(std::vector<float>(first.m_aAmbient, first.m_aAmbient + 4),
              (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(std::vector<float>(first.m_aDiffuse, first.m_aDiffuse + 3),
              (std::vector<float>{1.0f, 0.0f, 0.0f}));
    // The red passed in is 1.0, but the specular colour does not take it over: 0.9 is expected
    // here.
    EXPECT_FLOAT_EQ(first.m_aSpecular[0], 0.9f);
    EXPECT_EQ(std::vector<float>(second.m_aDiffuse, second.m_aDiffuse + 4),
              std::vector<float>(before.m_aDiffuse, before.m_aDiffuse + 4));
}

TEST(GL3DSGraphic, FailedLoadsTellThePathAndLeaveNoMesh)
{
    CScopedMessageRecorder recorder;
    CGL3DSGraphic mesh;
    // A good mesh is loaded before the failing load, so that HasMesh turning false shows that a
    // failure also clears what was there.
    ASSERT_EQ(mesh.LoadFromFile(MESHES + "cube.3ds"), 0);
    const std::string strMissing = MESHES + "missing.3ds";
    EXPECT_EQ(mesh.LoadFromFile(strMissing), 1);
    EXPECT_FALSE(mesh.HasMesh());
    ASSERT_EQ(recorder.GetCount(), 1u);
    // The text is a resource string, a colon and the path. The string depends on the failure:
    // 12154 for a file that is not there, 12157 for contents that cannot be parsed and 12156 for a
    // file over the size limit.
    EXPECT_EQ(recorder.GetMessages()[0].m_strText, LoadResourceString(12154) + ":" + strMissing);

    ASSERT_EQ(mesh.LoadFromFile(MESHES + "cube.3ds"), 0);
    const std::string strDamaged = TestDataDir() + "/fuzz/archive/map_and_list";
    EXPECT_EQ(mesh.LoadFromFile(strDamaged), 1);
    EXPECT_FALSE(mesh.HasMesh());
    // The recorder keeps counting through the whole test, so the newest message is at index count
    // - 1.
    ASSERT_EQ(recorder.GetCount(), 2u);
    EXPECT_EQ(recorder.GetMessages()[1].m_strText, LoadResourceString(12157) + ":" + strDamaged);

    // A resource that is missing is not told.
    EXPECT_EQ(mesh.LoadFromResource(99999, "CAD3ds"), 1);
    EXPECT_EQ(recorder.GetCount(), 2u);

    // A file too large for any mesh fails at its size, before a byte of it is read.
    const std::filesystem::path huge = std::filesystem::temp_directory_path() /
                                       ("qoremu_huge_" + std::to_string(::getpid()) + ".3ds");
    // The file has to exist before resize_file can change its length, so it is created empty and
    // closed first.
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, MAX_3DS_FILE_BYTES + 1); // sparse: takes no disk
    testing::internal::CaptureStdout();
    EXPECT_EQ(mesh.LoadFromFile(huge.string()), 1);
    // The sizing error is the only line allowed; a parse attempt after it would add its own text
    // and break the exact match.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error sizing " + huge.string() + "\n");
    std::filesystem::remove(huge);
    ASSERT_EQ(recorder.GetCount(), 3u);
    EXPECT_EQ(recorder.GetMessages()[2].m_strText, LoadResourceString(12156) + ":" + huge.string());
}

TEST(GL3DSGraphic, FileLoadsTellTheirAccountOnTheStandardOutput)
{
    CScopedMessageRecorder recorder;
    CGL3DSGraphic mesh;
    // Each CaptureStdout needs its GetCapturedStdout before the next one starts, as googletest
    // allows a single capture of the stream at a time. Fetching the text also ends the capture.
    testing::internal::CaptureStdout();
    EXPECT_EQ(mesh.LoadFromFile(TestDataDir() + "/fuzz/archive/map_and_list"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Not 3ds data\n");

    // A file too short for a chunk header fails its read before its id is judged.
    const std::filesystem::path tiny = std::filesystem::temp_directory_path() /
                                       ("qoremu_tiny_" + std::to_string(::getpid()) + ".3ds");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load opens it. Four bytes are fewer than the six of a 3DS chunk header, a
    // 2-byte id and a 4-byte length.
    std::ofstream(tiny, std::ios::binary).write("abcd", 4);
    testing::internal::CaptureStdout();
    EXPECT_EQ(mesh.LoadFromFile(tiny.string()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error reading file\n");
    std::filesystem::remove(tiny);
    ASSERT_EQ(recorder.GetCount(), 2u);
    EXPECT_EQ(recorder.GetMessages()[1].m_strText, LoadResourceString(12157) + ":" + tiny.string());

    // A file that ends inside a chunk fails its read, told as a parse failure.
    std::ifstream cube(MESHES + "cube.3ds", std::ios::binary);
    std::vector<char> aCube((std::istreambuf_iterator<char>(cube)),
                            std::istreambuf_iterator<char>());
    // An ifstream that fails to open gives an empty vector without any error. This check catches
    // that and also keeps the size - 5 below from wrapping round.
    ASSERT_GT(aCube.size(), 20u);
    const std::filesystem::path cut = std::filesystem::temp_directory_path() /
                                      ("qoremu_cut_" + std::to_string(::getpid()) + ".3ds");
    // Dropping the last 5 bytes leaves the chunk lengths as they were, so they now reach past the
    // end of the file.
    std::ofstream(cut, std::ios::binary)
        .write(aCube.data(), static_cast<std::streamsize>(aCube.size() - 5));
    testing::internal::CaptureStdout();
    EXPECT_EQ(mesh.LoadFromFile(cut.string()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error reading file\n");
    std::filesystem::remove(cut);
    ASSERT_EQ(recorder.GetCount(), 3u);
    EXPECT_EQ(recorder.GetMessages()[2].m_strText, LoadResourceString(12157) + ":" + cut.string());

    testing::internal::CaptureStdout();
    ASSERT_EQ(mesh.LoadFromFile(MESHES + "two-sided-triangle.3ds"), 0);
    // The counts follow from the doubling: the file's 3 vertices and the 3 made for the reverse
    // side give 6, and the one triangle becomes 2 polygons. The whole text is compared, so the
    // blank lines and the order of the parts are fixed too.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Total number of vertices in model: 3\n"
              "\nGenerating normals...\n"
              "Generated 3 new vertex/normals for edge preservation.\n"
              "\nTotal number of vertices: 6\n"
              "Total number of polygons: 2\n"
              "\nWARNING: This model contains double-sided polygons.\n"
              "         The number of triangles in this model has now\n"
              "         DOUBLED. If at all possible, re-do the model in\n"
              "         3D Studio without double-sided materials.\n"
              "         Also, use a normal threshold of at least 90.\n"
              "\n");
    // The count is still 3: a load that succeeds puts its account, even the warning, on the
    // standard output and raises no message.
    EXPECT_EQ(recorder.GetCount(), 3u);
}

TEST(GL3DSGraphic, ObjectsWithoutAFaceMaterialGroupShowNoTrianglesAndAreWarnedOf)
{
    using namespace chunks3ds;
    Bytes points, faces, object;
    PutU16(points, 3);
    for (float f : {0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f})
        PutFloat(points, f);
    // One face: its corners 0, 1 and 2, then a fourth word of flags. No material group follows it
    // in the face chunk, so nothing ties the face to the material defined below.
    PutU16(faces, 1);
    for (unsigned n : {0u, 1u, 2u, 0u})
        PutU16(faces, n);
    PutName(object, "Plate");
    Bytes material;
    PutName(material, "Paint");
    const std::string strWarning = "\nWARNING: Can't assign a material to some of the polygons\n"
                                   "         because VIEW3DS cannot read in the default material.\n"
                                   "         Some (or all) of the model may be invisible.\n"
                                   "         To fix this, name each material in 3D Studio.\n"
                                   "\n";
    struct
    {
        const char* pszCase;
        Bytes triangles;
        // Vertices are counted even when no face uses them: the first case keeps its 3 points with
        // 0 faces, the second has neither.
        int nVertices;
    } const aCases[] = {
        {"faces that no group lists",
         Chunk(0x4100, {Chunk(0x4110, {points}), Chunk(0x4120, {faces})}), 3},
        {"a triangle object with no sub-chunks", Chunk(0x4100, {}), 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        const Bytes file =
            Chunk(0x4D4D, {Chunk(0x3D3D, {Chunk(0x4000, {object, c.triangles}),
                                          Chunk(0xAFFF, {Chunk(0xA000, {material})})})});
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("qoremu_ungrouped_" + std::to_string(::getpid()) + ".3ds");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        // The recorder is made anew for each case, so the count of 0 expected below speaks for
        // this load alone.
        CScopedMessageRecorder recorder;
        CGL3DSGraphic mesh;
        testing::internal::CaptureStdout();
        EXPECT_EQ(mesh.LoadFromFile(path.string()), 0);
        const std::string strOut = testing::internal::GetCapturedStdout();
        std::filesystem::remove(path);
        EXPECT_EQ(mesh.GetMesh().GetVertexCount(), c.nVertices);
        EXPECT_EQ(mesh.GetMesh().GetFaceCount(), 0);
        EXPECT_EQ(recorder.GetCount(), 0u);
        const std::string strCounts = "Total number of vertices: " + std::to_string(c.nVertices) +
                                      "\nTotal number of polygons: 0\n";
        // Only the end of the output is compared: the counts and directly after them the warning.
        // The length is tested first because the subtraction is unsigned; on a shorter text it
        // would wrap, and compare would throw for a start beyond the end.
        EXPECT_TRUE(strOut.size() >= strCounts.size() + strWarning.size() &&
                    strOut.compare(strOut.size() - strCounts.size() - strWarning.size(),
                                   std::string::npos, strCounts + strWarning) == 0)
            << strOut;
    }
}

TEST(GL3DSGraphic, AFaceNamingAMissingVertexIsRefused)
{
    CGL3DSGraphic mesh;
    ASSERT_EQ(mesh.LoadFromFile(MESHES + "two-sided-triangle.3ds"), 0);
    std::vector<std::uint8_t> aBytes = WriteRecordBytes(&mesh);
    // The record ends with the faces (6 words each), an empty texture name and the mesh size.
    const std::size_t nFaces = mesh.GetMesh().m_aMaterials[0].m_aFaces.size();
    // Counted back from the end: 12 bytes for the three size floats, 1 for the length byte of the
    // empty name, and 24 for each face. With the 2 faces this file loads as, the first corner
    // starts 61 bytes before the end.
    const std::size_t nFirstCorner = aBytes.size() - 12 - 1 - nFaces * 24;
    const int nVertices = mesh.GetMesh().GetVertexCount();
    // Writes the vertex count over the corner, lowest byte first, so 6 becomes 6, 0, 0, 0. Valid
    // corners run from 0 to 5, which makes this the smallest value that must be refused.
    for (int k = 0; k < 4; ++k)
        aBytes[nFirstCorner + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(nVertices >> (8 * k));
    CArchive in(aBytes);
    EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGL3DSGraphic)), CArchiveException);
    // The throw means that no pointer is returned, so the objects the archive had already created
    // are fetched from it and deleted here.
    for (CObject* p : in.GetLoadedObjects())
        delete p;
}

namespace
{
std::vector<std::string> g_aDXFPaths;
// Stands in for the DXF loader: it notes the path and returns 1, which the import passes on as
// success. The loader is set as a plain function, so the paths go to a variable outside it.
int RecordDXFLoad(CQoremuView*, const std::string& strPath, CGLElement*)
{
    g_aDXFPaths.push_back(strPath);
    return 1;
}
} // namespace

TEST(GL3DSGraphic, ImportTakesItsBranchByTheExtensionInAnyCase)
{
    CScopedMessageRecorder recorder;
    CGL3DSGraphic mesh;
    EXPECT_EQ(mesh.ImportShapeFile(MESHES + "cube.3ds", nullptr), 1);
    EXPECT_TRUE(mesh.HasMesh());
    EXPECT_EQ(mesh.ImportShapeFile("a.obj", nullptr), 0);
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText, "Invalid file name.");

    // The DXF layer's loader reads no drawing yet: the import fails without a message, and the
    // element has its drawing entries.
    EXPECT_EQ(mesh.ImportShapeFile("A.DXF", nullptr), 0);
    // The entries are there although the import returned 0, so a non-null m_pDXFData does not by
    // itself mean that a drawing was read.
    EXPECT_NE(mesh.m_pDXFData, nullptr);
    EXPECT_EQ(recorder.GetCount(), 1u);
    SetElementDXFLoader(&RecordDXFLoad);
    EXPECT_EQ(mesh.ImportShapeFile("A.DXF", nullptr), 1);
    // Puts the real loader back. It is not tied to this element, and the tests below import a real
    // drawing through it.
    SetElementDXFLoader(&LoadElementDXFFile);
    // One call with the path as it was given: the extension is matched without regard to case, but
    // the name handed on keeps its capitals.
    EXPECT_EQ(g_aDXFPaths, std::vector<std::string>{"A.DXF"});
}

// A drawing the element keeps but does not show is dropped, both its entries, when the layout
// refreshes the element; one in use stays and is compiled again.
TEST(GL3DSGraphic, RefreshDropsADrawingNotInUse)
{
    for (const bool bInUse : {true, false})
    {
        CGL3DSGraphic mesh;
        ASSERT_EQ(mesh.ImportShapeFile(TestDataDir() + "/fuzz/dxf/blocks.dxf", nullptr), 1);
        ASSERT_TRUE(mesh.m_pDXFData->HoldsRecords());
        // the file's pairs are let go once the drawing is built
        ASSERT_TRUE(mesh.m_pDXFFile->m_listBlockPairs.empty());
        mesh.m_pDXFData->m_bActive = bInUse ? 1 : 0;
        // The import may have set the mark, so it is cleared; whatever is found after the refresh
        // was set by the refresh.
        mesh.SetDisplayListDirty(0);

        CGLElement& element = mesh;
        EXPECT_EQ(element.InitializeDeviceLink(), 1);
        // In use, the records stay and the mark is set to compile them again. Not in use, the
        // records go and the mark stays clear, as nothing is left to compile.
        EXPECT_EQ(mesh.m_pDXFData->HoldsRecords(), bInUse);
        EXPECT_TRUE(mesh.m_pDXFFile->m_listBlockPairs.empty());
        EXPECT_EQ(mesh.IsDisplayListDirty(), bInUse ? 1 : 0);
    }
}

// The mesh element lists the element's properties but for the second and third colours, the
// form, the power and the size.
TEST(GL3DSGraphic, PropertiesLeaveOutTheOtherColoursFormPowerAndSize)
{
    CGL3DSGraphic mesh;
    CGLElement& element = mesh;
    CPropertyList list;
    element.AddClassProperties(list);
    // Find returns a position, so 0 is a valid hit and only -1 means that the property is not
    // listed.
    for (const char* psz : {"PositionX", "RotationZ", "Color1R", "Visible"})
        EXPECT_GE(list.Find(psz), 0) << psz;
    for (const char* psz : {"Color2R", "Color3B", "Form", "Power", "Length", "Height", "Width"})
        EXPECT_EQ(list.Find(psz), -1) << psz;
}

// Selecting, deselecting or making translucent an element marks its drawing for compiling again
// only when the drawing holds data: a drawing that shows nothing has no list to compile.
TEST(GL3DSGraphic, SelectionAndTranslucencyMarkOnlyADrawingThatHoldsData)
{
    for (const bool bHolds : {true, false})
    {
        CGL3DSGraphic mesh;
        ASSERT_EQ(mesh.ImportShapeFile(TestDataDir() + "/fuzz/dxf/blocks.dxf", nullptr), 1);
        // The records are imported in both cases; only the active flag differs. HoldsData follows
        // that flag, so an inactive drawing counts as holding nothing even with its records still
        // there.
        mesh.m_pDXFData->m_bActive = bHolds ? 1 : 0;
        CGLElement& element = mesh;
        for (const int bSelected : {1, 0})
        {
            // Cleared on every pass, so that selecting and deselecting must each set the mark on
            // their own.
            mesh.SetDisplayListDirty(0);
            element.SetSelected(bSelected);
            EXPECT_EQ(mesh.IsDisplayListDirty(), bHolds ? 1 : 0) << bSelected;
        }
        mesh.SetDisplayListDirty(0);
        // The loop ended with the element deselected, so this call changes nothing and must leave
        // the mark clear even when the drawing holds data.
        element.SetSelected(0);
        EXPECT_EQ(mesh.IsDisplayListDirty(), 0) << "the same state again changes nothing";
        element.SetTranslucency(1, 0.5f);
        EXPECT_EQ(mesh.IsDisplayListDirty(), bHolds ? 1 : 0);
        // Holds in both cases: the element becomes translucent whatever its drawing holds, and
        // only the mark depends on the drawing.
        EXPECT_TRUE(element.IsTranslucent());

        // read back from a model file: the same rule
        mesh.SetDisplayListDirty(0);
        // The mark was cleared before writing, so one found on the copy cannot be the original's.
        // The element is still translucent when it is written, and the active flag has to come
        // through the record for HoldsData to match.
        std::unique_ptr<CGL3DSGraphic> pRead(
            ReadRecordBytes<CGL3DSGraphic>(WriteRecordBytes(&mesh)));
        ASSERT_NE(pRead, nullptr);
        ASSERT_NE(pRead->m_pDXFData, nullptr);
        EXPECT_EQ(pRead->m_pDXFData->HoldsData(), bHolds);
        EXPECT_EQ(pRead->IsDisplayListDirty(), bHolds ? 1 : 0);
    }
}
