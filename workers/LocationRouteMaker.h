#pragma once

#include "platform/Archive.h"

#include <vector>

class CGLElement;

// One recorded walk: a polyline of 3-D points (x, height, y).
class CLocationRoutePoint : public CObject
{
    DECLARE_SERIAL(CLocationRoutePoint)
public:
    void Serialize(CArchive& ar) override;
    void Init() { m_aPoints.clear(); }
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
    // A route from the worker's place through the planned points (x, y pairs at the worker's
    // height); its 3-D length into dLength. Fewer than 2 points record nothing (length 0).
    void AddRoute(CGLElement& worker, const std::vector<double>& planned, double& dLength);
    void DrawRoutes() const;

    const std::vector<CLocationRoutePoint*>& GetRoutes() const { return m_Routes; }
    void SetKeep(int b) { m_bKeep = b; }
    int GetKeep() const { return m_bKeep; }

private:
    std::vector<CLocationRoutePoint*> m_Routes; // owned
    int m_bKeep = 0;
};
