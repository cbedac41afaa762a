/*
 * Fills passing carriers with the containers and cartons that a batch file lists for them, then
 * hands them to the next device. A batch path is split into its parts, checked against the
 * device's filters and either queued behind the running batch or read at once, after which its
 * records are grouped by carrier bar code. Arriving carriers wait in the work list, and the
 * transfer step fills the front one when the next device has room. When the count of remaining
 * carriers runs out, the connected batch operators are told. The column map must be loaded before
 * records are grouped or carriers filled, because every record field is looked up through it.
 */
#include "devices/loads/NizumiDevice.h"

#include "control/BatchFileReader.h"
#include "control/GLBatchOperator.h"
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/PathFunctions.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <cfloat>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLNizumiDevice, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// These numbers stand in saved models and gate each field in Serialize, so a new field needs a new
// number and the existing ones must keep their meaning.
enum : int
{
    NIZUMI_V1 = 1,         // offered batch, batch ID, the six container and carton sizes
    NIZUMI_V2_READER = 2,  // + the batch reader
    NIZUMI_V3_AREA = 3,    // + JobArea
    NIZUMI_V4_WORK = 4,    // + WorkType
    NIZUMI_V5_COUNT = 5,   // + area part, remaining carriers
    NIZUMI_V6_PARTS = 6,   // + picking and terminal parts
    NIZUMI_V7_QUEUE = 7,   // + running batch, queued batches
    NIZUMI_V8_FILTER = 8,  // + terminal filter
    NIZUMI_V9_PATTERN = 9, // + picking pattern, column map
    NIZUMI_VERSION = NIZUMI_V9_PATTERN,
    // + the front carrier was filled already and refused: written only while such a carrier
    // waits, so that every other record stays version 9.
    NIZUMI_V10_FILLED_FRONT = 10,
};
const char* const NIZUMI_DEVICE_SECTION = "NizumiDevice";
constexpr int kMaxWaiting = 10;           // carriers waiting before the device has no room
constexpr int kMaxLoadsPerRecord = 10000; // loads one record may make

// Record field entries of the column map.
enum : int
{
    // These are positions in m_ColumnMap, not columns of the record. Field turns them into the
    // real column, which the picking pattern can move.
    F_STEM = 0,
    F_SORT = 2,
    F_LOCATION = 3,
    F_CARRIER = 4,
    F_PRODUCT = 8,
    F_QUANTITY = 9,
    F_SPLIT = 10,
    F_KUBUN1 = 11,
    F_KUBUN2 = 12,
    F_KUBUN3 = 13,
};
} // namespace

CGLNizumiDevice::CGLNizumiDevice() : m_pBatchReader(std::make_unique<CBatchFileReader>())
{
    // Until a picking pattern is loaded each entry points at the column of the same number.
    for (int i = 0; i < 28; ++i)
        m_ColumnMap[static_cast<std::size_t>(i)] = i;
    CGLNizumiDevice::InitializeElement();
}

CGLNizumiDevice::~CGLNizumiDevice()
{
    RemoveWaitingCarriers();
}

void CGLNizumiDevice::InitializeElement()
{
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    m_fHeight = 0.6f;
    SetColor1(0.4f, 0.3f, 0.2f);
    SetColor2(0.3f, 0.4f, 0.15f);
    SetColor3(0.3f, 0.4f, 0.15f);
    m_fDXFPositionX = 0.0f;
    m_fDXFPositionZ = m_fHeight / 2.0f; // the reference point at half the height
    m_fDXFPositionY = 0.0f;
    // Runs last, so whatever it sets takes the place of the values given above.
    LoadTypeDefaults(this);
}

// ---- Records ----

