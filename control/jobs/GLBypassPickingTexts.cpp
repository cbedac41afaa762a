// The bypass picking manager's instruction texts: the lines it writes into command list 1 from
// the rows of a picking list, one fixed pattern per area, and the row operations they use.
#include "control/jobs/GLBypassPickingJM.h"
#include "data/JobRecords.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "kernel/TextFunctions.h"
#include "platform/Text.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// Column returns a reference, so the empty result for a missing column has to be an object that
// outlives the call; a temporary would leave the caller with a dangling reference.
const std::string kNoText;

// Lets the builders read rows of uneven length: a column past the row's end reads as empty text.
// Otherwise the reference points into the row itself and holds only as long as the row does.
const std::string& Column(const CGLBypassPickingJM::CRow& row, int n)
{
    return static_cast<std::size_t>(n) < row.size() ? row[static_cast<std::size_t>(n)] : kNoText;
}

// The stock of a row's location: "STOCK" and the area code.
std::string StockOf(const CGLBypassPickingJM::CRow& row)
{
    // With PlaceOf this splits one location code into two arguments: "D4-01-02-03" gives the stock
    // "STOCKD4" and the place "01-02-03".
    return "STOCK" + CodePageLeft(Column(row, CGLBypassPickingJM::COLUMN_LOCATION), 2);
}

// The place in the stock: the last eight characters of the location code.
std::string PlaceOf(const CGLBypassPickingJM::CRow& row)
{
    return CodePageRight(Column(row, CGLBypassPickingJM::COLUMN_LOCATION), 8);
}

double PickTimeOf(const CGLBypassPickingJM::CRow& row)
{
    return qtext::Atof(Column(row, CGLBypassPickingJM::COLUMN_PICK_TIME));
}

// Goes directly before each pick line in both builders, so every row of the picking list takes a
// pair of lines.
const char* const kPickStart = "SET_LOG_AT_START_AND_ARRIVED,3,PICKUP_TO_STOCK,4,PICKUP_PRODUCT";
} // namespace

std::string CGLBypassPickingJM::QuoteField(const std::string& strValue)
{
    // Blanks at either end also call for quotes, beside commas and quote marks. An empty value
    // counts as plain and stays an empty argument. For example, A,1 becomes "A,1" and 5"x becomes
    // "5x", while D4-01 is returned unchanged.
    const bool bPlain = strValue.find_first_of(",\"") == std::string::npos &&
                        (strValue.empty() || (strValue.front() != ' ' && strValue.back() != ' '));
    if (bPlain)
        return strValue;
    std::string strText = "\"";
    for (char c : strValue)
        if (c != '"')
            strText += c;
    return strText + "\"";
}

// Index 0 is command list 1. Lines are only ever added at the end here, so the order of the calls
// is the order of the instructions, and nothing already in the list is cleared.
void CGLBypassPickingJM::AppendLine(std::string strLine)
{
    m_CommandList[0].push_back(std::move(strLine));
}

// The key "*" takes every row; any other key takes the rows whose list number equals it exactly.
// Null rows and rows too short to have the column add nothing, so an empty row list gives 0.
double CGLBypassPickingJM::SumColumnForKey(const CRowList& rows, int nColumn,
                                           const std::string& strKey)
{
    double dSum = 0.0;
    for (const CRow* pRow : rows)
    {
        if (pRow == nullptr || pRow->size() <= static_cast<std::size_t>(nColumn))
            continue;
        if (strKey == "*" || Column(*pRow, COLUMN_LIST) == strKey)
            dSum += qtext::Atof((*pRow)[static_cast<std::size_t>(nColumn)]);
    }
    return dSum;
}

// Sorts in place by exchanging the row pointers; the rows themselves stay where they are.
// Locations compare as text, so "D4-10" comes before "D4-9". Rows with equal locations may change
// their order: B, B', A becomes A, B', B. No pointer may be null, as each one is dereferenced.
void CGLBypassPickingJM::SortRowsByLocation(CRowList& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (Column(*rows[i], COLUMN_LOCATION) > Column(*rows[j], COLUMN_LOCATION))
                std::swap(rows[i], rows[j]);
}

// Matches are appended in row order and the result is not emptied first, so the caller passes an
// empty list unless it wants to gather several searches. Searching for empty text also finds rows
// too short to have the column.
void CGLBypassPickingJM::CollectRowsByColumn(const CRowList& rows, int nColumn,
                                             const std::string& strText, CRowList& result)
{
    for (const CRow* pRow : rows)
        if (pRow != nullptr && Column(*pRow, nColumn) == strText)
            result.push_back(pRow);
}

