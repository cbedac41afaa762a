#include "views/QoremuStereoView.h"

#include "document/QoremuDoc.h"
#include "document/ViewStateRecord.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <bit>
#include <cmath>

#include "platform/Safeguards.h"

int CQoremuStereoView::ToggleStereo()
{
    m_bStereo = m_bStereo != 0 ? 0 : 1;
    return m_bStereo;
}

void CQoremuStereoView::UpdateStereoCommand(SCommandState& state) const
{
    state.m_nCheck = m_bStereo != 0 ? 1 : 0;
}

void CQoremuStereoView::SwapStereoEyes()
{
    m_nEyeOrder = m_nEyeOrder != 0 ? 0 : 1;
    Redraw();
}

void CQoremuStereoView::SelectStereoPreset(int nIndex)
{
    const float* pRow = GetDocument() != nullptr ? GetDocument()->GetStereoPreset(nIndex) : nullptr;
    if (pRow == nullptr)
        return;
    // A row holds separation, convergence, screen width, eye offset and angle. The angle finds
    // no use here: the two eyes keep the frame's own field of view.
    SetStereoSettings(pRow[0], pRow[1], pRow[3]);
    Redraw();
}

void CQoremuStereoView::SetStereoSettings(float fSeparation, float fConvergence, float fEyeOffset)
{
    m_fSeparation = fSeparation;
    m_fConvergence = fConvergence;
    m_fEyeOffset = fEyeOffset;
}

void CQoremuStereoView::GetViewPoint(CViewPoint& point) const
{
    point.m_fReserved1 = m_fSeparation;
    point.m_fReserved2 = m_fConvergence;
    point.m_nReserved3 = std::bit_cast<std::int32_t>(m_fEyeOffset); // four bytes as written
    CQoremuView::GetViewPoint(point);
}

void CQoremuStereoView::PrepareStencil()
{
    if (m_bStereo == 0)
        return;
    const int nWidth = std::max(GetWidth(), 1), nHeight = std::max(GetHeight(), 1);
    glClearStencil(0);
    glEnable(GL_STENCIL_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, nWidth, nHeight, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    // Nothing of the marking may reach the colour or depth buffer.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glBegin(GL_LINES);
    // Through the pixel centres of the even rows, counted from the top.
    for (int y = 0; y < nHeight; y += 2)
    {
        glVertex2f(0.0f, static_cast<float>(y) + 0.5f);
        glVertex2f(static_cast<float>(nWidth), static_cast<float>(y) + 0.5f);
    }
    glEnd();
    glPopAttrib();
}

CQoremuStereoView::SEyes CQoremuStereoView::ComputeEyes(const double adEye[3],
                                                        const float afTarget[3],
                                                        const double adUp[3],
                                                        double dDistance) const
{
    const double t = m_fSeparation / (2.0 * m_fConvergence);
    const double d[3] = {afTarget[0] - adEye[0], afTarget[1] - adEye[1], afTarget[2] - adEye[2]};
    double rx = d[2] * adUp[1] - d[1] * adUp[2];
    double rz = d[1] * adUp[0] - d[0] * adUp[1];
    const double g = std::sqrt(rx * rx + rz * rz);
    if (g > 1e-12)
    {
        rx /= g;
        rz /= g;
    }
    else
    {
        rx = 1.0; // looking along the up vector: any horizontal direction will do
        rz = 0.0;
    }
    SEyes eyes{};
    const double o = m_fEyeOffset;
    const double dShift = dDistance * t - o;
    for (int i = 0; i < 2; ++i)
    {
        const double e = i == 0 ? -1.0 : 1.0;
        eyes.m_adEye[i][0] = adEye[0] - e * o * rx;
        eyes.m_adEye[i][1] = adEye[1];
        eyes.m_adEye[i][2] = adEye[2] - e * o * rz;
        eyes.m_adTarget[i][0] = afTarget[0] + e * dShift * rx;
        eyes.m_adTarget[i][1] = afTarget[1];
        eyes.m_adTarget[i][2] = afTarget[2] + e * dShift * rz;
    }
    return eyes;
}

void CQoremuStereoView::DrawFromEye(float fOffset)
{
    if (m_bStereo == 0)
    {
        CQoremuView::DrawFromEye(fOffset);
        return;
    }
    const double* adEye = GetEye();
    const float* afTarget = GetTarget();
    const double* adUp = GetUp();
    const SEyes eyes = ComputeEyes(adEye, afTarget, adUp, GetDistance());
    // The rows stay marked for the whole pass, but a pick drawn before the picture ended the
    // test: without it both eyes would cover every row.
    glEnable(GL_STENCIL_TEST);
    for (int i = 0; i < 2; ++i)
    {
        // With eye order 1 the left eye (i = 0) takes the odd rows, the right eye the even ones.
        const bool bEvenRows = (i == 1) == (m_nEyeOrder != 0);
        glLoadName(0);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilFunc(bEvenRows ? GL_EQUAL : GL_NOTEQUAL, 1, 1);
        glPushMatrix();
        gluLookAt(eyes.m_adEye[i][0], eyes.m_adEye[i][1], eyes.m_adEye[i][2], eyes.m_adTarget[i][0],
                  eyes.m_adTarget[i][1], eyes.m_adTarget[i][2], adUp[0], adUp[1], adUp[2]);
        if (!IsPickPass() && IsRecordingTrack())
            RecordTrack();
        DrawScene(fOffset);
        glPopMatrix();
    }
    // The frame ends with the centre eye, which the mouse works with.
    gluLookAt(adEye[0], adEye[1], adEye[2], afTarget[0], afTarget[1], afTarget[2], adUp[0], adUp[1],
              adUp[2]);
    if (!IsPickPass())
        KeepEyeMatrices();
    glDisable(GL_STENCIL_TEST);
}
