// The flow rack's lanes: geometry, stores and takes, readiness tests, shifts and the per-step
// movement of the loads.
#include "devices/storage/GLFlowRack.h"

#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/ObstacleMap.h"
#include "kernel/AccelMotion.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
float HalfLength(const CGLElement* p)
{
    return p->m_fLength / 2.0f;
}

// Removes the first entry equal to p and does nothing when p is absent. The load itself is not
// destroyed, so callers go on to return it or drop it from the document.
void FlowRackErase(CElementList& list, CGLElement* p)
{
    if (auto it = std::find(list.begin(), list.end(), p); it != list.end())
        list.erase(it);
}
} // namespace

// ---- Geometry ----

void CGLFlowRack::ValidateDimensions()
{
    // The depth is raised to at least 1 before anything is derived from it: SlotAt and the shifts
    // clamp to depth - 1, which would be negative for a depth of zero.
    CGLRack::ValidateDimensions();
    if (m_nRackDepthCount <= 0)
        m_nRackDepthCount = 1;
    // SetFlowRackMode changes the mode alone, so the barrier flag follows a new mode only once
    // this method has run.
    m_bFlowRackBarrier = m_nFlowRackMode == 2 ? 1 : 0;
    UpdateLaneGeometry();
    // The lane holds its depth in loads whenever the depth is validated: a depth changed on the
    // property page would otherwise leave the reservations counting the old one until reopened.
    SetMaxLoadsFromDepth();
}

// The angle comes from the rise over the horizontal depth, and dividing by its cosine turns floor
// distances into distances along the slope. With 6 cells of 1.0 and a rise of 0.6 the angle is
// about 5.71 degrees, the pitch about 1.005 and the lane length about 6.03.
void CGLFlowRack::UpdateLaneGeometry()
{
    const float fDepth = static_cast<float>(m_nRackDepthCount) * m_fCellWidth;
    m_fLength = fDepth;
    const double dAngle = fDepth > 0.0f ? std::atan2(m_fRackSlopeHeight / fDepth, 1.0) : 0.0;
    m_fSlopeAngle = static_cast<float>(dAngle * 180.0 / M_PI);
    const double dCos = std::cos(dAngle);
    m_fSlotPitch = static_cast<float>(m_fCellWidth / dCos);
    m_fLaneLength = static_cast<float>(fDepth / dCos);
}

// Slots count from 0 at the front end, and the result is held to 0..depth - 1. With a pitch of
// 1.1, x = 2.5 gives slot 2.
int CGLFlowRack::SlotAt(float x) const
{
    // The negated comparisons here and below also catch NaN, which fails every ordered comparison,
    // so such a pitch or position answers slot 0.
    if (!(m_fSlotPitch > 0.0f))
        return 0;
    const double d = std::floor(x / m_fSlotPitch);
    if (!(d >= 0.0))
        return 0;
    // The upper bound is tested while the value is still a double, because converting one too
    // large for an int is undefined.
    return d >= m_nRackDepthCount - 1 ? m_nRackDepthCount - 1 : static_cast<int>(d);
}

// Gives the rack's own coordinates of the cell at the lane's front. The integer division adds one
// separation for every second row: row 1 lies at half a cell width, row 2 at one separation plus
// 1.5 widths, row 3 at one separation plus 2.5 widths. pZ receives the height and pY the distance
// along the bays.
bool CGLFlowRack::GetCellPosition(int nRow, int nBay, int nLevel, float* pX, float* pZ,
                                  float* pY) const
{
    int c = GetLocalBay(nBay);
    // Mirrors the bay number within the rack: of 10 bays, bay 3 becomes 8.
    if (m_bReverseCellOrder)
        c = m_nBayCount - c + 1;
    *pX = static_cast<float>(nRow / 2) * m_fRackSeparation +
          static_cast<float>(nRow - 1) * m_fCellWidth + m_fCellWidth / 2.0f;
    *pZ = !m_LevelHeights.empty()
              ? GetLevelBase(nLevel)
              : static_cast<float>(nLevel - 1) * m_fCellHeight + m_fRack1stLevelHeight;
    *pY = static_cast<float>(c - 1) * m_fCellLength + m_fCellLength / 2.0f;
    return true;
}

