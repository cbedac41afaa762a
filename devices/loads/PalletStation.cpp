/*
 * Moves loads along a deck by their local X, which marks a load's middle and runs from 0 at the
 * inlet to m_fLength at the outlet. m_WorkList keeps the loads in order of travel, the head in
 * front and the latest arrival at the back: room is measured behind the back one, while
 * RunOrHandOn passes a limit from each load to the one behind it. The motion helpers are called by
 * the derived stations, which also take an arriving load into the list. The list, both section
 * pointers and m_pHeldObject1 refer to elements of the document, so a pointer is cleared here
 * before its element is removed, and OnElementDeleted clears the list and the sections when a
 * removal starts elsewhere.
 */
#include "devices/loads/PalletStation.h"

#include "devices/loads/StationDeck.h"
#include "elements/EditLocation.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/MessageValues.h"
#include "elements/TypeDefaults.h"
#include "geometry/Vect3f.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLPalletStation, CGLElement)

void CGLPalletStation::RemoveDeckAndSections()
{
    while (!m_WorkList.empty())
    {
        CGLElement* p = m_WorkList.back();
        // The load leaves the list before RemoveElement runs, because OnElementDeleted erases from
        // the same list. The loop reads the back afresh on each pass, so it survives such changes.
        m_WorkList.pop_back();
        if (p == nullptr)
            continue;
        p->SetLock(0);
        // A load that has meanwhile been given another parent keeps that link; only a link to this
        // station is cut.
        if (p->GetParentDevice() == this)
            p->SetParentLink(nullptr);
        m_pDocument->RemoveElement(p, 0);
    }
    // The loop goes over the addresses of the two members, not their values, so that the member
    // itself can be nulled before its section is removed.
    for (CGLElement** pp : {&m_pInputSection, &m_pOutputSection})
        if (CGLElement* p = *pp)
        {
            *pp = nullptr;
            p->SetLock(0);
            if (p->GetParentDevice() == this)
                p->SetParentLink(nullptr);
            m_pDocument->RemoveElement(p, 0);
        }
}

double CGLPalletStation::ArrowHeadingToDeck(double x, double y)
{
    constexpr double kPi = std::numbers::pi;
    // With x at 0 the quotient has no value, so a quarter turn stands in for the arctangent. Both
    // quotients equal -y/x.
    double a = x == 0.0 ? -kPi / 2.0 : std::atan(y > 0.0 ? -y / x : y / -x);
    // Brings the angle above 0 and up to a half turn; an arrow on the middle line (y = 0)
    // therefore gets 180 degrees.
    if (a <= 0.0)
        a += kPi;
    // The arctangent cannot tell the two sides of the deck apart, so positive y adds a half turn.
    // At (1, -1) the angle is 45 degrees and stays so; at (1, 1) it goes from -45 to 135 and then
    // to 315.
    if (y > 0.0)
        a += kPi;
    return a * 180.0 / kPi;
}

void CGLPalletStation::SetDeckDefaults()
{
    m_fLength = 2.0f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fRoomLength = 1.2f;
    SetColor2(0.7f, 0.7f, 0.7f);
    m_nForm = 0;
    m_nSavedWord2 = 11;
    m_nSavedWord3 = 1;
    // This speed, the rotation and the style repeat the initial values in the class declaration,
    // so a changed default belongs in both places.
    m_fConveyerSpeed = 2.0f;
    m_bInputRotation = 0;
    m_fInputRotationAngle = 0.0f;
    m_nDeckStyle = 0;
}

