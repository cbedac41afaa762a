// Command files (includes, comments, directives) and job data files of the job manager, its
// parameter and connection-name directives, and its connection text.
#include "data/LabelRecords.h"
#include "devices/RegisterAllClasses.h"
#include "elements/ElementProperty.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "tests/control/jobs/JobManagerTestKit.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Holds the files of one test in a folder of their own. The folder and all in it go when the
// object goes out of scope, so a path from Write is good only as long as its CTempFolder lives.
class CTempFolder
{
public:
    CTempFolder()
    {
        // The process id keeps test programs that run at the same time apart, and the counter
        // keeps the folders of one process apart. The first folder of process 4711 is
        // jobmanager_4711_1, the next one jobmanager_4711_2.
        m_path = std::filesystem::temp_directory_path() /
                 ("jobmanager_" + std::to_string(::getpid()) + "_" + std::to_string(++s_nNext));
        std::filesystem::create_directories(m_path);
    }
    ~CTempFolder()
    {
        // The overload with an error code reports a failed removal there instead of throwing; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Puts the text in the folder under the given name and answers the full path. A second call
    // with the same name replaces the earlier content.
    std::string Write(const std::string& strName, const std::string& strText) const
    {
        const std::string strPath = (m_path / strName).string();
        // Binary mode keeps each CR LF and lone LF as the test wrote it, which the line-end cases
        // depend on. The stream is a temporary, so the file is closed and complete before the path
        // is handed back.
        std::ofstream(strPath, std::ios::binary) << strText;
        return strPath;
    }

private:
    std::filesystem::path m_path;
    // Shared by all folders of the process and raised before use, so numbering starts at 1 and no
    // number comes twice.
    static inline int s_nNext = 0;
};

// Builds the expected message from the resource text with this number and one string argument, so
// the tests follow the resource wording instead of repeating it.
std::string Message(unsigned nId, const std::string& strArg)
{
    return qtext::Format(LoadResourceString(nId).c_str(), strArg.c_str());
}
} // namespace

TEST(CGLJobManagerFiles, IncludesReadInPlaceAndACycleFailsKeepingEarlierLines)
{
    CScopedMessageRecorder messages;
    CTempFolder dir;
    // The commands column is what list 1 holds after the read, also when the read fails. In the
    // cycle A gives WAIT,1 and B gives WAIT,2; then B's include of A fails and neither WAIT,8 nor
    // WAIT,9 is reached. Including B twice in a row is no cycle, because the first reading of B
    // has ended when the second begins.
    struct
    {
        const char* pszName;
        std::vector<std::pair<const char*, const char*>> files; // name, text
        bool bOk;
        std::vector<std::string> commands;
    } const aCases[] = {
        {"cycle",
         {{"A.dat", "WAIT,1\r\nINCLUDE,B.dat\r\nWAIT,9\r\n"},
          {"B.dat", "WAIT,2\r\nINCLUDE,A.dat\r\nWAIT,8\r\n"}},
         false,
         {"WAIT,1", "WAIT,2"}},
        {"twice",
         {{"A.dat", "INCLUDE,B.dat\r\nINCLUDE,B.dat\r\n"}, {"B.dat", "WAIT,2\r\n"}},
         true,
         {"WAIT,2", "WAIT,2"}},
        {"lower case", {{"A.dat", "WAIT,1\r\ninclude,B.dat\r\n"}}, false, {"WAIT,1"}},
        {"comment in the include",
         {{"A.dat", "INCLUDE,B.dat //c\r\n"}, {"B.dat", "WAIT,2\r\n"}},
         false,
         {}},
        {"no line end", {{"A.dat", "WAIT,1\r\nWAIT,23"}}, true, {"WAIT,1", "WAIT,23"}},
        {"empty first field", {{"A.dat", "WAIT,1\r\n ,WAIT,2\r\nWAIT,3\r\n"}}, false, {"WAIT,1"}},
        {"byte-order marks",
         {{"A.dat", "\xEF\xBB\xBFWAIT,1\r\nINCLUDE,B.dat\r\n"},
          {"B.dat", "\xEF\xBB\xBFWAIT,2\r\n"}},
         true,
         {"WAIT,1", "WAIT,2"}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // The recorder outlives the cases, so the messages of the case before must go or the
        // counts below would include them.
        messages.Clear();
        CTraceDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        std::string strA;
        // The folder is shared by all cases, so B.dat from an earlier case is still there in those
        // that write only A.dat. The lower-case include therefore fails because of its keyword and
        // not because its file is absent.
        for (const auto& [pszName, pszText] : c.files)
        {
            const std::string strPath = dir.Write(pszName, pszText);
            // The first file written is the one the read starts from; its path is kept to find the
            // folder.
            if (strA.empty())
                strA = strPath;
        }
        // The job file and its includes are given by bare names, so the working directory has to
        // be their folder during the read. It belongs to the whole process and is put back right
        // after the read.
        const auto cwd = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(strA).parent_path());
        pManager->SetJobFileName1("A.dat");
        // EXPECT and not ASSERT: an ASSERT that failed here would leave the test before the
        // working directory is restored.
        EXPECT_EQ(pManager->ReadCommandFileInto(1), c.bOk);
        std::filesystem::current_path(cwd);
        EXPECT_EQ(*pManager->GetCommandList(1), c.commands);
        if (std::string(c.pszName) == "cycle")
        {
            EXPECT_TRUE(doc.HasTrace(5, " Error! " + Message(111, "A.dat") + "."));
            // The raw text keeps the INCLUDE lines themselves, followed by the lines of the
            // included file, while the command list holds only the commands. It ends with the
            // include that failed.
            EXPECT_EQ(pManager->GetCommandText(1),
                      "WAIT,1\r\nINCLUDE,B.dat\r\nWAIT,2\r\nINCLUDE,A.dat\r\n");
        }
        if (std::string(c.pszName) == "empty first field")
        {
            // The line " ,WAIT,2" has only a blank in its first field. The read answers false
            // there and WAIT,3 is not added, yet nothing is traced or shown.
            EXPECT_TRUE(doc.m_Traces.empty()) << "ends the read without a word";
            EXPECT_EQ(messages.GetCount(), 0u);
        }
        if (std::string(c.pszName) == "lower case")
        {
            // A keyword no command has: traced and shown to the user with the line.
            const std::string strError = "Command error [include,B.dat].";
            EXPECT_TRUE(doc.HasTrace(10, strError));
            ASSERT_EQ(messages.GetCount(), 1u);
            EXPECT_EQ(messages.GetMessages()[0].m_strText, strError);
        }
        if (std::string(c.pszName) == "comment in the include")
        {
            // All that follows the comma is taken as the file name, comment included, so "B.dat
            // //c" is looked for and not found although B.dat exists.
            EXPECT_TRUE(doc.HasTrace(5, "B.dat //c is not specified."));
        }
    }
}

