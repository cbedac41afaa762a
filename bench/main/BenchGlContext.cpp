/*
 * Opens one freeglut window for the whole process and sets a fixed, lit perspective view for
 * drawing into it.
 */
#include "BenchGlContext.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <cstdlib>

bool MakeBenchGlContext()
{
    // Kept between calls, since glutInit may run only once per process.
    static int nWindow = 0;
    if (nWindow == 0)
    {
        // Checked first because glutInit ends the process when it finds no display.
        if (std::getenv("DISPLAY") == nullptr)
            return false;
        int nArgc = 1;
        char szName[] = "bench";
        char* aArgv[] = {szName, nullptr};
        glutInit(&nArgc, aArgv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH | GLUT_STENCIL | GLUT_DOUBLE);
        glutInitWindowSize(640, 480);
        nWindow = glutCreateWindow("qoremu bench");
    }
    glutSetWindow(nWindow);
    return true;
}

void SetUpBenchView(double dHeight, double dDistance)
{
    glViewport(0, 0, 640, 480);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The 2 by 1.5 near plane matches the 640 by 480 viewport, so shapes keep their proportions.
    glFrustum(-1, 1, -0.75, 0.75, 1, 4.0 * dDistance);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, -dHeight, -dDistance);
    glRotated(30, 1, 0, 0);
}
