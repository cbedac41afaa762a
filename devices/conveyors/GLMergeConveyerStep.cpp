// The merging conveyor's flow: room query, accepting a load, the merge of the inlets, the outlet
// and the waiting and request queues. The step walks each load list once and allocates nothing.
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/NamedConnections.h"
#include "kernel/LogText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Safeguards.h"

namespace
{
// A load's length along the inlet: a pallet or carton turned on the merge answers its turned
// footprint.
float MergeLoadLength(const CGLElement* p)
{
    return p->GetLength();
}

float Front(CGLElement* p)
{
    return p->GetLocalX() + MergeLoadLength(p) / 2.0f;
}

float MergeConveyerStepRear(CGLElement* p)
{
    return p->GetLocalX() - MergeLoadLength(p) / 2.0f;
}
} // namespace

// ---- Inlets and room ----

int CGLMergeConveyer::InletOf(CGLElement* pFeeder)
{
    if (pFeeder == nullptr)
        return INLET_MAIN;
    if (Contains(m_BranchFeeders, pFeeder))
        return INLET_BRANCH;
    if (Contains(m_BranchFeeders2, pFeeder))
        return INLET_BRANCH2;
    return INLET_MAIN;
}

float CGLMergeConveyer::InletLength(int k) const
{
    return k == INLET_BRANCH    ? m_fBranchLength
           : k == INLET_BRANCH2 ? m_fBranchLength2
                                : m_fMainLength;
}

int CGLMergeConveyer::CountLoads(bool bSecondBranch) const
{
    std::size_t n = m_WorkList.size() + m_WorkList2.size() + m_ChildList.size();
    if (bSecondBranch)
        n += m_SecondBranchLoads.size();
    return static_cast<int>(n);
}

float CGLMergeConveyer::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (!m_bControlMode)
        return GetRoomForLoad(pFrom, pLoad);
    return m_Requests.Grant(pFrom, pLoad, pLoad ? GetRoomForLoad(pFrom, pLoad) : 0.0f,
                            StallLimit());
}

float CGLMergeConveyer::GetRoomForLoad(CGLElement* pFrom, CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0.0f;
    const int k = InletOf(pFrom);
    const CElementList& list = *m_pInlets[k];
    if (m_bControlMode && m_nCapacity == 0)
        return list.empty() ? m_fMergeX[k] + m_fEdgeOffset : 0.0f;
    if (m_bControlMode && m_nCapacity > 0 && m_nCapacity <= CountLoads(true))
        return 0.0f;
    return list.empty() ? InletLength(k) : MergeConveyerStepRear(list.back());
}

float CGLMergeConveyer::GetOutletRoom(CGLElement* pLoad)
{
    if (!m_WorkList2.empty())
        return MergeConveyerStepRear(m_WorkList2.back()) - m_fMainLength;
    float fRoom = m_fOutletLength;
    if (m_pNextDevice && pLoad)
    {
        pLoad->SetBit(MERGE_LOAD_LOOK_AHEAD, true);
        fRoom += m_pNextDevice->GetFreeRoom(this, pLoad);
        pLoad->SetBit(MERGE_LOAD_LOOK_AHEAD, false);
    }
    return fRoom;
}

float CGLMergeConveyer::GetDistanceToEnd(CGLElement* pLoad)
{
    if (!m_WorkList.empty() && m_WorkList.front() == pLoad)
        return m_fLength - pLoad->GetLocalX();
    return m_fLength;
}

// ---- Accepting a load ----

