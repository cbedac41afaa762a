#include "document/DocumentClients.h"
#include "document/QoremuDoc.h"
#include "document/StepPrefetch.h"
#include "document/UndoManager.h"
#include "document/ViewHost.h"
#include "elements/GLElement.h"
#include "kernel/SimError.h"
#include "kernel/TimerManager.h"
#include "platform/AdoDataLink.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/ScopedFlag.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr double SECONDS_PER_DAY = 86400.0;

// The workers' places filed for the leg tests of the step's walks, dropped however the step ends.
// Filed as a walk starts where they are not (the first walk, or a worker came or went), and kept
// from one walk to the next: every change of a filed place is told to them, within the walks
// and between them (the timers' step) alike.
class CFiledWorkerPlaces
{
public:
    // Files nothing: the step's first walk files the places; the guard only drops them again.
    explicit CFiledWorkerPlaces(CQoremuDoc& doc) : m_Doc(doc) {}
    ~CFiledWorkerPlaces() { m_Doc.DropWorkerPlaces(); }
    void FileWhereDropped() { m_Doc.FileWorkerPlacesWhereDropped(); }
    CFiledWorkerPlaces(const CFiledWorkerPlaces&) = delete;
    CFiledWorkerPlaces& operator=(const CFiledWorkerPlaces&) = delete;

private:
    CQoremuDoc& m_Doc;
};
} // namespace

int CQoremuDoc::GetSubStepCount(double dt, double& dSubStep) const
{
    // A maximum sub-step that is not positive, or a step so long that the count would not fit,
    // must not make the conversion undefined: such counts are bounded.
    double dCount = m_dMaxSubStep > 0.0 ? dt / m_dMaxSubStep + 0.9999 : 1.0;
    if (!(dCount < 1e9))
        dCount = 1e9;
    int n = static_cast<int>(dCount);
    if (n <= 0)
        n = 1;
    dSubStep = dt / n;
    return n;
}

void CQoremuDoc::SetEndTime(int nSeconds)
{
    m_nEndTime = nSeconds;
    m_EndSpan = CDateTimeSpan(nSeconds / SECONDS_PER_DAY);
}

