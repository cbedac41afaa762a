#pragma once

#include "elements/GLElement.h"
#include "geometry/LocalMatrixCalculator.h"

#include <vector>

class CXYZPointForClimb;

// One straight flight of stairs between two floor heights, with an optional landing at each
// end. Flights chain into a staircase through the next-device (the flight above) and
// previous-device (the flight below) links. The chain plans the climbing points of a worker
// between two floors, stands in the walking routes as obstacles and admits workers as one
// access-controlled device through its flight of the lowest element number.
class CGLStraightStairway : public CGLElement
{
    DECLARE_SERIAL(CGLStraightStairway)
public:
    CGLStraightStairway();

    ~CGLStraightStairway() override;
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override; // the upper end point
    void GetBoxMin(float* pX, float* pZ, float* pY) override; // the lower end point
    float GetDimensionOffset(int nKind, int bUpper) override;
    int GetObstacleCount() override { return 1; }
    void AddObstacles() override;
    int RequestAccess(CGLElement* pRequester, const std::string& strKey, int* pFull, int* pBusy,
                      int nPriority) override;
    void ReleaseAccess(CGLElement* pRequester, const std::string& strKey, int* pFull,
                       int* pBusy) override;
    // The chain admits the sum of its flights' own limits.
    int GetAccessLimit(const std::string& strKey, CGLElement* pRequester) override;
    int GetAccessCapacity(const std::string& strKey) { return GetAccessLimit(strKey, nullptr); }

    // The climbing points from one floor to another (0-based) appended to the list, the first
    // one taken out as the foot point (x, height, y). 0 when no point results.
    int PlanClimb(int nFrom, int nTo, std::vector<CXYZPointForClimb*>& points, float v,
                  float& fFootX, float& fFootH, float& fFootY);
    void ValidateParameters();
    void UpdateEndPoints();
    CGLStraightStairway* GetPreviousFlight() const;
    CGLStraightStairway* GetNextFlight() const;
    // 0 straight on (local |z| <= Width/2), 1 beyond +Width/2, 2 beyond -Width/2.
    int SideOf(double x, double h, double y) const;
    bool GetFreeEndAtFloor(int nFloor, double& dEndHeight, int& nEnd);
    CGLStraightStairway* FindFlightForFloor(int nFloor, int& nEnd, int& nDirection);
    // The chain admits workers through this flight: the lowest element number of the chain.
    CGLStraightStairway* AccessFlight();
    bool IsLowerJoined() const;
    bool IsUpperJoined() const;
    double FloorHeight(int nFloor);
    using CGLElement::LocalToWorld;
    void LocalToWorld(double x, double y, double z, double& wx, double& wh, double& wy);

    float GetSlopeThickness() { return m_fSlopeThickness; }
    void SetSlopeThickness(float f) { m_fSlopeThickness = f; }
    float GetHandRailThickness() { return m_fHandRailThickness; }
    void SetHandRailThickness(float f) { m_fHandRailThickness = f; }
    float GetHandRailHeight() { return m_fHandRailHeight; }
    void SetHandRailHeight(float f) { m_fHandRailHeight = f; }
    float GetLandingLengthUp() { return m_fLandingLengthUp; }
    void SetLandingLengthUp(float f) { m_fLandingLengthUp = f; }
    float GetLandingLengthDown() { return m_fLandingLengthDown; }
    void SetLandingLengthDown(float f) { m_fLandingLengthDown = f; }
    int GetLowerLanding() { return m_bLowerLanding; }
    void SetLowerLanding(int b) { m_bLowerLanding = b ? 1 : 0; }
    int GetUpperLanding() { return m_bUpperLanding; }
    void SetUpperLanding(int b) { m_bUpperLanding = b ? 1 : 0; }
    int GetLowerMode() { return m_nLowerMode; }
    void SetLowerMode(int n) { m_nLowerMode = n; }
    int GetUpperMode() { return m_nUpperMode; }
    void SetUpperMode(int n) { m_nUpperMode = n; }
    const float* GetUpperEnd() const { return m_afUpperEnd; }
    const float* GetLowerEnd() const { return m_afLowerEnd; }

private:
    bool IsVertical() const { return m_nForm == 1; }
    CLocalMatrixCalculator CurrentFrame() const;
    void CaptureFrame();
    // The upper and lower ends (x, height, y) of the flight placed in frame.
    void EndPointsIn(const CLocalMatrixCalculator& frame, float* pUpper, float* pLower) const;
    int SideIn(const CLocalMatrixCalculator& frame, double x, double h, double y) const;
    void Add(std::vector<CXYZPointForClimb*>& points, double x, double y, double z, double hs,
             double vs);
    void AddEndPoint(std::vector<CXYZPointForClimb*>& points, int nEnd, double v);
    void AddStepOffPoint(std::vector<CXYZPointForClimb*>& points, int nEnd, double v);
    void AddSlopePoints(std::vector<CXYZPointForClimb*>& points, int nUp, double v);
    void AddLandingTurn(std::vector<CXYZPointForClimb*>& points, int nUp, double v);
    void Traverse(CGLStraightStairway* pTarget, int nTargetEnd, int nUp,
                  std::vector<CXYZPointForClimb*>& points, double v, int nDepth);
    void DrawSloped(int nSolid) const;
    void DrawVertical(int nSolid) const;

    float m_fSlopeThickness = 0.15f;
    float m_fHandRailThickness = 0.06f;
    float m_fHandRailHeight = 1.2f;
    float m_fLandingLengthUp = 1.2f;
    float m_fLandingLengthDown = 1.2f;
    int m_bLowerLanding = 1;
    int m_bUpperLanding = 1;
    int m_nLowerMode = 2;
    int m_nUpperMode = 2;
    float m_afLowerEnd[3] = {0.0f, 0.0f, 0.0f};
    float m_afUpperEnd[3] = {0.0f, 0.0f, 0.0f};
    int m_nVersion = 2;
    CLocalMatrixCalculator m_Frame;
};
