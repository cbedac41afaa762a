// The crane's step and travel: taking the next job, moves, distance bands, motion profiles,
// arrival at a rack cell or the job target, end of job, loads handed onto the platform and the
// power-off timer.
#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
constexpr float kEmptyDefaults[7] = {0.7f, 0.4f, 0.0f, 0.0f, 0.4f, 0.05f, 1.0f};
constexpr float kLoadedDefaults[7] = {0.5f, 0.2f, 0.0f, 0.0f, 0.2f, 0.05f, 1.0f};

// The band whose limits hold the distance; the last band when none does.
int BandFor(float fDistance, const std::vector<float>& limits, int nBands)
{
    for (int i = 0; i < nBands; ++i)
    {
        if (i + 1 >= nBands)
            return i;
        const auto k = static_cast<std::size_t>(i);
        if (k + 1 < limits.size() && limits[k] <= fDistance && fDistance <= limits[k + 1])
            return i;
    }
    return 0;
}
} // namespace

int CGLCrane::ApplyMotionProfiles()
{
    const auto nBands = static_cast<std::size_t>(std::max(m_nProfileCount, 0));
    m_TravelMotion.m_dPosition = m_fTravelPosition;
    m_LiftMotion.m_dPosition = m_fLiftPosition;
    const int bLoaded = m_pHeldObject2 != nullptr ? 1 : 0;
    for (std::size_t i = 0; i < nBands; ++i)
        for (int nAxis = 0; nAxis < 2; ++nAxis)
        {
            float v[2][7];
            for (int nLoad = 0; nLoad < 2; ++nLoad)
                for (int k = 0; k < 7; ++k)
                {
                    const std::vector<float>& a = ProfileArray(nAxis, nLoad, k);
                    float& f = v[nLoad][k];
                    f = i < a.size() ? a[i] : -1.0f;
                    const float fDefault = nLoad ? kLoadedDefaults[k] : kEmptyDefaults[k];
                    // Speeds and ramps must be positive; lengths and times must not be negative.
                    const bool bRamp = k == 0 || k == 1 || k == 4;
                    if ((bRamp && !(f > 0.0f)) || (!bRamp && !(f >= 0.0f)))
                        f = fDefault;
                    ProfileArray(nAxis, nLoad, k).resize(nBands, 0.0f);
                    ProfileArray(nAxis, nLoad, k)[i] = f;
                }
            const float* p = v[bLoaded];
            CAccelMotion& m = nAxis == 1 ? m_TravelMotion : m_LiftMotion;
            m.SetProfile(p[0], p[1], p[2], p[3], p[4], p[5], p[6], static_cast<int>(i));
        }
    return m_nProfileCount;
}

void CGLCrane::SelectMotionBands(float fTravel, float fLift)
{
    const int nTravelBand =
        BandFor(std::fabs(fTravel - m_fTravelPosition), m_TravelBandLimits, m_nProfileCount);
    const int nLiftBand =
        BandFor(std::fabs(fLift - m_fLiftPosition), m_LiftBandLimits, m_nProfileCount);
    ApplyMotionProfiles();
    m_TravelMotion.m_nProfile = nTravelBand;
    m_LiftMotion.m_nProfile = nLiftBand;
}

void CGLCrane::MoveTo(float fTravel, float fLift)
{
    SelectMotionBands(fTravel, fLift);
    m_bWaitingForLoad = 0;
    m_LiftMotion.StartMove(fLift);
    m_TravelMotion.StartMove(fTravel);
    m_bLiftUp = m_fLiftPosition < fLift ? 1 : 0;
    m_bLiftArrived = 0;
    m_bTravelForward = m_fTravelPosition < fTravel ? 1 : 0;
    m_bTravelArrived = 0;
}

float CGLCrane::RackTopHeight() const
{
    return LevelPosition(m_nLevelCount) + LevelHeight(m_nLevelCount);
}

