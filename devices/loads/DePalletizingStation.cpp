#include "devices/loads/DePalletizingStation.h"

#include "data/LabelRecords.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PalletStationFields.h"
#include "devices/loads/StationDeck.h"
#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/FieldTable.h"
#include "elements/MessageValues.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLDePalletizingStation, CGLPalletStation, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    DEPAL_V1 = 1,
    DEPAL_V2_ROTATION = 2,   // + input rotation and its angle
    DEPAL_V3_ORDERS = 3,     // + order records and the reading position
    DEPAL_V4_GROUP = 4,      // + group number
    DEPAL_V5_NO_FORM = 5,    // the base Form no longer follows the sections
    DEPAL_V6_DECK = 6,       // + deck style and a spare word
    DEPAL_V7_LAST_MARK = 7,  // + pallet-last mark mode
    DEPAL_V8_COUNT_LOAD = 8, // + count taken from each pallet
    DEPAL_V9_INHERIT = 9,    // + inherited attributes
    DEPAL_V10_ORDER = 10,    // + completion by order data
    DEPAL_VERSION = DEPAL_V10_ORDER,
};
const char* const EVENT_FINISH = "FinishDePalletizing";
// A queue longer than a 32-bit count holds is damage; the archive bounds it by the bytes left.
constexpr std::uint32_t kMaxMessages = 0x7FFFFFFF;

// A list position stored as its index: -1 for none (or not in the list). The reader always makes
// the list, so a station without one writes -1 too, and a record reads back byte for byte.
void SerializePosition(CArchive& ar, int& nIndex, const std::vector<CObject*>& list)
{
    std::int32_t n = nIndex >= 0 && nIndex < static_cast<int>(list.size()) ? nIndex : -1;
    ar.Field(n);
    nIndex = n;
}

// Reading appends what the file names; the objects belong to the order record.
void SerializeReferenceList(CArchive& ar, std::vector<CObject*>& list)
{
    if (ar.IsStoring())
    {
        ar.WriteObjectList(list);
        return;
    }
    list.clear();
    ar.ReadObjectList(list);
}

const std::string& RecordText(const CObject* pRecord, std::size_t nIndex)
{
    static const std::string strNone;
    const auto* p = dynamic_cast<const CPlainRecord*>(pRecord);
    return p != nullptr && nIndex < p->m_aTexts.size() ? p->m_aTexts[nIndex] : strNone;
}

// A record's first list (a record's lines, a line's items); null for an object of another kind.
const std::vector<CObject*>* RecordList(const CObject* pRecord)
{
    const auto* p = dynamic_cast<const CPlainRecord*>(pRecord);
    return p != nullptr ? &p->m_Lists[0].m_aObjects : nullptr;
}

bool ListHolds(const std::vector<CObject*>* pList, const CObject* p)
{
    return pList != nullptr && std::find(pList->begin(), pList->end(), p) != pList->end();
}

enum : std::size_t
{
    RECORD_KEY = 0,
    LINE_PRODUCT = 0,
    LINE_QUANTITY = 1,
    LINE_TAKEN = 2,
    ITEM_QUANTITY = 0,
};

void FreeMessages(std::vector<CMessage*>& list)
{
    for (CMessage* p : list)
        delete p;
    list.clear();
}
} // namespace

namespace
{
// The runs of the station's record that its field table serves, in wire order.
enum : int
{
    DEPAL_RUN_SPEED,
    DEPAL_RUN_COUNTS,
    DEPAL_RUN_ROTATION,
    DEPAL_RUN_SPARE_TEXT,
    DEPAL_RUN_LINE_QUANTITY,
    DEPAL_RUN_SETTINGS,
};
} // namespace

