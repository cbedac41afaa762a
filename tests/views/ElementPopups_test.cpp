// The selected element's popup through the view's context-menu command (33303).
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/GLElement.h"
#include "views/QoremuView.h"

#include <gtest/gtest.h>
#include <string>

TEST(ElementPopups, PartSinkShowsSubmenuEightOfMenu459)
{
    CScopedMenuRecorder menus;
    CQoremuDoc doc;
    CQoremuView view(&doc);
    CGLElement* pSink = doc.PlaceElementOfClass("CGLPartSink", "PART_SINK_");
    ASSERT_NE(pSink, nullptr);
    doc.ClearSelection();
    ASSERT_TRUE(view.OnCommand(33303));
    EXPECT_TRUE(menus.GetTracked().empty()) << "nothing selected";

    doc.SelectElement(pSink);
    ASSERT_TRUE(view.OnCommand(33303));
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const auto pMenu = LoadElementMenu(459);
    ASSERT_NE(pMenu, nullptr);
    CPopupMenu* pExpected = pMenu->GetSubMenu(8);
    ASSERT_NE(pExpected, nullptr);
    const auto& pShown = menus.GetTracked()[0].m_pMenu;
    ASSERT_EQ(pShown->GetItemCount(), pExpected->GetItemCount());
    ASSERT_GT(pShown->GetItemCount(), 0);
    for (int i = 0; i < pShown->GetItemCount(); ++i)
    {
        EXPECT_EQ(pShown->GetItemId(i), pExpected->GetItemId(i)) << i;
        EXPECT_EQ(pShown->GetItemText(i), pExpected->GetItemText(i)) << i;
    }
    doc.CloseDocument();
}
