#include "control/GLFlowController.h"
#include "control/GLPowerControler.h"
#include "control/GLSensor.h"
#include "elements/ElementMenu.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace
{
std::vector<unsigned int> Ids(CPopupMenu& menu)
{
    std::vector<unsigned int> ids;
    for (int i = 0; i < menu.GetItemCount(); ++i)
        ids.push_back(menu.GetItemId(i));
    return ids;
}
} // namespace

// Each line-signal device shows its own popup: the connection menu first, the display switches
// after it.
TEST(LineSignalMenus, EachDeviceShowsItsPopupWithTheConnectionMenu)
{
    CGLSensor sensor;
    CGLFlowController flow;
    CGLPowerControler power;
    struct
    {
        CGLElement* pElement;
        unsigned int nMenuId;
        int nPosition;
    } const aCases[] = {{&sensor, 396, 3}, {&flow, 455, 5}, {&power, 436, 7}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nMenuId);
        CScopedMenuRecorder menus;
        c.pElement->ShowContextMenu();
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        const std::vector<unsigned int> ids = Ids(*menus.GetTracked()[0].m_pMenu);
        EXPECT_EQ(ids, Ids(*LoadElementMenu(c.nMenuId)->GetSubMenu(c.nPosition)));
        const auto itConnect = std::find(ids.begin(), ids.end(), 33709u);
        const auto itNames = std::find(ids.begin(), ids.end(), 33641u);
        EXPECT_NE(itConnect, ids.end());
        EXPECT_LT(itConnect, itNames);
        EXPECT_NE(itNames, ids.end());
    }
}

// The batch devices' popups: the device's (459/3), the schedule manager's (435/6) and the batch
// operator's (455/8), each with the display switches and the clipboard.
TEST(LineSignalMenus, TheBatchDevicePopupsExist)
{
    for (auto [nMenu, nPopup] : {std::pair{459u, 3}, std::pair{435u, 6}, std::pair{455u, 8}})
    {
        SCOPED_TRACE(nMenu);
        std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(nMenu);
        ASSERT_NE(pMenu, nullptr);
        CPopupMenu* pPopup = pMenu->GetSubMenu(nPopup);
        ASSERT_NE(pPopup, nullptr);
        EXPECT_GT(pPopup->GetItemCount(), 2);
    }
}
