// The generation step of the pallet source and its data files.
#include "data/PickingRecords.h"
#include "devices/loads/GenerationFile.h"
#include "devices/loads/HeldLoad.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/SourceOrders.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementUnits.h"
#include "elements/SharedFunctions.h"
#include "platform/Text.h"

#include <utility>

#include "platform/Safeguards.h"

namespace
{
// A pallet carries some dozens of boxes: a row that asks for more than this many is no count of
// a pallet, and making its boxes would fill the memory.
constexpr int kMaxRowLoadBoxes = 10000;
} // namespace

// ---- The step ----

int CGLPalletSource::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    const bool bKeyMode = m_nBatchKeyMode == 1 || m_nBatchKeyMode == 2;
    if (m_bBatchDriven)
    {
        if (m_fBatchStart < 0.0f && m_nBatchKeyMode == 0)
            return 0;
        if (m_KeyQueue.empty() && bKeyMode)
            return 0;
    }
    // An order scheduler drives the source by its order lines: none queued, nothing to make.
    const bool bOrderMode = IsOrderModeOn();
    if (bOrderMode && m_OrderLines.IsEmpty())
        return 0;
    const ERule rule = GetRule();
    if (IsHeldBack(this, rule))
        return 0;
    if (m_bGenerationFile)
    {
        if (!m_bRecordValid)
        {
            // Only rows that ran out end a batch; a bad row is passed over and the next sub-step
            // takes the next one, else the rest of the batch would be lost with it.
            const EGenerationRow row = ReadNextGenerationRecord();
            if (row == EGenerationRow::End || row == EGenerationRow::NotLoaded)
                m_fBatchStart = -1.0f;
            if (!m_bRecordValid)
                return 0;
        }
        // A batch's due times count from the batch's start.
        double m = SecondsSinceStart(this);
        if (m_bBatchDriven)
            m -= m_fBatchStart;
        if (m_bFormatTime && m < m_fRecordTime)
            return 0;
    }
    if (rule == ERule::Distribution && !IsInWindow(this))
        return 0;

    if (!CountAndIsDue(fDt, rule) || m_pNextDevice == nullptr)
        return 1;
    if (m_pPending == nullptr)
    {
        m_pPending = BuildPallet();
        if (m_pPending == nullptr)
            return 1;
        m_pPending->SetDivisionCount(m_nDivisionCount);
        SetTransparency(m_pPending, m_fTransparency);
        AssignPalletID(this, m_pPending);
    }
    if (m_pNextDevice->GetFreeRoom(this, m_pPending) < 0.5f * m_fPalletLength)
    {
        OnBlocked(fDt);
        return 0;
    }
    if (m_bGenerationFile && m_bFormatBarcode)
        m_pPending->SetBarCode(m_strRecordBarcode);
    if (bOrderMode)
        PeekOrderLineBarCode(m_OrderLines, m_pPending);
    CGLPallet* pPallet = m_pPending;
    if (m_pNextDevice->AddBox(pPallet) != 0)
    {
        m_pPending = nullptr;
        // In the model before its record is applied: a bar-code file that cannot be read stops
        // the run from inside the record, and the pallet the next device holds must not be lost.
        if (m_pDocument != nullptr)
            m_pDocument->AddElement(pPallet);
        // The record belongs to the pallet that was accepted: a refused pallet keeps it for
        // its next offer, so no row of the file is lost. Used up and counted before the boxes
        // are made, so that a run that goes on after such a stop does not make the row twice.
        m_bRecordValid = 0;
        ++m_nCurrentGenerationCount; // the limit counts pallets the line took, not offers
        if (m_bGenerationFile)
            ApplyGenerationRecord(pPallet);
        else if (m_nLoadCount > 0)
            AddLoadBoxes(pPallet, m_nLoadCount, "UNKOWN");
        if (m_bBatchDriven && !m_KeyQueue.empty() && bKeyMode)
        {
            const std::string strKey = m_KeyQueue.front();
            m_KeyQueue.erase(m_KeyQueue.begin());
            if (m_pPickingPattern != nullptr && m_pPickingPattern->Repeats())
            {
                m_UsedKeys.push_back(strKey);
                if (m_KeyQueue.empty())
                    RequeueUsedKeys();
            }
            pPallet->SetBarCode(strKey);
        }
        // A batch of order lines is an order scheduler's work: only the schedulers hear of it.
        if (bOrderMode && ApplyOrderLine(pPallet, m_OrderLines, this))
            NotifyConnectedOrderSchedulers(this);
    }
    StartNextCount(rule);
    return 1;
}

