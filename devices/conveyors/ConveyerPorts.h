#pragma once

#include "elements/GLElement.h"

// Small geometric and list answers the branching conveyors share.

// Writes a port's local pose (x along, y up, z across, turn in degrees) to the element
// interface's out-pointers, any of which may be null; the turn goes out as the end geometry's
// four values (rotation order 0, tilt 0, the heading, no elevation). Answers 1 when the port
// exists.
int WritePortPose(bool bFound, float x, float y, float z, float fTurn, float* pX, float* pZ,
                  float* pY, float* pTurn);

// The point (x along, y up, z across) of the element's own frame in the reference frame, where
// the element is seen: through its drawn placement (AppendDrawnPlacement below), so a member of a
// group answers its points where the group shows it.
void ElementPointToReference(const CGLElement& element, double x, double y, double z, double& dX,
                             double& dY, double& dZ);

class CMatrixStack;
// Multiplies the element's placement as the views draw it onto the matrix: the frame of the group
// it is attached to (or of a holder that draws it at a place of its own), then its position and
// its turns about X, the height axis and Y. A point through it is where the element is seen.
// True when a group's or a holder's frame was applied: the point is then a world point already.
bool AppendDrawnPlacement(const CGLElement& element, CMatrixStack& stack);

// The place kind of a conveyor's own extra lane, beside the element base's places.
constexpr int PLACE_OWN_LANE = 6;
// Where the element holds the child: the base's places, else the lane as PLACE_OWN_LANE.
int FindPlaceWithLane(CGLElement& element, const CElementList& lane, CGLElement* pChild, int* pKind,
                      int* pIndex);
// Puts the child back at a place FindPlaceWithLane reported; 0 when it is held already.
int InsertAtPlaceWithLane(CGLElement& element, CElementList& lane, CGLElement* pChild, int nKind,
                          int nIndex);

// The place of an attached object (a stopper, a sensor) in the element's attached list, a kind of
// its own next to the loads' places.
constexpr int PLACE_ATTACHED = 7;
// Where the attached list holds the child; 0 when it does not.
int FindAttachedPlace(const CElementList& attached, CGLElement* pChild, int* pKind, int* pIndex);
// Puts the child back into the attached list at nIndex (kept within the list); 0 when it is
// there already.
int InsertAttachedAt(CElementList& attached, CGLElement* pChild, int nIndex);
// Whether an entry of the attached list is a part placed on the holder. The list is the
// element's target list, which a list link can also fill: such a target stands by itself, and is
// neither drawn with the holder nor deleted with it.
bool IsPartPlacedOn(const CGLElement* p, const CGLElement& holder);
// A stopper or sensor read with the holder as its parent that no place of the holder holds (a
// file written before the attached list was saved) joins the end of the attached list.
void TakeBackReadPart(CGLElement& holder, CElementList& attached, CGLElement* pPart);
