#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "control/CageSections.h"
#include "devices/conveyors/GLCageStation2.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLCurveCompactSorter.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/GLTray.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/SharedFunctions.h"
#include "platform/Archive.h"
#include "tests/support/NameLists.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
constexpr float kFloatPi = 3.14159265f;

template <class T> T* AddSorterSection(CConveyerModel& model, float fLength)
{
    auto* p = model.Add(new T);
    p->m_pDocument = &model.m_doc;
    p->SetLength(fLength);
    return p;
}

std::vector<CGLTray*> TraysOf(const std::vector<CGLCompactSorter*>& sections)
{
    std::vector<CGLTray*> trays;
    for (CGLCompactSorter* s : sections)
        for (CGLElement* p : s->m_WorkList)
            trays.push_back(static_cast<CGLTray*>(p));
    return trays;
}

int CountOfClass(CConveyerModel& model, const CRuntimeClass* pClass)
{
    int n = 0;
    for (CGLElement* p : model.m_doc.GetElements())
        n += p->IsKindOf(pClass) ? 1 : 0;
    return n;
}
} // namespace

TEST(CGLCurveCompactSorter, AnglesGoInFiveDegreeStepsAndTheLengthFollowsTheArc)
{
    CGLLeftCurveCompactSorter left;
    EXPECT_NEAR(left.m_fLength, kFloatPi, 1e-5);
    EXPECT_EQ(left.GetSectionKind(), 2);
    const std::pair<float, float> aAngles[] = {
        {0.0f, 5.0f}, {7.0f, 10.0f}, {181.0f, 180.0f}, {-30.0f, 30.0f}};
    for (auto [fIn, fOut] : aAngles)
    {
        left.SetAngle(fIn);
        EXPECT_FLOAT_EQ(left.GetAngle(), fOut) << fIn;
        EXPECT_NEAR(left.m_fLength, fOut / 180.0f * 2.0f * kFloatPi, 1e-5) << fIn;
    }
    left.SetRadius(3.0f); // the transport's Length field follows the new radius at once
    EXPECT_NEAR(left.m_fLength, left.GetLength(), 1e-6);
    left.SetLength(99.0f);
    EXPECT_NEAR(left.m_fLength, 30.0f / 180.0f * 3.0f * kFloatPi, 1e-5);

    CGLUpCurveCompactSorter up;
    EXPECT_NEAR(up.m_fLength, 1.1780972f, 1e-6);
    CGLVerticalCompactSorter vertical;
    vertical.SetAngle(45.0f);
    EXPECT_EQ(vertical.GetAngle(), 0.0f);
    EXPECT_EQ(vertical.GetSectionKind(), 1);
}

// The arc's length A / 180 x R x pi in single precision: the climbing curve takes pi in double
// precision, so some arcs come out one step of the float apart. Angle and radius set by the
// dimension editing.
TEST(CGLCurveCompactSorter, TheClimbingCurveTakesPiInDoublePrecision)
{
    struct SCase
    {
        float fAngle, fRadius;
        float fPlane; // left, right and down curve
        float fUp;
    };
    const SCase aCases[] = {
        {5.0f, 1.0f, 0.0872664675f, 0.0872664601f},
        {5.0f, 0.5f, 0.0436332338f, 0.04363323f},
        {90.0f, 0.75f, 1.1780972f, 1.1780972f},
    };
    for (const SCase& c : aCases)
    {
        CGLLeftCurveCompactSorter left;
        CGLRightCurveCompactSorter right;
        CGLDownCurveCompactSorter down;
        CGLUpCurveCompactSorter up;
        for (CGLCompactSorter* p :
             std::initializer_list<CGLCompactSorter*>{&left, &right, &down, &up})
        {
            GetSetShapeValue(1, 10, c.fAngle, p);
            GetSetShapeValue(1, 9, c.fRadius, p);
            p->SetLength(0.0f);
            const float fWanted = p == &up ? c.fUp : c.fPlane;
            EXPECT_EQ(p->GetLength(), fWanted) << p->GetSectionKind() << " at " << c.fAngle;
            EXPECT_EQ(p->m_fLength, fWanted) << p->GetSectionKind() << " at " << c.fAngle;
        }
    }
}

