#pragma once

#include "elements/GLElement.h"

#include <span>

class CQoremuView;

// Steel frames of racks, flow racks, movable racks and crane aisles, drawn in the element's
// current frame from posts, beams, shelves and braces repeated over bays (along z) and levels
// (along y). aBays holds the width of each bay, aLevels the height of each level above the
// base, ascending. The element's Form picks the level parts: 0 shelves or lane plates, 1 beams
// or lane frames, any other Form posts only.

// A rack of the element's Length (along z), Width (its depth along x) and Height; posts of
// dPost square in the first colour at the front, the second at the back.
void DrawRackModel(const CGLElement* pElement, CQoremuView* pView, int nSolid, double dPost,
                   std::span<const float> aBays, std::span<const float> aLevels);
// A flow rack: front posts dHeight high, back posts dRise higher at dDepth behind them, levels
// tilted by dTilt degrees (with bFlatTop the highest one stays level), lanes dLaneLength long.
void DrawFlowRackModel(const CGLElement* pElement, CQoremuView* pView, int nSolid, double dPost,
                       double dHeight, double dDepth, double dRise, int bFlatTop, double dTilt,
                       double dLaneLength, std::span<const float> aBays,
                       std::span<const float> aLevels);
// nUnits rack units of depth dDepth standing along x: the first alone, the others back to back
// in pairs, an aisle of dAisle after units 0, 2, 4, ... With Form 1 each level has
// nFirstPairs x nSecondPairs pairs of cross bars dSpacing apart and the unit's ends of
// dUnitLength are braced.
void DrawMovableRackModel(const CGLElement* pElement, CQoremuView* pView, int nSolid, int nUnits,
                          double dPost, double dHeight, double dDepth, int nFirstPairs,
                          int nSecondPairs, double dSpacing, double dUnitLength, double dAisle,
                          std::span<const float> aBays, std::span<const float> aLevels);
// The rack sides of a crane aisle: post pairs across the crane's Width at z = 0 and then at
// minus the running sum of the bay widths, beams along and across at every level. No colour is
// set.
void DrawCraneRackFrame(const CGLElement* pCrane, CQoremuView* pView, int nSolid, double dPost,
                        std::span<const float> aBays, std::span<const float> aLevels);
// The same with shelf supports in every bay, a rail per level on side nSide (1 at -x, else +x)
// and a diagonal brace from each level to the next.
void DrawCraneRackFrameBraced(const CGLElement* pCrane, int nSide, CQoremuView* pView, int nSolid,
                              double dPost, std::span<const float> aBays,
                              std::span<const float> aLevels);
// Every element of the list that is not a group member, in order, through its own draw.
void DrawStockElements(const CElementList& elements, CQoremuView* pView, int nShowAll, int nSolid);
