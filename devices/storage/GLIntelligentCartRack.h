#pragma once

#include "devices/storage/GLRack.h"

#include <string>
#include <vector>

// The rack of a stock that the intelligent devices serve: one level of positions, each with three
// sloped shelves, every shelf place with a hinged flap that stands open or closed. Each run starts
// with a fresh pallet on every shelf place of the first row.
//
// Addressing in the rack's terms: the row (first cell coordinate) is the cart rack's level, the bay
// is its position (SpanCount x 3 of them) and the rack level is its shelf (three). The position
// step across the rack is the cell width; a position's length along the rack is the cell length.
class CGLIntelligentCartRack : public CGLRack
{
    DECLARE_SERIAL(CGLIntelligentCartRack)
public:
    static constexpr int CART_RACK_VERSION = 2;
    static constexpr int SHELF_COUNT = 3;
    static constexpr int POSITIONS_PER_SPAN = 3;
    static constexpr float POSITION_STEP = 1.05f;

    CGLIntelligentCartRack();
    // A cart rack built for a stock takes the stock's rack values and its own fixed geometry.
    CGLIntelligentCartRack(float x, float fHeight, float y, const std::string& strName, int nNumber,
                           CElementDocServices* pDocument, CGLElement* pStock);

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int ResetForRun() override;
    void Draw(CQoremuView* pView) const override;

    // ---- Rack interface ----
    void RebuildCells() override;
    void UpdateSpans() override;
    bool GetCellPosition(int nRow, int nBay, int nLevel, float* pX, float* pZ,
                         float* pY) const override;
    // The world points on the two sides of a cell: its position moved across the rack by plus
    // (input) or minus (entry) half the position step.
    void GetCellInputPoint(int nRow, int nBay, float* pX, float* pY) override;
    void GetCellEntryPoint(int nRow, int nBay, float* pX, float* pY) override;
    int FindCellAtPoint(float x, float y, float z, std::string& strPrefix, int* pBank, int* pBay,
                        int* pLevel) override;

    // ---- Flaps: a cell outside the rack is ignored ----
    void CloseAllFlaps() override;
    void OpenAllFlaps() override;
    void CloseFlap(int nPosition, int nShelf) override;
    void OpenFlap(int nPosition, int nShelf) override;
    // A cell's cover is its flap: the stock's open look (COVER_OPEN) opens it, the closed look
    // (COVER_CLOSE) closes it; the bay is the position and the level the shelf.
    void SetCellCoverState1(int nBank, int nBay, int nLevel) override;
    void SetCellCoverState2(int nBank, int nBay, int nLevel) override;
    // The current angle of the flap of (level 1, position, shelf); 0 for a cell outside.
    double GetFlapAngle(int nPosition, int nShelf) const;
    int GetFlapCount() const { return static_cast<int>(m_aFlapAngles.size()); }
    double GetShelfTilt(int nShelf) const; // 1..3; the first shelf's tilt for any other number

    // ---- Own operations ----
    void DrawFrame() const;
    void DrawFlaps() const;
    void DrawLoads(CQoremuView* pView) const;
    // A new pallet on every shelf place of the first level; the old loads left with the reset.
    void FillWithPallets();

private:
    void SetCartDefaults();
    // Geometry the stock's values leave open: one level, three shelves at fixed heights.
    void ApplyCartGeometry();
    void SetFlapAngle(int nPosition, int nShelf, double dAngle);

    int m_nCartVersion = CART_RACK_VERSION;
    double m_aShelfTilt[SHELF_COUNT] = {0.0, 30.0, 40.0};
    double m_dFlapClosedAngle = 0.0;
    double m_dFlapOpenAngle = 90.0;
    std::vector<double> m_aFlapAngles; // one per cell, in cell index order
};
