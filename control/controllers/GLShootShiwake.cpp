// The sorting-station controller: its plan files and look-ups, the loads counted into the plan,
// the cage stations it follows and its step.
#include "control/controllers/GLShootShiwake.h"

#include "control/controllers/ControllerFiles.h"
#include "control/controllers/GLCageStation.h"
#include "control/controllers/GLMasterBatchController.h"
#include "control/controllers/TobrelBatchController.h"
#include "customer/TobrelPallet.h"
#include "data/BatchDataFile.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/loads/TobrelBox.h"
#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/PathFunctions.h"
#include "platform/Archive.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <cstdint>
#include <limits>

#include "platform/Safeguards.h"

// Directs loads by a plan read from files, in which batches hold shooters, shooters hold stations,
// and sorter entries give outlets. LoadPlans fills it in a fixed order, since later files look up
// what earlier ones created. The stage style then picks the mode: at 0 loads are counted into the
// plan and sent to shooter stations while the cages are followed; otherwise boxes get a sorter
// outlet and a shoot conveyor is gated by batch. A step advances the clocks, runs the mode and
// handles one queued message; progress goes back to the batch controller.
IMPLEMENT_SERIAL(CGLShootShiwake, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Each stage names the record version that brought in a group of fields, and Serialize passes it
// along with the field. A new field needs a further stage, with SHIWAKE_VERSION moved to it.
enum : int
{
    SHIWAKE_V2_STAGE = 2,
    SHIWAKE_V3_OUTLETS = 3,
    SHIWAKE_V4_CAGE_FILL = 4,
    SHIWAKE_VERSION = SHIWAKE_V4_CAGE_FILL,
};

const std::string& Field(const std::vector<std::string>& fields, std::size_t i)
{
    static const std::string strEmpty;
    return i < fields.size() ? fields[i] : strEmpty;
}

int Number(const std::string& str)
{
    return qtext::Atoi(str);
}

// The item texts a load carries: batch, shooter code (area), cage code (store) and quantity.
const CTobrelItemFields* ItemOf(CGLElement* pBox, CGLElement* pPallet)
{
    if (pBox != nullptr)
        if (auto* p = dynamic_cast<CTobrelBox*>(pBox))
            return &p->GetItem();
    if (pPallet != nullptr)
        if (auto* p = dynamic_cast<CTobrelPallet*>(pPallet))
            return &p->GetItem();
    return nullptr;
}
} // namespace

CGLShootShiwake::CGLShootShiwake()
{
    // The family's defaults do not stay: a new station has the element's own, then its own.
    CGLShootShiwake::InitializeElement();
}

CGLShootShiwake::~CGLShootShiwake()
{
    ClearPlan();
    ClearTimetable();
    FreeMessages();
    // Cages keep a pointer back to their station, set in ResolveLinks. It is cleared only where it
    // still names this station, so a cage linked to another one keeps its link. While the document
    // closes the cages are left alone.
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
        ForEachCage(
            [this](CGLCageStation& cage)
            {
                if (cage.GetSortingStation() == this)
                    cage.SetSortingStation(nullptr);
            });
}

// The queue owns its messages as raw pointers: those not yet handled are deleted here, the others
// by TransferStep once handled.
void CGLShootShiwake::FreeMessages()
{
    for (CMessage* p : m_Queue)
        delete p;
    m_Queue.clear();
}

void CGLShootShiwake::InitializeElement()
{
    CGLElement::InitializeElement();
    InitializeStation();
}

void CGLShootShiwake::InitializeStation()
{
    SetColor1(0.6f, 0.8f, 0.2f);
    m_fLength = 0.4f;
    m_fWidth = 0.4f;
    m_fHeight = 0.2f;
    m_fRotationX = m_fRotationZ = m_fRotationY = 0.0f;
    m_nClassVersion = SHIWAKE_VERSION;
}

void CGLShootShiwake::OnElementDeleted(CGLElement* pGone)
{
    CTobrelController::OnElementDeleted(pGone);
    if (pGone == nullptr)
        return;
    if (pGone == m_pShootConveyor)
        m_pShootConveyor = nullptr;
    if (pGone == m_pBatchController)
        m_pBatchController = nullptr;
}

template <class F> void CGLShootShiwake::ForEachCage(F fn)
{
    // Walked at every step (the cages' hold, their piece counts): each linked element's kind
    // comes from the answers kept per class, not from a walk of its class tree.
    for (const auto& [strName, pElement] : GetNeighbourMap2())
        if (auto* pCage = CachedCast<CGLCageStation>(pElement))
            fn(*pCage);
}

// ---- Record and properties ----

