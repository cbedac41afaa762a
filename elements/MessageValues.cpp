/*
 * Carries values between the named parameters of messages and the properties of elements, and
 * turns text lines into messages and messages into answers. A message's own parameters decide what
 * is read or set: the helpers walk them and match each name. Answers reuse the asker's message,
 * which is readdressed and passed to the partner named by its origin, or deleted if there is none.
 * Code that changes the parameter set during such a job waits until the walk is over. Parsing
 * depends on a signature table installed beforehand.
 */
#include "elements/MessageValues.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TextLine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/types.h>

#include "platform/Safeguards.h"

namespace
{
// Not owned: whoever installs a table keeps it alive until it is replaced or removed. While this
// is null, no line can be parsed.
CCommandSignatureTable* g_pSignatures = nullptr;

// A message file is one command line per message a device sends, some thousand at most.
constexpr std::uint64_t kMaxMessageFileBytes = std::uint64_t{16} << 20;

// Values in messages are written with a decimal point whatever the user's locale.
double ToNumber(const CMessageParam& param)
{
    return qtext::Atof(param.GetString());
}

int ToInteger(const CMessageParam& param)
{
    return qtext::Atoi(param.GetString());
}

// Without an element, or with one outside a document, the text is dropped silently, so callers
// need not check first.
void Trace(CGLElement* pElement, int nSeverity, int nKind, const std::string& strText)
{
    if (pElement && pElement->m_pDocument)
        pElement->m_pDocument->TraceEvent(strText, nSeverity, nKind, pElement);
}
} // namespace

// The previous table is handed back so that a temporary installer can put it back afterwards.
CCommandSignatureTable* SetCommandSignatureTable(CCommandSignatureTable* pTable)
{
    CCommandSignatureTable* pOld = g_pSignatures;
    g_pSignatures = pTable;
    return pOld;
}

std::string CommandTextOfMessage(const CMessage& message)
{
    return g_pSignatures != nullptr ? g_pSignatures->CommandText(message) : std::string();
}

// Sets both type and value of param, whatever type it had before. For an unknown name or a null
// element it answers false and leaves param as it came.
bool GetAttributeParam(const std::string& strName, CGLElement* e, CMessageParam& param)
{
    if (e == nullptr)
        return false;
    auto setFloat = [&](float f)
    {
        param.SetType(CMessageParam::TYPE_FLOAT);
        param.SetFloat(f);
    };
    auto setInt = [&](int n)
    {
        param.SetType(CMessageParam::TYPE_INTEGER);
        param.SetInt(n);
    };
    auto setText = [&](const std::string& s)
    {
        param.SetType(CMessageParam::TYPE_STRING);
        param.SetString(s);
    };
    if (strName == "BoxLength")
        setFloat(e->GetLength());
    else if (strName == "BoxHeight")
        setFloat(e->GetHeight());
    else if (strName == "BoxWidth")
        setFloat(e->GetWidth());
    else if (strName == "BoxName" || strName == "PalletName")
        setText(e->GetName());
    else if (strName == "Red")
        setFloat(e->GetColor1R());
    else if (strName == "Green")
        setFloat(e->GetColor1G());
    else if (strName == "Blue")
        setFloat(e->GetColor1B());
    else if (strName == "BarCode")
        setText(e->GetBarCode());
    else if (strName == "Bank")
        setInt(e->GetBank());
    else if (strName == "Bay")
        setInt(e->GetBay());
    else if (strName == "Level")
        setInt(e->GetLevel());
    else if (strName == "Form")
        setInt(e->GetForm());
    else if (strName == "Destination")
        setText(e->GetDestination());
    else if (strName == "EntrySpace")
        setFloat(e->GetFreeRoom(nullptr, nullptr));
    else
        return false;
    return true;
}

// Fills only parameters the message already holds and adds none. Names that GetAttributeParam does
// not know keep their value, so a message may mix attributes with other data.
void FillAttributeParams(CGLElement* pElement, CMessage& message)
{
    MessagePos pos = message.GetFirstParamPosition();
    while (pos)
    {
        std::string strName;
        CMessageParam* pParam = nullptr;
        message.GetNextParam(pos, strName, pParam);
        if (pParam)
            GetAttributeParam(strName, pElement, *pParam);
    }
}

