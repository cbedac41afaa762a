#pragma once

#include "elements/GLElement.h"

#include <string>

class COrderSection;

// The sorter-system controller, as far as a simulation definition reaches it: the option
// sections of option files are handed to it. Its chutes, batches and steps come with the
// sorter-system devices; until then the class is not registered, so a model holds no element
// of it and a definition's option sections find no controller.
class CGLQUVSorterController : public CGLElement
{
    DECLARE_DYNAMIC(CGLQUVSorterController)
public:
    // Takes an option section for the sub device; what the controller makes of it belongs to the
    // sorter system, which has nothing to take it yet.
    virtual void ApplyOptionSection(const std::string& strSubDevice, const COrderSection& section);
};
