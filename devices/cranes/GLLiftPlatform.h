#pragma once

#include "elements/GLElement.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CGLIOSection;
class CMessage;

// What the elevators of this folder share around their platforms: the transport instructions
// they own, a load taken onto a platform, the stations and loads that leave the document with a
// lift removed alone, what a delete command takes along, the forgetting of deleted elements and
// the start of drawing. A lift is ready for a station's load while its arrived flag
// (m_nExtraFlag) is set; it owns the messages of the base's two message queues.
class CGLLift : public CGLElement
{
public:
    bool TakesSteps() override { return true; }
    int IsReadyForLoad() const override { return m_nExtraFlag; }
    // The elevators' popup menu (458, submenu 3); the sectioned elevator has its own.
    void ShowContextMenu() override;
    // True when a message of the first message list carries that event name.
    bool HasReportEvent(const std::string& strEvent) const;
    std::size_t GetRequestCount() const { return m_Requests.size(); }
    // The colour rows of the lifts that list their own: the element's Color1 and Color3.
    float GetOwnColor1R() { return m_fColor1R; }
    void SetOwnColor1R(float f) { m_fColor1R = f; }
    float GetOwnColor1G() { return m_fColor1G; }
    void SetOwnColor1G(float f) { m_fColor1G = f; }
    float GetOwnColor1B() { return m_fColor1B; }
    void SetOwnColor1B(float f) { m_fColor1B = f; }
    float GetOwnColor3R() { return m_fColor3R; }
    void SetOwnColor3R(float f) { m_fColor3R = f; }
    float GetOwnColor3G() { return m_fColor3G; }
    void SetOwnColor3G(float f) { m_fColor3G = f; }
    float GetOwnColor3B() { return m_fColor3B; }
    void SetOwnColor3B(float f) { m_fColor3B = f; }

protected:
    CGLLift() = default;

    void DeleteRequests();
    // The base's two message lists in a lift's record, each a 4-byte count and its messages;
    // pszClass names the record a damaged list is reported in.
    void SerializeMessageLists(CArchive& ar, const char* pszClass);
    // The requests, the last part of every lift's record: an object list; read, it replaces the
    // requests held, an entry a damaged file leaves empty is dropped, and the lift then belongs
    // to the archive's document.
    void SerializeRequests(CArchive& ar);
    // The load rides on the platform slot: parent the lift, position (0, 0, 0), placement 0.
    void TakeLoad(CGLElement*& pSlot, CGLElement* pLoad);

    // A lift removed alone takes its stations and loads with it; while the document closes they
    // go with everything else. The destructor moves its station and platform slots into a list
    // (MoveOut) for Release, which first deletes the requests and both message lists.
    static void MoveOut(CElementList& list, std::span<CGLElement*> slots);
    void Release(CElementList& held);

    // A delete command takes along the loads of the work lists, the load in m_pHeldObject1 and
    // what the lift appends (Append: the slots in use) to HeldForDeletion's list.
    CElementList HeldForDeletion() const;
    static void Append(CElementList& list, std::span<CGLElement* const> slots);
    void MarkForDeletion(const CElementList& held);

    // Deleted elements: true when the lift held the element (ForgetIn: how many slots did).
    bool ForgetCarried(CGLElement* pGone); // the carried load, m_pHeldObject2
    bool ForgetInWorkLists(CGLElement* pGone);
    static int ForgetIn(std::span<CGLElement*> slots, CGLElement* pGone);

    // Drawing: pushes the matrix, places the lift and runs the common part, which tells whether
    // body and children are drawn. The caller pops the matrix.
    void BeginDraw(CQoremuView* pView, int& bChildren, int& bBody) const;
    static void DrawAll(CQoremuView* pView, std::span<CGLElement* const> slots);

    // Transport instructions, owned, oldest first (loops archive the list but never fill it).
    std::vector<CMessage*> m_Requests;
};

// A lift with one platform serving the stations beside its shaft on request: it travels empty
// to a requesting station, takes the load there, carries it to the load's receiver and hands it
// over once the receiver takes it. The lifts differ in the hooks: which element a destination
// names, the receiver of a load whose destination names none, how a receiver takes the load and
// what an idle lift does besides taking the next request. Drawn as four columns of the
// element's Height with the platform between them.
class CGLPlatformLift : public CGLLift
{
public:
    enum : int
    {
        STATE_IDLE = 0,
        STATE_TO_STATION = 1,
        STATE_AT_STATION = 2,
        STATE_CARRYING = 3,
        STATE_HANDING_OVER = 4,
        STATE_RETURNING = 5, // travelling empty to a rest level; only lifts with a return trip
    };