// The result has four items in fixed order. For a null element they are still added, but without
// values, so the shape of the list stays the same.
CMessageParam* BuildPalletLocationParam(CGLElement* pElement)
{
    auto* pList = new CMessageParam;
    pList->SetType(CMessageParam::TYPE_LIST);
    for (const char* pszName : {"PalletName", "Bank", "Bay", "Level"})
    {
        auto* pItem = new CMessageParam;
        GetAttributeParam(pszName, pElement, *pItem);
        pList->AddListItem(pszName, pItem);
    }
    return pList;
}

// Parameters take effect in the message's order, and names not matched here are passed over
// without a trace. BoxName and EntrySpace, which GetAttributeParam can read, are among those
// passed over.
void ApplyAttributeMessage(CElementDocServices* pDocument, CGLElement* e, const CMessage& message)
{
    if (e == nullptr)
        return;
    MessagePos pos = message.GetFirstParamPosition();
    while (pos)
    {
        std::string strName;
        CMessageParam* pParam = nullptr;
        message.GetNextParam(pos, strName, pParam);
        if (pParam == nullptr)
            continue;
        const CMessageParam& p = *pParam;
        if (strName == "BoxLength")
            e->SetLength(static_cast<float>(ToNumber(p)));
        else if (strName == "BoxHeight")
            e->SetHeight(static_cast<float>(ToNumber(p)));
        else if (strName == "BoxWidth")
            e->SetWidth(static_cast<float>(ToNumber(p)));
        else if (strName == "Red")
            e->SetColor1R(static_cast<float>(ToNumber(p)));
        else if (strName == "Green")
            e->SetColor1G(static_cast<float>(ToNumber(p)));
        else if (strName == "Blue")
            e->SetColor1B(static_cast<float>(ToNumber(p)));
        else if (strName == "BarCode")
            e->SetBarCode(p.GetString());
        else if (strName == "Bank")
            e->SetBank(ToInteger(p));
        else if (strName == "Bay")
            e->SetBay(ToInteger(p));
        else if (strName == "Level")
            e->SetLevel(ToInteger(p));
        else if (strName == "Form")
            e->SetForm(ToInteger(p));
        else if (strName == "Destination")
            e->SetDestination(p.GetString());
        else if (strName == "Speed")
            e->SetSpeed(static_cast<float>(ToNumber(p)));
        else if (strName == "XDisplacement")
            e->SetPositionX(static_cast<float>(ToNumber(p)));
        else if (strName == "YDisplacement")
            e->SetPositionZ(static_cast<float>(ToNumber(p)));
        else if (strName == "ZDisplacement")
            e->SetPositionY(static_cast<float>(ToNumber(p)));
        else if (strName == "XRotation")
            e->SetRotationX(static_cast<float>(ToNumber(p)));
        else if (strName == "YRotation")
            e->SetRotationZ(static_cast<float>(ToNumber(p)));
        else if (strName == "ZRotation")
            e->SetRotationY(static_cast<float>(ToNumber(p)));
        else if (strName == "Command")
        {
            std::unique_ptr<CMessage> pSub = p.GetSubMessage();
            if (pSub && pSub->GetCommand() == "ClearChildElements")
            {
                // The registry is a second interface of the document object. The cast also gives
                // null for a null document, hence the test before each use.
                auto* pReg = dynamic_cast<CElementRegistryServices*>(pDocument);
                // Bounded by the list: a load that cannot be taken off ends the loop.
                for (int nGuard = e->GetWorkCount(); nGuard > 0; --nGuard)
                {
                    CGLElement* pLoad = e->PopLastWork();
                    if (pLoad == nullptr)
                        break;
                    if (pReg)
                        pReg->RemoveElement(pLoad, 0);
                }
            }
        }
        else if (strName == "AddBoxList")
        {
            auto* pReg = dynamic_cast<CElementRegistryServices*>(pDocument);
            // Boxes can only be made through the registry, and only a real list has items to walk;
            // otherwise this parameter is skipped and the next one is handled.
            if (pReg == nullptr || p.GetType() != CMessageParam::TYPE_LIST)
                continue;
            MessagePos itemPos = p.GetFirstItemPosition();
            while (itemPos)
            {
                CMessageParam* pItem = p.GetNextItem(itemPos);
                std::unique_ptr<CMessage> pSub = pItem ? pItem->GetSubMessage() : nullptr;
                if (!pSub || pSub->GetCommand() != "AddBox")
                    continue;
                // Without a Count no box is made. With Count 3, three boxes are made, each given
                // the same attributes from the sub-message.
                const int nCount = pSub->FindParam("Count") ? pSub->GetIntParam("Count") : 0;
                for (int i = 0; i < nCount; ++i)
                {
                    CGLElement* pBox = pReg->CreateBox();
                    if (pBox == nullptr)
                        break;
                    // The attributes go on before AddBox, so the element is asked to take a box
                    // that already has its final size. As the call is recursive, an AddBoxList
                    // inside the sub-message fills the new box first.
                    ApplyAttributeMessage(pDocument, pBox, *pSub);
                    if (!e->AddBox(pBox))
                    {
                        Trace(e, 3, 12, LogTextArrivedAtHere(pBox->GetName()));
                        // A refused box belongs to no element, so it is given to the registry for
                        // removal; the loop then goes on with the next one.
                        pReg->RemoveElementLater(pBox);
                    }
                }
            }
        }
    }
}

