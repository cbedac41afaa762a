// The decision point's geometric answers: its inlet, outlet, centre and branch points in the
// reference frame, the local ports that neighbours snap to, the reference-frame points of the
// loads it carries and its route node. Every answer is computed from the model when asked, not
// kept from the last drawing: a run without a view, or an element just moved, answers where it
// stands.
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "kernel/PathFinder.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr double kDegree = 3.141592653589793 / 180.0;
constexpr double kDecisionPointGeometryLoadLift = 0.013333334;

// The middle pointer pZ receives the height and pY the sideways coordinate, so the model's z ends
// up in pY. A caller may pass null for a coordinate it does not want.
void PutFloat(float* pX, float* pZ, float* pY, double x, double h, double z)
{
    if (pX)
        *pX = static_cast<float>(x);
    if (pZ)
        *pZ = static_cast<float>(h);
    if (pY)
        *pY = static_cast<float>(z);
}

// Compares addresses only and never reads through p, so WhichLane touches a load's fields only
// after finding it in a list.
bool Holds(const CElementList& list, const CGLElement* p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}
} // namespace

// In degrees. A pusher form answers 90 whatever m_fKakudo holds, so every point and turn derived
// from this follows suit.
double CGLDecisionPointConveyer::BranchAngle() const
{
    return IsPusherForm() ? 90.0 : m_fKakudo;
}

// Sign of branch 1's sideways offset: -1 for the left form, +1 for the others, T and cross
// included. Branch 2 and the T outlet use a fixed minus sign instead, which puts them opposite
// branch 1.
double CGLDecisionPointConveyer::BranchSide() const
{
    return m_nRightLeft == SIDE_LEFT ? -1.0 : 1.0;
}

// The local origin is the branch point, with x along the line, h up and z sideways. With
// m_fBranchPosition 1.5 the inlet is at x = -1.5; a T outlet at 90 degrees with m_fBranchPosition2
// 2 lies at about x = 0, z = -2. An unknown nPoint gives the centre.
void CGLDecisionPointConveyer::LocalPoint(int nPoint, double& x, double& h, double& z) const
{
    const double a = BranchAngle() * kDegree;
    const double c = std::cos(a), s = std::sin(a);
    h = m_fHeight;
    x = z = 0.0;
    switch (nPoint)
    {
    case POINT_INLET:
        x = -m_fBranchPosition;
        break;
    case POINT_OUTLET:
        x = m_nRightLeft == SIDE_T ? c * m_fBranchPosition2 : m_fBranchPosition2;
        z = m_nRightLeft == SIDE_T ? -s * m_fBranchPosition2 : 0.0;
        break;
    case POINT_BRANCH1:
        // A side pusher runs m_fBranchLength straight along the line first and only then
        // m_fPushStroke at the branch angle. At 90 degrees, length 1 and stroke 0.5 give x = 1, z
        // = 0.5 or -0.5.
        if (m_nForm == FORM_SIDE_PUSHER)
        {
            x = m_fBranchLength + c * m_fPushStroke;
            z = BranchSide() * s * m_fPushStroke;
        }
        else
        {
            x = c * m_fBranchLength;
            z = BranchSide() * s * m_fBranchLength;
        }
        break;
    case POINT_BRANCH2:
        x = c * m_fBranchLength2;
        z = -s * m_fBranchLength2;
        break;
    default: // the centre
        break;
    }
}

// Works in double throughout and narrows to float only when writing the result.
void CGLDecisionPointConveyer::ReferencePoint(int nPoint, float* pX, float* pZ, float* pY) const
{
    double x = 0.0, h = 0.0, z = 0.0;
    LocalPoint(nPoint, x, h, z);
    ElementPointToReference(*this, x, h, z, x, h, z);
    PutFloat(pX, pZ, pY, x, h, z);
}

// ---- Connection points ----

int CGLDecisionPointConveyer::GetPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    // Remembered before the range check, so a refused index is stored too.
    m_nLastConnectionPoint = nIndex;
    // 0 is the outlet, 1 is branch 1, and 2 is branch 2, which only the cross form has. A refused
    // index leaves the outputs untouched.
    if (nIndex < 0 || nIndex > (IsCross() ? 2 : 1))
        return 0;
    ReferencePoint(nIndex == 0   ? POINT_OUTLET
                   : nIndex == 1 ? POINT_BRANCH1
                                 : POINT_BRANCH2,
                   pX, pZ, pY);
    return 1;
}

void CGLDecisionPointConveyer::GetEndFacing(CGLElement* pToward, float* pX, float* pZ, float* pY)
{
    int nPoint = POINT_OUTLET;
    // Without the null test, a null pToward would match a branch that has no next device. A
    // neighbour on neither branch, or null, gets the outlet; one on both gets branch 1.
    if (pToward != nullptr && pToward == m_pBranchNextDevice)
        nPoint = POINT_BRANCH1;
    else if (pToward != nullptr && IsCross() && pToward == m_pBranchNextDevice2)
        nPoint = POINT_BRANCH2;
    ReferencePoint(nPoint, pX, pZ, pY);
}

