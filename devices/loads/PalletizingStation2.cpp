/*
 * Runs a deck that stops one pallet at its middle, lets it settle and then has loads put onto it
 * through an edit arrow. TransferStep moves the pallets and, once the settle time is over, sets
 * m_pHeldObject2 and m_bPalletReady, which the arrow's room queries and AddLoad both test. AddLoad
 * lowers the flag with each load the pallet takes, and a complete pallet gets a release mark,
 * files its job request and is run on by TransferStep. The base class supplies the wait timer, the
 * counts and the first part of the record.
 */
#include "devices/loads/PalletizingStation2.h"

#include "devices/loads/Pallet.h"
#include "devices/loads/StationDeck.h"
#include "devices/vehicles/SerialRobot.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLPalletizingStation2, CGLPalletizingStation, VERSIONABLE_SCHEMA | 1)

namespace
{
// Each value is the first record version that holds the named field: a version 2 record has the
// group but neither the most loads nor the side-mark mode. Stored numbers must keep their meaning,
// so a new field takes a new number at the end.
enum : int
{
    PAL2_V1 = 1,
    PAL2_V2_GROUP = 2,     // + job-request group
    PAL2_V3_MAX_LOADS = 3, // + most loads on the deck
    PAL2_V4_SIDE_MARK = 4, // + side-mark mode
    PAL2_VERSION = PAL2_V4_SIDE_MARK,
};
} // namespace

// The tag constructor of the base sets plain defaults only. The type defaults are loaded from this
// body, where virtual calls already reach this class's overrides.
CGLPalletizingStation2::CGLPalletizingStation2() : CGLPalletizingStation(SDerived{})
{
    CGLPalletizingStation2::InitializeElement();
}

// The base destructor runs after this one and makes the same document test before it removes the
// deck.
CGLPalletizingStation2::~CGLPalletizingStation2()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    m_pHeldObject2 = nullptr; // the waiting pallet goes with the loads of the deck
    RemoveEditArrow();
}

// All fields are set before LoadTypeDefaults, so that values from the type defaults replace these
// and are not overwritten by them.
void CGLPalletizingStation2::InitializeElement()
{
    SetStationDefaults();
    m_fSpeed = 1.0f;
    m_bPalletReady = 0;
    m_SettleTimer.SetLimit(2.0);
    m_SettleTimer.Start();
    m_fSettleTime = 2.0f;
    m_strJobRequestGroup.clear();
    // Any negative mode keeps DrawSideMark from drawing.
    m_nSideMarkMode = -1;
    m_nMaxLoads = 0;
    m_nVersion2 = PAL2_VERSION;
    LoadTypeDefaults(this);
}

// ---- The edit arrow ----

void CGLPalletizingStation2::CreateEditArrow()
{
    // An arrow that hands loads in, linked to the station.
    CGLEditLocationArrow* pArrow = NewEditArrow("EDIT_IN_ARROW_");
    if (pArrow == nullptr)
        return;
    pArrow->SetColor1(0.0f, 0.2f, 0.8f);
    pArrow->SetArrowKind(1);
    pArrow->SetArrowEnabled(1);
    pArrow->SetArrowLink(1);
    AddEditArrow(pArrow, 0.5f, 270.0f);
}

void CGLPalletizingStation2::GetCreatedNames(std::vector<std::string>& names)
{
    CreateEditArrow();
    AppendEditArrowName(names);
}

void CGLPalletizingStation2::ArrangeLoads()
{
    TurnEditArrow(180.0, true); // pointing away from the deck
}

void CGLPalletizingStation2::OnParametersChanged()
{
    CGLPalletizingStation::OnParametersChanged();
    ArrangeLoads();
}

int CGLPalletizingStation2::AcceptArrowLoad(CGLElement* /*pArrow*/, CGLElement* pLoad)
{
    return AddLoad(pLoad);
}

