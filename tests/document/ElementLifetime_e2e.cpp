// Elements leave a model by the user's delete, by the remote command and by devices, in a
// stopped and in a running model; the history keeps what it can give back. Whatever the order of
// deleting, starting, stepping, undoing, redoing and closing, nothing is left pointing at an
// element that is gone (the sanitizer build reports any such use).
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLTruckBerthControler.h"
#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/SortedLines.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
std::string LifetimeSeedPath(const std::string& strFile)
{
    return TestDataDir() + "/fuzz/model/" + strFile;
}

std::unique_ptr<CQoremuDoc> OpenLifetimeModel(const std::string& strFile)
{
    auto pDoc = std::make_unique<CQoremuDoc>();
    if (!pDoc->OnOpenDocument(LifetimeSeedPath(strFile)))
        return nullptr;
    pDoc->SetFixedStep(0.1);
    return pDoc;
}

void StepLifetime(CQoremuDoc& doc, int nSteps)
{
    for (int i = 0; i < nSteps; ++i)
        doc.SimulationStep();
}

std::string LifetimeRemote(CQoremuDoc& doc, const std::string& strLine)
{
    std::string strReply;
    doc.ExecuteRemoteCommand(strLine, strReply);
    return strReply;
}

// How much the sweep takes: the quick sweep (ctest) takes the first element of every class and,
// of the elements attached to it, the first of every class; with QOREMU_DELETE_SWEEP=full
// (scripts/fuzz --deletes) every element of the model and every element attached to it. Each is
// deleted by the menu and by the remote command.
bool IsFullLifetimeSweep()
{
    const char* pszSweep = std::getenv("QOREMU_DELETE_SWEEP");
    return pszSweep != nullptr && std::string(pszSweep) == "full";
}

// The names of the elements to take in turn: the first of each class (or all of them), in the
// order of the model's list.
std::vector<std::string> SweptNames(const std::vector<CGLElement*>& elements, bool bAll)
{
    std::set<std::string> classes;
    std::vector<std::string> names;
    for (CGLElement* p : elements)
        if (bAll || classes.insert(p->GetRuntimeClass()->m_lpszClassName).second)
            names.push_back(p->GetName());
    return names;
}

// The elements that the element holds or carries: its loads, its children, what hangs on it.
std::vector<CGLElement*> AttachedTo(CQoremuDoc& doc, CGLElement* pHolder)
{
    std::vector<CGLElement*> attached;
    auto add = [&attached, pHolder, &doc](CGLElement* p)
    {
        if (p != nullptr && p != pHolder && doc.IsInElementList(p) &&
            std::find(attached.begin(), attached.end(), p) == attached.end())
            attached.push_back(p);
    };
    for (CGLElement* p : doc.GetElements())
        if (p->GetParentDevice() == pHolder || p->GetAttachedTo() == pHolder)
            add(p);
    for (CGLElement* p : pHolder->GetWorkList())
        add(p);
    for (CGLElement* p : pHolder->GetWorkList2())
        add(p);
    for (CGLElement* p : pHolder->GetChildList())
        add(p);
    add(pHolder->GetHeldObject1());
    add(pHolder->GetHeldObject2());
    return attached;
}

std::vector<std::string> AttachedNames(CQoremuDoc& doc, CGLElement* pHolder)
{
    std::vector<std::string> names;
    for (CGLElement* p : AttachedTo(doc, pHolder))
        names.push_back(p->GetName());
    return names;
}

// What the model is made of, element by element: its name and class, the device it belongs to,
// what it hangs on, and in their order the loads, children and held objects it keeps. An undone
// delete gives back exactly this (the elements given back stand last in the model's list, so the
// bytes written differ in their order).
std::vector<std::string> ModelMakeUp(CQoremuDoc& doc)
{
    auto nameOf = [](CGLElement* p) { return p == nullptr ? std::string("-") : p->GetName(); };
    auto namesOf = [&nameOf](const CElementList& list)
    {
        std::string strNames = "[";
        for (CGLElement* p : list)
            strNames += nameOf(p) + " ";
        return strNames + "]";
    };
    std::vector<std::string> makeUp;
    for (CGLElement* p : doc.GetElements())
        makeUp.push_back(p->GetName() + " " + p->GetRuntimeClass()->m_lpszClassName + " of " +
                         nameOf(p->GetParentDevice()) + " on " + nameOf(p->GetAttachedTo()) +
                         " loads " + namesOf(p->GetWorkList()) + namesOf(p->GetWorkList2()) +
                         " children " + namesOf(p->GetChildList()) + " held " +
                         nameOf(p->GetHeldObject1()) + " " + nameOf(p->GetHeldObject2()));
    std::sort(makeUp.begin(), makeUp.end());
    return makeUp;
}

