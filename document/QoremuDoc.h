#pragma once

#include "document/CraneAisleParameters.h"
#include "document/DocumentRecord.h"
#include "document/DocumentSettings.h"
#include "document/ElementSlotList.h"
#include "document/NamedElementList.h"
#include "document/WorkerLegGrid.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "kernel/RunContext.h"
#include "platform/DateTime.h"
#include "platform/Object.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CAdoDataLink;
class CDocViewHost;
class CTimingBarHost;
class CTimerManager;
class CSegment2D;
class CGLFontCache;
class CObstacleMap;
class CInstructionWorkerClient;
class CRectifyDeviceClient;
struct CRuntimeClass;
class CDXFFileEntry;
class CDXFDataEntry;
class CGL3DSGraphic;
class CUndoCommand;
class CUndoElements;
class CUndoManager;

// Clears every pointer of an element to another element that is not live, and deletes the
// named-connection records that name one. The element's own records stay.
void PurgeElementLinks(CGLElement& e, const std::function<bool(const CGLElement*)>& isLive);

// The elements that leave the model after the step, in the order they were queued. An element
// says itself whether it is queued (CGLElement::m_bQueuedForRemoval): queuing one and its
// leaving look nothing up, and the slot the drain takes is where its leaving finds it. One that
// leaves otherwise leaves a hole until the queue is cleared.
class CRemovalQueue
{
public:
    bool Append(CGLElement* p); // false, and nothing, when queued already
    // Takes an existing element out; nothing when it is not queued.
    void Remove(CGLElement* p);
    bool Contains(const CGLElement* p) const; // p must exist
    // Raw slots (with holes) for the drain's walk by index; re-read SlotCount() each round.
    std::size_t SlotCount() const { return m_aSlots.size(); }
    CGLElement* Slot(std::size_t i) const { return m_aSlots[i]; }
    // The slot whose element the drain takes (until Clear).
    void SetTaking(std::size_t i) { m_nTaking = i; }
    std::vector<CGLElement*> ToVector() const;
    void Clear(); // the elements still queued are no longer; keeps its room
    static constexpr std::size_t NOT_TAKING = SIZE_MAX;

private:
    std::vector<CGLElement*> m_aSlots;
    std::size_t m_nTaking = NOT_TAKING;
};

// Whether the element is a load: a work piece or a customer pallet.
bool IsLoadElement(const CGLElement* p);

