/*
 * Runs instruction lines on a worker and checks what they leave behind in variables, load memos,
 * memory queues, pre-picking settings, message boxes and the document's run state. Most tests go
 * through a job fixture that turns a failing line into a false result, so one job can run good and
 * bad lines in turn, and state set by one batch carries on into the next. Two tests pass a worker
 * through an archive and go on with the reloaded one. The last test builds its own document with
 * two workers and takes one real simulation step, because the fixture alone cannot show how a stop
 * affects a worker stepped later.
 */
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/Box.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "kernel/SimError.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/instructions/InstructionJob.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A job whose lines are all general: a line that fails reports 615 and stops the run at once.
struct SMemoJob : SJob
{
    // The mode is set before any line runs, since it decides which reports become message boxes;
    // the stop test switches it off again for its last case.
    SMemoJob() { doc.SetBatchRun(1); }

    // True when every line ran without a failure.
    bool RunAll(const Texts& lines)
    {
        try
        {
            Run(lines);
            return true;
        }
        catch (const SIM_ERR&)
        {
            // A run that stops midway can leave lines waiting. They are dropped here so that the
            // next call on the same job starts with its own lines and not with leftovers.
            worker.GetPendingLines().clear();
            return false;
        }
    }

    // Records message boxes and supplies queued answers for as long as the job lives. As a member
    // of the derived struct it is built after the SJob base and destroyed before it.
    CScopedMessageRecorder messages;
};

// Puts a named box into the job's document, where the ..._ON_WORK lines find it by that name. The
// document gets the raw pointer and no test deletes the box; the returned pointer is only for
// looking at it while the job lives.
CGLBox* AddBox(SJob& job, const char* pszName)
{
    auto* pBox = new CGLBox;
    pBox->m_strName = pszName;
    job.doc.AddElement(pBox, true);
    return pBox;
}
} // namespace

TEST(MemoCommands, MemoOfTheCurrentWorkAndOfANamedLoad)
{
    SMemoJob job;
    EXPECT_FALSE(job.RunAll({"READ_MEMO, k, @v"})) << "no current work";
    CGLBox* pBox = AddBox(job, "BOX1");
    // The memo lines without a load name act on the worker's work list, so the same READ_MEMO that
    // failed above passes once the box is in it.
    job.worker.GetWorkList().push_back(pBox);
    // @v first gets a text of its own, so the empty result proves that READ_MEMO overwrote the
    // variable and did not just leave it alone.
    EXPECT_TRUE(job.RunAll({"SET_VALUE, @v, old", "READ_MEMO, k, @v"}));
    EXPECT_EQ(job.Var("@v"), "") << "an absent key reads the empty text";
    // The value goes in through the current work and comes out through the load's name, which
    // shows that both forms reach the same memo. The line with the empty key must pass as well,
    // although it stores nothing.
    EXPECT_TRUE(job.RunAll({"WRITE_MEMO, , x", "WRITE_MEMO, k, 1", "WRITE_MEMO, j, 2",
                            "READ_MEMO_ON_WORK, BOX1, k, @v"}));
    EXPECT_EQ(job.Var("@v"), "1");
    std::string strValue;
    EXPECT_FALSE(pBox->GetAttributeValue(0, "", strValue)) << "an empty key writes nothing";
    EXPECT_TRUE(job.RunAll({"CLEAR_MEMO, "}));
    EXPECT_FALSE(pBox->GetAttributeValue(0, "j", strValue)) << "an empty key clears the memo";
    EXPECT_TRUE(job.RunAll({"WRITE_MEMO_ON_WORK, BOX1, n, 7"}));
    EXPECT_TRUE(pBox->GetAttributeValue(0, "n", strValue));
    EXPECT_EQ(strValue, "7");
    // ILM_1 is the worker itself: the name exists, but it does not belong to a load. NOBODY below
    // is the other case, a name that nothing has.
    EXPECT_FALSE(job.RunAll({"WRITE_MEMO_ON_WORK, ILM_1, n, 7"})) << "not a load";
    EXPECT_FALSE(job.RunAll({"WRITE_MEMO_ON_WORK, NOBODY, n, 7"}));
    // Devices are no loads, a stock neither, though it counts as an obstacle as loads do.
    auto* pConveyor = new CGLConveyer;
    pConveyor->m_strName = "CONVEYOR1";
    job.doc.AddElement(pConveyor, true);
    auto* pStock = new CGLStock;
    pStock->m_strName = "STOCK1";
    job.doc.AddElement(pStock, true);
    for (const char* pszDevice : {"CONVEYOR1", "STOCK1"})
    {
        EXPECT_FALSE(job.RunAll({std::string("WRITE_MEMO_ON_WORK, ") + pszDevice + ", n, 7"}))
            << pszDevice;
    }
    // The box sits in both the work list and the document; the list lets go of it before the job
    // is torn down.
    job.worker.GetWorkList().clear();
}

