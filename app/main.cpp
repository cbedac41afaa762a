#include "shell/MainFrame.h"
#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QSurfaceFormat>

int main(int argc, char** argv)
{
    QSurfaceFormat::setDefaultFormat(CModelGLWidget::DefaultFormat());
    QApplication app(argc, argv);
    CMainFrame frame;
    frame.show();
    return app.exec();
}