// The document of one model: it owns every element, names and finds them, keeps the category
// lists that the step walks, runs the simulation step by step and carries the services that
// devices, views and commands call.
class CQoremuDoc : public CObject,
                   public CElementDocServices,
                   public CElementRegistryServices,
                   public CRunContext
{
    DECLARE_SERIAL(CQoremuDoc)
public:
    CQoremuDoc();
    ~CQoremuDoc() override;
    CQoremuDoc(const CQoremuDoc&) = delete;
    CQoremuDoc& operator=(const CQoremuDoc&) = delete;

    // ---- Own virtual operations ----
    virtual void SetStepParity(int n) { m_nStepParity = n; }
    virtual std::string GetModelName() const { return m_strModelName; }
    virtual void SetModelName(const std::string& s) { m_strModelName = s; }
    virtual int GetAuxFlag() const { return m_nAuxFlag; }
    virtual void SetAuxFlag(int n) { m_nAuxFlag = n; }
    virtual std::string GetModelCodeText() const { return m_strCode; }
    virtual void SetModelCodeText(const std::string& s) { m_strCode = s; }
    virtual std::string GetModelCode() const { return m_strModelCode; }
    virtual void SetModelCode(const std::string& s) { m_strModelCode = s; }
    virtual int GetSheetSetting() const { return m_nSheetSetting; }
    virtual void SetSheetSetting(int n) { m_nSheetSetting = n; }
    virtual unsigned int GetActiveLayers() const { return m_nActiveLayers; }
    virtual void SetActiveLayers(unsigned int n) { m_nActiveLayers = n; }
    virtual int GetLayerOption() const { return m_nLayerOption; }
    virtual void SetLayerOption(int n) { m_nLayerOption = n; }
    virtual void ToggleSimulation() { OnSimulationStartStop(); }
    virtual int CutLinksToOutside(CGLElement* pElement, const CElementList& kept,
                                  CElementList& touched);
    virtual void RemoveChildrenOf(CGLElement* pElement);

    // ---- Model archive (QoremuDocArchive.cpp) ----
    // Writes or reads the whole model by the archive's direction. Reading throws the archive's
    // exception when the record before the element list is damaged; a damaged element list
    // opens with what was read, after one message.
    void Serialize(CArchive& ar) override;
    // Reads a model into this (empty) document on a stack sized for deep chains of linked
    // elements; false, with the document emptied again, when the archive refuses the bytes.
    bool ReadModel(CArchive& ar, std::string* pError = nullptr);
    void WriteModel(CArchive& ar); // throws the archive's exception
    // Whether the last read stopped inside the element list and opened with what was read.
    bool IsPartlyRead() const { return m_bPartlyRead; }
    // Reads a model file's bytes after checking that it starts as a model does; false, with a
    // sentence in pError, for a file that cannot be read or is no model of a version this
    // program reads.
    static bool ReadModelFile(const std::string& strPath, std::vector<std::uint8_t>& aBytes,
                              std::string* pError);
    // Opens a model file (or the built-in model while the application holds its bytes).
    bool OnOpenDocument(const std::string& strPath);
    // The player never writes a model from the user's commands: saving reports that it is
    // not supported and writes nothing; a new empty document cannot be made.
    bool OnSaveDocument(const std::string& strPath);
    bool OnNewDocument() { return false; }
    // The player names its model after the program, whatever path it is given, and never adds
    // it to the recently used files.
    void SetPathName(const std::string& strPath, bool bAddToRecent);
    // The bytes of the built-in model: while set, every open reads them whatever the path.
    static void SetBuiltInModelBytes(const std::vector<unsigned char>* pBytes);
    const std::vector<int>& GetUnderlayRebuildFlags() const { return m_aUnderlayRebuildFlags; }
    const std::vector<int>& GetUnderlayLayerMasks() const { return m_aUnderlayLayerMasks; }
    CDocumentRecord& GetRecord() { return m_Record; }
    const CDocumentRecord& GetRecord() const { return m_Record; }
    // The document's stored setting (0 in a new document); each device gives it its own meaning.
    int GetModelMode() const { return m_Record.m_nDocSetting; }
    const CElementList& GetAuxElementList() const { return m_AuxElementList; }
    CElementList GetAnchorList() const { return m_AnchorList.ToVector(); }

    // ---- Hosts (set by the higher layers; null in headless runs) ----
    void SetViewHost(CDocViewHost* pHost) { m_pViewHost = pHost; }
    CDocViewHost* GetViewHost() const { return m_pViewHost; }
    void SetTimingBarHost(CTimingBarHost* pHost) { m_pTimingBar = pHost; }

    // ---- Registration and removal ----
    void AddElement(CGLElement* pElement, bool bQuiet);
    void AddNewElement(CGLElement* pElement) override;
    void RegisterElement(CGLElement* pElement, bool bSkipList);
    // Puts the camera into the first empty place of the camera array (or a new place at its
    // end) and tells it its number, the place + 1.
    void RegisterCamera(CGLElement* pCamera);
    // Camera numbers and gate indexes beyond this come from a damaged file: no model holds so
    // many cameras, and an array grown to such a number would take the memory of the machine.
    static constexpr int MAX_CAMERA_NUMBER = 100000;
    void UnregisterElement(CGLElement* pElement) override;
    void UnregisterElementAt(CElementList& list, std::size_t nPosition);
    void RemoveElement(CGLElement* pElement, int bQuiet) override;
    void RemoveElementLater(CGLElement* pElement) override;
    void DrainRemovalQueue();
    void AddPostLoadFixup(CGLElement* pElement) override { m_FixupList.push_back(pElement); }
    bool ListBackAfterRead(CGLElement* pListing, CGLElement* pListed) override;
    void RunPostLoadFixups();
    void AddToOrderList(CGLElement* pElement) { m_OrderList.push_back(pElement); }
    void ClearOrderList();
    void GetElementsOfClass(CElementList& list, const CRuntimeClass* pClass);
    void ClearRegistry();
    void CloseDocument();
    // An element's name or id changed: the name index follows.
    void OnElementRenamed(CGLElement* pElement) override;
    void OnElementNameChanged(const std::string& strOldName);

    // ---- Look-up and names ----
    CGLElement* FindElement(const std::string& strName);
    CGLElement* FindElementById(int nId) override;
    // What can alter the element a name finds (see CNamedElementList::NameLeaves).
    std::uint64_t GetElementNameLeaves() const { return m_ElementList.NameLeaves(); }
    std::uint64_t GetElementNameJoins() const { return m_ElementList.NameJoins(); }
    bool IsNameOrIdUsed(int nId, const std::string& strName) const;
    bool IsNameUsedByOther(const CGLElement* pElement) const;
    int NewElementName(const std::string& strPrefix, std::string& strName) override;
    // PREFIX followed by the number in five digits, or in all its digits past 99999.
    static std::string FormatElementName(const std::string& strPrefix, int nId);
    void ReleaseElementName(int nId, const std::string& strName) override;
    int GetElementIdCounter() const override { return m_nIdCounter; }
    void SetElementIdCounter(int n) override { m_nIdCounter = n; }

    // ---- Factories (the load classes are found by class name) ----
    CGLElement* CreateBox() override;
    CGLElement* CreatePallet() override;
    void CollectPlacedDevices(const CGLElement* pParent, CElementList& out) override;
    void NoteUnheldLoad(CGLElement* pLoad, CGLElement* pHolder) override;
    void CollectUnheldLoads(const CGLElement* pHolder, CElementList& out) const override;
    CGLElement* CreateOricon();
    CGLElement* CreateBoxOfCarton();
    // A lifter's floor point ("LIFTER_IO_POINT_" and a new number) at (0, 0, 0), not placed,
    // added to the model; null when the class is not registered.
    CGLElement* CreateLifterIOPoint();

    // ---- Selection ----
    void SelectElement(CGLElement* pElement) override;
    CGLElement* GetSelectedElement();
    void ClearSelection();
    int GetSelectionCount() const { return static_cast<int>(m_SelectionList.size()); }
    int CountSelectedElements() const;
    void SelectAllElements();
    void ReplaceByCopy(CGLElement* pElement);
    CElementList& GetSelectionList() override { return m_SelectionList; }
    bool IsGroupMembersMode() const override { return m_nGroupMembersMode == 1; }
    void SetGroupMembersMode(int n) { m_nGroupMembersMode = n; }
    // The parked selection: the sources of a range connection, gathered from earlier
    // selections.
    const CElementList& GetParkedSelection() const { return m_ParkedSelection; }
    void ParkSelection();
    void RestoreParkedSelection();
    void ClearParkedSelection();
    // A link made or broken by a view's wiring. The connection-information dialog
    // (CConnectInfoDialog) takes them while it is open; the document itself keeps no list.
    virtual void OnConnectionAdded(CGLElement* /*pSource*/, CGLElement* /*pTarget*/,
                                   const std::string& /*strName*/)
    {
    }
    virtual void OnConnectionRemoved(CGLElement* /*pSource*/, CGLElement* /*pTarget*/) {}
    // Editing options of the document (0x1 movable, 0x2 cubes selectable, 0x4 auto connect,
    // 0x8 auto touch, 0x100 grid, 0x200 snap to grid).
    unsigned GetDisplayOptions() const { return m_nDisplayOptions; }
    void SetDisplayOptions(unsigned n) { m_nDisplayOptions = n; }
    // The display mode is saved with the model as the first of the environment sheet's three
    // settings (0 in a new model and in files that predate it).
    int GetDisplayMode() const override { return m_nFurtherInt[0]; }
    void SetDisplayMode(int nMode) { m_nFurtherInt[0] = nMode; }

    // ---- Trace ----
    // The texts of elements added and deleted are built only when a trace writer wants them:
    // the trace writes nothing, and a load made or removed in a step builds no text.
    static bool s_bTraceTexts;
    void TraceEvent(int nLevel, int nKind, const CGLElement* pElement, const std::string& strText);
    void TraceText(int nSeverity, int nKind, const std::string& strCategory,
                   const std::string& strText) override;
    void WriteTrace(int, int, const std::string&, const std::string&, double) {}
    void AppendRecordField(const std::string& strText) override
    {
        m_strRecordLine += strText + ",";
    }
    const std::string& GetRecordLine() const { return m_strRecordLine; }

    // ---- Run control and the step ----
    void SimulationStep(double dUnused = 0.0);
    // Runs nSteps steps one after another, fewer where the run stops, calling fAfterStep() after
    // each; answers the steps run. fAfterStep may read the model but not change it, and nothing
    // else may touch the model until this returns: the conveyors' rests may then go on from one
    // step into the next instead of ending with each. What the steps make is the same as that of
    // as many calls of SimulationStep.
    template <class F> long long RunSteps(long long nSteps, F&& fAfterStep)
    {
        long long i = 0;
        for (; i < nSteps && IsRunning(); ++i)
        {
            m_nStepsToFollow = nSteps - 1 - i;
            SimulationStep();
            fAfterStep();
        }
        m_nStepsToFollow = 0;
        EndQuietStep(); // where the run stopped with rests going on
        return i;
    }
    void OnSimulationStartStop();
    // Command state of start/stop: checked while running, the text "停止" or "开始".
    std::string OnSimulationStartStopUpdate(bool& bChecked) const;
    // Sets the run going without toggling (the command server's START, the batch run): the
    // clocks are stamped again and the model's database is opened when it is switched on.
    void StartSimulation();
    void StopSimulation(int bContinue, int nResultCode) override;
    bool IsRunning() const override { return m_bRunning != 0; }
    void OnSimulationReset();
    void ResetClock();
    int GetSubStepCount(double dt, double& dSubStep) const;
    void AfterStep(double dt);
    void UpdateStepObservers();
    // The step of a stopped run: the post-step elements hear of it before the views redraw.
    void UpdateStoppedObservers();
    // A step is quiet where every stepped element steps quietly, no worker steps and no timer
    // runs: its conveyors may rest in its sub-steps. Ending it wakes every resting element. The
    // elements are not asked where they are known to step as quietly as in the step before.
    bool IsStepQuiet(bool bElementsAsBefore) const;
    void EndQuietStep();
    // Whether the rests of the step ending may go on into the next one, which RunSteps runs
    // directly after it with nothing between that reads more than counters.
    bool CanRestsOutlastStep() const;
    template <bool bQuiet, bool bPrefetch> void WalkStepList(float fSubStep, int nRecordFlag);
    void SetStepSlotWake(std::size_t i, std::uint32_t nWakeAt) override;
    void NoteRest(CGLElement* pElement) override;
    int GetStepTimeMs() const { return m_nStepTimeMs; }
    int GetSubStepTimeMs() const { return m_nSubStepTimeMs; }
    int GetLastSubStepCount() const { return m_nSubStepCount; }
    std::string GetTimeText() const { return m_SimClock.Format("%H:%M:%S"); }
    std::string GetDateText() const { return m_SimClock.Format("%m/%d/%Y"); }
    std::string GetRunTimeText() const { return m_RunTime.Format("%H:%M:%S"); }
    CDateTime GetSimulationTime() const override { return m_SimClock; }
    double GetStepAdvance() const override
    {
        return m_dSubStep - m_dRemaining > 0.0 ? m_dSubStep - m_dRemaining : 0.0;
    }
    CDateTimeSpan GetElapsedTime() const { return m_ElapsedSpan; }
    // The start date-time and its date-only copy, that day at 00:00:00.
    void SetStartDate(const CDateTime& dt)
    {
        m_StartDate = dt;
        m_StartDay = CDateTime(dt.GetYear(), dt.GetMonth(), dt.GetDay(), 0, 0, 0);
    }
    void SetClockFromSeconds(int nSimSeconds, int nRunSeconds);
    void SetFixedStepMode(bool bFixed)
    {
        m_bFixedStepMode = bFixed ? 1 : 0;
        m_bRealTimeMode = bFixed ? 0 : 1;
    }
    void SetMaxSubStep(double d) { m_dMaxSubStep = d; }
    void SetEndTime(int nSeconds);
    void SetBatchRun(int bBatch)
    {
        m_bBatchRun = bBatch;
        if (!bBatch)
            m_bRunFinished = 0;
    }
    int IsRunFinished() const { return m_bRunFinished; }
    int GetResultCode() const { return m_nResultCode; }
    void SetAnimation(int bOn) { m_bAnimation = bOn; }
    void SetRedrawInterval(int bOn, float fSeconds)
    {
        m_bRedrawInterval = bOn;
        m_fRedrawInterval = fSeconds;
    }
    void SetRecord(int bOn, float fPeriod)
    {
        m_bRecord = bOn;
        m_fRecordPeriod = fPeriod;
    }
    bool IsStartOfRunPending() const { return m_bStartPending != 0; }
    void SetStartOfRunPending() { m_bStartPending = 1; } // after a model is loaded
    void SetKeepDatabases(int bKeep) { m_bKeepDatabases = bKeep; }
    // The model's database: a switch and a file, stored with the model. A run's start opens the
    // file through the link when the switch is on (a failure turns the switch off and shows
    // why); the run's stop and the document's end close it.
    int GetUseDatabase() const { return m_bDatabase; }
    const std::string& GetDatabasePath() const { return m_strDatabasePath; }
    void SetDatabase(int bUse, const std::string& strPath)
    {
        m_bDatabase = bUse;
        m_strDatabasePath = strPath;
    }
    CAdoDataLink& GetDataLink() { return *m_pDataLink; }
    bool OpenDatabaseForRun(); // false when the switch is on and the database does not open
    CTimerManager* GetTimerManager() override { return m_pTimerManager.get(); }
    CGLFontCache& GetFontCache() { return *m_pFontCache; } // the outline fonts of its views
    int GetSmallTable(int nTable, int nIndex) const
    {
        return m_aSmallTables[nTable % 3][nIndex & 3];
    }
    void SetSmallTable(int nTable, int nIndex, int nValue)
    {
        m_aSmallTables[nTable % 3][nIndex & 3] = nValue;
    }

    // ---- Document services (devices and views) ----
    bool ConvertLocationCode(const std::string& strCode, const std::string& strKind,
                             std::string& strDevice, std::string& strLocation) const;
    int RedrawAllViews();
    // The folder of the devices' communication logs: empty, i.e. the current folder; nothing
    // sets it.
    std::string GetLogFolder() const { return m_strLogFolder; }
    CGLElement* GetCurrentSorter() const { return m_pCurrentSorter; }
    CGLElement* SetCurrentSorter(CGLElement* p)
    {
        CGLElement* pOld = m_pCurrentSorter;
        m_pCurrentSorter = p;
        return pOld;
    }

    // ---- Views, cameras and floors ----
    int GetViewCount() const;
    void SetViewCount(int n);
    void NotifyViewsElementRemoved(CGLElement* pElement);
    // A new camera on the element at its first free place, one camera height above and 90
    // degrees on from the one before; null when every place is taken.
    CGLElement* AddCameraToElement(CGLElement* pElement);
    CGLElement* FindNextCamera(int nStart, int& nIndex) const;
    // Saved views (QoremuDocViews.cpp). The open views' states replace the stored ones (none
    // open: the states read with the model stay).
    void CollectViewStates();
    // After a model is opened: one view per stored state, the active state applied last, the
    // floor selector on its floor; the states are then dropped. Nothing without a view.
    void RestoreStoredViews();
    // The names of the saved view sets, and applying one: as many views as the set has entries.
    std::vector<std::string> GetViewSetNames() const;
    bool ApplyViewSet(const std::string& strName);
    bool CollectGateCameras(const std::string& strGate, CElementList& cameras) const;
    void NotifyCamerasElementRemoved(CGLElement* pElement);
    CGLElement* FindCameraOfTarget(const CGLElement* pElement) const override;
    void FollowWithCamera(CGLElement* pCamera, CGLElement* pElement) override;
    bool HasCameraOfTarget(const CGLElement* pElement) const
    {
        return FindCameraOfTarget(pElement) != nullptr;
    }
    void RemoveAllCameras();
    const CElementList& GetCameraArray() const { return m_CameraArray; }
    int FloorOfHeight(double dHeight) const;
    void ShowElementFloor(CGLElement* pElement) override;
    void SetFloorElevations(const std::vector<double>& a);
    int GetFloorSetting(int nFloor) const;
    void SetFloorSettingA(int nFloor, int nValue);
    void SetFloorSettingB(int nFloor, int nValue);
    void SetFloorSettingC(int nFloor, int nValue);
    int GetCurrentFloor() const override { return m_nCurrentFloor; }
    void SetCurrentFloor(int n) { m_nCurrentFloor = n; }

    // ---- Lists, selection and look-up services ----
    CGLElement* FindNearestAnchorPoint(CGLElement* pElement) const;
    CGLElement* FindElementOfClassByWorkArea(const std::string& strArea,
                                             const CRuntimeClass* pClass);
    void InsertInstructionProcess(CGLElement* pElement);
    CElementList GetInstructionProcessList() const { return m_ProcessList.ToVector(); }
    // The first process area of the priority-ordered list on the floor whose shape holds the
    // point; walks the list without allocating (workers ask every sub-step).
    CGLElement* FindProcessAreaAt(CGLElement* pWorker, float x, float y, int nFloor);
    CGLElement* FindInstructionProcess(CGLElement* pWorker, int n1, int n2, int n3, int n4,
                                       int nFloor, std::string& strText);
    void GetInstructionProcessNames(std::vector<std::string>& names);
    void NotifyStoppersElementRemoved(CGLElement* pElement);
    // The instruction-list workers hear that an element the undo history kept is back in the
    // model (its removal told them, OnElementRemoved).
    void NotifyWorkersElementReturned(CGLElement* pElement);
    // Loads of the obstacle list with an edge of their plan outline crossed by the segment and
    // whose height range holds the height (ends included): the first, or all appended.
    CGLElement* FindLoadCrossingSegment(const CSegment2D& segment, double dHeight);
    void CollectLoadsCrossingSegment(const CSegment2D& segment, double dHeight, CElementList& out);
    void EnableElementCache()
    {
        m_ElementCache.clear();
        m_bElementCacheOn = true;
    }
    void DisableElementCache()
    {
        m_ElementCache.clear();
        m_bElementCacheOn = false;
    }
    int LookupElementCache(const CGLElement* pElement) const;
    void StoreElementCache(const CGLElement* pElement, int nValue);
    void RegisterTranslation(CDXFFileEntry* pFile, CDXFDataEntry* pData);
    void UnregisterTranslation(CDXFFileEntry* pFile, CDXFDataEntry* pData);
    void ForgetSharedGraphics(const std::vector<CGL3DSGraphic*>& graphics);
    const std::vector<CDXFFileEntry*>& GetDrawingSources() const { return m_DrawingSources; }
    const std::vector<CDXFDataEntry*>& GetDrawingTargets() const { return m_DrawingTargets; }
    // The crane capacity dialog's tables. A record set at an index past the end grows the table
    // with empty records; a negative index is ignored. Reading answers false, and leaves the
    // record alone, for an index the table does not hold.
    void SetCapacityRecord(int nIndex, const SCapacityRecord& record);
    bool GetCapacityRecord(int nIndex, SCapacityRecord& record) const;
    void SetCapacityTexts(const std::string& strText1, const std::string& strText2, int nValue1,
                          int nValue2);
    void GetCapacityTexts(std::string& strText1, std::string& strText2, int& nValue1,
                          int& nValue2) const;
    // A batch run keeps the last device message, replacing the one before; an interactive run
    // has shown it in its box and keeps nothing.
    void RecordDeviceMessage(const std::string& strText) override
    {
        if (m_bBatchRun)
            m_strLastDeviceMessage = strText;
    }
    // Interface only: nothing in this edition reads the kept message back after a batch run.
    const std::string& GetLastMessage() const { return m_strLastDeviceMessage; }

    // ---- Worker passage checks ----
    bool IsWorkerWayBlocked(double x1, double y1, double x2, double y2, CGLElement* pWorker);
    // The workers' places for that test, filed as the step's first walk starts (again after a
    // worker came or went) and dropped as the step ends; outside the step the test asks every
    // worker. While filed, a worker tells of each change of its place or reach, and an element
    // that moves others tells of each one it moved.
    void FileWorkerPlaces() { m_LegGrid.File(m_WorkerClients); }
    void FileWorkerPlacesWhereDropped()
    {
        if (!m_LegGrid.IsFiled())
            m_LegGrid.File(m_WorkerClients);
    }
    void DropWorkerPlaces() { m_LegGrid.Drop(); }
    void RefileWorker(CInstructionWorkerClient* pWorker)
    {
        if (m_LegGrid.IsFiled())
            m_LegGrid.Refile(pWorker);
    }
    void NoteElementMoved(CGLElement* pElement) override;
    bool CollectBlockingWorkers(CElementList& list);
    void ApplyRectifyDevices(CGLElement* pWorker, double a, double b, double v1, double v2,
                             double v3, double v4, double& x1, double& y1, double g,
                             float& fHeading);

    // ---- Read access for tests, benchmarks and the archive ----
    std::size_t GetElementCount() const { return m_ElementList.GetCount(); }
    CElementList GetElements() const { return m_ElementList.ToVector(); }
    bool IsInElementList(const CGLElement* p) const override { return m_ElementList.Contains(p); }
    bool IsInStepList(const CGLElement* p) const { return m_StepList.Contains(p); }
    const CElementSlotList& GetStepList() const { return m_StepList; }
    bool IsInPostStepList(const CGLElement* p) const { return m_PostStepList.Contains(p); }
    bool IsInObstacleList(const CGLElement* p) const { return m_ElementList.SideContains(p); }
    bool IsInAnchorList(const CGLElement* p) const { return m_AnchorList.Contains(p); }
    bool IsInWorkerList(const CGLElement* p) const { return m_WorkerList.Contains(p); }
    bool IsInRectifyList(const CGLElement* p) const { return m_RectifyList.Contains(p); }
    CElementList GetRemovalQueue() const { return m_RemovalQueue.ToVector(); }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) override { m_bModified = bModified; }

    // ---- CElementDocServices ----
    bool IsBatchRun() const override { return m_bBatchRun != 0; }
    bool IsClosing() const override { return m_bClosing; }
    int GetFloorCount() const override { return static_cast<int>(m_aFloorElevation.size()); }
    bool ReportsRemovalsToParents() const override { return true; }
    int GetPalletKeepingMode() const override { return m_nPalletKeepingMode; }
    void SetPalletKeepingMode(int nMode) { m_nPalletKeepingMode = nMode != 0 ? 1 : 0; }
    void SetLoadElementMode(int nMode) { m_nLoadElementMode = nMode != 0 ? 1 : 0; }
    void SetAlternateMode(int nMode) { m_nAlternateMode = nMode != 0 ? 1 : 0; }
    void SetExactNameOption(int nOption) { m_nExactNameOption = nOption; }
    bool CanClearLocalFrame(CGLElement*) override { return true; }
    CRunContext* GetRunContext() override { return this; }
    bool MakeViewContextCurrent() override;
    void FocusActiveView() override;
    bool StartConnectionInActiveView(const std::string& strName) override;
    void ReleaseViewContext() override;
    CGLElement* FindElementByName(const std::string& strName) override
    {
        return FindElement(strName);
    }
    std::string NewElementName(const std::string& strPrefix, int* pNumber) override;
    void AddElement(CGLElement* pElement) override { AddElement(pElement, false); }
    void PrefetchListing(const void* p) const override;
    void DeleteObject(CGLElement* pElement) override { RemoveElement(pElement, 1); }
    // A selected group stands for its leader: the state colours count it, members and all, once.
    int GetSelectedCount() const override { return CountSelectedElements(); }
    CGLElement* GetFirstSelected() override
    {
        return m_SelectionList.empty() ? nullptr : m_SelectionList.front();
    }
    void AddToSelection(CGLElement* pElement) override { SelectElement(pElement); }
    bool IsTraceListening() const override { return s_bTraceTexts; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        TraceEvent(nSeverity, nKind, pElement, strText);
    }
    void ForgetUndoReferences(CGLElement* pElement) override;
    void OnElementDestroyed(CGLElement* pElement) override;
    // The elements of the model that may keep a pointer of their own to the element hear that it
    // goes for good: for a device the deletion listeners and the elements its links name; for a
    // load its holders and the elements that keep loads they do not hold. Not for a load in the
    // step (its holders are told).
    void TellElementsOfDeletion(CGLElement* pGone);
    void HearOfEveryDeletion(CGLElement* pElement) override;
    // A device goes for good: the deletion listeners and the elements its links named (linked,
    // collected before they were cut) hear of it; pTold was told already.
    void TellOfDeviceDeletion(CGLElement* pGone, const CGLElement* pTold, CElementList& linked);
    // p no longer names pHolder as its parent device or as what it hangs on.
    static void DropHolder(CGLElement* p, const CGLElement* pHolder);
    // A device that goes for good leaves no element of the model naming it as its holder: those
    // that still do are noted before it is deleted (its deletion may take them along or let them
    // go itself) and forget it after.
    struct SHolderNamer
    {
        CGLElement* pNamer;
        std::uintptr_t nGone; // the address of the holder, compared only
    };
    void NoteHolderNamers(const CGLElement* pGone, std::vector<SHolderNamer>& namers);
    void NoteHolderNamers(std::vector<const CGLElement*> gone, std::vector<SHolderNamer>& namers);
    void ForgetGoneHolders(const std::vector<SHolderNamer>& namers);
    int RunUndo(CUndoCommand* pCommand) override;
    int RunRedo(CUndoCommand* pCommand) override;
    void SetCommandEnabled(CUndoCommand* pCommand, int bEnabled) override;
    int DeleteUndoCommand(CUndoCommand* pCommand) override;
    bool SendPowerRequest(CGLElement*, CGLElement*, int) override { return false; }

    // ---- CElementRegistryServices ----
    void AddElementQuiet(CGLElement* pElement, bool bQuiet) override
    {
        AddElement(pElement, bQuiet);
    }
    void BeginUndoGroup() override;
    void CommitUndoGroup() override;
    void RecordElementCommand(CGLElement* pElement, int nKind) override
    {
        RecordUndoCommand(pElement, nKind);
    }
    bool IsUndoEnabled() const { return m_nUndoDepth != 0; }
    void SetUndoDepth(int n) { m_nUndoDepth = n; }

    // ---- Undo and redo (QoremuDocUndo.cpp) ----
    // The gated operations do nothing while undo is switched off; the manager records nothing
    // while the simulation runs.
    bool CanUndo() const;
    int Undo();
    bool CanRedo() const;
    int Redo();
    void RecordMove(CGLElement* pElement);
    CUndoCommand* RecordUndoCommand(CGLElement* pElement, int nKind);
    void RecordCreate(CGLElement* pElement);
    void RecordDisconnect(CGLElement* pA, CGLElement* pB);
    void RecordUngroup(CGLElement* pGroup);
    void RecordGroup(CGLElement* pGroup);
    void RecordSelectionCreated();
    // The elements that joined the model since it held `before`, in the model's order, as one
    // creation step of its own: an element a command made with the parts it made for itself. A
    // step the user's editing is still filling stays open.
    void RecordCreatedSince(const CElementList& before);
    void DiscardUndoGroup();
    int RemoveUndoCommand(CUndoCommand* pCommand);
    int RemoveUndoReferences(CGLElement* pElement) override;
    void AddUndoCommand(CUndoElements* pStep);
    CUndoManager* GetUndoManager() { return m_pUndoManager.get(); }
    // The editing commands: delete the selection (32777), group it (32870), ungroup (32871).
    void OnDelete();
    void OnGroup();
    void OnUngroup();

    // ---- Creation commands and placement (QoremuDocPlacement.cpp) ----
    // A placement callback that builds an element needing its own constructor (device layer).
    using PlaceCallback = void (*)(CQoremuDoc& doc);
    static void RegisterPlacementCallback(unsigned nCommand, PlaceCallback pfn);
    // Carries out a creation command (arms a placement, or acts at once); false when the
    // command is none of them.
    bool OnCreationCommand(unsigned nCommand);
    static bool IsCreationCommand(unsigned nCommand);
    void ArmPlacement(const std::string& strClass, const std::string& strPrefix);
    void ArmPlacementCallback(std::function<void()> callback);
    bool IsPlacing() const { return m_bPlacing != 0; }
    const std::string& GetPlaceClass() const { return m_strPlaceClass; }
    const std::string& GetPlacePrefix() const { return m_strPlacePrefix; }
    // The armed placement at the placement point; disarms.
    void ExecutePlacement();
    void GetPlacementPoint(float& x, float& fHeight, float& y);
    void SetFixedPlacePoint(bool bOn, double x = 0.0, double dHeight = 0.0, double y = 0.0);

    // The crane-aisle layout that command 33860 asks for and the next click builds.
    SCraneAisleParameters& GetCraneAisleParameters() { return m_CraneAisle; }
    // Shows the layout dialog with the document's values and keeps what OK gives; false on
    // Cancel and without a shell (headless runs).
    bool EditCraneAisleParameters();

    // The shell's save-file dialog; false on Cancel and without a shell.
    bool ChooseSaveFile(const std::string& strDefaultExt, const std::string& strFileName,
                        const std::string& strFilter, std::string& strPath)
    {
        return m_pShell != nullptr &&
               m_pShell->ChooseSaveFile(strDefaultExt, strFileName, strFilter, strPath);
    }

    // The shell's progress window; none without a shell (headless runs).
    std::unique_ptr<CProgressWindow> OpenProgress(const std::string& strTitle,
                                                  const std::string& strText, int nRange)
    {
        return m_pShell != nullptr ? m_pShell->OpenProgress(strTitle, strText, nRange) : nullptr;
    }

    // ---- Dynamic command ids 40000..40999, filled by context menus (QoremuDocPlacement.cpp) ----
    // The command router's own part: an id of the block is handled here (true). nCode -1 asks
    // for the item's state (enabled, written to *pEnabled); 0 runs it; others do nothing. An id
    // outside the block, or a call with handler information, is left to the ordinary routing.
    // Mode 1 of the layer option sends a retrieval of the selected load to its holder, back to
    // the holder's n-th output section of kind 1; other modes open the n-th file entry.
    bool OnCmdMsg(unsigned nId, int nCode, bool* pEnabled, const void* pHandlerInfo);
    std::vector<std::string>& GetFileEntries() { return m_FileEntries; }
    // The n-th file entry that is not a folder (ends in "\\"), the last such when n passes the
    // end; empty when there is none.
    std::string GetFileEntryOfDynamicId(int n) const;

    // ---- Remote layout commands (QoremuDocRemote.cpp) ----
    // Runs one command line of the outside planning system and fills the reply (cleared by the
    // caller): START, STOP, CREATE, DELETE, ADD_RACK, MOVE, ROTATE; "Parse Error" or nothing
    // for what it refuses, the model then unchanged.
    void ExecuteRemoteCommand(const std::string& strLine, std::string& strReply);
    // The last element of the element list, null when it is empty.
    CGLElement* GetLastElement() const;
    // Creates, adds and records for undo an element of a registered class; null when the class
    // is not registered or cannot be created.
    CGLElement* PlaceElementOfClass(const std::string& strClass, const std::string& strPrefix);
    // Places a mesh element near the first view's reference point and lets the user choose its
    // file (33019).
    CGLElement* ImportMesh();
    // A rack that the next stock placed by its command builds at once, with the rack's
    // parameters; the placement takes the flag back.
    void SetAddRackToNewStock(bool bOn, std::vector<double> params = {})
    {
        m_bAddRackToNewStock = bOn ? 1 : 0;
        m_arrRackParams = std::move(params);
    }
    bool TakeAddRackToNewStock() { return std::exchange(m_bAddRackToNewStock, 0) != 0; }
    const std::vector<double>& GetRackParams() const { return m_arrRackParams; }

    // ---- Floors, units and environment settings ----
    void SetShell(CDocumentShell* pShell) { m_pShell = pShell; }
    void SetFloorDrawingLoader(CFloorDrawingLoader* pLoader) { m_pDrawingLoader = pLoader; }
    std::string GetPathName() const override { return m_strPathName; }
    void SetPathName(const std::string& strPath) { m_strPathName = strPath; }
    int GetLoadedVersion() const { return m_nLoadedVersion; }
    // The record version element records read in: the stored version while the selection and
    // element lists of a model are read, the current one (40) otherwise.
    int GetArchiveVersion() const { return m_Record.m_nVersionField; }
    // Whether a model file's records are being read.
    bool IsReadingModel() const { return m_bReadingModel; }
    void SetLoadedVersion(int n) { m_nLoadedVersion = n; }
    SFloorRecord* GetFloorRecord(int nFloor);
    double GetFloorElevation(int nFloor) const override;
    // The walking obstacles of a floor (0-based), made when first asked for; null for an index
    // outside 0 .. MAX_OBSTACLE_FLOORS - 1. Walking elements plan their paths on their floor's.
    static constexpr int MAX_OBSTACLE_FLOORS = 64;
    CObstacleMap* GetObstacleMap(int nFloor) override;
    // Empties every floor's map, then lets each element of the obstacle list add the outlines
    // walkers must avoid; the elements that added any are remembered with their placement.
    void RebuildObstacleMaps();
    // Once per step, after the sub-steps: the maps are built again when an element that adds
    // obstacles came, went, moved, turned or changed size since they were built; otherwise the
    // obstacles that gave way to a walker in the step grow back, as in a map built anew.
    void UpdateObstacleMaps();
    SFloorDrawing* GetDrawingDataEntry(int nFloor); // null outside the floors
    void DeleteDrawingEntries();
    void NextImportOffset(double& x, double& z, double& y, float& fOffset);
    void SetFloorCount(int nCount); // new floors get the default values
    SGridSettings& GetGrid() { return m_Grid; }
    // The colour every view of the model clears to (red, green, blue, 0..1).
    const float* GetBackground() const { return m_afBackground; }
    void SetBackground(float r, float g, float b);
    // The editing steps chosen on the environment sheet, as indexes 0..2 of its lists.
    int GetDimensionInterval() const { return m_anIntervals[0]; }
    int GetAngleInterval() const { return m_anIntervals[1]; }
    int GetScaleInterval() const { return m_anIntervals[2]; }
    const float* GetStereoPreset(int nRow) const; // five values, null outside 0..9
    int GetLengthUnit() const override { return m_nLengthUnit; }
    int GetSpeedUnit() const { return m_nSpeedUnit; }
    int GetTimeUnit() const { return m_nTimeUnit; }
    void SetUnits(int nLength, int nSpeed, int nTime);
    double ToDisplayUnits(double dMeters) const;
    double FromDisplayUnits(double dValue) const;
    double ToDisplaySpeed(double dMetersPerSecond) const;
    double FromDisplaySpeed(double dValue) const;
    double ToDisplayTime(double dSeconds) const;
    double FromDisplayTime(double dValue) const;
    std::string GetUnitName() const; // of the length unit
    std::string GetSpeedUnitName() const;
    std::string GetTimeUnitName() const;
    double GetFurtherLength() const { return m_dFurtherLength; }
    float GetRedrawInterval() const { return m_fRedrawInterval; }
    // The views' element-name labels: mode 0 hides one when the mouse leaves the press point,
    // mode 1 keeps it (and the connection labels) until the next left press; the display time
    // of the labels in mode 0, in seconds.
    int GetLabelMode() const { return m_nLabelMode; }
    float GetNameDisplayTime() const { return m_fNameDisplayTime; }
    void FillEnvironmentSettings(CEnvironmentSettings& settings);
    void OnOptions();
    void ApplyOptions(const CEnvironmentSettings& settings);
    void ApplyFloorUnderlays(const CEnvironmentSettings& settings);
    void OnSetUnits();
    void OnAddBox();
    void OnAddPallet();
    void OnAddSensor(); // 33844
    void OnAddStopper();
    // 33594 (1) and 33595 (0): the edit flag of the selected location-edit box.
    void OnSetLocationEditFlag(int bFlag);

    // ---- Run mode, timing bar, display and parameter files ----
    void OnFixedStepMode(); // 33633
    void OnRealTimeMode();  // 33632
    bool IsFixedStepMode() const { return m_bFixedStepMode == 1; }
    bool IsRealTimeMode() const { return m_bRealTimeMode == 1; }
    bool IsStepFieldEnabled() const { return IsFixedStepMode(); }
    double GetFixedStep() const { return m_dFixedStep; }
    int GetEndTime() const { return m_nEndTime; }
    void OnApplyStep();                                                              // 1071
    void OnApplyEndTime();                                                           // 1072
    void OnToggleAnimation() { m_bAnimation = m_bAnimation ? 0 : 1; }                // 32898
    void OnToggleRedrawInterval() { m_bRedrawInterval = m_bRedrawInterval ? 0 : 1; } // 32900
    int GetAnimation() const { return m_bAnimation; }
    int GetRedrawIntervalSwitch() const { return m_bRedrawInterval; }
    void PushTimingToBar();
    void SetFixedStep(double dStep); // also switches to fixed-step mode and shows it on the bar
    void OnSaveElementProperties();  // 33302

    // ---- Simulation definitions ----
    // 33647: asks for a definition file and reads it; a cancelled choice reads nothing.
    void OnReadSimulationDefinition();
    // Reads the definition at the path without asking (the batch run and the headless runner);
    // false when it cannot be read or fails. The undo history is cleared afterwards.
    bool ReadSimulationDefinition(const std::string& strPath);
    // The reader of definitions: a later layer installs it (none: nothing is read).
    using SimulationMasterReader = bool (*)(CQoremuDoc& doc, const std::string& strPath);
    static void SetSimulationMasterReader(SimulationMasterReader pReader);
    // 33841: the model's stock as an initialize file the user names ("Initialize.xml").
    void OnSaveInitializeFile();
    using ModelFileWriter = bool (*)(CQoremuDoc& doc, const std::string& strPath);
    static void SetInitializeFileWriter(ModelFileWriter pWriter);
    // 33804 / 33805: the device parameter file, saved from the selected elements (all when
    // nothing is selected) or loaded into the model's elements.
    void OnSaveDeviceParameters();
    void OnLoadDeviceParameters();
    static void SetDeviceParameterHandlers(ModelFileWriter pSave, ModelFileWriter pLoad);
    // 2344: the throughput records as a comma-separated file the user chooses.
    void OnExportThroughput();
    // After parameters were applied from outside: every element updates itself and is redrawn
    // with its geometry recomputed.
    void RefreshAllElements();
    void SaveElementProperties();

    // ---- Settings, data commands and the model check ----
    double GetMaxSubStep() const { return m_dMaxSubStep; }
    void OnChangeMaxSubStep(); // 33637
    void OnSetStartDate();     // 33663
    CDateTime GetStartDate() const override { return m_StartDate; }
    CDateTime GetStartDay() const { return m_StartDay; }
    void OnToggleOption() { m_nOptionFlag = m_nOptionFlag ? 0 : 1; } // 33699
    int GetOptionFlag() const { return m_nOptionFlag; }
    void OnLightSettings(); // 33774
    void ApplyLightSettings(const SLightRecord& light);
    const SLightRecord& GetLightRecord() const { return m_Light; }
    void OnCheckModel();            // 33827
    void OnOpenHomePage();          // 33840
    void OnJobManagerConnections(); // 33906
    void SetProgressChannel(int nChannel, int nTarget, int nStepPercent);
    void AddProgress(int nChannel, int nCount);
    void NotifyRunEnd();
    bool SaveModified() { return true; } // closing never asks and never saves

    // ---- Waking resting job managers ----
    // Counts the changes of a worker that give a job manager work without touching the
    // manager itself: the worker's rest, its release by a manager, its waiting mark. A manager
    // at rest steps in full again once the count moved.
    void NoteJobManagerWake() { ++m_nJobManagerWakes; }
    std::uint64_t GetJobManagerWakes() const { return m_nJobManagerWakes; }

    // ---- Job counts of a help search ----
    // Counts of job managers, kept only while a help search runs so that each manager is
    // counted once per search. Off: nothing is stored or found. Switching empties it.
    void SetJobCountCacheOn(bool bOn)
    {
        m_bJobCountCacheOn = bOn;
        m_JobCountCache.clear();
    }
    bool IsJobCountCacheOn() const { return m_bJobCountCacheOn; }
    bool FindCachedJobCount(const CGLElement* pManager, int& nCount) const
    {
        if (!m_bJobCountCacheOn)
            return false;
        for (const auto& [p, n] : m_JobCountCache)
            if (p == pManager)
            {
                nCount = n;
                return true;
            }
        return false;
    }
    void StoreCachedJobCount(const CGLElement* pManager, int nCount)
    {
        if (!m_bJobCountCacheOn)
            return;
        for (auto& [p, n] : m_JobCountCache)
            if (p == pManager)
            {
                n = nCount;
                return;
            }
        m_JobCountCache.emplace_back(pManager, nCount);
    }

    // Command states of the player: new, open, save and save-as-defaults are disabled.
    static bool IsCommandEnabled(int nCommand);