TEST(MemoCommands, MemoryKeepsSingleValuesAndQueuesApart)
{
    SMemoJob job;
    // An empty last argument selects the single value under the key; head or tail selects the
    // queue. A lone single value counts as 1.
    ASSERT_TRUE(job.RunAll({"WRITE_MEMORY, k, v, ", "COUNT_MEMORY, k, @n"}));
    EXPECT_EQ(job.Var("@n"), "1");
    // Key k now has a single value v and a queue holding a. The count of 1 shows that the two are
    // not added up, which would give 2, and the read without an end still finds v and not a.
    ASSERT_TRUE(
        job.RunAll({"WRITE_MEMORY, k, a, TAIL", "COUNT_MEMORY, k, @n", "READ_MEMORY, k, @v, "}));
    EXPECT_EQ(job.Var("@n"), "1") << "the queue counts first";
    EXPECT_EQ(job.Var("@v"), "v");
    EXPECT_TRUE(job.worker.GetConditionResult());

    // Writing at the tail and reading at the head gives first in, first out: 1, 2, 3.
    ASSERT_TRUE(job.RunAll(
        {"WRITE_MEMORY, q, 1, tail", "WRITE_MEMORY, q, 2, tail", "WRITE_MEMORY, q, 3, tail"}));
    for (const char* pszExpected : {"1", "2", "3"})
    {
        ASSERT_TRUE(job.RunAll({"READ_MEMORY, q, @v, head"}));
        EXPECT_EQ(job.Var("@v"), pszExpected);
    }
    // Reading a queue that exists but is empty is no failure: the line passes, the condition
    // result turns false and @v keeps the 3 from the last good read.
    ASSERT_TRUE(job.RunAll({"READ_MEMORY, q, @v, head", "COUNT_MEMORY, q, @n"}));
    EXPECT_FALSE(job.worker.GetConditionResult()) << "an emptied queue";
    EXPECT_EQ(job.Var("@v"), "3");
    EXPECT_EQ(job.Var("@n"), "0");
    // Both writes go to the head, so the queue stands as 2, 1 and the head read returns 2. The
    // last line shows that an unknown end word does not fail a write.
    ASSERT_TRUE(job.RunAll({"WRITE_MEMORY, s, 1, head", "WRITE_MEMORY, s, 2, head",
                            "READ_MEMORY, s, @v, head", "WRITE_MEMORY, k, x, sideways"}));
    EXPECT_EQ(job.Var("@v"), "2") << "head and head make a stack";

    // A queue that was never written fails the line, unlike one that was emptied.
    EXPECT_FALSE(job.RunAll({"READ_MEMORY, never, @v, head"}));
    // An empty key fails here, whereas WRITE_MEMO accepts it and stores nothing.
    EXPECT_FALSE(job.RunAll({"WRITE_MEMORY, , v, "}));
    ASSERT_TRUE(job.RunAll({"CLEAR_MEMORY, ", "COUNT_MEMORY, k, @n", "READ_MEMORY, k, @v, "}));
    EXPECT_EQ(job.Var("@n"), "0");
    EXPECT_FALSE(job.worker.GetConditionResult());
    // Reading q passed above while it was merely empty; that it fails now shows CLEAR_MEMORY
    // removed the queue itself and not just its texts.
    EXPECT_FALSE(job.RunAll({"READ_MEMORY, q, @v, tail"})) << "the queues went too";
}

