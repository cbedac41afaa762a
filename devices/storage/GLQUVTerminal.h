#pragma once

#include "devices/storage/GLKarioki.h"
#include "elements/SharedFunctions.h"

#include <cstdint>
#include <string>
#include <vector>

class CGLQUVPackStation;

// The end of one chute of a chute sorter: routed cartons and folding containers pile up behind
// a stopper. They leave when the terminal is released to its next device, one by one into the
// container on its pack station (auto-drop), or with workers. A fill account decides when the
// chute is full; the terminal then tells its sorter controller and asks for a worker.
class CGLQUVTerminal : public CGLKarioki
{
    DECLARE_SERIAL(CGLQUVTerminal)
public:
    static constexpr int TERMINAL_VERSION = 10;

    CGLQUVTerminal();
    CGLQUVTerminal(float x, float fHeight, float y, const std::string& strName, int nNumber,
                   CElementDocServices* pDocument);

    // ---- Element and station interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int IsConcreteClass() override { return 1; }
    using CGLKarioki::IsFull;
    int IsFull() override;
    int IsFilled() const; // the fill limit of its mode reached
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    // Where the editor joins it to its neighbours: the input at the back end of the top
    // (-Length/2, Height, 0) facing back, the output at the front end facing ahead.
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    // Only the main ends: it has no branch outlet or side inlet.
    int GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override
    {
        return nKind == 0 ? GetOutletGeometry(pX, pZ, pY, pTurn) : 0;
    }
    int GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override
    {
        return nKind == 0 ? GetInletGeometry(pX, pZ, pY, pTurn) : 0;
    }
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    int TakeNextLoad(CGLElement** ppOut) override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) const override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override
    {
        return m_bStopperUp != 0 || IsFilled() != 0 ? 0.0f : 10.0f;
    }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void ExchangeProfileDefaults(int bWrite) override;
    // Reference points from the placement frame: the top, the output side and the input side
    // (by the station's output and input directions).
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void GetLabelPosition2(float* pX, float* pZ, float* pY) override;
    void GetEndPointA(float* pX, float* pZ, float* pY) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }

    // ---- Terminal operations ----
    virtual void Activate(float fTime);
    virtual void Reset();
    virtual std::string GetShootNo() { return m_strShootNo; }
    virtual int GetStopperUp() { return m_bStopperUp; }
    virtual void SetStopper(int bUp, int bLowerAtDrop);
    virtual int GetAutoDrop() { return m_bAutoDrop; }
    virtual void SetAutoDrop(int b) { m_bAutoDrop = b != 0 ? 1 : 0; }
    virtual void SetShootNo(const std::string& s) { m_strShootNo = s; }
    virtual void SetStopperUp(int b) { m_bStopperUp = b != 0 ? 1 : 0; }
    float GetPlateLength() { return m_fPlateLength; }
    void SetPlateLength(float f) { m_fPlateLength = f; }
    float GetPlateWidth() { return m_fPlateWidth; }
    void SetPlateWidth(float f) { m_fPlateWidth = f; }
    float GetFrameHeight() { return m_fFrameHeight; }
    void SetFrameHeight(float f) { m_fFrameHeight = f; }
    float GetFrameThickness() { return m_fFrameThickness; }
    void SetFrameThickness(float f) { m_fFrameThickness = f; }
    float GetStopperHeight() { return m_fStopperHeight; }
    void SetStopperHeight(float f) { m_fStopperHeight = f; }
    float GetStopperThickness() { return m_fStopperThickness; }
    void SetStopperThickness(float f) { m_fStopperThickness = f; }
    float GetAreaLimit() const { return m_fAreaLimit; }
    void SetAreaLimit(float f) { m_fAreaLimit = f; }
    float GetVolumeLimit() const { return m_fVolumeLimit; }
    void SetVolumeLimit(float f) { m_fVolumeLimit = f; }
    float GetColor4R() { return m_fColor4[0]; }
    void SetColor4R(float f) { m_fColor4[0] = f; }
    float GetColor4G() { return m_fColor4[1]; }
    void SetColor4G(float f) { m_fColor4[1] = f; }
    float GetColor4B() { return m_fColor4[2]; }
    void SetColor4B(float f) { m_fColor4[2] = f; }
    int GetCountLimit() { return m_nCountLimit; }
    void SetCountLimit(int n) { m_nCountLimit = n; }
    // The station's MaxCount (its property and the workers' "maxcount") is the count limit of
    // fill mode 1 here; the station's own MaxCount stays 0.
    int GetCarrierRef() override { return m_nCountLimit; }
    void SetCarrierRef(int n) override { m_nCountLimit = n; }
    float GetFrameLength() { return m_fLength; }
    void SetFrameLength(float f) { m_fLength = f; }
    float GetFrameWidth() { return m_fWidth; }
    void SetFrameWidth(float f) { m_fWidth = f; }

    // ---- For the sorter controller and the workers ----
    void RequestFullJobForController();
    int RequestStopperJob();
    int RaiseStopperIfLoaded();
    void RaiseStopper(int bWorkCheck);
    void CancelStopperRaise();
    // Counts the load into (or out of) the fill account and reports the chute on a change.
    void UpdateFill(CGLElement* pLoad, bool bAdding);

    // ---- Members ----
    std::string m_strShootNo;
    std::int32_t m_bStopperUp = 0;
    std::int32_t m_nTerminalVersion = TERMINAL_VERSION;
    float m_fFrameHeight = 0.2f;
    float m_fPlateLength = 1.0f;
    float m_fPlateWidth = 1.0f;
    float m_fStopperHeight = 0.5f;
    float m_fFrameThickness = 0.01f;
    float m_fStopperThickness = 0.01f;
    std::int32_t m_bInAccept = 0;       // not archived
    CGLElement* m_pAccepting = nullptr; // the load of the running accept (not archived)
    std::int32_t m_bDropping = 0;       // a drop is taking its load off (not archived)
    std::int32_t m_bAutoDrop = 0;
    std::int32_t m_bLastLineMark = 0;
    std::int32_t m_bLastGroupMark = 0;
    std::int32_t m_nSpare = 0;
    std::int32_t m_bFullJobRequested = 0;
    std::int32_t m_bStopperActionPending = 0;
    std::int32_t m_nFillMode = 0;
    float m_fAreaLimit = 0.0f;
    float m_fVolumeLimit = 0.0f;
    std::int32_t m_nFillCount = 0;
    float m_fAreaSum = 0.0f;
    float m_fVolumeSum = 0.0f;
    std::int32_t m_bActivated = 0;
    std::int32_t m_bTimedFull = 0;
    float m_fActivationTime = 0.0f;
    float m_fRemainingTime = 0.0f;
    std::int32_t m_nCountLimit = 0;
    std::int32_t m_nReleaseMode = 0;
    std::int32_t m_bBranchReportPending = 0;
    float m_fColor4[3] = {0.8f, 0.0f, 0.0f};

