#pragma once

#include "elements/GLElement.h"
#include "kernel/StateNode.h"

#include <string>
#include <typeinfo>
#include <vector>

class CGLAGVcontroller;
class CGLCar;

// The loads the cars are putting down: placed in the world, drawn where they are (called by
// the tracks after their own frame is left).
void DrawLoadsInTransfer(const CElementList& cars, CQoremuView* pView);
// The load riding from a station to the waiting car, drawn so too.
void DrawStationLoadsInTransfer(const CGLElement* pInStation, const CGLElement* pOutStation,
                                CQoremuView* pView);

// A straight piece of track on which cars drive. Tracks chain through the flow links: a car
// moving forward passes to the next device, one moving backward to a previous device. The
// track keeps its cars front-most first (largest X first), moves them every sub-step by the
// work of its occupancy state, stops each where its job asks and hands it to the neighbour
// when that has room. It may carry an in-station (where cars are loaded) and an out-station
// (where they deliver), and the names of input sections queued for the next idle car.
class CGLCarTrackBase : public CGLElement
{
    DECLARE_SERIAL(CGLCarTrackBase)
public:
    // Occupancy states; the number is the archived id.
    enum : int
    {
        OCC_EMPTY = 0,
        OCC_ONE_FORWARD = 1,
        OCC_ONE_BACKWARD = 2,
        OCC_ALL_FORWARD = 3,
        OCC_ALL_BACKWARD = 4,
        OCC_MIXED = 5,
        OCC_STATE_COUNT = 6,
    };
    // The undo places of a car on side lane n are PLACE_SIDE_LANE + n (0 to 5 are the element's
    // and the stations').
    enum : int
    {
        PLACE_SIDE_LANE = 16,
    };
    // Inputs of the occupancy machine.
    enum : int
    {
        IN_FORWARD_ADDED = 0,
        IN_BACKWARD_ADDED = 1,
        IN_REAR_REMOVED = 2,
        IN_FRONT_REMOVED = 3,
        IN_MIDDLE_REMOVED = 4,
        IN_ONE_LEFT = 5,
        IN_REVERSED = 6,
        IN_FRONT_TURNED_BACK = 7,
        IN_REAR_TURNED_FORWARD = 8,
        IN_ALL_FORWARD = 9,
        IN_ALL_BACKWARD = 10,
    };

    CGLCarTrackBase();
    CGLCarTrackBase(float x, float z, float y, const std::string& strName, int nNumber,
                    CElementDocServices* pDocument);
    ~CGLCarTrackBase() override;

