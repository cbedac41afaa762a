/*
 * Runs the document's walks over its element lists: cutting relations, finding areas, anchors and
 * loads, checking whether a worker's way is blocked, steering workers through rectify devices, and
 * dropping shared drawing data. Most walks go slot by slot and test for null, because a slot can
 * be empty. The worker check either tests a leg geometrically or grows a chain of obstructing
 * workers, and the chain form leaves marks on workers that later calls read. Its two scratch lists
 * are members of the document, so these checks must not be nested. The process list is kept sorted
 * on insertion, and the area lookups depend on that order.
 */
#include "document/DocumentClients.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/CachedCast.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "geometry/Segment2D.h"
#include "kernel/Constants.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/Safeguards.h"

namespace
{
bool QoremuDocListsHolds(const CElementList& list, const CGLElement* p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}

// Multiplying by this turns degrees into radians and dividing by it turns radians into degrees;
// both uses occur below.
constexpr double DEG = 3.14159265358979323846 / 180.0;
} // namespace

// ---- Relations ----

int CQoremuDoc::CutLinksToOutside(CGLElement* pElement, const CElementList& kept,
                                  CElementList& touched)
{
    // The result is the index in touched of the neighbour cut last, or -1 when nothing was cut. It
    // is an index and not a pointer, so it stays valid while touched grows, but not if the caller
    // reorders that list.
    if (pElement == nullptr)
        return -1;
    int nLast = -1;
    auto touch = [&](CGLElement* p)
    {
        // A neighbour reached through several links is listed once, yet nLast still moves to it.
        // With touched holding A and B, cutting A again gives 0.
        auto it = std::find(touched.begin(), touched.end(), p);
        if (it == touched.end())
        {
            touched.push_back(p);
            it = touched.end() - 1;
        }
        nLast = static_cast<int>(it - touched.begin());
    };
    // All three forward links are read before the first is cleared, so a clear cannot change which
    // neighbours the loop sees.
    CGLElement* const aNext[3] = {pElement->GetNextDevice(), pElement->GetBranchNextDevice(),
                                  pElement->GetBranchNextDevice2()};
    for (int i = 0; i < 3; ++i)
        if (CGLElement* p = aNext[i]; p && !QoremuDocListsHolds(kept, p))
        {
            if (i == 0)
                pElement->ClearNextLinkTo(p);
            else if (i == 1)
                pElement->ClearBranchNextLinkTo(p);
            else
                pElement->ClearBranchNext2LinkTo(p);
            touch(p);
        }
    CGLElement* const aPrev[4] = {pElement->GetPreviousDevice(), pElement->GetPreviousDevice2(),
                                  pElement->GetPreviousDevice3(), pElement->GetPreviousDevice4()};
    for (CGLElement* p : aPrev)
        if (p && !QoremuDocListsHolds(kept, p))
        {
            // An incoming main link is cut from the neighbour's side, since it is the neighbour's
            // next link that leads here. The branch links further down are cut on pElement itself.
            p->ClearNextLinkTo(pElement);
            touch(p);
        }
    if (CGLElement* p = pElement->GetPreviousBranchDevice(); p && !QoremuDocListsHolds(kept, p))
    {
        pElement->ClearPreviousBranchLinkTo(p);
        touch(p);
    }
    if (CGLElement* p = pElement->GetPreviousBranchDevice2(); p && !QoremuDocListsHolds(kept, p))
    {
        pElement->ClearPreviousBranch2LinkTo(p);
        touch(p);
    }
    return nLast;
}

void CQoremuDoc::RemoveChildrenOf(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    // RemoveElement changes m_ElementList, so the walk runs over the vector from ToVector, not
    // over live slots. Contains comes before p is dereferenced because an earlier removal may
    // already have taken p out of the document.
    for (CGLElement* p : m_ElementList.ToVector())
        if (m_ElementList.Contains(p) && p->GetParentDevice() == pElement)
            RemoveElement(p, 0);
}

// An edit, not a step: a walk of the model finds them.
void CQoremuDoc::CollectPlacedDevices(const CGLElement* pParent, CElementList& out)
{
    if (pParent == nullptr)
        return;
    // Matches are appended to out, which is not cleared first. Only direct children count; a
    // device placed on a child of pParent is not found.
    for (std::size_t i = 0; i < m_ElementList.SlotCount(); ++i)
        if (CGLElement* p = m_ElementList.Slot(i);
            p && p != pParent && p->GetParentDevice() == pParent &&
            (IsKindOfClassName(p, "CGLStopperDevice") || IsKindOfClassName(p, "CGLSensor")))
            out.push_back(p);
}

