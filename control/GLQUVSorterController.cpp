#include "control/GLQUVSorterController.h"

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLQUVSorterController, CGLElement)

void CGLQUVSorterController::ApplyOptionSection(const std::string& /*strSubDevice*/,
                                                const COrderSection& /*section*/)
{
    // Least declaration: the sorter system that keeps option sections is not built yet.
}
