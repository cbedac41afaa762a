#pragma once

#include "devices/conveyors/ConveyerMessaging.h"
#include "elements/GLElement.h"
#include "kernel/TimerManager.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CBranchLogic;
class CMatrixStack;
class CPLCDeviceInterface;
class CStringArray;

// Bits of the conveyor's state word (signal-driven mode and the PLC points).
enum : std::uint32_t
{
    CONVEYER_STATE_SIGNAL_DRIVEN = 0x00001,
    CONVEYER_STATE_START = 0x00100,        // conveyor start
    CONVEYER_STATE_FRONT_LIMIT = 0x00200,  // pusher front-end limit
    CONVEYER_STATE_RETURN_LIMIT = 0x00400, // pusher return-end limit
    CONVEYER_STATE_PUSH_OUT = 0x00800,
    CONVEYER_STATE_PUSHER_UP = 0x01000,
    CONVEYER_STATE_PUSHER_DOWN = 0x02000,
    CONVEYER_STATE_LOWER_LIMIT = 0x04000,
    CONVEYER_STATE_UPPER_LIMIT = 0x08000,
    CONVEYER_STATE_MOTOR = 0x10000,
};

// Bits of m_dwConveyerFlags.
enum : std::uint32_t
{
    CONVEYER_FLAG_BRANCHING = 0x1,
    CONVEYER_FLAG_STOP_ON_RULES = 0x4, // stop when the head load fails the rules at the end
    CONVEYER_FLAG_PASS_TIMER = 0x8,
};

// One PLC point of a conveyor kind: kind 1 is an output the PLC drives, 0 an input it reads;
// the bit is the point's bit of the conveyor's state word.
struct CConveyerPlcPoint
{
    std::uint32_t nId;
    std::uint32_t nKind;
    const char* pszName;
    std::uint32_t nBit;
};

// Flag bits of a carried load (its element flag word 0).
enum : unsigned int
{
    // Released at the stop point and still standing there (waiting for room or for a turn
    // conveyor's pusher): held and turned once, it is not stopped again until it has left the
    // point. A bit of the load, so a model saved while it waits does not hold and turn it again.
    LOAD_FLAG_RELEASED_AT_STOP = 0x00000200u,
    LOAD_FLAG_OVERSHOOT = 0x00000400u, // arrives with the distance it overshot the sender
    LOAD_FLAG_24 = 0x01000000u,
    LOAD_FLAG_NO_ROOM = 0x02000000u, // the next element offered no room
};

// The straight conveyor, base of every conveyor kind. Carried loads are its work list in travel
// order: front = head (nearest the exit end), back = tail. A carried load's PositionX is the
// distance of its centre from the entry end.
class CGLConveyer : public CGLElement
{
    DECLARE_SERIAL(CGLConveyer)
public:
    // An element that passes the room query on asks the conveyor after it afresh: in a ring of
    // empty conveyors through one the question would nest without end, so it nests no deeper.
    static constexpr int MAX_NESTED_ROOM_QUERIES = 32;

    CGLConveyer();
    CGLConveyer(float x, float z, float y, const std::string& strName, int nNumber,
                CElementDocServices* pDocument);
    // Links two points by a conveyor: pReference gives width, height and speed.
    CGLConveyer(CGLElement* pReference, float x1, float y1, float z1, float x2, float y2, float z2,
                const std::string& strName, int nNumber, CElementDocServices* pDocument);
    ~CGLConveyer() override;
    // A straight conveyor (its turning and curved kinds answer 0): workers insert loads beside
    // it.
    int IsConveyorElement() override { return 1; }

