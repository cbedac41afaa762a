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
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace heldsweep
{
constexpr int kSize = 256;

using Pixels = std::vector<unsigned char>;

// The RGB bytes of the lower left n x n pixels of the frame just drawn.
Pixels ReadFrame(int n)
{
    glFinish();
    Pixels rgb(static_cast<std::size_t>(n) * n * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, n, n, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The element drawn from above, unlit on black, over a square of half side dHalf around its
// origin, for pView (none: as without a view).
Pixels DrawnFromAbove(CGLElement& element, double dHalf, CQoremuView* pView = nullptr)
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
    return ReadFrame(kSize);
}

// Half the side of a square that holds the element seen from above.
double HalfSideAround(const CGLElement& element)
{
    return std::max({element.m_fLength, element.m_fWidth, 1.0f}) + 2.0;
}

// The pixels of the load's own colour (pure green, unlit).
int GreenSeenFromAbove(CGLElement& element)
{
    const Pixels rgb = DrawnFromAbove(element, HalfSideAround(element));
    int n = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        n += rgb[i] < 60 && rgb[i + 1] > 200 && rgb[i + 2] < 60 ? 1 : 0;
    return n;
}

bool AnyDrawn(const Pixels& rgb)
{
    return std::any_of(rgb.begin(), rgb.end(), [](unsigned char c) { return c > 30; });
}

int Differing(const Pixels& a, const Pixels& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size(); i += 3)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
    return n;
}

// Each registered element class placed alone at the origin of a model of its own, as the
// creation commands place it; the document closes after each.
template <class F> void ForEachClassPlacedAlone(F&& check)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
        CQoremuView view(&doc);
        check(strClass, doc, view);
        doc.CloseDocument();
    }
}
} // namespace heldsweep
} // namespace

TEST(HeldLoadsShownSweep, ATranslucentElementOfEveryClassStillShowsTheLoadItHolds)
{
    using namespace heldsweep;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    int nHolding = 0;
    ForEachClassPlacedAlone(
        [&](const std::string& strClass, CQoremuDoc& doc, CQoremuView&)
        {
            CGLElement* pElement = doc.PlaceElementOfClass(strClass, "HOLDER_");
            ASSERT_NE(pElement, nullptr);
            const int nEmpty = GreenSeenFromAbove(*pElement);
            CGLElement* pLoad = doc.CreateBox();
            ASSERT_NE(pLoad, nullptr);
            pLoad->SetColor1(0.0f, 1.0f, 0.0f);
            if (pElement->AddBox(pLoad) != 1)
            {
                delete pLoad;
                return;
            }
            const int nHeld = GreenSeenFromAbove(*pElement);
            if (nHeld <= nEmpty)
                return; // under the body seen from above
            ++nHolding;
            pElement->SetTranslucent(true);
            EXPECT_GT(GreenSeenFromAbove(*pElement), 0)
                << "the load held, " << nHeld - nEmpty << " pixels on the opaque element, is gone";
        });
    EXPECT_GT(nHolding, 50);
}

TEST(HeldLoadsShownSweep, AHiddenElementOfEveryClassShowsWhileTheViewShowsHiddenElements)
{
    using namespace heldsweep;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kSize, kSize));
    // Their own drawing shows a hidden one only while it is selected (the stairways), for
    // picking (the shooter) or not at all (the container source, the insert section's marker).
    const std::set<std::string> keptHidden = {"CGLStraightStairway", "CGLShooter",
                                              "CGLOriconSource", "CGLInsertSectionForConveyer"};
    int nDrawn = 0;
    ForEachClassPlacedAlone(
        [&](const std::string& strClass, CQoremuDoc& doc, CQoremuView& view)
        {
            CGLElement* pElement = doc.PlaceElementOfClass(strClass, "HIDDEN_");
            ASSERT_NE(pElement, nullptr);
            view.OnCommand(32899); // hidden elements shown
            const double dHalf = HalfSideAround(*pElement);
            // Drawn until it stands still: a text board takes its width from the text it drew
            // the frame before.
            DrawnFromAbove(*pElement, dHalf, &view);
            DrawnFromAbove(*pElement, dHalf, &view);
            const Pixels shown = DrawnFromAbove(*pElement, dHalf, &view);
            if (!AnyDrawn(shown))
                return;
            ++nDrawn;
            pElement->SetVisible(0);
            const Pixels hidden = DrawnFromAbove(*pElement, dHalf, &view);
            if (keptHidden.count(strClass) != 0)
                EXPECT_FALSE(AnyDrawn(hidden)) << "a hidden one is drawn";
            else
                EXPECT_TRUE(hidden == shown) << "drawn otherwise hidden than shown";
        });
    EXPECT_GT(nDrawn, 100);
}

TEST(HeldLoadsShownSweep, ATranslucentElementOfEveryClassStillShowsItsBody)
{
    using namespace heldsweep;
    constexpr int kFrame = 128;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kFrame, kFrame));
    int nDrawn = 0;
    ForEachClassPlacedAlone(
        [&](const std::string& strClass, CQoremuDoc& doc, CQoremuView& view)
        {
            view.OnSize(kFrame, kFrame);
            view.PaintFrame();
            const Pixels empty = ReadFrame(kFrame);
            CGLElement* pElement = doc.PlaceElementOfClass(strClass, "SEEN_");
            ASSERT_NE(pElement, nullptr);
            view.PaintFrame();
            view.PaintFrame();
            const int nOpaque = Differing(ReadFrame(kFrame), empty);
            if (nOpaque == 0)
                return;
            ++nDrawn;
            pElement->SetTranslucent(true);
            view.PaintFrame();
            view.PaintFrame();
            // Blended over the floor, the translucent element covers every pixel the opaque one
            // did.
            EXPECT_EQ(Differing(ReadFrame(kFrame), empty), nOpaque);
        });
    EXPECT_GT(nDrawn, 100);
}
