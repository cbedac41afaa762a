/*
 * Drives CMessage along three paths: parameters looked up by name, report conditions evaluated
 * against values taken from an element, and records written to a CArchive and read back. For
 * conditions the order of calls matters: FetchWatchedValues first copies the element's values into
 * the message's watched values, and EvaluateReportConditions then compares those copies without
 * seeing the element. RoundTrip and AllConditions serve the archive tests, which compare what was
 * stored with what comes back. Where a test needs a record the current writer would not produce,
 * it writes the fields by hand, so the order of its output statements has to match the order in
 * which CMessage::Serialize reads.
 */
#include "elements/GLElement.h"
#include "kernel/Message.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"
#include "tests/support/LoadedObjects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// An element whose values are named integers.
class CValueElement : public CGLElement
{
public:
    // Answers from m_aValues by linear search, so the first entry wins if a name occurs twice. For
    // an unknown name it returns 0 and leaves param as it was. Tests change the second half of a
    // pair between fetches to simulate a value that moves.
    int GetValue(const std::string& strName, CMessageParam& param) override
    {
        for (const auto& [strKey, n] : m_aValues)
            if (strKey == strName)
            {
                param.SetInt(n);
                return 1;
            }
        return 0;
    }
    std::vector<std::pair<std::string, int>> m_aValues;
};

using Pairs = std::vector<std::pair<std::string, const CMessageReportCondition*>>;

// Collects the conditions in the message's own iteration order. The names are copied, but the
// condition pointers still belong to msg, so the result must not be used after msg is gone or its
// conditions change.
Pairs AllConditions(CMessage& msg)
{
    Pairs a;
    MessagePos pos = msg.GetFirstConditionPosition();
    // GetNextCondition moves pos on with each call, and position 0 means the end.
    while (pos)
    {
        std::string_view strName;
        CMessageReportCondition* pCondition = nullptr;
        msg.GetNextCondition(pos, strName, pCondition);
        a.emplace_back(std::string(strName), pCondition);
        // Bounds the walk: if the positions ever ran in a circle, the loop would stop at 101
        // entries and the caller's size check would fail, where otherwise the test would hang.
        if (a.size() > 100)
            break;
    }
    return a;
}

// Writes msg as an object, class name included, and reads it from a second archive over the same
// bytes. The check for zero bytes left proves that the reader consumed exactly what the writer
// produced; a field read too short or too long shows up here even if the values look right. The
// caller owns the returned message.
std::unique_ptr<CMessage> RoundTrip(const CMessage& msg)
{
    CArchive out;
    out.WriteObject(&msg);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CMessage> p(static_cast<CMessage*>(in.ReadObject(RUNTIME_CLASS(CMessage))));
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    return p;
}
} // namespace

TEST(CMessage, ParametersByName)
{
    CMessage msg;
    msg.SetIntParam("Count", 3);
    EXPECT_EQ(msg.GetStringParam("Count"), "3");
    EXPECT_EQ(msg.GetBoolParam("Missing"), 0);
    EXPECT_EQ(msg.GetIntParam("Missing"), 0);
    EXPECT_EQ(msg.GetStringParam("count"), ""); // names are case-sensitive
    // The parameter exists but holds an integer, so asking for it as a sub-message gives null, the
    // same answer as for a missing name.
    EXPECT_EQ(msg.GetSubMessageParam("Count"), nullptr);

    msg.SetStringParam("Dest", "12abc");
    // Conversion takes the leading digits and stops at the first other character: "12abc" gives
    // 12.
    EXPECT_EQ(msg.GetIntParam("Dest"), 12);
    // Setting a parameter under a name already in use replaces type and value; the old text
    // "12abc" must not show through.
    msg.SetVariableParam("Dest");
    ASSERT_NE(msg.FindParam("Dest"), nullptr);
    EXPECT_EQ(msg.FindParam("Dest")->GetType(), "VARIABLE");
    EXPECT_EQ(msg.GetStringParam("Dest"), "");

    EXPECT_EQ(msg.RemoveParam("Dest"), 1);
    EXPECT_EQ(msg.RemoveParam("Dest"), 0);
    EXPECT_EQ(msg.GetParamCount(), 1);

    // The first call creates the LIST parameter "L" and the second appends to it. The items are
    // handed over to the message, so the test does not delete them.
    msg.AddListParamItem("L", "a", new CMessageParam);
    msg.AddListParamItem("L", "b", new CMessageParam);
    EXPECT_EQ(msg.FindParam("L")->GetType(), "LIST");
    EXPECT_EQ(msg.FindParam("L")->GetListCount(), 2);
}