    // ---- The track's own operations (decision points and curves refine them) ----
    // Puts a car back on the track at a run reset; the caller then moves it to its home X.
    virtual int PlaceCar(CGLElement* pCar);
    // The same onto a lane; a plain track has one lane, so any lane asked for is that one.
    virtual int PlaceCarOnLane(CGLElement* pCar, int /*nLane*/) { return PlaceCar(pCar); }
    virtual int RemoveCar(CGLElement* pCar);
    virtual void PassCarBackward(CGLElement* pPrevious, CGLCar* pCar);
    virtual int RestoreCarLane(CGLCar* pCar, int nLane);
    virtual CGLCar* FindCarOnPreviousTracks(CGLCar* pCar, double dDistance);
    virtual CGLCar* FindCarOnTrack(CGLElement* pElement, CGLCar* pCar, double dDistance);
    virtual CGLCar* FindCarAhead(CGLCar* pCar, double dDistance);
    // pFrom: the neighbour whose previous device this track is, none when the car's own track
    // is asked.
    virtual CGLCar* FindCarBehind(CGLCar* pCar, double dDistance, CGLElement* pFrom);
    virtual double GetCarPosition(CGLCar* pCar);
    virtual double GetLaneLength(int nLane);
    virtual double GetStationPosition(const CGLElement* pStation);
    // Heading of the car in the world, used to turn loads when they change hands.
    virtual float GetCarHeading(CGLCar* pCar);
    // The tilt (RotationY), offered to layout tools; nothing in a run asks for it.
    virtual float GetTilt();
    // Layout: the end point from the start along the angle, and the track moved there. Offered
    // to layout tools; the editor places a following track by the ports below instead.
    virtual void PlaceAtEndOf(bool bHasAngle, float fAngle, float* pEndX, float* pEndY,
                              float fStartX, float fStartY);
    virtual void StepOneForward(float fDt);
    virtual void StepOneBackward(float fDt);
    virtual void StepAllForward(float fDt);
    virtual void StepAllBackward(float fDt);
    virtual void StepMixed(float fDt);
    // Room for the car beyond the end (start) of the asking track: this track's free length
    // plus what empty tracks further on add; nDepth counts the tracks asked.
    virtual float GetRoomAtEnd(CGLCarTrackBase* pFrom, CGLCar* pCar, float fCarried, int& nDepth);
    virtual float GetRoomAtStart(CGLCarTrackBase* pFrom, CGLCar* pCar, float fCarried, int& nDepth);
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);
    // Sets the state and the count from the cars on the track.
    virtual void RecomputeOccupancy();
    // 0 for a car in the main list, 1 or 2 in the side lanes of decision points, else -1.
    virtual int GetCarLane(CGLCar* pCar) const;
    // The list of a lane's cars (0 is the track's own list), none for a lane the track lacks.
    virtual CElementList* CarLaneList(int nLane) { return nLane == 0 ? &m_WorkList : nullptr; }
    // The car query of a neighbour pFrom (none for the car's own track): -1 looks behind, 1 ahead.
    virtual CGLCar* FindCarInDirection(CGLCar* pCar, double dDistance, int nDirection,
                                       CGLElement* pFrom);

    int GetObeyTrackSpeed() const { return m_bObeyTrackSpeed; }
    void SetObeyTrackSpeed(int b) { m_bObeyTrackSpeed = b; }
    float GetTrackSpeed() const { return m_fTrackSpeed; }
    void SetTrackSpeed(float f) { m_fTrackSpeed = f; }
    int GetBodyShown() { return m_nShowMark1; }
    void SetBodyShown(int b) { m_nShowMark1 = b; }
    int GetArrowShown() { return m_nShowMark2; }
    void SetArrowShown(int b) { m_nShowMark2 = b; }

    // ---- Element operations ----
    void Serialize(CArchive& ar) override;
    void Draw(CQoremuView* pView) const override;
    void InitializeElement() override;
    int ResetForRun() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    int AddBox(CGLElement* pCar) override;
    int AddBoxFromPrevious(CGLElement* pCar) override;
    int AddBoxToPrevious(CGLElement* pCar) override;
    int AddBoxFrom(CGLElement* pLoad, CGLElement* pSource) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return FreeAtStart(); }
    float GetFreeRoomForCar(CGLElement* pFrom, CGLElement* pLoad) override;
    float GetFreeRoomForCar2(CGLElement* pFrom, CGLElement* pLoad) override;
    const std::string& GetDestination() override;
    // A car waits on the track for a load.
    int IsReadyForLoad() const override { return GetWaitingCar() != nullptr ? 1 : 0; }
    int AttachInputSection(CGLElement* pSection) override { return AttachInStation(pSection); }
    int AttachOutputSection(CGLElement* pSection) override { return AttachOutStation(pSection); }
    int GetWorkCount() const override { return static_cast<int>(m_WorkList.size()); }
    void DeleteHeldObjects() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    void RemoveFromLists(CGLElement* pElement) override;
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override;
    // Where a held element stands in the world: a car at its place on the lane, anything else
    // (an attached station) at its own X and Y in the track's frame; none asked: the track's own.
    void GetPositionAsDouble(CGLElement* pHeld, double* pX, double* pZ, double* pY) override;
    // The editor's ports, by which it places the track that follows: the outlet at the end of
    // the track's top running on, the inlet at the start facing back. Their world points are the
    // output and input points, worked out when asked (a track moved while no view draws still
    // answers where its ends are).
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetPosition(int n, float* pX, float* pZ, float* pY) override;
    int GetEndPosition(int nKind, float* pX, float* pZ, float* pY) override;
    // A car track: the car-track connection tool joins it.
    bool GetConnectionCounts2(int* pInlets, int* pOutlets) override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    void ShowContextMenu() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int nTag, CPathFinderNode*& pNode) override;
    bool CanRouteThrough(CPathFinderNodeList& list) override;
    // The start (at a on its lane) and the end (at c on its lane) of a route that begins and
    // ends on this track.
    virtual bool AddRouteSpan(CPathFinder& finder, double a, int nStartLane, double c, int nEndLane,
                              CPathFinderNode*& pStart, CPathFinderNode*& pEnd);
    CGLElement* Create() override;

    // ---- Stations, calls and queries of the cars and the dispatcher ----
    // A car waiting for a load (its arrived flag set), or null.
    CGLCar* GetWaitingCar() const;
    CGLElement* FindStation(const std::string& strName);
    int AttachOutStation(CGLElement* pStation);
    int AttachInStation(CGLElement* pStation);
    CGLElement* GetInStation() const { return m_pInStation; }
    CGLElement* GetOutStation() const { return m_pOutStation; }
    // Binds a car that entered at x and gives it its next order.
    void OnCarEntered(CGLCar* pCar, float x);
    int SetCarStopAt(CGLCar* pCar, CGLElement* pStation);
    // The dispatcher linked to the in-station as ControlConnect1, or null.
    CGLAGVcontroller* FindDispatcher();
    void AddCall(const std::string& strName) { m_listCalls.push_back(strName); }
    const std::vector<std::string>& GetCalls() const { return m_listCalls; }
    CGLElement* GetPreviousTrackFor(CGLCar* pCar);
    // The point dDistance from the car along the tracks (nDirection 1 ahead, -1 behind).
    bool LocateAlongRoute(CGLCar* pCar, double dDistance, int nDirection, CGLCarTrackBase** ppTrack,
                          double* pX, int* pLane);
    int GetOccupancyState() const { return m_pState->m_nStateNumber; }
    int GetCarCount() const { return m_nCarCount; }
    // Brings the cars into front-most-first order after their positions were set directly.
    void SortCarsByPosition();
    // The world point of a point (x, y) of the track at the given height above it.
    void TrackPointToWorld(float x, float y, float fHeight, float* pX, float* pZ, float* pY);

    // Free length at the start (rear of the rearmost car) and at the end (past the front-most).
    float FreeAtStart() const;
    float FreeAtEnd();