// The model is made up as expected; what differs is listed.
void ExpectMakeUp(CQoremuDoc& doc, const std::vector<std::string>& expected)
{
    const std::string strDifference = SortedLinesDifference(ModelMakeUp(doc), expected);
    EXPECT_TRUE(strDifference.empty()) << strDifference;
}

void DeleteBySelection(CQoremuDoc& doc, CGLElement* p)
{
    doc.ClearSelection();
    doc.SelectElement(p);
    doc.OnDelete();
}

enum ELifetimeWay
{
    LIFETIME_MENU,
    LIFETIME_REMOTE,
};

void DeleteByWay(CQoremuDoc& doc, CGLElement* p, ELifetimeWay way)
{
    if (way == LIFETIME_MENU)
        DeleteBySelection(doc, p);
    else
        LifetimeRemote(doc, "DELETE," + p->GetName());
}

// Deletes the named element and then each element it held, by the given way.
void DeleteWithAttached(CQoremuDoc& doc, const std::string& strName, ELifetimeWay way)
{
    CGLElement* p = doc.FindElement(strName);
    if (p == nullptr)
        return;
    const std::vector<std::string> attached = AttachedNames(doc, p);
    DeleteByWay(doc, p, way);
    for (const std::string& strHeld : attached)
        if (CGLElement* pHeld = doc.FindElement(strHeld))
            DeleteByWay(doc, pHeld, way);
}

void StartStepStop(CQoremuDoc& doc, int nSteps)
{
    doc.OnSimulationStartStop();
    StepLifetime(doc, nSteps);
    if (doc.IsRunning())
        doc.OnSimulationStartStop();
}

// In a stopped model: the element is deleted, the delete undone, redone and undone again (each
// undo gives back exactly the model before the delete, each redo takes exactly what the delete
// took), then the model runs and closes. With bLeaveDeleted the last undo is left out: the start
// lets the history go with the deleted elements in it.
void DeleteUndoRedoStopped(const std::string& strFile, const std::string& strName, ELifetimeWay way,
                           bool bLeaveDeleted)
{
    SCOPED_TRACE(strName + (way == LIFETIME_MENU ? " by the menu" : " by the remote") +
                 (bLeaveDeleted ? ", left deleted" : ", undone"));
    std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel(strFile);
    ASSERT_NE(pDoc, nullptr);
    CGLElement* p = pDoc->FindElement(strName);
    if (p == nullptr)
        return;
    const std::vector<std::string> before = ModelMakeUp(*pDoc);
    DeleteByWay(*pDoc, p, way);
    const std::vector<std::string> after = ModelMakeUp(*pDoc);
    if (pDoc->FindElement(strName) != nullptr)
    {
        ExpectMakeUp(*pDoc, before);
        EXPECT_FALSE(pDoc->CanUndo());
    }
    else
    {
        EXPECT_LT(after.size(), before.size());
        EXPECT_TRUE(pDoc->Undo());
        ExpectMakeUp(*pDoc, before);
        EXPECT_TRUE(pDoc->Redo());
        ExpectMakeUp(*pDoc, after);
        if (!bLeaveDeleted)
        {
            EXPECT_TRUE(pDoc->Undo());
            ExpectMakeUp(*pDoc, before);
        }
    }
    StartStepStop(*pDoc, 30);
}

// In a stopped model: the element is deleted and then, one step each, every element that it
// held; all the steps are undone (giving back the model before the first), redone (taking what
// they took) and undone again, and the model runs and closes.
void DeleteAllUndoRedoStopped(const std::string& strFile, const std::string& strName,
                              ELifetimeWay way)
{
    SCOPED_TRACE(strName + (way == LIFETIME_MENU ? " by the menu" : " by the remote") +
                 ", then what it held, each step undone");
    std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel(strFile);
    ASSERT_NE(pDoc, nullptr);
    const std::vector<std::string> before = ModelMakeUp(*pDoc);
    DeleteWithAttached(*pDoc, strName, way);
    const std::vector<std::string> after = ModelMakeUp(*pDoc);
    const std::size_t nSteps = pDoc->GetUndoManager()->GetUndoList().size();
    for (int nRound = 0; nRound < 3; ++nRound)
    {
        std::size_t nDone = 0;
        while ((nRound == 1 ? pDoc->Redo() : pDoc->Undo()) != 0)
            ++nDone;
        EXPECT_EQ(nDone, nSteps);
        ExpectMakeUp(*pDoc, nRound == 1 ? after : before);
    }
    StartStepStop(*pDoc, 30);
}