const std::string& CGLNizumiDevice::Field(const CStringArray& row, int nEntry) const
{
    // Field returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string s_strEmpty;
    if (nEntry < 0 || nEntry >= 28)
        return s_strEmpty;
    // The map comes from a pattern or a saved model, so its value is checked against both ends of
    // the record before use.
    const int nColumn = m_ColumnMap[static_cast<std::size_t>(nEntry)];
    if (nColumn < 0 || static_cast<std::size_t>(nColumn) >= row.m_aTexts.size())
        return s_strEmpty; // a column the record does not reach reads as empty
    return row.m_aTexts[static_cast<std::size_t>(nColumn)];
}

bool CGLNizumiDevice::HasColumnsForSplit(const CStringArray& row) const
{
    const int nColumn = m_ColumnMap[F_SPLIT];
    // The record must reach one column beyond the split column. With the starting map the split is
    // column 10, so 12 columns pass (12 > 11) and 11 do not. The wide type keeps the addition from
    // overflowing on a large map value.
    return static_cast<long long>(row.m_aTexts.size()) > static_cast<long long>(nColumn) + 1;
}

// ---- Batches ----

int CGLNizumiDevice::ReceiveTextJob(const std::string& /*strText1*/, const std::string& strPath,
                                    const std::string& /*strText3*/,
                                    const std::string& /*strText4*/)
{
    // Noted before any check, so a batch that is refused or queued is still remembered as the last
    // one offered.
    m_strOfferedBatch = strPath;
    std::string strFolder, strName, strBatch, strArea, strPicking, strTerminal;
    SplitDirAndFileName(strPath, strFolder, strName);
    if (SplitEFileTitle(strName, strBatch, strArea, strPicking, strTerminal) == 0)
        return 0;
    // An empty filter lets every batch through; a filter that is set must equal its part of the
    // file name exactly.
    if ((!m_strJobArea.empty() && m_strJobArea != strArea) ||
        (!m_strWorkType.empty() && m_strWorkType != strPicking) ||
        (!m_strTerminalFilter.empty() && m_strTerminalFilter != strTerminal))
        return 0;
    // Only one batch runs at a time. A later one waits in order of arrival and answers 0, since it
    // has not started; OnBatchStarted takes it up when the running batch is released.
    if (!m_strActiveBatch.empty())
    {
        m_QueuedBatches.push_back(strPath);
        return 0;
    }
    m_strActiveBatch = strPath;
    CPickingPatternInfo::ColumnTable columns{};
    // The terminal part of the file name selects the pattern, and the pattern brings the column
    // map. This must come before GroupCarriers, which would otherwise read the carrier code from
    // the columns of the previous batch.
    LoadPickingPattern(strTerminal, m_pPickingPattern, columns, DocumentOf(m_pDocument));
    std::copy(columns.begin(), columns.end(), m_ColumnMap.begin());
    m_strBatchID = strBatch;
    m_strAreaNo = strArea;
    m_strPickingNo = strPicking;
    m_strTerminalNo = strTerminal;
    // The old records and groups go before the new file is read, so nothing of the previous batch
    // can be put on a carrier of this one.
    m_pBatchReader->Clear();
    ClearCarrierGroups();
    m_pBatchReader->ReadFile(strPath, 0, m_pDocument);
    GroupCarriers();
    // Counts distinct carrier codes, not records: five records for two carriers give 2.
    m_nRemainingCarriers = static_cast<int>(m_CarrierGroups.size());
    return 1;
}

// Builds the lookup that FillCarrier uses: for each carrier bar code, the record groups that go on
// it, in the order of the reader's key list. If group A has two records for carrier 7 and group B
// has one, carrier 7 gets A, B.
void CGLNizumiDevice::GroupCarriers()
{
    m_CarrierGroups.clear();
    for (const std::string& strKey : m_pBatchReader->m_listKeys)
    {
        const auto it = m_pBatchReader->m_mapGroups.find(strKey);
        if (it == m_pBatchReader->m_mapGroups.end())
            continue;
        for (const CStringArray* pRow : it->second)
        {
            std::vector<std::string>& keys = m_CarrierGroups[Field(*pRow, F_CARRIER)];
            // A group with several records for one carrier is entered once, or FillCarrier would
            // load the whole group again for each record.
            if (std::find(keys.begin(), keys.end(), strKey) == keys.end())
                keys.push_back(strKey);
        }
    }
}

