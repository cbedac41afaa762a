#pragma once

#include "views/QoremuView.h"

// The view the program opens for every window: the mono view, or with stereo on the model as
// row-interlaced stereo for line-interleaved displays. Even screen rows show one eye's image
// and odd rows the other's, kept apart through the stencil buffer.
class CQoremuStereoView : public CQoremuView
{
public:
    using CQoremuView::CQoremuView;

    int ToggleStereo() override;
    void UpdateStereoCommand(SCommandState& state) const override;
    void SwapStereoEyes() override;
    // Takes separation, convergence and eye offset from a row of the document's presets.
    void SelectStereoPreset(int nIndex) override;
    // The orbit pose and the stereo settings (in the viewpoint's three spare fields).
    void GetViewPoint(CViewPoint& point) const override;

    bool IsStereo() const { return m_bStereo != 0; }
    int GetEyeOrder() const { return m_nEyeOrder; }
    float GetSeparation() const { return m_fSeparation; }
    float GetConvergence() const { return m_fConvergence; }
    float GetEyeOffset() const { return m_fEyeOffset; }
    void SetStereoSettings(float fSeparation, float fConvergence, float fEyeOffset);

    // The two eyes for the centre eye, target and up vector: each eye moves by the offset
    // along the horizontal right vector, its target by (distance x s / 2c - offset) the other
    // way. Index 0 is the left eye (e = -1), 1 the right eye (e = +1).
    struct SEyes
    {
        double m_adEye[2][3];
        double m_adTarget[2][3];
    };
    SEyes ComputeEyes(const double adEye[3], const float afTarget[3], const double adUp[3],
                      double dDistance) const;

protected:
    void PrepareStencil() override;
    void DrawFromEye(float fOffset) override;

private:
    int m_bStereo = 0;
    int m_nEyeOrder = 1; // 1: the left eye on the odd rows
    float m_fSeparation = 0.065f;
    float m_fConvergence = 0.4f;
    float m_fEyeOffset = 0.065f;
};