void CGLShootShiwake::Serialize(CArchive& ar)
{
    // The plan and the timetable are not stored; LoadPlans builds them again. The order of the
    // fields is the layout, so a new one goes to the end, with its own stage.
    CGLElement::Serialize(ar);
    // A newer record is refused: fields it adds after the cage-fill pair would be read as the
    // next record's.
    const int nVer = ar.SerializeVersion(SHIWAKE_VERSION, "CGLShootShiwake");
    ar.Field(m_nShooterNumber);
    SerializeElementMap(ar, NeighbourMap2(), this);
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
    ar.Field(nVer, SHIWAKE_V2_STAGE, m_nStageStyle);
    ar.Field(nVer, SHIWAKE_V3_OUTLETS, m_nSorter1Last);
    ar.Field(nVer, SHIWAKE_V3_OUTLETS, m_nSorter2Last);
    ar.Field(nVer, SHIWAKE_V4_CAGE_FILL, m_nBatchesPerCageFill);
    ar.Field(nVer, SHIWAKE_V4_CAGE_FILL, m_nStandbyCageCount);
    m_nClassVersion = SHIWAKE_VERSION;
}

void CGLShootShiwake::SetVisibleFlag(int b)
{
    SetVisible(b);
}

void CGLShootShiwake::AddClassProperties(CPropertyList& list)
{
    CTobrelController::AddClassProperties(list);
    using S = CGLShootShiwake;
    AddIntProperty(list, "StageStyle", &S::GetStageStyle, &S::SetStageStyle);
    AddSpeedProperty(list, "Speed", &S::GetSpeedValue, &S::SetSpeedValue);
    AddBoolProperty(list, "Visible", &S::GetVisibleFlag, &S::SetVisibleFlag);
}

// Takes ownership of the message, so the sender must not delete it. It waits until a step handles
// it, one per step in order of arrival; a null is dropped.
void CGLShootShiwake::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage)
        m_Queue.push_back(pMessage);
}

// ---- Plan files ----

void CGLShootShiwake::ClearPlan()
{
    // Destroys the batches with their shooters and stations, so pointers handed out by FindBatch,
    // FindShooter and FindStation are invalid afterwards.
    m_Plan.clear();
}

void CGLShootShiwake::ClearTimetable()
{
    m_Timetable.clear();
}

namespace
{
// Reads a plan file and hands each field list of a line that is not a comment to fnLine, which
// answers false to stop. Answers TRUE when the file was read to its end.
template <class F> int ReadPlanFile(CGLElement* pOwner, const std::string& strPath, F fnLine)
{
    if (strPath.empty())
        return 0;
    std::vector<std::string> lines;
    const EControllerFile result = ReadControllerFile(strPath, lines);
    if (result == EControllerFile::NOT_OPENED)
    {
        TraceFileNotOpened(pOwner, strPath);
        return 0;
    }
    // Lines that were read before a read error are still handed on, so the plan may hold part of
    // the file although the answer is 0.
    for (const std::string& strLine : lines)
    {
        if (IsCommentLine(strLine))
            continue;
        // A false from fnLine ends the reading with 0 and without a trace; for a line it merely
        // skips, fnLine has to answer true.
        if (!fnLine(qtext::Split(strLine, '\t')))
            return 0;
    }
    if (result == EControllerFile::READ_ERROR)
    {
        // The read error names the file alone, not its folder.
        std::string strFolder, strFileName;
        SplitDirAndFileName(strPath, strFolder, strFileName);
        TraceFileReadError(pOwner, strFileName);
        return 0;
    }
    return 1;
}

// Takes the sum in 64 bits so that it can be tested before it is narrowed: 2147483647 fits,
// 2147483648 does not.
bool FitsPlanCount(std::int64_t n)
{
    return n >= std::numeric_limits<std::int32_t>::min() &&
           n <= std::numeric_limits<std::int32_t>::max();
}

// The trace of a plan line whose planned quantity leaves the range of a count, naming the line
// by its batch, shooter and store.
void TracePlanCountOutOfRange(CGLElement* pOwner, const std::string& strPath,
                              const std::vector<std::string>& fields)
{
    if (pOwner->m_pDocument != nullptr)
        pOwner->m_pDocument->TraceEvent(
            " Error : " + strPath + " Batch=" + Field(fields, 0) + " Shooter=" + Field(fields, 1) +
                " Store=" + Field(fields, 2) + " planned quantity is out of range. ",
            1, 7, pOwner);
}
} // namespace

// Neighbouring lines with the same batch number share one record: batches 1, 1, 2 give two
// records, the first with two shooters. A number that returns after another one opens a second
// record, which FindBatch then finds first.
int CGLShootShiwake::ReadBatchPlan(const std::string& strPath)
{
    std::string strPrevious;
    bool bFirst = true;
    return ReadPlanFile(this, strPath,
                        [&](const std::vector<std::string>& f)
                        {
                            const std::string& strBatch = Field(f, 0);
                            // An empty batch number before any batch has no record to join.
                            if (bFirst && strBatch.empty())
                                return true;
                            if (bFirst || strBatch != strPrevious)
                            {
                                m_Plan.push_back(std::make_unique<CShiwakeBatch>());
                                m_Plan.back()->m_strBatch = strBatch;
                            }
                            bFirst = false;
                            strPrevious = strBatch;
                            CShiwakeShooter shooter;
                            shooter.m_nNumber = Number(Field(f, 1));
                            shooter.m_strAreaCode = Field(f, 2);
                            m_Plan.back()->m_Shooters.push_back(std::move(shooter));
                            return true;
                        });
}

