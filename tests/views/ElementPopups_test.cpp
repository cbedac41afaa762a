// The selected element's popup through the view's context-menu command (33303).
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/GLElement.h"
#include "views/QoremuView.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
struct SPopupCase
{
    const char* pClass;
    const char* pPrefix;
    unsigned int nMenuId;
    int nPopup;
};
} // namespace

// The part sink shows popup 8 of menu 459, the forklift and its rack stock popup 7 of it; the
// stacker crane popup 8 of menu 440.
TEST(ElementPopups, TheSelectedElementShowsItsOwnPopup)
{
    for (const SPopupCase& c :
         {SPopupCase{"CGLPartSink", "PART_SINK_", 459, 8}, SPopupCase{"CGLCrane", "CRANE_", 440, 8},
          SPopupCase{"CFelgramFork", "FORK_", 459, 7},
          SPopupCase{"CFelgramStock", "SHELF_", 459, 7}})
    {
        SCOPED_TRACE(c.pClass);
        CScopedMenuRecorder menus;
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CGLElement* pElement = doc.PlaceElementOfClass(c.pClass, c.pPrefix);
        ASSERT_NE(pElement, nullptr);
        doc.ClearSelection();
        ASSERT_TRUE(view.OnCommand(33303));
        EXPECT_TRUE(menus.GetTracked().empty()) << "nothing selected";

        doc.SelectElement(pElement);
        ASSERT_TRUE(view.OnCommand(33303));
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        const auto pMenu = LoadElementMenu(c.nMenuId);
        ASSERT_NE(pMenu, nullptr);
        CPopupMenu* pExpected = pMenu->GetSubMenu(c.nPopup);
        ASSERT_NE(pExpected, nullptr);
        const auto& pShown = menus.GetTracked()[0].m_pMenu;
        EXPECT_EQ(pShown->GetSource().m_nMenuId, c.nMenuId);
        EXPECT_EQ(pShown->GetSource().m_nPosition, c.nPopup);
        ASSERT_EQ(pShown->GetItemCount(), pExpected->GetItemCount());
        ASSERT_GT(pShown->GetItemCount(), 0);
        for (int i = 0; i < pShown->GetItemCount(); ++i)
        {
            EXPECT_EQ(pShown->GetItemId(i), pExpected->GetItemId(i)) << i;
            EXPECT_EQ(pShown->GetItemText(i), pExpected->GetItemText(i)) << i;
        }
        // The element's popup, not the plain element menu's.
        const auto pPlain = LoadElementMenu(462);
        ASSERT_NE(pPlain, nullptr);
        CPopupMenu* pBase = pPlain->GetSubMenu(0);
        ASSERT_NE(pBase, nullptr);
        bool bSame = pBase->GetItemCount() == pShown->GetItemCount();
        for (int i = 0; bSame && i < pShown->GetItemCount(); ++i)
            bSame = pBase->GetItemText(i) == pShown->GetItemText(i);
        EXPECT_FALSE(bSame);
        doc.CloseDocument();
    }
}

