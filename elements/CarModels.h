#pragma once

#include <string>

class CGLElement;
class CQoremuView;

// Bodies of cars on tracks and the camera's axes, drawn in the element's frame with its colour
// operations; sizes in metres.

// A lift truck with its operator, the forks at fLift above their lowest place and a mast of
// fMast: the truck with bDrawShape, its loads (DrawLiftTruckLoads) with bDrawLoads.
void DrawLiftTruckModel(const CGLElement* pElement, CQoremuView* pView, int nShowAll, int nSolid,
                        int bDrawLoads, int bDrawShape, float fLift, float fMast);
// The element's held load (unless it is placed on its own) turned half a turn with the
// element's scale undone, then every load of its work list; each moved by half its Length.
void DrawLiftTruckLoads(const CGLElement* pElement, CQoremuView* pView, int nShowAll, int nSolid);
// A plain car body of length, height and width dL, dH, dW, centred on the origin.
void DrawCarBody(const CGLElement* pElement, CQoremuView* pView, int nSolid, double dL, double dH,
                 double dW);
// A truck with a cab at its front (+x).
void DrawTruckModel(const CGLElement* pElement, CQoremuView* pView, int nSolid, double dL,
                    double dH, double dW);

// The camera's axes: arrows of length fLength (the head 8 x fThickness of it) along x, the
// height and z, each shown on request, with labels facing the viewer through the view's text
// operation (an empty label is not drawn). The x shaft is divided by fSplit: its last part of
// that length and the head in the first colour, the rest in the second.
void DrawCameraAxes(const CGLElement* pElement, CQoremuView* pView, float fLength, float fThickness,
                    int bShowX, const std::string& strXLabel, int bShowHeight,
                    const std::string& strLabelAtZ, int bShowZ, const std::string& strLabelAtHeight,
                    float fSplit, const float* pFirst, const float* pSecond, int nSolid,
                    const float* pafTurn = nullptr); // the labels' turn, as DrawElementHighlight
