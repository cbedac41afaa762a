// The crane's job selection: which queued message runs next, whether a storing or retrieval
// instruction may start now, and which cell a storing instruction gets.
#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "elements/ElementDocServices.h"
#include "geometry/Vect3f.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/Safeguards.h"

CMessage* CGLCrane::TakeNextJob()
{
    switch (m_nJobSelectMode)
    {
    case 0:
        return TakeJobOfKind(0);
    case 1:
        if (m_nJobSelectToggle)
        {
            if (CMessage* p = TakeJobOfKind(2))
            {
                m_nJobSelectToggle = 0;
                return p;
            }
            return TakeJobOfKind(1);
        }
        if (CMessage* p = TakeJobOfKind(1))
        {
            m_nJobSelectToggle = 1;
            return p;
        }
        return TakeJobOfKind(2);
    case 2:
        return TakeJobForIOSection();
    default:
        return nullptr;
    }
}

namespace
{
// Converts the entry point of a message naming an IO section from the reference frame into the
// crane's own frame.
void ConvertEntryPoint(CGLCrane& crane, CMessage& message)
{
    if (CGLCrane::TextParam(message, "SectionType") != "IOSection2")
        return;
    CVect3f point(message.GetFloatParam("m_fXDestination"),
                  message.GetFloatParam("m_fYDestination"),
                  message.GetFloatParam("m_fZDestination"));
    crane.WorldToLocal(point);
    message.SetFloatParam("m_fXDestination", static_cast<float>(point.x));
    message.SetFloatParam("m_fYDestination", static_cast<float>(point.y));
    message.SetFloatParam("m_fZDestination", static_cast<float>(point.z));
}

// Whether the queued message at it may start: 1 it may (it left the queue), -1 the walk stops
// (a blocked message blocks the rest), 0 the walk goes on past it (a refused one is deleted). A
// section name written in tentatively is taken back when the message cannot start.
int TryQueued(CGLCrane& crane, std::vector<CMessage*>::iterator& it, bool bTentative)
{
    CMessage* pMessage = *it;
    int bRefused = 0;
    if (crane.CreateJobFromInstruction(pMessage, bRefused))
    {
        crane.m_JobQueue.erase(it);
        ConvertEntryPoint(crane, *pMessage);
        return 1;
    }
    if (bTentative)
        pMessage->SetStringParam("m_strIOSecitionName", "");
    if (crane.m_nIOSectionJobMode == 1)
        return -1;
    if (bRefused)
    {
        delete pMessage;
        it = crane.m_JobQueue.erase(it);
    }
    else
        ++it;
    return 0;
}
} // namespace

CMessage* CGLCrane::TakeJobOfKind(int nKind)
{
    for (auto it = m_JobQueue.begin(); it != m_JobQueue.end();)
    {
        CMessage* pMessage = *it;
        if (ApplyPowerOffMessage(pMessage))
            return nullptr;
        m_nJobMessageType = pMessage->GetIntParam("m_nMessageType");
        if ((nKind == 1 && !IsStoringMessage()) || (nKind == 2 && IsStoringMessage()))
        {
            ++it;
            continue;
        }
        if (const int n = TryQueued(*this, it, false); n != 0)
            return n > 0 ? pMessage : nullptr;
    }
    return nullptr;
}

CMessage* CGLCrane::TakeJobForIOSection()
{
    const int nSections = static_cast<int>(m_JobIOSectionList.size());
    if (nSections == 0)
        return nullptr;
    m_nJobSectionCursor = std::clamp(m_nJobSectionCursor, 0, nSections - 1);
    for (int nVisited = 0; nVisited < nSections; ++nVisited)
    {
        CGLElement* pSection = m_JobIOSectionList[static_cast<std::size_t>(m_nJobSectionCursor)];
        m_nJobSectionCursor = (m_nJobSectionCursor + 1) % nSections;
        const std::string& s = pSection->m_strName;
        for (auto it = m_JobQueue.begin(); it != m_JobQueue.end();)
        {
            CMessage* pMessage = *it;
            if (ApplyPowerOffMessage(pMessage))
                return nullptr;
            m_nJobMessageType = pMessage->GetIntParam("m_nMessageType");
            const std::string& t =
                TextParam(*pMessage, IsStoringMessage() ? "m_strDestinationElementName"
                                                        : "m_strIOSecitionName");
            bool bTentative = false;
            if (t.empty())
            {
                if (!IsFreeOutputSectionNamed(s))
                {
                    ++it;
                    continue;
                }
                pMessage->SetStringParam("m_strIOSecitionName", s);
                bTentative = true;
            }
            else if (t != s)
            {
                ++it;
                continue;
            }
            if (const int n = TryQueued(*this, it, bTentative); n != 0)
                return n > 0 ? pMessage : nullptr;
        }
    }
    return nullptr;
}

bool CGLCrane::IsFreeOutputSectionNamed(const std::string& strName)
{
    for (CGLElement* p : m_IOSectionList)
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p);
            pSection != nullptr && p->m_strName == strName && pSection->GetDirection() == 1 &&
            p->m_bPower && HoldsNoLoad(p))
            return true;
    return false;
}

std::string CGLCrane::GetOutputSectionName(int n)
{
    int i = 0;
    for (CGLElement* p : m_IOSectionList)
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p);
            pSection != nullptr && pSection->GetDirection() == 1 && i++ == n)
            return p->m_strName;
    return std::string();
}