private:
    bool m_bJobCountCacheOn = false;
    std::uint64_t m_nJobManagerWakes = 0;
    // Its capacity is kept between searches, so a search allocates nothing once it has grown.
    std::vector<std::pair<const CGLElement*, int>> m_JobCountCache;

    CGLElement* CreateLoadOfClass(const char* pszClass, const std::string& strPrefix);
    // A box or pallet named and set up as the factories make it, not yet part of the model.
    CGLElement* MakeBox();
    CGLElement* MakePallet(const char* pszBarCode);
    void DetachFromCategoryLists(CGLElement* pElement);
    // The same, for a listed element in the lists nLists (as the element list marks them).
    void DetachFromCategoryLists(CGLElement* pElement, std::uint32_t nLists);
    // UnregisterElement and RemoveElement for an element in the element list, not a dummy, in
    // the lists nLists; bToldOfLeaving: its class is one told of its leaving (a camera among them),
    // which the caller has asked already.
    void UnregisterListed(CGLElement* pElement, std::uint32_t nLists, bool bToldOfLeaving);
    void RemoveListedElement(CGLElement* pElement, int bQuiet, std::uint32_t nLists);
    void RemoveFromQueue(CGLElement* pElement);
    void RenderViewsForStep();
    void ReadStepClock(double& dNowSeconds, double& dNowWall) const;
    static std::array<std::array<float, 5>, 10> DefaultStereoPresets();
    void AddChildDevice(const char* pszClass, const char* pszPrefix, bool bSensor);

    // Element registry
    // With the obstacles (every load, and the devices that add outlines to the floor maps) in
    // its side list.
    CNamedElementList m_ElementList;
    CElementSlotList m_StepList;
    CElementSlotList m_PostStepList;
    CElementSlotList m_WorkerList;
    std::vector<CInstructionWorkerClient*> m_WorkerClients; // parallel to the live workers
    CWorkerLegGrid m_LegGrid; // m_WorkerClients' places; dropped when a worker comes or goes
    // Scratch lists of the blocking test, kept so that a walking worker's sub-step allocates
    // nothing.
    CElementList m_BlockChain;
    CElementList m_BlockAdded;
    CElementSlotList m_RectifyList;
    CElementSlotList m_ProcessList;
    CElementSlotList m_AnchorList;
    CElementSlotList
        m_LoadWatcherList; // told of every load's deletion (m_bKeepsLoadsItDoesNotHold)
    // Told of every other element's deletion: the elements of classes that keep pointers of
    // their own (HearsOfEveryDeletion) and those that asked to be (access points with holders,
    // elements with connection records).
    CElementSlotList m_DeletionListeners;
    // The translation lists, saved with the model: the entries are their elements' (those read
    // with a model that no element takes are kept among the record's unowned records).
    std::vector<CDXFFileEntry*> m_DrawingSources;
    std::vector<CDXFDataEntry*> m_DrawingTargets;
    CElementList m_CameraArray; // slot = camera number - 1; places may be empty
    CElementList m_AuxElementList;
    CElementList m_SelectionList;
    CElementList m_ParkedSelection;
    unsigned m_nDisplayOptions = 0x100;
    CRemovalQueue m_RemovalQueue;
    // The element RemoveElement deletes, out of every list already: its destructor's call of
    // OnElementDestroyed looks for it in none of them again.
    const CGLElement* m_pDeletedUnlisted = nullptr;
    // The elements destroyed during a run reset, by address: a load still naming one of them as
    // its holder lets it go (OnSimulationReset).
    std::unordered_set<const CGLElement*> m_GoneInReset;
    // The loads that name a holder which does not hold them (NoteUnheldLoad), by holder in the
    // order noted, and the holder each was noted with; an entry goes when either is destroyed.
    std::unordered_map<const CGLElement*, CElementList> m_UnheldLoads;
    std::unordered_map<const CGLElement*, const CGLElement*> m_UnheldHolderOf;
    void ForgetUnheldLoads(CGLElement* pGone);
    CElementList m_FixupList;
    // The links an element map's read asks to be listed back, while a model is read
    // (ListBackAfterRead); entered once every record is read, in the order asked.
    std::vector<std::pair<CGLElement*, CGLElement*>> m_ListBackLinks;
    bool m_bReadingModel = false;
    CElementList m_OrderList;
    std::unordered_map<const CGLElement*, int> m_ElementCache;
    bool m_bElementCacheOn = false;
    int m_nIdCounter = 0;
    // Prefixes whose every five-digit name was found in use: their new names take all digits.
    std::vector<std::string> m_FullNamePrefixes;
    void ForgetFullPrefixOf(const std::string& strName);
    int m_nGroupMembersMode = 0;

    // Identity and carried settings
    std::string m_strModelName = "未定義名称";
    std::string m_strCode = "未定義コード";
    std::string m_strModelCode = "未定義モデルコード";
    int m_nProducerNumber = 35;
    std::string m_strProducer = "QOR";
    int m_nAuxFlag = 0;
    int m_nSheetSetting = 13;
    int m_nLayerOption = 0;
    unsigned int m_nActiveLayers = 255; // layers 1 to 8 shown
    int m_nPalletKeepingMode = 0;       // a run setting, not stored with the model
    int m_nUndoDepth = 100;
    bool m_bModified = false;
    bool m_bClosing = false;
    CGLElement* m_pCurrentSorter = nullptr;
    std::string m_strLastDeviceMessage;
    std::vector<SCapacityRecord> m_CapacityRecords; // the crane capacity dialog's table
    SCapacityTexts m_CapacityTexts;
    int m_aSmallTables[3][4] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};

    // Floors
    int m_nCurrentFloor = 0;
    std::vector<double> m_aFloorElevation = {0.0, 3.0, 6.0, 9.0};
    // Per floor: the underlay drawing must be rebuilt, the underlay is shown, its layer mask.
    std::vector<int> m_aUnderlayRebuildFlags = std::vector<int>(4, 1);
    std::vector<int> m_aUnderlaySwitches = std::vector<int>(4, 0);
    std::vector<int> m_aUnderlayLayerMasks = std::vector<int>(4, 255);

    // Run control
    int m_bRunning = 0;
    int m_bBatchRun = 0, m_bRunFinished = 0, m_nResultCode = 0, m_nFourthInt = 0;
    int m_bFixedStepMode = 0, m_bRealTimeMode = 1;
    double m_dFixedStep = 0.05; // s
    double m_dMaxSubStep = 0.1; // s
    int m_nEndTime = 36000;     // s, 0 = no end
    CDateTimeSpan m_EndSpan{36000.0 / 86400.0};
    CDateTimeSpan m_ElapsedSpan;
    CDateTime m_SimClock{35796.0}; // 1 January 1998
    CDateTime m_StartDate{35796.0};
    CDateTime m_StartDay{35796.0}; // the start date at 00:00:00
    CDateTime m_RunTime{35796.0};
    double m_dPrevWall = 0.0, m_dCurWall = 0.0; // days, local time
    // Monotonic seconds: a changed or wrapping wall clock never makes a huge or negative step.
    double m_dPrevSeconds = 0.0, m_dCurSeconds = 0.0, m_dMeasureSeconds = 0.0;
    int m_nStepCounter = 0;
    int m_nStepTimeMs = 0, m_nSubStepTimeMs = 0;
    double m_dLastStep = 0.0, m_dSubStep = 0.0, m_dRemaining = 0.0;
    int m_nSubStepCount = 0;
    // Those that rested since the quiet steps began, each once (see CGLElement::EndRest).
    std::vector<CGLElement*> m_RestingElements;
    // The steps RunSteps runs directly after the one running; and the sub-steps and their length
    // in the step whose rests go on into the next, which goes on with them only where it has the
    // same sub-steps.
    long long m_nStepsToFollow = 0;
    int m_nRestsSubStepCount = 0;
    double m_dRestsSubStep = 0.0;
    int m_bStartPending = 1;
    bool m_bInStep = false; // between the end-time check and the end of a running step
    int m_bRecord = 0;
    float m_fRecordPeriod = 1.0f, m_fRecordAccumulator = 0.0f;
    std::string m_strRecordLine = ",,";
    int m_bAnimation = 1;
    int m_bRedrawInterval = 0;
    float m_fRedrawInterval = 2.0f, m_fRedrawAccumulator = 0.0f;
    int m_nLabelMode = 0;
    float m_fNameDisplayTime = 5.0f; // s
    float m_afBackground[3] = {0.0f, 0.0f, 0.25f};
    // Dimension, angle and scale steps of the editing dialogs (list indexes). Not part of the
    // model file: the sheet's three stored ints have meanings of their own.
    int m_anIntervals[3] = {0, 0, 0};
    int m_bKeepDatabases = 0;

    // Model archive
    CDocumentRecord m_Record;
    void SerializeRecordBody(CArchive& ar, int nVer);
    void ReadOldFloorTable(CArchive& ar);
    void FloorArrays(CArchive& ar);
    void FloorCount(CArchive& ar);
    // Between the floors' underlay settings and the floors' drawing data entries of the record.
    void ExchangeFloorDrawings(bool bIntoEntries);
    void Underlays(CArchive& ar, int nVer);
    // Reads the element list (and what follows it in an old record); returns the count it gave.
    std::uint32_t ReadElementList(CArchive& ar, int nVer);
    void FinishLoad(CArchive& ar, bool bComplete);
    void DiscardLoadedObjects(CArchive& ar);
    // aRecords: what the archive made other than elements (GetLoadedObjects by class).
    void KeepUnownedRecords(CArchive& ar, const std::vector<CObject*>& aRecords);

    // Floors (the elevations above), grid, units, stereo presets and further settings
    std::vector<SFloorRecord> m_aFloors = std::vector<SFloorRecord>(4);
    std::vector<std::unique_ptr<CObstacleMap>> m_ObstacleMaps; // by floor, made on demand
    struct SObstacleSource
    {
        CGLElement* pElement;
        float x, y, fRotation, fLength, fWidth;
        int nFloor;
    };
    static SObstacleSource PlacementOf(CGLElement* p);
    std::vector<SObstacleSource> m_aObstacleSources; // the elements that added obstacles
    bool m_bObstacleMapsDirty = false;
    SGridSettings m_Grid;
    int m_nLengthUnit = 0, m_nSpeedUnit = 0, m_nTimeUnit = 0;
    std::array<std::array<float, 5>, 10> m_aStereoPresets = DefaultStereoPresets();
    double m_dFurtherLength = 0.2; // m
    int m_nFurtherInt[3] = {0, 0, 0};
    int m_bDatabase = 0;
    std::string m_strDatabasePath;
    std::string m_strLogFolder;
    std::string m_strPathName;
    int m_nLoadedVersion = 40;
    bool m_bPartlyRead = false;
    int m_nOptionFlag = 0;
    SLightRecord m_Light;
    CDocumentShell* m_pShell = nullptr;
    CFloorDrawingLoader* m_pDrawingLoader = nullptr;

    std::unique_ptr<CUndoManager> m_pUndoManager;

    // Placement armed by a creation command
    int m_bPlacing = 0;
    std::function<void()> m_PlaceCallback;
    SCraneAisleParameters m_CraneAisle;
    std::vector<std::string> m_FileEntries; // the list the dynamic ids open in the list mode
    std::string m_strPlaceClass;
    std::string m_strPlacePrefix;
    int m_bUseFixedPlacePoint = 0;
    int m_bAddRackToNewStock = 0;
    std::vector<double> m_arrRackParams;
    std::vector<double> m_arrFixedPlacePoint = std::vector<double>(3, 0.0);
    // Fields 2, 4 and 3 of a remote command line into the fixed placement point.
    void SetRemotePoint(const std::vector<std::string>& aFields);
    static bool IsRemotePointFinite(const std::vector<std::string>& aFields);
    std::unique_ptr<CTimerManager> m_pTimerManager;
    std::unique_ptr<CGLFontCache> m_pFontCache;
    std::unique_ptr<CAdoDataLink> m_pDataLink; // the model's database
    CDocViewHost* m_pViewHost = nullptr;
    CTimingBarHost* m_pTimingBar = nullptr;
};

// The document behind an element's services, for the layers above the document: the element
// layer knows only the services. Null without services or for a stand-in that implements them
// itself. Cheap enough for a step: the class is checked once and the answer kept.
inline CQoremuDoc* DocumentOf(CElementDocServices* pServices)
{
    return CachedCast<CQoremuDoc>(pServices);
}

// The document that owns the element, or null.
inline CQoremuDoc* DocumentOf(const CGLElement* pElement)
{
    return pElement != nullptr ? DocumentOf(pElement->m_pDocument) : nullptr;
}

// One of the databases of the document that owns the element, as its class; null without a
// document or when the record holds none of that class.
template <class T, class TElement>
T* DocumentRecordOf(const TElement* pElement, std::unique_ptr<CObject> CDocumentRecord::*pMember)
{
    CElementDocServices* pServices = pElement != nullptr ? pElement->m_pDocument : nullptr;
    CQoremuDoc* pDoc = DocumentOf(pServices);
    if (pDoc == nullptr)
        return nullptr;
    return dynamic_cast<T*>((pDoc->GetRecord().*pMember).get());
}

void RegisterDocumentClasses(CRuntimeRegistry& reg);
