#include "control/GLPickingPatternCatalogue.h"

#include "data/PickingRecords.h"

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLPickingPatternCatalogue, CGLElement)

CGLPickingPatternCatalogue::CGLPickingPatternCatalogue() = default;
CGLPickingPatternCatalogue::~CGLPickingPatternCatalogue() = default;

int CGLPickingPatternCatalogue::FindPattern(const std::string& strName,
                                            CPickingPatternInfo& out) const
{
    for (const auto& p : m_Patterns)
        if (p->m_strPatternName == strName)
        {
            out.CopyFrom(*p);
            return 1;
        }
    return 0;
}

void CGLPickingPatternCatalogue::AddPattern(std::unique_ptr<CPickingPatternInfo> pPattern)
{
    if (pPattern != nullptr)
        m_Patterns.push_back(std::move(pPattern));
}
