#pragma once

#include "elements/GLElement.h"
#include "elements/SharedFunctions.h"

#include <array>
#include <string>
#include <vector>

class CGLCamera;

// A frame in a conveyor line that lets loads pass unchanged and moves cameras as they pass: it
// puts its own cameras onto a matching load (add), copies its cameras' settings onto the cameras
// a load carries (change), or takes cameras back to the elements that own them (recover). It can
// switch the document's views to the cameras it moved, at once or over a transition time.
class CGLCameraGate : public CGLElement
{
    DECLARE_SERIAL(CGLCameraGate)
public:
    enum : int
    {
        MODE_ADD = 0,
        MODE_CHANGE = 1,
        MODE_RECOVER = 2,
    };
    static constexpr int kCameraPlaces = 4;

    CGLCameraGate() { CGLCameraGate::InitializeElement(); }

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    int AddBoxToPrevious(CGLElement* pLoad) override;
    // A load the previous device hands on (AddBoxFromPrevious) passes as through AddBox, the
    // element's way: sent back to that device's same operation it would return where it came from.
    // The gate takes no room of its own in the line: the next device answers (asked for no
    // load, none). The chain and peek queries go on to the next device's same query, not to its
    // room query, so that they stay free of the room query's side effects.
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float GetFreeRoomAhead(CGLElement* pFrom, CGLElement* pLoad, float fOffset,
                           CElementList& visited) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    float PeekFreeRoomAhead(const CGLElement* pFrom, CConstElementList& visited) const override;
    // The room toward the previous side (a car or a load going back through the gate): the
    // previous device answers, as AddBoxToPrevious hands the load to it.
    float GetFreeRoomForCar2(CGLElement* pFrom, CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) const override;
    // The after-creation set-up: the gate's first camera.
    void GetCreatedNames(std::vector<std::string>& names) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    void ShowContextMenu() override; // popup 1 of menu 432

    // Moves or changes cameras for the passing element; 1 when it did.
    virtual int OnLoadPassing(CGLElement* pElement);
    // The type defaults' number forms: the leading number of a text, and "%-f". WriteProfile
    // writes every value through FormatFloat; the reading goes through the shared sync
    // operations, which read the number themselves, so nothing calls ParseFloat yet.
    virtual float ParseFloat(const std::string& strText);
    virtual std::string FormatFloat(float fValue);
    // The section's keys: sizes, first colour, TransitionTime and the three switch values.
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);
    virtual float GetTransitionTime() { return m_fTransitionTime; }
    virtual void SetTransitionTime(float f) { m_fTransitionTime = f; }
    virtual int GetSwitchCameraOnNormal() { return m_nSwitchOnNormal; }
    virtual void SetSwitchCameraOnNormal(int n) { m_nSwitchOnNormal = n; }
    virtual int GetSwitchCameraOnAutoView() { return m_nSwitchOnAutoView; }
    virtual void SetSwitchCameraOnAutoView(int n) { m_nSwitchOnAutoView = n; }
    virtual int GetSwitchCameraOfMultiView() { return m_bSwitchMultiView; }
    virtual void SetSwitchCameraOfMultiView(int b) { m_bSwitchMultiView = b; }

    // A condition on a text of the passing element: off, equal, or matched by a pattern.
    struct SCondition
    {
        int m_bOn = 0;
        int m_bRegex = 0;
        std::string m_strText;
        mutable CNamePattern m_Pattern;
        bool Holds(const std::string& strValue) const;
    };

    int m_nMode = MODE_ADD;
    int m_nAddCount = 0; // cameras handed out in this run
    int m_nSwitchOnNormal = 0;
    int m_nSwitchOnAutoView = 0;
    int m_bSwitchMultiView = 0;
    int m_bCameraNameRegex = 0;
    std::string m_strCameraName;
    int m_bCameraNumberRegex = 0;
    std::string m_strCameraNumber = "1";
    int m_bCopyNearClip = 1;
    int m_bCopyOther = 1;
    SCondition m_DeviceName, m_BarCode, m_Destination;
    int m_bContinuous = 0;
    int m_bLimit = 0;
    int m_nLimit = 0;
    int m_nChildLevel = 0;
    int m_bCameraNumberOn = 0;
    int m_bCameraNameOn = 0;
    int m_bCopyTarget = 1;
    float m_fTransitionTime = 0.0f; // s
    int m_nVersion = 4;

private:
    using CameraPlaces = std::array<CGLElement*, kCameraPlaces>;
    mutable CNamePattern m_CameraNamePattern, m_CameraNumberPattern;
    // Kept between passes so that a pass reuses their room.
    std::vector<CGLElement*> m_Candidates;
    CElementList m_NextLevel; // the candidates' carried loads, one level further down
    std::vector<CGLCamera*> m_Cameras;
    CElementList m_Owned; // the cameras gathered back

    // Compiles the name, bar code, destination and camera patterns ahead of the loads' passes.
    void PreparePatterns();
    // The passing element's children m_nChildLevel levels down (the element itself at 0).
    void CollectCandidates(CGLElement* pElement);
    bool MatchesDevice(CGLElement* pCandidate) const;
    bool MatchesCamera(CGLCamera* pCamera) const;
    bool HasSwitch() const { return m_nSwitchOnNormal > 0 || m_nSwitchOnAutoView > 0; }
    void StorePoseBeforeMove(CGLCamera* pCamera) const;
    bool GatherCameras();
    int GiveCameras(CGLElement* pTarget);
    // Takes a camera home to the element its owner name gives.
    enum class ERecovered
    {
        NOT_BACK,     // no such owner, or it refused the camera
        MOVED,        // now on its owner
        ALREADY_HOME, // it rode on its owner: nothing moved
    };
    ERecovered Recover(CGLCamera* pCamera);
    void SwitchViews(const CameraPlaces& placed) const;
    void ReturnViews(CGLCamera* pCamera) const;
};

// Moves the camera from its carrier onto pCarrier at place nPlace keeping its world pose; false
// when the carrier refuses it (the camera stays where it was).
bool MoveCameraKeepingPose(CGLCamera* pCamera, CGLElement* pCarrier, int nPlace);