int CGLNizumiDevice::OnBatchStarted(const std::string& strPath)
{
    // With no batch running the notice starts its file: else nothing would start the first
    // batch of a device whose model brings none. The operator sent it, so it is not told again.
    if (m_strActiveBatch.empty() && !strPath.empty())
        return StartBatchFile(strPath) == 1 ? 0 : 1;
    // Once a batch is running, only a notice that names it counts. It frees the device for the
    // next queued batch; any other path is answered with 1 and changes nothing.
    if (strPath != m_strActiveBatch)
        return 1;
    m_strActiveBatch.clear();
    if (m_QueuedBatches.empty())
        return 0;
    // Copied, not referenced, because the erase that follows destroys the front entry.
    const std::string strNext = m_QueuedBatches.front();
    m_QueuedBatches.erase(m_QueuedBatches.begin());
    // The operator did not send this batch, so it is told of it, but only when the batch did
    // start. The first operator found on the connection is enough.
    if (StartBatchFile(strNext) == 1)
    {
        const std::string& strName = ControlConnectName(1);
        for (CConnectionPos pos = FindIncomingConnection(this, strName); pos;)
            if (auto* pOperator = dynamic_cast<CGLBatchOperator*>(GetNextConnection(strName, pos)))
            {
                pOperator->AnnounceBatchFile(strNext, this);
                break;
            }
    }
    return 0;
}

void CGLNizumiDevice::ClearCarrierGroups()
{
    m_CarrierGroups.clear();
}

// Reports the running batch by the four parts of its file name to every batch operator on the
// incoming control connection. Connected elements of other classes are passed over by the cast.
void CGLNizumiDevice::TellBatchOperators()
{
    const std::string& strName = ControlConnectName(1);
    for (CConnectionPos pos = FindIncomingConnection(this, strName); pos;)
        if (auto* pOperator = dynamic_cast<CGLBatchOperator*>(GetNextConnection(strName, pos)))
            pOperator->StartMatchingBatches(m_strBatchID, m_strAreaNo, m_strPickingNo,
                                            m_strTerminalNo, this);
}

// ---- Carriers ----

int CGLNizumiDevice::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    // Held here while it waits: it is no longer its previous element's, and leaves with the device.
    pLoad->SetParentDevice(this);
    // Room is not checked here: a caller has to ask GetFreeRoom first. Carriers leave in the order
    // they are added.
    m_WorkList.push_back(pLoad);
    return 1;
}

float CGLNizumiDevice::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLNizumiDevice::PeekFreeRoom(pFrom);
}

float CGLNizumiDevice::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    // Room is all or nothing, so FLT_MAX passes a comparison with any carrier length. The limit is
    // tested with "greater than": with ten waiting there is still room for one more, and with
    // eleven there is none.
    return static_cast<int>(m_WorkList.size()) > kMaxWaiting ? 0.0f : FLT_MAX;
}

