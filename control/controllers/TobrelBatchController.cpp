// The area batch controller: start of a run, batches handed over by the master, the step that
// starts a batch and waits for the area to finish it, record.
#include "control/controllers/TobrelBatchController.h"

#include "control/controllers/ControllerFiles.h"
#include "control/controllers/GLMasterBatchController.h"
#include "control/controllers/GLShippingController2.h"
#include "control/controllers/GLShootShiwake.h"
#include "control/controllers/TobrelFamily.h"
#include "data/BatchDataFile.h"
#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <cstdio>

#include "platform/Safeguards.h"

// Drives one area through its batches as a state machine advanced by TransferStep. StartEmulation
// links the devices and loads the plans, and SetBatch then stores the batch handed over and how
// much to wait for. The step makes that batch active once its start time is reached, tells the
// linked controllers, and waits until OnChuteProgress and the finish counter show the area is
// done. It then reports to the master, which can hand over the next batch, and sends the chutes a
// finish message. The handed-over batch and the active batch are kept apart, because the next one
// can arrive while the current one is still being closed.
IMPLEMENT_SERIAL(CTobrelBatchController, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Record versions. A new field needs its own enumerator, and BATCH_VERSION must then be moved to
// it.
enum : int
{
    BATCH_V2_AREA = 2,
    BATCH_V3_OPTION = 3,
    BATCH_VERSION = BATCH_V3_OPTION,
};

// A batch list must name at least this many files (the chutes read names 2 to 4, the shipping
// controller names 5 and 6).
constexpr std::size_t kMinBatchFiles = 6;

int BatchValue(const std::string& str)
{
    return qtext::Atoi(str);
}

// Any stage style other than 0 counts as pass mode, where the controller does not wait for cages
// to be finished.
bool IsPassMode(CGLShootShiwake* pChute)
{
    return pChute->GetStageStyle() != 0;
}
} // namespace

CTobrelBatchController::CTobrelBatchController()
{
    InitializeBatchController();
}

// The queued messages are owned here and are freed in every case. The linked devices are touched
// only while the document stays open, since on closing they may already have been destroyed;
// otherwise they must drop their pointer to this controller.
CTobrelBatchController::~CTobrelBatchController()
{
    FreeMessages();
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    for (CGLShootShiwake* p : m_Chutes)
        p->SetBatchController(nullptr);
    if (m_pPicking != nullptr)
        m_pPicking->SetBatchController(nullptr);
}

void CTobrelBatchController::FreeMessages()
{
    for (CMessage* p : m_Messages)
        delete p;
    m_Messages.clear();
}

void CTobrelBatchController::InitializeElement()
{
    CTobrelController::InitializeElement();
    InitializeBatchController();
}

// Run by the constructor and again by InitializeElement after the base class, so these values
// replace whatever the base has set.
void CTobrelBatchController::InitializeBatchController()
{
    SetColor1(0.8f, 0.8f, 0.0f);
    m_fLength = 0.6f;
    m_fWidth = 0.6f;
    m_fHeight = 0.3f;
    m_fCycleTime = 5.0f;
    m_nVersion = BATCH_VERSION;
}

// ---- Record ----

void CTobrelBatchController::Serialize(CArchive& ar)
{
    // The record starts with CGLElement's part directly, not by way of CTobrelController. The
    // order of the calls is the layout of the record, for loading and storing alike, so new fields
    // belong at the end.
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(BATCH_VERSION, "CTobrelBatchController");
    SerializeElementMap(ar, NeighbourMap2(), this);
    ar.Field(nVer, BATCH_V2_AREA, m_nArea);
    ar.Field(nVer, BATCH_V3_OPTION, m_nOptionWord);
    m_nVersion = BATCH_VERSION;
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
}

// ---- Start of a run ----