// Searches the whole job data, not one picking list, and keeps only rows of the manager's own
// area. The two results grow in step, one number per row, so a list number repeats when several of
// its rows match. The row pointers lead into the job data and are valid only until that data is
// changed or read again.
bool CGLBypassPickingJM::CollectSubListRows(const std::string& strSubList, CRowList& rows,
                                            CNumberList& numbers)
{
    bool bFound = false;
    for (const CStringArray* pRow : m_rdJobData.m_listRows)
    {
        if (pRow == nullptr || Column(pRow->m_aTexts, COLUMN_SUB_LIST) != strSubList ||
            !IsOwnArea(AreaOf(pRow->m_aTexts)))
            continue;
        rows.push_back(&pRow->m_aTexts);
        numbers.push_back(Column(pRow->m_aTexts, COLUMN_LIST));
        bFound = true;
    }
    return bFound;
}

std::string CGLBypassPickingJM::FormatRows(const CRowList& rows, int nColumns)
{
    std::string strText;
    for (const CRow* pRow : rows)
    {
        if (pRow == nullptr)
            continue;
        strText += '*';
        int n = 0;
        for (const std::string& s : *pRow)
        {
            strText += s;
            strText += ':';
            ++n;
        }
        // Short rows are padded with empty columns, while longer ones are written in full. With
        // four columns the row A, B gives "*A:B:::".
        for (; n < nColumns; ++n)
            strText += ':';
    }
    return strText;
}

