// The truck berth controller: the waiting pallets, their matching to berths, the route codes,
// the relinking of all berths, its record and drawing; and its way conveyors.
#include "devices/conveyors/GLTruckBerthControler.h"

#include "devices/conveyors/GLTruckBerthSection.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/BASEWork.h"
#include "elements/CachedCast.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLTruckBerthControler, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLTruckBerthConveyer, CGLConveyer, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    CONTROLER_V2_STARTS = 2,
    CONTROLER_VERSION = CONTROLER_V2_STARTS,
    WAY_VERSION = 1,
};

enum : unsigned
{
    ID_LINK_ALL_BERTHS = 33900,
};

using CBerth = CGLTruckBerthPalDepalSectionConveyer;

bool IsEmptyPallet(CGLElement* pPallet)
{
    return pPallet->GetWorkCount() <= 0;
}

// Kind 0 takes loaded pallets, 1 empty ones, 2 both.
bool KindFits(const CBerth* pBerth, bool bEmpty)
{
    const int n = pBerth->m_nBerthKind;
    return n == 2 || (n == 1 && bEmpty) || (n == 0 && !bEmpty);
}

// A route code leads to berths numbered 0 and up; a number beyond any line's branch rules (from a
// damaged file or a mistyped property) would make a code of that many characters.
constexpr int MAX_ROUTED_BERTH_NUMBER = 100000;

bool IsRoutable(const CBerth* pBerth)
{
    const int n = pBerth->GetBerthNumber();
    return n >= 0 && n <= MAX_ROUTED_BERTH_NUMBER;
}

// The pallet's sorting code without a copy where the load keeps it as a member.
bool ShiwakeCodeEquals(CGLElement* pPallet, const std::string& strCode)
{
    if (auto* pWork = dynamic_cast<CBASEWork*>(pPallet))
        return pWork->m_strAssortCode == strCode;
    return pPallet->GetShiwakeCode() == strCode;
}

// The exchange sort of the berths by number: each entry against every later one.
void SortByBerthNumber(std::vector<CBerth*>& list)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[j]->GetBerthNumber() < list[i]->GetBerthNumber())
                std::swap(list[i], list[j]);
}

void LinkAllBerthsOfSelection(CQoremuDoc& doc)
{
    auto* pControler = dynamic_cast<CGLTruckBerthControler*>(doc.GetSelectedElement());
    if (pControler == nullptr)
        return;
    CElementList berths;
    doc.GetElementsOfClass(berths, RUNTIME_CLASS(CGLTruckBerthPalDepalSectionConveyer));
    pControler->LinkAllBerths(berths);
    doc.SetModifiedFlag(true);
}
} // namespace

void RegisterTruckBerthCommands()
{
    RegisterSelectionCommand(ID_LINK_ALL_BERTHS, &LinkAllBerthsOfSelection);
}

bool IsTruckBerthConveyer(const CGLElement* pElement)
{
    return dynamic_cast<const CGLTruckBerthConveyer*>(pElement) != nullptr;
}

// ---- Controller ----

const std::string& CGLTruckBerthControler::List1Name()
{
    static const std::string s = "TruckBerthList1";
    return s;
}

const std::string& CGLTruckBerthControler::List2Name()
{
    static const std::string s = "TruckBerthList2";
    return s;
}

const std::string& CGLTruckBerthControler::WayInName()
{
    static const std::string s = "ConnectWayIn";
    return s;
}

const std::string& CGLTruckBerthControler::WayOutName()
{
    static const std::string s = "ConnectWayOut";
    return s;
}

CGLTruckBerthControler::CGLTruckBerthControler()
{
    CGLTruckBerthControler::InitializeElement();
}

CGLTruckBerthControler::~CGLTruckBerthControler() = default;

void CGLTruckBerthControler::InitializeElement()
{
    CGLElement::InitializeElement();
    m_bKeepsLoadsItDoesNotHold = true; // its waiting list names pallets on the line's conveyors
    m_nClassVersion = CONTROLER_VERSION;
    SetColor1(0.2f, 0.5f, 0.2f);
    m_fLength = 0.7f;
    m_fWidth = 0.7f;
    m_fHeight = 0.7f;
    m_nLoadedStart = 0;
    m_nEmptyStart = 0;
}