TEST(CGLJobManagerFiles, AnUndefinedSystemVariableIsReportedWhileTheFileIsStillRead)
{
    CScopedMessageRecorder messages;
    CTempFolder dir;
    CTraceDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    // The unknown name stands second, so the two lines after it show that the read went on past
    // the report.
    const std::vector<std::string> lines = {"WAIT,@@BFRecordData7", "WAIT,@@NoSuchName",
                                            "WAIT,@@BFRecordData", "WAIT,2"};
    std::string strText;
    for (const std::string& s : lines)
        strText += s + "\r\n";
    pManager->SetJobFileName1(dir.Write("V.dat", strText));
    pManager->LoadRunData(); // the reset-file command
    EXPECT_EQ(*pManager->GetCommandList(1), lines) << "every line stays in the list";
    const std::string strUndefined = " Undefined Parameter @@NoSuchName.";
    EXPECT_TRUE(doc.HasTrace(12, strUndefined));
    ASSERT_EQ(messages.GetCount(), 1u) << "record-data columns are not reported";
    EXPECT_EQ(messages.GetMessages()[0].m_strText, strUndefined);
}

TEST(CGLJobManagerFiles, CommentsAreKeptWithTheirPositions)
{
    CTempFolder dir;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetJobFileName2(dir.Write(
        "J.dat", "// head\r\nWAIT,1 //note\r\n   // after one\r\nWAIT,2\r\n// after two\r\n"));
    ASSERT_TRUE(pManager->ReadCommandFileInto(2));
    // The blank before the comment stays with the command, so the line reads back as written.
    EXPECT_EQ(*pManager->GetCommandList(2), (std::vector<std::string>{"WAIT,1 ", "WAIT,2"}));
    // A bare number tells how many commands come before the comment lines that follow it, and
    // lines ahead of the first number stand before every command. AFTER1 marks the comment at the
    // end of command 1's own line. The blanks in front of "// after one" are not kept.
    EXPECT_EQ(pManager->GetCommandExtraLines(2),
              (std::vector<std::string>{"// head", "AFTER1//note", "1", "// after one", "2",
                                        "// after two"}));
}

// The manager's settings by name: the element's own without the third colour, then its own
// fourteen in their order and kind; the fourth job file has no property.
TEST(CGLJobManagerFiles, TheManagersPropertiesFollowTheElementsWithoutTheThirdColour)
{
    enum Kind
    {
        TEXT,
        BOOLEAN,
        INTEGER,
        FLOOR,
    };
    // The order matters, since each entry is compared with the property at the same place in the
    // tail of the list.
    const std::pair<const char*, Kind> aOwn[] = {
        {"EmployeeCode", TEXT},
        {"JobFileName1", TEXT},
        {"JobFileName2", TEXT},
        {"JobFileName3", TEXT},
        {"JobArea", TEXT},
        {"JobType", TEXT},
        {"JobProcess", TEXT},
        {"BatchID", TEXT},
        {"WithCartMan", BOOLEAN},
        {"ManForm", INTEGER},
        {"CartForm", INTEGER},
        {"KagoType", INTEGER},
        {"ContinuousJobCount", INTEGER},
        {"Floor", FLOOR},
    };
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    CPropertyList list;
    pManager->AddClassProperties(list);
    const int nOwn = static_cast<int>(std::size(aOwn));
    // There must be more properties than the manager's own: the inherited ones come first, and the
    // index computed below would be negative in a shorter list.
    ASSERT_GT(list.GetCount(), nOwn);
    for (int i = 0; i < nOwn; ++i)
    {
        const auto& [pszName, kind] = aOwn[i];
        SCOPED_TRACE(pszName);
        // Counts from the end, so the test does not depend on how many properties are inherited.
        // With 40 in the list, the fourteen own ones would be at 26 to 39.
        const CGLElementParamProperty* p = list.GetAt(list.GetCount() - nOwn + i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetName(), pszName);
        switch (kind)
        {
        case TEXT:
            EXPECT_NE(dynamic_cast<const CGLElementParamStringProperty*>(p), nullptr);
            break;
        case BOOLEAN:
            EXPECT_NE(dynamic_cast<const CGLElementParamBoolProperty*>(p), nullptr);
            break;
        case INTEGER:
            EXPECT_NE(dynamic_cast<const CGLElementParamintProperty*>(p), nullptr);
            // The second check makes the two kinds exclusive: a floor property standing where a
            // plain integer belongs fails here even if it also passes as an integer property.
            EXPECT_EQ(dynamic_cast<const CGLElementParamFloorProperty*>(p), nullptr);
            break;
        case FLOOR:
            EXPECT_NE(dynamic_cast<const CGLElementParamFloorProperty*>(p), nullptr);
            break;
        }
    }
    // Find answers a negative index for a name that is not in the list. The check of Color2R after
    // the loop shows that the second colour is still there and that the search does find names.
    for (const char* psz : {"Color3R", "Color3G", "Color3B", "JobFileName4"})
        EXPECT_LT(list.Find(psz), 0) << psz;
    EXPECT_GE(list.Find("Color2R"), 0);
}

