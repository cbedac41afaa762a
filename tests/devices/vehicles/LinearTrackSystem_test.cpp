#include "control/GLIOSection2.h"
#include "control/GLIOSection3.h"
#include "customer/TobrelPallet.h"
#include "customer/TobrelProducts.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/cranes/GLReserver.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/RackLocationArray.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "elements/ElementMenu.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "tests/devices/conveyors/CurveTestKit.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// An in/out section (of cells, or a plain one) that holds up to two loads.
template <class TBase> class CTestPointSectionOf : public TBase
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override
    {
        return this->m_WorkList.size() < 2 ? 2.0f : 0.0f;
    }
    float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad) override
    {
        return GetFreeRoom(pFrom, pLoad);
    }
    int AddBox(CGLElement* pLoad) override
    {
        if (this->m_WorkList.size() >= 2)
            return 0;
        this->m_WorkList.push_back(pLoad);
        pLoad->SetParentLink(this);
        return 1;
    }
};
using CTestPointSection = CTestPointSectionOf<CGLIOSection3>;

// An element that sends shipping work and takes back what the system cannot do.
class CWorkSender : public CGLElement
{
public:
    void ExecuteCommand(CMessage* pMessage) override { m_Back.emplace_back(pMessage); }
    std::vector<std::unique_ptr<CMessage>> m_Back;
};

class LinearTrackSystemTest : public ::testing::Test
{
protected:
    LinearTrackSystemTest()
    {
        m_System.SetDocument(&m_doc);
        m_System.m_strName = "LTS_1";
        m_doc.m_Elements.push_back(&m_System);
        m_Sender.m_strName = "CONTROLLER";
        m_Sender.SetDocument(&m_doc);
        m_doc.m_Elements.push_back(&m_Sender);
    }
    ~LinearTrackSystemTest() override
    {
        // The loads, tracks and sections belong to the test, not to the stand-in document: the
        // system forgets them before they go.
        for (auto& p : m_Tracks)
        {
            m_System.OnElementDeleted(p.get());
            p->SetParentLink(nullptr);
        }
        for (auto& p : m_Sections)
            m_System.OnElementDeleted(p.get());
        for (auto& p : m_Loads)
        {
            m_System.OnElementDeleted(p.get());
            p->SetParentLink(nullptr);
        }
    }
    // A shuttle on every level and a shipping section of point 1 on every level at the near
    // end (rail position 0.5).
    void Build(int nLevels = 6, bool bCellSections = true)
    {
        for (int l = 1; l <= nLevels; ++l)
        {
            auto pTrack = std::make_unique<CGLLinearTrack>();
            pTrack->SetDocument(&m_doc);
            pTrack->m_strName = "LINEAR_TRACK_" + std::to_string(l);
            m_System.AttachTrack(pTrack.get(), l);
            m_Tracks.push_back(std::move(pTrack));
            std::unique_ptr<CGLElement> pSection;
            if (bCellSections)
                pSection = std::make_unique<CTestPointSection>();
            else
                pSection = std::make_unique<CTestPointSectionOf<CGLIOSection2>>();
            pSection->m_strName = "OUT_" + std::to_string(l);
            pSection->m_fPositionY = -0.5f;
            m_System.AttachPointSection(1, l, pSection.get());
            m_Sections.push_back(std::move(pSection));
        }
    }
    CGLElement* Pallet(int nBank, int nBay, int nLevel, float fLength = 0.8f)
    {
        auto p = std::make_unique<CGLElement>();
        p->m_strName = "PALLET_" + std::to_string(m_Loads.size() + 1);
        p->m_fLength = fLength;
        p->SetBank(nBank);
        p->SetBay(nBay);
        p->SetLevel(nLevel);
        m_Loads.push_back(std::move(p));
        return m_Loads.back().get();
    }
    CMessage* ShipPallet(int nBank, int nBay, int nLevel)
    {
        auto* p = new CMessage;
        p->SetCommand("SHIP_PALLET");
        p->SetSenderName("CONTROLLER");
        p->SetIntParam("Bank", nBank);
        p->SetIntParam("Bay", nBay);
        p->SetIntParam("Level", nLevel);
        return p;
    }
    // A storing request from the entry section for the load handed in there.
    static CMessage* StoringFrom(const std::string& strSection, const CGLElement* pLoad)
    {
        auto* p = new CMessage;
        p->SetCommand("TRANSPORT");
        p->SetSenderName(strSection);
        p->SetIntParam("m_nMessageType", 2);
        p->SetStringParam("m_strDestinationElementName", strSection);
        p->SetStringParam("m_strPalletName", pLoad->m_strName);
        p->SetFloatParam("m_fZDestination", -0.5f);
        return p;
    }
    bool HasTrace(const std::string& strText) const
    {
        for (const auto& t : m_doc.m_Trace)
            if (t.m_strText == strText)
                return true;
        return false;
    }
    // The text traced by the system itself with that severity and log kind.
    bool HasSystemTrace(const std::string& strText, int nSeverity, int nKind) const
    {
        for (const auto& t : m_doc.m_Trace)
            if (t.m_strText == strText && t.m_nSeverity == nSeverity && t.m_nKind == nKind &&
                t.m_pElement == &m_System)
                return true;
        return false;
    }
    int Jobs(int nLevel) const
    {
        const CGLLinearTrack& t = *m_Tracks[static_cast<std::size_t>(nLevel - 1)];
        return static_cast<int>(t.GetPlatform(0).queue.size()) +
               (t.GetPlatform(0).pJob != nullptr ? 1 : 0);
    }
    // A pallet stored in cell 1-2-1 of the racks; null where they do not take it.
    CGLElement* StoredPallet()
    {
        CGLElement* p = Pallet(1, 2, 1);
        return m_System.StoreInRack(p) ? p : nullptr;
    }
    // Where the pallet's cell stands along the aisle, as a section's position gives it.
    float CellPlace(CGLElement* p) const
    {
        return -m_System.GetRackArray()->GetCellPosition(p->GetBank(), p->GetBay(), p->GetLevel());
    }
    // The shipment of the pallet, received and stepped once: the first track has the one job it
    // gives.
    void Ship(CGLElement* p)
    {
        m_System.ReceiveTransportInstruction(ShipPallet(p->GetBank(), p->GetBay(), p->GetLevel()));
        m_System.TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(Jobs(1), 1);
    }
    // The in/out section the first queued job of the first track is for.
    std::string FirstJobsSection() const
    {
        return m_Tracks[0]->GetPlatform(0).queue.front()->GetStringParam("m_strInOutElementName");
    }
    CTestDocServices m_doc;
    CGLLinearTrackSystem m_System;
    CWorkSender m_Sender;
    std::vector<std::unique_ptr<CGLLinearTrack>> m_Tracks;
    std::vector<std::unique_ptr<CGLElement>> m_Sections;
    std::vector<std::unique_ptr<CGLElement>> m_Loads;
};
} // namespace

TEST_F(LinearTrackSystemTest, ANewSystemHasAStoringAndAShippingPointAndTwelveBays)
{
    struct Case
    {
        int nMode, nBank, nSpan, bFarEnd;
    };
    const Case expected[4] = {{1, 1, 0, 0}, {2, 2, 0, 0}, {0, 1, 4, 1}, {0, 2, 4, 1}};
    for (int k = 0; k < 4; ++k)
    {
        const auto& p = m_System.Point(k);
        EXPECT_EQ(p.nMode, expected[k].nMode) << k;
        EXPECT_EQ(p.nBank, expected[k].nBank) << k;
        EXPECT_EQ(p.nSpan, expected[k].nSpan) << k;
        EXPECT_EQ(p.bFarEnd, expected[k].bFarEnd) << k;
        EXPECT_EQ(p.nCellCount, 1) << k;
    }
    EXPECT_EQ(m_System.GetBayCount(), 12);
    EXPECT_EQ(m_System.GetStoreStrategy(), 4);
    m_System.SetSpanCount(5);
    EXPECT_EQ(m_System.GetBayCount(), 12) << "the setter alone keeps the bay count";
    // The layout generators' hooks answer success and rebuild nothing.
    CGLElement& asElement = m_System;
    EXPECT_EQ(asElement.IsConcreteClass(), 1);
    EXPECT_EQ(asElement.InitializeDeviceLink(), 1);
    EXPECT_EQ(m_System.GetBayCount(), 12) << "the hooks keep the bay count";
    m_System.OnParametersChanged();
    EXPECT_EQ(m_System.GetBayCount(), 20);
    // Loads come by the points: a conveyor that leads onto the system itself finds no room.
    CGLElement* pLoad = Pallet(0, 0, 0);
    EXPECT_FLOAT_EQ(m_System.GetFreeRoom(nullptr, pLoad), 0.0f);
    EXPECT_FLOAT_EQ(m_System.PeekFreeRoom(nullptr), 0.0f);
    EXPECT_EQ(m_System.AddBox(pLoad), 0);
    // Its own action time is 0, kept by its record over the general 10 of an element.
    EXPECT_FLOAT_EQ(m_System.GetFreeRoomThrough(nullptr, pLoad), 0.0f);
    CGLLinearTrackSystem copy;
    copy.m_fRoomLength = 10.0f;
    EXPECT_EQ(LoadRecord(copy, StoreRecord(m_System)), 0u);
    EXPECT_FLOAT_EQ(copy.GetFreeRoomThrough(nullptr, pLoad), 0.0f);
}

TEST_F(LinearTrackSystemTest, ADoubleModeTrackServesTheLevelAboveAndDisplacesItsTrack)
{
    CGLLinearTrack low, high, top;
    for (CGLLinearTrack* p : {&low, &high, &top})
        p->SetDocument(&m_doc);
    m_System.AttachTrack(&high, 3);
    m_System.AttachTrack(&low, 2);
    low.SetDoubleMode(1);
    EXPECT_EQ(m_System.GetServingTrack(2), &low);
    EXPECT_EQ(m_System.GetServingTrack(3), &low);
    EXPECT_EQ(m_System.GetPlacedTrack(3), nullptr) << "the displaced track leaves the level";
    EXPECT_EQ(m_doc.m_RemovedLater, std::vector<CGLElement*>{&high});
    low.SetDoubleMode(0);
    EXPECT_EQ(m_System.GetServingTrack(3), nullptr);
    m_System.AttachTrack(&top, 60);
    top.SetDoubleMode(1);
    EXPECT_EQ(m_System.GetServingTrack(60), &top);
    for (CGLLinearTrack* p : {&low, &high, &top})
    {
        m_System.OnElementDeleted(p);
        p->SetParentLink(nullptr);
    }
}

TEST_F(LinearTrackSystemTest, UndoPutsShuttlesAndPointSectionsBackOnTheirLevels)
{
    CGLLinearTrack low, high, later;
    for (CGLLinearTrack* p : {&low, &high, &later})
        p->SetDocument(&m_doc);
    CTestPointSection section;
    m_System.AttachTrack(&high, 4);
    m_System.AttachTrack(&low, 2);
    low.SetDoubleMode(1);
    m_System.AttachPointSection(1, 5, &section);
    struct SCase
    {
        CGLElement* pChild;
        int nKind, nIndex;
    };
    const SCase cases[] = {
        {&low, CGLLinearTrackSystem::PLACE_TRACK, 1 + 3 * 64}, // level 2, also serving 3
        {&high, CGLLinearTrackSystem::PLACE_TRACK, 3},
        {&section, CGLLinearTrackSystem::PLACE_SECTION, 1 * 64 + 4},
    };
    for (const SCase& c : cases)
    {
        int nKind = -1, nIndex = -1;
        ASSERT_TRUE(m_System.FindChildPlace(c.pChild, &nKind, &nIndex));
        EXPECT_EQ(nKind, c.nKind);
        EXPECT_EQ(nIndex, c.nIndex);
        EXPECT_FALSE(m_System.InsertChildAt(c.pChild, nKind, nIndex)) << "held already";
        m_System.OnElementDeleted(c.pChild);
        EXPECT_FALSE(m_System.FindChildPlace(c.pChild, &nKind, &nIndex));
    }
    EXPECT_EQ(m_System.GetServingTrack(3), nullptr);
    // Meanwhile a shuttle in DoubleMode serves level 1 and 2; the restored one takes level 2.
    m_System.AttachTrack(&later, 1);
    later.SetDoubleMode(1);
    ASSERT_EQ(m_System.GetServingTrack(2), &later);
    for (const SCase& c : cases)
        EXPECT_TRUE(m_System.InsertChildAt(c.pChild, c.nKind, c.nIndex));
    EXPECT_EQ(later.GetDoubleModeFlag(), 0);
    EXPECT_EQ(m_System.GetServingTrack(1), &later);
    EXPECT_EQ(m_System.GetPlacedTrack(2), &low);
    EXPECT_EQ(m_System.GetServingTrack(2), &low);
    EXPECT_EQ(m_System.GetServingTrack(3), &low);
    EXPECT_EQ(m_System.GetPlacedTrack(4), &high);
    EXPECT_EQ(m_System.GetPointSection(1, 5), &section);
    CTestPointSection outside;
    EXPECT_FALSE(m_System.InsertChildAt(&outside, CGLLinearTrackSystem::PLACE_SECTION, 9 * 64));
    for (CGLLinearTrack* p : {&low, &high, &later})
    {
        m_System.OnElementDeleted(p);
        p->SetParentLink(nullptr);
    }
    m_System.OnElementDeleted(&section);
}

TEST_F(LinearTrackSystemTest, StoringPlacesPalletsInTheirRackAndTheResetEmptiesBoth)
{
    Build();
    CGLElement* own = Pallet(2, 5, 3);
    CGLElement* free = Pallet(1, 0, 0);
    ASSERT_TRUE(m_System.StoreInRack(own));
    EXPECT_FALSE(m_System.StoreInRack(free)) << "no reserver enabled a level for a search";
    m_System.GetRackArray()->SetLevelFlag(4, 1);
    ASSERT_TRUE(m_System.StoreInRack(free));
    EXPECT_EQ(free->GetLevel(), 4);
    EXPECT_EQ(m_System.GetRackList(2), CElementList{own});
    EXPECT_EQ(m_System.GetRackList(1), CElementList{free});
    EXPECT_EQ(m_System.GetRackArray()->GetLoadAt(2, 5, 3), own);
    EXPECT_EQ(own->GetParentDevice(), &m_System);
    EXPECT_EQ(m_System.GetLoadAtGlobal(2, 5, 3), own);
    EXPECT_FALSE(m_System.StoreInRack(Pallet(2, 5, 3))) << "the cell is taken";
    EXPECT_EQ(m_System.FindPalletByName(own->m_strName), own);
    m_System.ResetForRun();
    EXPECT_TRUE(m_System.GetRackList(1).empty());
    EXPECT_TRUE(m_System.GetRackList(2).empty());
    EXPECT_EQ(m_System.GetRackArray()->GetLoadAt(2, 5, 3), nullptr);
}

TEST_F(LinearTrackSystemTest, ShippingWorkStartsAsTrackAndSectionAdmitAndFailsBackToItsSender)
{
    Build();
    m_System.SetAutoMode(0);
    CGLElement* a = Pallet(1, 2, 1);
    CGLElement* b = Pallet(2, 3, 1);
    ASSERT_TRUE(m_System.StoreInRack(a));
    ASSERT_TRUE(m_System.StoreInRack(b));
    // An empty cell: returned at once.
    m_System.ReceiveTransportInstruction(ShipPallet(1, 9, 1));
    m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(HasSystemTrace("Shipping Error. ", 1, 12));
    ASSERT_EQ(m_Sender.m_Back.size(), 1u);
    EXPECT_EQ(m_Sender.m_Back[0]->GetCommand(), "SHIP_PALLET");
    // Two works on one level: the point admits one job (cell count 1), the second waits.
    m_System.ReceiveTransportInstruction(ShipPallet(a->GetBank(), a->GetBay(), 1));
    m_System.ReceiveTransportInstruction(ShipPallet(b->GetBank(), b->GetBay(), 1));
    m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(Jobs(1), 1);
    EXPECT_EQ(m_System.GetShipWorkList().size(), 1u);
    EXPECT_EQ(m_System.GetShippingList(1), CElementList{a});
    const CMessage* pJob = m_Tracks[0]->GetPlatform(0).queue.front();
    EXPECT_EQ(pJob->GetCommand(), "SHIPPING_FROM_RACK");
    EXPECT_EQ(pJob->GetStringParam("m_strInOutElementName"), "OUT_1");
    EXPECT_FLOAT_EQ(static_cast<float>(pJob->GetFloatParam("m_fZDestination")),
                    -m_System.GetRackArray()->GetCellPosition(1, 2, 1));
    EXPECT_NE(pJob->FindParam("ControlMessage"), nullptr);
    // The shuttle brings the first pallet out; once it has left the section the second work
    // starts.
    CElementList delivered;
    for (int i = 0; i < 3000 && !m_System.GetShipWorkList().empty(); ++i)
    {
        m_System.TransferStep(0.01f, 0, nullptr);
        for (auto& t : m_Tracks)
            t->TransferStep(0.01f, 0, nullptr);
        CElementList& held = m_Sections[0]->GetWorkList();
        if (!held.empty() && m_Tracks[0]->GetTrackState() == CGLLinearTrack::TRACK_IDLE)
        {
            delivered.insert(delivered.end(), held.begin(), held.end());
            held.clear();
        }
    }
    EXPECT_TRUE(m_System.GetShipWorkList().empty());
    EXPECT_EQ(delivered, CElementList{a});
    EXPECT_TRUE(m_System.GetShippingList(1).empty());
    EXPECT_EQ(m_System.GetShippingList(2), CElementList{b});

    // A foreign command is dropped; work of any element of the model goes back to it.
    auto* pOdd = new CMessage;
    pOdd->SetCommand("PAINT");
    m_System.ReceiveTransportInstruction(pOdd);
    CWorkSender stranger;
    stranger.m_strName = "STRANGER";
    m_doc.m_Elements.push_back(&stranger);
    CMessage* pStrange = ShipPallet(1, 12, 6);
    pStrange->SetSenderName("STRANGER");
    m_System.ReceiveTransportInstruction(pStrange);
    m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(HasSystemTrace(" : WorkList Message Deleted. ", 3, 3));
    ASSERT_EQ(stranger.m_Back.size(), 1u);
    EXPECT_EQ(stranger.m_Back[0]->GetIntParam("Bay"), 12);
    std::erase(m_doc.m_Elements, &stranger);
}

// A shipping section takes a pallet only when the smaller of its two room answers, its own and
// what lies beyond it, holds the pallet: on level 2 the section itself has 2.0 but only 0.5
// beyond it, so that pallet waits while the one of level 1 ships.
TEST_F(LinearTrackSystemTest, AShipmentStartsOnlyWhenTheSectionAndWhatLiesBeyondHaveRoom)
{
    class CBlockedBeyond : public CTestPointSection
    {
    public:
        float GetFreeRoomThrough(CGLElement*, CGLElement*) override { return 0.5f; }
    };
    Build(2);
    auto pBlocked = std::make_unique<CBlockedBeyond>();
    pBlocked->m_strName = "OUT_BLOCKED";
    pBlocked->m_fPositionY = -0.5f;
    m_System.AttachPointSection(1, 2, pBlocked.get());
    m_Sections.push_back(std::move(pBlocked));
    m_System.SetAutoMode(0);
    ASSERT_TRUE(m_System.StoreInRack(Pallet(1, 2, 1, 1.0f)));
    ASSERT_TRUE(m_System.StoreInRack(Pallet(1, 2, 2, 1.0f)));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 2, 1));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 2, 2));
    m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(Jobs(1), 1);
    EXPECT_EQ(Jobs(2), 0);
    ASSERT_EQ(m_System.GetShipWorkList().size(), 1u);
    EXPECT_EQ(m_System.GetShipWorkList().front()->GetIntParam("Level"), 2);
}

