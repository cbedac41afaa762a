#include "../../support/LoadedObjects.h"
#include "../../support/ModelFixtures.h"
#include "../../support/OpenedModel.h"
#include "ConveyerTestKit.h"
#include "control/BranchLogic.h"
#include "control/DepalRule.h"
#include "devices/conveyors/GLTruckBerthSection.h"
#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
using CBerth = CGLTruckBerthPalDepalSectionConveyer;

// A pallet that takes every box put on it.
class CBerthPallet : public CTestLoad
{
public:
    explicit CBerthPallet(const std::string& strName) : CTestLoad(strName, 1.0f) {}
    bool IsPallet() override { return true; }
    int AddBox(CGLElement* pBox) override
    {
        m_WorkList.push_back(pBox);
        pBox->SetParentLink(this);
        return 1;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 1.0f; }
};

// The berth's first branch list: one group that holds for every load (AND of no rows) or for
// none (OR of no rows).
void SetAccepts(CBerth* pBerth, bool bAccept)
{
    CBranchLogic& rules = pBerth->GetBranchLogic();
    for (CDepalRule* p : rules.GetRules(1))
        delete p;
    rules.GetRules(1).clear();
    auto* pGroup = new CDepalRule;
    pGroup->m_nMode = bAccept ? 0 : 1;
    rules.GetRules(1).push_back(pGroup);
    rules.SetFirstInUse(true);
}

std::string Signal(CBerth* pBerth, const char* pszName)
{
    CMessageParam param;
    pBerth->GetValue(pszName, param);
    return param.GetString();
}

// A line of plain berths (no palletizing form) ending in a sink; each berth a number.
struct CBerthLine
{
    explicit CBerthLine(const std::vector<bool>& accepts)
    {
        CGLElement* pPrevious = nullptr;
        for (size_t i = 0; i < accepts.size(); ++i)
        {
            auto* p = model.Add(new CBerth);
            p->m_strName = "BERTH_" + std::to_string(i + 1);
            p->m_nBerthNumber = static_cast<int>(i + 1);
            p->m_fBerthDepth = 3.0f;
            p->m_nModeFlags = CBerth::MODE_PASS;
            SetAccepts(p, accepts[i]);
            if (pPrevious)
                model.Link(pPrevious, p);
            pPrevious = p;
            berths.push_back(p);
        }
        pSink = model.Add(new CTestSink("SINK"));
        model.Link(pPrevious, pSink);
        model.Start();
    }
    // Steps until the condition holds; false when it did not within the time.
    template <class F> bool RunUntil(F done, double dSeconds = 60.0)
    {
        for (int i = 0; i < static_cast<int>(dSeconds / 0.05); ++i)
        {
            if (done())
                return true;
            model.Step();
        }
        return done();
    }
    CConveyerModel model;
    std::vector<CBerth*> berths;
    CTestSink* pSink = nullptr;
};
} // namespace

TEST(CGLTruckBerthPalDepalSectionConveyer, APalletPassesRefusingBerthsAndParksInTheOneThatAccepts)
{
    CBerthLine line({false, false, true});
    auto* pPallet = line.model.Add(new CBerthPallet("PALLET"));
    ASSERT_TRUE(line.berths[0]->AddBox(pPallet));
    CBerth* pThird = line.berths[2];
    ASSERT_TRUE(line.RunUntil([&] { return pThird->GetParkedPallet() != nullptr; }));
    EXPECT_EQ(pThird->GetParkedPallet(), pPallet);
    EXPECT_FLOAT_EQ(pPallet->GetLocalX(), pThird->m_fLength / 2.0f + 3.0f - 0.5f);
    EXPECT_TRUE(pPallet->HasBit(CBerth::LOAD_PARKED));
    EXPECT_EQ(Signal(pThird, "Arrived"), "TRUE");
    EXPECT_EQ(Signal(pThird, "Exit"), "FALSE");
    EXPECT_EQ(Signal(line.berths[0], "Arrived"), "FALSE");
    EXPECT_TRUE(line.pSink->m_Arrived.empty());
    // A second load passes the occupied berth even though its rule accepts it.
    auto* pBox = line.model.AddLoad("BOX");
    ASSERT_TRUE(line.RunUntil([&] { return line.berths[0]->AddBox(pBox) != 0; }));
    ASSERT_TRUE(line.RunUntil([&] { return !line.pSink->m_Arrived.empty(); }));
    EXPECT_EQ(line.pSink->m_Arrived.front(), pBox);
    EXPECT_EQ(pThird->GetParkedPallet(), pPallet);
}

// Turning in by rule: berth 1 takes the pallets whose BarCode is its own ("this"), berth 2 those
// of bar code "P2"; any other pallet passes both.
TEST(CGLTruckBerthPalDepalSectionConveyer, BerthsTurnInThePalletsTheirBarCodeRulesName)
{
    const std::pair<const char*, int> cases[] = {{"TRUCK_1", 0}, {"P2", 1}, {"P3", -1}};
    for (const auto& [pszCode, nBerth] : cases)
    {
        CBerthLine line({false, false});
        line.berths[0]->SetBarCode("TRUCK_1");
        for (int i = 0; i < 2; ++i)
        {
            CBranchLogic& rules = line.berths[static_cast<std::size_t>(i)]->GetBranchLogic();
            for (CDepalRule* p : rules.GetRules(1))
                delete p;
            rules.GetRules(1).clear();
            auto* pGroup = new CDepalRule;
            pGroup->AddRow({"R1", "", LoadResourceString(877), LoadResourceString(12076),
                            i == 0 ? "this" : "P2"});
            rules.GetRules(1).push_back(pGroup);
        }
        auto* pPallet = line.model.Add(new CBerthPallet(pszCode));
        pPallet->SetBarCode(pszCode);
        ASSERT_TRUE(line.berths[0]->AddBox(pPallet));
        if (nBerth < 0)
        {
            ASSERT_TRUE(line.RunUntil([&] { return !line.pSink->m_Arrived.empty(); })) << pszCode;
            for (CBerth* p : line.berths)
                EXPECT_EQ(p->GetParkedPallet(), nullptr) << pszCode;
            continue;
        }
        CBerth* pBerth = line.berths[static_cast<std::size_t>(nBerth)];
        ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetParkedPallet() != nullptr; })) << pszCode;
        EXPECT_EQ(pBerth->GetParkedPallet(), pPallet);
        EXPECT_TRUE(line.pSink->m_Arrived.empty());
    }
}

// The connection points: the section's ends at half its Length, and in the berth forms the side
// end is the end of the spur, at the berth depth on the berth's side.
TEST(CGLTruckBerthPalDepalSectionConveyer, TheSpurEndIsAConnectionPointAtTheBerthDepth)
{
    CBerth berth;
    berth.m_fLength = 2.0f;
    berth.m_fBerthDepth = 3.0f;
    struct SCase
    {
        int nForm, nEnd;
        float x, z;
    };
    const SCase cases[] = {{6, 3, 0.0f, -3.0f},
                           {7, 2, 0.0f, 3.0f},
                           {6, 1, 1.0f, 0.0f},
                           {7, 0, -1.0f, 0.0f},
                           {0, 3, 0.0f, -1.0f}};
    for (const SCase& c : cases)
    {
        berth.m_nForm = c.nForm;
        float x = 9.0f, z = 9.0f, fTurn = 0.0f;
        ASSERT_TRUE(berth.GetEndFrame(c.nEnd, x, z, fTurn)) << c.nForm << " " << c.nEnd;
        EXPECT_FLOAT_EQ(x, c.x) << c.nForm << " " << c.nEnd;
        EXPECT_FLOAT_EQ(z, c.z) << c.nForm << " " << c.nEnd;
    }
    berth.m_nForm = 7;
    float x = 0.0f, h = 0.0f, y = 0.0f;
    ASSERT_TRUE(berth.GetPosition(1, &x, &h, &y)); // the spur's end in the world
    EXPECT_NEAR(x, 0.0f, 1e-5f);
    EXPECT_NEAR(y, 3.0f, 1e-5f);
}

