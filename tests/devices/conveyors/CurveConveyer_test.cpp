#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "devices/conveyors/GLCurveConveyer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace
{
constexpr double kCurveTol = 1e-4;

// The straight conveyor's record of a conveyor of this length and form, then the curve record of
// the given version (climb 0.2, angle 90, radius 1.5 where the version holds it, speed 0.6).
std::vector<std::uint8_t> CurveRecord(int nVersion, float fLength, int nForm)
{
    CGLConveyer plain;
    plain.m_fLength = fLength;
    plain.m_nForm = nForm;
    CArchive ar;
    plain.Serialize(ar);
    ar << static_cast<std::int32_t>(nVersion) << 0.2f << 90.0f;
    if (nVersion >= 2)
        ar << 1.5f;
    if (nVersion >= 4)
        ar << 0.6f;
    return ar.GetBuffer();
}
} // namespace

TEST(CGLArcConveyer, LoadsRideTheArcAtTheirShareOfAngleAndClimb)
{
    CGLLeftTurnCurveConveyer left;
    EXPECT_NEAR(left.m_fLength, std::numbers::pi, kCurveTol);
    EXPECT_NEAR(left.PathRadius(), 1.8, kCurveTol);
    EXPECT_FLOAT_EQ(left.GetFreeRoomThrough(nullptr, nullptr), left.m_fLength);
    CGLRightTurnCurveConveyer right;
    EXPECT_FLOAT_EQ(right.GetFreeRoomThrough(nullptr, nullptr), 0.4f);
    for (CGLArcConveyer* pCurve :
         {static_cast<CGLArcConveyer*>(&left), static_cast<CGLArcConveyer*>(&right)})
    {
        CTestLoad load("A");
        load.SetLocalX(pCurve->m_fLength / 2.0f);
        pCurve->m_WorkList = {&load};
        const CVect3f p = CarriedPoint(*pCurve, load, 0.0);
        const double c = 1.8 * std::sqrt(0.5);
        EXPECT_NEAR(p.x, pCurve->IsRight() ? -c : c, kCurveTol);
        EXPECT_NEAR(p.y, 0.72, kCurveTol);
        EXPECT_NEAR(p.z, -c, kCurveTol);
        pCurve->m_WorkList.clear();
    }

    CConveyerModel model;
    auto* pClimb = model.Add(new CGLRightTurnCurveConveyer);
    pClimb->m_fLength = 3.0f;
    pClimb->SetClimb(0.5f);
    CTestLoad* pMiddle = model.AddLoad("M");
    CTestLoad* pEntry = model.AddLoad("E");
    ASSERT_TRUE(pClimb->AddBox(pMiddle));
    pMiddle->SetLocalX(1.5f);
    ASSERT_TRUE(pClimb->AddBox(pEntry));
    EXPECT_NEAR(CarriedPoint(*pClimb, *pMiddle, 0.0).y - CarriedPoint(*pClimb, *pEntry, 0.0).y,
                0.25, kCurveTol);
    EXPECT_NEAR(pMiddle->GetRotationY(), std::asin(0.5 / 3.0) * 180.0 / std::numbers::pi, 1e-3);
    EXPECT_NEAR(pMiddle->GetRotationY(), 9.594, 1e-3);
}

TEST(CGLArcConveyer, OldRecordsGetTheirRadiusAndFormAndAreWrittenAsVersionFour)
{
    {
        SCOPED_TRACE("version 1: the radius from the length");
        CGLRightTurnCurveConveyer curve;
        EXPECT_EQ(LoadRecord(curve, CurveRecord(1, static_cast<float>(std::numbers::pi), 3)), 0u);
        EXPECT_NEAR(curve.GetRadius(), 2.0, kCurveTol);
        EXPECT_EQ(curve.m_nForm, 0);
        EXPECT_FLOAT_EQ(curve.GetClimb(), 0.2f);
    }
    {
        SCOPED_TRACE("version 3 keeps the form, version 4 adds the speed");
        CGLLeftTurnCurveConveyer curve;
        EXPECT_EQ(LoadRecord(curve, CurveRecord(3, 2.0f, 3)), 0u);
        EXPECT_EQ(curve.m_nForm, 3);
        EXPECT_FLOAT_EQ(curve.GetRadius(), 1.5f);
        EXPECT_FLOAT_EQ(curve.GetFreeRoomThrough(nullptr, nullptr), 2.0f);
        EXPECT_EQ(LoadRecord(curve, CurveRecord(4, 2.0f, 3)), 0u);
        EXPECT_FLOAT_EQ(curve.GetConveyerSpeed(), 0.6f);
        const std::vector<std::uint8_t> aNow = StoreRecord(curve);
        EXPECT_EQ(aNow[aNow.size() - 20], 4); // version, climb, angle, radius, speed
    }
    CGLLeftTurnCurveConveyer refused;
    EXPECT_THROW(LoadRecord(refused, CurveRecord(5, 2.0f, 0)), CArchiveException);
}

