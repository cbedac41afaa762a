/*
 * Runs job instruction lines against a small model and checks what the general command table
 * leaves behind: variables, the condition flag, the pending lines and the messages shown. A test
 * builds an SJob, feeds it lines through Run, RunAll or Queue, then reads the worker. The
 * condition flag is shared between lines, so a test line sets it and a later branch or loop reads
 * it. Keywords outside the general table get the answer false and are left to the worker's own
 * tables, while a line that fails inside the table throws. Several tests call the table directly
 * to tell these outcomes apart.
 */
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLTaskMaster.h"
#include "data/OrderRecords.h"
#include "document/QoremuDoc.h"
#include "instructions/CommandSignatures.h"
#include "instructions/InstructionCommandTable.h"
#include "kernel/Message.h"
#include "kernel/SimError.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "tests/instructions/InstructionJob.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The letters A to E are no keywords, so Run hands them back in the order they were reached, which
// shows the path taken through a block. In the counting loop @n starts at 3 and DECREMENT leaves
// 2, 1 and 0 with the condition true, giving three passes; the fourth test leaves -1 and ends the
// loop. Where two tests stand before one THEN, as in SET, TRUE followed by SET, FALSE, the last
// one decides.
TEST(ControlFlowCommands, ConditionalsAndLoopsRewriteThePendingLines)
{
    struct SCase
    {
        Texts lines;
        // The lines expected back from Run, in order. A line inside a loop appears once for each
        // pass, and an empty list means that no letter was reached.
        Texts ran;
    } cases[] = {
        {{"IF", "SET, FALSE", "THEN", "A", "ELSE", "B", "ENDIF", "C"}, {"B", "C"}},
        {{"NOT_IF", "SET, FALSE", "THEN", "A", "ENDIF"}, {"A"}},
        {{"IF", "SET, FALSE", "THEN", "A", "ELSE_IF", "SET, TRUE", "THEN", "B", "ELSE", "C",
          "ENDIF"},
         {"B"}},
        {{"IF", "SET, FALSE", "THEN", "NOT_IF", "SET, FALSE", "THEN", "A", "ENDIF", "B", "ELSE",
          "C", "ENDIF", "D"},
         {"C", "D"}},
        {{"IF", "SET, TRUE", "SET, FALSE", "THEN", "A", "ENDIF", "B"}, {"B"}},
        // "IF" clears a NOT flag that a "NOT_IF" without a test left set.
        {{"NOT_IF", "IF", "SET, TRUE", "THEN", "A", "ENDIF", "B"}, {"A", "B"}},
        // A block nested in the taken branch keeps its own "ELSE" and "ENDIF" for its own
        // "THEN"; one nested in a skipped branch goes whole, its "ELSE_IF" included.
        {{"IF", "SET, TRUE", "THEN", "NOT_IF", "SET, TRUE", "THEN", "A", "ELSE", "B", "ENDIF", "C",
          "ENDIF", "D"},
         {"B", "C", "D"}},
        {{"IF", "SET, FALSE", "THEN", "IF", "SET, TRUE", "THEN", "A", "ELSE_IF", "SET, TRUE",
          "THEN", "B", "ENDIF", "ELSE", "C", "ENDIF", "D"},
         {"C", "D"}},
        // Each "ELSE_IF" decides again while no branch was taken; after a taken branch the rest
        // of the block is skipped, a true "ELSE_IF" included.
        {{"IF", "SET, FALSE", "THEN", "A", "ELSE_IF", "SET, FALSE", "THEN", "B", "ELSE_IF",
          "SET, TRUE", "THEN", "C", "ELSE", "D", "ENDIF", "E"},
         {"C", "E"}},
        {{"IF", "SET, TRUE", "THEN", "A", "ELSE_IF", "SET, TRUE", "THEN", "B", "ELSE", "C", "ENDIF",
          "D"},
         {"A", "D"}},
        // Without its "ENDIF" a false block takes every line after "THEN" with it; an "ELSE"
        // branch then runs to the end of the job.
        {{"IF", "SET, FALSE", "THEN", "A", "B"}, {}},
        {{"IF", "SET, FALSE", "THEN", "A", "ELSE", "B"}, {"B"}},
        {{"SET_INT_VALUE, @n, 3", "FOR", "DECREMENT, @n", "DO", "A", "ENDFOR", "B"},
         {"A", "A", "A", "B"}},
        {{"FOR", "SET, TRUE", "DO", "A", "BREAK_FOR", "C", "ENDFOR", "D"}, {"A", "D"}},
        // A loop whose first test fails runs no pass; without its "ENDFOR" it takes the rest of
        // the job with it.
        {{"FOR", "SET, FALSE", "DO", "A", "ENDFOR", "B"}, {"B"}},
        {{"FOR", "SET, FALSE", "DO", "A", "B"}, {}},
        {{"SET_INT_VALUE, @i, 2", "FOR", "DECREMENT, @i", "DO", "SET_INT_VALUE, @j, 2", "FOR",
          "DECREMENT, @j", "DO", "A", "ENDFOR", "B", "ENDFOR", "C"},
         {"A", "A", "B", "A", "A", "B", "C"}},
        // A break leaves the innermost loop only, and counts the loops nested before it.
        {{"SET_INT_VALUE, @i, 2", "FOR", "DECREMENT, @i", "DO", "FOR", "SET, TRUE", "DO", "A",
          "BREAK_FOR", "ENDFOR", "B", "ENDFOR", "C"},
         {"A", "B", "A", "B", "C"}},
        {{"FOR", "SET, TRUE", "DO", "SET_INT_VALUE, @j, 1", "FOR", "DECREMENT, @j", "DO", "A",
          "ENDFOR", "BREAK_FOR", "C", "ENDFOR", "D"},
         {"A", "D"}},
    };
    for (const SCase& c : cases)
    {
        // A new job for each case keeps variables, a pending NOT flag and leftover lines of one
        // case from steering the next.
        SJob job;
        EXPECT_EQ(job.Run(c.lines), c.ran) << qtext::Format("case %s", c.lines[0].c_str());
        // Skipped branches and finished loops must have left the queue as well. A block that
        // returned the right letters but kept an ENDIF or a copied loop body behind would be
        // caught by this check alone.
        EXPECT_TRUE(job.worker.GetPendingLines().empty());
    }
}

