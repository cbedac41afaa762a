// Commands on the model's database: look a field up, run a query of the job's own, step to the
// value after or before another, change a field. Each command opens its own query and closes it
// before it ends, so no cursor survives from one line to the next.
#include "document/QoremuDoc.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/AdoDataLink.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
constexpr int MAX_STATEMENT_PARAMS = 10;

// The open query of one command; closed on every way out, a failure among them.
class CQueryScope
{
public:
    explicit CQueryScope(CAdoDataLink& link) : m_Link(link) {}
    ~CQueryScope() { m_Link.CloseQuery(); }
    CQueryScope(const CQueryScope&) = delete;
    CQueryScope& operator=(const CQueryScope&) = delete;

private:
    CAdoDataLink& m_Link;
};

// Fails the command with the database's own reason, named after the operation that failed, so
// that the report of the line says why (the common text alone does not).
[[noreturn]] void FailDatabaseCommand(CGLInstructionListMan& worker, const char* pszOperation,
                                      const std::string& strDescription)
{
    worker.SetLineFailureReason(std::string(pszOperation) + ": " + strDescription);
    FailCommand();
}

// The database link when the model uses its database; a command fails without one.
CAdoDataLink& DatabaseOf(CGLInstructionListMan& worker)
{
    auto* pDoc = DocumentOf(&worker);
    if (pDoc == nullptr || pDoc->GetUseDatabase() != 1)
        FailCommand();
    return pDoc->GetDataLink();
}

// Turns the job's statement, written as a format with "%s" for each parameter, into one whose
// parameters are bound: each "%s" takes the next of the parameter texts, "%%" gives a "%" and
// takes none. Inside a quoted text the parameter is joined to the text around it, so '%s' and
// 'A-%s' still mean the text the job wrote. The values never become statement text, so no value
// can change what the statement does. False for a conversion other than these two.
bool MakeBoundStatement(const std::string& strFormat,
                        const std::array<std::string, MAX_STATEMENT_PARAMS>& aParams,
                        std::string& strSql, std::vector<std::string>& aBound)
{
    strSql.clear();
    aBound.clear();
    bool bInText = false;
    for (std::size_t i = 0; i < strFormat.size(); ++i)
    {
        const char ch = strFormat[i];
        if (ch == '\'')
            bInText = !bInText; // a doubled quote inside a text leaves and re-enters it
        if (ch != '%')
        {
            strSql += ch;
            continue;
        }
        const char chNext = i + 1 < strFormat.size() ? strFormat[i + 1] : '\0';
        if (chNext == '%')
            strSql += '%';
        else if (chNext == 's')
        {
            strSql += bInText ? "' || ? || '" : "?";
            aBound.push_back(aBound.size() < aParams.size() ? aParams[aBound.size()]
                                                            : std::string());
        }
        else
            return false;
        ++i;
    }
    return true;
}

// The statement forms: the job's SQL with as many parameter arguments as it has "%" signs.
bool OpenStatement(CGLInstructionListMan& worker, CAdoDataLink& link, const CMessage& line)
{
    const std::string strFormat = worker.GetArgString(line, "SQL", 0);
    std::size_t nPercent = 0;
    for (char ch : strFormat)
        nPercent += ch == '%' ? 1 : 0;
    std::array<std::string, MAX_STATEMENT_PARAMS> aParams;
    for (std::size_t j = 0; j < nPercent && j < aParams.size(); ++j)
        aParams[j] = worker.GetArgString(line, "varParm" + std::to_string(j), 0);
    std::string strSql;
    std::vector<std::string> aBound;
    return MakeBoundStatement(strFormat, aParams, strSql, aBound) && link.OpenQuery(strSql, aBound);
}

bool OpenTable(CGLInstructionListMan& worker, CAdoDataLink& link, const CMessage& line)
{
    return link.OpenTable(worker.GetArgString(line, "TableName", 0));
}

constexpr const char* kOpenRecordset = "CAdoRecordset::OpenRecordset";
constexpr const char* kGetValue = "CAdoRecordset::GetValue ver2.0";
constexpr const char* kFindFirst = "CAdoRecordset::FindFirst";

// Fails the command that could make no search condition from the field in the first record (the
// cursor stands on it): the field could not be read, or the search had no condition to go by.
[[noreturn]] void FailNoCondition(CGLInstructionListMan& worker, const CAdoDataLink& link,
                                  const std::string& strField)
{
    const CAdoRecordset* pSet = link.GetRecordset();
    SAdoValue value;
    if (pSet == nullptr || pSet->GetRecordCount() == 0)
        FailDatabaseCommand(worker, kGetValue, "the query has no record");
    if (!pSet->GetValue(strField, value))
        FailDatabaseCommand(worker, kGetValue, "no field " + strField + " in the query");
    FailDatabaseCommand(worker, kFindFirst,
                        "no condition on the field " + strField + " can be made of the value");
}

// Makes the search condition from the field's kind in the first record. False (a database
// error) when the query has no record, the field is unknown, its kind has no condition form, or
// the value is no literal of that kind (a text for a number field).
bool MakeConditionFromFirst(CAdoDataLink& link, const std::string& strField,
                            const std::string& strValue)
{
    CAdoRecordset* pSet = link.GetRecordset();
    SAdoValue value;
    if (pSet == nullptr || !pSet->MoveFirst() || !pSet->GetValue(strField, value))
        return false;
    link.MakeCondition(strField, strValue);
    return pSet->IsCriteriaUsable();
}

