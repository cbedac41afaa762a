// The sorter controller's plan: the three plan files, the order tables, the rows built from
// them, the removal of finished batches and the controller's record.
#include "control/GLBatchOperator.h"
#include "control/sorter/GLQUVSorterController.h"
#include "data/OrderRecords.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "instructions/CommandSignatures.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/PathFunctions.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TextLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "platform/Safeguards.h"

namespace
{
// Selects both the parser that ReadPlanFile applies to a line and the list that takes the
// resulting row.
enum : int
{
    KIND_CHUTE = 0,
    KIND_SORTER = 1,
    KIND_BATCH = 2,
};
// A plan line is read in pieces of this many bytes of the file.
constexpr std::size_t LINE_PIECE = 254;
// A plan file holding more rows than this is damaged; the rows read so far stay.
constexpr std::size_t MAX_PLAN_ROWS = 2000000;
// Upper bound for a row list filled from a record. SerializeRows deletes the rows beyond it and
// reads on, so the items that follow keep their place in the record.
constexpr std::uint32_t MAX_RECORD_ROWS = 4000000;
// A plan file of MAX_PLAN_ROWS rows of some sixty bytes; a larger file is not a plan.
constexpr std::uint64_t MAX_PLAN_FILE_BYTES = std::uint64_t{128} << 20;

// The integer a text begins with (blanks, a sign and digits); 0 when none.
int TextToInt(const std::string& str)
{
    // Reading stops at the first character that is not a digit, so "  -12ab" gives -12, while
    // "ab12" and an empty text give 0.
    std::size_t i = 0;
    while (i < str.size() && (str[i] == ' ' || str[i] == '\t'))
        ++i;
    bool bNegative = false;
    if (i < str.size() && (str[i] == '-' || str[i] == '+'))
        bNegative = str[i++] == '-';
    // The sum is held in 64 bits and capped at 2147483647 after every digit, so however many
    // digits follow, neither the next multiplication nor the cast to int can overflow. The lowest
    // result is therefore -2147483647.
    long long n = 0;
    for (; i < str.size() && str[i] >= '0' && str[i] <= '9'; ++i)
        n = std::min<long long>(n * 10 + (str[i] - '0'), 2147483647LL);
    return static_cast<int>(bNegative ? -n : n);
}

std::string IntText(long long n)
{
    return std::to_string(n);
}
} // namespace

// Makes the conversion of the unnamed namespace callable from other source files, so that they
// read numbers by the same rules as the plan rows.
int SorterTextToInt(const std::string& str)
{
    return TextToInt(str);
}

// ---- Lines ----

bool CGLQUVSorterController::SplitPlanLine(const std::string& strLine,
                                           std::vector<std::string>& fields) const
{
    fields.clear();
    if (!SplitTokens(strLine, ",", fields))
        return false;
    // One enclosing pair of quotes is taken off each field: "A1" in quotes becomes A1 and a bare
    // pair becomes an empty text. A field that is a single quote mark stays as it is, because the
    // pair needs two characters.
    for (std::string& str : fields)
        if (str.size() >= 2 && str.front() == '"' && str.back() == '"')
            str = str.substr(1, str.size() - 2);
    return true;
}

// Columns: batch, chute, sorting class and an optional priority. A line with fewer than three
// fields gives null and allocates nothing. The caller owns the returned row, as with the other two
// parsers.
CMessage* CGLQUVSorterController::ParseChuteRow(const std::string& strLine)
{
    std::vector<std::string> f;
    if (!SplitPlanLine(strLine, f) || f.size() < 3)
        return nullptr;
    auto* p = new CMessage;
    p->SetCommand("ChuteData");
    p->SetStringParam("BatchNo", f[0]);
    p->SetStringParam("ChuteNo", f[1]);
    p->SetStringParam("ShiwakeKubun", f[2]);
    if (f.size() > 3)
        p->SetIntParam("YusenBangou", TextToInt(f[3]));
    return p;
}

