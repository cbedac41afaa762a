// A line with a camera gate run headless: the gate (add mode, continuous, at most two) hands its
// camera to the first two loads that pass, the second taking it from the first; the third
// passes without; after a reset two more loads get it.
#include "devices/RegisterAllClasses.h"
#include "devices/cameras/GLCamera.h"
#include "devices/cameras/GLCameraGate.h"
#include "devices/loads/GLTray.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Runs nSeconds and lists the loads the camera rode on, in order.
void RunLine(CQoremuDoc& doc, CGLCamera* pCamera, int nSeconds, std::vector<CGLElement*>& carriers,
             int& nPassed, CGLElement* pAfterGate)
{
    for (int nSecond = 0; nSecond < nSeconds; ++nSecond)
    {
        doc.SimulationStep();
        CGLElement* pCarrier = pCamera->m_pParentDevice;
        if (pCarrier != nullptr && !pCarrier->IsKindOf(RUNTIME_CLASS(CGLCameraGate)) &&
            (carriers.empty() || carriers.back() != pCarrier))
            carriers.push_back(pCarrier);
        nPassed = static_cast<int>(pAfterGate->GetWorkList().size()) > nPassed
                      ? static_cast<int>(pAfterGate->GetWorkList().size())
                      : nPassed;
    }
}
} // namespace

TEST(CameraGateLine, TheFirstTwoLoadsCarryTheCameraAndAResetAllowsTwoMore)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    CModelBuilder b(doc, 30.0, 6.0);
    CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", -12.0f, 0.0f);
    b.Set(pSource, "Interval", 3.0);
    b.Set(pSource, "Length", 0.4);
    CGLElement* pIn = AddStraightConveyor(b, -10.0f, 0.0f, 2.0);
    auto* pGate =
        dynamic_cast<CGLCameraGate*>(b.Create("CGLCameraGate", "CAMERA_GATE_", -8.8f, 0.0f));
    ASSERT_NE(pGate, nullptr);
    pGate->m_bContinuous = 1;
    pGate->m_bLimit = 1;
    pGate->m_nLimit = 2;
    CGLElement* pOut = AddStraightConveyor(b, 0.0f, 0.0f, 16.0);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 8.1f, -0.5f);
    b.Connect(pSource, pIn);
    b.Connect(pIn, pGate);
    b.Connect(pGate, pOut);
    b.Connect(pOut, pSink);
    // The builder adds elements without the placement's after-creation set-up: its camera.
    std::vector<std::string> created;
    pGate->GetCreatedNames(created);
    auto* pCamera = dynamic_cast<CGLCamera*>(pGate->GetSlotObject(1));
    ASSERT_NE(pCamera, nullptr);

    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    std::vector<CGLElement*> carriers;
    int nPassed = 0;
    RunLine(doc, pCamera, 15, carriers, nPassed, pOut);
    ASSERT_GE(nPassed, 3) << "three loads passed the gate";
    EXPECT_EQ(carriers.size(), 2u) << "the camera rode on two loads";
    EXPECT_EQ(pCamera->m_pParentDevice, carriers.back());

    pGate->ResetForRun();
    carriers.assign(1, pCamera->m_pParentDevice); // the second load keeps it until then
    nPassed = 0;
    RunLine(doc, pCamera, 15, carriers, nPassed, pOut);
    EXPECT_EQ(carriers.size(), 3u) << "two more after the reset";
}

// A damaged model whose tray and the tray it carries hold each other, with a gate asked for the
// loads a hundred million levels down: opened and passed by the tray, the gate finds no load
// there and keeps its camera (it followed the ring until the stack ran out).
TEST(CameraGateLine, ADamagedModelWhoseLoadsHoldEachOtherPassesAGateOfAnyChildLevel)
{
    RegisterAllClasses();
    CQoremuDoc damaged;
    auto* pGate =
        dynamic_cast<CGLCameraGate*>(damaged.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_"));
    ASSERT_NE(pGate, nullptr);
    pGate->m_nChildLevel = 100000000;
    std::vector<CGLTray*> trays;
    for (const char* pszName : {"OUTER", "INNER"})
    {
        trays.push_back(new CGLTray);
        trays.back()->m_strName = pszName;
        damaged.AddElement(trays.back(), true);
    }
    ASSERT_EQ(trays[0]->AddBox(trays[1]), 1);
    trays[1]->GetWorkList().push_back(trays[0]); // the damage
    const std::vector<std::uint8_t> bytes = WriteModelBytes(damaged);
    trays[1]->GetWorkList().clear();

    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    CGLCameraGate* pRead = nullptr;
    CGLElement* pOuter = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pG = dynamic_cast<CGLCameraGate*>(p))
            pRead = pG;
        if (p->m_strName == "OUTER")
            pOuter = p;
    }
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pOuter, nullptr);
    ASSERT_EQ(pRead->m_nChildLevel, 100000000);
    CGLElement* pCamera = pRead->GetSlotObject(1);
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pRead->OnLoadPassing(pOuter), 0);
    EXPECT_EQ(pRead->GetSlotObject(1), pCamera);
}
