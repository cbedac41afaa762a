/*
 * Sets up an element that makes boxes and gives it its reference points, drawing, archive record,
 * property lists and type defaults. The settings for the boxes (size, colour, form, random ranges,
 * mesh) are held apart from the source's own size and colour, while the timing of generation comes
 * from the base CSourceGeneration. InitializeElement fills the constants and then lets the type
 * defaults override them; WriteProfile and ReadProfile carry those defaults under shared key
 * names. Serialize writes and reads with the same statements, so their order is the record format.
 * The position getters recompute the reference points on each call, so they need no earlier
 * update.
 */
#include "devices/loads/PartSource.h"

#include "devices/loads/Box.h"
#include "devices/loads/HeldLoad.h"
#include "devices/loads/LoadShapes.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/GL3DSGraphic.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "platform/Paths.h"

#include <GL/gl.h>
#include <cmath>
#include <filesystem>

#include "platform/Safeguards.h"

// The schema number here does not follow the record's growth: new fields are told apart by the
// SOURCE_ version that Serialize writes after the base part.
IMPLEMENT_SERIAL(CGLPartSource, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Each value names the version from which a group of fields is in the record, and Serialize tests
// against it. The numbers stand in saved models, so an existing one must keep its value and a new
// group takes the next one.
enum : int
{
    SOURCE_V1 = 1,            // interval, box size and colour, Random, form
    SOURCE_V2_GENERATION = 2, // + random interval, day window, count limit
    SOURCE_V3_FILES = 3,      // + data file switches, names and formats
    SOURCE_V4_RECORDS = 4,    // + current record, window and cursors
    SOURCE_V5_BARCODE = 5,    // + barcode file switch
    SOURCE_V6_ADDBOX = 6,     // + AddBoxInterval
    SOURCE_V7_RANGES = 7,     // + random size ranges
    SOURCE_V8_MESH = 8,       // + mesh settings
    SOURCE_V9_SEGMENTS = 9,   // + box segment count
    SOURCE_V10_ALPHA = 10,    // + box transparency
    SOURCE_V11_PATHS = 11,    // file names stored as paths
    SOURCE_V12_TABLES = 12,   // + the loaded tables
    SOURCE_VERSION = SOURCE_V12_TABLES,
    // + the box made and waiting for room: written only by a source that holds one, so that a
    // model saved while the way is blocked keeps it and every other record is version 12.
    SOURCE_V13_HELD_BOX = 13,
};
// Stored type defaults are found under this name, so a new spelling would leave the existing ones
// unread.
const char* const PART_SOURCE_SECTION = "PartSource";
constexpr double kPartSourceDegToRad = 3.14159265358979323846 / 180.0;

// Forms 3 and 4 go into the archive as 1000 and 1001, and any other number goes unchanged. 1000
// and 1001 are therefore not free as live form numbers: a form 1000 would be stored as it is and
// come back as 3.
int PartSourceFormToStored(int nForm)
{
    return nForm == 3 ? 1000 : nForm == 4 ? 1001 : nForm;
}

// The inverse of PartSourceFormToStored: 4 is stored as 1001 and read back as 4. A record that
// holds a plain 3 or 4 also reads as that form.
int PartSourceFormFromStored(int nForm)
{
    return nForm == 1000 ? 3 : nForm == 1001 ? 4 : nForm;
}

} // namespace

CGLPartSource::CGLPartSource()
{
    // The qualified name states what holds in a constructor anyway: the override of a derived
    // class is not reached from here, so such a class has to call its own.
    CGLPartSource::InitializeElement();
}

CGLPartSource::~CGLPartSource()
{
    // The held box goes first, while the links to the document and the parent are still set.
    DiscardHeldBox();
    // While the whole document closes the parent is not told, as it is going away too.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing() && m_pParentDevice != nullptr)
    {
        CGLElement* pParent = m_pParentDevice;
        // The link is cleared before the parent hears of the deletion, so whatever the parent does
        // in answer finds this source already detached.
        m_pParentDevice = nullptr;
        pParent->OnElementDeleted(this);
    }
}

