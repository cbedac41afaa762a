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
    SyncJobHeads();
    switch (m_nJobSelectMode)
    {
    case 0:
        return TakeJobOfKind(0);
    case 1:
    {
        // A power-off message met by the first kind's walk ends the selection: asking the other
        // kind would start a job on the crane just switched off, and take that message at once.
        const int bPower = m_bPower;
        if (m_nJobSelectToggle)
        {
            if (CMessage* p = TakeJobOfKind(2))
            {
                m_nJobSelectToggle = 0;
                return p;
            }
            return bPower && !m_bPower ? nullptr : TakeJobOfKind(1);
        }
        if (CMessage* p = TakeJobOfKind(1))
        {
            m_nJobSelectToggle = 1;
            return p;
        }
        return bPower && !m_bPower ? nullptr : TakeJobOfKind(2);
    }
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
} // namespace

int CGLCrane::TryQueuedJob(std::size_t& i, const char* pszOldSection)
{
    CMessage* pMessage = m_JobQueue[i];
    int bRefused = 0;
    m_pCurrentHead = &m_JobHeads[i];
    // Choosing an output section sets the retrieval state: a message that does not start must
    // leave the crane idle, or it would wait in that state for a job it never got.
    const int nMode = m_nCraneMode;
    const bool bStart = CreateJobFromInstruction(pMessage, bRefused);
    m_pCurrentHead = nullptr;
    if (bStart)
    {
        EraseQueuedJob(i);
        ConvertEntryPoint(*this, *pMessage);
        return 1;
    }
    m_nCraneMode = nMode;
    if (pszOldSection != nullptr)
    {
        pMessage->SetStringParam("m_strIOSecitionName", pszOldSection);
        m_JobHeads[i].strSection = pszOldSection;
    }
    // An invalid instruction goes in every mode: kept at the head it would block the queue and
    // show its message box again at every idle step.
    if (bRefused)
    {
        delete pMessage;
        EraseQueuedJob(i);
    }
    else if (m_nIOSectionJobMode != 1)
        ++i;
    return m_nIOSectionJobMode == 1 ? -1 : 0;
}

bool CGLCrane::TakePowerOffAt(std::size_t i)
{
    if (!m_JobHeads[i].bPowerOff)
        return false;
    m_JobHeads[i].bPowerOff = 0; // the message's timer is spent with it
    return ApplyPowerOffMessage(m_JobQueue[i]);
}

CMessage* CGLCrane::TakeJobOfKind(int nKind)
{
    SyncJobHeads();
    for (std::size_t i = 0; i < m_JobQueue.size();)
    {
        CMessage* pMessage = m_JobQueue[i];
        if (TakePowerOffAt(i))
            return nullptr;
        m_nJobMessageType = m_JobHeads[i].nType;
        if ((nKind == 1 && !IsStoringMessage()) || (nKind == 2 && IsStoringMessage()))
        {
            ++i;
            continue;
        }
        if (const int n = TryQueuedJob(i, nullptr); n != 0)
            return n > 0 ? pMessage : nullptr;
    }
    return nullptr;
}

