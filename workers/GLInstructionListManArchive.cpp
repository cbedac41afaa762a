// The worker's record in the model archive: written in the latest form, read from every form
// models were saved in. Texts that older forms kept loose now live in the text slots.
#include "control/jobs/GLJobManager.h"
#include "data/JobRecords.h"
#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementChildList.h"
#include "elements/ElementRecord.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GL3DSGraphic.h"
#include "geometry/LocalMatrixCalculator.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"
#include "workers/LocationRouteMaker.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GotoAction.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
// Versions of the worker's record: each added (or moved) what its line says; 3 added the text
// after the fork settings.
enum : int
{
    WORKER_V1 = 1,                    // the base items: form word, state, scale, times, arm, wait
    WORKER_V2_FORK = 2,               // + fork height and speeds, hand height, pallet transfer
    WORKER_V4_VIA_POINT = 4,          // + via point and the walk there
    WORKER_V5_JOB_CODES = 5,          // + employee code, job area, type, process; condition flags
    WORKER_V6_VARIABLES = 6,          // + variables
    WORKER_V7_CAPACITY = 7,           // + picking capacity
    WORKER_V8_HOME_MANAGER = 8,       // + home manager
    WORKER_V9_FORM = 9,               // the form apart from the form word (older: the word is it)
    WORKER_V10_STEP_FLAGS = 10,       // + step flags, and a word that went away at 44
    WORKER_V11_DELIVERED = 11,        // + delivered count
    WORKER_V12_PASSAGE = 12,          // + passage stage and number
    WORKER_V13_PASSAGE_COUNT = 13,    // + passage count and element
    WORKER_V14_PASSAGE_TEXT = 14,     // + the passage's text
    WORKER_V15_STORED_FORK = 15,      // + first stored fork value
    WORKER_V16_STORED_FORK2 = 16,     // + second stored fork value
    WORKER_V17_FORK_LATERAL = 17,     // + fork lateral values
    WORKER_V18_FORK_TURN = 18,        // + fork turn angle, carry pose
    WORKER_V19_SCALE = 19,            // + scale per axis (here up to 30)
    WORKER_V20_LOAD_STYLE = 20,       // + load style text
    WORKER_V21_CHILD_LEVEL = 21,      // + child level, case type, six float settings, item texts
    WORKER_V22_OUTER_COUNT = 22,      // + outer count, product code texts
    WORKER_V23_CLIMB = 23,            // + floor moves, climb, climb target floor
    WORKER_V24_MANAGER_TEXT = 24,     // + manager text (older: the home manager's name)
    WORKER_V25_WALK_MODE = 25,        // + walk mode, path planning, turn time
    WORKER_V26_COLOUR = 26,           // + colour
    WORKER_V27_MEMO = 27,             // + memo
    WORKER_V28_FLOAT_SETTINGS = 28,   // + three float settings after the memo
    WORKER_V29_STYLE_DRAWING = 29,    // + style drawing
    WORKER_V30_STYLE_TEXTS = 30,      // + style texts, a work flag as its own word, a dropped word
    WORKER_V31_SCALE_MOVED = 31,      // the scale per axis no longer stored here
    WORKER_V32_FIGURE_DRAWING = 32,   // + figure drawing, stored int
    WORKER_V33_BARA_COUNTER2 = 33,    // + second bara counter, to-child level
    WORKER_V34_BARA_COUNTER1 = 34,    // + first bara counter
    WORKER_V35_CASE_TEXTS = 35,       // + case barcode texts
    WORKER_V36_TURN_STEP = 36,        // + turn step
    WORKER_V37_FIGURE_OFFSET = 37,    // + figure offset
    WORKER_V38_FLAG_WORD4 = 38,       // + work flag 4 as its own word, a text list (38 only)
    WORKER_V39_AVOIDANCE = 39,        // + avoidance and smoothing lengths; path planning inverted
    WORKER_V40_INTERVAL = 40,         // + interval text, countdown and int
    WORKER_V41_MODEL = 41,            // + model file, model, its rotation and offset, use-model
    WORKER_V42_LOCATION_COMMAND = 42, // + location command int
    WORKER_V43_PICKING_PATTERN = 43,  // + picking pattern
    WORKER_V44_STEP_WORD_GONE = 44,   // the word that came with the step flags is gone
    WORKER_V45_STYLE_INT = 45,        // + style int
    WORKER_V46_DEVICE_PATH = 46,      // + device path
    WORKER_V47_LAST_FORM = 47,        // + last applied form
    WORKER_V48_OFFSET_AXES = 48,      // figure offset in x, y, z order (older: x, z, y)
    WORKER_V49_OFFSET_SCALED = 49,    // figure offset scaled (older: in units of the scale)
    WORKER_V50_HOME_FLOOR = 50,       // + home floor (older: the floor)
    WORKER_V51_FLOAT_SETTINGS = 51,   // float settings as one array, drawing matrix, display flags
    WORKER_V52_ROUTE = 52,            // + route colour, route maker
    WORKER_V53_WALK_VALUES = 53,      // + walk values
    WORKER_V54_CELLS = 54,            // + fork side, cells in work; work flags only in their word
    WORKER_V55_POSTPONED_LINE = 55,   // + postponed line
    WORKER_V56_REFERENCES = 56,       // + chosen and target elements, research, XML record
    WORKER_V57_AREAS = 57,            // + area tracking, areas
    WORKER_V58_NAME_ARRAYS = 58,      // + name arrays, load settings, timers ... work flag word
    WORKER_V59_ARM_ANGLE = 59,        // + arm angle
    WORKER_V60_TEXT_SLOTS = 60,       // + the text slots as a list; the item texts move there
    WORKER_V61_JOBS = 61,             // + jobs
    WORKER_V62_TEXTS_IN_SLOTS = 62,   // every loose text moves to the slots
    WORKER_V63_MEMORY_QUEUES = 63,    // + memory queues
    WORKER_V64_MODEL_FROM_FILE = 64,  // the model is loaded from its file, no longer stored
    WORKER_V65_NAME_COUNTS = 65,      // name arrays with counts; textured forms' meshes rescaled
    // + the jobs set aside, after the pending lines: written only while the worker holds one, so
    // that every other worker's record stays version 65.
    WORKER_V66_SET_ASIDE_JOBS = 66,
};
static_assert(static_cast<int>(WORKER_V65_NAME_COUNTS) ==
              static_cast<int>(CGLInstructionListMan::RECORD_VERSION));

