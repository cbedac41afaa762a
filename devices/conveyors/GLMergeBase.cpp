// The initial values, route node, commands, values and reports both merges share.
#include "devices/conveyors/GLMergeBase.h"

#include "devices/conveyors/ConveyerPorts.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUndoState.h"
#include "elements/FlowLinks.h"
#include "kernel/MessageParam.h"
#include "kernel/PathFinder.h"

#include <algorithm>

#include "platform/Safeguards.h"

CGLElement* CGLMergeBase::TakeQueuedLoad(CElementList& queue, const std::string& strCode,
                                         unsigned int nMayPass, float fWaited)
{
    CGLElement* pTaken = nullptr;
    // The qualified call runs the element's own search; an unqualified one would come back here
    // through the merge's override, which calls this method.
    if (!CGLElement::FindWorkByBarCode(&pTaken, strCode))
        return nullptr;
    // A load can be on the inlet without having joined the queue yet. It is then handed over with
    // nothing noted, as it has no queue place to return to.
    const auto it = std::find(queue.begin(), queue.end(), pTaken);
    if (it != queue.end())
    {
        // Noted before the erase and before the bit is cleared, since both would destroy what is
        // recorded. Taking B out of a queue A, B, C notes place 1.
        m_Taken = {pTaken, pTaken->GetLocalX(), static_cast<std::size_t>(it - queue.begin()),
                   pTaken->HasBit(nMayPass), fWaited};
        queue.erase(it);
    }
    pTaken->SetBit(nMayPass, false);
    return pTaken;
}

// Must run before the queue is next used or written. The returned pointer is to m_Taken itself,
// whose load is null by then; its other fields, such as the waited time, hold until the next take.
const CGLMergeBase::STakenLoad* CGLMergeBase::SettleTakenLoad(CElementList& queue,
                                                              unsigned int nMayPass)
{
    CGLElement* p = m_Taken.pLoad;
    if (p == nullptr)
        return nullptr;
    // Cleared ahead of the tests, so that a failed one leaves no stale pointer to match a later
    // load.
    m_Taken.pLoad = nullptr;
    // A load put on the inlet anew comes through AddBox at X 0: only one back where it stood,
    // not yet queued again, is the worker's put-back.
    if (std::find(m_WorkList.begin(), m_WorkList.end(), p) == m_WorkList.end() ||
        p->GetLocalX() != m_Taken.fX || std::find(queue.begin(), queue.end(), p) != queue.end())
        return nullptr;
    // The queue may have shrunk in the meantime: a load noted at place 2 goes to the end, place 1,
    // when one load is left.
    const std::size_t nAt = std::min(m_Taken.nQueueAt, queue.size());
    queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(nAt), p);
    if (m_Taken.bMayPass)
        p->SetBit(nMayPass, true);
    return &m_Taken;
}

namespace
{
// A merge's undo record: the element's record and copies of its three feeder lists.
class CMergeUndoState : public CElementUndoState
{
public:
    void Clear() override
    {
        CElementUndoState::Clear();
        for (CElementList& list : m_Feeders)
            list.clear();
    }
    // Drops the element from the copies too; otherwise a later restore would put a dangling
    // pointer back into a feeder list.
    void OnElementDeleted(CGLElement* pElement) override
    {
        CElementUndoState::OnElementDeleted(pElement);
        for (CElementList& list : m_Feeders)
            std::erase(list, pElement);
    }
    bool CollectReferences(CElementList& list) const override
    {
        CElementUndoState::CollectReferences(list);
        for (const CElementList& feeders : m_Feeders)
            for (CGLElement* p : feeders)
                if (p != nullptr && std::find(list.begin(), list.end(), p) == list.end())
                    list.push_back(p);
        // True also when the list held entries before the call; the base's own answer is not used.
        return !list.empty();
    }
    CElementList m_Feeders[3];
};
} // namespace