private:
    // The sorter controller that holds the terminal on its ControlConnect2.
    CGLElement* FindController();
    CGLElement* FindPackStation();
    // Whether any pack station on ControlConnect1 is closed.
    bool IsAnyPackStationClosed();
    // The first job manager on JobRequestConnect2 or JobRequestConnect3 (by the number) that
    // serves the terminal's group.
    CGLElement* FindJobManagerByGroup(int nConnection);
    void ResolveJobManagers();
    void SendJob(CGLElement* pManager);
    void AutoDropStep();
    void TraceFull(int nKind);

    // The partners, looked up again only when the connections change (a link removed and
    // another made counts, whatever the number) or a partner is deleted, so that a step names no
    // connection. Each holds the connection-change count it was found at.
    CGLElement* m_pController = nullptr;
    std::size_t m_nControllerLinks = static_cast<std::size_t>(-1);
    CGLElement* m_pPackStation = nullptr; // the first of m_PackStations
    std::vector<CGLQUVPackStation*> m_PackStations;
    std::size_t m_nStationLinks = static_cast<std::size_t>(-1);
    std::vector<CGLElement*> m_JobManagers[2]; // on JobRequestConnect2, JobRequestConnect3
    // One per manager above: its group as a name pattern, compiled again only when it changes
    // (a full terminal looks for its manager at every step).
    std::vector<CNamePattern> m_GroupPatterns[2];
    CGLElement* m_pAreaJobManager = nullptr; // the station's area 0 manager
    std::size_t m_nJobLinks = static_cast<std::size_t>(-1);
};