TEST(CGLArcConveyer, PlaceAtCentreChainsTheCurveToItsNeighbour)
{
    // The neighbour's point (3, 4), heading 0 on entry; the curve starts elsewhere.
    struct
    {
        bool bRight;
        int bFlag;
        float fHeading, fX, fY;
    } const aCases[] = {
        {false, 0, -90.0f, 3.0f, 5.8f},
        {false, 1, -180.0f, 3.0f, 5.8f},
        {true, 0, -90.0f, 3.0f, 2.2f},
        {true, 1, 0.0f, 3.0f, 2.2f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << (c.bRight ? "right" : "left") << ", flag " << c.bFlag);
        CGLLeftTurnCurveConveyer left;
        CGLRightTurnCurveConveyer right;
        CGLArcConveyer& curve = c.bRight ? static_cast<CGLArcConveyer&>(right) : left;
        curve.SetPosition(-7.0f, 0.0f, -8.0f);
        float h = 0.0f, x = 0.0f, y = 0.0f;
        curve.PlaceAtCentre(c.bFlag, h, x, y, 3.0f, 4.0f);
        EXPECT_FLOAT_EQ(h, c.fHeading);
        EXPECT_NEAR(x, c.fX, kCurveTol);
        EXPECT_NEAR(y, c.fY, kCurveTol);
        EXPECT_FLOAT_EQ(curve.GetPositionX(), 3.0f);
        EXPECT_FLOAT_EQ(curve.GetPositionY(), 4.0f);
        EXPECT_FLOAT_EQ(curve.GetRotationZ(), c.fHeading);
    }
}

// A curve held where it stands (attached, or by the no-move bit) still answers the chained
// heading and point but stays put; the Lock property does not hold it.
TEST(CGLArcConveyer, PlaceAtCentreLeavesAFixedCurveWhereItStands)
{
    struct
    {
        const char* pszWhy;
        bool bNoMove, bAttached, bLock;
        bool bPlaced;
    } const aCases[] = {
        {"no-move bit", true, false, false, false},
        {"attached", false, true, false, false},
        {"Lock only", false, false, true, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszWhy);
        CGLLeftTurnCurveConveyer curve;
        curve.SetPosition(-7.0f, 0.0f, -8.0f);
        curve.m_fRotationZ = 30.0f;
        curve.SetBit(ELEMENT_FLAG_NO_MOVE, c.bNoMove);
        curve.m_bAttached = c.bAttached ? 1 : 0;
        curve.m_bLock = c.bLock ? 1 : 0;
        float h = 0.0f, x = 0.0f, y = 0.0f;
        curve.PlaceAtCentre(0, h, x, y, 3.0f, 4.0f);
        EXPECT_FLOAT_EQ(h, -90.0f);
        EXPECT_NEAR(x, 3.0f, kCurveTol);
        EXPECT_NEAR(y, 5.8f, kCurveTol);
        EXPECT_FLOAT_EQ(curve.GetPositionX(), c.bPlaced ? 3.0f : -7.0f);
        EXPECT_FLOAT_EQ(curve.GetPositionY(), c.bPlaced ? 4.0f : -8.0f);
        EXPECT_FLOAT_EQ(curve.GetRotationZ(), c.bPlaced ? -90.0f : 30.0f);
    }
}

TEST(CGLArcConveyer, SideTurnPointsAreTheArcsCentre)
{
    // The straight conveyor's output turn point falls back on the input turn point, which for a
    // curve is its centre, wherever the ends lie.
    CGLRightTurnCurveConveyer curve;
    curve.SetPosition(2.0f, 0.5f, 3.0f);
    curve.m_fRotationZ = 30.0f;
    float x = 0, h = 0, y = 0;
    curve.GetOutputTurnPoint(x, h, y);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(h, 0.5f);
    EXPECT_FLOAT_EQ(y, 3.0f);
}

