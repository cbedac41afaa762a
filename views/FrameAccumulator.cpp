/*
 * Averages the passes of one frame on the CPU: each pass is read back from the colour buffer and
 * summed, then the mean is drawn over the last one. Begin must come first in each frame, because
 * the size, sums and pass count persist between calls.
 */
#include "views/FrameAccumulator.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

void CFrameAccumulator::Begin(int nWidth, int nHeight)
{
    m_nWidth = std::max(nWidth, 1);
    m_nHeight = std::max(nHeight, 1);
    m_nPasses = 0;
    const std::size_t nSize = static_cast<std::size_t>(m_nWidth) * m_nHeight * 4;
    m_Pixels.resize(nSize);
    // Unlike resize, assign also clears the sums left by a previous frame of equal size.
    m_Sums.assign(nSize, 0);
}

void CFrameAccumulator::Add()
{
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // With alignment 8, a 3-pixel row of 12 bytes would take 16 and overrun m_Pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
    glPopClientAttrib();
    // A 16-bit sum holds up to 257 passes of 255.
    for (std::size_t i = 0; i < m_Sums.size(); ++i)
        m_Sums[i] = static_cast<std::uint16_t>(m_Sums[i] + m_Pixels[i]);
    ++m_nPasses;
}

void CFrameAccumulator::Return()
{
    // Mean would divide by zero.
    if (m_nPasses == 0)
        return;
    for (std::size_t i = 0; i < m_Sums.size(); ++i)
        m_Pixels[i] = Mean(m_Sums[i], m_nPasses);

    // The mean goes back pixel for pixel: no lighting, depth, blending or texture on the way.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_DITHER);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, m_nWidth, m_nHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, m_nWidth, 0.0, m_nHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2i(0, 0);
    glPixelZoom(1.0f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
    // Attribute pops leave the matrix stacks alone, so both matrices are popped by hand.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
}
