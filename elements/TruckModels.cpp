/*
 * Draws fork trucks from boxes, wheels, prisms and polygons with the OpenGL matrix stack, in the
 * element's own frame. Each Form function draws the vehicle under bDrawModel and the loads under
 * bDrawLoads; the lift is added to the y of the tines and of the loads alike, so the two rise
 * together. Colour is shared state: the shape helpers take none, so a part gets whichever colour
 * was set last, and the order of the calls matters. Pushes and pops are paired within each
 * function, so the caller's matrix is as before on return.
 */
#include "elements/TruckModels.h"

#include "elements/GLElement.h"
#include "elements/ModelParts.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
constexpr double kTruckModelsFifteenth = 1.0 / 15.0;
constexpr double kThird = 1.0 / 3.0;
constexpr double kRailTop = 0.05 + kTruckModelsFifteenth; // the lowest place of the fork tines
// Top of the 0.05 thick tines at no lift, about 0.1667. The loads are placed at this same constant
// plus the lift, so tines and loads keep together if it changes; Form 4's platform and the worker
// truck's held object use it too.
constexpr double kTineTop = kRailTop + 0.05;
// Top of the 0.02 thick tines of Forms 7 and 8, about 0.1367, which is also the height given to
// their loads.
constexpr double kThinTineTop = kRailTop + 0.02;
constexpr double kWheelWidth = 0.0923;

// The rear nose seen from above, (x, z), against the body at z = -1.
constexpr double kNose[4][2] = {{0.6, -1.0}, {-0.6, -1.0}, {-0.2, -1.2}, {0.2, -1.2}};

void Grey(const CGLElement* pElement)
{
    SetModelPartColour(pElement, 0.8f, 0.8f, 0.8f);
}

void WheelGrey(const CGLElement* pElement)
{
    SetModelPartColour(pElement, 0.5f, 0.5f, 0.5f);
}

// Turns the drawing frame by dTurn degrees about the vertical axis through (x, z).
void TurnAbout(double x, double z, double dTurn)
{
    // OpenGL applies the last call first: the upright at (x, z) goes to the origin, the turn is
    // made there, and the upright goes back, so points on it stay put. The change stays in the
    // current matrix, so callers push before it and pop afterwards.
    glTranslated(x, 0.0, z);
    glRotated(dTurn, 0.0, 1.0, 0.0);
    glTranslated(-x, 0.0, -z);
}

// Side rails, front wheels, body and rear nose of the stand-on trucks (Forms 1 and 4): the
// rails in the colour already set, the second front wheel at x dWheelX0..dWheelX0 + 0.0923.
void DrawStandOnChassis(const CGLElement* pElement, double dWheelX0, int nSolid)
{
    // Drawn before any colour is set here, so the caller chooses the rails' colour: grey in Form
    // 1, the element's third colour in Form 4. On return the third colour is in force.
    DrawMirroredBoxes(0.48, 0.6, 0.05, kRailTop, -1.0, kThird, nSolid);
    WheelGrey(pElement);
    DrawWheelAlongX(-0.5723, -0.48, 0.05, 0.2, 0.1, nSolid);
    // The first front wheel is fixed at x -0.5723..-0.48. Form 1 passes 0.5077, which ends this
    // one flush with the rail's outer face at 0.6; Form 4 passes 0.4801, which nearly mirrors the
    // first.
    DrawWheelAlongX(dWheelX0, dWheelX0 + kWheelWidth, 0.05, 0.2, 0.1, nSolid);
    SetModelColour3(pElement);
    DrawExtentBox(-0.6, 0.6, kRailTop, kRailTop + 2.0 * kThird, -1.0, -kThird, nSolid);
    DrawNosePrism(kNose, kRailTop, kRailTop + 2.0 * kThird, nSolid);
}

