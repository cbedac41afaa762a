// The arm pose of the swing cycle, the facing angle, the destination of a taken load and the
// pick queue of the turning robots.
#include "devices/vehicles/GLRobotPose.h"

#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <cmath>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
// Holds what the turning robots share: a table that gives the arm pose for a share of the cycle,
// angle helpers, the choice of destination and the pick queue. ArmPoseAt finds the row and
// ArmPoseTurn makes its turn entry an angle in degrees. The queue keeps two lists of equal length,
// the requests the robot works with and the messages the archive stores, and a change to one must
// be made to the other. A request queued in the step has a null message until it is first stored.
constexpr int F = ARM_TURN_FRACTION, X = ARM_TURN_FIXED, B = ARM_TURN_BASE;
constexpr float K = 1.0f / 11.0f;

// One row per 1/40 of the cycle, (i/40, (i+1)/40]: shoulder, elbow, turn kind, turn.
const SArmPose s_aPoses[80] = {
    // The load swings over: turns are fractions of the move.
    {-30, -100, F, 0},
    {-25, -95, F, 0},
    {-25, -80, F, 0},
    {-24, -70, F, 1 * K},
    {-24, -60, F, 2 * K},
    {-24, -50, F, 3 * K},
    {-24, -40, F, 4 * K},
    {-24, -30, F, 5 * K},
    {-24, -30, F, 6 * K},
    {-24, -30, F, 7 * K},
    {-24, -30, F, 8 * K},
    {-24, -30, F, 9 * K},
    {-24, -30, F, 10 * K},
    {-24, -30, F, 1},
    {-24, -40, F, 1},
    {-24, -50, F, 1},
    {-30, -60, F, 1},
    {-30, -70, F, 1},
    {-30, -80, F, 1},
    {-30, -90, F, 1},
    {-30, -100, F, 1},
    {-30, -90, F, 1},
    // The empty arm swings back (no 2/11 step; the shoulder is -24 once).
    {-30, -80, F, 10 * K},
    {-30, -70, F, 9 * K},
    {-30, -60, F, 8 * K},
    {-24, -50, F, 7 * K},
    {-30, -40, F, 6 * K},
    {-30, -30, F, 5 * K},
    {-30, -30, F, 4 * K},
    {-30, -30, F, 3 * K},
    {-30, -40, F, 1 * K},
    {-30, -50, F, 0},
    {-30, -60, F, 0},
    {-30, -70, F, 0},
    {-30, -80, F, 0},
    {-30, -90, F, 0},
    {-30, -100, F, 0},
    {-30, -100, F, 0},
    {-30, -100, F, 0},
    {-30, -100, F, 0},
    // Past the cycle: fixed turns.
    {-24, -75, B, 0},
    {-24, -65, B, 0},
    {-24, -51, B, 0},
    {-24, -41, X, -54},
    {-24, -31, X, -61},
    {-24, -31, X, -71},
    {-24, -31, X, -80},
    {-24, -31, X, -90},
    {-24, -31, X, -100},
    {-24, -31, X, -110},
    {-24, -31, X, -120},
    {-24, -31, X, -130},
    {-24, -31, X, -130},
    {-24, -31, X, -130},
    {-24, -31, X, -140},
    {-24, -31, X, -140},
    {-31, -31, X, -140},
    {-41, -41, X, -140},
    {-41, -51, X, -140},
    {-41, -51, X, -140},
    {-41, -41, X, -140},
    {-31, -41, X, -140},
    {-31, -31, X, -140},
    {-24, -31, X, -140},
    {-24, -31, X, -140},
    {-24, -31, X, -140},
    {-24, -31, X, -130},
    {-24, -31, X, -120},
    {-24, -31, X, -110},
    {-24, -31, X, -101},
    {-24, -31, X, -81},
    {-24, -31, X, -71},
    {-24, -31, X, -61},
    {-24, -31, X, -51},
    {-24, -31, B, 0},
    {-24, -41, B, 0},
    {-24, -51, B, 0},
    {-24, -61, B, 0},
    {-24, -71, B, 0},
    {-24, -75, B, 0},
};
// Equal to the last row, so the arm does not jump when p passes 2.
constexpr SArmPose s_restPose = {-24, -75, B, 0};
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// These keys go into stored messages; MakeMessage and PushMessage must agree on them, and a
// renamed key would not be found in messages stored before.
const char* const PARAM_NAME = "ElementName";
const char* const PARAM_TURN = "YRotation";
const char* const PARAM_REACH = "XMovement";
const char* const PARAM_LIFT = "YMovement";
} // namespace

SArmPose ArmPoseAt(float p)
{
    // Keeps a NaN from the integer cast below, whose result would be undefined.
    if (!(p > 0.0f)) // also an undefined p
        return s_aPoses[0];
    if (p > 2.0f)
        return s_restPose;
    // Rounding up closes each row at its upper end: p = 0.51 gives 20.4, rounded to 21, so row 20;
    // p = 2 gives row 79.
    const int i = static_cast<int>(std::ceil(static_cast<double>(p) * 40.0)) - 1;
    return s_aPoses[i < 0 ? 0 : (i > 79 ? 79 : i)];
}

// Just the fraction kind uses fMove: 5/11 of -180 is about -81.8. fBase is returned for the base
// kind and not added to the others, so a caller adds it where needed.
float ArmPoseTurn(const SArmPose& pose, float fMove, float fBase)
{
    switch (pose.m_nTurnKind)
    {
    case ARM_TURN_FRACTION:
        return pose.m_fTurn * fMove;
    case ARM_TURN_FIXED:
        return pose.m_fTurn;
    default:
        return fBase;
    }
}

