#include "geometry/Mesh3DS.h"
#include "tests/support/Chunks3DS.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace chunks3ds;

struct SFace
{
    unsigned a, b, c;
};

// A one-object file: points, faces all in one material group, and that material.
Bytes MeshFile(const std::vector<float>& aPoints, const std::vector<SFace>& aFaces,
               const Bytes& material, const std::string& strObject = "Box",
               const std::string& strGroup = "Paint")
{
    Bytes points, faces, group;
    PutU16(points, static_cast<unsigned>(aPoints.size() / 3));
    for (float f : aPoints)
        PutFloat(points, f);
    PutU16(faces, static_cast<unsigned>(aFaces.size()));
    for (const SFace& f : aFaces)
    {
        PutU16(faces, f.a);
        PutU16(faces, f.b);
        PutU16(faces, f.c);
        PutU16(faces, 0);
    }
    PutName(group, strGroup);
    PutU16(group, static_cast<unsigned>(aFaces.size()));
    for (unsigned i = 0; i < aFaces.size(); ++i)
        PutU16(group, i);
    Bytes name;
    PutName(name, strObject);
    const Bytes triangles =
        Chunk(0x4100, {Chunk(0x4110, {points}), Chunk(0x4120, {faces, Chunk(0x4130, {group})})});
    return Chunk(0x4D4D, {Chunk(0x3D3D, {Chunk(0x4000, {name, triangles}), material})});
}

Bytes Material(const std::string& strName, bool bTwoSided, const Bytes& color = {})
{
    Bytes name;
    PutName(name, strName);
    Bytes body = Chunk(0xA000, {name});
    const Bytes extra[] = {color.empty() ? Bytes{} : Chunk(0xA020, {color}),
                           bTwoSided ? Chunk(0xA081, {}) : Bytes{}};
    for (const Bytes& part : extra)
        body.insert(body.end(), part.begin(), part.end());
    return Chunk(0xAFFF, {body});
}

const std::vector<float> CUBE_POINTS = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,
                                        0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
const std::vector<SFace> CUBE_FACES = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                       {0, 1, 5}, {0, 5, 4}, {3, 6, 2}, {3, 7, 6},
                                       {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
const std::vector<float> TRIANGLE = {0, 0, 0, 1, 0, 0, 0, 1, 0};
} // namespace

TEST(Mesh3DS, CubeSplitsEveryCornerIntoOneVertexPerSideWithAxisNormalsAroundItsCentre)
{
    const S3DSMeshData mesh =
        Load3DSMesh(MeshFile(CUBE_POINTS, CUBE_FACES, Material("Paint", false)));
    ASSERT_EQ(mesh.m_aMaterials.size(), 1u);
    EXPECT_EQ(mesh.GetVertexCount(), 24);
    EXPECT_EQ(mesh.GetFaceCount(), 12);
    EXPECT_EQ(mesh.m_aMaterials[0].m_aIndices.size(), 36u);
    EXPECT_FLOAT_EQ(mesh.m_aCentre[0], 0.5f);
    EXPECT_FLOAT_EQ(mesh.m_aMaterials[0].m_aAmbient[3], 1.0f);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const float* p = &mesh.m_aVertices[static_cast<std::size_t>(v) * MESH_VERTEX_FLOATS];
        // Each vertex sits on a corner of the centred cube, its normal along one axis outward.
        int nAxes = 0;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_FLOAT_EQ(std::fabs(p[5 + k]), 0.5f);
            if (std::fabs(p[2 + k]) > 0.999f)
            {
                ++nAxes;
                EXPECT_GT(p[2 + k] * p[5 + k], 0.0f) << "vertex " << v;
            }
        }
        EXPECT_EQ(nAxes, 1) << "vertex " << v;
    }
}

