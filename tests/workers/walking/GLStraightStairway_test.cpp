#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/ObstacleMap.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GLStraightStairway.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct SPoints
{
    std::vector<CXYZPointForClimb*> a;
    ~SPoints()
    {
        for (CXYZPointForClimb* p : a)
            delete p;
    }
};

void ExpectPoint(const CXYZPointForClimb* p, double x, double h, double y)
{
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->m_x, x, 1e-4);
    EXPECT_NEAR(p->m_h, h, 1e-4);
    EXPECT_NEAR(p->m_y, y, 1e-4);
}

// Floors 0, 3, 6 m; the flights are the document's.
struct SBuilding
{
    CQoremuDoc doc;
    SBuilding() { doc.SetFloorElevations({0.0, 3.0, 6.0}); }
    CGLStraightStairway* Flight(const char* pszName, float x, float y, float h, int nId)
    {
        auto* p = new CGLStraightStairway;
        p->m_strName = std::string(pszName) + "00000";
        p->SetPosition(x, h, y);
        doc.AddElement(p, true);
        p->SetNameNumber(nId);
        p->ValidateParameters();
        return p;
    }
};
} // namespace

TEST(GLStraightStairway, ASingleFlightClimbsFromBeyondTheLowerLandingToTheUpperStepOff)
{
    SBuilding b;
    CGLStraightStairway* s = b.Flight("S1", 0.0f, 0.0f, 0.0f, 1);
    s->SetLowerMode(0);
    s->SetUpperMode(0);
    s->ValidateParameters();
    SPoints pts;
    float fx = 0, fh = 0, fy = 0;
    ASSERT_EQ(s->PlanClimb(0, 1, pts.a, 1.0f, fx, fh, fy), 1);
    // L 4, landings 1.2: the step-off half a landing beyond the lower landing's edge.
    EXPECT_NEAR(fx, -(2.0 + 1.8), 1e-4);
    EXPECT_NEAR(fh, 0.0, 1e-4);
    ASSERT_EQ(pts.a.size(), 6u);
    ExpectPoint(pts.a[0], -2.6, 0.0, 0.0); // the lower landing's middle
    ExpectPoint(pts.a[1], -2.6, 0.0, 0.0);
    ExpectPoint(pts.a[2], -2.0, 0.0, 0.0); // the foot of the slope
    ExpectPoint(pts.a[3], 2.0, 3.0, 0.0);  // its top
    ExpectPoint(pts.a[4], 2.6, 3.0, 0.0);  // the upper landing's middle
    ExpectPoint(pts.a[5], 3.8, 3.0, 0.0);  // the upper step-off
    const double a = std::atan(3.0 / 4.0);
    EXPECT_NEAR(pts.a[3]->m_dHorizontalSpeed, 0.5 * std::cos(a), 1e-6);
    EXPECT_NEAR(pts.a[3]->m_dVerticalSpeed, 0.5 * std::sin(a), 1e-6);
    EXPECT_NEAR(pts.a[0]->m_dHorizontalSpeed, 0.6, 1e-6);

    // Down again: the reverse way ends at the lower step-off.
    SPoints down;
    ASSERT_EQ(s->PlanClimb(1, 0, down.a, 1.0f, fx, fh, fy), 1);
    EXPECT_NEAR(fx, 3.8, 1e-4);
    ExpectPoint(down.a.back(), -3.8, 0.0, 0.0);

    // The same floor, or no flight: nothing.
    SPoints none;
    EXPECT_EQ(s->PlanClimb(1, 1, none.a, 1.0f, fx, fh, fy), 0);
    EXPECT_TRUE(none.a.empty());
}

TEST(GLStraightStairway, EqualDistancesChooseTheLowerEnd)
{
    SBuilding b;
    CGLStraightStairway* s = b.Flight("S1", 0.0f, 0.0f, 0.0f, 1);
    s->SetHeight(0.0f);
    s->ValidateParameters();
    // Both ends at height 0: every floor ties and takes the lower end, so a climb from floor 0
    // to floor 1 would get off where it got on and plans nothing.
    for (int nFloor : {0, 1, 2})
    {
        double h = -1.0;
        int nEnd = -1;
        ASSERT_TRUE(s->GetFreeEndAtFloor(nFloor, h, nEnd));
        EXPECT_EQ(nEnd, 0);
        EXPECT_NEAR(h, 0.0, 1e-6);
    }
    SPoints pts;
    float fx = 0, fh = 0, fy = 0;
    EXPECT_EQ(s->PlanClimb(0, 1, pts.a, 2.0f, fx, fh, fy), 0);
    EXPECT_TRUE(pts.a.empty());
}

