#include "devices/conveyors/AnchorTable.h"
#include "devices/conveyors/ConveyerConnector.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "platform/Messages.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/ModelFixtures.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// A source whose outlet is at the origin, heading hS; a target whose inlet is at (x2, y2),
// heading 0. Both straight, width 1, length 2.
class ConveyerConnector : public ::testing::Test
{
protected:
    void Place(float hS, float x2, float y2)
    {
        m_pS = m_Model.AddConveyer("S");
        m_pT = m_Model.AddConveyer("T");
        for (CGLConveyer* p : {m_pS, m_pT})
            p->SetWidth(1.0f);
        const double k = M_PI / 180.0;
        m_pS->SetRotationZ(hS);
        m_pS->SetPositionXY(static_cast<float>(-std::cos(hS * k)),
                            static_cast<float>(std::sin(hS * k)));
        m_pT->SetPositionXY(x2 + 1.0f, y2);
    }
    // The pieces between source and target along the next links.
    std::vector<CGLElement*> Route() const
    {
        std::vector<CGLElement*> pieces;
        for (CGLElement* p = m_pS->GetNextDevice(); p != nullptr && p != m_pT && pieces.size() < 9;
             p = p->GetNextDevice())
            pieces.push_back(p);
        return pieces;
    }
    bool Check(int nMethod)
    {
        CConveyerConnector check(m_pS, m_pT);
        return check.Check(nMethod, 1, 1, 1, 1);
    }
    void Build(int nMethod)
    {
        CConveyerConnector builder(m_pS, m_pT, &m_Model.m_doc);
        builder.Build(nMethod, 1, 1, 1, 1);
    }

    CConveyerModel m_Model;
    CGLConveyer* m_pS = nullptr;
    CGLConveyer* m_pT = nullptr;
    CScopedMessageRecorder m_Messages;
};

std::string NamePrefix(CGLElement* p)
{
    const std::string& s = p->GetName();
    return s.substr(0, s.find_last_not_of("0123456789") + 1);
}

void ExpectAt(CGLElement* p, double x, double y)
{
    EXPECT_NEAR(p->GetPositionX(), x, 1e-4) << p->GetName();
    EXPECT_NEAR(p->GetPositionY(), y, 1e-4) << p->GetName();
}

float Radius(CGLElement* p)
{
    return static_cast<CGLTurnCurveConveyer*>(p)->GetRadius();
}

using CPiece = std::array<float, 4>; // x, y, heading, length

// What the builder made between source and target: every other element of the model.
std::vector<CPiece> BuiltPieces(CConveyerModel& model, CGLElement* pSource, CGLElement* pTarget)
{
    std::vector<CPiece> pieces;
    for (CGLElement* p : model.m_doc.GetElements())
        if (p != pSource && p != pTarget)
            pieces.push_back(
                {p->GetPositionX(), p->GetPositionY(), p->GetRotationZ(), p->GetLength()});
    return pieces;
}

void ExpectSamePieces(const std::vector<CPiece>& a, const std::vector<CPiece>& b)
{
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], 1e-3) << i << " " << j;
}
} // namespace

TEST_F(ConveyerConnector, EqualHeadingsMakeAnSBendOfTwoStraightsAndTwoCurves)
{
    struct SCase
    {
        float dy;
        float fStraight, fRadius, fCurve1X, fCurve2X;
        const char* pszFirst;
        const char* pszSecond;
    };
    const SCase aCases[] = {
        {0.0f, 5.0f, 0.5f, 5.0f, 5.0f, "Right_Curve_Conveyer_", "Left_Curve_Conveyer_"},
        {3.0f, 3.5f, 2.0f, 3.5f, 6.5f, "Right_Curve_Conveyer_", "Left_Curve_Conveyer_"},
        {-3.0f, 3.5f, 2.0f, 3.5f, 6.5f, "Left_Curve_Conveyer_", "Right_Curve_Conveyer_"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.dy);
        Place(0.0f, 10.0f, c.dy);
        ASSERT_TRUE(Check(3));
        Build(3);
        const std::vector<CGLElement*> route = Route();
        ASSERT_EQ(route.size(), 4u);
        EXPECT_EQ(route[3]->GetNextDevice(), m_pT);
        EXPECT_EQ(NamePrefix(route[0]), "STRAIGHT_CONVEYER_");
        EXPECT_EQ(NamePrefix(route[1]), c.pszFirst);
        EXPECT_EQ(NamePrefix(route[2]), c.pszSecond);
        EXPECT_EQ(NamePrefix(route[3]), "STRAIGHT_CONVEYER_");
        EXPECT_FLOAT_EQ(route[0]->GetLength(), c.fStraight);
        EXPECT_FLOAT_EQ(route[3]->GetLength(), c.fStraight);
        EXPECT_FLOAT_EQ(Radius(route[1]), c.fRadius);
        EXPECT_FLOAT_EQ(Radius(route[2]), c.fRadius);
        // The loads run the quarter arc of that radius, not the default curve's.
        EXPECT_NEAR(route[1]->GetLength(), M_PI * c.fRadius / 2.0, 1e-4);
        EXPECT_NEAR(route[2]->GetLength(), M_PI * c.fRadius / 2.0, 1e-4);
        EXPECT_EQ(route[1]->GetShapeKind(), c.dy >= 0 ? 4 : 5) << "right curve when dy >= 0";
        ExpectAt(route[1], c.fCurve1X, c.dy / 2);
        ExpectAt(route[2], c.fCurve2X, c.dy / 2);

        // One undo takes the pieces and the links back.
        const std::size_t nWith = m_Model.m_doc.GetElementCount();
        m_Model.m_doc.Undo();
        EXPECT_EQ(m_Model.m_doc.GetElementCount(), nWith - 4);
        EXPECT_EQ(m_pS->GetNextDevice(), nullptr);
        EXPECT_EQ(m_pT->GetPreviousDevice(), nullptr);
    }
}