namespace
{
Bytes MeshFloatColor(float r, float g, float b)
{
    Bytes rgb;
    for (float f : {r, g, b})
        PutFloat(rgb, f);
    return Chunk(0x0010, {rgb});
}

// One triangle object; texture coordinates and a matrix only when given.
Bytes MeshTriangleObject(const std::string& strName, const std::vector<float>& aPoints, SFace face,
                         const std::string& strMaterial, const std::vector<float>& aTexCoords = {},
                         const std::vector<float>& aMatrix = {})
{
    Bytes name, points, faces, group, tex, matrix;
    PutName(name, strName);
    PutU16(points, 3);
    for (float f : aPoints)
        PutFloat(points, f);
    PutU16(faces, 1);
    for (unsigned n : {face.a, face.b, face.c, 0u})
        PutU16(faces, n);
    PutName(group, strMaterial);
    PutU16(group, 1);
    PutU16(group, 0);
    PutU16(tex, static_cast<unsigned>(aTexCoords.size() / 2));
    for (float f : aTexCoords)
        PutFloat(tex, f);
    for (float f : aMatrix)
        PutFloat(matrix, f);
    return Chunk(0x4000,
                 {name, Chunk(0x4100, {Chunk(0x4110, {points}),
                                       Chunk(0x4120, {faces, Chunk(0x4130, {group})}),
                                       aTexCoords.empty() ? Bytes{} : Chunk(0x4140, {tex}),
                                       aMatrix.empty() ? Bytes{} : Chunk(0x4160, {matrix})})});
}
} // namespace

// The objects' points form one vertex array in file order, each object's faces counted from
// its own first vertex; every face group fills the material it names, wherever the file lists
// that material; texture coordinates go with their points; the mesh matrix is not applied.
TEST(Mesh3DS, ObjectsShareOneVertexArrayAndTheirGroupsFillTheNamedMaterials)
{
    Bytes redName, blueName, mapName;
    PutName(redName, "Red");
    PutName(blueName, "Blue");
    PutName(mapName, "red.bmp");
    Bytes white;
    white.insert(white.end(), {255, 255, 255});
    const Bytes red =
        Chunk(0xAFFF, {Chunk(0xA000, {redName}), Chunk(0xA010, {MeshFloatColor(0.1f, 0.2f, 0.3f)}),
                       Chunk(0xA020, {Chunk(0x0011, {white}), MeshFloatColor(0.9f, 0.0f, 0.0f)}),
                       Chunk(0xA030, {MeshFloatColor(0.5f, 0.5f, 0.5f)}),
                       Chunk(0xA200, {Chunk(0xA300, {mapName})})});
    const Bytes blue = Chunk(
        0xAFFF, {Chunk(0xA000, {blueName}), Chunk(0xA020, {MeshFloatColor(0.0f, 0.0f, 1.0f)})});
    const Bytes objectA = MeshTriangleObject("A", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 1, 2}, "Blue");
    const Bytes objectB = MeshTriangleObject("B", {0, 0, 4, 2, 0, 4, 0, 2, 4}, {0, 2, 1}, "Red",
                                             {0.25f, 0.5f, 0.75f, 0.5f, 0.25f, 1.0f},
                                             {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 100, 100});
    const S3DSMeshData mesh =
        Load3DSMesh(Chunk(0x4D4D, {Chunk(0x3D3D, {red, objectA, objectB, blue})}));

    ASSERT_EQ(mesh.m_aMaterials.size(), 2u);
    const S3DSMaterial& r = mesh.m_aMaterials[0];
    const S3DSMaterial& b = mesh.m_aMaterials[1];
    EXPECT_EQ(r.m_strName, "Red");
    EXPECT_EQ(b.m_strName, "Blue");
    const float aAmbient[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    const float aDiffuse[4] = {0.9f, 0.0f, 0.0f, 1.0f}; // the later colour chunk wins
    const float aSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(r.m_aAmbient[k], aAmbient[k]) << k;
        EXPECT_FLOAT_EQ(r.m_aDiffuse[k], aDiffuse[k]) << k;
        EXPECT_FLOAT_EQ(r.m_aSpecular[k], aSpecular[k]) << k;
    }
    EXPECT_EQ(r.m_strTextureName, "red.bmp");
    EXPECT_EQ(r.m_nTwoSided, 0);
    EXPECT_EQ(b.m_aIndices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(r.m_aIndices, (std::vector<std::uint32_t>{3, 5, 4}));

    // Centred on the mean of the six points as read: (2/3, 2/3, 2).
    ASSERT_EQ(mesh.GetVertexCount(), 6);
    const float c = 2.0f / 3.0f;
    const float aExpected[6][8] = {
        {0, 0, 0, 0, 1, -c, -c, -2},           {0, 0, 0, 0, 1, 2 - c, -c, -2},
        {0, 0, 0, 0, 1, -c, 2 - c, -2},        {0.25f, 0.5f, 0, 0, -1, -c, -c, 2},
        {0.75f, 0.5f, 0, 0, -1, 2 - c, -c, 2}, {0.25f, 1.0f, 0, 0, -1, -c, 2 - c, 2},
    };
    for (int v = 0; v < 6; ++v)
        for (int k = 0; k < MESH_VERTEX_FLOATS; ++k)
            EXPECT_NEAR(mesh.m_aVertices[static_cast<std::size_t>(v * MESH_VERTEX_FLOATS + k)],
                        aExpected[v][k], 1e-6)
                << "vertex " << v << " float " << k;
}

