// Commands of the model view that act on the selected element: its context and connection
// menus, the coordinate axes, the levelling of its end faces and the commands it runs itself.
#include "control/jobs/GLJobManager.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/GLElement.h"
#include "views/QoremuView.h"
#include "workers/GLInstructionListMan.h"

#include "platform/Safeguards.h"

namespace
{
// The connection menus of the elements (menu 442).
constexpr unsigned kConnectionMenu = 442;

// The element's own command modes and the command it runs.
struct SModeCommand
{
    unsigned m_nId;
    int m_nMode;
};
constexpr SModeCommand kModeCommands[] = {{33869, 0}, {33871, 1}, {33870, 2}, {33873, 3}};
} // namespace

bool CQoremuView::OnElementCommand(unsigned nId)
{
    const CommandHandler run = FindElementCommand(nId);
    if (!run)
        return false;
    run();
    return true;
}

CQoremuView::CommandHandler CQoremuView::FindElementCommand(unsigned nId)
{
    // The selection is read when the command runs: the first selected element, and the only one
    // when exactly one is selected.
    const auto First = [this]() -> CGLElement*
    {
        return m_pDoc != nullptr && m_pDoc->GetSelectionCount() > 0 ? m_pDoc->GetFirstSelected()
                                                                    : nullptr;
    };
    const auto Only = [this]() -> CGLElement*
    {
        return m_pDoc != nullptr && m_pDoc->GetSelectionCount() == 1 ? m_pDoc->GetFirstSelected()
                                                                     : nullptr;
    };
    for (const SModeCommand& c : kModeCommands)
    {
        if (c.m_nId != nId)
            continue;
        return [First, nMode = c.m_nMode]
        {
            if (CGLElement* pFirst = First())
                pFirst->SelectCommandMode(nMode);
        };
    }
    switch (nId)
    {
    case 33872:
        return [First]
        {
            if (CGLElement* pFirst = First())
                pFirst->RunViewCommand();
        };
    case 33303:
        return [Only]
        {
            if (CGLElement* pOnly = Only())
                pOnly->ShowContextMenu();
        };
    case 33709:
        return [Only]
        {
            CGLElement* pOnly = Only();
            if (pOnly == nullptr || pOnly->GetToolCategory() < 0)
                return;
            // A job manager names its target devices in its own captions.
            if (dynamic_cast<CGLJobManager*>(pOnly) != nullptr)
                TrackConnectionMenu(kConnectionMenu, pOnly->GetToolCategory(), pOnly);
            else
                TrackElementMenu(pOnly->GetToolCategory(), kConnectionMenu, pOnly);
        };
    case 33682:
    case 33690:
        return [this, Only, nId]
        {
            CGLElement* p = Only();
            if (p != nullptr && nId == 33682)
                p = p->IsAttached() != 0 ? p->GetAttachedTo() : nullptr;
            if (p != nullptr)
                p->SetCoordinate(p->GetCoordinate() != 0 ? 0 : 1);
            Redraw();
        };
    case 33832:
        return [this, Only]
        {
            if (CGLElement* pOnly = Only())
                pOnly->AdjustOutletSlope(0.0f);
            Redraw();
        };
    case 33833:
        return [this, Only]
        {
            if (CGLElement* pOnly = Only())
                pOnly->AdjustInletSlope(0.0f);
            Redraw();
        };
    case 33862: // the retrieval list
    case 33863: // the storing list
        return [this, First, nId]
        {
            // The obstacle maps the route tool reads are brought up to date first.
            if (m_pDoc != nullptr)
                m_pDoc->UpdateStepObservers();
            if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(First()))
                pWorker->MakeRoutePreview(nId == 33863 ? 1 : 0);
            Redraw();
        };
    default:
        return {};
    }
}
