// The movable stock's aisle service: the requests workers make, the step that serves them one at
// a time and slides the racks, the run reset and the points workers walk to.
#include "devices/storage/GLMovableRack.h"
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/MovableCellPositionCalculator.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "kernel/Constants.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Safeguards.h"

namespace
{
const std::string kOpenDoor = "OPEN_DOOR";
const std::string kManName = "MAN_NAME";
const std::string kBank = "BANK";

// The first request of the list that carries the worker's name.
std::vector<CMessage*>::const_iterator FindRequestOf(const std::vector<CMessage*>& list,
                                                     const CGLElement* pWorker)
{
    if (pWorker == nullptr)
        return list.end();
    return std::find_if(list.begin(), list.end(),
                        [pWorker](const CMessage* p)
                        { return p->GetStringParam(kManName) == pWorker->m_strName; });
}
} // namespace

// ---- Requests of the workers ----

void CGLMovableStock::RequestOpen(CGLElement* pWorker, int nBank)
{
    if (pWorker == nullptr)
        return;
    const int nLocal = LocalBank(nBank);
    if (auto it = FindRequestOf(m_OpenRequests, pWorker); it != m_OpenRequests.end())
    {
        CMessage* pRequest = *it;
        m_OpenRequests.erase(it);
        pRequest->SetIntParam(kBank, nLocal);
        m_RequestQueue.insert(m_RequestQueue.begin(), pRequest);
        if (m_pCurrentRequest == nullptr && m_OpenRequests.empty())
            m_nAisleState = AISLE_IDLE;
        return;
    }
    auto* pRequest = new CMessage;
    pRequest->SetCommand(kOpenDoor);
    pRequest->SetStringParam(kManName, pWorker->m_strName);
    pRequest->SetIntParam(kBank, nLocal);
    m_RequestQueue.push_back(pRequest);
}

void CGLMovableStock::ReleaseStock(CGLElement* pWorker, int /*nValue*/, int bKeep)
{
    if (pWorker == nullptr)
        return;
    if (bKeep == 0)
        for (auto it = FindRequestOf(m_OpenRequests, pWorker); it != m_OpenRequests.end();
             it = FindRequestOf(m_OpenRequests, pWorker))
        {
            delete *it;
            m_OpenRequests.erase(it);
        }
    if (m_pCurrentRequest == nullptr && m_OpenRequests.empty())
        m_nAisleState = AISLE_IDLE;
    if (auto* pMan = dynamic_cast<CGLInstructionListMan*>(pWorker))
        pMan->ContinueAfterPassage("RELEASE_STOCK", 1);
}

void CGLMovableStock::ForgetWorker(CGLElement* pWorker)
{
    if (pWorker == nullptr)
        return;
    for (std::vector<CMessage*>* pList : {&m_RequestQueue, &m_OpenRequests})
        for (auto it = FindRequestOf(*pList, pWorker); it != pList->end();
             it = FindRequestOf(*pList, pWorker))
        {
            delete *it;
            pList->erase(it);
        }
    if (m_pCurrentRequest != nullptr &&
        m_pCurrentRequest->GetStringParam(kManName) == pWorker->m_strName)
    {
        delete m_pCurrentRequest;
        m_pCurrentRequest = nullptr;
    }
    if (m_pCurrentRequest == nullptr && m_OpenRequests.empty())
        m_nAisleState = AISLE_IDLE;
}

bool CGLMovableStock::IsOpenFor(CGLElement* pWorker, int nBank) const
{
    const auto it = FindRequestOf(m_OpenRequests, pWorker);
    if (it == m_OpenRequests.end())
        return false;
    const int nOpen = (*it)->GetIntParam(kBank), nLocal = LocalBank(nBank);
    // Back-to-back racks share their aisle: local banks 2 and 3, 4 and 5, ...
    return nOpen == nLocal || (m_bPair && nOpen / 2 == nLocal / 2);
}

bool CGLMovableStock::HasOpenAisle(CGLElement* pWorker) const
{
    return FindRequestOf(m_OpenRequests, pWorker) != m_OpenRequests.end();
}

int CGLMovableStock::GetOpenBank(CGLElement* pWorker) const
{
    const auto it = FindRequestOf(m_OpenRequests, pWorker);
    return it != m_OpenRequests.end() ? m_nFirstBank + (*it)->GetIntParam(kBank) - 1 : 0;
}

void CGLMovableStock::ClearRequests()
{
    for (std::vector<CMessage*>* pList : {&m_RequestQueue, &m_OpenRequests})
    {
        for (CMessage* p : *pList)
            delete p;
        pList->clear();
    }
}

// ---- Motion ----

