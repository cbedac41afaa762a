/*
 * Turns the orders recorded for a source into a queue of text lines and puts them on its loads one
 * by one. LoadOrderLines appends a line for each matching order, PeekOrderLineBarCode shows the
 * barcode at the head, and ApplyOrderLine takes that line off and reports when its batch is
 * finished. NotifyConnectedOrderSchedulers then lets the schedulers on the source's control
 * connection move on. The list holds plain pointers, and each line is owned by whoever takes it
 * off.
 */
#include "devices/loads/SourceOrders.h"

#include "control/GLOrderScheduler.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"

#include <memory>

#include "platform/Safeguards.h"

namespace
{
// The slots of an order line, shared by BuildOrderLine, which fills them, and ApplyOrderLine,
// which reads them. Slots 10 to 19 hold the ten data texts, and LINE_TEXTS is the size of the
// whole line.
enum : std::size_t
{
    LINE_BATCH = 0,
    LINE_LIST = 1,
    LINE_BARCODE = 2,
    LINE_DESTINATION = 3,
    LINE_ASSORT = 4,
    LINE_TRACE = 5,
    LINE_OPTION = 6,
    LINE_ROUTE = 7,
    SOURCE_ORDERS_LINE_PRODUCT = 8,
    LINE_UNIT = 9,
    LINE_DATA = 10,
    LINE_TEXTS = 20,
};

CStringArray* BuildOrderLine(const COrderInfo& info, const std::string& strList,
                             const COrderData& order)
{
    auto* pLine = new CStringArray;
    std::vector<std::string>& t = pLine->m_aTexts;
    // Sized in full before any slot is written, since the assignments below index without a check.
    t.resize(LINE_TEXTS);
    t[LINE_BATCH] = info.m_strID;
    t[LINE_LIST] = strList;
    t[LINE_BARCODE] = order.m_strBarCode;
    t[LINE_DESTINATION] = order.m_strDestination;
    t[LINE_ASSORT] = order.m_strAssortCode;
    t[LINE_TRACE] = order.m_strTraceCode;
    t[LINE_OPTION] = order.m_strOption; // an order record holds no second option text to prefer
    t[LINE_ROUTE] = order.m_strRoute;
    t[SOURCE_ORDERS_LINE_PRODUCT] = order.m_strProductID;
    // The unit travels as text and is turned back into a code in ApplyOrderLine, so the two
    // conversions have to match.
    t[LINE_UNIT] = GetPackUnitText(order.m_nStyle);
    for (int i = 0; i < 10; ++i)
        t[LINE_DATA + static_cast<std::size_t>(i)] = order.GetData(i);
    return pLine;
}

const std::string& Text(const CStringArray& line, std::size_t n)
{
    // A slot beyond the end of a short line reads as empty. Otherwise the reference points into
    // the line and is good only as long as the line lives.
    static const std::string s_strEmpty;
    return n < line.m_aTexts.size() ? line.m_aTexts[n] : s_strEmpty;
}
} // namespace

int LoadOrderLines(CGLElement* pSource, const std::string& strPath, CObList& lines)
{
    const auto* pDB = DocumentRecordOf<COrderFileDB>(pSource, &CDocumentRecord::m_pOrderFileDB);
    const COrderInfo* pInfo = pDB != nullptr ? pDB->FindOrderInfo(strPath) : nullptr;
    // An unknown order file adds nothing and still answers 1, so the result does not tell whether
    // lines were found; the list does.
    if (pInfo == nullptr)
        return 1;
    for (const CObList& sections : pInfo->m_Sections)
        for (CObject* pObject : sections)
        {
            const auto* pSection = static_cast<const COrderSection*>(pObject);
            // Both must match: the section names this source and carries the code "01".
            if (pSection->m_strOrderSubDevice != pSource->m_strName ||
                pSection->m_strOrderKubun != "01")
                continue;
            // The order of the IDs sets the order of the loads, and an ID without a list is passed
            // over. Lines go to the tail, behind those already waiting.
            for (const std::string& strList : pSection->m_ListIDs)
                if (const CObList* pOrders = pSection->FindOrderList(strList))
                    for (CObject* pOrder : *pOrders)
                        lines.AddTail(BuildOrderLine(*pInfo, strList,
                                                     *static_cast<const COrderData*>(pOrder)));
        }
    return 1;
}