void CGLPartSource::InitializeElement()
{
    // The generation part gets its values before LoadTypeDefaults at the end, which may replace
    // its interval and random-time switch.
    InitializeGeneration();
    m_strMeshFilePath.clear();
    m_fBoxTransparency = 1.0f;
    m_nBoxSegmentCount = 20;
    m_nVersion = SOURCE_VERSION;
    m_nReserved = 60;
    m_fBoxHeight = 0.2f;
    m_fBoxLength = 0.3f;
    m_fBoxWidth = 0.3f;
    m_fBoxRed = 0.6f;
    m_fBoxGreen = 0.6f;
    m_fBoxBlue = 0.1f;
    m_nPartSourceForm = 0;
    // The random ranges are independent of the fixed size above: the default length 0.3 lies below
    // the range 0.4 to 0.6.
    m_fMaxLength = 0.6f;
    m_fMinLength = 0.4f;
    m_fMaxWidth = 0.6f;
    m_fMinWidth = 0.4f;
    m_fMaxHeight = 0.8f;
    m_fMinHeight = 0.6f;
    m_strMeshName = "box.3ds";
    for (int i = 0; i < 3; ++i)
    {
        m_fMeshScale[i] = 1.0f;
        m_fMeshOrigin[i] = 0.0f;
        m_fMeshRotation[i] = 0.0f;
    }
    m_b3DSDraw = 0;
    // Cleared before the type defaults are loaded, because reading them can bring in a mesh file.
    m_bMeshLoaded = 0;
    m_bRandom = 0;
    // Has to stay last: any assignment after it would overwrite the user's stored default with the
    // constant.
    LoadTypeDefaults(this);
}

// Colours the source and its future boxes together. Draw uses the element colour and the archive
// keeps the box colour as fields of its own, so code that writes only one of the two members lets
// them drift apart, as InitializeElement does when it sets the box colour alone.
void CGLPartSource::SetColor1R(float v)
{
    m_fColor1R = v;
    m_fBoxRed = v;
}

void CGLPartSource::SetColor1G(float v)
{
    m_fColor1G = v;
    m_fBoxGreen = v;
}

void CGLPartSource::SetColor1B(float v)
{
    m_fColor1B = v;
    m_fBoxBlue = v;
}

// Adds no name to the list; the call serves only to set the extents. With the default box they
// become 0.3, 0.3 and 0.2, whatever the size of the source itself.
void CGLPartSource::GetCreatedNames(std::vector<std::string>& /*names*/)
{
    // Placed by the document: the drawing extents follow the box size.
    m_fDXFPositionX = m_fBoxLength;
    m_fDXFPositionY = m_fBoxWidth;
    m_fDXFPositionZ = m_fBoxHeight;
}

// ---- Reference points ----

void CGLPartSource::UpdateReferencePoints()
{
    // The frame the source is drawn in, from the model: drawing only reads it, and workers ask
    // in their steps. On the floor turned about the height axis alone no frame matrix is needed;
    // any other source takes the whole chain of its holders.
    if (IsAttached() || m_fRotationX != 0.0f || m_fRotationY != 0.0f)
    {
        // Local coordinates run along the length, up the height and across the width. The exit
        // therefore lies at the far end of the length, at full height, on the edge where the width
        // begins.
        CVect3f origin(0.0, 0.0, 0.0), exit(m_fLength, m_fHeight, 0.0);
        LocalToWorld(origin);
        LocalToWorld(exit);
        // Copies the members x, y and z into indexes 0, 1 and 2, so that index 1 is the height in
        // both branches.
        for (int i = 0; i < 3; ++i)
        {
            m_aRefPoints[0][i] = static_cast<float>(i == 0   ? origin.x
                                                    : i == 1 ? origin.y
                                                             : origin.z);
            m_aRefPoints[1][i] = static_cast<float>(i == 0 ? exit.x : i == 1 ? exit.y : exit.z);
        }
        return;
    }
    // A positive turn carries the exit towards smaller Y. A source at X 5, Y 3, Z 0 with length 2
    // and height 1, turned by 90 degrees, has its exit at X 5 + 2 * 0 = 5, height 1 and Y 3 - 2 *
    // 1 = 1.
    const double a = m_fRotationZ * kPartSourceDegToRad;
    m_aRefPoints[0][0] = GetLocalX();
    m_aRefPoints[0][1] = m_fPositionZ;
    m_aRefPoints[0][2] = m_fPositionY;
    m_aRefPoints[1][0] = static_cast<float>(GetLocalX() + m_fLength * std::cos(a));
    m_aRefPoints[1][1] = m_fPositionZ + m_fHeight;
    m_aRefPoints[1][2] = static_cast<float>(m_fPositionY - m_fLength * std::sin(a));
}

