#include "geometry/VehiclePanels.h"

#include "geometry/Dib.h"
#include "geometry/GLSolids.h"
#include "geometry/TexturedSolids.h"

#include <GL/gl.h>
#include <cstdint>

#include "platform/Safeguards.h"

namespace
{
bool UploadPicture(const SPanelPicture& picture)
{
    if (picture.pDib == nullptr || picture.pDib->IsEmpty())
        return false;
    // An 8-bit image goes through its colour maps; without them it cannot be sent.
    if (picture.pDib->GetBitCount() == 8 &&
        (picture.pRed == nullptr || picture.pGreen == nullptr || picture.pBlue == nullptr))
        return false;
    // The colour mapping of the upload is put back afterwards: left on, it would also map
    // every later read of the frame's pixels.
    glPushAttrib(GL_PIXEL_MODE_BIT);
    const bool bSent = UploadDibTexture(*picture.pDib, picture.pRed, picture.pGreen, picture.pBlue);
    glPopAttrib();
    return bSent;
}
} // namespace

void BuildPictureColourMaps(const CDib& dib, float aRed[256], float aGreen[256], float aBlue[256])
{
    const std::uint8_t* pTable = dib.GetColorTable();
    const std::uint32_t nCount = pTable != nullptr ? dib.GetColorCount() : 0;
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        const std::uint8_t* e = i < nCount ? pTable + 4 * i : nullptr; // blue, green, red, 0
        aRed[i] = e ? e[2] * 0.003921569f : 0.0f;
        aGreen[i] = e ? e[1] * 0.003921569f : 0.0f;
        aBlue[i] = e ? e[0] * 0.003921569f : 0.0f;
    }
}

void DrawPicturePanel(const double aCorners[4][3], const double aNormal[3],
                      const SPanelPicture& picture, bool bOtherSide, int nSolid)
{
    nSolid = DrawnSolid(nSolid); // with the Frames switch on the plate is an outline like the body
    static const double s_aTex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    static const double s_aMirroredTex[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    static const int s_anOrder[4] = {0, 1, 2, 3};
    static const int s_anReversed[4] = {0, 3, 2, 1};
    // A picture that cannot be sent leaves its plate plain, not showing the image sent last.
    const bool bTextured = nSolid && UploadPicture(picture);
    if (bTextured)
        glEnable(GL_TEXTURE_2D);
    glBegin(nSolid ? GL_POLYGON : GL_LINE_LOOP);
    const double dSide = bOtherSide ? -1.0 : 1.0;
    glNormal3d(dSide * aNormal[0], dSide * aNormal[1], dSide * aNormal[2]);
    for (int i = 0; i < 4; ++i)
    {
        const double* c = aCorners[bOtherSide ? s_anReversed[i] : s_anOrder[i]];
        glTexCoord2dv(bOtherSide ? s_aMirroredTex[i] : s_aTex[i]);
        glVertex3d(bOtherSide ? -c[0] : c[0], c[1], c[2]);
    }
    glEnd();
    if (bTextured)
        glDisable(GL_TEXTURE_2D);
}