void CQoremuDoc::SimulationStep(double /*dUnused*/)
{
    if (m_bBatchRun && m_bRunFinished)
    {
        EndQuietStep();
        return;
    }
    if (!m_bRunning)
    {
        EndQuietStep();
        UpdateStoppedObservers();
        RedrawAllViews();
        return;
    }
    // Not "greater than": the run stops on the first step that reaches the end time, before
    // that step advances anything. The elapsed span sums each step in days, which drifts below
    // the end by rounding (five 1-second steps make less than 5 s); a microsecond short counts as
    // reached, or such a run would take one step more than its end time allows.
    static const CDateTimeSpan endTolerance(1e-6 / SECONDS_PER_DAY);
    if (m_nEndTime != 0 && !(m_ElapsedSpan < m_EndSpan - endTolerance))
    {
        EndQuietStep();
        m_ElapsedSpan = CDateTimeSpan();
        OnSimulationStartStop();
        return;
    }
    // A run stopped inside the step keeps its database to the end of the step: the elements
    // after the one that stopped it, and the sub-steps a stop at the end of the step still
    // runs, read and write it as in any other step. Closed however the step ends.
    struct CCloseDatabaseOfStoppedRun
    {
        CQoremuDoc& m_Doc;
        explicit CCloseDatabaseOfStoppedRun(CQoremuDoc& doc) : m_Doc(doc)
        {
            m_Doc.m_bInStep = true;
        }
        ~CCloseDatabaseOfStoppedRun()
        {
            m_Doc.m_bInStep = false;
            if (!m_Doc.m_bRunning)
                m_Doc.m_pDataLink->CloseAll();
        }
        CCloseDatabaseOfStoppedRun(const CCloseDatabaseOfStoppedRun&) = delete;
        CCloseDatabaseOfStoppedRun& operator=(const CCloseDatabaseOfStoppedRun&) = delete;
    } closeAtStepEnd(*this);
    const IClock& clock = GetClock();
    if (m_nStepCounter == 0)
        m_dMeasureSeconds = clock.GetElapsedSeconds();

    m_dCurWall = clock.GetLocalTime();
    m_RunTime += CDateTimeSpan(m_dCurWall - m_dPrevWall);

    // The real elapsed time comes from the monotonic clock in 64-bit precision: a changed wall
    // clock or a wrapping counter can never produce a huge or negative step.
    m_dCurSeconds = clock.GetElapsedSeconds();
    double dt = m_dCurSeconds - m_dPrevSeconds;
    if (dt < 0.0)
        dt = 0.0;
    if (m_bFixedStepMode)
        dt = m_dFixedStep;
    m_dLastStep = dt;

    m_SimClock += CDateTimeSpan(dt / SECONDS_PER_DAY);
    m_ElapsedSpan = m_ElapsedSpan + CDateTimeSpan(dt / SECONDS_PER_DAY);

    m_dPrevSeconds = clock.GetElapsedSeconds();
    m_dPrevWall = clock.GetLocalTime();
    ++m_nStepCounter;

    int nRecordFlag = 0;
    if (m_bRecord)
    {
        m_fRecordAccumulator += static_cast<float>(dt);
        if (!(m_fRecordAccumulator < m_fRecordPeriod))
        {
            nRecordFlag = 1;
            m_fRecordAccumulator = 0.0f;
            m_strRecordLine.assign(",,");
        }
    }

    m_dSubStep = 0.0;
    const int n = GetSubStepCount(dt, m_dSubStep);
    m_nSubStepCount = n;
    m_dRemaining = dt;

    if (m_bStartPending)
    {
        EndQuietStep();
        CElementSlotList::CWalkGuard guard(m_StepList);
        for (std::size_t i = 0; i < m_StepList.SlotCount(); ++i)
            if (CGLElement* p = m_StepList.Slot(i))
                p->OnSimulationStart();
        m_bStartPending = 0;
        UpdateStepObservers();
    }

    {
        // Elements may leave the step list inside a sub-step: their slots turn into holes that
        // the walk skips, and the list is squeezed only after the walk.
        CElementSlotList::CWalkGuard guard(m_StepList);
        const float fSubStep = static_cast<float>(m_dSubStep);
        const bool bPrefetch = IsWorthPrefetching(m_StepList);
        // Where rests went on from the step before, that step was quiet, and only its quiet steps
        // and the removal of its loads ran since: its stepped elements are as quiet as they were.
        const bool bQuiet = n > 1 && IsStepQuiet(m_bQuietStep && !m_RestingElements.empty());
        // Rests that went on from the step before go on into this one only where it steps as
        // quietly, in sub-steps of the same length.
        if (!m_RestingElements.empty() &&
            !(bQuiet && n == m_nRestsSubStepCount && m_dSubStep == m_dRestsSubStep))
            EndQuietStep();
        m_bQuietStep = bQuiet;
        // A rest ends within the step, where between steps anything may change the model, or
        // reaches into the steps that follow directly, up to the longest a rest counts.
        const bool bOutlast = bQuiet && CanRestsOutlastStep();
        const long long nBeyond = bOutlast ? std::min<long long>(m_nStepsToFollow, 255) * n : 0;
        CFiledWorkerPlaces filed(*this);
        try
        {
            for (int nSub = 0; nSub < n; ++nSub)
            {
                m_nRestSubSteps =
                    m_bQuietStep
                        ? static_cast<int>(std::min<long long>(n - 1 - nSub + nBeyond, 255))
                        : 0;
                for (CInstructionWorkerClient* pWorker : m_WorkerClients)
                    pWorker->WorkerStateWord() &= ~CInstructionWorkerClient::BLOCKED_MARK;
                m_pTimerManager->Step(m_dSubStep);
                filed.FileWhereDropped();
                // The four walks are made apart: the choice is made once a sub-step, not in the
                // loop over the slots.
                if (m_bQuietStep)
                    bPrefetch ? WalkStepList<true, true>(fSubStep, nRecordFlag)
                              : WalkStepList<true, false>(fSubStep, nRecordFlag);
                else
                    bPrefetch ? WalkStepList<false, true>(fSubStep, nRecordFlag)
                              : WalkStepList<false, false>(fSubStep, nRecordFlag);
                m_nWalkSlot = 0;
                ++m_nSubStepSerial;
                m_dRemaining -= m_dSubStep;
                m_nStepParity ^= 1;
            }
        }
        catch (const SIM_ERR&)
        {
            // A device stopped the run: the remaining sub-steps are skipped, the rest of the
            // step (removals, post-step work, redraw) still happens, and no element rests on
            // into them.
            EndQuietStep();
            m_nWalkSlot = 0;
            ++m_nSubStepSerial; // the sub-step ended: a serial is never used twice
        }
        // Every rest is over with the step: the moves are made up before anything else reads
        // the model, and no element relies on another into the next step. Where the next step
        // follows directly they go on, unless the list is about to be squeezed, which would move
        // the slots they rest in.
        m_nRestSubSteps = 0;
        if (bOutlast && m_bQuietStep && m_bRunning && !m_StepList.IsSparse())
        {
            m_nRestsSubStepCount = n;
            m_dRestsSubStep = m_dSubStep;
        }
        else
            EndQuietStep();
    }

    DrainRemovalQueue();
    AfterStep(dt);

    if (m_nStepCounter > 10)
    {
        const double dMeasured = clock.GetElapsedSeconds() - m_dMeasureSeconds;
        const long long nTicks = std::llround(dMeasured * 1e7); // 100 ns
        m_nStepTimeMs = static_cast<int>((nTicks / 10000) / 10);
        m_nSubStepTimeMs = static_cast<int>(static_cast<double>(m_nStepTimeMs) / n + 0.9999);
        m_nStepCounter = 0;
    }
}