// A single slash is part of the command; only a double one starts its comment.
TEST(CGLJobManagerFiles, ASingleSlashStaysInTheCommandAndADoubleOneStartsItsComment)
{
    CTempFolder dir;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetJobFileName1(dir.Write("J.dat", "GOTO,A/B,C//note\r\n"));
    ASSERT_TRUE(pManager->ReadCommandFileInto(1));
    EXPECT_EQ(*pManager->GetCommandList(1), std::vector<std::string>{"GOTO,A/B,C"});
    EXPECT_EQ(pManager->GetCommandExtraLines(1), (std::vector<std::string>{"AFTER1//note", "1"}));
}

// The batch operator releasing a job manager's current batch file: another path changes
// nothing; its own empties the current file and batch and starts the next queued file with the
// parts of its name.
TEST(CGLJobManagerFiles, ReleasingTheCurrentBatchFileStartsTheNextQueuedOne)
{
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    // The name is read in parts, each a letter with digits: E002, F2, D3 and T4. The batch number
    // is taken from the first part without its letter, 002, and the kind from the third with its
    // letter, D3.
    const std::string strFirst = "/batches/E001F1D1T1.csv", strNext = "/batches/E002F2D3T4.csv";
    pManager->SetCurrentBatchFile(strFirst);
    pManager->SetCurrentBatchID("B001");
    pManager->GetBatchFileQueue() = {strNext};
    // The path given here is the queued one, which shows that waiting in the queue is not enough:
    // only the current file can be released. The refusal is a non-zero answer, and file, batch,
    // queue and start state stay as they were.
    EXPECT_NE(pManager->ReleaseBatchFile(strNext), 0);
    EXPECT_EQ(pManager->GetCurrentBatchFile(), strFirst);
    EXPECT_EQ(pManager->GetCurrentBatchID(), "B001");
    EXPECT_EQ(pManager->GetBatchFileQueue().size(), 1u);
    EXPECT_EQ(pManager->IsStarted(), 0);

    EXPECT_EQ(pManager->ReleaseBatchFile(strFirst), 0);
    // Starting the next file does not make it the current one here: file and batch id are still
    // empty afterwards, while the queue has given up its entry.
    EXPECT_EQ(pManager->GetCurrentBatchFile(), "");
    EXPECT_EQ(pManager->GetCurrentBatchID(), "");
    EXPECT_TRUE(pManager->GetBatchFileQueue().empty());
    EXPECT_EQ(pManager->IsStarted(), 1) << "the next file was started";
    EXPECT_EQ(pManager->GetBatchNoText(), "002");
    EXPECT_EQ(pManager->GetBatchKind(), "D3") << "the third part is the batch kind";
}

TEST(CGLJobManagerFiles, JobDataRecordsSplitLikeCommandLines)
{
    // A comma inside quotes does not split and the quotes are dropped. Blanks around a field go.
    // An empty field ends the record, so "a,,c" gives only "a" and the c is lost. An empty record
    // still gives one empty field, so the result has a first element in every case here.
    struct
    {
        const char* pszRecord;
        std::vector<std::string> fields;
    } const aCases[] = {
        {"a,\"b,c\",d", {"a", "b,c", "d"}},
        {"a,,c", {"a"}},
        {" a , b ", {"a", "b"}},
        {"", {""}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszRecord);
        EXPECT_EQ(CGLJobManager::SplitJobDataRecord(c.pszRecord), c.fields);
    }
}

