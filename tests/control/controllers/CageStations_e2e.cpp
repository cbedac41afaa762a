// The cage-station line built with the model builder, written, read back and run headless.
#include "control/CageSections.h"
#include "control/controllers/GLCageStation.h"
#include "customer/TobrelPallet.h"
#include "devices/conveyors/GLCageStation2.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/TobrelBox.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/devices/storage/LineTestKit.h"
#include "tests/support/OpenedModel.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SCageRun
{
    int nBoxes = 0, nCages = 0, nFilled = 0;
    std::vector<std::string> trace; // every ten seconds: where the cages stand
};

SCageRun RunCageLine(CQoremuDoc& doc, int nSteps)
{
    SCageRun run;
    CElementList stations, sinks;
    doc.GetElementsOfClass(stations, RUNTIME_CLASS(CGLCageStation));
    doc.GetElementsOfClass(sinks, RUNTIME_CLASS(CGLPartSink));
    EXPECT_EQ(stations.size(), 2u);
    EXPECT_EQ(sinks.size(), 2u);
    if (stations.size() != 2 || sinks.size() != 2)
        return run;
    // In the order the builder made them: the filling station first, the box sink first.
    auto* pFill = static_cast<CGLCageStation*>(stations[0]);
    auto* pBoxSink = static_cast<CGLPartSink*>(sinks[0]);
    auto* pCageSink = static_cast<CGLPartSink*>(sinks[1]);
    EXPECT_NE(pFill, nullptr);
    EXPECT_NE(pBoxSink, nullptr);
    EXPECT_NE(pCageSink, nullptr);
    if (pFill == nullptr || pBoxSink == nullptr || pCageSink == nullptr)
        return run;
    PrepareRun(doc, 0.5, 0.1);
    for (int i = 0; i < nSteps; ++i)
    {
        doc.SimulationStep();
        if (i % 20 == 0)
            run.trace.push_back(std::to_string(pFill->GetCount()) + "/" +
                                std::to_string(pBoxSink->GetAcceptedCount()) + "/" +
                                std::to_string(pCageSink->GetAcceptedCount()));
    }
    run.nBoxes = pBoxSink->GetAcceptedCount();
    run.nCages = pCageSink->GetAcceptedCount();
    return run;
}
} // namespace

TEST(CageStationsRun, CagesAreFilledEmptiedAndBothSinksGetTheirLoads)
{
    CQoremuDoc doc;
    ReadBuiltModel(doc, BuildCageStationsModel);
    ASSERT_FALSE(HasFatalFailure());
    const SCageRun run = RunCageLine(doc, 3600); // 30 minutes of 0.5 s steps
    EXPECT_GT(run.nCages, 5);
    // Every emptied cage gave its five boxes, none lost on the way.
    EXPECT_GE(run.nBoxes, 5 * run.nCages);
    EXPECT_LE(run.nBoxes, 5 * (run.nCages + 1));

    // A reloaded copy runs the same way.
    CQoremuDoc again;
    ReadBuiltModel(again, BuildCageStationsModel);
    ASSERT_FALSE(HasFatalFailure());
    const SCageRun second = RunCageLine(again, 3600);
    EXPECT_EQ(second.trace, run.trace);
}

TEST(CGLCageStation, PlacedStationsSectionsJoinTheLayerItIsPlacedOn)
{
    CQoremuDoc doc;
    doc.SetActiveLayers(0x0Cu); // new elements go on the lowest active layer
    auto* pStation =
        dynamic_cast<CGLCageStation*>(doc.PlaceElementOfClass("CGLCageStation", "CAGE_STATION_"));
    ASSERT_NE(pStation, nullptr);
    ASSERT_NE(pStation->GetInputSection(), nullptr);
    ASSERT_NE(pStation->GetOutputSection(), nullptr);
    EXPECT_EQ(pStation->GetLayer(), 0x04u);
    EXPECT_EQ(pStation->GetInputSection()->GetLayer(), 0x04u);
    EXPECT_EQ(pStation->GetOutputSection()->GetLayer(), 0x04u);
}