int CGLMergeConveyer::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    CGLElement* pSender = pLoad->GetParentDevice();
    const int k = InletOf(pSender);
    CElementList& list = *m_pInlets[k];
    const float fHalf = MergeLoadLength(pLoad) / 2.0f;
    if (m_bControlMode && m_nCapacity == 0)
    {
        if (!list.empty())
            return 0;
    }
    else if (m_bControlMode && m_nCapacity > 0)
    {
        if (m_nCapacity <= CountLoads(false))
            return 0;
    }
    else
    {
        const float fRoom = list.empty() ? m_fMergeX[k] : MergeConveyerStepRear(list.back());
        if (fRoom < fHalf)
            return 0;
    }
    if (pSender)
        ForgetRequester(pSender);
    if (CGLConveyer::s_bTraceTexts && m_pDocument)
        m_pDocument->TraceEvent(LogTextArrivedWithBarcode(pLoad), 0, 1, this);
    if (!m_ConnectionList.empty())
    {
        static const std::string kConnection = "JobRequestConnect1";
        SendJobRequest(kConnection, this, pLoad, 0, m_strJobRequestGroup, true);
    }
    pLoad->SetPositionXY(0.0f, 0.0f);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetRotationY(0.0f);
    pLoad->SetFloorField(m_nFloor);
    if (k == INLET_MAIN && m_bInputRotation)
        pLoad->SetLocalRotationZ(
            NormalizeRotation(pLoad->GetLocalRotationZ() + m_fInputRotationAngle));
    else if (k != INLET_MAIN && m_bBranchInputRotation)
        pLoad->SetLocalRotationZ(
            NormalizeRotation(pLoad->GetLocalRotationZ() + m_fBranchInputRotationAngle));
    list.push_back(pLoad);
    // A front standing on the sensor point already joins as well: the step queues only a front
    // that comes up to the point from short of it (a 1.2 m pallet on a merge of the defaults).
    if (m_bControlMode && m_nCapacity == 0)
        EnqueueAtSensor(pLoad);
    else if (Front(pLoad) >= SensorPoint(k)) // by the footprint it has once turned
        EnqueueAtSensor(pLoad);
    ReportEvent("ConditionChange", nullptr);
    return 1;
}

// ---- The step ----

int CGLMergeConveyer::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // A worker's take and put-back is no move: settled with the power off too.
    SettleTakenLoad(m_WaitingQueue, MERGE_LOAD_MAY_PASS);
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    const bool bPlc = (m_nControlWord & 1u) != 0;
    if (!bPlc || IsDriveOn())
        MoveOutletLoads(fDt);
    if (bPlc)
        MergeStepPlc(fDt);
    else if (m_bControlMode && m_nCapacity == 0)
        MergeStepOneAtATime(fDt);
    else
        MergeStep(fDt);
    if (m_bLogChildCount && nFlag)
        AppendBoxCountRecord();
    return 1;
}

void CGLMergeConveyer::AppendBoxCountRecord()
{
    if (m_pDocument == nullptr)
        return;
    char sz[32];
    std::snprintf(sz, sizeof sz, ",%d", static_cast<int>(m_WorkList.size()));
    m_pDocument->AppendRecordField(m_strName + "_BOX_COUNT" + sz);
}

int CGLMergeConveyer::ChooseInlet(const bool held[3], const float headX[3]) const
{
    if (!held[0])
    {
        if (held[1] || held[2])
            return 1;
        const float dMain = m_fMergeX[0] - headX[0];
        const float dBranch = m_fMergeX[1] - headX[1];
        const float dBranch2 = m_fMergeX[2] - headX[2];
        return dBranch < dBranch2 && dBranch < dMain ? 2 : 1;
    }
    if (!held[1])
        return 2;
    if (!held[2])
        return 3;
    return 0;
}

float CGLMergeConveyer::StepToLimit(float fDt, CGLElement* pLoad, float fLimit) const
{
    const float fFull = fDt * m_fSpeed;
    const float fFront = Front(pLoad);
    float fStep = fFull;
    if (fFront + fFull + m_fGap >= fLimit)
        fStep = fLimit - m_fGap - fFront;
    return fStep < 0.0f ? 0.0f : fStep;
}

float CGLMergeConveyer::CheckStopPoint(int k, CGLElement* pLoad, float fStep)
{
    const float fFront = Front(pLoad);
    // Summed as the next step's front will be, from the moved centre: a front that stops just on
    // the sensor point is then either queued now or still short of it next time, never neither.
    const float fNewFront = (pLoad->GetLocalX() + fStep) + MergeLoadLength(pLoad) / 2.0f;
    const float fSensor = SensorPoint(k);
    if (fNewFront >= fSensor && fFront < fSensor)
        EnqueueAtSensor(pLoad);
    const float fStop = StopPoint(k);
    if (fNewFront >= fStop && !pLoad->HasBit(MERGE_LOAD_MAY_PASS))
    {
        if (IsWaitingQueueHead(pLoad))
            pLoad->SetBit(MERGE_LOAD_MAY_PASS, true);
        else
            fStep = std::max(0.0f, fStop - fFront);
    }
    return fStep;
}