TEST_F(ConveyerConnector, ARightAngleGetsOneCurveAndAStraightOnTheLongerLeg)
{
    struct SCase
    {
        float fSourceLeg; // distance of the source outlet from the corner
        bool bStraightFirst;
        float fStraight;
    };
    // The source heads 90 (towards -y) from (5, leg); the target's inlet is at (10, 0).
    for (const SCase& c : {SCase{7.0f, true, 2.0f}, SCase{5.0f, false, 0.0f}})
    {
        SCOPED_TRACE(c.fSourceLeg);
        Place(90.0f, 10.0f, 0.0f);
        m_pS->SetPositionXY(5.0f, c.fSourceLeg + 1.0f);
        ASSERT_TRUE(Check(3));
        Build(3);
        const std::vector<CGLElement*> route = Route();
        ASSERT_EQ(route.size(), 2u);
        CGLElement* pStraight = route[c.bStraightFirst ? 0 : 1];
        CGLElement* pCurve = route[c.bStraightFirst ? 1 : 0];
        EXPECT_EQ(pCurve->GetShapeKind(), 4) << "a right curve";
        EXPECT_FLOAT_EQ(pCurve->GetAngle(), 90.0f);
        EXPECT_NEAR(Radius(pCurve), 5.5f, 1e-4);
        EXPECT_NEAR(pCurve->GetLength(), M_PI * 5.5 / 2.0, 1e-4) << "the arc of that radius";
        ExpectAt(pCurve, 10.0, 5.0);
        EXPECT_NEAR(pStraight->GetLength(), c.fStraight, 1e-4);
    }
}

// Opposite headings turn round in one half circle about the middle between the two lines, and
// one straight makes up the difference along the line of the end further back.
TEST_F(ConveyerConnector, OppositeHeadingsMakeAUTurnOfAHalfCircleAndAStraight)
{
    struct SCase
    {
        float x2, y2;
        bool bCurveFirst;
        int nCurveKind; // 4 right, 5 left
        double dCurveX, dCurveY;
        float fStraight;
        double dStraightX, dStraightY;
    };
    // The source heads 180 (towards -x) from its outlet at the origin.
    const SCase aCases[] = {
        {2.0f, 4.0f, true, 5, 0.0, 2.0, 2.0f, 1.0, 4.0},
        {-3.0f, 4.0f, false, 5, -3.0, 2.0, 3.0f, -1.5, 0.0},
        {2.0f, -4.0f, true, 4, 0.0, -2.0, 2.0f, 1.0, -4.0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.x2 << "," << c.y2);
        Place(180.0f, c.x2, c.y2);
        ASSERT_TRUE(Check(3));
        Build(3);
        const std::vector<CGLElement*> route = Route();
        ASSERT_EQ(route.size(), 2u);
        EXPECT_EQ(route[1]->GetNextDevice(), m_pT);
        CGLElement* pCurve = route[c.bCurveFirst ? 0 : 1];
        CGLElement* pStraight = route[c.bCurveFirst ? 1 : 0];
        EXPECT_EQ(NamePrefix(pStraight), "STRAIGHT_CONVEYER_");
        EXPECT_EQ(NamePrefix(pCurve),
                  c.nCurveKind == 4 ? "RIGHT_CURVE_CONVEYER_" : "LEFT_CURVE_CONVEYER_");
        EXPECT_EQ(pCurve->GetShapeKind(), c.nCurveKind);
        EXPECT_FLOAT_EQ(pCurve->GetAngle(), 180.0f);
        EXPECT_NEAR(Radius(pCurve), 2.5f, 1e-4); // half the offset plus half the width
        ExpectAt(pCurve, c.dCurveX, c.dCurveY);
        EXPECT_NEAR(pStraight->GetLength(), c.fStraight, 1e-4);
        ExpectAt(pStraight, c.dStraightX, c.dStraightY);

        const std::size_t nWith = m_Model.m_doc.GetElementCount();
        m_Model.m_doc.Undo();
        EXPECT_EQ(m_Model.m_doc.GetElementCount(), nWith - 2);
        EXPECT_EQ(m_pS->GetNextDevice(), nullptr);
    }
}

