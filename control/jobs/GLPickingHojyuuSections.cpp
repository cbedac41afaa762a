// The picking-and-replenishment manager's sub-command sections: splitting and reading a
// sectioned command file, the picking and delivery records of a job's rows, the expansion of a
// section's template lines into command list 1 and the report that a picking is complete.
#include "control/DepalRule.h"
#include "control/jobs/GLBypassPickingJM.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/JobRecords.h"
#include "data/LabelRecords.h"
#include "data/PickingRecords.h"
#include "devices/storage/GLKarioki.h"
#include "elements/ElementDocServices.h"
#include "instructions/CommandSignatures.h"
#include "kernel/LogText.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TextLine.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/Safeguards.h"

namespace
{
// A sectioned command file is a job manager's command file: some thousand lines of commands.
constexpr std::uint64_t kMaxSectionFileBytes = std::uint64_t{64} << 20;

// Template lines carry these names literally. @@BFRecord is also the start of @@BFRecordData, so
// the expansion compares the list names whole and tests only @@BFRecordData and @@BFPOS_ as
// prefixes.
const char* const kPickingInfoList = "@@PickingInfoList";
const char* const kDeliverInfoList = "@@DeliverInfoList";
const char* const kRecordList = "@@RecordList";
const char* const kBFRecord = "@@BFRecord";
const char* const kBFRecordData = "@@BFRecordData";
const char* const kBFPosPrefix = "@@BFPOS_";

bool Mentions(const std::string& strText, const char* pszPart)
{
    return strText.find(pszPart) != std::string::npos;
}

// Works in place. The tail is cut before the head so that nFirst still points at the right
// character: " a b " becomes " a b" and then "a b". Text of blanks only becomes empty.
void Trim(std::string& str)
{
    const std::size_t nFirst = str.find_first_not_of(" \t\r\n");
    if (nFirst == std::string::npos)
    {
        str.clear();
        return;
    }
    str.erase(str.find_last_not_of(" \t\r\n") + 1);
    str.erase(0, nFirst);
}
} // namespace

// ---- Sections ----

bool CGLPickingHojyuuJM::IsSectionLine(std::string& strLine)
{
    // The caller's string is trimmed whether or not it is a section line, so a caller that needs
    // the original text passes a copy. The size test keeps front() and back() off an empty string
    // and stops a lone "[" from counting; "[]" does count.
    Trim(strLine);
    return strLine.size() >= 2 && strLine.front() == '[' && strLine.back() == ']';
}

// Sections are assigned by their order in the file, not by their names. With "[A]", "x", "[B]",
// slot 0 is named "[A]" and holds "x", slot 1 is named "[B]" and holds nothing, and later slots
// get an empty name and no lines. Sections beyond SECTION_COUNT are ignored.
void CGLPickingHojyuuJM::SplitSubcommandSections(const CTextList& lines)
{
    std::size_t i = 0;
    std::string strCurrent;
    // Lines before the first section line are not kept.
    for (; i < lines.size(); ++i)
    {
        std::string strLine = lines[i];
        if (IsSectionLine(strLine))
        {
            strCurrent = strLine;
            ++i;
            break;
        }
    }
    for (std::size_t n = 0; n < SECTION_COUNT; ++n)
    {
        m_alstSubcommand[n].clear();
        // The heading that ended the previous slot names this one. It is cleared at once, so a
        // slot reached after the last line stays unnamed.
        m_astrSubcommandName[n] = strCurrent;
        strCurrent.clear();
        for (; i < lines.size(); ++i)
        {
            std::string strLine = lines[i];
            if (IsSectionLine(strLine))
            {
                strCurrent = strLine;
                // Stepping past the heading before the break lets the next slot start at its first
                // template line. The index is shared by all the loops, so each line is looked at
                // once.
                ++i;
                break;
            }
            if (Mentions(strLine, kPickingInfoList))
                m_abUsesPickingInfo[n] = 1;
            if (Mentions(strLine, kDeliverInfoList))
                m_abUsesDeliverInfo[n] = 1;
            if (Mentions(strLine, kRecordList))
                m_abUsesRecordList[n] = 1;
            // The stored line is already trimmed, because IsSectionLine worked on this copy. It is
            // moved out, so the searches for list names have to come first.
            m_alstSubcommand[n].push_back(std::move(strLine));
        }
    }
}

