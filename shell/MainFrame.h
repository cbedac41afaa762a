#pragma once

#include <QMainWindow>

class CModelGLWidget;

// The program's main window.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* pParent = nullptr);

    CModelGLWidget* GetModelWidget() const { return m_pModelWidget; }

private:
    CModelGLWidget* m_pModelWidget = nullptr;
};
