// Text commands, value queries and reports of the linear track system. Whatever is handed to
// ExecuteCommand belongs to the system: it is kept, passed on, answered or deleted here.
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/MessageValues.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
bool IsReportEvent(std::string_view str)
{
    return str == "FinishStoring" || str == "FinishShippingToExit1" ||
           str == "FinishShippingToExit2";
}

} // namespace

void CGLLinearTrackSystem::ExecuteCommand(CMessage* pMessage)
{
    ExecuteCommandAt(pMessage, 0);
}

void CGLLinearTrackSystem::ExecuteCommandAt(CMessage* pRaw, int nDepth)
{
    if (pRaw == nullptr)
        return;
    const std::string strCommand = pRaw->GetCommand();
    if (strCommand == "AddToWorkList")
    {
        ReceiveTransportInstruction(pRaw);
        return;
    }
    std::unique_ptr<CMessage> pMessage(pRaw);
    CElementDocServices* pDoc = m_pDocument;
    auto makeLoad = [&](bool bPallet) { return MakeCommandLoad(pDoc, bPallet, *pMessage); };
    if (strCommand == "AddBox")
    {
        // The system takes no loose loads: the box leaves again at the end of the step.
        if (CGLElement* p = makeLoad(false); p != nullptr && !AddBox(p))
            pDoc->RemoveElementLater(p);
    }
    else if (strCommand == "AddPallet")
    {
        if (CGLElement* p = makeLoad(true))
            AddBox(p); // refused: the pallet stays in the model, owned by no rack
    }
    else if (strCommand == "AddPalletToRack1" || strCommand == "AddPalletToRack2")
    {
        // A pallet the rack refuses stays in the model, owned by no rack, as with AddPallet.
        if (CGLElement* p = makeLoad(true))
        {
            if (strCommand == "AddPalletToRack1")
                AddToRack1(p);
            else
                AddToRack2(p);
        }
    }
    else if (strCommand == "ClearPalletFromRack")
        ClearRacks(0);
    else if (strCommand == "GetValue")
        AnswerGetValue(pMessage.release());
    else if (strCommand == "CommandList")
        RunCommandList(*pMessage, nDepth,
                       [this](CMessage* pSub, int nSubDepth)
                       { ExecuteCommandAt(pSub, nSubDepth); });
    else if (strCommand == "SetValue")
        AnswerSetValue(pMessage.release());
    else if (strCommand == "SetReportEvent" || strCommand == "SetUpdateEvent")
    {
        const bool bReport = strCommand == "SetReportEvent";
        const bool bKnown = bReport ? IsReportEvent(pMessage->GetEventName())
                                    : pMessage->GetText6() == "AddToWorkList";
        if (!bKnown)
        {
            const char* pszError = bReport ? "Unknown Report Event" : "Unknown Update Event";
            SendErrorAnswer(pMessage.release(), strCommand, pszError, m_strName, GetNeighbourMap());
            return;
        }
        (bReport ? m_Reports : m_Updates).push_back(pMessage.release());
    }
    else if (strCommand == "ExecUpdateEvent")
    {
        const std::string strWork = pMessage->GetStringParam("WorkID");
        WorkIdMap().erase(strWork);
        WorkIdMap2()[strWork] = pMessage->ToText();
    }
    else if (strCommand == "ResetMessage")
    {
        DeleteMessages(nullptr, m_Reports, false);
        DeleteMessages(nullptr, m_Updates, false);
    }
    else if (strCommand == "SHIPPING_FROM_RACK")
    {
        // A shipment a shuttle gave back: its work goes back to whoever sent it.
        TraceSystem(LogTextShippingError(), 1, 12);
        if (std::unique_ptr<CMessage> pWork = pMessage->GetSubMessageParam("ControlMessage"))
        {
            CMessage* p = pWork.release();
            ReturnWorkToSender(p);
        }
    }
    else
        SendErrorAnswer(pMessage.release(), strCommand, "Unknown Command", m_strName,
                        GetNeighbourMap());
}

void CGLLinearTrackSystem::AnswerGetValue(CMessage* pMessage)
{
    AnswerRackGetValue(
        pMessage, [] { return 0.0f; }, // the system takes no loose loads
        [this](std::string_view strName, CMessageParam& param)
        { return GetListedValue(strName, param); },
        m_WorkList, m_WorkList2, m_strName, GetNeighbourMap(), true);
}

void CGLLinearTrackSystem::AnswerSetValue(CMessage* pRaw)
{
    std::unique_ptr<CMessage> pMessage(pRaw);
    bool bError = false;
    std::string strUnknown;
    std::vector<const char*> aSet; // the names of the fields set, each once
    MessagePos pos = pMessage->GetFirstParamPosition();
    while (pos)
    {
        std::string strName;
        CMessageParam* p = nullptr;
        pMessage->GetNextParam(pos, strName, p);
        if (p == nullptr)
            continue;
        if (const char* pszSet = SetListedValue(strName, *p))
        {
            if (std::find(aSet.begin(), aSet.end(), pszSet) == aSet.end())
                aSet.push_back(pszSet);
        }
        else
        {
            bError = true;
            strUnknown = strName;
        }
    }
    // What was set leaves the message, so that an error answer lists only what was refused.
    for (const char* pszSet : aSet)
        pMessage->RemoveParam(pszSet);
    if (!bError)
        return;
    pMessage->SetStringParam("UnknownParameter", strUnknown);
    DeliverAnswer(pMessage.release(), "ERROR(SetValue)", m_strName, GetNeighbourMap());
}

int CGLLinearTrackSystem::ReportEvent(const std::string& strEvent, CGLElement* pLoad)
{
    int bMatched = 0;
    // Index walk: a subscriber that answers may subscribe again and grow the list.
    for (std::size_t i = 0; i < m_Reports.size(); ++i)
        if (m_Reports[i]->GetEventName() == strEvent)
        {
            SendReport(*m_Reports[i], pLoad);
            bMatched = 1;
        }
    return bMatched;
}

void CGLLinearTrackSystem::SendReport(const CMessage& subscription, CGLElement* pLoad)
{
    // The receiver takes the report over, as every message handed to a command operation.
    SendEventReport(subscription, pLoad, m_strName, GetNeighbourMap());
}
