/*
 * Builds the texts that go into the simulation's log: fixed sentences with names and numbers
 * filled in, and comma-separated lines that grow field by field. The sentence functions only
 * return a new string; those that describe an element fetch its name and bar code through the
 * shared element access and fall back to empty text. The field functions change strings owned by
 * the caller, and an empty string means there that no line is being written. Time-log lines are
 * started from the arguments of an instruction line and are built only when that line gives a log
 * number. Apart from the two constant tables nothing is kept between calls.
 */
#include "kernel/LogText.h"

#include "kernel/RunContext.h"

#include <cstdio>
#include <initializer_list>

#include "platform/Safeguards.h"

// Each text brings its own trailing comma, so it can be put straight before the next column. The
// position in the table is the only link between an index and its text. With fewer texts than
// LOG_SEVERITY_COUNT the rest would be null pointers without a compile error; with more, the file
// would not compile.
const char* const LogSeverityText[LOG_SEVERITY_COUNT] = {"I,", "E,", "D,", "S,", "U,"};

// Found by position, like the severities: a text inserted in the middle shifts the index of every
// later one, so the table and the numbering behind LOG_KIND_COUNT have to change together. Here
// too the comma belongs to the text.
const char* const LogKindText[LOG_KIND_COUNT] = {
    "CREATE,",
    "ARRIVE,",
    "ADD_ELEMENT,",
    "DELETE_ELEMENT,",
    "MAN_CMD,",
    "FILE_OPEN,",
    "FILE_FORMAT,",
    "FILE_READ,",
    "CRANE_START,",
    "CRANE_STOP,",
    "CMD_UNDEFINED,",
    "RESET,",
    "SYSTEM_MSG,",
    "JOB_REQUEST,",
    "DEVICE_DATA,",
    "UNDEFINED,",
    "CRANE_GOTO,",
    "CRANE_DLVR,",
    "CRANE_PICK,",
    "BATCH_START,",
    "BATCH_END,",
    "REMOVE,",
    "REQUEST,",
    "QUV_CHUTE_FULL,",
    "QUV_CHUTE_FULL_RESET,",
    "KLV_LOG,",
    "KLV_RATE,",
    "DARORIZIRERUVUDE_LOG,",
    "DELIVER,",
    "OPERATION_RATE,",
    "GET_LOCATION,",
    "SET_LOCATION,",
    "LOCATION_ERROR,",
    "ELEVATOR_START,",
    "ELEVATOR_STOP,",
    "STATE_CHANGE,",
    "DEVICE_START,",
    "DEVICE_STOP,",
    "CAR_START,",
    "CAR_STOP,",
    "PICKUP_WORK,",
    "DELIVER_WORK,",
    "DISPATCH_JOB,",
    "INTERCEPT_JOB,",
    "ARRIVED_STATION,",
    "EXIT_STATION,",
    "WORK_LOG,",
    "AREA_LOG,",
    "WORKPROCESSOR,",
    "UNKNOWN_LOG,",
};

