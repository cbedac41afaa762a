// The cage station: its sections, cages arriving and leaving, items going in and out, the
// batch messages, the record and the drawing.
#include "control/controllers/GLCageStation.h"

#include "control/CageSections.h"
#include "control/controllers/GLShootShiwake.h"
#include "customer/TobrelPallet.h"
#include "customer/TobrelWorkers.h"
#include "devices/loads/TobrelBox.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Safeguards.h"

// Holds one cage at a time and either fills it from the input section or empties it into the
// output section, then passes it to the next device. AddBox takes the cage and AddLoad the items
// for it; TransferStep does the rest, one step at a time, choosing filling or emptying by
// m_bDoPalletize. Both directions share m_nCount, the items moved for the present cage, and
// m_nDePalletCount, the number at which it is done. Queued messages set that number and close a
// batch, and the sorting station is told when a cage must be fetched or a batch is finished.
IMPLEMENT_SERIAL(CGLCageStation, CGLElement, 1)

namespace
{
enum : int
{
    STATION_V2_STATUS = 2,
    STATION_V3_PALLETIZE = 3,
    STATION_V4_BUSY = 4,
    // Only a record that holds a cage is written so: the cage comes back with the element
    // record, and the Destination it came with must come back with it.
    STATION_V5_SAVED_DESTINATION = 5,
    // The version of a station without a cage. It stays below the highest version Serialize
    // accepts, because the last field is needed only together with a held cage.
    STATION_VERSION = STATION_V4_BUSY,
};
// Room is answered as all or nothing, this value or 0. Compared with half a load's length, as
// HandCageOn does, 10 lets through loads shorter than 20.
constexpr float kRoom = 10.0f;
} // namespace

CGLCageStation::CGLCageStation()
{
    InitializeStation();
}

CGLCageStation::CGLCageStation(float x, float z, float y, const std::string& strName, int nNumber,
                               CElementDocServices* pDocument)
    : CGLCageStation()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLCageStation::~CGLCageStation()
{
    // The queue owns its messages, so they are freed even when the document is closing and the
    // elements below are left alone.
    FreeMessages();
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // The cage and the sections go with the station, each cut loose first so that its removal
    // does not call back into this half-destroyed station.
    CElementRegistryServices* pRegistry = RegistryOf(this);
    if (pRegistry == nullptr)
        return;
    // The pointers are copied out and cleared before the first removal, so a notice that reaches
    // OnElementDeleted in the meantime finds nothing of this station to match.
    CGLElement* aOwned[] = {m_pHeldObject1, m_pInputSection, m_pOutputSection};
    m_pHeldObject1 = nullptr;
    m_pInputSection = nullptr;
    m_pOutputSection = nullptr;
    for (CGLElement* p : aOwned)
    {
        if (p == nullptr)
            continue;
        if (p->GetParentDevice() == this)
            p->SetParentLink(nullptr);
        pRegistry->RemoveElement(p, 1);
    }
}

void CGLCageStation::FreeMessages()
{
    for (CMessage* p : m_Queue)
        delete p;
    m_Queue.clear();
}

// Runs after the base class so that the station's own sizes, colours and action time are the
// values that remain.
void CGLCageStation::InitializeElement()
{
    CGLElement::InitializeElement();
    InitializeStation();
}

void CGLCageStation::InitializeStation()
{
    SetColor1(0.8f, 0.8f, 0.1f);
    SetColor2(0.8f, 0.1f, 0.8f);
    SetColor3(0.1f, 0.8f, 0.8f);
    m_fLength = 1.2f;
    m_fWidth = 1.2f;
    m_fHeight = 0.05f;
    m_fRoomLength = 1.2f; // the action time
    m_nClassVersion = STATION_VERSION;
}

CGLElement* CGLCageStation::Create()
{
    ShowMessageBox("Create() not implemented!", MB_OK);
    return nullptr;
}

void CGLCageStation::ShowContextMenu()
{
    TrackElementMenu(4, 458, this);
}

// ---- Sections ----