// Needs the batch plan, which creates the shooters, and the shared batch data, from which the
// quantities come; the file itself gives batch, shooter, store and station. The answer is 0 when
// the reading ended early or a line was left out for its range, although the lines accepted stay
// in the plan.
int CGLShootShiwake::ReadShooterPlan(const std::string& strPath)
{
    CBatchDataFile& table = SharedBatchData();
    bool bRefused = false;
    const int bRead = ReadPlanFile(
        this, strPath,
        [&](const std::vector<std::string>& f)
        {
            const std::string& strBatch = Field(f, 0);
            CShiwakeShooter* pShooter = FindShooter(strBatch, Number(Field(f, 1)));
            CShiwakeBatch* pBatch = FindBatch(strBatch);
            // A shooter the batch plan does not know ends the reading here; the lines after it are
            // not looked at.
            if (pShooter == nullptr || pBatch == nullptr)
                return false;
            const std::string& strStore = Field(f, 2);
            // The counts of the data table are 32-bit: their sum, and the totals of the shooter
            // and of the batch it adds to, must stay so. A line that would break one is left out
            // with a trace; the lines after it still count.
            const std::int64_t nPlan = table.SumValue(strBatch, pShooter->m_strAreaCode, strStore);
            // The additions run in 64 bits because nPlan has 64: a shooter at 2147483600 with a
            // further 100 gives 2147483700 and is refused instead of wrapping. The three tests
            // come before a total is changed, so a refused line leaves shooter and batch as they
            // were.
            if (!FitsPlanCount(nPlan) || !FitsPlanCount(pShooter->m_nPlan + nPlan) ||
                !FitsPlanCount(pBatch->m_nPlan + nPlan))
            {
                TracePlanCountOutOfRange(this, strPath, f);
                bRefused = true;
                return true;
            }
            CShiwakeStation station;
            station.m_nNumber = Number(Field(f, 3));
            station.m_strStoreCode = strStore;
            station.m_nPlan = static_cast<std::int32_t>(nPlan);
            pShooter->m_nPlan += station.m_nPlan;
            pBatch->m_nPlan += station.m_nPlan;
            // A station with nothing planned is not counted as open: CountIntoPlan closes a
            // station when a load brings it to its plan, and one that expects no load would keep
            // the shooter from reaching 0.
            if (nPlan > 0)
                ++pShooter->m_nOpenStations;
            pShooter->m_strTrackCode =
                table.FindAndMark(strBatch, pShooter->m_strAreaCode, strStore, pShooter->m_nNumber);
            pShooter->m_Stations.push_back(std::move(station));
            return true;
        });
    return bRead && !bRefused ? 1 : 0;
}

int CGLShootShiwake::ReadSorterPlan(const std::string& strPath)
{
    CBatchDataFile& table = SharedBatchData();
    bool bRefused = false;
    const int bRead = ReadPlanFile(this, strPath,
                                   [&](const std::vector<std::string>& f)
                                   {
                                       const std::string& strBatch = Field(f, 0);
                                       // The batch's total is a 32-bit count, as in the shooter
                                       // plan: a line whose sum leaves it is left out.
                                       const std::int64_t nCount = table.SumGroup(strBatch);
                                       if (!FitsPlanCount(nCount))
                                       {
                                           TracePlanCountOutOfRange(this, strPath, f);
                                           bRefused = true;
                                           return true;
                                       }
                                       CShiwakeBatch* pBatch = FindBatch(strBatch);
                                       if (pBatch == nullptr)
                                       {
                                           m_Plan.push_back(std::make_unique<CShiwakeBatch>());
                                           pBatch = m_Plan.back().get();
                                           pBatch->m_strBatch = strBatch;
                                       }
                                       CShiwakeSorterEntry entry;
                                       entry.m_nShooter = Number(Field(f, 1));
                                       entry.m_strStoreCode = Field(f, 2);
                                       entry.m_strAreaCode = Field(f, 3);
                                       entry.m_nCount = static_cast<std::int32_t>(nCount);
                                       // The sum covers the whole batch, so it is assigned, not
                                       // added: three lines of a batch of 120 leave 120, not 360.
                                       // It also replaces the total built up by ReadShooterPlan.
                                       pBatch->m_nPlan = entry.m_nCount;
                                       pBatch->m_SorterEntries.push_back(std::move(entry));
                                       return true;
                                   });
    return bRead && !bRefused ? 1 : 0;
}

int CGLShootShiwake::ReadTimetable(const std::string& strPath)
{
    return ReadPlanFile(this, strPath,
                        [&](const std::vector<std::string>& f)
                        {
                            // A line whose fourth column is another shooter's number is passed
                            // over, not refused, so the reading goes on.
                            if (Number(Field(f, 3)) != m_nShooterNumber)
                                return true;
                            CShiwakeTimetableEntry entry;
                            entry.m_nFirst = Number(Field(f, 0));
                            entry.m_nTime = ParseClockTime(Field(f, 1));
                            entry.m_nBatch = Number(Field(f, 2));
                            m_Timetable.push_back(entry);
                            return true;
                        });
}

