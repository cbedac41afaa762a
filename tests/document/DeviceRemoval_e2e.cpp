// A device deleted for good (with no undo history to keep it) is told to the elements that keep
// pointers of their own and to those its links name, not to the whole model. Whatever the
// installation, no element left in it may still point at a deleted one: each device of every
// seed model is deleted in turn by the menu (every other one kept by the history, which then lets
// it go), after a run that gave the devices loads, workers their jobs and access points their
// holders; the model runs and is saved and read back halfway.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
bool IsLoad(const CGLElement* p)
{
    return IsKindOfClassName(p, "CBASEWork") || IsKindOfClassName(p, "CTobrelPallet");
}

// Every pointer of the element's common links, lists, connections and access points that names
// one of the gone elements, as "field -> address".
std::vector<std::string> PointersToGone(const CGLElement& e,
                                        const std::set<const CGLElement*>& gone)
{
    std::vector<std::string> found;
    auto check = [&](const char* pszField, const CGLElement* p)
    {
        if (p != nullptr && gone.count(p) != 0)
            found.push_back(pszField);
    };
    const std::pair<const char*, const CGLElement*> scalars[] = {
        {"attached to", e.m_pAttachedTo},
        {"held object 1", e.m_pHeldObject1},
        {"held object 2", e.m_pHeldObject2},
        {"parent", e.m_pParentDevice},
        {"branch next", e.m_pBranchNextDevice},
        {"next", e.m_pNextDevice},
        {"previous", e.m_pPreviousDevice},
        {"previous 2", e.m_pPreviousDevice2},
        {"previous 3", e.m_pPreviousDevice3},
        {"previous 4", e.m_pPreviousDevice4},
        {"previous branch", e.m_pPreviousBranchDevice},
        {"branch next 2", e.m_pBranchNextDevice2},
        {"previous branch 2", e.m_pPreviousBranchDevice2},
    };
    for (const auto& [pszField, p] : scalars)
        check(pszField, p);
    const std::pair<const char*, const CElementList*> lists[] = {
        {"work list", &e.m_WorkList},        {"work list 2", &e.m_WorkList2},
        {"child list", &e.m_ChildList},      {"target list", &e.m_TargetList},
        {"source list", &e.GetSourceList()},
    };
    for (const auto& [pszField, pList] : lists)
        for (const CGLElement* p : *pList)
            check(pszField, p);
    if (e.m_pSlotArray != nullptr)
        for (const CGLElement* p : *e.m_pSlotArray)
            check("slot", p);
    for (const CLinkInfo* p : e.m_ConnectionList)
        check("connection", p == nullptr ? nullptr : p->m_pElement);
    for (const CLinkInfo* p : e.m_IncomingConnectionList)
        check("incoming connection", p == nullptr ? nullptr : p->m_pElement);
    for (const auto* pMap : {&e.GetNeighbourMap(), &e.GetNeighbourMap2()})
        for (const auto& [strName, p] : *pMap)
            check("neighbour", p);
    for (const auto& [strKey, pEntry] : e.GetAccessMap())
        if (pEntry != nullptr)
        {
            for (const CGLElement* p : pEntry->m_Holders)
                check("access holder", p);
            for (const CGLElement* p : pEntry->m_Waiters)
                check("access waiter", p);
        }
    return found;
}

void RunSteps(CQoremuDoc& doc, int nSteps)
{
    doc.OnSimulationStartStop();
    for (int i = 0; i < nSteps && doc.IsRunning(); ++i)
        doc.SimulationStep();
    if (doc.IsRunning())
        doc.OnSimulationStartStop();
}

// Deletes the device by the menu, for good at once or (bKept) kept by the history, which is
// then let go; every element that left the model with it must be forgotten by every element that
// stays.
void DeleteAndExpectForgotten(CQoremuDoc& doc, CGLElement* pDevice, bool bKept)
{
    const CElementList before = doc.GetElements();
    const std::string strName = pDevice->GetName();
    doc.SetUndoDepth(bKept ? 100 : 0);
    doc.ClearSelection();
    doc.SelectElement(pDevice);
    doc.OnDelete();
    if (bKept)
        doc.GetUndoManager()->Clear();
    std::set<const CGLElement*> gone;
    for (CGLElement* p : before)
        if (!doc.IsInElementList(p))
            gone.insert(p);
    for (CGLElement* p : doc.GetElements())
        for (const std::string& strField : PointersToGone(*p, gone))
            ADD_FAILURE() << p->GetName() << " keeps its " << strField << " pointer to an element"
                          << " deleted with " << strName;
}

void SweepDeviceRemovals(const std::string& strFile)
{
    auto pDoc = std::make_unique<CQoremuDoc>();
    ASSERT_TRUE(pDoc->OnOpenDocument(TestDataDir() + "/fuzz/model/" + strFile));
    pDoc->SetFixedStep(0.1);
    RunSteps(*pDoc, 30);
    std::vector<std::string> devices;
    for (CGLElement* p : pDoc->GetElements())
        if (!IsLoad(p))
            devices.push_back(p->GetName());
    const std::string strSaved = (std::filesystem::temp_directory_path() /
                                  ("qoremu_removal_" + std::to_string(::getpid()) + "_" + strFile))
                                     .string();
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        if (CGLElement* p = pDoc->FindElement(devices[i]); p != nullptr && !IsLoad(p))
            DeleteAndExpectForgotten(*pDoc, p, i % 2 == 1);
        if (i == devices.size() / 2)
        {
            // What is left runs and is saved (a pointer kept to a gone device writes its
            // record), then read back.
            RunSteps(*pDoc, 20);
            CArchive out;
            out.SetFilePath(qpath::GetProgramFolder() + "/qoremu.emu");
            pDoc->WriteModel(out);
            {
                std::ofstream file(strSaved, std::ios::binary | std::ios::trunc);
                file.write(reinterpret_cast<const char*>(out.GetBuffer().data()),
                           static_cast<std::streamsize>(out.GetBuffer().size()));
                ASSERT_TRUE(file.good());
            }
            auto pReopened = std::make_unique<CQoremuDoc>();
            EXPECT_TRUE(pReopened->OnOpenDocument(strSaved));
            std::filesystem::remove(strSaved);
        }
    }
}
} // namespace

class DeviceRemovalSweep : public ::testing::TestWithParam<std::string>
{
};

TEST_P(DeviceRemovalSweep, EveryDeviceDeletedInTurnIsForgottenByTheModel)
{
    RegisterAllClasses();
    SweepDeviceRemovals(GetParam());
}

INSTANTIATE_TEST_SUITE_P(SeedModels, DeviceRemovalSweep, ::testing::ValuesIn(SeedModelFiles()),
                         SeedModelTestName);