TEST(MemoCommands, PrePickingSettingsLastUntilTheRunReset)
{
    using W = CGLInstructionListMan;
    SMemoJob job;
    // The barcode is set twice, and the later line wins: B2 replaces B1. SET_INFO_PREPIKING leaves
    // the memo key and value as they were.
    ASSERT_TRUE(job.RunAll({"SET_MEMO_PREPICKING, k, v", "SET_BARCODE_PREPIKING, B1",
                            "SET_INFO_PREPIKING, D, B2, S, T"}));
    EXPECT_EQ(job.worker.GetStatusText(W::TEXT_PREPICK_MEMO_KEY), "k");
    EXPECT_EQ(job.worker.GetStatusText(W::TEXT_PREPICK_MEMO_VALUE), "v");
    EXPECT_EQ(job.worker.GetStatusText(W::TEXT_PREPICK_BARCODE), "B2");
    EXPECT_EQ(job.worker.GetStatusText(W::TEXT_PREPICK_DESTINATION), "D");
    EXPECT_EQ(job.worker.GetStatusText(W::TEXT_PREPICK_SORTING), "S");
    EXPECT_EQ(job.worker.GetStatusText(W::TEXT_PREPICK_KEY), "T");
    EXPECT_EQ(job.worker.GetWorkFlags() & W::WORK_FLAG_PREPICKING, W::WORK_FLAG_PREPICKING);
    // Both kinds of memory are filled first, so the checks after the reset show that each of them
    // is dropped.
    ASSERT_TRUE(job.RunAll({"WRITE_MEMORY, k, v, ", "WRITE_MEMORY, q, v, tail"}));
    job.worker.ResetForRun();
    EXPECT_EQ(job.worker.GetStatusText(W::TEXT_PREPICK_MEMO_KEY), "");
    EXPECT_EQ(job.worker.GetWorkFlags(), 0u);
    ASSERT_TRUE(job.RunAll({"COUNT_MEMORY, k, @n"}));
    EXPECT_EQ(job.Var("@n"), "0");
    // Null means the queue is gone, not just empty.
    EXPECT_EQ(job.worker.FindMemoryQueue("q"), nullptr);
}

// A worker saved half-way through its queue goes on where it stood: the texts left, in their
// order, an emptied queue still there, its single values and its pre-picking settings.
TEST(MemoCommands, ASavedWorkerKeepsItsMemoryAndPrePickingSettings)
{
    using W = CGLInstructionListMan;
    SMemoJob job;
    // Traced through: q loses 1 and keeps 2, 3; e gets x and loses it again, so it exists with
    // nothing in it; k holds the single value v.
    ASSERT_TRUE(job.RunAll(
        {"WRITE_MEMORY, q, 1, tail", "WRITE_MEMORY, q, 2, tail", "WRITE_MEMORY, q, 3, tail",
         "READ_MEMORY, q, @v, head", "WRITE_MEMORY, e, x, tail", "READ_MEMORY, e, @v, tail",
         "WRITE_MEMORY, k, v, ", "SET_MEMO_PREPICKING, mk, mv", "SET_BARCODE_PREPIKING, B1"}));
    CArchive out;
    job.worker.Serialize(out);
    CArchive in(out.GetBuffer());
    SMemoJob reopened;
    reopened.worker.Serialize(in);
    // Nothing may be left over: loading has to consume exactly the bytes that saving wrote, or
    // whatever follows the worker in an archive would be read from the wrong place.
    EXPECT_EQ(in.GetBytesLeft(), 0u);

    EXPECT_EQ(reopened.worker.GetStatusText(W::TEXT_PREPICK_MEMO_KEY), "mk");
    EXPECT_EQ(reopened.worker.GetStatusText(W::TEXT_PREPICK_MEMO_VALUE), "mv");
    EXPECT_EQ(reopened.worker.GetStatusText(W::TEXT_PREPICK_BARCODE), "B1");
    EXPECT_EQ(reopened.worker.GetWorkFlags() & W::WORK_FLAG_PREPICKING, W::WORK_FLAG_PREPICKING);
    ASSERT_TRUE(reopened.RunAll({"COUNT_MEMORY, q, @n", "READ_MEMORY, q, @v, head"}));
    EXPECT_EQ(reopened.Var("@n"), "2");
    EXPECT_EQ(reopened.Var("@v"), "2");
    ASSERT_TRUE(reopened.RunAll({"READ_MEMORY, q, @v, head"}));
    EXPECT_EQ(reopened.Var("@v"), "3");
    ASSERT_TRUE(reopened.RunAll({"READ_MEMORY, k, @v, "}));
    EXPECT_EQ(reopened.Var("@v"), "v");
    EXPECT_TRUE(reopened.worker.GetConditionResult());
    // A queue missing from the record would fail this line, so passing with a false condition
    // proves that the empty queue was saved. @v still holds the v read just before.
    ASSERT_TRUE(reopened.RunAll({"READ_MEMORY, e, @v, head"})) << "the emptied queue stayed";
    EXPECT_FALSE(reopened.worker.GetConditionResult());
    EXPECT_EQ(reopened.Var("@v"), "v");
}

