#include "CarTestKit.h"
#include "devices/conveyors/GLOutputSection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
struct GroupedTrackPoint
{
    double x = 0.0, h = 0.0, y = 0.0;
};

// What the editor, the links and the cranes read off a track: its outlet points by GetPosition,
// its inlet point by GetEndPosition, where the car it carries stands and the car's two ends.
std::vector<GroupedTrackPoint> ReadGroupedTrack(CGLCarTrackBase& track, CGLCar* pCar,
                                                const std::vector<int>& outlets,
                                                CGLOutputSection* pOut)
{
    std::vector<GroupedTrackPoint> points;
    for (int k : outlets)
    {
        float x = 0.0f, h = 0.0f, y = 0.0f;
        EXPECT_EQ(track.GetPosition(k, &x, &h, &y), 1) << "outlet " << k;
        points.push_back({x, h, y});
    }
    float x = 0.0f, h = 0.0f, y = 0.0f;
    EXPECT_EQ(track.GetEndPosition(0, &x, &h, &y), 1);
    points.push_back({x, h, y});
    GroupedTrackPoint car;
    track.GetPositionAsDouble(pCar, &car.x, &car.h, &car.y);
    points.push_back(car);
    // The car's own rear and front, where loads are taken on and handed over.
    pCar->GetBoxMin(&x, &h, &y);
    points.push_back({x, h, y});
    pCar->GetBoxMax(&x, &h, &y);
    points.push_back({x, h, y});
    // Where a car hands its load to the track's out-station, at the end of its bar.
    if (pOut != nullptr)
    {
        pOut->GetCarHandOverPoint(&x, &h, &y);
        points.push_back({x, h, y});
    }
    return points;
}
} // namespace

// A car track grouped with another element is drawn in the group's frame, its cars with it: its
// ends and its cars stay where they were seen when the group forms, and turning the group about
// its origin (the track, picked first) carries them round.
TEST(GroupedCarTracks, EndsAndCarsAreWhereTheGroupShowsThem)
{
    struct Case
    {
        const char* pszClass;
        std::vector<int> outlets;
        bool bBarStation = false; // an out-station with a bar on the track
    };
    const std::vector<Case> cases = {
        {"CGLCarTrackBase", {0}, true},           {"CGLLeftCurveCarTrackBase", {0}},
        {"CGLDecisionPointCarTrack", {0, 1}},     {"CGLDecisionPointCarTrack3", {0, 1, 2}},
        {"CGLLeftDecisionPointCarTrack", {0, 1}}, {"CGLRightDecisionPointCarTrack", {0, 1}},
    };
    const float X0 = 5.0f, Y0 = 7.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszClass);
        CCarModel model;
        model.m_doc.SetFixedPlacePoint(true, X0, 0.0, Y0);
        auto* pTrack =
            dynamic_cast<CGLCarTrackBase*>(model.m_doc.PlaceElementOfClass(c.pszClass, "TRACK_"));
        ASSERT_NE(pTrack, nullptr);
        pTrack->SetRotationZ(30.0f); // its own turn, which the group's comes on top of
        CGLCar* pCar = model.AddCar("C", pTrack, 0.7f);
        CGLOutputSection* pOut = nullptr;
        if (c.bBarStation)
        {
            pOut =
                model.Add(new CGLOutputSection(1.5f, 0.0f, 0.0f, "OUT", 0, &model.m_doc, pTrack));
            ASSERT_EQ(pTrack->AttachOutStation(pOut), 1);
            pOut->SetAction(CGLOutputSection::ACTION_BAR);
        }
        const std::vector<GroupedTrackPoint> before =
            ReadGroupedTrack(*pTrack, pCar, c.outlets, pOut);
        model.m_doc.SetFixedPlacePoint(true, 12.0, 0.0, 7.0);
        CGLElement* pOther = model.m_doc.PlaceElementOfClass("CGLPartSink", "PART_SINK_");
        ASSERT_NE(pOther, nullptr);
        model.m_doc.ClearSelection();
        model.m_doc.SelectElement(pTrack);
        model.m_doc.SelectElement(pOther);
        model.m_doc.OnGroup();
        ASSERT_TRUE(pTrack->IsAttached());
        CGLElement* pGroup = pTrack->GetAttachedTo();
        ASSERT_NE(pGroup, nullptr);
        for (float fTurn : {0.0f, 90.0f, -45.0f})
        {
            SCOPED_TRACE(fTurn);
            pGroup->SetRotationZ(fTurn);
            const std::vector<GroupedTrackPoint> after =
                ReadGroupedTrack(*pTrack, pCar, c.outlets, pOut);
            ASSERT_EQ(after.size(), before.size());
            // A turn about the height axis: +90 degrees takes the +X direction to -Y.
            const double a = fTurn * 3.14159265358979323846 / 180.0;
            for (std::size_t i = 0; i < before.size(); ++i)
            {
                SCOPED_TRACE(i);
                const double dx = before[i].x - X0, dy = before[i].y - Y0;
                EXPECT_NEAR(after[i].x, X0 + dx * std::cos(a) + dy * std::sin(a), 1e-4);
                EXPECT_NEAR(after[i].y, Y0 - dx * std::sin(a) + dy * std::cos(a), 1e-4);
                EXPECT_NEAR(after[i].h, before[i].h, 1e-4);
            }
        }
    }
}