namespace
{
// Plain decimal without padding, so 5 gives "5" where Int02 gives "05".
std::string Int(int n)
{
    return std::to_string(n);
}

// "%02d": at least two digits, zero-padded (a sign counts towards the width).
std::string Int02(int n)
{
    // The longest 32-bit value, "-2147483648", takes 11 characters and the terminator, so 16 bytes
    // hold it. The width is a minimum and cuts nothing off: 5 gives "05", 123 gives "123" and -5
    // gives "-5".
    char sz[16];
    std::snprintf(sz, sizeof sz, "%02d", n);
    return sz;
}

// Gives an empty name when no element access is installed or the element is null, so a log text
// can still be built; LogTextArrivedWithBarcode(nullptr) returns " arrived at here. Barcode is .".
std::string ElementName(const CGLElement* pElement)
{
    const CElementAccess* pAccess = GetElementAccess();
    return pAccess && pElement ? pAccess->GetName(pElement) : std::string();
}

// Follows the same rule as ElementName: no access or no element gives an empty bar code.
std::string ElementBarCode(const CGLElement* pElement)
{
    const CElementAccess* pAccess = GetElementAccess();
    return pAccess && pElement ? pAccess->GetBarCode(pElement) : std::string();
}

// Puts a comma before each value, not between them, so the result can be attached directly to a
// line that already has content: "A" and "B" give ",A,B". An empty value still gets its comma and
// so keeps its column. The list holds pointers because a list of strings would copy each one; the
// strings pointed to must outlive the call.
std::string Joined(std::initializer_list<const std::string*> values)
{
    std::string str;
    for (const std::string* p : values)
    {
        str += ',';
        str += *p;
    }
    return str;
}

// Adds the same fields to two log lines, each judged on its own. An empty line stays empty, so
// callers can pass both without asking which is in use: with "7,Start" and "", the value "A" gives
// "7,Start,A" and "".
void AppendToBoth(std::string& strLog1, std::string& strLog2,
                  std::initializer_list<const std::string*> values)
{
    // The tail is complete before either line changes, so a value that is itself one of the two
    // lines goes in with its old content.
    const std::string strTail = Joined(values);
    if (!strLog1.empty())
        strLog1 += strTail;
    if (!strLog2.empty())
        strLog2 += strTail;
}

// Starts a time-log line as number, message, manager name and then the values: number "7", message
// "Start", manager "M1" and value "A" give "7,Start,M1,A". A missing message leaves an empty
// column, whereas a missing number means that no line is made. The result replaces the old content
// of strResult; AppendToBoth is what extends a line.
void BuildTimeLogLine(const CTimeLogWorker& worker, const CMessage* pLine, std::string& strResult,
                      std::initializer_list<const std::string*> values)
{
    const std::string strNum = worker.GetTimeLogArg(pLine, "LogNum");
    const std::string strMes = worker.GetTimeLogArg(pLine, "LogMes");
    // Without a log number strResult keeps what it held. A caller that reads an empty string as
    // "no line" must therefore pass it in empty.
    if (strNum.empty())
        return;
    // The whole right side is built before the assignment, so a value may refer to strResult
    // itself.
    strResult = strNum + "," + strMes + "," + worker.GetTimeLogManagerName() + Joined(values);
}
} // namespace

std::string LogTextReceiveJobRequest(const std::string& strName)
{
    return "receive JobRequest from " + strName + ".";
}
std::string LogTextArrivedAtHere(const std::string& strName)
{
    return strName + " arrived at here.";
}

std::string LogTextArrivedWithBarcode(const CGLElement* pElement)
{
    return ElementName(pElement) + " arrived at here. Barcode is " + ElementBarCode(pElement) + ".";
}

std::string LogTextPickedUp(const std::string& strLoad)
{
    return " Picked Up " + strLoad;
}

// Load "L1" and rack "R1" with bank 1, bay 12 and level 3 give " Picked Up L1,R1-01-12-03".
// Numbers of 100 and more come out in full and make the location longer.
std::string LogTextPickedUpAtLocation(const std::string& strLoad, const std::string& strRack,
                                      int nBank, int nBay, int nLevel)
{
    return " Picked Up " + strLoad + "," + strRack + "-" + Int02(nBank) + "-" + Int02(nBay) + "-" +
           Int02(nLevel);
}

std::string LogTextSendRequestLoad(const std::string& strName)
{
    return " Send Reqest Load Message to " + strName + ".";
}

// The text follows the status with nothing between them, so any separator has to be part of
// strText.
std::string LogTextReportEventFinish(int nStatus, const std::string& strText)
{
    return " Report Event Finish Branch Branch Status " + Int(nStatus) + strText;
}

std::string LogTextDeviceError()
{
    return " Device Error. ";
}
std::string LogTextDelivered(const std::string& strName)
{
    return strName + " is delivered.";
}

std::string LogTextDeliveredWithBarcode(const CGLElement* pElement)
{
    return ElementName(pElement) + " is delivered. Barcode is " + ElementBarCode(pElement) + ".";
}

