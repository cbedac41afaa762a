/*
 * Draws a lift truck, a plain car, a cab truck and the camera's axes in fixed-function OpenGL,
 * from boxes, plates, bevelled blocks and cones placed through the matrix stack. Moves inside a
 * pushed block add up, so a part's place depends on the moves before it in that block, and its
 * colour on the last colour call. Each function that moves the matrix pops as often as it pushes,
 * so the caller's matrix comes back unchanged, while the colour stays as last set. The lift truck
 * also draws its operator and, through their own Draw, the loads it carries.
 */
#include "elements/CarModels.h"

#include "elements/ElementDrawFrame.h"
#include "elements/ElementViewServices.h"
#include "elements/GLElement.h"
#include "elements/ModelParts.h"
#include "elements/WorkerFigure.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
constexpr double kFifteenth = 1.0 / 15.0;

// Gives the factor that undoes a scale: 2 gives 0.5. A scale of 0 gives 1, which keeps an infinite
// factor out of the matrix.
float Reciprocal(float f)
{
    return f != 0.0f ? 1.0f / f : 1.0f;
}

// The push and pop keep this offset from reaching the next part, so calls in a row can all give
// places in the same frame.
void CornerBoxAt(double x, double y, double z, double sx, double sy, double sz, int nSolid)
{
    glPushMatrix();
    glTranslated(x, y, z);
    DrawCornerBox(sx, sy, sz, nSolid);
    glPopMatrix();
}

// A bevelled block in front of a face at x = 0 spanning z 0..dDepth: bottom and top faces at
// y0 and y1 with the corners (0, 0), (0, dDepth), (-dOut, dBevelHi), (-dOut, dBevelLo) (x, z),
// closed by its three outer sides with the normals (-1, 0, -1), (-1, 0, 0), (-1, 0, 1) from
// z = 0 round.
void DrawBevel(double dOut, double dDepth, double dBevelLo, double dBevelHi, double y0, double y1,
               int nSolid)
{
    const double aNose[4][2] = {{0.0, 0.0}, {0.0, dDepth}, {-dOut, dBevelHi}, {-dOut, dBevelLo}};
    // Listed in the order of the corners, starting at the second: the slope from z = dDepth, the
    // front, the slope back to z = 0. The edge between the first two corners lies on the face at x
    // = 0 and has no normal here.
    static const double aSides[3][3] = {{-1.0, 0.0, 1.0}, {-1.0, 0.0, 0.0}, {-1.0, 0.0, -1.0}};
    DrawNosePrism(aNose, y0, y1, aSides, nSolid);
}
} // namespace

void DrawLiftTruckModel(const CGLElement* pElement, CQoremuView* pView, int nShowAll, int nSolid,
                        int bDrawLoads, int bDrawShape, float fLift, float fMast)
{
    const double L = fLift, H = fMast;
    glPushMatrix();
    // The truck is built from a corner and is 1.2 wide, so -0.6 puts its middle on z = 0.
    glTranslated(-1.0, 0.0, -0.6);
    SetModelPartColour(pElement, 0.8f, 0.8f, 0.8f);
    glTranslated(0.0, 0.05, 0.0);
    if (bDrawShape)
    {
        CornerBoxAt(0.0, 0.0, 0.0, 4.0 / 3.0, kFifteenth, 0.12, nSolid); // outriggers
        CornerBoxAt(0.0, 0.0, 1.08, 4.0 / 3.0, kFifteenth, 0.12, nSolid);
        pElement->SetGLColor(0.5f, 0.5f, 0.5f); // the wheels show no state colour
        for (double z : {1.08, 0.0})
        {
            glPushMatrix();
            glTranslated(1.2, 0.0, z);
            // Turns the plate's upright axis onto z, the direction of the axle.
            glRotated(90.0, 1.0, 0.0, 0.0);
            DrawOctagonPlate(0.1, 1.2 / 13.0, nSolid);
            glPopMatrix();
        }

        // Everything up to the matching pop stands on top of the outriggers, one fifteenth up. The
        // moves to the mast, seat and operator pile up inside this block, and the pop drops them
        // all before the loads are placed.
        glPushMatrix();
        glTranslated(0.0, kFifteenth, 0.0);
        SetModelColour2(pElement);
        for (double z : {0.12, 0.96})
        {
            CornerBoxAt(1.2, L, z, 0.8f, 0.05, 0.12, nSolid); // blade
            CornerBoxAt(1.2, L, z, 0.05, 0.4, 0.12, nSolid);  // upright
        }
        SetModelColour3(pElement);
        DrawCornerBox(2.0 / 3.0, 2.0 / 3.0, 1.2, nSolid);      // body
        DrawBevel(0.2, 1.2, 0.4, 0.8, 0.0, 2.0 / 3.0, nSolid); // counterweight

        SetModelPartColour(pElement, 0.8f, 0.8f, 0.8f);
        glTranslated(2.0 / 3.0, 0.0, 0.0);
        CornerBoxAt(0.4, 0.0, 0.0, 0.1, H, 0.12, nSolid); // mast post
        CornerBoxAt(0.4, 1.0, 0.0, 0.08, 0.08, 1.2, nSolid);
        CornerBoxAt(0.4, H, 0.0, 0.1, 0.1, 1.2, nSolid);
        CornerBoxAt(0.4, 0.0, 1.08, 0.1, H, 0.12, nSolid);
        glTranslated(0.0, 0.1, 0.12);
        DrawCornerBox(0.5, kFifteenth, 0.96, nSolid); // seat
        // From the seat's corner at z = 0.12, another 0.48 reaches 0.6, the middle of the 1.2
        // width, where the operator is drawn.
        glTranslated(kFifteenth, kFifteenth, 0.48);
        glRotated(90.0, 0.0, 1.0, 0.0);
        DrawWorkerFigure(pElement, pView, nShowAll, nSolid, 130.0f, -50.0f, nullptr, 0);
        glPopMatrix();
    }
    if (bDrawLoads)
    {
        glPushMatrix();
        // In the element's frame this is x = 1.3 - 1.0 = 0.3, height L + 0.1 and z = 0. It stands
        // outside the shape's block, so the loads follow the lift even when the truck itself is
        // not drawn.
        glTranslated(1.3, L + 0.05, 0.6);
        DrawLiftTruckLoads(pElement, pView, nShowAll, nSolid);
        glPopMatrix();
    }
    glPopMatrix();
}