float CGLFlowRack::GetLevelClearHeight(int /*nLevel*/) const
{
    return m_fCellHeight;
}

// Both points lie m_fRackInputPosition beyond the lane's ends. For row 1 with 6 cells of 1.0 and
// an input position of 0.5, cx is 0.5 and d is 1.0, so the front point is at -0.5 and the back
// point at 6.5, around a lane that spans 0 to 6. The outputs are left untouched when the bay is
// refused.
int CGLFlowRack::GetLaneEndPoint(int bFront, int nRow, int nBay, float* pX, float* pZ)
{
    if (!IsBayInRange(nBay))
        return 0;
    float cx = 0, ch = 0, cz = 0;
    GetCellPosition(nRow, nBay, 1, &cx, &ch, &cz);
    const float d = m_fCellWidth / 2.0f + m_fRackInputPosition;
    const float x =
        bFront ? cx - d : cx + static_cast<float>(m_nRackDepthCount - 1) * m_fCellWidth + d;
    double X = 0, Y = 0, Z = 0;
    RackToWorld(x, 0.0, cz, &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pZ = static_cast<float>(Z);
    return 1;
}

void CGLFlowRack::GetCellInputPoint(int nRow, int nBay, float* pX, float* pY)
{
    // Loads are taken at the front, except in barrier mode, where the back serves both stores and
    // takes.
    GetLaneEndPoint(m_bFlowRackBarrier ? 0 : 1, nRow, nBay, pX, pY);
}

void CGLFlowRack::GetCellEntryPoint(int nRow, int nBay, float* pX, float* pY)
{
    GetLaneEndPoint(0, nRow, nBay, pX, pY);
}

void CGLFlowRack::AddCellRoutePoint(float, float, int nRow, int nBay, CPoint2DList& list)
{
    // A bay outside the rack adds no point, so the route may come back unchanged.
    float X = 0, Z = 0;
    if (GetLaneEndPoint(m_bFlowRackBarrier ? 0 : 1, nRow, nBay, &X, &Z))
        list.push_back(CPoint2D{X, Z});
}

void CGLFlowRack::AddCellRoutePoint2(float, float, int nRow, int nBay, CPoint2DList& list)
{
    float X = 0, Z = 0;
    if (GetLaneEndPoint(0, nRow, nBay, &X, &Z))
        list.push_back(CPoint2D{X, Z});
}

void CGLFlowRack::GetCellWorldPosition2(int nRow, int nBay, int nLevel, float* pX, float* pY,
                                        float* pZ, int bFront)
{
    if (!IsBayInRange(nBay))
        return;
    float x = 0, h = 0, z = 0;
    GetCellPosition(nRow, nBay, nLevel, &x, &h, &z);
    // GetCellPosition leaves the slope out of the height, so the rise is added for the back end.
    // In barrier mode it is added whatever bFront says.
    if (m_bFlowRackBarrier || !bFront)
        h += m_fRackSlopeHeight;
    double X = 0, Y = 0, Z = 0;
    RackToWorld(x, h, z, &X, &Y, &Z);
    *pX = static_cast<float>(X);
    *pY = static_cast<float>(Y);
    *pZ = static_cast<float>(Z);
}

CObstacleRect* CGLFlowRack::GetBarrierShape(CObstacleRect* pGroup)
{
    if (!m_bBarrier || pGroup == nullptr)
        return nullptr;
    const double dDepth = static_cast<double>(m_nRackDepthCount) * m_fCellWidth;
    const double dAlong = static_cast<double>(m_nBayCount) * m_fCellLength;
    // Paired by index, the two arrays go round the outline in order: (0, 0), (depth, 0), (depth,
    // along), (0, along). Reordering one without the other would make the sides cross.
    const double aAcross[4] = {0.0, dDepth, dDepth, 0.0};
    const double aAlong[4] = {0.0, 0.0, dAlong, dAlong};
    CPoint2D corners[4];
    for (int i = 0; i < 4; ++i)
    {
        double X = 0, Y = 0, Z = 0;
        RackToWorld(aAcross[i], 0.0, aAlong[i], &X, &Y, &Z);
        corners[i] = CPoint2D{X, Z};
    }
    return AddGroupMember(pGroup, m_strName, corners[0], corners[1], corners[2], corners[3]);
}

int CGLFlowRack::FindBayAtPoint(float x, float y, float z, std::string& strPrefix, int* pBank,
                                int* pBay, int* pLevel)
{
    // The element Length holds the lane depth; the bays run the rack's length.
    const float fDepth = m_fLength;
    // The base search reads m_fLength as the extent of the bays, so it is swapped for this one
    // call. It must be put back on every way out, since elsewhere it is the lane depth.
    m_fLength = static_cast<float>(m_nBayCount) * m_fCellLength;
    const int n = CGLRack::FindBayAtPoint(x, y, z, strPrefix, pBank, pBay, pLevel);
    m_fLength = fDepth;
    return n;
}

float CGLFlowRack::GetWidth() const
{
    return static_cast<float>(m_nRackDepthCount) * m_fCellWidth;
}

int CGLFlowRack::GetAccessLimit(const std::string&, CGLElement*)
{
    return GetMaxOfAccess();
}

// ---- Lane state ----

bool CGLFlowRack::GetLaneListAndFlags(bool bCreate, int nBay, int nLevel, CElementList** ppList,
                                      std::uint32_t** ppFlags)
{
    if (m_CellLoads.empty())
    {
        // The rebuild leaves every cell black: the markers show the empty-cell colour.
        RebuildCells();
        SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
    }
    const int n = CellIndex(nBay, nLevel);
    // Every cell array is checked: counts changed without a rebuild leave them shorter.
    if (n < 0 || static_cast<std::size_t>(n) >= m_CellFlags.size())
        return false;
    // Without bCreate the call still succeeds for a cell that has no list, and *ppList is then
    // null, so callers must test it. The flag pointer refers into m_CellFlags and holds only until
    // that array is rebuilt.
    if (bCreate && m_CellLoads[n] == nullptr)
        m_CellLoads[n] = new CElementList;
    *ppList = m_CellLoads[n];
    *ppFlags = &m_CellFlags[n];
    return true;
}

bool CGLFlowRack::IsFrontOccupied(const CElementList* pList) const
{
    if (pList == nullptr || pList->empty())
        return false;
    const CGLElement* pHead = pList->front();
    const float f = pHead->GetLocalX() - (IsSlotMode() ? 0.0f : HalfLength(pHead));
    return f < m_fSlotPitch;
}

// Looks at the last load only, so the lane can count as full at the back while gaps remain further
// forward. With 6 slots of 1.1 the limit is 5.5: a tail in slot 5 (centre 6.05) blocks the back,
// one in slot 4 (centre 4.95) leaves it free.
bool CGLFlowRack::IsBackFull(const CElementList* pList) const
{
    if (pList == nullptr || pList->empty())
        return false;
    const CGLElement* pTail = pList->back();
    const float b = pTail->GetLocalX() + (IsSlotMode() ? 0.0f : HalfLength(pTail));
    return b > static_cast<float>(m_nRackDepthCount - 1) * m_fSlotPitch;
}

bool CGLFlowRack::CanStoreInLane(const CElementList* pList, std::uint32_t& nFlags)
{
    if (pList == nullptr)
        return false;
    // While a shift is under way the positions lie between slots, so no store is allowed until
    // AdvanceLane clears the flag.
    if (IsSlotMode() && (nFlags & RACK_CELL_FLOWING) != 0)
        return false;
    if (!IsBackFull(pList))
        return true;
    // The refusal starts the movement that may free the last slot, so a caller that asks again
    // after the shift can succeed.
    if (IsSlotMode() && !pList->empty())
        ShiftLaneForward(1, pList, nFlags);
    return false;
}

bool CGLFlowRack::CanTakeFromLane(const CElementList* pList, std::uint32_t& nFlags)
{
    if (pList == nullptr)
        return false;
    if (IsSlotMode() && (nFlags & RACK_CELL_FLOWING) != 0)
        return false;
    // The barrier takes at the back, so there a load standing in the last slot is what makes a
    // take possible.
    if (m_bFlowRackBarrier ? IsBackFull(pList) : IsFrontOccupied(pList))
        return true;
    if (IsSlotMode() && !pList->empty())
    {
        // Brings the exit load exactly to its end slot. In a lane of 6 with the tail in slot 3 the
        // shift is 6 - 3 - 1 = 2 slots back; without the barrier, a head in slot 2 calls for 2
        // slots forward.
        if (m_bFlowRackBarrier)
            ShiftLaneBack(m_nRackDepthCount - SlotAt(pList->back()->GetLocalX()) - 1, pList,
                          nFlags);
        else
            ShiftLaneForward(SlotAt(pList->front()->GetLocalX()), pList, nFlags);
    }
    return false;
}

// Only targets are written here; AdvanceLane moves the loads towards them on later steps. The list
// must run from front to back. Shifting slots 0, 2 and 5 by one gives 0, 1 and 4: the first is
// held at 0 and the others close up behind it.
void CGLFlowRack::ShiftLaneForward(int nSlots, const CElementList* pList, std::uint32_t& nFlags)
{
    if (pList == nullptr || nSlots <= 0)
        return;
    int nPrev = -1;
    for (CGLElement* p : *pList)
    {
        int s = std::clamp(SlotAt(p->GetLocalX()) - nSlots, 0, m_nRackDepthCount - 1);
        // Two loads never share a target: one that would land on or before its predecessor takes
        // the slot just behind it. In a lane with every slot taken, each load therefore keeps its
        // place.
        if (s <= nPrev)
            s = nPrev + 1;
        p->m_fAux2 = SlotCentre(s);
        nPrev = s;
    }
    nFlags |= RACK_CELL_FLOWING;
}

// The mirror of ShiftLaneForward, walked from the tail so that each load is limited by the one
// behind it. In a lane of 6, loads in slots 0, 1 and 3 shifted by 2 get targets 2, 3 and 5.
void CGLFlowRack::ShiftLaneBack(int nSlots, const CElementList* pList, std::uint32_t& nFlags)
{
    if (pList == nullptr || nSlots <= 0)
        return;
    int nNext = m_nRackDepthCount;
    for (auto it = pList->rbegin(); it != pList->rend(); ++it)
    {
        int s = std::clamp(SlotAt((*it)->GetLocalX()) + nSlots, 0, m_nRackDepthCount - 1);
        if (s >= nNext)
            s = nNext - 1;
        (*it)->m_fAux2 = SlotCentre(s);
        nNext = s;
    }
    nFlags |= RACK_CELL_FLOWING;
}

// Places the loads at once, without travel, packed from the front in list order. In mode 0 loads
// of length 1.0 and 2.0 get centres 0.5 and 2.0.
void CGLFlowRack::RelayoutLane(const CElementList* pList, std::uint32_t& nFlags)
{
    if (pList != nullptr)
    {
        float fSum = 0.0f;
        int i = 0;
        for (CGLElement* p : *pList)
        {
            if (IsSlotMode())
                p->SetLocalX(SlotCentre(i++));
            else
            {
                p->SetLocalX(fSum + HalfLength(p));
                fSum += p->m_fLength;
            }
            // The target is set to the new place as well; a stale one would pull the load away at
            // the next shift's movement.
            p->m_fAux2 = p->GetLocalX();
        }
    }
    nFlags &= ~static_cast<std::uint32_t>(RACK_CELL_FLOWING);
}

void CGLFlowRack::RelayoutAllLanes()
{
    const std::size_t nCells = std::min(m_CellLoads.size(), m_CellFlags.size());
    for (std::size_t n = 0; n < nCells; ++n)
        RelayoutLane(m_CellLoads[n], m_CellFlags[n]);
}

void CGLFlowRack::MarkLaneMoving(std::uint32_t& nFlags) const
{
    // In the slot modes a lane moves only after a shift has set targets, so a store or a removal
    // alone does not start it.
    if (!IsSlotMode())
        nFlags |= RACK_CELL_FLOWING;
}

void CGLFlowRack::MarkLoadLaneMoving(CGLElement* pLoad)
{
    if (!IsSlotMode() && pLoad != nullptr)
        SetCellFlag(RACK_CELL_FLOWING, pLoad->GetBay(), pLoad->GetLevel());
}

int CGLFlowRack::IsLaneReady(int nArg, int nBay, int nLevel)
{
    CElementList* pList = nullptr;
    std::uint32_t* pFlags = nullptr;
    // A store test makes the missing list, because CanStoreInLane refuses a null one and an unused
    // lane would otherwise never be ready.
    if (!GetLaneListAndFlags(nArg == 0, nBay, nLevel, &pList, &pFlags))
        return 0;
    if (nArg == 0)
        return CanStoreInLane(pList, *pFlags) ? 1 : 0;
    if (pList == nullptr || (*pFlags & RACK_CELL_PALLET_REMOVAL) != 0)
        return 0;
    return CanTakeFromLane(pList, *pFlags) ? 1 : 0;
}

// ---- Stores ----

int CGLFlowRack::PlaceLoadInLane(CGLElement* pLoad, int nBay, int nLevel)
{
    NoteCellsChanging();
    CElementList* pList = nullptr;
    std::uint32_t* pFlags = nullptr;
    if (!GetLaneListAndFlags(true, nBay, nLevel, &pList, &pFlags))
        return 0;
    const int nCount = static_cast<int>(pList->size());
    // Centre of a load set down touching the tail: behind a tail centred at 2.0 and 1.0 long, a
    // load 1.0 long goes to 3.0.
    const auto packedBehindTail = [pList, pLoad]()
    {
        return pList->empty()
                   ? HalfLength(pLoad)
                   : pList->back()->GetLocalX() + HalfLength(pList->back()) + HalfLength(pLoad);
    };
    const CElementRegistryServices* pRegistry = RegistryOf(this);
    const bool bRunning = pRegistry != nullptr && pRegistry->IsRunning();
    float fPosition = 0.0f;
    // These loads skip the readiness and count tests and are packed in list order, even while the
    // simulation runs.
    if ((pLoad->GetFlagWord(0) & 1024u) != 0 && m_nAutoPalletGeneration == 3)
        fPosition = IsSlotMode() ? SlotCentre(nCount) : packedBehindTail();
    else if (IsSlotMode())
    {
        if (nCount >= m_nRackDepthCount)
            return 0;
        // During a run the load enters at the last slot and waits there for a shift. Outside a run
        // nothing moves, so it goes straight to the next slot by count: with three loads held,
        // slot 3.
        if (bRunning)
        {
            if (!CanStoreInLane(pList, *pFlags))
                return 0;
            fPosition = SlotCentre(m_nRackDepthCount - 1);
        }
        else
            fPosition = SlotCentre(nCount);
    }
    else
    {
        if (!CanStoreInLane(pList, *pFlags))
            return 0;
        // During a run the load starts with its back edge at the lane's end and slides forward
        // from there.
        fPosition = bRunning ? m_fLaneLength - HalfLength(pLoad) : packedBehindTail();
    }
    pLoad->SetLocalX(fPosition);
    pLoad->m_fPositionZ = pLoad->m_fPositionY = 0.0f;
    pLoad->m_fRotationX = pLoad->m_fRotationZ = pLoad->m_fRotationY = 0.0f;
    // Without a matching target, a slot lane set moving later would send this load to whatever its
    // m_fAux2 held before.
    pLoad->m_fAux2 = fPosition;
    // Appending keeps the list in order from front to back, which the end tests, the shifts and
    // AdvanceLane rely on.
    pList->push_back(pLoad);
    RegisterLoad(pLoad, nullptr, nBay, nLevel);
    MarkLaneMoving(*pFlags);
    return 1;
}

int CGLFlowRack::StoreLoadInLane(CGLElement* pLoad, int nBay, int nLevel)
{
    NoteCellsChanging();
    if (pLoad == nullptr || !PrepareLoadForCell(pLoad, m_nBank, nBay, nLevel))
        return 0;
    return PlaceLoadInLane(pLoad, nBay, nLevel);
}

int CGLFlowRack::AddBoxToCell(CGLElement* pLoad, int nBay, int nLevel, int*)
{
    return StoreLoadInLane(pLoad, nBay, nLevel);
}

int CGLFlowRack::AddBoxToCellAuto(CGLElement* pLoad, int nBay, int nLevel, int nKind)
{
    NoteCellsChanging();
    CElementList* pList = nullptr;
    std::uint32_t* pFlags = nullptr;
    if (pLoad == nullptr || !GetLaneListAndFlags(true, nBay, nLevel, &pList, &pFlags))
        return 0;
    // With generation 3 the load itself takes a place in the lane; the other settings may put it
    // on a load already there.
    if (m_nAutoPalletGeneration == 3)
        return StoreLoadInLane(pLoad, nBay, nLevel);
    if (pList->empty())
    {
        if (m_nAutoPalletGeneration == 0)
            return 0;
        // Settings 1 and 2 override the caller's kind, but only for an empty lane. With any other
        // setting the caller's nKind decides.
        if (m_nAutoPalletGeneration == 1)
            nKind = 2;
        else if (m_nAutoPalletGeneration == 2)
            nKind = 1;
        if (nKind == 1 || nKind == 2)
        {
            CGLElement* pPallet = CreateAutoPallet(nBay, nLevel);
            if (pPallet == nullptr)
                return 0;
            // A pallet the lane refuses is not kept: in the document it would stand nowhere.
            if (!PlaceLoadInLane(pPallet, nBay, nLevel))
            {
                delete pPallet;
                return 0;
            }
            if (m_pDocument)
                m_pDocument->AddElement(pPallet);
        }
    }
    if (nKind == 3)
    {
        pList->push_back(pLoad);
        return RegisterLoad(pLoad, nullptr, nBay, nLevel);
    }
    CGLElement* pHead = pList->empty() ? nullptr : pList->front();
    // The load goes onto the front load of the lane, and only if its height fits the room that
    // load reports.
    if (pHead == nullptr || pLoad->GetHeight() > pHead->GetFreeRoom(this, pLoad))
        return 0;
    return RegisterLoad(pHead, pLoad, nBay, nLevel);
}

int CGLFlowRack::CanSupplyFromCell(const CElementList* pLoads, int nBay, int nLevel)
{
    const int n = CellIndex(nBay, nLevel);
    if (n < 0)
        return 0;
    const CElementList* pList = m_CellLoads[n];
    const int nHeld = pList != nullptr ? static_cast<int>(pList->size()) : 0;
    if (nHeld == 0 && m_nAutoPalletGeneration == 0)
        return 0;
    // Here each supplied load needs a place of its own: with a depth of 6 and 4 held, a request
    // for 2 is accepted and one for 3 refused.
    if (m_nAutoPalletGeneration == 3)
    {
        const int nWanted = pLoads != nullptr ? static_cast<int>(pLoads->size()) : 0;
        return m_nRackDepthCount - nHeld >= nWanted ? 1 : 0;
    }
    return 1;
}

// ---- Takes ----

CGLElement* CGLFlowRack::GetFirstLoad(const CElementList* pList)
{
    if (pList == nullptr || pList->empty())
        return nullptr;
    return m_bFlowRackBarrier ? pList->back() : pList->front();
}

CGLElement* CGLFlowRack::GetFirstLoadInCell(int nBay, int nLevel, CElementList** ppList)
{
    return GetFirstLoadInLane(nBay, nLevel, ppList, 1);
}

CGLElement* CGLFlowRack::GetFirstLoadInLane(int nBay, int nLevel, CElementList** ppList, int bForce)
{
    // Cleared first so that a caller never reads an old list after a failed lookup.
    if (ppList)
        *ppList = nullptr;
    CElementList* pList = nullptr;
    std::uint32_t* pFlags = nullptr;
    if (!GetLaneListAndFlags(false, nBay, nLevel, &pList, &pFlags))
        return nullptr;
    if (ppList)
        *ppList = pList;
    if (pList == nullptr || pList->empty())
        return nullptr;
    if (!bForce && !CanTakeFromLane(pList, *pFlags))
        return nullptr;
    return GetFirstLoad(pList);
}

void CGLFlowRack::ReportIfEmptied(const CElementList* pList, int nBay, int nLevel)
{
    if (pList != nullptr && pList->empty())
        if (CGLStock* pStock = GetStock())
            pStock->CellEmptied(m_nBank, nBay, nLevel);
}

CGLElement* CGLFlowRack::TakeLoadFromCell(int nBay, int nLevel)
{
    NoteCellsChanging();
    CElementList* pList = nullptr;
    CGLElement* pLoad = GetFirstLoadInLane(nBay, nLevel, &pList, 0);
    if (pLoad == nullptr)
        return nullptr;
    // pList is valid here because a load was found in it. The load is taken out before
    // ReportIfEmptied, which looks at the list as it then stands.
    FlowRackErase(*pList, pLoad);
    ClearCellFlag(RACK_CELL_MARKED_CARTON | RACK_CELL_RESERVED, nBay, nLevel);
    RemoveFromWorkList(pLoad);
    ReportIfEmptied(pList, nBay, nLevel);
    return pLoad;
}

CGLElement* CGLFlowRack::TakeLoadWithProduct(int nBay, int nLevel, const std::string& strProduct,
                                             int nMinimum)
{
    NoteCellsChanging();
    CElementList* pList = nullptr;
    CGLElement* pLoad = GetFirstLoadInLane(nBay, nLevel, &pList, 0);
    auto* pPallet = dynamic_cast<CGLPalletOfBara*>(pLoad);
    // The cast gives null both for no load and for a load that is not a pallet, so one test covers
    // both. Nothing has been removed from the lane at this point.
    if (pPallet == nullptr || pPallet->GetProductQuantity(strProduct) < nMinimum)
        return nullptr;
    FlowRackErase(*pList, pLoad);
    ClearCellFlag(RACK_CELL_MARKED_CARTON | RACK_CELL_RESERVED, nBay, nLevel);
    RemoveFromWorkList(pLoad);
    return pLoad;
}

CGLElement* CGLFlowRack::PickQuantityFromCell(int nBay, int nLevel, const std::string& strProduct,
                                              const std::string& strKind, int nNeed, int* pTaken,
                                              int bForce)
{
    NoteCellsChanging();
    *pTaken = 0;
    // With an infinite supply the carton is made from the master and the lane is neither tested
    // nor changed.
    if (m_bInfiniteSupply)
        return MakeCartonFromMaster(strProduct, PackKindOfText(strKind), nNeed, pTaken);
    CElementList* pList = nullptr;
    if (GetFirstLoadInLane(nBay, nLevel, &pList, bForce) == nullptr || pList == nullptr)
        return nullptr;
    int nTotal = 0, nMissing = nNeed;
    CElementList got;
    // Walked from the exit end; a load that gives all it has stays in the lane until the
    // emptied loads are cleared below, so the walk's order is not disturbed.
    const std::size_t nCount = pList->size();
    // Gathers pieces until the need is met. For a need of 10 from loads holding 4, 3 and 8, the
    // pieces are 4, 3 and 3. With the barrier the index runs backwards, so of three loads the one
    // at index 2 is asked first.
    for (std::size_t k = 0; k < nCount && nTotal < nNeed; ++k)
    {
        CGLElement* pLoad = m_bFlowRackBarrier ? (*pList)[nCount - 1 - k] : (*pList)[k];
        int nGot = 0;
        CGLElement* pOut = TakeQuantityFrom(pLoad, strProduct, strKind, nMissing, nGot);
        if (pOut == nullptr)
            continue;
        nTotal += nGot;
        got.push_back(pOut);
        nMissing -= nGot;
    }
    CGLElement* pResult = got.empty() ? nullptr : got.front();
    if (pResult != nullptr)
    {
        // The first piece stands for the whole pick, so a carton gets the joint total and the
        // other pieces are removed from the document below.
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pResult))
            pCarton->SetQuantity(nTotal);
        // A load that gave itself out whole has left the lane.
        for (CGLElement* p : got)
            if (std::find(pList->begin(), pList->end(), p) != pList->end())
            {
                FlowRackErase(*pList, p);
                RemoveFromWorkList(p);
            }
        for (std::size_t i = 1; i < got.size(); ++i)
            RemoveLoadFromDocument(got[i]);
        ReportIfEmptied(pList, nBay, nLevel);
    }
    if (m_bRemoveEmptyAfterPick || m_nAutoPalletGeneration == 3)
    {
        // Collected first, because erasing from the list while looping over it would invalidate
        // the loop.
        CElementList emptied;
        for (CGLElement* p : *pList)
            if (LoadUnitCount(p) == 0)
                emptied.push_back(p);
        for (CGLElement* p : emptied)
        {
            FlowRackErase(*pList, p);
            RemoveFromWorkList(p);
            ReportIfEmptied(pList, nBay, nLevel);
            p->SetParentLink(nullptr);
            RemoveLoadFromDocument(p);
        }
    }
    *pTaken = nTotal;
    return pResult;
}

