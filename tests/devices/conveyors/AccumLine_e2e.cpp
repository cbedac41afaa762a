// An accumulation conveyor in a model built as the editor builds one and run by the document: a
// part source feeds boxes longer than a zone onto it, and the conveyor after it is switched off.
// The waiting boxes stand as the zones (and, snapping, the zone boundaries) place them, and the
// same model saved while they close up and opened again goes on exactly as the running one.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLAccumConveyer.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(CGLAccumConveyerLine, BoxesQueueByTheZonesAndASavedCopyGoesOnAsTheRunningModel)
{
    struct
    {
        int bSnap;
        float fSecondFront; // where the second box's front stops
    } const aCases[] = {
        // Zones of 1 m, boxes of 1.2 m, margin 0.03; the head's front stops at 3 - 0.03, its rear
        // at 1.77. The second closes up to the margin behind that rear (1.74, more than a zone
        // behind the head's front); snapping, it stops at the zone boundary behind it (1.0).
        {0, 1.77f - 0.03f},
        {1, 1.0f - 0.03f},
    };
    RegisterAllClasses();
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.bSnap);
        CQoremuDoc doc;
        CModelBuilder b(doc, 20.0, 20.0);
        CGLElement* pSource = AddBoxSource(b, 1.0f, 5.0f, 1.0, 1.2, 0.3, 0.25);
        auto* pAccum =
            b.CreateAs<CGLAccumConveyer>("CGLAccumConveyer", "ACCUM_CONVEYER_", 4.0f, 5.0f);
        ASSERT_EQ(pAccum->GetBoxCountDef(), 3); // a new one's zones
        b.Set(pAccum, "Length", 3.0);
        pAccum->m_bZoneSnap = c.bSnap;
        CGLElement* pStopped = AddStraightConveyor(b, 7.0f, 5.0f, 2.0);
        pStopped->SetPower(0); // offers no room: the line waits
        b.Connect(pSource, pAccum);
        b.Connect(pAccum, pStopped);
        b.FinishModel();
        const std::string strAccum = pAccum->GetName();

        StartFixedStepRun(doc, 0.25, 0.05);
        for (int i = 0; i < 16; ++i) // the second box is on its way (the first came after 1 s)
            doc.SimulationStep();
        ASSERT_GE(pAccum->GetWorkCount(), 2);

        CQoremuDoc copy;
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
        StartFixedStepRun(copy, 0.25, 0.05);
        std::vector<std::string> running, reopened;
        for (int nStep = 0; nStep < 40; ++nStep)
        {
            doc.SimulationStep();
            copy.SimulationStep();
            AppendLoadTrace(doc, nStep, running);
            AppendLoadTrace(copy, nStep, reopened);
        }
        EXPECT_EQ(reopened, running);

        // Two boxes wait: the room left in the first zone is less than half a box.
        const CElementList& loads = pAccum->GetWorkList();
        ASSERT_EQ(loads.size(), 2u);
        EXPECT_NEAR(loads[0]->GetLocalX() + 0.6f, 3.0f - 0.03f, 1e-4f);
        EXPECT_NEAR(loads[1]->GetLocalX() + 0.6f, c.fSecondFront, 1e-4f);
        EXPECT_LT(pAccum->GetFreeRoom(pSource, nullptr), 0.6f);
        doc.CloseDocument();
        copy.CloseDocument();
    }
}