bool CQoremuDoc::CanRestsOutlastStep() const
{
    // Nothing between the steps may read what a resting element skipped but through the element,
    // which makes it up (a conveyor its loads' moves, a source or sink its count of time): no
    // views drawn, no post-step updates, no record.
    return m_nStepsToFollow > 0 && m_PostStepList.IsEmpty() &&
           !(m_bAnimation == 1 && m_pViewHost != nullptr) && m_bRecord == 0;
}

// In a quiet step the walk passes resting elements over and keeps its place for them to read;
// otherwise no element rests.
template <bool bQuiet, bool bPrefetch>
void CQoremuDoc::WalkStepList(float fSubStep, int nRecordFlag)
{
    auto stage = [](CGLElement* p, int nStage) { p->PrefetchStep(nStage); };
    const std::uint32_t nSerial = m_nSubStepSerial;
    auto next = [&](std::size_t i) { return bQuiet ? m_StepList.NextAwake(i, nSerial) : i; };
    // Where the elements rest in step, most quiet sub-steps wake none.
    if (bQuiet && m_StepList.AllRest(nSerial))
        return;
    if (bPrefetch)
        PrefetchWalkHead(m_StepList, nSerial);
    for (std::size_t i = next(0); i < m_StepList.SlotCount(); i = next(i + 1))
    {
        if (bPrefetch)
            PrefetchStepsAhead(m_StepList, i, nSerial, stage);
        CGLElement* p = m_StepList.Slot(i);
        if (p == nullptr)
            continue;
        if (bQuiet)
            m_nWalkSlot = i;
        if (p->m_bStepsInRuns)
            i += p->TransferStepRun(m_StepList, i, fSubStep, nRecordFlag, bPrefetch);
        else
            p->TransferStep(fSubStep, nRecordFlag, nullptr);
    }
    if (bQuiet)
        m_StepList.FindEarliestWake(nSerial);
}

