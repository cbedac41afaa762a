// The shuttle storage system's rack element: its rack form, the cars it knows by row, the
// retrieval planner, its record and its drawing.
#include "devices/cranes/GLWemb.h"

#include "control/GLWembSections.h"
#include "devices/RegisterAllClasses.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "geometry/GLSolids.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Random.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLWemb, CGLCrane, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : unsigned
{
    IDM_WEMB_MENUS = 462,
};

enum : int
{
    WEMB_V1_BANKS = 1,           // + visibility of the two banks, spare value
    WEMB_V2_RETRIEVAL_TIMER = 2, // + the time since the last retrieval was planned (mid-run only)
    WEMB_VERSION = WEMB_V1_BANKS,
    WEMB_NEWEST_READ = WEMB_V2_RETRIEVAL_TIMER,
};
static_assert(WEMB_VERSION == CGLWemb::CLASS_VERSION);

constexpr int MIN_BAYS = 5;
constexpr int MAX_BAYS = 100;
constexpr int MAX_LEVELS = 30;
// More cars than two banks of thirty levels, each with a shuttle and a transfer car, can hold.
constexpr std::size_t MAX_ATTACHED = 1000;

} // namespace

void RegisterWembClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLWemb>();
    reg.Add<CGLWembDory>();
    reg.Add<CGLWembDoryOutput>();
    reg.Add<CGLWembReserver>();
    reg.Add<CGLWembReserverInput>();
    reg.Add<CGLWembReserverOutput>();
}

CGLWemb::CGLWemb()
{
    SetWembDefaults();
}

CGLWemb::~CGLWemb()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // The cars and bank entries go with the rack; the crane takes its loads and holders.
    CElementList cars;
    cars.swap(m_AttachedCars);
    for (CGLElement* p : m_BankEntries)
        if (p != nullptr)
            cars.push_back(p);
    m_BankEntries.assign(2, nullptr);
    for (CGLElement* p : cars)
        RemoveFromDocument(p);
}

CGLElement* CGLWemb::Create()
{
    std::string strName;
    const int n = NewCopyNumber("WEMB_", strName);
    if (n == 0)
        return nullptr;
    auto* p = new CGLWemb;
    p->m_strName = strName;
    p->m_nId = n;
    return p;
}

void CGLWemb::InitializeElement()
{
    // After the crane's defaults and its "Crane" section: the rack's own values win.
    CGLCrane::InitializeElement();
    SetWembDefaults();
}

void CGLWemb::SetWembDefaults()
{
    m_nWembVersion = CLASS_VERSION;
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    m_fHeight = 5.0f;
    SetColor1(0.7f, 0.7f, 0.2f);
    SetColor2(0.7f, 0.7f, 0.2f);
    SetColor3(0.5f, 0.5f, 0.1f);
    m_nBayCount = 25;
    m_nLevelCount = 10;
    m_nBankCount = 2;
    m_Color4[0] = 0.2f;
    m_Color4[1] = 0.4f;
    m_Color4[2] = 0.8f;
    m_fRackCellHeight = 0.6f;
    m_fRackCellLength = 0.52f;
    m_fRackCellWidth = 0.75f;
    m_fRackSeperation = 3.35f;
    m_fBeamHeight = 0.1f;
    m_fRack1stLevelHeight = 1.35f;
    NormaliseRackCounts();
    m_bShowBank1 = m_bShowBank2 = 1;
    m_fSpareValue = 2.68f;
    m_RetrievalTimer.SetLimit(RETRIEVAL_PERIOD);
    m_RetrievalTimer.Start();
    m_BankEntries.resize(2, nullptr);
    m_bCarTableStale = true;
}

// ---- Rack form ----

void CGLWemb::ResetAisleGeometry()
{
    m_nBankCount = 2;
    m_nBayCount = std::clamp(MIN_BAYS * (m_nBayCount / MIN_BAYS), MIN_BAYS, MAX_BAYS);
    if (m_nLevelCount > MAX_LEVELS)
        m_nLevelCount = MAX_LEVELS;
    else if (m_nLevel <= 0)
        m_nLevel = 1;
    // A rack without levels holds nothing: at least one.
    m_nLevelCount = std::max(m_nLevelCount, 1);
    m_bCarTableStale = true;
}

void CGLWemb::NormaliseRackCounts()
{
    ResetAisleGeometry();
    RebuildRack();
}

