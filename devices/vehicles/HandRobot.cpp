/*
 * Keeps the one load a robot carries in step with the robot's state and the document. HoldLoad
 * puts a load in the hand and DropHeldLoad takes it out and has the document remove it, while
 * OnElementDeleted covers a load deleted some other way. For undo, the child-place methods report
 * the hand as a place and put the load back there. InsertChildAt must run before
 * RestoreChildPlaceState, which ignores a load that is not in the hand.
 */
#include "devices/vehicles/HandRobot.h"

#include "devices/conveyors/GLConveyer.h"
#include "devices/vehicles/GLRobotPose.h"
#include "elements/ElementDocServices.h"
#include "kernel/LogText.h"

#include "platform/Safeguards.h"

CHandRobot::~CHandRobot()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    DropHeldLoad();
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CHandRobot::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pHeldObject1)
    {
        // Back to idle at time zero, so that no later step works on a load that is gone.
        m_pHeldObject1 = nullptr;
        m_fSavedFloat = 0.0f;
        m_nState = 0;
    }
    // The base drops the links to the deleted element too, which would dangle otherwise.
    CGLElement::OnElementDeleted(pGone);
}

int CHandRobot::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    if (pChild == nullptr || pChild != m_pHeldObject1)
        return CGLElement::FindChildPlace(pChild, pKind, pIndex);
    *pKind = 1;
    *pIndex = 0;
    return 1;
}

int CHandRobot::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    // Kind 0 is the base's business; kind 1 with index 0 is the hand, as FindChildPlace reports
    // it.
    if (nKind == 0)
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    if (nKind != 1 || nIndex != 0 || pChild == nullptr)
        return 0;
    // The load goes back into the hand; the robot carries it on from there.
    m_pHeldObject1 = pChild;
    pChild->SetParentLink(this);
    // A starting point only: RestoreChildPlaceState can replace it with the exact state and time
    // saved.
    m_nState = GetCarryingState();
    return 1;
}

void CHandRobot::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    if (pChild == nullptr || pChild != m_pHeldObject1)
    {
        CGLElement::FindChildPlaceState(pChild, pWord, pReal);
        return;
    }
    *pWord = m_nState;
    *pReal = m_fSavedFloat;
}

void CHandRobot::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    if (pChild == nullptr || pChild != m_pHeldObject1)
        return;
    m_nState = nWord;
    m_fSavedFloat = fReal;
}

void CHandRobot::DropHeldLoad()
{
    if (CGLElement* pLoad = m_pHeldObject1)
    {
        // Emptied before the removal: should that lead back to OnElementDeleted, the load no
        // longer matches and the robot's state is left alone.
        m_pHeldObject1 = nullptr;
        pLoad->SetParentLink(nullptr);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElement(pLoad, 0);
    }
}

void CHandRobot::TraceArrival(CGLElement* pLoad)
{
    if (CGLConveyer::s_bTraceTexts && m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
}

// Expects a load and an empty hand. The time in m_fSavedFloat is not touched, so a caller starting
// a timed move sets it itself.
void CHandRobot::HoldLoad(CGLElement* pLoad, int nState)
{
    m_pHeldObject1 = pLoad;
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    m_nState = nState;
}

CGLElement* CHandRobot::LinkLoadDestination(CGLElement* pLoad, int nDestinationMode)
{
    CGLElement* pDestination = FindRobotDestination(this, pLoad, nDestinationMode);
    if (pDestination == nullptr)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextDeviceError(), 1, 1, this);
        // The next element linked earlier stays linked; only the null result tells the caller
        // there is no destination.
        return nullptr;
    }
    // The next element found again keeps its links: relinking it at every load would take the
    // previous link of an element that others feed as well.
    if (pDestination != m_pNextDevice)
    {
        SetNextDevice(pDestination);
        pDestination->SetPreviousDevice(this);
    }
    return pDestination;
}