// Integer commands cut fractions and wrap at 32 bits. EQUAL compares 5 with 5.9 as 5 with 5. -7
// divided by 2 gives -3 with remainder -1, since -3 * 2 - 1 = -7. 65536 * 65537 is 2^32 + 65536,
// of which 65536 remains. NOT_IF inverts just the first test after it: of two GREATER_THAN, 4, 3
// lines the first stores FALSE and uses up the flag, the second stores TRUE.
TEST(ValueCommands, ResultsAndConditions)
{
    struct SCase
    {
        Texts lines;
        // The variable read back once the last line has run. The cases about the condition alone
        // name @none, which no line sets, so an empty text is expected for it.
        const char* pszVariable;
        const char* pszValue;
        // The condition flag after the last line. Commands that just compute, such as PLUS or
        // SET_INT_VALUE, do not set it, so their cases expect the false a new worker starts with.
        bool bCondition;
    } cases[] = {
        {{"SET_INT_VALUE, @v, 5", "EQUAL, @v, 5.9"}, "@v", "5", true},
        {{"SET_INT_VALUE, @v, 1", "DECREMENT, @v"}, "@v", "0", true},
        {{"SET_INT_VALUE, @v, 0", "DECREMENT, @v"}, "@v", "-1", false},
        {{"SET_BOOL_VALUE, @v, no"}, "@v", "TRUE", false},
        {{"SET_BOOL_VALUE, @v, False"}, "@v", "FALSE", false},
        {{"SET_VALUE, @v, @A.@B"}, "@v", "", false},
        {{"DIVIDE_INTEGER, -7, 2, @q, @r"}, "@r", "-1", false},
        {{"DIVIDE_INTEGER, -7, 2, @q, @r"}, "@q", "-3", false},
        {{"PLUS, 2147483647, 1, @v"}, "@v", "-2147483648", false},
        {{"MULTIPLY, 65536, 65537, @v"}, "@v", "65536", false},
        {{"DIVIDE_INTEGER, -2147483648, -1, @q, @r"}, "@q", "-2147483648", false},
        {{"MINUS_OF_FLOAT, 1.5, 0.25, @v"}, "@v", "1.250000", false},
        {{"XOR, TRUE, FALSE, @v"}, "@v", "TRUE", false},
        {{"BIT_OPERATION, bit2string, 5, @v"}, "@v", "00000000000000000000000000000101", false},
        {{"BIT_OPERATION, STRING2BIT, 101, @v"}, "@v", "5", false},
        {{"BIT_OPERATION, and, 6, 3, @v"}, "@v", "2", true},
        {{"GET_INT_RND, 5, 2, @v"}, "@v", "2", false},
        {{"GET_INT_RND, 3, 3, @v"}, "@v", "3", false},
        {{"NOT_IF", "GREATER_THAN, 4, 3"}, "@none", "", false},
        {{"NOT_IF", "GREATER_THAN, 4, 3", "GREATER_THAN, 4, 3"}, "@none", "", true},
        // Reading the result for a branch leaves it for the next branch to read again.
        {{"GREATER_THAN, 4, 3", "IF", "THEN", "SET_VALUE, @a, 1", "ENDIF", "IF", "THEN",
          "SET_VALUE, @b, 2", "ENDIF"},
         "@b",
         "2",
         true},
        // Only the text up to the first "." names the variable written.
        {{"SET_INT_VALUE, @n.x, 5"}, "@n", "5", false},
        {{"SET_FLOAT_VALUE, @v, 1.5"}, "@v", "1.500000", false},
        // A literal is TRUE only as the exact text TRUE; a variable's text in any letter case.
        {{"SET, true"}, "@none", "", false},
        {{"SET_VALUE, @b, true", "SET, @b"}, "@b", "true", true},
        {{"SET_VALUE, @b, True", "AND, @b, True, @v"}, "@v", "FALSE", false},
        {{"SET_VALUE, @b, tRuE", "NOT, @b"}, "@b", "tRuE", false},
        // An empty value or a missing argument reads as 0.
        {{"PLUS, @unset, 4, @v"}, "@v", "4", false},
        {{"SET_FLOAT_VALUE, @v"}, "@v", "0.000000", false},
    };
    for (const SCase& c : cases)
    {
        SJob job;
        // An empty return means that the general table took each line of the case. A misspelt
        // keyword would come back from Run and fail here rather than show up as a puzzling value
        // below.
        EXPECT_TRUE(job.Run(c.lines).empty());
        EXPECT_EQ(job.Var(c.pszVariable), c.pszValue) << c.lines.back();
        EXPECT_EQ(job.worker.GetConditionResult(), c.bCondition) << c.lines.back();
    }
}

// A line that cannot be carried out stops the run before it writes any result; a result that
// names no variable is left out while the test still sets the condition.
TEST(ValueCommands, FailingLinesWriteNoResult)
{
    // Two groups of cases share this table. Zero divisors and bit texts that cannot be converted,
    // such as 102 with its digit 2, stop the run and leave @v alone. The others run: DECREMENT, 5
    // works out 4, which is not negative, so the condition is true although there is no variable
    // to store the 4 in.
    const struct
    {
        const char* pszLine;
        // What RunAll returns: true when the line was carried out, false when it failed.
        bool bRuns;
        bool bCondition;
        const char* pszValue; // of @v, which held "kept"
    } aCases[] = {
        {"DIVIDE_INTEGER, 7, 0, @v, @v", false, false, "kept"},
        {"DIVIDE_OF_FLOAT, 1.5, 0, @v", false, false, "kept"},
        {"BIT_OPERATION, string2bit, 102, @v", false, false, "kept"},
        {"BIT_OPERATION, string2bit, 111111111111111111111111111111111, @v", false, false, "kept"},
        {"DECREMENT, 5", true, true, "kept"},
        {"SET_BOOL_VALUE, @v, @f", true, false, "TRUE"}, // the text "@f" as written
        {"SET_INT_VALUE, @v, 3.7", true, false, "3"},
    };
    for (const auto& c : aCases)
    {
        SJob job;
        // @v gets a known text before the line under test, so a failing line that cleared it or
        // stored a partial result would be noticed. @f holds false to show that SET_BOOL_VALUE
        // does not look the variable up: it stores TRUE for the text @f.
        job.Run({"SET_VALUE, @v, kept", "SET_VALUE, @f, false"});
        EXPECT_EQ(job.RunAll({c.pszLine}), c.bRuns) << c.pszLine;
        EXPECT_EQ(job.worker.GetConditionResult(), c.bCondition) << c.pszLine;
        EXPECT_EQ(job.Var("@v"), c.pszValue) << c.pszLine;
    }
}

