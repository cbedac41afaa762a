#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "platform/Messages.h"
#include "shell/MainFrame.h"
#include "shell/QoremuApp.h"
#include "tests/support/TestApplication.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace
{
// Where an offered command was found, for the messages of the sweep.
using CommandSources = std::map<unsigned, std::set<std::string>>;

void AddAction(CommandSources& sources, const QAction* pAction, const std::string& strWhere)
{
    bool bOk = false;
    const unsigned nId = pAction->data().toUInt(&bOk);
    if (bOk && nId != 0)
        sources[nId].insert(strWhere);
}

void AddMenu(CommandSources& sources, const QMenu& menu, const std::string& strWhere)
{
    for (const QAction* pItem : menu.actions())
    {
        if (const QMenu* pSub = pItem->menu())
            AddMenu(sources, *pSub, strWhere + "/" + pItem->text().toStdString());
        else if (!pItem->isSeparator())
            AddAction(sources, pItem, strWhere);
    }
}

void AddMenuBar(CommandSources& sources, const CMainFrame& frame, const std::string& strWhere)
{
    for (const QAction* pTop : frame.menuBar()->actions())
        if (const QMenu* pMenu = pTop->menu())
            AddMenu(sources, *pMenu, strWhere + " " + pTop->text().toStdString());
}

void AddBarsAndAccelerators(CommandSources& sources, const CMainFrame& frame)
{
    for (int nBar : {128, 167})
        for (const QAction* pAction : frame.GetToolBar(nBar)->actions())
            AddAction(sources, pAction, "tool bar " + std::to_string(nBar));
    for (const QAction* pAction : frame.actions())
        if (!pAction->shortcuts().isEmpty())
            AddAction(sources, pAction,
                      "accelerator " + pAction->shortcut().toString().toStdString());
}

void AddPopup(CommandSources& sources, CPopupMenu& menu, const std::string& strWhere)
{
    for (int i = 0; i < menu.GetItemCount(); ++i)
    {
        if (CPopupMenu* pSub = menu.GetSubMenu(i))
            AddPopup(sources, *pSub, strWhere + "/" + std::to_string(i));
        else if (const unsigned nId = menu.GetItemId(i); nId != 0)
            sources[nId].insert(strWhere);
    }
}

// Every element menu resource the program carries: the loader answers null for an id it has
// no menu of, so the sweep asks every id a menu resource can have.
int AddElementMenus(CommandSources& sources)
{
    int nMenus = 0;
    for (unsigned nMenu = 1; nMenu < 1000; ++nMenu)
        if (std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(nMenu))
        {
            ++nMenus;
            AddPopup(sources, *pMenu, "element menu " + std::to_string(nMenu));
        }
    return nMenus;
}

std::string Describe(unsigned nId, const CommandSources& sources)
{
    const std::set<std::string>& where = sources.at(nId);
    std::string str = std::to_string(nId) + " (" + *where.begin();
    if (where.size() > 1)
        str += " and " + std::to_string(where.size() - 1) + " more";
    return str + ")";
}
} // namespace

// The offered commands that no stage of the program handles, each with why.
struct SUnhandledCommand
{
    unsigned m_nId;
    const char* m_pszReason;
};
const SUnhandledCommand kUnhandledCommands[] = {
    {106, "the time bar's menu item has no handler in this program; it is shown disabled"},
};

const SUnhandledCommand* FindUnhandled(unsigned nId)
{
    for (const SUnhandledCommand& c : kUnhandledCommands)
        if (c.m_nId == nId)
            return &c;
    return nullptr;
}

// Every command the menus, the tool bars, the accelerators and the element menus offer reaches a
// handler through the frame's routing (with the program's empty document, and the menu of no
// documents in a frame without one), and the state query the menus are updated from knows it; or
// it is listed above. A listed command that gains a handler fails too, so the list cannot outlive
// its reason.
TEST(CMainFrame, EveryOfferedCommandReachesAHandlerOrIsListedWithItsReason)
{
    AppWithGlFormat();
    CScopedMessageRecorder recorder;
    CQoremuApp app(CQoremuApp::missingModelOpensEmpty);
    ASSERT_TRUE(app.InitInstance(false));
    CMainFrame* pFrame = app.GetMainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFrame));
    ASSERT_NE(pFrame->GetActiveDocument(), nullptr);

    CommandSources offered;
    AddMenuBar(offered, *pFrame, "menu 129");
    AddBarsAndAccelerators(offered, *pFrame);
    EXPECT_GT(AddElementMenus(offered), 10);

    const auto Check = [](const CMainFrame& frame, unsigned nId, const CommandSources& sources,
                          const char* pszState)
    {
        const bool bRouted = frame.IsCommandRouted(nId);
        if (const SUnhandledCommand* pListed = FindUnhandled(nId))
        {
            EXPECT_FALSE(bRouted) << pszState << ": listed as unhandled (" << pListed->m_pszReason
                                  << ") but routed: " << Describe(nId, sources);
            // What the user sees of it: the item is disabled.
            EXPECT_FALSE(frame.GetCommandState(nId).m_bEnabled) << pszState << ": " << nId;
        }
        else
        {
            EXPECT_TRUE(bRouted) << pszState << ": routed nowhere: " << Describe(nId, sources);
            // The menus ask the state query: a command it does not know is shown disabled.
            EXPECT_TRUE(frame.GetCommandState(nId).m_bHandled)
                << pszState
                << ": routed but unknown to the state query: " << Describe(nId, sources);
        }
        return bRouted;
    };

    // The menu of no documents, in a frame that has none.
    CommandSources offeredAlone;
    {
        CMainFrame alone;
        AddMenuBar(offeredAlone, alone, "menu 128");
        ASSERT_FALSE(offeredAlone.empty());
        for (const auto& [nId, where] : offeredAlone)
        {
            Check(alone, nId, offeredAlone, "without documents");
            offered[nId].insert(where.begin(), where.end());
        }
    }

    int nRouted = 0;
    for (const auto& [nId, where] : offered)
        if (Check(*pFrame, nId, offered, "with a document"))
            ++nRouted;
    for (const SUnhandledCommand& c : kUnhandledCommands)
        EXPECT_TRUE(offered.count(c.m_nId) != 0) << c.m_nId << " is listed but no longer offered";
    pFrame->UpdateCommandUI();
    for (const SUnhandledCommand& c : kUnhandledCommands)
    {
        if (const QAction* pAction = pFrame->FindAction(c.m_nId))
        {
            EXPECT_FALSE(pAction->isEnabled()) << c.m_nId;
        }
    }

    std::printf("commands offered %zu, routed %d, listed without handler %zu\n", offered.size(),
                nRouted, std::size(kUnhandledCommands));
    EXPECT_EQ(static_cast<std::size_t>(nRouted) + std::size(kUnhandledCommands), offered.size());
    EXPECT_EQ(recorder.GetCount(), 0u);
}