// The station's fields, each listed once: its property (in the property table's order), its type
// default and the key's place in the section, the record version it came with and its run and
// place in the record, and the name a peer's GetValue and SetValue use. The size, the colours,
// the form and the arrow are the element's fields (in the element's record); their keys sit
// among these in the section.
struct DePalletizingStationFields
{
    using S = CGLDePalletizingStation;
    using Shared = SPalletStationRows<S>;
    static constexpr SFieldRow<S> kOwnRows[] = {
        // kind      property, type default, its place, record version [, message name, access]
        Shared::kArrow,
        {FIELD_INT,
         {"GroupNo", nullptr, FIELD_NO_PROFILE, DEPAL_V4_GROUP},
         &S::GetGroupNo,
         &S::SetGroupNo,
         {DEPAL_RUN_SETTINGS, 0, &S::m_nGroupNo}},
        {FIELD_INT,
         {"DePalletCount", "DePalletCount", 3, DEPAL_V1, "DePalletCount", FIELD_MSG_GET_SET},
         &S::GetDePalletCount,
         &S::SetDePalletCount,
         {DEPAL_RUN_COUNTS, 0, &S::m_nDePalletCount}},
        Shared::InputRotation(DEPAL_V2_ROTATION, DEPAL_RUN_ROTATION, 0),
        // The record only.
        {DEPAL_V1, {DEPAL_RUN_SPEED, 0, &S::m_fConveyerSpeed}},
        {DEPAL_V1, {DEPAL_RUN_COUNTS, 1, &S::m_nDePalletCounter}},
        {DEPAL_V2_ROTATION, {DEPAL_RUN_ROTATION, 1, &S::m_fInputRotationAngle}},
        {DEPAL_V3_ORDERS, {DEPAL_RUN_SPARE_TEXT, 0, &S::m_strSpare}},
        {DEPAL_V3_ORDERS, {DEPAL_RUN_LINE_QUANTITY, 0, &S::m_nLineQuantity}},
        {DEPAL_V6_DECK, {DEPAL_RUN_SETTINGS, 2, &S::m_nSpare}},
        {DEPAL_V7_LAST_MARK, {DEPAL_RUN_SETTINGS, 3, &S::m_nLastMarkMode}},
        {DEPAL_V8_COUNT_LOAD, {DEPAL_RUN_SETTINGS, 4, &S::m_bCountFromLoad}},
        {DEPAL_V9_INHERIT, {DEPAL_RUN_SETTINGS, 5, &S::m_nInheritFlags}},
        {DEPAL_V10_ORDER, {DEPAL_RUN_SETTINGS, 6, &S::m_bOrderCheck}},
    };
    // The form left this record with DEPAL_V5_NO_FORM: the element's record holds it.
    static constexpr auto kTable =
        Shared::WithDeckRows(kOwnRows, DEPAL_V6_DECK, DEPAL_RUN_SETTINGS, 1);
    static constexpr const auto& kRows = kTable.aRows;
};
static_assert(IsSoundFieldTable(DePalletizingStationFields::kRows));

namespace
{
using Shared = SPalletStationRows<CGLDePalletizingStation>;
} // namespace

CGLDePalletizingStation::CGLDePalletizingStation()
{
    CGLDePalletizingStation::InitializeElement();
}

CGLDePalletizingStation::~CGLDePalletizingStation()
{
    FreeMessages(m_MessageQueue);
    if (std::vector<CMessage*>* pQueue2 = KeptMessageQueue2())
        FreeMessages(*pQueue2);
    FreeOrderState();
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    RemoveDeckAndSections();
}

void CGLDePalletizingStation::FreeOrderState()
{
    for (CShkoDataListEntry* p : m_OrderRecords)
        delete p;
    m_OrderRecords.clear();
    delete m_pOrderRecord;
    m_pOrderRecord = nullptr;
    m_Lines.clear();
    m_Items.clear();
    m_nNextLine = m_nNextItem = -1;
}

void CGLDePalletizingStation::InitializeElement()
{
    SetStationDefaults();
    LoadTypeDefaults(this);
}

void CGLDePalletizingStation::SetStationDefaults()
{
    SetDeckDefaults();
    SetColor1(0.5f, 0.5f, 1.0f);
    m_nDePalletCounter = 0;
    m_nDePalletCount = 5;
    m_bOrderCheck = 0;
    m_nInheritFlags = 0;
    m_nVersion = DEPAL_VERSION;
    m_nLastMarkMode = 1;
    m_bCountFromLoad = 0;
    m_strSpare = "00";
    m_nLineQuantity = 0;
    m_nGroupNo = 0;
    m_nSpare = 0;
    m_bHandedOver = 0;
}

// ---- Flow of loads ----

CGLElement* CGLDePalletizingStation::GetHeldLoad()
{
    return m_WorkList.size() == 1 ? m_WorkList.front() : nullptr;
}

int CGLDePalletizingStation::IsReadyForLoad() const
{
    return m_WorkList.size() == 1 && m_WorkList.front()->GetLinkWord() != 0 ? 1 : 0;
}

