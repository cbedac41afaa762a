/*
 * Feeds containers to the next device at a fixed interval, tagging them from a batch list of text
 * triples or from queued order lines. The step makes a container, keeps it as pending while the
 * next device lacks room or refuses it, and enters it in the document once it is accepted. Batch
 * codes are taken from the list after that acceptance, so a refusal loses nothing. The rest of the
 * code stores the source's state in a versioned archive record, offers its properties and type
 * defaults, and draws its stand.
 */
#include "devices/loads/OriconSource.h"

#include "data/PickingRecords.h"
#include "devices/loads/HeldLoad.h"
#include "devices/loads/LoadShapes.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PickingCart.h"
#include "devices/loads/SourceOrders.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUnits.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "kernel/PathFunctions.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLOriconSource, CGLPalletOfBaraSource, VERSIONABLE_SCHEMA | 2)

namespace
{
// Objects of schema 2 on carry the source's own record after its base.
constexpr unsigned int ORICON_SOURCE_SCHEMA_V2_OWN_RECORD = 2;

// Each value is the archive version that brought a change, and Serialize compares the stored
// version with them. A new field needs a new value at the end, because older records are read by
// these same numbers.
enum : int
{
    OS_V2_BATCH = 2,      // + batch list
    OS_V3_OPERATION = 3,  // + BatchOperation
    OS_V4_AREA = 4,       // + a copy of Area (versions 4 and 5)
    OS_V5_DOUBLE = 5,     // + DoubleSide
    OS_V6_AREA_GONE = 6,  // the copy of Area gone
    OS_V7_PENDING = 7,    // + the show-pending values
    OS_V8_FILES = 8,      // + batch files
    OS_V9_TIMES = 9,      // elapsed and Interval moved to the base record
    OS_V10_PATTERN = 10,  // + picking pattern
    OS_V11_FORM = 11,     // Form 3 no longer means a cart
    OS_V12_DIVISION = 12, // + container division
    OS_V13_ALPHA = 13,    // + container transparency
    OS_V14_PENDING = 14,  // + the container made and not yet handed over (mid-run only)
    // Version 13 is the normal one to write. Version 14 is written just for a source that holds a
    // pending container, and reading accepts both.
    OS_VERSION = OS_V13_ALPHA,
    OS_NEWEST_READ = OS_V14_PENDING,
};
// Names the section under which the type defaults are written and read back; defaults stored under
// another name would no longer be found.
const char* const ORICON_SOURCE_SECTION = "OriconSource";
constexpr int FORM_TUBE = 3;
constexpr int FORM_CART = 5;
} // namespace

CGLOriconSource::CGLOriconSource()
{
    CGLOriconSource::InitializeElement();
}

CGLOriconSource::~CGLOriconSource()
{
    // A pending container has not been added to the document yet, so the source has to dispose of
    // it itself.
    DiscardPendingContainer();
}

void CGLOriconSource::DiscardPendingContainer()
{
    DiscardUnheld(m_pPendingContainer);
}

void CGLOriconSource::InitializeElement()
{
    m_fLength = 0.6f;
    m_fWidth = 0.5f;
    m_fHeight = 0.4f;
    m_fSourceLength = 0.6f;
    m_fSourceHeight = 0.4f;
    m_fSourceWidth = 0.5f;
    SetColor1(0.2f, 0.2f, 0.7f);
    SetColor2(0.25f, 0.5f, 0.5f);
    // Has to follow the sizes, as it works from m_fHeight: with 0.4 the outlet lies at 0.2.
    UpdateOutletOffset();
    m_fElapsed = 0.0f;
    m_fInterval = 1.0f;
    m_bHoldElapsed = 0;
    m_bBatchOperation = 0;
    m_bDoubleSide = 0;
    m_strArea.clear();
    m_strCurrentBatchFile.clear();
    m_bShowPendingState = m_bShowPendingItems = 0;
    m_QueuedBatchFiles.clear();
    m_pPickingPattern.reset();
    // 24 is the upper end of the 3..24 range that CGLOricon::SetDivision keeps. It reaches a
    // container only when the source's form is the tube.
    m_nContainerDivision = 24;
    m_fContainerTransparency = 1.0f;
    // Comes last so that stored type defaults replace the values set above; called earlier, they
    // would be overwritten.
    LoadTypeDefaults(this);
}

