// The pallet stacking line built with the model builder, written, read back and run headless.
#include "devices/conveyors/GLConveyer.h"
#include "devices/storage/GLDanDumi.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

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

namespace
{
// A stacker making stacks of three feeds a second device that takes them apart.
void BuildStackAndUnstackLine(CQoremuDoc& built)
{
    CModelBuilder b(built, 30.0, 10.0);
    CGLElement* pPallets = b.Create("CGLPalletSource", "PALLET_SOURCE_", -9.0f, 0.0f);
    b.Set(pPallets, "Interval", 10.0);
    CGLElement* pIn = AddStraightConveyor(b, -6.0f, 0.0f, 3.0, 0.0, 1.2);
    b.Connect(pPallets, pIn);
    auto* pStacker = b.CreateAs<CGLDanDumi>("CGLDanDumi", "DANDUMI_", -3.7f, 0.0f);
    b.Set(pStacker, "Length", 1.6);
    b.Set(pStacker, "Width", 1.2);
    pStacker->SetStackCount(3);
    b.Connect(pIn, pStacker);
    CGLElement* pBetween = AddStraightConveyor(b, -1.4f, 0.0f, 3.0, 0.0, 1.2);
    b.Connect(pStacker, pBetween);
    auto* pUnstacker = b.CreateAs<CGLDanDumi>("CGLDanDumi", "DANDUMI_", 0.9f, 0.0f);
    b.Set(pUnstacker, "Length", 1.6);
    b.Set(pUnstacker, "Width", 1.2);
    pUnstacker->SetStackMode(CGLDanDumi::MODE_UNSTACK);
    b.Connect(pBetween, pUnstacker);
    CGLElement* pOut = AddStraightConveyor(b, 3.2f, 0.0f, 3.0, 0.0, 1.2);
    b.Connect(pUnstacker, pOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 5.4f, 0.0f);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

CGLDanDumi* DeviceOfMode(CQoremuDoc& doc, int nMode)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pDevice = dynamic_cast<CGLDanDumi*>(p);
            pDevice && pDevice->GetStackMode() == nMode)
            return pDevice;
    return nullptr;
}
} // namespace

// The carrying pallet leaves the second device first, emptied, then the pallets it carried one
// at a time, the top one first.
TEST(StackingLineRun, AStackTakenApartLeavesOnePalletAtATime)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildStackAndUnstackLine);
    ASSERT_FALSE(HasFatalFailure());
    CGLDanDumi* pUnstacker = DeviceOfMode(doc, CGLDanDumi::MODE_UNSTACK);
    ASSERT_NE(pUnstacker, nullptr);
    CGLElement* pBetween = pUnstacker->m_pPreviousDevice;
    auto* pOut = dynamic_cast<CGLConveyer*>(pUnstacker->m_pNextDevice);
    ASSERT_NE(pBetween, nullptr);
    ASSERT_NE(pOut, nullptr);
    PrepareRun(doc, 0.5, 0.1);
    std::vector<std::string> expected; // names in the order the stacks say they leave
    std::vector<std::string> left;
    std::set<std::string> seenStacks, seenOut;
    for (int i = 0; i < 2 * 400; ++i) // 400 s
    {
        doc.SimulationStep();
        for (CGLElement* p : pBetween->GetWorkList())
            if (p->GetWorkList().size() == 2u && seenStacks.insert(p->GetName()).second)
            {
                expected.push_back(p->GetName());
                expected.push_back(p->GetWorkList()[1]->GetName());
                expected.push_back(p->GetWorkList()[0]->GetName());
            }
        // A pallet the arm sets down rides out on the deck, not at its height on the stack.
        if (CGLElement* pLeaving = pUnstacker->GetOutgoingLoad())
        {
            EXPECT_EQ(pLeaving->m_fPositionZ, 0.0f) << pLeaving->GetName();
        }
        for (CGLElement* p : pOut->GetWorkList())
            if (seenOut.insert(p->GetName()).second)
            {
                EXPECT_TRUE(p->GetWorkList().empty()) << p->GetName() << " still carries";
                left.push_back(p->GetName());
            }
    }
    ASSERT_GE(seenStacks.size(), 2u);
    ASSERT_GE(left.size(), 6u);
    expected.resize(std::min(expected.size(), left.size()));
    left.resize(expected.size());
    EXPECT_EQ(left, expected);
}

