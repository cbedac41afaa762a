// The conveyor text commands and event reports, shared by the straight conveyor and the merges.
#include "devices/conveyors/ConveyerMessaging.h"

#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "elements/MessageValues.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
bool IsSubscribableEvent(const std::string& str)
{
    return str == "ArrivedBox" || str == "AddBoxToNextDevice" || str == "ConditionChange" ||
           str == "ConditionTrueChange" || str == "ConditionFalseChange";
}

bool IsConditionEvent(const std::string& str)
{
    return str == "ConditionChange" || str == "ConditionTrueChange" ||
           str == "ConditionFalseChange";
}

void FreeList(std::vector<CMessage*>& list)
{
    for (CMessage* p : list)
        delete p;
    list.clear();
}

void SerializeList(CArchive& ar, std::vector<CMessage*>& list)
{
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(list.size());
        for (CMessage* p : list)
            ar.WriteObject(p);
        return;
    }
    std::int32_t nCount = 0;
    ar >> nCount;
    if (nCount <= 0)
        return;
    ar.CheckCount(static_cast<std::uint32_t>(nCount), 2);
    for (std::int32_t i = 0; i < nCount; ++i)
    {
        CMessage* p = nullptr;
        ar >> p;
        // The conveyor deletes what it keeps: claimed, so the model's reader does not as well.
        ar.ClaimOwnership(p);
        if (p)
            list.push_back(p);
    }
}
} // namespace

void CConveyerMessaging::Execute(CMessage* pRaw)
{
    std::unique_ptr<CMessage> pMessage(pRaw); // ours from here on
    if (!pMessage)
        return;
    const std::string& strCommand = pMessage->GetCommand();
    if (strCommand == "AddBox" || strCommand == "AddPallet")
    {
        CElementDocServices* pDoc = m_Owner.GetDocument();
        if (pDoc == nullptr)
            return;
        CGLElement* pLoad = strCommand == "AddBox" ? pDoc->CreateBox() : pDoc->CreatePallet();
        if (pLoad == nullptr)
            return;
        ApplyAttributeMessage(pDoc, pLoad, *pMessage);
        pLoad->SetPlacedDevice(0);
        if (!m_Owner.AddBox(pLoad))
            pDoc->RemoveElementLater(pLoad);
        return;
    }
    if (strCommand == "GetValue")
    {
        FillVariableParams(&m_Owner, *pMessage);
        pMessage->SetCommand("Answer(GetValue)");
        pMessage->SetSenderName(m_Owner.m_strName);
        const std::string strOrigin = pMessage->GetOriginName();
        Deliver(strOrigin, std::move(pMessage));
        return;
    }
    if (strCommand == "SetValue")
    {
        if (ApplySetValueMessage(&m_Owner, pMessage.get()))
            pMessage.release(); // handed on as the error answer
        return;
    }
    if (strCommand == "SetReportEvent")
    {
        // Appended as it comes, a repeat too: of two "ArrivedBox" subscriptions the first hears.
        if (IsSubscribableEvent(pMessage->GetEventName()))
            m_Owner.m_MessageQueue.push_back(pMessage.release());
        return; // any other event word: the message is freed
    }
    if (strCommand == "ResetMessage")
    {
        Free();
        return; // the command message itself is freed as well
    }
    // An unknown command is ignored; its message is freed.
}

void CConveyerMessaging::Deliver(const std::string& strOrigin, std::unique_ptr<CMessage> pMessage)
{
    const auto& partners = m_Owner.GetNeighbourMap();
    auto it = partners.find(strOrigin);
    if (it == partners.end() || it->second == nullptr)
    {
        // Nobody to deliver to: the answer or report is dropped.
        if (CElementDocServices* pDoc = m_Owner.GetDocument(); pDoc && pDoc->IsTraceListening())
            pDoc->TraceEvent(m_Owner.m_strName + ": no message partner \"" + strOrigin + "\" for " +
                                 pMessage->GetCommand() + ".",
                             1, 10, &m_Owner);
        return;
    }
    it->second->ExecuteCommand(pMessage.release());
}

void CConveyerMessaging::Free()
{
    if (std::vector<CMessage*>* pQueue2 = m_Owner.KeptMessageQueue2())
        FreeList(*pQueue2);
    FreeList(m_Owner.m_MessageQueue);
}

void CConveyerMessaging::Serialize(CArchive& ar)
{
    SerializeList(ar, m_Owner.m_MessageQueue);
    m_Owner.RecMessageQueue2(ar.IsStoring(),
                             [&ar](std::vector<CMessage*>& list) { SerializeList(ar, list); });
}

int CConveyerMessaging::Report(const char* pszEvent, CGLElement* pLoad)
{
    std::vector<CMessage*>& subscriptions = m_Owner.m_MessageQueue;
    if (subscriptions.empty() || pszEvent == nullptr)
        return 0;
    const std::string_view event(pszEvent);
    const bool bConditionEvent = event == "ConditionChange";
    int nResult = 0;
    // Index walk: a partner that answers may subscribe again and grow the list.
    for (std::size_t i = 0; i < subscriptions.size(); ++i)
    {
        CMessage* pSub = subscriptions[i];
        const std::string& strWord = pSub->GetEventName();
        if (bConditionEvent && IsConditionEvent(strWord))
        {
            MessagePos pos = pSub->GetFirstParamPosition();
            while (pos)
            {
                std::string strName;
                CMessageParam* pParam = nullptr;
                pSub->GetNextParam(pos, strName, pParam);
                if (pParam)
                    m_Owner.GetValue(strName, *pParam);
            }
            pSub->FetchWatchedValues(&m_Owner);
            int bAllTrue = 0, bChanged = 0;
            pSub->EvaluateReportConditions(bAllTrue, bChanged);
            const bool bReport = bChanged && (strWord == "ConditionChange" ||
                                              (strWord == "ConditionTrueChange" && bAllTrue) ||
                                              (strWord == "ConditionFalseChange" && !bAllTrue));
            if (bReport)
                SendReport(*pSub, nullptr, false);
            continue;
        }
        if (event == "ArrivedBox" && strWord == event)
        {
            nResult = 1;
            SendReport(*pSub, pLoad, true);
            if (m_eArrivals == EArrivalReports::First)
                break;
        }
    }
    return nResult;
}

void CConveyerMessaging::SendReport(const CMessage& source, CGLElement* pLoad, bool bArrived)
{
    // The subscription stays with the element; the partner gets (and owns) a copy.
    auto pReport = std::make_unique<CMessage>();
    pReport->CopyFrom(source);
    if (bArrived)
    {
        if (pLoad)
            FillAttributeParams(pLoad, *pReport);
        // Without a load the partner still finds the name, empty.
        pReport->SetStringParam("ArrivedElementName",
                                pLoad != nullptr ? pLoad->GetName() : std::string());
    }
    else
    {
        FillVariableParams(&m_Owner, *pReport);
    }
    pReport->SetCommand("ReportEvent");
    pReport->SetSenderName(m_Owner.m_strName);
    Deliver(source.GetOriginName(), std::move(pReport));
}
