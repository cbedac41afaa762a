// The crane's job queue, refusals and run reset.
#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "kernel/Message.h"

#include <algorithm>
#include <memory>

#include "platform/Safeguards.h"

void CGLCrane::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    // Above the limit the head, the next to be served, makes room.
    if (m_JobQueue.size() > MAX_QUEUED_JOBS)
    {
        delete m_JobQueue.front();
        m_JobQueue.erase(m_JobQueue.begin());
    }
    const int nPriority = pMessage->GetIntParam("m_nPriority");
    auto it = m_JobQueue.end();
    while (it != m_JobQueue.begin() && (*(it - 1))->GetIntParam("m_nPriority") > nPriority)
        --it;
    m_JobQueue.insert(it, pMessage);
}

void CGLCrane::RefuseJob(CMessage* pMessage, const std::string& strText)
{
    std::unique_ptr<CMessage> owned(pMessage);
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, 1, 12, this);
    m_nCraneMode = 0;
    m_pJobTarget = nullptr;
}

int CGLCrane::ResetForRun()
{
    SetCraneMode(0);
    DeleteMessages(nullptr, m_ReportList, false);
    DeleteMessages(nullptr, m_UpdateList, false);
    DeleteMessages(this, m_JobQueue, true);
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(" CraneBankDestination " + std::to_string(m_nJobBank) +
                                    " CraneBayDestination " + std::to_string(m_nJobBay) +
                                    " CraneLevekDestination " + std::to_string(m_nJobLevel) +
                                    " Reset ",
                                3, 14, this);
    m_nJobBank = m_nJobBay = m_nJobLevel = 0;
    m_bTravelForward = m_bLiftUp = 0;
    m_pJobPallet = nullptr;
    m_nNextOutputNo = 0;
    m_nForkState = 0;
    m_fForkPosition = 0.0f;
    m_fForkLift = 0.0f;
    m_bShowEditBoxes = 0;
    RemoveEditLocationBoxes();
    for (std::uint8_t& f : m_CellFlags)
        f = static_cast<std::uint8_t>(
            f & ~(CRANE_CELL_STORING_RESERVED | CRANE_CELL_RETRIEVAL_RESERVED));
    m_bWaitingForLoad = 0;
    // Without a home query the crane starts at its home positions.
    m_fLiftPosition = m_fHomeLift;
    if ((m_nHomeMode & 3) == 0)
        m_fTravelPosition = m_fHomeTravel;
    else
        m_fTravelPosition = m_fLiftPosition = 1.0f;
    m_TravelMotion.m_dPosition = m_TravelMotion.m_dTarget = m_fTravelPosition;
    m_LiftMotion.m_dPosition = m_LiftMotion.m_dTarget = m_fLiftPosition;
    ApplyMotionProfiles();
    for (CGLElement* p : m_IOSectionList)
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p))
            pSection->SetRetrievalPending(0);
    m_nOutputCursor = m_nJobSectionCursor = 0;
    m_nTravelModeBits &= ~(4 | 8 | 16);
    m_bPowerOffRunning = 0;
    m_fPowerOffElapsed = 0.0f;
    return CGLElement::ResetForRun();
}