TEST(CGLArcConveyer, OnlyTheLeftCurvePublishesLogChildElementCount)
{
    CGLLeftTurnCurveConveyer left;
    CGLRightTurnCurveConveyer right;
    CPropertyList leftList, rightList;
    left.AddClassProperties(leftList);
    right.AddClassProperties(rightList);
    const int nAt = leftList.Find("LogChildElementCount");
    ASSERT_GE(nAt, 0);
    EXPECT_EQ(rightList.Find("LogChildElementCount"), -1);
    leftList.GetAt(nAt)->FromString(&left, "1", "");
    EXPECT_EQ(left.GetLogChildElementCount(), 1);
}

// A carried load rides tilted by the slope asin(Climb / Length) of the moment, on either hand:
// level on a flat curve even when it came tilted, tilted anew when the climb or the length is
// edited through the properties.
TEST(CGLArcConveyer, CarriedLoadsTakeTheSlopeAsItIsNow)
{
    for (bool bRight : {false, true})
    {
        SCOPED_TRACE(bRight);
        CConveyerModel model;
        CGLConveyer* pCurve = bRight ? static_cast<CGLConveyer*>(new CGLRightTurnCurveConveyer)
                                     : static_cast<CGLConveyer*>(new CGLLeftTurnCurveConveyer);
        model.Add(pCurve);
        CTestLoad* pLoad = HandTiltedLoadThenClimbOne(model, pCurve);
        const double L = pCurve->m_fLength; // pi for the defaults
        EXPECT_NEAR(pLoad->m_fRotationY, std::asin(1.0 / L) * 180.0 / std::numbers::pi, 1e-3);
        ASSERT_TRUE(SetFloatProperty(pCurve, "Length", 4.0f));
        EXPECT_NEAR(pLoad->m_fRotationY, std::asin(0.25) * 180.0 / std::numbers::pi, 1e-3);
    }
}

