#include "elements/WorkerFigure.h"

#include "elements/GLElement.h"
#include "elements/ModelParts.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
// Eight-corner solids of the figure: corners 0-3 the bottom ring, 4-7 the top ring.
const GLCorner3d kToeCorners[8] = {{-0.03, 0, 0.04}, {-0.05, 0, 0},       {0.05, 0, 0},
                                   {0.03, 0, 0.04},  {-0.03, 0.03, 0.04}, {-0.05, 0.07, 0},
                                   {0.05, 0.07, 0},  {0.03, 0.03, 0.04}};
// The legs lean inwards: each top ring reaches 0.13 towards the middle of the body.
const GLCorner3d kLegCornersMinusX[8] = {
    {-0.06, 0, 0.07},    {-0.06, 0, -0.05},    {0.06, 0, -0.05},    {0.06, 0, 0.07},
    {-0.06, 0.72, 0.12}, {-0.06, 0.72, -0.12}, {0.13, 0.72, -0.12}, {0.13, 0.72, 0.12}};
const GLCorner3d kLegCornersPlusX[8] = {
    {-0.06, 0, 0.07},    {-0.06, 0, -0.05},    {0.06, 0, -0.05},    {0.06, 0, 0.07},
    {-0.13, 0.72, 0.12}, {-0.13, 0.72, -0.12}, {0.06, 0.72, -0.12}, {0.06, 0.72, 0.12}};
const GLCorner3d kTorsoCorners[8] = {{-0.2, 0, 0.11},    {-0.2, 0, -0.11},   {0.2, 0, -0.11},
                                     {0.2, 0, 0.11},     {-0.25, 0.6, 0.13}, {-0.25, 0.6, -0.13},
                                     {0.25, 0.6, -0.13}, {0.25, 0.6, 0.13}};
// The arm solids start 0.05 behind their joint so that they overlap it.
const GLCorner3d kUpperArmCorners[8] = {
    {-0.05, -0.05, 0.07}, {-0.05, -0.05, -0.07}, {0.05, -0.05, -0.07}, {0.05, -0.05, 0.07},
    {-0.05, 0.32, 0.07},  {-0.05, 0.32, -0.07},  {0.05, 0.32, -0.07},  {0.05, 0.32, 0.07}};
const GLCorner3d kForearmCorners[8] = {
    {-0.04, -0.05, 0.06}, {-0.04, -0.05, -0.06}, {0.04, -0.05, -0.06}, {0.04, -0.05, 0.06},
    {-0.04, 0.27, 0.06},  {-0.04, 0.27, -0.06},  {0.04, 0.27, -0.06},  {0.04, 0.27, 0.06}};

// The blue is below 0 on purpose: the colour pipeline clamps it, and the shoes show as
// (0.8, 0.6, 0).
constexpr float kShoe[3] = {0.8f, 0.6f, -0.6f};
constexpr float kSkin[3] = {1.0f, 0.62f, 0.62f};
constexpr float kDevice[3] = {0.89f, 0.91f, 0.72f};

constexpr float kCarryShoulder = 130.0f;
constexpr float kCarryElbow = -50.0f;
constexpr unsigned char kPoseCarryMinusX = 0x20;
constexpr unsigned char kPoseCarryPlusX = 0x10;

void Colour(const CGLElement* pElement, const float* pRgb)
{
    SetModelPartColour(pElement, pRgb[0], pRgb[1], pRgb[2]);
}

void BoxAt(double x, double y, double z, double sx, double sy, double sz, int nSolid)
{
    glPushMatrix();
    glTranslated(x, y, z);
    DrawBoxOnBase(sx, sy, sz, nSolid);
    glPopMatrix();
}

void SolidAt(double x, double y, double z, const GLCorner3d aCorners[8], int nSolid)
{
    glPushMatrix();
    glTranslated(x, y, z);
    DrawHexahedron(aCorners, nSolid);
    glPopMatrix();
}