protected:
    // The occupancy machine's six states and their transitions.
    static void BuildOccupancyStates(CStateNode* pStates);
    // The straight track's type defaults (its section, its keys) unless Ctrl is held, whatever
    // the track's class: a bent track starts from what a straight one would be.
    void LoadTrackTypeDefaults();
    // Feeds an input to an occupancy machine: the count follows the cars added and removed.
    void FireMachine(CStateNode*& pState, int& nCount, int nInput);
    void Fire(int nInput) { FireMachine(m_pState, m_nCarCount, nInput); }
    // The free length a neighbour offers the car beyond this track's end (start).
    float RoomOfNext(CGLElement* pNext, CGLCar* pCar);
    float RoomOfPrevious(CGLElement* pPrevious, CGLCar* pCar);
    void SetStateFromCars();
    // Margin a car keeps to what is ahead of or behind it: half its length plus a tenth.
    static float Margin(const CGLElement* pCar) { return 0.6f * pCar->m_fLength; }
    float RoomAheadOfFront(CGLCar* pCar);
    float RoomBehindRear(CGLCar* pCar);
    // Moves a car by its speed within the room, then stops it or hands it on.
    void MoveForward(CGLCar* pCar, float fRoom, bool bFront, float fDt);
    void MoveBackward(CGLCar* pCar, float fRoom, bool bRear, float fDt);
    bool CheckStop(CGLCar* pCar, float fDt);
    void PassCarForward(CGLCar* pCar);
    void PassRearCar(CGLCar* pCar);
    // Traces the car's arrival on this track when the document keeps a trace.
    void TraceArrival(const CGLCar* pCar);
    // The state change after the head or tail car left.
    void AfterCarLeft();
    bool HoldsCar(const CGLElement* pCar) const;

    CGLElement* m_pOutStation = nullptr;
    CGLElement* m_pInStation = nullptr;
    std::vector<std::string> m_listCalls;
    int m_nCarCount = 0;
    CStateNode m_States[OCC_STATE_COUNT];
    CStateNode* m_pState = &m_States[OCC_EMPTY];
    int m_nTrackVersion = 5;
    float m_fSpareFloat = 2.0f;
    int m_bObeyTrackSpeed = 0;
    float m_fTrackSpeed = 1.0f;
    // The neighbour last asked for room ahead, its class, and it as a car track (or none): whether
    // it is one depends on its class alone, so the answer is kept while both stay the same.
    const CGLElement* m_pRoomNextKey = nullptr;
    const std::type_info* m_pRoomNextType = nullptr;
    CGLCarTrackBase* m_pRoomNextTrack = nullptr;
};

// Whether the element is a car track.
CGLCarTrackBase* AsCarTrack(CGLElement* pElement);