// Judges by lines, not by names: a file of headings with nothing under them counts as having no
// subcommands.
bool CGLPickingHojyuuJM::HasNoSubcommands()
{
    return std::all_of(m_alstSubcommand.begin(), m_alstSubcommand.end(),
                       [](const CTextList& section) { return section.empty(); });
}

// On a file that cannot be read, commands and extra keep their old content. When a line is refused
// part way, they hold what was gathered up to that line, so a caller must not use them after
// false.
bool CGLPickingHojyuuJM::ReadSectionedCommandFile(const std::string& strFile, CTextList& commands,
                                                  CTextList& extra, int nList)
{
    // Only a regular file within the limit is read; a pipe or a device is refused unopened. A
    // regular file that cannot be read whole (too large, failing part way) is a read error.
    std::string strBytes;
    if (strFile.empty() || !qpath::ReadWholeFile(strFile, strBytes, nullptr, kMaxSectionFileBytes))
    {
        // The error_code form keeps the test from throwing. A path that is missing or cannot be
        // queried gives false and is reported as not specified rather than as a read error.
        std::error_code ec;
        if (!strFile.empty() && std::filesystem::is_regular_file(strFile, ec))
            TraceText(qtext::Format("%s file read error occurred.", strFile.c_str()), 1, 7);
        else
            TraceText(LogTextNotSpecified(strFile), 1, 5);
        return false;
    }
    std::istringstream file(strBytes);
    commands.clear();
    extra.clear();
    m_nCommentLineMark = 0;
    std::string strLine;
    while (GetTextLine(file, strLine))
    {
        // The line break goes with the line (a last line without one keeps its last
        // character). A line is read whole however long, as a command file's lines are: cut at
        // a fixed length, a long command would lose its end or run on as a command of its own.
        std::string strComment;
        // True means the line is dealt with and nothing of it is left to run as a command.
        // Otherwise strComment holds any comment that followed the command, and it is recorded
        // only after the command has been added.
        if (SplitLineComment(strLine, commands, extra, strComment))
            continue;
        if (HandleDefineParameterProperty(strLine, extra, nList) ||
            HandleDefineConnectionName(strLine, extra, nList))
            continue;
        if (strLine.find_first_not_of(" \t") == std::string::npos)
            continue;
        // The test runs on a copy since it trims its argument, while the command list keeps the
        // line as it was read. Headings are taken out here because they have no command signature
        // and would be refused below.
        std::string strSection = strLine;
        if (IsSectionLine(strSection))
        {
            commands.push_back(strLine);
            if (!strComment.empty())
                RecordTrailingComment(strComment, commands, extra);
            continue;
        }
        std::string strKeyword;
        std::vector<std::string> args;
        // A line that cannot be split, or that has no keyword, ends the whole reading; lines after
        // it are not looked at.
        if (!SplitCommandAndArgs(strLine, ",", strKeyword, args) || strKeyword.empty())
            return false;
        if (FindCommandSignature(strKeyword) == nullptr)
        {
            const std::string strMessage = LogTextCommandError(strLine);
            TraceText(strMessage, 1, 10);
            ShowMessageBox(strMessage);
            // The file is not listed as a gathered name: no list of such names is kept, since
            // nothing would read it.
            return false;
        }
        CheckLineVariables(args);
        commands.push_back(strLine);
        if (!strComment.empty())
            RecordTrailingComment(strComment, commands, extra);
    }
    return true;
}

// ---- Picking and delivery records ----