// Rails, operator compartment, overhead guard, guard posts and wheels of the reach truck; the
// turret trucks' compartment stands 0.01 higher and their rails end at z 0.1333.
void DrawCompartment(const CGLElement* pElement, bool bTurret, int nSolid)
{
    SetModelColour3(pElement);
    DrawMirroredBoxes(0.48, 0.6, 0.05, kRailTop, -1.2, bTurret ? 2.0 * kTruckModelsFifteenth : 0.26,
                      nSolid);
    const double zFront = -0.25 - kThird; // -0.5833
    // About -0.9167. The compartment's front block lies between zBack and zFront; the two side
    // blocks run from zBack to -1.25, and the gap between them, x -0.36..0.06, is where the
    // operator at x -0.15 stands.
    const double zBack = -0.25 - 2.0 * kThird;
    DrawExtentBox(-0.48, 0.48, 0.05, 1.175, zBack, zFront, nSolid);
    DrawExtentBox(0.06, 0.48, 0.05, 1.175, -1.25, zBack, nSolid);
    // Used with both signs: it raises the left block and the guard posts and lowers the floor and
    // the guard roof. On the reach truck the posts thus end at 2.06, inside the roof's 2.04..2.09;
    // with 0 on the turret trucks they end at 2.05, where the roof begins.
    const double d = bTurret ? 0.0 : 0.01;
    DrawExtentBox(-0.48, -0.36, 0.05 + d, 1.175 + d, -1.25, zBack, nSolid);
    DrawExtentBox(-0.48, 0.48, 0.05 - d, 0.05 + 1.0 / 30.0 - d, -1.25, zFront, nSolid); // floor
    DrawExtentBox(-0.52, 0.48, 2.05 - d, 2.1 - d, zFront - 4.0 / 9.0, zFront, nSolid);  // guard
    DrawExtentBox(0.44, 0.48, 0.05 + d, 2.05 + d, zFront - 0.04, zFront, nSolid);
    DrawExtentBox(-0.52, -0.48, 0.05 + d, 2.05 + d, zFront - 0.04, zFront, nSolid);
    WheelGrey(pElement);
    for (double zc : {0.0, -1.0})
    {
        DrawWheelAlongX(-0.5823, -0.49, 0.05, zc, 0.1, nSolid);
        DrawWheelAlongX(0.4977, 0.59, 0.04, zc, 0.1, nSolid);
    }
}

// A mast of two posts (x0..x1 and its mirror) from y0 to dTop, a top bar 0.1 above the posts'
// top over -x1..x1 and a crossbar 0.08 high from yCross, all 0.1 deep from z0 (the crossbar
// 0.08).
void DrawMast(double x0, double x1, double y0, double dTop, double yCross, double z0, int nSolid)
{
    DrawMirroredBoxes(x0, x1, y0, dTop, z0, z0 + 0.1, nSolid);
    // The crossbar's height is independent of the posts' top: Forms 1 and 4 keep it at about
    // 1.1167 whatever the mast height, while the turret trucks place it by two thirds of fMast.
    DrawExtentBox(-x1, x1, yCross, yCross + 0.08, z0, z0 + 0.08, nSolid);
    DrawExtentBox(-x1, x1, dTop, dTop + 0.1, z0, z0 + 0.1, nSolid);
}
} // namespace

void DrawForm1Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                    float /*fUnused*/, int nScaleOperator)
{
    const double L = fLift, H = fMast;
    glPushMatrix();
    // The push and this shift stand outside both switches, so the loads follow the reach even when
    // the model itself is not drawn.
    glTranslated(0.0, 0.0, fReach);
    if (bDrawModel)
    {
        Grey(pElement);
        DrawStandOnChassis(pElement, 0.5077, nSolid);
        SetModelColour2(pElement);
        // At no lift the tines lie directly on the rails' top, from 0.1167 to 0.1667; a lift of 1
        // puts them at 1.1167 to 1.1667.
        DrawMirroredBoxes(0.36, 0.48, kRailTop + L, kTineTop + L, 0.2, 1.0, nSolid); // tines
        DrawMirroredBoxes(0.36, 0.48, kRailTop + L, kRailTop + 0.4 + L, 0.2, 0.25,
                          nSolid); // uprights
        Grey(pElement);
        DrawMast(0.48, 0.6, kRailTop, kRailTop + H, 1.05 + kTruckModelsFifteenth,
                 kTruckModelsFifteenth, nSolid);
        // The platform's top, 0.15 + 2/15 = 0.2833, is also the height given to the operator
        // below; change both together.
        DrawExtentBox(-0.48, 0.48, 0.15 + kTruckModelsFifteenth, 0.15 + 2.0 * kTruckModelsFifteenth,
                      -kThird, 0.1 + kTruckModelsFifteenth, nSolid); // platform
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, 0.0,
                          0.15 + 2.0 * kTruckModelsFifteenth, -4.0 * kTruckModelsFifteenth, 0.0,
                          0.8, nScaleOperator != 0);
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, 0.0, kTineTop + L, 0.3, false);
    glPopMatrix();
}