// Angle, Radius and Length are edited each on its own: none of the three follows another. The
// arc the loads ride is drawn with the outer radius Length / Angle (in radians).
TEST(CGLArcConveyer, AngleRadiusAndLengthAreEditedEachOnItsOwn)
{
    struct
    {
        const char* pszName;
        float fValue;
        double dAngle, dRadius, dLength;
    } const aCases[] = {
        {"Radius", 3.0f, 90.0, 3.0, std::numbers::pi},
        {"Angle", 45.0f, 45.0, 2.0, std::numbers::pi},
        {"Length", 4.0f, 90.0, 2.0, 4.0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CGLLeftTurnCurveConveyer left;
        CGLRightTurnCurveConveyer right;
        for (CGLArcConveyer* pCurve :
             {static_cast<CGLArcConveyer*>(&left), static_cast<CGLArcConveyer*>(&right)})
        {
            ASSERT_TRUE(SetFloatProperty(pCurve, c.pszName, c.fValue));
            pCurve->OnParametersChanged();
            EXPECT_NEAR(pCurve->GetAngle(), c.dAngle, kCurveTol);
            EXPECT_NEAR(pCurve->GetRadius(), c.dRadius, kCurveTol);
            EXPECT_NEAR(pCurve->m_fLength, c.dLength, kCurveTol);
            EXPECT_NEAR(pCurve->OuterRadius(), c.dLength / (c.dAngle * std::numbers::pi / 180.0),
                        kCurveTol);
        }
    }
}

// A new curve reads the conveyor's profile section "Conveyer" and then sets its own defaults
// over it: the size, speed and first two colours are its own (Length the arc of Radius 2 over 90
// degrees), while the forms, the arrow and the third colour come from the profile. The left
// curve switches Legs on and offers Length as its room value; the right one takes Legs from the
// profile and offers 0.4. Neither is a straight conveyor; only the right class is versionable.
TEST(CGLArcConveyer, NewCurvesSetTheirOwnDefaultsOverTheConveyorSection)
{
    CCurveTestProfile profile;
    {
        CGLConveyer plain;
        plain.SetLength(5.0f);
        plain.m_fHeight = 1.2f;
        plain.m_fWidth = 0.9f;
        plain.SetConveyerSpeed(0.5f);
        plain.SetColor1(0.0f, 1.0f, 0.0f);
        plain.SetColor2(1.0f, 0.0f, 0.0f);
        plain.SetColor3(0.2f, 0.4f, 0.6f);
        plain.SetForm(3);
        plain.SetForm2(2);
        plain.m_nShowMark1 = 0;
        plain.SetLegs(0);
        plain.ExchangeProfileDefaults(1);
    }
    CGLLeftTurnCurveConveyer left;
    CGLRightTurnCurveConveyer right;
    for (CGLArcConveyer* p :
         {static_cast<CGLArcConveyer*>(&left), static_cast<CGLArcConveyer*>(&right)})
    {
        SCOPED_TRACE(p->IsRight() ? "right" : "left");
        EXPECT_NEAR(p->m_fLength, std::numbers::pi, kCurveTol);
        EXPECT_FLOAT_EQ(p->m_fHeight, 0.7f);
        EXPECT_FLOAT_EQ(p->m_fWidth, 0.4f);
        EXPECT_FLOAT_EQ(p->GetConveyerSpeed(), 0.8f);
        EXPECT_FLOAT_EQ(p->GetAngle(), 90.0f);
        EXPECT_FLOAT_EQ(p->GetRadius(), 2.0f);
        EXPECT_FLOAT_EQ(p->GetClimb(), 0.0f);
        EXPECT_EQ(std::vector<float>({p->GetColor1R(), p->GetColor1G(), p->GetColor1B(),
                                      p->GetColor2R(), p->GetColor2G(), p->GetColor2B()}),
                  std::vector<float>({0.8f, 0.6f, 0.3f, 0.4f, 0.4f, 0.9f}));
        EXPECT_NEAR(p->GetColor3B(), 0.6f, 1.0f / 255.0f);
        EXPECT_EQ(p->GetForm(), 3);
        EXPECT_EQ(p->GetForm2(), 2);
        EXPECT_EQ(p->m_nShowMark1, 0);
        EXPECT_EQ(p->GetLegs(), p->IsRight() ? 0 : 1);
        EXPECT_FLOAT_EQ(p->GetFreeRoomThrough(nullptr, nullptr),
                        p->IsRight() ? 0.4f : p->m_fLength);
        EXPECT_EQ(p->IsConveyorElement(), 0);
    }
    EXPECT_EQ(RUNTIME_CLASS(CGLLeftTurnCurveConveyer)->m_nSchema, 1u);
    EXPECT_EQ(RUNTIME_CLASS(CGLRightTurnCurveConveyer)->m_nSchema, VERSIONABLE_SCHEMA | 1u);
}

// Each hand's own properties, in its order and kind: those the conveyor does not list already
// follow the conveyor's, the others keep the conveyor's place; the third colour stays out.
TEST(CGLArcConveyer, EachHandAddsItsOwnPropertiesInItsOrder)
{
    enum Kind
    {
        FLOAT,
        SPEED,
        BOOL,
    };
    using Row = std::pair<const char*, Kind>;
    CGLLeftTurnCurveConveyer left;
    CGLRightTurnCurveConveyer right;
    struct
    {
        CGLArcConveyer* p;
        std::vector<Row> own;
    } const aCases[] = {
        {&left,
         {{"Angle", FLOAT},
          {"Radius", FLOAT},
          {"Climb", FLOAT},
          {"ConveyerSpeed", SPEED},
          {"InputRotation", BOOL},
          {"Legs", BOOL},
          {"Arrow", BOOL},
          {"LogChildElementCount", BOOL}}},
        {&right,
         {{"Angle", FLOAT},
          {"Radius", FLOAT},
          {"Climb", FLOAT},
          {"Legs", BOOL},
          {"Arrow", BOOL},
          {"InputRotation", BOOL}}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.p->IsRight() ? "right" : "left");
        CPropertyList list, base;
        c.p->AddClassProperties(list);
        c.p->CGLConveyer::AddClassProperties(base);
        std::vector<std::string> added;
        for (const auto& [pszName, kind] : c.own)
        {
            SCOPED_TRACE(pszName);
            const int nAt = list.Find(pszName);
            ASSERT_GE(nAt, 0);
            const CGLElementParamProperty* p = list.GetAt(nAt);
            if (kind == BOOL)
            {
                EXPECT_NE(dynamic_cast<const CGLElementParamBoolProperty*>(p), nullptr);
            }
            else
            {
                EXPECT_EQ(dynamic_cast<const CGLElementParamSpeedProperty*>(p) != nullptr,
                          kind == SPEED);
                EXPECT_NE(dynamic_cast<const CGLElementParamfloatProperty*>(p), nullptr);
            }
            const int nBase = base.Find(pszName);
            if (nBase >= 0)
            {
                EXPECT_EQ(nAt, nBase);
            }
            else
            {
                added.emplace_back(pszName);
            }
        }
        ASSERT_EQ(list.GetCount(), base.GetCount() + static_cast<int>(added.size()));
        for (std::size_t i = 0; i < added.size(); ++i)
            EXPECT_EQ(list.GetAt(base.GetCount() + static_cast<int>(i))->GetName(), added[i]);
        for (const char* pszPart : {"Color3R", "Color3G", "Color3B"})
            EXPECT_LT(list.Find(pszPart), 0) << pszPart;
    }
}

// Dimension editing: lower bounds 0.1 for Width (2), Height (3) and Angle (10) and Width for
// Radius (9); upper bounds Radius for Width, 10 for Height and Radius, 180 for Angle. Kinds 9 and
// 10 read and set Radius and Angle, and nothing else follows them.
TEST(CGLArcConveyer, DimensionsAreBoundedAndReachRadiusAndAngle)
{
    CGLLeftTurnCurveConveyer left;
    CGLRightTurnCurveConveyer right;
    for (CGLArcConveyer* p :
         {static_cast<CGLArcConveyer*>(&left), static_cast<CGLArcConveyer*>(&right)})
    {
        SCOPED_TRACE(p->IsRight() ? "right" : "left");
        p->SetRadius(2.5f);
        struct
        {
            int nKind;
            float fLower, fUpper;
        } const aLimits[] = {
            {2, 0.1f, 2.5f}, {3, 0.1f, 10.0f}, {9, 0.4f, 10.0f}, {10, 0.1f, 180.0f}};
        for (const auto& c : aLimits)
        {
            SCOPED_TRACE(c.nKind);
            EXPECT_FLOAT_EQ(p->GetDimensionOffset(c.nKind, 0), c.fLower);
            EXPECT_FLOAT_EQ(p->GetDimensionOffset(c.nKind, 1), c.fUpper);
        }
        EXPECT_FLOAT_EQ(p->GetDimensionOffset2(0, 9, 0.0f), 2.5f);
        EXPECT_FLOAT_EQ(p->GetDimensionOffset2(0, 10, 0.0f), 90.0f);
        p->GetDimensionOffset2(1, 9, 3.0f);
        p->GetDimensionOffset2(1, 10, 60.0f);
        EXPECT_FLOAT_EQ(p->GetRadius(), 3.0f);
        EXPECT_FLOAT_EQ(p->GetAngle(), 60.0f);
        EXPECT_NEAR(p->m_fLength, std::numbers::pi, kCurveTol);
    }
}

// The ends a curve is joined at, on the path radius c = R - W/2 about its centre: the input at
// (±c, Height) where the arc starts, the output at (±c cos A, Climb + Height, -c sin A); the sign
// is + for the left curve, - for the right one. Asked of a curve of 60 degrees climbing 0.5.
TEST(CGLArcConveyer, ItsEndsLieOnThePathAtTheArcsStartAndEnd)
{
    CGLLeftTurnCurveConveyer left;
    CGLRightTurnCurveConveyer right;
    for (CGLArcConveyer* p :
         {static_cast<CGLArcConveyer*>(&left), static_cast<CGLArcConveyer*>(&right)})
    {
        SCOPED_TRACE(p->IsRight() ? "right" : "left");
        p->SetAngle(60.0f);
        p->SetLength(static_cast<float>(std::numbers::pi * 2.0 * 60.0 / 180.0)); // radius 2 still
        p->SetClimb(0.5f);
        const double c = 1.8, sx = p->IsRight() ? -1.0 : 1.0, a = 60.0 * std::numbers::pi / 180.0;
        float x = 0.0f, h = 0.0f, y = 0.0f;
        ASSERT_EQ(p->GetEndPosition(0, &x, &h, &y), 1);
        EXPECT_NEAR(x, sx * c, kCurveTol);
        EXPECT_NEAR(h, 0.7, kCurveTol);
        EXPECT_NEAR(y, 0.0, kCurveTol);
        ASSERT_EQ(p->GetPosition(0, &x, &h, &y), 1);
        EXPECT_NEAR(x, sx * c * std::cos(a), kCurveTol);
        EXPECT_NEAR(h, 1.2, kCurveTol);
        EXPECT_NEAR(y, -c * std::sin(a), kCurveTol);
    }
}
