#pragma once

#include "elements/GLElement.h"
#include "tests/support/GlContext.h"
#include "tests/support/TestDocServices.h"

#include <GL/gl.h>
#include <functional>

// The pixel size of the top view's square window.
constexpr int kTopViewSize = 256;

// Looks down on the floor: screen x = model x, screen y = -(GL z), over -half..half; an extra
// stretch along x magnifies thin parts.
class CTopView
{
public:
    explicit CTopView(double dHalf, double dStretchX = 1.0) : m_dHalf(dHalf), m_dStretch(dStretchX)
    {
    }
    // pView: the view the element draws for (none: drawn as without a view).
    void Render(CGLElement& element, CQoremuView* pView = nullptr) const
    {
        RenderFrom(element, true, pView);
    }
    // Looks at the element from the side instead: screen x = model x, screen y = height.
    void RenderSide(CGLElement& element) const { RenderFrom(element, false); }
    void RenderFrom(CGLElement& element, bool bFromAbove, CQoremuView* pView = nullptr) const
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-m_dHalf, m_dHalf, -m_dHalf, m_dHalf, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScaled(m_dStretch, 1.0, 1.0);
        if (bFromAbove)
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        element.Draw(pView);
        glFinish();
    }
    // 'K' black, 'Y' yellow, 'B' blue, 'G' green, 'R' red, '?' anything else.
    char At(double x, double y) const
    {
        const int px = static_cast<int>((x + m_dHalf) / (2 * m_dHalf) * kTopViewSize);
        const int py = static_cast<int>((y + m_dHalf) / (2 * m_dHalf) * kTopViewSize);
        unsigned char rgb[3];
        CTestGlContext::ReadPixel(px, py, rgb);
        const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
        if (r && g && !b)
            return 'Y';
        if (!r && !g && b)
            return 'B';
        if (!r && g && !b)
            return 'G';
        if (r && !g && !b)
            return 'R';
        if (rgb[0] < 30 && rgb[1] < 30 && rgb[2] < 30)
            return 'K';
        return '?';
    }
    // Runs of colour c along a path of n samples.
    int CountRuns(char c, int n, const std::function<void(int, double&, double&)>& point) const
    {
        int nRuns = 0;
        bool bIn = false;
        for (int i = 0; i <= n; ++i)
        {
            double x = 0.0, y = 0.0;
            point(i, x, y);
            const bool bHit = At(x, y) == c;
            nRuns += bHit && !bIn ? 1 : 0;
            bIn = bHit;
        }
        return nRuns;
    }
    // Samples of colour c in the rectangle x0..x1, y0..y1, one per pixel.
    int CountIn(char c, double x0, double x1, double y0, double y1) const
    {
        const double d = 2 * m_dHalf / kTopViewSize;
        int n = 0;
        for (double x = x0; x <= x1; x += d)
            for (double y = y0; y <= y1; y += d)
                n += At(x, y) == c ? 1 : 0;
        return n;
    }
    int Count(char c) const
    {
        int n = 0;
        for (int i = 0; i < kTopViewSize; ++i)
            for (int j = 0; j < kTopViewSize; ++j)
            {
                unsigned char rgb[3];
                CTestGlContext::ReadPixel(i, j, rgb);
                const double x = (i + 0.5) / kTopViewSize * 2 * m_dHalf - m_dHalf;
                const double y = (j + 0.5) / kTopViewSize * 2 * m_dHalf - m_dHalf;
                n += At(x, y) == c ? 1 : 0;
            }
        return n;
    }

private:
    double m_dHalf;
    double m_dStretch;
};

// A document whose first view's context is the test's current one.
class CContextDoc : public CTestDocServices
{
public:
    bool MakeViewContextCurrent() override
    {
        ++m_nMade;
        return true;
    }
    void ReleaseViewContext() override { ++m_nReleased; }
    int m_nMade = 0;
    int m_nReleased = 0;
};
