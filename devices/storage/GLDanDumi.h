#pragma once

#include "elements/GLElement.h"
#include "geometry/LocalMatrixCalculator.h"
#include "kernel/TimerManager.h"

// A short transfer device that stacks pallets (mode 0), takes stacks apart (mode 1) or buffers
// pallets by stacking them while the way ahead is blocked (mode 2). Pallets ride its deck from
// the input end to the output end at Speed; an arm in the middle lowers onto the pallet standing
// there, lifts what it holds by one pallet's stacking height and lowers it onto the next. A full
// stack leaves as one load: the lowest pallet carries the others.
// Load places: the deck (the work list, first arrived first, PositionX from the input end), the
// stack held by the arm (the second list, head = lowest = added last) and the outgoing load
// (the first holder place).
class CGLDanDumi : public CGLElement
{
    DECLARE_SERIAL(CGLDanDumi)
public:
    CGLDanDumi();
    ~CGLDanDumi() override;

    static constexpr int DANDUMI_VERSION = 5;
    // Largest stack a record may ask for; beyond it the record is damaged.
    static constexpr int MAX_STACK_COUNT = 1000;

    enum : int
    {
        STATE_IDLE = 0,
        STATE_ARM_DOWN = 1,
        STATE_ARM_UP = 2,
        STATE_RAISING = 3,
        STATE_LOWERING = 4,
        STATE_ENTERING = 5,
        STATE_LOWERING_STACK = 6,
    };
    enum : int
    {
        MODE_STACK = 0,
        MODE_UNSTACK = 1,
        MODE_BUFFER = 2,
    };

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int HasProfileDefaults() override { return 1; }
    // The device links to nothing after a layout change; the answer is only "done".
    int InitializeDeviceLink() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override; // section "DanDumi"
    // No class list of its own: by name, outside links and instructions reach the element's
    // common set; the side bars, the arm speed and Form2 are set on the property sheet.
    void GetStandardProperties(CPropertyList& list) override;
    bool TakesSteps() override { return true; }
    float GetSpeed() override { return m_fSpeed; }
    float GetCurrentSpeed() override { return m_fSpeed; } // the transport speed
    bool GetConnectionCounts(int* pInlets, int* pOutlets) override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    void GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    // The joints the editor uses to join elements end to end, in the device's own frame: the
    // output end facing 0 degrees and the input end facing 180.
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    // Only joint 0 exists at each end.
    int GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    // The reference points at deck height: the centre, the input end (GetBoxMin) and the output
    // end (GetBoxMax, and GetPosition, which linking asks).
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    int GetPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    int GetOutletEnd(int nKind, float* pX, float* pZ, float* pY) override;
    int GetInletEnd(int nKind, float* pX, float* pZ, float* pY) override;
    int GetEndPosition(int nKind, float* pX, float* pZ, float* pY) override;
    // The output end's world x, height and world z.
    float GetWorldPositionX(int nIndex = 0) override;
    float GetWorldPositionZ(int nIndex = 0) override;
    float GetWorldPositionY(int nIndex = 0) override;
    // The device's frame is captured again whenever it moves, turns or is read, never while it
    // is drawn.
    void AfterLoad() override;
    void SetPosition(float x, float z, float y) override;
    void SetPositionX(float f) override;
    void SetPositionZ(float f) override;
    void SetPositionY(float f) override;
    void SetRotation(float x, float z, float y) override;
    void SetRotationX(float f) override;
    void SetRotationZ(float f) override;
    void SetRotationY(float f) override;
    void SetPositionXY(float x, float y) override;
    void MoveBy(float dx, float dz, float dy) override;
    void RotateBy(float rx, float rz, float ry) override;
    void RecaptureFrame() override { CaptureFrame(); }
    const CLocalMatrixCalculator& GetPointFrame() const { return m_PointFrame; }