// Besides building the row, this sets the controller's own chute and driving modes, so after a
// file the modes of its last accepted row are in force. The row takes its chute from m_ChuteRows,
// which must therefore be filled before sorter rows are parsed.
CMessage* CGLQUVSorterController::ParseSorterRow(const std::string& strLine)
{
    std::vector<std::string> f;
    if (!SplitPlanLine(strLine, f) || f.size() < 8)
        return nullptr;
    m_strChuteMode = f[3];
    m_strUntenMode = f[2];
    auto* p = new CMessage;
    p->SetCommand("SorterData");
    p->SetStringParam("BatchNo", f[0]);
    p->SetStringParam("ID", f[1]);
    p->SetStringParam("UntenMode", f[2]);
    p->SetStringParam("ChuteMode", f[3]);
    p->SetStringParam("SyouhinCode", f[4]);
    p->SetStringParam("ShiwakeKubun", f[5]);
    p->SetIntParam("Suryou", TextToInt(f[6]));
    p->SetStringParam("KenpinKonpouKubun", f[7]);
    p->SetIntParam("Counter", 0);
    if (f.size() > 8)
        p->SetStringParam("MatomeCount", f[8]);
    // Comes after the mode has been taken from this very line, because the mode decides which
    // number becomes the row's priority.
    JoinChuteRow(p, f[5], m_strChuteMode);
    return p;
}

// The row carries the same command word as a chute row, so it is the list holding it that tells
// the two apart. Suryou is the number of pieces in this one box, and Counter starts at 0.
// SagyoKubun is set just when the line has a seventh field.
CMessage* CGLQUVSorterController::ParseBatchRow(const std::string& strLine)
{
    std::vector<std::string> f;
    if (!SplitPlanLine(strLine, f) || f.size() < 6)
        return nullptr;
    auto* p = new CMessage;
    p->SetCommand("ChuteData");
    p->SetStringParam("BatchNo", f[0]);
    p->SetStringParam("ID", f[1]);
    p->SetStringParam("ChuteNo", f[2]);
    p->SetStringParam("ShiwakeKubun", f[3]);
    p->SetIntParam("HakoBunkatsuBangou", TextToInt(f[4]));
    p->SetIntParam("Suryou", TextToInt(f[5]));
    p->SetIntParam("Counter", 0);
    if (f.size() > 6)
        p->SetIntParam("SagyoKubun", TextToInt(f[6]));
    return p;
}

// Copies chute number and priority from the first chute row of the sorting class, whatever batch
// that row belongs to. Without a match the sorter row gets neither parameter.
void CGLQUVSorterController::JoinChuteRow(CMessage* pRow, const std::string& strClass,
                                          const std::string& strMode)
{
    for (CMessage* pChute : m_ChuteRows)
    {
        if (pChute->GetStringParam("ShiwakeKubun") != strClass)
            continue;
        const std::string strChute = pChute->GetStringParam("ChuteNo");
        pRow->SetStringParam("ChuteNo", strChute);
        // Mode "3" uses the priority given in the chute row. Any other mode ranks by the chute
        // number itself: chute "012" gives priority 12, and a chute name that does not begin with
        // a number gives 0.
        pRow->SetIntParam("YusenBangou", strMode == "3" ? pChute->GetIntParam("YusenBangou")
                                                        : TextToInt(strChute));
        return;
    }
}

// Keeps one summary for each pair of batch and chute. Its Suryou counts boxes, not pieces: three
// batch rows of the same batch and chute give 3, however many pieces they hold.
void CGLQUVSorterController::AddToBatchSummary(const CMessage* pRow, const std::string& strArea,
                                               const std::string& strPick,
                                               const std::string& strTerm)
{
    const std::string strBatch = pRow->GetStringParam("BatchNo");
    const std::string strChute = pRow->GetStringParam("ChuteNo");
    for (CMessage* p : m_BatchSummaries)
        if (p->GetStringParam("BatchNo") == strBatch && p->GetStringParam("ChuteNo") == strChute)
        {
            // Area, pick and terminal stay those of the row that created the summary. The cached
            // answer of IsOnlyBatch also stays valid, as no batch number is added here.
            p->SetIntParam("Suryou", p->GetIntParam("Suryou") + 1);
            return;
        }
    auto* p = new CMessage;
    p->SetCommand("BatchData");
    p->SetStringParam("BatchNo", strBatch);
    p->SetStringParam("AreaNo", strArea);
    p->SetStringParam("Pick", strPick);
    p->SetStringParam("Term", strTerm);
    p->SetStringParam("ChuteNo", strChute);
    p->SetIntParam("Suryou", 1);
    p->SetIntParam("Counter", 0);
    m_BatchSummaries.push_back(p);
    // The new summary may bring in a second batch, so the cached answer of IsOnlyBatch has to be
    // worked out again.
    m_bOnlyBatchKnown = false;
}

