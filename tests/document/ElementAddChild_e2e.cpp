// Elements get children through their own commands: a rack for a stock, an in/out point or a
// barrier for a rack, a section for a conveyor, a pallet for a crane's rack, a terminal for a
// passing switch... Whatever the command adds, the history takes it back and gives it again, the
// model runs with it, is written and read back with the same elements, and closes; nothing is
// left pointing at an element that is gone, and nothing leaks (the sanitizer build reports both).
#include "data/ParameterFile.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/SortedLines.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string AddChildSeedPath(const std::string& strFile)
{
    return TestDataDir() + "/fuzz/model/" + strFile;
}

void StepAddChild(CQoremuDoc& doc, int nSteps)
{
    for (int i = 0; i < nSteps && doc.IsRunning(); ++i)
        doc.SimulationStep();
}

void AddChildStartStepStop(CQoremuDoc& doc, int nSteps)
{
    if (!doc.IsRunning())
        doc.OnSimulationStartStop();
    StepAddChild(doc, nSteps);
    if (doc.IsRunning())
        doc.OnSimulationStartStop();
}

std::string RemoteAddChild(CQoremuDoc& doc, const std::string& strLine)
{
    std::string strReply;
    doc.ExecuteRemoteCommand(strLine, strReply);
    return strReply;
}

// What the model is made of, element by element: its name and class, the device it belongs to
// and, in their order, the loads and children it keeps. Sorted: the history gives an element
// back at the end of the model's list.
std::vector<std::string> AddChildMakeUp(CQoremuDoc& doc)
{
    auto nameOf = [](const CGLElement* p)
    { return p == nullptr ? std::string("-") : p->GetName(); };
    std::vector<std::string> makeUp;
    for (CGLElement* p : doc.GetElements())
    {
        std::string strLine = p->GetName() + " " + p->GetRuntimeClass()->m_lpszClassName + " of " +
                              nameOf(p->GetParentDevice()) + " [";
        for (CGLElement* pHeld : p->GetWorkList())
            strLine += nameOf(pHeld) + " ";
        makeUp.push_back(strLine + "]");
    }
    std::sort(makeUp.begin(), makeUp.end());
    return makeUp;
}

// The elements of a model and their classes alone: what a written model gives back when read.
std::vector<std::string> AddChildElementNames(CQoremuDoc& doc)
{
    std::vector<std::string> names;
    for (CGLElement* p : doc.GetElements())
        names.push_back(p->GetName() + " " + p->GetRuntimeClass()->m_lpszClassName);
    std::sort(names.begin(), names.end());
    return names;
}

std::string AddChildSavedPath(const std::string& strTag)
{
    return (std::filesystem::temp_directory_path() /
            ("qoremu-add-child-" + std::to_string(::getpid()) + "-" + strTag + ".emu"))
        .string();
}

// Writes the model as the program writes one and answers the elements written.
std::vector<std::string> WriteAddChildModel(CQoremuDoc& doc, const std::string& strPath)
{
    CArchive out;
    out.SetFilePath(strPath);
    doc.WriteModel(out);
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.GetBuffer().data()),
               static_cast<std::streamsize>(out.GetBuffer().size()));
    EXPECT_TRUE(file.good()) << strPath;
    return AddChildElementNames(doc);
}

// After the add: undone (the model as before), redone (as after the add), run, written, closed;
// the written model read back has the same elements, runs and closes.
void AddChildUndoRedoRunSaveReopen(std::unique_ptr<CQoremuDoc> pDoc,
                                   const std::vector<std::string>& before,
                                   const std::string& strTag, bool bUndo = true)
{
    if (bUndo)
    {
        const std::vector<std::string> after = AddChildMakeUp(*pDoc);
        EXPECT_TRUE(pDoc->Undo());
        EXPECT_EQ(SortedLinesDifference(AddChildMakeUp(*pDoc), before), "") << "after the undo";
        EXPECT_TRUE(pDoc->Redo());
        EXPECT_EQ(SortedLinesDifference(AddChildMakeUp(*pDoc), after), "") << "after the redo";
    }
    AddChildStartStepStop(*pDoc, 20);
    const std::string strSaved = AddChildSavedPath(strTag);
    const std::vector<std::string> saved = WriteAddChildModel(*pDoc, strSaved);
    pDoc.reset();
    std::unique_ptr<CQoremuDoc> pReopened = OpenModelForSteps(strSaved);
    std::filesystem::remove(strSaved);
    ASSERT_NE(pReopened, nullptr) << "the written model does not open";
    EXPECT_EQ(SortedLinesDifference(AddChildElementNames(*pReopened), saved), "") << "read back";
    AddChildStartStepStop(*pReopened, 20);
}

