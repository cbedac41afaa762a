// Wiring in the model view: the connect commands that choose the kind of link, the range
// connection that links every range source to every selected element, the pair operation that
// makes one link, and the auto touch that places a newly linked target against its source.
#include "devices/conveyors/ConveyerConnector.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "document/ConnectInfoSink.h"
#include "document/QoremuDoc.h"
#include "document/UndoCommands.h"
#include "document/UndoManager.h"
#include "elements/FlowLinks.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "elements/PrimitiveSolids.h"
#include "elements/SharedFunctions.h"
#include "geometry/TransformFrame.h"
#include "views/QoremuView.h"

#include <algorithm>
#include <iterator>

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    MODE_BRANCH = 0x4,
    MODE_SECOND_BRANCH = 0x8,
    MODE_DISCONNECT = 0x10,
    MODE_MESSAGE = 0x40,
    MODE_REFERENCE = 0x80,
    MODE_LISTS = 0x100,
    MODE_CONVEYOR = 0x200,
    MODE_SORTER = 0x400,
    MODE_NAMED = 0x800,
};

// Commands that choose a kind of link: the bits they add, and whether they reset the pick first
// and redraw after.
struct SConnectCommand
{
    unsigned m_nId;
    unsigned m_nBits;
    bool m_bResetPick;
    bool m_bRedraw;
};
constexpr SConnectCommand kConnectCommands[] = {
    {33102, 0x2, true, false},
    {32824, 0x2 | MODE_BRANCH, true, true},
    {32994, 0x2 | MODE_BRANCH | MODE_SECOND_BRANCH, true, true},
    {32948, 0x20, true, false},
    {33000, MODE_DISCONNECT, false, false},
    {32861, 0x2 | MODE_MESSAGE, true, true},
    {32906, 0x2 | MODE_REFERENCE, true, true},
    {32970, 0x2 | MODE_LISTS, true, true},
    {33235, 0x2 | MODE_CONVEYOR, true, false},
    {33227, 0x2 | MODE_SORTER, true, false},
};

struct SNamedConnectCommand
{
    unsigned m_nId;
    const char* m_pszName;
};
constexpr SNamedConnectCommand kNamedConnectCommands[] = {
    {33141, "JobRequestConnect1"},
    {33118, "JobRequestConnect1"},
    {33119, "JobRequestConnect2"},
    {33120, "JobRequestConnect3"},
    {33289, "JobRequestConnect4"},
    {33290, "JobRequestConnect5"},
    {33625, "JobRequestConnect6"},
    {33759, "JobRequestConnect7"},
    {33132, "IDManagerConnect"},
    {33134, "DeliveryDeviceConnect1"},
    {33136, "ControlConnect1"},
    {33137, "ControlConnect2"},
    {33159, "ControlConnect3"},
    {33160, "ControlConnect4"},
    {33161, "ControlConnect5"},
    {33162, "ControlConnect6"},
    {33646, "ControlConnect7"},
    {33601, "ControlConnect8"},
    {33145, "CommunicationManagerConnect"},
    {33143, "TargetDeviceConnect1"},
    {33144, "TargetDeviceConnect2"},
    {33193, "TargetDeviceConnect3"},
    {33194, "TargetDeviceConnect4"},
    {33597, "TargetDeviceConnect5"},
    {33598, "TargetDeviceConnect6"},
    {33599, "TargetDeviceConnect7"},
    {33600, "TargetDeviceConnect8"},
    {33736, "HelpConnect"},
    {33322, "BatchScheduleControl"},
    {33618, "RecorderTargetDeviceConnect"},
    {33648, "TakeJobConnect"},
    {33845, "DimensionConnect"},
    {33901, "ConnectWayIn"},
    {33902, "ConnectWayOut"},
    {33264, "ReserveTargetConnect1"},
    {33140, "SocketDeviceConnect"},
    // The controllers' double click: the reference link (its own mode, found first by id).
    {32906, "ReferenceConnect"},
};
constexpr unsigned kDimensionConnectCommand = 33845;
constexpr unsigned kControlConnectCommands[8] = {33136, 33137, 33159, 33160,
                                                 33161, 33162, 33646, 33601};

bool IsHeld(CGLElement* p)
{
    return p->IsAttached() != 0 && p->GetAttachedTo() != nullptr;
}

bool IsTopLevel(CGLElement* p)
{
    return p->IsAttached() == 0 && p->GetParentDevice() == nullptr;
}