void CGLPalletStation::OnElementDeleted(CGLElement* pGone)
{
    std::erase(m_WorkList, pGone);
    // Both pointers are tested independently, so an element that stood in both places is forgotten
    // in both.
    if (pGone == m_pInputSection)
        m_pInputSection = nullptr;
    if (pGone == m_pOutputSection)
        m_pOutputSection = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

// ---- Sections ----

int CGLPalletStation::AttachInputSection(CGLElement* pSection)
{
    // An occupied place is refused, not replaced: the caller gets 0 and the section attached
    // earlier stays. Only the pointer is set here; the section's parent link is left as it is.
    if (pSection == nullptr || m_pInputSection != nullptr)
        return 0;
    m_pInputSection = pSection;
    return 1;
}

int CGLPalletStation::AttachOutputSection(CGLElement* pSection)
{
    if (pSection == nullptr || m_pOutputSection != nullptr)
        return 0;
    m_pOutputSection = pSection;
    return 1;
}

namespace
{
constexpr int kSectionPlace = 6; // beyond the element's own kinds of place
} // namespace

int CGLPalletStation::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    if (pChild == nullptr || (pChild != m_pInputSection && pChild != m_pOutputSection))
        return CGLElement::FindChildPlace(pChild, pKind, pIndex);
    // The kind and index answered here are what InsertChildAt takes back, so the two methods must
    // keep the same numbering.
    return AnswerChildPlace(pKind, pIndex, kSectionPlace, pChild == m_pInputSection ? 0 : 1);
}

int CGLPalletStation::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind != kSectionPlace)
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    // Any index but 0 binds to the output place at first; the next test turns away everything
    // other than 0 and 1 before anything is written.
    CGLElement*& pPlace = nIndex == 0 ? m_pInputSection : m_pOutputSection;
    if (pChild == nullptr || (nIndex != 0 && nIndex != 1) || pPlace != nullptr)
        return 0;
    pPlace = pChild;
    return 1;
}

CGLElement* CGLPalletStation::GetControlConnectText(const std::string& strName)
{
    if (m_pInputSection != nullptr)
        return m_pInputSection->GetName() == strName ? m_pInputSection : nullptr;
    if (m_pOutputSection != nullptr && m_pOutputSection->GetName() == strName)
        return m_pOutputSection;
    return nullptr;
}

int CGLPalletStation::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    if (pX)
        *pX = 0.0f;
    if (pZ)
        *pZ = m_fHeight;
    if (pY)
        *pY = 0.0f;
    if (pTurn)
    {
        // pTurn must have room for four floats. The point and turn are in the station's own frame,
        // unlike those of GetInletEnd, which are world coordinates.
        pTurn[0] = pTurn[1] = pTurn[3] = 0.0f;
        pTurn[2] = 180.0f;
    }
    return 1;
}

int CGLPalletStation::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    if (pX)
        *pX = m_fLength;
    if (pZ)
        *pZ = m_fHeight;
    if (pY)
        *pY = 0.0f;
    if (pTurn)
        pTurn[0] = pTurn[1] = pTurn[2] = pTurn[3] = 0.0f;
    return 1;
}

void CGLPalletStation::DeckPointToWorld(float x, float* pX, float* pZ, float* pY)
{
    // The vector carries the height as its second component, while the callers' order is X, Z, Y
    // with Z as the height. Hence p.y goes to pZ and p.z to pY below.
    CVect3f p(x, m_fHeight, 0.0f);
    LocalToWorld(p);
    if (pX)
        *pX = static_cast<float>(p.x);
    if (pZ)
        *pZ = static_cast<float>(p.y);
    if (pY)
        *pY = static_cast<float>(p.z);
}

int CGLPalletStation::GetPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    // The names run crosswise: GetPosition answers the outlet end and GetEndPosition the inlet
    // end.
    return GetOutletEnd(nIndex, pX, pZ, pY);
}

int CGLPalletStation::GetOutletEnd(int nIndex, float* pX, float* pZ, float* pY)
{
    if (nIndex != 0)
        return 0;
    DeckPointToWorld(m_fLength, pX, pZ, pY);
    return 1;
}

int CGLPalletStation::GetEndPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    return GetInletEnd(nIndex, pX, pZ, pY);
}

int CGLPalletStation::GetInletEnd(int nIndex, float* pX, float* pZ, float* pY)
{
    if (nIndex != 0)
        return 0;
    DeckPointToWorld(0.0f, pX, pZ, pY);
    return 1;
}

void CGLPalletStation::GetBoxMax(float* pX, float* pZ, float* pY)
{
    // This is the outlet end of the deck's middle line, not a computed extent; the width plays no
    // part in it.
    GetOutletEnd(0, pX, pZ, pY);
}

void CGLPalletStation::GetBoxMin(float* pX, float* pZ, float* pY)
{
    GetInletEnd(0, pX, pZ, pY);
}