TEST(GLStraightStairway, AChainOfThreeFlightsSkipsTheJoinedMiddleFlight)
{
    SBuilding b;
    // Three flights, each 1.5 m high, turned at the landings: the next flight's lower end lies
    // beside the upper landing (mode 1, +z side).
    CGLStraightStairway* f1 = b.Flight("F1", 0.0f, 0.0f, 0.0f, 7);
    CGLStraightStairway* f2 = b.Flight("F2", 0.0f, 3.0f, 1.5f, 5);
    CGLStraightStairway* f3 = b.Flight("F3", 0.0f, 6.0f, 3.0f, 9);
    for (CGLStraightStairway* f : {f1, f2, f3})
    {
        f->SetHeight(1.5f);
        f->SetUpperMode(1);
        f->SetLowerMode(2);
        f->SetMaxOfAccess(1);
    }
    f1->SetNextDevice(f2);
    f2->SetPreviousDevice(f1);
    f2->SetNextDevice(f3);
    f3->SetPreviousDevice(f2);
    for (CGLStraightStairway* f : {f1, f2, f3})
        f->ValidateParameters();
    ASSERT_TRUE(f2->IsLowerJoined());
    ASSERT_TRUE(f2->IsUpperJoined());
    double h = 0;
    int nEnd = -1, nDir = -1;
    EXPECT_FALSE(f2->GetFreeEndAtFloor(0, h, nEnd));
    // From the middle flight, floor 0 is reached at F1's lower end among the previous flights.
    EXPECT_EQ(f2->FindFlightForFloor(0, nEnd, nDir), f1);
    EXPECT_EQ(nEnd, 0);
    EXPECT_EQ(nDir, 1);
    EXPECT_EQ(f2->FindFlightForFloor(1, nEnd, nDir), f3);
    EXPECT_EQ(nEnd, 1);
    EXPECT_EQ(nDir, 0);

    SPoints pts;
    float fx = 0, fh = 0, fy = 0;
    ASSERT_EQ(f2->PlanClimb(0, 1, pts.a, 1.0f, fx, fh, fy), 1);
    EXPECT_NEAR(fh, 0.0, 1e-4);
    ExpectPoint(pts.a.back(), 2.6, 4.5, 7.2); // F3's upper step-off beside its landing (mode 1)
    // The climb rises steadily to the top of F3.
    double dTop = 0.0;
    for (const CXYZPointForClimb* p : pts.a)
        dTop = std::max(dTop, p->m_h);
    EXPECT_NEAR(dTop, 4.5, 1e-4);

    // The chain is one device: the lowest element number admits, capacities add up.
    EXPECT_EQ(f3->AccessFlight(), f2);
    EXPECT_EQ(f1->GetAccessCapacity("STAIR"), 3);
    CGLElement w1, w2, w3, w4;
    int nFull = 0, nBusy = 0;
    EXPECT_EQ(f1->RequestAccess(&w1, "STAIR", &nFull, &nBusy, 0), 1);
    EXPECT_EQ(f3->RequestAccess(&w2, "STAIR", &nFull, &nBusy, 0), 1);
    EXPECT_EQ(f2->RequestAccess(&w3, "STAIR", &nFull, &nBusy, 0), 1);
    EXPECT_EQ(f1->RequestAccess(&w4, "STAIR", &nFull, &nBusy, 0), 0);
    f3->ReleaseAccess(&w1, "STAIR", &nFull, &nBusy);
    EXPECT_EQ(f1->RequestAccess(&w4, "STAIR", &nFull, &nBusy, 0), 1);

    // A conveyor-like neighbour ends the chain.
    CGLElement other;
    f1->SetPreviousDevice(&other);
    EXPECT_EQ(f1->GetPreviousFlight(), nullptr);
    f1->SetPreviousDevice(nullptr);
    for (CGLStraightStairway* f : {f1, f2, f3})
    {
        f->SetNextDevice(nullptr);
        f->SetPreviousDevice(nullptr);
    }
}

