// The production and palletizing line run headless for a shift, as an engineer checks an
// installation: the hall is of a real one's size, no load is lost or made twice, no load stands
// still longer than the line's slowest pallet takes to build, every device and worker did work,
// every pallet carries the boxes its cell's data say, the rejects of the second row are carried
// to the scrap, and a model saved in the middle of the shift and opened again runs on with the
// same trace of loads.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/InstallationModel.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
namespace production
{
constexpr int kWatchEvery = 4; // steps between looks at where the loads are
// The longest a load may stand still on its way: the slowest cell (four boxes a pallet, a part
// every 120 s, one in ten rejected) takes this long to build four pallets; an empty pallet waits
// for at most the one on the station and the one before it, a stored pallet for its turn.
constexpr int kLongestStay = static_cast<int>(4 * 4 * 120.0 / 0.9 / kShiftStep);
// What the data files say each cell's pallets carry: its product, boxes a pallet. A to D make up
// the first row of cells, E to H the second.
const std::map<std::string, int> kBoxesPerPallet = {{"PRD_A", 6}, {"PRD_B", 8}, {"PRD_C", 5},
                                                    {"PRD_D", 4}, {"PRD_E", 6}, {"PRD_F", 5},
                                                    {"PRD_G", 4}, {"PRD_H", 4}};
// The products whose pallets go into a lane storage: D on the mezzanine, G and H on the ground.
const std::set<std::string> kLaneStored = {"PRD_D", "PRD_G", "PRD_H"};
// The products of the second row, whose rejects the reject carriers take to the scrap.
const std::set<std::string> kSecondRow = {"PRD_E", "PRD_F", "PRD_G", "PRD_H"};

// A device: a top-level element that carries loads (not a load, a worker, a manager or a
// controller); the parts it is made of (sections, tracks, shuttles) count as it.
bool IsLineDevice(CGLElement* p)
{
    return IsDevice(p, {"Controler", "Controller", "controller"});
}

// Where a load rests for good: a sink, the lane storage or the racks of the linear track system
// (or on a pallet that is there).
bool IsAtRest(CGLElement* pLoad)
{
    if (dynamic_cast<CGLLinearTrackSystem*>(pLoad->GetParentDevice()) != nullptr)
        return true; // stored in its racks; its sections and shuttles are on the way
    for (CGLElement* p = pLoad->GetParentDevice(); p != nullptr; p = p->GetParentDevice())
        if (dynamic_cast<CGLPartSink*>(p) != nullptr ||
            dynamic_cast<CGLStockOfFlowRack*>(p) != nullptr)
            return true;
    return false;
}

struct SShift
{
    std::set<const CGLElement*> busy; // the elements that held a load, or held what held one
    std::unordered_set<const CGLElement*> holders; // the holders whose loads were looked at
    std::vector<std::string> trace;
    // Per load on its way: its holder and the step it came there; the longest stay seen.
    std::map<std::string, std::pair<const CGLElement*, int>> stay;
    int nLongestStay = 0;
    std::string strLongest;
};

void Step(CQoremuDoc& doc, int i, SShift& shift, bool bTrace, bool bWatch)
{
    StepShift(doc, i);
    if (bTrace)
        TraceLoads(doc, i, shift.trace);
    if (!bWatch || i % kWatchEvery != 0)
        return;
    for (CGLElement* p : doc.GetElements())
    {
        // A holder noted once had its own holders noted with it, and a device stays where it
        // stands; a load or a car, which move on, is looked at itself. The thousands of loads in
        // the sinks and lanes then cost a look-up each.
        CGLElement* pHolder = p->GetParentDevice();
        if (dynamic_cast<CGLCar*>(p) != nullptr)
            NoteHolders(p, shift.busy); // a track works while the cars run over it
        else if (pHolder == nullptr || shift.holders.insert(pHolder).second)
            NoteBusy(p, shift.busy);
        if (pHolder == nullptr || !IsLoad(p) || IsLoad(pHolder) || IsAtRest(p))
            continue;
        auto [it, bNew] = shift.stay.try_emplace(p->GetName(), p->GetParentDevice(), i);
        if (!bNew && it->second.first != p->GetParentDevice())
            it->second = {p->GetParentDevice(), i};
        if (i - it->second.second > shift.nLongestStay)
        {
            shift.nLongestStay = i - it->second.second;
            shift.strLongest = p->GetName() + " on " + p->GetParentDevice()->GetName();
        }
    }
}

} // namespace production
} // namespace