void CGLCageStation::GetCreatedNames(std::vector<std::string>& names)
{
    // Sections are made only when neither exists. A second call therefore adds nothing, and a
    // station left with one section does not get the other here.
    if (m_pDocument == nullptr || m_pInputSection != nullptr || m_pOutputSection != nullptr)
        return;
    auto size = [this](CGLElement* p, float r, float g, float b)
    {
        p->SetLength(0.2f * m_fLength);
        p->SetWidth(m_fWidth);
        p->SetHeight(m_fHeight);
        p->SetColor1(r, g, b);
        // Placed as new, the sections join the layer the station is being placed on.
        if (CQoremuDoc* pDoc = DocumentOf(m_pDocument))
            pDoc->AddNewElement(p);
        else
            m_pDocument->AddElement(p);
    };
    // Both sections are named with the input prefix, as the model files have them.
    int nNumber = 0;
    std::string strName = m_pDocument->NewElementName("CAGE_INPUT_", &nNumber);
    // With the default length of 1.2 the section's centre lies at -0.48 and its length is 0.24, so
    // it reaches from -0.6 to -0.36, where the body drawn at 0.6 of the length begins. The output
    // section mirrors this on the other side.
    m_pInputSection =
        new CGLCageInput(-0.4f * m_fLength, 0.0f, 0.0f, strName, nNumber, m_pDocument, this);
    size(m_pInputSection, m_fColor2R, m_fColor2G, m_fColor2B);
    names.push_back(strName);
    strName = m_pDocument->NewElementName("CAGE_INPUT_", &nNumber);
    m_pOutputSection =
        new CGLCageOutput(0.4f * m_fLength, 0.0f, 0.0f, strName, nNumber, m_pDocument, this);
    size(m_pOutputSection, m_fColor3R, m_fColor3G, m_fColor3B);
    names.push_back(strName);
}

CGLElement* CGLCageStation::GetControlConnectText(const std::string& strName)
{
    if (m_pInputSection != nullptr && m_pInputSection->GetName() == strName)
        return m_pInputSection;
    if (m_pOutputSection != nullptr && m_pOutputSection->GetName() == strName)
        return m_pOutputSection;
    return nullptr;
}

void CGLCageStation::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects(); // the held cage, with what it holds
    SelectHeldForDeletion(m_pInputSection);
    SelectHeldForDeletion(m_pOutputSection);
}

// Gives the place that InsertChildAt needs to put the same child back. The sections have a kind of
// their own, kCageSectionPlace; other children are left to the base class, so the two methods must
// keep the same split.
int CGLCageStation::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    if (FindCageSectionPlace(pChild, m_pInputSection, m_pOutputSection, pKind, pIndex))
        return 1;
    return CGLElement::FindChildPlace(pChild, pKind, pIndex);
}

int CGLCageStation::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind == kCageSectionPlace)
        return PutBackCageSection(pChild, nIndex, m_pInputSection, m_pOutputSection);
    return CGLElement::InsertChildAt(pChild, nKind, nIndex);
}

void CGLCageStation::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    CGLElement::FindChildPlaceState(pChild, pWord, pReal);
    // OnElementDeleted sets the count to 0 when the cage goes, so the count is handed out along
    // with the cage's place for RestoreChildPlaceState to bring back.
    if (pChild != nullptr && pChild == m_pHeldObject1)
        *pWord = m_nCount;
}

void CGLCageStation::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    CGLElement::RestoreChildPlaceState(pChild, nWord, fReal);
    // This takes effect only once the cage is the held object again, so the child must be back in
    // its place before its state is restored.
    if (pChild != nullptr && pChild == m_pHeldObject1)
        m_nCount = nWord;
}

// Drops each pointer to an element that is going away, so that no later step or drawing uses it.
// Losing the cage also ends its count; losing a section leaves the count as it is.
void CGLCageStation::OnElementDeleted(CGLElement* pGone)
{
    CGLElement::OnElementDeleted(pGone);
    if (pGone == nullptr)
        return;
    if (pGone == m_pHeldObject1)
    {
        m_pHeldObject1 = nullptr;
        m_nCount = 0;
    }
    else if (pGone == m_pInputSection)
        m_pInputSection = nullptr;
    else if (pGone == m_pOutputSection)
        m_pOutputSection = nullptr;
}

// ---- Record and properties ----

