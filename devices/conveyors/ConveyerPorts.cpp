/*
 * Turns port and element coordinates into the forms callers need, and finds or restores a child's
 * position in a conveyor's lists. Points pass through the placement matrix, which starts with the
 * frame of a group or holder where there is one. The list helpers work in pairs: the kind and
 * index that a find reports are what the matching insert takes to put the child back.
 */
#include "devices/conveyors/ConveyerPorts.h"

#include "elements/ElementRegistryServices.h"
#include "geometry/MatrixStack.h"

#include <algorithm>

#include "platform/Safeguards.h"

int WritePortPose(bool bFound, float x, float y, float z, float fTurn, float* pX, float* pZ,
                  float* pY, float* pTurn)
{
    // The out-pointers name the height Z, while the port's frame has it as y, so y goes to pZ and
    // z to pY.
    if (pX)
        *pX = x;
    if (pZ)
        *pZ = y;
    if (pY)
        *pY = z;
    if (pTurn)
    {
        pTurn[0] = 0.0f; // rotation order
        pTurn[1] = 0.0f;
        pTurn[2] = fTurn;
        pTurn[3] = 0.0f;
    }
    // The pose is written even when the port was not found, so a caller must test the answer
    // before using it.
    return bFound ? 1 : 0;
}

void ElementPointToReference(const CGLElement& e, double x, double y, double z, double& dX,
                             double& dY, double& dZ)
{
    CMatrixStack stack;
    AppendDrawnPlacement(e, stack);
    stack.TransformPoint(x, y, z, dX, dY, dZ);
}

bool AppendDrawnPlacement(const CGLElement& e, CMatrixStack& stack)
{
    bool bInHolder = false;
    // A member of a group stands in the group's frame, as it is drawn there.
    if (e.m_bAttached && e.m_pAttachedTo)
    {
        double adGroup[16];
        e.m_pAttachedTo->BuildFrameMatrix(adGroup);
        stack.MultMatrix(adGroup);
        bInHolder = true;
    }
    else if (e.m_pParentDevice != nullptr && !e.m_bPlacedDevice)
    {
        // A holder that draws it at a place of its own (a rack stock's cell) stands it there.
        double adHolder[16];
        // If the holder supplies no frame, the matrix stays untouched and the answer stays false.
        if (e.m_pParentDevice->GetHeldElementFrame(&e, adHolder))
        {
            stack.MultMatrix(adHolder);
            bInHolder = true;
        }
    }
    // Order matters: a point is turned about Y, then the height axis, then X, and only then moved.
    // The frame's second axis is the height, hence m_fPositionZ in the middle and m_fRotationZ
    // about (0, 1, 0).
    stack.Translate(e.GetLocalX(), e.m_fPositionZ, e.m_fPositionY);
    stack.Rotate(e.m_fRotationX, 1.0, 0.0, 0.0);
    stack.Rotate(e.m_fRotationZ, 0.0, 1.0, 0.0);
    stack.Rotate(e.m_fRotationY, 0.0, 0.0, 1.0);
    return bInHolder;
}

int FindPlaceWithLane(CGLElement& element, const CElementList& lane, CGLElement* pChild, int* pKind,
                      int* pIndex)
{
    // The qualified call skips overrides, so an element's own FindChildPlace can call this helper
    // without endless recursion.
    if (element.CGLElement::FindChildPlace(pChild, pKind, pIndex))
        return 1;
    const auto it = std::find(lane.begin(), lane.end(), pChild);
    if (pChild == nullptr || it == lane.end())
        return 0;
    return CGLElement::AnswerChildPlace(pKind, pIndex, PLACE_OWN_LANE,
                                        static_cast<int>(it - lane.begin()));
}

int InsertAtPlaceWithLane(CGLElement& element, CElementList& lane, CGLElement* pChild, int nKind,
                          int nIndex)
{
    if (nKind != PLACE_OWN_LANE)
        return element.CGLElement::InsertChildAt(pChild, nKind, nIndex);
    if (pChild == nullptr || FindPlaceWithLane(element, lane, pChild, nullptr, nullptr))
        return 0; // already held: a swap back must not hold it twice
    // The list may have shrunk since the place was reported: with 3 entries, index 9 becomes 3
    // (append) and -1 becomes 0.
    const long nAt = std::clamp<long>(nIndex, 0, static_cast<long>(lane.size()));
    lane.insert(lane.begin() + nAt, pChild);
    return 1;
}

int FindAttachedPlace(const CElementList& attached, CGLElement* pChild, int* pKind, int* pIndex)
{
    const auto it = std::find(attached.begin(), attached.end(), pChild);
    if (pChild == nullptr || it == attached.end())
        return 0;
    return CGLElement::AnswerChildPlace(pKind, pIndex, PLACE_ATTACHED,
                                        static_cast<int>(it - attached.begin()));
}

bool IsPartPlacedOn(const CGLElement* p, const CGLElement& holder)
{
    return p != nullptr && p->GetParentDevice() == &holder;
}

void TakeBackReadPart(CGLElement& holder, CElementList& attached, CGLElement* pPart)
{
    // The placement test comes first and fails on null, so the class checks get a real part.
    if (!IsPartPlacedOn(pPart, holder) ||
        !(IsKindOfClassName(pPart, "CGLStopperDevice") || IsKindOfClassName(pPart, "CGLSensor")))
        return;
    int nKind = -1, nIndex = 0; // some holders' answers need both places
    if (!holder.FindChildPlace(pPart, &nKind, &nIndex))
        attached.push_back(pPart);
}

int InsertAttachedAt(CElementList& attached, CGLElement* pChild, int nIndex)
{
    // Only this list is searched; a child held at another place of the element is not noticed
    // here.
    if (pChild == nullptr || std::find(attached.begin(), attached.end(), pChild) != attached.end())
        return 0;
    const long nAt = std::clamp<long>(nIndex, 0, static_cast<long>(attached.size()));
    attached.insert(attached.begin() + nAt, pChild);
    return 1;
}