void CGLCrane::StartTravel()
{
    if (std::fabs(m_fTravelPosition - m_fTravelTarget) < 0.1f &&
        std::fabs(m_fLiftPosition - m_fLiftTarget) < 0.1f)
    {
        m_bLiftArrived = m_bTravelArrived = 1;
        return;
    }
    // A mode word with neither way set travels straight, as bit 1 does: a job must not wait
    // for a move that never starts.
    if ((m_nTravelModeBits & 1) != 0 || (m_nTravelModeBits & 2) == 0)
    {
        MoveTo(m_fTravelTarget, m_fLiftTarget);
        return;
    }
    // A move cut short (its job ended when its load left the model) never ended its phase: the
    // new move starts from its own first phase, or a stale one would send a short move over the
    // top or let a long one travel below it.
    m_nTravelModeBits &= ~(4 | 8 | 16);
    if (std::fabs(m_fTravelPosition - m_fTravelTarget) < 0.15f)
    {
        m_nTravelModeBits |= 16;
        MoveTo(m_fTravelPosition, m_fLiftTarget);
        m_bTravelArrived = 1;
        return;
    }
    m_nTravelModeBits |= 4;
    MoveTo(m_fTravelPosition, RackTopHeight());
}

void CGLCrane::AdvanceMotion(float& fDt)
{
    const bool bStraight = (m_nTravelModeBits & 1) != 0 || (m_nTravelModeBits & 2) == 0;
    float fLiftLeft = fDt, fTravelLeft = fDt;
    if (!m_bLiftArrived)
    {
        if (m_LiftMotion.Advance(&fLiftLeft))
        {
            if (bStraight)
                m_bLiftArrived = 1;
            else if (m_nTravelModeBits & 4)
            {
                // The next phase's move starts from where this advance got to: taking the
                // position after it would set the motion back by this step's lift.
                m_fLiftPosition = static_cast<float>(m_LiftMotion.m_dPosition);
                m_nTravelModeBits = (m_nTravelModeBits & ~4) | 8;
                MoveTo(m_fTravelTarget, RackTopHeight());
            }
            else if (m_nTravelModeBits & 16)
            {
                m_bLiftArrived = 1;
                m_nTravelModeBits &= ~16;
            }
        }
        m_fLiftPosition = static_cast<float>(m_LiftMotion.m_dPosition);
    }
    if (!m_bTravelArrived)
    {
        if (m_TravelMotion.Advance(&fTravelLeft))
        {
            if (bStraight)
                m_bTravelArrived = 1;
            else if (m_nTravelModeBits & 8)
            {
                // As above: the lift-down starts where the travel ended.
                m_fTravelPosition = static_cast<float>(m_TravelMotion.m_dPosition);
                m_nTravelModeBits = (m_nTravelModeBits & ~8) | 16;
                MoveTo(m_fTravelTarget, m_fLiftTarget);
                m_bTravelArrived = 1;
            }
        }
        m_fTravelPosition = static_cast<float>(m_TravelMotion.m_dPosition);
    }
    fDt = std::min(fLiftLeft, fTravelLeft);
}

float CGLCrane::TravelPositionOfBay() const
{
    if (m_nTrackMode < 0 || m_nTrackMode > 2)
        return 0.0f;
    return m_nJobBay * m_fRackCellLength - m_fRackCellLength / 2 + m_fCranePlatformLength / 2;
}

float CGLCrane::TravelPositionOfBayFor(CGLElement* pLoad) const
{
    const float f = m_nJobBay * m_fRackCellLength - m_fRackCellLength / 2;
    if (m_nTrackMode == 0 || m_nTrackMode == 1)
        return f + m_fCranePlatformLength / 2;
    if (m_nTrackMode == 2)
        return f + (pLoad != nullptr ? PalletLoadLength(pLoad) / 2 : 0.0f);
    return 0.0f;
}

void CGLCrane::SetCellTargets(int nBay, int nLevel)
{
    m_nJobBay = nBay;
    // A cell's target holds for every fork kind: a crane without one still travels to the bay.
    m_fTravelTarget =
        nBay * m_fRackCellLength - m_fRackCellLength * 0.5f + m_fCranePlatformLength * 0.5f;
    m_fLiftTarget = LevelPosition(nLevel) - m_fCraneBaseHeight;
}

void CGLCrane::PlaceOnPlatform(CGLElement* pLoad)
{
    pLoad->SetParentLink(this);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    pLoad->m_bPlacedDevice = 0;
    pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() + 90.0f);
    pLoad->SetFlagWord(0, pLoad->GetFlagWord(0) & ~CRANE_PALLET_RESERVED);
}

