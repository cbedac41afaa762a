#include "devices/RegisterAllClasses.h"
#include "shell/QoremuApp.h"
#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QSurfaceFormat>

// Registers the program's compiled-in resources (the built-in model, made by the build).
void RegisterAppResources();

int main(int argc, char** argv)
{
    QSurfaceFormat::setDefaultFormat(CModelGLWidget::DefaultFormat());
    // The views of a document share their display lists (the document's outline fonts).
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    RegisterAppResources();
    RegisterAllClasses();
    CQoremuApp qoremu(CQoremuApp::missingModelEnds);
    if (!qoremu.InitInstance())
        return 1;
    const int nResult = app.exec();
    qoremu.ExitInstance();
    return nResult;
}
