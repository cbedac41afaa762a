// The crane's fork: loads handed in through the fork cycle, the lifting fork (TrackMode 1) and the
// sliding platform (TrackMode 2), and the transfers at arrival that wait for them.
#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "elements/ElementDocServices.h"
#include "kernel/AccelMotion.h"
#include "kernel/LogText.h"

#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr float kForkRaise = 0.04f; // m, the lift of a raised fork
} // namespace

// Returns 1 once the crane has the load and 0 while the device must keep it. With a fork, the
// first offer only sends an idle fork out (state 0 to 2), and later offers return 0 until the
// cycle reaches state 10, fork out and ready for the transfer.
int CGLCrane::TakeLoadAt(CGLElement* pLoad)
{
    if (!HasFork())
        return TakeLoad(pLoad);
    if (m_nForkState == 10)
    {
        if (!TakeLoad(pLoad))
            return 0;
        // The lifting fork must raise the load (6) before it draws back, while the sliding
        // platform draws back at once (3). This also overrides the 3 that TakeLoad sets for a
        // section target.
        m_nForkState = m_nTrackMode == 1 ? 6 : 3;
        return 1;
    }
    // The fork goes out for the load; the device offers it again.
    if (m_nForkState == 0)
        m_nForkState = 2;
    return 0;
}

// A load bound for an IO section gets mode 14, and one bound for a rack cell gets mode 6. A null
// load or an occupied platform is refused before anything changes.
bool CGLCrane::TakeLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject2 != nullptr)
        return false;
    m_pJobTarget = FindIOSection(pLoad->m_strDestination, 2);
    if (auto* pTarget = dynamic_cast<CGLIOSection2*>(m_pJobTarget))
    {
        m_nCraneMode = 14;
        // Only the distance is kept here; MoveFork adds the sign from the fork side.
        m_dForkReach = std::fabs(pTarget->GetPickPositionX(1));
        m_nForkState = 3;
        m_pHeldObject2 = pLoad;
        PlaceOnPlatform(pLoad);
        m_fTravelTarget = TravelPositionOfElement(pTarget, 1, pLoad->m_fLength);
        // Lift positions count from the crane base: at lift 0 the platform top stands at the base
        // height. A section top at 2.0 with a base of 0.5 gives a lift target of 1.5.
        m_fLiftTarget = pTarget->m_fPositionZ + pTarget->m_fHeight - m_fCraneBaseHeight;
        StartTravel();
        return true;
    }
    if (!ValidateRackLocation(pLoad))
        return false;
    TracePickedUpAtCell(pLoad, m_strName);
    m_pHeldObject2 = pLoad;
    PlaceOnPlatform(pLoad);
    m_nCraneMode = 6;
    m_strJobDestination.swap(m_strDestination);
    m_strDestination.clear();
    m_nJobBank = pLoad->m_nBank;
    m_nJobBay = pLoad->m_nBay;
    m_nJobLevel = pLoad->m_nLevel;
    m_fTravelTarget = TravelPositionOfBay();
    m_fLiftTarget = LevelPosition(m_nJobLevel) - m_fCraneBaseHeight;
    StartTravel();
    return true;
}

// Handles the transfers at arrival and returns true while one is in hand. It is meant to be called
// repeatedly: each call either starts the fork, finds it still under way, or does the transfer
// once the fork is out.
bool CGLCrane::SendFinishStoring()
{
    if (TakeFromRack())
        return true;
    // Read after TakeFromRack, which may just have switched to mode 6 and started a new travel.
    const bool bArrived = m_bTravelArrived && m_bLiftArrived;
    if (m_nCraneMode == 6 && bArrived && m_pHeldObject2 != nullptr && m_pHeldObject1 == nullptr)
    {
        if (StartForkPut())
            return true;
        // A refused load stays on the platform: the fork retracts and puts it down again.
        if (CGLElement* pLoad = m_pHeldObject2; StoreOnItsSide(pLoad))
        {
            if (!m_ReportList.empty())
                SendReportEvent("FinishStoring", pLoad);
            SetCraneMode(19);
        }
        // Set whether or not the rack took the load. The end of the retraction tells the cases
        // apart: an empty lifting fork ends the job, a loaded one lowers and returns to state 1,
        // from which mode 6 can start another put.
        m_nForkState = 3;
        return true;
    }
    if (m_nCraneMode == 14 && bArrived && m_pJobTarget != nullptr)
    {
        CGLElement* pLoad = m_pHeldObject2;
        if (pLoad != nullptr && pLoad->m_fWidth <= m_pJobTarget->GetFreeRoom(this, pLoad))
        {
            if (StartForkPut())
                return true;
            // A refusal keeps the crane at the target with the fork out: it tries again.
            if (DeliverLoad(pLoad, m_pJobTarget))
            {
                SetCraneMode(19);
                m_nForkState = 3;
            }
        }
        // Also reached when the section has too little room: the mode stays 14, so the next call
        // asks again.
        return true;
    }
    if (m_nCraneMode == 5 && bArrived && !HasPlatformLoad())
        m_bWaitingForLoad = 1;
    return false;
}