TEST(CGLTruckBerthPalDepalSectionConveyer, HeldPalletLeavesOnlyWhenPermittedAndComesBackToTheLine)
{
    CBerthLine line({true});
    CBerth* pBerth = line.berths[0];
    pBerth->m_nHoldPallets = 1;
    auto* pPallet = line.model.Add(new CBerthPallet("PALLET"));
    pBerth->Reserve(pPallet);
    EXPECT_TRUE(pBerth->IsReserved());
    ASSERT_TRUE(pBerth->AddBox(pPallet));
    ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetParkedPallet() != nullptr; }));
    pBerth->SetExitRequest(true);
    line.RunUntil([] { return false; }, 2.0);
    EXPECT_TRUE(pPallet->HasBit(CBerth::LOAD_PARKED)); // the hold keeps it
    EXPECT_EQ(Signal(pBerth, "Exit"), "FALSE");
    pBerth->PermitExit();
    line.model.Step();
    EXPECT_FALSE(pPallet->HasBit(CBerth::LOAD_PARKED));
    EXPECT_EQ(Signal(pBerth, "Exit"), "TRUE");
    EXPECT_EQ(Signal(pBerth, "Arrived"), "FALSE");
    // Back out of the spur: Exit stays TRUE until it stands at the middle again.
    ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetParkedPallet() == nullptr; }));
    EXPECT_FALSE(pBerth->IsReserved());
    EXPECT_EQ(pBerth->GetAssignedPallet(), nullptr);
    ASSERT_TRUE(line.RunUntil([&] { return !pBerth->TestBerthFlag(CBerth::BERTH_BACKING); }));
    EXPECT_FLOAT_EQ(pPallet->GetLocalX(), pBerth->m_fLength / 2.0f);
    ASSERT_TRUE(line.RunUntil([&] { return !line.pSink->m_Arrived.empty(); }));
    EXPECT_EQ(line.pSink->m_Arrived.front(), pPallet);
    EXPECT_EQ(Signal(pBerth, "Exit"), "FALSE");
}

TEST(CGLTruckBerthPalDepalSectionConveyer, AReleasedPalletWaitsInTheSpurWhileALoadIsOnTheSection)
{
    CBerthLine line({true});
    CBerth* pBerth = line.berths[0];
    line.pSink->m_bAccept = false; // what passes stays on the section
    auto* pPallet = line.model.Add(new CBerthPallet("PALLET"));
    ASSERT_TRUE(pBerth->AddBox(pPallet));
    ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetParkedPallet() != nullptr; }));
    auto* pBox = line.model.AddLoad("BOX");
    ASSERT_TRUE(line.RunUntil([&] { return pBerth->AddBox(pBox) != 0; }));
    pBerth->SetExitRequest(true);
    line.RunUntil([] { return false; }, 5.0);
    EXPECT_EQ(pBerth->GetParkedPallet(), pPallet); // released but still in the spur
    EXPECT_EQ(Signal(pBerth, "Exit"), "TRUE");
    line.pSink->m_bAccept = true;
    ASSERT_TRUE(line.RunUntil([&] { return line.pSink->m_Arrived.size() == 2; }));
    EXPECT_EQ(line.pSink->m_Arrived[0], pBox);
    EXPECT_EQ(line.pSink->m_Arrived[1], pPallet);
}

// A berth reserved for a pallet lets every other load pass, even one its rule accepts, and turns
// the assigned pallet in; once that pallet has come back out, the berth is free again.
TEST(CGLTruckBerthPalDepalSectionConveyer, AReservedBerthTurnsInOnlyItsAssignedPallet)
{
    CBerthLine line({true});
    CBerth* pBerth = line.berths[0];
    auto* pAssigned = line.model.Add(new CBerthPallet("ASSIGNED"));
    auto* pOther = line.model.AddLoad("OTHER");
    pBerth->Reserve(pAssigned);
    ASSERT_TRUE(pBerth->AddBox(pOther));
    ASSERT_TRUE(line.RunUntil([&] { return !line.pSink->m_Arrived.empty(); }));
    EXPECT_EQ(line.pSink->m_Arrived.front(), pOther);
    EXPECT_EQ(pBerth->GetParkedPallet(), nullptr);
    ASSERT_TRUE(line.RunUntil([&] { return pBerth->AddBox(pAssigned) != 0; }));
    ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetParkedPallet() != nullptr; }));
    EXPECT_EQ(pBerth->GetParkedPallet(), pAssigned);
    EXPECT_TRUE(pBerth->IsReserved());
    pBerth->SetExitRequest(true);
    ASSERT_TRUE(line.RunUntil([&] { return line.pSink->m_Arrived.size() == 2; }));
    EXPECT_EQ(line.pSink->m_Arrived[1], pAssigned);
    EXPECT_FALSE(pBerth->IsReserved());
    EXPECT_EQ(pBerth->GetAssignedPallet(), nullptr);
}

// A run reset while a pallet is parked takes the pallet out of the model and leaves the berth
// free: nothing parked or reserved, Arrived and Exit FALSE, the head load passing on.
TEST(CGLTruckBerthPalDepalSectionConveyer, ARunResetFreesTheBerthOfItsParkedPallet)
{
    CBerthLine line({true});
    CBerth* pBerth = line.berths[0];
    auto* pPallet = line.model.Add(new CGLPallet);
    pPallet->m_strName = "PALLET";
    pBerth->Reserve(pPallet);
    ASSERT_TRUE(pBerth->AddBox(pPallet));
    ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetParkedPallet() != nullptr; }));
    pBerth->SetExitRequest(true);
    line.model.m_doc.OnSimulationReset();
    EXPECT_EQ(pBerth->GetParkedPallet(), nullptr);
    EXPECT_TRUE(pBerth->GetWorkList().empty());
    EXPECT_FALSE(pBerth->IsReserved());
    EXPECT_EQ(pBerth->GetAssignedPallet(), nullptr);
    EXPECT_EQ(Signal(pBerth, "Arrived"), "FALSE");
    EXPECT_EQ(Signal(pBerth, "Exit"), "FALSE");
    EXPECT_EQ(pBerth->GetBerthMode(), 1);
    EXPECT_FALSE(pBerth->IsSpurBlocked());
}

// A model saved while its pallet turns into the spur, or backs out of it, goes on once opened as
// the running one does: the pallet parks, or comes back to the middle and leaves along the line.
TEST(CGLTruckBerthPalDepalSectionConveyer, ABerthSavedWhileItsPalletTurnsInOrBacksOutGoesOn)
{
    for (const bool bBacking : {false, true})
    {
        CConveyerModel model;
        auto* pBerth = model.Add(new CBerth);
        pBerth->m_strName = "BERTH";
        pBerth->m_fBerthDepth = 3.0f;
        pBerth->m_nModeFlags = CBerth::MODE_PASS;
        SetAccepts(pBerth, true);
        CGLConveyer* pOut = model.AddConveyer("OUT", 3.0f);
        model.Link(pBerth, pOut);
        model.Start();
        auto* pPallet = model.Add(new CGLPallet);
        pPallet->m_strName = "PALLET";
        ASSERT_TRUE(pBerth->AddBox(pPallet));
        auto stepUntil = [&](const auto& done)
        {
            for (int i = 0; i < 1200 && !done(); ++i)
                model.Step();
            return done();
        };
        if (bBacking)
        {
            ASSERT_TRUE(stepUntil([&] { return pBerth->GetParkedPallet() != nullptr; }));
            pBerth->SetExitRequest(true);
            ASSERT_TRUE(stepUntil([&] { return pBerth->GetParkedPallet() == nullptr; }));
            model.Step(3);
            ASSERT_TRUE(pBerth->TestBerthFlag(CBerth::BERTH_BACKING));
        }
        else
        {
            ASSERT_TRUE(stepUntil([&] { return pBerth->GetBerthMode() == 2; }));
            model.Step(2);
            ASSERT_EQ(pBerth->GetParkedPallet(), nullptr);
        }
        CQoremuDoc again;
        std::string strError;
        ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
        again.StartSimulation();
        auto* pBerth2 = dynamic_cast<CBerth*>(again.FindElement("BERTH"));
        CGLElement* pOut2 = again.FindElement("OUT");
        ASSERT_TRUE(pBerth2 != nullptr && pOut2 != nullptr);
        for (int i = 0; i < 400; ++i)
        {
            model.Step();
            again.SimulationStep();
        }
        ASSERT_EQ(pOut->GetWorkList().size(), bBacking ? 1u : 0u) << bBacking;
        EXPECT_EQ(pOut2->GetWorkList().size(), pOut->GetWorkList().size()) << bBacking;
        EXPECT_EQ(pBerth2->GetParkedPallet() != nullptr, !bBacking) << bBacking;
        EXPECT_EQ(Signal(pBerth2, "Arrived"), Signal(pBerth, "Arrived")) << bBacking;
        EXPECT_EQ(Signal(pBerth2, "Exit"), "FALSE") << bBacking;
        if (bBacking)
        {
            EXPECT_NEAR(pOut2->GetWorkList()[0]->GetLocalX(), pOut->GetWorkList()[0]->GetLocalX(),
                        1e-4);
        }
        again.CloseDocument();
    }
}

