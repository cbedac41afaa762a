#pragma once

#include <memory>
#include <string>
#include <vector>

struct sqlite3;

// The model's database link over an SQLite file, in the shape the instruction commands use:
// a connection, one recordset that caches its query's rows (a static cursor) and evaluates its
// search criteria itself, and the document's link that turns field values into texts.
//
// Outside input never changes what a statement does: values are always bound, table and field
// names are checked against the database's tables and columns and quoted, a query is one
// read-only statement, and the connection can neither attach other files nor load extensions.

// A field value with the kinds the commands tell apart.
struct SAdoValue
{
    enum EKind : int
    {
        KIND_EMPTY,
        KIND_NULL,
        KIND_INTEGER,  // declared INT, INTEGER, SMALLINT, ...
        KIND_REAL,     // REAL, FLOAT, DOUBLE, NUMERIC
        KIND_CURRENCY, // CURRENCY, MONEY
        KIND_DATE,     // DATE, DATETIME, TIME
        KIND_BOOLEAN,  // BOOLEAN, BIT, YESNO
        KIND_TEXT,     // TEXT, CHAR, VARCHAR, ...
        KIND_OTHER,    // a blob
    };
    EKind m_eKind = KIND_EMPTY;
    long long m_nValue = 0;
    double m_dValue = 0.0;
    std::string m_strText;
};

class CAdoDatabase
{
public:
    CAdoDatabase() = default;
    ~CAdoDatabase() { CloseDatabase(); }
    CAdoDatabase(const CAdoDatabase&) = delete;
    CAdoDatabase& operator=(const CAdoDatabase&) = delete;

    // Opens an existing SQLite file for reading and writing; does nothing when a connection
    // exists. A file that is no SQLite database (a Jet file among them) fails like any bad
    // file: false, with the reason in GetErrorText.
    bool OpenDatabase(const std::string& strPath);
    void CloseDatabase();
    bool IsOpen() const { return m_pDb != nullptr; }
    const std::string& GetErrorText() const { return m_strError; }

    // Runs one statement that changes the database and returns no rows; the statement's
    // parameters ?1, ?2, ... take aParams in order (an integer, a real, a text or null), so no
    // value ever becomes part of the statement's text. Only statements this program builds, with
    // table and field names checked and quoted, come here. False when the database is closed or
    // the statement fails (GetErrorText).
    bool Execute(const std::string& strSql, const std::vector<SAdoValue>& aParams = {});
    // The last Execute failed for the file rather than for the statement or its values: another
    // program holds it locked, or it is read-only, full, damaged or cannot be read or written.
    bool IsFileFault() const { return m_bFileFault; }

    bool HasTable(const std::string& strTable) const;
    bool HasColumn(const std::string& strTable, const std::string& strColumn) const;
    // The kind of value a column holds, by its declared type (a column declared without a type
    // holds any value, as text); KIND_EMPTY when the table has no such column.
    SAdoValue::EKind GetColumnKind(const std::string& strTable, const std::string& strColumn) const;
    sqlite3* GetHandle() const { return m_pDb; }
    void SetError(const std::string& strError) { m_strError = strError; }

private:
    sqlite3* m_pDb = nullptr;
    std::string m_strError;
    bool m_bFileFault = false;
};

class CAdoRecordset
{
public:
    // Runs one read-only statement and caches its rows; the cursor is then on the first row.
    // False (GetErrorText) when the database is closed or the statement is refused or fails.
    // The statement's parameters ?1, ?2, ... take the texts of aParams in order.
    bool OpenRecordset(CAdoDatabase& db, const std::string& strSql,
                       const std::vector<std::string>& aParams = {});
    void CloseRecordset();
    bool IsOpen() const { return m_bOpen; }
    const std::string& GetErrorText() const { return m_strError; }

    int GetRecordCount() const { return static_cast<int>(m_aRows.size()); }
    bool IsEOF() const { return !m_bOpen || m_nPos >= GetRecordCount(); }
    bool IsBOF() const { return !m_bOpen || m_nPos < 0; }
    // Moves that stop at BOF (-1) and EOF (the count); false without a recordset.
    bool MoveFirst();
    bool MoveNext();
    bool MovePrevious();
    int GetPosition() const { return m_nPos; }

