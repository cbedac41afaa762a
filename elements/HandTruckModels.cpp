/*
 * Draws three floor trucks from boxes, wheels, octagons and tubes: two pushed by a worker and one
 * wagon. In each routine the model flag and the load flag are tested separately, so a call may
 * draw either part, both or neither, with the model first. A colour call applies to the shapes
 * after it until the next colour call, so moving a shape can recolour it. The sizes are not
 * checked here; the shapes simply follow them. View and draw mode are only handed on to the
 * operator and the loads.
 */
#include "elements/HandTruckModels.h"

#include "elements/GLElement.h"
#include "elements/ModelParts.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
void DarkGrey(const CGLElement* pElement)
{
    SetModelPartColour(pElement, 0.35f, 0.35f, 0.35f);
}

void Orange(const CGLElement* pElement)
{
    SetModelPartColour(pElement, 1.0f, 0.39f, 0.1f);
}

void Blue(const CGLElement* pElement)
{
    SetModelPartColour(pElement, 0.0f, 0.426f, 0.852f);
}

// A tube of nSides in a frame at (x, y, z) whose x, y and z axes point along the given
// directions: the pump parts of the hand pallet truck lie on their side.
void TubeInFrame(double x, double y, double z, const double aX[3], const double aY[3],
                 const double aZ[3], double r, double h, int nSides, int nSolid)
{
    // The push and pop pair confines the frame to this one tube, so the next part starts from the
    // element's frame again.
    glPushMatrix();
    glTranslated(x, y, z);
    // OpenGL reads the matrix by columns, so each group of four here is the image of one local
    // axis. The directions must be unit length and at right angles, or the tube is stretched or
    // skewed. The translation column stays zero because the move is made beforehand, in the
    // element's axes.
    const double aFrame[16] = {aX[0], aX[1], aX[2], 0.0, aY[0], aY[1], aY[2], 0.0,
                               aZ[0], aZ[1], aZ[2], 0.0, 0.0,   0.0,   0.0,   1.0};
    glMultMatrixd(aFrame);
    DrawTube(r, h, nSides, nSolid);
    glPopMatrix();
}
} // namespace

void DrawForm5HandTruck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fA, float fB, float fC)
{
    const double A = fA, B = fB, C = fC;
    if (bDrawModel)
    {
        DarkGrey(pElement);
        DrawWheelAlongX(-0.1, 0.1, 0.1, 0.0, 0.2, nSolid); // drive wheel
        SetModelPartColour(pElement, 0.977f, 0.953f, 0.7f);
        DrawExtentBox(-0.4, 0.4, 0.2, 0.8, -0.1, 0.3, nSolid); // body
        Orange(pElement);
        DrawUprightOctagon(0.0, 0.0, 0.8, 1.26, 0.07, nSolid);   // tiller column
        DrawUprightOctagon(0.0, 0.0, 1.24, 1.44, 0.12, nSolid);  // tiller head
        DrawWheelAlongX(-0.15, 0.15, 1.35, 0.0, 0.02, nSolid);   // handle bar
        DrawExtentBox(-0.4, 0.4, 0.1, 0.25, 0.3, 0.55, nSolid);  // front base
        DrawExtentBox(-0.4, 0.4, 0.25, 0.85, 0.3, 0.35, nSolid); // front plate
        SetModelPartColour(pElement, 0.14f, 0.14f, 0.14f);
        // The block grows upward from the top of the front base at 0.25: with B = 0.6 it ends at
        // 0.85, level with the front plate.
        DrawExtentBox(-0.4, 0.4, 0.25, 0.25 + B, 0.35, 0.55, nSolid); // block
        DarkGrey(pElement);
        // C is measured over the outer edges, and each wheel takes the outer 0.1 of its side: C =
        // 0.6 gives 0.2 to 0.3 and its mirror image. Below C = 0.2 the two sides overlap. The
        // centre lies 0.1 short of the fork tip at 0.55 + A.
        DrawWheelAlongX(C / 2.0 - 0.1, C / 2.0, 0.05, 0.45 + A, 0.1, nSolid);
        DrawWheelAlongX(-C / 2.0, -C / 2.0 + 0.1, 0.05, 0.45 + A, 0.1, nSolid);
        Orange(pElement);
        DrawExtentBox(C / 2.0 - 0.1, C / 2.0, 0.1, 0.15, 0.55, 0.55 + A, nSolid);
        DrawExtentBox(-C / 2.0, -C / 2.0 + 0.1, 0.1, 0.15, 0.55, 0.55 + A, nSolid);
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, 0.0, 0.0, -0.6, 0.0, 1.0, true);
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, 0.0, 0.15, 0.72, false);
}