namespace
{
// A manager that makes a job of every record, to see what the reader hands over.
class CRecordingManager : public CGLJobManager
{
public:
    // Notes the last field of the record and answers a job made with the first one. For "a,1" the
    // note is "1"; for a record without a comma the two fields are the same, so the note shows the
    // length of the whole record.
    CJobInfo* MakeJobFromRecord(CJobInfo*, const std::vector<std::string>& fields,
                                std::string&) override
    {
        m_Records.push_back(fields.empty() ? std::string() : fields.back());
        // A handler may keep label records while it reads.
        if (m_pLabelHome == nullptr)
            m_pLabelHome = new CLabelInfoOfOneHome;
        if (m_pLabelProduct == nullptr)
            m_pLabelProduct = new CLabelInfoOfOneProduct;
        return MakeJob("R", fields.front());
    }
    // Makes the state of the inherited pointers visible to the test.
    bool HasLabelRecords() const { return m_pLabelHome != nullptr || m_pLabelProduct != nullptr; }
    std::vector<std::string> m_Records;
};
} // namespace

TEST(CGLJobManagerFiles, JobDataFileQueuesWhatTheRecordsMakeAndAnswersFalse)
{
    CTempFolder dir;
    CQoremuDoc doc;
    const std::string strLong(1100, 'x');
    // The four lines end in CR LF, LF, LF and nothing at all, so one file covers the line ends and
    // the missing last one.
    const std::string strPath = dir.Write("D.csv", "a,1\r\nb,2\n" + strLong + "\nc,34");
    CGLJobManager* pBase = AddManager(doc, "BASE");
    // The plain manager makes no job of these records, so its queue stays empty. The answer is
    // false for it and for the recording manager alike, so false does not mean that nothing was
    // read.
    EXPECT_FALSE(pBase->ReadJobDataFile(strPath));
    EXPECT_TRUE(pBase->GetJobQueue().empty());
    auto* pManager = AddNamedElement<CRecordingManager>(doc, "REC");
    EXPECT_FALSE(pManager->ReadJobDataFile(strPath));
    // The records are "1", "2", 1023 times x, the remaining 77 and "34". Each made a job, so the
    // queue below has five entries too.
    ASSERT_EQ(pManager->m_Records.size(), 5u) << "a line over 1023 characters is two records";
    EXPECT_EQ(pManager->m_Records[2].size(), 1023u);
    EXPECT_EQ(pManager->m_Records[3].size(), 1100u - 1023u);
    EXPECT_EQ(pManager->m_Records[4], "34") << "the last line keeps its last character";
    EXPECT_EQ(pManager->GetJobQueue().size(), 5u);
    EXPECT_FALSE(pManager->HasLabelRecords()) << "the label records end with the reading";
    // A CR LF line end counts as one character: a line of 1022 and its end are one record.
    const std::string strCrLf = dir.Write("E.csv", "a," + std::string(1020, 'y') + "\r\nb,2\r\n");
    // The same manager reads again, so its notes are emptied first; its job queue is not and still
    // holds the five jobs.
    pManager->m_Records.clear();
    EXPECT_FALSE(pManager->ReadJobDataFile(strCrLf));
    ASSERT_EQ(pManager->m_Records.size(), 2u);
    EXPECT_EQ(pManager->m_Records[0].size(), 1020u);
    EXPECT_EQ(pManager->m_Records[1], "2");
    // A file that does not exist gives the same false as one that was read, so only the trace
    // checked below tells the two apart.
    EXPECT_FALSE(pManager->ReadJobDataFile(
        (std::filesystem::path(strPath).parent_path() / "missing.csv").string()));
    // A file that is not there is traced by the path it was asked for.
    CTraceDoc traced;
    const std::string strMissing =
        (std::filesystem::path(strPath).parent_path() / "gone.csv").string();
    EXPECT_FALSE(AddManager(traced, "T")->ReadJobDataFile(strMissing));
    EXPECT_TRUE(traced.HasTrace(5, strMissing + " is not specified."));
}

// A batch start reads its data file by the batch kind and the model's operation mode: in mode 1
// the kinds A2, B1, B2 and those beginning with D or F, in any other mode only those beginning
// with D; an empty kind keeps the kind the manager has. A file that is not there is traced, so
// the trace shows whether the start read it. The plain manager's start answers 0 either way.
TEST(CGLJobManagerFiles, ABatchStartReadsItsFileByKindAndOperationMode)
{
    // Mode 2 stands beside mode 0 to show that the wider set of kinds belongs to mode 1 alone. The
    // kind "B" without a digit shows that B1 and B2 are matched whole and not by their first
    // letter.
    struct
    {
        int nMode;
        const char* pszKind;
        bool bRead;
    } const aCases[] = {
        {1, "A2", true}, {1, "B1", true},  {1, "B2", true},  {1, "D7", true},
        {1, "F1", true}, {1, "A1", false}, {1, "C2", false}, {1, "B", false},
        {0, "D7", true}, {0, "F1", false}, {0, "A2", false}, {0, "B1", false},
        {2, "D1", true}, {2, "F4", false}, {0, "", true}, // the kept kind D9
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.nMode) + " " + c.pszKind);
        CTempFolder dir;
        // The file "x" is written only to learn the folder's path; absent.csv is never created, so
        // an attempt to read it must leave a trace.
        const std::string strMissing =
            (std::filesystem::path(dir.Write("x", "")).parent_path() / "absent.csv").string();
        CTraceDoc doc;
        doc.GetRecord().m_nDocSetting = c.nMode; // as the model file sets it
        CGLJobManager* pManager = AddManager(doc, "TM");
        // Set before the start so that the row with the empty kind has one to keep: in mode 0 that
        // start reads its file because D9 begins with D.
        pManager->SetBatchKind("D9");
        CGLElement& element = *pManager;
        // The start is sent to the element base type and has to reach the manager. It answers 0,
        // and the number and the started state are set, whether or not the file was read.
        EXPECT_EQ(element.ReceiveTextJob("4", strMissing, c.pszKind, ""), 0);
        EXPECT_EQ(doc.HasTrace(5, strMissing + " is not specified."), c.bRead);
        EXPECT_EQ(pManager->GetBatchKind(), *c.pszKind != '\0' ? c.pszKind : "D9");
        EXPECT_EQ(pManager->GetBatchNoText(), "4");
        EXPECT_EQ(pManager->IsStarted(), 1);
    }
}

