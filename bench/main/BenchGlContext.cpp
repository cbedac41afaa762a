#include "bench/main/BenchGlContext.h"

#include <GL/freeglut.h>
#include <cstdlib>

bool MakeBenchGlContext()
{
    static int nWindow = 0;
    if (nWindow == 0)
    {
        if (std::getenv("DISPLAY") == nullptr)
            return false;
        int nArgc = 1;
        char szName[] = "bench";
        char* aArgv[] = {szName, nullptr};
        glutInit(&nArgc, aArgv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH | GLUT_DOUBLE);
        glutInitWindowSize(640, 480);
        nWindow = glutCreateWindow("qoremu bench");
    }
    glutSetWindow(nWindow);
    return true;
}
