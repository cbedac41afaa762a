/*
 * Compares the kernel's log text builders, word tables and time log helpers with exact strings, so
 * that a changed blank, comma or word order in a log line shows up as a failure. Most cases are
 * table rows that pair a builder call with its expected text. The element case needs a
 * CTestElementAccess alive while the builders run, because they receive nothing but an element
 * pointer. The time log case draws its number, message and manager name from a small worker class
 * defined next to it.
 */
#include "KernelTestContext.h"
#include "kernel/LogText.h"

#include <functional>
#include <gtest/gtest.h>

// The words are looked up by number, so their positions matter as much as their spelling. A word
// inserted before index 12 would move SYSTEM_MSG and the later entries checked here, and those
// lines would fail.
TEST(LogText, TablesHoldTheTraceWords)
{
    EXPECT_STREQ(LogSeverityText[0], "I,");
    EXPECT_STREQ(LogSeverityText[1], "E,");
    EXPECT_STREQ(LogSeverityText[3], "S,");
    EXPECT_STREQ(LogSeverityText[4], "U,");
    EXPECT_STREQ(LogKindText[0], "CREATE,");
    EXPECT_STREQ(LogKindText[12], "SYSTEM_MSG,");
    EXPECT_STREQ(LogKindText[24], "QUV_CHUTE_FULL_RESET,");
    EXPECT_STREQ(LogKindText[27], "DARORIZIRERUVUDE_LOG,");
    EXPECT_STREQ(LogKindText[35], "STATE_CHANGE,");
    EXPECT_STREQ(LogKindText[49], "UNKNOWN_LOG,");
    // Walks the whole kind table, not just the positions checked above, so a new word without its
    // trailing comma fails and is printed. An entry must not be empty, because back() needs at
    // least one character.
    for (const char* psz : LogKindText)
        EXPECT_EQ(std::string(psz).back(), ',') << psz;
}

