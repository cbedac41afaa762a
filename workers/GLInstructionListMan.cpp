#include "workers/GLInstructionListMan.h"

// The worker's states and step come with its instruction lists; until then there is nothing
// to end or wake.
int CGLInstructionListMan::ReturnToIdle()
{
    return 1;
}

int CGLInstructionListMan::ResumeFromReport(const std::string& /*strReport*/)
{
    return 1;
}
