// The rail shuttle of a linear track system: jobs, forks, travel, record and drawing.
#include "devices/vehicles/GLLinearTrack.h"

#include "devices/RegisterAllClasses.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

// Simulates a shuttle carriage that runs along rails and moves loads between point sections and
// rack cells, with one platform or, in double mode, two that lie a cell height apart. Jobs arrive
// as messages in a platform's queue; StartJobs turns one into a target position and a fork side,
// and StepPlatform takes it through pickup, travel and delivery. TransferStep alternates between
// moving the carriage and stepping the platforms, so the carriage stands while a fork works. Both
// platforms share one motion, and StepPlatforms picks the target it heads for. Loads change hands
// through the parent system, without which nothing moves. The rest keeps settings and running
// state in the archive, offers them as properties and type defaults, and draws the shuttle.
IMPLEMENT_SERIAL(CGLLinearTrack, CGLElement, 1)

namespace
{
// Serialize writes the newest number and compares the number it reads with these, so a value must
// keep its meaning. A further change to the record needs a new number and a read path for the
// older ones.
enum : int
{
    LINEAR_TRACK_TRACK_V1 = 1, // settings, first queue
    TRACK_V2_PLATFORMS = 2,    // + second platform, forks, motion
    TRACK_V3_JOBS = 3,         // + current jobs
    TRACK_V4 = 4,              // the spare int and the two spare floats dropped
    LINEAR_TRACK_TRACK_VERSION = TRACK_V4,
};
const char* const LINEAR_TRACK_SECTION = "LinearTrack";
constexpr std::uint32_t kMaxJobs = 100000;

// Deletes the messages and empties the list as well, so that a second call, or a list read into
// the same vector, finds no dangling pointers.
void DeleteJobs(std::vector<CMessage*>& list)
{
    for (CMessage* p : list)
        delete p;
    list.clear();
}
} // namespace

void RegisterLinearTrackClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLLinearTrack>();
}

CGLLinearTrack::CGLLinearTrack()
{
    CGLLinearTrack::InitializeElement();
}

CGLLinearTrack::CGLLinearTrack(float x, float z, float y, const std::string& strName, int nNumber,
                               CElementDocServices* pDocument)
    : CGLLinearTrack()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