void DrawLiftTruckLoads(const CGLElement* pElement, CQoremuView* pView, int /*nShowAll*/,
                        int /*nSolid*/)
{
    CGLElement* pHeld = pElement->GetHeldObject1();
    if (pHeld != nullptr && !pHeld->IsPlacedDevice())
    {
        glPushMatrix();
        // The half-length move comes before the half turn, so it still runs towards +x, away from
        // the truck.
        glTranslated(pHeld->m_fLength / 2.0, 0.0, 0.0);
        glRotated(180.0, 0.0, 1.0, 0.0);
        glScalef(Reciprocal(pElement->m_fYScale), Reciprocal(pElement->m_fZScale),
                 Reciprocal(pElement->m_fXScale));
        pHeld->Draw(pView);
        glPopMatrix();
    }
    // Each load starts from the same frame, so this loop neither stacks them nor sets them side by
    // side. Empty entries are skipped before the push, which keeps the matrix stack balanced.
    for (CGLElement* pLoad : pElement->GetWorkList())
    {
        if (pLoad == nullptr)
            continue;
        glPushMatrix();
        glTranslated(pLoad->m_fLength / 2.0, 0.0, 0.0);
        pLoad->Draw(pView);
        glPopMatrix();
    }
}

void DrawCarBody(const CGLElement* pElement, CQoremuView* /*pView*/, int nSolid, double dL,
                 double dH, double dW)
{
    glPushMatrix();
    SetModelColour2(pElement);
    DrawBoxPairOnBase(0.1 * dL, 1.2 * dH, 0.95 * dW, 1.1 * dL, 0.0, 0.0, nSolid); // end blocks
    DrawBoxOnBase(dL, 0.8 * dH, 0.95 * dW, nSolid);
    glPushMatrix();
    glTranslated(0.0, 0.4 * dH, 0.0);
    SetModelColour1(pElement);
    // At 1.3 dL it sticks out 0.15 dL beyond the body at either end, and it covers the heights 0.4
    // dH to 0.6 dH.
    DrawBoxOnBase(1.3 * dL, 0.2 * dH, 0.95 * dW, nSolid); // bumper band
    // Adds to the move above: 0.4 dH + 0.4 dH = 0.8 dH, the top of the body. The roof band and the
    // lamps both start from this height, and the band ends at dH.
    glTranslated(0.0, 0.4 * dH, 0.0);
    SetModelColour3(pElement);
    DrawBoxOnBase(dL, 0.2 * dH, 0.95 * dW, nSolid); // roof band
    SetModelPartColour(pElement, 0.8f, 0.6f, 0.0f);
    for (double x : {0.6 * dL, -0.6 * dL})
    {
        glPushMatrix();
        glTranslated(x, 0.0, 0.0);
        DrawBoxPairOnBase(0.01, 0.2 * dH, 0.1 * dW, 0.0, 0.0, 0.8 * dW, nSolid); // lamps
        glPopMatrix();
    }
    glPopMatrix();
    glPopMatrix();
}