const std::string& CGLDePalletizingStation::GetDestination()
{
    static const std::string s_strNone;
    CGLElement* p = GetHeldLoad();
    return p != nullptr ? p->GetDestination() : s_strNone;
}

int CGLDePalletizingStation::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || !HasRoomToArrive(pLoad))
        return 0;
    const bool bWasEmpty = m_WorkList.empty();
    PlaceArrivingLoad(pLoad, true);
    m_WorkList.push_back(pLoad);
    if (m_pOutputSection != nullptr)
    {
        SetLoadHoldPosition(pLoad, m_pOutputSection->GetLocalX());
        pLoad->SetDestination(m_pOutputSection->GetName());
        if (bWasEmpty)
            pLoad->SetLinkWord(0);
    }
    else
        SetLoadHoldPosition(pLoad, m_fLength + 1.0f);
    return 1;
}

int CGLDePalletizingStation::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_WorkList.empty())
        return 1;
    CGLElement* h = m_WorkList.front();
    const float v = StationLoadSpeed(h, m_fConveyerSpeed);
    const float hLen = h->GetLength();
    bool bMoved = false, bUnload = true;
    if (m_pNextDevice == nullptr)
        bMoved = RunHeadToDeckEnd(h, v * fDt) && v > 0.0f;
    else
    {
        const float fLimit = m_pNextDevice->GetFreeRoom(this, h) + m_fLength;
        const float fFront = h->GetLocalX() + 0.6f * hLen;
        if (fLimit > fFront)
            h->SetLocalX(h->GetLocalX() + (fFront + v * fDt > fLimit ? fLimit - fFront : v * fDt));
        else
            bUnload = false;
    }
    StopAtHoldPosition(h, GetLoadHoldPosition(h));
    if (bUnload)
        UnloadStep(h);
    if (m_pNextDevice != nullptr && h->GetLinkWord() == 0 && h->GetLocalX() > m_fLength - 0.001f &&
        m_pNextDevice->GetFreeRoom(this, h) > hLen * 0.5f && m_pNextDevice->AddBox(h))
    {
        m_WorkList.erase(m_WorkList.begin());
        return 1;
    }
    for (std::size_t i = 1; i < m_WorkList.size(); ++i)
    {
        CGLElement* a = m_WorkList[i - 1];
        CGLElement* b = m_WorkList[i];
        if (!(b->GetLocalX() < m_fLength))
            continue;
        const float fRearA = a->GetLocalX() - a->GetLength() * 0.5f;
        const float fFrontB = b->GetLocalX() + 0.6f * b->GetLength();
        if (fRearA > fFrontB)
        {
            // Its front (X + half its length) closes up to a tenth of its length from the rear
            // ahead: fFrontB already holds that gap.
            const float fMove = v * fDt;
            b->SetLocalX(b->GetLocalX() + (fFrontB + fMove > fRearA ? fRearA - fFrontB : fMove));
            bMoved = true;
        }
        StopAtHoldPosition(b, GetLoadHoldPosition(h)); // the loads behind stop where the head does
    }
    if (bMoved)
        m_fRoomLength += v;
    return 1;
}

void CGLDePalletizingStation::ForgetHeldObject(CGLElement* pLoad)
{
    // The output section is a child of the station: on hearing of the load it tells the
    // station again, which must not tell it once more.
    static bool s_bTellingOutputSection = false;
    if (m_pOutputSection == nullptr || pLoad == nullptr || s_bTellingOutputSection)
        return;
    s_bTellingOutputSection = true;
    m_pOutputSection->OnElementDeleted(pLoad);
    s_bTellingOutputSection = false;
}

CGLDePalletizingStation::EHandedChild CGLDePalletizingStation::HandChildOn(CGLElement* pChild,
                                                                           CGLElement* pPallet)
{
    CopyPalletAttributes(m_nInheritFlags, pChild, pPallet);
    if (m_pOutputSection->AddBox(pChild))
    {
        if (m_pDocument == nullptr || m_pDocument->GetPalletKeepingMode() != 1)
            return EHandedChild::COUNTED;
        pPallet->AddBox(pChild);
        return EHandedChild::KEPT;
    }
    // The section offered room and refused after all: the child must not be left nowhere.
    pPallet->AddBox(pChild);
    return EHandedChild::REFUSED;
}

