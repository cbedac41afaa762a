#pragma once

#include "elements/CountInput.h"
#include "elements/GLElement.h"

#include <memory>
#include <string>
#include <vector>

class CFelgramStock;
class CGotoAction;
class CManFloorMoveManager;
class CMessage;
class CPointListClimbAction;

// A forklift that carries out a list of commands read once from a command file: it drives on
// its floor, takes one load from a device's exit or puts loads onto a device's entry, stores
// loads into and takes them out of the rack stock's cells, climbs stairways, waits and switches
// its own power. Other elements may append commands while the model runs.
class CFelgramFork : public CGLElement, public CCountInput
{
    DECLARE_SERIAL(CFelgramFork)
public:
    static constexpr int CLASS_VERSION = 6;

    enum EState : int
    {
        STATE_IDLE = 0,
        STATE_APPROACH = 1,
        STATE_DRIVING = 2,
        STATE_CREEP_IN = 3,
        STATE_IN_POSITION = 4,
        STATE_CREEP_OUT = 5,
        STATE_WAIT = 6,
        STATE_LIFT = 7,
        STATE_LOWER = 8,
        STATE_CLIMB = 9,
    };

    CFelgramFork();
    CFelgramFork(float x, float fHeight, float y, const std::string& strName, int nId,
                 CElementDocServices* pDocument);
    ~CFelgramFork() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    void AddClassProperties(CPropertyList& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    // Its pick and deliver times are for those who ask; its own motion does not use them.
    float GetPickTime() override { return m_fPickTime; }
    float GetDeliverTime() override { return m_fDeliverTime; }
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void Draw(CQoremuView* pView) const override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void Copy(CGLElement* pTarget) override;
    // A timer counter's count: kept in the record, not otherwise used.
    void SetCountInput(int nValue) override { m_nCounterValue = nValue; }
    int GetCounterValue() const { return m_nCounterValue; }

    // ---- Commands ----
    // Takes the head command (reading the command file the first time); false when none
    // started.
    bool ExecuteNextCommand();
    void FinishCommand();
    void ResetCommandFields();
    std::size_t GetCommandCount() const { return m_Commands.size(); }
    const CMessage* GetCommandAt(std::size_t n) const { return m_Commands[n]; }
    const std::string& GetCurrentCommand() const { return m_strCommand; }
    int GetState() const { return m_nState; }
    int IsCommandFileRead() const { return m_bCommandsLoaded; }

    // ---- Settings and run values ----
    // The command file (the element's own GetDataFileName with two texts is another question).
    const std::string& GetCommandFileName() const { return m_strDataFileName; }
    void SetDataFileName(const std::string& str) { m_strDataFileName = str; }
    float GetPathLength() const { return m_fLength; }
    void SetPathLength(float f) { m_fLength = f; }
    float GetForkHeight() const { return m_fForkHeight; }
    void SetForkHeight(float f) { m_fForkHeight = f; }
    float GetForkSpeed() const { return m_fForkSpeed; }
    void SetForkSpeed(float f) { m_fForkSpeed = f; }
    float GetForkPalletTransferSpeed() const { return m_fForkTransferSpeed; }
    void SetForkPalletTransferSpeed(float f) { m_fForkTransferSpeed = f; }
    float GetPickTimeValue() const { return m_fPickTime; }
    void SetPickTimeValue(float f) { m_fPickTime = f; }
    float GetDeliverTimeValue() const { return m_fDeliverTime; }
    void SetDeliverTimeValue(float f) { m_fDeliverTime = f; }
    float GetSpeedValue() const { return m_fSpeed; }
    void SetSpeedValue(float f) { m_fSpeed = f; }
    float GetScaleValue() const { return m_fScale; }
    void SetScaleValue(float f) { m_fScale = f; }
    int GetPowerValue() const { return m_bPower; }
    void SetPowerProperty(int n) { SetPower(n); }
    float GetStackingHeight() const { return m_fStackingHeight; }
    float GetCreep() const { return m_fCreep; }
    float GetForkLift() const { return m_fForkLift; }
    CGLElement* GetHeldLoad() const { return m_pHeldObject1; }
    const std::string& GetCurrentStockName() const { return m_strStockName; }
    CGotoAction& GetWalk() { return *m_pWalk; }

private:
    // Picking up in position: the fork takes a load (or its held one answers).
    bool ReadyToPickUp(const CGLElement* pFrom) const;
    void Trace(const std::string& strText, int nSeverity, int nKind);
    void CommandError(const std::string& strWord);
    void ProcessError();
    CGLElement* FindDevice(const std::string& strName) const;
    CFelgramStock* FindStock(const std::string& strName) const;
    // Puts a stairway command in front of the command when the device is on another floor;
    // true when it did (the command then waits in the list).
    bool InsertFloorMove(CGLElement* pDevice, CMessage*& pCommand);
    void StartDrive(float gx, float gy);
    void StartForCell(CFelgramStock* pStock, int nBay, int nLevel);
    // A read record has no bay and level: they are those of the cell the target point is at.
    void CellFromTargetPoint(const CFelgramStock& stock);
    bool Approach();
    // The device of the current PICKUP or DELIVER: found by its name once, then kept (null once
    // it has gone).
    CGLElement* TargetDevice();
    bool TakeAsHeldLoad(CGLElement* pLoad);
    // The state-4 work; false when the step must end here.
    bool WorkInPosition();
    void ReadCommandFile();
    void DeleteCommands();

    // The walking action, floor ways and climb live with the workers' walking code.
    std::unique_ptr<CGotoAction> m_pWalk;
    std::string m_strStockName;
    int m_bFloorMovePending = 0;
    std::unique_ptr<CManFloorMoveManager> m_pFloorMoves;
    std::unique_ptr<CPointListClimbAction> m_pClimb;
    int m_nTargetFloor = 0;
    float m_fTargetX = 0.0f, m_fTargetH = 0.0f, m_fTargetY = 0.0f;
    int m_nLoadsPerPick = 1;
    int m_nLoadsTaken = 0;
    std::string m_strCommand;
    std::vector<std::string> m_SpareTexts;
    std::string m_strSpare1;
    std::string m_strTargetName;
    std::string m_strSpare2;
    float m_fWaitTime = 0.0f;
    float m_fWaited = 0.0f;
    std::string m_strComment;
    int m_nSpare1 = 0, m_nSpare2 = 0;
    std::string m_strDataFileName;
    int m_bCommandsLoaded = 0;
    float m_fPickTime = 1.0f, m_fDeliverTime = 1.0f;
    std::vector<CMessage*> m_Commands;
    int m_nCounterValue = 0;
    int m_nState = STATE_IDLE;
    int m_nClassVersion = CLASS_VERSION;
    float m_fStackingHeight = 0.0f;
    float m_fForkHeight = 2.0f;
    float m_fForkSpeed = 1.3f;
    float m_fForkTransferSpeed = 1.1f;
    float m_fCreep = 0.0f;
    float m_fForkLift = 0.0f;
    int m_nBay = 0, m_nLevel = 0;
    int m_bCellFromTarget = 0; // set on reading, until the cell has been found again
    // Not saved: the target name's device, so that a truck waiting to attach looks up nothing.
    CGLElement* m_pTargetDevice = nullptr;
    bool m_bTargetKnown = false;
};