void CGLCageStation::Serialize(CArchive& ar)
{
    // The base record comes first because it restores the held cage, which the customer cage test
    // further down depends on.
    CGLElement::Serialize(ar);
    // A newer record is refused: fields it adds would be read as the next record's.
    const int nVer = ar.SerializeVersion(m_pHeldObject1 != nullptr ? STATION_V5_SAVED_DESTINATION
                                                                   : STATION_VERSION,
                                         STATION_V5_SAVED_DESTINATION, "CGLCageStation");
    if (ar.IsStoring())
        ar << m_pInputSection << m_pOutputSection;
    else
    {
        CObject* pIn = nullptr;
        CObject* pOut = nullptr;
        ar >> pIn >> pOut;
        // A damaged file may name another kind of element here: it is not taken as a section.
        m_pInputSection = dynamic_cast<CGLCageInput*>(pIn);
        m_pOutputSection = dynamic_cast<CGLCageOutput*>(pOut);
    }
    ar.Field(m_nDePalletCount);
    ar.Field(m_nCount);
    ar.Field(nVer, STATION_V2_STATUS, m_nStatus);
    ar.Field(nVer, STATION_V3_PALLETIZE, m_bDoPalletize);
    ar.Field(nVer, STATION_V4_BUSY, m_nBusyMark);
    ar.Field(nVer, STATION_V5_SAVED_DESTINATION, m_strSavedDestination);
    m_nClassVersion = STATION_VERSION;
    if (ar.IsLoading())
    {
        // The element record brings the held cage back; what kind of cage it is goes with it.
        m_bCustomerCage =
            m_pHeldObject1 != nullptr && m_pHeldObject1->IsKindOf(RUNTIME_CLASS(CTobrelPallet)) ? 1
                                                                                                : 0;
        if (ar.m_pElementDocument)
            m_pDocument = ar.m_pElementDocument;
    }
}

void CGLCageStation::AddClassProperties(CPropertyList& list)
{
    using S = CGLCageStation;
    using E = CGLElement;
    CGLElement::AddClassProperties(list);
    RemoveFormProperty(list);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddIntProperty(list, "DePalletCount", &S::GetDePalletCount, &S::SetDePalletCount);
    AddBoolProperty(list, "DoPalletize", &S::GetDoPalletize, &S::SetDoPalletize);
    AddIntProperty(list, "NyukoFunction", &S::GetStatus, &S::SetStatus);
}

// ---- Queries ----

CTobrelPallet* CGLCageStation::GetCustomerCage() const
{
    // The flag alone is not enough: it is set when a cage arrives and is not cleared when one
    // leaves, so the pointer is tested as well.
    return m_bCustomerCage && m_pHeldObject1 != nullptr
               ? dynamic_cast<CTobrelPallet*>(m_pHeldObject1)
               : nullptr;
}

// Counts a batch across cages: with 20 pieces already sent on and 7 in the present customer cage
// the answer is 27. For any other cage, or none, it is 0, whatever has been shipped.
int CGLCageStation::GetPieceCount()
{
    const CTobrelPallet* pCage = GetCustomerCage();
    return pCage != nullptr ? pCage->GetItemCount() + m_nShipped : 0;
}

// Answers whether the held cage has something in it. A customer cage keeps its items as records,
// so they are counted there; another cage is asked for its held object and its work list.
int CGLCageStation::IsPowered()
{
    CGLElement* pCage = m_pHeldObject1;
    if (pCage == nullptr)
        return 0;
    if (const CTobrelPallet* pCustomer = GetCustomerCage())
        return pCustomer->GetItemCount() > 0 ? 1 : 0;
    return pCage->GetHeldObject1() != nullptr || !pCage->GetWorkList().empty() ? 1 : 0;
}

float CGLCageStation::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLCageStation::PeekFreeRoom(pFrom);
}

// The answer depends on who asks. The input section brings items and needs a cage that is present,
// not full and not blocked; anyone else is taken to bring a cage and finds room only while none is
// held.
float CGLCageStation::PeekFreeRoom(const CGLElement* pFrom) const
{
    if (pFrom != nullptr && pFrom == m_pInputSection)
        return m_pHeldObject1 != nullptr && m_nCount < m_nDePalletCount && !m_bInputBlock ? kRoom
                                                                                          : 0.0f;
    return m_pHeldObject1 == nullptr ? kRoom : 0.0f;
}