CMessage* CGLMovableStock::TakeNextRequest()
{
    if (m_RequestQueue.empty())
        return nullptr;
    CMessage* pRequest = m_RequestQueue.front();
    m_RequestQueue.erase(m_RequestQueue.begin());
    if (pRequest->GetCommand() == kOpenDoor)
        PlanRackMoves(pRequest->GetIntParam(kBank));
    return pRequest;
}

void CGLMovableStock::PlanRackMoves(int nLocalBank)
{
    if (!m_pCalculator)
        BuildCalculator();
    if (nLocalBank == 0 || nLocalBank == -1)
        m_pCalculator->GetClosedRackPositions(nLocalBank == -1 ? 1 : 0, m_aTargets);
    else
        m_pCalculator->GetOpenRackPositions(nLocalBank, 0, m_aTargets);
    std::size_t i = 0;
    for (CGLElement* p : m_WorkList) // in place: the racks in their order, no list made
    {
        auto* pRack = CachedCast<CGLMovableRack>(p);
        if (pRack == nullptr)
            continue;
        if (static_cast<int>(i) >= m_nRackCount || i >= m_aTargets.size())
            break;
        pRack->SetMoveRestTime(m_fSpeed > 0.0f ? (m_aTargets[i] - pRack->GetLocalX()) / m_fSpeed
                                               : 0.0f);
        ++i;
    }
}

void CGLMovableStock::MoveRacks(float fDt, float* pLeft, float* pMaxRest)
{
    float fLargest = 0.0f, fSmallest = 0.0f, fUsed = 0.0f;
    bool bAny = false;
    int i = 0;
    for (CGLElement* p : m_WorkList)
    {
        auto* pRack = CachedCast<CGLMovableRack>(p);
        if (pRack == nullptr)
            continue;
        if (i++ >= m_nRackCount)
            break;
        const float r = pRack->GetMoveRestTime();
        if (std::fabs(r) >= fDt)
        {
            pRack->MoveBy(r > 0.0f ? fDt * m_fSpeed : -fDt * m_fSpeed, 0.0f, 0.0f);
            pRack->ConsumeMoveRestTime(fDt);
            fUsed = std::max(fUsed, fDt);
        }
        else if (r != 0.0f)
        {
            pRack->MoveBy(m_fSpeed * r, 0.0f, 0.0f);
            pRack->SetMoveRestTime(0.0f);
            fUsed = std::max(fUsed, std::fabs(r));
        }
        const float fRest = pRack->GetMoveRestTime();
        fLargest = bAny ? std::max(fLargest, fRest) : fRest;
        fSmallest = bAny ? std::min(fSmallest, fRest) : fRest;
        bAny = true;
    }
    *pMaxRest = bAny ? std::max(std::fabs(fLargest), std::fabs(fSmallest)) : 0.0f;
    *pLeft = fDt - fUsed;
}

bool CGLMovableStock::WakeWorker(const std::string& strWorker, const char* pszText)
{
    auto* pMan =
        m_pDocument != nullptr
            ? dynamic_cast<CGLInstructionListMan*>(m_pDocument->FindElementByName(strWorker))
            : nullptr;
    if (pMan == nullptr)
        return false;
    pMan->ContinueAfterPassage(pszText, 1);
    return true;
}

