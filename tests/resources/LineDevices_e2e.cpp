// The line of line devices run with the headless runner's settings: loads wait at the stopper
// until a SetValue lowers it after a minute, pass the chute and the turner, are measured once
// each for a host on a pseudo-terminal, are stacked into the cage and released, and reach the
// sink; none is lost and the model reads back byte-identical.
#include "control/CageSections.h"
#include "customer/TobrelPallet.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLCageStation2.h"
#include "devices/conveyors/GLDimlo.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "kernel/MessageParam.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/FindElements.h"
#include "tests/support/PtyHost.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kPortIndex = 60; // COM61, a row the test puts in the port table
} // namespace

TEST(LineDevices, LoadsWaitAtTheStopperAreTurnedMeasuredOnceStackedAndAbsorbed)
{
    RegisterAllClasses();
    CPtyHost host(kPortIndex + 1);
    const std::string strLogs = qpath::CreateTempFolder("linedevices");
    auto pLogs = std::make_unique<CScopedCurrentFolder>(strLogs); // the devices' logs

    CQoremuDoc built;
    BuildLineDevicesModel(built, kPortIndex);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    ASSERT_TRUE(ReadModelBytes(doc, bytes));
    EXPECT_EQ(WriteModelBytes(doc), bytes); // reads back byte-identical

    doc.SetEndTime(0);
    doc.SetFixedStep(1.0);
    doc.SetMaxSubStep(0.1);
    doc.ResetClock();
    doc.StartSimulation();
    auto* pStopper = FirstElementOfClass<CGLStopperDevice>(doc);
    auto* pDimlo = FirstElementOfClass<CGLDimlo>(doc);
    auto* pStation = FirstElementOfClass<CGLCageStation2>(doc);
    auto* pSource = FirstElementOfClass<CGLPartSource>(doc);
    auto* pSink = FirstElementOfClass<CGLPartSink>(doc);
    ASSERT_TRUE(pStopper && pDimlo && pStation && pSource && pSink && pStation->GetCage());
    host.Send(std::string{2, 'b', '3', '1', 3}); // ready

    std::string strSent;
    std::set<std::string> measured; // sequence numbers
    int nMostStacked = 0;
    for (int nSecond = 1; nSecond <= 600; ++nSecond)
    {
        doc.SimulationStep();
        ASSERT_TRUE(doc.IsRunning()) << "second " << nSecond;
        // The conveyor after the station stops for a minute: the cage fills up and is emptied.
        if (nSecond == 300 || nSecond == 360)
            pStation->GetNextDevice()->SetPower(nSecond == 360);
        if (nSecond == 60)
        {
            EXPECT_EQ(pSink->GetAcceptedCount(), 0);
            EXPECT_GE(pStopper->GetParentDevice()->GetWorkList().size(), 2u);
            CMessageParam param;
            param.SetString("FALSE");
            ASSERT_EQ(pStopper->SetValue("StopperUp", param), 1);
        }
        strSent += host.Receive();
        nMostStacked = std::max(nMostStacked, pStation->GetLoadCount());
        for (CGLElement* p : pStation->GetNextDevice()->GetWorkList())
        {
            EXPECT_FLOAT_EQ(p->GetLength(), 0.3f) << p->GetName(); // turned
            EXPECT_FLOAT_EQ(p->GetWidth(), 0.4f) << p->GetName();
        }
    }
    EXPECT_TRUE(pDimlo->IsDeviceReady());
    ASSERT_EQ(strSent.size() % 69, 0u);
    for (std::size_t i = 0; i < strSent.size(); i += 69)
    {
        EXPECT_EQ(strSent.substr(i, 5), "\x02"
                                        "B11\x03");
        EXPECT_EQ(strSent.substr(i + 5 + 9, 5), " 30.0") << i; // measured after the turn
        measured.insert(strSent.substr(i + 7, 4));
    }
    EXPECT_EQ(measured.size(), strSent.size() / 69); // once each

    // Every load made is absorbed or still on the line; every load past the gate was measured.
    long long nOnLine = 0, nPastGate = pSink->GetAcceptedCount();
    bool bDownstream = false;
    for (CGLElement* p = pSource->GetNextDevice(); p != nullptr && p != pSink;
         p = p->GetNextDevice())
    {
        if (p->IsKindOf(RUNTIME_CLASS(CGLCageInput)))
            p = p->GetParentDevice(); // the section leads into the station
        if (p == pDimlo)
            for (CGLElement* pLoad : p->GetWorkList())
                nPastGate += CGLDimlo::IsMarked(pLoad) ? 0 : 1;
        const CElementList& loads =
            p == pStation ? pStation->GetCage()->GetWorkList() : p->GetWorkList();
        nOnLine += static_cast<long long>(loads.size());
        if (bDownstream)
            nPastGate += static_cast<long long>(loads.size());
        bDownstream = bDownstream || p == pDimlo;
    }
    EXPECT_GT(pSink->GetAcceptedCount(), 100);
    EXPECT_EQ(pSource->GetCurrentGenerationCount(), pSink->GetAcceptedCount() + nOnLine);
    EXPECT_EQ(static_cast<long long>(measured.size()), nPastGate);
    EXPECT_EQ(nMostStacked, pStation->GetDePalletCount());

    doc.CloseDocument();
    pLogs.reset();
    std::filesystem::remove_all(strLogs);
}
