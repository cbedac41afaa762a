#pragma once

#include <string>

class CGLElement;
class CMessage;

// Vocabulary of the simulation trace: severity prefixes, kind words and the builders of the
// texts that devices hand to the document's trace operations. Every builder is pure.

constexpr int LOG_SEVERITY_COUNT = 5;
constexpr int LOG_KIND_COUNT = 50;

// Indexed by severity: 0 information, 1 error, 3 system event (2 and 4 are unused).
extern const char* const LogSeverityText[LOG_SEVERITY_COUNT];
// Indexed by kind; every word ends with a comma, ready to start comma-separated fields.
extern const char* const LogKindText[LOG_KIND_COUNT];

std::string LogTextReceiveJobRequest(const std::string& strName);
std::string LogTextArrivedAtHere(const std::string& strName);
std::string LogTextArrivedWithBarcode(const CGLElement* pElement);
std::string LogTextPickedUp(const std::string& strLoad);
std::string LogTextPickedUpAtLocation(const std::string& strLoad, const std::string& strRack,
                                      int nBank, int nBay, int nLevel);
std::string LogTextSendRequestLoad(const std::string& strName);
std::string LogTextReportEventFinish(int nStatus, const std::string& strText);
std::string LogTextDeviceError();
std::string LogTextDelivered(const std::string& strName);
std::string LogTextDeliveredWithBarcode(const CGLElement* pElement);
std::string LogTextPutDown(const std::string& strLoad);
std::string LogTextInsertWithBarcode(const CGLElement* pElement);
std::string LogTextAddedToElementList(const std::string& strName);
std::string LogTextNotAddElement(const std::string& strName);
std::string LogTextInvalidLocation(const std::string& strText);
std::string LogTextDeletedFromElementList(const std::string& strName);
std::string LogTextDeletedBy(const std::string& strName);
std::string LogTextWorkListMessageDeleted();
std::string LogTextCommandError(const std::string& strCommand);
std::string LogTextPalletIdError(const std::string& strPallet, const std::string& strPlace);
std::string LogTextNotSpecified(const std::string& strName);
std::string LogTextNotSpecifiedOnly();
std::string LogTextOpenError();
std::string LogTextNotFileOpen(const std::string& strFile);
std::string LogTextDataSizeError();
std::string LogTextDataFormatError(const std::string& strFile, const std::string& strData);
std::string LogTextTimeFormatError(const std::string& strFile, const std::string& strData);
std::string LogTextDeviceReset();
std::string LogTextDeviceResetName(const std::string& strName);
std::string LogTextRequestManLoad(const std::string& strName);
std::string LogTextReportReturnOf(const std::string& strName);
std::string LogTextParameter(const std::string& strName, const std::string& strValue);
std::string LogTextDepalEndWarning(int nCount, int nCounter);
std::string LogTextAreaBatchStart(int nArea, const std::string& strBatch, int nCount);
std::string LogTextCraneDestinationReset(int nBank, int nBay, int nLevel);
std::string LogTextControlPower(int bOn, int nCount);
std::string LogTextStart(const std::string& strName);
std::string LogTextStop(const std::string& strName);
std::string LogTextReturnHome(const std::string& strName);
std::string LogTextJoin4(const std::string& strA, const std::string& strB, const std::string& strC,
                         const std::string& strD);
std::string LogTextJoin3(const std::string& strA, const std::string& strB, const std::string& strC);
std::string LogTextCopy(const std::string& strText);
std::string LogTextLoaded(const std::string& strName);
std::string LogTextUnknown(const std::string& strName);
std::string LogTextAssignId(const std::string& strId);
std::string LogTextAssignIdTo(const std::string& strId, const std::string& strName);
std::string LogTextAddPallet(const std::string& strName, const std::string& strPallet,
                             const std::string& strPlace);
std::string LogTextPalletError();
std::string LogTextUndefinedParameter(const std::string& strName);
std::string LogTextUnsetParameter(const std::string& strName);
std::string LogTextUnknownParameter(const std::string& strName);
std::string LogTextLoadZaikoError(const std::string& strName);
std::string LogTextFinishedBatchNo(const std::string& strBatch);
std::string LogTextFinishedBatchNoOf(const std::string& strBatch, const std::string& strDone,
                                     const std::string& strTotal);
std::string LogTextAutoDropFailed(const std::string& strName);
std::string LogTextStartOf(const std::string& strName);
std::string LogTextStartThree(const std::string& strA, const std::string& strB,
                              const std::string& strC);
