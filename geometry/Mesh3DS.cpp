/*
 * Turns the bytes of a 3DS file into a mesh ready to draw, in two stages. Read3DSModel walks the
 * nested chunks through a bounds-checked cursor and collects materials and objects as the file
 * gives them. Build3DSMeshData then joins all objects into one vertex array, sorts the triangles
 * by material, has GenerateMeshNormals compute normals and centre the points, and lastly copies
 * the face corners to index lists. That order matters, because the normal pass may add vertices
 * and redirect corners to them. Malformed input ends the load with a C3DSFormatError.
 */
#include "geometry/Mesh3DS.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <utility>

namespace
{
enum : std::uint16_t
{
    CHUNK_MAIN = 0x4D4D,
    CHUNK_EDITOR = 0x3D3D,
    CHUNK_NAMED_OBJECT = 0x4000,
    CHUNK_TRIANGLES = 0x4100,
    CHUNK_POINTS = 0x4110,
    CHUNK_FACES = 0x4120,
    CHUNK_FACE_MATERIAL = 0x4130,
    CHUNK_TEX_COORDS = 0x4140,
    CHUNK_MATRIX = 0x4160,
    CHUNK_MATERIAL = 0xAFFF,
    CHUNK_MATERIAL_NAME = 0xA000,
    CHUNK_AMBIENT = 0xA010,
    CHUNK_DIFFUSE = 0xA020,
    CHUNK_SPECULAR = 0xA030,
    CHUNK_TWO_SIDED = 0xA081,
    CHUNK_TEXTURE_MAP = 0xA200,
    CHUNK_MAP_NAME = 0xA300,
    CHUNK_COLOR_FLOAT = 0x0010,
    CHUNK_COLOR_BYTE = 0x0011,
};

// Two bytes of id and four of length; the length counts these six bytes too.
constexpr std::size_t CHUNK_HEADER = 6;
// 1/255 as a double: a colour byte is scaled in double and rounded once, when stored as a float.
constexpr double BYTE_TO_COLOR = 0.00392156862745098;

// nEnd is an absolute position in the data, one past the chunk's last byte.
struct SChunk
{
    std::uint16_t nId = 0;
    std::size_t nEnd = 0;
};

// Reads a header and leaves the position on the first byte after it. A header at 100 with length
// 20 gives nEnd 120 and data from 106. The limits are compared by subtraction, so a huge length
// cannot wrap a sum round to a small one.
SChunk ReadChunk(C3DSByteCursor& cur, std::size_t nParentEnd)
{
    const std::size_t nStart = cur.GetPosition();
    SChunk chunk;
    chunk.nId = cur.ReadU16();
    const std::uint32_t nLength = cur.ReadU32();
    // This also guarantees progress: with a length of 0, skipping the chunk would seek back to its
    // own header and Walk would never end.
    if (nLength < CHUNK_HEADER)
        throw C3DSFormatError("a chunk is shorter than its header");
    // A chunk past the end of the data: the file ends inside it, and reading it would fail.
    if (nLength > cur.GetSize() - nStart)
        throw C3DSFormatError("Error reading file");
    if (nLength > nParentEnd - nStart)
        throw C3DSFormatError("a chunk reaches past its end");
    chunk.nEnd = nStart + nLength;
    return chunk;
}

// Walks the sub-chunks up to nEnd. fnHandle answers true when it read its chunk's data in place
// (the position then stays after that data, so the chunks inside follow as siblings); any other
// chunk is skipped whole.
template <class Handler> void Walk(C3DSByteCursor& cur, std::size_t nEnd, Handler&& fnHandle)
{
    // A tail of one to five bytes before nEnd is not ignored. It is read as a header and fails,
    // since no chunk of six bytes or more fits there.
    while (cur.GetPosition() < nEnd)
    {
        const SChunk chunk = ReadChunk(cur, nEnd);
        if (!fnHandle(chunk))
            cur.Seek(chunk.nEnd);
        else if (cur.GetPosition() > chunk.nEnd)
            throw C3DSFormatError("a chunk's data reaches past its end");
    }
}

// A count followed by nCount records of nRecordBytes, all inside the chunk. Counts are unsigned:
// an object of 32768 points or more is a mesh to show, not a failed allocation.
std::uint16_t ReadCount(C3DSByteCursor& cur, const SChunk& chunk, std::size_t nRecordBytes)
{
    const std::uint16_t nCount = cur.ReadU16();
    if (nCount * nRecordBytes > cur.GetSize() - cur.GetPosition())
        throw C3DSFormatError("Error reading file"); // the data ends inside the records
    // The position is tested first because the unsigned subtraction would wrap if the count itself
    // lay past the end. Three records of 12 bytes need 36 bytes, so a chunk with 30 left is
    // refused. The check comes before the callers resize their arrays.
    if (cur.GetPosition() > chunk.nEnd || nCount * nRecordBytes > chunk.nEnd - cur.GetPosition())
        throw C3DSFormatError("a count exceeds its chunk");
    return nCount;
}

void ReadFloats(C3DSByteCursor& cur, std::vector<float>& aOut, std::size_t nCount)
{
    // The callers take nCount from ReadCount, so the data is known to be there and the size is
    // bounded by a 16-bit count.
    aOut.resize(nCount);
    for (float& f : aOut)
        f = cur.ReadFloat();
}

void ReadColor(C3DSByteCursor& cur, const SChunk& chunk, float aColor[3])
{
    // Float and byte colours are both accepted, and if several are present the last one wins. With
    // neither, aColor keeps what it held. A byte of 128 becomes about 0.502.
    Walk(cur, chunk.nEnd,
         [&](const SChunk& sub)
         {
             if (sub.nId == CHUNK_COLOR_FLOAT)
                 for (int i = 0; i < 3; ++i)
                     aColor[i] = cur.ReadFloat();
             else if (sub.nId == CHUNK_COLOR_BYTE)
                 for (int i = 0; i < 3; ++i)
                     aColor[i] = static_cast<float>(cur.ReadU8() * BYTE_TO_COLOR);
             return false;
         });
}

void ReadTriangles(C3DSByteCursor& cur, const SChunk& chunk, S3DSObject& object)
{
    // Handlers that return true leave the position behind their records. This is how material
    // groups nested in the face chunk are reached: after the last face, Walk meets them as the
    // next chunks.
    Walk(cur, chunk.nEnd,
         [&](const SChunk& sub)
         {
             switch (sub.nId)
             {
             case CHUNK_POINTS:
                 // Twelve bytes are one point of three floats, so 100 points give 300 floats. A
                 // second point chunk replaces the first.
                 ReadFloats(cur, object.m_aPoints, 3 * std::size_t{ReadCount(cur, sub, 12)});
                 return true;
             case CHUNK_FACES:
             {
                 // Eight bytes are three corner numbers and the flags. The corners are not checked
                 // here, because the points may follow later in the file; Build3DSMeshData checks
                 // them.
                 object.m_aFaces.resize(ReadCount(cur, sub, 8));
                 for (S3DSObject::SFace& face : object.m_aFaces)
                 {
                     face.a = cur.ReadU16();
                     face.b = cur.ReadU16();
                     face.c = cur.ReadU16();
                     face.nFlags = cur.ReadU16();
                 }
                 return true;
             }
             case CHUNK_FACE_MATERIAL:
             {
                 // Each such chunk adds a group, even if the material was named before. Its face
                 // numbers are checked in Build3DSMeshData as well.
                 S3DSObject::SGroup& group = object.m_aGroups.emplace_back();
                 group.m_strMaterial = cur.ReadName(sub.nEnd, MAX_3DS_GROUP_NAME);
                 group.m_aFaces.resize(ReadCount(cur, sub, 2));
                 for (std::uint16_t& nFace : group.m_aFaces)
                     nFace = cur.ReadU16();
                 return true;
             }
             case CHUNK_TEX_COORDS:
                 ReadFloats(cur, object.m_aTexCoords, 2 * std::size_t{ReadCount(cur, sub, 8)});
                 return true;
             case CHUNK_MATRIX:
                 for (float& f : object.m_aMatrix)
                     f = cur.ReadFloat();
                 object.m_bHasMatrix = true;
                 return true;
             default:
                 return false;
             }
         });
}

void ReadMaterial(C3DSByteCursor& cur, const SChunk& chunk, S3DSModel& model)
{
    // The reference stays valid through the walk because nothing below appends another material.
    S3DSMaterialSource& material = model.m_aMaterials.emplace_back();
    Walk(cur, chunk.nEnd,
         [&](const SChunk& sub)
         {
             switch (sub.nId)
             {
             case CHUNK_MATERIAL_NAME:
                 material.m_strName = cur.ReadName(sub.nEnd, MAX_3DS_NAME);
                 return true;
             case CHUNK_AMBIENT:
                 // ReadColor walks the sub-chunks itself, so the answer is false and Walk moves on
                 // to the end of the colour chunk.
                 ReadColor(cur, sub, material.m_aAmbient);
                 return false;
             case CHUNK_DIFFUSE:
                 ReadColor(cur, sub, material.m_aDiffuse);
                 return false;
             case CHUNK_SPECULAR:
                 ReadColor(cur, sub, material.m_aSpecular);
                 return false;
             case CHUNK_TWO_SIDED:
                 // The chunk's presence is the whole message. The material's flag makes
                 // AddTriangle store reversed faces, and the model's flag records that at least
                 // one material asks for it.
                 material.m_bTwoSided = true;
                 model.m_bDoubleSided = true;
                 return true;
             case CHUNK_TEXTURE_MAP:
                 Walk(cur, sub.nEnd,
                      [&](const SChunk& map)
                      {
                          if (map.nId == CHUNK_MAP_NAME)
                              material.m_strTextureName = cur.ReadName(map.nEnd, MAX_3DS_NAME);
                          return false;
                      });
                 return false;
             default:
                 return false;
             }
         });
}

void ReadNamedObject(C3DSByteCursor& cur, const SChunk& chunk, S3DSModel& model)
{
    // The name stands before the sub-chunks, so it must be read first to put the position on their
    // first header. Without a triangle chunk the object adds nothing to the model.
    const std::string strName = cur.ReadName(chunk.nEnd, MAX_3DS_NAME);
    Walk(cur, chunk.nEnd,
         [&](const SChunk& sub)
         {
             if (sub.nId == CHUNK_TRIANGLES)
             {
                 S3DSObject& object = model.m_aObjects.emplace_back();
                 object.m_strName = strName;
                 ReadTriangles(cur, sub, object);
                 // Triangles are built from groups only, so an object without a group contributes
                 // points but no faces.
                 if (object.m_aGroups.empty())
                     model.m_bMissingMaterial = true;
             }
             return false;
         });
}

// Multiplies the edges p0 to p1 and p1 to p2. The result's length is twice the triangle's area,
// and it points to the side from which the corners run counter-clockwise: (0,0,0), (1,0,0),
// (0,1,0) gives (0,0,1).
void Cross(const float* p0, const float* p1, const float* p2, float aOut[3])
{
    const float u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float v[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    aOut[0] = u[1] * v[2] - u[2] * v[1];
    aOut[1] = u[2] * v[0] - u[0] * v[2];
    aOut[2] = u[0] * v[1] - u[1] * v[0];
}

float Distance(const float* p, const float* q)
{
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

const float* Position(const S3DSMeshData& mesh, int nVertex)
{
    // A vertex holds two texture coordinates, three normal components and then the position, hence
    // the 5. The pointer is good only until m_aVertices grows.
    return &mesh.m_aVertices[static_cast<std::size_t>(nVertex) * MESH_VERTEX_FLOATS + 5];
}

S3DSMaterial& FindMaterial(S3DSMeshData& mesh, const std::string& strName);

// Appends the triangle to the named material unless it has no area or normal; a two-sided
// material gets the reversed triangle too. The material is looked up only for a triangle that
// is kept, so a group whose faces all drop names no material at all.
void AddTriangle(S3DSMeshData& mesh, const std::string& strMaterial, int a, int b, int c)
{
    float n[3];
    Cross(Position(mesh, a), Position(mesh, b), Position(mesh, c), n);
    const float fLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // No area, or points so far out that the normal is not a number.
    if (!(fLength > 0.0f) || !std::isfinite(fLength))
        return;
    S3DSMaterial& material = FindMaterial(mesh, strMaterial);
    S3DSFace face{a, b, c, {n[0] / fLength, n[1] / fLength, n[2] / fLength}};
    material.m_aFaces.push_back(face);
    // Swapping b and c reverses the winding, and the normal is negated to match. Both faces share
    // their vertices until the normal pass splits them.
    if (material.m_nTwoSided)
        material.m_aFaces.push_back(
            S3DSFace{a, c, b, {-face.aNormal[0], -face.aNormal[1], -face.aNormal[2]}});
}

// A group naming no material fails this load only; the rest of the program runs on.
S3DSMaterial& FindMaterial(S3DSMeshData& mesh, const std::string& strName)
{
    // Names must match exactly, including case; of two materials with the same name the first gets
    // all the faces.
    for (S3DSMaterial& material : mesh.m_aMaterials)
        if (material.m_strName == strName)
            return material;
    throw C3DSFormatError("Parse Error: Can't find material " + strName);
}
} // namespace

void C3DSByteCursor::Require(std::size_t nBytes) const
{
    // The position never passes the size, since Seek checks it and each read calls this first. The
    // subtraction therefore cannot wrap, as adding a large nBytes to the position could.
    if (nBytes > m_aBytes.size() - m_nPos)
        throw C3DSFormatError("Error reading file");
}

void C3DSByteCursor::Seek(std::size_t nPos)
{
    // A position equal to the size is allowed: it is where skipping the last chunk ends.
    if (nPos > m_aBytes.size())
        throw C3DSFormatError("Error moving filepointer");
    m_nPos = nPos;
}

std::uint8_t C3DSByteCursor::ReadU8()
{
    Require(1);
    return m_aBytes[m_nPos++];
}

std::uint16_t C3DSByteCursor::ReadU16()
{
    Require(2);
    // Low byte first, whatever the machine's own order: 0x34 0x12 gives 0x1234.
    const std::uint16_t n =
        static_cast<std::uint16_t>(m_aBytes[m_nPos] | m_aBytes[m_nPos + 1] << 8);
    m_nPos += 2;
    return n;
}

std::uint32_t C3DSByteCursor::ReadU32()
{
    // The low word is read in a statement of its own, because the operands of | may be evaluated
    // in either order and the two reads would then swap.
    const std::uint32_t nLow = ReadU16();
    return nLow | static_cast<std::uint32_t>(ReadU16()) << 16;
}

float C3DSByteCursor::ReadFloat()
{
    return std::bit_cast<float>(ReadU32());
}

// A long name is cut to nKeep and its rest skipped: left in the stream it would be read as data.
std::string C3DSByteCursor::ReadName(std::size_t nEnd, std::size_t nKeep)
{
    std::string strName;
    for (;;)
    {
        // Tested before each byte, so a name without its zero cannot run into the next chunk. A
        // zero as the chunk's last byte is still accepted.
        if (m_nPos >= nEnd)
            throw C3DSFormatError("a name has no end inside its chunk");
        const std::uint8_t c = ReadU8();
        if (c == 0)
            return strName;
        if (strName.size() < nKeep)
            strName.push_back(static_cast<char>(c));
    }
}

// A triangle of a two-sided material counts twice, as its reverse is a stored face.
int S3DSMeshData::GetFaceCount() const
{
    int nCount = 0;
    for (const S3DSMaterial& material : m_aMaterials)
        nCount += static_cast<int>(material.m_aFaces.size());
    return nCount;
}

S3DSModel Read3DSModel(std::span<const std::uint8_t> aBytes)
{
    C3DSByteCursor cur(aBytes);
    S3DSModel model;
    // The whole header is read before its id is judged: a file too short for one fails its read.
    // Any other id is not 3DS data, whatever length the header gives.
    const std::uint16_t nId = cur.ReadU16();
    cur.ReadU32();
    if (nId != CHUNK_MAIN)
        throw C3DSFormatError("Not 3ds data");
    // Goes back so that ReadChunk can read the same header again and check its length. Bytes
    // behind the main chunk are ignored.
    cur.Seek(0);
    const SChunk main = ReadChunk(cur, aBytes.size());
    Walk(cur, main.nEnd,
         [&](const SChunk& chunk)
         {
             // Materials and objects may come in either order, because groups hold only material
             // names until the mesh is built.
             if (chunk.nId == CHUNK_EDITOR)
                 Walk(cur, chunk.nEnd,
                      [&](const SChunk& sub)
                      {
                          if (sub.nId == CHUNK_NAMED_OBJECT)
                              ReadNamedObject(cur, sub, model);
                          else if (sub.nId == CHUNK_MATERIAL)
                              ReadMaterial(cur, sub, model);
                          return false;
                      });
             return false;
         });
    return model;
}

// Materials are created before any triangle, since AddTriangle looks them up by name and creates
// none. Exceptions leave the caller without a mesh, never with half of one.
S3DSMeshData Build3DSMeshData(const S3DSModel& model)
{
    S3DSMeshData mesh;
    for (const S3DSMaterialSource& source : model.m_aMaterials)
    {
        S3DSMaterial& material = mesh.m_aMaterials.emplace_back();
        material.m_strName = source.m_strName;
        material.m_strTextureName = source.m_strTextureName;
        std::copy_n(source.m_aAmbient, 3, material.m_aAmbient);
        std::copy_n(source.m_aDiffuse, 3, material.m_aDiffuse);
        std::copy_n(source.m_aSpecular, 3, material.m_aSpecular);
        // The file gives three components per colour; the fourth is set to 1.
        material.m_aAmbient[3] = material.m_aDiffuse[3] = material.m_aSpecular[3] = 1.0f;
        material.m_nTwoSided = source.m_bTwoSided ? 1 : 0;
    }
    for (const S3DSObject& object : model.m_aObjects)
    {
        // Point numbers start again at 0 in each object. If the objects before this one brought
        // 100 points, its point 5 is vertex 105.
        const int nBase = mesh.GetVertexCount();
        const std::size_t nPoints = object.m_aPoints.size() / 3;
        const std::size_t nTexCoords = object.m_aTexCoords.size() / 2;
        for (std::size_t i = 0; i < nPoints; ++i)
        {
            const float* p = &object.m_aPoints[3 * i];
            // There may be fewer texture coordinates than points; the points left over get (0, 0).
            // The three zeros after them are the normal, filled in later.
            const bool bTex = i < nTexCoords;
            const float aVertex[MESH_VERTEX_FLOATS] = {bTex ? object.m_aTexCoords[2 * i] : 0.0f,
                                                       bTex ? object.m_aTexCoords[2 * i + 1] : 0.0f,
                                                       0.0f,
                                                       0.0f,
                                                       0.0f,
                                                       p[0],
                                                       p[1],
                                                       p[2]};
            mesh.m_aVertices.insert(mesh.m_aVertices.end(), aVertex, aVertex + MESH_VERTEX_FLOATS);
            // Only a sum so far; GenerateMeshNormals divides it by the number of points.
            for (int k = 0; k < 3; ++k)
                mesh.m_aCentre[k] += p[k];
        }
        for (const S3DSObject::SGroup& group : object.m_aGroups)
        {
            for (const std::uint16_t nFace : group.m_aFaces)
            {
                // Both numbers come straight from the file and are used as indexes, so each is
                // checked against its own object before use.
                if (nFace >= object.m_aFaces.size())
                    throw C3DSFormatError("a face group names a face that does not exist");
                const S3DSObject::SFace& face = object.m_aFaces[nFace];
                if (std::max({face.a, face.b, face.c}) >= nPoints)
                    throw C3DSFormatError("a face names a point that does not exist");
                AddTriangle(mesh, group.m_strMaterial, nBase + face.a, nBase + face.b,
                            nBase + face.c);
            }
        }
    }
    // The account of the build goes to the standard output, which the program never shows: a
    // developer running it from a terminal sees what the normal pass did.
    const int nReadVertices = mesh.GetVertexCount();
    std::printf("Total number of vertices in model: %d\n", nReadVertices);
    std::fputs("\nGenerating normals...\n", stdout);
    GenerateMeshNormals(mesh);
    if (mesh.m_nEdgePreservation)
        std::printf("Generated %d new vertex/normals for edge preservation.\n",
                    mesh.GetVertexCount() - nReadVertices);
    for (S3DSMaterial& material : mesh.m_aMaterials)
        for (const S3DSFace& face : material.m_aFaces)
            material.m_aIndices.insert(material.m_aIndices.end(),
                                       {static_cast<std::uint32_t>(face.a),
                                        static_cast<std::uint32_t>(face.b),
                                        static_cast<std::uint32_t>(face.c)});
    std::printf("\nTotal number of vertices: %d\n", mesh.GetVertexCount());
    std::printf("Total number of polygons: %d\n", mesh.GetFaceCount());
    return mesh;
}

// Gives each vertex the weighted mean of its faces' normals. With edge preservation on, faces that
// turn too far from the vertex's reference face move to a copy of the vertex, which is handled
// later in the same loop and may split again. On entry m_aCentre must hold the sum of the points,
// and it leaves as their mean, so the pass is meant to run once per mesh.
void GenerateMeshNormals(S3DSMeshData& mesh)
{
    // Per vertex, its faces as (material, face); the list's head is its back.
    using FaceRef = std::pair<std::size_t, std::size_t>;
    std::vector<std::vector<FaceRef>> aLists(static_cast<std::size_t>(mesh.GetVertexCount()));
    for (std::size_t m = 0; m < mesh.m_aMaterials.size(); ++m)
        for (std::size_t f = 0; f < mesh.m_aMaterials[m].m_aFaces.size(); ++f)
        {
            const S3DSFace& face = mesh.m_aMaterials[m].m_aFaces[f];
            for (const int nCorner : {face.a, face.b, face.c})
                aLists[static_cast<std::size_t>(nCorner)].push_back({m, f});
        }
    // Taken before any split, so that copied vertices do not pull the mean towards the edges.
    const int nReadVertices = mesh.GetVertexCount();
    // The size is read anew each round because splits append lists. A list and its vertex are
    // added together, so both keep the same index. The loop ends because the first face always
    // stays, which makes each split list shorter than its source.
    for (std::size_t i = 0; i < aLists.size(); ++i)
    {
        const int nVertex = static_cast<int>(i);
        // Moved out, not referenced: adding a list below may relocate aLists while these faces are
        // still being visited.
        const std::vector<FaceRef> aFaces = std::move(aLists[i]);
        double aNormal[3] = {0.0, 0.0, 0.0};
        double dWeightSum = 0.0;
        int nSplit = -1;
        // Null only when there are no faces, and then the loop below does not run. It stays valid
        // during splits, since they add vertices and never faces.
        const float* pRef =
            aFaces.empty()
                ? nullptr
                : mesh.m_aMaterials[aFaces.back().first].m_aFaces[aFaces.back().second].aNormal;
        // Runs from the back, so the face added last is the reference. At a cube corner with a
        // threshold of 0.5, the other two sides have a dot of 0 and move to a copy. There one of
        // them becomes the reference and the other splits off again, giving three vertices with
        // one flat normal each.
        for (auto it = aFaces.rbegin(); it != aFaces.rend(); ++it)
        {
            S3DSFace& face = mesh.m_aMaterials[it->first].m_aFaces[it->second];
            const double dDot =
                pRef[0] * face.aNormal[0] + pRef[1] * face.aNormal[1] + pRef[2] * face.aNormal[2];
            // The first face is the reference: its dot with itself is 1, so it stays.
            if (it == aFaces.rbegin() || !mesh.m_nEdgePreservation ||
                dDot > mesh.m_fSmoothingThreshold)
            {
                // The two corners beside this vertex, in the face's order.
                const int nOthers[2] = {face.a == nVertex ? face.b : face.a,
                                        face.c == nVertex ? face.b : face.c};
                const float* p = Position(mesh, nVertex);
                const double f1 = Distance(p, Position(mesh, nOthers[0]));
                const double f2 = Distance(p, Position(mesh, nOthers[1]));
                const double c = Distance(Position(mesh, nOthers[0]), Position(mesh, nOthers[1]));
                // The sign makes w the supplement of the corner's angle. Sides 3 and 4 with 5
                // opposite give 0 and a weight of pi/2; an equilateral corner gives -0.5 and 2
                // pi/3. Faces from AddTriangle have an area, so neither side is zero. The clamp
                // keeps rounding from taking the cosine outside the range of acos, which would
                // yield NaN.
                const double dCos = (c * c - f1 * f1 - f2 * f2) / (2.0 * f1 * f2);
                const double w = std::acos(std::clamp(dCos, -1.0, 1.0));
                for (int k = 0; k < 3; ++k)
                    aNormal[k] += w * face.aNormal[k];
                dWeightSum += w;
                continue;
            }
            // One copy takes all faces this vertex turns away. Its position and texture
            // coordinates are final, while the copied normal is replaced when its own turn comes.
            if (nSplit < 0)
            {
                nSplit = mesh.GetVertexCount();
                const std::size_t nFrom = i * MESH_VERTEX_FLOATS;
                for (int k = 0; k < MESH_VERTEX_FLOATS; ++k)
                    mesh.m_aVertices.push_back(
                        mesh.m_aVertices[nFrom + static_cast<std::size_t>(k)]);
                aLists.emplace_back();
            }
            // The last list belongs to nSplit, because a vertex adds at most one.
            aLists.back().push_back(*it);
            for (int* pCorner : {&face.a, &face.b, &face.c})
                if (*pCorner == nVertex)
                    *pCorner = nSplit;
        }
        // A vertex that no kept triangle uses gets no normal (0, 0, 0) instead of 0 / 0.
        double dLength = 0.0;
        for (double& d : aNormal)
        {
            d = dWeightSum > 0.0 ? d / dWeightSum : 0.0;
            dLength += d * d;
        }
        dLength = std::sqrt(dLength);
        float* pNormal = &mesh.m_aVertices[i * MESH_VERTEX_FLOATS + 2];
        // Normals that cancel each other leave a zero sum, which is stored as zero and not
        // divided.
        for (int k = 0; k < 3; ++k)
            pNormal[k] = dLength > 0.0 ? static_cast<float>(aNormal[k] / dLength) : 0.0f;
    }
    // Skipped for an empty mesh, where the mean would be 0 / 0. Copies are shifted along with the
    // original points: x values 0, 0 and 6 have the mean 2 and become -2, -2 and 4. Adding
    // m_aCentre gives the file's coordinates back.
    if (nReadVertices > 0)
    {
        for (float& f : mesh.m_aCentre)
            f /= static_cast<float>(nReadVertices);
        for (std::size_t v = 0; v < mesh.m_aVertices.size(); v += MESH_VERTEX_FLOATS)
            for (int k = 0; k < 3; ++k)
                mesh.m_aVertices[v + 5 + static_cast<std::size_t>(k)] -= mesh.m_aCentre[k];
    }
}

S3DSMeshData Load3DSMesh(std::span<const std::uint8_t> aBytes)
{
    return Build3DSMeshData(Read3DSModel(aBytes));
}