TEST(CGLCurveCompactSorter, OutletPortsOfTheCurvesAndTheSharedInletPort)
{
    struct SCase
    {
        CGLCompactSorter* pSection;
        float x, h, z, fYaw, fPitch;
    };
    CGLLeftCurveCompactSorter left;
    CGLRightCurveCompactSorter right;
    CGLUpCurveCompactSorter up;
    CGLDownCurveCompactSorter down;
    CGLCompactSorter straight;
    straight.SetLength(3.0f);
    const float H = 0.1f;
    const SCase aCases[] = {
        {&left, 2.0f, H, -2.0f, 90.0f, 0.0f},
        {&right, 2.0f, H, 2.0f, -90.0f, 0.0f},
        {&up, 0.75f - H / 2.0f, 0.75f - H / 2.0f + H, 0.0f, 0.0f, 90.0f},
        {&down, H / 2.0f + 0.75f, H - (H / 2.0f + 0.75f), 0.0f, 0.0f, -90.0f},
        {&straight, 3.0f, H, 0.0f, 0.0f, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        float x = 0, h = 0, z = 0, aTurn[4] = {};
        ASSERT_EQ(c.pSection->GetOutletGeometry(&x, &h, &z, aTurn), 1);
        EXPECT_NEAR(x, c.x, 1e-5) << c.pSection->GetSectionKind();
        EXPECT_NEAR(h, c.h, 1e-5) << c.pSection->GetSectionKind();
        EXPECT_NEAR(z, c.z, 1e-5) << c.pSection->GetSectionKind();
        EXPECT_FLOAT_EQ(aTurn[2], c.fYaw) << c.pSection->GetSectionKind();
        EXPECT_FLOAT_EQ(aTurn[3], c.fPitch) << c.pSection->GetSectionKind();
        ASSERT_EQ(c.pSection->GetInletGeometry(&x, &h, &z, aTurn), 1);
        EXPECT_EQ(x, 0.0f);
        EXPECT_FLOAT_EQ(h, H);
        EXPECT_FLOAT_EQ(aTurn[2], 180.0f);
        // Port 0 is the one port: the view's touch asking another kind gets none.
        EXPECT_EQ(c.pSection->GetOutletGeometryOfKind(0, &x, &h, &z, aTurn), 1);
        EXPECT_NEAR(x, c.x, 1e-5) << c.pSection->GetSectionKind();
        EXPECT_EQ(c.pSection->GetOutletGeometryOfKind(1, &x, &h, &z, aTurn), 0);
        EXPECT_EQ(c.pSection->GetInletGeometryOfKind(1, &x, &h, &z, aTurn), 0);
    }
}

// The bent sections add their arc's two settings to the straight section's list; the plane curves
// and the falling one also show the track and arrow switches under short names (the speed they
// ask for again keeps its one row).
TEST(CGLCurveCompactSorter, PropertiesAddTheArcToTheStraightSectionsList)
{
    CGLCompactSorter straight;
    const std::vector<std::string> base = PropertyNames(straight);
    CGLLeftCurveCompactSorter left;
    CGLRightCurveCompactSorter right;
    CGLDownCurveCompactSorter down;
    CGLUpCurveCompactSorter up;
    const std::vector<std::string> aPlane = {"Angle", "Radius", "Track", "Arrow"};
    const std::vector<std::string> aUp = {"Angle", "Radius"};
    const std::pair<CGLCompactSorter*, const std::vector<std::string>*> aCases[] = {
        {&left, &aPlane}, {&right, &aPlane}, {&down, &aPlane}, {&up, &aUp}};
    for (auto [pSection, pAdded] : aCases)
    {
        std::vector<std::string> expected = base;
        expected.insert(expected.end(), pAdded->begin(), pAdded->end());
        EXPECT_EQ(PropertyNames(*pSection), expected) << pSection->GetSectionKind();
        CMessageParam value;
        value.SetFloat(7.0f);
        ASSERT_TRUE(SetClassPropertyValue(pSection, "Angle", value));
        EXPECT_FLOAT_EQ(pSection->GetAngle(), 10.0f);
        value.SetFloat(1.25f);
        ASSERT_TRUE(SetClassPropertyValue(pSection, "Radius", value));
        EXPECT_FLOAT_EQ(pSection->GetRadius(), 1.25f);
    }
    // Track and Arrow are the same switches as TrackVisible and ArrowVisible.
    CMessageParam flag;
    for (const char* psz : {"TrackVisible", "ArrowVisible"})
    {
        flag.SetBool(1);
        ASSERT_TRUE(SetClassPropertyValue(&left, psz, flag));
    }
    flag.SetBool(0);
    ASSERT_TRUE(SetClassPropertyValue(&left, "Track", flag));
    ASSERT_TRUE(GetClassPropertyValue(&left, "TrackVisible", flag));
    EXPECT_FALSE(flag.GetBool());
    ASSERT_TRUE(GetClassPropertyValue(&left, "ArrowVisible", flag));
    EXPECT_TRUE(flag.GetBool());
    flag.SetBool(0);
    ASSERT_TRUE(SetClassPropertyValue(&left, "Arrow", flag));
    ASSERT_TRUE(GetClassPropertyValue(&left, "ArrowVisible", flag));
    EXPECT_FALSE(flag.GetBool());
}

TEST(CGLCurveCompactSorter, RecordKeepsAngleAndRadiusAndTheStraightPart)
{
    CGLRightCurveCompactSorter curve;
    curve.SetAngle(45.0f);
    curve.SetRadius(1.5f);
    curve.SetAttachSide(2);
    const std::vector<std::uint8_t> aBytes = StoreRecord(curve);
    CGLRightCurveCompactSorter copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_FLOAT_EQ(copy.GetAngle(), 45.0f);
    EXPECT_FLOAT_EQ(copy.GetRadius(), 1.5f);
    EXPECT_EQ(copy.GetAttachSide(), 2);
    EXPECT_NEAR(copy.m_fLength, curve.m_fLength, 1e-6);
    std::vector<std::uint8_t> aShort(aBytes.begin(), aBytes.end() - 2);
    CGLRightCurveCompactSorter damaged;
    EXPECT_THROW(LoadRecord(damaged, aShort), CArchiveException);
}

TEST(CGLCompactSorter, TraysFillAClosedChainEvenlyAcrossSections)
{
    CConveyerModel model;
    std::vector<CGLCompactSorter*> sections = {AddSorterSection<CGLCompactSorter>(model, 4.0f),
                                               AddSorterSection<CGLCompactSorter>(model, 3.0f),
                                               AddSorterSection<CGLCompactSorter>(model, 3.0f)};
    for (std::size_t i = 0; i < 3; ++i)
        CConveyerModel::Link(sections[i], sections[(i + 1) % 3]);
    EXPECT_FLOAT_EQ(sections[1]->GetChainLength(), 10.0f);
    EXPECT_EQ(sections[0]->GenerateTrays(0.75, 0.3, 0.2, 0.1, 3), 13);
    const std::vector<CGLTray*> trays = TraysOf(sections);
    ASSERT_EQ(trays.size(), 13u);
    std::vector<float> aAlong;
    for (CGLTray* t : trays)
    {
        float fOffset = 0.0f;
        for (CGLCompactSorter* s : sections)
            if (s == t->GetParentDevice())
                break;
            else
                fOffset += s->m_fLength;
        aAlong.push_back(fOffset + t->GetLocalX());
        EXPECT_EQ(t->GetName().rfind("CGLTray_", 0), 0u);
        EXPECT_FLOAT_EQ(t->m_fLength, 0.2f);
        EXPECT_FLOAT_EQ(t->m_fWidth, 0.3f);
        EXPECT_FLOAT_EQ(t->m_fPositionZ, 0.1f); // the tray height
    }
    std::sort(aAlong.begin(), aAlong.end());
    for (std::size_t i = 0; i < aAlong.size(); ++i)
        EXPECT_NEAR(aAlong[i], 0.1f + static_cast<float>(i) * 10.0f / 13.0f, 1e-4) << i;

    // Deleting from any section removes every tray once.
    EXPECT_EQ(sections[2]->DeleteAllTrays(sections[2]), 1);
    EXPECT_TRUE(TraysOf(sections).empty());
    model.Step();
    EXPECT_EQ(CountOfClass(model, RUNTIME_CLASS(CGLTray)), 0);

    // A chain shorter than the pitch, or a tray of no size, is refused.
    CConveyerModel small;
    CGLCompactSorter* pShort = AddSorterSection<CGLCompactSorter>(small, 0.5f);
    EXPECT_EQ(pShort->GenerateTrays(0.75, 0.3, 0.2, 0.1, 1), 0);
    EXPECT_EQ(pShort->GenerateTrays(0.25, 0.0, 0.2, 0.1, 1), 0);
    EXPECT_TRUE(pShort->m_WorkList.empty());
}

// A section shorter than the distance to the next tray position still makes that tray, which
// goes on to the following section: the chain keeps its one pitch and gets no tray more.
TEST(CGLCompactSorter, ATrayPastAShortSectionGoesOnToTheNextAtTheSamePitch)
{
    CConveyerModel model;
    std::vector<CGLCompactSorter*> sections = {AddSorterSection<CGLCompactSorter>(model, 4.0f),
                                               AddSorterSection<CGLCompactSorter>(model, 0.05f),
                                               AddSorterSection<CGLCompactSorter>(model, 5.95f)};
    for (std::size_t i = 0; i < 3; ++i)
        CConveyerModel::Link(sections[i], sections[(i + 1) % 3]);
    const float fChain = sections[0]->GetChainLength();
    ASSERT_NEAR(fChain, 10.0f, 1e-5);
    EXPECT_EQ(sections[0]->GenerateTrays(0.75, 0.3, 0.2, 0.1, 1), 13);
    std::vector<float> aAlong;
    for (CGLTray* t : TraysOf(sections))
    {
        float fOffset = 0.0f;
        for (CGLCompactSorter* s : sections)
            if (s == t->GetParentDevice())
                break;
            else
                fOffset += s->m_fLength;
        EXPECT_LT(t->GetLocalX(), t->GetParentDevice()->m_fLength);
        aAlong.push_back(fOffset + t->GetLocalX());
    }
    ASSERT_EQ(aAlong.size(), 13u);
    EXPECT_TRUE(sections[1]->m_WorkList.empty()) << "no position falls on the short section";
    std::sort(aAlong.begin(), aAlong.end());
    for (std::size_t i = 0; i < aAlong.size(); ++i)
        EXPECT_NEAR(aAlong[i], 0.1f + static_cast<float>(i) * fChain / 13.0f, 1e-4) << i;
}

// The tray dialog sets the putting and conveying speeds on the section it was opened for, and the
// whole chain takes them with its trays: a tray whose place falls on the end of one section and
// so goes on to the start of the next carries the chain's putting speed as every other tray.
TEST(CGLCompactSorter, EveryGeneratedTrayPutsAtTheSpeedSetForTheChain)
{
    CConveyerModel model;
    // 2.1 + 2.9 = 5.0 at a pitch of 0.5: the fifth tray of the first section falls on its end.
    std::vector<CGLCompactSorter*> sections = {AddSorterSection<CGLCompactSorter>(model, 2.1f),
                                               AddSorterSection<CGLCompactSorter>(model, 2.9f)};
    CConveyerModel::Link(sections[0], sections[1]);
    CConveyerModel::Link(sections[1], sections[0]);
    sections[0]->SetPuttingSpeed(0.3f);
    sections[0]->SetSpeed(1.25f);
    ASSERT_EQ(sections[0]->GenerateTrays(0.5, 0.3, 0.2, 0.1, 3), 10);
    const std::vector<CGLTray*> trays = TraysOf(sections);
    ASSERT_EQ(trays.size(), 10u);
    EXPECT_EQ(sections[1]->m_WorkList.size(), 6u); // one of them from the first section's end
    for (CGLTray* t : trays)
        EXPECT_FLOAT_EQ(t->GetPuttingSpeed(), 0.3f) << t->GetName() << " at " << t->GetLocalX();
    for (CGLCompactSorter* s : sections)
    {
        EXPECT_FLOAT_EQ(s->GetPuttingSpeed(), 0.3f);
        EXPECT_FLOAT_EQ(s->GetSpeed(), 1.25f);
    }
}

TEST(CGLCompactSorter, TheChainLengthIsSummedFromTheFarEndInSinglePrecision)
{
    // 1.1 + (2.2 + 3.3) in single precision is 6.6; summed the other way it comes out one step
    // above, and a nominal pitch of 2.2 would then fit three times instead of twice.
    CConveyerModel model;
    std::vector<CGLCompactSorter*> sections = {AddSorterSection<CGLCompactSorter>(model, 1.1f),
                                               AddSorterSection<CGLCompactSorter>(model, 2.2f),
                                               AddSorterSection<CGLCompactSorter>(model, 3.3f)};
    for (std::size_t i = 0; i < 3; ++i)
        CConveyerModel::Link(sections[i], sections[(i + 1) % 3]);
    const volatile float f1 = 1.1f, f2 = 2.2f, f3 = 3.3f;
    const float fFromFarEnd = f1 + (f2 + f3);
    EXPECT_EQ(sections[0]->GetChainLength(), fFromFarEnd);
    EXPECT_EQ(sections[0]->GetChainLength(), 6.6f);
    EXPECT_EQ(static_cast<int>(sections[0]->GetChainLength() / 2.2), 2);

    // An open chain asked from its middle: upstream part, less the middle, plus downstream part.
    CConveyerModel open;
    std::vector<CGLCompactSorter*> line = {AddSorterSection<CGLCompactSorter>(open, 3.3f),
                                           AddSorterSection<CGLCompactSorter>(open, 2.2f),
                                           AddSorterSection<CGLCompactSorter>(open, 1.1f)};
    CConveyerModel::Link(line[0], line[1]);
    CConveyerModel::Link(line[1], line[2]);
    const float fUp = f2 + f3, fDown = f2 + f1;
    EXPECT_EQ(line[1]->GetChainLength(), fUp - f2 + fDown);
}

TEST(CGLCompactSorter, OutletsStandInGroupsWithACageStationBehindEach)
{
    CConveyerModel model;
    CGLCompactSorter* pSection = AddSorterSection<CGLCompactSorter>(model, 10.0f);
    model.m_doc.SetActiveLayers(0x0Cu); // new elements go on the lowest active layer
    ASSERT_EQ(pSection->CreateOutlets(1, 1, 1.0, 0.2, 0.5, 1.0, 0.0, 1, 3, 3), 1);
    std::vector<CGLElement*> aOutlets;
    for (CGLElement* p : model.m_doc.GetElements())
        if (p->IsKindOf(RUNTIME_CLASS(CGLSorterOutputSection)))
            aOutlets.push_back(p);
    ASSERT_EQ(aOutlets.size(), 30u); // 15 on each side
    std::vector<float> aAlong;
    for (CGLElement* p : aOutlets)
    {
        EXPECT_EQ(p->GetName().rfind("CMPTCT_OUTPUT_", 0), 0u);
        ASSERT_NE(p->m_pNextDevice, nullptr);
        CGLElement* pCage = p->m_pNextDevice->GetParentDevice();
        ASSERT_NE(pCage, nullptr);
        EXPECT_TRUE(pCage->IsKindOf(RUNTIME_CLASS(CGLCageStation2)));
        EXPECT_EQ(pCage->GetName().rfind("CAGE_STATION2_", 0), 0u);
        EXPECT_EQ(p->GetLayer(), 0x04u);
        EXPECT_EQ(pCage->GetLayer(), 0x04u);
        EXPECT_EQ(p->m_pNextDevice->GetLayer(), 0x04u); // the station's input section with it
        if (p->m_fPositionY > 0.0f)
            aAlong.push_back(p->GetLocalX());
    }
    // Each station's input section is entered 0.4 of the station's length (d = 1) before the
    // station's base point.
    for (CGLElement* p : aOutlets)
    {
        CGLElement* pIn = p->m_pNextDevice;
        float bx = 0, bz = 0, by = 0, ex = 0, ez = 0, ey = 0;
        pIn->GetParentDevice()->GetLabelPosition(&bx, &bz, &by);
        pIn->GetBoxMin(&ex, &ez, &ey);
        EXPECT_NEAR(ex - bx, -0.4f, 1e-5);
        EXPECT_NEAR(ez - bz, 0.0f, 1e-5);
        EXPECT_NEAR(ey - by, 0.0f, 1e-5);
    }
    std::sort(aAlong.begin(), aAlong.end());
    const float aFirst[] = {1.25f, 1.75f, 2.25f, 2.95f, 3.45f, 3.95f, 4.65f};
    for (std::size_t i = 0; i < std::size(aFirst); ++i)
        EXPECT_NEAR(aAlong[i], aFirst[i], 1e-5) << i;

    // Curved and vertical sections take no outlets; no side chosen is refused too.
    CGLLeftCurveCompactSorter* pCurve = AddSorterSection<CGLLeftCurveCompactSorter>(model, 0.0f);
    CGLVerticalCompactSorter* pUp = AddSorterSection<CGLVerticalCompactSorter>(model, 2.0f);
    EXPECT_EQ(pCurve->CreateOutlets(1, 0, 0.0, 0.2, 0.5, 1.0, 0.0, 0, 3, 1), 0);
    EXPECT_EQ(pUp->CreateOutlets(1, 0, 0.0, 0.2, 0.5, 1.0, 0.0, 0, 3, 1), 0);
    EXPECT_EQ(pSection->CreateOutlets(0, 0, 0.0, 0.2, 0.5, 1.0, 0.0, 0, 3, 1), 0);

    pSection->DeleteOutlets();
    EXPECT_EQ(CountOfClass(model, RUNTIME_CLASS(CGLSorterOutputSection)), 0);
    EXPECT_EQ(CountOfClass(model, RUNTIME_CLASS(CGLCageStation2)), 0);
}

// The cage stations stand d * 5/6 out from the centre line, further out by the tray's width on
// the side the trays hang over (or by half its overhang each side for side 2), tilted down by
// the angle and turned square to the section, wherever the section stands and heads.
TEST(CGLCompactSorter, CageStationsStandClearOfTheTraysBesideATurnedSection)
{
    struct
    {
        int nAttachSide;
        double zA, zB;
    } const aCases[] = {
        {0, -5.0 / 6.0 - 0.5, 5.0 / 6.0},
        {1, -5.0 / 6.0, 5.0 / 6.0 + 0.5},
        {2, -5.0 / 6.0 - 0.15, 5.0 / 6.0 + 0.15},
    };
    const double dTurn = 30.0 * kFloatPi / 180.0, e = 20.0 * kFloatPi / 180.0;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nAttachSide);
        CConveyerModel model;
        CGLCompactSorter* pSection = AddSorterSection<CGLCompactSorter>(model, 4.0f);
        pSection->SetPosition(1.0f, 0.5f, 2.0f);
        pSection->SetRotationZ(30.0f);
        pSection->SetAttachSide(c.nAttachSide);
        auto* pTray = model.Add(new CGLTray);
        pTray->m_fWidth = 0.5f;
        pTray->m_fLength = 0.3f;
        ASSERT_EQ(pSection->PlaceTray(pTray, 3.0f), 1);
        // One outlet a side at 1.0 + 0.25: a = 1, c = 0.5, b = 0.2, d = 1, tilted 20 degrees.
        ASSERT_EQ(pSection->CreateOutlets(1, 1, 1.0, 2.0, 0.5, 1.0, -20.0, 0, 3, 1), 1);
        const double y = -0.5 * std::sin(e) - 0.1; // d/2 down the tilt, less half the width
        int nSides = 0;
        for (CGLElement* p : model.m_doc.GetElements())
        {
            if (!p->IsKindOf(RUNTIME_CLASS(CGLSorterOutputSection)))
                continue;
            const bool bSideB = p->m_fPositionY > 0.0f;
            ++nSides;
            EXPECT_EQ(p->GetParentDevice(), pSection);
            EXPECT_NEAR(p->GetLocalX(), 1.25f, 1e-5);
            EXPECT_NEAR(p->m_fPositionY, bSideB ? 0.1f : -0.1f, 1e-5);
            EXPECT_NEAR(p->m_fPositionZ, bSideB ? y : 0.0, 1e-5);
            CGLElement* pCage = p->m_pNextDevice->GetParentDevice();
            const double z = bSideB ? c.zB : c.zA;
            // The section's frame turned by 30 degrees: +x runs to (cos, -sin), +z to (sin, cos).
            EXPECT_NEAR(pCage->GetLocalX(), 1.0 + 1.25 * std::cos(dTurn) + z * std::sin(dTurn),
                        1e-4);
            EXPECT_NEAR(pCage->m_fPositionY, 2.0 - 1.25 * std::sin(dTurn) + z * std::cos(dTurn),
                        1e-4);
            EXPECT_NEAR(pCage->m_fPositionZ, 0.1 + 0.5 + y, 1e-4); // the section's height on top
            EXPECT_FLOAT_EQ(pCage->m_fRotationZ, bSideB ? -60.0f : 120.0f);
            EXPECT_FLOAT_EQ(pCage->m_fRotationY, -20.0f);
            EXPECT_FLOAT_EQ(pCage->m_fWidth, 0.5f);
            EXPECT_FLOAT_EQ(pCage->m_fLength, 1.0f);
        }
        EXPECT_EQ(nSides, 2);
    }
}

