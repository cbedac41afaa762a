#include "elements/TexturedVehicleModels.h"

#include "elements/GLElement.h"
#include "elements/ModelParts.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
// The operators of the textured vehicles wear this shirt and cap whatever the vehicle's colour.
constexpr float kOperatorShirt[3] = {0.5f, 0.9f, 1.0f};

// A quarter-circle bend of the overhead guard in a frame at (x, y, z) whose x, y and z axes
// point along +z, +x and +y.
void GuardBend(double x, double y, double z, int nSolid)
{
    static const double s_aFrame[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glPushMatrix();
    glTranslated(x, y, z);
    glMultMatrixd(s_aFrame);
    DrawHelixBand(0.022, 0.069, 0.46, 0.0, 90.0, 10, nSolid);
    glPopMatrix();
}
} // namespace

void DrawForm100Vehicle(CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fReach, float fLift, float /*fMast*/,
                        const SPanelPicture& first)
{
    const double L = fLift;
    glPushMatrix();
    glTranslated(0.0, 0.0, fReach);
    if (bDrawModel)
    {
        SetModelColour2(pElement);
        DrawMirroredBoxes(0.3795, 0.55, 0.023, 0.253, -0.696, 0.164, nSolid); // chassis sides
        SetModelColour3(pElement);
        DrawWheelAlongX(0.473, 0.583, 0.115, 0.0, 0.23, nSolid); // tyres
        DrawWheelAlongX(-0.583, -0.473, 0.115, 0.0, 0.23, nSolid);
        SetModelColour1(pElement);
        DrawWheelAlongX(0.506, 0.594, 0.115, 0.0, 0.184, nSolid); // hubs
        DrawWheelAlongX(-0.594, -0.506, 0.115, 0.0, 0.184, nSolid);

        // body with the operator's platform and console
        SetModelColour2(pElement);
        DrawExtentBox(0.0, 0.55, 0.023, 0.345, -1.556, -0.696, nSolid);
        SetModelColour1(pElement);
        DrawExtentBox(0.0, 0.55, 0.345, 1.251, -1.556, -0.696, nSolid);
        SetModelColour3(pElement);
        DrawExtentBox(-0.0055, 0.0055, 0.345, 1.286, -1.556, -1.056, nSolid); // rear seam
        DrawExtentBox(0.0, 0.55, 1.251, 1.286, -1.556, -1.056, nSolid);
        DrawExtentBox(0.0, 0.55, 1.251, 1.32, -1.056, -0.696, nSolid);
        SetModelColour2(pElement);
        DrawExtentBox(-0.495, 0.0, 0.023, 0.322, -1.556, -0.696, nSolid); // platform base
        SetModelColour3(pElement);
        DrawExtentBox(-0.495, 0.0, 0.322, 0.345, -1.556, -1.056, nSolid); // platform plate
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, -0.2475, 0.345, -1.306, 0.0, 0.8,
                          true, kOperatorShirt);
        SetModelColour1(pElement);
        DrawExtentBox(-0.495, 0.0, 0.322, 1.23, -1.056, -0.696, nSolid); // console
        SetModelColour3(pElement);
        DrawExtentBox(-0.495, 0.0, 0.7475, 1.323, -1.066, -1.046, nSolid);
        DrawExtentBox(-0.495, 0.0, 1.254, 1.323, -1.056, -0.696, nSolid);
        SetModelColour2(pElement);
        DrawExtentBox(-0.55, -0.495, 0.023, 0.345, -1.556, -0.696, nSolid); // side wall
        SetModelColour1(pElement);
        DrawExtentBox(-0.55, -0.495, 0.345, 1.251, -1.556, -0.696, nSolid);
        SetModelColour3(pElement);
        DrawExtentBox(-0.5005, -0.4895, 0.9752, 1.286, -1.556, -1.056, nSolid);
        DrawExtentBox(-0.55, -0.495, 1.251, 1.286, -1.556, -1.056, nSolid);
        DrawExtentBox(-0.55, -0.495, 1.251, 1.32, -1.056, -0.696, nSolid);

        // overhead guard
        DrawMirroredBoxes(0.528, 0.55, 1.311, 1.955, -0.7605, -0.6915, nSolid); // posts
        DrawMirroredBoxes(0.528, 0.55, 2.323, 2.392, -1.566, -0.866, nSolid);   // side rails
        DrawExtentBox(-0.55, 0.55, 2.323, 2.392, -0.886, -0.866, nSolid);
        DrawExtentBox(-0.55, 0.55, 2.323, 2.392, -1.566, -1.546, nSolid);
        DrawExtentBox(-0.55, 0.55, 2.323, 2.346, -1.131, -1.101, nSolid);
        DrawExtentBox(-0.55, 0.55, 2.323, 2.346, -1.331, -1.301, nSolid);
        DrawMirroredBoxes(0.198, 0.22, 2.323, 2.346, -1.566, -0.866, nSolid); // slats
        GuardBend(0.528, 1.932, -1.147, nSolid);
        GuardBend(-0.55, 1.932, -1.147, nSolid);

        // sign posts with their pictures, beams between them
        DrawMirroredBoxes(0.3245, 0.3795, 0.023, 2.047, -0.656, -0.536, nSolid);
        DrawMirroredBoxes(0.275, 0.319, 0.023, 2.024, -0.656, -0.536, nSolid);
        DrawExtentBox(-0.4895, 0.4895, 1.978, 2.024, -0.776, -0.656, nSolid);
        DrawMirroredBoxes(0.3795, 0.4895, 1.978, 2.024, -0.776, -0.536, nSolid);
        DrawExtentBox(-0.3795, 0.3795, 1.863, 1.909, -0.676, -0.656, nSolid);
        static const double s_aSign[4][3] = {{-0.3806, 1.886, -0.656},
                                             {-0.3806, 1.886, -0.536},
                                             {-0.3806, 1.955, -0.536},
                                             {-0.3806, 1.955, -0.656}};
        static const double s_aOutwards[3] = {-1.0, 0.0, 0.0};
        DrawPicturePanel(s_aSign, s_aOutwards, first, false, nSolid);
        DrawPicturePanel(s_aSign, s_aOutwards, first, true, nSolid);

        // the load carrier, rising with the lift
        DrawMirroredBoxes(0.5445, 0.5555, 0.805 + L, 1.288 + L, -0.536, -0.456, nSolid);
        DrawExtentBox(-0.55, 0.55, 1.265 + L, 1.288 + L, -0.536, -0.456, nSolid);
        DrawExtentBox(-0.55, 0.55, 0.805 + L, 0.828 + L, -0.536, -0.456, nSolid);
        for (double x : {-0.3667, -0.1833, 0.0, 0.1833, 0.3667})
            DrawExtentBox(x - 0.0055, x + 0.0055, 0.92 + L, 1.265 + L, -0.536, -0.456, nSolid);
        DrawExtentBox(-0.55, 0.55, 0.92 + L, 0.943 + L, -0.536, -0.456, nSolid);
        SetModelColour2(pElement);
        DrawMirroredBoxes(0.2695, 0.3795, 0.276 + L, 0.828 + L, -0.456, -0.416, nSolid);
        SetModelPartColour(pElement, 0.6f, 0.7f, 0.7f);
        DrawExtentBox(-0.3245, 0.3245, 0.782 + L, 0.805 + L, -0.446, -0.426, nSolid);
        SetModelColour2(pElement);
        DrawMirroredBoxes(0.2695, 0.3795, 0.276 + L, 0.299 + L, -0.416, 0.444, nSolid); // tines
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, 0.0, 0.299 + L, -0.406, false);
    glPopMatrix();
}

