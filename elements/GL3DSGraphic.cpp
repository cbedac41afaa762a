#include "elements/GL3DSGraphic.h"

#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

#include <GL/gl.h>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGL3DSGraphic, CGLElement, VERSIONABLE_SCHEMA | 2)

namespace
{
enum : int
{
    MESH_V2 = 2,           // vertices, materials, then the scale factors
    MESH_V3 = 3,           // the scale factors no longer follow the materials
    MESH_V4 = 4,           // the mesh size keeps its value
    MESH_V5_MESH_SIZE = 5, // + mesh size
    MESH_VERSION = MESH_V5_MESH_SIZE,
};

enum : unsigned
{
    IDS_3DS_OPEN = 12154,
    IDS_3DS_SEEK = 12155,
    IDS_3DS_SIZE = 12156,
    IDS_3DS_PARSE = 12157,
};

// The reader's account of a load goes to the standard output, which the program never shows: a
// developer running it from a terminal sees why a mesh looks as it does.
void Say(const char* psz)
{
    std::fputs(psz, stdout);
}

// Reads and builds the mesh (the build tells what its normal pass did); the model read is left in
// model. A read or parse error is told on the standard output too.
S3DSMeshData ReadAndBuild(std::span<const std::uint8_t> aBytes, S3DSModel& model)
{
    try
    {
        model = Read3DSModel(aBytes);
        return Build3DSMeshData(model);
    }
    catch (const C3DSFormatError& error)
    {
        std::printf("%s\n", error.what());
        throw;
    }
}

void SayWarnings(const S3DSModel& model)
{
    if (model.m_bMissingMaterial)
        Say("\nWARNING: Can't assign a material to some of the polygons\n"
            "         because VIEW3DS cannot read in the default material.\n"
            "         Some (or all) of the model may be invisible.\n"
            "         To fix this, name each material in 3D Studio.\n");
    if (model.m_bDoubleSided)
        Say("\nWARNING: This model contains double-sided polygons.\n"
            "         The number of triangles in this model has now\n"
            "         DOUBLED. If at all possible, re-do the model in\n"
            "         3D Studio without double-sided materials.\n"
            "         Also, use a normal threshold of at least 90.\n");
    if (model.m_bMissingMaterial || model.m_bDoubleSided)
        Say("\n");
}

constexpr float MESH_UNIT = 0.001f; // mesh units (mm) to metres

void FieldColor(CArchive& ar, float aColor[4])
{
    for (int i = 0; i < 4; ++i)
        ar.Field(aColor[i]);
}

void SerializeMaterial(CArchive& ar, S3DSMaterial& material, int nVertices)
{
    ar.Field(material.m_strName);
    FieldColor(ar, material.m_aAmbient);
    FieldColor(ar, material.m_aDiffuse);
    FieldColor(ar, material.m_aSpecular);
    ar.Field(material.m_nTwoSided);
    std::int32_t nFaces = static_cast<std::int32_t>(material.m_aFaces.size());
    ar.Field(nFaces);
    if (ar.IsLoading())
    {
        ar.CheckCount(static_cast<std::uint32_t>(nFaces), 24);
        material.m_aFaces.resize(static_cast<std::size_t>(nFaces));
    }
    for (S3DSFace& face : material.m_aFaces)
    {
        ar.Field(face.a);
        ar.Field(face.b);
        ar.Field(face.c);
        for (float& f : face.aNormal)
            ar.Field(f);
        if (ar.IsLoading() && (face.a < 0 || face.b < 0 || face.c < 0 || face.a >= nVertices ||
                               face.b >= nVertices || face.c >= nVertices))
            throw CArchiveException(CArchiveException::badIndex,
                                    "A mesh face names a vertex that does not exist.");
    }
    // Kept when read, not dropped: a model saved again still holds the map name its mesh had.
    ar.Field(material.m_strTextureName);
    if (ar.IsLoading())
    {
        material.m_aIndices.clear();
        for (const S3DSFace& face : material.m_aFaces)
            material.m_aIndices.insert(material.m_aIndices.end(),
                                       {static_cast<std::uint32_t>(face.a),
                                        static_cast<std::uint32_t>(face.b),
                                        static_cast<std::uint32_t>(face.c)});
    }
}
} // namespace