void CGLPickingHojyuuJM::CollectPickingInfo(const CRowList& records, CObList& out)
{
    // The new records belong to the out list and must be freed or handed on by the caller. Null
    // rows are passed over, which lets the section expansion call this with a null record.
    for (const CStringArray* pRow : records)
    {
        if (pRow == nullptr)
            continue;
        const CStringArray& row = *pRow;
        CPickingInfo values;
        values.Clear();
        values.m_strLocation = Field(row, FIELD_LOCATION);
        values.m_strProductCode = Field(row, FIELD_PRODUCT);
        values.m_nPickingCount = qtext::Atoi(Field(row, FIELD_PIECES));
        values.m_nStockCount = 0;
        values.m_nOuterCount = qtext::Atoi(Field(row, FIELD_OUTER));
        values.m_strCaseID = Field(row, FIELD_CONTAINER);
        // A time beyond a 32-bit count (or no number at all) from a damaged row is held at the
        // range's end rather than converted past it.
        const double dTime = qtext::Atof(Field(row, FIELD_PICKING_TIME));
        // The finite test comes first because clamping does not remove a NaN, and converting one
        // to an integer is undefined. Both limits are exact as doubles, so the cast stays in
        // range: 12.7 gives 12, 3e9 gives 2147483647, and an infinite value gives 0.
        values.m_nPickingTime =
            std::isfinite(dTime)
                ? static_cast<std::int32_t>(std::clamp(dTime, -2147483648.0, 2147483647.0))
                : 0;
        values.m_strKubun1 = Field(row, FIELD_KUBUN1);
        // The second and third kubun are reached by counting on from the first, so the three field
        // numbers must stay consecutive.
        values.m_strKubun2 = Field(row, FIELD_KUBUN1 + 1);
        values.m_strKubun3 = Field(row, FIELD_KUBUN1 + 2);
        values.m_strShiwakeCode = Field(row, FIELD_SHIWAKE);
        auto* pInfo = new CPickingInfo;
        pInfo->Clear();
        pInfo->SetFields(std::string(), values);
        out.AddTail(pInfo);
    }
}

// Unlike the picking records, these are added at the head, so rows 1, 2, 3 end up as 3, 2, 1. The
// caller owns the records here too.
void CGLPickingHojyuuJM::CollectDeliverInfo(const CRowList& records, CObList& out)
{
    for (const CStringArray* pRow : records)
    {
        if (pRow == nullptr)
            continue;
        const CStringArray& row = *pRow;
        // A row too short for the container, product or counts makes no delivery record.
        const std::size_t nSize = row.m_aTexts.size();
        static const int kNeeded[] = {FIELD_CONTAINER, FIELD_PRODUCT, FIELD_PIECES, FIELD_OUTER};
        const bool bLongEnough =
            std::all_of(std::begin(kNeeded), std::end(kNeeded),
                        [&](int nField)
                        {
                            // A field without a column fails the test just as a short row does. If
                            // the container is in column 9, a row of 9 texts ends at column 8 and
                            // is skipped. The other fields read below are not part of the test.
                            const int nColumn = ColumnOf(nField);
                            return nColumn >= 0 && static_cast<std::size_t>(nColumn) < nSize;
                        });
        if (!bLongEnough)
            continue;
        auto* pInfo = new CDeliveryInfo;
        pInfo->Set(Field(row, FIELD_LOCATION), Field(row, FIELD_LOCATION_B), std::string(),
                   Field(row, FIELD_PRODUCT), qtext::Atoi(Field(row, FIELD_PIECES)), 0,
                   qtext::Atoi(Field(row, FIELD_OUTER)), Field(row, FIELD_CONTAINER),
                   Field(row, FIELD_KUBUN1), Field(row, FIELD_KUBUN1 + 1),
                   Field(row, FIELD_KUBUN1 + 2), Field(row, FIELD_SYUUKEI));
        out.AddHead(pInfo);
    }
}

// ---- Expansion ----