// ---- Cages and items ----

int CGLCageStation::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject1 != nullptr)
        return 0;
    if (m_pDocument && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    pLoad->SetParentDevice(this);
    // Its height goes to 0 as well: a cage keeping the height it had on its last holder would
    // be drawn floating above the station.
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    pLoad->SetPlacedDevice(0);
    m_pHeldObject1 = pLoad;
    m_bCustomerCage = pLoad->IsKindOf(RUNTIME_CLASS(CTobrelPallet)) ? 1 : 0;
    if (m_nStatus == 0)
        pLoad->SetForm(m_nKind);
    if (m_pInputSection != nullptr)
    {
        // Saved before it is overwritten, since the cage carries the input section's name while it
        // stands here. HandCageOn gives the saved Destination back before the cage moves on.
        m_strSavedDestination = pLoad->GetDestination();
        pLoad->SetDestination(m_pInputSection->m_strName); // the name itself: no copy each cage
    }
    m_nBusyMark = 0;
    return 1;
}

// Puts one item into the held cage and counts it only when the cage took it. A customer cage takes
// boxes and pallets only and stores a record made from the item; any other cage takes the element
// itself through its own AddBox.
int CGLCageStation::AddLoad(CGLElement* pLoad)
{
    CGLElement* pCage = m_pHeldObject1;
    if (pLoad == nullptr || pCage == nullptr || m_nCount >= m_nDePalletCount)
        return 0;
    int nResult = 0;
    if (CTobrelPallet* pCustomer = GetCustomerCage())
    {
        if (!pLoad->IsKindOf(RUNTIME_CLASS(CTobrelBox)) &&
            !pLoad->IsKindOf(RUNTIME_CLASS(CTobrelPallet)))
            return 0;
        // Tested first: once the record is made the item is on its way out of the model.
        if (!pCustomer->HasPlaceFor(pLoad->GetLength(), pLoad->GetHeight(), pLoad->GetWidth()))
            return 0;
        CTobrelDummyBox* pRecord = TobrelDummyMaker().MakeRecord(*pLoad);
        if (pRecord == nullptr)
            return 0;
        pCustomer->SetProductCode(pRecord->GetProductCode());
        pCustomer->SetProductName(pRecord->GetProductName());
        pCustomer->SetDestinationElementName(pRecord->GetText16());
        nResult = pCustomer->AddItem(pRecord);
        // A refused record still belongs to this method, whereas an accepted one is left to the
        // cage.
        if (nResult == 0)
            delete pRecord;
    }
    else
        nResult = pCage->AddBox(pLoad);
    if (nResult == 0)
        return 0;
    ++m_nCount;
    return 1;
}

// Takes ownership of the message. It waits in order of arrival until a filling step takes it out,
// or until FreeMessages deletes it.
void CGLCageStation::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage)
        m_Queue.push_back(pMessage);
}

// The caller owns the message it gets and must delete it; null means the queue is empty.
CMessage* CGLCageStation::TakeMessage()
{
    if (m_Queue.empty())
        return nullptr;
    CMessage* p = m_Queue.front();
    m_Queue.pop_front();
    return p;
}

int CGLCageStation::ResetForRun()
{
    m_nCount = 0;
    // A held cage is reset with the station and answers for it; the queue waits for it.
    if (m_pHeldObject1 != nullptr)
        return m_pHeldObject1->ResetForRun();
    FreeMessages();
    return 1;
}

// Asks the sorting station to have the cage fetched. It keeps no note of having asked, so the
// callers set m_bLoadRequested to avoid asking again at every step.
void CGLCageStation::RequestManLoad()
{
    if (m_pSortingStation == nullptr)
        return;
    auto* pMessage = new CMessage;
    pMessage->SetCommand("REQUEST_MAN_LOAD");
    pMessage->SetSenderName(m_strName);
    if (m_pHeldObject1 != nullptr)
        pMessage->SetText3(m_pHeldObject1->GetDestination());
    m_pSortingStation->ReceiveTransportInstruction(pMessage);
    if (m_pDocument)
        m_pDocument->TraceEvent(LogTextSendRequestLoad(m_pSortingStation->GetName()), 0, 1, this);
}

