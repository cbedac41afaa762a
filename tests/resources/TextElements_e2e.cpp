// A model with a text board and a dimension measuring a conveyor: built by the model builder,
// run headless (no GL context anywhere) and written back unchanged.
#include "document/QoremuDoc.h"
#include "elements/GL3DDimension.h"
#include "elements/GL3DText.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"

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