// Gives the source's origin. The height comes second in the parameter order, and a null pointer
// skips that coordinate.
void CGLPartSource::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    UpdateReferencePoints();
    if (pX)
        *pX = m_aRefPoints[0][0];
    if (pZ)
        *pZ = m_aRefPoints[0][1];
    if (pY)
        *pY = m_aRefPoints[0][2];
}

// Gives the exit point, not the smallest corner of a box.
void CGLPartSource::GetBoxMin(float* pX, float* pZ, float* pY)
{
    UpdateReferencePoints();
    if (pX)
        *pX = m_aRefPoints[1][0];
    if (pZ)
        *pZ = m_aRefPoints[1][1];
    if (pY)
        *pY = m_aRefPoints[1][2];
}

// The same point as GetBoxMin: a source has one point for both questions.
void CGLPartSource::GetBoxMax(float* pX, float* pZ, float* pY)
{
    GetBoxMin(pX, pZ, pY);
}

void CGLPartSource::ShowContextMenu()
{
    TrackElementMenu(0, 460, this);
}

// ---- Drawing ----

void CGLPartSource::Draw(CQoremuView* pView) const
{
    // This pair of push and pop encloses every translation below, none of which is undone by
    // itself.
    glPushMatrix();
    // The name must be loaded before anything is drawn, so that a hit in OpenGL's selection mode
    // leads back to this element's id.
    glLoadName(static_cast<GLuint>(m_nId));
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // A hidden source is still drawn in a view that shows hidden elements.
    if (bShape && (IsVisible() || IsShowingHiddenElements(pView)))
    {
        glTranslatef(0.0f, m_fHeight * 0.1f, 0.0f);
        if (DrawingDataHoldsData(m_pDXFData))
            DrawDrawingData(pView); // scaled to the source's size
        else
        {
            // The slab shape stands centred on its base point: the slabs are moved to cover the
            // source from its origin to its length and width, the frame its exit point lies in.
            glTranslatef(m_fLength / 2.0f, 0.0f, m_fWidth / 2.0f);
            ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
            // Each slab is 0.2 of the height thick and the next begins 0.4 above it, which leaves
            // a gap of 0.2. With height 1 the slabs begin at 0.1, 0.5, 0.9 and 1.3, the first 0.1
            // being the lift made above.
            for (int i = 0; i < 4; ++i)
            {
                DrawBoxOnBase(m_fLength, m_fHeight * 0.2, m_fWidth, 1);
                glTranslatef(0.0f, m_fHeight * 0.4f, 0.0f);
            }
        }
    }
    glPopMatrix();
}

// ---- Archive ----