namespace
{
// The value of one of the list names: the base name of the worker variables.
const std::string& ListBaseName(const std::map<std::string, std::string>& table,
                                const std::string& strName, const std::string& strDefault)
{
    // An entry with an empty value counts as absent. The result refers to the map's value or to
    // strDefault itself, so the default must outlive its use; the callers pass members.
    const auto it = table.find(strName);
    return it != table.end() && !it->second.empty() ? it->second : strDefault;
}
} // namespace

// Rewrites one template line for the current step and adds the result to the command list. False
// is returned before anything is added or handed over, so the caller can then add the template
// line unchanged without doubling it.
bool CGLPickingHojyuuJM::ExpandSubcommandLine(const std::string& strLine,
                                              const CRowList& jobRecords,
                                              const CStringArray* pRecord, CObList& picking,
                                              CObList& deliver, CGLElement* pWorker, SGiven& given,
                                              const CRowList& oneRecord)
{
    std::string C;
    std::vector<std::string> A;
    if (!SplitCommandAndArgs(strLine, ",", C, A))
        return false;
    // The step number ends each worker variable name, which keeps the variables of one record
    // apart from those of the next. Lines expanded under the same step share their names and so
    // refer to the same variables.
    const std::string strStep = std::to_string(m_nStepNo);
    auto baseOf = [this](const std::string& strName) -> const std::string&
    {
        if (strName == kPickingInfoList)
            return ListBaseName(m_SystemVariables, strName, m_strPickingInfoListVar);
        if (strName == kDeliverInfoList)
            return ListBaseName(m_SystemVariables, strName, m_strDeliverInfoListVar);
        if (strName == kRecordList)
            return ListBaseName(m_SystemVariables, strName, m_strRecordListVar);
        if (strName == kBFRecord)
            return ListBaseName(m_SystemVariables, strName, m_strBFRecordVar);
        return ListBaseName(m_SystemVariables, kBFRecordData, m_strBFRecordDataVar);
    };
    static const CStringArray kNoRow;
    // A null record is read as a row without texts, so the code below needs no further null tests.
    const CStringArray& record = pRecord != nullptr ? *pRecord : kNoRow;

    // This command is resolved now instead of being passed on: the text is read from the record
    // and a command that sets a variable takes its place. With base name "Data", step 2, column 4,
    // type INT and target @@BFRecordData1, the line becomes SET_INT_VALUE,Data1_2, followed by the
    // quoted text of column 4.
    if (C == "GET_BATCH_RECORD_DATA")
    {
        if (A.size() < 4 || A[0] != kBFRecord)
            return false;
        // The column may be given as a plain number or as a field variable. When the variable is
        // recognised, its field is mapped through ColumnOf and replaces the number.
        int nColumn = qtext::Atoi(A[1]);
        const int nPosition = CGLJobManager::RecordFieldOfVariable(A[1]);
        if (nPosition >= 0)
            nColumn = ColumnOf(nPosition);
        std::string V;
        if (A[3] == kPickingInfoList || A[3] == kDeliverInfoList || A[3] == kRecordList)
            V = baseOf(A[3]) + "_" + strStep;
        else if (A[3].rfind(kBFRecordData, 0) == 0)
            V = baseOf(kBFRecordData) + A[3].substr(14) + "_" + strStep;
        // The record's text is one argument whatever it holds.
        const std::string strValue = CGLBypassPickingJM::QuoteField(Column(record, nColumn));
        std::string strOut;
        if (A[2] == "STRING")
            strOut = "SET_VALUE," + V + "," + strValue;
        else if (A[2] == "INT")
            strOut = "SET_INT_VALUE," + V + "," + strValue;
        else if (A[2] == "FLOAT")
            strOut = "SET_FLOAT_VALUE," + V + "," + strValue;
        else if (A[2] == "BOOL")
            strOut = "SET_BOOL_VALUE," + V + "," + strValue;
        m_CommandList[0].push_back(std::move(strOut));
        return true;
    }

    // The cast gives null for a null worker or one of another type. The line is still written
    // then, but the lists have no taker and are freed instead.
    auto* pMan = dynamic_cast<CGLInstructionListMan*>(pWorker);
    std::string strOut = C;
    for (const std::string& a : A)
    {
        std::string N;
        const bool bList =
            a == kPickingInfoList || a == kDeliverInfoList || a == kBFRecord || a == kRecordList;
        if (bList)
        {
            // The name is worked out at each mention, not just the first, because later mentions
            // must refer to the variable that the first one filled.
            N = baseOf(a) + strStep;
            strOut += "," + N;
        }
        else if (a.rfind(kBFRecordData, 0) == 0)
        {
            // 14 is the length of "@@BFRecordData", so whatever follows the name is kept as a
            // suffix. With base "Data" and step 3, "@@BFRecordData2" becomes "Data2_3".
            N = baseOf(kBFRecordData) + a.substr(14) + "_" + strStep;
            strOut += "," + N;
        }
        else if (a.size() >= 7 && a.rfind(kBFPosPrefix, 0) == 0)
        {
            // A field variable is replaced by the number of the column that holds the field, so
            // the written command carries a plain index.
            const int nPosition = CGLJobManager::RecordFieldOfVariable(a);
            if (nPosition >= 0)
                strOut += "," + std::to_string(ColumnOf(nPosition));
        }
        else
            strOut += "," + a;
        // Each list goes to the worker once per expansion of a section.
        if (a == kPickingInfoList && !given.bPicking)
        {
            // The pointers move to a new list and the old one is emptied, so each record has a
            // single owner. RemoveAll must only let go of the pointers here, not delete the
            // objects. The flag is set even without a list worker, since the records are then
            // already freed.
            auto* pList = new CObList;
            pList->m_aObjects = picking.m_aObjects;
            picking.RemoveAll();
            given.bPicking = true;
            if (pMan != nullptr)
                pMan->SetListVariable(N, pList);
            else
                DeleteObjectTree(pList);
        }
        else if (a == kDeliverInfoList && !given.bDeliver)
        {
            auto* pList = new CObList;
            pList->m_aObjects = deliver.m_aObjects;
            deliver.RemoveAll();
            given.bDeliver = true;
            if (pMan != nullptr)
                pMan->SetListVariable(N, pList);
            else
                DeleteObjectTree(pList);
        }
        else if (a == kRecordList && !given.bRecordList)
        {
            given.bRecordList = true;
            if (pMan != nullptr)
            {
                // The rows themselves stay with the job, so the worker gets its own copy of each
                // text array. Null rows are left out, so the worker's list can be shorter than the
                // job's.
                auto* pList = new CObList;
                for (const CStringArray* pRow : jobRecords)
                    if (pRow != nullptr)
                    {
                        auto* pCopy = new CStringArray;
                        pCopy->m_aTexts = pRow->m_aTexts;
                        pList->AddTail(pCopy);
                    }
                pMan->SetListVariable(N, pList);
            }
        }
        else if (a == kBFRecord && !given.bRecord)
        {
            given.bRecord = true;
            if (pMan != nullptr)
            {
                // The work text and batch ID are filled into a copy, leaving the job's own row as
                // it was.
                auto* pCopy = new CStringArray;
                pCopy->m_aTexts = record.m_aTexts;
                const int nBatch = ColumnOf(FIELD_BATCH_ID);
                // The row is lengthened up to the batch ID column before anything is written. With
                // that column at 20, a row of 15 texts grows to 21, the new ones empty. The index
                // used for the batch ID further down relies on this.
                if (nBatch >= 0 && pCopy->m_aTexts.size() < static_cast<std::size_t>(nBatch) + 1)
                    pCopy->m_aTexts.resize(static_cast<std::size_t>(nBatch) + 1);
                const int nWork = ColumnOf(FIELD_WORK_TEXT);
                // This replaces whatever text was there, but only if the row reaches the column;
                // the lengthening above can make it do so. The batch ID, in contrast, is filled in
                // only where the row has none.
                if (nWork >= 0 && static_cast<std::size_t>(nWork) < pCopy->m_aTexts.size())
                    pCopy->m_aTexts[static_cast<std::size_t>(nWork)] = m_strWorkText;
                if (nBatch >= 0 && pCopy->m_aTexts[static_cast<std::size_t>(nBatch)].empty())
                    pCopy->m_aTexts[static_cast<std::size_t>(nBatch)] = m_strCurrentBatchID;
                pMan->SetListVariable(N, pCopy);
            }
        }
    }
    (void)oneRecord;
    m_CommandList[0].push_back(std::move(strOut));
    return true;
}