// ---- Files ----

int CGLQUVSorterController::ReadPlanFile(const std::string& strPath, int nKind,
                                         const std::string& strArea, const std::string& strPick,
                                         const std::string& strTerm)
{
    // Only a regular file is read; one that cannot be opened (missing, no permission, a folder,
    // a pipe or a device, refused unopened) is an open error. An opened file that cannot be read
    // whole (too large, failing part way) is a read error.
    const std::string strNative = qpath::ToNativePath(strPath);
    std::string strFolder, strFileName;
    SplitDirAndFileName(strPath, strFolder, strFileName);
    // This opening just tests whether the file can be opened, and the handle is closed again at
    // once. The size limit is left wide open here so that an oversized file fails in ReadWholeFile
    // below and is reported as a read error, not as an open error.
    std::FILE* pOpened =
        strPath.empty()
            ? nullptr
            : qpath::OpenRegularFile(strNative, std::numeric_limits<std::uint64_t>::max());
    if (pOpened == nullptr)
    {
        Trace(strPath + LogTextOpenError(), 1, 5);
        return 0;
    }
    std::fclose(pOpened);
    const std::string strReadError =
        qtext::Format("%s file read error occurred.", strFileName.c_str());
    std::string strBytes;
    if (!qpath::ReadWholeFile(strNative, strBytes, nullptr, MAX_PLAN_FILE_BYTES))
    {
        Trace(strReadError, 1, 7);
        return 0;
    }
    std::istringstream file(strBytes);
    // Marked before the first row is added, so the return at the row limit, which keeps the rows
    // read so far, also leaves the indexes due for rebuilding.
    m_bIndexDirty = true;
    std::size_t nRows = 0;
    std::string strLine;
    while (GetTextLine(file, strLine))
    {
        // Pieces as a fixed line buffer hands them over: a long line is parsed piece by piece.
        for (std::size_t nAt = 0; nAt < strLine.size(); nAt += LINE_PIECE)
        {
            // The cut counts bytes of the file, so it is made before the text is decoded. A line
            // of 300 bytes gives pieces of 254 and 46 bytes, and each piece with enough fields
            // becomes a row of its own.
            const std::string strText = DecodeFileText(strLine.substr(nAt, LINE_PIECE));
            CMessage* pRow = nKind == KIND_CHUTE    ? ParseChuteRow(strText)
                             : nKind == KIND_SORTER ? ParseSorterRow(strText)
                                                    : ParseBatchRow(strText);
            // Blank or short lines are passed over without a message and do not count towards the
            // row limit.
            if (pRow == nullptr)
                continue;
            // The count covers this call alone, not the rows the list held before. The row that
            // exceeds the limit is in no list yet, so it has to be deleted here.
            if (++nRows > MAX_PLAN_ROWS)
            {
                delete pRow;
                Trace(strReadError, 1, 7);
                return 0;
            }
            if (nKind == KIND_CHUTE)
                m_ChuteRows.push_back(pRow);
            else if (nKind == KIND_SORTER)
                m_SorterRows.push_back(pRow);
            else
            {
                // The list owns the row from here on. The summary copies the texts it needs and
                // keeps no pointer to the row.
                m_BatchRows.push_back(pRow);
                AddToBatchSummary(pRow, strArea, strPick, strTerm);
            }
        }
    }
    // A readable file counts as success even when none of its lines gave a row.
    return 1;
}

// Rows are added to those already held. Nothing is cleared first, so files of several batches can
// be in hand together.
int CGLQUVSorterController::ReadChuteFile(const std::string& strPath)
{
    return ReadPlanFile(strPath, KIND_CHUTE, "", "", "");
}

