#include "platform/AdoDataLink.h"

#include "platform/DateTime.h"
#include "platform/DateTimeText.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>

#include "platform/Safeguards.h"

namespace
{
constexpr int OPEN_TIMEOUT_MS = 30000;
constexpr int STATEMENT_TIMEOUT_MS = 2000;

// What the authorizer allows: user queries read, internal look-ups may read the schema pragmas,
// nothing attaches a file.
struct SAuthorizer
{
    bool m_bInternal = false;
    std::vector<std::string> m_aTables;
};

int Authorize(void* pData, int nAction, const char* psz1, const char*, const char*, const char*)
{
    auto* pAuth = static_cast<SAuthorizer*>(pData);
    switch (nAction)
    {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        return pAuth->m_bInternal ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_READ:
        if (psz1 != nullptr && std::find(pAuth->m_aTables.begin(), pAuth->m_aTables.end(), psz1) ==
                                   pAuth->m_aTables.end())
            pAuth->m_aTables.emplace_back(psz1);
        return SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// The query with the row id of its table as a first column: "SELECT rowid, ..." for a plain
// SELECT. False for a statement of another form (DISTINCT would tell rows apart by their ids).
bool WithRowIdColumn(const std::string& strSql, std::string& strOut)
{
    const auto IsSpace = [](char ch)
    { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    std::size_t n = 0;
    while (n < strSql.size() && IsSpace(strSql[n]))
        ++n;
    const auto WordAt = [&](std::size_t nAt, const char* pszWord)
    {
        std::size_t i = 0;
        for (; pszWord[i] != '\0'; ++i)
            if (nAt + i >= strSql.size() ||
                std::toupper(static_cast<unsigned char>(strSql[nAt + i])) != pszWord[i])
                return false;
        return nAt + i < strSql.size() && IsSpace(strSql[nAt + i]);
    };
    if (!WordAt(n, "SELECT"))
        return false;
    std::size_t nRest = n + 6;
    while (nRest < strSql.size() && IsSpace(strSql[nRest]))
        ++nRest;
    if (WordAt(nRest, "DISTINCT"))
        return false;
    strOut = strSql.substr(0, n) + "SELECT rowid, " + strSql.substr(nRest);
    return true;
}

std::string Quoted(const std::string& strName)
{
    std::string str = "\"";
    for (char ch : strName)
    {
        str += ch;
        if (ch == '"')
            str += '"';
    }
    return str + "\"";
}

// Table and field names as the database compares them: ASCII letters in either case, every
// other byte as it is.
bool SameName(const std::string& strA, const std::string& strB)
{
    return qtext::EqualsNoCase(strA, strB);
}

std::string Upper(std::string str)
{
    for (char& ch : str)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return str;
}

// The value kind of a declared column type; storage decides for an undeclared one.
SAdoValue::EKind KindOf(const char* pszDeclared, int nStorage)
{
    const std::string str = Upper(pszDeclared != nullptr ? pszDeclared : "");
    if (str.find("BOOL") != std::string::npos || str == "BIT" || str == "YESNO")
        return SAdoValue::KIND_BOOLEAN;
    if (str.find("DATE") != std::string::npos || str.find("TIME") != std::string::npos)
        return SAdoValue::KIND_DATE;
    if (str.find("CURRENCY") != std::string::npos || str.find("MONEY") != std::string::npos)
        return SAdoValue::KIND_CURRENCY;
    if (str.find("INT") != std::string::npos)
        return SAdoValue::KIND_INTEGER;
    if (str.find("REAL") != std::string::npos || str.find("FLOA") != std::string::npos ||
        str.find("DOUB") != std::string::npos || str.find("NUMERIC") != std::string::npos ||
        str.find("DECIMAL") != std::string::npos)
        return SAdoValue::KIND_REAL;
    if (str.find("CHAR") != std::string::npos || str.find("TEXT") != std::string::npos ||
        str.find("CLOB") != std::string::npos)
        return SAdoValue::KIND_TEXT;
    if (str.find("BLOB") != std::string::npos)
        return SAdoValue::KIND_OTHER;
    switch (nStorage)
    {
    case SQLITE_INTEGER:
        return SAdoValue::KIND_INTEGER;
    case SQLITE_FLOAT:
        return SAdoValue::KIND_REAL;
    case SQLITE_TEXT:
        return SAdoValue::KIND_TEXT;
    default:
        return SAdoValue::KIND_OTHER;
    }
}

// A date as the caller or the file wrote it: "yyyy/mm/dd", "yyyy-mm-dd", "mm/dd/yyyy", with or
// without a time ("T" or a blank before it).
bool ReadDate(std::string str, CDateTime& date)
{
    for (char& ch : str)
        if (ch == '-')
            ch = '/';
    if (str.size() > 10 && str[10] == 'T')
        str[10] = ' ';
    if (const std::size_t nDot = str.find('.'); nDot != std::string::npos)
        str.resize(nDot); // fractions of a second
    return ReadFixedDateTime(str, date);
}

// A number literal, all of the text: "1-2" or "5 x" is no number the criteria can compare with.
bool ReadNumber(const std::string& str, double& d)
{
    const std::string strNumber = qtext::Trimmed(str);
    if (strNumber.empty() || strNumber.find_first_not_of("0123456789+-.eE") != std::string::npos ||
        strNumber.find_first_of("0123456789") == std::string::npos)
        return false;
    // Read apart from the user's locale, where a decimal comma would end the number at its point.
    const char* pszEnd = strNumber.data() + strNumber.size();
    const char* pszFirst = strNumber.data() + (strNumber[0] == '+' ? 1 : 0);
    const std::from_chars_result r = std::from_chars(pszFirst, pszEnd, d);
    return r.ec == std::errc() && r.ptr == pszEnd && std::isfinite(d);
}

// A boolean key: true/false, yes/no or a number, as the database reads a boolean literal.
bool ReadBoolean(const std::string& str, bool& b)
{
    const std::string strKey = Upper(qtext::Trimmed(str));
    double d = 0.0;
    if (strKey == "TRUE" || strKey == "YES")
        b = true;
    else if (strKey == "FALSE" || strKey == "NO")
        b = false;
    else if (ReadNumber(strKey, d))
        b = d != 0.0;
    else
        return false;
    return true;
}

// Formatted apart from the user's locale: a decimal comma would not read back as a number.
std::string NumberText(double d, int nDigits)
{
    return qtext::Format("%.*g", nDigits, d);
}

// A currency amount as its default text: at most four decimals, no trailing zeros ("12.25",
// "3", "0.1").
std::string CurrencyText(double d)
{
    std::string str = qtext::Format("%.4f", std::round(d * 10000.0) / 10000.0);
    if (str.find('.') != std::string::npos)
    {
        while (str.back() == '0')
            str.pop_back();
        if (str.back() == '.')
            str.pop_back();
    }
    return str == "-0" ? "0" : str;
}

// The file, not the statement, failed: held by another program past the wait, read-only, full,
// damaged, or a read or write of it failed.
bool IsFileErrorCode(int nCode)
{
    switch (nCode & 0xff)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

std::string DateText(const CDateTime& date)
{
    const bool bMidnight = date.GetHour() == 0 && date.GetMinute() == 0 && date.GetSecond() == 0;
    return date.Format(bMidnight ? "%Y/%m/%d" : "%Y/%m/%d %H:%M:%S");
}
} // namespace

// ---- Database ----

bool CAdoDatabase::OpenDatabase(const std::string& strPath)
{
    if (m_pDb != nullptr)
        return true;
    m_strError.clear();
    // Only a file that is there is opened: an empty name or ":memory:" would otherwise give a
    // new, empty database in its place and the run would go on as if the model's one were open.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(strPath, ec))
    {
        m_strError = strPath.empty() ? std::string("No database file is set.")
                                     : strPath + ": no such database file";
        return false;
    }
    sqlite3* pDb = nullptr;
    int rc = sqlite3_open_v2(strPath.c_str(), &pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK)
    {
        sqlite3_db_config(pDb, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        sqlite3_db_config(pDb, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(pDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_limit(pDb, SQLITE_LIMIT_ATTACHED, 0);
        // The connection waits up to 30 seconds for a file another program holds locked.
        sqlite3_busy_timeout(pDb, OPEN_TIMEOUT_MS);
        // Opening reads nothing: the schema read proves the file is a database.
        rc = sqlite3_exec(pDb, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        // A statement of a running step waits far less: the simulation stands still meanwhile.
        sqlite3_busy_timeout(pDb, STATEMENT_TIMEOUT_MS);
    }
    if (rc != SQLITE_OK)
    {
        m_strError = strPath + ": " + (pDb != nullptr ? sqlite3_errmsg(pDb) : "cannot be opened");
        sqlite3_close(pDb);
        return false;
    }
    m_pDb = pDb;
    return true;
}

void CAdoDatabase::CloseDatabase()
{
    if (m_pDb == nullptr)
        return;
    sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
}

bool CAdoDatabase::Execute(const std::string& strSql, const std::vector<SAdoValue>& aParams)
{
    m_bFileFault = false;
    if (m_pDb == nullptr)
    {
        m_strError = "the database is not open";
        return false;
    }
    sqlite3_stmt* pStmt = nullptr;
    const char* pszTail = nullptr;
    if (sqlite3_prepare_v2(m_pDb, strSql.c_str(), -1, &pStmt, &pszTail) != SQLITE_OK)
    {
        m_strError = sqlite3_errmsg(m_pDb);
        m_bFileFault = IsFileErrorCode(sqlite3_errcode(m_pDb));
        return false;
    }
    if (pStmt == nullptr || (pszTail != nullptr && *pszTail != '\0'))
    {
        sqlite3_finalize(pStmt);
        m_strError = "not one statement";
        return false;
    }
    for (std::size_t i = 0; i < aParams.size(); ++i)
    {
        const SAdoValue& value = aParams[i];
        const int nAt = static_cast<int>(i) + 1;
        switch (value.m_eKind)
        {
        case SAdoValue::KIND_INTEGER:
        case SAdoValue::KIND_BOOLEAN:
            sqlite3_bind_int64(pStmt, nAt, value.m_nValue);
            break;
        case SAdoValue::KIND_REAL:
        case SAdoValue::KIND_CURRENCY:
            sqlite3_bind_double(pStmt, nAt, value.m_dValue);
            break;
        case SAdoValue::KIND_EMPTY:
        case SAdoValue::KIND_NULL:
            sqlite3_bind_null(pStmt, nAt);
            break;
        default:
            sqlite3_bind_text(pStmt, nAt, value.m_strText.c_str(),
                              static_cast<int>(value.m_strText.size()), SQLITE_TRANSIENT);
            break;
        }
    }
    int nResult = SQLITE_ROW;
    while (nResult == SQLITE_ROW) // rows a statement returns are passed over
        nResult = sqlite3_step(pStmt);
    if (nResult != SQLITE_DONE)
    {
        m_strError = sqlite3_errmsg(m_pDb);
        m_bFileFault = IsFileErrorCode(nResult);
    }
    sqlite3_finalize(pStmt);
    return nResult == SQLITE_DONE;
}

bool CAdoDatabase::HasTable(const std::string& strTable) const
{
    if (m_pDb == nullptr)
        return false;
    sqlite3_stmt* pStmt = nullptr;
    bool bFound = false;
    if (sqlite3_prepare_v2(m_pDb,
                           "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND "
                           "name = ?1 COLLATE NOCASE",
                           -1, &pStmt, nullptr) == SQLITE_OK)
    {
        sqlite3_bind_text(pStmt, 1, strTable.c_str(), -1, SQLITE_TRANSIENT);
        bFound = sqlite3_step(pStmt) == SQLITE_ROW;
    }
    sqlite3_finalize(pStmt);
    return bFound;
}

bool CAdoDatabase::HasColumn(const std::string& strTable, const std::string& strColumn) const
{
    return GetColumnKind(strTable, strColumn) != SAdoValue::KIND_EMPTY;
}

SAdoValue::EKind CAdoDatabase::GetColumnKind(const std::string& strTable,
                                             const std::string& strColumn) const
{
    if (!HasTable(strTable))
        return SAdoValue::KIND_EMPTY;
    SAuthorizer auth;
    auth.m_bInternal = true;
    sqlite3_set_authorizer(m_pDb, Authorize, &auth);
    sqlite3_stmt* pStmt = nullptr;
    SAdoValue::EKind eKind = SAdoValue::KIND_EMPTY;
    if (sqlite3_prepare_v2(m_pDb,
                           "SELECT type FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE",
                           -1, &pStmt, nullptr) == SQLITE_OK)
    {
        sqlite3_bind_text(pStmt, 1, strTable.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(pStmt, 2, strColumn.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(pStmt) == SQLITE_ROW)
            eKind =
                KindOf(reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0)), SQLITE_TEXT);
    }
    sqlite3_finalize(pStmt);
    sqlite3_set_authorizer(m_pDb, nullptr, nullptr);
    return eKind;
}

// ---- Recordset ----

bool CAdoRecordset::OpenRecordset(CAdoDatabase& db, const std::string& strSql,
                                  const std::vector<std::string>& aParams)
{
    CloseRecordset();
    m_strError.clear();
    sqlite3* pDb = db.GetHandle();
    // A query on a closed database fails: an empty success would let a command store empty
    // texts as if it had read them.
    if (pDb == nullptr)
    {
        m_strError = "the database is not open";
        return false;
    }
    SAuthorizer auth;
    sqlite3_set_authorizer(pDb, Authorize, &auth);
    sqlite3_stmt* pStmt = nullptr;
    const char* pszTail = nullptr;
    int rc =
        sqlite3_prepare_v2(pDb, strSql.c_str(), static_cast<int>(strSql.size()), &pStmt, &pszTail);
    sqlite3_set_authorizer(pDb, nullptr, nullptr);
    if (rc != SQLITE_OK || pStmt == nullptr)
    {
        m_strError = rc != SQLITE_OK ? sqlite3_errmsg(pDb) : "an empty query";
        sqlite3_finalize(pStmt);
        return false;
    }
    std::string strTail = pszTail != nullptr ? pszTail : "";
    strTail.erase(std::remove_if(strTail.begin(), strTail.end(),
                                 [](char ch) {
                                     return ch == ' ' || ch == ';' || ch == '\n' || ch == '\r' ||
                                            ch == '\t';
                                 }),
                  strTail.end());
    if (!strTail.empty() || !sqlite3_stmt_readonly(pStmt) || sqlite3_column_count(pStmt) == 0)
    {
        m_strError = "a query is one statement that reads";
        sqlite3_finalize(pStmt);
        return false;
    }
    if (static_cast<int>(aParams.size()) < sqlite3_bind_parameter_count(pStmt))
    {
        m_strError = "the query has more parameters than values";
        sqlite3_finalize(pStmt);
        return false;
    }
    const int nColumns = sqlite3_column_count(pStmt);
    // A query of one table is read with the row id of each record, so that an update writes
    // the records the query read and no others. A query that cannot take it is read as it is.
    int nFirst = 0;
    std::string strWithRowId;
    if (auth.m_aTables.size() == 1 && WithRowIdColumn(strSql, strWithRowId))
    {
        SAuthorizer authRowId;
        sqlite3_set_authorizer(pDb, Authorize, &authRowId);
        sqlite3_stmt* pRowIdStmt = nullptr;
        const int rcRowId = sqlite3_prepare_v2(
            pDb, strWithRowId.c_str(), static_cast<int>(strWithRowId.size()), &pRowIdStmt, nullptr);
        sqlite3_set_authorizer(pDb, nullptr, nullptr);
        if (rcRowId == SQLITE_OK && pRowIdStmt != nullptr &&
            sqlite3_column_count(pRowIdStmt) == nColumns + 1 &&
            sqlite3_bind_parameter_count(pRowIdStmt) == sqlite3_bind_parameter_count(pStmt) &&
            authRowId.m_aTables == auth.m_aTables)
        {
            sqlite3_finalize(pStmt);
            pStmt = pRowIdStmt;
            nFirst = 1;
        }
        else
            sqlite3_finalize(pRowIdStmt);
    }
    for (int i = 0; i < sqlite3_bind_parameter_count(pStmt); ++i)
    {
        const std::string& strParam = aParams[static_cast<std::size_t>(i)];
        sqlite3_bind_text(pStmt, i + 1, strParam.c_str(), static_cast<int>(strParam.size()),
                          SQLITE_TRANSIENT);
    }
    for (int i = 0; i < nColumns; ++i)
        m_aColumns.emplace_back(sqlite3_column_name(pStmt, i + nFirst));
    while ((rc = sqlite3_step(pStmt)) == SQLITE_ROW)
    {
        if (nFirst != 0)
            m_aRowIds.push_back(sqlite3_column_int64(pStmt, 0));
        std::vector<SAdoValue> row(static_cast<std::size_t>(nColumns));
        for (int c = 0; c < nColumns; ++c)
        {
            const int i = c + nFirst;
            SAdoValue& v = row[static_cast<std::size_t>(c)];
            const int nStorage = sqlite3_column_type(pStmt, i);
            if (nStorage == SQLITE_NULL)
            {
                v.m_eKind = SAdoValue::KIND_NULL;
                continue;
            }
            v.m_eKind = KindOf(sqlite3_column_decltype(pStmt, i), nStorage);
            v.m_nValue = sqlite3_column_int64(pStmt, i);
            v.m_dValue = sqlite3_column_double(pStmt, i);
            const unsigned char* psz = sqlite3_column_text(pStmt, i);
            // An empty text is a text like any other; "empty" is only a field that cannot be
            // read.
            v.m_strText = psz != nullptr ? reinterpret_cast<const char*>(psz) : "";
        }
        m_aRows.push_back(std::move(row));
    }
    sqlite3_finalize(pStmt);
    if (rc != SQLITE_DONE)
    {
        m_strError = sqlite3_errmsg(pDb);
        CloseRecordset();
        return false;
    }
    if (auth.m_aTables.size() == 1)
        m_strTable = auth.m_aTables[0];
    // The criteria stay over a new query; their field is found again among its columns.
    m_nCriteriaColumn = -1;
    for (std::size_t i = 0; i < m_aColumns.size(); ++i)
        if (SameName(m_aColumns[i], m_strCriteriaField))
            m_nCriteriaColumn = static_cast<int>(i);
    m_bOpen = true;
    m_nPos = 0;
    return true;
}

void CAdoRecordset::CloseRecordset()
{
    m_bOpen = false;
    m_aColumns.clear();
    m_aRows.clear();
    m_aRowIds.clear();
    m_strTable.clear();
    m_nPos = -1;
    m_nCriteriaColumn = -1; // a column of the closed query
}

bool CAdoRecordset::MoveFirst()
{
    if (!m_bOpen)
        return false;
    m_nPos = m_aRows.empty() ? GetRecordCount() : 0;
    return true;
}

bool CAdoRecordset::MoveNext()
{
    if (!m_bOpen || m_nPos >= GetRecordCount())
        return false;
    ++m_nPos;
    return true;
}

bool CAdoRecordset::MovePrevious()
{
    if (!m_bOpen || m_nPos < 0)
        return false;
    --m_nPos;
    return true;
}

bool CAdoRecordset::GetValue(const std::string& strField, SAdoValue& value) const
{
    if (IsEOF() || IsBOF())
        return false;
    for (std::size_t i = 0; i < m_aColumns.size(); ++i)
        if (SameName(m_aColumns[i], strField))
        {
            value = m_aRows[static_cast<std::size_t>(m_nPos)][i];
            return true;
        }
    return false;
}

void CAdoRecordset::SetCriteria(const std::string& strField, SAdoValue::EKind eKind,
                                const std::string& strKey, const std::string& strText)
{
    m_strCriteriaField = strField;
    m_nCriteriaColumn = -1;
    for (std::size_t i = 0; i < m_aColumns.size(); ++i)
        if (SameName(m_aColumns[i], strField))
            m_nCriteriaColumn = static_cast<int>(i);
    m_eCriteriaKind = eKind;
    m_strCriteriaKey = strKey;
    m_strCriteria = strText;
}

bool CAdoRecordset::Matches(int nRow) const
{
    if (m_nCriteriaColumn < 0 || nRow < 0 || nRow >= GetRecordCount())
        return false;
    const SAdoValue& v =
        m_aRows[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(m_nCriteriaColumn)];
    switch (m_eCriteriaKind)
    {
    case SAdoValue::KIND_INTEGER:
    case SAdoValue::KIND_REAL:
    case SAdoValue::KIND_CURRENCY:
    {
        double d = 0.0;
        return v.m_eKind != SAdoValue::KIND_NULL && ReadNumber(m_strCriteriaKey, d) &&
               d == v.m_dValue;
    }
    case SAdoValue::KIND_BOOLEAN:
    {
        bool bKey = false;
        return ReadBoolean(m_strCriteriaKey, bKey) && v.m_eKind != SAdoValue::KIND_NULL &&
               (v.m_nValue != 0) == bKey;
    }
    case SAdoValue::KIND_DATE:
    {
        CDateTime key, value;
        return v.m_eKind != SAdoValue::KIND_NULL && ReadDate(m_strCriteriaKey, key) &&
               ReadDate(v.m_strText, value) && std::fabs((key - value).m_dSpan) < 0.5 / 86400.0;
    }
    case SAdoValue::KIND_TEXT:
        return v.m_eKind == SAdoValue::KIND_TEXT && v.m_strText == m_strCriteriaKey;
    default:
        return false;
    }
}

bool CAdoRecordset::IsCriteriaUsable() const
{
    double d = 0.0;
    bool b = false;
    CDateTime date;
    switch (m_eCriteriaKind)
    {
    case SAdoValue::KIND_INTEGER:
    case SAdoValue::KIND_REAL:
    case SAdoValue::KIND_CURRENCY:
        return ReadNumber(m_strCriteriaKey, d);
    case SAdoValue::KIND_BOOLEAN:
        return ReadBoolean(m_strCriteriaKey, b);
    case SAdoValue::KIND_DATE:
        return ReadDate(m_strCriteriaKey, date);
    case SAdoValue::KIND_TEXT:
        return true;
    default:
        return false; // no criteria made yet
    }
}

std::vector<int> CAdoRecordset::MatchingRows() const
{
    std::vector<int> a;
    for (int i = 0; i < GetRecordCount(); ++i)
        if (Matches(i))
            a.push_back(i);
    return a;
}

bool CAdoRecordset::FindFirst()
{
    if (!m_bOpen || !IsCriteriaUsable())
        return false;
    int n = std::max(m_nPos, 0);
    while (n < GetRecordCount() && !Matches(n))
        ++n;
    m_nPos = n;
    return GetRecordCount() >= 1 && !IsEOF() && !IsBOF();
}

int CAdoRecordset::FindNext()
{
    if (IsEOF() || IsBOF() || !IsCriteriaUsable())
        return -1; // no record to search behind, or criteria that cannot be searched by
    int n = m_nPos + 1;
    while (n < GetRecordCount() && !Matches(n))
        ++n;
    m_nPos = std::min(n, GetRecordCount());
    return 0;
}

// ---- The document's link ----

bool CAdoDataLink::OpenDatabase(const std::string& strPath)
{
    if (m_Database.IsOpen())
        return true;
    const bool bOk = m_Database.OpenDatabase(strPath);
    m_strError = m_Database.GetErrorText();
    return bOk;
}

bool CAdoDataLink::OpenTable(const std::string& strTable)
{
    if (!m_Database.HasTable(strTable))
    {
        m_strError = "no table " + strTable;
        CloseQuery();
        return false;
    }
    return OpenQuery("SELECT * FROM " + Quoted(strTable));
}

bool CAdoDataLink::OpenQuery(const std::string& strSql, const std::vector<std::string>& aParams)
{
    if (m_pRecordset == nullptr)
        m_pRecordset = std::make_unique<CAdoRecordset>();
    m_strSql = strSql;
    const bool bOk = m_pRecordset->OpenRecordset(m_Database, strSql, aParams);
    m_strError = m_pRecordset->GetErrorText();
    return bOk;
}

void CAdoDataLink::CloseQuery()
{
    m_pRecordset.reset();
}

void CAdoDataLink::CloseAll()
{
    CloseQuery();
    m_Database.CloseDatabase();
}

int CAdoDataLink::GetRecordCount() const
{
    return m_pRecordset != nullptr ? std::max(m_pRecordset->GetRecordCount(), 0) : 0;
}

std::string CAdoDataLink::GetFieldText(const std::string& strField) const
{
    SAdoValue v;
    if (m_pRecordset == nullptr || !m_pRecordset->GetValue(strField, v))
        v = SAdoValue(); // a field that cannot be read counts as empty
    switch (v.m_eKind)
    {
    case SAdoValue::KIND_EMPTY:
        return "指定されていません";
    case SAdoValue::KIND_NULL:
        return "NULL";
    case SAdoValue::KIND_INTEGER:
        return std::to_string(v.m_nValue);
    case SAdoValue::KIND_REAL:
        return NumberText(v.m_dValue, 15);
    case SAdoValue::KIND_CURRENCY:
        return CurrencyText(v.m_dValue);
    case SAdoValue::KIND_DATE:
    {
        CDateTime date;
        return ReadDate(v.m_strText, date) ? DateText(date) : v.m_strText;
    }
    case SAdoValue::KIND_BOOLEAN:
        return v.m_nValue != 0 ? "True" : "False";
    case SAdoValue::KIND_TEXT:
        return v.m_strText;
    default:
        return "Error: 未定義なタイプ";
    }
}

void CAdoDataLink::MakeCondition(const std::string& strField, const std::string& strKey)
{
    SAdoValue v;
    if (m_pRecordset == nullptr || !m_pRecordset->GetValue(strField, v))
        return;
    std::string strText;
    switch (v.m_eKind)
    {
    case SAdoValue::KIND_INTEGER:
    case SAdoValue::KIND_REAL:
    case SAdoValue::KIND_CURRENCY:
    case SAdoValue::KIND_BOOLEAN:
        strText = strField + " = " + strKey;
        break;
    case SAdoValue::KIND_DATE:
    {
        CDateTime date;
        strText = strField + " = #" + (ReadDate(strKey, date) ? DateText(date) : strKey) + "#";
        break;
    }
    case SAdoValue::KIND_TEXT:
        strText = strField + " = '" + strKey + "'";
        break;
    default:
        return; // the previous criteria stay
    }
    m_pRecordset->SetCriteria(strField, v.m_eKind, strKey, strText);
}

std::string CAdoDataLink::LookupValue(const std::string& strKeyField, const std::string& strKey,
                                      const std::string& strResultField)
{
    if (m_pRecordset == nullptr)
        return std::string();
    // The key's type is read from a record: after a miss left the cursor at the end, every later
    // look-up would otherwise read nothing.
    if (m_pRecordset->IsEOF() || m_pRecordset->IsBOF())
        m_pRecordset->MoveFirst();
    SAdoValue key;
    if (!m_pRecordset->GetValue(strKeyField, key))
        return std::string(); // nothing read: the criteria of the look-up before must not answer
    MakeCondition(strKeyField, strKey);
    // A null key of a fresh query makes no criteria, and "qty = x" is none to search by: the
    // search is an error, and nothing has been read.
    if (!m_pRecordset->IsCriteriaUsable())
        return std::string();
    m_pRecordset->MoveFirst();
    if (!m_pRecordset->FindFirst())
        return NOT_FOUND;
    return GetFieldText(strResultField);
}

std::string CAdoDataLink::GetFirstValue(const std::string& strField) const
{
    if (GetRecordCount() < 1)
        return NOT_FOUND;
    return GetFieldText(strField);
}

bool CAdoDataLink::UpdateField(const std::string& strKeyField, const std::string& strKey,
                               const std::string& strField, const std::string& strValue)
{
    m_strError.clear();
    m_bWriteRefusedByFile = false;
    if (m_pRecordset == nullptr || !m_pRecordset->IsOpen())
    {
        m_strError = "no query is open";
        return false;
    }
    const std::string strTable = m_pRecordset->GetTable();
    const SAdoValue::EKind eFieldKind =
        strTable.empty() ? SAdoValue::KIND_EMPTY : m_Database.GetColumnKind(strTable, strField);
    if (eFieldKind == SAdoValue::KIND_EMPTY || !m_Database.HasColumn(strTable, strKeyField))
    {
        m_strError = "no field " + strField + " in the table of the query";
        return false;
    }
    // The value goes as text, as the field's kind reads it; a text that kind cannot read is
    // refused as a typed database refuses it, rather than stored in a field that would then
    // read it as 0 or as false.
    SAdoValue value;
    value.m_eKind = SAdoValue::KIND_TEXT;
    value.m_strText = strValue;
    double dNumber = 0.0;
    bool bTruth = false;
    CDateTime date;
    bool bReadable = true;
    switch (eFieldKind)
    {
    case SAdoValue::KIND_INTEGER:
    case SAdoValue::KIND_REAL:
    case SAdoValue::KIND_CURRENCY:
        bReadable = ReadNumber(strValue, dNumber);
        break;
    case SAdoValue::KIND_BOOLEAN:
        bReadable = ReadBoolean(strValue, bTruth);
        value.m_eKind = SAdoValue::KIND_BOOLEAN; // stored as the truth it names
        value.m_nValue = bTruth ? 1 : 0;
        break;
    case SAdoValue::KIND_DATE:
        bReadable = ReadDate(strValue, date);
        break;
    default:
        break;
    }
    if (!bReadable)
    {
        m_strError = strValue + " is no value for the field " + strField;
        return false;
    }
    // The key's type is read from a record, as a look-up reads it: after a walk that ended at
    // the end, the update would otherwise run on the criteria of the search before.
    if (m_pRecordset->IsEOF() || m_pRecordset->IsBOF())
        m_pRecordset->MoveFirst();
    MakeCondition(strKeyField, strKey);
    // The records of the open query that match, found the way a look-up finds them, are
    // written by their row ids: rows of the table that the query did not read stay as they are.
    const std::vector<int> aRows = m_pRecordset->MatchingRows();
    if (aRows.empty())
        return true;
    if (m_pRecordset->m_aRowIds.size() != static_cast<std::size_t>(m_pRecordset->GetRecordCount()))
    {
        m_strError = "the records of the query cannot be written one by one";
        return false;
    }
    const std::string strSql =
        "UPDATE " + Quoted(strTable) + " SET " + Quoted(strField) + " = ?1 WHERE rowid = ?2";
    SAdoValue rowId;
    rowId.m_eKind = SAdoValue::KIND_INTEGER;
    // All the matching records change, or none: one failing leaves the table as it was.
    if (!m_Database.Execute("SAVEPOINT update_field"))
    {
        m_strError = m_Database.GetErrorText();
        m_bWriteRefusedByFile = m_Database.IsFileFault();
        return false;
    }
    bool bOk = true;
    for (int nRow : aRows)
    {
        rowId.m_nValue = m_pRecordset->m_aRowIds[static_cast<std::size_t>(nRow)];
        if (!m_Database.Execute(strSql, {value, rowId}))
        {
            m_strError = m_Database.GetErrorText();
            m_bWriteRefusedByFile = m_Database.IsFileFault();
            bOk = false;
            break;
        }
    }
    if (!bOk)
        m_Database.Execute("ROLLBACK TO update_field");
    m_Database.Execute("RELEASE update_field");
    return bOk;
}
