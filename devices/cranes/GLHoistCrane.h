#pragma once

#include "elements/CachedConnection.h"
#include "elements/GLElement.h"
#include "kernel/AccelMotion.h"

#include <string>
#include <vector>

class CMessage;

// An overhead hoist crane: a gantry of two girders along its Length, a cross beam travelling
// along them (X), a trolley travelling along the beam (Z) and a hook lowered on two ropes (the
// hoist, a height above the crane's base). It picks a load from the element below that feeds it,
// lifts it, carries it to the receiving element and lowers it there. Each axis moves with an
// acceleration-limited motion whose values come from a table by axis, load state and profile.
// The load on the hook is the first held object; the arrived word (the pick-up may start) the
// element's extra flag.
class CGLHoistCrane : public CGLElement
{
    DECLARE_SERIAL(CGLHoistCrane)
public:
    enum : int
    {
        AXIS_X = 0,
        AXIS_Z = 1,
        AXIS_HOIST = 2,
        AXIS_COUNT = 3,
    };
    // Columns of one axis: seven for the empty crane, seven for the loaded one.
    enum : int
    {
        COL_SPEED = 0,
        COL_SLOW_START_TIME,
        COL_SLOW_START_LENGTH,
        COL_ACCELERATION,
        COL_DECELERATION,
        COL_SLOW_END_TIME,
        COL_SLOW_END_LENGTH,
        COL_LOADED = 7,
        COLUMN_COUNT = 14,
    };
    enum : int
    {
        STATE_STOP = 0,
        STATE_WAIT_START = 1,
        STATE_TO_JOB = 2,
        STATE_LOWER_TO_JOB = 3,
        STATE_WAIT_CONVEYANCE = 4,
        STATE_WAIT_LOAD = 5,
        STATE_LIFT = 6,
        STATE_TO_TARGET = 7,
        STATE_LOWER_TO_TARGET = 8,
        STATE_WAIT_COMPLETION = 9,
        STATE_WAIT_RELEASE = 10,
        STATE_RAISE_EMPTY = 11,
        STATE_RETURN_HOME = 12,
    };
    static constexpr int MAX_PROFILES = 1024;
    static constexpr unsigned HOIST_FLAG_LINKED = 1u;

    CGLHoistCrane();
    CGLHoistCrane(float x, float z, float y, const std::string& strName, int nNumber,
                  CElementDocServices* pDocument);
    ~CGLHoistCrane() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    CGLElement* Create() override;

    int GetWorkCount() const override { return m_pHeldObject1 != nullptr ? 1 : 0; }
    void ReceiveTransportInstruction(CMessage* pMessage) override; // takes it over
    int ResetForRun() override;
    void ShowContextMenu() override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // queues the load asked
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    // The hoist's work on the load in its hands goes with that load's undo place: an undone
    // delete gives the load back with the hoist carrying it on.
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    // Hearing of every deletion, the crane keeps no named link to the element taking its load:
    // relinking it by name each time a load is picked would build texts in the step.
    bool HearsOfEveryDeletion() const override { return true; }
    bool TakesSteps() override { return true; }
    void Draw(CQoremuView* pView) const override;
    // Work points in the world: input (box min), output (box max) and the centre (label).
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;

    // ---- Worker and instruction interface ----
    void AddCommand(CMessage* pMessage); // takes it over
    // Asks the crane to pick a load at a point (world: x, height y, model y as z).
    void RequestPickupAt(CGLElement* pDevice, CGLElement* pLoad, float x, float y, float z,
                         int bWorker);
    // The element that takes the picked load and the point above which to lower it (world).
    void SetDeliveryTarget(CGLElement* pDevice, float x, float y, float z);
    // The worker commands reach the two above through the element's point operations
    // (x, height, model y).
    void MoveToPoint(CGLElement* pDevice, CGLElement* pLoad, float x, float z, float y,
                     int nFlag) override
    {
        RequestPickupAt(pDevice, pLoad, x, z, y, nFlag);
    }
    void MoveToPoint2(CGLElement* pDevice, float x, float z, float y) override
    {
        SetDeliveryTarget(pDevice, x, z, y);
    }
    // Whether the crane is in a state of that name; an unknown name throws CResult 3.
    bool IsInState(const std::string& strName) const;
    void GetHomePosition(float* pX, float* pZ, float* pDepth) const;
    void SetHomePosition(float x, float y, float z); // x, z clamped; y the depth
    void SetInputPointFrom(CGLElement* pDevice);
    void SetOutputPointFrom(CGLElement* pDevice);