void CGLNizumiDevice::OnElementDeleted(CGLElement* pGone)
{
    // Known only by its address: a carrier made later at the same address must be filled.
    if (pGone != nullptr && pGone == m_pFilledCarrier)
        m_pFilledCarrier = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

// Passes on as many waiting carriers as the next device takes in this step. Each one is filled at
// the last moment, just before it is handed over, so it gets the records of the batch running
// then.
int CGLNizumiDevice::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    // Set from the list as it stands before the loop, so the device counts as busy for the step in
    // which its last carrier leaves.
    m_bBusy = !m_WorkList.empty();
    if (m_pNextDevice == nullptr)
        return 1;
    while (!m_WorkList.empty())
    {
        CGLElement* pCarrier = m_WorkList.front();
        // Strictly first in, first out: when the front carrier does not fit, those behind it wait
        // too, even a shorter one.
        if (m_pNextDevice->GetFreeRoom(this, pCarrier) < pCarrier->GetLength())
            break;
        // Taken off the list before the hand-over, so a carrier that the next device accepts is
        // never in both places.
        m_WorkList.erase(m_WorkList.begin());
        // A carrier that was refused after filling is still marked, and is offered again without a
        // second load.
        if (pCarrier != m_pFilledCarrier)
            FillCarrier(pCarrier);
        m_pFilledCarrier = nullptr;
        pCarrier->SetBatchID(m_strBatchID);
        if (m_pNextDevice->AddBox(pCarrier) == 0)
        {
            // Refused: the carrier stays first, filled, for the next sub-step.
            m_WorkList.insert(m_WorkList.begin(), pCarrier);
            m_pFilledCarrier = pCarrier;
            break;
        }
        // A repeating pattern never uses up the count. Without a pattern, or with one that does
        // not repeat, every carrier handed over counts, whether or not records were found for it.
        if (m_pPickingPattern == nullptr || !m_pPickingPattern->Repeats())
            --m_nRemainingCarriers;
        // With three carriers the count goes 3, 2, 1, 0 and the operators are told after the
        // third. A further carrier takes it to -1 and they are told again.
        if (m_nRemainingCarriers <= 0)
            TellBatchOperators();
    }
    return 1;
}

// Builds the loads of every record group entered for the carrier's bar code. A group of one record
// is split into containers and single cartons by its quantities; a group of several records goes
// into one shared container, one carton per record.
void CGLNizumiDevice::FillCarrier(CGLElement* pCarrier)
{
    const auto itCarrier = m_CarrierGroups.find(pCarrier->GetBarCode());
    // A carrier whose code the batch does not name travels on as it came.
    if (itCarrier == m_CarrierGroups.end())
        return;
    for (const std::string& strKey : itCarrier->second)
    {
        const auto itGroup = m_pBatchReader->m_mapGroups.find(strKey);
        if (itGroup == m_pBatchReader->m_mapGroups.end())
            return;
        const std::vector<CStringArray*>& rows = itGroup->second;
        if (rows.size() == 1)
        {
            const CStringArray& row = *rows.front();
            if (!HasColumnsForSplit(row))
            {
                ShowMessageBox("Invalid Recode Size");
                return;
            }
            // A quantity q of 10 with a split n of 3 gives three containers holding 10 / 3 = 3
            // pieces each and 10 % 3 = 1 single carton.
            const int q = LeadingInt(Field(row, F_QUANTITY));
            const int n = LeadingInt(Field(row, F_SPLIT));
            int nContainers = 0, nSingles = 0;
            // Without a split every piece becomes its own carton, which also keeps zero out of the
            // divisions below. A negative split makes no loads at all.
            if (n == 0)
                nSingles = q;
            else if (n > 0)
            {
                // With fewer pieces than containers the share would be zero, so no container is
                // made: 2 pieces split by 3 give two single cartons.
                if (q / n > 0)
                    nContainers = n;
                nSingles = q % n;
            }
            // The loads one record makes are bounded, not its pieces: a large quantity still
            // splits into containers of q / n pieces.
            nContainers = std::min(nContainers, kMaxLoadsPerRecord);
            nSingles = std::min(nSingles, kMaxLoadsPerRecord);
            for (int i = 0; i < nContainers; ++i)
            {
                CGLOricon* pOricon = BuildOricon(&row, i);
                if (pOricon == nullptr)
                    return;
                // The division is reached only when nContainers is above zero, and that requires n
                // above zero.
                if (CGLBoxOfCarton* pCarton = BuildCarton(row, q / n, 0))
                    pOricon->AddCarton(pCarton);
                pCarrier->AddBox(pOricon);
            }
            for (int i = 0; i < nSingles; ++i)
                if (CGLBoxOfCarton* pCarton = BuildCarton(row, 1, i))
                    pCarrier->AddBox(pCarton);
            continue;
        }
        // Built without a record, as several records share this container; its codes are filled in
        // from them below.
        CGLOricon* pOricon = BuildOricon(nullptr, 0);
        if (pOricon == nullptr)
            return;
        const CStringArray* pLast = nullptr;
        for (const CStringArray* pRow : rows)
        {
            if (!HasColumnsForSplit(*pRow))
            {
                ShowMessageBox("Invalid Recode Size");
                pCarrier->AddBox(pOricon); // the container built so far keeps a holder
                return;
            }
            const int q = LeadingInt(Field(*pRow, F_QUANTITY));
            // The record's whole quantity goes into one carton here. The split column has to be
            // present but is not used for the amount.
            if (CGLBoxOfCarton* pCarton = BuildCarton(*pRow, q, 0))
                pOricon->AddBox(pCarton);
            // Each record overwrites these values, so the container ends up with those of the
            // group's last record.
            pOricon->SetKubun(1, Field(*pRow, F_KUBUN1));
            pOricon->SetKubun(2, Field(*pRow, F_KUBUN2));
            pOricon->SetKubun(3, Field(*pRow, F_KUBUN3));
            pOricon->SetShiwakeCode(Field(*pRow, F_SORT));
            pLast = pRow;
        }
        if (pLast != nullptr)
        {
            // The suffix tells how a load came about: _C1 for a shared container, _S1, _S2 and so
            // on for split containers, _B1, _B2 and so on for cartons.
            pOricon->SetBarCode(Field(*pLast, F_STEM) + "_C1");
            pOricon->SetKenpinKubun(Field(*pLast, F_KUBUN2));
        }
        pCarrier->AddBox(pOricon);
    }
}

