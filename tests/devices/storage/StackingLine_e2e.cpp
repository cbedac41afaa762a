// The pallet stacking line built with the model builder, written, read back and run headless.
#include "devices/conveyors/GLConveyer.h"
#include "devices/storage/GLDanDumi.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

TEST(StackingLineRun, TheSinkSideReceivesStacksOfTwo)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildStackingLineModel);
    ASSERT_FALSE(HasFatalFailure());
    auto* pDevice = FindOfClass<CGLDanDumi>(doc, "DANDUMI_");
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(pDevice->GetStackCount(), 2);
    auto* pOut = dynamic_cast<CGLConveyer*>(pDevice->m_pNextDevice);
    ASSERT_NE(pOut, nullptr);
    PrepareRun(doc, 0.5, 0.1);
    std::set<std::string> seen; // by name: a sunk pallet's memory is used again
    int nSingles = 0;
    for (int i = 0; i < 2 * 200; ++i) // 200 s
    {
        doc.SimulationStep();
        for (CGLElement* p : pOut->GetWorkList())
            if (seen.insert(p->GetName()).second)
            {
                // Every load leaving the device is a pallet carrying one pallet.
                EXPECT_EQ(p->GetWorkList().size(), 1u) << p->GetName();
                if (p->GetWorkList().size() != 1u)
                    ++nSingles;
            }
    }
    EXPECT_GE(seen.size(), 8u);
    EXPECT_EQ(nSingles, 0);
    EXPECT_TRUE(pDevice->GetWorkList2().size() <= 1u);
}
