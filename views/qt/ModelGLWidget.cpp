#include "views/qt/ModelGLWidget.h"

#include <GL/gl.h>

CModelGLWidget::CModelGLWidget(QWidget* pParent) : QOpenGLWidget(pParent)
{
    setFormat(DefaultFormat());
}

QSurfaceFormat CModelGLWidget::DefaultFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    return format;
}

void CModelGLWidget::SetBackground(float fRed, float fGreen, float fBlue)
{
    m_afBackground[0] = fRed;
    m_afBackground[1] = fGreen;
    m_afBackground[2] = fBlue;
    update();
}

void CModelGLWidget::initializeGL()
{
    glEnable(GL_DEPTH_TEST);
}

void CModelGLWidget::resizeGL(int nWidth, int nHeight)
{
    glViewport(0, 0, nWidth, nHeight);
}

void CModelGLWidget::paintGL()
{
    glClearColor(m_afBackground[0], m_afBackground[1], m_afBackground[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
