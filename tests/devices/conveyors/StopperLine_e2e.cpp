// A stopper put on a conveyor by the document's stopper command, in a model run by the document:
// boxes from a part source stop at its sensing point and queue behind it, a copy of the model
// saved while they wait holds them too, and lowering the blade lets them go on in the same step
// in both.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
CGLStopperDevice* StopperOf(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pStopper = dynamic_cast<CGLStopperDevice*>(p))
            return pStopper;
    return nullptr;
}

void LowerBlade(CGLStopperDevice& stopper)
{
    CMessageParam param;
    param.SetString("FALSE");
    ASSERT_EQ(stopper.SetValue("StopperUp", param), 1);
}
} // namespace

TEST(CGLStopperDeviceLine, BoxesWaitAtTheSensingPointThroughASavedCopyAndGoOnWhenLowered)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 20.0, 20.0);
    CGLElement* pSource = AddBoxSource(b, 1.0f, 5.0f, 1.0); // boxes of 0.4 m, one a second
    auto* pConveyor = dynamic_cast<CGLConveyer*>(AddStraightConveyor(b, 4.0f, 5.0f, 4.0));
    ASSERT_NE(pConveyor, nullptr);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 7.0f, 5.0f);
    b.Connect(pSource, pConveyor);
    b.Connect(pConveyor, pSink);
    doc.SelectElement(pConveyor);
    doc.OnAddStopper(); // at half the conveyor's length, up, sensing 0.05 before its blade
    doc.ClearSelection();
    CGLStopperDevice* pStopper = StopperOf(doc);
    ASSERT_NE(pStopper, nullptr);
    ASSERT_EQ(pStopper->GetParentDevice(), pConveyor);
    ASSERT_FLOAT_EQ(pStopper->GetLocalX(), 2.0f);
    b.FinishModel();

    StartFixedStepRun(doc, 0.25, 0.05);
    for (int i = 0; i < 24; ++i) // 6 s: the first box waits, the next ones queue behind it
        doc.SimulationStep();
    const CElementList& loads = pConveyor->GetWorkList();
    ASSERT_GE(loads.size(), 3u);
    // Held in the sub-step its front reached the point 0.05 before the blade (0.04 a sub-step).
    const float fFront = loads[0]->GetLocalX() + 0.2f;
    EXPECT_GE(fFront, 2.0f - 0.05f - 1e-4f);
    EXPECT_LT(fFront, 2.0f - 0.05f + 0.04f);
    EXPECT_NEAR(loads[1]->GetLocalX() + 0.2f, loads[0]->GetLocalX() - 0.2f - 0.03f, 1e-4f);

    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
    StartFixedStepRun(copy, 0.25, 0.05);
    CGLStopperDevice* pCopied = StopperOf(copy);
    ASSERT_NE(pCopied, nullptr);
    std::vector<std::string> running, reopened;
    for (int nStep = 0; nStep < 16; ++nStep)
    {
        if (nStep == 4)
        {
            LowerBlade(*pStopper);
            LowerBlade(*pCopied);
        }
        doc.SimulationStep();
        copy.SimulationStep();
        AppendLoadTrace(doc, nStep, running);
        AppendLoadTrace(copy, nStep, reopened);
        if (nStep == 3) // still held in both
        {
            ASSERT_FALSE(pConveyor->GetWorkList().empty());
            EXPECT_NEAR(pConveyor->GetWorkList().front()->GetLocalX() + 0.2f, fFront, 1e-4f);
        }
    }
    EXPECT_EQ(reopened, running);
    // Let go, the boxes ride on to the sink: the first one is gone after 2 m at 0.8 m/s.
    ASSERT_FALSE(pConveyor->GetWorkList().empty());
    EXPECT_GT(pConveyor->GetWorkList().front()->GetLocalX() + 0.2f, fFront + 1.0f);
    EXPECT_EQ(pSink->GetWorkCount(), copy.FindElement(pSink->GetName())->GetWorkCount());
    doc.CloseDocument();
    copy.CloseDocument();
}

// A lowered blade still senses the box passing its sensing point, without holding it: a box
// deleted then leaves the held list as a held one does, and the run goes on without it.
TEST(CGLStopperDeviceLine, ABoxSensedUnderTheLoweredBladeLeavesItsHeldListWhenDeleted)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 20.0, 20.0);
    CGLElement* pSource = AddBoxSource(b, 1.0f, 5.0f, 1.0);
    CGLElement* pConveyor = AddStraightConveyor(b, 4.0f, 5.0f, 4.0);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 7.0f, 5.0f);
    b.Connect(pSource, pConveyor);
    b.Connect(pConveyor, pSink);
    doc.SelectElement(pConveyor);
    doc.OnAddStopper();
    doc.ClearSelection();
    CGLStopperDevice* pStopper = StopperOf(doc);
    ASSERT_NE(pStopper, nullptr);
    b.FinishModel();
    LowerBlade(*pStopper);

    StartFixedStepRun(doc, 0.25, 0.05);
    for (int i = 0; i < 40 && pStopper->GetWorkList().empty(); ++i)
        doc.SimulationStep();
    ASSERT_EQ(pStopper->GetWorkList().size(), 1u);
    ASSERT_EQ(pStopper->GetStopperPosition(), 0.0f);
    CGLElement* pBox = pStopper->GetWorkList().front();
    ASSERT_EQ(pBox->GetFlagWord(0) & 0xE0000000u, 0u); // sensed, not held
    doc.RemoveElement(pBox, 0);
    EXPECT_TRUE(pStopper->GetWorkList().empty());
    const CElementList& loads = pConveyor->GetWorkList();
    EXPECT_EQ(std::find(loads.begin(), loads.end(), pBox), loads.end());
    for (int i = 0; i < 16; ++i)
        doc.SimulationStep();
    EXPECT_GT(pSink->GetWorkCount(), 0);
    doc.CloseDocument();
}