// ---- Look-ups (the record read last wins) ----

CShiwakeBatch* CGLShootShiwake::FindBatch(const std::string& strBatch)
{
    // Searched from the end, so a batch number opened twice answers with its later record. The
    // pointer is borrowed from m_Plan and holds until ClearPlan.
    for (auto it = m_Plan.rbegin(); it != m_Plan.rend(); ++it)
        if ((*it)->m_strBatch == strBatch)
            return it->get();
    return nullptr;
}

CShiwakeShooter* CGLShootShiwake::FindShooter(const std::string& strBatch, int nShooter)
{
    // Looks into the one record FindBatch gives, while FindShooterNumber and GetShootDestination
    // go on through further records of the same number. The pointer leads into a vector and may
    // dangle once the batch gains another shooter.
    CShiwakeBatch* pBatch = FindBatch(strBatch);
    if (pBatch == nullptr)
        return nullptr;
    for (auto it = pBatch->m_Shooters.rbegin(); it != pBatch->m_Shooters.rend(); ++it)
        if (it->m_nNumber == nShooter)
            return &*it;
    return nullptr;
}

CShiwakeStation* CGLShootShiwake::FindStation(CShiwakeShooter* pShooter, int nStation)
{
    if (pShooter == nullptr)
        return nullptr;
    for (auto it = pShooter->m_Stations.rbegin(); it != pShooter->m_Stations.rend(); ++it)
        if (it->m_nNumber == nStation)
            return &*it;
    return nullptr;
}

int CGLShootShiwake::FindShooterNumber(const std::string& strBatch, const std::string& strArea)
{
    for (auto b = m_Plan.rbegin(); b != m_Plan.rend(); ++b)
    {
        if ((*b)->m_strBatch != strBatch)
            continue;
        for (auto s = (*b)->m_Shooters.rbegin(); s != (*b)->m_Shooters.rend(); ++s)
            if (s->m_strAreaCode == strArea)
                return s->m_nNumber;
    }
    return -1;
}

// The answer has two parts, each closed by a semicolon: the shooter's name and the input of the
// station. Shooter 7 with station 12 gives Shoot_007;Shoot_007_012In; and AssignDestination cuts
// it at the semicolons. A miss keeps the two-part form, so it can be cut likewise.
std::string CGLShootShiwake::GetShootDestination(const std::string& strBatch,
                                                 const std::string& strArea,
                                                 const std::string& strStore)
{
    for (auto b = m_Plan.rbegin(); b != m_Plan.rend(); ++b)
    {
        if ((*b)->m_strBatch != strBatch)
            continue;
        for (auto s = (*b)->m_Shooters.rbegin(); s != (*b)->m_Shooters.rend(); ++s)
        {
            if (s->m_strAreaCode != strArea)
                continue;
            for (auto t = s->m_Stations.rbegin(); t != s->m_Stations.rend(); ++t)
                if (t->m_strStoreCode == strStore)
                    return qtext::Format("Shoot_%03d", s->m_nNumber) + ";" +
                           qtext::Format("Shoot_%03d", s->m_nNumber) +
                           qtext::Format("_%03dIn", t->m_nNumber) + ";";
        }
    }
    return "UNKNOWN;UNKNOWN;";
}

// The store comes before the area in the parameters, unlike in GetShootDestination; both are
// strings, so the compiler would not notice a swap.
std::string CGLShootShiwake::GetSorterOutlet(const std::string& strBatch,
                                             const std::string& strStore,
                                             const std::string& strArea, int bSorterStyle)
{
    CShiwakeBatch* pBatch = FindBatch(strBatch);
    if (pBatch == nullptr)
        return {};
    for (auto e = pBatch->m_SorterEntries.rbegin(); e != pBatch->m_SorterEntries.rend(); ++e)
    {
        if (e->m_strStoreCode != strStore || e->m_strAreaCode != strArea)
            continue;
        // Outlets are numbered through both sorters, and the styled name counts from 1 again on
        // the second. With limits 10 and 20, number 7 gives AS1S7 or 7, number 14 gives AS2S4 or
        // 14, and 21 lies beyond both and gives an empty text.
        const int n = e->m_nShooter;
        if (n <= m_nSorter1Last)
            return bSorterStyle ? qtext::Format("AS1S%d", n) : qtext::Format("%d", n);
        if (n <= m_nSorter2Last)
            return bSorterStyle ? qtext::Format("AS2S%d", n - m_nSorter1Last)
                                : qtext::Format("%d", n);
        return {};
    }
    return {};
}

