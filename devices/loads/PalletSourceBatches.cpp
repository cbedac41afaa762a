// The pallet source's batch and order entry points: batch files started, queued and finished
// for a batch operator, and order files taken for an order scheduler.
#include "control/BatchFileReader.h"
#include "control/GLBatchOperator.h"
#include "data/PickingRecords.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/SourceOrders.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/NamedConnections.h"
#include "kernel/PathFunctions.h"
#include "kernel/TextFunctions.h"

#include "platform/Safeguards.h"

namespace
{
bool IsBatchOperator(const CGLElement* pElement)
{
    return pElement != nullptr && pElement->IsKindOf(RUNTIME_CLASS(CGLBatchOperator));
}
} // namespace

CGLBatchOperator* CGLPalletSource::FindBatchOperator() const
{
    return FindConnectionOfKind<CGLBatchOperator>(this, ControlConnectName(2), true);
}

void CGLPalletSource::AddIncomingConnection(const std::string& strName, CGLElement* pElement)
{
    CGLElement::AddIncomingConnection(strName, pElement);
    // Both tests are needed: another kind of element under this name, or a batch operator under
    // another name, leaves the source running by its own rule.
    if (strName == "ControlConnect2" && IsBatchOperator(pElement))
    {
        m_bBatchDriven = 1;
        // A negative start is the waiting mark: with key mode 0 TransferStep makes nothing until
        // ReceiveTextJob sets a start time.
        m_fBatchStart = -1.0f;
    }
}

bool CGLPalletSource::RemoveNeighbourEverywhere(CGLElement* pElement)
{
    const bool bRemoved = CGLElement::RemoveNeighbourEverywhere(pElement);
    if (IsBatchOperator(pElement))
        m_bBatchDriven = 0;
    return bRemoved;
}

void CGLPalletSource::RemoveIncomingConnectionsFrom(CGLElement* pElement)
{
    CGLElement::RemoveIncomingConnectionsFrom(pElement);
    if (IsBatchOperator(pElement))
        m_bBatchDriven = 0;
}

void CGLPalletSource::RestoreUndoState(CElementUndoState& state)
{
    CGLElement::RestoreUndoState(state);
    CConnectionPos pos;
    // Worked out from the connections, so the base class has to restore those first.
    m_bBatchDriven = HasIncomingConnectionFromClass(this, RUNTIME_CLASS(CGLBatchOperator),
                                                    ControlConnectName(2), pos)
                         ? 1
                         : 0;
}

void CGLPalletSource::SetPickingPattern(std::unique_ptr<CPickingPatternInfo> pPattern)
{
    // The former pattern is destroyed here. Null is allowed: TransferStep then uses each key once,
    // without repeats.
    m_pPickingPattern = std::move(pPattern);
}

int CGLPalletSource::ReceiveTextJob(const std::string& /*strText1*/, const std::string& strPath,
                                    const std::string& /*strText3*/,
                                    const std::string& /*strText4*/)
{
    std::string strFolder, strName, strGroup, strArea, strWork, strFilter;
    SplitDirAndFileName(strPath, strFolder, strName);
    if (SplitEFileTitle(strName, strGroup, strArea, strWork, strFilter) == 0)
        return 0;
    // An empty setting accepts every batch, and so does the job area "nn". A refusal comes before
    // any member is changed, so a running batch goes on untouched.
    if ((!m_strWorkType.empty() && m_strWorkType != strWork) ||
        (!m_strJobArea.empty() && m_strJobArea != "nn" && m_strJobArea != strArea) ||
        (!m_strBatchFilterCode.empty() && m_strBatchFilterCode != strFilter))
        return 0;
    if (!m_strActiveBatch.empty())
    {
        m_QueuedBatches.push_back(strPath);
        return 0;
    }
    LoadPickingPattern(strWork, m_pPickingPattern, m_aColumnMap, DocumentOf(m_pDocument));
    m_strActiveBatch = strPath;
    if (m_nBatchKeyMode == 0)
    {
        // The batch layout first, so that the rows are checked against it.
        m_bFormatDestination = m_bFormatLoadCount = m_bFormatLoadBarcode = 0;
        // With these flags a row holds bank, bay, level, barcode and time. The load count is not
        // among them, so ApplyGenerationRecord puts m_nLoadCount boxes on each pallet, with the
        // barcode "UNKNOWN".
        m_bGenerationFile = m_bFormatBarcode = m_bFormatTime = 1;
        m_strGenerationFileName = strFolder + "G" + EFileNameTail(strName);
        ReadDataFile(102, {m_strGenerationFileName});
        m_nGenerationRow = 0;
        m_bRecordValid = 0; // a row still waiting from the last file is not this batch's
        // TransferStep subtracts this from the run time: in a batch started at 120 s, a row with
        // time 30 falls due at 150 s. It goes back to -1 once the rows run out.
        m_fBatchStart = static_cast<float>(SecondsSinceStart(this));
    }
    else if (m_nBatchKeyMode == 1 || m_nBatchKeyMode == 2)
    {
        m_pBatchReader->Clear();
        m_pBatchReader->ReadFile(strPath, m_aColumnMap[m_nBatchKeyMode == 1 ? 0 : 4], m_pDocument);
        // Replaces keys left from an earlier batch. A file that yields none leaves the source
        // waiting, as TransferStep stops on an empty key queue.
        m_KeyQueue = m_pBatchReader->m_listKeys;
        // Otherwise a repeating pattern would bring the earlier batch's keys back when this queue
        // runs empty.
        m_UsedKeys.clear();
    }
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strPath + " batch started.", 1, 12, this);
    return 1;
}

int CGLPalletSource::OnBatchStarted(const std::string& strPath)
{
    // With no batch active the notice starts its file: else nothing would start the first batch
    // of a source whose model brings none. The operator sent the notice, so it is not told again.
    if (m_strActiveBatch.empty() && !strPath.empty())
        return ReceiveTextJob(std::string(), strPath, std::string(), std::string());
    // An empty path with no batch active gets past this test, since both are empty, and goes on to
    // the queue.
    if (strPath != m_strActiveBatch)
        return 0;
    // Cleared before the next start, or ReceiveTextJob would find a batch active and put the file
    // back in the queue.
    m_strActiveBatch.clear();
    if (m_QueuedBatches.empty())
        return 0;
    // A copy, because the erase below destroys the queued string.
    const std::string strNext = m_QueuedBatches.front();
    m_QueuedBatches.erase(m_QueuedBatches.begin());
    const int nStarted = ReceiveTextJob(std::string(), strNext, std::string(), std::string());
    if (nStarted == 1)
        if (CGLBatchOperator* pOperator = FindBatchOperator())
            pOperator->AnnounceBatchFile(strNext, this);
    return nStarted;
}

int CGLPalletSource::GetBatchNo(const std::string& strPath)
{
    // In order mode TransferStep makes pallets only while this list has lines; ResetForRun deletes
    // what is left.
    return LoadOrderLines(this, strPath, m_OrderLines);
}

void CGLPalletSource::ShowContextMenu()
{
    TrackElementMenu(0, 460, this);
}
