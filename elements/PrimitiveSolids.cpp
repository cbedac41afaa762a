#include "elements/PrimitiveSolids.h"

#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "elements/ElementUnits.h"
#include "elements/TypeDefaults.h"
#include "geometry/Dib.h"
#include "geometry/GLSolids.h"
#include "geometry/TexturedSolids.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <GL/gl.h>
#include <algorithm>
#include <unistd.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCube, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLColumn, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLCone, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLPrism, CGLColumn, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLPyramid, CGLCone, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLSphere, CGLElement, VERSIONABLE_SCHEMA | 2)

void RegisterPrimitiveSolidClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLCube>();
    reg.Add<CGLColumn>();
    reg.Add<CGLCone>();
    reg.Add<CGLPrism>();
    reg.Add<CGLPyramid>();
    reg.Add<CGLSphere>();
}

namespace
{
enum : unsigned
{
    PRIMITIVE_SOLIDS_IDM_ELEMENT_MENUS = 436,
};

enum : int
{
    // the element base's record before it held the three scale factors
    ELEMENT_V18_AXIS_SCALES = 18,

    CUBE_V3_TEXTURE = 3, // + texture name, enable flag and bitmap
    CUBE_V4_FACE_MODE = 4,
    CUBE_VERSION = CUBE_V4_FACE_MODE,

    PRISM_V2_TEXTURE = 2, // + texture name, enable flag and bitmap
    PRISM_V3_OPEN = 3,    // + open segments; the inner radius counts from here on
    PRISM_VERSION = PRISM_V3_OPEN,

    PYRAMID_VERSION = 1,

    SPHERE_V3_PLACEMENT = 3, // the placement version follows the version
    SPHERE_VERSION = SPHERE_V3_PLACEMENT,
    SPHERE_PLACEMENT_RAISED_BELOW = 2,

