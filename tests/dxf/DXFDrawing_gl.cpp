#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFDrawing.h"
#include "dxf/DXFEntityRecords.h"
#include "dxf/DXFGraphics.h"
#include "dxf/DXFTableRecords.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlFeedback.h"
#include "tests/support/PngWriter.h"
#include "tests/support/RecordingViewServices.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// An object written to an archive and read back from it, as a saved model carries it.
template <class T> std::unique_ptr<T> WrittenAndReadBack(T& object)
{
    CArchive out;
    out.WriteObject(&object);
    CArchive in(out.GetBuffer());
    return std::unique_ptr<T>(static_cast<T*>(in.ReadObject(RUNTIME_CLASS(T))));
}

using Lines = std::vector<std::string>;
using Point = std::array<double, 3>;

// Drawing units to the feedback cube.
constexpr double SCALE = 0.02;

// A drawing read from the lines of a DXF text: the table lines first, then the block lines,
// then the entity lines.
void Read(CDXFDataEntry& data, const Lines& aEntities, const Lines& aTables = {},
          const Lines& aBlocks = {}, const Lines& aHeader = {})
{
    std::string str;
    auto Section = [&](const char* pszName, const Lines& aLines)
    {
        str += std::string("0\nSECTION\n2\n") + pszName + "\n";
        for (const std::string& strLine : aLines)
            str += strLine + "\n";
        str += "0\nENDSEC\n";
    };
    Section("HEADER", aHeader);
    Section("TABLES", aTables);
    Section("BLOCKS", aBlocks);
    Section("ENTITIES", aEntities);
    str += "0\nEOF\n";
    CDXFFileEntry file;
    bool bFlat = true;
    ASSERT_TRUE(ReadDXFPairs(str, file, bFlat));
    BuildDXFDrawing(data, file, bFlat);
    data.m_fDrawColour[0] = data.m_fDrawColour[1] = data.m_fDrawColour[2] = 1.0f;
}

// What the compiled list draws, in the drawing's coordinates, seen from above.
std::vector<SFeedbackPrim> Draw(CDXFDataEntry& data, CGLElement* pElement = nullptr)
{
    auto aPrims = CGlFeedback::Capture(
        [&]
        {
            glRotated(90, 1, 0, 0); // GL (x, up, -y) back to the drawing's (x, y, z)
            glScaled(SCALE, SCALE, SCALE);
            BuildDXFDisplayList(data, pElement);
            glCallList(data.m_nDisplayList);
        },
        true);
    for (SFeedbackPrim& prim : aPrims)
        for (SFeedbackVertex& v : prim.m_aVertices)
            v.p = {v.p[0] / SCALE, v.p[1] / SCALE, v.p[2] / SCALE};
    return aPrims;
}

bool Near(const Point& a, const Point& b, double dTol = 0.05)
{
    return std::fabs(a[0] - b[0]) < dTol && std::fabs(a[1] - b[1]) < dTol &&
           std::fabs(a[2] - b[2]) < dTol;
}

bool HasSegment(const std::vector<std::array<Point, 2>>& a, const Point& p, const Point& q,
                double dTol = 0.05)
{
    for (const auto& s : a)
        if ((Near(s[0], p, dTol) && Near(s[1], q, dTol)) ||
            (Near(s[0], q, dTol) && Near(s[1], p, dTol)))
            return true;
    return false;
}

// The area the polygons cover in the drawing plane, each side counted.
double PolygonArea(const std::vector<SFeedbackPrim>& aPrims)
{
    double d = 0.0;
    for (const SFeedbackPrim& prim : aPrims)
        if (prim.m_kind == SFeedbackPrim::polygon)
            for (std::size_t i = 1; i + 1 < prim.m_aVertices.size(); ++i)
            {
                const Point &a = prim.m_aVertices[0].p, &b = prim.m_aVertices[i].p,
                            &c = prim.m_aVertices[i + 1].p;
                d += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
            }
    return d;
}

const Lines POLYFACE_HEAD = {"0",  "POLYLINE", "66", "1",   "70", "64",  "0", "VERTEX",
                             "10", "0",        "20", "0",   "70", "192", "0", "VERTEX",
                             "10", "100",      "20", "0",   "70", "192", "0", "VERTEX",
                             "10", "100",      "20", "100", "70", "192", "0", "VERTEX",
                             "10", "0",        "20", "100", "70", "192"};
} // namespace

TEST(DXFDrawing, CurvesFacesAndHeight)
{
    // A circle: 33 points from 0 to just short of 360 degrees.
    CDXFDataEntry circle;
    Read(circle, {"0", "CIRCLE", "10", "0", "20", "0", "40", "100"});
    const auto aCircle = LineSegments(Draw(circle));
    ASSERT_EQ(aCircle.size(), 32u);
    EXPECT_TRUE(Near(aCircle.front()[0], {100, 0, 0}));
    const double dEnd = 359.99899 * 0.01745327777777778;
    EXPECT_TRUE(Near(aCircle.back()[1], {100 * std::cos(dEnd), 100 * std::sin(dEnd), 0}));

    // An arc from 270 to 90 degrees sweeps through 0: half a turn on the side of +x.
    CDXFDataEntry arc;
    Read(arc, {"0", "ARC", "10", "0", "20", "0", "40", "100", "50", "270", "51", "90"});
    const auto aArc = LineSegments(Draw(arc));
    ASSERT_EQ(aArc.size(), 32u);
    EXPECT_TRUE(Near(aArc.front()[0], {0, -100, 0}));
    EXPECT_TRUE(Near(aArc[15][1], {100, 0, 0}));
    EXPECT_TRUE(Near(aArc.back()[1], {0, 100, 0}));

    // A bulge of 1: a half circle of 31 inner points, bulging to the right of its chord.
    CDXFDataEntry bulge;
    Read(bulge,
         {"0", "LWPOLYLINE", "90", "2", "10", "0", "20", "0", "42", "1", "10", "200", "20", "0"});
    const auto aBulge = LineSegments(Draw(bulge));
    ASSERT_EQ(aBulge.size(), 32u);
    EXPECT_TRUE(Near(aBulge[15][1], {100, -100, 0}, 0.2));

    // Polyface faces: a negative index leaves out the edge after it; a fourth index 0 leaves the
    // face open.
    struct SFace
    {
        const char *a, *b, *c, *d;
        Point missingFrom, missingTo;
        std::size_t nEdges;
    };
    for (const SFace& face : {SFace{"1", "-2", "3", "4", {100, 0, 0}, {100, 100, 0}, 3},
                              SFace{"1", "2", "3", "0", {100, 100, 0}, {0, 0, 0}, 2}})
    {
        Lines aLines = POLYFACE_HEAD;
        for (const char* s : {"0", "VERTEX", "70", "128", "71", face.a, "72", face.b, "73", face.c,
                              "74", face.d, "0", "SEQEND"})
            aLines.push_back(s);
        CDXFDataEntry mesh;
        Read(mesh, aLines);
        const auto aEdges = LineSegments(Draw(mesh));
        EXPECT_EQ(aEdges.size(), face.nEdges) << face.b;
        EXPECT_FALSE(HasSegment(aEdges, face.missingFrom, face.missingTo)) << face.b;
        EXPECT_TRUE(HasSegment(aEdges, {0, 0, 0}, {100, 0, 0})) << face.b;
    }

    // Solids by their third and fourth corners: a triangle, a square (corners in the file's
    // zig-zag order), a bow-tie whose halves meet where its diagonals cross, and one whose third
    // corner lies behind its first side: two triangles meeting where the first side's line
    // crosses the line from the third corner to the fourth (at x = 100/3), and a dart whose
    // third corner lies inside the triangle of the others: that triangle less the notch of the
    // first, third and fourth corners.
    struct SSolid
    {
        const char *x3, *y3, *x4;
        double dArea; // both ways round
    };
    for (const SSolid& c :
         {SSolid{"0", "100", "0", 2 * 5000.0}, SSolid{"0", "100", "100", 2 * 10000.0},
          SSolid{"100", "100", "0", 2 * 5000.0}, SSolid{"50", "-50", "0", 2 * 12500.0 / 3.0},
          SSolid{"25", "25", "0", 2 * 3750.0}})
    {
        CDXFDataEntry solid;
        Read(solid, {"0", "SOLID", "10", "0", "20", "0", "11", "100", "21", "0", "12", c.x3, "22",
                     c.y3, "13", c.x4, "23", "100"});
        EXPECT_NEAR(PolygonArea(Draw(solid)), c.dArea, 1.0) << c.x3 << " " << c.y3 << " " << c.x4;
    }

    // A floor drawing lies flat; on an element the same line keeps its height.
    const Lines aRaised = {"0",  "LINE", "10",  "0",  "20", "0",  "30",
                           "50", "11",   "100", "21", "0",  "31", "50"};
    CDXFDataEntry floor, shape;
    Read(floor, aRaised);
    Read(shape, aRaised);
    CGLElement element;
    EXPECT_TRUE(HasSegment(LineSegments(Draw(floor)), {0, 0, 0}, {100, 0, 0}));
    EXPECT_TRUE(HasSegment(LineSegments(Draw(shape, &element)), {0, 0, 50}, {100, 0, 50}));
}

