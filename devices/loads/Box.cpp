#include "devices/loads/Box.h"

#include "devices/loads/LoadShapes.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "elements/GL3DSGraphic.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLBox, CBASEWork, VERSIONABLE_SCHEMA | 2)

namespace
{
enum : int
{
    BOX_V2_MARK2 = 2,       // + the pallet-last mark (up to v5)
    BOX_V3_DRAWING = 3,     // + drawing pair read in place (this version only)
    BOX_V4_DRAWING_OBJ = 4, // drawing pair as objects (v4, v5)
    BOX_V5_ROUTE = 5,       // + Route and BranchCode (this version only)
    BOX_V6 = 6,             // everything above moved into the load record
    BOX_VERSION = BOX_V6,
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool KEEP_STORAGE = false; // the sanitizer must see every box freed
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool KEEP_STORAGE = false;
#else
constexpr bool KEEP_STORAGE = true;
#endif
#else
constexpr bool KEEP_STORAGE = true;
#endif

// The storage of absorbed boxes, one list per thread, each block linked through its first
// bytes. Bounded, so a model that once held many boxes gives the rest back to the heap.
class CBoxStorage
{
public:
    static constexpr std::size_t MAX_KEPT = 4096;

    ~CBoxStorage()
    {
        while (m_pFirst != nullptr)
            ::operator delete (Take(), std::align_val_t{alignof(CGLBox)});
    }
    void* Take()
    {
        SBlock* p = m_pFirst;
        if (p != nullptr)
        {
            m_pFirst = p->pNext;
            --m_nKept;
        }
        return p;
    }
    bool Keep(void* p)
    {
        if (m_nKept == MAX_KEPT)
            return false;
        m_pFirst = ::new (p) SBlock{m_pFirst};
        ++m_nKept;
        return true;
    }

private:
    struct SBlock
    {
        SBlock* pNext;
    };
    SBlock* m_pFirst = nullptr;
    std::size_t m_nKept = 0;
};

thread_local CBoxStorage t_BoxStorage;

// Pillow and second-solid forms travel as 1000 and 1001 in the element record.
constexpr int FORM_STORED_3 = 1000;
constexpr int FORM_STORED_4 = 1001;

int FormToStored(int nForm)
{
    return nForm == 3 ? FORM_STORED_3 : nForm == 4 ? FORM_STORED_4 : nForm;
}

int FormFromStored(int nForm)
{
    return nForm == FORM_STORED_3 ? 3 : nForm == FORM_STORED_4 ? 4 : nForm;
}

} // namespace

void AddLoadBaseProperties(CPropertyList& list)
{
    using W = CBASEWork;
    BuildCommonProperties(list);
    AddStringProperty(list, "BatchID", &W::GetBatchID, &W::SetBatchID);
    AddStringProperty(list, "Route", &W::GetRoute, &W::SetRoute);
    AddStringProperty(list, "BranchCode", &W::GetBranchCode, &W::SetBranchCode);
    AddStringProperty(list, "AssortCode", &W::GetAssortCode, &W::SetAssortCode);
}

CGLBox::CGLBox()
{
    CGLBox::InitializeElement();
}

CGLBox::CGLBox(float x, float fHeight, float y, const std::string& strName,
               const std::string& strBarCode, int nId, float fLength, float fBoxHeight,
               float fWidth, float r, float g, float b, CGLElement* pParent)
{
    CGLBox::InitializeElement();
    m_fPositionX = x;
    m_fPositionZ = fHeight;
    m_fPositionY = y;
    m_strName = strName;
    m_strBarCode = strBarCode;
    m_nId = nId;
    m_fLength = fLength;
    m_fHeight = fBoxHeight;
    m_fWidth = fWidth;
    m_fColor1R = r;
    m_fColor1G = g;
    m_fColor1B = b;
    m_pParentDevice = pParent;
}

void* CGLBox::operator new(std::size_t nSize, std::align_val_t nAlign)
{
    if (KEEP_STORAGE && nSize == sizeof(CGLBox))
        if (void* p = t_BoxStorage.Take())
            return p;
    return ::operator new(nSize, nAlign);
}

void CGLBox::operator delete(void* p, std::size_t nSize, std::align_val_t nAlign) noexcept
{
    if (p == nullptr)
        return;
    if (KEEP_STORAGE && nSize == sizeof(CGLBox) && t_BoxStorage.Keep(p))
        return;
    ::operator delete(p, nAlign);
}

CGLBox::~CGLBox()
{
    DeleteOwnedObjects();
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
    {
        if (CGLElement* pHolder = m_pParentDevice)
        {
            m_pParentDevice = nullptr;
            pHolder->OnElementDeleted(this);
        }
    }
    else
        m_pParentDevice = nullptr;
}

void CGLBox::InitializeElement()
{
    m_nSegmentCount = 20;
    m_nVersion = BOX_VERSION;
    m_strPendingDestination.clear();
}

void CGLBox::DeleteOwnedObjects()
{
    for (CObject* p : m_OwnedObjects)
        delete p;
    m_OwnedObjects.clear();
}

int CGLBox::ResetForRun()
{
    CBASEWork::ResetForRun();
    DeleteOwnedObjects();
    return 1;
}

int CGLBox::InitializeDeviceLink()
{
    if (m_nSegmentCount < 3)
        m_nSegmentCount = 3;
    return 1;
}

void CGLBox::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        const int nForm = m_nForm;
        m_nForm = FormToStored(nForm);
        try
        {
            CBASEWork::Serialize(ar);
        }
        catch (...)
        {
            m_nForm = nForm;
            throw;
        }
        m_nForm = nForm;
    }
    else
    {
        // An object of schema 1 carries a plain element record without the load part.
        const unsigned int nSchema = ar.GetObjectSchema();
        if (nSchema == 1)
            CGLElement::Serialize(ar);
        else
            CBASEWork::Serialize(ar);
        if (m_nStoredVersion < 16)
            return; // the oldest records end with the element part; 1000/1001 stay as stored
        m_nForm = FormFromStored(m_nForm);
    }

    const int nVer = ar.SerializeVersion(BOX_VERSION, "CGLBox");
    ar.Field<std::int32_t>(m_nSegmentCount);
    // Versions 2 to 5 held items that moved into the load record at 6: read here, never written.
    if (nVer >= BOX_V2_MARK2 && nVer <= BOX_V5_ROUTE)
    {
        std::int32_t nMark = 0;
        ar >> nMark;
        SetLoadMark2(nMark != 0);
    }
    auto replaceDrawing = [this](CObject* pFile, CObject* pData)
    {
        delete AsObject(m_pSavedDXFFile);
        delete AsObject(m_pSavedDXFData);
        m_pSavedDXFFile = reinterpret_cast<CDXFFileEntry*>(pFile);
        m_pSavedDXFData = reinterpret_cast<CDXFDataEntry*>(pData);
    };
    if (nVer == BOX_V3_DRAWING)
    {
        std::int32_t nHas = 0;
        ar >> nHas;
        if (nHas != 0)
        {
            CObject* pFile = ReadRecordInPlace(ar, "CDXFFileEntry");
            CObject* pData = nullptr;
            try
            {
                pData = ReadRecordInPlace(ar, "CDXFDataEntry");
            }
            catch (...)
            {
                delete pFile;
                throw;
            }
            replaceDrawing(pFile, pData);
        }
    }
    else if (nVer == BOX_V4_DRAWING_OBJ || nVer == BOX_V5_ROUTE)
    {
        // The box holds the file entry before the data entry is read: a failing data record
        // leaves nothing read without an owner.
        replaceDrawing(ReadOwnedObject(ar, "CDXFFileEntry"), nullptr);
        m_pSavedDXFData = reinterpret_cast<CDXFDataEntry*>(ReadOwnedObject(ar, "CDXFDataEntry"));
    }
    ar.FieldIn(nVer, BOX_V5_ROUTE, BOX_V6, m_strRoute);
    ar.FieldIn(nVer, BOX_V5_ROUTE, BOX_V6, m_strBranchCode);
}

