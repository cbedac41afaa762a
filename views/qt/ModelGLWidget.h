#pragma once

#include <QOpenGLWidget>

// Hosts a model view's OpenGL drawing in a compatibility-profile context.
class CModelGLWidget : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit CModelGLWidget(QWidget* pParent = nullptr);

    // The colour the view clears to, components 0..1.
    void SetBackground(float fRed, float fGreen, float fBlue);

    // The compatibility-profile format every model view asks for.
    static QSurfaceFormat DefaultFormat();

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int nWidth, int nHeight) override;

private:
    float m_afBackground[3] = {0.0f, 0.0f, 0.25f};
};
