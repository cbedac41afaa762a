// The document's saved views: the view states stored with the model and the named view sets.
#include "document/QoremuDoc.h"
#include "document/ViewHost.h"
#include "document/ViewStateRecord.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// The entries of a named list when it is a view set (a list of elements is none).
std::vector<const CQoremuViewCatalogueValue*> ViewSetEntries(const std::vector<CObject*>& list)
{
    std::vector<const CQoremuViewCatalogueValue*> entries;
    for (const CObject* p : list)
        if (p != nullptr && p->IsKindOf(RUNTIME_CLASS(CQoremuViewCatalogueValue)))
            entries.push_back(static_cast<const CQoremuViewCatalogueValue*>(p));
    return entries;
}
} // namespace

void CQoremuDoc::CollectViewStates()
{
    const int nViews = GetViewCount();
    if (nViews == 0)
        return;
    m_Record.DeleteViewStates();
    for (int nView = 1; nView <= nViews; ++nView)
    {
        auto* pState = new CViewStateRecord;
        m_Record.m_ViewStates.push_back(pState);
        m_pViewHost->StoreViewState(nView, *pState);
    }
}

void CQoremuDoc::RestoreStoredViews()
{
    // An old file's two view lists go to every view: the second list read gives the
    // viewpoints, the first the track. The views keep copies; the lists are emptied.
    std::vector<CObject*>& first = m_Record.m_LegacyViewList1;
    std::vector<CObject*>& second = m_Record.m_LegacyViewList2;
    if ((!first.empty() || !second.empty()) && GetViewCount() > 0)
    {
        for (int nView = 1; nView <= GetViewCount(); ++nView)
            m_pViewHost->AppendViewPointLists(nView, second, first);
        for (std::vector<CObject*>* pList : {&first, &second})
        {
            for (CObject* p : *pList)
                delete p;
            pList->clear();
        }
    }
    std::vector<CViewStateRecord*>& states = m_Record.m_ViewStates;
    if (states.empty() || GetViewCount() == 0)
        return;
    for (int nView = GetViewCount(); nView < static_cast<int>(states.size()); ++nView)
        m_pViewHost->OpenNewView();
    // The state of the view that was active goes to the last view, the one opened last, which
    // is the active one again; the others keep their order before it.
    std::vector<const CViewStateRecord*> order;
    const CViewStateRecord* pHeld = nullptr;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (pHeld == nullptr && states[i]->m_bActive != 0 && i + 1 < states.size())
            pHeld = states[i];
        else
            order.push_back(states[i]);
    if (pHeld != nullptr)
        order.push_back(pHeld);
    const int nViews = std::min(GetViewCount(), static_cast<int>(order.size()));
    const CViewStateRecord* pLast = nullptr;
    for (int i = 0; i < nViews; ++i)
    {
        m_pViewHost->ApplyViewState(i + 1, *order[static_cast<std::size_t>(i)]);
        pLast = order[static_cast<std::size_t>(i)];
    }
    m_pViewHost->RenderAllViews();
    if (pLast != nullptr)
        m_pViewHost->FillFloorSelector(GetFloorCount(), pLast->m_nFloor);
    m_Record.DeleteViewStates();
}

std::vector<std::string> CQoremuDoc::GetViewSetNames() const
{
    std::vector<std::string> names;
    for (const auto& [strName, list] : m_Record.m_NamedLists)
        if (!ViewSetEntries(list).empty())
            names.push_back(strName);
    return names;
}

bool CQoremuDoc::ApplyViewSet(const std::string& strName)
{
    const auto& lists = m_Record.m_NamedLists;
    const auto it = std::find_if(lists.begin(), lists.end(),
                                 [&](const auto& entry) { return entry.first == strName; });
    if (it == lists.end() || m_pViewHost == nullptr)
        return false;
    const std::vector<const CQoremuViewCatalogueValue*> entries = ViewSetEntries(it->second);
    if (entries.empty())
        return false;
    SetViewCount(static_cast<int>(entries.size()));
    // The other views take the entries not marked active in order; the active view takes the
    // active entry last.
    const int nActive = m_pViewHost->GetActiveViewNumber();
    std::vector<const CQoremuViewCatalogueValue*> others;
    const CQoremuViewCatalogueValue* pActive = nullptr;
    for (const CQoremuViewCatalogueValue* p : entries)
        if (p->m_bActive == 0)
            others.push_back(p);
        else if (pActive == nullptr)
            pActive = p;
    std::size_t nNext = 0;
    for (int nView = 1; nView <= GetViewCount() && nNext < others.size(); ++nView)
        if (nView != nActive)
            m_pViewHost->ApplyViewSetEntry(nView, *others[nNext++]);
    if (pActive != nullptr && nActive >= 1 && nActive <= GetViewCount())
        m_pViewHost->ApplyViewSetEntry(nActive, *pActive);
    return true;
}