// Expands a section for one record under the present step number, without advancing it. The
// collected records need no cleanup here because the expansion hands them over or deletes them.
void CGLPickingHojyuuJM::ExpandSubcommandSection(int n, const CRowList& jobRecords,
                                                 const CStringArray* pRecord, CGLElement* pWorker)
{
    CObList picking, deliver;
    // The cast is needed only because a row list holds non-const pointers; the collecting methods
    // just read the row.
    const CRowList one = {const_cast<CStringArray*>(pRecord)};
    CollectPickingInfo(one, picking);
    CollectDeliverInfo(one, deliver);
    ExpandSubcommandSectionWith(n, jobRecords, pRecord, picking, deliver, pWorker);
}

void CGLPickingHojyuuJM::ExpandSubcommandSectionWith(int n, const CRowList& jobRecords,
                                                     const CStringArray* pRecord, CObList& picking,
                                                     CObList& deliver, CGLElement* pWorker)
{
    // Outside both modes the expanded lines stay in the command list for the caller, and nothing
    // else changes.
    ExpandSubcommandSectionQuiet(n, jobRecords, pRecord, picking, deliver, pWorker);
    if (m_bContinuousMode == 0 && m_bWaitForSorterData == 0)
        return;
    // The lines of a multi-job hand-out are kept as instructions until the last job is built.
    SetCurrentRecordFields(pRecord);
    RefreshSystemVariables(pWorker);
    AppendCommandLines(1, false, false);
    // The plain lines are saved before the list is cleared. Without the clearing, the next
    // section's expansion would add to these lines and they would be processed a second time.
    CopyLineList(m_lstExtraLines, m_CommandList[0]);
    m_CommandList[0].clear();
}

