#include "workers/LocationRouteMaker.h"

#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "geometry/Vect3f.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GLStraightStairway.h"
#include "workers/walking/GotoAction.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CLocationRoutePoint, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLocationRouteMaker, CObject, VERSIONABLE_SCHEMA | 1)

void CLocationRoutePoint::Serialize(CArchive& ar)
{
    std::int32_t nFormat = 1;
    ar.Field(nFormat); // read and not used
    std::int32_t nCount = GetPointCount();
    ar.Field(nCount);
    if (ar.IsStoring())
    {
        for (double d : m_aPoints)
            ar << d;
        return;
    }
    if (nCount < 0)
        throw CArchiveException(CArchiveException::generic, "route: negative point count");
    ar.CheckCount(static_cast<std::uint64_t>(nCount) * 3, sizeof(double));
    m_aPoints.resize(static_cast<std::size_t>(nCount) * 3);
    for (double& d : m_aPoints)
    {
        ar >> d;
        if (!std::isfinite(d))
            throw CArchiveException(CArchiveException::generic, "route: a point is not a number");
    }
}

CLocationRouteMaker::~CLocationRouteMaker()
{
    for (CLocationRoutePoint* p : m_Routes)
        delete p;
}

void CLocationRouteMaker::Serialize(CArchive& ar)
{
    std::int32_t nFormat = 1;
    ar.Field(nFormat); // read and not used
    if (ar.IsStoring())
    {
        ar.WriteObjectList(m_Routes);
        return;
    }
    for (CLocationRoutePoint* p : m_Routes)
        delete p;
    m_Routes.clear();
    ar.ReadOwnedObjectList(m_Routes);
    std::erase(m_Routes, nullptr);
}

void CLocationRouteMaker::ClearRoutes()
{
    if (m_bKeep != 0)
        return;
    for (CLocationRoutePoint* p : m_Routes)
        delete p;
    m_Routes.clear();
}

void CLocationRouteMaker::AddRoute(CGLElement& worker, const std::vector<double>& planned,
                                   double& dLength)
{
    dLength = 0.0;
    const std::size_t nPlanned = planned.size() / 3;
    if (nPlanned < 2)
        return;
    double x = 0.0, h = 0.0, y = 0.0;
    worker.GetPositionAsDouble(nullptr, &x, &h, &y);
    // A worker on a carrier stands in the carrier's frame; the planned points are the model's.
    if (CGLElement* pCarrier = worker.IsAttached() != 0 ? worker.GetAttachedTo() : nullptr)
    {
        CVect3f at(x, h, y);
        pCarrier->LocalToWorld(at);
        x = at.x;
        h = at.y;
        y = at.z;
    }
    auto* pRoute = new CLocationRoutePoint;
    pRoute->m_aPoints = {x, h, y};
    for (std::size_t i = 0; i < nPlanned; ++i)
    {
        const double nx = planned[3 * i], nh = planned[3 * i + 1], ny = planned[3 * i + 2];
        dLength += std::sqrt((nx - x) * (nx - x) + (nh - h) * (nh - h) + (ny - y) * (ny - y));
        pRoute->m_aPoints.insert(pRoute->m_aPoints.end(), {nx, nh, ny});
        x = nx;
        h = nh;
        y = ny;
    }
    m_Routes.push_back(pRoute);
}