std::string LogTextPutDown(const std::string& strLoad)
{
    return " Put down " + strLoad;
}

std::string LogTextInsertWithBarcode(const CGLElement* pElement)
{
    return ElementName(pElement) + " Insert. Barcode is " + ElementBarCode(pElement) + ".";
}

std::string LogTextAddedToElementList(const std::string& strName)
{
    return strName + " added to element list.";
}
std::string LogTextNotAddElement(const std::string& strName)
{
    return strName + " Not Add Element. ";
}
std::string LogTextInvalidLocation(const std::string& strText)
{
    return "Invalid Location ," + strText;
}
std::string LogTextDeletedFromElementList(const std::string& strName)
{
    return strName + " deleted from element list.";
}
std::string LogTextDeletedBy(const std::string& strName)
{
    return " Deleted by " + strName + ".";
}
std::string LogTextWorkListMessageDeleted()
{
    return " : WorkList Message Deleted. ";
}
std::string LogTextCommandError(const std::string& strCommand)
{
    return "Command error [" + strCommand + "].";
}

std::string LogTextPalletIdError(const std::string& strPallet, const std::string& strPlace)
{
    return " ERROR PalletID " + strPallet + " " + strPlace + " arrived at here. But not Picking.";
}

std::string LogTextNotSpecified(const std::string& strName)
{
    return strName + " is not specified.";
}
std::string LogTextNotSpecifiedOnly()
{
    return " is not specified.";
}
std::string LogTextOpenError()
{
    return " Open Error. ";
}
std::string LogTextNotFileOpen(const std::string& strFile)
{
    return " Error : " + strFile + " Not File Open. ";
}
std::string LogTextDataSizeError()
{
    return " ERROR! Data Size at Get Date From Syukka Information. ";
}

// The brackets show where the file name and the data begin and end, so empty data or spaces at its
// edges remain visible in the log.
std::string LogTextDataFormatError(const std::string& strFile, const std::string& strData)
{
    return " Data Format Error. File [" + strFile + "] Data [" + strData + "]";
}

// Unlike the data format error, this text has no brackets around its values.
std::string LogTextTimeFormatError(const std::string& strFile, const std::string& strData)
{
    return " Time Format Error. File " + strFile + " Data " + strData;
}

std::string LogTextDeviceReset()
{
    return " This Device Reset. ";
}
std::string LogTextDeviceResetName(const std::string& strName)
{
    return " This Device Reset " + strName + ".";
}
std::string LogTextRequestManLoad(const std::string& strName)
{
    return " Request Man Load From Device " + strName;
}
std::string LogTextReportReturnOf(const std::string& strName)
{
    return " Report Return of " + strName + ".";
}

std::string LogTextParameter(const std::string& strName, const std::string& strValue)
{
    return strName + " Parameter : " + strValue + ".";
}

// The count comes first and the counter second; both are plain numbers and are not compared here,
// so the caller decides when the warning applies.
std::string LogTextDepalEndWarning(int nCount, int nCounter)
{
    return "WARNING Depal End. But Depallet Count " + Int(nCount) + " Depallet counter " +
           Int(nCounter);
}

// Area 2, batch "B7" and count 30 give " Area = 2 Batch = B7 Start. ShootCount 30".
std::string LogTextAreaBatchStart(int nArea, const std::string& strBatch, int nCount)
{
    return " Area = " + Int(nArea) + " Batch = " + strBatch + " Start. ShootCount " + Int(nCount);
}

// The numbers are not padded here, unlike those in LogTextPickedUpAtLocation: bank 1 is written
// "1", not "01".
std::string LogTextCraneDestinationReset(int nBank, int nBay, int nLevel)
{
    // "Levek" is the word the trace has always carried.
    return " CraneBankDestination " + Int(nBank) + " CraneBayDestination " + Int(nBay) +
           " CraneLevekDestination " + Int(nLevel) + " Reset ";
}