// Puts the outlet at half the container height. Z is the vertical axis here, so a change of
// m_fHeight calls for a new offset.
void CGLOriconSource::UpdateOutletOffset()
{
    m_fOriginX = 0.0f;
    m_fOriginZ = m_fHeight / 2.0f;
    m_fOriginY = 0.0f;
}

// Takes ownership and destroys the pattern held before. With a null pattern, TakeBatchTriple does
// not record triples and the batch runs through once.
void CGLOriconSource::SetPickingPattern(std::unique_ptr<CPickingPatternInfo> pPattern)
{
    m_pPickingPattern = std::move(pPattern);
}

// Replaces both the awaited file and the queue. OnBatchStarted compares against the first and
// takes from the front of the second.
void CGLOriconSource::SetBatchFiles(const std::string& strCurrent,
                                    const std::vector<std::string>& queued)
{
    m_strCurrentBatchFile = strCurrent;
    m_QueuedBatchFiles = queued;
}

// ---- Containers ----

CGLElement* CGLOriconSource::MakeLoad()
{
    // A name and id come from the document, so without one there is no container; callers have to
    // expect null.
    if (m_pDocument == nullptr)
        return nullptr;
    int nId = 0;
    CGLOricon* pContainer = nullptr;
    if (m_nForm == FORM_CART)
    {
        const std::string strName = m_pDocument->NewElementName("PICKING_CART_", &nId);
        pContainer = new CGLPickingCart(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument, nullptr);
    }
    else
    {
        const std::string strName = m_pDocument->NewElementName("ORICON_", &nId);
        pContainer = new CGLOricon(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument, m_pNextDevice);
    }
    // The other forms keep the division their constructor gave them, which is 6 for a CGLOricon.
    if (m_nForm == FORM_TUBE)
        pContainer->SetDivision(m_nContainerDivision);
    DressLoad(pContainer);
    return pContainer;
}

// Does nothing for null or for a load that is not a CGLOricon, since the cast then gives null.
// TransferStep relies on this when it calls before its own null check.
void CGLOriconSource::GivePendingTints(CGLElement* pLoad) const
{
    if (auto* pContainer = dynamic_cast<CGLOricon*>(pLoad))
    {
        pContainer->SetShowPendingItems(m_bShowPendingItems);
        pContainer->SetShowPendingState(m_bShowPendingState);
    }
}

// Makes a container and enters it in the document at once, unlike TransferStep, which waits until
// the next device has taken it.
CGLElement* CGLOriconSource::CreatePallet()
{
    CGLElement* pContainer = MakeLoad();
    if (pContainer == nullptr)
        return nullptr;
    GivePendingTints(pContainer);
    m_pDocument->AddElement(pContainer);
    pContainer->SetFloor(m_nFloor);
    return pContainer;
}

// ---- The step ----

