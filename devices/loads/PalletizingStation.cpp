#include "devices/loads/PalletizingStation.h"

#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/PalletStationFields.h"
#include "devices/loads/StationDeck.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/FieldTable.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLPalletizingStation, CGLPalletStation, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    PAL_V1 = 1,
    PAL_V2_ROTATION = 2,   // + input rotation and its angle
    PAL_V3_OPTIONS = 3,    // + two option words
    PAL_V4_NO_FORM = 4,    // the base Form no longer follows the sections
    PAL_V5_DECK = 5,       // + deck style and a third option word
    PAL_V6_WAIT = 6,       // + wait-timeout request, wait time and timer
    PAL_V7_BATCH_MARK = 7, // + batch-mark mode
    PAL_VERSION = PAL_V7_BATCH_MARK,
    // + the destination of the pallet being built: written only by a station that has one on
    // its deck, so that every other record is version 7.
    PAL_V8_SAVED_DESTINATION = 8,
};
} // namespace

namespace
{
// The runs of the station's record that its field table serves, in wire order.
enum : int
{
    PAL_RUN_SPEED,
    PAL_RUN_COUNTS,
    PAL_RUN_SETTINGS,
    PAL_RUN_LAST,
};
} // namespace

// The station's fields, each listed once: its property (in the property table's order), its type
// default and the key's place in the section, the record version it came with and its run and
// place in the record, and the name a peer's GetValue and SetValue use. The size, the colours,
// the form and the arrow are the element's fields (in the element's record); their keys sit
// among these in the section.
struct PalletizingStationFields
{
    using S = CGLPalletizingStation;
    using Shared = SPalletStationRows<S>;
    static constexpr SFieldRow<S> kOwnRows[] = {
        // kind      property, type default, its place, record version [, message name, access]
        Shared::kArrow,
        {FIELD_SPEED,
         {"Speed", nullptr, FIELD_NO_PROFILE, PAL_V1},
         &S::GetConveyerSpeed,
         &S::SetConveyerSpeed,
         {PAL_RUN_SPEED, 0, &S::m_fConveyerSpeed}},
        {FIELD_INT,
         {"DePalletCount", "DePalletCount", 3, PAL_V1, "PalletizeCount", FIELD_MSG_GET_SET},
         &S::GetPalletizeCount,
         &S::SetPalletizeCount,
         {PAL_RUN_COUNTS, 0, &S::m_nPalletizeCount}},
        Shared::InputRotation(PAL_V2_ROTATION, PAL_RUN_SETTINGS, 0),
        {FIELD_FLOAT,
         {"InputRotationAngle", nullptr, FIELD_NO_PROFILE, PAL_V2_ROTATION},
         &S::GetInputRotationAngle,
         &S::SetInputRotationAngle,
         {PAL_RUN_SETTINGS, 1, &S::m_fInputRotationAngle}},
        // The record only.
        {PAL_V1, {PAL_RUN_COUNTS, 1, &S::m_nPalletizedCount}},
        {PAL_V3_OPTIONS, {PAL_RUN_SETTINGS, 2, &S::m_nOptionB}},
        {PAL_V3_OPTIONS, {PAL_RUN_SETTINGS, 3, &S::m_nOptionA}},
        {PAL_V5_DECK, {PAL_RUN_SETTINGS, 5, &S::m_nOptionC}},
        {PAL_V6_WAIT, {PAL_RUN_SETTINGS, 6, &S::m_bWaitRequest}},
        {PAL_V6_WAIT, {PAL_RUN_SETTINGS, 7, &S::m_fWaitTime}},
        {PAL_V7_BATCH_MARK, {PAL_RUN_LAST, 0, &S::m_nBatchMarkMode}},
        // While a pallet is built it is addressed to the input section; where it goes next is
        // kept here, and a model saved meanwhile must send it on there once it is opened again.
        {PAL_V8_SAVED_DESTINATION, {PAL_RUN_LAST, 1, &S::m_strSavedDestination}},
    };
    // The form left this record with PAL_V4_NO_FORM: the element's record holds it.
    static constexpr auto kTable = Shared::WithDeckRows(kOwnRows, PAL_V5_DECK, PAL_RUN_SETTINGS, 4);
    static constexpr const auto& kRows = kTable.aRows;
};
static_assert(IsSoundFieldTable(PalletizingStationFields::kRows));

