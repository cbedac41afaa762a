// The worker's services to the document and its neighbours: process areas and their speeds,
// the collision tests of the passage check, elements leaving the model, the home pose.
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/BlockProperty.h"
#include "elements/CachedCast.h"
#include "elements/ElementLists.h"
#include "elements/ElementUnits.h"
#include "geometry/Segment2D.h"
#include "geometry/Vect3f.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GLAreaDevice.h"
#include "workers/walking/GotoAction.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
// Whether an instruction-list worker detects others: bit 0x1 of its collision word.
bool DetectsOthers(const CGLInstructionListMan& worker)
{
    return (worker.GetDisplayFlags() & 0x1) != 0;
}

// A detecting worker: an instruction-list worker that detects others.
CGLInstructionListMan* DetectingWorker(CGLElement* p)
{
    auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p);
    return pWorker != nullptr && DetectsOthers(*pWorker) ? pWorker : nullptr;
}
} // namespace

// ---- Process areas ----

void CGLInstructionListMan::RebuildBlockMap()
{
    m_BlockMap.clear();
    for (const CBlockProperty* p : m_ZoneSpeeds)
        m_BlockMap.emplace(p->m_strZoneId, p); // the first of a name stays
    m_pLookedUpArea = nullptr;
    m_pAreaRecord = nullptr;
}

// The current area is a plain reference rather than a named link: the area update runs in every
// sub-step and must build and look up no name.
bool CGLInstructionListMan::SetCurrentArea(CGLElement* pArea)
{
    m_pCurrentArea = pArea;
    // A stock whose outline makes it a block counts the workers inside it itself.
    if (auto* pStock = dynamic_cast<CGLStock*>(pArea))
        return pStock->EnterStock(this);
    if (dynamic_cast<CGLAreaDevice*>(pArea) == nullptr)
        return false;
    CElementList& workers = pArea->GetWorkList();
    if (std::find(workers.begin(), workers.end(), this) != workers.end())
        return false;
    workers.push_back(this);
    return true;
}

bool CGLInstructionListMan::LeaveCurrentArea()
{
    if (m_pCurrentArea == nullptr)
        return false;
    bool bWasIn = false;
    if (auto* pStock = dynamic_cast<CGLStock*>(m_pCurrentArea))
        bWasIn = pStock->LeaveStock(this);
    else if (dynamic_cast<CGLAreaDevice*>(m_pCurrentArea) != nullptr)
    {
        CElementList& workers = m_pCurrentArea->GetWorkList();
        const auto it = std::find(workers.begin(), workers.end(), this);
        if (it != workers.end())
        {
            workers.erase(it);
            bWasIn = true;
        }
    }
    m_pCurrentArea = nullptr;
    return bWasIn;
}

void CGLInstructionListMan::WriteAreaLog(int nEvent, CGLElement* pArea, float fTime)
{
    if (pArea == nullptr || (nEvent != 1 && nEvent != 2))
        return;
    const int nFirst = TEXT_AREA_LOG_FIRST + (nEvent - 1) * 2;
    const std::string& strNum = m_aStatusTexts[nFirst];
    const std::string& strText = m_aStatusTexts[nFirst + 1];
    if (strNum.empty() && strText.empty())
        return;
    Trace(0, 4, strNum + "," + strText + "," + pArea->GetAreaName(),
          static_cast<double>(m_fSubStepTime - fTime));
}

void CGLInstructionListMan::OnStairwayEvent(int nEvent, double dTimeLeft)
{
    if (nEvent < 1 || nEvent > 3)
        return;
    const int nFirst = TEXT_STAIRWAY_LOG_FIRST + (nEvent - 1) * 2;
    const std::string& strNum = m_aStatusTexts[nFirst];
    const std::string& strText = m_aStatusTexts[nFirst + 1];
    if (strNum.empty() && strText.empty())
        return;
    Trace(0, 4, strNum + "," + strText + "," + GetManagerName(),
          static_cast<double>(m_fSubStepTime) - dTimeLeft);
}

