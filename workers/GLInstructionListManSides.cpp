// Where the worker stands at a device and how it gets there: the walks to a device side, to an
// insertion point beside a conveyor, to a cell and to a floor move's stairway; the stand-off from
// the device by figure form; the fork values of the fork-lift; the approach and leave motions at
// the device and the timers of the work there.
#include "devices/cranes/GLGyrdCrane.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLQUVTerminal.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "kernel/AccelMotion.h"
#include "kernel/Constants.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Messages.h"
#include "workers/GLInstructionListMan.h"
#include "workers/Vec2.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GotoAction.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Safeguards.h"

namespace
{
bool MoveValue(float& fValue, float fTarget, float fRate, float& fTime)
{
    return MoveTowardWithTime(&fTime, std::fabs(fRate), fTarget, &fValue) != 0;
}

struct SStandOff
{
    float fAlong;
    float fSideways;
};

bool InstructionListManSidesHasHandMotions(int nForm)
{
    return nForm != 0 && nForm != 20 && nForm != 21;
}
// A temporary-placement station, which tells where to stand for a load; the sorter's stations
// are walked to like any device.
CGLKarioki* StationWithStandPoints(CGLElement* pDevice)
{
    auto* pStation = CachedCast<CGLKarioki>(pDevice);
    if (pStation != nullptr && (CachedCast<CGLQUVTerminal>(pStation) != nullptr ||
                                CachedCast<CGLQUVPackStation>(pStation) != nullptr))
        return nullptr;
    return pStation;
}
} // namespace

// ---- Walk targets ----

void CGLInstructionListMan::SetArmTargets(float t1, float t2, float s1, float s2)
{
    m_afArmTarget[0] = t1;
    m_afArmTarget[1] = t2;
    m_afArmSpeed[0] = s1;
    m_afArmSpeed[1] = s2;
}

void CGLInstructionListMan::PlanWalkTo(float x, float y)
{
    auto* pDoc = DocumentOf(this);
    CObstacleMap* pMap = pDoc != nullptr ? pDoc->GetObstacleMap(m_nFloor) : nullptr;
    const int bHands = InstructionListManSidesHasHandMotions(m_nForm) ? 1 : 0;
    CGLElement* pVia = m_strViaPoint.empty() || m_pDocument == nullptr
                           ? nullptr
                           : m_pDocument->FindElementByName(m_strViaPoint);
    if (pVia != nullptr)
        m_pGoto->PlanPathVia(pMap, 0, GetLocalX(), m_fPositionY, x, y, m_aFloatSettings[12],
                             bHands);
    else
        m_pGoto->GotoPlanned(pMap, m_fRotationZ, GetLocalX(), m_fPositionY, x, y,
                             m_aFloatSettings[12], bHands);
}

void CGLInstructionListMan::WalkToPoint(float x, float /*z*/, float y, float fx, float fz, float fy)
{
    // The walk keeps the height of the floor; the target's height only matters to the face
    // point. From a stock aisle with an exit the walk leaves through the exit; from a movable
    // stock's aisle through its end, where the stock is released.
    if (!m_bFixedPosition && m_nStockRouteLeg == ROUTE_LEG_NONE &&
        GetMovableStockStoodIn() != nullptr)
    {
        WalkIntoMovableStock(x, 0.0f, y, fx, fz, fy);
        return;
    }
    if (!m_bFixedPosition && m_nStockRouteLeg == ROUTE_LEG_NONE &&
        StartAisleRoute(m_pTargetDevice, m_afArmTarget[0], m_afArmTarget[1], m_afArmSpeed[0],
                        m_afArmSpeed[1], 0, false, x, y, fx, fz, fy))
        return;
    if (m_bFixedPosition)
    {
        x = fx = GetLocalX();
        y = fy = m_fPositionY;
        fz = m_fPositionZ;
    }
    PlanWalkTo(x, y);
    SetFacePoint(fx, fz, fy);
    m_nWorkState = ILM_STATE_WALK;
    m_pGoto->SetTargetX(x);
    m_pGoto->SetTargetZ(y);
    auto* pDoc = DocumentOf(this);
    m_pGoto->PlanPathFromCurrent(pDoc != nullptr ? pDoc->GetObstacleMap(m_nFloor) : nullptr,
                                 m_fRotationZ, GetLocalX(), m_fPositionY, m_aFloatSettings[13]);
    if (!m_bFixedPosition)
        m_strViaPoint.clear();
}

