#pragma once

#include "devices/conveyors/ConveyerLoadInterfaces.h" // base class
#include "document/DocumentClients.h"
#include "elements/ArchiveFunctions.h"
#include "elements/GLElement.h"
#include "elements/MeshWorkerFigure.h"
#include "elements/PackRuleWorker.h"
#include "platform/ObList.h"
#include "workers/ParametersOfILM.h"

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CBlockProperty;
class CDib;
class CGL3DSGraphic;
class CGLAreaDevice;
class CGLKarioki;
class CGLMovableStock;
class CGotoAction;
class CJobInfo;
class CLocalMatrixCalculator;
class CLocationRouteMaker;
class CManFloorMoveManager;
class CMessage;
class CObList;
class COrderData;
class CPickingInfo;
class CPickingPatternInfo;
class CPointListClimbAction;

// The move a start handler last asked for, kept so that it can be made again: the line that
// asked, the move's mode, pick side and cell, its side and via-point texts, and the device and
// load it concerns.
class CWorkerResearchParam : public CObject
{
    DECLARE_SERIAL(CWorkerResearchParam)
public:
    CWorkerResearchParam() = default;
    ~CWorkerResearchParam() override;
    CWorkerResearchParam(const CWorkerResearchParam&) = delete;
    CWorkerResearchParam& operator=(const CWorkerResearchParam&) = delete;

    void Serialize(CArchive& ar) override;
    // A given line that is not the held one replaces it (the old one is deleted); none deletes
    // the held line. The values go back to 0, "" and none.
    void Reset(CMessage* pLine = nullptr);
    // The held line leaves without being deleted (its new owner keeps it).
    CMessage* ReleaseLine();

    int m_nReserved = 1;
    CMessage* m_pLine = nullptr; // owned
    int m_nMoveMode = 0, m_nPickSide = 0, m_nBank = 0, m_nBay = 0, m_nLevel = 0;
    std::string m_strSide, m_strViaPoint;
    CGLElement* m_pDevice = nullptr;
    CGLElement* m_pLoad = nullptr;
};