// A route from a decision point's branch outlet runs along the branch: it is the route a straight
// conveyor heading the same way from the same point gets.
TEST(ConveyerConnectorEnds, ARouteFromABranchOutletRunsAlongTheBranch)
{
    struct SPiece
    {
        std::string strPrefix;
        float x, y, fRotation, fLength;
    };
    const auto Build = [](bool bFromBranch, float& fHeading)
    {
        CScopedMessageRecorder messages;
        CConveyerModel model;
        auto* pDp = model.Add(new CGLDecisionPointConveyer);
        pDp->m_strName = "DP";
        pDp->SetDocument(&model.m_doc);
        // The branch's outlet point and its heading, from the conveyor's branch point (its
        // origin) towards that outlet: a heading h points along (cos h, -sin h).
        float ox = 0.0f, oz = 0.0f, oy = 0.0f;
        pDp->GetPosition(1, &ox, &oz, &oy);
        fHeading = static_cast<float>(std::atan2(-oy, ox) * 180.0 / M_PI);
        CGLElement* pSource = pDp;
        int nOutlet = 2;
        if (!bFromBranch)
        {
            CGLConveyer* pStraight = model.AddConveyer("S");
            pStraight->SetWidth(pDp->GetWidth()); // the curve's radius takes half of it
            const double k = fHeading * M_PI / 180.0;
            pStraight->SetRotationZ(fHeading);
            pStraight->SetPositionXY(static_cast<float>(ox - std::cos(k)),
                                     static_cast<float>(oy + std::sin(k)));
            pSource = pStraight;
            nOutlet = 1;
        }
        CGLConveyer* pTarget = model.AddConveyer("T");
        pTarget->SetWidth(1.0f);
        // The target's inlet 5 on and 7 along the branch: a corner with a straight leg.
        const double k = fHeading * M_PI / 180.0;
        pTarget->SetPositionXY(static_cast<float>(ox + 7.0 * std::cos(k) + 5.0 + 1.0),
                               static_cast<float>(oy - 7.0 * std::sin(k)));
        CConveyerConnector check(pSource, pTarget);
        EXPECT_TRUE(check.Check(3, 1, pSource->GetShapeKind(), 1, nOutlet)) << bFromBranch;
        CConveyerConnector builder(pSource, pTarget, &model.m_doc);
        builder.Build(3, 1, pSource->GetShapeKind(), 1, nOutlet);
        std::vector<SPiece> pieces;
        for (CGLElement* p : model.m_doc.GetElements())
            if (p != pSource && p != pTarget && p != pDp)
                pieces.push_back({NamePrefix(p), p->GetPositionX(), p->GetPositionY(),
                                  p->GetRotationZ(), p->GetLength()});
        return pieces;
    };
    float fBranch = 0.0f, fStraight = 0.0f;
    const std::vector<SPiece> fromBranch = Build(true, fBranch);
    const std::vector<SPiece> fromStraight = Build(false, fStraight);
    EXPECT_NEAR(std::fabs(fBranch), 90.0f, 1e-3) << "the default branch leaves at right angles";
    ASSERT_EQ(fromStraight.size(), 2u);
    ASSERT_EQ(fromBranch.size(), fromStraight.size());
    for (std::size_t i = 0; i < fromBranch.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(fromBranch[i].strPrefix, fromStraight[i].strPrefix);
        EXPECT_NEAR(fromBranch[i].x, fromStraight[i].x, 1e-3);
        EXPECT_NEAR(fromBranch[i].y, fromStraight[i].y, 1e-3);
        EXPECT_NEAR(fromBranch[i].fRotation, fromStraight[i].fRotation, 1e-3);
        EXPECT_NEAR(fromBranch[i].fLength, fromStraight[i].fLength, 1e-3);
    }
}

// A route from a merge's outlet leaves the way the outlet faces: it is the route a straight
// conveyor ending at the same point and heading the same way gets. The left/right merge's outlet
// leaves at Angle - 180 (here -90), the Y merge's straight back along -X (180).
TEST(ConveyerConnectorEnds, ARouteFromAMergeOutletLeavesTheWayTheOutletFaces)
{
    struct SPiece
    {
        std::string strPrefix;
        float x, y, fRotation, fLength;
    };
    const auto Build = [](const std::string& strClass, bool bFromMerge, float& fHeading)
    {
        CScopedMessageRecorder messages;
        CConveyerModel model;
        CGLElement* pMerge = nullptr;
        if (strClass == "CGLLRMergeConveyer")
            pMerge = model.Add(new CGLLRMergeConveyer);
        else if (strClass == "CGLLRMergeConveyer2")
            pMerge = model.Add(new CGLLRMergeConveyer2);
        else
            pMerge = model.Add(new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "M", 0, 1, &model.m_doc));
        pMerge->m_strName = "MERGE";
        pMerge->SetDocument(&model.m_doc);
        // The outlet's end, and its heading from the merge point (the origin) towards it.
        float ox = 0.0f, oz = 0.0f, oy = 0.0f;
        pMerge->GetPosition(0, &ox, &oz, &oy);
        fHeading = static_cast<float>(std::atan2(-oy, ox) * 180.0 / M_PI);
        CGLElement* pSource = pMerge;
        if (!bFromMerge)
        {
            CGLConveyer* pStraight = model.AddConveyer("S");
            pStraight->SetWidth(pMerge->GetWidth());
            const double k = fHeading * M_PI / 180.0;
            pStraight->SetRotationZ(fHeading);
            pStraight->SetPositionXY(static_cast<float>(ox - std::cos(k)),
                                     static_cast<float>(oy + std::sin(k)));
            pSource = pStraight;
        }
        // The target heads a quarter turn left of the outlet, its inlet 7 along the outlet's way
        // and 5 across: a corner with a straight leg. A heading h points along (cos h, -sin h).
        CGLConveyer* pTarget = model.AddConveyer("T");
        pTarget->SetWidth(1.0f);
        const double k = fHeading * M_PI / 180.0, t = k + M_PI / 2.0;
        pTarget->SetRotationZ(fHeading + 90.0f);
        pTarget->SetPositionXY(static_cast<float>(ox + 7.0 * std::cos(k) + 6.0 * std::cos(t)),
                               static_cast<float>(oy - 7.0 * std::sin(k) - 6.0 * std::sin(t)));
        CConveyerConnector check(pSource, pTarget);
        EXPECT_TRUE(check.Check(3, 1, pSource->GetShapeKind(), 1, 1)) << bFromMerge;
        CConveyerConnector builder(pSource, pTarget, &model.m_doc);
        builder.Build(3, 1, pSource->GetShapeKind(), 1, 1);
        std::vector<SPiece> pieces;
        for (CGLElement* p : model.m_doc.GetElements())
            if (p != pSource && p != pTarget && p != pMerge)
                pieces.push_back({NamePrefix(p), p->GetPositionX(), p->GetPositionY(),
                                  p->GetRotationZ(), p->GetLength()});
        return pieces;
    };
    const struct
    {
        const char* pszClass;
        float fWant;
    } aCases[] = {{"CGLMergeConveyer", 0.0f},
                  {"CGLLRMergeConveyer", -90.0f},
                  {"CGLLRMergeConveyer2", 180.0f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszClass);
        float fMerge = 0.0f, fStraight = 0.0f;
        const std::vector<SPiece> fromMerge = Build(c.pszClass, true, fMerge);
        const std::vector<SPiece> fromStraight = Build(c.pszClass, false, fStraight);
        EXPECT_NEAR(std::remainder(fMerge - c.fWant, 360.0f), 0.0f, 1e-3f);
        ASSERT_FALSE(fromStraight.empty());
        ASSERT_EQ(fromMerge.size(), fromStraight.size());
        for (std::size_t i = 0; i < fromMerge.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(fromMerge[i].strPrefix, fromStraight[i].strPrefix);
            EXPECT_NEAR(fromMerge[i].x, fromStraight[i].x, 1e-3);
            EXPECT_NEAR(fromMerge[i].y, fromStraight[i].y, 1e-3);
            EXPECT_NEAR(fromMerge[i].fRotation, fromStraight[i].fRotation, 1e-3);
            EXPECT_NEAR(fromMerge[i].fLength, fromStraight[i].fLength, 1e-3);
        }
    }
}