float CGLPalletizingStation2::GetArrowRoom(CGLElement* /*pArrow*/, CGLElement* pFrom,
                                           CGLElement* pLoad)
{
    return GetArrowEntrySpace(pFrom, pLoad);
}

// The room is zero until the pallet has settled; from then on the pallet itself answers. AddLoad
// tests the same two conditions, so room is not offered for a load that the station would refuse
// for them.
float CGLPalletizingStation2::GetArrowEntrySpace(CGLElement* pFrom, CGLElement* pLoad)
{
    if (!m_bPalletReady || m_pHeldObject2 == nullptr)
        return 0.0f;
    return m_pHeldObject2->GetFreeRoom(pFrom, pLoad);
}

float CGLPalletizingStation2::PeekArrowRoom(const CGLElement* /*pArrow*/,
                                            const CGLElement* pFrom) const
{
    if (!m_bPalletReady || m_pHeldObject2 == nullptr)
        return 0.0f;
    return m_pHeldObject2->PeekFreeRoom(pFrom);
}

// ---- Flow of loads ----

float CGLPalletizingStation2::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    return RoomOfMiddleStopDeck(pLoad, m_nMaxLoads);
}

float CGLPalletizingStation2::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    return PeekRoomOfMiddleStopDeck(m_nMaxLoads);
}

// Needs room for half the load's length: a load 1.2 long is refused below 0.6 and taken at exactly
// 0.6. Unlike the base class it sets no hold position and leaves the destination alone, since
// TransferStep finds the stop itself.
int CGLPalletizingStation2::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || pLoad->GetLength() * 0.5f > RoomForArrival(pLoad))
        return 0;
    PlaceArrivingLoad(pLoad, false); // the turn is not wrapped
    m_WorkList.push_back(pLoad);
    return 1;
}

int CGLPalletizingStation2::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    const float v = m_fSpeed;
    // Half the deck length for any length not below zero.
    const float fFill = std::fmin(m_fLength / 2.0f, m_fLength);
    float fLimit = m_fLength;
    // The limit is how far a front edge may reach, past the deck's end by the room ahead: length 4
    // and room 1 give 4.97, no next device gives 3.97. front() needs the list to be non-empty.
    if (!m_WorkList.empty())
        fLimit = (m_pNextDevice != nullptr ? m_pNextDevice->GetFreeRoom(this, m_WorkList.front())
                                           : 0.0f) +
                 m_fLength - 0.03f;
    bool bStopped = false;
    for (std::size_t i = 0; i < m_WorkList.size();)
    {
        CGLElement* b = m_WorkList[i];
        // Released pallets, and all those behind a stopped one, do not stop at the middle here.
        // This branch leaves i alone, so RunOrHandOn has to step it on or take the load off the
        // list, or the loop would not end.
        if (bStopped || b->GetReleaseMark() != 0)
        {
            RunOrHandOn(i, fLimit, v * fDt);
            continue;
        }
        const float fHalf = b->GetLength() * 0.5f;
        const float x = std::fmin(b->GetLocalX() + v * fDt, fLimit - fHalf - 0.03f);
        // With a deck of 4, a pallet at 1.95 and a step of 0.1, x is 2.05, so the pallet is set to
        // exactly 2. Settle time counts only while a pallet stands here, and for one pallet per
        // step.
        if (x >= fFill)
        {
            b->SetLocalX(fFill);
            bStopped = true;
            m_SettleTimer.AddTime(fDt);
            if (m_SettleTimer.IsExpired())
            {
                m_pHeldObject2 = b;
                m_bPalletReady = 1;
            }
        }
        else
            b->SetLocalX(x);
        // The margin counts twice, here and in x: a pallet 1 long at 1.0 gives the limit 0.47, and
        // the next front edge stops at 0.44, which is 0.06 behind the rear edge at 0.5.
        fLimit = b->GetLocalX() - fHalf - 0.03f;
        ++i;
    }
    // WaitStep calls FinishPallet virtually, so an expired wait time completes the pallet by this
    // class's version.
    WaitStep(fDt);
    return 1;
}

