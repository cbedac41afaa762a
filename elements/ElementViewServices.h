#pragma once

#include <string>

class CGLElement;
class CGLFontCache;
class CQoremuView;

// What the common element-draw frame needs of the view that is drawing. The view layer sits
// above the elements, so it implements this interface and installs, once at start-up, the
// resolver that finds the interface of a view; tests install their own. Without a resolver (or
// with a null view) the frame sees a plain normal pass: no completion or translucent pass,
// hidden devices not shown, no camera element, angles 0, and labels are not drawn.
class CElementViewServices
{
public:
    virtual ~CElementViewServices() = default;

    // Passes and display switches of the frame being drawn
    virtual bool IsCompletionPass() const = 0; // tracked elements again, without shapes
    virtual bool IsTranslucentPass() const = 0;
    virtual bool IsShowingHiddenDevices() const = 0;  // every element opaque, hidden ones too
    virtual CGLElement* GetCameraElement() const = 0; // the camera looked through, or null
    // The layers the view shows (bit n: layer n); a group draws only members on one of them.
    virtual unsigned GetLayerMask() const { return 0xFFFFFFFFu; }
    // The view's projection for an eye at that distance: vertical field of view (degrees),
    // aspect and far plane; false when the view gives none.
    virtual bool GetProjectionForDistance(double /*dDistance*/, double& /*dFovy*/,
                                          double& /*dAspect*/, double& /*dFar*/) const
    {
        return false;
    }

    // Camera angles in degrees: azimuth about y, elevation about x
    virtual float GetCameraAzimuth() const = 0;
    virtual float GetCameraElevation() const = 0;

    // Text as outline geometry in em units (em square 1.0), UTF-8. The style word: bits 0-7
    // pitch and family, 8-15 character set, 24 italic, 25 bold (0 the face's defaults).
    virtual void MeasureGLText(const std::string& strFace, int nStyle, const std::string& strText,
                               float* pAdvanceX, float* pAdvanceY) = 0;
    // Draws the text at the current matrix in the named face. The alignment: 0 centred on the
    // origin, -1 left and 1 right in a box of width dBoxWidth centred on the origin.
    virtual void DrawGLText(const std::string& strFace, const std::string& strText,
                            float* pAdvanceX, float* pAdvanceY, double dBoxWidth,
                            int nAlignment) = 0;
    // Draws the text centred on the origin with a style word.
    virtual void DrawStyledGLText(const std::string& strFace, const std::string& strText,
                                  int nStyle, float* pAdvanceX, float* pAdvanceY) = 0;
    virtual bool IsFontFaceAvailable(const std::string& strFace) = 0;
    // The outline fonts that drawings compiled for this view draw their texts with; null when
    // the view has none (texts of drawings are then left out).
    virtual CGLFontCache* GetOutlineFonts() const { return nullptr; }
    // Whether the view shades smoothly (else flat).
    virtual bool IsSmoothShading() const { return true; }
};

using PFN_ELEMENT_VIEW_SERVICES = CElementViewServices* (*)(CQoremuView* pView);

// Installs the resolver (null removes it).
void SetElementViewServicesResolver(PFN_ELEMENT_VIEW_SERVICES pfnResolver);
// The interface of the view, or null when there is no view or no resolver.
CElementViewServices* GetElementViewServices(CQoremuView* pView);
