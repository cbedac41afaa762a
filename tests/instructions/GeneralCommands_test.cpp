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
#include <string>
#include <vector>

TEST(ControlFlowCommands, ConditionalsAndLoopsRewriteThePendingLines)
{
    struct SCase
    {
        Texts lines;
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
        // Without its "ENDIF" a false block takes every line after "THEN" with it; an "ELSE"
        // branch then runs to the end of the job.
        {{"IF", "SET, FALSE", "THEN", "A", "B"}, {}},
        {{"IF", "SET, FALSE", "THEN", "A", "ELSE", "B"}, {"B"}},
        {{"SET_INT_VALUE, @n, 3", "FOR", "DECREMENT, @n", "DO", "A", "ENDFOR", "B"},
         {"A", "A", "A", "B"}},
        {{"FOR", "SET, TRUE", "DO", "A", "BREAK_FOR", "C", "ENDFOR", "D"}, {"A", "D"}},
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
        SJob job;
        EXPECT_EQ(job.Run(c.lines), c.ran) << qtext::Format("case %s", c.lines[0].c_str());
        EXPECT_TRUE(job.worker.GetPendingLines().empty());
    }
}

TEST(ValueCommands, ResultsAndConditions)
{
    struct SCase
    {
        Texts lines;
        const char* pszVariable;
        const char* pszValue;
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
        EXPECT_TRUE(job.Run(c.lines).empty());
        EXPECT_EQ(job.Var(c.pszVariable), c.pszValue) << c.lines.back();
        EXPECT_EQ(job.worker.GetConditionResult(), c.bCondition) << c.lines.back();
    }
}

