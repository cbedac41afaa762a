#pragma once

#include "elements/GLElement.h"
#include "kernel/AccelMotion.h"

#include <array>
#include <string>
#include <vector>

class CGLIOSection2;
class CMessage;

// A vertical buffer of a storage system: a column whose platform moves between up to 60 levels
// on each of two sides; every level can hold one IO section (input sections on side 0 at +x,
// output sections on side 1 at -x). A section that wants to give up its load asks for room; the
// empty platform travels to it, takes the load across, chooses the section that is to receive
// it, travels there, waits for room and hands it over. Transport instructions call the empty
// platform to a height.
class CGLReserver : public CGLElement
{
    DECLARE_SERIAL(CGLReserver)
public:
    static constexpr int LEVELS = 60;
    static constexpr int OLD_LEVELS = 20; // records below version 5
    static constexpr int VERSION = 10;
    static constexpr int MAX_BANDS = 1000;

    enum : int
    {
        PHASE_IDLE = 0,
        PHASE_CALLED = 1,
        PHASE_AT_STATION = 2,
        PHASE_CARRYING = 3,
        PHASE_TAKING = 4,
        PHASE_PUTTING = 5,
    };
    // The motion tables, per band: the empty and the loaded set, then the band limits.
    enum : int
    {
        SPEED = 0,
        ACCEL = 1,
        SLOW_START_LENGTH = 2,
        SLOW_START_TIME = 3,
        DECEL = 4,
        SLOW_END_LENGTH = 5,
        SLOW_END_TIME = 6,
    };

    CGLReserver();
    ~CGLReserver() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    int HasProfileDefaults() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override; // section "Reserver"
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    // Sections, the platform at its height with the carried load, and the column; reads only.
    void Draw(CQoremuView* pView) const override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    void DeleteHeldObjects() override;
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    // One of its sections was left without loads (they were deleted): the section has nothing
    // to hand over, so its waiting instructions go and a platform called for it is free again.
    void CancelCall(const CGLElement* pSection);
    int AttachIOSection(CGLElement* pSection) override { return AttachSection(pSection); }
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    int AddBoxFrom(CGLElement* pLoad, CGLElement* pSender) override;
    // The room query of a section: calls the empty platform for it and always answers 0.
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // asked, it is called
    // A section that called the platform hands its load over once the platform stands at its
    // height; it knows the platform is there for it by the Destination its call set.
    int IsReadyForLoad() const override
    {
        return m_nReserverState == PHASE_AT_STATION && m_nExtraFlag != 0 ? 1 : 0;
    }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // A reserver is made by its placing and linking commands, never from the create dialog.
    CGLElement* Create() override;

    // ---- Sections ----
    int AttachSection(CGLElement* pSection);
    int AttachSide0Section(CGLIOSection2* pSection);
    int AttachSide1Section(CGLIOSection2* pSection);
    // Side 1 or 2: the first free level of side 0 or side 1.
    bool FindFreeLevel(int nSide, int* pLevel) const;
    CGLIOSection2* FindSectionByName(const std::string& strName, int nSide) const;
    CGLIOSection2* GetSection(int nSide, int nLevel) const;
    // The linear track system that owns the next element of the first section that has one,
    // among the side-0 sections when bOtherOfSide1 is set, else among the side-1 sections.
    CGLElement* FindTrackSystem(int bOtherOfSide1) const;
    void CollectTrackSystems();
    // The run's start: the track systems the sections feed are collected for the exit choice.
    void OnSimulationStart() override { CollectTrackSystems(); }
    // The column's side from the linear track system the sections lead to; the drawing
    // refreshes it while the reserver is selected or its redraw flag is raised.
    void ComputeColumnSide() const;
    // After a file below version 7 was read: sections stand on the floor of their level.
    void FixUpAfterLoad();
    void AfterLoad() override { FixUpAfterLoad(); }

    // ---- Event reports ----
    // Whether a report subscription kept with the reserver names the event.
    virtual bool HasReportEvent(const std::string& strEvent) const;
    // Keeps a report subscription; the reserver owns it from then on. False (the message freed)
    // when the list is as long as a record may hold; null is ignored.
    bool KeepReportSubscription(CMessage* pMessage);

    // ---- Motion ----
    void SetProfileCount(int nCount, int bDefaults);
    void LoadMotionProfiles();
    void ApplyMotionSettings();
    void SelectMotionProfile();
    std::vector<float>& Table(int bLoaded, int nValue) { return m_Tables[bLoaded ? 7 : 0][nValue]; }
    std::vector<float>& BandLimits() { return m_BandLimits; }