int CGLCrane::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    CGLElement* pStarter = pLoad;
    if (m_nDoubleMode == 0)
    {
        if (m_pHeldObject2 != nullptr)
            return 0;
        m_pHeldObject2 = pLoad;
    }
    else if (m_pHeldObject2 == nullptr && m_pHeldObject1 == nullptr)
    {
        m_pHeldObject2 = pLoad;
        PlaceOnPlatform(pLoad);
        return 1;
    }
    else if (m_pHeldObject2 != nullptr && m_pHeldObject1 == nullptr)
        m_pHeldObject1 = pLoad;
    else
        return 0;
    PlaceOnPlatform(pLoad);
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextPickedUp(pLoad->m_strName), 0, 1, this);
    m_nCraneMode = 6;
    // A load put straight onto the platform rests on the fork, ready to be put down.
    if (HasFork())
        m_nForkState = 1;
    m_nJobBank = pStarter->m_nBank;
    m_nJobLevel = pStarter->m_nLevel;
    SetCellTargets(pStarter->m_nBay, pStarter->m_nLevel);
    m_bWaitingForLoad = 0;
    StartTravel();
    return 1;
}

bool CGLCrane::StoreOnItsSide(CGLElement* pLoad)
{
    return pLoad->m_nBank == 1 ? AddRackPallet1(pLoad) : AddRackPallet2(pLoad);
}

void CGLCrane::PutIntoRack()
{
    CGLElement* pFirst = m_pHeldObject2;
    if (pFirst == nullptr)
        return;
    // With two loads the job ends only once both are stored: a refused one stays on the
    // platform and the crane keeps trying at its arrival, as with one load.
    if (!IsStored(pFirst) && !StoreOnItsSide(pFirst))
        return;
    if (CGLElement* pSecond = m_pHeldObject1;
        pSecond != nullptr && !IsStored(pSecond) && !StoreOnItsSide(pSecond))
        return;
    if (!m_ReportList.empty())
        SendReportEvent("FinishStoring", pFirst);
    EndJob();
}

void CGLCrane::HandOverToTarget()
{
    CGLElement* pLoad = m_pHeldObject2;
    if (m_nCraneMode != 14 || pLoad == nullptr || m_pJobTarget == nullptr)
        return;
    // Without a fork the load needs more room than its width.
    if (!(pLoad->m_fWidth < m_pJobTarget->GetFreeRoom(this, pLoad)))
        return;
    if (DeliverLoad(pLoad, m_pJobTarget))
        EndJob();
}

bool CGLCrane::DeliverLoad(CGLElement* pLoad, CGLElement* pTarget)
{
    const float fTurn = pLoad->GetLocalRotationZ();
    pLoad->SetLocalRotationZ(fTurn - pTarget->GetLocalRotationZ());
    // The load remembers the crane as the last device that put it down (the target may read
    // it as it takes the load; a refused load still rides on that crane).
    if (auto* pWork = dynamic_cast<CBASEWork*>(pLoad))
        pWork->SetPreviousLocation(m_strName);
    m_pHeldObject2 = nullptr;
    if (!pTarget->AddBox(pLoad))
    {
        // A target that refuses leaves the load on the platform as it was: it is tried again.
        pLoad->SetLocalRotationZ(fTurn);
        m_pHeldObject2 = pLoad;
        pLoad->SetParentLink(this);
        return false;
    }
    // Reported once the target has taken it: a refused load must not be reported as shipped.
    if (!m_ReportList.empty())
        SendReportEvent("FinishShippingToIOSection", pLoad);
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextPutDown(pLoad->m_strName), 0, 17, this);
    return true;
}

int CGLCrane::TakeJobPalletOntoPlatform()
{
    CGLElement* pPallet = m_pJobPallet;
    if (pPallet == nullptr)
        return 0;
    m_pHeldObject2 = pPallet;
    TracePickedUpAtCell(pPallet, m_strJobArea);
    if (!TakeOutOfRack(pPallet))
        return 0;
    // Out of its cell the pallet rides at the carriage's origin, where every platform load sits.
    pPallet->SetLocalPosition(0.0f, 0.0f, 0.0f);
    m_pJobPallet = nullptr;
    return 1;
}

bool CGLCrane::GoToJobTarget()
{
    if (m_pJobTarget == nullptr)
    {
        EndRetrievalWithoutTarget();
        return false;
    }
    if (!TakeJobPalletOntoPlatform())
        return false;
    CGLElement* pTarget = m_pJobTarget;
    m_fTravelTarget = TravelPositionOfElement(pTarget, 1, m_pHeldObject2->m_fLength);
    // A lift section's top stands higher by its lift: the load is handed over up there.
    const float h = pTarget->GetHeight();
    m_fLiftTarget = pTarget->m_fPositionZ + h + h * 0.1f * 0.5f - m_fCraneBaseHeight;
    m_nCraneMode = 14;
    StartTravel();
    return true;
}