// Makes one carton that stands for nPieces pieces, takes its codes from the record and enters it
// in the document. The caller still has to put it on a carrier or in a container. The answer is
// null only when the device has no document.
CGLBoxOfCarton* CGLNizumiDevice::BuildCarton(const CStringArray& row, int nPieces, int nIndex)
{
    if (m_pDocument == nullptr)
        return nullptr;
    int nId = 0;
    const std::string strName = m_pDocument->NewElementName("BOX_OF_CARTON_", &nId);
    auto* pCarton =
        new CGLBoxOfCarton(0.0f, 0.0f, 0.0f, strName, m_strBarCode, nId, m_fBoxLength, m_fBoxHeight,
                           m_fBoxWidth, m_fColor3R, m_fColor3G, m_fColor3B, this);
    pCarton->SetDocument(m_pDocument);
    pCarton->SetPlacedDevice(0); // it turns and moves with whatever carries it
    pCarton->SetInnersPerOuter(1);
    pCarton->SetInnerPieces(nPieces);
    pCarton->SetHandlingCode("2");
    pCarton->SetLocationCode(Field(row, F_LOCATION));
    pCarton->SetProductCode(Field(row, F_PRODUCT));
    pCarton->AddQuantity(nPieces);
    // The outer entry takes the carton's size, so showing the OUTER unit keeps it.
    pCarton->SetOuterSize(m_fBoxLength, m_fBoxWidth, m_fBoxHeight);
    pCarton->SetPackUnit("OUTER");
    // The index counts from 0 and the bar code from 1, so index 0 gives _B1.
    pCarton->SetBarCode(Field(row, F_STEM) + qtext::Format("_B%d", nIndex + 1));
    pCarton->SetKubun(1, Field(row, F_KUBUN1));
    pCarton->SetKubun(2, Field(row, F_KUBUN2));
    pCarton->SetKubun(3, Field(row, F_KUBUN3));
    pCarton->SetShiwakeCode(Field(row, F_SORT));
    m_pDocument->AddElement(pCarton);
    return pCarton;
}