TEST(CMessage, ParameterTableOrderIsTheStoredMapOrder)
{
    // Buckets of 17 by h = h * 33 + byte: "A" 65 -> 14, "B" 66 -> 15, "R" 82 -> 14.
    CMessage msg;
    msg.SetIntParam("A", 1);
    msg.SetIntParam("B", 2);
    msg.SetIntParam("R", 3);
    std::vector<std::string> aNames;
    for (MessagePos pos = msg.GetFirstParamPosition(); pos;)
    {
        std::string strName;
        CMessageParam* p = nullptr;
        msg.GetNextParam(pos, strName, p);
        aNames.push_back(strName);
    }
    // "A" and "R" share bucket 14 (65 = 3 * 17 + 14, 82 = 4 * 17 + 14) and "R" came later, so it
    // stands in front; "B" follows from bucket 15.
    EXPECT_EQ(aNames, (std::vector<std::string>{"R", "A", "B"})); // last entered first

    // Read back, the order is the one written: a saved model writes back the same bytes.
    CArchive first;
    first.WriteObject(&msg);
    std::unique_ptr<CMessage> pRead = RoundTrip(msg);
    CArchive second;
    second.WriteObject(pRead.get());
    EXPECT_EQ(second.GetBuffer(), first.GetBuffer());
    pRead->SetIntParam("C", 4); // 67 -> 16: new names still go to the head of their bucket
    pRead->SetIntParam("S", 5); // 83 -> 15
    aNames.clear();
    for (MessagePos pos = pRead->GetFirstParamPosition(); pos;)
    {
        std::string strName;
        CMessageParam* p = nullptr;
        pRead->GetNextParam(pos, strName, p);
        aNames.push_back(strName);
    }
    // Bucket 14 keeps R, A as read; in bucket 15 the new S goes in front of B; C is alone in
    // bucket 16. Had reading simply entered the names again one by one, R and A would have
    // swapped.
    EXPECT_EQ(aNames, (std::vector<std::string>{"R", "A", "S", "B", "C"}));
}

TEST(CMessage, ConditionsIterateGroupedInInsertionOrder)
{
    CMessage msg;
    msg.AddBoolReportCondition("Power", "==", 1);
    msg.AddIntReportCondition("Count", ">=", 5);
    msg.AddBoolReportCondition("Power", "!=", 0);
    EXPECT_EQ(msg.GetConditionCount(), 3);
    const Pairs a = AllConditions(msg);
    ASSERT_EQ(a.size(), 3u);
    std::vector<std::string> aPower;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].first == "Power")
            aPower.push_back(a[i].second->GetOperator());
    EXPECT_EQ(aPower, (std::vector<std::string>{"==", "!="}));
    // Only the grouping is checked: the two "Power" conditions may come before or after "Count",
    // but "Count" may not stand between them.
    const bool bAdjacent = (a[0].first == "Power" && a[1].first == "Power") ||
                           (a[1].first == "Power" && a[2].first == "Power");
    EXPECT_TRUE(bAdjacent);
    // The two conditions on one name watch one value.
    EXPECT_EQ(msg.FindWatched("Power"), msg.FindWatched("Power"));
    EXPECT_NE(msg.FindWatched("Power"), nullptr);
    // Adding a condition creates a watched value, not a parameter, so the name stays unknown to
    // FindParam.
    EXPECT_EQ(msg.FindParam("Power"), nullptr);
}