void CGLWemb::RebuildRack()
{
    RestoreDisabledCells();
    RebuildCells();
    RebuildLevelTable();
    m_bCarTableStale = true;
}

int CGLWemb::RebuildLevelTable()
{
    m_LevelPositions.assign(static_cast<std::size_t>(std::max(m_nLevelCount, 0)) + 1, 0.0f);
    for (std::size_t i = 0; i < m_LevelPositions.size(); ++i)
        m_LevelPositions[i] = static_cast<float>(i) * m_fRackCellHeight + m_fRack1stLevelHeight;
    // As every crane's rack rebuild: the element's size follows the rack it has built (its
    // 0.8 x 1.0 x 5.0 defaults stand only until then).
    m_fHeight = m_fCraneHeight = m_LevelPositions.back();
    RebuildBaySections();
    return 1;
}

// ---- Cars, lifts and bank entries ----

void CGLWemb::SetBankLift(int nBank, CGLWembReserver* pLift)
{
    if (nBank != 1 && nBank != 2)
        return;
    (nBank == 1 ? m_pHeldObject1 : m_pHeldObject2) = pLift;
    if (pLift != nullptr)
    {
        pLift->SetParentLink(this);
        pLift->m_nBank = nBank;
    }
}

CGLWembReserver* CGLWemb::GetBankLift(int nBank) const
{
    CGLElement* p = nBank == 1 ? m_pHeldObject1 : nBank == 2 ? m_pHeldObject2 : nullptr;
    return dynamic_cast<CGLWembReserver*>(p);
}

int CGLWemb::AttachCar(CGLElement* pCar)
{
    if (pCar == nullptr || pCar == this || m_AttachedCars.size() >= MAX_ATTACHED)
        return 0;
    if (std::find(m_AttachedCars.begin(), m_AttachedCars.end(), pCar) != m_AttachedCars.end())
        return 0;
    m_AttachedCars.push_back(pCar);
    pCar->SetParentLink(this);
    m_bCarTableStale = true;
    return 1;
}

void CGLWemb::SetBankEntry(int nBank, CGLElement* pEntry)
{
    if (nBank == 1 || nBank == 2)
        m_BankEntries[static_cast<std::size_t>(nBank - 1)] = pEntry;
}

CGLElement* CGLWemb::GetBankEntry(int nBank) const
{
    return (nBank == 1 || nBank == 2) && m_BankEntries.size() == 2
               ? m_BankEntries[static_cast<std::size_t>(nBank - 1)]
               : nullptr;
}

const std::string* CGLWemb::GetBankDestination(int nBank) const
{
    const CGLElement* pEntry = GetBankEntry(nBank);
    if (pEntry == nullptr)
        return nullptr;
    return pEntry->m_pNextDevice != nullptr ? &pEntry->m_pNextDevice->m_strName
                                            : &pEntry->m_strName;
}

void CGLWemb::RebuildCarTable()
{
    const std::size_t nRows = static_cast<std::size_t>(2 * std::max(m_nLevelCount, 0));
    m_ShuttleTable.assign(nRows, nullptr);
    m_CarTable.assign(nRows, nullptr);
    for (CGLElement* p : m_AttachedCars)
    {
        if (p == nullptr || p->m_nBank < 1 || p->m_nBank > 2 || p->m_nLevel < 1 ||
            p->m_nLevel > m_nLevelCount)
            continue;
        const std::size_t i =
            static_cast<std::size_t>((p->m_nBank - 1) * m_nLevelCount + p->m_nLevel - 1);
        // The first of several cars of one row serves it.
        if (auto* pShuttle = dynamic_cast<CGLWembDory*>(p); pShuttle != nullptr)
        {
            if (m_ShuttleTable[i] == nullptr)
                m_ShuttleTable[i] = pShuttle;
        }
        else if (auto* pCar = dynamic_cast<CGLWembReserverOutput*>(p); pCar != nullptr)
        {
            if (m_CarTable[i] == nullptr)
                m_CarTable[i] = pCar;
        }
    }
    m_bCarTableStale = false;
}

CGLWembDory* CGLWemb::FindShuttle(int nBank, int nLevel)
{
    if (m_bCarTableStale)
        RebuildCarTable();
    if (nBank < 1 || nBank > 2 || nLevel < 1 || nLevel > m_nLevelCount)
        return nullptr;
    return m_ShuttleTable[static_cast<std::size_t>((nBank - 1) * m_nLevelCount + nLevel - 1)];
}

