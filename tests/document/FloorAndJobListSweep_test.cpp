// Edits that leave a model as it was leave its run as it was: in every seed model, running beside
// a twin left alone, the environment sheet applied unchanged, every floor's elevation changed and
// changed back, a floor added, the current floor changed and changed back, and each job manager's
// command files read again by the reset-file command, once with a line added and once as they
// were, all made mid-run and between runs, leave the loads where the twin has them at every
// traced step and every element's record as the twin's.
#include "control/jobs/GLJobManager.h"
#include "devices/RegisterAllClasses.h"
#include "document/DocumentSettings.h"
#include "document/QoremuDoc.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr unsigned kResetFiles = 33685;

// Each job manager's four command lists go to files of the folder, which the lists are then read
// from by the reset-file command: after it the model runs from its files, as a model whose lists
// come from files does.
void ReadJobListsFromFiles(CQoremuDoc& doc, const std::filesystem::path& folder)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pManager = dynamic_cast<CGLJobManager*>(p))
        {
            std::string astrFiles[4];
            for (int n = 1; n <= 4; ++n)
            {
                astrFiles[n - 1] =
                    (folder / (p->GetName() + "_" + std::to_string(n) + ".dat")).string();
                std::ofstream file(astrFiles[n - 1], std::ios::binary);
                for (const std::string& strLine : *pManager->GetCommandList(n))
                    file << strLine << "\r\n";
            }
            pManager->SetJobFileName1(astrFiles[0]);
            pManager->SetJobFileName2(astrFiles[1]);
            pManager->SetJobFileName3(astrFiles[2]);
            pManager->SetJobFileName4(astrFiles[3]);
            doc.ClearSelection();
            doc.SelectElement(p);
            doc.OnCreationCommand(kResetFiles);
            doc.ClearSelection();
        }
}

// The job managers' command files get a line more and are read, then lose it and are read again.
void AddAndTakeAwayAJobLine(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pManager = dynamic_cast<CGLJobManager*>(p))
        {
            const std::string astrFiles[] = {
                pManager->GetJobFileName1(), pManager->GetJobFileName2(),
                pManager->GetJobFileName3(), pManager->GetJobFileName4()};
            std::string astrTexts[4];
            for (int i = 0; i < 4; ++i)
            {
                std::ifstream in(astrFiles[i], std::ios::binary);
                astrTexts[i].assign(std::istreambuf_iterator<char>(in), {});
            }
            doc.ClearSelection();
            doc.SelectElement(p);
            for (const char* pszAdded : {"WAIT_TIME,1\r\n", ""})
            {
                for (int i = 0; i < 4; ++i)
                    std::ofstream(astrFiles[i], std::ios::binary) << astrTexts[i] << pszAdded;
                doc.OnCreationCommand(kResetFiles);
            }
            doc.ClearSelection();
        }
}

void EditAndGoBack(CQoremuDoc& doc)
{
    CEnvironmentSettings settings;
    doc.FillEnvironmentSettings(settings);
    doc.ApplyOptions(settings);
    CEnvironmentSettings raised = settings;
    for (CEnvironmentSettings::SFloor& floor : raised.m_aFloors)
        floor.m_dElevation += 1.0;
    doc.ApplyOptions(raised);
    doc.ApplyOptions(settings);
    CEnvironmentSettings oneMore = settings;
    oneMore.m_aFloors.push_back(CEnvironmentSettings::SFloor());
    oneMore.m_aFloors.back().m_dElevation = settings.m_aFloors.back().m_dElevation + 3.0;
    if (settings.m_aFloors.size() < 8)
        doc.ApplyOptions(oneMore);
    // The floor selector, as the frame's floor list changes it.
    const int nFloor = doc.GetCurrentFloor();
    doc.SetCurrentFloor((nFloor + 1) % doc.GetFloorCount());
    doc.SetCurrentFloor(nFloor);
    AddAndTakeAwayAJobLine(doc);
}

// The folder of the command files, removed at the end.
struct SJobFiles
{
    SJobFiles()
        : path(std::filesystem::temp_directory_path() /
               ("floor_joblist_sweep_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~SJobFiles() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};
} // namespace

TEST(FloorAndJobListSweep, EditsChangedBackLeaveEverySeedModelRunningAsItsTwin)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages; // a job line of an old model may be refused as it is read
    SJobFiles files;
    std::vector<std::string> models;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataDir() + "/fuzz/model"))
        models.push_back(entry.path().filename().string());
    std::sort(models.begin(), models.end());
    std::size_t nTraced = 0, nManagers = 0;
    for (const std::string& strModel : models)
    {
        SCOPED_TRACE(strModel);
        const std::string strPath = TestDataDir() + "/fuzz/model/" + strModel;
        std::unique_ptr<CQoremuDoc> pEdited = OpenModelForSteps(strPath);
        std::unique_ptr<CQoremuDoc> pTwin = OpenModelForSteps(strPath);
        if (pEdited == nullptr || pTwin == nullptr)
            continue; // a seed that does not open is the reader's test
        // One folder for both: the records keep the files' names. The twin reads its files
        // only here, before the run, so the edits of the files do not reach it.
        const std::filesystem::path folder = files.path / strModel;
        std::filesystem::create_directories(folder);
        ReadJobListsFromFiles(*pEdited, folder);
        ReadJobListsFromFiles(*pTwin, folder);
        for (CGLElement* p : pEdited->GetElements())
            nManagers += dynamic_cast<CGLJobManager*>(p) != nullptr ? 1 : 0;

        CScopedTestClock clock;
        StartFixedStepRun(*pEdited, kShiftStep, 0.1);
        StartFixedStepRun(*pTwin, kShiftStep, 0.1);
        std::vector<std::string> editedTrace, twinTrace;
        for (int n = 0; n < 150; ++n)
        {
            clock.Advance(kShiftStep);
            StepShift(*pEdited, n);
            StepShift(*pTwin, n);
            if (n % 23 == 3)
                EditAndGoBack(*pEdited);
            if (n == 70) // between runs
            {
                pEdited->OnSimulationStartStop();
                pTwin->OnSimulationStartStop();
                EditAndGoBack(*pEdited);
                pEdited->OnSimulationStartStop();
                pTwin->OnSimulationStartStop();
            }
            if (n % 5 == 0)
            {
                AppendLoadTrace(*pEdited, n, editedTrace);
                AppendLoadTrace(*pTwin, n, twinTrace);
            }
        }
        EXPECT_EQ(editedTrace, twinTrace);
        EXPECT_EQ(DifferingRecords(*pEdited, *pTwin), "");
        nTraced += twinTrace.size();
        pEdited->CloseDocument();
        pTwin->CloseDocument();
    }
    EXPECT_GT(nTraced, 1000u) << "loads move in the seed models";
    EXPECT_GT(nManagers, 10u) << "the seed models hold job managers";
}
