// Models cut short open with what was read before the damage (or are refused), and what the
// partial read discarded leaves nothing behind: the model runs a minute of simulated time and
// closes. The quick sweep cuts the models that held such faults at every tenth; with
// QOREMU_CUT_SWEEP=full (scripts/fuzz --cuts) every seed model is cut at every tenth and at a few
// hundred random places.
#include "../support/ModelFixtures.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

namespace
{
void WriteBytes(const std::string& strPath, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> ElementNames(const CQoremuDoc& doc)
{
    std::vector<std::string> names;
    for (CGLElement* p : doc.GetElements())
        names.push_back(p->m_strName);
    return names;
}

std::vector<std::uint8_t> FixtureOfElements(int nVersion, int nElements)
{
    SFixtureModel model;
    model.m_nVersion = nVersion;
    for (int i = 1; i <= nElements; ++i)
    {
        SFixtureElement e;
        e.m_strName = "CONVEYER_" + std::to_string(i);
        e.m_nId = i;
        model.m_Elements.push_back(e);
    }
    return WriteModelFixture(model);
}

// The fixture of three elements whose element list counts two: the files of two and three
// elements part at the count's low byte.
std::vector<std::uint8_t> CountOfTwoBeforeThreeElements(int nVersion)
{
    const std::vector<std::uint8_t> two = FixtureOfElements(nVersion, 2);
    std::vector<std::uint8_t> three = FixtureOfElements(nVersion, 3);
    std::size_t nCount = 0;
    while (nCount < two.size() && two[nCount] == three[nCount])
        ++nCount;
    EXPECT_EQ(three.at(nCount), 3);
    EXPECT_EQ(three.at(nCount + 1), 0);
    three[nCount] = 2;
    return three;
}

struct SDamagedFile
{
    const char* m_pszCase;
    std::vector<std::uint8_t> m_Bytes;
    std::uintmax_t m_nZerosAfter = 0; // appended to the file without being written (sparse)
    std::vector<std::string> m_Kept;
    std::vector<const char*> m_Message; // parts of the one warning
};
} // namespace

// A model whose element list counts fewer elements than follow it, or a whole model followed by
// data that is no model at all (200 MB of it), opens as the user opens a file with the elements
// its list counts, after one warning that says the file is damaged and what the model kept, as a
// cut model does; it runs and closes. Nothing after the model is read as elements.
TEST(DamagedModelRun, BytesAfterTheElementListAreDamageThatKeepsTheElementsItCounts)
{
    RegisterAllClasses();
    const std::vector<std::uint8_t> rackLine = ReadCutSeed("RackLine.emu");
    ASSERT_FALSE(rackLine.empty());
    std::vector<std::string> rackLineNames;
    {
        CScopedMessageRecorder messages;
        CQoremuDoc intact;
        const std::string strPath = CutModelPath();
        WriteBytes(strPath, rackLine);
        ASSERT_TRUE(intact.OnOpenDocument(strPath));
        EXPECT_EQ(messages.GetCount(), 0u);
        rackLineNames = ElementNames(intact);
        ASSERT_EQ(rackLineNames.size(), 3u);
        std::filesystem::remove(strPath);
    }
    std::vector<std::uint8_t> rackLineAndData = rackLine;
    std::mt19937 random(20261230u);
    for (int i = 0; i < 65536; ++i)
        rackLineAndData.push_back(static_cast<std::uint8_t>(random()));
    const std::vector<std::uint8_t> whole = FixtureOfElements(40, 3);
    const std::vector<std::string> firstTwo = {"CONVEYER_1", "CONVEYER_2"};

    SDamagedFile aCases[] = {
        {"count of two before three elements",
         CountOfTwoBeforeThreeElements(40),
         0,
         firstTwo,
         {"is damaged: its element list counts 2 elements, but ", "bytes follow the end of",
          "The model opens with the 2 elements read before the damage."}},
        // The two legacy view lists after the element list read the third element as theirs.
        {"count of two before three elements, version 30",
         CountOfTwoBeforeThreeElements(30),
         0,
         firstTwo,
         {"The model opens with the 2 elements read before the damage."}},
        {"a model and random bytes",
         rackLineAndData,
         0,
         rackLineNames,
         {"is damaged: its element list counts 3 elements, but 65536 bytes follow",
          "The model opens with the 3 elements read before the damage."}},
        {"a model and 200 MB of zeros",
         rackLine,
         200u << 20,
         rackLineNames,
         {"counts 3 elements, but 209715200 bytes follow",
          "The model opens with the 3 elements read before the damage."}},
        // A cut model says the same of what it kept.
        {"cut inside the last element",
         std::vector<std::uint8_t>(whole.begin(), whole.end() - 40),
         0,
         firstTwo,
         {"ends early", "The model opens with the 2 elements read before the damage."}},
    };
    const std::string strPath = CutModelPath();
    for (const SDamagedFile& c : aCases)
    {
        SCOPED_TRACE(c.m_pszCase);
        WriteBytes(strPath, c.m_Bytes);
        if (c.m_nZerosAfter != 0)
            std::filesystem::resize_file(strPath, c.m_Bytes.size() + c.m_nZerosAfter);
        CScopedMessageRecorder messages;
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(strPath));
        EXPECT_TRUE(doc.IsPartlyRead());
        EXPECT_EQ(ElementNames(doc), c.m_Kept);
        ASSERT_EQ(messages.GetCount(), 1u);
        const SRecordedMessage& message = messages.GetMessages()[0];
        EXPECT_EQ(message.m_nType, MB_OK | MB_ICONWARNING);
        EXPECT_LE(message.m_strText.size(), 255u);
        for (const char* pszPart : c.m_Message)
            EXPECT_NE(message.m_strText.find(pszPart), std::string::npos) << message.m_strText;
        // What opened runs like any model.
        doc.SetEndTime(0);
        doc.SetFixedStep(0.1);
        doc.OnSimulationStartStop();
        for (int i = 0; i < 100 && doc.IsRunning(); ++i)
            doc.SimulationStep();
        EXPECT_TRUE(doc.IsRunning());
        EXPECT_EQ(messages.GetCount(), 1u);
    }
    std::filesystem::remove(strPath);
}
