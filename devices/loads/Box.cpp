#include "devices/loads/Box.h"

#include "devices/loads/LoadShapes.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "elements/GL3DSGraphic.h"
#include "geometry/GLSolids.h"
#include "geometry/LoadModels.h"
#include "platform/Archive.h"
#include "platform/BlockStorage.h"
#include "platform/Prefetch.h"

#include <GL/gl.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLBox, CBASEWork, VERSIONABLE_SCHEMA | 2)

namespace
{
// A box object of schema 1 holds a plain element record, no load part.
constexpr unsigned int BOX_SCHEMA_V1_ELEMENT_ONLY = 1;

enum : int
{
    BOX_V2_MARK2 = 2,       // + the pallet-last mark (up to v5)
    BOX_V3_DRAWING = 3,     // + drawing pair read in place (this version only)
    BOX_V4_DRAWING_OBJ = 4, // drawing pair as objects (v4, v5)
    BOX_V5_ROUTE = 5,       // + Route and BranchCode (this version only)
    BOX_V6 = 6,             // everything above moved into the load record
    BOX_VERSION = BOX_V6,
};

// The storage of boxes. Boxes live side by side in chunks of 2 MiB that the system may back with
// huge pages, as other elements do; but boxes are made and absorbed by the ten thousand, so each
// chunk here holds only boxes, keeps its own list of free blocks (linked through their first
// bytes) and its count of boxes, and a chunk whose last box goes is given back once another empty
// chunk is kept: a model that once held many boxes does not keep their memory, and one whose
// boxes come and go in turn (a line absorbs the oldest while its source makes new ones) does not
// have the system map and clear a chunk again for every chunk's worth of boxes. Boxes may come
// and go on any thread.
// Boxes come and go mostly on the step's thread, one at a time: an uncontended lock is one flag
// set and cleared, where a mutex would call into the thread library for every box made, fetched
// ahead and absorbed. The storage holds it only for a few stores, or while a chunk is mapped or
// given back, which a waiting thread sits out yielding.
class CStorageLock
{
public:
    void lock()
    {
        while (m_bHeld.exchange(true, std::memory_order_acquire))
            while (m_bHeld.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() { m_bHeld.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_bHeld{false};
};

class CBoxStorage
{
public:
    static constexpr std::size_t CHUNK = BlockStorage::CHUNK;
    static constexpr std::size_t BLOCK = (sizeof(CGLBox) + 63) & ~std::size_t{63};

    void* Take()
    {
        std::lock_guard<CStorageLock> lock(m_Lock);
        if (m_pCurrent == nullptr || !m_pCurrent->HasRoom())
        {
            m_pCurrent = nullptr;
            for (SChunk* p : m_Chunks)
                if (p->HasRoom())
                {
                    m_pCurrent = p;
                    break;
                }
            if (m_pCurrent == nullptr && !NewChunk())
            {
                NoteNext();
                return nullptr;
            }
        }
        void* p = m_pCurrent->Take();
        NoteNext();
        return p;
    }
    // The block Take gives next, where it is known without looking through the chunks (null
    // otherwise). Asked after every box a source makes, only to fetch that block ahead: it is
    // noted under the lock wherever it changes and read without the lock, whose exchange waited
    // on every store the step had not yet written out. On the thread that makes and absorbs the
    // boxes it is exact; a block another thread took since is only fetched for nothing.
    const void* Next() const { return m_pNext.load(std::memory_order_relaxed); }
    void Give(void* p)
    {
        std::lock_guard<CStorageLock> lock(m_Lock);
        SChunk* pChunk = SChunk::Of(p);
        pChunk->Give(p);
        // The next box takes the block freed last, so a full current chunk rarely makes Take
        // look through the others.
        if (m_pCurrent == nullptr || !m_pCurrent->HasRoom())
            m_pCurrent = pChunk;
        if (pChunk->nBoxes == 0 && pChunk != m_pCurrent && KeepsEmptyChunkBesides(pChunk))
        {
            std::erase(m_Chunks, pChunk);
            BlockStorage::UnmapChunk(pChunk);
        }
        NoteNext();
    }

private:
    struct SBlock
    {
        SBlock* pNext;
    };
    // The chunk's head takes its first block; the boxes follow.
    struct SChunk
    {
        SBlock* pFree = nullptr;
        std::size_t nCarved = 1; // blocks handed out at least once, the head's included
        std::size_t nBoxes = 0;

        static SChunk* Of(void* p)
        {
            return reinterpret_cast<SChunk*>(reinterpret_cast<std::uintptr_t>(p) & ~(CHUNK - 1));
        }
        bool HasRoom() const { return pFree != nullptr || (nCarved + 1) * BLOCK <= CHUNK; }
        const void* Next() const
        {
            if (pFree != nullptr)
                return pFree;
            return HasRoom() ? reinterpret_cast<const char*>(this) + BLOCK * nCarved : nullptr;
        }
        void* Take()
        {
            ++nBoxes;
            if (SBlock* p = pFree)
            {
                pFree = p->pNext;
                return p;
            }
            return reinterpret_cast<char*>(this) + BLOCK * nCarved++;
        }
        void Give(void* p)
        {
            pFree = ::new (p) SBlock{pFree};
            --nBoxes;
        }
    };
    static_assert(sizeof(SChunk) <= BLOCK);

    // Asked only when a chunk's last box goes: the chunks are few (a chunk holds about a
    // thousand boxes).
    bool KeepsEmptyChunkBesides(const SChunk* pChunk) const
    {
        return std::ranges::any_of(m_Chunks, [pChunk](const SChunk* p)
                                   { return p != pChunk && p->nBoxes == 0; });
    }

    // A chunk of its own: a chunk never shares a huge page with the heap, and its memory goes
    // back to the system when it is released.
    bool NewChunk()
    {
        void* p = BlockStorage::MapChunk();
        if (p == nullptr)
            return false;
        m_pCurrent = ::new (p) SChunk;
        m_Chunks.push_back(m_pCurrent);
        return true;
    }

    // Under the lock, after every change of the current chunk or of its blocks.
    void NoteNext()
    {
        m_pNext.store(m_pCurrent != nullptr ? m_pCurrent->Next() : nullptr,
                      std::memory_order_relaxed);
    }

    CStorageLock m_Lock;
    std::vector<SChunk*> m_Chunks;
    SChunk* m_pCurrent = nullptr;
    std::atomic<const void*> m_pNext{nullptr}; // what Next gives
};

[[gnu::always_inline]] inline bool IsStoredBox(std::size_t nSize, std::align_val_t nAlign)
{
    // Asked for every box made, fetched ahead and absorbed: the answer for the box's own
    // alignment is kept.
    static const bool s_bKept = BlockStorage::Keeps(sizeof(CGLBox), alignof(CGLBox));
    if (nSize != sizeof(CGLBox))
        return false;
    return nAlign == std::align_val_t{alignof(CGLBox)}
               ? s_bKept
               : BlockStorage::Keeps(nSize, static_cast<std::size_t>(nAlign));
}

// Never destroyed: a box deleted while the program ends still finds its chunk.
CBoxStorage& BoxStorage()
{
    static CBoxStorage* const s_pStorage = new CBoxStorage;
    return *s_pStorage;
}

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

// The fields' initialisers are the values InitializeElement sets: a new box is not set up twice.
CGLBox::CGLBox() = default;

// Flattened, as the load and element bases': a source makes boxes all through a run.
[[gnu::flatten]] CGLBox::CGLBox(float x, float fHeight, float y, const std::string& strName,
                                const std::string& strBarCode, int nId, float fLength,
                                float fBoxHeight, float fWidth, float r, float g, float b,
                                CGLElement* pParent)
{
    SetLocalX(x);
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
    if (IsStoredBox(nSize, nAlign))
    {
        if (void* p = BoxStorage().Take())
            return p;
        throw std::bad_alloc();
    }
    return CGLElement::operator new(nSize, nAlign); // a subclass's size
}

const void* CGLBox::PrefetchNextStorage()
{
    if (!IsStoredBox(sizeof(CGLBox), std::align_val_t{alignof(CGLBox)}))
        return nullptr;
    const void* p = BoxStorage().Next();
    // Unrolled: a fetch is one instruction, where the loop's count and compare were three more
    // for each of the box's lines.
    if (p != nullptr)
#pragma GCC unroll 64
        for (std::size_t n = 0; n < sizeof(CGLBox); n += 64)
            qmem::PrefetchForWrite(static_cast<const char*>(p) + n);
    return p;
}

void CGLBox::operator delete(void* p, std::size_t nSize, std::align_val_t nAlign) noexcept
{
    if (p == nullptr)
        return;
    if (IsStoredBox(nSize, nAlign))
    {
        BoxStorage().Give(p);
        return;
    }
    CGLElement::operator delete(p, nSize, nAlign);
}

// Flattened, as the load and element bases' destructors: every load absorbed runs it.
[[gnu::flatten]] CGLBox::~CGLBox()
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
        if (nSchema == BOX_SCHEMA_V1_ELEMENT_ONLY)
            CGLElement::Serialize(ar);
        else
            CBASEWork::Serialize(ar);
        if (m_nStoredVersion <= ELEMENT_V15_COORDINATE)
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
    CBASEWork::AddClassProperties(list);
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

void CGLBox::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (!IsVisible() && !IsShowingHiddenElements(pView))
        bShape = 0;
    glLoadName(static_cast<GLuint>(m_nId));
    // The world points are not refreshed here: drawing only reads the model, so a run drawn
    // every step saves what the same run saves headless; whoever reads the points refreshes them.
    if (bShape && GetShape() != nullptr && GetShape()->HasMesh())
        GetShape()->DrawWithPickName(pView, m_nId); // the load's own mesh in place of its body
    // A drawing (often one borrowed from a translater, shared by many loads) is not replayed for
    // a pick: the box is picked by its own shape.
    else if (bShape && DrawingDataHoldsData(m_pDXFData) && !IsSelectRendering())
        DrawDrawingData(pView);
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
            DrawSackShape(m_fLength, m_fHeight, m_fWidth, 1);
            break;
        case 4:
            glPushMatrix();
            glTranslatef(m_fLength * 0.5f, m_fHeight * 0.5f, 0.0f);
            glRotatef(90.0f, 0.0f, 0.0f, 1.0f); // lying on its side over form 0's footprint
            DrawSackShape(m_fHeight, m_fLength, m_fWidth, 1);
            glPopMatrix();
            break;
        default:
            break;
        }
    }
    glPopMatrix();
}
