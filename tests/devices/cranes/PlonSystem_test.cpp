#include "control/GLIOSection3.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/GLElevator2.h"
#include "devices/cranes/GLPlonCrane.h"
#include "devices/cranes/GLReserver.h"
#include "devices/cranes/GLTraverser2.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "tests/support/FindElements.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
class PlonSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pSystem = new CGLPlonSystem;
        m_pSystem->m_strName = "PLON_1";
        m_pSystem->SetDocument(&m_doc);
        m_doc.AddElement(m_pSystem, true);
        m_pSystem->OnPlaced();
    }
    CQoremuDoc m_doc;
    CGLPlonSystem* m_pSystem = nullptr;
};
} // namespace

TEST_F(PlonSystemTest, ANewSystemStacksThreeTiersOfTheSameRackLayout)
{
    ASSERT_EQ(m_pSystem->GetTierCount(), 3);
    float z = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        CGLPlonCrane* p = m_pSystem->GetTier(i);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->m_fPositionZ, z, 1e-5);
        z += p->m_fHeight;
        EXPECT_EQ(p->GetBayCount(), 35);
        ASSERT_EQ(p->GetBaySections().size(), 7u);
        EXPECT_NEAR(p->GetBaySections()[0], 2.73f, 1e-5);
        EXPECT_NEAR(p->m_fLength, 19.11f, 1e-4);
        EXPECT_EQ(p->GetTrackMode(), 2);
        EXPECT_EQ(p->GetParentDevice(), m_pSystem);
        EXPECT_EQ(p->m_strName.rfind("PLON_Crane_", 0), 0u);
    }
    EXPECT_NEAR(m_pSystem->m_fHeight, z, 1e-5);
}

// The system's set-up is the element's own creation hook: a system placed by its class name,
// as the document's placing and the model builder make one, has its three tiers too.
TEST(PlonSystemPlacing, ASystemPlacedByClassNameMakesItsThreeTiers)
{
    CQoremuDoc doc;
    auto* pSystem = dynamic_cast<CGLPlonSystem*>(doc.PlaceElementOfClass("CGLPlonSystem", "PLON_"));
    ASSERT_NE(pSystem, nullptr);
    ASSERT_EQ(pSystem->GetTierCount(), 3);
    float z = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        CGLPlonCrane* p = pSystem->GetTier(i);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(doc.FindElement(p->GetName()), nullptr);
        EXPECT_EQ(p->GetParentDevice(), pSystem);
        EXPECT_NEAR(p->m_fPositionZ, z, 1e-5);
        z += p->m_fHeight;
    }
    EXPECT_NEAR(pSystem->m_fHeight, z, 1e-5);
    // Asked again (a system that has its tiers), it makes none.
    std::vector<std::string> names;
    pSystem->GetCreatedNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(pSystem->GetTierCount(), 3);
}

TEST_F(PlonSystemTest, DeletingATierClosesTheStackAndTheLastOneRemovesTheSystem)
{
    CGLPlonCrane* pBottom = m_pSystem->GetTier(0);
    CGLPlonCrane* pTop = m_pSystem->GetTier(2);
    m_doc.RemoveElement(m_pSystem->GetTier(1), 1);
    ASSERT_EQ(m_pSystem->GetTierCount(), 2);
    EXPECT_NEAR(pTop->m_fPositionZ, pBottom->m_fHeight, 1e-5);
    m_doc.RemoveElement(pTop, 1);
    m_doc.RemoveElement(pBottom, 1);
    EXPECT_EQ(m_pSystem->GetTierCount(), 0);
    // Queued for removal at the end of the step.
    m_doc.DrainRemovalQueue();
    bool bFound = false;
    for (CGLElement* p : m_doc.GetElements())
        bFound = bFound || p == m_pSystem;
    EXPECT_FALSE(bFound);
}