TEST(CGLCompactSorter, AnInsertedSectionJoinsTheEndOfOneToTheStartOfTheOther)
{
    CConveyerModel model;
    CGLCompactSorter* pA = AddSorterSection<CGLCompactSorter>(model, 2.0f);
    CGLCompactSorter* pB = AddSorterSection<CGLCompactSorter>(model, 2.0f);
    pA->SetPuttingSpeed(0.9f);
    pB->SetPosition(5.0f, -1.0f, 0.0f); // 3 further along and 1 lower
    model.m_doc.SetActiveLayers(0x02u);
    CGLCompactSorter* pNew = CGLCompactSorter::InsertSectionBetween(pA, pB);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pA->m_pNextDevice, pNew);
    EXPECT_EQ(pNew->m_pNextDevice, pB);
    EXPECT_NEAR(pNew->m_fLength, std::sqrt(10.0f), 1e-5);
    EXPECT_NEAR(pNew->m_fRotationY, -std::atan(1.0f / 3.0f) * 57.29578f, 1e-3);
    EXPECT_NEAR(pNew->m_fRotationZ, 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(pNew->GetPuttingSpeed(), 0.9f);
    EXPECT_EQ(pNew->GetName().rfind("COMPACT_SORTER_", 0), 0u);
    EXPECT_EQ(model.m_doc.FindElementByName(pNew->GetName()), pNew);
    EXPECT_EQ(pNew->GetLayer(), 0x02u);
}