// One step up the holding chain: from a held element to its holder, from a part to its parent.
CGLElement* Up(CGLElement* p)
{
    return IsHeld(p) ? p->GetAttachedTo() : p->GetParentDevice();
}

// The chain is cut after as many steps as a model could hold, so a cycle of holders ends.
constexpr int kMaxChain = 64;

CGLElement* RootOf(CGLElement* p)
{
    for (int i = 0; i < kMaxChain && Up(p) != nullptr; ++i)
        p = Up(p);
    return p;
}

// Undoes the element's own rotation (its angles in the reverse order, negated).
void AppendInverseOwnRotation(CRotationStepList& list, CGLElement* p)
{
    AppendRotationStepsZYX(list, -p->GetRotationX(), -p->GetRotationZ(), -p->GetRotationY());
}

void MoveBy(CGLElement* p, const CVect3f& d)
{
    p->SetPosition(static_cast<float>(p->GetPositionX() + d.x),
                   static_cast<float>(p->GetPositionZ() + d.y),
                   static_cast<float>(p->GetPositionY() + d.z));
}
} // namespace

// ---- Commands ----

bool CQoremuView::OnConnectCommand(unsigned nId)
{
    const CommandHandler run = FindConnectCommand(nId);
    if (!run)
        return false;
    run();
    return true;
}

CQoremuView::CommandHandler CQoremuView::FindConnectCommand(unsigned nId)
{
    const auto Choose = [this](unsigned nBits, bool bResetPick, bool bRedraw)
    {
        if (bResetPick)
            ResetPick();
        m_nEditMode |= nBits;
        if (bRedraw)
            Redraw();
    };
    for (const SConnectCommand& c : kConnectCommands)
        if (c.m_nId == nId)
            return [Choose, pCommand = &c]
            { Choose(pCommand->m_nBits, pCommand->m_bResetPick, pCommand->m_bRedraw); };
    for (const SNamedConnectCommand& c : kNamedConnectCommands)
    {
        if (c.m_nId != nId)
            continue;
        return [this, Choose, pCommand = &c]
        {
            m_strConnectionName = pCommand->m_pszName;
            // Any other name drops a replace left over from a DimensionConnect that made no
            // link: that name's links are added to, never silently removed.
            m_bReplaceOnce = pCommand->m_nId == kDimensionConnectCommand;
            Choose(0x2 | MODE_NAMED, true, true);
        };
    }
    switch (nId)
    {
    case 33715:
        return [this] { ConnectRange(); };
    case 33716:
        return [this]
        {
            if (m_pDoc != nullptr)
            {
                m_pDoc->ClearSelection();
                m_pDoc->RestoreParkedSelection();
            }
            m_nRangeState = 1;
            m_nEditMode |= EDIT_RECTANGLE;
        };
    case 33717:
        return [this] { m_nRangeState = 3; };
    case 33718:
        return [this] { CancelRange(); };
    case 33719:
        return [this] { m_nRangeState = 4; };
    default:
        return {};
    }
}

bool CQoremuView::StartNamedConnection(const std::string& strName)
{
    // The list links (32970) of an element that asks for them by name (a shipping controller).
    if (strName == "DeviceLinkList")
        return OnConnectCommand(32970);
    for (const SNamedConnectCommand& c : kNamedConnectCommands)
        if (strName == c.m_pszName)
            return OnConnectCommand(c.m_nId);
    return false;
}

void CQoremuView::SelectControlConnect(int nIndex)
{
    if (nIndex >= 1 && nIndex <= 8)
        OnCommand(kControlConnectCommands[nIndex - 1]);
}

void CQoremuView::CancelRange()
{
    if (m_pDoc != nullptr)
    {
        m_pDoc->ClearSelection();
        m_pDoc->ClearParkedSelection();
    }
    m_nRangeState = 0;
    m_nEditMode &= ~(EDIT_CONNECT_BITS & ~EDIT_GROUP_CONNECT);
}

// ---- Range connection ----

bool CQoremuView::AcceptsAsTarget(CGLElement* p) const
{
    const int nMode = static_cast<int>(m_nEditMode);
    if ((m_nEditMode & (MODE_DISCONNECT | 0xFC0)) == 0)
        return p->IsConnectable(nMode) != 0;
    if ((m_nEditMode & (MODE_MESSAGE | MODE_LISTS)) != 0)
        return !p->IsKindOf(RUNTIME_CLASS(CGLCube)) && !p->IsKindOf(RUNTIME_CLASS(CGLSphere));
    if ((m_nEditMode & MODE_NAMED) != 0)
        return p->IsConnectable2(nMode) != 0;
    if ((m_nEditMode & MODE_SORTER) != 0)
        return p->IsKindOf(RUNTIME_CLASS(CGLCompactSorter));
    return true;
}