void CGLInstructionListMan::ApplyStandOff(CGLElement* pDevice, float& x, float& y, float rx,
                                          float ry)
{
    const float sx = m_fYScale, sy = m_fZScale; // "ScaleX" and "ScaleY"
    const bool bSideways = (m_nStepFlags & STEP_FLAG_SIDEWAYS) != 0;
    SStandOff s{0.0f, 0.0f};
    switch (m_nForm)
    {
    case 1:
        s = bSideways ? SStandOff{0.7f * sx, -0.5f * sy} : SStandOff{1.1f * sx, 0.0f};
        break;
    case 2:
        s = bSideways ? SStandOff{0.8f * sx, 0.0f} : SStandOff{0.3f * sx, 0.0f};
        break;
    case 3:
        s = bSideways ? SStandOff{0.75f * sy, -0.275f * sy} : SStandOff{1.5f * sy, 0.0f};
        break;
    case 4:
        s = bSideways ? SStandOff{0.7f * sx, -0.5f * sy} : SStandOff{1.4f * sx, 0.0f};
        break;
    case 5:
    case 6:
        s = bSideways ? SStandOff{0.6f * sx, -sy} : SStandOff{sx, 0.0f};
        break;
    case 7:
        s = bSideways ? SStandOff{0.9f * sy, -0.43f * sy} : SStandOff{1.5f * sy, 0.0f};
        break;
    case 8:
        s = bSideways ? SStandOff{0.7f * sx, -0.5f * sy} : SStandOff{1.3f * sx, 0.0f};
        break;
    case 9:
        s = bSideways ? SStandOff{0.6f * sx, 0.2f * sy} : SStandOff{sy, 0.0f};
        break;
    case 100:
        s = SStandOff{0.8f * sx, 0.0f};
        break;
    case 101:
        s = bSideways ? SStandOff{sx, -0.52f * sy} : SStandOff{1.7f * sy, 0.0f};
        break;
    case 102:
        s = bSideways ? SStandOff{0.8f * sx, -0.8f * sy} : SStandOff{1.5f * sy, 0.0f};
        break;
    case 103:
        s = bSideways ? SStandOff{0.8f * sx, -0.8f * sy} : SStandOff{1.6f * sy, 0.0f};
        break;
    case 104:
        s = bSideways ? SStandOff{0.8f * sx, -0.8f * sy} : SStandOff{1.7f * sx, 0.0f};
        break;
    default:
    {
        s.fAlong = 0.2f * sx;
        if (m_pHeldObject1 != nullptr)
        {
            const float w = m_pHeldObject1->GetWidth(), l = m_pHeldObject1->GetLength();
            s.fAlong += w >= l ? std::fabs(w) : std::fabs(l);
        }
        else if (m_aStatusTexts[TEXT_KEYWORD] == "LOAD")
            s.fAlong += m_fXScale; // "ScaleZ"
        break;
    }
    }
    if (pDevice != nullptr && !pDevice->UsesStandOff())
        s = SStandOff{0.0f, 0.0f};
    // Each stand-off sets the offsets anew: one left from an earlier walk of the line would turn
    // the worker away from the device it now stands at.
    m_adStandOff[0] = m_adStandOff[1] = 0.0;
    if (x == rx && y == ry)
        return;
    const double dx = static_cast<double>(x) - rx, dy = static_cast<double>(y) - ry;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0.0))
    {
        x = rx;
        y = ry;
        return;
    }
    x = static_cast<float>(x + dx * s.fAlong / d);
    y = static_cast<float>(y + dy * s.fAlong / d);
    if (s.fSideways != 0.0f)
    {
        m_adStandOff[0] = dy * s.fSideways / d;
        m_adStandOff[1] = dx * s.fSideways / d;
        x = static_cast<float>(x + m_adStandOff[0]);
        y = static_cast<float>(y + m_adStandOff[1]);
    }
}

void CGLInstructionListMan::WalkToOutputSide(CGLElement* pDevice, const std::string& strPoint)
{
    WalkToSide(pDevice, strPoint, true);
}

void CGLInstructionListMan::WalkToInputSide(CGLElement* pDevice, const std::string& strPoint)
{
    WalkToSide(pDevice, strPoint, false);
}

// The two sides differ only in the points read, the arm pose pair and the access name: the
// output side stands at the box's far corner and faces the label point, the input side at the
// near corner facing the first end point.
void CGLInstructionListMan::WalkToSide(CGLElement* pDevice, const std::string& strPoint,
                                       bool bOutput)
{
    if (pDevice == nullptr)
        return;
    float x = 0.0f, z = 0.0f, y = 0.0f, rx = 0.0f, rz = 0.0f, ry = 0.0f;
    CGLKarioki* pStation = StationWithStandPoints(pDevice);
    if (pStation != nullptr)
    {
        // The station tells where to stand for the load the command is about.
        float afStand[3] = {}, afFace[3] = {};
        KariokiStandQuery(pStation, bOutput, afStand, afFace);
        x = afStand[0];
        z = afStand[1];
        y = afStand[2];
        rx = afFace[0];
        rz = afFace[1];
        ry = afFace[2];
    }
    else if (bOutput)
    {
        if (strPoint.empty())
            pDevice->GetBoxMax(&x, &z, &y);
        else
            pDevice->GetBoxMaxAt(strPoint, &x, &z, &y);
        pDevice->GetLabelPosition2(&rx, &rz, &ry);
    }
    else
    {
        if (strPoint.empty())
            pDevice->GetBoxMin(&x, &z, &y);
        else
            pDevice->GetBoxMinAt(strPoint, &x, &z, &y);
        pDevice->GetEndPointA(&rx, &rz, &ry);
    }
    ApplyStandOff(pDevice, x, y, rx, ry);
    const int nPose = bOutput ? 2 : 4, nRate = bOutput ? 0 : 2;
    SetArmTargets(m_afArmPose[nPose], m_afArmPose[nPose + 1], m_afArmRates[nRate],
                  m_afArmRates[nRate + 1]);
    if (m_bFixedPosition)
    {
        x = rx = GetLocalX();
        y = ry = m_fPositionY;
        z = m_fPositionZ;
    }
    if (m_nWorkFlags & WORK_FLAG_ACCESS_HELD)
    {
        m_pDeviceInWork = pDevice;
        FormatLogPair(bOutput ? "OUTPUT" : "INPUT", strPoint);
    }
    WalkToPoint(x, z, y, rx, z, ry);
}