// A value older forms held and this program no longer keeps: read and dropped; an older form
// written for a test gets a zero in its place.
template <class T> void Discarded(CArchive& ar)
{
    T value{};
    ar.Field(value);
}

// A bit of the work-flags word stored as its own int by older forms.
void SerializeFlagBit(CArchive& ar, unsigned& nFlags, unsigned nBit)
{
    std::int32_t n = (nFlags & nBit) != 0 ? 1 : 0;
    ar.Field(n);
    nFlags = n != 0 ? nFlags | nBit : nFlags & ~nBit;
}

void CheckFinite(std::initializer_list<float> values)
{
    for (const float f : values)
        if (!std::isfinite(f))
            throw CArchiveException(CArchiveException::generic,
                                    "worker: a setting is not a number");
}

// A list of owned instruction lines, as an object list.
template <class TLines> void WriteLines(CArchive& ar, const TLines& lines)
{
    std::vector<CMessage*> aLines;
    for (const auto& p : lines)
        aLines.push_back(p.get());
    ar.WriteObjectList(aLines);
}

template <class TLines> void ReadLines(CArchive& ar, TLines& lines)
{
    std::vector<CMessage*> aLines;
    try
    {
        ar.ReadOwnedObjectList(aLines);
    }
    catch (...)
    {
        for (CMessage* p : aLines) // claimed, so nobody else frees them
            delete p;
        throw;
    }
    for (CMessage* p : aLines)
        if (p != nullptr)
            lines.emplace_back(p);
}
} // namespace

void CGLInstructionListMan::SerializeLegacyTexts(CArchive& ar, int /*nVer*/,
                                                 std::initializer_list<int> slots)
{
    for (const int i : slots)
        ar.Field(m_aStatusTexts[i]);
}

void CGLInstructionListMan::SerializeNameArrays(CArchive& ar, int nVer)
{
    if (nVer >= WORKER_V65_NAME_COUNTS)
    {
        if (ar.IsStoring())
        {
            ar.WriteStringList(m_aNames1);
            ar.WriteStringList(m_aNames2);
            return;
        }
        m_aNames1.clear();
        m_aNames2.clear();
        ar.ReadStringList(m_aNames1);
        ar.ReadStringList(m_aNames2);
        return;
    }
    // The older records with name arrays hold 20 texts of each, without counts.
    m_aNames1.resize(NAME_ARRAY_SIZE);
    m_aNames2.resize(NAME_ARRAY_SIZE);
    for (int i = 0; i < 20; ++i)
        ar.Field(m_aNames1[i]);
    for (int i = 0; i < 20; ++i)
        ar.Field(m_aNames2[i]);
}

std::vector<CJobInfo*> CGLInstructionListMan::KeptJobs() const
{
    // The jobs its manager gave it at once and keeps for it until it begins each one are the
    // worker's own.
    std::vector<CJobInfo*> jobs = m_Jobs;
    if (m_pDocument != nullptr)
        if (auto* pManager =
                dynamic_cast<CGLJobManager*>(m_pDocument->FindElementByName(GetManagerName())))
            pManager->GetHeldJobRecords(this, jobs);
    return jobs;
}

std::size_t CGLInstructionListMan::GetKeptJobCount() const
{
    return KeptJobs().size();
}

std::vector<CJobInfo*> CGLInstructionListMan::JobsToWrite() const
{
    // A copied worker starts without the jobs kept for it, as they stay with the original.
    return GetActiveChildList(*this) == nullptr ? KeptJobs() : m_Jobs;
}

