#pragma once

#include "elements/GLElement.h"
#include "elements/NamedConnections.h"

#include <string>

// A dimension in the 3-D scene: a length with extension lines, a dimension line and a label,
// or an angle with two arms, an arc and a label in degrees. It shows a value of the element it
// is connected to by "DimensionConnect" (its length, width, height, angle or a value of the
// target's class), copied into its own Length or angle whenever that value is set; without a
// target it shows its own.
class CGL3DDimension : public CGLElement, public CConnectionSignalReceiver
{
    DECLARE_SERIAL(CGL3DDimension)
public:
    // Styles of the figure
    enum : int
    {
        STYLE_SPLIT = 0,      // the label in a gap of the line or arc
        STYLE_CONTINUOUS = 1, // the whole line or arc
        STYLE_OUTSIDE = 2,    // arrows outside pointing inwards
        STYLE_LEADER = 3,     // a plain line with a leader to the label
    };

    CGL3DDimension() { CGL3DDimension::InitializeElement(); }

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int GetPropertyPageTexts(std::vector<std::string>& texts) override; // the value names
    void OnDoubleClick() override {} // a dimension has no file or dialog to open
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    void AddConnection(const std::string& strName, CGLElement* pElement) override;
    int InitializeDeviceLink() override; // copies the target's value again
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    void SetAngle(float fAngle) override { m_fAngle = fAngle; }
    float GetAngle() override { return m_fAngle; }
    void UpdateFor(CGLElement* pMeasured) override { SyncFromTarget(pMeasured); }

    virtual int GetTextAnchor() { return m_nTextAnchor; }
    virtual void SetTextAnchor(int nAnchor) { m_nTextAnchor = nAnchor; }

    void SetValueKind(int nKind);
    int GetValueKind() const { return m_nValueKind; }
    void SyncFromTarget(CGLElement* pTarget);
    std::string GetValueKindName();
    // The label as drawn: the length in the document's unit, or the angle in degrees.
    std::string GetLabelText() const;

    void SetStyle(int nStyle) { m_nStyle = nStyle; }
    void SetLabelFacesViewer(int bOn) { m_bLabelFacesViewer = bOn; }
    int GetClassVersion() const { return m_nVersion; }

    void DrawLengthDimension(const std::string& strFace, CQoremuView* pView,
                             const std::string& strLabel, int nSolid) const;
    void DrawAngleDimension(const std::string& strFace, CQoremuView* pView,
                            const std::string& strLabel, int nSolid) const;
    void OrientLabel(CQoremuView* pView) const;

private:
    CGLElement* FindTarget() const;
    float MeasureLabel(CQoremuView* pView, const std::string& strFace,
                       const std::string& strLabel) const;
    void DrawLabel(CQoremuView* pView, const std::string& strFace,
                   const std::string& strLabel) const;
    void DrawExtensionLines(int nSolid) const;
    void DrawArms(int nSolid) const;
    void DrawLeaderFigure(int nSolid) const;
    void MoveBeyondLanding(float w) const;

    int m_nVersion = 1;
    int m_nStyle = STYLE_SPLIT;
    int m_bSystemFont = 0;
    float m_fOutsideLength = 0.5f;
    float m_fLandingLength = 0.2f;
    float m_fAngle = 45.0f;       // degrees
    float m_fLeaderAngle = 70.0f; // degrees about the vertical
    float m_fLandingAngle = 0.0f; // degrees about the vertical
    int m_nValueKind = 1;
    int m_nTextAnchor = 0;
    int m_bLabelFacesViewer = 0;
};