void CGLInstructionListMan::UpdateCurrentArea(float fTime)
{
    m_pGoto->SetSpeed(m_fSpeed);
    // Without zone records and outside every area no area can change anything: no look-up.
    if (m_BlockMap.empty() && m_pCurrentArea == nullptr)
        return;
    auto* pDoc = DocumentOf(m_pDocument);
    CGLElement* pArea = nullptr;
    if (pDoc != nullptr)
    {
        // Areas lie in the model's frame: a worker riding a carrier is where the carrier takes it.
        float x = 0.0f, z = 0.0f, y = 0.0f;
        GetPlacedPosition(&x, &z, &y);
        pArea = pDoc->FindProcessAreaAt(this, x, y, GetFloorField());
    }
    // The zone record of an area is looked up by its name only when the area changes.
    if (pArea != m_pLookedUpArea)
    {
        m_pLookedUpArea = pArea;
        m_pAreaRecord = nullptr;
        if (pArea != nullptr)
        {
            const auto it = m_BlockMap.find(pArea->GetAreaName());
            if (it != m_BlockMap.end())
                m_pAreaRecord = it->second;
        }
    }
    // Leaving the area the worker was counted in reports it (once: the flag goes with it).
    auto leave = [this, fTime]
    {
        CGLElement* pOld = m_pCurrentArea;
        if (LeaveCurrentArea() && IsInArea())
        {
            SetInArea(false);
            WriteAreaLog(2, pOld, fTime);
        }
    };
    if (pArea == nullptr || m_pAreaRecord == nullptr)
    {
        leave();
        return;
    }
    if (m_pCurrentArea == nullptr)
        SetCurrentArea(pArea);
    else if (m_pCurrentArea != pArea)
    {
        leave();
        SetCurrentArea(pArea);
    }
    // An area device admits by its admission count, a stock by its access limit: a worker
    // outside the admitted ones takes the block's speed.
    bool bOutside = false;
    if (auto* pAreaDevice = CachedCast<CGLAreaDevice>(pArea))
        bOutside = pAreaDevice->IsOutsideAdmission(this);
    else if (auto* pStock = CachedCast<CGLStock>(pArea))
        bOutside = pStock->IsOverAccessLimit(this);
    else
        return;
    if (bOutside)
    {
        if (!IsInArea())
        {
            SetInArea(true);
            WriteAreaLog(1, pArea, fTime);
        }
        const CBlockProperty& r = *m_pAreaRecord;
        m_pGoto->SetSpeed(r.m_nKind == CBlockProperty::KIND_PERCENT ? r.m_fValue * m_fSpeed * 0.01f
                                                                    : r.m_fValue);
    }
    else if (IsInArea())
    {
        SetInArea(false);
        WriteAreaLog(2, pArea, fTime);
    }
}

// ---- Job managers ----

void CGLInstructionListMan::NoteJobManagerWake()
{
    if (CQoremuDoc* pDoc = DocumentOf(m_pDocument))
        pDoc->NoteJobManagerWake();
}

// ---- Collisions ----

namespace
{
// The range of a worker at a point: a circle of its collision radius, or with bit 0x20 a
// rectangle of half sizes radius and "RangeY" turned by its heading.
bool RangesOverlap(CGLInstructionListMan& a, double ax, double ay, CGLInstructionListMan& b,
                   double bx, double by)
{
    const double r = a.GetCollisionRadius();
    if ((a.GetDisplayFlags() & 0x20) == 0)
    {
        if (!(r > 0.0))
            return false;
        const double rO = b.GetCollisionRadius();
        const double dx = ax - bx, dy = ay - by;
        return dx * dx + dy * dy - 2.0 * (rO * rO + r * r) <= 0.0;
    }
    return RectanglesOverlap(ax, ay, r, a.GetFloatSetting(31), a.GetRotationZ(), bx, by,
                             b.GetCollisionRadius(), b.GetFloatSetting(31), b.GetRotationZ());
}
} // namespace

