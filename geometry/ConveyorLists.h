#pragma once

// Display-list builders of the two conveyor shapes that cost too much to compute every frame.
// They draw nothing: all geometry goes into GL_COMPILE lists under the base number the element
// reserved (glGenLists), with the solid flag fixed at build time.

struct CurveConveyorDrawParams
{
    float length = 0.0f; // m, outer edge of the curve
    float height = 0.0f; // m, belt above the floor
    float width = 0.0f;  // m
    float angle = 0.0f;  // degrees turned
    float climb = 0.0f;  // m gained from start to end
    int form = 0;        // 1 legs at the ends only; 3 raised by one belt height; else full frame
    int arrow = 0;       // draw the red direction arrow
    int legs = 0;        // draw legs and lower frame
};

struct DecisionPointDrawParams
{
    float length = 0.0f;       // m, straight belt
    float height = 0.0f;       // m
    float width = 0.0f;        // m
    float branchAngle = 0.0f;  // degrees between straight belt and branch
    float branchLength = 0.0f; // m
    int form = 0;
    int arrow = 0;
    int legs = 0;
};

// Fills lists base (belt and arrow), base + 1 (one leg), base + 2 (walls, legs, lower frame).
// nHand 1 builds the right-hand curve, 2 the left-hand one; any other value builds nothing.
void BuildCurveConveyorLists(unsigned int nBase, const CurveConveyorDrawParams& params, int nHand,
                             int nForceArrow, int nSolid);
void BuildLeftCurveConveyorLists(unsigned int nBase, const CurveConveyorDrawParams& params,
                                 int nForceArrow, int nSolid);
void BuildRightCurveConveyorLists(unsigned int nBase, const CurveConveyorDrawParams& params,
                                  int nForceArrow, int nSolid);

// Fills lists base to base + 11 (base + 10 stays empty); the element calls base and base + 11.
// nSides: bit 0 a branch towards +z, bit 1 towards -z. Writes the effective branch length
// min(branch length, width x tan(90 - branch angle)).
void BuildDecisionPointLists(unsigned int nBase, const DecisionPointDrawParams& params, int nSides,
                             int nForceArrow, int nSolid, float& fEffectiveBranchLength);