std::string LogTextNotCreate();
std::string LogTextBatchFinished(const std::string& strBatch);
std::string LogTextProcessError(const std::string& strName);
std::string LogTextError(const std::string& strText);
std::string LogTextEntryFrom(const std::string& strName);
std::string LogTextNoLinearTrack();
std::string LogTextShippingError();
std::string LogTextWithPeriod(const std::string& strText);
std::string LogTextUndoElement(const std::string& strName, const std::string& strAction, int bDone);
std::string LogTextRedoElement(const std::string& strName, const std::string& strAction, int bDone);
std::string LogTextPalletLocationError(const std::string& strName, const std::string& strText);
// The batch fills a text field of the line, so it is taken as a text.
std::string LogTextQuvToKariokiArea(const std::string& strBatch, int nPlan, int nCage);
std::string LogTextFileError();
std::string LogTextIllegalFormatAtLine(int nLine, const std::string& strFile);
std::string LogTextDeviceNotFound(const std::string& strFile, const std::string& strDevice,
                                  const std::string& strLine);
std::string LogTextPickupPalletError();
std::string LogTextLocationChanged(const std::string& strName, const std::string& strA,
                                   const std::string& strB);

std::string LogTextAddLoadMessageTo(const std::string& strName);
std::string LogTextAddDeliverMessageTo(const std::string& strName);
std::string LogTextAddUnloadMessageTo(const std::string& strName);
std::string LogTextAddPickupMessageTo(const std::string& strName);
std::string LogTextAddAskPickupMessageTo(const std::string& strName);
std::string LogTextAddAskLoadMessageTo(const std::string& strName);
std::string LogTextAddAskUnloadMessageTo(const std::string& strName);
std::string LogTextAddCommandPosMessageTo(const std::string& strName);

// Time logs of the instruction-list workers ----------------------------------------------------

// True when a command word ends with "_WITH_TIME_LOG" (exact, case-sensitive).
bool HasTimeLogSuffix(const std::string& strWord);

// Appends "," and the values to each of the two accumulating log texts that is not empty.
void AppendLogField(std::string& strLog1, std::string& strLog2, const std::string& str1);
void AppendLogFields2(std::string& strLog1, std::string& strLog2, const std::string& str1,
                      const std::string& str2);
void AppendLogFields3(std::string& strLog1, std::string& strLog2, const std::string& str1,
                      const std::string& str2, const std::string& str3);
void AppendLogFields4(std::string& strLog1, std::string& strLog2, const std::string& str1,
                      const std::string& str2, const std::string& str3, const std::string& str4);
void AppendLogFields5(std::string& strLog1, std::string& strLog2, const std::string& str1,
                      const std::string& str2, const std::string& str3, const std::string& str4,
                      const std::string& str5);

// What a time-log line needs of the worker that runs the instruction line. The instruction-list
// worker sits above the kernel and implements it with its argument reader and manager name.
class CTimeLogWorker
{
public:
    virtual ~CTimeLogWorker() = default;
    // The value of a named argument of the line as text; empty when the line has none.
    virtual std::string GetTimeLogArg(const CMessage* pLine, const char* pszName) const = 0;
    // The name of the job manager that runs the worker.
    virtual std::string GetTimeLogManagerName() const = 0;
};

// Rebuilds the time-log line as LogNum,LogMes,manager[,value...] when the line's "LogNum"
// argument is not empty; otherwise the line is left as it was.
void BuildTimeLogLine1(const CTimeLogWorker& worker, const CMessage* pLine, std::string& strResult,
                       const std::string& str1);
void BuildTimeLogLine2(const CTimeLogWorker& worker, const CMessage* pLine, std::string& strResult,
                       const std::string& str1, const std::string& str2);
void BuildTimeLogLine3(const CTimeLogWorker& worker, const CMessage* pLine, std::string& strResult,
                       const std::string& str1, const std::string& str2, const std::string& str3);
void BuildTimeLogLine4(const CTimeLogWorker& worker, const CMessage* pLine, std::string& strResult,
                       const std::string& str1, const std::string& str2, const std::string& str3,
                       const std::string& str4);
void BuildTimeLogLine5(const CTimeLogWorker& worker, const CMessage* pLine, std::string& strResult,
                       const std::string& str1, const std::string& str2, const std::string& str3,
                       const std::string& str4, const std::string& str5);

// The class names of the document's elements, asked for by a worker while the document
// records. The document keeps no such record: the result is empty and callers rely on nothing
// in it.
std::string GetDocumentClassNames(const CGLElement* pElement);