// A tier deleted by the user and given back by the undo takes its place in the stack again: the
// tiers above it move back up to where they stood, and the redo closes the gap once more.
TEST_F(PlonSystemTest, UndoingATierDeletionPutsTheStackBackAsItStood)
{
    std::vector<CGLPlonCrane*> tiers;
    std::vector<float> heights;
    for (int i = 0; i < m_pSystem->GetTierCount(); ++i)
    {
        tiers.push_back(m_pSystem->GetTier(i));
        heights.push_back(tiers.back()->m_fPositionZ);
    }
    ASSERT_EQ(tiers.size(), 3u);
    for (int nDeleted : {1, 0})
    {
        SCOPED_TRACE(nDeleted);
        m_doc.SelectElement(tiers[static_cast<std::size_t>(nDeleted)]);
        m_doc.OnDelete();
        ASSERT_EQ(m_pSystem->GetTierCount(), 2);
        EXPECT_FLOAT_EQ(m_pSystem->GetTier(1)->m_fPositionZ, m_pSystem->GetTier(0)->m_fHeight);
        ASSERT_TRUE(m_doc.Undo());
        ASSERT_EQ(m_pSystem->GetTierCount(), 3);
        for (std::size_t i = 0; i < tiers.size(); ++i)
        {
            EXPECT_EQ(m_pSystem->GetTier(static_cast<int>(i)), tiers[i]) << i;
            EXPECT_FLOAT_EQ(tiers[i]->m_fPositionZ, heights[i]) << i;
        }
        ASSERT_TRUE(m_doc.Redo());
        ASSERT_EQ(m_pSystem->GetTierCount(), 2);
        EXPECT_FLOAT_EQ(m_pSystem->GetTier(0)->m_fPositionZ, 0.0f);
        EXPECT_FLOAT_EQ(m_pSystem->GetTier(1)->m_fPositionZ, m_pSystem->GetTier(0)->m_fHeight);
        ASSERT_TRUE(m_doc.Undo());
    }
}

TEST_F(PlonSystemTest, AnAddedTierCopiesTheTopTierButKeepsItsOwnLevels)
{
    CGLPlonCrane* pTop = m_pSystem->GetTier(2);
    pTop->SetLevelCount(8);
    pTop->RebuildLevelTable();
    pTop->SetBayCount(20);
    pTop->SetRackCellLength(0.6f);
    pTop->SetColor1(0.1f, 0.2f, 0.3f);
    pTop->m_Color4[0] = 0.9f;
    pTop->SetTranslucency(1, 0.4f);
    pTop->SetSectionCellCount(1);
    CGLPlonCrane* pNew = m_pSystem->CreateTier();
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(pNew->IsTranslucent());
    EXPECT_FLOAT_EQ(pNew->GetAlphaValue(), 0.4f);
    // Its sections are as many cells long as the top tier's.
    CGLIOSection3 section;
    ASSERT_TRUE(pNew->AttachIOSection(&section));
    EXPECT_NEAR(section.m_fLength, 0.6f, 1e-5);
    section.SetParentLink(nullptr);
    pNew->OnElementDeleted(&section);
    EXPECT_EQ(pNew->GetLevelCount(), 5);
    EXPECT_EQ(pNew->GetBayCount(), 20);
    EXPECT_FLOAT_EQ(pNew->GetRackCellLength(), 0.6f);
    EXPECT_FLOAT_EQ(pNew->m_fColor1G, 0.2f);
    EXPECT_FLOAT_EQ(pNew->m_Color4[0], 0.9f);
    EXPECT_NEAR(pNew->m_fPositionZ, pTop->m_fPositionZ + pTop->m_fHeight, 1e-5);
    EXPECT_NEAR(m_pSystem->m_fHeight, pNew->m_fPositionZ + pNew->m_fHeight, 1e-5);
}

// A tier crane, made by class name or by the placing construction, has its own geometry, a
// sliding platform and its own band-0 motion values for both axes, empty and loaded, which its
// motions hold from the start.
TEST(CGLPlonCrane, ANewTierCraneHasItsOwnGeometryAndMotionValues)
{
    CQoremuDoc doc;
    std::unique_ptr<CObject> pMade(RUNTIME_CLASS(CGLPlonCrane)->CreateObject());
    CGLPlonCrane placed(1.0f, 2.0f, 3.0f, "PLON_Crane_9", 9, &doc, nullptr);
    EXPECT_EQ(placed.m_strName, "PLON_Crane_9");
    EXPECT_EQ(placed.m_nId, 9);
    EXPECT_FLOAT_EQ(placed.m_fPositionZ, 2.0f);
    for (CGLPlonCrane* p : {dynamic_cast<CGLPlonCrane*>(pMade.get()), &placed})
    {
        ASSERT_NE(p, nullptr);
        const CGLPlonCrane& c = *p;
        EXPECT_EQ(c.GetTrackMode(), 2);
        EXPECT_EQ(c.GetSectionCellCount(), 3);
        const std::vector<float> geometry = {c.m_fCraneBaseHeight,     c.m_fCraneBaseWidth,
                                             c.m_fCraneBaseLength,     c.m_fCranePlatformLength,
                                             c.m_fCranePlatformHeight, c.m_fCranePlatformWidth,
                                             c.m_fRackCellHeight,      c.m_fRackCellLength,
                                             c.m_fRackCellWidth,       c.m_fRackSeperation,
                                             c.m_fRack1stLevelHeight,  c.m_fCraneArmWidth,
                                             c.m_fCraneArmHeight,      c.m_fCraneArmDepth,
                                             c.m_fForkLiftSpeed,       c.m_fForkSpeed};
        EXPECT_EQ(geometry,
                  (std::vector<float>{0.13f, 0.6f, 1.9f, 0.8f, 0.05f, 0.91f, 0.6f, 0.546f, 0.695f,
                                      1.72f, 0.275f, 0.97f, 0.235f, 0.07f, 0.2f, 0.5f}));
        auto values = [](const CAccelMotion& m)
        {
            const CAccelMotionValues& v = m.m_Profiles;
            return std::vector<double>{v.GetMaxSpeed(0),          v.GetAcceleration(0),
                                       v.GetSlowStartDistance(0), v.GetSlowStartTime(0),
                                       v.GetDeceleration(0),      v.GetSlowEndDistance(0),
                                       v.GetSlowEndTime(0)};
        };
        auto near = [](const std::vector<double>& a, const std::vector<double>& b)
        {
            for (std::size_t i = 0; i < a.size(); ++i)
                EXPECT_NEAR(a[i], b[i], 1e-6) << i;
        };
        // As made, before any run or reset, the empty crane's motions already hold them.
        near(values(c.m_LiftMotion), {0.5, 1.0, 0, 0, 1.0, 0.03, 0.72});
        near(values(c.m_TravelMotion), {4.5, 2.0, 0, 0, 2.0, 0.04, 0.8});
        CGLElement load;
        for (bool bLoaded : {false, true})
        {
            SCOPED_TRACE(bLoaded);
            p->m_pHeldObject2 = bLoaded ? &load : nullptr;
            p->ApplyMotionProfiles();
            near(values(p->m_LiftMotion), {0.5, 1.0, 0, 0, 1.0, 0.03, 0.72});
            near(values(p->m_TravelMotion),
                 bLoaded ? std::vector<double>{4.5, 1.8, 0, 0, 1.8, 0.04, 0.8}
                         : std::vector<double>{4.5, 2.0, 0, 0, 2.0, 0.04, 0.8});
        }
        p->m_pHeldObject2 = nullptr;
    }
}