// A shipping section that reports no room is passed over, however near the cell it stands: the
// shipment goes to the farther section that has room.
TEST_F(LinearTrackSystemTest, AShippingSectionWithoutRoomIsPassedOver)
{
    Build(1);
    m_System.SetAutoMode(0);
    CGLElement* pPallet = StoredPallet();
    ASSERT_NE(pPallet, nullptr);
    const float fPos = CellPlace(pPallet);
    // Full as a point section is full: it holds its two loads.
    auto pFull = std::make_unique<CTestPointSection>();
    for (int i = 0; i < 2; ++i)
    {
        m_Loads.push_back(std::make_unique<CGLElement>());
        ASSERT_EQ(pFull->AddBox(m_Loads.back().get()), 1);
    }
    ASSERT_EQ(pFull->GetFreeRoom(nullptr, nullptr), 0.0f);
    pFull->m_strName = "OUT_FULL";
    pFull->m_fPositionY = fPos;
    m_System.AttachPointSection(1, 1, pFull.get());
    m_Sections.push_back(std::move(pFull));
    m_System.Point(3).nMode = CGLLinearTrackSystem::POINT_SHIPPING;
    auto pFar = std::make_unique<CTestPointSection>();
    pFar->m_strName = "OUT_FAR";
    pFar->m_fPositionY = fPos - 3.0f;
    m_System.AttachPointSection(3, 1, pFar.get());
    m_Sections.push_back(std::move(pFar));
    ASSERT_NO_FATAL_FAILURE(Ship(pPallet));
    EXPECT_EQ(FirstJobsSection(), "OUT_FAR");
}

// Of two shipping sections on the pallet's level the one standing nearer the pallet's cell gets
// the shipment, even when the other one's loading place at its far end lies nearer.
TEST_F(LinearTrackSystemTest, ShippingGoesToTheSectionStandingNearestTheCell)
{
    Build(1);
    m_System.SetAutoMode(0);
    CGLElement* pPallet = StoredPallet();
    ASSERT_NE(pPallet, nullptr);
    const float fPos = CellPlace(pPallet);
    // Point 1: one place, standing 1.0 from the cell.
    m_Sections[0]->m_fPositionY = fPos + 1.0f;
    // Point 3: five places of 1.0, standing 1.5 from the cell; its far-end place lies 0.5 from it.
    m_System.Point(3).nMode = CGLLinearTrackSystem::POINT_SHIPPING;
    m_System.Point(3).bFarEnd = 1;
    auto pFar = std::make_unique<CTestPointSection>();
    pFar->m_strName = "OUT_FAR";
    pFar->SetCellCount(5);
    pFar->m_fLength = 5.0f;
    pFar->m_fPositionY = fPos - 1.5f;
    ASSERT_FLOAT_EQ(pFar->GetEndPlaceY(true), fPos + 0.5f);
    m_System.AttachPointSection(3, 1, pFar.get());
    m_Sections.push_back(std::move(pFar));
    ASSERT_NO_FATAL_FAILURE(Ship(pPallet));
    EXPECT_EQ(FirstJobsSection(), "OUT_1");
}

// Pallets are shipped only into in/out sections of cells at a shipping point: a plain in/out
// section there, roomy as it is, gets no job and the work waits.
TEST_F(LinearTrackSystemTest, ShippingGoesOnlyToCellSections)
{
    Build(1, false);
    m_System.SetAutoMode(0);
    CGLElement* pPallet = Pallet(1, 2, 1);
    ASSERT_TRUE(m_System.StoreInRack(pPallet));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 2, 1));
    m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(Jobs(1), 0);
    EXPECT_EQ(m_System.GetShipWorkList().size(), 1u);
    EXPECT_TRUE(m_Sender.m_Back.empty());
}

// Work asking for an exit no reserver behind the shipping points knows waits without asking any
// in/out section for its room: a held section asked for input slides in.
TEST_F(LinearTrackSystemTest, WorkForAnUnknownExitLeavesTheShippingSectionsUnasked)
{
    class CCountingSection : public CTestPointSection
    {
    public:
        float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override
        {
            ++m_nAsked;
            return CTestPointSection::GetFreeRoom(pFrom, pLoad);
        }
        int m_nAsked = 0;
    };
    Build(1);
    auto pCounting = std::make_unique<CCountingSection>();
    CCountingSection* pSection = pCounting.get();
    pCounting->m_strName = "OUT_COUNTING";
    m_System.AttachPointSection(1, 1, pCounting.get());
    m_Sections.push_back(std::move(pCounting));
    ASSERT_EQ(m_System.GetPointSection(1, 1), pSection);
    m_System.SetAutoMode(0);
    ASSERT_TRUE(m_System.StoreInRack(Pallet(1, 2, 1)));
    for (const char* pszField : {"Exit", "m_strIOSecitionName"})
    {
        CMessage* pWork = ShipPallet(1, 2, 1);
        pWork->SetStringParam(pszField, "NO_SUCH_PORT");
        m_System.ReceiveTransportInstruction(pWork);
        m_System.TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pSection->m_nAsked, 0) << pszField;
        EXPECT_EQ(Jobs(1), 0) << pszField;
        EXPECT_TRUE(m_Sender.m_Back.empty()) << pszField;
    }
    EXPECT_EQ(m_System.GetShipWorkList().size(), 2u);
}

TEST_F(LinearTrackSystemTest, InOrderModeHoldsBackLaterWorkAndAStoringJobDeletedWithoutSection)
{
    Build(2);
    m_System.SetAutoMode(0);
    m_System.SetShipInOrder(1);
    CGLElement* a = Pallet(1, 1, 1);
    CGLElement* b = Pallet(1, 2, 1);
    CGLElement* c = Pallet(1, 1, 2);
    for (CGLElement* p : {a, b, c})
        ASSERT_TRUE(m_System.StoreInRack(p));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 1, 1));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 2, 1));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 1, 2));
    m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(Jobs(1), 1);
    EXPECT_EQ(Jobs(2), 0) << "the waiting work on level 1 stops the list";
    m_System.SetShipInOrder(0);
    m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(Jobs(2), 1);

    // A storing job for a section the system does not have joins the shipping work and is
    // deleted there by the step, as any work of an unknown command word.
    auto* pStore = new CMessage;
    pStore->SetSenderName("CONTROLLER");
    pStore->SetIntParam("m_nMessageType", 2);
    pStore->SetStringParam("m_strDestinationElementName", "NO_SUCH_SECTION");
    m_System.ReceiveTransportInstruction(pStore);
    // The name found in no point is traced with the bounds searched (every point and level).
    ASSERT_FALSE(m_doc.m_Trace.empty());
    EXPECT_EQ(m_doc.m_Trace.back().m_strText,
              " nPos=-1 Level=-1 wkPosMax=4 wkLevelMax=6 arrived at here.");
    EXPECT_EQ(m_doc.m_Trace.back().m_nSeverity, 1);
    EXPECT_EQ(m_doc.m_Trace.back().m_nKind, 12);
    EXPECT_FALSE(HasTrace(" : WorkList Message Deleted. "));
    m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(HasTrace(" : WorkList Message Deleted. "));
    EXPECT_TRUE(m_Sender.m_Back.empty());
}

// In keep-order mode the pallets sent to a shipping point leave its sections in the order they
// were sent: a later one waits while an earlier one is still queued; the head goes and leaves
// the queue. Loads elsewhere, and every load without the mode, go at once.
TEST_F(LinearTrackSystemTest, InOrderModeLetsShippedPalletsLeaveTheirSectionsInTheirSendingOrder)
{
    Build(2);
    m_System.SetAutoMode(0);
    m_System.SetShipInOrder(1);
    CGLElement* a = Pallet(1, 2, 1);
    CGLElement* b = Pallet(1, 2, 2);
    CGLElement* elsewhere = Pallet(0, 0, 0);
    for (CGLElement* p : {a, b})
        ASSERT_TRUE(m_System.StoreInRack(p));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 2, 1));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 2, 2));
    m_System.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(Jobs(1), 1);
    ASSERT_EQ(Jobs(2), 1);
    // Both delivered, the later one first: it stands in the section of level 2.
    a->SetParentLink(m_Sections[0].get());
    b->SetParentLink(m_Sections[1].get());
    EXPECT_EQ(m_System.TakeQueueTurn(elsewhere), 1) << "not in a section of a shipping point";
    struct SCase
    {
        CGLElement* pLoad;
        int nTurn;
    };
    const SCase cases[] = {{b, 0}, {a, 1}, {a, 1}, {b, 1}, {b, 1}};
    for (const SCase& c : cases)
        EXPECT_EQ(m_System.TakeQueueTurn(c.pLoad), c.nTurn) << c.pLoad->m_strName;
    m_System.SetShipInOrder(0);
    EXPECT_EQ(m_System.TakeQueueTurn(b), 1);
}

// Clearing the racks in a run takes out what they store, but the pallets that already stand in
// the sections of their shipping point keep their sending order: the one sent second, put into
// its section first, still waits for the one sent first.
TEST_F(LinearTrackSystemTest, ClearingTheRacksKeepsTheTurnsOfPalletsAlreadyAtTheirPoint)
{
    Build(2);
    m_System.SetAutoMode(0);
    m_System.SetShipInOrder(1);
    CGLElement* a = Pallet(1, 2, 1);
    CGLElement* b = Pallet(1, 2, 2);
    CGLElement* stored = Pallet(2, 3, 1);
    for (CGLElement* p : {a, b, stored})
        ASSERT_TRUE(m_System.StoreInRack(p));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 2, 1));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 2, 2));
    m_System.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(m_System.GetShippingList(1), (CElementList{a, b}));
    // Each shuttle takes its pallet out and puts it into its level's section, the later first.
    for (const auto& [p, nLevel] : {std::pair{b, 2}, std::pair{a, 1}})
    {
        ASSERT_EQ(m_System.TakeFromRack(p), p);
        ASSERT_EQ(m_System.PutToPointSection(p, nLevel, "OUT_" + std::to_string(nLevel)), 1);
    }
    auto* pClear = new CMessage;
    pClear->SetCommand("ClearPalletFromRack");
    m_System.ExecuteCommand(pClear);
    EXPECT_TRUE(m_System.GetRackList(2).empty());
    EXPECT_EQ(stored->GetParentDevice(), nullptr);
    struct SCase
    {
        CGLElement* pLoad;
        int nTurn;
    };
    for (const SCase& c : {SCase{b, 0}, SCase{a, 1}, SCase{b, 1}})
        EXPECT_EQ(m_System.TakeQueueTurn(c.pLoad), c.nTurn) << c.pLoad->m_strName;
}

TEST_F(LinearTrackSystemTest, AutoModeShipsOnePalletPerIntervalFromTheFullerRackAfterTheStart)
{
    Build(2);
    m_System.SetShippingStartTime(100.0f);
    m_System.SetShippingInterval(10.0f);
    CGLElement* a = Pallet(1, 1, 1);
    CGLElement* b = Pallet(2, 1, 1);
    CGLElement* c = Pallet(2, 2, 2);
    for (CGLElement* p : {a, b, c})
        ASSERT_TRUE(m_System.StoreInRack(p));
    auto at = [&](double dSeconds) { m_doc.m_SimulationTime = CDateTime(dSeconds / 86400.0); };
    at(50.0);
    for (int i = 0; i < 200; ++i)
        m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(Jobs(1) + Jobs(2), 0) << "nothing before the start time";
    at(150.0);
    for (int i = 0; i < 99; ++i)
        m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(Jobs(1) + Jobs(2), 0);
    m_System.TransferStep(0.11f, 0, nullptr);
    // Bank 2 is fuller: its first pallet (level 1) goes first.
    EXPECT_EQ(m_System.GetShippingList(2), CElementList{b});
    EXPECT_FLOAT_EQ(m_System.GetShippingTimer(), 0.0f);
    for (int i = 0; i < 101; ++i)
        m_System.TransferStep(0.1f, 0, nullptr);
    // Banks tie at one each: bank 1's pallet is on level 1, which is shipping; it waits and
    // nothing else of bank 1 can go.
    EXPECT_TRUE(m_System.GetShippingList(1).empty());
    EXPECT_EQ(m_System.GetRackList(1), CElementList{a});
    // The interval is used up but nothing could go: the timer keeps its count, so the pallet
    // goes in the first sub-step after its level's shipment has left, not an interval later.
    EXPECT_GE(m_System.GetShippingTimer(), 10.0f);
    ASSERT_EQ(m_System.TakeFromRack(b), b);
    m_System.TransferStep(0.01f, 0, nullptr);
    EXPECT_EQ(m_System.GetShippingList(1), CElementList{a});
    EXPECT_FLOAT_EQ(m_System.GetShippingTimer(), 0.0f);
}

TEST_F(LinearTrackSystemTest, RecordRoundTripsWithItsStockAndReadsANewerVersionAsItsOwn)
{
    m_System.SetJobArea("AREA_7");
    m_System.SetFirstBank(3);
    m_System.SetShipInOrder(1);
    m_System.SetStoreStrategy(0);
    m_System.Point(2).nMode = 2;
    m_System.Point(2).nCellCount = 3;
    m_System.SetRackSeparation(2.6f);
    const std::vector<std::uint8_t> bytes = StoreRecord(m_System);
    CGLLinearTrackSystem copy;
    EXPECT_EQ(LoadRecord(copy, bytes), 0u);
    EXPECT_EQ(copy.GetJobArea(), "AREA_7");
    EXPECT_EQ(copy.GetFirstBank(), 3);
    EXPECT_EQ(copy.GetShipInOrder(), 1);
    EXPECT_EQ(copy.GetStoreStrategy(), 0);
    EXPECT_EQ(copy.GetRackArray()->GetSearchMode(), 0);
    EXPECT_EQ(copy.Point(2).nMode, 2);
    EXPECT_EQ(copy.Point(2).nCellCount, 3);
    EXPECT_FLOAT_EQ(copy.GetRackSeparation(), 2.6f);
    EXPECT_EQ(copy.GetPalletDrawMode(), 1);

    CArchive base;
    m_System.CGLElement::Serialize(base);
    std::vector<std::uint8_t> newer = bytes;
    newer[base.GetBuffer().size()] = 17;
    CGLLinearTrackSystem later;
    EXPECT_EQ(LoadRecord(later, newer), 0u);
    EXPECT_EQ(later.GetJobArea(), "AREA_7");
    EXPECT_EQ(later.GetShipInOrder(), 1);
    EXPECT_EQ(later.Point(2).nCellCount, 3);
    EXPECT_EQ(later.GetPalletDrawMode(), 1);
}

namespace
{
// A system record of version v written field by field as that version stored it, every plain
// field with a value of its own (numbered from 101), so a field read from another's place or
// under another version shows in what the system keeps. The rack is 2 banks of 5 spans of 4
// cells on 6 levels; every reference is none and every list empty.
// Given, pIn and pOut are the sections of the two old section tables at levels 1 and 2.
std::vector<std::uint8_t> NumberedSystemRecord(int v, int nPalletsVisible = 1,
                                               CGLElement* pIn = nullptr,
                                               CGLElement* pOut = nullptr)
{
    CGLLinearTrackSystem system;
    system.SetPalletsVisible(nPalletsVisible);
    CNumberedFields w;
    CArchive& ar = w.Archive();
    system.CGLElement::Serialize(ar);
    const CElementList noLoads;
    const std::vector<CMessage*> noMessages;
    const int nEntries = v < 8 ? 20 : 60;
    w.Value(v);
    // The two old section tables and the tracks, level by level.
    for (int i = 0; i < nEntries; ++i)
    {
        ar.WriteObject(i == 0 ? pIn : nullptr);
        ar.WriteObject(i == 1 ? pOut : nullptr);
        w.None(1);
    }
    w.Floats(6);
    if (v < 7)
        w.Floats(3); // colour 1
    w.Floats(19);
    for (int n : {5, 4, 6}) // spans, cells of a span, levels
        w.Value(n);
    w.Ints(); // bay count
    w.Value(2);
    for (int k = 0; k < 2; ++k)
        ar.WriteObjectList(noLoads); // shipping lists
    for (int k = 0; k < 2; ++k)
        ar.WriteObjectList(noMessages); // reports, updates
    if (v >= 3)
    {
        w.Ints(4);            // point modes
        w.None(5 * nEntries); // point sections, serving tracks
    }
    if (v >= 4)
        w.Ints(3 * 4); // bank, span, far end of each point
    if (v >= 5)
        w.Ints();
    if (v >= 6)
        ar.WriteObjectList(noMessages); // shipping work
    if (v >= 9)
        w.Ints(4); // point cell counts
    if (v >= 10)
    {
        ar << std::string("AREA_9");
        w.Ints();
    }
    if (v >= 11)
        w.Ints();
    if (v >= 12)
        w.Ints(2);
    if (v >= 13)
        w.Ints();
    if (v >= 14)
    {
        w.Ints();
        for (int k = 0; k < 4; ++k)
            ar.WriteObjectList(noLoads); // point queues
    }
    if (v >= 15)
        w.Ints();
    if (v >= 16)
        ar.WriteObjectList(noLoads); // the rack's loads
    return ar.GetBuffer();
}

// Each property of the class list as "name unit-kind TYPE value".
std::vector<std::string> PropertyLines(CGLElement& element)
{
    std::vector<std::string> lines;
    for (CGLElementParamProperty* p : GetClassProperties(&element))
    {
        CMessageParam param;
        p->GetValueToParam(&element, p->GetName(), param);
        lines.push_back(p->GetName() + " " + std::to_string(p->GetUnitKind()) + " " +
                        param.GetType() + " " + param.GetString());
    }
    return lines;
}
} // namespace

TEST(LinearTrackSystemRecord, EveryVersionOfTheRecordReadsAsItAlwaysDid)
{
    // By version, from 1, four to a line.
    const std::uint64_t aDigests[] = {
        3644527594016100772ull,  3644527594016100772ull,  9117269443111964781ull,
        8246922813319978941ull,  7428481264702771396ull,  7428481264702771396ull,
        2057462194908741111ull,  2057462194908741111ull,  7762911340882941367ull,
        6098172214389614217ull,  9129041178349718932ull,  9328009741570382685ull,
        1363387842502807889ull,  12200323008653327600ull, 11930710080174471763ull,
        11930710080174471763ull,
    };
    static_assert(std::size(aDigests) == 16);
    // The fields of the record a property does not show, by the numbers the current version's
    // record gave them: a field read into its neighbour's place is written back there as well,
    // which the fingerprints alone would not tell.
    {
        CGLLinearTrackSystem system;
        ASSERT_EQ(LoadRecord(system, NumberedSystemRecord(16)), 0u);
        EXPECT_FLOAT_EQ(system.GetShippingTimer(), 124 * 0.125f);
        EXPECT_EQ(system.GetBayCount(), 126);
        EXPECT_EQ(system.GetBankCount(), 2);
        EXPECT_EQ(system.Point(0).nMode, 127);
        EXPECT_EQ(system.Point(3).nMode, 130);
        EXPECT_EQ(std::tuple(system.Point(0).nBank, system.Point(0).nSpan, system.Point(0).bFarEnd),
                  std::tuple(131, 132, 133));
        EXPECT_EQ(system.Point(0).nCellCount, 144);
        EXPECT_EQ(system.GetAutoMode(), 143);
        EXPECT_EQ(system.GetFirstBank(), 148);
        EXPECT_EQ(system.GetLocationFlags(), 151);
        EXPECT_EQ(system.GetStoreStrategy(), 152);
        EXPECT_EQ(system.GetShipInOrder(), 153);
        EXPECT_EQ(system.GetPalletDrawMode(), 154);
    }
    for (int v = 1; v <= 16; ++v)
    {
        SCOPED_TRACE(v);
        const std::vector<std::uint8_t> bytes = NumberedSystemRecord(v);
        CGLLinearTrackSystem system;
        EXPECT_EQ(LoadRecord(system, bytes), 0u);
        const std::vector<std::uint8_t> again = StoreRecord(system);
        if (v == 16)
        {
            EXPECT_EQ(again, bytes);
        }
        EXPECT_EQ(RecordDigest(again), aDigests[v - 1]);
    }
}

// PalletsVisible is kept in the record; a record older than the draw mode draws its pallets
// only when it was set.
// Records before the point tables held the entry and exit sections in two tables of their own:
// read, they are the sections of the storing and the shipping point at their levels.
TEST(LinearTrackSystemRecord, AnOldRecordsSectionsBecomeThoseOfTheFirstTwoPoints)
{
    CGLIOSection2 in, out;
    in.m_strName = "IN_1";
    out.m_strName = "OUT_2";
    for (int v : {1, 2})
    {
        SCOPED_TRACE(v);
        CGLLinearTrackSystem system;
        LoadRecord(system, NumberedSystemRecord(v, 1, &in, &out), true);
        for (int nPoint = 0; nPoint < CGLLinearTrackSystem::POINTS; ++nPoint)
            for (int nLevel = 1; nLevel <= 2; ++nLevel)
            {
                CGLElement* p = system.GetPointSection(nPoint, nLevel);
                const char* pszWanted = nPoint == 0 && nLevel == 1   ? "IN_1"
                                        : nPoint == 1 && nLevel == 2 ? "OUT_2"
                                                                     : nullptr;
                SCOPED_TRACE(nPoint * 10 + nLevel);
                if (pszWanted == nullptr)
                {
                    EXPECT_EQ(p, nullptr);
                }
                else
                {
                    ASSERT_NE(p, nullptr);
                    EXPECT_EQ(p->m_strName, pszWanted);
                }
            }
    }
}