void CGLMergeConveyer::RemoveFromInlet(int k, CGLElement* pLoad)
{
    EraseOne(*m_pInlets[k], pLoad);
}

bool CGLMergeConveyer::HasRoomToCross(int k, CGLElement* pLoad, float fLimit) const
{
    // A load the merge delay held on its merge point stands there already: it crosses only once
    // the outlet has room for it, not onto the load that crossed ahead of it.
    return pLoad->GetLocalX() < m_fMergeX[k] || Front(pLoad) + m_fGap <= fLimit;
}

bool CGLMergeConveyer::CrossMergePoint(int k, CGLElement* pLoad, float fDt, bool& bDelayPassed,
                                       bool bRoom)
{
    if (k != INLET_MAIN)
    {
        if (m_bMergeDelay && !bDelayPassed && !(m_fMergeDelayTimer > m_fCycleTime))
        {
            m_fMergeDelayTimer += fDt;
            if (pLoad->GetLocalX() < m_fMergeX[k])
                pLoad->SetPositionXY(m_fMergeX[k], 0.0f);
            return false;
        }
        if (!bRoom)
            return false; // the delay is passed; it crosses as soon as the outlet has room
        if (bDelayPassed)
            m_fMergeDelayTimer += fDt;
        else
            m_fMergeDelayTimer = 0.0f;
        bDelayPassed = true;
        if (m_bMergePointRotation)
            pLoad->SetLocalRotationZ(
                NormalizeRotation(pLoad->GetLocalRotationZ() + m_fMergePointRotationAngle));
        pLoad->SetPositionXY(m_fMergeX[INLET_MAIN], 0.0f);
    }
    else if (!bRoom)
    {
        return false;
    }
    m_WorkList2.push_back(pLoad);
    RemoveFromInlet(k, pLoad);
    RemoveFromWaitingQueue(pLoad);
    return true;
}

void CGLMergeConveyer::FollowInlet(int k, std::size_t nFrom, CGLElement* pAhead, float fDt,
                                   bool bChecks)
{
    CElementList& list = *m_pInlets[k];
    const float fFull = fDt * m_fSpeed;
    for (std::size_t i = nFrom; i < list.size(); ++i)
    {
        CGLElement* pLoad = list[i];
        float fStep = fFull;
        if (pAhead)
        {
            const float fFront = Front(pLoad);
            const float fRear = MergeConveyerStepRear(pAhead);
            if (fFront + fFull + m_fGap >= fRear)
                fStep = std::max(0.0f, fRear - m_fGap - fFront);
        }
        if (bChecks)
            fStep = CheckStopPoint(k, pLoad, fStep);
        pLoad->MoveBy(fStep, 0.0f, 0.0f);
        pAhead = pLoad;
    }
}

void CGLMergeConveyer::MergeStep(float fDt)
{
    std::size_t cursor[3] = {0, 0, 0};
    CGLElement* pAhead[3] = {nullptr, nullptr, nullptr};
    bool held[3] = {false, false, false};
    bool bDelayPassed = false;
    for (;;)
    {
        float headX[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 3; ++k)
        {
            if (cursor[k] >= m_pInlets[k]->size())
                held[k] = true;
            if (!held[k])
                headX[k] = (*m_pInlets[k])[cursor[k]]->GetLocalX();
        }
        const int nChoice = ChooseInlet(held, headX);
        if (nChoice == 0)
            break;
        const int k = nChoice - 1;
        CGLElement* pLoad = (*m_pInlets[k])[cursor[k]];
        const float fLimit = m_fMergeX[k] + GetOutletRoom(pLoad);
        float fStep = StepToLimit(fDt, pLoad, fLimit);
        fStep = CheckStopPoint(k, pLoad, fStep);
        const bool bRoom = HasRoomToCross(k, pLoad, fLimit);
        if (pLoad->GetLocalX() + fStep < m_fMergeX[k] ||
            !CrossMergePoint(k, pLoad, fDt, bDelayPassed, bRoom))
        {
            // Every load moves through MoveBy, so a stopper's hold bits keep it where it is.
            if (pLoad->GetLocalX() + fStep < m_fMergeX[k])
                pLoad->MoveBy(fStep, 0.0f, 0.0f);
            held[k] = true;
            pAhead[k] = pLoad;
            ++cursor[k];
        }
        // A load that crossed left its list: the next one is now at the cursor, as head.
    }
    for (int k = 0; k < 3; ++k)
        FollowInlet(k, cursor[k], pAhead[k], fDt, true);
}

