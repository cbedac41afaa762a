#pragma once

// A text board drawn as a flat 2 x 2 m plate about its position and picked by its id: a target
// for mouse tests that click the view.
#include "elements/GL3DText.h"

#include <GL/gl.h>

class CPickablePlate : public CGL3DText
{
public:
    explicit CPickablePlate(int nId) { m_nId = nId; }
    void Draw(CQoremuView*) const override
    {
        glLoadName(static_cast<GLuint>(m_nId));
        glBegin(GL_QUADS);
        glVertex3f(-1.0f, 0.0f, -1.0f);
        glVertex3f(-1.0f, 0.0f, 1.0f);
        glVertex3f(1.0f, 0.0f, 1.0f);
        glVertex3f(1.0f, 0.0f, -1.0f);
        glEnd();
    }
};