bool CGLPalletSource::IsOrderModeOn()
{
    return m_OrderMode.Get(*this, [this] { return IsOrderDriven(this); });
}

CGLPallet* CGLPalletSource::BuildPallet()
{
    if (m_pDocument == nullptr)
        return nullptr;
    int nId = 0;
    const std::string strName = m_pDocument->NewElementName("PALLET_", &nId);
    auto* pPallet = new CGLPallet(0.0f, 0.0f, 0.0f, strName, nId, nullptr, this);
    pPallet->SetMaxCount(m_nMaxLoadCount);
    pPallet->SetSize(m_fPalletLength, m_fPalletWidth, m_fPalletHeight);
    pPallet->SetDeckHeight(m_fDeckHeight);
    pPallet->SetColor1(m_fPallet1[0], m_fPallet1[1], m_fPallet1[2]);
    pPallet->SetColor2(m_fPallet2[0], m_fPallet2[1], m_fPallet2[2]);
    pPallet->SetLimit(m_bLimit);
    pPallet->SetDocument(m_pDocument);
    pPallet->SetParentDevice(this);
    pPallet->SetPlacedDevice(0); // it turns and moves with whoever holds it
    pPallet->SetDestination(m_strDestination);
    pPallet->SetForm(m_nForm);
    pPallet->SetBarCode(m_strBarCode);
    pPallet->SetXGap(m_fXGap);
    pPallet->SetYGap(m_fYGap);
    pPallet->SetZGap(m_fZGap);
    pPallet->SetCapacity(m_fPalletCapacity);
    pPallet->SetLayer(GetLayer());
    // The document's load option shows the pallets' pending and done states.
    if (CQoremuDoc* pDoc = DocumentOf(m_pDocument); pDoc && pDoc->GetModelMode() == 1)
    {
        pPallet->SetPendingHighlight(m_bPendingHighlight);
        pPallet->SetDoneHighlight(m_bDoneHighlight);
    }
    return pPallet;
}

CGLElement* CGLPalletSource::CreatePallet()
{
    CGLPallet* pPallet = BuildPallet();
    if (pPallet != nullptr)
        m_pDocument->AddElement(pPallet);
    return pPallet;
}

void CGLPalletSource::ApplyGenerationRecord(CGLPallet* pPallet)
{
    pPallet->SetLocation(m_nRecordBank, m_nRecordBay, m_nRecordLevel);
    if (m_bFormatBarcode)
        pPallet->SetBarCode(m_strRecordBarcode);
    if (m_bFormatDestination)
        pPallet->SetDestination(m_strRecordDestination);
    const std::string strLoad = m_bFormatLoadBarcode ? m_strRecordLoadBarcode : "UNKNOWN";
    if (!m_bFormatLoadCount)
    {
        AddLoadBoxes(pPallet, m_nLoadCount, strLoad);
        return;
    }
    if (!m_bBarcodeFile)
    {
        AddLoadBoxes(pPallet, m_nRecordLoadCount, strLoad);
        return;
    }
    // A barcode the file lacks keeps the source's box size and the box's own colour.
    float L = m_fLoadBoxLength, H = m_fLoadBoxHeight, W = m_fLoadBoxWidth;
    float r = -1.0f, g = -1.0f, b = -1.0f;
    LookUpBarcode(this, strLoad, L, H, W, r, g, b);
    AddSizedLoadBoxes(pPallet, m_nRecordLoadCount, strLoad, L, H, W, r, g, b);
}

void CGLPalletSource::AddLoadBoxes(CGLPallet* pPallet, int nCount, const std::string& strBarcode)
{
    AddSizedLoadBoxes(pPallet, nCount, strBarcode, m_fLoadBoxLength, m_fLoadBoxHeight,
                      m_fLoadBoxWidth, -1.0f, -1.0f, -1.0f);
}