void CGLPalletStation::SelectSectionsForDeletion(bool bTheirLoads)
{
    if (m_pDocument == nullptr)
        return;
    // A section already selected is passed over entirely, so it is not added to the selection
    // twice and its held objects are not asked for again.
    for (CGLElement* p : {m_pInputSection, m_pOutputSection})
        if (p != nullptr && !p->IsSelected())
        {
            p->SetSelected(1);
            m_pDocument->AddToSelection(p);
            if (bTheirLoads)
                p->DeleteHeldObjects();
        }
}

int CGLPalletStation::SerializeStationVersion(CArchive& ar, int nCurrent, int nFirst,
                                              const char* pszRecord, int nNewest)
{
    if (nNewest == 0)
        nNewest = nCurrent;
    const int nVer = ar.SerializeVersion(nCurrent, nNewest, pszRecord);
    // A version that is too old is refused through the check for one that is too new, by passing a
    // number just above the newest. With nFirst 3 and nNewest 5, a record of version 2 calls
    // CheckVersion(6, 5).
    if (nVer < nFirst)
        CArchive::CheckVersion(nNewest + 1, nNewest, pszRecord);
    return nVer;
}

void CGLPalletStation::SerializeSections(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_pInputSection << m_pOutputSection;
    else
    {
        // Read as any element, not only as input and output sections: the document can attach a
        // second depalletizing station as a station's output, and such a model must still open.
        m_pInputSection = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
        // The output is read second because it is stored second; swapping one side alone would
        // exchange the sections of saved models.
        m_pOutputSection = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
    }
}

// ---- Flow of loads ----

float CGLPalletStation::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // The qualified call bypasses virtual dispatch, so a derived station that overrides
    // PeekFreeRoom does not change this answer.
    return CGLPalletStation::PeekFreeRoom(pFrom);
}

float CGLPalletStation::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    // One pallet at a time while a section serves it.
    return RoomOfLoadsHeld(0).value_or(m_fLength);
}

bool CGLPalletStation::HasRoomToArrive(const CGLElement* pLoad) const
{
    // Half the length counts because a load is placed with its middle at X 0. If the last load is
    // 1.0 long at X 1.5, the gap is 1.0 and a 1.2 long load fits, as 0.6 is less; an exact fit is
    // refused. Attached sections do not matter here.
    return pLoad->GetLength() * 0.5f < (m_WorkList.empty() ? m_fLength : RoomBehindLast());
}

void CGLPalletStation::PlaceArrivingLoad(CGLElement* pLoad, bool bWrapTurn)
{
    if (m_pDocument != nullptr && m_pDocument->IsTraceListening()) // no text for an unread trace
        m_pDocument->TraceEvent(LogTextArrivedWithBarcode(pLoad), 0, 1, this);
    pLoad->SetLocalX(0.0f);
    pLoad->SetLocalY(0.0f);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetReleaseMark(0);
    if (!m_bInputRotation)
        return;
    // Without wrapping the sum may pass a full turn: 350 plus 90 stays 440, where the wrapped
    // branch gives 80.
    if (bWrapTurn)
        pLoad->SetRotationZ(NormalizeRotation(pLoad->GetRotationZ() + m_fInputRotationAngle));
    else
        pLoad->SetLocalRotationZ(pLoad->GetRotationZ() + m_fInputRotationAngle);
}

float CGLPalletStation::RoomBehindLast() const
{
    // The list must not be empty. The result is negative while the last load still reaches back
    // over the deck's start: a 1.0 long load at X 0 gives -0.5.
    const CGLElement* pLast = m_WorkList.back();
    return pLast->GetLocalX() - pLast->GetLength() * 0.5f;
}

bool CGLPalletStation::RunHeadToDeckEnd(CGLElement* pHead, float fStep)
{
    if (!(pHead->GetLocalX() < m_fLength))
        return false;
    pHead->SetLocalX(pHead->GetLocalX() + fStep);
    // The step that reaches the end still counts as a run. On a 2.0 deck, a head at 1.95 with a
    // step of 0.1 gets to 2.05, is put at 2.0 and returns true; the next call returns false.
    if (pHead->GetLocalX() > m_fLength)
    {
        pHead->SetLocalX(m_fLength);
        pHead->m_fPositionY = 0.0f;
    }
    return true;
}

