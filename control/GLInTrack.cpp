// The in-track: schedule entries per target released at their time of day, the reports of the
// targets, its record, properties, type defaults and drawing.
#include "control/GLInTrack.h"

#include "control/GLOrderScheduler.h"
#include "data/DataRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/SpecialPartSource.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "elements/SizeColorDefaults.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/PathFunctions.h"
#include "kernel/TimeFunctions.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLInTrack, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    IN_TRACK_V1 = 1,
    IN_TRACK_V2_VALUE = 2,    // + integer A; Height no longer in tenths
    IN_TRACK_V3_SCHEDULE = 3, // + the schedule map
};
const char* const IN_TRACK_SECTION = "InTrack";
} // namespace

namespace
{
// 33638 on a selected in-track or order scheduler: every entry is released again.
void ResetSelectedSchedule(CQoremuDoc& doc)
{
    if (auto* p = dynamic_cast<CGLInTrack*>(doc.GetSelectedElement()))
    {
        p->ResetSchedule();
        doc.SetModifiedFlag(true);
    }
}
} // namespace

void RegisterInTrackClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLInTrack>();
    reg.Add<CGLOrderScheduler>();
    RegisterSelectionCommand(33638, &ResetSelectedSchedule);
}

void NotifyConnectedInTracks(CGLElement* pElement)
{
    const std::string& strName = ControlConnectName(1);
    CElementList holders;
    for (CConnectionPos pos = FindIncomingConnection(pElement, strName); pos;)
        if (CGLElement* p = GetNextConnection(strName, pos))
            holders.push_back(p);
    for (CGLElement* p : holders)
        if (auto* pInTrack = dynamic_cast<CGLInTrack*>(p))
            pInTrack->AdvanceSchedule(pElement);
}

CGLInTrack::CGLInTrack()
{
    CGLInTrack::InitializeElement();
}

CGLInTrack::~CGLInTrack()
{
    for (CObject* p : m_ObjectList)
        delete p;
    // A device that holds it (a group) forgets it; nothing is told while the model closes.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing() && m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLInTrack::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = IN_TRACK_VERSION;
    m_strBarCode = "barcode001";
    SetSize(2.0f, 1.0f, 0.1f); // length, width, height
    SetColor1(0.1f, 0.8f, 0.8f);
    SetColor2(0.8f, 0.1f, 0.1f);
    m_nValueA = 0;
    // The in-track's own section, also under a derived class: that class reads its own section
    // after setting its values (a virtual read here would start it with the in-track's).
    if (!IsCtrlKeyHeld())
        CGLInTrack::ExchangeProfileDefaults(0);
}

// ---- Schedule ----

bool CGLInTrack::SCursor::IsWaiting() const
{
    // An entry released or failed is never released again: only a waiting one is looked at.
    return nIndex >= 0 && pEntries != nullptr &&
           static_cast<std::size_t>(nIndex) < pEntries->size() &&
           (*pEntries)[static_cast<std::size_t>(nIndex)]->m_nNumber == ENTRY_WAITING;
}

bool CGLInTrack::IsControlTarget(const std::string& strName)
{
    const std::string& strConnect = ControlConnectName(1);
    for (CConnectionPos pos = FindConnection(this, strConnect); pos;)
        if (CGLElement* p = GetNextConnection(strConnect, pos); p && p->m_strName == strName)
            return true;
    return false;
}

std::unique_ptr<CInTrackScheduleInfo> CGLInTrack::MakeEntry(const std::string& strPath)
{
    std::string strFolder, strTitle, strExtension;
    SplitPathParts(strPath, strFolder, strTitle, strExtension);
    auto p = std::make_unique<CInTrackScheduleInfo>();
    p->m_nNumber = ENTRY_WAITING;
    p->m_strFileName = strTitle + strExtension;
    if (!strFolder.empty() && (strFolder.back() == '\\' || strFolder.back() == '/'))
        strFolder.pop_back();
    p->m_strFolder = strFolder;
    return p;
}

std::string CGLInTrack::EntryPath(const CInTrackScheduleInfo& entry)
{
    // A folder of this machine's form keeps its own separator, so that the path names the same
    // file it was given as.
    const bool bSlash = entry.m_strFolder.find('/') != std::string::npos &&
                        entry.m_strFolder.find('\\') == std::string::npos;
    return entry.m_strFolder + (bSlash ? "/" : "\\") + entry.m_strFileName;
}

void CGLInTrack::AddScheduleEntry(const CDateTime& time, const std::string& strPath,
                                  const std::string& strTarget)
{
    if (!IsControlTarget(strTarget))
        return;
    std::unique_ptr<CInTrackScheduleInfo> p = MakeEntry(strPath);
    p->m_strTimeText = time.Format("%H:%M:%S");
    p->m_strDateText = time.Format("%m/%d/%Y");
    m_Schedules[strTarget].push_back(std::move(p));
    RebuildCursors();
}