TEST(CMessage, ReportsFirstEvaluationAndThenOnlyChanges)
{
    CValueElement el;
    el.m_aValues = {{"Count", 5}};
    CMessage msg;
    msg.AddIntReportCondition("Count", ">=", 5);

    struct
    {
        int nCount;
        int bAllTrue;
        int bReport;
        // The state remembers the last result: 0 before any evaluation, 1 for true, 2 for false. A
        // report is due when the new result differs from it. With the condition >= 5, the value 4
        // turns 1 into 2 and reports, while 3 leaves it at 2 and stays silent.
        int nState;
    } const aSteps[] = {
        {5, 1, 1, 1}, // the first evaluation always reports
        {6, 1, 0, 1}, {4, 0, 1, 2}, {3, 0, 0, 2}, {9, 1, 1, 1},
    };
    for (const auto& s : aSteps)
    {
        SCOPED_TRACE(s.nCount);
        el.m_aValues[0].second = s.nCount;
        EXPECT_EQ(msg.FetchWatchedValues(&el), 1);
        // Neither flag can be -1 after an evaluation, so an output left unwritten fails the checks
        // below.
        int bAllTrue = -1, bReport = -1;
        msg.EvaluateReportConditions(bAllTrue, bReport);
        EXPECT_EQ(bAllTrue, s.bAllTrue);
        EXPECT_EQ(bReport, s.bReport);
        EXPECT_EQ(msg.GetConditionState(), s.nState);
        // Each evaluation also enters its result as the BOOL parameter "ConditionValue", whether
        // or not a report is due.
        EXPECT_EQ(msg.FindParam("ConditionValue")->GetType(), "BOOL");
        EXPECT_EQ(msg.GetStringParam("ConditionValue"), s.bAllTrue ? "TRUE" : "FALSE");
    }

    // Without conditions nothing can be false, so the first evaluation answers true and asks for a
    // report.
    CMessage none;
    int bAllTrue = 0, bReport = 0;
    none.EvaluateReportConditions(bAllTrue, bReport);
    EXPECT_EQ(bAllTrue, 1);
    EXPECT_EQ(bReport, 1);
}

TEST(CMessage, CopyWatchesItsOwnValues)
{
    CMessage msg;
    msg.SetOriginName("O");
    msg.SetCommand("SetReportEvent");
    msg.SetReserved1(7);
    msg.SetReserved2(8);
    msg.SetIntParam("P", 1);
    msg.AddIntReportCondition("Count", "==", 2);
    int bAllTrue = 0, bReport = 0;
    // Evaluated once before copying so that the source has a state other than 0; the 0 expected in
    // the copy then shows that the state is not carried over and the copy will report its first
    // evaluation.
    msg.EvaluateReportConditions(bAllTrue, bReport);

    CMessage copy;
    copy.CopyFrom(msg);
    EXPECT_EQ(copy.GetCommand(), "SetReportEvent");
    EXPECT_EQ(copy.GetReserved1(), 7);
    EXPECT_EQ(copy.GetReserved2(), 0); // not copied
    EXPECT_EQ(copy.GetConditionState(), 0);
    EXPECT_EQ(copy.GetConditionCount(), 1);
    // Parameters and watched values are duplicated, not shared. A shared watched value would let a
    // fetch on the copy change the result of the source.
    EXPECT_NE(copy.FindParam("P"), msg.FindParam("P"));
    ASSERT_NE(copy.FindWatched("Count"), nullptr);
    EXPECT_NE(copy.FindWatched("Count"), msg.FindWatched("Count"));

    CValueElement el;
    el.m_aValues = {{"Count", 2}};
    copy.FetchWatchedValues(&el);
    copy.EvaluateReportConditions(bAllTrue, bReport);
    EXPECT_EQ(bAllTrue, 1);
    EXPECT_EQ(msg.FindWatched("Count")->GetType(), ""); // the source is untouched
    // The source never fetched "Count", so its watched value is still empty and the condition == 2
    // fails, although the copy has just found it true.
    msg.EvaluateReportConditions(bAllTrue, bReport);
    EXPECT_EQ(bAllTrue, 0);
}