// Makes an empty container in the device's container size and second colour and enters it in the
// document. With a null record its bar code and sorting codes are left for the caller to set.
CGLOricon* CGLNizumiDevice::BuildOricon(const CStringArray* pRow, int nIndex)
{
    if (m_pDocument == nullptr)
        return nullptr;
    int nId = 0;
    const std::string strName = m_pDocument->NewElementName("ORICON_", &nId);
    auto* pOricon = new CGLOricon(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument, nullptr);
    pOricon->SetDocument(m_pDocument);
    pOricon->SetPlacedDevice(0);
    pOricon->SetHeight(m_fOriconHeight);
    pOricon->SetWidth(m_fOriconWidth);
    pOricon->SetLength(m_fOriconLength);
    pOricon->SetColor1(m_fColor2R, m_fColor2G, m_fColor2B);
    if (pRow != nullptr)
    {
        pOricon->SetBarCode(Field(*pRow, F_STEM) + qtext::Format("_S%d", nIndex + 1));
        pOricon->SetKubun(1, Field(*pRow, F_KUBUN1));
        pOricon->SetKubun(2, Field(*pRow, F_KUBUN2));
        pOricon->SetKubun(3, Field(*pRow, F_KUBUN3));
        pOricon->SetShiwakeCode(Field(*pRow, F_SORT));
    }
    m_pDocument->AddElement(pOricon);
    return pOricon;
}

void CGLNizumiDevice::RemoveWaitingCarriers()
{
    m_pFilledCarrier = nullptr;
    CElementList carriers;
    // The list is emptied before anything is removed, so a deletion notice that comes back to this
    // device cannot disturb the loop below.
    carriers.swap(m_WorkList);
    // Without a document, or while it is closing, the carriers are only let go of and not removed
    // here.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // Each pointer is looked up in the document's list just before its removal, as an earlier
    // removal may have taken that element along.
    for (CGLElement* p : carriers)
        if (p != nullptr && m_pDocument->IsInElementList(p))
            m_pDocument->RemoveElement(p, 1);
}

// Drops everything a run has gathered: records, waiting carriers, groups, running and queued
// batches, and the pattern. The column map and the four name parts keep their last values until
// the next batch replaces them.
int CGLNizumiDevice::ResetForRun()
{
    m_pBatchReader->Clear();
    m_strOfferedBatch.clear();
    RemoveWaitingCarriers();
    ClearCarrierGroups();
    m_nRemainingCarriers = 0;
    m_strActiveBatch.clear();
    m_QueuedBatches.clear();
    m_pPickingPattern.reset();
    m_bBusy = false;
    return 1;
}

// ---- Drawing ----

void CGLNizumiDevice::Draw(CQoremuView* pView) const
{
    glLoadName(static_cast<GLuint>(m_nId));
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // With a height of 0.6 the plates are 0.06 thick. The lower one is centred at 0.03, and
        // the second shift adds to the first, so the upper one is centred at 0.63, resting on the
        // posts.
        const float fPlate = 0.1f * m_fHeight;
        glPushMatrix();
        glTranslatef(0.0f, fPlate / 2.0f, 0.0f);
        DrawBox(m_fLength, fPlate, m_fWidth, 1);
        glTranslatef(0.0f, m_fHeight, 0.0f);
        DrawBox(m_fLength, fPlate, m_fWidth, 1);
        glPopMatrix();
        // A post is a twentieth of the length and width, and its centre is set in by half of that,
        // so its outer faces are flush with the plates: at length 0.8 it is 0.04 thick, centred at
        // 0.38 and ending at 0.4.
        const float fPostL = m_fLength / 20.0f, fPostW = m_fWidth / 20.0f;
        for (int ix : {-1, 1})
            for (int iy : {-1, 1})
            {
                glPushMatrix();
                glTranslatef(ix * (m_fLength / 2.0f - m_fLength / 40.0f), m_fHeight / 2.0f,
                             iy * (m_fWidth / 2.0f - m_fWidth / 40.0f));
                DrawBox(fPostL, m_fHeight, fPostW, 1);
                glPopMatrix();
            }
    }
    glPopMatrix();
}

void CGLNizumiDevice::ShowContextMenu()
{
    TrackElementMenu(9, 448, this);
}

