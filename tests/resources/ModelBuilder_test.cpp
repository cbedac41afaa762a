// The generator's builder stops at the first editing step the document refuses, so a build never
// carries a model other than the one described.
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "resources/generator/ModelBuilderParts.h"

#include <gtest/gtest.h>

TEST(CModelBuilder, RefusedStepsStopTheBuild)
{
    CQoremuDoc doc;
    CModelBuilder b(doc);
    CGLElement* pConveyor = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", 1.0f, 2.0f);
    ASSERT_NE(pConveyor, nullptr);
    EXPECT_EQ(pConveyor->GetName().rfind("STRAIGHT_CONVEYER_", 0), 0u);
    EXPECT_EQ(doc.FindElement(pConveyor->GetName()), pConveyor);

    EXPECT_THROW(b.Create("CNoSuchDevice", "X_", 0.0f, 0.0f), CModelBuildError);
    EXPECT_THROW(b.Create("CQoremuDoc", "X_", 0.0f, 0.0f), CModelBuildError); // not an element
    EXPECT_THROW(b.Set(pConveyor, "NoSuchProperty", 1.0), CModelBuildError);
    EXPECT_EQ(doc.GetElementCount(), 1u);

    // A step that goes on with the element as its own class stops at an element of another one,
    // and an instruction's name that is taken, or given to no element, stops the build too.
    EXPECT_THROW(b.CreateAs<CGLConveyer>("CGLPartSink", "PART_SINK_", 0.0f, 0.0f),
                 CModelBuildError);
    CGLElement* pOther = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", 3.0f, 2.0f);
    EXPECT_THROW(NameElement(pOther, pConveyor->GetName()), CModelBuildError);
    EXPECT_THROW(NameElement(nullptr, "CONVEYOR_IN"), CModelBuildError);
    NameElement(pOther, "CONVEYOR_IN");
    EXPECT_EQ(doc.FindElement("CONVEYOR_IN"), pOther);
}

TEST(CModelBuilder, PropertiesAreSetByNameInModelUnits)
{
    CQoremuDoc doc;
    doc.SetUnits(1, 1, 1); // centimetres and others on screen: the model stays in metres
    CModelBuilder b(doc);
    auto* pConveyor =
        static_cast<CGLConveyer*>(b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", 0.0f, 0.0f));
    b.Set(pConveyor, "Length", 3.5);
    b.Set(pConveyor, "Speed", 0.6);
    EXPECT_FLOAT_EQ(pConveyor->GetLength(), 3.5f);
    EXPECT_FLOAT_EQ(pConveyor->GetConveyerSpeed(), 0.6f);
}

TEST(CModelBuilder, LineModelsHoldTheirLinesLinkedEndToEnd)
{
    for (const int nLines : {1, 3})
    {
        SCOPED_TRACE(nLines);
        CQoremuDoc doc;
        BuildConveyorLineModel(doc, nLines);
        EXPECT_EQ(doc.GetElementCount(), static_cast<std::size_t>(nLines * 22));
        int nHeads = 0;
        for (CGLElement* p : doc.GetElements())
        {
            if (p->m_pPreviousDevice != nullptr)
                continue;
            ++nHeads;
            // From each head: twenty conveyors of 2 m at 0.8 m/s, then the end of the line.
            int nConveyors = 0;
            CGLElement* pLast = p;
            for (CGLElement* q = p->m_pNextDevice; q != nullptr; q = q->m_pNextDevice)
            {
                if (auto* pConveyor = dynamic_cast<CGLConveyer*>(q))
                {
                    ++nConveyors;
                    EXPECT_FLOAT_EQ(pConveyor->GetLength(), 2.0f);
                    EXPECT_FLOAT_EQ(pConveyor->GetConveyerSpeed(), 0.8f);
                }
                pLast = q;
            }
            EXPECT_EQ(nConveyors, 20);
            EXPECT_STREQ(pLast->GetRuntimeClass()->m_lpszClassName, "CGLPartSink");
        }
        EXPECT_EQ(nHeads, nLines);
    }
}
