// The worker's way in and out of stock aisles: a walk from a cell of one aisle to a cell of
// another passes an exit of the first (its access given back there) and an entrance of the
// second, where the worker waits until the entrance admits it. The two legs run under pseudo
// keywords that stand in for the command's own, which comes back for the last leg so that the
// command's arrival runs at the cell.
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockIOpoint.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GotoAction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
constexpr const char* EXIT_KEYWORD = "GO_TO_EXIT_OF_STOCK";
constexpr const char* ENTRANCE_KEYWORD = "GO_TO_ENTRANCE_OF_STOCK";
// Settings kept by a route: the arrival values (18-21), the final goal (22-24) and the facing
// point (25-27) of the last leg.
constexpr int SETTING_ARRIVAL = 18;
constexpr int SETTING_GOAL = 22;
constexpr int SETTING_FACING = 25;
constexpr int TEXT_ENTRANCE_LOG = 31;
constexpr int TEXT_ENTRANCE_LOG2 = 32;

CGLStock* AisleStock(CGLElement* p)
{
    auto* pStock = CachedCast<CGLStock>(p);
    return pStock != nullptr && pStock->HasAisles() ? pStock : nullptr;
}

// The aisle an in/out point belongs to: the group of its rack; "" for a point without one.
std::string AisleOfPoint(CGLElement* pPoint)
{
    auto* pRack = pPoint != nullptr ? CachedCast<CGLRack>(pPoint->GetParentDevice()) : nullptr;
    return pRack != nullptr ? pRack->GetGroupName() : std::string();
}

bool HasHandMotions(int nForm)
{
    return nForm != 0 && nForm != 20 && nForm != 21;
}

// Where a routed walk to a cell of a stock ends: the cell's approach point on the side (on the
// floor, the worker's point when no rack holds the bay), and the point the worker faces there.
void CellGoal(CGLStock& stock, float wx, float wy, int nBank, int nBay, int nLevel, int nSide,
              float& gx, float& gz, float& fx, float& fh, float& fz)
{
    gx = wx;
    gz = wy;
    nSide == 1 ? stock.GetCellInputPoint2(wx, wy, nBank, nBay, &gx, &gz)
               : stock.GetCellInputPoint(wx, wy, nBank, nBay, &gx, &gz);
    fh = 0.0f;
    if (!stock.GetCellWorldPosition2(nBank, nBay, nLevel, &fx, &fh, &fz, nSide))
        fx = gx, fz = gz;
}
} // namespace

bool CGLInstructionListMan::HasAisleExit(CGLElement* pStock, int nBank, int nBay)
{
    CGLStock* p = AisleStock(pStock);
    return p != nullptr && p->HasExitPointInCellGroup(nBank, nBay);
}

bool CGLInstructionListMan::HasAisleEntrance(CGLElement* pStock, int nBank, int nBay)
{
    // While a barrier of the cell's aisle group is busy the aisle is not entered through its
    // points: the worker plans a free walk to the cell instead.
    CGLStock* p = AisleStock(pStock);
    return p != nullptr && p->HasEntryPointInCellGroup(nBank, nBay) &&
           !p->IsGroupBarrierBusy(p->GetGroupNameAt(nBank, nBay));
}

void CGLInstructionListMan::ClearStockRoute()
{
    m_nStockRouteLeg = ROUTE_LEG_NONE;
    m_pExitPoint = m_pEntrancePoint = m_pRouteTarget = nullptr;
    m_strSavedKeyword.clear();
    m_RouteNamesRead.clear();
}

// Four texts after the slots: a reader that knows only the slots cuts the list back to them, so
// the record keeps its form; without them a reopened worker would end its command where the
// leg ends, still holding the exit.
void CGLInstructionListMan::AppendStockRouteTexts(std::vector<std::string>& aSlots) const
{
    if (m_nStockRouteLeg != ROUTE_LEG_EXIT && m_nStockRouteLeg != ROUTE_LEG_ENTRANCE)
        return;
    auto name = [](const CGLElement* p) { return p != nullptr ? p->GetName() : std::string(); };
    aSlots.push_back(m_strSavedKeyword);
    aSlots.push_back(name(m_pExitPoint));
    aSlots.push_back(name(m_pEntrancePoint));
    aSlots.push_back(name(m_pRouteTarget));
}

void CGLInstructionListMan::TakeStockRouteTexts(const std::vector<std::string>& aSlots)
{
    ClearStockRoute();
    if (aSlots.size() != STATUS_TEXT_COUNT + 4)
        return;
    const std::string& strLeg = aSlots[TEXT_KEYWORD];
    m_nStockRouteLeg = strLeg == EXIT_KEYWORD       ? ROUTE_LEG_EXIT
                       : strLeg == ENTRANCE_KEYWORD ? ROUTE_LEG_ENTRANCE
                                                    : ROUTE_LEG_NONE;
    if (m_nStockRouteLeg == ROUTE_LEG_NONE)
        return;
    m_strSavedKeyword = aSlots[STATUS_TEXT_COUNT];
    m_RouteNamesRead.assign(aSlots.begin() + STATUS_TEXT_COUNT + 1, aSlots.end());
}