// A model saved while an arm is on its way: reopened, the arm goes on as it would have, the same
// distance each step, and ends its move at the same step.
TEST(StackingLineRun, AnArmOnItsWayWhenSavedMovesOnAlikeAfterReopening)
{
    struct SCase
    {
        const char* pszWhat;
        int nMode;
        int nState;
    };
    const SCase aCases[] = {
        // lifting the pallet it has just gripped, the deck empty again
        {"stacker lifting", CGLDanDumi::MODE_STACK, CGLDanDumi::STATE_RAISING},
        // lowering the empty arm after the last pallet of a stack has left
        {"unstacker lowering", CGLDanDumi::MODE_UNSTACK, CGLDanDumi::STATE_LOWERING},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CQoremuDoc doc;
        ReadBuiltModel(doc, BuildStackAndUnstackLine);
        ASSERT_FALSE(HasFatalFailure());
        CGLDanDumi* pDevice = DeviceOfMode(doc, c.nMode);
        ASSERT_NE(pDevice, nullptr);
        PrepareRun(doc, 0.5, 0.1);
        auto underway = [&]
        {
            return pDevice->GetState() == c.nState && pDevice->GetWorkList().empty() &&
                   pDevice->GetWorkList2().empty() == (c.nMode == CGLDanDumi::MODE_UNSTACK) &&
                   pDevice->GetOutgoingLoad() == nullptr && pDevice->GetArmHeight() > 0.0f;
        };
        for (int i = 0; i < 2 * 400 && !underway(); ++i)
            doc.SimulationStep();
        ASSERT_TRUE(underway());

        CQoremuDoc again;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(again, WriteModelBytes(doc), &strError)) << strError;
        auto* pCopy = dynamic_cast<CGLDanDumi*>(again.FindElement(pDevice->GetName()));
        ASSERT_NE(pCopy, nullptr);
        ASSERT_EQ(pCopy->GetState(), c.nState);
        ASSERT_EQ(pCopy->GetArmHeight(), pDevice->GetArmHeight());
        PrepareRun(again, 0.5, 0.1);
        for (int i = 0; i < 20 && pDevice->GetState() == c.nState; ++i)
        {
            doc.SimulationStep();
            again.SimulationStep();
            ASSERT_EQ(pCopy->GetState(), pDevice->GetState()) << "step " << i;
            ASSERT_FLOAT_EQ(pCopy->GetArmHeight(), pDevice->GetArmHeight()) << "step " << i;
        }
        EXPECT_NE(pDevice->GetState(), c.nState); // the move ended within the steps compared
    }
}

namespace
{
// A buffering device before a short conveyor that nothing empties: once that conveyor is full,
// the device stacks the pallets that keep coming.
void BuildBlockedBufferLine(CQoremuDoc& built)
{
    CModelBuilder b(built, 30.0, 10.0);
    CGLElement* pPallets = b.Create("CGLPalletSource", "PALLET_SOURCE_", -9.0f, 0.0f);
    b.Set(pPallets, "Interval", 4.0);
    CGLElement* pIn = AddStraightConveyor(b, -6.0f, 0.0f, 3.0, 0.0, 1.2);
    b.Connect(pPallets, pIn);
    auto* pBuffer = b.CreateAs<CGLDanDumi>("CGLDanDumi", "DANDUMI_", -3.7f, 0.0f);
    b.Set(pBuffer, "Length", 1.6);
    b.Set(pBuffer, "Width", 1.2);
    pBuffer->SetStackMode(CGLDanDumi::MODE_BUFFER);
    pBuffer->SetStackCount(3);
    b.Connect(pIn, pBuffer);
    CGLElement* pOut = AddStraightConveyor(b, -1.4f, 0.0f, 3.0, 0.0, 1.2);
    b.Connect(pBuffer, pOut);
    b.FinishModel();
}
} // namespace

// A buffering device saved while a pallet waits at its arm for the cycle time to run out:
// reopened, it grips the pallet at the same step, and its arm moves alike from there.
TEST(StackingLineRun, ABufferSavedWhileItsCycleTimeRunsGripsAtTheSameStepAfterReopening)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildBlockedBufferLine);
    ASSERT_FALSE(HasFatalFailure());
    CGLDanDumi* pDevice = DeviceOfMode(doc, CGLDanDumi::MODE_BUFFER);
    ASSERT_NE(pDevice, nullptr);
    PrepareRun(doc, 0.5, 0.1);
    auto waiting = [&]
    {
        return pDevice->GetState() == CGLDanDumi::STATE_ENTERING &&
               pDevice->GetWorkList().size() == 1u && pDevice->GetCycleTimer().IsRunning() &&
               !pDevice->GetCycleTimer().IsExpired() &&
               pDevice->GetWorkList().front()->GetLocalX() >= 0.8f;
    };
    for (int i = 0; i < 2 * 400 && !waiting(); ++i)
        doc.SimulationStep();
    ASSERT_TRUE(waiting());

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(again, WriteModelBytes(doc), &strError)) << strError;
    auto* pCopy = dynamic_cast<CGLDanDumi*>(again.FindElement(pDevice->GetName()));
    ASSERT_NE(pCopy, nullptr);
    PrepareRun(again, 0.5, 0.1);
    int nStep = 0;
    for (; nStep < 2 * 20 && pDevice->GetState() != CGLDanDumi::STATE_ARM_UP; ++nStep)
    {
        doc.SimulationStep();
        again.SimulationStep();
        ASSERT_EQ(pCopy->GetState(), pDevice->GetState()) << "step " << nStep;
        ASSERT_FLOAT_EQ(pCopy->GetArmHeight(), pDevice->GetArmHeight()) << "step " << nStep;
        ASSERT_EQ(pCopy->GetWorkList2().size(), pDevice->GetWorkList2().size()) << "step " << nStep;
    }
    EXPECT_EQ(pDevice->GetState(), CGLDanDumi::STATE_ARM_UP) << "gripped and lifted";
    EXPECT_EQ(pDevice->GetWorkList2().size(), 1u);
}
