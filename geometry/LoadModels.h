#pragma once

#include "geometry/GLSolids.h"

// Bodies of loads and of the devices that carry them, drawn in the caller's current frame with
// the sizes given. The caller sets the colour unless a model says otherwise.

void DrawPalletBase(double dWidth, double dDeck, double dDepth, double dRunnerHeight,
                    double dRunnerDepth, int nSolid);
// Cartons in layers of 5 x 5 on a pallet; at most 250 (ten layers) are drawn.
void DrawLooseGoodsStack(double dWidth, double dUnitHeight, double dDepth, int nCount, int nSolid);
void DrawLatticeContainer(double dDepth, double dHeight, double dWidth, int nOpen, int nSolid);
// Does not push the matrix: it is left moved by (-width/2, height/2, 0).
void DrawOpenCrate(double dWidth, double dDepth, double dHeight, int nSolid);
void DrawMeshCage(double dDepth, double dHeight, double dWidth, int nSolid);

// Corners of a sack: two halves of three rings of four corners (right half first: middle,
// middle-outer, end ring; then the left half), each ring (top,+z) (bottom,+z) (bottom,-z) (top,-z).
GLCorner3d* MakeSackCorners(GLCorner3d aCorners[24], double a, double b, double c);
void DrawSackShape(double dLength, double dHeight, double dWidth, int nSolid);