// The worker's record holds each memory queue as a string list; a record of an earlier build,
// which held the same texts as a string array, reads into the same queue.
TEST(MemoCommands, MemoryQueuesAreSavedAsStringListsAndOldArraysStillRead)
{
    SMemoJob job;
    ASSERT_TRUE(job.RunAll({"WRITE_MEMORY, q, 1, tail", "WRITE_MEMORY, q, 2, tail"}));
    CArchive out;
    job.worker.Serialize(out);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    // Builds a class name as it stands in the record: a two-byte length, low byte first, then the
    // characters without a terminator. CStringList gives 11, 0 and 11 letters, 13 bytes in all.
    // The fixed zero high byte limits this to names shorter than 256 characters.
    const auto tagged = [](const std::string& strClass)
    {
        std::vector<std::uint8_t> tag{static_cast<std::uint8_t>(strClass.size()), 0};
        tag.insert(tag.end(), strClass.begin(), strClass.end());
        return tag;
    };
    const std::vector<std::uint8_t> list = tagged("CStringList"), array = tagged("CStringArray");
    auto at = std::search(bytes.begin(), bytes.end(), list.begin(), list.end());
    ASSERT_NE(at, bytes.end()) << "the queue is a string list";
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), array.begin(), array.end()), bytes.end());

    // Only the class name is swapped; the bytes of the texts stay as they are. The record grows by
    // one byte, from a 13-byte to a 14-byte tag. Erasing and inserting invalidate iterators, so
    // the position for the insert is the one erase returns.
    at = bytes.erase(at, at + static_cast<std::ptrdiff_t>(list.size()));
    bytes.insert(at, array.begin(), array.end());
    CArchive in(bytes);
    SMemoJob reopened;
    reopened.worker.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_TRUE(reopened.RunAll({"COUNT_MEMORY, q, @n", "READ_MEMORY, q, @v, head"}));
    EXPECT_EQ(reopened.Var("@n"), "2");
    EXPECT_EQ(reopened.Var("@v"), "1");
}

TEST(RunControlCommands, MessageBoxAnswersAndTypes)
{
    SMemoJob job;
    // The answer has to be queued before the line runs, because the box takes it while the line is
    // being carried out.
    job.messages.QueueAnswer(IDNO);
    ASSERT_TRUE(job.RunAll(
        {"MESSAGE_BOX, YesNo, 50% done, @v", "GET_WORKER_NAME, @name", "GET_WORKER_NAME, name"}));
    ASSERT_EQ(job.messages.GetCount(), 1u);
    EXPECT_EQ(job.messages.GetMessages()[0].m_strText, "ILM_1:\n50% done");
    EXPECT_EQ(job.messages.GetMessages()[0].m_nType, MB_YESNO);
    // The variable gets the instruction's own number for the button, not the Windows one: OK gives
    // 1, Yes 2, No 3 and Cancel 4. The loop below covers the other three and also shows that the
    // type word is matched in any letter case.
    EXPECT_EQ(job.Var("@v"), "3");
    EXPECT_EQ(job.Var("@name"), "ILM_1");
    // A target without the leading @ does not fail the line, but nothing is stored under that
    // name.
    EXPECT_EQ(job.Var("name"), "");
    for (auto [pszType, nAnswer, pszValue] :
         {std::tuple{"ok", IDOK, "1"}, {"OKCANCEL", IDCANCEL, "4"}, {"yesnocancel", IDYES, "2"}})
    {
        job.messages.QueueAnswer(nAnswer);
        ASSERT_TRUE(job.RunAll({std::string("MESSAGE_BOX, ") + pszType + ", m, @v"}));
        EXPECT_EQ(job.Var("@v"), pszValue) << pszType;
    }
    job.messages.Clear();
    EXPECT_TRUE(job.RunAll({"TRACE, here"})) << "a program without windows shows nothing";
    EXPECT_EQ(job.worker.GetVariablesWindow(), nullptr);
    // "yes" is not one of the box types, so the line fails before a box opens; the single recorded
    // message is the failure report, which names the command.
    EXPECT_FALSE(job.RunAll({"MESSAGE_BOX, yes, m, @v"}));
    ASSERT_EQ(job.messages.GetCount(), 1u) << "the failure report only, no box";
    EXPECT_TRUE(job.messages.Contains("MESSAGE_BOX"));

    // A variables window that cannot be made fails the line, which reports and stops the run.
    CGLInstructionListMan::SetVariablesWindowFactory(
        [](CGLInstructionListMan&) -> std::unique_ptr<CGLInstructionListMan::IVariablesWindow>
        { return nullptr; });
    job.messages.Clear();
    EXPECT_FALSE(job.RunAll({"TRACE, here"}));
    EXPECT_EQ(job.worker.GetVariablesWindow(), nullptr);
    ASSERT_EQ(job.messages.GetCount(), 1u);
    EXPECT_TRUE(job.messages.Contains("TRACE"));
    // The factory is static and so shared by all workers; setting it back to null keeps it from
    // reaching later tests. No factory at all lets TRACE pass without a window, while a factory
    // that returns null makes it fail.
    CGLInstructionListMan::SetVariablesWindowFactory(nullptr);
}