namespace
{
// An element with an input point and an output point of its own, as conveyors have.
class CTwoPoints : public CGLElement
{
public:
    // The input and output points are given as floor coordinates X and Y, with one height shared
    // by both. Leaving the height out puts the element on the floor.
    CTwoPoints(const char* pszName, float inX, float inY, float outX, float outY,
               float fHeight = 0.0f)
        : m_afIn{inX, inY}, m_afOut{outX, outY}, m_fHeight(fHeight)
    {
        m_strName = pszName;
    }
    // The box minimum serves as the input point and the box maximum as the output point. The two
    // need not be ordered as a real box would be, which lets a test place them freely.
    void GetBoxMin(float* pX, float* pZ, float* pY) override { Put(m_afIn, pX, pZ, pY); }
    void GetBoxMax(float* pX, float* pZ, float* pY) override { Put(m_afOut, pX, pZ, pY); }

private:
    // The parameters run X, height, floor Y, so the second coordinate of the point goes into the
    // third parameter. Swapping the last two would turn the height into a floor distance and
    // change the results of IS_CLOSE.
    void Put(const float* p, float* pX, float* pZ, float* pY) const
    {
        *pX = p[0];
        *pZ = m_fHeight;
        *pY = p[1];
    }
    float m_afIn[2];
    float m_afOut[2];
    float m_fHeight;
};
} // namespace

// IS_CLOSE: the worker is no farther from the first point than from the second, on the floor.
TEST(ValueCommands, IsCloseComparesFloorDistancesToInputAndOutputPoints)
{
    // One job serves all the lines, since IS_CLOSE moves nothing and sets the condition anew for
    // each of them.
    SJob job;
    job.worker.SetPosition(0.0f, 0.0f, 10.0f); // X 0, floor Y 10
    // NEAR's points stand high above the floor: counted in space it would be the farther one.
    job.doc.AddElement(new CTwoPoints("NEAR", 0.0f, 9.0f, 0.0f, 30.0f, 50.0f), true);
    // From the worker at (0, 10) the input point (3, 0) is the square root of 9 + 100 away, about
    // 10.4, and the output point (0, 11.5) is 1.5 away. With NEAR's height of 50 counted in, its
    // input point would be about 50 away instead of 1, and the first case would turn false.
    job.doc.AddElement(new CTwoPoints("FAR", 3.0f, 0.0f, 0.0f, 11.5f), true);
    const struct
    {
        const char* pszLine;
        bool bClose;
    } aCases[] = {
        {"IS_CLOSE, NEAR, FAR, INPOS, INPOS", true}, // 1 m against 10.4 m
        {"IS_CLOSE, FAR, NEAR, INPOS, INPOS", false},
        {"IS_CLOSE, NEAR, FAR, OUTPOS, OUTPOS", false}, // 20 m against 1.5 m
        {"IS_CLOSE, NEAR, FAR, INPOS, OUTPOS", true},   // 1 m against 1.5 m
        {"IS_CLOSE, NEAR, NEAR, INPOS, INPOS", true},   // equal distances
    };
    for (const auto& c : aCases)
    {
        // The assertion keeps a failed line from being judged by the condition the previous case
        // left.
        ASSERT_TRUE(job.RunAll({c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.worker.GetConditionResult(), c.bClose) << c.pszLine;
    }
    // A name that finds no element fails the line; it is not treated as a point infinitely far
    // away.
    EXPECT_FALSE(job.RunAll({"IS_CLOSE, NEAR, NOWHERE, INPOS, INPOS"}));
}

// The clock is held still, so the draws depend on the chosen second alone. Both ends of the range
// can be drawn: 200 draws from 1 to 6 must contain a 1 and a 6. This also shows that the generator
// is not seeded again before each draw, because a fixed second would then repeat one number 200
// times.
TEST(ValueCommands, RandomDrawsStayInRangeAndAreReseededFromTheClocksSecond)
{
    CScopedTestClock clock;
    auto draws = [&clock](double dSecond)
    {
        // The system time counts in units of 100 nanoseconds, so one second is 1e7 units. The base
        // is a whole number of seconds: adding 0.5 s, or 5000000 units, stays within the same
        // second, and adding 1.0 s reaches the next.
        clock.SetSystemFileTime(133000000000000000ull + static_cast<std::uint64_t>(dSecond * 1e7));
        // The generator is put into the same state before each series. Without this the second
        // series would go on from where the first one stopped, and equal draws for equal seconds
        // could not be expected.
        qrand::Seed(1);
        // The job is made after the clock and the generator are set, and once per series rather
        // than once per draw, so the 200 values come from one running sequence.
        SJob job;
        std::vector<int> values;
        for (int i = 0; i < 200; ++i)
        {
            job.Run({"GET_INT_RND, 1, 6, @v"});
            values.push_back(job.worker.GetVariables().GetInt("@v"));
        }
        return values;
    };
    const std::vector<int> first = draws(0.0);
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 1);
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), 6);
    EXPECT_EQ(draws(0.5), first); // the same second: the same draws
    EXPECT_NE(draws(1.0), first); // the next second reseeds otherwise
}