int CGLOriconSource::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    // These early returns come before the time is added, so waiting for a batch, an order line or
    // a next device does not count towards the interval.
    if (m_bBatchOperation && m_BatchList.empty())
        return 0;
    // Batch mode does not wait for order lines, but applies those a scheduler has queued.
    const bool bOrderMode = IsOrderModeOn();
    if (!m_bBatchOperation && bOrderMode && m_OrderLines.IsEmpty())
        return 0;
    if (m_pNextDevice == nullptr)
        return 0;
    // With an interval of 1.0 and steps of 0.25, the fourth step is the first to go on. The time
    // stays at or above the interval until a container is handed over, so a blocked source tries
    // again at each step.
    m_fElapsed += fDt;
    if (m_fElapsed < m_fInterval)
        return 0;
    // A container left from a blocked step is used again; making one each time would use up a new
    // element name on every try.
    if (m_pPendingContainer == nullptr)
    {
        m_pPendingContainer = MakeLoad();
        GivePendingTints(m_pPendingContainer);
    }
    if (m_pPendingContainer == nullptr)
        return 0;
    // Settled once, before anything is taken from the queue, so that the bar code peeked below and
    // the line applied after the handover follow the same decision.
    const bool bOrders = bOrderMode && !m_OrderLines.IsEmpty();
    const float fRoom = m_pNextDevice->GetFreeRoom(this, m_pPendingContainer);
    // For a length of 0.6, room below 0.3 ends the step with 1, room from 0.3 up to and including
    // 0.6 ends it with 0, and more than 0.6 lets the container go.
    if (fRoom < 0.5f * m_fLength)
        return 1;
    if (fRoom <= m_fLength)
        return 0; // a container goes only where its whole length fits
    CGLElement* pContainer = m_pPendingContainer;
    if (m_bBatchOperation)
    {
        // The batch id and bar code are set before AddBox so that the next device can already read
        // them when it decides. The triple itself stays in the list until the container is
        // accepted.
        pContainer->SetBatchID(m_strBatchID);
        if (m_BatchList.size() > 2)
            pContainer->SetBarCode(m_BatchList.front());
    }
    if (bOrders)
        PeekOrderLineBarCode(m_OrderLines, pContainer);
    if (m_pNextDevice->AddBox(pContainer) == 0)
    {
        // Takes this step's time back, so the elapsed time does not grow during refusals: 1.0
        // falls to 0.75 and the next step of 0.25 brings it to 1.0 again.
        if (m_bHoldElapsed == 1)
            m_fElapsed -= fDt;
        return 0;
    }
    // Given up as soon as the next device has it; otherwise the next step would offer the same
    // container again, and a reset would discard one already in use.
    m_pPendingContainer = nullptr;
    m_pDocument->AddElement(pContainer);
    pContainer->SetFloor(m_nFloor);
    SetTransparency(pContainer, m_fContainerTransparency);
    // Starts again from zero, not from the remainder: an elapsed 1.1 against an interval of 1.0
    // does not carry 0.1 over.
    m_fElapsed = 0.0f;
    if (m_bBatchOperation && m_BatchList.size() > 2)
        TakeBatchTriple(pContainer);
    // As for pallets of loose goods: only the order schedulers hear of a finished batch.
    if (bOrders && ApplyOrderLine(pContainer, m_OrderLines, this))
        NotifyConnectedOrderSchedulers(this);
    // Sent last, when the container is in the document and carries its batch and order data.
    SendJobRequest("JobRequestConnect1", this, pContainer, 0, std::string(), false);
    return 1;
}

// Moves the first three texts of the list onto the load as bar code, branch code and sorting code.
// The caller must make sure that at least three are there, as the iterators would otherwise run
// past the end.
void CGLOriconSource::TakeBatchTriple(CGLElement* pLoad)
{
    const auto first = m_BatchList.begin();
    const std::vector<std::string> triple(first, first + 3);
    m_BatchList.erase(first, first + 3);
    // For a repeating pattern with the texts A to F, the first call records A, B, C and the second
    // D, E, F. The list is then empty, the six texts return in their old order, and the third call
    // yields A, B, C again.
    if (m_pPickingPattern != nullptr && m_pPickingPattern->Repeats())
    {
        m_RecordedBatch.insert(m_RecordedBatch.end(), triple.begin(), triple.end());
        if (m_BatchList.empty())
        {
            // One pass of what was recorded comes back, not every pass since the reset.
            m_BatchList.swap(m_RecordedBatch);
            m_RecordedBatch.clear();
        }
    }
    pLoad->SetBarCode(triple[0]);
    pLoad->SetBranchCode(triple[1]);
    pLoad->SetShiwakeCode(triple[2]);
}

// Drops both pending loads, the batch with its recording, the queued files, the pattern and the
// order lines, so a new run starts with nothing to deliver and a full interval ahead.
int CGLOriconSource::ResetForRun()
{
    DiscardPendingContainer();
    DiscardPendingLoad();
    m_BatchList.clear();
    m_QueuedBatchFiles.clear();
    m_RecordedBatch.clear();
    m_fElapsed = 0.0f;
    m_pPickingPattern.reset();
    DeleteObListObjects(m_OrderLines);
    return 1;
}