int CGLMovableStock::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    CGLElement::TransferStep(fDt, nFlag, pOrigin);
    if (m_bPower == 0)
        return 0;
    // The racks the stock built are no elements of the model's step: their timed removals of
    // empty pallets count down here, or a pallet timed out in a cell would never leave it.
    for (CGLElement* p : m_WorkList)
        if (auto* pRack = CachedCast<CGLMovableRack>(p);
            pRack != nullptr && (m_pDocument == nullptr || !m_pDocument->IsInElementList(p)))
            pRack->TransferStep(fDt, nFlag, nullptr);
    float fLeft = fDt;
    std::string strTrace, strWord;
    // The texts are made only for a trace that is read.
    const bool bTrace = m_pDocument != nullptr && m_pDocument->IsTraceListening();
    // Each pass either ends the loop or changes the state, or uses time; a state only a damaged
    // record can hold ends it as well.
    for (int nPass = 0; fLeft > 0.0f && nPass < 4; ++nPass)
    {
        if (m_nAisleState >= AISLE_IDLE && m_nAisleState <= 4)
        {
            delete m_pCurrentRequest;
            m_pCurrentRequest = TakeNextRequest();
            if (m_pCurrentRequest == nullptr)
                break;
            m_nAisleState = AISLE_MOVING;
            if (bTrace)
            {
                strWord = "STOCK_MOVING ";
                strTrace += ":Stock Condition is " + strWord;
                strWord = std::to_string(m_pCurrentRequest->GetIntParam(kBank));
                strTrace += strWord;
                m_pDocument->TraceEvent(strTrace, 0, 14, this);
            }
        }
        else if (m_nAisleState == AISLE_MOVING)
        {
            float fMaxRest = 0.0f;
            MoveRacks(fDt, &fLeft, &fMaxRest);
            if (fMaxRest >= static_cast<float>(GetEpsilon()))
                continue;
            m_nAisleState = AISLE_OPEN;
            for (CGLElement* p : m_WorkList)
                if (auto* pRack = CachedCast<CGLMovableRack>(p))
                    pRack->UpdateLocalMatrix();
            if (m_pCurrentRequest == nullptr)
            {
                // Moving for no request (a model saved mid-move before the current request was
                // recorded): an aisle open for nobody would never close and hold every queued
                // request back, so the stock stays open only for the workers already inside.
                if (!m_OpenRequests.empty())
                    break;
                m_nAisleState = AISLE_IDLE;
                continue;
            }
            if (!WakeWorker(m_pCurrentRequest->GetStringParam(kManName), "OPEN_DOOR"))
            {
                // Nobody waits for this aisle: it is not kept open, the next request is served.
                delete m_pCurrentRequest;
                m_pCurrentRequest = nullptr;
                m_nAisleState = AISLE_IDLE;
                continue;
            }
            if (bTrace)
            {
                strTrace += ":Stock Condition is " + strWord;
                strWord = std::to_string(m_pCurrentRequest->GetIntParam(kBank));
                strTrace += strWord;
                m_pDocument->TraceEvent(strTrace, 0, 14, this);
            }
            m_OpenRequests.push_back(m_pCurrentRequest);
            m_pCurrentRequest = nullptr;
        }
        else
            break;
    }
    static const std::string kStoring = "JobRequestConnect1", kShipping = "JobRequestConnect7";
    RequestStorageJobs(kStoring);
    if (!GetMessageList().empty())
        HandleShipPallet(kShipping);
    return 1;
}

int CGLMovableStock::ResetForRun()
{
    // The stock's own reset as every stock has it (it resets the racks too): the instructions,
    // reports and workers inside of the run before are no part of the next one.
    CGLStock::ResetForRun();
    int i = 0;
    for (CGLMovableRack* pRack : Racks())
    {
        pRack->SetLocalX(static_cast<float>(i++) * m_fRackWidth);
        pRack->UpdateLocalMatrix();
    }
    ClearRequests();
    m_nAisleState = AISLE_IDLE;
    return 1;
}

// ---- Points through the calculator ----

void CGLMovableStock::GetAislePoint(float x, float z, int nBank, int nBay, float* pX, float* pZ)
{
    if (m_pCalculator)
        m_pCalculator->GetAislePoint(x, z, LocalBank(nBank), nBay, pX, pZ, 0);
}

void CGLMovableStock::GetAislePointTowards(float x, float z, int nBank, int nBay, float* pX,
                                           float* pZ)
{
    if (m_pCalculator)
        m_pCalculator->GetAislePointTowards(x, z, LocalBank(nBank), nBay, pX, pZ);
}

bool CGLMovableStock::GetCellWorldPosition(int nBank, int nBay, int nLevel, float* pX, float* pY,
                                           float* pZ)
{
    if (!m_pCalculator)
        return false;
    m_pCalculator->GetCellWorldPosition(LocalBank(nBank), nBay, nLevel, pX, pY, pZ);
    return true;
}

bool CGLMovableStock::GetCellWorldPosition2(int nBank, int nBay, int nLevel, float* pX, float* pY,
                                            float* pZ, int /*nArg*/)
{
    return GetCellWorldPosition(nBank, nBay, nLevel, pX, pY, pZ);
}

void CGLMovableStock::AddCellRoutePoint(float x, float z, int nBank, int nBay, CPoint2DList& list,
                                        float fReach)
{
    // The walker's reach goes on (a plain stock ignores it): it stops that far into the aisle.
    if (m_pCalculator)
        m_pCalculator->AddCellRoutePoint(x, z, LocalBank(nBank), nBay, list, fReach, 0);
}

void CGLMovableStock::GetAisleEndPoints(int nBank, int* pFrontOpen, float* pFrontX, float* pFrontY,
                                        int* pBackOpen, float* pBackX, float* pBackY)
{
    *pFrontOpen = *pBackOpen = 0;
    if (m_pCalculator)
        m_pCalculator->GetAisleEndPoints(LocalBank(nBank), pFrontOpen, pFrontX, pFrontY, pBackOpen,
                                         pBackX, pBackY);
}

void CGLMovableStock::GetCellAislePoint(int nBank, int nBay, float fReach, float* pX, float* pY)
{
    if (m_pCalculator)
        m_pCalculator->GetCellAislePoint(LocalBank(nBank), nBay, fReach, 0, pX, pY);
}