    TEXTURED_PRISM_SIDES = 16,
    // A side count is stored as read, but a damaged file's count is drawn this far round at
    // most: billions of sides would stall every frame, and the editor gives 24 at most.
    MOST_DRAWN_SIDES = 4096,
    // 24 slices about the polar axis and 10 stacks from pole to pole
    SPHERE_SEGMENTS = 24,
    SPHERE_STACKS = 10,
};
// An object stored with the first schema holds no sphere data.
constexpr unsigned int SPHERE_SCHEMA_V1_NO_DATA = 1;

constexpr float SPHERE_OLD_RAISE = 0.3f;

// Value kinds of the dimension element and the limits of those a class bounds.
enum : int
{
    KIND_LENGTH = 1,
    KIND_WIDTH = 2,
    KIND_HEIGHT = 3,
    KIND_XSCALE = 4,
    KIND_ZSCALE = 6,
};

float KindLimit(int bUpper, float fLower, float fUpper)
{
    return bUpper ? fUpper : fLower;
}

// The prism's and the pyramid's: radius, height and the scale factors; the inner radius free.
float RoundSolidLimit(CGLElement* p, int nKind, int bUpper)
{
    if (nKind == KIND_LENGTH || (nKind >= KIND_HEIGHT && nKind <= KIND_ZSCALE))
        return KindLimit(bUpper, 0.1f, 10.0f);
    return p->CGLElement::GetDimensionOffset(nKind, bUpper);
}

void AddScaleGroup(CPropertyList& list)
{
    using E = CGLElement;
    CPropertyList& scale = AddPropertyGroup(list, "Scale", "Rotate")->GetChildren();
    AddFloatProperty(scale, "X", &E::GetXScale, &E::SetXScale);
    AddFloatProperty(scale, "Y", &E::GetYScale, &E::SetYScale);
    AddFloatProperty(scale, "Z", &E::GetZScale, &E::SetZScale);
}

// Standard lists of the round solids: the common list without size, second and third colour,
// speed, bar code, power and form; the dimension group first, the scale group after "Rotate".
void BuildRoundSolidProperties(CPropertyList& list, bool bHeight)
{
    using E = CGLElement;
    BuildStandardProperties(list);
    for (const char* pszName :
         {"Dimention", "Color2", "Color3", "Speed", "BarCode", "Power", "Form"})
        RemovePropertyByName(list, pszName);
    CPropertyList& size = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(size, "Radius", &E::GetLength, &E::SetLength);
    if (bHeight)
        AddLengthProperty(size, "Height", &E::GetHeight, &E::SetHeight);
    AddScaleGroup(list);
}

// Class lists of the round solids: the common set without size, colours 2 and 3, form and
// power; the radius and the uniform scale by name.
void AddRoundSolidClassProperties(CGLElement* pElement, CPropertyList& list, bool bHeight)
{
    using E = CGLElement;
    pElement->CGLElement::AddClassProperties(list);
    RemoveSizeProperties(list);
    if (bHeight)
        AddLengthProperty(list, "Height", &E::GetHeight, &E::SetHeight);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    RemovePowerProperty(list);
    AddFloatProperty(list, "Radius", &E::GetLength, &E::SetLength);
    AddFloatProperty(list, "Scale", &E::GetScale, &E::SetScale);
}

// The keys the prism and the pyramid share; Division through the class's clamping setter.
template <class T> void WriteRoundSolidProfile(T* p, const std::string& s, const std::string& f)
{
    WriteProfileFloat(s, f, "Length", p->GetLength());
    WriteProfileFloat(s, f, "Height", p->GetHeight());
    WriteProfileFloat(s, f, "XScale", p->GetXScale());
    WriteProfileFloat(s, f, "YScale", p->GetYScale());
    WriteProfileFloat(s, f, "ZScale", p->GetZScale());
    WriteProfileWhole(s, f, "Division", p->GetDivision());
    WriteProfileColor1(s, f, p);
}

template <class T> void ReadRoundSolidProfile(T* p, const std::string& s, const std::string& f)
{
    using E = CGLElement;
    E* pBase = p;
    SyncProfileFloat(s, f, "Length", pBase, &E::GetLength, &E::SetLength);
    SyncProfileFloat(s, f, "Height", pBase, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(s, f, "XScale", pBase, &E::GetXScale, &E::SetXScale);
    SyncProfileFloat(s, f, "YScale", pBase, &E::GetYScale, &E::SetYScale);
    SyncProfileFloat(s, f, "ZScale", pBase, &E::GetZScale, &E::SetZScale);
    SyncProfileInt(s, f, "Division", p, &T::GetDivision, &T::SetDivision);
    SyncProfileColor1(s, f, p);
}

// The defaults the four solids share before their own.
void SetSolidColors(CGLElement* p, float r, float g, float b)
{
    p->SetColor1(r, g, b);
    p->SetColor2(0.5f, 0.8f, 0.5f);
}
} // namespace

// ---- Texture ----

CSolidTexture::CSolidTexture() = default;

CSolidTexture::~CSolidTexture()
{
    Release();
}

void CSolidTexture::Attach(CDib* pDib)
{
    delete m_pDib;
    m_pDib = pDib;
    if (m_pDib != nullptr && m_pDib->IsEmpty())
    {
        delete m_pDib;
        m_pDib = nullptr;
    }
    if (m_pDib != nullptr && m_pDib->GetBitCount() == 8)
        BuildColorMaps();
}

void CSolidTexture::Release()
{
    delete m_pDib;
    m_pDib = nullptr;
    m_pRedMap.reset();
    m_pGreenMap.reset();
    m_pBlueMap.reset();
}

void CSolidTexture::Reload()
{
    delete m_pDib;
    m_pDib = nullptr;
    if (!m_strBmpFilePath.empty())
        Attach(new CDib(m_strBmpFilePath));
}

void CSolidTexture::LoadResource(int nResourceId)
{
    Release();
    Attach(new CDib(nResourceId));
    if (m_pDib != nullptr)
    {
        m_strBmpFilePath.clear();
        m_bEnable = 1;
    }
}

void CSolidTexture::BuildColorMaps()
{
    m_pRedMap = std::make_unique<float[]>(256);
    m_pGreenMap = std::make_unique<float[]>(256);
    m_pBlueMap = std::make_unique<float[]>(256);
    const std::uint8_t* pTable = m_pDib != nullptr ? m_pDib->GetColorTable() : nullptr;
    if (pTable == nullptr)
        return;
    // Only the entries the table holds are read; the maps stay 0 past them.
    const std::uint32_t nColors = std::min<std::uint32_t>(m_pDib->GetColorCount(), 256);
    constexpr float fUnit = 0.003921569f; // 1/255
    for (std::uint32_t i = 0; i < nColors; ++i)
    {
        // entries are blue, green, red, 0
        m_pBlueMap[i] = pTable[4 * i] * fUnit;
        m_pGreenMap[i] = pTable[4 * i + 1] * fUnit;
        m_pRedMap[i] = pTable[4 * i + 2] * fUnit;
    }
}

void CSolidTexture::Serialize(CArchive& ar)
{
    ar.Field(m_strTextureName);
    ar.Field(m_bEnable);
    if (ar.IsStoring())
        ar.WriteObject(m_pDib);
    else
        Attach(static_cast<CDib*>(ReadOwnedObject(ar, "CDib")));
}

// ---- Shared frame ----

void CGLPrimitiveSolid::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    // Read where it stands now while selected or once a refresh is pending; the position taken
    // stays until the next such read, whatever its holder does meanwhile. It is taken here,
    // through the frame chain, and not while drawing: drawing only reads the model, and a run
    // without a view still has the position.
    if (RecordsWorldPosition() && (IsSelected() || IsChanged()))
    {
        SetChanged(false);
        RecordWorldPosition();
    }
    *pX = m_RecordedWorldPosition[0];
    *pZ = m_RecordedWorldPosition[1];
    *pY = m_RecordedWorldPosition[2];
}