// The cutting commands set the condition to whether the cut fits the text. LEFT_STRING with 9 of
// the 5 bytes of ABCDE stores the whole text and gives false. MID_STRING counts its start from 0:
// start 1, length 3 gives BCD, while start 3, length 3 would end at 6, past the 5 bytes, and
// stores the whole text with false. Start 5 with length 0 still fits and stores an empty text. A
// pattern that cannot be compiled, such as a lone bracket, counts as no match.
TEST(StringCommands, ByteOrderCutsAndPatterns)
{
    struct SCase
    {
        const char* pszLine;
        // Null and an empty text mean different things: null expects @v to keep its preset text,
        // an empty text expects the command to have stored one.
        const char* pszValue; // of @v, or null when the line writes nothing
        bool bCondition;
    } cases[] = {
        {"STRING_EQUAL, ABC, abc", nullptr, false},
        {"STRING_LESS_THAN, ABC, abc", nullptr, true},
        {"STRING_LESS_THAN, AB, ABC", nullptr, true},
        {"STRING_GREATER_THAN_OR_EQUAL, b, abc", nullptr, true},
        {"LEFT_STRING, ABCDE, 2, @v", "AB", true},
        {"LEFT_STRING, ABCDE, 9, @v", "ABCDE", false},
        {"RIGHT_STRING, ABCDE, 5, @v", "ABCDE", true},
        {"MID_STRING, ABCDE, 1, 3, @v", "BCD", true},
        {"MID_STRING, ABCDE, 3, 3, @v", "ABCDE", false},
        {"MID_STRING, ABCDE, 5, 0, @v", "", true},
        {"STRING_REGEX_EQUAL, XA123, A12", nullptr, true},
        {"STRING_REGEX_EQUAL, XA123, ^A", nullptr, false},
        {"STRING_REGEX_EQUAL, XB9, (A|B)[0-9]+$", nullptr, true},
        {"STRING_REGEX_EQUAL, X, (", nullptr, false},
        {"STRING_REGEX_EQUAL, X%p, %p", nullptr, true}, // a "%" pattern is used as written
        {"STRING_REGEX_EQUAL, AB, B*", nullptr, true},  // an empty match first, "B" behind it
        {"STRING_REGEX_EQUAL, AC, B*", nullptr, false}, // only empty matches
        {"STRING_REGEX_EQUAL, AB, ^B*", nullptr, false},
        {"STRING_REGEX_EQUAL, AB, [^A]*", nullptr, true}, // empty before "A", "B" behind it
        {"MID_STRING, ABCDE, -2, 2, @v", "AB", true},     // a negative start cuts as 0
        // A double-byte character counts two bytes, and the code page's byte order decides.
        {"LEFT_STRING, 日本語, 2, @v", "日", true},
        {"RIGHT_STRING, A日本, 4, @v", "日本", true},
        {"MID_STRING, AB日本語, 2, 4, @v", "日本", true},
        {"LEFT_STRING, 日本, 5, @v", "日本", false},
        {"STRING_LESS_THAN, Ａ, 亜", nullptr, true},
        {"STRING_REGEX_EQUAL, X日本, 日本", nullptr, false},
        {"STRING_REGEX_EQUAL, 日本, 日本", nullptr, true},
    };
    for (const SCase& c : cases)
    {
        SJob job;
        // The preset text tells a command that wrote nothing from one that stored an empty text.
        // An unset variable reads as empty too, so without the preset both would look alike.
        job.worker.GetVariables().SetString("@v", "unset");
        job.Run({c.pszLine});
        EXPECT_EQ(job.Var("@v"), c.pszValue ? c.pszValue : "unset") << c.pszLine;
        EXPECT_EQ(job.worker.GetConditionResult(), c.bCondition) << c.pszLine;
    }
    SJob job;
    job.worker.GetVariables().SetString("@p", "A1");
    job.Run({"STRING_REGEX_EQUAL, XA12, @p"}); // a "@" pattern is the variable's text
    EXPECT_TRUE(job.worker.GetConditionResult());
    // Joining texts is no test, so the condition is set first and must survive. It is tried with
    // TRUE and then with FALSE, since one value alone could also come from a command that sets the
    // condition itself.
    job.Run({"SET, TRUE", "PLUS_OF_STRING, AB, CD, @v"});
    EXPECT_EQ(job.Var("@v"), "ABCD");
    EXPECT_TRUE(job.worker.GetConditionResult()); // left as the test set it
    // @v is both an operand and the result: ABCD is read before the joined ABCDE is stored. SET
    // needs the variable @f to hold false, which turns off the TRUE left by the lines above.
    job.Run({"SET_VALUE, @f, false", "SET, @f", "PLUS_OF_STRING, @v, E, @v"});
    EXPECT_EQ(job.Var("@v"), "ABCDE");
    EXPECT_FALSE(job.worker.GetConditionResult());
}

// ExecuteLine is called directly because the exception itself is under test. It does two things
// for a failing line: it shows the report with the keyword filled in, then throws SIM_ERR to end
// the run.
TEST(GeneralCommands, AFailingLineIsReportedWith615AndStopsTheRun)
{
    CScopedMessageRecorder recorder;
    SJob job;
    job.Queue({"DIVIDE_INTEGER, 1, 0, @q, @r"});
    // The reference points into the queue, where the line stays while it runs. Nothing may take it
    // off the queue before ExecuteLine returns or throws.
    CMessage& line = *job.worker.GetPendingLines().front();
    EXPECT_THROW(job.table.ExecuteLine(line), SIM_ERR);
    EXPECT_EQ(job.Var("@q"), "");
    ASSERT_EQ(recorder.GetCount(), 1u);
    // The expected text is built from the same string resource the program uses, so rewording the
    // resource does not break the test. Searching for it, instead of comparing the whole message,
    // leaves room for further text around it.
    EXPECT_NE(recorder.GetMessages()[0].m_strText.find(
                  qtext::Format(LoadResourceString(615).c_str(), "DIVIDE_INTEGER")),
              std::string::npos);

    // An unsupported keyword shows 388 first.
    recorder.Clear();
    // This line never enters the queue; ExecuteLine works on any message that has a command set.
    // Two messages are expected, the one about the keyword and the usual report of the failed line
    // after it.
    CMessage track;
    track.SetCommand("DELIVER_TRACK");
    EXPECT_THROW(job.table.ExecuteLine(track), SIM_ERR);
    ASSERT_EQ(recorder.GetCount(), 2u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText,
              qtext::Format(LoadResourceString(388).c_str(), "DELIVER_TRACK"));

    // A keyword that is not general is left to the worker's own tables.
    CMessage walk;
    // Execute answers false for a foreign keyword without throwing or reporting, which lets the
    // caller try other tables. An exception at this point would stop a job at each GOTO.
    walk.SetCommand("GOTO");
    EXPECT_FALSE(job.table.Execute("GOTO", walk));
}