// The inserted section is made like the section it leaves from: its width, height, tray side
// and speeds, standing at that section's height, in the sorter's own colours.
TEST(CGLCompactSorter, AnInsertedSectionTakesTheSizeAndSpeedsOfTheSectionBefore)
{
    CConveyerModel model;
    CGLCompactSorter* pA = AddSorterSection<CGLCompactSorter>(model, 2.0f);
    CGLCompactSorter* pB = AddSorterSection<CGLCompactSorter>(model, 2.0f);
    pA->SetPosition(0.0f, 0.5f, 0.0f);
    pA->m_fWidth = 0.4f;
    pA->m_fHeight = 0.15f;
    pA->SetAttachSide(2);
    pA->SetConveyerSpeed(1.5f);
    pA->SetPuttingSpeed(0.7f);
    pA->SetColor1(0.1f, 0.2f, 0.3f);
    pA->SetBraceLine(1);
    pB->SetPosition(5.0f, 0.5f, 0.0f);
    pB->m_fHeight = 0.15f; // its top as high as A's
    CGLCompactSorter* pNew = CGLCompactSorter::InsertSectionBetween(pA, pB);
    ASSERT_NE(pNew, nullptr);
    EXPECT_FLOAT_EQ(pNew->m_fWidth, 0.4f);
    EXPECT_FLOAT_EQ(pNew->m_fHeight, 0.15f);
    EXPECT_EQ(pNew->GetAttachSide(), 2);
    EXPECT_FLOAT_EQ(pNew->GetConveyerSpeed(), 1.5f);
    EXPECT_FLOAT_EQ(pNew->GetPuttingSpeed(), 0.7f);
    EXPECT_NEAR(pNew->m_fPositionZ, 0.5f, 1e-5) << "A's top, less A's height";
    EXPECT_NEAR(pNew->GetLocalX(), 2.0f, 1e-5);
    EXPECT_NEAR(pNew->m_fLength, 3.0f, 1e-5);
    EXPECT_EQ(pNew->GetBraceLine(), 0);
    EXPECT_FLOAT_EQ(pNew->m_fColor1R, 0.7f);
    EXPECT_FLOAT_EQ(pNew->m_fColor1B, 0.7f);
}