// The ways a rack comes to a movable stock: the remote command and the add-rack command of the
// stock's menu on the selected stock, in a stopped and in a running model.
enum class EAddRackWay
{
    remote,
    menu,
};

constexpr unsigned kAddRackCommand = 33171;
} // namespace

TEST(ElementAddChild, RackAddedToAMovableStockIsUndoneRedoneRunWrittenReadBackAndClosed)
{
    RegisterAllClasses();
    struct SCase
    {
        EAddRackWay m_way;
        bool m_bRunning;
    };
    const SCase cases[] = {
        {EAddRackWay::remote, false},
        {EAddRackWay::remote, true},
        {EAddRackWay::menu, false},
        {EAddRackWay::menu, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_way == EAddRackWay::remote ? "remote" : "menu") +
                     (c.m_bRunning ? ", running" : ", stopped"));
        std::unique_ptr<CQoremuDoc> pDoc = OpenModelForSteps(AddChildSeedPath("MovableStock.emu"));
        ASSERT_NE(pDoc, nullptr);
        CGLElement* pStock = pDoc->FindElement("MOVABLE_STOCK_00001");
        ASSERT_NE(pStock, nullptr);
        const std::vector<std::string> before = AddChildMakeUp(*pDoc);
        const std::size_t nChildren = pStock->GetWorkList().size();
        if (c.m_bRunning)
        {
            RemoteAddChild(*pDoc, "START");
            StepAddChild(*pDoc, 10);
        }
        std::string strRack;
        if (c.m_way == EAddRackWay::remote)
            strRack = RemoteAddChild(*pDoc, "ADD_RACK,MOVABLE_STOCK_00001");
        else
        {
            pDoc->ClearSelection();
            pDoc->SelectElement(pStock);
            ASSERT_TRUE(pDoc->OnCreationCommand(kAddRackCommand));
            strRack = pDoc->GetElements().back()->GetName();
        }
        CGLElement* pRack = pDoc->FindElement(strRack);
        ASSERT_NE(pRack, nullptr) << strRack;
        EXPECT_EQ(strRack.rfind("ZAIRAI_RACK_", 0), 0u) << strRack;
        EXPECT_EQ(pRack->GetParentDevice(), pStock);
        EXPECT_EQ(pStock->GetWorkList().size(), nChildren + 1);
        if (c.m_bRunning)
        {
            StepAddChild(*pDoc, 10);
            RemoteAddChild(*pDoc, "STOP");
            // The history keeps no step made while the model runs: the rack stays, and the
            // model is written, read back with it, runs and closes.
            const std::string strSaved = AddChildSavedPath("movable-running");
            const std::vector<std::string> saved = WriteAddChildModel(*pDoc, strSaved);
            pDoc.reset();
            pDoc = OpenModelForSteps(strSaved);
            std::filesystem::remove(strSaved);
            ASSERT_NE(pDoc, nullptr);
            EXPECT_EQ(SortedLinesDifference(AddChildElementNames(*pDoc), saved), "");
            pStock = pDoc->FindElement("MOVABLE_STOCK_00001");
            ASSERT_NE(pStock, nullptr);
            EXPECT_EQ(pStock->GetWorkList().size(), nChildren + 1);
            AddChildStartStepStop(*pDoc, 10);
            continue;
        }
        AddChildUndoRedoRunSaveReopen(std::move(pDoc), before, "movable");
    }
}

// A model written after a rack was added to a movable stock (by a program that then freed the
// rack twice at every close): the stock links the rack the document lists, and the model opens,
// runs, is written and read back, and closes.
TEST(ElementAddChild, ModelWrittenWithARackAddedToAMovableStockOpensRunsAndCloses)
{
    RegisterAllClasses();
    std::unique_ptr<CQoremuDoc> pDoc =
        OpenModelForSteps(AddChildSeedPath("movable-stock-rack-added-by-command.emu"));
    ASSERT_NE(pDoc, nullptr);
    CGLElement* pStock = pDoc->FindElement("MOVABLE_STOCK_00001");
    CGLElement* pRack = pDoc->FindElement("ZAIRAI_RACK_00002");
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pRack, nullptr);
    EXPECT_EQ(pRack->GetParentDevice(), pStock);
    const CElementList& children = pStock->GetWorkList();
    EXPECT_NE(std::find(children.begin(), children.end(), pRack), children.end());
    AddChildStartStepStop(*pDoc, 20);
    const std::string strSaved = AddChildSavedPath("movable-written");
    const std::vector<std::string> saved = WriteAddChildModel(*pDoc, strSaved);
    pDoc.reset();
    pDoc = OpenModelForSteps(strSaved);
    std::filesystem::remove(strSaved);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(SortedLinesDifference(AddChildElementNames(*pDoc), saved), "");
    AddChildStartStepStop(*pDoc, 20);
}

