// The master batch controller: schedule files, groups of batch controllers and the hand-out of
// batches.
#include "control/controllers/GLMasterBatchController.h"

#include "control/controllers/ControllerFiles.h"
#include "control/controllers/TobrelBatchController.h"
#include "data/BatchDataFile.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <cstdint>
#include <limits>

#include "platform/Safeguards.h"

// Hands the batches of a schedule file out to the batch controllers among the master's neighbours.
// StartEmulation loads the schedule and the shared batch table, sorts the controllers into groups
// by area, deals out the first batches and starts the controllers. After that AdvanceController
// moves one controller on at a time, and FinishAll ends it when the schedule has nothing further.
// Schedule, groups and active count belong to one run and must be built in that order, since
// dealing needs both the entries and the groups. The groups hold plain pointers to controllers
// found in the neighbour map.
IMPLEMENT_SERIAL(CGLMasterBatchController, CTobrelController, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    MASTER_VERSION = 1,
};

// The decimal value of a batch name's leading digits.
int BatchNumber(const std::string& strBatch)
{
    // Comparing by value puts batch 9 before batch 10, where a text compare would not. A name
    // without leading digits counts as 0.
    return qtext::Atoi(strBatch);
}
} // namespace

CBatchDataFile& SharedBatchData()
{
    // Built at the first call and kept until the program ends, so each caller works on the same
    // table and a Clear is felt by all of them.
    static CBatchDataFile s_table;
    return s_table;
}

CGLMasterBatchController::CGLMasterBatchController()
{
    InitializeMaster();
}

CGLMasterBatchController::~CGLMasterBatchController()
{
    ClearGroups();
    ClearSchedule();
    // The neighbours are only unhooked while the document stays open. GetFile, the groups and the
    // schedule are no longer needed by then.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
        DetachFromNeighbours2();
}

void CGLMasterBatchController::InitializeElement()
{
    CTobrelController::InitializeElement();
    InitializeMaster();
}

void CGLMasterBatchController::InitializeMaster()
{
    m_nMasterVersion = MASTER_VERSION;
    m_nActiveCount = 0;
    m_fCycleTime = 5.0f;
}

CGLElement* CGLMasterBatchController::Create()
{
    std::string strName;
    // A number of 0 means no copy can be named, and the caller gets null instead of an element.
    const int n = NewCopyNumber("MASTER_BATCH_CONTROLLER_", strName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLMasterBatchController;
    p->m_strName = strName;
    p->m_nId = n;
    p->SetPosition(0.0f, 0.0f, 0.0f);
    p->SetColor1(0.8f, 0.8f, 0.0f);
    p->m_fLength = 0.9f;
    p->m_fWidth = 0.9f;
    p->m_fHeight = 0.45f;
    return p;
}

void CGLMasterBatchController::Serialize(CArchive& ar)
{
    // The master carries none of the shared file names: the element's record, then its own.
    CGLElement::Serialize(ar);
    // The stored version word is read and not used: every version holds this layout.
    ar.SerializeVersion(MASTER_VERSION, CArchive::EVERY_VERSION, "CGLMasterBatchController");
    // The order of the record is fixed: element, version word, neighbour map. Loading reads in the
    // same order, so moving one of these calls makes stored documents unreadable.
    SerializeElementMap(ar, NeighbourMap2(), this);
    m_nMasterVersion = MASTER_VERSION;
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
}

void CGLMasterBatchController::AddClassProperties(CPropertyList& list)
{
    CTobrelController::AddClassProperties(list);
    using M = CGLMasterBatchController;
    AddFloatProperty(list, "CycleTime", &M::GetCycleTime, &M::SetCycleTime);
}

void CGLMasterBatchController::OnSimulationStart()
{
    CTobrelController::OnSimulationStart();
    StartEmulation(this);
}

int CGLMasterBatchController::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // With the power off, or when the base class declines the step, the colour stays as it was.
    // Otherwise it is yellow while a controller still has batches to run and grey once the count
    // is down to 0.
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || IsPowerOff())
        return 0;
    if (m_nActiveCount > 0)
        SetColor1(0.8f, 0.8f, 0.0f);
    else
        SetColor1(0.25f, 0.25f, 0.25f);
    return 1;
}