// The integer a text begins with (after blanks, with a sign), 0 when it begins with none.
long long LeadingInteger(const std::string& strText)
{
    const long long n = std::strtoll(strText.c_str(), nullptr, 10);
    return n < INT_MIN ? INT_MIN : (n > INT_MAX ? INT_MAX : n);
}

void QueryDb(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strInField = worker.GetArgString(line, "InField", 0);
    const std::string strInData = worker.GetArgString(line, "InData", 0);
    const std::string strOutField = worker.GetArgString(line, "OutField", 0);
    CAdoDataLink& link = DatabaseOf(worker);
    std::string strResult;
    {
        CQueryScope scope(link);
        if (!OpenTable(worker, link, line))
            FailDatabaseCommand(worker, kOpenRecordset, link.GetErrorText());
        // The first matching record gives the result; errors end the look-up with what it has
        // reached.
        strResult = link.LookupValue(strInField, strInData, strOutField);
    }
    worker.SetStringVariable(line, "OutData", strResult);
}

void QueryDbBySql(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strOutField = worker.GetArgString(line, "OutField", 0);
    CAdoDataLink& link = DatabaseOf(worker);
    std::string strResult;
    {
        CQueryScope scope(link);
        if (!OpenStatement(worker, link, line))
            FailDatabaseCommand(worker, kOpenRecordset, link.GetErrorText());
        strResult = link.GetFirstValue(strOutField);
    }
    worker.SetStringVariable(line, "OutData", strResult);
}

// QUERY_DB_NEXT_DATA and QUERY_DB_PREV_DATA, over a table or over the job's statement. In the
// number form the value is the matching record's own field (the searched number as the database
// writes it); in the record form it is the field of the record after (before) the match.
void StepData(CInstructionCommandTable& table, CMessage& line, bool bStatement, bool bNext)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strField = worker.GetArgString(line, "Field", 0);
    const std::string strCurrent = worker.GetArgString(line, "CurrentData", 0);
    const bool bNumber = qtext::ToLower(worker.GetArgString(line, "Option", 0)) == "asnumber";
    const std::string strSearch =
        bNumber ? std::to_string(LeadingInteger(strCurrent) + (bNext ? 1 : -1)) : strCurrent;
    CAdoDataLink& link = DatabaseOf(worker);
    std::string strValue;
    bool bFound = false;
    {
        CQueryScope scope(link);
        if (!(bStatement ? OpenStatement(worker, link, line) : OpenTable(worker, link, line)))
            FailDatabaseCommand(worker, kOpenRecordset, link.GetErrorText());
        if (!MakeConditionFromFirst(link, strField, strSearch))
            FailNoCondition(worker, link, strField);
        CAdoRecordset& set = *link.GetRecordset();
        set.MoveFirst();
        bFound = set.FindFirst();
        while (!set.IsEOF() && !set.IsBOF())
        {
            if (!bNumber)
                bNext ? set.MoveNext() : set.MovePrevious();
            strValue = link.GetFieldText(strField);
            if (!bNumber && !bNext)
                set.MoveNext(); // back onto the match, so the next search starts behind it
            // A search from behind the last record is a database error.
            if (set.FindNext() != 0)
                FailDatabaseCommand(worker, "CAdoRecordset::FindNext",
                                    "the search starts behind the last record");
        }
    }
    worker.SetConditionResult(bFound);
    if (bFound)
        worker.SetStringVariable(line, "OutData", strValue);
}

void UpdateDb(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strInField = worker.GetArgString(line, "InField1", 0);
    const std::string strInData = worker.GetArgString(line, "InData", 0);
    const std::string strField = worker.GetArgString(line, "InField2", 0);
    const std::string strUpdate = worker.GetArgString(line, "UpdateData", 0);
    CAdoDataLink& link = DatabaseOf(worker);
    CQueryScope scope(link);
    if (!OpenTable(worker, link, line))
        FailDatabaseCommand(worker, kOpenRecordset, link.GetErrorText());
    CAdoRecordset& set = *link.GetRecordset();
    SAdoValue value;
    if (!set.MoveFirst() || !set.GetValue(strInField, value))
        FailNoCondition(worker, link, strInField);
    // The value is bound, never written into the statement: a quote in it is stored as it is.
    // A field or value the database refuses is not reported; a write the file cannot take (held
    // by another program, read-only, damaged) fails the line, so no write is lost unseen.
    if (!link.UpdateField(strInField, strInData, strField, strUpdate) &&
        link.IsWriteRefusedByFile())
        FailDatabaseCommand(worker, "CAdoDatabase::Execute", link.GetErrorText());
}
} // namespace

void RegisterDatabaseCommands(CCommandHandlerMap& map)
{
    map.emplace("QUERY_DB", &QueryDb);
    map.emplace("QUERY_DB_BY_SQL", &QueryDbBySql);
    map.emplace("QUERY_DB_NEXT_DATA", [](CInstructionCommandTable& t, const std::string&,
                                         CMessage& line) { StepData(t, line, false, true); });
    map.emplace("QUERY_DB_NEXT_DATA_BY_SQL", [](CInstructionCommandTable& t, const std::string&,
                                                CMessage& line) { StepData(t, line, true, true); });
    map.emplace("QUERY_DB_PREV_DATA", [](CInstructionCommandTable& t, const std::string&,
                                         CMessage& line) { StepData(t, line, false, false); });
    map.emplace("QUERY_DB_PREV_DATA_BY_SQL",
                [](CInstructionCommandTable& t, const std::string&, CMessage& line)
                { StepData(t, line, true, false); });
    map.emplace("UPDATE_DB", &UpdateDb);
}
