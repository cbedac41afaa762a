#pragma once

#include "elements/GLElement.h"

#include <functional>

class CQoremuView;

// Drawing steps the merging conveyors share. Each reads the model only.

constexpr double kMergeDegree = 3.141592653589793 / 180.0;
constexpr float kMergeBelt = 0.026666667f;      // a belt surface's height
constexpr float kMergeAboveBelt = 0.013333334f; // loads stand this far above the surface

// Pushes the matrix, places the element and runs the common part of every element's drawing.
// Form 7 draws nothing (or, with bForm7DrawsBody, the body without the loads), the loads are
// drawn through drawLoads when the children are shown, and Form 6 stops after them. True: the
// body is to be drawn, with the element's pick name loaded, and the caller pops the matrix at its
// end; false: the matrix is popped already.
bool BeginMergeDrawing(const CGLElement* pElement, CQoremuView* pView,
                       const std::function<void()>& drawLoads, bool bForm7DrawsBody = false);

// Each load of the list through its own drawing, in the current frame.
void DrawMergeLoads(const CElementList& loads, CQoremuView* pView);
// The stoppers and sensors placed on the holder, from its attached list, in the current frame.
void DrawPlacedParts(const CGLElement& holder, const CElementList& attached, CQoremuView* pView);

// A side frame 0.08 high and fThickness wide from x0 to x1 along X at height fHeight and z;
// none when x1 <= x0.
void DrawMergeRail(double x0, double x1, double z, float fHeight, double fThickness);

// The legs of a merge of height H and width W (Form 3 lifts the posts to stand from H to 2H).
struct SMergeLegs
{
    float H, W;
    int nForm;
    // A post across the width at x of the current frame.
    void Post(double x) const;
    // A brace at a fifth of the height along the edge z from x0 to x1; none when x1 <= x0.
    void Brace(double x0, double x1, double z) const;
    // A brace over the width at x.
    void Cross(double x) const;
};