    // ---- Element interface: life, archive, kind ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    bool IsConveyor() override { return true; }
    int GetShapeKind() override { return 1; }
    int IsReverseOrder() override { return m_bReverse; }
    std::string GetWorkArea() override { return m_strWorkArea; }
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGroup; }
    float GetWorkMargin() override { return m_fWorkMargin; }
    int IsIOMarkVisible() override { return m_bIOMarkVisible; }
    void SetIOMarkVisible(int bVisible) override { m_bIOMarkVisible = bVisible; }
    int HasProfileDefaults() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override; // section "Conveyer"
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override; // menu 439, submenu 1
    void GetStandardProperties(CPropertyList& list) override;

    // ---- Simulation: no GL ----
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void PrefetchStep(int nStage) override;
    bool StepsFetchedInStages() const override { return true; }
    bool StepsQuietly() const override;
    bool TakesLoadsQuietly() const override;
    void EndRest() override
    {
        m_bRestNoted = 0;
        WakeFromRest();
    }
    void PrefetchArrival() const override
    {
        CGLElement::PrefetchArrival();
        qmem::PrefetchForWrite(&m_nTMCallCount);
    }
    // What the room query of the conveyor behind reads besides the first two lines.
    void PrefetchRoom() const;
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    int AddBoxAt(CGLElement* pLoad, const std::string& strKey) override;
    int AddBoxAtPosition(CGLElement* pLoad, double x) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float GetFreeRoomAhead(CGLElement* pFrom, CGLElement* pLoad, float fOffset,
                           CElementList& visited) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    // Whether GetFreeRoom of p, whatever load it is asked for and whatever the conveyors carry,
    // changes nothing: p starts a chain of plain conveyors that ends with nothing or with a
    // plain input section that answers by itself. Answers false where it cannot tell (another
    // kind, a ring, a chain past the walk's limit).
    static bool AsksForRoomChangeNothing(const CGLElement* p);
    float PeekFreeRoomAhead(const CGLElement* pFrom, CConstElementList& visited) const override;
    float GetRoomAt(CGLElement* pRequester, CGLElement* pLoad, float x) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void UpdateLoads() override; // marks every carried load as moved in this sub-step
    float GetDistanceToEnd(CGLElement* pLoad) override;
    // Route search: a start or goal node at the distance from the entry, and one standing node
    // in the middle, linked to the next and the previous devices.
    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int nTag, CPathFinderNode*& pNode) override;
    bool CanRouteThrough(CPathFinderNodeList& list) override;
    int IsFull() override { return IsLineFull() ? 1 : 0; }

    // ---- Commands and values ----
    void ExecuteCommand(CMessage* pMessage) override; // takes the message over
    void GetValueList(std::vector<std::string>& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    int CountItems(const std::string& strKey, const std::string& strKey2) override;

    // ---- PLC points ----
    int WritePLCPoint(const std::string& strPoint, int nValue) override; // "id" or "id,name,tag"
    int ReadPLCPoint(int nId, int nLevel) override;                      // drives an output point
    int GetPLCSignalBit(int nId) override;                               // reads an input point
    int GetPLCPoints(std::vector<std::string>& points) override;         // "id,kind,name,tag,value"
    int GetPlcPoints(std::uint32_t nId, std::vector<std::uint32_t>& ids,
                     std::vector<std::uint32_t>& kinds, std::vector<std::string>& names,
                     std::vector<std::string>& tags, std::vector<std::uint32_t>& values) const;
    int SetPlcPoint(std::uint32_t nId, const std::string& strName, const std::string& strTag,
                    std::uint32_t nValue);
    CPLCDeviceInterface* GetPlcInterface() const { return m_pPlcInterface.get(); }
    // An output point of the table driven to nLevel (its bit of nWord set or cleared), and an
    // input point read from nWord; -1 for an id that is not such a point of the table.
    static int DriveOutputPoint(std::span<const CConveyerPlcPoint> table,
                                const CPLCDeviceInterface& plc, int nId, int nLevel,
                                std::uint32_t& nWord);
    static int ReadInputPoint(std::span<const CConveyerPlcPoint> table,
                              const CPLCDeviceInterface& plc, int nId, std::uint32_t nWord);

    // ---- End points ----
    int GetPosition(int nKind, float* pX, float* pZ, float* pY) override;
    int GetOutletEnd(int nKind, float* pX, float* pZ, float* pY) override;
    // A conveyor's placed point is its exit point for links (the exit centre of a side output).
    float GetPlacedPositionX() override;
    float GetPlacedPositionZ() override;
    float GetPlacedPositionY() override;
    // The stored output and input points (world, moved with the conveyor).
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    int GetEndPosition(int nKind, float* pX, float* pZ, float* pY) override;
    int GetInletEnd(int nKind, float* pX, float* pZ, float* pY) override;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    // A conveyor has one end frame of each: another kind is refused, its rotation order 0.
    int GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    void GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    // A carried load's exit point lies its length ahead along the way out, its approach point
    // its length behind; anything else is answered as by its place.
    void GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void OnChildAdded(CGLElement* pChild) override; // the attached-object list
    void TakeBackReadPart(CGLElement* pPart) override;
    // Undo places: an attached object is found and put back in the attached-object list. Its
    // kind is 7, not 1: the element base already answers kind 1 for its second work list.
    static constexpr int PLACE_ATTACHED = 7;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    void DeleteHeldObjects() override; // the loads, and the attached objects with them
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // A point of the conveyor's frame (no child), or of a carried load's frame on the carrying
    // surface, in the world; 0 for an object the conveyor does not carry.
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override;
    int FindChildIndex(CGLElement* pChild, int* pIndex) override; // 0 when carried, else -1
    // Level or reset an end's connection face (the commands "level/reset" of the inlet and
    // outlet face): a sloped face becomes level, a level one takes the slope the conveyor stands
    // at (UpdateInputElevation, UpdateOutputElevation). Every caller passes 0.
    void AdjustInletSlope(float fSlope) override;
    void AdjustOutletSlope(float fSlope) override;
    bool MatchesLoadRule(CBranchLogic* pRules, const std::vector<std::string>& row,
                         int bPattern) override;

    // ---- Drawing: reads state only ----
    // The body is drawn in the third colour while the line is full (PeekLineFull).
    void Draw(CQoremuView* pView) const override;
    // Whether the class's drawing shows a full line in the third colour (the turns and arcs
    // draw their own bodies and do not).
    virtual bool ColoursFullLine() const { return true; }

    // ---- Operations of the conveyor family ----
    // Whether the carried loads hold at least nLimit pieces of a product; offered to callers
    // outside the line, none of which asks it in a run yet.
    virtual bool CheckLoadCount(const std::string& strKey, const std::string& strKey2, int nIgnored,
                                int nLimit);
    virtual bool CycleForm();
    virtual bool CycleForm2();
    virtual CGLElement* GetLastLoad();
    virtual std::string GetLastProductCode() { return m_strLastProductCode; }
    virtual std::string GetLastBoxInfo() { return m_strLastProductCode; }
    virtual int ReportEvent(const char* pszEvent, CGLElement* pLoad);
    virtual int GetLegs() { return m_bLegs; }
    virtual void SetLegs(int b) { m_bLegs = b; }
    virtual int AddPendingLoad(CGLElement* pLoad);
    virtual int InsertLoadAt(CGLElement* pLoad, float x);
    virtual void SetChuteNo(const std::string& str) { m_strChuteNo = str; }
    virtual std::string GetChuteNo() { return m_strChuteNo; }
    virtual void SetReverseSwitch(int bReverse);
    virtual int GetSyncMove() { return m_bBeltType; }
    virtual void SetSyncMove(int b) { m_bBeltType = b; }
    virtual void SetCarriedOverDistance(float f)
    {
        if (m_nRestCount != 0)
            MakeUpRest();
        m_fLastStep = f;
    }
    float GetCarriedOverDistance()
    {
        WakeFromRest();
        return m_fLastStep;
    }
    virtual void SetJobRequestGrp(const std::string& str) { m_strJobRequestGroup = str; }
    virtual int GetCutLengthMode() { return m_nCutLengthMode; }
    virtual void SetCutLengthMode(int n) { m_nCutLengthMode = n; }
    virtual int GetInputRotation() { return m_bInputRotation; }
    virtual void SetInputRotation(int b) { m_bInputRotation = b; }
    virtual float GetInputRotationAngle() { return m_fInputRotationAngle; }
    virtual void SetInputRotationAngle(float f) { m_fInputRotationAngle = f; }
    virtual int GetLogChildElementCount() { return m_bLogChildCount; }
    virtual void SetLogChildElementCount(int b) { m_bLogChildCount = b != 0 ? 1 : 0; }
    virtual int GetBoxCountFlg() { return m_bBoxCountFlg; }
    virtual void SetBoxCountFlg(int b) { m_bBoxCountFlg = b; }
    virtual int GetBoxCountDef() { return m_nBoxCountDef; }
    virtual void SetBoxCountDef(int n) { m_nBoxCountDef = n; }
    virtual int GetGroupNo() { return m_nGroupNo; }
    virtual void SetGroupNo(int n) { m_nGroupNo = n; }
    virtual int GetConveyerBoxCount() { return m_nConveyerBoxCount; }
    virtual void SetConveyerBoxCount(int n) { m_nConveyerBoxCount = n; }
    virtual float GetCutLength() { return m_fCutLength; }
    virtual void SetCutLength(float f) { m_fCutLength = f; }
    virtual int GetForm2() { return m_nForm2; }
    virtual void SetForm2(int n) { m_nForm2 = n; }
    virtual int GetForm3() { return m_nForm3; }
    virtual void SetForm3(int n) { m_nForm3 = n; }
    // A second pair on the legs switch, for callers that ask it under this name.
    virtual int GetLegs2() { return m_bLegs; }
    virtual void SetLegs2(int b) { m_bLegs = b; }
    virtual float GetInputElevationAngle() { return m_fInputElevationAngle; }
    virtual void SetInputElevationAngle(float f) { m_fInputElevationAngle = f; }
    virtual float GetOutputElevationAngle() { return m_fOutputElevationAngle; }
    virtual void SetOutputElevationAngle(float f) { m_fOutputElevationAngle = f; }
    virtual void SetLoadGap(float f) { m_fWorkMargin = f; }
    virtual int GetFullCountCheck() { return m_bFullCountCheck; }
    virtual void SetFullCountCheck(int b) { m_bFullCountCheck = b; }
    virtual float GetFullCountTime() { return m_fFullCountTime; }
    virtual void SetFullCountTime(float f) { m_fFullCountTime = f; }
    virtual int GetTMCallCount() { return m_nTMCallCount; }
    virtual void SetTMCallCount(int n) { m_nTMCallCount = n; }
    virtual int GetTMCallFirstCall() { return m_bTMCallFirstCall; }
    virtual void SetTMCallFirstCall(int b) { m_bTMCallFirstCall = b; }
    virtual int GetStopHoldEnabled() { return m_bStopHold; }
    virtual void SetStopHoldEnabled(int b) { m_bStopHold = b; }
    virtual int GetStopPointParam() { return m_nStopPointParam; }
    virtual void SetStopPointParam(int n) { m_nStopPointParam = n; }
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);
    virtual void DrawPusher() const;
    virtual void DrawArrow() const;
    virtual void DrawLoads(CQoremuView* pView) const;
    virtual bool ClampLoadAtEnd(CGLElement* pLoad, double dStep);
    virtual void AnimateDevice(float fDt);
    virtual void UpdateStateFlags();
    virtual void RegisterPlcSignals(); // the points of GetPlcPointTable, in its order
    // The PLC points of this conveyor kind, in registration order.
    virtual std::span<const CConveyerPlcPoint> GetPlcPointTable() const;
    // Whether a load may move by dStep: always on a conveyor not driven by signals, which asks
    // no kind (a plain conveyor's every load passes here in every sub-step).
    bool CanLoadLeave(CGLElement* pLoad, double dStep, CElementList& list)
    {
        return (m_nControlWord & CONVEYER_STATE_SIGNAL_DRIVEN) == 0 ||
               CanDrivenLoadLeave(pLoad, dStep, list);
    }
    // The same for a conveyor driven by signals: the motor, the pusher and the loads ahead.
    virtual bool CanDrivenLoadLeave(CGLElement* pLoad, double dStep, CElementList& list);
    // The detect mode a stopper attached to this conveyor takes; -1 leaves its own.
    virtual int GetStopperDetectMode() { return -1; }
    virtual void DrawZoneMarks(int /*nMode*/) const {}
    // The carrying surface drawn: Form2 (0 a flat belt, 1 none, 2 a row of rollers).
    virtual int DrawnSurfaceForm() const { return m_nForm2; }
    virtual void LimitLoadPosition(CGLElement* /*pLoad*/) {}
    // The step of a following load, given the one the transport rule found (the load ahead has
    // already moved in this pass); conveyors with rules of their own for the spacing refine it.
    virtual float LimitFollowerStep(float /*fDt*/, CGLElement* /*pAhead*/, CGLElement* /*pLoad*/,
                                    float fStep)
    {
        return fStep;
    }
    // Zone transport (accumulation conveyors): its spacing alone rules the moves, so belt
    // synchrony, the one-at-a-time section mode and the carried-over distance stay out of it.
    enum EZoneTransport : std::uint8_t
    {
        ZONES_NONE = 0,
        ZONES_STRAIGHT = 1, // also runs the full-line job request
        ZONES_CURVE = 2,    // never runs it
    };
    virtual EZoneTransport GetZoneTransport() const { return ZONES_NONE; }
    // Moves the loads of a sub-step, asks the room ahead and hands the head over. Not virtual:
    // kinds refine the rules it asks (the follower step, the leave check, the room beyond the
    // end, the hand-over). Out of line: StepLoads makes its short path in place and calls this.
    [[gnu::noinline]] int MoveLoads(CElementList& list, float fDt, CGLElement* pNext);
    SKeptPlace* FindKeptPlace(const CGLElement* pLoad) override;
    void ForgetKeptPlace(const CGLElement* pLoad) override;
    // A plain conveyor (or curve) whose loads are all plain boxes, at most KEPT_PLACES of them,
    // free to move along, keeps their places in its own lines: its step then touches no load
    // until one leaves. The other kinds keep none.
    void ReleaseLoadPlaces();
    // The rear edge of the load at index i of the work list.
    float RearOfLoadAt(std::size_t i) const;

    // ---- Rest ----
    // In a quiet step a plain conveyor (or curve) whose loads will surely ride on by their full
    // step for some sub-steps rests: the step walk passes it over in those sub-steps, unread, and
    // it makes their moves up when anything asks for its loads' places, its room or its
    // carried-over distance, and when the walk steps it again. Its rest ends early where its
    // loads change (a load that comes at the tail with room to ride on joins it) or the room
    // ahead may change otherwise than foreseen: the conveyor ahead wakes it on an arrival, on
    // losing its last load, or on a step in which its last load does not ride by its full step.
    // An empty plain conveyor whose step changes nothing rests too, until a load comes.
    void WakeFromRest()
    {
        if (m_nRestCount != 0)
            EndRestNow();
    }
    // The sub-steps of its rest the step walk has passed, and those not made up yet.
    int RestPassed() const;
    int RestSkipped() const;