// Queued and current jobs are owned here and go in every case. The loads and the parent are
// touched only while a document is there and not closing.
CGLLinearTrack::~CGLLinearTrack()
{
    DeleteQueues();
    for (SPlatform& p : m_Platforms)
    {
        delete p.pJob;
        p.pJob = nullptr;
    }
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    for (int i = 0; i < 2; ++i)
        if (CGLElement* p = Carried(i))
        {
            // The slot is cleared before the removal, so a deletion notice for this load would
            // find no match in OnElementDeleted and abort nothing.
            Carried(i) = nullptr;
            m_pDocument->RemoveElement(p, 1);
        }
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

CGLElement* CGLLinearTrack::Create()
{
    ShowMessageBox("CGLLinearTrack::Create() not implemented!");
    return nullptr;
}

void CGLLinearTrack::Copy(CGLElement*)
{
    ShowMessageBox("CGLLinearTrack::Copy() not implemented!");
}

// Sets the built-in values and an idle state. It deletes each pJob, so that pointer must already
// be null or an owned message when the constructor calls this; the queues are left as they are.
void CGLLinearTrack::InitializeElement()
{
    m_nTrackState = TRACK_IDLE;
    m_nReserved = 0;
    m_nCellCount = 0;
    m_fPlateThickness = 0.05f;
    m_fBarDiameter = 0.1f;
    m_fRailLength = 10.0f;
    m_fRailHeight = 0.2f;
    m_fRailWidth = 0.9f;
    m_fDoryHeight = 0.2f;
    m_fDoryLength = 1.2f;
    m_fPlatformLength = 0.6f;
    m_fDoryWidth = 1.1f;
    m_fTrackSpeed = 4.3333335f;
    m_fTakeTime = 1.0f;
    m_fPutTime = 1.0f;
    m_fAcceleration = 1.2f;
    m_fSlowLength = 0.05f;
    m_fSlowTime = 1.0f;
    m_fCellHeight = 0.5f;
    m_fRailPosition = 1.0f;
    m_fRailLevelPosition = -0.1f;
    m_nDoubleMode = 0;
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    SetColor1(0.5f, 0.1f, 0.5f);
    SetColor2(0.1f, 0.8f, 0.1f);
    SetColor3(0.0f, 0.25f, 0.0f);
    m_nLevel = 1;
    for (SPlatform& p : m_Platforms)
    {
        p.nState = PLATFORM_IDLE;
        p.fTarget = 0.0f;
        p.bRetrieval = p.bStorage = 0;
        p.nForkPhase = p.nForkSide = 0;
        p.fForkPosition = 0.0f;
        p.pRetrievalLoad = nullptr;
        p.strPoint.clear();
        delete p.pJob;
        p.pJob = nullptr;
    }
    m_pHeldObject1 = m_pHeldObject2 = nullptr;
    m_fCarriagePosition = 0.0f;
    m_fAux1 = 0.0f; // the travel target
    m_Motion.m_dPosition = 0.0;
    // Needs the speeds, times and dimensions set above, and has to come before StartMove so that
    // the move is planned with the new profile.
    ApplyMotionSettings();
    m_Motion.StartMove(0.0);
    // Comes last because the assignments above would overwrite whatever it loads.
    LoadTypeDefaults(this);
}

CGLLinearTrackSystem* CGLLinearTrack::System() const
{
    return CachedCast<CGLLinearTrackSystem>(m_pParentDevice);
}

// ---- Settings ----

void CGLLinearTrack::ApplyMotionSettings()
{
    // Written as a negated comparison so that a NaN is replaced too, not only zero and negative
    // values.
    if (!(m_fTrackSpeed > 0.0f))
        m_fTrackSpeed = 0.5f;
    if (!(m_fSlowTime > 0.0f))
        m_fSlowTime = 0.8f;
    if (!(m_fSlowLength > 0.0f))
        m_fSlowLength = 0.2f;
    if (!(m_fAcceleration > 0.0f))
        m_fAcceleration = 1.0f;
    if (!(m_fTakeTime > 0.0f))
        m_fTakeTime = 0.0f;
    if (!(m_fPutTime > 0.0f))
        m_fPutTime = 0.0f;
    // The carriage's uprights span one cell, or two with a second platform.
    if (m_nDoubleMode != 0 && m_fDoryHeight < m_fCellHeight)
        m_fDoryHeight = m_fCellHeight * 4.0f / 3.0f;
    else if (m_nDoubleMode == 0 && m_fDoryHeight > m_fCellHeight)
        m_fDoryHeight = m_fCellHeight / 3.0f;
    m_Motion.SetProfile(m_fTrackSpeed, m_fAcceleration, 0.0, 0.0, m_fAcceleration, m_fSlowLength,
                        m_fSlowTime, 0);
    // The time covers a way of two carriage widths: width 1.1 and 1 s give 2.2 per second. A time
    // of zero would divide by zero, so it gets the fixed speed of 100 instead.
    m_fTakeSpeed = m_fTakeTime > 0.0f ? 2.0f * m_fDoryWidth / m_fTakeTime : 100.0f;
    m_fPutSpeed = m_fPutTime > 0.0f ? 2.0f * m_fDoryWidth / m_fPutTime : 100.0f;
}

void CGLLinearTrack::SetLinearTrackSpeed(float f)
{
    m_fTrackSpeed = f;
    ApplyMotionSettings();
}

void CGLLinearTrack::SetPutTime(float f)
{
    m_fPutTime = f;
    ApplyMotionSettings();
}

void CGLLinearTrack::SetTakeTime(float f)
{
    m_fTakeTime = f;
    ApplyMotionSettings();
}

void CGLLinearTrack::SetCarriagePosition(float f)
{
    // The motion stands there too: the next move starts where the carriage is drawn.
    m_fCarriagePosition = f;
    m_Motion.m_dPosition = f;
}

// In double mode the upper platform serves the level above, so the system is told to clear that
// level of another track, or, when the mode goes off, that the level is no longer covered. A track
// without a system has nobody to tell.
void CGLLinearTrack::NotifyModeChange()
{
    CGLLinearTrackSystem* pSystem = System();
    if (pSystem == nullptr)
        return;
    if (m_nDoubleMode != 0)
        pSystem->RemoveDisplacedTrack(m_nLevel + 1, this);
    else
        pSystem->OnTrackModeChanged(m_nLevel + 1);
}

void CGLLinearTrack::SetDoubleMode(int nValue)
{
    m_nDoubleMode = nValue;
    NotifyModeChange();
}

void CGLLinearTrack::OnParametersChanged()
{
    ApplyMotionSettings();
    NotifyModeChange();
}

// ---- Jobs ----

void CGLLinearTrack::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    const bool bUpper = m_nDoubleMode != 0 && pMessage->GetIntParam("m_nLevel") == m_nLevel + 1;
    m_Platforms[bUpper ? 1 : 0].queue.push_back(pMessage);
}

// A track that is not idle counts as one job against the limit. With a limit of 2 and a busy
// track, an empty queue still has room, but one queued job, or an nExtra of 1, fills it.
int CGLLinearTrack::HasRoomForJob(int nLimit, int nLevel, int nExtra) const
{
    const bool bUpper = m_nDoubleMode != 0 && nLevel == m_nLevel + 1;
    const int nQueued = static_cast<int>(m_Platforms[bUpper ? 1 : 0].queue.size());
    if (m_nTrackState != TRACK_IDLE)
        --nLimit;
    return nQueued + nExtra < nLimit;
}

int CGLLinearTrack::HasJobForSection(int nLevel, const std::string& strPoint) const
{
    const SPlatform& p = m_Platforms[nLevel == m_nLevel ? 0 : 1];
    // The state has to be tested as well, because bRetrieval and strPoint keep their last values
    // after a job has finished.
    return p.nState != PLATFORM_IDLE && p.bRetrieval && p.strPoint == strPoint;
}

int CGLLinearTrack::IsApproachingSection(const std::string& strPoint) const
{
    // The second platform counts only in double mode, since its state may be left over from before
    // the mode was switched off.
    for (int i = 0; i < (m_nDoubleMode != 0 ? 2 : 1); ++i)
    {
        const SPlatform& p = m_Platforms[i];
        if (p.bStorage && p.nState == PLATFORM_TAKING && p.strPoint == strPoint)
            return 1;
    }
    return 0;
}

void CGLLinearTrack::TraceJob(const std::string& strText, int nSeverity, int nKind)
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, nSeverity, nKind, this);
}

// Only marks the platform. StartJobs sees the error state once it has stored the message in pJob,
// and then aborts, which gives the job back.
void CGLLinearTrack::FailJob(int i, const char* pszText)
{
    TraceJob(LogTextError(pszText), 1, 12);
    m_Platforms[i].nState = PLATFORM_ERROR;
}

