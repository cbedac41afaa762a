#include "document/QoremuDoc.h"
#include "platform/AdoDataLink.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/TestElements.h"
#include "tests/support/TestEnvironment.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace
{
const std::string kNotFound = "見つかりません";

// A database file of the model's author: one table of typed fields and an empty one.
struct SDatabaseFile
{
    SDatabaseFile()
    {
        m_strPath = m_strFolder + "/stock.db";
        sqlite3* pDb = nullptr;
        EXPECT_EQ(sqlite3_open(m_strPath.c_str(), &pDb), SQLITE_OK);
        const char* pszSql =
            "CREATE TABLE Products(code TEXT, qty INTEGER, price REAL, cost CURRENCY, "
            "shipped DATE, active BOOLEAN, note TEXT, data BLOB);"
            "INSERT INTO Products VALUES('A1', 5, 1.5, 12.25, '2024/03/05', 1, 'first', x'01');"
            "INSERT INTO Products VALUES('O''Brien', 7, 2.0, 3, '2024/03/06 10:30:00', 0, '', "
            "x'02');"
            "INSERT INTO Products VALUES('C3', 5, NULL, 0, '2024/03/07', 1, NULL, x'03');"
            "CREATE TABLE Empty(code TEXT);"
            "CREATE TABLE Prices(id INTEGER, cost CURRENCY);"
            "INSERT INTO Prices VALUES(1, 0.1), (2, 1234.5), (3, -2.75), (4, 7), (5, 0.00004);";
        EXPECT_EQ(sqlite3_exec(pDb, pszSql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(pDb);
    }
    ~SDatabaseFile() { std::filesystem::remove_all(m_strFolder); }

    // A value read straight from the file, past the link.
    std::string Read(const std::string& strSql) const
    {
        sqlite3* pDb = nullptr;
        sqlite3_open(m_strPath.c_str(), &pDb);
        sqlite3_stmt* pStmt = nullptr;
        sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr);
        std::string str;
        while (sqlite3_step(pStmt) == SQLITE_ROW)
            str += std::string(reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0))) + ";";
        sqlite3_finalize(pStmt);
        sqlite3_close(pDb);
        return str;
    }

    std::string m_strFolder = qpath::CreateTempFolder("qoremu_db_");
    std::string m_strPath;
};
} // namespace

TEST(CAdoDataLink, OpeningTwiceKeepsTheFirstConnectionAndBadFilesFail)
{
    SDatabaseFile file;
    CAdoDataLink link;
    ASSERT_TRUE(link.OpenDatabase(file.m_strPath));
    EXPECT_TRUE(link.OpenDatabase(file.m_strFolder + "/missing.db"));
    ASSERT_TRUE(link.OpenTable("Products"));
    EXPECT_EQ(link.GetRecordCount(), 3);
    link.CloseAll();
    EXPECT_FALSE(link.IsOpen());

    // A file that is no SQLite database (a Jet file is one of them), and a missing file.
    const std::string strJet = file.m_strFolder + "/old.mdb";
    std::ofstream(strJet, std::ios::binary)
        << std::string("\0\1\0\0Standard Jet DB\0", 19) << std::string(2000, '\0');
    for (const std::string& strPath : {strJet, file.m_strFolder + "/missing.db"})
    {
        EXPECT_FALSE(link.OpenDatabase(strPath)) << strPath;
        EXPECT_FALSE(link.IsOpen());
        EXPECT_NE(link.GetErrorText().find(strPath), std::string::npos) << link.GetErrorText();
    }
    EXPECT_FALSE(std::filesystem::exists(file.m_strFolder + "/missing.db"));
}