// In a running model: the element is deleted (it leaves at the end of the step), the model steps
// on, stops and closes. With bAttached the elements it holds at that moment are deleted in its
// place.
void DeleteRunning(const std::string& strFile, const std::string& strName, ELifetimeWay way,
                   bool bAttached)
{
    SCOPED_TRACE(strName + (way == LIFETIME_MENU ? " by the menu" : " by the remote") +
                 (bAttached ? ", what it holds, running" : ", running"));
    std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel(strFile);
    ASSERT_NE(pDoc, nullptr);
    pDoc->OnSimulationStartStop();
    StepLifetime(*pDoc, 10);
    std::vector<std::string> queued; // those the delete took: they leave at the end of the step
    if (CGLElement* p = pDoc->FindElement(strName))
    {
        const std::vector<std::string> names =
            bAttached ? AttachedNames(*pDoc, p) : std::vector<std::string>{strName};
        for (const std::string& strDeleted : names)
            if (CGLElement* pDeleted = pDoc->FindElement(strDeleted))
            {
                DeleteByWay(*pDoc, pDeleted, way);
                const CElementList queue = pDoc->GetRemovalQueue();
                if (std::find(queue.begin(), queue.end(), pDeleted) != queue.end())
                    queued.push_back(strDeleted);
            }
    }
    StepLifetime(*pDoc, 10);
    for (const std::string& strDeleted : queued)
        EXPECT_EQ(pDoc->FindElement(strDeleted), nullptr) << strDeleted;
    if (pDoc->IsRunning())
        pDoc->OnSimulationStartStop();
}

// No element of the model names one that is not in it as its holder (the pointers are compared,
// never followed).
void ExpectNoHolderGone(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
    {
        const CGLElement* pParent = p->GetParentDevice();
        const CGLElement* pOn = p->GetAttachedTo();
        EXPECT_TRUE(pParent == nullptr || doc.IsInElementList(pParent))
            << p->GetName() << " names a parent that left the model";
        EXPECT_TRUE(pOn == nullptr || doc.IsInElementList(pOn))
            << p->GetName() << " hangs on an element that left the model";
    }
}

// How long a holder is given, once one of its loads is deleted, to finish or drop the job it was
// doing: a two-carriage crane that lost one load ends its pair job with the other left on the
// platform.
constexpr int HOLD_CHANGE_STEPS = 200;

// In a running model: one element attached to the holder is deleted, the run goes on until what
// the holder holds changes otherwise (a job ends; at most HOLD_CHANGE_STEPS steps), then the
// holder is deleted, the run goes on, what the holder held at first is deleted, and the model
// stops and closes. Nothing names the holder once it is gone.
void DeleteHeldThenHolderRunning(const std::string& strFile, const std::string& strHolder,
                                 const std::string& strHeld, ELifetimeWay way)
{
    SCOPED_TRACE(strHeld + " then its holder " + strHolder +
                 (way == LIFETIME_MENU ? " by the menu" : " by the remote") + ", running");
    std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel(strFile);
    ASSERT_NE(pDoc, nullptr);
    pDoc->OnSimulationStartStop();
    StepLifetime(*pDoc, 10);
    CGLElement* pHolder = pDoc->FindElement(strHolder);
    CGLElement* pHeld = pDoc->FindElement(strHeld);
    if (pHolder == nullptr || pHeld == nullptr)
    {
        pDoc->OnSimulationStartStop();
        return;
    }
    const std::vector<std::string> heldAtFirst = AttachedNames(*pDoc, pHolder);
    DeleteByWay(*pDoc, pHeld, way);
    StepLifetime(*pDoc, 1);
    // The holder may leave in the run too (a load a sink takes): it is looked up by its name.
    std::vector<std::string> heldAfter;
    if ((pHolder = pDoc->FindElement(strHolder)) != nullptr)
        heldAfter = AttachedNames(*pDoc, pHolder);
    for (int n = 0; n < HOLD_CHANGE_STEPS && pHolder != nullptr && pDoc->IsRunning(); ++n)
    {
        StepLifetime(*pDoc, 1);
        if ((pHolder = pDoc->FindElement(strHolder)) == nullptr ||
            AttachedNames(*pDoc, pHolder) != heldAfter)
            break;
    }
    if (pHolder != nullptr)
        DeleteByWay(*pDoc, pHolder, way);
    StepLifetime(*pDoc, 10);
    EXPECT_EQ(pDoc->FindElement(strHolder), nullptr);
    ExpectNoHolderGone(*pDoc);
    for (const std::string& strName : heldAtFirst)
        if (CGLElement* p = pDoc->FindElement(strName))
            DeleteByWay(*pDoc, p, way);
    StepLifetime(*pDoc, 10);
    ExpectNoHolderGone(*pDoc);
    if (pDoc->IsRunning())
        pDoc->OnSimulationStartStop();
}

