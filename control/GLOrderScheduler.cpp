// The order scheduler: orders added with their start times, released to their devices when due,
// advanced when the devices report, queued again on request; its record, type defaults and
// drawing.
#include "control/GLOrderScheduler.h"

#include "data/DataRecords.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/SizeColorDefaults.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLOrderScheduler, CGLInTrack, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    ORDER_V1 = 1,
    ORDER_V2_OPTION = 2, // + option word
};
const char* const ORDER_SCHEDULER_SECTION = "XML Scheduler";
} // namespace

CGLOrderScheduler::CGLOrderScheduler()
{
    CGLOrderScheduler::InitializeElement();
}

void CGLOrderScheduler::InitializeElement()
{
    CGLInTrack::InitializeElement();
    m_nOrderVersion = ORDER_SCHEDULER_VERSION;
    m_nRecordVersion = ORDER_SCHEDULER_VERSION; // the version of its own part of the record
    SetSize(0.5f, 0.5f, 0.8f);                  // length, width, height
    m_nOptionWord = 0;
    LoadTypeDefaults(this);
}

// ---- Orders ----

void CGLOrderScheduler::AddOrder(const std::string& strPath, const std::string& strTarget)
{
    CDateTime none;
    none.SetStatus(CDateTime::null);
    AddOrder(none, false, strPath, strTarget, std::string());
}

void CGLOrderScheduler::AddOrder(const CDateTime& start, bool bNow, const std::string& strPath,
                                 const std::string& strTarget, const std::string& strOrderId)
{
    if (!strTarget.empty() &&
        (m_pDocument == nullptr || m_pDocument->FindElementByName(strTarget) == nullptr))
    {
        ShowElementMessage(m_pDocument,
                           qtext::Format(LoadResourceString(480).c_str(), strTarget.c_str()));
        return;
    }
    CDateTime due = start;
    // An order "now" is due at the computer's clock, which the simulated clock of a run that
    // starts on an earlier day reaches only later.
    if (bNow)
        due = CDateTime::GetCurrentTime();
    const std::string& strConnect = ControlConnectName(1);
    CElementList connected;
    CollectConnectionTargets(this, strConnect, connected);
    for (CGLElement* p : connected)
    {
        if (p == nullptr || p->m_strName.empty() ||
            (!strTarget.empty() && p->m_strName != strTarget))
            continue;
        std::unique_ptr<CInTrackScheduleInfo> pEntry = MakeEntry(strPath);
        pEntry->m_Arrival = due;
        pEntry->m_strKey = strOrderId;
        m_Schedules[p->m_strName].push_back(std::move(pEntry));
        RebuildCursors();
    }
}

CDateTime CGLOrderScheduler::DueAt(const CInTrackScheduleInfo& entry, const CDateTime& start)
{
    return entry.m_Arrival.GetStatus() == CDateTime::valid ? entry.m_Arrival : start;
}

void CGLOrderScheduler::RebuildCursors()
{
    if (DeferRebuild())
        return;
    m_Cursors.clear();
    const CDateTime start = m_pDocument != nullptr ? m_pDocument->GetStartDate() : CDateTime();
    for (const auto& [strTarget, entries] : m_Schedules)
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            const int nState = entries[i]->m_nNumber;
            if (nState != ORDER_WAITING && nState != ORDER_STARTED)
                continue;
            m_Cursors[strTarget] =
                SCursor{static_cast<int>(i), DueAt(*entries[i], start), &entries};
            break;
        }
}

CGLElement* CGLOrderScheduler::FindTarget(const std::string& strTarget, SCursor& cursor)
{
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    if (pDoc == nullptr)
        return m_pDocument != nullptr ? m_pDocument->FindElementByName(strTarget) : nullptr;
    // A target found stays the answer until a name leaves the model (deleted or renamed); a
    // missing one until a name joins it.
    const auto names = [pDoc](const CGLElement* p)
    { return p != nullptr ? pDoc->GetElementNameLeaves() : pDoc->GetElementNameJoins(); };
    if (!cursor.bTargetKnown || cursor.nTargetNames != names(cursor.pTarget))
    {
        cursor.pTarget = pDoc->FindElementByName(strTarget);
        cursor.nTargetNames = names(cursor.pTarget);
        cursor.bTargetKnown = true;
    }
    return cursor.pTarget;
}