void CGLInstructionListMan::WalkToDeviceSideNamed(CMessage* pLine, CGLElement* pDevice,
                                                  const std::string& strSide,
                                                  const std::string& strPoint)
{
    std::string strUsed = strSide;
    if (pLine != nullptr && GetArgString(*pLine, "Reverse", 0) == "REVERSE")
        strUsed = strSide == "INPOS" ? "OUTPOS" : strSide == "OUTPOS" ? "INPOS" : "";
    if (strUsed == "INPOS")
        WalkToInputSide(pDevice, strPoint);
    else if (strUsed == "OUTPOS")
        WalkToOutputSide(pDevice, strPoint);
}

void CGLInstructionListMan::WalkToDeviceSide(CMessage* pLine, CGLElement* pDevice,
                                             const std::string& strSide)
{
    const std::string strPoint = pLine != nullptr ? GetArgString(*pLine, "Device", 1) : "";
    WalkToDeviceSideNamed(pLine, pDevice, strSide, strPoint);
}

void CGLInstructionListMan::WalkToInsertPoint(CMessage* pLine, CGLElement* pDevice)
{
    if (pDevice == nullptr)
        return;
    if (!pDevice->IsConveyorElement() && !m_bInsertReported)
    {
        // Shown once per command; the walk goes on all the same.
        m_bInsertReported = true;
        ReportDeviceMessage(this, 1, 1, LoadResourceString(617).c_str(),
                            m_aStatusTexts[TEXT_KEYWORD].c_str());
    }
    const std::string strPoint = pLine != nullptr ? GetArgString(*pLine, "Device", 1) : "";
    float tx = 0.0f, tz = 0.0f, ty = 0.0f;
    m_dInsertDistance = 0.0;
    // The point beside which the worker stands: the clearance is taken away from it and the
    // worker faces it.
    double refX = 0.0, refY = 0.0;
    CGLKarioki* pStation = StationWithStandPoints(pDevice);
    if (pStation != nullptr)
    {
        // A temporary-placement station tells where to stand for the load the command is about.
        float afStand[3] = {}, afFace[3] = {};
        KariokiStandQuery(pStation, false, afStand, afFace);
        tx = afStand[0];
        tz = afStand[1];
        ty = afStand[2];
        refX = afFace[0];
        refY = afFace[2];
    }
    else
    {
        if (strPoint.empty())
            pDevice->GetEndPointA(&tx, &tz, &ty);
        else
            pDevice->GetLabelPosition3(&tx, &tz, &ty);
        float ax = 0.0f, az = 0.0f, ay = 0.0f, bx = 0.0f, bz = 0.0f, by = 0.0f;
        pDevice->GetBoxMin(&ax, &az, &ay);
        pDevice->GetBoxMax(&bx, &bz, &by);
        // The worker's place against the conveyor's line from its start a to its end b: the
        // foot q on the line, the side it stands on, how far it is from either end.
        const CPoint2D a = Vec2FromFloats(ax, ay), b = Vec2FromFloats(bx, by);
        const CPoint2D p = Vec2FromFloats(GetLocalX(), m_fPositionY);
        const CPoint2D ab = Vec2Sub(b, a);
        const double ab2 = Vec2Dot(ab, ab);
        const double t = ab2 > 0.0 ? Vec2Dot(ab, Vec2Sub(p, a)) / ab2 : 0.0;
        const CPoint2D q = Vec2Add(a, Vec2Scale(t, ab));
        // A conveyor of no length has its foot at its start.
        const bool bBeside = ab2 > 0.0 ? DistanceToSegment(p, a, b) >= 0.0 : true;
        const int s = SideOfLine(a, b, p);
        const double dA = Vec2Distance(p, a), dB = Vec2Distance(p, b);
        const double alpha = (pDevice->GetRotationZ() - 90.0) * M_PI / 180.0;
        const double w = GetWidth();
        const double sideX = w * std::cos(alpha) / 2.0, sideY = -w * std::sin(alpha) / 2.0;
        const float fLength = pDevice->GetLength();
        auto shift = [&](double dSign)
        {
            refX = tx;
            refY = ty;
            tx = static_cast<float>(tx + dSign * sideX);
            ty = static_cast<float>(ty + dSign * sideY);
        };
        if (bBeside)
        {
            tx = static_cast<float>(q.x);
            ty = static_cast<float>(q.y);
            shift(s);
            m_dInsertDistance = dA > dB ? fLength - Vec2Distance(q, b) : Vec2Distance(q, a);
        }
        else if (s != 0)
        {
            if (dA <= dB)
                pDevice->GetBoxMinAt(strPoint, &tx, &tz, &ty);
            else
            {
                pDevice->GetBoxMaxAt(strPoint, &tx, &tz, &ty);
                m_dInsertDistance = fLength;
            }
            shift(s);
        }
        else if (dA > dB)
        {
            pDevice->GetBoxMaxAt(strPoint, &tx, &tz, &ty);
            shift(1.0);
            m_dInsertDistance = Vec2Distance(q, a);
        }
        else
        {
            pDevice->GetBoxMinAt(strPoint, &tx, &tz, &ty);
            shift(-1.0);
        }
    }
    // Stand off from the conveyor by the worker's clearance.
    double dx = tx, dy = ty;
    OffsetByClearance(pDevice, refX, refY, dx, dy);
    tx = static_cast<float>(dx);
    ty = static_cast<float>(dy);
    const float fx = static_cast<float>(refX), fy = static_cast<float>(refY);
    SetArmTargets(m_afArmPose[4], m_afArmPose[5], m_afArmRates[2], m_afArmRates[3]);
    if (m_bFixedPosition)
    {
        tx = GetLocalX();
        ty = m_fPositionY;
    }
    if (m_nWorkFlags & WORK_FLAG_ACCESS_HELD)
    {
        m_pDeviceInWork = pDevice;
        FormatLogPair("INPUT", strPoint);
    }
    WalkToPoint(tx, tz, ty, fx, tz, fy);
}

