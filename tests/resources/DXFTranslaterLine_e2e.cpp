// The drawing translater's line runs headless: every box the source makes passes the translater,
// reaches the sink in the translater's drawing with its placement values and part sizes, and the
// model (its translation lists included) writes back byte-identical; a model read back from its
// bytes runs the same.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/GLDXFTranslater.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
struct STranslaterRun
{
    int nSunk = 0;
    int nChecked = 0; // loads seen on the sink
    int nWrong = 0;   // of those, loads not in the translater's shape or sizes
    std::vector<std::string> trace;
};

STranslaterRun RunTranslaterModel(CQoremuDoc& doc, int nSeconds)
{
    STranslaterRun run;
    auto* pSink = FirstElementOf<CGLPartSink>(doc);
    auto* pGate = FirstElementOf<CGLDXFTranslater>(doc);
    EXPECT_NE(pSink, nullptr);
    EXPECT_NE(pGate, nullptr);
    if (pSink == nullptr || pGate == nullptr)
        return run;
    std::set<std::string> seen; // by name: a removed load's memory is used again
    StartFixedStepRun(doc, 0.05, 0.05);
    for (int i = 1; i <= nSeconds * 20; ++i)
    {
        doc.SimulationStep();
        for (CGLElement* pLoad : pSink->GetWorkList())
        {
            if (pLoad == nullptr || !seen.insert(pLoad->GetName()).second)
                continue;
            ++run.nChecked;
            const bool bRight = pLoad->m_pDXFData == pGate->m_pDXFData &&
                                pLoad->m_pDXFFile == pGate->m_pDXFFile &&
                                pLoad->GetLength() == 0.3f && pLoad->GetWidth() == 0.2f &&
                                pLoad->GetHeight() == 0.25f &&
                                pLoad->GetDXFPositionX() == pGate->GetDXFPositionX() &&
                                pLoad->GetDXFPositionY() == pGate->GetDXFPositionY() &&
                                pLoad->GetDXFPositionZ() == pGate->GetDXFPositionZ() &&
                                pLoad->GetDXFOffsetZ() == 0.05f;
            run.nWrong += bRight ? 0 : 1;
        }
        if (i % 1200 == 0)
            AppendLoadTrace(doc, i, run.trace);
    }
    run.nSunk = pSink->GetAcceptedCount();
    return run;
}
} // namespace

TEST(DXFTranslaterModel, EveryBoxReachesTheSinkInTheTranslatersDrawingAndSizes)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildDXFTranslaterLineModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, bytes));
    EXPECT_EQ(WriteModelBytes(first), bytes) << "reads back byte-identical";
    auto* pGate = FirstElementOf<CGLDXFTranslater>(first);
    ASSERT_NE(pGate, nullptr);
    ASSERT_NE(pGate->m_pDXFData, nullptr);
    EXPECT_EQ(pGate->m_pDXFData->m_bActive, 1) << "the drawing came through the model file";
    EXPECT_FLOAT_EQ(pGate->GetPartLength(), 0.3f);

    const STranslaterRun run = RunTranslaterModel(first, 600);
    // a box every 10 s for 10 minutes, each about 7 s on the way
    EXPECT_GE(run.nSunk, 58);
    EXPECT_EQ(run.nChecked, run.nSunk);
    EXPECT_EQ(run.nWrong, 0);

    CQoremuDoc second;
    ASSERT_TRUE(ReadModelBytes(second, bytes));
    const STranslaterRun again = RunTranslaterModel(second, 600);
    EXPECT_EQ(again.nSunk, run.nSunk);
    EXPECT_EQ(again.trace, run.trace);
}

// Saved while boxes that show the translater's drawing are on the line, the model's translation
// lists hold the translater's entries and the boxes borrow them: it opens whole, writes back the
// same bytes, and its boxes still reach the sink in the translater's drawing.
TEST(DXFTranslaterModel, SavedMidRunItOpensWholeAndRunsOn)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    CQoremuDoc built;
    BuildDXFTranslaterLineModel(built);
    CQoremuDoc first;
    ASSERT_TRUE(ReadModelBytes(first, MakeModelBytes(built)));
    RunTranslaterModel(first, 95); // boxes on the line, some past the translater
    const auto* pFirstGate = FirstElementOf<CGLDXFTranslater>(first);
    ASSERT_NE(pFirstGate, nullptr);
    int nBorrowing = 0;
    for (const CGLElement* p : first.GetElements())
        nBorrowing += p != pFirstGate && p->m_pDXFData == pFirstGate->m_pDXFData ? 1 : 0;
    ASSERT_GT(nBorrowing, 0);
    const std::vector<std::uint8_t> saved = WriteModelBytes(first);

    CQoremuDoc reopened;
    ASSERT_TRUE(ReadModelBytes(reopened, saved));
    EXPECT_TRUE(messages.GetMessages().empty());
    EXPECT_FALSE(reopened.IsPartlyRead());
    EXPECT_EQ(reopened.GetElementCount(), first.GetElementCount());
    auto* pGate = FirstElementOf<CGLDXFTranslater>(reopened);
    ASSERT_NE(pGate, nullptr);
    EXPECT_EQ(reopened.GetDrawingTargets(), std::vector<CDXFDataEntry*>{pGate->m_pDXFData});
    EXPECT_EQ(WriteModelBytes(reopened), saved);
    const STranslaterRun run = RunTranslaterModel(reopened, 120);
    EXPECT_GE(run.nSunk, 10);
    EXPECT_EQ(run.nWrong, 0);
}