// Only parameters still of TYPE_VARIABLE count as questions; those with a concrete type are left
// alone. GetValue's answer is not looked at, so an unknown name raises no error here.
void FillVariableParams(CGLElement* pElement, CMessage& message)
{
    if (pElement == nullptr)
        return;
    MessagePos pos = message.GetFirstParamPosition();
    while (pos)
    {
        std::string strName;
        CMessageParam* pParam = nullptr;
        message.GetNextParam(pos, strName, pParam);
        if (pParam && pParam->GetType() == CMessageParam::TYPE_VARIABLE)
            pElement->GetValue(strName, *pParam);
    }
}

// With A known to the element and B unknown, the message ends up holding only B, with the text
// "UnknownParameter", and the answer is true. If both are known, neither remains and the answer is
// false.
bool ApplyValueParams(CGLElement& element, CMessage& message, bool bTypedToo)
{
    std::vector<std::string> accepted;
    bool bError = false;
    MessagePos pos = message.GetFirstParamPosition();
    while (pos)
    {
        std::string strName;
        CMessageParam* pParam = nullptr;
        message.GetNextParam(pos, strName, pParam);
        if (pParam == nullptr || (!bTypedToo && pParam->GetType() != CMessageParam::TYPE_VARIABLE))
            continue;
        if (element.SetValue(strName, *pParam))
            accepted.push_back(strName);
        else
        {
            // The type changes along with the text, so a later pass over untyped parameters takes
            // this entry for a plain string and does not try it again.
            pParam->SetType(CMessageParam::TYPE_STRING);
            pParam->SetString("UnknownParameter");
            bError = true;
        }
    }
    // Removed after the walk: the positions stay valid while it runs.
    for (const std::string& strName : accepted)
        message.RemoveParam(strName);
    return bError;
}

// False does not mean that nothing happened: when every value was accepted, the values are set and
// their parameters are already gone from the message, which the caller still has to delete.
bool ApplySetValueMessage(CGLElement* pElement, CMessage* pMessage)
{
    if (pElement == nullptr || pMessage == nullptr)
        return false;
    if (!ApplyValueParams(*pElement, *pMessage, false))
        return false;
    pMessage->SetCommand("Answer(SetValue(ERROR))");
    // The old sender must be saved in text 3 before the next line overwrites it. If "A" asks
    // element "B", the answer carries "A" in text 3 and "B" as sender.
    pMessage->SetText3(pMessage->GetSenderName());
    pMessage->SetSenderName(pElement->GetName());
    const auto& neighbours = pElement->GetNeighbourMap();
    auto it = neighbours.find(pMessage->GetOriginName());
    // A neighbour entry may exist with a null element; it counts as unknown, and the message is
    // deleted instead of being passed on.
    if (it != neighbours.end() && it->second)
        it->second->ExecuteCommand(pMessage);
    else
        delete pMessage;
    return true;
}