namespace
{
// The language's general keywords: each is answered by the general table.
const char* const GENERAL_KEYWORDS[] = {
    "SEARCH_WORKPROCESSOR",
    "QUERY_RACK_LOCATION",
    "QUERY_CONVEYER_NEXT_BOX",
    "GET_BANKNO",
    "PICKUP_BERTH",
    "TAKE_BOX_ON_PALLET",
    "DELIVER_TRACK",
    "CHECK_EXIST_PALLETIZING_PALLET",
    "GET_AND_ASSIGN_EMPTY_LOCATION",
    "DELIVER_ON_PALLET",
    "IF",
    "NOT_IF",
    "THEN",
    "ELSE_IF",
    "FOR",
    "DO",
    "ENDFOR",
    "BREAK_FOR",
    "SET",
    "OR",
    "AND",
    "XOR",
    "NOT",
    "NOT_OPE",
    "EQUAL",
    "NOT_EQUAL",
    "LESS_THAN",
    "LESS_THAN_OR_EQUAL",
    "GREATER_THAN",
    "GREATER_THAN_OR_EQUAL",
    "SET_VALUE",
    "SET_FLOAT_VALUE",
    "SET_INT_VALUE",
    "SET_BOOL_VALUE",
    "INCREMENT",
    "DECREMENT",
    "PLUS",
    "MINUS",
    "MULTIPLY",
    "PLUS_OF_FLOAT",
    "MINUS_OF_FLOAT",
    "MULTIPLY_OF_FLOAT",
    "DIVIDE_OF_FLOAT",
    "DIVIDE_INTEGER",
    "IS_CLOSE",
    "GET_INT_RND",
    "BIT_OPERATION",
    "STRING_EQUAL",
    "STRING_REGEX_EQUAL",
    "STRING_NOT_EQUAL",
    "STRING_LESS_THAN",
    "STRING_LESS_THAN_OR_EQUAL",
    "STRING_GREATER_THAN",
    "STRING_GREATER_THAN_OR_EQUAL",
    "PLUS_OF_STRING",
    "MID_STRING",
    "LEFT_STRING",
    "RIGHT_STRING",
    "NEW_LIST",
    "NEW_STRINGLIST",
    "ADD_LIST_HEAD",
    "ADD_LIST_TAIL",
    "REMOVE_LIST_HEAD",
    "REMOVE_LIST_TAIL",
    "GET_LIST_HEAD",
    "GET_LIST_TAIL",
    "IS_EMPTY_LIST",
    "IS_NOT_EMPTY_LIST",
    "GET_LIST_HEAD_POSITION",
    "GET_LIST_TAIL_POSITION",
    "GET_LIST_ELEMENT_NEXT",
    "GET_LIST_ELEMENT_PREV",
    "IS_POSITION_VALID",
    "GET_ITEM_FROM_LIST",
    "CHECK_EMPTY_LIST",
    "READ_MEMO",
    "WRITE_MEMO",
    "CLEAR_MEMO",
    "WRITE_MEMO_ON_WORK",
    "READ_MEMO_ON_WORK",
    "CLEAR_MEMO_ON_WORK",
    "SET_MEMO_PREPICKING",
    "SET_BARCODE_PREPIKING",
    "SET_INFO_PREPIKING",
    "READ_MEMORY",
    "WRITE_MEMORY",
    "CLEAR_MEMORY",
    "COUNT_MEMORY",
    "GET_WORKER_NAME",
    "MESSAGE_BOX",
    "TRACE",
    "STOP_SIMULATION",
    "GET_XML_DATA",
    "GET_PRODUCT_INFO_FROM_XML",
    "GET_ASSORT_INFO_FROM_XML",
    "GET_LOCATION_INFO_FROM_XML",
    "GET_SPECIAL_INFO_FROM_XML",
    "GET_GROUP_INFO_FROM_XML",
    "SET_PRODUCT_INFO_TO_XML",
    "SET_ASSORT_INFO_TO_XML",
    "SET_LOCATION_INFO_TO_XML",
    "SET_SPECIAL_INFO_TO_XML",
    "SET_GROUP_INFO_TO_XML",
    "SET_INFO_TO_XML",
    "GET_INFO_FROM_XML",
    "GET_ITEM_KIND_LIST_FROM_XML",
    "SEARCH_XML",
    "SERACH_XML",
    "SELECT_XML",
    "REPORT_ASSORT_XML",
    "MAKE_ASSORT_LIST",
    "SORT_XMLLIST",
    "IS_THERE_VALID_XML_DATA",
    "IS_THERE_WORK_XML",
    "SET_XML_STATUS",
    "SET_XML_STATUS_IN_TM",
    "IS_ALL_XML_DATA_NOT_PICKED",
    "QUERY_DELIVERY_INFO",
    "QUERY_ENTRY_LOCATION",
    "QUERY_LABEL_INFO",
    "QUERY_PALLET_PICKING_INFO",
    "QUERY_NEXT_DELIVERY_INFO",
    "QUERY_PALLET_PICKING_INFO2",
    "QUERY_PICKING_INFO",
    "QUERY_PICKING_INFO2",
    "QUERY_PICKING_INFO3",
    "QUERY_REENTRY_LOCATION",
    "QUERY_SHIPPING_LOCATION",
    "REMOVE_ONE_ELEMENT_FROM_DELIVERY_INFO_LIST",
    "REMOVE_ONE_HOME_LABEL_INFO_ELEMENT_FROM_LABEL_INFO_LIST",
    "REMOVE_ONE_PICKING_INFO_FROM_PICKING_INFO_LIST",
    "REMOVE_ONE_PRODUCT_LABEL_INFO_FROM_HOME_LABEL_INFO_LIST",
    "REMOVE_ONE_LABEL_INFO_FROM_PRODUCT_LABEL_INFO_LIST",
    "REPORT_DELIVER_COMPLETE",
    "MAKE_DELIVERY_REPORT_INFO",
    "REPORT_ENTRY_COMPLETE",
    "REPORT_JOB_END",
    "REPORT_NO_JOB",
    "REPORT_PALLET_PRODUCTS_LINK",
    "REPORT_PALLETIZE_END",
    "REPORT_PICKING_COMPLETE",
    "REPORT_PICKING_COMPLETE2",
    "REPORT_PICKING_COMPLETE3",
    "REPORT_REAL_ENTRY",
    "REPORT_REAL_PICKING",
    "REPORT_REENTRY_COMPLETE",
    "REPORT_TANTOU",
    "REQUEST_LABEL_INFO",
    "GET_CATEGORY_BY_PRODUCT_ID",
    "GET_DEVICE_NAME_IN_ORDER",
    "GET_PRODUCT_ID_BY_NAME",
    "GET_PRODUCT_MASTER_INFO",
    "GET_PICKING_DATA",
    "CALC_PICKCOUNT_FROM_PRODUCT",
    "GET_PICKING_LIST",
    "GET_ORDERLIST",
    "GET_GRPLIST_FROM_PICKINGLIST",
    "QUERY_JOB_TIME_FOR_UNPACK",
    "QUERY_JOB_TIME_BY_KUBUN",
    "QUERY_JOB_TIME_BY_CHILDREN",
    "QUERY_JOB_TIME_BY_PICKING_INFO_LIST",
    "QUERY_JOB_TIME_BY_DELIVER_INFO_LIST",
    "QUERY_DB",
    "QUERY_DB_BY_SQL",
    "QUERY_DB_NEXT_DATA",
    "QUERY_DB_NEXT_DATA_BY_SQL",
    "QUERY_DB_PREV_DATA",
    "QUERY_DB_PREV_DATA_BY_SQL",
    "UPDATE_DB",
    "NEW_INFO",
    "GET_RETURN_INFO_VALUE",
    "GET_PICKING_INFO_VALUE",
    "SET_PICKING_INFO_VALUE",
    "ADD_HEAD_TO_PICKING_INFO_LIST",
    "ADD_LABEL_INFO_OF_ONE_HOME_TO_LABEL_INFO_LIST",
    "ADD_LABEL_INFO_OF_ONE_HOME_ONE_PRODUCT_TO_LABEL_INFO_OF_ONE_HOME",
    "GET_CHILD_DEVICE_NAME_BY_BARCODE",
    "GET_PACKING_CASE_ID_OF_CHILD",
    "CHECK_CHILD_ELEMENT",
    "CHECK_EMPTY_WORK_BY_BARCORD",
    "CHECK_EMPTY_WORK_BY_BARCODE",
    "GET_LAST_SYOUHIN_CODE",
    "GET_SYOUHIN_CODE_OF_CHILD",
    "GET_LAST_BOX_INFO",
    "GET_CHILD_NAME",
    "GET_PARENT_NAME",
    "GET_BARA_COUNT_IN_CHILD",
    "GET_BOX_COUNT_IN_CHILD",
    "GET_GROUP_ID",
    "GET_CHILD_COUNT",
    "GET_CHILD_ARROW",
    "GET_BARCODE_FROM_CHILD",
    "GET_BARCODE_FROM_LAST_PICK_ONE",
    "GET_DESTINATION_FROM_CHILD",
    "GET_DESTINATION_FROM_LAST_PICK_ONE",
    "GET_SHIWAKECODE_FROM_CHILD",
    "GET_SHIWAKECODE_OF_CHILD",
    "GET_SHIWAKECODE_FROM_LAST_PICK_ONE",
    "GET_CHILD_TYPE",
    "GET_ORICON_CONTENTS_TYPE",
    "GET_KENPIN_KUBUN_OF_CHILD",
    "GET_KUBUN",
    "GET_INFO_FROM_LAST_BOX_ON_PALLET",
    "GET_INFO_FROM_BOX_ON_PALLET",
    "SET_PACKING_CASE_ID_TO_CASE_ON_DEVICE",
    "IS_LASTONE_FLAG",
    "SET_SHIWAKECODE_TO_CASE_ON_DEVICE",
    "SET_INFO_TO_CASE_ON_DEVICE",
    "SET_LAST_FLAG_TO_CHILDREN",
    "CHECK_ONE_BATCH_END_PRODUCT",
    "GET_BATCH_LAST_FLAG",
    "SET_BATCH_LAST_FLAG",
    "SET_PALLET_LAST_FLAG",
    "GET_PALLET_LAST_FLAG",
    "FINISH_PALLETIZE",
    "GET_LOCATION_FROM_BOX_ON_PALLET",
    "ASSIGN_PRODUCT_OF_PALLET",
    "CANCEL_ASSIGN_PRODUCT_OF_PALLET",
    "CHECK_STOCK_EMPTY_PALLET",
    "CHECK_EMPTY_PALLET",
    "CHECK_HAVE_EMPTY_PALLET",
    "CHECK_ONE_PALLETIZING_END_PRODUCT",
    "CHECK_ONE_TRACK_END_PRODUCT",
    "CHECK_CASE_ON_DEVICE",
    "CHECK_CASE_RESERVED_ON_DEVICE",
    "FINISH_DEPALLETIZE",
    "GET_CURRENT_BATCH_ID",
    "SET_ORDERID",
    "SET_START_STOP_FLAG",
    "GET_START_STOP_INFO",
    "IS_THERE_WORK",
    "IS_THERE_WORK_LOCATION",
    "CHECK_CHILD_ELEMENT_OF_MISSING",
    "CHECK_CHILD_ELEMENT_OF_MISSING_HOJYUU",
    "CHECK_IS_MISSING",
    "GET_MISSING_BARCODE_LIST",
    "GET_DESTINATION_BARCODE_LIST",
    "CHECK_INVENTORY_LEVEL",
    "GET_KAGO_BY_SHIWAKE_CODE",
    "FIND_BY_SYOUHIN_CODE",
    "GET_DESTINATION_BY_SHIWAKE_CODE",
    "RESERVE_TO_CHILD",
    "RESERVE_KAGO_BY_SHIWAKE_CODE",
    "RESERVE_SPACE",
    "JOB_REQUEST",
    "GET_JOB_COUNT",
    "GET_RESERVE_JOB_COUNT",
    "GET_OPERATION_MODE",
    "REPORT_SHIP_DONE",
    "REPORT_ARRIVE_DONE",
    "SEND_STARTING_COMMAND",
    "SEND_CONVEYANCE_COMMAND",
    "SEND_COMPLETION_COMMAND",
    "HANDY_TERMINAL",
    "SET_SPECIAL_STATUS",
    "SET_JOBREQUEST_FILTER",
    "GET_TARGETDEVICE",
    "SHIP_REQUEST",
    "SET_FINISH_KENPIN",
    "RESCHEDULE",
    "RESCHEDULE_REQUEST",
    "REPORT_PICKING_COMPLETE_TO_JM",
    "REPORT_BUNKI_COMPLETE_TO_JM",
    "SHIP_BY_SYOUHIN_CODE",
    "SHIP_BY_BARCODE",
    "REQUEST_NEXT_JOB",
    "REPORT_PACKING_COMPLETE",
    "REPORT_BATCH_LAST_PACKING_COMPLETE",
    "SET_INFO_TO_CHILD",
    "SET_SHIWAKECODE_TO_CHILD",
    "SET_DESTINATION_TO_CHILD",
    "SET_BARCODE_TO_CHILD",
    "SET_BATCH_ID_TO_CHILD",
    "SET_GROUP_ID",
    "DELETE_CHILDREN",
    "SET_CODE_INFO_TO_CHILD",
    "CONVERT_WORK_STYLE",
    "SET_BARCODE_SELECTION",
    "SET_DESTINATION_SELECTION",
    "SET_BARCODE_TO_CHILDREN",
    "SET_DESTINATION_TO_CHILDREN",
    "DO_SET_TRACKCODE",
    "MOVE_ORICON_CONTENTS_BY_BARCODE",
    "IS_BUNKI_END",
    "SET_BUNKI_CODE",
    "GET_BUNKI_CODE",
    "SET_BUNKI_NO",
    "RESET_BUNKI_NO",
    "SET_BUNKI",
    "POWER_ON",
    "POWER_OFF",
    "RESET",
    "LIGHT_ON",
    "LIGHT_OFF",
    "LIGHT_ON_ALL",
    "LIGHT_OFF_ALL",
    "COVER_OPEN",
    "COVER_CLOSE",
    "COVER_OPEN_ALL",
    "COVER_CLOSE_ALL",
    "SET_IOSECTION_MODE",
    "SET_DEPALETIZE_COUNT",
    "SET_MAX_COUNT",
    "SET_REVERSE_SWITCH",
    "CONNECT_DEVICE",
    "DISCONNECT_DEVICE",
    "SET_HOIST_CRANE_HOME_POS",
    "IS_HOIST_CRANE_STATUS",
    "LOCK_CARROUSEL",
    "UNLOCK_CARROUSEL",
    "LOCK_DEVICE",
    "UNLOCK_DEVICE",
    "STOPPER_UP",
    "SET_LOCK_MODE",
    "LOCK_LIFTER",
    "UNLOCK_LIFTER",
    "GET_DEVICE_INFO_BY_NAME",
    "SET_DEVICE_INFO_BY_NAME",
    "SET_3D_TEXT",
    "GET_3D_TEXT",
    "SET_QUV_DATA",
    "DELETE_BY_NAME",
    "SET_COLOR",
    "GET_COLOR",
    "SET_PROPERTY",
    "GET_PROPERTY",
    "IS_DEVICE_FREE",
    "GET_BLOCK_ID",
    "CONV_LOCATION",
    "CONV_LOCATION4",
    "GET_BANKBAYLEVEL_LOCATION",
    "SET_BANKBAYLEVEL_LOCATION",
    "SET_LOCATION_INFO",
    "GET_LOCATION_INFO",
    "CHECKOUT_LOCATION",
    "QUERY_BERTH_BY_ROOT",
    "QUERY_BERTH",
    "CHECK_STOCK_ZAIKO",
    "GET_EMPTY_LOCATION",
    "CANCEL_LOCATION_RESERVE",
    "CHECKOUT",
    "QUERY_NEXT_ANCHOR",
    "SEARCH_ANCHOR",
    "SEARCH_PRODUCT_LOCATION",
    "CHECK_ANOTHER_FLOOR",
    "SET_DELIVER_POSITION",
    "SET_PICKUP_POSITION",
    "GET_DEVICE_POSITION",
    "PASS_BY_CAMERA_GATE",
    "SET_CAMERA_TARGET",
    "HAS_CAMERA",
    "CREATE_BARRIER",
    "SET_ANGLE",
    "GET_ANGLE",
    "SET_POSITION",
    "GET_POSITION",
    "SET_SPEED",
    "SET_STYLE",
    "KEEP_FOLK",
    "KEEP_FORK",
    "SET_START_KLV_LOG",
    "SET_END_KLV_LOG",
    "SET_START_WORK_LOG",
    "SET_END_WORK_LOG",
    "SET_WORK_OFFSET",
    "SET_INFO_AT_PICKUP",
    "GET_INFO_AT_PICKUP",
    "SET_KEEP_POSITION",
    "SET_LOCK_AT_ARRIVED",
    "SET_WORKER_STYLE",
    "SET_WORKER_PROPATY",
    "SET_WORKER_PROPERTY",
    "GET_WORKER_STYLE",
    "CHECK_SAME_WORKER_STYLE",
    "GET_WORKER_TIME",
    "SET_WORKER_TIME",
    "DO_NOT_HAVE_WORK_AT_PICKUP",
    "SORT_MY_WORKS",
    "GET_MY_WORK_INFO",
    "SET_LOG_AT_STARTPOINT",
    "SET_LOG_AT_MISSING_PRODUCT",
    "SET_LOG_AT_ARRIVEDPOINT",
    "SET_LOG_AT_START_AND_ARRIVED",
    "SET_LOG_AT_ENTRANCE",
    "SET_SIDEWAYS",
    "SET_BACKWAYS",
    "SET_WORK_SIZE",
    "GET_WORK_SIZE",
    "SET_PURPOSE_OF_WORK",
    "SET_WORKER_COLLISION_DETECT",
    "SET_WORKER_COLLISION_RANGE",
    "SET_LOG_AT_STAIRWAY",
    "RESET_LOG_AT_STAIRWAY",
    "SET_LOG_AT_AREA",
    "RESET_LOG_AT_AREA",
};
} // namespace