void CGLInstructionListMan::ResolveStockRouteNames()
{
    if (m_RouteNamesRead.size() == 3 && m_pDocument != nullptr)
    {
        auto find = [this](const std::string& s)
        { return s.empty() ? nullptr : m_pDocument->FindElementByName(s); };
        m_pExitPoint = find(m_RouteNamesRead[0]);
        m_pEntrancePoint = find(m_RouteNamesRead[1]);
        m_pRouteTarget = find(m_RouteNamesRead[2]);
    }
    m_RouteNamesRead.clear();
}

bool CGLInstructionListMan::GoViaStockEntrances(CGLElement* pTarget, float a1, float a2, float a3,
                                                float a4, int nSide)
{
    return StartAisleRoute(pTarget, a1, a2, a3, a4, nSide, true, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

// With bCell the walk goes to the cell in work of the target (its approach point on the side is
// the final goal); otherwise to the given goal and facing point, and only the way out of the
// worker's aisle is routed.
bool CGLInstructionListMan::StartAisleRoute(CGLElement* pTarget, float a1, float a2, float a3,
                                            float a4, int nSide, bool bCell, float gx, float gz,
                                            float fx, float fh, float fz)
{
    m_pExitPoint = m_pEntrancePoint = nullptr;
    if (m_nDevicePath == 0)
        return false;
    CGLStock* pFrom = m_strViaPoint.empty() || m_pDocument == nullptr
                          ? nullptr
                          : dynamic_cast<CGLStock*>(m_pDocument->FindElementByName(m_strViaPoint));
    if (bCell)
    {
        if (nSide == 1)
            m_nWorkFlags |= WORK_FLAG_PICK_SIDE;
        else
            m_nWorkFlags &= ~WORK_FLAG_PICK_SIDE;
    }
    const int nFromBank = m_anLastCell[0], nFromBay = m_anLastCell[1];
    const int nBank = m_anCellInWork[0], nBay = m_anCellInWork[1], nLevel = m_anCellInWork[2];
    if (bCell && pFrom != nullptr && pTarget == pFrom &&
        pFrom->IsSameGroup(nFromBank, nFromBay, nBank, nBay))
        return false;
    if (pFrom != nullptr && pFrom->OpensAislesOnRequest())
        return false;
    const bool bExit = HasAisleExit(pFrom, nFromBank, nFromBay);
    const bool bEntrance = bCell && HasAisleEntrance(pTarget, nBank, nBay);
    auto* pTargetStock = CachedCast<CGLStock>(pTarget);
    auto* pMovable = bCell && pTargetStock != nullptr && pTargetStock->OpensAislesOnRequest()
                         ? CachedCast<CGLMovableStock>(pTargetStock)
                         : nullptr;
    if (!bExit && !bEntrance)
        return false;
    const float wx = GetLocalX(), wy = m_fPositionY;
    if (bCell)
    {
        gx = wx;
        gz = wy;
        float cx = 0.0f, ch = 0.0f, cz = 0.0f;
        if (pTargetStock != nullptr)
            CellGoal(*pTargetStock, wx, wy, nBank, nBay, nLevel, nSide, gx, gz, cx, ch, cz);
        else if (pTarget != nullptr && pTarget->GetCellPosition(nBank, nBay, nLevel, &cx, &ch, &cz))
            gx = cx, gz = cz;
        fx = cx;
        fh = ch;
        fz = cz;
    }
    // Only a cell walk leads into the target's aisle; any other walk ends outside the stocks.
    m_pRouteTarget = bCell ? pTarget : nullptr;
    m_aFloatSettings[SETTING_ARRIVAL] = a1;
    m_aFloatSettings[SETTING_ARRIVAL + 1] = a3;
    m_aFloatSettings[SETTING_ARRIVAL + 2] = a2;
    m_aFloatSettings[SETTING_ARRIVAL + 3] = a4;
    float ex = wx, ez = wy; // the goal in front of the chosen point; none chosen: here
    if (bExit && bEntrance)
    {
        const std::string strExitAisle = pFrom->GetGroupNameAt(nFromBank, nFromBay);
        CElementList candidates;
        pTargetStock->CollectEntryPointsOfCellGroup(nBank, nBay, candidates);
        CGLStockIOpoint* pEntrance = nullptr;
        m_pExitPoint = pFrom->MakeRouteToGroupPoint(strExitAisle, candidates, wx, wy, gx, gz, &ex,
                                                    &ez, &pEntrance);
        m_pEntrancePoint = pEntrance;
        GoToExitOfStock(strExitAisle, gx, 0.0f, gz, fx, fh, fz, ex, ez);
        return true;
    }
    if (bExit && pMovable != nullptr)
    {
        // The ends of the aisle toward the worker's bank stand in for entrances while the exit
        // is chosen; they are not kept.
        int bFront = 0, bBack = 0;
        float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
        pMovable->GetAisleEndPoints(nFromBank, &bFront, &ax, &ay, &bBack, &bx, &by);
        std::vector<std::unique_ptr<CGLStockIOpoint>> ends;
        CElementList candidates;
        if (bFront)
            ends.push_back(std::make_unique<CGLStockIOpoint>(ax, 0.0f, ay, "", 0, nullptr));
        if (bBack)
            ends.push_back(std::make_unique<CGLStockIOpoint>(bx, 0.0f, by, "", 0, nullptr));
        for (const auto& p : ends)
            candidates.push_back(p.get());
        const std::string strExitAisle = pFrom->GetGroupNameAt(nFromBank, nFromBay);
        // No goal in front of the target's bank: the worker's bank and bay are another stock's
        // numbers and name no bank of the target, so the choice weighs the ends from here.
        m_pExitPoint = pFrom->MakeRouteToGroupPoint(strExitAisle, candidates, wx, wy, wx, wy, &ex,
                                                    &ez, nullptr);
        m_pEntrancePoint = nullptr;
        GoToExitOfStock(strExitAisle, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, ex, ez);
        return true;
    }
    if (bExit)
    {
        const std::string strExitAisle = pFrom->GetGroupNameAt(nFromBank, nFromBay);
        m_pExitPoint = pFrom->ChooseExitPoint(strExitAisle, wx, wy, gx, gz, &ex, &ez);
        GoToExitOfStock(strExitAisle, gx, 0.0f, gz, fx, fh, fz, ex, ez);
        return true;
    }
    const std::string strEntranceAisle = pTargetStock->GetGroupNameAt(nBank, nBay);
    m_pEntrancePoint = pTargetStock->ChooseEntryPoint(strEntranceAisle, wx, wy, gx, gz, &ex, &ez);
    GoToEntranceOfStock(strEntranceAisle, gx, 0.0f, gz, fx, fh, fz, ex, ez);
    return true;
}

void CGLInstructionListMan::BeginStockRouteLeg(const float afFinal[6], const char* pszKeyword,
                                               int nLeg)
{
    for (int i = 0; i < 6; ++i)
        m_aFloatSettings[SETTING_GOAL + i] = afFinal[i];
    m_strSavedKeyword = m_aStatusTexts[TEXT_KEYWORD];
    m_aStatusTexts[TEXT_KEYWORD] = pszKeyword;
    m_nStockRouteLeg = nLeg;
}

void CGLInstructionListMan::WalkToStockPoint(CGLElement* pPoint, float ex, float ez)
{
    auto* pDoc = DocumentOf(this);
    CObstacleMap* pMap = pDoc != nullptr ? pDoc->GetObstacleMap(m_nFloor) : nullptr;
    m_pGoto->GotoPlanned(pMap, m_fRotationZ, GetLocalX(), m_fPositionY, ex, ez,
                         m_aFloatSettings[12], HasHandMotions(m_nForm) ? 1 : 0);
    float px = ex, ph = 0.0f, pz = ez;
    if (auto* pIOPoint = dynamic_cast<CGLStockIOpoint*>(pPoint))
        pIOPoint->GetCentre(&px, &ph, &pz);
    SetFacePoint(px, ph, pz);
    m_nWorkState = ILM_STATE_WALK;
    m_pGoto->PlanPathFromCurrent(pMap, m_fRotationZ, GetLocalX(), m_fPositionY,
                                 m_aFloatSettings[13]);
}

void CGLInstructionListMan::GoToExitOfStock(const std::string& strAisle, float gx, float gh,
                                            float gz, float fx, float fh, float fz, float ex,
                                            float ez)
{
    const float afFinal[6] = {gx, gh, gz, fx, fh, fz};
    BeginStockRouteLeg(afFinal, EXIT_KEYWORD, ROUTE_LEG_EXIT);
    m_pGoto->SetPlanningName(0, m_strViaPoint);
    m_pGoto->SetPlanningName(1, strAisle);
    m_pGoto->SetPlanningName(2, "");
    m_pGoto->SetPlanningName(3, "");
    m_pGoto->SetPlanningMode(3);
    WalkToStockPoint(m_pExitPoint, ex, ez);
}

void CGLInstructionListMan::GoToEntranceOfStock(const std::string& strAisle, float gx, float gh,
                                                float gz, float fx, float fh, float fz, float ex,
                                                float ez)
{
    const float afFinal[6] = {gx, gh, gz, fx, fh, fz};
    BeginStockRouteLeg(afFinal, ENTRANCE_KEYWORD, ROUTE_LEG_ENTRANCE);
    m_pGoto->SetPlanningName(2, m_aStatusTexts[TEXT_TARGET_DEVICE]);
    m_pGoto->SetPlanningName(3, strAisle);
    m_pGoto->SetPlanningMode(1);
    WalkToStockPoint(m_pEntrancePoint, ex, ez);
    m_strViaPoint = m_aStatusTexts[TEXT_TARGET_DEVICE];
}

void CGLInstructionListMan::ArriveAtStockExit()
{
    // In one-way mode the walk checks for collisions only inside an aisle.
    if ((m_nDisplayFlags & 0x5) == 0x5)
        m_pGoto->SetCollisionCheck(0);
    const std::string strExitAisle = AisleOfPoint(m_pExitPoint);
    if (m_pExitPoint != nullptr)
        m_pExitPoint->ReleaseAccess(this, strExitAisle, nullptr, nullptr);
    m_pExitPoint = nullptr;
    m_aStatusTexts[TEXT_KEYWORD] = m_strSavedKeyword;
    m_nStockRouteLeg = ROUTE_LEG_NONE;
    const float* s = m_aFloatSettings.data();
    m_pGoto->SetPlanningName(0, m_strViaPoint);
    m_pGoto->SetPlanningName(1, strExitAisle);
    if (auto* pEntrance = dynamic_cast<CGLStockIOpoint*>(m_pEntrancePoint))
    {
        m_pGoto->SetPlanningMode(5);
        // An in/out point's input point is its back end, where walkers enter (and where the
        // entrance choosers plan to).
        float nx = 0.0f, nh = 0.0f, nz = 0.0f;
        pEntrance->GetBackEnd(&nx, &nh, &nz);
        GoToEntranceOfStock(AisleOfPoint(pEntrance), s[SETTING_GOAL], s[SETTING_GOAL + 1],
                            s[SETTING_GOAL + 2], s[SETTING_FACING], s[SETTING_FACING + 1],
                            s[SETTING_FACING + 2], nx, nz);
        return;
    }
    m_pGoto->SetPlanningName(2, "");
    m_pGoto->SetPlanningName(3, "");
    m_pGoto->SetPlanningMode(4);
    auto* pDoc = DocumentOf(this);
    CObstacleMap* pMap = pDoc != nullptr ? pDoc->GetObstacleMap(m_nFloor) : nullptr;
    const int nFilter = HasHandMotions(m_nForm) ? 1 : 0;
    auto* pTarget = dynamic_cast<CGLStock*>(m_pRouteTarget);
    auto* pMovable = pTarget != nullptr && pTarget->OpensAislesOnRequest()
                         ? dynamic_cast<CGLMovableStock*>(pTarget)
                         : nullptr;
    if (pMovable != nullptr)
    {
        // On into the movable stock: to the end of the cell's aisle, which it opens on request.
        // The route kept no facing point for it, so the worker faces the cell as on a walk
        // there without an exit (not the model's origin).
        float afFace[3] = {};
        pMovable->GetCellWorldPosition(m_anCellInWork[0], m_anCellInWork[1], m_anCellInWork[2],
                                       &afFace[0], &afFace[1], &afFace[2]);
        SetFacePoint(afFace[0], afFace[1], afFace[2]);
        SetArmTargets(s[SETTING_ARRIVAL], s[SETTING_ARRIVAL + 2], s[SETTING_ARRIVAL + 1],
                      s[SETTING_ARRIVAL + 3]);
        WalkToCellOfMovableStock(pTarget->GetName(), m_anCellInWork[0], m_anCellInWork[1]);
        return;
    }
    else
    {
        const bool bAisles = pTarget != nullptr && pTarget->HasAisles();
        SetFacePoint(s[SETTING_FACING], s[SETTING_FACING + 1], s[SETTING_FACING + 2]);
        if (bAisles)
            SetArmTargets(s[SETTING_ARRIVAL], s[SETTING_ARRIVAL + 2], s[SETTING_ARRIVAL + 1],
                          s[SETTING_ARRIVAL + 3]);
        m_pGoto->PlanPathVia(pMap, 1, GetLocalX(), m_fPositionY, s[SETTING_GOAL],
                             s[SETTING_GOAL + 2], s[12], nFilter);
        m_pGoto->PlanPathFromCurrent(pMap, m_fRotationZ, GetLocalX(), m_fPositionY, s[13]);
        m_strViaPoint = bAisles ? pTarget->GetName() : std::string();
    }
    m_nWorkState = ILM_STATE_WALK;
}

bool CGLInstructionListMan::ArriveAtStockEntrance(double dTime)
{
    if ((m_nDisplayFlags & 0x5) == 0x5)
        m_pGoto->SetCollisionCheck(1);
    const std::string strAisle = AisleOfPoint(m_pEntrancePoint);
    auto writeLog = [&](int nSlot)
    {
        std::string& strText = m_aStatusTexts[nSlot];
        if (strText.empty())
            return;
        Trace(0, 4,
              strText + "," + m_strViaPoint + "," +
                  (m_pEntrancePoint != nullptr ? m_pEntrancePoint->GetName() : std::string()) +
                  "," + strAisle,
              static_cast<double>(m_fSubStepTime) - dTime);
        strText.clear();
    };
    writeLog(TEXT_ENTRANCE_LOG);
    if (m_pEntrancePoint != nullptr &&
        m_pEntrancePoint->RequestAccess(this, strAisle, nullptr, nullptr, 0) == 0)
    {
        m_nWorkFlags |= WORK_FLAG_ACCESS_WAIT;
        return false;
    }
    m_nWorkFlags &= ~WORK_FLAG_ACCESS_WAIT;
    writeLog(TEXT_ENTRANCE_LOG2);
    m_pEntrancePoint = nullptr;
    m_aStatusTexts[TEXT_KEYWORD] = m_strSavedKeyword;
    m_nStockRouteLeg = ROUTE_LEG_NONE;
    m_pGoto->SetPlanningName(0, "");
    m_pGoto->SetPlanningName(1, "");
    m_pGoto->SetPlanningName(2, m_strViaPoint);
    m_pGoto->SetPlanningName(3, strAisle);
    m_pGoto->SetPlanningMode(2);
    const float* s = m_aFloatSettings.data();
    SetFacePoint(s[SETTING_FACING], s[SETTING_FACING + 1], s[SETTING_FACING + 2]);
    SetArmTargets(s[SETTING_ARRIVAL], s[SETTING_ARRIVAL + 2], s[SETTING_ARRIVAL + 1],
                  s[SETTING_ARRIVAL + 3]);
    auto* pDoc = DocumentOf(this);
    CObstacleMap* pMap = pDoc != nullptr ? pDoc->GetObstacleMap(m_nFloor) : nullptr;
    m_pGoto->PlanPath(pMap, 1, GetLocalX(), m_fPositionY, s[SETTING_GOAL], s[SETTING_GOAL + 2],
                      s[12], HasHandMotions(m_nForm) ? 1 : 0);
    m_pGoto->PlanPathFromCurrent(pMap, m_fRotationZ, GetLocalX(), m_fPositionY, s[13]);
    m_nWorkState = ILM_STATE_WALK;
    return true;
}

// ---- Movable stocks ----

namespace
{
CGLMovableStock* MovableStockOf(CGLElement* p)
{
    return p != nullptr && p->IsMovableStock() ? dynamic_cast<CGLMovableStock*>(p) : nullptr;
}

// Closer than this the worker stands at a point and no leg is walked to it.
constexpr float AT_POINT = 1e-3f;

// The stock has a request of the worker that is not served yet (a walk started again from the
// aisle's end must not queue a second one, which would open the aisle for no one).
bool WaitsAt(const CGLMovableStock& stock, const CGLElement& worker)
{
    auto isOf = [&worker](const CMessage* p)
    { return p != nullptr && p->GetStringParam("MAN_NAME") == worker.m_strName; };
    const std::vector<CMessage*>& queue = stock.GetRequestQueue();
    return isOf(stock.GetCurrentRequest()) || std::any_of(queue.begin(), queue.end(), isOf);
}
} // namespace

CGLMovableStock* CGLInstructionListMan::GetMovableStockStoodIn()
{
    if (m_strViaPoint.empty() || m_pDocument == nullptr)
        return nullptr;
    CGLMovableStock* pStock = MovableStockOf(m_pDocument->FindElementByName(m_strViaPoint));
    return pStock != nullptr && pStock->HasOpenAisle(this) ? pStock : nullptr;
}

void CGLInstructionListMan::LeaveMovableStocks()
{
    CGLElement* apStocks[4] = {m_pMovableStock, m_pLeftStock, nullptr, nullptr};
    if (m_pDocument != nullptr)
    {
        apStocks[2] = m_pDocument->FindElementByName(m_strViaPoint);
        apStocks[3] = m_pDocument->FindElementByName(m_strPassageElement);
    }
    for (CGLElement* p : apStocks)
        if (CGLMovableStock* pStock = MovableStockOf(p))
            pStock->ForgetWorker(this);
    ClearPassage();
}

void CGLInstructionListMan::ClearPassage()
{
    m_nPassageStage = PASSAGE_NONE;
    m_nPassageCount = 0;
    m_strPassageElement.clear();
    m_pLeftStock = nullptr;
}

void CGLInstructionListMan::GetPassagePoint(CGLMovableStock* pStock, int nBank, float& x, float& y)
{
    int bFront = 0, bBack = 0;
    float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
    pStock->GetAisleEndPoints(nBank, &bFront, &ax, &ay, &bBack, &bx, &by);
    const float wx = GetLocalX(), wy = m_fPositionY;
    if (bFront && (!bBack || std::hypot(ax - wx, ay - wy) <= std::hypot(bx - wx, by - wy)))
        x = ax, y = ay;
    else if (bBack)
        x = bx, y = by;
    else // both ends walled: the aisle's end toward the worker
        pStock->GetAislePoint(wx, wy, nBank, 1, &x, &y);
}

// A movable stock offers its aisle only on request (open at a bank, its end points, the point
// beside a cell, release), so every passage is built from those: along the open aisle, out by
// its end (released there, or asking the same stock for another bank), on to another stock's
// entrance, or from outside to the aisle's end, where the worker asks and waits.
void CGLInstructionListMan::WalkToCellOfMovableStock(const std::string& strName, int nBank,
                                                     int nBay)
{
    CGLElement* pElement =
        m_pDocument != nullptr ? m_pDocument->FindElementByName(strName) : nullptr;
    CGLMovableStock* pTarget = MovableStockOf(pElement);
    CGLMovableStock* pFrom = GetMovableStockStoodIn();
    if (pElement == nullptr || (pTarget == nullptr && pFrom == nullptr))
        return;
    auto* pDoc = DocumentOf(this);
    CObstacleMap* pMap = pDoc != nullptr ? pDoc->GetObstacleMap(m_nFloor) : nullptr;
    const float wx = GetLocalX(), wy = m_fPositionY;
    ClearPassage();
    m_pMovableStock = pTarget;
    m_strPassageNumber = std::to_string(nBank);
    m_pGoto->SetPlanningMode(0);
    for (int i = 0; i < 4; ++i)
        m_pGoto->SetPlanningName(i, "");
    m_pEntrancePoint = nullptr;
    if (pFrom != nullptr && pFrom == pTarget && pTarget->IsOpenFor(this, nBank))
    {
        // Inside the aisle already: along it to the cell.
        float cx = wx, cy = wy;
        pTarget->GetCellAislePoint(nBank, nBay, 1.5f * m_fZScale, &cx, &cy);
        m_pGoto->GotoDirect(m_fRotationZ, wx, wy, cx, cy);
    }
    else if (pFrom != nullptr && pTarget == nullptr &&
             LeaveMovableStockForEntrance(pFrom, pElement, nBank, nBay))
    {
        // Started: out by the end of the aisle that suits the entrance best.
    }
    else if (pFrom != nullptr)
    {
        // Out through the end of the aisle the worker stands in; a target elsewhere than in a
        // movable stock is the goal the caller kept.
        m_nPassageStage = PASSAGE_LEAVE;
        // One stop per stock: at its aisle's end the same stock's own request moves the aisle.
        m_nPassageCount = pTarget != nullptr && pTarget != pFrom ? 2 : 1;
        m_strPassageElement = pFrom->GetName();
        m_pLeftStock = pFrom;
        if (pTarget == nullptr)
        {
            float afGoal[3] = {}, afFace[3] = {};
            GetCellWalkPoints(pElement, nBank, nBay, m_anCellInWork[2],
                              (m_nWorkFlags & WORK_FLAG_PICK_SIDE) != 0 ? 1 : 0, afGoal, afFace);
            for (int i = 0; i < 3; ++i)
                m_aFloatSettings[SETTING_GOAL + i] = afGoal[i];
        }
        float px = wx, py = wy;
        GetPassagePoint(pFrom, pFrom->GetOpenBank(this), px, py);
        m_pGoto->GotoDirect(m_fRotationZ, wx, wy, px, py);
    }
    else
    {
        // From outside to the end of the bank's aisle, where the worker asks for it.
        m_nPassageStage = PASSAGE_ENTER;
        m_nPassageCount = 1;
        m_strPassageElement = pTarget->GetName();
        float px = wx, py = wy;
        GetPassagePoint(pTarget, nBank, px, py);
        m_pGoto->GotoPlanned(pMap, m_fRotationZ, wx, wy, px, py, m_aFloatSettings[12],
                             HasHandMotions(m_nForm) ? 1 : 0);
        m_pGoto->PlanPathFromCurrent(pMap, m_fRotationZ, wx, wy, m_aFloatSettings[13]);
    }
    // As after any cell walk, only a stock with aisles stays the via-point.
    auto* pStock = dynamic_cast<CGLStock*>(pElement);
    m_strViaPoint = pStock != nullptr && pStock->HasAisles() ? strName : std::string();
    m_nWorkState = ILM_STATE_WALK;
}

bool CGLInstructionListMan::LeaveMovableStockForEntrance(CGLMovableStock* pFrom,
                                                         CGLElement* pTarget, int nBank, int nBay)
{
    CGLStock* pStock = AisleStock(pTarget);
    if (m_nDevicePath == 0 || pStock == nullptr || pStock->OpensAislesOnRequest() ||
        !HasAisleEntrance(pStock, nBank, nBay))
        return false;
    const int nSide = (m_nWorkFlags & WORK_FLAG_PICK_SIDE) != 0 ? 1 : 0;
    const float wx = GetLocalX(), wy = m_fPositionY;
    float gx = wx, gz = wy, fx = 0.0f, fh = 0.0f, fz = 0.0f;
    CellGoal(*pStock, wx, wy, nBank, nBay, m_anCellInWork[2], nSide, gx, gz, fx, fh, fz);
    // The open ends of the aisle are the exits of the choice; they live only as long as it.
    int bFront = 0, bBack = 0;
    float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
    pFrom->GetAisleEndPoints(pFrom->GetOpenBank(this), &bFront, &ax, &ay, &bBack, &bx, &by);
    CGLStockIOpoint front(ax, 0.0f, ay, "", 0, nullptr), back(bx, 0.0f, by, "", 0, nullptr);
    CElementList ends;
    if (bFront)
        ends.push_back(&front);
    if (bBack)
        ends.push_back(&back);
    CGLStockIOpoint* pEnd = nullptr;
    float ex = gx, ez = gz;
    CGLStockIOpoint* pEntrance = pStock->MakeRouteToGroupPoint2(
        pStock->GetGroupNameAt(nBank, nBay), ends, wx, wy, gx, gz, &ex, &ez, &pEnd);
    if (pEntrance == nullptr || pEnd == nullptr)
        return false;
    float px = wx, ph = 0.0f, py = wy;
    pEnd->GetCentre(&px, &ph, &py);
    // The route's length and time are not kept: nothing reads them, and the walk records its own.
    // What the entrance's arrival needs for the last leg: the arrival values (in the order the
    // aisle routes keep them), the goal and the facing point at the cell.
    m_aFloatSettings[SETTING_ARRIVAL] = m_afArmTarget[0];
    m_aFloatSettings[SETTING_ARRIVAL + 1] = m_afArmSpeed[0];
    m_aFloatSettings[SETTING_ARRIVAL + 2] = m_afArmTarget[1];
    m_aFloatSettings[SETTING_ARRIVAL + 3] = m_afArmSpeed[1];
    const float afFinal[6] = {gx, 0.0f, gz, fx, fh, fz};
    for (int i = 0; i < 6; ++i)
        m_aFloatSettings[SETTING_GOAL + i] = afFinal[i];
    m_pEntrancePoint = pEntrance;
    m_pRouteTarget = pStock;
    m_nPassageStage = PASSAGE_LEAVE;
    m_nPassageCount = 1;
    m_strPassageElement = pFrom->GetName();
    m_pLeftStock = pFrom;
    m_pGoto->GotoDirect(m_fRotationZ, wx, wy, px, py);
    return true;
}

void CGLInstructionListMan::WalkIntoMovableStock(float x, float z, float y, float fx, float fz,
                                                 float fy)
{
    CGLMovableStock* pFrom = GetMovableStockStoodIn();
    if (pFrom == nullptr)
        return;
    m_pEntrancePoint = nullptr;
    const float afGoal[3] = {x, z, y};
    for (int i = 0; i < 3; ++i)
        m_aFloatSettings[SETTING_GOAL + i] = afGoal[i];
    SetFacePoint(fx, fz, fy);
    ClearPassage();
    m_pMovableStock = nullptr;
    m_nPassageStage = PASSAGE_LEAVE;
    m_nPassageCount = 1;
    m_strPassageElement = pFrom->GetName();
    m_pLeftStock = pFrom;
    const float wx = GetLocalX(), wy = m_fPositionY;
    float px = wx, py = wy;
    GetPassagePoint(pFrom, pFrom->GetOpenBank(this), px, py);
    m_pGoto->GotoDirect(m_fRotationZ, wx, wy, px, py);
    m_strViaPoint.clear();
    m_nWorkState = ILM_STATE_WALK;
}

bool CGLInstructionListMan::StopForPassage()
{
    --m_nPassageCount;
    auto* pTarget = MovableStockOf(m_pMovableStock);
    const int nBank = std::atoi(m_strPassageNumber.c_str());
    if (m_nPassageStage == PASSAGE_LEAVE)
    {
        // After a read the stock is found again by its name, once.
        if (m_pLeftStock == nullptr && m_pDocument != nullptr)
            m_pLeftStock = MovableStockOf(m_pDocument->FindElementByName(m_strPassageElement));
        CGLMovableStock* pLeft = MovableStockOf(m_pLeftStock);
        m_nWorkState = ILM_STATE_HALT;
        if (pLeft != nullptr && pLeft == pTarget)
        {
            // Another bank of the same stock: its own request goes first, the aisle moves.
            m_nPassageStage = PASSAGE_ENTER;
            pTarget->RequestOpen(this, nBank);
        }
        else if (pLeft != nullptr && pLeft->HasOpenAisle(this))
            pLeft->ReleaseStock(this, 0, 0); // tells the worker at once to go on
        else
            WalkOnFromPassage();
        return true;
    }
    if (m_nPassageStage != PASSAGE_ENTER || pTarget == nullptr)
    {
        // The stock went away during the walk: the walk ends here.
        ClearPassage();
        return false;
    }
    m_nWorkState = ILM_STATE_HALT;
    if (pTarget->IsOpenFor(this, nBank))
        WalkOnFromPassage();
    else if (!WaitsAt(*pTarget, *this))
        pTarget->RequestOpen(this, nBank);
    return true;
}

void CGLInstructionListMan::WalkOnFromPassage()
{
    auto* pDoc = DocumentOf(this);
    CObstacleMap* pMap = pDoc != nullptr ? pDoc->GetObstacleMap(m_nFloor) : nullptr;
    const int nFilter = HasHandMotions(m_nForm) ? 1 : 0;
    const float wx = GetLocalX(), wy = m_fPositionY;
    const int nBank = std::atoi(m_strPassageNumber.c_str()), nBay = m_anCellInWork[1];
    auto* pTarget = MovableStockOf(m_pMovableStock);
    m_nWorkState = ILM_STATE_WALK;
    if (m_nPassageStage == PASSAGE_LEAVE && pTarget != nullptr && pTarget != m_pLeftStock)
    {
        // Out of one movable stock: on to the end of the target's aisle.
        m_nPassageStage = PASSAGE_ENTER;
        m_strPassageElement = pTarget->GetName();
        m_pLeftStock = nullptr;
        float px = wx, py = wy;
        GetPassagePoint(pTarget, nBank, px, py);
        m_pGoto->GotoPlanned(pMap, m_fRotationZ, wx, wy, px, py, m_aFloatSettings[12], nFilter);
        m_pGoto->PlanPathFromCurrent(pMap, m_fRotationZ, wx, wy, m_aFloatSettings[13]);
        return;
    }
    if (m_nPassageStage == PASSAGE_ENTER && pTarget != nullptr)
    {
        // The aisle is open: to its end when the worker does not stand there, then along it.
        float px = wx, py = wy, cx = wx, cy = wy;
        GetPassagePoint(pTarget, nBank, px, py);
        pTarget->GetCellAislePoint(nBank, nBay, 1.5f * m_fZScale, &cx, &cy);
        if (std::hypot(px - wx, py - wy) > AT_POINT)
        {
            m_pGoto->GotoDirect(m_fRotationZ, wx, wy, px, py);
            m_pGoto->AddPathPoint(cx, cy);
        }
        else
            m_pGoto->GotoDirect(m_fRotationZ, wx, wy, cx, cy);
        ClearPassage();
        return;
    }
    // Out of the stock to the goal kept when the walk started: through the entrance chosen
    // with the aisle's end, or on a free walk.
    const float* s = m_aFloatSettings.data();
    ClearPassage();
    if (auto* pEntrance = dynamic_cast<CGLStockIOpoint*>(m_pEntrancePoint))
    {
        float nx = 0.0f, nh = 0.0f, nz = 0.0f;
        pEntrance->GetBackEnd(&nx, &nh, &nz);
        GoToEntranceOfStock(AisleOfPoint(pEntrance), s[SETTING_GOAL], s[SETTING_GOAL + 1],
                            s[SETTING_GOAL + 2], s[SETTING_FACING], s[SETTING_FACING + 1],
                            s[SETTING_FACING + 2], nx, nz);
        return;
    }
    m_pGoto->GotoPlanned(pMap, m_fRotationZ, wx, wy, s[SETTING_GOAL], s[SETTING_GOAL + 2], s[12],
                         nFilter);
    m_pGoto->PlanPathFromCurrent(pMap, m_fRotationZ, wx, wy, s[13]);
}