void CGLInstructionListMan::AfterLoad()
{
    CGLElement::AfterLoad();
    // The record keeps no active flag: a worker read back among the loads of the carrier it
    // boarded is carried on by it, or it would walk its next lines from the carrier's list.
    if (CGLElement* pCarrier = GetParentDevice())
        for (const CElementList* pList : {&pCarrier->GetWorkList(), &pCarrier->GetWorkList2()})
            if (std::find(pList->begin(), pList->end(), this) != pList->end())
                m_bStepping = false;
    ResolveStockRouteNames();
    if (m_pDocument == nullptr)
        return;
    // The record keeps no zone speed records: a worker read back takes them again from the home
    // manager that gave them, or it would walk its zones at its own speed after reopening.
    if (m_ZoneSpeeds.empty())
        if (auto* pHome =
                dynamic_cast<CGLJobManager*>(m_pDocument->FindElementByName(GetWorkerLinkName())))
            pHome->GiveZoneSpeeds(this);
    auto* pManager = dynamic_cast<CGLJobManager*>(m_pDocument->FindElementByName(GetManagerName()));
    if (pManager == nullptr)
        return; // without its manager the worker keeps them, and they go with it
    pManager->AdoptHeldJobs(this, m_Jobs);
    RebuildNameIndex();
}

// The jobs set aside, oldest first: each with the loads it keeps (held, both work lists, as
// references to their records), its line, its lines still to run, the job manager and the delay.
void CGLInstructionListMan::SerializeWorkContexts(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_WorkContexts.size()));
        for (SWorkContext& c : m_WorkContexts)
        {
            ar.WriteObject(c.pHeld);
            ar.WriteObjectList(c.work1);
            ar.WriteObjectList(c.work2);
            ar.WriteObject(c.pLine.get());
            WriteLines(ar, c.lines);
            ar << c.strManager << c.fWaitingTime;
        }
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 11);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        SWorkContext& c = m_WorkContexts.emplace_back();
        ar >> c.pHeld;
        ar.ReadObjectList(c.work1);
        ar.ReadObjectList(c.work2);
        std::erase(c.work1, nullptr);
        std::erase(c.work2, nullptr);
        // A line that another record of the file already owns (only a damaged file gives one) is
        // left to that record rather than freed twice.
        CObject* pLine = ar.ReadObject(RUNTIME_CLASS(CMessage));
        if (pLine != nullptr && !ar.IsClaimed(pLine))
        {
            ar.ClaimOwnership(pLine);
            c.pLine.reset(static_cast<CMessage*>(pLine));
        }
        ReadLines(ar, c.lines);
        ar >> c.strManager >> c.fWaitingTime;
        CheckFinite({c.fWaitingTime});
    }
}

// The WRITE_MEMORY queues: count, then each key and its texts as a string-list object. Files
// of earlier builds hold string-array objects there (the same record under another class name):
// they read as well.
void CGLInstructionListMan::SerializeMemoryQueues(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_MemoryQueues.size()));
        for (const auto& [strKey, queue] : m_MemoryQueues)
        {
            CStringList texts;
            texts.m_aTexts.assign(queue.begin(), queue.end());
            ar << strKey;
            ar.WriteTransientObject(texts);
        }
        return;
    }
    m_MemoryQueues.clear();
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 3);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string strKey;
        ar >> strKey;
        CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CObject));
        if (pObject == nullptr)
        {
            m_MemoryQueues[strKey];
            continue;
        }
        const std::vector<std::string>* pTexts = nullptr;
        if (auto* pList = dynamic_cast<CStringList*>(pObject))
            pTexts = &pList->m_aTexts;
        else if (auto* pArray = dynamic_cast<CStringArray*>(pObject))
            pTexts = &pArray->m_aTexts;
        else
            throw CArchiveException(CArchiveException::badClass,
                                    std::string("The model file holds an object of class \"") +
                                        pObject->GetRuntimeClass()->m_lpszClassName +
                                        "\" where a worker's memory queue is expected.");
        ar.ClaimOwnership(pObject);
        m_MemoryQueues[strKey].assign(pTexts->begin(), pTexts->end());
        ar.ForgetLoadedObject(pObject);
        delete pObject;
    }
}