TEST(CMessage, ArchiveKeepsEveryConditionGroup)
{
    CMessage msg;
    msg.SetOriginName("Origin");
    msg.SetSenderName("Sender");
    msg.SetText3("T3");
    msg.SetCommand("Cmd");
    msg.SetEventName("ConditionChange");
    msg.SetText6("T6");
    msg.SetReserved2(2);
    msg.SetReserved3(3);
    msg.SetReserved4(4);
    msg.SetBoolParam("Power", 1);
    msg.SetDoubleParam("Speed", 1.5);
    // Three conditions in two groups, "Power" with two and "Count" with one, so all of them
    // survive only if every group is stored.
    msg.AddBoolReportCondition("Power", "==", 1);
    msg.AddBoolReportCondition("Power", "EveryChange", 0);
    msg.AddIntReportCondition("Count", ">", 3);
    // A local object: the message refers to it without owning it. The one that comes back from the
    // archive is a new object, which the test has to free.
    CTimer attached(4.0);
    msg.SetAttachedObject("Obj", &attached);

    auto pRead = RoundTrip(msg);
    ASSERT_TRUE(pRead);
    EXPECT_EQ(pRead->GetSenderName(), "Sender");
    EXPECT_EQ(pRead->GetText6(), "T6");
    EXPECT_EQ(pRead->GetReserved2(), 2);
    EXPECT_EQ(pRead->GetReserved4(), 4);
    EXPECT_EQ(pRead->GetStringParam("Speed"), "1.5000000000");
    EXPECT_EQ(pRead->GetConditionCount(), 3);
    EXPECT_EQ(AllConditions(*pRead).size(), 3u);
    std::unique_ptr<CObject> pObj(pRead->LookupAttachedObject("Obj")); // made by the reader
    ASSERT_NE(pObj, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<CTimer*>(pObj.get())->GetLimit(), 4.0);

    // The text form of the reloaded message reads back whole.
    CMessage again;
    EXPECT_EQ(again.FromText(pRead->ToText()), 1);
    EXPECT_EQ(again.ToText(), pRead->ToText());
}

// A message is written as the format's version 2 record, which holds one condition
// group; only a message of more groups writes version 3, which holds them all.
TEST(CMessage, WrittenAsVersion2UnlessItHasMoreThanOneConditionGroup)
{
    // The record's version word follows its class name.
    const auto versionWord = [](const CMessage& msg)
    {
        // Finds the first occurrence of the class name and takes the four bytes after its eight
        // characters, hence the 12 bytes required. They are copied with memcpy because the offset
        // need not be aligned for an integer. The answer -1 means the name or the word was not
        // found.
        CArchive out;
        out.WriteObject(&msg);
        const std::vector<std::uint8_t>& bytes = out.GetBuffer();
        const std::string strName = "CMessage";
        const auto it = std::search(bytes.begin(), bytes.end(), strName.begin(), strName.end());
        std::int32_t n = -1;
        if (it != bytes.end() && bytes.end() - it >= 12)
            std::memcpy(&n, &it[8], 4);
        return n;
    };
    CMessage msg;
    msg.SetCommand("SetReportEvent");
    msg.SetIntParam("Count", 0);
    EXPECT_EQ(versionWord(msg), 2);
    msg.AddIntReportCondition("Count", ">=", 5);
    msg.AddIntReportCondition("Count", "<", 9);
    // What counts is the number of names watched, not of conditions: two conditions on "Count"
    // form one group and still fit version 2.
    EXPECT_EQ(versionWord(msg), 2);
    auto pOne = RoundTrip(msg);
    ASSERT_TRUE(pOne);
    EXPECT_EQ(AllConditions(*pOne).size(), 2u);

    msg.AddIntReportCondition("Power", "==", 1);
    EXPECT_EQ(versionWord(msg), 3);
    auto pTwo = RoundTrip(msg);
    ASSERT_TRUE(pTwo);
    const Pairs read = AllConditions(*pTwo);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].first, "Power");

    // A record newer than the one of every group is refused, naming both versions.
    CArchive out;
    out.WriteObject(&msg);
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    const std::string strName = "CMessage";
    const auto it = std::search(bytes.begin(), bytes.end(), strName.begin(), strName.end());
    ASSERT_NE(it, bytes.end());
    // Overwrites the low byte of the version word, which is stored lowest byte first, turning 3
    // into 4 and leaving the rest of the record intact.
    it[8] = 4;
    CArchive in(bytes);
    try
    {
        delete in.ReadObject(RUNTIME_CLASS(CMessage));
        ADD_FAILURE() << "a version 4 record was read";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_NE(std::string(e.what()).find(
                      "a CMessage record of version 4; this program reads up to version 3."),
                  std::string::npos)
            << e.what();
    }
    LeaveLoadedToTest(in); // the refused record's half-read objects
}