// Uses up the message: it is either handed to the sender or deleted, so the caller must have
// dropped its own pointer before and must not use it afterwards.
void CGLLinearTrack::ReturnJobToSender(CMessage* pJob)
{
    if (pJob == nullptr)
        return;
    CGLElement* pSender =
        m_pDocument != nullptr ? m_pDocument->FindElementByName(pJob->GetSenderName()) : nullptr;
    // Shipping work goes back to the element of the model that sent it (the system, which passes
    // the work inside on to its own sender); anything else ends here.
    if (pSender != nullptr && pSender != this && CTobrelAutoWH::IsShippingWork(pJob->GetCommand()))
    {
        pSender->ExecuteCommand(pJob);
        return;
    }
    delete pJob;
}

// Ends the current job of one platform. The track itself becomes idle only when the other platform
// is idle too, so a job still running there is not cut short.
void CGLLinearTrack::FinishJob(int i)
{
    SPlatform& p = m_Platforms[i];
    delete p.pJob;
    p.pJob = nullptr;
    p.nState = PLATFORM_IDLE;
    if (m_Platforms[0].nState == PLATFORM_IDLE && m_Platforms[1].nState == PLATFORM_IDLE)
        m_nTrackState = TRACK_IDLE;
}

void CGLLinearTrack::AbortJob(int i)
{
    SPlatform& p = m_Platforms[i];
    if (p.nState != PLATFORM_IDLE)
    {
        CMessage* pJob = p.pJob;
        // Detached before it is handed on, because FinishJob deletes whatever pJob still holds and
        // would otherwise delete the message a second time.
        p.pJob = nullptr;
        ReturnJobToSender(pJob);
    }
    FinishJob(i);
}

void CGLLinearTrack::AbortJobWithError(int i, const char* pszText)
{
    TraceJob(LogTextError(pszText), 1, 12);
    AbortJob(i);
}

void CGLLinearTrack::DeleteQueues()
{
    for (SPlatform& p : m_Platforms)
        DeleteJobs(p.queue);
}

// Moves the fork towards its end position, out for phase 1 and back to the centre for 0, and
// returns 1 on arrival with the unused time left in pTime. With width 1.1 the outer end is 0.99;
// at 2.2 per second and steps of 0.1 s the fork stands at 0.88 after four steps, and the fifth
// covers the last 0.11 and leaves 0.05 s. A fork already at its end arrives at once, which lets
// StepPlatform repeat a refused take or put.
int CGLLinearTrack::MoveFork(int nPhase, int nSide, float* pTime, float* pPosition) const
{
    const float fEnd = nPhase == 1 ? (nSide != 0 ? 0.9f : -0.9f) * m_fDoryWidth : 0.0f;
    const float fSpeed = nPhase == 1 ? m_fPutSpeed : m_fTakeSpeed;
    const float fGap = std::fabs(fEnd - *pPosition);
    const float fStep = fSpeed * *pTime;
    if (fStep >= fGap)
    {
        *pPosition = fEnd;
        *pTime -= fSpeed > 0.0f ? fGap / fSpeed : 0.0f;
        return 1;
    }
    *pPosition += fEnd > *pPosition ? fStep : -fStep;
    *pTime = 0.0f;
    return 0;
}

// Starts the first job in the queue that can start now. At most one job leaves the queue per call,
// and if each one is a storage without a free cell, the queue and the platform stay unchanged. The
// system must exist; TransferStep sees to that.
void CGLLinearTrack::StartJobs(int i)
{
    SPlatform& p = m_Platforms[i];
    CGLLinearTrackSystem* pSystem = System();
    const int nLevel = m_nLevel + i;
    for (auto it = p.queue.begin(); it != p.queue.end(); ++it)
    {
        CMessage* pJob = *it;
        const int nType = pJob->GetIntParam("m_nMessageType");
        if (nType == JOB_RETRIEVAL)
        {
            CGLElement* pLoad =
                pSystem->FindPalletByName(pJob->GetStringParam("m_strDestinationElementName"));
            if (pLoad == nullptr)
                FailJob(i, "No Shipping Pallet");
            else
            {
                p.strPoint = pJob->GetStringParam("m_strInOutElementName");
                p.fTarget = static_cast<float>(pJob->GetFloatParam("m_fZDestination"));
                p.pRetrievalLoad = pLoad;
                // Side 0 reaches to the negative side and 1 to the positive: a load in bank 1 gets
                // 0, one in any other bank gets 1.
                p.nForkSide = pLoad->GetBank() != 1;
                p.bRetrieval = 1;
                p.bStorage = 0;
                p.nState = PLATFORM_TO_PICKUP;
                TraceJob(p.strPoint + " arrived at here.", 0, 1);
            }
        }
        else if (nType == JOB_STORAGE)
        {
            const std::string strPoint = pJob->GetStringParam("m_strInOutElementName");
            CGLElement* pLoad = pSystem->FindLoadInPointSection(
                nLevel, strPoint, pJob->GetStringParam("m_strPalletName"));
            // Only asks whether a cell can be had. Bank and bay are thrown away here and
            // determined when the fork takes the load, as the rack may have changed by then.
            int nBank = 0, nBay = 0;
            if (!pSystem->FindPlaceForLoad(pLoad, nLevel, &nBank, &nBay))
                continue; // no free cell yet: a later job may start first
            p.strPoint = strPoint;
            int nSide = 1;
            pSystem->GetPointSectionPosition(nLevel, strPoint, &nSide);
            p.nForkSide = nSide != 1;
            p.fTarget = static_cast<float>(pJob->GetFloatParam("m_fZDestination"));
            p.bRetrieval = 0;
            p.bStorage = 1;
            p.nState = PLATFORM_TO_PICKUP;
            TraceJob(LogTextEntryFrom(strPoint), 3, 12);
        }
        else
            FailJob(i, "UnKnown MessageType");
        // The erase makes the iterator invalid, so the loop must be left after it. From here on
        // the message belongs to pJob.
        p.queue.erase(it);
        delete p.pJob;
        p.pJob = pJob;
        // Checked only now that pJob holds the message, so that AbortJob can return it to its
        // sender.
        if (p.nState == PLATFORM_ERROR)
            AbortJob(i);
        return;
    }
}

