/*
 * Turns product entries into loads and feeds them to the next device at a timed rate. AddEntry
 * puts finished boxes straight into the work list, while in pallet mode it stacks cases on one
 * open pallet that joins the list only through FlushPallet. TransferStep takes loads from the
 * front of that list, and IsBatchReleased can hold them back. The current batch text links these
 * parts: TransferStep sets it from the first load, the release check compares it and GetDrawColor
 * picks the colour from it. A part-filled pallet is not released until something flushes it.
 */
#include "devices/loads/StockProductSource.h"

#include "control/controllers/GLShippingController2.h"
#include "customer/TobrelPallet.h"
#include "customer/TobrelProducts.h"
#include "devices/loads/TobrelBox.h"
#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLStockProductSource, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    STOCK_SOURCE_V1 = 1,
    STOCK_SOURCE_VERSION = STOCK_SOURCE_V1,
};
// Bounds the count read from a model file before Serialize loops over it.
constexpr int kMaxRelated = 100000; // related elements one record may name
} // namespace

CGLStockProductSource::CGLStockProductSource()
{
    CGLStockProductSource::InitializeElement();
}

CGLStockProductSource::~CGLStockProductSource() = default;

void CGLStockProductSource::InitializeElement()
{
    // The base class runs first so that the size and colour set below are the ones that stand.
    CGLElement::InitializeElement();
    // The own settings start at their members' initial values: only construction runs this, and
    // a held open pallet must not be let go of here.
    SetSize(0.5f, 0.5f, 0.7f);
    SetColor1(0.1f, 0.6f, 0.5f);
}

void CGLStockProductSource::SetNumbers(int nFloor, int nArea, int nLevel, int nEntry)
{
    m_nFloorNo = nFloor;
    m_nAreaNo = nArea;
    m_nLevelNo = nLevel;
    m_nEntryNo = nEntry;
}

void CGLStockProductSource::SetRate(int n)
{
    m_nRate = n;
    // The integer division drops fractions before the cast: a rate of 300 gives 12 s, and 1000
    // gives 3 s rather than 3.6.
    if (n > 0)
        m_fInterval = static_cast<float>(3600 / n);
}

// ---- Simulation ----

int CGLStockProductSource::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    // An empty source falls back to batch "0", which draws it in its own colour 1. The elapsed
    // time stands still meanwhile, so waiting empty earns no releases in advance.
    if (m_WorkList.empty())
    {
        if (m_strCurrentBatch != "0")
            m_strCurrentBatch = "0";
        return 0;
    }
    if (m_nRate <= 0)
        return 0; // no rate is an endless interval: nothing is released
    m_fElapsed += fDt;
    if (m_fElapsed < m_fInterval)
        return 0;
    // A released load is paid for afterwards, one interval per case. A pallet of 12 leaves the
    // count at 12; the next 11 due intervals bring it down to 1 and end here, and the twelfth lets
    // the next load through. A box leaves 1, so its successor may go at the next interval.
    if (--m_nSkipCount > 0)
    {
        m_fElapsed -= m_fInterval;
        return 0;
    }
    // The decrement takes a count of 0 to -1; this brings it back to 0 for a load that is neither
    // box nor pallet and sets no count of its own.
    m_nSkipCount = 0;
    CGLElement* pLoad = m_WorkList.front();
    if (pLoad == nullptr || m_pNextDevice == nullptr)
        return 0;
    // The batch must be taken from the load before IsBatchReleased is asked below, because that
    // method reads the member and not the load.
    if (auto* pBox = CachedCast<CTobrelBox>(pLoad))
    {
        m_strCurrentBatch = pBox->GetBatch();
        m_nSkipCount = 1;
    }
    else if (auto* pPallet = CachedCast<CTobrelPallet>(pLoad))
    {
        m_strCurrentBatch = pPallet->GetBatch();
        m_nSkipCount = pPallet->GetCaseTotal();
    }
    if (pLoad->GetLength() > m_pNextDevice->GetFreeRoom(this, pLoad))
    {
        // For a box this means another try at the next sub-step: with an interval of 12 s and
        // steps of 0.5 s, 12.0 goes back to 11.5 and is due again one step later.
        m_fElapsed -= fDt; // this sub-step does not count
        return 0;
    }
    // The interval is used up before the batch check and the hand-over, so a load held or refused
    // there waits for a later interval instead of trying at each sub-step. Subtracting, rather
    // than setting 0, keeps the remainder and so the average rate.
    m_fElapsed -= m_fInterval;
    if (!IsBatchReleased())
        return 0;
    if (m_pNextDevice->AddBox(pLoad) == 0)
        return 1; // refused: kept first for the next interval; dropped, the case would be lost
    // The load leaves the list only after the next device has accepted it, so a refusal loses
    // nothing and keeps the order.
    m_WorkList.erase(m_WorkList.begin());
    // The watched load is known by name, not by pointer, so nothing dangles if it is deleted.
    // Clearing the name afterwards makes the message appear once per watch.
    if (!m_strWatchedLoad.empty() && pLoad->GetName() == m_strWatchedLoad)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(m_strName +
                                        qtext::Format(" Floor %d Area %d Level %d Entry %d",
                                                      m_nFloorNo, m_nAreaNo, m_nLevelNo,
                                                      m_nEntryNo) +
                                        " : Batch " + m_strCurrentBatch + " entry finished.",
                                    0, 14, this);
        m_strWatchedLoad.clear();
    }
    return 1;
}

