#pragma once

#include "elements/GLElement.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

class CGL3DSGraphic;

// A worker figure that carries one load at a time between the elements of a model. While its
// script file exists it plays the script words of the script figure (GOTO, PICKUP, DELIVER,
// POWER_ON, POWER_OFF); while none exists it serves whichever element asks it for room: it
// turns, walks there keeping its reach distance, takes the load, finds the delivery target from
// the load (destination, bar code or sorting code) or its next link, walks there and puts the
// load down. It turns at a finite rate and moves its arms at rates derived from its pickup and
// deliver times. The mode is chosen afresh every tick.
class CGLAnimateMan2 : public CGLElement
{
    DECLARE_SERIAL(CGLAnimateMan2)
public:
    CGLAnimateMan2();
    ~CGLAnimateMan2() override;

    // Motion states (5, 8, 9 and 13 are not used).
    enum : int
    {
        STATE_IDLE = 0,
        STATE_WALKING_TO_SOURCE = 1,
        STATE_READY_TO_TAKE = 2,
        STATE_REACHING = 3,
        STATE_LIFTING = 4,
        STATE_WALKING_TO_TARGET = 6,
        STATE_CHOOSING_TARGET = 7,
        STATE_HANDING_OVER = 10,
        STATE_REACHING_TO_PUT = 11,
        STATE_LOWERING = 12,
    };
    // How the delivery target is found from a taken load.
    enum : int
    {
        DESTINATION_NONE = 0,
        DESTINATION_BY_DESTINATION = 1,
        DESTINATION_BY_BARCODE = 2,
        DESTINATION_BY_SORTING_CODE = 3,
    };
    struct SPose
    {
        float fShoulder = 0.0f;
        float fElbow = 0.0f;
    };

    // Simulation: no GL, no Qt
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int AddBox(CGLElement* pLoad) override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    // A load given back to the hands (an undone delete) is carried on from the point of the
    // carry where the delete found it, the figure standing idle since; without that point it is
    // lifted and carried on.
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    bool HearsOfEveryDeletion() const override { return true; }
    bool ClearPreviousLinksTo(CGLElement* pElement) override;
    void ClearNextLinkTo(CGLElement* pElement) override;
    int IsWorker() override { return 1; }
    int GetMotionState() const { return m_nState; }
    // The figure's own position (through its parent's frame): reference, input and output point.
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    void GetDefaultCameraPose(float* pX, float* pZ, float* pY, float* pRotX, float* pRotZ,
                              float* pRotY) override;
    // Where the carried load's anchor sits relative to the figure's position, turned with it.
    void GetLoadAnchorOffset(float* pX, float* pHeight, float* pY);

    // One step of the script; 0 when no line was read or its word is none of the five.
    int RunScriptStep(float fDt);
    void CloseScript();
    void ResetMotion();
    void ReleaseSource();
    // The stand point moved back from the face point by the reach distance, in the frame the
    // figure walks in.
    void SetWalkTarget(float tx, float ty, float fx, float fy);
    // The walk targets of a source asking for room, of the delivery target and of the script's
    // next device.
    void SetSourceWalkTarget(CGLElement* pSource);
    void SetDeliveryWalkTarget(CGLElement* pTarget);
    void SetScriptWalkTarget();
    float GetReachDistance() const;
    const std::array<float, 2>& GetWalkTarget() const { return m_afWalkTarget; }
    // One sub-step of the turn toward the target heading; true when it is done.
    bool TurnStep(float fDt);
    void SetTargetHeading(float fHeading) { m_fTargetHeading = fHeading; }
    bool IsTurnStarted() const { return m_bTurnStarted; }

    // Undo and copies: the two links travel with the element's record.
    CElementUndoState* CreateUndoState() override;
    void SaveUndoState(CElementUndoState& state) override;
    void RestoreUndoState(CElementUndoState& state) override;
    // Writes an undo state into the figure, one way only: the element's record, then the links.
    void ApplyUndoState(const CElementUndoState& state);
    void UpdateChildList(const CElementList& elements) override;

    // Drawing: reads state only
    void Draw(CQoremuView* pView) const override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void AfterLoad() override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    int ReadDataFile(int nCount, const std::vector<std::string>& names) override;
    void ShowContextMenu() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    // The numbers of the type defaults: standard decimal text, written "%-f". The reading goes
    // through the shared sync operations, which read the number themselves.
    float ParseFloat(const std::string& strText);
    std::string FormatFloat(float fValue);
    void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    void ReadProfileDefaults(const std::string& strSection, const std::string& strFile);

    float GetPickTime() override { return m_fPickTime; }
    void SetPickTime(float fTime) override;
    float GetDeliverTime() override { return m_fDeliverTime; }
    void SetDeliverTime(float fTime) override;
    float GetBoxXPosn() { return m_afBoxOffset[0]; }
    void SetBoxXPosn(float fValue) { m_afBoxOffset[0] = fValue; }
    float GetBoxYPosn() { return m_afBoxOffset[1]; }
    void SetBoxYPosn(float fValue) { m_afBoxOffset[1] = fValue; }
    float GetBoxZPosn() { return m_afBoxOffset[2]; }
    void SetBoxZPosn(float fValue) { m_afBoxOffset[2] = fValue; }
    int GetFormWord() { return m_nForm; }
    void SetFormWord(int nValue) { m_nForm = nValue; }