CGL3DSGraphic::CGL3DSGraphic()
{
    CGL3DSGraphic::InitializeElement();
}

CGL3DSGraphic::CGL3DSGraphic(float x, float y, float z, const std::string& strName, int nId,
                             CElementDocServices* pDocument)
{
    CGL3DSGraphic::InitializeElement();
    SetPosition(x, y, z);
    m_strName = strName;
    m_nId = nId;
    m_pDocument = pDocument;
}

void CGL3DSGraphic::InitializeElement()
{
    CGLElement::InitializeElement();
    m_mesh = S3DSMeshData();
    for (float& f : m_aMeshSize)
        f = 1.0f;
    m_fXScale = m_fYScale = m_fZScale = MESH_UNIT;
}

void CGL3DSGraphic::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    RemovePowerProperty(list);
    RemoveSizeProperties(list);
}

int CGL3DSGraphic::LoadFromFile(const std::string& strPath)
{
    m_mesh = S3DSMeshData();
    const auto Fail = [&](unsigned nMessage, std::FILE* pFile)
    {
        if (pFile != nullptr)
            std::fclose(pFile);
        ShowMessageBox(LoadResourceString(nMessage) + ":" + strPath);
        return 1;
    };
    // Opened as any regular file; the mesh's own limit is the size step's.
    std::FILE* pFile = qpath::OpenRegularFile(strPath, qpath::kMaxWholeFileBytes);
    if (pFile == nullptr)
        return Fail(IDS_3DS_OPEN, nullptr);
    if (std::fseek(pFile, 0, SEEK_END) != 0)
        return Fail(IDS_3DS_SEEK, pFile);
    const long nSize = std::ftell(pFile);
    // A file beyond any mesh's size is refused as one whose size cannot be taken.
    if (nSize < 0 || static_cast<std::uint64_t>(nSize) > MAX_3DS_FILE_BYTES)
    {
        std::printf("Error sizing %s\n", strPath.c_str());
        return Fail(IDS_3DS_SIZE, pFile);
    }
    std::vector<std::uint8_t> aBytes(static_cast<std::size_t>(nSize));
    std::rewind(pFile);
    if (std::fread(aBytes.data(), 1, aBytes.size(), pFile) != aBytes.size())
    {
        Say("Error reading file\n");
        return Fail(IDS_3DS_PARSE, pFile);
    }
    std::fclose(pFile);
    try
    {
        S3DSModel model;
        m_mesh = ReadAndBuild(aBytes, model);
        SayWarnings(model);
        return 0;
    }
    catch (const C3DSFormatError&)
    {
        return Fail(IDS_3DS_PARSE, nullptr);
    }
}

int CGL3DSGraphic::LoadFromBytes(std::span<const std::uint8_t> aBytes)
{
    m_mesh = S3DSMeshData();
    try
    {
        S3DSModel model;
        m_mesh = ReadAndBuild(aBytes, model);
        return 0;
    }
    catch (const C3DSFormatError&)
    {
        return 1;
    }
}

int CGL3DSGraphic::LoadFromResource(unsigned nId, std::string_view strType)
{
    const std::span<const std::uint8_t> aBytes = FindResource(nId, strType);
    if (aBytes.empty())
    {
        m_mesh = S3DSMeshData();
        return 1;
    }
    return LoadFromBytes(aBytes);
}

namespace
{
PFN_ELEMENT_DXF_LOADER g_pfnDXFLoader = nullptr;
PFN_ELEMENT_DXF_DROPPER g_pfnDXFDropper = nullptr;
} // namespace