// A stock's settings read from a device-parameter file (the menu's load of device parameters)
// build the movable stock's racks anew for a new rack count: the racks it built go, the rack the
// document lists stays linked to it, and the model runs, is written, read back and closed.
TEST(ElementAddChild, MovableStockRebuiltFromAParameterFileKeepsTheRackItWasGiven)
{
    RegisterAllClasses();
    std::unique_ptr<CQoremuDoc> pDoc = OpenModelForSteps(AddChildSeedPath("MovableStock.emu"));
    ASSERT_NE(pDoc, nullptr);
    const std::string strRack = RemoteAddChild(*pDoc, "ADD_RACK,MOVABLE_STOCK_00001");
    CGLElement* pStock = pDoc->FindElement("MOVABLE_STOCK_00001");
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pDoc->FindElement(strRack), nullptr) << strRack;
    const std::size_t nBuilt = pStock->GetWorkList().size() - 1;
    const std::string strParameters = AddChildSavedPath("parameters") + ".xml";
    pDoc->ClearSelection();
    pDoc->SelectElement(pStock);
    ASSERT_TRUE(SaveModelDeviceParameters(*pDoc, strParameters));
    std::string strText;
    {
        std::ifstream file(strParameters);
        strText.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    const std::size_t nAt = strText.find("<RackCount");
    ASSERT_NE(nAt, std::string::npos) << strText;
    const std::size_t nValue = strText.find('>', nAt) + 1;
    strText.replace(nValue, strText.find('<', nValue) - nValue, std::to_string(nBuilt + 1));
    {
        std::ofstream file(strParameters, std::ios::trunc);
        file << strText;
    }
    EXPECT_TRUE(LoadModelDeviceParameters(*pDoc, strParameters));
    std::filesystem::remove(strParameters);
    CGLElement* pRack = pDoc->FindElement(strRack);
    ASSERT_NE(pRack, nullptr);
    EXPECT_EQ(pRack->GetParentDevice(), pStock);
    const CElementList& children = pStock->GetWorkList();
    EXPECT_EQ(children.size(), nBuilt + 2);
    EXPECT_NE(std::find(children.begin(), children.end(), pRack), children.end());
    AddChildUndoRedoRunSaveReopen(std::move(pDoc), {}, "rebuilt", false);
}