int CGLDecisionPointConveyer::GetEndPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    if (nIndex != 0)
        return 0;
    ReferencePoint(POINT_INLET, pX, pZ, pY);
    return 1;
}

void CGLDecisionPointConveyer::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    ReferencePoint(POINT_CENTRE, pX, pZ, pY);
}

void CGLDecisionPointConveyer::GetBoxMax(float* pX, float* pZ, float* pY)
{
    ReferencePoint(POINT_OUTLET, pX, pZ, pY);
}

void CGLDecisionPointConveyer::GetBoxMin(float* pX, float* pZ, float* pY)
{
    ReferencePoint(POINT_INLET, pX, pZ, pY);
}

// Indexes count branches from 0 here, unlike GetPosition, where 0 is the outlet. A branch that
// does not exist answers 0, which a real coordinate can also be. nComponent is not checked and
// must be 0 to 2.
float CGLDecisionPointConveyer::BranchPointComponent(int nIndex, int nComponent) const
{
    if (nIndex != 0 && !(nIndex == 1 && IsCross()))
        return 0.0f;
    float v[3] = {};
    ReferencePoint(nIndex == 0 ? POINT_BRANCH1 : POINT_BRANCH2, &v[0], &v[1], &v[2]);
    return v[nComponent];
}

float CGLDecisionPointConveyer::GetWorldPositionX(int nIndex)
{
    return BranchPointComponent(nIndex, 0);
}

// Z is the height, component 1; the sideways coordinate is Y, component 2.
float CGLDecisionPointConveyer::GetWorldPositionZ(int nIndex)
{
    return BranchPointComponent(nIndex, 1);
}

float CGLDecisionPointConveyer::GetWorldPositionY(int nIndex)
{
    return BranchPointComponent(nIndex, 2);
}

// ---- Ports ----

bool CGLDecisionPointConveyer::GetOutputPort(int k, float& x, float& y, float& z,
                                             float& fTurn) const
{
    // The pose is in the element's own frame, with y as the height. When the answer is false, none
    // of the four outputs has been written.
    double dX = 0.0, dH = 0.0, dZ = 0.0;
    const float a = static_cast<float>(BranchAngle());
    switch (k)
    {
    case 0:
        LocalPoint(POINT_OUTLET, dX, dH, dZ);
        // A positive turn swings towards negative z. That is why the T outlet, the left branch and
        // branch 2 get a plus sign, and a branch on the other side a minus: at 30 degrees, left
        // gives 30 and right -30.
        fTurn = m_nRightLeft == SIDE_T ? m_fKakudo : 0.0f;
        break;
    case 1:
        if (m_nForm == FORM_SIDE_PUSHER)
        {
            // The load is shifted straight across and leaves parallel to the line, hence no turn.
            dX = m_fBranchLength, dH = m_fHeight, dZ = BranchSide() * m_fPushStroke;
            fTurn = 0.0f;
        }
        else
        {
            LocalPoint(POINT_BRANCH1, dX, dH, dZ);
            fTurn = m_nRightLeft == SIDE_LEFT ? a : -a;
        }
        break;
    case 2:
        if (!IsCross())
            return false;
        LocalPoint(POINT_BRANCH2, dX, dH, dZ);
        fTurn = m_fKakudo;
        break;
    default:
        return false;
    }
    x = static_cast<float>(dX), y = static_cast<float>(dH), z = static_cast<float>(dZ);
    return true;
}

bool CGLDecisionPointConveyer::GetInputPort(int k, float& x, float& y, float& z, float& fTurn) const
{
    if (k != 0)
        return false;
    x = -m_fBranchPosition, y = m_fHeight, z = 0.0f;
    // The inlet faces back against the running direction.
    fTurn = 180.0f;
    return true;
}

int CGLDecisionPointConveyer::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return GetOutletGeometryOfKind(0, pX, pZ, pY, pTurn);
}

int CGLDecisionPointConveyer::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return GetInletGeometryOfKind(0, pX, pZ, pY, pTurn);
}

int CGLDecisionPointConveyer::GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                                      float* pTurn)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, fTurn = 0.0f;
    const bool b = GetOutputPort(nKind, x, y, z, fTurn);
    return WritePortPose(b, x, y, z, fTurn, pX, pZ, pY, pTurn);
}

int CGLDecisionPointConveyer::GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                                     float* pTurn)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, fTurn = 0.0f;
    const bool b = GetInputPort(nKind, x, y, z, fTurn);
    return WritePortPose(b, x, y, z, fTurn, pX, pZ, pY, pTurn);
}

// ---- Points of carried loads ----