void CGLMergeBase::InitializeMergeFields()
{
    m_fWidth = 0.4f;
    m_fHeight = 0.7f;
    m_fSpeed = 0.8f;
    m_fCycleTime = 1.0f;
    m_nForm = 0;
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_bInputRotation = m_bBranchInputRotation = 0;
    m_fInputRotationAngle = m_fBranchInputRotationAngle = 0.0f;
    m_fBranchStop = m_fMainStop = 0.0f;
    // Sensors and stops count from the edge of the merge area, negative being upstream. For the
    // merging conveyor at width 0.4 and a 90 degree branch the edge lies at -0.2, so the stop
    // falls at -0.2 and the sensor at -0.4 from the merge point.
    m_fMainSensor = m_fBranchSensor = -0.2f;
    m_bMergePointRotation = 0;
    m_bLegs = 1;
    m_fOutletLength = 1.0f;
    m_nMergePriority = 0;
    m_nForm2 = m_nForm3 = 0;
    m_bMergeDelay = 0;
    m_bControlMode = 0;
}

bool CGLMergeBase::FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement,
                                 double /*dDistance*/, int /*nTag*/, CPathFinderNode*& pNode)
{
    // Without an asking element no node is added and pNode keeps its value.
    if (pElement == nullptr)
        return false;
    pNode = AddRouteNode(finder.GetNodeList(this), nKind);
    return true;
}

bool CGLMergeBase::CanRouteThrough(CPathFinderNodeList& list)
{
    AddRouteNode(list, 3);
    return true;
}

// The record has to be of this type: saving and restoring test for it, and with a plain element
// record they pass over the feeder lists.
CElementUndoState* CGLMergeBase::CreateUndoState()
{
    auto* p = new CMergeUndoState;
    p->Clear();
    return p;
}

void CGLMergeBase::SaveUndoState(CElementUndoState& state)
{
    CGLElement::SaveUndoState(state);
    if (auto* p = dynamic_cast<CMergeUndoState*>(&state))
    {
        // Copies and lists are matched by index alone, so FeederLists must give the same order at
        // saving and restoring.
        const std::array<CElementList*, 3> lists = FeederLists();
        for (std::size_t k = 0; k < lists.size(); ++k)
            p->m_Feeders[k] = *lists[k];
    }
}

void CGLMergeBase::RestoreUndoState(CElementUndoState& state)
{
    // The record takes the present state in exchange, so that the same record undoes and redoes.
    CMergeUndoState now;
    now.Clear();
    // Has to come before ApplyUndoState, which overwrites the state being kept for the redo.
    SaveUndoState(now);
    ApplyUndoState(state);
    auto* p = dynamic_cast<CMergeUndoState*>(&state);
    if (p)
    {
        // Written after the element's part, so the recorded lists stand whatever applying it did
        // to them.
        const std::array<CElementList*, 3> lists = FeederLists();
        for (std::size_t k = 0; k < lists.size(); ++k)
            *lists[k] = p->m_Feeders[k];
    }
    // Comes last, as the record's old contents are needed until here. With A recorded and A, B
    // present, the merge ends with A and the record with A, B, which the next restore brings back.
    state.CopyFrom(now);
    if (p)
        for (std::size_t k = 0; k < std::size(now.m_Feeders); ++k)
            p->m_Feeders[k] = std::move(now.m_Feeders[k]);
}

void CGLMergeBase::ExecuteCommand(CMessage* pMessage)
{
    Messaging().Execute(pMessage);
}

int CGLMergeBase::ReportEvent(const char* pszEvent, CGLElement* pLoad)
{
    return Messaging().Report(pszEvent, pLoad);
}

int CGLMergeBase::GetValue(const std::string& strName, CMessageParam& param)
{
    // Class properties come first, so one with the same name as a value below hides it.
    if (GetClassPropertyValue(this, strName, param))
        return 1;
    if (strName == "EntrySpace")
        param.SetFloat(GetFreeRoom(nullptr, nullptr));
    else if (strName == "ChildCount")
        param.SetFloat(static_cast<float>(GetWorkCount()));
    else if (strName == "Power")
        param.SetBool(m_bPower);
    else
        return 0;
    return 1;
}