bool CGLCrane::IsEntryClear(CGLElement* pSection)
{
    if (pSection == nullptr)
        return true;
    for (const CElementList* pList : {&pSection->m_WorkList, &pSection->m_WorkList2})
        for (CGLElement* pLoad : *pList)
            if (CGLElement* pOut = FindIOSection(pLoad->m_strDestination, 2);
                pOut != nullptr && !HoldsNoLoad(pOut))
                return false;
    return true;
}

bool CGLCrane::IsLocationUsable(int nBank, int nBay, int nLevel) const
{
    if (nBank < m_nBankOffset || nBank > m_nBankOffset + m_nBankCount - 1 || nBay < 0 ||
        nBay > m_nBayCount || nLevel < 0 || nLevel > m_nLevelCount)
        return false;
    const int n = CellIndex(nBank % 2 != 0 ? 1 : 2, nBay, nLevel);
    return n >= 0 && (m_CellFlags[static_cast<std::size_t>(n)] & CRANE_CELL_DISABLED) == 0;
}

namespace
{
// The pallet a storing instruction names gets the cell; a name that no element has sets nothing.
void GiveCell(CElementDocServices* pDoc, const CMessage& message, int nBank, int nBay, int nLevel)
{
    if (pDoc == nullptr)
        return;
    if (CGLElement* p = pDoc->FindElementByName(CGLCrane::TextParam(message, "m_strPalletName")))
    {
        p->m_nBank = nBank;
        p->m_nBay = nBay;
        p->m_nLevel = nLevel;
    }
}
} // namespace

bool CGLCrane::CreateJobFromInstruction(CMessage* pMessage, int& bRefused)
{
    bRefused = 0;
    const CMessage& m = *pMessage;
    if (m_nJobMessageType == 3)
    {
        std::string strName;
        if (TakeOutputSectionName(strName))
            return true;
        for (CGLElement* p : m_IOSectionList)
            if (auto* pSection = dynamic_cast<CGLIOSection2*>(p); pSection && p->m_bPower)
                pSection->StartDirectionTimer();
        return false;
    }
    if (m_nJobMessageType == 6)
    {
        bool bAllTaken = true;
        for (CGLElement* p : m_IOSectionList)
            bAllTaken = bAllTaken && !HoldsNoLoad(p);
        if (bAllTaken)
            return false;
        auto* pSection = dynamic_cast<CGLIOSection2*>(
            FindJobIOSection(TextParam(m, "m_strIOSecitionName"), pMessage));
        if (pSection == nullptr)
            return false;
        int bReady = 0;
        if (pSection->CanTakeRetrieval(&bReady))
            return bReady != 0;
        return HoldsNoLoad(pSection);
    }
    if (m_nJobMessageType != 2)
        return true;

    // A storing instruction whose entry the crane does not carry waits: the fork needs the
    // entry's position.
    const std::string& strEntry = TextParam(m, "m_strDestinationElementName");
    CGLElement* pEntry = FindJobIOSection(strEntry, pMessage);
    if (pEntry == nullptr)
        pEntry = FindCarriedEntry(strEntry);
    if (pEntry == nullptr)
        return false;
    m_pReferenceIOSection = pEntry;
    m_dForkReach = std::fabs(pEntry->m_fPositionX);
    if (!IsEntryClear(pEntry))
        return false;
    int nBank = m.GetIntParam("m_nBank"), nBay = m.GetIntParam("m_nBay"),
        nLevel = m.GetIntParam("m_nLevel");
    auto automatic = [&]()
    {
        int b = 0, y = 0, l = 0;
        if (!FindFreeCell(&b, &y, &l))
            return false;
        GiveCell(m_pDocument, m, b, y, l);
        return true;
    };
    auto invalid = [&]()
    {
        char sz[48];
        std::snprintf(sz, sizeof sz, "%02d-%02d-%02d", nBank, nBay, nLevel);
        std::string strText = LoadResourceString(445);
        if (strText.empty())
            ShowMessageBox("Error Loading String: IDS_INVALID_LOACATION_WH");
        ShowMessageBox(strText + "\n" + m_strName + ":" + sz);
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextInvalidLocation(sz), 1, 2, this);
        bRefused = 1;
        return false;
    };
    switch (m_nInstructionMode)
    {
    case 0:
        if (FindFreeCell(&nBank, &nBay, &nLevel))
        {
            GiveCell(m_pDocument, m, nBank, nBay, nLevel);
            return true;
        }
        if (m_nRelocateIfBlocked)
            return automatic();
        return IsLocationUsable(nBank, nBay, nLevel) ? false : invalid();
    case 1: // any free cell; relocating would search the same cells again
        return automatic();
    case 2:
    {
        int b = 0, y = 0, l = 0;
        if (TestCell(nBank, nBay, nLevel, &b, &y, &l, 0, 1))
            return true;
        if (m_nRelocateIfBlocked)
            return automatic();
        if (nBank != 0 && nBay != 0 && nLevel != 0 && IsLocationUsable(nBank, nBay, nLevel))
            return false;
        return invalid();
    }
    default:
        return m_nRelocateIfBlocked ? automatic() : false;
    }
}

CGLElement* CGLCrane::FindCarriedEntry(const std::string& strName)
{
    if (m_pDocument == nullptr || strName.empty())
        return nullptr;
    CGLElement* p = m_pDocument->FindElementByName(strName);
    return p != nullptr && p->GetParentDevice() == this ? p : nullptr;
}