// A route into the left/right merge's main inlet (at -1 on its axis, facing 180) arrives along
// +X: it is the route into a straight conveyor whose inlet is at the same point.
TEST(ConveyerConnectorEnds, ARouteIntoALeftRightMergesMainInletArrivesAlongItsAxis)
{
    const auto Build = [](bool bIntoMerge)
    {
        CScopedMessageRecorder messages;
        CConveyerModel model;
        CGLConveyer* pSource = model.AddConveyer("S");
        pSource->SetWidth(0.4f);
        pSource->SetRotationZ(90.0f);
        pSource->SetPositionXY(-8.0f, 6.0f); // its outlet at (-8, 5), heading down the view
        CGLElement* pTarget = nullptr;
        if (bIntoMerge)
        {
            pTarget = model.Add(new CGLLRMergeConveyer);
            pTarget->m_strName = "MERGE";
            pTarget->SetDocument(&model.m_doc);
        }
        else
            pTarget = model.AddConveyer("T"); // length 2 at the origin: its inlet at (-1, 0)
        CConveyerConnector check(pSource, pTarget);
        EXPECT_TRUE(check.Check(3, pTarget->GetShapeKind(), 1, 1, 1)) << bIntoMerge;
        CConveyerConnector builder(pSource, pTarget, &model.m_doc);
        builder.Build(3, pTarget->GetShapeKind(), 1, 1, 1);
        return BuiltPieces(model, pSource, pTarget);
    };
    ExpectSamePieces(Build(true), Build(false));
}

// A route into a section's main inlet (its back end, 0.5 behind the centre of a section 1.0
// long) arrives there along +X, and one into its side inlet (the +Z end) arrives there from the
// +Z side: each is the route into a straight conveyor whose inlet stands at that end, heading
// the same way, not a route to the section's centre.
TEST(ConveyerConnectorEnds, ARouteIntoASectionArrivesAtTheEndOfTheInletAskedFor)
{
    struct SCase
    {
        int nInlet;         // 1-based, as the wizard gives it
        float fEndX, fEndY; // the section's end, with the section at (10, 3)
        float fHeading;     // of the straight conveyor standing in for it
    };
    const SCase aCases[] = {{1, 9.5f, 3.0f, 0.0f}, {2, 10.0f, 3.5f, 90.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nInlet);
        const auto Build = [&c](bool bIntoSection)
        {
            CScopedMessageRecorder messages;
            CConveyerModel model;
            CGLConveyer* pSource = model.AddConveyer("S");
            pSource->SetWidth(1.0f);
            pSource->SetPositionXY(-1.0f, 0.0f); // its outlet at the origin, heading 0
            CGLElement* pTarget = nullptr;
            int nInlet = c.nInlet;
            if (bIntoSection)
            {
                auto* pSection = model.Add(new CGLSectionConveyer);
                pSection->m_strName = "SECTION";
                pSection->SetDocument(&model.m_doc);
                pSection->ApplyForm(); // form 0, Length 1.0
                pSection->SetPositionXY(10.0f, 3.0f);
                pTarget = pSection;
            }
            else
            {
                // Length 2: its inlet 1.0 behind its centre, along its heading.
                CGLConveyer* pStraight = model.AddConveyer("T");
                pStraight->SetWidth(1.0f);
                const double k = c.fHeading * M_PI / 180.0;
                pStraight->SetRotationZ(c.fHeading);
                pStraight->SetPositionXY(static_cast<float>(c.fEndX + std::cos(k)),
                                         static_cast<float>(c.fEndY - std::sin(k)));
                pTarget = pStraight;
                nInlet = 1;
            }
            CConveyerConnector builder(pSource, pTarget, &model.m_doc);
            builder.Build(3, pTarget->GetShapeKind(), 1, nInlet, 1);
            return BuiltPieces(model, pSource, pTarget);
        };
        ExpectSamePieces(Build(true), Build(false));
    }
}

// Method 1 into the branch inlet of a merge: the new straight conveyor feeds the merge through
// its next link, at the merge's inlet 2.
TEST(ConveyerConnectorEnds, AStraightConveyorIntoABranchInletFeedsItThroughItsNextLink)
{
    CScopedMessageRecorder messages;
    CConveyerModel model;
    CGLConveyer* pSource = model.AddConveyer("S");
    pSource->SetPositionXY(-6.0f, 3.0f);
    auto* pMerge = model.Add(new CGLMergeConveyer(0.0f, 0.0f, 0.0f, "MERGE", 0, 1, &model.m_doc));
    const std::size_t nBefore = model.m_doc.GetElementCount();
    CConveyerConnector builder(pSource, pMerge, &model.m_doc);
    builder.Build(1, pMerge->GetShapeKind(), pSource->GetShapeKind(), 2, 1);
    ASSERT_EQ(model.m_doc.GetElementCount(), nBefore + 1);
    CGLElement* pNew = pSource->GetNextDevice();
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetNextDevice(), pMerge);
    EXPECT_EQ(pNew->GetBranchNextDevice(), nullptr);
    EXPECT_EQ(pMerge->GetPreviousBranchDevice(), pNew); // the merge's branch inlet
}