void DrawTruckModel(const CGLElement* pElement, CQoremuView* /*pView*/, int nSolid, double dL,
                    double dH, double dW)
{
    const double dRail = dH / 30.0;
    glPushMatrix();
    // The truck is built facing -x and then turned, so a local x lands at 0.1 dL - x. The nose tip
    // at -0.5 dL comes to 0.6 dL and the rail ends at 0.5 dL come to -0.4 dL, a span of dL.
    glTranslated(0.1 * dL, 0.0, 0.0);
    glRotated(180.0, 0.0, 1.0, 0.0); // the cab's front towards +x

    // chassis
    SetModelColour2(pElement);
    DrawBoxPairOnBase(0.8 * dL, dRail, 0.1 * dW, 0.0, 0.0, 0.9 * dW, nSolid);
    glPushMatrix();
    glTranslated(0.05 * dL, dRail, 0.0);
    DrawBoxPairOnBase(0.9 * dL, 0.025 * dH, dRail, 0.0, 0.0, 0.7 * dW, nSolid);
    glPopMatrix();

    // cab on the front end of the rails, its bevelled nose ahead of it
    glPushMatrix();
    // Puts the cab's front face at x = 0 and its side at z = 0, the frame DrawBevel expects.
    glTranslated(-0.4 * dL, dRail, -dW / 2.0);
    SetModelColour3(pElement);
    DrawCornerBox(0.4 * dL, 0.7 * dH, dW, nSolid);
    // The lower nose is left out when not solid; the windscreen, which begins at 0.55 dH where
    // this block ends, is drawn either way.
    if (nSolid)
        DrawBevel(0.1 * dL, dW, dW / 3.0, 2.0 * dW / 3.0, 0.0, 0.55 * dH, nSolid);
    SetModelColour1(pElement);
    DrawBevel(0.1 * dL, dW, dW / 3.0, 2.0 * dW / 3.0, 0.55 * dH, 0.6 * dH, nSolid); // windscreen
    CornerBoxAt(-0.01 * dL, 0.7 * dH, -0.01 * dW, 0.42 * dL, 0.05 * dH, 1.02 * dW, nSolid); // roof
    // mirror bracket on the left of the cab
    const double aBracket[3][3][3] = {
        {{0.0, 0.5 * dH, 0.0}, {0.0, 0.6 * dH, 0.0}, {-0.05 * dL, 0.55 * dH, -0.08 * dW}},
        {{0.0, 0.5 * dH, 0.0}, {-0.05 * dL, 0.55 * dH, -0.08 * dW}, {-0.02 * dL, 0.5 * dH, 0.0}},
        {{-0.05 * dL, 0.55 * dH, -0.08 * dW}, {0.0, 0.6 * dH, 0.0}, {-0.02 * dL, 0.6 * dH, 0.0}}};
    for (const auto& aTriangle : aBracket)
        DrawModelPolygon(aTriangle, 3, nSolid);
    SetModelPartColour(pElement, 0.8f, 0.6f, 0.2f);
    // Spans x from -0.101 dL to -0.1 dL, just ahead of the plane of the nose tip, so the lamps do
    // not share a plane with it.
    CornerBoxAt(-0.101 * dL, 0.1 * dH, 0.05 * dW, 0.001 * dL, 0.05 * dH, 0.15 * dW,
                nSolid); // lamps
    CornerBoxAt(-0.101 * dL, 0.1 * dH, 0.8 * dW, 0.001 * dL, 0.05 * dH, 0.15 * dW, nSolid);
    glPopMatrix();

    // rear posts and the bar between them
    SetModelColour2(pElement);
    // The posts cover z from -0.45 dW to -0.4 dW and from 0.4 dW to 0.45 dW, so the bar of 0.8 dW
    // fits exactly between them.
    for (double z : {-0.45 * dW, 0.4 * dW})
        CornerBoxAt(0.35 * dL, dRail, z, 0.05 * dL, 0.6 * dH, 0.05 * dW, nSolid);
    CornerBoxAt(0.36 * dL, 0.6 * dH, -0.4 * dW, 0.04 * dL, 0.04 * dH, 0.8 * dW, nSolid);
    glPopMatrix();
}