// Advances the state machine of one platform by at most one change of state or fork phase; fork
// time left over at the end of a phase is not carried into the next. A condition that is not met
// leaves state and phase alone, so the same test runs again in the next step.
void CGLLinearTrack::StepPlatform(int i, float fDt)
{
    SPlatform& p = m_Platforms[i];
    CGLLinearTrackSystem* pSystem = System();
    const int nLevel = m_nLevel + i;
    // Tested against the position of the motion in double precision; m_fCarriagePosition is its
    // float copy. The tolerance is 0.001, so a target of 4.0 counts as reached at 4.0005.
    const bool bAtTarget = std::fabs(m_Motion.m_dPosition - p.fTarget) < 0.001;
    // A reference to the slot itself: assigning to it changes what the track carries.
    CGLElement*& pCarried = Carried(i);
    switch (p.nState)
    {
    case PLATFORM_IDLE:
        if (!p.queue.empty())
            StartJobs(i);
        break;
    case PLATFORM_TO_PICKUP:
        if (!bAtTarget)
            break;
        // A retrieval reaches out at once, because its load was found when the job started. A
        // storage waits here until the section reports a load.
        if (p.bRetrieval || pSystem->IsPointSectionLoaded(nLevel, p.strPoint))
        {
            p.nForkPhase = 1;
            p.nState = PLATFORM_TAKING;
        }
        break;
    case PLATFORM_TAKING:
        if (p.nForkPhase == 1)
        {
            // Phase 1 reaches out and takes the load, phase 0 draws it in. The retrieval load may
            // have been deleted since the job started, so it is tested before each move.
            if (p.bRetrieval && p.pRetrievalLoad == nullptr)
            {
                AbortJobWithError(i, "No Shipping Pallet");
                break;
            }
            if (!MoveFork(1, p.nForkSide, &fDt, &p.fForkPosition))
                break;
            if (p.bStorage)
            {
                // A load already taken that found no cell yet stays on the fork: taking anew
                // would drop it, out of the section and held by nothing.
                CGLElement* pLoad =
                    pCarried ? pCarried : pSystem->TakeFromPointSection(nLevel, p.strPoint);
                if (pLoad == nullptr)
                    break;
                // Stored before the cell is looked for: the section has already given the load
                // away, and this slot is what still holds it if no cell is found and the step ends
                // here.
                pCarried = pLoad;
                int nBank = pLoad->GetBank(), nBay = pLoad->GetBay();
                if ((nBank == 0 || nBay == 0) &&
                    !pSystem->FindPlaceForLoad(pLoad, nLevel, &nBank, &nBay))
                    break;
                // From now on the load's place is relative to the carriage; Draw adds the fork and
                // carriage offsets.
                pLoad->SetPosition(0.0f, 0.0f, 0.0f);
                pLoad->SetParentLink(this);
                pLoad->m_bPlacedDevice = 0;
                // The cell is entered in the load now because the retract phase below computes the
                // travel target and the fork side from it.
                pLoad->SetBank(nBank);
                pLoad->SetBay(nBay);
                pLoad->SetLevel(nLevel);
            }
            else
            {
                pCarried = nullptr;
                CGLElement* pLoad = pSystem->TakeFromRack(p.pRetrievalLoad);
                if (pLoad == nullptr)
                    break;
                pCarried = pLoad;
                pLoad->SetParentLink(this);
                pLoad->m_bPlacedDevice = 0;
            }
            p.nForkPhase = 0;
        }
        else
        {
            if (pCarried == nullptr)
            {
                AbortJobWithError(i, "No Pallet");
                break;
            }
            if (!MoveFork(0, p.nForkSide, &fDt, &p.fForkPosition))
                break;
            if (p.bStorage)
            {
                // The fork is in, so the carriage may leave. The target and side used for the
                // pickup are replaced by those of the delivery: the cell for a storage, the point
                // section for a retrieval.
                p.fTarget = pSystem->GetLoadOffset(pCarried, pCarried->GetBank(),
                                                   pCarried->GetBay(), pCarried->GetLevel());
                p.nForkSide = pCarried->GetBank() != 1;
            }
            else
            {
                int nSide = 1;
                p.fTarget = pSystem->GetPointSectionPosition(nLevel, p.strPoint, &nSide);
                p.nForkSide = nSide != 1;
            }
            p.nState = PLATFORM_TO_DELIVERY;
        }
        break;
    case PLATFORM_TO_DELIVERY:
        if (!bAtTarget)
            break;
        p.nForkPhase = 1;
        // A storage puts at once. A retrieval waits in front of the section until its room is at
        // least the length of the load: a load of 1.2 waits at 1.1 and goes on at 1.2.
        if (p.bStorage)
            p.nState = PLATFORM_PUTTING;
        else if (pCarried == nullptr)
            AbortJobWithError(i, "No Shipping Pallet");
        else if (pCarried->m_fLength <= pSystem->GetPointRoom(pCarried, nLevel, p.strPoint))
            p.nState = PLATFORM_PUTTING;
        break;
    case PLATFORM_PUTTING:
        if (p.nForkPhase == 1)
        {
            if (!MoveFork(1, p.nForkSide, &fDt, &p.fForkPosition))
                break;
            // An empty fork has nothing to hand over: it retracts and the job ends, where a
            // put of no load would be offered to the section or the rack again every step.
            if (pCarried == nullptr)
                p.nForkPhase = 0;
            else if (p.bRetrieval)
            {
                // If the section or the rack refuses the load, the phase stays 1 and the fork
                // stays out with the load on it, and the put is offered again in the next step.
                if (pSystem->PutToPointSection(pCarried, nLevel, p.strPoint))
                {
                    pCarried = nullptr;
                    // Dropped together with the carried load: the job still has to retract the
                    // fork, and a deletion of the delivered load must not abort it in
                    // OnElementDeleted.
                    p.pRetrievalLoad = nullptr;
                    p.nForkPhase = 0;
                }
            }
            else if (pSystem->StoreInRack(pCarried))
            {
                pCarried = nullptr;
                p.nForkPhase = 0;
            }
        }
        else if (MoveFork(0, p.nForkSide, &fDt, &p.fForkPosition))
            FinishJob(i);
        break;
    default:
        break;
    }
}