void CGLTruckBerthControler::RefreshBerthLists()
{
    m_List1.clear();
    m_List2.clear();
    for (const CLinkInfo* p : m_ConnectionList)
    {
        // A model read back mid-run keeps no mark on its way-in conveyors: the links give it,
        // or a pallet waiting there on its stopped conveyor would never be routed.
        if (p->m_strName == WayInName())
            if (auto* pWay = dynamic_cast<CGLTruckBerthConveyer*>(p->m_pElement))
                pWay->MarkWayIn();
        auto* pBerth = dynamic_cast<CBerth*>(p->m_pElement);
        if (pBerth == nullptr)
            continue;
        if (p->m_strName == List1Name())
            m_List1.push_back(pBerth);
        else if (p->m_strName == List2Name())
            m_List2.push_back(pBerth);
    }
    m_nLinkChangesSeen = GetConnectionChanges();
    m_bListsKnown = true;
}

void CGLTruckBerthControler::RefreshBerthListsIfChanged()
{
    // Followed by the change counter: a berth swapped for another keeps the count.
    if (!m_bListsKnown || m_nLinkChangesSeen != GetConnectionChanges())
        RefreshBerthLists();
}

void CGLTruckBerthControler::AddConnection(const std::string& strName, CGLElement* pElement)
{
    CGLElement::AddConnection(strName, pElement);
    RefreshBerthLists();
}

void CGLTruckBerthControler::AddWaitingLoad(CGLElement* pPallet)
{
    if (pPallet == nullptr)
        return;
    // Once only: a pallet that passes a second way-in conveyor would keep a stale entry after
    // its one removal on the way out.
    if (std::find(m_WaitingList.begin(), m_WaitingList.end(), pPallet) == m_WaitingList.end())
        m_WaitingList.push_back(pPallet);
    if (CGLElement* pConveyer = pPallet->GetParentDevice())
        pConveyer->SetPower(0);
}

void CGLTruckBerthControler::RemoveWaitingLoad(CGLElement* pPallet)
{
    auto it = std::find(m_WaitingList.begin(), m_WaitingList.end(), pPallet);
    if (it != m_WaitingList.end())
        m_WaitingList.erase(it);
}

void CGLTruckBerthControler::AssignLoadToBerth(CBerth* pBerth, CGLElement* pPallet)
{
    const int n = pBerth->GetBerthNumber();
    // n zeros and a one at position n: the n-th branch rule along the line turns the pallet in.
    m_strRouteCode.assign(static_cast<std::size_t>(n), '0');
    m_strRouteCode.push_back('1');
    pPallet->SetBranchCode(m_strRouteCode);
    pBerth->Reserve(pPallet);
    pPallet->SetExtraFlag(1);
}

bool CGLTruckBerthControler::AssignToList1Berth(CGLElement* pPallet)
{
    RefreshBerthListsIfChanged();
    const bool bEmpty = IsEmptyPallet(pPallet);
    const std::string& strBarCode = pPallet->m_strBarCode;
    CBerth* pFound = nullptr;
    // A berth with the pallet's bar code first; for an empty pallet then one with its sorting
    // code. Berths a route code cannot name are left out.
    for (CBerth* p : m_List1)
        if (!p->IsReserved() && IsRoutable(p) && KindFits(p, bEmpty) &&
            p->m_strBarCode == strBarCode)
        {
            pFound = p;
            break;
        }
    if (pFound == nullptr && bEmpty)
        for (CBerth* p : m_List1)
            if (!p->IsReserved() && IsRoutable(p) && KindFits(p, bEmpty) &&
                ShiwakeCodeEquals(pPallet, p->m_strBerthShiwakeCode))
            {
                pFound = p;
                break;
            }
    if (pFound == nullptr)
        return false;
    // A loaded pallet is unloaded into the truck, an empty one filled from it.
    if (!bEmpty && pFound->TestFormFlag(CBerth::MODE_PALLETIZE))
        pFound->CycleSectionForm();
    else if (bEmpty && pFound->TestFormFlag(CBerth::MODE_DEPALLETIZE))
    {
        pFound->CycleSectionForm();
        pFound->CycleSectionForm();
    }
    AssignLoadToBerth(pFound, pPallet);
    return true;
}

