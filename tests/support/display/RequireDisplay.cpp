// Linked into every test program that draws or opens windows: such a program cannot run without
// an X display. Under CI (where scripts/test provides one) that fails its tests; elsewhere they
// are reported as skipped, with the reason.
#include "tests/support/GlContext.h"
#include "tests/support/TestEnvironment.h"

namespace
{
class CDisplayEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        std::string strReason;
        if (!CTestGlContext::HasDisplay(&strReason))
            QOREMU_END_TEST_MISSING(strReason);
    }
};

const testing::Environment* const g_pDisplayEnvironment =
    testing::AddGlobalTestEnvironment(new CDisplayEnvironment);
} // namespace
