#pragma once

#include "geometry/VehiclePanels.h"

class CGLElement;
class CQoremuView;

// Vehicles whose models carry pictures on flat plates, drawn in the element's frame with the
// conventions of the lift trucks: body, operator and plates only with bDrawModel, the loads
// only with bDrawLoads; fReach moves the whole model along z, fLift raises the load carrier.
// The standing operator wears a light-blue shirt; the element's own colours are not changed.

// Low order picker with a stand-on platform at the rear, two sign posts whose outer faces show
// the picture, and a load carrier that rises with fLift; fMast is not used.
void DrawForm100Vehicle(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                        const SPanelPicture& first);

// Man-up order picker: a rear body, a mast and a cabin that rises with fLift, carrying the
// operator, a console whose display shows the first picture, and the forks; the second
// picture is shown on both sides of the mast. fMast is not used.
void DrawForm102Vehicle(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                        const SPanelPicture& first, const SPanelPicture& second);

// Seated counterbalance lift truck with an overhead guard; its driver sits, wearing the
// element's own Color1. The first picture is on the counterweight, the second on both sides of
// the mast. fMast is not used.
void DrawForm104Vehicle(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                        const SPanelPicture& first, const SPanelPicture& second);

// Man-up turret truck: a cab at the rear with the standing operator, a mast of 3.45 and a
// lifting head shifted by fShift towards -x whose fork head turns by fTurn degrees (positive
// from +z towards +x). It moves by fReach only while bReach is set. The first picture is on
// the cab's back, the second on both sides of the mast. fMast is not used.
void DrawForm101Vehicle(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                        float fTurn, float fShift, unsigned char bReach, const SPanelPicture& first,
                        const SPanelPicture& second);

// Order picker like Form 102 but longer, with a sloping hood over its rear body; its operator
// faces the mast. The first picture is on the body's back, the second on both sides of the mast.
void DrawForm103Vehicle(const CGLElement* pElement, CQoremuView* pView, int nDrawMode, int nSolid,
                        int bDrawLoads, int bDrawModel, float fReach, float fLift, float fMast,
                        const SPanelPicture& first, const SPanelPicture& second);