// ---- Archive, properties, profile ----

void CGLNizumiDevice::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A model saved while a refused carrier waits filled must not fill it again once opened.
    std::int32_t bFilledFront =
        m_pFilledCarrier != nullptr && !m_WorkList.empty() && m_WorkList.front() == m_pFilledCarrier
            ? 1
            : 0;
    const int v = ar.SerializeVersion(ar.IsStoring() && bFilledFront ? NIZUMI_V10_FILLED_FRONT
                                                                     : NIZUMI_VERSION,
                                      NIZUMI_V10_FILLED_FRONT, "CGLNizumiDevice");
    // The order of the fields from here on is the record format. The same calls save and load, so
    // a field that is moved would make existing models unreadable.
    ar.Field(v, NIZUMI_V1, m_strOfferedBatch);
    ar.Field(v, NIZUMI_V1, m_strBatchID);
    for (float* pf : {&m_fOriconHeight, &m_fOriconLength, &m_fOriconWidth, &m_fBoxHeight,
                      &m_fBoxLength, &m_fBoxWidth})
        ar.Field(v, NIZUMI_V1, *pf);
    if (v >= NIZUMI_V2_READER)
        m_pBatchReader->Serialize(ar);
    ar.Field(v, NIZUMI_V3_AREA, m_strJobArea);
    ar.Field(v, NIZUMI_V4_WORK, m_strWorkType);
    ar.Field(v, NIZUMI_V5_COUNT, m_strAreaNo);
    ar.Field<std::int32_t>(v, NIZUMI_V5_COUNT, m_nRemainingCarriers);
    ar.Field(v, NIZUMI_V6_PARTS, m_strPickingNo);
    ar.Field(v, NIZUMI_V6_PARTS, m_strTerminalNo);
    ar.Field(v, NIZUMI_V7_QUEUE, m_strActiveBatch);
    if (v >= NIZUMI_V7_QUEUE)
        ar.StringList(m_QueuedBatches);
    ar.Field(v, NIZUMI_V8_FILTER, m_strTerminalFilter);
    if (v >= NIZUMI_V9_PATTERN)
    {
        // A flag goes ahead of the pattern because a device may have none. On loading, the flag
        // decides whether a pattern is created and read or an existing one is dropped.
        std::int32_t bPattern = m_pPickingPattern != nullptr ? 1 : 0;
        ar.Field(bPattern);
        if (bPattern != 0)
        {
            if (m_pPickingPattern == nullptr)
                m_pPickingPattern = std::make_unique<CPickingPatternInfo>();
            m_pPickingPattern->Serialize(ar);
        }
        else if (!ar.IsStoring())
            m_pPickingPattern.reset();
        for (int& n : m_ColumnMap)
            ar.Field<std::int32_t>(n);
    }
    // A record older than this version has no such field, and the default 0 then means that the
    // front carrier is not filled yet.
    ar.Field(v, NIZUMI_V10_FILLED_FRONT, bFilledFront, 0);
    m_nVersion = NIZUMI_VERSION;
    if (!ar.IsStoring())
    {
        // The running batch's records came with the model: its carriers are found by them as
        // before the save.
        GroupCarriers();
        // The address of the filled carrier means nothing in a new session, so the record holds
        // only a flag, and the front of the loaded work list is marked again.
        m_pFilledCarrier = bFilledFront != 0 && !m_WorkList.empty() ? m_WorkList.front() : nullptr;
        if (ar.m_pElementDocument != nullptr)
            m_pDocument = ar.m_pElementDocument;
    }
}