TEST(ProductionLine, AShiftLosesNothingEveryDeviceWorksPalletsAreBuiltAsPlannedAndACopyRunsAlike)
{
    using namespace production;
    RegisterAllClasses();
    const SInstallationFolder folder("qoremu_production_line");
    CScopedTestClock clock;
    CQoremuDoc built;
    CQoremuDoc original;
    ASSERT_NO_FATAL_FAILURE(OpenInstallation(built, BuildProductionLineModel, folder, original));
    // Sized like a real hall: hundreds of elements without a load among them.
    int nFixed = 0;
    for (CGLElement* p : original.GetElements())
        nFixed += IsLoad(p) ? 0 : 1;
    EXPECT_GE(nFixed, 250);
    StartFixedStepRun(original, kShiftStep, 0.1);

    SShift shift;
    int i = 0;
    RunShift(clock, i, 4 * kShiftHour, [&](int n) { Step(original, n, shift, false, true); });
    // Every load made is shipped, stored (in the lane storage or the linear track system's
    // racks) or on its way.
    ExpectNothingLostOrDuplicated(original, CountMade(original), "after 4 h");

    // Saved mid-shift and opened again, the copy runs on as the original does.
    CQoremuDoc reopened;
    ASSERT_NO_FATAL_FAILURE(OpenSavedCopy(original, reopened));
    SShift copy;
    RunShift(clock, i, 8 * kShiftHour,
             [&](int n)
             {
                 Step(original, n, shift, true, true);
                 Step(reopened, n, copy, true, false);
             });
    ExpectNothingLostOrDuplicated(original, CountMade(original), "after 8 h");
    ExpectNothingLostOrDuplicated(reopened, CountMade(reopened), "the copy after 8 h");
    ASSERT_FALSE(shift.trace.empty());
    EXPECT_EQ(copy.trace, shift.trace);

    // No load stood still on its way longer than the line's slowest pallet build allows.
    EXPECT_LT(shift.nLongestStay, kLongestStay) << shift.strLongest;

    // Every device carried loads (a track: the cars ran over it), every worker handled jobs: the
    // loaders of both car loops, the reject carriers and the pallet worker of each cell of the
    // second row.
    EXPECT_GE(ExpectEveryWorkerBusy(original, shift.busy), 12);
    const SIdleDevices idle = FindIdleDevices(original, IsLineDevice, shift.busy);
    EXPECT_GT(idle.nDevices, 160);
    EXPECT_GT(original.GetElements().size(), 100u);
    EXPECT_TRUE(idle.names.empty()) << idle.Text();

    // Pallets as the data files say: every full pallet carries its cell's count of boxes, all of
    // one product and none rejected; the rejected parts are all in the reject sinks, those of
    // the second row all in the one its reject carriers bring them to. Pallets of A, B, E and F
    // are shipped by car, those of C go through the linear track system, those of D, G and H
    // into a lane storage.
    std::map<std::string, int> pallets; // product -> full pallets at rest
    int nRejected = 0, nBadPallets = 0, nScrapped = 0;
    std::set<const CGLElement*> scrap; // the sinks holding rejects of the second row
    for (CGLElement* p : original.GetElements())
    {
        if (!IsLoad(p))
            continue;
        if (p->IsPallet() && !p->m_WorkList.empty() && IsAtRest(p))
        {
            const std::string strProduct = p->m_WorkList.front()->GetBarCode();
            bool bGood = kBoxesPerPallet.count(strProduct) == 1 &&
                         static_cast<int>(p->m_WorkList.size()) == kBoxesPerPallet.at(strProduct);
            for (CGLElement* pBox : p->m_WorkList)
                bGood = bGood && pBox->GetBarCode() == strProduct && pBox->GetDestination() == "OK";
            nBadPallets += bGood ? 0 : 1;
            ++pallets[strProduct];
            const bool bStored =
                dynamic_cast<CGLStockOfFlowRack*>(p->GetParentDevice()) != nullptr ||
                (p->GetParentDevice() != nullptr &&
                 dynamic_cast<CGLStockOfFlowRack*>(p->GetParentDevice()->GetParentDevice()) !=
                     nullptr);
            EXPECT_EQ(bStored, kLaneStored.count(strProduct) == 1) << p->GetName();
        }
        auto* pSink = dynamic_cast<CGLPartSink*>(p->GetParentDevice());
        if (pSink != nullptr && !p->IsPallet())
        {
            ++nRejected;
            EXPECT_EQ(p->GetDestination(), "REJECT") << p->GetName();
            if (kSecondRow.count(p->GetBarCode()) == 1)
            {
                ++nScrapped;
                scrap.insert(pSink);
            }
        }
    }
    EXPECT_EQ(nBadPallets, 0);
    // A part every 40, 36, 60, 120, 45, 50, 72 and 90 s for 8 h, nine in ten good: pallets by
    // the hundred, less those on their way.
    EXPECT_GT(pallets["PRD_A"], 90);
    EXPECT_GT(pallets["PRD_B"], 80);
    EXPECT_GT(pallets["PRD_C"], 80);
    EXPECT_GT(pallets["PRD_D"], 45);
    EXPECT_GT(pallets["PRD_E"], 85);
    EXPECT_GT(pallets["PRD_F"], 90);
    EXPECT_GT(pallets["PRD_G"], 80);
    EXPECT_GT(pallets["PRD_H"], 60);
    EXPECT_GT(nRejected, 350);
    EXPECT_GT(nScrapped, 150);
    EXPECT_EQ(scrap.size(), 1u);
}