// Folds once, which is enough for -540 to 540: 270 becomes -90, while 900 would stay at 540. Both
// 180 and -180 are left as they are.
float NormalizeTurn(float fDegrees)
{
    if (fDegrees > 180.0f)
        fDegrees -= 360.0f;
    if (fDegrees < -180.0f)
        fDegrees += 360.0f;
    return fDegrees;
}

// Zero means straight along -X, 90 along +Y and 180 along +X, less the robot's own rotation. Seen
// from 0, 0 the point 1, -1 gives 45, plus 180 is 225, folded to -135.
float FacingAngle(float x, float y, float fRotationZ, float px, float py)
{
    double a = 0.0;
    if (px != x)
    {
        a = std::atan(static_cast<double>(py - y) / static_cast<double>(px - x)) * -kRadToDeg;
        // The arctangent covers half a circle, so points on the +X side get the other half added.
        if (px > x)
            a += 180.0;
    }
    else if (py > y)
        a = 90.0;
    else if (py < y)
        a = -90.0;
    double b = a - fRotationZ;
    // Takes off whole turns first, since the rotation may hold several: 585 becomes 225.
    b -= std::trunc(std::trunc(b) / 360.0) * 360.0;
    if (b > 180.0)
        b -= 360.0;
    else if (b < -180.0)
        b += 360.0;
    return static_cast<float>(b);
}

CGLElement* FindRobotDestination(CGLElement* pRobot, CGLElement* pLoad, int nMode,
                                 bool bNextWhenNameNotFound)
{
    if (nMode < 1 || nMode > 3)
        return pRobot->m_pNextDevice;
    CElementDocServices* pDoc = pRobot->GetDocument();
    if (pDoc != nullptr && pLoad != nullptr)
    {
        const std::string strKey = nMode == 1   ? pLoad->GetDestination()
                                   : nMode == 2 ? pLoad->GetBarCode()
                                                : pLoad->GetShiwakeCode();
        if (CGLElement* p = pDoc->FindElementByName(strKey))
            return p;
    }
    // Reached too when the load or the document is null. A null result makes
    // CGLRobot2::GetFreeRoom answer 0, so the load is not taken.
    return bNextWhenNameNotFound ? pRobot->m_pNextDevice : nullptr;
}

// ---- Pick queue ----

CPickQueue::~CPickQueue()
{
    Clear();
}

void CPickQueue::Clear()
{
    for (CMessage* p : m_Messages)
        delete p;
    m_Messages.clear();
    m_Requests.clear();
}

bool CPickQueue::Holds(const std::string& strName) const
{
    for (const SPickRequest& r : m_Requests)
        if (r.m_strName == strName)
            return true;
    return false;
}

// The caller owns the new message.
CMessage* CPickQueue::MakeMessage(const SPickRequest& request) const
{
    auto* pMessage = new CMessage;
    pMessage->SetStringParam(PARAM_NAME, request.m_strName);
    pMessage->SetFloatParam(PARAM_TURN, request.m_fTurn);
    if (m_bReachAndLift)
    {
        pMessage->SetFloatParam(PARAM_REACH, request.m_fReach);
        pMessage->SetFloatParam(PARAM_LIFT, request.m_fLift);
    }
    return pMessage;
}

void CPickQueue::Push(const SPickRequest& request)
{
    // Queued in the step: its message is made only when the queue is stored.
    m_Messages.push_back(nullptr);
    m_Requests.push_back(request);
}

// Takes over pMessage, which is kept so that storing writes it again instead of making a new one.
void CPickQueue::PushMessage(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    SPickRequest r;
    r.m_strName = pMessage->GetStringParam(PARAM_NAME);
    r.m_fTurn = static_cast<float>(pMessage->GetFloatParam(PARAM_TURN));
    if (m_bReachAndLift)
    {
        r.m_fReach = static_cast<float>(pMessage->GetFloatParam(PARAM_REACH));
        r.m_fLift = static_cast<float>(pMessage->GetFloatParam(PARAM_LIFT));
    }
    m_Messages.push_back(pMessage);
    m_Requests.push_back(std::move(r));
}

// Needs a queue that is not empty. Deleting a null message does nothing, so requests not yet
// stored need no special case.
SPickRequest CPickQueue::Pop()
{
    SPickRequest r = std::move(m_Requests.front());
    m_Requests.erase(m_Requests.begin());
    delete m_Messages.front();
    m_Messages.erase(m_Messages.begin());
    return r;
}

void CPickQueue::Reset(CGLElement* pRobot)
{
    CElementDocServices* pDoc = pRobot->GetDocument();
    for (std::size_t i = 0; i < m_Messages.size(); ++i)
        if (pDoc != nullptr)
            pDoc->TraceEvent(LogTextDeviceReset(), 3, 11, pRobot);
    Clear();
}

void CPickQueue::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // The messages of requests queued in the step are made now and kept with the queue: a
        // message freed once written could give its address to a later object of the same
        // file (another robot's request), which the file would then record as this one.
        for (std::size_t i = 0; i < m_Messages.size(); ++i)
            if (m_Messages[i] == nullptr)
                m_Messages[i] = MakeMessage(m_Requests[i]);
        ar.WriteObjectList(m_Messages);
        return;
    }
    // Read into a local list, so a failed read frees what came in and leaves the present queue as
    // it was.
    std::vector<CMessage*> read;
    try
    {
        ar.ReadOwnedObjectList(read);
    }
    catch (...)
    {
        for (CMessage* p : read)
            delete p;
        throw;
    }
    Clear();
    for (CMessage* p : read)
        PushMessage(p);
}