int CTobrelBatchController::LinkDevices()
{
    // The old picking controller is released first, because it may no longer be among the
    // neighbours.
    if (m_pPicking != nullptr)
        m_pPicking->SetBatchController(nullptr);
    m_pPicking = nullptr;
    m_pShipping = nullptr;
    m_Chutes.clear();
    for (const auto& [strName, pElement] : GetNeighbourMap2())
    {
        if (pElement == nullptr)
            continue;
        if (pElement->IsKindOf(RUNTIME_CLASS(CTobrelPickingController2)))
        {
            m_pPicking = static_cast<CTobrelPickingController2*>(pElement);
            m_pPicking->SetBatchController(this);
        }
        else if (pElement->IsKindOf(RUNTIME_CLASS(CGLShootShiwake)))
        {
            auto* pChute = static_cast<CGLShootShiwake*>(pElement);
            pChute->SetBatchController(this);
            pChute->ResolveLinks();
            m_Chutes.push_back(pChute);
        }
        else if (pElement->IsKindOf(RUNTIME_CLASS(CGLShippingController2)))
            m_pShipping = static_cast<CGLShippingController2*>(pElement);
    }
    if (m_pPicking != nullptr || m_pShipping != nullptr || !m_Chutes.empty())
        return 1;
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(
            LogTextError("ピッキングコントローラ２ または 出荷コントローラ または "
                         "シュート仕分コントローラ が接続されていません"),
            1, 12, this);
    return 0;
}

int CTobrelBatchController::ReadBatchList(std::vector<std::string>& paths)
{
    const std::string& strList = GetFile(FILE_BATCH_DATA);
    const EControllerFile result = ReadBatchFileList(strList, paths);
    if (result == EControllerFile::NOT_OPENED)
    {
        TraceFileNotOpened(this, strList);
        return 0;
    }
    if (result == EControllerFile::READ_ERROR)
    {
        TraceFileReadError(this, strList);
        return 0;
    }
    // A list that is too short fails without a trace: 5 names give 0, 6 names give 1.
    return paths.size() >= kMinBatchFiles ? 1 : 0;
}

// Linking must come before the file list and the plans, because the plans are loaded into the
// chutes just found. Any failure returns 0 at once and leaves the later devices unstarted.
int CTobrelBatchController::StartEmulation(CGLElement* pMaster)
{
    m_pMaster = pMaster;
    SetActiveBatch({});
    m_fElapsed = 0.0f;
    m_bReady = 1;
    m_nState = 0;
    m_nChuteCount = 0;
    SetColor1(0.8f, 0.8f, 0.0f);
    if (!LinkDevices())
        return 0;
    if (!ReadBatchList(m_BatchFiles))
        return 0;
    // Stays null unless a chute loads its plans. After a full start it is the last chute in the
    // list, and this one chute decides the mode for SetBatch and the step.
    m_pChute = nullptr;
    for (CGLShootShiwake* pChute : m_Chutes)
    {
        ++m_nChuteCount;
        pChute->SetCurrentBatch(m_strBatchNumber);
        if (!pChute->LoadPlans(m_BatchFiles))
            return 0;
        m_pChute = pChute;
    }
    if (m_pShipping != nullptr && !m_pShipping->StartWithBatchController(this))
        return 0;
    return 1;
}

// ---- Batches ----

void CTobrelBatchController::SetActiveBatch(const std::string& strBatch)
{
    m_strActiveBatch = strBatch;
    m_nActiveValue = BatchValue(strBatch);
}

CGLShootShiwake* CTobrelBatchController::RememberedChute() const
{
    return m_pChute;
}