// Getting on at the end of a flight that leads straight on to the next one, the worker turns on
// that flight's landing before it walks onto the next flight.
TEST(GLStraightStairway, GettingOnAtTheEndThatLeadsOnTurnsOnItsLandingFirst)
{
    SBuilding b;
    // P from 0 to 3 m; A from 3 to 6 m, its lower end beside P's upper landing (P's mode 1
    // joins it); A's lower mode 1 does not join P, so A's lower end is free at 3 m.
    CGLStraightStairway* p = b.Flight("P", 0.0f, 0.0f, 0.0f, 1);
    CGLStraightStairway* a = b.Flight("A", 5.2f, 1.5f, 3.0f, 2);
    p->SetUpperMode(1);
    a->SetLowerMode(1);
    p->SetNextDevice(a);
    a->SetPreviousDevice(p);
    p->ValidateParameters();
    a->ValidateParameters();
    ASSERT_TRUE(p->IsUpperJoined());
    ASSERT_FALSE(a->IsLowerJoined());

    SPoints pts;
    float fx = 0, fh = 0, fy = 0;
    ASSERT_EQ(a->PlanClimb(1, 0, pts.a, 1.0f, fx, fh, fy), 1);
    // The foot: A's lower step-off beside its landing (mode 1, one width to +z).
    EXPECT_NEAR(fx, 2.6, 1e-4);
    EXPECT_NEAR(fh, 3.0, 1e-4);
    EXPECT_NEAR(fy, 2.7, 1e-4);
    ASSERT_EQ(pts.a.size(), 7u);
    ExpectPoint(pts.a[0], 2.6, 3.0, 1.5); // A's lower landing's middle
    ExpectPoint(pts.a[1], 2.6, 3.0, 0.9); // its turn towards P, on P's side (2) of the landing
    ExpectPoint(pts.a[2], 2.6, 3.0, 0.0); // P's upper landing's middle
    ExpectPoint(pts.a[3], 2.0, 3.0, 0.0); // down P's slope
    ExpectPoint(pts.a[4], -2.0, 0.0, 0.0);
    ExpectPoint(pts.a[5], -2.6, 0.0, 0.0);
    ExpectPoint(pts.a[6], -2.6, 0.0, -1.2); // P's lower step-off (mode 2)
    p->SetNextDevice(nullptr);
    a->SetPreviousDevice(nullptr);
}

TEST(GLStraightStairway, InARingThePreviousWalkComesFirstAndTakesEveryFlight)
{
    SBuilding b;
    // F1 -> F2 -> F3 -> F1, no landings, so every flight has a free end; F2 and F3 both reach
    // 6 m, so floor 2 ties between them.
    CGLStraightStairway* f1 = b.Flight("F1", 0.0f, 0.0f, 0.0f, 1);
    CGLStraightStairway* f2 = b.Flight("F2", 0.0f, 10.0f, 3.0f, 2);
    CGLStraightStairway* f3 = b.Flight("F3", 0.0f, 20.0f, 3.0f, 3);
    CGLStraightStairway* ring[] = {f1, f2, f3};
    for (int i = 0; i < 3; ++i)
    {
        ring[i]->SetLowerLanding(0);
        ring[i]->SetUpperLanding(0);
        ring[i]->SetNextDevice(ring[(i + 1) % 3]);
        ring[i]->SetPreviousDevice(ring[(i + 2) % 3]);
    }
    for (CGLStraightStairway* f : ring)
        f->ValidateParameters();
    // From F1 the candidates are F1, then F3 and F2 along the previous links; the tie keeps F3,
    // found among the previous flights.
    int nEnd = -1, nDir = -1;
    EXPECT_EQ(f1->FindFlightForFloor(2, nEnd, nDir), f3);
    EXPECT_EQ(nEnd, 1);
    EXPECT_EQ(nDir, 1);
    // F1 itself reaches floor 0 and is no previous flight.
    EXPECT_EQ(f1->FindFlightForFloor(0, nEnd, nDir), f1);
    EXPECT_EQ(nEnd, 0);
    EXPECT_EQ(nDir, 0);
    for (CGLStraightStairway* f : ring)
    {
        f->SetNextDevice(nullptr);
        f->SetPreviousDevice(nullptr);
    }
}