// A drawing stored with the model and read back draws its solids where the file put them, as
// it did before it was stored.
TEST(DXFDrawing, AStoredDrawingsSolidsComeBackWithTheirCorners)
{
    CDXFDataEntry read;
    Read(read, {"0",  "SOLID", "10", "0",   "20", "0",   "11", "100",   "21", "0",   "12", "0",
                "22", "100",   "13", "100", "23", "100", "0",  "SOLID", "10", "200", "20", "0",
                "11", "300",   "21", "0",   "12", "200", "22", "50",    "13", "200", "23", "50"});
    const double dArea = PolygonArea(Draw(read));
    ASSERT_NEAR(dArea, 2 * 10000.0 + 2 * 2500.0, 1.0);
    std::unique_ptr<CDXFDataEntry> pStored = WrittenAndReadBack(read);
    ASSERT_NE(pStored, nullptr);
    std::copy(read.m_fDrawColour, read.m_fDrawColour + 3, pStored->m_fDrawColour);
    CGLElement element;
    EXPECT_NEAR(PolygonArea(Draw(*pStored)), dArea, 1.0);
    EXPECT_NEAR(PolygonArea(Draw(*pStored, &element)), dArea, 1.0);

    // the same drawing read from its file into an element, the element stored and read back
    const std::string strPath = ::testing::TempDir() + "qoremu_stored_solids.dxf";
    std::ofstream(strPath, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n"
           "0\nSOLID\n10\n0\n20\n0\n11\n1000\n21\n0\n12\n0\n22\n1000\n13\n1000\n23\n1000\n"
           "0\nENDSEC\n0\nEOF\n";
    CGLElement shaped;
    ASSERT_EQ(LoadElementDXFFile(nullptr, strPath, &shaped), 1);
    std::remove(strPath.c_str());
    shaped.SetLength(1.0f);
    shaped.SetWidth(1.0f);
    shaped.SetHeight(1.0f);
    std::unique_ptr<CGLElement> pShaped = WrittenAndReadBack(shaped);
    ASSERT_NE(pShaped, nullptr);
    const auto aPrims = CGlFeedback::Capture(
        [&]
        {
            glRotated(90, 1, 0, 0); // seen from above
            pShaped->DrawDrawingData(nullptr);
        },
        true);
    EXPECT_NEAR(PolygonArea(aPrims), 2 * 1.0, 0.01) << "both ways round, 1 m by 1 m";
}

// On an element a 3-D face is lit by the normal of its first three corners, taken in the
// drawing's axes and turned with its points: a face standing in the drawing's y-z plane with its
// corners running along y and then up faces the drawing's +x (GL's +x too); one in the x-z plane
// running along x and then up faces the drawing's -y, which is GL's +z.
TEST(DXFDrawing, AnElementsFaceIsLitByTheNormalOfItsFirstCorners)
{
    const struct
    {
        Lines aCorners;
        Point normal;
    } aCases[] = {
        {{"10", "0", "20", "0",   "30", "0",   "11", "0", "21", "100", "31", "0",
          "12", "0", "22", "100", "32", "100", "13", "0", "23", "0",   "33", "100"},
         {1, 0, 0}},
        {{"10", "0",   "20", "0", "30", "0",   "11", "100", "21", "0", "31", "0",
          "12", "100", "22", "0", "32", "100", "13", "0",   "23", "0", "33", "100"},
         {0, 0, 1}},
    };
    for (const auto& c : aCases)
    {
        Lines aFace = {"0", "3DFACE"};
        aFace.insert(aFace.end(), c.aCorners.begin(), c.aCorners.end());
        CDXFDataEntry data;
        Read(data, aFace);
        CGLElement element;
        const auto aFaces = GroupFaces(CGlFeedback::Capture(
            [&]
            {
                glScaled(SCALE, SCALE, SCALE);
                BuildDXFDisplayList(data, &element);
                glCallList(data.m_nDisplayList);
            }));
        ASSERT_EQ(aFaces.size(), 1u);
        EXPECT_TRUE(Near(aFaces[0].n, c.normal, 0.01))
            << aFaces[0].n[0] << " " << aFaces[0].n[1] << " " << aFaces[0].n[2];
    }
}

// A closed polyline goes back to its first vertex through the bulge of its last one; the frame
// control points of a spline-fitted polyline (vertex flag 16) are left out of it.
TEST(DXFDrawing, AClosedPolylineClosesThroughItsLastBulgeAndSkipsFramePoints)
{
    CDXFDataEntry data;
    Read(data, {"0",  "POLYLINE", "70", "1",  "0",  "VERTEX", "10", "0",     "20", "0",
                "0",  "VERTEX",   "10", "50", "20", "-80",    "70", "16",    "0",  "VERTEX",
                "10", "100",      "20", "0",  "42", "1",      "0",  "SEQEND"});
    const auto aSegments = LineSegments(Draw(data));
    ASSERT_EQ(aSegments.size(), 33u); // the side, 31 inner points of the half circle, the close
    EXPECT_TRUE(HasSegment(aSegments, {0, 0, 0}, {100, 0, 0}));
    bool bTop = false;
    for (const auto& segment : aSegments)
    {
        bTop = bTop || Near(segment[0], {50, 50, 0}, 0.2);
        EXPECT_GT(segment[0][1], -1.0) << "the frame point at (50, -80) is not drawn";
    }
    EXPECT_TRUE(bTop) << "the half circle from the last vertex back to the first";
}

// An ellipse turns with its major axis in the drawing plane and runs counter-clockwise from it
// over 33 points; a trace is one four-cornered polygon, flat on a floor.
TEST(DXFDrawing, EllipsesFollowTheirMajorAxisAndTracesAreQuads)
{
    CDXFDataEntry ellipse;
    Read(ellipse, {"0",  "ELLIPSE", "10", "10", "20", "20",  "30", "0", "11", "0",
                   "21", "50",      "31", "0",  "40", "0.5", "41", "0", "42", "3.14159265"});
    const auto aHalf = LineSegments(Draw(ellipse));
    ASSERT_EQ(aHalf.size(), 32u);
    EXPECT_TRUE(Near(aHalf.front()[0], {10, 70, 0}, 0.1)); // centre + major axis
    EXPECT_TRUE(Near(aHalf[15][1], {-15, 20, 0}, 0.1));    // a quarter on: the minor axis, left
    EXPECT_TRUE(Near(aHalf.back()[1], {10, -30, 0}, 0.1)); // half a turn: centre - major axis

    CDXFDataEntry trace;
    Read(trace,
         {"0", "TRACE", "10",  "0",  "20",  "0",  "30", "5",  "11", "100", "21",  "0",  "31",
          "5", "12",    "100", "22", "100", "32", "5",  "13", "0",  "23",  "100", "33", "5"});
    const auto aPrims = Draw(trace);
    EXPECT_NEAR(PolygonArea(aPrims), 10000.0, 1.0); // drawn once, its corners in their order
    for (const SFeedbackPrim& prim : aPrims)
        for (const SFeedbackVertex& v : prim.m_aVertices)
            EXPECT_NEAR(v.p[2], 0.0, 0.01);
}

TEST(DXFDrawing, Colours)
{
    const Lines aTables = {"0", "TABLE", "2",     "LAYER", "0",   "LAYER", "2", "0", "62",
                           "7", "0",     "LAYER", "2",     "RED", "62",    "1", "0", "ENDTAB"};
    CDXFDataEntry data;
    Read(data, {"0",  "LINE", "8",  "RED", "62", "0",    "10",   "0",  "20",
                "0",  "11",   "10", "21",  "0", // default
                "0",  "LINE", "8",  "RED", "62", "12",   "10",   "0",  "20",
                "10", "11",   "10", "21",  "10", "0",    "LINE", "8",  "RED",
                "10", "0",    "20", "20",  "11", "10",   "21",   "20", // by layer
                "0",  "LINE", "8",  "RED", "62", "-300", "10",   "0",  "20",
                "30", "11",   "10", "21",  "30"}, // below the tables: by layer too
         aTables);
    data.m_fDrawColour[1] = 0.5f;
    const auto aPrims = Draw(data);
    ASSERT_EQ(aPrims.size(), 4u);
    auto Colour = [&](std::size_t i) { return aPrims[i].m_aVertices[0].c; };
    EXPECT_TRUE(Near(Colour(0), {1, 0.5, 1}, 0.01));
    EXPECT_TRUE(Near(Colour(1), {0.9, 0.1, 0.1}, 0.01));
    EXPECT_TRUE(Near(Colour(2), {1, 0, 0}, 0.01));
    EXPECT_TRUE(Near(Colour(3), {1, 0, 0}, 0.01));

    // A selected element draws every record of its own colour in its selection colour.
    CGLElement element;
    element.m_bSelected = 1;
    const auto aSelected = Draw(data, &element);
    ASSERT_EQ(aSelected.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(Near(aSelected[i].m_aVertices[0].c, {0.8, 0.8, 0.8}, 0.01));
}

// Within a run of entities the kinds are drawn one after the other whatever order the file gives
// them in: lines, arcs, polylines, light-weight polylines, 3-D faces, traces, ellipses, solids
// (so that filled shapes lie over the lines of their own run).
TEST(DXFDrawing, TheKindsOfARunAreDrawnInTheirOwnOrder)
{
    CDXFDataEntry data;
    Read(data, {"0",  "SOLID",      "10", "280",    "20", "0",      "11", "290", "21", "0",
                "12", "280",        "22", "10",     "13", "280",    "23", "10",  "0",  "ELLIPSE",
                "10", "250",        "20", "0",      "11", "5",      "21", "0",   "40", "0.5",
                "41", "0",          "42", "3",      "0",  "TRACE",  "10", "200", "20", "0",
                "11", "210",        "21", "0",      "12", "210",    "22", "10",  "13", "200",
                "23", "10",         "0",  "3DFACE", "10", "160",    "20", "0",   "11", "170",
                "21", "0",          "12", "170",    "22", "10",     "13", "160", "23", "10",
                "0",  "LWPOLYLINE", "10", "120",    "20", "0",      "10", "130", "20", "0",
                "0",  "POLYLINE",   "0",  "VERTEX", "10", "80",     "20", "0",   "0",  "VERTEX",
                "10", "90",         "20", "0",      "0",  "SEQEND", "0",  "ARC", "10", "40",
                "20", "0",          "40", "5",      "50", "0",      "51", "90",  "0",  "LINE",
                "10", "0",          "20", "0",      "11", "10",     "21", "0"});
    ASSERT_EQ(data.m_listEntityGroups.GetCount(), 2u); // the polyline's SEQEND ends the first run
    // Each run is drawn whole before the next: the polyline's run, then the arc and line's.
    std::vector<int> aOrder;
    for (const SFeedbackPrim& prim : Draw(data))
    {
        const int nKind = static_cast<int>(std::floor(prim.m_aVertices[0].p[0] / 40.0 + 1e-6));
        if (aOrder.empty() || aOrder.back() != nKind)
            aOrder.push_back(nKind);
    }
    EXPECT_EQ(aOrder, (std::vector<int>{2, 3, 4, 5, 6, 7, 0, 1}));
}

// A record of a block by layer on layer 0 takes its colour from what references the block: the
// block's own layer first, then the reference's colour, then the reference's layer; layer 0 of
// the record does not count. Outside a block the same record takes layer 0's colour.
TEST(DXFDrawing, ARecordOfABlockOnLayerZeroTakesItsColourFromTheReference)
{
    const Lines aTables = {"0",  "TABLE", "2", "LAYER", "0",  "LAYER", "2",  "0",
                           "62", "2",     "0", "LAYER", "2",  "WALL",  "62", "3",
                           "0",  "LAYER", "2", "BLK",   "62", "5",     "0",  "ENDTAB"};
    const Lines aBlocks = {"0",  "BLOCK", "2",  "B", "8",  "BLK", "0",  "LINE", "8", "0",
                           "10", "0",     "20", "0", "11", "10",  "21", "0",    "0", "ENDBLK",
                           "0",  "BLOCK", "2",  "C", "8",  "0",   "0",  "LINE", "8", "0",
                           "10", "0",     "20", "0", "11", "10",  "21", "0",    "0", "ENDBLK"};
    struct SCase
    {
        Lines aReference; // none: the line itself, outside any block
        Point colour;
    };
    const SCase aCases[] = {
        {{"2", "B", "8", "WALL", "62", "4"}, {0, 0, 1}}, // the block's layer
        {{"2", "C", "8", "WALL", "62", "6"}, {1, 0, 1}}, // the reference's colour
        {{"2", "C", "8", "WALL"}, {0, 1, 0}},            // the reference's layer
        {{"2", "C", "8", "0"}, {1, 1, 0}},               // the reference's layer, even layer 0
        {{}, {1, 1, 0}},                                 // layer 0's colour
    };
    for (const SCase& c : aCases)
    {
        Lines aEntities = {"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "10", "21", "0"};
        if (!c.aReference.empty())
        {
            aEntities = {"0", "INSERT", "10", "0", "20", "0"};
            aEntities.insert(aEntities.end(), c.aReference.begin(), c.aReference.end());
        }
        CDXFDataEntry data;
        Read(data, aEntities, aTables, aBlocks);
        const auto aPrims = Draw(data);
        ASSERT_EQ(aPrims.size(), 1u);
        EXPECT_TRUE(Near(aPrims[0].m_aVertices[0].c, c.colour, 0.01))
            << (c.aReference.empty() ? "no reference" : c.aReference[1]) << " "
            << c.aReference.size();
    }
}

namespace
{
// The 16 pixels of one row of a drawn line: bit i set when pixel i is lit.
unsigned RowMask(CDXFDataEntry& data, double dRow)
{
    EXPECT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(90, 1, 0, 0); // the drawing plane faces the screen
    BuildDXFDisplayList(data, nullptr);
    glCallList(data.m_nDisplayList);
    glFinish();
    unsigned nMask = 0;
    for (int x = 0; x < 16; ++x)
    {
        unsigned char ab[3];
        CTestGlContext::ReadPixel(x, static_cast<int>(dRow), ab);
        if (ab[0] > 128)
            nMask |= 1u << x;
    }
    return nMask;
}

const Lines LTYPE_TABLES = {
    "0",  "TABLE",  "2",  "LTYPE", "0", "LTYPE",  "2", "DASHED", "73", "2",     "40", "10",
    "49", "5",      "49", "-5",    "0", "LTYPE",  "2", "LONG",   "73", "2",     "40", "20",
    "49", "10",     "49", "-10",   "0", "ENDTAB", "0", "TABLE",  "2",  "LAYER", "0",  "LAYER",
    "2",  "0",      "0",  "LAYER", "2", "H",      "6", "HIDDEN", "0",  "LAYER", "2",  "D",
    "6",  "DASHED", "0",  "ENDTAB"};

// A line of 40 units whose line type is 10 drawn, 5 gap, a dot and 5 gap.
const Lines DOTTED_TABLES = {"0",  "TABLE", "2",  "LTYPE", "0",  "LTYPE", "2",  "DOTTED",
                             "73", "4",     "40", "20",    "49", "10",    "49", "-5",
                             "49", "0",     "49", "-5",    "0",  "ENDTAB"};
const Lines DOTTED_LINE = {"0", "LINE", "6", "DOTTED", "10", "0", "20", "0", "11", "40", "21", "0"};
} // namespace

TEST(DXFDrawing, LineTypes)
{
    // By layer on a HIDDEN layer: the built-in stipple, the number stored back; line type 1 on
    // the same layer draws solid.
    const Lines aLine = {"10", "0", "20", "10.5", "11", "64", "21", "10.5", "62", "1"};
    CDXFDataEntry hidden, continuous;
    Lines aHidden = {"0", "LINE", "8", "H"}, aSolid = {"0", "LINE", "8", "H", "6", "CONTINUOUS"};
    aHidden.insert(aHidden.end(), aLine.begin(), aLine.end());
    aSolid.insert(aSolid.end(), aLine.begin(), aLine.end());
    Read(hidden, aHidden, LTYPE_TABLES);
    Read(continuous, aSolid, LTYPE_TABLES);
    EXPECT_EQ(RowMask(hidden, 10), 0xF8F8u);
    auto* pGroup = static_cast<CPolygonListEntry*>(hidden.m_listEntityGroups.GetHead());
    EXPECT_EQ(static_cast<CLineListEntry*>(pGroup->m_Lines.GetHead())->m_Style.m_nLTypeIndex, 2);
    EXPECT_EQ(RowMask(continuous, 10), 0xFFFFu);

    // A table pattern of 5 drawn, 5 gap: the dash that the first segment cuts off goes on at
    // the start of the next.
    CDXFDataEntry dashed;
    Read(dashed,
         {"0", "LWPOLYLINE", "8", "D", "90", "3", "10", "0", "20", "0", "10", "23", "20", "0", "10",
          "23", "20", "20"},
         LTYPE_TABLES);
    const auto aDashes = LineSegments(Draw(dashed));
    ASSERT_EQ(aDashes.size(), 6u);
    const std::array<std::array<Point, 2>, 6> aExpected = {{{{{0, 0, 0}, {5, 0, 0}}},
                                                            {{{10, 0, 0}, {15, 0, 0}}},
                                                            {{{20, 0, 0}, {23, 0, 0}}},
                                                            {{{23, 0, 0}, {23, 2, 0}}},
                                                            {{{23, 7, 0}, {23, 12, 0}}},
                                                            {{{23, 17, 0}, {23, 20, 0}}}}};
    for (std::size_t i = 0; i < aExpected.size(); ++i)
        EXPECT_TRUE(Near(aDashes[i][0], aExpected[i][0]) && Near(aDashes[i][1], aExpected[i][1]))
            << i;

    // Pattern 20 at line-type scale 0.4 is below 10 drawn units: solid.
    CDXFDataEntry shortPattern;
    Read(shortPattern,
         {"0", "LINE", "6", "LONG", "48", "0.4", "10", "0", "20", "0", "11", "100", "21", "0"},
         LTYPE_TABLES);
    EXPECT_EQ(LineSegments(Draw(shortPattern)).size(), 1u);
    // a table line type the drawing does not hold (any more) draws solid too
    static_cast<CLineListEntry*>(
        static_cast<CPolygonListEntry*>(shortPattern.m_listEntityGroups.GetHead())
            ->m_Lines.GetHead())
        ->m_Style.m_nLTypeIndex = 40;
    EXPECT_EQ(LineSegments(Draw(shortPattern)).size(), 1u);

    // A by-block line in a reference of line type 0 takes the reference's layer's; a second
    // reference of the same block with a line type of its own draws the line in that one, also
    // when the list is built again.
    CDXFDataEntry byBlock;
    Read(byBlock, {"0", "INSERT", "2", "B", "8", "H",   "10", "0", "20", "10.5",
                   "0", "INSERT", "2", "B", "6", "DOT", "10", "0", "20", "30.5"},
         LTYPE_TABLES,
         {"0",  "BLOCK", "2",  "B", "10", "0", "20", "0",  "0",  "LINE", "6", "BYBLOCK",
          "62", "1",     "10", "0", "20", "0", "11", "64", "21", "0",    "0", "ENDBLK"});
    for (int nBuild = 0; nBuild < 2; ++nBuild)
    {
        EXPECT_EQ(RowMask(byBlock, 10), 0xF8F8u) << nBuild;
        EXPECT_EQ(RowMask(byBlock, 30), 0xE0E0u) << nBuild;
    }

    CLTypeEntry ltype;
    ltype.m_fPatternLength = 1.0f;
    ltype.m_aDashes = {-0.5f, 0.5f};
    EXPECT_EQ(DXFLineTypeStipple(ltype), 0x00FF);
    ltype.m_aDashes = {0.5f, 0.0f, -0.25f};
    EXPECT_EQ(DXFLineTypeStipple(ltype), 0xFF00); // 7 bits, a dot, a 3-bit gap
    ltype.m_fPatternLength = 0.0f;
    EXPECT_EQ(DXFLineTypeStipple(ltype), 0xFFFF);
}

// The built-in line types draw their own stipples; a table line type is dashed when its pattern
// reaches 10 units at the record's scale and the drawing's first factor, the dashes measured at
// the record's scale alone; a dash of length 0 is a dot where the pattern reaches it.
TEST(DXFDrawing, BuiltInStipplesTheDrawingsFactorAndDots)
{
    const struct
    {
        const char* pszName;
        unsigned nMask;
    } aBuiltIn[] = {{"HIDDEN", 0xF8F8u},
                    {"DOT", 0xE0E0u},
                    {"DASHDOT", 0xFF18u},
                    {"DIVIDE", 0xFCCCu},
                    {"CONTINUOUS", 0xFFFFu}};
    for (const auto& c : aBuiltIn)
    {
        CDXFDataEntry data;
        Read(data, {"0", "LINE", "6", c.pszName, "62", "1", "10", "0", "20", "10.5", "11", "64",
                    "21", "10.5"});
        EXPECT_EQ(RowMask(data, 10), c.nMask) << c.pszName;
    }

    // LONG (20: 10 drawn, 10 gap) at scale 0.4 is 8 units: dashed only at a first factor of 2,
    // and then in dashes of 4 with gaps of 4.
    CDXFDataEntry doubled;
    Read(doubled,
         {"0", "LINE", "6", "LONG", "48", "0.4", "10", "0", "20", "0", "11", "100", "21", "0"},
         LTYPE_TABLES);
    doubled.m_fFactor1 = 2.0f;
    const auto aDashes = LineSegments(Draw(doubled));
    ASSERT_EQ(aDashes.size(), 13u);
    EXPECT_TRUE(Near(aDashes[0][0], {0, 0, 0}) && Near(aDashes[0][1], {4, 0, 0}));
    EXPECT_TRUE(Near(aDashes[1][0], {8, 0, 0}) && Near(aDashes[1][1], {12, 0, 0}));
    EXPECT_TRUE(Near(aDashes[12][0], {96, 0, 0}) && Near(aDashes[12][1], {100, 0, 0}));

    // 10 drawn, 5 gap, a dot, 5 gap: along 40 units, dashes at 0 and 20, dots at 15 and 35.
    CDXFDataEntry dotted;
    Read(dotted, DOTTED_LINE, DOTTED_TABLES);
    const auto aPrims = Draw(dotted);
    std::vector<double> aDots;
    for (const SFeedbackPrim& prim : aPrims)
        if (prim.m_kind == SFeedbackPrim::point)
            aDots.push_back(prim.m_aVertices[0].p[0]);
    ASSERT_EQ(aDots.size(), 2u);
    EXPECT_NEAR(aDots[0], 15.0, 0.05);
    EXPECT_NEAR(aDots[1], 35.0, 0.05);
    const auto aDotted = LineSegments(aPrims);
    ASSERT_EQ(aDotted.size(), 2u);
    EXPECT_TRUE(Near(aDotted[1][0], {20, 0, 0}) && Near(aDotted[1][1], {30, 0, 0}));
}

// The pixels a drawing lights, drawn from above at one pixel a drawing unit over (-20, -20) to
// (180, 180).
int LitPixels(CDXFDataEntry& data)
{
    const int nSize = 200;
    if (!CTestGlContext::MakeCurrent(nSize, nSize))
        return -1;
    BuildDXFDisplayList(data, nullptr);
    DrawListOnFloor(data.m_nDisplayList, -20, 180, -20, 180);
    glDeleteLists(data.m_nDisplayList, 1);
    data.m_nDisplayList = 0;
    const auto aRgb = ReadBackBufferRgb(nSize, nSize);
    int n = 0;
    for (std::size_t i = 0; i + 2 < aRgb.size(); i += 3)
        n += aRgb[i] > 100 || aRgb[i + 1] > 100 || aRgb[i + 2] > 100;
    return n;
}

// A drawing stored with the model and read back draws its splines in their own line types, not
// in their layers' (the dashed ones light fewer pixels than a continuous one).
TEST(DXFDrawing, AStoredDrawingsSplinesKeepTheirLineTypes)
{
    struct SCase
    {
        const char *pszLayer, *pszLType;
    };
    for (const SCase& c : {SCase{"D", "CONTINUOUS"}, SCase{"0", "DASHED"}, SCase{"D", "BYLAYER"}})
    {
        CDXFDataEntry read;
        Read(read,
             {"0",  "SPLINE", "8",   c.pszLayer, "6",   c.pszLType, "71",  "3",  "72",  "8",  "73",
              "4",  "40",     "0",   "40",       "0",   "40",       "0",   "40", "0",   "40", "1",
              "40", "1",      "40",  "1",        "40",  "1",        "10",  "0",  "20",  "0",  "10",
              "0",  "20",     "100", "10",       "100", "20",       "100", "10", "100", "20", "0"},
             LTYPE_TABLES);
        const int nLit = LitPixels(read);
        ASSERT_GE(nLit, 0);
        if (std::string(c.pszLType) == "CONTINUOUS")
        {
            ASSERT_GT(nLit, 100);
        }
        std::unique_ptr<CDXFDataEntry> pStored = WrittenAndReadBack(read);
        ASSERT_NE(pStored, nullptr);
        std::copy(read.m_fDrawColour, read.m_fDrawColour + 3, pStored->m_fDrawColour);
        EXPECT_EQ(LitPixels(*pStored), nLit) << c.pszLType;
    }
}

TEST(DXFDrawing, WidePolylines)
{
    struct SCase
    {
        Lines aLines;
        std::size_t nSegments;
        double dArea; // both sides
    };
    const SCase aCases[] = {
        // widths below 1: a thin line
        {{"0",  "POLYLINE", "40", "0.5",    "41", "0.8", "0",  "VERTEX", "10", "0",
          "20", "0",        "0",  "VERTEX", "10", "100", "20", "0",      "0",  "SEQEND"},
         1,
         0.0},
        // a band 5 wide, 100 long
        {{"0",  "POLYLINE", "40", "5",      "41", "5",   "0",  "VERTEX", "10", "0",
          "20", "0",        "0",  "VERTEX", "10", "100", "20", "0",      "0",  "SEQEND"},
         0,
         2 * 500.0},
        // an end width of 1 or more alone makes a band: 0 wide at its start, 4 at its end
        {{"0",  "POLYLINE", "40", "0",      "41", "4",   "0",  "VERTEX", "10", "0",
          "20", "0",        "0",  "VERTEX", "10", "100", "20", "0",      "0",  "SEQEND"},
         0,
         2 * 200.0},
        // a closed three-vertex band: the third segment back to the first vertex
        {{"0",  "POLYLINE", "70", "1",   "40", "2",      "41", "2",     "0",  "VERTEX",
          "10", "0",        "20", "0",   "0",  "VERTEX", "10", "100",   "20", "0",
          "0",  "VERTEX",   "10", "100", "20", "100",    "0",  "SEQEND"},
         0,
         2 * 2 * (100 + 100 + 100 * std::sqrt(2.0))},
        // a zero-length segment is left out
        {{"0",  "POLYLINE", "40", "5",      "41", "5", "0",  "VERTEX", "10", "7",
          "20", "7",        "0",  "VERTEX", "10", "7", "20", "7",      "0",  "SEQEND"},
         0,
         0.0},
    };
    for (const SCase& c : aCases)
    {
        CDXFDataEntry data;
        Read(data, c.aLines);
        const auto aPrims = Draw(data);
        EXPECT_EQ(LineSegments(aPrims).size(), c.nSegments);
        EXPECT_NEAR(PolygonArea(aPrims), c.dArea, c.dArea * 0.001 + 0.01);
    }

    // A bulge segment of width 5 is drawn 10 wide: a half ring round radius 50.
    CDXFDataEntry arc;
    Read(arc, {"0", "POLYLINE", "40", "5", "41",     "5",  "0",   "VERTEX", "10", "0", "20",
               "0", "42",       "1",  "0", "VERTEX", "10", "100", "20",     "0",  "0", "SEQEND"});
    const double dRing = 3.14159265 / 2 * (55 * 55 - 45 * 45);
    EXPECT_NEAR(PolygonArea(Draw(arc)), 2 * dRing, 2 * dRing * 0.01);

    // On an element a band shows one side, but each dash of a dashed band both: 10 dashes of
    // 5 by 2 along 100.
    CGLElement element;
    const Lines aBand = {"0",  "POLYLINE", "8",  "D", "40", "2",     "41", "2",
                         "0",  "VERTEX",   "10", "0", "20", "0",     "0",  "VERTEX",
                         "10", "100",      "20", "0", "0",  "SEQEND"};
    Lines aSolidBand = aBand;
    aSolidBand[3] = "0";
    CDXFDataEntry solidBand, dashedBand;
    Read(solidBand, aSolidBand, LTYPE_TABLES);
    Read(dashedBand, aBand, LTYPE_TABLES);
    EXPECT_NEAR(PolygonArea(Draw(solidBand, &element)), 200.0, 0.5);
    EXPECT_NEAR(PolygonArea(Draw(dashedBand, &element)), 2 * 10 * 5 * 2, 0.5);
}

// Which widths a band takes: the vertex's own over the polyline's, flag-16 vertices left out,
// and the least width of a bulge counted in the drawing's factor for a POLYLINE only.
TEST(DXFDrawing, WideBandsTakeTheirWidthsFromVerticesAndTheDrawingsFactor)
{
    struct SCase
    {
        const char* pszWhat;
        Lines aLines;
        float fFactor;
        double dArea; // both sides
    };
    const double dPi = 3.14159265358979;
    const SCase aCases[] = {
        {"start width 1 is a band",
         {"0",  "POLYLINE", "40", "1",      "41", "1",   "0",  "VERTEX", "10", "0",
          "20", "0",        "0",  "VERTEX", "10", "100", "20", "0",      "0",  "SEQEND"},
         1.0f,
         2 * 100.0},
        {"an end width of 1 alone makes a tapering band",
         {"0",  "POLYLINE", "40", "0.5",    "41", "1",   "0",  "VERTEX", "10", "0",
          "20", "0",        "0",  "VERTEX", "10", "100", "20", "0",      "0",  "SEQEND"},
         1.0f,
         2 * 75.0},
        {"a vertex's own widths come first",
         {"0",  "POLYLINE", "40", "1", "41", "1",      "0",  "VERTEX", "10", "0", "20", "0",
          "40", "4",        "41", "4", "0",  "VERTEX", "10", "100",    "20", "0", "0",  "SEQEND"},
         1.0f,
         2 * 400.0},
        {"a vertex of flag 16 is left out",
         {"0",  "POLYLINE", "40", "2",      "41", "2",  "0",  "VERTEX", "10", "0",
          "20", "0",        "0",  "VERTEX", "10", "50", "20", "50",     "70", "16",
          "0",  "VERTEX",   "10", "100",    "20", "0",  "0",  "SEQEND"},
         1.0f,
         2 * 200.0},
        {"a POLYLINE's bulge 5 wide in a drawing of factor 2 stays 5 wide",
         {"0", "POLYLINE", "40", "5", "41",     "5",  "0",   "VERTEX", "10", "0", "20",
          "0", "42",       "1",  "0", "VERTEX", "10", "100", "20",     "0",  "0", "SEQEND"},
         2.0f,
         2 * dPi / 2 * (52.5 * 52.5 - 47.5 * 47.5)},
        {"a LWPOLYLINE's bulge 5 wide is drawn 10 wide whatever the factor",
         {"0", "LWPOLYLINE", "90", "2", "43", "5", "10", "0", "20", "0", "42", "1", "10", "100",
          "20", "0"},
         2.0f,
         2 * dPi / 2 * (55.0 * 55.0 - 45.0 * 45.0)},
        {"a bulge tapering from 10 to 20 round radius 50",
         {"0", "POLYLINE", "40", "10", "41",     "20", "0",   "VERTEX", "10", "0", "20",
          "0", "42",       "1",  "0",  "VERTEX", "10", "100", "20",     "0",  "0", "SEQEND"},
         1.0f,
         2 * dPi * 50 * 15},
    };
    for (const SCase& c : aCases)
    {
        CDXFDataEntry data;
        Read(data, c.aLines);
        data.m_fFactor1 = c.fFactor;
        EXPECT_NEAR(PolygonArea(Draw(data)), c.dArea, c.dArea * 0.01) << c.pszWhat;
    }

    // On an element the band's start corners take the first vertex's height, its end corners
    // the next vertex's.
    CDXFDataEntry rising;
    Read(rising, {"0",  "POLYLINE", "40", "2", "41", "2",  "0", "VERTEX",
                  "10", "0",        "20", "0", "30", "0",  "0", "VERTEX",
                  "10", "100",      "20", "0", "30", "30", "0", "SEQEND"});
    CGLElement element;
    std::size_t nLow = 0, nHigh = 0;
    for (const SFeedbackPrim& prim : Draw(rising, &element))
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            ++(v.p[0] < 50 ? nLow : nHigh);
            EXPECT_NEAR(v.p[2], v.p[0] < 50 ? 0.0 : 30.0, 0.05) << v.p[0];
        }
    EXPECT_GT(nLow, 0u);
    EXPECT_GT(nHigh, 0u);
}

// A dashed band keeps its place in the pattern from one segment to the next, and its dots are
// lines across the band.
TEST(DXFDrawing, DashedBandsCarryThePatternOverAndDrawDotsAcross)
{
    // 5 drawn, 5 gap along segments of 7 and 13: dashes over 0-5 and 10-15, 10 of 20 drawn (a
    // pattern started again at the second vertex would draw 13).
    CDXFDataEntry dashed;
    Read(dashed, {"0",  "POLYLINE", "6",  "DASHED", "40", "2",      "41", "2",     "0",  "VERTEX",
                  "10", "0",        "20", "0",      "0",  "VERTEX", "10", "7",     "20", "0",
                  "0",  "VERTEX",   "10", "20",     "20", "0",      "0",  "SEQEND"},
         LTYPE_TABLES);
    EXPECT_NEAR(PolygonArea(Draw(dashed)), 2 * 10 * 2, 0.05);

    // 10 drawn, 5 gap, a dot, 5 gap along 40: the dots at 15 and 35 cross the band 2 wide.
    CDXFDataEntry dotted;
    Read(dotted, {"0",  "POLYLINE", "6", "DOTTED", "40", "2",  "41", "2", "0", "VERTEX", "10", "0",
                  "20", "0",        "0", "VERTEX", "10", "40", "20", "0", "0", "SEQEND"},
         DOTTED_TABLES);
    const auto aPrims = Draw(dotted);
    const auto aAcross = LineSegments(aPrims);
    ASSERT_EQ(aAcross.size(), 2u);
    EXPECT_TRUE(HasSegment(aAcross, {15, -1, 0}, {15, 1, 0}));
    EXPECT_TRUE(HasSegment(aAcross, {35, -1, 0}, {35, 1, 0}));
    EXPECT_NEAR(PolygonArea(aPrims), 2 * 20 * 2, 0.05);
}

TEST(DXFDrawing, BlockReferences)
{
    const Lines aBlocks = {"0", "BLOCK", "2", "B", "10", "10", "20", "20", "0", "LINE", "10", "10",
                           "20", "20", "11", "11", "21", "20", "0", "ENDBLK",
                           // blocks that hold each other
                           "0", "BLOCK", "2", "X", "0", "INSERT", "2", "Y", "0", "LINE", "10", "0",
                           "20", "0", "11", "1", "21", "0", "0", "ENDBLK", "0", "BLOCK", "2", "Y",
                           "0", "INSERT", "2", "X", "0", "ENDBLK"};
    struct SCase
    {
        Lines aInsert;
        std::vector<Point> aStarts;
    };
    const SCase aCases[] = {
        // 3 rows by 2 columns: columns 100 apart along x, rows 50 along y
        {{"70", "2", "71", "3", "44", "100", "45", "50"},
         {{0, 0, 0}, {100, 0, 0}, {0, 50, 0}, {100, 50, 0}, {0, 100, 0}, {100, 100, 0}}},
        // no columns: one copy
        {{"70", "0", "71", "3", "44", "100", "45", "50"}, {{0, 0, 0}}},
        // turned a quarter and doubled
        {{"50", "90", "41", "2", "42", "2"}, {{0, 0, 0}}},
        // the grid's spacings turn and scale with the reference: columns 2 x 100 along the
        // drawing's y, rows 2 x 50 along its -x
        {{"50", "90", "41", "2", "42", "2", "70", "2", "71", "2", "44", "100", "45", "50"},
         {{0, 0, 0}, {0, 200, 0}, {-100, 0, 0}, {-100, 200, 0}}},
        // the insertion point's height stays on a floor
        {{"30", "40"}, {{0, 0, 40}}},
    };
    for (const SCase& c : aCases)
    {
        Lines aLines = {"0", "INSERT", "2", "B", "10", "0", "20", "0"};
        aLines.insert(aLines.end(), c.aInsert.begin(), c.aInsert.end());
        CDXFDataEntry data;
        Read(data, aLines, {}, aBlocks);
        const auto aSegments = LineSegments(Draw(data));
        ASSERT_EQ(aSegments.size(), c.aStarts.size());
        for (std::size_t i = 0; i < aSegments.size(); ++i)
            EXPECT_TRUE(Near(aSegments[i][0], c.aStarts[i])) << i;
    }
    CDXFDataEntry turned;
    Read(turned, {"0", "INSERT", "2", "B", "10", "0", "20", "0", "50", "90", "41", "2", "42", "2"},
         {}, aBlocks);
    EXPECT_TRUE(Near(LineSegments(Draw(turned))[0][1], {0, 2, 0}));

    // A block inserted at its own base point, height included, draws its records where they
    // are: on an element, which keeps their heights, too.
    CDXFDataEntry atBase;
    Read(atBase, {"0", "INSERT", "2", "H", "10", "10", "20", "20", "30", "5"}, {},
         {"0",  "BLOCK", "2",  "H",  "10", "10", "20", "20", "30", "5",  "0", "LINE", "10",
          "10", "20",    "20", "30", "5",  "11", "11", "21", "20", "31", "5", "0",    "ENDBLK"});
    CGLElement element;
    const auto aAtBase = LineSegments(Draw(atBase, &element));
    ASSERT_EQ(aAtBase.size(), 1u);
    EXPECT_TRUE(HasSegment(aAtBase, {10, 20, 5}, {11, 20, 5}));

    // An unknown block draws nothing; blocks that hold each other stop at the block that is
    // already open.
    CDXFDataEntry unknown, cycle;
    Read(unknown, {"0", "INSERT", "2", "NONE", "10", "0", "20", "0"}, {}, aBlocks);
    EXPECT_TRUE(Draw(unknown).empty());
    Read(cycle, {"0", "INSERT", "2", "X", "10", "0", "20", "0"}, {}, aBlocks);
    EXPECT_EQ(LineSegments(Draw(cycle)).size(), 1u);
}

// A reference's grid of 100 rows by 100 columns draws every one of its ten thousand copies.
TEST(DXFDrawing, ALargeGridOfABlockDrawsEveryCopy)
{
    CDXFDataEntry data;
    Read(data,
         {"0", "INSERT", "2", "B", "10", "0", "20", "0", "70", "100", "71", "100", "44", "3", "45",
          "3"},
         {}, {"0",  "BLOCK", "2",  "B", "10", "0", "20", "0", "0", "LINE",
              "10", "0",     "20", "0", "11", "1", "21", "0", "0", "ENDBLK"});
    const auto aSegments = LineSegments(Draw(data));
    ASSERT_EQ(aSegments.size(), 10000u);
    EXPECT_TRUE(Near(aSegments.back()[0], {297, 297, 0}));
}

// Eleven references of a grid of ten thousand copies each: all 110 000 copies are drawn, however
// many copies the references before have made.
TEST(DXFDrawing, ManyReferencesDrawEveryCopy)
{
    Lines aInserts;
    for (int i = 0; i < 11; ++i)
        aInserts.insert(aInserts.end(), {"0", "INSERT", "2", "B", "10", "0", "20", "0", "70", "100",
                                         "71", "100", "44", "3", "45", "3"});
    CDXFDataEntry data;
    Read(data, aInserts, {}, {"0",  "BLOCK", "2",  "B", "10", "0", "20", "0", "0", "LINE",
                              "10", "0",     "20", "0", "11", "1", "21", "0", "0", "ENDBLK"});
    EXPECT_EQ(LineSegments(Draw(data)).size(), 110000u);
}

TEST(DXFDrawing, DimensionsAndLeaders)
{
    const Lines aTables = {"0",  "TABLE", "2",  "DIMSTYLE", "0",  "DIMSTYLE", "2", "S",
                           "41", "25",    "40", "4",        "77", "1",        "0", "ENDTAB"};
    const Lines aBlocks = {"0",  "BLOCK", "2",  "*D0", "0",  "LINE", "10", "0",
                           "20", "0",     "11", "10",  "21", "0",    "0",  "ENDBLK"};
    CDXFDataEntry data;
    Read(data, {"0", "DIMENSION", "2", "*D0",   "12", "100", "22", "0",  "32", "30", // on the floor
                "0", "DIMENSION", "2", "*NONE",                                      // no block
                "0", "LEADER",    "3", "S",     "71", "1",   "41", "20", "74", "0",  "10",
                "0", "20",        "0", "10",    "40", "20",  "0"},
         aTables, aBlocks);
    const auto aPrims = Draw(data);
    const auto aSegments = LineSegments(aPrims);
    EXPECT_TRUE(HasSegment(aSegments, {100, 0, 0}, {110, 0, 0}));
    // the leader's line, its hook 20 towards +x, and an arrow 25 x 4 = 100 long and 50 wide
    // (each way round)
    EXPECT_TRUE(HasSegment(aSegments, {0, 0, 0}, {40, 0, 0}));
    EXPECT_TRUE(HasSegment(aSegments, {40, 0, 0}, {60, 0, 0}));
    EXPECT_EQ(aSegments.size(), 3u);
    EXPECT_NEAR(PolygonArea(aPrims), 2 * 100 * 50 / 2.0, 1.0);

    // A leader whose style is missing: its line only.
    CDXFDataEntry unstyled;
    Read(unstyled,
         {"0", "LEADER", "3", "NONE", "71", "1", "41", "20", "10", "0", "20", "0", "10", "40", "20",
          "0"},
         aTables);
    const auto aLine = Draw(unstyled);
    EXPECT_EQ(LineSegments(aLine).size(), 1u);
    EXPECT_EQ(PolygonArea(aLine), 0.0);
}

// A leader's hook by its style's text placement and its own direction, and its arrow by its flag
// and its style's size and scale: from (0, 0) to (40, 0), annotation width 20.
TEST(DXFDrawing, LeaderHooksAndArrows)
{
    struct SCase
    {
        const char* pszWhat;
        const char* pszPlacement;
        Lines aLeader;
        std::vector<std::array<Point, 2>> aSegments;
        double dArea; // both windings
    };
    const SCase aCases[] = {
        {"text placement 0: no hook", "0", {}, {{{{0, 0, 0}, {40, 0, 0}}}}, 2 * 10 * 5 / 2.0},
        {"hook direction 1 (as created): the hook runs towards -x",
         "1",
         {},
         {{{{0, 0, 0}, {40, 0, 0}}}, {{{40, 0, 0}, {20, 0, 0}}}},
         2 * 10 * 5 / 2.0},
        {"hook direction 0: towards +x",
         "1",
         {"74", "0"},
         {{{{0, 0, 0}, {40, 0, 0}}}, {{{40, 0, 0}, {60, 0, 0}}}},
         2 * 10 * 5 / 2.0},
        {"arrowhead flag 0: no arrow", "0", {"71", "0"}, {{{{0, 0, 0}, {40, 0, 0}}}}, 0.0},
    };
    for (const SCase& c : aCases)
    {
        // arrow size 2.5 at an overall scale 4: 10 long, 5 wide
        const Lines aTables = {"0", "TABLE", "2",   "DIMSTYLE", "0", "DIMSTYLE", "2",
                               "S", "41",    "2.5", "40",       "4", "77",       c.pszPlacement,
                               "0", "ENDTAB"};
        Lines aLines = {"0", "LEADER", "3", "S", "41", "20"};
        aLines.insert(aLines.end(), c.aLeader.begin(), c.aLeader.end());
        aLines.insert(aLines.end(), {"10", "0", "20", "0", "10", "40", "20", "0"});
        CDXFDataEntry data;
        Read(data, aLines, aTables);
        const auto aPrims = Draw(data);
        const auto aSegments = LineSegments(aPrims);
        EXPECT_EQ(aSegments.size(), c.aSegments.size()) << c.pszWhat;
        for (const auto& segment : c.aSegments)
            EXPECT_TRUE(HasSegment(aSegments, segment[0], segment[1])) << c.pszWhat;
        EXPECT_NEAR(PolygonArea(aPrims), c.dArea, 0.1) << c.pszWhat;
    }
}

// On an element a dimension's block stands at the height of its point 12, its own base point
// moving nothing, and a leader's line keeps its vertices' heights while its arrow lies at 0.
TEST(DXFDrawing, ADimensionAndALeaderOnAnElementKeepTheirHeights)
{
    const Lines aTables = {"0",  "TABLE", "2",  "DIMSTYLE", "0",  "DIMSTYLE", "2", "S",
                           "41", "2.5",   "40", "4",        "77", "0",        "0", "ENDTAB"};
    const Lines aBlocks = {"0",  "BLOCK", "2",    "*D1", "10", "50", "20", "50",    "30",
                           "50", "0",     "LINE", "10",  "0",  "20", "0",  "30",    "0",
                           "11", "10",    "21",   "0",   "31", "0",  "0",  "ENDBLK"};
    CDXFDataEntry data;
    Read(data,
         {"0", "DIMENSION", "2", "*D1", "12", "100", "22", "0",  "32", "30", "0", "LEADER", "3",
          "S", "10",        "0", "20",  "0",  "30",  "5",  "10", "40", "20", "0", "30",     "5"},
         aTables, aBlocks);
    CGLElement element;
    const auto aPrims = Draw(data, &element);
    const auto aSegments = LineSegments(aPrims);
    EXPECT_EQ(aSegments.size(), 2u);
    EXPECT_TRUE(HasSegment(aSegments, {100, 0, 30}, {110, 0, 30}));
    EXPECT_TRUE(HasSegment(aSegments, {0, 0, 5}, {40, 0, 5}));
    // the arrow, 10 long and 5 wide, each way round
    EXPECT_NEAR(PolygonArea(aPrims), 2 * 10 * 5 / 2.0, 0.1);
    for (const SFeedbackPrim& prim : aPrims)
    {
        if (prim.m_kind != SFeedbackPrim::polygon)
            continue;
        for (const SFeedbackVertex& v : prim.m_aVertices)
        {
            EXPECT_NEAR(v.p[2], 0.0, 1e-3);
        }
    }
}

// A dimension's block draws the block references it holds (its arrows) from point 12 on, its
// base point and rotation moving nothing; a leader's arrow points back along its first side
// whichever way that runs.
TEST(DXFDrawing, DimensionBlockReferencesAndASlantedLeadersArrow)
{
    const Lines aTables = {"0",  "TABLE", "2",  "DIMSTYLE", "0",  "DIMSTYLE", "2", "S",
                           "41", "2.5",   "40", "4",        "77", "0",        "0", "ENDTAB"};
    const Lines aBlocks = {"0",  "BLOCK", "2",  "TICK", "10", "0", "20", "0",     "0", "LINE",
                           "10", "0",     "20", "0",    "11", "0", "21", "5",     "0", "ENDBLK",
                           "0",  "BLOCK", "2",  "*D2",  "10", "7", "20", "7",     "0", "INSERT",
                           "2",  "TICK",  "10", "20",   "20", "0", "0",  "ENDBLK"};
    CDXFDataEntry dimension;
    Read(dimension, {"0", "DIMENSION", "2", "*D2", "50", "90", "12", "100", "22", "0"}, aTables,
         aBlocks);
    const auto aTick = LineSegments(Draw(dimension));
    ASSERT_EQ(aTick.size(), 1u);
    EXPECT_TRUE(HasSegment(aTick, {120, 0, 0}, {120, 5, 0}));

    // from (0, 0) towards (30, 40): the tip at the first vertex, the base 10 along the side and
    // 5 wide across it
    CDXFDataEntry leader;
    Read(leader, {"0", "LEADER", "3", "S", "10", "0", "20", "0", "10", "30", "20", "40"}, aTables);
    std::vector<Point> aCorners;
    for (const SFeedbackPrim& prim : Draw(leader))
        if (prim.m_kind == SFeedbackPrim::polygon)
            for (const SFeedbackVertex& v : prim.m_aVertices)
                aCorners.push_back(v.p);
    ASSERT_EQ(aCorners.size(), 6u);
    for (const Point& corner : {Point{0, 0, 0}, Point{4, 9.5, 0}, Point{8, 6.5, 0}})
        EXPECT_EQ(std::count_if(aCorners.begin(), aCorners.end(),
                                [&](const Point& p) { return Near(p, corner); }),
                  2)
            << corner[0] << ", " << corner[1];
}

TEST(DXFDrawing, SplinesAndMultilines)
{
    // A cubic with four control points and eight knots: one Bezier arc from the first point to
    // the last; all weights 1 as a rational curve draws the same.
    const Lines aSpline = {"0",  "SPLINE", "71", "3",   "72", "8",   "73", "4",   "40", "0",
                           "40", "0",      "40", "0",   "40", "0",   "40", "1",   "40", "1",
                           "40", "1",      "40", "1",   "10", "0",   "20", "0",   "10", "0",
                           "20", "100",    "10", "100", "20", "100", "10", "100", "20", "0"};
    CDXFDataEntry plain, rational;
    Read(plain, aSpline);
    Lines aRational = aSpline;
    aRational.insert(aRational.begin() + 2, {"70", "4"});
    Read(rational, aRational);
    const auto aCurve = LineSegments(Draw(plain));
    ASSERT_FALSE(aCurve.empty());
    EXPECT_TRUE(Near(aCurve.front()[0], {0, 0, 0}, 0.2));
    EXPECT_TRUE(Near(aCurve.back()[1], {100, 0, 0}, 0.2));
    double dTop = 0.0;
    for (const auto& s : aCurve)
        dTop = std::max(dTop, s[0][1]);
    EXPECT_NEAR(dTop, 75.0, 0.5); // the arc's middle at 3/4 of the control points' height
    const auto aSame = LineSegments(Draw(rational));
    ASSERT_EQ(aSame.size(), aCurve.size());
    EXPECT_TRUE(Near(aSame.back()[1], aCurve.back()[1], 0.2));

    // Knots that do not fit the points: nothing, but its line type by layer is resolved (and
    // kept with the record) as for any spline.
    CDXFDataEntry bad;
    Lines aBad = aSpline;
    aBad.erase(aBad.begin() + 8, aBad.begin() + 10);
    aBad.insert(aBad.begin() + 2, {"8", "H"});
    Read(bad, aBad, LTYPE_TABLES);
    EXPECT_TRUE(Draw(bad).empty());
    EXPECT_EQ(
        static_cast<CSplineEntry*>(
            static_cast<CPolygonListEntry*>(bad.m_listEntityGroups.GetHead())->m_Splines.GetHead())
            ->m_nLTypeIndex,
        2);

    // Three elements with round caps at both ends, no fill: three element lines and two half
    // circles.
    const Lines aObjects = {"0", "MLINESTYLE", "2", "R",  "70", "1088", "71",
                            "3", "49",         "1", "49", "0",  "49",   "-1"};
    CDXFDataEntry mline;
    std::string str = "0\nSECTION\n2\nOBJECTS\n";
    for (const std::string& s : aObjects)
        str += s + "\n";
    str += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const char* s : {"0",  "MLINE", "2",  "R",  "73", "3", "72", "2",   "10", "0",  "20", "0",
                          "11", "0",     "21", "0",  "12", "1", "22", "0",   "13", "0",  "23", "1",
                          "74", "2",     "41", "1",  "41", "0", "74", "2",   "41", "0",  "41", "0",
                          "74", "2",     "41", "-1", "41", "0", "11", "100", "21", "0",  "12", "1",
                          "22", "0",     "13", "0",  "23", "1", "74", "2",   "41", "1",  "41", "0",
                          "74", "2",     "41", "0",  "41", "0", "74", "2",   "41", "-1", "41", "0"})
        str += std::string(s) + "\n";
    str += "0\nENDSEC\n0\nEOF\n";
    CDXFFileEntry file;
    bool bFlat = true;
    ASSERT_TRUE(ReadDXFPairs(str, file, bFlat));
    BuildDXFDrawing(mline, file, bFlat);
    const auto aLines = LineSegments(Draw(mline));
    EXPECT_EQ(aLines.size(), 3u + 2u * 32u);
    EXPECT_TRUE(HasSegment(aLines, {0, 1, 0}, {100, 1, 0}));
    EXPECT_TRUE(HasSegment(aLines, {0, -1, 0}, {100, -1, 0}));
}

namespace
{
// A drawing read from the lines of an objects section (multiline styles) and of the entities.
void ReadWithObjects(CDXFDataEntry& data, const Lines& aObjects, const Lines& aEntities)
{
    std::string str = "0\nSECTION\n2\nOBJECTS\n";
    for (const std::string& s : aObjects)
        str += s + "\n";
    str += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const std::string& s : aEntities)
        str += s + "\n";
    str += "0\nENDSEC\n0\nEOF\n";
    CDXFFileEntry file;
    bool bFlat = true;
    ASSERT_TRUE(ReadDXFPairs(str, file, bFlat));
    BuildDXFDrawing(data, file, bFlat);
    data.m_fDrawColour[0] = data.m_fDrawColour[1] = data.m_fDrawColour[2] = 1.0f;
}

// A straight multiline of three elements (offsets 1, 0, -1) from (0, 0) to (100, 0).
const Lines MLINE_100 = {"0",  "MLINE", "2",  "R",  "73", "3", "72", "2",   "10", "0",  "20", "0",
                         "11", "0",     "21", "0",  "12", "1", "22", "0",   "13", "0",  "23", "1",
                         "74", "2",     "41", "1",  "41", "0", "74", "2",   "41", "0",  "41", "0",
                         "74", "2",     "41", "-1", "41", "0", "11", "100", "21", "0",  "12", "1",
                         "22", "0",     "13", "0",  "23", "1", "74", "2",   "41", "1",  "41", "0",
                         "74", "2",     "41", "0",  "41", "0", "74", "2",   "41", "-1", "41", "0"};
} // namespace