    const std::string& GetScriptFileName() const { return m_strScriptFile; }
    void SetScriptFileName(const std::string& strName);
    int GetDestinationMode() const { return m_nDestinationMode; }
    void SetDestinationMode(int nMode) { m_nDestinationMode = nMode; }
    CGLElement* GetDeliveryTarget() const { return m_pDeliveryTarget; }
    void SetDeliveryTarget(CGLElement* p) { m_pDeliveryTarget = p; }
    CGLElement* GetSource() const { return m_pSource; }
    CGLElement* GetHeldLoad() const { return m_pHeldObject1; }
    bool IsScriptMode() const { return m_bScriptMode; }
    bool IsBusy() const { return m_bBusy; }
    bool UsesMesh() const { return m_bUseMesh; }
    const CGL3DSGraphic* GetMesh() const { return m_pMesh; }
    SPose GetArmPose() const { return m_Arms; }
    SPose GetPickupPose() const { return m_PickupPose; }
    SPose GetPickupRates() const { return m_PickupRates; }
    SPose GetDeliverRates() const { return m_DeliverRates; }
    float GetTargetHeading() const { return m_fTargetHeading; }

private:
    // The script file's existence, tested once per tick.
    bool ScriptFileExists();
    bool OpenScript();
    // Reads the next line and starts its command; false when none was read or it is unknown.
    bool RunNextLine();
    void ComputePickupRates();
    void ComputeDeliverRates();
    // The element that walks for the figure: its parent when the parent moves in its place.
    CGLElement* Mover();
    void StartWalk();
    void WalkStep(float fDt);
    bool HasArrived(float fDt) const;
    void FinishWalk();
    void EndWalkAndTurn();
    void ChooseTargetAgain();
    // A point of another element (floor coordinates) in the frame the figure walks in: its
    // parent's when it rides a parent that does not move in its place.
    void IntoWalkFrame(float& x, float& y);
    // Facing and headings toward a point of the walk frame.
    void FacePoint(float px, float py);
    float HeadingTo(float px, float py);
    // One arm step at the rates (subtracted when bBack); true when both joints have arrived.
    bool StepArms(const SPose& target, const SPose& rates, float fFactor, bool bBack, float fDt);
    // The automatic mode's action of the current state.
    void AutomaticStep(float fDt);
    void ChooseDeliveryTarget();
    void HandOver(CGLElement* pTarget, bool bClearLink);
    void DrawHeldLoad(CQoremuView* pView) const;

    CGLElement* m_pDeliveryTarget = nullptr;
    CGLElement* m_pSource = nullptr;
    std::string m_strScriptFile = ".\\animate_man1.dat";
    std::filesystem::path m_ScriptPath; // this machine's form of the name
    double m_dLastFileTest = -1.0;      // the tick the file was last looked for
    bool m_bFileFound = false;
    std::vector<std::pair<std::string, std::string>> m_Script; // word, argument
    std::size_t m_nNextLine = 0;
    float m_fPickTime = 1.0f;
    float m_fDeliverTime = 1.0f;
    SPose m_PickupRates;
    SPose m_DeliverRates;
    SPose m_RestPose{150.0f, -70.0f};
    SPose m_PickupPose{140.0f, -20.0f};
    SPose m_DeliverPose{140.0f, -20.0f};
    SPose m_Arms{150.0f, -70.0f};
    std::array<float, 2> m_afVelocity{};
    std::array<float, 3> m_afBoxOffset{};
    std::array<float, 2> m_afWalkTarget{};
    bool m_bBusy = false;
    bool m_bDeliverPending = false;
    bool m_bScriptOpen = false;
    bool m_bReloadScript = false; // read with a run under way: the lines are read again
    int m_nState = STATE_IDLE;
    bool m_bGoTo = false;
    bool m_bScriptMode = false;
    CGL3DSGraphic* m_pMesh = nullptr; // owned
    std::string m_strMeshFile = "man.3ds";
    std::array<float, 3> m_afMeshScale{1.0f, 1.0f, 1.0f}; // thousandths
    std::array<float, 3> m_afMeshPosition{};
    std::array<float, 3> m_afMeshRotation{};
    bool m_bUseMesh = false; // only a record sets it
    int m_nDestinationMode = DESTINATION_NONE;
    float m_fTargetHeading = 0.0f;
    float m_fTurnAmount = 0.0f;
    bool m_bTurnStarted = false;
    bool m_bTurnDown = false; // the heading was above the target when the turn started
    bool m_bWalkingPhase = false;
    // The point of the carry the deletion of the held load ended (its state and its turn), kept
    // in memory only for an undo that gives the load back: forgotten once the figure moves on
    // from idle, and at the run's reset.
    struct STakenCarry
    {
        const CGLElement* pLoad = nullptr;
        int nState = STATE_IDLE;
        float fTargetHeading = 0.0f;
        float fTurnAmount = 0.0f;
        bool bTurnStarted = false;
        bool bTurnDown = false;
        bool bWalkingPhase = false;
    };
    STakenCarry m_TakenCarry;
};