void CGLMergeConveyer::MergeStepOneAtATime(float fDt)
{
    bool held[3] = {false, false, false};
    bool bDelayPassed = false;
    for (;;)
    {
        float headX[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 3; ++k)
        {
            if (m_pInlets[k]->empty())
                held[k] = true;
            if (!held[k])
                headX[k] = m_pInlets[k]->front()->GetLocalX();
        }
        const int nChoice = ChooseInlet(held, headX);
        if (nChoice == 0)
            break;
        const int k = nChoice - 1;
        CGLElement* pLoad = m_pInlets[k]->front();
        const float fHold = (m_fMergeX[k] + m_fEdgeOffset) / 2.0f;
        const float x = pLoad->GetLocalX();
        const float fLimit = m_fMergeX[k] + GetOutletRoom(pLoad);
        float fStep = fDt * m_fSpeed;
        const float fHalf = MergeLoadLength(pLoad) / 2.0f;
        if (x + fStep + fHalf + m_fGap >= fLimit)
            fStep = std::max(0.0f, fLimit - x - fHalf - m_fGap);
        if (x + fStep >= fHold)
        {
            if (x < fHold)
                EnqueueAtSensor(pLoad);
            if (!pLoad->HasBit(MERGE_LOAD_MAY_PASS))
            {
                // Never backwards: a load already past its hold point just waits there.
                if (!m_WorkList2.empty() || !IsWaitingQueueHead(pLoad))
                    fStep = std::max(0.0f, fHold - x);
                else
                    pLoad->SetBit(MERGE_LOAD_MAY_PASS, true);
            }
            else if (!m_WorkList2.empty())
            {
                fStep = 0.0f;
            }
        }
        // A load past its hold point does not move while the outlet holds a load, so one the
        // merge delay held on its merge point does not cross onto it either.
        const bool bRoom = m_WorkList2.empty() && HasRoomToCross(k, pLoad, fLimit);
        if (x + fStep >= m_fMergeX[k] && CrossMergePoint(k, pLoad, fDt, bDelayPassed, bRoom))
            continue; // the inlet is free again
        if (x + fStep < m_fMergeX[k])
            pLoad->MoveBy(fStep, 0.0f, 0.0f);
        held[k] = true; // extra loads of a read model wait behind their head
    }
}