// Only the mast, carriage and tines move by fReach here; the compartment and its operator stay in
// place, unlike the other forms, which move whole.
void DrawForm2Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast)
{
    const double L = fLift, H = fMast, R = fReach;
    if (bDrawModel)
    {
        DrawCompartment(pElement, false, nSolid);
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, -0.15, 0.09 + 1.0 / 30.0, -7.0 / 6.0,
                          0.0, 0.8, true);
        glPushMatrix();
        glTranslated(0.0, 0.0, R);
        SetModelColour2(pElement);
        DrawMirroredBoxes(0.48, 0.6, kRailTop, kRailTop + H, -0.5733, -0.4733, nSolid);
        DrawExtentBox(-0.6, 0.6, 1.45, 1.53, -0.5733, -0.4933, nSolid);
        DrawExtentBox(-0.6, 0.6, kRailTop + H, kRailTop + 0.1 + H, -0.5733, -0.4733, nSolid);
        DrawExtentBox(-0.6, 0.6, kRailTop + L, 0.05 + kThird + L, -0.48, -0.38, nSolid);
        DrawMirroredBoxes(0.48, 0.6, kRailTop + L, kTineTop + L, -0.44, 0.31, nSolid);
        glPopMatrix();
    }
    // The mast's frame has been popped by now, so the reach is added to the loads' z by hand.
    // Without it they would stay behind: with a reach of 0.5 the tines run from z 0.06 to 0.81 and
    // the loads are placed at 0.2.
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, 0.0, kTineTop + L, -0.3 + R, false);
}

void DrawForm3Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                    float fTurn, float fShift, unsigned char bReach)
{
    const double L = fLift, H = fMast, S = fShift;
    // Pushed whether or not bReach is set, so that the pop at the end has its partner in both
    // cases.
    glPushMatrix();
    if (bReach)
        glTranslated(0.0, 0.0, fReach);
    if (bDrawModel)
    {
        DrawCompartment(pElement, true, nSolid);
        SetModelColour3(pElement);
        DrawMast(0.48, 0.6, kRailTop, kRailTop + H, kRailTop + 2.0 * H / 3.0, -kThird, nSolid);
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, -0.15, 0.09 + 1.0 / 30.0, -7.0 / 6.0,
                          0.0, 0.8, true);
        SetModelColour2(pElement);
        DrawExtentBox(-0.6, 0.6, kRailTop + L, kRailTop + 0.5 + L, -0.3, -0.2, nSolid); // carriage
        // The arm is shifted by S towards -x and reaches forward to z 0.4, where the head begins.
        // The carriage behind it keeps its full width and is not shifted.
        DrawExtentBox(-0.06 - S, 0.06 - S, kRailTop + L, kRailTop + 0.4 + L, -0.3, 0.4, nSolid);
    }
    // The head, with its loads, turns about the upright through (-0.12 - S, 0.4).
    glPushMatrix();
    // The pivot lies 0.12 to the side of the head's middle, so the head swings sideways as it
    // turns. With no shift and a turn of 90, the tine end at (0.42, 1.15) goes to (0.63, -0.14).
    TurnAbout(-0.12 - S, 0.4, fTurn);
    if (bDrawModel)
    {
        // No colour is set for the head: it takes the second colour still in force from the
        // carriage. A colour call added between the two would recolour the head.
        DrawExtentBox(-0.48 - S, 0.48 - S, kRailTop + L, kRailTop + 0.2 + L, 0.4, 0.5, nSolid);
        DrawExtentBox(0.36 - S, 0.48 - S, kRailTop + L, kTineTop + L, 0.4, 1.15, nSolid);
        DrawExtentBox(-0.48 - S, -0.36 - S, kRailTop + L, kTineTop + L, 0.4, 1.15, nSolid);
    }
    // Inside the turned frame, and at x -S like the head, so the loads follow both the shift and
    // the turn.
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, -S, kTineTop + L, 0.5, false);
    glPopMatrix();
    glPopMatrix();
}