// Stores the batch but does not make it active; the step does that when the start interval has
// passed. The remembered chute decides what the area waits for: m_nShootCount must reach 0 first,
// and in shoot mode m_nFinishCounter must then be 0 or less.
int CTobrelBatchController::SetBatch(const std::string& strBatch, int nInterval)
{
    m_strBatchNumber = strBatch;
    m_nBatchValue = BatchValue(strBatch);
    m_nStartInterval = nInterval;
    m_nShootCount = SharedBatchData().GetDistinctCount(strBatch);
    CGLShootShiwake* pChute = RememberedChute();
    if (pChute == nullptr)
        m_nShootCount = m_nChuteCount;
    else if (IsPassMode(pChute))
    {
        m_bFinishSent = 0;
        m_nShootCount = m_nChuteCount;
    }
    else if (pChute->GetRemainingCount() > 0)
    {
        // Loads are still due, so both counters start from the batch's distinct count. With 12
        // distinct entries, m_nShootCount and m_nFinishCounter both start at 12.
        m_bFinishSent = 0;
        m_nFinishCounter = m_nShootCount;
    }
    else if (pChute->GetPendingCount() > 0)
    {
        // No loads remain but cages are still open, so a single finish is awaited.
        m_nFinishCounter = 1;
        m_nShootCount = m_nChuteCount;
        m_bFinishSent = 0;
    }
    else
    {
        // Nothing is left to shoot. A count of 0 lets the step send the finish message as soon as
        // it reaches state 3.
        m_nShootCount = 0;
        m_nFinishCounter = 1;
        m_bFinishSent = 0;
    }
    // The counts above were read before this loop, so they describe the chute as it was before it
    // took the new batch. Chutes already on this batch are left alone.
    for (CGLShootShiwake* p : m_Chutes)
        if (p->GetCurrentBatch() != strBatch)
            p->SetCurrentBatch(strBatch);
    return 1;
}

// State 4 ends the run for this controller. SetBatch does not leave that state; StartEmulation
// does.
void CTobrelBatchController::FinishAll()
{
    m_nState = 4;
    m_strBatchNumber.clear();
    m_nBatchValue = 0;
    SetActiveBatch({});
}

void CTobrelBatchController::OnChuteProgress(CGLElement* pElement)
{
    auto* pChute = dynamic_cast<CGLShootShiwake*>(pElement);
    if (pChute == nullptr)
        return;
    // A pass mode chute, or one with nothing remaining, ends the wait at once whatever the count
    // was. Otherwise each report takes off one: a count of 4 becomes 3, but drops straight to 0 if
    // the chute has no loads left.
    if (IsPassMode(pChute) || pChute->GetRemainingCount() <= 0)
        m_nShootCount = 0;
    else
        --m_nShootCount;
}

// Looks at linked controllers with a higher area number and an active batch. Falls back to this
// controller's own value when none has a value above 0, so the last area always counts as caught
// up.
int CTobrelBatchController::GetHighestNextBatchValue()
{
    int nBest = 0;
    for (const auto& [strName, pElement] : GetNeighbourMap2())
    {
        auto* p = CachedCast<CTobrelBatchController>(pElement);
        if (p == nullptr || p == this)
            continue;
        if (p->m_nArea > m_nArea && !p->m_strActiveBatch.empty() && p->m_nActiveValue > nBest)
            nBest = p->m_nActiveValue;
    }
    return nBest > 0 ? nBest : m_nActiveValue;
}

// Same choice as GetHighestNextBatchValue, but returns the text. The reference points into a
// controller's own member, so copy it if it must outlive that controller or its next change of
// batch.
const std::string& CTobrelBatchController::GetHighestNextBatch()
{
    const std::string* pBest = &m_strActiveBatch;
    int nBest = 0;
    for (const auto& [strName, pElement] : GetNeighbourMap2())
    {
        auto* p = CachedCast<CTobrelBatchController>(pElement);
        if (p == nullptr || p == this)
            continue;
        if (p->m_nArea > m_nArea && !p->m_strActiveBatch.empty() && p->m_nActiveValue > nBest)
        {
            nBest = p->m_nActiveValue;
            pBest = &p->m_strActiveBatch;
        }
    }
    return *pBest;
}

// The mirror search over lower area numbers. The start value 999 is an upper bound: only values
// below it can be chosen, otherwise the own active batch is returned. The reference has the same
// lifetime limits as in GetHighestNextBatch.
const std::string& CTobrelBatchController::GetLowestPreviousBatch()
{
    const std::string* pBest = &m_strActiveBatch;
    int nBest = 999;
    for (const auto& [strName, pElement] : GetNeighbourMap2())
    {
        auto* p = CachedCast<CTobrelBatchController>(pElement);
        if (p == nullptr || p == this)
            continue;
        if (p->m_nArea < m_nArea && !p->m_strActiveBatch.empty() && p->m_nActiveValue < nBest)
        {
            nBest = p->m_nActiveValue;
            pBest = &p->m_strActiveBatch;
        }
    }
    return *pBest;
}