void CGLBypassPickingJM::BuildAreaJobText(CGLElement* pWorker, const CRowList& rows,
                                          const std::string& strListNo)
{
    const std::string& k = m_strBatchKind;
    // Leaves before the first line is appended, so a job that cannot be built adds nothing to the
    // command list. Area "D5" has its pattern in BuildOriconJobText.
    if (rows.empty() || pWorker == nullptr || (k != "D4" && k != "D7" && k != "D8" && k != "D9"))
        return;
    const std::string P = QuoteField(strListNo);
    // Both sums run over all the rows passed in, whatever their list number, so the caller must
    // pass the rows of this one job only.
    const double dSum5 = SumColumnForKey(rows, COLUMN_PREPARATION, "*");
    const double dSum7 = SumColumnForKey(rows, COLUMN_CLOSING, "*");
    // The sub-list groups: rows of equal sub-list number, groups in order of first appearance.
    std::vector<std::string> subLists;
    // Sub-list numbers 2, 1, 2 give two groups: first the rows one and three, then row two. Equal
    // numbers need not stand next to each other in the data.
    for (const CRow* pRow : rows)
    {
        const std::string& s = Column(*pRow, COLUMN_SUB_LIST);
        if (std::find(subLists.begin(), subLists.end(), s) == subLists.end())
            subLists.push_back(s);
    }
    // Each group is a fresh list of pointers, so sorting it changes neither the caller's rows nor
    // the order of the groups; locations are ordered within a group only.
    auto forEachGroup = [&](auto&& body)
    {
        for (const std::string& s : subLists)
        {
            CRowList group;
            CollectRowsByColumn(rows, COLUMN_SUB_LIST, s, group);
            if (m_bSortRows)
                SortRowsByLocation(group);
            body(group);
        }
    };
    auto pickLines = [&](const CRowList& group, const char* pszPick)
    {
        for (const CRow* pRow : group)
        {
            AppendLine(kPickStart);
            // The count is fixed at 1 here, whereas the cart tour takes it from the pieces column.
            // The words starting with @@ go into the line as they stand; nothing in this method
            // replaces them.
            AppendLine(qtext::Format("%s,%s,%s,%d,@@Null,%f, @@Null, @@Null", pszPick,
                                     QuoteField(StockOf(*pRow)).c_str(),
                                     QuoteField(PlaceOf(*pRow)).c_str(), 1, PickTimeOf(*pRow)));
        }
    };
    const char* const kPick = "PICKUP_LOCATION_WITH_TIME_LOG";
    const double dPickTime = pWorker->GetPickTime();
    if (k == "D4")
    {
        // Only this pattern delivers after every group, inside the loop; the other three pick all
        // groups first and deliver once. The preparation times are spent in one wait ahead of the
        // picks: a pick time of 2 and rows of 1.5 and 0.5 give 4.
        AppendLine("SET_LOG_AT_STARTPOINT,1,GOTO_ORICON");
        AppendLine("GOTO_AND_TURN,@@JobRequestDeviceName, @@Null");
        AppendLine(qtext::Format("WAIT,%f, 2, GET_ORICON_ID, %s", dPickTime + dSum5, P.c_str()));
        forEachGroup(
            [&](const CRowList& group)
            {
                pickLines(group, kPick);
                AppendLine("SET_LOG_AT_STARTPOINT,5,DELIVER_TO_CONVEYER");
                AppendLine(qtext::Format("DELIVER_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,"
                                         "%s,@@Null,0.0, @@Null, @@Null",
                                         P.c_str()));
            });
        AppendLine("SET_LOG_AT_STARTPOINT,6,PICKUP_ORICON");
        AppendLine(qtext::Format("PICKUP_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,%s,"
                                 "@@Null,%f,@@Null,@@Null",
                                 P.c_str(), dSum7));
        AppendLine("SET_LOG_AT_START_AND_ARRIVED,7,DELIVER_TO_CONVEYER,8-1,DELIVER_ORICON");
        // The condition is written out as instructions, with both branches in the list, so the
        // target is chosen when the list is carried out and not while it is built. The seven lines
        // must stay together and in this order.
        for (const char* psz :
             {"IF", "IS_BUNKI_END", "THEN",
              "DELIVER_WITH_TIME_LOG,@@TargetDeviceName2,@@Null,0.0,8-2,DELIVER_ORICON", "ELSE",
              "DELIVER_WITH_TIME_LOG,@@TargetDeviceName1,@@Null,0.0,8-2,DELIVER_ORICON", "ENDIF"})
            AppendLine(psz);
        AppendLine("REQUEST_NEXT_JOB , @@ThisDeviceName");
    }
    else if (k == "D7")
    {
        AppendLine("SET_LOG_AT_START_AND_ARRIVED,1,GOTO_ORICON,2,GET_ORICON_ID");
        // The load line carries the summed preparation time itself, without the worker's pick time
        // that the "D4" and "D8" waits add.
        AppendLine(qtext::Format("LOAD_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,@@BarCode,"
                                 "@@Null,%f,@@Null,@@Null",
                                 dSum5));
        forEachGroup([&](const CRowList& group) { pickLines(group, kPick); });
        AppendLine(qtext::Format("WAIT,%f,%s,%s", dSum7, "6", " PIKUP_ORICON"));
        AppendLine("DELIVER_EMPTY_LOCATION,@@TargetDeviceName1,00-00-00");
        AppendLine("REQUEST_NEXT_JOB , @@ThisDeviceName");
    }
    else if (k == "D8")
    {
        AppendLine(qtext::Format("WAIT,%f, 2, GET_ORICON_ID, %s", dPickTime + dSum5, P.c_str()));
        forEachGroup([&](const CRowList& group) { pickLines(group, kPick); });
        AppendLine(qtext::Format("WAIT,%f,%s,%s", dSum7, "6", "PIKUP_ORICON"));
        AppendLine("DELIVER_AND_LOAD_CONTENTS_OF_PALLET,@@TargetDeviceName1,00-00-00-00");
        AppendLine("REQUEST_NEXT_JOB , @@ThisDeviceName");
    }
    else
    {
        AppendLine("SET_LOG_AT_START_AND_ARRIVED,1,LOAD_FROM_CONVEYER,2,GET_ID");
        AppendLine(qtext::Format("LOAD_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,@@BarCode,"
                                 "@@Null,%f,@@Null,@@Null",
                                 dSum5));
        forEachGroup([&](const CRowList& group)
                     { pickLines(group, "PICKUP_LOCATION_WITH_LABELING"); });
        AppendLine(qtext::Format("WAIT,%f,%s,%s", dSum7, "6", "PIKUP_ORICON"));
        AppendLine("SET_LOG_AT_START_AND_ARRIVED,7,UNLOAD,8-1,UNLOAD");
        AppendLine(qtext::Format("UNLOAD_SP_WITH_TIME_LOG,@@TargetDeviceName1,@@Null,%f,8-2,UNLOAD",
                                 static_cast<double>(pWorker->GetDeliverTime())));
        AppendLine("REQUEST_NEXT_JOB , @@ThisDeviceName");
    }
}

