// The conveyor's commands, external values, report events and what happens when a load
// arrives. Messages follow the program's one ownership rule (kernel/Message.h): a message handed
// to ExecuteCommand belongs to the conveyor, which keeps it, hands it on, or frees it.
#include "control/BranchLogic.h"
#include "devices/conveyors/ConveyerLoadInterfaces.h"
#include "devices/conveyors/GLConveyer.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/MessageValues.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/Safeguards.h"

bool CGLConveyer::s_bTraceTexts = false;

namespace
{
bool IsSubscribableEvent(const std::string& str)
{
    return str == "ArrivedBox" || str == "AddBoxToNextDevice" || str == "ConditionChange" ||
           str == "ConditionTrueChange" || str == "ConditionFalseChange";
}
} // namespace

// ---- Commands ----

void CGLConveyer::ExecuteCommand(CMessage* pRaw)
{
    std::unique_ptr<CMessage> pMessage(pRaw); // ours from here on
    if (!pMessage)
        return;
    const std::string strCommand = pMessage->GetCommand();
    if (strCommand == "AddBox" || strCommand == "AddPallet")
    {
        CElementDocServices* pDoc = m_pDocument;
        if (pDoc == nullptr)
            return;
        CGLElement* pLoad = strCommand == "AddBox" ? pDoc->CreateBox() : pDoc->CreatePallet();
        if (pLoad == nullptr)
            return;
        ApplyAttributeMessage(m_pDocument, pLoad, *pMessage);
        pLoad->SetPlacedDevice(0);
        if (!AddBox(pLoad))
            pDoc->RemoveElementLater(pLoad);
        return;
    }
    if (strCommand == "GetValue")
    {
        FillVariableParams(this, *pMessage);
        pMessage->SetCommand("Answer(GetValue)");
        pMessage->SetSenderName(m_strName);
        const std::string strOrigin = pMessage->GetOriginName();
        DeliverToPartner(strOrigin, std::move(pMessage));
        return;
    }
    if (strCommand == "SetValue")
    {
        if (ApplySetValueMessage(this, pMessage.get()))
            pMessage.release(); // handed on as the error answer
        return;
    }
    if (strCommand == "SetReportEvent")
    {
        if (IsSubscribableEvent(pMessage->GetEventName()))
            m_MessageQueue.push_back(pMessage.release());
        return; // any other event word: the message is freed
    }
    if (strCommand == "ResetMessage")
    {
        FreeMessages();
        return; // the command message itself is freed as well
    }
    // An unknown command is ignored; its message is freed.
}

void CGLConveyer::DeliverToPartner(const std::string& strOrigin, std::unique_ptr<CMessage> pMessage)
{
    auto it = m_NeighbourMap.find(strOrigin);
    if (it == m_NeighbourMap.end() || it->second == nullptr)
    {
        // Nobody to deliver to: the answer or report is dropped.
        if (m_pDocument)
            m_pDocument->TraceEvent(m_strName + ": no message partner \"" + strOrigin + "\" for " +
                                        pMessage->GetCommand() + ".",
                                    1, 10, this);
        return;
    }
    it->second->ExecuteCommand(pMessage.release());
}

// ---- External values ----

void CGLConveyer::GetValueList(std::vector<std::string>& list)
{
    list = {"Speed,FLOAT", "Power,BOOL", "ChildHeadDest,STRING", "ChildHeadBarcode,STRING"};
}

void CGLConveyer::GetSetValueList(std::vector<std::string>& list)
{
    list = {"Speed,FLOAT",
            "EntrySpace,FLOAT",
            "Power,BOOL",
            "ChildCount,INTEGER",
            "RemainSpace,FLOAT",
            "ChildHeadDest,STRING",
            "ChildHeadBarcode,STRING"};
}

int CGLConveyer::GetValue(const std::string& strName, CMessageParam& param)
{
    if (GetClassPropertyValue(this, strName, param))
        return 1;
    if (strName == "EntrySpace")
        param.SetFloat(GetFreeRoom(nullptr, nullptr));
    else if (strName == "ChildCount")
        param.SetInt(static_cast<int>(m_WorkList.size()));
    else if (strName == "RemainSpace")
        param.SetFloat(GetRemainSpace());
    else if (strName == "ChildHeadDest")
        param.SetString(GetHeadDestination());
    else if (strName == "ChildHeadBarcode")
        param.SetString(GetHeadBarcode());
    else
        return 0;
    return 1;
}

int CGLConveyer::SetValue(const std::string& strName, CMessageParam& param)
{
    if (strName == "ChildHeadDest")
    {
        SetHeadDestination(param.GetString());
        return 1;
    }
    if (strName == "ChildHeadBarcode")
    {
        SetHeadBarcode(param.GetString());
        return 1;
    }
    return SetClassPropertyValue(this, strName, param) ? 1 : 0;
}

float CGLConveyer::GetRemainSpace()
{
    if (m_WorkList.empty())
        return m_fLength;
    CGLElement* pHead = m_WorkList.front();
    const float f = m_fLength - pHead->GetLocalX() - pHead->GetLength() / 2.0f;
    return f < 0.0f ? 0.0f : f;
}