CGLElement* CQoremuDoc::FindNearestAnchorPoint(CGLElement* pElement) const
{
    if (pElement == nullptr)
        return nullptr;
    double dBest = std::numeric_limits<double>::max();
    CGLElement* pBest = nullptr;
    const double ex = pElement->GetPositionX(), ey = pElement->GetPositionY();
    for (std::size_t i = 0; i < m_AnchorList.SlotCount(); ++i)
    {
        CGLElement* a = m_AnchorList.Slot(i);
        if (a == nullptr || a->GetFloorField() != pElement->GetFloorField())
            continue;
        const double dx = a->GetPositionX() - ex, dy = a->GetPositionY() - ey;
        // Squared distances order the same way as real ones, so no root is needed. The strict
        // comparison keeps the earlier slot on a tie: anchors at offsets (3, 4) and (5, 0) both
        // give 25, and the first one wins.
        const double d = dx * dx + dy * dy;
        if (d < dBest)
        {
            dBest = d;
            pBest = a;
        }
    }
    return pBest;
}

CGLElement* CQoremuDoc::FindElementOfClassByWorkArea(const std::string& strArea,
                                                     const CRuntimeClass* pClass)
{
    // The first match in slot order is returned. A null pClass matches nothing, so the answer is
    // then null.
    for (std::size_t i = 0; i < m_ElementList.SlotCount(); ++i)
        if (CGLElement* p = m_ElementList.Slot(i);
            p && pClass && p->IsKindOf(pClass) && p->GetWorkArea() == strArea)
            return p;
    return nullptr;
}

// Process areas are kept in rising priority (equal ones in the order they came): the lookup
// below answers the first area that holds the point.
void CQoremuDoc::InsertInstructionProcess(CGLElement* pElement)
{
    if (pElement == nullptr || m_ProcessList.Contains(pElement))
        return;
    const int nPriority = pElement->GetProcessPriority();
    // Stopping at the first strictly higher priority puts a new entry behind its equals: with 1,
    // 3, 3, 5 in the list, a new 3 goes in before the 5. The priority is read at this moment only,
    // and calling again for a listed area returns early without moving it.
    for (std::size_t i = 0; i < m_ProcessList.SlotCount(); ++i)
        if (CGLElement* p = m_ProcessList.Slot(i); p && p->GetProcessPriority() > nPriority)
        {
            m_ProcessList.Insert(i, pElement);
            return;
        }
    m_ProcessList.Append(pElement);
}

CGLElement* CQoremuDoc::FindProcessAreaAt(CGLElement* pWorker, float x, float y, int nFloor)
{
    // The scan relies on the sorted list: where areas overlap on the same floor, the one with the
    // lowest priority number is met first and returned.
    for (std::size_t i = 0; i < m_ProcessList.SlotCount(); ++i)
    {
        CGLElement* p = m_ProcessList.Slot(i);
        if (p != nullptr && p->GetFloorField() == nFloor && p->IsPointInside(pWorker, x, y) != 0)
            return p;
    }
    return nullptr;
}

CGLElement* CQoremuDoc::FindInstructionProcess(CGLElement* pWorker, int n1, int n2, int n3, int n4,
                                               int nFloor, std::string& strText)
{
    for (std::size_t i = 0; i < m_ProcessList.SlotCount(); ++i)
    {
        CGLElement* p = m_ProcessList.Slot(i);
        // The cast also yields null for an empty slot, so p is safe to use once pProcess has been
        // tested.
        auto* pProcess = dynamic_cast<CInstructionProcessClient*>(p);
        if (pProcess == nullptr || p->GetFloorField() != nFloor)
            continue;
        if (pProcess->AcceptsWorker(pWorker, n1, n2, n3, n4))
        {
            // strText is written only on a hit; when null is returned it keeps the caller's value.
            strText = pProcess->GetProcessText();
            return p;
        }
    }
    return nullptr;
}

void CQoremuDoc::GetInstructionProcessNames(std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < m_ProcessList.SlotCount(); ++i)
        if (auto* pProcess = dynamic_cast<CInstructionProcessClient*>(m_ProcessList.Slot(i)))
        {
            std::string s = pProcess->GetProcessText();
            // The check covers whatever names held on entry, so one vector can be passed through
            // several calls without gaining repeats.
            if (std::find(names.begin(), names.end(), s) == names.end())
                names.push_back(std::move(s));
        }
}