TEST(Mesh3DS, TwoSidedTriangleDoublesItsFacesAndKeepsItsSidesApart)
{
    const S3DSModel model = Read3DSModel(MeshFile(TRIANGLE, {{0, 1, 2}}, Material("Paint", true)));
    EXPECT_TRUE(model.m_bDoubleSided);
    const S3DSMeshData mesh = Build3DSMeshData(model);
    EXPECT_EQ(mesh.GetFaceCount(), 2);
    EXPECT_EQ(mesh.GetVertexCount(), 6);
    EXPECT_FLOAT_EQ(mesh.m_aMaterials[0].m_aFaces[0].aNormal[2], 1.0f);
    EXPECT_FLOAT_EQ(mesh.m_aMaterials[0].m_aFaces[1].aNormal[2], -1.0f);
}

// Faces that stay with a vertex weigh into its normal by pi minus their corner angle there (the
// angle between the face's two edges at that vertex): the sharper the corner, the more it counts.
TEST(Mesh3DS, VertexNormalsWeighTheirFacesByPiLessTheCornerAngle)
{
    const float s = static_cast<float>(1.0 / std::sqrt(2.0));
    // Two faces on the edge from point 0 to point 1, 45 degrees apart: A in the floor (normal
    // +z), B tilted (normal (0, -s, s)). A has a right angle at point 0 and 45 degrees at point
    // 1; B has 45 degrees at point 0 and a right angle at point 1.
    const S3DSMeshData mesh = Load3DSMesh(MeshFile(
        {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, s, s}, {{0, 1, 2}, {0, 1, 3}}, Material("Paint", false)));
    ASSERT_EQ(mesh.GetVertexCount(), 4); // within 90 degrees of each other: nothing is split
    const double dPi = std::acos(-1.0);
    const struct
    {
        int nVertex;
        double dWeightA, dWeightB;
    } aCases[] = {{0, dPi / 2, 3 * dPi / 4}, {1, 3 * dPi / 4, dPi / 2}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVertex);
        const double dY = -c.dWeightB * s;
        const double dZ = c.dWeightA + c.dWeightB * s;
        const double dLength = std::sqrt(dY * dY + dZ * dZ);
        const float* n =
            &mesh.m_aVertices[static_cast<std::size_t>(c.nVertex) * MESH_VERTEX_FLOATS + 2];
        EXPECT_NEAR(n[0], 0.0, 1e-6);
        EXPECT_NEAR(n[1], dY / dLength, 1e-6);
        EXPECT_NEAR(n[2], dZ / dLength, 1e-6);
    }
}