int CGLShootShiwake::GetSideOfBatch()
{
    // The side changes after two batches: 1 and 2 give side 2, 3 and 4 side 1, 5 and 6 side 2
    // again. For 3, n is odd and 3 / 2 = 1 is odd, so the two tests agree and the answer is 1.
    const int n = Number(m_strCurrentBatch);
    const bool bEven = n % 2 == 0;
    const bool bHalfEven = (n / 2) % 2 == 0;
    return bEven == bHalfEven ? 1 : 2;
}

void CGLShootShiwake::TracePlanReport()
{
    if (m_pDocument == nullptr)
        return;
    // Goes from last to first as the look-ups do, so of two records with one number the one
    // FindBatch uses is traced first.
    for (auto b = m_Plan.rbegin(); b != m_Plan.rend(); ++b)
    {
        const CShiwakeBatch& batch = **b;
        std::string str = "--------------------------------------------------\n";
        str += m_strName + " Shooter_Batch_info:\n";
        str += "BatchNo=" + batch.m_strBatch + "\n";
        if (!batch.m_Shooters.empty())
        {
            str += "\tShooter_info:\n";
            for (auto s = batch.m_Shooters.rbegin(); s != batch.m_Shooters.rend(); ++s)
            {
                str += qtext::Format("\tShooterNo=%d", s->m_nNumber) + "\n";
                str += "\tAreaCode=" + s->m_strAreaCode + "\n";
                str += "\tTrackCode=" + s->m_strTrackCode + "\n";
                str += qtext::Format("\tCountPlan=%03d", s->m_nPlan) + "\n";
                if (s->m_Stations.empty())
                    continue;
                str += "\t\tShiwake_info:\n";
                for (auto t = s->m_Stations.rbegin(); t != s->m_Stations.rend(); ++t)
                {
                    str += qtext::Format("\t\tStationNo=%d", t->m_nNumber) + "\n";
                    str += "\t\tStoreCode=" + t->m_strStoreCode + "\n";
                    str += qtext::Format("\t\tCountPlan=%03d", t->m_nPlan) + "\n\n";
                }
            }
        }
        if (!batch.m_SorterEntries.empty())
        {
            str += "\tQUV_info:\n";
            for (auto e = batch.m_SorterEntries.rbegin(); e != batch.m_SorterEntries.rend(); ++e)
            {
                str += qtext::Format("\tShooterNo=%d", e->m_nShooter) + "\n";
                str += "\tAreaCode=" + e->m_strAreaCode + "\n";
                str += "\tStoreCode=" + e->m_strStoreCode + "\n";
                str += qtext::Format("\tCountPlan=%03d", e->m_nCount) + "\n\n";
            }
        }
        m_pDocument->TraceEvent(str, 0, 14, this);
    }
}

// ---- Attachment and plans ----

void CGLShootShiwake::ResolveLinks()
{
    // The cage time starts equal to the delay and TimetableStep asks for more than the delay, so
    // the first step with time in it already meets that condition.
    m_fRunningTime = 0.0f;
    m_fReleaseDelay = 30.0f;
    m_fCageTime = 30.0f;
    ForEachCage([this](CGLCageStation& cage) { cage.SetSortingStation(this); });
}

int CGLShootShiwake::LoadPlans(const std::vector<std::string>& paths)
{
    if (paths.size() < 4)
        return 0;
    m_bReleasePending = 0;
    ClearPlan();
    ClearTimetable();
    // The order matters: ReadShooterPlan looks for shooters that ReadBatchPlan created, and
    // ReadSorterPlan sets the batch totals last. The sorter plan's answer alone decides whether
    // the loading goes on.
    ReadBatchPlan(paths[1]);
    ReadShooterPlan(paths[2]);
    ReadTimetable(GetFile(FILE_HOTEN_SYUKO));
    if (!ReadSorterPlan(paths[3]))
        return 0;
    if (m_nStageStyle == 0)
    {
        m_nActiveCageCount = m_nStandbyCageCount = 0;
        // A run awaits no cage of the last one: carried over, the batch controller's first batch
        // would wait for a cage report that never comes.
        m_nCagesToFinish = 0;
        ForEachCage(
            [this](CGLCageStation& cage)
            {
                if (cage.GetStatus() == 1)
                    ++m_nActiveCageCount;
                else if (m_nShooterNumber <= 0 && cage.GetStatus() == 2)
                    ++m_nStandbyCageCount;
            });
        // Batches are counted down to a cage fill at station number 0 alone; elsewhere the 0 keeps
        // BeginBatch from touching the fill plan.
        m_nFillBatchesLeft = m_nShooterNumber == 0 ? m_nBatchesPerCageFill : 0;
    }
    else
    {
        if (CShiwakeBatch* pBatch = FindBatch(m_strCurrentBatch))
        {
            // The plan goes into the next count, not the remaining one: the first finish takes the
            // remaining count to -1 and the following step adds the next count. With a plan of 50
            // that gives -1 + 50 = 49, so the 50th finish reaches 0.
            m_nRemainingCount = 0;
            m_nNextCount = pBatch->m_nPlan;
        }
        m_pShootConveyor = nullptr;
        for (const auto& [strName, pElement] : GetNeighbourMap2())
            if (pElement != nullptr && pElement->IsKindOf(RUNTIME_CLASS(CGLShootConveyer)))
            {
                m_pShootConveyor = static_cast<CGLShootConveyer*>(pElement);
                break;
            }
    }
    m_nFillPlan = 0;
    // StepShootMode reads this as the number 0 and takes it as nothing planned yet.
    m_strLastPlannedBatch = "0";
    m_bFillPlanned = 0;
    return 1;
}