// The partner is looked up by the message's origin, not by its sender. In either branch the
// caller's pointer is spent on return and must not be used again.
void DeliverAnswer(CMessage* pMessage, const std::string& strCommand,
                   const std::string& strSenderName,
                   const std::map<std::string, CGLElement*>& partners)
{
    if (pMessage == nullptr)
        return;
    pMessage->SetCommand(strCommand);
    // Text 3 takes the asker's name first, since the sender is replaced right after.
    pMessage->SetText3(pMessage->GetSenderName());
    pMessage->SetSenderName(strSenderName);
    auto it = partners.find(pMessage->GetOriginName());
    if (it != partners.end() && it->second)
        it->second->ExecuteCommand(pMessage);
    else
        delete pMessage;
}

void SendErrorAnswer(CMessage* pMessage, const std::string& strError,
                     const std::string& strInformation, const std::string& strSenderName,
                     const std::map<std::string, CGLElement*>& partners)
{
    if (pMessage == nullptr)
        return;
    // The information has to go in before delivery, because DeliverAnswer gives the message away.
    // An strError of "X" arrives as the command "Error(X)".
    pMessage->SetStringParam("ErrorInfo", strInformation);
    DeliverAnswer(pMessage, "Error(" + strError + ")", strSenderName, partners);
}

// Returns a new message that the caller owns, or null after tracing the reason. The element may be
// null: the message then gets no sender and failures go untraced.
CMessage* ParseMessageLine(CGLElement* pElement, const std::string& strLine)
{
    if (g_pSignatures == nullptr)
    {
        Trace(pElement, 1, 10, LogTextCommandError(strLine));
        return nullptr;
    }
    std::string strCommand;
    std::vector<std::string> args;
    // A line that does not split (empty, or a "//" comment) leaves the command word empty, which
    // no command has: it is reported like any other unknown command.
    if (!g_pSignatures->SplitLine(strLine, strCommand, args))
    {
        Trace(pElement, 1, 10, LogTextCommandError(std::string()));
        return nullptr;
    }
    // Held by a smart pointer until the arguments are bound, so a command without a signature
    // frees the half-built message on the early return.
    auto pMessage = std::make_unique<CMessage>();
    pMessage->SetCommand(strCommand);
    if (pElement)
        pMessage->SetSenderName(pElement->GetName());
    if (!g_pSignatures->BindArgsToMessage(strCommand, args, *pMessage))
    {
        // Element scripts name the unknown command word, not the whole line as job texts do.
        Trace(pElement, 1, 10, LogTextCommandError(strCommand));
        return nullptr;
    }
    return pMessage.release();
}

// Messages are appended to list, which is not cleared first, and the caller owns each one. A line
// that cannot be parsed is traced by ParseMessageLine and skipped; the lines after it are still
// read.
void ReadMessageFile(CGLElement* pElement, const std::string& strPath, std::vector<CMessage*>& list,
                     bool bReportMissing)
{
    // Only a regular file within the limit is read; a pipe or a device is refused unopened.
    const std::string strNative = qpath::ToNativePath(strPath);
    std::string strReason;
    // An empty path is never passed to the open call. The smart pointer closes the file on every
    // way out and does not call fclose for a null file.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        strPath.empty() ? nullptr
                        : qpath::OpenRegularFile(strNative, kMaxMessageFileBytes, &strReason),
        &std::fclose);
    if (file == nullptr)
    {
        // A file that is there but too large is no missing file: the trace says which and why.
        std::error_code ec;
        // A file over the limit is traced even if the caller did not ask for missing files to be
        // reported. The error-code overloads keep a failing file query from throwing.
        if (!strPath.empty() && std::filesystem::is_regular_file(strNative, ec) &&
            std::filesystem::file_size(strNative, ec) > kMaxMessageFileBytes)
            Trace(pElement, 1, 5, strReason);
        else if (bReportMissing)
            Trace(pElement, 1, 5, LogTextNotSpecified(strPath));
        return;
    }
    CFileLineReader reader(file.get());
    bool bFirst = true, bUtf8 = false;
    std::string strLine;
    for (;;)
    {
        if (!reader.Read(strLine))
        {
            // The messages read before the failure stay; the trace says that the file was cut.
            if (reader.Failed())
                Trace(pElement, 1, 7,
                      qtext::Format("%s file read error occurred.", strPath.c_str()));
            break;
        }
        // Each line keeps at most the documented number of bytes, so an over-long line can
        // neither overrun a buffer nor split into commands; the cut is made in the file's bytes.
        if (strLine.size() > MESSAGE_LINE_LIMIT)
            strLine.resize(MESSAGE_LINE_LIMIT);
        // The file's text is code page 932, or UTF-8 when it begins with a byte-order mark.
        if (bFirst)
        {
            // The mark can only stand at the very start, so only the first line is tested, and the
            // result decides the decoding of all later lines. It is cut off, or it would become
            // part of the first command word. The length limit was applied before, so a first line
            // with the mark keeps at most 1019 - 3 = 1016 bytes of text.
            bFirst = false;
            bUtf8 = strLine.compare(0, 3, "\xEF\xBB\xBF") == 0;
            if (bUtf8)
                strLine.erase(0, 3);
        }
        if (CMessage* p =
                ParseMessageLine(pElement, bUtf8 ? Utf8FromFile(strLine) : Cp932ToUtf8(strLine)))
            list.push_back(p);
    }
}