void CGLDePalletizingStation::UnloadStep(CGLElement* h)
{
    if (m_bCountFromLoad &&
        (h->IsKindOf(RUNTIME_CLASS(CGLPallet)) || h->IsKindOf(RUNTIME_CLASS(CGLPalletOfBara))))
        if (auto* pWork = CachedCast<CBASEWork>(h))
            m_nDePalletCount = pWork->GetDepalletizeCount();
    const int n = m_nDePalletCount;
    const bool bHeld = h->GetLinkWord() != 0;
    auto markLast = [&](CGLElement* pChild)
    {
        if (m_nLastMarkMode == 1 || (m_nLastMarkMode == 2 && h->IsLoadMark2()))
            pChild->SetLoadMark2(1);
    };
    if (n > 0)
    {
        if (bHeld && m_pOutputSection != nullptr && m_nDePalletCounter < n &&
            m_pOutputSection->GetFreeRoom(this, nullptr) != 0.0f)
            if (CGLElement* c = h->PopLastWork())
                // Only a counted child can be the last: one kept on the pallet or given back
                // keeps the mark it had.
                if (HandChildOn(c, h) == EHandedChild::COUNTED && ++m_nDePalletCounter >= n)
                    markLast(c);
        if (bHeld && m_nDePalletCounter >= n)
            Release(h);
        return;
    }
    if (n == 0)
    {
        if (bHeld && m_pOutputSection != nullptr &&
            m_pOutputSection->GetFreeRoom(this, nullptr) != 0.0f)
            if (CGLElement* c = h->PopLastWork())
            {
                // The one that empties the pallet is its last, also when it is kept on it.
                const int bHadMark = c->IsLoadMark2();
                if (h->GetWorkCount() == 0)
                    markLast(c);
                const EHandedChild handed = HandChildOn(c, h);
                if (handed == EHandedChild::COUNTED)
                    ++m_nDePalletCounter;
                else if (handed == EHandedChild::REFUSED)
                    c->SetLoadMark2(bHadMark); // back on the pallet as it was
            }
        if (bHeld && h->GetWorkCount() <= 0)
            Release(h);
        return;
    }
    if (n == -1 && bHeld)
    {
        if (m_pOutputSection != nullptr && !m_bHandedOver)
        {
            if (m_pOutputSection->IsKindOf(RUNTIME_CLASS(CGLOutputSection)))
                SendJobRequestForLoad(m_pOutputSection, h);
            m_bHandedOver = 1;
        }
        if (h->GetReleaseMark() != 0)
        {
            RequestPalletJob(h);
            h->SetLinkWord(0);
            SetLoadHoldPosition(h, m_fLength + 2.0f);
            m_nDePalletCounter = 0;
            if (!m_MessageQueue.empty())
                ReportEvent(EVENT_FINISH, h);
            m_bHandedOver = 0;
        }
    }
}

void CGLDePalletizingStation::Release(CGLElement* h)
{
    h->SetLinkWord(0);
    SetLoadHoldPosition(h, m_fLength + 2.0f);
    RequestPalletJob(h);
    m_nDePalletCounter = 0;
    if (!m_MessageQueue.empty())
        ReportEvent(EVENT_FINISH, h);
    // The hand-over to a worker belongs to this pallet too: a count changed while its worker
    // was called lets it go here, and the next pallet waiting for a worker must call one again.
    m_bHandedOver = 0;
}

void CGLDePalletizingStation::RequestPalletJob(CGLElement* pPallet)
{
    SendJobRequest("JobRequestConnect1", this, pPallet, 0, std::string(), false);
}

void CGLDePalletizingStation::CopyPalletAttributes(int nFlags, CGLElement* pChild,
                                                   CGLElement* pPallet)
{
    if (pChild == nullptr || pPallet == nullptr)
        return;
    if (nFlags & 1)
        pChild->SetBarCode(pPallet->GetBarCode());
    if (nFlags & 2)
        pChild->SetDestination(pPallet->GetDestination());
    if (nFlags & 4)
        pChild->SetShiwakeCode(pPallet->GetShiwakeCode());
}

int CGLDePalletizingStation::AddLoad(CGLElement* pLoad)
{
    CGLElement* pHeld = GetHeldLoad();
    if (pLoad == nullptr || pHeld == nullptr)
        return 0;
    pHeld->AddBox(pLoad);
    if (++m_nDePalletCounter == m_nDePalletCount)
    {
        pHeld->SetLinkWord(0);
        SetLoadHoldPosition(pHeld, 1000.0f);
        m_nDePalletCounter = 0;
    }
    return 1;
}