// The comparison is byte for byte, with leading and trailing blanks and spelling included, so a
// builder and its row have to change together. Some builders join their arguments with nothing in
// between: ID "7" and name "N" give "7N", and pallet "P" with "S" gives "PS".
TEST(LogText, BuildersGiveTheirExactTexts)
{
    // Location numbers are padded with zeros to at least two characters: 1 becomes "01", 0 becomes
    // "00", 123 stays as it is and -1 already fills two, which gives "R-123-00--1". Flags count as
    // set for nonzero values, not just for 1: power -2 reads "On" and redo result 5 reads "Redo
    // Element", while 0 gives "Off" and "Redo Fail Element". Empty fields keep their comma when
    // joined, as in "a,,c".
    struct
    {
        // A callable instead of a finished string lets builders with different parameter lists
        // share one table, and the builder runs only when the loop reaches its row.
        std::function<std::string()> build;
        const char* pszText;
    } const aCases[] = {
        {[] { return LogTextReceiveJobRequest("JM"); }, "receive JobRequest from JM."},
        {[] { return LogTextArrivedAtHere("B1"); }, "B1 arrived at here."},
        {[] { return LogTextPickedUp("P1"); }, " Picked Up P1"},
        {[] { return LogTextPickedUpAtLocation("P1", "RACK", 1, 2, 3); },
         " Picked Up P1,RACK-01-02-03"},
        {[] { return LogTextPickedUpAtLocation("P1", "R", 123, 0, -1); },
         " Picked Up P1,R-123-00--1"},
        {[] { return LogTextSendRequestLoad("C"); }, " Send Reqest Load Message to C."},
        {[] { return LogTextReportEventFinish(7, "X"); },
         " Report Event Finish Branch Branch Status 7X"},
        {[] { return LogTextDeviceError(); }, " Device Error. "},
        {[] { return LogTextDelivered("B"); }, "B is delivered."},
        {[] { return LogTextPutDown("L"); }, " Put down L"},
        {[] { return LogTextAddedToElementList("E"); }, "E added to element list."},
        {[] { return LogTextNotAddElement("E"); }, "E Not Add Element. "},
        {[] { return LogTextInvalidLocation("A"); }, "Invalid Location ,A"},
        {[] { return LogTextDeletedFromElementList("E"); }, "E deleted from element list."},
        {[] { return LogTextDeletedBy("W"); }, " Deleted by W."},
        {[] { return LogTextWorkListMessageDeleted(); }, " : WorkList Message Deleted. "},
        {[] { return LogTextCommandError("GO"); }, "Command error [GO]."},
        {[] { return LogTextPalletIdError("P", "S"); },
         " ERROR PalletID P S arrived at here. But not Picking."},
        {[] { return LogTextNotSpecified("F"); }, "F is not specified."},
        {[] { return LogTextNotSpecifiedOnly(); }, " is not specified."},
        {[] { return LogTextOpenError(); }, " Open Error. "},
        {[] { return LogTextNotFileOpen("a.dat"); }, " Error : a.dat Not File Open. "},
        {[] { return LogTextDataSizeError(); },
         " ERROR! Data Size at Get Date From Syukka Information. "},
        {[] { return LogTextDataFormatError("f", "d"); }, " Data Format Error. File [f] Data [d]"},
        {[] { return LogTextTimeFormatError("f", "d"); }, " Time Format Error. File f Data d"},
        {[] { return LogTextDeviceReset(); }, " This Device Reset. "},
        {[] { return LogTextDeviceResetName("N"); }, " This Device Reset N."},
        {[] { return LogTextRequestManLoad("N"); }, " Request Man Load From Device N"},
        {[] { return LogTextReportReturnOf("N"); }, " Report Return of N."},
        {[] { return LogTextParameter("N", "V"); }, "N Parameter : V."},
        {[] { return LogTextDepalEndWarning(3, 4); },
         "WARNING Depal End. But Depallet Count 3 Depallet counter 4"},
        {[] { return LogTextAreaBatchStart(2, "B7", 9); },
         " Area = 2 Batch = B7 Start. ShootCount 9"},
        {[] { return LogTextCraneDestinationReset(1, 2, 3); },
         " CraneBankDestination 1 CraneBayDestination 2 CraneLevekDestination 3 Reset "},
        {[] { return LogTextControlPower(0, 5); }, "Control Num = 5, All Device Power = Off."},
        {[] { return LogTextControlPower(-2, 5); }, "Control Num = 5, All Device Power = On."},
        {[] { return LogTextStart("Crane"); }, " Crane Start."},
        {[] { return LogTextStop("Crane"); }, " Crane Stop."},
        {[] { return LogTextReturnHome("Crane"); }, " Crane Return Home."},
        {[] { return LogTextJoin4("a", "b", "c", "d"); }, "a,b,c,d"},
        {[] { return LogTextJoin3("a", "", "c"); }, "a,,c"},
        {[] { return LogTextCopy(" x "); }, " x "},
        {[] { return LogTextLoaded("N"); }, "N Loaded. "},
        {[] { return LogTextUnknown("N"); }, " Unknown N."},
        {[] { return LogTextAssignId("7"); }, " Assign ID 7."},
        {[] { return LogTextAssignIdTo("7", "N"); }, " Assign ID 7N."},
        {[] { return LogTextAddPallet("N", "P", "S"); }, "N AddPallet : PS."},
        {[] { return LogTextPalletError(); }, " Pallet Error. "},
        {[] { return LogTextUndefinedParameter("N"); }, " Undefined Parameter N."},
        {[] { return LogTextUnsetParameter("N"); }, " Unset Parameter N."},
        {[] { return LogTextUnknownParameter("N"); }, " Unknown Parameter N."},
        {[] { return LogTextLoadZaikoError("N"); }, "N LoadZaiko Error. "},
        {[] { return LogTextFinishedBatchNo("B"); }, " Finished Batch No B."},
        {[] { return LogTextFinishedBatchNoOf("B", "1", "3"); }, " Finished Batch No B ( 1 / 3 ) "},
        {[] { return LogTextAutoDropFailed("N"); }, " AutoDrop Failed  Deleted :N."},
        {[] { return LogTextStartOf("N"); }, " Start N."},
        {[] { return LogTextStartThree("a", "b", "c"); }, " Start a b c"},
        {[] { return LogTextNotCreate(); }, " Not Create. "},
        {[] { return LogTextBatchFinished("B"); }, " Batch B Finished. "},
        {[] { return LogTextProcessError("N"); }, "N Process Error. "},
        {[] { return LogTextError("t"); }, " Error! t."},
        {[] { return LogTextEntryFrom("N"); }, " : Entry From N."},
        {[] { return LogTextNoLinearTrack(); }, " No Linear Track. "},
        {[] { return LogTextShippingError(); }, "Shipping Error. "},
        {[] { return LogTextWithPeriod("t"); }, "t."},
        {[] { return LogTextUndoElement("N", "MOVE", 1); }, " Undo Element : N MOVE."},
        {[] { return LogTextUndoElement("N", "MOVE", 0); }, " Undo Fail Element : N MOVE."},
        {[] { return LogTextRedoElement("N", "MOVE", 5); }, " Redo Element : N MOVE."},
        {[] { return LogTextRedoElement("N", "MOVE", 0); }, " Redo Fail Element : N MOVE."},
        {[] { return LogTextPalletLocationError("N", "t"); }, "N : PalletLocation ERROR! t"},
        {[] { return LogTextQuvToKariokiArea("B", 2, 3); },
         " (QUV to Karioki Area) Batch B Plan 2 Cage 3"},
        {[] { return LogTextFileError(); }, " File Error "},
        {[] { return LogTextIllegalFormatAtLine(12, "a.csv"); },
         " Illegal format at line 12 in a.csv"},
        {[] { return LogTextDeviceNotFound("f", "d", "3"); },
         " Device not found.  file f Device Name d Line no 3"},
        {[] { return LogTextPickupPalletError(); }, " CTobrelPallet::PickupPallet() ERROR! "},
        {[] { return LogTextLocationChanged("L", "a", "b"); }, " NLocation changed to L ( a , b )"},
        {[] { return LogTextAddLoadMessageTo("N"); }, " Add Load Message to N."},
        {[] { return LogTextAddDeliverMessageTo("N"); }, " Add Deliver Message to N."},
        {[] { return LogTextAddUnloadMessageTo("N"); }, " Add Unload Message to N."},
        {[] { return LogTextAddPickupMessageTo("N"); }, " Add Pickup Message to N."},
        {[] { return LogTextAddAskPickupMessageTo("N"); }, " Add Ask Pickup Message to N."},
        {[] { return LogTextAddAskLoadMessageTo("N"); }, " Add Ask Load Message to N."},
        {[] { return LogTextAddAskUnloadMessageTo("N"); }, " Add Ask Unload Message to N."},
        {[] { return LogTextAddCommandPosMessageTo("N"); }, " Add Command Pos Message to N."},
        // Outside text is never a format: a '%' passes through unchanged.
        {[] { return LogTextAreaBatchStart(1, "%s%n", 2); },
         " Area = 1 Batch = %s%n Start. ShootCount 2"},
    };
    // A mismatch prints both texts, which is enough to find the row, so no trace is added here.
    for (const auto& c : aCases)
        EXPECT_EQ(c.build(), c.pszText);
}