CMessage* CGLCrane::TakeJobForIOSection()
{
    SyncJobHeads();
    const int nSections = static_cast<int>(m_JobIOSectionList.size());
    if (nSections == 0)
        return nullptr;
    SyncCursor(m_JobSectionCursor, m_JobSectionView, m_JobIOSectionList);
    int iTurn = m_JobSectionCursor.SaveIndex();
    for (int nVisited = 0; nVisited < nSections; ++nVisited)
    {
        CGLElement* pSection = TakeInTurn(m_JobSectionCursor, iTurn);
        const std::string& s = pSection->m_strName;
        for (std::size_t i = 0; i < m_JobQueue.size();)
        {
            CMessage* pMessage = m_JobQueue[i];
            if (TakePowerOffAt(i))
                return nullptr;
            SQueuedJob& job = m_JobHeads[i];
            m_nJobMessageType = job.nType;
            const std::string& t = IsStoringMessage() ? job.strEntry : job.strSection;
            // A retrieval naming the rotation leaves the section to the crane, as an empty name
            // does: matched against no section by that name, it would never be taken.
            const char* pszOld = nullptr;
            if (t.empty())
                pszOld = "";
            else if (!IsStoringMessage() && t == "CMD:ROUND_ROBIN")
                pszOld = "CMD:ROUND_ROBIN";
            if (pszOld != nullptr)
            {
                if (!IsFreeOutputSectionNamed(s))
                {
                    ++i;
                    continue;
                }
                pMessage->SetStringParam("m_strIOSecitionName", s);
                job.strSection = s;
            }
            else if (t != s)
            {
                ++i;
                continue;
            }
            if (const int n = TryQueuedJob(i, pszOld); n != 0)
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

bool CGLCrane::IsWithinRack(int nBank, int nBay, int nLevel) const
{
    return (nBank == 0 || (nBank >= m_nBankOffset && nBank <= m_nBankOffset + m_nBankCount - 1)) &&
           nBay >= 0 && nBay <= m_nBayCount && nLevel >= 0 && nLevel <= m_nLevelCount;
}

bool CGLCrane::IsLocationUsable(int nBank, int nBay, int nLevel) const
{
    if (nBank < m_nBankOffset || nBank > m_nBankOffset + m_nBankCount - 1 || nBay < 0 ||
        nBay > m_nBayCount || nLevel < 0 || nLevel > m_nLevelCount)
        return false;
    const int f = GetCellFlags(nBank % 2 != 0 ? 1 : 2, nBay, nLevel);
    return f >= 0 && (f & CRANE_CELL_DISABLED) == 0;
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
        CGLElement* pFound = nullptr;
        if (SQueuedJob* pJob = m_pCurrentHead;
            pJob != nullptr && !pJob->strSection.empty() && pJob->strSection != "CMD:ROUND_ROBIN")
            pFound = FindIOSectionByName(pJob->strSection, 0);
        else
        {
            // Chosen by the output-section rotation, which writes its choice into the message.
            pFound = FindJobIOSection(TextParam(m, "m_strIOSecitionName"), pMessage);
            if (pJob != nullptr && pJob->strSection != TextParam(m, "m_strIOSecitionName"))
                pJob->strSection = TextParam(m, "m_strIOSecitionName");
        }
        auto* pSection = dynamic_cast<CGLIOSection2*>(pFound);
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
    SQueuedJob* pJob = m_pCurrentHead;
    CGLElement* pEntry = pJob != nullptr ? pJob->pEntry : nullptr;
    if (pEntry == nullptr)
    {
        const std::string& strEntry =
            pJob != nullptr ? pJob->strEntry : TextParam(m, "m_strDestinationElementName");
        pEntry = FindJobIOSection(strEntry, pMessage);
        if (pEntry == nullptr)
            pEntry = FindCarriedEntry(strEntry);
        if (pEntry == nullptr)
            return false;
        // Found once: the entry stays the same element until it is deleted.
        if (pJob != nullptr && !strEntry.empty())
            pJob->pEntry = pEntry;
    }
    // An entry section switched off holds the instruction back until it is on again.
    if (!pEntry->m_bPower &&
        std::find(m_IOSectionList.begin(), m_IOSectionList.end(), pEntry) != m_IOSectionList.end())
        return false;
    m_pReferenceIOSection = pEntry;
    m_dForkReach = std::fabs(pEntry->GetLocalX());
    if (!IsEntryClear(pEntry))
        return false;
    int nBank = pJob != nullptr ? pJob->nBank : m.GetIntParam("m_nBank");
    int nBay = pJob != nullptr ? pJob->nBay : m.GetIntParam("m_nBay");
    int nLevel = pJob != nullptr ? pJob->nLevel : m.GetIntParam("m_nLevel");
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
        // A location left open (0 = any) whose cells are all taken is not invalid: the rack is
        // full there for now, and the instruction waits like one for an occupied cell.
        if (nBank == 0 || nBay == 0 || nLevel == 0)
            return IsWithinRack(nBank, nBay, nLevel) ? false : invalid();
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

CGLElement* CGLCrane::FindJobEntry(const std::string& strName)
{
    CGLElement* p = FindIOSection(strName, 0);
    return p != nullptr ? p : FindCarriedEntry(strName);
}

void CGLCrane::AfterLoad()
{
    // Boxes read with a crane whose cells were rebuilt while reading are hidden: they go now.
    if (!m_bShowEditBoxes && !m_ChildList.empty())
        RemoveEditLocationBoxes();
    if (m_nCraneMode == 5 && m_pJobEntry == nullptr)
        m_pJobEntry = FindJobEntry(m_strDestination);
}

CGLElement* CGLCrane::FindCarriedEntry(const std::string& strName)
{
    if (m_pDocument == nullptr || strName.empty())
        return nullptr;
    CGLElement* p = m_pDocument->FindElementByName(strName);
    return p != nullptr && p->GetParentDevice() == this ? p : nullptr;
}
