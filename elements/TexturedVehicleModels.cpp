#include "elements/TexturedVehicleModels.h"

#include "elements/GLElement.h"
#include "elements/ModelParts.h"
#include "elements/WorkerFigure.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
// The operators of the textured vehicles wear this shirt and cap whatever the vehicle's colour.
constexpr float kOperatorShirt[3] = {0.5f, 0.9f, 1.0f};

// The driver of the seated truck: feet on the floor plate, shins down from the knees, thighs
// along the seat (each leg's frame turned so that its x runs along +z), the figure from the
// hips up at 0.8 of its size on the seat with both hands on the wheel.
void DrawSeatedDriver(const CGLElement* pElement, int nSolid)
{
    static const GLCorner3d s_aShin[8] = {{-0.06, 0, 0.07},          {-0.06, 0, -0.05},
                                          {0.06, 0, -0.05},          {0.06, 0, 0.07},
                                          {-0.09512, 0.2912, 0.095}, {-0.09512, 0.2912, -0.085},
                                          {0.06, 0.2912, -0.085},    {0.06, 0.2912, 0.095}};
    static const GLCorner3d s_aThighMinusX[8] = {{-0.29, 0.2912, 0.06},  {-0.29, 0.2912, -0.14},
                                                 {0.06, 0.2912, -0.085}, {0.06, 0.2912, 0.095},
                                                 {-0.29, 0.4612, 0.06},  {-0.29, 0.4612, -0.14},
                                                 {0.06, 0.4112, -0.085}, {0.06, 0.4112, 0.095}};
    static const GLCorner3d s_aThighPlusX[8] = {{-0.29, 0.2912, 0.14},  {-0.29, 0.2912, -0.06},
                                                {0.06, 0.2912, -0.085}, {0.06, 0.2912, 0.095},
                                                {-0.29, 0.4612, 0.14},  {-0.29, 0.4612, -0.06},
                                                {0.06, 0.4112, -0.085}, {0.06, 0.4112, 0.095}};
    for (double x : {-0.15, 0.15})
        DrawWorkerFoot(pElement, x, 0.8128, -0.4205, nSolid);
    SetModelColour3(pElement); // trousers
    for (double x : {-0.15, 0.15})
    {
        glPushMatrix();
        glTranslated(x, 0.8828, -0.4205);
        glRotated(-90.0, 0.0, 1.0, 0.0);
        DrawHexahedron(s_aShin, nSolid);
        DrawHexahedron(x < 0.0 ? s_aThighMinusX : s_aThighPlusX, nSolid);
        glPopMatrix();
    }
    // the hips' base (0.78 up the standing figure) on the seat at (0, 1.102, -0.6525)
    const float aShirt[3] = {pElement->m_fColor1R, pElement->m_fColor1G, pElement->m_fColor1B};
    glPushMatrix();
    glTranslated(0.0, 1.102 - 0.8 * 0.78, -0.6525);
    glScaled(0.8, 0.8, 0.8);
    DrawWorkerFromHipsUp(pElement, nSolid, 130.0f, -50.0f, 130.0f, -50.0f, aShirt);
    glPopMatrix();
}