void CGLPrimitiveSolid::RecordWorldPosition()
{
    CVect3f origin(0.0, 0.0, 0.0);
    LocalToWorld(origin);
    m_RecordedWorldPosition[0] = static_cast<float>(origin.x);
    m_RecordedWorldPosition[1] = static_cast<float>(origin.y);
    m_RecordedWorldPosition[2] = static_cast<float>(origin.z);
}

void CGLPrimitiveSolid::DrawSolid(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        // The solid's scale runs X, Y, Z along x, the height and z; its labels undo it so.
        const float afScale[3] = {m_fXScale, m_fYScale, m_fZScale};
        glScalef(afScale[0], afScale[1], afScale[2]);
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        ApplyColor();
        if (m_nCoordinate != 0 && !IsElementGroupMember(this))
            DrawElementHighlight(this, pView, 1.0f, 0.02f, 1, nullptr, afScale);
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        DrawBody();
    }
    glPopMatrix();
}

template <class T>
void CGLPrimitiveSolid::ExchangeSection(int bWrite, const char* pszSection, T* pThis,
                                        void (T::*write)(const std::string&, const std::string&),
                                        void (T::*read)(const std::string&, const std::string&))
{
    ExchangeProfileSection(
        bWrite, pszSection,
        [pThis, write](const std::string& s, const std::string& f) { (pThis->*write)(s, f); },
        [pThis, read](const std::string& s, const std::string& f) { (pThis->*read)(s, f); });
}

// ---- Cube ----

void CGLCube::InitializeElement()
{
    InitializeCubeDefaults();
    LoadTypeDefaults(this);
}