TEST(LinearTrackSystemRecord, PalletsVisibleIsSavedAndDecidesTheDrawModeOfOldRecords)
{
    for (const int nVisible : {0, 1})
    {
        SCOPED_TRACE(nVisible);
        CGLLinearTrackSystem old;
        ASSERT_EQ(LoadRecord(old, NumberedSystemRecord(14, nVisible)), 0u);
        EXPECT_EQ(old.GetPalletsVisible(), nVisible);
        EXPECT_EQ(old.GetPalletDrawMode(), nVisible);

        CGLLinearTrackSystem system;
        system.SetPalletsVisible(nVisible);
        system.SetPalletDrawMode(2);
        CGLLinearTrackSystem copy;
        copy.SetPalletsVisible(1 - nVisible);
        ASSERT_EQ(LoadRecord(copy, StoreRecord(system)), 0u);
        EXPECT_EQ(copy.GetPalletsVisible(), nVisible);
        EXPECT_EQ(copy.GetPalletDrawMode(), 2) << "a newer record keeps its own draw mode";
    }
}

TEST(LinearTrackSystemRecord, EachPropertyReadsTheFieldItsRecordFilled)
{
    CGLLinearTrackSystem system;
    ASSERT_EQ(LoadRecord(system, NumberedSystemRecord(16)), 0u);
    // The element's own fields keep the values its record gave them; the unit kinds are those
    // of the display units (2 a length, 1 a speed, 3 a time).
    const char* const aLines[] = {
        "PositionX 2 FLOAT 0.000000",
        "PositionY 2 FLOAT 0.000000",
        "PositionZ 2 FLOAT 0.000000",
        "RotationX 0 FLOAT 0.000000",
        "RotationY 0 FLOAT 0.000000",
        "RotationZ 0 FLOAT 0.000000",
        "Length 2 FLOAT 13.125000",
        "Height 2 FLOAT 13.000000",
        "Width 2 FLOAT 13.250000",
        "Power 0 BOOL TRUE",
        "Lock 0 BOOL FALSE",
        "Visible 0 BOOL TRUE",
        "Color1R 0 FLOAT 0.200000",
        "Color1G 0 FLOAT 0.400000",
        "Color1B 0 FLOAT 0.800000",
        "Layer 0 INTEGER 1",
        "RackSeparation 2 FLOAT 13.375000",
        "BarDiameter 2 FLOAT 13.625000",
        "Rack1stLevelHeight 2 FLOAT 13.500000",
        "Speed 1 FLOAT 12.625000",
        "AutoMode 0 BOOL TRUE",
        "DoryLength 2 FLOAT 13.750000",
        "DoryHeight 2 FLOAT 13.875000",
        "DoryWidth 2 FLOAT 14.000000",
        "DoryPlatformLength 2 FLOAT 14.125000",
        "RailLength 2 FLOAT 14.250000",
        "RailBarHeight 2 FLOAT 14.500000",
        "RailBarWidth 2 FLOAT 14.625000",
        "RailWidth 2 FLOAT 14.375000",
        "RailPosition 2 FLOAT 14.750000",
        "RailLevelPosition 2 FLOAT 14.875000",
        "DoryTakeTime 3 FLOAT 15.250000",
        "DoryPutTime 3 FLOAT 15.375000",
        "SpanCount 0 INTEGER 5",
        "SpanCellCount 0 INTEGER 4",
        "LevelCount 0 INTEGER 6",
        "ShippingStartTime 3 FLOAT 15.000000",
        "ShippingInterval 3 FLOAT 15.125000",
        "PalletsVisible 0 BOOL TRUE",
        "JobArea 0 STRING AREA_9",
    };
    EXPECT_EQ(JoinLines(PropertyLines(system)), JoinLines(aLines));
}

namespace
{
// A document that keeps the trace texts of its elements.
class CTracingDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int, int, const CGLElement*) override
    {
        m_Texts.push_back(strText);
    }
    std::vector<std::string> m_Texts;
};

CMessageParam* SubMessageItem(const CMessage& message)
{
    auto* p = new CMessageParam;
    p->SetType(CMessageParam::TYPE_SUBMESSAGE);
    p->SetSubMessage(&message);
    return p;
}

CMessage* Command(const std::string& strCommand)
{
    auto* p = new CMessage;
    p->SetCommand(strCommand);
    return p;
}
} // namespace

TEST(LinearTrackSystemCommands, LoadCommandsListsValuesAndGivenBackShipments)
{
    CTracingDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
    doc.AddElement(pSystem, true);
    const std::size_t nBefore = doc.GetElements().size();
    // AddBox: the system takes no loose box, which leaves at the end of the step.
    pSystem->ExecuteCommand(Command("AddBox"));
    ASSERT_EQ(doc.GetElements().size(), nBefore + 1);
    EXPECT_EQ(doc.GetRemovalQueue(), CElementList{doc.GetElements().back()});
    // AddPallet: the pallet stays, in no rack.
    pSystem->ExecuteCommand(Command("AddPallet"));
    EXPECT_EQ(doc.GetElements().size(), nBefore + 2);
    EXPECT_EQ(doc.GetRemovalQueue().size(), 1u);
    EXPECT_TRUE(pSystem->GetRackList(1).empty());
    // A command list inside a command list: both racks get their pallet.
    auto* pInner = Command("CommandList");
    CMessage rack2;
    rack2.SetCommand("AddPalletToRack2");
    rack2.SetIntParam("Bank", 2);
    rack2.SetIntParam("Bay", 3);
    rack2.SetIntParam("Level", 4);
    pInner->AddListParamItem("CommandList", "Item", SubMessageItem(rack2));
    CMessage rack1;
    rack1.SetCommand("AddPalletToRack1");
    rack1.SetIntParam("Bank", 1);
    rack1.SetIntParam("Bay", 1);
    rack1.SetIntParam("Level", 1);
    auto* pOuter = Command("CommandList");
    pOuter->AddListParamItem("CommandList", "Item", SubMessageItem(rack1));
    pOuter->AddListParamItem("CommandList", "Item", SubMessageItem(*pInner));
    delete pInner;
    pSystem->ExecuteCommand(pOuter);
    ASSERT_EQ(pSystem->GetRackList(1).size(), 1u);
    ASSERT_EQ(pSystem->GetRackList(2).size(), 1u);
    EXPECT_EQ(pSystem->GetRackList(2).front()->GetLevel(), 4);
    // A pallet for a cell that is taken stays in the model, in no rack.
    const std::size_t nWithRacks = doc.GetElements().size();
    auto* pTaken = Command("AddPalletToRack1");
    pTaken->SetIntParam("Bank", 1);
    pTaken->SetIntParam("Bay", 1);
    pTaken->SetIntParam("Level", 1);
    pSystem->ExecuteCommand(pTaken);
    EXPECT_EQ(doc.GetElements().size(), nWithRacks + 1);
    EXPECT_EQ(doc.GetRemovalQueue().size(), 1u) << "only the box";
    EXPECT_EQ(pSystem->GetRackList(1).size(), 1u);
    // SetValue of Power alone switches it and answers nothing.
    auto* pPower = Command("SetValue");
    pPower->SetBoolParam("Power", 0);
    pSystem->ExecuteCommand(pPower);
    EXPECT_TRUE(pSystem->IsPowerOff());
    // A shipment given back without its work is only traced.
    pSystem->ExecuteCommand(Command("SHIPPING_FROM_RACK"));
    EXPECT_EQ(doc.m_Texts.back(), "Shipping Error. ");
    // Subscriptions: a known report event is kept, an unknown one is not; ResetMessage drops them.
    auto* pReport = Command("SetReportEvent");
    pReport->SetEventName("FinishStoring");
    pSystem->ExecuteCommand(pReport);
    auto* pOdd = Command("SetReportEvent");
    pOdd->SetEventName("Sunrise");
    pSystem->ExecuteCommand(pOdd);
    EXPECT_EQ(pSystem->GetReportCount(), 1);
    pSystem->ExecuteCommand(Command("ResetMessage"));
    EXPECT_EQ(pSystem->GetReportCount(), 0);
    // ClearPalletFromRack empties both racks; their pallets leave the model at the step's end.
    const CElementList stored = {pSystem->GetRackList(1).front(), pSystem->GetRackList(2).front()};
    const std::size_t nModel = doc.GetElements().size();
    pSystem->ExecuteCommand(Command("ClearPalletFromRack"));
    EXPECT_TRUE(pSystem->GetRackList(1).empty());
    EXPECT_TRUE(pSystem->GetRackList(2).empty());
    EXPECT_EQ(pSystem->GetRackArray()->GetLoadAt(1, 1, 1), nullptr);
    EXPECT_EQ(pSystem->GetRackArray()->GetLoadAt(2, 3, 4), nullptr);
    ASSERT_EQ(doc.GetElements().size(), nModel) << "still in the model during the step";
    for (CGLElement* p : stored)
    {
        EXPECT_NE(std::find(doc.GetRemovalQueue().begin(), doc.GetRemovalQueue().end(), p),
                  doc.GetRemovalQueue().end());
        EXPECT_EQ(p->GetParentDevice(), nullptr);
    }
    doc.CloseDocument();
}

TEST_F(LinearTrackSystemTest, StockFileLinesAndCellsAddressedByGlobalBank)
{
    Build();
    ASSERT_TRUE(m_System.StoreInRack(Pallet(1, 1, 1)));
    EXPECT_FALSE(m_System.ReadStockFile("/nonexistent/stock.txt"));
    EXPECT_TRUE(HasTrace("/nonexistent/stock.txt."));
    EXPECT_EQ(m_System.GetRackList(1).size(), 1u) << "a file that does not open clears nothing";
    // A file that is there but may not be read does not open either: reported by its name
    // (a system message), not as a read error.
    const std::string strLocked = ::testing::TempDir() + "lts_stock_locked.txt";
    if (std::FILE* f = std::fopen(strLocked.c_str(), "wb"))
    {
        std::fputs("A\t2\n", f);
        std::fclose(f);
        std::filesystem::permissions(strLocked, std::filesystem::perms::none);
        std::FILE* pProbe = std::fopen(strLocked.c_str(), "rb");
        if (pProbe == nullptr) // an administrator reads every file
        {
            m_doc.m_Trace.clear();
            EXPECT_FALSE(m_System.ReadStockFile(strLocked));
            ASSERT_EQ(m_doc.m_Trace.size(), 1u);
            EXPECT_EQ(m_doc.m_Trace[0].m_strText, strLocked + ".");
            EXPECT_EQ(m_doc.m_Trace[0].m_nKind, 12);
            EXPECT_EQ(m_System.GetRackList(1).size(), 1u);
        }
        else
            std::fclose(pProbe);
        std::filesystem::permissions(strLocked, std::filesystem::perms::owner_all);
        std::remove(strLocked.c_str());
    }
    const std::string strPath = ::testing::TempDir() + "lts_stock.txt";
    {
        std::FILE* f = std::fopen(strPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Saved by an editor that puts a byte-order mark in front.
        std::fputs("\xEF\xBB\xBF"
                   "A\t2\t1\t1\t1\r\nA\t0\t1\t2\t3\r\nA\n\nA\t-1\nA\t4\t1\t1\t1\nB\t0\t1\t1\t3\n"
                   "C\t2\t1\t1\t2",
                   f);
        std::fclose(f);
    }
    // Two pieces a pallet: "A 2" makes one pallet for its cell; "A 4" makes two for the same,
    // taken cell, and both go; C is no product.
    CTobrelProduct product;
    product.m_strCode = "A";
    product.m_nPiecesPerBox = 2;
    AddTobrelProduct(product);
    m_doc.m_Trace.clear();
    EXPECT_TRUE(m_System.ReadStockFile(strPath));
    ClearTobrelProducts();
    std::vector<std::string> errors;
    for (const auto& t : m_doc.m_Trace)
        if (t.m_strText.ends_with("LoadZaiko Error. "))
            errors.push_back(t.m_strText);
    EXPECT_EQ(errors, (std::vector<std::string>{"A LoadZaiko Error. ", "A\t-1 LoadZaiko Error. ",
                                                "A\t4\t1\t1\t1 LoadZaiko Error. ",
                                                "C\t2\t1\t1\t2 LoadZaiko Error. "}));
    ASSERT_EQ(m_System.GetRackList(1).size(), 1u) << "the racks were emptied first";
    auto* pStocked = dynamic_cast<CTobrelPallet*>(m_System.GetRackList(1).front());
    ASSERT_NE(pStocked, nullptr);
    EXPECT_EQ(pStocked->GetTotalQuantity(), 2);
    EXPECT_EQ(std::vector<int>({pStocked->GetBank(), pStocked->GetBay(), pStocked->GetLevel()}),
              std::vector<int>({1, 1, 1}));
    EXPECT_EQ(m_doc.m_RemovedLater.size(), 2u);
    // The pallets belong to the test, not to the stand-in document.
    auto dropStockPallets = [this]
    {
        m_doc.m_RemovedLater.clear();
        for (CGLElement* p : std::vector<CGLElement*>(m_doc.m_Elements))
            if (dynamic_cast<CTobrelPallet*>(p) != nullptr)
            {
                m_System.OnElementDeleted(p);
                std::erase(m_doc.m_Elements, p);
                delete p;
            }
    };
    dropStockPallets();
    // A last line without a line end is read whole: the level at the very end of the file.
    {
        std::FILE* f = std::fopen(strPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("A\t2\t2\t7\t3", f);
        std::fclose(f);
    }
    AddTobrelProduct(product);
    EXPECT_TRUE(m_System.ReadStockFile(strPath));
    ClearTobrelProducts();
    std::remove(strPath.c_str());
    ASSERT_EQ(m_System.GetRackList(2).size(), 1u);
    CGLElement* pLast = m_System.GetRackList(2).front();
    EXPECT_EQ(std::vector<int>({pLast->GetBank(), pLast->GetBay(), pLast->GetLevel()}),
              std::vector<int>({2, 7, 3}));
    dropStockPallets();
    // A count far beyond what the racks hold (a mistyped count) is a bad line: its cell gets its
    // pallet, and no more pallets are made than the racks could ever take.
    AddTobrelProduct(product);
    m_doc.m_Trace.clear();
    m_System.ReadStockText("A\t2000000000\t2\t3\t4");
    ClearTobrelProducts();
    EXPECT_EQ(m_doc.m_Trace.back().m_strText, "A\t2000000000\t2\t3\t4 LoadZaiko Error. ");
    ASSERT_EQ(m_System.GetRackList(2).size(), 1u);
    EXPECT_EQ(m_System.GetLoadAtGlobal(2, 3, 4), m_System.GetRackList(2).front());
    EXPECT_LE(m_doc.m_RemovedLater.size(), 2u * 12u * 60u);
    dropStockPallets();

    // Global banks: counted from the first bank, whatever their parity.
    for (int nFirst : {1, 3})
    {
        m_System.SetFirstBank(nFirst);
        CGLElement* a = Pallet(0, 0, 0);
        CGLElement* b = Pallet(0, 0, 0);
        ASSERT_TRUE(m_System.StoreAtCell(a, nFirst, 2, 2));
        ASSERT_TRUE(m_System.StoreAtCell(b, nFirst + 1, 2, 2));
        EXPECT_EQ(m_System.GetRackList(1).back(), a);
        EXPECT_EQ(m_System.GetRackList(2).back(), b);
        EXPECT_FALSE(m_System.StoreAtCell(Pallet(0, 0, 0), nFirst + 2, 3, 2));
        EXPECT_EQ(m_System.GetLoadAtGlobal(nFirst + 1, 2, 2), b);
        EXPECT_TRUE(m_System.IsValidCell(nFirst, 0, 0));
        EXPECT_FALSE(m_System.IsValidCell(nFirst - 1, 1, 1));
        m_System.ClearRacks(1);
    }
    // Claims: a reserved load cannot be claimed with reserve, and is left alone without.
    m_System.SetFirstBank(1);
    m_System.SetJobArea("A1");
    CGLElement* c = Pallet(0, 0, 0);
    c->SetBarCode("BC-7");
    ASSERT_TRUE(m_System.StoreAtCell(c, 2, 4, 5));
    EXPECT_FALSE(m_System.ClaimCell("B9", 2, 4, 5, 1));
    EXPECT_TRUE(m_System.ClaimCell("A1", 2, 4, 5, 1));
    EXPECT_FALSE(m_System.ClaimCell("A1", 2, 4, 5, 1));
    EXPECT_TRUE(m_System.ClaimCell("A1", 2, 4, 5, 0));
    EXPECT_EQ(c->GetFlagWord(0), 1u);
    std::string strArea;
    int g = 0, y = 0, l = 0;
    EXPECT_FALSE(m_System.FindPalletByBarCode("BC-7", &strArea, &g, &y, &l, 1));
    EXPECT_TRUE(m_System.FindPalletByBarCode("BC-7", &strArea, &g, &y, &l, 0));
    EXPECT_EQ(std::make_tuple(strArea, g, y, l), std::make_tuple(std::string("A1"), 2, 4, 5));
    float L = 0, W = 0, H = 0;
    EXPECT_TRUE(m_System.GetCellSize("A1", 2, 0, 0, L, W, H));
    EXPECT_FALSE(m_System.GetCellSize("A1", 3, 0, 0, L, W, H));
}

// A rack array that no reserver has prepared leaves every level out of its search: a load that
// lacks its bank, bay or level finds no cell, while a fully addressed one gets its cell while
// that is free.
TEST_F(LinearTrackSystemTest, AnUnpreparedRackStoresOnlyFullyAddressedLoads)
{
    Build();
    const int partial[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 3}, {1, 2, 0}, {2, 0, 4}};
    for (const auto& c : partial)
        EXPECT_FALSE(m_System.StoreInRack(Pallet(c[0], c[1], c[2])))
            << c[0] << "-" << c[1] << "-" << c[2];
    EXPECT_TRUE(m_System.GetRackList(1).empty());
    EXPECT_TRUE(m_System.GetRackList(2).empty());
    CGLElement* p = Pallet(2, 3, 4);
    ASSERT_TRUE(m_System.StoreInRack(p));
    EXPECT_EQ(m_System.GetRackList(2), CElementList{p});
    EXPECT_EQ(m_System.GetLoadAtGlobal(2, 3, 4), p);
    EXPECT_FALSE(m_System.StoreInRack(Pallet(2, 3, 4))) << "the cell is taken";
}

// Claims by flag mask and the barcode search, by global bank: bank 1's list is searched before
// bank 2's, a reserving search passes over reserved pallets, and a search that finds nothing
// clears every answer.
TEST_F(LinearTrackSystemTest, ClaimsByMaskAndBarcodeSearchAnswerByGlobalBank)
{
    Build();
    m_System.SetJobArea("A1");
    m_System.SetFirstBank(5);
    CGLElement* pFar = Pallet(0, 0, 0);
    CGLElement* pNear = Pallet(0, 0, 0);
    pFar->SetBarCode("BC");
    pNear->SetBarCode("BC");
    ASSERT_TRUE(m_System.StoreAtCell(pFar, 6, 2, 3));
    ASSERT_TRUE(m_System.StoreAtCell(pNear, 5, 4, 1));

    // Asked as any element is asked for the load at a cell.
    CGLElement& element = m_System;
    EXPECT_EQ(element.FindCellObject("B1", 6, 2, 3, 0), nullptr);
    EXPECT_EQ(element.FindCellObject("A1", 5, 2, 3, 0), nullptr);
    EXPECT_EQ(element.FindCellObject("A1", 6, 2, 3, 0), pFar);
    EXPECT_EQ(pFar->GetFlagWord(0), 0u);
    EXPECT_EQ(element.FindCellObject("A1", 6, 2, 3, 6), pFar);
    EXPECT_EQ(pFar->GetFlagWord(0), 6u);
    EXPECT_EQ(element.FindCellObject("A1", 6, 2, 3, 2), nullptr);
    EXPECT_EQ(pFar->GetFlagWord(0), 6u);

    std::string strArea;
    int g = 0, y = 0, l = 0;
    using SCell = std::tuple<std::string, int, int, int>;
    ASSERT_TRUE(m_System.FindPalletByBarCode("BC", &strArea, &g, &y, &l, 1));
    EXPECT_EQ(SCell(strArea, g, y, l), SCell("A1", 5, 4, 1));
    EXPECT_EQ(pNear->GetFlagWord(0), 1u);
    ASSERT_TRUE(m_System.FindPalletByBarCode("BC", &strArea, &g, &y, &l, 1));
    EXPECT_EQ(SCell(strArea, g, y, l), SCell("A1", 6, 2, 3));
    EXPECT_EQ(pFar->GetFlagWord(0), 7u);
    EXPECT_FALSE(m_System.FindPalletByBarCode("BC", &strArea, &g, &y, &l, 1));
    EXPECT_EQ(SCell(strArea, g, y, l), SCell("", 0, 0, 0));
    ASSERT_TRUE(m_System.FindPalletByBarCode("BC", &strArea, &g, &y, &l, 0));
    EXPECT_EQ(SCell(strArea, g, y, l), SCell("A1", 5, 4, 1));
    EXPECT_FALSE(m_System.FindPalletByBarCode("XX", &strArea, &g, &y, &l, 0));
    EXPECT_EQ(SCell(strArea, g, y, l), SCell("", 0, 0, 0));
}

// Stored pallets give their stock rows, completed with the system's area, the pallet's global
// cell, its barcode, destination, sorting code and route, and its kind; a load without units
// gives none.
TEST_F(LinearTrackSystemTest, StoredPalletsGiveStockRowsWithTheirCells)
{
    Build();
    m_System.SetJobArea("A1");
    m_System.SetFirstBank(3);
    ASSERT_TRUE(m_System.StoreAtCell(Pallet(0, 0, 0), 3, 1, 1));
    std::vector<std::vector<std::string>> rows;
    EXPECT_FALSE(m_System.CollectLoadRecords(rows));
    EXPECT_TRUE(rows.empty());

    CGLPallet pallet;
    pallet.m_strBarCode = "PB-1";
    pallet.m_strDestination = "D-9";
    pallet.SetShiwakeCode("S-3");
    pallet.SetRoute("R-2");
    CGLBoxOfCarton carton;
    carton.SetProductCode("P01");
    carton.SetQuantity(7);
    pallet.m_WorkList.push_back(&carton);
    ASSERT_TRUE(m_System.StoreAtCell(&pallet, 4, 2, 3));
    EXPECT_TRUE(m_System.CollectLoadRecords(rows));
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_GE(rows[0].size(), 13u);
    EXPECT_EQ(rows[0][0], "P01");
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 3, rows[0].begin() + 7),
              (std::vector<std::string>{"A1", "04", "02", "03"}));
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 8, rows[0].begin() + 13),
              (std::vector<std::string>{"PB-1", "D-9", "S-3", "R-2", "2"}));
    m_System.OnElementDeleted(&pallet);
    pallet.SetParentLink(nullptr);
    pallet.m_WorkList.clear();
}

