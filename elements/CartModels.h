#pragma once

class CGLElement;
class CQoremuView;

// Cart bodies of a pallet, drawn in the caller's current frame. Both switch colours themselves
// (each part: the pallet's colour, then its state colour) and draw the pallet's loads with the
// loads' own draw operations.

// A two-shelf trolley of the pallet's Length, Width and Height. It runs the common draw frame
// for the pallet once more; its body is drawn with bDrawShape and its loads with bDrawChildren,
// the answers of the pallet's own pass. The loads from nFirstUpper on (a negative index counts
// as 0) stand on the upper shelf.
void DrawShelfCartModel(const CGLElement* pPallet, CQoremuView* pView, int nShowAll, int nSolid,
                        int bDrawShape, int bDrawChildren, int nFirstUpper);

// A flat picking cart drawn at the uniform scale fScale (its sizes are metres before scaling).
// The body and the object of the pallet's second holder are drawn when bDrawShape is set, the
// pallet's carried loads when bDrawLoads is set.
void DrawPickingCartModel(const CGLElement* pPallet, CQoremuView* pView, int nShowAll, int nSolid,
                          float fScale, int bDrawShape, int bDrawLoads);