namespace
{
// A depalletizing berth that takes every pallet and hands its boxes to BOXES and the pallet on
// to SINK, with a pallet of three boxes ready to come in.
struct CDepalletizingBerth
{
    explicit CDepalletizingBerth(CConveyerModel& model)
    {
        pBerth = model.Add(new CBerth);
        pBerth->m_strName = "BERTH";
        pBerth->m_nModeFlags = CBerth::MODE_DEPALLETIZE;
        pBerth->m_nBerthKind = 2;
        std::vector<std::string> names;
        pBerth->GetCreatedNames(names);
        pBerth->m_nDePalletCount = 0; // all
        SetAccepts(pBerth, true);
        pSink = model.Add(new CTestSink("SINK"));
        model.Link(pBerth, pSink);
        pBoxes = model.Add(new CTestSink("BOXES"));
        model.Link(pBerth->GetMarker(), pBoxes);
        pPallet = model.Add(new CBerthPallet("PALLET"));
        for (const char* pszBox : {"B1", "B2", "B3"})
            pPallet->AddBox(model.Add(new CTestLoad(pszBox)));
    }
    CBerth* pBerth = nullptr;
    CTestSink* pSink = nullptr;
    CTestSink* pBoxes = nullptr;
    CBerthPallet* pPallet = nullptr;
};

// A palletizing berth of three boxes a pallet, ending in a sink, and a pallet for it.
struct CPalletizingBerth
{
    explicit CPalletizingBerth(CConveyerModel& model)
    {
        pBerth = model.Add(new CBerth);
        pBerth->m_strName = "BERTH";
        pBerth->m_nModeFlags = CBerth::MODE_PALLETIZE | CBerth::FLAG_PLACE_BLOCKED;
        std::vector<std::string> names;
        pBerth->GetCreatedNames(names);
        pBerth->m_nDePalletCount = 3;
        SetAccepts(pBerth, true);
        pSink = model.Add(new CTestSink("SINK"));
        model.Link(pBerth, pSink);
        pPallet = model.Add(new CBerthPallet("PALLET"));
    }
    CBerth* pBerth = nullptr;
    CTestSink* pSink = nullptr;
    CBerthPallet* pPallet = nullptr;
};
} // namespace