// A drawing stored with the model and read back dashes its multilines at the drawing's line-type
// scale: 100 units of a pattern 5 on, 5 off at scale 2 are five dashes for each of three elements.
TEST(DXFDrawing, AStoredDrawingsMultilinesKeepTheirLineTypeScale)
{
    std::string str = "0\nSECTION\n2\nHEADER\n9\n$LTSCALE\n40\n2\n0\nENDSEC\n";
    str += "0\nSECTION\n2\nTABLES\n";
    for (const std::string& s : LTYPE_TABLES)
        str += s + "\n";
    str += "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n";
    for (const char* s : {"0", "MLINESTYLE", "2",  "R", "70", "0",      "71", "3",  "49", "1",
                          "6", "DASHED",     "49", "0", "6",  "DASHED", "49", "-1", "6",  "DASHED"})
        str += std::string(s) + "\n";
    str += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const std::string& s : MLINE_100)
        str += s + "\n";
    str += "0\nENDSEC\n0\nEOF\n";
    CDXFFileEntry file;
    bool bFlat = true;
    ASSERT_TRUE(ReadDXFPairs(str, file, bFlat));
    CDXFDataEntry read;
    BuildDXFDrawing(read, file, bFlat);
    read.m_fDrawColour[0] = read.m_fDrawColour[1] = read.m_fDrawColour[2] = 1.0f;
    ASSERT_EQ(LineSegments(Draw(read)).size(), 15u);
    std::unique_ptr<CDXFDataEntry> pStored = WrittenAndReadBack(read);
    ASSERT_NE(pStored, nullptr);
    std::copy(read.m_fDrawColour, read.m_fDrawColour + 3, pStored->m_fDrawColour);
    EXPECT_EQ(LineSegments(Draw(*pStored)).size(), 15u);
}