TEST(RunControlCommands, StopSimulationByTypeStopTypeAndMessage)
{
    struct SCase
    {
        const char* pszLine;
        bool bThrows;          // the rest of the step is abandoned
        int nResult;           // the batch run's result code
        bool bBox;             // a message box in batch-run mode
        const char* pszReport; // the report the batch run keeps, "" for none
    };
    // The result code follows the error word, in either letter case, and the throw follows the
    // stop type alone: 0.9 counts as 0 and abandons the rest, while 2 lets the next line run. A
    // box needs both the error word and a message; the END message is kept as a report without
    // one.
    for (const SCase& c : {SCase{"STOP_SIMULATION, error, 1, ", false, 1, false, ""},
                           SCase{"STOP_SIMULATION, END, 0.9, ", true, 0, false, ""},
                           SCase{"STOP_SIMULATION, END, 2, done %s %n", false, 0, false,
                                 "DEVICE :ILM_1\n下列原因停止模拟。\n\ndone %s %n"},
                           SCase{"STOP_SIMULATION, Error, 0, broken", true, 1, true,
                                 "DEVICE ERROR:ILM_1\n下列原因停止模拟。\n\nbroken"}})
    {
        SMemoJob job;
        // A floor other than the document's initial 0, so that a switch to the worker's floor can
        // be told apart from no switch.
        job.worker.SetFloorField(2);
        bool bThrown = false;
        try
        {
            // Run is called directly because the exception itself is under test; each case has a
            // fresh job, so no pending lines need clearing.
            job.Run({c.pszLine, "SET_VALUE, @after, 1"});
        }
        catch (const SIM_ERR&)
        {
            bThrown = true;
        }
        EXPECT_EQ(bThrown, c.bThrows) << c.pszLine;
        EXPECT_EQ(job.Var("@after"), c.bThrows ? "" : "1") << c.pszLine;
        EXPECT_EQ(job.doc.IsRunFinished(), 1) << c.pszLine;
        EXPECT_EQ(job.doc.GetResultCode(), c.nResult) << c.pszLine;
        EXPECT_EQ(job.messages.GetCount(), c.bBox ? 1u : 0u) << c.pszLine;
        EXPECT_EQ(job.doc.GetLastMessage(), c.pszReport) << c.pszLine;
        EXPECT_EQ(job.worker.IsSelected() != 0, *c.pszReport != '\0')
            << c.pszLine << ": a report marks the worker";
        EXPECT_EQ(job.doc.GetCurrentFloor(), *c.pszReport != '\0' ? 2 : 0)
            << c.pszLine << ": a report shows the worker's floor";
        EXPECT_EQ(job.doc.GetSelectionCount(), 0) << c.pszLine << ": and lists no selection";
    }
    SMemoJob job;
    job.doc.SetBatchRun(0);
    job.Run({"STOP_SIMULATION, END, 2, done %s %n"});
    ASSERT_EQ(job.messages.GetCount(), 1u) << "outside batch-run mode every report shows";
    const std::string& strText = job.messages.GetMessages()[0].m_strText;
    EXPECT_EQ(strText.rfind("DEVICE :ILM_1\n", 0), 0u);
    // The expected ending is 10 characters long; the percent signs must come through unchanged.
    EXPECT_EQ(strText.substr(strText.size() - 10), "done %s %n") << "text, not a format";
}