void CGLInstructionListMan::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bLoading = ar.IsLoading();
    // Storing writes the version asked for (an older one for the tests that read older forms),
    // one up for a worker holding a job set aside.
    // A newer record is refused with a message: read as this version its added fields would be
    // taken for the next element's.
    const int nStore = m_nRecordVersion == RECORD_VERSION && !m_WorkContexts.empty()
                           ? static_cast<int>(WORKER_V66_SET_ASIDE_JOBS)
                           : m_nRecordVersion;
    const int nVer =
        ar.SerializeVersion(nStore, WORKER_V66_SET_ASIDE_JOBS, "CGLInstructionListMan");
    if (bLoading && nVer < WORKER_V1)
        throw CArchiveException(CArchiveException::generic, "worker: record version below 1");
    std::int32_t nLegacyForm = !bLoading && nVer < WORKER_V9_FORM ? m_nForm : m_nLegacyForm;
    ar.Field(nLegacyForm);
    m_nLegacyForm = nLegacyForm;
    if (bLoading && nVer < WORKER_V9_FORM)
        m_nForm = m_nLegacyForm;
    ar.Field(m_nWorkState);
    ar.Field(m_fScale);
    for (float& f : m_afFacePoint)
        ar.Field(f);
    if (nVer < WORKER_V51_FLOAT_SETTINGS)
        Discarded<std::int32_t>(ar);
    ar.Field(m_fStackHeight);
    if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
        Discarded<std::string>(ar);
    ar.Field(m_fPickTime);
    ar.Field(m_fDeliverTime);
    for (float& f : m_afArmRates)
        ar.Field(f);
    if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
        SerializeLegacyTexts(ar, nVer, {47, 43, 44, 45});
    ar.Field(m_nExpectedCount);
    ar.Field(m_nReceivedCount);
    for (float& f : m_afArmTarget)
        ar.Field(f);
    for (float& f : m_afArmSpeed)
        ar.Field(f);
    ar.Field(m_fWaitLength);
    ar.Field(m_fWaitElapsed);
    if (nVer >= WORKER_V2_FORK)
    {
        ar.Field(m_fForkHeight);
        ar.Field(m_fForkSpeed);
        ar.Field(m_fHandHeight);
        ar.Field(m_fForkPalletTransferSpeed);
        ar.Field(m_fForkTransfer);
        // The text after the fork settings came with version 3.
        if (nVer > WORKER_V2_FORK && nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {46});
    }
    if (nVer >= WORKER_V4_VIA_POINT)
    {
        ar.Field(m_strViaPoint);
        m_pGoto->Serialize(ar);
    }
    if (nVer >= WORKER_V5_JOB_CODES)
    {
        ar.Field(m_strEmployeeCode);
        ar.Field(m_strJobArea);
        ar.Field(m_strJobType);
        ar.Field(m_strJobProcess);
        if (nVer < WORKER_V51_FLOAT_SETTINGS)
            for (int i : {9, 10, 11})
                ar.Field(m_aFloatSettings[i]);
        ar.Field(m_nConditionFlags);
    }
    if (nVer >= WORKER_V6_VARIABLES)
        m_Variables.Serialize(ar);
    ar.Field(nVer, WORKER_V7_CAPACITY, m_nPickingCapacity);
    ar.Field(nVer, WORKER_V8_HOME_MANAGER, m_strHomeManager);
    // The word that came with the step flags stands right before them.
    if (nVer >= WORKER_V10_STEP_FLAGS && nVer < WORKER_V44_STEP_WORD_GONE)
        Discarded<std::int32_t>(ar);
    ar.Field(nVer, WORKER_V10_STEP_FLAGS, m_nStepFlags);
    if (nVer >= WORKER_V11_DELIVERED)
    {
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {50});
        ar.Field(m_nDeliveredCount);
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {51});
    }
    if (nVer >= WORKER_V12_PASSAGE)
    {
        ar.Field(m_nPassageStage);
        ar.Field(m_strPassageNumber);
    }
    if (nVer >= WORKER_V13_PASSAGE_COUNT)
    {
        ar.Field(m_nPassageCount);
        ar.Field(m_strPassageElement);
        if (nVer >= WORKER_V14_PASSAGE_TEXT && nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {49});
    }
    ar.Field(nVer, WORKER_V15_STORED_FORK, m_afStoredFork[0]);
    ar.Field(nVer, WORKER_V16_STORED_FORK2, m_afStoredFork[1]);
    if (nVer >= WORKER_V17_FORK_LATERAL)
    {
        ar.Field(m_afForkLateral[0]);
        ar.Field(m_afForkLateral[1]);
    }
    if (nVer >= WORKER_V18_FORK_TURN)
    {
        ar.Field(m_fForkTurnAngle);
        ar.Field(m_nCarryPose);
        if (nVer >= WORKER_V19_SCALE && nVer < WORKER_V31_SCALE_MOVED)
        {
            ar.Field(m_fXScale); // ScaleZ, ScaleX, ScaleY
            ar.Field(m_fYScale);
            ar.Field(m_fZScale);
        }
        if (nVer >= WORKER_V20_LOAD_STYLE && nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {60});
    }
    if (nVer >= WORKER_V21_CHILD_LEVEL)
    {
        ar.Field(m_nChildLevel);
        if (nVer < WORKER_V51_FLOAT_SETTINGS)
            for (int i : {0, 1, 2})
                ar.Field(m_aFloatSettings[i]);
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {56});
        if (nVer < WORKER_V51_FLOAT_SETTINGS)
            for (int i : {6, 7, 8})
                ar.Field(m_aFloatSettings[i]);
        if (nVer < WORKER_V60_TEXT_SLOTS)
            SerializeLegacyTexts(ar, nVer, {6, 7, 8, 9, 10, 11});
    }
    if (nVer >= WORKER_V22_OUTER_COUNT)
    {
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {57});
        ar.Field(m_nOuterCount);
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {58, 59});
    }
    if (nVer >= WORKER_V23_CLIMB)
    {
        m_pFloorMoves->Serialize(ar);
        m_pClimb->Serialize(ar);
        ar.Field(m_nClimbTargetFloor);
    }
    if (bLoading && nVer < WORKER_V24_MANAGER_TEXT)
        m_aStatusTexts[TEXT_MANAGER] = m_strHomeManager;
    else if (nVer >= WORKER_V24_MANAGER_TEXT && nVer < WORKER_V62_TEXTS_IN_SLOTS)
        SerializeLegacyTexts(ar, nVer, {63});
    if (nVer >= WORKER_V25_WALK_MODE)
    {
        ar.Field(m_nWalkMode);
        ar.Field(m_nPathPlanning);
        ar.Field(m_fTurnTime);
    }
    if (bLoading && nVer < WORKER_V39_AVOIDANCE)
        m_nPathPlanning = m_nPathPlanning == 0 ? 1 : 0;
    if (nVer >= WORKER_V26_COLOUR)
        for (float& f : m_afColourTriple)
            ar.Field(f);
    if (nVer >= WORKER_V27_MEMO)
    {
        SerializeTextMap(ar, m_Memo);
        if (nVer >= WORKER_V28_FLOAT_SETTINGS && nVer < WORKER_V51_FLOAT_SETTINGS)
            for (int i : {3, 4, 5})
                ar.Field(m_aFloatSettings[i]);
    }
    if (nVer >= WORKER_V29_STYLE_DRAWING)
    {
        ar.Field(m_nStyleDrawing);
        if (nVer >= WORKER_V30_STYLE_TEXTS)
        {
            if (nVer < WORKER_V60_TEXT_SLOTS)
                SerializeLegacyTexts(ar, nVer, {12, 13});
            if (nVer < WORKER_V54_CELLS)
            {
                SerializeFlagBit(ar, m_nWorkFlags, 8);
                Discarded<std::int32_t>(ar);
            }
            if (nVer < WORKER_V60_TEXT_SLOTS)
                SerializeLegacyTexts(ar, nVer, {14, 15, 16});
        }
    }
    if (nVer >= WORKER_V32_FIGURE_DRAWING)
    {
        ar.Field(m_nFigureDrawing);
        ar.Field(m_nStoredInt);
    }
    if (nVer >= WORKER_V33_BARA_COUNTER2)
    {
        ar.Field(m_nBaraCounter2);
        ar.Field(m_nToChildLevel);
    }
    if (nVer >= WORKER_V34_BARA_COUNTER1)
    {
        ar.Field(m_nBaraCounter1);
        if (nVer >= WORKER_V35_CASE_TEXTS && nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {54, 55});
    }
    ar.Field(nVer, WORKER_V36_TURN_STEP, m_nTurnStep);
    if (nVer >= WORKER_V37_FIGURE_OFFSET)
    {
        for (float& f : m_afFigureOffset)
            ar.Field(f);
        if (nVer >= WORKER_V38_FLAG_WORD4 && nVer < WORKER_V54_CELLS)
        {
            SerializeFlagBit(ar, m_nWorkFlags, 4);
            if (nVer < WORKER_V39_AVOIDANCE)
            {
                if (bLoading)
                    m_aFloatSettings[12] = m_fZScale * 0.8f;
                std::vector<std::string> aDropped;
                ar.StringList(aDropped);
            }
            if (nVer >= WORKER_V39_AVOIDANCE && nVer < WORKER_V51_FLOAT_SETTINGS)
            {
                ar.Field(m_aFloatSettings[12]);
                ar.Field(m_aFloatSettings[13]);
            }
        }
    }
    if (nVer >= WORKER_V40_INTERVAL)
    {
        ar.Field(m_strIntervalText);
        ar.Field(m_fIntervalCountdown);
        ar.Field(m_nIntervalInt);
    }
    if (nVer >= WORKER_V41_MODEL)
    {
        ar.Field(m_strModelFile);
        if (nVer < WORKER_V64_MODEL_FROM_FILE)
        {
            if (!bLoading)
                ar.WriteObject(m_pModel);
            else
            {
                delete m_pModel;
                m_pModel = nullptr;
                m_pModel = static_cast<CGL3DSGraphic*>(ReadOwnedObject(ar, "CGL3DSGraphic"));
            }
        }
        for (float& f : m_afModelRotation)
            ar.Field(f);
        for (float& f : m_afModelOffset)
            ar.Field(f);
        ar.Field(m_nUseModel);
    }
    // The figure offset of older forms, unless a model places the figure.
    if (bLoading && nVer < WORKER_V49_OFFSET_SCALED && (m_nUseModel == 0 || m_pModel == nullptr))
    {
        if (nVer < WORKER_V48_OFFSET_AXES)
            std::swap(m_afFigureOffset[1], m_afFigureOffset[2]);
        m_afFigureOffset[0] *= m_fXScale; // ScaleZ
        m_afFigureOffset[1] *= m_fZScale; // ScaleY
        m_afFigureOffset[2] *= m_fYScale; // ScaleX
    }
    ar.Field(nVer, WORKER_V42_LOCATION_COMMAND, m_nLocationCommandInt);
    if (nVer >= WORKER_V43_PICKING_PATTERN)
    {
        std::int32_t nPattern = m_pPickingPattern != nullptr ? 1 : 0;
        ar.Field(nPattern);
        if (nPattern != 0)
        {
            if (m_pPickingPattern == nullptr)
                m_pPickingPattern = new CPickingPatternInfo;
            m_pPickingPattern->Serialize(ar);
        }
    }
    ar.Field(nVer, WORKER_V45_STYLE_INT, m_nStyleInt);
    ar.Field(nVer, WORKER_V46_DEVICE_PATH, m_nDevicePath);
    ar.Field(nVer, WORKER_V47_LAST_FORM, m_nLastAppliedForm);
    ar.Field(nVer, WORKER_V50_HOME_FLOOR, m_nHomeFloor);
    if (bLoading && nVer < WORKER_V50_HOME_FLOOR)
        m_nHomeFloor = m_nFloor;
    if (nVer >= WORKER_V51_FLOAT_SETTINGS)
    {
        ar.ValueArray(m_aFloatSettings);
        m_pDrawingMatrix->Serialize(ar);
        ar.Field(m_nDisplayFlags);
    }
    if (bLoading)
        m_aFloatSettings.resize(FLOAT_SETTING_COUNT, 0.0f);
    if (nVer >= WORKER_V52_ROUTE)
    {
        for (float& f : m_afRouteColour)
            ar.Field(f);
        m_pRouteMaker->Serialize(ar);
    }
    if (nVer >= WORKER_V53_WALK_VALUES)
    {
        for (double& d : m_adWalk)
            ar.Field(d);
        ar.Field(m_nWalkInt);
    }
    if (nVer >= WORKER_V54_CELLS)
    {
        ar.Field(m_nForkSide);
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {62});
        if (nVer < WORKER_V60_TEXT_SLOTS)
            SerializeLegacyTexts(ar, nVer, {18});
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {52, 53});
        for (int& n : m_anCellInWork)
            ar.Field(n);
        for (int& n : m_anLastCell)
            ar.Field(n);
        ar.Field(m_nInWork);
        ar.Field(m_nLocationPickInt);
    }
    if (nVer >= WORKER_V55_POSTPONED_LINE)
    {
        CMessage* pPrevious = const_cast<CMessage*>(m_pPostponedLine);
        ar.Field(pPrevious);
        m_pPostponedLine = pPrevious;
    }
    if (nVer >= WORKER_V56_REFERENCES)
    {
        ar.Field(m_pChosen);
        ar.Field(m_pTargetDevice);
        ar.Field(m_pDeviceInWork);
        ar.Field(m_pPathElement);
        ar.Field(m_pMovableStock);
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {48});
        m_pResearch->Serialize(ar);
        if (!bLoading)
            ar.WriteObject(m_pXmlRecord);
        else
        {
            if (m_bOwnsXmlRecord)
                delete m_pXmlRecord;
            m_pXmlRecord = nullptr;
            m_bOwnsXmlRecord = false;
            m_pXmlRecord = ar.ReadObject(RUNTIME_CLASS(CObject));
            // A record of its own belongs to the worker; an element to the document. An order
            // line that another record holds (the variable the line was taken from) is copied,
            // as the command copies it, so that the worker keeps its own.
            if (m_pXmlRecord != nullptr && dynamic_cast<CGLElement*>(m_pXmlRecord) == nullptr)
            {
                if (!ar.IsClaimed(m_pXmlRecord))
                {
                    ar.ClaimOwnership(m_pXmlRecord);
                    m_bOwnsXmlRecord = true;
                }
                else if (const auto* pOrder = dynamic_cast<const COrderData*>(m_pXmlRecord))
                    SetOrderRecord(std::make_unique<COrderData>(*pOrder));
                else
                    m_pXmlRecord = nullptr; // held by another record, which may let it go
            }
        }
    }
    if (nVer >= WORKER_V57_AREAS)
    {
        // The in-area flag (bit 0x2) and the area the worker is in go with the model, so that a
        // worker reopened inside an area leaves it (and the area's list of workers) as it walks
        // out, and is not reported entering it a second time.
        ar.Field(m_nAreaTracking);
        std::vector<CGLElement*> areas;
        if (!bLoading && m_pCurrentArea != nullptr)
            areas.push_back(m_pCurrentArea);
        ar.ObjectList(areas);
        if (bLoading)
        {
            std::erase(areas, nullptr);
            m_pCurrentArea = areas.empty() ? nullptr : areas.front();
        }
    }
    if (nVer >= WORKER_V58_NAME_ARRAYS)
    {
        SerializeNameArrays(ar, nVer);
        ar.Field(m_nLoadSettings);
        ar.Field(m_nLoadMask);
        std::int32_t nFixed = m_bFixedPosition ? 1 : 0;
        ar.Field(nFixed);
        m_bFixedPosition = nFixed != 0;
        ar.Field(m_nTimerKind);
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {38});
        ar.Field(m_nStairwayInserted);
        m_aIndexTable.resize(INDEX_TABLE_SIZE);
        for (std::int32_t& n : m_aIndexTable)
            ar.Field(n);
        ar.Field(m_fLineTimeLeft);
        ar.Field(m_fSubStepTime);
        ar.Field(m_nTimerKinds);
        ar.Field(m_dInsertDistance);
        if (bLoading)
            m_aNameList.clear();
        ar.StringList(m_aNameList);
        ar.Field(m_fForkSideShift);
        std::vector<std::string> aAnswerNames(m_AnswerNames.begin(), m_AnswerNames.end());
        if (bLoading)
            aAnswerNames.clear();
        ar.StringList(aAnswerNames);
        m_AnswerNames.assign(aAnswerNames.begin(), aAnswerNames.end());
        ar.Field(m_nResumed);
        ar.Field(m_fResumeDelay);
        if (!bLoading)
            ar.WriteObject(m_pCurrentLine);
        else
        {
            if (m_pCurrentLine != m_pResearch->m_pLine)
                delete m_pCurrentLine;
            m_pCurrentLine = nullptr;
            m_pCurrentLine = static_cast<CMessage*>(ar.ReadObject(RUNTIME_CLASS(CMessage)));
            // The saved move request may hold the running line itself.
            if (m_pCurrentLine != nullptr && m_pCurrentLine != m_pResearch->m_pLine)
                ar.ClaimOwnership(m_pCurrentLine);
        }
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {61});
        SerializeTextMap(ar, m_KeptNames);
        ar.Field(m_nArrivalInt);
        if (nVer < WORKER_V60_TEXT_SLOTS)
            SerializeLegacyTexts(ar, nVer, {17});
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer,
                                 {34, 35, 36, 37, 25, 26, 27, 28, 31, 32, 29, 30, 33, 41, 42});
        if (nVer < WORKER_V60_TEXT_SLOTS)
            SerializeLegacyTexts(ar, nVer, {21, 22, 23, 24, 19});
        ar.Field(m_fItemStep2Time);
        if (nVer < WORKER_V60_TEXT_SLOTS)
            SerializeLegacyTexts(ar, nVer, {20});
        ar.Field(m_fItemStep1Time);
        ar.Field(m_dItemFactor);
        ar.Field(m_nItemInt1);
        ar.Field(m_dItemDouble);
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {64});
        for (int& n : m_anItemInts)
            ar.Field(n);
        if (nVer < WORKER_V62_TEXTS_IN_SLOTS)
            SerializeLegacyTexts(ar, nVer, {40, 39});
        for (int& n : m_anItemCounters)
            ar.Field(n);
        ar.Field(m_nStockPickCount);
        ar.Field(m_strWalkStartKeyword);
        for (double& d : m_adStandOff)
            ar.Field(d);
        ar.Field(m_nWorkFlags);
    }
    if (nVer >= WORKER_V59_ARM_ANGLE)
        for (float& f : m_afArmAngle)
            ar.Field(f);
    if (nVer >= WORKER_V60_TEXT_SLOTS)
    {
        std::vector<std::string> aSlots(m_aStatusTexts.begin(), m_aStatusTexts.end());
        if (bLoading)
            aSlots.clear();
        else
            AppendStockRouteTexts(aSlots);
        ar.StringList(aSlots);
        if (bLoading)
            TakeStockRouteTexts(aSlots);
        aSlots.resize(STATUS_TEXT_COUNT);
        std::copy(aSlots.begin(), aSlots.end(), m_aStatusTexts.begin());
    }
    if (nVer >= WORKER_V61_JOBS)
    {
        if (!bLoading)
            ar.WriteObjectList(JobsToWrite());
        else
        {
            for (CJobInfo* p : m_Jobs)
                delete p;
            m_Jobs.clear();
            ar.ReadOwnedObjectList(m_Jobs);
            std::erase(m_Jobs, nullptr);
        }
    }
    if (nVer >= WORKER_V63_MEMORY_QUEUES)
        SerializeMemoryQueues(ar);
    if (!bLoading)
    {
        WriteLines(ar, m_PendingLines);
        if (nVer >= WORKER_V66_SET_ASIDE_JOBS)
            SerializeWorkContexts(ar);
    }
    else
    {
        m_PendingLines.clear();
        ReadLines(ar, m_PendingLines);
        FreeWorkContexts();
        if (nVer >= WORKER_V66_SET_ASIDE_JOBS)
            SerializeWorkContexts(ar);
        AfterRead(ar, nVer);
    }
    m_nFigureIndex = IndexOfForm(m_nForm);
}

