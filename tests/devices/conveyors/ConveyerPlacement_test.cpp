#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLInsertBelt.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLRectifyDevice.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"

#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace
{
struct SCase
{
    unsigned m_nCommand;
    const char* m_pszClass;
    const char* m_pszPrefix;
    int m_nSide; // the curve's turn (1 right) or the merge's kind
};

std::string Prefix(const std::string& strName)
{
    return strName.substr(0, strName.find_last_not_of("0123456789") + 1);
}
} // namespace

TEST(ConveyerPlacement, EachCommandPlacesItsCurveOrMergeAtTheClickWithOneUndoStep)
{
    const SCase cases[] = {
        {32825, "CGLTurnCurveConveyer", "RIGHT_CURVE_CONVEYER_", 1},
        {32826, "CGLTurnCurveConveyer", "LEFT_CURVE_CONVEYER_", 0},
        {33909, "CGLAccumCurveConveyer", "ACCUM_CURVE_CONVEYER_", 0},
        {33021, "CGLMergeConveyer", "LEFT_MERGE_CONVEYER_", 2},
        {33020, "CGLMergeConveyer", "RIGHT_MERGE_CONVEYER_", 1},
        {33655, "CGLMergeConveyer", "TRIPLE_MERGE_CONVEYER_", 3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_nCommand);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true, 4.0, 0.5, -2.0);
        ASSERT_TRUE(CQoremuDoc::IsCreationCommand(c.m_nCommand));
        ASSERT_TRUE(doc.OnCreationCommand(c.m_nCommand));
        EXPECT_EQ(doc.GetElementCount(), 0u); // armed, nothing made before the click
        doc.ExecutePlacement();
        doc.ExecutePlacement(); // the second click finds nothing armed
        ASSERT_EQ(doc.GetElementCount(), 1u);
        CGLElement* p = doc.GetElements().front();
        EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, c.m_pszClass);
        EXPECT_EQ(Prefix(p->GetName()), c.m_pszPrefix);
        EXPECT_FLOAT_EQ(p->GetPositionX(), 4.0f);
        EXPECT_FLOAT_EQ(p->GetPositionZ(), 0.5f);
        EXPECT_FLOAT_EQ(p->GetPositionY(), -2.0f);
        if (auto* pCurve = dynamic_cast<CGLTurnCurveConveyer*>(p))
        {
            EXPECT_EQ(pCurve->IsRightTurn() ? 1 : 0, c.m_nSide);
        }
        else
        {
            EXPECT_EQ(p->GetRightLeft(), c.m_nSide);
        }
        EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
        doc.Undo();
        EXPECT_EQ(doc.GetElementCount(), 0u);
    }
}

// Each side or form has its own type-defaults section; a placed merge or decision point takes
// the one of its kind.
TEST(ConveyerPlacement, APlacedMergeOrDecisionPointTakesTheTypeDefaultsOfItsKind)
{
    CTempProfile profile;
    auto save = [](CGLElement& element, float fSpeed)
    {
        element.SetSpeed(fSpeed);
        element.ExchangeProfileDefaults(1);
    };
    for (int nSide : {1, 2, 3})
    {
        CGLMergeConveyer merge;
        merge.SetRightLeft(nSide);
        save(merge, 0.25f * static_cast<float>(nSide));
    }
    CGLDecisionPointConveyer right;
    save(right, 0.3f);
    CGLLeftDecisionPointConveyer left;
    save(left, 0.6f);
    CGLTDecisionPointConveyer both;
    save(both, 0.9f);
    const struct
    {
        unsigned m_nCommand;
        float m_fSpeed;
    } aCases[] = {{33020, 0.25f}, {33021, 0.5f}, {33655, 0.75f},
                  {32822, 0.3f},  {32831, 0.6f}, {33628, 0.9f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_nCommand);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true);
        ASSERT_TRUE(doc.OnCreationCommand(c.m_nCommand));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        EXPECT_FLOAT_EQ(doc.GetElements().front()->GetSpeed(), c.m_fSpeed);
    }
}

// A placed curve takes the straight conveyor's type defaults first and then those of its hand:
// the straight section's forms stay (a file keeps a form one higher), its speed, height and
// length give way to the curve's own defaults, and the curve's section changes the arc but not
// the length (a quarter circle of radius 2).
TEST(ConveyerPlacement, APlacedCurveTakesTheStraightDefaultsAndThenThoseOfItsHand)
{
    CTempProfile profile;
    std::ofstream(profile.m_strPath) << "[Conveyer]\nSpeed=30\nLength=3.5\nHeight=1.2\nForm_2=3\n"
                                        "Form_3=2\n"
                                        "[RightTurnCurveConveyer]\nSpeed=60\nRadius=3\n"
                                        "[LeftTurnCurveConveyer]\nAngle=45\n";
    const struct
    {
        unsigned m_nCommand;
        float m_fSpeed, m_fRadius, m_fAngle;
    } aCases[] = {{32825, 1.0f, 3.0f, 90.0f}, {32826, 0.8f, 2.0f, 45.0f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_nCommand);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true);
        ASSERT_TRUE(doc.OnCreationCommand(c.m_nCommand));
        doc.ExecutePlacement();
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* pCurve = dynamic_cast<CGLTurnCurveConveyer*>(doc.GetElements().front());
        ASSERT_NE(pCurve, nullptr);
        EXPECT_EQ(pCurve->GetForm2(), 2);
        EXPECT_EQ(pCurve->GetForm3(), 1);
        EXPECT_FLOAT_EQ(pCurve->GetSpeed(), c.m_fSpeed);
        EXPECT_FLOAT_EQ(pCurve->GetHeight(), 0.7f);
        EXPECT_FLOAT_EQ(pCurve->GetRadius(), c.m_fRadius);
        EXPECT_FLOAT_EQ(pCurve->GetAngle(), c.m_fAngle);
        EXPECT_NEAR(pCurve->GetLength(), std::numbers::pi, 1e-6);
        doc.CloseDocument();
    }
}

