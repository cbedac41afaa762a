#pragma once

class CGLElement;
class CQoremuView;

// Lift trucks with their operator, drawn in the element's frame (x lateral, y up, forward +z),
// the truck's length along z from about -1.25 at the rear to the fork tips. Parts take the
// element's colour operations (grey fixed colours, its Color1, Color2 and Color3). The truck
// and its operator are drawn only with bDrawModel, the carried loads only with bDrawLoads, on
// the forks. Values: fReach a forward shift (of the whole truck or of its mast, per model),
// fLift the fork carriage above its lowest place, fMast the mast height, fTurn the fork head's
// turn about y in degrees (positive from +z towards +x), fShift the head's shift towards -x;
// the turret trucks apply fReach only while bReach is set. The caller saves the matrix.

// Stand-on truck; nScaleOperator non-zero keeps the operator's size in a scaled model.
void DrawForm1Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                    float fUnused, int nScaleOperator);
// Reach truck: outrigger legs, a stand-up compartment; fReach moves mast, forks and loads.
void DrawForm2Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast);
// Turret truck: a fixed mast and a fork head that turns and shifts.
void DrawForm3Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                    float fTurn, float fShift, unsigned char bReach);
// Order-picking truck: the operator rides up with the forks.
void DrawForm4Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                    float fUnused);
// High turret truck with hooked tines.
void DrawForm7Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                    float fTurn, float fShift, unsigned char bReach);
// Driverless lift truck, no operator.
void DrawForm8Truck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                    int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                    float fUnused);
// The low truck of the animated worker: a fixed mast of 2, long flat tines, no lift; it carries
// only the element's held load.
void DrawAnimatedWorkerTruck(const CGLElement* pElement, CQoremuView* pView, int nDrawMode,
                             int nSolid, int bDrawLoads, int bDrawModel);