TEST(CGLCageStation, DeletingAStationTakesItsSectionsAndCageAlongAndUndoBringsThemBack)
{
    for (const char* pszClass : {"CGLCageStation", "CGLCageStation2"})
    {
        CQoremuDoc doc;
        CGLElement* pStation = doc.PlaceElementOfClass(pszClass, "CAGE_STATION_");
        ASSERT_NE(pStation, nullptr);
        std::vector<std::string> names;
        for (CGLElement* p : doc.GetElements())
            names.push_back(p->GetName());
        ASSERT_GE(names.size(), 3u) << pszClass; // the station and its two sections at least
        doc.ClearSelection();
        doc.SelectElement(pStation);
        doc.OnDelete();
        EXPECT_EQ(doc.GetElementCount(), 0u) << pszClass;

        ASSERT_TRUE(doc.Undo());
        for (const std::string& strName : names)
            EXPECT_NE(doc.FindElementByName(strName), nullptr) << pszClass << " " << strName;
        CGLElement* pIn = nullptr;
        CGLElement* pOut = nullptr;
        if (auto* p = dynamic_cast<CGLCageStation*>(pStation))
        {
            pIn = p->GetInputSection();
            pOut = p->GetOutputSection();
        }
        else if (auto* p2 = dynamic_cast<CGLCageStation2*>(pStation))
        {
            pIn = p2->GetInputSection();
            pOut = p2->GetOutputSection();
        }
        ASSERT_NE(pIn, nullptr) << pszClass;
        ASSERT_NE(pOut, nullptr) << pszClass;
        EXPECT_EQ(pIn->GetParentDevice(), pStation) << pszClass;
        EXPECT_EQ(pOut->GetParentDevice(), pStation) << pszClass;
    }
}

TEST(CGLCageStation, WorkerPointsFollowThePlacementAndTheWayOfWorking)
{
    // A station 1.2 long and 0.05 high at (10, 0, 5): the entry point 0.3 along at its height,
    // the exit point there too or, when the way of working is not 0, 0.3 back; the base point
    // at its origin.
    struct SCase
    {
        const char* pszClass;
        int nWay;
        float fExitX;
    };
    for (const SCase& c : {SCase{"CGLCageStation", 0, 10.3f}, SCase{"CGLCageStation", 1, 9.7f},
                           SCase{"CGLCageStation2", 0, 10.3f}, SCase{"CGLCageStation2", 1, 9.7f}})
    {
        CQoremuDoc doc;
        CGLElement* pStation = doc.PlaceElementOfClass(c.pszClass, "CAGE_STATION_");
        ASSERT_NE(pStation, nullptr);
        pStation->SetPosition(10.0f, 0.0f, 5.0f);
        if (auto* p = dynamic_cast<CGLCageStation*>(pStation))
            p->SetStatus(c.nWay);
        else if (auto* p2 = dynamic_cast<CGLCageStation2*>(pStation))
            p2->SetNyukoFunction(c.nWay);
        float x = 0, z = 0, y = 0;
        pStation->GetBoxMin(&x, &z, &y);
        EXPECT_NEAR(x, 10.3f, 1e-5) << c.pszClass << c.nWay;
        EXPECT_NEAR(z, 0.05f, 1e-5) << c.pszClass << c.nWay;
        EXPECT_NEAR(y, 5.0f, 1e-5) << c.pszClass << c.nWay;
        pStation->GetBoxMax(&x, &z, &y);
        EXPECT_NEAR(x, c.fExitX, 1e-5) << c.pszClass << c.nWay;
        EXPECT_NEAR(z, 0.05f, 1e-5) << c.pszClass << c.nWay;
        pStation->GetLabelPosition(&x, &z, &y);
        EXPECT_NEAR(x, 10.0f, 1e-5) << c.pszClass << c.nWay;
        EXPECT_NEAR(z, 0.0f, 1e-5) << c.pszClass << c.nWay;
        EXPECT_NEAR(y, 5.0f, 1e-5) << c.pszClass << c.nWay;
    }
}