    void ReceiveTransportInstruction(CMessage* pMessage) override; // takes the message
    int AddBox(CGLElement* pLoad) override;
    int AddLoad(CGLElement* pLoad) override; // from a station: the same as AddBox
    // Deletes the queued requests; the lift goes idle where it stands, its delivery target kept.
    int ResetForRun() override;

    void SetPlatformPosition(float f) { m_fPlatformPosition = f; }
    float GetPlatformPosition() const { return m_fPlatformPosition; }
    // The platform position the current trip ends at.
    float GetTargetPosition() const { return m_fTargetPosition; }
    int GetElevatorState() const { return m_nElevatorState; }
    int IsMovingUp() const { return m_bMovingUp; }
    int IsMoving() const { return m_bMoving; }
    CGLElement* GetCarriedLoad() const { return m_pHeldObject2; }
    CGLElement* GetDeliveryTarget() const { return m_pDeliveryTarget; }
    float GetPlatformLength() { return m_fPlatformLength; }
    void SetPlatformLength(float f) { m_fPlatformLength = f; }
    float GetPlatformHeight() { return m_fPlatformHeight; }
    void SetPlatformHeight(float f) { m_fPlatformHeight = f; }
    float GetPlatformWidth() { return m_fPlatformWidth; }
    void SetPlatformWidth(float f) { m_fPlatformWidth = f; }
    // The column height is the element's Height.
    float GetCraneHeight() { return m_fHeight; }
    void SetCraneHeight(float f) { m_fHeight = f; }
    float GetCraneColumnDiameter() { return m_fCraneColumnDiameter; }
    void SetCraneColumnDiameter(float f) { m_fCraneColumnDiameter = f; }

protected:
    static constexpr float PLATFORM_CENTRE_Y = 0.8f; // m, the platform's centre along PositionY

    CGLPlatformLift() = default;

    // Element and platform defaults: Height 5 (the columns), Length 0.8, Width 1, Color1
    // (0.7, 0.7, 0.2), idle and arrived at platform position 0.
    void SetPlatformDefaults();
    // The start of a platform lift's own record, after its version nVer: the element colours in
    // records before nColourMoved, three integers dropped in records before nHeightGone, the
    // column diameter, and the lift's own height in records from nFirst to before nHeightGone.
    void SerializeColumns(CArchive& ar, int nVer, int nFirst, int nColourMoved, int nHeightGone);
    // The lift's state; read, a state past nLast, the last this lift knows, is a damaged record
    // of class pszClass.
    void SerializeState(CArchive& ar, int nLast, const char* pszClass);
    // One sub-step: nothing while the power is off (0); an idle lift leaves idle (LeaveIdle),
    // the platform travels at fUpSpeed or fDownSpeed, arrives, and hands its load over. Inline,
    // so that a final lift's step calls its own LeaveIdle directly.
    int StepPlatform(float fDt, int nFlag, CGLElement* pOrigin, float fUpSpeed, float fDownSpeed);
    // The head request sends the empty platform to its station (the station's top surface).
    void TakeNextRequest();
    // The held load, the work lists and the delivery target (the carried load: ForgetCarried);
    // true when the element was in the work lists or the delivery target.
    bool ForgetHeld(CGLElement* pGone);
    static CGLElement* FirstOf(std::span<CGLElement* const> slots);
    // A new section goes to the first free place of its side, placed beside the shaft at the
    // height of that building floor; false when it is attached already or every place is taken.
    bool AttachAtFreePlace(std::span<CGLElement*> places, CGLElement* pSection, bool bInputSide);
    // Columns and platform in Color1.
    void DrawShaft() const;
    // The loads on the platform: the held load at the platform's far side and the carried one
    // at its centre, in double mode at its near side.
    void DrawPlatformLoads(CQoremuView* pView) const;
    // The type defaults every platform lift ends its section with: the column height, the
    // platform's size, Color1 and whether the loads are drawn.
    void WritePlatformProfile(const std::string& strSection, const std::string& strFile);
    void ReadPlatformProfile(const std::string& strSection, const std::string& strFile);