// A tier crane placed on its own keeps the length the crane base's set-up gives it, ten bays of
// 1.1 m, beside its own smaller cells: only a stack's rack sections size a tier to its cells.
TEST(CGLPlonCrane, PlacedOnItsOwnItKeepsTheLengthOfTheCraneBase)
{
    CQoremuDoc doc;
    auto* p = dynamic_cast<CGLPlonCrane*>(doc.PlaceElementOfClass("CGLPlonCrane", "PLON_Crane_"));
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->m_fRackCellLength, 0.546f, 1e-6f);
    EXPECT_EQ(p->GetBayCount(), 10);
    EXPECT_NEAR(p->m_fLength, 11.0f, 1e-4f);
}

TEST(CGLPlonCrane, TakesOnlyTieredSectionsStackedInOneColumn)
{
    CGLPlonCrane crane;
    CGLIOSection2 plain;
    EXPECT_FALSE(crane.AttachIOSection(&plain));
    CGLIOSection3 first, second;
    ASSERT_TRUE(crane.AttachIOSection(&first));
    ASSERT_TRUE(crane.AttachIOSection(&second));
    EXPECT_EQ(first.GetCellCount(), 3);
    EXPECT_EQ(first.GetForm(), 3);
    EXPECT_NEAR(first.m_fLength, 1.638f, 1e-5);
    EXPECT_NEAR(first.m_fWidth, 0.695f, 1e-5);
    EXPECT_NEAR(first.GetLocalX(), -0.86f, 1e-5);
    EXPECT_NEAR(first.m_fPositionY, 0.919f, 1e-5);
    EXPECT_NEAR(first.m_fPositionZ, 0.275f, 1e-5);
    EXPECT_NEAR(second.m_fPositionZ, 0.875f, 1e-5);
    // One cell: the Form stays and the section is one cell long.
    CGLPlonCrane single;
    single.SetSectionCellCount(1);
    CGLIOSection3 one;
    one.SetForm(0);
    ASSERT_TRUE(single.AttachIOSection(&one));
    EXPECT_EQ(one.GetForm(), 0);
    EXPECT_NEAR(one.m_fLength, 0.546f, 1e-5);
    for (CGLPlonCrane* p : {&crane, &single})
        for (CGLElement* pSection : p->GetIOSectionList())
        {
            pSection->SetParentLink(nullptr);
            p->OnElementDeleted(pSection);
        }
}

TEST(CGLPlonCrane, TravelsInFrontOfTieredSectionsOnly)
{
    CGLPlonCrane crane;
    CMessage m;
    m.SetStringParam("SectionType", "IOSection3");
    m.SetFloatParam("m_fZDestination", 0.1f);
    m.SetFloatParam("m_fZDestination2", 0.3f);
    EXPECT_NEAR(crane.GetIOSectionDestination(m, 1), 0.3f, 1e-6);
    EXPECT_NEAR(crane.GetIOSectionDestination(m, 2), 0.1f, 1e-6);
    m.SetStringParam("SectionType", "IOSection2");
    EXPECT_EQ(crane.GetIOSectionDestination(m, 1), 0.0f);

    // Its record: the storage-system crane's, then its own two values.
    crane.SetSectionCellCount(2);
    CArchive out;
    out.WriteObject(&crane);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    auto* p = dynamic_cast<CGLPlonCrane*>(pCopy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetSectionCellCount(), 2);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
}

