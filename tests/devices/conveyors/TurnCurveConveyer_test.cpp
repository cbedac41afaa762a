#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <typeinfo>

namespace
{
constexpr double kTurnCurveTol = 1e-4;

void ExpectPoint(const CVect3f& p, double x, double h, double z)
{
    EXPECT_NEAR(p.x, x, kTurnCurveTol);
    EXPECT_NEAR(p.y, h, kTurnCurveTol);
    EXPECT_NEAR(p.z, z, kTurnCurveTol);
}

struct CPort
{
    float x = 0, h = 0, z = 0;
    float turn[4] = {};
};

CPort Inlet(CGLElement& e)
{
    CPort p;
    EXPECT_TRUE(e.GetInletGeometry(&p.x, &p.h, &p.z, p.turn));
    return p;
}

CPort Outlet(CGLElement& e)
{
    CPort p;
    EXPECT_TRUE(e.GetOutletGeometry(&p.x, &p.h, &p.z, p.turn));
    return p;
}
} // namespace

TEST(CGLTurnCurveConveyer, DefaultArcPlacesLoadsAndPortsOnTheCentreLine)
{
    CGLTurnCurveConveyer left;
    EXPECT_NEAR(left.m_fLength, std::numbers::pi, kTurnCurveTol);
    EXPECT_EQ(left.GetShapeKind(), 5);
    EXPECT_EQ(left.m_nKind, 19);
    CTestLoad load("A");
    load.SetLocalX(left.m_fLength / 2.0f);
    left.m_WorkList.push_back(&load);
    const double H = left.m_fHeight;
    const CVect3f at = CarriedPoint(left, load, 0.0);
    ExpectPoint(at, 1.2728, H + 0.02, -1.2728);
    const CVect3f ahead = CarriedPoint(left, load, 1.0);
    ExpectPoint(CVect3f(ahead.x - at.x, ahead.y - at.y, ahead.z - at.z), -0.70711, 0.0, -0.70711);
    float x = 0, h = 0, z = 0;
    ASSERT_TRUE(left.GetPosition(0, &x, &h, &z)); // the outlet end point
    ExpectPoint(CVect3f(x, h, z), 0.0, H, -1.8);
    EXPECT_FLOAT_EQ(Outlet(left).turn[2], 180.0f);
    // Reported positions of the load follow the arc without its lift.
    double dx = 0, dh = 0, dz = 0;
    left.GetPositionAsDouble(&load, &dx, &dh, &dz);
    ExpectPoint(CVect3f(dx, dh, dz), 1.2728, H, -1.2728);
    left.m_WorkList.clear();

    CGLTurnCurveConveyer right(0.0f, 0.0f, 0.0f, "R", 1, nullptr, 1);
    EXPECT_EQ(right.GetShapeKind(), 4);
    EXPECT_EQ(right.m_nKind, 18);
    const CPort in = Inlet(right);
    ExpectPoint(CVect3f(in.x, in.h, in.z), -1.8, H, 0.0);
    EXPECT_FLOAT_EQ(in.turn[2], -90.0f);
    const CPort out = Outlet(right);
    ExpectPoint(CVect3f(out.x, out.h, out.z), 0.0, H, -1.8);
    EXPECT_FLOAT_EQ(out.turn[2], 0.0f);
    // Only port 0 is answered: any other is refused with its status word 0.
    for (const bool bOut : {true, false})
    {
        SCOPED_TRACE(bOut);
        CPort other;
        other.turn[0] = 3.0f;
        EXPECT_EQ(bOut ? right.GetOutletGeometryOfKind(1, &other.x, &other.h, &other.z, other.turn)
                       : right.GetInletGeometryOfKind(1, &other.x, &other.h, &other.z, other.turn),
                  0);
        EXPECT_EQ(other.turn[0], 0.0f);
        EXPECT_EQ(other.x, 0.0f); // nothing else written
    }
}