// A filled multiline's round caps bulge out past both of its ends, where they show, and not
// back over its own fill.
TEST(DXFDrawing, AFilledMultilinesRoundCapsStandOutAtBothEnds)
{
    CDXFDataEntry data;
    ReadWithObjects(
        data,
        {"0", "MLINESTYLE", "2", "R", "70", "1089", "71", "3", "49", "1", "49", "0", "49", "-1"},
        MLINE_100);
    double dLow = 1e9, dHigh = -1e9;
    for (const SFeedbackPrim& prim : Draw(data))
        if (prim.m_kind == SFeedbackPrim::polygon)
            for (const SFeedbackVertex& v : prim.m_aVertices)
            {
                dLow = std::min(dLow, v.p[0]);
                dHigh = std::max(dHigh, v.p[0]);
            }
    EXPECT_NEAR(dLow, -1.0, 0.05);
    EXPECT_NEAR(dHigh, 101.0, 0.05);
}

namespace
{
// A straight multiline from (0, 0) to (100, 0) whose elements lie at these offsets across it.
Lines StraightMLineAt(const Lines& aOffsets)
{
    Lines a = {"0", "MLINE", "2", "R", "73", std::to_string(aOffsets.size()), "72", "2"};
    for (const char* pszX : {"0", "100"})
    {
        a.insert(a.end(), {"11", pszX, "21", "0", "12", "1", "22", "0", "13", "0", "23", "1"});
        for (const std::string& strOffset : aOffsets)
            a.insert(a.end(), {"74", "2", "41", strOffset, "41", "0"});
    }
    return a;
}
} // namespace

