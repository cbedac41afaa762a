#include "devices/loads/LoadShapes.h"

#include "elements/GLElement.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

void DrawBoxShape2(double dLength, double dHeight, double dWidth, int nSolid)
{
    // Body up to 85 % of the height, then a narrower cap: the top edges read as bevelled.
    const double dBody = dHeight * 0.85;
    DrawBoxOnBase(dLength, dBody, dWidth, nSolid);
    glPushMatrix();
    glTranslated(0.0, dBody, 0.0);
    DrawBoxOnBase(dLength * 0.9, dHeight - dBody, dWidth * 0.9, nSolid);
    glPopMatrix();
}

void DrawBarFrame(double dLength, double dDeck, double dWidth, int nSolid)
{
    const double dRunner = dDeck * 5.0 / 7.0;
    const double dPlate = dDeck * 2.0 / 7.0;
    for (double dAt : {0.1, 0.8})
    {
        glPushMatrix();
        // Runners 0.05 of the width thick at 10 and 80 per cent of the width.
        glTranslated(0.0, 0.0, -dWidth / 2.0 + dWidth * dAt + dWidth * 0.025);
        DrawBoxOnBase(dLength, dRunner, dWidth * 0.05, nSolid);
        glPopMatrix();
    }
    glPushMatrix();
    glTranslated(0.0, dRunner, 0.0);
    DrawBoxOnBase(dLength, dPlate, dWidth, nSolid);
    glPopMatrix();
}

void DrawFlatArrow(double dHalfWidth, double dLength)
{
    const double dBack = -dLength / 3.0;
    const double dTip = dLength * 2.0 / 3.0;
    glBegin(GL_TRIANGLES);
    glNormal3d(0.0, 1.0, 0.0);
    glVertex3d(dBack, 0.0, -dHalfWidth);
    glVertex3d(dTip, 0.0, 0.0);
    glVertex3d(dBack, 0.0, dHalfWidth);
    glNormal3d(0.0, -1.0, 0.0);
    glVertex3d(dBack, 0.0, dHalfWidth);
    glVertex3d(dTip, 0.0, 0.0);
    glVertex3d(dBack, 0.0, -dHalfWidth);
    glEnd();
}

void ApplyElementColor(CGLElement* pElement, float r, float g, float b)
{
    pElement->SetGLColor(r, g, b);
    pElement->ApplyStateColor(r, g, b);
}
