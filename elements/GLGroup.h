#pragma once

#include "elements/GLElement.h"

#include <array>
#include <string>
#include <vector>

// An element that holds others so that they are selected, moved and stored together. Members
// are attached to the group and their positions are relative to its frame; groups nest. The
// members are the group's work list, in order.
class CGLGroup : public CGLElement
{
    DECLARE_SERIAL(CGLGroup)
public:
    CGLGroup();
    CGLGroup(float x, float z, float y, const std::string& strName, int nNumber,
             CElementDocServices* pDocument);
    ~CGLGroup() override;

    // ---- Operations the group adds ----
    virtual unsigned int UpdateLayerMask();
    virtual void AttachMembers();
    // Converts the members back into the model's frame and detaches them; they stay listed.
    virtual void Dissolve();
    virtual CGLElement* GetOutermostGroup();
    virtual void SetLeader(CGLElement* pLeader);
    virtual CGLElement* GetLeader() { return m_pLeader; }
    virtual bool HasLockedMember();
    virtual void SetMoveMode(int nMode) { m_nMoveMode = nMode; }
    virtual int GetMoveMode() { return m_nMoveMode; }
    virtual bool IsGroupMoveDevice(CGLElement* pElement);
    virtual unsigned int GetMixedLayers() { return m_nMixedLayers; }
    virtual void SetMixedLayers(unsigned int n) { m_nMixedLayers = n; }
    virtual float GetCentreX() { return m_fCentreX; }
    virtual void SetCentreX(float f) { m_fCentreX = f; }
    virtual float GetCentreZ() { return m_fCentreZ; }
    virtual void SetCentreZ(float f) { m_fCentreZ = f; }
    virtual float GetCentreY() { return m_fCentreY; }
    virtual void SetCentreY(float f) { m_fCentreY = f; }
    virtual int IsReleased() { return m_bReleased; }
    virtual void SetReleased(int b) { m_bReleased = b; }
    virtual void SetLeaderInMembers(CGLElement* pLeader);

    // ---- Element operations ----
    void Serialize(CArchive& ar) override;
    void SetTranslucency(int bOn, float fAlpha) override;
    // The members draw in the group's frame; the group adds its marker when asked. The group
    // keeps no frame converter of its own: the element's frame matrix is the group's frame, so
    // ProjectToScreen and the frame preparation of drawing are the element's.
    void Draw(CQoremuView* pView) const override;
    int IsGroup() override { return 1; }
    // The element's properties without the second and third colour and the form.
    void AddClassProperties(CPropertyList& list) override;
    int IsConnectable(int) override { return 0; }
    int IsConnectable2(int) override { return 0; }
    void AfterLoad() override;
    bool TakesSteps() override { return false; }
    int SelectWithGroup(int bSelect, CGLElement* pLeader) override;
    int SetSelected(int bSelected) override;
    void InitializeElement() override;
    int AddBox(CGLElement* pElement) override;
    // The members stand in the group's frame: those keeping a frame of their own take it anew.
    void SetPosition(float x, float z, float y) override;
    void SetPositionX(float f) override;
    void SetPositionZ(float f) override;
    void SetPositionY(float f) override;
    void SetRotation(float x, float z, float y) override;
    void SetRotationX(float f) override;
    void SetRotationZ(float f) override;
    void SetRotationY(float f) override;
    void MoveBy(float dx, float dz, float dy) override;
    void RotateBy(float rx, float rz, float ry) override;
    void RecaptureFrame() override;
    int GetCoordinate() override { return m_bShowMarker; }
    void SetCoordinate(int nValue) override { m_bShowMarker = nValue; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int IsConcreteClass() override { return 1; }
    // The integrity check of group-move mode: 1 when the mode is off or its device is right.
    int InitializeDeviceLink() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void RemoveFromLists(CGLElement* pElement) override;
    float GetDimensionOffset(int nKind, int bUpper) override;

    // Appends a member with its position made relative to the group; 0 when already a member.
    int AddMember(CGLElement* pElement);
    // Attaches the members again, first making the leader (when given) the group's head.
    void Regroup(CGLElement* pLeader);
    // Attaches the children and placed devices to this group under its parent device, which
    // takes the group at the mode. With bOnlyWhenTaken a parent that refuses the group leaves
    // everything as it was and the answer is 0. 0 too without a parent device.
    int GatherMembers(int nMode, CElementList& children, CElementList& placed,
                      bool bOnlyWhenTaken = false);
    void ClearMoveDevice()
    {
        m_bGroupMove = 0;
        m_strMoveDeviceName.clear();
    }
    void SetMoveDevice(const std::string& strName, int bCheck)
    {
        m_strMoveDeviceName = strName;
        m_bCheckMoveDevice = bCheck;
    }
    void SetGroupMove(int bOn) { m_bGroupMove = bOn; }

private:
    void DefaultValues();
    // Converts a member's position and rotation between the group's frame and the model's.
    void ToModelFrame(CGLElement* pMember);
    void ToGroupFrame(CGLElement* pMember);
    void AttachOne(CGLElement* pMember);
    // A member's six values (position X, height, Y, rotation X, height axis, Y).
    using CPlace = std::array<float, 6>;
    static CPlace PlaceOf(const CGLElement* pMember);
    // Where a member stood in the model before it joined the group's frame, kept while the group
    // holds it: let go of by an unmoved group it stands there again to the last bit, which the
    // float offsets in the group's frame cannot give back.
    struct SKeptPlace
    {
        CGLElement* pMember = nullptr;
        CPlace model{}, inGroup{};
        std::array<double, 16> frame{}; // the group's frame when the member joined
        std::array<float, 6> scale{};   // the group's scale and centre then
    };
    std::array<float, 6> ScaleAndCentre() const;
    void KeepModelPlace(CGLElement* pMember, const CPlace& model);
    // The kept place of a member whose place in the group and the group's frame are unchanged
    // (and forgets it); false otherwise.
    bool TakeModelPlace(CGLElement* pMember, CPlace& model);
    void ForgetModelPlace(const CGLElement* pMember);

    CGLElement* m_pLeader = nullptr;
    int m_nRecordVersion = 6;
    float m_fCentreX = 0.0f, m_fCentreZ = 0.0f, m_fCentreY = 0.0f;
    int m_bShowMarker = 0;
    int m_bReleased = 0;
    int m_nMoveMode = -1;
    std::string m_strMoveDeviceName;
    int m_bGroupMove = 0;
    int m_bCheckMoveDevice = 0;
    unsigned int m_nMixedLayers = 0;
    bool m_bPassingSelection = false;     // SelectWithGroup is passing the selection on (not saved)
    std::vector<SKeptPlace> m_KeptPlaces; // not saved: a model read has none
};

void RegisterGroupClasses(CRuntimeRegistry& reg);