// A saved system opens with its tiers in their order, each standing on the one below with the
// system as its parent, and goes on stacking new tiers on top.
TEST_F(PlonSystemTest, AReopenedSystemKeepsItsStackOfTiers)
{
    m_pSystem->GetTier(1)->SetLevelCount(7);
    m_pSystem->GetTier(1)->RebuildLevelTable();
    m_doc.RemoveElement(m_pSystem->GetTier(0), 1); // the stack closes up before it is saved
    ASSERT_EQ(m_pSystem->GetTierCount(), 2);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, doc, strError)) << strError;
    auto* pSystem = FirstElementOf<CGLPlonSystem>(doc);
    ASSERT_NE(pSystem, nullptr);
    ASSERT_EQ(pSystem->GetTierCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        CGLPlonCrane* p = pSystem->GetTier(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_strName, m_pSystem->GetTier(i)->m_strName);
        EXPECT_EQ(p->GetParentDevice(), pSystem);
        EXPECT_FLOAT_EQ(p->m_fPositionZ, m_pSystem->GetTier(i)->m_fPositionZ);
        EXPECT_EQ(p->GetBaySections(), m_pSystem->GetTier(i)->GetBaySections());
    }
    EXPECT_EQ(pSystem->GetTier(0)->GetLevelCount(), 7);
    EXPECT_FLOAT_EQ(pSystem->m_fHeight, m_pSystem->m_fHeight);
    CGLPlonCrane* pNew = pSystem->CreateTier();
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pSystem->GetTierCount(), 3);
    EXPECT_FLOAT_EQ(pNew->m_fPositionZ,
                    pSystem->GetTier(1)->m_fPositionZ + pSystem->GetTier(1)->m_fHeight);
    EXPECT_EQ(pNew->GetBayCount(), 35);
}

TEST_F(PlonSystemTest, AReserverIsSizedFromTheBottomTier)
{
    auto* pReserver = new CGLReserver;
    pReserver->SetDocument(&m_doc);
    m_doc.AddElement(pReserver, true);
    ASSERT_TRUE(m_pSystem->ConnectReserver(pReserver));
    EXPECT_FLOAT_EQ(pReserver->GetCellLength(), 0.546f);
    EXPECT_FLOAT_EQ(pReserver->GetLevelPitch(), 0.6f);
    EXPECT_FLOAT_EQ(pReserver->GetCellWidth(), 0.695f);
    EXPECT_FLOAT_EQ(pReserver->GetPlatformLength(), 0.695f + 0.2f);
    EXPECT_FLOAT_EQ(pReserver->GetPlatformWidth(), 0.546f + 0.1f);
    EXPECT_FLOAT_EQ(pReserver->GetCraneHeight(), m_pSystem->m_fHeight);
    EXPECT_FLOAT_EQ(pReserver->m_fRotationZ, -90.0f);
}

// The sections the reserver connection makes are created by class name.
TEST_F(PlonSystemTest, ConnectingAReserverGivesEveryTierTwoSectionsAndTheReserverEight)
{
    CGLReserver* pReserver = m_pSystem->ConnectNewReserver();
    ASSERT_NE(pReserver, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_pSystem->GetTier(i)->GetIOSectionList().size(), 2u);
    int nSections = 0;
    for (int nSide = 0; nSide < 2; ++nSide)
        for (int l = 0; l < CGLReserver::LEVELS; ++l)
            nSections += pReserver->GetSection(nSide, l) != nullptr;
    EXPECT_EQ(nSections, 8);
    EXPECT_EQ(m_pSystem->ConnectNewReserver(), nullptr); // a second use makes none
    // ... and takes none away: each tier's input leads from the reserver, its output to it.
    for (int i = 0; i < 3; ++i)
    {
        const auto& sections = m_pSystem->GetTier(i)->GetIOSectionList();
        ASSERT_EQ(sections.size(), 2u) << i;
        ASSERT_NE(sections[0]->m_pPreviousDevice, nullptr) << i;
        EXPECT_EQ(sections[0]->m_pPreviousDevice->GetParentDevice(), pReserver) << i;
        ASSERT_NE(sections[1]->m_pNextDevice, nullptr) << i;
        EXPECT_EQ(sections[1]->m_pNextDevice->GetParentDevice(), pReserver) << i;
    }
}

