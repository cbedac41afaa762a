/*
 * Gives passing loads a borrowed drawing and a fixed part size as they go through a gate-shaped
 * device. A load is resized first, then offered to the next device; only when it fits does it take
 * over the drawing along with its position, offsets and rotations. With no active drawing, loads
 * pass through unchanged. The drawing and its file entry are also registered with the document, so
 * attaching, loading and destroying the device each have to keep that registration in step. The
 * same part sizes are archived, shown as properties and kept as type defaults.
 */
#include "dxf/GLDXFTranslater.h"

#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLDXFElement, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLDXFTranslater, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Section name shared by reading and writing the type defaults; respelling it would cut off values
// already stored under it.
const char* const SECTION = "DXF Translater";
// Models of older versions did not keep the document's translation lists; their translaters
// register themselves as they are read.
constexpr int MODEL_V20_TRANSLATIONS = 20;

} // namespace

// ---- The drawing-carrying element ----

CGLDXFElement::CGLDXFElement()
{
    CGLDXFElement::InitializeElement();
}

CGLDXFElement::~CGLDXFElement() = default;

void CGLDXFElement::InitializeElement()
{
    m_nValue = 1;
}

void CGLDXFElement::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The stored word is kept for the file; the element's value stays 1.
    std::int32_t nWord = m_nValue;
    // On loading, the word is read into a local and dropped, but it must still be consumed or
    // every later field would be read from the wrong place.
    ar.Field(nWord);
}

// ---- The translater ----

CGLDXFTranslater::CGLDXFTranslater()
{
    CGLDXFTranslater::InitializeElement();
}

CGLDXFTranslater::~CGLDXFTranslater()
{
    // Runs before the closing check below, so the registration is withdrawn even while the
    // document is closing.
    if (CQoremuDoc* pDoc = DocumentOf(this))
        pDoc->UnregisterTranslation(m_pDXFFile, m_pDXFData);
    // The neighbours are told about the deletion only while the document stays open.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // The test against this keeps an element attached to itself from being called back in the
    // middle of its own destruction.
    if (CGLElement* p = GetAttachedTo(); p != nullptr && p != this)
        p->OnElementDeleted(this);
    if (CGLElement* p = GetParentDevice(); p != nullptr && p != this)
        p->OnElementDeleted(this);
}

void CGLDXFTranslater::SetDocument(CElementDocServices* pDocument)
{
    // The base class goes first so that the lookup below works with the new document and not the
    // previous one.
    CGLElement::SetDocument(pDocument);
    if (CQoremuDoc* pDoc = DocumentOf(this))
        pDoc->RegisterTranslation(m_pDXFFile, m_pDXFData);
}

void CGLDXFTranslater::InitializeElement()
{
    m_nFlag = 1;
    m_fPartLength = m_fPartWidth = m_fPartHeight = 0.5f;
    m_fLength = 0.4f;
    m_fWidth = 1.4f;
    m_fHeight = 2.0f;
    SetColor1(0.6f, 0.4f, 0.2f);
    // the drawing every passing load borrows; empty until one is read into it
    if (m_pDXFData == nullptr)
        m_pDXFData = new CDXFDataEntry;
    // The null tests let this method run again on a live element without replacing, and so
    // leaking, the entries it already holds.
    if (m_pDXFFile == nullptr)
        m_pDXFFile = new CDXFFileEntry;
    // Comes last so that loaded defaults are not overwritten by the built-in values above.
    LoadTypeDefaults(this);
}

bool CGLDXFTranslater::IsDrawingActive() const
{
    return m_pDXFData != nullptr && m_pDXFData->m_bActive != 0;
}

// ---- Flow of loads ----

