// A compact sorter's sections are car tracks by class: a model saved before their record carried
// the car track's part opens with every setting, runs at its stored speed and is saved in the
// car track's layout, which opens again unchanged.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/loads/Box.h"
#include "devices/loads/GLTray.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
CGLCompactSorter* Section(CQoremuDoc& doc, const char* pszName)
{
    return dynamic_cast<CGLCompactSorter*>(doc.FindElementByName(pszName));
}

} // namespace

TEST(CompactSorterRecord, ASectionSavedWithoutTheCarTrackPartOpensRunsAndSavesAsACarTrack)
{
    const std::string strOld = TestDataDir() + "/sorter/SectionsWithoutCarTrackPart.emu";
    const std::string strSaved = (std::filesystem::temp_directory_path() /
                                  ("sorter_saved_" + std::to_string(::getpid()) + ".emu"))
                                     .string();
    for (const std::string& strPath : {strOld, strSaved})
    {
        SCOPED_TRACE(strPath);
        std::unique_ptr<CQoremuDoc> pDoc = OpenModelForSteps(strPath);
        ASSERT_NE(pDoc, nullptr);
        CGLCompactSorter* pStraight = Section(*pDoc, "COMPACT_SORTER_00001");
        CGLCompactSorter* pCurve = Section(*pDoc, "LEFT_COMPACT_SORTER_00002");
        ASSERT_NE(pStraight, nullptr);
        ASSERT_NE(pCurve, nullptr);
        EXPECT_TRUE(pStraight->IsKindOf(RUNTIME_CLASS(CGLCarTrackBase)));
        EXPECT_FLOAT_EQ(pStraight->GetLength(), 3.0f);
        EXPECT_EQ(pStraight->GetAttachSide(), 2);
        EXPECT_FLOAT_EQ(pStraight->GetPuttingSpeed(), 0.7f);
        EXPECT_FLOAT_EQ(pCurve->GetRadius(), 1.0f);
        EXPECT_FLOAT_EQ(pCurve->GetAngle(), 90.0f);
        EXPECT_FLOAT_EQ(pStraight->GetSpeed(), 1.5f);
        EXPECT_FLOAT_EQ(pCurve->GetSpeed(), 1.5f);
        EXPECT_EQ(pStraight->IsStopped(), 1); // a stopped chain stays stopped
        EXPECT_EQ(pCurve->IsStopped(), 1);
        ASSERT_EQ(pStraight->m_WorkList.size(), 4u);
        ASSERT_NE(pStraight->GetOutlet(1), nullptr);
        EXPECT_EQ(pStraight->GetOutlet(2), nullptr);
        if (strPath == strOld)
            WriteModelFile(WriteModelBytes(*pDoc), strSaved); // as the editions that save do
    }
    // The run reset releases the chain; the trays then ride at the stored 1.5 m/s.
    std::unique_ptr<CQoremuDoc> pDoc = OpenModelForSteps(strSaved);
    ASSERT_NE(pDoc, nullptr);
    pDoc->OnSimulationReset();
    pDoc->SetFixedStep(0.02); // no tray reaches the open end in these steps
    pDoc->SetMaxSubStep(0.02);
    pDoc->StartSimulation();
    pDoc->SimulationStep();
    CGLCompactSorter* pStraight = Section(*pDoc, "COMPACT_SORTER_00001");
    EXPECT_EQ(pStraight->IsStopped(), 0);
    auto* pTray = dynamic_cast<CGLTray*>(pDoc->FindElementByName("CGLTray_00006"));
    ASSERT_NE(pTray, nullptr);
    const float x = pTray->GetLocalX();
    pDoc->SimulationStep();
    EXPECT_EQ(pTray->GetParentDevice(), pStraight);
    EXPECT_NEAR(pTray->GetLocalX() - x, 1.5f * 0.02f, 1e-5);
    std::filesystem::remove(strSaved);
}