// The text shows the count before the power state, the reverse of the parameter order: (0, 4)
// gives "Control Num = 4, All Device Power = Off.". Any non-zero bOn counts as on.
std::string LogTextControlPower(int bOn, int nCount)
{
    // The brackets around the choice are needed because + binds more tightly than ?:.
    return "Control Num = " + Int(nCount) + ", All Device Power = " + (bOn ? "On" : "Off") + ".";
}

std::string LogTextStart(const std::string& strName)
{
    return " " + strName + " Start.";
}
std::string LogTextStop(const std::string& strName)
{
    return " " + strName + " Stop.";
}
std::string LogTextReturnHome(const std::string& strName)
{
    return " " + strName + " Return Home.";
}

// Joins with bare commas and escapes nothing: a comma inside a value reads as one more column, and
// an empty value leaves an empty column, as in "A,,C,D".
std::string LogTextJoin4(const std::string& strA, const std::string& strB, const std::string& strC,
                         const std::string& strD)
{
    return strA + "," + strB + "," + strC + "," + strD;
}

std::string LogTextJoin3(const std::string& strA, const std::string& strB, const std::string& strC)
{
    return strA + "," + strB + "," + strC;
}

std::string LogTextCopy(const std::string& strText)
{
    return strText;
}
std::string LogTextLoaded(const std::string& strName)
{
    return strName + " Loaded. ";
}
std::string LogTextUnknown(const std::string& strName)
{
    return " Unknown " + strName + ".";
}
std::string LogTextAssignId(const std::string& strId)
{
    return " Assign ID " + strId + ".";
}

// The id and the name are joined without a space: "12" and " P1" give " Assign ID 12 P1.", so the
// separator has to come with strName.
std::string LogTextAssignIdTo(const std::string& strId, const std::string& strName)
{
    return " Assign ID " + strId + strName + ".";
}

// The place directly follows the pallet, so a separator between them has to be part of one of the
// two.
std::string LogTextAddPallet(const std::string& strName, const std::string& strPallet,
                             const std::string& strPlace)
{
    return strName + " AddPallet : " + strPallet + strPlace + ".";
}

std::string LogTextPalletError()
{
    return " Pallet Error. ";
}
std::string LogTextUndefinedParameter(const std::string& strName)
{
    return " Undefined Parameter " + strName + ".";
}
std::string LogTextUnsetParameter(const std::string& strName)
{
    return " Unset Parameter " + strName + ".";
}
std::string LogTextUnknownParameter(const std::string& strName)
{
    return " Unknown Parameter " + strName + ".";
}
std::string LogTextLoadZaikoError(const std::string& strName)
{
    return strName + " LoadZaiko Error. ";
}
std::string LogTextFinishedBatchNo(const std::string& strBatch)
{
    return " Finished Batch No " + strBatch + ".";
}

// Takes the progress as ready-made texts, not numbers: batch "B7", done "3" and total "10" give "
// Finished Batch No B7 ( 3 / 10 ) ".
std::string LogTextFinishedBatchNoOf(const std::string& strBatch, const std::string& strDone,
                                     const std::string& strTotal)
{
    return " Finished Batch No " + strBatch + " ( " + strDone + " / " + strTotal + " ) ";
}

std::string LogTextAutoDropFailed(const std::string& strName)
{
    return " AutoDrop Failed  Deleted :" + strName + ".";
}
std::string LogTextStartOf(const std::string& strName)
{
    return " Start " + strName + ".";
}

// Puts single spaces between the three parts and no full stop at the end, unlike LogTextStartOf.
std::string LogTextStartThree(const std::string& strA, const std::string& strB,
                              const std::string& strC)
{
    return " Start " + strA + " " + strB + " " + strC;
}