// The input section's entry point is its station's base point moved by the offset it was made
// with (three times its place along the station); a model written and read back keeps it.
TEST(CGLCageStation, TheInputSectionsEntryPointKeepsItsOffsetThroughTheModelFile)
{
    CQoremuDoc doc;
    auto* pStation =
        dynamic_cast<CGLCageStation*>(doc.PlaceElementOfClass("CGLCageStation", "CAGE_STATION_"));
    ASSERT_NE(pStation, nullptr);
    pStation->SetPosition(10.0f, 0.0f, 5.0f);
    ASSERT_NE(pStation->GetInputSection(), nullptr);
    const std::string strStation = pStation->GetName();
    const float fOffset = 3.0f * pStation->GetInputSection()->GetLocalX(); // -1.44 for 1.2 long
    EXPECT_NEAR(fOffset, -1.44f, 1e-5);
    float x = 0, z = 0, y = 0;
    pStation->GetInputSection()->GetBoxMin(&x, &z, &y);
    EXPECT_NEAR(x, 10.0f + fOffset, 1e-5);
    EXPECT_NEAR(z, 0.0f, 1e-5);
    EXPECT_NEAR(y, 5.0f, 1e-5);

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(again, MakeModelBytes(doc), &strError)) << strError;
    auto* pRead = dynamic_cast<CGLCageStation*>(again.FindElementByName(strStation));
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pRead->GetInputSection(), nullptr);
    pRead->GetInputSection()->GetBoxMin(&x, &z, &y);
    EXPECT_NEAR(x, 10.0f + fOffset, 1e-5);
    EXPECT_NEAR(z, 0.0f, 1e-5);
    EXPECT_NEAR(y, 5.0f, 1e-5);
}

// A station saved while it fills a customer cage goes on with it after reopening as a customer
// cage: its items count as pieces and a box offered becomes one more record on the pallet.
TEST(CGLCageStation, ACustomerCageSavedMidFillStaysACustomerCageAfterReopening)
{
    CQoremuDoc doc;
    auto* pStation =
        dynamic_cast<CGLCageStation*>(doc.PlaceElementOfClass("CGLCageStation", "CAGE_STATION_"));
    auto* pCage =
        dynamic_cast<CTobrelPallet*>(doc.PlaceElementOfClass("CTobrelPallet", "PALLET2_"));
    ASSERT_NE(pStation, nullptr);
    ASSERT_NE(pCage, nullptr);
    ASSERT_NE(pStation->GetInputSection(), nullptr);
    ASSERT_EQ(pStation->AddBox(pCage), 1);
    auto offerBox = [](CQoremuDoc& d, CGLCageStation& station, const char* pszCode)
    {
        auto* pBox = dynamic_cast<CTobrelBox*>(d.PlaceElementOfClass("CTobrelBox", "BOX_"));
        if (pBox == nullptr)
            return -1;
        pBox->SetSize(0.3f, 0.3f, 0.2f);
        pBox->SetProductCode(pszCode);
        pBox->SetQuantity(1);
        return station.GetInputSection()->AddBox(pBox);
    };
    ASSERT_EQ(offerBox(doc, *pStation, "P0"), 1);
    ASSERT_EQ(pStation->GetPieceCount(), 1);
    const std::string strStation = pStation->GetName();

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(again, MakeModelBytes(doc), &strError)) << strError;
    auto* pRead = dynamic_cast<CGLCageStation*>(again.FindElementByName(strStation));
    ASSERT_NE(pRead, nullptr);
    auto* pReadCage = dynamic_cast<CTobrelPallet*>(pRead->GetCage());
    ASSERT_NE(pReadCage, nullptr);
    ASSERT_EQ(pReadCage->GetItemCount(), 1);
    EXPECT_EQ(pRead->GetCount(), 1);
    EXPECT_EQ(pRead->GetPieceCount(), 1);
    EXPECT_EQ(pRead->IsPowered(), 1);
    ASSERT_NE(pRead->GetInputSection(), nullptr);
    EXPECT_EQ(offerBox(again, *pRead, "P1"), 1);
    EXPECT_EQ(pReadCage->GetItemCount(), 2);
    EXPECT_EQ(pReadCage->GetProductCode(), "P1");
    EXPECT_EQ(pRead->GetPieceCount(), 2);
}