namespace
{
using Shared = SPalletStationRows<CGLPalletizingStation>;
} // namespace

CGLPalletizingStation::CGLPalletizingStation()
{
    CGLPalletizingStation::InitializeElement();
}

CGLPalletizingStation::~CGLPalletizingStation()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    RemoveDeckAndSections();
}

void CGLPalletizingStation::InitializeElement()
{
    SetStationDefaults();
    LoadTypeDefaults(this);
}

void CGLPalletizingStation::SetStationDefaults()
{
    SetDeckDefaults();
    SetColor1(0.8f, 0.8f, 0.1f);
    m_strSavedDestination.clear();
    m_nPalletizedCount = 0;
    m_nPalletizeCount = 5;
    m_nBatchMarkMode = 1;
    m_bWaitRequest = 0;
    m_fWaitTime = 60.0f;
    m_WaitTimer.SetLimit(60.0);
    m_WaitTimer.Reset();
    m_nVersion = PAL_VERSION;
    m_nOptionA = m_nOptionB = m_nOptionC = 0;
}

// ---- Flow of loads ----

int CGLPalletizingStation::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || !HasRoomToArrive(pLoad))
        return 0;
    const bool bWasEmpty = m_WorkList.empty();
    PlaceArrivingLoad(pLoad, true);
    m_WorkList.push_back(pLoad);
    SetLoadHoldPosition(pLoad, m_pInputSection != nullptr ? m_pInputSection->GetLocalX()
                                                          : m_fLength + 1.0f);
    if (bWasEmpty && m_pInputSection != nullptr)
    {
        // The input section serves only a pallet addressed to it.
        m_strSavedDestination = pLoad->GetDestination();
        pLoad->SetDestination(m_pInputSection->GetName());
    }
    return 1;
}

int CGLPalletizingStation::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (!m_WorkList.empty())
    {
        CGLElement* h = m_WorkList.front();
        const float v = StationLoadSpeed(h, m_fConveyerSpeed);
        const float hLen = h->GetLength();
        if (m_pNextDevice == nullptr)
            RunHeadToDeckEnd(h, v * fDt);
        else if (v * fDt == 0.0f && h->GetLocalX() != 0.0f && h->GetLocalX() == h->GetLocalX() &&
                 CGLConveyer::AsksForRoomChangeNothing(m_pNextDevice))
        {
            // A held pallet does not move, whatever room lies ahead (x + 0 is x but at 0 and
            // NaN): where asking for it changes nothing either, it is not asked for.
        }
        else
        {
            const float fFront = h->GetLocalX() + 0.5f * hLen + 0.1f * hLen;
            const float fRoom = m_pNextDevice->GetFreeRoom(this, h);
            if (fRoom + m_fLength > fFront)
                h->SetLocalX(h->GetLocalX() + (fRoom + m_fLength < fFront + v * fDt
                                                   ? fRoom + m_fLength - fFront
                                                   : v * fDt));
        }
        StopAtHoldPosition(h, GetLoadHoldPosition(h));
        bool bHandedOver = false;
        if (m_pNextDevice != nullptr && h->GetLocalX() > m_fLength - 0.001f &&
            hLen * 0.5f < m_pNextDevice->GetFreeRoom(this, h))
        {
            // Given back before the offer; a refused pallet keeps it, as it is past the section.
            if (m_pInputSection != nullptr)
                h->SetDestination(m_strSavedDestination);
            if (m_pNextDevice->AddBox(h))
            {
                m_WorkList.erase(m_WorkList.begin());
                bHandedOver = true;
            }
        }
        if (!bHandedOver)
            for (std::size_t i = 1; i < m_WorkList.size(); ++i)
            {
                CGLElement* a = m_WorkList[i - 1];
                CGLElement* b = m_WorkList[i];
                if (!(b->GetLocalX() < m_fLength))
                    continue;
                const float fFrontB = b->GetLocalX() + 0.6f * b->GetLength();
                const float fRearA = a->GetLocalX() - 0.5f * a->GetLength();
                if (fRearA > fFrontB)
                    b->SetLocalX(b->GetLocalX() +
                                 (fRearA < fFrontB + v * fDt ? fRearA - fFrontB : v * fDt));
                StopAtHoldPosition(b, GetLoadHoldPosition(b));
            }
    }
    WaitStep(fDt);
    return 1;
}