void CGLPalletStation::StopAtHoldPosition(CGLElement* pLoad, float fHold)
{
    // A load standing exactly at the hold position is left alone, so the mark is set when it
    // crosses, not again on later steps.
    if (pLoad->GetLocalX() > fHold)
    {
        pLoad->SetLocalX(fHold);
        pLoad->SetLinkWord(1);
    }
}

std::optional<float> CGLPalletStation::RoomOfLoadsHeld(int nMaxLoads) const
{
    if (nMaxLoads > 0 && static_cast<int>(m_WorkList.size()) >= nMaxLoads)
        return 0.0f;
    // No value means an empty deck, which lets the callers work out their own answer; 0.0 means
    // loads are there and leave no room.
    if (m_WorkList.empty())
        return std::nullopt;
    return m_pInputSection == nullptr && m_pOutputSection == nullptr ? RoomBehindLast() : 0.0f;
}

float CGLPalletStation::RoomOfMiddleStopDeck(CGLElement* pLoad, int nMaxLoads)
{
    if (const std::optional<float> fRoom = RoomOfLoadsHeld(nMaxLoads))
        return *fRoom;
    // A load exactly as long as the deck still counts as fitting. A longer one, or an unknown one,
    // also gets the next element's room.
    if (pLoad != nullptr && !(pLoad->GetLength() > m_fLength))
        return m_fLength;
    if (m_pNextDevice != nullptr)
        return m_pNextDevice->GetFreeRoom(this, pLoad) + m_fLength;
    return m_fLength;
}

float CGLPalletStation::PeekRoomOfMiddleStopDeck(int nMaxLoads) const
{
    if (const std::optional<float> fRoom = RoomOfLoadsHeld(nMaxLoads))
        return *fRoom;
    // With no load to compare, the next element's room is added whenever there is one, so this can
    // answer more than RoomOfMiddleStopDeck does for a short load.
    if (m_pNextDevice != nullptr)
        return m_pNextDevice->PeekFreeRoom(this) + m_fLength;
    return m_fLength;
}

float CGLPalletStation::RoomForArrival(CGLElement* pLoad)
{
    if (!m_WorkList.empty())
        return RoomBehindLast();
    // Here a load exactly as long as the deck already asks the next element, unlike in
    // RoomOfMiddleStopDeck.
    if (pLoad->GetLength() < m_fLength || m_pNextDevice == nullptr)
        return m_fLength;
    return m_pNextDevice->GetFreeRoom(this, pLoad) + m_fLength;
}

void CGLPalletStation::RunOrHandOn(std::size_t& i, float& fLimit, float fStep)
{
    CGLElement* b = m_WorkList[i];
    const float fHalf = b->GetLength() * 0.5f;
    float x = b->GetLocalX() + fStep;
    // The limit holds for the load's front edge, so its middle may come no further than half a
    // length before it. With a limit of 2.3 and a half length of 0.5, the load stops at 1.8 and on
    // a 2.0 deck is not yet offered to the next element.
    if (x + fHalf > fLimit)
        x = fLimit - fHalf;
    if (x < m_fLength)
    {
        b->SetLocalX(x);
        // The load behind must keep its front edge 0.03 short of this one's rear. A 1.0 long load
        // at 1.3 leaves a limit of 0.77.
        fLimit = x - fHalf - 0.03f;
        ++i;
        return;
    }
    if (m_pNextDevice != nullptr && m_pNextDevice->AddBox(b))
    {
        OnLoadHandedOn(b);
        if (m_pDocument != nullptr && m_pDocument->IsTraceListening())
            m_pDocument->TraceEvent(LogTextDeliveredWithBarcode(b), 0, 28, this);
        // Erasing moves the next load to index i, so i is not advanced on this path; advancing it
        // would skip a load.
        m_WorkList.erase(m_WorkList.begin() + static_cast<std::ptrdiff_t>(i));
        // The following load may now run past the deck's end into what the next element has left:
        // a free room of 1.0 behind a 2.0 deck gives a limit of 3.03.
        if (i < m_WorkList.size())
            fLimit = m_pNextDevice->GetFreeRoom(this, m_WorkList[i]) + m_fLength + 0.03f;
        return;
    }
    // A load that was refused, or has no next element, keeps its old X, as the step was never
    // stored.
    fLimit = b->GetLocalX() - fHalf - 0.03f; // the loads behind queue behind it
    ++i;
}