void CGLDePalletizingStation::CountTakenBox(CGLElement* pBox)
{
    if (pBox == nullptr || pBox->GetParentDevice() == nullptr)
        return;
    CGLElement* pParent = pBox->GetParentDevice();
    CGLElement* pLast = pParent->PopLastWork();
    if (pLast == pBox)
        ++m_nDePalletCounter;
    else if (pLast != nullptr)
        pParent->AddBox(pLast);
}

int CGLDePalletizingStation::ResetForRun()
{
    m_nDePalletCounter = 0;
    if (CGLElement* p = GetHeldLoad())
    {
        p->SetLinkWord(0);
        SetLoadHoldPosition(p, 1000.0f);
        m_bHandedOver = 0;
    }
    return 1;
}

void CGLDePalletizingStation::OnElementDeleted(CGLElement* pGone)
{
    // The count taken and the hand-over belong to the pallet being unloaded: deleted, it takes
    // them along, else the next pallet would start part counted or never be announced.
    if (pGone != nullptr && !m_WorkList.empty() && m_WorkList.front() == pGone)
    {
        m_nDePalletCounter = 0;
        m_bHandedOver = 0;
    }
    std::erase(m_WorkList, pGone);
    if (pGone == m_pInputSection)
        m_pInputSection = nullptr;
    if (pGone == m_pOutputSection)
        m_pOutputSection = nullptr; // a deleted output section hears nothing of its own loads
    // Children kept on a pallet were also handed to the output section, which must forget them
    // with the pallet.
    if (pGone != nullptr && m_pDocument != nullptr && m_pDocument->GetPalletKeepingMode() == 1)
        for (CGLElement* p : CElementList(pGone->m_WorkList))
            ForgetHeldObject(p);
    CGLPalletStation::OnElementDeleted(pGone);
}

void CGLDePalletizingStation::DeleteHeldObjects()
{
    CGLPalletStation::DeleteHeldObjects();
    SelectSectionsForDeletion(false);
}

bool CGLDePalletizingStation::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = 0;
    if (pOutlets)
        *pOutlets = 0;
    return true;
}

// ---- Values, commands and reports ----

int CGLDePalletizingStation::GetValue(const std::string& strName, CMessageParam& param)
{
    return Shared::GetValue(*this, DePalletizingStationFields::kRows, strName, param);
}

int CGLDePalletizingStation::SetValue(const std::string& strName, CMessageParam& param)
{
    return Shared::SetValue(*this, DePalletizingStationFields::kRows, strName, param);
}

void CGLDePalletizingStation::ExecuteCommand(CMessage* pRaw)
{
    if (pRaw == nullptr)
        return;
    std::unique_ptr<CMessage> pMessage(pRaw);
    const std::string strCommand = pMessage->GetCommand();
    if (strCommand == "AddBox" || strCommand == "AddPallet")
    {
        if (m_pDocument == nullptr)
            return;
        CGLElement* pLoad =
            strCommand == "AddBox" ? m_pDocument->CreateBox() : m_pDocument->CreatePallet();
        if (pLoad == nullptr)
            return;
        ApplyAttributeMessage(m_pDocument, pLoad, *pMessage);
        if (!AddBox(pLoad))
            m_pDocument->RemoveElementLater(pLoad);
    }
    else if (strCommand == "GetValue")
        AnswerGetValue(pMessage.release());
    else if (strCommand == "SetValue")
        AnswerSetValue(pMessage.release());
    else if (strCommand == "SetReportEvent")
    {
        if (pMessage->GetEventName() == EVENT_FINISH)
        {
            m_MessageQueue.push_back(pMessage.release());
            return;
        }
        pMessage->SetCommand("Error(" + strCommand + ")");
        pMessage->SetStringParam("ErrorInfo", "Unknown Report Event");
        pMessage->SetText3(pMessage->GetSenderName());
        pMessage->SetSenderName(m_strName);
        DeliverToPartner(pMessage.release());
    }
    else if (strCommand == "ResetMessage")
    {
        if (std::vector<CMessage*>* pQueue2 = KeptMessageQueue2())
            FreeMessages(*pQueue2);
        FreeMessages(m_MessageQueue);
    }
}

void CGLDePalletizingStation::AnswerGetValue(CMessage* pMessage)
{
    Shared::AnswerGetValue(*this, DePalletizingStationFields::kRows, pMessage);
}