// Devices delete in a run too: a sink takes loads, a load handed over is removed, a device
// deletes a load it holds. The user's selection holds every load while the devices run a simulated
// minute (those a device removes leave the selection), then the menu deletes what is left of it
// and the model runs on, stops and closes.
void DevicesDeleteSelectedLoads(const std::string& strFile)
{
    SCOPED_TRACE("the loads selected while the devices run");
    std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel(strFile);
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetEndTime(0);
    pDoc->OnSimulationStartStop();
    for (int nRound = 0; nRound < 6 && pDoc->IsRunning(); ++nRound)
    {
        // The loads made since the last round join the selection.
        for (CGLElement* p : pDoc->GetElements())
            if (IsKindOfClassName(p, "CBASEWork"))
                pDoc->SelectElement(p);
        StepLifetime(*pDoc, 100);
        for (CGLElement* p : pDoc->GetSelectionList())
            EXPECT_TRUE(pDoc->IsInElementList(p)) << "a load left the model, not the selection";
    }
    pDoc->OnDelete();
    StepLifetime(*pDoc, 20);
    if (pDoc->IsRunning())
        pDoc->OnSimulationStartStop();
    // Stopped, what the run left is deleted and undone once more.
    for (CGLElement* p : pDoc->GetElements())
        if (IsKindOfClassName(p, "CBASEWork") || !p->GetWorkList().empty())
        {
            DeleteBySelection(*pDoc, p);
            pDoc->Undo();
            break;
        }
    StartStepStop(*pDoc, 10);
}

// One model, every class: each element taken (and each element attached to it) is deleted in a
// stopped model, undone, redone and undone again before the model runs; deleted and left so
// when the run starts; deleted with what it held, step by step, all undone, redone and undone;
// deleted (or what it holds) while the model runs; and, running, each element attached to it
// deleted first and the holder later. Last the devices delete selected loads.
void SweepLifetimeModel(const std::string& strFile)
{
    SCOPED_TRACE(strFile);
    const bool bFull = IsFullLifetimeSweep();
    std::vector<std::pair<std::string, std::vector<std::string>>> taken; // element, attached
    {
        std::unique_ptr<CQoremuDoc> pFirst = OpenLifetimeModel(strFile);
        if (pFirst == nullptr)
            return;
        for (const std::string& strName : SweptNames(pFirst->GetElements(), bFull))
        {
            CGLElement* p = pFirst->FindElement(strName);
            if (p != nullptr)
                taken.emplace_back(strName, SweptNames(AttachedTo(*pFirst, p), bFull));
        }
    }
    for (const auto& [strName, attached] : taken)
        for (ELifetimeWay way : {LIFETIME_MENU, LIFETIME_REMOTE})
        {
            DeleteUndoRedoStopped(strFile, strName, way, false);
            DeleteUndoRedoStopped(strFile, strName, way, true);
            for (const std::string& strHeld : attached)
                DeleteUndoRedoStopped(strFile, strHeld, way, false);
            if (!attached.empty())
                DeleteAllUndoRedoStopped(strFile, strName, way);
            DeleteRunning(strFile, strName, way, false);
            DeleteRunning(strFile, strName, way, true);
            for (const std::string& strHeld : attached)
                DeleteHeldThenHolderRunning(strFile, strName, strHeld, way);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    DevicesDeleteSelectedLoads(strFile);
}
} // namespace

// One test per seed model (each an installation of its own): every class of it deleted in turn.
class ElementLifetimeSweep : public ::testing::TestWithParam<std::string>
{
};

TEST_P(ElementLifetimeSweep, EveryClassDeletedUndoneRedoneOrRunningLeavesNothingDangling)
{
    RegisterAllClasses();
    SweepLifetimeModel(GetParam());
}

