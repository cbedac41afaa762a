#include "CarTestKit.h"
#include "devices/RegisterAllClasses.h"
#include "devices/vehicles/GLCarTrackCurve.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "tests/support/ModelFixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr float kPi = 3.14159265f;

TEST(CarTrackCurve, NewCurveAndItsOutletOnBothSides)
{
    CGLLeftCurveCarTrackBase left;
    CGLRightCurveCarTrackBase right;
    for (CGLCurveCarTrack* p :
         {static_cast<CGLCurveCarTrack*>(&left), static_cast<CGLCurveCarTrack*>(&right)})
    {
        EXPECT_FLOAT_EQ(p->GetAngle(), 90.0f);
        EXPECT_FLOAT_EQ(p->GetRadius(), 2.0f);
        EXPECT_NEAR(p->m_fLength, kPi, 1e-6);
        float x = 0, z = 0, y = 0, fTurn = 0;
        EXPECT_FALSE(p->GetOutletPose(1, &x, &z, &y, &fTurn));
        ASSERT_TRUE(p->GetOutletPose(0, &x, &z, &y, &fTurn));
        const float fSide = p == &left ? -1.0f : 1.0f;
        EXPECT_NEAR(x, 2.0f, 1e-6);
        EXPECT_FLOAT_EQ(z, p->m_fHeight);
        EXPECT_NEAR(y, 2.0f * fSide, 1e-6);
        EXPECT_FLOAT_EQ(fTurn, -90.0f * fSide);
    }
}

TEST(CarTrackCurve, CarOnTheArcInTheWorldAndItsHeading)
{
    CCarModel model;
    auto* pCurve = model.Add(new CGLRightCurveCarTrackBase(0.0f, 0.0f, 0.0f, "R", 0, &model.m_doc));
    CGLCar* pCar = model.AddCar("C", pCurve, kPi / 2.0f);
    CVect3f point;
    ASSERT_TRUE(pCurve->LocalToWorldFrom(point, pCar));
    EXPECT_NEAR(point.x, 1.4142136f, 1e-5);
    EXPECT_NEAR(point.z, 0.5857864f, 1e-5);
    pCar->m_fRotationZ = 10.0f;
    EXPECT_NEAR(pCurve->GetCarHeading(pCar), 10.0f - 45.0f - 90.0f, 1e-4);
}

TEST(CarTrackCurve, StationPositionAlongTheArc)
{
    struct SCase
    {
        bool bRight;
        float x, y;
        double dExpected;
        float fAngle = 90.0f;
    };
    // A station behind the start on the line through the arc's centre lies half a turn
    // round the circle from there, a quarter of it.
    for (const SCase& c :
         {SCase{true, 1.4142136f, 0.5857864f, kPi / 2.0},
          SCase{false, 1.4142136f, -0.5857864f, kPi / 2.0}, SCase{true, -0.5f, 0.5f, 0.0},
          SCase{false, 2.0f, -2.0f, kPi}, SCase{false, -1.0f, -2.0f, kPi, 180.0f},
          SCase{true, -1.0f, 2.0f, kPi, 180.0f}, SCase{false, 0.0f, -2.0f, 0.0, 180.0f}})
    {
        CGLLeftCurveCarTrackBase left;
        CGLRightCurveCarTrackBase right;
        CGLCurveCarTrack& curve = c.bRight ? static_cast<CGLCurveCarTrack&>(right) : left;
        curve.SetAngle(c.fAngle);
        CGLElement station;
        station.SetLocalX(c.x);
        station.m_fPositionY = c.y;
        EXPECT_NEAR(curve.GetStationPosition(&station), c.dExpected, 1e-5)
            << c.bRight << " " << c.x << " " << c.y;
    }
}

TEST(CarTrackCurve, LengthFollowsAngleAndRadiusAndTheRecord)
{
    CGLLeftCurveCarTrackBase curve;
    curve.SetRadius(4.0f);
    EXPECT_NEAR(curve.m_fLength, 2.0f * kPi, 1e-5);
    curve.SetAngle(45.0f);
    EXPECT_NEAR(curve.m_fLength, kPi, 1e-5);
    EXPECT_FLOAT_EQ(curve.GetDimensionOffset2(1, 9, 2.0f), 2.0f);
    EXPECT_NEAR(curve.m_fLength, kPi / 2.0f, 1e-5);

    CArchive out;
    curve.Serialize(out);
    CArchive in(out.GetBuffer());
    CGLLeftCurveCarTrackBase copy;
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(copy.GetAngle(), 45.0f);
    EXPECT_FLOAT_EQ(copy.GetRadius(), 2.0f);
    EXPECT_NEAR(copy.m_fLength, kPi / 2.0f, 1e-5);
}