CGLWembReserverOutput* CGLWemb::FindTransferCar(int nBank, int nLevel)
{
    if (m_bCarTableStale)
        RebuildCarTable();
    if (nBank < 1 || nBank > 2 || nLevel < 1 || nLevel > m_nLevelCount)
        return nullptr;
    return m_CarTable[static_cast<std::size_t>((nBank - 1) * m_nLevelCount + nLevel - 1)];
}

void CGLWemb::ForgetCar(CGLElement* pGone)
{
    if (std::erase(m_AttachedCars, pGone) > 0)
        m_bCarTableStale = true;
    std::replace(m_BankEntries.begin(), m_BankEntries.end(), pGone,
                 static_cast<CGLElement*>(nullptr));
}

// ---- Planning ----

bool CGLWemb::IsPlannable(int nBank, int nBay, int nLevel) const
{
    return IsCellUsable(nBank, nBay, nLevel);
}

int CGLWemb::CountPlannableCells(int nBank, int nLevel, int bWithLoad) const
{
    return CountCellsInRange(nBank, 0, nLevel, bWithLoad != 0 ? 1 : 0); // every bay of the row
}

int CGLWemb::DrawIndex(int n)
{
    if (n <= 0)
        return 0;
    const int i = static_cast<int>(static_cast<double>(qrand::Next()) /
                                   static_cast<double>(qrand::RAND_MAXIMUM) * n);
    return i >= n ? n - 1 : i;
}

bool CGLWemb::PlanRetrieval()
{
    m_Candidates.clear();
    for (int nBank = 1; nBank <= m_nBankCount; ++nBank)
        for (int nLevel = 1; nLevel <= m_nLevelCount; ++nLevel)
            if (CountPlannableCells(nBank, nLevel, 1) > ORDER_SIZE - 1)
                m_Candidates.push_back((nBank - 1) * m_nLevelCount + nLevel - 1);
    if (m_Candidates.empty())
        return false;
    const int nRow =
        m_Candidates[static_cast<std::size_t>(DrawIndex(static_cast<int>(m_Candidates.size())))];
    const int nBank = nRow / m_nLevelCount + 1;
    const int nLevel = nRow % m_nLevelCount + 1;
    m_Candidates.clear();
    for (int nBay = 1; nBay <= m_nBayCount; ++nBay)
        if (IsCellUsable(nBank, nBay, nLevel) && GetCell(nBank, nBay, nLevel) != nullptr)
            m_Candidates.push_back(nBay);
    if (static_cast<int>(m_Candidates.size()) < ORDER_SIZE)
        return false;
    std::string strBays;
    for (int k = 0; k < ORDER_SIZE; ++k)
    {
        const std::size_t i =
            static_cast<std::size_t>(DrawIndex(static_cast<int>(m_Candidates.size())));
        const int nBay = m_Candidates[i];
        m_Candidates.erase(m_Candidates.begin() + static_cast<std::ptrdiff_t>(i));
        SetRetrievalReserved(nBank, nBay, nLevel, 1);
        strBays += std::to_string(nBay);
        strBays += ',';
    }
    // The order goes to the row's shuttle, never to its transfer car (found by the same bank and
    // level), which fetches nothing. A row without its shuttle keeps the five reserved and the
    // order is dropped: the row then leaves the candidates once fewer than five of its loads are
    // free for planning.
    CGLWembDory* pShuttle = FindShuttle(nBank, nLevel);
    if (pShuttle == nullptr)
        return false;
    auto* pOrder = new CMessage;
    pOrder->SetIntParam("m_nMessageType", MESSAGE_RETRIEVE);
    pOrder->SetStringParam("strBayLocation", strBays);
    pShuttle->ReceiveTransportInstruction(pOrder);
    return true;
}

// ---- Step ----

int CGLWemb::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    m_RetrievalTimer.AddTime(fDt);
    if (m_RetrievalTimer.IsExpired())
    {
        m_RetrievalTimer.Start();
        auto* pPlan = new CMessage;
        pPlan->SetIntParam("m_nMessageType", MESSAGE_PLAN);
        CGLCrane::ReceiveTransportInstruction(pPlan);
    }
    if (m_JobQueue.empty())
        return 1;
    SyncJobHeads();
    CMessage* pHead = m_JobQueue.front();
    m_nJobMessageType = m_JobHeads.front().nType;
    EraseQueuedJob(0);
    if (m_nJobMessageType == MESSAGE_PLAN)
        PlanRetrieval();
    delete pHead;
    return 1;
}