void CGLInstructionListMan::GoToDeviceCell(int nPickSide, CGLElement* pDevice, CGLElement* pLoad,
                                           CMessage* pLine, int nBank, int nBay, int nLevel)
{
    if (pDevice == nullptr)
        return;
    // A storage-system crane's cell is worked at the station standing in it (a flow-rack chute):
    // the worker walks to the station's output side; without a station no walk starts. The
    // line's cell stays the cell in work, and a load brought there takes it as its location,
    // so that the crane stores it at the cell the worker walked to.
    if (auto* pCrane = dynamic_cast<CGLGyrdCrane*>(pDevice))
    {
        CGLElement* pStation =
            pCrane->FindStationAt(nBank - pCrane->GetFirstBank() + 1, nBay, nLevel, 0);
        if (pStation == nullptr)
            return;
        m_pTargetDevice = pStation;
        SetTargetLocation(nPickSide == 0 ? pLoad : nullptr, nBank, nBay, nLevel, pLine);
        StartMoveToDevice(0, pLine, pStation, "OUTPOS", 0, nullptr, 0, 0, 0);
        return;
    }
    // A load brought to the cell takes the cell as its location; one fetched from it keeps its.
    SetTargetLocation(nPickSide == 0 ? pLoad : nullptr, nBank, nBay, nLevel, pLine);
    if (nPickSide == 1)
        SetArmTargets(m_afArmPose[2], m_afArmPose[3], m_afArmRates[0], m_afArmRates[1]);
    else
        SetArmTargets(m_afArmPose[4], m_afArmPose[5], m_afArmRates[2], m_afArmRates[3]);
    m_pDeviceInWork = pDevice;
    FormatLocationLog(pDevice, nBank, nBay, nLevel, nPickSide);
    // A walk started anew (a restarted move) drops the route it was on.
    if (m_nStockRouteLeg == ROUTE_LEG_EXIT || m_nStockRouteLeg == ROUTE_LEG_ENTRANCE)
    {
        m_aStatusTexts[TEXT_KEYWORD] = m_strSavedKeyword;
        m_nStockRouteLeg = ROUTE_LEG_NONE;
    }
    // Between stock aisles the walk passes their exits and entrances.
    if (!m_bFixedPosition && GoViaStockEntrances(pDevice, m_afArmTarget[0], m_afArmTarget[1],
                                                 m_afArmSpeed[0], m_afArmSpeed[1], nPickSide))
        return;
    // Else straight to the cell's point on the device.
    float afGoal[3] = {}, afFace[3] = {};
    GetCellWalkPoints(pDevice, nBank, nBay, nLevel, nPickSide, afGoal, afFace);
    // Into a movable stock, or out of one, the walk passes the ends of its aisles.
    if (!m_bFixedPosition && (pDevice->IsMovableStock() || GetMovableStockStoodIn() != nullptr))
    {
        if (auto* pMovable = dynamic_cast<CGLMovableStock*>(pDevice))
            pMovable->GetCellWorldPosition(nBank, nBay, nLevel, &afFace[0], &afFace[1], &afFace[2]);
        SetFacePoint(afFace[0], afFace[1], afFace[2]);
        // The side first: a way out to another stock's entrance ends at the cell's side.
        if (nPickSide == 1)
            m_nWorkFlags |= WORK_FLAG_PICK_SIDE;
        else
            m_nWorkFlags &= ~WORK_FLAG_PICK_SIDE;
        WalkToCellOfMovableStock(pDevice->GetName(), nBank, nBay);
        return;
    }
    m_nStockRouteLeg = ROUTE_LEG_DIRECT;
    WalkToPoint(afGoal[0], afGoal[1], afGoal[2], afFace[0], afFace[1], afFace[2]);
    m_nStockRouteLeg = ROUTE_LEG_NONE;
    // The worker stands in the stock from now on: the way out of its aisle is routed. Only a
    // stock with aisles is kept as the via-point: any other name would make the next walk add
    // its path to this one's instead of planning anew. A worker fixed at its place never
    // entered the aisle.
    if (auto* pStock = CachedCast<CGLStock>(pDevice);
        !m_bFixedPosition && pStock != nullptr && pStock->HasAisles())
        m_strViaPoint = pStock->GetName();
    if (nPickSide == 1)
        m_nWorkFlags |= WORK_FLAG_PICK_SIDE;
    else
        m_nWorkFlags &= ~WORK_FLAG_PICK_SIDE;
}