TEST(CMessage, ReadConditionWatchesTheParameterOfItsName)
{
    CMessage msg;
    msg.SetIntParam("Power", 0);
    msg.AddIntReportCondition("Power", "==", 1);
    msg.AddIntReportCondition("Count", "==", 1); // no parameter of this name

    auto pRead = RoundTrip(msg);
    // After reading, the condition watches the parameter object itself, so a fetch writes straight
    // into the parameter, as the check on GetIntParam below shows.
    EXPECT_EQ(pRead->FindWatched("Power"), pRead->FindParam("Power"));
    ASSERT_NE(pRead->FindWatched("Count"), nullptr); // an empty value of its own
    EXPECT_EQ(pRead->FindWatched("Count")->GetType(), "");

    int bAllTrue = 1, bReport = 0;
    pRead->EvaluateReportConditions(bAllTrue, bReport);
    EXPECT_EQ(bAllTrue, 0); // Power 0, Count not fetched yet

    CValueElement el;
    el.m_aValues = {{"Power", 1}, {"Count", 1}};
    pRead->FetchWatchedValues(&el);
    EXPECT_EQ(pRead->GetIntParam("Power"), 1); // the parameter itself was rewritten
    pRead->EvaluateReportConditions(bAllTrue, bReport);
    EXPECT_EQ(bAllTrue, 1);

    // Replacing or removing that parameter leaves no condition pointing at a freed value.
    pRead->SetVariableParam("Power");
    EXPECT_EQ(pRead->FindWatched("Power"), pRead->FindParam("Power"));
    pRead->RemoveParam("Power");
    // With the parameter gone the condition must still have a value to fetch into. The element
    // delivers 1 for both names, so both conditions hold again.
    pRead->FetchWatchedValues(&el);
    pRead->EvaluateReportConditions(bAllTrue, bReport);
    EXPECT_EQ(bAllTrue, 1);
}

namespace
{
// Puts nWord in the place of the version word that starts the record aRecord inside aBytes.
void RewordRecord(std::vector<std::uint8_t>& aBytes, const std::vector<std::uint8_t>& aRecord,
                  std::int32_t nWord)
{
    // Looks for the record's exact bytes and patches the first match in place, so aRecord must
    // have been serialized from the same object that went into aBytes. The word is written lowest
    // byte first.
    auto it = std::search(aBytes.begin(), aBytes.end(), aRecord.begin(), aRecord.end());
    ASSERT_NE(it, aBytes.end());
    for (int i = 0; i < 4; ++i)
        it[i] = static_cast<std::uint8_t>(nWord >> (8 * i));
}
} // namespace