int CGLWemb::ResetForRun()
{
    CGLElement* apHolders[2] = {m_pHeldObject1, m_pHeldObject2};
    CGLCrane::ResetForRun();
    m_pHeldObject1 = apHolders[0];
    m_pHeldObject2 = apHolders[1];
    // A new run plans its first retrieval a whole period after its start, as the first run did.
    m_RetrievalTimer.SetLimit(RETRIEVAL_PERIOD);
    m_RetrievalTimer.Start();
    for (CGLElement* p : apHolders)
        if (p != nullptr)
            p->ResetForRun();
    for (CGLElement* p : m_AttachedCars)
        if (p != nullptr)
            p->ResetForRun();
    m_bCarTableStale = true;
    return 1;
}

void CGLWemb::DeleteHeldObjects()
{
    // Its loads, lifts, cars and bank entries are the rack's parts: they go in the same step,
    // and its undo gives each back to its place.
    CGLCrane::DeleteHeldObjects();
    for (CGLElement* p : CElementList(m_AttachedCars))
        SelectHeldForDeletion(p);
    for (CGLElement* p : CElementList(m_BankEntries))
        SelectHeldForDeletion(p);
}

namespace
{
// The undo places of the cars (index: in the car list) and of the bank entries (index: the
// bank's), after the crane's own kinds.
constexpr int PLACE_CAR = CGLCrane::PLACE_IO_SECTION + 1;
constexpr int PLACE_BANK_ENTRY = CGLCrane::PLACE_IO_SECTION + 2;
} // namespace

int CGLWemb::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    int n = 0;
    const int nKind = pChild == nullptr                          ? -1
                      : IndexOfObject(m_AttachedCars, pChild, n) ? PLACE_CAR
                      : IndexOfObject(m_BankEntries, pChild, n)  ? PLACE_BANK_ENTRY
                                                                 : -1;
    if (nKind < 0)
        return CGLCrane::FindChildPlace(pChild, pKind, pIndex);
    return AnswerChildPlace(pKind, pIndex, nKind, n);
}

int CGLWemb::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind != PLACE_CAR && nKind != PLACE_BANK_ENTRY)
        return CGLCrane::InsertChildAt(pChild, nKind, nIndex);
    if (pChild == nullptr || FindChildPlace(pChild, nullptr, nullptr))
        return 0; // already held: a swap back must not hold it twice
    if (nKind == PLACE_CAR)
        InsertObjectAt(m_AttachedCars, pChild, nIndex);
    else if (nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_BankEntries.size() &&
             m_BankEntries[static_cast<std::size_t>(nIndex)] == nullptr)
        m_BankEntries[static_cast<std::size_t>(nIndex)] = pChild;
    else
        return 0;
    m_bCarTableStale = true;
    return 1;
}

void CGLWemb::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    // The holders are the lifts here, not platform loads: forgetting one ends no job.
    for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2})
        if (*pp == pGone)
        {
            *pp = nullptr;
            if (pGone->GetParentDevice() == this)
                pGone->SetParentLink(nullptr);
            return;
        }
    const bool bCar =
        std::find(m_AttachedCars.begin(), m_AttachedCars.end(), pGone) != m_AttachedCars.end() ||
        std::find(m_BankEntries.begin(), m_BankEntries.end(), pGone) != m_BankEntries.end();
    if (bCar)
    {
        ForgetCar(pGone);
        if (pGone->GetParentDevice() == this)
            pGone->SetParentLink(nullptr);
    }
    CGLElement* apHolders[2] = {m_pHeldObject1, m_pHeldObject2};
    CGLCrane::OnElementDeleted(pGone);
    m_pHeldObject1 = apHolders[0];
    m_pHeldObject2 = apHolders[1];
}

void CGLWemb::ShowContextMenu()
{
    TrackElementMenu(0, IDM_WEMB_MENUS, this);
}

// ---- Archive ----