// A device that places its cells stands the worker at the cell's point, facing it; a stock
// whose rack holds the bay at the rack's point for the bay on the side (where a walker picks or
// enters), facing the cell; any other device at its first corner.
void CGLInstructionListMan::GetCellWalkPoints(CGLElement* pDevice, int nBank, int nBay, int nLevel,
                                              int nPickSide, float afGoal[3], float afFace[3])
{
    float* g = afGoal;
    if (pDevice->GetCellPosition(nBank, nBay, nLevel, &g[0], &g[1], &g[2]))
    {
        std::copy(g, g + 3, afFace);
        return;
    }
    auto* pStock = CachedCast<CGLStock>(pDevice);
    if (pStock == nullptr || pStock->FindRackOfBank(nBank, nBay) == nullptr)
    {
        pDevice->GetBoxMin(&g[0], &g[1], &g[2]);
        std::copy(g, g + 3, afFace);
        return;
    }
    const float wx = GetLocalX(), wy = m_fPositionY;
    g[0] = wx;
    g[1] = 0.0f;
    g[2] = wy;
    if (nPickSide == 1)
        pStock->GetCellInputPoint2(wx, wy, nBank, nBay, &g[0], &g[2]);
    else
        pStock->GetCellInputPoint(wx, wy, nBank, nBay, &g[0], &g[2]);
    if (!pStock->GetCellWorldPosition2(nBank, nBay, nLevel, &afFace[0], &afFace[1], &afFace[2],
                                       nPickSide))
        std::copy(g, g + 3, afFace);
}

// The access name of a cell: the cell, the rack of its bank, the name that rack is known by,
// and how a flow rack is worked ("F" from the front: slot mode 2 or the pick side; "B" from the
// back; "" for other racks).
void CGLInstructionListMan::FormatLocationLog(CGLElement* pDevice, int nBank, int nBay, int nLevel,
                                              int nPickSide)
{
    std::string strRack, strGroup;
    const char* pszFlow = "";
    if (auto* pStock = CachedCast<CGLStock>(pDevice))
        if (CGLRack* pRack = pStock->FindRackOfBank(nBank, nBay))
        {
            strRack = pRack->GetName();
            strGroup = pRack->GetGroupName();
            if (auto* pFlow = CachedCast<CGLFlowRack>(pRack))
                pszFlow = pFlow->GetFlowRackMode() == 2 || nPickSide == 1 ? "F" : "B";
        }
    char szCell[48];
    std::snprintf(szCell, sizeof szCell, "%d-%d-%d|", nBank, nBay, nLevel);
    m_aStatusTexts[TEXT_ACCESS_NAME] = szCell + strRack + "|" + strGroup + "|" + pszFlow;
}

void CGLInstructionListMan::FormatLogPair(const std::string& strFirst, const std::string& strSecond)
{
    m_aStatusTexts[TEXT_ACCESS_NAME] = strFirst + "|" + strSecond;
}

bool CGLInstructionListMan::StartMoveToDevice(int nMode, CMessage* pLine, CGLElement* pDevice,
                                              const std::string& strSide, int nPickSide,
                                              CGLElement* pLoad, int nBank, int nBay, int nLevel)
{
    std::string strUsedSide = strSide;
    if (nMode == -1)
    {
        CWorkerResearchParam& saved = *m_pResearch;
        nMode = saved.m_nMoveMode;
        nPickSide = saved.m_nPickSide;
        nBank = saved.m_nBank;
        nBay = saved.m_nBay;
        nLevel = saved.m_nLevel;
        pDevice = saved.m_pDevice;
        pLoad = saved.m_pLoad;
        pLine = saved.m_pLine;
        strUsedSide = saved.m_strSide;
        if (nMode == 1)
            m_strViaPoint = saved.m_strViaPoint;
        m_pGoto->Reset();
        m_pClimb->Reset();
        m_pGoto->SetSpeed(m_fSpeed);
        m_pGoto->GetTurn().SetSpeed(GetTurnSpeed());
    }
    else
    {
        CWorkerResearchParam& saved = *m_pResearch;
        if (pLine != nullptr && pLine != saved.m_pLine)
        {
            // The saved request holds the line from now on; the executor leaves it there.
            if (saved.m_pLine != nullptr && saved.m_pLine != m_pCurrentLine)
                delete saved.m_pLine;
            saved.m_pLine = pLine;
        }
        saved.m_nMoveMode = nMode;
        saved.m_nPickSide = nPickSide;
        saved.m_nBank = nBank;
        saved.m_nBay = nBay;
        saved.m_nLevel = nLevel;
        saved.m_pDevice = pDevice;
        saved.m_pLoad = pLoad;
        saved.m_strSide = strSide;
        saved.m_strViaPoint = m_strViaPoint;
    }
    m_nWalkStartKind = m_nLineKind;
    switch (nMode)
    {
    case 0:
        WalkToDeviceSide(pLine, pDevice, strUsedSide);
        return true;
    case 1:
        GoToDeviceCell(nPickSide, pDevice, pLoad, pLine, nBank, nBay, nLevel);
        return true;
    case 2:
        WalkToInsertPoint(pLine, pDevice);
        return true;
    case 3:
    {
        if (pLine == nullptr)
            return false;
        std::string strStairway;
        int nTarget = 0;
        float fx = 0.0f, fh = 0.0f, fy = 0.0f;
        // Left-over points go; the backwards flag the line executor set for a GOTOB stays.
        const int bClimbBackwards = m_pClimb->IsReverse();
        m_pClimb->Reset();
        m_pClimb->SetReverse(bClimbBackwards);
        if (ResolveFloorMoveTarget(*this, *pLine, strStairway, nTarget, fx, fh, fy, *m_pClimb) != 1)
            return false;
        // The stairway is where the worker goes now; the postponed line names its own device.
        SetStatusText(TEXT_TARGET_DEVICE, strStairway);
        m_nClimbTargetFloor = nTarget;
        const int bReverse = m_pGoto->GetWalkBackwards();
        m_pGoto->Reset();
        m_pGoto->SetWalkBackwards(bReverse);
        m_pGoto->SetSpeed(m_fSpeed);
        m_pGoto->GetTurn().SetSpeed(GetTurnSpeed());
        WalkToPoint(fx, fh, fy, fx, fh, fy);
        return true;
    }
    default:
        return true;
    }
}