TEST(CGLJobManagerFiles, ParameterDirectivesMakeRowsAndSetValueLines)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    std::vector<std::string> extra;
    // Sends one directive and answers the last message it caused, or an empty string if it was
    // taken silently. The handler must answer true even for a refused line, because true means the
    // line was a directive. The kept lines gather in one vector over all calls, which the count of
    // eight relies on.
    auto directive = [&](const std::string& strLine, int nOwner = 1)
    {
        messages.Clear();
        EXPECT_TRUE(pManager->HandleDefineParameterProperty(strLine, extra, nOwner));
        return messages.GetCount() == 0 ? std::string() : messages.GetMessages().back().m_strText;
    };
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY1,Q,x,@@ThisDeviceName"), "");
    // The name Q is taken by the row before, so this line is refused and Q keeps its value. The
    // next call shows that the second directive may not use Q either: both kinds share one set of
    // names.
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY1,Q,y,z"),
              Message(12331, "DEFINE_PARAMETER_PROPERTY1,Q,y,z"));
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY2,Q,x,1,a,b"),
              Message(12331, "DEFINE_PARAMETER_PROPERTY2,Q,x,1,a,b"));
    // Place 7 is asked of a list with only two values. The line is reported, yet a row P remains
    // and later gives the line "SET_VALUE,P," with an empty value.
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY2,P,x,7,a,b"),
              Message(12333, "DEFINE_PARAMETER_PROPERTY2,P,x,7,a,b"));
    // Places count from 1, so place 2 of a,b is b.
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY2,S,x,2,a,b", 2), "");
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY1,V,x", 3),
              Message(12330, "DEFINE_PARAMETER_PROPERTY1,V,x"));
    // A second text naming no system variable: its line fails like any line naming one.
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY1,U,x,@@NoSuchName", 3), "");
    // A single at sign is no system variable: it goes into the line as written.
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY1,A,x,@", 3), "");
    EXPECT_EQ(extra.size(), 8u) << "every directive line is kept";
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    pManager->BuildWorkerJob(pW, "", "L", 1);
    // The rows of the first directive come before those of the second, each in the order they were
    // defined, and rows owned by lists 1, 2 and 3 all take part. U gives no line because its
    // variable is unknown, though its row stays in the table.
    EXPECT_EQ(LinesOf(*pW), (std::vector<std::string>{"SET_VALUE,Q,TM", "SET_VALUE,A,@",
                                                      "SET_VALUE,P,", "SET_VALUE,S,b"}));
    // Clearing list 2 keeps the rows of the other lists.
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY1,F,x,y", 4), "");
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY1,T,x,y", 2), "");
    // The clearing needs an OK to go ahead.
    messages.SetDefaultAnswer(IDOK);
    pManager->ClearCommandList(2);
    const auto& rows = pManager->GetListParameterRows();
    // S and T belonged to list 2 and are gone; P belonged to list 1. A dropped row stays in the
    // table with its in-use mark at 0, so code that walks the rows has to look at the mark.
    EXPECT_EQ(rows[0].strName, "P");
    EXPECT_EQ(rows[1].nInUse, 0);
    std::vector<std::string> kept;
    for (const auto& row : pManager->GetParameterRows())
        if (row.nInUse)
            kept.push_back(row.strName);
    EXPECT_EQ(kept, (std::vector<std::string>{"Q", "U", "A", "F"}))
        << "lists 1, 3 and 4 keep theirs";
    // The full tables.
    for (int i = 1; i < 100; ++i)
        directive("DEFINE_PARAMETER_PROPERTY1,N" + std::to_string(i) + ",a,b");
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY1,N100,a,b"),
              qtext::Format(LoadResourceString(12332).c_str(), 100));
    // P is still in use, so these eight names fill the table of nine exactly and L9 is the first
    // one refused.
    for (int i = 1; i < 9; ++i)
        directive("DEFINE_PARAMETER_PROPERTY2,L" + std::to_string(i) + ",a,1,a,b");
    EXPECT_EQ(directive("DEFINE_PARAMETER_PROPERTY2,L9,a,1,a,b"),
              qtext::Format(LoadResourceString(12334).c_str(), 9));
}