INSTANTIATE_TEST_SUITE_P(SeedModels, ElementLifetimeSweep, ::testing::ValuesIn(SeedModelFiles()),
                         SeedModelTestName);

// The cases of the fault report, each through the user's path: the edit menu's delete of the
// selection or the remote command, and the menu's start.
TEST(ElementLifetime, ReportedSequencesRunCleanly)
{
    RegisterAllClasses();
    struct SCase
    {
        const char* m_pszModel;
        const char* m_pszClass; // the first element of this class is deleted
        bool m_bRunningDelete;  // deleted in a running model
        int m_nStarts;
    };
    const SCase cases[] = {
        {"BranchRules.emu", "CGLConveyer", false, 1},
        {"IntelligentPoint.emu", "CGLIntelligentPoint", false, 1},
        {"IntelligentDevices.emu", "CGLIntelligentDevice2", false, 1},
        {"PalletizingLine.emu", "CGLPalletizingStation", false, 2},
        {"TwoCarriageCrane.emu", "CGLMultiCrane", false, 1},
        {"CraneLine.emu", "CGLCrane", true, 1},
    };
    for (const SCase& c : cases)
        for (ELifetimeWay way : {LIFETIME_MENU, LIFETIME_REMOTE})
        {
            SCOPED_TRACE(std::string(c.m_pszModel) + " " + c.m_pszClass);
            std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel(c.m_pszModel);
            ASSERT_NE(pDoc, nullptr);
            std::string strName;
            for (CGLElement* p : pDoc->GetElements())
                if (std::string(p->GetRuntimeClass()->m_lpszClassName) == c.m_pszClass)
                {
                    strName = p->GetName();
                    break;
                }
            ASSERT_FALSE(strName.empty());
            if (c.m_bRunningDelete)
            {
                pDoc->OnSimulationStartStop();
                StepLifetime(*pDoc, 5);
            }
            DeleteWithAttached(*pDoc, strName, way);
            if (c.m_bRunningDelete)
            {
                StepLifetime(*pDoc, 5);
                pDoc->OnSimulationStartStop();
                // Stopped again: a further delete records its step over what the run left.
                for (CGLElement* p : pDoc->GetElements())
                    if (IsKindOfClassName(p, "CGLConveyer"))
                    {
                        DeleteWithAttached(*pDoc, p->GetName(), way);
                        break;
                    }
            }
            for (int n = 0; n < c.m_nStarts; ++n)
            {
                pDoc->OnSimulationStartStop();
                StepLifetime(*pDoc, 20);
                pDoc->OnSimulationStartStop();
            }
            EXPECT_EQ(pDoc->FindElement(strName), nullptr);
        }
}