TEST(CGLCompactSorter, AnInsertedSectionTurnsOntoTheStartOfTheNextSection)
{
    // The heading h is the angle between the X axis and the floor projection of P1 -> P2; it is
    // +h when P1 + (l cos h, 0, -l sin h) reaches P2 and -h otherwise, so the new section ends
    // where the next one starts either way.
    for (const float fDepth : {-4.0f, 4.0f})
    {
        SCOPED_TRACE(fDepth);
        CConveyerModel model;
        CGLCompactSorter* pA = AddSorterSection<CGLCompactSorter>(model, 2.0f);
        CGLCompactSorter* pB = AddSorterSection<CGLCompactSorter>(model, 2.0f);
        pB->SetPosition(5.0f, 0.0f, fDepth); // A ends at x 2: (3, 0, depth) further on
        CVect3f aStart, aEnd, bStart, bEnd;
        pA->GetTrackEnds(aStart, aEnd);
        pB->GetTrackEnds(bStart, bEnd);
        float p1[3] = {}, p2[3] = {};
        pA->ProjectToScreen(nullptr, aEnd.x, aEnd.y, aEnd.z, &p1[0], &p1[1], &p1[2]);
        pB->ProjectToScreen(nullptr, bStart.x, bStart.y, bStart.z, &p2[0], &p2[1], &p2[2]);
        ASSERT_NEAR(std::fabs(p2[2] - p1[2]), 4.0f, 1e-5);

        CGLCompactSorter* pNew = CGLCompactSorter::InsertSectionBetween(pA, pB);
        ASSERT_NE(pNew, nullptr);
        EXPECT_NEAR(pNew->m_fLength, 5.0f, 1e-5);
        EXPECT_NEAR(pNew->m_fRotationY, 0.0f, 1e-4);
        // (3, 0, -4) is reached by +53.13 degrees, (3, 0, 4) by -53.13.
        EXPECT_NEAR(pNew->m_fRotationZ, p2[2] < p1[2] ? 53.130102f : -53.130102f, 1e-3);
        // The check left the turn by h about the height axis in the global axes.
        EXPECT_NEAR(GlobalAxisX.x, 0.6, 1e-6);
        EXPECT_NEAR(GlobalAxisX.z, 0.8, 1e-6);
        EXPECT_NEAR(GlobalAxisZ.x, -0.8, 1e-6);
        EXPECT_NEAR(GlobalAxisY.y, 1.0, 0.0);
        CVect3f start, end;
        pNew->GetTrackEnds(start, end);
        float e[3] = {};
        pNew->ProjectToScreen(nullptr, end.x, end.y, end.z, &e[0], &e[1], &e[2]);
        EXPECT_NEAR(e[0], p2[0], 1e-4);
        EXPECT_NEAR(e[1], p2[1], 1e-4);
        EXPECT_NEAR(e[2], p2[2], 1e-4);
    }
    ResetGlobalAxes();
}

