#pragma once

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

// What the real GL pipeline produced for a drawing, read back with glRenderMode(GL_FEEDBACK).
// The drawing runs under an orthographic projection that maps model units one to one (the cube
// of half size kHalfExtent around the origin), so that window coordinates convert back to model
// coordinates. Each vertex's normal is read through the lighting stage: the drawing runs twice,
// lit by three coloured directional lights along +x, +y, +z and then along -x, -y, -z, and the
// difference of the two lit colours is the normal (components clamped to -1..1). With bTexCoords
// the drawing runs once, unlit, and the texture coordinates (s, t, r) are kept instead. A line's
// normal reads 0 while lighting is off (the line functions switch it off).
struct SFeedbackVertex
{
    std::array<double, 3> p; // model coordinates
    std::array<double, 3> n; // normal (or s, t, r when reading texture coordinates)
    std::array<double, 3> c; // colour (the lit one while reading normals)
};

struct SFeedbackPrim
{
    enum Kind
    {
        polygon,
        line,
        point
    };
    Kind m_kind = polygon;
    bool m_bLineReset = false; // first segment of a line loop or strip
    std::vector<SFeedbackVertex> m_aVertices;
};

class CGlFeedback
{
public:
    static constexpr double kHalfExtent = 8.0;

    // Runs fnDraw with the model-view matrix at identity and returns its primitives.
    static std::vector<SFeedbackPrim> Capture(const std::function<void()>& fnDraw,
                                              bool bTexCoords = false);
};

// Polygons that GL split into triangles are joined back into faces: consecutive polygons with
// the same normal at their first vertex form one face; returns each face's distinct vertices.
struct SFace
{
    std::array<double, 3> n;
    std::vector<std::array<double, 3>> aCorners;
};
std::vector<SFace> GroupFaces(const std::vector<SFeedbackPrim>& aPrims, double dTol = 1e-4);

// The bounds of each box of a drawing whose faces come six to a box, in order.
struct SBoxBounds
{
    std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
};
std::vector<SBoxBounds> GroupBoxes(const std::vector<SFace>& aFaces);

// A box a drawing should hold: its name for the message, its colour and two opposite corners.
struct SColouredBox
{
    std::string strPart;
    std::array<double, 3> colour, lo, hi;
};
// Expects every corner of each box among the drawing's vertices, in the box's colour (both
// within 1e-4), naming the part and the corner that is missing.
void ExpectBoxCornersDrawn(const std::vector<SFeedbackPrim>& aPrims,
                           const std::vector<SColouredBox>& aBoxes);

// The two ends of each line segment of a drawing, in order.
std::vector<std::array<std::array<double, 3>, 2>>
LineSegments(const std::vector<SFeedbackPrim>& aPrims);

// The model-view matrix GL holds now, column by column.
std::array<double, 16> CurrentModelView();

// The names of every hit that fnDraw leaves under GL_SELECT (a buffer of nBuffer names); the
// name stack holds one name, 0, when fnDraw starts.
std::set<unsigned> CapturePickNames(const std::function<void()>& fnDraw,
                                    std::size_t nBuffer = 1024);
// The number of hits fnDraw leaves under GL_SELECT (a buffer of nBuffer names).
int CountPickHits(const std::function<void()>& fnDraw, std::size_t nBuffer = 1024);

// An orthographic look straight down on the floor of the cube of half size kHalfExtent, model
// units scaled by dScale: how the views look at a drawing lying on the floor.
void LookDownOnFloor(double dScale);
// Draws display list nList on a black window, unlit, looking straight down on the floor window
// x0..x1 by y0..y1 (the drawing's own plan coordinates), and waits until it is drawn.
void DrawListOnFloor(unsigned nList, double x0, double x1, double y0, double y1);
