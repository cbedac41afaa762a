#pragma once

#include "document/QoremuDoc.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"

#include <GL/gl.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

// A crane of the class TCrane drawn alone in a document, seen from the side or from above in
// an orthographic view of kViewLow..kViewHigh metres on both axes: body blue, platform red, racks
// white (colour 4). The tests count the pixels of a colour class in a box of metres.
template <class TCrane> class CCraneDrawView : public ::testing::Test
{
protected:
    static constexpr int kViewSize = 200;
    static constexpr double kViewLow = -3.0, kViewHigh = 5.0;

    // Makes the crane named after strPrefix; the fixture's SetUp sets what its class adds.
    void MakeCrane(const std::string& strPrefix)
    {
        ASSERT_TRUE(CTestGlContext::MakeCurrent(kViewSize, kViewSize));
        m_pCrane = new TCrane;
        int nId = 0;
        m_pCrane->m_strName = m_doc.NewElementName(strPrefix, &nId);
        m_pCrane->m_nId = nId;
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
        m_pCrane->SetColor1(0.0f, 0.0f, 1.0f);
        m_pCrane->SetColor3(1.0f, 0.0f, 0.0f);
        std::fill(std::begin(m_pCrane->m_Color4), std::end(m_pCrane->m_Color4), 1.0f);
        m_pCrane->m_fCranePlatformHeight = 0.3f; // thick enough to be seen from the side
    }
    // Side view: screen x = -z (along the aisle, away from the origin), screen y = height. Top
    // view: screen x = x (across the aisle), screen y = -z.
    // Another element of the document (pDrawn) is drawn in the crane's place when given.
    void Render(bool bTop, CQoremuView* pView = nullptr, CGLElement* pDrawn = nullptr)
    {
        RenderWindow(bTop, kViewLow, kViewHigh, kViewLow, kViewHigh, pView, pDrawn);
    }
    // The pick names of what covers the screen point (x, y) in metres, seen as Render sees it.
    std::set<unsigned> PickNamesAt(bool bTop, double x, double y)
    {
        constexpr double d = 0.02;
        return CapturePickNames([&] { RenderWindow(bTop, x - d, x + d, y - d, y + d, nullptr); });
    }
    // Render through a window of x0..x1 by y0..y1 metres of the screen.
    void RenderWindow(bool bTop, double x0, double x1, double y0, double y1, CQoremuView* pView,
                      CGLElement* pDrawn = nullptr)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(x0, x1, y0, y1, -20.0, 20.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (bTop)
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        else
            glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        (pDrawn != nullptr ? pDrawn : m_pCrane)->Draw(pView);
        glFinish();
    }
    // Pixels of a colour class (R, G, B or W) in a box of screen coordinates (metres).
    static int Count(char c, double x0, double x1, double y0, double y1)
    {
        int n = 0;
        const double dStep = (kViewHigh - kViewLow) / kViewSize;
        for (double x = x0; x <= x1; x += dStep)
            for (double y = y0; y <= y1; y += dStep)
            {
                const int px =
                    static_cast<int>((x - kViewLow) / (kViewHigh - kViewLow) * kViewSize);
                const int py =
                    static_cast<int>((y - kViewLow) / (kViewHigh - kViewLow) * kViewSize);
                if (px < 0 || py < 0 || px >= kViewSize || py >= kViewSize)
                    continue;
                unsigned char rgb[3];
                CTestGlContext::ReadPixel(px, py, rgb);
                const bool r = rgb[0] > 150, g = rgb[1] > 150, b = rgb[2] > 150;
                n += (c == 'R' && r && !g && !b) || (c == 'G' && !r && g && !b) ||
                             (c == 'B' && !r && !g && b) || (c == 'W' && r && g && b)
                         ? 1
                         : 0;
            }
        return n;
    }
    CQoremuDoc m_doc;
    TCrane* m_pCrane = nullptr;
};
