/*
 * These tests cover CGLFlowController, which counts loads into and out of a stretch of line and
 * closes or opens the way into it. Loads enter through AddBox or are counted through control
 * connections, and both change one counter. The counter alone never switches the state:
 * TransferStep compares it with the high and low marks, and only while the controller has power.
 * The tests check that rule on a bare controller, then in conveyor models run step by step. They
 * also check saved records, defaults kept in a profile file, and the properties of a placed
 * element.
 */
#include "control/GLFlowController.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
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
    // A step closes an open controller when the count is at or above the high mark, and opens a
    // closed one when it is at or below the low mark. With marks 20 and 15, a count of 19 stays
    // open and 20 stays closed. With high 3, low 5 and count 4 both conditions hold, so each step
    // flips the state.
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
    // The count is now 15, which would open the controller, but without power the step returns 0
    // and the state stays until power is back.
    fc.SetPowerValue(0);
    EXPECT_EQ(fc.TransferStep(0.05f, 0, nullptr), 0); // unpowered: no decision
    EXPECT_EQ(fc.IsOpen(), 0);
    fc.SetPowerValue(1);
    fc.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(fc.IsOpen(), 1);
    // Positive amounts add to the in total and negative ones to the out total: 20 in, then 4 + 1 =
    // 5 out.
    EXPECT_EQ(fc.GetFlowInTotal(), 20);
    EXPECT_EQ(fc.GetFlowOutTotal(), 5);
    // Zero touches neither total. The next call takes the counter from 15 to -5 and the out total
    // from 5 to 25.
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
    // A null first argument gives no room, even with an open controller and a next element.
    EXPECT_EQ(fc.GetFreeRoom(nullptr, &load), 0.0f);
    EXPECT_EQ(fc.GetFreeRoom(&sink, &load), 100.0f);
    // A refusal by the next element must leave no trace: the load keeps its former parent and the
    // counter does not move.
    sink.m_bAccept = false;
    CGLElement before;
    load.m_pParentDevice = &before;
    EXPECT_EQ(fc.AddBox(&load), 0);
    EXPECT_EQ(load.m_pParentDevice, &before); // refused: its parent is set back
    EXPECT_EQ(fc.GetFlowCounter(), 0);
    sink.m_bAccept = true;
    EXPECT_EQ(fc.AddBox(&load), 1);
    EXPECT_EQ(fc.GetFlowCounter(), 1);

    // The counter already stands at 1, so lowering the mark to 1 is enough for the next step to
    // close.
    fc.SetHighFlow(1);
    fc.TransferStep(0.05f, 0, nullptr);
    CMessageParam param;
    // GetValue returns 1 for a name it knows and 0 otherwise. Busy is the opposite of open.
    ASSERT_EQ(fc.GetValue("Busy", param), 1);
    EXPECT_EQ(param.GetString(), "TRUE");
    ASSERT_EQ(fc.GetValue("HighFlow", param), 1);
    EXPECT_EQ(param.GetString(), "1");
    EXPECT_EQ(fc.GetValue("Nothing", param), 0);
    EXPECT_EQ(fc.AddBox(&load), 0); // closed, although the sink has room
    EXPECT_EQ(fc.GetFreeRoom(&sink, &load), 0.0f);
    EXPECT_EQ(sink.m_Arrived.size(), 1u);
    // The sink is declared after the controller and so is destroyed first; clearing the link keeps
    // the controller from pointing at a dead object.
    fc.m_pNextDevice = nullptr;
}