// A stopper placed by the document's command starts with its defaults. The document's run reset
// gives it, lowered half way, back its raised blade and its up command, empties its held list and
// clears its hold timer: the next run holds its first box at the sensing point again and times
// that hold from nothing.
TEST(CGLStopperDeviceLine, StartsWithItsDefaultsAndTheRunResetRaisesItAndClearsTheHold)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 20.0, 20.0);
    CGLElement* pSource = AddBoxSource(b, 1.0f, 5.0f, 1.0);
    auto* pConveyor = dynamic_cast<CGLConveyer*>(AddStraightConveyor(b, 4.0f, 5.0f, 4.0));
    ASSERT_NE(pConveyor, nullptr);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 7.0f, 5.0f);
    b.Connect(pSource, pConveyor);
    b.Connect(pConveyor, pSink);
    doc.SelectElement(pConveyor);
    doc.OnAddStopper();
    doc.ClearSelection();
    CGLStopperDevice* pStopper = StopperOf(doc);
    ASSERT_NE(pStopper, nullptr);
    // A new stopper: a green blade 0.02 thick and 0.3 high with a reddish sensing mark 0.05
    // before it, up, moving at once, sensing on its conveyor.
    EXPECT_FLOAT_EQ(pStopper->GetLength(), 0.02f);
    EXPECT_FLOAT_EQ(pStopper->GetHeight(), 0.3f);
    EXPECT_FLOAT_EQ(pStopper->GetWidth(), pConveyor->GetWidth());
    const float afColours[] = {pStopper->GetColor1R(), pStopper->GetColor1G(),
                               pStopper->GetColor1B(), pStopper->GetColor2R(),
                               pStopper->GetColor2G(), pStopper->GetColor2B()};
    const float afExpected[] = {0.0f, 0.7f, 0.0f, 0.8f, 0.5f, 0.5f};
    for (std::size_t i = 0; i < std::size(afExpected); ++i)
        EXPECT_FLOAT_EQ(afColours[i], afExpected[i]) << i;
    EXPECT_FLOAT_EQ(pStopper->GetDetectOffset(), 0.05f);
    EXPECT_EQ(pStopper->GetSpeed(), 0.0f);
    EXPECT_EQ(pStopper->GetStopperPosition(), 1.0f);
    EXPECT_EQ(pStopper->GetDetectMode(), 0);
    EXPECT_EQ(pStopper->GetControlMode(), 0);
    // A stroke of 2 s, set as the property page sets it.
    CPropertyList& list = GetClassProperties(pStopper);
    const int nSpeed = list.Find("Speed");
    ASSERT_GE(nSpeed, 0);
    ASSERT_TRUE(list.GetAt(nSpeed)->SetNumber(pStopper, 2.0f));
    ASSERT_FLOAT_EQ(pStopper->GetSpeed(), 2.0f);
    b.FinishModel();
    auto value = [pStopper](const char* pszName)
    {
        CMessageParam param;
        EXPECT_EQ(pStopper->GetValue(pszName, param), 1) << pszName;
        return param.GetString();
    };

    StartFixedStepRun(doc, 0.25, 0.05);
    for (int i = 0; i < 24; ++i) // 6 s: the first box has waited a while
        doc.SimulationStep();
    ASSERT_EQ(pStopper->GetWorkList().size(), 1u);
    ASSERT_TRUE(pStopper->GetHoldTimer().IsRunning());
    ASSERT_GT(pStopper->GetHoldTimer().GetElapsed(), 1.0);
    LowerBlade(*pStopper);
    for (int i = 0; i < 4; ++i) // 1 s of the 2 s stroke
        doc.SimulationStep();
    ASSERT_NEAR(pStopper->GetStopperPosition(), 0.5f, 1e-4f);
    ASSERT_EQ(value("StopperUp"), "FALSE");
    ASSERT_EQ(value("StopperLSUp"), "FALSE");

    doc.OnSimulationReset();
    EXPECT_EQ(pStopper->GetStopperPosition(), 1.0f);
    EXPECT_EQ(value("StopperUp"), "TRUE");
    EXPECT_EQ(value("StopperLSUp"), "TRUE");
    EXPECT_TRUE(pStopper->GetWorkList().empty());
    EXPECT_FALSE(pStopper->GetHoldTimer().IsRunning());
    EXPECT_EQ(pStopper->GetHoldTimer().GetElapsed(), 0.0);

    StartFixedStepRun(doc, 0.25, 0.05);
    for (int i = 0; i < 40 && pStopper->GetWorkList().empty(); ++i)
        doc.SimulationStep();
    ASSERT_EQ(pStopper->GetWorkList().size(), 1u);
    CGLElement* pBox = pStopper->GetWorkList().front();
    EXPECT_NE(pBox->GetFlagWord(0) & ELEMENT_FLAG_NO_MOVE, 0u);
    EXPECT_NEAR(pBox->GetLocalX() + 0.2f, 2.0f - 0.05f, 0.04f + 1e-4f);
    EXPECT_LE(pStopper->GetHoldTimer().GetElapsed(), 0.25 + 1e-9);
    doc.CloseDocument();
}