// A double-carriage crane of a model read mid-run holds a load on each platform. One deleted in
// the run, its pair job goes on as the other carriage's own, which puts the other load into its
// cell. The crane deleted just before the step in which it lets that load go leaves first with
// its loads, and nothing left may name it.
TEST(ElementLifetime, AHeldLoadDeletedInARunThenItsCraneAsTheCraneDropsTheOtherLeaveNothingDangling)
{
    RegisterAllClasses();
    const std::string strModel = "DoubleCarriageCraneRunning.emu";
    const std::string strCrane = "DOUBLE_CARRIAGE_CRANE_00001";
    const std::string strDeleted = "BOX_00006", strOther = "BOX_00007";
    auto startAndDelete = [&](ELifetimeWay way)
    {
        std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel(strModel);
        if (pDoc == nullptr)
            return pDoc;
        pDoc->OnSimulationStartStop();
        CGLElement* pCrane = pDoc->FindElement(strCrane);
        CGLElement* pOther = pDoc->FindElement(strOther);
        EXPECT_NE(pCrane, nullptr);
        EXPECT_TRUE(pCrane != nullptr &&
                    (pCrane->GetHeldObject1() == pOther || pCrane->GetHeldObject2() == pOther));
        DeleteByWay(*pDoc, pDoc->FindElement(strDeleted), way);
        return pDoc;
    };
    for (ELifetimeWay way : {LIFETIME_MENU, LIFETIME_REMOTE})
    {
        SCOPED_TRACE(way == LIFETIME_MENU ? "by the menu" : "by the remote");
        // The steps after the delete until the crane lets the other load go.
        int nSteps = 0;
        {
            std::unique_ptr<CQoremuDoc> pDoc = startAndDelete(way);
            ASSERT_NE(pDoc, nullptr);
            CGLElement* pCrane = pDoc->FindElement(strCrane);
            CGLElement* pOther = pDoc->FindElement(strOther);
            ASSERT_NE(pCrane, nullptr);
            ASSERT_NE(pOther, nullptr);
            while (nSteps < 600 &&
                   (pCrane->GetHeldObject1() == pOther || pCrane->GetHeldObject2() == pOther))
            {
                StepLifetime(*pDoc, 1);
                ++nSteps;
            }
            ASSERT_LT(nSteps, 600);
            EXPECT_TRUE(pDoc->IsInElementList(pOther));
            EXPECT_EQ(pOther->GetParentDevice(), pCrane);
        }
        std::unique_ptr<CQoremuDoc> pDoc = startAndDelete(way);
        ASSERT_NE(pDoc, nullptr);
        StepLifetime(*pDoc, nSteps - 1);
        DeleteByWay(*pDoc, pDoc->FindElement(strCrane), way);
        StepLifetime(*pDoc, 10);
        EXPECT_EQ(pDoc->FindElement(strCrane), nullptr);
        EXPECT_EQ(pDoc->FindElement(strOther), nullptr);
        ExpectNoHolderGone(*pDoc);
        pDoc->OnSimulationStartStop();
        // Stopped, the crane deleted once the other load lies in its cell: the load goes with
        // the crane, and the undo gives both back, the load in the crane's cell again.
        pDoc = startAndDelete(way);
        ASSERT_NE(pDoc, nullptr);
        StepLifetime(*pDoc, nSteps);
        pDoc->OnSimulationStartStop();
        DeleteByWay(*pDoc, pDoc->FindElement(strCrane), way);
        EXPECT_EQ(pDoc->FindElement(strCrane), nullptr);
        EXPECT_EQ(pDoc->FindElement(strOther), nullptr);
        EXPECT_TRUE(pDoc->Undo());
        ASSERT_NE(pDoc->FindElement(strOther), nullptr);
        EXPECT_EQ(pDoc->FindElement(strOther)->GetParentDevice(), pDoc->FindElement(strCrane));
        EXPECT_TRUE(pDoc->Redo());
        StartStepStop(*pDoc, 10); // the start lets the history go with the crane
        ExpectNoHolderGone(*pDoc);
        if (CGLElement* pOther = pDoc->FindElement(strOther))
            DeleteByWay(*pDoc, pOther, way);
        StartStepStop(*pDoc, 10);
    }
}

// The remote delete is the user's delete of that element: the loads it holds go along in the
// same undo step (one undo brings all back), and the user's selection stays as it was.
TEST(ElementLifetime, RemoteDeleteTakesTheHeldLoadsAlongAndKeepsTheSelection)
{
    RegisterAllClasses();
    std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel("StackingLineRunning.emu");
    ASSERT_NE(pDoc, nullptr);
    CGLElement* pHolder = nullptr;
    CGLElement* pOther = nullptr;
    for (CGLElement* p : pDoc->GetElements())
    {
        if (pHolder == nullptr && !p->GetWorkList().empty() && p->GetLock() == 0 &&
            !IsKindOfClassName(p, "CBASEWork"))
            pHolder = p;
        else if (pOther == nullptr && p->GetParentDevice() == nullptr && p->GetWorkList().empty() &&
                 !IsKindOfClassName(p, "CBASEWork"))
            pOther = p;
    }
    ASSERT_NE(pHolder, nullptr);
    ASSERT_NE(pOther, nullptr);
    const std::string strHolder = pHolder->GetName();
    std::vector<std::string> loads;
    for (CGLElement* p : pHolder->GetWorkList())
        loads.push_back(p->GetName());
    const std::size_t nBefore = pDoc->GetElementCount();
    pDoc->ClearSelection();
    pDoc->SelectElement(pOther);

    EXPECT_EQ(LifetimeRemote(*pDoc, "DELETE," + strHolder), strHolder);
    EXPECT_EQ(pDoc->FindElement(strHolder), nullptr);
    for (const std::string& strLoad : loads)
        EXPECT_EQ(pDoc->FindElement(strLoad), nullptr) << strLoad;
    EXPECT_EQ(pDoc->GetSelectionList(), CElementList{pOther});
    EXPECT_EQ(pDoc->GetUndoManager()->GetUndoList().size(), 1u);

    EXPECT_TRUE(pDoc->Undo());
    EXPECT_EQ(pDoc->GetElementCount(), nBefore);
    ASSERT_NE(pDoc->FindElement(strHolder), nullptr);
    for (const std::string& strLoad : loads)
        EXPECT_NE(pDoc->FindElement(strLoad), nullptr) << strLoad;
    EXPECT_TRUE(pDoc->Redo());
    EXPECT_EQ(pDoc->FindElement(strHolder), nullptr);
    pDoc->OnSimulationStartStop(); // the history lets them go
    StepLifetime(*pDoc, 10);
    pDoc->OnSimulationStartStop();
}