bool CQoremuDoc::IsStepQuiet(bool bElementsAsBefore) const
{
    if (!m_WorkerClients.empty() || m_pTimerManager->GetElementCount() != 0)
        return false;
    if (bElementsAsBefore)
        return true;
    // Every stepped element is asked, in every step: in a large model a few lines of each are
    // fetched ahead, as the step walk fetches them.
    const bool bPrefetch = IsWorthPrefetching(m_StepList);
    const std::size_t n = m_StepList.SlotCount();
    for (std::size_t i = 0; i < n; ++i)
    {
        if (bPrefetch && i + 8 < n)
            if (const CGLElement* p = m_StepList.Slot(i + 8))
                p->PrefetchLinks();
        if (const CGLElement* p = m_StepList.Slot(i); p != nullptr && !p->StepsQuietly())
            return false;
    }
    return true;
}

void CQoremuDoc::SetStepSlotWake(std::size_t i, std::uint32_t nWakeAt)
{
    m_StepList.SetWakeAt(i, nWakeAt);
}

void CQoremuDoc::NoteRest(CGLElement* pElement)
{
    m_RestingElements.push_back(pElement);
}

void CQoremuDoc::EndQuietStep()
{
    m_bQuietStep = false;
    m_nRestSubSteps = 0;
    for (CGLElement* p : m_RestingElements)
        p->EndRest();
    m_RestingElements.clear();
}

void CQoremuDoc::UpdateStepObservers()
{
    // Loads are in the obstacle list but add no obstacles: the maps are built again only when
    // an element that adds some changed, so a step of a settled floor allocates nothing.
    UpdateObstacleMaps();
    CElementSlotList::CWalkGuard guard(m_PostStepList);
    for (std::size_t i = 0; i < m_PostStepList.SlotCount(); ++i)
        if (CGLElement* p = m_PostStepList.Slot(i))
            p->AfterStepUpdate(static_cast<float>(m_dLastStep));
}

void CQoremuDoc::UpdateStoppedObservers()
{
    CElementSlotList::CWalkGuard guard(m_PostStepList);
    for (std::size_t i = 0; i < m_PostStepList.SlotCount(); ++i)
        if (CGLElement* p = m_PostStepList.Slot(i))
            p->BeforeStoppedRedraw();
}

void CQoremuDoc::RenderViewsForStep()
{
    if (m_bAnimation == 1 && m_pViewHost)
        m_pViewHost->RenderAllViews();
}

void CQoremuDoc::AfterStep(double dt)
{
    UpdateStepObservers();
    if (!m_bRedrawInterval)
    {
        RenderViewsForStep();
        return;
    }
    if (m_fRedrawAccumulator > m_fRedrawInterval)
    {
        RenderViewsForStep();
        m_fRedrawAccumulator = 0.0f;
    }
    else
        m_fRedrawAccumulator += static_cast<float>(dt);
}

void CQoremuDoc::ReadStepClock(double& dNowSeconds, double& dNowWall) const
{
    const IClock& clock = GetClock();
    dNowWall = clock.GetLocalTime();
    dNowSeconds = clock.GetElapsedSeconds();
}

void CQoremuDoc::OnSimulationStartStop()
{
    m_bRunning = m_bRunning ? 0 : 1;
    if (!m_bRunning)
        m_pDataLink->CloseAll();
    if (m_bRunning)
    {
        // The name and id look-ups are indexes kept current by every rename and removal, so
        // there is no cache to empty here.
        ReadStepClock(m_dPrevSeconds, m_dPrevWall);
        m_dCurSeconds = m_dPrevSeconds;
        m_dCurWall = m_dPrevWall;
        // A run changes what the history's steps would give back: it starts without one, and
        // nothing is recorded or undone until it stops.
        m_pUndoManager->Clear();
        if (m_pTimingBar)
        {
            m_pTimingBar->UpdateTimingData();
            SetEndTime(m_pTimingBar->GetEndTime());
            m_dFixedStep = m_pTimingBar->GetStepTime();
        }
        // A database that does not open ends the command: the run stays on without it.
        if (!OpenDatabaseForRun())
            return;
    }
    if (m_pViewHost)
    {
        m_pViewHost->FocusActiveView();
        m_pViewHost->OnRunStateChanged(m_bRunning != 0);
    }
}

