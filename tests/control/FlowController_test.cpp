#include "control/GLFlowController.h"
#include "elements/TypeDefaults.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(CGLFlowController, ClosesAtTheHighMarkAndOpensAtTheLowMarkOnPoweredSteps)
{
    struct
    {
        int nHigh, nLow, nCounter;
        const char* pszOpenAfterSteps; // open flag after each of four steps
    } const aCases[] = {
        {20, 15, 19, "1111"}, {20, 15, 20, "0000"}, {3, 5, 4, "0101"}, // low above high: alternates
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszOpenAfterSteps);
        CGLFlowController fc;
        fc.SetHighFlow(c.nHigh);
        fc.SetLowFlow(c.nLow);
        for (int i = 0; i < c.nCounter; ++i)
            fc.AddFlow(1);
        EXPECT_EQ(fc.IsOpen(), 1); // the count alone changes nothing
        std::string s;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(fc.TransferStep(0.05f, 0, nullptr), 1);
            s += fc.IsOpen() ? '1' : '0';
        }
        EXPECT_EQ(s, c.pszOpenAfterSteps);
    }
    CGLFlowController fc;
    for (int i = 0; i < 20; ++i)
        fc.AddFlow(1);
    fc.TransferStep(0.05f, 0, nullptr);
    fc.AddFlow(-4);
    fc.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(fc.IsOpen(), 0); // 16 is above the low mark
    fc.AddFlow(-1);
    fc.SetPowerValue(0);
    EXPECT_EQ(fc.TransferStep(0.05f, 0, nullptr), 0); // unpowered: no decision
    EXPECT_EQ(fc.IsOpen(), 0);
    fc.SetPowerValue(1);
    fc.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(fc.IsOpen(), 1);
    EXPECT_EQ(fc.GetFlowInTotal(), 20);
    EXPECT_EQ(fc.GetFlowOutTotal(), 5);
    fc.AddFlow(0);
    fc.AddFlow(-20); // below zero is allowed
    EXPECT_EQ(fc.GetFlowCounter(), -5);
    EXPECT_EQ(fc.GetFlowInTotal(), 20);
    EXPECT_EQ(fc.GetFlowOutTotal(), 25);
    fc.ResetForRun();
    EXPECT_EQ(fc.GetFlowCounter(), 0);
    EXPECT_EQ(fc.GetFlowOutTotal(), 0);

    // Reset while closed with loads still in the zone: open, and counting starts from 0, so the
    // 20th load counted in after the reset closes it again.
    for (int i = 0; i < 25; ++i)
        fc.AddFlow(1);
    fc.TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(fc.IsOpen(), 0);
    fc.ResetForRun();
    EXPECT_EQ(fc.IsOpen(), 1);
    EXPECT_EQ(fc.GetFlowInTotal(), 0);
    for (int i = 0; i < 19; ++i)
        fc.AddFlow(1);
    fc.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(fc.IsOpen(), 1);
    fc.AddFlow(1);
    fc.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(fc.IsOpen(), 0);
}

TEST(CGLFlowController, PassesLoadsOnWhileOpenAndRefusesThemWhileClosed)
{
    CGLFlowController fc;
    CTestSink sink;
    CTestLoad load("L");
    EXPECT_EQ(fc.AddBox(&load), 0); // no next element
    EXPECT_EQ(fc.GetFreeRoom(&sink, &load), 0.0f);
    fc.m_pNextDevice = &sink;
    EXPECT_EQ(fc.GetFreeRoom(nullptr, &load), 0.0f);
    EXPECT_EQ(fc.GetFreeRoom(&sink, &load), 100.0f);
    sink.m_bAccept = false;
    CGLElement before;
    load.m_pParentDevice = &before;
    EXPECT_EQ(fc.AddBox(&load), 0);
    EXPECT_EQ(load.m_pParentDevice, &before); // refused: its parent is set back
    EXPECT_EQ(fc.GetFlowCounter(), 0);
    sink.m_bAccept = true;
    EXPECT_EQ(fc.AddBox(&load), 1);
    EXPECT_EQ(fc.GetFlowCounter(), 1);

    fc.SetHighFlow(1);
    fc.TransferStep(0.05f, 0, nullptr);
    CMessageParam param;
    ASSERT_EQ(fc.GetValue("Busy", param), 1);
    EXPECT_EQ(param.GetString(), "TRUE");
    ASSERT_EQ(fc.GetValue("HighFlow", param), 1);
    EXPECT_EQ(param.GetString(), "1");
    EXPECT_EQ(fc.GetValue("Nothing", param), 0);
    EXPECT_EQ(fc.AddBox(&load), 0); // closed, although the sink has room
    EXPECT_EQ(fc.GetFreeRoom(&sink, &load), 0.0f);
    EXPECT_EQ(sink.m_Arrived.size(), 1u);
    fc.m_pNextDevice = nullptr;
}