TEST_F(LinearTrackSystemTest, ProductCountSkipsReservedPalletsAndGroupCellsAreListed)
{
    Build();
    m_System.SetJobArea("A1");
    m_System.SetFirstBank(3);
    // Stored cartons count their own pieces.
    CGLBoxOfCarton first, second, reserved;
    const int anQuantity[3] = {7, 5, 100};
    CGLBoxOfCarton* apStored[3] = {&first, &second, &reserved};
    for (int i = 0; i < 3; ++i)
    {
        apStored[i]->SetProductCode("P01");
        apStored[i]->SetQuantity(anQuantity[i]);
    }
    first.SetLoadText2("G1");
    reserved.SetLoadText2("G1");
    reserved.SetFlagWord(0, 1u);
    ASSERT_TRUE(m_System.StoreAtCell(&first, 4, 2, 3));
    ASSERT_TRUE(m_System.StoreAtCell(&second, 3, 1, 1));
    ASSERT_TRUE(m_System.StoreAtCell(&reserved, 3, 5, 2));
    std::vector<std::string> list;
    EXPECT_EQ(m_System.CountProduct("P01", "", "", list), 12);
    EXPECT_EQ(list, (std::vector<std::string>{"A1-03-01-01", "A1-04-02-03"}));
    EXPECT_EQ(m_System.CountProduct("P02", "", "", list), 0);
    m_System.BuildLocationNameList("G1", list);
    EXPECT_EQ(list, (std::vector<std::string>{"01-05-02", "02-02-03"}));
    for (CGLBoxOfCarton* p : apStored)
    {
        m_System.OnElementDeleted(p);
        p->SetParentLink(nullptr);
    }
}

// SHIP_BYCODE takes the customer pallet of the item with the fewest pieces that still has the
// count (bank 1 first on a tie); the work's attributes go onto the pallet it ships.
TEST_F(LinearTrackSystemTest, ShippingByCodeTakesTheLeastSufficientPalletAndCopiesTheWork)
{
    Build();
    struct SStored
    {
        const char* pszCode;
        int nPieces, nBank, nBay;
    };
    const SStored stored[] = {{"X", 10, 1, 1}, {"X", 6, 2, 2}, {"X", 6, 1, 3}, {"Y", 3, 1, 4}};
    std::vector<CTobrelPallet*> pallets;
    for (const SStored& s : stored)
    {
        auto p = std::make_unique<CTobrelPallet>();
        p->m_strName = std::string("CP_") + std::to_string(pallets.size());
        p->SetProductCode(s.pszCode);
        p->SetTotalQuantity(s.nPieces);
        p->m_fLength = 0.8f;
        p->SetBank(s.nBank);
        p->SetBay(s.nBay);
        p->SetLevel(1);
        pallets.push_back(p.get());
        m_Loads.push_back(std::move(p));
        EXPECT_EQ(pallets.back()->GetHolderName(), "UNKNOWN");
        ASSERT_TRUE(m_System.StoreInRack(pallets.back()));
        EXPECT_EQ(pallets.back()->GetHolderName(), "LTS_1") << "the system holds it";
    }
    EXPECT_EQ(m_System.FindPalletByCode("X", 5), pallets[2]);
    EXPECT_EQ(m_System.FindPalletByCode("X", 7), pallets[0]);
    EXPECT_EQ(m_System.FindPalletByCode("X", 11), nullptr);
    EXPECT_EQ(m_System.FindPalletByCode("Z", 0), nullptr);
    // Other devices ask the warehouse base for the pieces of that choice.
    CTobrelAutoWH& warehouse = m_System;
    const std::tuple<const char*, int, int> counts[] = {
        {"X", 5, 6}, {"X", 7, 10}, {"X", 11, 0}, {"Y", 0, 3}, {"Z", 0, 0}};
    for (const auto& [pszCode, nLeast, nPieces] : counts)
        EXPECT_EQ(warehouse.GetStockCount(pszCode, nLeast), nPieces) << pszCode << " " << nLeast;
    EXPECT_TRUE(m_System.IsKindOf(RUNTIME_CLASS(CTobrelAutoWH)));

    // The work's pick list replaces the instructions the chosen customer pallet held.
    auto* pOld = new CMessage;
    pOld->SetCommand("OLD");
    pallets[2]->ReceiveTransportInstruction(pOld);
    auto* pWork = new CMessage;
    pWork->SetCommand("SHIP_BYCODE");
    pWork->SetSenderName("CONTROLLER");
    pWork->SetStringParam("Code", "X");
    pWork->SetIntParam("Count", 5);
    pWork->SetStringParam("m_strBarcode", "B-7");
    for (const char* psz : {"PICK_A", "PICK_B"})
    {
        CMessage item;
        item.SetCommand(psz);
        pWork->AddListParamItem("PickList", "Item", SubMessageItem(item));
    }
    m_System.ReceiveTransportInstruction(pWork);
    m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(m_System.GetShippingList(1), CElementList{pallets[2]});
    EXPECT_EQ(pallets[2]->GetBarCode(), "B-7");
    std::vector<std::string> picks;
    for (const CMessage* p : pallets[2]->GetInstructions())
        picks.push_back(p->GetCommand());
    EXPECT_EQ(picks, (std::vector<std::string>{"PICK_A", "PICK_B"}));

    // A load of the rack takes group, purpose, batch, sequence, depalletizing count and the
    // batch-last mark from its SHIP_PALLET work.
    auto pLoad = std::make_unique<CGLPallet>();
    CGLPallet* pPallet = pLoad.get();
    pPallet->m_strName = "PL";
    pPallet->m_fLength = 0.8f;
    pPallet->SetBank(2);
    pPallet->SetBay(5);
    pPallet->SetLevel(2);
    m_Loads.push_back(std::move(pLoad));
    ASSERT_TRUE(m_System.StoreInRack(pPallet));
    CMessage* pShip = ShipPallet(2, 5, 2);
    pShip->SetStringParam("m_strGroup", "G9");
    pShip->SetIntParam("m_nPurpose", 2);
    pShip->SetStringParam("BatchID", "B1");
    pShip->SetStringParam("SeqID", "S1");
    pShip->SetIntParam("m_nDepalltizeCount", 4);
    pShip->SetBoolParam("bBatchLast", true);
    m_System.ReceiveTransportInstruction(pShip);
    m_System.TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(m_System.GetShippingList(2), CElementList{pPallet});
    EXPECT_EQ(pPallet->GetLoadText2(), "G9");
    EXPECT_EQ(pPallet->m_nPurpose, 2);
    EXPECT_EQ(pPallet->GetBatchID(), "B1");
    EXPECT_EQ(pPallet->GetSeqID(), "S1");
    EXPECT_EQ(pPallet->GetDepalletizeCount(), 4);
    EXPECT_EQ(pPallet->IsLoadMark1(), 1);
}

// Work by item code goes back to its sender, traced, when no customer pallet of the item holds
// the count; a pallet holding exactly the count is enough and ships.
TEST_F(LinearTrackSystemTest, ItemWorkGoesBackWhenNoPalletHoldsTheCountAndShipsOneHoldingJustIt)
{
    Build(1);
    m_System.SetAutoMode(0);
    auto pOwned = std::make_unique<CTobrelPallet>();
    CTobrelPallet* pPallet = pOwned.get();
    pPallet->m_strName = "CP_X";
    pPallet->SetProductCode("X");
    pPallet->SetTotalQuantity(6);
    pPallet->m_fLength = 0.8f;
    pPallet->SetBank(1);
    pPallet->SetBay(2);
    pPallet->SetLevel(1);
    m_Loads.push_back(std::move(pOwned));
    ASSERT_TRUE(m_System.StoreInRack(pPallet));
    auto byCode = [](const char* pszCode, int nCount)
    {
        auto* p = new CMessage;
        p->SetCommand("SHIP_BYCODE");
        p->SetSenderName("CONTROLLER");
        p->SetStringParam("Code", pszCode);
        p->SetIntParam("Count", nCount);
        return p;
    };
    const struct
    {
        const char* pszCode;
        int nCount;
    } refused[] = {{"X", 7}, {"Z", 1}};
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.pszCode);
        m_doc.m_Trace.clear();
        m_Sender.m_Back.clear();
        m_System.ReceiveTransportInstruction(byCode(c.pszCode, c.nCount));
        m_System.TransferStep(0.1f, 0, nullptr);
        EXPECT_TRUE(HasSystemTrace("Shipping Error. ", 1, 12));
        ASSERT_EQ(m_Sender.m_Back.size(), 1u);
        EXPECT_EQ(m_Sender.m_Back[0]->GetCommand(), "SHIP_BYCODE");
        EXPECT_EQ(m_Sender.m_Back[0]->GetStringParam("Code"), c.pszCode);
        EXPECT_TRUE(m_System.GetShipWorkList().empty());
        EXPECT_EQ(m_System.GetRackList(1), CElementList{pPallet}) << "the pallet stays stored";
        EXPECT_EQ(Jobs(1), 0);
    }
    m_Sender.m_Back.clear();
    m_System.ReceiveTransportInstruction(byCode("X", 6));
    m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_TRUE(m_Sender.m_Back.empty());
    EXPECT_TRUE(m_System.GetShipWorkList().empty());
    EXPECT_EQ(m_System.GetShippingList(1), CElementList{pPallet});
    ASSERT_EQ(Jobs(1), 1);
    EXPECT_EQ(
        m_Tracks[0]->GetPlatform(0).queue.front()->GetStringParam("m_strDestinationElementName"),
        "CP_X");
}

TEST_F(LinearTrackSystemTest, LocationLinesInBothForms)
{
    m_System.SetJobArea("A1");
    m_System.SetSpanCount(1);
    m_System.SetSpanCellCount(1);
    m_System.SetLevelCount(1);
    m_System.OnParametersChanged();
    std::string strOut;
    m_System.WriteLocationLines("STOCKA1", strOut, 0);
    EXPECT_EQ(strOut, "A1-01-01-01, STOCKA1\nA1-02-01-01, STOCKA1\n");
    strOut.clear();
    m_System.WriteLocationLines("STOCKA1", strOut, 1);
    const std::size_t nAt = strOut.find(",STOCKA1,,01,1,0,0,0,1,");
    EXPECT_EQ(strOut.rfind(",A1-01-01-01,STOCKA1,,01,1,0,0,0,1,", nAt), 0u) << strOut;
    EXPECT_EQ(std::count(strOut.begin(), strOut.end(), '\n'), 2);
}

TEST_F(LinearTrackSystemTest, TheDefaultOutputIsTheFirstPortOfTheReserverBehindTheShippingPoints)
{
    Build(2);
    m_System.Point(1).nMode = 2;
    EXPECT_EQ(m_System.FindReserverPort(1), nullptr); // no reserver behind the point
    CGLReserver reserver;
    CGLIOSection2 port;
    port.m_strName = "PORT_A";
    port.SetDirection(1);
    ASSERT_TRUE(reserver.AttachSection(&port));
    CGLElement lift;
    lift.SetParentLink(&reserver);
    m_Sections.front()->m_pNextDevice = &lift;
    EXPECT_EQ(m_System.FindReserverPort(1), &port);
    EXPECT_EQ(m_System.FindReserverPort(0), nullptr); // no storing point
    EXPECT_TRUE(m_System.HasReserverPort("PORT_A", 1));
    EXPECT_FALSE(m_System.HasReserverPort("PORT_B", 1));
    m_Sections.front()->m_pNextDevice = nullptr;
    reserver.OnElementDeleted(&port);
    port.SetParentLink(nullptr);
}

TEST_F(LinearTrackSystemTest, AReserverGetsCellsOnlyOnTheLevelsItFeeds)
{
    Build();
    CGLReserver reserver;
    std::vector<std::unique_ptr<CGLElement>> feeders;
    std::vector<std::unique_ptr<CTestPointSection>> entries;
    for (int l = 1; l <= 6; ++l)
    {
        entries.push_back(std::make_unique<CTestPointSection>());
        entries.back()->m_strName = "IN_" + std::to_string(l);
        m_System.AttachPointSection(0, l, entries.back().get());
        if (l <= 3)
        {
            feeders.push_back(std::make_unique<CGLElement>());
            feeders.back()->SetParentLink(&reserver);
            entries.back()->m_pPreviousDevice = feeders.back().get();
        }
    }
    for (int i = 0; i < 40; ++i)
    {
        CGLElement* p = Pallet(0, 0, 0);
        const int nIndex = m_System.AssignCellForReserver(&reserver, p);
        if (nIndex < 0)
        {
            EXPECT_GE(i, 3 * 2 * 9) << "cells of levels 1 to 3 ran out early";
            break;
        }
        EXPECT_LE(nIndex, 2);
        EXPECT_EQ(p->GetLevel(), nIndex + 1);
        EXPECT_EQ(m_System.GetRackArray()->GetLoadAt(p->GetBank(), p->GetBay(), p->GetLevel()), p);
    }
    // A load of another reserver finds no level.
    CGLReserver other;
    EXPECT_EQ(m_System.AssignCellForReserver(&other, Pallet(0, 0, 0)), -1);
    for (auto& p : entries)
    {
        p->m_pPreviousDevice = nullptr;
        m_System.OnElementDeleted(p.get());
    }
    for (auto& p : feeders)
        p->SetParentLink(nullptr);
}

// A load a reserver asks a cell for again (its exit could not take it) holds one cell, not one
// for every asking: the cell it was given before is given up first.
TEST_F(LinearTrackSystemTest, AReserverAskingAgainForALoadLeavesItOneCell)
{
    Build();
    CGLReserver reserver;
    CGLElement feeder;
    feeder.SetParentLink(&reserver);
    CTestPointSection entry;
    entry.m_strName = "IN_1";
    m_System.AttachPointSection(0, 1, &entry);
    entry.m_pPreviousDevice = &feeder;
    CGLElement* p = Pallet(0, 0, 0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_System.AssignCellForReserver(&reserver, p), 0);
        p->SetLocation(0, 0, 0); // as the reserver does before asking afresh
    }
    CElementList held;
    m_System.GetRackArray()->CollectLoads(held);
    EXPECT_EQ(held, CElementList{p});
    // Asked again as it is, its bank read as a global one of another system's: no cell is found,
    // and it keeps the one it held.
    m_System.SetFirstBank(3);
    p->SetLocation(0, 0, 0);
    ASSERT_EQ(m_System.AssignCellForReserver(&reserver, p), 0);
    const std::tuple<int, int, int> cell(p->GetBank(), p->GetBay(), p->GetLevel());
    EXPECT_EQ(m_System.AssignCellForReserver(&reserver, p), -1);
    EXPECT_EQ(std::make_tuple(p->GetBank(), p->GetBay(), p->GetLevel()), cell);
    EXPECT_EQ(m_System.GetRackArray()->GetLoadAt(p->GetBank(), p->GetBay(), p->GetLevel()), p);
    held.clear();
    m_System.GetRackArray()->CollectLoads(held);
    EXPECT_EQ(held, CElementList{p});
    entry.m_pPreviousDevice = nullptr;
    m_System.OnElementDeleted(&entry);
    feeder.SetParentLink(nullptr);
}
// A reserver whose output sections feed the system's storing point lets the system choose the
// level of a load it takes over. The systems it asks are those its sections fed when the run
// started: the document's start-of-run call collects them.
TEST_F(LinearTrackSystemTest, AReserverTakesTheLevelsOfTheSystemItFeedsFromTheRunsStart)
{
    Build();
    CGLReserver reserver;
    reserver.m_strName = "RESERVER";
    CGLIOSection2 in;
    in.m_strName = "R_IN";
    in.SetDirection(0);
    ASSERT_TRUE(reserver.AttachSection(&in));
    std::vector<std::unique_ptr<CGLIOSection2>> outs;
    std::vector<std::unique_ptr<CTestPointSection>> entries;
    for (int l = 1; l <= 3; ++l)
    {
        outs.push_back(std::make_unique<CGLIOSection2>());
        outs.back()->m_strName = "R_OUT_" + std::to_string(l);
        outs.back()->SetDirection(1);
        ASSERT_TRUE(reserver.AttachSection(outs.back().get()));
        entries.push_back(std::make_unique<CTestPointSection>());
        entries.back()->m_strName = "IN_" + std::to_string(l);
        m_System.AttachPointSection(0, l, entries.back().get());
        entries.back()->m_pPreviousDevice = outs.back().get();
        outs.back()->m_pNextDevice = entries.back().get();
    }
    CGLElement* pLoad = Pallet(0, 0, 0);
    pLoad->SetParentLink(&in);
    auto offer = [&]
    {
        EXPECT_EQ(reserver.GetFreeRoom(&in, pLoad), 0.0f);
        for (int i = 0; i < 2000 && reserver.GetPhase() != CGLReserver::PHASE_AT_STATION; ++i)
            reserver.TransferStep(0.05f, 0, nullptr);
        return reserver.AddBoxFrom(pLoad, &in);
    };
    // Before the run has started the reserver knows no system: the load stays in its section.
    EXPECT_EQ(offer(), 0);
    EXPECT_EQ(pLoad->GetParentDevice(), &in);
    reserver.OnSimulationStart();
    ASSERT_EQ(offer(), 1);
    ASSERT_GE(pLoad->GetLevel(), 1);
    ASSERT_LE(pLoad->GetLevel(), 3);
    EXPECT_EQ(reserver.GetCarriedLoad(), pLoad);
    EXPECT_EQ(reserver.GetExitSection(),
              outs[static_cast<std::size_t>(pLoad->GetLevel() - 1)].get());
    reserver.OnElementDeleted(pLoad);
    pLoad->SetParentLink(nullptr);
    for (auto& p : entries)
    {
        p->m_pPreviousDevice = nullptr;
        m_System.OnElementDeleted(p.get());
    }
    for (auto& p : outs)
    {
        p->m_pNextDevice = nullptr;
        reserver.OnElementDeleted(p.get());
        p->SetParentLink(nullptr);
    }
    reserver.OnElementDeleted(&in);
    in.SetParentLink(nullptr);
}