void CQoremuDoc::StartSimulation()
{
    // A run started by the planning system's command or the batch run is a run as much as the
    // user's: it has the model's database, which a stop closed, or its lines written into it
    // would be lost.
    OpenDatabaseForRun();
    ReadStepClock(m_dPrevSeconds, m_dPrevWall);
    m_dCurSeconds = m_dPrevSeconds;
    m_dCurWall = m_dPrevWall;
    m_bRunning = 1;
}

bool CQoremuDoc::OpenDatabaseForRun()
{
    if (m_bDatabase != 1 || m_pDataLink->IsOpen())
        return true;
    if (m_pDataLink->OpenDatabase(m_strDatabasePath))
        return true;
    // The run goes on without the database.
    ShowMessageBox(m_pDataLink->GetErrorText(), MB_OK | MB_ICONERROR);
    m_bDatabase = 0;
    return false;
}

void CQoremuDoc::StopSimulation(int bContinue, int nResultCode)
{
    m_bRunning = 0;
    // Closed as the user's stop closes it (inside a step, once the step ends): the next start,
    // of either kind, opens it again.
    if (!m_bInStep)
        m_pDataLink->CloseAll();
    if (m_bBatchRun)
    {
        m_bRunFinished = 1;
        m_nResultCode = nResultCode;
        m_nFourthInt = 0;
    }
    if (bContinue == 0)
        throw SIM_ERR{-1};
}

void CQoremuDoc::ResetClock()
{
    m_SimClock = m_StartDate;
    m_RunTime = CDateTime(1998, 1, 1, 0, 0, 0);
    m_ElapsedSpan = CDateTimeSpan();
    m_EndSpan = CDateTimeSpan(m_nEndTime / SECONDS_PER_DAY);
}

