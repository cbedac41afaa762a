// The selected element's popup through the view's context-menu command (33303).
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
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

// The part sink shows popup 8 of menu 459; the stacker crane popup 8 of menu 440.
TEST(ElementPopups, TheSelectedElementShowsItsOwnPopup)
{
    for (const SPopupCase& c : {SPopupCase{"CGLPartSink", "PART_SINK_", 459, 8},
                                SPopupCase{"CGLCrane", "CRANE_", 440, 8}})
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