TEST(CGLTruckBerthPalDepalSectionConveyer, DepalletizingBerthBreaksThePalletDownAndReleasesIt)
{
    CConveyerModel model;
    const CDepalletizingBerth berth(model);
    CBerth* pBerth = berth.pBerth;
    CTestSink* pSink = berth.pSink;
    CTestSink* pBoxes = berth.pBoxes;
    CBerthPallet* pPallet = berth.pPallet;
    model.Start();
    EXPECT_EQ(Signal(pBerth, "BerthMode"), "1");
    ASSERT_TRUE(pBerth->AddBox(pPallet));
    for (int i = 0; i < 2400 && pSink->m_Arrived.empty(); ++i)
        model.Step();
    EXPECT_EQ(pBoxes->m_Arrived.size(), 3u);
    ASSERT_EQ(pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(pSink->m_Arrived.front(), pPallet);
    EXPECT_TRUE(pPallet->GetWorkList().empty());
}

// The work on a parked pallet goes on while another load runs along the section or waits at its
// end: only a load standing at the middle pauses it.
TEST(CGLTruckBerthPalDepalSectionConveyer, ThePalletIsWorkedWhileALoadPassesTheBerth)
{
    CConveyerModel model;
    const CDepalletizingBerth berth(model);
    CBerth* pBerth = berth.pBerth;
    CTestSink* pBoxes = berth.pBoxes;
    CBerthPallet* pPallet = berth.pPallet;
    berth.pSink->m_bAccept = false; // the passing load stays at the section's end
    model.Start();
    ASSERT_TRUE(pBerth->AddBox(pPallet));
    for (int i = 0; i < 2400 && pBerth->GetParkedPallet() == nullptr; ++i)
        model.Step();
    ASSERT_EQ(pBerth->GetParkedPallet(), pPallet);
    auto* pBox = model.AddLoad("PASSING");
    ASSERT_TRUE(pBerth->AddBox(pBox));
    for (int i = 0; i < 2400 && pBoxes->m_Arrived.size() < 3; ++i)
        model.Step();
    EXPECT_EQ(pBoxes->m_Arrived.size(), 3u);
    EXPECT_EQ(pBox->GetParentDevice(), pBerth);
}

// A palletizing berth builds the parked pallet up from the boxes handed to its marker, one per
// work interval, and lets it go on along the line once it holds its count.
TEST(CGLTruckBerthPalDepalSectionConveyer, PalletizingBerthBuildsTheParkedPalletUpAndReleasesIt)
{
    CConveyerModel model;
    const CPalletizingBerth berth(model);
    CBerth* pBerth = berth.pBerth;
    CTestSink* pSink = berth.pSink;
    CBerthPallet* pPallet = berth.pPallet;
    model.Start();
    EXPECT_EQ(Signal(pBerth, "BerthMode"), "2");
    CGLElement* pMarker = pBerth->GetMarker();
    ASSERT_NE(pMarker, nullptr);
    auto* pEarly = model.AddLoad("EARLY");
    EXPECT_EQ(pMarker->AddBox(pEarly), 0); // no pallet stands in the berth yet
    ASSERT_TRUE(pBerth->AddBox(pPallet));
    for (int i = 0; i < 2400 && pBerth->GetParkedPallet() == nullptr; ++i)
        model.Step();
    ASSERT_EQ(pBerth->GetParkedPallet(), pPallet);
    EXPECT_EQ(Signal(pBerth, "Arrived"), "TRUE");
    std::vector<CGLElement*> boxes;
    for (const char* pszBox : {"B1", "B2", "B3", "B4"})
        boxes.push_back(model.AddLoad(pszBox));
    std::size_t nPlaced = 0;
    for (int i = 0; i < 2400 && pSink->m_Arrived.empty(); ++i)
    {
        if (nPlaced < boxes.size() && pMarker->AddBox(boxes[nPlaced]))
            ++nPlaced;
        model.Step();
    }
    ASSERT_EQ(pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(pSink->m_Arrived.front(), pPallet);
    // The count closes the pallet: the fourth box finds no place.
    EXPECT_EQ(nPlaced, 3u);
    EXPECT_EQ(pPallet->GetWorkList().size(), 3u);
    EXPECT_EQ(pBerth->GetParkedPallet(), nullptr);
    EXPECT_EQ(Signal(pBerth, "Exit"), "FALSE");
}

// A load on the section deleted by the user while a pallet is parked in the berth, during the
// run or with the run stopped and the delete undone, leaves the count of boxes put on the pallet
// alone: the pallet still leaves with its count. Before, the delete set the count back to 0 and
// the pallet took a whole count more.
TEST(CGLTruckBerthPalDepalSectionConveyer, ALoadDeletedFromTheSectionLeavesTheParkedPalletsCount)
{
    for (const bool bUndo : {false, true})
    {
        SCOPED_TRACE(bUndo ? "undone" : "deleted in the run");
        CConveyerModel model;
        const CPalletizingBerth berth(model);
        CBerth* pBerth = berth.pBerth;
        CBerthPallet* pPallet = berth.pPallet;
        model.Start();
        CGLElement* pMarker = pBerth->GetMarker();
        ASSERT_NE(pMarker, nullptr);
        ASSERT_TRUE(pBerth->AddBox(pPallet));
        for (int i = 0; i < 2400 && pBerth->GetParkedPallet() == nullptr; ++i)
            model.Step();
        ASSERT_EQ(pBerth->GetParkedPallet(), pPallet);
        std::vector<CGLElement*> boxes;
        for (const char* pszBox : {"B1", "B2", "B3", "B4", "B5"})
            boxes.push_back(model.AddLoad(pszBox));
        std::size_t nPlaced = 0;
        for (int i = 0; i < 2400 && nPlaced < 2; ++i)
        {
            if (pMarker->AddBox(boxes[nPlaced]))
                ++nPlaced;
            model.Step();
        }
        ASSERT_EQ(pPallet->GetWorkList().size(), 2u);

        CGLElement* pPassing = model.AddLoad("PASSING");
        ASSERT_TRUE(pBerth->AddBox(pPassing));
        model.m_doc.ClearSelection();
        if (bUndo)
        {
            model.m_doc.OnSimulationStartStop(); // the user stops the run, deletes and undoes
            ASSERT_FALSE(model.m_doc.IsRunning());
            ASSERT_TRUE(DeleteAndUndo(model.m_doc, pPassing));
            model.m_doc.OnSimulationStartStop();
        }
        else
        {
            model.m_doc.SelectElement(pPassing);
            model.m_doc.OnDelete();
            model.Step(); // a delete in the run takes the load out after the step
            ASSERT_FALSE(model.m_doc.IsInElementList(pPassing));
        }
        for (int i = 0; i < 2400 && pBerth->GetParkedPallet() == pPallet; ++i)
        {
            if (nPlaced < boxes.size() && pMarker->AddBox(boxes[nPlaced]))
                ++nPlaced;
            model.Step();
        }
        EXPECT_EQ(pBerth->GetParkedPallet(), nullptr) << "the pallet stays in the berth";
        EXPECT_EQ(pPallet->GetWorkList().size(), 3u);
        EXPECT_EQ(nPlaced, 3u);
    }
}

// With the process time on, a pallet waits at the middle for its cycle time on the way in and on
// the way out; each pallet still gets its own decision there and leaves the middle again.
TEST(CGLTruckBerthPalDepalSectionConveyer, WithTheProcessTimeEachPalletWaitsAtTheMiddleAndGoesOn)
{
    CConveyerModel model;
    const CDepalletizingBerth berth(model);
    CBerth* pBerth = berth.pBerth;
    pBerth->m_bHoldAtCentre = 1;
    pBerth->m_fCycleTime = 1.0f;
    auto* pSecond = model.Add(new CBerthPallet("PALLET2"));
    pSecond->AddBox(model.AddLoad("B4"));
    model.Start();
    int nParked = 0, nHeldAtMiddle = 0;
    const CGLElement* pLastParked = nullptr;
    for (CBerthPallet* pPallet : {berth.pPallet, pSecond})
    {
        for (int i = 0; i < 200 && !pBerth->AddBox(pPallet); ++i)
            model.Step();
        ASSERT_EQ(pPallet->GetParentDevice(), pBerth);
        for (int i = 0; i < 4800 && !ListContains(berth.pSink->m_Arrived, pPallet); ++i)
        {
            model.Step();
            if (pBerth->GetParkedPallet() != nullptr && pBerth->GetParkedPallet() != pLastParked)
            {
                pLastParked = pBerth->GetParkedPallet();
                ++nParked;
            }
            // Standing at (just before) the middle, turned toward the spur, not yet parked.
            if (pBerth->GetParkedPallet() == nullptr && pBerth->GetBerthMode() == 2 &&
                pBerth->TestBerthFlag(CBerth::BERTH_TURN_WAIT))
                ++nHeldAtMiddle;
        }
        ASSERT_TRUE(ListContains(berth.pSink->m_Arrived, pPallet)) << pPallet->GetName();
        EXPECT_TRUE(pPallet->GetWorkList().empty()) << pPallet->GetName();
    }
    EXPECT_EQ(nParked, 2); // the second pallet was decided for again and turned in too
    EXPECT_EQ(berth.pBoxes->m_Arrived.size(), 4u);
    // Two waits in and two out, each of a 1 s cycle in 0.05 s steps.
    EXPECT_GE(nHeldAtMiddle, 4 * 15);
    EXPECT_EQ(pBerth->GetBerthMode(), 1);
}

TEST(CGLTruckBerthPalDepalSectionConveyer, SignalsRoomAndRecord)
{
    CBerth berth;
    std::vector<std::string> list;
    berth.GetSetValueList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"BerthMode,INTEGER", "Arrived,BOOL", "Exit,BOOL"}));
    EXPECT_EQ(berth.GetForm(), 6);
    EXPECT_EQ(berth.GetBerthNumber(), 99);
    EXPECT_FLOAT_EQ(berth.m_fBerthDepth, 6.0f);
    CMessageParam param;
    EXPECT_EQ(berth.GetValue("Other", param), 0);
    struct
    {
        int nFlags;
        const char* pszMode;
    } const aModes[] = {{CBerth::MODE_DEPALLETIZE, "1"},
                        {CBerth::MODE_PALLETIZE, "2"},
                        {CBerth::MODE_PALLETIZE | CBerth::MODE_DEPALLETIZE, "1"},
                        {CBerth::MODE_PASS, "0"}};
    for (const auto& c : aModes)
    {
        berth.m_nModeFlags = c.nFlags;
        EXPECT_EQ(Signal(&berth, "BerthMode"), c.pszMode) << c.nFlags;
    }
    // A chained room query that comes back to a section already asked answers 0.
    CTestLoad load("L");
    CElementList visited{&berth};
    EXPECT_EQ(berth.GetFreeRoomAhead(&berth, &load, 0.0f, visited), 0.0f);
    // The record keeps the berth's settings.
    berth.m_nBerthNumber = 7;
    berth.m_nBerthKind = 1;
    berth.m_strBerthShiwakeCode = "S7";
    berth.m_nHoldPallets = 1;
    berth.m_fBerthDepth = 4.5f;
    CArchive out;
    out.WriteObject(&berth);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    auto* pBerth = dynamic_cast<CBerth*>(pCopy.get());
    ASSERT_NE(pBerth, nullptr);
    EXPECT_EQ(pBerth->GetBerthNumber(), 7);
    EXPECT_EQ(pBerth->m_nBerthKind, 1);
    EXPECT_EQ(pBerth->GetShiwakeCode(), "S7");
    EXPECT_EQ(pBerth->m_nHoldPallets, 1);
    EXPECT_FLOAT_EQ(pBerth->m_fBerthDepth, 4.5f);
}

// The entry limit counts back from the asker to the load's element through each element's first
// previous link that is set: here the asker's second one. The empty element ahead passes the
// load's room question on to the berth (the chained question), which reckons the limit.
TEST(CGLTruckBerthPalDepalSectionConveyer, TheEntryLimitCountsBackThroughTheFirstSetPreviousLink)
{
    CBerth berth;
    CTestSink holder("P");
    holder.m_fLength = 3.0f;
    CTestSink asker("R");
    asker.m_fLength = 2.0f;
    asker.m_pPreviousDevice2 = &holder;
    CTestLoad load("L", 1.0f);
    load.SetParentLink(&holder);
    load.SetLocalX(2.5f);
    CElementList asked;
    berth.GetFreeRoomAhead(&asker, &load, 0.0f, asked);
    // 2.5 + 0.5 - 3 for the part still ahead on P, and P's Length once more.
    EXPECT_FLOAT_EQ(berth.m_fEntryLimit, -3.0f);
    load.SetParentLink(nullptr);
}

