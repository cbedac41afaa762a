// Whole headless runs of small models with the document's fixed-step loop.
#include <gtest/gtest.h>

#include <set>

#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "tests/devices/loads/LoadsTestUtil.h"

TEST(SourceToSinkRun, OneHourOfBoxesIsMadeNamedAndRemoved)
{
    CQoremuDoc doc;
    PrepareRun(doc, 0.5, 0.1);   // five sub-steps of 0.1 s per step
    auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
    pSource->SetNextDevice(pSink);
    pSource->SetInterval(2.0f);
    pSink->SetInterval(1.0f);
    const std::size_t nElementsBefore = doc.GetElementCount();

    std::set<std::string> names;
    int nMaxHeld = 0;
    int nSeen = 0;
    for (int i = 0; i < 7200; ++i)   // 3600 s
    {
        doc.SimulationStep();
        for (CGLElement* p : pSink->m_WorkList)
        {
            ++nSeen;
            ASSERT_EQ(p->GetName().rfind("BOX_", 0), 0u);
            ASSERT_EQ(doc.FindElement(p->GetName()), p);
            names.insert(p->GetName());
        }
        nMaxHeld = std::max(nMaxHeld, static_cast<int>(pSink->m_WorkList.size()));
    }
    ASSERT_TRUE(doc.IsRunning());
    // A box every 2 s: the part of a sub-step past the interval counts towards the next box.
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 1800);
    EXPECT_EQ(pSink->GetAcceptedCount(), 1800);
    // Every box seen at the sink had its own name (most leave within the step they arrive).
    EXPECT_EQ(names.size(), static_cast<std::size_t>(nSeen));
    // The sink removes faster than boxes come: the model does not grow.
    EXPECT_LE(nMaxHeld, 1);
    EXPECT_LE(doc.GetElementCount(), nElementsBefore + 1);
}

TEST(SourceToSinkRun, FullPalletHoldsTheSourceBack)
{
    CQoremuDoc doc;
    PrepareRun(doc, 0.25, 0.25);
    auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
    auto* pPallet = AddTo<CGLPallet>(doc, "PALLET_");
    pPallet->SetHeight(0.5f);
    pPallet->SetLimit(1);
    pSource->SetNextDevice(pPallet);
    pSource->SetInterval(1.0f);
    for (int i = 0; i < 400; ++i)   // 100 s
        doc.SimulationStep();
    // Two layers of 3 x 3; then no room, and the one box made stays with the source.
    EXPECT_EQ(pPallet->m_WorkList.size(), 18u);
    EXPECT_TRUE(pPallet->IsFullMark());
    ASSERT_NE(pSource->GetHeldBox(), nullptr);
    EXPECT_EQ(doc.FindElement(pSource->GetHeldBox()->GetName()), nullptr);
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 18);

    // A run reset empties the pallet, drops the held box and starts counting again.
    doc.OnSimulationReset();
    EXPECT_TRUE(pPallet->m_WorkList.empty());
    EXPECT_EQ(pSource->GetHeldBox(), nullptr);
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), 0);
}