void CQoremuView::ConnectRange()
{
    if (m_pDoc == nullptr)
        return;
    // Copies: a link may change the document's lists.
    const CElementList sources = m_pDoc->GetParkedSelection();
    const CElementList targets = m_pDoc->GetSelectionList();
    const bool bGroupCheck =
        sources.size() >= 2 && targets.size() >= 2 && (m_nEditMode & MODE_DISCONNECT) == 0;
    m_pDoc->BeginUndoGroup();
    for (CGLElement* pTarget : targets)
    {
        if (!AcceptsAsTarget(pTarget))
            continue;
        for (CGLElement* pSource : sources)
            ConnectPair(pSource, pTarget, 0, bGroupCheck);
    }
    m_pDoc->CommitUndoGroup();
    CancelRange();
}

// ---- One pair ----

void CQoremuView::ConnectPair(CGLElement* pS, CGLElement* pT, int nInlet, bool bGroupCheck)
{
    if (m_pDoc == nullptr || pS == nullptr || pT == nullptr)
        return;
    if (bGroupCheck)
    {
        const std::string strS = pS->GetJobRequestGroup(), strT = pT->GetJobRequestGroup();
        if (!strS.empty() && !strT.empty() && strS != strT && !MatchName(strS, strT) &&
            !MatchName(strT, strS))
            return;
    }
    if (pS == pT)
        return;
    // The records join the caller's undo group, or one of their own; a disconnection opens none
    // inside the range's, as a new group would drop the records of the pairs before it.
    const CUndoManager* pUndo = m_pDoc->GetUndoManager();
    const bool bOwnGroup = pUndo != nullptr && pUndo->GetPendingGroup() == nullptr;
    if (bOwnGroup)
        m_pDoc->BeginUndoGroup();
    const auto RecordBoth = [this, pS, pT](int nKind)
    {
        m_pDoc->RecordUndoCommand(pS, nKind);
        m_pDoc->RecordUndoCommand(pT, nKind);
    };
    bool bLinked = true, bNamed = false;
    if ((m_nEditMode & MODE_MESSAGE) != 0)
    {
        RecordBoth(UNDO_CONNECT);
        pS->AddNeighbour(pT->GetName(), pT);
        pT->AddNeighbour(pS->GetName(), pS);
    }
    else if ((m_nEditMode & MODE_REFERENCE) != 0)
    {
        RecordBoth(UNDO_CONNECT);
        pS->AddNeighbour2(pT->GetName(), pT);
        pT->AddNeighbour2(pS->GetName(), pS);
    }
    else if ((m_nEditMode & MODE_LISTS) != 0)
    {
        RecordBoth(UNDO_CONNECT);
        pS->AddTarget(pT);
        pT->AddSource(pS);
    }
    else if ((m_nEditMode & MODE_NAMED) != 0)
    {
        ConnectNamed(pS, pT);
        bNamed = true;
    }
    else if ((m_nEditMode & MODE_SORTER) != 0)
    {
        // Two compact sorters are joined by a new section from the end of one to the start of
        // the other.
        auto* pSorterS = dynamic_cast<CGLCompactSorter*>(pS);
        auto* pSorterT = dynamic_cast<CGLCompactSorter*>(pT);
        bLinked = pSorterS != nullptr && pSorterT != nullptr &&
                  CGLCompactSorter::InsertSectionBetween(pSorterS, pSorterT) != nullptr;
        if (bLinked)
            Redraw();
    }
    else if ((m_nEditMode & MODE_CONVEYOR) != 0)
    {
        bLinked = pS->CanStartConnector() && pT->CanEndConnector();
        if (bLinked)
            ConnectByWizard(pS, pT);
    }
    else if ((m_nEditMode & MODE_DISCONNECT) != 0)
    {
        Disconnect(pS, pT);
        bLinked = false;
    }
    else
        bLinked = ConnectFlow(pS, pT, nInlet);
    if (bOwnGroup)
        m_pDoc->CommitUndoGroup();
    if (!bLinked)
        return;
    m_pDoc->SetModifiedFlag(true);
    // Only a named link goes by the connection name: the name kept from an earlier named
    // command would show a message or flow link as a job manager's target or worker.
    static const std::string kUnnamed;
    const std::string& strName = bNamed ? m_strConnectionName : kUnnamed;
    m_pDoc->OnConnectionAdded(pS, pT, strName);
    if (CConnectInfoSink* pSink = GetConnectInfoSink(m_pDoc))
        pSink->AddConnection(pS, pT, strName);
}