// Writes the "D5" pattern for several picking lists at once, and the cart tour for every other
// batch kind. Rows are picked in the order given, as the sort setting is not applied here. The
// numbers matter in "D5" only, and the job only in the cart tour.
void CGLBypassPickingJM::BuildOriconJobText(CGLElement* pWorker, const CRowList& rows,
                                            const CNumberList& numbers, const CJobInfo& job)
{
    if (rows.empty() || pWorker == nullptr)
        return;
    const double dPickTime = pWorker->GetPickTime();
    if (m_strBatchKind == "D5")
    {
        // One pickup per list, each with its own preparation time: with a pick time of 3, list A
        // with rows of 1 and 2 gets 6, and list B with one row of 4 gets 7. Each number should
        // appear once, since a repeat would add another pickup, another delivery and its closing
        // time again.
        for (const std::string& n : numbers)
        {
            AppendLine("SET_LOG_AT_STARTPOINT,1,GOTO_ORICON");
            AppendLine(qtext::Format("PICKUP_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,%s,"
                                     "@@Null,%f,2,GET_ORICON_ID",
                                     QuoteField(n).c_str(),
                                     SumColumnForKey(rows, COLUMN_PREPARATION, n) + dPickTime));
        }
        for (const CRow* pRow : rows)
        {
            AppendLine(kPickStart);
            // The picks of all lists are mixed in one tour, so each line names its row's picking
            // list where the single-list patterns write @@Null.
            AppendLine(qtext::Format(
                "PICKUP_LOCATION_WITH_TIME_LOG,%s,%s,%d,%s,%f, @@Null, @@Null",
                QuoteField(StockOf(*pRow)).c_str(), QuoteField(PlaceOf(*pRow)).c_str(), 1,
                QuoteField(Column(*pRow, COLUMN_LIST)).c_str(), PickTimeOf(*pRow)));
        }
        double dClosing = 0.0;
        for (const std::string& n : numbers)
            dClosing += SumColumnForKey(rows, COLUMN_CLOSING, n);
        AppendLine(qtext::Format("WAIT,%f,%s,%s", dClosing, "6", "PIKUP_ORICON"));
        for (const std::string& n : numbers)
        {
            AppendLine("SET_LOG_AT_START_AND_ARRIVED,7,DELIVER_TO_CONVEYER,8-1,DELIVER_ORICON");
            AppendLine(
                qtext::Format("DELIVER_CONTENTS_BY_BARCODE_WITH_TIME_LOG,@@TargetDeviceName1,"
                              "@@TargetDeviceName2,%s,0.0,8-2,DELIVER_ORICON",
                              QuoteField(n).c_str()));
        }
        AppendLine("REQUEST_NEXT_JOB, @@ThisDeviceName");
        return;
    }
    // The picking-cart tour.
    double dLoad = 0.0, dClosing = 0.0;
    for (const CRow* pRow : rows)
    {
        dLoad += qtext::Atof(Column(*pRow, COLUMN_PREPARATION));
        dClosing += qtext::Atof(Column(*pRow, COLUMN_CLOSING));
    }
    // The bar code is read now and fixed into the text. It stays empty when there is no document,
    // no load name or no element of that name, and the load line is still written with an empty
    // argument.
    std::string strCart;
    if (m_pDocument != nullptr && !job.m_strLoadName.empty())
        if (CGLElement* p = m_pDocument->FindElementByName(job.m_strLoadName))
            strCart = p->GetBarCode();
    AppendLine("SET_LOG_AT_START_AND_ARRIVED,1,GOTO_CART,2,GET_CART_ID");
    AppendLine(qtext::Format("LOAD_BY_BARCODE_WITH_TIME_LOG,@@JobRequestDeviceName,%s,@@Null,%f,"
                             "@@Null,@@Null",
                             QuoteField(strCart).c_str(), dLoad));
    for (const CRow* pRow : rows)
    {
        AppendLine(kPickStart);
        AppendLine("SET_SIDEWAYS");
        AppendLine(
            qtext::Format("PICKUP_LOCATION_WITH_TIME_LOG,%s,%s,%d,%s,%f, @@Null, @@Null",
                          QuoteField(StockOf(*pRow)).c_str(), QuoteField(PlaceOf(*pRow)).c_str(),
                          qtext::Atoi(Column(*pRow, COLUMN_PIECES)),
                          QuoteField(Column(*pRow, COLUMN_LIST)).c_str(), PickTimeOf(*pRow)));
    }
    AppendLine(qtext::Format("WAIT,%f,%s,%s", dClosing, "6", "PIKUP_ORICON"));
    AppendLine("SET_LOG_AT_START_AND_ARRIVED,7,DELIVER_TO_CONVEYER,8-1,DELIVER_CART");
    // Any operation mode but the ordinary one unloads the cart without the station rule.
    const CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    // Without a document the station rule applies, just as in the ordinary mode.
    const char* pszUnload = pDoc != nullptr && pDoc->GetModelMode() != 0
                                ? "UNLOAD_WITH_TIME_LOG"
                                : "UNLOAD_SP_WITH_TIME_LOG";
    AppendLine(qtext::Format("%s,@@TargetDeviceName1,@@Null,%f,8-2,DELIVER_CART", pszUnload,
                             static_cast<double>(pWorker->GetDeliverTime())));
    AppendLine("REQUEST_NEXT_JOB, @@ThisDeviceName");
}
