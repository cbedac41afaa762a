#pragma once
// The view as an element's draw sees it, standing in for a whole view in draw tests: the pass
// switches and the camera are set by the test, and every label drawn is recorded with the
// model-view matrix it was drawn under. Pass AsView() where a draw takes the view, and install
// ResolveRecordingView with SetElementViewServicesResolver for the test's time.
#include "elements/ElementViewServices.h"
#include "tests/support/GlFeedback.h"

#include <array>
#include <string>
#include <vector>

class CGLElement;
class CQoremuView;

class CRecordingViewServices : public CElementViewServices
{
public:
    struct SLabel
    {
        std::string strFace;
        std::string strText;
        std::array<double, 16> m;
    };

    bool IsCompletionPass() const override { return m_bCompletion; }
    bool IsTranslucentPass() const override { return m_bTranslucent; }
    bool IsShowingHiddenDevices() const override { return m_bShowHidden; }
    CGLElement* GetCameraElement() const override { return m_pCamera; }
    unsigned GetLayerMask() const override { return m_nLayers; }
    float GetCameraAzimuth() const override { return m_fAzimuth; }
    float GetCameraElevation() const override { return m_fElevation; }
    // The draw tests look at plain labels only: nothing is measured, no styled text drawn, and
    // no font face is known, so a draw falls back to its plain label.
    void MeasureGLText(const std::string&, int, const std::string&, float*, float*) override {}
    void DrawGLText(const std::string& strFace, const std::string& strText, float*, float*, double,
                    int) override
    {
        m_aLabels.push_back({strFace, strText, CurrentModelView()});
    }
    void DrawStyledGLText(const std::string&, const std::string&, int, float*, float*) override {}
    bool IsFontFaceAvailable(const std::string&) override { return false; }
    bool IsSmoothShading() const override { return m_bSmooth; }

    CQoremuView* AsView() { return reinterpret_cast<CQoremuView*>(this); }

    bool m_bCompletion = false;
    bool m_bTranslucent = false;
    bool m_bShowHidden = false;
    CGLElement* m_pCamera = nullptr;
    unsigned m_nLayers = 0xFFFFFFFFu;
    float m_fAzimuth = 0.0f;
    float m_fElevation = 0.0f;
    bool m_bSmooth = true;
    std::vector<SLabel> m_aLabels;
};

inline CElementViewServices* ResolveRecordingView(CQoremuView* pView)
{
    return reinterpret_cast<CRecordingViewServices*>(pView);
}
