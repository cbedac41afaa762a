// The commands that add a load to the selected element (a box, a pallet, a turnover box, a
// customer pallet, a pallet into each rack of a crane), given to an element of every class while
// the model runs: the model saved and opened again keeps every load with the holder it had, a
// reset leaves no element listing a load that is gone, and the element deleted leaves no load
// naming it as its holder. Each class is taken as its seed model has it.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// The add-load commands: the document's add-box and add-pallet commands and the add-child
// commands of the selected element that make a load.
constexpr unsigned kAddLoadCommands[] = {32782, 32852, 33192, 33065, 32838, 32839, 33757, 33758};

void GiveCommand(CQoremuDoc& doc, CGLElement* pSelected, unsigned nCommand)
{
    doc.ClearSelection();
    doc.SelectElement(pSelected);
    if (nCommand == 32782)
        doc.OnAddBox();
    else if (nCommand == 32852)
        doc.OnAddPallet();
    else
        doc.OnCreationCommand(nCommand);
    doc.ClearSelection();
}

void Step(CQoremuDoc& doc, CScopedTestClock& clock, int n)
{
    for (int i = 0; i < n && doc.IsRunning(); ++i)
    {
        clock.Advance(0.1);
        doc.SimulationStep();
    }
}

std::string HolderName(const CGLElement* p)
{
    return p->GetParentDevice() != nullptr ? p->GetParentDevice()->GetName() : "-";
}

// Every element of the model that lists, in its load lists or holder places, an element that is
// not in the model (the pointers are compared, never followed).
std::string ListsOfGoneElements(CQoremuDoc& doc)
{
    const CElementList elements = doc.GetElements();
    const std::set<const CGLElement*> inModel(elements.begin(), elements.end());
    std::string strListing;
    for (CGLElement* e : elements)
    {
        bool bGone = e->GetHeldObject1() != nullptr && !inModel.count(e->GetHeldObject1());
        bGone |= e->GetHeldObject2() != nullptr && !inModel.count(e->GetHeldObject2());
        // A movable stock's racks are its own parts, not elements of the model.
        if (!IsKindOfClassName(e, "CGLMovableStock"))
            for (const CElementList* pList : {&e->GetWorkList(), &e->GetWorkList2()})
                for (const CGLElement* p : *pList)
                    bGone |= p != nullptr && !inModel.count(p);
        if (bGone)
            strListing += e->GetName() + " ";
    }
    return strListing;
}

// The loads of the model by name with their holders' names.
std::vector<std::string> LoadsAndHolders(CQoremuDoc& doc)
{
    std::vector<std::string> lines;
    for (CGLElement* p : doc.GetElements())
        if (IsLoadElement(p))
            lines.push_back(p->GetName() + " held by " + HolderName(p));
    return lines;
}

std::vector<std::string> ClassSeedFiles()
{
    std::vector<std::string> files;
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strFile = std::string("Class_") + pClass->m_lpszClassName + ".emu";
        if (std::filesystem::exists(TestDataDir() + "/fuzz/model/" + strFile))
            files.push_back(strFile);
    }
    return files;
}
} // namespace

TEST(AddedLoadsSweep, LoadsAddedToAnElementOfEveryClassInARunKeepTheirHoldersAndLeaveCleanly)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    CScopedTestClock clock;
    int nSwept = 0;
    for (const std::string& strFile : ClassSeedFiles())
    {
        const std::string strClass = strFile.substr(6, strFile.size() - 10);
        for (const unsigned nCommand : kAddLoadCommands)
        {
            SCOPED_TRACE(strClass + ", command " + std::to_string(nCommand));
            std::unique_ptr<CQoremuDoc> pDoc =
                OpenModelForSteps(TestDataDir() + "/fuzz/model/" + strFile);
            ASSERT_NE(pDoc, nullptr);
            CGLElement* pTarget = pDoc->FindElement("SEED_00001");
            if (pTarget == nullptr)
                continue;
            ++nSwept;
            pDoc->SetFixedStepMode(true);
            pDoc->OnSimulationStartStop();
            Step(*pDoc, clock, 5);
            GiveCommand(*pDoc, pTarget, nCommand);
            Step(*pDoc, clock, 5);

            // Saved and opened again: every load, with the holder it had.
            {
                CQoremuDoc opened;
                std::string strError;
                ASSERT_TRUE(OpenSavedAndStepOnce(*pDoc, opened, strError)) << strError;
                EXPECT_EQ(LoadsAndHolders(opened), LoadsAndHolders(*pDoc));
                opened.CloseDocument();
            }

            // The reset takes the boxes and held pallets away: nothing lists them.
            pDoc->OnSimulationReset();
            EXPECT_EQ(ListsOfGoneElements(*pDoc), "") << "after the reset";
            pDoc->OnSimulationStartStop();
            pDoc->CloseDocument();

            // The element given a load and deleted in the run: nothing names it as its holder.
            pDoc = OpenModelForSteps(TestDataDir() + "/fuzz/model/" + strFile);
            ASSERT_NE(pDoc, nullptr);
            pTarget = pDoc->FindElement("SEED_00001");
            pDoc->SetFixedStepMode(true);
            pDoc->OnSimulationStartStop();
            Step(*pDoc, clock, 5);
            GiveCommand(*pDoc, pTarget, nCommand);
            const CGLElement* pGone = pTarget;
            pDoc->ClearSelection();
            pDoc->SelectElement(pTarget);
            pDoc->OnDelete();
            Step(*pDoc, clock, 2);
            if (pDoc->FindElement("SEED_00001") == nullptr)
            {
                for (CGLElement* p : pDoc->GetElements())
                    EXPECT_NE(p->GetParentDevice(), pGone) << p->GetName();
            }
            EXPECT_EQ(ListsOfGoneElements(*pDoc), "") << "after the delete";
            pDoc->OnSimulationReset();
            if (pDoc->IsRunning())
                pDoc->OnSimulationStartStop();
            pDoc->CloseDocument();
        }
    }
    EXPECT_GT(nSwept, 1000);
}
