#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"

#include <gtest/gtest.h>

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