// Appends one "name : value" text for each settable value that the element can also read back; a
// name for which GetValue answers false is left out.
void ListSetValueTexts(CGLElement* pElement, std::vector<std::string>& texts)
{
    if (pElement == nullptr)
        return;
    std::vector<std::string> names;
    pElement->GetSetValueList(names);
    // Entries are "name,type" pairs; a list may also come as one comma-separated text.
    std::vector<std::string> flat;
    // Both forms end up as one flat sequence: the single entry "A,int,B,float" gives the fields A,
    // int, B, float, just as the two entries "A,int" and "B,float" do.
    for (const std::string& s : names)
    {
        std::size_t nStart = 0;
        for (;;)
        {
            const std::size_t n = s.find(',', nStart);
            flat.push_back(
                s.substr(nStart, n == std::string::npos ? std::string::npos : n - nStart));
            if (n == std::string::npos)
                break;
            nStart = n + 1;
        }
    }
    // Names stand at even places and types at odd ones; the type is not used. Testing i + 1 drops
    // a last name without a type and also holds for an empty sequence, where size() - 1 would wrap
    // around.
    for (std::size_t i = 0; i + 1 < flat.size(); i += 2)
    {
        CMessageParam param;
        // Marked as untyped, the same way a question arrives in FillVariableParams, so GetValue
        // sees the form it is given there.
        param.SetType(CMessageParam::TYPE_VARIABLE);
        if (pElement->GetValue(flat[i], param))
            texts.push_back(flat[i] + " : " + param.GetString());
    }
}

void TraceSetValues(CGLElement* pElement)
{
    if (pElement == nullptr)
        return;
    std::vector<std::string> texts;
    ListSetValueTexts(pElement, texts);
    // May be null; then the texts are collected but nothing is traced.
    auto* pReg = RegistryOf(pElement);
    for (const std::string& s : texts)
        if (pReg)
            pReg->TraceText(3, 14, "DOCUMENT_CLASS", pElement->GetName() + " " + s);
}

// ---- The command answers of devices that hold racks of pallets ----

CMessageParam* BuildPalletListParam(const CElementList& pallets)
{
    // An empty rack still gives a parameter of list type, with no items. All items share the name
    // "Pallet", so only their order tells them apart.
    auto* pList = new CMessageParam;
    pList->SetType(CMessageParam::TYPE_LIST);
    for (CGLElement* p : pallets)
        pList->AddListItem("Pallet", BuildPalletLocationParam(p));
    return pList;
}

// The new load is only created and given its attributes; placing it is left to the caller. Null
// also comes back when the document creates none.
CGLElement* MakeCommandLoad(CElementDocServices* pDocument, bool bPallet, const CMessage& message)
{
    if (pDocument == nullptr)
        return nullptr;
    CGLElement* p = bPallet ? pDocument->CreatePallet() : pDocument->CreateBox();
    if (p != nullptr)
        ApplyAttributeMessage(pDocument, p, message);
    return p;
}