void CGLPickingHojyuuJM::ExpandSubcommandSectionQuiet(int n, const CRowList& jobRecords,
                                                      const CStringArray* pRecord, CObList& picking,
                                                      CObList& deliver, CGLElement* pWorker)
{
    // One set of flags serves the whole section, so a list named in several lines is handed over
    // at its first mention only.
    SGiven given;
    if (n >= 0 && n < SECTION_COUNT)
    {
        // A section number out of range adds no lines, but the collected records are still
        // released below.
        const CRowList one = {const_cast<CStringArray*>(pRecord)};
        for (const std::string& strLine : m_alstSubcommand[static_cast<std::size_t>(n)])
            if (!ExpandSubcommandLine(strLine, jobRecords, pRecord, picking, deliver, pWorker,
                                      given, one))
                m_CommandList[0].push_back(strLine);
    }
    // Records that no worker variable took are dropped with the expansion.
    if (!given.bPicking)
        DeleteObListObjects(picking);
    // Tested apart from the picking records, as a section may name one list and not the other.
    // After this, both of the caller's lists are empty whichever path was taken.
    if (!given.bDeliver)
        DeleteObListObjects(deliver);
}

void CGLPickingHojyuuJM::ExpandSectionForEachRecord(const CRowList& jobRecords, int n,
                                                    CGLElement* pWorker)
{
    // In continuous mode, or while waiting for sorter data, each record's lines are turned into
    // instructions before the next record is expanded.
    ExpandSectionPerRecord(jobRecords, n, pWorker, false);
}