// The builders take only the element, so the name and bar code they print must come through the
// element access in force at the time of the call.
TEST(LogText, ElementBuildersPutNameBeforeBarCode)
{
    // Has to be constructed before the first builder call. Its destructor puts the earlier access
    // back at the end of the test, so later tests are not affected.
    CTestElementAccess access;
    // The order is name, then bar code. The selected flag is left out and keeps its default of 0.
    STestElement box{"BOX_100001", "4901234"};
    // The pointer really addresses an STestElement. It may only be handed to code that reads
    // elements through the access object; using it directly as a CGLElement would read the wrong
    // layout.
    CGLElement* p = CTestElementAccess::AsElement(box);
    EXPECT_EQ(LogTextArrivedWithBarcode(p), "BOX_100001 arrived at here. Barcode is 4901234.");
    EXPECT_EQ(LogTextDeliveredWithBarcode(p), "BOX_100001 is delivered. Barcode is 4901234.");
    EXPECT_EQ(LogTextInsertWithBarcode(p), "BOX_100001 Insert. Barcode is 4901234.");
}

// The suffix has 14 characters, counting its leading underscore. A word that consists of the
// suffix alone matches, "WITH_TIME_LOG" with its 13 characters does not, and neither does the
// empty word, so a check that counts back from the end has to cope with words shorter than the
// suffix.
TEST(LogText, TimeLogSuffixIsExactAndCaseSensitive)
{
    struct
    {
        const char* pszWord;
        bool bTimeLog;
    } const aCases[] = {
        {"LOAD_WITH_TIME_LOG", true},
        {"PICKUP_BY_BARCODE_WITH_TIME_LOG", true},
        {"_WITH_TIME_LOG", true},
        {"load_with_time_log", false},
        {"_WITH_TIME_LOG_X", false},
        {"WITH_TIME_LOG", false},
        {"", false},
    };
    // Prints the word on failure, since the two bool values alone would not tell which row went
    // wrong.
    for (const auto& c : aCases)
        EXPECT_EQ(HasTimeLogSuffix(c.pszWord), c.bTimeLog) << c.pszWord;
}