void DrawForm6HandTruck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fA, float /*fB*/, float fC)
{
    const double A = fA, C = fC;
    const double kRoot3 = std::sqrt(3.0);
    // Each triple passed to TubeInFrame is right-handed (the third direction is the cross product
    // of the first two), so the tube is turned and not mirrored. Keep that when changing a
    // direction.
    static const double aPlusY[3] = {0.0, 1.0, 0.0};
    static const double aMinusX[3] = {-1.0, 0.0, 0.0};
    static const double aMinusY[3] = {0.0, -1.0, 0.0};
    static const double aMinusZ[3] = {0.0, 0.0, -1.0};
    if (bDrawModel)
    {
        Blue(pElement);
        DrawExtentBox(C / 2.0 - 0.1, C / 2.0, 0.15, 0.2, 0.36, 0.46 + A, nSolid);
        DrawExtentBox(-C / 2.0, -C / 2.0 + 0.1, 0.15, 0.2, 0.36, 0.46 + A, nSolid);
        DarkGrey(pElement);
        DrawWheelAlongX(C / 2.0 - 0.1, C / 2.0, 0.075, 0.36 + A, 0.15, nSolid);
        DrawWheelAlongX(-C / 2.0, -C / 2.0 + 0.1, 0.075, 0.36 + A, 0.15, nSolid);
        Blue(pElement);
        // the pump body, a three-sided tube across the forks, widens with the span
        TubeInFrame(0.0, 0.2 + C / (2.0 * kRoot3), 0.46, aPlusY, aMinusZ, aMinusX, C / kRoot3, 0.1,
                    3, nSolid);
        DarkGrey(pElement);
        DrawWheelAlongX(-0.1, 0.1, 0.1, -0.04, 0.2, nSolid); // drive wheel
        Blue(pElement);
        TubeInFrame(0.0, 0.26, 0.21, aMinusZ, aMinusY, aMinusX, 0.3, 0.06, 3, nSolid); // base
        DrawUprightOctagon(0.0, -0.04, 0.26, 0.66, 0.12, nSolid); // pump column
        DarkGrey(pElement);
        DrawWheelAlongX(-0.05, 0.05, 0.64, -0.14, 0.1, nSolid); // handle hinge
        DrawUprightOctagon(0.0, -0.14, 0.6, 1.2, 0.07, nSolid); // handle
        TubeInFrame(0.0, 1.3, -0.09, aPlusY, aMinusZ, aMinusX, 0.15, 0.1, 8, nSolid); // grip
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, 0.0, 0.0, -0.74, 0.0, 1.0, true);
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, 0.0, 0.2, 0.96 - 0.2667, false);
}

void DrawForm9Wagon(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float /*fA*/, float /*fB*/, float /*fC*/)
{
    if (bDrawModel)
    {
        // The wagon rides 0.05 up; its loads stay at the hold position.
        glPushMatrix();
        glTranslated(0.0, 0.05, 0.0);
        SetModelColour1(pElement);
        DrawExtentBox(0.48, 0.6, 0.05, 0.25, -1.0, 0.6, nSolid);
        DrawExtentBox(-0.6, -0.48, 0.05, 0.25, -1.0, 0.6, nSolid);
        SetModelPartColour(pElement, 0.5f, 0.5f, 0.5f);
        for (double zc : {0.3943, -0.8057})
        {
            // The wheels are slightly narrower than the side rails, which span 0.48 to 0.6, so
            // they stay within the rails' width.
            DrawWheelAlongX(-0.5862, -0.4938, 0.05, zc, 0.1, nSolid);
            DrawWheelAlongX(0.4938, 0.5862, 0.05, zc, 0.1, nSolid);
        }
        SetModelPartColour(pElement, 0.85f, 0.85f, 0.64f);
        DrawExtentBox(-0.6, 0.6, 0.25, 0.65, -1.0, 0.6, nSolid); // bed
        DrawExtentBox(-0.4, 0.4, 0.66, 0.7, -0.8, 0.4, nSolid);  // deck plate
        SetModelPartColour(pElement, 0.2f, 0.2f, 0.2f);
        // Corners are x and z pairs. Both outlines run in the same turning sense, the front being
        // the rear turned half round, so a changed corner should keep its place in the order.
        static const double aRear[4][2] = {{0.6, -1.0}, {-0.6, -1.0}, {-0.45, -1.2}, {0.45, -1.2}};
        static const double aFront[4][2] = {{-0.6, 0.6}, {0.6, 0.6}, {0.45, 0.8}, {-0.45, 0.8}};
        DrawNosePrism(aRear, 0.05, 0.25, nSolid);
        DrawNosePrism(aFront, 0.05, 0.25, nSolid);
        glPopMatrix();
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, 0.0, 0.7, -0.2, true);
}