// Steps the platforms first and then derives the state of the track from the states they are left
// in, so that a platform that has just finished its fork work can send the carriage off in the
// same call.
void CGLLinearTrack::StepPlatforms(float fDt)
{
    StepPlatform(0, fDt);
    if (m_nDoubleMode != 0)
        StepPlatform(1, fDt);
    const int s1 = m_Platforms[0].nState;
    // Without double mode the second platform is not stepped: a state left from a job before
    // the mode was switched off would hold the carriage for good.
    const int s2 = m_nDoubleMode != 0 ? m_Platforms[1].nState : PLATFORM_IDLE;
    if (s1 == PLATFORM_IDLE && s2 == PLATFORM_IDLE)
    {
        m_nTrackState = TRACK_IDLE;
        return;
    }
    auto handling = [](int s) { return s == PLATFORM_TAKING || s == PLATFORM_PUTTING; };
    auto travelling = [](int s) { return s == PLATFORM_TO_PICKUP || s == PLATFORM_TO_DELIVERY; };
    // Fork work on either platform holds the carriage, even when the other one is ready to travel;
    // otherwise the carriage would drive off with a fork extended.
    if (handling(s1) || handling(s2))
    {
        m_nTrackState = TRACK_HANDLING;
        return;
    }
    float fTarget = 0.0f;
    if (travelling(s1) && travelling(s2))
    {
        // The nearer target goes first: with the carriage at 3 and targets at 5 and 2, the
        // distances are 2 and 1 and it drives to 2. At equal distances the second platform wins.
        const float d1 = std::fabs(m_Platforms[0].fTarget - m_fCarriagePosition);
        const float d2 = std::fabs(m_Platforms[1].fTarget - m_fCarriagePosition);
        fTarget = d1 < d2 ? m_Platforms[0].fTarget : m_Platforms[1].fTarget;
    }
    else if (travelling(s1))
        fTarget = m_Platforms[0].fTarget;
    else if (travelling(s2))
        fTarget = m_Platforms[1].fTarget;
    else
        return;
    m_fAux1 = fTarget;
    m_Motion.StartMove(fTarget);
    m_nTrackState = TRACK_TRAVEL;
}

int CGLLinearTrack::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    // The one test for the parent system on the way to StepPlatform and StartJobs, both of which
    // use it without asking again.
    if (System() == nullptr)
        return 0;
    switch (m_nTrackState)
    {
    case TRACK_IDLE:
    case TRACK_HANDLING:
        StepPlatforms(fDt);
        break;
    case TRACK_TRAVEL:
    {
        float fBudget = fDt;
        // TRACK_HANDLING also means that the carriage has arrived: the next sub-step calls
        // StepPlatforms, where the platform whose target was reached starts its fork.
        if (m_Motion.Advance(&fBudget))
            m_nTrackState = TRACK_HANDLING;
        m_fCarriagePosition = static_cast<float>(m_Motion.m_dPosition);
        break;
    }
    default:
        break;
    }
    return 1;
}

int CGLLinearTrack::ResetForRun()
{
    m_nTrackState = TRACK_IDLE;
    AbortJob(0);
    AbortJob(1);
    // Sets the position of the motion as well, and so has to come before StartMove, which would
    // otherwise plan from where the last run ended.
    SetCarriagePosition(0.0f);
    m_Motion.StartMove(0.0); // no move of the last run is left planned
    for (SPlatform& p : m_Platforms)
    {
        std::vector<CMessage*> jobs;
        // Emptied before the jobs are handed back: ReturnJobToSender calls into other elements,
        // and a job that one of them queued here meanwhile would upset a loop over the queue
        // itself.
        jobs.swap(p.queue);
        for (CMessage* pJob : jobs)
            ReturnJobToSender(pJob);
        delete p.pJob;
        p.pJob = nullptr;
        p.pRetrievalLoad = nullptr;
        p.strPoint.clear();
    }
    if (CGLLinearTrackSystem* pSystem = System())
    {
        pSystem->ReturnTakenPallets(m_nLevel);
        if (m_nDoubleMode != 0)
            pSystem->ReturnTakenPallets(m_nLevel + 1);
    }
    return 1;
}