bool IsOrderDriven(const CGLElement* pSource)
{
    // Filled by the search but not used; only whether such a connection exists matters here.
    CConnectionPos pos;
    return HasIncomingConnectionFromClass(pSource, RUNTIME_CLASS(CGLOrderScheduler),
                                          ControlConnectName(1), pos);
}

void PeekOrderLineBarCode(const CObList& lines, CGLElement* pLoad)
{
    // The line stays in the list, so ApplyOrderLine later finds the same one and sets the same
    // barcode.
    if (const auto* pLine = static_cast<const CStringArray*>(lines.GetHead()))
        pLoad->SetBarCode(Text(*pLine, LINE_BARCODE));
}

bool ApplyOrderLine(CGLElement* pLoad, CObList& lines, CGLElement* pSource)
{
    // Takes ownership before the pointer leaves the list. The line then lives until the method
    // returns, which the batch comparison at the end relies on.
    std::unique_ptr<CStringArray> pLine(static_cast<CStringArray*>(lines.GetHead()));
    if (pLine == nullptr)
        return false;
    lines.RemoveAt(0);
    const CStringArray& line = *pLine;
    pLoad->SetBatchID(Text(line, LINE_BATCH));
    pLoad->SetBarCode(Text(line, LINE_BARCODE));
    pLoad->SetDestination(Text(line, LINE_DESTINATION));
    pLoad->SetShiwakeCode(Text(line, LINE_ASSORT));
    pLoad->SetAttributeText(Text(line, LINE_TRACE));
    pLoad->SetBranchCode(Text(line, LINE_OPTION));
    pLoad->SetRoute(Text(line, LINE_ROUTE));
    // Without a product master the load keeps the look it has; the other order fields are applied
    // all the same.
    if (const auto* pMaster =
            DocumentRecordOf<CProductMasterDB>(pSource, &CDocumentRecord::m_pProductMasterDB))
        pMaster->ApplyUnitLook(Text(line, SOURCE_ORDERS_LINE_PRODUCT),
                               GetPackUnitCode(Text(line, LINE_UNIT)), pLoad);
    for (std::size_t i = LINE_DATA; i < LINE_TEXTS; ++i)
    {
        std::string strValue = Text(line, i);
        // An empty data text is skipped, so it does not replace what the load already holds. Slot
        // 13, when filled, goes to "Data4".
        if (strValue.empty())
            continue;
        static const char* const s_aNames[] = {"Data1", "Data2", "Data3", "Data4", "Data5",
                                               "Data6", "Data7", "Data8", "Data9", "Data10"};
        pLoad->GetAttributeValue(1, s_aNames[i - LINE_DATA], strValue);
    }
    // Only the new head is compared: batches A, A, B answer false, true, true. The last line in
    // the list always ends its batch.
    const auto* pNext = static_cast<const CStringArray*>(lines.GetHead());
    return pNext == nullptr || Text(*pNext, LINE_BATCH) != Text(line, LINE_BATCH);
}

void NotifyConnectedOrderSchedulers(CGLElement* pSource)
{
    // Plain in-tracks are told through NotifyConnectedInTracks; a scheduler handing over its
    // next file may change the connections, so a copy is walked.
    const std::string& strName = ControlConnectName(1);
    CElementList schedulers;
    // Other elements on the same control connection fail the cast and are left out, which makes
    // the static_cast below valid.
    for (CConnectionPos pos = FindIncomingConnection(pSource, strName); pos;)
        if (auto* p = dynamic_cast<CGLOrderScheduler*>(GetNextConnection(strName, pos)))
            schedulers.push_back(p);
    for (CGLElement* p : schedulers)
        static_cast<CGLOrderScheduler*>(p)->AdvanceSchedule(pSource);
}