void CGLPartSource::Serialize(CArchive& ar)
{
    WakeFromRest(); // the count stored is what the skipped sub-steps made
    const bool bStoring = ar.IsStoring();
    // The archive takes the form by reference, so the member itself holds the stored code during a
    // save, and this copy keeps the live number to put back.
    const int nForm = m_nPartSourceForm;
    if (bStoring)
        m_nPartSourceForm = PartSourceFormToStored(nForm);
    CGLElement::Serialize(ar);
    // A source without a held box writes 12, one with a box writes 13. From here on v decides
    // which groups are in the record, for saving and loading alike.
    const int v = ar.SerializeVersion(m_pHeldBox != nullptr ? SOURCE_V13_HELD_BOX : SOURCE_VERSION,
                                      SOURCE_V13_HELD_BOX, "CGLPartSource");
    try
    {
        // The order of these calls is the file layout, including blue before green before red.
        // Swapping two of them would make existing models load with exchanged values.
        ar.Field<std::int32_t>(m_nReserved);
        ar.Field(m_fInterval);
        ar.Field(m_fElapsed);
        ar.Field(m_fBoxHeight);
        ar.Field(m_fBoxLength);
        ar.Field(m_fBoxWidth);
        ar.Field(m_fBoxBlue);
        ar.Field(m_fBoxGreen);
        ar.Field(m_fBoxRed);
        ar.Field<std::int32_t>(m_bRandom);
        ar.Field<std::int32_t>(m_nPartSourceForm);
        GenerationFields(ar, v, SOURCE_V2_GENERATION);
        // The groups of version 3 are in the record from then on, but only from 11 are the file
        // names stored as paths; the flag tells FileFields which of the two to expect.
        if (v >= SOURCE_V3_FILES)
            FileFields(ar, v >= SOURCE_V11_PATHS, &PlainPathField);
        int nReserved = 0; // reserved words: written as 0, read and not kept
        ar.Field<std::int32_t>(v, SOURCE_V4_RECORDS, m_bRecordValid);
        ar.Field<std::int32_t>(v, SOURCE_V4_RECORDS, m_bWindowValid);
        ar.Field(v, SOURCE_V4_RECORDS, m_fWindowStart);
        ar.Field(v, SOURCE_V4_RECORDS, m_fWindowEnd);
        ar.Field(v, SOURCE_V4_RECORDS, m_fWindowInterval);
        // These words keep their place in the record: without them the barcode and all that
        // follows would be read from the wrong position.
        for (int i = 0; i < 3; ++i)
        {
            nReserved = 0;
            ar.Field<std::int32_t>(v, SOURCE_V4_RECORDS, nReserved);
        }
        ar.Field(v, SOURCE_V4_RECORDS, m_strRecordBarcode);
        ar.Field(v, SOURCE_V4_RECORDS, m_fRecordTime);
        ar.Field(v, SOURCE_V4_RECORDS, m_strRecordDestination);
        nReserved = 0;
        ar.Field<std::int32_t>(v, SOURCE_V4_RECORDS, nReserved);
        ar.Field<std::int32_t>(v, SOURCE_V4_RECORDS, m_nGenerationRow);
        ar.Field<std::int32_t>(v, SOURCE_V4_RECORDS, m_nDistributionRow);
        ar.Field<std::int32_t>(v, SOURCE_V5_BARCODE, m_bBarcodeFile);
        ar.Field<std::int32_t>(v, SOURCE_V6_ADDBOX, m_nAddBoxInterval);
        ar.Field(v, SOURCE_V7_RANGES, m_fMaxLength);
        ar.Field(v, SOURCE_V7_RANGES, m_fMinLength);
        ar.Field(v, SOURCE_V7_RANGES, m_fMaxWidth);
        ar.Field(v, SOURCE_V7_RANGES, m_fMinWidth);
        ar.Field(v, SOURCE_V7_RANGES, m_fMaxHeight);
        ar.Field(v, SOURCE_V7_RANGES, m_fMinHeight);
        ar.Field(v, SOURCE_V8_MESH, m_strMeshName);
        for (float& f : m_fMeshScale)
            ar.Field(v, SOURCE_V8_MESH, f);
        for (float& f : m_fMeshRotation)
            ar.Field(v, SOURCE_V8_MESH, f);
        for (float& f : m_fMeshOrigin)
            ar.Field(v, SOURCE_V8_MESH, f);
        ar.Field<std::int32_t>(v, SOURCE_V8_MESH, m_b3DSDraw);
        ar.Field<std::int32_t>(v, SOURCE_V9_SEGMENTS, m_nBoxSegmentCount);
        ar.Field(v, SOURCE_V10_ALPHA, m_fBoxTransparency);
        // The tables have no version test of their own here, so an older record has to skip the
        // whole call.
        if (v >= SOURCE_V12_TABLES)
            TableFields(ar);
        // Comes last, so that a version 13 record is a version 12 record with the box added at its
        // end.
        if (v >= SOURCE_V13_HELD_BOX)
            HeldLoadField(ar, this, m_pHeldBox);
    }
    catch (...)
    {
        // A failed write of these fields must not leave the running model with 1000 in place of
        // form 3. When loading there is no earlier form worth restoring. The exception goes on to
        // the caller in both cases.
        if (bStoring)
            m_nPartSourceForm = nForm;
        throw;
    }
    // After a save the live number returns; after a load the stored code is translated, for
    // example 1001 to 4.
    m_nPartSourceForm = bStoring ? nForm : PartSourceFormFromStored(m_nPartSourceForm);
    if (m_b3DSDraw && m_bMeshLoaded)
        StoreMeshTemplate();
}

// ---- Properties ----