TEST(CAdoDataLink, LookUpByEachKindOfKey)
{
    SDatabaseFile file;
    CAdoDataLink link;
    ASSERT_TRUE(link.OpenDatabase(file.m_strPath));
    ASSERT_TRUE(link.OpenTable("Products"));
    struct
    {
        const char* pszKeyField;
        const char* pszKey;
        const char* pszResultField;
        const char* pszResult;
    } const aCases[] = {
        {"qty", "7", "code", "O'Brien"},
        {"qty", "5", "code", "A1"}, // the first of two
        {"code", "O'Brien", "qty", "7"},
        {"code", "A1' OR '1'='1", "qty", "見つかりません"},
        {"shipped", "2024-03-07", "code", "C3"},
        {"shipped", "03/06/2024 10:30", "code", "O'Brien"},
        {"active", "False", "code", "O'Brien"},
        {"price", "2", "code", "O'Brien"},
        {"cost", "12.25", "code", "A1"},
        {"qty", "9", "code", "見つかりません"},
        {"qty", "x", "code", ""}, // "qty = x" cannot be searched by: nothing read
        {"active", "maybe", "code", ""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(link.LookupValue(c.pszKeyField, c.pszKey, c.pszResultField), c.pszResult)
            << c.pszKeyField << "=" << c.pszKey;

    // A key of an unsupported type keeps the criteria of the look-up before.
    EXPECT_EQ(link.LookupValue("qty", "7", "code"), "O'Brien");
    EXPECT_EQ(link.GetRecordset()->GetCriteriaText(), "qty = 7");
    EXPECT_EQ(link.LookupValue("data", "1", "code"), "O'Brien");
    EXPECT_EQ(link.GetRecordset()->GetCriteriaText(), "qty = 7");
    link.MakeCondition("shipped", "2024-3-5");
    EXPECT_EQ(link.GetRecordset()->GetCriteriaText(), "shipped = #2024/03/05#");
    link.MakeCondition("code", "A1");
    EXPECT_EQ(link.GetRecordset()->GetCriteriaText(), "code = 'A1'");

    // A key field that cannot be read gives an empty answer, not the answer of the criteria
    // before it.
    EXPECT_EQ(link.LookupValue("qty", "7", "code"), "O'Brien");
    EXPECT_EQ(link.LookupValue("nofield", "1", "code"), "");
    // A miss leaves the cursor at the end; the next look-up still reads its key.
    EXPECT_EQ(link.LookupValue("qty", "9", "code"), kNotFound);
    EXPECT_EQ(link.LookupValue("code", "C3", "qty"), "5");

    // The criteria stay over the next query by their field's name, in whichever column it is
    // now; a query without that field matches nothing.
    link.GetRecordset()->MoveFirst(); // A1: its note is a text
    link.MakeCondition("note", "first");
    ASSERT_TRUE(link.OpenQuery("SELECT note, code FROM Products"));
    CAdoRecordset& rs = *link.GetRecordset();
    ASSERT_TRUE(rs.FindFirst());
    EXPECT_EQ(link.GetFieldText("code"), "A1");
    ASSERT_TRUE(link.OpenQuery("SELECT code FROM Products"));
    EXPECT_EQ(rs.GetCriteriaText(), "note = 'first'");
    EXPECT_FALSE(rs.FindFirst());
    EXPECT_TRUE(rs.IsEOF());
}

TEST(CAdoDataLink, FieldTextsByKind)
{
    SDatabaseFile file;
    CAdoDataLink link;
    ASSERT_TRUE(link.OpenDatabase(file.m_strPath));
    ASSERT_TRUE(link.OpenQuery("SELECT * FROM Products WHERE qty = 5 ORDER BY code DESC"));
    EXPECT_EQ(link.GetFirstValue("code"), "C3");
    struct
    {
        const char* pszField;
        const char* pszFirst;  // C3
        const char* pszSecond; // A1
    } const aCases[] = {
        {"price", "NULL", "1.5"},
        {"note", "NULL", "first"},
        {"active", "True", "True"},
        {"shipped", "2024/03/07", "2024/03/05"},
        {"cost", "0", "12.25"},
        {"data", "Error: 未定義なタイプ", "Error: 未定義なタイプ"},
        {"nofield", "指定されていません", "指定されていません"},
    };
    CAdoRecordset& rs = *link.GetRecordset();
    for (const auto& c : aCases)
    {
        rs.MoveFirst();
        EXPECT_EQ(link.GetFieldText(c.pszField), c.pszFirst) << c.pszField;
        rs.MoveNext();
        EXPECT_EQ(link.GetFieldText(c.pszField), c.pszSecond) << c.pszField;
    }
    rs.MoveNext(); // EOF reads as empty
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(link.GetFieldText("code"), "指定されていません");
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_FALSE(rs.MovePrevious());

    // An empty text reads as the text it is: only a field that cannot be read is "empty".
    ASSERT_TRUE(link.OpenQuery("SELECT code, note FROM Products WHERE code = 'O''Brien'"));
    EXPECT_EQ(link.GetFieldText("note"), "");
    EXPECT_EQ(link.LookupValue("note", "", "code"), "O'Brien");
    // Currency in its default form: at most four decimals, no trailing zeros.
    ASSERT_TRUE(link.OpenTable("Prices"));
    struct
    {
        const char* pszId;
        const char* pszCost;
    } const aCosts[] = {{"1", "0.1"}, {"2", "1234.5"}, {"3", "-2.75"}, {"4", "7"}, {"5", "0"}};
    for (const auto& c : aCosts)
        EXPECT_EQ(link.LookupValue("id", c.pszId, "cost"), c.pszCost) << c.pszId;
    ASSERT_TRUE(link.OpenTable("Empty"));
    EXPECT_EQ(link.GetFirstValue("code"), kNotFound);
    // A look-up reads its key's type from a record: in an empty table it reads nothing.
    EXPECT_EQ(link.LookupValue("code", "A1", "code"), "");
}

// Numbers keep their decimal point under a user's decimal-comma locale, read from the database
// (the text is read back as a number where the value goes on) and given as a key.
TEST(CAdoDataLink, NumberTextsKeepTheirDecimalPointUnderADecimalCommaLocale)
{
    CDecimalCommaLocale locale;
    if (!locale.IsActive())
        QOREMU_END_TEST_MISSING(locale.GetReason());
    SDatabaseFile file;
    CAdoDataLink link;
    ASSERT_TRUE(link.OpenDatabase(file.m_strPath));
    ASSERT_TRUE(link.OpenQuery("SELECT price, cost FROM Products WHERE code = 'A1'"));
    EXPECT_EQ(link.GetFieldText("price"), "1.5");
    EXPECT_EQ(link.GetFieldText("cost"), "12.25");
    // A key with a decimal point is read as the number it is.
    ASSERT_TRUE(link.OpenTable("Products"));
    EXPECT_EQ(link.LookupValue("price", "1.5", "code"), "A1");
    EXPECT_EQ(link.LookupValue("cost", "12.25", "code"), "A1");
}

TEST(CAdoDataLink, FindNextWalksTheMatchesAndReportsTheSearchNotTheMatch)
{
    SDatabaseFile file;
    CAdoDataLink link;
    ASSERT_TRUE(link.OpenDatabase(file.m_strPath));
    ASSERT_TRUE(link.OpenTable("Products"));
    CAdoRecordset& rs = *link.GetRecordset();
    link.MakeCondition("qty", "5");
    ASSERT_TRUE(rs.FindFirst());
    EXPECT_EQ(link.GetFieldText("code"), "A1");
    EXPECT_EQ(rs.FindNext(), 0);
    EXPECT_EQ(link.GetFieldText("code"), "C3");
    EXPECT_EQ(rs.FindNext(), 0); // no further match: the search ran, the cursor is at EOF
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_NE(rs.FindNext(), 0); // from the end there is no record to search behind
    EXPECT_FALSE(rs.FindFirst());
    link.CloseQuery();
    EXPECT_EQ(link.GetRecordCount(), 0);
}

TEST(CAdoDataLink, UpdateWritesTheMatchingRowsWithBoundValues)
{
    SDatabaseFile file;
    CAdoDataLink link;
    ASSERT_TRUE(link.OpenDatabase(file.m_strPath));
    ASSERT_TRUE(link.OpenTable("Products"));
    EXPECT_TRUE(link.UpdateField("qty", "5", "note", "it's \"done\"; DROP TABLE Products"));
    EXPECT_EQ(file.Read("SELECT note FROM Products WHERE qty = 5 ORDER BY code"),
              "it's \"done\"; DROP TABLE Products;it's \"done\"; DROP TABLE Products;");
    EXPECT_TRUE(link.UpdateField("shipped", "2024-03-06 10:30:00", "note", "late"));
    EXPECT_EQ(file.Read("SELECT code FROM Products WHERE note = 'late'"), "O'Brien;");
    EXPECT_TRUE(link.UpdateField("code", "O'Brien", "qty", "8"));
    EXPECT_EQ(file.Read("SELECT qty FROM Products WHERE code = 'O''Brien'"), "8;");
    // Only columns of the query's table are written.
    for (const char* pszField : {"nofield", "note\" = 1 --", "qty; DROP TABLE Products"})
    {
        EXPECT_FALSE(link.UpdateField("qty", "5", pszField, "x")) << pszField;
        EXPECT_FALSE(link.GetErrorText().empty());
    }
    ASSERT_TRUE(link.OpenQuery("SELECT 1 AS one"));
    EXPECT_FALSE(link.UpdateField("one", "1", "one", "2")); // no table to write
    EXPECT_EQ(file.Read("SELECT count(*) FROM Products"), "3;");
}

TEST(CAdoDataLink, UpdateWritesOnlyTheRecordsTheOpenQueryRead)
{
    SDatabaseFile file;
    CAdoDataLink link;
    ASSERT_TRUE(link.OpenDatabase(file.m_strPath));
    // Both A1 and C3 have 5 pieces; the query reads C3 only, so only C3 is written.
    ASSERT_TRUE(link.OpenQuery("  select code, qty FROM Products WHERE code <> ?1", {"A1"}));
    EXPECT_EQ(link.GetRecordset()->GetRecordCount(), 2);
    EXPECT_TRUE(link.UpdateField("qty", "5", "note", "counted"));
    EXPECT_EQ(file.Read("SELECT code FROM Products WHERE note = 'counted'"), "C3;");
    // A key that no record of the query has writes nothing.
    EXPECT_TRUE(link.UpdateField("code", "A1", "note", "x"));
    EXPECT_EQ(file.Read("SELECT note FROM Products WHERE code = 'A1'"), "first;");
    // The query's records cannot be told apart: nothing is written, and the link says why.
    ASSERT_TRUE(link.OpenQuery("SELECT DISTINCT qty FROM Products"));
    EXPECT_FALSE(link.UpdateField("qty", "5", "note", "y"));
    EXPECT_FALSE(link.GetErrorText().empty());
    EXPECT_EQ(file.Read("SELECT count(*) FROM Products WHERE note = 'y'"), "0;");
}

// An update writes all the matching records or none: a record the database refuses (here by a
// trigger of the author's file) leaves the ones before it as they were.
TEST(CAdoDataLink, AnUpdateThatOneRecordRefusesWritesNone)
{
    SDatabaseFile file;
    {
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(file.m_strPath.c_str(), &pDb), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(pDb,
                               "CREATE TRIGGER NoC3 BEFORE UPDATE OF note ON Products WHEN "
                               "OLD.code = 'C3' BEGIN SELECT RAISE(ABORT, 'C3 is locked'); END;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(pDb);
    }
    CAdoDataLink link;
    ASSERT_TRUE(link.OpenDatabase(file.m_strPath));
    ASSERT_TRUE(link.OpenTable("Products"));
    EXPECT_FALSE(link.UpdateField("qty", "5", "note", "counted")); // A1, then C3
    EXPECT_NE(link.GetErrorText().find("C3 is locked"), std::string::npos) << link.GetErrorText();
    EXPECT_EQ(file.Read("SELECT count(*) FROM Products WHERE note = 'counted'"), "0;");
    EXPECT_EQ(file.Read("SELECT note FROM Products WHERE code = 'A1'"), "first;");
    // The link goes on: the next update is written.
    EXPECT_TRUE(link.UpdateField("code", "A1", "note", "checked"));
    EXPECT_EQ(file.Read("SELECT note FROM Products WHERE code = 'A1'"), "checked;");
}

TEST(CAdoDataLink, AQueryIsOneStatementThatReads)
{
    SDatabaseFile file;
    CAdoDataLink link;
    ASSERT_TRUE(link.OpenDatabase(file.m_strPath));
    const std::string strOther = file.m_strFolder + "/other.db";
    for (const std::string& strSql :
         {std::string("DELETE FROM Products"), std::string("SELECT 1; DROP TABLE Products"),
          std::string("UPDATE Products SET qty = 0"), "ATTACH '" + strOther + "' AS o",
          std::string("SELECT load_extension('libx')"), std::string("PRAGMA writable_schema=1"),
          std::string("SELECT * FROM nowhere"), std::string("")})
    {
        EXPECT_FALSE(link.OpenQuery(strSql)) << strSql;
        EXPECT_FALSE(link.GetErrorText().empty()) << strSql;
    }
    for (const char* pszTable : {"Products\"; DROP TABLE Products; --", "sqlite_master x", ""})
        EXPECT_FALSE(link.OpenTable(pszTable)) << pszTable;
    EXPECT_FALSE(std::filesystem::exists(strOther));
    EXPECT_EQ(file.Read("SELECT count(*) FROM Products"), "3;");
    EXPECT_TRUE(link.OpenQuery("SELECT code FROM Products WHERE qty > 5;  "));
}

TEST(CQoremuDoc, ARunOpensTheDatabaseWhenSwitchedOnAndItsStopClosesIt)
{
    SDatabaseFile file;
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    doc.SetDatabase(1, file.m_strPath);
    doc.OnSimulationStartStop();
    EXPECT_TRUE(doc.GetDataLink().IsOpen());
    EXPECT_TRUE(doc.GetDataLink().OpenTable("Products"));
    doc.OnSimulationStartStop();
    EXPECT_FALSE(doc.GetDataLink().IsOpen());
    EXPECT_EQ(doc.GetDataLink().GetRecordset(), nullptr);

    doc.SetDatabase(0, file.m_strPath); // switched off: nothing opens
    doc.OnSimulationStartStop();
    EXPECT_FALSE(doc.GetDataLink().IsOpen());
    doc.OnSimulationStartStop();
    EXPECT_EQ(messages.GetCount(), 0u);

    // A file that cannot be opened turns the switch off, says why, and the run goes on; the
    // message ends the start, so the views are not told of it, but the stop is told.
    CRecordingViewHost views;
    doc.SetViewHost(&views);
    doc.SetDatabase(1, file.m_strFolder + "/missing.db");
    doc.OnSimulationStartStop();
    EXPECT_TRUE(doc.IsRunning());
    EXPECT_EQ(doc.GetUseDatabase(), 0);
    EXPECT_EQ(messages.GetCount(), 1u);
    EXPECT_TRUE(messages.Contains("missing.db"));
    EXPECT_EQ(views.m_strLog, "");
    doc.OnSimulationStartStop();
    EXPECT_EQ(views.m_strLog, "stop;");
    doc.SetViewHost(nullptr);
}

TEST(CQoremuDoc, ARunStartWaitsForADatabaseFileAnotherProgramHoldsLocked)
{
    SDatabaseFile file;
    CScopedMessageRecorder messages;
    // Another program writes to the file and keeps it locked for a few seconds.
    sqlite3* pOther = nullptr;
    ASSERT_EQ(sqlite3_open(file.m_strPath.c_str(), &pOther), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(pOther, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread other(
        [pOther]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(3500));
            sqlite3_exec(pOther, "COMMIT", nullptr, nullptr, nullptr);
        });
    CQoremuDoc doc;
    doc.SetDatabase(1, file.m_strPath);
    doc.OnSimulationStartStop();
    other.join();
    sqlite3_close(pOther);
    EXPECT_TRUE(doc.GetDataLink().IsOpen());
    EXPECT_EQ(doc.GetUseDatabase(), 1);
    EXPECT_EQ(messages.GetCount(), 0u);
    doc.OnSimulationStartStop();
}

TEST(CQoremuDoc, ARunStartWithADatabaseNameThatIsNoFileSaysSoAndGoesOnWithout)
{
    SDatabaseFile file;
    for (const std::string& strPath : {std::string(), std::string(":memory:"), file.m_strFolder})
    {
        CScopedMessageRecorder messages;
        CQoremuDoc doc;
        doc.SetDatabase(1, strPath);
        doc.OnSimulationStartStop();
        EXPECT_TRUE(doc.IsRunning()) << strPath;
        EXPECT_FALSE(doc.GetDataLink().IsOpen()) << strPath;
        EXPECT_EQ(doc.GetUseDatabase(), 0) << strPath;
        EXPECT_EQ(messages.GetCount(), 1u) << strPath;
        doc.OnSimulationStartStop();
    }
}