// A berth controller keeps the pallets it routes in a waiting list while conveyors and berths of
// the line hold them. Deleted in a run (by the menu, as a sink or a device would remove them),
// they leave the list with the step, and the line runs on.
TEST(ElementLifetime, PalletsABerthControllerRoutesDeletedInARunLeaveItsList)
{
    RegisterAllClasses();
    std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel("TruckBerthLine.emu");
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetEndTime(0);
    CGLTruckBerthControler* pControler = nullptr;
    for (CGLElement* p : pDoc->GetElements())
        if (auto* pFound = dynamic_cast<CGLTruckBerthControler*>(p))
            pControler = pFound;
    ASSERT_NE(pControler, nullptr);
    pDoc->OnSimulationStartStop();
    for (int i = 0; i < 3000 && pControler->GetWaitingList().size() < 2; ++i)
        pDoc->SimulationStep();
    ASSERT_GE(pControler->GetWaitingList().size(), 2u);
    // The first is deleted alone, then the rest together.
    const CElementList waiting = pControler->GetWaitingList();
    DeleteBySelection(*pDoc, waiting.front());
    StepLifetime(*pDoc, 1);
    EXPECT_FALSE(pDoc->IsInElementList(waiting.front()));
    pDoc->ClearSelection();
    for (CGLElement* p : pControler->GetWaitingList())
        pDoc->SelectElement(p);
    pDoc->OnDelete();
    StepLifetime(*pDoc, 1);
    EXPECT_TRUE(pControler->GetWaitingList().empty());
    StepLifetime(*pDoc, 600);
    pDoc->OnSimulationStartStop();
}

// A conveyor keeps the places of the loads it carries. Deleted and given back by the undo, a
// conveyor of a line read mid-run stands after loads in the model's list; the run puts them on
// it, and the closing model (which deletes in list order) lets no conveyor read a load deleted
// before it.
TEST(ElementLifetime, ConveyorsGivenBackByTheUndoCloseAfterTheirLoads)
{
    RegisterAllClasses();
    std::vector<std::string> conveyors;
    {
        std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel("PalletizingLineRunning.emu");
        ASSERT_NE(pDoc, nullptr);
        for (CGLElement* p : pDoc->GetElements())
            if (IsKindOfClassName(p, "CGLConveyer"))
                conveyors.push_back(p->GetName());
    }
    ASSERT_FALSE(conveyors.empty());
    std::size_t nCarrying = 0;
    for (const std::string& strName : conveyors)
    {
        SCOPED_TRACE(strName);
        std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel("PalletizingLineRunning.emu");
        ASSERT_NE(pDoc, nullptr);
        DeleteBySelection(*pDoc, pDoc->FindElement(strName));
        EXPECT_TRUE(pDoc->Undo());
        StartStepStop(*pDoc, 30);
        if (CGLElement* p = pDoc->FindElement(strName); p && !p->GetWorkList().empty())
            ++nCarrying;
    }
    EXPECT_GT(nCarrying, 0u);
}