// A curved band in a frame at (x, y, z) whose x, y and z axes point along +z, +x and +y.
void BandAlongZ(double x, double y, double z, double dHeight, double dWidth, double dRadius,
                double dAngle, int nSegments, int nSolid)
{
    static const double s_aFrame[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glPushMatrix();
    glTranslated(x, y, z);
    glMultMatrixd(s_aFrame);
    DrawHelixBand(dHeight, dWidth, dRadius, 0.0, dAngle, nSegments, nSolid);
    glPopMatrix();
}
// The picture on a plate facing -x and on the same plate across at +x.
void PictureOnBothSides(const double aCorners[4][3], const SPanelPicture& picture, int nSolid)
{
    static const double s_aOutwards[3] = {-1.0, 0.0, 0.0};
    DrawPicturePanel(aCorners, s_aOutwards, picture, false, nSolid);
    DrawPicturePanel(aCorners, s_aOutwards, picture, true, nSolid);
}

// A block over x0..x1, y0..y1, z0..z1 whose two rear (-z) upright edges are cut off by b: the
// corners are wedges, so that the body is bevelled at the back.
void DrawRearBevelledBlock(double x0, double x1, double y0, double y1, double z0, double z1,
                           double b, int nSolid)
{
    DrawExtentBox(x0, x1, y0, y1, z0 + b, z1, nSolid);
    DrawExtentBox(x0 + b, x1 - b, y0, y1, z0, z0 + b, nSolid);
    glPushMatrix();
    glTranslated(x1 - b, y0, z0 + b);
    glRotated(90.0, 0.0, 1.0, 0.0); // the wedge's legs along +x and -z
    DrawWedge(b, y1 - y0, b, nSolid);
    glPopMatrix();
    glPushMatrix();
    glTranslated(x0 + b, y0, z0 + b);
    glRotated(180.0, 0.0, 1.0, 0.0); // along -x and -z
    DrawWedge(b, y1 - y0, b, nSolid);
    glPopMatrix();
}

// The wedge of a wheel housing over x0..x1: from yBase at the tip zTips it rises to yTop at its
// rear end zRear.
void DrawHousingWedge(double x0, double x1, double yBase, double yTop, double zRear, double zTips,
                      int nSolid)
{
    glPushMatrix();
    glTranslated(x1, yBase, zRear);
    glRotated(90.0, 0.0, 0.0, 1.0); // the wedge's x leg upwards, its depth towards -x
    DrawWedge(yTop - yBase, x1 - x0, zTips - zRear, nSolid);
    glPopMatrix();
}

// The order pickers' front wheels (diameter d, centred at (yWheel, zWheel)) in wedge-shaped
// housings at zHousing..the forks' ends zTips, flat as high as the tines' base and rising to the
// wheels' top at their rear end, and the two pairs of mast columns over zMast0..zMast1, dOuter
// and dInner high from the cabin floor's lowest place yMast. The columns are deep enough for the
// side pictures on their outer faces.
void DrawPickerFront(const CGLElement* pElement, double d, double zWheel, double zHousing,
                     double zTips, double zMast0, double zMast1, double yMast, double dOuter,
                     double dInner, int nSolid)
{
    SetModelPartColour(pElement, 0.6f, 0.5f, 0.1f);
    DrawWheelAlongX(0.308, 0.418, d / 2.0, zWheel, d, nSolid);
    DrawWheelAlongX(-0.418, -0.308, d / 2.0, zWheel, d, nSolid);
    SetModelColour3(pElement);
    DrawMirroredBoxes(0.286, 0.44, 0.0, d / 4.0, zHousing, zTips, nSolid);
    DrawHousingWedge(0.286, 0.44, d / 4.0, d, zHousing, zTips, nSolid);
    DrawHousingWedge(-0.44, -0.286, d / 4.0, d, zHousing, zTips, nSolid);
    DrawMirroredBoxes(0.363, 0.418, yMast, yMast + dOuter, zMast0, zMast1, nSolid);
    DrawMirroredBoxes(0.297, 0.352, yMast, yMast + dInner, zMast0, zMast1, nSolid);
}
} // namespace