void CTobrelBatchController::ClearChuteBatches()
{
    for (CGLShootShiwake* p : m_Chutes)
        p->SetCurrentBatch({});
}

// ---- Messages ----

void CTobrelBatchController::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage != nullptr)
        m_Messages.push_back(pMessage);
}

void CTobrelBatchController::SendToChutes(const char* pszCommand, const std::string* pNextBatch)
{
    for (CGLShootShiwake* pChute : m_Chutes)
    {
        // Each chute needs a message of its own, because it owns what is in its queue. If one
        // cannot be created, the remaining chutes get none.
        CMessage* p = CreateCommandMessage(pszCommand);
        if (p == nullptr)
            return;
        if (pNextBatch != nullptr)
            p->SetStringParam("NextBatch", *pNextBatch);
        pChute->ReceiveTransportInstruction(p);
    }
}

void CTobrelBatchController::SendFinishBatch()
{
    // Sends the batch number as it stands at the moment of the call. After ReportFinished this can
    // already be the next batch, or empty after FinishAll, so the order of the two calls matters.
    SendToChutes("FINISH_BATCH", &m_strBatchNumber);
}

int CTobrelBatchController::ResetForRun()
{
    // Every chute connected now, also before the first start of a model just opened, when the
    // run's list of chutes is not made yet.
    for (const auto& [strName, pElement] : GetNeighbourMap2())
        if (auto* pChute = CachedCast<CGLShootShiwake>(pElement))
            if (CMessage* p = CreateCommandMessage("FINISH_BATCH_FORCE"))
                pChute->ReceiveTransportInstruction(p);
    return 1;
}

void CTobrelBatchController::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr)
    {
        std::erase(m_Chutes, pGone);
        // Falls back to the last remaining chute, the same choice as at the start. With none left,
        // the step goes over to the branch that waits for m_bDone.
        if (pGone == m_pChute)
            m_pChute = m_Chutes.empty() ? nullptr : m_Chutes.back();
        if (pGone == m_pShipping)
            m_pShipping = nullptr;
        if (pGone == m_pPicking)
            m_pPicking = nullptr;
        if (pGone == m_pMaster)
            m_pMaster = nullptr;
    }
    CTobrelController::OnElementDeleted(pGone);
}

// ---- Step ----

bool CTobrelBatchController::MasterHasActiveBatch()
{
    // Asked at every step while the controller waits for its group: nothing is copied.
    auto* pMaster = CachedCast<CGLMasterBatchController>(m_pMaster);
    // Without a master of this type nothing holds the controller back. With one, the active batch
    // must be the earliest still assigned to the area: if \"3\" is active and \"2\" is the
    // earliest, the controller waits.
    if (pMaster == nullptr)
        return true;
    const std::string* pEarliest = pMaster->FindEarliestAssignedBatch(m_nArea);
    return pEarliest != nullptr ? *pEarliest == m_strActiveBatch : m_strActiveBatch.empty();
}

void CTobrelBatchController::ReportFinished()
{
    if (!m_bFinishLogged && m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextBatchFinished(m_strActiveBatch), 3, 12, this);
    m_bFinishLogged = 1;
    // Set before the master is called, so that a state set during that call, such as 4 from
    // FinishAll, is not overwritten.
    m_nState = 0;
    if (auto* pMaster = dynamic_cast<CGLMasterBatchController*>(m_pMaster))
        pMaster->AdvanceController(this);
}

