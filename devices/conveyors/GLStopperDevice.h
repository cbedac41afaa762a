#pragma once

#include "elements/GLElement.h"
#include "geometry/Vect3f.h"
#include "kernel/TimerManager.h"

#include <cstdint>
#include <memory>

class CBranchLogic;
class CPLCDeviceInterface;

// Bits of the stopper's state word.
enum : std::uint32_t
{
    STOPPER_STATE_PLC_DRIVEN = 0x001,
    STOPPER_STATE_RAISE = 0x100,       // raise output
    STOPPER_STATE_LOWER = 0x200,       // lower output
    STOPPER_STATE_LOWER_LIMIT = 0x400, // blade fully down
    STOPPER_STATE_UPPER_LIMIT = 0x800, // blade fully up
};

// A stopper blade on a conveyor. It never carries loads: each step it releases the loads it held,
// senses again and, while the blade is up, sets the hold bits of the sensed loads' first flag
// word, which their own MoveBy honours. The work list is the held list.
class CGLStopperDevice : public CGLElement
{
    DECLARE_SERIAL(CGLStopperDevice)
public:
    CGLStopperDevice();
    ~CGLStopperDevice() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override; // menu 455, submenu 1

    void GetValueList(std::vector<std::string>& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    bool MatchesLoadRule(CBranchLogic* pRules, const std::vector<std::string>& row,
                         int bPattern) override;
    // Rules may ask the stopper's condition (its hold timer).
    int AcceptsRouteQuery() override { return 1; }
    int AcceptsRouteQuery2() override { return 1; }
    // The blade's place in the world: its position on the parent conveyor taken through the
    // conveyor's placement, whenever asked.
    float GetWorldPositionX(int nIndex = 0) override;
    float GetWorldPositionZ(int nIndex = 0) override;
    float GetWorldPositionY(int nIndex = 0) override;

    int ResetForRun() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void MoveBy(float dx, float dz, float dy) override;
    void SetSpeed(float fValue) override { m_fSpeed = fValue; }
    float GetSpeed() override { return m_fSpeed; }
    void Draw(CQoremuView* pView) const override;

    int GetPLCPoints(std::vector<std::string>& points) override;
    int WritePLCPoint(const std::string& strPoint, int nValue) override;
    int ReadPLCPoint(int nId, int nLevel) override; // an output point driven
    int GetPLCSignalBit(int nId) override;          // an input point read
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;

    int GetDetectMode() const { return m_nDetectMode; }
    // Called by the conveyor the stopper is attached to: 1 on a turn conveyor, 0 on a curve.
    void SetDetectMode(int nMode) { m_nDetectMode = nMode; }
    int GetControlMode() const { return m_nControlMode; }
    void SetControlMode(int nMode) { m_nControlMode = nMode; }
    float GetDetectOffset() const { return m_fDetectOffset; }
    void SetDetectOffset(float f) { m_fDetectOffset = f; }
    void SetStopperUp(int bUp) { m_bStopperUp = bUp; }
    float GetStopperPosition() const { return m_fStopperPosition; }
    std::uint32_t GetStateWord() const { return m_nControlWord; }
    void SetStateWord(std::uint32_t n) { m_nControlWord = n; }
    const CTimer& GetHoldTimer() const { return m_HoldTimer; }
    CBranchLogic& GetBranchLogic() { return *m_pBranchLogic; }
    void RegisterPlcSignals();
    bool IsLoadOverStopper();

private:
    CVect3f GetReferencePoint();
    void MoveStopper(float fDt);
    void RaiseOrLower(bool bUp, float fDt);
    void UpdateStateFlags();
    void FindHeldLoads();
    CGLElement* FindLoadNear(float x);
    std::uint32_t HoldBit() const;

    std::unique_ptr<CPLCDeviceInterface> m_pPlcInterface;
    std::unique_ptr<CBranchLogic> m_pBranchLogic;
    CTimer m_HoldTimer;
    CGLElement* m_pHeldLoad = nullptr; // the load the timer runs for
    std::uint32_t m_nControlWord = 0;
    int m_nDetectMode = 0;
    float m_fStopperPosition = 1.0f;
    float m_fDetectOffset = 0.05f;
    int m_bShowDetectMark = 1;
    int m_nControlMode = 0;
    int m_bStopperUp = 1;
    int m_nStopperVersion = 5;
};