// Asked directly, an empty berth answers as a section: its Length to the first in its queue
// when the load fits into the room beyond it, else 0; the entry limit is not reckoned.
TEST(CGLTruckBerthPalDepalSectionConveyer, ADirectRoomQuestionIsAnsweredByTheRoomBeyond)
{
    struct Case
    {
        float fRoomBeyond;
        bool bSecondAsker;
        float fAnswer;
    };
    for (const Case& c :
         {Case{100.0f, false, 2.0f}, Case{0.5f, false, 0.0f}, Case{100.0f, true, 0.0f}})
    {
        SCOPED_TRACE(c.fRoomBeyond);
        CConveyerModel model;
        auto* pBerth = model.Add(new CBerth);
        pBerth->m_fLength = 2.0f;
        auto* pSink = model.Add(new CTestSink("SINK", c.fRoomBeyond));
        model.Link(pBerth, pSink);
        CTestSink first("R1"), second("R2");
        CTestLoad load("L", 1.0f);
        if (c.bSecondAsker)
            pBerth->GetFreeRoom(&first, &load);
        EXPECT_FLOAT_EQ(pBerth->GetFreeRoom(c.bSecondAsker ? &second : &first, &load), c.fAnswer);
        EXPECT_FLOAT_EQ(pBerth->m_fEntryLimit, -1000.0f);
    }
}

// A berth is saved as the format's version 6 record; only one in the middle of a run
// (here: asked to let its pallet leave) adds the state of that run (version 7), and reads back
// with it.
TEST(CGLTruckBerthPalDepalSectionConveyer, SavedAsVersion6UnlessARunIsInProgress)
{
    // The berth's version word follows the section conveyor's part of its record.
    const auto versionWord = [](CBerth& berth, std::vector<std::uint8_t>& bytes)
    {
        CArchive out, own, base;
        out.WriteObject(&berth);
        berth.Serialize(own);
        berth.CGLPalDepalSectionConveyer::Serialize(base);
        bytes = out.GetBuffer();
        const std::size_t nAt = bytes.size() - own.GetBuffer().size() + base.GetBuffer().size();
        std::int32_t n = -1;
        if (nAt + 4 <= bytes.size())
            std::memcpy(&n, &bytes[nAt], 4);
        return n;
    };
    // The record read back whole; what its links name is left to the test.
    const auto readBack = [](const std::vector<std::uint8_t>& bytes)
    {
        CArchive in(bytes);
        std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CBerth)));
        LeaveLoadedToTest(in, {pCopy.get()});
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        return pCopy;
    };
    CBerth berth;
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(versionWord(berth, bytes), 6);
    const std::unique_ptr<CObject> pRest = readBack(bytes);
    const auto* pAtRest = dynamic_cast<CBerth*>(pRest.get());
    ASSERT_NE(pAtRest, nullptr);
    EXPECT_FALSE(pAtRest->HasExitRequest());
    EXPECT_EQ(pAtRest->GetBerthMode(), 1);

    berth.SetExitRequest(true);
    EXPECT_EQ(versionWord(berth, bytes), 7);
    const std::unique_ptr<CObject> pBusy = readBack(bytes);
    const auto* pInRun = dynamic_cast<CBerth*>(pBusy.get());
    ASSERT_NE(pInRun, nullptr);
    EXPECT_TRUE(pInRun->HasExitRequest());
}

TEST(CGLTruckBerthPalDepalSectionConveyer, OldRecordsReadWhatTheirVersionHeldAndNewerOnesAreRefused)
{
    for (int nVersion = 1; nVersion <= 8; ++nVersion)
    {
        CFixtureWriter w;
        w.BeginObject("CGLTruckBerthPalDepalSectionConveyer", 1);
        CBerth plain;
        plain.CGLPalDepalSectionConveyer::Serialize(w.m_ar);
        w.Int(nVersion);
        if (nVersion >= 2)
        {
            w.Int(4);      // number
            w.Int(1);      // reserved
            w.Int(2);      // kind
            w.Float(3.5f); // depth
        }
        if (nVersion >= 3)
        {
            w.Float(-0.5f); // entry limit
            w.Int(1);       // spur blocked
            w.Int(0);       // spur waiting
            w.NullObject(); // assigned pallet
        }
        if (nVersion >= 4)
            w.Text("S4");
        if (nVersion >= 5)
            w.Int(1); // hold pallets
        if (nVersion >= 6)
        {
            w.NullObject(); // palletizing marker
            w.NullObject(); // depalletizing marker
        }
        if (nVersion >= 7)
        {
            w.Int(0);       // flags
            w.Int(1);       // mode
            w.Int(0);       // exit request
            w.NullObject(); // parked pallet
        }
        CArchive in(w.Bytes());
        if (nVersion > 7)
        {
            EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CBerth)), CArchiveException);
            LeaveLoadedToTest(in);
            continue;
        }
        std::unique_ptr<CObject> pObject(in.ReadObject(RUNTIME_CLASS(CBerth)));
        LeaveLoadedToTest(in, {pObject.get()});
        auto* p = dynamic_cast<CBerth*>(pObject.get());
        ASSERT_NE(p, nullptr) << nVersion;
        EXPECT_EQ(in.GetBytesLeft(), 0u) << nVersion;
        EXPECT_EQ(p->GetBerthNumber(), nVersion >= 2 ? 4 : 99) << nVersion;
        EXPECT_EQ(p->m_nBerthKind, nVersion >= 2 ? 2 : 0) << nVersion;
        EXPECT_FLOAT_EQ(p->m_fBerthDepth, nVersion >= 2 ? 3.5f : 6.0f) << nVersion;
        EXPECT_FLOAT_EQ(p->m_fEntryLimit, nVersion >= 3 ? -0.5f : CBerth::NO_ENTRY_LIMIT);
        EXPECT_EQ(p->IsSpurBlocked(), nVersion >= 3) << nVersion;
        EXPECT_EQ(p->GetShiwakeCode(), nVersion >= 4 ? "S4" : "") << nVersion;
        EXPECT_EQ(p->m_nHoldPallets, nVersion >= 5 ? 1 : 0) << nVersion;
        EXPECT_EQ(p->GetParkedPallet(), nullptr);
    }
}

// Each form keeps its own marker: stepping the form hands back the marker the form had, with
// its links; passing through holds none; only the held marker answers room. The undo of a step
// gives the form its marker back, and deleting the berth takes both markers along.
TEST(CGLTruckBerthPalDepalSectionConveyer, EachFormKeepsItsOwnMarkerThroughTheFormSteps)
{
    CConveyerModel model; // not running: edits are recorded
    CQoremuDoc& doc = model.m_doc;
    // Names and ids from the document, as the markers get theirs: the undo refuses to bring
    // back an element whose id another one holds.
    auto add = [&doc](auto* pElement, const char* pszPrefix)
    {
        pElement->m_strName = doc.NewElementName(pszPrefix, &pElement->m_nId);
        doc.AddElement(pElement, true);
        return pElement;
    };
    CBerth* p = add(new CBerth, "BERTH_");
    std::vector<std::string> names;
    p->GetCreatedNames(names);
    CGLElement* pPalletizing = p->GetMarker();
    ASSERT_NE(pPalletizing, nullptr);
    EXPECT_EQ(p->GetPalletizingMarker(), pPalletizing);
    p->CycleSectionForm(); // depalletizing: a marker of its own
    CGLElement* pDepalletizing = p->GetMarker();
    ASSERT_NE(pDepalletizing, nullptr);
    EXPECT_NE(pDepalletizing, pPalletizing);
    EXPECT_EQ(p->GetDepalletizingMarker(), pDepalletizing);
    EXPECT_TRUE(doc.IsInElementList(pPalletizing)) << "kept while another form works";
    CTestLoad box("BOX");
    EXPECT_EQ(pPalletizing->GetFreeRoom(nullptr, &box), 0.0f) << "a kept marker takes nothing";
    EXPECT_EQ(pPalletizing->AddBox(&box), 0);
    auto* pSink = add(new CTestSink("SINK"), "SINK_");
    model.Link(pDepalletizing, pSink);

    const std::size_t nElements = doc.GetElementCount();
    struct SStep
    {
        int nForm;
        CGLElement* pHeld;
    };
    const SStep steps[] = {{CBerth::MODE_PASS, nullptr},
                           {CBerth::MODE_PALLETIZE, pPalletizing},
                           {CBerth::MODE_DEPALLETIZE, pDepalletizing}};
    for (const SStep& step : steps)
    {
        p->CycleSectionForm();
        EXPECT_TRUE(p->TestFormFlag(step.nForm)) << step.nForm;
        EXPECT_EQ(p->GetMarker(), step.pHeld) << step.nForm;
        EXPECT_EQ(doc.GetElementCount(), nElements) << "nothing made or removed";
    }
    EXPECT_EQ(pDepalletizing->m_pNextDevice, pSink) << "the form's links come back with it";
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(p->TestFormFlag(CBerth::MODE_PALLETIZE));
    EXPECT_EQ(p->GetMarker(), pPalletizing);

    doc.SelectElement(p);
    doc.OnDelete();
    EXPECT_FALSE(doc.IsInElementList(p));
    EXPECT_FALSE(doc.IsInElementList(pPalletizing));
    EXPECT_FALSE(doc.IsInElementList(pDepalletizing));
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.IsInElementList(pPalletizing));
    EXPECT_TRUE(doc.IsInElementList(pDepalletizing));
    EXPECT_EQ(p->GetPalletizingMarker(), pPalletizing);
    EXPECT_EQ(p->GetDepalletizingMarker(), pDepalletizing);
}