// Every general keyword, with its arguments left out, is the general table's: a line of it is
// carried out there or fails there, and never reaches the worker's own commands. Every other
// declared keyword, and a general one in other letters, is left to them (the table answers
// false).
TEST(GeneralCommands, TheTableAnswersEveryGeneralKeywordAndNoOther)
{
    // The set drops repeated entries and gives quick lookup for the last loop. A keyword listed
    // twice would shrink it and fail the count below.
    std::set<std::string> general(std::begin(GENERAL_KEYWORDS), std::end(GENERAL_KEYWORDS));
    // A keyword added to the general table needs an entry in the list and a new count here. If it
    // is declared but not listed, the loop over the declared keywords fails for it.
    ASSERT_EQ(general.size(), 395u);
    for (const std::string& strKeyword : general)
    {
        // A new job for each keyword, because a bare line can still change the worker, its queue
        // or the model, as IF or NEW_LIST do, and would influence the keywords after it.
        SJob job;
        CMessage line;
        line.SetCommand(strKeyword);
        bool bAnswered = false;
        try
        {
            // Execute is used instead of ExecuteLine, so a failure arrives as the CResult that the
            // command threw. ExecuteLine turns such a failure into SIM_ERR and also shows a
            // message for it.
            bAnswered = job.table.Execute(strKeyword, line);
        }
        catch (const CResult& result)
        {
            // Missing arguments make many commands fail, and that failure proves that the table
            // took the keyword. A CResult that is no failure does not count as an answer.
            bAnswered = result.IsFailure();
        }
        catch (const SIM_ERR&)
        {
            bAnswered = true; // STOP_SIMULATION, or a device error that stops the run
        }
        EXPECT_TRUE(bAnswered) << strKeyword;
    }
    // Keywords are exact: the same word in other letters is no general command.
    for (const char* psz : {"set", "If", "Set_Value"})
    {
        SJob job;
        CMessage line;
        line.SetCommand(psz);
        EXPECT_FALSE(job.table.Execute(psz, line)) << psz;
    }
    // The map is filled by one function and must be handed back to its counterpart after the loop.
    // The checks in between are EXPECT, since a failing ASSERT would return from the test and skip
    // that release.
    CCommandSignatureMap declared;
    BuildCommandSignatureMap(declared);
    for (const auto& [strKeyword, signature] : declared)
        if (general.count(strKeyword) == 0)
        {
            SJob job;
            CMessage line;
            line.SetCommand(strKeyword);
            EXPECT_FALSE(job.table.Execute(strKeyword, line)) << strKeyword;
        }
    DestroyCommandSignatureMap(declared);
}

