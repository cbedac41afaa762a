#pragma once

class CGLElement;
class CQoremuView;

// Hand trucks pushed by a worker and the unmanned wagon, drawn in the element's frame (x
// lateral, y up, forward +z); conventions as the lift trucks: everything but the loads only
// with bDrawModel, the loads only with bDrawLoads; the caller saves the matrix.

// Pallet truck with a tiller, the worker walking behind it: fA the fork length, fB the height
// of the block behind the front plate, fC the fork span (outer edge to outer edge).
void DrawForm5HandTruck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fA, float fB, float fC);
// Hand pallet truck: tines fA + 0.1 long, fC the fork span; fB is not used.
void DrawForm6HandTruck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fA, float fB, float fC);
// Wagon of fixed size: the three sizes are not used.
void DrawForm9Wagon(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fA, float fB, float fC);
