#pragma once

#include <string>

// A real GL context on the X display (a hidden freeglut window), for tests that draw and
// read the pixels back. Created once per process; glutInit also makes glutSolidSphere usable.
class CTestGlContext
{
public:
    // Makes the shared context current and sets a viewport of nWidth x nHeight; false when no
    // display is available.
    static bool MakeCurrent(int nWidth = 64, int nHeight = 64);

    // Whether the X display named by DISPLAY answers; otherwise why not.
    static bool HasDisplay(std::string* pReason = nullptr);

    // Reads the RGB bytes of the back buffer at (x, y), origin bottom left.
    static void ReadPixel(int x, int y, unsigned char abRgb[3]);
};