// A load addressed to a cell the system cannot give is stored anywhere the reserver feeds, its
// old location cleared, unless the reserver keeps locations: then it stays in its section with
// its location as it was.
TEST_F(LinearTrackSystemTest, AReserverKeepsOrClearsTheLocationOfALoadWithNoCellOnItsLevel)
{
    Build();
    std::vector<std::unique_ptr<CTestPointSection>> entries;
    for (int l = 1; l <= 3; ++l)
    {
        entries.push_back(std::make_unique<CTestPointSection>());
        m_System.AttachPointSection(0, l, entries.back().get());
    }
    for (const int bKeep : {0, 1})
    {
        SCOPED_TRACE(bKeep);
        CGLReserver reserver;
        reserver.SetKeepLocation(bKeep);
        CGLIOSection2 in;
        in.SetDirection(0);
        ASSERT_TRUE(reserver.AttachSection(&in));
        std::vector<std::unique_ptr<CGLIOSection2>> outs;
        for (int l = 1; l <= 3; ++l)
        {
            outs.push_back(std::make_unique<CGLIOSection2>());
            outs.back()->SetDirection(1);
            ASSERT_TRUE(reserver.AttachSection(outs.back().get()));
            CGLElement* pEntry = entries[static_cast<std::size_t>(l - 1)].get();
            pEntry->m_pPreviousDevice = outs.back().get();
            outs.back()->m_pNextDevice = pEntry;
        }
        reserver.OnSimulationStart();
        CGLElement* pLoad = Pallet(99, 2, 2); // a bank the system does not have
        pLoad->SetParentLink(&in);
        EXPECT_EQ(reserver.GetFreeRoom(&in, pLoad), 0.0f);
        for (int i = 0; i < 2000 && reserver.GetPhase() != CGLReserver::PHASE_AT_STATION; ++i)
            reserver.TransferStep(0.05f, 0, nullptr);
        const int bTaken = reserver.AddBoxFrom(pLoad, &in);
        if (bKeep)
        {
            EXPECT_EQ(bTaken, 0);
            EXPECT_EQ(pLoad->GetParentDevice(), &in);
            EXPECT_EQ(std::vector<int>({pLoad->GetBank(), pLoad->GetBay(), pLoad->GetLevel()}),
                      std::vector<int>({99, 2, 2}));
        }
        else
        {
            ASSERT_EQ(bTaken, 1);
            EXPECT_EQ(reserver.GetCarriedLoad(), pLoad);
            ASSERT_GE(pLoad->GetLevel(), 1);
            ASSERT_LE(pLoad->GetLevel(), 3);
            EXPECT_EQ(reserver.GetExitSection(),
                      outs[static_cast<std::size_t>(pLoad->GetLevel() - 1)].get());
            reserver.OnElementDeleted(pLoad);
            m_System.OnElementDeleted(pLoad);
        }
        pLoad->SetParentLink(nullptr);
        for (auto& p : entries)
            p->m_pPreviousDevice = nullptr;
        for (auto& p : outs)
        {
            p->m_pNextDevice = nullptr;
            reserver.OnElementDeleted(p.get());
            p->SetParentLink(nullptr);
        }
        reserver.OnElementDeleted(&in);
        in.SetParentLink(nullptr);
    }
    for (auto& p : entries)
        m_System.OnElementDeleted(p.get());
}

TEST_F(LinearTrackSystemTest, PointSectionsArePlacedAtTheirSpanAndASeventhTrackIsRefused)
{
    CGLIOSection2 entry; // a section without cells
    ASSERT_TRUE(m_System.HasFreePointLevel(1));
    ASSERT_TRUE(m_System.AttachPointSectionOfKind(&entry, 1));
    EXPECT_EQ(m_System.GetPointSection(0, 1), &entry);
    EXPECT_FLOAT_EQ(entry.GetLocalX(), -1.15f);
    EXPECT_FLOAT_EQ(entry.m_fPositionY, 0.6f);
    EXPECT_FLOAT_EQ(entry.GetLocalRotationZ(), 180.0f);
    EXPECT_FLOAT_EQ(entry.m_fPositionZ, 0.25f);
    EXPECT_EQ(entry.GetParentDevice(), &m_System);
    CGLIOSection2 exit;
    ASSERT_TRUE(m_System.AttachPointSectionOfKind(&exit, 2));
    EXPECT_FLOAT_EQ(exit.GetLocalX(), 1.15f);
    EXPECT_FLOAT_EQ(exit.GetLocalRotationZ(), 0.0f);
    EXPECT_FALSE(m_System.AttachPointSectionOfKind(&exit, 0)) << "no point of kind 0 is used";

    std::vector<std::unique_ptr<CGLLinearTrack>> tracks;
    for (int i = 0; i < 7; ++i)
    {
        tracks.push_back(std::make_unique<CGLLinearTrack>());
        EXPECT_EQ(m_System.AttachTrack(tracks.back().get()), i < 6 ? 1 : 0) << i;
    }
    EXPECT_EQ(tracks[5]->m_nLevel, 6);
    EXPECT_FLOAT_EQ(tracks[5]->m_fPositionZ, 5.25f);
    EXPECT_FLOAT_EQ(tracks[0]->GetCarriagePosition(), 0.6f);
    EXPECT_EQ(tracks[6]->GetParentDevice(), nullptr);
    for (auto& p : tracks)
    {
        m_System.OnElementDeleted(p.get());
        p->SetParentLink(nullptr);
    }
    for (CGLElement* p : {static_cast<CGLElement*>(&entry), static_cast<CGLElement*>(&exit)})
    {
        m_System.OnElementDeleted(p);
        p->SetParentLink(nullptr);
    }
}

// Span counts typed out of what a model can hold are held at its bounds, so the model saved with
// them opens again (it was refused as damaged, and everything in it was lost).
TEST(LinearTrackSystemRecord, SpanCountsTypedOutOfRangeStillLetTheSavedModelOpen)
{
    const struct
    {
        const char* pszName;
        const char* pszText;
        int nSpans, nCells;
    } aCases[] = {
        {"SpanCount", "-2", 0, 4},
        {"SpanCount", "20000", 10000, 4},
        {"SpanCellCount", "-1", 3, 0},
        {"SpanCellCount", "10001", 3, 10000},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszName) + "=" + c.pszText);
        CQoremuDoc doc;
        auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
        doc.AddElement(pSystem, true);
        CGLElementParamProperty* p = FindPropertyByName(pSystem, c.pszName);
        ASSERT_NE(p, nullptr);
        p->FromString(pSystem, c.pszText, "");
        CQoremuDoc reopened;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, reopened, strError)) << strError;
        auto* pRead = dynamic_cast<CGLLinearTrackSystem*>(reopened.FindElementByName("LTS_1"));
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->GetSpanCount(), c.nSpans);
        EXPECT_EQ(pRead->GetSpanCellCount(), c.nCells);
        reopened.CloseDocument();
        doc.CloseDocument();
    }
}

TEST(LinearTrackSystemRemoval, RemovingTheSystemTakesItsShuttlesSectionsAndPalletsAlong)
{
    CQoremuDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
    doc.AddElement(pSystem, true);
    auto* pTrack = new CGLLinearTrack(0.0f, 0.0f, 0.0f, "LINEAR_TRACK_1", 2, &doc);
    doc.AddElement(pTrack, true);
    ASSERT_TRUE(pSystem->AttachTrack(pTrack));
    auto* pSection = new CTestPointSection;
    pSection->m_strName = "IN_1";
    pSection->SetDocument(&doc);
    doc.AddElement(pSection, true);
    ASSERT_TRUE(pSystem->AttachPointSectionOfKind(pSection, 1));
    auto* pRack = new CMessage;
    pRack->SetCommand("AddPalletToRack1");
    pRack->SetIntParam("Bank", 1);
    pRack->SetIntParam("Bay", 2);
    pRack->SetIntParam("Level", 1);
    pSystem->ExecuteCommand(pRack);
    ASSERT_EQ(pSystem->GetRackList(1).size(), 1u);
    // A pallet deleted on its own leaves the racks and the rack array.
    CGLElement* pPallet = pSystem->GetRackList(1).front();
    doc.RemoveElement(pPallet, 1);
    EXPECT_TRUE(pSystem->GetRackList(1).empty());
    EXPECT_EQ(pSystem->GetRackArray()->GetLoadAt(1, 2, 1), nullptr);
    doc.RemoveElement(pSystem, 1);
    EXPECT_TRUE(doc.GetElements().empty());
    doc.CloseDocument();
}

namespace
{
// The reserver command on a selected system: a reserver behind each used point, every level's
// point section linked to a section of the reserver, one more on its other side.
TEST(LinearTrackSystemReservers, TheCommandBuildsAReserverBehindEachUsedPointOnce)
{
    CQoremuDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
    doc.AddElement(pSystem, true);
    pSystem->m_fRotationZ = 90.0f;
    doc.SelectElement(pSystem);
    doc.SetActiveLayers(0x30u); // layers 5 and 6 shown: new elements go to layer 5
    ASSERT_TRUE(doc.OnCreationCommand(33755));
    std::vector<CGLReserver*> reservers;
    for (CGLElement* p : doc.GetElements())
        if (auto* pReserver = dynamic_cast<CGLReserver*>(p))
            reservers.push_back(pReserver);
    ASSERT_EQ(reservers.size(), 2u);
    for (CGLReserver* pReserver : reservers)
        EXPECT_EQ(pReserver->GetLayer(), 0x10u);
    const int nLevels = pSystem->GetLevelCount();
    EXPECT_EQ(doc.GetElementCount(), 1u + 2u + 2u * nLevels + 2u * (nLevels + 1u));
    for (int nPoint = 0; nPoint < 2; ++nPoint)
    {
        const bool bStoring = pSystem->Point(nPoint).nMode == CGLLinearTrackSystem::POINT_STORING;
        for (int l = 1; l <= nLevels; ++l)
        {
            CGLElement* pSection = pSystem->GetPointSection(nPoint, l);
            ASSERT_NE(pSection, nullptr) << nPoint << " " << l;
            CGLElement* pPort = bStoring ? pSection->m_pPreviousDevice : pSection->m_pNextDevice;
            ASSERT_NE(pPort, nullptr);
            EXPECT_EQ(pPort->GetParentDevice(), reservers[static_cast<std::size_t>(nPoint)]);
            EXPECT_EQ(bStoring ? pPort->m_pNextDevice : pPort->m_pPreviousDevice, pSection);
        }
        const CGLReserver* pReserver = reservers[static_cast<std::size_t>(nPoint)];
        EXPECT_FLOAT_EQ(pReserver->GetCraneHeight(), nLevels * pSystem->GetCellHeight());
        // Storing point 0 turns -90 from the system, shipping point 1 +90.
        EXPECT_FLOAT_EQ(pReserver->m_fRotationZ, bStoring ? 0.0f : 180.0f);
    }
    EXPECT_TRUE(pSystem->CheckPointReserver(0));
    EXPECT_TRUE(pSystem->CheckPointReserver(2)) << "an unused point needs none";
    const std::size_t nElements = doc.GetElementCount();
    ASSERT_TRUE(doc.OnCreationCommand(33755));
    EXPECT_EQ(doc.GetElementCount(), nElements) << "a second use makes none";

    // A point section linked to anything but a reserver leaves the model.
    CGLElement* pSection = pSystem->GetPointSection(1, 2);
    CGLElement* pPort = pSection->m_pNextDevice;
    auto* pOther = new CGLElement;
    pOther->SetDocument(&doc);
    doc.AddElement(pOther, true);
    pPort->m_pPreviousDevice = nullptr;
    pSection->m_pNextDevice = pOther;
    EXPECT_TRUE(pSystem->CheckPointReserver(1)) << "the other levels still have theirs";
    EXPECT_EQ(pSystem->GetPointSection(1, 2), nullptr);
    EXPECT_EQ(doc.GetElementCount(), nElements);
}
// The reserver command on a turned, moved system with all four points used: each point's
// sections stand at their span's end, and its reserver stands behind the first level's section,
// turned by the point's kind and side, sized from the rack cells.
TEST(LinearTrackSystemReservers, EachPointsSectionsAndReserverStandWhereThePointSays)
{
    CQoremuDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
    pSystem->SetLocalX(10.0f);
    pSystem->m_fPositionY = 5.0f;
    pSystem->m_fRotationZ = 90.0f;
    pSystem->SetLevelCount(3);
    pSystem->Point(1).nCellCount = 2;
    pSystem->Point(2) = {CGLLinearTrackSystem::POINT_STORING, 1, 3, 1, 1};
    pSystem->Point(3) = {CGLLinearTrackSystem::POINT_SHIPPING, 2, 3, 1, 1};
    doc.AddElement(pSystem, true);
    doc.SelectElement(pSystem);
    ASSERT_TRUE(doc.OnCreationCommand(33755));
    struct SCase
    {
        float fSectionX, fSectionY, fSectionTurn, fSectionLength;
        int nMode;
        float fX, fY, fTurn; // the reserver
    };
    // Defaults: cells of 1 m, spans of 4 cells, rows 2.3 m apart; the system turned 90 degrees
    // (radians with pi as 3.14159) at (10, 5).
    const SCase cases[4] = {
        {-1.15f, 0.6f, 180.0f, 1.0f, 0, 11.75f, 6.15f, 0.0f},
        {1.15f, 1.1f, 180.0f, 2.0f, 1, 12.75f, 3.85f, 180.0f},
        {-1.15f, -8.6f, 0.0f, 1.0f, 0, 0.25f, 6.15f, 180.0f},
        {1.15f, -8.6f, 0.0f, 1.0f, 1, 0.25f, 3.85f, 0.0f},
    };
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const SCase& c = cases[k];
        const bool bStoring = c.nMode == 0;
        for (int l = 1; l <= 3; ++l)
        {
            auto* pSection = dynamic_cast<CGLIOSection3*>(pSystem->GetPointSection(k, l));
            ASSERT_NE(pSection, nullptr) << l;
            EXPECT_FLOAT_EQ(pSection->GetLocalX(), c.fSectionX);
            EXPECT_FLOAT_EQ(pSection->m_fPositionY, c.fSectionY);
            EXPECT_FLOAT_EQ(pSection->m_fPositionZ, static_cast<float>(l - 1) + 0.25f);
            EXPECT_FLOAT_EQ(pSection->GetLocalRotationZ(), c.fSectionTurn);
            EXPECT_FLOAT_EQ(pSection->m_fLength, c.fSectionLength);
            EXPECT_FLOAT_EQ(pSection->m_fWidth, 1.0f);
            EXPECT_EQ(pSection->GetMode(), c.nMode);
            EXPECT_EQ(pSection->GetCellCount(), k == 1 ? 2 : 1);
        }
        EXPECT_EQ(pSystem->GetPointSection(1, 1)->GetForm(), 3) << "a section of two cells";
        CGLElement* pFirst = pSystem->GetPointSection(k, 1);
        CGLElement* pPort = bStoring ? pFirst->m_pPreviousDevice : pFirst->m_pNextDevice;
        ASSERT_NE(pPort, nullptr);
        auto* pReserver = dynamic_cast<CGLReserver*>(pPort->GetParentDevice());
        ASSERT_NE(pReserver, nullptr);
        EXPECT_NEAR(pReserver->GetLocalX(), c.fX, 1e-4);
        EXPECT_NEAR(pReserver->m_fPositionY, c.fY, 1e-4);
        EXPECT_FLOAT_EQ(pReserver->m_fPositionZ, 0.0f);
        EXPECT_FLOAT_EQ(pReserver->m_fRotationZ, c.fTurn);
        const float sizes[] = {pReserver->GetCellLength(),
                               pReserver->GetLevelPitch(),
                               pReserver->GetCellWidth(),
                               pReserver->GetPlatformLength(),
                               pReserver->GetPlatformWidth(),
                               pReserver->GetCraneHeight(),
                               pReserver->GetRack1stLevelHeight(),
                               pReserver->GetPlatformHeight(),
                               pReserver->m_fColor1R,
                               pReserver->m_fColor1G,
                               pReserver->m_fColor1B};
        const float expected[] = {1.0f,  1.0f,  1.0f, 1.2f, 1.1f, 3.0f,
                                  0.25f, 0.05f, 0.5f, 0.5f, 0.1f};
        for (std::size_t i = 0; i < std::size(sizes); ++i)
            EXPECT_FLOAT_EQ(sizes[i], expected[i]) << i;
    }
    doc.CloseDocument();
}

// Racks of cells other than 1 m: the reserver takes their length, width and height as its cell
// size and level pitch, so each port stands level with the point section it is linked to, is as
// long and wide as a cell, and the reserver stands a platform and a cell behind the point.
TEST(LinearTrackSystemReservers, AReserversPortsStandLevelWithThePointsSectionsOfAnyCellSize)
{
    CQoremuDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
    pSystem->SetLevelCount(3);
    pSystem->SetCellLength(1.2f);
    pSystem->SetCellHeight(1.5f);
    pSystem->SetCellWidth(0.8f);
    pSystem->SetFirstLevelHeight(0.4f);
    doc.AddElement(pSystem, true);
    doc.SelectElement(pSystem);
    ASSERT_TRUE(doc.OnCreationCommand(33755));
    for (int nPoint = 0; nPoint < 2; ++nPoint)
    {
        SCOPED_TRACE(nPoint);
        const bool bStoring = pSystem->Point(nPoint).nMode == CGLLinearTrackSystem::POINT_STORING;
        const CGLReserver* pReserver = nullptr;
        for (int l = 1; l <= 3; ++l)
        {
            CGLElement* pSection = pSystem->GetPointSection(nPoint, l);
            ASSERT_NE(pSection, nullptr) << l;
            EXPECT_FLOAT_EQ(pSection->m_fPositionZ, 0.4f + 1.5f * static_cast<float>(l - 1));
            CGLElement* pPort = bStoring ? pSection->m_pPreviousDevice : pSection->m_pNextDevice;
            ASSERT_NE(pPort, nullptr) << l;
            pReserver = dynamic_cast<const CGLReserver*>(pPort->GetParentDevice());
            ASSERT_NE(pReserver, nullptr) << l;
            EXPECT_FLOAT_EQ(pReserver->m_fPositionZ + pPort->m_fPositionZ,
                            pSystem->m_fPositionZ + pSection->m_fPositionZ)
                << l;
            EXPECT_FLOAT_EQ(pPort->m_fLength, 1.2f) << l;
            EXPECT_FLOAT_EQ(pPort->m_fWidth, 0.8f) << l;
        }
        EXPECT_FLOAT_EQ(pReserver->GetCellLength(), 1.2f);
        EXPECT_FLOAT_EQ(pReserver->GetLevelPitch(), 1.5f);
        EXPECT_FLOAT_EQ(pReserver->GetCellWidth(), 0.8f);
        EXPECT_FLOAT_EQ(pReserver->GetPlatformLength(), 1.0f);
        EXPECT_FLOAT_EQ(pReserver->GetPlatformWidth(), 1.3f);
        EXPECT_FLOAT_EQ(pReserver->GetCraneHeight(), 4.5f);
        // One cell section 0.7 from the row's start; the reserver (1.3 + 1.2) / 2 + 0.1 beyond it.
        EXPECT_NEAR(pReserver->m_fPositionY, 0.7f + 1.35f, 1e-5);
    }
    doc.CloseDocument();
}

// The reserver command is one undo step: undoing it takes every reserver, port and point
// section it made out of the model and the point tables; redoing it puts them back, linked.
// Each reserver shows pallets as the system draws them.
TEST(LinearTrackSystemReservers, TheCommandIsOneUndoStepAndTheReserversShowPalletsAsTheSystem)
{
    CQoremuDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
    doc.AddElement(pSystem, true);
    pSystem->SetLevelCount(2);
    pSystem->SetPalletDrawMode(0);
    doc.SelectElement(pSystem);
    ASSERT_TRUE(doc.OnCreationCommand(33755));
    const std::size_t nBuilt = doc.GetElementCount();
    ASSERT_EQ(nBuilt, 1u + 2u + 2u * 2u + 2u * 3u);
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pReserver = dynamic_cast<CGLReserver*>(p))
        {
            EXPECT_EQ(pReserver->GetShowMark1(), 0) << "PalletsVisible";
        }
    }
    ASSERT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetElementCount(), 1u);
    for (int nPoint = 0; nPoint < 2; ++nPoint)
        for (int l = 1; l <= 2; ++l)
            EXPECT_EQ(pSystem->GetPointSection(nPoint, l), nullptr) << nPoint << " " << l;
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.GetElementCount(), nBuilt);
    for (int l = 1; l <= 2; ++l)
    {
        CGLElement* pSection = pSystem->GetPointSection(0, l);
        ASSERT_NE(pSection, nullptr) << l;
        ASSERT_NE(pSection->m_pPreviousDevice, nullptr);
        EXPECT_NE(dynamic_cast<CGLReserver*>(pSection->m_pPreviousDevice->GetParentDevice()),
                  nullptr);
    }
}