// A pair running towards -y, the source's outlet on the model's x = 0 axis: the route is worked
// out along the target's inflow and turned back, the point on the axis as any other, so the
// S-bend starts on the axis and steps 3 aside (a left curve, then a right one) to the target.
TEST_F(ConveyerConnector, AnOutletOnAModelAxisIsTurnedLikeAnyOtherPoint)
{
    m_pS = m_Model.AddConveyer("S");
    m_pT = m_Model.AddConveyer("T");
    for (CGLConveyer* p : {m_pS, m_pT})
    {
        p->SetWidth(1.0f);
        p->SetRotationZ(90.0f);
    }
    m_pS->SetPositionXY(0.0f, 6.0f);   // outlet at (0, 5)
    m_pT->SetPositionXY(-3.0f, -6.0f); // inlet at (-3, -5)
    ASSERT_TRUE(Check(3));
    Build(3);
    const std::vector<CGLElement*> route = Route();
    ASSERT_EQ(route.size(), 4u);
    EXPECT_EQ(route[3]->GetNextDevice(), m_pT);
    const struct
    {
        const char* pszPrefix;
        double x, y, dHeading;
    } aExpected[] = {{"STRAIGHT_CONVEYER_", 0.0, 3.25, 90.0},
                     {"Left_Curve_Conveyer_", -1.5, 1.5, 0.0},
                     {"Right_Curve_Conveyer_", -1.5, -1.5, 90.0},
                     {"STRAIGHT_CONVEYER_", -3.0, -3.25, 90.0}};
    for (std::size_t i = 0; i < route.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(NamePrefix(route[i]), aExpected[i].pszPrefix);
        ExpectAt(route[i], aExpected[i].x, aExpected[i].y);
        EXPECT_NEAR(std::remainder(route[i]->GetRotationZ() - aExpected[i].dHeading, 360.0), 0.0,
                    1e-3);
    }
    EXPECT_FLOAT_EQ(route[0]->GetLength(), 3.5f);
    EXPECT_FLOAT_EQ(route[3]->GetLength(), 3.5f);
}

// Curve routes are laid on the source's floor and at its height position and take its width; the
// corner and U-turn pieces run at its speed, while the S-bend's four pieces take its conveyor
// height and keep the speed a new piece has.
TEST_F(ConveyerConnector, CurvePiecesTakeTheSourcesLevelWidthAndWhereTheyApplyItsSpeed)
{
    const float fNewStraightSpeed = CGLConveyer().GetSpeed();
    const float fNewCurveSpeed = CGLTurnCurveConveyer().GetSpeed();
    struct SCase
    {
        const char* pszRoute;
        float hS, x2, y2;
        std::size_t nPieces;
        bool bSourceSpeed;
    };
    const SCase aCases[] = {
        {"S-bend", 0.0f, 10.0f, 3.0f, 4, false},
        {"corner", 90.0f, 10.0f, 0.0f, 2, true},
        {"U-turn", 180.0f, 2.0f, 4.0f, 2, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszRoute);
        Place(c.hS, c.x2, c.y2);
        if (c.hS == 90.0f)
            m_pS->SetPositionXY(5.0f, 8.0f);
        m_pS->SetFloorField(2);
        m_pS->SetPositionZ(1.5f);
        m_pS->SetHeight(0.35f);
        m_pS->m_fSpeed = 0.7f;
        m_pT->SetPositionZ(1.5f);
        ASSERT_TRUE(Check(3));
        Build(3);
        const std::vector<CGLElement*> route = Route();
        ASSERT_EQ(route.size(), c.nPieces);
        for (CGLElement* p : route)
        {
            SCOPED_TRACE(p->GetName());
            EXPECT_EQ(p->GetFloorField(), 2);
            EXPECT_FLOAT_EQ(p->GetPositionZ(), 1.5f);
            EXPECT_FLOAT_EQ(p->GetWidth(), 1.0f);
            const bool bCurve = dynamic_cast<CGLTurnCurveConveyer*>(p) != nullptr;
            EXPECT_FLOAT_EQ(p->GetSpeed(), c.bSourceSpeed ? 0.7f
                                           : bCurve       ? fNewCurveSpeed
                                                          : fNewStraightSpeed);
            if (!c.bSourceSpeed)
            {
                EXPECT_FLOAT_EQ(p->GetHeight(), 0.35f);
            }
        }
        m_Model.m_doc.Undo();
    }
}

TEST_F(ConveyerConnector, CurveChecksRefuseWithTheirReasonInAnErrorBox)
{
    struct SCase
    {
        float hS, x2, y2;
        unsigned nReason;
    };
    const SCase aCases[] = {
        {0.0f, -4.0f, 3.0f, 12408},   // the target behind the source
        {0.0f, 4.0f, 5.0f, 12409},    // more aside than ahead
        {180.0f, -4.0f, 0.5f, 12410}, // opposite headings closer than the mean width
        // At a right angle (the source heads towards -y): the corner at (0, y2) must lie before
        // the target's inlet and ahead of the source.
        {90.0f, -1.0f, -5.0f, 12410}, // the corner lies on the target
        {90.0f, -4.0f, -5.0f, 12408}, // the corner lies beyond the target's far end
        {90.0f, 4.0f, 5.0f, 12408},   // the corner lies behind the source
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.hS << ": " << c.x2 << "," << c.y2);
        Place(c.hS, c.x2, c.y2);
        m_Messages.Clear();
        CConveyerConnector check(m_pS, m_pT);
        EXPECT_FALSE(check.Check(3, 1, 1, 1, 1));
        EXPECT_EQ(check.GetReason(), c.nReason);
        ASSERT_EQ(m_Messages.GetCount(), 1u);
        EXPECT_EQ(m_Messages.GetMessages()[0].m_strCaption, "ERROR");
        EXPECT_EQ(m_Messages.GetMessages()[0].m_strText, LoadResourceString(c.nReason));
    }
}