// An unfilled multiline's caps by its style's flags, and its closing segments when it is closed:
// three (or four) elements 1 apart from (0, 0) to (100, 0). Inner arcs join the inner pairs of
// four elements or more, bulging out past the ends as the round caps do.
TEST(DXFDrawing, AnUnfilledMultilinesCapsAndClosing)
{
    struct SCase
    {
        const char* pszWhat;
        const char* pszStyleFlags;
        bool bClosed;
        Lines aOffsets;
        std::size_t nSegments;
        double dLow, dHigh; // the x extent of the lines
    };
    const Lines aThree = {"1", "0", "-1"}, aFour = {"1.5", "0.5", "-0.5", "-1.5"};
    const SCase aCases[] = {
        {"line caps at both ends", "272", false, aThree, 3 + 2, 0.0, 100.0},
        {"round caps bulge out past both ends", "1088", false, aThree, 3 + 2 * 32, -1.0, 101.0},
        {"closed: each element back to its start", "0", true, aThree, 3 * 2, 0.0, 100.0},
        {"inner arcs need four elements", "544", false, aThree, 3, 0.0, 100.0},
        {"inner arcs join elements 1 and 2 at both ends", "544", false, aFour, 4 + 2 * 32, -0.5,
         100.5},
        {"inner arcs and round caps", "1632", false, aFour, 4 + 4 * 32, -1.5, 101.5},
    };
    for (const SCase& c : aCases)
    {
        Lines aMLine = StraightMLineAt(c.aOffsets);
        if (c.bClosed)
            aMLine.insert(aMLine.begin() + 2, {"71", "3"});
        Lines aStyle = {"0",  "MLINESTYLE",    "2",  "R",
                        "70", c.pszStyleFlags, "71", std::to_string(c.aOffsets.size())};
        for (const std::string& strOffset : c.aOffsets)
            aStyle.insert(aStyle.end(), {"49", strOffset});
        CDXFDataEntry data;
        ReadWithObjects(data, aStyle, aMLine);
        const auto aLines = LineSegments(Draw(data));
        EXPECT_EQ(aLines.size(), c.nSegments) << c.pszWhat;
        double dLow = 1e9, dHigh = -1e9;
        for (const auto& line : aLines)
            for (const Point& p : line)
            {
                dLow = std::min(dLow, p[0]);
                dHigh = std::max(dHigh, p[0]);
            }
        EXPECT_NEAR(dLow, c.dLow, 0.05) << c.pszWhat;
        EXPECT_NEAR(dHigh, c.dHigh, 0.05) << c.pszWhat;
    }
}