TEST(CGLTruckBerthPalDepalSectionConveyer, PropertiesSetTheBerthAndKeepItsKindInRange)
{
    CBerth berth;
    struct
    {
        const char* pszName;
        const char* pszValue;
        std::function<bool(const CBerth&)> check;
    } const aCases[] = {
        {"BerthNumber", "12", [](const CBerth& b) { return b.GetBerthNumber() == 12; }},
        {"BerthKind", "2", [](const CBerth& b) { return b.m_nBerthKind == 2; }},
        {"BerthKind", "7", [](const CBerth& b) { return b.m_nBerthKind == 0; }},
        {"BerthShiwakeCode", "S9", [](const CBerth& b) { return b.m_strBerthShiwakeCode == "S9"; }},
        {"BerthDepth", "4.5", [](const CBerth& b) { return b.m_fBerthDepth == 4.5f; }},
        {"BerthDepth", "-1", [](const CBerth& b) { return b.m_fBerthDepth == 0.0f; }},
        {"HoldPallets", "1", [](const CBerth& b) { return b.m_nHoldPallets == 1; }},
    };
    for (const auto& c : aCases)
    {
        CGLElementParamProperty* pProperty = FindPropertyByName(&berth, c.pszName);
        ASSERT_NE(pProperty, nullptr) << c.pszName;
        pProperty->FromString(&berth, c.pszValue, "");
        EXPECT_TRUE(c.check(berth)) << c.pszName << " " << c.pszValue;
    }
}

// A ring of empty conveyors through an empty berth: the room query a source asks goes round the
// ring and ends, and the ring then carries the load it took.
TEST(CGLTruckBerthPalDepalSectionConveyer, ARoomQueryRoundARingOfEmptyConveyorsThroughABerthEnds)
{
    CConveyerModel model;
    CGLConveyer* pA = model.AddConveyer("A");
    auto* pBerth = model.Add(new CBerth);
    pBerth->m_strName = "BERTH_1";
    pBerth->m_nForm = 6; // a berth form, whose chained room query asks on with a list of its own
    CGLConveyer* pB = model.AddConveyer("B");
    CConveyerModel::Link(pA, pBerth);
    CConveyerModel::Link(pBerth, pB);
    CConveyerModel::Link(pB, pA);
    model.Start();
    auto* pLoad = model.AddLoad("BOX");
    const float fRoom = pA->GetFreeRoom(pB, pLoad);
    EXPECT_TRUE(std::isfinite(fRoom));
    EXPECT_GE(fRoom, pA->m_fLength + pBerth->m_fLength + pB->m_fLength);
    ASSERT_EQ(pA->AddBox(pLoad), 1);
    model.Step(200);
    int nHolders = 0;
    for (CGLElement* p : {static_cast<CGLElement*>(pA), static_cast<CGLElement*>(pBerth),
                          static_cast<CGLElement*>(pB)})
        nHolders += static_cast<int>(std::count(p->m_WorkList.begin(), p->m_WorkList.end(), pLoad));
    EXPECT_EQ(nHolders, 1);
}

// The room beyond an empty berth goes on through the empty conveyors after it as far as it goes
// after an empty conveyor: eleven conveyors after the berth, however many more follow.
TEST(CGLTruckBerthPalDepalSectionConveyer, ARoomQueryGoesOnThroughElevenEmptyConveyorsAfterABerth)
{
    struct
    {
        int nAfter;
        float fRoom;
    } const aCases[] = {
        {10, 24.0f}, // the asking conveyor, the berth and ten conveyors of 2 m each
        {11, 26.0f},
        {12, 26.0f}, // the twelfth is beyond the walk
        {15, 26.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nAfter);
        CConveyerModel model;
        CGLConveyer* pA = model.AddConveyer("A");
        auto* pBerth = model.Add(new CBerth);
        pBerth->m_strName = "BERTH_1";
        pBerth->m_nForm = 6;
        pBerth->m_fLength = 2.0f;
        CConveyerModel::Link(pA, pBerth);
        CGLElement* pPrevious = pBerth;
        for (int i = 0; i < c.nAfter; ++i)
        {
            CGLConveyer* p = model.AddConveyer("C" + std::to_string(i));
            CConveyerModel::Link(pPrevious, p);
            pPrevious = p;
        }
        model.Start();
        auto* pLoad = model.AddLoad("BOX");
        EXPECT_FLOAT_EQ(pA->GetFreeRoom(nullptr, pLoad), c.fRoom);
    }
}

namespace
{
// A palletizing berth of count n fed through its marker by a conveyor, with a real pallet that
// the test hands to it; Reopen reads the model into another document, ready to step alike.
struct CPalletizingBerthModel
{
    explicit CPalletizingBerthModel(int nCount, int nHold)
    {
        pFeeder = model.AddConveyer("FEEDER", 1.0f);
        pBerth = model.Add(new CBerth);
        pBerth->m_strName = "BERTH";
        pBerth->m_nModeFlags = CBerth::MODE_PALLETIZE | CBerth::FLAG_PLACE_BLOCKED;
        std::vector<std::string> names;
        pBerth->GetCreatedNames(names);
        pBerth->m_nDePalletCount = nCount;
        pBerth->m_nHoldPallets = nHold;
        SetAccepts(pBerth, true);
        EXPECT_TRUE(ConnectElementsSimple(pFeeder, pBerth->GetMarker(), 0, 0));
        pPallet = model.Add(new CGLPallet);
        pPallet->m_strName = "PALLET";
        model.Start();
        EXPECT_TRUE(pBerth->AddBox(pPallet));
        for (int i = 0; i < 4000 && pBerth->GetParkedPallet() == nullptr; ++i)
            model.Step();
        EXPECT_EQ(pBerth->GetParkedPallet(), pPallet);
    }
    CGLElement* AddBox(const std::string& strName)
    {
        auto* p = model.Add(new CGLBox);
        p->m_strName = strName;
        return p;
    }
    bool Reopen(CQoremuDoc& again)
    {
        std::string strError;
        if (!ReadBackModel(model.m_doc, again, strError))
        {
            ADD_FAILURE() << strError;
            return false;
        }
        again.SetFixedStepMode(true);
        again.SetFixedStep(0.05);
        again.SetMaxSubStep(0.05);
        again.SetEndTime(0);
        again.StartSimulation();
        return true;
    }
    CConveyerModel model;
    CGLConveyer* pFeeder = nullptr;
    CBerth* pBerth = nullptr;
    CGLPallet* pPallet = nullptr;
};
} // namespace