CGLElement* CGLFlowRack::PickProductFromCell(int nBay, int nLevel, const std::string& strProduct,
                                             const std::string& strPack, int nQuantity, int* pTaken)
{
    // The pack text names only the kind of a carton made from the master; the lane's loads are
    // asked with no kind text.
    if (m_bInfiniteSupply)
    {
        *pTaken = 0;
        return MakeCartonFromMaster(strProduct, PackKindOfText(strPack), nQuantity, pTaken);
    }
    // No product names the first product the exit end's load holds: the walk over the lane
    // then joins pieces of that one product, not of every product into the first one's carton.
    const std::string strPicked = strProduct.empty()
                                      ? FirstProductCodeOf(GetFirstLoad(GetCellList(nBay, nLevel)))
                                      : strProduct;
    // Passes bForce 0, so nothing is picked while the lane is not ready for a take, and the
    // request may start a shift.
    return PickQuantityFromCell(nBay, nLevel, strPicked, {}, nQuantity, pTaken, 0);
}

void CGLFlowRack::RemoveFromWorkList(CGLElement* pLoad)
{
    if (pLoad != nullptr)
    {
        // Zeroes all three coordinates, since a place along the lane means nothing once the load
        // has left it. The lane is looked up from the load's own bay and level, so it is marked
        // before the base class handles the load.
        pLoad->SetLocalX(pLoad->m_fPositionZ = pLoad->m_fPositionY = 0.0f);
        MarkLoadLaneMoving(pLoad);
    }
    CGLRack::RemoveFromWorkList(pLoad);
}

