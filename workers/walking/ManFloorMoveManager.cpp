// Floor moves: the declared ways between floors, the choice of the stairway, the lines put in
// front of a walk to another floor, and the resolution of a climbing line.
#include "workers/walking/ManFloorMoveManager.h"

#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "geometry/Vect3f.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GLStraightStairway.h"
#include "workers/walking/GotoAction.h"

#include <new>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CManFloorMoveManagerData, CObject, 1)
IMPLEMENT_SERIAL(CManFloorMoveManager, CObject, 1)
IMPLEMENT_SERIAL(CManDeviceEntry, CObject, 1)

namespace
{
// Versions of a floor-move device entry's record.
enum : int
{
    DEVICE_ENTRY_V1 = 1,            // value, seven texts
    DEVICE_ENTRY_V2_MORE_TEXTS = 2, // + three texts, the values
    DEVICE_ENTRY_VERSION = DEVICE_ENTRY_V2_MORE_TEXTS,
    // A stored word above this is no version: the record is of the first form.
    DEVICE_ENTRY_HIGHEST_WORD = 10,
};

constexpr const char* kClimbWord = "GOTO_FLOOR_THROUGH_STAIRWAY";
} // namespace

void CManFloorMoveManagerData::Serialize(CArchive& ar)
{
    // The version word is written but never looked at: every stored version reads alike.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CManFloorMoveManagerData");
    ar.Field(m_nFromFloor);
    ar.Field(m_nToFloor);
    if (ar.IsStoring())
        ar.WriteObject(m_pStairway);
    else
    {
        m_pStairway = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
        m_nVersion = 1;
    }
}

CManFloorMoveManager::~CManFloorMoveManager()
{
    Clear();
}

void CManFloorMoveManager::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CManFloorMoveManager");
    if (ar.IsStoring())
        ar.WriteObjectList(m_Ways);
    else
    {
        Clear();
        // The ways are the manager's own: claimed as read, so the model's reader does not
        // delete them a second time; an empty entry of a damaged record is no way.
        ar.ReadOwnedObjectList(m_Ways);
        std::erase(m_Ways, nullptr);
        m_nVersion = 1;
    }
}

int CManFloorMoveManager::ExecuteCommand(CGLInstructionListMan& worker, const std::string& strWord,
                                         const CMessage& line)
{
    if (strWord == "SET_OTHER_FLOOR_WAY")
    {
        SetOtherFloorWay(worker, line);
        return 1;
    }
    if (strWord == "RESET_OTHER_FLOOR_WAY")
    {
        Clear();
        return 1;
    }
    return 0;
}

void CManFloorMoveManager::SetOtherFloorWay(CGLInstructionListMan& worker, const CMessage& line)
{
    CElementDocServices* pDoc = worker.GetDocument();
    const std::string strName = worker.GetArgString(line, "Device");
    CGLElement* pElement = pDoc ? pDoc->FindElementByName(strName) : nullptr;
    if (pElement == nullptr)
        return;
    const int nFrom = worker.GetArgInt(line, "FromFloor") - 1;
    const int nTo = worker.GetArgInt(line, "ToFloor") - 1;
    AddWay(pElement, nFrom, nTo);
    // A worker that climbs a stairway keeps no shadow link to it: the worker's link and the
    // stairway's record of it go; a link the stairway holds to the worker stays.
    RemoveShadowLinkPair(&worker, pElement);
}

void CManFloorMoveManager::AddWay(CGLElement* pStairway, int nFrom, int nTo)
{
    if (pStairway != nullptr)
        m_Ways.push_back(new CManFloorMoveManagerData(pStairway, nFrom, nTo));
}

void CManFloorMoveManager::Clear()
{
    for (CManFloorMoveManagerData* p : m_Ways)
        delete p;
    m_Ways.clear();
}