void CGLLinearTrack::OnElementDeleted(CGLElement* pGone)
{
    // A null would match an empty carried slot below and abort a job for no reason.
    if (pGone == nullptr)
        return;
    static const char* const kChild[2] = {"Child1 Deleted", "Child2 Deleted"};
    static const char* const kShip[2] = {"Ship1 Deleted", "Ship2 Deleted"};
    for (int i = 0; i < 2; ++i)
    {
        if (pGone == Carried(i))
        {
            Carried(i) = nullptr;
            // A fetched load is both carried and the retrieval load: no reference may outlive it.
            if (m_Platforms[i].pRetrievalLoad == pGone)
                m_Platforms[i].pRetrievalLoad = nullptr;
            AbortJobWithError(i, kChild[i]);
            return;
        }
        // Reached for a load that has not been fetched yet. The pointer is cleared first, and the
        // job goes back to its sender through the abort.
        if (pGone == m_Platforms[i].pRetrievalLoad)
        {
            m_Platforms[i].pRetrievalLoad = nullptr;
            AbortJobWithError(i, kShip[i]);
            return;
        }
    }
    if (pGone == m_pParentDevice)
        m_pParentDevice = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

void CGLLinearTrack::DeleteHeldObjects()
{
    // The loads on the platforms go in the same step; the undo puts them back on them.
    for (int i = 0; i < 2; ++i)
        SelectHeldForDeletion(Carried(i));
}

// ---- Archive ----

void CGLLinearTrack::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    const int nVer = ar.SerializeVersion(LINEAR_TRACK_TRACK_VERSION, "CGLLinearTrack");
    SPlatform& p1 = m_Platforms[0];
    SPlatform& p2 = m_Platforms[1];
    auto reference = [&](CGLElement*& pElement)
    {
        if (bStoring)
            ar << pElement;
        else
            ar >> pElement;
    };
    auto job = [&](CMessage*& pJob)
    {
        if (bStoring)
            ar << pJob;
        else
        {
            CMessage* pRead = nullptr;
            ar >> pRead;
            // The message read is claimed from the archive before it becomes pJob, as from then on
            // this track deletes it. The job held until now is deleted so that it does not leak.
            ar.ClaimOwnership(pRead);
            delete pJob;
            pJob = pRead;
        }
    };
    auto jobs = [&](std::vector<CMessage*>& list)
    {
        if (bStoring)
            ar.WriteObjectList(list);
        else
        {
            DeleteJobs(list);
            SerializeMessageList(ar, list, kMaxJobs, "linear track record");
        }
    };
    // Older records hold a value here that is no longer kept. It must still be read, or each field
    // after it would be taken from the wrong place.
    if (!bStoring && nVer < TRACK_V4)
    {
        std::int32_t nSpare = 0;
        ar >> nSpare;
    }
    ar.Field<std::int32_t>(p1.bRetrieval);
    ar.Field<std::int32_t>(p1.bStorage);
    ar.Field<std::int32_t>(m_nTrackState);
    ar.Field<std::int32_t>(m_nReserved);
    ar.Field<std::int32_t>(m_nCellCount);
    reference(p1.pRetrievalLoad);
    for (float* pf : {&m_fCarriagePosition, &m_fBarDiameter, &m_fRailLength, &m_fRailHeight,
                      &m_fRailWidth, &m_fDoryHeight, &m_fDoryLength, &m_fPlatformLength,
                      &m_fPlateThickness, &m_fDoryWidth, &m_fTrackSpeed, &m_fTakeTime, &m_fPutTime})
        ar.Field(*pf);
    if (!bStoring && nVer < TRACK_V4)
    {
        float fSpare = 0.0f;
        ar >> fSpare >> fSpare;
    }
    ar.Field(m_fRailPosition);
    ar.Field(m_fRailLevelPosition);
    jobs(p1.queue);
    if (!bStoring && nVer < TRACK_V2_PLATFORMS)
    {
        // The oldest record ends here and has no motion of its own, so one is set up from the
        // stored carriage position. The second platform keeps the values it had.
        ApplyMotionSettings();
        m_Motion.m_dPosition = m_fCarriagePosition;
        m_Motion.StartMove(m_fAux1);
        GetWorkList().clear();
        GetWorkList2().clear();
        SetColor3(0.0f, 0.25f, 0.0f);
    }
    else
    {
        jobs(p2.queue);
        ar.Field(m_fCellHeight);
        ar.Field(p1.fTarget);
        ar.Field(p2.fTarget);
        ar.Field<std::int32_t>(p2.bRetrieval);
        ar.Field<std::int32_t>(p2.bStorage);
        ar.Field<std::int32_t>(p1.nForkSide);
        ar.Field<std::int32_t>(p2.nForkSide);
        reference(p2.pRetrievalLoad);
        ar.Field<std::int32_t>(p1.nState);
        ar.Field<std::int32_t>(p2.nState);
        for (float* pf :
             {&m_fAcceleration, &m_fSlowLength, &m_fSlowTime, &p1.fForkPosition, &p2.fForkPosition})
            ar.Field(*pf);
        ar.Field<std::int32_t>(p1.nForkPhase);
        ar.Field<std::int32_t>(p2.nForkPhase);
        ar.Field(p1.strPoint);
        ar.Field(p2.strPoint);
        m_Motion.Serialize(ar);
        // Version 2 has the platforms but no current jobs, so its pJob pointers stay as they are.
        if (bStoring || nVer > TRACK_V2_PLATFORMS)
        {
            job(p1.pJob);
            job(p2.pJob);
        }
    }
    if (!bStoring)
    {
        // A state outside the known ones would match no case in TransferStep, and the track would
        // stand still without a message. The record is refused instead.
        if (m_nTrackState != TRACK_IDLE && m_nTrackState != TRACK_TRAVEL &&
            m_nTrackState != TRACK_HANDLING)
            ThrowDamagedRecord("linear track record",
                               "track state " + std::to_string(m_nTrackState),
                               CArchiveException::generic);
        for (const SPlatform& p : m_Platforms)
            if (p.nState < PLATFORM_IDLE || p.nState > PLATFORM_PUTTING)
                ThrowDamagedRecord("linear track record",
                                   "platform state " + std::to_string(p.nState),
                                   CArchiveException::generic);
        if (ar.m_pElementDocument != nullptr)
            m_pDocument = ar.m_pElementDocument;
        // The fork speeds are not part of the record and are derived again from the times and the
        // width just read.
        ApplyMotionSettings();
    }
}