void CGLMergeConveyer::MergeStepPlc(float fDt)
{
    std::size_t cursor[3] = {0, 0, 0};
    CGLElement* pAhead[3] = {nullptr, nullptr, nullptr};
    bool held[3] = {false, false, false};
    const bool bDrive = IsDriveOn();
    for (;;)
    {
        for (int k = 0; k < 3; ++k)
            if (cursor[k] >= m_pInlets[k]->size())
                held[k] = true;
        if (held[0] && held[1] && held[2])
            break;
        // Each pass serves the unheld heads in the order main, branch, second branch with the
        // outlet's room as it is now: a load that crossed before them, in the last pass or in
        // this one, is ahead of them.
        float fRoom = GetOutletRoom(nullptr);
        for (int k = 0; k < 3; ++k)
        {
            if (held[k])
                continue;
            CElementList& list = *m_pInlets[k];
            CGLElement* pLoad = list[cursor[k]];
            float fStep = 0.0f;
            if (k == INLET_MAIN && !bDrive)
            {
                // The outlet stands: main-inlet loads close up from the input end.
                const float fEnd = GetTotalWorkLength(this, m_fGap, &m_WorkList);
                fStep = std::min(fDt * m_fSpeed,
                                 fEnd - MergeLoadLength(pLoad) / 2.0f - pLoad->GetLocalX());
                fStep = std::max(0.0f, fStep);
                // The closing-up never pushes the head onto a load of the standing outlet.
                fStep = std::min(fStep, StepToLimit(fDt, pLoad, m_fMergeX[k] + fRoom));
            }
            else
            {
                fStep = StepToLimit(fDt, pLoad, m_fMergeX[k] + fRoom);
            }
            if (pLoad->GetLocalX() + fStep >= m_fMergeX[k])
            {
                if (k != INLET_MAIN)
                {
                    if (m_bMergePointRotation)
                        pLoad->SetLocalRotationZ(NormalizeRotation(pLoad->GetLocalRotationZ() +
                                                                   m_fMergePointRotationAngle));
                    pLoad->SetPositionXY(m_fMergeX[INLET_MAIN], 0.0f);
                }
                m_WorkList2.push_back(pLoad);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(cursor[k]));
                fRoom = GetOutletRoom(nullptr);
                continue; // the next load heads the inlet in the next pass
            }
            pLoad->MoveBy(fStep, 0.0f, 0.0f);
            pAhead[k] = pLoad;
            ++cursor[k];
            held[k] = true;
        }
    }
    for (int k = 0; k < 3; ++k)
        FollowInlet(k, cursor[k], pAhead[k], fDt, false);
}

void CGLMergeConveyer::MoveOutletLoads(float fDt)
{
    const float fFull = fDt * m_fSpeed;
    const bool bOneAtATime = m_bControlMode && m_nCapacity == 0;
    CGLElement* pAhead = nullptr;
    std::size_t i = 0;
    while (i < m_WorkList2.size())
    {
        CGLElement* pLoad = m_WorkList2[i];
        if (pAhead)
        {
            float fStep = fFull;
            const float fFront = Front(pLoad);
            if (fFront + fFull + m_fGap >= MergeConveyerStepRear(pAhead))
                fStep = std::max(0.0f, MergeConveyerStepRear(pAhead) - m_fGap - fFront);
            pLoad->MoveBy(fStep, 0.0f, 0.0f);
            pAhead = pLoad;
            ++i;
            continue;
        }
        const float fRoom = m_pNextDevice ? m_pNextDevice->GetFreeRoom(this, pLoad) : m_fGap;
        float fStep = StepToLimit(fDt, pLoad, m_fLength + fRoom);
        const float x = pLoad->GetLocalX();
        if (bOneAtATime)
        {
            const float fHold = m_fMergeX[INLET_MAIN] + (m_fLength - m_fMergeX[INLET_MAIN]) / 2.0f;
            if (x + fStep >= fHold &&
                (m_pNextDevice == nullptr || !(fRoom > MergeLoadLength(pLoad))))
                fStep = std::max(0.0f, fHold - x);
        }
        const bool bAtEnd = bOneAtATime
                                ? x + fStep > m_fLength
                                : Front(pLoad) + fStep >= m_fLength && x + fStep > m_fLength;
        if (bAtEnd && m_pNextDevice)
        {
            // It moved here in this sub-step: the next element does not move it again.
            pLoad->MarkStepDone();
            if (m_pNextDevice->AddBox(pLoad))
            {
                m_WorkList2.erase(m_WorkList2.begin() + static_cast<std::ptrdiff_t>(i));
                continue; // the next load heads the outlet
            }
            pAhead = pLoad; // refused: it stays, the others close up behind it
            ++i;
            continue;
        }
        pLoad->MoveBy(fStep, 0.0f, 0.0f);
        pAhead = pLoad;
        ++i;
    }
}

// ---- Waiting queue ----

