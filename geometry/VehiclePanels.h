#pragma once

class CDib;

// A picture on a flat plate of a vehicle model: the bitmap and, for an 8-bit one, the three
// 256-entry colour maps its colour indexes go through.
struct SPanelPicture
{
    const CDib* pDib = nullptr;
    const float* pRed = nullptr;
    const float* pGreen = nullptr;
    const float* pBlue = nullptr;
};

// The colour maps of an 8-bit bitmap from its colour table (entries it lacks map to black).
void BuildPictureColourMaps(const CDib& dib, float aRed[256], float aGreen[256], float aBlue[256]);

// One filled quadrilateral with the normal given and the picture's image defined anew as the
// texture: s from corner 0 to corner 1, t from corner 0 to corner 3. A plate whose picture has
// no image (no bitmap, an empty one or a bit depth that cannot be sent) is drawn untextured.
// bOtherSide draws the same plate moved across in x, facing the other way, its corners in
// reverse order and s mirrored, so that the picture reads the right way round from that side.
void DrawPicturePanel(const double aCorners[4][3], const double aNormal[3],
                      const SPanelPicture& picture, bool bOtherSide, int nSolid);