void CGLShootShiwake::SetCurrentBatch(const std::string& strBatch)
{
    m_strCurrentBatch = strBatch;
    // A station numbered 0 or below with no cage fill to count reports progress as soon as a batch
    // is set; batch 0 is left out.
    if (m_nStageStyle == 0 && strBatch != "0" && m_nBatchesPerCageFill == 0 &&
        m_nShooterNumber <= 0 && m_pBatchController != nullptr)
        m_pBatchController->OnChuteProgress(this);
}

void CGLShootShiwake::BeginBatch()
{
    if (FindShooter(m_strCurrentBatch, m_nShooterNumber) == nullptr && m_nShooterNumber > 0)
        return;
    // With three batches to a fill the counter runs 3, 2, 1, 0, and the third call clears the fill
    // plan so that the next fill starts from nothing. At 0 the first test keeps the counter from
    // going negative.
    if (m_nFillBatchesLeft > 0 && --m_nFillBatchesLeft == 0)
        m_nFillPlan = 0;
}

// ---- Cages ----

CGLCageStation* CGLShootShiwake::FindFreeCage()
{
    // ForEachCage cannot be left early, so the null test in the lambda keeps the first match and
    // later free cages are ignored.
    CGLCageStation* pFree = nullptr;
    ForEachCage(
        [&pFree](CGLCageStation& cage)
        {
            if (pFree == nullptr && cage.GetStatus() == 1 && cage.GetCage() == nullptr &&
                cage.GetBusyMark() == 0)
                pFree = &cage;
        });
    return pFree;
}

int CGLShootShiwake::SumCageCounts()
{
    int nSum = 0;
    ForEachCage(
        [&nSum](CGLCageStation& cage)
        {
            if (cage.GetStatus() == 1)
                nSum += cage.GetPieceCount();
        });
    return nSum;
}

void CGLShootShiwake::SetCageHold(int bHold)
{
    ForEachCage(
        [bHold](CGLCageStation& cage)
        {
            if (cage.GetStatus() == 1)
                cage.SetHoldMark(bHold);
        });
}

int CGLShootShiwake::CageFinished()
{
    if (m_nStageStyle != 0)
    {
        // Only an exact 0 asks for a release; a finish that takes the count below 0 belongs to the
        // next batch, whose plan TransferStep then adds.
        if (--m_nRemainingCount == 0)
            m_bReleasePending = 1;
        return m_nRemainingCount;
    }
    // With three active cages FINISH_BATCH sets 3, and the third report reaches 0 and goes on to
    // the batch controller.
    --m_nCagesToFinish;
    if (m_nCagesToFinish <= 0 && m_pBatchController != nullptr)
    {
        const CShiwakeShooter* pShooter = FindShooter(m_strCurrentBatch, m_nShooterNumber);
        if (pShooter != nullptr && !pShooter->m_Stations.empty())
            m_pBatchController->CountDownFinish();
        // A station numbered 0 or below is armed again at once for the next round of cages; a
        // numbered shooter waits for the next finish message to set the count.
        if (m_nShooterNumber <= 0)
        {
            m_pBatchController->CountDownFinish();
            m_nCagesToFinish = m_nActiveCageCount;
        }
    }
    return m_nCagesToFinish;
}

// ---- Loads ----

int CGLShootShiwake::CountIntoPlan(CGLElement* pBox, CGLElement* pPallet)
{
    // The answer has three meanings: below 0 the load was not counted (no item, no place in the
    // plan, or too many pieces), at 0 the shooter has no open station left, above 0 that many are
    // still open.
    const CTobrelItemFields* pItem = ItemOf(pBox, pPallet);
    if (pItem == nullptr)
        return -1;
    const int q = pItem->m_nQuantity;
    m_strLastLoadBatch = pItem->m_strBatch;
    for (auto b = m_Plan.rbegin(); b != m_Plan.rend(); ++b)
    {
        if ((*b)->m_strBatch != pItem->m_strBatch)
            continue;
        for (auto s = (*b)->m_Shooters.rbegin(); s != (*b)->m_Shooters.rend(); ++s)
        {
            if (s->m_strAreaCode != pItem->m_strArea)
                continue;
            for (auto t = s->m_Stations.rbegin(); t != s->m_Stations.rend(); ++t)
            {
                if (t->m_strStoreCode != pItem->m_strStore)
                    continue;
                // Tested before a count is changed, so a load that does not fit leaves the plan
                // alone. Plan 10 with 8 done and 3 more gives 10 - 8 - 3 = -1; with 2 more the
                // station reaches 10 and is closed.
                if (t->m_nPlan < t->m_nDone + q)
                    return t->m_nPlan - t->m_nDone - q;
                s->m_nDone += q;
                t->m_nDone += q;
                if (t->m_nDone == t->m_nPlan)
                    --s->m_nOpenStations;
                if (m_pDocument)
                    m_pDocument->TraceEvent(
                        m_strName + " ," +
                            qtext::Format("Cage_%02d[%03d/%03d],Shoot_%02d[%04d/%04d]",
                                          t->m_nNumber, t->m_nDone, t->m_nPlan, s->m_nNumber,
                                          s->m_nDone, s->m_nPlan),
                        0, 14, this);
                return s->m_nOpenStations;
            }
        }
    }
    return -1;
}