void CGLMergeConveyer::EnqueueAtSensor(CGLElement* pLoad)
{
    if ((m_nControlWord & 1u) != 0 || m_bNoSensorQueueing || pLoad == nullptr)
        return;
    int k = INLET_MAIN;
    if (Contains(m_ChildList, pLoad))
        k = INLET_BRANCH;
    else if (Contains(m_SecondBranchLoads, pLoad))
        k = INLET_BRANCH2;
    if (m_nMergePriority == k + 1)
    {
        const CElementList& list = *m_pInlets[k];
        auto it = std::find(list.begin(), list.end(), pLoad);
        if (it == list.begin())
        {
            if (!Contains(m_WaitingQueue, pLoad))
                m_WaitingQueue.insert(m_WaitingQueue.begin(), pLoad);
        }
        else if (it != list.end())
        {
            CGLElement* pPrevious = *(it - 1);
            auto itPrev = std::find(m_WaitingQueue.begin(), m_WaitingQueue.end(), pPrevious);
            if (itPrev != m_WaitingQueue.end())
            {
                if (!Contains(m_WaitingQueue, pLoad))
                    m_WaitingQueue.insert(itPrev + 1, pLoad);
            }
            else
            {
                EraseOne(m_WaitingQueue, pLoad);
                m_WaitingQueue.insert(m_WaitingQueue.begin(), pPrevious);
                m_WaitingQueue.insert(m_WaitingQueue.begin() + 1, pLoad);
            }
        }
    }
    if (!Contains(m_WaitingQueue, pLoad))
        m_WaitingQueue.push_back(pLoad);
}

bool CGLMergeConveyer::IsWaitingQueueHead(CGLElement* pLoad) const
{
    return !m_WaitingQueue.empty() && m_WaitingQueue.front() == pLoad;
}

void CGLMergeConveyer::RemoveFromWaitingQueue(CGLElement* pLoad)
{
    if (EraseOne(m_WaitingQueue, pLoad))
        pLoad->SetBit(MERGE_LOAD_MAY_PASS, false);
}

void CGLMergeConveyer::AppendToWaitingQueue(CGLElement* pLoad)
{
    if (pLoad && !Contains(m_WaitingQueue, pLoad))
        m_WaitingQueue.push_back(pLoad);
}

void CGLMergeConveyer::PruneWaitingQueue(int nKeep)
{
    const CElementList& keep = nKeep == 1 ? m_WorkList : m_ChildList;
    std::erase_if(m_WaitingQueue, [&keep](CGLElement* p) { return !Contains(keep, p); });
}

void CGLMergeConveyer::RebuildWaitingQueue()
{
    m_WaitingQueue.clear();
    const float fWidth = m_fWidth;
    const double theta = m_fBranchAngle * 3.141592653589793 / 180.0;
    const float fSin = static_cast<float>(std::sin(theta));
    const float fCot = static_cast<float>(std::cos(theta) / std::sin(theta));
    const float fMainBase = fWidth / 2.0f + m_fMainLength - fWidth / fSin;
    const float fBranchBase = m_fBranchLength - fWidth * fCot;
    auto add = [this](const CElementList& list, float fBase, float fSensor, float fStop)
    {
        for (CGLElement* p : list)
        {
            const float fFront = Front(p);
            if (fFront < fBase + fSensor)
                continue;
            if (fFront > fBase + fStop && p->GetLocalX() != 0.0f)
                continue;
            AppendToWaitingQueue(p);
        }
    };
    add(m_WorkList, fMainBase, m_fMainSensor, m_fMainStop);
    add(m_ChildList, fBranchBase, m_fBranchSensor, m_fBranchStop);
}

// ---- Request queue (control mode) ----

bool CGLMergeConveyer::RegisterRequest(CGLElement* pAsker, CGLElement* pLoad, int bDoNotQueue)
{
    m_Requests.Register(pAsker, pLoad, bDoNotQueue);
    return true;
}

bool CGLMergeConveyer::IsRequestTurn(CGLElement* pAsker)
{
    return m_Requests.IsTurn(pAsker, StallLimit());
}

void CGLMergeConveyer::ForgetRequester(CGLElement* pElement)
{
    m_Requests.Forget(pElement);
}

void CGLMergeConveyer::ClearRequests()
{
    m_Requests.Clear();
}

bool CGLMergeConveyer::IsDriveOn() const
{
    return (m_nControlWord & 0x100u) != 0 && (m_nControlWord & 0x10000u) != 0;
}