bool CGLTruckBerthControler::AssignToList2Berth(CGLElement* pPallet)
{
    RefreshBerthListsIfChanged();
    const bool bEmpty = IsEmptyPallet(pPallet);
    const std::size_t nCount = m_List2.size();
    if (nCount == 0)
        return false;
    const int nStart = std::max(1, bEmpty ? m_nEmptyStart : m_nLoadedStart);
    const std::size_t s =
        std::min(static_cast<std::size_t>(nStart - 1), nCount); // past the end: from the first
    for (std::size_t k = 0; k < nCount; ++k)
    {
        CBerth* p = m_List2[(s + k) % nCount];
        if (p->IsReserved() || !IsRoutable(p) || !KindFits(p, bEmpty))
            continue;
        AssignLoadToBerth(p, pPallet);
        pPallet->SetDestination(bEmpty ? m_strEmptyDestination : m_strLoadedDestination);
        return true;
    }
    return false;
}

bool CGLTruckBerthControler::ReleaseToList1()
{
    bool bReleased = false;
    for (std::size_t i = 0; i < m_WaitingList.size(); ++i)
    {
        CGLElement* pPallet = m_WaitingList[i];
        if (pPallet->GetExtraFlag() != 0)
            continue;
        auto* pBerth = CachedCast<CBerth>(pPallet->GetParentDevice());
        if (pBerth == nullptr || pBerth->GetParkedPallet() != pPallet ||
            pBerth->TestFormFlag(CBerth::MODE_PALLETIZE | CBerth::MODE_DEPALLETIZE))
            continue;
        if (!AssignToList1Berth(pPallet))
            continue;
        pPallet->SetDestination(std::string());
        // The plain berth lets the pallet go as it would for its own exit request.
        pPallet->SetReleaseMark(1);
        pBerth->SetExitRequest(true);
        bReleased = true;
    }
    return bReleased;
}

int CGLTruckBerthControler::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    if (m_WaitingList.empty())
        return 1;
    RefreshBerthListsIfChanged();
    if (ReleaseToList1())
        return 1;
    for (CGLElement* pPallet : m_WaitingList)
    {
        if (pPallet->GetExtraFlag() != 0)
            continue;
        auto* pWay = CachedCast<CGLTruckBerthConveyer>(pPallet->GetParentDevice());
        if (pWay == nullptr || !pWay->IsWayIn())
            continue;
        if (AssignToList1Berth(pPallet) || AssignToList2Berth(pPallet))
            pWay->SetPower(1);
        break; // one pallet per sub-step
    }
    KeepRoutedPalletsMoving();
    return 1;
}

void CGLTruckBerthControler::KeepRoutedPalletsMoving()
{
    // A way-in conveyor stopped for a waiting pallet would also hold the routed pallets ahead of
    // it, whose berths stay reserved for them: the line would stand for good. The conveyor runs
    // while its head load is routed and stops once an unrouted pallet is at its head.
    for (CGLElement* pPallet : m_WaitingList)
    {
        if (pPallet->GetExtraFlag() != 0)
            continue;
        auto* pWay = CachedCast<CGLTruckBerthConveyer>(pPallet->GetParentDevice());
        if (pWay == nullptr || !pWay->IsWayIn() || pWay->m_WorkList.empty())
            continue;
        const int nPower = pWay->m_WorkList.front()->GetExtraFlag() != 0 ? 1 : 0;
        if (pWay->GetPower() != nPower)
            pWay->SetPower(nPower);
    }
}

void CGLTruckBerthControler::LinkAllBerths(const CElementList& elements)
{
    DetachConnectionsNamed(this, List1Name());
    DetachConnectionsNamed(this, List2Name());
    std::vector<CBerth*> a, b;
    for (CGLElement* p : elements)
        if (auto* pBerth = dynamic_cast<CBerth*>(p))
            (pBerth->TestFormFlag(CBerth::MODE_PALLETIZE | CBerth::MODE_DEPALLETIZE) ? a : b)
                .push_back(pBerth);
    SortByBerthNumber(a);
    SortByBerthNumber(b);
    for (CBerth* p : a)
    {
        CGLElement::AddConnection(List1Name(), p);
        p->AddIncomingConnection(List1Name(), this);
    }
    for (CBerth* p : b)
    {
        CGLElement::AddConnection(List2Name(), p);
        p->AddIncomingConnection(List2Name(), this);
    }
    RefreshBerthLists();
}

int CGLTruckBerthControler::ResetForRun()
{
    CGLElement::ResetForRun();
    m_WaitingList.clear();
    for (const CLinkInfo* p : m_ConnectionList)
        if (p->m_strName == WayInName())
            if (auto* pWay = dynamic_cast<CGLTruckBerthConveyer*>(p->m_pElement))
            {
                pWay->SetPower(1);
                pWay->MarkWayIn();
            }
    RefreshBerthLists();
    return 1;
}