void CQoremuDoc::NotifyStoppersElementRemoved(CGLElement* pElement)
{
    // The element being removed is skipped, so a stopper is not told about its own removal.
    for (std::size_t i = 0; i < m_StepList.SlotCount(); ++i)
        if (CGLElement* p = m_StepList.Slot(i);
            p && p != pElement && IsKindOfClassName(p, "CGLStopperDevice"))
            p->OnElementDeleted(pElement);
}

namespace
{
// Whether the segment crosses an edge of the load's plan outline at a height within the load.
bool LoadCrossesSegment(CGLElement* pLoad, const CSegment2D& segment, double dHeight)
{
    // GetPlacedPosition hands out the height second, hence the order x, z, y. Both height limits
    // are inclusive: a load at z 1.0 with height 0.5 is tested for heights from 1.0 to 1.5.
    float x = 0.0f, z = 0.0f, y = 0.0f;
    pLoad->GetPlacedPosition(&x, &z, &y);
    if (dHeight < z || dHeight > static_cast<double>(z) + pLoad->GetHeight())
        return false;
    // The load's own turn is added to that of its direct parent; parents further up do not
    // contribute.
    float fTurn = pLoad->GetRotationZ();
    if (CGLElement* pParent = pLoad->GetParentDevice())
        fTurn += pParent->GetRotationZ();
    const double a = fTurn * DEG, c = std::cos(a), s = std::sin(a);
    const double hl = pLoad->GetLength() / 2.0, hw = pLoad->GetWidth() / 2.0;
    const double aLocal[4][2] = {{-hl, -hw}, {hl, -hw}, {hl, hw}, {-hl, hw}};
    CPoint2D aCorner[4];
    // Each corner is rotated about the load's centre and then shifted to its position. For length
    // 2, width 1, a turn of 90 degrees and a load at the origin, corner (-1, -0.5) lands on (0.5,
    // -1).
    for (int i = 0; i < 4; ++i)
        aCorner[i] = {x + aLocal[i][0] * c - aLocal[i][1] * s,
                      y + aLocal[i][0] * s + aLocal[i][1] * c};
    // Just the four edges are tested, so a segment lying wholly inside the outline does not count
    // as crossing.
    for (const auto& edge : g_aQuadEdges)
        if (SegmentsCross(segment, CSegment2D(aCorner[edge[0]], aCorner[edge[1]])))
            return true;
    return false;
}
} // namespace

CGLElement* CQoremuDoc::FindLoadCrossingSegment(const CSegment2D& segment, double dHeight)
{
    for (std::size_t i = 0; i < m_ElementList.SideSlotCount(); ++i)
        if (CGLElement* p = m_ElementList.SideSlot(i);
            dynamic_cast<CBASEWork*>(p) && LoadCrossesSegment(p, segment, dHeight))
            return p;
    return nullptr;
}

void CQoremuDoc::CollectLoadsCrossingSegment(const CSegment2D& segment, double dHeight,
                                             CElementList& out)
{
    for (std::size_t i = 0; i < m_ElementList.SideSlotCount(); ++i)
        if (CGLElement* p = m_ElementList.SideSlot(i);
            dynamic_cast<CBASEWork*>(p) && LoadCrossesSegment(p, segment, dHeight))
            out.push_back(p);
}

int CQoremuDoc::LookupElementCache(const CGLElement* pElement) const
{
    // -1 stands for both a switched-off cache and an unknown element, so a stored -1 cannot be
    // told from a miss.
    if (!m_bElementCacheOn)
        return -1;
    auto it = m_ElementCache.find(pElement);
    return it == m_ElementCache.end() ? -1 : it->second;
}

void CQoremuDoc::StoreElementCache(const CGLElement* pElement, int nValue)
{
    // While the cache is off the value is dropped silently; while it is on, a later value replaces
    // the earlier one.
    if (m_bElementCacheOn)
        m_ElementCache[pElement] = nValue;
}

// ---- Worker passage checks ----