    // ---- Settings ----
    virtual float GetSideBarLength() const { return m_fSideBarLength; }
    virtual void SetSideBarLength(float f) { m_fSideBarLength = f; }
    virtual float GetSideBarHeight() const { return m_fSideBarHeight; }
    virtual void SetSideBarHeight(float f) { m_fSideBarHeight = f; }
    virtual float GetSideBarWidth() const { return m_fSideBarWidth; }
    virtual void SetSideBarWidth(float f) { m_fSideBarWidth = f; }
    virtual float GetArmSpeed() const { return m_fArmSpeed; }
    virtual void SetArmSpeed(float f) { m_fArmSpeed = f; }
    virtual int GetForm2() const { return m_nForm2; }
    virtual void SetForm2(int n) { m_nForm2 = n; }
    int GetStackCount() const { return m_nStackCount; }
    void SetStackCount(int n) { m_nStackCount = n; }
    int GetStackMode() const { return m_nStackMode; }
    void SetStackMode(int n) { m_nStackMode = n; }
    int GetArrow() const { return m_nShowMark1; }
    void SetArrow(int b) { m_nShowMark1 = b; }
    float GetElementSpeed() const { return m_fSpeed; }
    void SetElementSpeed(float f) { m_fSpeed = f; }

    // ---- State, for the views and tests ----
    int GetState() const { return m_nState; }
    float GetArmHeight() const { return m_fArmHeight; }
    float GetTargetHeight() const { return m_fTargetHeight; }
    int GetArmUp() const { return m_bArmUp; }
    int GetArmDown() const { return m_bArmDown; }
    CGLElement* GetOutgoingLoad() const { return m_pHeldObject1; }
    CGLElement* GetPendingStack() const { return m_pPendingStack; }
    const CTimer& GetCycleTimer() const { return m_CycleTimer; }

protected:
    // Whether a pallet fits the next element: its Length is not above the room reported for it.
    bool Fits(CGLElement* pLoad);
    float RoomAhead(CGLElement* pLoad);
    // The room the stacker answers. In buffer mode with the arm up and a full stack, also the
    // pallet waiting before it (pWaiting): then there is no room unless the device ahead has
    // more than that pallet's length.
    float StackRoom(CGLElement*& pWaiting) const;
    static bool IsStackable(CGLElement* pLoad);
    void AttachLoad(CGLElement* pLoad);
    int StepStateMachine(float fDt);
    int OnPalletEntering();
    int LowerArm(float fDt);
    int RaiseArm(float fDt);
    int OnArmUp();
    int OnArmDown();
    void MoveDeckLoads(float fDt);
    // Moves the outgoing load toward the output end; true when the next element took it.
    bool MoveOut(float fDt);
    void CompleteStack();
    bool CanCompleteStack();
    void OpenPendingStack();
    // The first pallet of the deck goes to the head of the stack.
    void MoveDeckHeadToStack();
    // The arm back at its rest height with no target; in mode 2 the cycle timer stopped.
    void RestArm();
    bool PreviousHoldsLoads() const;
    CGLElement* DeckHead() const { return m_WorkList.empty() ? nullptr : m_WorkList.front(); }
    CGLElement* StackHead() const { return m_WorkList2.empty() ? nullptr : m_WorkList2.front(); }
    int StackSize() const { return static_cast<int>(m_WorkList2.size()); }
    void SetDefaults();
    void CaptureFrame();
    // The end of the deck on the side of sign (-1 input, 1 output) or its centre (0), at deck
    // height, in world coordinates (PositionZ is the height).
    void DeckPoint(int nSign, double* pX, double* pZ, double* pY) const;

    CLocalMatrixCalculator m_PointFrame;
    int m_nState = STATE_IDLE;
    int m_nVersion = DANDUMI_VERSION;
    int m_nStackCount = 5;
    int m_nForm2 = 0;
    int m_nStackMode = MODE_STACK;
    int m_nReservedInt = 0;
    float m_fArmHeight = 0.0f;
    float m_fArmSpeed = 3.0f; // seconds per travel of one target height
    float m_fSideBarLength = 0.6f;
    float m_fSideBarHeight = 1.5f;
    float m_fSideBarWidth = 0.1f;
    float m_fTargetHeight = 0.0f;
    CGLElement* m_pPendingStack = nullptr;
    float m_fReservedFloat = 3.0f;
    CTimer m_CycleTimer;
    int m_bArmUp = 1;
    int m_bArmDown = 0;
};
