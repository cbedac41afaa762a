#pragma once

#include "devices/conveyors/GLCompactSorter.h"

// The bent sections of a compact sorter: an arc of Angle degrees and Radius metres, turning left
// or right in the plane or climbing or falling. Trays run along the arc's length exactly as on a
// straight section; only the geometry, the drawing and the record differ.
class CCompactSorterCurve : public CGLCompactSorter
{
    DECLARE_DYNAMIC(CCompactSorterCurve)
public:
    float GetLength() const override; // the arc's length
    void SetLength(float fAny) override;
    void SetAngle(float fAngle) override;
    float GetAngle() override { return m_fAngle; }
    float GetRadius() override { return m_fRadius; }
    void SetRadius(float fRadius) override;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    void ShowContextMenu() override;
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    int GetSectionKind() override { return m_nKind; }
    // No setter of the angle past its 5-degree steps and limits: nothing sets it that way.

protected:
    CCompactSorterCurve(int nKind, float fRadius);
    void TurnOntoTrack(float s) const override;
    float GetTrayTurn(float s) const override;
    void DrawTrackAndArrow(bool bShowAll) const override;
    // Turns the frame about the arc's centre by the given degrees in the arc's sense.
    void TurnAboutCentre(float fDegrees) const;
    void GetTrackEnds(CVect3f& start, CVect3f& end) override;
    bool IsVerticalArc() const { return m_nKind >= 4; }

    int m_nKind;
    float m_fDefaultRadius;
    int m_nCurveSorterVersion = 1;
    float m_fAngle = 90.0f; // degrees
    float m_fRadius = 2.0f; // m
};

class CGLLeftCurveCompactSorter : public CCompactSorterCurve
{
    DECLARE_SERIAL(CGLLeftCurveCompactSorter)
public:
    CGLLeftCurveCompactSorter();
};

class CGLRightCurveCompactSorter : public CCompactSorterCurve
{
    DECLARE_SERIAL(CGLRightCurveCompactSorter)
public:
    CGLRightCurveCompactSorter();
};

class CGLUpCurveCompactSorter : public CCompactSorterCurve
{
    DECLARE_SERIAL(CGLUpCurveCompactSorter)
public:
    CGLUpCurveCompactSorter();
};

class CGLDownCurveCompactSorter : public CCompactSorterCurve
{
    DECLARE_SERIAL(CGLDownCurveCompactSorter)
public:
    CGLDownCurveCompactSorter();
};

// A straight section standing upright: the transport axis points upwards.
class CGLVerticalCompactSorter : public CGLCompactSorter
{
    DECLARE_SERIAL(CGLVerticalCompactSorter)
public:
    int GetSectionKind() override { return 1; }
    void InitializeElement() override {}
    void DrawTrackBody(int bSolid) const override;
    void GetTrackEnds(CVect3f& start, CVect3f& end) override;

protected:
    float GetTrayTurn(float) const override { return 90.0f; }
    void TurnTrackFrame() const override;
    void DrawTrackAndArrow(bool bShowAll) const override;
};
