// Picking and editing in the model view: the pick pass through the GL selection buffer, the
// left press that starts it, the selection rules, and the commands that turn, copy, raise and
// step the selected elements, with the display options and layers.
#include "devices/cameras/GLCamera.h"
#include "document/QoremuDoc.h"
#include "document/UndoCommands.h"
#include "elements/GL3DText.h"
#include "elements/GLElement.h"
#include "elements/NameLabel.h"
#include "platform/Messages.h"
#include "views/QoremuView.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Safeguards.h"

namespace
{
// The view's layer commands in the order of the layer bits 0x1 .. 0x80.
constexpr unsigned kLayerCommands[8] = {32908, 32909, 32910, 33257, 33258, 33254, 33255, 33256};

// Document options switched by commands.
struct SOptionCommand
{
    unsigned m_nId;
    unsigned m_nBit;
};
constexpr SOptionCommand kDocumentOptions[] = {
    {33932, 0x200}, {32869, 0x1}, {32867, 0x2}, {32998, 0x4}, {32999, 0x8},
};

// Commands that open an undo group for a parameter edit of the selected element.
constexpr unsigned kParameterEditCommands[] = {33740, 33741, 33742, 33743, 33744, 33745,
                                               33746, 33747, 33748, 33749, 33751, 33752,
                                               33811, 33812, 33813, 33817, 33815, 33823};

bool IsHeld(CGLElement* p)
{
    return p->IsAttached() != 0;
}

bool IsTopLevel(CGLElement* p)
{
    return p->IsAttached() == 0 && p->GetParentDevice() == nullptr;
}
} // namespace

double CQoremuView::SnapToGrid(double dValue, double dSpacing)
{
    if (!(dSpacing > 0.0))
        return dValue;
    const double dBelow = std::floor(dValue / dSpacing) * dSpacing;
    const double dAbove = dBelow + dSpacing;
    if (dValue - dBelow <= dSpacing / 2.0)
        return dBelow;
    if (dAbove - dValue <= dSpacing / 2.0)
        return dAbove;
    return dValue;
}

// ---- Pick pass ----