int CGLDecisionPointConveyer::WhichLane(const CGLElement* pLoad) const
{
    // Lane 3 is the line before the branch point and lane 0 the line from it onwards. With
    // m_fBranchPosition 1.5, a load at 1.4 is on lane 3 and one at exactly 1.5 on lane 0.
    if (Holds(m_WorkList, pLoad))
        return pLoad->GetLocalX() < m_fBranchPosition ? 3 : 0;
    if (Holds(m_ChildList, pLoad))
        return 1;
    if (IsCross() && Holds(m_BranchList2, pLoad))
        return 2;
    return -1;
}

bool CGLDecisionPointConveyer::GetLoadPoint(CGLElement* pLoad, double dShift, double* pX,
                                            double* pZ, double* pY) const
{
    // The lane follows from the load's own position, before dShift. On a T with the branch point
    // at 1.5, a load at 1.4 shifted by 0.5 gets a point 0.4 past the bend, still on the straight.
    const int nLane = pLoad ? WhichLane(pLoad) : -1;
    if (nLane < 0)
        return false;
    const double a = BranchAngle() * kDegree;
    const double c = std::cos(a), s = std::sin(a);
    const double x = pLoad->GetLocalX() + dShift;
    const double h = pLoad->m_fPositionZ + m_fHeight + kDecisionPointGeometryLoadLift;
    // On the line, local x counts from the inlet, so the branch position is subtracted to reach
    // the local origin. On a branch it already counts from the branch point and x is used as it
    // is.
    const double u = x - m_fBranchPosition;
    // The load's own sideways offset counts only on the straight line; the cases below overwrite
    // it.
    double dX = u, dZ = pLoad->m_fPositionY;
    if (nLane == 0 && m_nRightLeft == SIDE_T)
        dX = u * c, dZ = -u * s;
    else if (nLane == 1 && m_nForm == FORM_SIDE_PUSHER)
        dX = x, dZ = BranchSide() * m_fPushStroke;
    else if (nLane == 1)
        dX = x * c, dZ = BranchSide() * x * s;
    else if (nLane == 2)
        dX = x * c, dZ = -x * s;
    double rx = 0.0, rh = 0.0, rz = 0.0;
    ElementPointToReference(*this, dX, h, dZ, rx, rh, rz);
    if (pX)
        *pX = rx;
    if (pZ)
        *pZ = rh;
    if (pY)
        *pY = rz;
    return true;
}

// A load on none of the lanes gets the element base's answer, as from a conveyor: the queries
// have no way to answer "not here", and their callers always read the point.
void CGLDecisionPointConveyer::GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ,
                                                   double* pY)
{
    if (!GetLoadPoint(pLoad, 0.0, pX, pZ, pY))
        CGLElement::GetPositionAsDouble(pLoad, pX, pZ, pY);
}

void CGLDecisionPointConveyer::GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ,
                                                double* pY)
{
    // The point lies one load length ahead along the lane. The length is read only for a non-null
    // load, since the argument is evaluated before GetLoadPoint can refuse null.
    if (!GetLoadPoint(pLoad, pLoad ? pLoad->m_fLength : 0.0, pX, pZ, pY))
        CGLElement::GetInletPointFor(pLoad, pX, pZ, pY);
}

void CGLDecisionPointConveyer::GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ,
                                                 double* pY)
{
    // The same, one load length behind.
    if (!GetLoadPoint(pLoad, pLoad ? -pLoad->m_fLength : 0.0, pX, pZ, pY))
        CGLElement::GetOutletPointFor(pLoad, pX, pZ, pY);
}

// ---- Route nodes ----

void CGLDecisionPointConveyer::AddRouteNodeOf(CPathFinderNodeList& list, int nKind)
{
    if (IsCross())
        CPathFinder::AddNodeB(this, list, nKind, m_fBranchPosition, m_fBranchPosition2,
                              m_fBranchLength, m_fBranchLength2);
    else
        CPathFinder::AddNodeA(this, list, nKind, m_fBranchPosition, m_fBranchPosition2,
                              m_fBranchLength);
}

bool CGLDecisionPointConveyer::FindRouteStep(int nKind, CPathFinder& finder,
                                             CRouteNodeOwner* pElement, double /*dDistance*/,
                                             int /*nTag*/, CPathFinderNode*& pNode)
{
    // One node at the branch point stands for the whole element, wherever the route starts.
    if (pElement == nullptr)
        return false;
    CPathFinderNodeList& list = finder.GetNodeList(this);
    AddRouteNodeOf(list, nKind);
    // Relies on the node just added standing at the end of the list. On a false answer pNode is
    // left as it was.
    pNode = list.back();
    return true;
}

bool CGLDecisionPointConveyer::CanRouteThrough(CPathFinderNodeList& list)
{
    // Uses the caller's list and a fixed kind, where FindRouteStep takes the finder's list for
    // this element and the kind it is given.
    AddRouteNodeOf(list, 3);
    return true;
}
