// Instruction lines: the time to split a text line and bind its arguments by the keyword's
// declaration, and the time one general command takes when a worker runs it (a counting loop of
// PLUS and EQUAL over worker variables).
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Each iteration handles one text, so the figure is an average over four shapes of line: short,
// with a comma inside quotes, with many arguments, and with trailing parameters.
void SplitAndBind(benchmark::State& state)
{
    const std::vector<std::string> texts = {
        "GOTO, SHELF1, TRUE",
        "SET_VALUE, @name, \"a, b\"",
        "PICKUP_LOCATION_WITH_TIME_LOG, STOCK01, 01-02-03, 1, D1, 5, 10, picked",
        "QUERY_DB_BY_SQL, @field, @data, \"SELECT 1\", p1, p2",
    };
    // Keyword and argument list live outside the loop so that their storage can be reused; the
    // message is built anew for each line, so its construction and destruction count in the
    // figure.
    std::string strKeyword;
    std::vector<std::string> args;
    std::size_t i = 0;
    for (auto _ : state)
    {
        // After the fourth text i is 4, and 4 % 4 = 0 brings the GOTO line round again.
        const std::string& strText = texts[i++ % texts.size()];
        SplitCommandAndArgs(strText, ",", strKeyword, args);
        CMessage line;
        line.SetCommand(strKeyword);
        // The signature is dereferenced at once, so a keyword added to texts must have a
        // declaration.
        FindCommandSignature(strKeyword)->BindArgsToMessage(line, args);
        benchmark::DoNotOptimize(line.GetParamCount());
    }
    state.counters["per_line"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SplitAndBind);

// Both lines are split and bound once, ahead of the loop, so that only the execution of ready
// messages is timed.
void GeneralCommand(benchmark::State& state)
{
    CQoremuDoc doc;
    CGLInstructionListMan worker;
    worker.m_pDocument = &doc;
    CInstructionCommandTable table(worker);
    auto lineOf = [](const std::string& strText)
    {
        std::string strKeyword;
        std::vector<std::string> args;
        SplitCommandAndArgs(strText, ",", strKeyword, args);
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand(strKeyword);
        FindCommandSignature(strKeyword)->BindArgsToMessage(*pLine, args);
        return pLine;
    };
    const std::unique_ptr<CMessage> pPlus = lineOf("PLUS, @i, 1, @i");
    const std::unique_ptr<CMessage> pEqual = lineOf("EQUAL, @i, 1000000");
    worker.GetVariables().SetInt("@i", 0);
    // The keywords are fetched here so that the loop does not pay for GetCommand.
    const std::string strPlus = pPlus->GetCommand();
    const std::string strEqual = pEqual->GetCommand();
    for (auto _ : state)
    {
        table.Execute(strPlus, *pPlus);
        table.Execute(strEqual, *pEqual);
        benchmark::DoNotOptimize(worker.GetConditionResult());
    }
    // Two commands per iteration.
    state.counters["per_command"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(GeneralCommand);
} // namespace