void CGLCageStation::ReportCageFinished()
{
    if (m_pSortingStation != nullptr)
        m_pSortingStation->CageFinished();
}

// Moves the cage to the next device, or returns false with the cage still held. Half the length
// must be less than the room: a cage of 1.2 needs more than 0.6. On success the held pointer is
// empty but m_nCount is untouched, so callers reset the count themselves and read whatever they
// need from the cage beforehand.
bool CGLCageStation::HandCageOn()
{
    CGLElement* pCage = m_pHeldObject1;
    if (pCage == nullptr || m_pNextDevice == nullptr)
        return false;
    if (pCage->GetLength() / 2.0f >= m_pNextDevice->GetFreeRoom(this, pCage))
        return false;
    if (m_pInputSection != nullptr)
        pCage->SetDestination(m_strSavedDestination);
    if (!m_pNextDevice->AddBox(pCage))
        return false;
    // The next device may already have made itself the parent during AddBox; the link is cut only
    // if it still points here.
    if (pCage->GetParentDevice() == this)
        pCage->SetParentLink(nullptr);
    m_pHeldObject1 = nullptr;
    return true;
}

// Takes out at most one item, the last one in. The caller must have checked that a cage and an
// output section exist, since both are used here without a test.
bool CGLCageStation::TakeOneOut()
{
    CGLElement* pCage = m_pHeldObject1;
    if (CTobrelPallet* pCustomer = GetCustomerCage())
    {
        // The top record becomes a box or pallet of the model only when the section has room
        // for it; one the section refuses after all goes back onto the cage as a record.
        if (pCustomer->GetItems().empty() || !(pCustomer->GetItems().back()->GetLength() / 2.0f <
                                               m_pOutputSection->GetFreeRoom(this, nullptr)))
            return false;
        CGLElement* pItem = pCustomer->TakeTopItem();
        if (pItem == nullptr)
            return false;
        if (m_pOutputSection->AddBox(pItem))
            return true;
        if (CTobrelDummyBox* pRecord = TobrelDummyMaker().MakeRecord(*pItem))
            if (!pCustomer->AddItem(pRecord))
                delete pRecord;
        return false;
    }
    CElementList& items = pCage->GetWorkList();
    if (items.empty())
        return false;
    CGLElement* pItem = items.back();
    // The room is tested for this item before it is taken out: a refused item stays put.
    if (pItem == nullptr ||
        !(pItem->GetLength() / 2.0f < m_pOutputSection->GetFreeRoom(this, pItem)))
        return false;
    items.pop_back();
    // The item leaves the list before the section takes it, so it is never in both; after a
    // refusal it returns to the end, which keeps the order.
    if (m_pOutputSection->AddBox(pItem))
        return true;
    items.push_back(pItem);
    return false;
}

// ---- Step ----

int CGLCageStation::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // The base class step runs first and can stop this one by answering 0. Only one of the two
    // modes then runs in a step.
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || IsPowerOff())
        return 0;
    if (m_bDoPalletize)
        return StepFilling();
    StepEmptying();
    return 1;
}

