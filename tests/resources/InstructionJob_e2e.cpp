#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A job over the cells of a built model, run line by line through the general command table:
// three empty cells are found, turned into cell texts and queued in the worker's memory, then
// read back in order.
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
        "GET_EMPTY_LOCATION, STOCKA1, @cell, ",
        "PLUS_OF_STRING, A1-, @cell, @code",
        "CONV_LOCATION4, @code, @device, @loc",
        "WRITE_MEMORY, cells, @loc, tail",
        "ENDFOR",
        "COUNT_MEMORY, cells, @count",
        "READ_MEMORY, cells, @first, head",
        "READ_MEMORY, cells, @second, head",
        "READ_MEMORY, cells, @third, head",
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
    EXPECT_EQ(vars.GetString("@first"), "01-01-01");
    EXPECT_NE(vars.GetString("@second"), vars.GetString("@first"));
    EXPECT_NE(vars.GetString("@third"), vars.GetString("@first"));
    EXPECT_NE(vars.GetString("@third"), vars.GetString("@second"));
    EXPECT_EQ(vars.GetString("@n"), "-1") << "the loop's last test decremented 0";
    EXPECT_TRUE(pWorker->GetConditionResult());
}
