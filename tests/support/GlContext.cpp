#include "tests/support/GlContext.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cstdlib>

namespace
{
int g_nWindow = 0;
}

bool CTestGlContext::MakeCurrent(int nWidth, int nHeight)
{
    if (g_nWindow == 0)
    {
        if (std::getenv("DISPLAY") == nullptr)
            return false;
        int nArgc = 1;
        char szName[] = "qoremu_test";
        char* aArgv[] = {szName, nullptr};
        glutInit(&nArgc, aArgv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH | GLUT_DOUBLE);
        glutInitWindowSize(512, 512);
        g_nWindow = glutCreateWindow("qoremu test");
        glutHideWindow();
    }
    glutSetWindow(g_nWindow);
    glViewport(0, 0, nWidth, nHeight);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    return true;
}

void CTestGlContext::ReadPixel(int x, int y, unsigned char abRgb[3])
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, abRgb);
}