// Works in stages: take a message that sets the count or ends a batch, settle a pending end of
// batch, then send off a full cage. The stages pass their findings on through m_nCount and the
// flags, so their order matters.
int CGLCageStation::StepFilling()
{
    // Only one message is taken in a step, and none once the count is set, so later ones wait for
    // the next cage. A message with another command is deleted without effect.
    if (m_nStatus == 0 && !m_bCountSet)
    {
        if (CMessage* p = TakeMessage())
        {
            if (p->GetCommand() == "SET_COUNT")
            {
                m_nDePalletCount = p->GetIntParam("COUNT");
                m_nKind = p->GetIntParam("KUBUN");
                m_bCountSet = 1;
                if (m_pHeldObject1 != nullptr)
                    m_pHeldObject1->SetForm(m_nKind);
            }
            delete p;
        }
    }
    if (m_nStatus == 1 && !m_bFinishPending)
    {
        if (CMessage* p = TakeMessage())
        {
            if (p->GetCommand() == "FINISH_BATCH")
            {
                m_nBatchCount = p->GetIntParam("COUNT");
                m_nCountResult = p->GetIntParam("COUNT_RESULT");
                m_nPhase = p->GetIntParam("PHASE");
                CTobrelPallet* pCustomer = GetCustomerCage();
                // A forced finish takes what is in the customer cage as the whole batch: with 7
                // items the batch count becomes 7. Marking the load as already requested keeps the
                // branches below from sending a request for it.
                if (p->GetIntParam("FORCE") == 1 && m_nCount > 0 && pCustomer != nullptr)
                {
                    m_nBatchCount = pCustomer->GetItemCount();
                    m_bLoadRequested = 1;
                }
                m_bFinishPending = 1;
                // With nothing to pack, or in a phase after the first, the batch is over at once:
                // it is reported and all its counters and flags start again from zero.
                if (m_nBatchCount == 0 || m_nPhase > 1)
                {
                    ReportCageFinished();
                    m_nShipped = m_nCount = 0;
                    m_bCountSet = m_bLoadRequested = m_bFinishPending = 0;
                }
                else if (m_nPhase == 1 && m_nBatchCount > 0 && !m_bLoadRequested)
                {
                    m_nCount = m_nDePalletCount; // the cage counts as full
                    RequestManLoad();
                    m_bFinishPending = 0;
                    m_bLoadRequested = 1;
                    // Keeps the input section from bringing more items while the cage waits to be
                    // fetched; the block is lifted when the full cage has been handed on.
                    SetInputBlock(1);
                }
            }
            delete p;
            return 0;
        }
    }
    if (m_bFinishPending && m_pHeldObject1 != nullptr)
    {
        // Cleared first, and set again below only when further cages are needed. If neither branch
        // applies, the finish message has been dealt with.
        m_bFinishPending = 0;
        CTobrelPallet* pCustomer = GetCustomerCage();
        if ((m_nCount > 0 || m_nBatchCount > 0) && pCustomer != nullptr)
        {
            const int nItems = pCustomer->GetItemCount();
            // Compares the batch with everything packed so far: for a batch of 30 with 20 shipped,
            // a cage holding 10 completes it, while one holding 9 does not.
            if (m_nBatchCount <= nItems + m_nShipped && !m_bHoldMark)
            {
                if (!m_bLoadRequested)
                {
                    // A part-filled last cage is declared full, so the full-cage test further down
                    // sends it off in this same step if the next device has room.
                    m_nCount = m_nDePalletCount;
                    RequestManLoad();
                }
                m_bLoadRequested = 1;
            }
            else if (m_nBatchCount == m_nCountResult)
            {
                // The batch needs more than this cage, so the finish stays pending and is looked
                // at again at the next step.
                m_bFinishPending = 1;
                if (m_nCount >= m_nDePalletCount && !m_bHoldMark)
                {
                    if (m_pNextDevice != nullptr)
                    {
                        if (HandCageOn())
                        {
                            m_nShipped += nItems;
                            m_nCount = 0;
                            m_bCountSet = m_bLoadRequested = 0;
                        }
                    }
                    else if (m_nStatus == 1 && !m_bLoadRequested)
                    {
                        RequestManLoad();
                        m_bLoadRequested = 1;
                    }
                }
            }
        }
    }
    if (m_pHeldObject1 != nullptr && m_nCount >= m_nDePalletCount && !m_bHoldMark)
    {
        if (m_pNextDevice != nullptr)
        {
            const CTobrelPallet* pCustomer = GetCustomerCage();
            // Read before the hand-over, because afterwards the station no longer holds the cage
            // and could not ask it.
            const int nItems = pCustomer != nullptr ? pCustomer->GetItemCount() : 0;
            // Nothing has been reset yet, so the cage still counts as full and is offered again at
            // the next step.
            if (!HandCageOn())
                return 1;
            if (pCustomer != nullptr)
            {
                m_nShipped += nItems;
                // With a batch of 30 and cages of 10, the shipped count reaches 30 at the third
                // hand-over; the batch is then reported and both numbers start afresh.
                if (m_pSortingStation != nullptr && m_nShipped == m_nBatchCount)
                {
                    m_nShipped = m_nBatchCount = 0;
                    ReportCageFinished();
                }
            }
            m_nCount = 0;
            m_bCountSet = m_bLoadRequested = 0;
            SetInputBlock(0);
            return 1;
        }
        // Without a next device the cage has to be fetched, and the flag makes this a single
        // request for each full cage.
        if (m_nStatus == 1 && !m_bLoadRequested && !m_bFinishPending)
        {
            RequestManLoad();
            m_bLoadRequested = 1;
        }
    }
    return 1;
}