// ---- Files ----

int CGLMasterBatchController::ReadScheduleList(std::vector<std::string>& paths)
{
    ClearSchedule();
    const std::string& strList = GetFile(FILE_BATCH_DATA);
    // The batch controllers read the same list: the master finds the schedule where they find
    // their files, beside the list, and follows no name out of its folder.
    std::vector<std::string> read;
    const EControllerFile result = ReadBatchFileList(strList, read);
    if (result == EControllerFile::NOT_OPENED)
    {
        TraceFileNotOpened(this, strList);
        return 0;
    }
    // After a read error the caller still receives the paths read so far, together with the result
    // 0. When the list can't be opened, paths is left untouched.
    paths = std::move(read);
    if (result == EControllerFile::READ_ERROR)
    {
        TraceFileReadError(this, strList);
        return 0;
    }
    return 1;
}

void CGLMasterBatchController::ClearSchedule()
{
    m_Schedule.clear();
}

void CGLMasterBatchController::ClearGroups()
{
    m_Groups.clear();
}

// Appends to the schedule without clearing it, so the caller clears first. Entries read before a
// read error stay in the schedule although the result is 0.
int CGLMasterBatchController::ReadSchedule(const std::string& strPath)
{
    if (strPath.empty())
        return 0;
    std::vector<std::string> lines;
    const EControllerFile result = ReadControllerFile(strPath, lines);
    if (result == EControllerFile::NOT_OPENED)
    {
        TraceFileNotOpened(this, strPath);
        return 0;
    }
    for (const std::string& strLine : lines)
    {
        if (IsCommentLine(strLine))
            continue;
        CScheduleEntry entry;
        // The batch name is the text before the first tab, the start time the text up to the
        // second tab or the line's end. In "12<tab>08:30<tab>x" the tabs are at 2 and 8, so Mid
        // takes 8 - 2 - 1 = 5 characters, "08:30". Without a tab the whole line is the name and
        // the entry keeps its default start second.
        const int nTab = qtext::Find(strLine, '\t');
        entry.m_strBatch = nTab >= 0 ? qtext::Left(strLine, nTab) : strLine;
        if (nTab >= 0)
        {
            const int nNext = qtext::Find(strLine, '\t', nTab + 1);
            entry.m_nStartSecond =
                ParseClockTime(nNext >= 0 ? qtext::Mid(strLine, nTab + 1, nNext - nTab - 1)
                                          : qtext::Mid(strLine, nTab + 1));
        }
        m_Schedule.push_back(std::move(entry));
    }
    if (result == EControllerFile::READ_ERROR)
    {
        TraceFileReadError(this, strPath);
        return 0;
    }
    return 1;
}

// ---- Groups and dispatch ----

CBatchControllerGroup* CGLMasterBatchController::FindGroup(int nGroup)
{
    for (auto it = m_Groups.rbegin(); it != m_Groups.rend(); ++it)
        if ((*it)->m_nGroup == nGroup)
            return it->get();
    return nullptr;
}

void CGLMasterBatchController::BuildGroups()
{
    ClearGroups();
    // The count is of the controllers grouped at this start: a run started again after one that
    // stopped part way does not add them twice (the marker would never turn grey).
    m_nActiveCount = 0;
    for (const auto& [strName, pElement] : GetNeighbourMap2())
    {
        if (pElement == nullptr || !pElement->IsKindOf(RUNTIME_CLASS(CTobrelBatchController)))
            continue;
        auto* pController = static_cast<CTobrelBatchController*>(pElement);
        const int nGroup = pController->GetArea();
        CBatchControllerGroup* pGroup = FindGroup(nGroup);
        if (pGroup == nullptr)
        {
            m_Groups.push_back(std::make_unique<CBatchControllerGroup>());
            pGroup = m_Groups.back().get();
            pGroup->m_nGroup = nGroup;
        }
        const int nOrder = pController->GetOptionWord();
        // Keeps the group in ascending option word. The <= places a newcomer behind its equals:
        // with 1 and 3 present, another 1 goes between them. This order decides who gets the
        // earlier batch in DispatchBatch.
        auto it = pGroup->m_Controllers.begin();
        while (it != pGroup->m_Controllers.end() && (*it)->GetOptionWord() <= nOrder)
            ++it;
        pGroup->m_Controllers.insert(it, pController);
        ++m_nActiveCount;
    }
}