void SetElementDXFLoader(PFN_ELEMENT_DXF_LOADER pfnLoader)
{
    g_pfnDXFLoader = pfnLoader;
}

void SetElementDXFDropper(PFN_ELEMENT_DXF_DROPPER pfnDropper)
{
    g_pfnDXFDropper = pfnDropper;
}

int CGL3DSGraphic::ImportShapeFile(const std::string& strPath, CQoremuView* pView)
{
    // The extension is what follows the last dot of the file's name, also for a name that starts
    // with it (".3ds"), which the path library would take as a name without extension.
    const std::string strFile = std::filesystem::path(strPath).filename().string();
    const std::size_t nDot = strFile.rfind('.');
    std::string strExtension = nDot == std::string::npos ? std::string() : strFile.substr(nDot);
    for (char& c : strExtension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (strExtension == ".3ds")
        return LoadFromFile(strPath) == 0 ? 1 : 0;
    if (strExtension == ".dxf")
        return g_pfnDXFLoader != nullptr && g_pfnDXFLoader(pView, strPath, this) != 0 ? 1 : 0;
    ShowMessageBox("Invalid file name.", MB_OK);
    return 0;
}

void CGL3DSGraphic::SetMeshScale(float x, float y, float z)
{
    m_fXScale = x;
    m_fYScale = y;
    m_fZScale = z;
}

void CGL3DSGraphic::SetMaterialColor(int nFirst, int nEnd, float r, float g, float b)
{
    // Indexes outside the mesh's materials are skipped.
    const int nCount = static_cast<int>(m_mesh.m_aMaterials.size());
    for (int i = std::max(nFirst, 0); i < nEnd && i < nCount; ++i)
    {
        S3DSMaterial& material = m_mesh.m_aMaterials[static_cast<std::size_t>(i)];
        for (float* pColor : {material.m_aAmbient, material.m_aDiffuse})
        {
            pColor[0] = r;
            pColor[1] = g;
            pColor[2] = b;
        }
    }
}

int CGL3DSGraphic::InitializeDeviceLink()
{
    SetDisplayListDirty(DrawingDataHoldsData(m_pDXFData) ? 1 : 0);
    if (g_pfnDXFDropper != nullptr)
        g_pfnDXFDropper(this);
    m_fXScale = MESH_UNIT * m_aMeshSize[0];
    m_fYScale = MESH_UNIT * m_aMeshSize[1];
    m_fZScale = MESH_UNIT * m_aMeshSize[2];
    return 1;
}

void CGL3DSGraphic::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // Records before version 2 hold the same vertices and materials without anything after
    // them: they read as version 3 does. A newer word is refused: versions add fields, and a later
    // layout read as this one would misread everything after it in the model.
    const int nVer = ar.SerializeVersion(MESH_VERSION, "CGL3DSGraphic");
    std::int32_t nVertices = m_mesh.GetVertexCount();
    std::int32_t nMaterials = static_cast<std::int32_t>(m_mesh.m_aMaterials.size());
    ar.Field(nVertices);
    ar.Field(nMaterials);
    if (ar.IsLoading())
    {
        // Each vertex takes 8 floats; each material at least its colours and counts.
        ar.CheckCount(static_cast<std::uint32_t>(nVertices), 4 * MESH_VERTEX_FLOATS);
        m_mesh = S3DSMeshData();
        m_mesh.m_aVertices.resize(static_cast<std::size_t>(nVertices) * MESH_VERTEX_FLOATS);
        ar.CheckCount(static_cast<std::uint32_t>(nMaterials), 56);
        m_mesh.m_aMaterials.resize(static_cast<std::size_t>(nMaterials));
    }
    for (float& f : m_mesh.m_aVertices)
        ar.Field(f);
    for (S3DSMaterial& material : m_mesh.m_aMaterials)
        SerializeMaterial(ar, material, nVertices);
    ar.FieldIn(nVer, MESH_V2, MESH_V3, m_fXScale);
    ar.FieldIn(nVer, MESH_V2, MESH_V3, m_fYScale);
    ar.FieldIn(nVer, MESH_V2, MESH_V3, m_fZScale);
    if (ar.IsLoading() && nVer < MESH_V4)
    {
        m_aMeshSize[0] = 1000.0f * m_fXScale;
        m_aMeshSize[1] = 1000.0f * m_fYScale;
        m_aMeshSize[2] = 1000.0f * m_fZScale;
    }
    for (float& f : m_aMeshSize)
        ar.Field(nVer, MESH_V5_MESH_SIZE, f);
}