void CLocationRouteMaker::DrawRoutes() const
{
    if (m_Routes.empty())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    for (const CLocationRoutePoint* p : m_Routes)
    {
        glVertexPointer(3, GL_DOUBLE, 0, p->m_aPoints.data());
        glDrawArrays(GL_LINE_STRIP, 0, p->GetPointCount());
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

// ---- The route list file ----

void CLocationRouteMaker::CollectTargets(const std::vector<CGLElement*>& elements,
                                         std::vector<CGLStock*>& targets)
{
    for (CGLElement* p : elements)
        if (auto* pManager = dynamic_cast<CGLStockPalletManager*>(p))
        {
            std::vector<CGLStock*> stocks;
            pManager->CollectConnectedStocks(stocks);
            for (CGLStock* pStock : stocks)
                if (std::find(targets.begin(), targets.end(), pStock) == targets.end())
                    targets.push_back(pStock);
        }
}

int CLocationRouteMaker::CountColumns(const std::vector<CGLStock*>& targets)
{
    // Counted as the cell walk meets them, not as bays of the racks: a bay without a valid cell
    // or shared by two racks of one bank takes no step, so the bar ends full.
    int nColumns = 0;
    for (CGLStock* pStock : targets)
    {
        CRackCellCursor cursor;
        int nBank = -1, nBay = -1;
        for (int bFound = pStock->FindFirstCell(cursor); bFound != 0 && cursor.bFound != 0;
             bFound = pStock->FindNextCell(cursor))
        {
            if (cursor.nBank != nBank || cursor.nBay != nBay)
                ++nColumns;
            nBank = cursor.nBank;
            nBay = cursor.nBay;
        }
    }
    return nColumns;
}

std::string CLocationRouteMaker::DefaultFileName(const std::string& strWorker, int nDirection)
{
    // The worker's name comes from the model: it only proposes a name inside the chosen folder.
    return qpath::MakeSafeFileName((nDirection == 1 ? "LRI_" : "LRO_") + strWorker + ".csv");
}

bool CLocationRouteMaker::WriteRouteFile(CGLElement& worker, const std::vector<CGLStock*>& targets,
                                         const std::string& strPath, const CColumnPlanner& fnPlan,
                                         const std::function<void()>& fnStep,
                                         const std::function<void()>& fnOpened)
{
    if (CountColumns(targets) == 0)
    {
        ShowMessageBox(12375);
        return false;
    }
    std::FILE* pFile = std::fopen(strPath.c_str(), "w");
    if (pFile == nullptr)
    {
        // The user chose the file: one that cannot be made is told rather than passed over.
        ShowMessageBoxWith(440, strPath); // "cannot open <file>"
        return false;
    }
    if (fnOpened)
        fnOpened();
    std::vector<double> planned;
    for (CGLStock* pStock : targets)
    {
        CRackCellCursor cursor;
        int bFound = pStock->FindFirstCell(cursor);
        while (bFound != 0 && cursor.bFound != 0)
        {
            const int nBank = cursor.nBank, nBay = cursor.nBay;
            planned.clear();
            if (fnPlan)
                fnPlan(*pStock, nBank, nBay, planned);
            double dLength = 0.0;
            AddRoute(worker, planned, dLength);
            // Every level of the column is as far as the column.
            while (bFound != 0 && cursor.bFound != 0 && cursor.nBank == nBank &&
                   cursor.nBay == nBay)
            {
                // Formatted apart from the user's locale: a decimal comma would split the length
                // into a field of its own.
                const std::string strLine =
                    qtext::Format("\"%s-%02d-%02d-%02d\",%f\n", pStock->m_strName.c_str(),
                                  cursor.nBank, cursor.nBay, cursor.nLevel, dLength);
                std::fputs(strLine.c_str(), pFile);
                bFound = pStock->FindNextCell(cursor);
            }
            if (fnStep)
                fnStep();
        }
    }
    const bool bOk = std::ferror(pFile) == 0;
    return std::fclose(pFile) == 0 && bOk;
}

// ---- The route tool ----

namespace
{
// The walk the worker's walking action has planned: the leg it starts with, then the rest, on
// the floor of the element that walks (the worker, or the carrier it stands on). The route
// itself starts at the worker's place in the model (AddRoute), so the start is not repeated.
void AppendPlannedWalk(const CGLElement& walker, CGotoAction& go, std::vector<double>& planned)
{
    const double h = walker.GetPositionZ();
    planned.insert(planned.end(), {go.GetTargetX(), h, go.GetTargetY()});
    for (const CPoint2D& p : go.GetPath())
        planned.insert(planned.end(), {p.x, h, p.y});
}

// Where an element stands, and its floor: what the tool puts back after planning.
struct SPlace
{
    CGLElement* m_pElement = nullptr;
    float m_x = 0.0f, m_z = 0.0f, m_y = 0.0f;
    int m_nFloor = 0;

    explicit SPlace(CGLElement* p) : m_pElement(p)
    {
        if (p == nullptr)
            return;
        m_x = p->GetPositionX();
        m_z = p->GetPositionZ();
        m_y = p->GetPositionY();
        m_nFloor = p->GetFloorField();
    }
    void Restore() const
    {
        if (m_pElement == nullptr)
            return;
        m_pElement->SetFloorField(m_nFloor);
        m_pElement->SetPosition(m_x, m_z, m_y);
    }
};
} // namespace

void CLocationRouteMaker::RegisterStairways(CGLInstructionListMan& worker)
{
    CQoremuDoc* pDoc = DocumentOf(&worker);
    if (pDoc == nullptr)
        return;
    CElementList stairways;
    pDoc->GetElementsOfClass(stairways, RUNTIME_CLASS(CGLStraightStairway));
    CManFloorMoveManager& moves = worker.GetFloorMoveManager();
    auto floorsOf = [pDoc](CGLElement* p, int& nLower, int& nUpper)
    {
        float x = 0.0f, h = 0.0f, y = 0.0f;
        p->GetBoxMin(&x, &h, &y);
        nLower = pDoc->FloorOfHeight(h + 0.1);
        p->GetBoxMax(&x, &h, &y);
        nUpper = pDoc->FloorOfHeight(h + 0.1);
    };
    for (CGLElement* pElement : stairways)
    {
        int nStart = 0, nUpper = 0;
        floorsOf(pElement, nStart, nUpper);
        if (nStart == nUpper)
            continue;
        moves.AddWay(pElement, nStart, nUpper);
        moves.AddWay(pElement, nUpper, nStart);
        // Flights chained above it join the chain's start floor to their own upper floor.
        std::vector<CGLElement*> visited{pElement};
        auto* pFlight = static_cast<CGLStraightStairway*>(pElement)->GetNextFlight();
        while (pFlight != nullptr &&
               std::find(visited.begin(), visited.end(), pFlight) == visited.end())
        {
            visited.push_back(pFlight);
            int nLower = 0;
            floorsOf(pFlight, nLower, nUpper);
            if (nUpper != nStart)
            {
                moves.AddWay(pFlight, nStart, nUpper);
                moves.AddWay(pFlight, nUpper, nStart);
            }
            pFlight = pFlight->GetNextFlight();
        }
    }
}

void CLocationRouteMaker::CollectReachableTargets(CGLInstructionListMan& worker,
                                                  std::vector<CGLStock*>& targets)
{
    CQoremuDoc* pDoc = DocumentOf(&worker);
    if (pDoc == nullptr)
        return;
    CElementList managers;
    pDoc->GetElementsOfClass(managers, RUNTIME_CLASS(CGLStockPalletManager));
    std::vector<CGLStock*> all;
    CollectTargets(managers, all);
    for (CGLStock* pStock : all)
    {
        RegisterStairways(worker);
        const int nFloor = pStock->GetFloorField();
        // A stock on another floor counts only when a way leads there.
        if (nFloor != worker.GetFloorField() &&
            worker.GetFloorMoveManager().FindStairway(&worker, worker.GetFloorField(), nFloor) ==
                nullptr)
            continue;
        worker.ResetForRun();
        targets.push_back(pStock);
    }
}

bool CLocationRouteMaker::WriteWorkerRouteFile(CGLInstructionListMan& worker, int nDirection,
                                               const std::vector<CGLStock*>& targets,
                                               const std::string& strPath,
                                               const std::function<void()>& fnStep,
                                               const std::function<void()>& fnOpened)
{
    CGotoAction& go = worker.GetGotoAction();
    // The retrieval list walks as a pick does; the storing list as a put-away.
    const int nPickSide = nDirection == 1 ? 0 : 1;
    auto plan = [&](CGLStock& stock, int nBank, int nBay, std::vector<double>& planned)
    {
        go.GetPath().clear();
        worker.ResetForRun();
        RegisterStairways(worker);
        CGLElement* pCarrier = worker.IsAttached() != 0 ? worker.GetAttachedTo() : nullptr;
        const SPlace workerPlace(&worker), carrierPlace(pCarrier);
        // Another floor: the walk to the stairway's foot, then on from where the climb ends.
        const int nFrom = worker.GetFloorField(), nTo = stock.GetFloorField();
        if (nFrom != nTo)
            if (auto* pStairway = dynamic_cast<CGLStraightStairway*>(
                    worker.GetFloorMoveManager().FindStairway(&worker, nFrom, nTo)))
            {
                std::vector<CXYZPointForClimb*> climb;
                float fx = 0.0f, fh = 0.0f, fy = 0.0f;
                if (pStairway->PlanClimb(nFrom, nTo, climb, worker.GetSpeed(), fx, fh, fy) &&
                    !climb.empty())
                {
                    CGLElement* pMoved = pCarrier != nullptr ? pCarrier : &worker;
                    worker.PlanWalkTo(fx, fy);
                    AppendPlannedWalk(*pMoved, go, planned);
                    const CXYZPointForClimb& top = *climb.back();
                    planned.insert(planned.end(), {top.m_x, top.m_h, top.m_y});
                    pMoved->SetFloorField(nTo);
                    pMoved->SetPosition(static_cast<float>(top.m_x), static_cast<float>(top.m_h),
                                        static_cast<float>(top.m_y));
                }
                for (CXYZPointForClimb* p : climb)
                    delete p;
            }
        // The worker's own cell walk plans an aisle route one leg at a time as it walks, so its
        // legs are planned here in turn: into the aisle, then along it to the column's pick-up
        // point; a stock without a rack for the bay is walked to as the worker walks to any
        // device cell.
        if (stock.FindRackOfBank(nBank, nBay) != nullptr)
        {
            CGLElement* pAt = pCarrier != nullptr ? pCarrier : &worker;
            float ax = 0.0f, ay = 0.0f, cx = 0.0f, cy = 0.0f;
            stock.GetAislePoint(pAt->GetPositionX(), pAt->GetPositionY(), nBank, nBay, &ax, &ay);
            // The column is reached on the side the walk works it from, as the worker's own cell
            // walk does: a flow rack is picked at its front and filled at its back.
            if (nPickSide == 1)
                stock.GetCellInputPoint2(ax, ay, nBank, nBay, &cx, &cy);
            else
                stock.GetCellInputPoint(ax, ay, nBank, nBay, &cx, &cy);
            worker.PlanWalkTo(ax, ay);
            AppendPlannedWalk(*pAt, go, planned);
            planned.insert(planned.end(), {cx, pAt->GetPositionZ(), cy});
        }
        else
        {
            worker.GoToDeviceCell(nPickSide, &stock, nullptr, nullptr, nBank, nBay, 1);
            AppendPlannedWalk(pCarrier != nullptr ? *pCarrier : worker, go, planned);
        }
        // The way back from the cell to the load the worker is handling.
        if (CGLElement* pWork = worker.GetCurrentWork(); pWork != nullptr && planned.size() >= 3)
        {
            CGLElement* pMoved = pCarrier != nullptr ? pCarrier : &worker;
            pMoved->SetPositionXY(static_cast<float>(planned[planned.size() - 3]),
                                  static_cast<float>(planned.back()));
            worker.PlanWalkTo(pWork->GetPositionX(), pWork->GetPositionY());
            AppendPlannedWalk(*pMoved, go, planned);
        }
        workerPlace.Restore();
        carrierPlace.Restore();
    };
    return WriteRouteFile(worker, targets, strPath, plan, fnStep, fnOpened);
}

bool CLocationRouteMaker::MakeLocationRouteFile(CGLInstructionListMan& worker, int nDirection)
{
    CQoremuDoc* pDoc = DocumentOf(&worker);
    if (pDoc == nullptr)
        return false;
    std::vector<CGLStock*> targets;
    CollectReachableTargets(worker, targets);
    const int nColumns = CountColumns(targets);
    if (nColumns == 0)
    {
        ShowMessageBox(12375);
        return false;
    }
    const std::string strDefault = DefaultFileName(worker.m_strName, nDirection);
    std::string strPath;
    if (!pDoc->ChooseSaveFile("txt", strDefault, "csv file (*.csv)|*.csv|All Files (*.*)|*.*||",
                              strPath))
        return false;
    worker.ResetForRun();
    // The walks are planned on obstacle maps of the reset model; the views show it at once.
    pDoc->UpdateStepObservers();
    pDoc->RedrawAllViews();
    // The progress window opens once the file is made, so a file that cannot be made is told
    // with no window behind the message.
    std::unique_ptr<CProgressWindow> pProgress;
    return WriteWorkerRouteFile(
        worker, nDirection, targets, strPath,
        [&pProgress]()
        {
            if (pProgress != nullptr)
                pProgress->Step();
        },
        [&]()
        {
            pProgress = pDoc->OpenProgress(LoadResourceString(12377),
                                           LoadResourceString(12378) + strDefault, nColumns);
        });
}