// A model saved while a tray carries a load opens with the load on that tray, bound for the
// same outlet; the run reset then takes it out of the model.
TEST(CompactSorterRecord, ALoadOnATrayIsStillOnItWhenTheSavedModelOpens)
{
    const std::string strSaved = (std::filesystem::temp_directory_path() /
                                  ("sorter_loaded_" + std::to_string(::getpid()) + ".emu"))
                                     .string();
    {
        std::unique_ptr<CQoremuDoc> pDoc =
            OpenModelForSteps(TestDataDir() + "/sorter/SectionsWithoutCarTrackPart.emu");
        ASSERT_NE(pDoc, nullptr);
        auto* pTray = dynamic_cast<CGLTray*>(pDoc->FindElementByName("CGLTray_00006"));
        ASSERT_NE(pTray, nullptr);
        auto* pBox = new CGLBox(0.0f, 0.0f, 0.0f, "BOX_99001", "BC_99001", 99001, 0.2f, 0.2f, 0.2f,
                                0.5f, 0.5f, 0.5f, nullptr);
        pBox->SetDestination("OUT_9");
        pDoc->AddElement(pBox, true);
        ASSERT_EQ(pTray->AddBox(pBox), 1);
        WriteModelFile(WriteModelBytes(*pDoc), strSaved);
    }
    std::unique_ptr<CQoremuDoc> pDoc = OpenModelForSteps(strSaved);
    ASSERT_NE(pDoc, nullptr);
    auto* pTray = dynamic_cast<CGLTray*>(pDoc->FindElementByName("CGLTray_00006"));
    CGLElement* pBox = pDoc->FindElementByName("BOX_99001");
    ASSERT_NE(pTray, nullptr);
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pTray->GetHeldObject1(), pBox);
    EXPECT_EQ(pBox->GetParentDevice(), pTray);
    EXPECT_EQ(pTray->GetDestination(), "OUT_9");
    pDoc->OnSimulationReset();
    EXPECT_EQ(pTray->GetHeldObject1(), nullptr);
    EXPECT_EQ(pDoc->FindElementByName("BOX_99001"), nullptr);
    std::filesystem::remove(strSaved);
}

// A section deleted by the user while the run stands still takes its input and output sections
// along; the undo gives them back as the section's own, so that its trays find their outlets
// again and the sorter takes in and puts off as the one left alone does.
TEST(CompactSorterRecord, ASectionWhoseDeleteIsUndoneSortsAsBefore)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    const std::string strPath = TestDataDir() + "/fuzz/model/CompactSorter.emu";
    std::vector<std::string> sections;
    {
        std::unique_ptr<CQoremuDoc> pDoc = OpenModelForSteps(strPath);
        ASSERT_NE(pDoc, nullptr);
        for (CGLElement* p : pDoc->GetElements())
            if (auto* pSection = dynamic_cast<CGLCompactSorter*>(p);
                pSection && pSection->GetOutlet(0))
                sections.push_back(p->GetName());
    }
    ASSERT_FALSE(sections.empty());
    for (const std::string& strSection : sections)
    {
        SCOPED_TRACE(strSection);
        SEditedAndAlone models;
        ASSERT_TRUE(models.OpenSeed("CompactSorter.emu"));
        CQoremuDoc* pEdited = models.pEdited.get();
        CQoremuDoc* pAlone = models.pAlone.get();
        models.Run(40);
        CGLCompactSorter* pSection = Section(*pEdited, strSection.c_str());
        ASSERT_NE(pSection, nullptr);
        std::vector<CGLElement*> outlets;
        for (std::size_t n = 0; pSection->GetOutlet(n) != nullptr; ++n)
            outlets.push_back(pSection->GetOutlet(n));

        pEdited->ClearSelection();
        pEdited->SelectElement(pSection);
        pEdited->OnDelete();
        ASSERT_EQ(pEdited->FindElement(strSection), nullptr);
        ASSERT_TRUE(pEdited->Undo());
        std::vector<CGLElement*> back;
        for (std::size_t n = 0; pSection->GetOutlet(n) != nullptr; ++n)
            back.push_back(pSection->GetOutlet(n));
        EXPECT_EQ(back, outlets) << "the section's outlets are not its own again";

        models.Run(600);
        EXPECT_EQ(CountMade(*pEdited), CountMade(*pAlone));
        EXPECT_EQ(pEdited->GetElementCount(), pAlone->GetElementCount());
    }
}