// An absent Device argument and one that finds nothing are kept apart: the first yields the
// element in the work list, the second yields null and does not fall back to it. Otherwise a
// misspelt name would act on the load in hand.
TEST(GeneralCommands, DeviceArgumentNamesAnElementOrMeansTheCurrentWork)
{
    SJob job;
    auto* pBox = new CGLElement;
    pBox->m_strName = "BOX1";
    job.doc.AddElement(pBox, true);
    job.worker.GetWorkList().push_back(pBox);
    CMessage line;
    EXPECT_EQ(job.table.GetDeviceArgument(line), pBox);
    // The text is cut at the first dot before the search, so BOX1.x finds BOX1.
    line.SetStringParam("Device", "BOX1.x");
    EXPECT_EQ(job.table.GetDeviceArgument(line), pBox);
    line.SetStringParam("Device", "NOBODY");
    EXPECT_EQ(job.table.GetDeviceArgument(line), nullptr);
    // The box is held by the document and by the work list at once. Emptying the list leaves the
    // document as its one holder when the job is torn down.
    job.worker.GetWorkList().clear();
}

// The planning log's header names the worker's job manager only when it is a task master.
TEST(GeneralCommands, ManagerLogHeaderOfTheWorkersTaskMaster)
{
    // Both managers stand in the same document and are found by name, so the type of the element
    // makes the difference: JM_1 exists, yet it gets the same answer as a name that finds nothing.
    SJob job;
    auto* pMaster = new CGLTaskMaster;
    pMaster->m_strName = "TM_1";
    pMaster->SetDocument(&job.doc);
    job.doc.AddElement(pMaster, true);
    auto* pPlain = new CGLJobManager;
    pPlain->m_strName = "JM_1";
    pPlain->SetDocument(&job.doc);
    job.doc.AddElement(pPlain, true);
    struct SCase
    {
        const char* pszManager;
        int nKind;
        const char* pszHeader;
    };
    // The manager is checked before the kind. TM_1 with kind 2 reports an unknown log, whereas
    // NOBODY with kind 5 reports an unknown manager although its kind is out of range as well.
    // Kinds 0 and 1 are the ones accepted, and the number is repeated at the end of the header.
    for (const SCase& c : {SCase{"TM_1", 0, "TM_1,filename,0"}, SCase{"TM_1", 1, "TM_1,filename,1"},
                           SCase{"TM_1", 2, "UnKnown log"}, SCase{"JM_1", 0, "UnKnown Manager"},
                           SCase{"", 1, "UnKnown Manager"}, SCase{"NOBODY", 5, "UnKnown Manager"}})
    {
        // Changing the name is enough: the header looks the manager up at each call, so one job
        // can serve all the cases.
        job.worker.SetManagerName(c.pszManager);
        EXPECT_EQ(job.table.ManagerLogHeader(c.nKind), c.pszHeader) << c.pszManager << c.nKind;
    }
}