int CTobrelBatchController::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CTobrelController::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    // Kept as a float summed step by step; over days of small steps it lags the clock.
    m_fElapsed += fDt;
    switch (m_nState)
    {
    // States 0 to 3 fall through, so a batch whose time has come can start and be checked for its
    // end within one step.
    case 0:
        m_nState = 1;
        [[fallthrough]];
    case 1:
        // The interval is compared with the time summed since StartEmulation, not since the
        // previous batch. With an interval of 30 the batch waits at 29.9 and starts at 30,
        // provided m_bReady is set.
        if (static_cast<float>(m_nStartInterval) > m_fElapsed || !m_bReady)
            break;
        m_bReady = 0;
        SetActiveBatch(m_strBatchNumber);
        m_nState = 2;
        [[fallthrough]];
    case 2:
        if (m_pDocument != nullptr)
        {
            m_pDocument->TraceEvent(LogTextAreaBatchStart(m_nArea, m_strBatchNumber, m_nShootCount),
                                    0, 14, this);
        }
        if (m_pPicking != nullptr)
            m_pPicking->SetLoadInfo4(m_strActiveBatch);
        if (m_pShipping != nullptr)
            m_pShipping->SetActiveBatch(m_strActiveBatch);
        // Cleared for each batch, so that a finish from the previous one cannot end this one.
        m_bDone = 0;
        m_bSentWithoutMaster = 0;
        m_nState = 3;
        [[fallthrough]];
    case 3:
    {
        // With batch 5 active here, a highest later batch of 4 gives 0, while 5 or 6 gives 1.
        m_bCaughtUp = GetHighestNextBatchValue() >= m_nActiveValue ? 1 : 0;
        CGLShootShiwake* pChute = RememberedChute();
        if (pChute == nullptr)
        {
            // With no chute to count loads, m_bDone is the only sign that the area has finished.
            if (!m_bDone)
                break;
            if (m_pMaster != nullptr)
            {
                if (!MasterHasActiveBatch())
                    break;
                ReportFinished();
            }
            else if (m_bSentWithoutMaster)
                break;
            // Without a master the state stays 3, so this flag keeps the finish message from being
            // sent again at every step.
            m_bSentWithoutMaster = m_pMaster == nullptr ? 1 : 0;
            SendFinishBatch();
            m_bReady = 1;
            m_bFinishLogged = 0;
            break;
        }
        if (m_nShootCount != 0)
            break;
        if (!IsPassMode(pChute))
        {
            // Shoot mode ends in two stages: the finish message goes out once, then later steps
            // wait for the finish counter. The break leaves the counter check to a later step.
            if (!m_bFinishSent)
            {
                m_bFinishSent = 1;
                SendFinishBatch();
                break;
            }
            // Below 0 the chutes reported more finished cages than awaited: that allows the
            // finish as 0 does (waiting for 0 would wait for ever).
            if (m_nFinishCounter > 0)
                break;
            // Repeated at every step until the master agrees. The log flag is cleared only just
            // before the report, so the finish is traced once for the batch.
            m_bReady = 1;
            if (m_pMaster != nullptr && MasterHasActiveBatch())
            {
                m_bFinishLogged = 0;
                ReportFinished();
            }
            break;
        }
        if (m_pMaster != nullptr)
        {
            if (!MasterHasActiveBatch())
                break;
            ReportFinished();
            // The master had no further batch and ended the run during the report, so the chutes
            // must not keep the old batch number.
            if (m_nState == 4)
                ClearChuteBatches();
        }
        else if (m_bSentWithoutMaster)
            break;
        m_bSentWithoutMaster = m_pMaster == nullptr ? 1 : 0;
        SendFinishBatch();
        m_bReady = 1;
        m_bFinishLogged = 0;
        break;
    }
    case 4:
        SetColor1(0.25f, 0.25f, 0.25f);
        break;
    default:
        break;
    }
    return 1;
}

// ---- Drawing ----

void CTobrelBatchController::Draw(CQoremuView* /*pView*/) const
{
    // The matrix is saved and restored so that this element's placement does not carry over to
    // whatever is drawn next.
    glPushMatrix();
    ApplyElementPlacement(this);
    DrawMarker(1);
    glPopMatrix();
}
