// The crane's text commands, its named values and its event reports. Messages follow the
// program's one ownership rule (kernel/Message.h): whatever is handed to ExecuteCommand is kept
// (a subscription, a queued job), handed on (an answer goes to the partner, who owns it) or
// deleted here.
#include "devices/cranes/GLCrane.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/MessageValues.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"

#include <memory>
#include <string>
#include <string_view>

#include "platform/Safeguards.h"

namespace
{
bool IsReportEvent(std::string_view str)
{
    return str == "FinishStoring" || str == "FinishShippingToExit1" ||
           str == "FinishShippingToExit2" || str == "FinishShippingToIOSection";
}

bool HasSubscription(const std::vector<CMessage*>& list, const std::string& strEvent)
{
    for (const CMessage* p : list)
        if (p->GetEventName() == strEvent)
            return true;
    return false;
}

} // namespace

float* CGLCrane::EditedBandValue(int nAxis, int nValue)
{
    if (m_nEditProfileIndex < 0)
        return nullptr;
    std::vector<float>& a = ProfileArray(nAxis, 0, nValue);
    const auto i = static_cast<std::size_t>(m_nEditProfileIndex);
    return i < a.size() ? &a[i] : nullptr;
}

void CGLCrane::ExecuteCommand(CMessage* pMessage)
{
    ExecuteCommandAt(pMessage, 0);
}

void CGLCrane::ExecuteCommandAt(CMessage* pRaw, int nDepth)
{
    if (pRaw == nullptr)
        return;
    const std::string strCommand = pRaw->GetCommand();
    if (strCommand == "AddToWorkList")
    {
        ReceiveTransportInstruction(pRaw); // queued: the crane keeps it
        return;
    }
    std::unique_ptr<CMessage> pMessage(pRaw);
    if (strCommand == "ResetMessage")
    {
        // The reset message itself is freed with the subscriptions, as every handed-in
        // message the crane does not keep.
        DeleteMessages(nullptr, m_UpdateList, false);
        DeleteMessages(nullptr, m_ReportList, false);
        return;
    }
    CElementDocServices* pDoc = m_pDocument;
    auto makeLoad = [&](bool bPallet) { return MakeCommandLoad(pDoc, bPallet, *pMessage); };
    if (strCommand == "AddBox" || strCommand == "AddPallet")
    {
        // A refused pallet leaves as a refused box does: it would otherwise stand loose in the
        // model.
        if (CGLElement* p = makeLoad(strCommand == "AddPallet"); p != nullptr && !AddBox(p))
            pDoc->RemoveElementLater(p); // the platform is taken
    }
    else if (strCommand == "AddPalletToRack1" || strCommand == "AddPalletToRack2")
    {
        CGLElement* p = makeLoad(true);
        // A pallet the rack refuses would stand loose in the model: it leaves again.
        if (p != nullptr &&
            !(strCommand == "AddPalletToRack1" ? AddRackPallet1(p) : AddRackPallet2(p)))
            pDoc->RemoveElementLater(p);
    }
    else if (strCommand == "ClearPalletFromRack")
        ClearRack();
    else if (strCommand == "GetValue")
        AnswerGetValue(pMessage.release());
    else if (strCommand == "SetValue")
        AnswerSetValue(pMessage.release());
    else if (strCommand == "CommandList")
        RunCommandList(*pMessage, nDepth,
                       [this](CMessage* pSub, int nSubDepth)
                       { ExecuteCommandAt(pSub, nSubDepth); });
    else if (strCommand == "SetReportEvent" || strCommand == "SetUpdateEvent")
    {
        const bool bReport = strCommand == "SetReportEvent";
        const std::string& strEvent = pMessage->GetEventName();
        if (bReport ? !IsReportEvent(strEvent) : strEvent != "AddToWorkList")
        {
            AnswerError(pMessage.release(),
                        bReport ? "Unknown Report Event" : "Unknown Update Event");
            return;
        }
        std::vector<CMessage*>& list = bReport ? m_ReportList : m_UpdateList;
        // One subscriber per event: a second subscription is not stored (and freed here).
        if (!HasSubscription(list, strEvent))
            list.push_back(pMessage.release());
    }
    else if (strCommand == "ExecUpdateEvent")
    {
        // The work leaves the pending map; the executed map keeps the last answer of each work
        // as its text.
        const std::string strWork = pMessage->GetStringParam("WorkID");
        WorkIdMap().erase(strWork);
        WorkIdMap2()[strWork] = pMessage->ToText();
    }
    else
        AnswerError(pMessage.release(), "Unknown Command");
}

void CGLCrane::AnswerError(CMessage* pMessage, const std::string& strError)
{
    SendErrorAnswer(pMessage, strError, strError, m_strName, GetNeighbourMap());
}

void CGLCrane::AnswerGetValue(CMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    AnswerRackGetValue(
        pMessage, [this] { return GetFreeRoom(nullptr, nullptr); },
        [this](std::string_view strName, CMessageParam& param)
        { return GetListedValue(strName, param); },
        m_WorkList, m_WorkList2, m_strName, GetNeighbourMap());
}

void CGLCrane::AnswerSetValue(CMessage* pRaw)
{
    std::unique_ptr<CMessage> pMessage(pRaw);
    if (pMessage == nullptr)
        return;
    bool bError = false;
    std::vector<std::string> applied;
    MessagePos pos = pMessage->GetFirstParamPosition();
    while (pos)
    {
        std::string strName;
        CMessageParam* p = nullptr;
        pMessage->GetNextParam(pos, strName, p);
        if (p == nullptr)
            continue;
        if (SetListedValue(strName, *p) != nullptr)
            applied.push_back(strName);
        else
        {
            // Unknown names stay in the message, marked, and the others still apply.
            p->SetString("UnknownParameter");
            bError = true;
        }
    }
    for (const std::string& strName : applied)
        pMessage->RemoveParam(strName);
    if (bError)
        DeliverAnswer(pMessage.release(), "ERROR(SetValue)", m_strName, GetNeighbourMap());
}

bool CGLCrane::SendReportEvent(const char* pszEvent, CGLElement* pLoad)
{
    bool bSent = false;
    // Index walk: a subscriber that answers may subscribe again and grow the list.
    for (std::size_t i = 0; i < m_ReportList.size(); ++i)
        if (m_ReportList[i]->GetEventName() == pszEvent)
        {
            ReportEvent(*m_ReportList[i], pszEvent, pLoad);
            bSent = true;
        }
    return bSent;
}

void CGLCrane::ReportEvent(const CMessage& subscription, const char* /*pszEvent*/,
                           CGLElement* pLoad)
{
    // The subscription stays with the crane; the subscriber gets (and owns) a filled copy.
    SendEventReport(subscription, pLoad, m_strName, GetNeighbourMap());
}