// A system is placed as any element: on the floor the user works on.
TEST(PlonSystemCommands, PlacingMakesThreeTiersAndTheSelectedSystemGetsAFourth)
{
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true, 4.0, 0.0, -2.0);
    doc.SetCurrentFloor(1);
    ASSERT_TRUE(doc.OnCreationCommand(33864));
    doc.ExecutePlacement();
    CGLPlonSystem* pSystem = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLPlonSystem*>(p))
            pSystem = pFound;
    ASSERT_NE(pSystem, nullptr);
    EXPECT_EQ(pSystem->m_strName.rfind("PLON_", 0), 0u);
    EXPECT_FLOAT_EQ(pSystem->GetLocalX(), 4.0f);
    EXPECT_EQ(pSystem->GetFloorField(), 1);
    EXPECT_EQ(pSystem->GetTierCount(), 3);
    EXPECT_EQ(doc.GetElementCount(), 4u);
    doc.SelectElement(pSystem);
    doc.SelectElement(pSystem->GetTier(0)); // selected with it: the system stays the one chosen
    ASSERT_TRUE(doc.OnCreationCommand(33865));
    EXPECT_EQ(pSystem->GetTierCount(), 4);
    // A reserver with two sections per tier on the tiers (4 x 2) and on its own side (4 x 2 and
    // the two at its foot).
    ASSERT_TRUE(doc.OnCreationCommand(33755));
    EXPECT_EQ(doc.GetElementCount(), 5u + 8u + 10u + 1u);
}

TEST_F(PlonSystemTest, TheMenusOfferTheSystemsAndTheTierCranesCommands)
{
    CScopedMenuRecorder recorder;
    m_pSystem->ShowContextMenu();
    m_pSystem->GetTier(0)->ShowContextMenu();
    ASSERT_EQ(recorder.GetTracked().size(), 2u);
    const auto ids = [&recorder](std::size_t i)
    {
        std::vector<unsigned> v;
        const CMemoryMenu& menu = *recorder.GetTracked()[i].m_pMenu;
        for (int n = 0; n < menu.GetItemCount(); ++n)
            v.push_back(menu.GetItemId(n));
        return v;
    };
    const auto has = [](const std::vector<unsigned>& v, unsigned n)
    { return std::find(v.begin(), v.end(), n) != v.end(); };
    const std::vector<unsigned> system = ids(0), tier = ids(1);
    EXPECT_TRUE(has(system, 33865));
    EXPECT_TRUE(has(system, 33755));
    EXPECT_FALSE(has(system, 33332));
    EXPECT_TRUE(has(tier, 33332));
    EXPECT_TRUE(has(tier, 33590));
    EXPECT_FALSE(has(tier, 33865));
    for (unsigned n : {33332u, 33590u, 33755u, 33865u})
        EXPECT_TRUE(m_doc.IsCreationCommand(n)) << n;
}

// Commands 33332 and 33590 make their sections by class name: a multi-place section for a tier
// crane, the crane's section for any other crane, and each command one section.
TEST_F(PlonSystemTest, SectionCommandsGiveTheSelectedTierCraneAnInputAndAnOutputSection)
{
    auto* pPlain = new CGLCrane;
    pPlain->SetDocument(&m_doc);
    m_doc.AddElement(pPlain, true);
    m_doc.SelectElement(pPlain);
    const std::size_t nElements = m_doc.GetElementCount();
    ASSERT_TRUE(m_doc.OnCreationCommand(33332));
    ASSERT_TRUE(m_doc.OnCreationCommand(33590));
    EXPECT_EQ(m_doc.GetElementCount(), nElements + 2);
    ASSERT_EQ(pPlain->GetIOSectionList().size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        CGLElement* p = pPlain->GetIOSectionList()[static_cast<std::size_t>(i)];
        ASSERT_NE(dynamic_cast<CGLIOSection2*>(p), nullptr);
        EXPECT_EQ(dynamic_cast<CGLIOSection3*>(p), nullptr);
        EXPECT_EQ(static_cast<CGLIOSection2*>(p)->GetDirection(), i);
    }
    CGLPlonCrane* pTier = m_pSystem->GetTier(1);
    m_doc.ClearSelection();
    m_doc.SelectElement(pTier);
    ASSERT_TRUE(m_doc.OnCreationCommand(33332));
    ASSERT_TRUE(m_doc.OnCreationCommand(33590));
    ASSERT_EQ(pTier->GetIOSectionList().size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        auto* p =
            dynamic_cast<CGLIOSection3*>(pTier->GetIOSectionList()[static_cast<std::size_t>(i)]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetDirection(), i);
        EXPECT_EQ(p->m_strName.rfind("IOSECTION_", 0), 0u);
        EXPECT_EQ(p->GetParentDevice(), pTier);
    }
}