// A shuttle switched to DoubleMode takes the level above: the shuttle there leaves the model in
// one undo step, and the undo puts it back on its level.
TEST(LinearTrackSystemReservers, ADisplacedShuttleLeavesInOneUndoStepAndComesBack)
{
    CQoremuDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
    doc.AddElement(pSystem, true);
    CGLLinearTrack* tracks[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        tracks[i] = new CGLLinearTrack;
        tracks[i]->m_strName = "Linear_Track_" + std::to_string(i + 1);
        tracks[i]->m_nId = i + 2; // an id of its own: the undo refuses to bring back a duplicate
        tracks[i]->SetDocument(&doc);
        pSystem->AttachTrack(tracks[i], i + 2);
        doc.AddElement(tracks[i], true);
    }
    const std::size_t nSteps = doc.GetUndoManager()->GetUndoList().size();
    tracks[0]->SetDoubleMode(1);
    EXPECT_EQ(doc.GetElementCount(), 2u);
    EXPECT_EQ(pSystem->GetServingTrack(3), tracks[0]);
    EXPECT_EQ(pSystem->GetPlacedTrack(3), nullptr);
    ASSERT_EQ(doc.GetUndoManager()->GetUndoList().size(), nSteps + 1);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetElementCount(), 3u);
    EXPECT_EQ(pSystem->GetPlacedTrack(3), tracks[1]);
    EXPECT_EQ(pSystem->GetServingTrack(3), tracks[1]);
    EXPECT_EQ(tracks[0]->GetDoubleModeFlag(), 0) << "the level above is served again";
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.GetElementCount(), 2u);
    EXPECT_EQ(pSystem->GetPlacedTrack(3), nullptr) << "the redo takes it out again";
}

// The section commands on a selected system: input sections fill the storing point's levels,
// output sections the shipping point's; a point without a free level takes none. A section of
// several cells is loaded at its end place on the point's side.
TEST(LinearTrackSystemReservers, SectionCommandsFillThePointsByKindAndCellSectionsLoadAtTheirEnd)
{
    CQoremuDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
    pSystem->Point(1).nCellCount = 3;
    doc.AddElement(pSystem, true);
    doc.SelectElement(pSystem);
    const int nLevels = pSystem->GetLevelCount();
    for (int i = 0; i <= nLevels; ++i)
        ASSERT_TRUE(doc.OnCreationCommand(33332));
    ASSERT_TRUE(doc.OnCreationCommand(33590));
    EXPECT_EQ(doc.GetElementCount(), 1u + nLevels + 1u) << "the seventh input section is refused";
    for (int l = 1; l <= nLevels; ++l)
    {
        auto* pSection = dynamic_cast<CGLIOSection3*>(pSystem->GetPointSection(0, l));
        ASSERT_NE(pSection, nullptr) << l;
        EXPECT_EQ(pSection->GetMode(), 0);
    }
    auto* pOut = dynamic_cast<CGLIOSection3*>(pSystem->GetPointSection(1, 1));
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(pOut->GetMode(), 1);
    EXPECT_EQ(pSystem->GetPointSection(1, 2), nullptr);
    int nSide = 0;
    const float fAt = pSystem->GetPointSectionPosition(1, pOut->m_strName, &nSide);
    EXPECT_EQ(nSide, 2);
    EXPECT_FLOAT_EQ(fAt, pOut->GetEndPlaceY(pSystem->Point(1).bFarEnd != 0));
    EXPECT_NE(fAt, pOut->m_fPositionY);
    CGLElement plain;
    EXPECT_EQ(pSystem->AttachIOSection(&plain), 0) << "only cell sections";
}

// A cell section goes to a point by the way it hands loads now: an automatic section (Mode 2)
// that currently stores goes to a storing point, one that currently ships to a shipping point.
TEST(LinearTrackSystemReservers, ACellSectionGoesToAPointByItsCurrentDirection)
{
    CQoremuDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
    doc.AddElement(pSystem, true);
    auto* pStoring = new CGLIOSection3(0.0f, 0.0f, 0.0f, "IOSECTION_1", 2, &doc);
    pStoring->SetMode(2);
    pStoring->SetDirection(0);
    doc.AddElement(pStoring, true);
    auto* pShipping = new CGLIOSection3(0.0f, 0.0f, 0.0f, "IOSECTION_2", 3, &doc);
    pShipping->SetMode(2);
    doc.AddElement(pShipping, true);
    ASSERT_EQ(pSystem->AttachIOSection(pStoring), 1);
    ASSERT_EQ(pSystem->AttachIOSection(pShipping), 1);
    EXPECT_EQ(pSystem->GetPointSection(0, 1), pStoring);
    EXPECT_EQ(pSystem->GetPointSection(1, 1), pShipping);
}
// The shuttle, section and reserver commands act on the document's selected element, also
// when other elements are selected with it.
TEST(LinearTrackSystemReservers, CommandsActOnTheSelectedSystemAmongOtherSelectedElements)
{
    CQoremuDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
    doc.AddElement(pSystem, true);
    auto* pOther = new CGLLinearTrackSystem(20.0f, 0.0f, 0.0f, "LTS_2", 2, &doc);
    doc.AddElement(pOther, true);
    doc.SelectElement(pSystem);
    doc.SelectElement(pOther);
    ASSERT_EQ(doc.GetSelectedElement(), pSystem);
    for (unsigned n : {33017u, 33332u, 33590u})
        ASSERT_TRUE(doc.OnCreationCommand(n)) << n;
    EXPECT_NE(pSystem->GetPlacedTrack(1), nullptr);
    EXPECT_NE(pSystem->GetPointSection(0, 1), nullptr);
    EXPECT_NE(pSystem->GetPointSection(1, 1), nullptr);
    EXPECT_EQ(pOther->GetPlacedTrack(1), nullptr);
    const std::size_t nBefore = doc.GetElementCount();
    doc.SelectElement(pSystem);
    doc.SelectElement(pOther);
    ASSERT_TRUE(doc.OnCreationCommand(33755));
    int nReservers = 0;
    for (CGLElement* p : doc.GetElements())
        if (dynamic_cast<CGLReserver*>(p) != nullptr)
            ++nReservers;
    EXPECT_GT(doc.GetElementCount(), nBefore);
    EXPECT_EQ(nReservers, 2);
}

// The shuttle command fills the free levels of the selected system and refuses one more; the
// system's popup offers its layout commands.
TEST(LinearTrackSystemReservers, TheShuttleCommandFillsTheLevelsAndThePopupOffersTheCommands)
{
    CQoremuDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "LTS_1", 1, &doc);
    doc.AddElement(pSystem, true);
    doc.SelectElement(pSystem);
    const int nLevels = pSystem->GetLevelCount();
    for (int i = 0; i <= nLevels; ++i)
        ASSERT_TRUE(doc.OnCreationCommand(33017));
    EXPECT_EQ(doc.GetElementCount(), 1u + nLevels) << "the seventh shuttle is removed again";
    for (int l = 1; l <= nLevels; ++l)
    {
        CGLLinearTrack* pTrack = pSystem->GetPlacedTrack(l);
        ASSERT_NE(pTrack, nullptr) << l;
        EXPECT_EQ(pTrack->m_strName.rfind("Linear_Track_", 0), 0u);
        EXPECT_EQ(pTrack->GetParentDevice(), pSystem);
    }
    // A shuttle attached later takes the system's settings as they are then.
    doc.RemoveElement(pSystem->GetPlacedTrack(4), 1);
    ASSERT_EQ(pSystem->GetServingTrack(4), nullptr);
    pSystem->SetSpanCount(5);
    pSystem->OnParametersChanged(); // 20 bays
    const float settings[] = {2.5f,  1.5f, 0.4f,  0.9f, 0.6f, 0.8f,  0.03f, 0.07f,
                              15.0f, 1.3f, -0.1f, 6.0f, 7.0f, 1.25f, 2.0f};
    pSystem->SetTrackSpeed(settings[0]);
    pSystem->SetDoryLength(settings[1]);
    pSystem->SetDoryHeight(settings[2]);
    pSystem->SetDoryWidth(settings[3]);
    pSystem->SetDoryPlatformLength(settings[4]);
    pSystem->SetRailWidth(settings[5]);
    pSystem->SetRailBarHeight(settings[6]);
    pSystem->SetRailBarWidth(settings[7]);
    pSystem->SetRailLength(settings[8]);
    pSystem->SetRailPosition(settings[9]);
    pSystem->SetRailLevelPosition(settings[10]);
    pSystem->SetDoryTakeTime(settings[11]);
    pSystem->SetDoryPutTime(settings[12]);
    pSystem->SetCellHeight(settings[13]);
    pSystem->SetCellLength(settings[14]);
    ASSERT_TRUE(doc.OnCreationCommand(33017));
    const CGLLinearTrack* pLate = pSystem->GetPlacedTrack(4);
    ASSERT_NE(pLate, nullptr);
    const float got[] = {
        pLate->GetLinearTrackSpeed(), pLate->GetDoryLength(),        pLate->GetDoryHeight(),
        pLate->GetDoryWidth(),        pLate->GetPlatformLength(),    pLate->GetRailWidth(),
        pLate->GetRailHeight(),       pLate->GetBarDiameter(),       pLate->GetRailLength(),
        pLate->GetRailPosition(),     pLate->GetRailLevelPosition(), pLate->GetTakeTime(),
        pLate->GetPutTime(),          pLate->GetCellHeight()};
    for (std::size_t i = 0; i < std::size(got); ++i)
        EXPECT_FLOAT_EQ(got[i], settings[i]) << i;
    EXPECT_EQ(pLate->GetCellCount(), 20);
    EXPECT_EQ(pLate->m_nLevel, 4);
    EXPECT_FLOAT_EQ(pLate->GetCarriagePosition(), 2.0f * 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(pLate->m_fPositionZ, 3.0f * 1.25f + pSystem->GetFirstLevelHeight());
    EXPECT_EQ(pLate->m_bPlacedDevice, 0);

    CScopedMenuRecorder recorder;
    pSystem->ShowContextMenu();
    ASSERT_EQ(recorder.GetTracked().size(), 1u);
    const CMemoryMenu& menu = *recorder.GetTracked()[0].m_pMenu;
    std::vector<unsigned> ids;
    for (int n = 0; n < menu.GetItemCount(); ++n)
        ids.push_back(menu.GetItemId(n));
    for (unsigned n : {33017u, 33332u, 33590u, 33755u})
    {
        EXPECT_NE(std::find(ids.begin(), ids.end(), n), ids.end()) << n;
        EXPECT_TRUE(doc.IsCreationCommand(n)) << n;
    }
}
} // namespace

namespace
{
// The system's type-defaults section in a profile file of its own.
class LinearTrackSystemDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

TEST(LinearTrackSystemFields, ThePropertyTableListsItsNamesInItsOrder)
{
    // The class list as the export, the device parameters and a rule's look-up see it: the
    // element's common names with the system's own bound in place of their namesakes.
    const char* const aNames[] = {
        "PositionX",
        "PositionY",
        "PositionZ",
        "RotationX",
        "RotationY",
        "RotationZ",
        "Length",
        "Height",
        "Width",
        "Power",
        "Lock",
        "Visible",
        "Color1R",
        "Color1G",
        "Color1B",
        "Layer",
        "RackSeparation",
        "BarDiameter",
        "Rack1stLevelHeight",
        "Speed",
        "AutoMode",
        "DoryLength",
        "DoryHeight",
        "DoryWidth",
        "DoryPlatformLength",
        "RailLength",
        "RailBarHeight",
        "RailBarWidth",
        "RailWidth",
        "RailPosition",
        "RailLevelPosition",
        "DoryTakeTime",
        "DoryPutTime",
        "SpanCount",
        "SpanCellCount",
        "LevelCount",
        "ShippingStartTime",
        "ShippingInterval",
        "PalletsVisible",
        "JobArea",
    };
    CGLLinearTrackSystem system;
    EXPECT_EQ(JoinLines(PropertyNames(system)), JoinLines(aNames));
    // Each of the system's names reads its own field: distinct values come back distinct.
    struct
    {
        const char* pszName;
        const char* pszText;
    } const aValues[] = {
        {"Length", "1.1"},         {"Height", "1.2"},       {"Width", "1.3"},
        {"RackSeparation", "2.4"}, {"RailPosition", "0.7"}, {"LevelCount", "9"},
        {"SpanCount", "5"},        {"AutoMode", "FALSE"},   {"JobArea", "A7"},
        {"DoryPutTime", "3.5"},
    };
    system.SetCellLength(1.1f);
    system.SetCellHeight(1.2f);
    system.SetCellWidth(1.3f);
    system.SetRackSeparation(2.4f);
    system.SetRailPosition(0.7f);
    system.SetLevelCount(9);
    system.SetSpanCount(5);
    system.SetAutoMode(0);
    system.SetJobArea("A7");
    system.SetDoryPutTime(3.5f);
    for (const auto& v : aValues)
    {
        SCOPED_TRACE(v.pszName);
        CGLElementParamProperty* p = FindPropertyByName(&system, v.pszName);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->ToString(&system, -1), v.pszText);
    }
}

// The property page: the rack's sizes first, then the cell's, the shuttle's and the rail's, each
// group after the one before; the location counts; the speed after the first colour. Each page
// entry edits its own field, though the cell, the shuttle and the rail all have a Length.
TEST(LinearTrackSystemFields, ThePropertyPageGroupsTheRackCellShuttleAndRailSizes)
{
    CGLLinearTrackSystem system;
    CPropertyList standard;
    system.GetStandardProperties(standard);
    std::vector<std::string> page;
    for (CGLElementParamProperty* p : standard)
    {
        std::string strLine = p->GetName();
        if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p))
            for (CGLElementParamProperty* pChild : pGroup->GetChildren())
                strLine += " " + pChild->GetName();
        page.push_back(strLine);
    }
    const char* const aPage[] = {
        "Dimention RackSeperation BarDiameter Rack1stLevelHeight",
        "Dimention-RackCell Length Height Width",
        "Dimention-Dory Length Height Width PlatformLength",
        "Dimention-Rail Length Position LevelPosition BarHeight BarWidth Width",
        "Position X Y Z",
        "Rotate X Y Z",
        "Color1 R G B",
        "Speed",
        "Power",
        "Lock",
        "Visible",
        "Layer",
        "Floor",
        "Translucent Enable AlphaValue",
        "Location SpanCount SpanCellCount LevelCount",
        "AutoMode",
        "PalletVisible",
    };
    ASSERT_EQ(JoinLines(page), JoinLines(aPage));
    auto child = [&standard](int nGroup, int nChild)
    {
        auto* pGroup = static_cast<CGLElementParamPropertyGroup*>(standard.GetAt(nGroup));
        return pGroup->GetChildren().GetAt(nChild);
    };
    child(0, 0)->SetNumber(&system, 2.6);
    child(1, 0)->SetNumber(&system, 1.4);
    child(2, 0)->SetNumber(&system, 1.6);
    child(3, 0)->SetNumber(&system, 20.0);
    child(3, 5)->SetNumber(&system, 0.8);
    child(2, 2)->SetNumber(&system, 1.1);
    child(14, 2)->SetNumber(&system, 8.0);
    EXPECT_FLOAT_EQ(system.GetRackSeparation(), 2.6f);
    EXPECT_FLOAT_EQ(system.GetCellLength(), 1.4f);
    EXPECT_FLOAT_EQ(system.GetDoryLength(), 1.6f);
    EXPECT_FLOAT_EQ(system.GetRailLength(), 20.0f);
    EXPECT_FLOAT_EQ(system.GetRailWidth(), 0.8f);
    EXPECT_FLOAT_EQ(system.GetDoryWidth(), 1.1f);
    EXPECT_FLOAT_EQ(system.GetCellWidth(), 1.0f) << "the cell keeps its width";
    EXPECT_EQ(system.GetLevelCount(), 8);
    EXPECT_FLOAT_EQ(system.m_fLength, 0.8f) << "the element's own length stays";
}

TEST_F(LinearTrackSystemDefaults, AFreshFileGetsEveryKeyInItsOrder)
{
    CGLLinearTrackSystem system;
    const char* const aLines[] = {
        "[LinearTrackSystem]",
        "LinearTrackSpeed=260.000000",
        "AutoMode=TRUE",
        "RackCellLength=1.000000",
        "RackCellHeight=1.000000",
        "RackCellWidth=1.000000",
        "RackSeperation=2.300000",
        "RackBarDiameter=0.100000",
        "Rack1stLevelHeight=0.250000",
        "DoryLength=1.200000",
        "DoryHeight=0.300000",
        "DoryWidth=1.000000",
        "DoryPlatformLength=0.700000",
        "RailLength=13.000000",
        "RailPosition=1.000000",
        "RailLevelPosition=-0.050000",
        "RailBarHeight=0.025000",
        "RailBarWidth=0.050000",
        "RailWidth=0.900000",
        "SpanCount=3",
        "SpanCellCount=4",
        "LevelCount=6",
        "Color_1_Red=51",
        "Color_1_Green=102",
        "Color_1_Blue=204",
        "PalletVisible=TRUE",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aLines));
}

// A new system whose type defaults give it other counts has its racks of those counts: a cell
// of the last span on the top level takes a pallet.
TEST_F(LinearTrackSystemDefaults, ANewSystemsRacksFollowTheCountsOfItsTypeDefaults)
{
    WriteFile("[LinearTrackSystem]\r\n"
              "SpanCount=5\r\n"
              "LevelCount=8\r\n");
    CGLLinearTrackSystem system;
    ASSERT_EQ(system.GetBayCount(), 20);
    ASSERT_EQ(system.GetLevelCount(), 8);
    CGLElement pallet;
    pallet.m_fLength = 0.8f;
    EXPECT_EQ(system.StoreAtCell(&pallet, 2, 20, 8), 1);
    EXPECT_EQ(system.GetLoadAtGlobal(2, 20, 8), &pallet);
    system.OnElementDeleted(&pallet);
    pallet.SetParentLink(nullptr);
}

TEST_F(LinearTrackSystemDefaults, PresentKeysAreReadAndAbsentOnesFilledInInTheirOrder)
{
    WriteFile("[LinearTrackSystem]\r\n"
              "LevelCount=99\r\n"
              "LinearTrackSpeed=60\r\n"
              "AutoMode=false\r\n"
              "RackCellLength=-1\r\n"
              "RailBarWidth=0.125\r\n"
              "PalletVisible=FALSE\r\n");
    CGLLinearTrackSystem system;
    EXPECT_EQ(system.GetLevelCount(), CGLLinearTrackSystem::MAX_LEVELS); // through its setter
    EXPECT_FLOAT_EQ(system.GetTrackSpeed(), 1.0f);                       // metres per minute
    EXPECT_EQ(system.GetAutoMode(), 0);
    EXPECT_FLOAT_EQ(system.GetCellLength(), 1.0f); // -1 counts as absent
    EXPECT_FLOAT_EQ(system.GetRailBarWidth(), 0.125f);
    EXPECT_EQ(system.GetPalletsVisible(), 0);
    const char* const aLines[] = {
        "[LinearTrackSystem]",
        "LevelCount=99",
        "LinearTrackSpeed=60",
        "AutoMode=false",
        "RackCellLength=1.000000",
        "RailBarWidth=0.125",
        "PalletVisible=FALSE",
        "RackCellHeight=1.000000",
        "RackCellWidth=1.000000",
        "RackSeperation=2.300000",
        "RackBarDiameter=0.100000",
        "Rack1stLevelHeight=0.250000",
        "DoryLength=1.200000",
        "DoryHeight=0.300000",
        "DoryWidth=1.000000",
        "DoryPlatformLength=0.700000",
        "RailLength=13.000000",
        "RailPosition=1.000000",
        "RailLevelPosition=-0.050000",
        "RailBarHeight=0.025000",
        "RailWidth=0.900000",
        "SpanCount=3",
        "SpanCellCount=4",
        "Color_1_Red=51",
        "Color_1_Green=102",
        "Color_1_Blue=204",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aLines));
    // Saving the defaults writes the current values over every key, in place.
    system.SetDoryWidth(2.5f);
    system.SetSpanCellCount(7);
    system.SetPalletsVisible(1);
    system.ExchangeProfileDefaults(1);
    FlushProfileCache();
    const char* const aSaved[] = {
        "[LinearTrackSystem]",
        "LevelCount=60",
        "LinearTrackSpeed=60.000000",
        "AutoMode=FALSE",
        "RackCellLength=1.000000",
        "RailBarWidth=0.125000",
        "PalletVisible=TRUE",
        "RackCellHeight=1.000000",
        "RackCellWidth=1.000000",
        "RackSeperation=2.300000",
        "RackBarDiameter=0.100000",
        "Rack1stLevelHeight=0.250000",
        "DoryLength=1.200000",
        "DoryHeight=0.300000",
        "DoryWidth=2.500000",
        "DoryPlatformLength=0.700000",
        "RailLength=13.000000",
        "RailPosition=1.000000",
        "RailLevelPosition=-0.050000",
        "RailBarHeight=0.025000",
        "RailWidth=0.900000",
        "SpanCount=3",
        "SpanCellCount=7",
        "Color_1_Red=51",
        "Color_1_Green=102",
        "Color_1_Blue=204",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aSaved));
}