// A job manager deleted by the user takes its workers along (their link to it), and a worker
// takes what it carries: the loads leave in the same step. Undone, every worker carries again
// what it carried, in its order, and the model saves, reads back and runs on.
TEST(ElementLifetime, AManagerDeletedWithItsWorkersGivesBackWhatTheyCarriedOnTheUndo)
{
    RegisterAllClasses();
    std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel("StockWorkers.emu");
    ASSERT_NE(pDoc, nullptr);
    pDoc->SetEndTime(0);
    pDoc->OnSimulationStartStop();
    CGLElement* pManager = nullptr;
    for (int i = 0; i < 3000 && pManager == nullptr; ++i)
    {
        pDoc->SimulationStep();
        for (CGLElement* p : pDoc->GetElements())
            if (IsKindOfClassName(p, "CGLJobManager"))
                for (CGLElement* q : pDoc->GetElements())
                    if (!q->GetWorkList().empty() && IsConnectedAs(p, q, "WorkerLink"))
                        pManager = p;
    }
    pDoc->OnSimulationStartStop();
    ASSERT_NE(pManager, nullptr) << "no worker came to carry a load";
    std::map<std::string, std::vector<std::string>> carried; // worker -> loads
    for (CGLElement* q : pDoc->GetElements())
        if (IsConnectedAs(pManager, q, "WorkerLink"))
            for (CGLElement* pLoad : q->GetWorkList())
                carried[q->GetName()].push_back(pLoad->GetName());
    const std::size_t nBefore = pDoc->GetElementCount();
    const std::string strManager = pManager->GetName();

    DeleteBySelection(*pDoc, pManager);
    EXPECT_EQ(pDoc->FindElement(strManager), nullptr);
    for (const auto& [strWorker, loads] : carried)
    {
        EXPECT_EQ(pDoc->FindElement(strWorker), nullptr) << strWorker;
        for (const std::string& strLoad : loads)
            EXPECT_EQ(pDoc->FindElement(strLoad), nullptr) << strLoad << " stays behind";
    }
    ASSERT_TRUE(pDoc->Undo());
    EXPECT_EQ(pDoc->GetElementCount(), nBefore);
    for (const auto& [strWorker, loads] : carried)
    {
        CGLElement* pWorker = pDoc->FindElement(strWorker);
        ASSERT_NE(pWorker, nullptr) << strWorker;
        std::vector<std::string> back;
        for (CGLElement* pLoad : pWorker->GetWorkList())
            back.push_back(pLoad->GetName());
        EXPECT_EQ(back, loads) << strWorker << " carries otherwise";
        for (const std::string& strLoad : loads)
        {
            CGLElement* pLoad = pDoc->FindElement(strLoad);
            ASSERT_NE(pLoad, nullptr) << strLoad;
            EXPECT_EQ(pLoad->GetParentDevice(), pWorker) << strLoad;
        }
    }
    CArchive out;
    pDoc->WriteModel(out);
    CQoremuDoc opened;
    CArchive in(out.GetBuffer());
    std::string strError;
    ASSERT_TRUE(opened.ReadModel(in, &strError)) << strError;
    EXPECT_EQ(opened.GetElementCount(), nBefore);
    StartStepStop(*pDoc, 100);
    opened.CloseDocument();
}

// A run started by the remote START keeps the history: a pallet the user moved before it is kept
// by that step when a device takes it out of the model in the run. The loads on it go with it,
// as they go with a pallet no step keeps, instead of standing in the model held by nothing; the
// undo of the move still finds the pallet.
TEST(ElementLifetime, LoadsOnAPalletTheHistoryKeepsLeaveWithItInARunThatKeepsTheHistory)
{
    RegisterAllClasses();
    for (const bool bMoved : {false, true})
    {
        SCOPED_TRACE(bMoved ? "moved before the run" : "not moved");
        CQoremuDoc doc;
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.1);
        doc.SetEndTime(0);
        auto* pPallet = new CGLPallet(0.0f, 0.0f, 0.0f, "PALLET", 1, &doc, nullptr);
        doc.AddElement(pPallet, true);
        auto* pBox =
            new CGLBox(0.0f, 0.0f, 0.0f, "BOX", "", 2, 0.4f, 0.3f, 0.3f, 1.0f, 0.0f, 0.0f, nullptr);
        doc.AddElement(pBox, true);
        ASSERT_EQ(pPallet->AddBox(pBox), 1);
        ASSERT_EQ(pBox->GetParentDevice(), pPallet);
        if (bMoved)
        {
            doc.RecordMove(pPallet);
            pPallet->SetPositionX(3.0f);
            ASSERT_TRUE(pPallet->HasUndoRecords());
        }
        EXPECT_EQ(LifetimeRemote(doc, "START"), "START Simulation");
        StepLifetime(doc, 1);
        doc.RemoveElementLater(pPallet); // as a sink takes a pallet
        StepLifetime(doc, 2);
        EXPECT_FALSE(doc.IsInElementList(pPallet));
        EXPECT_EQ(doc.FindElement("BOX"), nullptr) << "the box stands held by nothing";
        if (bMoved)
        {
            EXPECT_TRUE(pPallet->GetWorkList().empty()) << "the kept pallet names a gone box";
        }
        doc.StopSimulation(1, 0);
        EXPECT_EQ(doc.CanUndo(), bMoved);
    }
}