bool CQoremuDoc::IsWorkerWayBlocked(double x1, double y1, double x2, double y2, CGLElement* pWorker)
{
    CInstructionWorkerClient* w = CachedCast<CInstructionWorkerClient>(pWorker);
    if (w == nullptr)
        return false;
    // Mode 0 tests the leg from (x1, y1) to (x2, y2). Modes 1 and 2 ignore those coordinates and
    // judge by the chain of workers in the way. Any other mode never blocks.
    const int nMode = w->GetConflictMode();
    if (nMode == 0)
    {
        CWorkerLeg leg;
        leg.pWorker = pWorker;
        leg.x1 = x1, leg.y1 = y1, leg.x2 = x2, leg.y2 = y2;
        w->PrepareLeg(leg);
        bool bBlocked = false;
        // TestLeg returns whether the grid could answer at all; the answer itself arrives in
        // bBlocked. When it cannot, the full scan over m_WorkerClients decides.
        if (m_LegGrid.TestLeg(leg, bBlocked))
            return bBlocked;
        for (CInstructionWorkerClient* pOther : m_WorkerClients)
            if (pOther->BlocksLeg(leg))
                return true;
        return false;
    }
    if (nMode != 1 && nMode != 2)
        return false;
    // A mark left by an earlier call answers at once, before the action state is looked at.
    // Nothing in this method takes marks off again.
    if (w->WorkerStateWord() & CInstructionWorkerClient::BLOCKED_MARK)
        return true;
    if (w->GetActionState() == 6)
        return false;
    CElementList& chain = m_BlockChain;
    chain.clear();
    // The worker itself opens the chain, so the loop below judges and possibly marks it like any
    // other member.
    chain.push_back(pWorker);
    CollectBlockingWorkers(chain);
    double wx = 0.0, wy = 0.0;
    w->GetPlanPosition(wx, wy);
    bool bFound = false;
    // The loop does not stop at the first hit, because the remaining members still have to be
    // marked.
    for (CGLElement* pMember : chain)
    {
        auto* m = CachedCast<CInstructionWorkerClient>(pMember);
        if (m == nullptr)
            continue;
        if (nMode == 2)
        {
            double mx = 0.0, my = 0.0;
            m->GetPlanPosition(mx, my);
            // Mode 2 considers only members standing practically on the worker's own spot. With
            // the worker at (5, 2), a member at (5.005, 2) counts, while one at (5.02, 2) is
            // passed over and stays unmarked.
            if (!(std::fabs(mx - wx) < 0.01 && std::fabs(my - wy) < 0.01))
                continue;
            if (m->GetActionState() == 6 ||
                (m->GetWorkerFlagWord() & CInstructionWorkerClient::WAIT_FLAG))
                bFound = true;
            else
                m->WorkerStateWord() |= CInstructionWorkerClient::BLOCKED_MARK;
            continue;
        }
        if (m->GetActionState() == 6 || m->IsBusy() ||
            (m->GetWorkerFlagWord() & CInstructionWorkerClient::WAIT_FLAG))
            bFound = true;
        else
            m->WorkerStateWord() |= CInstructionWorkerClient::BLOCKED_MARK;
    }
    return bFound;
}

void CQoremuDoc::NoteElementMoved(CGLElement* pElement)
{
    // Until the grid is filed there is no entry to keep current. Once it is, a moved worker has to
    // be refiled, or TestLeg would work from its old place.
    if (!m_LegGrid.IsFiled())
        return;
    if (auto* pWorker = CachedCast<CInstructionWorkerClient>(pElement))
        m_LegGrid.Refile(pWorker);
}

bool CQoremuDoc::CollectBlockingWorkers(CElementList& list)
{
    // Iterative form of the growing collection: each round adds the workers that stand in
    // the way of someone already in the list; it ends when a round adds nobody.
    bool bGrew = false;
    for (;;)
    {
        // New workers are gathered apart from list because appending to it inside the range loop
        // would invalidate the iterators. The caller must therefore not pass m_BlockAdded itself.
        CElementList& added = m_BlockAdded;
        added.clear();
        for (CGLElement* x : list)
            for (std::size_t i = 0; i < m_WorkerList.SlotCount(); ++i)
            {
                CGLElement* y = m_WorkerList.Slot(i);
                auto* pY = CachedCast<CInstructionWorkerClient>(y);
                if (pY == nullptr ||
                    (pY->WorkerStateWord() & CInstructionWorkerClient::BLOCKED_MARK))
                    continue;
                // A worker in the way of two members is listed once: the marks and the answer
                // come out the same, and the list stays as short as the chain.
                if (QoremuDocListsHolds(list, y) || QoremuDocListsHolds(added, y))
                    continue;
                if (pY->StandsInWayOf(x))
                    added.push_back(y);
            }
        // Since no worker is listed twice, the rounds must run out. If B stands in A's way and C
        // in B's, starting from A the first round adds B, the second C, and the third adds nobody
        // and returns true.
        if (added.empty())
            return bGrew;
        list.insert(list.end(), added.begin(), added.end());
        bGrew = true;
    }
}