bool CGLPalletizingStation::IsHeld() const
{
    return m_WorkList.size() == 1 && m_WorkList.front()->GetLinkWord() != 0;
}

const std::string& CGLPalletizingStation::GetDestination()
{
    static const std::string s_strNone;
    return m_WorkList.size() == 1 ? m_WorkList.front()->GetDestination() : s_strNone;
}

bool CGLPalletizingStation::HasPalletRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    return m_WorkList.size() == 1 && m_WorkList.front()->GetFreeRoom(pFrom, pLoad) != 0.0f;
}

int CGLPalletizingStation::AddLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_WorkList.size() != 1)
        return 0;
    CGLElement* p = m_WorkList.front();
    const int n = m_nPalletizeCount;
    if (n < -1)
        return 0;
    if (n == -1)
    {
        const std::string strGroup = p->GetLoadText2();
        if (!p->AddBox(pLoad))
            return 0;
        if (p->GetReleaseMark() != 0)
        {
            RequestPalletJob(p);
            p->SetLinkWord(0);
            SetLoadHoldPosition(p, FLT_MAX);
            m_nPalletizedCount = 0;
            if (!strGroup.empty())
                p->SetLoadText2(strGroup);
        }
        return 1;
    }
    // Read first: a pallet held by a palletizing station clears it when it takes the load.
    const bool bPalletLast = n > 0 && pLoad->IsLoadMark2() != 0;
    if (!p->AddBox(pLoad))
        return 0;
    m_WaitTimer.Start();
    bool bComplete = false;
    if (n > 0)
        bComplete = ++m_nPalletizedCount >= n || bPalletLast;
    const bool bBatchLast = m_nBatchMarkMode != 0 && pLoad->IsLoadMark1() != 0;
    if (n == 0)
        bComplete = p->IsComplete() != 0;
    bComplete = bComplete || bBatchLast;
    if (!bComplete)
        return 1;
    RequestPalletJob(p);
    p->SetLinkWord(0);
    SetLoadHoldPosition(p, FLT_MAX); // the pallet runs on
    pLoad->SetLoadMark1(0);          // read or not, the placed load's batch-last mark is spent
    if (n > 0)
        pLoad->SetLoadMark2(0);
    if (m_nBatchMarkMode == 2 && bBatchLast)
        p->SetLoadMark1(1);
    m_nPalletizedCount = 0;
    return 1;
}

void CGLPalletizingStation::RequestPalletJob(CGLElement* pPallet)
{
    SendJobRequest("JobRequestConnect1", this, pPallet, 0, std::string(), false);
    m_WaitTimer.Reset();
}

void CGLPalletizingStation::FinishPallet()
{
    if (m_nPalletizeCount < 0 || m_WorkList.empty())
        return;
    CGLElement* p = m_WorkList.front();
    RequestPalletJob(p);
    p->SetLinkWord(0);
    SetLoadHoldPosition(p, FLT_MAX);
    m_nPalletizedCount = 0;
}

void CGLPalletizingStation::WaitStep(float fDt)
{
    if (!m_bWaitRequest)
        return;
    m_WaitTimer.AddTime(fDt);
    if (!m_WaitTimer.IsExpired())
        return;
    FinishPallet();
    SendJobRequest("JobRequestConnect2", this, GetEditArrow(), 0, std::string(), false);
    m_WaitTimer.Reset();
}

int CGLPalletizingStation::ResetForRun()
{
    m_nPalletizedCount = 0;
    m_WaitTimer.Reset();
    const CElementList aLoads = m_WorkList;
    m_WorkList.clear();
    for (CGLElement* p : aLoads)
    {
        if (p == nullptr)
            continue;
        p->ResetForRun();
        if (p->GetParentDevice() == this)
            p->SetParentLink(nullptr);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElementLater(p);
    }
    return 1;
}