TEST(CGLFlowController, ZoneEndsCountOutAndConveyorsHandingOnCountIn)
{
    CConveyerModel model;
    auto* pFc = model.Add(new CGLFlowController);
    CGLConveyer* pIn = model.AddConveyer("IN");
    CGLConveyer* pOut = model.AddConveyer("OUT");
    CConveyerModel::Link(pIn, pOut);
    AddNamedConnectionPair("ControlConnect1", pFc, pOut); // counts out when it takes a load
    AddNamedConnectionPair("ControlConnect2", pFc, pIn);  // counts in when it hands one on
    pIn->AddBox(model.AddLoad("A"));
    model.Step(100);
    ASSERT_EQ(pOut->GetWorkList().size(), 1u);
    EXPECT_EQ(pFc->GetFlowInTotal(), 1);
    EXPECT_EQ(pFc->GetFlowOutTotal(), 1);
}

TEST(CGLFlowController, RecordsOfEveryVersionAndItsTypeDefaults)
{
    CGLFlowController fc;
    fc.SetHighFlow(7);
    fc.AddFlow(3);
    fc.SetHighFlow(2);
    fc.TransferStep(0.05f, 0, nullptr);
    CArchive out;
    fc.Serialize(out);
    CGLFlowController copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetHighFlow(), 2);
    EXPECT_EQ(copy.IsOpen(), 0);
    EXPECT_EQ(copy.GetFlowInTotal(), 3);

    for (int nVersion : {1, 2, 3, 4})
    {
        SCOPED_TRACE(nVersion);
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion) << static_cast<std::int32_t>(9)
           << static_cast<std::int32_t>(4) << static_cast<std::int32_t>(6);
        if (nVersion >= 2)
            ar << static_cast<std::int32_t>(0);
        if (nVersion >= 3)
            ar << static_cast<std::int32_t>(11) << static_cast<std::int32_t>(5);
        CGLFlowController old;
        CArchive read(ar.GetBuffer());
        if (nVersion == 4)
        {
            EXPECT_THROW(old.Serialize(read), CArchiveException);
            continue;
        }
        old.Serialize(read);
        EXPECT_EQ(read.GetBytesLeft(), 0u);
        EXPECT_EQ(old.GetLowFlow(), 4);
        EXPECT_EQ(old.GetFlowCounter(), 6);
        EXPECT_EQ(old.IsOpen(), nVersion >= 2 ? 0 : 1);
        EXPECT_EQ(old.GetFlowInTotal(), nVersion >= 3 ? 11 : 0);
    }

    const std::string strFile =
        (std::filesystem::temp_directory_path() / "qoremu_flow_profile.ini").string();
    std::filesystem::remove(strFile);
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    CGLFlowController first; // a missing file is made with the current values
    WriteProfileFloat("Flow Controller", strFile, "Length", 2.5);
    WriteProfileColorComponent("Flow Controller", strFile, "Color_2_Red", 0.2f);
    CGLFlowController second;
    EXPECT_FLOAT_EQ(second.GetLength(), 2.5f);
    EXPECT_NEAR(second.GetColor2R(), 0.2f, 0.01f);
    EXPECT_NEAR(second.GetColor1G(), 0.5f, 0.01f); // written as 127 of 255
    SetProfileFileName(strOld);
    std::filesystem::remove(strFile);
}

// In a run the controller holds the loads between it and the zone's end to its high mark: the
// load that reaches the mark closes it, the loads behind wait upstream, and each load the end
// takes on counts out until the low mark opens it again. Every load gets through.
TEST(CGLFlowController, ALineZoneHoldsNoMoreLoadsThanTheHighMark)
{
    CConveyerModel model;
    CGLConveyer* pIn = model.AddConveyer("IN", 4.0f);
    auto* pFc = model.Add(new CGLFlowController);
    CGLConveyer* pZone = model.AddConveyer("ZONE", 3.0f);
    CGLConveyer* pEnd = model.AddConveyer("END", 2.0f);
    CConveyerModel::Link(pIn, pFc);
    CConveyerModel::Link(pFc, pZone);
    CConveyerModel::Link(pZone, pEnd);
    CConveyerModel::Link(pEnd, model.Add(new CTestSink));
    AddNamedConnectionPair("ControlConnect1", pFc, pEnd);
    pFc->SetHighFlow(2);
    pFc->SetLowFlow(1);
    int nAdded = 0;
    std::size_t nMost = 0;
    bool bHeldUpstream = false;
    for (int i = 0; i < 600; ++i)
    {
        if (i % 15 == 0 && nAdded < 6 && pIn->AddBox(model.AddLoad("L" + std::to_string(nAdded))))
            ++nAdded;
        model.Step(1);
        const std::size_t nInZone = pZone->GetWorkList().size();
        ASSERT_EQ(pFc->GetFlowCounter(), static_cast<int>(nInZone)) << "step " << i;
        nMost = std::max(nMost, nInZone);
        bHeldUpstream = bHeldUpstream || (!pFc->IsOpen() && !pIn->GetWorkList().empty());
    }
    EXPECT_EQ(nMost, 2u);
    EXPECT_TRUE(bHeldUpstream);
    EXPECT_EQ(nAdded, 6);
    EXPECT_EQ(pFc->GetFlowInTotal(), 6);
    EXPECT_EQ(pFc->GetFlowOutTotal(), 6);
    EXPECT_EQ(pFc->IsOpen(), 1);
}
