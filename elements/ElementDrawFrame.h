#pragma once

class CGLElement;
class CQoremuView;

// The common frame of every element's draw operation. An element's Draw pushes the matrix,
// moves to its position, rotates about x, then y, then z by its angles, and calls
// DrawElementCommon; when drawShape comes back set it loads its id as the pick name, scales by
// its scale factors, sets its colour, draws the highlight when its Coordinate setting is on (and
// it is not a group member) and draws its shape; then it pops the matrix. Its children are
// already drawn by then. The frame reads the element and the view and writes only the element's
// render caches (the kept matrix, drawn in this frame), never what the model saves.

// Pass codes: what the element's shape is drawn for in this pass.
enum : int
{
    ELEMENT_PASS_NORMAL = 0,
    ELEMENT_PASS_HAS_TRANSLUCENT_PART = 1, // drawn now; its translucent part later
    ELEMENT_PASS_HELD_BACK = 2,            // translucent: the shape waits for that pass
    ELEMENT_PASS_TRANSLUCENT = 3,          // the view's translucent pass
};

// Runs GetElementDrawPass, then DrawElementExtras with its two answers; returns the pass code.
// showAll and solid are the draw operation's own arguments.
int DrawElementCommon(const CGLElement* pElement, CQoremuView* pView, int nShowAll, int nSolid,
                      int* pDrawChildren, int* pDrawShape);
int GetElementDrawPass(const CGLElement* pElement, CQoremuView* pView, int* pDrawChildren,
                       int* pDrawShape);
// Whether the pass draws the element's shape, as GetElementDrawPass answers it, keeping nothing.
bool IsElementShapeDrawn(const CGLElement* pElement, CQoremuView* pView);
void DrawElementExtras(const CGLElement* pElement, CQoremuView* pView, int nShowAll, int nSolid,
                       int bDrawChildren, int bDrawShape);

// The element's axes as three arrows of length fSize and thickness fThickness with labels that
// face the viewer. The labels turn back by the element's rotations, or by pafTurn (about x, the
// height axis and the third axis) where the element is drawn turned otherwise. They undo the
// scale the element drew with: pafScale, its factors along x, the height and the third axis in
// the order it applied them, or else its XScale, ZScale and YScale on those axes.
void DrawElementHighlight(const CGLElement* pElement, CQoremuView* pView, float fSize,
                          float fThickness, int nSolid, const float* pafTurn = nullptr,
                          const float* pafScale = nullptr);
// The same marker for one corner of an outline; fAngle (degrees) is the corner's turn, bXFirst
// picks which horizontal arrow carries the X label. The caller sets the colour and moves there.
void DrawCornerAxesMarker(const CGLElement* pElement, CQoremuView* pView, float fSize,
                          float fThickness, float fAngle, int bXFirst, int nSolid);

// Undoes at the current matrix the rotations of the devices and groups the element hangs
// from, the innermost carrier first.
void UndoParentRotations(const CGLElement* pElement);
// Undoes at the current matrix the element's own turn: its rotations, or pafTurn (about x, the
// height axis and the third axis) where it is drawn turned otherwise.
void UndoElementTurn(const CGLElement* pElement, const float* pafTurn);
// Colours a part the element draws: the lit material and the element's own colour operation, so
// a translucent element shows the part dimmed.
void SetElementPartColor(const CGLElement& element, float r, float g, float b);

// Multiplies the element's placement onto the current GL matrix: its position (the height is
// GL's y axis), then the turns about X, the heading and Y.
void ApplyElementPlacement(const CGLElement* pElement);

// Whether the view also draws the elements that are switched invisible (its show-hidden option);
// an element that hides itself draws, and so can be picked, while that option is on.
bool IsShowingHiddenElements(CQoremuView* pView);

// Whether the element is attached to a group.
bool IsElementGroupMember(const CGLElement* pElement);
// Turns the direction (x along, height, across) by the frame of the element pElement is attached
// to (its group), as it is drawn there; a direction of an element attached to none stays.
void TurnByAttachedFrame(const CGLElement* pElement, double& x, double& y, double& z);

// Whether GL renders for a pick (select mode). The software GL faults when it replays large
// display lists in select mode: a load that shows a drawing stands as its plain shape there.
bool IsSelectRendering();