void DrawArm(const CGLElement* pElement, double x, float fShoulder, float fElbow,
             const float* pShirt, int nSolid)
{
    glPushMatrix();
    glTranslated(x, 1.5, 0.0);
    glRotated(fShoulder, 1.0, 0.0, 0.0);
    Colour(pElement, pShirt);
    DrawHexahedron(kUpperArmCorners, nSolid);
    glTranslated(0.0, 0.28, 0.0);
    glRotated(fElbow, 1.0, 0.0, 0.0);
    DrawHexahedron(kForearmCorners, nSolid);
    Colour(pElement, kSkin);
    glTranslated(0.0, 0.27, 0.0);
    DrawBoxOnBase(0.02, 0.18, 0.09, nSolid); // hand
    glTranslated(0.0, 0.0, -0.05);
    DrawBoxOnBase(0.02, 0.09, 0.02, nSolid); // thumb
    glPopMatrix();
}
} // namespace

void DrawWorkerFigure(const CGLElement* pElement, CQoremuView* /*pView*/, int /*nDrawMode*/,
                      int nSolid, float fShoulder, float fElbow, const CGLElement* pDevice,
                      unsigned char bPose)
{
    const float aShirt[3] = {pElement->m_fColor1R, pElement->m_fColor1G, pElement->m_fColor1B};
    DrawWorkerFigureInShirt(pElement, nSolid, fShoulder, fElbow, pDevice, bPose, aShirt);
}

void DrawWorkerFigureInShirt(const CGLElement* pElement, int nSolid, float fShoulder, float fElbow,
                             const CGLElement* pDevice, unsigned char bPose, const float aShirt[3])
{
    const float aTrousers[3] = {pElement->m_fColor3R, pElement->m_fColor3G, pElement->m_fColor3B};
    glPushMatrix();
    for (double x : {-0.15, 0.15})
    {
        DrawWorkerFoot(pElement, x, 0.0, 0.0, nSolid);
        Colour(pElement, aTrousers);
        SolidAt(x, 0.07, 0.0, x < 0.0 ? kLegCornersMinusX : kLegCornersPlusX, nSolid);
    }
    const bool bCarryMinusX = (bPose & kPoseCarryMinusX) != 0;
    const bool bCarryPlusX = (bPose & kPoseCarryPlusX) != 0;
    const float fShoulderMinusX = bCarryMinusX ? kCarryShoulder : fShoulder;
    const float fElbowMinusX = bCarryMinusX ? kCarryElbow : fElbow;
    DrawWorkerFromHipsUp(pElement, nSolid, fShoulderMinusX, fElbowMinusX,
                         bCarryPlusX ? kCarryShoulder : fShoulder,
                         bCarryPlusX ? kCarryElbow : fElbow, aShirt);
    glPopMatrix();

    if (pDevice == nullptr)
        return;
    // The device follows the -x hand and stands upright against its inner side, its base 0.1
    // below the thumb's base.
    glPushMatrix();
    glTranslated(0.28, 1.5, 0.0);
    glRotated(fShoulderMinusX, 1.0, 0.0, 0.0);
    glTranslated(0.0, 0.28, 0.0);
    glRotated(fElbowMinusX, 1.0, 0.0, 0.0);
    glTranslated(0.0, 0.27, -0.05);
    glRotated(-(fShoulderMinusX + fElbowMinusX), 1.0, 0.0, 0.0);
    glTranslated(-0.5, -0.1, 0.0);
    Colour(pElement, kDevice);
    DrawBoxOnBase(0.1, 0.4, 0.25, nSolid);
    glTranslated(0.0, 0.4, 0.0);
    DrawBoxOnBase(0.03, 0.2, 0.03, nSolid); // rod
    glPopMatrix();
}

void DrawWorkerFoot(const CGLElement* pElement, double x, double y, double z, int nSolid)
{
    Colour(pElement, kShoe);
    BoxAt(x, y, z, 0.1, 0.07, 0.1, nSolid);
    BoxAt(x, y, z + 0.1, 0.1, 0.07, 0.1, nSolid);
    SolidAt(x, y, z + 0.15, kToeCorners, nSolid);
}

