#pragma once

// Shapes the load classes and their sources and sinks draw, in the caller's current frame and
// colour. Lengths run along x, heights up (y) and widths along z.

// A flat arrow on the floor pointing along +x, both windings (direction marks).
void DrawFlatArrow(double dHalfWidth, double dLength);

class CGLElement;
class CQoremuView;
// Draws a pallet source: the element's frame and, when its shape shows, its stand of the given
// size in Color1, raised by a tenth of its height: four pallet bases (a deck of 0.02 of the
// height on runners 0.05 high and a thirtieth of the width deep), each a third of the height
// above the one below. bHideInvisible: an invisible source draws no stand even while the view
// shows hidden elements.
void DrawPalletSourceStand(const CGLElement* pSource, CQoremuView* pView, float fLength,
                           float fHeight, float fWidth, bool bHideInvisible);
// Draws a container source or blender: the element's frame and, when its shape shows, four
// centred slabs of fLength x fThick x fWidth in Color1, the first fLift up, each fStep above the
// one below. bHideInvisible as for the pallet source's stand.
void DrawSlabStand(const CGLElement* pSource, CQoremuView* pView, float fLift, float fLength,
                   float fThick, float fWidth, float fStep, bool bHideInvisible);
// The world position (x, height, y) of the point (x, h, y) along the element's length, height
// and width from its position, in the frame the element stands in (its turns and holders).
void SourcePointToWorld(const CGLElement* pElement, float x, float h, float y, float* pX, float* pZ,
                        float* pY);
// Sets the current GL colour for an element's body and lets the element apply its selection and
// state colouring over it.
void ApplyElementColor(const CGLElement* pElement, float r, float g, float b);