void DrawForm4Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                    float /*fUnused*/)
{
    const double L = fLift, H = fMast;
    glPushMatrix();
    glTranslated(0.0, 0.0, fReach);
    if (bDrawModel)
    {
        // Set before the chassis because its rails take the current colour.
        SetModelColour3(pElement);
        DrawStandOnChassis(pElement, 0.4801, nSolid);
        DrawMast(0.48, 0.6, kRailTop, kRailTop + H, 1.05 + kTruckModelsFifteenth, -kThird, nSolid);
        SetModelColour2(pElement);
        DrawMirroredBoxes(0.36, 0.48, kRailTop + L, kTineTop + L, 0.3, 0.9, nSolid);
        // This cross plate overlaps the platform below, which ends at z 0.3425, so forks and
        // platform look like one piece.
        DrawExtentBox(-0.48, 0.48, kRailTop + L, kTineTop + L, 0.3, 0.42, nSolid);
        // the operator's platform, its guard roof and posts ride up with the forks
        DrawExtentBox(-0.48, 0.48, kRailTop + L, kTineTop + L, -0.22, 0.3425, nSolid);
        DrawExtentBox(-0.48, 0.48, kRailTop + 2.0 + L, kRailTop + 2.0 + kTruckModelsFifteenth + L,
                      -0.22, 0.3425, nSolid);
        DrawMirroredBoxes(0.36, 0.48, kRailTop + L, kRailTop + 2.0 + L, -0.22, -0.12, nSolid);
        // The lift is part of the height, so the operator rides with the platform, 1/60 above its
        // top; the half turn is given only here, the other trucks pass 0.
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, 0.0, kTineTop + 1.0 / 60.0 + L,
                          0.0067, 180.0, 0.8, true);
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, 0.0, kTineTop + L, 0.255, false);
    glPopMatrix();
}

