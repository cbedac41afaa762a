// A model with a text board and a dimension measuring a conveyor: built by the model builder,
// run headless (no GL context anywhere) and written back unchanged.
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/GL3DDimension.h"
#include "elements/GL3DText.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "tests/support/TestElements.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
std::vector<std::uint8_t> RecordBytes(CGLElement* pElement)
{
    CArchive ar;
    pElement->Serialize(ar);
    return ar.GetBuffer();
}
} // namespace

TEST(TextElementsModel, RunsHeadlessAndWritesBackByteIdentical)
{
    std::vector<std::uint8_t> bytes;
    {
        CQoremuDoc doc;
        CModelBuilder builder(doc);
        CGLElement* pConveyor = builder.Create("CGLConveyer", "CONV_", 0.0f, 0.0f);
        auto* pBoard =
            static_cast<CGL3DText*>(builder.Create("CGL3DText", "3D_TEXT_", 0.0f, 2.0f, 1.5f));
        auto* pDim = static_cast<CGL3DDimension*>(
            builder.Create("CGL3DDimension", "DIMENSION_", 0.0f, 1.0f));
        pBoard->SetText("Line 1\\nhh:mm");
        AddNamedConnectionPair("DimensionConnect", pDim, pConveyor);
        GetSetShapeValue(1, 1, 3.5f, pConveyor);
        ASSERT_FLOAT_EQ(pDim->GetLength(), 3.5f);
        bytes = MakeModelBytes(doc);
    }

    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    auto* pDim = FirstElementOfClass<CGL3DDimension>(doc);
    auto* pBoard = FirstElementOfClass<CGL3DText>(doc);
    CGLElement* pConveyor = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (p->GetName().rfind("CONV_", 0) == 0)
            pConveyor = p;
    ASSERT_TRUE(pDim && pBoard && pConveyor);
    EXPECT_EQ(pBoard->GetLines(), (std::vector<std::string>{"Line 1", "hh:mm"}));
    EXPECT_EQ(WriteModelBytes(doc), bytes) << "read and written back unchanged";
    std::map<CGLElement*, std::vector<std::uint8_t>> before;
    for (CGLElement* p : doc.GetElements())
        before[p] = RecordBytes(p);

    doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
    doc.SetEndTime(0);
    doc.ResetClock();
    doc.SetFixedStep(0.5);
    doc.SetMaxSubStep(0.1);
    doc.StartSimulation();
    for (int nStep = 0; nStep < 20; ++nStep)
        doc.SimulationStep();

    EXPECT_FLOAT_EQ(pDim->GetLength(), pConveyor->GetLength());
    GetSetShapeValue(1, 1, 4.0f, pConveyor);
    EXPECT_FLOAT_EQ(pDim->GetLength(), 4.0f) << "the read model keeps the connection";
    GetSetShapeValue(1, 1, 3.5f, pConveyor);
    // The run moved the document's clock, which the model file holds; the elements' own
    // records are what they were.
    for (CGLElement* p :
         {static_cast<CGLElement*>(pDim), static_cast<CGLElement*>(pBoard), pConveyor})
        EXPECT_EQ(RecordBytes(p), before[p]) << p->GetName();
}

// A board showing the simulated date and time reads the document's clock and adds what the
// current sub-step has advanced beyond it: the sub-step's length less the time still to go in
// the step, never less than nothing. Between steps nothing is left to go; an element that reads
// the board while it steps sees the clock alone.
TEST(TextElementsModel, ASimulatedClockBoardShowsTheClockAndTheSubStep)
{
    struct SCase
    {
        double dMaxSubStep;
        const char* pszAfterOne; // shown after one step of 30 s from 08:00:00
        const char* pszAfterTwo;
    };
    for (const SCase& c :
         {SCase{30.0, "08:01:00", "08:01:30"}, SCase{10.0, "08:00:40", "08:01:10"}})
    {
        CQoremuDoc doc;
        CModelBuilder builder(doc);
        auto* pBoard =
            static_cast<CGL3DText*>(builder.Create("CGL3DText", "3D_TEXT_", 0.0f, 2.0f, 1.5f));
        pBoard->SetLines({"DateTimeSim(%H:%M:%S)"}, 1);
        ASSERT_EQ(pBoard->GetDisplayKind(), CGL3DText::SHOW_SIMULATED_TIME);
        CTestElement* pReader = AddTestElement(doc, "READER", 900);
        pReader->m_bSteps = true;
        doc.UnregisterElement(pReader); // registered again as an element that steps
        doc.RegisterElement(pReader, false);
        std::vector<std::string> read;
        pReader->m_onStep = [&](CTestElement&) { read.push_back(pBoard->GetText()); };
        doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
        doc.SetEndTime(0);
        doc.ResetClock();
        doc.SetFixedStep(30.0);
        doc.SetMaxSubStep(c.dMaxSubStep);
        EXPECT_EQ(pBoard->GetText(), "08:00:00") << "before the run";
        doc.StartSimulation();
        doc.SimulationStep();
        EXPECT_EQ(doc.GetTimeText(), "08:00:30");
        EXPECT_EQ(pBoard->GetText(), c.pszAfterOne) << "sub-step " << c.dMaxSubStep;
        EXPECT_EQ(read, std::vector<std::string>(static_cast<std::size_t>(30.0 / c.dMaxSubStep),
                                                 "08:00:30"))
            << "read within the sub-steps";
        doc.SimulationStep();
        EXPECT_EQ(pBoard->GetText(), c.pszAfterTwo) << "sub-step " << c.dMaxSubStep;
    }
}

// What the board shows is found again from its lines when the model is read: a clock board whose
// lines were replaced by name goes on showing the clock, and shows the new lines once read again.
TEST(TextElementsModel, AClockBoardGivenNewLinesByNameShowsThemOnceTheModelIsRead)
{
    std::vector<std::uint8_t> bytes;
    {
        CQoremuDoc doc;
        CModelBuilder builder(doc);
        auto* pBoard =
            static_cast<CGL3DText*>(builder.Create("CGL3DText", "3D_TEXT_", 0.0f, 2.0f, 1.5f));
        pBoard->SetLines({"hh:mm:ss"}, 1);
        CMessageParam param;
        param.SetString("Gate 4");
        ASSERT_TRUE(SetClassPropertyValue(pBoard, "Text", param));
        EXPECT_EQ(pBoard->GetDisplayKind(), CGL3DText::SHOW_CLOCK);
        EXPECT_EQ(pBoard->GetLines(), std::vector<std::string>{"Gate 4"});
        bytes = MakeModelBytes(doc);
    }
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    auto* pBoard = FirstElementOfClass<CGL3DText>(doc);
    ASSERT_NE(pBoard, nullptr);
    EXPECT_EQ(pBoard->GetDisplayKind(), CGL3DText::SHOW_LINES);
    EXPECT_EQ(pBoard->GetText(), "Gate 4");
}