// ---- Fork values ----

int CGLInstructionListMan::SetForkDirection()
{
    m_nForkDirection = ForkDirectionOfSetting();
    static const float aAngle[3] = {90.0f, 0.0f, -90.0f}, aOffset[3] = {0.6f, 0.0f, -0.6f};
    m_fForkTurnAngle = aAngle[m_nForkDirection];
    m_afForkLateral[1] = aOffset[m_nForkDirection];
    m_fForkSideShift = 0.0f;
    return m_nForkDirection;
}

int CGLInstructionListMan::ForkDirectionFromAngle(float fAngle, float fOffset)
{
    if (fAngle == 90.0f && fOffset == 0.6f)
        m_nForkDirection = 0;
    else if (fAngle == -90.0f && fOffset == -0.6f)
        m_nForkDirection = 2;
    else if (fAngle == 0.0f && fOffset == 0.0f)
        m_nForkDirection = 1;
    return m_nForkDirection;
}

void CGLInstructionListMan::TraceArrival()
{
    // The arrival's text goes to the element's trace hook, which records nothing.
}

void CGLInstructionListMan::AppendToPendingLogs(const std::string& strText)
{
    AppendLogField(m_aStatusTexts[34], m_aStatusTexts[35], strText);
}

void CGLInstructionListMan::AppendToPendingLogs(std::initializer_list<std::string> fields)
{
    std::string& strLog1 = m_aStatusTexts[34];
    std::string& strLog2 = m_aStatusTexts[35];
    const std::string* f = fields.begin();
    switch (fields.size())
    {
    case 1:
        AppendLogField(strLog1, strLog2, f[0]);
        break;
    case 2:
        AppendLogFields2(strLog1, strLog2, f[0], f[1]);
        break;
    case 3:
        AppendLogFields3(strLog1, strLog2, f[0], f[1], f[2]);
        break;
    case 4:
        AppendLogFields4(strLog1, strLog2, f[0], f[1], f[2], f[3]);
        break;
    case 5:
        AppendLogFields5(strLog1, strLog2, f[0], f[1], f[2], f[3], f[4]);
        break;
    default:
        for (const std::string& strField : fields) // the commands log one to five fields
            AppendLogField(strLog1, strLog2, strField);
        break;
    }
}

namespace
{
// The worker as the time-log line builders see it: its argument reader and its manager's name.
class CWorkerTimeLog : public CTimeLogWorker
{
public:
    explicit CWorkerTimeLog(CGLInstructionListMan& worker) : m_worker(worker) {}
    std::string GetTimeLogArg(const CMessage* pLine, const char* pszName) const override
    {
        return pLine ? m_worker.GetArgString(*pLine, pszName, 0) : std::string();
    }
    std::string GetTimeLogManagerName() const override { return m_worker.GetManagerName(); }

private:
    CGLInstructionListMan& m_worker;
};
} // namespace

void CGLInstructionListMan::SetTimeLogLine(int nSlot, const CMessage& line,
                                           std::initializer_list<std::string> fields)
{
    const CWorkerTimeLog worker(*this);
    std::string strLine = GetStatusText(nSlot);
    const std::string* f = fields.begin();
    switch (fields.size())
    {
    case 1:
        BuildTimeLogLine1(worker, &line, strLine, f[0]);
        break;
    case 2:
        BuildTimeLogLine2(worker, &line, strLine, f[0], f[1]);
        break;
    case 3:
        BuildTimeLogLine3(worker, &line, strLine, f[0], f[1], f[2]);
        break;
    case 4:
        BuildTimeLogLine4(worker, &line, strLine, f[0], f[1], f[2], f[3]);
        break;
    case 5:
        BuildTimeLogLine5(worker, &line, strLine, f[0], f[1], f[2], f[3], f[4]);
        break;
    default:
        return; // the commands log one to five fields
    }
    SetStatusText(nSlot, std::move(strLine));
}