// Has to follow ReadChuteFile for the same plan: each sorter row looks up its chute while it is
// parsed and is not joined again later by this reader.
int CGLQUVSorterController::ReadSorterFile(const std::string& strPath)
{
    return ReadPlanFile(strPath, KIND_SORTER, "", "", "");
}

// Area, pick and terminal are not written into the batch rows. They go into the batch summaries
// created on the way.
int CGLQUVSorterController::ReadBatchFile(const std::string& strPath, const std::string& strArea,
                                          const std::string& strPick, const std::string& strTerm)
{
    return ReadPlanFile(strPath, KIND_BATCH, strArea, strPick, strTerm);
}

// ---- Orders ----

void CGLQUVSorterController::ApplyOrderSection(const std::string& /*strName*/,
                                               const COrderSection& section)
{
    // Works through the lists in the order the section names them. Lists with other names, missing
    // lists and entries that are not order data are passed over.
    for (const std::string& strList : section.m_ListIDs)
    {
        const CObList* pLines = section.FindOrderList(strList);
        if (pLines == nullptr)
            continue;
        for (CObject* pObject : *pLines)
        {
            const auto* pLine = dynamic_cast<const COrderData*>(pObject);
            if (pLine == nullptr)
                continue;
            if (strList == "QUV_CHUTE_MODE")
                m_strChuteMode = pLine->m_strOption;
            else if (strList == "ORICON_COUNT")
                m_nOriconCount = TextToInt(pLine->m_strOption);
            else if (strList == "CHUTE_TABLE")
            {
                // The table is keyed by destination, or by the option text when the line names no
                // destination. BuildOrderPlan uses this key as the sorting class.
                const std::string strKey =
                    pLine->m_strDestination.empty() ? pLine->m_strOption : pLine->m_strDestination;
                // A new key starts with a null pointer and gets its array here. A repeated key
                // reuses its array, so the last line for a key wins and nothing leaks.
                CStringArray*& pEntry = m_ChuteTable[strKey];
                if (pEntry == nullptr)
                    pEntry = new CStringArray;
                // The order of the three texts matters: BuildOrderPlan reads the first as the
                // chute number, the second as the route and the third as the box ID.
                pEntry->m_aTexts = {pLine->m_strOption, pLine->m_strRoute, pLine->m_strBarCode};
            }
        }
    }
    // The count is tested after every section, not just after one that names it. A section applied
    // while no positive count is set therefore shows the message and sets 1, which a later section
    // can still replace.
    if (m_nOriconCount <= 0)
    {
        ShowMessageBox(482);
        m_nOriconCount = 1;
    }
}

