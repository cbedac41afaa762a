// Frame time of the model view: grid plus elements drawn through the view's frame into an
// offscreen compatibility-profile context (run under xvfb-run).
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "geometry/GLSolids.h"
#include "resources/generator/ModelBuilder.h"
#include "views/QoremuStereoView.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace
{
// An element that draws a box at its position, as simple devices do.
class CBenchBox : public CGLElement
{
public:
    void Draw(CQoremuView*) const override
    {
        // The push and pop keep this translation from carrying over to whatever is drawn next.
        glPushMatrix();
        // The model's Z goes into OpenGL's Y and the model's Y into OpenGL's Z, so height in the
        // model points up in the drawing.
        glTranslatef(GetLocalX(), m_fPositionZ, m_fPositionY);
        glColor3f(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBox(0.15, 0.1, 0.15, 1);
        glPopMatrix();
    }
};

// Members are declared in order of dependence: the context and surface need the application, and
// the framebuffer needs the context. Destruction runs in reverse, so keep this order.
struct SGl
{
    std::unique_ptr<QGuiApplication> pApp;
    std::unique_ptr<QOffscreenSurface> pSurface;
    std::unique_ptr<QOpenGLContext> pContext;
    std::unique_ptr<QOpenGLFramebufferObject> pFbo;
};

SGl* Gl()
{
    // The initialiser runs once per process and its result is kept, null included: after a failed
    // setup each later call returns null without another try.
    static SGl* pGl = []() -> SGl*
    {
        // Tested first because QGuiApplication ends the process when its platform plugin finds no
        // display, which would take the other benchmarks down too.
        if (std::getenv("DISPLAY") == nullptr)
            return nullptr;
        // QGuiApplication keeps references to argc and argv for its whole life, so these must
        // outlive the lambda.
        static int nArgc = 1;
        static char szName[] = "bench";
        static char* aArgv[] = {szName, nullptr};
        auto* p = new SGl;
        p->pApp = std::make_unique<QGuiApplication>(nArgc, aArgv);
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        p->pContext = std::make_unique<QOpenGLContext>();
        p->pContext->setFormat(format);
        p->pSurface = std::make_unique<QOffscreenSurface>();
        p->pSurface->setFormat(format);
        p->pSurface->create();
        // The framebuffer object below can be created only while a context is current.
        if (!p->pContext->create() || !p->pContext->makeCurrent(p->pSurface.get()))
            return nullptr;
        p->pFbo = std::make_unique<QOpenGLFramebufferObject>(
            800, 600, QOpenGLFramebufferObject::CombinedDepthStencil);
        return p;
    }();
    return pGl;
}

void BM_ViewFrame(benchmark::State& state)
{
    SGl* pGl = Gl();
    if (pGl == nullptr)
    {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    pGl->pFbo->bind();
    CQoremuDoc doc;
    const int nElements = static_cast<int>(state.range(0));
    for (int i = 0; i < nElements; ++i)
    {
        auto* pBox = new CBenchBox;
        // Rows of 100, 0.2 apart, starting at -10 on both axes: i = 250 is column 50 of row 2, at
        // x = 0 and y = -9.6. 10000 elements fill a square.
        pBox->SetLocalX((i % 100) * 0.2f - 10.0f);
        pBox->m_fPositionY = (i / 100) * 0.2f - 10.0f;
        doc.AddElement(pBox, true);
    }
    // Declared after the document, so the view is destroyed before the document it points to.
    CQoremuView view(&doc);
    view.OnSize(800, 600);
    view.SetAngles(45.0f, 30.0f);
    for (auto _ : state)
        view.PaintFrame();
    state.counters["elements"] = nElements;
}
BENCHMARK(BM_ViewFrame)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The built-in model as the program's view draws it: mono (0), with anti-aliasing (1: eight
// passes averaged) and in stereo (2: two eyes a pass).
void BM_BuiltInModelFrame(benchmark::State& state)
{
    SGl* pGl = Gl();
    if (pGl == nullptr)
    {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    pGl->pFbo->bind();
    CQoremuDoc doc;
    BuildBuiltInModel(doc);
    CQoremuStereoView view(&doc);
    view.OnSize(800, 600);
    view.FitAll();
    // Argument 0 matches neither branch and leaves the view in its starting mode.
    if (state.range(0) == 1)
        view.OnCommand(32936);
    else if (state.range(0) == 2)
        view.ToggleStereo();
    for (auto _ : state)
        view.PaintFrame();
    state.counters["elements"] = static_cast<double>(doc.GetElementCount());
    doc.CloseDocument();
}
BENCHMARK(BM_BuiltInModelFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
} // namespace