void CGLOrderScheduler::ReleaseEntry(const std::string& strTarget, SCursor& cursor)
{
    const CEntryList* pEntries = cursor.pEntries;
    if (pEntries == nullptr || cursor.nIndex < 0 ||
        static_cast<std::size_t>(cursor.nIndex) >= pEntries->size() ||
        (*pEntries)[static_cast<std::size_t>(cursor.nIndex)]->m_nNumber != ORDER_WAITING)
        return; // a started order waits for its report without the target being looked up
    CGLElement* pTarget = FindTarget(strTarget, cursor);
    if (pTarget == nullptr)
        return; // a missing target is tried again at the next step
    // An order started and finished at once moves the cursor: the next order goes out in the
    // same step when it is due too.
    while (cursor.nIndex >= 0 && static_cast<std::size_t>(cursor.nIndex) < pEntries->size())
    {
        CInTrackScheduleInfo& entry = *(*pEntries)[static_cast<std::size_t>(cursor.nIndex)];
        if (entry.m_nNumber != ORDER_WAITING)
            return;
        switch (pTarget->GetBatchNo(EntryPath(entry)))
        {
        case 0:
            entry.m_nNumber = ORDER_FAILED;
            return;
        case 1:
            entry.m_nNumber = ORDER_STARTED;
            return;
        case -1:
            entry.m_nNumber = ORDER_STARTED;
            AdvanceSchedule(pTarget);
            if (!m_pDocument->IsTimeReached(cursor.due))
                return;
            break;
        default: // the device cannot take it yet
            return;
        }
    }
}

void CGLOrderScheduler::AdvanceSchedule(CGLElement* pTarget)
{
    if (pTarget == nullptr)
        return;
    const auto itCursor = m_Cursors.find(pTarget->m_strName);
    const auto itList = m_Schedules.find(pTarget->m_strName);
    if (itCursor == m_Cursors.end() || itList == m_Schedules.end())
        return;
    SCursor& cursor = itCursor->second;
    CEntryList& entries = itList->second;
    if (cursor.nIndex < 0 || static_cast<std::size_t>(cursor.nIndex) >= entries.size())
        return;
    CInTrackScheduleInfo& entry = *entries[static_cast<std::size_t>(cursor.nIndex)];
    if (entry.m_nNumber != ORDER_STARTED && entry.m_nNumber != ORDER_FAILED)
        return;
    entry.m_nNumber = ORDER_DONE;
    const auto nNext = static_cast<std::size_t>(cursor.nIndex) + 1;
    if (nNext < entries.size())
    {
        const CDateTime start = m_pDocument != nullptr ? m_pDocument->GetStartDate() : CDateTime();
        cursor.nIndex = static_cast<int>(nNext);
        cursor.due = DueAt(*entries[nNext], start);
    }
    else
        cursor.nIndex = -1;
}

bool CGLOrderScheduler::RequeueOrder(const std::string& strTarget, const std::string& strOrderId)
{
    const auto it = m_Schedules.find(strTarget);
    if (it == m_Schedules.end())
        return false;
    CEntryList& entries = it->second;
    for (const auto& p : entries)
        if (p->m_strKey == strOrderId)
        {
            auto pCopy = std::make_unique<CInTrackScheduleInfo>(*p);
            pCopy->m_nNumber = ORDER_WAITING;
            entries.push_back(std::move(pCopy));
            RebuildCursors();
            return true;
        }
    return false;
}

int CGLOrderScheduler::ResetForRun()
{
    CGLInTrack::ResetForRun();
    ClearSchedule();
    return 1;
}

// ---- Record ----

void CGLOrderScheduler::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    SerializeInTrack(ar, IN_TRACK_VERSION);
    const int nVer = ar.SerializeVersion(
        ar.IsLoading() ? ORDER_SCHEDULER_VERSION : m_nRecordVersion, "CGLOrderScheduler");
    ar.Field(nVer, ORDER_V2_OPTION, m_nOptionWord);
    if (ar.IsLoading())
    {
        if (nVer < ORDER_V2_OPTION)
            m_nOptionWord = 0;
        RebuildCursors(); // by start time, not by time of day
    }
    m_nOrderVersion = ORDER_SCHEDULER_VERSION;
}

// ---- Properties and type defaults ----

void CGLOrderScheduler::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color3"})
        RemovePropertyByName(list, psz);
}

void CGLOrderScheduler::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSizeAndColorDefaults(bWrite, ORDER_SCHEDULER_SECTION, this, 2);
}

// ---- Drawing ----

void CGLOrderScheduler::ShowContextMenu()
{
    TrackElementMenu(3, 446, this);
}

void CGLOrderScheduler::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // Selected, it shows the selection colour as every element does.
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawTube(m_fLength, m_fHeight, 5, 1);
    }
    glPopMatrix();
}