void DrawCameraAxes(const CGLElement* pElement, CQoremuView* pView, float fLength, float fThickness,
                    int bShowX, const std::string& strXLabel, int bShowHeight,
                    const std::string& strLabelAtZ, int bShowZ, const std::string& strLabelAtHeight,
                    float fSplit, const float* pFirst, const float* pSecond, int nSolid,
                    const float* pafTurn)
{
    const double T = fThickness;
    const double dShaft = fLength - 8.0 * T; // the head is 8 T long
    // A split below 1 lengthens the shown segment past the shaft's start (a zoom below 1); a
    // split of 0 or less, which would divide by nothing, shows the shaft once.
    const double dSegment = fSplit > 0.0f ? dShaft / fSplit : dShaft;
    const double dTail = fSplit >= 1.0f ? dShaft - dSegment : 0.0;
    pElement->SetGLColorV(pFirst);

    // A label at (x, y, z), at a fixed size whatever the element's scale, facing the viewer.
    CElementViewServices* pServices = GetElementViewServices(pView);
    auto label = [&](const std::string& strText, double x, double y, double z)
    {
        // Without view services there is no camera angle and no text operation, so the arrows are
        // drawn without labels.
        if (strText.empty() || pServices == nullptr)
            return;
        glPushMatrix();
        glTranslated(x, y, z);
        glScalef(Reciprocal(pElement->m_fXScale), Reciprocal(pElement->m_fZScale),
                 Reciprocal(pElement->m_fYScale));
        glScalef(0.3f, 0.3f, 0.3f);
        UndoElementTurn(pElement, pafTurn);
        glRotatef(pServices->GetCameraAzimuth(), 0.0f, 1.0f, 0.0f);
        glRotatef(-pServices->GetCameraElevation(), 1.0f, 0.0f, 0.0f);
        float fAdvanceX = 0.0f, fAdvanceY = 0.0f;
        pServices->DrawGLText("system", strText, &fAdvanceX, &fAdvanceY, 0.0, 0);
        glPopMatrix();
    };

    if (bShowX)
    {
        glPushMatrix();
        // The segment ends where the head begins. With length 1, thickness 0.025 and split 2, the
        // shaft is 0.8, the segment runs from 0.4 to 0.8, the tail from 0 to 0.4 and the head from
        // 0.8 to 1. A split of 0.5 gives a segment of 1.6, from -0.8 to 0.8.
        glTranslated(dShaft - dSegment / 2.0, 0.0, 0.0);
        DrawBox(dSegment, T, T, nSolid);
        glTranslated(dSegment / 2.0, 0.0, 0.0);
        glRotated(-90.0, 0.0, 0.0, 1.0);
        DrawCone(4.0 * T, 8.0 * T, 24, nSolid);
        glPopMatrix();
        // At a split of exactly 1 the tail has no length and is not drawn. pSecond is read only in
        // here, so it must hold three values when the x arrow is shown with a split above 1.
        if (fSplit > 1.0f)
        {
            SetModelPartColour(pElement, pSecond[0], pSecond[1], pSecond[2]);
            glPushMatrix();
            glTranslated(dTail / 2.0, 0.0, 0.0);
            DrawBox(dTail, T, T, nSolid);
            glPopMatrix();
            // The labels and the other two arrows set no colour of their own here, so the first
            // colour has to be put back.
            SetModelPartColour(pElement, pFirst[0], pFirst[1], pFirst[2]);
        }
    }
    // Depends on the text alone: the x label is drawn even when bShowX is 0, while the other two
    // labels go with their arrows.
    label(strXLabel, fLength, 0.0, 0.0);
    if (bShowHeight)
    {
        glPushMatrix();
        glTranslated(0.0, dShaft / 2.0, 0.0);
        DrawBox(T, dShaft, T, nSolid);
        glTranslated(0.0, dShaft / 2.0, 0.0);
        // The heads of this arrow and the z arrow are a tenth of the shaft long, not 8 T: a shaft
        // of 0.8 puts the tip at 0.88.
        DrawCone(2.0 * T, 0.1 * dShaft, 24, nSolid);
        glPopMatrix();
        label(strLabelAtZ, 0.0, 0.0, fLength);
    }
    if (bShowZ)
    {
        glPushMatrix();
        glTranslated(0.0, 0.0, dShaft / 2.0);
        DrawBox(T, T, dShaft, nSolid);
        glTranslated(0.0, 0.0, dShaft / 2.0);
        glRotated(90.0, 1.0, 0.0, 0.0);
        DrawCone(2.0 * T, 0.1 * dShaft, 24, nSolid);
        glPopMatrix();
        label(strLabelAtHeight, 0.0, fLength, 0.0);
    }
}