// A carried load's reported place, its front and its rear are worked out and handed on in double
// precision: far from the origin a float would move them by a tenth of a millimetre.
TEST(CGLTurnCurveConveyer, ReportedLoadPlacesKeepDoublePrecisionFarFromTheOrigin)
{
    const double X = 1234.567, Hgt = 3.25, Y = -2345.678;
    for (const int bRight : {0, 1})
    {
        CGLTurnCurveConveyer conv(static_cast<float>(X), static_cast<float>(Hgt),
                                  static_cast<float>(Y), "C", 1, nullptr, bRight);
        CTestLoad load("A");
        load.m_fLength = 0.25f;
        load.SetLocalX(conv.m_fLength / 3.0f);
        conv.m_WorkList.push_back(&load);
        const double L = conv.m_fLength, r = conv.m_fRadius - conv.m_fWidth / 2.0;
        const double x0 = static_cast<float>(X), h0 = static_cast<float>(Hgt),
                     y0 = static_cast<float>(Y);
        auto expectAt = [&](double s, double dx, double dh, double dy)
        {
            const double theta = conv.m_fAngle * s / L * std::numbers::pi / 180.0;
            EXPECT_NEAR(dx, x0 + (bRight ? -r : r) * std::cos(theta), 1e-9) << bRight << " " << s;
            EXPECT_NEAR(dh, h0 + conv.m_fHeight, 1e-9) << bRight << " " << s;
            EXPECT_NEAR(dy, y0 - r * std::sin(theta), 1e-9) << bRight << " " << s;
        };
        const double s = load.GetLocalX(), l = load.GetLength();
        double dx = 0, dh = 0, dy = 0;
        conv.GetPositionAsDouble(&load, &dx, &dh, &dy);
        expectAt(s, dx, dh, dy);
        conv.GetInletPointFor(&load, &dx, &dh, &dy); // the front
        expectAt(s + l, dx, dh, dy);
        conv.GetOutletPointFor(&load, &dx, &dh, &dy); // the rear
        expectAt(s - l, dx, dh, dy);
        conv.m_WorkList.clear();
    }
}

TEST(CGLTurnCurveConveyer, ClimbGivesTheHelixLengthAfterRefreshAndArchiveRead)
{
    CGLTurnCurveConveyer conv;
    conv.SetClimb(1.0f);
    EXPECT_NEAR(conv.m_fLength, std::numbers::pi,
                kTurnCurveTol); // setting the climb stores it only
    conv.OnParametersChanged();
    EXPECT_NEAR(conv.m_fLength, std::sqrt(1.0 + std::numbers::pi * std::numbers::pi), 1e-4);

    conv.m_fLength = 7.0f; // whatever was stored, the read gives the helix length
    CGLTurnCurveConveyer copy;
    EXPECT_EQ(LoadRecord(copy, StoreRecord(conv)), 0u);
    EXPECT_NEAR(copy.m_fLength, 3.2969, 1e-4);
    EXPECT_FLOAT_EQ(copy.GetClimb(), 1.0f);
    float x = 0, hOut = 0, z = 0, hIn = 0;
    copy.GetPosition(0, &x, &hOut, &z);
    copy.GetEndPosition(0, &x, &hIn, &z);
    EXPECT_NEAR(hOut - hIn, 1.0, kTurnCurveTol);

    CTestLoad a("A"), b("B");
    b.SetLocalX(copy.m_fLength / 2.0f);
    copy.m_WorkList = {&b, &a};
    EXPECT_NEAR(CarriedPoint(copy, b, 0.0).y - CarriedPoint(copy, a, 0.0).y, 0.5, kTurnCurveTol);
    copy.m_WorkList.clear();
}