private:
    [[gnu::noinline]] void EndRestNow();
    // The moves of the sub-steps skipped so far, as their steps would have made them.
    [[gnu::noinline]] void MakeUpRest();
    [[gnu::always_inline]] void MakeUpRestInPlace(); // the same, in the caller's line
    // The same for the sub-steps not made up yet, found by the caller.
    [[gnu::always_inline]] void MakeUpRestBy(int nSkipped);
    // RestSkipped where the walk wakes the conveyor.
    int RestSkippedAtWake() const;
    // A rest is over: the conveyor ahead no longer wakes this one.
    void LeaveRest();
    // After a sub-step of fDt in which every load rode by v and the room ahead answered e:
    // rests for the sub-steps in which they surely ride on by v. pNext is the plain conveyor
    // ahead, or null where the room ahead never changes; pNextTail its tail's kept entry, whose
    // place the sub-step read as fNextTailX.
    // fSlack is RestSlack of its length and margin, which the pass worked out.
    [[gnu::noinline]] void TryRest(CGLConveyer* pNext, float fDt, float v, float e,
                                   const SKeptPlace* pNextTail, float fNextTailX, float fSlack);
    void TryRestInPlace(CGLConveyer* pNext, float fDt, float v, float e,
                        const SKeptPlace* pNextTail, float fNextTailX, float fSlack);
    // After a sub-step that left it empty, in a quiet step with sub-steps ahead (the caller
    // asks): rests while nothing comes.
    [[gnu::cold, gnu::noinline]] void TryRestEmpty();
    // Rests for nRest sub-steps from the next one on, its loads riding by v in each; pNext is the
    // conveyor ahead it relies on, or null.
    void BeginRest(int nRest, float v, CGLConveyer* pNext);
    // Of the nMost sub-steps ahead, those in which the room the conveyor ahead answers lets the
    // head, its front at fFront past this one's end, ride on by v; the tail ahead is at x. The
    // room asked, e, is not 0.
    int RestBehind(const CGLConveyer& next, float fDt, float v, float e, float fFront, int nMost,
                   const SKeptPlace& tail, float x) const;
    // Whether the load that came at the tail of a resting conveyor rides on with the others.
    bool RidesOnInRest() const;
    // The moves a kept load makes in the sub-steps skipped so far, and its place after them.
    int MovesInRest(const SKeptPlace& k, int nSkipped) const;
    float PlaceAfterRest(const SKeptPlace& k) const;
    // About where the head's kept place is after the sub-steps skipped so far.
    float HeadPlaceEstimate() const;
    void WakeRestingFeeder()
    {
        if (m_pRestingFeeder != nullptr)
            m_pRestingFeeder->WakeFromRest();
    }
    bool CanKeepPlaceOf(CGLElement* pLoad) const;
    // Makes the entries stand for the work list, taking up the loads that came and handing
    // back those that went; answers whether it keeps them.
    [[gnu::cold, gnu::noinline]] bool TakeUpLoadPlaces();
    // The same, answered in place where it surely keeps none (see the step).
    bool TryTakeUpLoadPlaces();
    void TakeUpPlaceAt(std::size_t i);
    // A load that came at the tail of a conveyor whose entries stand for the loads before it is
    // taken up at once, as the next sub-step would take it up: that sub-step then finds every
    // place kept.
    void TakeUpArrival();
    // Drops the entry at index i: the entries after it move up and the freed last one is
    // cleared, so that an entry matches a load only where it stands for it.
    void ForgetPlaceAt(std::size_t i);
    // A load about to be handed over takes its place back: from pPlace where that entry stands
    // for it, from wherever its holder keeps it otherwise.
    void GiveBackPlace(CGLElement* pLoad, const SKeptPlace* pPlace);
    // The loads' sub-step: in place for a plain conveyor (or curve) whose loads ride on and
    // whose head stays or is handed over to a plain conveyor, by MoveLoads otherwise.
    // bPlain: the caller has found the conveyor a plain one, not of a kind derived from it.
    int StepLoads(float fDt, bool bPlain = false);
    // The step of a conveyor that passed the power gate: its timers, its drive and its loads.
    int StepPowered(float fDt, bool bPlain = false);
    // What MoveLoads reads once on entry and keeps through the restarts after its hand-overs.
    struct SMoveSetUp
    {
        float fLength;
        float fMargin;
        float fStep;
        bool bOneAtATime;
        bool bPlainMoves;
        EZoneTransport nZones;
    };
    // MoveLoads from its restart with the values it read on entry: also where the short path,
    // having handed its head over as MoveLoads would, leaves the rest of the sub-step to it.
    [[gnu::noinline]] int MoveLoadsFrom(CElementList& list, float fDt, CGLElement* pNext,
                                        const SMoveSetUp& setUp);
    // One pass of the short path, and the hand-overs it finds with the passes after them.
    // bNextCaughtUp: whether the plain conveyor ahead has made up every sub-step its rest
    // skipped, or rests no more; told to the pass after a hand-over, and by a pass that finds
    // its head going to the hand-over. pNextTail, after a hand-over: the kept entry of the tail
    // of the plain conveyor ahead where the hand-over has just written it there and nothing called
    // out since (that conveyor has made up its rest then), or null where the pass reads the tail.
    enum class EPass : std::uint8_t;
    template <bool bAfterHandOver>
    EPass RidePass(float fDt, const SMoveSetUp& entry, CGLElement* pNext, float& fOvershoot,
                   bool& bNextCaughtUp, const SKeptPlace* pNextTail = nullptr, bool bPlain = false);
    // bPlain: whether this is a plain conveyor (or else a curve).
    [[gnu::noinline]] int StepLoadsFromHandOver(float fDt, float fOvershoot, bool bNextCaughtUp,
                                                bool bPlain);
    // The short path's hand-over of its head, whose place it keeps, to the plain conveyor ahead
    // that takes it at its tail: what GiveBackPlace and HandOverLoad do there, with the calls that
    // only a plain conveyor answers made directly. pNextTail: the entry the box took there, where
    // bNextCaughtUp comes back true, else null.
    bool HandOverToPlainConveyor(CGLElement* pHead, float fOvershoot, CGLConveyer& next,
                                 bool& bNextCaughtUp, const SKeptPlace*& pNextTail, bool bPlain);
    // AddLoadToList once the moves of a rest are made up.
    void AddMadeUpLoad(CGLElement* pLoad);
    // AddMadeUpLoad of a plain box that HandOverToPlainConveyor hands over from the entry it
    // forgot (fX: where the box comes in): what giving the place back and the general arrival
    // leave the box and this conveyor with, written once. Answers the entry that keeps the box's
    // place at the tail, or null where it keeps none.
    const SKeptPlace* TakeOverPlainBox(CGLElement* pBox, float fX);
    // GetFreeLength of a conveyor carrying n loads whose last one's rear edge is at fRear.
    float FreeLengthBehind(std::size_t n, float fRear) const;

