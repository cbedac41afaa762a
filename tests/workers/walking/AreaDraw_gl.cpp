#include "tests/devices/conveyors/TopViewKit.h"
#include "workers/walking/GLAreaDevice.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <set>
#include <vector>

// A click on an area picks the area: each shape is drawn under the area's own id, even when an
// element drawn before it left another name loaded.
TEST(AreaDraw, EachShapeIsPickedByTheAreasId)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(kTopViewSize, kTopViewSize));
    CTopView view(4.0);
    for (int nForm : {0, 1, 2})
    {
        CGLAreaDevice area;
        area.m_nId = 17;
        area.SetForm(nForm);
        area.SetVisible(1);
        std::vector<GLuint> buffer(1024, 0);
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(0);
        glLoadName(5); // the element drawn before
        view.Render(area);
        const GLint nHits = glRenderMode(GL_RENDER);
        std::set<GLuint> names;
        for (GLint i = 0, k = 0; i < nHits && k + 3 < static_cast<GLint>(buffer.size()); ++i)
        {
            const GLuint nNames = buffer[static_cast<std::size_t>(k)];
            for (GLuint j = 0; j < nNames; ++j)
                names.insert(buffer[static_cast<std::size_t>(k) + 3 + j]);
            k += 3 + static_cast<GLint>(nNames);
        }
        EXPECT_EQ(names, std::set<GLuint>{17u}) << nForm;
    }
}
