#pragma once

#include "elements/GLElement.h"
#include "kernel/AccelMotion.h"

#include <string>
#include <vector>

class CGLLinearTrackSystem;
class CMessage;

// The rail shuttle of a linear track system: a carriage (the dory) on two rails along the rack
// rows of one level with one platform, or two one above the other in double mode (platform 2
// serves Level + 1). Each platform works one job at a time from its own queue: a storage job
// takes a load from an in/out point of its level into a free rack cell, a retrieval job a
// stored load out to a point. The system places the shuttle, sends the jobs and keeps the rack
// books; the shuttle asks it through the services of CGLLinearTrackSystem.
class CGLLinearTrack : public CGLElement
{
    DECLARE_SERIAL(CGLLinearTrack)
public:
    enum : int
    {
        TRACK_IDLE = 0,
        TRACK_TRAVEL = 7,
        TRACK_HANDLING = 8,
    };
    enum : int
    {
        PLATFORM_IDLE = 0,
        PLATFORM_TO_PICKUP = 1,
        PLATFORM_TO_DELIVERY = 2,
        PLATFORM_TAKING = 3,
        PLATFORM_PUTTING = 4,
        PLATFORM_ERROR = 6,
    };
    enum : int
    {
        JOB_STORAGE = 2,
        JOB_RETRIEVAL = 3,
    };

    // One platform's job and fork.
    struct SPlatform
    {
        int nState = PLATFORM_IDLE;
        std::vector<CMessage*> queue; // owned
        CMessage* pJob = nullptr;     // owned
        float fTarget = 0.0f;         // m along the rail
        int bRetrieval = 0;
        int bStorage = 0;
        int nForkPhase = 0; // 1 extending, 0 retracting
        int nForkSide = 0;  // nonzero: towards +x
        float fForkPosition = 0.0f;
        CGLElement* pRetrievalLoad = nullptr;
        std::string strPoint; // the in/out point of the current job
    };

    CGLLinearTrack();
    CGLLinearTrack(float x, float z, float y, const std::string& strName, int nNumber,
                   CElementDocServices* pDocument);
    ~CGLLinearTrack() override;

    // Archive and properties
    void Serialize(CArchive& ar) override;
    void SetDoubleMode(int nValue) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void DeleteHeldObjects() override;
    void InitializeElement() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    CGLElement* Create() override;
    void Copy(CGLElement* pTarget) override;
    // After the device parameters were read back: the motion follows the speeds and times.
    void OnParametersChanged() override;