// Turns an order into the same kinds of rows the three plan files give. The order of steps is
// fixed: chute rows first, because sorter rows and boxes look up their chute in them, then product
// sums, sorter rows, boxes and finally the batch's progress entry.
void CGLQUVSorterController::BuildOrderPlan(const COrderInfo& order)
{
    const std::string& strBatch = order.m_strID;
    m_bIndexDirty = true;
    for (const auto& [strKey, pEntry] : m_ChuteTable)
    {
        auto* p = new CMessage;
        p->SetCommand("ChuteData");
        p->SetStringParam("BatchNo", strBatch);
        p->SetStringParam("ShiwakeKubun", strKey);
        p->SetStringParam("ChuteNo", pEntry != nullptr && !pEntry->m_aTexts.empty()
                                         ? pEntry->m_aTexts[0]
                                         : std::string());
        m_ChuteRows.push_back(p);
    }
    long long nGrand = 0;
    // Adds up the pieces of one kind of section into three sums: by key and product, by key, and
    // over the whole order. The flag chooses whether the group or the destination of a line is the
    // key.
    const auto addProducts = [&](int nKind, bool bByGroup)
    {
        for (CObject* pObject : order.GetSectionList(nKind))
        {
            const auto* pSection = dynamic_cast<const COrderSection*>(pObject);
            if (pSection == nullptr)
                continue;
            for (const std::string& strList : pSection->m_ListIDs)
            {
                if (strList != "PRODUCT_TABLE")
                    continue;
                const CObList* pLines = pSection->FindOrderList(strList);
                if (pLines == nullptr)
                    continue;
                for (CObject* pLineObject : *pLines)
                {
                    const auto* pLine = dynamic_cast<const COrderData*>(pLineObject);
                    if (pLine == nullptr)
                        continue;
                    const std::string& strKey =
                        bByGroup ? pLine->m_strGroup : pLine->m_strDestination;
                    // Sums are kept as text. A new entry is empty and reads as 0, so quantities 5
                    // and 7 give "5" and then "12". The addition is done in 64 bits, and a sum
                    // beyond int range is read back as 2147483647.
                    std::string& strPieces = m_ProductQuantities[strKey][pLine->m_strProductID];
                    strPieces =
                        IntText(TextToInt(strPieces) + static_cast<long long>(pLine->m_nQuantity));
                    std::string& strTotal = m_KeyTotals[strKey];
                    strTotal =
                        IntText(TextToInt(strTotal) + static_cast<long long>(pLine->m_nQuantity));
                    nGrand += pLine->m_nQuantity;
                }
            }
        }
    };
    // Both kinds of section add to the same maps, so a product found under the same key in each
    // ends up in a single sorter row with the joint quantity.
    addProducts(COrderInfo::Option, true);
    addProducts(COrderInfo::Quv, false);
    // One sorter row for each pair of key and product, in the sorted order of the maps and not in
    // the order of the lines.
    for (const auto& [strKey, products] : m_ProductQuantities)
        for (const auto& [strProduct, strPieces] : products)
        {
            auto* p = new CMessage;
            p->SetCommand("SorterData");
            p->SetStringParam("BatchNo", strBatch);
            p->SetStringParam("ID", "hogehoge");
            p->SetStringParam("UntenMode", m_strUntenMode);
            p->SetStringParam("ChuteMode", m_strChuteMode);
            p->SetStringParam("SyouhinCode", strProduct);
            p->SetStringParam("ShiwakeKubun", strKey);
            p->SetIntParam("Suryou", TextToInt(strPieces));
            p->SetStringParam("KenpinKonpouKubun", "1");
            p->SetStringParam("MatomeCount", "1");
            // Every sorter row carries its counter from the start, as a file row does.
            p->SetIntParam("Counter", 0);
            // Finds its chute among the rows added at the top of this method, so it cannot be
            // moved ahead of them.
            JoinChuteRow(p, strKey, m_strChuteMode);
            m_SorterRows.push_back(p);
        }
    // The sums are working data of a single order. Left in place, they would be added to the next
    // order's quantities.
    m_ProductQuantities.clear();
    // An order that applied no section has set no count: one piece a box rather than none.
    const int nPerBox = std::max(1, static_cast<int>(m_nOriconCount));
    for (const auto& [strKey, strTotal] : m_KeyTotals)
    {
        // Takes the first chute row of the class, as JoinChuteRow does, so that boxes and sorter
        // rows of a key agree on the chute. The text stays empty when no row matches.
        std::string strChute;
        for (CMessage* pChute : m_ChuteRows)
            if (pChute->GetStringParam("ShiwakeKubun") == strKey)
            {
                strChute = pChute->GetStringParam("ChuteNo");
                break;
            }
        std::string strId, strRoute;
        // The lookup does not create an entry. All three texts must be present before any is read;
        // otherwise ID and route stay empty and the boxes are still built.
        if (const auto it = m_ChuteTable.find(strKey);
            it != m_ChuteTable.end() && it->second != nullptr && it->second->m_aTexts.size() >= 3)
        {
            strId = it->second->m_aTexts[2];
            strRoute = it->second->m_aTexts[1];
        }
        // Cuts the key's total into boxes, the last one taking the rest: 25 pieces at 10 a box
        // give rows of 10, 10 and 5. A total of zero or less gives no box and no summary.
        for (int nLeft = TextToInt(strTotal); nLeft > 0;)
        {
            const int n = std::min(nLeft, nPerBox);
            auto* p = new CMessage;
            p->SetCommand("ChuteData");
            p->SetStringParam("BatchNo", strBatch);
            p->SetStringParam("ID", strId);
            p->SetStringParam("ChuteNo", strChute);
            p->SetStringParam("ShiwakeKubun", strKey);
            p->SetIntParam("HakoBunkatsuBangou", 1);
            p->SetIntParam("Suryou", n);
            p->SetIntParam("SagyoKubun", 1);
            p->SetStringParam("Route", strRoute);
            m_BatchRows.push_back(p);
            AddToBatchSummary(p, "00", "P1", "A2");
            nLeft -= n;
        }
    }
    m_KeyTotals.clear();
    // Negative quantities summing below zero expect no pieces: the batch is through at once.
    m_Progress[strBatch] = {static_cast<std::uint32_t>(std::max<long long>(nGrand, 0)), 0, 0};
}