TEST_F(ConveyerConnector, AnAttachedConveyorTakesItsWorldHeading)
{
    CGLConveyer* pHolder = m_Model.AddConveyer("H");
    CGLConveyer* pHeld = m_Model.AddConveyer("X");
    pHolder->SetRotationZ(30.0f);
    pHeld->SetRotationZ(60.0f);
    EXPECT_NEAR(CConveyerConnector::GetWorldHeading(pHeld), 60.0, 1e-4);
    pHeld->m_bAttached = 1;
    pHeld->m_pAttachedTo = pHolder;
    EXPECT_NEAR(CConveyerConnector::GetWorldHeading(pHeld), 90.0, 1e-4);
    // A holder that is a part of another device turns with that device.
    CGLConveyer* pDevice = m_Model.AddConveyer("D");
    pDevice->SetRotationZ(20.0f);
    pHolder->SetParentDevice(pDevice);
    pHolder->m_bPlacedDevice = 0;
    EXPECT_NEAR(CConveyerConnector::GetWorldHeading(pHeld), 110.0, 1e-4);
    pHolder->m_bPlacedDevice = 1;
    pHolder->SetParentDevice(nullptr);
    pHeld->m_bAttached = 0;
    pHeld->m_pAttachedTo = nullptr;
}

TEST_F(ConveyerConnector, TurnRoutesFollowTheirTables)
{
    struct SPiece
    {
        int nShape; // 2 right turn, 3 left turn
        double x, y, fStart, fEnd, fRotation;
    };
    struct SCase
    {
        float hS, x2, y2;
        std::vector<SPiece> pieces;
    };
    // Every layout: two turns meeting half way to either side, one turn to either side, and the
    // four U layouts by where the target stands.
    const SCase aCases[] = {
        {0.0f, 4.0f, 2.0f, {{2, 2.0, -0.5, 2.0, 1.0, 0.0}, {3, 2.5, 2.0, 1.0, 2.0, -90.0}}},
        {0.0f, 4.0f, -2.0f, {{3, 2.0, -0.5, 2.0, 1.0, 0.0}, {2, 1.5, -2.0, 1.0, 2.0, 90.0}}},
        {-90.0f, 3.0f, 2.0f, {{3, 0.5, 2.0, 2.0, 3.0, -90.0}}},
        {90.0f, 3.0f, -2.0f, {{2, -0.5, -2.0, 2.0, 3.0, 90.0}}},
        {180.0f, -1.0f, -4.0f, {{2, -1.5, 0.5, 1.5, 0.5, -180.0}, {2, -2.0, -4.0, 3.5, 0.5, 90.0}}},
        {180.0f, 1.0f, -4.0f, {{2, -0.5, 0.5, 0.5, 3.5, -180.0}, {2, -1.0, -4.0, 0.5, 1.5, 90.0}}},
        {180.0f, -1.0f, 4.0f, {{3, -1.5, 0.5, 1.5, 0.5, 180.0}, {3, -1.0, 4.0, 3.5, 0.5, -90.0}}},
        {180.0f, 1.0f, 4.0f, {{3, -0.5, 0.5, 0.5, 3.5, 180.0}, {3, 0.0, 4.0, 0.5, 1.5, -90.0}}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.hS);
        Place(c.hS, c.x2, c.y2);
        ASSERT_TRUE(Check(2));
        Build(2);
        const std::vector<CGLElement*> route = Route();
        ASSERT_EQ(route.size(), c.pieces.size());
        for (std::size_t i = 0; i < route.size(); ++i)
        {
            auto* p = static_cast<CGLTurnConveyer*>(route[i]);
            EXPECT_EQ(p->GetShapeKind(), c.pieces[i].nShape);
            ExpectAt(p, c.pieces[i].x, c.pieces[i].y);
            EXPECT_FLOAT_EQ(p->GetStartLength(), c.pieces[i].fStart);
            EXPECT_FLOAT_EQ(p->GetEndLength(), c.pieces[i].fEnd);
            // A heading is the same a whole turn on.
            EXPECT_NEAR(std::remainder(p->GetRotationZ() - c.pieces[i].fRotation, 360.0), 0.0,
                        1e-3);
            // Loads run the whole L, both legs, before they are handed on.
            EXPECT_FLOAT_EQ(p->GetLength(), c.pieces[i].fStart + c.pieces[i].fEnd);
        }
        EXPECT_EQ(route.back()->GetNextDevice(), m_pT);
    }
}