    // ---- Motion table ----
    void ResizeMotionProfiles(int nCount, int bReset);
    int ApplyMotionProfiles();
    void ChooseProfiles();
    std::vector<float>& Column(int nAxis, int nColumn) { return m_Columns[nAxis][nColumn]; }
    std::vector<float>& Bounds(int nAxis) { return m_Bounds[nAxis]; }
    float GetColumnValue(int nAxis, int nColumn) const;
    void SetColumnValue(int nAxis, int nColumn, float fValue);
    CAccelMotion& Motion(int nAxis) { return m_Motions[nAxis]; }

    // ---- Accessors ----
    float GetPreviousSensorPosition() const { return m_fPreviousSensorPosition; }
    void SetPreviousSensorPosition(float f) { m_fPreviousSensorPosition = f; }
    float GetHoistBase() const { return m_fHoistBase; }
    void SetHoistBase(float f) { m_fHoistBase = f; }
    // A home off the gantry would send the beam and trolley past the girders: kept on it.
    float GetHomeX() const { return m_fHomeX; }
    void SetHomeX(float f) { m_fHomeX = ClampX(f); }
    float GetHomeZ() const { return m_fHomeZ; }
    void SetHomeZ(float f) { m_fHomeZ = ClampZ(f); }
    float GetHomeDepth() const { return m_fHomeDepth; }
    void SetHomeDepth(float f) { m_fHomeDepth = f; }
    int GetHoistState() const { return m_nHoistState; }
    int GetTargetMode() const { return m_nTargetMode; }
    int GetProfileCount() const { return m_nProfileCount; }
    void SetProfileCount(int n) { m_nProfileCount = n; } // the columns keep their size
    void SetTargetMode(int n) { m_nTargetMode = n; }
    float GetPickTime() override { return m_fPickTime; }
    void SetPickTime(float f) override { m_fPickTime = f; }
    float GetDeliverTime() override { return m_fDeliverTime; }
    void SetDeliverTime(float f) override { m_fDeliverTime = f; }
    void SetWaitCommands(int bStart, int bConveyance, int bCompletion)
    {
        m_bWaitStartCommand = bStart;
        m_bWaitConveyanceCommand = bConveyance;
        m_bWaitCompletionCommand = bCompletion;
    }
    const std::vector<CMessage*>& GetJobs() const { return m_listJobs; }
    const std::vector<CMessage*>& GetCommands() const { return m_listCommands; }
    CGLElement* GetTempChildDevice() const { return m_pTempChildDevice; }
    unsigned GetHoistFlags() const { return static_cast<unsigned>(m_nHoistFlags); }
    const std::string& GetJobElementName() const { return m_strJobElementName; }
    float GetAxisPosition(int nAxis) const
    {
        return static_cast<float>(m_Motions[nAxis].m_dPosition);
    }
    const float* GetInputPoint() const { return m_fInputPoint; }
    const float* GetOutputPoint() const { return m_fOutputPoint; }
    // Where the load is lowered: x, hook height (with the held load's height), z.
    void GetTarget(float* pX, float* pHeight, float* pZ) const
    {
        *pX = m_fTargetX;
        *pHeight = m_fTargetHeight;
        *pZ = m_fTargetZ;
    }
    float GetCraneVerticalSpeed() const { return GetColumnValue(AXIS_HOIST, COL_SPEED); }
    void SetCraneVerticalSpeed(float f) { SetColumnValue(AXIS_HOIST, COL_SPEED, f); }
    float GetCraneXAxisSpeed() const { return GetColumnValue(AXIS_X, COL_SPEED); }
    void SetCraneXAxisSpeed(float f) { SetColumnValue(AXIS_X, COL_SPEED, f); }
    float GetCraneZAxisSpeed() const { return GetColumnValue(AXIS_Z, COL_SPEED); }
    void SetCraneZAxisSpeed(float f) { SetColumnValue(AXIS_Z, COL_SPEED, f); }
    // Height of a load below the hook.
    static float GetLoadHeight(CGLElement* pLoad);

private:
    float ClampX(float x) const;
    float ClampZ(float z) const;
    // A world point (x, height, model y) in the crane's frame (x, height, z), clamped.
    void ToCraneFrame(float x, float y, float z, float out[3]);
    void TakeJob();
    bool SendJobRequest(int n);
    bool ReceiveCommand();
    void QueueJob(CGLElement* pDevice, CGLElement* pLoad, float x, float y, float z);
    // A worker hands over or takes loads at its carry point, not at its own place: its offset
    // is added to the world point (x, height y, model y as z). Other elements leave it.
    void AdjustForWorker(CGLElement* pDevice, float& x, float& y, float& z) const;
    bool IsJobQueued(CGLElement* pLoad) const;
    bool IsCurrentJobLoad(CGLElement* pLoad);
    CGLElement* FindReceiver(CGLElement* pLoad);
    float ReadyRoom(CGLElement* pLoad);
    // The text the target mode names the load's receiver by (in place, or copied into
    // strScratch), or null for the modes that name none.
    const std::string* ReceiverNameOf(CGLElement* pLoad, std::string& strScratch) const;
    // The job manager under JobRequestConnect<n>, kept in cache until the connections change.
    CGLElement* JobManagerOn(CCachedConnection& cache, int n);
    void StartMove(int nAxis, float fTarget);
    bool AdvanceAxis(int nAxis, float fDt);
    bool AdvanceBoth(float fDt); // the X and Z axes
    void DeleteMessages(std::vector<CMessage*>& list, bool bTrace);
    void WriteProfile(const std::string& strSection, const std::string& strFile);
    void ReadProfile(const std::string& strSection, const std::string& strFile);

