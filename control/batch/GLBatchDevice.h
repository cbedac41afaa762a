#pragma once

#include "document/DocumentClients.h"
#include "elements/FlowLinks.h"
#include "elements/GLElement.h"
#include "kernel/OrderedStringMap.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class CBatchDeviceExpr;
class CBatchDeviceNextInf;
class CBatchDeviceSchedInfo;

// A rule-driven junction. It holds no loads: a load offered to it goes straight on to one of its
// next devices, chosen by the first event expression whose event, source, filters and condition
// match. State expressions run every sub-step and once at the start of a run, reading and writing
// the device's variables (32 floats, flags, texts and timer counters) by property name.
class CGLBatchDevice : public CGLElement, public CNameMapClient, public CFlowLinkHooks
{
    DECLARE_SERIAL(CGLBatchDevice)
public:
    static constexpr int VARIABLE_COUNT = 32;

    CGLBatchDevice();
    ~CGLBatchDevice() override;

    // ---- Simulation ----
    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnSimulationStart() override;
    int ResetForRun() override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // routes by the load
    float GetFreeRoomForCar(CGLElement* pFrom, CGLElement* pLoad) override;
    float GetFreeRoomForCar2(CGLElement* pFrom, CGLElement* pLoad) override;
    int AddBox(CGLElement* pLoad) override;
    int AddBoxFromPrevious(CGLElement* pLoad) override;
    int AddBoxToPrevious(CGLElement* pLoad) override;
    int IsConcreteClass() override { return 1; }
    int InitializeDeviceLink() override { return 1; }

    // ---- Links ----
    void SetNextDevice(CGLElement* pValue) override;
    void SetPreviousDevice(CGLElement* pValue) override;
    void ClearNextLinkTo(CGLElement* pElement) override;
    bool ClearPreviousLinksTo(CGLElement* pElement) override;
    bool DisconnectNext(CGLElement* pElement = nullptr) override;
    bool DisconnectPrevious(CGLElement* pElement = nullptr) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void RemoveNeighbour2(const std::string& strName) override;
    void RebuildNameMaps(const CElementList& elements,
                         const std::map<std::string, CGLElement*>& substitutes,
                         CElementList& dropped) override;
    void RenameKeys(const std::string& strOld, const std::string& strNew) override;
    void DropElementReferences() override;
    // The disconnect command takes the other element out of both device lists; selecting the
    // device highlights the devices of its lists.
    bool ReleaseHeldLink(CGLElement* pOther) override { return ReleaseDevice(pOther); }
    void HighlightOwnLinks(int bOn) override { HighlightLinkedDevices(bOn); }

    // ---- Undo and copies ----
    CElementUndoState* CreateUndoState() override;
    void SaveUndoState(CElementUndoState& state) override;
    void RestoreUndoState(CElementUndoState& state) override;
    virtual void RestoreLinks(CElementUndoState& state);
    void UpdateChildList(const CElementList& elements) override;

    // ---- Drawing ----
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // ---- Archive, properties and type defaults ----
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // ---- Operations of the class ----
    virtual int GetDivision() { return m_nDivision; }
    virtual void SetDivision(int n) { m_nDivision = n; }
    virtual int GetStartStopCounter() { return m_nStartStopCounter; }
    virtual void SetStartStopCounter(int n) { m_nStartStopCounter = n; }
    virtual int GetStartStopFlag() { return m_bStartStopFlag; }
    // 1 opens a window of the schedule, 0 closes one (and counts it).
    virtual void SetStartStopFlag(int bOn);
    virtual int GetStartOnlyFlag() { return m_bStartOnlyFlag; }
    virtual void SetStartOnlyFlag(int b) { m_bStartOnlyFlag = b; }
    // Makes one schedule record of every row that names this device in column 1.
    virtual void LoadSchedule(const std::vector<std::vector<std::string>>& rows);
    virtual void HighlightLinkedDevices(int bOn);
    virtual bool ReleaseDevice(CGLElement* pElement);
    virtual double ParseFloat(const std::string& strText);
    virtual std::string FormatFloat(float f);
    // After an element's name changed: entries under the old name take its current name, in place.
    void RekeyDeviceMaps(const std::string& strOldName);

    // Routing and the parts of the step.
    float RouteLoad(CGLElement* pAsker, CGLElement* pLoad, CGLElement** ppDevice, bool* pbTrue,
                    CBatchDeviceExpr** ppExpr);
    CGLElement* SelectNextDevice(CBatchDeviceExpr& expr, bool bTrue, CGLElement* pLoad);
    bool MatchLoadFilters(CBatchDeviceExpr& expr, CGLElement* pLoad);
    bool HandOverLoad(CGLElement* pLoad, CGLElement* pDevice, bool bTrue, CBatchDeviceExpr* pExpr);
    void ApplyBranch(CGLElement* pLoad, bool bTrue, CBatchDeviceExpr* pExpr);
    void ClearPulses(float fDt);
    void AdvanceTimerCounters(float fDt);
    void EvaluateStateExpressions(float fDt);
    void ForgetDevice(CGLElement* pElement);
    // The schedule: windows open at their planned start and close at their planned end.
    void ProcessSchedule(float fDt);
    void StartScheduleRecord(CBatchDeviceSchedInfo* pRecord);
    void StopScheduleRecord(CBatchDeviceSchedInfo* pRecord);
    // The planned record with the earliest planned start, or (bPlanned false) the open one with
    // the earliest planned end; texts compared byte by byte, the first of equals wins.
    CBatchDeviceSchedInfo* FindEarliestScheduleRecord(bool bPlanned);
    const std::vector<CBatchDeviceSchedInfo*>& GetScheduleList() const { return m_ScheduleList; }

