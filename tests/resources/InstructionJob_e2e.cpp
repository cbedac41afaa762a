#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A job over the cells of a built model, run line by line through the general command table:
// the stock-pallet manager finds (and reserves) three empty cells of its stock of area A1, which
// are turned into cell texts and queued in the worker's memory, then read back in order; a
// reserved cell is not found again until its reservation is cancelled.
TEST(InstructionJob, LoopOverEmptyCellsOfTheBuiltStock)
{
    CQoremuDoc doc;
    BuildInstructionJobModel(doc);
    auto* pWorker = dynamic_cast<CGLInstructionListMan*>(doc.FindElementByName("ILM_1"));
    ASSERT_NE(pWorker, nullptr);
    ASSERT_NE(doc.FindElementByName("STOCKA1"), nullptr);

    const std::vector<std::string> job = {
        "SET_INT_VALUE, @n, 3",
        "FOR",
        "DECREMENT, @n",
        "DO",
        "SET_VALUE, @code, A1-00-00-00",
        "GET_EMPTY_LOCATION, STOCKA1, @code, ",
        "CONV_LOCATION4, @code, @device, @loc",
        "PLUS_OF_STRING, @device, :, @where",
        "PLUS_OF_STRING, @where, @loc, @where",
        "WRITE_MEMORY, cells, @where, tail",
        "ENDFOR",
        "COUNT_MEMORY, cells, @count",
        "READ_MEMORY, cells, @first, head",
        "READ_MEMORY, cells, @second, head",
        "READ_MEMORY, cells, @third, head",
        "SET_VALUE, @again, A1-01-01-01",
        "GET_EMPTY_LOCATION, STOCKA1, @again, ",
        "SET_BOOL_VALUE, @reserved, FALSE",
        "IF",
        "STRING_EQUAL, @again, A1-01-01-01",
        "THEN",
        "SET_BOOL_VALUE, @reserved, TRUE",
        "ENDIF",
        "CANCEL_LOCATION_RESERVE, STOCKA1, A1-01-01-01, ",
        "GET_EMPTY_LOCATION, STOCKA1, @again, ",
    };
    for (const std::string& strText : job)
    {
        std::string strKeyword;
        std::vector<std::string> args;
        ASSERT_TRUE(SplitCommandAndArgs(strText, ",", strKeyword, args)) << strText;
        auto pLine = std::make_unique<CMessage>();
        pLine->SetCommand(strKeyword);
        FindCommandSignature(strKeyword)->BindArgsToMessage(*pLine, args);
        pWorker->GetPendingLines().push_back(std::move(pLine));
    }
    CInstructionCommandTable table(*pWorker);
    int nLines = 0;
    for (; nLines < 100 && !pWorker->GetPendingLines().empty(); ++nLines)
    {
        std::unique_ptr<CMessage> pLine = std::move(pWorker->GetPendingLines().front());
        pWorker->GetPendingLines().pop_front();
        ASSERT_TRUE(table.ExecuteLine(*pLine)) << pLine->GetCommand();
    }
    CParametersOfILM& vars = pWorker->GetVariables();
    EXPECT_EQ(vars.GetString("@count"), "3");
    EXPECT_EQ(vars.GetString("@device"), "STOCKA1");
    EXPECT_EQ(vars.GetString("@first"), "STOCKA1:01-01-01");
    EXPECT_EQ(vars.GetString("@second"), "STOCKA1:02-01-01") << "the racks take turns";
    EXPECT_EQ(vars.GetString("@third"), "STOCKA1:01-02-01");
    EXPECT_EQ(vars.GetString("@n"), "-1") << "the loop's last test decremented 0";
    EXPECT_EQ(vars.GetString("@reserved"), "TRUE") << "01-01-01 was not found while reserved";
    EXPECT_EQ(vars.GetString("@again"), "A1- 1- 1- 1") << "found once released";
    EXPECT_TRUE(pWorker->GetConditionResult());
}