// Every car track shows its popup of menu 434: the curves popup 0, the left and right decision
// points popup 1, the decision points popup 2 (3 for the three-way one), the straight track popup
// 4. The curves and decision points list connection names in that same popup.
TEST(ElementPopups, CarTracksShowTheirPopupOfTheCarTrackMenu)
{
    struct SCase
    {
        const char* pClass;
        const char* pPrefix;
        int nPopup;
        bool bOwnConnections;
    };
    const auto pTrackMenu = LoadElementMenu(434);
    ASSERT_NE(pTrackMenu, nullptr);
    for (const SCase& c :
         {SCase{"CGLLeftCurveCarTrackBase", "LEFT_CURVE_CARTRACK_", 0, true},
          SCase{"CGLRightCurveCarTrackBase", "RIGHT_CURVE_CARTRACK_", 0, true},
          SCase{"CGLLeftDecisionPointCarTrack", "DECISION_POINT_CARTRACK_", 1, true},
          SCase{"CGLRightDecisionPointCarTrack", "DECISION_POINT_CARTRACK_", 1, true},
          SCase{"CGLDecisionPointCarTrack", "DECISION_POINT_CARTRACK_", 2, true},
          SCase{"CGLDecisionPointCarTrack3", "DECISION_POINT_CARTRACK_", 3, true},
          SCase{"CGLCarTrackBase", "CARTRACK_BASE_", 4, false}})
    {
        SCOPED_TRACE(c.pClass);
        CScopedMenuRecorder menus;
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CGLElement* pTrack = doc.PlaceElementOfClass(c.pClass, c.pPrefix);
        ASSERT_NE(pTrack, nullptr);
        doc.ClearSelection();
        doc.SelectElement(pTrack);
        ASSERT_TRUE(view.OnCommand(33303));
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        const CMemoryMenu::SSource& source = menus.GetTracked()[0].m_pMenu->GetSource();
        EXPECT_EQ(source.m_nMenuId, 434u);
        EXPECT_EQ(source.m_nPosition, c.nPopup);
        EXPECT_TRUE(source.m_bAdapted);

        if (c.bOwnConnections)
        {
            pTrack->ShowConnectionMenu({"ControlConnect1"});
            ASSERT_EQ(menus.GetTracked().size(), 2u);
            const CMemoryMenu& shown = *menus.GetTracked()[1].m_pMenu;
            CPopupMenu* pPopup = pTrackMenu->GetSubMenu(c.nPopup);
            ASSERT_NE(pPopup, nullptr);
            const int n = shown.GetItemCount();
            ASSERT_EQ(n, pPopup->GetItemCount() + 1);
            for (int i = 0; i + 1 < n; ++i)
                EXPECT_EQ(shown.GetItemText(i), pPopup->GetItemText(i)) << i;
            EXPECT_EQ(shown.GetItemText(n - 1), "ControlConnect1");
            EXPECT_EQ(shown.GetItemId(n - 1), 33136u);
        }
        doc.CloseDocument();
    }
}

// A plain decision point the user turns into the three-way form through its "Right_Left"
// setting shows the three-way popup, yet the connection tool still gives it one extra outlet:
// the count belongs to the class, not the form.
TEST(ElementPopups, ADecisionPointSetToThreeWayShowsThatPopupButKeepsOneExtraOutlet)
{
    CScopedMenuRecorder menus;
    CQoremuDoc doc;
    CQoremuView view(&doc);
    CGLElement* pTrack =
        doc.PlaceElementOfClass("CGLDecisionPointCarTrack", "DECISION_POINT_CARTRACK_");
    ASSERT_NE(pTrack, nullptr);
    CPropertyList named;
    pTrack->AddClassProperties(named);
    const int nForm = named.Find("Right_Left");
    ASSERT_GE(nForm, 0);
    ASSERT_TRUE(named.GetAt(nForm)->SetNumber(pTrack, 3.0));
    doc.ClearSelection();
    doc.SelectElement(pTrack);
    ASSERT_TRUE(view.OnCommand(33303));
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CMemoryMenu::SSource& source = menus.GetTracked()[0].m_pMenu->GetSource();
    EXPECT_EQ(source.m_nMenuId, 434u);
    EXPECT_EQ(source.m_nPosition, 3);
    int nInlets = -1, nOutlets = -1;
    ASSERT_TRUE(pTrack->GetConnectionCounts2(&nInlets, &nOutlets));
    EXPECT_EQ(nInlets, 0);
    EXPECT_EQ(nOutlets, 1);
    doc.CloseDocument();
}

