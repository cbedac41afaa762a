#pragma once

#include "platform/Archive.h"

#include <functional>
#include <string>
#include <vector>

class CGLElement;
class CGLInstructionListMan;
class CGLStock;

// One recorded walk: a polyline of 3-D points (x, height, y).
class CLocationRoutePoint : public CObject
{
    DECLARE_SERIAL(CLocationRoutePoint)
public:
    void Serialize(CArchive& ar) override;
    void Init() { m_aPoints.clear(); }
    // The count is that of the points held: an unfilled route counts none, so its record never
    // announces a point it does not have.
    int GetPointCount() const { return static_cast<int>(m_aPoints.size() / 3); }

    std::vector<double> m_aPoints; // x, height, y per point
};

// The walks a worker would make to the cells it serves, recorded for the route preview and
// drawn with the worker until its next run reset.
class CLocationRouteMaker : public CObject
{
    DECLARE_SERIAL(CLocationRouteMaker)
public:
    CLocationRouteMaker() = default;
    ~CLocationRouteMaker() override;
    CLocationRouteMaker(const CLocationRouteMaker&) = delete;
    CLocationRouteMaker& operator=(const CLocationRouteMaker&) = delete;

    void Serialize(CArchive& ar) override;
    // Deletes every route unless the keep flag is set.
    virtual void ClearRoutes();
    // A route from the worker's place through the planned points ((x, height, y) triples); its
    // 3-D length into dLength. Fewer than 2 points record nothing (length 0).
    void AddRoute(CGLElement& worker, const std::vector<double>& planned, double& dLength);
    void DrawRoutes() const;

    // ---- The route list file ----
    // The walk to a column of a stock: the planned points ((x, height, y) triples) in walking
    // order.
    using CColumnPlanner =
        std::function<void(CGLStock& stock, int nBank, int nBay, std::vector<double>& planned)>;
    // The stocks the route lists cover: the ControlConnect1 targets of every stock pallet
    // manager among the elements, in order, each once.
    static void CollectTargets(const std::vector<CGLElement*>& elements,
                               std::vector<CGLStock*>& targets);
    // The number of columns (bank, bay) of the stocks: one progress step each.
    static int CountColumns(const std::vector<CGLStock*>& targets);
    // The save dialog's default name: "LRI_<worker>.csv" for storing (direction 1), else
    // "LRO_<worker>.csv", made a safe file name.
    static std::string DefaultFileName(const std::string& strWorker, int nDirection);
    // Writes one line per cell: "\"<stock>-BB-YY-LL\",<length>" where every cell of a column gets
    // the length of the column's walk (planned by fnPlan, recorded as a route). No column: message
    // 12375 and false; a file that cannot be made: message 440 and false; one that cannot be
    // written: false. fnOpened runs once the file is made, fnStep after each column.
    bool WriteRouteFile(CGLElement& worker, const std::vector<CGLStock*>& targets,
                        const std::string& strPath, const CColumnPlanner& fnPlan,
                        const std::function<void()>& fnStep = {},
                        const std::function<void()>& fnOpened = {});

    // The route tool: the worker's walk to every column of the stocks its document's stock
    // pallet managers serve, planned as the worker's own location walk (direction 1: the
    // storing list, else the retrieval list), written to the file the user saves with a
    // progress window open. The worker is left where it was; only the routes and the file
    // remain. False when nothing was written (no cell, cancelled, the file failed).
    bool MakeLocationRouteFile(CGLInstructionListMan& worker, int nDirection);
    // The file-writing part of the tool once the file is chosen (the tool and its tests).
    bool WriteWorkerRouteFile(CGLInstructionListMan& worker, int nDirection,
                              const std::vector<CGLStock*>& targets, const std::string& strPath,
                              const std::function<void()>& fnStep = {},
                              const std::function<void()>& fnOpened = {});
    // The stocks of the tool the worker can reach: on its floor or on one its floor moves join.
    static void CollectReachableTargets(CGLInstructionListMan& worker,
                                        std::vector<CGLStock*>& targets);
    // Registers every stairway of the worker's document that joins two floors (and the flights
    // chained above it) with the worker's floor moves, both ways.
    static void RegisterStairways(CGLInstructionListMan& worker);

    const std::vector<CLocationRoutePoint*>& GetRoutes() const { return m_Routes; }
    void SetKeep(int b) { m_bKeep = b; }
    int GetKeep() const { return m_bKeep; }

private:
    std::vector<CLocationRoutePoint*> m_Routes; // owned
    int m_bKeep = 0;
};