// The append helpers take two log lines at once and decide for each line separately, by whether it
// already holds text.
TEST(LogText, AppendedFieldsGoOnlyToLogsAlreadyStarted)
{
    // An empty string means a line that was not started. str1 must therefore stay empty, without
    // even a leading comma, while str2 grows.
    std::string str1, str2 = "X";
    AppendLogFields2(str1, str2, "a", "b");
    EXPECT_EQ(str1, "");
    EXPECT_EQ(str2, "X,a,b");

    // With text in it, str1 takes fields from now on. The skipped "a" and "b" are not made up for,
    // which is why the two lines end differently.
    str1 = "L";
    AppendLogField(str1, str2, "c");
    AppendLogFields5(str1, str2, "1", "2", "3", "4", "5");
    EXPECT_EQ(str1, "L,c,1,2,3,4,5");
    EXPECT_EQ(str2, "X,a,b,c,1,2,3,4,5");
}

namespace
{
// Plays the part of the worker that the line builders question for their leading fields. It
// ignores the message, so the test can pass nullptr for it.
class CTestWorker : public CTimeLogWorker
{
public:
    std::string GetTimeLogArg(const CMessage*, const char* pszName) const override
    {
        // Names other than "LogNum" are all answered with the message text, "LogMes" among them.
        return std::string(pszName) == "LogNum" ? m_strNum : m_strMes;
    }
    std::string GetTimeLogManagerName() const override { return "JM1"; }
    // Both start empty, so a new worker has no log number until a test sets one.
    std::string m_strNum, m_strMes;
};
} // namespace

// The log number acts as a switch: without it the builders leave the caller's string alone. With
// it they write number, message, manager name and then the given fields.
TEST(LogText, TimeLogLineNeedsALogNumber)
{
    CTestWorker worker;
    worker.m_strMes = "picked";
    // Starts with some text so that an untouched line can be told from a cleared one.
    std::string strLine = "old";
    BuildTimeLogLine3(worker, nullptr, strLine, "a", "b", "c");
    EXPECT_EQ(strLine, "old"); // LogNum empty: unchanged even with LogMes set

    worker.m_strNum = "17";
    // The line is replaced, not extended: "old" is gone here, and the next call in turn drops
    // "DEV".
    BuildTimeLogLine1(worker, nullptr, strLine, "DEV");
    EXPECT_EQ(strLine, "17,picked,JM1,DEV");
    BuildTimeLogLine5(worker, nullptr, strLine, "1", "2", "3", "4", "5");
    EXPECT_EQ(strLine, "17,picked,JM1,1,2,3,4,5");
}