// A line that cannot be carried out stops the run before it writes any result; a result that
// names no variable is left out while the test still sets the condition.
TEST(ValueCommands, FailingLinesWriteNoResult)
{
    const struct
    {
        const char* pszLine;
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
    CTwoPoints(const char* pszName, float inX, float inY, float outX, float outY,
               float fHeight = 0.0f)
        : m_afIn{inX, inY}, m_afOut{outX, outY}, m_fHeight(fHeight)
    {
        m_strName = pszName;
    }
    void GetBoxMin(float* pX, float* pZ, float* pY) override { Put(m_afIn, pX, pZ, pY); }
    void GetBoxMax(float* pX, float* pZ, float* pY) override { Put(m_afOut, pX, pZ, pY); }

private:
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
    SJob job;
    job.worker.SetPosition(0.0f, 0.0f, 10.0f); // X 0, floor Y 10
    // NEAR's points stand high above the floor: counted in space it would be the farther one.
    job.doc.AddElement(new CTwoPoints("NEAR", 0.0f, 9.0f, 0.0f, 30.0f, 50.0f), true);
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
        ASSERT_TRUE(job.RunAll({c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.worker.GetConditionResult(), c.bClose) << c.pszLine;
    }
    EXPECT_FALSE(job.RunAll({"IS_CLOSE, NEAR, NOWHERE, INPOS, INPOS"}));
}

TEST(ValueCommands, RandomDrawsStayInRangeAndAreReseededFromTheClocksSecond)
{
    CScopedTestClock clock;
    auto draws = [&clock](double dSecond)
    {
        clock.SetSystemFileTime(133000000000000000ull + static_cast<std::uint64_t>(dSecond * 1e7));
        qrand::Seed(1);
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

TEST(StringCommands, ByteOrderCutsAndPatterns)
{
    struct SCase
    {
        const char* pszLine;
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
        job.worker.GetVariables().SetString("@v", "unset");
        job.Run({c.pszLine});
        EXPECT_EQ(job.Var("@v"), c.pszValue ? c.pszValue : "unset") << c.pszLine;
        EXPECT_EQ(job.worker.GetConditionResult(), c.bCondition) << c.pszLine;
    }
    SJob job;
    job.worker.GetVariables().SetString("@p", "A1");
    job.Run({"STRING_REGEX_EQUAL, XA12, @p"}); // a "@" pattern is the variable's text
    EXPECT_TRUE(job.worker.GetConditionResult());
    job.Run({"SET, TRUE", "PLUS_OF_STRING, AB, CD, @v"});
    EXPECT_EQ(job.Var("@v"), "ABCD");
    EXPECT_TRUE(job.worker.GetConditionResult()); // left as the test set it
    job.Run({"SET_VALUE, @f, false", "SET, @f", "PLUS_OF_STRING, @v, E, @v"});
    EXPECT_EQ(job.Var("@v"), "ABCDE");
    EXPECT_FALSE(job.worker.GetConditionResult());
}

TEST(GeneralCommands, AFailingLineIsReportedWith615AndStopsTheRun)
{
    CScopedMessageRecorder recorder;
    SJob job;
    job.Queue({"DIVIDE_INTEGER, 1, 0, @q, @r"});
    CMessage& line = *job.worker.GetPendingLines().front();
    EXPECT_THROW(job.table.ExecuteLine(line), SIM_ERR);
    EXPECT_EQ(job.Var("@q"), "");
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_NE(recorder.GetMessages()[0].m_strText.find(
                  qtext::Format(LoadResourceString(615).c_str(), "DIVIDE_INTEGER")),
              std::string::npos);

    // An unsupported keyword shows 388 first.
    recorder.Clear();
    CMessage track;
    track.SetCommand("DELIVER_TRACK");
    EXPECT_THROW(job.table.ExecuteLine(track), SIM_ERR);
    ASSERT_EQ(recorder.GetCount(), 2u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText,
              qtext::Format(LoadResourceString(388).c_str(), "DELIVER_TRACK"));

    // A keyword that is not general is left to the worker's own tables.
    CMessage walk;
    walk.SetCommand("GOTO");
    EXPECT_FALSE(job.table.Execute("GOTO", walk));
}

TEST(GeneralCommands, DeviceArgumentNamesAnElementOrMeansTheCurrentWork)
{
    SJob job;
    auto* pBox = new CGLElement;
    pBox->m_strName = "BOX1";
    job.doc.AddElement(pBox, true);
    job.worker.GetWorkList().push_back(pBox);
    CMessage line;
    EXPECT_EQ(job.table.GetDeviceArgument(line), pBox);
    line.SetStringParam("Device", "BOX1.x");
    EXPECT_EQ(job.table.GetDeviceArgument(line), pBox);
    line.SetStringParam("Device", "NOBODY");
    EXPECT_EQ(job.table.GetDeviceArgument(line), nullptr);
    job.worker.GetWorkList().clear();
}

// The planning log's header names the worker's job manager only when it is a task master.
TEST(GeneralCommands, ManagerLogHeaderOfTheWorkersTaskMaster)
{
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
    for (const SCase& c : {SCase{"TM_1", 0, "TM_1,filename,0"}, SCase{"TM_1", 1, "TM_1,filename,1"},
                           SCase{"TM_1", 2, "UnKnown log"}, SCase{"JM_1", 0, "UnKnown Manager"},
                           SCase{"", 1, "UnKnown Manager"}, SCase{"NOBODY", 5, "UnKnown Manager"}})
    {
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
    EXPECT_TRUE(job.table.SetOrderFieldText(order, "Route", "R1", true));
    EXPECT_TRUE(job.table.SetOrderFieldText(order, "QUANTITY", "12", false));
    EXPECT_FALSE(job.table.SetOrderFieldText(order, "route", "", true)) << "kept";
    EXPECT_EQ(job.table.GetOrderFieldText(order, "ROUTE"), "R1");
    EXPECT_EQ(job.table.GetOrderFieldText(order, "quantity"), "12");
    EXPECT_TRUE(job.table.SetOrderFieldText(order, "route", "", false));
    EXPECT_EQ(job.table.GetOrderFieldText(order, "route"), "");

    CMessage line;
    line.SetStringParam("Data", "@q");
    EXPECT_TRUE(job.table.OrderFieldToVariable(line, "Quantity", order, "Data"));
    EXPECT_EQ(job.Var("@q"), "12");
    EXPECT_THROW(job.table.GetOrderFieldText(order, "colour"), CResult);
    EXPECT_THROW(job.table.SetOrderFieldText(order, "colour", "red", false), CResult);
}

TEST(CameraCommands, PassByCameraGateLetsTheGateReactAndFailsWithoutAGate)
{
    CScopedMessageRecorder recorder;
    SJob job;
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
    ASSERT_NE(pGate2, nullptr);
    auto* pBox2 = new CGLElement;
    pBox2->m_strName = "BOX2";
    job.doc.AddElement(pBox2, true);
    job.Run({"SET_VALUE, @gate, " + pGate2->m_strName, "SET_VALUE, @box, BOX2", "NOT_IF",
             "PASS_BY_CAMERA_GATE, @box, @gate, @s"});
    ASSERT_NE(pBox2->GetSlotObject(1), nullptr) << "the second gate switched to the second box";
    EXPECT_FALSE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@s"), "0");

    // No gate of that name, or an element that is no gate: the line fails with 615.
    for (const std::string strGate : {"NOBODY", "BOX1"})
    {
        recorder.Clear();
        job.Queue({"PASS_BY_CAMERA_GATE, BOX1, " + strGate + ", @s"});
        std::unique_ptr<CMessage> pLine = std::move(job.worker.GetPendingLines().front());
        job.worker.GetPendingLines().pop_front();
        EXPECT_THROW(job.table.ExecuteLine(*pLine), SIM_ERR) << strGate;
        EXPECT_EQ(recorder.GetCount(), 1u) << strGate;
    }
}
