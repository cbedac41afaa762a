// Services of the element base: messages, received positions, the context menu and user
// actions, the map text, the default camera pose and the joining conveyor.
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementRegistryServices.h"
#include "elements/FlowLinks.h"
#include "elements/GLElement.h"
#include "elements/SharedFunctions.h"
#include "kernel/Message.h"
#include "platform/Text.h"

#include <cmath>

#include "platform/Safeguards.h"

// A command or transport instruction handed to an element is the element's to delete; a class
// that answers none of them lets it go at once.
void CGLElement::ExecuteCommand(CMessage* pMessage)
{
    delete pMessage;
}

void CGLElement::ReceiveTransportInstruction(CMessage* pMessage)
{
    delete pMessage;
}

bool CGLElement::LogPositionReceived(double dTime, int /*nReserved*/, double x, double z, double y)
{
    if (m_pDocument)
        m_pDocument->TraceEvent(
            qtext::Format("Position received.\tTime = %.10f,\tX = %.1f,\tY = %.1f,\tZ = %.1f",
                          dTime, x * 100.0, y * 100.0, z * 100.0),
            0, 1, this);
    const double dx = x - m_dReceivedX;
    const double dy = y - m_dReceivedY;
    double dHeading = 0.0;
    if (std::fabs(dy) < 0.05)
        dHeading = x >= m_dReceivedX ? 0.0 : 180.0;
    else if (std::fabs(dx) < 0.05)
        dHeading = y >= m_dReceivedY ? 270.0 : 90.0;
    else
        dHeading = std::atan2(-dy, dx) * 180.0 / M_PI;
    SetLocalX(static_cast<float>(x));
    m_fPositionZ = static_cast<float>(z);
    m_fPositionY = static_cast<float>(y);
    m_dReceivedX = x;
    m_dReceivedZ = z;
    m_dReceivedY = y;
    // Stored as computed: a heading of 270 is not folded into -90.
    m_fRotationZ = static_cast<float>(dHeading);
    return true;
}

std::string CGLElement::GetMapText()
{
    CTextCountMap map1, map2;
    FillDataMaps(map1, map2, 1);
    std::string strText;
    for (const auto& [strKey, nValue] : map1)
        strText += qtext::Format("%s:;%d:;", strKey.c_str(), CountItems(strKey, std::string()));
    return strText;
}

void CGLElement::ShowContextMenu()
{
    // The base menu is not adapted by the element: overriders pass themselves.
    TrackElementMenu(0, 462, nullptr);
}

void CGLElement::ShowConnectionMenu(const std::vector<std::string>& names)
{
    TrackStringMenu(4, names, 130);
}

void CGLElement::GetDefaultCameraPose(float* pX, float* pZ, float* pY, float* pRotX, float* pRotZ,
                                      float* pRotY)
{
    float* const aOut[6] = {pX, pZ, pY, pRotX, pRotZ, pRotY};
    for (float* p : aOut)
        if (p)
            *p = 0.0f;
    if (pZ)
        *pZ = GetHeight();
}

int CGLElement::GetAttachedDepth()
{
    if (m_bAttached && m_pAttachedTo)
        return m_pAttachedTo->GetAttachedDepth();
    return 0;
}

void CGLElement::OnDoubleClick()
{
    // The base has no dialog of its own: a double click on a plain element changes nothing.
}

int CGLElement::SelectWithGroup(int bSelect, CGLElement* pLeader)
{
    // Passed on along the attachments to the group that takes it. Walked here rather than asked
    // of each holder in turn, and as far as a chain of attachments ever reaches (that of the
    // frames): a damaged model whose elements are attached to one another in a ring answers 0
    // instead of passing the selection round for ever.
    CGLElement* p = this;
    for (int n = 0; n < 64 && p->m_bAttached && p->m_pAttachedTo; ++n)
    {
        p = p->m_pAttachedTo;
        if (p->IsGroup())
            return p->SelectWithGroup(bSelect, pLeader);
    }
    return 0;
}

namespace
{
PFN_NEW_JOINING_CONVEYOR g_pfnNewJoiningConveyor = nullptr;
} // namespace

void SetJoiningConveyorMaker(PFN_NEW_JOINING_CONVEYOR pfnMake)
{
    g_pfnNewJoiningConveyor = pfnMake;
}

CGLElement* CGLElement::ConnectWithConveyor(CGLElement* pTarget, int nOwnEnd, int nTargetEnd)
{
    if (pTarget == nullptr || g_pfnNewJoiningConveyor == nullptr)
        return nullptr;
    int nNumber = 0;
    const std::string strName = m_pDocument
                                    ? m_pDocument->NewElementName("STRAIGHT_CONVEYER_", &nNumber)
                                    : "STRAIGHT_CONVEYER_";
    float x1 = 0.0f, z1 = 0.0f, y1 = 0.0f, x2 = 0.0f, z2 = 0.0f, y2 = 0.0f;
    GetOutletEnd(nOwnEnd, &x1, &z1, &y1);
    pTarget->GetInletEnd(nTargetEnd, &x2, &z2, &y2);
    // The conveyor runs from this element's end to the target's, rising or falling with them,
    // as wide and as high as this element.
    CGLElement* pConveyor =
        g_pfnNewJoiningConveyor(this, x1, y1, z1, x2, y2, z2, strName, nNumber, m_pDocument);
    if (pConveyor == nullptr)
        return nullptr;
    if (auto* pReg = dynamic_cast<CElementRegistryServices*>(m_pDocument))
        pConveyor->SetFloorField(pReg->GetCurrentFloor());
    pConveyor->InitializeDeviceLink();
    // Recorded before the links are made, with the element this end fed until now (it loses its
    // previous link): the undo gives every one of them its links back as they were.
    CElementRegistryServices* pUndo = m_pDocument ? RegistryOf(this) : nullptr;
    if (pUndo != nullptr)
    {
        CGLElement* pReplaced = nOwnEnd == 0   ? GetNextDevice()
                                : nOwnEnd == 1 ? GetBranchNextDevice()
                                : nOwnEnd == 2 ? GetBranchNextDevice2()
                                               : nullptr;
        pUndo->BeginUndoGroup();
        pUndo->RecordElementCommand(pConveyor, 2);
        pUndo->RecordElementCommand(this, 16);
        pUndo->RecordElementCommand(pTarget, 16);
        if (pReplaced != nullptr && pReplaced != pTarget && pReplaced != this)
            pUndo->RecordElementCommand(pReplaced, 16);
        pUndo->CommitUndoGroup();
    }
    // Out of this element's end ownEnd (its next or branch link), into the target's inlet
    // targetEnd: the conveyor's own link is always its next one.
    ConnectElementsSimple(this, pConveyor, nOwnEnd, 0);
    ConnectElementsSimple(pConveyor, pTarget, 0, nTargetEnd);
    // The maker has sloped the new conveyor's end faces with it; the two faces it joins are
    // levelled or reset to their own slope.
    pTarget->AdjustInletSlope(0.0f);
    AdjustOutletSlope(0.0f);
    if (m_pDocument)
    {
        m_pDocument->AddElement(pConveyor);
        pConveyor->SetConveyerSpeed(GetConveyerSpeed());
    }
    return pConveyor;
}