void DrawForm7Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                    float fTurn, float fShift, unsigned char bReach)
{
    const double L = fLift, H = fMast, S = fShift;
    // The head's pivot and the column share this z and the x of -S, so the column stays in place
    // while the head turns about it. Moving one means moving the other.
    const double zPivot = 13.0 / 30.0; // the turntable column's axis, where the head turns
    glPushMatrix();
    if (bReach)
        glTranslated(0.0, 0.0, fReach);
    if (bDrawModel)
    {
        DrawCompartment(pElement, true, nSolid);
        SetModelColour3(pElement);
        DrawMast(0.36, 0.48, 0.05, 0.85 + H, 0.05 + 2.0 * H / 3.0, -kThird, nSolid);
        DrawExtentBox(-0.48, 0.48, 0.05, 0.25, -kThird, -kThird + 0.1, nSolid); // foot bar
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, -0.15, 0.05 + 1.0 / 150.0, -7.0 / 6.0,
                          0.0, 0.8, true);
        SetModelColour2(pElement);
        // About 0.3167 and 0.9167 at no lift, shared by the carriage, the column and the arm so
        // that all three line up.
        const double y0 = 0.25 + kTruckModelsFifteenth + L, y1 = y0 + 0.6;
        DrawExtentBox(-0.6, 0.6, y0, y1, -0.3, -0.2, nSolid); // carriage
        DrawUprightOctagon(-S, zPivot, y0, y1, 2.0 * kTruckModelsFifteenth, nSolid);
        DrawExtentBox(-kTruckModelsFifteenth - S, kTruckModelsFifteenth - S, y0, y1, -0.25, 0.4,
                      nSolid); // head arm
    }
    glPushMatrix();
    TurnAbout(-S, zPivot, fTurn);
    if (bDrawModel)
    {
        DrawExtentBox(-0.35 - S, 0.35 - S, 0.15 + kTruckModelsFifteenth + L, 0.55 + L, 0.5, 0.58,
                      nSolid);
        // The left edges of the two forks, each 0.12 wide: 0.18..0.30 and -0.30..-0.18 about the
        // shifted middle. Each fork is a tine, an upright against the plate's front and a hook
        // over the plate's top at 0.55.
        for (double x0 : {0.18 - S, -0.3 - S})
        {
            DrawExtentBox(x0, x0 + 0.12, kRailTop + L, kThinTineTop + L, 0.58, 1.42, nSolid);
            DrawExtentBox(x0, x0 + 0.12, kThinTineTop + L, 0.57 + L, 0.58, 0.6, nSolid);
            DrawExtentBox(x0, x0 + 0.12, 0.55 + L, 0.57 + L, 0.5, 0.58, nSolid);
        }
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, -S, kThinTineTop + L, 0.6, false);
    glPopMatrix();
    glPopMatrix();
}

void DrawForm8Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                    float /*fUnused*/)
{
    const double L = fLift, H = fMast;
    glPushMatrix();
    glTranslated(0.0, 0.0, fReach);
    if (bDrawModel)
    {
        Grey(pElement);
        DrawMirroredBoxes(0.48, 0.6, 0.05, kRailTop, -1.0, kThird, nSolid);
        WheelGrey(pElement);
        for (double zc : {0.25, -0.95})
        {
            DrawWheelAlongX(-0.5862, -0.4938, 0.05, zc, 0.1, nSolid);
            DrawWheelAlongX(0.4938, 0.5862, 0.05, zc, 0.1, nSolid);
        }
        SetModelColour2(pElement);
        DrawMirroredBoxes(0.24, 0.36, kRailTop + L, kThinTineTop + L, 0.25, 1.25, nSolid);
        DrawMirroredBoxes(0.24, 0.36, kRailTop + L, kRailTop + 0.4 + L, 0.25, 0.27, nSolid);
        Grey(pElement);
        // The upper plate begins at the height where the fork uprights end, and the narrower one
        // below it fills the space down to 0.1 above the rails' top.
        DrawExtentBox(-0.54, 0.54, kRailTop + 0.4 + L, kRailTop + 0.8 + L, 0.2, 0.25, nSolid);
        DrawExtentBox(-0.42, 0.42, kRailTop + 0.1 + L, kRailTop + 0.4 + L, 0.2, 0.25, nSolid);

        // body with a top sheet; the nose's top slopes from the sheet down to the nose
        const double yBody = 1.2067, ySheet = 1.2167, yNose = kRailTop + 0.9;
        SetModelColour3(pElement);
        DrawExtentBox(-0.6, 0.6, kRailTop, yBody, -1.0, -kThird, nSolid);
        DrawNosePrism(kNose, kRailTop, yNose, nSolid);
        SetModelPartColour(pElement, 0.0f, 0.24f, 0.45f);
        DrawExtentBox(-0.6, 0.6, yBody, ySheet, -1.0, -kThird, nSolid);
        // The sheet's rear edge is at 1.2167 and the nose's at about 1.0167, a drop of 0.2 over a
        // depth of 0.2, so the slope is 45 degrees. The corners run counter-clockwise seen from
        // behind and above.
        const double aSlope[4][3] = {
            {0.2, yNose, -1.2}, {-0.2, yNose, -1.2}, {-0.2, ySheet, -1.0}, {0.2, ySheet, -1.0}};
        // This triangle and its mirror close the slope out to the body's corners at x -0.6 and
        // 0.6. Both lie in the slope's plane and turn the same way round, so the three faces have
        // one normal.
        const double aLeft[3][3] = {
            {-0.2, yNose, -1.2}, {-0.6, ySheet, -1.0}, {-0.2, ySheet, -1.0}};
        const double aRight[3][3] = {{0.2, yNose, -1.2}, {0.2, ySheet, -1.0}, {0.6, ySheet, -1.0}};
        DrawModelPolygon(aSlope, 4, nSolid);
        DrawModelPolygon(aLeft, 3, nSolid);
        DrawModelPolygon(aRight, 3, nSolid);

        SetModelColour1(pElement);
        // Here fMast is the height of the mast's top above the frame's origin, with the top bar
        // counted in: 2 ends at 2.0, whereas in Form 1 the same value ends at about 2.2167.
        DrawMirroredBoxes(0.36, 0.48, 0.0833, H - 0.1, 0.0967, 0.1967, nSolid);
        DrawExtentBox(-0.48, 0.48, H - 0.1, H, 0.0967, 0.1967, nSolid);
        DrawExtentBox(-0.42, 0.42, 0.1667, 0.2333, -kThird, 0.0967, nSolid); // cover plate
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, 0.0, kThinTineTop + L, 0.3, false);
    glPopMatrix();
}