void CGLPartSource::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    using S = CGLPartSource;
    // Interval is declared by CSourceGeneration, so the plain member pointer has that base as its
    // class. SourceAccessor<S> adapts it to the source, as for the other generation properties
    // here.
    AddTimeProperty(list, "Interval", SourceAccessor<S>(&S::GetInterval),
                    SourceAccessor<S>(&S::SetInterval));
    AddBoolProperty(list, "Random", &S::GetRandom, &S::SetRandom);
    AddStringProperty(list, "BarCode", &S::GetBarCode, &S::SetBarCode);
    AddBoolProperty(list, "RandomGeneration", SourceAccessor<S>(&S::GetRandomGeneration),
                    SourceAccessor<S>(&S::SetRandomGeneration));
    AddStringProperty(list, "Destination", &S::GetDestination, &S::SetDestination);
    AddIntProperty(list, "PartSourceForm", &S::GetPartSourceForm, &S::SetPartSourceForm);
    AddIntProperty(list, "CurrentGenerationCount", SourceAccessor<S>(&S::GetCurrentGenerationCount),
                   SourceAccessor<S>(&S::SetCurrentGenerationCount));
    AddGenerationProperties<S>(list);
    AddBarcodeFormatProperties<S>(list);
}

void CGLPartSource::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // Names are matched as text, so the spelling has to be the one the list was built with. The
    // general dimension group makes way for separate groups for the source and the box.
    for (const char* psz : {"Dimention", "Color2", "Color3", "Speed"})
        RemovePropertyByName(list, psz);
    using S = CGLPartSource;
    CPropertyList& own = AddPropertyGroup(list, "PartSource")->GetChildren();
    AddLengthProperty(own, "SourceLength", &S::GetSourceLength, &S::SetSourceLength);
    AddLengthProperty(own, "SourceHeight", &S::GetSourceHeight, &S::SetSourceHeight);
    AddLengthProperty(own, "SourceWidth", &S::GetSourceWidth, &S::SetSourceWidth);
    CPropertyList& box = AddPropertyGroup(list, "Dimention-Box")->GetChildren();
    AddLengthProperty(box, "BoxLength", &S::GetBoxLength, &S::SetBoxLength);
    AddLengthProperty(box, "BoxHeight", &S::GetBoxHeight, &S::SetBoxHeight);
    AddLengthProperty(box, "BoxWidth", &S::GetBoxWidth, &S::SetBoxWidth);
    AddTimeProperty(list, "Interval", SourceAccessor<S>(&S::GetInterval),
                    SourceAccessor<S>(&S::SetInterval));
    // The same switch that AddClassProperties lists as Random, under another name.
    AddBoolProperty(list, "RandomSize", &S::GetRandom, &S::SetRandom);
    CPropertyList& maxs = AddPropertyGroup(list, "BoxMaxSize")->GetChildren();
    // Length, Height and Width appear again under BoxMinSize; only the group tells the upper limit
    // from the lower.
    AddLengthProperty(maxs, "Length", &S::GetMaxLength, &S::SetMaxLength);
    AddLengthProperty(maxs, "Height", &S::GetMaxHeight, &S::SetMaxHeight);
    AddLengthProperty(maxs, "Width", &S::GetMaxWidth, &S::SetMaxWidth);
    CPropertyList& mins = AddPropertyGroup(list, "BoxMinSize")->GetChildren();
    AddLengthProperty(mins, "Length", &S::GetMinLength, &S::SetMinLength);
    AddLengthProperty(mins, "Height", &S::GetMinHeight, &S::SetMinHeight);
    AddLengthProperty(mins, "Width", &S::GetMinWidth, &S::SetMinWidth);
}

// ---- Type defaults ----