void CGLTruckBerthControler::OnElementDeleted(CGLElement* pGone)
{
    RemoveWaitingLoad(pGone);
    std::erase(m_List1, pGone);
    std::erase(m_List2, pGone);
    CGLElement::OnElementDeleted(pGone);
    m_bListsKnown = false;
}

void CGLTruckBerthControler::ShowContextMenu()
{
    ShowPopupMenu396(14, this);
}

namespace
{
// The destinations and list-2 starts have no other way in from the editor than these.
void AddControlerProperties(CPropertyList& list)
{
    using C = CGLTruckBerthControler;
    AddStringProperty(list, "LoadedDestination", &C::GetLoadedDestination,
                      &C::SetLoadedDestination);
    AddStringProperty(list, "EmptyDestination", &C::GetEmptyDestination, &C::SetEmptyDestination);
    AddIntProperty(list, "LoadedStartBerth", &C::GetLoadedStart, &C::SetLoadedStart);
    AddIntProperty(list, "EmptyStartBerth", &C::GetEmptyStart, &C::SetEmptyStart);
}
} // namespace

void CGLTruckBerthControler::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    AddControlerProperties(list);
}

void CGLTruckBerthControler::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Color2", "Color3", "Speed", "Form"})
        RemovePropertyByName(list, psz);
    AddControlerProperties(list);
}

void CGLTruckBerthControler::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const GLfloat af[4] = {m_fColor1R, m_fColor1G, m_fColor1B, 1.0f};
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        // A smaller box standing on its corner above: the controller's sign.
        glTranslatef(0.0f, 1.2f * m_fHeight, 0.0f);
        glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
        glScalef(0.5f, 0.5f, 0.5f);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}

void CGLTruckBerthControler::UpdateChildList(const CElementList& elements)
{
    CGLElement::UpdateChildList(elements);
    m_pUndoSubstitute->KeepCopied(0, m_WaitingList, elements);
}

void CGLTruckBerthControler::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(CONTROLER_VERSION, "CGLTruckBerthControler");
    m_nClassVersion = CONTROLER_VERSION;
    ar.Field(m_strLoadedDestination);
    ar.Field(m_strEmptyDestination);
    ar.Field(nVer, CONTROLER_V2_STARTS, m_nLoadedStart, 0);
    ar.Field(nVer, CONTROLER_V2_STARTS, m_nEmptyStart, 0);
    if (ar.IsLoading())
        m_WaitingList.clear();
    ar.ObjectList(ListToWrite(*this, 0, m_WaitingList));
    if (ar.IsLoading())
    {
        std::erase(m_WaitingList, nullptr);
        m_bListsKnown = false;
    }
}

// ---- Way conveyor ----

CGLTruckBerthConveyer::CGLTruckBerthConveyer()
{
    CGLTruckBerthConveyer::InitializeElement();
}

CGLTruckBerthConveyer::~CGLTruckBerthConveyer() = default;

void CGLTruckBerthConveyer::InitializeElement()
{
    CGLConveyer::InitializeElement();
    m_nWayVersion = WAY_VERSION;
}

int CGLTruckBerthConveyer::AddBox(CGLElement* pLoad)
{
    // The conveyor base refuses a load whose half length exceeds the room behind the last one.
    if (!CGLConveyer::AddBox(pLoad))
        return 0;
    for (const CLinkInfo* p : m_IncomingConnectionList)
        if (p->m_strName == CGLTruckBerthControler::WayInName())
            if (auto* pControler = CachedCast<CGLTruckBerthControler>(p->m_pElement))
            {
                m_bWayIn = true;
                pLoad->SetExtraFlag(0);
                pControler->AddWaitingLoad(pLoad);
                return 1;
            }
    m_bWayIn = false;
    for (const CLinkInfo* p : m_IncomingConnectionList)
        if (p->m_strName == CGLTruckBerthControler::WayOutName())
            if (auto* pControler = CachedCast<CGLTruckBerthControler>(p->m_pElement))
            {
                pControler->RemoveWaitingLoad(pLoad);
                break;
            }
    return 1;
}

void CGLTruckBerthConveyer::Serialize(CArchive& ar)
{
    CGLConveyer::Serialize(ar);
    ar.SerializeVersion(WAY_VERSION, "CGLTruckBerthConveyer");
    m_nWayVersion = WAY_VERSION;
}