// A tier and a reserver made by the system's commands are new elements of the model as any
// other: each takes the lowest layer switched on at that moment (layer 3 here), so that it is
// seen with the layers shown.
TEST_F(PlonSystemTest, NewTiersAndReserversTakeTheLowestActiveLayer)
{
    m_doc.SetActiveLayers(0x0Cu);
    m_doc.SelectElement(m_pSystem);
    ASSERT_TRUE(m_doc.OnCreationCommand(33865));
    ASSERT_EQ(m_pSystem->GetTierCount(), 4);
    EXPECT_EQ(m_pSystem->GetTier(3)->GetLayer(), 0x04u);
    EXPECT_EQ(m_pSystem->GetTier(3)->IsPlacedDevice(), 0);
    const std::size_t nBefore = m_doc.GetElementCount();
    ASSERT_TRUE(m_doc.OnCreationCommand(33755));
    ASSERT_GT(m_doc.GetElementCount(), nBefore);
    int nReservers = 0;
    for (CGLElement* p : m_doc.GetElements())
        if (auto* pReserver = dynamic_cast<CGLReserver*>(p))
        {
            ++nReservers;
            EXPECT_EQ(pReserver->GetLayer(), 0x04u);
        }
    EXPECT_EQ(nReservers, 1);
    // The tiers' new sections were asked for as well and take that layer; the reserver's
    // sections are its parts and keep theirs.
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(m_pSystem->GetTier(i)->GetIOSectionList().size(), 2u);
        for (CGLElement* p : m_pSystem->GetTier(i)->GetIOSectionList())
        {
            EXPECT_EQ(p->GetLayer(), 0x04u);
            ASSERT_NE(p->m_pNextDevice != nullptr ? p->m_pNextDevice : p->m_pPreviousDevice,
                      nullptr);
            CGLElement* pLinked =
                p->m_pNextDevice != nullptr ? p->m_pNextDevice : p->m_pPreviousDevice;
            EXPECT_EQ(pLinked->GetLayer(), 0x01u);
        }
    }
}

// A reserver connection gives a tier its input and output section while the tier can take one
// more (it holds fewer than 256), even when the pair takes it past that; a tier that holds 256
// gets none, and every other tier's pair still leads to and from the reserver.
TEST_F(PlonSystemTest, ATierTakesItsPairWhileItHoldsFewerThan256Sections)
{
    struct Case
    {
        std::size_t nHeld;
        std::size_t nAfter;
        int nReserverSections;
    };
    for (const Case& c : {Case{255, 257, 8}, Case{256, 256, 6}})
    {
        SCOPED_TRACE(c.nHeld);
        CQoremuDoc doc;
        auto* pSystem = new CGLPlonSystem;
        pSystem->m_strName = "PLON_1";
        pSystem->SetDocument(&doc);
        doc.AddElement(pSystem, true);
        pSystem->OnPlaced();
        ASSERT_EQ(pSystem->GetTierCount(), 3);
        CGLPlonCrane* pFull = pSystem->GetTier(1);
        std::vector<std::unique_ptr<CGLIOSection3>> kept;
        while (pFull->GetIOSectionList().size() < c.nHeld)
        {
            kept.push_back(std::make_unique<CGLIOSection3>());
            ASSERT_TRUE(pFull->AttachIOSection(kept.back().get()));
        }
        doc.SelectElement(pSystem);
        ASSERT_TRUE(doc.OnCreationCommand(33755));
        CGLReserver* pReserver = nullptr;
        for (CGLElement* p : doc.GetElements())
            if (auto* pFound = dynamic_cast<CGLReserver*>(p))
                pReserver = pFound;
        ASSERT_NE(pReserver, nullptr);
        EXPECT_EQ(pFull->GetIOSectionList().size(), c.nAfter);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            const CElementList& sections = pSystem->GetTier(i)->GetIOSectionList();
            if (i == 1 && c.nAfter == c.nHeld)
                continue;
            ASSERT_GE(sections.size(), 2u);
            auto* pIn = dynamic_cast<CGLIOSection2*>(sections[sections.size() - 2]);
            auto* pOut = dynamic_cast<CGLIOSection2*>(sections.back());
            ASSERT_NE(pIn, nullptr);
            ASSERT_NE(pOut, nullptr);
            EXPECT_EQ(pIn->GetDirection(), 0);
            EXPECT_EQ(pOut->GetDirection(), 1);
            ASSERT_NE(pIn->m_pPreviousDevice, nullptr);
            ASSERT_NE(pOut->m_pNextDevice, nullptr);
            EXPECT_EQ(pIn->m_pPreviousDevice->GetParentDevice(), pReserver);
            EXPECT_EQ(pOut->m_pNextDevice->GetParentDevice(), pReserver);
            EXPECT_EQ(pIn->m_pNextDevice, nullptr);
        }
        int nSections = 0;
        for (int nSide = 0; nSide < 2; ++nSide)
            for (int l = 0; l < CGLReserver::LEVELS; ++l)
                nSections += pReserver->GetSection(nSide, l) != nullptr;
        EXPECT_EQ(nSections, c.nReserverSections);
        for (auto& p : kept)
        {
            p->SetParentLink(nullptr);
            pFull->OnElementDeleted(p.get());
        }
    }
}