TEST(CarTrackCurve, TypeDefaultsBySide)
{
    CTempProfile profile;
    CGLRightCurveCarTrackBase right;
    right.SetRadius(3.0f);
    right.ExchangeProfileDefaults(1);
    CGLLeftCurveCarTrackBase left;
    left.ExchangeProfileDefaults(1);
    const std::string strText = profile.Read();
    EXPECT_NE(strText.find("[RightCurveCarTrackBase]"), std::string::npos);
    EXPECT_NE(strText.find("[LeftCurveCarTrackBase]"), std::string::npos);
    CGLRightCurveCarTrackBase fresh;
    fresh.ExchangeProfileDefaults(0);
    EXPECT_FLOAT_EQ(fresh.GetRadius(), 3.0f);
    EXPECT_NEAR(fresh.m_fLength, 1.5f * kPi, 1e-5) << "Length follows the radius read";
}
// The creation commands place a curve by its class name: it takes its side's type defaults.
TEST(CarTrackCurve, APlacedCurveTakesItsSidesTypeDefaults)
{
    RegisterAllClasses();
    CTempProfile profile;
    CGLLeftCurveCarTrackBase saved;
    saved.SetAngle(45.0f);
    saved.SetRadius(1.0f);
    saved.m_fWidth = 0.3f;
    saved.ExchangeProfileDefaults(1);
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true);
    ASSERT_TRUE(doc.OnCreationCommand(32862));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pCurve = dynamic_cast<CGLLeftCurveCarTrackBase*>(doc.GetElements().front());
    ASSERT_NE(pCurve, nullptr);
    EXPECT_FLOAT_EQ(pCurve->GetAngle(), 45.0f);
    EXPECT_FLOAT_EQ(pCurve->GetRadius(), 1.0f);
    EXPECT_FLOAT_EQ(pCurve->m_fWidth, 0.3f);
    EXPECT_NEAR(pCurve->m_fLength, kPi / 4.0f, 1e-5);
}

// A curve placed by the creation commands starts from a straight track's type defaults: the
// height, width and colour its own section does not hold come from the straight track's section,
// and what its own section holds wins.
TEST(CarTrackCurve, APlacedCurveStartsFromTheStraightTracksTypeDefaults)
{
    RegisterAllClasses();
    struct SCase
    {
        unsigned nCommand;
        bool bOwnWidth; // the curve's own section is saved with a width of 0.3
    };
    for (const SCase c : {SCase{32862, false}, SCase{32863, false}, SCase{32862, true}})
    {
        SCOPED_TRACE(c.nCommand);
        SCOPED_TRACE(c.bOwnWidth);
        CTempProfile profile;
        CGLCarTrackBase straight;
        straight.m_fWidth = 0.2f;
        straight.m_fHeight = 0.12f;
        straight.SetColor1(0.2f, 0.4f, 0.6f);
        straight.SetArrowShown(0);
        straight.ExchangeProfileDefaults(1);
        if (c.bOwnWidth)
        {
            CGLLeftCurveCarTrackBase saved;
            saved.m_fWidth = 0.3f;
            saved.ExchangeProfileDefaults(1);
        }
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true);
        ASSERT_TRUE(doc.OnCreationCommand(c.nCommand));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* pCurve = dynamic_cast<CGLCurveCarTrack*>(doc.GetElements().front());
        ASSERT_NE(pCurve, nullptr);
        EXPECT_FLOAT_EQ(pCurve->m_fWidth, c.bOwnWidth ? 0.3f : 0.2f);
        if (!c.bOwnWidth)
        {
            EXPECT_FLOAT_EQ(pCurve->m_fHeight, 0.12f);
            EXPECT_NEAR(pCurve->m_fColor1R, 0.2f, 1e-6);
            EXPECT_NEAR(pCurve->m_fColor1G, 0.4f, 1e-6);
            EXPECT_NEAR(pCurve->m_fColor1B, 0.6f, 1e-6);
        }
        EXPECT_EQ(pCurve->GetArrowShown(), 1)
            << "a curve shows its arrow, whatever a straight track does";
        EXPECT_FLOAT_EQ(pCurve->GetAngle(), 90.0f);
        EXPECT_NEAR(pCurve->m_fLength, kPi, 1e-5);
    }
}