    // Hooks. An idle lift takes the next request when there is one.
    virtual void LeaveIdle();
    // The element a load's destination names when the load is taken (none: FirstReceiver). A
    // destination changed on the way is looked up among the document's elements only (none:
    // the receiver is kept).
    virtual CGLElement* NamedReceiver(const std::string& strDestination);
    virtual CGLElement* FirstReceiver() const = 0;
    // The receiver takes the load now: true when it did.
    virtual bool HandOver(CGLElement* pReceiver, CGLElement* pLoad) = 0;
    // The platform position at which the platform's top meets the target's top.
    float DeliveryPosition(const CGLElement* pTarget) const;

    CGLElement* m_pDeliveryTarget = nullptr;
    std::string m_strDeliveryName; // the load's destination its target was chosen by; not saved
    int m_nElevatorState = STATE_IDLE;
    int m_bMovingUp = 1;
    float m_fPlatformPosition = 0.0f;     // m, platform underside above the lift's base
    float m_fTargetPosition = 0.0f;       // m
    float m_fPlatformLength = 1.2f;       // m, along PositionX
    float m_fPlatformHeight = 0.05f;      // m, the platform's thickness
    float m_fPlatformWidth = 1.1f;        // m, along PositionY
    float m_fCraneColumnDiameter = 0.15f; // m
    int m_bMoving = 0;
    // The carried load is m_pHeldObject2.

private:
    // The trace events of a trip's start (kind 33) and of an arrival (kind 34).
    void TraceTripStart();
    void TraceTripStop();
    void HandOverLoad();
    void FinishHandOver();
    // The load's destination text changed: the element it now names becomes the receiver; true
    // when the platform must first travel on to it (a trip, traced, in state STATE_CARRYING).
    bool FollowNewDestination(CGLElement* pLoad);
    // The receiver pNamed takes the load: true when the platform must first travel on to it.
    bool GoOnToReceiver(CGLElement* pNamed);
    // A lift left without a receiver (it was deleted on the way) looks for one by the load's
    // destination again, but only once an element has joined the model since its last try: one
    // placed under that name takes the load. True as for FollowNewDestination.
    bool FindReceiverAgain(CGLElement* pLoad);
    std::uint64_t m_nReceiverJoins = ~std::uint64_t(0); // not saved: the first try looks
};

inline int CGLPlatformLift::StepPlatform(float fDt, int nFlag, CGLElement* pOrigin, float fUpSpeed,
                                         float fDownSpeed)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_nElevatorState == STATE_IDLE)
    {
        LeaveIdle();
        if (m_nElevatorState != STATE_IDLE)
        {
            TraceTripStart();
            m_bMoving = 1;
        }
    }
    // A travelling platform moves once a step; an arrival ends its trip.
    for (int nState : {STATE_RETURNING, STATE_TO_STATION, STATE_CARRYING})
    {
        if (m_nElevatorState != nState)
            continue;
        // Constant speed; arrived when the platform reached or passed the target (the carried
        // load's hand-over sets the position to the target).
        bool bArrived = false;
        if (m_bMovingUp != 0)
        {
            m_fPlatformPosition += fDt * fUpSpeed;
            bArrived = !(m_fPlatformPosition < m_fTargetPosition);
        }
        else
        {
            m_fPlatformPosition -= fDt * fDownSpeed;
            bArrived = !(m_fPlatformPosition > m_fTargetPosition);
        }
        if (!bArrived)
            continue;
        if (nState == STATE_CARRYING)
            m_nElevatorState = STATE_HANDING_OVER;
        else
        {
            m_fPlatformPosition = m_fTargetPosition;
            m_nElevatorState = nState == STATE_RETURNING ? STATE_IDLE : STATE_AT_STATION;
            m_nExtraFlag = 1;
        }
        TraceTripStop();
        m_bMoving = 0;
    }
    if (m_nElevatorState == STATE_HANDING_OVER)
        HandOverLoad();
    return 1;
}

// A lift whose platforms circulate a loop past in/out sections. A platform passing a station
// with business for it stops the whole loop (m_nCirculationMode); while stopped, a station
// hands its load to the empty platform stopped at it. Instructions carry nothing such a lift
// needs. The lifts differ in their loops, their station tables and how a stop is served.
class CGLLoopLift : public CGLLift
{
public:
    enum : int
    {
        MODE_CIRCULATING = 1,
        MODE_STOPPED = 2,
    };