int CGLPalletizingStation2::AddLoad(CGLElement* pLoad)
{
    CGLElement* p = m_pHeldObject2;
    if (pLoad == nullptr || !m_bPalletReady || p == nullptr)
        return 0;
    const int n = m_nPalletizeCount;
    if (n < -1)
        return 0;
    // With a count of -1 the pallet decides by its own release mark when it is complete. Its group
    // text is copied before the load goes on and put back after the request if it was not empty.
    if (n == -1)
    {
        const std::string strGroup = p->GetLoadText2();
        if (!p->AddBox(pLoad))
            return 0;
        m_bPalletReady = 0;
        if (p->GetReleaseMark() != 0)
        {
            p->SetReleaseMark(1);
            RequestPalletJob(p);
            m_nPalletizedCount = 0;
            if (!strGroup.empty())
                p->SetLoadText2(strGroup);
        }
        return 1;
    }
    // Read before the pallet takes the load, because taking it can clear the mark.
    const bool bPalletLast = pLoad->IsLoadMark2() != 0;
    if (!p->AddBox(pLoad))
        return 0;
    m_WaitTimer.Start();
    // Without a new start the expired timer would raise the ready flag again in the next step.
    m_SettleTimer.Start();
    m_bPalletReady = 0;
    bool bComplete = bPalletLast;
    // The increment stands first so that a load is counted even when its mark already completes
    // the pallet. With n = 5 the fifth load completes it, or the third if that one carries the
    // mark.
    if (n > 0)
        bComplete = ++m_nPalletizedCount >= n || bComplete;
    const bool bBatchLast = m_nBatchMarkMode != 0 && pLoad->IsLoadMark1() != 0;
    if (n == 0)
        bComplete = bComplete || p->IsComplete() != 0;
    if (!(bComplete || bBatchLast))
        return 1;
    p->SetReleaseMark(1);
    RequestPalletJob(p);
    pLoad->SetLoadMark1(0);
    pLoad->SetLoadMark2(0);
    p->SetLoadMark2(0);
    // Mode 0 ignores the batch-last mark, other modes complete the pallet on it, and mode 2 also
    // passes it on to the pallet.
    if (m_nBatchMarkMode == 2 && bBatchLast)
        p->SetLoadMark1(1);
    m_nPalletizedCount = 0;
    return 1;
}

// The wait timer is started after RequestPalletJob, which resets it. The pallet stays in
// m_pHeldObject2 until it is handed on; the lowered ready flag keeps further loads off it.
void CGLPalletizingStation2::FinishPallet()
{
    CGLElement* p = m_pHeldObject2;
    if (p == nullptr)
        return;
    RequestPalletJob(p);
    m_WaitTimer.Start();
    m_SettleTimer.Start();
    m_bPalletReady = 0;
    m_nPalletizedCount = 0;
    p->SetReleaseMark(1);
}

// Returns the first pallet in list order that has no release mark yet, or null when there is none.
CGLElement* CGLPalletizingStation2::FindFlaggedWork()
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && p->GetReleaseMark() == 0)
            return p;
    return nullptr;
}

int CGLPalletizingStation2::ResetForRun()
{
    // The base empties the deck and has its loads removed, so the pointer to the held pallet must
    // be dropped as well.
    CGLPalletizingStation::ResetForRun();
    m_pHeldObject2 = nullptr;
    m_SettleTimer.Start();
    m_bPalletReady = 0;
    CreateEditArrow();
    return 1;
}

void CGLPalletizingStation2::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == m_pHeldObject1)
        m_pHeldObject1 = nullptr;
    if (pGone == m_pHeldObject2)
        m_pHeldObject2 = nullptr; // the ready flag stays: it answers nothing without a pallet
    CGLPalletizingStation::OnElementDeleted(pGone);
}

