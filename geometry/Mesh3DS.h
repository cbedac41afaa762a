#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// Meshes in the chunk format of 3DS files: named triangle objects and their materials become one
// interleaved vertex array (u, v, nx, ny, nz, x, y, z per vertex, the GL_T2F_N3F_V3F layout) and
// a list of materials, each with its colours and triangles. Lights, cameras, keyframes, smoothing
// groups and the rest of the format are skipped. Every length, count, name and index read is
// checked against the bytes of its chunk; anything that does not fit throws C3DSFormatError and
// leaves no mesh.

class C3DSFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads little-endian numbers and zero-terminated names from a byte block, never past its end.
class C3DSByteCursor
{
public:
    explicit C3DSByteCursor(std::span<const std::uint8_t> aBytes) : m_aBytes(aBytes) {}

    std::size_t GetPosition() const { return m_nPos; }
    std::size_t GetSize() const { return m_aBytes.size(); }
    // Moves to an offset inside the block (its end included).
    void Seek(std::size_t nPos);

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    float ReadFloat();
    // A name up to its zero byte, which must lie before nEnd; only the first nKeep bytes are kept.
    std::string ReadName(std::size_t nEnd, std::size_t nKeep);

private:
    void Require(std::size_t nBytes) const;

    std::span<const std::uint8_t> m_aBytes;
    std::size_t m_nPos = 0;
};

// One object of the file: its points, faces, texture coordinates and face-material groups.
struct S3DSObject
{
    struct SFace
    {
        std::uint16_t a = 0, b = 0, c = 0, nFlags = 0;
    };
    struct SGroup
    {
        std::string m_strMaterial;
        std::vector<std::uint16_t> m_aFaces;
    };
    std::string m_strName;
    std::vector<float> m_aPoints; // x, y, z per point
    std::vector<SFace> m_aFaces;
    std::vector<float> m_aTexCoords; // u, v per point
    float m_aMatrix[12] = {};        // read, not applied
    bool m_bHasMatrix = false;
    std::vector<SGroup> m_aGroups;
};

struct S3DSMaterialSource
{
    std::string m_strName;
    float m_aAmbient[3] = {};
    float m_aDiffuse[3] = {};
    float m_aSpecular[3] = {};
    bool m_bTwoSided = false;
    std::string m_strTextureName;
};

// The file's content as read, before the mesh data is made from it.
struct S3DSModel
{
    std::vector<S3DSObject> m_aObjects;
    std::vector<S3DSMaterialSource> m_aMaterials;
    bool m_bMissingMaterial = false; // an object without a face-material group
    bool m_bDoubleSided = false;     // a two-sided material doubled its triangles
};

// Longest kept names: object, material and map names; face-group material names.
inline constexpr std::size_t MAX_3DS_NAME = 15;
inline constexpr std::size_t MAX_3DS_GROUP_NAME = 49;

// Throws C3DSFormatError when the bytes are not a 3DS file or a chunk does not fit.
S3DSModel Read3DSModel(std::span<const std::uint8_t> aBytes);

struct S3DSFace
{
    int a = 0, b = 0, c = 0;
    float aNormal[3] = {};
};

struct S3DSMaterial
{
    std::string m_strName;
    float m_aAmbient[4] = {};
    float m_aDiffuse[4] = {};
    float m_aSpecular[4] = {};
    int m_nTwoSided = 0;
    std::vector<S3DSFace> m_aFaces;
    std::vector<std::uint32_t> m_aIndices; // a, b, c of every face, for glDrawElements
    std::string m_strTextureName;
};

enum : int
{
    MESH_VERTEX_FLOATS = 8, // u, v, nx, ny, nz, x, y, z
};

// What a mesh element draws.
struct S3DSMeshData
{
    std::vector<float> m_aVertices; // MESH_VERTEX_FLOATS per vertex
    std::vector<S3DSMaterial> m_aMaterials;
    float m_aCentre[3] = {};         // mean of the points as read; subtracted from every vertex
    int m_nEdgePreservation = 1;     // 1: the normal pass splits vertices at sharp edges
    float m_fSmoothingThreshold = 0; // cosine limit between a vertex's faces

    int GetVertexCount() const { return static_cast<int>(m_aVertices.size() / MESH_VERTEX_FLOATS); }
    bool IsEmpty() const { return m_aVertices.empty() && m_aMaterials.empty(); }
    int GetFaceCount() const;
};

// Fills fresh mesh data from a model read: vertices, triangles by material, normals and index
// arrays. A face group that names no material of the file throws C3DSFormatError.
S3DSMeshData Build3DSMeshData(const S3DSModel& model);

// Gives every vertex the weighted normal of its faces; faces meeting at more than the threshold
// from a vertex's first face get a vertex of their own. Then centres the mesh on its points.
void GenerateMeshNormals(S3DSMeshData& mesh);

// The largest mesh file the readers take: a detailed machine's mesh is a few MiB.
inline constexpr std::uint64_t MAX_3DS_FILE_BYTES = std::uint64_t{64} << 20;

// Reads and builds in one go.
S3DSMeshData Load3DSMesh(std::span<const std::uint8_t> aBytes);
