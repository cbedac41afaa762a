#include "geometry/FigureGeometry.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr double kFigureGeometryDegToRad = 0.017453292611111112; // the library's own degree factor
constexpr double kFifteenth = 1.0 / 15.0;
// Top of the fork tines above the floor on the stand-on trucks: rail at 0.05, the rail's 1/15,
// a tine of 0.05.
constexpr double kTineTop = 0.05 + kFifteenth + 0.05;
// The same for the thinner tines (0.02) of the driverless and turret trucks.
constexpr double kThinTineTop = 0.05 + kFifteenth + 0.02;
} // namespace

void GetWorkerHandPosition(double* /*pX*/, double* pY, double* pZ, float fShoulder, float fElbow)
{
    // The thumb's base at the end of the forearm, then 0.06 further forward.
    const double a = fShoulder * kFigureGeometryDegToRad;
    const double c = (fShoulder + fElbow) * kFigureGeometryDegToRad;
    *pY += 1.5 + 0.28 * std::cos(a) + 0.27 * std::cos(c) + 0.05 * std::sin(c);
    *pZ += 0.28 * std::sin(a) + 0.27 * std::sin(c) - 0.05 * std::cos(c) + 0.06;
}

void DrawSegmentedCircle(double dRadius, double dLineWidth, int nCount, int /*nUnused*/)
{
    glDisable(GL_LIGHTING);
    glLineWidth(static_cast<GLfloat>(dLineWidth));
    for (int i = 0; i < nCount; ++i)
    {
        const double t0 = i * 6.28318534 / nCount;
        const double t1 = (i + 1) * 6.28318534 / nCount;
        glBegin(GL_LINES);
        glVertex3d(dRadius * std::cos(t0), 0.0, dRadius * std::sin(t0));
        glVertex3d(dRadius * std::cos(t1), 0.0, dRadius * std::sin(t1));
        glEnd();
    }
    glEnable(GL_LIGHTING);
    glLineWidth(1.0f);
}

void GetForm1HoldPosition(double*, double* pY, double* pZ, float fA, float fB, float)
{
    *pY += fB + kTineTop;
    *pZ += fA + 0.3;
}

void GetForm2HoldPosition(double*, double* pY, double* pZ, float fA, float fB, float)
{
    *pY += fB + kTineTop;
    *pZ += fA - 0.3;
}

void GetForm4HoldPosition(double*, double* pY, double* pZ, float fA, float fB, float)
{
    *pY += fB + kTineTop;
    *pZ += fA + 0.255;
}

void GetForm8HoldPosition(double*, double* pY, double* pZ, float fA, float fB, float)
{
    *pY += fB + kThinTineTop;
    *pZ += fA + 0.3;
}

void GetAnimatedTruckHoldPosition(double*, double* pY, double* pZ)
{
    *pY += kTineTop;
    *pZ += 0.5;
}

void GetForm3HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float,
                          float fTurn, float fShift, unsigned char bReach)
{
    // A turned head holds the load beside the mast whichever way it turned.
    const bool bTurned = fTurn != 0.0f;
    *pX -= bTurned ? fShift + 0.22 : fShift;
    *pY += fB + kTineTop;
    *pZ += (bTurned ? 0.52 : 0.5) + (bReach ? fA : 0.0);
}

void GetForm7HoldPosition(double* pX, double* pY, double* pZ, float fA, float /*fB*/, float,
                          float fTurn, float fShift, unsigned char bReach)
{
    // The head turns about z = 13/30, 1/6 behind the load: a turned load lies 1/6 to the side.
    const bool bTurned = fTurn != 0.0f;
    *pX -= bTurned ? fShift + 1.0 / 6.0 : fShift;
    *pY += kThinTineTop; // at the lowered head's height whatever the lift
    *pZ += (bTurned ? 13.0 / 30.0 : 0.6) + (bReach ? fA : 0.0);
}

void GetForm5HoldPosition(double*, double* pY, double* pZ, float, float, float)
{
    *pY += 0.15;
    *pZ += 0.72;
}

void GetForm6HoldPosition(double*, double* pY, double* pZ, float, float, float)
{
    *pY += 0.2;
    *pZ += 0.96 - 0.2667;
}

void GetForm9HoldPosition(double*, double* pY, double* pZ, float, float, float)
{
    *pY += 0.7;
    *pZ -= 0.2;
}

void GetForm100HoldPosition(double*, double* pY, double* pZ, float fA, float fB, float)
{
    *pY += fB + 0.299;
    *pZ += fA - 0.406;
}

void GetForm102HoldPosition(double*, double* pY, double* pZ, float fA, float fB, float)
{
    *pY += fB + 0.044;
    *pZ += fA + 0.418;
}

void GetForm103HoldPosition(double*, double* pY, double* pZ, float fA, float fB, float)
{
    *pY += fB + 0.052;
    *pZ += fA + 0.416;
}

void GetForm104HoldPosition(double*, double* pY, double* pZ, float fA, float fB, float)
{
    *pY += fB + 0.105;
    *pZ += fA + 0.4136;
}

void GetForm101HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float,
                            float fTurn, float fShift, unsigned char bReach)
{
    const bool bTurned = fTurn != 0.0f;
    *pX -= bTurned ? fShift + 0.081 : fShift;
    *pY += fB + 0.0598;
    *pZ += (bTurned ? 0.4145 : 0.4955) + (bReach ? fA : 0.0);
}
