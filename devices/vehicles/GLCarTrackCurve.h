#pragma once

#include "devices/vehicles/GLCarTrack.h"

// The body of a circular car track: a band of the width between the radii R - w/2 and R + w/2
// about a centre R to the side (s 1 right, -1 left) of the start, from the start to the angle
// (degrees), the height high.
void DrawCurveBand(double R, double dAngle, double dWidth, double dHeight, double s);
// Draws a car (or anything placed by its X along a bent way) at the way's point (x, y) turned
// by dTurn degrees: the car draws itself at its own X, which is taken back first.
void DrawAtWayPose(CGLElement* pCar, double x, double y, double dTurn, CQoremuView* pView);

// A car track bent into a circular arc. Cars run on it as on a straight track, X measured along
// the arc; the arc decides where a car stands in the world, which way it faces and where a
// station lies along the track. Length is the arc length and follows Angle and Radius.
class CGLCurveCarTrack : public CGLCarTrackBase
{
public:
    // bRight: the arc turns a forward car to its right.
    explicit CGLCurveCarTrack(bool bRight);

    float GetRadius() const { return m_fRadius; }
    void SetRadius(float f);
    float GetAngle() override { return m_fAngle; }
    void SetAngle(float f) override;
    // The outlet point and turn in the track's frame; only outlet 0 exists.
    bool GetOutletPose(int n, float* pX, float* pZ, float* pY, float* pTurn);
    // The arc point and the turn of the direction (degrees) at a distance s along the arc.
    void ArcPoint(double s, double* pX, double* pY, double* pTurn) const;

    void Serialize(CArchive& ar) override;
    void Copy(CGLElement* pTarget) override;
    void Draw(CQoremuView* pView) const override;
    void InitializeElement() override;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override;
    double GetStationPosition(const CGLElement* pStation) override;
    float GetCarHeading(CGLCar* pCar) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void WriteProfile(const std::string& strSection, const std::string& strFile) override;
    void ReadProfile(const std::string& strSection, const std::string& strFile) override;
    void ExchangeProfileDefaults(int bWrite) override;
    void ShowContextMenu() override;
    // The connection names in the context menu's popup.
    void ShowConnectionMenu(const std::vector<std::string>& names) override;

protected:
    void UpdateLength();
    double Side() const { return m_bRight ? 1.0 : -1.0; }

    bool m_bRight;
    float m_fAngle = 90.0f;
    float m_fRadius = 2.0f;
    int m_nCurveVersion = 2;
};

class CGLLeftCurveCarTrackBase : public CGLCurveCarTrack
{
    DECLARE_SERIAL(CGLLeftCurveCarTrackBase)
public:
    CGLLeftCurveCarTrackBase() : CGLCurveCarTrack(false) {}
    CGLLeftCurveCarTrackBase(float x, float z, float y, const std::string& strName, int nNumber,
                             CElementDocServices* pDocument);
    CGLElement* Create() override;
    int GetLogChildElementCount() const { return m_nLogChildElementCount; }
    void SetLogChildElementCount(int n) { m_nLogChildElementCount = n; }
    void AddClassProperties(CPropertyList& list) override;

private:
    int m_nLogChildElementCount = 0;
};

class CGLRightCurveCarTrackBase : public CGLCurveCarTrack
{
    DECLARE_SERIAL(CGLRightCurveCarTrackBase)
public:
    CGLRightCurveCarTrackBase() : CGLCurveCarTrack(true) {}
    CGLRightCurveCarTrackBase(float x, float z, float y, const std::string& strName, int nNumber,
                              CElementDocServices* pDocument);
    CGLElement* Create() override;
    void AddClassProperties(CPropertyList& list) override;
};
