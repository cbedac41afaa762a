#include "document/QoremuDoc.h"
#include "kernel/SimError.h"
#include "platform/AdoDataLink.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/instructions/InstructionJob.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace
{
const std::string kNotFound = "見つかりません";
const std::string kUnreadable = "指定されていません";

// A worker whose model uses a real database file: a table of records in the order they were
// written, a table without records and one whose first record holds null.
struct SDatabaseJob : SJob
{
    SDatabaseJob()
    {
        doc.SetBatchRun(1);
        m_strPath = m_strFolder + "/model.db";
        sqlite3* pDb = nullptr;
        EXPECT_EQ(sqlite3_open(m_strPath.c_str(), &pDb), SQLITE_OK);
        const char* pszSql = "CREATE TABLE T(id INTEGER, name TEXT, code TEXT);"
                             "INSERT INTO T VALUES(1, 'A', '5');"
                             "INSERT INTO T VALUES(2, 'B', '7');"
                             "INSERT INTO T VALUES(1, 'C', '8');"
                             "INSERT INTO T VALUES(8, 'D', '9');"
                             "CREATE TABLE Empty(id INTEGER, name TEXT);"
                             "CREATE TABLE Nulls(id INTEGER, name TEXT);"
                             "INSERT INTO Nulls VALUES(NULL, 'X');"
                             "INSERT INTO Nulls VALUES(1, 'Y');"
                             "CREATE TABLE Flags(name TEXT, ok BOOLEAN, day DATE);"
                             "INSERT INTO Flags VALUES('A', 0, '2024/03/05');";
        EXPECT_EQ(sqlite3_exec(pDb, pszSql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(pDb);
        doc.SetDatabase(1, m_strPath);
        EXPECT_TRUE(doc.GetDataLink().OpenDatabase(m_strPath));
    }
    ~SDatabaseJob()
    {
        doc.GetDataLink().CloseAll();
        std::filesystem::remove_all(m_strFolder);
    }

    // A failing line stops the run, which closes the database; the next lines stand for the
    // next run.
    bool RunAll(const Texts& lines)
    {
        if (SJob::RunAll(lines))
            return true;
        EXPECT_FALSE(doc.GetDataLink().IsOpen());
        doc.GetDataLink().OpenDatabase(m_strPath);
        return false;
    }

    std::string Names() const { return Column("name"); }

    // The texts of a column of T in the order the records were written, each followed by ";".
    std::string Column(const char* pszColumn) const
    {
        sqlite3* pDb = nullptr;
        sqlite3_open(m_strPath.c_str(), &pDb);
        sqlite3_stmt* pStmt = nullptr;
        const std::string strSql = std::string("SELECT ") + pszColumn + " FROM T ORDER BY rowid";
        sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr);
        std::string str;
        while (sqlite3_step(pStmt) == SQLITE_ROW)
            str += std::string(reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0))) + ";";
        sqlite3_finalize(pStmt);
        sqlite3_close(pDb);
        return str;
    }

    std::string m_strFolder = qpath::CreateTempFolder("qoremu_dbcmd_");
    std::string m_strPath;
    CScopedMessageRecorder messages;
};
} // namespace