bool CGLInstructionListMan::OverlapsWorker(CGLElement* pOther)
{
    CGLInstructionListMan* pO = pOther != this ? DetectingWorker(pOther) : nullptr;
    if (pO == nullptr || pO->GetFloorField() != GetFloorField())
        return false;
    return RangesOverlap(*this, GetLocalX(), m_fPositionY, *pO, pO->GetPositionX(),
                         pO->GetPositionY());
}

bool CGLInstructionListMan::IsMoveBlockedByWorker(CGLElement* pOther, double x1, double y1,
                                                  double x2, double y2)
{
    return IsMoveBlockedByDetecting(pOther != this ? DetectingWorker(pOther) : nullptr, x1, y1, x2,
                                    y2);
}

bool CGLInstructionListMan::IsMoveBlockedByDetecting(CGLInstructionListMan* pO, double x1,
                                                     double y1, double x2, double y2)
{
    if (pO == nullptr || pO->GetFloorField() != GetFloorField())
        return false;
    // A move that starts inside the range can always go on, or two workers that met would
    // stand still for ever.
    if (RangesOverlap(*this, GetLocalX(), m_fPositionY, *pO, x1, y1))
        return false;
    return RangesOverlap(*this, GetLocalX(), m_fPositionY, *pO, x2, y2);
}

void CGLInstructionListMan::GetWalkTarget(double& x, double& y) const
{
    m_pGoto->GetFinalTarget(x, y);
}

bool CGLInstructionListMan::BlocksLeg(CGLElement* pWorker, double x1, double y1, double x2,
                                      double y2)
{
    return IsMoveBlockedByWorker(pWorker, x1, y1, x2, y2);
}

void CGLInstructionListMan::PrepareLeg(CWorkerLeg& leg)
{
    // DetectingWorker's test, which for this class itself needs no cast.
    leg.pDetecting = DetectsOthers(*this) ? this : nullptr;
    leg.dReach = GetLegReach();
}

double CGLInstructionListMan::GetLegReach() const
{
    // Circles and rectangles alike overlap in the test only where the centres are no further
    // apart than the root of twice the sum of their squared radii (a rectangle's: that of the
    // circle through its corners), which is never more than the two workers' reaches together.
    const double r = GetCollisionRadius(), ry = GetFloatSetting(31);
    return std::sqrt(2.0 * (r * r + ry * ry));
}

bool CGLInstructionListMan::GetLegPlace(double& x, double& y, double& dReach)
{
    // A place kept by a holder moves in the holder's lines, unseen.
    if (IsPlaceKept())
        return false;
    x = GetLocalX();
    y = m_fPositionY;
    dReach = GetLegReach();
    return true;
}

void CGLInstructionListMan::NoteLegPlaceChanged()
{
    if (CQoremuDoc* pDoc = DocumentOf(m_pDocument))
        pDoc->RefileWorker(this);
}

void CGLInstructionListMan::SetPositionX(float fValue)
{
    CGLElement::SetPositionX(fValue);
    NoteLegPlaceChanged();
}

void CGLInstructionListMan::SetPositionY(float fValue)
{
    CGLElement::SetPositionY(fValue);
    NoteLegPlaceChanged();
}

void CGLInstructionListMan::SetPosition(float x, float z, float y)
{
    CGLElement::SetPosition(x, z, y);
    NoteLegPlaceChanged();
}

void CGLInstructionListMan::SetPositionXY(float x, float y)
{
    CGLElement::SetPositionXY(x, y);
    NoteLegPlaceChanged();
}

bool CGLInstructionListMan::BlocksLeg(const CWorkerLeg& leg)
{
    // Only this class fills in a detecting walker: it is one of this class.
    auto* pO = leg.pWorker != this ? static_cast<CGLInstructionListMan*>(leg.pDetecting) : nullptr;
    return IsMoveBlockedByDetecting(pO, leg.x1, leg.y1, leg.x2, leg.y2);
}

// The worker-to-worker way test of the blocking chain: this worker stands in the other's way
// while their ranges overlap where they stand.
bool CGLInstructionListMan::StandsInWayOf(CGLElement* pWorker)
{
    return OverlapsWorker(pWorker);
}

