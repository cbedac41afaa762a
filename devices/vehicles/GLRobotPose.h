#pragma once

#include <string>
#include <vector>

class CArchive;
class CGLElement;
class CMessage;

// What the turning robots share: the arm pose of the swing cycle, the facing angle of a point,
// the destination of a taken load and the pick queue.

// How the turn of an arm pose is given.
enum : int
{
    ARM_TURN_FRACTION = 0, // a fraction of the move's turn
    ARM_TURN_FIXED = 1,    // a fixed angle in degrees
    ARM_TURN_BASE = 2,     // the robot's resting turn
};

struct SArmPose
{
    float m_fShoulder = 0.0f; // degrees
    float m_fElbow = 0.0f;    // degrees
    int m_nTurnKind = ARM_TURN_FRACTION;
    float m_fTurn = 0.0f; // the fraction, or the fixed angle
};

// The arm pose at p = elapsed / cycle time. The cycle runs in steps of 1/40: up to p = 1 the
// load swings over and the arm back with turns as fractions of the move; from 1 to 2 the arm
// follows a fixed pattern; above 2 it rests. p <= 0 and an undefined p give the first pose.
SArmPose ArmPoseAt(float p);
// The turn of a pose: a fraction of fMove, the fixed angle, or fBase.
float ArmPoseTurn(const SArmPose& pose, float fMove, float fBase);

// Subtracts 360 above 180, then adds 360 below -180.
float NormalizeTurn(float fDegrees);
// The turn at which a robot at (x, y) with heading fRotationZ faces the plan point (px, py),
// within -180..180 after one correction.
float FacingAngle(float x, float y, float fRotationZ, float px, float py);

// The destination of a load by a destination mode: 1 the element its Destination names, 2 its
// BarCode, 3 its ShiwakeCode; the robot's next element for another mode, and, unless
// bNextWhenNameNotFound is false (then none), when no element has the name.
CGLElement* FindRobotDestination(CGLElement* pRobot, CGLElement* pLoad, int nMode,
                                 bool bNextWhenNameNotFound = true);

// One pending pick: the load's name, the facing angle of the pick point and, for the
// telescopic robot, the reach and the lift to it.
struct SPickRequest
{
    std::string m_strName;
    float m_fTurn = 0.0f;
    float m_fReach = 0.0f;
    float m_fLift = 0.0f;
};

// The pick queue, oldest first. Stored as a list of messages with "ElementName", "YRotation"
// and, with bReachAndLift, "XMovement" and "YMovement".
class CPickQueue
{
public:
    explicit CPickQueue(bool bReachAndLift) : m_bReachAndLift(bReachAndLift) {}
    ~CPickQueue();
    CPickQueue(const CPickQueue&) = delete;
    CPickQueue& operator=(const CPickQueue&) = delete;

    bool Empty() const { return m_Requests.empty(); }
    std::size_t Size() const { return m_Requests.size(); }
    bool Holds(const std::string& strName) const;
    // Queues a request; it is stored as a message of its own.
    void Push(const SPickRequest& request);
    // Queues the request a message carries; the queue owns the message from then on.
    void PushMessage(CMessage* pMessage);
    // Takes the oldest request off the queue.
    SPickRequest Pop();
    // Traces each request as reset on the robot and empties the queue.
    void Reset(CGLElement* pRobot);
    void Serialize(CArchive& ar);

private:
    void Clear();
    CMessage* MakeMessage(const SPickRequest& request) const;

    bool m_bReachAndLift;
    std::vector<SPickRequest> m_Requests; // what the step reads, read from the messages
    // Owned, one per request: the message read with it, or none for a request queued in the
    // step (its message is made, and kept, when the queue is stored).
    std::vector<CMessage*> m_Messages;
};