// Each directive needs its least number of values (three, five, two): one value short is
// refused with the line in the message, the exact number is taken. Every directive line is kept.
TEST(CGLJobManagerFiles, DirectivesOfACommandFileNeedTheirLeastNumberOfValues)
{
    CScopedMessageRecorder messages;
    CTempFolder dir;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    // The lines come in pairs, first one value short and then complete. The complete line uses the
    // same name as the short one, so it would be refused as a duplicate if the short one had left
    // a row.
    const std::vector<std::string> lines = {
        "DEFINE_PARAMETER_PROPERTY1,Q,x",
        "DEFINE_PARAMETER_PROPERTY1,Q,x,y",
        "DEFINE_PARAMETER_PROPERTY2,P,x,2,a",
        "DEFINE_PARAMETER_PROPERTY2,P,x,2,a,b",
        "DEFINE_CONNECTION_NAME,@@JobRequestDeviceName",
        "DEFINE_CONNECTION_NAME,@@JobRequestDeviceName,Requester",
    };
    std::string strFile;
    for (const std::string& strLine : lines)
        strFile += strLine + "\r\n";
    strFile += "WAIT,1\r\n";
    pManager->SetJobFileName1(dir.Write("J.dat", strFile));
    // Refused directives do not stop the read: it answers true and the command after them is still
    // taken.
    ASSERT_TRUE(pManager->ReadCommandFileInto(1));
    ASSERT_EQ(messages.GetCount(), 3u);
    // The short lines stand at the even places 0, 2 and 4.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(messages.GetMessages()[i].m_strText, Message(12330, lines[2 * i]));
    EXPECT_EQ(pManager->GetCommandExtraLines(1), lines);
    EXPECT_EQ(*pManager->GetCommandList(1), std::vector<std::string>{"WAIT,1"});
    std::string strAlias;
    EXPECT_EQ(pManager->GetAttribute("JobRequestConnect", strAlias), 1);
    EXPECT_EQ(strAlias, "Requester");
    CGLInstructionListMan* pW = AddWorker(doc, pManager, "W");
    pManager->BuildWorkerJob(pW, "", "L", 1);
    const std::vector<std::string> job = LinesOf(*pW);
    // Two set-value lines and the one command of the file.
    ASSERT_EQ(job.size(), 3u);
    EXPECT_EQ(job[0], "SET_VALUE,Q,y");
    EXPECT_EQ(job[1], "SET_VALUE,P,b");
}

// The clear commands ask first; on OK they drop list n, its kept lines, raw text and the rows
// its file defined, and name its file Jobn.dat again.
TEST(CGLJobManagerFiles, TheClearCommandAsksAndThenEmptiesOnlyItsList)
{
    CScopedMessageRecorder messages;
    CTempFolder dir;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    // Lists 1 and 3 each define a row of their own, so the test can tell a clearing of list 3 from
    // one that empties everything.
    pManager->SetJobFileName1(dir.Write("A.dat", "DEFINE_PARAMETER_PROPERTY1,P,x,y\r\nWAIT,1\r\n"));
    pManager->SetJobFileName3(
        dir.Write("C.dat", "DEFINE_PARAMETER_PROPERTY1,Q,x,y\r\nWAIT,3 //c\r\n"));
    ASSERT_TRUE(pManager->ReadCommandFileInto(1));
    ASSERT_TRUE(pManager->ReadCommandFileInto(3));
    // The document command works on the selected element, so the manager has to be selected first.
    doc.SelectElement(pManager);
    // Building the model may have marked it as changed; from here on the flag shows only what the
    // command does.
    doc.SetModifiedFlag(false);
    messages.QueueAnswer(IDCANCEL);
    // The command counts as handled, and answers true, also when the user cancels.
    ASSERT_TRUE(doc.OnCreationCommand(33660));
    EXPECT_FALSE(doc.IsModified()) << "cancelled: the model is as saved";
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText,
              qtext::Format(LoadResourceString(12340).c_str(), 3));
    // The low four bits of a message box type hold its set of buttons; the mask leaves out icon
    // and default-button flags.
    EXPECT_EQ(messages.GetMessages()[0].m_nType & 0xF, static_cast<unsigned>(MB_OKCANCEL));
    EXPECT_EQ(pManager->GetCommandList(3)->size(), 1u) << "Cancel changes nothing";
    messages.QueueAnswer(IDOK);
    ASSERT_TRUE(doc.OnCreationCommand(33660));
    EXPECT_TRUE(doc.IsModified()) << "the emptied list is to be saved";
    EXPECT_TRUE(pManager->GetCommandList(3)->empty());
    EXPECT_TRUE(pManager->GetCommandExtraLines(3).empty());
    EXPECT_TRUE(pManager->GetCommandText(3).empty());
    EXPECT_EQ(pManager->GetJobFileName3(), "Job3.dat");
    const auto& rows = pManager->GetParameterRows();
    EXPECT_EQ(rows[0].strName, "P") << "list 1's row stays";
    EXPECT_EQ(rows[1].nInUse, 0);
    EXPECT_EQ(*pManager->GetCommandList(1), std::vector<std::string>{"WAIT,1"});
}