// The instruction-list worker. It reads the arguments of its instruction lines, literal or
// naming a variable ("@name" of its own table, "%name" of the document's global one), writes
// results into the variables the lines name, keeps the condition flag the control-flow
// commands test, and takes answers to its requests into queued variable names. Devices that
// halt a worker (a stock waiting for a report or for an empty pallet to leave) wake it through
// ReturnToIdle and ResumeFromReport.
class CGLInstructionListMan : public CGLElement,
                              public CInstructionWorkerClient,
                              public CRemovalClient,
                              public CPackRuleWorker,
                              public CConveyerRider
{
    DECLARE_SERIAL(CGLInstructionListMan)
public:
    using CLineList = std::list<std::unique_ptr<CMessage>>;

    CGLInstructionListMan();
    CGLInstructionListMan(float x, float z, float y, const std::string& strName, int nNumber,
                          CElementDocServices* pDocument);
    ~CGLInstructionListMan() override;

    // ---- Settings, defaults and record ----
    enum : int
    {
        RECORD_VERSION = 65,
        FLOAT_SETTING_COUNT = 32,
        INDEX_TABLE_SIZE = 28,
        NAME_ARRAY_SIZE = 21,
    };
    // The worker's states (stored in its record).
    enum : int
    {
        ILM_STATE_IDLE = 0,
        ILM_STATE_PREPARE = 1,
        ILM_STATE_WALK = 2,
        ILM_STATE_APPROACH = 3,
        ILM_STATE_ARRIVED = 4,
        ILM_STATE_LEAVE = 5,
        ILM_STATE_WAIT = 6,
        ILM_STATE_CHECK_DEVICE = 7,
        ILM_STATE_FINISH = 8,
        ILM_STATE_HALT = 9,
        ILM_STATE_TURN = 10,
        ILM_STATE_CLIMB = 24,
        ILM_STATE_ITEM_STEP1 = 33,
        ILM_STATE_ITEM_STEP2 = 34,
    };
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    // The version the next store writes (RECORD_VERSION unless an older form is wanted, as the
    // tests that read older records make them).
    void SetRecordVersion(int nVersion) { m_nRecordVersion = nVersion; }
    int GetRecordVersion() const { return m_nRecordVersion; }
    // Brings the derived state in line with the settings (form, turning speed, walk flags, arm
    // rates, the model's placement); 1.
    int ApplySettings();
    void ComputeArmRates();
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int HasProfileDefaults() override { return 0; }
    void ExchangeProfileDefaults(int /*bWrite*/) override {} // a worker keeps no type defaults
    void ShowContextMenu() override;
    void SetSpeed(float fValue) override; // the walking action walks at it too
    // A place set from outside (a line, another element, a dialog) is told to the leg test.
    void SetPositionX(float fValue) override;
    void SetPositionY(float fValue) override;
    void SetPosition(float x, float z, float y) override;
    void SetPositionXY(float x, float y) override;

    // The job manager the worker belongs to (its WorkerLink) and the one whose job it carries
    // out (initially the same; text slot 63).
    const std::string& GetWorkerLinkName() const { return m_strHomeManager; }
    void SetWorkerLinkName(const std::string& strName) { m_strHomeManager = strName; }
    const std::string& GetManagerName() const { return m_aStatusTexts[TEXT_MANAGER]; }
    void SetManagerName(const std::string& strName) { m_aStatusTexts[TEXT_MANAGER] = strName; }
    const std::string& GetStyleText() const { return m_aStatusTexts[TEXT_STYLE]; }
    // What the job managers keep on a worker while a run lasts: its rest after a job (flag and
    // seconds left, the interval integer and countdown of its record), the managers it was
    // borrowed through, the manager that last sent it away (the interval text), and the
    // job-request group of the job it was given.
    int GetRestFlag() const { return m_nIntervalInt; }
    float GetRestTime() const { return m_fIntervalCountdown; }
    void SetRestState(int nFlag, float fSeconds)
    {
        if (nFlag != m_nIntervalInt)
            NoteJobManagerWake();
        m_nIntervalInt = nFlag;
        m_fIntervalCountdown = fSeconds;
    }
    // The managers through which the worker was lent, nearest first: its name list, which the
    // worker's record keeps.
    const std::vector<std::string>& GetBorrowPath() const { return m_aNameList; }
    void SetBorrowPath(const std::vector<std::string>& path) { m_aNameList = path; }
    void ClearBorrowPath() { m_aNameList.clear(); }
    // The name list becomes the texts of the list other than strExcept, in their order.
    void SetNameListExcept(const std::vector<std::string>& list, const std::string& strExcept);
    const std::string& GetReleasedByName() const { return m_strIntervalText; }
    void SetReleasedByName(const std::string& strName)
    {
        if (strName != m_strIntervalText)
            NoteJobManagerWake();
        m_strIntervalText = strName;
    }
    // A change of what the job managers keep on the worker wakes a manager at rest.
    void NoteJobManagerWake();
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGroup; }
    void SetJobRequestGroup(const std::string& strGroup) { m_strJobRequestGroup = strGroup; }
    void SetStyleText(const std::string& str) { m_aStatusTexts[TEXT_STYLE] = str; }
    void ClearFloorText() { m_aStatusTexts[TEXT_FLOOR].clear(); }
    // The home pose: position (x, height, y) in float settings 9-11, rotation in 28-30, and the
    // home floor.
    void SetHomePosition(float x, float z, float y, float rx, float rz, float ry, int nFloor);
    void GetHomePosition(float& x, float& z, float& y, float& rx, float& rz, float& ry,
                         int& nFloor) const;
    const std::vector<float>& GetFloatSettings() const { return m_aFloatSettings; }
    float GetFloatSetting(int i) const
    {
        return i >= 0 && i < FLOAT_SETTING_COUNT ? m_aFloatSettings[i] : 0.0f;
    }
    void SetFloatSetting(int i, float f)
    {
        if (i >= 0 && i < FLOAT_SETTING_COUNT)
            m_aFloatSettings[i] = f;
        if (i == 14 || i == 31) // the collision range: the reach in the others' leg tests
            NoteLegPlaceChanged();
    }

    float GetTurnTime() const { return m_fTurnTime; }
    void SetTurnTime(float fSeconds); // the walking action turns at its inverse
    // 1 / turn time, the largest float for 0 (a turn at once): the one conversion every line
    // start and setter uses, so a setting of 0 is never read two ways.
    float GetTurnSpeed() const
    {
        return m_fTurnTime != 0.0f ? 1.0f / m_fTurnTime : std::numeric_limits<float>::max();
    }
    float GetPickTime() override { return m_fPickTime; }
    void SetPickTime(float f) override
    {
        m_fPickTime = f;
        ComputeArmRates();
    }
    float GetDeliverTime() override { return m_fDeliverTime; }
    void SetDeliverTime(float f) override
    {
        m_fDeliverTime = f;
        ComputeArmRates();
    }
    const float* GetArmRates() const { return m_afArmRates; } // output A, B, input A, B
    // The pose the arms start every motion from (first and second arm).
    float GetArmStartA() const { return m_afArmPose[0]; }
    float GetArmStartB() const { return m_afArmPose[1]; }
    float GetForkHeight() { return m_fForkHeight; }
    void SetForkHeight(float f) { m_fForkHeight = f; }
    float GetForkSpeed() { return m_fForkSpeed; }
    void SetForkSpeed(float f) { m_fForkSpeed = f; }
    float GetForkPalletTransferSpeed() { return m_fForkPalletTransferSpeed; }
    void SetForkPalletTransferSpeed(float f) { m_fForkPalletTransferSpeed = f; }
    // The class list's three scale factors: "ScaleZ" is the element's first (X), "ScaleX" its
    // second (Y), "ScaleY" its third, the height (Z).
    float GetScaleZ() { return m_fXScale; }
    void SetScaleZ(float f) { m_fXScale = f; }
    float GetScaleX() { return m_fYScale; }
    void SetScaleX(float f) { m_fYScale = f; }
    float GetScaleY() { return m_fZScale; }
    void SetScaleY(float f) { m_fZScale = f; }
    // The shown list's "Scale" group names the element's factors directly.
    float GetElementScaleX() { return m_fXScale; }
    void SetElementScaleX(float f) { m_fXScale = f; }
    float GetElementScaleY() { return m_fYScale; }
    void SetElementScaleY(float f) { m_fYScale = f; }
    float GetElementScaleZ() { return m_fZScale; }
    void SetElementScaleZ(float f) { m_fZScale = f; }
    float GetBoxPositionX() { return m_afFigureOffset[0]; }
    void SetBoxPositionX(float f) { m_afFigureOffset[0] = f; }
    float GetBoxPositionY() { return m_afFigureOffset[1]; }
    void SetBoxPositionY(float f) { m_afFigureOffset[1] = f; }
    float GetBoxPositionZ() { return m_afFigureOffset[2]; }
    void SetBoxPositionZ(float f) { m_afFigureOffset[2] = f; }
    float GetAvoidanceLength() { return m_aFloatSettings[12]; }
    void SetAvoidanceLength(float f) { m_aFloatSettings[12] = f; }
    float GetColour4R() { return m_afColourTriple[0]; }
    void SetColour4R(float f) { m_afColourTriple[0] = f; }
    float GetColour4G() { return m_afColourTriple[1]; }
    void SetColour4G(float f) { m_afColourTriple[1] = f; }
    float GetColour4B() { return m_afColourTriple[2]; }
    void SetColour4B(float f) { m_afColourTriple[2] = f; }
    // Whether the figure holds a hand-held terminal: the drawing integer the model file keeps
    // with the worker's style, so a reopened worker still holds it.
    int GetHasHT() { return m_nStyleDrawing; }
    void SetHasHT(int b) { m_nStyleDrawing = b ? 1 : 0; }
    // What a lock command of the worker's own locks: 0 a location, 1 a rack, 2 a street group.
    int GetLockMode() const { return m_nLockMode; }
    void SetLockMode(int nMode) { m_nLockMode = nMode; }
    // The "Form" property: an index into the form table; setting it takes that form and its
    // colours.
    int GetFigureIndexProperty() { return m_nFigureIndex; }
    void SetFigureIndexProperty(int nIndex);
    // Element form := the form table's entry at the figure index; the figure's meshes follow.
    virtual void ApplyForm();
    void LoadFigureMeshes();
    // The meshes of the person forms take the worker's colours 1 and 2.
    void ApplyMeshColours();
    // The pictures of the textured forms 100-104 (resource bitmaps) with the colour maps of
    // their palettes; other forms hold none.
    void LoadFormTextures();
    const CDib* GetTexture(int i) const { return i == 0 ? m_pTexture1.get() : m_pTexture2.get(); }
    // Where a load put on the worker goes: the offset from the worker's position in world axes
    // (x, depth) and its height; fHeight brings the load's present height.
    void GetCarryPoint(float& fX, float& fHeight, float& fDepth);
    // Steps 5 and 6 of the carry point: half the load ahead, turned with the worker.
    void FinishCarryPoint(double x, double h, double z, float& fX, float& fHeight, float& fDepth);
    // The job template the worker's job manager hands over when it equips the worker: the
    // model file name, the model read from the manager's stored copy (owned from now on; the
    // one kept before is deleted; an object that is no model is not kept), the use switch and
    // the model's placement. It is the worker's model: with the switch on and a model kept the
    // carry point follows the "BoxPosition" offsets, as the model's drawing carries the loads.
    // Read back through the model accessors below (GetModel, GetUseModel, GetModelPlacement).
    // The six placement values stay decimals, as the manager keeps them: whole numbers would cut
    // an offset of 0.3 m to nothing.
    void SetJobTemplate(const std::string& strText, CObject* pObject, int nSwitch,
                        const std::array<float, 6>& afPlacement);
    // The eye of a camera riding with the worker, by form and scales; no look offsets.
    void GetDefaultCameraPose(float* pX, float* pZ, float* pY, float* pRotX, float* pRotZ,
                              float* pRotY) override;
    // The colours of the textured forms 100-104; other forms keep theirs.
    void SetFormColours();
    float GetPathLength() { return m_fLength; }
    void SetPathLength(float f) { m_fLength = f; }
    std::string GetEmployeeCode() { return m_strEmployeeCode; }
    void SetEmployeeCode(const std::string& s) { m_strEmployeeCode = s; }
    std::string GetJobArea() override { return m_strJobArea; }
    void SetJobArea(const std::string& s) { m_strJobArea = s; }
    std::string GetJobType() { return m_strJobType; }
    void SetJobType(const std::string& s) { m_strJobType = s; }
    std::string GetJobProcess() { return m_strJobProcess; }
    void SetJobProcess(const std::string& s) { m_strJobProcess = s; }
    int GetPickingCapacity() { return m_nPickingCapacity; }
    void SetPickingCapacity(int n) { m_nPickingCapacity = n; }
    int GetWalkMode() const { return m_nWalkMode; }
    void SetWalkMode(int n) { m_nWalkMode = n; }
    int GetPathPlanning() const { return m_nPathPlanning; }
    void SetPathPlanning(int n) { m_nPathPlanning = n; }
    // The settings a job manager dresses its workers with. The running turn is the walk that
    // turns while it goes (walk mode 0; walk mode 1 stops to turn); smoothing is the planned
    // route whose corners are cut at the smoothing length (float setting 13).
    int GetRunningTurn() const { return m_nWalkMode != 1 ? 1 : 0; }
    void SetRunningTurn(int b) { m_nWalkMode = b ? 0 : 1; }
    int GetSmoothing() const { return m_nPathPlanning != 0 ? 1 : 0; }
    void SetSmoothing(int b) { m_nPathPlanning = b ? 1 : 0; }
    float GetSmoothingLength() const { return m_aFloatSettings[13]; }
    void SetSmoothingLength(float f) { m_aFloatSettings[13] = f; }
    int GetUsePenaltyTime() const { return m_bUsePenaltyTime; }
    void SetUsePenaltyTime(int b) { m_bUsePenaltyTime = b ? 1 : 0; }
    int GetEnableStreetGroup() const { return m_bEnableStreetGroup; }
    void SetEnableStreetGroup(int b) { m_bEnableStreetGroup = b ? 1 : 0; }
    // The figure's dimensions x, y, z (0: the form's own).
    float GetFigureLength(int i) const { return i >= 0 && i < 3 ? m_afFigureLength[i] : 0.0f; }
    void SetFigureLength(int i, float f)
    {
        if (i >= 0 && i < 3)
            m_afFigureLength[i] = f;
    }
    int GetDisplayFlags() const { return m_nDisplayFlags; }
    void SetDisplayFlags(int n) { m_nDisplayFlags = n; }
    int GetHomeFloor() const { return m_nHomeFloor; }
    void SetHomeFloor(int n) { m_nHomeFloor = n; }
    // The area-tracking word of the model archive; its bit 0x2 is the in-area flag (IsInArea).
    // The step updates the worker's current area and its block speed in every sub-step whatever
    // the word holds.
    int GetAreaTracking() const { return m_nAreaTracking; }
    void SetAreaTracking(int n) { m_nAreaTracking = n; }
    // The aisle-routing switch: 0, walks never pass the exits and entrances of stock aisles.
    int GetDevicePathSetting() const { return m_nDevicePath; }
    void SetDevicePathSetting(int n) { m_nDevicePath = n; }
    int GetLastAppliedForm() const { return m_nLastAppliedForm; }
    int GetFigureIndex() const { return m_nFigureIndex; }
    void SetFigureIndex(int n) { m_nFigureIndex = n; }
    int GetUseModel() const { return m_nUseModel; }
    void SetUseModel(int n) { m_nUseModel = n; }
    const std::string& GetModelFileName() const { return m_strModelFile; }
    CGL3DSGraphic* GetModel() const { return m_pModel; }
    // Takes the model (owned from now on, none allowed) with its file name, its use flag and its
    // placement: offset X, Y, Z then rotation X, Y, Z.
    void SetModel(CGL3DSGraphic* pModel, const std::string& strFile, int nUse,
                  const std::array<float, 6>& afPlacement);
    std::array<float, 6> GetModelPlacement() const;
    // Gives the model up to the caller, leaving none.
    CGL3DSGraphic* ReleaseModel();
    const float* GetFigureOffsets() const { return m_afFigureOffset; }
    void SetFigureOffsets(float a, float b, float c);
    const float* GetColourTriple() const { return m_afColourTriple; }
    void SetColourTriple(float r, float g, float b);
    int GetLegacyForm() const { return m_nLegacyForm; }
    // Step flags: 1 leave, 2 approach, 4 sideways, 0x40 carrying pose, 0x80 keep hands up.
    int GetStepFlags() const { return m_nStepFlags; }

    // The figure table: the forms a worker can take, by index (0 a person, 1 the man, 2 the
    // woman, ... 12 the first textured form).
    static int FormFromIndex(int nIndex);
    static int IndexOfForm(int nForm);
    // The figure index follows the form: the worker draws by it and takes its form back from it
    // whenever it applies its settings.
    void SetForm(int nValue) override;

    // ---- Loads ----
    // A load handed over: into the hands for a LOAD command, else into a held container, else
    // carried on the stack. The n-th of the expected pieces sends the worker on its way.
    int AddBox(CGLElement* pLoad) override;
    bool TakeInHand(CGLElement* pLoad);
    // Into the hand without checks. It also puts back a load the worker already carried, so the
    // callers that take a new load apply the pick-up values themselves (ApplyLoadTakingSettings).
    int GiveLoad(CGLElement* pLoad, int nMode);
    // A refused load that neither its receiver nor its source takes stays with the worker: in
    // the hand when that is free, else at the tail of the carried loads (a load already in
    // hand, a full carrier say, is never replaced).
    void KeepLoad(CGLElement* pLoad);
    // A refused load back onto the container it came from (not the worker itself); should that
    // refuse it too, KeepLoad.
    void ReturnLoadTo(CGLElement* pContainer, CGLElement* pLoad);
    void RecordCarriedReference(CGLElement* pLoad);
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    CGLElement* GetHeldLoad() const { return m_pHeldObject1; }
    int GetExpectedCount() const { return m_nExpectedCount; }
    void SetExpectedCount(int n) { m_nExpectedCount = n; }
    int GetReceivedCount() const { return m_nReceivedCount; }
    // How high the loads the worker carries are stacked (the element's stack height is its own
    // height when something stacks on it).
    float GetCarriedStackHeight() const { return m_fStackHeight; }
    int GetCarryingMarker() const { return m_nCarryingMarker; }
    void SetCarryingMarker(int n) { m_nCarryingMarker = n; }
    int GetPalletEndFlag() const { return m_nPalletEndFlag; }
    void SetDeviceInWork(CGLElement* pDevice) { m_pDeviceInWork = pDevice; }
    void SetWorkCell(int nBank, int nBay, int nLevel)
    {
        m_anCellInWork[0] = nBank;
        m_anCellInWork[1] = nBay;
        m_anCellInWork[2] = nLevel;
    }
    CGLElement* GetDeviceInWork() const { return m_pDeviceInWork; }
    int GetWorkCellPart(int i) const { return i >= 0 && i < 3 ? m_anCellInWork[i] : 0; }
    // The cell a handler works at: given to the element (when one is given) as its location,
    // written into the line as "Bank", "Bay" and "Level" (when a line is given) and kept as the
    // worker's cell in work.
    void SetTargetLocation(CGLElement* pElement, int nBank, int nBay, int nLevel, CMessage* pLine);
    // A cell address of 0-0-0 at a stock means "any": its first empty cell, else its first
    // cell. Other elements and other addresses are left as they are.
    static void DefaultStockLocation(CGLElement* pElement, int& nBank, int& nBay, int& nLevel);
    // The number of "-" in a location text, counting at most three.
    static int CountLocationDashes(std::string_view strText);
    // The load of the target device with the bar code: from its work list, else the first or
    // second load it holds when the code is empty or is that load's; none otherwise.
    CGLElement* FindLoadOnTargetDevice(const std::string& strBarCode);
    // The work FindWork finds at that level by bar code, left where it is (the selection
    // delivery's look-up before it offers the load).
    CGLElement* FindWorkByKey(const std::string& strKey, int nLevel);
    // Takes the work out (a level below 1 counts as 2) and describes it in the work texts 17 and
    // 18; its pieces become the handled count. None when there is no such work (texts kept).
    CGLElement* FindWorkForLog(const std::string& strKey, int nLevel);
    void SetInWork(int n) { m_nInWork = n; }
    // Hand, fork and arm motions over the time left in the sub-step; true once arrived.
    bool MoveHandHeight(bool bRaise, float& fTime);
    bool MoveForkTransfer(bool bExtend, float& fTime);
    bool MoveArms(float fTargetA, float fTargetB, float& fTime);
    float GetHandHeight() const { return m_fHandHeight; }
    float GetForkTransfer() const { return m_fForkTransfer; }
    float GetArmAngleA() const { return m_afArmAngle[0]; }
    float GetArmAngleB() const { return m_afArmAngle[1]; }
    void SetArmSpeeds(float a, float b)
    {
        m_afArmSpeed[0] = a;
        m_afArmSpeed[1] = b;
    }
    void SetFacePoint(float x, float z, float y)
    {
        m_afFacePoint[0] = x;
        m_afFacePoint[1] = z;
        m_afFacePoint[2] = y;
    }
    // Text up to the third "-" into strHead, the rest without its dashes into strTail (an
    // empty text changes neither). A helper for the commands: none of those built calls it yet.
    static void SplitAtThirdDash(const std::string& strText, std::string& strHead,
                                 std::string& strTail);

    // ---- Personal job queue, zone speeds ----
    void PushJob(CJobInfo* pJob); // the worker keeps it
    CJobInfo* PeekJob() const { return m_Jobs.empty() ? nullptr : m_Jobs.front(); }
    CJobInfo* PopJob(); // the caller takes it
    bool HasJobs() const { return !m_Jobs.empty(); }
    // A model read gives the jobs of the worker's record back to its manager.
    void AfterLoad() override;
    void RebuildNameIndex();
    const std::map<std::string, CJobInfo*>& GetNameIndex() const { return m_NameIndex; }
    void SetBlockProperties(int nMode, const std::vector<CBlockProperty*>& records);
    void ClearBlockProperties();
    int GetZoneSpeedMode() const { return m_nZoneSpeedMode; }
    const std::vector<CBlockProperty*>& GetZoneSpeedList() const { return m_ZoneSpeeds; }

    // ---- Drawing ----
    // The figure of the form with the loads it carries, the walking footprint and the route
    // preview; reads the worker only.
    void Draw(CQoremuView* pView) const override;
    // The meshes of the person forms 20 and 21 (loaded when the form is taken; none for other
    // forms).
    const CMeshWorkerParts& GetMeshParts() const { return m_MeshParts; }
    int CountMeshParts() const;
    // The load a next line of EDIT_LOCATION lights up for one frame.
    bool IsEditLocationNext() const;

    // ---- Process areas and collisions ----
    // Walking speed for this sub-step: "Speed", or the speed the worker's zone record gives the
    // area it stands in; entering and leaving an area moves it in and out of the area's list.
    void UpdateCurrentArea(float fTime);
    bool SetCurrentArea(CGLElement* pArea);
    bool LeaveCurrentArea();
    CGLElement* GetCurrentArea() const { return m_pCurrentArea; }
    bool IsInArea() const { return (m_nAreaTracking & AREA_TRACKING_IN_AREA) != 0; }
    void SetInArea(bool bIn)
    {
        m_nAreaTracking = bIn ? m_nAreaTracking | AREA_TRACKING_IN_AREA
                              : m_nAreaTracking & ~AREA_TRACKING_IN_AREA;
    }
    // Entering (event 1) or leaving (event 2) an area traces the log number and text that
    // SET_LOG_AT_AREA left for that event (texts 65-66 and 67-68) with the area's name; nothing
    // when both are empty. fTime is the time left in the sub-step when it happened.
    void WriteAreaLog(int nEvent, CGLElement* pArea, float fTime);
    // A stairway event of the climb: 1 the first attempt to get on, 2 let on, 3 the last point
    // reached. Traces the log number and text that SET_LOG_AT_STAIRWAY left for it (texts 0-1,
    // 2-3, 4-5) with the job manager's name; nothing when both are empty.
    void OnStairwayEvent(int nEvent, double dTimeLeft);
    enum : int
    {
        TEXT_STAIRWAY_LOG_FIRST = 0,
        TEXT_AREA_LOG_FIRST = 65,
    };
    // The zone records by name, the first of a name winning.
    void RebuildBlockMap();
    // Whether another detecting worker's range and this worker's overlap; whether the other
    // moving from one point to another ends inside this worker's range without starting there.
    // The document's collision test asks only the second, which applies the same range rule at
    // both ends of the move; nothing in a run calls the first.
    bool OverlapsWorker(CGLElement* pOther);
    bool IsMoveBlockedByWorker(CGLElement* pOther, double x1, double y1, double x2, double y2);
    // The same for the other worker as it detects (null: it detects no one).
    bool IsMoveBlockedByDetecting(CGLInstructionListMan* pO, double x1, double y1, double x2,
                                  double y2);
    void GetWalkTarget(double& x, double& y) const;
    float GetCollisionRadius() const { return m_aFloatSettings[14]; }
    // How far from its place the worker's range reaches in a leg test (m): a leg whose end lies
    // further from it than this and the walker's reach together is never blocked by it.
    double GetLegReach() const;
    // Tells the document's leg test that the worker's place or range changed.
    void NoteLegPlaceChanged();
    // The point moved further from the reference point by the worker's clearance (its scale,
    // the load it holds, the form); no move at a device that takes no stand-off.
    void OffsetByClearance(CGLElement* pDevice, double dRefX, double dRefY, double& x, double& y);
    // The worker stands at home: position 9-11, rotation 28-30, the home floor.
    void PlaceAtHome();
    // The limbs at rest and the arm rates from the approach durations.
    void ResetPose();
    void ClearVariables() { m_Variables.RemoveAll(); }
    // The carried loads stacked again from the floor of the work list up.
    void RestackWorkList();
    int GetWorkCount() const override;

    // The document's worker client
    unsigned int& WorkerStateWord() override { return m_nStateMarks; }
    int GetConflictMode() override { return (m_nDisplayFlags >> 3) & 3; }
    int GetActionState() override { return m_nWorkState; }
    bool IsBusy() override { return false; }
    // A person (Forms 0, 20, 21) shares an exclusive access point; a vehicle needs it alone.
    int NeedsExclusiveAccess() override { return HasHandlingTime() ? 1 : 0; }
    unsigned int GetWorkerFlagWord() override { return m_nWorkFlags; }
    void GetPlanPosition(double& x, double& y) override { GetWalkTarget(x, y); }
    bool BlocksLeg(CGLElement* pWorker, double x1, double y1, double x2, double y2) override;
    void PrepareLeg(CWorkerLeg& leg) override;
    bool BlocksLeg(const CWorkerLeg& leg) override;
    bool GetLegPlace(double& x, double& y, double& dReach) override;
    bool StandsInWayOf(CGLElement* pWorker) override;
    void OnElementRemoved(CGLElement* pElement) override;
    // The devices it worked with that the undo history kept and gives back are its devices
    // again, where it has taken no other since.
    void OnElementReturned(CGLElement* pElement) override;
    void OnKeptElementDestroyed(const CGLElement* pElement) override;
    // The members that name a device or a load it works with, which forget an element that
    // leaves the model.
    std::array<CGLElement**, 12> DeviceReferences();
    // Leaving a rectify device plans the walk anew: the stored move restarts once the walking
    // step that left the device is over.
    void OnLeftRectifyDevice(CGLElement* pDevice) override;
    // Starts the stored move again (its device side, cell, insertion point or climb); false when
    // no move is stored.
    bool RestartStoredMove();

    // ---- Movable stocks ----
    // A movable stock opens its one aisle at a bank on request. A walk into it ends at the end
    // of the bank's aisle, where the worker asks for the aisle and waits (halted) until the
    // racks stand; it then walks along the aisle to the cell. A walk out of it ends at the end
    // of the aisle it stands in, where the worker releases the stock and walks on. These stops
    // are the passage: its count of stops still to come, its stage (what the next or current
    // stop does), the target's bank as text and the name of the stock of the stop.
    enum : int
    {
        PASSAGE_NONE = 0,
        PASSAGE_LEAVE = 1, // the stop leaves the stock the worker stands in
        PASSAGE_ENTER = 2, // the stop asks the target stock for the aisle of the bank
    };
    // The walk to (bank, bay) of the named element when it, or the stock the worker stands in,
    // is a movable stock: along the open aisle, or through the passage stops it needs. Nothing
    // happens when neither is one. The face point and arm targets are the caller's.
    void WalkToCellOfMovableStock(const std::string& strName, int nBank, int nBay);
    // A walk to a point from inside a movable stock: out through its aisle's end, where the
    // stock is released, then on to the point.
    void WalkIntoMovableStock(float x, float z, float y, float fx, float fz, float fy);
    // The movable stock whose aisle is open for the worker and that the via-point names; null
    // when the worker does not stand in one.
    CGLMovableStock* GetMovableStockStoodIn();
    // Leaving the model: the movable stocks it waits for or stands in forget its requests.
    void LeaveMovableStocks();
    int GetPassageCount() const { return m_nPassageCount; }
    const std::string& GetPassageElementName() const { return m_strPassageElement; }

    // ---- Stock aisles: exits and entrances ----
    // A walk to a cell of another aisle (of this stock or of another stock with aisles) leaves
    // the worker's aisle through one of its exits and enters the target aisle through one of its
    // entrances, waiting there for the entrance's access. True when such a route was started
    // (arrival values a1 to a4 and the side are those of the direct walk); false: walk directly.
    bool GoViaStockEntrances(CGLElement* pTarget, float a1, float a2, float a3, float a4,
                             int nSide);
    // The element is a stock with aisles and the aisle of (bank, bay) has an exit (entrance).
    static bool HasAisleExit(CGLElement* pStock, int nBank, int nBay);
    static bool HasAisleEntrance(CGLElement* pStock, int nBank, int nBay);
    // The walks to the chosen exit or entrance: the final goal (X, height, depth) and facing
    // point of the last leg are kept for the arrivals, the goal is in front of the point.
    void GoToExitOfStock(const std::string& strAisle, float gx, float gh, float gz, float fx,
                         float fh, float fz, float ex, float ez);
    void GoToEntranceOfStock(const std::string& strAisle, float gx, float gh, float gz, float fx,
                             float fh, float fz, float ex, float ez);
    // Their shared parts: the final goal kept and the leg's keyword and number set; the planned
    // walk to (ex, ez) facing the point's centre.
    void BeginStockRouteLeg(const float afFinal[6], const char* pszKeyword, int nLeg);
    void WalkToStockPoint(CGLElement* pPoint, float ex, float ez);
    // The ends of those walks: the exit gives the worker's access back and the walk goes on to
    // the entrance or to the target; the entrance admits the worker (false: not yet, the worker
    // waits with work flag 0x400) and the walk goes on to the cell. dTime is the time left in the
    // sub-step.
    void ArriveAtStockExit();
    bool ArriveAtStockEntrance(double dTime);
    // Which leg of such a route is walked: 0 none, 1 to an exit, 2 to an entrance.
    enum : int
    {
        ROUTE_LEG_NONE = 0,
        ROUTE_LEG_EXIT = 1,
        ROUTE_LEG_ENTRANCE = 2,
        ROUTE_LEG_DIRECT = 3, // a cell walk that goes straight, set while it starts
    };
    int GetStockRouteLeg() const { return m_nStockRouteLeg; }
    CGLElement* GetExitPoint() const { return m_pExitPoint; }
    CGLElement* GetEntrancePoint() const { return m_pEntrancePoint; }
    std::string GetWorkerLinkText() override { return m_strHomeManager; }
    // Leaving the model: the device whose access the worker holds is freed, the carried loads
    // leave with it, the held one is let go, the area left and a climb in progress ended.
    void OnRemovedFromDocument() override;
    // The access the worker holds at its device in work, given back under text slot 48.
    void ReleaseDeviceAccess();
    void RemoveCarriedLoads();

    CWorkerResearchParam& GetResearchParam() { return *m_pResearch; }
    CGotoAction& GetGotoAction() { return *m_pGoto; }
    // The time chart's figures of the walking action: the largest distance walked under one
    // key and the number of keys.
    double GetMaxDistance() const;
    int GetDistanceCount() const;
    CPointListClimbAction& GetClimbAction() { return *m_pClimb; }
    CLocationRouteMaker& GetRouteMaker() { return *m_pRouteMaker; }
    // The location route tool of the view commands (1 the storing list, else the retrieval
    // list): the worker resets for run, keeps its new routes through the tool and resets again.
    void MakeRoutePreview(int nKind);
    std::deque<std::string>& GetAnswerNames() { return m_AnswerNames; }
    CGLElement* GetChosenElement() const { return m_pChosen; }
    void SetChosenElement(CGLElement* p) { m_pChosen = p; }
    void SetTargetDevice(CGLElement* p) { m_pTargetDevice = p; }
    // The element a cell or stock line names (text slot 44), as its start found it: the target
    // device can be a crane cell's station instead. A worker read from a file keeps none and
    // finds it by that name once.
    CGLElement* GetNamedDevice();
    void SetWorkState(int n) { m_nWorkState = n; }

    // Ends the worker's current activity and makes it idle; 1.
    virtual int ReturnToIdle();
    // Wakes a worker halted for a report with the report's text; 1.
    virtual int ResumeFromReport(const std::string& strReport);
    // Wakes a worker waiting at a movable stock (the aisle opened or was released); the worker
    // engine replans its walk through the stock. Both arguments are for the log only.
    virtual int ContinueAfterPassage(const std::string& strText, int nValue);
    // What the last passage call said ("OPEN_DOOR", "RELEASE_STOCK"); empty before any.
    const std::string& GetPassageText() const { return m_strPassageText; }

    // Empties the memo, the memory queues and the pre-picking settings and clears the
    // condition flags.
    int ResetForRun() override;
    // The worker's own memo (single values of its memory): mode 0 reads, 1 writes (not under an
    // empty key), 2 removes (an empty key empties it).
    bool GetAttributeValue(int nMode, const std::string& strKey, std::string& strValue) override;
    // Queues of texts by key, independent of the memo's single values.
    std::deque<std::string>* FindMemoryQueue(const std::string& strKey);
    std::deque<std::string>& GetMemoryQueue(const std::string& strKey); // made when missing
    void RemoveMemoryQueue(const std::string& strKey); // an empty key removes every queue
    // By a temporary placement station's name, the case this worker last delivered into there:
    // the worker's second text map, which the model keeps, so that a reopened worker fills the
    // same case; emptied at the run reset.
    CTextMap& GetStationCases() { return m_KeptNames; }

    // The worker's texts by index (0 .. STATUS_TEXT_COUNT - 1); other indexes read "" and
    // write nothing.
    enum : int
    {
        STATUS_TEXT_COUNT = 70,
        TEXT_KEYWORD = 47,
        TEXT_ACCESS_NAME = 48,
        TEXT_LOAD_STYLE = 60,
        TEXT_STYLE = 62,
        TEXT_MANAGER = 63,
        TEXT_WORK_COUNTS = 17,
        TEXT_WORK_VALUES = 18,
        TEXT_PREPICK_BARCODE = 21,
        TEXT_PREPICK_DESTINATION = 22,
        TEXT_PREPICK_SORTING = 23,
        TEXT_PREPICK_KEY = 24,
        TEXT_ORDER_ID = 38,
        TEXT_PREPICK_MEMO_KEY = 41,
        TEXT_PREPICK_MEMO_VALUE = 42,
        TEXT_TARGET_DEVICE = 44,
        TEXT_FLOOR = 50,
    };
    const std::string& GetStatusText(int nIndex) const;
    void SetStatusText(int nIndex, std::string strText);
    // Bit 1 of the work-flags word: picked loads take the pre-picking texts 21 to 24.
    enum : unsigned
    {
        WORK_FLAG_PREPICKING = 1,
    };
    unsigned GetWorkFlags() const { return m_nWorkFlags; }
    void SetWorkFlags(unsigned nFlags) { m_nWorkFlags = nFlags; }

    // Shows the worker's one variables window, made on first use, with the values of the
    // moment. False when a window was wanted and could not be made; a program without windows
    // (a headless run) shows nothing and answers true.
    bool ShowVariablesDialog();
    // The lines of the variables window: " *** parameters at Global ***" and the global
    // variables, " *** parameters at NAME ***" and the worker's; sorted, so the two headers
    // (which begin with a blank) come first. A list variable reads "(list of CLASS)" with its
    // first element's class (no line for an empty list), another object "(object of CLASS)".
    std::vector<std::string> DescribeVariables();
    // The window the program's views make for a worker; installed by the views.
    class IVariablesWindow
    {
    public:
        virtual ~IVariablesWindow() = default;
        virtual void ShowAndRefresh() = 0;
    };
    using VariablesWindowFactory = std::unique_ptr<IVariablesWindow> (*)(CGLInstructionListMan&);
    static void SetVariablesWindowFactory(VariablesWindowFactory factory);
    IVariablesWindow* GetVariablesWindow() const { return m_pVariablesWindow.get(); }
    // EDIT_LOCATION's modal prompt: the proposed code, and the job data shown read-only with it.
    struct SLocationInput
    {
        std::string strLocation, strEmployeeCode, strJobArea, strJobType, strJobProcess,
            strProductInfo;
    };
    // The location dialog of the shell; without one the message host asks for the code. True
    // with the edited code in strLocation on OK.
    using LocationInputHandler = bool (*)(SLocationInput&);
    static void SetLocationInputHandler(LocationInputHandler handler);
    static bool AskForLocation(SLocationInput& input);

    // Arguments: the parameter's text, or with nPart >= 0 its nPart-th "."-separated part; a
    // part that names a variable gives the variable's value, a literal the whole text. Absent
    // parameters and variables read as "", 0, FALSE and 0.0. The typed getters always take a
    // part (a negative nPart counts as 0).
    static std::string GetDottedPart(std::string_view strText, int nPart);
    std::string GetArgString(const CMessage& line, std::string_view strName, int nPart = -1);
    int GetArgInt(const CMessage& line, std::string_view strName, int nPart = 0);
    bool GetArgBool(const CMessage& line, std::string_view strName, int nPart = 0);
    float GetArgFloat(const CMessage& line, std::string_view strName, int nPart = 0);
    // True with the variable name in strOut when the argument's part names a variable; else
    // false and strOut unchanged.
    bool GetVariableArgName(const CMessage& line, std::string_view strName, std::string& strOut,
                            int nPart = 0);
    // A variable's value for a "@" or "%" text, else the text itself.
    void ResolveValueText(std::string_view strText, std::string& strOut);

    // Results: written into the variable named by the argument's first part; an argument that
    // is empty or a literal writes nothing.
    void SetStringVariable(const CMessage& line, std::string_view strName,
                           std::string_view strValue);
    void SetIntVariable(const CMessage& line, std::string_view strName, int nValue);
    void SetFloatVariable(const CMessage& line, std::string_view strName, float fValue);
    void SetBoolVariable(const CMessage& line, std::string_view strName, bool bValue);
    // The worker's own table holds the object under the name as given; 1.
    int SetListVariable(std::string_view strVarName, CObject* pObject);

    // The reason a failing command gives for its line in its own words (a database's): the
    // report of the line that was not carried out says it after the common text.
    void SetLineFailureReason(std::string strReason)
    {
        m_strLineFailureReason = std::move(strReason);
    }
    // Reports the line of the keyword as not carried out, with the reason its command gave (which
    // goes with the report); stops the run.
    void ReportFailedLine(const std::string& strKeyword);

    // The condition flag: a test stores its result, inverted once after SetNotFlag.
    void SetConditionResult(bool bResult);
    bool GetConditionResult() const { return (m_nConditionFlags & CONDITION_RESULT) != 0; }
    void SetNotFlag(bool bNot)
    {
        m_nConditionFlags =
            bNot ? m_nConditionFlags | CONDITION_NOT : m_nConditionFlags & ~CONDITION_NOT;
    }

    // Answers to a request: the request queues the names of the variables that receive the
    // answer's values, in order, and remembers the element it asked. Only that element's
    // answers are taken; a value for which no name is queued is dropped. Each answer makes the
    // worker idle. The location answers convert the code into a device and a location (two
    // more names); a failed conversion drops those two names and answers false.
    // No element of this program answers through them yet (no host partner is built): they
    // are the interface an answering device calls.
    void QueueAnswerNames(const std::string& strQueried, const std::vector<std::string>& names);
    bool ReceiveEntryLocation(CGLElement* pFrom, const std::string& strCode);
    bool ReceiveEntryLocation2(CGLElement* pFrom, const std::string& strCode);
    bool ReceivePickingLocation(CGLElement* pFrom, const std::string& strCode,
                                const CPickingInfo& pickingInfo, bool bFlag);
    bool ReceiveShippingLocation(CGLElement* pFrom, const std::string& strCode, bool bFlag);
    bool ReceivePickingLocationList(CGLElement* pFrom, const std::string& strCode,
                                    const CObList& pickingInfos, bool bFlag);
    bool ReceivePickingList(CGLElement* pFrom, const CObList& pickingInfos, int nCount);
    bool ReceivePickingList2(CGLElement* pFrom, const CObList& pickingInfos);
    bool ReceiveDeliveryList(CGLElement* pFrom, const CObList& deliveryInfos, bool bFlag);
    bool ReceiveLabelList(CGLElement* pFrom, const CObList& labels);
    bool ReceiveTextAndPickingList(CGLElement* pFrom, const std::string& strText,
                                   const CObList& pickingInfos);
    bool ReceiveText(CGLElement* pFrom, const std::string& strText);

    // The target of a line's "Device" and "Location" (a stock's cell where the location names
    // one): false when they do not resolve (reported by the resolver). The element (possibly
    // none) becomes the target device, the "Floor" argument status text 50 and the name status
    // text 44; an empty location reads "00-00-00"; the worker's state becomes 1 (go there).
    // False too when the device is on another floor and a stairway move was put ahead of the
    // current line (which runs again after it).
    bool ResolveDeviceOnFloor(const CMessage& line, CGLElement*& pDevice, std::string& strDevice,
                              std::string& strLocation, int nSearch);
    // The floor index of a lifter floor text: its leading number less 1 ("2F" is 1, "10F" 9).
    static int LifterFloorIndex(const std::string& strFloor);
    // The floor (0-based) the worker must be on to work at the device: a lifter's is the one
    // its line's "Floor" names (status text 50), any other device's its own.
    int FloorOfTarget(CGLElement* pDevice) const;
    CGLElement* GetTargetDevice() const { return m_pTargetDevice; }
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }

    // Handling at a device. Workers of forms 0, 20 and 21 take no handling time.
    enum : int
    {
        STATE_GO_TO_TARGET = 1,
        STATE_HANDLING = 4,
        STATE_HANDLED = 8,
    };
    int GetWorkState() const { return m_nWorkState; }
    bool HasHandlingTime();
    // The timers of the handling (kind 2, before the work) and waiting (kind 1, after it)
    // phases; a run takes what it needs of fTime and leaves the rest there, true when over.
    void StartWorkTimer(int nKind, float fSeconds);
    bool RunWorkTimer(float& fTime);
    // A command that hands over in parts spends the before-the-work time of its line again
    // before each further part: false when the line set none.
    bool RearmBeforeWorkTimer();
    // The re-armed time runs out (at once when none is pending); false while it runs.
    bool RunRearmedBeforeWorkTimer(float& fTime);
    // The arrival at the device (the approach step): 0 while the before-the-work timer runs;
    // else the arrival is traced, the work texts are filled, the carried pieces are kept as the
    // handled count and returned, and the state becomes 4.
    int FinishHandlingPhase(float& fTime);
    // The end of the work at the device (the leave step): the state becomes 8 once the
    // after-the-work timer has run out (at once without handling time).
    void FinishWaitingPhase(float& fTime);
    int GetHandledCount() const { return m_nArrivalInt; }
    // The work texts of what the worker carries: 17 "pieces,units,inner packs,keys,maps" and 18
    // its name-value text.
    void FillWorkTexts();
    // Text 17 of what the worker carries now: "pieces,units,inner packs,keys,maps".
    std::string GetCarriedWorkCountsText();
    int GetCarriedPieceCount() { return CountPieces(); }
    // The keys of the carried loads' named values, each followed by ";".
    std::string GetCarriedKeysText();
    // The carried loads' two key maps: the first with ";" after each key, "," after every fifth
    // and at its end, then ",", then the second with ";" after each key.
    std::string GetCarriedMapsText();

    // The load the worker is handling: the load in hand, else the head of its work list, else
    // of its second work list; none when it carries nothing.
    CGLElement* GetCurrentWork();

    // Removes and gives back what GetCurrentWork names; none when the worker carries nothing.
    CGLElement* TakeCurrentWork();
    // Level 0 is the worker itself. At level 1 the load in hand answers when its key of the
    // kind equals strKey, or the key is empty or "UNKMOWN"; above level 1 the load in hand is
    // searched one level lower. Then the work list and the second work list.
    CGLElement* FindWork(int nDepth, const std::string& strKey, int nRemove, int nKeyKind) override;
    // Sums over the carried loads and the load in hand; -1 as soon as one answers -1.
    int CountPieces() override;
    int CountItems(const std::string& strKey, const std::string& strKey2) override;
    void FillDataMaps(CTextCountMap& map1, CTextCountMap& map2, int nKind) override;
    void CopyAttributesTo(const CInsertionOrderedMap<std::string>& codes) override;
    void CopyAttributesFrom(CInsertionOrderedMap<std::string>& codes) override;
    int IsInnerPack() override;
    int CountUnits(const std::string& strKey) override;
    // With exactly one name the worker's figure becomes the mesh of that file, sized to the
    // worker; any other count changes nothing and answers the count less one.
    int ReadDataFile(int nCount, const std::vector<std::string>& names) override;

    // Values the next load taken receives (settings) and the variables that receive its values
    // (information): one bit per kind, texts by slot (21 each). Each set is used once.
    enum : unsigned
    {
        PICKUP_BARCODE = 0x1,
        PICKUP_MAX_VOLUME = 0x2,
        PICKUP_MAX_COUNT = 0x4,
        PICKUP_SORTING_CODE = 0x8,
        PICKUP_BRANCH_CODE = 0x20,
        PICKUP_DESTINATION = 0x40,
        PICKUP_LOCATION = 0x80,
        PICKUP_ROUTE = 0x100,
        PICKUP_SIZE = 0x200,
        PICKUP_ROTATION = 0x400,
        PICKUP_SCALE = 0x800,
        PICKUP_BATCH = 0x1000,
    };
    void SetPickupSetting(unsigned nBit, int nSlot, const std::string& strText);
    void SetPickupInformation(unsigned nBit, int nSlot, const std::string& strVarName);
    unsigned GetPickupSettingsMask() const { return static_cast<unsigned>(m_nLoadSettings); }
    unsigned GetPickupInformationMask() const { return static_cast<unsigned>(m_nLoadMask); }
    void ApplyPickupSettings(CGLElement* pLoad);
    void StorePickupInformation(CGLElement* pLoad);
    // The pre-picking texts 21-24 go into a picked load while work flag 1 is set.
    void ApplyPrePickingSettings(CGLElement* pLoad);
    // What every taking of a load does: pre-picking, then information copy, then settings.
    void ApplyLoadTakingSettings(CGLElement* pLoad);

    // Answers with texts (into the variables named by texts 51 and 50) and with a list (appended
    // to the list variable named by text 7). Only the element queried is heard; the worker then
    // turns idle. False when the answer was not taken.
    bool ReceiveTextAnswer(CGLElement* pFrom, const std::string& strText1,
                           const std::string& strText2);
    bool ReceiveListAnswer(CGLElement* pFrom, const std::vector<std::string>& texts);
    // Picking count and loose-goods unit of the handling commands.
    int GetRequestCount() const { return m_nBaraCounter1; }
    void SetRequestCount(int n) { m_nBaraCounter1 = n; }
    int GetFromChildLevel() const { return m_nChildLevel; }
    void SetFromChildLevel(int n) { m_nChildLevel = n; }
    int GetToChildLevel() const { return m_nToChildLevel; }
    void SetToChildLevel(int n) { m_nToChildLevel = n; }
    int GetOuterCount() const { return m_nOuterCount; }
    void SetOuterCount(int n) { m_nOuterCount = n; }
    int GetLooseUnitCount() const { return m_nBaraCounter2; }
    void SetLooseUnitCount(int n) { m_nBaraCounter2 = n; }
    int GetUnitCounter() const { return m_nStoredInt; }
    void SetUnitCounter(int n) { m_nStoredInt = n; }
    // The case measures (length, width, height) the case-picking commands keep for their
    // arrivals: float settings 0 to 2, which the model keeps.
    float* GetCaseMeasures() { return &m_aFloatSettings[0]; }
    void SetStackHeight(float f) { m_fStackHeight = f; }
    // Loads delivered into stock cells (the delivered count).
    int GetDeliveredCount() const { return m_nDeliveredCount; }
    // ---- Commands at stock cells ----
    // The cell the last cell move went to (bank, bay, level).
    const int* GetWorkCell() const { return m_anCellInWork; }
    void AddDeliveredCount(int n) { m_nDeliveredCount += n; }
    // The request-record columns by role (empty: each role's own position) and the picking
    // pattern handed on with replenishment requests.
    const std::vector<std::int32_t>& GetIndexTable() const { return m_aIndexTable; }
    const CPickingPatternInfo* GetPickingPattern() const { return m_pPickingPattern; }
    // The pattern a job manager hands on with a job; the worker owns it (none: no pattern).
    void SetPickingPattern(CPickingPatternInfo* pPattern);
    int GetStockPickCount() const { return m_nStockPickCount; }
    void SetStockPickCount(int n) { m_nStockPickCount = n; }
    // The pack unit of the product pick-ups (0 bara, 1 inner, 2 outer): the record's
    // location-pick integer, so that a worker reopened on the way picks in the same unit.
    int GetPackUnit() const { return m_nLocationPickInt; }
    void SetPackUnit(int n) { m_nLocationPickInt = n; }
    // The measures (length, width, height) the case-picking commands keep for their arrivals:
    // of the loose pieces (float settings 6 to 8, the piece size the product-code commands use)
    // and of the item case (3 to 5), kept in the model as the case measures are.
    float* GetBaraMeasures() { return &m_aFloatSettings[6]; }
    float* GetItemCaseMeasures() { return &m_aFloatSettings[3]; }
    // A copy of the order line an order-driven command works on (kept while the line runs, so
    // a variable changed meanwhile cannot take it away); none before the first. It is the
    // record's XML record in work, so a worker reopened on the way still has its line.
    CObject* GetOrderRecord() const { return m_pXmlRecord; }
    void SetOrderRecord(std::unique_ptr<CObject> pRecord);

    // The worker's own variables, linked to its document's global table.
    CParametersOfILM& GetVariables();
    // The lines of the current job still to run, the next one first. Control-flow commands
    // rewrite it.
    CLineList& GetPendingLines() { return m_PendingLines; }

    // ---- Flags of the worker-setting commands ----
    // Read by the worker's load-handling commands: keep the place at the next target, take no
    // load at the next pickup, hold the device's access on arrival (a bit of the work flags).
    bool IsKeepPosition() const { return m_bKeepPosition; }
    void SetKeepPosition(bool b) { m_bKeepPosition = b; }
    bool IsNoWorkAtPickup() const { return m_bNoWorkAtPickup; }
    void SetNoWorkAtPickup(bool b) { m_bNoWorkAtPickup = b; }
    // The jobs kept for the worker to do later, those its manager holds for it included.
    std::size_t GetKeptJobCount() const;
    // Deletes the kept jobs.
    void ClearOwnedQueue();
    bool IsLockAtArrival() const { return (m_nWorkFlags & WORK_FLAG_ACCESS_HELD) != 0; }
    void SetLockAtArrival() { m_nWorkFlags |= WORK_FLAG_ACCESS_HELD; }
    float GetCollisionRangeY() const { return GetFloatSetting(31); }
    void SetCollisionRange(float fRadius, float fRangeY)
    {
        SetFloatSetting(14, fRadius);
        SetFloatSetting(31, fRangeY);
    }

    // ---- Floor moves ----
    // The ways between floors the job declared; kept until the run is reset.
    CManFloorMoveManager& GetFloorMoveManager() { return *m_pFloorMoves; }
    // While on, walk targets are the worker's own place, so no floor move is made.
    bool IsFixedPosition() const { return m_bFixedPosition; }
    void SetFixedPosition(bool b) { m_bFixedPosition = b; }
    // The one-shot special status "no_error".
    bool HasNoErrorStatus() const { return m_bNoErrorStatus; }
    void SetNoErrorStatus(bool b) { m_bNoErrorStatus = b; }
    // The line a floor move put off; it is among the pending lines, not the worker's own.
    const CMessage* GetPostponedLine() const { return m_pPostponedLine; }
    void SetPostponedLine(const CMessage* p) { m_pPostponedLine = p; }

    // ---- Line engine ----
    // What a start handler answers the line executor.
    enum : int
    {
        LINE_ACCEPTED = 0,
        LINE_FAILED = 1,
        LINE_DONE = 4,
    };
    // What the state steps and the arrival dispatch answer the sub-step loop.
    enum : int
    {
        STEP_CONTINUE = 0,
        STEP_ERROR = 3,
        STEP_END_TICK = 5,
        STEP_CONTINUE_AFTER_ARRIVAL = 6,
        STEP_INTERRUPTED = 7,
    };
    // Step flags beyond leave (1) and approach (2).
    enum : int
    {
        STEP_FLAG_LEAVE = 1,
        STEP_FLAG_APPROACH = 2,
        STEP_FLAG_SIDEWAYS = 4,
        STEP_FLAG_RIGHT_HAND = 0x10,
        STEP_FLAG_LEFT_HAND = 0x20,
        STEP_FLAG_HAND_RAISED = 0x40,
        STEP_FLAG_KEEP_HANDS = 0x80,
    };
    enum : unsigned
    {
        WORK_FLAG_CASE_STEP = 32,
        WORK_FLAG_CARRIER_STEP = 128,
        WORK_FLAG_PICK_SIDE = 256,
        WORK_FLAG_ACCESS_HELD = 0x200,
        WORK_FLAG_ACCESS_WAIT = 0x400,
    };
    // A start handler: the worker, the line and the started flag (preset to 0).
    using StartHandler = int (*)(CGLInstructionListMan& worker, CMessage& line, int& nStarted);
    // An arrival handler: the worker, the time left in the sub-step and the done flag (preset
    // to 0).
    using ArrivalHandler = int (*)(CGLInstructionListMan& worker, float& fTime, int& nDone);
    // The worker's two keyword tables, shared by every worker: table A (first phase) and table B
    // (at the device). Commands of later handler groups add their rows in their own blocks of
    // BuildWorkerCommandTable and BuildArrivalCommandTable. Built once for all workers rather
    // than at each worker's set-up: they never change, so every worker would hold the same rows.
    static StartHandler FindStartHandler(const std::string& strKeyword);
    static ArrivalHandler FindArrivalHandler(const std::string& strKeyword);
    static std::size_t GetStartHandlerCount();
    static std::size_t GetArrivalHandlerCount();

    // A line handed to the worker goes to the end of its line queue, whoever hands it over (a
    // sender that knows the worker only as an element too).
    void ReceiveTransportInstruction(CMessage* pLine) override;
    void ReceiveTransportInstruction(std::unique_ptr<CMessage> pLine);
    // The head of the line queue (the caller owns it), none when the queue is empty.
    std::unique_ptr<CMessage> FetchNextLine();
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ExecuteCurrentLine(float fDt);
    int ExecuteArrivalCommand(float& fTime, int& nDone);
    int StartNextLine(float& fTime);
    // Rests where nothing is left to do (see StartNextLine): true where it rested.
    bool TryRest(float fTime);
    void ResetStepState(int nKind);
    // Whether the state of a line stands as ResetStepState(0) leaves it: an idle worker whose
    // state stands so, with no line to take, rests (StartNextLine).
    bool IsStepStateReset() const;
    // The walk's speeds and the scales' and fork's defaults, which every reset applies afresh.
    void ApplyStepSettings();
    void SetIdle(int nKind);
    bool TryInsertFloorMove(CGLElement* pDevice, CMessage* pLine);
    bool TryInsertFloorMoveToFloor(int nFloor, CMessage* pLine);
    CMessage* GetCurrentLine() const { return m_pCurrentLine; }
    int GetState() const { return m_nWorkState; }
    void SetState(int nState) { m_nWorkState = nState; }
    float GetSubStepTime() const { return m_fSubStepTime; }
    float GetLineStartTime() const { return m_fLineTimeLeft; }
    // Cleared while the worker rides a carrier: the worker is not stepped.
    bool IsStepping() const { return m_bStepping; }
    void SetStepping(bool b) { m_bStepping = b; }
    // A conveyor treats the worker as a walking worker: the room beside it is measured across
    // the loads, and a worker riding it to its end steps off there.
    int IsWorker() override { return 1; }
    // The conveyor the worker rode has let go of it at its output point (world X, height,
    // depth): the worker stands there and steps itself again.
    void SetPositionAndActivate(CGLElement* pConveyer, float x, float z, float y) override;
    bool GetErrorMarker() const { return m_bErrorMarker; }
    int GetStairwayFlag() const { return m_nStairwayInserted; }
    // The step flags of the mask cleared or set, the others kept; both answer the new word.
    int ClearStepFlags(int nMask) { return m_nStepFlags &= ~nMask; }
    int SetStepFlags(int nMask) { return m_nStepFlags |= nMask; }
    // The wait of WAIT (length and elapsed seconds).
    void StartWait(float fSeconds);
    float GetWaitLength() const { return m_fWaitLength; }
    float GetWaitElapsed() const { return m_fWaitElapsed; }
    // Resumes a set-aside job after this delay once the line queue runs empty.
    float GetResumeDelay() const { return m_fResumeDelay; }
    void SetResumeDelay(float f) { m_fResumeDelay = f; }
    int GetResumedFlag() const { return m_nResumed; }
    void SetResumedFlag(int n) { m_nResumed = n; }
    // The arrival phase of the current line (looked up in table B when the line starts).
    void SetArrivalHandler(ArrivalHandler pfn) { m_pfnArrival = pfn; }

    // ---- Set-aside jobs ----
    // A job put aside when its arrival was interrupted: what the worker held and carried, the
    // line of the command it was on, the job's lines still to run, the job manager to tell and
    // the delay before the job is taken up again.
    struct SWorkContext
    {
        CGLElement* pHeld = nullptr;
        CElementList work1, work2;
        std::unique_ptr<CMessage> pLine;
        CLineList lines;
        std::string strManager;
        float fWaitingTime = 0.0f;
    };
    // Pushes the current job; its line and its lines still to run leave the worker with it.
    void SaveWorkContext();
    // Pops the last job and makes it the worker's again; false when none is saved. The hand and
    // work lists get their loads back (what the worker carries meanwhile is kept behind them),
    // the current line is replaced, text slot 61 and the resume delay come back.
    bool RestoreWorkContext();
    // Saves the job, lets go of its loads and lines (they stay in the saved job) and tells the
    // job manager of text slot 61 that the worker is back home.
    void AbandonWork();
    // Drops every saved job (the run reset): its lines are deleted, its loads left alone.
    void FreeWorkContexts();

    // ---- Children of the worker and of the carriers it handles ----
    // Where FindChildByBarCode found a load: the hand, the second hand, the work list at a
    // position; a pallet's own lists answer the work list or its second list.
    enum : int
    {
        CHILD_IN_HAND = 1,
        CHILD_IN_SECOND_HAND = 2,
        CHILD_IN_WORK_LIST = 3,
        CHILD_IN_SECOND_LIST = 4,
    };
    // The load of that barcode in the container (the worker itself, a pallet or a pallet of
    // loose goods), with where it was found; none when there is no such load. Nothing moves.
    CGLElement* FindChildByBarCode(CGLElement* pContainer, const std::string& strCode,
                                   int& nPosition, int& nKind);
    // Takes out what FindChildByBarCode found there; none when the place is empty. The child
    // deliveries find and take their load by FindWork and the carrier's own bar-code take, which
    // serve every kind of carrier, so nothing in a run calls these two.
    CGLElement* DetachChild(CGLElement* pContainer, int nPosition, int nKind);
    // Takes every load of the container whose destination is strDestination and whose
    // destination pallet barcode is strDestBarCode (an empty key matches all) and appends it
    // to out; the number taken. On the worker the load in hand, or else its work list.
    int CollectChildrenByKeys(CGLElement* pContainer, const std::string& strDestination,
                              const std::string& strDestBarCode, CElementList& out);
    // ---- Product-code work: cases, carriers and pieces ----
    // What the first phase of a product-code command keeps for its arrival. The texts live in
    // the per-line text slots below; the numbers in record fields of their own.
    enum : int
    {
        TEXT_CARRIER_BARCODE = 19,
        TEXT_CASE_REF_DEVICE = 20,
        TEXT_CARRIER_REF_DEVICE = 25,
        TEXT_CASE_SELECTION = 26,
        TEXT_MISSING_TYPE = 27,
        TEXT_CASE_GEN_LOG = 28,
        TEXT_CARRIER_GEN_LOG = 29,
        TEXT_ITEM_CASE_BARCODE = 30,
        TEXT_CASE_BARCODE = 54,
        TEXT_CASE_TYPE = 56,
        TEXT_PRODUCT_CODE = 57,
        TEXT_PICKING_TYPE = 60,
    };
    enum : int
    {
        CASE_OPTION_VOLUME = 1,     // "CaseSelectionType" "VOLUME": volume rules
        CASE_OPTION_PIECE_SIZE = 2, // "BaraSizeFlag": the piece size is the line's
    };
    int GetCaseMaxCount() const { return m_nItemInt1; }
    void SetCaseMaxCount(int n) { m_nItemInt1 = n; }
    double GetCaseMaxVolume() const { return m_dItemDouble; }
    void SetCaseMaxVolume(double d) { m_dItemDouble = d; }
    double GetCaseVolumeRatio() const { return m_dItemFactor; }
    void SetCaseVolumeRatio(double d) { m_dItemFactor = d; }
    int GetCarrierMaxCount() const { return m_anItemInts[0]; }
    void SetCarrierMaxCount(int n) { m_anItemInts[0] = n; }
    int GetCarriersPerCell() const { return m_anItemInts[1]; }
    void SetCarriersPerCell(int n) { m_anItemInts[1] = n; }
    int GetCaseOptions() const { return m_anItemInts[2]; }
    void SetCaseOptions(int n) { m_anItemInts[2] = n; }
    bool UsesVolumeRules() const { return (m_anItemInts[2] & CASE_OPTION_VOLUME) != 0; }
    bool UsesPieceSize() const { return (m_anItemInts[2] & CASE_OPTION_PIECE_SIZE) != 0; }
    float GetCaseGenerationTime() const { return m_fItemStep2Time; }
    void SetCaseGenerationTime(float f) { m_fItemStep2Time = f; }
    float GetCarrierGenerationTime() const { return m_fItemStep1Time; }
    void SetCarrierGenerationTime(float f) { m_fItemStep1Time = f; }
    int GetCasesToGenerate() const { return m_anItemCounters[0]; }
    void SetCasesToGenerate(int n) { m_anItemCounters[0] = n; }
    int GetCarriersToGenerate() const { return m_anItemCounters[1]; }
    void SetCarriersToGenerate(int n) { m_anItemCounters[1] = n; }
    // Pieces picked or delivered so far in the current product-code line.
    int GetDoneCount() const { return m_anItemCounters[2]; }
    void SetDoneCount(int n) { m_anItemCounters[2] = n; }
    // The time spent in the current generation: the timed wait's elapsed time, which the model
    // keeps, so that a worker reopened in the middle of a generation waits for the rest only.
    float GetGenerationElapsed() const { return m_fWaitElapsed; }
    void SetGenerationElapsed(float f) { m_fWaitElapsed = f; }
    // The cell the line named (0, 0, 0: none).
    void SetExplicitCell(int nBank, int nBay, int nLevel)
    {
        m_anExplicitCell[0] = nBank;
        m_anExplicitCell[1] = nBay;
        m_anExplicitCell[2] = nLevel;
    }
    bool HasExplicitCell() const
    {
        return m_anExplicitCell[0] != 0 || m_anExplicitCell[1] != 0 || m_anExplicitCell[2] != 0;
    }
    // The piece volume: the line's piece size with the piece-size option, else the load's size.
    double PieceVolumeOf(CGLElement* pLoad);
    // Free room of a case for n pieces by the count or volume rules; n when unlimited.
    int FreeRoomOfCase(CGLElement* pCase, int n, double dPieceVolume);
    // The cases (carriers of loose goods) of the worker at that level whose barcode is the key
    // (an empty key or "UNKNOWN" takes all), in order.
    void CollectOwnCases(int nLevel, const std::string& strKey, CElementList& out);
    // The target's loads at that level with the barcode (at a stock those of the cell in work).
    void CollectTargetLoads(int nLevel, const std::string& strKey, CElementList& out);
    bool CountCasesNeeded();
    bool CountCarriersNeeded();
    // The timed generations of the two item steps: fTime in and out; true once complete.
    bool StepCaseGeneration(float& fTime);
    bool StepCarrierGeneration(float& fTime);
    void GenerateCasesForPickup();
    void GenerateCasesAtTarget();
    void GenerateCarriersAtTarget();
    // The picked load's pieces into the candidate cases; what finds no room stays in it. The
    // pieces left in it: 0 when a case took the load itself (a case may merge it into a carton
    // of its own, which leaves it held by no one) or new cartons took all its pieces.
    int PutPiecesIntoCases(CGLElement* pPicked);
    int CountDeliverablePieces();
    bool TakePiecesFromCarriers(int nLevel, const std::string& strProduct, int n,
                                CGLElement*& pTaken);
    bool GetPieceSizeFromCarriedCase(int nLevel, const std::string& strProduct);
    // New cases holding n generated pieces of the product, appended to the list.
    void GenerateMissingPieces(CElementList& list, int n);
    // The stock cell that the Location of a product-code line names (0, 0, 0: none, the stock
    // chooses): a text of 8 characters or with two dashes is bank-bay-level, a pick's other text
    // and a carrier delivery's text with three dashes a location code with a leading name.
    static void ParseProductLineCell(const std::string& strKeyword, const std::string& strLocation,
                                     int& nBank, int& nBay, int& nLevel);
    // The next cell of the stock a product-code line goes on to when the cells so far did not
    // complete it (the stock is the target, the line named no cell, done < requested).
    bool FindNextCell(int& nBank, int& nBay, int& nLevel);
    // The finish step's next activity: the walk to that cell; false when the line ends.
    bool ContinueAtNextCell();
    // The worker's job manager (by its manager name) makes n carriers for it: mode 0 among its
    // loads, 1 in hand; false without a manager.
    bool AskManagerForCarriers(int nMode, int n);

    // ---- Cartons made from and pieces taken out of the load in hand ----
    // No command calls these three: the picking and order commands make, fill and take their
    // loads by their own steps; they stay for callers that work on the load in hand.
    // A new carton in the model of count pieces of the product, made by the product master from
    // the load in hand (a pallet, a pallet of loose goods or a carton holding enough of the
    // product, -1 counting as unlimited): packing kind 0 loose pieces, 1 "INNER", 2 "OUTER"
    // (those two take the master's unit size); it records the worker as the last to handle it
    // and takes the held load's trace codes. False, and nothing made, otherwise.
    bool MakeCartonFromHeld(const std::string& strProduct, const std::string& strExt, int nCount,
                            int nPackKind, CGLElement*& pCarton);
    // Up to n pieces of the product taken out of the load in hand, which answers how many; a
    // carton emptied by it leaves the model and the hand. 0 with nothing in hand.
    int TakePiecesFromHeld(const std::string& strProduct, const std::string& strExt, int n);
    // A load made for an order line takes the line's route, list ID as batch ID, destination,
    // sorting code and trace code; its bar code becomes its own name.
    static void CopyLoadAttributes(CGLElement* pLoad, const COrderData& order);
    // A load picked or made for an order line takes the destination, route and bar code the
    // line gives; a field the line leaves empty keeps the load's own.
    static void ApplyOrderToLoad(CGLElement* pLoad, const COrderData& order);

    // ---- What the repacking and missing-piece procedures ask of the worker ----
    // The rows of missing pieces the worker still has to pick (owned), or none.
    CObList*& MissingList() override { return m_MissingRows.p; }
    // The load handled: the load in hand, else the head of a work list.
    CGLElement* GetCarriedLoad() override { return GetCurrentWork(); }
    // Into the hand when it is free, else carried; the mode (as it is, with its item
    // containers) changes nothing for this worker: the containers stay on the carrier.
    int TakeCarrier(CGLElement* pLoad, int nMode) override;
    // Lets go of the load wherever the worker has it (hand, second hand, work lists).
    void ReleaseCarriedLoad(CGLElement* pLoad) override;
    // Called once the missing list is used up: completed 1, then waiting 0.
    void SetCompletedState(int n) override { m_nMissingCompleted = n; }
    void SetWaitingState(int n) override { m_nMissingWaiting = n; }
    int GetMissingCompletedState() const { return m_nMissingCompleted; }
    int GetMissingWaitingState() const { return m_nMissingWaiting; }
    // One more load stored into a stock cell.
    void CountDelivered() { ++m_nDeliveredCount; }
    // The cell a stock command works on (bank, bay, level).
    int GetWorkCellBank() const { return m_anCellInWork[0]; }
    int GetWorkCellBay() const { return m_anCellInWork[1]; }
    int GetWorkCellLevel() const { return m_anCellInWork[2]; }
    std::size_t GetWorkContextCount() const { return m_WorkContexts.size(); }
    const SWorkContext* GetTopWorkContext() const
    {
        return m_WorkContexts.empty() ? nullptr : &m_WorkContexts.back();
    }
    // The worker's traces (the document's trace operation): severity, kind, text and the time
    // stamp within the sub-step.
    virtual void Trace(int nSeverity, int nKind, const std::string& strText, double dTime);
    // Every product record of every home in a label-information list gets this product.
    static void SetProductOnLabels(const CObList& labels, const std::string& strProduct);
    // Per product of the source list (CProductAmountInfo records), a new record in out with the
    // first 32 characters of its product, the amount the done list gives that product and the
    // remainder (source amount less that); answers 1. Helpers for the commands: none of those
    // built calls them yet.
    static int BuildProductAmountList(const CObList& source, const CObList& done, CObList& out);
    // The amount of the first record of the list whose product matches the code in its first
    // 32 characters, else 0.
    static int FindProductAmount(const CObList& list, const std::string& strCode);
    // Lines started since the worker was made (the benchmark reads it).
    std::uint64_t GetLinesStarted() const { return m_nLinesStarted; }
    // General lines one executor call runs before it reports a loop that never ends.
    static constexpr int MAX_GENERAL_LINES_PER_CALL = 100000;

    // ---- Device sides (walk targets, stand-off, forks) ----
    bool StartMoveToDevice(int nMode, CMessage* pLine, CGLElement* pDevice,
                           const std::string& strSide, int nPickSide, CGLElement* pLoad, int nBank,
                           int nBay, int nLevel);
    void WalkToDeviceSide(CMessage* pLine, CGLElement* pDevice, const std::string& strSide);
    void WalkToDeviceSideNamed(CMessage* pLine, CGLElement* pDevice, const std::string& strSide,
                               const std::string& strPoint);
    void WalkToOutputSide(CGLElement* pDevice, const std::string& strPoint);
    void WalkToInputSide(CGLElement* pDevice, const std::string& strPoint);
    void WalkToInsertPoint(CMessage* pLine, CGLElement* pDevice);
    void GoToDeviceCell(int nPickSide, CGLElement* pDevice, CGLElement* pLoad, CMessage* pLine,
                        int nBank, int nBay, int nLevel);
    void WalkToPoint(float x, float z, float y, float fx, float fz, float fy);
    void PlanWalkTo(float x, float y);
    void ApplyStandOff(CGLElement* pDevice, float& x, float& y, float rx, float ry);
    void SetArmTargets(float t1, float t2, float s1, float s2);
    const float* GetArmTargets() const { return m_afArmTarget; }
    const float* GetArmSpeeds() const { return m_afArmSpeed; }
    void SetArmAngles(float a, float b)
    {
        m_afArmAngle[0] = a;
        m_afArmAngle[1] = b;
    }
    const float* GetFacePoint() const { return m_afFacePoint; }
    const double* GetStandOffOffsets() const { return m_adStandOff; }
    int SetForkDirection();
    // The fork direction the form and the fork-side setting give (0, 1 or 2).
    int ForkDirectionOfSetting() const
    {
        return m_nForm != 7 ? 0 : m_nForkSide == 2 ? 2 : m_nForkSide == 1 ? 1 : 0;
    }
    int ForkDirectionFromAngle(float fAngle, float fOffset);
    int GetForkDirection() const { return m_nForkDirection; }
    int GetForkSideMode() const { return m_nForkSide; }
    void SetForkSideMode(int n) { m_nForkSide = n; }
    float GetForkAngle() const { return m_fForkTurnAngle; }
    void SetForkAngle(float f) { m_fForkTurnAngle = f; }
    float GetForkOffset() const { return m_afForkLateral[1]; }
    void SetForkOffset(float f) { m_afForkLateral[1] = f; }
    int GetCarryPose() const { return m_nCarryPose; }
    void SetCarryPose(int n) { m_nCarryPose = n; }
    void SetForkTransfer(float f) { m_fForkTransfer = f; }
    void TraceArrival();
    // "," and the text appended to each pending time-log text that is not empty.
    void AppendToPendingLogs(const std::string& strText);
    // The fields (one to five) appended the same way, as one group.
    void AppendToPendingLogs(std::initializer_list<std::string> fields);
    // Text slot nSlot becomes the line's time-log line (LogNum,LogMes,manager,fields) when the
    // line has a LogNum; otherwise the slot keeps its text. One to five fields.
    void SetTimeLogLine(int nSlot, const CMessage& line, std::initializer_list<std::string> fields);
    double GetInsertDistance() const { return m_dInsertDistance; }
    const std::string& GetViaPointName() const { return m_strViaPoint; }
    void SetViaPointName(const std::string& s) { m_strViaPoint = s; }
    int GetTimerKindSetting() const { return m_nTimerKind; }
    void SetTimerKindSetting(int n) { m_nTimerKind = n; }
    bool IsWorkTimerKind(int nKind) const { return (m_nTimerKinds & nKind) != 0; }
    bool RunBeforeWorkTimer(float& fTime);
    bool RunAfterWorkTimer(float& fTime);
    int ApproachStep(float& fTime);
    int LeaveStep(float& fTime);
    // The arrival at the end of an approach: waits for the before-the-work timer, then the
    // arrival phase; true once arrived.