bool CGLStockProductSource::IsBatchReleased()
{
    // No batch, or "0", has nothing to wait for.
    if (m_strCurrentBatch.empty() || m_strCurrentBatch == "0")
        return true;
    // The first shipping controller found among the related elements decides alone. Batches are
    // compared as numbers: a next batch of 3 lets batches up to 3 go and holds batch 4. Without a
    // controller the source runs freely.
    for (const auto& [strName, pElement] : GetNeighbourMap2())
        if (auto* pController = dynamic_cast<CGLShippingController2*>(pElement))
            return pController->GetNextBatch() >= LeadingInt(m_strCurrentBatch);
    return true;
}

void CGLStockProductSource::WatchHeadLoad()
{
    // With an empty list an earlier watch stays in force.
    if (!m_WorkList.empty() && m_WorkList.front() != nullptr)
        m_strWatchedLoad = m_WorkList.front()->GetName();
}

void CGLStockProductSource::OnElementDeleted(CGLElement* pGone)
{
    // Without this, FlushPallet would queue a deleted pallet and AddEntry would go on stacking
    // cases on it.
    if (pGone != nullptr && pGone == m_pOpenPallet)
        m_pOpenPallet = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

int CGLStockProductSource::ResetForRun()
{
    m_fElapsed = 0.0f;
    return 1;
}

// ---- Entries ----

std::string CGLStockProductSource::BoxNamePrefix(const std::string& strCode) const
{
    std::string str = strCode;
    // Overwrites the fifth character from the end: "ABC-1234" becomes "BOX2_ABC_1234_". The code
    // must have at least five characters, or the index would wrap below zero; both callers check
    // this first.
    str[str.size() - 5] = '_';
    return "BOX2_" + str + "_";
}

CTobrelBox* CGLStockProductSource::MakeBox(const CTobrelProduct& product,
                                           const CStockProductEntry& entry, int nQuantity)
{
    if (m_pDocument == nullptr || product.m_strCode.size() < 5)
        return nullptr;
    int nId = 0;
    const std::string strName = m_pDocument->NewElementName(BoxNamePrefix(product.m_strCode), &nId);
    const bool bPallet = m_nMode == 2;
    auto* pBox = new CTobrelBox(
        0.0f, 0.0f, 0.0f, strName, m_strBoxBarCode, nId, bPallet ? 0.15f : product.m_fBoxLength,
        bPallet ? 0.05f : product.m_fBoxHeight, bPallet ? 0.1f : product.m_fBoxWidth,
        product.m_fRed, product.m_fGreen, product.m_fBlue, m_pNextDevice);
    pBox->SetDocument(m_pDocument);
    pBox->SetDestination(m_strBoxDestination);
    CTobrelItemFields& item = pBox->GetItem();
    item.m_strCode = product.m_strCode;
    item.m_strName = product.m_strName;
    item.m_strBatch = entry.m_strBatch;
    item.m_strArea = entry.m_strArea;
    item.m_strTruck = entry.m_strTruck;
    item.m_strStore = entry.m_strStore;
    item.m_strSlipNo = entry.m_strSlipNo;
    // These slots have a fixed order, which MakeDummyBox repeats; change both together.
    item.m_aCounts[0] = product.m_nFirstCount;
    item.m_aCounts[1] = product.m_nBoxesPerPallet;
    item.m_aCounts[2] = product.m_nPiecesPerBox;
    item.m_nQuantity = nQuantity;
    pBox->SetPlacedDevice(0); // it turns with whatever carries it
    // The box is now in the model but not yet queued; AddEntry appends it to the work list.
    m_pDocument->AddElement(pBox);
    pBox->SetParentDevice(this);
    return pBox;
}

CTobrelDummyBox* CGLStockProductSource::MakeDummyBox(const CTobrelProduct& product,
                                                     const CStockProductEntry& entry, int nCount)
{
    if (product.m_strCode.size() < 5)
        return nullptr;
    // The caller owns the result. It is not added to the document as an element, since it becomes
    // part of a pallet; AddEntry wraps it in a unique_ptr at once.
    auto* pBox = new CTobrelDummyBox;
    // Named as a box is, numbered by the document like every load the source makes.
    pBox->m_strName = BoxNamePrefix(product.m_strCode);
    int nId = 0;
    // Without a document the name stays the bare prefix, so it is not unique.
    if (m_pDocument != nullptr)
        pBox->m_strName = m_pDocument->NewElementName(pBox->m_strName, &nId);
    const bool bPallet = m_nMode == 2;
    // In pallet mode each case has the same fixed size, whatever the product's own box measures.
    pBox->m_fLength = bPallet ? 0.15f : product.m_fBoxLength;
    pBox->m_fHeight = bPallet ? 0.05f : product.m_fBoxHeight;
    pBox->m_fWidth = bPallet ? 0.1f : product.m_fBoxWidth;
    pBox->m_fColor[0] = product.m_fRed;
    pBox->m_fColor[1] = product.m_fGreen;
    pBox->m_fColor[2] = product.m_fBlue;
    pBox->SetText16(m_strBoxDestination);
    CTobrelItemFields& item = pBox->m_Item;
    item.m_strCode = product.m_strCode;
    item.m_strName = product.m_strName;
    item.m_strBatch = entry.m_strBatch;
    item.m_strArea = entry.m_strArea;
    item.m_strTruck = entry.m_strTruck;
    item.m_strStore = entry.m_strStore;
    item.m_strSlipNo = entry.m_strSlipNo;
    item.m_aCounts[0] = product.m_nFirstCount;
    item.m_aCounts[1] = product.m_nBoxesPerPallet;
    item.m_aCounts[2] = product.m_nPiecesPerBox;
    item.m_nQuantity = nCount;
    return pBox;
}

CTobrelPallet* CGLStockProductSource::MakePallet()
{
    if (m_pDocument == nullptr)
        return nullptr;
    int nId = 0;
    const std::string strName = m_pDocument->NewElementName("PALLET2_", &nId);
    auto* pPallet = new CTobrelPallet(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument);
    pPallet->SetLocation(0, 0, 0);
    // The form is kept and stored as a float along with the pallet's measures, and is cut to a
    // whole number here.
    pPallet->SetForm(static_cast<int>(m_fPalletForm));
    pPallet->SetColor1(m_fPalletColor[0], m_fPalletColor[1], m_fPalletColor[2]);
    pPallet->SetSize(m_fPalletLength, m_fPalletWidth, m_fPalletHeight);
    pPallet->SetPackCount(m_nPalletCapacity); // boxes per pallet
    pPallet->SetPlacedDevice(0);
    pPallet->SetDocument(m_pDocument);
    m_pDocument->AddElement(pPallet);
    pPallet->SetParentDevice(this);
    // Only remembered, not queued: TransferStep cannot release the pallet while cases are still
    // being stacked.
    m_pOpenPallet = pPallet;
    return pPallet;
}

void CGLStockProductSource::FlushPallet()
{
    // With no open pallet this does nothing, so callers may flush without checking first.
    if (m_pOpenPallet == nullptr)
        return;
    m_WorkList.push_back(m_pOpenPallet);
    m_pOpenPallet = nullptr;
}

int CGLStockProductSource::AddEntry(const std::string& strProduct, const CStockProductEntry& entry)
{
    const CTobrelProduct* pProduct = TrackProductTable(strProduct);
    if (pProduct == nullptr)
        return -1;
    if (m_nMode == 2)
    {
        // A copy, because the case count is reduced for each further pallet while the caller's
        // entry stays as it was.
        CStockProductEntry work = entry;
        // One pass fills one pallet. With capacity 12, 8 cases already stacked and an entry of 20,
        // the passes place 4, 12 and 4 cases; two pallets are queued, and the third stays open
        // with 8 free places, which is the result.
        for (;;)
        {
            // On floor 1 a change of store closes the pallet, so stores are not mixed on it; on
            // other floors cases of different stores may share one.
            if (m_nFloorNo == 1 && work.m_strStore != m_strCurrentStore)
            {
                FlushPallet();
                m_strCurrentStore = work.m_strStore;
            }
            if (m_pOpenPallet == nullptr && MakePallet() == nullptr)
                return -1;
            int nLeft = 0;
            for (int n = work.m_nCases; n >= 1; --n)
            {
                std::unique_ptr<CTobrelDummyBox> pBox(MakeDummyBox(*pProduct, work, 1));
                if (pBox == nullptr)
                    return -1;
                // Must come before the move below, which leaves pBox empty.
                m_pOpenPallet->CopyIdentity(*pBox);
                // A pallet stacked to its height limit takes no more: the entry fails rather
                // than drop the cases left over.
                if (!m_pOpenPallet->AddDummyBox(std::move(pBox)))
                    return -1;
                if (m_pOpenPallet->GetCaseTotal() == m_nPalletCapacity)
                {
                    FlushPallet();
                    // The case just placed is number n counting down, so n - 1 remain. If that is
                    // 0 the loop ends with no pallet open and the result is 0; the next entry
                    // starts a new pallet.
                    nLeft = n - 1;
                    break;
                }
            }
            if (nLeft <= 0)
                break;
            work.m_nCases = nLeft;
        }
        return m_pOpenPallet != nullptr ? m_nPalletCapacity - m_pOpenPallet->GetCaseTotal() : 0;
    }
    const int nPer = pProduct->m_nPiecesPerBox;
    // Checked before anything is made: a count of 0 would divide by zero below, and a short code
    // would make MakeBox fail.
    if (nPer <= 0 || pProduct->m_strCode.size() < 5)
        return -1; // no sound split
    // Past this point there is at least one box, so pLast is set when the trace reads it.
    if (entry.m_nCases <= 0)
        return entry.m_nCases;
    // Rounds up, and the last box takes the remainder: 25 cases at 12 per box make 3 boxes of 12,
    // 12 and 1, while 24 make 2 full ones.
    const int nBoxes = (entry.m_nCases + nPer - 1) / nPer;
    CTobrelBox* pLast = nullptr;
    for (int i = 1; i <= nBoxes; ++i)
    {
        const int nQuantity = i < nBoxes ? nPer : entry.m_nCases - nPer * (nBoxes - 1);
        pLast = MakeBox(*pProduct, entry, nQuantity);
        // Boxes queued earlier in this loop stay in the work list.
        if (pLast == nullptr)
            return -1;
        m_WorkList.push_back(pLast);
    }
    // The trace describes the last box alone, so its quantity can be smaller than that of the
    // boxes before it.
    const CTobrelItemFields& item = pLast->GetItem();
    m_strLastEntryTrace =
        m_strName + (m_nMode == 1 ? " created case" : " created box") + ", Code=" + item.m_strCode +
        ", Name=" + item.m_strName + ", Batch=" + item.m_strBatch + ", Area=" + item.m_strArea +
        ", Store=" + item.m_strStore + ", Truck=" + item.m_strTruck +
        ", SlipNo=" + item.m_strSlipNo + qtext::Format(", Box=%02d", item.m_nQuantity);
    if (CElementRegistryServices* pRegistry = RegistryOf(this))
        pRegistry->TraceText(0, 14, "DOCUMENT_CLASS", m_strLastEntryTrace);
    return 0;
}

// ---- Drawing ----

void CGLStockProductSource::GetDrawColor(float& r, float& g, float& b) const
{
    // Colour 1 is set first and remains the answer for the early returns below.
    r = m_fColor1R;
    g = m_fColor1G;
    b = m_fColor1B;
    if (m_strCurrentBatch.empty() || m_strCurrentBatch == "0")
        return;
    // Batches 1 to 6 use slots 0 to 5, and higher ones repeat every seven: 7 gives 0 and so slot
    // 6, 8 gives 1 and so slot 0. Each slot is three floats, so batch 2 reads elements 3 to 5.
    int n = LeadingInt(m_strCurrentBatch);
    if (n > 6)
        n %= 7;
    if (n < 0 || n > 6)
        return;
    const int nSlot = n == 0 ? 6 : n - 1;
    r = m_aBatchColor[3 * nSlot];
    g = m_aBatchColor[3 * nSlot + 1];
    b = m_aBatchColor[3 * nSlot + 2];
}

void CGLStockProductSource::Draw(CQoremuView* pView) const
{
    float r = 0, g = 0, b = 0;
    GetDrawColor(r, g, b);
    glPushMatrix();
    // The element's number goes on the OpenGL name stack, so a hit in selection mode can be traced
    // back to this source.
    glLoadName(static_cast<GLuint>(m_nId));
    glTranslatef(0.0f, 0.1f * m_fHeight, 0.0f);
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // The common drawing decides through bShape whether the source's own shape is drawn.
    if (bShape)
    {
        SetGLColor(r, g, b);
        for (int i = 0; i < 4; ++i)
        {
            glPushMatrix();
            // Slabs 0.2 of the Height thick repeat every 0.4 of it, leaving equal gaps: at Height
            // 0.7 they are 0.14 thick and 0.28 apart.
            glTranslatef(0.0f, 0.4f * m_fHeight * static_cast<float>(i), 0.0f);
            DrawBox(m_fLength, 0.2 * m_fHeight, m_fWidth, 1);
            glPopMatrix();
        }
    }
    glPopMatrix();
}

void CGLStockProductSource::ShowContextMenu()
{
    TrackElementMenu(0, 460, this);
}

// ---- Archive, copy, properties ----

CGLElement* CGLStockProductSource::Create()
{
    ShowMessageBox("CGLStockProductSource::Create() not implemented!");
    return nullptr;
}

void CGLStockProductSource::Copy(CGLElement* /*pTarget*/)
{
    ShowMessageBox("CGLStockProductSource::Copy() not implemented!");
}

void CGLStockProductSource::Serialize(CArchive& ar)
{
    // Loading and storing run through the same calls down to the IsStoring branch, so the order of
    // these fields is the file format; moving one makes existing files unreadable.
    CGLElement::Serialize(ar);
    // The stored version is not looked at: every version holds these fields in this order.
    ar.SerializeVersion(STOCK_SOURCE_VERSION, CArchive::EVERY_VERSION, "CGLStockProductSource");
    for (int* pn : {&m_nReservedSetting, &m_nMode, &m_nPalletCapacity, &m_nReserved, &m_nFloorNo,
                    &m_nAreaNo, &m_nLevelNo, &m_nEntryNo, &m_nRate})
        ar.Field<std::int32_t>(*pn);
    ar.Field(m_fInterval);
    ar.Field(m_fElapsed);
    for (float& f : m_aBatchColor)
        ar.Field(f);
    for (float* pf : {&m_fPalletLength, &m_fPalletHeight, &m_fPalletWidth, &m_fPalletColor[0],
                      &m_fPalletColor[1], &m_fPalletColor[2], &m_fPalletForm})
        ar.Field(*pf);
    for (std::string* p :
         {&m_strBoxBarCode, &m_strCurrentBatch, &m_strBoxDestination, &m_strCurrentStore})
        ar.Field(*p);
    if (ar.IsStoring())
    {
        // The two empty references keep their places in the record, because loading reads two
        // before the open pallet.
        ar.WriteObject(nullptr); // batch controller: none in this program
        ar.WriteObject(nullptr); // box reference: none
        ar.WriteObject(m_pOpenPallet);
        const auto& related = GetNeighbourMap2();
        ar << static_cast<std::int32_t>(related.size());
        for (const auto& [strName, pElement] : related)
        {
            ar << strName;
            ar.WriteObject(pElement);
        }
        return;
    }
    // References to other records; what this program does not build is read and left alone.
    ar.ReadObject(nullptr);
    ar.ReadObject(nullptr);
    m_pOpenPallet = static_cast<CTobrelPallet*>(ar.ReadObject(RUNTIME_CLASS(CTobrelPallet)));
    std::int32_t nCount = 0;
    ar >> nCount;
    if (nCount < 0 || nCount > kMaxRelated)
        throw CArchiveException(CArchiveException::badIndex,
                                "The model file is damaged: a stock product source names " +
                                    std::to_string(nCount) + " related elements.");
    ar.CheckCount(static_cast<std::uint32_t>(nCount), 1 + 2); // a name and a reference at least
    for (std::int32_t i = 0; i < nCount; ++i)
    {
        std::string strName;
        ar >> strName;
        auto* pElement = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
        // Name and reference have both been read by now, so skipping an entry leaves the archive
        // at the start of the next one.
        if (pElement == nullptr || pElement == this)
            continue;
        ReadElementMapEntry(NeighbourMap2(), strName, pElement, this);
    }
    // Neither value is in the file, so both are cleared here and do not carry over from before
    // loading.
    m_nSkipCount = 0;
    m_strWatchedLoad.clear();
    if (ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
}

void CGLStockProductSource::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    using S = CGLStockProductSource;
    // The position in this list is also the index into m_aBatchColor, three per batch: Batch3Green
    // is 7, the second float of slot 2. Names and colours must keep the same order.
    static const char* const s_aNames[21] = {
        "Batch1Red", "Batch1Green", "Batch1Blue", "Batch2Red", "Batch2Green", "Batch2Blue",
        "Batch3Red", "Batch3Green", "Batch3Blue", "Batch4Red", "Batch4Green", "Batch4Blue",
        "Batch5Red", "Batch5Green", "Batch5Blue", "Batch6Red", "Batch6Green", "Batch6Blue",
        "Batch7Red", "Batch7Green", "Batch7Blue"};
    // The index is a template argument because each property needs accessor functions of its own;
    // the fold adds the 21 properties in index order.
    [&]<int... I>(std::integer_sequence<int, I...>)
    {
        (AddFloatProperty(list, s_aNames[I], &S::GetBatchColor<I>, &S::SetBatchColor<I>), ...);
    }
    (std::make_integer_sequence<int, 21>{});
}
