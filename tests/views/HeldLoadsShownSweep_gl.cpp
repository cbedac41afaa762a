// What the user asks to see stays in sight, for every element class, one element of each
// registered class placed as the creation commands place it:
// - drawn from above, given a load of the document's own as the device before it hands one on,
// before and after
//   the element is made translucent: where the load shows on the opaque element it shows on the
//   translucent one too (the body waits for the translucent pass, its loads do not);
// - drawn from above and hidden, by a view that shows the hidden elements: it shows as it does when
// not hidden;
// - translucent, in the view's frame: every part of it that showed opaque still shows.
// A new class joins the sweep by being registered.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/GlContext.h"
#include "views/QoremuView.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace heldsweep
{
constexpr int kSize = 256;

// Draws the element from above over a square of half side dHalf around its origin, for pView
// (none: as without a view), and reads the pixels back.
std::vector<unsigned char> DrawnFromAbove(CGLElement& element, double dHalf,
                                          CQoremuView* pView = nullptr)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-dHalf, dHalf, -dHalf, dHalf, -50.0, 50.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    element.Draw(pView);
    glFinish();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kSize) * kSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The pixels of the load's own colour (pure green, no lighting).
int GreenSeenFromAbove(CGLElement& element, double dHalf)
{
    const std::vector<unsigned char> rgb = DrawnFromAbove(element, dHalf);
    int n = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        n += rgb[i] < 60 && rgb[i + 1] > 200 && rgb[i + 2] < 60 ? 1 : 0;
    return n;
}
constexpr int kSizeT = 128;

std::vector<unsigned char> PaintedFrame(CQoremuView& view)
{
    view.PaintFrame();
    glFinish();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kSizeT) * kSizeT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSizeT, kSizeT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

int Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size(); i += 3)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
    return n;
}
} // namespace heldsweep
} // namespace

TEST(HeldLoadsShownSweep, ATranslucentElementOfEveryClassStillShowsTheLoadItHolds)
{
    using namespace heldsweep;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    int nHolding = 0;
    std::vector<std::string> hidden;
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
        CGLElement* pElement = doc.PlaceElementOfClass(strClass, "HOLDER_");
        ASSERT_NE(pElement, nullptr);
        const double dHalf = std::max({pElement->m_fLength, pElement->m_fWidth, 1.0f}) + 2.0;
        const int nEmpty = GreenSeenFromAbove(*pElement, dHalf);
        CGLElement* pLoad = doc.CreateBox();
        ASSERT_NE(pLoad, nullptr);
        pLoad->SetColor1(0.0f, 1.0f, 0.0f);
        if (pElement->AddBox(pLoad) != 1)
        {
            delete pLoad;
            doc.CloseDocument();
            continue;
        }
        const int nHeld = GreenSeenFromAbove(*pElement, dHalf);
        if (nHeld > nEmpty)
        {
            ++nHolding;
            pElement->SetTranslucent(true);
            const int nTranslucent = GreenSeenFromAbove(*pElement, dHalf);
            if (nTranslucent == 0)
                hidden.push_back(strClass);
            EXPECT_GT(nTranslucent, 0)
                << "the load held, " << nHeld - nEmpty << " pixels on the opaque element, is gone";
        }
        doc.CloseDocument();
    }
    std::printf("classes whose held load shows: %d\n", nHolding);
    for (const std::string& str : hidden)
        std::printf("translucent and its load gone: %s\n", str.c_str());
}

TEST(HeldLoadsShownSweep, AHiddenElementOfEveryClassShowsWhileTheViewShowsHiddenElements)
{
    using namespace heldsweep;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    // Their own drawing shows a hidden one only while it is selected (the areas and stairways),
    // for picking (the shooter) or not at all (the container source, the insert section's marker).
    const std::set<std::string> keptHidden = {"CGLAreaDevice", "CGLStraightStairway", "CGLShooter",
                                              "CGLOriconSource", "CGLInsertSectionForConveyer"};
    const auto anyDrawn = [](const std::vector<unsigned char>& rgb)
    { return std::any_of(rgb.begin(), rgb.end(), [](unsigned char c) { return c > 30; }); };
    int nDrawn = 0;
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
        CGLElement* pElement = doc.PlaceElementOfClass(strClass, "HIDDEN_");
        ASSERT_NE(pElement, nullptr);
        CQoremuView view(&doc);
        view.OnCommand(32899); // hidden elements shown
        const double dHalf = std::max({pElement->m_fLength, pElement->m_fWidth, 1.0f}) + 2.0;
        // Drawn until it stands still: a text board takes its width from the text it drew the
        // frame before.
        DrawnFromAbove(*pElement, dHalf, &view);
        DrawnFromAbove(*pElement, dHalf, &view);
        const std::vector<unsigned char> shown = DrawnFromAbove(*pElement, dHalf, &view);
        if (!anyDrawn(shown))
        {
            doc.CloseDocument();
            continue;
        }
        ++nDrawn;
        pElement->SetVisible(0);
        const std::vector<unsigned char> hidden = DrawnFromAbove(*pElement, dHalf, &view);
        if (keptHidden.count(strClass) != 0)
            EXPECT_FALSE(anyDrawn(hidden)) << "a hidden one is drawn";
        else
            EXPECT_TRUE(hidden == shown) << "drawn otherwise hidden than shown";
        doc.CloseDocument();
    }
    EXPECT_GT(nDrawn, 100);
}

TEST(HeldLoadsShownSweep, ATranslucentElementOfEveryClassStillShowsItsBody)
{
    using namespace heldsweep;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSizeT, kSizeT));
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    int nDrawn = 0;
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
        CQoremuView view(&doc);
        view.OnSize(kSizeT, kSizeT);
        const std::vector<unsigned char> empty = PaintedFrame(view);
        CGLElement* pElement = doc.PlaceElementOfClass(strClass, "SEEN_");
        ASSERT_NE(pElement, nullptr);
        PaintedFrame(view);
        const int nOpaque = Differing(PaintedFrame(view), empty);
        if (nOpaque == 0)
        {
            doc.CloseDocument();
            continue;
        }
        ++nDrawn;
        pElement->SetTranslucent(true);
        PaintedFrame(view);
        const int nTranslucent = Differing(PaintedFrame(view), empty);
        // Blended over the floor, the translucent element covers every pixel the opaque one did.
        EXPECT_EQ(nTranslucent, nOpaque);
        doc.CloseDocument();
    }
    EXPECT_GT(nDrawn, 100);
}