TEST(GLStraightStairway, TheCheckRaisesSmallSizesAndTheRecordKeepsBothLandings)
{
    CGLStraightStairway s;
    s.SetLength(0.05f);
    s.SetWidth(0.0f);
    s.SetHandRailHeight(0.0f);
    s.ValidateParameters();
    EXPECT_FLOAT_EQ(s.GetLength(), 0.1f);
    EXPECT_FLOAT_EQ(s.GetWidth(), 0.1f);
    EXPECT_FLOAT_EQ(s.GetHandRailHeight(), 0.12f);

    s.SetLandingLengthUp(1.5f);
    s.SetLandingLengthDown(0.7f);
    s.SetLowerLanding(0);
    s.SetUpperMode(1);
    CArchive out;
    s.Serialize(out);
    const std::vector<std::uint8_t> bytes = out.GetBuffer();
    CGLStraightStairway copy;
    CArchive in(bytes);
    copy.Serialize(in);
    EXPECT_FLOAT_EQ(copy.GetLandingLengthDown(), 0.7f);
    EXPECT_FLOAT_EQ(copy.GetLandingLengthUp(), 1.5f);
    EXPECT_EQ(copy.GetLowerLanding(), 0);
    EXPECT_EQ(copy.GetUpperMode(), 1);
    CArchive again;
    copy.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), bytes);

    // Version 1 has no lower landing length: it takes the upper one.
    CArchive base;
    static_cast<CGLElement&>(s).CGLElement::Serialize(base);
    const std::size_t nBase = base.GetBuffer().size();
    std::vector<std::uint8_t> v1(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nBase));
    CArchive tail;
    tail << std::int32_t{1} << 0.15f << 0.06f << 1.2f << 2.0f << std::int32_t{1} << std::int32_t{1}
         << std::int32_t{2} << std::int32_t{2};
    v1.insert(v1.end(), tail.GetBuffer().begin(), tail.GetBuffer().end());
    CArchive frame;
    CLocalMatrixCalculator().Serialize(frame);
    v1.insert(v1.end(), frame.GetBuffer().begin(), frame.GetBuffer().end());
    CGLStraightStairway old;
    CArchive inOld(v1);
    old.Serialize(inOld);
    EXPECT_FLOAT_EQ(old.GetLandingLengthDown(), 2.0f);
    EXPECT_EQ(inOld.GetBytesLeft(), 0u);

    // A newer record is refused.
    std::vector<std::uint8_t> v3 = bytes;
    v3[nBase] = 3;
    CGLStraightStairway newer;
    CArchive inNew(v3);
    EXPECT_THROW(newer.Serialize(inNew), CArchiveException);
}

TEST(GLStraightStairway, ObstaclesCoverTheFlightAndItsLandings)
{
    SBuilding b;
    CGLStraightStairway* s = b.Flight("S1", 10.0f, 5.0f, 0.0f, 1);
    s->SetUpperLanding(0);
    s->ValidateParameters();
    b.doc.RebuildObstacleMaps();
    const auto& obstacles = b.doc.GetObstacleMap(0)->GetObstacles();
    ASSERT_EQ(obstacles.size(), 1u);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (int i = 0; i < 4; ++i)
    {
        x0 = std::min(x0, obstacles.front()->GetPoint(i).x);
        x1 = std::max(x1, obstacles.front()->GetPoint(i).x);
        y0 = std::min(y0, obstacles.front()->GetPoint(i).y);
        y1 = std::max(y1, obstacles.front()->GetPoint(i).y);
    }
    EXPECT_NEAR(x0, 10.0 - 2.0 - 1.2, 1e-4);
    EXPECT_NEAR(x1, 12.0, 1e-4);
    EXPECT_NEAR(y0, 4.4, 1e-4);
    EXPECT_NEAR(y1, 5.6, 1e-4);
}