// The "%" variables written by a run's lines are the run's: the simulation's reset empties the
// global table, so the next run starts without them.
TEST(InstructionJob, ResetEmptiesTheGlobalVariablesOfThePreviousRun)
{
    CQoremuDoc doc;
    BuildInstructionJobModel(doc);
    auto* pWorker = dynamic_cast<CGLInstructionListMan*>(doc.FindElementByName("ILM_1"));
    ASSERT_NE(pWorker, nullptr);
    CInstructionCommandTable table(*pWorker);
    for (const char* pszText : {"SET_INT_VALUE, %total, 5", "SET_VALUE, %last, A1-00-00-01"})
    {
        std::string strKeyword;
        std::vector<std::string> args;
        ASSERT_TRUE(SplitCommandAndArgs(pszText, ",", strKeyword, args)) << pszText;
        CMessage line;
        line.SetCommand(strKeyword);
        FindCommandSignature(strKeyword)->BindArgsToMessage(line, args);
        ASSERT_TRUE(table.ExecuteLine(line)) << pszText;
    }
    auto* pGlobal = dynamic_cast<CParametersOfILM*>(doc.GetRecord().m_pGlobalVariables.get());
    ASSERT_NE(pGlobal, nullptr);
    ASSERT_EQ(pGlobal->GetString("%total"), "5");

    doc.OnSimulationReset();
    EXPECT_EQ(pWorker->GetVariables().GetString("%total"), "");
    EXPECT_EQ(pWorker->GetVariables().GetInt("%total"), 0);
    EXPECT_EQ(pWorker->GetVariables().GetString("%last"), "");
    std::vector<std::string> names = {"stale"};
    pGlobal->GetNames(names);
    EXPECT_TRUE(names.empty());
}

namespace
{
void RunLines(CGLInstructionListMan& worker, const std::vector<std::string>& lines)
{
    CInstructionCommandTable table(worker);
    for (const std::string& strText : lines)
    {
        std::string strKeyword;
        std::vector<std::string> args;
        ASSERT_TRUE(SplitCommandAndArgs(strText, ",", strKeyword, args)) << strText;
        CMessage line;
        line.SetCommand(strKeyword);
        FindCommandSignature(strKeyword)->BindArgsToMessage(line, args);
        ASSERT_TRUE(table.ExecuteLine(line)) << strText;
    }
}
} // namespace

// Values are texts that each reader converts: an integer read as a float, a float written with
// six decimals and read as an integer. A model saved after the lines keeps the global "%"
// variables and the worker's own ones; the worker read back writes its "%" names into the
// global table of the model it now belongs to.
TEST(InstructionJob, VariablesAreTextsAndASavedModelKeepsBothTables)
{
    CQoremuDoc doc;
    BuildInstructionJobModel(doc);
    auto* pWorker = dynamic_cast<CGLInstructionListMan*>(doc.FindElementByName("ILM_1"));
    ASSERT_NE(pWorker, nullptr);
    RunLines(*pWorker,
             {"SET_INT_VALUE, @n, 5", "SET_FLOAT_VALUE, @f, @n", "SET_FLOAT_VALUE, @g, 2.5",
              "SET_INT_VALUE, @i, @g", "SET_INT_VALUE, %x, 7"});
    CParametersOfILM& vars = pWorker->GetVariables();
    EXPECT_EQ(vars.GetString("@f"), "5.000000");
    EXPECT_FLOAT_EQ(vars.GetFloat("@n"), 5.0f);
    EXPECT_EQ(vars.GetString("@g"), "2.500000");
    EXPECT_EQ(vars.GetString("@i"), "2");
    std::vector<std::string> names;
    vars.GetNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"@n", "@f", "@g", "@i"})) << "%x is global";

    CQoremuDoc reopened;
    ASSERT_TRUE(ReadModelBytes(reopened, WriteModelBytes(doc)));
    auto* pAgain = dynamic_cast<CGLInstructionListMan*>(reopened.FindElementByName("ILM_1"));
    ASSERT_NE(pAgain, nullptr);
    RunLines(*pAgain, {"SET_VALUE, @copy, %x", "SET_VALUE, %y, @n"});
    EXPECT_EQ(pAgain->GetVariables().GetString("@copy"), "7");
    EXPECT_EQ(pAgain->GetVariables().GetString("@i"), "2");
    auto* pGlobal = dynamic_cast<CParametersOfILM*>(reopened.GetRecord().m_pGlobalVariables.get());
    ASSERT_NE(pGlobal, nullptr);
    EXPECT_EQ(pGlobal->GetString("%y"), "5");
    auto* pFirstGlobal = dynamic_cast<CParametersOfILM*>(doc.GetRecord().m_pGlobalVariables.get());
    ASSERT_NE(pFirstGlobal, nullptr);
    EXPECT_EQ(pFirstGlobal->GetString("%y"), "") << "the first model's table is not touched";
}
