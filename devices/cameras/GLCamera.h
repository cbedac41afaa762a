#pragma once

#include "document/DocumentClients.h"
#include "document/ViewStateRecord.h"
#include "elements/GLElement.h"

#include <map>
#include <string>

class CGL3DSGraphic;

// A way of looking at the scene: a view can look through it. It stands free or is carried by a
// device or a load under a local camera number, and may aim at a target element (its origin or
// a point in its local frame). The eye, the aimed point and the up direction come from the
// element frame chain, so a headless document has the same pose as a drawn one.
class CGLCamera : public CGLElement, public CCameraClient
{
    DECLARE_SERIAL(CGLCamera)
public:
    CGLCamera() { CGLCamera::InitializeElement(); }
    ~CGLCamera() override;
    CGLCamera(const CGLCamera&) = delete;
    CGLCamera& operator=(const CGLCamera&) = delete;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void Draw(CQoremuView* pView) const override;
    // The translucent viewing frustum at the zoomed eye, unless the view looks through this
    // camera.
    virtual void DrawFrustum(CQoremuView* pView) const;
    // The view's translucent pass draws the frustum of a camera that shows it.
    void DrawTranslucent(CQoremuView* pView, int nFlag, int bSolid) const override;
    // The flag-word bit "has a translucent part", which the frustum sets.
    static constexpr unsigned kTranslucentPartBit = ELEMENT_FLAG_14;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void ShowContextMenu() override; // popup 2 of menu 432
    // Copying: the target is kept when it is copied too, the owner's name when its owner is. The
    // element's copy record holds both (its related element and class list 0), so the camera
    // needs no record of its own.
    void UpdateChildList(const CElementList& elements) override;
    // The common properties without the second and third colours, Form and Power.
    void AddClassProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // Takes the pose from the frame chain: eye, aimed point, up and, with a target, the distance
    // and the aim. A degenerate frame keeps the previous pose.
    void CapturePose() const;