void CGLPickingHojyuuJM::ExpandSectionForEachRecordQuiet(const CRowList& jobRecords, int n,
                                                         CGLElement* pWorker)
{
    // Here the lines of all records gather in the command list in row order, whatever the mode,
    // and the current record's fields are not set.
    ExpandSectionPerRecord(jobRecords, n, pWorker, true);
}

void CGLPickingHojyuuJM::ExpandSectionPerRecord(const CRowList& jobRecords, int n,
                                                CGLElement* pWorker, bool bQuiet)
{
    for (CStringArray* pRecord : jobRecords)
    {
        // The step advances before each record, null ones included, so no two records share
        // variable names. Starting from 4, three records are expanded as steps 5, 6 and 7.
        ++m_nStepNo;
        CObList picking, deliver;
        const CRowList one = {pRecord};
        CollectPickingInfo(one, picking);
        CollectDeliverInfo(one, deliver);
        if (bQuiet)
            ExpandSubcommandSectionQuiet(n, jobRecords, pRecord, picking, deliver, pWorker);
        else
            ExpandSubcommandSectionWith(n, jobRecords, pRecord, picking, deliver, pWorker);
    }
}

// A field whose column is missing from the row keeps the member's earlier value, and a null record
// changes nothing at all.
void CGLPickingHojyuuJM::SetCurrentRecordFields(const CStringArray* pRecord)
{
    if (pRecord == nullptr)
        return;
    const std::size_t nSize = pRecord->m_aTexts.size();
    auto copy = [&](int nField, std::string& strValue)
    {
        const int nColumn = ColumnOf(nField);
        if (nColumn >= 0 && static_cast<std::size_t>(nColumn) < nSize)
            strValue = pRecord->m_aTexts[static_cast<std::size_t>(nColumn)];
    };
    copy(FIELD_REQUESTER, m_strJobRequestDeviceName);
    copy(FIELD_SECOND_TEXT, m_strLocation);
    copy(FIELD_LOAD, m_strTrueRequestDeviceName);
    copy(FIELD_LOAD_SECOND_TEXT, m_strReserveDeviceName1);
    copy(FIELD_ARRIVAL_FORM, m_strPickupChildLevel);
    copy(FIELD_BATCH_ID, m_strBatchIDVar);
    // The load named by the true requester gives the codes, destination and box sizes.
    TakeLoadTextsFromElement(m_strTrueRequestDeviceName);
    // Both lookups go by the true requester's name, so they must follow the copy of FIELD_LOAD
    // above. If the row lacks that column, they use the name already held.
    TakeBoxMeasuresFromElement(m_strTrueRequestDeviceName);
}

void CGLPickingHojyuuJM::CopyLineList(CTextList& to, const CTextList& from)
{
    // Appends to what is there. The two lists must be different ones, since a vector cannot insert
    // a range of itself.
    to.insert(to.end(), from.begin(), from.end());
}

// ---- Picking complete ----

void CGLPickingHojyuuJM::ReportPickingComplete(const std::string& strStation,
                                               const std::string& strContainer,
                                               const std::string& strJobKey)
{
    // The job is struck off its container first. When nothing was removed, as with a repeated
    // report or an unknown job, the method stops, so one completion is not registered twice.
    if (m_tblKeyToJobsDone->RemoveValue(strContainer, strJobKey) == 0)
        return;
    std::vector<std::string> left;
    // Jobs still listed mean the container is not finished. With jobs A and B open, the report for
    // A ends here and the report for B goes on to the station.
    if (m_tblKeyToJobsDone->Lookup(strContainer, left))
        return;
    // A name that is not found, or that belongs to another kind of element, registers nothing; the
    // job stays struck off all the same.
    if (auto* pStation = dynamic_cast<CGLKarioki*>(FindNamedElement(strStation)))
        pStation->RegisterReturn(strContainer, m_strName);
}