// Order-line fields by name in any case: an empty text can be kept out, a name that is no field
// fails the line.
TEST(GeneralCommands, OrderFieldsByNameInAnyCase)
{
    SJob job;
    COrderData order;
    // With the last argument true an empty text is refused and the call returns false, leaving the
    // field as it was; with false the empty text is stored and clears the field. The return value
    // thus tells whether the field was written, not whether the name was found.
    EXPECT_TRUE(job.table.SetOrderFieldText(order, "Route", "R1", true));
    EXPECT_TRUE(job.table.SetOrderFieldText(order, "QUANTITY", "12", false));
    EXPECT_FALSE(job.table.SetOrderFieldText(order, "route", "", true)) << "kept";
    EXPECT_EQ(job.table.GetOrderFieldText(order, "ROUTE"), "R1");
    EXPECT_EQ(job.table.GetOrderFieldText(order, "quantity"), "12");
    EXPECT_TRUE(job.table.SetOrderFieldText(order, "route", "", false));
    EXPECT_EQ(job.table.GetOrderFieldText(order, "route"), "");

    CMessage line;
    // Two names are in play. Quantity selects the field of the order, while Data is the argument
    // of the line that holds the name of the target variable, @q here.
    line.SetStringParam("Data", "@q");
    EXPECT_TRUE(job.table.OrderFieldToVariable(line, "Quantity", order, "Data"));
    EXPECT_EQ(job.Var("@q"), "12");
    // An unknown field throws CResult, the plain failure of a command, and not SIM_ERR. Reading
    // and writing are both checked, since a silent return from either would let a job run on with
    // a misspelt field.
    EXPECT_THROW(job.table.GetOrderFieldText(order, "colour"), CResult);
    EXPECT_THROW(job.table.SetOrderFieldText(order, "colour", "red", false), CResult);
}

TEST(CameraCommands, PassByCameraGateLetsTheGateReactAndFailsWithoutAGate)
{
    CScopedMessageRecorder recorder;
    SJob job;
    // The document picks the full name from the prefix, so the lines below take it from the
    // element instead of spelling it out.
    CGLElement* pGate = job.doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_");
    ASSERT_NE(pGate, nullptr);
    auto* pBox = new CGLElement;
    pBox->m_strName = "BOX1";
    job.doc.AddElement(pBox, true);

    // The gate hands its camera to the named element: TRUE and Status 1.
    job.Run({"PASS_BY_CAMERA_GATE, BOX1, " + pGate->m_strName + ", @s"});
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@s"), "1");
    EXPECT_NE(pBox->GetSlotObject(1), nullptr) << "the box carries the gate's camera";

    // After NOT_IF the gate's answer is inverted, and Status is the flag as it then stands.
    CGLElement* pGate2 = job.doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_");
    // A second gate and a second box are used so that the hand-over above cannot satisfy the check
    // by itself. This time both names come from variables, which covers that way of passing them
    // too.
    ASSERT_NE(pGate2, nullptr);
    auto* pBox2 = new CGLElement;
    pBox2->m_strName = "BOX2";
    job.doc.AddElement(pBox2, true);
    job.Run({"SET_VALUE, @gate, " + pGate2->m_strName, "SET_VALUE, @box, BOX2", "NOT_IF",
             "PASS_BY_CAMERA_GATE, @box, @gate, @s"});
    // This check separates the deed from the answer: the box has the camera although the condition
    // reads false and Status 0, so NOT_IF inverts the result and does not hold the gate back.
    ASSERT_NE(pBox2->GetSlotObject(1), nullptr) << "the second gate switched to the second box";
    EXPECT_FALSE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@s"), "0");

    // No gate of that name, or an element that is no gate: the line fails with 615.
    for (const std::string strGate : {"NOBODY", "BOX1"})
    {
        // Messages of the previous round are dropped, so the count of one below belongs to this
        // line alone.
        recorder.Clear();
        job.Queue({"PASS_BY_CAMERA_GATE, BOX1, " + strGate + ", @s"});
        // The line is moved out of the queue before it runs, and pLine keeps it alive. The move
        // leaves an empty pointer at the front, which pop_front must remove, or the next round
        // would take that instead of its own line.
        std::unique_ptr<CMessage> pLine = std::move(job.worker.GetPendingLines().front());
        job.worker.GetPendingLines().pop_front();
        EXPECT_THROW(job.table.ExecuteLine(*pLine), SIM_ERR) << strGate;
        EXPECT_EQ(recorder.GetCount(), 1u) << strGate;
    }
}