void DrawForm102Vehicle(CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fReach, float fLift, float /*fMast*/,
                        const SPanelPicture& first, const SPanelPicture& second)
{
    const double L = fLift;
    glPushMatrix();
    glTranslated(0.0, 0.0, fReach);
    if (bDrawModel)
    {
        // rear body, its sides showing the second picture
        SetModelColour2(pElement);
        DrawExtentBox(-0.55, 0.55, 0.022, 0.55, -1.144, -0.572, nSolid);
        SetModelColour1(pElement);
        DrawExtentBox(-0.4191, 0.4191, 0.55, 1.4, -1.144, -0.572, nSolid);
        SetModelColour3(pElement);
        DrawExtentBox(-0.55, 0.55, 1.4, 1.45, -1.144, -0.572, nSolid);
        static const double s_aSide[4][3] = {{-0.4191, 1.034, -0.517},
                                             {-0.4191, 1.034, -0.363},
                                             {-0.4191, 1.364, -0.363},
                                             {-0.4191, 1.364, -0.517}};
        static const double s_aOutwards[3] = {-1.0, 0.0, 0.0};
        DrawPicturePanel(s_aSide, s_aOutwards, second, false, nSolid);
        DrawPicturePanel(s_aSide, s_aOutwards, second, true, nSolid);

        // front wheels in their housings under the forks' ends
        SetModelPartColour(pElement, 0.6f, 0.5f, 0.1f);
        DrawWheelAlongX(0.308, 0.418, 0.044, 0.99, 0.088, nSolid);
        DrawWheelAlongX(-0.418, -0.308, 0.044, 0.99, 0.088, nSolid);
        SetModelColour3(pElement);
        DrawMirroredBoxes(0.286, 0.44, 0.0, 0.022, 0.88, 1.144, nSolid);

        // mast columns between the body and the cabin
        DrawMirroredBoxes(0.363, 0.418, 0.022, 2.112, -0.572, -0.517, nSolid);
        DrawMirroredBoxes(0.297, 0.352, 0.022, 2.222, -0.572, -0.517, nSolid);

        // the cabin, rising with the lift
        SetModelColour2(pElement);
        DrawExtentBox(-0.55, 0.55, 0.044 + L, 0.154 + L, -0.517, 0.33, nSolid); // floor
        SetModelColour1(pElement);
        DrawExtentBox(-0.55, 0.55, 0.154 + L, 1.2 + L, -0.517, -0.462, nSolid); // back wall
        SetModelColour3(pElement);
        DrawMirroredBoxes(0.5, 0.55, 0.154 + L, 2.046 + L, -0.462, -0.412, nSolid);
        DrawMirroredBoxes(0.5, 0.55, 0.154 + L, 2.046 + L, 0.28, 0.33, nSolid);
        DrawExtentBox(-0.55, 0.55, 2.046 + L, 2.112 + L, -0.517, 0.33, nSolid); // overhead
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, 0.0, 0.187 + L, -0.132, 0.0, 0.8,
                          true, kOperatorShirt);
        SetModelColour1(pElement);
        DrawExtentBox(0.11, 0.44, 0.154 + L, 0.946 + L, 0.15, 0.27, nSolid); // console
        const double aDisplay[4][3] = {{0.1595, 0.946 + L, 0.2706},
                                       {0.3795, 0.946 + L, 0.2706},
                                       {0.3795, 1.012 + L, 0.2706},
                                       {0.1595, 1.012 + L, 0.2706}};
        static const double s_aForwards[3] = {0.0, 0.0, 1.0};
        DrawPicturePanel(aDisplay, s_aForwards, first, false, nSolid);
        SetModelColour2(pElement);
        DrawMirroredBoxes(0.286, 0.418, 0.022 + L, 0.044 + L, -0.264, 1.144, nSolid); // tines
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, 0.0, 0.044 + L, 0.418, false);
    glPopMatrix();
}
