#pragma once

// An installation's model as its shift tests open it: the builder's model read as the program
// reads its file, and a copy saved in the middle of the shift and opened again. Inline: it
// needs the model builder, which only the test programs that build models link.

#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// Opens the model of built in doc through its file's bytes, which read back byte-identical.
inline void OpenBuiltModel(CQoremuDoc& built, CQoremuDoc& doc)
{
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    EXPECT_EQ(WriteModelBytes(doc), bytes); // reads back byte-identical
}

// The folder of an installation's files in the temporary folder: made at the start, removed at
// the end.
struct SInstallationFolder
{
    // Named for the process too: two checkouts running the suite at once keep apart.
    explicit SInstallationFolder(const std::string& strName)
        : path(std::filesystem::temp_directory_path() /
               (strName + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~SInstallationFolder() { std::filesystem::remove_all(path); }
    SInstallationFolder(const SInstallationFolder&) = delete;
    SInstallationFolder& operator=(const SInstallationFolder&) = delete;

    std::filesystem::path path;
};

// Builds an installation's model in built, its files in the folder, and opens it in doc for a
// shift (OpenBuiltModel), its clock at the start.
inline void OpenInstallation(CQoremuDoc& built, void (*pfnBuild)(CQoremuDoc&, const std::string&),
                             const SInstallationFolder& folder, CQoremuDoc& doc)
{
    pfnBuild(built, folder.path.string());
    ASSERT_NO_FATAL_FAILURE(OpenBuiltModel(built, doc));
    doc.ResetClock();
}

// Saves doc as it stands, opens the saved bytes in copy and starts it in the headless runner's
// steps, to run on beside doc.
inline void OpenSavedCopy(CQoremuDoc& doc, CQoremuDoc& copy)
{
    const std::vector<std::uint8_t> saved = WriteModelBytes(doc);
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(copy, saved, &strError)) << strError;
    StartFixedStepRun(copy, kShiftStep, 0.1);
}

// Opens built's model twice, as the program opens its file, and runs run for nRun steps of the
// shift, then stops it as the user does; fresh stays as it was opened.
inline void OpenTwiceAndRun(CQoremuDoc& built, CQoremuDoc& run, CQoremuDoc& fresh,
                            CScopedTestClock& clock, int nRun)
{
    ASSERT_NO_FATAL_FAILURE(OpenBuiltModel(built, run));
    ASSERT_NO_FATAL_FAILURE(OpenBuiltModel(built, fresh));
    run.ResetClock();
    fresh.ResetClock();
    StartFixedStepRun(run, kShiftStep, 0.1);
    int i = 0;
    RunShift(clock, i, nRun, [&run](int n) { StepShift(run, n); });
    run.OnSimulationStartStop();
}

// Starts both and runs them side by side for nAfter steps of the shift: the loads by place every
// 20 steps (AppendLoadPlaces), of each.
inline void RunOnBeside(CQoremuDoc& run, CQoremuDoc& fresh, CScopedTestClock& clock, int nAfter,
                        std::vector<std::string>& runTrace, std::vector<std::string>& freshTrace)
{
    StartFixedStepRun(run, kShiftStep, 0.1);
    StartFixedStepRun(fresh, kShiftStep, 0.1);
    int i = 0;
    RunShift(clock, i, nAfter,
             [&](int n)
             {
                 StepShift(run, n);
                 StepShift(fresh, n);
                 if (n % 20 == 0)
                 {
                     AppendLoadPlaces(run, n, runTrace);
                     AppendLoadPlaces(fresh, n, freshTrace);
                 }
             });
}