std::string LogTextNotCreate()
{
    return " Not Create. ";
}
std::string LogTextBatchFinished(const std::string& strBatch)
{
    return " Batch " + strBatch + " Finished. ";
}
std::string LogTextProcessError(const std::string& strName)
{
    return strName + " Process Error. ";
}
std::string LogTextError(const std::string& strText)
{
    return " Error! " + strText + ".";
}
std::string LogTextEntryFrom(const std::string& strName)
{
    return " : Entry From " + strName + ".";
}
std::string LogTextNoLinearTrack()
{
    return " No Linear Track. ";
}
std::string LogTextShippingError()
{
    return "Shipping Error. ";
}
std::string LogTextWithPeriod(const std::string& strText)
{
    return strText + ".";
}

// bDone picks only the opening words: "Belt" and "Move" give " Undo Element : Belt Move." when it
// is non-zero and " Undo Fail Element : Belt Move." when it is 0.
std::string LogTextUndoElement(const std::string& strName, const std::string& strAction, int bDone)
{
    return (bDone ? " Undo Element : " : " Undo Fail Element : ") + strName + " " + strAction + ".";
}

// The counterpart of LogTextUndoElement, with the same choice by bDone and the same layout.
std::string LogTextRedoElement(const std::string& strName, const std::string& strAction, int bDone)
{
    return (bDone ? " Redo Element : " : " Redo Fail Element : ") + strName + " " + strAction + ".";
}

std::string LogTextPalletLocationError(const std::string& strName, const std::string& strText)
{
    return strName + " : PalletLocation ERROR! " + strText;
}

// Batch "B7", plan 12 and cage 3 give " (QUV to Karioki Area) Batch B7 Plan 12 Cage 3".
std::string LogTextQuvToKariokiArea(const std::string& strBatch, int nPlan, int nCage)
{
    return " (QUV to Karioki Area) Batch " + strBatch + " Plan " + Int(nPlan) + " Cage " +
           Int(nCage);
}

std::string LogTextFileError()
{
    return " File Error ";
}

// Writes the line number as it is passed in; whether counting starts at 0 or 1 is up to the
// caller.
std::string LogTextIllegalFormatAtLine(int nLine, const std::string& strFile)
{
    return " Illegal format at line " + Int(nLine) + " in " + strFile;
}

// The line number is a text here, not an int as in LogTextIllegalFormatAtLine, and is inserted
// unchanged.
std::string LogTextDeviceNotFound(const std::string& strFile, const std::string& strDevice,
                                  const std::string& strLine)
{
    return " Device not found.  file " + strFile + " Device Name " + strDevice + " Line no " +
           strLine;
}

std::string LogTextPickupPalletError()
{
    return " CTobrelPallet::PickupPallet() ERROR! ";
}

// The name comes first and the two further values follow in brackets: "N1", "4" and "5" give "
// NLocation changed to N1 ( 4 , 5 )".
std::string LogTextLocationChanged(const std::string& strName, const std::string& strA,
                                   const std::string& strB)
{
    return " NLocation changed to " + strName + " ( " + strA + " , " + strB + " )";
}

std::string LogTextAddLoadMessageTo(const std::string& strName)
{
    return " Add Load Message to " + strName + ".";
}
std::string LogTextAddDeliverMessageTo(const std::string& strName)
{
    return " Add Deliver Message to " + strName + ".";
}
std::string LogTextAddUnloadMessageTo(const std::string& strName)
{
    return " Add Unload Message to " + strName + ".";
}
std::string LogTextAddPickupMessageTo(const std::string& strName)
{
    return " Add Pickup Message to " + strName + ".";
}
std::string LogTextAddAskPickupMessageTo(const std::string& strName)
{
    return " Add Ask Pickup Message to " + strName + ".";
}
std::string LogTextAddAskLoadMessageTo(const std::string& strName)
{
    return " Add Ask Load Message to " + strName + ".";
}
std::string LogTextAddAskUnloadMessageTo(const std::string& strName)
{
    return " Add Ask Unload Message to " + strName + ".";
}
std::string LogTextAddCommandPosMessageTo(const std::string& strName)
{
    return " Add Command Pos Message to " + strName + ".";
}

