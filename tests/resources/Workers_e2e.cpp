// Workers of five forms, one holding a pallet: written, read back and written again byte for
// byte, each worker keeping its form, its home and its settings, the pallet still in the
// forklift's hands; a headless run leaves them standing where they were.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(WorkersModel, ReadsBackByteIdenticalWithFormsAndTheHeldPallet)
{
    RegisterAllClasses();
    CQoremuDoc built;
    BuildWorkersModel(built);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc copy;
    ASSERT_TRUE(ReadModelBytes(copy, bytes));
    EXPECT_EQ(WriteModelBytes(copy), bytes);

    std::vector<int> forms;
    CGLInstructionListMan* pForklift = nullptr;
    for (CGLElement* p : copy.GetElements())
        if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
        {
            forms.push_back(pWorker->GetForm());
            EXPECT_FLOAT_EQ(pWorker->GetFloatSetting(9), pWorker->GetPositionX());
            EXPECT_FLOAT_EQ(pWorker->GetSpeed(), 1.1f);
            if (pWorker->GetForm() == 7)
                pForklift = pWorker;
        }
    EXPECT_EQ(forms, std::vector<int>({0, 1, 7, 20, 100}));
    ASSERT_NE(pForklift, nullptr);
    ASSERT_NE(pForklift->GetHeldLoad(), nullptr);
    EXPECT_EQ(pForklift->GetHeldLoad()->GetParentDevice(), pForklift);

    // The textured forklift keeps its scale across the reading (no old-model correction).
    for (CGLElement* p : copy.GetElements())
        if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p); pWorker && p->GetForm() == 100)
        {
            EXPECT_FLOAT_EQ(pWorker->GetScaleX(), 1.0f);
        }

    copy.SetEndTime(60);
    copy.SetFixedStepMode(true);
    copy.SetFixedStep(0.1);
    copy.SetMaxSubStep(0.1);
    copy.StartSimulation();
    for (int i = 0; i < 100; ++i)
        copy.SimulationStep();
    copy.StopSimulation(1, 0);
    EXPECT_EQ(pForklift->GetHeldLoad()->GetParentDevice(), pForklift);
}