namespace
{
// Reads a drawing 1000 long (x), 500 wide (y) and 250 high (z) of two lines into the element:
// one along x, one rising from the far side of y.
int LoadTwoLineDrawing(CGLElement& element, const char* pszFile)
{
    const std::string strPath = ::testing::TempDir() + pszFile;
    std::ofstream(strPath, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n10\n0\n20\n0\n30\n0\n11\n1000\n21\n0\n31\n0\n"
           "0\nLINE\n10\n0\n20\n500\n30\n0\n11\n0\n21\n500\n31\n250\n"
           "0\nENDSEC\n0\nEOF\n";
    const int nRead = LoadElementDXFFile(nullptr, strPath, &element);
    std::remove(strPath.c_str());
    return nRead;
}
} // namespace

TEST(DXFDrawing, ElementDrawsItsDrawingToItsSize)
{
    // A drawing 1000 long (x), 500 wide (y) and 250 high (z), read into an element 2 m long,
    // 1 m wide and 1 m high: drawn in metres, stretched to the element's size.
    CGLElement element;
    ASSERT_EQ(LoadTwoLineDrawing(element, "qoremu_element_drawing.dxf"), 1);
    EXPECT_FLOAT_EQ(element.GetDXFPositionX(), 1.0f);
    EXPECT_FLOAT_EQ(element.GetDXFPositionY(), 0.5f);
    EXPECT_FLOAT_EQ(element.GetDXFPositionZ(), 0.25f);
    element.SetLength(2.0f);
    element.SetWidth(1.0f);
    element.SetHeight(1.0f);
    const auto aPrims = CGlFeedback::Capture([&] { element.DrawDrawingData(nullptr); }, true);
    std::vector<std::array<Point, 2>> aSegments = LineSegments(aPrims);
    EXPECT_TRUE(HasSegment(aSegments, {0, 0, 0}, {2, 0, 0}, 0.01));
    // GL (x, up, -y): the second line stands 1 m high, 1 m across
    EXPECT_TRUE(HasSegment(aSegments, {0, 0, -1}, {0, 1, -1}, 0.01));
    EXPECT_EQ(element.IsDisplayListDirty(), 0);
}

// The drawing's placement beside the element: moved by its offset, then turned about X, then
// about Y, then about Z (each turn taken in the frame the one before left). A quarter turn about
// each axis and an offset of (1, 2, 3) put the drawing's corners where no other order would.
TEST(DXFDrawing, ElementDrawingIsMovedByItsOffsetThenTurnedAboutXThenYThenZ)
{
    CGLElement element;
    ASSERT_EQ(LoadTwoLineDrawing(element, "qoremu_placed_drawing.dxf"), 1);
    // The element as large as the drawing: the drawing is drawn at its own size.
    element.SetLength(1.0f);
    element.SetWidth(0.5f);
    element.SetHeight(0.25f);
    element.SetDXFOffsetX(1.0f);
    element.SetDXFOffsetY(2.0f);
    element.SetDXFOffsetZ(3.0f);
    element.SetDXFRotationX(90.0f);
    element.SetDXFRotationY(90.0f);
    element.SetDXFRotationZ(90.0f);
    const auto aSegments =
        LineSegments(CGlFeedback::Capture([&] { element.DrawDrawingData(nullptr); }, true));
    // Unplaced, in GL (x, up, -y): (0, 0, 0) to (1, 0, 0), and (0, 0, -0.5) to (0, 0.25, -0.5).
    EXPECT_TRUE(HasSegment(aSegments, {1, 2, 3}, {1, 2, 4}, 0.01));
    EXPECT_TRUE(HasSegment(aSegments, {0.5, 2, 3}, {0.5, 1.75, 3}, 0.01));
    EXPECT_EQ(aSegments.size(), 2u);
}

// The compiled list keeps the colours the drawing gives (colour 0 the element's own): only the
// element's selection, which rebuilds the list, takes their place. A highlight or a lightening that
// comes and goes without a rebuild is not baked into the list, so a red line stays red once the
// highlight is gone.
TEST(DXFDrawing, AnElementsHighlightIsNotCompiledIntoItsDrawing)
{
    const std::string strPath = ::testing::TempDir() + "qoremu_highlighted_drawing.dxf";
    std::ofstream(strPath, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n62\n1\n10\n0\n20\n0\n30\n0\n11\n1000\n21\n0\n31\n0\n"
           "0\nLINE\n62\n0\n10\n0\n20\n500\n30\n0\n11\n1000\n21\n500\n31\n0\n"
           "0\nENDSEC\n0\nEOF\n";
    CGLElement element;
    ASSERT_EQ(LoadElementDXFFile(nullptr, strPath, &element), 1);
    std::remove(strPath.c_str());
    element.m_fColor1R = 0.0f, element.m_fColor1G = 0.0f, element.m_fColor1B = 1.0f;
    std::vector<SFeedbackPrim> aPrims;
    auto LineColour = [&](std::size_t i = 0)
    {
        aPrims = CGlFeedback::Capture([&] { element.DrawDrawingData(nullptr); }, true);
        return aPrims.size() < 2 ? Point{-1, -1, -1} : aPrims[i].m_aVertices[0].c;
    };
    // A record of colour 0 takes the element's colour.
    EXPECT_TRUE(Near(LineColour(1), {0, 0, 1}, 0.01));
    struct SState
    {
        int nHighlight, bLighten;
    };
    for (const SState& state : {SState{2, 0}, SState{5, 0}, SState{7, 0}, SState{0, 1}})
    {
        element.SetHighlight(state.nHighlight);
        element.m_bLighten = state.bLighten;
        element.SetDisplayListDirty(1); // the list is compiled while the element is highlighted
        EXPECT_TRUE(Near(LineColour(), {1, 0, 0}, 0.01)) << state.nHighlight;
        element.SetHighlight(0);
        element.m_bLighten = 0;
        EXPECT_TRUE(Near(LineColour(), {1, 0, 0}, 0.01)) << state.nHighlight;
    }
    // Selected, the line takes the element's selection colour, and its own colour back after.
    element.SetSelected(1);
    EXPECT_TRUE(Near(LineColour(), {0.8, 0.8, 0.8}, 0.01));
    element.SetSelected(0);
    EXPECT_TRUE(Near(LineColour(), {1, 0, 0}, 0.01));
}

// An element's drawing is shaded as the view shades: under a light close by, a face is one
// colour in a flat view and grows lighter towards the light in a smooth one.
TEST(DXFDrawing, ElementDrawingShadesAsTheView)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    const std::string strPath = ::testing::TempDir() + "qoremu_shaded_drawing.dxf";
    std::ofstream(strPath, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n"
           "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1000\n21\n0\n31\n0\n"
           "12\n1000\n22\n1000\n32\n0\n13\n0\n23\n1000\n33\n0\n"
           "0\nENDSEC\n0\nEOF\n";
    CGLElement element;
    ASSERT_EQ(LoadElementDXFFile(nullptr, strPath, &element), 1);
    std::remove(strPath.c_str());
    CRecordingViewServices view;
    SetElementViewServicesResolver(&ResolveRecordingView);
    auto Corners = [&](bool bSmooth)
    {
        view.m_bSmooth = bSmooth;
        element.SetDisplayListDirty(1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(90, 1, 0, 0); // from above: the drawing's x to the right, its y up the screen
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const GLfloat afLight[4] = {0.9f, 0.1f, -0.9f, 1.0f}; // low over the far right corner
        glLightfv(GL_LIGHT0, GL_POSITION, afLight);
        element.DrawDrawingData(view.AsView());
        glDisable(GL_LIGHTING);
        glFinish();
        unsigned char abNear[3] = {}, abFar[3] = {};
        CTestGlContext::ReadPixel(58, 58, abNear);
        CTestGlContext::ReadPixel(5, 5, abFar);
        return std::array<int, 2>{abNear[0], abFar[0]};
    };
    const auto flat = Corners(false), smooth = Corners(true);
    SetElementViewServicesResolver(nullptr);
    EXPECT_EQ(flat[0], flat[1]);
    EXPECT_GT(smooth[0], smooth[1] + 20);
}

// A spline of any order the GL evaluates is drawn, and a rational one takes each point's own
// weight, a point the file gives no weight for weighing 1.
TEST(DXFDrawing, SplinesOfHigherOrderAndUnevenWeights)
{
    // Control points rising from (0, 0) to a plateau at y 100 and back down at x 100, clamped
    // knots (as many zeros and ones as the order): one Bezier arc from the first to the last.
    const auto Spline = [](int nDegree, const Lines& aWeights)
    {
        const int nPoints = nDegree + 1;
        Lines a = {
            "0", "SPLINE", "70", aWeights.empty() ? "0" : "4", "71", std::to_string(nDegree)};
        for (int i = 0; i < 2 * nPoints; ++i)
            a.insert(a.end(), {"40", i < nPoints ? "0" : "1"});
        for (const std::string& w : aWeights)
            a.insert(a.end(), {"41", w});
        for (int i = 0; i < nPoints; ++i)
            a.insert(a.end(), {"10", std::to_string(100 * i / nDegree), "20",
                               i == 0 || i == nDegree ? "0" : "100"});
        return a;
    };
    struct
    {
        const char* pszCase;
        Lines aLines;
        double dTop; // the highest point of the curve
    } const aCases[] = {
        {"order 9", Spline(8, {}), 99.22},
        {"a weight past the last point", Spline(3, {"1", "5", "5", "1", "7"}), 93.75},
        {"weights for the first two points only", Spline(3, {"1", "5"}), 90.24},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CDXFDataEntry data;
        Read(data, c.aLines);
        const auto aCurve = LineSegments(Draw(data));
        EXPECT_FALSE(aCurve.empty());
        if (aCurve.empty())
        {
            continue;
        }
        EXPECT_TRUE(Near(aCurve.front()[0], {0, 0, 0}, 0.2));
        EXPECT_TRUE(Near(aCurve.back()[1], {100, 0, 0}, 0.2));
        double dTop = 0.0;
        for (const auto& s : aCurve)
            dTop = std::max(dTop, s[0][1]);
        EXPECT_NEAR(dTop, c.dTop, 0.5);
    }
}

// Records a damaged drawing file holds are drawn as far as they go, without a fault: numbers
// out of range, faces without corners, indexes past the mesh, splines and multilines whose
// counts do not fit their values, grids of a huge count.
TEST(DXFDrawing, DamagedRecordsDrawWithoutAFault)
{
    const Lines aBlocks = {"0",  "BLOCK", "2",  "B", "10", "0", "20", "0", "0", "LINE",
                           "10", "0",     "20", "0", "11", "1", "21", "0", "0", "ENDBLK"};
    const std::vector<Lines> aCases = {
        {"0", "LINE", "10", "nan", "20", "1e400", "11", "-1e400", "21", "0"},
        {"0", "ARC", "10", "0", "20", "0", "40", "1e38", "50", "nan", "51", "1e30"},
        {"0", "ELLIPSE", "10", "0", "20", "0", "11", "0", "21", "0", "40", "nan"},
        {"0", "3DFACE", "10", "0", "20", "0"},
        {"0", "LWPOLYLINE", "90", "2", "43", "5", "10", "0", "20", "0", "42", "nan", "10", "0",
         "20", "0", "42", "1e30"},
        {"0",  "POLYLINE", "70",  "64",         "0",      "VERTEX",      "10",  "0",     "20",
         "0",  "70",       "192", "0",          "VERTEX", "70",          "128", "71",    "1",
         "72", "-99999",   "73",  "2147483647", "74",     "-2147483648", "0",   "SEQEND"},
        {"0", "SPLINE", "71", "3", "72", "2", "73", "9", "40", "0", "40", "1", "10", "0", "20",
         "0"},
        {"0", "SPLINE", "71", "40", "72", "0", "73", "1", "10", "0", "20", "0"},
        {"0", "MLINE", "73", "2147483647", "72", "1", "11", "0", "21", "0", "74", "99", "41", "1"},
        {"0", "INSERT", "2", "B", "70", "2147483647", "71", "2147483647", "44", "1", "45", "1"},
        {"0", "DIMENSION", "2", "NONE", "12", "nan"},
        {"0", "LEADER", "10", "0", "20", "0", "10", "0", "20", "0"},
        {"0", "SOLID", "10", "0", "20", "0", "11", "0", "21", "0", "12", "0", "22", "0"},
    };
    for (const Lines& aLines : aCases)
    {
        SCOPED_TRACE(aLines[1]);
        CDXFDataEntry data;
        Read(data, aLines, {}, aBlocks);
        Draw(data);
        CGLElement element;
        Draw(data, &element);
    }
}
namespace
{
// The hits of the drawing's list drawn in select mode, as the views draw the scene when they
// look for what the mouse points at.
int PickHits(CDXFDataEntry& data, const CGLElement* pElement = nullptr)
{
    EXPECT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    BuildDXFDisplayList(data, pElement);
    return CountPickHits(
        [&]
        {
            LookDownOnFloor(SCALE);
            glCallList(data.m_nDisplayList);
        });
}
} // namespace

// Drawings whose filled shapes (faces, solids, filled multilines and their caps) follow or
// precede lines and other shapes are picked in select mode like any other drawing.
TEST(DXFDrawing, ShapesOfEveryKindTogetherArePickedInSelectMode)
{
    const Lines aLine = {"0", "LINE", "10", "0", "20", "0", "11", "100", "21", "0"};
    const Lines aTriangle = {"0", "SOLID", "10", "0",  "20", "0",  "11", "50", "21",
                             "0", "12",    "50", "22", "50", "13", "50", "23", "50"};
    const Lines aFace = {"0", "3DFACE", "10", "0",  "20", "0",  "11", "10", "21",
                         "0", "12",     "10", "22", "10", "13", "0",  "23", "10"};
    auto Join = [](std::initializer_list<Lines> a)
    {
        Lines aAll;
        for (const Lines& l : a)
            aAll.insert(aAll.end(), l.begin(), l.end());
        return aAll;
    };
    const std::vector<Lines> aCases = {
        Join({aLine, aTriangle}),
        Join({aLine, aFace, aFace}),
        Join({aFace, aFace, aTriangle, aLine}),
    };
    for (const Lines& aLines : aCases)
    {
        CDXFDataEntry data;
        Read(data, aLines);
        EXPECT_EQ(PickHits(data), 1);
        CGLElement element;
        EXPECT_EQ(PickHits(data, &element), 1);
    }
    CDXFDataEntry mline;
    ReadWithObjects(
        mline,
        {"0", "MLINESTYLE", "2", "R", "70", "1089", "71", "3", "49", "1", "49", "0", "49", "-1"},
        MLINE_100);
    EXPECT_EQ(PickHits(mline), 1);
    // the dots of a line type among its dashes
    CDXFDataEntry dotted;
    Read(dotted, DOTTED_LINE, DOTTED_TABLES);
    EXPECT_EQ(PickHits(dotted), 1);
    // the dots across a dotted band among its dashes
    CDXFDataEntry dottedBand;
    Read(dottedBand,
         {"0", "POLYLINE", "6", "DOTTED", "40",     "2",  "41", "2",  "0", "VERTEX", "10",
          "0", "20",       "0", "0",      "VERTEX", "10", "40", "20", "0", "0",      "SEQEND"},
         DOTTED_TABLES);
    EXPECT_EQ(PickHits(dottedBand), 1);
}

// A stored drawing whose record is damaged by empty entries in its spline and multiline lists
// (the curves, their control points, the multiline's vertices) draws what the intact one draws.
TEST(DXFDrawing, EmptyEntriesOfAStoredSplineAndMultilineAreLeftOut)
{
    Lines aEntities = MLINE_100;
    aEntities.insert(aEntities.end(),
                     {"0",  "SPLINE", "71", "3",  "72", "8",  "73", "4",  "40", "0",
                      "40", "0",      "40", "0",  "40", "0",  "40", "1",  "40", "1",
                      "40", "1",      "40", "1",  "10", "0",  "20", "0",  "10", "0",
                      "20", "50",     "10", "50", "20", "50", "10", "50", "20", "0"});
    CDXFDataEntry read;
    ReadWithObjects(
        read, {"0", "MLINESTYLE", "2", "R", "70", "0", "71", "3", "49", "1", "49", "0", "49", "-1"},
        aEntities);
    const std::size_t nIntact = LineSegments(Draw(read)).size();
    auto& group = *static_cast<CPolygonListEntry*>(read.m_listEntityGroups.GetHead());
    ASSERT_EQ(group.m_Splines.GetCount(), 1u);
    ASSERT_EQ(group.m_MLines.GetCount(), 1u);
    ASSERT_GT(nIntact, 3u); // the three element lines and the curve
    static_cast<CSplineEntry*>(group.m_Splines.GetHead())->m_ControlPoints.AddTail(nullptr);
    static_cast<CMLineEntry*>(group.m_MLines.GetHead())->m_Vertices.AddTail(nullptr);
    // Every list of entities of the group may hold an empty entry in a damaged record.
    CObList* const apLists[] = {&group.m_Splines, &group.m_MLines,    &group.m_Lines,
                                &group.m_Arcs,    &group.m_Polylines, &group.m_LWPolylines,
                                &group.m_Faces,   &group.m_Traces,    &group.m_Ellipses,
                                &group.m_Solids};
    for (CObList* pList : apLists)
        pList->AddTail(nullptr);
    std::unique_ptr<CDXFDataEntry> pStored = WrittenAndReadBack(read);
    ASSERT_NE(pStored, nullptr);
    EXPECT_EQ(LineSegments(Draw(*pStored)).size(), nIntact);
    // The entries added here are the test's: the drawing it read deletes only its own.
    for (CObList* pList : apLists)
        std::erase(pList->m_aObjects, nullptr);
    std::erase(static_cast<CSplineEntry*>(group.m_Splines.GetHead())->m_ControlPoints.m_aObjects,
               nullptr);
    std::erase(static_cast<CMLineEntry*>(group.m_MLines.GetHead())->m_Vertices.m_aObjects, nullptr);
}