    int m_nHoistFlags = 0;
    int m_nHoistVersion = 8;
    int m_nHoistState = STATE_STOP;
    int m_nTargetMode = 1;
    float m_fPreviousSensorPosition = -1.0f;
    float m_fTargetX = 0.0f, m_fTargetHeight = 0.0f, m_fTargetZ = 0.0f;
    CAccelMotion m_Motions[AXIS_COUNT];
    bool m_bAxisArrived[AXIS_COUNT] = {true, true, true};
    float m_fHoistBase = 3.5f;
    float m_fHomeX = 0.0f, m_fHomeZ = 0.0f, m_fHomeDepth = 0.0f;
    float m_fPickTime = 5.0f;
    float m_fDeliverTime = 5.0f;
    // The waiting timer is the element's saved float (m_fSavedFloat): a model saved while the
    // crane waits to take or release a load goes on waiting from there when opened again.
    float m_fInputPoint[3] = {-5.0f, 0.0f, 0.0f};
    float m_fOutputPoint[3] = {5.0f, 0.0f, 0.0f};
    int m_bWaitStartCommand = 0, m_bWaitConveyanceCommand = 0, m_bWaitCompletionCommand = 0;
    std::string m_strJobElementName;
    std::vector<CMessage*> m_listJobs;
    std::vector<CGLElement*> m_JobLoads; // the load of each queued job, when known (not saved)
    // The load name of each queued job, read once when it is queued (not saved): the room
    // question of every step compares names without a parameter look-up.
    std::vector<std::string> m_JobNames;
    std::vector<CMessage*> m_listCommands;
    // The receiver of the picked load. Forgotten when it is deleted (the crane hears of every
    // deletion), so no named link entry is kept for it: one would add to the saved connections.
    CGLElement* m_pTempChildDevice = nullptr;
    // The load recorded when its job was queued: a delivery target set before the pick is
    // raised by its height. Read from here; the crane's link of that name (written only when the
    // load changes) carries it through a save, so that a reopened model raises the target alike.
    void SetRecordedLoad(CGLElement* pLoad);
    static constexpr const char* kRecordedLoadLinkKey = "CGLHoistCrane::m_pTempChildDevice";
    CGLElement* m_pRecordedLoad = nullptr;
    CGLElement* m_pJobLoad = nullptr; // the current job's load, when known (not saved)
    // The job managers under JobRequestConnect1 and 3 and the receiver the waiting load names,
    // kept while a load waits under the hook: the feeder asks for room every sub-step.
    CCachedConnection m_Manager1, m_Manager3;
    CGLElement* m_pNamedLoad = nullptr; // the load m_pNamedReceiver was found for
    int m_nNamedMode = 0;               // and the target mode it was found by
    std::string m_strNamedBy;           // and the name it was found by
    CGLElement* m_pNamedReceiver = nullptr;
    int m_nProfileCount = 1;
    int m_nProfileIndex = 0;
    float m_fLastInputX = 0.0f, m_fLastInputHeight = 0.0f, m_fLastInputZ = 0.0f;
    std::string m_arrAxisTexts[3];
    std::vector<float> m_Columns[AXIS_COUNT][COLUMN_COUNT];
    std::vector<float> m_Bounds[AXIS_COUNT];
};

void RegisterHoistCraneClasses(CRuntimeRegistry& reg);
