// The cart-rack model run headless: every run reset puts a fresh pallet on each of the 18 shelf
// places, a second run does not add to the first's, and the model reads back byte-identical with
// its pallets in their cells.
#include "devices/RegisterAllClasses.h"
#include "devices/storage/GLIntelligentCartRack.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
CGLIntelligentCartRack* FindRack(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pRack = dynamic_cast<CGLIntelligentCartRack*>(p))
            return pRack;
    return nullptr;
}

int CountPallets(CQoremuDoc& doc)
{
    int n = 0;
    for (CGLElement* p : doc.GetElements())
        n += p->m_strName.rfind("PALLET_", 0) == 0 ? 1 : 0;
    return n;
}

void RunSteps(CQoremuDoc& doc, int nSteps)
{
    doc.SetEndTime(0);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.5);
    doc.SetMaxSubStep(0.1);
    doc.OnSimulationReset();
    doc.StartSimulation();
    for (int i = 0; i < nSteps; ++i)
        doc.SimulationStep();
    doc.StopSimulation(1, 0);
}
} // namespace

TEST(IntelligentCartRack, EachRunStartsWithAPalletOnEveryShelfPlace)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildIntelligentCartRackModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes);
    CGLIntelligentCartRack* pRack = FindRack(doc);
    ASSERT_NE(pRack, nullptr);
    EXPECT_EQ(pRack->GetBayCount(), 6);

    for (int nRun = 0; nRun < 2; ++nRun)
    {
        RunSteps(doc, 20);
        EXPECT_EQ(pRack->GetWorkList().size(), 18u) << "run " << nRun;
        EXPECT_EQ(CountPallets(doc), 18) << "run " << nRun;
    }

    // The filled rack reads back with each pallet in its cell, and writes the same bytes again.
    pRack->OpenFlap(4, 2);
    const std::vector<std::uint8_t> filled = WriteModelBytes(doc);
    CQoremuDoc again;
    ASSERT_TRUE(ReadModelBytes(again, filled));
    CGLIntelligentCartRack* pCopy = FindRack(again);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(CountPallets(again), 18);
    EXPECT_DOUBLE_EQ(pCopy->GetFlapAngle(4, 2), 90.0);
    for (int s = 1; s <= 3; ++s)
        for (int p = 1; p <= 6; ++p)
        {
            const CElementList* pCell = pCopy->GetCellList(p, s);
            ASSERT_NE(pCell, nullptr);
            ASSERT_EQ(pCell->size(), 1u);
            EXPECT_EQ(pCell->front()->GetBay(), p);
            EXPECT_EQ(pCell->front()->GetLevel(), s);
        }
    EXPECT_EQ(WriteModelBytes(again), filled);
}