int CGLDXFTranslater::AddBox(CGLElement* pLoad)
{
    // Returning 0 means the load was not taken; the caller still has it, with its sizes untouched.
    if (pLoad == nullptr || m_bPower == 0 || m_pNextDevice == nullptr)
        return 0;
    const bool bActive = IsDrawingActive();
    // The sizes are remembered because the room test has to be made with the part size, and a
    // refusal must undo that change.
    const float fLength = pLoad->GetLength(), fWidth = pLoad->GetWidth(),
                fHeight = pLoad->GetHeight();
    if (bActive)
    {
        pLoad->SetLength(m_fPartLength);
        pLoad->SetWidth(m_fPartWidth);
        pLoad->SetHeight(m_fPartHeight);
    }
    // Half the load's length must be strictly less than the free room. With a part length of 0.5,
    // a room of 0.25 is refused and 0.26 is accepted.
    if (pLoad->GetLength() / 2.0f >= m_pNextDevice->GetFreeRoom(this, pLoad))
    {
        if (bActive)
        {
            pLoad->SetLength(fLength);
            pLoad->SetWidth(fWidth);
            pLoad->SetHeight(fHeight);
        }
        return 0;
    }
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    if (bActive)
    {
        // A load without a drawing of its own gets an empty one, which it shows again when the
        // borrowed drawing is taken back.
        if (pLoad->m_pDXFData == nullptr)
            pLoad->m_pDXFData = new CDXFDataEntry;
        if (pLoad->m_pDXFFile == nullptr)
            pLoad->m_pDXFFile = new CDXFFileEntry;
        // A load that already shows this very drawing is not swapped again; the placement values
        // below are still refreshed.
        if (pLoad->m_pDXFData != m_pDXFData)
            pLoad->SwapDrawingData(m_pDXFFile, m_pDXFData);
        pLoad->SetDXFPositionX(m_fDXFPositionX);
        pLoad->SetDXFPositionY(m_fDXFPositionY);
        pLoad->SetDXFPositionZ(m_fDXFPositionZ);
        pLoad->SetDXFOffsetX(m_fDXFOffsetX);
        pLoad->SetDXFOffsetY(m_fDXFOffsetY);
        pLoad->SetDXFOffsetZ(m_fDXFOffsetZ);
        pLoad->SetDXFRotationX(m_fDXFRotationX);
        pLoad->SetDXFRotationY(m_fDXFRotationY);
        pLoad->SetDXFRotationZ(m_fDXFRotationZ);
        // The load's shape and placement have just changed, so its compiled display list has to be
        // rebuilt.
        pLoad->SetDisplayListDirty(1);
    }
    // Handed over last, so the next device receives the load with its new size and drawing already
    // in place.
    m_pNextDevice->AddBox(pLoad);
    return 1;
}

float CGLDXFTranslater::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    // Zero room makes the test in AddBox fail for a load of any non-negative length, so a device
    // that is off or unconnected blocks the flow.
    if (pLoad == nullptr || m_bPower == 0 || m_pNextDevice == nullptr)
        return 0.0f;
    if (!IsDrawingActive())
        return m_pNextDevice->GetFreeRoom(pFrom, pLoad);
    const float fLength = pLoad->GetLength(), fWidth = pLoad->GetWidth(),
                fHeight = pLoad->GetHeight();
    // The next device must judge the load by the size it will have after passing. A load 1.2 long
    // with a part length of 0.5 is measured as 0.5 and is 1.2 again on return, so nothing may
    // return between here and the restore.
    pLoad->SetLength(m_fPartLength);
    pLoad->SetWidth(m_fPartWidth);
    pLoad->SetHeight(m_fPartHeight);
    const float fRoom = m_pNextDevice->GetFreeRoom(pFrom, pLoad);
    pLoad->SetLength(fLength);
    pLoad->SetWidth(fWidth);
    pLoad->SetHeight(fHeight);
    return fRoom;
}

// ---- Archive, properties, type defaults and menu ----

void CGLDXFTranslater::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The flag word is kept for the file; the translater's flag stays 1.
    std::int32_t nFlag = m_nFlag;
    ar.Field(nFlag);
    // The order length, width, height is the file layout and must stay the same for storing and
    // loading.
    float afSizes[3] = {m_fPartLength, m_fPartWidth, m_fPartHeight};
    for (float& f : afSizes)
        ar.Field(f);
    if (ar.IsStoring())
        return;
    // All three are checked before any member is assigned, so a damaged record leaves the present
    // part sizes alone.
    for (float f : afSizes)
        if (!std::isfinite(f))
            ThrowDamagedRecord("CGLDXFTranslater", "a part size is not a number",
                               CArchiveException::badIndex);
    m_fPartLength = afSizes[0];
    m_fPartWidth = afSizes[1];
    m_fPartHeight = afSizes[2];
    // The document is put in place before it is looked up for the registration below.
    if (ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
    CQoremuDoc* pDoc = DocumentOf(this);
    if (pDoc != nullptr && pDoc->GetLoadedVersion() < MODEL_V20_TRANSLATIONS)
        pDoc->RegisterTranslation(m_pDXFFile, m_pDXFData);
}

void CGLDXFTranslater::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    // Draw and the stored defaults use the first colour only, so the other two are not offered.
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
}

void CGLDXFTranslater::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
    using T = CGLDXFTranslater;
    CPropertyList& part = AddPropertyGroup(list, "Part")->GetChildren();
    AddLengthProperty(part, "Length", &T::GetPartLength, &T::SetPartLength);
    AddLengthProperty(part, "Height", &T::GetPartHeight, &T::SetPartHeight);
    AddLengthProperty(part, "Width", &T::GetPartWidth, &T::SetPartWidth);
}

std::string CGLDXFTranslater::FloatToText(float f)
{
    return FormatProfileNumber(f);
}