    // ---- Values ----
    int GetPhase() const { return m_nReserverState; }
    float GetPlatformPosition() const { return m_fPlatformPosition; }
    float GetTargetHeight() const { return m_fTargetHeight; }
    CGLElement* GetCarriedLoad() const { return m_pHeldObject2; }
    CGLElement* GetExitSection() const { return m_pExitSection; }
    int GetExitLevel() const { return m_nExitLevel; }
    int GetProfileCount() const { return m_nProfileCount; }
    int GetVersionRead() const { return m_nVersionRead; }
    // The captions of the motion value groups shown to the user (one: the acceleration values).
    const std::vector<std::string>& GetProfileCaptions() const { return m_ProfileCaptions; }
    const std::vector<CMessage*>& GetTransportRequests() const { return m_TransportRequests; }
    float GetCellLength() const { return m_fCellLength; }
    void SetCellLength(float f) { m_fCellLength = f; }
    float GetLevelPitch() const { return m_fLevelPitch; }
    void SetLevelPitch(float f) { m_fLevelPitch = f; }
    float GetCellWidth() const { return m_fCellWidth; }
    void SetCellWidth(float f) { m_fCellWidth = f; }
    float GetPlatformLength() const { return m_fPlatformLength; }
    void SetPlatformLength(float f) { m_fPlatformLength = f; }
    float GetPlatformHeight() const { return m_fPlatformHeight; }
    void SetPlatformHeight(float f) { m_fPlatformHeight = f; }
    float GetPlatformWidth() const { return m_fPlatformWidth; }
    void SetPlatformWidth(float f) { m_fPlatformWidth = f; }
    float GetCraneHeight() const { return m_fCraneHeight; }
    void SetCraneHeight(float f) { m_fCraneHeight = f; }
    float GetRack1stLevelHeight() const { return m_fRack1stLevelHeight; }
    void SetRack1stLevelHeight(float f) { m_fRack1stLevelHeight = f; }
    float GetTakeTime() const { return m_fTakeTime; }
    void SetTakeTime(float f) { m_fTakeTime = f; }
    float GetPutTime() const { return m_fPutTime; }
    void SetPutTime(float f) { m_fPutTime = f; }
    int GetKeepLocation() const { return m_bKeepLocation; }
    void SetKeepLocation(int b) { m_bKeepLocation = b; }
    float GetVerticalSpeed() { return Band(Table(0, SPEED)); }
    void SetVerticalSpeed(float f) { Band(Table(0, SPEED)) = f; }
    float GetVerticalAcceleration() { return Band(Table(0, DECEL)); }
    void SetVerticalAcceleration(float f) { Band(Table(0, DECEL)) = f; }
    float GetSlowLength() { return Band(Table(0, SLOW_END_LENGTH)); }
    void SetSlowLength(float f) { Band(Table(0, SLOW_END_LENGTH)) = f; }
    float GetSlowTime() { return Band(Table(0, SLOW_END_TIME)); }
    void SetSlowTime(float f) { Band(Table(0, SLOW_END_TIME)) = f; }

    CAccelMotion m_Motion;

private:
    float& Band(std::vector<float>& table);
    int TakeLoadOnto(CGLElement* pLoad, CGLElement* pSection);
    int ChooseExitSection(CGLElement* pLoad);
    int ChooseByTrackSystem(CGLElement* pLoad);
    void ChooseExitAgain();
    bool HasRoomFor(CGLElement* pSection, CGLElement* pLoad);
    bool MoveLoadAcross(int bTowardCentre, float& fDt);
    // The platform called for (or waiting at) the element of that name is free again.
    void EndCallFor(const std::string& strCaller);
    void PlaceSection(CGLIOSection2* pSection, int nSide, int nLevel);
    int LevelOf(const CGLElement* pSection, int* pSide) const;

    int m_nProfileIndex = 0;
    int m_nProfileCount = 1;
    std::array<std::array<std::vector<float>, 7>, 14> m_Tables{}; // [0] empty, [7] loaded
    std::vector<float> m_BandLimits;
    std::vector<std::string> m_ProfileCaptions;
    int m_nReserverState = PHASE_IDLE;
    int m_nLastSide0Exit = -1;
    int m_nArchivedValue = 0;
    int m_bKeepLocation = 0;
    std::array<CGLIOSection2*, LEVELS> m_Side0{};
    std::array<CGLIOSection2*, LEVELS> m_Side1{};
    int m_bFromSide1 = 0;
    std::array<CGLElement*, LEVELS> m_TrackSystems1{};
    std::array<CGLElement*, LEVELS> m_TrackSystems0{};
    int m_nLastTrackIndex[2] = {-1, -1};
    CGLElement* m_pExitSection = nullptr;
    float m_fPlatformPosition = 0.0f;
    float m_fTargetHeight = 0.0f;
    int m_nExitLevel = 0;
    float m_fTakeTime = 1.0f, m_fPutTime = 1.0f;
    float m_fLoadOffset = 0.0f;
    float m_fTakeSpeed = 1.1f, m_fPutSpeed = 1.1f;
    float m_fCraneHeight = 5.0f;
    float m_fPlatformLength = 1.2f, m_fPlatformHeight = 0.05f, m_fPlatformWidth = 1.1f;
    float m_fColumnDiameter = 0.15f;
    float m_fRack1stLevelHeight = 0.25f;
    float m_fLevelPitch = 1.0f;
    float m_fCellLength = 1.0f, m_fCellWidth = 1.0f;
    std::vector<CMessage*> m_TransportRequests; // owned, oldest first
    int m_nColumnSide = 0;
    mutable int m_nAutoColumnSide = 1; // shown only, never stored
    int m_nVersionRead = VERSION;
    std::vector<CMessage*> m_ReportMessages, m_UpdateMessages; // owned subscriptions

public:
    // The element's arrived flag, saved with its record: the platform stands at a station or has
    // handed its load over.
    int HasArrived() const { return m_nExtraFlag; }
};
