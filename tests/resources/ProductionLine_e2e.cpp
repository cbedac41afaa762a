// The production and palletizing line run headless for a shift, as an engineer checks an
// installation: no load is lost or made twice, no load stands still longer than the line's
// slowest pallet takes to build, every device and worker did work, every pallet carries the
// boxes its cell's data say, and a model saved in the middle of the shift and opened again runs
// on with the same trace of loads.
#include "control/jobs/GLJobManager.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ModelTrace.h"
#include "workers/GLInstructionListMan.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace production
{
constexpr double kStep = 0.5;  // s, the headless runner's step
constexpr int kHour = 7200;    // steps
constexpr int kWatchEvery = 4; // steps between looks at where the loads are
// The longest a load may stand still on its way: the slowest cell (four boxes a pallet, a part
// every 120 s, one in ten rejected) takes this long to build four pallets; an empty pallet waits
// for at most the one on the station and the one before it, a stored pallet for its turn.
constexpr int kLongestStay = static_cast<int>(4 * 4 * 120.0 / 0.9 / kStep);
// What the data files say each cell's pallets carry: its product, boxes a pallet.
const std::map<std::string, int> kBoxesPerPallet = {
    {"PRD_A", 6}, {"PRD_B", 8}, {"PRD_C", 5}, {"PRD_D", 4}};

bool IsLoad(const CGLElement* p)
{
    return dynamic_cast<const CBASEWork*>(p) != nullptr;
}

long long CountMade(CQoremuDoc& doc)
{
    long long n = 0;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
            n += pSource->GetCurrentGenerationCount();
        else if (auto* pPallets = dynamic_cast<CGLPalletSource*>(p))
            n += pPallets->GetCurrentGenerationCount();
    return n;
}

// A device: a top-level element that carries loads (not a load, a worker, a manager or a
// controller); the parts it is made of (sections, tracks, shuttles) count as it.
bool IsDevice(CGLElement* p)
{
    if (p->GetParentDevice() != nullptr || IsLoad(p) ||
        dynamic_cast<CGLInstructionListMan*>(p) != nullptr ||
        dynamic_cast<CGLJobManager*>(p) != nullptr)
        return false;
    const std::string strClass = p->GetRuntimeClass()->m_lpszClassName;
    return strClass.find("Controler") == std::string::npos &&
           strClass.find("Controller") == std::string::npos &&
           strClass.find("controller") == std::string::npos;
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
    std::vector<std::string> trace;
    // Per load on its way: its holder and the step it came there; the longest stay seen.
    std::map<std::string, std::pair<const CGLElement*, int>> stay;
    int nLongestStay = 0;
    std::string strLongest;
};

void Step(CQoremuDoc& doc, int i, SShift& shift, bool bTrace, bool bWatch)
{
    // Both runs draw from the one shared generator: each step starts it alike for both.
    qrand::Seed(static_cast<unsigned int>(i + 1));
    doc.SimulationStep();
    if (bTrace && i % 120 == 0)
        AppendLoadTrace(doc, i, shift.trace);
    if (!bWatch || i % kWatchEvery != 0)
        return;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
        {
            if (pSource->GetCurrentGenerationCount() > 0)
                shift.busy.insert(p);
        }
        else if (auto* pPallets = dynamic_cast<CGLPalletSource*>(p))
        {
            if (pPallets->GetCurrentGenerationCount() > 0)
                shift.busy.insert(p);
        }
        else if (dynamic_cast<CGLCar*>(p) != nullptr)
        {
            // A track works while the cars run over it.
            for (CGLElement* pHolder = p->GetParentDevice(); pHolder != nullptr;
                 pHolder = pHolder->GetParentDevice())
                shift.busy.insert(pHolder);
        }
        else if (IsLoad(p))
        {
            for (CGLElement* pHolder = p->GetParentDevice(); pHolder != nullptr;
                 pHolder = pHolder->GetParentDevice())
                shift.busy.insert(pHolder);
            if (p->GetParentDevice() == nullptr || IsLoad(p->GetParentDevice()) || IsAtRest(p))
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
}

void ExpectNothingLostOrDuplicated(CQoremuDoc& doc, const char* pszWhen)
{
    long long nLoads = 0, nShipped = 0;
    std::set<std::string> names;
    for (CGLElement* p : doc.GetElements())
    {
        if (!IsLoad(p))
            continue;
        ++nLoads;
        EXPECT_TRUE(names.insert(p->GetName()).second) << "two loads " << p->GetName();
    }
    for (CGLElement* p : doc.GetElements())
        if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
            nShipped += static_cast<long long>(pSink->m_WorkList.size());
    // The sinks keep what they take: every load made is an element of the model still, either
    // shipped (held by a sink, with what it carries), stored or on its way.
    EXPECT_EQ(CountMade(doc), nLoads) << pszWhen;
    EXPECT_GT(nShipped, 0) << pszWhen;
}

} // namespace production
} // namespace