bool CGLDePalletizingStation::ReportEvent(const std::string& strEvent, CGLElement* pLoad)
{
    bool bAny = false;
    // Index walk: a partner that answers may subscribe again and grow the list.
    for (std::size_t i = 0; i < m_MessageQueue.size(); ++i)
    {
        if (m_MessageQueue[i]->GetEventName() != strEvent)
            continue;
        bAny = true;
        CMessage report; // the station's, alive only during the call
        report.CopyFrom(*m_MessageQueue[i]);
        report.SetCommand("ReportEvent");
        FillReportValues(pLoad, report);
        report.SetSenderName(m_strName);
        const auto it = GetNeighbourMap().find(report.GetOriginName());
        if (it != GetNeighbourMap().end() && it->second != nullptr)
        {
            auto* pCopy = new CMessage;
            pCopy->CopyFrom(report);
            it->second->ExecuteCommand(pCopy); // the partner takes the copy over
        }
    }
    return bAny;
}

void CGLDePalletizingStation::FillReportValues(CGLElement* pLoad, CMessage& report)
{
    if (pLoad != nullptr)
        FillAttributeParams(pLoad, report);
    if (CMessageParam* p = report.FindParam("DePalletCount"))
        p->SetInt(m_nDePalletCount);
}

std::string CGLDePalletizingStation::GetShippingDateDigits1(const std::string& strText)
{
    if (strText.size() >= 9)
        return strText.substr(7, 2);
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextDataSizeError(), 1, 5, this);
    return {};
}

std::string CGLDePalletizingStation::GetShippingDateDigits2(const std::string& strText)
{
    if (strText.size() >= 11)
        return strText.substr(9, 2);
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextDataSizeError(), 1, 5, this);
    return {};
}

void CGLDePalletizingStation::AddOrderRecord(CShkoDataListEntry* pRecord)
{
    if (pRecord != nullptr)
        m_OrderRecords.push_back(pRecord);
}

bool CGLDePalletizingStation::BeginOrderRecord(CGLElement* pLoad)
{
    if (dynamic_cast<CGLPalletOfBara*>(pLoad) == nullptr)
        return false;
    const std::string strKey = pLoad->GetBarCode();
    const auto it = std::find_if(m_OrderRecords.begin(), m_OrderRecords.end(),
                                 [&](const CShkoDataListEntry* p)
                                 { return RecordText(p, RECORD_KEY) == strKey; });
    const auto trace = [&](int nKind)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextPalletIdError(strKey, pLoad->GetName()), 1, nKind, this);
    };
    if (it == m_OrderRecords.end())
    {
        trace(10);
        return false;
    }
    CShkoDataListEntry* pRecord = *it;
    m_OrderRecords.erase(it);
    delete m_pOrderRecord;
    m_pOrderRecord = pRecord;
    m_Lines = *RecordList(pRecord);
    m_Items.clear();
    m_nNextLine = m_nNextItem = -1;
    int nSum = 0;
    for (const CObject* pLine : m_Lines)
        nSum += LeadingInt(RecordText(pLine, LINE_QUANTITY));
    m_nDePalletCount = nSum;
    m_nLineQuantity = 0;
    m_nDePalletCounter = 0;
    if (nSum == 0)
    {
        trace(12);
        return false;
    }
    m_nNextLine = m_Lines.size() > 1 ? 1 : -1;
    if (const std::vector<CObject*>* pItems = RecordList(m_Lines.front()))
        m_Items = *pItems;
    m_nNextItem = m_Items.empty() ? -1 : 0;
    return true;
}

CObject* CGLDePalletizingStation::CurrentLine() const
{
    if (m_Lines.empty())
        return nullptr;
    return m_nNextLine < 0 ? m_Lines.back() : m_nNextLine > 0 ? m_Lines[m_nNextLine - 1] : nullptr;
}