void DrawForm100Vehicle(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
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
        for (double x : {0.528, -0.55}) // quarter-circle bends of the guard
            BandAlongZ(x, 1.932, -1.147, 0.022, 0.069, 0.46, 90.0, 10, nSolid);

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
        PictureOnBothSides(s_aSign, first, nSolid);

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

void DrawForm102Vehicle(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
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
        DrawRearBevelledBlock(-0.55, 0.55, 0.022, 0.55, -1.144, -0.572, 0.1, nSolid);
        SetModelColour1(pElement);
        DrawExtentBox(-0.4191, 0.4191, 0.55, 1.4, -1.144, -0.572, nSolid);
        SetModelColour3(pElement);
        DrawRearBevelledBlock(-0.55, 0.55, 1.4, 1.45, -1.144, -0.572, 0.1, nSolid);
        static const double s_aSide[4][3] = {{-0.4191, 1.034, -0.517},
                                             {-0.4191, 1.034, -0.363},
                                             {-0.4191, 1.364, -0.363},
                                             {-0.4191, 1.364, -0.517}};
        PictureOnBothSides(s_aSide, second, nSolid);

        // front wheels in their housings, mast columns 2.09 and 2.2 high carrying the side
        // pictures
        DrawPickerFront(pElement, 0.088, 0.99, 0.88, 1.144, -0.572, -0.352, 0.044, 2.09, 2.2,
                        nSolid);

        // the cabin in front of the mast, rising with the lift
        SetModelColour2(pElement);
        DrawExtentBox(-0.55, 0.55, 0.044 + L, 0.154 + L, -0.352, 0.33, nSolid); // floor
        SetModelColour1(pElement);
        DrawExtentBox(-0.55, 0.55, 0.154 + L, 1.2 + L, -0.352, -0.297, nSolid); // back wall
        SetModelColour3(pElement);
        DrawMirroredBoxes(0.5, 0.55, 0.154 + L, 2.046 + L, -0.297, -0.247, nSolid);
        DrawMirroredBoxes(0.5, 0.55, 0.154 + L, 2.046 + L, 0.28, 0.33, nSolid);
        DrawExtentBox(-0.55, 0.55, 2.046 + L, 2.112 + L, -0.352, 0.33, nSolid); // overhead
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

void DrawForm104Vehicle(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fReach, float fLift, float /*fMast*/,
                        const SPanelPicture& first, const SPanelPicture& second)
{
    const double L = fLift;
    glPushMatrix();
    glTranslated(0.0, 0.0, fReach);
    if (bDrawModel)
    {
        SetModelColour3(pElement);
        DrawWheelAlongX(0.45, 0.626, 0.2204, 0.0, 0.4408, nSolid); // front wheels
        DrawWheelAlongX(-0.626, -0.45, 0.2204, 0.0, 0.4408, nSolid);
        DrawWheelAlongX(0.4, 0.554, 0.2001, -1.247, 0.4002, nSolid); // rear wheels
        DrawWheelAlongX(-0.554, -0.4, 0.2001, -1.247, 0.4002, nSolid);

        // chassis with the floor plate, bonnet under the seat, counterweight at the rear
        SetModelColour2(pElement);
        DrawExtentBox(-0.45, 0.45, 0.1, 0.8128, -1.375, 0.15, nSolid);
        DrawExtentBox(-0.528, 0.528, 0.5128, 1.1008, -1.375, -0.65, nSolid); // bonnet
        SetModelColour3(pElement);
        DrawExtentBox(-0.22, 0.22, 1.1008, 1.55, -0.85, -0.78, nSolid); // seat back
        // the counterweight's back just inside the picture, which would not show on its face
        DrawRearBevelledBlock(-0.55, 0.55, 0.15, 1.2, -1.5819, -1.375, 0.1, nSolid);
        static const double s_aRear[4][3] = {{0.22, 1.023, -1.583},
                                             {-0.22, 1.023, -1.583},
                                             {-0.22, 1.107, -1.583},
                                             {0.22, 1.107, -1.583}};
        static const double s_aBackwards[3] = {0.0, 0.0, -1.0};
        DrawPicturePanel(s_aRear, s_aBackwards, first, false, nSolid);

        // steering column and wheel, tilted towards the driver
        SetModelColour3(pElement);
        DrawExtentBox(-0.04, 0.04, 0.8128, 1.3, -0.09, -0.01, nSolid);
        glPushMatrix();
        glTranslated(0.0, 1.3, -0.05);
        glRotated(-28.0, 1.0, 0.0, 0.0);
        DrawHelixBand(0.021, 0.042, 0.165, 0.0, 360.0, 24, nSolid);
        glPopMatrix();

        DrawSeatedDriver(pElement, nSolid);

        // overhead guard: a frame of 0.029 square bars on two rear posts, bent down in front
        SetModelColour2(pElement);
        DrawMirroredBoxes(0.5, 0.529, 1.2, 2.189, -1.129, -1.1, nSolid); // posts
        DrawMirroredBoxes(0.5, 0.529, 2.189, 2.218, -1.129, -0.18, nSolid);
        for (double z : {-1.129, -0.8, -0.5, -0.209})
            DrawExtentBox(-0.529, 0.529, 2.189, 2.218, z, z + 0.029, nSolid);
        for (double x : {0.5, -0.529}) // quarter-circle bends down to the mast
            BandAlongZ(x, 1.928, -0.18, 0.044, 0.058, 0.29, 90.0, 10, nSolid);

        // mast with the second picture on both sides
        SetModelColour3(pElement);
        DrawMirroredBoxes(0.2585, 0.3025, 0.2, 2.09, 0.1595, 0.3045, nSolid);
        DrawMirroredBoxes(0.209, 0.253, 0.2, 2.09, 0.1595, 0.3045, nSolid);
        static const double s_aSign[4][3] = {{-0.3036, 1.848, 0.174},
                                             {-0.3036, 1.848, 0.29},
                                             {-0.3036, 1.911, 0.29},
                                             {-0.3036, 1.911, 0.174}};
        PictureOnBothSides(s_aSign, second, nSolid);

        // fork carriage and tines, rising with the lift
        DrawExtentBox(-0.451, 0.451, 0.084 + L, 0.184 + L, 0.3045, 0.3741, nSolid);
        DrawExtentBox(-0.451, 0.451, 0.984 + L, 1.084 + L, 0.3045, 0.3741, nSolid);
        DrawMirroredBoxes(0.352, 0.451, 0.084 + L, 1.084 + L, 0.3045, 0.3741, nSolid);
        SetModelColour2(pElement);
        DrawMirroredBoxes(0.352, 0.451, 0.084 + L, 0.6 + L, 0.3741, 0.3846, nSolid);
        DrawMirroredBoxes(0.352, 0.451, 0.084 + L, 0.105 + L, 0.3846, 1.313, nSolid); // tines
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, 0.0, 0.105 + L, 0.4136, false);
    glPopMatrix();
}

void DrawForm101Vehicle(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fReach, float fLift, float /*fMast*/,
                        float fTurn, float fShift, unsigned char bReach, const SPanelPicture& first,
                        const SPanelPicture& second)
{
    const double L = fLift, S = fShift;
    glPushMatrix();
    if (bReach)
        glTranslated(0.0, 0.0, fReach);
    if (bDrawModel)
    {
        // base frame
        SetModelColour2(pElement);
        DrawExtentBox(-0.75, 0.75, 0.05, 0.35, -1.595, -0.2, nSolid);
        DrawMirroredBoxes(0.525, 0.75, 0.0, 0.2, -0.2, 1.365, nSolid); // outriggers
        glPushMatrix();
        glTranslated(-0.75, 0.2, -0.2);
        DrawWedge(0.225, 0.15, 0.4, nSolid);
        glTranslated(1.275, 0.0, 0.0);
        DrawWedge(0.225, 0.15, 0.4, nSolid);
        glPopMatrix();

        // cab at the rear, the operator's platform at 0.3818
        SetModelColour3(pElement);
        DrawExtentBox(-0.675, 0.675, 0.35, 0.3818, -1.565, -0.899, nSolid); // platform
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, -0.2625, 0.3818, -1.392, 0.0, 0.8,
                          true, kOperatorShirt);
        SetModelColour1(pElement);
        // the back wall just inside the picture, which would not show on its face
        DrawExtentBox(-0.75, 0.75, 0.35, 1.3, -1.5939, -1.565, nSolid);
        DrawMirroredBoxes(0.675, 0.75, 0.35, 1.3, -1.565, -0.899, nSolid);
        DrawExtentBox(0.075, 0.675, 0.3818, 1.2, -1.1, -0.899, nSolid); // console
        static const double s_aBack[4][3] = {{0.525, 1.187, -1.595},
                                             {0.075, 1.187, -1.595},
                                             {0.075, 1.279, -1.595},
                                             {0.525, 1.279, -1.595}};
        static const double s_aBackwards[3] = {0.0, 0.0, -1.0};
        DrawPicturePanel(s_aBack, s_aBackwards, first, false, nSolid);
        SetModelColour3(pElement);
        DrawMirroredBoxes(0.72, 0.75, 1.3, 2.36, -1.595, -1.565, nSolid); // roof posts
        DrawMirroredBoxes(0.72, 0.75, 1.3, 2.36, -0.929, -0.899, nSolid);
        for (int k = 0; k <= 6; ++k) // roof grid
            DrawExtentBox(-0.75 + 0.245 * k, -0.72 + 0.245 * k, 2.36, 2.406, -1.595, -0.899,
                          nSolid);
        DrawExtentBox(-0.75, 0.75, 2.36, 2.406, -1.595, -1.565, nSolid);
        DrawExtentBox(-0.75, 0.75, 2.36, 2.406, -0.929, -0.899, nSolid);

        // mast: columns 3.45 high, cross plates, the second picture on both sides
        DrawMirroredBoxes(0.4875, 0.5625, 0.02, 3.47, -0.5, -0.2, nSolid);
        DrawMirroredBoxes(0.3975, 0.4725, 0.02, 3.47, -0.5, -0.2, nSolid);
        DrawExtentBox(-0.225, -0.075, 0.02, 3.47, -0.5, -0.2, nSolid);
        for (double y : {0.35, 0.9, 1.5, 2.1, 2.7, 3.3})
            DrawExtentBox(-0.5625, 0.5625, y, y + 0.05, -0.5, -0.45, nSolid);
        static const double s_aSign[4][3] = {{-0.564, 1.518, -0.464},
                                             {-0.564, 1.518, -0.232},
                                             {-0.564, 1.978, -0.232},
                                             {-0.564, 1.978, -0.464}};
        PictureOnBothSides(s_aSign, second, nSolid);

        // lifting head, shifted by S: two bars, the carriage with its arm and top box
        DrawExtentBox(-0.675 - S, 0.675 - S, 0.0598 + L, 0.1098 + L, -0.2, -0.13, nSolid);
        DrawExtentBox(-0.675 - S, 0.675 - S, 0.635 + L, 0.685 + L, -0.2, -0.13, nSolid);
        DrawExtentBox(-0.075 - S, 0.075 - S, 0.0598 + L, 0.75 + L, -0.2, -0.13, nSolid);
        DrawExtentBox(-0.075 - S, 0.075 - S, 0.0598 + L, 0.2 + L, -0.13, 0.3915, nSolid); // arm
        SetModelColour2(pElement);
        DrawExtentBox(-0.1 - S, 0.1 - S, 0.75 + L, 0.8 + L, -0.2, 0.1, nSolid);
    }
    // The fork head, with its loads, turns about the upright through (-S, 0.4145).
    glPushMatrix();
    glTranslated(-S, 0.0, 0.4145);
    glRotated(fTurn, 0.0, 1.0, 0.0);
    glTranslated(S, 0.0, -0.4145);
    if (bDrawModel)
    {
        SetModelColour3(pElement);
        DrawExtentBox(-0.525 - S, 0.525 - S, 0.0598 + L, 0.6118 + L, 0.452, 0.481, nSolid);
        SetModelColour2(pElement);
        DrawExtentBox(0.375 - S, 0.525 - S, 0.0298 + L, 0.0598 + L, 0.4955, 1.365, nSolid);
        DrawExtentBox(-0.525 - S, -0.375 - S, 0.0298 + L, 0.0598 + L, 0.4955, 1.365, nSolid);
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, -S, 0.0598 + L, 0.5245, false);
    glPopMatrix();
    glPopMatrix();
}

void DrawForm103Vehicle(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fReach, float fLift, float /*fMast*/,
                        const SPanelPicture& first, const SPanelPicture& second)
{
    const double L = fLift;
    glPushMatrix();
    glTranslated(0.0, 0.0, fReach);
    if (bDrawModel)
    {
        // rear body with a sloping hood
        SetModelColour2(pElement);
        DrawRearBevelledBlock(-0.55, 0.55, 0.026, 0.6, -1.508, -0.572, 0.1, nSolid);
        SetModelColour3(pElement);
        DrawExtentBox(-0.44, 0.44, 0.6, 1.1, -1.508, -0.572, nSolid);
        SetModelColour1(pElement);
        // the hood: flat top at 1.222 narrowing towards the rear, its sides down to the body
        const double aTop[4][3] = {{0.44, 1.222, -0.676},
                                   {0.275, 1.222, -1.398},
                                   {-0.275, 1.222, -1.398},
                                   {-0.44, 1.222, -0.676}};
        DrawModelPolygon(aTop, 4, nSolid);
        const double aRight[4][3] = {{0.44, 1.1, -0.676},
                                     {0.44, 1.1, -1.398},
                                     {0.275, 1.222, -1.398},
                                     {0.44, 1.222, -0.676}};
        const double aLeft[4][3] = {{-0.44, 1.222, -0.676},
                                    {-0.275, 1.222, -1.398},
                                    {-0.44, 1.1, -1.398},
                                    {-0.44, 1.1, -0.676}};
        DrawModelPolygon(aRight, 4, nSolid);
        DrawModelPolygon(aLeft, 4, nSolid);
        SetModelColour2(pElement);
        DrawExtentBox(-0.3, 0.3, 0.9, 1.1, -1.5099, -1.508, nSolid); // back plate under the picture
        static const double s_aBack[4][3] = {{0.22, 0.962, -1.511},
                                             {-0.22, 0.962, -1.511},
                                             {-0.22, 1.066, -1.511},
                                             {0.22, 1.066, -1.511}};
        static const double s_aBackwards[3] = {0.0, 0.0, -1.0};
        DrawPicturePanel(s_aBack, s_aBackwards, first, false, nSolid);

        // front wheels in their housings, mast columns 2.47 and 2.6 high carrying the side
        // pictures
        DrawPickerFront(pElement, 0.104, 1.04, 0.9, 1.196, -0.624, -0.416, 0.052, 2.47, 2.6,
                        nSolid);
        static const double s_aSide[4][3] = {{-0.4191, 1.222, -0.611},
                                             {-0.4191, 1.222, -0.429},
                                             {-0.4191, 1.612, -0.429},
                                             {-0.4191, 1.612, -0.611}};
        PictureOnBothSides(s_aSide, second, nSolid);

        // the cabin in front of the mast, rising with the lift, its operator facing the mast
        SetModelColour2(pElement);
        DrawExtentBox(-0.55, 0.55, 0.052 + L, 0.182 + L, -0.416, 0.35, nSolid); // floor
        SetModelColour1(pElement);
        DrawExtentBox(-0.55, 0.55, 0.182 + L, 1.352 + L, -0.416, -0.361, nSolid); // back wall
        SetModelPartColour(pElement, 0.7f, 0.7f, 0.7f);
        DrawMirroredBoxes(0.52, 0.55, 0.182 + L, 2.054 + L, 0.32, 0.35, nSolid);
        DrawMirroredBoxes(0.52, 0.55, 1.0 + L, 1.03 + L, -0.361, 0.35, nSolid); // side rails
        DrawExtentBox(-0.55, 0.55, 1.0 + L, 1.03 + L, 0.32, 0.35, nSolid);
        SetModelColour3(pElement);
        DrawExtentBox(-0.55, 0.55, 2.054 + L, 2.132 + L, -0.416, 0.35, nSolid); // overhead
        DrawModelOperator(pElement, pView, nDrawMode, nSolid, 0.0, 0.221 + L, 0.104, 180.0, 0.8,
                          true, kOperatorShirt);
        SetModelColour2(pElement);
        DrawMirroredBoxes(0.286, 0.418, 0.026 + L, 0.052 + L, -0.312, 1.196, nSolid); // tines
    }
    if (bDrawLoads)
        DrawModelLoads(pElement, pView, nDrawMode, nSolid, 0.0, 0.052 + L, 0.416, false);
    glPopMatrix();
}
