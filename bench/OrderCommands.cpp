// Order-line and database commands as a worker runs them: selecting and sorting a list of
// 10,000 order lines, and a look-up in a table of 10,000 records of an SQLite file.
#include "data/OrderRecords.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "platform/AdoDataLink.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace
{
// Sizes both the order list and the database table. QueryDb asks for id 9999, so a smaller value
// would leave it nothing to find.
constexpr int kLines = 10000;

// Turns a command text into the message the command table executes: the keyword picks the
// signature, which binds the arguments to the message. The keyword must have a signature, since
// the result is used unchecked.
std::unique_ptr<CMessage> LineOf(const std::string& strText)
{
    std::string strKeyword;
    std::vector<std::string> args;
    SplitCommandAndArgs(strText, ",", strKeyword, args);
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(strKeyword);
    FindCommandSignature(strKeyword)->BindArgsToMessage(*pLine, args);
    return pLine;
}

// A worker whose variable @lines holds 10,000 order lines with varied destinations and bits.
struct SOrderBench
{
    SOrderBench()
    {
        worker.m_pDocument = &doc;
        auto* pList = new CObList;
        for (int i = 0; i < kLines; ++i)
        {
            auto* pLine = new COrderData;
            // 7919 and 10,000 share no factor, so each product number occurs once, in scrambled
            // order: 0, 7919, 5838 and so on. Sorting thus has real work and no ties.
            pLine->m_strProductID = "P" + std::to_string((i * 7919) % kLines);
            // 50 destinations with 200 lines each, so D7 matches 200 lines.
            pLine->m_strDestination = "D" + std::to_string(i % 50);
            // 3,334 lines get "0101" and the other 6,666 get "0010"; only the first pattern has a
            // bit in common with the 0100 used in SelectXml.
            pLine->SetData((i % 3) == 0 ? "0101" : "0010", 0);
            pList->AddTail(pLine);
        }
        worker.GetVariables().SetList("@lines", pList);
    }

    // One command per iteration: the time per iteration is the time per command.
    void Run(benchmark::State& state, const std::vector<std::string>& texts)
    {
        // Texts are parsed before the loop, so only execution is timed.
        std::vector<std::unique_ptr<CMessage>> lines;
        for (const std::string& strText : texts)
            lines.push_back(LineOf(strText));
        std::size_t i = 0;
        for (auto _ : state)
        {
            // Takes the commands in turn, reusing the same messages. The list of texts must not be
            // empty, or the remainder would divide by zero.
            CMessage& line = *lines[i++ % lines.size()];
            table.Execute(line.GetCommand(), line);
            benchmark::DoNotOptimize(worker.GetConditionResult());
        }
    }

    // The order matters: the worker points to the document and the table is built on the worker,
    // so they are destroyed in reverse.
    CQoremuDoc doc;
    CGLInstructionListMan worker;
    CInstructionCommandTable table{worker};
};

void SelectXml(benchmark::State& state)
{
    SOrderBench bench;
    // The two selections alternate, so the reported time is a mean over both.
    bench.Run(state, {"SELECT_XML, @lines, destination, D7, @sel",
                      "SELECT_XML, @lines, data1, 0100, @sel, bit_and"});
}
BENCHMARK(SelectXml)->Unit(benchmark::kMicrosecond);

void SortXmlList(benchmark::State& state)
{
    SOrderBench bench;
    // Directions alternate, so no command asks for the order the one before it asked for.
    bench.Run(state,
              {"SORT_XMLLIST, @lines, productid", "SORT_XMLLIST, @lines, productid, reverse"});
}
BENCHMARK(SortXmlList)->Unit(benchmark::kMicrosecond);

void QueryDb(benchmark::State& state)
{
    const std::string strFolder = qpath::CreateTempFolder("qoremu_bench_db_");
    const std::string strPath = strFolder + "/orders.db";
    sqlite3* pDb = nullptr;
    sqlite3_open(strPath.c_str(), &pDb);
    // One transaction spans all the inserts; otherwise SQLite would commit each row by itself,
    // which is far slower.
    sqlite3_exec(pDb, "CREATE TABLE T(id INTEGER, name TEXT); BEGIN;", nullptr, nullptr, nullptr);
    for (int i = 0; i < kLines; ++i)
        sqlite3_exec(
            pDb,
            ("INSERT INTO T VALUES(" + std::to_string(i) + ", 'N" + std::to_string(i) + "');")
                .c_str(),
            nullptr, nullptr, nullptr);
    // The rows must be committed before the handle closes, or SQLite would roll them back.
    sqlite3_exec(pDb, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(pDb);
    {
        // The inner block destroys the document and its data link before the folder is deleted.
        SOrderBench bench;
        bench.doc.SetDatabase(1, strPath);
        bench.doc.GetDataLink().OpenDatabase(strPath);
        // The table has no index and 9999 is the last row inserted, so a look-up by id must scan
        // the table.
        bench.Run(state, {"QUERY_DB, T, id, 9999, name, @out"});
        bench.doc.GetDataLink().CloseAll();
    }
    std::filesystem::remove_all(strFolder);
}
BENCHMARK(QueryDb)->Unit(benchmark::kMicrosecond);
} // namespace