void CGL3DSGraphic::DrawWithPickName(CQoremuView* pView, int nPickName) const
{
    DrawMesh(pView, nPickName);
}

void CGL3DSGraphic::Draw(CQoremuView* pView) const
{
    DrawMesh(pView, m_nId);
}

void CGL3DSGraphic::DrawMesh(CQoremuView* pView, int nPickName) const
{
    // The drawing in use shows in place of the mesh.
    const bool bDrawing = DrawingDataHoldsData(m_pDXFData);
    if (!bDrawing)
        glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    ApplyElementPlacement(this);
    if (bDrawing)
        glScalef(m_aMeshSize[0], m_aMeshSize[1], m_aMeshSize[2]);
    else
        glScalef(m_fXScale, m_fYScale, m_fZScale);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    glLoadName(static_cast<GLuint>(nPickName));
    if (bDrawing)
    {
        if (bShape)
        {
            glPushMatrix();
            glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
            RenderDrawingData(pView, m_fScale, m_fScale, m_fScale);
            glPopMatrix();
        }
        glPopMatrix();
        return;
    }
    if (HasMesh())
    {
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_CULL_FACE);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_NORMALIZE);
        glInterleavedArrays(GL_T2F_N3F_V3F, 0, m_mesh.m_aVertices.data());
        CGLElement* pParent = m_pParentDevice;
        const bool bMarked =
            IsSelected() || (pParent && (pParent->GetHighlight() || pParent->IsSelected()));
        const bool bTranslucent = pParent && pParent->HasBit(ELEMENT_FLAG_TRANSLUCENT);
        // A translucent parent's alpha goes to the GL call only: the stored materials keep theirs,
        // since drawing only reads the model and a saved mesh must not depend on its last draw.
        const float fAlpha = bTranslucent ? pParent->GetAlphaValue() : 1.0f;
        for (const S3DSMaterial& material : m_mesh.m_aMaterials)
        {
            if (bMarked)
            {
                glEnable(GL_COLOR_MATERIAL);
                (pParent ? pParent : this)->ApplyColor();
            }
            else
            {
                const float* aColors[3] = {material.m_aAmbient, material.m_aDiffuse,
                                           material.m_aSpecular};
                const GLenum aNames[3] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
                for (int i = 0; i < 3; ++i)
                {
                    const float aColor[4] = {aColors[i][0], aColors[i][1], aColors[i][2],
                                             bTranslucent ? fAlpha : aColors[i][3]};
                    glMaterialfv(GL_FRONT_AND_BACK, aNames[i], aColor);
                }
            }
            // outlined: one loop through all the material's corners
            glDrawElements(DrawnSolid(1) ? GL_TRIANGLES : GL_LINE_LOOP,
                           static_cast<GLsizei>(material.m_aIndices.size()), GL_UNSIGNED_INT,
                           material.m_aIndices.data());
        }
        // The interleaved form switched on the texture coordinates, which no other drawing gives:
        // left on, a later array drawing would read them from these vertices, or after the mesh
        // is gone.
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glShadeModel(GL_FLAT);
        glDisable(GL_NORMALIZE);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_CULL_FACE);
    }
    glPopMatrix();
    glPopAttrib();
}
