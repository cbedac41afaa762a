// The conveyor's commands, external values, report events and what happens when a load
// arrives. Commands and reports go through the shared conveyor messaging (ConveyerMessaging.h).
#include "control/BranchLogic.h"
#include "control/sorter/GLQUVSorterController.h"
#include "devices/conveyors/ConveyerLoadInterfaces.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/MessageValues.h"
#include "elements/NamedConnections.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/Safeguards.h"

bool CGLConveyer::s_bTraceTexts = false;

// ---- Commands ----

void CGLConveyer::ExecuteCommand(CMessage* pMessage)
{
    Messaging().Execute(pMessage);
}

// ---- External values ----

// Every value the conveyor answers can be read; of them, the room, the count and the room left
// at the end cannot be set, so the settable list is the shorter one (as every element's lists
// go by their names).
void CGLConveyer::GetValueList(std::vector<std::string>& list)
{
    list = {"Speed,FLOAT",
            "EntrySpace,FLOAT",
            "Power,BOOL",
            "ChildCount,INTEGER",
            "RemainSpace,FLOAT",
            "ChildHeadDest,STRING",
            "ChildHeadBarcode,STRING"};
}

void CGLConveyer::GetSetValueList(std::vector<std::string>& list)
{
    list = {"Speed,FLOAT", "Power,BOOL", "ChildHeadDest,STRING", "ChildHeadBarcode,STRING"};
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
    // The two head values are no names of the class list, so asking them first changes nothing.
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
    return Messaging().Report(pszEvent, pLoad);
}

void CGLConveyer::UpdateHeadLoadInfo(CGLElement* pLoad)
{
    // A carton gives its product code, a folding container the first product it holds; other
    // loads leave the code as it is (a plain box, mostly, is not asked).
    if (&typeid(*pLoad) == &typeid(CGLBox))
        return;
    if (auto* pCarton = CachedCast<CGLBoxOfCarton>(pLoad))
    {
        m_strLastProductCode.assign(pCarton->ProductCodeRef()); // in the room it has
    }
    else if (auto* pOricon = CachedCast<CGLOricon>(pLoad))
    {
        std::vector<std::string> names;
        pOricon->GetProductNameList(names);
        if (!names.empty())
            m_strLastProductCode = names.front();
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

bool CGLConveyer::PeekLineFull() const
{
    if (m_pNextDevice == nullptr || m_nConveyerBoxCount <= 0)
        return false;
    if (static_cast<int>(m_WorkList.size()) < m_nConveyerBoxCount)
        return false;
    return m_pNextDevice->PeekFreeRoom(this) < 0.0001f;
}

float CGLConveyer::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    const float F = GetFreeLength();
    // Nested no deeper than the step's room query is.
    static int s_nNested = 0;
    if (F > 0.0f && m_WorkList.empty() && m_pNextDevice && s_nNested < MAX_NESTED_ROOM_QUERIES)
    {
        // The asking conveyor counts once in a ring of empty ones, as in the step's walk.
        CConstElementList visited{this};
        ++s_nNested;
        struct SNested // left however the question ends
        {
            ~SNested() { --s_nNested; }
        } nested;
        return F + m_pNextDevice->PeekFreeRoomAhead(this, visited);
    }
    return F;
}

float CGLConveyer::PeekFreeRoomAhead(const CGLElement* /*pFrom*/, CConstElementList& visited) const
{
    if (visited.size() > 11 || std::find(visited.begin(), visited.end(), this) != visited.end())
        return 0.0f;
    visited.push_back(this);
    const float F = GetFreeLength();
    if (F <= 0.0f || !m_WorkList.empty() || m_pNextDevice == nullptr)
        return F;
    return F + m_pNextDevice->PeekFreeRoomAhead(this, visited);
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
    // Runs inside the step: the connections are walked as they stand (no list made, no name
    // turned into a text) and each is asked for its kind itself, not by class name.
    const std::string& strConnect = ControlConnectName(1);
    for (CConnectionPos pos = FindIncomingConnection(this, strConnect); pos;)
    {
        CGLElement* p = GetNextConnection(strConnect, pos);
        auto* pController = dynamic_cast<CGLQUVSorterController*>(p);
        if (pController == nullptr)
            continue;
        // The three fields alone, as a sorter terminal reports its chute to the controller; no
        // text is built for nobody.
        if (m_pDocument && m_pDocument->IsTraceListening())
            m_pDocument->TraceEvent(LogTextJoin3("CONVEYER", m_strName, m_strChuteNo), 0,
                                    bFull ? 23 : 24, p); // the controller's trace
        pController->ReportConveyorFull(m_strChuteNo, bFull ? 1 : 0);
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
    for (CGLElement* p : m_WorkList)
        if (p)
            p->SetBit(LOAD_FLAG_RELEASED_AT_STOP, false); // a new run stops each load again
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

void CGLConveyer::ShowContextMenu()
{
    TrackElementMenu(1, 439, this);
}
