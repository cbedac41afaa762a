// Elements leave a model by the user's delete, by the remote command and by devices, in a
// stopped and in a running model; the history keeps what it can give back. Whatever the order of
// deleting, starting, stepping, undoing, redoing and closing, nothing is left pointing at an
// element that is gone (the sanitizer build reports any such use).
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string LifetimeSeedPath(const std::string& strFile)
{
    return TestDataDir() + "/fuzz/model/" + strFile;
}

// The seed models that stand for whole installations (not the one-class ones).
std::vector<std::string> LifetimeSeedModels()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataDir() + "/fuzz/model"))
    {
        const std::string strName = entry.path().filename().string();
        if (strName.size() > 4 && strName.compare(strName.size() - 4, 4, ".emu") == 0 &&
            strName.rfind("Class_", 0) != 0 && std::isupper(static_cast<unsigned char>(strName[0])))
            files.push_back(strName);
    }
    std::sort(files.begin(), files.end());
    return files;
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

// The first element of every class of the model, by name (the element may be gone when a
// case takes its turn in a new document).
std::vector<std::string> FirstOfEachClass(CQoremuDoc& doc)
{
    std::map<std::string, std::string> firsts;
    for (CGLElement* p : doc.GetElements())
        firsts.emplace(p->GetRuntimeClass()->m_lpszClassName, p->GetName());
    std::vector<std::string> names;
    for (const auto& [strClass, strName] : firsts)
        names.push_back(strName);
    return names;
}

// The names of the elements that the element holds or carries.
std::vector<std::string> AttachedTo(CQoremuDoc& doc, CGLElement* pHolder)
{
    std::vector<std::string> names;
    for (CGLElement* p : doc.GetElements())
        if (p != pHolder && (p->GetParentDevice() == pHolder || p->GetAttachedTo() == pHolder))
            names.push_back(p->GetName());
    return names;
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

// Deletes the named element and then each element it held, by the given way.
void DeleteWithAttached(CQoremuDoc& doc, const std::string& strName, ELifetimeWay way)
{
    CGLElement* p = doc.FindElement(strName);
    if (p == nullptr)
        return;
    const std::vector<std::string> attached = AttachedTo(doc, p);
    if (way == LIFETIME_MENU)
        DeleteBySelection(doc, p);
    else
        LifetimeRemote(doc, "DELETE," + strName);
    for (const std::string& strHeld : attached)
        if (CGLElement* pHeld = doc.FindElement(strHeld))
        {
            if (way == LIFETIME_MENU)
                DeleteBySelection(doc, pHeld);
            else
                LifetimeRemote(doc, "DELETE," + strHeld);
        }
}

// One model, every class: deleted while stopped (then started, stepped, undone, redone, closed)
// and while running (then stopped, deleted again, started, closed running).
void SweepLifetimeModel(const std::string& strFile)
{
    SCOPED_TRACE(strFile);
    std::unique_ptr<CQoremuDoc> pFirst = OpenLifetimeModel(strFile);
    if (pFirst == nullptr)
        return;
    const std::vector<std::string> names = FirstOfEachClass(*pFirst);
    pFirst.reset();
    for (const std::string& strName : names)
        for (ELifetimeWay way : {LIFETIME_MENU, LIFETIME_REMOTE})
        {
            SCOPED_TRACE(strName + (way == LIFETIME_MENU ? " by the menu" : " by the remote"));
            {
                std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel(strFile);
                ASSERT_NE(pDoc, nullptr);
                DeleteWithAttached(*pDoc, strName, way);
                pDoc->OnSimulationStartStop();
                StepLifetime(*pDoc, 10);
                pDoc->OnSimulationStartStop();
                pDoc->Undo();
                pDoc->Redo();
                pDoc->Undo();
                LifetimeRemote(*pDoc, "START");
                StepLifetime(*pDoc, 10);
                LifetimeRemote(*pDoc, "STOP");
            }
            {
                std::unique_ptr<CQoremuDoc> pDoc = OpenLifetimeModel(strFile);
                ASSERT_NE(pDoc, nullptr);
                pDoc->OnSimulationStartStop();
                StepLifetime(*pDoc, 10);
                DeleteWithAttached(*pDoc, strName, way);
                StepLifetime(*pDoc, 10);
                pDoc->Undo();
                pDoc->OnSimulationStartStop();
                pDoc->Undo();
                pDoc->Redo();
                for (CGLElement* p : pDoc->GetElements())
                    if (p->GetName() != strName)
                    {
                        DeleteWithAttached(*pDoc, p->GetName(), way);
                        break;
                    }
                pDoc->OnSimulationStartStop();
                StepLifetime(*pDoc, 10);
            }
        }
}
} // namespace

// One test per seed model (each an installation of its own): every class of it deleted in turn.
class ElementLifetimeSweep : public ::testing::TestWithParam<std::string>
{
};

TEST_P(ElementLifetimeSweep, EveryClassDeletedStoppedOrRunningLeavesNothingDangling)
{
    RegisterAllClasses();
    SweepLifetimeModel(GetParam());
}

INSTANTIATE_TEST_SUITE_P(SeedModels, ElementLifetimeSweep,
                         ::testing::ValuesIn(LifetimeSeedModels()),
                         [](const ::testing::TestParamInfo<std::string>& info)
                         {
                             std::string strName = info.param.substr(0, info.param.size() - 4);
                             for (char& c : strName)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return strName;
                         });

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
