#include "devices/RegisterAllClasses.h"
#include "shell/QoremuApp.h"
#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QSurfaceFormat>

// Register the program's compiled-in resources, made by the build: the built-in model and the
// pictures of the textured vehicles and the meshes of the robot and the workers.
void RegisterAppResources();
void RegisterVehiclePictures();
void RegisterBuiltInMeshes();

int main(int argc, char** argv)
{
    QSurfaceFormat::setDefaultFormat(CModelGLWidget::DefaultFormat());
    // The views of a document share their display lists (the document's outline fonts).
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    RegisterAppResources();
    RegisterVehiclePictures();
    RegisterBuiltInMeshes();
    RegisterAllClasses();
    CQoremuApp qoremu(CQoremuApp::missingModelEnds);
    if (!qoremu.InitInstance())
        return 1;
    const int nResult = app.exec();
    qoremu.ExitInstance();
    return nResult;
}