// Returns 1 only when every stage succeeded. A failure part way undoes nothing: controllers that
// were already started stay started.
int CGLMasterBatchController::StartEmulation(CGLElement* pStarter)
{
    m_pStarter = pStarter;
    std::vector<std::string> paths;
    if (!ReadScheduleList(paths))
        return 0;
    // A list without a schedule file has nothing to start.
    if (paths.empty())
        return 0;
    ClearSchedule();
    if (!ReadSchedule(paths.front()))
        return 0;
    SharedBatchData().Clear();
    SharedBatchData().ReadFile(GetFile(FILE_KYAKUSAKI_SYUKO), this);
    BuildGroups();
    int nFirstSecond = 0;
    const std::string strFirst = NextScheduledBatch({}, nFirstSecond);
    // Each controller needs a batch before its own StartEmulation runs, so the batches are dealt
    // out here with 0 as the first one's start second. An empty schedule gives an empty name, and
    // the start ends here.
    if (!DispatchBatch(strFirst, 0))
        return 0;
    for (const auto& [strName, pElement] : GetNeighbourMap2())
        if (pElement != nullptr && pElement->IsKindOf(RUNTIME_CLASS(CTobrelBatchController)) &&
            !static_cast<CTobrelBatchController*>(pElement)->StartEmulation(this))
            return 0;
    const std::string& strHeld = GetFile(FILE_HOTEN_SYUKO);
    // Lets go of the file held since an earlier start before opening it anew.
    m_pHeldFile.reset();
    // Opened only when it is a regular file: a pipe would never open. Its size does not matter,
    // as nothing is read from it.
    std::FILE* pFile = strHeld.empty()
                           ? nullptr
                           : qpath::OpenRegularFile(qpath::ToNativePath(strHeld),
                                                    std::numeric_limits<std::uint64_t>::max());
    if (pFile == nullptr)
    {
        TraceFileNotOpened(this, strHeld);
        return 0;
    }
    m_pHeldFile.reset(pFile);
    // Deals the same batches again, now with the first one's real start second. With 12 at 28800
    // and 13 at 30600, a group of two got (12, 0) and (13, 30600) above and gets (12, 28800) and
    // (13, 30600) here.
    return DispatchBatch(strFirst, nFirstSecond);
}

// An empty name asks for the first entry. Names are matched as exact text, so "07" does not find
// "7", and the first match decides when a name is listed twice. An empty result means the last
// entry or an unknown name, and nStartSecond then keeps its old value.
std::string CGLMasterBatchController::NextScheduledBatch(const std::string& strBatch,
                                                         int& nStartSecond)
{
    if (m_Schedule.empty())
        return {};
    if (strBatch.empty())
    {
        nStartSecond = m_Schedule.front().m_nStartSecond;
        return m_Schedule.front().m_strBatch;
    }
    for (std::size_t i = 0; i < m_Schedule.size(); ++i)
    {
        if (m_Schedule[i].m_strBatch != strBatch)
            continue;
        if (i + 1 == m_Schedule.size())
            return {};
        nStartSecond = m_Schedule[i + 1].m_nStartSecond;
        return m_Schedule[i + 1].m_strBatch;
    }
    return {};
}