// Mode 12 moves a pallet to another cell, mode 13 retrieves it for the job target. True means the
// call is used up; false lets SendFinishStoring go on, also after a pallet was taken.
bool CGLCrane::TakeFromRack()
{
    if (!m_bTravelArrived || !m_bLiftArrived)
        return false;
    if (m_nCraneMode == 12)
    {
        if (StartForkTake())
        {
            // MoveForkSlide needs this length to close the slide plate up to the pallet, so it is
            // set while the fork is still on its way.
            if (m_pJobPallet != nullptr)
                m_fPlatformLoadLength = PalletLoadLength(m_pJobPallet);
            return true;
        }
        m_nCraneMode = 6;
        CGLElement* pPallet = m_pJobPallet;
        if (pPallet == nullptr)
            return false;
        m_pHeldObject2 = pPallet;
        pPallet->SetFlagWord(1, 0);
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextPickedUp(pPallet->m_strName), 0, 1, this);
        if (!TakeOutOfRack(pPallet))
            return false;
        FindCellForBarCode(pPallet->m_strBarCode, m_nJobBank, m_nJobBay, m_nJobLevel, 1);
        // A zero bank, bay or level means that no cell was found. Otherwise the new cell is
        // written into the pallet too, because ForkSideFor picks the side for the coming put from
        // the held load's bank.
        if (m_nJobBank != 0 && m_nJobBay != 0 && m_nJobLevel != 0)
        {
            pPallet->m_nBank = m_nJobBank;
            pPallet->m_nBay = m_nJobBay;
            pPallet->m_nLevel = m_nJobLevel;
            m_fLiftTarget = LevelPosition(m_nJobLevel) - m_fCraneBaseHeight;
            m_bWaitingForLoad = 0;
            m_fTravelTarget = TravelPositionOfBay();
            StartTravel();
            m_pJobPallet = nullptr;
            m_nForkState = 3;
        }
        return false;
    }
    if (m_nCraneMode == 13)
    {
        // The target gone, the fork does not go out for the pallet (or draws back once out).
        if (m_pJobTarget == nullptr)
        {
            EndRetrievalWithoutTarget();
            return true;
        }
        if (StartForkTake())
        {
            if (m_pJobPallet != nullptr)
                m_fPlatformLoadLength = PalletLoadLength(m_pJobPallet);
            return true;
        }
        if (GoToJobTarget())
            m_nForkState = 3;
    }
    return false;
}

void CGLCrane::RunForkCycle(float& fDt)
{
    if (m_nTrackMode == 1)
        RunLiftFork(fDt);
    else if (m_nTrackMode == 2)
        RunSlideFork(fDt);
}

// Taking runs 2 (out), 10 (transfer), 6 (raise), 3 (back), 7 (lower), 1 (loaded). Putting runs 4
// (raise), 2, 5 (lower), 10, 3 and then EndJob. The tests stand in cycle order, so a finished
// phase can hand over to the next within the same call, using what is left in fDt.
void CGLCrane::RunLiftFork(float& fDt)
{
    if (m_nForkState == 4 && MoveForkLift(fDt, 1))
        m_nForkState = 2;
    if (m_nForkState == 6 && MoveForkLift(fDt, 1))
        m_nForkState = 3;
    if (m_nForkState == 2)
    {
        m_nForkSide = ForkSideFor(m_nCraneMode);
        // m_bForkExtended holds the direction of the next move, not the present position: 1 sends
        // the fork out, 0 brings it back to the centre. States 2 and 3 therefore flip it only
        // after their move has ended.
        if (MoveFork(m_bForkExtended, m_nForkSide, fDt))
        {
            m_nForkState = HasPlatformLoad() ? 5 : 10;
            m_bForkExtended = 0;
        }
    }
    if (m_nForkState == 3)
    {
        m_nForkSide = ForkSideFor(m_nCraneMode);
        if (MoveFork(m_bForkExtended, m_nForkSide, fDt))
        {
            m_bForkExtended = 1;
            if (HasPlatformLoad())
                m_nForkState = 7;
            else
                EndJob();
        }
    }
    if (m_nForkState == 5 && MoveForkLift(fDt, 0))
        m_nForkState = 10;
    if (m_nForkState == 7 && MoveForkLift(fDt, 0))
        m_nForkState = 1;
}