// True when the word ends in the suffix, with case taken into account; the bare suffix counts as
// well. "PICK_WITH_TIME_LOG" has 18 characters, so its last 14 are compared, from position 4.
bool HasTimeLogSuffix(const std::string& strWord)
{
    static constexpr char szSuffix[] = "_WITH_TIME_LOG";
    // sizeof counts the terminating zero of the literal, which is not part of the suffix; without
    // the -1 no ordinary word would match.
    constexpr std::size_t nLen = sizeof szSuffix - 1;
    // The length test must come first: for a shorter word the unsigned subtraction would wrap to a
    // huge position and compare would throw std::out_of_range.
    return strWord.size() >= nLen && strWord.compare(strWord.size() - nLen, nLen, szSuffix) == 0;
}

// This and its variants for more values only pack the addresses of their arguments for
// AppendToBoth. Temporaries may be passed, since they live until the call has ended and no pointer
// is kept.
void AppendLogField(std::string& strLog1, std::string& strLog2, const std::string& str1)
{
    AppendToBoth(strLog1, strLog2, {&str1});
}

void AppendLogFields2(std::string& strLog1, std::string& strLog2, const std::string& str1,
                      const std::string& str2)
{
    AppendToBoth(strLog1, strLog2, {&str1, &str2});
}

void AppendLogFields3(std::string& strLog1, std::string& strLog2, const std::string& str1,
                      const std::string& str2, const std::string& str3)
{
    AppendToBoth(strLog1, strLog2, {&str1, &str2, &str3});
}

void AppendLogFields4(std::string& strLog1, std::string& strLog2, const std::string& str1,
                      const std::string& str2, const std::string& str3, const std::string& str4)
{
    AppendToBoth(strLog1, strLog2, {&str1, &str2, &str3, &str4});
}

// The fields appear in argument order and go in as one block, so a line gains either all five
// columns or, when it is empty, none.
void AppendLogFields5(std::string& strLog1, std::string& strLog2, const std::string& str1,
                      const std::string& str2, const std::string& str3, const std::string& str4,
                      const std::string& str5)
{
    AppendToBoth(strLog1, strLog2, {&str1, &str2, &str3, &str4, &str5});
}

// This and its variants for more values pass their arguments on to BuildTimeLogLine. A line whose
// instruction has no "LogNum" leaves strResult unchanged, whatever the values are.
void BuildTimeLogLine1(const CTimeLogWorker& worker, const CMessage* pLine, std::string& strResult,
                       const std::string& str1)
{
    BuildTimeLogLine(worker, pLine, strResult, {&str1});
}

void BuildTimeLogLine2(const CTimeLogWorker& worker, const CMessage* pLine, std::string& strResult,
                       const std::string& str1, const std::string& str2)
{
    BuildTimeLogLine(worker, pLine, strResult, {&str1, &str2});
}

void BuildTimeLogLine3(const CTimeLogWorker& worker, const CMessage* pLine, std::string& strResult,
                       const std::string& str1, const std::string& str2, const std::string& str3)
{
    BuildTimeLogLine(worker, pLine, strResult, {&str1, &str2, &str3});
}

void BuildTimeLogLine4(const CTimeLogWorker& worker, const CMessage* pLine, std::string& strResult,
                       const std::string& str1, const std::string& str2, const std::string& str3,
                       const std::string& str4)
{
    BuildTimeLogLine(worker, pLine, strResult, {&str1, &str2, &str3, &str4});
}

// With five values a finished line has eight columns: number, message and manager name, then the
// values in argument order. More can be added afterwards with the AppendLogField functions, which
// skip the line if it has stayed empty.
void BuildTimeLogLine5(const CTimeLogWorker& worker, const CMessage* pLine, std::string& strResult,
                       const std::string& str1, const std::string& str2, const std::string& str3,
                       const std::string& str4, const std::string& str5)
{
    BuildTimeLogLine(worker, pLine, strResult, {&str1, &str2, &str3, &str4, &str5});
}

std::string GetDocumentClassNames(const CGLElement* pElement)
{
    return std::string();
}