void CGLCrane::EndRetrievalWithoutTarget()
{
    // Unlike a take that goes on regardless, a retrieval whose target was deleted on the way
    // leaves its pallet in the cell, free for a later job, and the crane takes its next job:
    // taken out, the pallet would ride on the platform for good, the crane waiting for a target
    // that never comes back.
    if (HasFork() && m_nForkState != 0)
    {
        // A fork going out for the pallet draws back empty once it is out; that ends the job.
        if (m_nForkState != 10)
            return;
        m_nCraneMode = 19;
        m_nForkState = 3;
    }
    if (m_pJobPallet != nullptr)
        m_pJobPallet->SetFlagWord(0, m_pJobPallet->GetFlagWord(0) & ~CRANE_PALLET_RESERVED);
    m_pJobPallet = nullptr;
    // 17: the storage-system crane's retrieval to a chute.
    if (m_nCraneMode == 13 || m_nCraneMode == 17)
        EndJob();
}

void CGLCrane::ReturnLoadToRack()
{
    // Unlike a hand-over that waits for its target, a load whose target was deleted on the way
    // goes back into the rack as a storing job: waiting, the crane would hold it for good. A
    // fork out at the target draws back with it first.
    if (HasFork() && m_nForkState != 0 && m_nForkState != 1)
    {
        if (m_nForkState == 10)
            m_nForkState = 3;
        return;
    }
    CGLElement* pLoad = m_pHeldObject2;
    // Its location names the cell it came from; a load without one gets a cell by the storing
    // rule (refused, it is put down at the cell again as any storing job's load).
    ValidateRackLocation(pLoad);
    m_nCraneMode = 6;
    m_nJobBank = pLoad->m_nBank;
    m_nJobBay = pLoad->m_nBay;
    m_nJobLevel = pLoad->m_nLevel;
    m_fTravelTarget = TravelPositionOfBay();
    m_fLiftTarget = LevelPosition(m_nJobLevel) - m_fCraneBaseHeight;
    m_bWaitingForLoad = 0;
    StartTravel();
}

void CGLCrane::EndStoringWithoutEntry()
{
    m_bJobEntryGone = 0;
    // A load already handed in goes on to its cell.
    if (m_nCraneMode != 5 || HasPlatformLoad())
        return;
    // Unlike a wait for a load that is late, the wait ends when the entry is deleted: no load
    // can come from it any more, and the crane takes its next job. A fork going out for the load
    // draws back first; that ends the job.
    if (HasFork() && m_nForkState != 0)
    {
        m_nCraneMode = 19;
        m_bForkExtended = 0;
        m_nForkState = 3;
        return;
    }
    EndJob();
}

float CGLCrane::TravelPositionOfElement(CGLElement* pElement, int nPlace, float fLoadLength)
{
    const float fHalf = m_fCranePlatformLength / 2;
    if (auto* pSection = dynamic_cast<CGLIOSection2*>(pElement))
        return pSection->GetPickOffset(nPlace, fLoadLength) + fHalf - pElement->m_fPositionY;
    if (m_nTrackMode == 0 || m_nTrackMode == 1)
        return fHalf - pElement->m_fPositionY;
    if (m_nTrackMode == 2)
        return (m_pHeldObject2 != nullptr ? PalletLoadLength(m_pHeldObject2) / 2 : 0.0f) -
               pElement->m_fPositionY;
    return 0.0f;
}

float CGLCrane::PalletLoadLength(CGLElement* pLoad) const
{
    // The load's size turned about the vertical by its turn and the crane's: the part along
    // the aisle. Only the turn counts: a pallet still in its cell would otherwise measure its
    // place along the aisle as well.
    constexpr double kDegrees = 3.14159265358979323846 / 180.0;
    const double a = (pLoad->GetLocalRotationZ() + m_fRotationZ) * kDegrees;
    return static_cast<float>(
        std::fabs(-pLoad->m_fLength * std::sin(a) + pLoad->m_fWidth * std::cos(a)));
}

bool CGLCrane::IsStored(const CGLElement* pLoad) const
{
    return std::find(m_WorkList.begin(), m_WorkList.end(), pLoad) != m_WorkList.end() ||
           std::find(m_WorkList2.begin(), m_WorkList2.end(), pLoad) != m_WorkList2.end();
}