// Taking runs 2 (out), 9 (slide plate closes up), 10 (transfer), 3 (back), 1 (loaded). Putting
// runs 2, 10, 3, 8 (slide plate returns) and then EndJob.
void CGLCrane::RunSlideFork(float& fDt)
{
    if (m_nForkState == 2)
    {
        m_nForkSide = ForkSideFor(m_nCraneMode);
        if (MoveFork(m_bForkExtended, m_nForkSide, fDt))
        {
            m_nForkState = HasPlatformLoad() ? 10 : 9;
            m_bForkExtended = 0;
        }
    }
    if (m_nForkState == 3)
    {
        m_nForkSide = ForkSideFor(m_nCraneMode);
        if (MoveFork(m_bForkExtended, m_nForkSide, fDt))
        {
            m_nForkState = HasPlatformLoad() ? 1 : 8;
            m_bForkExtended = 1;
        }
    }
    if (m_nForkState == 9 && MoveForkSlide(fDt, 1))
        m_nForkState = 10;
    if (m_nForkState == 8 && MoveForkSlide(fDt, 0))
        EndJob();
}

// False means that the transfer can take place now, because the fork is out or the track mode has
// no fork cycle. A lifting fork starts only from state 1, so repeated calls leave a running cycle
// alone.
bool CGLCrane::StartForkPutOf(int& nForkState) const
{
    if (nForkState == 10)
        return false;
    if (m_nTrackMode == 1)
    {
        if (nForkState == 1)
            nForkState = 4;
        return true;
    }
    if (m_nTrackMode == 2)
    {
        nForkState = 2;
        return true;
    }
    return false;
}

// The traced bank is shifted by the bank offset: bank 2 with offset 3 is reported as 4, and offset
// 1 leaves the number unchanged.
void CGLCrane::TracePickedUpAtCell(const CGLElement* pLoad, const std::string& strWhere) const
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextPickedUpAtLocation(pLoad->m_strName, strWhere,
                                                          pLoad->m_nBank + m_nBankOffset - 1,
                                                          pLoad->m_nBay, pLoad->m_nLevel),
                                0, 1, this);
}

bool CGLCrane::StartForkTake()
{
    if (m_nForkState == 10)
        return false;
    // A sliding platform in state 9 is already out and closing its plate. Setting it back to 2
    // would run the fork move again with the direction already flipped, drawing it in.
    if (m_nTrackMode != 2 || m_nForkState != 9)
        m_nForkState = 2;
    return true;
}

bool CGLCrane::IsOnPositiveSide(const CGLElement* pSection) const
{
    return pSection != nullptr && pSection->GetLocalX() > 0.0f;
}

// Returns 1 for the side of positive local x and 0 for the other, which is also the answer when
// the deciding element is null. Modes with a section go by its position, mode 6 by the held load's
// bank, and the default modes by the job pallet's bank, even banks giving 1.
int CGLCrane::ForkSideFor(int nMode)
{
    auto evenBank = [](const CGLElement* p) { return p != nullptr && p->m_nBank % 2 == 0; };
    switch (nMode)
    {
    case 3:
    case 10:
        return IsOnPositiveSide(m_pOutputSection1);
    case 4:
    case 11:
        return IsOnPositiveSide(m_pOutputSection2);
    case 5:
        return IsOnPositiveSide(m_pJobEntry);
    case 6:
        return m_pHeldObject2 != nullptr && m_pHeldObject2->m_nBank != 1;
    case 7:
        return 0;
    case 14:
        return IsOnPositiveSide(m_pJobTarget);
    case 18:
        return evenBank(m_pJobTarget);
    default:
        return nMode >= 1 && nMode <= 17 && evenBank(m_pJobPallet);
    }
}

bool CGLCrane::MoveFork(int bExtend, int nSide, float& fDt)
{
    double dTarget = 0.0;
    if (bExtend)
    {
        const bool bRack = m_nCraneMode == 6 || m_nCraneMode == 12 || m_nCraneMode == 13;
        // Rack modes reach to the middle of the rack side: a separation of 3.0 gives 1.5, or -1.5
        // for side 0. Other modes use the reach stored for the section.
        dTarget = bRack ? m_fRackSeperation * 0.5 : m_dForkReach;
        if (nSide == 0)
            dTarget = -dTarget;
    }
    return MoveTowardWithTime(&fDt, m_fForkSpeed, dTarget, &m_fForkPosition) != 0;
}

bool CGLCrane::MoveForkLift(float& fDt, int bUp)
{
    return MoveTowardWithTime(&fDt, m_fForkLiftSpeed, bUp ? kForkRaise : 0.0, &m_fForkLift) != 0;
}

// In this track mode m_fForkLift is the slide plate's travel along the platform, not a height. A
// load longer than the platform leaves no room to slide, so the move counts as done at once.
bool CGLCrane::MoveForkSlide(float& fDt, int bOut)
{
    if (m_fPlatformLoadLength > m_fCranePlatformLength)
    {
        m_fForkLift = m_fCranePlatformLength;
        return true;
    }
    // With a platform of 2.0, plates 0.1 deep and a load of 1.2, the plate travels 0.6, which
    // leaves exactly 1.2 between the inner faces of the slide plate and the far end plate.
    const float fOuter = m_fCranePlatformLength - 2 * m_fCraneArmDepth - m_fPlatformLoadLength;
    return MoveTowardWithTime(&fDt, m_fForkLiftSpeed, bOut ? fOuter : 0.0, &m_fForkLift) != 0;
}
