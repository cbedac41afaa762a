#include "ConveyerTestKit.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct GroupedPortPoint
{
    float x = 0.0f, h = 0.0f, y = 0.0f;
};

// The inlet and outlet points a link, robot or crane reads: the outlets by GetPosition, the
// inlets by GetEndPosition, each of the indexes given.
std::vector<GroupedPortPoint> ReadGroupedPorts(CGLElement& e, const std::vector<int>& outlets,
                                               const std::vector<int>& inlets)
{
    std::vector<GroupedPortPoint> points;
    for (int k : outlets)
    {
        GroupedPortPoint p;
        EXPECT_EQ(e.GetPosition(k, &p.x, &p.h, &p.y), 1) << "outlet " << k;
        points.push_back(p);
    }
    for (int k : inlets)
    {
        GroupedPortPoint p;
        EXPECT_EQ(e.GetEndPosition(k, &p.x, &p.h, &p.y), 1) << "inlet " << k;
        points.push_back(p);
    }
    return points;
}

// Turns (x, y) about the group's origin (x0, y0) the way the group's turn about the height axis
// does: +90 degrees takes the +X direction to -Y.
void ExpectTurnedAbout(double x0, double y0, double fTurn, double xBefore, double yBefore,
                       double xAfter, double yAfter)
{
    const double a = fTurn * 3.14159265358979323846 / 180.0;
    const double dx = xBefore - x0, dy = yBefore - y0;
    EXPECT_NEAR(xAfter, x0 + dx * std::cos(a) + dy * std::sin(a), 1e-4);
    EXPECT_NEAR(yAfter, y0 - dx * std::sin(a) + dy * std::cos(a), 1e-4);
}

// Groups the element with a sink placed away from it, the element picked first so that the
// group stands at its origin; answers the group.
CGLElement* GroupWithASink(CQoremuDoc& doc, CGLElement* p)
{
    doc.SetFixedPlacePoint(true, 12.0, 0.0, 7.0);
    CGLElement* pOther = doc.PlaceElementOfClass("CGLPartSink", "PART_SINK_");
    if (pOther == nullptr)
        return nullptr;
    doc.ClearSelection();
    doc.SelectElement(p);
    doc.SelectElement(pOther);
    doc.OnGroup();
    return p->IsAttached() ? p->GetAttachedTo() : nullptr;
}
} // namespace

// A branching conveyor grouped with another element is drawn in the group's frame, and so are
// the points its neighbours aim at: grouping leaves them where they were seen, and turning the
// group about its origin (the first element picked) carries them round with the drawing.
TEST(GroupedBranchingConveyers, PointsAreWhereTheGroupShowsThem)
{
    struct Case
    {
        const char* pszClass;
        std::vector<int> outlets, inlets;
    };
    const std::vector<Case> cases = {
        {"CGLCrossConveyer", {0, 1}, {0, 1}},
        {"CGLCrossConveyer2", {0, 1}, {0, 1}},
        {"CGLMergeConveyer", {0}, {0, 1}},
        {"CGLLRMergeConveyer", {0}, {0, 1}},
        {"CGLLRMergeConveyer2", {0}, {0, 1}},
        {"CGLDecisionPointConveyer", {0, 1}, {0}},
        {"CGLLeftDecisionPointConveyer", {0, 1}, {0}},
        {"CGLTDecisionPointConveyer", {0, 1}, {0}},
        {"CGLDecisionPointConveyer3", {0, 1, 2}, {0}},
    };
    const float X0 = 5.0f, Y0 = 7.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszClass);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true, X0, 0.0, Y0);
        CGLElement* p = doc.PlaceElementOfClass(c.pszClass, "BRANCHING_");
        ASSERT_NE(p, nullptr);
        // A turn of its own, so the group's turn has to come on top of it.
        p->SetRotationZ(30.0f);
        const std::vector<GroupedPortPoint> before = ReadGroupedPorts(*p, c.outlets, c.inlets);
        CGLElement* pGroup = GroupWithASink(doc, p);
        ASSERT_NE(pGroup, nullptr);
        for (float fTurn : {0.0f, 90.0f, -45.0f})
        {
            SCOPED_TRACE(fTurn);
            pGroup->SetRotationZ(fTurn);
            const std::vector<GroupedPortPoint> after = ReadGroupedPorts(*p, c.outlets, c.inlets);
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < before.size(); ++i)
            {
                SCOPED_TRACE(i);
                ExpectTurnedAbout(X0, Y0, fTurn, before[i].x, before[i].y, after[i].x, after[i].y);
                EXPECT_NEAR(after[i].h, before[i].h, 1e-4);
            }
        }
        doc.CloseDocument();
    }
}

// Robots and workers take a load from a grouped decision point where it is drawn: the load's
// point turns with the group as the element's ports do.
TEST(GroupedBranchingConveyers, ACarriedLoadIsWhereTheGroupShowsIt)
{
    const float X0 = 5.0f, Y0 = 7.0f;
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true, X0, 0.0, Y0);
    CGLElement* p = doc.PlaceElementOfClass("CGLDecisionPointConveyer", "BRANCHING_");
    ASSERT_NE(p, nullptr);
    auto* pLoad = new CTestLoad("L");
    pLoad->m_nId = 900;
    doc.AddElement(pLoad, true);
    ASSERT_EQ(p->AddBox(pLoad), 1);
    pLoad->SetLocalX(0.3f);
    double x0 = 0.0, h0 = 0.0, y0 = 0.0;
    p->GetPositionAsDouble(pLoad, &x0, &h0, &y0);
    CGLElement* pGroup = GroupWithASink(doc, p);
    ASSERT_NE(pGroup, nullptr);
    for (float fTurn : {0.0f, 90.0f})
    {
        SCOPED_TRACE(fTurn);
        pGroup->SetRotationZ(fTurn);
        double x = 0.0, h = 0.0, y = 0.0;
        p->GetPositionAsDouble(pLoad, &x, &h, &y);
        ExpectTurnedAbout(X0, Y0, fTurn, x0, y0, x, y);
        EXPECT_NEAR(h, h0, 1e-4);
    }
    doc.CloseDocument();
}