// ---- Work timers ----

bool CGLInstructionListMan::RunBeforeWorkTimer(float& fTime)
{
    if (!RunWorkTimer(fTime))
        return false;
    TraceSlot(m_aStatusTexts[36].empty() ? 37 : 36, fTime);
    return true;
}

bool CGLInstructionListMan::RunAfterWorkTimer(float& fTime)
{
    TraceSlot(m_aStatusTexts[37].empty() ? 36 : 37, fTime);
    return RunWorkTimer(fTime);
}

// ---- Approach and leave motions ----

bool CGLInstructionListMan::MoveReach(float fTarget, float& fTime)
{
    return MoveValue(m_fForkTransfer, fTarget, m_fForkPalletTransferSpeed, fTime);
}

bool CGLInstructionListMan::MoveForkOffset(float fTarget, float& fTime)
{
    return MoveValue(m_afForkLateral[1], fTarget, m_fForkPalletTransferSpeed, fTime);
}

bool CGLInstructionListMan::MoveForkAngle(float fTarget, float& fTime)
{
    return MoveValue(m_fForkTurnAngle, fTarget, 150.0f * m_fForkPalletTransferSpeed, fTime);
}

// The angle and the offset move together; the pass is complete when both are.
namespace
{
bool MoveTogether(CGLInstructionListMan& w, float fAngle, float fOffset, float& fTime,
                  bool (CGLInstructionListMan::*angle)(float, float&),
                  bool (CGLInstructionListMan::*offset)(float, float&))
{
    float t1 = fTime, t2 = fTime;
    const bool a = (w.*angle)(fAngle, t1);
    const bool b = (w.*offset)(fOffset, t2);
    fTime = std::min(t1, t2);
    return a && b;
}
} // namespace

bool CGLInstructionListMan::SideForkApproach(float& fTime)
{
    bool bDone = false;
    switch (m_nCarryPose)
    {
    case 16:
        if ((bDone = MoveForkOffset(-0.6f, fTime)))
            m_nCarryPose = 19;
        break;
    case 17:
        if ((bDone = MoveForkOffset(0.6f, fTime)))
            m_nCarryPose = 18;
        break;
    case 20:
        if (MoveTogether(*this, -90.0f, -0.6f, fTime, &CGLInstructionListMan::MoveForkAngle,
                         &CGLInstructionListMan::MoveForkOffset))
            m_nCarryPose = 17;
        return false;
    case 21:
        if (MoveTogether(*this, 90.0f, 0.6f, fTime, &CGLInstructionListMan::MoveForkAngle,
                         &CGLInstructionListMan::MoveForkOffset))
            m_nCarryPose = 16;
        return false;
    default:
        bDone = MoveForkOffset(0.0f, fTime);
        break;
    }
    return bDone && (m_nCarryPose == 0 || m_nCarryPose == 18 || m_nCarryPose == 19);
}

bool CGLInstructionListMan::SideForkLeave(float& fTime)
{
    switch (m_nCarryPose)
    {
    case 0:
        return true;
    case 18:
        if (MoveForkOffset(0.0f, fTime))
            m_nCarryPose = 20;
        return false;
    case 19:
        if (MoveForkOffset(0.0f, fTime))
            m_nCarryPose = 21;
        return false;
    case 20:
        if (MoveForkOffset(-0.6f, fTime))
            m_nCarryPose = 22;
        return false;
    case 21:
        if (MoveForkOffset(0.6f, fTime))
            m_nCarryPose = 23;
        return false;
    case 22:
    case 23:
        // The angle stops at 0 rather than step past it: 90 degrees at 150 x speed take as long
        // as the 0.6 offset at speed, so only the last sub-step's overshoot is left out.
        if (MoveTogether(*this, 0.0f, 0.0f, fTime, &CGLInstructionListMan::MoveForkAngle,
                         &CGLInstructionListMan::MoveForkOffset))
        {
            m_nCarryPose = 0;
            return true;
        }
        return false;
    default:
        return true;
    }
}

bool CGLInstructionListMan::FrontForkApproach(float& fTime)
{
    if (m_nStepFlags & STEP_FLAG_SIDEWAYS)
    {
        switch (m_nCarryPose)
        {
        case 25:
        case 32:
            if (MoveTogether(*this, -90.0f, -0.6f, fTime, &CGLInstructionListMan::MoveForkAngle,
                             &CGLInstructionListMan::MoveForkOffset))
                m_nCarryPose = 28;
            return false;
        case 26:
        case 31:
            if (MoveTogether(*this, 90.0f, 0.6f, fTime, &CGLInstructionListMan::MoveForkAngle,
                             &CGLInstructionListMan::MoveForkOffset))
                m_nCarryPose = 27;
            return false;
        case 27:
            if (!MoveForkOffset(-0.6f, fTime))
                return false;
            m_nCarryPose = 0;
            return true;
        case 28:
            if (!MoveForkOffset(0.6f, fTime))
                return false;
            m_nCarryPose = 0;
            return true;
        default:
            return MoveForkOffset(1.2f, fTime);
        }
    }
    if (m_nCarryPose == 26)
        m_nCarryPose = 30;
    else if (m_nCarryPose == 27)
        m_nCarryPose = 29;
    if (m_nCarryPose == 29 || m_nCarryPose == 30)
    {
        if (!MoveTogether(*this, 0.0f, 0.0f, fTime, &CGLInstructionListMan::MoveForkAngle,
                          &CGLInstructionListMan::MoveForkOffset))
            return false;
        m_nCarryPose = 0;
    }
    if (!MoveReach(0.9f, fTime))
        return false;
    FinishHandlingPhase(fTime);
    return MoveReach(0.3f, fTime);
}

