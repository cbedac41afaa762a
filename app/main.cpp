#include "shell/QoremuApp.h"
#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QSurfaceFormat>

// Registers the program's compiled-in resources (generated when the build carries them).
#ifdef QOREMU_HAS_BUILTIN_MODEL
void RegisterAppResources();
#endif

int main(int argc, char** argv)
{
    QSurfaceFormat::setDefaultFormat(CModelGLWidget::DefaultFormat());
    QApplication app(argc, argv);
#ifdef QOREMU_HAS_BUILTIN_MODEL
    RegisterAppResources();
    CQoremuApp qoremu(CQoremuApp::missingModelEnds);
#else
    // Built without the model: the program opens an empty document in its place.
    CQoremuApp qoremu(CQoremuApp::missingModelOpensEmpty);
#endif
    if (!qoremu.InitInstance())
        return 1;
    const int nResult = app.exec();
    qoremu.ExitInstance();
    return nResult;
}