// The helix length sqrt(C^2 + (pi * (A * (1/180)) * R)^2) takes only the factor 1/180 in single
// precision: the length a model stores and the loads' transit follow it to the last bit, after a
// refresh of the model and after reading a record alike.
TEST(CGLTurnCurveConveyer, HelixLengthTakesOnlyTheAngleFactorInSinglePrecision)
{
    struct
    {
        float fAngle, fRadius, fClimb, fLength;
    } const aCases[] = {
        {90.0f, 2.0f, 2.0f, 3.72419167f},
        {45.0f, 2.5f, 1.0f, 2.20347786f},
        {180.0f, 2.5f, 2.0f, 8.10463047f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fAngle << " " << c.fRadius << " " << c.fClimb);
        CQoremuDoc doc;
        auto* pCurve = new CGLTurnCurveConveyer(0.0f, 0.0f, 0.0f, "CURVE", 1, &doc, 0);
        doc.AddElement(pCurve, true);
        pCurve->SetAngle(c.fAngle);
        pCurve->SetRadius(c.fRadius);
        pCurve->SetClimb(c.fClimb);
        doc.RefreshAllElements();
        EXPECT_EQ(pCurve->m_fLength, c.fLength);

        pCurve->m_fLength = 1.0f; // whatever was stored, the read gives the helix length
        CGLTurnCurveConveyer copy;
        EXPECT_EQ(LoadRecord(copy, StoreRecord(*pCurve)), 0u);
        EXPECT_EQ(copy.m_fLength, c.fLength);
        doc.CloseDocument();
    }
}

TEST(CGLTurnCurveConveyer, SetLengthMovesTheRadiusAndKeepsRoomForTheClimb)
{
    struct
    {
        float fClimb, fLength, fStoredLength, fRadius;
    } const aCases[] = {
        {0.0f, 3.0f, 3.0f, static_cast<float>(6.0 / std::numbers::pi)},
        {1.0f, 0.5f, 1.1f, static_cast<float>(std::sqrt(1.1 * 1.1 - 1.0) * 2.0 / std::numbers::pi)},
    };
    for (const auto& c : aCases)
    {
        CGLTurnCurveConveyer conv;
        conv.SetClimb(c.fClimb);
        conv.SetLength(c.fLength);
        EXPECT_NEAR(conv.m_fLength, c.fStoredLength, 1e-5);
        EXPECT_NEAR(conv.GetRadius(), c.fRadius, 1e-4);
        EXPECT_FLOAT_EQ(conv.GetAngle(), 90.0f);
    }
}