// A target turned a quarter: the turn is laid out along its inflow and turned back into the model.
// Source headings a whole turn off (-360, 540) still make the quarter turns -90 and 90.
TEST_F(ConveyerConnector,
       ATurnIntoATurnedTargetTakesTheSourcesFloorHeightWidthAndSpeedAndIsUndoneInOneStep)
{
    struct SCase
    {
        float hS, xT, yT; // the target's centre, its inlet 1 short of it towards +y
        const char* pszPrefix;
        int nShape;
        double x, y, dRotation;
    };
    const SCase aCases[] = {
        {-360.0f, 2.0f, -4.0f, "LEFT_CONVEYER_", 3, 2.0, -0.5, 0.0},
        {540.0f, -2.0f, -4.0f, "RIGHT_CONVEYER_", 2, -2.0, 0.5, 180.0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.hS);
        Place(c.hS, 0.0f, 0.0f);
        m_pT->SetRotationZ(90.0f);
        m_pT->SetPositionXY(c.xT, c.yT);
        m_pS->SetPositionZ(1.5f);
        m_pS->SetFloorField(1);
        m_pS->SetSpeed(0.7f);
        ASSERT_TRUE(Check(2));
        Build(2);
        const std::vector<CGLElement*> route = Route();
        ASSERT_EQ(route.size(), 1u);
        auto* p = static_cast<CGLTurnConveyer*>(route[0]);
        EXPECT_EQ(route[0]->GetNextDevice(), m_pT);
        EXPECT_EQ(NamePrefix(p), c.pszPrefix);
        EXPECT_EQ(p->GetShapeKind(), c.nShape);
        ExpectAt(p, c.x, c.y);
        EXPECT_NEAR(std::remainder(p->GetRotationZ() - c.dRotation, 360.0), 0.0, 1e-3);
        EXPECT_FLOAT_EQ(p->GetStartLength(), 2.0f);
        EXPECT_FLOAT_EQ(p->GetEndLength(), 3.0f);
        EXPECT_FLOAT_EQ(p->GetPositionZ(), 1.5f);
        EXPECT_EQ(p->GetFloorField(), 1);
        EXPECT_FLOAT_EQ(p->GetWidth(), 1.0f);
        EXPECT_FLOAT_EQ(p->GetSpeed(), 0.7f);

        const std::size_t nWith = m_Model.m_doc.GetElementCount();
        m_Model.m_doc.Undo();
        EXPECT_EQ(m_Model.m_doc.GetElementCount(), nWith - 1);
        EXPECT_EQ(m_pS->GetNextDevice(), nullptr);
        EXPECT_EQ(m_pT->GetPreviousDevice(), nullptr);
    }
}

TEST_F(ConveyerConnector, ALoadRunsBothLegsOfABuiltTurnBeforeItIsHandedOn)
{
    // One left turn with legs 2 and 3: a load enters at 0 and turns at 2.
    Place(-90.0f, 3.0f, 2.0f);
    Build(2);
    const std::vector<CGLElement*> route = Route();
    ASSERT_EQ(route.size(), 1u);
    auto* pTurn = static_cast<CGLTurnConveyer*>(route[0]);
    CTestLoad* pLoad = m_Model.AddLoad("LOAD");
    ASSERT_TRUE(pTurn->AddBox(pLoad));
    float fFurthest = 0.0f;
    for (int i = 0; i < 400 && pLoad->m_pParentDevice == pTurn; ++i)
    {
        fFurthest = std::max(fFurthest, pLoad->GetLocalX());
        m_Model.Step();
    }
    EXPECT_EQ(pLoad->m_pParentDevice, m_pT);
    EXPECT_GT(fFurthest, pTurn->GetStartLength() + 0.5f * pTurn->GetEndLength());
}

TEST_F(ConveyerConnector, TurnChecksRefuseWithTheirReasons)
{
    struct SCase
    {
        float hS, x2, y2;
        unsigned nReason;
    };
    const SCase aCases[] = {
        {0.0f, 4.0f, 0.5f, 12411},    // on the source's line
        {0.0f, 0.5f, 2.0f, 12412},    // not ahead
        {180.0f, -1.0f, 0.5f, 12411}, // a U narrower than the width
        {-90.0f, 0.2f, 2.0f, 12413},  // one turn with the target behind the turning point
        {-90.0f, 3.0f, 0.0f, 12414},  // one turn with the target on the wrong side
        {90.0f, 3.0f, 2.0f, 12414},   {45.0f, 4.0f, 4.0f, 12415}, // no multiple of 90 degrees
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nReason);
        Place(c.hS, c.x2, c.y2);
        CConveyerConnector check(m_pS, m_pT);
        EXPECT_FALSE(check.Check(2, 1, 1, 1, 1));
        EXPECT_EQ(check.GetReason(), c.nReason);
    }
    // The builder alone builds nothing for a heading 45 degrees off.
    const std::size_t nBefore = m_Model.m_doc.GetElementCount();
    Build(2);
    EXPECT_EQ(m_Model.m_doc.GetElementCount(), nBefore);
    EXPECT_DOUBLE_EQ(CConveyerConnector::ReduceTurns(450.0), 90.0);
    EXPECT_DOUBLE_EQ(CConveyerConnector::ReduceTurns(-450.0), -90.0);
}

TEST(AnchorTable, StoresVersionSecondTextFirstTextAndWordAndReadsThemBack)
{
    CAnchorTable table;
    table.m_strFirst = "key";
    table.m_strSecond = "target";
    table.m_nWord = 77;
    CArchive ar;
    table.Serialize(ar);
    CFixtureWriter w;
    w.Int(1);
    w.Text("target");
    w.Text("key");
    w.Int(77);
    EXPECT_EQ(ar.GetBuffer(), w.Bytes());

    // A stored version word other than 1 is read and not refused.
    CFixtureWriter other;
    other.Int(5);
    other.Text("b");
    other.Text("a");
    other.Int(-3);
    CArchive in(other.Bytes());
    CAnchorTable back;
    back.Serialize(in);
    EXPECT_EQ(back.m_strFirst, "a");
    EXPECT_EQ(back.m_strSecond, "b");
    EXPECT_EQ(back.m_nWord, -3);
}