// A berth saved in the step in which its parked pallet became ready for a box, while a box
// waits at the end of the feeder: opened again, it takes the box in the same step as the running
// model does (it had forgotten the pallet the boxes go onto, and the box came a step late).
TEST(CGLTruckBerthPalDepalSectionConveyer, ABerthSavedWhileItsPalletWaitsForABoxTakesItAsTheRunDoes)
{
    CPalletizingBerthModel m(3, 0);
    CGLElement* pBox = m.AddBox("BOX");
    ASSERT_TRUE(m.pFeeder->AddBox(pBox));
    for (int i = 0; i < 4000 && m.pBerth->TestFormFlag(CBerth::FLAG_PLACE_BLOCKED); ++i)
        m.model.Step();
    ASSERT_FALSE(m.pBerth->TestFormFlag(CBerth::FLAG_PLACE_BLOCKED));
    ASSERT_EQ(pBox->GetParentDevice(), m.pFeeder);

    CQoremuDoc again;
    ASSERT_TRUE(m.Reopen(again));
    CGLElement* pBoxBack = again.FindElementByName("BOX");
    ASSERT_NE(pBoxBack, nullptr);
    int nOnPallet = -1, nOnPalletBack = -1;
    for (int i = 0; i < 100 && (nOnPallet < 0 || nOnPalletBack < 0); ++i)
    {
        m.model.Step();
        again.SimulationStep();
        if (nOnPallet < 0 && pBox->GetParentDevice() == m.pPallet)
            nOnPallet = i;
        const CGLElement* pHolder = pBoxBack->GetParentDevice();
        if (nOnPalletBack < 0 && pHolder != nullptr && pHolder->GetName() == "PALLET")
            nOnPalletBack = i;
    }
    EXPECT_GE(nOnPallet, 0);
    EXPECT_EQ(nOnPalletBack, nOnPallet);
    again.CloseDocument();
}

// A berth whose parked pallet is complete but held for a permit, saved and opened again: the
// pallet still counts as complete, so a box waiting on the feeder stays there (the opened berth
// forgot it had completed the pallet and went on stacking boxes onto it).
TEST(CGLTruckBerthPalDepalSectionConveyer, AHeldCompletePalletSavedAndOpenedTakesNoMoreBoxes)
{
    CPalletizingBerthModel m(2, 1);
    std::vector<CGLElement*> boxes;
    for (const char* pszBox : {"B1", "B2", "B3"})
        boxes.push_back(m.AddBox(pszBox));
    std::size_t nFed = 0;
    for (int i = 0; i < 4000 && (nFed < boxes.size() || !m.pBerth->HasExitRequest()); ++i)
    {
        if (nFed < boxes.size() && m.pFeeder->AddBox(boxes[nFed]))
            ++nFed;
        m.model.Step();
    }
    ASSERT_TRUE(m.pBerth->HasExitRequest());
    ASSERT_EQ(nFed, boxes.size());
    m.model.Step(100);
    ASSERT_EQ(m.pBerth->GetParkedPallet(), m.pPallet); // held: no permit yet
    ASSERT_EQ(m.pPallet->GetWorkList().size(), 2u);    // the third box waits on the feeder

    CQoremuDoc again;
    ASSERT_TRUE(m.Reopen(again));
    for (int i = 0; i < 200; ++i)
    {
        m.model.Step();
        again.SimulationStep();
    }
    EXPECT_EQ(m.pPallet->GetWorkList().size(), 2u);
    CGLElement* pPalletBack = again.FindElementByName("PALLET");
    ASSERT_NE(pPalletBack, nullptr);
    EXPECT_EQ(pPalletBack->GetWorkList().size(), 2u);
    again.CloseDocument();
}

namespace
{
// The room a berth of Length 2 reckons for a load of Length 1 (half 0.5) when the element
// before it passes the load's question on, and the entry limit it keeps: never positive while
// the berth carries a load or its power is off; an empty berth gives its Length to the first
// asker only, and none while its entry timer runs. The limit is the part of the load still to
// come past the asker's end, unless the load stands on a berth short of that berth's middle.
TEST(CGLTruckBerthPalDepalSectionConveyer, TheChainedRoomQuestionByPowerLoadsAndAskers)
{
    struct SCase
    {
        const char* pszWhy;
        bool bPower;
        float fHeldAt, fHeldLength; // a load on the berth (0: none)
        bool bSpurWaiting, bSecondAsker, bTimerRunning;
        bool bOnBerth; // the asked load stands on another berth (mode 1), else on the asker
        float fLoadAt;
        float fRoom, fLimit;
    };
    const float N = CBerth::NO_ENTRY_LIMIT;
    for (const SCase& c :
         {SCase{"off, empty", false, 0, 0, false, false, false, false, 1.2f, -0.5f, N},
          SCase{"off, last load's rear before the start", false, 0.3f, 1.0f, false, false, false,
                false, 1.2f, -0.2f, N},
          SCase{"off, last load's rear on the section", false, 1.0f, 1.0f, false, false, false,
                false, 1.2f, -0.5f, N},
          SCase{"on, head's rear before the start", true, 0.3f, 1.0f, false, false, false, false,
                1.2f, -0.2f, -0.3f},
          SCase{"on, head's rear on the section", true, 1.5f, 1.0f, false, false, false, false,
                1.2f, -0.5f, -0.3f},
          SCase{"on, spur waiting: half the section less half the head", true, 0.3f, 3.0f, true,
                false, false, false, 1.2f, -0.5f, N},
          SCase{"on, empty, first asker", true, 0, 0, false, false, false, false, 1.2f, 2.0f,
                -0.3f},
          SCase{"on, empty, second asker", true, 0, 0, false, true, false, false, 1.2f, -0.5f,
                -0.3f},
          SCase{"on, empty, entry timer running", true, 0, 0, false, false, true, false, 1.2f,
                -0.5f, -0.3f},
          SCase{"load on a berth short of its middle", true, 0, 0, false, false, false, true, 0.5f,
                2.0f, N},
          SCase{"load on a berth past its middle", true, 0, 0, false, false, false, true, 1.5f,
                2.0f, 0.0f}})
    {
        SCOPED_TRACE(c.pszWhy);
        CConveyerModel model;
        auto* pBerth = model.Add(new CBerth);
        pBerth->m_fLength = 2.0f;
        pBerth->SetPower(c.bPower ? 1 : 0);
        pBerth->m_bSpurWaiting = c.bSpurWaiting ? 1 : 0;
        CTestLoad held("H", c.fHeldLength);
        if (c.fHeldLength > 0.0f)
        {
            held.SetParentLink(pBerth);
            held.SetLocalX(c.fHeldAt);
            pBerth->m_WorkList.push_back(&held);
        }
        if (c.bTimerRunning)
        {
            pBerth->m_bEntryBlock = 1;
            pBerth->m_EntryBlockTimer.SetLimit(5.0);
            pBerth->m_EntryBlockTimer.Start();
        }
        CTestSink asker("R"), other("R2");
        asker.m_fLength = 2.0f;
        CBerth before;
        before.m_fLength = 2.0f;
        CTestLoad load("L", 1.0f);
        load.SetParentLink(c.bOnBerth ? static_cast<CGLElement*>(&before) : &asker);
        load.SetLocalX(c.fLoadAt);
        CElementList visited;
        if (c.bSecondAsker)
            pBerth->GetFreeRoomAhead(&other, &load, 0.0f, visited);
        pBerth->m_fEntryLimit = N;
        visited.clear();
        CGLElement* pAsker = c.bOnBerth ? static_cast<CGLElement*>(&before) : &asker;
        EXPECT_FLOAT_EQ(pBerth->GetFreeRoomAhead(pAsker, &load, 0.0f, visited), c.fRoom);
        EXPECT_FLOAT_EQ(pBerth->m_fEntryLimit, c.fLimit);
        EXPECT_EQ(visited, CElementList{pBerth}) << "the berth enters itself in the list";
        load.SetParentLink(nullptr);
        held.SetParentLink(nullptr);
        pBerth->m_WorkList.clear();
    }
}
} // namespace