void CGLCube::InitializeCubeDefaults()
{
    CGLElement::InitializeElement();
    SetSize(0.5f, 0.5f, 0.5f);
    SetSolidColors(this, 0.5f, 0.6f, 0.8f);
    m_strBarCode = "barcode001";
}

void CGLCube::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    if (ar.IsLoading() && m_nStoredVersion < ELEMENT_V18_AXIS_SCALES)
    {
        m_fXScale = m_fYScale = m_fZScale = m_fScale;
        return;
    }
    // A newer word is refused: versions add fields, and a later layout read as this one would
    // misread everything after it in the model.
    const int nVer = ar.SerializeVersion(CUBE_VERSION, "CGLCube");
    if (nVer >= CUBE_V3_TEXTURE)
        m_texture.Serialize(ar);
    ar.Field(nVer, CUBE_V4_FACE_MODE, m_nTextureType);
}

void CGLCube::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    RemovePowerProperty(list);
    AddFloatProperty(list, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
}

void CGLCube::GetStandardProperties(CPropertyList& list)
{
    using T = CGLCube;
    BuildStandardProperties(list);
    for (const char* pszName : {"Color2", "Color3", "Speed", "BarCode", "Power"})
        RemovePropertyByName(list, pszName);
    AddScaleGroup(list);
    AddBoolProperty(list, "Coordinate", &CGLElement::GetCoordinate, &CGLElement::SetCoordinate);
    CPropertyList& texture = AddPropertyGroup(list, "Texture")->GetChildren();
    AddBoolProperty(texture, "Enable", &T::GetTextureEnable, &T::SetTextureEnable);
    AddIntProperty(texture, "Type", &T::GetTextureType, &T::SetTextureType);
}

void CGLCube::ShowContextMenu()
{
    TrackElementMenu(6, PRIMITIVE_SOLIDS_IDM_ELEMENT_MENUS, nullptr);
}

int CGLCube::GetPropertyPageTexts(std::vector<std::string>& texts)
{
    return ReadMenuTextsIntoRecord(6, texts, PRIMITIVE_SOLIDS_IDM_ELEMENT_MENUS) ? 1 : 0;
}

void CGLCube::Draw(CQoremuView* pView) const
{
    DrawSolid(pView);
}

void CGLCube::DrawBody() const
{
    if (m_nForm == 0 && m_texture.IsDrawn())
        DrawTexturedCornerBox(m_fLength, m_fHeight, m_fWidth, 1, *m_texture.m_pDib,
                              m_texture.m_pRedMap.get(), m_texture.m_pGreenMap.get(),
                              m_texture.m_pBlueMap.get(), m_nTextureType);
    else if (m_nForm == 0)
        DrawCornerBox(m_fLength, m_fHeight, m_fWidth, 1);
    else if (m_nForm == 1)
        DrawWedge(m_fLength, m_fHeight, m_fWidth, 1);
}

float CGLCube::GetDimensionOffset(int nKind, int bUpper)
{
    if (nKind >= KIND_LENGTH && nKind <= KIND_HEIGHT)
        return KindLimit(bUpper, 0.05f, 100.0f);
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

float CGLCube::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    if (nKind < KIND_LENGTH || nKind > KIND_HEIGHT || (bWrite != 0 && bWrite != 1))
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    if (bWrite == 0)
        return nKind == KIND_LENGTH ? GetLength() : nKind == KIND_WIDTH ? GetWidth() : GetHeight();
    if (nKind == KIND_LENGTH)
        SetLength(fValue);
    else if (nKind == KIND_WIDTH)
        SetWidth(fValue);
    else
        SetHeight(fValue);
    return 0.0f;
}

void CGLCube::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "Cube", [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f)
        {
            ReadProfile(s, f);
            // The texture comes from the file the profile names, when it can be read; a
            // write-protected picture shows as any other. The file is only asked about, not
            // opened: opening a pipe would wait for a writer, and the loader refuses one.
            const std::string& strPath = m_texture.m_strBmpFilePath;
            if (!strPath.empty() && ::access(strPath.c_str(), R_OK) == 0)
                m_texture.Attach(new CDib(strPath));
        });
}