void CGLWemb::Serialize(CArchive& ar)
{
    CGLCrane::Serialize(ar);
    // A rack saved mid-run keeps how far its retrieval timer ran, so that the model opened again
    // plans its retrievals when the unsaved one does; one that has not run (or was reset) is
    // written as before.
    const bool bTimed = ar.IsStoring() && m_RetrievalTimer.GetElapsed() != 0.0;
    const int nVer = ar.SerializeVersion(bTimed ? WEMB_V2_RETRIEVAL_TIMER : WEMB_VERSION,
                                         WEMB_NEWEST_READ, "CGLWemb");
    ar.Field(nVer, WEMB_V1_BANKS, m_bShowBank1);
    ar.Field(nVer, WEMB_V1_BANKS, m_bShowBank2);
    ar.Field(nVer, WEMB_V1_BANKS, m_fSpareValue);
    double dTimed = m_RetrievalTimer.GetElapsed();
    ar.Field(nVer, WEMB_V2_RETRIEVAL_TIMER, dTimed);
    if (ar.IsStoring())
    {
        ar.WriteObjectList(m_AttachedCars);
        ar.WriteObjectList(m_BankEntries);
        return;
    }
    if (!std::isfinite(dTimed) || dTimed < 0.0)
        ThrowDamagedRecord("CGLWemb", "retrieval timer " + std::to_string(dTimed));
    m_RetrievalTimer.SetElapsed(nVer >= WEMB_V2_RETRIEVAL_TIMER ? dTimed : 0.0);
    m_AttachedCars.clear();
    ar.ReadObjectList(m_AttachedCars);
    CElementList entries;
    ar.ReadObjectList(entries);
    if (m_AttachedCars.size() > MAX_ATTACHED)
        ThrowDamagedRecord("CGLWemb",
                           "attached car count " + std::to_string(m_AttachedCars.size()));
    if (entries.size() > 2)
        ThrowDamagedRecord("CGLWemb", "bank entry count " + std::to_string(entries.size()));
    std::erase(m_AttachedCars, nullptr);
    entries.resize(2, nullptr);
    m_BankEntries = entries;
    // Counts edited after the rack took its form are kept as saved: the crane's record has
    // bounded them already, and the planner and the car table read any counts safely.
    m_nWembVersion = CLASS_VERSION;
    m_bCarTableStale = true;
}

// ---- Drawing ----

void CGLWemb::DrawRackSide(int nBank, CQoremuView* pView, int bBody, int bLoads) const
{
    const float fSide = (nBank == 1 ? -1.0f : 1.0f) * m_fRackSeperation / 2.0f;
    glPushMatrix();
    glTranslatef(fSide, 0.0f, 0.0f);
    if (bBody)
    {
        const float fRow = static_cast<float>(m_nBayCount) * m_fRackCellLength;
        const float fTop = m_LevelPositions.empty() ? m_fHeight : m_LevelPositions.back();
        glLoadName(static_cast<GLuint>(m_nId)); // the lift and cars drawn before named themselves
        SetElementPartColor(*this, m_Color4[0], m_Color4[1], m_Color4[2]);
        // Posts every five bays, beams at every level.
        for (int nBay = 0; nBay <= m_nBayCount; nBay += 5)
        {
            glPushMatrix();
            glTranslatef(0.0f, 0.0f, -static_cast<float>(nBay) * m_fRackCellLength);
            DrawBoxOnBase(m_fRackCellWidth, fTop, 0.04, 1);
            glPopMatrix();
        }
        for (float fLevel : m_LevelPositions)
        {
            glPushMatrix();
            glTranslatef(0.0f, fLevel - m_fBeamHeight, -fRow / 2.0f);
            DrawBoxOnBase(m_fRackCellWidth, m_fBeamHeight, fRow, 1);
            glPopMatrix();
        }
    }
    if (bLoads)
        DrawRackPallets(nBank == 1 ? m_WorkList : m_WorkList2, pView);
    glPopMatrix();
}

void CGLWemb::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    glLoadName(static_cast<GLuint>(m_nId));
    for (int nBank = 1; nBank <= 2; ++nBank)
    {
        // A hidden bank hides its lift, its entry and its cars; its rack and the loads stored
        // in it stay in sight.
        if (GetShowBank(nBank))
        {
            if (CGLElement* pLift = nBank == 1 ? m_pHeldObject1 : m_pHeldObject2)
                pLift->Draw(pView);
            if (CGLElement* pEntry = GetBankEntry(nBank))
                pEntry->Draw(pView);
            for (CGLElement* p : m_AttachedCars)
                if (p != nullptr && p->m_nBank == nBank)
                    p->Draw(pView);
        }
        // The frame follows the body answer and the stored loads the loads answer: a rack whose
        // frame waits for the translucent pass still shows its loads in the opaque one.
        if (bBody || bLoads)
            DrawRackSide(nBank, pView, bBody, bLoads);
    }
    glPopMatrix();
}