void CGLBox::AddClassProperties(CPropertyList& list)
{
    AddLoadBaseProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    RemovePowerProperty(list);
    using B = CGLBox;
    AddStringProperty(list, "BarCode", &B::GetBarCode, &B::SetBarCode);
    AddStringProperty(list, "Destination", &B::GetDestination, &B::SetDestination);
    AddFloatProperty(list, "XworldPosition", &B::GetXworldPosition, &B::SetXworldPosition);
    AddFloatProperty(list, "YworldPosition", &B::GetYworldPosition, &B::SetYworldPosition);
    AddFloatProperty(list, "ZworldPosition", &B::GetZworldPosition, &B::SetZworldPosition);
}

void CGLBox::Draw(CQoremuView* pView)
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (!IsVisible())
        bShape = 0;
    glLoadName(static_cast<GLuint>(m_nId));
    if (bShape && GetShape() != nullptr && GetShape()->HasMesh())
        GetShape()->DrawWithPickName(pView, m_nId); // the load's own mesh in place of its body
    else if (bShape)
    {
        ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
        switch (m_nForm)
        {
        case 0:
            DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
            break;
        case 1:
            DrawTube(m_fLength * 0.5, m_fHeight, m_nSegmentCount, 1); // upright
            break;
        case 2:
            glPushMatrix();
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
            glTranslatef(0.0f, -m_fWidth * 0.5f, -m_fLength * 0.5f);
            DrawTube(m_fLength * 0.5, m_fWidth, m_nSegmentCount, 1); // lying across
            glPopMatrix();
            break;
        case 3:
            DrawBoxShape2(m_fLength, m_fHeight, m_fWidth, 1);
            break;
        case 4:
            glPushMatrix();
            glTranslatef(m_fLength * 0.5f, m_fHeight * 0.5f, 0.0f);
            glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
            glTranslatef(-m_fHeight * 0.5f, -m_fLength * 0.5f, 0.0f);
            DrawBoxShape2(m_fHeight, m_fLength, m_fWidth, 1);
            glPopMatrix();
            break;
        default:
            break;
        }
    }
    glPopMatrix();
}