void CGLInstructionListMan::OnElementRemoved(CGLElement* pElement)
{
    if (pElement == nullptr || pElement == this)
        return;
    // One the undo history keeps may come back (the user's delete undone while the run stands
    // still): the job in hand goes on with it then.
    std::vector<std::pair<CGLElement**, CGLElement*>> aSetAside;
    std::vector<SSetAsideWay> aWays;
    if (pElement->HasUndoRecords())
    {
        for (CGLElement** pp : DeviceReferences())
            if (*pp == pElement)
                aSetAside.emplace_back(pp, pElement);
        for (const CManFloorMoveManagerData* pWay : m_pFloorMoves->GetWays())
            if (pWay->m_pStairway == pElement)
                aWays.push_back({pElement, pWay->m_nFromFloor, pWay->m_nToFloor});
    }
    OnElementDeleted(pElement);
    m_SetAsideReferences.insert(m_SetAsideReferences.end(), aSetAside.begin(), aSetAside.end());
    m_SetAsideWays.insert(m_SetAsideWays.end(), aWays.begin(), aWays.end());
    if (m_pCurrentArea == pElement)
    {
        m_pCurrentArea = nullptr;
        // The mark goes with the area, or the next area entered would get no entry report.
        SetInArea(false);
    }
    if (m_pLookedUpArea == pElement)
    {
        m_pLookedUpArea = nullptr;
        m_pAreaRecord = nullptr;
    }
    // Only the stairway being climbed concerns the climb (any other element would be taken
    // for the climber leaving).
    if (pElement == m_pClimb->GetStairway())
        m_pClimb->OnElementRemoved(pElement);
}

void CGLInstructionListMan::OnElementReturned(CGLElement* pElement)
{
    std::erase_if(m_SetAsideReferences,
                  [pElement](const auto& ref)
                  {
                      if (ref.second != pElement)
                          return false;
                      if (*ref.first == nullptr)
                          *ref.first = pElement;
                      return true;
                  });
    std::erase_if(m_SetAsideWays,
                  [this, pElement](const SSetAsideWay& way)
                  {
                      if (way.pStairway != pElement)
                          return false;
                      m_pFloorMoves->AddWay(pElement, way.nFrom, way.nTo);
                      return true;
                  });
}

void CGLInstructionListMan::OnKeptElementDestroyed(const CGLElement* pElement)
{
    std::erase_if(m_SetAsideReferences,
                  [pElement](const auto& ref) { return ref.second == pElement; });
    std::erase_if(m_SetAsideWays,
                  [pElement](const SSetAsideWay& way) { return way.pStairway == pElement; });
}

// Leaving a rectify device restarts the stored move in the engine that runs the lines; until a
// line runs there is no move to restart, and the worker keeps the walk it has.
void CGLInstructionListMan::OnLeftRectifyDevice(CGLElement* /*pDevice*/)
{
    // Called from inside the walking action's step: the walk is replanned after it returns.
    m_bRestartMove = true;
}

bool CGLInstructionListMan::RestartStoredMove()
{
    m_bRestartMove = false;
    const CWorkerResearchParam& saved = *m_pResearch;
    const bool bStored =
        saved.m_nMoveMode == 3 ? saved.m_pLine != nullptr : saved.m_pDevice != nullptr;
    if (!bStored)
        return false;
    return StartMoveToDevice(-1, nullptr, nullptr, std::string(), 0, nullptr, 0, 0, 0);
}

void CGLInstructionListMan::ReleaseDeviceAccess()
{
    if (m_nInWork != 0 && m_pDeviceInWork != nullptr)
    {
        int nFull = 0, nBusy = 0;
        m_pDeviceInWork->ReleaseAccess(this, m_aStatusTexts[TEXT_ACCESS_NAME], &nFull, &nBusy);
    }
    m_nInWork = 0;
    m_pDeviceInWork = nullptr;
}