void CGLPalletSource::AddSizedLoadBoxes(CGLPallet* pPallet, int nCount,
                                        const std::string& strBarcode, float fLength, float fHeight,
                                        float fWidth, float r, float g, float b)
{
    if (m_pDocument == nullptr)
        return;
    for (int i = 0; i < nCount; ++i)
    {
        CGLElement* pBox = m_pDocument->CreateBox();
        if (pBox == nullptr)
            return;
        pBox->SetSize(fLength, fWidth, fHeight);
        pBox->SetBarCode(strBarcode);
        if (m_bFormatRGB && r >= 0.0f)
            pBox->SetColor1(r, g, b);
        if (pPallet->AddBox(pBox) == 0)
        {
            // A full pallet: the box would stay in the model at its origin, held by no device.
            // The boxes after it are of the same size and would be refused as well.
            m_pDocument->RemoveElementLater(pBox);
            return;
        }
    }
}

void CGLPalletSource::RequeueUsedKeys()
{
    m_KeyQueue.insert(m_KeyQueue.end(), m_UsedKeys.begin(), m_UsedKeys.end());
    m_UsedKeys.clear();
}

void CGLPalletSource::DiscardPendingPallet()
{
    DestroyHeldLoad(this, std::exchange(m_pPending, nullptr));
}

CGLElement* CGLPalletSource::GetPendingPallet() const
{
    return m_pPending;
}

int CGLPalletSource::ResetForRun()
{
    DiscardPendingPallet();
    ResetGenerationForRun();
    m_strActiveBatch.clear();
    m_QueuedBatches.clear();
    m_pPickingPattern.reset();
    DeleteObListObjects(m_OrderLines);
    return 1;
}

// ---- Records ----

SGenerationLayout CGLPalletSource::GenerationLayout() const
{
    // Bank, bay and level always, the rest by the format. The file is read as it stands: a due
    // time that is not a time of day only passes its row over when the row comes up.
    return {{1, 1, 1, m_bFormatBarcode, m_bFormatTime, m_bFormatDestination, m_bFormatLoadCount,
             m_bFormatLoadBarcode},
            4,
            false};
}

EGenerationRow CGLPalletSource::ReadNextGenerationRecord()
{
    std::array<std::string, 8> f;
    const EGenerationRow row = TakeGenerationRow(this, GenerationLayout(), f);
    switch (row)
    {
    case EGenerationRow::FormatError:
        ReportRecordError(this, m_strGenerationFileName, TakenGenerationRow());
        return row;
    case EGenerationRow::NotLoaded:
    case EGenerationRow::End:
    case EGenerationRow::Skipped: // not a time of day: passed over without a report
        return row;
    case EGenerationRow::Taken:
        break;
    }
    const int nLoadCount = m_bFormatLoadCount ? qtext::Atoi(f[6]) : 0;
    if (nLoadCount > kMaxRowLoadBoxes)
    {
        ReportRecordError(this, m_strGenerationFileName, TakenGenerationRow());
        return EGenerationRow::FormatError;
    }
    m_nRecordBank = qtext::Atoi(f[0]);
    m_nRecordBay = qtext::Atoi(f[1]);
    m_nRecordLevel = qtext::Atoi(f[2]);
    if (m_bFormatBarcode)
        m_strRecordBarcode = f[3];
    if (m_bFormatDestination)
        m_strRecordDestination = f[5];
    if (m_bFormatLoadCount)
        m_nRecordLoadCount = nLoadCount;
    if (m_bFormatLoadBarcode)
        m_strRecordLoadBarcode = f[7];
    m_bRecordValid = 1;
    return row;
}

// ---- Files ----

int CGLPalletSource::ReadDataFile(int nKind, const std::vector<std::string>& names)
{
    if (!IsTableKind(nKind))
        return 0;
    std::string strPath = names.empty() ? std::string() : names.front();
    if (nKind == FILE_BARCODE || strPath.empty()) // the barcode file always by its own name
        strPath = TableFileName(nKind);
    return ReadTableFile(this, nKind, strPath, GenerationLayout()) ? 1 : 0;
}