    // Variables, for the property table (an index outside reads 0 and ignores a write).
    int GetVariableCount() { return VARIABLE_COUNT; }
    float GetFloat(int i) { return In(i, m_aFloat) ? m_aFloat[Ix(i)] : 0.0f; }
    void SetFloat(int i, float f)
    {
        if (In(i, m_aFloat))
            m_aFloat[Ix(i)] = f;
    }
    int GetFlag(int i) { return In(i, m_aFlag) ? m_aFlag[Ix(i)] : 0; }
    void SetFlag(int i, int b)
    {
        if (In(i, m_aFlag))
            m_aFlag[Ix(i)] = b;
    }
    std::string GetStr(int i) { return In(i, m_aStr) ? m_aStr[Ix(i)] : std::string(); }
    void SetStr(int i, std::string str)
    {
        if (In(i, m_aStr))
            m_aStr[Ix(i)] = std::move(str);
    }
    int GetCountUpEnabled(int i) { return In(i, m_aCountUpEnabled) ? m_aCountUpEnabled[Ix(i)] : 0; }
    void SetCountUpEnabled(int i, int b)
    {
        if (In(i, m_aCountUpEnabled))
            m_aCountUpEnabled[Ix(i)] = b;
    }
    // The seconds read as the float the record stores them in, then truncated.
    int GetCounter(int i)
    {
        return In(i, m_aCounter) ? static_cast<int>(static_cast<float>(m_aCounter[Ix(i)])) : 0;
    }
    void SetCounter(int i, int n)
    {
        if (In(i, m_aCounter))
            m_aCounter[Ix(i)] = static_cast<double>(static_cast<float>(n));
    }
    float GetScaleValue() { return m_fScale; }
    void SetScaleValue(float f) { m_fScale = f; }

    std::vector<CBatchDeviceExpr*>& GetExpressions() { return m_ExprList; }
    const COrderedStringMap& GetNextDeviceMap() const { return m_NextDeviceMap; }
    const COrderedStringMap& GetPreviousDeviceMap() const { return m_PreviousDeviceMap; }
    CGLElement* GetLastDevice() const { return m_pLastDevice; }
    CGLElement* GetRequester() const { return m_pRequester; }

protected:
    template <class V> static bool In(int i, const std::vector<V>& a)
    {
        return i >= 0 && static_cast<std::size_t>(i) < a.size();
    }
    static std::size_t Ix(int i) { return static_cast<std::size_t>(i); }
    void DeleteExpressions();
    void DeleteSchedule();
    void FillVariables();

    int m_nVersion = 3;
    int m_nDivision = 24;
    int m_bStartOnlyFlag = 0;
    int m_bStartStopFlag = 0;
    int m_nStartStopCounter = 0;
    std::vector<CBatchDeviceSchedInfo*> m_ScheduleList; // owned
    // The earliest moment (simulated days) a planned record opens or an open one closes: before
    // it the schedule has nothing to do and its step reads no record. Not known (NaN) after any
    // change of the records or of the window.
    double m_dScheduleWake = std::numeric_limits<double>::quiet_NaN();
    std::vector<float> m_aFloat;
    std::vector<std::int32_t> m_aFlag;
    std::vector<std::int32_t> m_aCountUpEnabled;
    // s; summed in double: float sums of short sub-steps fall short of the whole seconds they
    // make up (ten steps of 0.1 s from 7 gave 7.999999, read as 7). Stored as floats.
    std::vector<double> m_aCounter;
    std::vector<std::string> m_aStr;
    std::vector<CBatchDeviceExpr*> m_ExprList; // owned, in evaluation order
    int m_nReserved = 1;
    std::string m_strReserved;
    COrderedStringMap m_NextDeviceMap;
    COrderedStringMap m_PreviousDeviceMap;
    CGLElement* m_pLastDevice = nullptr; // took the last load handed over
    CGLElement* m_pRequester = nullptr;  // asked the last room query
    int m_bInTransfer = 0;
    int m_bInRoomQuery = 0;
    // While the device is written as part of a copy: the expressions all of whose elements were
    // copied with it (not owned).
    std::vector<CBatchDeviceExpr*> m_CopiedExprs;
};

void RegisterBatchDeviceClasses(CRuntimeRegistry& reg);