std::string CGLConveyer::GetHeadDestination()
{
    return m_WorkList.empty() ? std::string() : m_WorkList.front()->GetDestination();
}

std::string CGLConveyer::GetHeadBarcode()
{
    return m_WorkList.empty() ? std::string() : m_WorkList.front()->GetBarCode();
}

void CGLConveyer::SetHeadDestination(const std::string& str)
{
    if (!m_WorkList.empty())
        m_WorkList.front()->SetDestination(str);
}

void CGLConveyer::SetHeadBarcode(const std::string& str)
{
    if (!m_WorkList.empty())
        m_WorkList.front()->SetBarCode(str);
}

// ---- Reports ----

int CGLConveyer::ReportEvent(const char* pszEvent, CGLElement* pLoad)
{
    if (m_MessageQueue.empty())
        return 0;
    const std::string strEvent = pszEvent ? pszEvent : "";
    const bool bConditionEvent = strEvent == "ConditionChange";
    int nResult = 0;
    // Index walk: a partner that answers may subscribe again and grow the list.
    for (std::size_t i = 0; i < m_MessageQueue.size(); ++i)
    {
        CMessage* pSub = m_MessageQueue[i];
        const std::string& strWord = pSub->GetEventName();
        if (bConditionEvent && (strWord == "ConditionChange" || strWord == "ConditionTrueChange" ||
                                strWord == "ConditionFalseChange"))
        {
            MessagePos pos = pSub->GetFirstParamPosition();
            while (pos)
            {
                std::string strName;
                CMessageParam* pParam = nullptr;
                pSub->GetNextParam(pos, strName, pParam);
                if (pParam)
                    GetValue(strName, *pParam);
            }
            pSub->FetchWatchedValues(this);
            int bAllTrue = 0, bChanged = 0;
            pSub->EvaluateReportConditions(bAllTrue, bChanged);
            const bool bReport = bChanged && (strWord == "ConditionChange" ||
                                              (strWord == "ConditionTrueChange" && bAllTrue) ||
                                              (strWord == "ConditionFalseChange" && !bAllTrue));
            if (bReport)
                SendReport(*pSub, nullptr, false);
            continue;
        }
        if (strWord == strEvent && strEvent == "ArrivedBox")
        {
            nResult = 1;
            SendReport(*pSub, pLoad, true);
            break; // only the first arrival subscription is reported
        }
    }
    return nResult;
}

void CGLConveyer::SendReport(const CMessage& source, CGLElement* pLoad, bool bArrived)
{
    // The subscription stays with the conveyor; the partner gets (and owns) a copy.
    auto pReport = std::make_unique<CMessage>();
    pReport->CopyFrom(source);
    if (bArrived)
    {
        pReport->SetCommand("ReportEvent");
        pReport->SetSenderName(m_strName);
        if (pLoad)
        {
            FillAttributeParams(pLoad, *pReport);
            pReport->SetStringParam("ArrivedElementName", pLoad->GetName());
        }
    }
    else
    {
        FillVariableParams(this, *pReport);
        pReport->SetCommand("ReportEvent");
        pReport->SetSenderName(m_strName);
    }
    DeliverToPartner(source.GetOriginName(), std::move(pReport));
}

// ---- Arrival of a load ----

void CGLConveyer::OnLoadArrived(CGLElement* pLoad)
{
    if (s_bTraceTexts && m_pDocument)
        m_pDocument->TraceEvent(pLoad->GetName() + " arrived at here. Barcode is " +
                                    pLoad->GetBarCode() + ".",
                                0, 1, this);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0); // carried
    pLoad->SetFloorField(m_nFloor);
    if (m_bInputRotation)
        pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() +
                                 m_fInputRotationAngle); // not normalised
    ReportEvent("ConditionChange", nullptr);
    if (CountDownTMCall() && !m_ConnectionList.empty())
    {
        static const std::string kConnection = "JobRequestConnect1";
        SendJobRequest(kConnection, this, pLoad, 0, m_strJobRequestGroup, true);
    }
    ReportFullLine(1);
    if (!m_IncomingConnectionList.empty())
        SignalFlowControllers1(this);
    UpdateHeadLoadInfo(pLoad);
}

bool CGLConveyer::CountDownTMCall()
{
    const bool bHit = m_nTMCallCounter == m_nTMCallCount;
    m_nTMCallCounter -= 1;
    if (m_nTMCallCounter <= 0)
        m_nTMCallCounter = m_nTMCallCount;
    return bHit;
}

void CGLConveyer::UpdateHeadLoadInfo(CGLElement* pLoad)
{
    // Cartons and folding containers answer their product code; other loads leave it as it is.
    if (auto* pCarrier = dynamic_cast<CProductCodeCarrier*>(pLoad))
    {
        std::string strCode;
        if (pCarrier->GetProductCodeForConveyer(strCode))
            m_strLastProductCode = strCode;
    }
}

