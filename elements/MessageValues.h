#pragma once

#include "elements/GLElement.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CElementDocServices;
class CMessage;
class CMessageParam;

// The instruction command signatures live in a higher layer; it installs its table here so
// that message lines are split and bound by the element layer as instruction lines are.
class CCommandSignatureTable
{
public:
    virtual ~CCommandSignatureTable() = default;
    // Splits a line into its command word and arguments; false for a line that holds no command
    // (blank, or a comment).
    virtual bool SplitLine(const std::string& strLine, std::string& strCommand,
                           std::vector<std::string>& args) = 0;
    // True when the command word has a signature; then the arguments are bound to the
    // message's named parameters.
    virtual bool BindArgsToMessage(const std::string& strCommand,
                                   const std::vector<std::string>& args, CMessage& message) = 0;
    // The line's text through its command word's signature; empty for an undeclared word.
    virtual std::string CommandText(const CMessage& message) = 0;
};
// Installs the table (null removes it) and returns the previous one.
CCommandSignatureTable* SetCommandSignatureTable(CCommandSignatureTable* pTable);
// The message's declared command text through the installed table; empty without one.
std::string CommandTextOfMessage(const CMessage& message);

bool GetAttributeParam(const std::string& strName, CGLElement* pElement, CMessageParam& param);
void FillAttributeParams(CGLElement* pElement, CMessage& message);
CMessageParam* BuildPalletLocationParam(CGLElement* pElement); // the caller owns it
void ApplyAttributeMessage(CElementDocServices* pDocument, CGLElement* pElement,
                           const CMessage& message);
void FillVariableParams(CGLElement* pElement, CMessage& message);
// Sets every untyped parameter (with bTypedToo every parameter) as a value of the element and
// removes it; one the element does not know stays as the text "UnknownParameter". True when
// any stayed.
bool ApplyValueParams(CGLElement& element, CMessage& message, bool bTypedToo);
// Answers true when it took the message (handed on as the error answer); false leaves it with
// the caller, who deletes it.
bool ApplySetValueMessage(CGLElement* pElement, CMessage* pMessage);
// Always takes the message: it is handed to the partner named by its origin, or deleted.
void DeliverAnswer(CMessage* pMessage, const std::string& strCommand,
                   const std::string& strSenderName,
                   const std::map<std::string, CGLElement*>& partners);
void SendErrorAnswer(CMessage* pMessage, const std::string& strError,
                     const std::string& strInformation, const std::string& strSenderName,
                     const std::map<std::string, CGLElement*>& partners);
CMessage* ParseMessageLine(CGLElement* pElement, const std::string& strLine);
void ReadMessageFile(CGLElement* pElement, const std::string& strPath, std::vector<CMessage*>& list,
                     bool bReportMissing);
void ListSetValueTexts(CGLElement* pElement, std::vector<std::string>& texts);
void TraceSetValues(CGLElement* pElement);

// Longest line a message file keeps; the rest of a longer line is dropped.
constexpr std::size_t MESSAGE_LINE_LIMIT = 1019;

// ---- The command answers of devices that hold racks of pallets ----

// One item "Pallet" per pallet of the list, each a list of its name and location; the caller owns
// it.
CMessageParam* BuildPalletListParam(const CElementList& pallets);
// The load an AddBox, AddPallet or AddPalletToRack command makes: a new pallet or box of the
// document, given the message's attributes; none without a document.
CGLElement* MakeCommandLoad(CElementDocServices* pDocument, bool bPallet, const CMessage& message);
// Nested command lists deeper than this are not run: a crafted list must not exhaust the stack.
constexpr int MAX_COMMAND_LIST_DEPTH = 16;
// Hands each sub-message of the message's "CommandList" list, in order, to run with the depth
// one deeper; run owns it. A list at MAX_COMMAND_LIST_DEPTH or deeper is not run.
void RunCommandList(const CMessage& message, int nDepth,
                    const std::function<void(CMessage*, int)>& run);
// Fills a GetValue message of a device with two rack sides and hands it back as its answer
// "Return(GetValue)" (see DeliverAnswer): EntrySpace takes the room entrySpace gives, a name the
// device's own fields answer (listed) takes its value, and PalletRack1List and PalletRack2List
// become the lists of the pallets of rack 1 and rack 2 (with bAppendToList, a list the asker
// sent keeps its items and gets the pallets after them). Other names stay as they came.
void AnswerRackGetValue(CMessage* pMessage, const std::function<float()>& entrySpace,
                        const std::function<bool(std::string_view, CMessageParam&)>& listed,
                        const CElementList& rack1, const CElementList& rack2,
                        const std::string& strSenderName,
                        const std::map<std::string, CGLElement*>& partners,
                        bool bAppendToList = false);
// The report of a subscribed event to the partner the subscription names as its origin, who
// owns it: a copy of the subscription as a ReportEvent from the sender, with the load's
// attributes; nothing when no such partner is known.
void SendEventReport(const CMessage& subscription, CGLElement* pLoad,
                     const std::string& strSenderName,
                     const std::map<std::string, CGLElement*>& partners);