void CGLDXFTranslater::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    using T = CGLDXFTranslater;
    using E = CGLElement;
    struct SValue
    {
        const char* pszKey;
        float (T::*get)() const;
    };
    // Pointers to base class getters convert to pointers of this class, which lets one table hold
    // both kinds. Height goes with the drawing's Z and width with its Y, as the Original keys
    // show.
    static const SValue aValues[] = {
        {"Length", &E::GetLength},
        {"Height", &E::GetHeight},
        {"Width", &E::GetWidth},
        {"PartLength", &T::GetPartLength},
        {"PartHeight", &T::GetPartHeight},
        {"PartWidth", &T::GetPartWidth},
        {"DXFOffsetX", &E::GetDXFOffsetX},
        {"DXFOffsetZ", &E::GetDXFOffsetZ},
        {"DXFOffsetY", &E::GetDXFOffsetY},
        {"DXFRotationX", &E::GetDXFRotationX},
        {"DXFRotationZ", &E::GetDXFRotationZ},
        {"DXFRotationY", &E::GetDXFRotationY},
        {"OriginalLength", &E::GetDXFPositionX},
        {"OriginalHeight", &E::GetDXFPositionZ},
        {"OriginalWidth", &E::GetDXFPositionY},
    };
    for (const SValue& v : aValues)
        WriteProfileFloat(strSection, strFile, v.pszKey, (this->*v.get)());
    WriteProfileColor1(strSection, strFile, this);
}

void CGLDXFTranslater::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using T = CGLDXFTranslater;
    using E = CGLElement;
    const std::string& s = strSection;
    const std::string& f = strFile;
    // The keys must match those in WriteProfile letter for letter, or a stored value would not be
    // found again.
    SyncProfileFloat(s, f, "Length", this, &E::GetLength, &E::SetLength);
    SyncProfileFloat(s, f, "Height", this, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(s, f, "Width", this, &E::GetWidth, &E::SetWidth);
    SyncProfileFloat(s, f, "PartLength", this, &T::GetPartLength, &T::SetPartLength);
    SyncProfileFloat(s, f, "PartHeight", this, &T::GetPartHeight, &T::SetPartHeight);
    SyncProfileFloat(s, f, "PartWidth", this, &T::GetPartWidth, &T::SetPartWidth);
    SyncProfileFloat(s, f, "DXFOffsetX", this, &E::GetDXFOffsetX, &E::SetDXFOffsetX);
    SyncProfileFloat(s, f, "DXFOffsetZ", this, &E::GetDXFOffsetZ, &E::SetDXFOffsetZ);
    SyncProfileFloat(s, f, "DXFOffsetY", this, &E::GetDXFOffsetY, &E::SetDXFOffsetY);
    SyncProfileFloat(s, f, "DXFRotationX", this, &E::GetDXFRotationX, &E::SetDXFRotationX);
    SyncProfileFloat(s, f, "DXFRotationZ", this, &E::GetDXFRotationZ, &E::SetDXFRotationZ);
    SyncProfileFloat(s, f, "DXFRotationY", this, &E::GetDXFRotationY, &E::SetDXFRotationY);
    SyncProfileColor1(s, f, this);
}

void CGLDXFTranslater::ExchangeProfileDefaults(int bWrite)
{
    // The section and file names reach both callbacks as arguments, so neither method chooses
    // where it reads or writes.
    ExchangeProfileSection(
        bWrite, SECTION, [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

void CGLDXFTranslater::ShowContextMenu()
{
    TrackElementMenu(0, 460, this);
}

// ---- Drawing ----

void CGLDXFTranslater::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        // Gives the shape its element id as the name reported by OpenGL selection.
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        // A gate: two side walls (Length along the way, Height, 0.1 thick) and a roof beam
        // across the way; the box operation takes its sizes as (across, along, up).
        glPushMatrix();
        // The moves add up. With a width of 1.4 the walls stand at z 0.7 and -0.7, and the third
        // move returns to 0. With a height of 2.0 the beam is raised by 1.8 and is 0.2 high, which
        // together make the full height.
        glTranslatef(0.0f, 0.0f, m_fWidth / 2.0f);
        DrawSolidBox(0.1f, m_fLength, m_fHeight, 1);
        glTranslatef(0.0f, 0.0f, -m_fWidth);
        DrawSolidBox(0.1f, m_fLength, m_fHeight, 1);
        glTranslatef(0.0f, 0.9f * m_fHeight, m_fWidth / 2.0f);
        DrawSolidBox(m_fWidth, m_fLength, 0.1f * m_fHeight, 1);
        glPopMatrix();
    }
    // Stands outside the condition because the matching push is made even when no shape is drawn;
    // skipping it would let the matrix stack grow with each such call.
    glPopMatrix();
}
