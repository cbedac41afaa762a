// Commands of the model view that act on the selected element: its context and connection
// menus, the coordinate axes, the levelling of its end faces and the commands it runs itself.
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/GLElement.h"
#include "views/QoremuView.h"
#include "workers/GLInstructionListMan.h"
#include "workers/LocationRouteMaker.h"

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
    CGLElement* pOnly = nullptr;
    CGLElement* pFirst = nullptr;
    if (m_pDoc != nullptr && m_pDoc->GetSelectionCount() > 0)
    {
        pFirst = m_pDoc->GetFirstSelected();
        if (m_pDoc->GetSelectionCount() == 1)
            pOnly = pFirst;
    }
    for (const SModeCommand& c : kModeCommands)
    {
        if (c.m_nId != nId)
            continue;
        if (pFirst != nullptr)
            pFirst->SelectCommandMode(c.m_nMode);
        return true;
    }
    switch (nId)
    {
    case 33872:
        if (pFirst != nullptr)
            pFirst->RunViewCommand();
        return true;
    case 33303:
        if (pOnly != nullptr)
            pOnly->ShowContextMenu();
        return true;
    case 33709:
        if (pOnly != nullptr && pOnly->GetToolCategory() >= 0)
            TrackElementMenu(pOnly->GetToolCategory(), kConnectionMenu, pOnly);
        return true;
    case 33682:
    case 33690:
    {
        CGLElement* p = pOnly;
        if (p != nullptr && nId == 33682)
            p = p->IsAttached() != 0 ? p->GetAttachedTo() : nullptr;
        if (p != nullptr)
            p->SetCoordinate(p->GetCoordinate() != 0 ? 0 : 1);
        break;
    }
    case 33727:
        if (auto* pSection = dynamic_cast<CGLPalDepalSectionConveyer*>(pOnly))
            pSection->CycleSectionForm();
        break;
    case 33832:
        if (pOnly != nullptr)
            pOnly->AdjustOutletSlope(0.0f);
        break;
    case 33833:
        if (pOnly != nullptr)
            pOnly->AdjustInletSlope(0.0f);
        break;
    case 33862: // the retrieval list
    case 33863: // the storing list
        if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(pFirst))
            CLocationRouteMaker::RunRouteTool(*pWorker, nId == 33863 ? 1 : 0);
        break;
    default:
        return false;
    }
    Redraw();
    return true;
}