// The input and output section commands serve cranes, the request-queue traverser, reservers
// and linear track systems only: on a lift they make nothing and use up no name (a lift's
// floor stations come from the plain in/out section command).
TEST_F(PlonSystemTest, SectionCommandsOnALiftMakeNothing)
{
    auto* pLift = new CGLElevator2;
    pLift->m_strName = "ELEVATOR2_1";
    pLift->SetDocument(&m_doc);
    m_doc.AddElement(pLift, true);
    m_doc.SelectElement(pLift);
    const std::size_t nElements = m_doc.GetElementCount();
    const int nCounter = m_doc.GetElementIdCounter();
    for (unsigned n : {33332u, 33590u})
    {
        SCOPED_TRACE(n);
        ASSERT_TRUE(m_doc.OnCreationCommand(n));
        EXPECT_EQ(m_doc.GetElementCount(), nElements);
        EXPECT_EQ(m_doc.GetElementIdCounter(), nCounter);
    }
    EXPECT_TRUE(pLift->GetChildList().empty());
}

// Command 33755 on a system placed at any height and turn: the reserver stands beside the stack
// at the system's height, and on its side 1 each tier's pair of sections meets the tier's input
// and output section at their own heights; its side 0 holds one unlinked section of each kind.
TEST(PlonSystemCommands, TheReserverFacesEveryTiersSectionsAtTheirHeights)
{
    struct Case
    {
        float fHeight, fTurn;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{2.5f, 0.0f}, Case{2.5f, 90.0f}})
    {
        SCOPED_TRACE(testing::Message() << "height " << c.fHeight << " turn " << c.fTurn);
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true, 4.0, c.fHeight, -2.0);
        ASSERT_TRUE(doc.OnCreationCommand(33864));
        doc.ExecutePlacement();
        CGLPlonSystem* pSystem = nullptr;
        for (CGLElement* p : doc.GetElements())
            if (auto* pFound = dynamic_cast<CGLPlonSystem*>(p))
                pSystem = pFound;
        ASSERT_NE(pSystem, nullptr);
        ASSERT_EQ(pSystem->GetTierCount(), 3);
        pSystem->m_fRotationZ = c.fTurn;
        doc.SelectElement(pSystem);
        ASSERT_TRUE(doc.OnCreationCommand(33755));
        CGLReserver* pReserver = nullptr;
        for (CGLElement* p : doc.GetElements())
            if (auto* pFound = dynamic_cast<CGLReserver*>(p))
                pReserver = pFound;
        ASSERT_NE(pReserver, nullptr);

        // With the default tiers the first section stands at X -0.86 and the reserver's
        // platform centre 2.161 out from the stack along the system's turned axis.
        const double t = c.fTurn * 0.0174532778;
        EXPECT_NEAR(pReserver->GetLocalX(), 4.0 - 0.86 * std::cos(t) + 2.161 * std::sin(t), 1e-4);
        EXPECT_NEAR(pReserver->m_fPositionY, -2.0 + 2.161 * std::cos(t) + 0.86 * std::sin(t), 1e-4);
        EXPECT_FLOAT_EQ(pReserver->m_fPositionZ, c.fHeight);
        EXPECT_FLOAT_EQ(pReserver->m_fRotationZ, c.fTurn - 90.0f);

        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            CGLPlonCrane* pTier = pSystem->GetTier(i);
            const CElementList& sections = pTier->GetIOSectionList();
            ASSERT_EQ(sections.size(), 2u);
            CGLElement* pIn = sections[0];
            CGLElement* pOut = sections[1];
            CGLIOSection2* a = pReserver->GetSection(1, 2 * i);
            CGLIOSection2* b = pReserver->GetSection(1, 2 * i + 1);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(a->m_pNextDevice, pIn);
            EXPECT_EQ(pIn->m_pPreviousDevice, a);
            EXPECT_EQ(a->GetDirection(), 1);
            EXPECT_EQ(pOut->m_pNextDevice, b);
            EXPECT_EQ(b->m_pPreviousDevice, pOut);
            EXPECT_EQ(b->GetDirection(), 0);
            const auto height =
                [](const CGLElement* pSection, const CGLElement* pHolder, float fBase)
            { return fBase + pHolder->m_fPositionZ + pSection->m_fPositionZ; };
            const float fStack = pSystem->m_fPositionZ;
            EXPECT_NEAR(height(a, pReserver, 0.0f), height(pIn, pTier, fStack), 1e-4);
            EXPECT_NEAR(height(b, pReserver, 0.0f), height(pOut, pTier, fStack), 1e-4);
        }
        EXPECT_EQ(pReserver->GetSection(1, 6), nullptr);
        CGLIOSection2* pFar0 = pReserver->GetSection(0, 0);
        CGLIOSection2* pFar1 = pReserver->GetSection(0, 1);
        ASSERT_NE(pFar0, nullptr);
        ASSERT_NE(pFar1, nullptr);
        EXPECT_EQ(pFar0->GetDirection(), 0);
        EXPECT_EQ(pFar1->GetDirection(), 1);
        for (const CGLIOSection2* p : {pFar0, pFar1})
        {
            EXPECT_EQ(p->m_pNextDevice, nullptr);
            EXPECT_EQ(p->m_pPreviousDevice, nullptr);
        }
        EXPECT_EQ(pReserver->GetSection(0, 2), nullptr);
    }
}