// A curve in a model file of archive version 3 or older stores nothing of its own: it is read as
// a quarter circle of the track's Length; a newer model's curve reads its angle and radius. A
// curve that was selected when the model was saved is read so too (its record then stands in
// the selection list, before the element list).
TEST(CarTrackCurve, CurvesOfOldModelsAreQuarterCirclesOfTheirLength)
{
    RegisterAllClasses();
    for (const auto& [nModelVersion, bSelected] :
         {std::pair{3, false}, std::pair{4, false}, std::pair{3, true}, std::pair{4, true}})
    {
        SCOPED_TRACE(testing::Message() << nModelVersion << (bSelected ? " selected" : ""));
        SFixtureModel model;
        model.m_nVersion = nModelVersion;
        model.m_bSelectFirst = bSelected;
        SFixtureElement e;
        e.m_strName = "CARTRACK_BASE_1";
        e.m_strClass = "CGLRightCurveCarTrackBase";
        e.m_fnWriteTail = [nModelVersion](CFixtureWriter& w)
        {
            // The car track's record of version 4 (no calls queued), then the curve's own.
            w.Int(4);
            w.Float(2.0f);
            w.NullObject();
            w.NullObject();
            w.Int(0);
            w.Int(0);
            w.Int(0);
            w.Float(1.0f);
            w.EmptyList();
            if (nModelVersion >= 4)
            {
                w.Int(2);
                w.Float(45.0f);
                w.Float(1.5f);
            }
        };
        model.m_Elements.push_back(e);
        CQoremuDoc doc;
        CArchive in(WriteModelFixture(model));
        std::string strError;
        ASSERT_TRUE(doc.ReadModel(in, &strError)) << strError;
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* pCurve = dynamic_cast<CGLRightCurveCarTrackBase*>(doc.GetElements().front());
        ASSERT_NE(pCurve, nullptr);
        if (nModelVersion < 4)
        {
            EXPECT_FLOAT_EQ(pCurve->GetRadius(), static_cast<float>(2.0 * pCurve->m_fLength / kPi));
            EXPECT_FLOAT_EQ(pCurve->GetAngle(), 90.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(pCurve->GetRadius(), 1.5f);
            EXPECT_FLOAT_EQ(pCurve->GetAngle(), 45.0f);
        }
    }
}
} // namespace

namespace
{
// Both sides list Angle, Radius, Track and Arrow after the car track's names; "Arrow" is the
// arrow flag on a curve, the left side adds LogChildElementCount and the right side always
// lists TrackSpeed.
TEST(CarTrackCurve, ClassPropertiesByName)
{
    CGLLeftCurveCarTrackBase left;
    CGLRightCurveCarTrackBase right;
    for (CGLCurveCarTrack* p :
         {static_cast<CGLCurveCarTrack*>(&left), static_cast<CGLCurveCarTrack*>(&right)})
    {
        const bool bRight = p == &right;
        SCOPED_TRACE(bRight);
        p->SetObeyTrackSpeed(0);
        CPropertyList list;
        p->AddClassProperties(list);
        const int nAngle = list.Find("Angle");
        ASSERT_GE(nAngle, 0);
        EXPECT_EQ(list.Find("Radius"), nAngle + 1);
        EXPECT_GE(list.Find("Track"), 0);
        EXPECT_EQ(list.Find("TrackSpeed") >= 0, bRight);
        EXPECT_EQ(list.Find("LogChildElementCount") >= 0, !bRight);
        const int nArrow = list.Find("Arrow");
        ASSERT_GE(nArrow, 0);
        p->SetBodyShown(1);
        p->SetArrowShown(1);
        list.GetAt(nArrow)->SetNumber(p, 0.0);
        EXPECT_EQ(p->GetArrowShown(), 0);
        EXPECT_EQ(p->GetBodyShown(), 1);
    }
}

// The dialog's list offers the arc, not its length: the switches and the Dimention group of
// height, width, angle and radius, and none of the removed names; the dimension handles read and
// write the radius (kind 9) and the angle (kind 10).
TEST(CarTrackCurve, StandardPropertiesAndHandlesOfferTheArc)
{
    CGLLeftCurveCarTrackBase left;
    CGLRightCurveCarTrackBase right;
    for (CGLCurveCarTrack* p :
         {static_cast<CGLCurveCarTrack*>(&left), static_cast<CGLCurveCarTrack*>(&right)})
    {
        SCOPED_TRACE(p == &right ? "right" : "left");
        CPropertyList standard;
        p->GetStandardProperties(standard);
        for (const char* psz : {"Speed", "BarCode", "Form", "Color2", "Color3", "Length"})
            EXPECT_LT(standard.Find(psz), 0) << psz;
        auto* pGroup =
            dynamic_cast<CGLElementParamPropertyGroup*>(standard.GetAt(standard.Find("Dimention")));
        ASSERT_NE(pGroup, nullptr);
        std::vector<std::pair<std::string, bool>> dimensions; // name, shown as a length
        for (CGLElementParamProperty* pChild : pGroup->GetChildren())
            dimensions.emplace_back(pChild->GetName(),
                                    pChild->GetUnitKind() == CGLElementParamProperty::UNIT_LENGTH);
        const std::vector<std::pair<std::string, bool>> expected = {
            {"Height", true}, {"Width", true}, {"Angle", false}, {"Radius", true}};
        EXPECT_EQ(dimensions, expected);

        const CPropertyList& dim = pGroup->GetChildren();
        EXPECT_TRUE(dim.GetAt(dim.Find("Radius"))->SetNumber(p, 3.0));
        EXPECT_TRUE(dim.GetAt(dim.Find("Angle"))->SetNumber(p, 60.0));
        EXPECT_FLOAT_EQ(p->GetRadius(), 3.0f);
        EXPECT_FLOAT_EQ(p->GetAngle(), 60.0f);
        for (const auto& [pszName, bBody] : {std::pair{"Track", true}, std::pair{"Arrow", false}})
        {
            SCOPED_TRACE(pszName);
            p->SetBodyShown(1);
            p->SetArrowShown(1);
            ASSERT_GE(standard.Find(pszName), 0);
            standard.GetAt(standard.Find(pszName))->SetNumber(p, 0.0);
            EXPECT_EQ(p->GetBodyShown(), bBody ? 0 : 1);
            EXPECT_EQ(p->GetArrowShown(), bBody ? 1 : 0);
        }

        EXPECT_FLOAT_EQ(p->GetDimensionOffset2(0, 9, 0.0f), 3.0f);
        EXPECT_FLOAT_EQ(p->GetDimensionOffset2(0, 10, 0.0f), 60.0f);
        p->GetDimensionOffset2(1, 10, 45.0f);
        EXPECT_FLOAT_EQ(p->GetAngle(), 45.0f);
        EXPECT_FLOAT_EQ(p->GetRadius(), 3.0f);
    }
}
} // namespace