bool CGLConveyer::IsLineFull()
{
    if (m_pNextDevice == nullptr || m_nConveyerBoxCount <= 0)
        return false;
    if (static_cast<int>(m_WorkList.size()) < m_nConveyerBoxCount)
        return false;
    return m_pNextDevice->GetFreeRoom(this, nullptr) < 0.0001f;
}

void CGLConveyer::ReportFullLine(int bArrived)
{
    if (m_nConveyerBoxCount <= 0 || m_pNextDevice == nullptr)
        return;
    const int n = static_cast<int>(m_WorkList.size());
    bool bFull = false;
    if (bArrived == 1)
    {
        if (n < m_nConveyerBoxCount || !(m_pNextDevice->GetFreeRoom(this, nullptr) < 0.0001f))
            return;
        bFull = true;
    }
    else if (n != m_nConveyerBoxCount - 1)
    {
        return;
    }
    CElementList controllers;
    for (CConnectionPos pos = FindIncomingConnection(this, "ControlConnect1"); pos;)
        controllers.push_back(GetNextConnection("ControlConnect1", pos));
    for (CGLElement* p : controllers)
    {
        if (!IsKindOfClassName(p, "CGLQUVSorterController"))
            continue;
        if (m_pDocument)
            m_pDocument->TraceEvent("CONVEYER," + m_strName + "," + m_strChuteNo, 0,
                                    bFull ? 23 : 24, this);
        if (auto* pReceiver = dynamic_cast<CChuteFullReceiver*>(p))
            pReceiver->SetChuteFull(m_strChuteNo, bFull);
    }
}

// ---- Reverse switch and run reset ----

void CGLConveyer::SetReverseSwitch(int bReverse)
{
    if (m_bReverse == bReverse)
        return;
    m_bChanged = 1;
    m_bReverse = bReverse;
    m_fRotationZ = NormalizeRotation(m_fRotationZ + 180.0f);
    m_fRotationY = NormalizeRotation(-m_fRotationY);
    // Taking the loads from the tail to the head and appending each reverses the order; the
    // loads keep their place in the world.
    CElementList reversed(m_WorkList.rbegin(), m_WorkList.rend());
    m_WorkList.swap(reversed);
    for (CGLElement* p : m_WorkList)
    {
        p->SetLocalX(m_fLength - p->GetLocalX());
        p->SetLocalRotationZ(NormalizeRotation(p->GetLocalRotationZ() + 180.0f));
    }
}

int CGLConveyer::ResetForRun()
{
    ResetAttributes();
    if (m_bTMCallFirstCall == 1)
        m_nTMCallCounter = m_nTMCallCount == 1 ? 1 : m_nTMCallCount - 1;
    else
        m_nTMCallCounter = m_nTMCallCount;
    m_fHoldTime = 0.0f;
    m_PassTimer.Reset();
    m_fPusherStroke = 0.0f;
    m_fPusherLift = 0.0f;
    m_pBranchLogic->ClearLoad();
    return 1;
}

// ---- Product counts ----

int CGLConveyer::CountItems(const std::string& strKey, const std::string& strKey2)
{
    int nSum = 0;
    for (CGLElement* p : m_WorkList)
    {
        const int n = p->CountItems(strKey, strKey2);
        if (n == -1)
            return -1;
        nSum += n;
    }
    return nSum;
}

bool CGLConveyer::CheckLoadCount(const std::string& strKey, const std::string& strKey2,
                                 int /*nIgnored*/, int nLimit)
{
    if (m_WorkList.empty())
        return false;
    int nSum = 0;
    for (CGLElement* p : m_WorkList)
    {
        const int n = p->CountItems(strKey, strKey2);
        if (n == -1)
            return true;
        nSum += n;
    }
    return nSum >= nLimit;
}

bool CGLConveyer::MatchesLoadRule(CBranchLogic* /*pRules*/, const std::vector<std::string>& row,
                                  int /*bPattern*/)
{
    return TestPassTimerCondition(row);
}

bool CGLConveyer::TestPassTimerCondition(const std::vector<std::string>& row)
{
    return TestTimerCondition(row, m_PassTimer.GetElapsed());
}

bool CGLConveyer::TestTimerCondition(const std::vector<std::string>& row, double t)
{
    // Asked for every load at every hand-over: no copies of the row's texts.
    static const std::string strEmpty;
    static const std::string strTimerWord = LoadResourceString(850);
    auto cell = [&row](std::size_t i) -> const std::string&
    { return i < row.size() ? row[i] : strEmpty; };
    if (!cell(1).empty() || cell(2) != strTimerWord)
        return false;
    const double x = qtext::Atof(cell(4));
    std::string_view strOp = cell(3);
    strOp.remove_prefix(std::min(strOp.find_first_not_of(' '), strOp.size()));
    if (strOp == ">")
        return t > x;
    if (strOp == ">=")
        return t >= x;
    if (strOp == "<")
        return t < x;
    if (strOp == "<=")
        return t <= x;
    if (strOp == "==")
        return t == x;
    if (strOp == "!=")
        return t != x;
    return false;
}