public:
    // Not virtual: on a plain conveyor MoveLoads moves its loads without it, so a kind with a
    // move rule of its own would be passed by there; kinds refine LimitFollowerStep and
    // CanDrivenLoadLeave instead.
    void MoveLoadBy(float fDt, CGLElement* pLoad, float fStep, CElementList& list,
                    CGLElement* pNext);
    // A run of plain conveyors after each other on the step list, each one's step made in place:
    // led by a plain conveyor (a kind derived from it steps alone).
    std::size_t TransferStepRun(const CElementSlotList& list, std::size_t i, float fDt, int nFlag,
                                bool bPrefetch) override;
    virtual int PassLoadToNext(CGLElement* pLoad, double dOvershoot, CElementList& list,
                               CGLElement* pNext);
    virtual void UpdateEndPoints(CQoremuView* pView);
    virtual bool HandOverLoad(CGLElement* pLoad, double dOvershoot, CElementList& list,
                              CGLElement* pNext);
    virtual void UpdateHeadLoadInfo(CGLElement* pLoad);

    // ---- Non-virtual helpers ----
    static float TextToFloat(const std::string& str);
    static std::string FormatFloat(float f); // "%-f"
    float GetFreeLength() const;
    float GetRemainSpace();
    std::string GetHeadDestination();
    std::string GetHeadBarcode();
    void SetHeadDestination(const std::string& str);
    void SetHeadBarcode(const std::string& str);
    bool IsLineFull();
    // IsLineFull as it stands, the next device asked without being set going (PeekFreeRoom).
    bool PeekLineFull() const;
    void ReportFullLine(int bArrived);
    void OnLoadArrived(CGLElement* pLoad);
    void AddLoadToList(CGLElement* pLoad);
    bool PassesBranchRules(CGLElement* pLoad);
    float AskRoomAtNext(CGLElement* pLoad, CGLElement* pNext);
    float LimitStepToBelt(float fStep);
    void RunFullCountCheck(float fDt);
    bool CountDownTMCall();
    // The passing-timer condition of a branch rule row: cell 1 empty, cell 2 the passing-timer
    // category, cell 3 the operator, cell 4 the value in seconds.
    bool TestPassTimerCondition(const std::vector<std::string>& row);
    // The same row tested against an elapsed time t in seconds.
    static bool TestTimerCondition(const std::vector<std::string>& row, double t);
    // e: how far the head load's front edge may pass the exit end; f: the room the next element
    // offers at its front edge.
    virtual void GetRoomBeyondEnd(CGLElement* pLoad, CGLElement* pNext, float& e, float& f);
    // World points of a carried load (the load's centre on the carrying surface), and one load
    // length ahead of or behind it; false when the load is not carried here. Worked out in
    // double precision: a reported place far from the origin keeps its small steps.
    bool GetLoadWorldPoint(CGLElement* pLoad, double& x, double& z, double& y);
    bool GetLoadPointAhead(CGLElement* pLoad, double& x, double& z, double& y);
    bool GetLoadPointBehind(CGLElement* pLoad, double& x, double& z, double& y);
    virtual void UpdateInputElevation();
    virtual void UpdateOutputElevation();
    void GetOutputTurnPoint(float& x, float& z, float& y);
    virtual void GetInputTurnPoint(float& x, float& z, float& y);

    std::uint32_t GetStateWord() const { return m_nControlWord; }
    void SetStateWord(std::uint32_t n) { m_nControlWord = n; }
    CBranchLogic& GetBranchLogic() { return *m_pBranchLogic; }
    const CTimer& GetPassTimer() const { return m_PassTimer; }
    CTimer& GetFullCountTimer() { return m_FullCountTimer; }
    const std::vector<CStringArray*>& GetBranchRuleRows() const { return m_BranchRuleRows; }
    // The "SetReportEvent" subscriptions and the second message list, both owned.
    const std::vector<CMessage*>& GetSubscriptions() const { return m_MessageQueue; }
    const std::vector<CMessage*>& GetMessages2() const { return GetMessageQueue2(); }