CDateTime CGLInTrack::DueOnStartDay(const std::string& strTimeText) const
{
    int h = 0, m = 0, s = 0;
    if (!ParseTimeText(strTimeText, h, m, s))
        h = m = s = 0;
    const CDateTime start = m_pDocument != nullptr ? m_pDocument->GetStartDate() : CDateTime();
    return CDateTime(start.GetYear(), start.GetMonth(), start.GetDay(), h, m, s);
}

bool CGLInTrack::DeferRebuild()
{
    // A target asked to take an entry may add or requeue entries: the cursors being walked are
    // then rebuilt once the walk is over.
    if (m_bReleasing)
        m_bRebuildPending = true;
    return m_bReleasing;
}

void CGLInTrack::RebuildCursors()
{
    if (DeferRebuild())
        return;
    m_Cursors.clear();
    for (const auto& [strTarget, entries] : m_Schedules)
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            const int nState = entries[i]->m_nNumber;
            if (nState != ENTRY_WAITING && nState != ENTRY_RELEASED)
                continue;
            m_Cursors[strTarget] =
                SCursor{static_cast<int>(i), DueOnStartDay(entries[i]->m_strTimeText), &entries};
            break;
        }
}

int CGLInTrack::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_pDocument == nullptr)
        return 1;
    m_bReleasing = true;
    for (auto& [strTarget, cursor] : m_Cursors)
        if (cursor.IsWaiting() && m_pDocument->IsTimeReached(cursor.due))
            ReleaseEntry(strTarget, cursor);
    m_bReleasing = false;
    if (m_bRebuildPending)
    {
        m_bRebuildPending = false;
        RebuildCursors();
    }
    return 1;
}

void CGLInTrack::ReleaseEntry(const std::string& strTarget, SCursor& cursor)
{
    const auto it = m_Schedules.find(strTarget);
    if (it == m_Schedules.end() || cursor.nIndex < 0 ||
        static_cast<std::size_t>(cursor.nIndex) >= it->second.size())
        return;
    CInTrackScheduleInfo& entry = *it->second[static_cast<std::size_t>(cursor.nIndex)];
    if (entry.m_nNumber != ENTRY_WAITING)
        return;
    CGLElement* pTarget =
        m_pDocument != nullptr ? m_pDocument->FindElementByName(strTarget) : nullptr;
    auto* pSource = dynamic_cast<CGLSpecialPartSource*>(pTarget);
    if (pSource != nullptr)
    {
        // A source that cannot open its file reports itself finished; that report is its
        // failure, not the end of the entry's work, so the failed entry stays current.
        m_pLoadingTarget = pSource;
        const bool bLoaded = pSource->ReadTruckFile(EntryPath(entry));
        m_pLoadingTarget = nullptr;
        if (!bLoaded)
        {
            entry.m_nNumber = ENTRY_FAILED;
            m_bLighten = 0;
            return;
        }
    }
    entry.m_nNumber = ENTRY_RELEASED;
    m_bLighten = 1;
    // A file that left the source nothing to hand over is done at once: the source reports a
    // file finished only as its last carton leaves, and this target's later entries would wait.
    if (pSource != nullptr && pSource->GetCartonQueue().empty())
        AdvanceSchedule(pSource);
}

void CGLInTrack::AdvanceSchedule(CGLElement* pTarget)
{
    if (pTarget == nullptr || pTarget == m_pLoadingTarget)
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
    if (entry.m_nNumber != ENTRY_WAITING && entry.m_nNumber != ENTRY_RELEASED)
        return;
    entry.m_nNumber = ENTRY_DONE;
    m_bLighten = 0;
    const auto nNext = static_cast<std::size_t>(cursor.nIndex) + 1;
    if (nNext < entries.size())
    {
        cursor.nIndex = static_cast<int>(nNext);
        cursor.due = DueOnStartDay(entries[nNext]->m_strTimeText);
    }
    else
        cursor.nIndex = -1;
}

void CGLInTrack::SyncScheduleTargets()
{
    const std::string& strConnect = ControlConnectName(1);
    for (CConnectionPos pos = FindConnection(this, strConnect); pos;)
        if (CGLElement* p = GetNextConnection(strConnect, pos))
            m_Schedules[p->m_strName];
    for (auto it = m_Schedules.begin(); it != m_Schedules.end();)
        if (!IsControlTarget(it->first))
        {
            m_Cursors.erase(it->first);
            it = m_Schedules.erase(it);
        }
        else
            ++it;
}

void CGLInTrack::ResetSchedule()
{
    m_bLighten = 0;
    for (auto& [strTarget, entries] : m_Schedules)
        for (auto& p : entries)
            p->m_nNumber = ENTRY_WAITING;
    RebuildCursors();
}

const CGLInTrack::CEntryList* CGLInTrack::GetEntries(const std::string& strTarget) const
{
    const auto it = m_Schedules.find(strTarget);
    return it != m_Schedules.end() ? &it->second : nullptr;
}

