#include "shell/MainFrame.h"

#include "views/qt/ModelGLWidget.h"

CMainFrame::CMainFrame(QWidget* pParent) : QMainWindow(pParent)
{
    setWindowTitle("Qoremu");
    m_pModelWidget = new CModelGLWidget(this);
    setCentralWidget(m_pModelWidget);
    resize(1024, 768);
}