    void ReceiveTransportInstruction(CMessage* pMessage) override; // takes and drops it
    int AddBox(CGLElement* pLoad) override;
    int AddLoad(CGLElement* pLoad) override;
    // Only while the loop is stopped, from an attached station (the load's parent) at which an
    // empty platform stands: the load goes on the platform and the stop ends. A platform
    // already loaded ends the stop and refuses.
    int AddBoxFromStation(CGLElement* pLoad);
    // 1.0 when the asker is an attached station at which an empty platform stands, else 0.
    float GetActionTime(CGLElement* pAsker, CGLElement* pLoad);
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override
    {
        return GetActionTime(pFrom, pLoad);
    }
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    // A platform's load has the platform as its place (PLACE_PLATFORM, the platform's index), so
    // that an undone delete puts it back on that platform, counted on board again.
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    static constexpr int PLACE_PLATFORM = 8; // the element base's places are 0 to 5

    // Stations: only in/out sections, since only they are served.
    int AttachIOSection(CGLElement* pSection) override { return AttachStation(pSection); }
    int AttachInputSection(CGLElement* pSection) override { return AttachStation(pSection); }
    virtual int AttachStation(CGLElement* pSection) = 0;

    int GetCirculationMode() const { return m_nCirculationMode; }
    float GetLoopPosition() const { return m_fLoopPosition; }
    int GetLoadsOnBoard() const { return m_nLoadsOnBoard; }

    // The frame: the platforms' size sets the element's (Length twice a platform's length,
    // Width a platform's width less 0.1); the column height and diameter setters are each
    // lift's own.
    float GetPlatformLength() { return m_fPlatformLength; }
    void SetPlatformLength(float f);
    float GetPlatformWidth() { return m_fPlatformWidth; }
    void SetPlatformWidth(float f);
    float GetCraneHeight() { return m_fCraneHeight; }
    float GetCraneBaseLength() { return m_fCraneBaseLength; }
    void SetCraneBaseLength(float f) { m_fCraneBaseLength = f; }
    float GetCraneBaseHeight() { return m_fCraneBaseHeight; }
    void SetCraneBaseHeight(float f) { m_fCraneBaseHeight = f; }
    float GetCraneBaseWidth() { return m_fCraneBaseWidth; }
    void SetCraneBaseWidth(float f) { m_fCraneBaseWidth = f; }
    float GetVerticalSpeed() { return m_fVerticalSpeed; }
    void SetVerticalSpeed(float f) { m_fVerticalSpeed = f; }
    float GetPlatformHeight() { return m_fPlatformHeight; }
    void SetPlatformHeight(float f) { m_fPlatformHeight = f; }
    float GetCraneColumnDiameter() { return m_fCraneColumnDiameter; }

protected:
    CGLLoopLift() = default;

    // Stations are in/out sections; another kind answers null.
    static CGLIOSection* AsStation(CGLElement* p);
    template <class A> static auto& At(A& a, int i) { return a[static_cast<std::size_t>(i)]; }

    // Element and loop defaults: Length 1.6, Width 1, Color1 (0.7, 0.7, 0.2), Color2
    // (0.5, 0.5, 0.1), Destination "NO CONDITION", arrived, stopped, nothing on board.
    void SetLoopDefaults();
    // The loop moves on by fTravel, wrapped into one lap of fLength (when positive).
    void AdvanceLoop(float fTravel, float fLength);

    // The stop entry of an attached station: the platform stopped at it, -1 none (null: not a
    // station, or one beyond the stop table).
    virtual std::int32_t* StopOf(const CGLElement* pStation) = 0;
    virtual const std::int32_t* StopOf(const CGLElement* pStation) const = 0;
    // The loads on the platforms, by platform.
    virtual std::span<CGLElement*> PlatformLoads() = 0;
    virtual std::span<CGLElement* const> PlatformLoads() const = 0;
    // Platform p took a station's load, which ended the stop there (pStop, before it was
    // cleared).
    virtual void OnStationLoadTaken(std::int32_t* /*pStop*/, int /*p*/)
    {
        // A loop that times no deliveries at its stations has nothing more to end.
    }

    int m_nCirculationMode = MODE_STOPPED;
    float m_fLoopPosition = 0.0f; // m along the loop
    int m_nLoadsOnBoard = 0;      // on platforms and in transfer to stations
    // The frame; each lift's defaults set it (m, m/s).
    float m_fVerticalSpeed = 0.0f;
    float m_fCraneHeight = 0.0f;
    float m_fCraneBaseHeight = 0.13f;
    float m_fCraneBaseWidth = 0.2f;
    float m_fCraneBaseLength = 0.0f;
    float m_fPlatformLength = 0.0f;
    float m_fPlatformHeight = 0.05f;
    float m_fPlatformWidth = 0.0f;
    float m_fCraneColumnDiameter = 0.15f;
};