void DrawWorkerFromHipsUp(const CGLElement* pElement, int nSolid, float fShoulderMinusX,
                          float fElbowMinusX, float fShoulderPlusX, float fElbowPlusX,
                          const float aShirt[3])
{
    const float aTrousers[3] = {pElement->m_fColor3R, pElement->m_fColor3G, pElement->m_fColor3B};
    Colour(pElement, aTrousers);
    BoxAt(0.0, 0.78, 0.0, 0.42, 0.17, 0.24, nSolid); // hips
    Colour(pElement, aShirt);
    SolidAt(0.0, 0.95, 0.0, kTorsoCorners, nSolid);
    Colour(pElement, kSkin);
    BoxAt(0.0, 1.55, 0.0, 0.12, 0.09, 0.12, nSolid); // neck
    glPushMatrix();
    glTranslated(0.0, 1.73, 0.0);
    DrawQuadricSphere(0.15, 20, 8, nSolid); // head; without nSolid a wire sphere
    glPopMatrix();
    Colour(pElement, aShirt);
    BoxAt(0.0, 1.821, 0.15, 0.22, 0.003, 0.11, nSolid); // visor
    BoxAt(0.0, 1.821, 0.0, 0.22, 0.06, 0.24, nSolid);   // crown
    DrawArm(pElement, -0.28, fShoulderMinusX, fElbowMinusX, aShirt, nSolid);
    DrawArm(pElement, 0.28, fShoulderPlusX, fElbowPlusX, aShirt, nSolid);
}

namespace
{
// The loads drawn under a scale (fX, fY, fZ along x, y, z) that is undone first.
void DrawLoads(const CGLElement* pElement, CQoremuView* pView, bool bHalfLengthShift, float fX,
               float fY, float fZ, bool bHeldOnly = false, const float* pOffset = nullptr)
{
    // A scale of 0 is left alone rather than turned into an infinite one.
    auto reciprocal = [](float f) { return f != 0.0f ? 1.0f / f : 1.0f; };
    glScalef(reciprocal(fX), reciprocal(fY), reciprocal(fZ));
    if (pOffset != nullptr)
        glTranslatef(pOffset[0], pOffset[1], pOffset[2]);
    // Each load's half-length shift is its own: shifts that added up would push every upper
    // load of a stack sideways off the one below it.
    auto draw = [&](CGLElement* pLoad)
    {
        glPushMatrix();
        if (bHalfLengthShift)
            glTranslated(pLoad->m_fLength / 2.0, 0.0, 0.0);
        pLoad->Draw(pView); // every element draw takes the view alone: mode and solid stop here
        glPopMatrix();
    };
    if (CGLElement* pHeld = pElement->GetHeldObject1())
        draw(pHeld);
    if (bHeldOnly)
        return;
    for (CGLElement* pLoad : pElement->GetWorkList())
        if (pLoad != nullptr)
            draw(pLoad);
}
} // namespace

void DrawCarriedLoads(const CGLElement* pElement, CQoremuView* pView, int /*nDrawMode*/,
                      int /*nSolid*/)
{
    // The frame is turned a quarter turn about y: the element's x scale lies along z.
    DrawLoads(pElement, pView, true, pElement->m_fYScale, pElement->m_fZScale, pElement->m_fXScale);
}

void DrawCarriedLoadsUnder(const CGLElement* pElement, CQoremuView* pView, float fScaleX,
                           float fScaleY, float fScaleZ, const float* pOffset)
{
    DrawLoads(pElement, pView, true, fScaleX, fScaleY, fScaleZ, false, pOffset);
}

void DrawHeldLoadUnder(const CGLElement* pElement, CQoremuView* pView, float fScaleX, float fScaleY,
                       float fScaleZ, const float* pOffset)
{
    DrawLoads(pElement, pView, true, fScaleX, fScaleY, fScaleZ, true, pOffset);
}

void DrawCarriedLoadsInPlace(const CGLElement* pElement, CQoremuView* pView, int /*nDrawMode*/,
                             int /*nSolid*/)
{
    DrawLoads(pElement, pView, false, pElement->m_fYScale, pElement->m_fZScale,
              pElement->m_fXScale);
}
