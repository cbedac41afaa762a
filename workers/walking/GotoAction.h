#pragma once

#include "geometry/VisibilityGraph.h"
#include "kernel/MessageTable.h"
#include "platform/Object.h"

#include <array>
#include <string>
#include <string_view>

class CArchive;
class CGLElement;
class CObstacleMap;

// Brings an angle into -180..+180 the way headings are compared: 180 and -180 both stay.
float NormalizeHeading180(float fDegrees);
// The Euclidean floor distance, in double precision; a non-positive square gives 0.
double Distance2D(double x1, double y1, double x2, double y2);

// The points still to be walked, in walking order (X, Y floor coordinates).
class CPathPointList : public CObject
{
    DECLARE_SERIAL(CPathPointList)
public:
    void Serialize(CArchive& ar) override;

    CPoint2DList m_Points;
};

// Turns an element about the height axis toward a target heading. Headings are degrees:
// 0 faces +Y, 90 faces +X. The turn rate is speed x 90 degrees per second.
class CYRotateAction : public CObject
{
    DECLARE_SERIAL(CYRotateAction)
public:
    void Serialize(CArchive& ar) override;

    void SetSpeed(float fSpeed) { m_fSpeed = fSpeed > 0.0f ? fSpeed : 1.0f; } // 0 or less: 1.0
    float GetSpeed() const { return m_fSpeed; }
    void SetHeadingOffset(float f) { m_fHeadingOffset = f; }
    float GetHeadingOffset() const { return m_fHeadingOffset; }
    float GetTargetHeading() const { return m_fTargetHeading; }
    void SetTargetHeading(float f) { m_fTargetHeading = f; }
    float GetLastHeading() const { return m_fLastHeading; }
    void SetLastHeading(float f) { m_fLastHeading = f; }
    // A quarter turn is in effect: the target was turned from the last computed heading.
    bool IsQuarterTurned() const { return m_fLastHeading != m_fTargetHeading; }

    // The heading from (x, y) toward (tx, ty), plus the offset, turned round when backwards;
    // coinciding points keep the current heading (without the backwards turn).
    static float HeadingToward(float fOffset, int bBackwards, float fHeading, float x, float y,
                               float tx, float ty);
    void SetTargetToward(int bBackwards, float fHeading, float x, float y, float tx, float ty);
    // Turns the target a quarter turn toward the side of the given heading.
    void QuarterTurn(double dHeading);
    // One sub-step of the turn: true when the (flipped, with bFlip) target is reached.
    bool Step(float& fTime, float& fHeading, int bFlip) const;

private:
    float m_fTargetHeading = 0.0f;
    float m_fSpeed = 1.0f;
    float m_fHeadingOffset = 0.0f;
    float m_fLastHeading = 0.0f; // read back as the target, unless a quarter turn was saved
    int m_nVersion = 2;
};

// Carries one element, its mover, across the floor: holds the points still to be walked, turns
// the mover toward the next one before it walks, walks it every sub-step and reports when the
// last point is reached. While the mover rides a carrier it either drives the carrier (the walk
// moves the carrier) or rides along (its position is in the carrier's frame, targets and
// routes in world coordinates).
class CGotoAction : public CObject
{
    DECLARE_SERIAL(CGotoAction)
public:
    CGotoAction() = default;
    ~CGotoAction() override;
    CGotoAction(const CGotoAction&) = delete;
    CGotoAction& operator=(const CGotoAction&) = delete;

    void Serialize(CArchive& ar) override;

    virtual int GetTurnWhileWalking() { return m_bTurnWhileWalking; }
    virtual void SetTurnWhileWalking(int b) { m_bTurnWhileWalking = b; }
    virtual int IsEnabled() { return m_bEnabled; }
    virtual void SetEnabled(int b) { m_bEnabled = b; }
    virtual int GetCollisionCheck() { return m_bCollisionCheck; }
    virtual void SetCollisionCheck(int b) { m_bCollisionCheck = b; }
    virtual void SetTargetX(float x);
    virtual void SetTargetZ(float y);

    void SetMover(CGLElement* pMover) { m_pMover = pMover; }
    CGLElement* GetMover() const { return m_pMover; }
    // Negative gives 1.0; 0 turns without walking.
    void SetSpeed(float fSpeed) { m_fSpeed = fSpeed < 0.0f ? 1.0f : fSpeed; }
    float GetSpeed() const { return m_fSpeed; }
    void SetWalkBackwards(int b) { m_bBackwards = b; }
    int GetWalkBackwards() const { return m_bBackwards; }
    void SetPlanningMode(int nMode) { m_nPlanningMode = nMode; }
    int GetPlanningMode() const { return m_nPlanningMode; }
    void SetPlanningName(int i, std::string_view strName); // i 0..3
    const std::string& GetPlanningName(int i) const { return m_aPlanningNames[i & 3]; }
    bool IsFrameChangePending() const { return m_bFrameChange != 0; }
    float GetTargetX() const { return m_fTargetX; }
    float GetTargetY() const { return m_fTargetY; }
    CYRotateAction& GetTurn() { return m_Turn; }
    CPoint2DList& GetPath() { return m_Path.m_Points; }
    const CPoint2DList& GetDrawingPath() const { return m_DrawingPath.m_Points; }
    const CPoint2DList& GetHistoryPath() const { return m_HistoryPath.m_Points; }