TEST(GLStraightStairway, TheVerticalFormIsClimbedStraightUpAndStandsOnEveryFloorItSpans)
{
    SBuilding b;
    CGLStraightStairway* s = b.Flight("S1", 10.0f, 5.0f, 0.0f, 1);
    s->SetForm(1);
    s->ValidateParameters();
    // L 4, H 3: both end points lie a length ahead of the origin.
    float x = 0, h = 0, y = 0;
    s->GetBoxMax(&x, &h, &y);
    EXPECT_NEAR(x, 14.0, 1e-4);
    EXPECT_NEAR(h, 3.0, 1e-4);
    s->GetBoxMin(&x, &h, &y);
    EXPECT_NEAR(x, 14.0, 1e-4);
    EXPECT_NEAR(h, 0.0, 1e-4);

    SPoints pts;
    float fx = 0, fh = 0, fy = 0;
    ASSERT_EQ(s->PlanClimb(0, 1, pts.a, 1.0f, fx, fh, fy), 1);
    // Entered from a length behind the origin, climbed at the origin, left behind it above.
    EXPECT_NEAR(fx, 6.0, 1e-4);
    EXPECT_NEAR(fh, 0.0, 1e-4);
    EXPECT_NEAR(fy, 5.0, 1e-4);
    ASSERT_EQ(pts.a.size(), 6u);
    ExpectPoint(pts.a[0], 10.0, 0.0, 5.0);
    ExpectPoint(pts.a[1], 10.0, 0.0, 5.0);
    ExpectPoint(pts.a[2], 10.0, 0.0, 5.0);
    ExpectPoint(pts.a[3], 10.0, 3.0, 5.0); // straight up
    EXPECT_NEAR(pts.a[3]->m_dHorizontalSpeed, 0.0, 1e-9);
    EXPECT_NEAR(pts.a[3]->m_dVerticalSpeed, 0.5, 1e-6);
    ExpectPoint(pts.a[4], 10.0, 3.0, 5.0);
    ExpectPoint(pts.a[5], 6.0, 3.0, 5.0);

    // It stands in the way on floors 0 (3 m) and 1 (within its height and rail), not on 2.
    b.doc.RebuildObstacleMaps();
    for (int nFloor : {0, 1})
    {
        const auto& obstacles = b.doc.GetObstacleMap(nFloor)->GetObstacles();
        ASSERT_EQ(obstacles.size(), 1u) << nFloor;
        double x0 = 1e9, x1 = -1e9;
        for (int i = 0; i < 4; ++i)
        {
            x0 = std::min(x0, obstacles.front()->GetPoint(i).x);
            x1 = std::max(x1, obstacles.front()->GetPoint(i).x);
        }
        EXPECT_NEAR(x0, 8.0, 1e-4);
        EXPECT_NEAR(x1, 12.0, 1e-4);
    }
    EXPECT_TRUE(b.doc.GetObstacleMap(2)->GetObstacles().empty());
}

TEST(GLStraightStairway, TypeDefaultsAreWrittenAndTakenFromTheirProfileSection)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_stairway_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    const char* pszSection = "StraightStairway parameters";
    CGLStraightStairway first;
    EXPECT_EQ(GetProfileString(strFile, pszSection, "LandingLengthDown", "-"), "1.200000");
    EXPECT_EQ(GetProfileString(strFile, pszSection, "StairwayUpperLanding", "-"), "TRUE");
    EXPECT_EQ(GetProfileString(strFile, pszSection, "Color_1_Green", "-"), "204");
    EXPECT_EQ(GetProfileString(strFile, pszSection, "StairwayLowerMode", "-"), "-");
    WriteProfileString(strFile, pszSection, "StairwayLowerLanding", "FALSE");
    WriteProfileString(strFile, pszSection, "HandRailHeight", "0.9");
    CGLStraightStairway second;
    EXPECT_EQ(second.GetLowerLanding(), 0);
    EXPECT_FLOAT_EQ(second.GetHandRailHeight(), 0.9f);
    SetProfileFileName({});
    std::filesystem::remove_all(dir);
}