// What the worker carries leaves the model with it, whether the worker is deleted or kept by the
// undo history; while the document closes the loads go with everything else.
void CGLInstructionListMan::RemoveCarriedLoads()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    if (GetWorkList().empty())
        return; // what it carried left before it (the user's delete): an undo gives it back
    CElementList carried;
    carried.swap(GetWorkList());
    m_fStackHeight = 0.0f;
    for (CGLElement* p : carried)
        if (p != nullptr && p->GetParentDevice() == this)
            p->SetParentLink(nullptr);
    RemoveElementsOfList(m_pDocument, carried, true);
}

void CGLInstructionListMan::OnRemovedFromDocument()
{
    ReleaseDeviceAccess();
    RemoveCarriedLoads();
    // The load in the hands stays in the model; a worker kept for undo must not point at it.
    ReleaseHeldLoad();
    LeaveMovableStocks();
    LeaveCurrentArea();
    SetInArea(false);
    m_pClimb->OnElementRemoved(this);
}

// ---- The sideways-insertion walk ----

void CGLInstructionListMan::OffsetByClearance(CGLElement* pDevice, double dRefX, double dRefY,
                                              double& x, double& y)
{
    double r = 0.2 * m_fXScale;
    if (m_nForm == 0 || m_nForm == 20 || m_nForm == 21)
    {
        if (m_pHeldObject1 != nullptr)
            r += std::max(std::fabs(m_pHeldObject1->GetLength()),
                          std::fabs(m_pHeldObject1->GetWidth()));
        else if (m_aStatusTexts[TEXT_KEYWORD] == "LOAD")
            r += m_fZScale;
    }
    else
        r += 1.7 * m_fYScale;
    if (pDevice != nullptr && !pDevice->UsesStandOff())
        r = 0.0;
    OffsetPointAlongLineD(r, dRefX, dRefY, x, y, x, y);
}

// ---- Home, pose, work list ----

void CGLInstructionListMan::PlaceAtHome()
{
    const float x = m_aFloatSettings[9], z = m_aFloatSettings[10], y = m_aFloatSettings[11];
    const float rx = m_aFloatSettings[28], rz = m_aFloatSettings[29], ry = m_aFloatSettings[30];
    CGLElement* pCarrier = IsAttached() ? GetAttachedTo() : nullptr;
    if (pCarrier != nullptr && pCarrier->IsDrivenBy(this))
    {
        // The driver goes home with its carrier: the carrier takes the home pose.
        pCarrier->SetPosition(x, z, y);
        pCarrier->SetRotationX(rx);
        pCarrier->SetRotationZ(rz);
        pCarrier->SetRotationY(ry);
    }
    else
    {
        CVect3f home(x, z, y);
        // Riding along, the worker's position is in the carrier's frame.
        if (pCarrier != nullptr)
            pCarrier->WorldToLocalChain(home);
        SetLocalX(static_cast<float>(home.x));
        m_fPositionZ = static_cast<float>(home.y);
        m_fPositionY = static_cast<float>(home.z);
        m_fRotationX = rx;
        m_fRotationZ = rz;
        m_fRotationY = ry;
    }
    m_nFloor = m_nHomeFloor;
}

double CGLInstructionListMan::GetMaxDistance() const
{
    return m_pGoto->GetMaxDistance();
}

int CGLInstructionListMan::GetDistanceCount() const
{
    return m_pGoto->GetDistanceCount();
}

void CGLInstructionListMan::ResetPose()
{
    const float aPose[6] = {150.0f, -70.0f, 180.0f, -20.0f, 140.0f, -20.0f};
    std::copy(std::begin(aPose), std::end(aPose), m_afArmPose);
    m_afArmAngle[0] = 150.0f;
    m_afArmAngle[1] = -70.0f;
    ComputeArmRates();
}

void CGLInstructionListMan::RestackWorkList()
{
    m_fStackHeight = 0.0f;
    for (CGLElement* pLoad : GetWorkList())
    {
        pLoad->SetLocalPosition(0.0f, m_fStackHeight, 0.0f);
        m_fStackHeight += pLoad->GetHeight();
    }
}

int CGLInstructionListMan::GetWorkCount() const
{
    return (m_pHeldObject1 != nullptr ? 1 : 0) + static_cast<int>(GetWorkList().size());
}

// ---- Cartons made from and pieces taken out of the load in hand ----