bool CGLCrane::GetReturnHomeTarget(float& fTravel, float& fLift)
{
    if (HasQueuedJobs() || (m_nHomeMode & 4) == 0)
        return false;
    fTravel = m_fTravelPosition;
    fLift = m_fHomeLift;
    return true;
}

void CGLCrane::EndJob()
{
    auto trace = [this](const std::string& strText, int nKind)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(strText, 0, nKind, this);
    };
    if (m_nHomeMode == 0)
    {
        trace(LogTextStop("Crane"), 9);
        SetCraneMode(0);
        return;
    }
    trace(LogTextReturnHome("Crane"), 8);
    SetCraneMode(20);
    if (GetReturnHomeTarget(m_fTravelTarget, m_fLiftTarget))
    {
        m_bWaitingForLoad = 0;
        StartTravel();
        return;
    }
    trace(LogTextStop("Crane"), 9);
    SetCraneMode(0);
}

bool CGLCrane::ApplyPowerOffMessage(CMessage* pMessage)
{
    const float f = pMessage != nullptr
                        ? static_cast<float>(pMessage->GetFloatParam("m_fPowerOffTimer"))
                        : 0.0f;
    if (!(f > 0.0f))
        return false;
    m_Timer.SetLimit(f);
    m_Timer.Start();
    pMessage->SetFloatParam("m_fPowerOffTimer", 0.0f);
    m_bPower = 0;
    return true;
}

bool CGLCrane::UpdatePowerOffTimer(float fDt)
{
    m_Timer.AddTime(fDt);
    if (!m_Timer.IsRunning())
        return false;
    if (!m_Timer.IsExpired())
        return true;
    m_bPower = 1;
    m_Timer.Reset();
    return false;
}

void CGLCrane::ResetPowerOffTimer()
{
    // A power-off request still counting ends with its run: the crane is on again for the next.
    if (m_Timer.IsRunning())
        m_bPower = 1;
    // Reset and re-armed: it stays stopped until a power-off message starts it.
    m_Timer.Reset();
    m_Timer.Rearm();
}

int CGLCrane::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (UpdatePowerOffTimer(fDt))
        return 0;
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_nCraneMode == 0 && HasQueuedJobs() && m_pHeldObject2 == nullptr && m_nForkState == 0)
    {
        // The step owns the message it takes, accepted or refused.
        std::unique_ptr<CMessage> pJob(TakeNextJob());
        if (pJob == nullptr || !ReceiveJobMessage(pJob.get(), fDt, nFlag, pOrigin))
            return 0;
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextStart("Crane"), 0, 8, this);
    }
    if (m_nCraneMode == 0)
        return 1;
    // 18 is the storage-system crane's hand-over to a chute, which may be deleted as an exit;
    // in 17 that crane has just taken the pallet out for the chute.
    if ((m_nCraneMode == 14 || m_nCraneMode == 17 || m_nCraneMode == 18) &&
        m_pJobTarget == nullptr && m_pHeldObject2 != nullptr)
        ReturnLoadToRack();
    if (m_bJobEntryGone)
        EndStoringWithoutEntry();
    if (HasFork())
        RunForkCycle(fDt);
    if (m_nCraneMode != 0 && m_nCraneMode != 7)
        AdvanceMotion(fDt);
    if (HasFork() && SendFinishStoring())
        return 1;
    // Asked afresh at each arrival: taking the pallet starts the travel to the job target, and
    // the hand-over must wait until the crane stands in front of it.
    auto arrived = [this] { return m_bTravelArrived && m_bLiftArrived; };
    if (m_nCraneMode == 13 && arrived() && !GoToJobTarget())
        return 0;
    if (arrived() && (m_nCraneMode == 3 || m_nCraneMode == 4 || m_nCraneMode == 10 ||
                      m_nCraneMode == 11 || m_nCraneMode == 14))
        HandOverToTarget();
    if (m_nCraneMode == 6 && arrived())
        PutIntoRack();
    if (!m_bTravelArrived || !m_bLiftArrived)
        return 1;
    if (m_nCraneMode == 5 && !HasPlatformLoad())
        m_bWaitingForLoad = 1;
    else if (m_nCraneMode == 20)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextStop("Crane"), 0, 9, this);
        SetCraneMode(0);
    }
    return 1;
}