TEST(GLStraightStairway, ClassPropertiesLeaveOutTheSecondAndThirdColourPowerAndForm)
{
    CGLStraightStairway s;
    CPropertyList list;
    s.AddClassProperties(list);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->GetName());
    for (const char* psz :
         {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B", "Power", "Form"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
    for (const char* psz : {"Color1R", "SlopeThickness", "StairwayUpperMode"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 1) << psz;
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "Floor");
}

TEST(GLStraightStairway, ADeletedStairwayTellsTheDeviceItIsPlacedIn)
{
    class CParent : public CGLElement
    {
    public:
        void OnElementDeleted(CGLElement* pGone) override { m_Gone.push_back(pGone); }
        std::vector<const void*> m_Gone;
    };
    SBuilding b;
    CParent parent;
    auto* pStairway = new CGLStraightStairway;
    pStairway->SetDocument(&b.doc);
    pStairway->m_pParentDevice = &parent;
    const void* pWas = pStairway;
    delete pStairway;
    ASSERT_EQ(parent.m_Gone.size(), 1u);
    EXPECT_EQ(parent.m_Gone[0], pWas);
}

// Three flights in line, joined straight on (mode 0): P rises from 0 to 3 m, Q is flat at 3 m
// (Height 0), R rises from 3 to 6 m. Q has both landings joined, so the climb gets on at P and
// off at R, and walks Q's level slope at half the walking speed without rising.
TEST(GLStraightStairway, AFlatMiddleFlightIsWalkedAtHalfSpeedWithoutRising)
{
    SBuilding b;
    CGLStraightStairway* p = b.Flight("P", 0.0f, 0.0f, 0.0f, 1);
    CGLStraightStairway* q = b.Flight("Q", 7.2f, 0.0f, 3.0f, 2);
    CGLStraightStairway* r = b.Flight("R", 14.4f, 0.0f, 3.0f, 3);
    q->SetHeight(0.0f);
    CGLStraightStairway* flights[] = {p, q, r};
    for (CGLStraightStairway* f : flights)
    {
        f->SetLowerMode(0);
        f->SetUpperMode(0);
    }
    p->SetNextDevice(q);
    q->SetPreviousDevice(p);
    q->SetNextDevice(r);
    r->SetPreviousDevice(q);
    for (CGLStraightStairway* f : flights)
        f->ValidateParameters();
    double h = 0.0;
    int nEnd = -1;
    EXPECT_FALSE(q->GetFreeEndAtFloor(1, h, nEnd));

    SPoints pts;
    float fx = 0, fh = 0, fy = 0;
    ASSERT_EQ(q->PlanClimb(0, 2, pts.a, 2.0f, fx, fh, fy), 1);
    EXPECT_NEAR(fx, -3.8, 1e-4); // P's lower step-off, half a landing beyond its landing
    EXPECT_NEAR(fh, 0.0, 1e-4);
    const struct
    {
        double x, h, hs, vs;
    } expected[] = {
        {-2.6, 0.0, 1.2, 0.0}, {-2.6, 0.0, 1.2, 0.0}, // P's lower landing's middle, twice
        {-2.0, 0.0, 1.2, 0.0}, {2.0, 3.0, 0.8, 0.6},  // P's slope: 0.5 v cos α, 0.5 v sin α
        {3.2, 3.0, 1.2, 0.0},                         // the turn at the end of P's landing
        {4.6, 3.0, 1.2, 0.0},  {5.2, 3.0, 1.2, 0.0},  // Q's lower landing, the foot of Q
        {9.2, 3.0, 1.0, 0.0},                         // Q's level slope: 0.5 v, not rising
        {10.4, 3.0, 1.2, 0.0}, {11.8, 3.0, 1.2, 0.0}, {12.4, 3.0, 1.2, 0.0},
        {16.4, 6.0, 0.8, 0.6}, {17.0, 6.0, 1.2, 0.0}, // R's slope and upper landing's middle
        {18.2, 6.0, 1.2, 0.0},                        // R's upper step-off
    };
    ASSERT_EQ(pts.a.size(), std::size(expected));
    for (std::size_t i = 0; i < pts.a.size(); ++i)
    {
        SCOPED_TRACE(i);
        ExpectPoint(pts.a[i], expected[i].x, expected[i].h, 0.0);
        EXPECT_NEAR(pts.a[i]->m_dHorizontalSpeed, expected[i].hs, 1e-6);
        EXPECT_NEAR(pts.a[i]->m_dVerticalSpeed, expected[i].vs, 1e-6);
    }
    for (CGLStraightStairway* f : flights)
    {
        f->SetNextDevice(nullptr);
        f->SetPreviousDevice(nullptr);
    }
}

// A conveyor between two flights ends the chain: the upper flight's lower landing counts as
// joined to nothing, the flight below is never chosen, and the upper flight admits alone.
TEST(GLStraightStairway, AConveyorBetweenFlightsEndsTheChainThere)
{
    SBuilding b;
    CGLStraightStairway* below = b.Flight("LOW", -10.0f, 0.0f, 0.0f, 1);
    CGLStraightStairway* above = b.Flight("HIGH", 0.0f, 0.0f, 3.0f, 2);
    CGLElement conveyor;
    conveyor.m_strName = "CONVEYOR";
    conveyor.SetPosition(-3.0f, 3.0f, 0.0f);
    above->SetLowerMode(0);
    below->SetMaxOfAccess(2);
    above->SetMaxOfAccess(1);
    below->SetNextDevice(&conveyor);
    conveyor.SetPreviousDevice(below);
    conveyor.SetNextDevice(above);
    above->SetPreviousDevice(&conveyor);
    below->ValidateParameters();
    above->ValidateParameters();
    EXPECT_FALSE(above->IsLowerJoined());
    int nEnd = -1, nDir = -1;
    EXPECT_EQ(above->FindFlightForFloor(0, nEnd, nDir), above);
    EXPECT_EQ(nEnd, 0);
    EXPECT_EQ(nDir, 0);
    EXPECT_EQ(above->AccessFlight(), above);
    EXPECT_EQ(above->GetAccessCapacity("STAIR"), 1);
    EXPECT_EQ(below->GetAccessCapacity("STAIR"), 2);
    below->SetNextDevice(nullptr);
    above->SetPreviousDevice(nullptr);
}

// Each property reads and writes its own field ("LandingLengthDown" the lower landing's
// length), and the dimension offsets follow the stairway's own table.
TEST(GLStraightStairway, PropertiesReachTheirFieldsAndDimensionOffsetsFollowTheirTable)
{
    CGLStraightStairway s;
    const struct
    {
        const char* pszName;
        double dValue;
        float (CGLStraightStairway::*pfnGet)();
    } floats[] = {
        {"SlopeThickness", 0.21, &CGLStraightStairway::GetSlopeThickness},
        {"HandRailThickness", 0.07, &CGLStraightStairway::GetHandRailThickness},
        {"HandRailHeight", 1.1, &CGLStraightStairway::GetHandRailHeight},
        {"LandingLengthUp", 1.5, &CGLStraightStairway::GetLandingLengthUp},
        {"LandingLengthDown", 0.7, &CGLStraightStairway::GetLandingLengthDown},
    };
    for (const auto& c : floats)
    {
        CMessageParam param;
        param.SetDouble(c.dValue);
        ASSERT_TRUE(SetClassPropertyValue(&s, c.pszName, param)) << c.pszName;
    }
    for (const auto& c : floats)
    {
        CMessageParam out;
        ASSERT_TRUE(GetClassPropertyValue(&s, c.pszName, out)) << c.pszName;
        EXPECT_NEAR(out.GetDouble(), c.dValue, 1e-6) << c.pszName;
        EXPECT_NEAR((s.*c.pfnGet)(), c.dValue, 1e-6) << c.pszName;
    }
    const struct
    {
        const char* pszName;
        int nValue;
        int (CGLStraightStairway::*pfnGet)();
        bool bFlag;
    } ints[] = {
        {"StairwayLowerLanding", 0, &CGLStraightStairway::GetLowerLanding, true},
        {"StairwayUpperLanding", 1, &CGLStraightStairway::GetUpperLanding, true},
        {"StairwayUpperLanding", 0, &CGLStraightStairway::GetUpperLanding, true},
        {"StairwayLowerMode", 1, &CGLStraightStairway::GetLowerMode, false},
        {"StairwayUpperMode", 0, &CGLStraightStairway::GetUpperMode, false},
    };
    for (const auto& c : ints)
    {
        CMessageParam param;
        if (c.bFlag)
            param.SetBool(c.nValue);
        else
            param.SetInt(c.nValue);
        ASSERT_TRUE(SetClassPropertyValue(&s, c.pszName, param)) << c.pszName;
        EXPECT_EQ((s.*c.pfnGet)(), c.nValue) << c.pszName;
    }

    const struct
    {
        int nKind, nFlag;
        float fOffset;
    } offsets[] = {{1, 0, 1.0f},  {2, 0, 1.0f}, {3, 0, 0.0f},  {1, 1, 50.0f}, {2, 1, 10.0f},
                   {3, 1, 10.0f}, {4, 0, 0.0f}, {4, 1, -1.0f}, {0, 1, -1.0f}, {1, 2, -1.0f}};
    for (const auto& c : offsets)
        EXPECT_EQ(s.GetDimensionOffset(c.nKind, c.nFlag), c.fOffset) << c.nKind << " " << c.nFlag;
}