void CGLPalletizingStation::DeleteHeldObjects()
{
    CGLPalletStation::DeleteHeldObjects();
    SelectSectionsForDeletion(true);
}

// ---- Values and commands ----

int CGLPalletizingStation::GetValue(const std::string& strName, CMessageParam& param)
{
    return Shared::GetValue(*this, PalletizingStationFields::kRows, strName, param);
}

int CGLPalletizingStation::SetValue(const std::string& strName, CMessageParam& param)
{
    return Shared::SetValue(*this, PalletizingStationFields::kRows, strName, param);
}

void CGLPalletizingStation::ExecuteCommand(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    if (pMessage->GetCommand() == "GetValue")
        AnswerGetValue(pMessage);
    else if (pMessage->GetCommand() == "SetValue")
        AnswerSetValue(pMessage);
    else
        delete pMessage;
}

void CGLPalletizingStation::AnswerGetValue(CMessage* pMessage)
{
    Shared::AnswerGetValue(*this, PalletizingStationFields::kRows, pMessage);
}

// ---- Archive, properties and type defaults ----

void CGLPalletizingStation::Serialize(CArchive& ar)
{
    const auto& aRows = PalletizingStationFields::kRows;
    CGLElement::Serialize(ar);
    // Once the deck is empty the kept destination is never used again: the next pallet sets it.
    const bool bDestination = !m_WorkList.empty() && !m_strSavedDestination.empty();
    const int nVer =
        SerializeStationVersion(ar, bDestination ? PAL_V8_SAVED_DESTINATION : PAL_VERSION, PAL_V1,
                                "CGLPalletizingStation", PAL_V8_SAVED_DESTINATION);
    SerializeFieldRun(ar, nVer, *this, aRows, PAL_RUN_SPEED);
    SerializeSections(ar);
    ar.FieldIn<std::int32_t>(nVer, PAL_V1, PAL_V4_NO_FORM, m_nForm);
    SerializeFieldRun(ar, nVer, *this, aRows, PAL_RUN_COUNTS);
    SerializeFieldRun(ar, nVer, *this, aRows, PAL_RUN_SETTINGS);
    if (nVer >= PAL_V6_WAIT)
        m_WaitTimer.Serialize(ar);
    SerializeFieldRun(ar, nVer, *this, aRows, PAL_RUN_LAST);
    if (!ar.IsStoring())
        m_pDocument = ar.m_pElementDocument;
}

void CGLPalletizingStation::AddClassProperties(CPropertyList& list)
{
    Shared::AddClassProperties(list, PalletizingStationFields::kRows);
}

void CGLPalletizingStation::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteFieldDefaults(*this, PalletizingStationFields::kRows, strSection, strFile);
}

void CGLPalletizingStation::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    ReadFieldDefaults(*this, PalletizingStationFields::kRows, strSection, strFile);
}

const char* CGLPalletizingStation::GetProfileSection() const
{
    return "PalletizingStation";
}

void CGLPalletizingStation::ShowContextMenu()
{
    TrackElementMenu(6, 440, this);
}

// ---- Drawing ----

void CGLPalletizingStation::DrawStation(CQoremuView* pView, float fLoadLift, bool bSections) const
{
    int bChildren = 0, bShape = 0;
    if (BeginDeckDrawing(pView, 4, bChildren, bShape))
    {
        if (bChildren)
            DrawStationLoads(this, pView, fLoadLift);
        if (bShape && m_nForm != 3)
        {
            // The direction arrow also shows while the view shows hidden elements.
            DrawDeck(m_nShowMark1 || IsShowingHiddenElements(pView));
            if (m_nForm == 0 && bSections)
                for (CGLElement* p : {m_pInputSection, m_pOutputSection})
                    if (p != nullptr)
                        p->Draw(pView);
        }
    }
    glPopMatrix();
}

void CGLPalletizingStation::Draw(CQoremuView* pView) const
{
    DrawStation(pView, 0.013333334f, true);
}