    // The field's value in the current record; false without a recordset, at BOF or EOF, or for
    // a field the query has not.
    bool GetValue(const std::string& strField, SAdoValue& value) const;
    // The single table the statement reads, empty when it reads none or several.
    const std::string& GetTable() const { return m_strTable; }

    // The criteria: a field, the kind of its value and the key as the caller wrote it.
    void SetCriteria(const std::string& strField, SAdoValue::EKind eKind, const std::string& strKey,
                     const std::string& strText);
    const std::string& GetCriteriaText() const { return m_strCriteria; }
    // Criteria have been made and their key is a literal of the field's kind ("qty = x" is
    // not); a search by any other is an error.
    bool IsCriteriaUsable() const;
    bool Matches(int nRow) const;
    std::vector<int> MatchingRows() const;
    // From the current record forward: true when a record matches (the cursor is on it);
    // else the cursor is at EOF.
    bool FindFirst();
    // From the record after the current one; 0 when the search ran (the caller tests the
    // position), -1 without a recordset or a current record (at BOF or EOF).
    int FindNext();

private:
    bool m_bOpen = false;
    std::vector<std::string> m_aColumns;
    std::vector<std::vector<SAdoValue>> m_aRows;
    std::vector<long long> m_aRowIds; // of a query on one table, for updates
    int m_nPos = -1;
    std::string m_strTable;
    std::string m_strError;
    std::string m_strCriteria;
    std::string m_strCriteriaField;
    int m_nCriteriaColumn = -1; // of m_strCriteriaField in this query's columns, -1: none
    SAdoValue::EKind m_eCriteriaKind = SAdoValue::KIND_EMPTY;
    std::string m_strCriteriaKey;

    friend class CAdoDataLink;
};

class CAdoDataLink
{
public:
    static constexpr const char* NOT_FOUND = "見つかりません";

    CAdoDataLink() = default;
    ~CAdoDataLink() { CloseAll(); }
    CAdoDataLink(const CAdoDataLink&) = delete;
    CAdoDataLink& operator=(const CAdoDataLink&) = delete;

    bool OpenDatabase(const std::string& strPath);
    bool IsOpen() const { return m_Database.IsOpen(); }
    // "SELECT * FROM <table>" for a table of the database.
    bool OpenTable(const std::string& strTable);
    bool OpenQuery(const std::string& strSql, const std::vector<std::string>& aParams = {});
    void CloseQuery();
    void CloseAll();
    const std::string& GetErrorText() const { return m_strError; }

    int GetRecordCount() const;
    CAdoRecordset* GetRecordset() const { return m_pRecordset.get(); }
    const std::string& GetSqlText() const { return m_strSql; }

    std::string GetFieldText(const std::string& strField) const;
    // Sets the recordset's criteria by the type of the field in the current record; a field of
    // another type (or empty, null) leaves the previous criteria.
    void MakeCondition(const std::string& strField, const std::string& strKey);
    // The result field of the first record that matches the key, NOT_FOUND when none does; empty
    // when the key field cannot be read (no record, no such field) or no criteria can be made
    // from it, since a search without criteria is an error.
    std::string LookupValue(const std::string& strKeyField, const std::string& strKey,
                            const std::string& strResultField);
    std::string GetFirstValue(const std::string& strField) const;
    // Writes strValue into strField of the open query's records that match the key. False
    // with GetErrorText when the query reads no single table, the field is no column of it,
    // the value is none the field can hold (a text that is no number for a number field) or
    // the statement fails.
    bool UpdateField(const std::string& strKeyField, const std::string& strKey,
                     const std::string& strField, const std::string& strValue);
    // The last UpdateField failed because the file could not take the write (CAdoDatabase::
    // IsFileFault), not because the field or the value was refused.
    bool IsWriteRefusedByFile() const { return m_bWriteRefusedByFile; }

private:
    CAdoDatabase m_Database;
    std::unique_ptr<CAdoRecordset> m_pRecordset;
    std::string m_strSql;
    std::string m_strError;
    bool m_bWriteRefusedByFile = false;
};
