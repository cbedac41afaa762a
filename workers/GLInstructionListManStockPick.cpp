// The worker's pick of a picking list out of a stock cell, with what it does when the cell
// cannot give enough: make up the missing pieces, ask for a replenishment, or both.
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/WorkerLocationTables.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/Safeguards.h"

namespace
{
// Roles of the request record's columns (positions of the index table).
enum : int
{
    COLUMN_CASE_ID = 0,
    COLUMN_SORT_CODE = 2,
    COLUMN_LOG = 4,
    COLUMN_PICKING_TIME = 6,
    COLUMN_PRODUCT = 8,
    COLUMN_REQUESTED = 9,
    COLUMN_OUTER_COUNT = 10,
    COLUMN_KUBUN1 = 11,
    COLUMN_KUBUN2 = 12,
    COLUMN_KUBUN3 = 13,
    COLUMN_MISSING_CASES = 24,
    COLUMN_SHORTAGE = 25,
};

int Column(const CGLInstructionListMan& w, int nRole)
{
    const auto& table = w.GetIndexTable();
    const int n = static_cast<std::size_t>(nRole) < table.size() ? table[nRole] : nRole;
    // A column beyond any sensible record is read as the role's own position.
    return n >= 0 && n < 1024 ? n : nRole;
}

std::string Entry(const CStringArray* pRow, int nColumn)
{
    return pRow != nullptr && static_cast<std::size_t>(nColumn) < pRow->m_aTexts.size()
               ? pRow->m_aTexts[nColumn]
               : std::string();
}

void SetEntry(CStringArray& row, int nColumn, std::string strText)
{
    if (row.m_aTexts.size() <= static_cast<std::size_t>(nColumn))
        row.m_aTexts.resize(static_cast<std::size_t>(nColumn) + 1);
    row.m_aTexts[nColumn] = std::move(strText);
}

std::string Number(int n)
{
    return std::to_string(n);
}

// The outer cases still missing: the cases asked for less those the picked pieces fill. With
// no cases, or fewer pieces asked for than cases (no whole case to count by), none.
int MissingOuterCases(int nOuter, int nToPick, int nPicked)
{
    if (nOuter <= 0)
        return 0;
    const int nPerCase = nToPick / nOuter;
    if (nPerCase <= 0)
        return 0;
    return std::max(0, nOuter - (nPicked + nPerCase - 1) / nPerCase);
}
} // namespace