// A placed accumulation curve is a left-hand curve of three zones whose length follows the arc
// of its type defaults: a quarter circle of radius 5, rounded to the float nearest to it.
TEST(ConveyerPlacement, APlacedAccumulationCurveTakesItsLengthFromItsArc)
{
    CTempProfile profile;
    std::ofstream(profile.m_strPath) << "[LeftTurnCurveConveyer]\nRadius=5\n";
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true);
    ASSERT_TRUE(doc.OnCreationCommand(33909));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pCurve = dynamic_cast<CGLAccumCurveConveyer*>(doc.GetElements().front());
    ASSERT_NE(pCurve, nullptr);
    EXPECT_FALSE(pCurve->IsRightTurn());
    EXPECT_EQ(pCurve->GetBoxCountDef(), 3);
    EXPECT_FLOAT_EQ(pCurve->GetRadius(), 5.0f);
    const long double dArc = std::numbers::pi_v<long double> * (90.0f * 0.0055555557f) * 5.0L;
    EXPECT_EQ(pCurve->GetLength(), static_cast<float>(dArc));
    doc.CloseDocument();
}

TEST(ConveyerPlacement, InsertBeltGoesOnceOntoTheSelectedConveyorAsItsPendingLoad)
{
    CQoremuDoc doc;
    ASSERT_TRUE(CQoremuDoc::IsCreationCommand(33236));
    CGLElement* pSink = doc.PlaceElementOfClass("CGLPartSink", "PART_SINK_");
    CGLElement* pConveyor = doc.PlaceElementOfClass("CGLConveyer", "STRAIGHT_CONVEYER_");
    ASSERT_NE(pConveyor, nullptr);
    const std::size_t nSteps = doc.GetUndoManager()->GetUndoList().size();
    doc.SelectElement(pSink); // not a conveyor: nothing
    ASSERT_TRUE(doc.OnCreationCommand(33236));
    EXPECT_EQ(doc.GetElementCount(), 2u);
    doc.ClearSelection();
    doc.SelectElement(pConveyor);
    doc.SetModifiedFlag(false);
    doc.OnCreationCommand(33236);
    ASSERT_EQ(doc.GetElementCount(), 3u); // made at once, no click
    EXPECT_TRUE(doc.IsModified()) << "a close asks to save the belt";
    auto* pBelt = dynamic_cast<CGLInsertBelt*>(doc.GetElements().back());
    ASSERT_NE(pBelt, nullptr);
    EXPECT_EQ(Prefix(pBelt->m_strName), "INSERT_");
    EXPECT_EQ(pBelt->GetConveyor(), pConveyor);
    EXPECT_EQ(pBelt->GetName(), pConveyor->GetName());
    EXPECT_EQ(pBelt->IsPlacedDevice(), 0) << "held by its conveyor";
    EXPECT_EQ(pConveyor->m_WorkList2, CElementList{pBelt});
    EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), nSteps + 1);
    // The conveyor already holds one: the second belt never enters the model.
    doc.OnCreationCommand(33236);
    EXPECT_EQ(doc.GetElementCount(), 3u);
    EXPECT_EQ(pConveyor->m_WorkList2.size(), 1u);
    EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), nSteps + 1);
}

// A walk-direction guide placed by its command is a one-way line 2 m long, 0.05 wide and high, in
// grey; it only ever takes sizes from 0.05 to 100 and is listed for the walking workers, not
// stepped.
TEST(ConveyerPlacement, AGuideIsPlacedAsAThinGreyOneWayLine)
{
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true, 1.0, 0.0, 2.0);
    ASSERT_TRUE(doc.OnCreationCommand(33905));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* p = dynamic_cast<CGLRectifyDevice*>(doc.GetElements().front());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Prefix(p->GetName()), "RECTIFY_DEVICE_");
    EXPECT_FLOAT_EQ(p->GetPositionX(), 1.0f);
    EXPECT_FLOAT_EQ(p->GetPositionY(), 2.0f);
    EXPECT_EQ(std::vector<float>({p->GetLength(), p->GetWidth(), p->GetHeight()}),
              std::vector<float>({2.0f, 0.05f, 0.05f}));
    EXPECT_EQ(std::vector<float>({p->GetColor1R(), p->GetColor1G(), p->GetColor1B()}),
              std::vector<float>({0.4f, 0.4f, 0.4f}));
    EXPECT_EQ(p->GetDirectionMode(), 0); // one-way
    EXPECT_TRUE(doc.IsInRectifyList(p));
    EXPECT_FALSE(doc.IsInStepList(p));
    for (int nKind : {1, 2, 3})
    {
        EXPECT_FLOAT_EQ(p->GetDimensionOffset(nKind, 0), 0.05f) << nKind;
        EXPECT_FLOAT_EQ(p->GetDimensionOffset(nKind, 1), 100.0f) << nKind;
    }
}