void CGLPalletStation::OnLoadHandedOn(CGLElement* /*pLoad*/)
{
    // A station that keeps no reference to the loads it runs on has nothing to forget.
}

// ---- The edit arrow ----

CGLEditLocationArrow* CGLPalletStation::NewEditArrow(const char* pszPrefix)
{
    // Callers must test for null, since AddEditArrow uses the arrow at once. Until that call the
    // arrow is neither held by the station nor in the document.
    if (m_pDocument == nullptr || m_pHeldObject1 != nullptr)
        return nullptr;
    int nNumber = 0;
    const std::string strName = m_pDocument->NewElementName(pszPrefix, &nNumber);
    auto* pArrow = new CGLEditLocationArrow(0.0f, 0.0f, 0.0f, strName, nNumber, m_pDocument, this);
    pArrow->SetSize(0.5f, 0.3f, 0.06f);
    pArrow->SetPlacedDevice(0);
    pArrow->SetLock(0);
    pArrow->SetVisible(1);
    return pArrow;
}

void CGLPalletStation::AddEditArrow(CGLEditLocationArrow* pArrow, float fY, float fTurn)
{
    pArrow->SetLocalPosition(0.0f, m_fHeight + 0.03f, fY);
    pArrow->SetLocalRotationZ(fTurn);
    // The station holds the arrow before it joins the document and before the loads are arranged,
    // so both steps already find it in place.
    m_pHeldObject1 = pArrow;
    // The station's own part: it joins the model without an "added" trace line.
    if (CElementRegistryServices* pRegistry = RegistryOf(this))
        pRegistry->AddElementQuiet(pArrow, true);
    else
        m_pDocument->AddElement(pArrow);
    ArrangeLoads();
}

void CGLPalletStation::AppendEditArrowName(std::vector<std::string>& names) const
{
    if (m_pHeldObject1 != nullptr)
        names.push_back(m_pHeldObject1->GetName());
}

void CGLPalletStation::TurnEditArrow(double fExtraTurn, bool bWrap)
{
    CGLElement* pArrow = m_pHeldObject1;
    if (pArrow == nullptr)
        return;
    const double fHeading = ArrowHeadingToDeck(pArrow->GetLocalX(), pArrow->GetLocalY());
    const auto fTurn = static_cast<float>(fHeading + fExtraTurn);
    // An arrow at (0, 1) has the heading 270; with no extra turn it becomes -90 when wrapped and
    // stays 270 otherwise.
    pArrow->SetLocalRotationZ(bWrap ? NormalizeRotation(fTurn) : fTurn);
    pArrow->m_fPositionZ = m_fHeight;
}

void CGLPalletStation::RemoveEditArrow()
{
    if (CGLElement* pArrow = m_pHeldObject1)
    {
        // Cleared first, so that the station no longer refers to the arrow while the document
        // removes it.
        m_pHeldObject1 = nullptr;
        pArrow->SetParentLink(nullptr);
        m_pDocument->RemoveElement(pArrow, 0);
    }
}

void CGLPalletStation::BuildDeckStandardProperties(CPropertyList& list, bool bForm2InForm)
{
    BuildStandardProperties(list);
    for (const char* psz : {"BarCode", "Color3"})
        RemovePropertyByName(list, psz);
    using P = CGLPalletStation;
    AddIntProperty(list, "Form2", &P::GetDeckStyle, &P::SetDeckStyle, bForm2InForm ? "Form" : "");
    AddBoolProperty(list, "Arrow", &P::GetArrow, &P::SetArrow);
}

void CGLPalletStation::WriteDeckSpeedDefault(const std::string& strSection,
                                             const std::string& strFile)
{
    // This is the element's own speed, a different field from the m_fConveyerSpeed that
    // SetDeckDefaults fills.
    WriteProfileSpeed(strSection, strFile, "Speed", m_fSpeed);
}