void CGLInstructionListMan::AfterRead(CArchive& ar, int nVer)
{
    // Only a damaged record holds a speed, time or scale that is not a number; read as it is,
    // the worker would walk to nowhere and take every time with it, so the record is refused.
    CheckFinite({m_fSpeed, m_fTurnTime, m_fPickTime, m_fDeliverTime, m_fXScale, m_fYScale,
                 m_fZScale, m_fForkHeight, m_fForkSpeed, m_fForkPalletTransferSpeed});
    for (const float f : m_aFloatSettings)
        CheckFinite({f});
    // Its manager holds its jobs for it again once the whole model is read, its home manager
    // gives it its zone speeds again, the elements of a stock-aisle route under way are found
    // again by their names, and a worker with a parent learns whether it rides that carrier.
    if (!m_Jobs.empty() || !m_RouteNamesRead.empty() || !GetWorkerLinkName().empty() ||
        GetParentDevice() != nullptr)
        if (CElementRegistryServices* pRegistry = RegistryOf(this))
            pRegistry->AddPostLoadFixup(this);
    // The engine's kinds and arrival handler of the command read back, as when its line
    // started (on a leg of an aisle route: of the command the leg's keyword stands in for).
    const std::string& strKeyword =
        m_nStockRouteLeg != ROUTE_LEG_NONE ? m_strSavedKeyword : m_aStatusTexts[TEXT_KEYWORD];
    m_nLineKind = static_cast<unsigned>(LineKindsOf(strKeyword));
    m_nWalkStartKind = m_nLineKind;
    // The fork direction the command's approach goes by, as its check step set it up (the fork
    // itself stands where it was saved).
    m_nForkDirection = ForkDirectionOfSetting();
    m_pfnArrival = FindArrivalHandler(strKeyword);
    // The cell a product-code line named is read again from its line, so that a reopened worker
    // walks on to a next cell only when the line named none.
    if (const CMessage* pLine = m_pCurrentLine != nullptr ? m_pCurrentLine : m_pResearch->m_pLine)
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        ParseProductLineCell(strKeyword, GetArgString(*pLine, "Location", 0), nBank, nBay, nLevel);
        SetExplicitCell(nBank, nBay, nLevel);
    }
    // The previous line points into the lines the worker keeps; any other is not kept.
    if (m_pPostponedLine != nullptr)
    {
        const bool bKept =
            m_pPostponedLine == m_pCurrentLine || m_pPostponedLine == m_pResearch->m_pLine ||
            std::any_of(m_PendingLines.begin(), m_PendingLines.end(),
                        [this](const auto& p) { return p.get() == m_pPostponedLine; });
        if (!bKept)
        {
            auto* pStray = const_cast<CMessage*>(m_pPostponedLine);
            if (!ar.IsClaimed(pStray))
            {
                ar.ForgetLoadedObject(pStray);
                delete pStray;
            }
            m_pPostponedLine = nullptr;
        }
    }
    m_nPalletEndFlag = 0;
    // The figure as the form draws it: the meshes in the worker's colours, the pictures.
    LoadFigureMeshes();
    ApplyMeshColours();
    LoadFormTextures();
    m_pGoto->SetMover(this);
    m_Variables.SetDocument(DocumentOf(this));
    RebuildNameIndex();
    RebuildBlockMap();
    // The textured forms were drawn 1.25 times smaller before their meshes were rescaled.
    if (nVer < WORKER_V65_NAME_COUNTS && m_nForm >= 100 && m_nForm <= 104)
    {
        m_fXScale *= 1.25f;
        m_fYScale *= 1.25f;
        m_fZScale *= 1.25f;
    }
    // From version 64 the record keeps a worker's own model by its file only: the mesh is read
    // from that file again, or the reopened worker would be drawn as the plain figure. A file
    // that cannot be read is told, and the worker keeps the plain figure.
    if (nVer >= WORKER_V64_MODEL_FROM_FILE && m_nUseModel != 0 && m_pModel == nullptr &&
        !m_strModelFile.empty())
        ReloadModelFromFile();
    m_nRecordVersion = RECORD_VERSION;
}

void CGLInstructionListMan::ReloadModelFromFile()
{
    auto pMesh = std::make_unique<CGL3DSGraphic>(0.0f, 0.0f, 0.0f, m_strName, m_nId, m_pDocument);
    if (pMesh->LoadFromFile(m_strModelFile) != 0)
        return;
    pMesh->m_pParentDevice = this;
    pMesh->SetPosition(m_afModelOffset[0], m_afModelOffset[1], m_afModelOffset[2]);
    pMesh->SetRotation(m_afModelRotation[0], m_afModelRotation[1], m_afModelRotation[2]);
    // ScaleZ, ScaleY, ScaleX on the drawing axes, as the worker's settings place a model.
    pMesh->SetMeshScale(m_fXScale * 0.001f, m_fZScale * 0.001f, m_fYScale * 0.001f);
    m_pModel = pMesh.release();
}