bool CGLInstructionListMan::MakeCartonFromHeld(const std::string& strProduct,
                                               const std::string& strExt, int nCount, int nPackKind,
                                               CGLElement*& pCarton)
{
    pCarton = nullptr;
    CGLElement* pHeld = m_pHeldObject1;
    if (pHeld == nullptr || (dynamic_cast<CGLPallet*>(pHeld) == nullptr &&
                             dynamic_cast<CGLPalletOfBara*>(pHeld) == nullptr &&
                             dynamic_cast<CGLBoxOfCarton*>(pHeld) == nullptr))
        return false;
    const int nHeld = pHeld->CountItems(strProduct, strExt);
    if (nHeld != -1 && nHeld < nCount)
        return false;
    const auto* pProducts =
        DocumentRecordOf<CProductMasterDB>(this, &CDocumentRecord::m_pProductMasterDB);
    CElementDocServices* pDoc = GetDocument();
    if (pProducts == nullptr || pDoc == nullptr)
        return false;
    auto* pNew = dynamic_cast<CGLBoxOfCarton*>(pProducts->CreateBoxOfCarton(strProduct));
    if (pNew == nullptr)
        return false;
    pNew->SetKeyText(strExt);
    pNew->SetQuantity(nCount);
    // The inner and outer entries hold the master's unit sizes; loose pieces keep the carton as
    // the master made it.
    if (nPackKind == 1 || nPackKind == 2)
        pNew->SetPackUnitKind(nPackKind);
    pNew->SetPreviousLocation(GetName());
    CInsertionOrderedMap<std::string> codes;
    pHeld->CopyAttributesFrom(codes);
    pNew->CopyAttributesTo(codes);
    pDoc->AddElement(pNew);
    pCarton = pNew;
    return true;
}

int CGLInstructionListMan::TakePiecesFromHeld(const std::string& strProduct,
                                              const std::string& strExt, int n)
{
    CGLElement* pHeld = m_pHeldObject1;
    if (pHeld == nullptr)
        return 0;
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pHeld))
    {
        const int nTaken = pCarton->TakeProductQuantity(strProduct, strExt, n);
        // Only a carton this call emptied goes; one that still holds loads stays with them.
        if (nTaken > 0 && pCarton->GetQuantity() == 0 && pCarton->IsEmpty())
        {
            ReleaseHeldLoad();
            if (CElementDocServices* pDoc = GetDocument())
                pDoc->RemoveElement(pCarton, 1);
        }
        return nTaken;
    }
    if (auto* pPallet = dynamic_cast<CGLPallet*>(pHeld))
        return pPallet->TakeProductQuantity(strProduct, strExt, n);
    if (auto* pBara = dynamic_cast<CGLPalletOfBara*>(pHeld))
        return pBara->TakeProductQuantity(strProduct, strExt, n);
    return pHeld->TakePieceFromLoad(strProduct, n);
}

void CGLInstructionListMan::ApplyOrderToLoad(CGLElement* pLoad, const COrderData& order)
{
    if (pLoad == nullptr)
        return;
    if (!order.m_strDestination.empty())
        pLoad->SetDestination(order.m_strDestination);
    if (!order.m_strRoute.empty())
        pLoad->SetRoute(order.m_strRoute);
    if (!order.m_strBarCode.empty())
        pLoad->SetBarCode(order.m_strBarCode);
}

void CGLInstructionListMan::CopyLoadAttributes(CGLElement* pLoad, const COrderData& order)
{
    if (pLoad == nullptr)
        return;
    pLoad->SetRoute(order.m_strRoute);
    if (const COrderListAttr* pList = order.GetListAttr())
        pLoad->SetBatchID(pList->m_strID);
    pLoad->SetBarCode(pLoad->GetName());
    pLoad->SetDestination(order.m_strDestination);
    pLoad->SetShiwakeCode(order.m_strAssortCode);
    // A line without a trace code has none to register: an empty key would only add an empty
    // entry to the load's codes.
    if (!order.m_strTraceCode.empty())
        pLoad->SetAttributeText(order.m_strTraceCode);
}