TEST_F(LinearTrackSystemTest, PeersGetAndSetItsValuesByName)
{
    m_System.AddNeighbour("CONTROLLER", &m_Sender);
    m_System.SetSpanCount(4);
    m_System.SetBayCount(17);
    m_System.SetLevelCount(9);
    auto ask = [&](const char* pszCommand,
                   std::initializer_list<std::pair<const char*, const char*>> params)
    {
        auto* p = new CMessage;
        p->SetCommand(pszCommand);
        p->SetSenderName("CONTROLLER");
        p->SetOriginName("CONTROLLER");
        for (const auto& [pszName, pszValue] : params)
        {
            if (pszValue == nullptr)
            {
                auto* pParam = new CMessageParam;
                pParam->SetVariable();
                p->SetParam(pszName, pParam);
            }
            else
                p->SetStringParam(pszName, pszValue);
        }
        const std::size_t nBefore = m_Sender.m_Back.size();
        m_System.ExecuteCommand(p);
        return m_Sender.m_Back.size() > nBefore ? m_Sender.m_Back.back().get() : nullptr;
    };
    const std::initializer_list<std::pair<const char*, const char*>> aAsked = {
        {"Power", nullptr},      {"BayCount", nullptr},   {"Speed", nullptr},
        {"LevelCount", nullptr}, {"EntrySpace", nullptr}, {"BankCount", nullptr},
        {"SpanCount", nullptr},
    };
    const CMessage* pAnswer = ask("GetValue", aAsked);
    ASSERT_NE(pAnswer, nullptr);
    EXPECT_EQ(pAnswer->GetCommand(), "Return(GetValue)");
    const char* const aGot[] = {
        "EntrySpace FLOAT 0.000000", "BayCount INTEGER 17", "BankCount INTEGER 2",
        "Speed VARIABLE ",           "SpanCount VARIABLE ", "LevelCount INTEGER 9",
        "Power BOOL TRUE",
    };
    EXPECT_EQ(JoinLines(ParamLines(*pAnswer)), JoinLines(aGot));

    // Power is the one value a peer sets: alone it is taken and nothing is answered.
    EXPECT_EQ(ask("SetValue", {{"Power", "FALSE"}}), nullptr);
    EXPECT_TRUE(m_System.IsPowerOff());
    // Among names it cannot set, it is taken and leaves the answer, which names the last
    // unknown one; the values only asked for stay as they were.
    pAnswer = ask("SetValue", {{"LevelCount", "3"}, {"Power", "TRUE"}, {"BankCount", "5"}});
    ASSERT_NE(pAnswer, nullptr);
    EXPECT_EQ(pAnswer->GetCommand(), "ERROR(SetValue)");
    const char* const aRefused[] = {
        "BankCount STRING 5",
        "LevelCount STRING 3",
        "UnknownParameter STRING LevelCount",
    };
    EXPECT_EQ(JoinLines(ParamLines(*pAnswer)), JoinLines(aRefused));
    EXPECT_FALSE(m_System.IsPowerOff());
    EXPECT_EQ(m_System.GetLevelCount(), 9);
    EXPECT_EQ(m_System.GetBankCount(), 2);
    pAnswer = ask("GetValue", {{"Power", nullptr}, {"LevelCount", nullptr}});
    ASSERT_NE(pAnswer, nullptr);
    const char* const aAfter[] = {
        "LevelCount INTEGER 9",
        "Power BOOL TRUE",
    };
    EXPECT_EQ(JoinLines(ParamLines(*pAnswer)), JoinLines(aAfter));
}

// The rack lists a peer asks for are appended to the lists it sends, one "Pallet" item per
// pallet of the rack with its name and cell; a list parameter of another type becomes the list.
TEST_F(LinearTrackSystemTest, RackListsAreAppendedToTheListsAPeerSends)
{
    Build(1);
    m_System.AddNeighbour("CONTROLLER", &m_Sender);
    CGLElement* pFirst = Pallet(1, 2, 1);
    ASSERT_TRUE(m_System.StoreInRack(pFirst));
    CGLElement* pSecond = Pallet(2, 5, 1);
    ASSERT_TRUE(m_System.StoreInRack(pSecond));
    auto* pAsk = new CMessage;
    pAsk->SetCommand("GetValue");
    pAsk->SetSenderName("CONTROLLER");
    pAsk->SetOriginName("CONTROLLER");
    auto* pKept = new CMessageParam;
    pKept->SetString("kept");
    pAsk->AddListParamItem("PalletRack1List", "Earlier", pKept);
    auto* pVariable = new CMessageParam;
    pVariable->SetVariable();
    pAsk->SetParam("PalletRack2List", pVariable);
    m_System.ExecuteCommand(pAsk);
    ASSERT_EQ(m_Sender.m_Back.size(), 1u);
    const CMessage& answer = *m_Sender.m_Back[0];
    EXPECT_EQ(answer.GetCommand(), "Return(GetValue)");
    auto items = [&](const char* pszList)
    {
        std::vector<std::string> lines;
        const CMessageParam* pList = answer.FindParam(pszList);
        if (pList == nullptr)
            return lines;
        EXPECT_EQ(pList->GetType(), CMessageParam::TYPE_LIST);
        MessagePos pos = pList->GetFirstItemPosition();
        while (pos)
        {
            const CMessageParam* pItem = pList->GetNextItem(pos);
            std::string strLine = pItem->GetItemName();
            MessagePos at = pItem->GetFirstItemPosition();
            while (at)
            {
                const CMessageParam* pField = pItem->GetNextItem(at);
                strLine += " " + pField->GetItemName() + "=" + pField->GetString();
            }
            if (pItem->GetListCount() == 0)
                strLine += " " + pItem->GetString();
            lines.push_back(strLine);
        }
        return lines;
    };
    const auto cell = [](CGLElement* p)
    {
        return "Pallet PalletName=" + p->m_strName + " Bank=" + std::to_string(p->GetBank()) +
               " Bay=" + std::to_string(p->GetBay()) + " Level=" + std::to_string(p->GetLevel());
    };
    EXPECT_EQ(items("PalletRack1List"), (std::vector<std::string>{"Earlier kept", cell(pFirst)}));
    EXPECT_EQ(items("PalletRack2List"), std::vector<std::string>{cell(pSecond)});
}

namespace
{
TEST_F(LinearTrackSystemTest, APutLoadIsNoLongerPromisedAndInputSectionsHandTheirLoadToTheShuttle)
{
    Build(1);
    // Put: the load turns into the section's frame; once the section takes it, its
    // reservation bit is cleared; a refused load keeps it.
    CGLElement* pLoads[3] = {Pallet(1, 1, 1), Pallet(1, 2, 1), Pallet(1, 3, 1)};
    for (CGLElement* p : pLoads)
        p->SetFlagWord(0, 1u | 0x100u);
    EXPECT_EQ(m_System.PutToPointSection(pLoads[0], 1, "OUT_1"), 1);
    EXPECT_EQ(pLoads[0]->GetFlagWord(0), 0x100u);
    EXPECT_FLOAT_EQ(pLoads[0]->GetLocalRotationZ(), 90.0f - m_Sections[0]->GetLocalRotationZ());
    EXPECT_EQ(m_System.PutToPointSection(pLoads[1], 1, "OUT_1"), 1);
    EXPECT_EQ(m_System.PutToPointSection(pLoads[2], 1, "OUT_1"), 0) << "the section is full";
    EXPECT_EQ(pLoads[2]->GetFlagWord(0), 1u | 0x100u);
    EXPECT_EQ(m_System.PutToPointSection(pLoads[2], 1, "NONE"), 0);

    // Take: an input section at a point gives the load it holds, once.
    CGLInputSection input;
    input.m_strName = "IN_1";
    m_System.AttachPointSection(0, 1, &input);
    CGLElement* pWaiting = Pallet(1, 4, 1);
    input.m_pHeldObject1 = pWaiting;
    EXPECT_EQ(m_System.TakeFromPointSection(1, "IN_1"), pWaiting);
    EXPECT_EQ(input.m_pHeldObject1, nullptr);
    EXPECT_EQ(m_System.TakeFromPointSection(1, "IN_1"), nullptr);
    m_System.OnElementDeleted(&input);
    input.SetParentLink(nullptr);
}
} // namespace

namespace
{
TEST_F(LinearTrackSystemTest, ARefusedCommandIsAnsweredWithItsOwnWordAndTheReason)
{
    m_System.AddNeighbour("CONTROLLER", &m_Sender);
    struct SCase
    {
        const char* pszCommand;
        const char* pszEvent;
        const char* pszText6;
        const char* pszWord;
        const char* pszInfo;
    };
    for (const SCase& c :
         {SCase{"Sunrise", "", "", "Error(Sunrise)", "Unknown Command"},
          SCase{"SetReportEvent", "Sunset", "", "Error(SetReportEvent)", "Unknown Report Event"},
          SCase{"SetUpdateEvent", "", "GetValue", "Error(SetUpdateEvent)", "Unknown Update Event"}})
    {
        auto* p = new CMessage;
        p->SetCommand(c.pszCommand);
        p->SetSenderName("CONTROLLER");
        p->SetOriginName("CONTROLLER");
        p->SetEventName(c.pszEvent);
        p->SetText6(c.pszText6);
        const std::size_t nBefore = m_Sender.m_Back.size();
        m_System.ExecuteCommand(p);
        ASSERT_EQ(m_Sender.m_Back.size(), nBefore + 1) << c.pszCommand;
        EXPECT_EQ(m_Sender.m_Back.back()->GetCommand(), c.pszWord);
        EXPECT_EQ(m_Sender.m_Back.back()->GetStringParam("ErrorInfo"), c.pszInfo);
    }
}
} // namespace

// A report goes to each subscriber of its event, as a copy of the subscription with the load's
// values under the names the subscription asks for.
TEST_F(LinearTrackSystemTest, ReportsGoToTheSubscribersOfTheirEventWithTheLoadsValues)
{
    m_System.AddNeighbour("CONTROLLER", &m_Sender);
    auto subscribe = [&](const char* pszEvent, const char* pszOrigin)
    {
        auto* p = new CMessage;
        p->SetCommand("SetReportEvent");
        p->SetSenderName(pszOrigin);
        p->SetOriginName(pszOrigin);
        p->SetEventName(pszEvent);
        for (const char* pszName : {"PalletName", "Bay"})
        {
            auto* pParam = new CMessageParam;
            pParam->SetVariable();
            p->SetParam(pszName, pParam);
        }
        m_System.ExecuteCommand(p);
    };
    subscribe("FinishStoring", "CONTROLLER");
    subscribe("FinishShippingToExit1", "CONTROLLER");
    subscribe("FinishStoring", "NOBODY"); // no such peer: nothing is sent to it
    ASSERT_EQ(m_System.GetReportCount(), 3);
    ASSERT_TRUE(m_Sender.m_Back.empty());
    CGLElement* pPallet = Pallet(2, 7, 3);
    EXPECT_EQ(m_System.ReportEvent("FinishStoring", pPallet), 1);
    ASSERT_EQ(m_Sender.m_Back.size(), 1u);
    const CMessage& report = *m_Sender.m_Back[0];
    EXPECT_EQ(report.GetCommand(), "ReportEvent");
    EXPECT_EQ(report.GetEventName(), "FinishStoring");
    EXPECT_EQ(report.GetSenderName(), "LTS_1");
    EXPECT_EQ(report.GetStringParam("PalletName"), pPallet->m_strName);
    EXPECT_EQ(report.GetIntParam("Bay"), 7);
    EXPECT_EQ(m_System.ReportEvent("FinishShippingToExit2", pPallet), 0);
    EXPECT_EQ(m_Sender.m_Back.size(), 1u);
    // The subscriptions stay for the next reports.
    EXPECT_EQ(m_System.ReportEvent("FinishShippingToExit1", pPallet), 1);
    EXPECT_EQ(m_Sender.m_Back.size(), 2u);
    EXPECT_EQ(m_System.GetReportCount(), 3);
}

// Subscriptions of both kinds are kept, saved with the system and dropped together by
// ResetMessage; a value query that asks for nothing is still answered.
TEST_F(LinearTrackSystemTest, SubscriptionsAreKeptAndSavedUntilResetAndAnEmptyQueryIsAnswered)
{
    m_System.AddNeighbour("CONTROLLER", &m_Sender);
    auto send = [&](const char* pszCommand, const char* pszEvent, const char* pszText6)
    {
        auto* p = new CMessage;
        p->SetCommand(pszCommand);
        p->SetSenderName("CONTROLLER");
        p->SetOriginName("CONTROLLER");
        p->SetEventName(pszEvent);
        p->SetText6(pszText6);
        m_System.ExecuteCommand(p);
    };
    send("GetValue", "", "");
    ASSERT_EQ(m_Sender.m_Back.size(), 1u);
    EXPECT_EQ(m_Sender.m_Back[0]->GetCommand(), "Return(GetValue)");
    EXPECT_FALSE(m_Sender.m_Back[0]->GetFirstParamPosition());
    send("SetUpdateEvent", "", "AddToWorkList");
    send("SetReportEvent", "FinishShippingToExit2", "");
    EXPECT_EQ(m_Sender.m_Back.size(), 1u) << "kept subscriptions are not answered";
    EXPECT_EQ(m_System.GetUpdateCount(), 1);
    EXPECT_EQ(m_System.GetReportCount(), 1);
    CGLLinearTrackSystem copy;
    EXPECT_EQ(LoadRecord(copy, StoreRecord(m_System)), 0u);
    EXPECT_EQ(copy.GetUpdateCount(), 1);
    EXPECT_EQ(copy.GetReportCount(), 1);
    send("ResetMessage", "", "");
    EXPECT_EQ(m_System.GetUpdateCount(), 0);
    EXPECT_EQ(m_System.GetReportCount(), 0);
    EXPECT_EQ(m_Sender.m_Back.size(), 1u);
}

// A shuttle in DoubleMode works the level above with its second platform: a storing job for a
// section of that level is handed to it for that level and the pallet goes into a free cell
// there; shipping work for a pallet of that level brings it out to that level's section.
TEST_F(LinearTrackSystemTest, ADoubleModeShuttleStoresAndShipsOnTheLevelAbove)
{
    Build(1);
    m_System.SetAutoMode(0);
    CGLLinearTrack& track = *m_Tracks[0];
    track.SetDoubleMode(1);
    ASSERT_EQ(m_System.GetServingTrack(2), &track);
    CGLElement* pIn = m_Sections.emplace_back(std::make_unique<CTestPointSection>()).get();
    CGLElement* pOut = m_Sections.emplace_back(std::make_unique<CTestPointSection>()).get();
    pIn->m_strName = "IN_2";
    pOut->m_strName = "OUT_2";
    pIn->m_fPositionY = pOut->m_fPositionY = -0.5f;
    m_System.AttachPointSection(0, 2, pIn);
    m_System.AttachPointSection(1, 2, pOut);
    m_System.GetRackArray()->SetLevelFlag(2, 1);
    auto run = [&]
    {
        for (int i = 0; i < 3000; ++i)
        {
            m_System.TransferStep(0.01f, 0, nullptr);
            track.TransferStep(0.01f, 0, nullptr);
        }
    };

    // The storing request names the section and the load; the level it carries is the load's.
    CGLElement* pLoad = Pallet(0, 0, 0);
    pIn->AddBox(pLoad);
    CMessage* pStore = StoringFrom("IN_2", pLoad);
    pStore->SetIntParam("m_nLevel", 0);
    m_System.ReceiveTransportInstruction(pStore);
    EXPECT_TRUE(m_System.GetShipWorkList().empty());
    EXPECT_EQ(track.GetPlatform(1).queue.size(), 1u);
    run();
    EXPECT_TRUE(pIn->GetWorkList().empty());
    EXPECT_EQ(pLoad->GetParentDevice(), &m_System);
    EXPECT_EQ(pLoad->GetLevel(), 2);
    EXPECT_EQ(m_System.GetRackArray()->GetLoadAt(pLoad->GetBank(), pLoad->GetBay(), 2), pLoad);
    EXPECT_TRUE(HasTrace(" : Entry From IN_2."));

    m_System.ReceiveTransportInstruction(ShipPallet(pLoad->GetBank(), pLoad->GetBay(), 2));
    m_System.TransferStep(0.01f, 0, nullptr);
    EXPECT_EQ(track.GetPlatform(1).queue.size() + (track.GetPlatform(1).pJob ? 1u : 0u), 1u);
    run();
    EXPECT_EQ(pOut->GetWorkList(), CElementList{pLoad});
    EXPECT_TRUE(m_System.GetShipWorkList().empty());
    EXPECT_TRUE(m_System.GetShippingList(1).empty());
    EXPECT_TRUE(m_System.GetShippingList(2).empty());
    EXPECT_EQ(m_System.GetRackArray()->GetLoadAt(pLoad->GetBank(), pLoad->GetBay(), 2), nullptr);
    EXPECT_EQ(track.GetTrackState(), CGLLinearTrack::TRACK_IDLE);
    EXPECT_TRUE(m_Sender.m_Back.empty());
    pOut->GetWorkList().clear();
}

// A shipped pallet turns into its section's frame as it is put down, and reads back as any turn
// does, within -180 to 180 degrees, however far the section is turned.
TEST_F(LinearTrackSystemTest, AShippedPalletTurnsIntoItsSectionWithinAHalfTurn)
{
    Build(1);
    m_System.SetAutoMode(0);
    CGLElement& section = *m_Sections[0];
    const struct
    {
        float fPallet, fSection, fPut;
    } aCases[] = {
        // pallet, section, the pallet in the section (pallet - section + 90, within a half turn)
        {30.0f, 0.0f, 120.0f},     {0.0f, -180.0f, -90.0f},   {150.0f, -60.0f, -60.0f},
        {-170.0f, 90.0f, -170.0f}, {120.0f, -120.0f, -30.0f},
    };
    int nBay = 1;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fSection);
        CGLElement* pPallet = Pallet(1, ++nBay, 1);
        pPallet->SetRotationZ(c.fPallet);
        ASSERT_TRUE(m_System.StoreInRack(pPallet));
        section.SetRotationZ(c.fSection);
        m_System.ReceiveTransportInstruction(ShipPallet(1, nBay, 1));
        for (int i = 0; i < 3000 && section.GetWorkList().empty(); ++i)
        {
            m_System.TransferStep(0.01f, 0, nullptr);
            m_Tracks[0]->TransferStep(0.01f, 0, nullptr);
        }
        ASSERT_EQ(section.GetWorkList(), CElementList{pPallet});
        EXPECT_FLOAT_EQ(pPallet->GetRotationZ(), c.fPut);
        section.GetWorkList().clear();
        for (int i = 0; i < 3000 && m_Tracks[0]->GetTrackState() != CGLLinearTrack::TRACK_IDLE; ++i)
            m_Tracks[0]->TransferStep(0.01f, 0, nullptr);
    }
}