// In a run, a worker's stop ends the run after the step it comes in: stop type 0 abandons the
// rest of that step (its own next line and a worker stepped after it); any other stop type lets
// the worker go on with its next line and the step run to its end. A batch run keeps the error
// flag as its result code, and no step follows the stop.
TEST(RunControlCommands, AStopInARunStepAbandonsOrFinishesThatStep)
{
    struct SCase
    {
        const char* pszStop;
        bool bStepFinishes;
        int nResult;
    };
    // The stop type is cut toward zero, not rounded: 0.9 and -0.5 both become 0 and abandon the
    // step, while 3.7 becomes 3 and lets it finish. Rounding down would turn -0.5 into -1 and let
    // that step finish too.
    for (const SCase& c : {SCase{"STOP_SIMULATION, error, 1, ", true, 1},
                           SCase{"STOP_SIMULATION, END, 0.9, ", false, 0},
                           SCase{"STOP_SIMULATION, Error, -0.5, ", false, 1},
                           SCase{"STOP_SIMULATION, end, 3.7, ", true, 0}})
    {
        SCOPED_TRACE(c.pszStop);
        CScopedMessageRecorder messages;
        CQoremuDoc doc;
        doc.SetBatchRun(1);
        doc.SetFixedStepMode(true);
        // Adds a worker to the document and queues its lines the way transport instructions
        // arrive. The reset comes first, so the lines land on a worker already in its starting
        // state.
        const auto addWorker = [&doc](const char* pszName, const Texts& lines)
        {
            auto* pWorker = new CGLInstructionListMan;
            pWorker->m_strName = pszName;
            pWorker->m_pDocument = &doc;
            doc.AddElement(pWorker, true);
            pWorker->ResetForRun();
            for (const std::string& strLine : lines)
            {
                std::string strKeyword;
                Texts args;
                EXPECT_TRUE(SplitCommandAndArgs(strLine, ",", strKeyword, args)) << strLine;
                auto pLine = std::make_unique<CMessage>();
                pLine->SetCommand(strKeyword);
                // Binding assigns the split arguments according to the command's signature; a
                // keyword without a signature is still queued, but with no arguments bound.
                if (const CCommandSignature* p = FindCommandSignature(strKeyword))
                    p->BindArgsToMessage(*pLine, args);
                pWorker->ReceiveTransportInstruction(std::move(pLine));
            }
            return pWorker;
        };
        // The order of adding matters: the stopper is stepped first, so LATER's variable tells
        // whether the step went on after the stop.
        CGLInstructionListMan* pStopper = addWorker("STOPPER", {c.pszStop, "SET_VALUE, @after, 1"});
        CGLInstructionListMan* pLater = addWorker("LATER", {"SET_VALUE, @mine, 1"});
        doc.OnSimulationStartStop();
        ASSERT_TRUE(doc.IsRunning());
        doc.SimulationStep();
        EXPECT_FALSE(doc.IsRunning());
        EXPECT_EQ(doc.IsRunFinished(), 1);
        EXPECT_EQ(doc.GetResultCode(), c.nResult);
        // One expectation serves both workers: with stop type 0 neither the stopper's second line
        // nor LATER's only line runs, otherwise both do within this single step.
        const char* pszRan = c.bStepFinishes ? "1" : "";
        EXPECT_EQ(pStopper->GetVariables().GetString("@after"), pszRan);
        EXPECT_EQ(pLater->GetVariables().GetString("@mine"), pszRan);
        EXPECT_EQ(messages.GetCount(), 0u) << "no message, no box";
        EXPECT_EQ(doc.GetLastMessage(), "");
    }
}
