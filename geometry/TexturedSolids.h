#pragma once

#include "geometry/GLSolids.h"

class CDib;

// Textured, open and hollow solids of the primitive solid elements. Conventions as the basic
// solids: immediate mode, one glBegin/glEnd per face, solid flag last, circular solids on the
// base plane with their axis along +y and angles from +x towards +z; no colour is set and the
// model-view matrix is left as found. The textured ones upload the bitmap at each solid draw
// (8-bit images through the three 256-entry colour maps); the view sets wrapping, filtering and
// the texture environment.

// Face modes of the textured box: 0 front, 1 top, 2 the four upright faces, 3 all six, else none.
void DrawTexturedCornerBox(double sx, double sy, double sz, int nSolid, const CDib& dib,
                           const float* pRed, const float* pGreen, const float* pBlue,
                           int nFaceMode);
void DrawTexturedCornerBoxCorners(const GLCorner3d aCorners[7], int nSolid, const CDib& dib,
                                  const float* pRed, const float* pGreen, const float* pBlue,
                                  int nFaceMode);
void DrawTexturedTube(double r, double h, int nSides, int nSolid, const CDib& dib,
                      const float* pRed, const float* pGreen, const float* pBlue);
void DrawOpenTube(double r, double h, int nSides, int nOpen, int nSolid);
void DrawHollowTube(double r, double ri, double h, int nSides, int nSolid);
void DrawOpenHollowTube(double r, double ri, double h, int nSides, int nOpen, int nSolid);

// Sends the bitmap to the current texture with glTexImage2D; false (nothing sent) for a bit
// depth other than 8, 16, 24 or 32 or an empty bitmap.
bool UploadDibTexture(const CDib& dib, const float* pRed, const float* pGreen, const float* pBlue);