void CGLPalletStation::ReadDeckSpeedDefault(const std::string& strSection,
                                            const std::string& strFile)
{
    using E = CGLElement;
    SyncProfileSpeed(strSection, strFile, "Speed", this, &E::GetSpeed, &E::SetSpeed);
}

// ---- Drawing ----

bool CGLPalletStation::BeginDeckDrawing(CQoremuView* pView, int nHiddenForm, int& bChildren,
                                        int& bShape) const
{
    // The matrix is pushed whatever the result, so the caller must pop it even when false comes
    // back.
    glPushMatrix();
    ApplyElementPlacement(this);
    bChildren = bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    return (bChildren || bShape) && m_nForm != nHiddenForm;
}

void CGLPalletStation::DrawDeck(int bArrow) const
{
    // The name must be loaded before the deck's geometry is issued, since OpenGL selection reports
    // a hit under the name current at that time.
    glLoadName(static_cast<GLuint>(m_nId));
    DrawStationDeck(this, m_nDeckStyle, bArrow);
}

// ---- Values ----

int CGLPalletStation::GetValue(const std::string& strName, CMessageParam& param)
{
    // The base class answers first, so a name it knows never reaches the station's own values.
    if (CGLElement::GetValue(strName, param))
        return 1;
    if (strName == "EntrySpace")
        param.SetFloat(GetFreeRoom(nullptr, nullptr));
    else if (strName == "ChildCount")
        param.SetInt(static_cast<int>(m_WorkList.size()));
    else if (strName == "Power")
        param.SetBool(m_bPower != 0);
    else
        return 0;
    return 1;
}

int CGLPalletStation::SetValue(const std::string& strName, CMessageParam& param)
{
    if (strName == "Speed")
        SetConveyerSpeed(static_cast<float>(param.GetDouble()));
    else if (strName == "Power")
        m_bPower = param.GetBool() ? 1 : 0;
    else
        return 0;
    return 1;
}

void CGLPalletStation::DeliverToPartner(CMessage* pMessage)
{
    const auto it = GetNeighbourMap().find(pMessage->GetOriginName());
    // A partner registered with a null pointer is treated like one that is not registered. On
    // either path the caller must not use the message afterwards, as it has been passed on or
    // deleted.
    if (it != GetNeighbourMap().end() && it->second != nullptr)
    {
        it->second->ExecuteCommand(pMessage);
        return;
    }
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(m_strName + ": no message partner \"" + pMessage->GetOriginName() +
                                    "\" for " + pMessage->GetCommand() + ".",
                                1, 10, this);
    delete pMessage;
}

void CGLPalletStation::AnswerSetValue(CMessage* pMessage)
{
    // Every parameter is a value to set, whatever type the peer gave it: a typed "Speed" is
    // applied, not passed over.
    if (!ApplyValueParams(*this, *pMessage, true))
    {
        delete pMessage; // applied without an error: nothing to answer
        return;
    }
    pMessage->SetCommand("Answer(SetValue(ERROR))");
    // The old sender is saved in the third text before the next line overwrites it with the
    // station's name; the order matters.
    pMessage->SetText3(pMessage->GetSenderName());
    pMessage->SetSenderName(m_strName);
    DeliverToPartner(pMessage);
}

void CGLPalletStation::GetValueList(std::vector<std::string>& list)
{
    list = {"Speed,FLOAT", "EntrySpace,FLOAT", "Power,BOOL", "ChildCount,INTEGER"};
}

void CGLPalletStation::GetSetValueList(std::vector<std::string>& list)
{
    // EntrySpace and ChildCount are left out because they are worked out from the deck's loads and
    // SetValue does not take them.
    list = {"Speed,FLOAT", "Power,BOOL"};
}

// ---- Type defaults ----

void CGLPalletStation::ExchangeProfileDefaults(int bWrite)
{
    // The lambdas lead to the pure virtual WriteProfile and ReadProfile, so each derived station
    // supplies its own keys under its own section name.
    ExchangeProfileSection(
        bWrite, GetProfileSection(),
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