    // Simulation
    void ReceiveTransportInstruction(CMessage* pMessage) override; // takes it over
    int ResetForRun() override;
    int AddBox(CGLElement*) override { return 0; }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 0.0f; }
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // loads come by job
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }

    // Drawing
    void Draw(CQoremuView* pView) const override;

    // ---- What the system asks ----
    int HasRoomForJob(int nLimit, int nLevel, int nExtra) const;
    int HasJobForSection(int nLevel, const std::string& strPoint) const;
    int IsApproachingSection(const std::string& strPoint) const;
    int IsBusy() const { return m_nTrackState; }
    void SetTrackState(int n) { m_nTrackState = n; }
    float GetCarriagePosition() const { return m_fCarriagePosition; }
    void SetCarriagePosition(float f);
    const SPlatform& GetPlatform(int i) const { return m_Platforms[i]; }
    CGLElement* GetCarriedLoad(int i) const { return i == 0 ? m_pHeldObject1 : m_pHeldObject2; }
    // The rail position of the current move, kept in the element's first spare float so that
    // the element record saves it.
    float GetTravelTarget() const { return m_fAux1; }
    int GetTrackState() const { return m_nTrackState; }
    float GetTakeSpeed() const { return m_fTakeSpeed; }
    float GetPutSpeed() const { return m_fPutSpeed; }
    // Moves a fork towards its end; answers TRUE at the end, with the time used deducted.
    int MoveFork(int nPhase, int nSide, float* pTime, float* pPosition) const;
    void ApplyMotionSettings();

    // ---- Settings ----
    void SetColor1Red(float f) { m_fColor1R = f; }
    void SetColor1Green(float f) { m_fColor1G = f; }
    void SetColor1Blue(float f) { m_fColor1B = f; }
    void SetColor2Red(float f) { m_fColor2R = f; }
    void SetColor2Green(float f) { m_fColor2G = f; }
    void SetColor2Blue(float f) { m_fColor2B = f; }
    float GetPlatformLength() const { return m_fPlatformLength; }
    void SetPlatformLength(float f) { m_fPlatformLength = f; }
    float GetRailHeight() const { return m_fRailHeight; }
    void SetRailHeight(float f) { m_fRailHeight = f; }
    float GetRailLength() const { return m_fRailLength; }
    void SetRailLength(float f) { m_fRailLength = f; }
    float GetRailPosition() const { return m_fRailPosition; }
    void SetRailPosition(float f) { m_fRailPosition = f; }
    float GetRailLevelPosition() const { return m_fRailLevelPosition; }
    void SetRailLevelPosition(float f) { m_fRailLevelPosition = f; }
    float GetRailWidth() const { return m_fRailWidth; }
    void SetRailWidth(float f) { m_fRailWidth = f; }
    float GetDoryHeight() const { return m_fDoryHeight; }
    void SetDoryHeight(float f) { m_fDoryHeight = f; }
    float GetDoryLength() const { return m_fDoryLength; }
    void SetDoryLength(float f) { m_fDoryLength = f; }
    float GetDoryWidth() const { return m_fDoryWidth; }
    void SetDoryWidth(float f) { m_fDoryWidth = f; }
    float GetBarDiameter() const { return m_fBarDiameter; }
    void SetBarDiameter(float f) { m_fBarDiameter = f; }
    float GetLinearTrackSpeed() const { return m_fTrackSpeed; }
    void SetLinearTrackSpeed(float f);
    float GetPutTime() const { return m_fPutTime; }
    void SetPutTime(float f);
    float GetTakeTime() const { return m_fTakeTime; }
    void SetTakeTime(float f);
    float GetCellHeight() const { return m_fCellHeight; }
    void SetCellHeight(float f) { m_fCellHeight = f; }
    int GetCellCount() const { return m_nCellCount; }
    void SetCellCount(int n) { m_nCellCount = n; }
    float GetAcceleration() const { return m_fAcceleration; }
    void SetAcceleration(float f) { m_fAcceleration = f; }
    float GetSlowLength() const { return m_fSlowLength; }
    void SetSlowLength(float f) { m_fSlowLength = f; }
    float GetSlowTime() const { return m_fSlowTime; }
    void SetSlowTime(float f) { m_fSlowTime = f; }
    int GetDoubleModeFlag() const { return m_nDoubleMode; }
    void SetDoubleModeFlag(int n) { SetDoubleMode(n); }

    CAccelMotion& Motion() { return m_Motion; }

private:
    CGLLinearTrackSystem* System() const;
    CGLElement*& Carried(int i) { return i == 0 ? m_pHeldObject1 : m_pHeldObject2; }
    void StepPlatforms(float fDt);
    void StepPlatform(int i, float fDt);
    void StartJobs(int i);
    void FailJob(int i, const char* pszText);
    void ReturnJobToSender(CMessage* pJob);
    void FinishJob(int i);
    void AbortJob(int i);
    void AbortJobWithError(int i, const char* pszText);
    void DeleteQueues();
    void NotifyModeChange();
    void TraceJob(const std::string& strText, int nSeverity, int nKind);
    void WriteProfile(const std::string& strSection, const std::string& strFile);
    void ReadProfile(const std::string& strSection, const std::string& strFile);

    CAccelMotion m_Motion;
    int m_nTrackState = TRACK_IDLE;
    int m_nReserved = 0;
    int m_nCellCount = 0;
    float m_fCarriagePosition = 0.0f; // m along the rail
    float m_fPlateThickness = 0.05f;  // m
    float m_fTakeSpeed = 100.0f;      // m/s of the fork
    float m_fPutSpeed = 100.0f;       // m/s of the fork
    float m_fBarDiameter = 0.1f;
    float m_fRailLength = 10.0f;
    float m_fRailHeight = 0.2f;
    float m_fRailWidth = 0.9f;
    float m_fDoryHeight = 0.2f;
    float m_fDoryLength = 1.2f;
    float m_fPlatformLength = 0.6f;
    float m_fDoryWidth = 1.1f;
    float m_fTrackSpeed = 4.3333335f; // m/s
    float m_fTakeTime = 1.0f;         // s
    float m_fPutTime = 1.0f;          // s
    float m_fAcceleration = 1.2f;     // m/s2
    float m_fSlowLength = 0.05f;      // m
    float m_fSlowTime = 1.0f;         // s
    float m_fCellHeight = 0.5f;       // m
    float m_fRailPosition = 1.0f;     // m
    float m_fRailLevelPosition = -0.1f;
    SPlatform m_Platforms[2];
};