private:
    // The room the figure's work leaves; picking up with a load in hand, that load (pHolder)
    // answers instead.
    float RoomOrHolder(const CGLElement* pFrom, CGLElement*& pHolder) const;
    enum : int
    {
        CONDITION_RESULT = 1,
        CONDITION_NOT = 2,
    };

    void SerializeLegacyTexts(CArchive& ar, int v, std::initializer_list<int> slots);
    void AfterRead(CArchive& ar, int v);
    // The worker's own mesh read again from its model file (a record keeps only the name).
    void ReloadModelFromFile();
    void SerializeMemoryQueues(CArchive& ar);
    void SerializeWorkContexts(CArchive& ar);
    // The personal job queue: the worker's own jobs and those its manager holds for it; the
    // record writes it so, but for a copy.
    std::vector<CJobInfo*> KeptJobs() const;
    std::vector<CJobInfo*> JobsToWrite() const;
    void SerializeNameArrays(CArchive& ar, int v);
    void ReleaseHeldLoad();
    void TurnCarriedLoad(CGLElement* pLoad);

    bool AcceptsAnswerFrom(CGLElement* pFrom);
    bool TakeAnswerName(std::string& strName);
    void AnswerText(const std::string& strText);
    void AnswerBool(bool b);
    void AnswerObject(CObject* pObject); // owned by the variable, or deleted when no name
    bool AnswerLocation(const std::string& strCode, const char* pszKind);
    bool FinishAnswer(bool bResult);

    CParametersOfILM m_Variables;
    std::string m_strJobRequestGroup;
    CLineList m_PendingLines;
    CInsertionOrderedMap<std::string> m_Memo;
    std::map<std::string, std::deque<std::string>> m_MemoryQueues;
    // The status texts, with a count of the accesses that may have written one: every access
    // through a worker that is not const counts, reads too. A worker that found its line's
    // texts empty needs not read them again while the count stands (IsStepStateReset).
    class CStatusTexts
    {
    public:
        CStatusTexts() = default;
        // A copy takes the texts only: its own accesses are counted from nothing, so it never
        // counts as known empty before its owner has looked at it.
        CStatusTexts(const CStatusTexts& other) : m_a(other.m_a) {}
        CStatusTexts& operator=(const CStatusTexts& other)
        {
            ++m_nAccesses;
            m_a = other.m_a;
            return *this;
        }
        // The line's texts were found or made empty; known so until the next counted access.
        void NoteLineTextsEmpty() const { m_nEmptyAt = m_nAccesses; }
        bool AreLineTextsKnownEmpty() const { return m_nEmptyAt == m_nAccesses; }
        std::string& operator[](std::size_t i)
        {
            ++m_nAccesses;
            return m_a[i];
        }
        const std::string& operator[](std::size_t i) const { return m_a[i]; }
        auto begin()
        {
            ++m_nAccesses;
            return m_a.begin();
        }
        auto end() { return m_a.end(); }
        auto begin() const { return m_a.begin(); }
        auto end() const { return m_a.end(); }

    private:
        std::array<std::string, STATUS_TEXT_COUNT> m_a;
        std::uint64_t m_nAccesses = 0;
        mutable std::uint64_t m_nEmptyAt = ~std::uint64_t{0}; // none at first
    };
    CStatusTexts m_aStatusTexts;
    unsigned m_nWorkFlags = 0;
    CGLElement* m_pTargetDevice = nullptr;
    CGLElement* m_pNamedDevice = nullptr;
    int m_nWorkState = 0;
    int m_nTimerKinds = 0; // bit 1 after the work, bit 2 before it (its times: the wait's)
    std::unique_ptr<IVariablesWindow> m_pVariablesWindow;
    int m_nConditionFlags = 0;
    std::deque<std::string> m_AnswerNames;
    std::string m_strAnswerSource; // the element the queued names wait for
    // Floor moves
    std::unique_ptr<CManFloorMoveManager> m_pFloorMoves;
    bool m_bFixedPosition = false;
    bool m_bNoErrorStatus = false;
    bool m_bKeepPosition = false, m_bNoWorkAtPickup = false;
    const CMessage* m_pPostponedLine = nullptr;
    std::string m_strPassageText; // the last passage call

    // Settings (defaults in InitializeElement)
    int m_nRecordVersion = RECORD_VERSION;
    int m_nLegacyForm = 0;
    int m_nLastAppliedForm = -1;
    int m_nFigureIndex = 0;
    float m_afFacePoint[3] = {};
    float m_fStackHeight = 0.0f;
    float m_fPickTime = 1.0f, m_fDeliverTime = 1.0f;
    float m_afArmRates[4] = {};
    float m_afArmPose[6] = {150.0f, -70.0f, 180.0f, -20.0f, 140.0f, -20.0f};
    float m_afArmAngle[2] = {150.0f, -70.0f};
    float m_afArmTarget[2] = {};
    float m_afArmSpeed[2] = {};
    int m_nExpectedCount = 0;
    int m_nReceivedCount = 0;
    // The timed wait's length and elapsed time (s), which the model keeps. The work timer at a
    // device and the timed generation of cases and carriers count in them too: none of the
    // three runs while another does, and a worker reopened in one goes on where it stood.
    float m_fWaitLength = 0.0f, m_fWaitElapsed = 0.0f;
    float m_fForkHeight = 2.0f, m_fForkSpeed = 1.3f, m_fHandHeight = 0.0f;
    float m_fForkPalletTransferSpeed = 1.1f, m_fForkTransfer = 0.0f;
    std::string m_strViaPoint;
    std::string m_strEmployeeCode, m_strJobArea, m_strJobType, m_strJobProcess;
    int m_nPickingCapacity = 1;
    std::string m_strHomeManager;
    int m_nStepFlags = 3;
    int m_nDeliveredCount = 0;
    int m_nPassageStage = 0, m_nPassageCount = 0;
    std::string m_strPassageNumber, m_strPassageElement;
    float m_afStoredFork[2] = {};
    float m_afForkLateral[2] = {};
    float m_fForkTurnAngle = 0.0f;
    int m_nCarryPose = 0;
    int m_nChildLevel = 0, m_nOuterCount = 0;
    int m_nClimbTargetFloor = 0;
    int m_nWalkMode = 0, m_nPathPlanning = 1;
    int m_bUsePenaltyTime = 0, m_bEnableStreetGroup = 1; // given by the job manager, not saved
    float m_afFigureLength[3] = {};                      // given by the job manager, not saved
    float m_fTurnTime = 1.0f;
    float m_afColourTriple[3] = {0.9f, 0.2f, 0.2f};
    int m_nLockMode = 0;
    int m_nStyleDrawing = 0, m_nFigureDrawing = 0, m_nStoredInt = 0;
    int m_nBaraCounter2 = 0, m_nToChildLevel = 0, m_nBaraCounter1 = 0;
    // The turn-step value, the figure drawing integer (above), the location-command integer and
    // the style integer (below) are kept in the record only: no command or job manager reads or
    // sets them, so they have no accessors.
    std::int32_t m_nTurnStep = 0;
    float m_afFigureOffset[3] = {};
    // The rest state the job managers keep on the worker (released-by name, seconds of rest
    // left, rest flag), kept in the record so that a model saved mid-run rests on when opened.
    std::string m_strIntervalText;
    float m_fIntervalCountdown = 0.0f; // s
    int m_nIntervalInt = 0;
    std::string m_strModelFile = "man.3ds";
    CGL3DSGraphic* m_pModel = nullptr; // owned
    float m_afModelRotation[3] = {}, m_afModelOffset[3] = {};
    int m_nUseModel = 0;
    int m_nLocationCommandInt = 0;
    CPickingPatternInfo* m_pPickingPattern = nullptr; // owned
    int m_nStyleInt = 0;
    int m_nDevicePath = 1;
    int m_nHomeFloor = 0;
    std::vector<float> m_aFloatSettings;
    // Kept with the record only: nothing converts points with it (the element's own frame is
    // worked out without drawing), so a draw does not capture into it and a saved file does not
    // depend on whether a frame was drawn.
    std::unique_ptr<CLocalMatrixCalculator> m_pDrawingMatrix;
    int m_nDisplayFlags = 0;
    float m_afRouteColour[3] = {0.8f, 0.8f, 0.4f};
    std::unique_ptr<CLocationRouteMaker> m_pRouteMaker;
    double m_adWalk[3] = {};
    int m_nWalkInt = 1;
    int m_nForkSide = 0;
    int m_anCellInWork[3] = {}, m_anLastCell[3] = {};
    int m_nInWork = 0;
    int m_nLocationPickInt = 0;
    CGLElement* m_pChosen = nullptr;
    CGLElement* m_pDeviceInWork = nullptr;
    CGLElement* m_pPathElement = nullptr;
    CGLElement* m_pMovableStock = nullptr;
    std::unique_ptr<CWorkerResearchParam> m_pResearch;
    CObject* m_pXmlRecord = nullptr; // owned when m_bOwnsXmlRecord
    // Decided once, when the record is read: an element there belongs to the document and may be
    // gone by the time the worker is (a damaged model discards elements in any order), so
    // ownership is never found out by looking at the object again.
    bool m_bOwnsXmlRecord = false;
    // Bit 0x2: counted in the current area (entered, not yet reported leaving).
    static constexpr int AREA_TRACKING_IN_AREA = 2;
    int m_nAreaTracking = 0;
    std::vector<std::string> m_aNames1, m_aNames2; // 21 each
    int m_nLoadSettings = 0, m_nLoadMask = 0, m_nTimerKind = 0, m_nStairwayInserted = 0;
    std::vector<std::int32_t> m_aIndexTable;
    float m_fLineTimeLeft = 0.0f, m_fSubStepTime = 0.0f;
    double m_dInsertDistance = 0.0;
    std::vector<std::string> m_aNameList;
    float m_fForkSideShift = 0.0f;
    int m_nResumed = 0;
    float m_fResumeDelay = 0.0f;
    std::vector<SWorkContext> m_WorkContexts; // stored only in a record of version 66
    CMessage* m_pCurrentLine = nullptr;       // owned
    CTextMap m_KeptNames;
    // The pieces counted at the last arrival (the handled count the progress reports add), the
    // record's arrival integer: a worker reopened before its report still reports them.
    int m_nArrivalInt = 0;
    float m_fItemStep2Time = 0.0f, m_fItemStep1Time = 0.0f;
    double m_dItemFactor = 1.0;
    int m_nItemInt1 = 0;
    double m_dItemDouble = 0.0;
    int m_anItemInts[3] = {};
    int m_anItemCounters[4] = {};
    int m_anExplicitCell[3] = {};
    int m_nStockPickCount = 0;
    std::string m_strWalkStartKeyword;
    double m_adStandOff[2] = {};
    std::vector<CJobInfo*> m_Jobs; // owned
    std::map<std::string, CJobInfo*> m_NameIndex;
    // No command sets it, so loads are never left at the carried reference point (float
    // settings 15 to 17) for the drawing to put back; its readers stay for the loads' sake.
    int m_nCarryingMarker = 0;
    int m_nPalletEndFlag = 0;
    unsigned int m_nStateMarks = 0;       // bit 28: blocked by the document's passage check
    CGLElement* m_pCurrentArea = nullptr; // kept in the record as the areas the worker is in
    bool m_bRestartMove = false;          // set while a walking step leaves a rectify device
    std::map<std::string, const CBlockProperty*> m_BlockMap;
    // The area last looked up and its zone record: a name is looked up only when it changes.
    CGLElement* m_pLookedUpArea = nullptr;
    const CBlockProperty* m_pAreaRecord = nullptr;
    int m_nZoneSpeedMode = 0;
    std::vector<CBlockProperty*> m_ZoneSpeeds; // owned
    CMeshWorkerParts m_MeshParts;
    std::unique_ptr<CDib> m_pTexture1, m_pTexture2;
    // red, green, blue; one set per picture, so each 8-bit picture shows its own palette
    std::array<float, 256> m_afMap1[3] = {}, m_afMap2[3] = {};
    float m_fHandDepth = 0.0f;
    int m_nMeshForm = -1; // the form the meshes were loaded for
    // Line engine
    bool m_bStepping = true;
    std::uint64_t m_nLinesStarted = 0;
    bool m_bErrorMarker = false;
    unsigned m_nLineKind = 0;      // the current keyword's engine kinds, looked up at line start
    unsigned m_nWalkStartKind = 0; // the kinds of the keyword that started the walk
    ArrivalHandler m_pfnArrival = nullptr;
    bool m_bInsertReported = false; // the 617 box of one command
    // The missing-piece rows and what the procedures last reported (see MissingList).
    struct SOwnedRows
    {
        CObList* p = nullptr;
        SOwnedRows() = default;
        SOwnedRows(const SOwnedRows&) = delete;
        SOwnedRows& operator=(const SOwnedRows&) = delete;
        ~SOwnedRows();
    } m_MissingRows;
    int m_nMissingCompleted = 0, m_nMissingWaiting = 0;
    int m_nForkDirection = 0;
    int LineKindsOf(const std::string& strKeyword) const;
    int RunStateSteps(float& fTime);
    void ProcessError();
    void FailLine(bool bReport);
    std::string m_strLineFailureReason; // set by a failing command, taken by its line's report
    void DropCurrentLine();
    int ExecuteOwnKeyword(const std::string& strKeyword, int& nStarted);
    // PICKUP_LOCATION_WITH_PICKING_INFO and PICKUP_PRODUCTS_FROM_LOCATION_TO_ORICON / _TO_PALLET:
    // false when the line is to be dropped.
    bool StartPickupByPickingInfo(const std::string& strKeyword, CMessage& line);
    int WaitStep(float& fTime);
    int PrepareStep(float& fTime);
    int WalkStep(float& fTime);
    int ClimbStep(float& fTime);
    bool EnterItemStep();
    // A product-code line's IO section (its target) holds the line's load and hands it over.
    bool HasIOSectionLoadForLine() const;
    int TurnStep(float& fTime);
    int CheckStep(float& fTime);
    int FinishStep(float& fTime);
    void TraceSlot(int nSlot, float fTime);
    bool MoveReach(float fTarget, float& fTime);
    bool MoveForkOffset(float fTarget, float& fTime);
    bool MoveForkAngle(float fTarget, float& fTime);
    bool ApproachMotion(float& fTime);
    bool LeaveMotion(float& fTime);
    bool FrontForkApproach(float& fTime);
    bool FrontForkLeave(float& fTime);
    bool SideForkApproach(float& fTime);
    bool SideForkLeave(float& fTime);
    void WalkToSide(CGLElement* pDevice, const std::string& strPoint, bool bOutput);
    // Where the worker stands at a temporary placement station and the point it faces (each
    // x, height, y), asked of the station by the current keyword's group.
    void KariokiStandQuery(CGLKarioki* pStation, bool bOutput, float afStand[3], float afFace[3]);
    // The location log: "bank-bay-level|rack|alias|F or B" of a cell of the device.
    void FormatLocationLog(CGLElement* pDevice, int nBank, int nBay, int nLevel, int nPickSide);
    // The access log of a side: "%s|%s" of the two texts.
    void FormatLogPair(const std::string& strFirst, const std::string& strSecond);
    // Where the worker stands to work at a cell of the device and the point it faces there
    // (each x, height, y).
    void GetCellWalkPoints(CGLElement* pDevice, int nBank, int nBay, int nLevel, int nPickSide,
                           float afGoal[3], float afFace[3]);
    std::unique_ptr<CGotoAction> m_pGoto;
    std::unique_ptr<CPointListClimbAction> m_pClimb;
    // The stock-aisle route (run state): the leg walked, the exit and entrance chosen, the
    // keyword the pseudo keyword of a leg replaces, the device the route leads to.
    bool StartAisleRoute(CGLElement* pTarget, float a1, float a2, float a3, float a4, int nSide,
                         bool bCell, float gx, float gz, float fx, float fh, float fz);
    void ClearStockRoute();
    // A leg under way goes with the record behind the text slots (its keyword and the names of
    // its exit, entrance and target); the names read give their elements once the model is read.
    void AppendStockRouteTexts(std::vector<std::string>& aSlots) const;
    void TakeStockRouteTexts(const std::vector<std::string>& aSlots);
    void ResolveStockRouteNames();
    // The passage (above): the end of the bank's aisle nearer to the worker; the stop at the
    // end of a walk (true when it took the walk's end); the walk on from a stop; no passage.
    void GetPassagePoint(CGLMovableStock* pStock, int nBank, float& x, float& y);
    bool StopForPassage();
    void WalkOnFromPassage();
    void ClearPassage();
    // Out of the movable stock the worker stands in, into the aisle of (bank, bay) of a stock
    // whose aisles have entrances: the ends of the open aisle stand in for exits while the best
    // pair of end and entrance is chosen; the worker leaves by that end (the stock is released
    // there), walks to the entrance, waits for its access and walks on to the cell. False, and
    // nothing started, when the target has no entrance for the cell or no pair qualifies.
    bool LeaveMovableStockForEntrance(CGLMovableStock* pFrom, CGLElement* pTarget, int nBank,
                                      int nBay);
    // The stock a leave stop releases (run state: found again by its name after a read).
    CGLElement* m_pLeftStock = nullptr;
    // The references it dropped to an element taken out of the model while the undo history
    // keeps it (the member and the element), given back if it comes back.
    std::vector<std::pair<CGLElement**, CGLElement*>> m_SetAsideReferences;
    // The same for its ways to other floors over a stairway: the stairway, from and to floor.
    struct SSetAsideWay
    {
        CGLElement* pStairway;
        int nFrom, nTo;
    };
    std::vector<SSetAsideWay> m_SetAsideWays;
    int m_nStockRouteLeg = ROUTE_LEG_NONE;
    CGLElement* m_pExitPoint = nullptr;
    CGLElement* m_pEntrancePoint = nullptr;
    CGLElement* m_pRouteTarget = nullptr;
    std::string m_strSavedKeyword;
    std::vector<std::string> m_RouteNamesRead; // exit, entrance, target, until resolved
};
