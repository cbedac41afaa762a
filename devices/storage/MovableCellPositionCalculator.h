#pragma once

#include "devices/storage/CellPositionCalculator.h"
#include "geometry/TransformFrame.h"

#include <vector>

class CGLMovableStock;

// The cell-position calculator of a movable stock: one aisle for all racks, opened in front of
// the rack asked for by sliding the racks along the stock's x axis. It keeps no layout numbers of
// its own: every length, count and flag is read from the stock at each call, and every
// conversion rebuilds the frame from the stock's current position and turn, so a moved stock is
// followed at once. Each rack's cells are given where that rack stands while its own aisle is
// open. Rack numbers are local banks (1 for the stock's first rack).
class CMovableCellPositionCalculator : public CCellPositionCalculator
{
public:
    explicit CMovableCellPositionCalculator(CGLMovableStock* pStock) : m_pStock(pStock) {}

    void GetSideAislePoint(int nRack, int nBay, float* pX, float* pZ, float fReach,
                           int nSide) override;
    int StepTowardsAisle(float* pX, float* pZ, int nRack, int nBay, int nSide) override;
    float GetRowEndPosition(float z) override;
    float GetSpaceCentre(int nRack, int nSide) override;
    int IsBeyondOuterRack(int nRack, float x, float fLow, float fHigh, int nSide) override;
    int IsOuterSide(int nRack, int nSide) override;
    void GetClosedCellPosition(int nRack, int nBay, int nLevel, float* pX, float* pHeight,
                               float* pZ) override;
    float GetTotalWidth() override;
    void GetCellPosition(int nRack, int nBay, int nLevel, float* pX, float* pHeight,
                         float* pZ) const override;
    void GetAislePoint(float X, float Y, int nRack, int nBay, float* pOutX, float* pOutY,
                       int nSide) override;
    void GetCentreWorld(float* pX, float* pHeight, float* pY) override;
    void TurnLoadForFront(CGLElement* pElement, CGLElement* pLoad, int nIgnored) override;
    void TurnLoadForBack(CGLElement* pElement, CGLElement* pLoad, int nIgnored) override;

    // The world floor point in the aisle beside the cell.
    void GetCellAislePoint(int nRack, int nBay, float fReach, int nSide, float* pX, float* pY);
    // Rebuilds the frame from the stock's placement; 0 without a stock (the frame is kept).
    int BuildFrame();
    // The two ends of the aisle in front of the rack, each with whether it is open (no wall).
    void GetAisleEndPoints(int nRack, int* pFrontOpen, float* pFrontX, float* pFrontY,
                           int* pBackOpen, float* pBackX, float* pBackY);
    // The slot count, base offsets and shifts are offered for planning the moves; the stock
    // plans with the rack targets alone.
    int GetRackSlotCount();
    // Target x of every rack with all racks closed up: toward the start (flag set, the aisle
    // after the last rack) or toward the end (the aisle before the first).
    void GetClosedRackPositions(int bTowardsStart, std::vector<float>& targets);
    float GetRackShiftForAisle(int nRackA, int nRackB);
    float GetRackBaseOffset(int nRack);
    // Target x of every rack with the aisle opened in front of rack b; 0.
    int GetOpenRackPositions(int nRack, int nIgnored, std::vector<float>& targets);
    void WorldToLocal(float X, float H, float Y, float* px, float* ph, float* pz);
    void LocalToWorld(float x, float h, float z, float* pX, float* pH, float* pY);
    int ResetFrame();
    int IsFrameBuilt() const { return m_bFrameBuilt; }
    void GetAislePointTowards(float X, float Y, int nRack, int nBay, float* pOutX, float* pOutY);

protected:
    void ToFrame(float X, float H, float Y, float* px, float* ph, float* pz) override
    {
        WorldToLocal(X, H, Y, px, ph, pz);
    }
    void ToWorld(float x, float h, float z, float* pX, float* pH, float* pY) override
    {
        LocalToWorld(x, h, z, pX, pH, pY);
    }

private:
    // The layout numbers as the stock holds them now.
    struct SLayout
    {
        float W = 1.1f, P = 1.1f, S = 2.2f, fSpace = 0.04f, u = 2.24f, L = 0.0f;
        float fRackCount = 1.0f;
        int bPair = 1, nLoadingReverse = 0, bFrontWall = 0, bBackWall = 0;
        int nRacks = 1, nBays = 1;
    };
    SLayout Layout() const;

    int m_bFrameBuilt = 0;
    CTransformFrame m_Frame;
    CGLMovableStock* m_pStock = nullptr;
};