TEST(CMessage, ParametersAndConditionsOfAnyVersionWordReadAlike)
{
    // A kept subscription whose parameter and condition records carry another version word
    // reads as the one layout these records have.
    for (const std::int32_t nWord : {0, 2, 9})
    {
        SCOPED_TRACE(nWord);
        CMessage msg;
        msg.SetCommand("SetReportEvent");
        msg.SetStringParam("Destination", "Rack 7");
        msg.AddIntReportCondition("Count", ">=", 5);

        // Serialized on its own, a parameter yields the same bytes it has inside the message's
        // record, beginning with its version word. That makes the buffer usable as a search
        // pattern; the same goes for the condition below.
        CArchive param;
        msg.FindParam("Destination")->Serialize(param);
        CArchive condition;
        MessagePos pos = msg.GetFirstConditionPosition();
        std::string_view strName;
        CMessageReportCondition* pCondition = nullptr;
        msg.GetNextCondition(pos, strName, pCondition);
        ASSERT_NE(pCondition, nullptr);
        pCondition->Serialize(condition);

        CArchive out;
        out.WriteObject(&msg);
        std::vector<std::uint8_t> aBytes = out.GetBuffer();
        RewordRecord(aBytes, param.GetBuffer(), nWord);
        RewordRecord(aBytes, condition.GetBuffer(), nWord);
        CArchive in(aBytes);
        std::unique_ptr<CMessage> pRead;
        ASSERT_NO_THROW(
            pRead.reset(static_cast<CMessage*>(in.ReadObject(RUNTIME_CLASS(CMessage)))));
        // No bytes left over means the changed word did not make the reader expect a longer or
        // shorter record.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(pRead->GetStringParam("Destination"), "Rack 7");
        const Pairs read = AllConditions(*pRead);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].first, "Count");
        EXPECT_EQ(read[0].second->GetOperator(), ">=");
        EXPECT_EQ(read[0].second->GetValue().GetInt(), 5);

        CValueElement el;
        el.m_aValues = {{"Count", 6}};
        pRead->FetchWatchedValues(&el);
        int bAllTrue = 0, bReport = 0;
        pRead->EvaluateReportConditions(bAllTrue, bReport);
        EXPECT_EQ(bAllTrue, 1);
    }
}

TEST(CMessage, OldRecordWithOneGroupAndPendingConditions)
{
    // A version-2 record as the older writer made it: the count counts three conditions, the
    // iteration state holds a pending condition, and only the first group is stored, whose
    // second condition refers back to the pending one.
    CMessageReportCondition c1, c2, c3;
    for (auto* p : {&c1, &c2})
    {
        p->SetParamName("Power");
        p->SetOperator("==");
        CMessageParam v;
        v.SetBool(1);
        p->SetValue(v);
    }
    c3.SetParamName("Count");
    c3.SetOperator(">");
    CArchive out;
    // Version 2, three zero words, then the announced count of three conditions, of which only two
    // are stored.
    out << std::int32_t(2) << std::int32_t(0) << std::int32_t(0) << std::int32_t(0)
        << std::int32_t(3);
    for (const char* psz : {"Power", "O", "S", "", "Cmd", "Ev", ""})
        out << std::string(psz);
    out << std::int32_t(1);
    out.WriteObject(&c2); // pending
    out << std::int32_t(1) << std::string("Power");
    CMessageParam power;
    power.SetBool(0);
    power.Serialize(out);
    // Two watched names follow, then a group count of 2 with just the "Power" group and its two
    // conditions behind it. A reader that trusted the group count would run on into the bytes
    // after the record.
    out << std::int32_t(2) << std::string("Power") << std::string("Count");
    out << std::int32_t(2) << std::string("Power") << std::int32_t(2);
    out.WriteObject(&c1);
    out.WriteObject(&c2); // back-reference to the pending object
    out.WriteCount(0);
    out.WriteObject(&c3); // an object after the record: not part of it

    CArchive in(out.GetBuffer());
    CMessage msg;
    // The fields were written without a class name in front, so the record is read with Serialize
    // directly, not with ReadObject.
    msg.Serialize(in);
    EXPECT_EQ(msg.GetConditionCount(), 2); // the conditions actually read
    const Pairs a = AllConditions(msg);
    ASSERT_EQ(a.size(), 2u);
    // The back-reference has to resolve to the pending object, giving a second condition distinct
    // from c1.
    EXPECT_NE(a[0].second, a[1].second);
    EXPECT_EQ(msg.FindWatched("Power"), msg.FindParam("Power"));
    EXPECT_EQ(msg.GetCommand(), "Cmd");
    // Succeeds only if the message stopped reading exactly at the end of its record.
    std::unique_ptr<CObject> pAfter(in.ReadObject(RUNTIME_CLASS(CMessageReportCondition)));
    EXPECT_NE(pAfter, nullptr);

    // Its text form now reads back completely.
    CMessage again;
    EXPECT_EQ(again.FromText(msg.ToText()), 1);
    EXPECT_EQ(AllConditions(again).size(), 2u);
}