// A section on the bottom tier that leads to a conveyor and not to a reserver, as a model read from
// a file can hold one (it has no undo record): command 33755 takes it out and builds the reserver's
// links. One undo then takes away everything the command made, the sections made in the freed
// section's place included, and leaves no tier holding a section.
TEST_F(PlonSystemTest, UndoingTheReserverCommandTakesAwayEverySectionAfterALooseOneIsPruned)
{
    CGLPlonCrane* pBottom = m_pSystem->GetTier(0);
    auto* pLoose = new CGLIOSection3;
    pLoose->m_strName = "IOSECTION_LOOSE";
    pLoose->SetDocument(&m_doc);
    ASSERT_TRUE(pBottom->AttachIOSection(pLoose));
    m_doc.AddElement(pLoose, true);
    auto* pConveyor = new CGLConveyer;
    pConveyor->m_strName = "CONVEYER_1";
    pConveyor->SetDocument(&m_doc);
    m_doc.AddElement(pConveyor, true);
    pLoose->m_pNextDevice = pConveyor;
    pConveyor->m_pPreviousDevice = pLoose;
    const std::size_t nBefore = m_doc.GetElementCount();
    m_doc.SelectElement(m_pSystem);
    ASSERT_TRUE(m_doc.OnCreationCommand(33755));
    EXPECT_EQ(m_doc.FindElement("IOSECTION_LOOSE"), nullptr);
    ASSERT_GT(m_doc.GetElementCount(), nBefore);
    ASSERT_EQ(pBottom->GetIOSectionList().size(), 2u);
    m_doc.Undo();
    EXPECT_EQ(m_doc.GetElementCount(), nBefore - 1);
    for (int i = 0; i < m_pSystem->GetTierCount(); ++i)
        EXPECT_TRUE(m_pSystem->GetTier(i)->GetIOSectionList().empty()) << i;
    for (CGLElement* p : m_doc.GetElements())
    {
        EXPECT_EQ(dynamic_cast<CGLReserver*>(p), nullptr) << p->GetName();
        EXPECT_EQ(dynamic_cast<CGLIOSection2*>(p), nullptr) << p->GetName();
    }
}

// A load put on a tier's input section in a run calls the tier crane, which travels to the
// section's near place: half its platform less the place's distance along the aisle.
TEST(PlonSystemRun, ATierCraneFetchesALoadInFrontOfItsSectionsNearPlace)
{
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true, 0.0, 0.0, 0.0);
    ASSERT_TRUE(doc.OnCreationCommand(33864));
    doc.ExecutePlacement();
    auto* pSystem = FirstElementOf<CGLPlonSystem>(doc);
    ASSERT_NE(pSystem, nullptr);
    CGLPlonCrane* pTier = pSystem->GetTier(0);
    doc.SelectElement(pTier);
    ASSERT_TRUE(doc.OnCreationCommand(33332));
    ASSERT_EQ(pTier->GetIOSectionList().size(), 1u);
    auto* pSection = dynamic_cast<CGLIOSection3*>(pTier->GetIOSectionList().front());
    ASSERT_NE(pSection, nullptr);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.05);
    doc.StartSimulation();
    CGLElement* pBox = doc.CreateBox();
    pBox->SetSize(0.3f, 0.3f, 0.3f);
    pBox->SetLocation(1, 3, 2);
    ASSERT_EQ(pSection->AddBox(pBox), 1);
    int nSteps = 0;
    while (pTier->GetCraneMode() != 5 && nSteps++ < 400)
        doc.SimulationStep();
    ASSERT_EQ(pTier->GetCraneMode(), 5);
    // Three cells of 0.546: the section stands 0.919 along the aisle, its near place one cell
    // before that; the platform is 0.8 long.
    EXPECT_NEAR(pTier->GetTravelTarget(), 0.4f - (0.919f - 0.546f), 1e-4);
}
