// Linked into every test program that draws or opens windows: such a program cannot run without
// an X display. Under CI (where scripts/test provides one) that fails the program; elsewhere its
// tests are reported as skipped, with the reason.
#include "tests/support/GlContext.h"
#include "tests/support/TestEnvironment.h"

#include <cstdio>
#include <cstdlib>

namespace
{
class CDisplayEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        std::string strReason;
        if (CTestGlContext::HasDisplay(&strReason))
            return;
        if (IsCiRun())
        {
            // Ended here: a failed environment would otherwise mark every test skipped.
            std::fprintf(stderr, "FAILED: %s\n", strReason.c_str());
            std::exit(1);
        }
        // gtest reports tests skipped by an environment as passed; ctest counts a test as
        // skipped when its output holds gtest's skip mark.
        std::printf("[  SKIPPED ] %s\n", strReason.c_str());
        GTEST_SKIP() << strReason;
    }
};

const testing::Environment* const g_pDisplayEnvironment =
    testing::AddGlobalTestEnvironment(new CDisplayEnvironment);
} // namespace