int CGLMergeBase::SetValue(const std::string& strName, CMessageParam& param)
{
    return SetClassPropertyValue(this, strName, param) ? 1 : 0;
}

// A null pElement cuts every feeder; otherwise the one given.
bool CGLMergeBase::DisconnectPrevious(CGLElement* pElement)
{
    const bool bBase = CGLElement::DisconnectPrevious(pElement);
    bool bHandled = false;
    for (CElementList* pList : FeederLists())
    {
        // A feeder that cuts its link leaves the list with it: walk a copy.
        const CElementList feeders = *pList;
        for (CGLElement* p : feeders)
        {
            if (p == nullptr || (pElement != nullptr && p != pElement))
                continue;
            // Set before the link is checked, so a listed feeder counts as handled even if its
            // link proves invalid.
            bHandled = true;
            CGLElement* pFeeder = p;
            if (ValidateElementLink(m_pDocument, "m_BranchFeeders", m_strName, pFeeder) &&
                pFeeder != nullptr)
            {
                pFeeder->SetHighlight(0);
                // A feeder may lead here by its main outlet or by either branch outlet, and the
                // list does not tell which, so all three links are cleared.
                pFeeder->ClearNextLinkTo(this);
                pFeeder->ClearBranchNextLinkTo(this);
                pFeeder->ClearBranchNext2LinkTo(this);
            }
        }
    }
    return bHandled || bBase;
}

void CGLMergeBase::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects();
    // The loads of the lists the element base does not know go in the same step and come back
    // to them with its undo; so do the stoppers and sensors on it.
    for (const CElementList* pList : {&m_ChildList, &m_SecondBranchLoads})
        for (CGLElement* p : CElementList(*pList))
            SelectHeldForDeletion(p);
    SelectPlacedDevicesForDeletion();
}

// ---- Connection points ----

namespace
{
// The element's frame has its height second, the reference frame third: dY therefore goes to pZ
// and dZ to pY. Null outputs are skipped.
void MergePointToReference(const CGLElement& e, float x, float y, float z, float* pX, float* pZ,
                           float* pY)
{
    double dX = 0.0, dY = 0.0, dZ = 0.0;
    ElementPointToReference(e, x, y, z, dX, dY, dZ);
    if (pX)
        *pX = static_cast<float>(dX);
    if (pZ)
        *pZ = static_cast<float>(dY); // the height
    if (pY)
        *pY = static_cast<float>(dZ);
}
} // namespace

int CGLMergeBase::GetPosition(int /*nIgnored*/, float* pX, float* pZ, float* pY)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // Answered in the element's own frame with the height second, hence y takes it; the turn is
    // not needed for a point.
    GetOutletGeometry(&x, &y, &z, nullptr);
    MergePointToReference(*this, x, y, z, pX, pZ, pY);
    return 1;
}

void CGLMergeBase::GetBoxMax(float* pX, float* pZ, float* pY)
{
    GetPosition(0, pX, pZ, pY);
}

void CGLMergeBase::GetBoxMin(float* pX, float* pZ, float* pY)
{
    GetEndPosition(0, pX, pZ, pY);
}

int CGLMergeBase::PutEndGeometry(float x, float y, float z, float fHeading, float* pX, float* pZ,
                                 float* pY, float* pTurn)
{
    return WritePortPose(true, x, y, z, fHeading, pX, pZ, pY, pTurn);
}

int CGLMergeBase::GetEndPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // For a missing inlet the outputs stay untouched, so callers must test the result before using
    // them.
    if (!GetInletStart(nIndex, x, y, z))
        return 0;
    MergePointToReference(*this, x, y, z, pX, pZ, pY);
    return 1;
}