int CGLMasterBatchController::DispatchBatch(const std::string& strBatch, int nStartSecond)
{
    if (m_Groups.empty() || strBatch.empty())
        return 0;
    for (auto it = m_Groups.rbegin(); it != m_Groups.rend(); ++it)
    {
        const auto& controllers = (*it)->m_Controllers;
        if (controllers.size() == 1)
        {
            controllers.front()->SetBatch(strBatch, nStartSecond);
            continue;
        }
        std::string strCurrent = strBatch;
        int nSecond = nStartSecond;
        // Controllers take consecutive schedule entries in group order, each with that entry's own
        // start second.
        for (CTobrelBatchController* p : controllers)
        {
            p->SetBatch(strCurrent, nSecond);
            strCurrent = NextScheduledBatch(strCurrent, nSecond);
        }
    }
    return 1;
}

std::string CGLMasterBatchController::GetLatestAssignedBatch(int nGroup)
{
    CBatchControllerGroup* pGroup = FindGroup(nGroup);
    if (pGroup == nullptr)
        return {};
    // Starting from "0" with a strict compare means a batch whose number is 0 is never the latest.
    // The highest number wins, wherever it stands in the schedule.
    std::string strBest = "0";
    for (CTobrelBatchController* p : pGroup->m_Controllers)
    {
        const std::string& str = p->GetBatchNumber();
        if (!str.empty() && BatchNumber(str) > BatchNumber(strBest))
            strBest = str;
    }
    return strBest == "0" ? std::string() : strBest;
}

std::string CGLMasterBatchController::GetEarliestAssignedBatch(int nGroup)
{
    const std::string* pBest = FindEarliestAssignedBatch(nGroup);
    return pBest != nullptr ? *pBest : std::string();
}

// Returns a pointer to the string GetBatchNumber handed out, or null for an unknown group or one
// without a batch below 999. GetEarliestAssignedBatch copies it at once for callers that keep the
// name.
const std::string* CGLMasterBatchController::FindEarliestAssignedBatch(int nGroup)
{
    CBatchControllerGroup* pGroup = FindGroup(nGroup);
    if (pGroup == nullptr)
        return nullptr;
    // From 999: a batch numbered 999 or above is never the earliest.
    int nBest = 999;
    const std::string* pBest = nullptr;
    for (CTobrelBatchController* p : pGroup->m_Controllers)
    {
        const std::string& str = p->GetBatchNumber();
        if (str.empty())
            continue;
        const int n = BatchNumber(str);
        if (n < nBest)
        {
            nBest = n;
            pBest = &str;
        }
    }
    return pBest;
}

// The first controller without an active batch wins outright. If all are busy, the one with the
// lowest batch number is taken, and null comes back when none is below 999.
CTobrelBatchController*
CGLMasterBatchController::SelectIdleController(CBatchControllerGroup* pGroup)
{
    if (pGroup == nullptr)
        return nullptr;
    int nBest = 999;
    CTobrelBatchController* pBest = nullptr;
    for (CTobrelBatchController* p : pGroup->m_Controllers)
    {
        const std::string str = p->GetActiveBatch();
        if (str.empty())
            return p;
        if (BatchNumber(str) < nBest)
        {
            nBest = BatchNumber(str);
            pBest = p;
        }
    }
    return pBest;
}

int CGLMasterBatchController::AdvanceController(CTobrelBatchController* pController)
{
    if (pController == nullptr)
        return 0;
    CBatchControllerGroup* pGroup = FindGroup(pController->GetArea());
    if (pGroup == nullptr)
        return 0;
    int nSecond = 0;
    const std::string strCurrent = pController->GetActiveBatch();
    // A lone controller follows on from its own batch. In a larger group the next batch comes
    // after the highest one assigned to any member: with 12 and 13 running, the controller that
    // ends 12 gets 14, not 13 a second time.
    const std::string strNext =
        pGroup->m_Controllers.size() == 1
            ? NextScheduledBatch(strCurrent, nSecond)
            : NextScheduledBatch(GetLatestAssignedBatch(pGroup->m_nGroup), nSecond);
    if (strNext == strCurrent)
        return 1;
    if (!strNext.empty())
        pController->SetBatch(strNext, nSecond);
    else
    {
        // Nothing is left in the schedule for this controller. It leaves the active count, which
        // turns the marker grey after the last one, and the result is still 1.
        --m_nActiveCount;
        pController->FinishAll();
    }
    return 1;
}