// ---- Removal ----

void CGLQUVSorterController::DeleteRows(std::vector<CMessage*>& rows)
{
    // The row indexes and the last route hold plain pointers to rows, so they are invalidated
    // together with the deletion. Any other code that deletes rows has to do the same.
    for (CMessage* p : rows)
        delete p;
    rows.clear();
    m_bIndexDirty = true;
    m_bOnlyBatchKnown = false;
    m_LastRoute = {};
}

// Deletes every row of the batch from the four lists and adds the chutes it used to the caller's
// list. Entries already in that list stay, and a chute is not added twice.
void CGLQUVSorterController::RemoveBatch(const std::string& strBatch,
                                         std::vector<std::string>& chutes)
{
    const auto isBatch = [&](CMessage* p) { return p->GetStringParam("BatchNo") == strBatch; };
    // The chutes are collected first because they are read from the summaries, which the next loop
    // deletes.
    for (CMessage* p : m_BatchSummaries)
        if (isBatch(p))
        {
            const std::string strChute = p->GetStringParam("ChuteNo");
            if (std::find(chutes.begin(), chutes.end(), strChute) == chutes.end())
                chutes.push_back(strChute);
        }
    for (std::vector<CMessage*>* pRows :
         {&m_BatchSummaries, &m_ChuteRows, &m_SorterRows, &m_BatchRows})
    {
        // A partition keeps the rows to delete intact at the end of the list, whereas
        // std::remove_if would leave unspecified pointers there. The stable form keeps the order
        // of the remaining rows, on which the first-match chute lookup and the indexes in list
        // order depend.
        const auto it = std::stable_partition(pRows->begin(), pRows->end(),
                                              [&](CMessage* p) { return !isBatch(p); });
        for (auto at = it; at != pRows->end(); ++at)
            delete *at;
        pRows->erase(it, pRows->end());
    }
    m_bIndexDirty = true;
    m_bOnlyBatchKnown = false;
    m_LastRoute = {};
}

// Empties the rows, the chute table, the sums and the progress entries. The driving mode, the plan
// queue, the active plan, the waiting switches and the request maps are left as they are.
void CGLQUVSorterController::ClearPlanData()
{
    DeleteRows(m_ChuteRows);
    DeleteRows(m_SorterRows);
    DeleteRows(m_BatchRows);
    DeleteRows(m_BatchSummaries);
    m_strChuteMode.clear();
    m_nOriconCount = 0;
    // The table owns its arrays, so they are deleted before the map drops the pointers.
    for (auto& [strKey, p] : m_ChuteTable)
        delete p;
    m_ChuteTable.clear();
    m_Progress.clear();
    m_ProductQuantities.clear();
    m_KeyTotals.clear();
}

// ---- Record ----