TEST(CGLCompactSorter, DimensionsBraceLineAndTheTrayCommand)
{
    CGLLeftCurveCompactSorter curve;
    EXPECT_FLOAT_EQ(curve.GetDimensionOffset(9, 0), curve.m_fWidth);
    EXPECT_FLOAT_EQ(curve.GetDimensionOffset(10, 1), 180.0f);
    EXPECT_FLOAT_EQ(curve.GetDimensionOffset(1, 1), 50.0f);
    EXPECT_FLOAT_EQ(curve.GetDimensionOffset2(1, 9, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.GetDimensionOffset2(0, 9, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.GetDimensionOffset2(1, 10, 42.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.GetDimensionOffset2(0, 10, 0.0f), 45.0f);
    CGLCompactSorter straight;
    straight.GetDimensionOffset2(1, 9, 5.0f);
    EXPECT_EQ(straight.GetDimensionOffset2(0, 9, 0.0f), 0.0f);
    EXPECT_EQ(straight.SetBraceLine(1), 0);
    EXPECT_EQ(straight.SetBraceLine(0), 1);

    // 33218 offers a new tray to the selected section; with nothing selected nothing happens.
    CConveyerModel model;
    CGLCompactSorter* pSection = AddSorterSection<CGLCompactSorter>(model, 2.0f);
    EXPECT_TRUE(CQoremuDoc::IsCreationCommand(33218));
    ASSERT_TRUE(model.m_doc.OnCreationCommand(33218));
    EXPECT_EQ(CountOfClass(model, RUNTIME_CLASS(CGLTray)), 0);
    model.m_doc.SelectElement(pSection);
    pSection->SetSpeed(0.75f);
    ASSERT_FLOAT_EQ(pSection->GetSpeed(), 0.75f);
    ASSERT_TRUE(model.m_doc.OnCreationCommand(33218));
    ASSERT_EQ(pSection->m_WorkList.size(), 1u);
    EXPECT_EQ(pSection->m_WorkList[0]->GetName().rfind("Tray_", 0), 0u);
    EXPECT_EQ(pSection->m_WorkList[0]->GetLocalX(), 0.0f);
    EXPECT_FLOAT_EQ(pSection->m_WorkList[0]->m_fSpeed, 0.75f); // it runs at its section's speed

    // The section's popup carries the tray command.
    CScopedMenuRecorder recorder;
    pSection->ShowContextMenu();
    ASSERT_EQ(recorder.GetTracked().size(), 1u);
    const CMemoryMenu& menu = *recorder.GetTracked()[0].m_pMenu;
    bool bHasTray = false;
    for (int i = 0; i < menu.GetItemCount(); ++i)
        bHasTray = bHasTray || menu.GetItemId(i) == 33218;
    EXPECT_TRUE(bHasTray);
}

TEST(CGLCompactSorter, SelectionCommandsAddInletsAndOutletsAndClearTraysAndOutlets)
{
    CConveyerModel model;
    CGLCompactSorter* pSection = AddSorterSection<CGLCompactSorter>(model, 4.0f);
    CQoremuDoc& doc = model.m_doc;
    for (unsigned n : {33219u, 33220u, 33223u, 33226u})
        EXPECT_TRUE(CQoremuDoc::IsCreationCommand(n)) << n;
    doc.SelectElement(pSection);
    ASSERT_TRUE(doc.OnCreationCommand(33219));
    ASSERT_TRUE(doc.OnCreationCommand(33220));
    const CRuntimeClass* pInletClass = CRuntimeRegistry::Global().Find("CGLSorterInputSection");
    ASSERT_EQ(CountOfClass(model, pInletClass), 1);
    ASSERT_EQ(CountOfClass(model, RUNTIME_CLASS(CGLSorterOutputSection)), 1);
    for (CGLElement* p : doc.GetElements())
        if (p->IsKindOf(pInletClass))
        {
            EXPECT_EQ(p->GetName().rfind("CMPCT_INPUT_", 0), 0u);
            EXPECT_EQ(p->GetParentDevice(), pSection);
        }
    EXPECT_NE(pSection->GetOutlet(0), nullptr);
    EXPECT_EQ(pSection->GetOutlet(0)->GetName().rfind("CMPTCT_OUTPUT_", 0), 0u);

    // Clearing acts on the one selected section at once, without a step.
    ASSERT_GT(pSection->GenerateTrays(0.5, 0.3, 0.2, 0.1, 1), 0);
    doc.SetModifiedFlag(false);
    doc.OnCreationCommand(33223);
    EXPECT_EQ(CountOfClass(model, RUNTIME_CLASS(CGLTray)), 0);
    EXPECT_TRUE(doc.IsModified());
    doc.OnCreationCommand(33226);
    EXPECT_EQ(CountOfClass(model, RUNTIME_CLASS(CGLSorterOutputSection)), 0);
    EXPECT_EQ(pSection->GetOutlet(0), nullptr);
}

// Clearing asks for exactly one selected element: with a second one selected the sorter keeps
// its trays and outlets and the model is not marked changed.
TEST(CGLCompactSorter, ClearingWithTwoElementsSelectedDoesNothing)
{
    CConveyerModel model;
    CGLCompactSorter* pSection = AddSorterSection<CGLCompactSorter>(model, 4.0f);
    CGLCompactSorter* pOther = AddSorterSection<CGLCompactSorter>(model, 3.0f);
    CQoremuDoc& doc = model.m_doc;
    doc.SelectElement(pSection);
    ASSERT_TRUE(doc.OnCreationCommand(33220));
    ASSERT_GT(pSection->GenerateTrays(0.5, 0.3, 0.2, 0.1, 1), 0);
    const int nTrays = CountOfClass(model, RUNTIME_CLASS(CGLTray));
    doc.SelectElement(pOther);
    doc.SetModifiedFlag(false);
    for (unsigned nCommand : {33223u, 33226u})
    {
        SCOPED_TRACE(nCommand);
        doc.OnCreationCommand(nCommand);
        EXPECT_EQ(CountOfClass(model, RUNTIME_CLASS(CGLTray)), nTrays);
        EXPECT_NE(pSection->GetOutlet(0), nullptr);
        EXPECT_FALSE(doc.IsModified());
    }
}

// Each outlet's cage station is made to the outlet's size: its input and output sections a fifth
// of its length deep and as wide as the outlet's pitch, its cage pallet lying across it; it takes
// the cage count asked for (below 2 it keeps its own), does no storing, and joins the model before
// its output section, which feeds its input section.
TEST(CGLCompactSorter, EachOutletsCageStationIsMadeToTheOutletsSize)
{
    struct Case
    {
        int nCageCount, nWantCount;
    };
    for (const Case& c : {Case{3, 3}, Case{1, 5}})
    {
        SCOPED_TRACE(c.nCageCount);
        CConveyerModel model;
        CGLCompactSorter* pSection = AddSorterSection<CGLCompactSorter>(model, 3.0f);
        ASSERT_EQ(pSection->CreateOutlets(1, 0, 1.0, 2.0, 0.5, 1.5, 0.0, 0, c.nCageCount, 1), 1);
        CGLElement* pOutlet = pSection->GetOutlet(0);
        ASSERT_NE(pOutlet, nullptr);
        EXPECT_EQ(pSection->GetOutlet(1), nullptr); // one group of one on side A
        ASSERT_NE(pOutlet->m_pNextDevice, nullptr);
        auto* pCage = dynamic_cast<CGLCageStation2*>(pOutlet->m_pNextDevice->GetParentDevice());
        ASSERT_NE(pCage, nullptr);
        EXPECT_EQ(pCage->GetDePalletCount(), c.nWantCount);
        EXPECT_EQ(pCage->GetNyukoFunction(), 0);
        CGLElement* pIn = pCage->GetInputSection();
        CGLElement* pOut = pCage->GetOutputSection();
        CGLElement* pPallet = pCage->GetHeldObject1();
        ASSERT_NE(pIn, nullptr);
        ASSERT_NE(pOut, nullptr);
        ASSERT_NE(pPallet, nullptr);
        EXPECT_EQ(pOutlet->m_pNextDevice, pIn);
        EXPECT_EQ(pIn->m_pPreviousDevice, pOutlet);
        for (CGLElement* p : {pIn, pOut})
        {
            EXPECT_NEAR(p->GetLength(), 0.3f, 1e-6f);
            EXPECT_NEAR(p->m_fWidth, 0.5f, 1e-6f);
        }
        EXPECT_EQ(pPallet->GetForm(), 6);
        EXPECT_NEAR(pPallet->GetLength(), 0.5f, 1e-6f);
        EXPECT_NEAR(pPallet->m_fWidth, 1.5f, 1e-6f);
        const auto elements = model.m_doc.GetElements();
        const auto itCage = std::find(elements.begin(), elements.end(), pCage);
        const auto itOutlet = std::find(elements.begin(), elements.end(), pOutlet);
        ASSERT_NE(itCage, elements.end());
        ASSERT_NE(itOutlet, elements.end());
        EXPECT_LT(itCage - elements.begin(), itOutlet - elements.begin());
    }
}