void DrawAnimatedWorkerTruck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode,
                             int nSolid, int bDrawLoads, int bDrawModel)
{
    // About 0.0667, the top of the rails, which here start at y 0. It serves both as a height and
    // as a thickness: the body and the platform run from y0 to 2 * y0.
    const double y0 = kTruckModelsFifteenth; // the Form 1 truck lowered by 0.05
    if (bDrawModel)
    {
        Grey(pElement);
        DrawMirroredBoxes(0.48, 0.6, 0.0, y0, -1.0, kThird, nSolid);
        WheelGrey(pElement);
        DrawWheelAlongX(-0.5723, -0.48, 0.0, 0.2, 0.1, nSolid);
        DrawWheelAlongX(0.5077, 0.6, 0.0, 0.2, 0.1, nSolid);
        SetModelColour2(pElement);
        DrawMirroredBoxes(0.36, 0.48, y0, y0 + 0.05, -1.0, 1.0, nSolid);
        SetModelColour3(pElement);
        DrawExtentBox(-0.6, 0.6, y0, 2.0 * y0, -1.0, -kThird, nSolid);
        DrawNosePrism(kNose, y0, 2.0 * y0, nSolid);
        Grey(pElement);
        // The mast is a fixed 2.0 high and the tines do not rise, since this truck takes no reach,
        // lift or mast height.
        DrawMast(0.48, 0.6, y0, y0 + 2.0, 1.0 + y0, -kThird, nSolid);
        DrawExtentBox(-0.48, 0.48, y0, 2.0 * y0, -kThird, 0.1 + kTruckModelsFifteenth, nSolid);
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, 0.0, 2.0 * y0, -0.8, 0.0, 0.8, false);
    }
    CGLElement* pHeld = pElement->GetHeldObject1();
    // Returning before the push keeps the matrix stack balanced when there is nothing to carry.
    if (!bDrawLoads || pHeld == nullptr)
        return;
    glPushMatrix();
    glTranslated(0.0, kTineTop, 0.5);
    const float fScale = pElement->m_fScale;
    // The inverse cancels an equal scale already in the current frame: for 0.5 the factor is 2,
    // and the product is 1.
    if (fScale != 0.0f) // a scale of 0 is left alone rather than turned into an infinite one
        glScaled(1.0 / fScale, 1.0 / fScale, 1.0 / fScale);
    // Applied after the scaling, so the quarter length is measured in the held object's own units:
    // a length of 1.2 moves it 0.3 forward.
    glTranslated(0.0, 0.0, pHeld->m_fLength / 4.0);
    pHeld->Draw(pView);
    glPopMatrix();
}