TEST(CGLJobManagerFiles, ConnectionNameDirectiveMakesOneAliasPerConnection)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    std::vector<std::string> extra;
    // The variable name turns into the connection name with its number kept: @@TargetDeviceName3
    // becomes TargetDeviceConnect3, and the alias is then read as an attribute of that name.
    EXPECT_TRUE(pManager->HandleDefineConnectionName(
        "DEFINE_CONNECTION_NAME,@@TargetDeviceName3,Picker", extra, 1));
    std::string strAlias;
    EXPECT_EQ(pManager->GetAttribute("TargetDeviceConnect3", strAlias), 1);
    EXPECT_EQ(strAlias, "Picker");
    EXPECT_EQ(messages.GetCount(), 0u);
    // A connection takes one declaration only. The second, from list 2, is still answered with
    // true as a directive, but it is reported and the map goes on naming list 1 as the owner.
    EXPECT_TRUE(pManager->HandleDefineConnectionName(
        "DEFINE_CONNECTION_NAME,@@TargetDeviceName3,Other", extra, 2));
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText,
              qtext::Format(LoadResourceString(12269).c_str(), "TM", "@@TargetDeviceName3"));
    EXPECT_EQ(pManager->GetConnectionNameMap().at("TargetDeviceConnect3"), "1");
    // Only the eight target variables and the requester variable name a connection.
    messages.Clear();
    const std::string strWrong = "DEFINE_CONNECTION_NAME,@@TargetDeviceName9,Picker";
    EXPECT_TRUE(pManager->HandleDefineConnectionName(strWrong, extra, 1));
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(
        messages.GetMessages()[0].m_strText,
        qtext::Format(LoadResourceString(12335).c_str(), strWrong.c_str(), "@@TargetDeviceName9"));
    EXPECT_EQ(pManager->GetConnectionNameMap().size(), 1u);
    // False tells the caller that the line is no connection-name directive at all, unlike a wrong
    // one, which is reported and answered with true.
    EXPECT_FALSE(pManager->HandleDefineConnectionName("WAIT,1", extra, 1));
}

TEST(CGLJobManagerFiles, ConnectionInfoBlocksNameWorkersTargetsRequestersAndHelpers)
{
    CQoremuDoc doc;
    CGLJobManager* pA = AddManager(doc, "TM_A");
    CGLJobManager* pB = AddManager(doc, "TM_B");
    AddWorker(doc, pA, "W1");
    auto* pTarget = AddNamedElement<CGroupElement>(doc, "T1");
    AddNamedConnectionPair("TargetDeviceConnect2", pA, pTarget);
    // The direction counts: the element at the start of the link is the requester, so T1 is listed
    // in the block of TM_A.
    AddNamedConnectionPair("JobRequestConnect1", pTarget, pA);
    AddNamedConnectionPair("HelpConnect", pA, pB);
    // A worker link to anything but an instruction-list worker gives no line.
    AddNamedConnectionPair("WorkerLink", pA, pTarget);
    std::string strText;
    // Adds to the text it is given, so two managers can write into one string. The help link
    // appears only in the block of TM_A, where it starts; TM_B has nothing but its name.
    pA->WriteConnectionInfo(strText);
    strText += "\n";
    pB->WriteConnectionInfo(strText);
    EXPECT_EQ(strText, "TM_A\n"
                       "    Worker : W1\n"
                       "    TargetDevice2 : T1\n"
                       "    JobRequestConnected1 : T1\n"
                       "    WorkerHelp    : TM_B\n"
                       "\n"
                       "TM_B\n");
}

// Naming a command file sets one of the four names; any other number changes nothing.
TEST(CGLJobManagerFiles, NamingACommandFileSetsOnlyListsOneToFour)
{
    CQoremuDoc doc;
    CGLJobManager* p = AddManager(doc, "TM");
    const std::vector<std::string> aDefaults = {"Job1.dat", "Job2.dat", "Job3.dat", "Job4.dat"};
    // Reads the names anew at each call, so the same comparison serves before and after a change.
    auto names = [p]
    {
        return std::vector<std::string>{p->GetJobFileName1(), p->GetJobFileName2(),
                                        p->GetJobFileName3(), p->GetJobFileName4()};
    };
    ASSERT_EQ(names(), aDefaults);
    p->CollectCommandFileNames(5, "Five.dat");
    p->CollectCommandFileNames(0, "Zero.dat");
    EXPECT_EQ(names(), aDefaults);
    p->CollectCommandFileNames(3, "Three.dat");
    EXPECT_EQ(names(), (std::vector<std::string>{"Job1.dat", "Job2.dat", "Three.dat", "Job4.dat"}));
    // A number outside 1 to 4 has no list and gives null, so a caller has to check the pointer.
    // List 4 exists although nothing was read into it.
    EXPECT_EQ(p->GetCommandList(0), nullptr);
    EXPECT_EQ(p->GetCommandList(5), nullptr);
    EXPECT_NE(p->GetCommandList(4), nullptr);
}

