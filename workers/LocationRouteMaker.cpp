#include "workers/LocationRouteMaker.h"

#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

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
    const std::size_t nPlanned = planned.size() / 2;
    if (nPlanned < 2)
        return;
    double x = 0.0, h = 0.0, y = 0.0;
    worker.GetPositionAsDouble(nullptr, &x, &h, &y);
    auto* pRoute = new CLocationRoutePoint;
    pRoute->m_aPoints = {x, h, y};
    for (std::size_t i = 0; i < nPlanned; ++i)
    {
        const double nx = planned[2 * i], ny = planned[2 * i + 1];
        dLength += std::sqrt((nx - x) * (nx - x) + (ny - y) * (ny - y));
        pRoute->m_aPoints.insert(pRoute->m_aPoints.end(), {nx, h, ny});
        x = nx;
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
                                         const std::function<void()>& fnStep)
{
    if (CountColumns(targets) == 0)
    {
        ShowMessageBox(12375);
        return false;
    }
    std::FILE* pFile = std::fopen(strPath.c_str(), "w");
    if (pFile == nullptr)
        return false;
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
                std::fprintf(pFile, "\"%s-%02d-%02d-%02d\",%f\n", pStock->m_strName.c_str(),
                             cursor.nBank, cursor.nBay, cursor.nLevel, dLength);
                bFound = pStock->FindNextCell(cursor);
            }
            if (fnStep)
                fnStep();
        }
    }
    const bool bOk = std::ferror(pFile) == 0;
    return std::fclose(pFile) == 0 && bOk;
}