// Returns 0 when the path is the awaited file, else -1 or 1 by its text order against that file.
// On a match the name is cleared and the next queued file, if there is one, is passed on as a text
// job.
int CGLOriconSource::OnBatchStarted(const std::string& strPath)
{
    if (const int nOrder = strPath.compare(m_strCurrentBatchFile); nOrder != 0)
        return nOrder < 0 ? -1 : 1;
    m_strCurrentBatchFile.clear();
    if (m_QueuedBatchFiles.empty())
        return 0;
    // Copied before the erase, which would leave a reference to the front element dangling.
    const std::string strNext = m_QueuedBatchFiles.front();
    m_QueuedBatchFiles.erase(m_QueuedBatchFiles.begin());
    std::string strFolder, strName, strGroup, strFirst, strSecond, strThird;
    SplitDirAndFileName(strNext, strFolder, strName);
    SplitEFileTitle(strName, strGroup, strFirst, strSecond, strThird);
    ReceiveTextJob(strGroup, strNext, strSecond, strThird); // a source takes no batch file
    return 0;
}

// ---- Reference points and drawing ----

// The points are taken in the drawing's frame after its lift by a tenth of the container height,
// where the stand's slabs start.
void CGLOriconSource::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    SourcePointToWorld(this, 0.0f, 0.1f * m_fHeight, 0.0f, pX, pZ, pY);
}

void CGLOriconSource::GetBoxMin(float* pX, float* pZ, float* pY)
{
    SourcePointToWorld(this, m_fSourceLength, m_fSourceHeight + 0.1f * m_fHeight, 0.0f, pX, pZ, pY);
}

// Gives the same point as GetBoxMin, so the two do not span a volume.
void CGLOriconSource::GetBoxMax(float* pX, float* pZ, float* pY)
{
    GetBoxMin(pX, pZ, pY);
}

void CGLOriconSource::Draw(CQoremuView* pView) const
{
    // The lift of a tenth of the container height must agree with the one in GetLabelPosition and
    // GetBoxMin, or the reference points would part from the drawing.
    DrawSlabStand(this, pView, m_fHeight * 0.1f, m_fSourceLength, 0.2f * m_fSourceHeight,
                  m_fSourceWidth, 0.4f * m_fSourceHeight, true);
}

// ---- Archive ----

void CGLOriconSource::Serialize(CArchive& ar)
{
    const bool bStoring = ar.IsStoring();
    // Objects of an older schema end after the base record; reading on would consume data that
    // belongs to whatever follows.
    const bool bOwnRecord = bStoring || ar.GetObjectSchema() >= ORICON_SOURCE_SCHEMA_V2_OWN_RECORD;
    CGLPalletOfBaraSource::Serialize(ar);
    if (!bOwnRecord)
        return;
    // As the base keeps its pending load, the container waiting for room is kept.
    const int v = ar.SerializeVersion(bStoring && m_pPendingContainer != nullptr ? OS_V14_PENDING
                                                                                 : OS_VERSION,
                                      OS_NEWEST_READ, "CGLOriconSource");
    if (!bStoring && v < OS_V9_TIMES)
    {
        // Records before version 9 carry both times here, and these values replace what the base
        // has set.
        ar.Field(m_fElapsed);
        ar.Field(m_fInterval);
    }
    ar.Field<std::int32_t>(m_bHoldElapsed);
    if (v >= OS_V2_BATCH)
    {
        if (!bStoring)
            m_BatchList.clear();
        ar.StringList(m_BatchList);
    }
    ar.Field<std::int32_t>(v, OS_V3_OPERATION, m_bBatchOperation);
    // Versions 4 and 5 still hold this text, so it must be read even to get past it to the fields
    // behind.
    if (!bStoring && v >= OS_V4_AREA && v < OS_V6_AREA_GONE)
        ar.Field(m_strArea);
    ar.Field<std::int32_t>(v, OS_V5_DOUBLE, m_bDoubleSide);
    ar.Field<std::int32_t>(v, OS_V7_PENDING, m_bShowPendingState);
    ar.Field<std::int32_t>(v, OS_V7_PENDING, m_bShowPendingItems);
    if (v >= OS_V8_FILES)
    {
        ar.Field(m_strCurrentBatchFile);
        if (!bStoring)
            m_QueuedBatchFiles.clear();
        ar.StringList(m_QueuedBatchFiles);
    }
    if (v >= OS_V10_PATTERN)
    {
        // The flag tells a reader whether a pattern follows, and an object is made first if there
        // is none to read into.
        std::int32_t bPattern = m_pPickingPattern != nullptr ? 1 : 0;
        ar.Field(bPattern);
        if (bPattern != 0)
        {
            if (m_pPickingPattern == nullptr)
                m_pPickingPattern = std::make_unique<CPickingPatternInfo>();
            m_pPickingPattern->Serialize(ar);
        }
    }
    // Before version 11, form 3 stood for a cart and now stands for a tube, so an old 3 becomes 5.
    // The form must already have been read by the base.
    if (!bStoring && v < OS_V11_FORM && m_nForm == FORM_TUBE)
        m_nForm = FORM_CART;
    ar.Field<std::int32_t>(v, OS_V12_DIVISION, m_nContainerDivision);
    ar.Field(v, OS_V13_ALPHA, m_fContainerTransparency);
    if (v >= OS_V14_PENDING)
        HeldLoadField(ar, this, m_pPendingContainer);
}