// ---- Properties and type defaults ----

void CGLLinearTrack::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveFormProperty(list);
    using S = CGLLinearTrack;
    AddLengthProperty(list, "Length", &S::GetDoryLength, &S::SetDoryLength);
    AddLengthProperty(list, "Height", &S::GetDoryHeight, &S::SetDoryHeight);
    AddLengthProperty(list, "Width", &S::GetDoryWidth, &S::SetDoryWidth);
    AddSpeedProperty(list, "Speed", &S::GetLinearTrackSpeed, &S::SetLinearTrackSpeed);
    AddSpeedProperty(list, "Acceleration", &S::GetAcceleration, &S::SetAcceleration);
    AddBoolProperty(list, "DoubleMode", &S::GetDoubleModeFlag, &S::SetDoubleModeFlag);
    AddLengthProperty(list, "PlatformLength", &S::GetPlatformLength, &S::SetPlatformLength);
    AddLengthProperty(list, "RailLength", &S::GetRailLength, &S::SetRailLength);
    AddLengthProperty(list, "RailHeight", &S::GetRailHeight, &S::SetRailHeight);
    AddLengthProperty(list, "RailWidth", &S::GetRailWidth, &S::SetRailWidth);
    AddLengthProperty(list, "RailPosition", &S::GetRailPosition, &S::SetRailPosition);
    AddLengthProperty(list, "RailLevelPosition", &S::GetRailLevelPosition,
                      &S::SetRailLevelPosition);
    AddLengthProperty(list, "BarDiameter", &S::GetBarDiameter, &S::SetBarDiameter);
    AddLengthProperty(list, "CellHeight", &S::GetCellHeight, &S::SetCellHeight);
    AddTimeProperty(list, "TakeTime", &S::GetTakeTime, &S::SetTakeTime);
    AddTimeProperty(list, "PutTime", &S::GetPutTime, &S::SetPutTime);
    AddLengthProperty(list, "SlowLength", &S::GetSlowLength, &S::SetSlowLength);
    AddTimeProperty(list, "SlowTime", &S::GetSlowTime, &S::SetSlowTime);
}

void CGLLinearTrack::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // Removed before the new groups are added, because two of those reuse the names and would be
    // removed with them. The spelling is the key for the lookup and has to stay the same in both
    // places.
    for (const char* psz : {"Dimention", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    using S = CGLLinearTrack;
    if (CGLElementParamPropertyGroup* pGroup = AddPropertyGroup(list, "Dimention"))
    {
        CPropertyList& g = pGroup->GetChildren();
        AddLengthProperty(g, "Length", &S::GetDoryLength, &S::SetDoryLength);
        AddLengthProperty(g, "Height", &S::GetDoryHeight, &S::SetDoryHeight);
        AddLengthProperty(g, "Width", &S::GetDoryWidth, &S::SetDoryWidth);
        AddLengthProperty(g, "PlatformLength", &S::GetPlatformLength, &S::SetPlatformLength);
        AddLengthProperty(g, "BarDiameter", &S::GetBarDiameter, &S::SetBarDiameter);
        AddLengthProperty(g, "CellHeight", &S::GetCellHeight, &S::SetCellHeight);
    }
    if (CGLElementParamPropertyGroup* pGroup =
            AddPropertyGroup(list, "Dimention-Rail", "Dimention"))
    {
        CPropertyList& g = pGroup->GetChildren();
        AddLengthProperty(g, "Length", &S::GetRailLength, &S::SetRailLength);
        AddLengthProperty(g, "Height", &S::GetRailHeight, &S::SetRailHeight);
        AddLengthProperty(g, "Width", &S::GetRailWidth, &S::SetRailWidth);
        AddLengthProperty(g, "Position", &S::GetRailPosition, &S::SetRailPosition);
        AddLengthProperty(g, "LevelPosition", &S::GetRailLevelPosition, &S::SetRailLevelPosition);
    }
    if (CGLElementParamPropertyGroup* pGroup = AddPropertyGroup(list, "Speed", "Color3"))
    {
        CPropertyList& g = pGroup->GetChildren();
        AddSpeedProperty(g, "LinearTrack", &S::GetLinearTrackSpeed, &S::SetLinearTrackSpeed);
        AddSpeedProperty(g, "Acceleration", &S::GetAcceleration, &S::SetAcceleration);
    }
    AddBoolProperty(list, "DoubleMode", &S::GetDoubleModeFlag, &S::SetDoubleModeFlag);
}

// Only the speed, the acceleration and the three colours are type defaults; dimensions and fork
// times stay with the single track. ReadProfile must use the same keys.
void CGLLinearTrack::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileSpeed(strSection, strFile, "LinearTrackSpeed", m_fTrackSpeed);
    WriteProfileSpeed(strSection, strFile, "Acceleration", m_fAcceleration);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileColor3(strSection, strFile, this);
}