void CGLNizumiDevice::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    using D = CGLNizumiDevice;
    AddLengthProperty(list, "OriconLength", &D::GetOriconLength, &D::SetOriconLength);
    AddLengthProperty(list, "OriconHeight", &D::GetOriconHeight, &D::SetOriconHeight);
    AddLengthProperty(list, "OriconWidth", &D::GetOriconWidth, &D::SetOriconWidth);
    AddLengthProperty(list, "BoxLength", &D::GetBoxLength, &D::SetBoxLength);
    AddLengthProperty(list, "BoxHeight", &D::GetBoxHeight, &D::SetBoxHeight);
    AddLengthProperty(list, "BoxWidth", &D::GetBoxWidth, &D::SetBoxWidth);
    AddStringProperty(list, "JobArea", &D::GetJobAreaText, &D::SetJobArea);
    AddStringProperty(list, "WorkType", &D::GetWorkType, &D::SetWorkType);
    AddStringProperty2(list, "BatchID", &D::GetBatchIDText, &D::SetBatchIDText);
}

void CGLNizumiDevice::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // These three entries of the common list are taken out again for this device.
    for (const char* psz : {"Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    using D = CGLNizumiDevice;
    // The entry names repeat those of the device's own size, so the container and carton sizes
    // each get a group of their own to keep them apart.
    CPropertyList& caseGroup = AddPropertyGroup(list, "Dimention-Case")->GetChildren();
    AddLengthProperty(caseGroup, "Length", &D::GetOriconLength, &D::SetOriconLength);
    AddLengthProperty(caseGroup, "Height", &D::GetOriconHeight, &D::SetOriconHeight);
    AddLengthProperty(caseGroup, "Width", &D::GetOriconWidth, &D::SetOriconWidth);
    CPropertyList& boxGroup = AddPropertyGroup(list, "Dimention-Box")->GetChildren();
    AddLengthProperty(boxGroup, "Length", &D::GetBoxLength, &D::SetBoxLength);
    AddLengthProperty(boxGroup, "Height", &D::GetBoxHeight, &D::SetBoxHeight);
    AddLengthProperty(boxGroup, "Width", &D::GetBoxWidth, &D::SetBoxWidth);
}

// The key names have to match those in ReadProfile exactly, or a saved value is not found again.
// The container sizes are stored under Case and the carton sizes under Bara.
void CGLNizumiDevice::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    auto f = [&](const char* pszKey, float fValue)
    { WriteProfileFloat(strSection, strFile, pszKey, fValue); };
    f("Length", m_fLength);
    f("Height", m_fHeight);
    f("Width", m_fWidth);
    f("CaseLength", m_fOriconLength);
    f("CaseHeight", m_fOriconHeight);
    f("CaseWidth", m_fOriconWidth);
    f("BaraLength", m_fBoxLength);
    f("BaraHeight", m_fBoxHeight);
    f("BaraWidth", m_fBoxWidth);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileColor3(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
}

void CGLNizumiDevice::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using D = CGLNizumiDevice;
    // Values go in through the setters, not straight into the fields, so any check or follow-up in
    // a setter applies to profile values too.
    auto f = [&](const char* pszKey, auto get, void (D::*set)(float))
    { SyncProfileFloat(strSection, strFile, pszKey, this, get, set); };
    f("Length", &D::GetLength, &D::SetLength);
    f("Height", &D::GetHeight, &D::SetHeight);
    f("Width", &D::GetWidth, &D::SetWidth);
    f("CaseLength", &D::GetOriconLength, &D::SetOriconLength);
    f("CaseHeight", &D::GetOriconHeight, &D::SetOriconHeight);
    f("CaseWidth", &D::GetOriconWidth, &D::SetOriconWidth);
    f("BaraLength", &D::GetBoxLength, &D::SetBoxLength);
    f("BaraHeight", &D::GetBoxHeight, &D::SetBoxHeight);
    f("BaraWidth", &D::GetBoxWidth, &D::SetBoxWidth);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileColor3(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", this, &D::GetForm, &D::SetForm);
}

void CGLNizumiDevice::ExchangeProfileDefaults(int bWrite)
{
    // One call serves both directions: bWrite chooses, and the two lambdas bind this device to the
    // section and file they are handed.
    ExchangeProfileSection(
        bWrite, NIZUMI_DEVICE_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