// ---- Properties ----

void CGLOriconSource::AddClassProperties(CPropertyList& list)
{
    CGLPalletOfBaraSource::AddClassProperties(list);
    RemoveColor3Properties(list);
    using S = CGLOriconSource;
    AddTimeProperty(list, "Interval", &S::GetInterval, &S::SetInterval);
    AddBoolProperty(list, "BatchOperation", &S::GetBatchOperation, &S::SetBatchOperation);
    AddBoolProperty(list, "DoubleSide", &S::GetDoubleSide, &S::SetDoubleSide);
    AddStringProperty(list, "Area", &S::GetWorkArea, &S::SetWorkArea);
    // A second name for the value behind Interval, listed as a speed property; setting either one
    // changes both.
    AddSpeedProperty(list, "PartInterval", &S::GetInterval, &S::SetInterval);
    // BatchOperation and JobRequestGrp are not listed a second time: a property list holds each
    // name once, and the first entry already shows and sets them.
}

void CGLOriconSource::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // The general size entry gives way to the size groups added below.
    for (const char* psz : {"Dimention", "Color3", "Speed"})
        RemovePropertyByName(list, psz);
    using S = CGLOriconSource;
    AddSizeGroups(list, "OriconSource", "Dimention-Oricon");
    AddTimeProperty(list, "Interval", &S::GetInterval, &S::SetInterval);
    AddBoolProperty(list, "BatchOperation", &S::GetBatchOperation, &S::SetBatchOperation);
    AddBoolProperty(list, "DrawChildOricon", &S::GetDrawChildOricon, &S::SetDrawChildOricon);
}

// ---- Type defaults ----

void CGLOriconSource::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    // The keys must match those in ReadProfile. The interval is stored as PartInterval, not under
    // its other property name.
    WriteProfileFloat(strSection, strFile, "PartInterval", m_fInterval);
    WriteProfileBool(strSection, strFile, "BatchOperation", m_bBatchOperation != 0);
    WriteSizeDefaults(strSection, strFile, "Oricon");
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
    WriteProfileBool(strSection, strFile, "DrawChildOricon", m_bDrawChildOricon != 0);
}

void CGLOriconSource::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using S = CGLOriconSource;
    SyncProfileFloat(strSection, strFile, "PartInterval", this, &S::GetInterval, &S::SetInterval);
    SyncProfileBool(strSection, strFile, "BatchOperation", this, &S::SetBatchOperation, false);
    ReadSizeDefaults(strSection, strFile, "Oricon");
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", this, &S::GetForm, &S::SetForm);
    SyncProfileBool(strSection, strFile, "DrawChildOricon", this, &S::SetDrawChildOricon, false);
}

void CGLOriconSource::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, ORICON_SOURCE_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