void CGLPartSource::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    auto f = [&](const char* pszKey, float fValue)
    { WriteProfileFloat(strSection, strFile, pszKey, fValue); };
    // ReadProfile spells these keys out again, so a renamed key has to change in both methods or
    // its default is lost.
    f("PartInterval", m_fInterval);
    WriteProfileText(strSection, strFile, "3dsFilePath", m_strMeshFilePath);
    WriteProfileBool(strSection, strFile, "Random", m_bRandom != 0);
    WriteProfileBool(strSection, strFile, "RandomGenerationTime", m_bRandomGeneration != 0);
    f("SourceLength", m_fLength);
    f("SourceHeight", m_fHeight);
    f("SourceWidth", m_fWidth);
    f("BoxLength", m_fBoxLength);
    f("BoxHeight", m_fBoxHeight);
    f("BoxWidth", m_fBoxWidth);
    f("MaxLength", m_fMaxLength);
    f("MaxHeight", m_fMaxHeight);
    f("MaxWidth", m_fMaxWidth);
    f("MinLength", m_fMinLength);
    f("MinHeight", m_fMinHeight);
    f("MinWidth", m_fMinWidth);
    // Indexes 1 and 2 change places on the way out, since the height is at index 1 here and is
    // called Z in the profile. An origin of {1, 2, 3} is written as X 1, Y 3, Z 2; the rotation
    // below follows the same rule.
    f("3DOriginX", m_fMeshOrigin[0]);
    f("3DOriginY", m_fMeshOrigin[2]);
    f("3DOriginZ", m_fMeshOrigin[1]);
    f("3DRotX", m_fMeshRotation[0]);
    f("3DRotY", m_fMeshRotation[2]);
    f("3DRotZ", m_fMeshRotation[1]);
    WriteProfileColor1(strSection, strFile, this);
    // Hands over the live form number; the codes 1000 and 1001 belong to the archive alone.
    WriteProfileForm(strSection, strFile, "Form_1", m_nPartSourceForm);
    WriteProfileBool(strSection, strFile, "3DSDraw", m_b3DSDraw != 0);
}

void CGLPartSource::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using S = CGLPartSource;
    auto f = [&](const char* pszKey, float (S::*get)(), void (S::*set)(float))
    { SyncProfileFloat(strSection, strFile, pszKey, this, get, set); };
    // The interval and the random-time switch are the generation part's own: asked through
    // that part, not through member pointers of the source that shift its address to reach it.
    CSourceGeneration& generation = *this;
    SyncProfileFloat(strSection, strFile, "PartInterval", &generation,
                     &CSourceGeneration::GetInterval, &CSourceGeneration::SetInterval);
    // The path has to be taken over before the end of this method, where it decides whether a mesh
    // is loaded.
    SyncProfileString(strSection, strFile, "3dsFilePath", this, &S::GetMeshFilePath,
                      &S::SetMeshFilePath);
    SyncProfileBool(strSection, strFile, "Random", this, &S::SetRandom, false);
    SyncProfileBool(strSection, strFile, "RandomGenerationTime", &generation,
                    &CSourceGeneration::SetRandomGeneration, false);
    f("SourceLength", &S::GetSourceLength, &S::SetSourceLength);
    f("SourceHeight", &S::GetSourceHeight, &S::SetSourceHeight);
    f("SourceWidth", &S::GetSourceWidth, &S::SetSourceWidth);
    f("BoxLength", &S::GetBoxLength, &S::SetBoxLength);
    f("BoxHeight", &S::GetBoxHeight, &S::SetBoxHeight);
    f("BoxWidth", &S::GetBoxWidth, &S::SetBoxWidth);
    f("MaxLength", &S::GetMaxLength, &S::SetMaxLength);
    f("MaxHeight", &S::GetMaxHeight, &S::SetMaxHeight);
    f("MaxWidth", &S::GetMaxWidth, &S::SetMaxWidth);
    f("MinLength", &S::GetMinLength, &S::SetMinLength);
    f("MinHeight", &S::GetMinHeight, &S::SetMinHeight);
    f("MinWidth", &S::GetMinWidth, &S::SetMinWidth);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", this, &S::GetPartSourceForm,
                    &S::SetPartSourceForm);
    SyncProfileBool(strSection, strFile, "3DSDraw", this, &S::Set3DSDraw, false);
    // With an error code the file test answers false for a path that cannot be examined, where the
    // other overload would throw out of the loading of defaults.
    std::error_code ec;
    // Without a document, or with a path that is empty, missing or a directory, no mesh is read
    // and the other defaults still stand.
    if (m_pDocument != nullptr && !m_strMeshFilePath.empty() &&
        std::filesystem::is_regular_file(qpath::ToNativePath(m_strMeshFilePath), ec))
    {
        ReadDataFile(1, {m_strMeshFilePath});
        // Follows the read, because the template is made from the mesh that the file brought in.
        StoreMeshTemplate();
    }
}

void CGLPartSource::ExchangeProfileDefaults(int bWrite)
{
    // The helper supplies the section and file names, and bWrite chooses which of the two
    // functions it runs.
    ExchangeProfileSection(
        bWrite, PART_SOURCE_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
