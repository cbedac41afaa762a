#pragma once

class CGLElement;
class CQoremuView;

// The standing worker of about 1.88 m, in the current frame: soles on y = 0, facing +z, arms
// at -x and +x. Parts take the element's colour operations (shirt, cap and arms its Color1,
// trousers its Color3). Each arm bends by fShoulder and fElbow (degrees; 0 points it straight
// up, positive swings it forwards); pose bit 0x20 puts the -x arm, bit 0x10 the +x arm into
// the carrying pose (130, -50). A non-null pDevice adds a hand-held device at the -x hand.
// Without nSolid the figure is outlines. The caller's matrix is unchanged afterwards.
void DrawWorkerFigure(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                      float fShoulder, float fElbow, const CGLElement* pDevice,
                      unsigned char bPose);
// The same figure with a shirt, cap and arms of the given colour in place of Color1.
void DrawWorkerFigureInShirt(const CGLElement* pElement, int nSolid, float fShoulder, float fElbow,
                             const CGLElement* pDevice, unsigned char bPose, const float aShirt[3]);

// Parts of the figure for other poses, at the current matrix: one foot (two shoe boxes and
// the toe cap) standing at (x, y, z) with its heel there, and the figure from the hips up
// (hips, torso, neck, head, cap and both arms at the angles given) as the standing figure
// draws them.
void DrawWorkerFoot(const CGLElement* pElement, double x, double y, double z, int nSolid);
void DrawWorkerFromHipsUp(const CGLElement* pElement, int nSolid, float fShoulderMinusX,
                          float fElbowMinusX, float fShoulderPlusX, float fElbowPlusX,
                          const float aShirt[3]);

// The element's held load and then every load of its work list, each from the current origin
// and moved by half its Length along x. The element's scale is undone first (its frame is
// turned a quarter turn about y) so that the loads keep their own size.
void DrawCarriedLoads(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid);
// The same for loads drawn in a frame scaled by (fScaleX, fScaleY, fScaleZ) along x, y and z,
// not turned: that scale is undone (1, 1, 1 for none), then the loads are moved by pOffset
// (x, y, z in metres) when one is given.
void DrawCarriedLoadsUnder(const CGLElement* pElement, CQoremuView* pView, float fScaleX,
                           float fScaleY, float fScaleZ, const float* pOffset = nullptr);
// The held load alone, as DrawCarriedLoadsUnder draws it.
void DrawHeldLoadUnder(const CGLElement* pElement, CQoremuView* pView, float fScaleX, float fScaleY,
                       float fScaleZ, const float* pOffset = nullptr);
// The same without the half-length move.
void DrawCarriedLoadsInPlace(const CGLElement* pElement, CQoremuView* pView, int nDrawMode,
                             int nSolid);