namespace
{
// An element's "add a child" commands as the user gives them: the command id of the element's
// menu (or of the frame's) on the selected element, through the document's routing. The four
// commands the frame hands to the document's own handlers name them.
struct SAddChildCommand
{
    unsigned m_nId;
    const char* m_pszChild;
    void (CQoremuDoc::*m_pfnFrame)(); // null: the document's creation command
};

const SAddChildCommand kAddChildCommands[] = {
    {33171, "rack", nullptr},
    {33287, "flow rack", nullptr},
    {33877, "cart rack", nullptr},
    {33649, "carrousel", nullptr},
    {33724, "stock in/out point", nullptr},
    {33728, "barrier", nullptr},
    {33904, "passing terminal", nullptr},
    {32838, "pallet in crane rack 1", nullptr},
    {32839, "pallet in crane rack 2", nullptr},
    {33757, "pallet in crane rack 3", nullptr},
    {33758, "pallet in crane rack 4", nullptr},
    {32841, "input section", nullptr},
    {32842, "output section", nullptr},
    {33116, "in/out section", nullptr},
    {33332, "in/out section (input)", nullptr},
    {33590, "in/out section (output)", nullptr},
    {33219, "sorter inlet", nullptr},
    {33220, "sorter outlet", nullptr},
    {33218, "tray", nullptr},
    {33236, "insert belt", nullptr},
    {32847, "car", nullptr},
    {33017, "linear track", nullptr},
    {33865, "tier crane", nullptr},
    {33755, "reservers", nullptr},
    {33192, "turnover box", nullptr},
    {33065, "customer pallet", nullptr},
    {33066, "customer box", nullptr},
    {33142, "worker or task master", nullptr},
    {33894, "unloading platform", nullptr},
    {32782, "box", &CQoremuDoc::OnAddBox},
    {32852, "pallet", &CQoremuDoc::OnAddPallet},
    {33844, "sensor", &CQoremuDoc::OnAddSensor},
    {33922, "stopper", &CQoremuDoc::OnAddStopper},
};

// How much the sweep takes: the quick sweep (ctest) the first element of every class of the
// model; with QOREMU_ADD_SWEEP=full (scripts/fuzz --adds) every element.
bool IsFullAddChildSweep()
{
    const char* pszSweep = std::getenv("QOREMU_ADD_SWEEP");
    return pszSweep != nullptr && std::string(pszSweep) == "full";
}

void SendAddChildCommand(CQoremuDoc& doc, CGLElement* pParent, const SAddChildCommand& command)
{
    doc.ClearSelection();
    doc.SelectElement(pParent);
    if (command.m_pfnFrame != nullptr)
        (doc.*command.m_pfnFrame)();
    else
        doc.OnCreationCommand(command.m_nId);
}

// Every add-child command on every element taken, through the menu's command and, for a stock,
// the remote command as well. A command that adds nothing leaves the model as it was and the next
// is tried on it; one that adds goes through the undo, the redo, a run, the writing and the
// reading back, and the model is opened anew.
void SweepAddChildModel(const std::string& strFile)
{
    SCOPED_TRACE(strFile);
    const std::string strPath = AddChildSeedPath(strFile);
    std::unique_ptr<CQoremuDoc> pDoc = OpenModelForSteps(strPath);
    if (pDoc == nullptr)
        return;
    const bool bFull = IsFullAddChildSweep();
    std::vector<std::string> parents;
    {
        std::set<std::string> classes;
        for (CGLElement* p : pDoc->GetElements())
            if (bFull || classes.insert(p->GetRuntimeClass()->m_lpszClassName).second)
                parents.push_back(p->GetName());
    }
    const CRuntimeClass* pStockClass = CRuntimeRegistry::Global().Find("CGLStock");
    int nTaken = 0;
    for (const std::string& strParent : parents)
    {
        std::vector<const SAddChildCommand*> ways;
        for (const SAddChildCommand& command : kAddChildCommands)
            ways.push_back(&command);
        ways.push_back(nullptr); // the remote add-rack command
        for (const SAddChildCommand* pCommand : ways)
        {
            CGLElement* pParent = pDoc->FindElement(strParent);
            if (pParent == nullptr)
                break;
            const char* pszClass = pParent->GetRuntimeClass()->m_lpszClassName;
            SCOPED_TRACE(strParent + " (" + pszClass +
                         "): " + (pCommand != nullptr ? pCommand->m_pszChild : "remote ADD_RACK"));
            const std::vector<std::string> before = AddChildMakeUp(*pDoc);
            pDoc->SetModifiedFlag(false);
            if (pCommand != nullptr)
                SendAddChildCommand(*pDoc, pParent, *pCommand);
            else if (pStockClass != nullptr && pParent->IsKindOf(pStockClass))
                RemoteAddChild(*pDoc, "ADD_RACK," + strParent);
            if (AddChildMakeUp(*pDoc) == before)
                continue;
            // A close without saving must ask, or the new child is lost.
            if (pCommand != nullptr)
            {
                EXPECT_TRUE(pDoc->IsModified()) << "the model is not marked as changed";
            }
            ++nTaken;
            if (std::getenv("QOREMU_ADD_SWEEP_TRACE") != nullptr)
                std::fprintf(stderr, "added: %s %s %s\n", strFile.c_str(), pszClass,
                             pCommand != nullptr ? pCommand->m_pszChild : "remote ADD_RACK");
            AddChildUndoRedoRunSaveReopen(std::move(pDoc), before, std::to_string(nTaken));
            if (::testing::Test::HasFatalFailure())
                return;
            pDoc = OpenModelForSteps(strPath);
            ASSERT_NE(pDoc, nullptr);
        }
    }
    if (std::getenv("QOREMU_ADD_SWEEP_TRACE") != nullptr)
        std::printf("%s: %d children added\n", strFile.c_str(), nTaken);
}
} // namespace

// One test per seed model (each an installation of its own): every add-child command on every
// class of it.
class ElementAddChildSweep : public ::testing::TestWithParam<std::string>
{
};

TEST_P(ElementAddChildSweep, EveryChildAddedUndoneRedoneRunWrittenAndReadBackLeavesNothingDangling)
{
    RegisterAllClasses();
    SweepAddChildModel(GetParam());
}

INSTANTIATE_TEST_SUITE_P(SeedModels, ElementAddChildSweep, ::testing::ValuesIn(SeedModelFiles()),
                         SeedModelTestName);