void CQoremuView::ConnectByWizard(CGLElement* pS, CGLElement* pT)
{
    SConnectChoice choice;
    if (m_pWindow == nullptr || !m_pWindow->RunConnectWizard(pS, pT, choice))
        return;
    // The builder records its pieces as an undo step of their own: what the caller's group
    // holds so far is committed first, so that nothing of it is lost.
    m_pDoc->CommitUndoGroup();
    CConveyerConnector(pS, pT, m_pDoc).Build(choice);
    Redraw();
}

void CQoremuView::ConnectNamed(CGLElement* pS, CGLElement* pT)
{
    m_pDoc->RecordUndoCommand(pS, UNDO_CONNECT);
    m_pDoc->RecordUndoCommand(pT, UNDO_CONNECT);
    if (m_bReplaceOnce)
    {
        CElementList earlier;
        CollectConnectionTargets(pS, m_strConnectionName, earlier);
        for (CGLElement* p : earlier)
            m_pDoc->RecordUndoCommand(p, UNDO_CONNECT);
        DetachConnectionsNamed(pS, m_strConnectionName);
        m_bReplaceOnce = false;
    }
    pS->AddConnection(m_strConnectionName, pT);
    pT->AddIncomingConnection(m_strConnectionName, pS);
}

bool CQoremuView::Disconnect(CGLElement* pS, CGLElement* pT)
{
    CUndoCommand* pRecordS = m_pDoc->RecordUndoCommand(pS, UNDO_DISCONNECT);
    CUndoCommand* pRecordT = m_pDoc->RecordUndoCommand(pT, UNDO_DISCONNECT);
    if (!DisconnectElements(pS, pT))
    {
        m_pDoc->RemoveUndoCommand(pRecordS);
        m_pDoc->RemoveUndoCommand(pRecordT);
        return false;
    }
    m_pDoc->SetModifiedFlag(true);
    m_pDoc->OnConnectionRemoved(pS, pT);
    if (CConnectInfoSink* pSink = GetConnectInfoSink(m_pDoc))
        pSink->RemoveConnection(pS, pT);
    return true;
}

bool CQoremuView::ConnectFlow(CGLElement* pS, CGLElement* pT, int nInlet)
{
    if (pS->CanConnectTo(pT) == 0 || pT->CanConnectFrom(pS) == 0)
        return false;
    m_pDoc->RecordUndoCommand(pS, UNDO_CONNECT);
    m_pDoc->RecordUndoCommand(pT, UNDO_CONNECT);
    const bool bBranch = (m_nEditMode & MODE_BRANCH) != 0;
    const bool bSecond = (m_nEditMode & MODE_SECOND_BRANCH) != 0;
    // The element the outlet fed until now loses its previous link to the source: it is
    // recorded too, so that the undo gives it its feeder back and no half link is left.
    CGLElement* pReplaced = !bBranch   ? pS->GetNextDevice()
                            : !bSecond ? pS->GetBranchNextDevice()
                                       : pS->GetBranchNextDevice2();
    if (pReplaced != nullptr && pReplaced != pT && pReplaced != pS)
        m_pDoc->RecordUndoCommand(pReplaced, UNDO_CONNECT);
    // No element names parts of its own for an outlet or inlet, so linking the elements is all.
    ConnectElements(pS, pT, bBranch, nInlet, bSecond ? 1 : 0, true);
    if ((m_pDoc->GetDisplayOptions() & 0x8) != 0)
        TouchTarget(pS, pT, !bBranch ? 0 : bSecond ? 2 : 1, nInlet);
    return true;
}

// ---- Auto touch ----