    // ---- Operations the camera adds, in their slot order ----
    // Eye (zoomed), aimed point, up and the zoomed distance; 0 when the up is all zero.
    virtual int GetViewVectors(float* pEye, float* pTarget, float* pUp, float* pDistance) const;
    // As GetViewVectors, plus the orbit angles in degrees; always 1.
    virtual int GetPose(float* pEye, float* pTarget, float* pUp, float* pDistance,
                        float* pElevation, float* pAzimuth);
    virtual float GetViewDistance() { return m_fViewDistance; }
    virtual void SetViewDistance(float f) { m_fViewDistance = f; }
    virtual float GetNearClipRatio() { return m_fNearClipRatio; }
    virtual void SetNearClipRatio(float f) { m_fNearClipRatio = f; }
    virtual float GetMinClipDistance() { return m_fMinClipDistance; }
    virtual void SetMinClipDistance(float f) { m_fMinClipDistance = f; }
    virtual int GetCameraNo() { return m_nCameraNo; }
    virtual void SetCameraNo(int n) { m_nCameraNo = n; }
    virtual int GetLocalCameraNo() { return m_nLocalCameraNo; }
    virtual void SetLocalCameraNo(int n) { m_nLocalCameraNo = n; }
    virtual std::string GetOwnerName() { return m_strOwnerName; }
    virtual void SetOwnerName(const std::string& str) { m_strOwnerName = str; }
    virtual std::string GetTargetName() { return m_strTargetName; }
    virtual void SetTargetName(const std::string& str) { m_strTargetName = str; }
    virtual float GetZoom() { return m_fZoom; }
    virtual void SetZoom(float f) { m_fZoom = f; }
    virtual float GetNearClipConst() { return m_fNearClipConst; }
    virtual void SetNearClipConst(float f) { m_fNearClipConst = f; }
    virtual int GetUseViewDistance() { return m_bUseViewDistance; }
    virtual void SetUseViewDistance(int b) { m_bUseViewDistance = b; }
    // The target's pair is the document's camera interface. SetTarget stores the reference
    // only; the caller keeps the target name.
    void SetTarget(CGLElement* pTarget) override { m_pTarget = pTarget; }
    CGLElement* GetTarget() override { return m_pTarget; }
    virtual float GetNearClip() const;
    virtual void ZoomIn();
    virtual void ZoomOut();
    virtual int GetShowEyeLine() { return m_bShowEyeLine; }
    virtual void SetShowEyeLine(int b) { m_bShowEyeLine = b; }
    virtual int GetShowFrustum() { return m_bShowFrustum; }
    // Also sets the translucent-part bit, so the view's translucent pass draws the frustum.
    virtual void SetShowFrustum(int b);
    // Nothing in a run drops a target's kept frame yet: a target keeps it once it was aimed at.
    virtual void ReleaseTargetFrame();
    virtual void KeepTargetFrame();
    // Pasted elements come under new names: the owner and target names found among the old
    // names of the map take the new element's name. Nothing in this edition pastes elements, so
    // nothing calls it yet.
    virtual void RenameReferences(const std::map<std::string, CGLElement*>& renamed);
    virtual void SetTargetMarked(int bMarked);
    virtual int IsTargetMarked();
    virtual void StorePose();
    virtual CViewPoint GetStoredPose();
    virtual void SetTargetOffset(float x, float z, float y);
    // The type defaults' number forms: the leading number of a text, and "%-f". WriteProfile
    // writes its numbers through FormatFloat; the reading goes through the shared sync
    // operations, which read the number themselves, so nothing calls ParseFloat yet.
    virtual float ParseFloat(const std::string& strText);
    virtual std::string FormatFloat(float fValue);
    // The "Camera" section's keys: sizes, the three colours, the four distances of the view and
    // the near plane, UseViewDistance.
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);
    virtual void GetClipParameters(float* pRatio, float* pConstant, float* pMinimum);

    const float* GetTargetOffset() const { return m_afTargetOffset; } // X, height, Y
    virtual int LoadModel(int nCount, const std::string* pNames);
    // The camera's data file is its 3DS model (LoadModel).
    int ReadDataFile(int nCount, const std::vector<std::string>& names) override;
    // The string-list menu: the command texts of the camera's popup (2 of menu 432).
    int GetPropertyPageTexts(std::vector<std::string>& texts) override;
    // The numeric parameters by index (RotationY 10, RotationZ 16, ViewDistance 17, zoom 18):
    // their bounds, and a read or a set (which answers 0); other indices are the element's.
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;

    // The document's camera interface
    int GetCameraNumber() override { return m_nCameraNo; }
    void SetCameraNumber(int n) override { m_nCameraNo = n; }
    void OnRegistered(CQoremuDoc* pDoc) override;
    std::string GetGateName() override { return m_strOwnerName; }
    int GetGateIndex() override { return m_nLocalCameraNo; }
    void SetOwner(const std::string& strOwner, int nPlace) override
    {
        m_strOwnerName = strOwner;
        m_nLocalCameraNo = nPlace;
    }
    void LeaveOwnerList() override;

    // The place and the three turns (X, height axis, Y) in the carrier's frame that stand the
    // camera at its eye turned by its aim, as drawn with a target.
    void GetAimedPlacement(float afPlace[3], float afTurn[3]) const;
    // Effective distance: the measured one with a target, else ViewDistance.
    float GetEffectiveDistance() const;
    // The divisor of the eye-to-target vector that the zoom gives.
    float GetZoomDivisor() const;

    CGLElement* m_pTarget = nullptr;
    std::string m_strTargetName;
    int m_bShowFrustum = 0;
    int m_bShowEyeLine = 0;
    float m_fViewDistance = 20.0f;
    int m_nCameraNo = 0;
    int m_nLocalCameraNo = 1;
    float m_fNearClipRatio = 0.0f;
    float m_fMinClipDistance = 0.2f;
    std::string m_strOwnerName;
    float m_fZoom = 1.0f;
    float m_fNearClipConst = 0.2f;
    int m_bUseModel = 0;
    float m_afTargetOffset[3] = {0.0f, 0.0f, 0.0f}; // X, height, Y in the target's frame
    float m_afModelRotation[3] = {0.0f, 0.0f, 0.0f};
    float m_afModelPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_afModelScale[3] = {1.0f, 1.0f, 1.0f};
    int m_bUseViewDistance = 0;
    CViewPoint m_StoredPose;
    std::string m_strModelFile = "camera.3ds"; // not stored
    CGL3DSGraphic* m_pModel = nullptr;         // owned, not stored
    // Drawing caches, not saved: the pose as last worked out from the camera's and its target's
    // frames, each time the camera is drawn or looked through.
    mutable float m_afEye[3] = {0.0f, 0.0f, 0.0f};
    mutable float m_afTargetPoint[3] = {20.0f, 0.0f, 0.0f};
    mutable float m_afUp[3] = {0.0f, 1.0f, 0.0f};
    mutable float m_fActualDistance = 20.0f;
    mutable double m_dAimYaw = 0.0, m_dAimPitch = 0.0; // degrees
    int m_nVersion = 8;
};