void CQoremuDoc::OnSimulationReset()
{
    const CScopedFlag resetting(m_bResettingRun);
    m_pUndoManager->Clear();
    if (auto* pRecorder = dynamic_cast<CDocumentOwnedRecord*>(m_Record.m_pThroughPutRecorder.get()))
        pRecorder->OnRunReset();
    if (!m_bKeepDatabases)
        for (std::unique_ptr<CObject>* pRecord :
             {&m_Record.m_pProductMasterDB, &m_Record.m_pOrderFileDB, &m_Record.m_pTrackInfoDB})
            if (auto* pDatabase = dynamic_cast<CDocumentOwnedRecord*>(pRecord->get()))
                pDatabase->OnRunReset();
    ResetClock();
    m_nStepParity = 0;
    if (auto* pGlobals = dynamic_cast<CDocumentOwnedRecord*>(m_Record.m_pGlobalVariables.get()))
        pGlobals->OnRunReset();

    DrainRemovalQueue();
    {
        CElementSlotList::CWalkGuard guard(m_ElementList);
        for (std::size_t i = 0; i < m_ElementList.SlotCount(); ++i)
        {
            CGLElement* p = m_ElementList.Slot(i);
            if (p == nullptr || IsKindOfClassName(p, "CGLBox") ||
                IsKindOfClassName(p, "CGLBoxOfCarton"))
                continue;
            p->SetSelected(0);
            p->ResetForRun();
        }
    }
    DrainRemovalQueue();
    RebuildObstacleMaps();

    {
        // A load can name as its holder a load that does not hold it (a container made on an
        // order box, which takes no loads): when the reset destroys that holder, the load must
        // not reach it any more. It was held when the reset began, so it goes as a held load.
        const std::unordered_set<const CGLElement*>& gone = m_GoneInReset;
        CElementSlotList::CWalkGuard guard(m_ElementList);
        for (std::size_t i = 0; i < m_ElementList.SlotCount(); ++i)
        {
            CGLElement* p = m_ElementList.Slot(i);
            if (p == nullptr)
                continue;
            const bool bLoad = IsKindOfClassName(p, "CBASEWork");
            const bool bCustomerPallet = IsKindOfClassName(p, "CTobrelPallet");
            if (!bLoad && !bCustomerPallet)
                continue;
            const bool bHolderGone = gone.count(p->GetParentDevice()) != 0;
            if (bHolderGone)
                p->SetParentLink(nullptr);
            if (p->GetFlagWord(0) & 0x100u)
                continue; // marked to stay over a reset
            if (IsKindOfClassName(p, "CGLBox") || IsKindOfClassName(p, "CGLBoxOfCarton"))
            {
                // The top of its holders, or the first of them the reset destroyed; bounded as
                // GetTopParent is against a damaged model's cycle.
                CGLElement* pTop = p->GetParentDevice();
                for (int n = 0; n < 100000 && pTop != nullptr && !gone.count(pTop) &&
                                pTop->GetParentDevice() && pTop->GetParentDevice() != p;
                     ++n)
                    pTop = pTop->GetParentDevice();
                if (pTop != nullptr && (gone.count(pTop) || !m_ElementList.Contains(pTop)))
                    p->SetParentDevice(nullptr);
                RemoveElement(p, 0);
            }
            else if (IsKindOfClassName(p, "CGLPalletOfBara") || IsKindOfClassName(p, "CGLPallet") ||
                     bCustomerPallet)
            {
                // A cart rack emptied its cells and filled them anew in its own reset: the
                // pallets it holds now are the new run's. One of its pallets that a run took
                // elsewhere goes as every other held pallet.
                CGLElement* pParent = p->GetParentDevice();
                if (bHolderGone ||
                    (pParent != nullptr && !IsKindOfClassName(pParent, "CGLIntelligentCartRack")))
                    RemoveElement(p, 0);
            }
        }
        // A load that stays, and came in the walk before its holder went, lets the holder go.
        if (!gone.empty())
            for (std::size_t i = 0; i < m_ElementList.SlotCount(); ++i)
                if (CGLElement* p = m_ElementList.Slot(i); p && gone.count(p->GetParentDevice()))
                    p->SetParentLink(nullptr);
    }

    if (m_pViewHost)
    {
        m_pViewHost->FocusActiveView();
        m_pViewHost->OnSimulationReset();
    }
    for (auto& aTable : m_aSmallTables)
    {
        aTable[0] = 1;
        aTable[1] = aTable[2] = aTable[3] = 0;
    }
    m_GoneInReset.clear();
    SetModifiedFlag(true);
    m_bStartPending = 1;
}

void CQoremuDoc::SetClockFromSeconds(int nSimSeconds, int nRunSeconds)
{
    m_SimClock = CDateTime(nSimSeconds / SECONDS_PER_DAY);
    if (nRunSeconds >= 0)
        m_RunTime = CDateTime(m_StartDate.GetYear(), m_StartDate.GetMonth(), m_StartDate.GetDay(),
                              nRunSeconds / 3600, (nRunSeconds % 3600) / 60, nRunSeconds % 60);
}

std::string CQoremuDoc::OnSimulationStartStopUpdate(bool& bChecked) const
{
    bChecked = m_bRunning != 0;
    const std::string strText = LoadResourceString(m_bRunning ? 11576u : 11575u);
    if (strText.empty())
        ShowMessageBox(m_bRunning ? "Error Loading String: IDS_STOP"
                                  : "Error Loading String: IDS_START");
    return strText;
}