void CGLFlowRack::OnElementDeleted(CGLElement* pGone)
{
    // Only a load of this rack names one of its lanes; any other element's bay is not ours.
    if (pGone != nullptr && pGone->GetParentDevice() == this)
        MarkLoadLaneMoving(pGone);
    CGLRack::OnElementDeleted(pGone);
}

// ---- The step ----

void CGLFlowRack::AdvanceLane(float fDt, const CElementList* pList, std::uint32_t& nFlags) const
{
    // Lanes at rest cost nothing: without the flag no load is looked at.
    if (pList == nullptr || (nFlags & RACK_CELL_FLOWING) == 0)
        return;
    const bool bSlots = IsSlotMode();
    const double dRate = std::fabs(m_fSpeed);
    bool bAllArrived = true;
    float fBack = 0.0f;
    for (CGLElement* p : *pList)
    {
        // Each load gets the full step time, because the loads move side by side and not in turn.
        float t = fDt;
        float x = p->GetLocalX();
        // In mode 0 the target is contact with the load ahead, or with the front end for the first
        // one. If the first load, 1.0 long, reaches 0.6 in this step, its back is at 1.1 and the
        // next load of that length aims for 1.6.
        const float fTarget = bSlots ? p->m_fAux2 : fBack + HalfLength(p);
        if (!MoveTowardWithTime(&t, dRate, fTarget, &x))
            bAllArrived = false;
        // Uses the place just reached, not the target, so a load cannot run into one ahead that is
        // still moving. This needs the list in order from the front.
        if (!bSlots)
            fBack = x + HalfLength(p);
        p->SetLocalX(x);
    }
    // One load still on its way keeps the whole lane flowing, and in the slot modes that also
    // keeps stores and takes waiting.
    if (bAllArrived)
        nFlags &= ~static_cast<std::uint32_t>(RACK_CELL_FLOWING);
}

int CGLFlowRack::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // When the base step answers 0 the lanes do not move either.
    if (!CGLRack::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    // The smaller size bounds the loop, so arrays of different lengths are never read past their
    // end.
    const std::size_t nCells = std::min(m_CellLoads.size(), m_CellFlags.size());
    for (std::size_t n = 0; n < nCells; ++n)
        if ((m_CellFlags[n] & RACK_CELL_FLOWING) != 0)
            AdvanceLane(fDt, m_CellLoads[n], m_CellFlags[n]);
    return 1;
}

int CGLFlowRack::ResetForRun()
{
    CGLRack::ResetForRun();
    // The order matters: the relayout at the end needs the slot pitch computed here and the cell
    // lists and flags made by RebuildCells.
    ValidateDimensions();
    RebuildCells();
    SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
    RelayoutAllLanes();
    return 1;
}
