// Models cut short open with what was read before the damage (or are refused), and what the
// partial read discarded leaves nothing behind: the model runs a minute of simulated time and
// closes. The quick sweep cuts the models that held such faults at every tenth; with
// QOREMU_CUT_SWEEP=full (scripts/fuzz --cuts) every seed model is cut at every tenth and at a few
// hundred random places.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct SModelCut
{
    std::string m_strModel;
    std::size_t m_nBytes = 0; // kept from the start of the file
};

// Opens the cut model as the user opens a file, runs it for 60 simulated seconds and closes it.
void OpenCutModelAndRun(const std::vector<std::uint8_t>& bytes, const SModelCut& cut,
                        const std::string& strPath)
{
    SCOPED_TRACE(cut.m_strModel + " cut at " + std::to_string(cut.m_nBytes) + " of " +
                 std::to_string(bytes.size()) + " bytes");
    {
        FILE* pFile = std::fopen(strPath.c_str(), "wb");
        ASSERT_NE(pFile, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, cut.m_nBytes, pFile), cut.m_nBytes);
        std::fclose(pFile);
    }
    GetDefaultMessageRecorder().Clear();
    CQoremuDoc doc;
    if (!doc.OnOpenDocument(strPath))
    {
        // Refused with a message, and empty.
        EXPECT_GT(GetDefaultMessageRecorder().GetCount(), 0u);
        EXPECT_EQ(doc.GetElementCount(), 0u);
        return;
    }
    doc.SetEndTime(0);
    doc.SetFixedStep(0.1);
    doc.OnSimulationStartStop();
    for (int i = 0; i < 600 && doc.IsRunning(); ++i)
        doc.SimulationStep();
    if (doc.IsRunning())
        doc.OnSimulationStartStop();
    GetDefaultMessageRecorder().Clear();
}

std::vector<std::uint8_t> ReadCutSeed(const std::string& strModel)
{
    std::vector<std::uint8_t> bytes;
    qpath::ReadWholeFile(TestDataDir() + "/fuzz/model/" + strModel, bytes);
    return bytes;
}

std::string CutModelPath()
{
    return (std::filesystem::temp_directory_path() /
            ("qoremu-cut-model-" + std::to_string(::getpid()) + ".emu"))
        .string();
}
} // namespace

TEST(DamagedModelRun, ModelsCutAtEveryTenthOpenOrAreRefusedThenRunAndClose)
{
    RegisterAllClasses();
    const bool bFull = std::getenv("QOREMU_CUT_SWEEP") != nullptr &&
                       std::string(std::getenv("QOREMU_CUT_SWEEP")) == "full";
    std::vector<std::string> models = {
        "BranchRules.emu", "SectionLine.emu",      "PalletizingLine.emu", "TruckBerthLine.emu",
        "CraneLine.emu",   "TwoCarriageCrane.emu", "Workers.emu",         "WorkerRounds.emu"};
    if (bFull)
    {
        models.clear();
        for (const auto& entry : std::filesystem::directory_iterator(TestDataDir() + "/fuzz/model"))
            models.push_back(entry.path().filename().string());
        std::sort(models.begin(), models.end());
    }
    const std::string strPath = CutModelPath();
    std::mt19937 random(20261218u); // the same cuts on every run
    std::vector<SModelCut> randomCuts;
    for (const std::string& strModel : models)
    {
        const std::vector<std::uint8_t> bytes = ReadCutSeed(strModel);
        ASSERT_FALSE(bytes.empty()) << strModel;
        for (int nTenth = 1; nTenth <= 9; ++nTenth)
            OpenCutModelAndRun(
                bytes, {strModel, bytes.size() * static_cast<std::size_t>(nTenth) / 10}, strPath);
        if (bFull)
            for (int n = 0; n < 2; ++n)
                OpenCutModelAndRun(bytes,
                                   {strModel, std::uniform_int_distribution<std::size_t>(
                                                  1, bytes.size() - 1)(random)},
                                   strPath);
    }
    std::filesystem::remove(strPath);
}
