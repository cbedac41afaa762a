#include "tests/support/GlContext.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <chrono>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
int g_nWindow = 0;

// glutInit ends the process when the display turns it away, which a busy server may do even
// just after it answered: the error handler jumps back so that the start can be tried again.
std::jmp_buf g_jmpInit;

void GlutInitFailed(const char* pszFormat, va_list ap)
{
    std::vfprintf(stderr, pszFormat, ap);
    std::fputc('\n', stderr);
    std::longjmp(g_jmpInit, 1);
}

bool InitGlut()
{
    glutInitErrorFunc(&GlutInitFailed);
    volatile bool bStarted = false;
    volatile int nTry = 0;
    while (nTry < 10 && !bStarted)
    {
        nTry = nTry + 1;
        if (setjmp(g_jmpInit) == 0)
        {
            int nArgc = 1;
            char szName[] = "qoremu_test";
            char* aArgv[] = {szName, nullptr};
            glutInit(&nArgc, aArgv);
            bStarted = true;
        }
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Later errors must not jump into a frame that is gone.
    glutInitErrorFunc(nullptr);
    return bStarted;
}
} // namespace

bool CTestGlContext::HasDisplay(std::string* pReason)
{
    const char* pszDisplay = std::getenv("DISPLAY");
    std::string strReason;
    if (pszDisplay == nullptr || *pszDisplay == '\0')
        strReason = "no X display: DISPLAY is not set (scripts/test runs the tests under Xvfb)";
    else
    {
        // A busy server may turn a connection away for a moment: ask a few times.
        Display* pDisplay = nullptr;
        for (int nTry = 0; nTry < 10 && pDisplay == nullptr; ++nTry)
        {
            if (nTry > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            pDisplay = XOpenDisplay(nullptr);
        }
        if (pDisplay != nullptr)
            XCloseDisplay(pDisplay);
        else
            strReason = std::string("the X display ") + pszDisplay + " does not answer";
    }
    if (pReason)
        *pReason = strReason;
    return strReason.empty();
}

bool CTestGlContext::MakeCurrent(int nWidth, int nHeight)
{
    if (g_nWindow == 0)
    {
        // glutInit ends the process when it cannot open the display: ask first.
        if (!HasDisplay() || !InitGlut())
            return false;
        glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH | GLUT_STENCIL | GLUT_DOUBLE);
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