int PickFromStockRecords(CGLInstructionListMan& w, CGLStock& stock, float fTimeLeft,
                         const CObList& pickingList, CElementList& picked, CObList& results,
                         int& nShortage, CObList& jobRequests)
{
    CQoremuDoc* pDoc = DocumentOf(stock.GetDocument());
    const auto* pTemplate =
        dynamic_cast<const CStringArray*>(w.GetVariables().GetList(w.GetStatusText(16)));
    const std::string& strMode = w.GetStatusText(15);
    const bool bAutoGen = strMode == "AUTO_GEN" || strMode == "JOB_REQUEST_AND_AUTO_GEN";
    const bool bRequest = strMode == "JOB_REQUEST" || strMode == "JOB_REQUEST_AND_AUTO_GEN";
    const int* c = w.GetWorkCell();
    const int nShortageColumn = Column(w, COLUMN_SHORTAGE);
    for (std::size_t i = 0; i < pickingList.GetCount(); ++i)
    {
        const auto* pRecord = dynamic_cast<const CPickingInfo*>(pickingList.GetAt(i));
        if (pRecord == nullptr)
            continue;
        const CPickingInfo& r = *pRecord;
        const int nRequested = r.m_nPickingCount;
        int nToPick = nRequested;
        w.SetStockPickCount(0);
        if (pTemplate != nullptr &&
            pTemplate->m_aTexts.size() > static_cast<std::size_t>(nShortageColumn))
        {
            nToPick = std::atoi(pTemplate->m_aTexts[nShortageColumn].c_str());
            w.SetStockPickCount(nToPick);
        }
        auto* pResult = new CPickingResultInfo;
        CGLBoxOfCarton* pCarton = nullptr;
        int nPicked = 0;
        bool bShort = false;
        while (nToPick > 0 && nPicked < nToPick)
        {
            int nTaken = 0;
            // Only what is still missing is asked for: asking the whole count again would
            // pick more than the record wants once a second carton is opened.
            CGLElement* pLoad = stock.PickProductFromCell(c[0], c[1], c[2], r.m_strProductCode, {},
                                                          nToPick - nPicked, &nTaken);
            auto* pGot = dynamic_cast<CGLBoxOfCarton*>(pLoad);
            if (pLoad != nullptr && pGot == nullptr)
                picked.push_back(pLoad); // not a carton: handed on as it is, never lost
            if (pGot == nullptr || nTaken <= 0)
            {
                bShort = true;
                break;
            }
            nPicked += nTaken;
            if (pCarton == nullptr)
                pCarton = pGot;
            else
            {
                pCarton->SetQuantity(pCarton->GetQuantity() + nTaken);
                if (pDoc != nullptr)
                    pDoc->RemoveElement(pGot, 1);
            }
        }
        if (bShort)
        {
            nShortage = 1;
            const int nMissing = nToPick - nPicked;
            if (!w.GetStatusText(33).empty())
                w.Trace(0, 4,
                        w.GetStatusText(33) + "," + Entry(pTemplate, Column(w, COLUMN_LOG)) + "," +
                            Entry(pTemplate, Column(w, COLUMN_CASE_ID)) + "," + r.m_strProductCode +
                            "," + Number(nMissing),
                        w.GetSubStepTime() - fTimeLeft);
            if (bAutoGen)
            {
                if (pCarton == nullptr && pDoc != nullptr)
                {
                    pCarton = dynamic_cast<CGLBoxOfCarton*>(pDoc->CreateBoxOfCarton());
                    if (pCarton != nullptr)
                        pCarton->SetProductCode(r.m_strProductCode);
                }
                if (pCarton != nullptr)
                    pCarton->SetQuantity(nToPick);
            }
            if (bRequest)
            {
                auto* pRow = new CStringArray;
                if (pTemplate != nullptr)
                    pRow->m_aTexts = pTemplate->m_aTexts;
                pRow->m_aTexts.resize(static_cast<std::size_t>(nShortageColumn) + 1);
                // With a decimal point under any user locale, as every number the records carry.
                const std::string strTime =
                    qtext::Format("%f", static_cast<double>(r.m_nPickingTime));
                SetEntry(*pRow, Column(w, COLUMN_CASE_ID), r.m_strCaseID);
                SetEntry(*pRow, Column(w, COLUMN_PRODUCT), r.m_strProductCode);
                SetEntry(*pRow, Column(w, COLUMN_REQUESTED), Number(nRequested));
                SetEntry(*pRow, Column(w, COLUMN_OUTER_COUNT), Number(r.m_nOuterCount));
                SetEntry(*pRow, Column(w, COLUMN_KUBUN1), r.m_strKubun1);
                SetEntry(*pRow, Column(w, COLUMN_KUBUN2), r.m_strKubun2);
                SetEntry(*pRow, Column(w, COLUMN_KUBUN3), r.m_strKubun3);
                SetEntry(*pRow, Column(w, COLUMN_SORT_CODE), r.m_strShiwakeCode);
                SetEntry(*pRow, Column(w, COLUMN_PICKING_TIME), strTime);
                SetEntry(*pRow, Column(w, COLUMN_MISSING_CASES),
                         Number(MissingOuterCases(r.m_nOuterCount, nToPick, nPicked)));
                SetEntry(*pRow, nShortageColumn, Number(nMissing));
                auto* pCopy = new CStringArray;
                pCopy->m_aTexts = pRow->m_aTexts;
                jobRequests.AddTail(pCopy);
                // The stock's request takes the record (and deletes it when no manager hears).
                // The missing outer cases travel in the record's column 24.
                stock.RequestPickJob(c[0], c[1], c[2], r.m_strProductCode, nMissing, pRow,
                                     w.GetPickingPattern());
            }
            if (stock.IsMissingProductMode())
                stock.AddMissingProduct(c[0], c[1], c[2], r.m_strProductCode, nMissing, 0);
        }
        pResult->m_strText1 = r.m_strLocation;
        pResult->m_strText2 = r.m_strProductCode;
        // Requested first, then picked: the order the case packing reads them in.
        pResult->m_nValue1 = nRequested;
        pResult->m_nValue2 = nPicked;
        pResult->m_nValue3 = r.m_nStockCount - nPicked;
        pResult->m_nValue4 = r.m_nOuterCount;
        pResult->m_strText3 = r.m_strCaseID;
        results.AddTail(pResult);
        if (pCarton != nullptr)
        {
            picked.push_back(pCarton);
            pCarton->SetAttributeText(0, r.m_strKubun1);
            pCarton->SetAttributeText(1, r.m_strKubun2);
            pCarton->SetAttributeText(2, r.m_strKubun3);
            pCarton->SetAssortCode(r.m_strShiwakeCode);
        }
    }
    return 1;
}