void CManFloorMoveManager::RemoveWaysThrough(CGLElement* pElement)
{
    for (std::size_t i = 0; i < m_Ways.size();)
    {
        if (m_Ways[i]->m_pStairway == pElement)
        {
            delete m_Ways[i];
            m_Ways.erase(m_Ways.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
}

CGLElement* CManFloorMoveManager::FindStairway(CGLElement* pWorker, int a, int b)
{
    if (pWorker == nullptr)
        return nullptr;
    // World positions: a worker riding a carrier keeps its own position in the carrier's frame.
    float wx = 0.0f, wh = 0.0f, wy = 0.0f;
    pWorker->GetPlacedPosition(&wx, &wh, &wy);
    CGLElement* pBest = nullptr;
    double dBest = 0.0;
    for (const CManFloorMoveManagerData* p : m_Ways)
    {
        if (p->m_pStairway == nullptr || !((p->m_nFromFloor == a && p->m_nToFloor == b) ||
                                           (p->m_nFromFloor == b && p->m_nToFloor == a)))
            continue;
        float sx = 0.0f, sh = 0.0f, sy = 0.0f;
        p->m_pStairway->GetPlacedPosition(&sx, &sh, &sy);
        const double d = Distance2D(wx, wy, sx, sy);
        if (pBest == nullptr || d < dBest)
        {
            pBest = p->m_pStairway;
            dBest = d;
        }
    }
    return pBest;
}

int CManFloorMoveManager::InsertFloorMove(CGLInstructionListMan& worker, CGLElement* pDevice,
                                          std::unique_ptr<CMessage>& pLine, CLineList& lines)
{
    if (pDevice == nullptr)
        return 0;
    return InsertFloorMoveToFloor(worker, pDevice->GetFloorField(), pLine, lines);
}

int CManFloorMoveManager::InsertFloorMoveToFloor(CGLInstructionListMan& worker, int nFloor,
                                                 std::unique_ptr<CMessage>& pLine, CLineList& lines)
{
    if (worker.IsFixedPosition() || !pLine)
        return 0;
    const int a = worker.GetFloorField();
    const int b = nFloor;
    if (a == b)
        return 0;
    CGLElement* pStairway = FindStairway(&worker, a, b);
    if (pStairway == nullptr)
        return 0;
    // Every line is made before any goes into the list: a failure leaves the list as it was,
    // so the current line never runs twice.
    std::unique_ptr<CMessage> pClimb(new (std::nothrow) CMessage);
    std::unique_ptr<CMessage> pStatus;
    if (!pClimb)
        return 0;
    if (worker.HasNoErrorStatus())
    {
        pStatus.reset(new (std::nothrow) CMessage);
        if (!pStatus)
            return 0;
        pStatus->SetCommand("SET_SPECIAL_STATUS");
        pStatus->SetSenderName(worker.m_strName);
        pStatus->SetStringParam("Status", "no_error");
    }
    pClimb->SetCommand(kClimbWord);
    pClimb->SetSenderName(worker.m_strName);
    pClimb->SetStringParam("Device", pStairway->m_strName);
    pClimb->SetIntParam("Floor", b + 1);
    const CMessage* pPostponed = pLine.get();
    lines.push_front(std::move(pLine));
    if (pStatus)
    {
        // The status is the postponed line's: the line put before it sets it again.
        worker.SetNoErrorStatus(false);
        lines.push_front(std::move(pStatus));
    }
    lines.push_front(std::move(pClimb));
    worker.SetPostponedLine(pPostponed);
    return 1;
}

void CManDeviceEntry::Serialize(CArchive& ar)
{
    int v = DEVICE_ENTRY_VERSION;
    if (ar.IsStoring())
        ar << std::int32_t{DEVICE_ENTRY_VERSION};
    else
    {
        std::int32_t nStored = 0;
        ar >> nStored;
        // Out of the range ever written: an old record of the first form; any other word from
        // the second on holds the texts and values of the second form.
        v = nStored < DEVICE_ENTRY_V1 || nStored > DEVICE_ENTRY_HIGHEST_WORD ? DEVICE_ENTRY_V1
                                                                             : nStored;
        m_nVersion = DEVICE_ENTRY_VERSION;
    }
    ar.Field(m_nValue);
    // The texts are stored in this order of fields: second, first, seventh, eighth, tenth,
    // ninth, sixth; then the third, fourth and fifth.
    for (const std::size_t i : {1u, 0u, 6u, 7u, 9u, 8u, 5u})
        ar.Field(m_aTexts[i]);
    if (v >= DEVICE_ENTRY_V2_MORE_TEXTS)
    {
        for (const std::size_t i : {2u, 3u, 4u})
            ar.Field(m_aTexts[i]);
        for (int& n : m_aValues)
            ar.Field(n);
    }
}

int ResolveFloorMoveTarget(CGLInstructionListMan& worker, const CMessage& line,
                           std::string& strStairway, int& nTargetFloor, float& fFootX,
                           float& fFootH, float& fFootY, CPointListClimbAction& climb)
{
    CElementDocServices* pDoc = worker.GetDocument();
    strStairway = worker.GetArgString(line, "Device");
    CGLElement* pElement = pDoc ? pDoc->FindElementByName(strStairway) : nullptr;
    if (pElement == nullptr)
        return -1;
    nTargetFloor = worker.GetArgInt(line, "Floor") - 1;
    if (nTargetFloor < 0 || nTargetFloor >= pDoc->GetFloorCount())
        return -1;
    auto* pStairway = dynamic_cast<CGLStraightStairway*>(pElement);
    if (pStairway == nullptr)
        return -1;
    std::vector<CXYZPointForClimb*> points;
    if (!pStairway->PlanClimb(worker.GetFloorField(), nTargetFloor, points, worker.GetSpeed(),
                              fFootX, fFootH, fFootY))
    {
        for (CXYZPointForClimb* p : points)
            delete p;
        return -1;
    }
    // A worker riding a carrier it does not drive keeps its place in the carrier's frame.
    CGLElement* pCarrier = worker.IsAttached() ? worker.GetAttachedTo() : nullptr;
    const bool bConvert = pCarrier != nullptr && !pCarrier->IsDrivenBy(&worker);
    for (CXYZPointForClimb* p : points)
    {
        if (bConvert)
        {
            CVect3f v(p->m_x, p->m_h, p->m_y);
            pCarrier->WorldToLocalChain(v);
            p->m_x = v.x;
            p->m_h = v.y;
            p->m_y = v.z;
        }
        climb.AddPoint(p);
    }
    climb.SetStairway(pStairway);
    climb.SetStarted(0);
    return 1;
}