void CGLCube::WriteProfile(const std::string& s, const std::string& f)
{
    WriteProfileText(s, f, "BmpFilePath", m_texture.m_strBmpFilePath);
    WriteProfileFloat(s, f, "Length", m_fLength);
    WriteProfileFloat(s, f, "Height", m_fHeight);
    WriteProfileFloat(s, f, "Width", m_fWidth);
    WriteProfileFloat(s, f, "XScale", m_fXScale);
    WriteProfileFloat(s, f, "YScale", m_fYScale);
    WriteProfileFloat(s, f, "ZScale", m_fZScale);
    WriteProfileColor1(s, f, this);
    WriteProfileForm(s, f, "Form_1", m_nForm);
    WriteProfileBool(s, f, "Texture", m_texture.m_bEnable != 0);
}

void CGLCube::ReadProfile(const std::string& s, const std::string& f)
{
    using T = CGLCube;
    using E = CGLElement;
    E* pBase = this;
    SyncProfileString(s, f, "BmpFilePath", this, &T::GetBmpFilePath, &T::SetBmpFilePath);
    SyncProfileFloat(s, f, "Length", pBase, &E::GetLength, &E::SetLength);
    SyncProfileFloat(s, f, "Height", pBase, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(s, f, "Width", pBase, &E::GetWidth, &E::SetWidth);
    SyncProfileFloat(s, f, "XScale", pBase, &E::GetXScale, &E::SetXScale);
    SyncProfileFloat(s, f, "YScale", pBase, &E::GetYScale, &E::SetYScale);
    SyncProfileFloat(s, f, "ZScale", pBase, &E::GetZScale, &E::SetZScale);
    SyncProfileColor1(s, f, this);
    SyncProfileForm(s, f, "Form_1", pBase, &E::GetForm, &E::SetForm);
    SyncProfileBool(s, f, "Texture", this, &T::SetTextureEnable, m_texture.m_bEnable != 0);
}

void CGLCube::OnParametersChanged()
{
    m_texture.Reload();
}

// ---- Prism ----

void CGLPrism::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.3f;
    m_fHeight = 0.6f;
    m_fWidth = 0.0f;
    SetSolidColors(this, 0.5f, 0.0f, 0.5f);
    LoadTypeDefaults(this);
}

void CGLPrism::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A newer word is refused: versions add fields, as with the cube.
    const int nVer = ar.SerializeVersion(PRISM_VERSION, "CGLPrism");
    ar.Field(m_nDivision); // as stored: the setter's limits are the dialog's
    if (nVer >= PRISM_V2_TEXTURE)
        m_texture.Serialize(ar);
    ar.Field(nVer, PRISM_V3_OPEN, m_nOpenSegments);
    if (ar.IsLoading() && nVer < PRISM_V3_OPEN)
        m_fWidth = 0.0f; // older records draw solid
}

int CGLPrism::SetDivision(int nDivision)
{
    m_nDivision = ClampDivision(nDivision);
    return m_nDivision;
}

void CGLPrism::AddClassProperties(CPropertyList& list)
{
    AddRoundSolidClassProperties(this, list, true);
    AddIntProperty(list, "Division", &CGLPrism::GetDivision, &CGLPrism::SetDivision);
    AddBoolProperty(list, "Coordinate", &CGLElement::GetCoordinate, &CGLElement::SetCoordinate);
}

void CGLPrism::GetStandardProperties(CPropertyList& list)
{
    BuildRoundSolidProperties(list, true);
    AddIntProperty(list, "Division", &CGLPrism::GetDivision, &CGLPrism::SetDivision);
    AddBoolProperty(list, "Texture", &CGLPrism::GetTextureEnable, &CGLPrism::SetTextureEnable);
}