TEST(CGLFlowController, ZoneEndsCountOutAndConveyorsHandingOnCountIn)
{
    CConveyerModel model;
    auto* pFc = model.Add(new CGLFlowController);
    CGLConveyer* pIn = model.AddConveyer("IN");
    CGLConveyer* pOut = model.AddConveyer("OUT");
    CConveyerModel::Link(pIn, pOut);
    // The two connection names decide the direction of counting. The single load is counted once
    // when IN hands it on and once when OUT takes it, so both totals end at 1.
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
    // Lowering the mark below the count of 3 makes the step close the controller, so the record
    // holds a closed state and not the default one.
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
        // Records are written by hand after the base element's data. Behind the version come three
        // words, of which the second reads back as the low mark and the third as the counter.
        ar << static_cast<std::int32_t>(nVersion) << static_cast<std::int32_t>(9)
           << static_cast<std::int32_t>(4) << static_cast<std::int32_t>(6);
        // Version 2 adds the open flag. A version 1 record has none, and its controller comes up
        // open whatever its counter says.
        if (nVersion >= 2)
            ar << static_cast<std::int32_t>(0);
        // Version 3 adds two further words, the first being the in total. Older records give a
        // total of 0.
        if (nVersion >= 3)
            ar << static_cast<std::int32_t>(11) << static_cast<std::int32_t>(5);
        CGLFlowController old;
        CArchive read(ar.GetBuffer());
        // A version above 3 is refused with an exception, so its fields are not taken for a layout
        // the class doesn't know.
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
    // A file left by an earlier run would be read instead of created, so it is removed first.
    std::filesystem::remove(strFile);
    // The profile file name is shared by the whole program; it is put back at the end so that
    // later tests see the former one.
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    CGLFlowController first; // a missing file is made with the current values
    {
        // Nine keys in this order; sizes as "%-f", colour components as whole 255ths.
        std::ifstream file(strFile, std::ios::binary);
        // Read in binary so that the line ends arrive unchanged for the check on \r and \n below.
        const std::string strText{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
        std::size_t nAt = strText.find("[Flow Controller]");
        EXPECT_NE(nAt, std::string::npos) << strText;
        // Colour components are cut, not rounded: 0.5 x 255 = 127.5 is written as 127 and 0.3 x
        // 255 = 76.5 as 76, while 0.8 gives 204.
        for (const char* psz : {"Length=1.000000", "Height=1.000000", "Width=1.000000",
                                "Color_1_Red=0", "Color_1_Green=127", "Color_1_Blue=76",
                                "Color_2_Red=204", "Color_2_Green=76", "Color_2_Blue=0"})
        {
            const std::string strLine = psz;
            // Each search starts where the last match ended, so a key that stands too early in the
            // file counts as missing.
            nAt = nAt == std::string::npos ? nAt : strText.find(strLine, nAt);
            if (nAt == std::string::npos)
            {
                ADD_FAILURE() << psz << " in order in\n" << strText;
                break;
            }
            nAt += strLine.size();
            // The value must end at the line end; otherwise Color_1_Red=0 would also match a
            // longer number starting with 0.
            EXPECT_NE(std::string("\r\n").find(strText[nAt]), std::string::npos) << psz;
        }
    }
    // The file exists now, so the next controller takes its values from it. The unchanged green
    // comes back as 127 / 255, about 0.498, hence the tolerance.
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
    // The line runs from IN through the controller, ZONE and END into a sink that takes the loads
    // away.
    CConveyerModel::Link(pIn, pFc);
    CConveyerModel::Link(pFc, pZone);
    CConveyerModel::Link(pZone, pEnd);
    CConveyerModel::Link(pEnd, model.Add(new CTestSink));
    // Only the counting out needs a connection here. Loads pass through the controller itself, and
    // its AddBox counts them in.
    AddNamedConnectionPair("ControlConnect1", pFc, pEnd);
    pFc->SetHighFlow(2);
    pFc->SetLowFlow(1);
    int nAdded = 0;
    std::size_t nMost = 0;
    bool bHeldUpstream = false;
    for (int i = 0; i < 600; ++i)
    {
        // A load is offered every 15 steps until 6 are accepted. When IN refuses one, nAdded stays
        // put and the same name is tried again 15 steps later.
        if (i % 15 == 0 && nAdded < 6 && pIn->AddBox(model.AddLoad("L" + std::to_string(nAdded))))
            ++nAdded;
        model.Step(1);
        const std::size_t nInZone = pZone->GetWorkList().size();
        // Holds after every step because a load is counted in as ZONE receives it and counted out
        // as END takes it over.
        ASSERT_EQ(pFc->GetFlowCounter(), static_cast<int>(nInZone)) << "step " << i;
        nMost = std::max(nMost, nInZone);
        // Records that a load really waited on IN while the controller was closed. Without this
        // the limit could hold merely because loads came too slowly.
        bHeldUpstream = bHeldUpstream || (!pFc->IsOpen() && !pIn->GetWorkList().empty());
    }
    // Exactly 2 shows both that the mark was reached and that it was never passed.
    EXPECT_EQ(nMost, 2u);
    EXPECT_TRUE(bHeldUpstream);
    EXPECT_EQ(nAdded, 6);
    EXPECT_EQ(pFc->GetFlowInTotal(), 6);
    EXPECT_EQ(pFc->GetFlowOutTotal(), 6);
    // With 6 in and 6 out the counter is 0, below the low mark of 1, so the controller has opened
    // again.
    EXPECT_EQ(pFc->IsOpen(), 1);
}

namespace
{
// Keeps the order of the list, which the check on the last four properties depends on.
std::vector<std::string> FlowPropertyNames(const CPropertyList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->GetName());
    return names;
}

bool FlowListHas(const std::vector<std::string>& names, const char* psz)
{
    return std::find(names.begin(), names.end(), psz) != names.end();
}
} // namespace