void CGLPalletizingStation2::OnLoadHandedOn(CGLElement* pLoad)
{
    // Compared first, because the next pallet may already have settled and taken this place while
    // the released one was still leaving.
    if (m_pHeldObject2 == pLoad)
        m_pHeldObject2 = nullptr;
}

// ---- Archive, drawing and type defaults ----

void CGLPalletizingStation2::Serialize(CArchive& ar)
{
    // The base record comes first and has a version number of its own. The held pallet is not
    // written here: TransferStep sets it again when a pallet stands at the middle with the settle
    // timer expired.
    CGLPalletizingStation::Serialize(ar);
    const int nVer = SerializeStationVersion(ar, PAL2_VERSION, PAL2_V1, "CGLPalletizingStation2");
    m_SettleTimer.Serialize(ar);
    ar.Field<std::int32_t>(m_bPalletReady);
    ar.Field(m_fSettleTime);
    ar.Field(nVer, PAL2_V2_GROUP, m_strJobRequestGroup);
    ar.Field<std::int32_t>(nVer, PAL2_V3_MAX_LOADS, m_nMaxLoads);
    ar.Field<std::int32_t>(nVer, PAL2_V4_SIDE_MARK, m_nSideMarkMode);
}

void CGLPalletizingStation2::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    // The base field table keeps its own speed row out of the profile, so the deck speed is
    // written and read separately.
    WriteDeckSpeedDefault(strSection, strFile);
    CGLPalletizingStation::WriteProfile(strSection, strFile);
}

void CGLPalletizingStation2::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    ReadDeckSpeedDefault(strSection, strFile);
    CGLPalletizingStation::ReadProfile(strSection, strFile);
}

const char* CGLPalletizingStation2::GetProfileSection() const
{
    return "PalletizingStation2";
}

void CGLPalletizingStation2::ShowContextMenu()
{
    TrackElementMenu(9, 436, this);
}

void CGLPalletizingStation2::DrawSideMark(CQoremuView* pView) const
{
    // The corner a communicating robot linked before the arrow places at, while the robot
    // reports it (its corner mark is on); without one nothing.
    auto* pPallet = dynamic_cast<CGLPallet*>(m_pHeldObject2);
    if (m_nSideMarkMode < 0 || pPallet == nullptr || m_pHeldObject1 == nullptr)
        return;
    auto* pRobot = dynamic_cast<CGLCommRobot*>(m_pHeldObject1->GetPreviousDevice());
    if (pRobot == nullptr || pRobot->GetCornerMarkerFlag() == 0)
        return;
    glPushMatrix();
    // The same lift as the loads get in Draw, so the mark lies at the level of the pallet.
    glTranslatef(0.0f, m_fHeight + 0.013333334f, 0.0f);
    pPallet->DrawSideMark(pView, pRobot->GetCorner(), 1);
    glPopMatrix();
}

void CGLPalletizingStation2::Draw(CQoremuView* pView) const
{
    int bChildren = 0, bShape = 0;
    if (BeginDeckDrawing(pView, 7, bChildren, bShape))
    {
        if (bChildren)
        {
            DrawStationLoads(this, pView, 0.013333334f);
            DrawSideMark(pView);
        }
        // Form 6 hides only the deck; loads, side mark and edit arrow are still drawn.
        if (bShape && m_nForm != 6)
            // The direction arrow also shows while the view shows hidden elements.
            DrawDeck(m_nShowMark1 || IsShowingHiddenElements(pView));
        if (bChildren && m_pHeldObject1 != nullptr)
            m_pHeldObject1->Draw(pView);
    }
    // Popped even when BeginDeckDrawing returns false, so that call has to leave a matrix pushed
    // in both cases.
    glPopMatrix();
}

void CGLPalletizingStation2::GetStandardProperties(CPropertyList& list)
{
    BuildDeckStandardProperties(list, true);
}