void CGLShootShiwake::MarkIrregular(CGLElement* pBox, CGLElement* pPallet,
                                    const std::string& strBatch, const std::string& strShooter,
                                    const std::string& strCage, int nQuantity)
{
    // The caller must pass a box or a pallet, as the load is used without a test.
    CGLElement* pLoad = pBox != nullptr ? pBox : pPallet;
    pLoad->SetBarCode("UNKNOWN");
    pLoad->SetDestination("UNKNOWN");
    if (m_pDocument)
        m_pDocument->TraceEvent(m_strName + " irregal destination error" + " Batch=" + strBatch +
                                    ", Shooter=" + strShooter + ", Cage=" + strCage +
                                    qtext::Format(", Box=%02d", nQuantity),
                                0, 14, this);
}

void CGLShootShiwake::AssignDestination(CGLElement* pBox, CGLElement* pPallet)
{
    if (pBox == nullptr && pPallet == nullptr)
        return;
    const CTobrelItemFields* pItem = ItemOf(pBox, pPallet);
    const CTobrelItemFields none;
    const CTobrelItemFields& item = pItem != nullptr ? *pItem : none;
    if (m_nStageStyle != 0)
    {
        if (pBox == nullptr)
            return;
        // A negative count with nothing carried over means that the batch is used up and no
        // further plan is known, so the box has no outlet to go to.
        if (m_nRemainingCount < 0 && m_nNextCount == 0)
        {
            MarkIrregular(pBox, nullptr, item.m_strBatch, item.m_strArea, item.m_strStore,
                          item.m_nQuantity);
            return;
        }
        pBox->SetBarCode(GetSorterOutlet(item.m_strBatch, item.m_strStore, item.m_strArea, 1));
        return;
    }
    // Counting comes first: a load refused here gets no shooter name, and the batch controller
    // hears of a finished shooter before the load's texts are set.
    const int h = CountIntoPlan(pBox, pPallet);
    if (h == 0 && m_pBatchController != nullptr)
        m_pBatchController->OnChuteProgress(this);
    if (h < 0)
    {
        MarkIrregular(pBox, pPallet, item.m_strBatch, item.m_strArea, item.m_strStore,
                      item.m_nQuantity);
        return;
    }
    const std::string strDestination =
        GetShootDestination(item.m_strBatch, item.m_strArea, item.m_strStore);
    // For Shoot_007;Shoot_007_012In; the semicolons lie at 9 and 25, so the bar code takes the
    // first 9 characters and the destination the 25 - 9 - 1 = 15 between them.
    const int nSemi = qtext::Find(strDestination, ';');
    const std::string strShoot = qtext::Left(strDestination, nSemi);
    const int nSemi2 = qtext::Find(strDestination, ';', nSemi + 1);
    const std::string strInput = qtext::Mid(strDestination, nSemi + 1, nSemi2 - nSemi - 1);
    CGLElement* pLoad = pBox != nullptr ? pBox : pPallet;
    pLoad->SetBarCode(strShoot);
    pLoad->SetDestination(strInput);
}

// ---- Step ----

void CGLShootShiwake::TimetableStep()
{
    if (m_Timetable.empty())
        return;
    // Only the front entry is looked at, so at most one leaves per step and a later one waits even
    // if its time has passed. Time, batch and delay must all be met.
    const CShiwakeTimetableEntry& first = m_Timetable.front();
    if (first.m_nTime < m_fRunningTime && first.m_nBatch <= Number(m_strCurrentBatch) &&
        m_fCageTime > m_fReleaseDelay)
        m_Timetable.erase(m_Timetable.begin());
}