bool CGLDePalletizingStation::TakeNextOrderCarton(CGLElement* pLoad)
{
    auto* pBara = dynamic_cast<CGLPalletOfBara*>(pLoad);
    if (pBara == nullptr)
        return false;
    while (m_nNextItem < 0)
    {
        if (m_nNextLine < 0)
        {
            if (m_pDocument != nullptr)
                m_pDocument->TraceEvent(
                    LogTextDepalEndWarning(m_nDePalletCount, m_nDePalletCounter), 0, 14, this);
            m_nDePalletCount = m_nDePalletCounter;
            return false;
        }
        const std::vector<CObject*>* pItems = RecordList(m_Lines[m_nNextLine]);
        m_nNextLine = m_nNextLine + 1 < static_cast<int>(m_Lines.size()) ? m_nNextLine + 1 : -1;
        m_Items = pItems != nullptr ? *pItems : std::vector<CObject*>();
        m_nNextItem = m_Items.empty() ? -1 : 0;
        m_nLineQuantity = 0;
    }
    const int nItem = m_nNextItem;
    CObject* pLine = CurrentLine();
    const int nQuantity = LeadingInt(RecordText(m_Items[nItem], ITEM_QUANTITY));
    m_nNextItem = nItem + 1 < static_cast<int>(m_Items.size()) ? nItem + 1 : -1;
    const std::string strProduct = qtext::Left(RecordText(pLine, LINE_PRODUCT), 13);
    int nTaken = 0;
    CGLElement* pCarton = pBara->TakeCartonOfProduct(strProduct, "Outer", nQuantity, nTaken);
    if (pCarton == nullptr)
        return false;
    // A carton the section cannot take goes back into the pallet's store and the item stays
    // next, so no piece is lost and the next call tries again.
    if (m_pOutputSection == nullptr || m_pOutputSection->AddBox(pCarton) == 0)
    {
        pBara->AddCartonFromStation(pCarton, 0);
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElementLater(pCarton);
        m_nNextItem = nItem;
        return false;
    }
    m_nLineQuantity += nTaken;
    ++m_nDePalletCounter;
    if (auto* pRecord = dynamic_cast<CPlainRecord*>(pLine);
        pRecord != nullptr && pRecord->m_aTexts.size() > LINE_TAKEN)
        pRecord->m_aTexts[LINE_TAKEN] = qtext::Format("%05d", m_nLineQuantity);
    return true;
}

void CGLDePalletizingStation::CheckOrderReferences()
{
    const std::vector<CObject*>* pLines = m_pOrderRecord ? RecordList(m_pOrderRecord) : nullptr;
    if (!std::all_of(m_Lines.begin(), m_Lines.end(),
                     [&](const CObject* p) { return ListHolds(pLines, p); }))
    {
        m_Lines.clear();
        m_nNextLine = -1;
    }
    const CObject* pLine = CurrentLine();
    const std::vector<CObject*>* pItems = pLine != nullptr ? RecordList(pLine) : nullptr;
    if (!std::all_of(m_Items.begin(), m_Items.end(),
                     [&](const CObject* p) { return ListHolds(pItems, p); }))
    {
        m_Items.clear();
        m_nNextItem = -1;
    }
}

// ---- Archive, properties and type defaults ----

