#pragma once

// Progress shown as a solid filled in two colours: the part above the level of the fraction
// dFraction (0..1) in the upper colour, the part below in the lower colour. The colours are set
// here (glColor3dv); the solid flag is last as for every solid.

// A cone of radius r and height h on the base plane, its axis along +y, with nSides sides; the
// level is at dFraction x h.
void DrawProgressCone(double r, double h, int nSides, double dFraction, const double* pUpper,
                      const double* pLower, int nSolid);
// The sphere of DrawSphere (nStacks bands, 2 x nSlices segments about y) about the origin; the
// level is at y = (2 dFraction - 1) r, and a patch that it crosses is cut in two there.
void DrawProgressSphere(double r, int nStacks, int nSlices, double dFraction, const double* pUpper,
                        const double* pLower, int nSolid);