namespace
{
// Versions of the sorter controller's record.
enum : int
{
    // Each number stands for all items up to and including its own, and Serialize tests them with
    // "at least". A new item needs the next number and a higher CLASS_VERSION.
    SORTER_V1 = 1,                 // job area and type, stopper type, route mode
    SORTER_V2_BATCHES = 2,         // + driving mode, batch summaries
    SORTER_V3_CASE_SUPPLY = 3,     // + outstanding case supply, batch, plan key, pick
    SORTER_V4_PLAN_QUEUE = 4,      // + plan queue
    SORTER_V5_ACTIVE_PLAN = 5,     // + active plan
    SORTER_V6_TERM_FILTER = 6,     // + terminal filter
    SORTER_V7_WAITS = 7,           // + waiting switches, delay, chute requests
    SORTER_V8_SUPPLY_CHUTES = 8,   // + case supply chutes and state, state
    SORTER_V9_TERMINAL_FULL = 9,   // + full mode, full terminals
    SORTER_V10_CONVEYOR_FULL = 10, // + full conveyors
    SORTER_V11_ALL_CHUTES = 11,    // + activate all chutes
    SORTER_V12_CHUTE_TABLE = 12,   // + container count, chute table, progress
    // + chute mode; written only while the controller holds one, so that a controller without
    // (every record of an older file) is written as version 12 was.
    SORTER_V13_CHUTE_MODE = 13,
};
// Stops the build when the list of versions and the class version are not raised together.
static_assert(static_cast<int>(SORTER_V13_CHUTE_MODE) ==
              static_cast<int>(CGLQUVSorterController::CLASS_VERSION));

// Writes a row list, or adds the rows of the record to the end of the list. Loading does not empty
// the list; Serialize has done so before.
void SerializeRows(CArchive& ar, std::vector<CMessage*>& rows)
{
    if (ar.IsStoring())
    {
        ar.WriteObjectList(rows);
        return;
    }
    // Rows are read into a list of their own, so that a read failing part way can delete what it
    // has created and leave the controller's list untouched.
    std::vector<CMessage*> read;
    try
    {
        ar.ReadOwnedObjectList(read);
    }
    catch (...)
    {
        for (CMessage* p : read)
            delete p;
        throw;
    }
    for (CMessage* p : read)
    {
        // Null references in a record are dropped, so code that walks the lists can use each
        // pointer without a test.
        if (p == nullptr)
            continue;
        if (rows.size() >= MAX_RECORD_ROWS)
        {
            delete p;
            continue;
        }
        rows.push_back(p);
    }
}

} // namespace