namespace
{
// A pallet released while the load that last asked the berth for room reaches further past
// the berth's start than the pallet's rear at the middle ((Length - its Length) / 2, here 0.5)
// stays in the spur with the section empty; the next load the berth takes lifts the block, and
// the pallet comes back once that load has gone. "Exit" holds from the release until the pallet
// stands at the middle again, and "BerthMode" does not follow the berth's kind.
TEST(CGLTruckBerthPalDepalSectionConveyer, ASpurBlockedAtTheReleaseHoldsThePalletUntilALoadPassed)
{
    for (const float fLimit : {0.4f, 0.6f})
    {
        SCOPED_TRACE(fLimit);
        CBerthLine line({true});
        CBerth* pBerth = line.berths[0];
        pBerth->m_fLength = 2.0f;
        auto* pPallet = line.model.Add(new CBerthPallet("PALLET"));
        ASSERT_TRUE(pBerth->AddBox(pPallet));
        ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetParkedPallet() != nullptr; }));
        const bool bBlocked = fLimit > 0.5f;
        pBerth->m_fEntryLimit = fLimit;
        pBerth->SetExitRequest(true);
        line.model.Step();
        EXPECT_EQ(pBerth->IsSpurBlocked(), bBlocked);
        EXPECT_EQ(Signal(pBerth, "Exit"), "TRUE");
        line.RunUntil([] { return false; }, 2.0);
        EXPECT_EQ(pBerth->GetParkedPallet() == pPallet, bBlocked) << "waits while blocked";
        if (bBlocked)
        {
            auto* pBox = line.model.AddLoad("BOX");
            ASSERT_TRUE(pBerth->AddBox(pBox));
            EXPECT_FALSE(pBerth->IsSpurBlocked());
            EXPECT_FLOAT_EQ(pBerth->m_fEntryLimit, CBerth::NO_ENTRY_LIMIT);
            ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetParkedPallet() == nullptr; }));
            ASSERT_EQ(line.pSink->m_Arrived.size(), 1u) << "the load went first";
            EXPECT_EQ(line.pSink->m_Arrived[0], pBox);
        }
        // On its way back out: Exit until it stands at the middle, then the line carries it.
        int nSteps = 0;
        while (pBerth->TestBerthFlag(CBerth::BERTH_BACKING) && nSteps++ < 2000)
        {
            EXPECT_EQ(Signal(pBerth, "Exit"), "TRUE") << nSteps;
            line.model.Step();
        }
        EXPECT_FLOAT_EQ(pPallet->GetLocalX(), 1.0f);
        EXPECT_EQ(Signal(pBerth, "Exit"), "FALSE");
        ASSERT_TRUE(
            line.RunUntil([&] { return line.pSink->m_Arrived.size() == (bBlocked ? 2u : 1u); }));
        EXPECT_EQ(line.pSink->m_Arrived.back(), pPallet);
    }
    CBerth berth;
    berth.m_nModeFlags = CBerth::MODE_DEPALLETIZE;
    for (const int nKind : {0, 1, 2})
    {
        berth.SetBerthKind(nKind);
        EXPECT_EQ(Signal(&berth, "BerthMode"), "1") << nKind;
    }
}
} // namespace

// A berth saved while its released pallet backs out of the spur, and opened again: the pallet
// comes back to the middle and on along the section in the same sub-steps as in the model never
// saved, showing "Exit" until it stands at the middle.
TEST(CGLTruckBerthPalDepalSectionConveyer,
     ABerthSavedWhileItsPalletBacksOutBringsItBackAsTheRunDoes)
{
    CPalletizingBerthModel m(1, 1);
    ASSERT_TRUE(m.pFeeder->AddBox(m.AddBox("B1")));
    for (int i = 0; i < 4000 && !m.pBerth->HasExitRequest(); ++i)
        m.model.Step();
    ASSERT_TRUE(m.pBerth->HasExitRequest());
    m.pBerth->PermitExit();
    for (int i = 0; i < 4000 && !m.pBerth->TestBerthFlag(CBerth::BERTH_BACKING); ++i)
        m.model.Step();
    ASSERT_TRUE(m.pBerth->TestBerthFlag(CBerth::BERTH_BACKING));
    m.model.Step(3); // part of the way back
    ASSERT_GT(m.pPallet->GetLocalX(), m.pBerth->m_fLength / 2.0f);

    CQoremuDoc again;
    ASSERT_TRUE(m.Reopen(again));
    auto* pBerthBack = dynamic_cast<CBerth*>(again.FindElementByName("BERTH"));
    CGLElement* pPalletBack = again.FindElementByName("PALLET");
    ASSERT_TRUE(pBerthBack != nullptr && pPalletBack != nullptr);
    ASSERT_EQ(pPalletBack->GetParentDevice(), pBerthBack);
    for (int i = 0; i < 400; ++i)
    {
        m.model.Step();
        again.SimulationStep();
        ASSERT_NEAR(pPalletBack->GetLocalX(), m.pPallet->GetLocalX(), 1e-5) << i;
        ASSERT_EQ(Signal(pBerthBack, "Exit"), Signal(m.pBerth, "Exit")) << i;
        ASSERT_EQ(pBerthBack->GetBerthMode(), m.pBerth->GetBerthMode()) << i;
    }
    EXPECT_FALSE(m.pBerth->TestBerthFlag(CBerth::BERTH_BACKING));
    EXPECT_EQ(Signal(m.pBerth, "Exit"), "FALSE");
    EXPECT_GT(m.pPallet->GetLocalX(), m.pBerth->m_fLength / 2.0f) << "on along the line";
    again.CloseDocument();
}

// A pallet taken out of the model while it turns into the spur or backs out of it leaves the
// berth free for the loads after it: the next load runs through to the line's end, and "Exit"
// no longer shows a pallet leaving.
TEST(CGLTruckBerthPalDepalSectionConveyer, APalletRemovedOnItsWayInOrOutLeavesTheBerthToTheLine)
{
    for (const bool bBacking : {false, true})
    {
        SCOPED_TRACE(bBacking);
        CBerthLine line({true});
        CBerth* pBerth = line.berths[0];
        auto* pPallet = line.model.Add(new CBerthPallet("PALLET"));
        ASSERT_TRUE(pBerth->AddBox(pPallet));
        if (bBacking)
        {
            ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetParkedPallet() != nullptr; }));
            pBerth->SetExitRequest(true);
            ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetParkedPallet() == nullptr; }));
            ASSERT_TRUE(pBerth->TestBerthFlag(CBerth::BERTH_BACKING));
        }
        else
        {
            ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetBerthMode() == 2; }));
            line.model.Step(2); // past the middle, into the spur
            ASSERT_GT(pPallet->GetLocalX(), pBerth->m_fLength / 2.0f);
        }
        line.model.m_doc.RemoveElement(pPallet, 1);
        EXPECT_EQ(Signal(pBerth, "Exit"), "FALSE");
        auto* pBox = line.model.AddLoad("BOX");
        ASSERT_TRUE(pBerth->AddBox(pBox));
        pBerth->Reserve(pBox); // the berth may even take it in: it is free again
        ASSERT_TRUE(line.RunUntil([&] { return pBerth->GetParkedPallet() == pBox; }, 30.0));
        EXPECT_FLOAT_EQ(pBox->GetLocalX(), pBerth->m_fLength / 2.0f + 3.0f - 0.2f);
    }
}

// The route code the berth controller gives a pallet for berth n ("0001" for berth 3) is what a
// berth's station rule "this" follows: the berths along the line are asked for their own berth
// numbers, berths 1 and 2 let the pallet pass, berth 3 turns it in and, with its turn, marks its
// station as done.
TEST(CGLTruckBerthPalDepalSectionConveyer, AStationRuleOfThisBerthFollowsTheRouteCodeToItsNumber)
{
    CBerthLine line({false, false, false});
    for (CBerth* p : line.berths)
    {
        CBranchLogic& rules = p->GetBranchLogic();
        for (CDepalRule* pGroup : rules.GetRules(1))
            pGroup->AddRow({"R1", "", LoadResourceString(877), LoadResourceString(873), "this"});
        rules.GetRules(1).front()->m_nMode = 0;
    }
    auto* pPallet = line.model.Add(new CGLPallet);
    pPallet->m_strName = "PALLET";
    pPallet->SetBranchCode("0001");
    ASSERT_TRUE(line.berths[0]->AddBox(pPallet));
    CBerth* pThird = line.berths[2];
    ASSERT_TRUE(line.RunUntil([&] { return pThird->GetParkedPallet() != nullptr; }));
    EXPECT_EQ(pThird->GetParkedPallet(), pPallet);
    EXPECT_EQ(pPallet->GetBranchCode(), "0000");
    EXPECT_EQ(line.berths[0]->GetParkedPallet(), nullptr);
    EXPECT_EQ(line.berths[1]->GetParkedPallet(), nullptr);
}