void CQoremuDoc::ApplyRectifyDevices(CGLElement* pWorker, double a, double b, double v1, double v2,
                                     double v3, double v4, double& x1, double& y1, double g,
                                     float& fHeading)
{
    auto* w = CachedCast<CInstructionWorkerClient>(pWorker);
    for (std::size_t i = 0; i < m_RectifyList.SlotCount(); ++i)
    {
        CGLElement* r = m_RectifyList.Slot(i);
        auto* pRect = CachedCast<CRectifyDeviceClient>(r);
        if (pRect == nullptr)
            continue;
        if (!pRect->PassesThrough(a, b, v1, v2, v3, v4))
        {
            // A device that is no longer passed through loses its connection here, and the worker
            // is told only if it really was connected, so the notice comes once per departure.
            if (IsConnectedAs(pWorker, r, "RECTIFY"))
            {
                RemoveNamedConnectionPair("RECTIFY", pWorker, r);
                if (w)
                    w->OnLeftRectifyDevice(r);
            }
            continue;
        }
        AddNamedConnectionPair("RECTIFY", pWorker, r);
        const double rz = r->GetRotationZ();
        const double base = NormalizeAngle180(rz + 90.0) + 180.0;
        // atan2 takes x before y, so the angle is measured from the y axis towards x. With rz 0
        // the base is 270: a target straight along +x gives u = 0, one along -x gives u = -180.
        const double u = NormalizeAngle180(std::atan2(x1 - a, y1 - b) / DEG) + 180.0 - base;
        // Both bands mean more than 90 degrees off the device's direction; two are needed because
        // u is not wrapped and can lie on either side of zero. In any mode but 1 the worker is
        // always sent along the device's direction.
        if (pRect->GetDirectionMode() == 1 &&
            ((u > -270.0 && u < -90.0) || (u > 90.0 && u < 270.0)))
        {
            const double wdeg = -rz;
            // The target is put at distance g from (a, b), against the device's direction. With rz
            // 0 that is (a - g, b) and heading 270, where the other branch gives (a + g, b) and
            // 90. The heading is not wrapped: rz 90 gives 360 here. As x1 and y1 are overwritten,
            // a later device in the list starts from this result and has the last word.
            x1 = a - g * std::cos(wdeg * DEG);
            y1 = b - g * std::sin(wdeg * DEG);
            fHeading = static_cast<float>(270.0 - wdeg);
        }
        else
        {
            const double wdeg = rz;
            x1 = a + g * std::cos(wdeg * DEG);
            y1 = b - g * std::sin(wdeg * DEG);
            fHeading = static_cast<float>(wdeg + 90.0);
        }
    }
}

// ---- Drawing records of the translaters and shared meshes ----

void CQoremuDoc::RegisterTranslation(CDXFFileEntry* pFile, CDXFDataEntry* pData)
{
    // Each pointer is checked on its own, so either may be null, and registering the same record
    // again adds nothing.
    if (pFile && std::find(m_DrawingSources.begin(), m_DrawingSources.end(), pFile) ==
                     m_DrawingSources.end())
        m_DrawingSources.push_back(pFile);
    if (pData && std::find(m_DrawingTargets.begin(), m_DrawingTargets.end(), pData) ==
                     m_DrawingTargets.end())
        m_DrawingTargets.push_back(pData);
}

void CQoremuDoc::UnregisterTranslation(CDXFFileEntry* pFile, CDXFDataEntry* pData)
{
    // Only the pointers leave the lists; the records themselves are not deleted here.
    m_DrawingSources.erase(std::remove(m_DrawingSources.begin(), m_DrawingSources.end(), pFile),
                           m_DrawingSources.end());
    m_DrawingTargets.erase(std::remove(m_DrawingTargets.begin(), m_DrawingTargets.end(), pData),
                           m_DrawingTargets.end());
    // No data record is shared by no element: a null one must not restore every element
    // that merely has no drawing data of its own.
    for (std::size_t i = 0; i < m_ElementList.SlotCount(); ++i)
        if (CGLElement* p = m_ElementList.Slot(i); p && pData && p->m_pDXFData == pData)
            p->RestoreDrawingData();
}

void CQoremuDoc::ForgetSharedGraphics(const std::vector<CGL3DSGraphic*>& graphics)
{
    for (std::size_t i = 0; i < m_ElementList.SlotCount(); ++i)
        if (CGLElement* p = m_ElementList.Slot(i))
            if (CGL3DSGraphic* g = p->Get3DSGraphic();
                g && std::find(graphics.begin(), graphics.end(), g) != graphics.end())
                p->Clear3DSGraphic();
}