// A cage that stands at the filling station while the model is saved leaves it, after the model
// is opened again, with the Destination it came with, as it does in the unsaved run: while it
// stands there it carries the input section's name instead.
TEST(CGLCageStation, ACageSavedMidFillLeavesWithTheDestinationItCameWith)
{
    for (bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "saved and opened again" : "unsaved");
        CQoremuDoc doc;
        ReadBuiltModel(doc, BuildCageStationsModel);
        ASSERT_FALSE(HasFatalFailure());
        CElementList stations, sources;
        doc.GetElementsOfClass(stations, RUNTIME_CLASS(CGLCageStation));
        doc.GetElementsOfClass(sources, RUNTIME_CLASS(CGLPalletSource));
        ASSERT_EQ(stations.size(), 2u);
        ASSERT_EQ(sources.size(), 1u);
        sources[0]->SetDestination("SHOP1");
        auto* pFill = static_cast<CGLCageStation*>(stations[0]);
        PrepareRun(doc, 0.5, 0.1);
        for (int i = 0; i < 2000 && (pFill->GetCage() == nullptr || pFill->GetCount() == 0); ++i)
            doc.SimulationStep();
        ASSERT_NE(pFill->GetCage(), nullptr);
        ASSERT_GT(pFill->GetCount(), 0);
        const std::string strCage = pFill->GetCage()->GetName();
        EXPECT_EQ(pFill->GetCage()->GetDestination(), pFill->GetInputSection()->GetName());

        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        if (bReopen)
            opened.StartSimulation();
        auto* pFillOn = dynamic_cast<CGLCageStation*>(pRun->FindElementByName(pFill->GetName()));
        ASSERT_NE(pFillOn, nullptr);
        for (int i = 0; i < 2000 && pFillOn->GetCage() != nullptr; ++i)
            pRun->SimulationStep();
        EXPECT_EQ(pFillOn->GetCage(), nullptr);
        CGLElement* pLeft = pRun->FindElementByName(strCage);
        ASSERT_NE(pLeft, nullptr);
        EXPECT_EQ(pLeft->GetDestination(), "SHOP1");
        if (bReopen)
            opened.CloseDocument();
    }
}

// A cage station deleted by the user while the run stands still, with loads in its cage, and
// given back by the undo goes on counting them: before, it counted the cage empty and stacked a
// whole target count more into it, so the line made more loads than the one left alone.
TEST(CGLCageStation, AStationWhoseDeleteIsUndoneWithLoadsInItsCageCountsThemStill)
{
    struct SCase
    {
        const char* pszSeed;
        std::function<CGLElement*(CQoremuDoc&)> fnStation;
        std::function<int(CGLElement*)> fnCount;
    };
    const SCase cases[] = {
        {"CageStationsRunning.emu",
         [](CQoremuDoc& doc) { return LastElementOf<CGLCageStation>(doc); },
         [](CGLElement* p) { return static_cast<CGLCageStation*>(p)->GetCount(); }},
        {"CompactSorter.emu",
         [](CQoremuDoc& doc) { return doc.FindElementByName("CAGE_STATION2_00030"); },
         [](CGLElement* p) { return static_cast<CGLCageStation2*>(p)->GetLoadCount(); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszSeed);
        SEditedAndAlone models;
        ASSERT_TRUE(models.OpenSeed(c.pszSeed));
        CGLElement* pStation = c.fnStation(*models.pEdited);
        ASSERT_NE(pStation, nullptr);
        for (int i = 0; i < 2000 && c.fnCount(pStation) == 0; ++i)
            models.Run(1);
        const int nCount = c.fnCount(pStation);
        ASSERT_GT(nCount, 0) << "no load came into the cage";

        ASSERT_TRUE(DeleteAndUndo(*models.pEdited, pStation));
        EXPECT_EQ(c.fnCount(pStation), nCount);
        models.Run(4000);
        EXPECT_EQ(CountMade(*models.pEdited), CountMade(*models.pAlone));
        EXPECT_EQ(models.pEdited->GetElementCount(), models.pAlone->GetElementCount());
    }
}