const CGLInTrack::SCursor* CGLInTrack::GetCursor(const std::string& strTarget) const
{
    const auto it = m_Cursors.find(strTarget);
    return it != m_Cursors.end() ? &it->second : nullptr;
}

void CGLInTrack::ClearSchedule()
{
    if (m_bReleasing)
        return; // not while the cursors are walked (a target resetting its holder)
    m_Schedules.clear();
    m_Cursors.clear();
}

int CGLInTrack::ResetForRun()
{
    ClearSchedule();
    const std::string& strConnect = ControlConnectName(1);
    CElementList targets;
    CollectConnectionTargets(this, strConnect, targets);
    for (CGLElement* p : targets)
        if (p != nullptr && p != this)
            p->ResetForRun();
    m_bLighten = 0;
    for (CObject* p : m_ObjectList)
        delete p;
    m_ObjectList.clear();
    m_nValueA = 0;
    return 1;
}

// ---- Record ----

void CGLInTrack::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    SerializeInTrack(ar, m_nRecordVersion);
}

void CGLInTrack::SerializeInTrack(CArchive& ar, int nRecordVersion)
{
    const bool bLoading = ar.IsLoading();
    const int nVer =
        ar.SerializeVersion(bLoading ? IN_TRACK_VERSION : nRecordVersion, "CGLInTrack");
    ar.Field(m_fHeight);
    if (bLoading && nVer < IN_TRACK_V2_VALUE)
        m_fHeight *= 0.1f;
    ar.Field(m_fLength);
    ar.Field(m_fWidth);
    ar.Field(m_fColor1B);
    ar.Field(m_fColor1G);
    ar.Field(m_fColor1R);
    ar.Field(m_nValueB);
    if (!bLoading)
        ar.WriteObjectList(m_ObjectList);
    else
    {
        for (CObject* p : m_ObjectList)
            delete p;
        m_ObjectList.clear();
        ar.ReadOwnedObjectList(m_ObjectList);
    }
    if (nVer >= IN_TRACK_V2_VALUE)
        ar.Field(m_nValueA);
    else if (bLoading)
        SetColor2(0.8f, 0.1f, 0.1f);
    if (nVer >= IN_TRACK_V3_SCHEDULE)
    {
        if (!bLoading)
        {
            ar.WriteCount(static_cast<std::uint32_t>(m_Schedules.size()));
            for (const auto& [strTarget, entries] : m_Schedules)
            {
                ar << strTarget;
                ar.WriteCount(static_cast<std::uint32_t>(entries.size()));
                for (const auto& p : entries)
                    ar.WriteObject(p.get());
            }
        }
        else
        {
            ClearSchedule();
            const std::uint32_t nTargets = ar.ReadCount();
            ar.CheckCount(nTargets, 1 + 2); // a target name and its entry count at least
            for (std::uint32_t t = 0; t < nTargets; ++t)
            {
                std::string strTarget;
                ar >> strTarget;
                CEntryList& entries = m_Schedules[strTarget];
                const std::uint32_t nEntries = ar.ReadCount();
                ar.CheckCount(nEntries, 2);
                for (std::uint32_t i = 0; i < nEntries; ++i)
                {
                    auto* p = static_cast<CInTrackScheduleInfo*>(
                        ar.ReadObject(RUNTIME_CLASS(CInTrackScheduleInfo)));
                    if (p == nullptr)
                        continue;
                    ar.ClaimOwnership(p);
                    entries.emplace_back(p);
                }
            }
            RebuildCursors();
            // Due times lie on the model's start date, which a model file may hold after this
            // record (an in-track saved while selected is written with the selection, ahead of
            // the document's settings): the cursors are rebuilt once the whole model is read.
            if (auto* pRegistry = dynamic_cast<CElementRegistryServices*>(ar.m_pElementDocument))
                pRegistry->AddPostLoadFixup(this);
        }
    }
    else if (bLoading)
        ClearSchedule();
    m_nVersion = IN_TRACK_VERSION;
}

void CGLInTrack::AfterLoad()
{
    CGLElement::AfterLoad();
    RebuildCursors();
}

// ---- Properties and type defaults ----

void CGLInTrack::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    for (const char* psz :
         {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B", "Form"})
        RemovePropertyByName(list, psz);
    AddStringProperty(list, "BarCode", &CGLElement::GetBarCode, &CGLElement::SetBarCode);
    AddStringProperty(list, "Destination", &CGLElement::GetDestination,
                      &CGLElement::SetDestination);
}

void CGLInTrack::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
}

void CGLInTrack::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSizeAndColorDefaults(bWrite, IN_TRACK_SECTION, this, 1);
}

// ---- Drawing ----

void CGLInTrack::ShowContextMenu()
{
    TrackElementMenu(5, 458, this);
}

void CGLInTrack::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // Hidden, it shows no box even when what holds it (a group) draws it, unless the view shows
    // hidden elements.
    if (bShape && (IsVisible() || IsShowingHiddenElements(pView)))
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBox(m_fLength, m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}