    int GotoDirect(float fHeading, float x, float y, float gx, float gy);
    int GotoPlanned(CObstacleMap* pMap, float fHeading, float x, float y, float gx, float gy,
                    float fClearance, int nFilter);
    void PlanPath(CObstacleMap* pMap, int bConvert, float x, float y, float gx, float gy,
                  float fClearance, int nFilter);
    void PlanPathVia(CObstacleMap* pMap, int bConvert, float x, float y, float gx, float gy,
                     float fClearance, int nFilter);
    int PlanPathFromCurrent(CObstacleMap* pMap, float fHeading, float x, float y,
                            float fCornerDistance);
    int SetPathFromNodes(float fHeading, float x, float y, const CPathPointList& list);
    void AddPathPoint(double x, double y) { AppendPoint(m_Path.m_Points, CPoint2D{x, y}); }
    void AppendPath(const CPathPointList& list);
    int StartNextLeg(float fHeading, float x, float y);

    // One sub-step of walking; true once the last point is reached. Time not needed is left
    // in fTime. strKey names the account the walked metres are recorded under.
    bool Step(float& fTime, float& x, float& y, float& fHeading, std::string_view strKey);
    // Turn, then walk toward the current target; true when the target is reached.
    bool MoveStep(float& fTime, float& x, float& y, float& fHeading, std::string_view strKey);
    void TurnToward(float fHeading, float x, float y, float tx, float ty);
    void TurnTowardOffset(float fHeading, float x, float y, float dx, float dy, float tx, float ty);
    bool StepTurn(float& fTime, float& fHeading);
    int SidewaysSide() const;
    void GetFinalTarget(double& x, double& y) const;
    double RemainingPathLength(float x, float y) const;

    void CopyPathForDrawing() { m_DrawingPath.m_Points = m_Path.m_Points; }
    void CopyPathToHistory() { m_HistoryPath.m_Points = m_Path.m_Points; }
    void RestorePathFromDrawing() { m_Path.m_Points = m_DrawingPath.m_Points; }
    void CopyHistoryToDrawing() { m_DrawingPath.m_Points = m_HistoryPath.m_Points; }
    void ClearPath() { ReusePathNodes(); }
    void ClearDrawingPath() { m_DrawingPath.m_Points.clear(); }
    void ClearHistoryPath() { m_HistoryPath.m_Points.clear(); }
    void Reset();

    // The metres walked per key (an empty key records nothing).
    void AddDistance(std::string_view strKey, double dMetres);
    void ClearDistances();
    double GetMaxDistance() const;
    int GetDistanceCount() const { return static_cast<int>(m_Distances.GetCount()); }
    const CMessageTable<double>& GetDistances() const { return m_Distances; }

private:
    enum class Riding
    {
        None,
        Driving,
        Along,
    };
    CGLElement* GetCarrier() const;
    Riding RidingRule(CGLElement*& pCarrier) const;
    // Applies the riding rule to a start point and heading handed to a planning operation.
    void TakeStart(float& fHeading, float& x, float& y);
    void ToWorld(CGLElement* pCarrier, float& x, float& y) const;
    void ToCarrier(CGLElement* pCarrier, double& x, double& y) const;
    void ConvertIntoCarrierFrame(float fHeading, float x, float y);
    void RouteInto(CObstacleMap* pMap, float x, float y, float gx, float gy, float fClearance,
                   int nFilter, CPoint2DList& out);
    // The path's points leave it for the spare nodes (as many as are kept); the path is empty.
    void ReusePathNodes();
    // A point at the list's end, in a spare node when there is one.
    void AppendPoint(CPoint2DList& list, const CPoint2D& point);

    CGLElement* m_pMover = nullptr;
    float m_fTargetX = 0.0f, m_fTargetY = 0.0f;
    float m_fSpeed = 1.0f;
    int m_bBackwards = 0;
    CYRotateAction m_Turn;
    CPathPointList m_Path;
    CPathPointList m_DrawingPath;
    CPathPointList m_HistoryPath;
    // Nodes of the points whose legs have started, a few kept for the next points of a path, so
    // that going from one point to the next allocates nothing.
    CPoint2DList m_SpareNodes;
    static constexpr std::size_t SPARE_NODES = 8;
    CMessageTable<double> m_Distances;
    std::size_t m_nKeyIndex = CMessageTable<double>::npos; // entry of the last key walked
    int m_nPlanningMode = 0;
    std::array<std::string, 4> m_aPlanningNames;
    int m_bEnabled = 1;
    int m_bTurnWhileWalking = 1;
    int m_bFrameChange = 0;
    int m_bCollisionCheck = 0;
    int m_nVersion = 7;
};