// A reset sends every car home, wherever the run left it: after 5 min a car of the first loop
// stands on another car's home track, away from its own home, and a car whose home that track
// is came first in the reset and used to be refused there, staying where the run left it. The
// run after the reset goes as one after a reset of the model as it was opened.
TEST(ProductionLine, AResetMidShiftSendsEveryCarHomeAndTheRunGoesAsAfterOpening)
{
    RegisterAllClasses();
    const SInstallationFolder folder("qoremu_production_reset");
    CScopedTestClock clock;
    CQoremuDoc built, run, fresh;
    BuildProductionLineModel(built, folder.path.string());
    ASSERT_NO_FATAL_FAILURE(OpenTwiceAndRun(built, run, fresh, clock, 600));
    int nAway = 0; // the cars on another car's home track
    for (CGLElement* p : run.GetElements())
        if (auto* pCar = dynamic_cast<CGLCar*>(p))
            nAway += pCar->GetParentDevice()->GetName() != pCar->GetHomeTrack();
    ASSERT_GE(nAway, 1);

    run.OnSimulationReset();
    fresh.OnSimulationReset();
    int nCars = 0;
    for (CGLElement* p : fresh.GetElements())
        if (auto* pCar = dynamic_cast<CGLCar*>(p))
        {
            ++nCars;
            EXPECT_EQ(pCar->GetParentDevice()->GetName(), pCar->GetHomeTrack()) << p->GetName();
            CGLElement* pRunCar = run.FindElementByName(p->GetName());
            ASSERT_NE(pRunCar, nullptr) << p->GetName();
            ASSERT_NE(pRunCar->GetParentDevice(), nullptr) << p->GetName();
            EXPECT_EQ(pRunCar->GetParentDevice()->GetName(), pCar->GetHomeTrack()) << p->GetName();
            EXPECT_FLOAT_EQ(pRunCar->GetLocalX(), p->GetLocalX()) << p->GetName();
        }
    EXPECT_EQ(nCars, 6); // three a loop
    std::vector<std::string> afterRun, atOpening;
    RunOnBeside(run, fresh, clock, 600, afterRun, atOpening);
    ASSERT_FALSE(atOpening.empty());
    EXPECT_EQ(afterRun, atOpening);
}
