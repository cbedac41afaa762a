#pragma once

// The parts of the figure and vehicle models that depend on sizes and angles alone: where a
// worker's hand holds a load, where each vehicle model carries its load, and the ring drawn
// around a worker. Lengths are metres, angles degrees.

// Adds the load point in front of the hand of an arm at the shoulder angle fShoulder and elbow
// angle fElbow to (*pY, *pZ) in the figure frame (y up, facing +z); *pX is not changed.
void GetWorkerHandPosition(double* pX, double* pY, double* pZ, float fShoulder, float fElbow);

// A ring of nCount separate line segments of radius dRadius in the plane y = 0, lighting off
// and the line width dLineWidth while it draws; afterwards lighting is on and the width 1.
void DrawSegmentedCircle(double dRadius, double dLineWidth, int nCount, int nUnused);

// Load places of the lift trucks, added to (*pX, *pY, *pZ) in the element's frame. fA is the
// forward shift of the load, fB the lift height; fMast is passed by the callers and not used.
void GetForm1HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fMast);
void GetForm2HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fMast);
void GetForm4HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fMast);
void GetForm8HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fMast);
void GetAnimatedTruckHoldPosition(double* pX, double* pY, double* pZ);
// Turret trucks: only whether the head turn fTurn is zero matters; fShift moves the load
// towards -x and fA applies only while bReach is set.
void GetForm3HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fMast,
                          float fTurn, float fShift, unsigned char bReach);
void GetForm7HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fMast,
                          float fTurn, float fShift, unsigned char bReach);

// Load places of the hand trucks and the wagon; the three sizes are passed and not used.
void GetForm5HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fC);
void GetForm6HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fC);
void GetForm9HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fC);

// Load places of the textured vehicles: fA the forward shift, fB the lift height; the mast
// height is passed and not used. Form 101 turns and shifts its head as the turret trucks.
void GetForm100HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fMast);
void GetForm102HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fMast);
void GetForm103HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fMast);
void GetForm104HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fMast);
void GetForm101HoldPosition(double* pX, double* pY, double* pZ, float fA, float fB, float fMast,
                            float fTurn, float fShift, unsigned char bReach);