TEST(CGLTurnCurveConveyer, ReversingRunsTheArcTheOtherWayAndTwiceRestoresIt)
{
    CGLTurnCurveConveyer conv(0.0f, 0.0f, 0.0f, "R", 1, nullptr, 1);
    conv.SetClimb(0.5f);
    conv.OnParametersChanged();
    CTestLoad a("A"), b("B");
    a.SetLocalX(0.5f);
    b.SetLocalX(2.0f);
    conv.m_WorkList = {&b, &a};
    float ox = 0, oh = 0, oz = 0;
    conv.GetPosition(0, &ox, &oh, &oz);

    conv.SetReverseSwitch(1);
    EXPECT_TRUE(conv.IsLeftTurn());
    EXPECT_FLOAT_EQ(conv.GetRotationZ(), 90.0f);
    EXPECT_FLOAT_EQ(conv.GetClimb(), -0.5f);
    EXPECT_FLOAT_EQ(conv.m_fPositionZ, 0.5f);
    float ix = 0, ih = 0, iz = 0;
    conv.GetEndPosition(0, &ix, &ih, &iz);
    ExpectPoint(CVect3f(ix, ih, iz), ox, oh, oz); // the inlet lies where the outlet was
    ASSERT_EQ(conv.m_WorkList.front(), &a);
    EXPECT_NEAR(a.GetLocalX(), conv.m_fLength - 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(std::fabs(a.GetRotationZ()), 180.0f);

    conv.SetReverseSwitch(1); // the same value changes nothing
    EXPECT_TRUE(conv.IsLeftTurn());
    conv.SetReverseSwitch(0);
    EXPECT_TRUE(conv.IsRightTurn());
    EXPECT_NEAR(conv.GetRotationZ(), 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(conv.GetClimb(), 0.5f);
    EXPECT_FLOAT_EQ(conv.m_fPositionZ, 0.0f);
    EXPECT_EQ(conv.m_WorkList.front(), &b);
    EXPECT_NEAR(b.GetLocalX(), 2.0f, 1e-5);
    conv.m_WorkList.clear();
}

// A curve standing upside down (RotationY 180 or -180) turns the other way round its height axis
// when it is reversed, keeps standing upside down, and still runs the same arc from the other
// end.
TEST(CGLTurnCurveConveyer, ReversingAnUpsideDownCurveKeepsItsArcAndItsTilt)
{
    struct
    {
        int bRight;
        float fRotationY, fReversedRotationZ;
    } const aCases[] = {
        {1, 180.0f, -90.0f}, // 0 + 90 + 180
        {0, 180.0f, 90.0f},  // 0 - (90 + 180)
        {1, -180.0f, -90.0f},
        {0, -180.0f, 90.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "right " << c.bRight << " RotationY " << c.fRotationY);
        CGLTurnCurveConveyer conv(2.0f, 1.0f, -3.0f, "C", 1, nullptr, c.bRight);
        conv.SetRotationY(c.fRotationY);
        CPort in0, out0, in1, out1;
        conv.GetEndPosition(0, &in0.x, &in0.h, &in0.z);
        conv.GetPosition(0, &out0.x, &out0.h, &out0.z);

        conv.SetReverseSwitch(1);
        EXPECT_EQ(conv.IsRightTurn(), c.bRight == 0);
        EXPECT_FLOAT_EQ(conv.GetRotationZ(), c.fReversedRotationZ);
        EXPECT_FLOAT_EQ(conv.GetRotationY(), c.fRotationY); // not turned back upright
        conv.GetEndPosition(0, &in1.x, &in1.h, &in1.z);
        conv.GetPosition(0, &out1.x, &out1.h, &out1.z);
        ExpectPoint(CVect3f(in1.x, in1.h, in1.z), out0.x, out0.h, out0.z);
        ExpectPoint(CVect3f(out1.x, out1.h, out1.z), in0.x, in0.h, in0.z);

        conv.SetReverseSwitch(0);
        EXPECT_EQ(conv.IsRightTurn(), c.bRight != 0);
        EXPECT_NEAR(conv.GetRotationZ(), 0.0f, 1e-5);
        EXPECT_FLOAT_EQ(conv.GetRotationY(), c.fRotationY);
    }
}

TEST(CGLTurnCurveConveyer, TypeDefaultsUseTheSectionOfTheHand)
{
    CCurveTestProfile profile;
    CGLTurnCurveConveyer right(0.0f, 0.0f, 0.0f, "R", 1, nullptr, 1);
    const std::vector<std::string> aExpected = {
        "Speed=48.000000", "Height=0.700000", "Width=0.400000",    "Climb=0.000000",
        "Angle=90.000000", "Radius=2.000000", "Color_1_Red=204",   "Color_1_Green=153",
        "Color_1_Blue=76", "Color_2_Red=102", "Color_2_Green=102", "Color_2_Blue=229",
        "Form_1=1",        "Arrow=TRUE",      "Legs=TRUE"};
    EXPECT_EQ(profile.Section("RightTurnCurveConveyer"), aExpected);
    EXPECT_TRUE(profile.Section("LeftTurnCurveConveyer").empty());

    CGLAccumCurveConveyer accum; // left-hand until the archive says otherwise
    EXPECT_EQ(profile.Section("LeftTurnCurveConveyer"), aExpected);

    // Reading the section changes the arc but not the length.
    profile.Write("[LeftTurnCurveConveyer]\nAngle=45\nRadius=3\n");
    CGLTurnCurveConveyer left;
    EXPECT_FLOAT_EQ(left.GetAngle(), 45.0f);
    EXPECT_FLOAT_EQ(left.GetRadius(), 3.0f);
    EXPECT_NEAR(left.m_fLength, std::numbers::pi, kTurnCurveTol);
}

TEST(CGLTurnCurveConveyer, StandardListHasTheCurvesDimensionsOnly)
{
    CGLTurnCurveConveyer conv;
    CPropertyList list;
    conv.GetStandardProperties(list);
    EXPECT_EQ(list.Find("BarCode"), -1);
    EXPECT_EQ(list.Find("Color3"), -1);
    const int nDim = list.Find("Dimention");
    ASSERT_GE(nDim, 0);
    const CPropertyList* pDim = GetChildProperties(list.GetAt(nDim));
    ASSERT_NE(pDim, nullptr);
    EXPECT_EQ(PropertyNames(*pDim),
              (std::vector<std::string>{"Height", "Width", "Climb", "Angle", "Radius"}));
    EXPECT_GT(list.Find("ElevationAngle"), list.Find("WorkMargin"));
}

TEST(CGLTurnCurveConveyer, RecordRoundTripsAndANewerVersionIsRefused)
{
    CGLTurnCurveConveyer conv(1.0f, 0.0f, 2.0f, "R", 7, nullptr, 1);
    conv.SetAngle(60.0f);
    conv.SetRadius(2.5f);
    const std::vector<std::uint8_t> aBytes = StoreRecord(conv);
    CGLTurnCurveConveyer copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_TRUE(copy.IsRightTurn());
    EXPECT_FLOAT_EQ(copy.GetAngle(), 60.0f);
    EXPECT_FLOAT_EQ(copy.GetRadius(), 2.5f);
    EXPECT_EQ(StoreRecord(copy), aBytes);

    // The curve's version word follows the straight conveyor's record: make it 2.
    std::vector<std::uint8_t> aNewer = aBytes;
    const std::size_t nAt = aNewer.size() - 5 * 4;
    ASSERT_EQ(aNewer[nAt], 1);
    aNewer[nAt] = 2;
    CGLTurnCurveConveyer refused;
    EXPECT_THROW(LoadRecord(refused, aNewer), CArchiveException);
    std::vector<std::uint8_t> aCut(aBytes.begin(), aBytes.end() - 3);
    EXPECT_THROW(LoadRecord(refused, aCut), CArchiveException);
}

TEST(CGLTurnCurveConveyer, WorkersApproachAlongTheEndsTangents)
{
    // A 90-degree curve: both access points are the corner where the end tangents meet; a
    // 60-degree one: one path radius ahead of the inlet and behind the outlet.
    struct
    {
        int bRight;
        float fAngle;
        double inX, inZ, outX, outZ; // in the curve's frame (x, across)
    } const aCases[] = {
        {0, 90.0f, 1.8, -1.8, 1.8, -1.8},
        {1, 90.0f, -1.8, -1.8, -1.8, -1.8},
        {0, 60.0f, 1.8, -1.8, 0.9 + 1.8 * std::sin(std::numbers::pi / 3.0),
         0.9 - 1.8 * std::sin(std::numbers::pi / 3.0)},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fAngle + 1000.0f * c.bRight);
        CGLTurnCurveConveyer conv(5.0f, 1.0f, 3.0f, "C", 1, nullptr, c.bRight);
        conv.SetAngle(c.fAngle);
        conv.SetClimb(0.5f);
        conv.OnParametersChanged();
        conv.m_fRotationZ = 90.0f; // the frame's x runs along world -y, its across along +x
        const double H = conv.m_fHeight;
        float x = 0, h = 0, y = 0;
        conv.GetLabelPosition2(&x, &h, &y);
        ExpectPoint(CVect3f(x, h, y), 5.0 + c.inZ, 1.0 + H, 3.0 - c.inX);
        conv.GetEndPointA(&x, &h, &y);
        ExpectPoint(CVect3f(x, h, y), 5.0 + c.outZ, 1.0 + H + 0.5, 3.0 - c.outX);
        // Its own place, as others find it, is the arc's centre, not an end.
        conv.GetLabelPosition(&x, &h, &y);
        ExpectPoint(CVect3f(x, h, y), 5.0, 1.0, 3.0);
    }
}

TEST(CGLTurnCurveConveyer, CopiesAreNumberedByTheModelAndKeepTheHand)
{
    CTestDocServices doc;
    doc.m_nLastNumber = 11;
    CGLTurnCurveConveyer right(0.0f, 0.0f, 0.0f, "R", 1, &doc, 1);
    right.SetPosition(4.0f, 0.0f, 2.0f);
    std::unique_ptr<CGLElement> pFirst(right.Create());
    CGLAccumCurveConveyer accum; // a left-hand accumulation curve copies as one
    accum.m_pDocument = &doc;
    std::unique_ptr<CGLElement> pSecond(accum.Create());
    accum.m_pDocument = nullptr;
    auto* a = dynamic_cast<CGLTurnCurveConveyer*>(pFirst.get());
    auto* b = dynamic_cast<CGLTurnCurveConveyer*>(pSecond.get());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(typeid(*b), typeid(CGLAccumCurveConveyer));
    EXPECT_TRUE(a->IsRightTurn());
    EXPECT_TRUE(b->IsLeftTurn());
    EXPECT_EQ(a->GetId(), 12);
    EXPECT_EQ(a->GetName(), "RIGHT_CONVEYER_00012");
    EXPECT_EQ(b->GetId(), 13);
    EXPECT_EQ(a->GetDocument(), nullptr);
    EXPECT_FLOAT_EQ(a->GetLocalX(), 0.0f);
    CGLTurnCurveConveyer outside(0.0f, 0.0f, 0.0f, "O", 1, nullptr, 1);
    EXPECT_EQ(outside.Create(), nullptr) << "no model to number the copy in";
}

// A carried load rides tilted by the climb angle asin(C/L) of the moment: level on a flat curve
// even when it came tilted, tilted anew when the climb is edited and the model refreshed.
TEST(CGLTurnCurveConveyer, CarriedLoadsTakeTheTiltOfTheClimbAsItIsNow)
{
    CConveyerModel model;
    auto* pCurve = model.Add(new CGLTurnCurveConveyer(0.0f, 0.0f, 0.0f, "C", 0, nullptr, 1));
    CTestLoad* pLoad = HandTiltedLoadThenClimbOne(model, pCurve);
    model.m_doc.RefreshAllElements();
    const double L = std::sqrt(1.0 + std::numbers::pi * std::numbers::pi); // 3.2969
    EXPECT_NEAR(pCurve->m_fLength, L, 1e-4);
    EXPECT_NEAR(pLoad->m_fRotationY, std::asin(1.0 / L) * 180.0 / std::numbers::pi, 1e-3);
}

// A stopper or sensor the model places on a climbing curve leans with the belt as the loads do,
// and leans the other way once the curve is run backwards.
TEST(CGLTurnCurveConveyer, PartsPlacedOnAClimbingCurveLeanWithTheBelt)
{
    for (const char* pszCommand : {"stopper", "sensor"})
    {
        SCOPED_TRACE(pszCommand);
        CConveyerModel model;
        auto* pCurve =
            model.Add(new CGLTurnCurveConveyer(0.0f, 0.0f, 0.0f, "C", 0, &model.m_doc, 1));
        ASSERT_TRUE(SetFloatProperty(pCurve, "Climb", 1.0f));
        model.m_doc.RefreshAllElements();
        const double L = pCurve->m_fLength;
        const double dLean = std::asin(1.0 / L) * 180.0 / std::numbers::pi; // 17.6 degrees
        model.m_doc.ClearSelection();
        model.m_doc.SelectElement(pCurve);
        if (std::string(pszCommand) == "stopper")
            model.m_doc.OnAddStopper();
        else
            model.m_doc.OnAddSensor();
        CGLElement* pPart = model.m_doc.GetElements().back();
        ASSERT_EQ(pPart->GetParentDevice(), pCurve);
        EXPECT_NEAR(pPart->m_fRotationY, dLean, 1e-3);
        pCurve->SetReverseSwitch(1);
        EXPECT_NEAR(pPart->m_fRotationY, -dLean, 1e-3) << "now running downhill";
    }
}

// The dimension handles edit Radius (kind 9) and Angle (kind 10) and keep Width below the radius;
// the length waits for the next refresh.
TEST(CGLTurnCurveConveyer, DimensionEditingKeepsRadiusAngleWidthAndHeightInTheirLimits)
{
    CGLTurnCurveConveyer conv;
    conv.SetRadius(3.0f);
    conv.SetWidth(0.5f);
    struct
    {
        int nKind;
        float fLower, fUpper;
    } const aLimits[] = {
        {2, 0.1f, 3.0f}, {3, 0.1f, 10.0f}, {9, 0.5f, 10.0f}, {10, 0.1f, 180.0f}, {7, 0.0f, -1.0f},
    };
    for (const auto& c : aLimits)
    {
        SCOPED_TRACE(c.nKind);
        EXPECT_FLOAT_EQ(conv.GetDimensionOffset(c.nKind, 0), c.fLower);
        EXPECT_FLOAT_EQ(conv.GetDimensionOffset(c.nKind, 1), c.fUpper);
    }
    const float fLength = conv.m_fLength;
    EXPECT_FLOAT_EQ(conv.GetDimensionOffset2(0, 9, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(conv.GetDimensionOffset2(0, 10, 0.0f), 90.0f);
    EXPECT_FLOAT_EQ(conv.GetDimensionOffset2(1, 9, 2.5f), 0.0f);
    EXPECT_FLOAT_EQ(conv.GetDimensionOffset2(1, 10, 45.0f), 0.0f);
    EXPECT_FLOAT_EQ(conv.GetRadius(), 2.5f);
    EXPECT_FLOAT_EQ(conv.GetAngle(), 45.0f);
    EXPECT_FLOAT_EQ(conv.m_fLength, fLength);
    conv.OnParametersChanged();
    EXPECT_NEAR(conv.m_fLength, std::numbers::pi * 2.5 / 4.0, 1e-5);
}

// Levelling an end face and setting it again: a set face takes the slope of the curve's own end
// direction in the world (up along the inlet, down along the outlet on a climbing curve), and
// the ports tilt it further by the climb angle.
TEST(CGLTurnCurveConveyer, EndFacesTakeTheSlopeOfTheirEndDirectionAndLevelAgain)
{
    const double kDeg = 180.0 / std::numbers::pi;
    CGLTurnCurveConveyer climbing;
    climbing.SetClimb(1.0f);
    climbing.OnParametersChanged();
    const double k = 1.0 / climbing.m_fLength, gamma = std::asin(k) * kDeg;
    climbing.AdjustInletSlope(0.0f);
    climbing.AdjustOutletSlope(0.0f);
    EXPECT_NEAR(climbing.GetInputElevationAngle(), std::atan(k) * kDeg, 1e-3);
    EXPECT_NEAR(climbing.GetOutputElevationAngle(), -std::atan(k) * kDeg, 1e-3);
    EXPECT_NEAR(Inlet(climbing).turn[3], std::atan(k) * kDeg - gamma, 1e-3);
    EXPECT_NEAR(Outlet(climbing).turn[3], -std::atan(k) * kDeg + gamma, 1e-3);
    climbing.AdjustInletSlope(0.0f);
    climbing.AdjustOutletSlope(0.0f);
    EXPECT_EQ(climbing.GetInputElevationAngle(), 0.0f);
    EXPECT_EQ(climbing.GetOutputElevationAngle(), 0.0f);

    // Tipped about its x axis, a flat curve's inlet (along -z) slopes and its 90-degree outlet
    // (along x) stays level.
    CGLTurnCurveConveyer tipped;
    tipped.m_fRotationX = 10.0f;
    tipped.AdjustInletSlope(0.0f);
    tipped.AdjustOutletSlope(0.0f);
    EXPECT_NEAR(tipped.GetInputElevationAngle(), 10.0, 1e-3);
    EXPECT_NEAR(tipped.GetOutputElevationAngle(), 0.0, 1e-3);
}

// The outlet port of a curve that is not a quarter circle: it lies at the end of the centre line
// and faces along the arc's end direction (A + 90 on a left-hand curve, 90 - A on a right-hand
// one), so that a neighbour turned to meet it continues the arc.
TEST(CGLTurnCurveConveyer, OutletPortOfASixtyDegreeArcFacesAlongItsEnd)
{
    struct
    {
        int bRight;
        double x, z, yaw;
    } const aCases[] = {
        {0, 0.9, -1.8 * std::sin(std::numbers::pi / 3.0), 150.0},
        {1, -0.9, -1.8 * std::sin(std::numbers::pi / 3.0), 30.0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.bRight);
        CGLTurnCurveConveyer conv(0.0f, 0.0f, 0.0f, "C", 1, nullptr, c.bRight);
        conv.SetAngle(60.0f);
        conv.OnParametersChanged();
        const CPort out = Outlet(conv);
        ExpectPoint(CVect3f(out.x, out.h, out.z), c.x, conv.m_fHeight, c.z);
        EXPECT_NEAR(out.turn[2], c.yaw, 1e-4);
        EXPECT_FLOAT_EQ(Inlet(conv).turn[2], -90.0f);
    }
}

// A load at the inlet reports its rear on the arc's extension before the inlet, at the angle
// -A l / L: beyond the inlet end's tangent, not clamped to the end.
TEST(CGLTurnCurveConveyer, RearOfALoadAtTheInletLiesBeforeTheInlet)
{
    CGLTurnCurveConveyer left;
    CTestLoad load("A");
    load.m_fLength = 0.3f;
    load.SetLocalX(0.0f);
    left.m_WorkList.push_back(&load);
    const double theta = -90.0 * 0.3 / left.m_fLength * std::numbers::pi / 180.0;
    double x = 0, h = 0, z = 0;
    left.GetOutletPointFor(&load, &x, &h, &z);
    ExpectPoint(CVect3f(x, h, z), 1.8 * std::cos(theta), left.m_fHeight, -1.8 * std::sin(theta));
    EXPECT_GT(z, 0.2); // the inlet is at z = 0 and the belt runs towards -z
    left.m_WorkList.clear();
}

// The values outside systems and instruction lines reach a curve by: the straight conveyor's,
// with the arc's three numbers after them; Legs, Arrow and InputRotation keep their places.
TEST(CGLTurnCurveConveyer, NamedValuesAreTheStraightOnesAndTheArc)
{
    CGLConveyer straight;
    std::vector<std::string> expected;
    for (CGLElementParamProperty* p : GetClassProperties(&straight))
        expected.push_back(std::string(p->GetName()) + ":" + PropertyKindName(p));
    for (const char* psz : {"Angle:float", "Radius:float", "Climb:float"})
        expected.push_back(psz);

    CGLTurnCurveConveyer conv;
    std::vector<std::string> named;
    for (CGLElementParamProperty* p : GetClassProperties(&conv))
        named.push_back(std::string(p->GetName()) + ":" + PropertyKindName(p));
    EXPECT_EQ(named, expected);

    struct
    {
        const char* pszName;
        float fValue;
        float (CGLTurnCurveConveyer::*get)();
    } const aCases[] = {
        {"Angle", 45.0f, &CGLTurnCurveConveyer::GetAngle},
        {"Radius", 3.5f, &CGLTurnCurveConveyer::GetRadius},
        {"Climb", 0.75f, &CGLTurnCurveConveyer::GetClimb},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CMessageParam param;
        param.SetFloat(c.fValue);
        ASSERT_TRUE(SetClassPropertyValue(&conv, c.pszName, param));
        EXPECT_FLOAT_EQ((conv.*c.get)(), c.fValue);
    }
}
