// A chute in a model run by the document: how far its loads travelled is the chute's action-time
// value, which its second room query answers and the model file keeps.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(CGLShootConveyerRun, TheLoadsTravelIsTheActionTimeValueAndIsSavedWithTheModel)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 20.0, 20.0);
    auto* pChute = b.CreateAs<CGLShootConveyer>("CGLShootConveyer", "CHUTE_", 5.0f, 5.0f);
    const std::string strChute = pChute->GetName();
    // A new conveyor's action-time value.
    EXPECT_FLOAT_EQ(pChute->GetFreeRoomThrough(nullptr, nullptr), 0.4f);
    CGLElement* pBox = doc.CreateBox();
    ASSERT_NE(pBox, nullptr);
    pBox->SetSize(0.4f, 0.3f, 0.3f);
    ASSERT_EQ(pChute->AddBox(pBox), 1);

    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.25);
    doc.SetMaxSubStep(0.05);
    doc.SetEndTime(0);
    doc.StartSimulation();
    // 1 s: the load is still on its way to the outlet (0.8 m/s, 2 m chute, no next element);
    // every sub-step of the head counts as travel.
    for (int i = 0; i < 4; ++i)
        doc.SimulationStep();
    EXPECT_NEAR(pChute->GetFreeRoomThrough(nullptr, nullptr), 0.4 + 20 * 0.05 * 0.8, 1e-4);

    // The model saved mid-run keeps the travel; the copy goes on from it.
    CQoremuDoc copy;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, WriteModelBytes(doc), &strError)) << strError;
    CGLElement* pCopy = copy.FindElement(strChute);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_FLOAT_EQ(pCopy->GetFreeRoomThrough(nullptr, nullptr),
                    pChute->GetFreeRoomThrough(nullptr, nullptr));
    doc.CloseDocument();
    copy.CloseDocument();
}