void CQoremuView::PickPass(float fOffset)
{
    glSelectBuffer(static_cast<GLsizei>(m_PickBuffer.size()), m_PickBuffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    // The 5 x 5 pixel pick region in front of the frame's projection.
    glMatrixMode(GL_PROJECTION);
    double adProjection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, adProjection);
    glPushMatrix();
    glLoadIdentity();
    GLint anViewport[4];
    glGetIntegerv(GL_VIEWPORT, anViewport);
    gluPickMatrix(m_anPick[0], anViewport[3] - m_anPick[1], 5.0, 5.0, anViewport);
    glMultMatrixd(adProjection);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Both eyes of a stereo view draw here: a hit of either counts.
    m_bPickPass = true;
    DrawFromEye(fOffset);
    m_bPickPass = false;
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void CQoremuView::ProcessHits(int nHits)
{
    m_nEditMode &= ~EDIT_PICK;
    // Among records at the nearest depth the later one wins; a buffer that overflowed
    // (negative count) or a record cut short ends the scan.
    unsigned nBest = std::numeric_limits<unsigned>::max();
    unsigned nName = 0;
    const std::size_t nSize = m_PickBuffer.size();
    std::size_t i = 0;
    for (int nHit = 0; nHit < nHits && i + 3 <= nSize; ++nHit)
    {
        const unsigned nNames = m_PickBuffer[i], nMin = m_PickBuffer[i + 1];
        const unsigned nMax = m_PickBuffer[i + 2];
        if (nNames > nSize - i - 3)
            break;
        if (nMin <= nBest)
            nName = nNames > 0 ? m_PickBuffer[i + 3] : 0;
        nBest = std::min({nBest, nMin, nMax});
        i += 3 + nNames;
    }

    double p[3];
    if (gluUnProject(m_anPick[0], m_anViewport[3] - m_anPick[1] - 1,
                     nBest / static_cast<double>(std::numeric_limits<unsigned>::max()),
                     m_adModelView, m_adProjection, m_anViewport, &p[0], &p[1], &p[2]) == GL_TRUE)
        m_fPickHeight = static_cast<float>(p[1]);

    if (nName == 0)
    {
        m_pHitObject = nullptr;
        return;
    }
    if ((m_nEditMode & (EDIT_CONNECT | EDIT_GROUP_CONNECT)) != 0 || m_pDoc == nullptr)
        return;
    m_pHitObject = m_pDoc->FindElementById(static_cast<int>(nName));
    // Of all elements only a text board is selected by a click.
    if (m_pHitObject != nullptr && m_pHitObject->IsKindOf(RUNTIME_CLASS(CGL3DText)))
    {
        m_pDoc->SelectElement(m_pHitObject);
        m_bChanged = true;
        if (m_pWindow != nullptr)
            m_pWindow->RequestRedraw();
    }
}

void CQoremuView::ResetPick()
{
    m_anPick[0] = m_anPick[1] = 0;
    m_nEditMode &= ~(0x1000000u | EDIT_PARAMETERS | EDIT_WAITING | EDIT_STATE_B | EDIT_STATE_A);
}

// ---- Left press ----

void CQoremuView::OnLButtonDown(int x, int y, unsigned nFlags)
{
    m_anLeftPress[0] = m_anMouse[0] = x;
    m_anLeftPress[1] = m_anMouse[1] = y;
    // An armed creation command places its element at the pressed point first; the press then
    // goes on as usual.
    if (m_pDoc != nullptr && m_pDoc->IsPlacing())
        m_pDoc->ExecutePlacement();
    // Labels that stay until a click go with this one.
    if (m_pDoc != nullptr && m_pDoc->GetLabelMode() == 1 && m_bShowNames)
        ShowNameLabel(false, x, y);
    // Editing draws a single pass: a left press ends the anti-aliasing.
    m_nEditMode &= ~EDIT_ANTIALIAS;
    if ((m_nEditMode & EDIT_SNAP_COPY) != 0)
    {
        m_nEditMode &= ~EDIT_SNAP_COPY;
        SnapCopyToGrid(nFlags);
        return;
    }
    if ((m_nEditMode & EDIT_STATE_A) != 0)
    {
        m_nEditMode &= ~EDIT_STATE_A;
        return;
    }
    if ((m_nEditMode & EDIT_WAITING) != 0)
    {
        m_nEditMode &= ~EDIT_WAITING;
        if (m_pDoc != nullptr)
            m_pDoc->CommitUndoGroup();
        return;
    }
    if ((nFlags & VIEW_SHIFT) == 0 && m_pDoc != nullptr)
    {
        if (m_nRangeState == 1)
            m_pDoc->ParkSelection();
        else if (m_nRangeState < 2 || m_nRangeState > 4)
        {
            m_pDoc->ClearSelection();
            m_pDoc->ClearOrderList();
        }
    }
    m_anPick[0] = x;
    m_anPick[1] = y;
    m_bLeftDrag = true;
    m_bCapture = true;
    if ((m_nEditMode & EDIT_RECTANGLE) != 0)
        Redraw(); // the rubber band starts at the press point
    else
    {
        m_nEditMode |= EDIT_PICK;
        Redraw();
        // The pick is the press's own: a window paints the frame that picks before the press
        // returns, so the release and the moves after it see what was hit (a frame left to the
        // window could come after the release, and the clicked board's name would never show).
        if ((m_nEditMode & EDIT_PICK) != 0 && !IsRedrawDeferred() && m_pWindow != nullptr &&
            m_pWindow->MakeCurrent())
        {
            PaintFrame();
            m_pWindow->ReleaseCurrent();
        }
    }
}

void CQoremuView::SnapCopyToGrid(unsigned nFlags)
{
    if (m_pDoc == nullptr || (m_pDoc->GetDisplayOptions() & 0x200) == 0 ||
        (nFlags & VIEW_CONTROL) != 0 || m_pDoc->GetSelectionCount() != 1)
        return;
    CGLElement* p = m_pDoc->GetFirstSelected();
    if (IsHeld(p) && p->GetAttachedTo() != nullptr)
        p = p->GetAttachedTo();
    const double s = m_pDoc->GetGrid().m_dSpacing;
    const double x = p->GetPositionX(), y = p->GetPositionY();
    p->MoveBy(static_cast<float>(SnapToGrid(x, s) - x), 0.0f,
              static_cast<float>(SnapToGrid(y, s) - y));
    Redraw();
}

void CQoremuView::ShowNameLabel(bool bShow, int x, int y)
{
    if (!bShow)
    {
        if (m_pNameLabel != nullptr && m_pNameLabel->IsActive())
            m_pNameLabel->Hide();
        m_ConnectionLabels.HideAll();
        return;
    }
    // A label already shown stays as it is, and so do its connections' labels.
    if (!m_bShowNames || m_pHitObject == nullptr ||
        (m_pNameLabel != nullptr && m_pNameLabel->IsActive()))
        return;
    const bool bStay = m_pDoc != nullptr && m_pDoc->GetLabelMode() == 1;
    const float fSeconds = m_pDoc != nullptr ? m_pDoc->GetNameDisplayTime() : 5.0f;
    m_ConnectionLabels.SetDisplay(bStay, fSeconds);
    if (m_pNameLabel != nullptr)
    {
        m_pNameLabel->SetDisplay(bStay, fSeconds);
        m_pNameLabel->Show(x, y, m_pHitObject->GetName());
    }
    if (!m_bShowConnectionNames || m_pWindow == nullptr)
        return;
    // Each partner's label stands at the partner's position in the last frame.
    const auto Project = [this](CGLElement* p, int& nX, int& nY)
    {
        double w[3];
        if (gluProject(p->GetPositionX(), p->GetPositionZ(), p->GetPositionY(), m_adModelView,
                       m_adProjection, m_anViewport, &w[0], &w[1], &w[2]) != GL_TRUE)
            return false;
        nX = static_cast<int>(w[0]);
        nY = static_cast<int>(m_anViewport[3] - w[1]);
        return true;
    };
    m_ConnectionLabels.HideAll();
    m_ConnectionLabels.ShowFor(m_pHitObject, Project,
                               [this] { return m_pWindow->CreateNameLabel(); });
}

// ---- Editing of the selection ----

bool CQoremuView::IsEditable(CGLElement* p) const
{
    if (p->GetLock() != 0)
        return false;
    if (IsTopLevel(p))
        return true;
    return m_bSubElements && (m_nEditMode & EDIT_SNAP_COPY) == 0 && !IsHeld(p) &&
           (p->GetFlag15() || p->IsGroup() != 0);
}

void CQoremuView::TurnSelection(float fDegrees)
{
    if (m_pDoc == nullptr)
        return;
    m_pDoc->BeginUndoGroup();
    for (CGLElement* p : m_pDoc->GetSelectionList())
    {
        // Only what gets an undo record turns: a locked element turned would stay turned after
        // Undo.
        if (!IsEditable(p))
            continue;
        m_pDoc->RecordUndoCommand(p, UNDO_MOVE);
        p->RotateBy(0.0f, fDegrees, 0.0f);
    }
    m_pDoc->CommitUndoGroup();
    m_pDoc->SetModifiedFlag(true);
}

void CQoremuView::MoveSelectionHeight(int nDelta, float s)
{
    if (m_pDoc == nullptr || m_pDoc->GetSelectionCount() == 0)
        return;
    // A wheel notch (delta 120) moves by 0.2 m, a drag step of the drag zoom by 0.02 m.
    const float fStep = nDelta > 100 ? 0.2f * s : nDelta < -100 ? -0.2f * s : s * s;
    m_pDoc->BeginUndoGroup();
    for (CGLElement* p : m_pDoc->GetSelectionList())
    {
        // The sub-element option raises the parts instead of the top-level elements.
        if (IsHeld(p) || p->GetLock() != 0 || IsTopLevel(p) == m_bSubElements)
            continue;
        m_pDoc->RecordUndoCommand(p, UNDO_MOVE);
        p->MoveBy(0.0f, fStep, 0.0f);
    }
    m_pDoc->CommitUndoGroup();
    m_pDoc->SetModifiedFlag(true);
}

void CQoremuView::StepSelectionOnGrid(EViewKey key)
{
    if (m_pDoc == nullptr)
        return;
    const double s = m_pDoc->GetGrid().m_dSpacing;
    if (!(s > 0.0))
        return;
    // The next grid line strictly below or above the value.
    const auto Below = [s](double v)
    {
        double g = std::floor(v / s) * s;
        return g < v ? g : g - s;
    };
    const auto Above = [s](double v)
    {
        double g = std::ceil(v / s) * s;
        return g > v ? g : g + s;
    };
    CElementList moved;
    for (CGLElement* p : m_pDoc->GetSelectionList())
    {
        if (p->GetLock() != 0)
            continue;
        if (IsHeld(p))
        {
            // The holder's holder; a holder that is not held itself steps in its place.
            CGLElement* pHolder = p->GetAttachedTo();
            p = pHolder != nullptr && pHolder->GetAttachedTo() != nullptr ? pHolder->GetAttachedTo()
                                                                          : pHolder;
        }
        else if (!IsTopLevel(p))
            continue;
        if (p == nullptr || std::find(moved.begin(), moved.end(), p) != moved.end())
            continue;
        moved.push_back(p);
        switch (key)
        {
        case VIEW_KEY_LEFT:
            p->SetPositionX(static_cast<float>(Below(p->GetPositionX())));
            break;
        case VIEW_KEY_RIGHT:
            p->SetPositionX(static_cast<float>(Above(p->GetPositionX())));
            break;
        case VIEW_KEY_UP:
            p->SetPositionY(static_cast<float>(Below(p->GetPositionY())));
            break;
        default:
            p->SetPositionY(static_cast<float>(Above(p->GetPositionY())));
            break;
        }
    }
    if (!moved.empty())
        m_pDoc->SetModifiedFlag(true);
}

// ---- Commands ----

bool CQoremuView::OnEditCommand(unsigned nId)
{
    if (OnConnectCommand(nId) || OnElementCommand(nId))
        return true;
    for (int i = 0; i < 8; ++i)
    {
        if (kLayerCommands[i] != nId)
            continue;
        m_nLayerMask ^= 1u << i;
        if (m_pDoc != nullptr)
            m_pDoc->SetActiveLayers(m_nLayerMask);
        Redraw();
        return true;
    }
    for (const SOptionCommand& option : kDocumentOptions)
    {
        if (option.m_nId != nId)
            continue;
        if (m_pDoc != nullptr)
            m_pDoc->SetDisplayOptions(m_pDoc->GetDisplayOptions() ^ option.m_nBit);
        Redraw();
        return true;
    }
    if (std::find(std::begin(kParameterEditCommands), std::end(kParameterEditCommands), nId) !=
        std::end(kParameterEditCommands))
    {
        // The two camera edits are the selected camera's: with anything else selected they wait
        // for nothing and record nothing.
        CGLElement* pEdited = m_pDoc != nullptr ? m_pDoc->GetFirstSelected() : nullptr;
        if (nId == 33815 || nId == 33823)
        {
            pEdited = m_pDoc != nullptr ? m_pDoc->GetSelectedElement() : nullptr;
            if (dynamic_cast<CGLCamera*>(pEdited) == nullptr)
                return true;
        }
        ResetPick();
        m_nEditMode |= EDIT_WAITING | EDIT_PARAMETERS;
        if (m_pDoc != nullptr)
        {
            m_pDoc->BeginUndoGroup();
            m_pDoc->RecordUndoCommand(pEdited, UNDO_SIZE);
        }
        return true;
    }
    switch (nId)
    {
    case 32792:
        if (m_pDoc == nullptr)
            return true;
        for (CGLElement* p : CElementList(m_pDoc->GetSelectionList()))
            if (IsTopLevel(p))
                m_pDoc->ReplaceByCopy(p);
        m_nEditMode |= EDIT_SNAP_COPY;
        break;
    case 32793:
        TurnSelection(90.0f);
        break;
    case 32794:
        TurnSelection(-90.0f);
        break;
    case 32830:
        TurnSelection(180.0f);
        break;
    case 32845:
        m_nEditMode ^= EDIT_HEIGHT;
        return true;
    case 32843:
        m_bSubElements = !m_bSubElements;
        return true;
    case 33714:
        // The document's selection follows it: a group's members are selected on their own.
        m_bGroupDirect = !m_bGroupDirect;
        if (m_pDoc != nullptr)
            m_pDoc->SetGroupMembersMode(m_bGroupDirect ? 1 : 0);
        return true;
    case 32932:
        m_bDrawAll = !m_bDrawAll;
        return true;
    case 32934: // no action in this edition; its menu state stays off
        return true;
    case 33213:
        ShowMessageBox("Obsolute func");
        return true;
    // The selected element's database, start, add-pallet and delete-pallet operations, asked of
    // it when exactly one element is selected; then the view redraws.
    case 32938:
    case 32940:
    case 32980:
    case 32982:
    case 32983:
        if (CGLElement* pSelected = m_pDoc != nullptr && m_pDoc->CountSelectedElements() == 1
                                        ? m_pDoc->GetSelectedElement()
                                        : nullptr)
        {
            if (nId == 32938)
                pSelected->OnAccessDatabaseCommand();
            else if (nId == 32940)
                pSelected->OnSelectedElementCommand();
            else if (nId == 32982)
                pSelected->OnAddPalletCommand();
            else if (nId == 32983)
                pSelected->OnDeletePalletCommand();
            // 32980, the start operation, has no operation of the element's to ask.
        }
        break;
    case 33641:
        m_bShowNames = !m_bShowNames;
        if (!m_bShowNames)
            ShowNameLabel(false, 0, 0);
        return true;
    case 33643:
        m_bShowConnectionNames = !m_bShowConnectionNames;
        if (!m_bShowConnectionNames)
            ShowNameLabel(false, 0, 0);
        return true;
    case 32899:
        m_nElementOptions ^= 0x40;
        break;
    case 32989:
        m_nElementOptions ^= 0x80;
        break;
    default:
        return false;
    }
    Redraw();
    return true;
}

bool CQoremuView::GetEditCommandState(unsigned nId, SCommandState& state) const
{
    const auto Check = [&state](bool b)
    {
        state.m_nCheck = b ? 1 : 0;
        return true;
    };
    for (int i = 0; i < 8; ++i)
        if (kLayerCommands[i] == nId)
            return Check((m_nLayerMask & (1u << i)) != 0);
    // The document's options, the height mode and the sub-element and group options switch
    // without a check mark.
    for (const SOptionCommand& option : kDocumentOptions)
        if (option.m_nId == nId)
            return true;
    if (std::find(std::begin(kParameterEditCommands), std::end(kParameterEditCommands), nId) !=
        std::end(kParameterEditCommands))
        return true;
    switch (nId)
    {
    case 32845:
    case 32843:
    case 33714:
        return true;
    case 32932:
        return Check(m_bDrawAll);
    case 32934:
        state.m_bEnabled = false;
        return Check(false);
    case 33213:
    case 32938:
    case 32940:
    case 32980:
    case 32982:
    case 32983:
        return true;
    case 33641:
        return Check(m_bShowNames);
    case 33643:
        return Check(m_bShowConnectionNames);
    case 32899:
        return Check((m_nElementOptions & 0x40) != 0);
    case 32989:
        return Check((m_nElementOptions & 0x80) != 0);
    case 32792:
    case 32793:
    case 32794:
    case 32830:
        return true;
    default:
        return false;
    }
}