void CQoremuView::TouchTarget(CGLElement* pS, CGLElement* pT, int nOutlet, int nInlet)
{
    if (RootOf(pS) == RootOf(pT))
        return;
    // An element that answers its counts has that many extra outlets (inlets) beside its main
    // one; one that does not has only the main one. So the counts gate only the branch outlets
    // and side inlets: plain conveyors answer none and are still touched by their main ends.
    int nInlets = 0, nOutlets = 0, nInlets2 = 0, nOutlets2 = 0;
    const bool bCountsS = pS->GetConnectionCounts(&nInlets, &nOutlets);
    const bool bCountsT = pT->GetConnectionCounts2(&nInlets2, &nOutlets2);
    if ((nOutlet > 0 && (!bCountsS || nOutlets < nOutlet)) ||
        (nInlet > 0 && (!bCountsT || nInlets2 < nInlet)))
        return;
    float ox = 0, oz = 0, oy = 0, ix = 0, iz = 0, iy = 0;
    if (pS->GetPosition(nOutlet, &ox, &oz, &oy) == 0 ||
        pT->GetEndPosition(nInlet, &ix, &iz, &iy) == 0)
        return;
    const bool bHeld = IsHeld(pT), bTop = IsTopLevel(pT);
    if (!bTop && !m_bSubElements)
        return;

    float ex = 0, ez = 0, ey = 0, afEntry[4] = {}, afExit[4] = {};
    pT->GetInletGeometryOfKind(nInlet, &ex, &ez, &ey, afEntry);
    pS->GetOutletGeometryOfKind(nOutlet, nullptr, nullptr, nullptr, afExit);
    const int nOrder = static_cast<int>(afEntry[0]);

    CGLElement* pTurned = pT;
    if (bHeld)
        pTurned = pT->GetHolderOfHeld() != nullptr ? pT->GetHolderOfHeld() : pT->GetAttachedTo();
    m_pDoc->RecordUndoCommand(pTurned, UNDO_MOVE);
    CRotationStepList steps;
    if (!bTop && !bHeld)
    {
        CGLElement* p = pT->GetParentDevice();
        for (int i = 0; p != nullptr && i < kMaxChain; ++i, p = Up(p))
        {
            AppendInverseOwnRotation(steps, p);
            if (IsTopLevel(p))
                break;
        }
    }
    CElementList chain;
    for (CGLElement* p = pS; p != nullptr && chain.size() < kMaxChain; p = Up(p))
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        AppendRotationStepsXYZ(steps, (*it)->GetRotationX(), (*it)->GetRotationZ(),
                               (*it)->GetRotationY());
    AppendRotationStepsInOrder(steps, nOrder, afExit[1], afExit[2], afExit[3]);
    AppendRotationStepsXYZ(steps, 0.0, 180.0, 0.0);
    AppendInverseRotationStepsInOrder(steps, nOrder, afEntry[1], afEntry[2], afEntry[3]);
    CGLElement* p = pT;
    for (int i = 0; i < kMaxChain && IsHeld(p); ++i, p = p->GetAttachedTo())
        AppendInverseOwnRotation(steps, p);
    const CMatrix3f m = BuildRotationFromSteps(steps);
    ClearTransformSteps(steps);
    double a[3], b[3], r[3];
    MatrixToEulerAngles(m, a[0], a[1], a[2], b[0], b[1], b[2]);
    ChooseEulerSolution(a[0], a[1], a[2], b[0], b[1], b[2], r[0], r[1], r[2]);
    pTurned->SetRotation(static_cast<float>(r[0]), static_cast<float>(r[1]),
                         static_cast<float>(r[2]));

    const CVect3f outlet(ox, oz, oy);
    CVect3f entry(ex, ez, ey);
    if (bTop || bHeld)
    {
        pT->LocalToWorld(entry);
        CGLElement* pMoved = pT;
        if (bHeld)
        {
            CGLElement* pHolder = pT->GetAttachedTo();
            pMoved = pHolder->GetHolderOfHeld() != nullptr ? pHolder->GetHolderOfHeld() : pHolder;
        }
        MoveBy(pMoved, outlet.Subtract(entry));
        return;
    }
    CGLElement* pParent = pT->GetParentDevice();
    CVect3f place = outlet;
    pParent->WorldToLocal(place);
    pT->SetPosition(static_cast<float>(place.x), static_cast<float>(place.y),
                    static_cast<float>(place.z));
    pT->LocalToWorld(entry);
    pParent->WorldToLocal(entry);
    pT->SetPosition(static_cast<float>(2.0 * place.x - entry.x),
                    static_cast<float>(2.0 * place.y - entry.y),
                    static_cast<float>(2.0 * place.z - entry.z));
}