protected:
    void FreeOwnedObjects();
    void FreeMessages();
    // Local point (along, up, across; centre of the conveyor at along 0) to world (X, Z, Y).
    void LocalToWorldPoint(double dAlong, double dUp, double dAcross, float& x, float& z,
                           float& y) const;
    // The same point kept in double precision, for positions reported as doubles.
    void LocalToWorldPoint(double dAlong, double dUp, double dAcross, double& x, double& z,
                           double& y) const;
    // Multiplies the conveyor's placement (position, then the turns about X, the height axis and
    // Y, as drawn) onto the matrix; true when that stood it in a group's or its holder's frame.
    bool AppendPlacement(CMatrixStack& stack) const;
    // The commands and reports: an arrival answers the first "ArrivedBox" subscription only.
    CConveyerMessaging Messaging()
    {
        return CConveyerMessaging(*this, CConveyerMessaging::EArrivalReports::First);
    }

public:
    // Trace texts of deliveries and arrivals are built only when a trace writer wants them: the
    // document's trace writes nothing, and the step builds no texts.
    static bool s_bTraceTexts;

    // ---- Data (units: m, m/s, s, degrees) ----
    // What the transport step reads in every sub-step fills the conveyor's first own cache line
    // (elements are aligned to one) with what an arrival and a departure read and count down; its
    // rest and the places it keeps follow at once: with up to four loads, the step, an arrival
    // and a departure read three lines of the conveyor besides the element's first two (checks
    // beside the step's fetches ahead hold them there).
    alignas(64) std::uint32_t m_dwConveyerFlags = 0;
    std::uint32_t m_nControlWord = 0; // state word: signal-driven mode and PLC bits
    float m_fWorkMargin = 0.03f;
    float m_fLastStep = 2.0f;
    float m_fCutLength = 0.0f;
    int m_bFullCountCheck = 0;
    int m_bStopPoint = 0;
    int m_nBoxCountDef = 0;
    int m_bBoxCountFlg = 0;
    int m_nStopTurnMode = 0;
    int m_bBeltType = 0;
    // The count of kept places (see ReleaseLoadPlaces), and the branch rules' first switch as
    // the rules keep it here (see CBranchLogic::KeepFirstInUseCopy).
    std::uint8_t m_nKeptPlaces = 0;
    std::uint8_t m_bFirstRulesInUse = 0;
    // The sub-steps of a rest (0: none; see WakeFromRest), and those made up so far. Not saved:
    // a rest ends within a step.
    std::uint8_t m_nRestCount = 0;
    std::uint8_t m_nRestMadeUp = 0;
    // What an arrival reads and counts down, and a departure reads.
    int m_nConveyerBoxCount = 0;
    int m_bInputRotation = 0;
    int m_nTMCallCounter = 1;
    int m_nTMCallCount = 1;
    // The conveyor behind resting on this one's room, woken by what may lessen it; the step of
    // the sub-steps this one skips while it rests, and the parity of the first it has not made
    // up yet; whether the document knows it rested (see CElementDocServices::NoteRest); and
    // whether its rest relies on the conveyor ahead, which then wakes it (not on a sink, nor when
    // it rests empty).
    CGLConveyer* m_pRestingFeeder = nullptr;
    float m_fRestStep = 0.0f;
    std::uint8_t m_nRestParity = 0;
    std::uint8_t m_bRestNoted = 0;
    std::uint8_t m_bRestRelies = 0;
    // The serial number of the rest's first sub-step, and the step list's slot it rests in.
    std::uint32_t m_nRestFrom = 0;
    std::uint32_t m_nRestSlot = 0;
    // Written by every departure, and by an arrival at an empty conveyor.
    int m_bCutWaiting = 0;
    // The kept places of the loads on the work list, in its order: the first in the rest's line,
    // the second to the fourth in the line after it.
    static constexpr int KEPT_PLACES = 7;
    SKeptPlace m_KeptPlaces[KEPT_PLACES] = {};
    // Read only where branch rules are in use (the step asks m_bFirstRulesInUse), and what a stop
    // point or a cut length read.
    std::unique_ptr<CBranchLogic> m_pBranchLogic;
    float m_fStopPosition = 1.0f;
    float m_fHoldTime = 0.0f;
    int m_nCutLengthMode = 0;
    int m_bStopHold = 0;
    std::vector<CStringArray*> m_BranchRuleRows; // owned rows of three texts
    CTimer m_PassTimer;
    int m_bLegs = 1;
    int m_bReverse = 0;
    float m_fFullCountTime = 10.0f;
    CTimer m_FullCountTimer;
    std::string m_strWorkArea;
    int m_bIOMarkVisible = 0;
    float m_fOutputTurnX = 0.0f, m_fOutputTurnZ = 0.0f, m_fOutputTurnY = 0.0f;
    float m_fInputTurnX = 0.0f, m_fInputTurnZ = 0.0f, m_fInputTurnY = 0.0f;
    int m_nInputForm = 0;
    int m_nOutputForm = 0;
    int m_bTMCallFirstCall = 0;
    float m_fDefaultSpeed = 0.8f;
    std::string m_strJobRequestGroup;
    int m_nGroupNo = 0;
    int m_nVersion = 27;
    int m_nKindFlag = 1; // companion word of the element's kind number m_nKind
    float m_fInputRotationAngle = 0.0f;
    int m_nStopPointParam = 0;
    float m_fStopRotationAngle = 0.0f;
    std::string m_strChuteNo;
    int m_bLogChildCount = 0; // property LogChildElementCount, not archived
    std::string m_strLastProductCode;
    int m_nForm2 = 0;
    int m_nForm3 = 0;
    float m_fInputElevationAngle = 0.0f;
    float m_fOutputElevationAngle = 0.0f;
    float m_fInputEndX = 0.0f, m_fInputEndZ = 0.0f, m_fInputEndY = 0.0f;
    float m_fOutputEndX = 0.0f, m_fOutputEndZ = 0.0f, m_fOutputEndY = 0.0f;
    float m_fInputPointX = 0.0f, m_fInputPointZ = 0.0f, m_fInputPointY = 0.0f;
    float m_fOutputPointX = 0.0f, m_fOutputPointZ = 0.0f, m_fOutputPointY = 0.0f;
    std::unique_ptr<CPLCDeviceInterface> m_pPlcInterface;
    float m_fPusherStroke = 0.0f;
    float m_fPusherStrokeTime = 0.5f;
    float m_fPusherLift = 0.0f;
    float m_fPusherLiftTime = 1.0f;
    float m_fPusherReach = 0.0f;
};

// Connects the creation commands of the curves and merges to the document's placement.
void RegisterConveyorPlacements();