void CGLPrism::ShowContextMenu()
{
    TrackElementMenu(4, PRIMITIVE_SOLIDS_IDM_ELEMENT_MENUS, nullptr);
}

void CGLPrism::Draw(CQoremuView* pView) const
{
    DrawSolid(pView);
}

void CGLPrism::DrawBody() const
{
    const int nSides = std::min<int>(m_nDivision, MOST_DRAWN_SIDES);
    // A cut below zero (a damaged file's) leaves nothing out: counted as more sides, the body
    // would be drawn round again and again.
    const int nOpen = std::max(m_nOpenSegments, 0);
    if (m_texture.IsDrawn())
        DrawTexturedTube(m_fLength, m_fHeight, TEXTURED_PRISM_SIDES, 1, *m_texture.m_pDib,
                         m_texture.m_pRedMap.get(), m_texture.m_pGreenMap.get(),
                         m_texture.m_pBlueMap.get());
    else if (m_fWidth == 0.0f && nOpen == 0)
        DrawTube(m_fLength, m_fHeight, nSides, 1);
    else if (m_fWidth == 0.0f)
        DrawOpenTube(m_fLength, m_fHeight, nSides, nOpen, 1);
    else if (nOpen == 0)
        DrawHollowTube(m_fLength, m_fWidth, m_fHeight, nSides, 1);
    else
        DrawOpenHollowTube(m_fLength, m_fWidth, m_fHeight, nSides, nOpen, 1);
}

float CGLPrism::GetDimensionOffset(int nKind, int bUpper)
{
    return RoundSolidLimit(this, nKind, bUpper);
}

void CGLPrism::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSection(bWrite, "Prism", this, &CGLPrism::WriteProfile, &CGLPrism::ReadProfile);
}

void CGLPrism::WriteProfile(const std::string& s, const std::string& f)
{
    WriteRoundSolidProfile(this, s, f);
}

void CGLPrism::ReadProfile(const std::string& s, const std::string& f)
{
    ReadRoundSolidProfile(this, s, f);
}

// ---- Pyramid ----

void CGLPyramid::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.3f;
    m_fHeight = 0.6f;
    SetSolidColors(this, 0.5f, 0.0f, 0.5f);
    LoadTypeDefaults(this);
}

void CGLPyramid::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The word is read and dropped: the layout never changed, so a record of any version reads.
    ar.SerializeVersion(PYRAMID_VERSION, CArchive::EVERY_VERSION, "CGLPyramid");
    ar.Field(m_nDivision);
}

int CGLPyramid::SetDivision(int nDivision)
{
    m_nDivision = ClampDivision(nDivision);
    return m_nDivision;
}

void CGLPyramid::AddClassProperties(CPropertyList& list)
{
    AddRoundSolidClassProperties(this, list, true);
    AddIntProperty(list, "Division", &CGLPyramid::GetDivision, &CGLPyramid::SetDivision);
}

void CGLPyramid::GetStandardProperties(CPropertyList& list)
{
    BuildRoundSolidProperties(list, true);
    AddIntProperty(list, "Division", &CGLPyramid::GetDivision, &CGLPyramid::SetDivision);
    AddBoolProperty(list, "Coordinate", &CGLElement::GetCoordinate, &CGLElement::SetCoordinate);
}

void CGLPyramid::ShowContextMenu()
{
    TrackElementMenu(4, PRIMITIVE_SOLIDS_IDM_ELEMENT_MENUS, nullptr);
}

void CGLPyramid::Draw(CQoremuView* pView) const
{
    DrawSolid(pView);
}

void CGLPyramid::DrawBody() const
{
    DrawCone(m_fLength, m_fHeight, std::min<int>(m_nDivision, MOST_DRAWN_SIDES), 1);
}

float CGLPyramid::GetDimensionOffset(int nKind, int bUpper)
{
    return RoundSolidLimit(this, nKind, bUpper);
}