// A section that fills up while the fork reaches out to it refuses the pallet, which the shuttle
// offers again in every step until the section has room: the pallet keeps its turn on the fork
// meanwhile and turns into the section once (30 - 0 + 90), not once more for each refusal.
TEST_F(LinearTrackSystemTest, AShippedPalletRefusedByAFullSectionTurnsOnceWhenPutThere)
{
    Build(1);
    m_System.SetAutoMode(0);
    CGLElement& section = *m_Sections[0];
    section.SetRotationZ(0.0f);
    CGLElement* pPallet = Pallet(1, 2, 1);
    pPallet->SetRotationZ(30.0f);
    ASSERT_TRUE(m_System.StoreInRack(pPallet));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 2, 1));
    auto step = [&]
    {
        m_System.TransferStep(0.01f, 0, nullptr);
        m_Tracks[0]->TransferStep(0.01f, 0, nullptr);
    };
    for (int i = 0;
         i < 3000 && m_Tracks[0]->GetPlatform(0).nState != CGLLinearTrack::PLATFORM_PUTTING; ++i)
        step();
    ASSERT_EQ(m_Tracks[0]->GetPlatform(0).nState, CGLLinearTrack::PLATFORM_PUTTING);
    ASSERT_TRUE(section.AddBox(Pallet(1, 3, 1)));
    ASSERT_TRUE(section.AddBox(Pallet(1, 4, 1)));
    int nTurnedOnTheFork = 0;
    for (int i = 0; i < 500; ++i)
    {
        step();
        nTurnedOnTheFork += pPallet->GetRotationZ() != 30.0f ? 1 : 0;
    }
    EXPECT_EQ(nTurnedOnTheFork, 0) << "a refused pallet keeps its turn on the fork";
    ASSERT_EQ(section.GetWorkList().size(), 2u) << "refused while full";
    section.GetWorkList().clear();
    for (int i = 0; i < 3000 && section.GetWorkList().empty(); ++i)
        step();
    ASSERT_EQ(section.GetWorkList(), CElementList{pPallet});
    EXPECT_FLOAT_EQ(pPallet->GetRotationZ(), 120.0f);
}

// What a shipping work writes onto its pallet: a Destination other than "UNKNOWN", overridden by
// the pallet destination field; the sorting code; batch data only for a purpose of bits 1 to 3.
// A customer pallet takes the destination but keeps its box count, which is no purpose word.
TEST_F(LinearTrackSystemTest, TheWorkWritesItsDestinationSortingAndBatchOntoThePallet)
{
    Build(1);
    m_System.SetAutoMode(0);
    const struct
    {
        const char* pszDestination;
        const char* pszPalletDestination;
        int nPurpose;
        const char* pszWantDestination;
        const char* pszWantBatch;
    } aCases[] = {
        {"D1", "", 0, "D1", "OLD"},      {"UNKNOWN", "", 0, "HOME", "OLD"},
        {"", "", 2, "HOME", "B"},        {"D1", "D2", 1, "D2", "OLD"},
        {"UNKNOWN", "D2", 8, "D2", "B"}, {"", "", 0x10, "HOME", "OLD"},
    };
    int nBay = 0;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(++nBay);
        for (const int nBank : {1, 2})
        {
            const bool bCustomer = nBank == 2;
            std::unique_ptr<CGLElement> pOwned;
            if (bCustomer)
            {
                auto pCustomer = std::make_unique<CTobrelPallet>();
                pCustomer->SetPackCount(12);
                pOwned = std::move(pCustomer);
            }
            else
                pOwned = std::make_unique<CGLPallet>();
            CGLElement* pPallet = pOwned.get();
            pPallet->m_strName = "WP_" + std::to_string(nBank) + "_" + std::to_string(nBay);
            pPallet->m_fLength = 0.8f;
            pPallet->SetBank(nBank);
            pPallet->SetBay(nBay);
            pPallet->SetLevel(1);
            pPallet->SetDestination("HOME");
            pPallet->SetBatchID("OLD");
            m_Loads.push_back(std::move(pOwned));
            ASSERT_TRUE(m_System.StoreInRack(pPallet));
            CMessage* pWork = ShipPallet(nBank, nBay, 1);
            pWork->SetStringParam("Destination", c.pszDestination);
            pWork->SetStringParam("m_strPalletDestination", c.pszPalletDestination);
            pWork->SetStringParam("m_strShiwakeCode", "S7");
            pWork->SetIntParam("m_nPurpose", c.nPurpose);
            pWork->SetStringParam("BatchID", "B");
            m_System.ReceiveTransportInstruction(pWork);
            m_System.TransferStep(0.1f, 0, nullptr);
            ASSERT_EQ(m_System.GetShippingList(nBank), CElementList{pPallet});
            EXPECT_EQ(pPallet->GetDestination(), c.pszWantDestination) << nBank;
            if (bCustomer)
                EXPECT_EQ(pPallet->GetPackCount(), 12);
            else
            {
                EXPECT_EQ(pPallet->GetPackCount(), c.nPurpose) << "its purpose word";
                EXPECT_EQ(pPallet->GetBatchID(), c.pszWantBatch);
                EXPECT_EQ(pPallet->GetShiwakeCode(), "S7");
            }
            // The pallet and the shuttle's job go, so that the next work finds the shuttle free.
            m_System.OnElementDeleted(pPallet);
            m_Tracks[0]->ResetForRun();
        }
    }
}

// Work for a pallet on a level no shuttle serves goes back to its sender with a trace; work for a
// pallet whose shipment already started (it left its rack list) is traced and still sent on.
TEST_F(LinearTrackSystemTest, WorkWithoutAShuttleGoesBackAndAPalletAlreadyOutIsTraced)
{
    Build(1);
    m_System.SetAutoMode(0);
    CGLElement* pHigh = Pallet(1, 3, 2);
    ASSERT_TRUE(m_System.StoreInRack(pHigh));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 3, 2));
    m_System.TransferStep(0.1f, 0, nullptr);
    const auto traced = [this](const std::string& strText)
    {
        return std::count_if(m_doc.m_Trace.begin(), m_doc.m_Trace.end(),
                             [&](const auto& t)
                             {
                                 return t.m_strText == strText && t.m_nSeverity == 1 &&
                                        t.m_nKind == 12 && t.m_pElement == &m_System;
                             });
    };
    EXPECT_EQ(traced(" No Linear Track. "), 1);
    ASSERT_EQ(m_Sender.m_Back.size(), 1u);
    EXPECT_EQ(m_Sender.m_Back[0]->GetIntParam("Level"), 2);
    EXPECT_TRUE(m_System.GetShipWorkList().empty());
    EXPECT_EQ(m_System.GetRackList(1), CElementList{pHigh}) << "the pallet stays stored";

    // The point takes three jobs at a time: the second work for the same cell starts too.
    m_System.Point(1).nCellCount = 3;
    CGLElement* pLow = Pallet(1, 4, 1);
    ASSERT_TRUE(m_System.StoreInRack(pLow));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 4, 1));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 4, 1));
    m_System.TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(traced(" Pallet Error. "), 1);
    EXPECT_EQ(Jobs(1), 2);
    EXPECT_EQ(m_System.GetShippingList(1), CElementList{pLow}) << "listed once";
    EXPECT_TRUE(m_System.GetShipWorkList().empty());
    EXPECT_EQ(m_Sender.m_Back.size(), 1u);
}

// A run reset while a shuttle fetches a pallet: the started shipment goes back to the system,
// which hands the work back to its sender; the pallet is stored again at the head of its rack
// list, and the shuttle stands idle at the rail's start with no job, pallet or point left.
TEST_F(LinearTrackSystemTest, AResetGivesAStartedShipmentBackAndLeavesTheShuttleEmpty)
{
    Build(1);
    m_System.SetAutoMode(0);
    CGLLinearTrack& track = *m_Tracks[0];
    CGLElement* pPallet = Pallet(1, 6, 1);
    ASSERT_TRUE(m_System.StoreInRack(pPallet));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 6, 1));
    m_System.TransferStep(0.01f, 0, nullptr);
    for (int i = 0; i < 50; ++i)
        track.TransferStep(0.01f, 0, nullptr);
    const CGLLinearTrack::SPlatform& p = track.GetPlatform(0);
    ASSERT_EQ(p.nState, CGLLinearTrack::PLATFORM_TO_PICKUP);
    ASSERT_EQ(p.pRetrievalLoad, pPallet);
    ASSERT_EQ(track.GetTrackState(), CGLLinearTrack::TRACK_TRAVEL);
    ASSERT_NE(track.GetCarriagePosition(), 0.0f);
    ASSERT_EQ(m_System.GetShippingList(1), CElementList{pPallet});

    track.ResetForRun();
    EXPECT_EQ(track.GetTrackState(), CGLLinearTrack::TRACK_IDLE);
    EXPECT_EQ(track.IsBusy(), 0);
    EXPECT_EQ(p.nState, CGLLinearTrack::PLATFORM_IDLE);
    EXPECT_EQ(p.pJob, nullptr);
    EXPECT_EQ(p.pRetrievalLoad, nullptr);
    EXPECT_EQ(p.strPoint, "");
    EXPECT_FLOAT_EQ(track.GetCarriagePosition(), 0.0f);
    EXPECT_DOUBLE_EQ(track.Motion().m_dPosition, 0.0);
    EXPECT_TRUE(HasTrace("Shipping Error. "));
    ASSERT_EQ(m_Sender.m_Back.size(), 1u);
    EXPECT_EQ(m_Sender.m_Back[0]->GetCommand(), "SHIP_PALLET");
    EXPECT_EQ(m_Sender.m_Back[0]->GetIntParam("Bay"), 6);
    EXPECT_TRUE(m_System.GetShippingList(1).empty());
    EXPECT_EQ(m_System.GetRackList(1), CElementList{pPallet});
    for (int i = 0; i < 50; ++i)
        track.TransferStep(0.01f, 0, nullptr);
    EXPECT_FLOAT_EQ(track.GetCarriagePosition(), 0.0f) << "nothing is left to work";
}

// Taking a pallet out of its cell, the fork goes out at the put speed and comes home at the
// take speed (2 x Width / time): with Width 1.1, PutTime 4 and TakeTime 2 the 0.99 m out take
// 1.8 s and the way home 0.9 s; a bank-1 cell lies towards -x.
TEST_F(LinearTrackSystemTest, TheForkReachesIntoTheCellAtThePutSpeedAndReturnsAtTheTakeSpeed)
{
    Build(1);
    m_System.SetAutoMode(0);
    CGLLinearTrack& track = *m_Tracks[0];
    track.SetDoryWidth(1.1f);
    track.SetTakeTime(2.0f);
    track.SetPutTime(4.0f);
    ASSERT_TRUE(m_System.StoreInRack(Pallet(1, 3, 1)));
    m_System.ReceiveTransportInstruction(ShipPallet(1, 3, 1));
    m_System.TransferStep(0.01f, 0, nullptr);
    const CGLLinearTrack::SPlatform& p = track.GetPlatform(0);
    int nStep = 0, nOut = -1, nTaken = -1, nHome = -1;
    float fReach = 0.0f;
    for (; nStep < 3000 && nHome < 0; ++nStep)
    {
        track.TransferStep(0.01f, 0, nullptr);
        if (nOut < 0 && p.nState == CGLLinearTrack::PLATFORM_TAKING)
            nOut = nStep;
        if (nTaken < 0 && nOut >= 0 && p.nForkPhase == 0)
        {
            nTaken = nStep;
            fReach = p.fForkPosition;
        }
        if (nHome < 0 && p.nState == CGLLinearTrack::PLATFORM_TO_DELIVERY)
            nHome = nStep;
    }
    ASSERT_GE(nHome, 0);
    EXPECT_NEAR((nTaken - nOut) * 0.01, 1.8, 0.015);
    EXPECT_NEAR((nHome - nTaken) * 0.01, 0.9, 0.015);
    EXPECT_NEAR(fReach, -0.99f, 1e-5);
    EXPECT_FLOAT_EQ(p.fForkPosition, 0.0f);
}

// What a shuttle traces of its jobs: a storing job's start (severity 3, kind 12), a shipment's
// start (0, 1) and a shipment whose pallet was cleared from the racks before it started (1, 12),
// which goes back to the system and so to the work's sender.
TEST_F(LinearTrackSystemTest, TheShuttleTracesItsJobsWithTheirSeverityAndKind)
{
    Build(1);
    m_System.SetAutoMode(0);
    CGLLinearTrack& track = *m_Tracks[0];
    CGLElement* pIn = m_Sections.emplace_back(std::make_unique<CTestPointSection>()).get();
    pIn->m_strName = "IN_1";
    pIn->m_fPositionY = -0.5f;
    m_System.AttachPointSection(0, 1, pIn);
    m_System.GetRackArray()->SetLevelFlag(1, 1);
    const auto traced = [this, &track](const std::string& strText, int nSeverity, int nKind)
    {
        return std::count_if(m_doc.m_Trace.begin(), m_doc.m_Trace.end(),
                             [&](const auto& t)
                             {
                                 return t.m_strText == strText && t.m_nSeverity == nSeverity &&
                                        t.m_nKind == nKind && t.m_pElement == &track;
                             });
    };
    const auto run = [&]
    {
        for (int i = 0; i < 3000 && track.GetTrackState() != CGLLinearTrack::TRACK_IDLE; ++i)
        {
            m_System.TransferStep(0.01f, 0, nullptr);
            track.TransferStep(0.01f, 0, nullptr);
        }
    };

    CGLElement* pLoad = Pallet(0, 0, 0);
    pIn->AddBox(pLoad);
    m_System.ReceiveTransportInstruction(StoringFrom("IN_1", pLoad));
    track.TransferStep(0.01f, 0, nullptr);
    run();
    ASSERT_EQ(pLoad->GetParentDevice(), &m_System);
    EXPECT_EQ(traced(" : Entry From IN_1.", 3, 12), 1);

    m_System.ReceiveTransportInstruction(ShipPallet(pLoad->GetBank(), pLoad->GetBay(), 1));
    m_System.TransferStep(0.01f, 0, nullptr);
    track.TransferStep(0.01f, 0, nullptr);
    run();
    ASSERT_EQ(m_Sections[0]->GetWorkList(), CElementList{pLoad});
    EXPECT_EQ(traced("OUT_1 arrived at here.", 0, 1), 1);
    m_Sections[0]->GetWorkList().clear();

    CGLElement* pGone = Pallet(2, 5, 1);
    ASSERT_TRUE(m_System.StoreInRack(pGone));
    m_System.ReceiveTransportInstruction(ShipPallet(2, 5, 1));
    m_System.TransferStep(0.01f, 0, nullptr);
    ASSERT_EQ(track.GetPlatform(0).queue.size(), 1u);
    auto* pClear = new CMessage;
    pClear->SetCommand("ClearPalletFromRack");
    m_System.ExecuteCommand(pClear);
    track.TransferStep(0.01f, 0, nullptr);
    EXPECT_EQ(traced(" Error! No Shipping Pallet.", 1, 12), 1);
    EXPECT_EQ(track.GetPlatform(0).nState, CGLLinearTrack::PLATFORM_IDLE);
    EXPECT_EQ(track.GetPlatform(0).pJob, nullptr);
    ASSERT_EQ(m_Sender.m_Back.size(), 1u);
    EXPECT_EQ(m_Sender.m_Back[0]->GetIntParam("Bank"), 2);
}

// A storing job that finds no free cell stays queued without a word, and a shipment queued after
// it starts first; once a cell is free the storing job starts too.
TEST_F(LinearTrackSystemTest, AStoringJobWithoutAFreeCellWaitsAndLaterWorkGoesFirst)
{
    Build(1);
    m_System.SetAutoMode(0);
    CGLLinearTrack& track = *m_Tracks[0];
    CGLElement* pIn = m_Sections.emplace_back(std::make_unique<CTestPointSection>()).get();
    pIn->m_strName = "IN_1";
    pIn->m_fPositionY = -0.5f;
    m_System.AttachPointSection(0, 1, pIn);
    CGLElement* pStored = Pallet(2, 4, 1);
    ASSERT_TRUE(m_System.StoreInRack(pStored));
    CGLElement* pLoad = Pallet(0, 0, 0);
    pIn->AddBox(pLoad);
    m_System.ReceiveTransportInstruction(StoringFrom("IN_1", pLoad));
    const std::size_t nTraces = m_doc.m_Trace.size();
    for (int i = 0; i < 100; ++i)
        track.TransferStep(0.01f, 0, nullptr);
    const CGLLinearTrack::SPlatform& p = track.GetPlatform(0);
    EXPECT_EQ(p.nState, CGLLinearTrack::PLATFORM_IDLE) << "no level is open to a cell search";
    EXPECT_EQ(p.queue.size(), 1u);
    EXPECT_EQ(m_doc.m_Trace.size(), nTraces);

    // The waiting job counts against the shipping point's jobs: a point of three admits more.
    m_System.Point(1).nCellCount = 3;
    m_System.ReceiveTransportInstruction(ShipPallet(2, 4, 1));
    m_System.TransferStep(0.01f, 0, nullptr);
    track.TransferStep(0.01f, 0, nullptr);
    EXPECT_EQ(p.nState, CGLLinearTrack::PLATFORM_TO_PICKUP);
    EXPECT_EQ(p.pRetrievalLoad, pStored);
    ASSERT_EQ(p.queue.size(), 1u);
    EXPECT_EQ(p.queue[0]->GetIntParam("m_nMessageType"), 2);

    m_System.GetRackArray()->SetLevelFlag(1, 1);
    for (int i = 0; i < 3000 && p.bStorage == 0; ++i)
        track.TransferStep(0.01f, 0, nullptr);
    EXPECT_EQ(m_Sections[0]->GetWorkList(), CElementList{pStored}) << "the shipment went first";
    EXPECT_EQ(p.nState, CGLLinearTrack::PLATFORM_TO_PICKUP);
    EXPECT_TRUE(p.queue.empty());
    m_Sections[0]->GetWorkList().clear();
}

namespace
{
// The reserver behind a point of the system: the one its first level's section is linked to.
CGLElement* ReserverBehindPoint(const CGLLinearTrackSystem& system, int nPoint)
{
    CGLElement* pSection = system.GetPointSection(nPoint, 1);
    if (pSection == nullptr)
        return nullptr;
    CGLElement* pNeighbour = system.Point(nPoint).nMode == CGLLinearTrackSystem::POINT_STORING
                                 ? pSection->m_pPreviousDevice
                                 : pSection->m_pNextDevice;
    return pNeighbour != nullptr ? dynamic_cast<CGLReserver*>(pNeighbour->GetParentDevice())
                                 : nullptr;
}

std::size_t ReserverCount(const CQoremuDoc& doc)
{
    const CElementList elements = doc.GetElements();
    return static_cast<std::size_t>(
        std::count_if(elements.begin(), elements.end(),
                      [](CGLElement* p) { return dynamic_cast<CGLReserver*>(p) != nullptr; }));
}
} // namespace

// The connect-reserver command (33755) on a placed system with all four points in use: a
// reserver behind every point that has none, so a system that keeps those of points 0 and 2
// gets exactly two, and one undo takes both away again.
TEST(LinearTrackSystemCommands, ConnectReserversFillsOnlyThePointsWithoutOneInOneUndoStep)
{
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
    ASSERT_TRUE(doc.OnCreationCommand(33016));
    doc.ExecutePlacement();
    auto* pSystem = dynamic_cast<CGLLinearTrackSystem*>(doc.GetLastElement());
    ASSERT_NE(pSystem, nullptr);
    pSystem->Point(2).nMode = CGLLinearTrackSystem::POINT_STORING;
    pSystem->Point(3).nMode = CGLLinearTrackSystem::POINT_SHIPPING;
    doc.ClearSelection();
    doc.SelectElement(pSystem);
    ASSERT_TRUE(doc.OnCreationCommand(33755));
    ASSERT_EQ(ReserverCount(doc), 4u);
    for (int nPoint = 0; nPoint < 4; ++nPoint)
        ASSERT_NE(ReserverBehindPoint(*pSystem, nPoint), nullptr) << nPoint;

    // The user deletes the reservers of points 1 and 3.
    doc.ClearSelection();
    for (int nPoint : {1, 3})
        doc.SelectElement(ReserverBehindPoint(*pSystem, nPoint));
    doc.OnDelete();
    ASSERT_EQ(ReserverCount(doc), 2u);
    CGLElement* pKept0 = ReserverBehindPoint(*pSystem, 0);
    CGLElement* pKept2 = ReserverBehindPoint(*pSystem, 2);
    const std::size_t nSteps = doc.GetUndoManager()->GetUndoList().size();

    doc.ClearSelection();
    doc.SelectElement(pSystem);
    ASSERT_TRUE(doc.OnCreationCommand(33755));
    EXPECT_EQ(ReserverCount(doc), 4u);
    EXPECT_EQ(ReserverBehindPoint(*pSystem, 0), pKept0);
    EXPECT_EQ(ReserverBehindPoint(*pSystem, 2), pKept2);
    for (CGLElement* p : {ReserverBehindPoint(*pSystem, 1), ReserverBehindPoint(*pSystem, 3)})
    {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetName().rfind("ELEVATOR_", 0), 0u);
    }
    EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), nSteps + 1);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(ReserverCount(doc), 2u);
    EXPECT_TRUE(doc.IsInElementList(pKept0));
    EXPECT_TRUE(doc.IsInElementList(pKept2));
}