// Stores and loads through one sequence of calls, so the order of the statements is the layout of
// the record. Moving one, or inserting one without a version test, makes existing records
// unreadable.
void CGLQUVSorterController::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // Rows are appended and table entries merged by key while loading, so the old plan must go
    // first. It also leaves the items an older record lacks, such as the container count and the
    // progress, empty instead of stale.
    if (ar.IsLoading())
        ClearPlanData();
    // A newer record is refused: its added items would be read as the rows that follow.
    const int nVer = ar.SerializeVersion(
        ar.IsLoading() || !m_strChuteMode.empty() ? CLASS_VERSION : SORTER_V12_CHUTE_TABLE,
        "CGLQUVSorterController");
    // The member holds the current class version, whatever version the record was read or written
    // as. All tests below use nVer.
    m_nVersion = CLASS_VERSION;
    ar.Field(m_strJobArea);
    ar.Field(m_strJobType);
    ar.Field(m_nStopperType);
    ar.Field(m_strRouteMode);
    if (nVer >= SORTER_V2_BATCHES)
    {
        ar.Field(m_strUntenMode);
        SerializeRows(ar, m_BatchSummaries);
    }
    if (nVer >= SORTER_V3_CASE_SUPPLY)
    {
        ar.Field(m_nCaseSupplyOutstanding);
        ar.Field(m_strBatchNo);
        ar.Field(m_strPlanKey);
        ar.Field(m_strPick);
    }
    if (nVer >= SORTER_V4_PLAN_QUEUE)
    {
        if (ar.IsLoading())
            m_PlanQueue.clear();
        ar.StringList(m_PlanQueue);
    }
    ar.Field(nVer, SORTER_V5_ACTIVE_PLAN, m_strActivePlan);
    ar.Field(nVer, SORTER_V6_TERM_FILTER, m_strTermFilter);
    if (nVer >= SORTER_V7_WAITS)
    {
        // The sequence of this list is the sequence in the record. The running delay's two values
        // are not next to the switches: they follow the delay time and the chute requests.
        for (std::int32_t* p : {&m_bWaitRequestsFirst, &m_bWaitBatchFirst, &m_bWaitRequestsSecond,
                                &m_bWaitBatchSecond, &m_bWaitCaseSupply, &m_bDelayEnabled})
            ar.Field(*p);
        ar.Field(m_fDelay);
        SerializeTextMap(ar, m_ChuteRequests);
        ar.Field(m_bDelayRunning);
        ar.Field(m_fDelayRemaining);
    }
    if (nVer >= SORTER_V8_SUPPLY_CHUTES)
    {
        SerializeTextMap(ar, m_CaseSupplyChutes);
        ar.Field(m_nCaseSupplyState);
        ar.Field(m_nState);
    }
    if (nVer >= SORTER_V9_TERMINAL_FULL)
    {
        ar.Field(m_nFullMode);
        SerializeTextMap(ar, m_TerminalFull);
    }
    if (nVer >= SORTER_V10_CONVEYOR_FULL)
        SerializeTextMap(ar, m_ConveyorFull);
    ar.Field(nVer, SORTER_V11_ALL_CHUTES, m_bActivateAllChutes);
    if (nVer >= SORTER_V12_CHUTE_TABLE)
    {
        ar.Field(m_nOriconCount);
        if (ar.IsStoring())
        {
            // Each entry is written as its key followed by its array as an object, which may be
            // null. The reading branch takes them in the same order.
            ar.WriteCount(static_cast<std::uint32_t>(m_ChuteTable.size()));
            for (const auto& [strKey, p] : m_ChuteTable)
            {
                ar << strKey;
                ar.WriteObject(p);
            }
            ar << static_cast<std::int32_t>(m_Progress.size());
            for (const auto& [strKey, a] : m_Progress)
            {
                ar << strKey;
                for (std::uint32_t n : a)
                    ar << n;
            }
        }
        else
        {
            const std::uint32_t nTable = ar.ReadCount();
            ar.CheckCount(nTable, 1 + 2); // a key and a reference at least
            for (std::uint32_t i = 0; i < nTable; ++i)
            {
                std::string strKey;
                ar >> strKey;
                auto* p = static_cast<CStringArray*>(ar.ReadObject(RUNTIME_CLASS(CStringArray)));
                // The array now belongs to the chute table, which deletes it in ClearPlanData, so
                // the archive has to be told that it is no longer the owner.
                if (p != nullptr)
                    ar.ClaimOwnership(p);
                // When a record holds the same key twice, the earlier array is deleted and the
                // later one stays.
                CStringArray*& pSlot = m_ChuteTable[strKey];
                delete pSlot;
                pSlot = p;
            }
            // The progress count is stored as a signed number, unlike the table's count. It is
            // tested for a negative value before the cast, which would turn -1 into 4294967295.
            std::int32_t nProgress = 0;
            ar >> nProgress;
            if (nProgress < 0)
                throw CArchiveException(CArchiveException::badIndex,
                                        "CGLQUVSorterController: negative progress count");
            ar.CheckCount(static_cast<std::uint32_t>(nProgress), 1 + 3 * 4); // a key, three counts
            for (std::int32_t i = 0; i < nProgress; ++i)
            {
                std::string strKey;
                ar >> strKey;
                // The three counts are read into a local array, so an entry reaches the map only
                // once it has been read whole.
                std::array<std::uint32_t, 3> a{};
                for (std::uint32_t& n : a)
                    ar >> n;
                m_Progress[strKey] = a;
            }
        }
    }
    // An order that names no chute mode routes by the one in hand: the reopened model keeps it.
    ar.Field(nVer, SORTER_V13_CHUTE_MODE, m_strChuteMode);
    // These three lists end the record in every version, after all versioned items, and have no
    // version test of their own.
    SerializeRows(ar, m_ChuteRows);
    SerializeRows(ar, m_SorterRows);
    SerializeRows(ar, m_BatchRows);
    // The lists now hold new row objects, so indexes, cached answer and last route from before the
    // loading must not be used again.
    m_bIndexDirty = true;
    m_bOnlyBatchKnown = false;
    m_LastRoute = {};
}