// A model saved by an older program: the parameter owners, the connection names of the command
// files and the help links come back as the record of that age gives them.
TEST(CGLJobManagerFiles, OlderModelRecordsRestoreOwnersConnectionNamesAndHelpLinks)
{
    CScopedMessageRecorder messages;
    // Opening a model creates its elements from their registered classes, so the registration has
    // to come before the first read.
    RegisterJobManagerClasses(CRuntimeRegistry::Global());
    CTempFolder dir;
    const std::string strList1 =
        dir.Write("Job1.dat", "DEFINE_CONNECTION_NAME,@@TargetDeviceName3,Picker\r\nWAIT,1\r\n");
    const std::string strList2 = dir.Write("Job2.dat", "DEFINE_PARAMETER_PROPERTY1,Q,x,y\r\n"
                                                       "WAIT,2\r\n");
    // The versions stand on both sides of each change: the owner is right from 26 on and comes
    // back as 1 before that; the extra help link is made up to 43 and no longer at 44; the
    // connection name is missing from 46 to 48 and known before and after.
    struct
    {
        int nVersion;
        int nOwner;       // of the row list 2 defined
        bool bAlias;      // the connection name of list 1 is known
        bool bHelpLinked; // the TargetDeviceConnect4 partner is also a helper
    } const aCases[] = {
        {25, 1, true, true},   {26, 2, true, true},  {43, 2, true, true},
        {44, 2, true, false},  {45, 2, true, false}, {46, 2, false, false},
        {48, 2, false, false}, {49, 2, true, false}, {55, 2, true, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CQoremuDoc doc;
        CGLJobManager* pManager = AddManager(doc, "TM");
        CGLJobManager* pPartner = AddManager(doc, "H");
        // The only link between the two managers. A HelpConnect found after opening was therefore
        // made by the reading of the older record.
        AddNamedConnectionPair("TargetDeviceConnect4", pManager, pPartner);
        pManager->SetJobFileName1(strList1);
        pManager->SetJobFileName2(strList2);
        ASSERT_TRUE(pManager->ReadCommandFileInto(1));
        ASSERT_TRUE(pManager->ReadCommandFileInto(2));
        ASSERT_EQ(pManager->GetConnectionNameMap().count("TargetDeviceConnect3"), 1u);
        // Set after the files are read and before the model is written, so the record is saved as
        // one of that age.
        pManager->SetRecordVersion(c.nVersion);
        CArchive out;
        doc.WriteModel(out);

        CQoremuDoc opened;
        CArchive in(out.GetBuffer());
        ASSERT_TRUE(opened.ReadModel(in));
        auto* pRead = dynamic_cast<CGLJobManager*>(opened.FindElement("TM"));
        ASSERT_NE(pRead, nullptr);
        const auto& rows = pRead->GetParameterRows();
        // Looks the row up by name, so the check does not depend on the place it has after
        // opening.
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [](const auto& row) { return row.strName == "Q"; });
        ASSERT_NE(it, rows.end());
        EXPECT_EQ(it->nOwner, c.nOwner);
        EXPECT_EQ(pRead->GetConnectionNameMap().count("TargetDeviceConnect3"), c.bAlias ? 1u : 0u);
        EXPECT_EQ(IsConnectedAs(pRead, opened.FindElement("H"), "HelpConnect"), c.bHelpLinked);
        EXPECT_EQ(*pRead->GetCommandList(2), std::vector<std::string>{"WAIT,2"});
    }
}

// The connection names the command files declare come back with a saved model; clearing one list
// (its document command) then drops the names that list declared and keeps the others.
TEST(CGLJobManagerFiles, ClearingAListDropsTheConnectionNamesItDeclaredAlsoInAModelOpenedAgain)
{
    CScopedMessageRecorder messages;
    messages.SetDefaultAnswer(IDOK);
    CTempFolder dir;
    CQoremuDoc doc;
    CGLJobManager* pManager = AddManager(doc, "TM");
    pManager->SetJobFileName1(
        dir.Write("A.dat", "DEFINE_CONNECTION_NAME,@@TargetDeviceName3,Picker\r\nWAIT,1\r\n"));
    pManager->SetJobFileName2(
        dir.Write("B.dat", "DEFINE_CONNECTION_NAME,@@JobRequestDeviceName,Asker\r\nWAIT,2\r\n"));
    ASSERT_TRUE(pManager->ReadCommandFileInto(1));
    ASSERT_TRUE(pManager->ReadCommandFileInto(2));
    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    // The same steps run on the model never saved and on the one opened again, so a difference in
    // the ownership that was saved shows up at once.
    for (CQoremuDoc* pDoc : {&doc, &opened})
    {
        SCOPED_TRACE(pDoc == &opened ? "reopened" : "unsaved");
        auto* pM = dynamic_cast<CGLJobManager*>(pDoc->FindElementByName("TM"));
        ASSERT_NE(pM, nullptr);
        // The map gives for each connection name the number of the list that declared it, as text.
        // Clearing needs this number to know which names go.
        EXPECT_EQ(pM->GetConnectionNameMap(),
                  (std::map<std::string, std::string>{{"JobRequestConnect", "2"},
                                                      {"TargetDeviceConnect3", "1"}}));
        pDoc->SelectElement(pM);
        // This command clears list 1, the owner of TargetDeviceConnect3.
        ASSERT_TRUE(pDoc->OnCreationCommand(33658));
        std::string strAlias;
        EXPECT_EQ(pM->GetAttribute("TargetDeviceConnect3", strAlias), 0);
        // ASSERT, because the text compared next is set only if the name was found.
        ASSERT_EQ(pM->GetAttribute("JobRequestConnect", strAlias), 1);
        EXPECT_EQ(strAlias, "Asker");
        EXPECT_EQ(pM->GetConnectionNameMap(),
                  (std::map<std::string, std::string>{{"JobRequestConnect", "2"}}));
    }
}