// The limit works only if run passes its depth on when it calls this function again. Starting at
// 0, the first sub-messages run at depth 1; a list met at depth 15 still runs its items at 16, and
// a list found there is ignored. The walk reads message until its end, so run must not free the
// message that holds the list.
void RunCommandList(const CMessage& message, int nDepth,
                    const std::function<void(CMessage*, int)>& run)
{
    const CMessageParam* pList = message.FindParam("CommandList");
    if (pList == nullptr || nDepth >= MAX_COMMAND_LIST_DEPTH)
        return;
    MessagePos pos = pList->GetFirstItemPosition();
    while (pos)
    {
        const CMessageParam* pItem = pList->GetNextItem(pos);
        // An item without a sub-message is skipped. The release hands over ownership, so run must
        // delete the message or pass it on.
        if (std::unique_ptr<CMessage> pSub = pItem ? pItem->GetSubMessage() : nullptr)
            run(pSub.release(), nDepth + 1);
    }
}

// pMessage must not be null. The order of the tests sets who answers: EntrySpace never reaches
// listed, while listed comes before the rack names, so a device can answer those itself.
void AnswerRackGetValue(CMessage* pMessage, const std::function<float()>& entrySpace,
                        const std::function<bool(std::string_view, CMessageParam&)>& listed,
                        const CElementList& rack1, const CElementList& rack2,
                        const std::string& strSenderName,
                        const std::map<std::string, CGLElement*>& partners, bool bAppendToList)
{
    // Names of the lists to set after the walk; null means not asked for. They point to literals
    // rather than to the walked names, so they do not depend on the message's storage.
    const char* aListNames[2] = {nullptr, nullptr};
    // Items added to a list the asker sent, after the ones it holds; any other parameter of the
    // name is replaced by the list once the walk is over.
    auto appendTo = [](CMessageParam& list, const CElementList& pallets)
    {
        for (CGLElement* pPallet : pallets)
            list.AddListItem("Pallet", BuildPalletLocationParam(pPallet));
    };
    MessagePos pos = pMessage->GetFirstParamPosition();
    while (pos)
    {
        std::string_view strName;
        CMessageParam* p = nullptr;
        pMessage->GetNextParam(pos, strName, p);
        if (p == nullptr)
            continue;
        if (strName == "EntrySpace")
        {
            p->SetType(CMessageParam::TYPE_FLOAT);
            p->SetFloat(entrySpace());
        }
        else if (listed(strName, *p))
            continue;
        else if (strName == "PalletRack1List" || strName == "PalletRack2List")
        {
            const int i = strName == "PalletRack1List" ? 0 : 1;
            // Appending changes only the inside of this parameter, not the message's set of
            // parameters, so it can be done during the walk.
            if (bAppendToList && p->GetType() == CMessageParam::TYPE_LIST)
                appendTo(*p, i == 0 ? rack1 : rack2);
            else
                aListNames[i] = i == 0 ? "PalletRack1List" : "PalletRack2List";
        }
    }
    // The lists replace their parameters once the walk is over.
    if (aListNames[0] != nullptr)
        pMessage->SetParam(aListNames[0], BuildPalletListParam(rack1));
    if (aListNames[1] != nullptr)
        pMessage->SetParam(aListNames[1], BuildPalletListParam(rack2));
    // Must stay the last step: the message may be deleted or owned by the partner once this
    // returns.
    DeliverAnswer(pMessage, "Return(GetValue)", strSenderName, partners);
}

// The subscription itself is left unchanged, so it can serve for further events. Its parameters
// choose which load attributes are reported; without a load they go out as they were copied.
void SendEventReport(const CMessage& subscription, CGLElement* pLoad,
                     const std::string& strSenderName,
                     const std::map<std::string, CGLElement*>& partners)
{
    // Looked up before anything is built, so an event without a reachable partner costs no copy.
    auto it = partners.find(subscription.GetOriginName());
    if (it == partners.end() || it->second == nullptr)
        return;
    auto pReport = std::make_unique<CMessage>();
    // The copy comes first, so that the command and sender set afterwards replace those of the
    // subscription.
    pReport->CopyFrom(subscription);
    pReport->SetCommand("ReportEvent");
    if (pLoad != nullptr)
        FillAttributeParams(pLoad, *pReport);
    pReport->SetSenderName(strSenderName);
    it->second->ExecuteCommand(pReport.release());
}
