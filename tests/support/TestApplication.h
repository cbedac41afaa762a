#pragma once

#include "views/qt/ModelGLWidget.h"

#include <QApplication>
#include <QSurfaceFormat>

// The application object the widgets under test need: made at the first call, kept for the
// process.
inline QApplication& App()
{
    static int nArgc = 1;
    static char szName[] = "qoremu_test";
    static char* aArgv[] = {szName, nullptr};
    static QApplication* pApp = new QApplication(nArgc, aArgv);
    return *pApp;
}

// The same for tests that show model views: the views' surface format is the default before the
// application starts.
inline QApplication& AppWithGlFormat()
{
    static int nArgc = 1;
    static char szName[] = "qoremu_test";
    static char* aArgv[] = {szName, nullptr};
    static QApplication* pApp = []
    {
        QSurfaceFormat::setDefaultFormat(CModelGLWidget::DefaultFormat());
        return new QApplication(nArgc, aArgv);
    }();
    return *pApp;
}