// Whatever way the pair is turned in the model, each curve route runs without a gap: every piece
// starts where the one before it ends, from the source's outlet to the target's inlet.
TEST_F(ConveyerConnector, EveryCurveRouteJoinsEndToEndInATurnedPair)
{
    const double k = M_PI / 180.0;
    struct SCase
    {
        const char* pszRoute;
        float fTurn;   // source heading less the target's
        float fTarget; // the target's heading in the model
        double sx, sy; // the source's outlet, in a frame where the target heads 0
        double tx, ty; // the target's inlet, in that frame
        std::size_t nPieces;
    };
    const SCase aCases[] = {
        {"S-bend to the right", 0.0f, 30.0f, 0.0, 0.0, 10.0, 3.0, 4},
        {"S-bend to the left", 0.0f, -70.0f, 0.0, 0.0, 10.0, -3.0, 4},
        {"U-turn, curve first", 180.0f, 30.0f, 0.0, 0.0, 3.0, 4.0, 2},
        {"U-turn, straight first", 180.0f, 200.0f, 0.0, 0.0, -3.0, -4.0, 2},
        {"corner of 45, straight first", 45.0f, 30.0f, -8.0 * std::cos(45.0 * k),
         8.0 * std::sin(45.0 * k), 7.0, 0.0, 2},
        {"corner of 45, straight last", 45.0f, 30.0f, -8.0 * std::cos(45.0 * k),
         8.0 * std::sin(45.0 * k), 15.0, 0.0, 2},
        {"corner of -120", -120.0f, 150.0f, 8.0 * std::cos(60.0 * k), -8.0 * std::sin(60.0 * k),
         7.0, 0.0, 2},
        {"corner of 135", 135.0f, -45.0f, 8.0 * std::cos(45.0 * k), 8.0 * std::sin(45.0 * k), 12.0,
         0.0, 2},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszRoute);
        m_pS = m_Model.AddConveyer("S");
        m_pT = m_Model.AddConveyer("T");
        for (CGLConveyer* p : {m_pS, m_pT})
            p->SetWidth(1.0f);
        // A heading h points along (cos h, -sin h): the frame turns into the model by fTarget.
        const double r = c.fTarget * k;
        const auto ToModel = [r](double x, double y)
        {
            return std::array<double, 2>{x * std::cos(r) + y * std::sin(r),
                                         -x * std::sin(r) + y * std::cos(r)};
        };
        const auto s = ToModel(c.sx, c.sy), t = ToModel(c.tx, c.ty);
        const double hS = (c.fTurn + c.fTarget) * k;
        m_pS->SetRotationZ(c.fTurn + c.fTarget);
        m_pT->SetRotationZ(c.fTarget);
        // Straight conveyors of length 2: the outlet and the inlet lie 1 from the centre.
        m_pS->SetPositionXY(static_cast<float>(s[0] - std::cos(hS)),
                            static_cast<float>(s[1] + std::sin(hS)));
        m_pT->SetPositionXY(static_cast<float>(t[0] + std::cos(r)),
                            static_cast<float>(t[1] - std::sin(r)));
        ASSERT_TRUE(Check(3));
        Build(3);
        std::vector<CGLElement*> chain{m_pS};
        for (CGLElement* p : Route())
            chain.push_back(p);
        ASSERT_EQ(chain.size(), c.nPieces + 1);
        ASSERT_EQ(chain.back()->GetNextDevice(), m_pT);
        chain.push_back(m_pT);
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        {
            SCOPED_TRACE(chain[i + 1]->GetName());
            float ox = 0, oz = 0, oy = 0, ix = 0, iz = 0, iy = 0;
            chain[i]->GetPosition(0, &ox, &oz, &oy);
            chain[i + 1]->GetEndPosition(0, &ix, &iz, &iy);
            EXPECT_NEAR(ix, ox, 1e-3);
            EXPECT_NEAR(iy, oy, 1e-3);
        }
    }
}

// A source whose outlet already fed another conveyor: the build takes that conveyor's feeder, and
// one undo gives it back with everything else as it was (the source feeds it again, as before);
// the redo joins the pieces in again.
TEST(ConveyerConnectorUndo, AnUndoneBuildGivesTheConveyorTheSourceFedBeforeItsFeederBack)
{
    CScopedMessageRecorder messages;
    struct SCase
    {
        int nMethod;
        float x2, y2;
    };
    for (const SCase& c : {SCase{1, 10.0f, 0.0f}, SCase{2, 4.0f, 2.0f}, SCase{3, 10.0f, 3.0f}})
    {
        SCOPED_TRACE(c.nMethod);
        CConveyerModel model;
        CGLConveyer* pS = model.AddConveyer("S");
        CGLConveyer* pT = model.AddConveyer("T");
        CGLConveyer* pFed = model.AddConveyer("F");
        pS->SetPositionXY(-1.0f, 0.0f);
        pT->SetPositionXY(c.x2 + 1.0f, c.y2);
        pFed->SetPositionXY(1.0f, -6.0f);
        ASSERT_TRUE(ConnectElementsSimple(pS, pFed, 0, 0));
        model.m_doc.ClearSelection();
        const ElementRecords before = RecordsOfElements(model.m_doc);
        ASSERT_TRUE(CConveyerConnector(pS, pT).Check(c.nMethod, 1, 1, 1, 1));
        CConveyerConnector(pS, pT, &model.m_doc).Build(c.nMethod, 1, 1, 1, 1);
        std::vector<CGLElement*> route;
        for (CGLElement* p = pS->GetNextDevice(); p != nullptr && p != pT && route.size() < 9;
             p = p->GetNextDevice())
            route.push_back(p);
        ASSERT_FALSE(route.empty());
        ASSERT_EQ(route.back()->GetNextDevice(), pT);
        ASSERT_EQ(pFed->GetPreviousDevice(), nullptr);
        ASSERT_TRUE(model.m_doc.Undo());
        EXPECT_EQ(pS->GetNextDevice(), pFed);
        EXPECT_EQ(pFed->GetPreviousDevice(), pS);
        EXPECT_EQ(pT->GetPreviousDevice(), nullptr);
        model.m_doc.ClearSelection();
        EXPECT_TRUE(RecordsOfElements(model.m_doc) == before)
            << "the undo gives back another model";
        ASSERT_TRUE(model.m_doc.Redo());
        EXPECT_EQ(pS->GetNextDevice(), route.front());
        EXPECT_EQ(route.front()->GetPreviousDevice(), pS);
        EXPECT_EQ(route.back()->GetNextDevice(), pT);
        EXPECT_EQ(pT->GetPreviousDevice(), route.back());
        EXPECT_EQ(pFed->GetPreviousDevice(), nullptr);
    }
}
