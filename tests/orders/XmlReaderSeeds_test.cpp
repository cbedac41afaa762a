// The XML readers' fuzz seeds, and each of them cut short, go through the fuzz target's own
// entry without a crash or a broken check.
#include "platform/Paths.h"
#include "tests/fuzz/FuzzXml.cpp"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(XmlReaderSeeds, EverySeedAndItsHalvesRead)
{
    const std::filesystem::path folder = std::filesystem::path(TestDataDir()) / "fuzz" / "xml";
    int nSeeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(qpath::ReadWholeFile(entry.path().string(), bytes));
        for (std::size_t nSize : {bytes.size(), bytes.size() / 2, std::size_t{1}})
            EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), nSize), 0) << entry.path();
        ++nSeeds;
    }
    EXPECT_GE(nSeeds, 5);
}