TEST(DatabaseCommands, LookUpsTakeTheFirstMatchAndSayWhatTheyCouldNotFind)
{
    SDatabaseJob job;
    const struct
    {
        const char* pszLine;
        std::string strExpected;
    } cases[] = {
        {"QUERY_DB, T, id, 1, name, @out", "A"}, // the first of the records with id 1
        {"QUERY_DB, T, id, 3, name, @out", kNotFound},
        {"QUERY_DB, Empty, id, 1, name, @out", ""},
        {"QUERY_DB, T, nofield, 1, name, @out", ""},
        {"QUERY_DB, T, id, 2, nofield, @out", kUnreadable},
        {"QUERY_DB, Nulls, id, 1, name, @out", ""}, // no condition from a null first value
        {"QUERY_DB, T, code, 7, name, @out", "B"},  // a text field is searched as text
        // "id = x" is no condition a number field can be searched by: an error, nothing read.
        {"QUERY_DB, T, id, x, name, @out", ""},
        {"QUERY_DB, T, id, 1-1, name, @out", ""},
        {"QUERY_DB, T, id, \" 2 \", name, @out", "B"},
        {"QUERY_DB_BY_SQL, name, @out, \"SELECT * FROM T WHERE id = %s\", 2", "B"},
        {"QUERY_DB_BY_SQL, name, @out, \"SELECT * FROM T WHERE code = '%s'\", 8", "C"},
        {"QUERY_DB_BY_SQL, name, @out, \"SELECT * FROM T WHERE id > 100\"", kNotFound},
        {"QUERY_DB_BY_SQL, code, @out, \"SELECT '%%' || code AS code FROM T\"", "%5"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(job.RunAll({"SET_VALUE, @out, old", c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.Var("@out"), c.strExpected) << c.pszLine;
    }
    EXPECT_TRUE(job.doc.GetDataLink().GetRecordset() == nullptr) << "every query is closed";
}

TEST(DatabaseCommands, StepsToTheNeighbouringValueByNumberOrByRecord)
{
    SDatabaseJob job;
    const struct
    {
        const char* pszLine;
        bool bFound;
        std::string strExpected;
    } cases[] = {
        {"QUERY_DB_NEXT_DATA, T, id, 7, @out, ASNumber", true, "8"},
        {"QUERY_DB_NEXT_DATA, T, id, abc, @out, asnumber", true, "1"},
        {"QUERY_DB_NEXT_DATA, T, id, 4, @out, asnumber", false, "old"},
        {"QUERY_DB_PREV_DATA, T, id, 3, @out, asnumber", true, "2"},
        {"QUERY_DB_NEXT_DATA, T, name, A, @out, ", true, "B"},
        {"QUERY_DB_PREV_DATA, T, name, C, @out, ", true, "B"},
        {"QUERY_DB_PREV_DATA, T, name, A, @out, ", true, kUnreadable},
        {"QUERY_DB_NEXT_DATA, T, name, Z, @out, ", false, "old"},
        {"QUERY_DB_NEXT_DATA_BY_SQL, name, B, @out, record, \"SELECT * FROM T WHERE id < %s\", 5",
         true, "C"},
        // Ids 1, 1, 2, 8: after a match the next search starts behind the record read, so going
        // forward the second 1 is only read, never matched; going back it is matched again.
        {"QUERY_DB_NEXT_DATA_BY_SQL, id, 1, @out, record, \"SELECT id FROM T ORDER BY id\"", true,
         "1"},
        {"QUERY_DB_PREV_DATA_BY_SQL, id, 1, @out, record, \"SELECT id FROM T ORDER BY id\"", true,
         "1"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(job.RunAll({"SET_VALUE, @out, old", c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.worker.GetConditionResult(), c.bFound) << c.pszLine;
        EXPECT_EQ(job.Var("@out"), c.strExpected) << c.pszLine;
    }
    // The record after a match on the last record cannot be searched from: a database error.
    EXPECT_FALSE(job.RunAll({"QUERY_DB_NEXT_DATA, T, name, D, @out, "}));
    EXPECT_FALSE(job.RunAll({"QUERY_DB_NEXT_DATA, Empty, id, 1, @out, asnumber"}));
    EXPECT_FALSE(job.RunAll({"QUERY_DB_NEXT_DATA, Nulls, id, 1, @out, asnumber"}));
    EXPECT_FALSE(job.RunAll({"QUERY_DB_NEXT_DATA, NoTable, id, 1, @out, asnumber"}));
    // In the record form a value that is no number is no condition for a number field.
    EXPECT_FALSE(job.RunAll({"QUERY_DB_NEXT_DATA, T, id, abc, @out, "}));
    EXPECT_TRUE(job.doc.GetDataLink().GetRecordset() == nullptr) << "closed after a failure too";
}

TEST(DatabaseCommands, UpdatesBindTheirValuesAndJobSqlCannotChangeTheStatement)
{
    SDatabaseJob job;
    ASSERT_TRUE(job.RunAll({"UPDATE_DB, T, id, 1, name, \"O'Neil\""}));
    EXPECT_EQ(job.Names(), "O'Neil;B;O'Neil;D;") << "a quote is stored, every match changes";
    ASSERT_TRUE(job.RunAll({"UPDATE_DB, T, id, 2, nofield, x"})) << "a refused update is quiet";
    EXPECT_FALSE(job.RunAll({"UPDATE_DB, Empty, id, 1, name, x"}));
    EXPECT_FALSE(job.RunAll({"UPDATE_DB, T, nofield, 1, name, x"}));

    // A parameter is a value, never statement text.
    ASSERT_TRUE(job.RunAll({"QUERY_DB_BY_SQL, name, @out, \"SELECT * FROM T WHERE code = %s\", "
                            "\"0 OR 1=1\""}));
    EXPECT_EQ(job.Var("@out"), kNotFound);
    EXPECT_FALSE(job.RunAll({"QUERY_DB_BY_SQL, name, @out, \"DELETE FROM T\""}));
    EXPECT_FALSE(job.RunAll({"QUERY_DB_BY_SQL, name, @out, \"SELECT * FROM T WHERE id = %d\", 1"}));
    EXPECT_EQ(job.Names(), "O'Neil;B;O'Neil;D;");
}

// The database knows its tables and fields in any letter case, as its own statements do: a job
// naming them in other letters reads and writes the same records.
TEST(DatabaseCommands, TablesAndFieldsAreNamedInAnyLetterCase)
{
    SDatabaseJob job;
    const struct
    {
        const char* pszLine;
        std::string strExpected;
    } cases[] = {
        {"QUERY_DB, t, ID, 2, NAME, @out", "B"},
        {"QUERY_DB_BY_SQL, Name, @out, \"select * from t where ID = %s\", 2", "B"},
        {"QUERY_DB_NEXT_DATA, t, Name, A, @out, ", "B"},
        {"QUERY_DB_PREV_DATA_BY_SQL, ID, 9, @out, asnumber, \"SELECT * FROM T\"", "8"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(job.RunAll({"SET_VALUE, @out, old", c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.Var("@out"), c.strExpected) << c.pszLine;
    }
    EXPECT_TRUE(job.worker.GetConditionResult()) << "the record of id 8 was found";
    ASSERT_TRUE(job.RunAll({"UPDATE_DB, t, Id, 2, NAME, Z"}));
    EXPECT_EQ(job.Names(), "A;Z;C;D;");
}

// No command leaves a query open for the next line: UPDATE_DB reads the whole table itself, so a
// query narrowed by a condition on the line before does not narrow what it writes. The update
// touches exactly the records whose key matches, whatever the line before read.
TEST(DatabaseCommands, AnUpdateAfterANarrowedQueryWritesEveryRecordOfItsKey)
{
    SDatabaseJob job;
    ASSERT_TRUE(job.RunAll({"QUERY_DB_BY_SQL, code, @out, \"SELECT * FROM T WHERE name = %s\", C",
                            "UPDATE_DB, T, id, 1, code, x"}));
    EXPECT_EQ(job.Var("@out"), "8");
    EXPECT_EQ(job.doc.GetDataLink().GetRecordset(), nullptr);
    EXPECT_EQ(job.Column("code"), "x;7;x;9;") << "both records of id 1, no other";
    EXPECT_EQ(job.Names(), "A;B;C;D;");
}

// A field takes only what its kind can hold: a text that is no number leaves a number field as
// it was, a truth word is stored as that truth, and the run goes on without a report.
TEST(DatabaseCommands, AnUpdateWritesOnlyValuesTheFieldCanHold)
{
    SDatabaseJob job;
    ASSERT_TRUE(job.RunAll({"UPDATE_DB, T, name, B, id, abc", "UPDATE_DB, T, name, C, id, 12"}));
    EXPECT_EQ(job.Column("id"), "1;2;12;8;");
    ASSERT_TRUE(
        job.RunAll({"UPDATE_DB, Flags, name, A, ok, TRUE", "UPDATE_DB, Flags, name, A, day, soon",
                    "QUERY_DB, Flags, name, A, ok, @ok", "QUERY_DB, Flags, name, A, day, @day",
                    "QUERY_DB, Flags, ok, True, name, @name"}));
    EXPECT_EQ(job.Var("@ok"), "True");
    EXPECT_EQ(job.Var("@day"), "2024/03/05");
    EXPECT_EQ(job.Var("@name"), "A");
    EXPECT_EQ(job.messages.GetCount(), 0u);
}

// A write the database file cannot take now (another program holds it locked for writing) is
// not lost unseen: the update fails and stops the run, as a look-up the file refuses does, and
// once the other program lets go the same line writes its value.
TEST(DatabaseCommands, AnUpdateTheFileCannotTakeStopsTheRunAndWritesOnceTheFileIsFree)
{
    SDatabaseJob job;
    sqlite3* pOther = nullptr;
    ASSERT_EQ(sqlite3_open(job.m_strPath.c_str(), &pOther), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE; UPDATE T SET code = code WHERE 0", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(job.RunAll({"QUERY_DB, T, id, 2, name, @out"})) << "reading is not held up";
    EXPECT_EQ(job.Var("@out"), "B");
    EXPECT_FALSE(job.RunAll({"UPDATE_DB, T, id, 2, name, Z"}));
    ASSERT_EQ(job.messages.GetCount(), 1u);
    EXPECT_NE(job.messages.GetMessages()[0].m_strText.find("不能正常执行命令(UPDATE_DB)"),
              std::string::npos)
        << job.messages.GetMessages()[0].m_strText;
    EXPECT_NE(job.messages.GetMessages()[0].m_strText.find("CAdoDatabase::Execute: "),
              std::string::npos)
        << "the line says why it failed";
    ASSERT_EQ(sqlite3_exec(pOther, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(pOther);
    EXPECT_EQ(job.Names(), "A;B;C;D;");
    ASSERT_TRUE(job.RunAll({"UPDATE_DB, T, id, 2, name, Z"}));
    EXPECT_EQ(job.Names(), "A;Z;C;D;");
}

// The outside system puts a new copy of its database in place of the file the run has open: an
// update is not written into the file that is gone, unseen. It fails and stops the run, and the
// next run opens the new file and reads it.
TEST(DatabaseCommands, AnUpdateOfADatabaseFileReplacedWhileOpenStopsTheRun)
{
    SDatabaseJob job;
    ASSERT_TRUE(job.RunAll({"QUERY_DB, T, id, 2, name, @out"}));
    EXPECT_EQ(job.Var("@out"), "B");
    const std::string strNew = job.m_strPath + ".new";
    std::filesystem::copy_file(job.m_strPath, strNew);
    sqlite3* pDb = nullptr;
    ASSERT_EQ(sqlite3_open(strNew.c_str(), &pDb), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(pDb, "UPDATE T SET name = 'N' WHERE id = 2", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(pDb);
    std::filesystem::rename(strNew, job.m_strPath);

    EXPECT_FALSE(job.RunAll({"UPDATE_DB, T, id, 1, name, Z"}));
    ASSERT_EQ(job.messages.GetCount(), 1u);
    EXPECT_NE(job.messages.GetMessages()[0].m_strText.find("不能正常执行命令(UPDATE_DB)"),
              std::string::npos);
    ASSERT_TRUE(job.RunAll({"QUERY_DB, T, id, 2, name, @out"}))
        << "the next run reads the new file";
    EXPECT_EQ(job.Var("@out"), "N");
    EXPECT_EQ(job.Names(), "A;N;C;D;");
}

TEST(DatabaseCommands, WithoutTheDatabaseEveryCommandFailsAndChangesNothing)
{
    SDatabaseJob job;
    job.doc.SetDatabase(0, job.m_strPath);
    for (const char* pszLine :
         {"QUERY_DB, T, id, 1, name, @out", "QUERY_DB_BY_SQL, name, @out, \"SELECT * FROM T\"",
          "QUERY_DB_NEXT_DATA, T, id, 7, @out, asnumber", "UPDATE_DB, T, id, 1, name, x"})
    {
        job.worker.SetConditionResult(true);
        ASSERT_TRUE(job.RunAll({"SET_VALUE, @out, old"}));
        EXPECT_FALSE(job.RunAll({pszLine})) << pszLine;
        EXPECT_EQ(job.Var("@out"), "old") << pszLine;
        EXPECT_TRUE(job.worker.GetConditionResult()) << pszLine;
    }
    EXPECT_EQ(job.Names(), "A;B;C;D;");
}

// A worker stops the run at the end of the step: a worker stepped after it in that step still
// writes to the model's database, and the stopped run's database is closed once the step ends.
TEST(DatabaseCommands, ARunStoppedInsideAStepKeepsItsDatabaseToTheEndOfTheStep)
{
    SDatabaseJob job;
    job.doc.GetDataLink().CloseAll();
    CQoremuDoc doc;
    doc.SetDatabase(1, job.m_strPath);
    doc.SetFixedStepMode(true);
    auto addWorker = [&doc](const char* pszName, const std::string& strLine)
    {
        auto* pWorker = new CGLInstructionListMan;
        pWorker->m_strName = pszName;
        pWorker->m_pDocument = &doc;
        doc.AddElement(pWorker, true);
        pWorker->ResetForRun();
        std::string strKeyword;
        Texts args;
        ASSERT_TRUE(SplitCommandAndArgs(strLine, ",", strKeyword, args)) << strLine;
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand(strKeyword);
        if (const CCommandSignature* p = FindCommandSignature(strKeyword))
            p->BindArgsToMessage(*pLine, args);
        pWorker->ReceiveTransportInstruction(std::move(pLine));
    };
    addWorker("STOPPER", "STOP_SIMULATION, END, 1, ");
    addWorker("WRITER", "UPDATE_DB, T, id, 2, name, Z");
    doc.OnSimulationStartStop();
    ASSERT_TRUE(doc.GetDataLink().IsOpen());

    doc.SimulationStep();
    EXPECT_FALSE(doc.IsRunning());
    EXPECT_EQ(job.Names(), "A;Z;C;D;");
    EXPECT_FALSE(doc.GetDataLink().IsOpen());
    EXPECT_EQ(job.messages.GetCount(), 0u);

    // Stopped between steps, as the planning system stops it, the database closes at once.
    doc.StartSimulation();
    ASSERT_TRUE(doc.GetDataLink().IsOpen());
    doc.StopSimulation(1, 0);
    EXPECT_FALSE(doc.GetDataLink().IsOpen());
}

// A date field is searched by the date the value names, whatever way the line writes it; a
// truth field by the truth the value names.
TEST(DatabaseCommands, DateAndTruthFieldsAreSearchedByWhatTheValueNames)
{
    SDatabaseJob job;
    const struct
    {
        const char* pszLine;
        std::string strExpected;
    } cases[] = {
        {"QUERY_DB, Flags, day, 2024/03/05, name, @out", "A"},
        {"QUERY_DB, Flags, day, 2024-03-05, name, @out", "A"},
        {"QUERY_DB, Flags, day, 2024/03/06, name, @out", kNotFound},
        {"QUERY_DB, Flags, ok, False, name, @out", "A"},
        {"QUERY_DB, Flags, ok, 0, name, @out", "A"},
        {"QUERY_DB, Flags, ok, True, name, @out", kNotFound},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(job.RunAll({"SET_VALUE, @out, old", c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.Var("@out"), c.strExpected) << c.pszLine;
    }
}

// A line that fails on the database says why: after the common text of a line not carried out,
// the name of the operation that failed and the database's reason reach the message list.
TEST(DatabaseCommands, AFailedLineSaysWhichOperationFailedAndWhy)
{
    struct SCase
    {
        const char* pszLine;
        const char* pszReason;
    } const aCases[] = {
        {"QUERY_DB, Missing, id, 1, name, @out", "CAdoRecordset::OpenRecordset: no table Missing"},
        {"QUERY_DB_BY_SQL, name, @out, \"SELECT * FROM Missing\"",
         "CAdoRecordset::OpenRecordset: "},
        {"QUERY_DB_NEXT_DATA, Empty, id, 7, @out, asnumber",
         "CAdoRecordset::GetValue ver2.0: the query has no record"},
        {"QUERY_DB_NEXT_DATA, T, size, 7, @out, asnumber",
         "CAdoRecordset::GetValue ver2.0: no field size in the query"},
        {"QUERY_DB_NEXT_DATA, T, name, D, @out, record",
         "CAdoRecordset::FindNext: the search starts behind the last record"},
        {"UPDATE_DB, Empty, id, 1, name, x",
         "CAdoRecordset::GetValue ver2.0: the query has no record"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszLine);
        SDatabaseJob job;
        EXPECT_FALSE(job.RunAll({c.pszLine}));
        ASSERT_EQ(job.messages.GetCount(), 1u);
        const std::string& strText = job.messages.GetMessages()[0].m_strText;
        EXPECT_NE(strText.find("不能正常执行命令("), std::string::npos) << strText;
        EXPECT_NE(strText.find(c.pszReason), std::string::npos) << strText;
    }
}
