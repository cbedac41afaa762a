// Elements get children through their own commands: a rack for a stock, an in/out point or a
// barrier for a rack, a section for a conveyor, a pallet for a crane's rack, a terminal for a
// passing switch... Whatever the command adds, the history takes it back and gives it again, the
// model runs with it, is written and read back with the same elements, and closes; nothing is
// left pointing at an element that is gone, and nothing leaks (the sanitizer build reports both).
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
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

std::unique_ptr<CQoremuDoc> OpenAddChildModel(const std::string& strPath)
{
    auto pDoc = std::make_unique<CQoremuDoc>();
    if (!pDoc->OnOpenDocument(strPath))
        return nullptr;
    pDoc->SetFixedStep(0.1);
    pDoc->SetEndTime(0);
    return pDoc;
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
std::vector<std::string> ElementNames(CQoremuDoc& doc)
{
    std::vector<std::string> names;
    for (CGLElement* p : doc.GetElements())
        names.push_back(p->GetName() + " " + p->GetRuntimeClass()->m_lpszClassName);
    std::sort(names.begin(), names.end());
    return names;
}

std::string AddChildDifference(const std::vector<std::string>& now,
                               const std::vector<std::string>& expected)
{
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), now.begin(), now.end(),
                        std::back_inserter(missing));
    std::set_difference(now.begin(), now.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    std::string strText;
    for (const std::string& str : missing)
        strText += "\n  missing: " + str;
    for (const std::string& str : extra)
        strText += "\n  not expected: " + str;
    return strText;
}

std::string SavedModelPath(const std::string& strTag)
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
    return ElementNames(doc);
}

// After the add: undone (the model as before), redone (as after the add), run, written, closed;
// the written model read back has the same elements, runs and closes.
void UndoRedoRunSaveReopen(std::unique_ptr<CQoremuDoc> pDoc, const std::vector<std::string>& before,
                           const std::string& strTag)
{
    const std::vector<std::string> after = AddChildMakeUp(*pDoc);
    EXPECT_TRUE(pDoc->Undo());
    EXPECT_EQ(AddChildDifference(AddChildMakeUp(*pDoc), before), "") << "after the undo";
    EXPECT_TRUE(pDoc->Redo());
    EXPECT_EQ(AddChildDifference(AddChildMakeUp(*pDoc), after), "") << "after the redo";
    AddChildStartStepStop(*pDoc, 20);
    const std::string strSaved = SavedModelPath(strTag);
    const std::vector<std::string> saved = WriteAddChildModel(*pDoc, strSaved);
    pDoc.reset();
    std::unique_ptr<CQoremuDoc> pReopened = OpenAddChildModel(strSaved);
    std::filesystem::remove(strSaved);
    ASSERT_NE(pReopened, nullptr) << "the written model does not open";
    EXPECT_EQ(AddChildDifference(ElementNames(*pReopened), saved), "") << "read back";
    AddChildStartStepStop(*pReopened, 20);
}

// The ways a rack comes to a movable stock: the remote command and the add-rack command of the
// stock's menu on the selected stock, in a stopped and in a running model.
enum class ERackWay
{
    remote,
    menu,
};

constexpr unsigned kAddRack = 33171;
} // namespace

TEST(ElementAddChild, RackAddedToAMovableStockIsUndoneRedoneRunWrittenReadBackAndClosed)
{
    RegisterAllClasses();
    struct SCase
    {
        ERackWay m_way;
        bool m_bRunning;
    };
    const SCase cases[] = {
        {ERackWay::remote, false},
        {ERackWay::remote, true},
        {ERackWay::menu, false},
        {ERackWay::menu, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_way == ERackWay::remote ? "remote" : "menu") +
                     (c.m_bRunning ? ", running" : ", stopped"));
        std::unique_ptr<CQoremuDoc> pDoc = OpenAddChildModel(AddChildSeedPath("MovableStock.emu"));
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
        if (c.m_way == ERackWay::remote)
            strRack = RemoteAddChild(*pDoc, "ADD_RACK,MOVABLE_STOCK_00001");
        else
        {
            pDoc->ClearSelection();
            pDoc->SelectElement(pStock);
            ASSERT_TRUE(pDoc->OnCreationCommand(kAddRack));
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
            // The stopped model's history begins after the run: the added rack stays.
            const std::string strSaved = SavedModelPath("movable-running");
            const std::vector<std::string> saved = WriteAddChildModel(*pDoc, strSaved);
            pDoc.reset();
            pDoc = OpenAddChildModel(strSaved);
            std::filesystem::remove(strSaved);
            ASSERT_NE(pDoc, nullptr);
            EXPECT_EQ(AddChildDifference(ElementNames(*pDoc), saved), "");
            pStock = pDoc->FindElement("MOVABLE_STOCK_00001");
            ASSERT_NE(pStock, nullptr);
            EXPECT_EQ(pStock->GetWorkList().size(), nChildren + 1);
            AddChildStartStepStop(*pDoc, 10);
            continue;
        }
        UndoRedoRunSaveReopen(std::move(pDoc), before, "movable");
    }
}

// A model written after a rack was added to a movable stock (by a program that then freed the
// rack twice at every close): the stock links the rack the document lists, and the model opens,
// runs, is written and read back, and closes.
TEST(ElementAddChild, ModelWrittenWithARackAddedToAMovableStockOpensRunsAndCloses)
{
    RegisterAllClasses();
    std::unique_ptr<CQoremuDoc> pDoc =
        OpenAddChildModel(AddChildSeedPath("movable-stock-rack-added-by-command.emu"));
    ASSERT_NE(pDoc, nullptr);
    CGLElement* pStock = pDoc->FindElement("MOVABLE_STOCK_00001");
    CGLElement* pRack = pDoc->FindElement("ZAIRAI_RACK_00002");
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pRack, nullptr);
    EXPECT_EQ(pRack->GetParentDevice(), pStock);
    const CElementList& children = pStock->GetWorkList();
    EXPECT_NE(std::find(children.begin(), children.end(), pRack), children.end());
    AddChildStartStepStop(*pDoc, 20);
    const std::string strSaved = SavedModelPath("movable-written");
    const std::vector<std::string> saved = WriteAddChildModel(*pDoc, strSaved);
    pDoc.reset();
    pDoc = OpenAddChildModel(strSaved);
    std::filesystem::remove(strSaved);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(AddChildDifference(ElementNames(*pDoc), saved), "");
    AddChildStartStepStop(*pDoc, 20);
}
