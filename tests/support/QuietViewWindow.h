#pragma once

#include "views/QoremuView.h"

#include <string>

// A view's window for a test that paints into its own context, or into none: it has no title,
// no full screen and no navigation dialog, and a redraw it is asked for is the test's to paint.
// A test that watches one of these overrides it. The program's window (CModelGLWidget) builds
// each of these answers; the empty ones here only stand in for it in the tests.
class CQuietViewWindow : public CViewWindow
{
public:
    // bCurrent: whether the test's context stands behind the window.
    explicit CQuietViewWindow(bool bCurrent = true) : m_bCurrent(bCurrent) {}
    bool MakeCurrent() override { return m_bCurrent; }
    void ReleaseCurrent() override {}
    void RequestRedraw() override {}
    void SetTitle(const std::string&) override {}
    void EnterFullScreen() override {}
    bool IsFullScreen() const override { return false; }
    bool EditNavigation(SNavigationParameters&, const std::string&) override { return false; }

private:
    bool m_bCurrent;
};