// Placed by its command, a controller starts open with the marks 20 and 15, green while open and
// orange while closed; its own settings come last in its properties, and the values it offers
// outside are the power and whether it is closed.
TEST(CGLFlowController, APlacedControllerShowsItsMarksCountAndState)
{
    RegisterAllClasses();
    // The old name is saved by the member initialiser, which runs before the constructor body
    // changes the setting. The destructor restores it even when a failed ASSERT leaves the test
    // early.
    struct SNoFlowProfile // the class's own look, whatever a profile says
    {
        const std::string m_strOld = GetProfileFileName();
        SNoFlowProfile() { SetProfileFileName(""); }
        ~SNoFlowProfile() { SetProfileFileName(m_strOld); }
    } const noProfile;
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33244));
    doc.ExecutePlacement();
    const CElementList elements = doc.GetElements();
    ASSERT_EQ(elements.size(), 1u);
    auto* pFc = dynamic_cast<CGLFlowController*>(elements.front());
    ASSERT_NE(pFc, nullptr);
    EXPECT_EQ(pFc->GetName().rfind("FLOW_CONTROLLER_", 0), 0u) << pFc->GetName();
    // The prefix is followed by five more characters.
    EXPECT_EQ(pFc->GetName().size(), std::string("FLOW_CONTROLLER_").size() + 5);
    EXPECT_EQ(pFc->IsOpen(), 1);
    EXPECT_EQ(pFc->GetHighFlow(), 20);
    EXPECT_EQ(pFc->GetLowFlow(), 15);
    EXPECT_EQ(pFc->GetFlowCounter(), 0);
    EXPECT_FLOAT_EQ(pFc->GetColor1R(), 0.0f);
    EXPECT_FLOAT_EQ(pFc->GetColor1G(), 0.5f);
    EXPECT_FLOAT_EQ(pFc->GetColor1B(), 0.3f);
    EXPECT_FLOAT_EQ(pFc->GetColor2R(), 0.8f);
    EXPECT_FLOAT_EQ(pFc->GetColor2G(), 0.3f);
    EXPECT_FLOAT_EQ(pFc->GetColor2B(), 0.0f);

    const std::vector<std::string> own = FlowPropertyNames(GetClassProperties(pFc));
    // Stops the test here if the list is shorter, since end() - 4 below needs at least four
    // entries.
    ASSERT_GE(own.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(own.end() - 4, own.end()),
              (std::vector<std::string>{"HighFlow", "LowFlow", "FlowCounter", "Busy"}));
    for (const char* psz : {"Color3R", "Color3G", "Color3B", "Form"})
        EXPECT_FALSE(FlowListHas(own, psz)) << psz;
    EXPECT_TRUE(FlowListHas(own, "Power"));
    // This second list names colours as a whole, such as Color1, where the class properties name
    // single components such as Color3R.
    CPropertyList standard;
    pFc->GetStandardProperties(standard);
    const std::vector<std::string> shown = FlowPropertyNames(standard);
    for (const char* psz : {"Speed", "BarCode", "Form", "Visible", "Color3"})
        EXPECT_FALSE(FlowListHas(shown, psz)) << psz;
    for (const char* psz : {"Dimention", "Color1", "Color2", "Power", "Lock"})
        EXPECT_TRUE(FlowListHas(shown, psz)) << psz;

    // The marks and the count are set through their properties; writing Busy does nothing.
    CMessageParam param;
    // High mark 2 and count 3 call for closing, yet setting them leaves the controller open until
    // the next step decides.
    param.SetInt(2);
    ASSERT_TRUE(SetClassPropertyValue(pFc, "HighFlow", param));
    param.SetInt(3);
    ASSERT_TRUE(SetClassPropertyValue(pFc, "FlowCounter", param));
    param.SetBool(1);
    SetClassPropertyValue(pFc, "Busy", param);
    EXPECT_EQ(pFc->IsOpen(), 1);
    ASSERT_EQ(pFc->GetValue("Busy", param), 1);
    EXPECT_EQ(param.GetBool(), 0);
    pFc->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(pFc->GetValue("Busy", param), 1);
    EXPECT_EQ(param.GetBool(), 1);
    // The opposite write is tried as well: with the controller closed, writing false to Busy must
    // not open it.
    param.SetBool(0);
    SetClassPropertyValue(pFc, "Busy", param);
    EXPECT_EQ(pFc->IsOpen(), 0);
    ASSERT_EQ(pFc->GetValue("FlowCounter", param), 1);
    EXPECT_EQ(param.GetInt(), 3);
    ASSERT_EQ(pFc->GetValue("Power", param), 1);
    EXPECT_EQ(param.GetBool(), 1);

    // Busy can be read from outside but not set, so it is missing from the second list. The vector
    // is reused, and the result shows that the call replaces its contents and does not append.
    std::vector<std::string> values;
    pFc->GetValueList(values);
    EXPECT_EQ(values, (std::vector<std::string>{"Power,BOOL", "Busy,BOOL"}));
    pFc->GetSetValueList(values);
    EXPECT_EQ(values, std::vector<std::string>{"Power,BOOL"});
}
