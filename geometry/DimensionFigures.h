#pragma once

// The parts of dimension figures: arrowheads, straight dimension lines and arc bands. Each draws
// at the current matrix and leaves it as it found it; the solid flag comes last (non-zero:
// filled faces with normals, zero: outlines). Lengths are metres, angles degrees; a is the
// arrowhead's length, t the thickness of lines and arcs.

// A wedge with its base at x = 0 (w wide along z, h high) and its tip at (a, 0, 0).
void DrawArrowHead(double a, double h, double w, int nSolid);
// A shaft between two arrowheads whose tips are at x = 0 and x = len.
void DrawDimensionLine(double len, double a, double t, int nSolid);
// The same with the shaft cut between x = g and x = len - g.
void DrawSplitDimensionLine(double len, double g, double a, double t, int nSolid);
// Arrowheads outside 0..len pointing inwards, with tails reaching to -T and len + T.
void DrawOutsideArrows(double len, double T, double a, double t, int nSolid);
// A shaft along x from the arrowhead's base to x = len, the arrowhead's tip at the origin.
void DrawLeaderArrow(double len, double a, double t, int nSolid);

// Arc bands about the y axis at radius R (a point at angle φ is (R cos φ, 0, -R sin φ)), one
// segment per 5 degrees of the (end) angle plus one.
void DrawDimensionArc(double R, double dAngle, double a, double t, int nSolid);
void DrawDimensionArcStart(double R, double dAngle, double a, double t, int nSolid);
void DrawDimensionArcEnd(double R, double dStart, double dEnd, double a, double t, int nSolid);