void CGLPyramid::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSection(bWrite, "Pyramid", this, &CGLPyramid::WriteProfile, &CGLPyramid::ReadProfile);
}

void CGLPyramid::WriteProfile(const std::string& s, const std::string& f)
{
    WriteRoundSolidProfile(this, s, f);
}

void CGLPyramid::ReadProfile(const std::string& s, const std::string& f)
{
    ReadRoundSolidProfile(this, s, f);
}

// ---- Sphere ----

void CGLSphere::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.3f;
    SetSolidColors(this, 0.5f, 0.0f, 0.5f);
    LoadTypeDefaults(this);
}

void CGLSphere::Serialize(CArchive& ar)
{
    const bool bSphereData = ar.IsStoring() || ar.GetObjectSchema() != SPHERE_SCHEMA_V1_NO_DATA;
    CGLElement::Serialize(ar);
    if (!bSphereData)
        return;
    // A newer word is refused: version 3 added a field, and a later one may add more.
    const int nVer = ar.SerializeVersion(SPHERE_VERSION, "CGLSphere");
    if (ar.IsLoading())
        m_nPlacementVersion = nVer;
    ar.Field(nVer, SPHERE_V3_PLACEMENT, m_nPlacementVersion);
}

void CGLSphere::AddClassProperties(CPropertyList& list)
{
    AddRoundSolidClassProperties(this, list, false);
    AddBoolProperty(list, "Coordinate", &CGLElement::GetCoordinate, &CGLElement::SetCoordinate);
}

void CGLSphere::GetStandardProperties(CPropertyList& list)
{
    BuildRoundSolidProperties(list, false);
}

void CGLSphere::ShowContextMenu()
{
    TrackElementMenu(5, PRIMITIVE_SOLIDS_IDM_ELEMENT_MENUS, nullptr);
}

void CGLSphere::Draw(CQoremuView* pView) const
{
    DrawSolid(pView);
}

void CGLSphere::DrawBody() const
{
    if (m_nPlacementVersion < SPHERE_PLACEMENT_RAISED_BELOW)
        glTranslatef(0.0f, SPHERE_OLD_RAISE, 0.0f);
    DrawQuadricSphere(m_fLength, SPHERE_SEGMENTS, SPHERE_STACKS, 1);
}

CGLElement* CGLSphere::Create()
{
    ShowMessageBox("Create() not implemented!");
    return nullptr;
}

float CGLSphere::GetDimensionOffset(int nKind, int bUpper)
{
    if (nKind == KIND_LENGTH || (nKind >= KIND_XSCALE && nKind <= KIND_ZSCALE))
        return KindLimit(bUpper, 0.1f, 10.0f);
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

void CGLSphere::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSection(bWrite, "Sphere", this, &CGLSphere::WriteProfile, &CGLSphere::ReadProfile);
}

void CGLSphere::WriteProfile(const std::string& s, const std::string& f)
{
    WriteProfileFloat(s, f, "Length", m_fLength);
    WriteProfileFloat(s, f, "XScale", m_fXScale);
    WriteProfileFloat(s, f, "YScale", m_fYScale);
    WriteProfileFloat(s, f, "ZScale", m_fZScale);
    WriteProfileColor1(s, f, this);
}

void CGLSphere::ReadProfile(const std::string& s, const std::string& f)
{
    using E = CGLElement;
    E* pBase = this;
    SyncProfileFloat(s, f, "Length", pBase, &E::GetLength, &E::SetLength);
    SyncProfileFloat(s, f, "XScale", pBase, &E::GetXScale, &E::SetXScale);
    SyncProfileFloat(s, f, "YScale", pBase, &E::GetYScale, &E::SetYScale);
    SyncProfileFloat(s, f, "ZScale", pBase, &E::GetZScale, &E::SetZScale);
    SyncProfileColor1(s, f, this);
}