TEST(Mesh3DS, ColourBytesNamesAndDegenerateTriangles)
{
    Bytes color;
    color.push_back(255);
    color.push_back(128);
    color.push_back(0);
    const std::string strLong = "ABCDEFGHIJKLMNOP"; // 16 characters
    const S3DSModel model = Read3DSModel(MeshFile(TRIANGLE, {{0, 1, 2}, {0, 0, 1}},
                                                  Material(strLong, false, Chunk(0x0011, {color})),
                                                  strLong, strLong.substr(0, 15)));
    ASSERT_EQ(model.m_aObjects.size(), 1u);
    EXPECT_EQ(model.m_aObjects[0].m_strName, "ABCDEFGHIJKLMNO");
    ASSERT_EQ(model.m_aMaterials.size(), 1u);
    EXPECT_EQ(model.m_aMaterials[0].m_strName, "ABCDEFGHIJKLMNO");
    EXPECT_FLOAT_EQ(model.m_aMaterials[0].m_aDiffuse[0], 1.0f);
    EXPECT_NEAR(model.m_aMaterials[0].m_aDiffuse[1], 0.50196, 1e-5);
    EXPECT_FLOAT_EQ(model.m_aMaterials[0].m_aDiffuse[2], 0.0f);
    // The second face has two equal corners: it is dropped.
    EXPECT_EQ(Build3DSMeshData(model).GetFaceCount(), 1);

    // Every byte is scaled by 1/255 as a double and stored once rounded (bytes 3, 6 and 7 come
    // out one step off when the factor itself is taken as a float).
    Bytes small;
    small.insert(small.end(), {3, 6, 7});
    const S3DSModel smallModel = Read3DSModel(
        MeshFile(TRIANGLE, {{0, 1, 2}}, Material("Paint", false, Chunk(0x0011, {small}))));
    ASSERT_EQ(smallModel.m_aMaterials.size(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(smallModel.m_aMaterials[0].m_aDiffuse[i],
                  static_cast<float>(small[static_cast<std::size_t>(i)] * 0.00392156862745098))
            << i;
}

TEST(Mesh3DS, CountsAreUnsignedSixteenBit)
{
    std::vector<float> aPoints;
    for (int i = 0; i < 40000; ++i)
        aPoints.insert(aPoints.end(), {static_cast<float>(i), static_cast<float>(i % 7), 0.0f});
    const S3DSMeshData mesh =
        Load3DSMesh(MeshFile(aPoints, {{0, 1, 39999}}, Material("Paint", false)));
    EXPECT_EQ(mesh.GetFaceCount(), 1);
    EXPECT_EQ(mesh.GetVertexCount(), 40000);
}

TEST(Mesh3DS, DamagedDataIsRefused)
{
    const Bytes good = MeshFile(TRIANGLE, {{0, 1, 2}}, Material("Paint", false));
    Bytes notMain = good;
    notMain[0] = 0x3D;
    Bytes shortChunk = good;
    shortChunk[8] = 3; // the editor chunk's length below its header
    Bytes cut(good.begin(), good.end() - 5);
    Bytes longer = good; // the main chunk claims more bytes than there are
    longer[2] += 1;
    const struct
    {
        const char* pszCase;
        Bytes bytes;
    } aCases[] = {
        {"empty", {}},
        {"first chunk is not 0x4D4D", notMain},
        {"chunk shorter than its header", shortChunk},
        {"ends inside a chunk", cut},
        {"chunk past the end", longer},
        {"face names a missing point", MeshFile(TRIANGLE, {{0, 1, 3}}, Material("Paint", false))},
        {"unknown material", MeshFile(TRIANGLE, {{0, 1, 2}}, Material("Other", false))},
    };
    for (const auto& c : aCases)
        EXPECT_THROW(Load3DSMesh(c.bytes), C3DSFormatError) << c.pszCase;
    EXPECT_NO_THROW(Load3DSMesh(good));
}

TEST(Mesh3DS, TrianglesWithoutAFiniteNormalAreDropped)
{
    // Found by the fuzz target: such a face once split its vertex without end.
    const float fHuge = 3e38f;
    const S3DSMeshData mesh =
        Load3DSMesh(MeshFile({0, 0, 0, fHuge, 0, 0, 0, fHuge, 0, 0, 0, NAN}, {{0, 1, 2}, {0, 1, 3}},
                             Material("Paint", false)));
    EXPECT_EQ(mesh.GetFaceCount(), 0);
}

// A face group is matched to its material triangle by triangle: a group whose faces all drop
// (or that lists none) loads whatever material it names; a kept triangle of a group naming no
// material of the file fails the load before the build tells anything.
TEST(Mesh3DS, AGroupNeedsItsMaterialOnlyForTheTrianglesItKeeps)
{
    const struct
    {
        const char* pszCase;
        std::vector<SFace> aFaces;
        bool bLoads;
    } aCases[] = {
        {"only a degenerate face", {{0, 0, 1}}, true},
        {"no faces", {}, true},
        {"a kept face", {{0, 1, 2}}, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        const Bytes file = MeshFile(TRIANGLE, c.aFaces, Material("Paint", false), "Box", "Other");
        testing::internal::CaptureStdout();
        if (c.bLoads)
        {
            S3DSMeshData mesh;
            EXPECT_NO_THROW(mesh = Load3DSMesh(file));
            EXPECT_EQ(mesh.GetFaceCount(), 0);
            EXPECT_EQ(mesh.GetVertexCount(), 3);
        }
        else
        {
            EXPECT_THROW(Load3DSMesh(file), C3DSFormatError);
        }
        const std::string strOut = testing::internal::GetCapturedStdout();
        EXPECT_EQ(strOut.find("Total number of vertices in model: 3\n") == 0, c.bLoads) << strOut;
    }
}
