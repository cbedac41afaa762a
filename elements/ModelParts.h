#pragma once

class CGLElement;
class CQoremuView;

// Pieces shared by the models that take an element: the colour of a part, boxes and wheels
// given by their extents in the current frame, the operator figure and the carried loads.

// The colour of one part: the element's colour operation, then its state colour, so that a
// selected or highlighted element still shows its state.
void SetModelPartColour(const CGLElement* pElement, float r, float g, float b);
void SetModelColour1(const CGLElement* pElement);
void SetModelColour2(const CGLElement* pElement);
void SetModelColour3(const CGLElement* pElement);

// A box filling x0..x1, y0..y1, z0..z1.
void DrawExtentBox(double x0, double x1, double y0, double y1, double z0, double z1, int nSolid);
// A pair of boxes mirrored about x = 0, the one at +x over x0..x1.
void DrawMirroredBoxes(double x0, double x1, double y0, double y1, double z0, double z1,
                       int nSolid);
// An eight-sided wheel of diameter d across the flats with its axle along x over x0..x1,
// centred at (yc, zc).
void DrawWheelAlongX(double x0, double x1, double yc, double zc, double d, int nSolid);
// An eight-sided upright column of diameter d across the flats over y0..y1, centred at (xc, zc).
void DrawUprightOctagon(double xc, double zc, double y0, double y1, double d, int nSolid);
// A flat-topped prism over y0..y1 whose ends are the quadrilateral aXZ (x, z), its corners in
// the order that faces down (-y): bottom, top and the three faces from corner 1 round to
// corner 0; the face 0-1, against the body, is left open.
void DrawNosePrism(const double aXZ[4][2], double y0, double y1, int nSolid);
// The same with the normals of the three faces given, in that order (not made unit: a bevelled
// face of the vehicle models is lit as its diagonal normal says).
void DrawNosePrism(const double aXZ[4][2], double y0, double y1, const double (*aSideNormals)[3],
                   int nSolid);
// A filled polygon (an outline without nSolid) with the normal of its first three corners.
void DrawModelPolygon(const double (*aCorners)[3], int nCount, int nSolid);

// The standing operator at (x, y, z), turned by dTurn degrees about y, with its arms in the
// carrying pose: the worker figure at dSize of its size. With bUndoScale the element's scale is
// undone first so that the figure keeps its size in a scaled model. A non-null pShirt dresses
// it in that colour in place of the element's Color1.
void DrawModelOperator(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                       double x, double y, double z, double dTurn, double dSize, bool bUndoScale,
                       const float* pShirt = nullptr);

// The carried loads at (x, y, z) in a frame whose x axis runs along +z, so that a load's length
// lies along the forks. bInPlace leaves out the shift by half a load's length.
void DrawModelLoads(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    double x, double y, double z, bool bInPlace);