// A curve copied in place is the same arc as the one copied: its outlet lies where the original's
// does, cars run the same length on it, and the model saved and opened again gives the copy that
// length still.
TEST(CarTrackCurve, ACopyInPlaceIsTheSameArcAndKeepsItsLengthWhenReopened)
{
    RegisterAllClasses();
    for (const char* pszClass : {"CGLLeftCurveCarTrackBase", "CGLRightCurveCarTrackBase"})
    {
        SCOPED_TRACE(pszClass);
        CQoremuDoc doc;
        auto* pCurve = dynamic_cast<CGLCurveCarTrack*>(doc.PlaceElementOfClass(pszClass, "CURVE_"));
        ASSERT_NE(pCurve, nullptr);
        CPropertyList list;
        pCurve->AddClassProperties(list);
        list.GetAt(list.Find("Angle"))->SetNumber(pCurve, 45.0);
        list.GetAt(list.Find("Radius"))->SetNumber(pCurve, 3.0);
        doc.ClearSelection();
        doc.SelectElement(pCurve);
        doc.ReplaceByCopy(pCurve);
        auto* pCopy = dynamic_cast<CGLCurveCarTrack*>(doc.GetFirstSelected());
        ASSERT_NE(pCopy, nullptr);
        ASSERT_NE(pCopy, pCurve);
        EXPECT_FLOAT_EQ(pCopy->GetAngle(), 45.0f);
        EXPECT_FLOAT_EQ(pCopy->GetRadius(), 3.0f);
        EXPECT_NEAR(pCopy->m_fLength, 0.75f * kPi, 1e-5);
        float x0 = 0, z0 = 0, y0 = 0, t0 = 0, x1 = 0, z1 = 0, y1 = 0, t1 = 0;
        ASSERT_TRUE(pCurve->GetOutletPose(0, &x0, &z0, &y0, &t0));
        ASSERT_TRUE(pCopy->GetOutletPose(0, &x1, &z1, &y1, &t1));
        EXPECT_FLOAT_EQ(x1, x0);
        EXPECT_FLOAT_EQ(y1, y0);
        EXPECT_FLOAT_EQ(t1, t0);

        const std::string strCopy = pCopy->GetName();
        CArchive out;
        doc.WriteModel(out);
        CArchive in(out.GetBuffer());
        CQoremuDoc reopened;
        std::string strError;
        ASSERT_TRUE(reopened.ReadModel(in, &strError)) << strError;
        auto* pBack = dynamic_cast<CGLCurveCarTrack*>(reopened.FindElement(strCopy));
        ASSERT_NE(pBack, nullptr);
        EXPECT_FLOAT_EQ(pBack->m_fLength, pCopy->m_fLength);
        reopened.CloseDocument();
        doc.CloseDocument();
    }
}
