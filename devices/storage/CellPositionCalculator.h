#pragma once

#include "geometry/VisibilityGraph.h"

class CElementDocServices;
class CGLElement;
class CLocalMatrixCalculator;

// Turns a cell address (rack, bay, level, each from 1) of a block of racks into a point of its
// owner's frame (across, height, along) and of the world (X, height, Y), and plans the few route
// points by which a walker reaches the side of a cell: along the row to a row end, across into
// the aisle, then to the cell. Racks stand side by side across the frame in back-to-back pairs
// that share an aisle, with a back gap between neighbouring pairs: odd racks face +across, even
// racks -across. Side 0 of a rack is its front (the aisle), side 1 its back (the gap). Addresses
// are not checked against the counts: every address gives a point by the same formulas.
// The row entry, the centre, the closed cell position and the load turns are offered to the
// owners; no owner asks for them yet.
class CCellPositionCalculator
{
public:
    CCellPositionCalculator() = default;
    virtual ~CCellPositionCalculator() = default;
    CCellPositionCalculator(const CCellPositionCalculator&) = delete;
    CCellPositionCalculator& operator=(const CCellPositionCalculator&) = delete;

    virtual void GetSideAislePoint(int nRack, int nBay, float* pX, float* pZ, float fReach,
                                   int nSide);
    virtual int StepTowardsAisle(float* pX, float* pZ, int nRack, int nBay, int nSide);
    virtual float GetRowEndPosition(float z);
    virtual void AddWorldRoutePoint(float x, float z, CPoint2DList& list);
    virtual float GetSpaceCentre(int nRack, int nSide);
    virtual int IsElementOnSide(int nSide, CGLElement* pElement, int nRack, int nBay, int nLevel);
    virtual int IsBeyondOuterRack(int nRack, float x, float fLow, float fHigh, int nSide);
    virtual int IsOuterSide(int nRack, int nSide);
    virtual void Unused(int, int, int) {}
    virtual void GetClosedCellPosition(int nRack, int nBay, int nLevel, float* pX, float* pHeight,
                                       float* pZ);
    void SetFrame(CElementDocServices* pDocument, const CLocalMatrixCalculator* pMatrix);
    void SetLayout(int nRacks, int nBays, int nLevels, float fCellLength, float fLevelHeight,
                   float fRackDepth, float fAisleWidth, float fBackGap, float fBaseHeight);
    void SetEndsClosed(int bFront, int bBack);
    virtual float GetTotalWidth();
    virtual void GetCellPosition(int nRack, int nBay, int nLevel, float* pX, float* pHeight,
                                 float* pZ) const;
    // (rX, rY) hold a reference point on entry and the result on return.
    void GetRowEntryPoint(float X, float Y, float* pRX, float* pRY);
    virtual void GetAislePoint(float X, float Y, int nRack, int nBay, float* pOutX, float* pOutY,
                               int nSide);
    virtual void AddCellRoutePoint(float X, float Y, int nRack, int nBay, CPoint2DList& list,
                                   float fReach, int nSide);
    virtual void GetCentreWorld(float* pX, float* pHeight, float* pY);
    virtual void GetCellWorldPosition(int nRack, int nBay, int nLevel, float* pX, float* pHeight,
                                      float* pY);
    // Turn the load half round when the element (or, without one, the load's bank) says it is
    // taken from the front (back) side.
    virtual void TurnLoadForFront(CGLElement* pElement, CGLElement* pLoad, int nIgnored);
    virtual void TurnLoadForBack(CGLElement* pElement, CGLElement* pLoad, int nIgnored);

    float GetRowLength() const { return static_cast<float>(m_nBayCount) * m_fCellLength; }
    int GetFrontEndClosed() const { return m_bFrontEndClosed; }
    int GetBackEndClosed() const { return m_bBackEndClosed; }

protected:
    // Frame and world, through the owner's matrix; the identity without one.
    virtual void ToFrame(float X, float H, float Y, float* px, float* ph, float* pz);
    virtual void ToWorld(float x, float h, float z, float* pX, float* pH, float* pY);
    float SpaceWidth(int nSide) const { return nSide == 0 ? m_fAisleWidth : m_fBackGap; }

    const CLocalMatrixCalculator* m_pLocalMatrix = nullptr;
    CElementDocServices* m_pDocument = nullptr;
    float m_fCellLength = 1.1f;
    float m_fLevelHeight = 1.1f;
    float m_fRackDepth = 1.1f;
    float m_fAisleWidth = 2.2f;
    float m_fBaseHeight = 0.275f;
    float m_fBackGap = 0.0f;
    int m_nRackCount = 1;
    int m_nBayCount = 12;
    int m_nLevelCount = 3;
    int m_bFrontEndClosed = 0;
    int m_bBackEndClosed = 0;
};