// Here m_nCount counts items taken out, one per step at most. With a count of 12 the cage may
// leave in the same step as the twelfth item; if the next device refuses it, only the hand-over is
// tried again.
void CGLCageStation::StepEmptying()
{
    if (m_pHeldObject1 == nullptr || m_bHoldMark)
        return;
    if (m_pOutputSection != nullptr && m_nCount < m_nDePalletCount && TakeOneOut())
        ++m_nCount;
    // The emptied cage leaves with the Destination it came with, as a filled one does: the
    // input section's name it carried here would send it nowhere.
    if (m_nCount >= m_nDePalletCount && m_pNextDevice != nullptr && HandCageOn())
        m_nCount = 0;
}

// ---- Points and drawing ----

void CGLCageStation::GetBoxMin(float* pX, float* pZ, float* pY)
{
    CageStationPoint(*this, 0.25 * m_fLength, m_fHeight, pX, pZ, pY);
}

// With status 0 this is the same point as GetBoxMin gives; any other status moves it to the
// opposite side, from 0.3 to -0.3 for a length of 1.2.
void CGLCageStation::GetBoxMax(float* pX, float* pZ, float* pY)
{
    CageStationPoint(*this, m_nStatus != 0 ? -0.25 * m_fLength : 0.25 * m_fLength, m_fHeight, pX,
                     pZ, pY);
}

void CGLCageStation::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    CageStationPoint(*this, 0.0, 0.0, pX, pZ, pY);
}

void CGLCageStation::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // The cage and the two sections follow the children answer, the body box its own: a
    // translucent station, whose box waits for the translucent pass, still shows the cage it
    // holds and its sections in the opaque one.
    if (bChildren)
    {
        if (CGLElement* pCage = m_pHeldObject1)
        {
            glPushMatrix();
            // Lifts the cage by the body's height so that it stands on top, and turns it a quarter
            // about the vertical axis. The matrix is saved around this so that the sections are
            // not moved with it.
            glTranslatef(0.0f, m_fHeight, 0.0f);
            glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
            pCage->Draw(pView);
            glPopMatrix();
        }
        // Each section's inner end against the end of the body.
        auto drawSection = [this, pView](CGLElement* pSection, float fSign)
        {
            // The shift is 0 while the sections fit the station: 0.48 - 0.36 - 0.12 for a length
            // of 1.2. If the station grows to 2.4 and the sections stay as they were, it is -0.36,
            // which moves the input section's centre from -0.48 to -0.84 and its inner end to
            // -0.72, the end of the longer body.
            const float fShift = std::fabs(pSection->GetPositionX()) - 0.3f * m_fLength -
                                 pSection->GetLength() / 2.0f;
            glPushMatrix();
            glTranslatef(fSign * fShift, 0.0f, 0.0f);
            pSection->Draw(pView);
            glPopMatrix();
        };
        if (m_pInputSection)
            drawSection(m_pInputSection, 1.0f);
        if (m_pOutputSection)
            drawSection(m_pOutputSection, -1.0f);
    }
    if (bShape)
    {
        // Loaded after the cage and sections are drawn and just before the body, so that a pick on
        // the body box gives the station's own number.
        glLoadName(static_cast<GLuint>(m_nId));
        glPushMatrix();
        const GLfloat af[4] = {m_fColor1R, m_fColor1G, m_fColor1B, 1.0f};
        SetGLColorV(af);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
        DrawBoxOnBase(0.6 * m_fLength, m_fHeight, m_fWidth, 1);
        glPopMatrix();
    }
    glPopMatrix();
}