TEST(CMessage, DamagedCountsAreRefused)
{
    struct
    {
        // The record ends right after these two counts, so a negative count, or a huge one with no
        // data behind it, must end in an exception rather than in a large allocation or a long
        // loop.
        int nPending, nParams;
    } const aCases[] = {{-1, 0}, {0x7FFFFFFF, 0}, {0, 0x40000000}, {0, -5}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nParams);
        CArchive out;
        out << std::int32_t(3) << std::int32_t(0) << std::int32_t(0) << std::int32_t(0)
            << std::int32_t(0);
        for (int i = 0; i < 7; ++i)
            out << std::string();
        out << std::int32_t(c.nPending) << std::int32_t(c.nParams);
        CArchive in(out.GetBuffer());
        CMessage msg;
        EXPECT_THROW(msg.Serialize(in), CArchiveException);
    }
}

TEST(CMessage, AConditionNamedByTwoMessagesIsRefused)
{
    // A damaged file names the condition of the first message again in the second, once as one
    // of its groups' conditions and once (an older record) as a pending condition: the second
    // message is refused, and each condition is freed once, by the message that holds it.
    for (const bool bPending : {false, true})
    {
        SCOPED_TRACE(bPending);
        CMessage first;
        first.SetCommand("SetReportEvent");
        first.AddIntReportCondition("Count", ">=", 5);
        MessagePos pos = first.GetFirstConditionPosition();
        std::string_view strName;
        CMessageReportCondition* pShared = nullptr;
        first.GetNextCondition(pos, strName, pShared);
        ASSERT_NE(pShared, nullptr);

        // Both messages go into one archive, because only there does writing pShared again produce
        // a reference in place of a second copy.
        CArchive out;
        out.WriteObject(&first);
        out << std::int32_t(bPending ? 2 : 3) << std::int32_t(0) << std::int32_t(0)
            << std::int32_t(0) << std::int32_t(1);
        for (int i = 0; i < 7; ++i)
            out << std::string();
        out << std::int32_t(bPending ? 1 : 0);
        if (bPending)
            out.WriteObject(pShared); // a reference back to the first message's condition
        out << std::int32_t(0) << std::int32_t(0); // no parameters, no watched names
        if (bPending)
            out << std::int32_t(0);
        else
        {
            // One group, "Count", with one condition: the shape of a valid version 3 record except
            // that the condition already belongs to the first message.
            out << std::int32_t(1) << std::string("Count") << std::int32_t(1);
            out.WriteObject(pShared);
        }
        out.WriteCount(0);

        CArchive in(out.GetBuffer());
        // The first message must be read first, from the same archive, so that the later reference
        // finds an object that already has an owner.
        std::unique_ptr<CMessage> pFirst(
            static_cast<CMessage*>(in.ReadObject(RUNTIME_CLASS(CMessage))));
        ASSERT_NE(pFirst, nullptr);
        CMessage second;
        EXPECT_THROW(second.Serialize(in), CArchiveException);
        // The refused message must not keep the shared condition, or both destructors would free
        // it; the first message still holds it.
        EXPECT_EQ(second.GetConditionCount(), 0);
        EXPECT_EQ(AllConditions(*pFirst).size(), 1u);
    }
}
