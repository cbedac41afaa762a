// The inventory reader's fuzz seeds, each also cut short, go through the fuzz target's own entry
// without a crash or a broken check; a line asking for a huge number of units is bounded.
#include "platform/Paths.h"
#include "tests/fuzz/FuzzInventory.cpp"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(InventorySeeds, EverySeedAndItsHalvesRead)
{
    const std::filesystem::path folder =
        std::filesystem::path(TestDataDir()) / "fuzz" / "inventory";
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

TEST(InventorySeeds, AHugeUnitCountIsBounded)
{
    const std::string strLine = "B1-01-01-01,H1,1,P,Q,R,S,T,U,0.3,0.2,0.1,1,1,0,0,0,0,0,2,"
                                "2000000000,2000000000,,,\n";
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(strLine.data()),
                                     strLine.size()),
              0);
}