TEST(ProductionLine, AShiftLosesNothingEveryDeviceWorksPalletsAreBuiltAsPlannedAndACopyRunsAlike)
{
    using namespace production;
    RegisterAllClasses();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "qoremu_production_line";
    std::filesystem::create_directories(folder);
    CScopedTestClock clock;
    CQoremuDoc built;
    BuildProductionLineModel(built, folder.string());
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc original;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(original, bytes, &strError)) << strError;
    EXPECT_EQ(WriteModelBytes(original), bytes); // reads back byte-identical
    original.ResetClock();
    StartFixedStepRun(original, kStep, 0.1);

    SShift shift;
    int i = 0;
    for (; i < 4 * kHour; ++i)
    {
        clock.Advance(kStep);
        Step(original, i, shift, false, true);
    }
    ExpectNothingLostOrDuplicated(original, "after 4 h");

    // Saved mid-shift and opened again, the copy runs on as the original does.
    const std::vector<std::uint8_t> saved = WriteModelBytes(original);
    CQoremuDoc reopened;
    ASSERT_TRUE(ReadModelBytes(reopened, saved, &strError)) << strError;
    StartFixedStepRun(reopened, kStep, 0.1);
    SShift copy;
    for (; i < 8 * kHour; ++i)
    {
        clock.Advance(kStep);
        Step(original, i, shift, true, true);
        Step(reopened, i, copy, true, false);
    }
    ExpectNothingLostOrDuplicated(original, "after 8 h");
    ExpectNothingLostOrDuplicated(reopened, "the copy after 8 h");
    // A box that a blocked source has made and not yet handed over is not part of the model and
    // is not saved: the copy makes it anew and names it with the next free number, so the loads
    // are compared by where they are and when, not by their numbers.
    ASSERT_FALSE(shift.trace.empty());
    const auto WithoutLoadNames = [](const std::vector<std::string>& trace)
    {
        std::vector<std::string> lines;
        for (const std::string& strLine : trace)
        {
            const std::size_t nFirst = strLine.find(' ');
            const std::size_t nSecond = strLine.find(' ', nFirst + 1);
            lines.push_back(strLine.substr(0, nFirst) + strLine.substr(nSecond));
        }
        return lines;
    };
    EXPECT_EQ(WithoutLoadNames(copy.trace), WithoutLoadNames(shift.trace));

    // No load stood still on its way longer than the line's slowest pallet build allows.
    EXPECT_LT(shift.nLongestStay, kLongestStay) << shift.strLongest;

    // Every device carried loads (a track: the cars ran over it), every worker handled jobs.
    std::vector<std::string> idle;
    int nDevices = 0, nWorkers = 0;
    for (CGLElement* p : original.GetElements())
    {
        if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
        {
            ++nWorkers;
            EXPECT_EQ(shift.busy.count(pWorker), 1u) << pWorker->GetName();
        }
        else if (IsDevice(p))
        {
            ++nDevices;
            if (shift.busy.count(p) == 0)
                idle.push_back(p->GetName());
        }
    }
    EXPECT_EQ(nWorkers, 2);
    EXPECT_GT(nDevices, 80);
    EXPECT_GT(original.GetElements().size(), 100u);
    std::string strIdle;
    for (const std::string& str : idle)
        strIdle += str + " ";
    EXPECT_TRUE(idle.empty()) << strIdle;

    // Pallets as the data files say: every full pallet carries its cell's count of boxes, all of
    // one product and none rejected; the rejected parts are all in the reject sinks. Pallets of
    // A and B are shipped by car, those of C go through the linear track system, those of D
    // into the lane storage.
    std::map<std::string, int> pallets; // product -> full pallets at rest
    int nRejected = 0, nBadPallets = 0;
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
            EXPECT_EQ(bStored, strProduct == "PRD_D") << p->GetName();
        }
        auto* pSink = dynamic_cast<CGLPartSink*>(p->GetParentDevice());
        if (pSink != nullptr && !p->IsPallet())
        {
            ++nRejected;
            EXPECT_EQ(p->GetDestination(), "REJECT") << p->GetName();
        }
    }
    EXPECT_EQ(nBadPallets, 0);
    // A part every 40, 36, 60 and 120 s for 8 h, nine in ten good: pallets by the hundred, less
    // those on their way.
    EXPECT_GT(pallets["PRD_A"], 90);
    EXPECT_GT(pallets["PRD_B"], 80);
    EXPECT_GT(pallets["PRD_C"], 80);
    EXPECT_GT(pallets["PRD_D"], 45);
    EXPECT_GT(nRejected, 150);
    std::filesystem::remove_all(folder);
}