// The plain solids show their popups of menu 436: the cube popup 6, the prism and the pyramid
// popup 4, the sphere popup 5.
TEST(ElementPopups, PlainSolidsShowTheirPopupOfTheSolidsMenu)
{
    for (const SPopupCase& c :
         {SPopupCase{"CGLCube", "CUBE_", 436, 6}, SPopupCase{"CGLPrism", "PRISM_", 436, 4},
          SPopupCase{"CGLPyramid", "PYRAMID_", 436, 4}, SPopupCase{"CGLSphere", "SPHERE_", 436, 5}})
    {
        SCOPED_TRACE(c.pClass);
        CScopedMenuRecorder menus;
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CGLElement* pElement = doc.PlaceElementOfClass(c.pClass, c.pPrefix);
        ASSERT_NE(pElement, nullptr);
        doc.ClearSelection();
        doc.SelectElement(pElement);
        ASSERT_TRUE(view.OnCommand(33303));
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        const CMemoryMenu::SSource& source = menus.GetTracked()[0].m_pMenu->GetSource();
        EXPECT_EQ(source.m_nMenuId, c.nMenuId);
        EXPECT_EQ(source.m_nPosition, c.nPopup);
        doc.CloseDocument();
    }
}

// Racks added to a stock by the add-rack commands show their own popups: a plain rack popup 1
// of menu 440, a flow rack popup 0 of menu 462.
TEST(ElementPopups, RacksAddedToAStockShowTheirPopups)
{
    struct SRackPopupCase
    {
        unsigned int nAddCommand;
        const char* pPrefix;
        unsigned int nMenuId;
        int nPopup;
    };
    for (const SRackPopupCase& c : {SRackPopupCase{33171, "ZAIRAI_RACK_", 440, 1},
                                    SRackPopupCase{33287, "FLOW_RACK_", 462, 0}})
    {
        SCOPED_TRACE(c.pPrefix);
        CScopedMenuRecorder menus;
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CGLElement* pStock = doc.PlaceElementOfClass("CGLStock", "STOCK_");
        ASSERT_NE(pStock, nullptr);
        doc.ClearSelection();
        doc.SelectElement(pStock);
        ASSERT_TRUE(doc.OnCreationCommand(c.nAddCommand));
        ASSERT_EQ(pStock->GetWorkList().size(), 1u);
        CGLElement* pRack = pStock->GetWorkList()[0];
        EXPECT_EQ(pRack->GetName().rfind(c.pPrefix, 0), 0u) << pRack->GetName();
        doc.ClearSelection();
        doc.SelectElement(pRack);
        ASSERT_TRUE(view.OnCommand(33303));
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        const CMemoryMenu::SSource& source = menus.GetTracked()[0].m_pMenu->GetSource();
        EXPECT_EQ(source.m_nMenuId, c.nMenuId);
        EXPECT_EQ(source.m_nPosition, c.nPopup);
        doc.CloseDocument();
    }
}

// The placement station's connection command (33709) shows its job-request connections, popup 2
// of menu 442; a sphere, which has no connection menu, shows none.
TEST(ElementPopups, APlacementStationsConnectionMenuIsItsJobRequestConnections)
{
    CScopedMenuRecorder menus;
    CQoremuDoc doc;
    CQoremuView view(&doc);
    CGLElement* pSphere = doc.PlaceElementOfClass("CGLSphere", "SPHERE_");
    ASSERT_NE(pSphere, nullptr);
    doc.ClearSelection();
    doc.SelectElement(pSphere);
    ASSERT_TRUE(view.OnCommand(33709));
    EXPECT_TRUE(menus.GetTracked().empty());

    ASSERT_TRUE(doc.OnCreationCommand(33262));
    doc.ExecutePlacement();
    CGLElement* pStation = doc.GetElements().back();
    ASSERT_NE(pStation, pSphere);
    doc.ClearSelection();
    doc.SelectElement(pStation);
    ASSERT_TRUE(view.OnCommand(33709));
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CMemoryMenu& shown = *menus.GetTracked()[0].m_pMenu;
    EXPECT_EQ(shown.GetSource().m_nMenuId, 442u);
    EXPECT_EQ(shown.GetSource().m_nPosition, 2);
    const unsigned int aIds[] = {33118, 33119, 33120, 33289, 33290, 33625, 33759};
    ASSERT_EQ(shown.GetItemCount(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(shown.GetItemId(i), aIds[i]) << i;
        EXPECT_EQ(shown.GetItemText(i), "JobRequestConnect" + std::to_string(i + 1)) << i;
    }
    doc.CloseDocument();
}