void CGLShootShiwake::StepShootMode()
{
    TimetableStep();
    if (m_nShooterNumber != 0 || m_pBatchController == nullptr)
        return;
    if (m_nBatchesPerCageFill > 0)
    {
        const int c = Number(m_strCurrentBatch);
        const int u = Number(m_pBatchController->GetLowestPreviousBatch());
        const int p = Number(m_strLastPlannedBatch);
        // c is the current batch, u the batch controller's lowest previous one, p the last one
        // planned. p < c adds a batch once; besides that it must lie below u or be the first one.
        // With p = 2 and c = 3 the batch is added when u = 4 but waits while u = 3.
        if ((c < u || (c > 0 && p <= 0)) && p < c)
        {
            const CShiwakeBatch* pBatch = FindBatch(m_strCurrentBatch);
            // The plans of successive batches add up until BeginBatch sets the sum back at the end
            // of a fill. A batch missing from the plan sets it to 0.
            m_nFillPlan = pBatch != nullptr ? m_nFillPlan + pBatch->m_nPlan : 0;
            m_bFillPlanned = 1;
            m_strLastPlannedBatch = m_strCurrentBatch;
        }
        if (m_bFillPlanned)
        {
            const int n = SumCageCounts();
            if (m_nFillPlan <= n)
            {
                // Cleared so that a fill is reported once: a plan of 120 waits at 118 pieces, is
                // reported at 120 and not again until another batch is planned.
                m_bFillPlanned = 0;
                m_pBatchController->SetShootCount(0);
                if (m_pDocument)
                    m_pDocument->TraceEvent(
                        LogTextQuvToKariokiArea(m_strCurrentBatch, m_nFillPlan, n), 3, 12, this);
            }
        }
        return;
    }
    // Without fills to count, the active cages are held while the batch controller's highest next
    // batch differs from the batch worked on here.
    SetCageHold(m_pBatchController->GetHighestNextBatch() != m_strCurrentBatch ? 1 : 0);
}

void CGLShootShiwake::StepSorterMode()
{
    if (m_pBatchController == nullptr)
        return;
    CGLShootConveyer* pShoot = m_pShootConveyor;
    if (pShoot == nullptr)
    {
        // Without a shoot conveyor there is no pallet to wait for, so a pending release goes out
        // at once.
        if (m_bReleasePending)
        {
            m_pBatchController->SetShootCount(0);
            m_bReleasePending = 0;
        }
        return;
    }
    const CElementList& loads = pShoot->GetWorkList();
    // An empty conveyor, or below a front load that is no CTobrelPallet, changes nothing: the gate
    // keeps its last state and a pending release stays pending.
    if (loads.empty() || loads.front() == nullptr)
        return;
    auto* pPallet = CachedCast<CTobrelPallet>(loads.front());
    if (pPallet == nullptr)
        return;
    // The pending release waits for a pallet of the next batch at the front, and then takes one
    // from the shoot count instead of setting it to 0 as above.
    if (pPallet->GetBatch() == m_pBatchController->GetHighestNextBatch())
    {
        pShoot->SetHandOverBlocked(0);
        if (m_bReleasePending)
        {
            m_pBatchController->SetShootCount(m_pBatchController->GetShootCount() - 1);
            m_bReleasePending = 0;
        }
    }
    else
        pShoot->SetHandOverBlocked(1);
}

void CGLShootShiwake::HandleMessage(CMessage& message)
{
    const std::string& strCommand = message.GetCommand();
    if (strCommand == "FINISH_BATCH" || strCommand == "FINISH_BATCH_FORCE")
    {
        // In shoot mode the message arms the cage count that CageFinished runs down, and the batch
        // itself comes through SetCurrentBatch. In sorter mode the message brings the batch; one
        // the plan lacks leaves the next count as it was.
        if (m_nStageStyle == 0)
            m_nCagesToFinish = m_nActiveCageCount;
        else
        {
            m_strCurrentBatch = message.GetStringParam("NextBatch");
            if (const CShiwakeBatch* pBatch = FindBatch(m_strCurrentBatch))
                m_nNextCount = pBatch->m_nPlan;
        }
        // The forced form passes over BeginBatch, so it does not use up a batch of the cage fill.
        if (strCommand == "FINISH_BATCH")
            BeginBatch();
    }
    else if (strCommand == "REQUEST_MAN_LOAD" && m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextRequestManLoad(message.GetSenderName()), 0, 13, this);
}

int CGLShootShiwake::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // Without power, or when the base step answers 0, the station stands still: clocks, timetable
    // and queued messages wait.
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || IsPowerOff())
        return 0;
    // Kept as a float summed step by step; over days of small steps it lags the clock.
    m_fRunningTime += fDt;
    m_fCageTime += fDt;
    // CageFinished took the count below 0 with the first finish of a batch; the carried plan is
    // added to it and then emptied, so that it counts once.
    if (m_nStageStyle != 0 && m_nRemainingCount < 0)
    {
        m_nRemainingCount += m_nNextCount;
        m_nNextCount = 0;
    }
    if (m_nStageStyle == 0)
        StepShootMode();
    else
        StepSorterMode();
    // Handled after the mode has run, so a finish message first shows in the mode of the following
    // step. The message is deleted right after its handling, so HandleMessage must not keep a
    // pointer to it.
    if (!m_Queue.empty())
    {
        CMessage* p = m_Queue.front();
        m_Queue.pop_front();
        HandleMessage(*p);
        delete p;
    }
    return 1;
}

// ---- Drawing ----

void CGLShootShiwake::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    // DrawElementCommon gets bShape by pointer; the marker is drawn only if it is still set
    // afterwards.
    int bChildren = 0, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
        DrawMarker(0);
    glPopMatrix();
}