void CGLLinearTrack::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using S = CGLLinearTrack;
    // Goes through the setter, so a speed from the profile passes the range check and reaches the
    // motion profile at once.
    SyncProfileSpeed(strSection, strFile, "LinearTrackSpeed", this, &S::GetLinearTrackSpeed,
                     &S::SetLinearTrackSpeed);
    SyncProfileSpeed(strSection, strFile, "Acceleration", this, &S::GetAcceleration,
                     &S::SetAcceleration);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileColor3(strSection, strFile, this);
}

void CGLLinearTrack::ExchangeProfileDefaults(int bWrite)
{
    // The section name and the two callbacks are all that is specific to this class; bWrite tells
    // which direction is wanted.
    ExchangeProfileSection(
        bWrite, LINEAR_TRACK_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

// ---- Drawing ----

namespace
{
void Paint(const CGLElement* pElement, float r, float g, float b)
{
    pElement->SetGLColor(r, g, b);
    // Called second, so that a colour it sets for the element's state replaces the plain one.
    pElement->ApplyStateColor(r, g, b);
}

// The position is a corner of the box, not its centre; callers pass minus half the width to centre
// a box on the rails.
void BoxAt(double x, double y, double z, double sx, double sy, double sz)
{
    glPushMatrix();
    glTranslated(x, y, z);
    DrawCornerBox(sx, sy, sz, 1);
    glPopMatrix();
}
} // namespace

// X runs across the rails, Y up and Z along them. The carriage position is a Z offset and the fork
// position an X offset, both added here, so drawing changes nothing in the model.
void CGLLinearTrack::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    const double c = m_fCarriagePosition;
    const double base = m_fRailLevelPosition + m_fRailHeight;
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        Paint(this, m_fColor1R, m_fColor1G, m_fColor1B);
        // Puts the centre lines of the two bars one rail width apart: with width 0.9 and bars of
        // 0.1 they start at -0.5 and 0.4, so their centres lie at -0.45 and 0.45.
        const double x1 = -m_fRailWidth / 2.0 - m_fBarDiameter / 2.0;
        for (const double x : {x1, x1 + m_fRailWidth})
            BoxAt(x, m_fRailLevelPosition, m_fRailPosition - m_fRailLength, m_fBarDiameter,
                  m_fRailHeight, m_fRailLength);
        Paint(this, m_fColor2R, m_fColor2G, m_fColor2B);
        const double W = m_fDoryWidth, L = m_fDoryLength, P = m_fPlatformLength;
        // Places the carriage so that the platform is centred on c. With L 1.2 and P 0.6 the base
        // runs from c - 0.75 to c + 0.45; the rear body fills 0.45 up to c - 0.3, the front one
        // 0.15 from c + 0.3, and the gap of 0.6 between them is the platform.
        const double z0 = c - 0.75 * L + 0.25 * P;
        const double up = m_fDoryHeight - m_fPlateThickness;
        BoxAt(-W / 2.0, base, z0, W, m_fPlateThickness, L);
        BoxAt(-W / 2.0, base + m_fPlateThickness, z0, W, up, 0.75 * (L - P));
        BoxAt(-W / 2.0, base + m_fPlateThickness, z0 + 0.75 * L + 0.25 * P, W, up, 0.25 * (L - P));
        Paint(this, m_fColor3R, m_fColor3G, m_fColor3B);
        for (int i = 0; i < (m_nDoubleMode != 0 ? 2 : 1); ++i)
        {
            const double y = m_fRailLevelPosition + m_fPlateThickness + m_fRailHeight +
                             i * static_cast<double>(m_fCellHeight);
            const double zp = c - P / 2.0, w = W + 0.1, h = m_fCellHeight / 3.0;
            // Two crossbars stay at the ends of the platform; the next two lie just inside them
            // and shift with the fork, which makes its reach visible.
            BoxAt(-w / 2.0, y, zp, w, h, 0.04);
            BoxAt(-w / 2.0, y, zp + P - 0.04, w, h, 0.04);
            const double f = m_Platforms[i].fForkPosition;
            BoxAt(-w / 2.0 + f, y, zp + 0.02, w, h, 0.04);
            BoxAt(-w / 2.0 + f, y, zp + P - 0.06, w, h, 0.04);
        }
    }
    if (bChildren)
        for (int i = 0; i < 2; ++i)
            if (CGLElement* pLoad = GetCarriedLoad(i))
            {
                glPushMatrix();
                // Same height as the crossbars of its platform and shifted by the fork, so the
                // load moves out and in together with it.
                glTranslated(m_Platforms[i].fForkPosition,
                             m_fRailLevelPosition + m_fPlateThickness + m_fRailHeight +
                                 i * static_cast<double>(m_fCellHeight),
                             c);
                glRotated(90.0, 0.0, 1.0, 0.0);
                pLoad->Draw(pView);
                glPopMatrix();
            }
    glPopMatrix();
}