bool CGLInstructionListMan::FrontForkLeave(float& fTime)
{
    // The class of the walking action's last turn: 1 for a plain turn toward a point and for a
    // quarter turn of -90 degrees, 0 for one of +90.
    return MoveForkOffset(m_pGoto->SidewaysSide() == 1 ? 0.6f : -0.6f, fTime);
}

bool CGLInstructionListMan::ApproachMotion(float& fTime)
{
    switch (m_nForm)
    {
    case 1:
    case 8:
    case 100:
    case 104:
    case 4:
    case 102:
    case 103:
        return MoveReach(0.9f, fTime);
    case 2:
        return MoveHandHeight(true, fTime);
    case 3:
    case 101:
        return (m_nStepFlags & STEP_FLAG_SIDEWAYS) ? SideForkApproach(fTime)
                                                   : MoveReach(0.9f, fTime);
    case 7:
    {
        if (m_nStepFlags & STEP_FLAG_SIDEWAYS)
            return FrontForkApproach(fTime) &&
                   (m_nCarryPose == 0 || m_nCarryPose == 27 || m_nCarryPose == 28);
        if (m_nForkDirection == 1)
            return MoveReach(0.9f, fTime);
        // A fork through its whole approach (29, 30, turned straight) is at the device: another
        // pass would reach out again. Still turned to its side, it goes on turning back and
        // reaching out, however many sub-steps that takes.
        if ((m_nCarryPose == 29 || m_nCarryPose == 30) && m_fForkTurnAngle == 0.0f &&
            m_afForkLateral[1] == 0.0f)
            return true;
        if (!FrontForkApproach(fTime))
            return false;
        if (m_nCarryPose == 0)
            m_nCarryPose = m_nForkDirection == 0 ? 29 : 30;
        return true;
    }
    case 0:
    case 20:
    case 21:
        return MoveArms(m_afArmTarget[0], m_afArmTarget[1], fTime);
    default:
        if (m_nLineKind & 32u) // UNLOAD, DO_UNLOAD
            return MoveReach(0.9f, fTime);
        return MoveArms(m_afArmTarget[0], m_afArmTarget[1], fTime);
    }
}

bool CGLInstructionListMan::LeaveMotion(float& fTime)
{
    switch (m_nForm)
    {
    case 1:
    case 8:
    case 100:
    case 104:
    case 4:
    case 102:
    case 103:
    case 2:
        return MoveReach(0.0f, fTime);
    case 3:
    case 101:
        return (m_nStepFlags & STEP_FLAG_SIDEWAYS) ? SideForkLeave(fTime) : MoveReach(0.0f, fTime);
    case 7:
        if (m_nCarryPose == 0)
            m_nCarryPose = 18;
        return (m_nStepFlags & STEP_FLAG_SIDEWAYS) ? FrontForkLeave(fTime) : MoveReach(0.0f, fTime);
    case 0:
    case 20:
    case 21:
        return MoveArms(m_afArmPose[0], m_afArmPose[1], fTime);
    default:
        if (m_nLineKind & 32u)
            return MoveReach(0.0f, fTime);
        return MoveArms(m_afArmPose[0], m_afArmPose[1], fTime);
    }
}

int CGLInstructionListMan::ApproachStep(float& fTime)
{
    if ((m_nStepFlags & STEP_FLAG_APPROACH) && !ApproachMotion(fTime))
        return STEP_CONTINUE;
    if (m_nWorkState == ILM_STATE_APPROACH)
        FinishHandlingPhase(fTime);
    return STEP_CONTINUE;
}

int CGLInstructionListMan::LeaveStep(float& fTime)
{
    if (m_nCarryingMarker != 0 && (m_nLineKind & 16u)) // DELIVER..., UNLOAD...
        m_nCarryingMarker = 0;
    if ((m_nStepFlags & STEP_FLAG_LEAVE) && !LeaveMotion(fTime))
        return STEP_CONTINUE;
    FinishWaitingPhase(fTime);
    return STEP_CONTINUE;
}

// ---- Wake-ups ----

int CGLInstructionListMan::ResumeFromReport(const std::string& /*strReport*/)
{
    m_nWorkState = ILM_STATE_IDLE;
    ResetStepState(0);
    return 1;
}

int CGLInstructionListMan::ContinueAfterPassage(const std::string& strText, int /*nValue*/)
{
    m_strPassageText = strText;
    // Only a worker halted at a passage stop walks on; a call at any other time is noted only.
    if (m_nWorkState == ILM_STATE_HALT && m_nPassageStage != PASSAGE_NONE)
        WalkOnFromPassage();
    return 1;
}