void CGLDePalletizingStation::Serialize(CArchive& ar)
{
    const auto& aRows = DePalletizingStationFields::kRows;
    CGLElement::Serialize(ar);
    const int nVer =
        SerializeStationVersion(ar, DEPAL_VERSION, DEPAL_V1, "CGLDePalletizingStation");
    SerializeFieldRun(ar, nVer, *this, aRows, DEPAL_RUN_SPEED);
    SerializeSections(ar);
    ar.FieldIn<std::int32_t>(nVer, DEPAL_V1, DEPAL_V5_NO_FORM, m_nForm);
    SerializeFieldRun(ar, nVer, *this, aRows, DEPAL_RUN_COUNTS);
    if (!ar.IsStoring())
    {
        FreeMessages(m_MessageQueue);
        if (std::vector<CMessage*>* pQueue2 = KeptMessageQueue2())
            FreeMessages(*pQueue2);
    }
    SerializeMessageList(ar, m_MessageQueue, kMaxMessages, "CGLDePalletizingStation",
                         ECountForm::int32);
    RecMessageQueue2(ar.IsStoring(),
                     [&](std::vector<CMessage*>& list) {
                         SerializeMessageList(ar, list, kMaxMessages, "CGLDePalletizingStation",
                                              ECountForm::int32);
                     });
    SerializeFieldRun(ar, nVer, *this, aRows, DEPAL_RUN_ROTATION);
    if (nVer >= DEPAL_V3_ORDERS)
    {
        if (ar.IsStoring())
        {
            ar.WriteObjectList(m_OrderRecords);
            ar.WriteObject(m_pOrderRecord);
        }
        else
        {
            FreeOrderState();
            ar.ReadOwnedObjectList(m_OrderRecords);
            m_pOrderRecord =
                static_cast<CShkoDataListEntry*>(ar.ReadObject(RUNTIME_CLASS(CShkoDataListEntry)));
            ar.ClaimOwnership(m_pOrderRecord);
        }
        SerializeFieldRun(ar, nVer, *this, aRows, DEPAL_RUN_SPARE_TEXT);
        // The positions are read before their lists: kept as indexes, checked once both are in.
        std::int32_t nLine = m_nNextLine, nItem = m_nNextItem;
        if (ar.IsStoring())
            SerializePosition(ar, m_nNextLine, m_Lines);
        else
            ar.Field(nLine);
        SerializeReferenceList(ar, m_Lines);
        if (ar.IsStoring())
            SerializePosition(ar, m_nNextItem, m_Items);
        else
            ar.Field(nItem);
        SerializeReferenceList(ar, m_Items);
        SerializeFieldRun(ar, nVer, *this, aRows, DEPAL_RUN_LINE_QUANTITY);
        if (!ar.IsStoring())
        {
            m_nNextLine = nLine >= 0 && nLine < static_cast<int>(m_Lines.size()) ? nLine : -1;
            m_nNextItem = nItem >= 0 && nItem < static_cast<int>(m_Items.size()) ? nItem : -1;
            CheckOrderReferences();
        }
    }
    SerializeFieldRun(ar, nVer, *this, aRows, DEPAL_RUN_SETTINGS);
    if (!ar.IsStoring())
    {
        m_pDocument = ar.m_pElementDocument;
        // The record keeps no hand-over mark; the held pallet's state, read with its own
        // record, tells it once the model is in.
        if (auto* pReg = dynamic_cast<CElementRegistryServices*>(ar.m_pElementDocument))
            pReg->AddPostLoadFixup(this);
    }
}

void CGLDePalletizingStation::AfterLoad()
{
    CGLPalletStation::AfterLoad();
    // A pallet is held from the sub-step it reaches its place, which hands it to the output
    // section's work: a model saved while its worker is on the way must not ask for a second
    // one when it is opened again.
    CGLElement* h = m_WorkList.empty() ? nullptr : m_WorkList.front();
    int n = m_nDePalletCount;
    if (h != nullptr && m_bCountFromLoad &&
        (h->IsKindOf(RUNTIME_CLASS(CGLPallet)) || h->IsKindOf(RUNTIME_CLASS(CGLPalletOfBara))))
        if (auto* pWork = CachedCast<CBASEWork>(h))
            n = pWork->GetDepalletizeCount();
    m_bHandedOver = n == -1 && m_pOutputSection != nullptr && h != nullptr && h->GetLinkWord() != 0;
}

void CGLDePalletizingStation::AddClassProperties(CPropertyList& list)
{
    Shared::AddClassProperties(list, DePalletizingStationFields::kRows);
}

void CGLDePalletizingStation::WriteProfile(const std::string& strSection,
                                           const std::string& strFile)
{
    WriteFieldDefaults(*this, DePalletizingStationFields::kRows, strSection, strFile);
}

void CGLDePalletizingStation::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    ReadFieldDefaults(*this, DePalletizingStationFields::kRows, strSection, strFile);
}

const char* CGLDePalletizingStation::GetProfileSection() const
{
    return "DePalletizingStation";
}

void CGLDePalletizingStation::ShowContextMenu()
{
    TrackElementMenu(7, 440, this);
}

// ---- Drawing ----

bool CGLDePalletizingStation::DrawStation(CQoremuView* pView, bool bSections) const
{
    int bChildren = 0, bShape = 0;
    bool bLoadsDrawn = false;
    if (BeginDeckDrawing(pView, 4, bChildren, bShape))
    {
        bLoadsDrawn = bChildren != 0;
        if (bChildren)
            DrawStationLoads(this, pView, 0.0133333f);
        if (bShape && m_nForm != 3)
            DrawDeck(m_nShowMark1 || m_bSelected);
        if (bSections)
            for (CGLElement* p : {m_pInputSection, m_pOutputSection})
                if (p != nullptr)
                    p->Draw(pView);
    }
    glPopMatrix();
    return bLoadsDrawn;
}

void CGLDePalletizingStation::Draw(CQoremuView* pView) const
{
    DrawStation(pView, true);
}
