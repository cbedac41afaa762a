#pragma once

#include "elements/GLElement.h"

#include <memory>
#include <string>
#include <vector>

class CPickingPatternInfo;

// Named picking patterns kept in the model: the column layout of a picking record row and its
// sections. It takes no part in the step; batch starts look their pattern up by name. Editing
// and storing the patterns with the model come with the catalogue's editor.
class CGLPickingPatternCatalogue : public CGLElement
{
    DECLARE_DYNAMIC(CGLPickingPatternCatalogue)
public:
    CGLPickingPatternCatalogue();
    ~CGLPickingPatternCatalogue() override;

    // Copies the pattern of that name into out; 0 when the catalogue has none.
    virtual int FindPattern(const std::string& strName, CPickingPatternInfo& out) const;
    // Takes the pattern; it is found under its pattern name.
    void AddPattern(std::unique_ptr<CPickingPatternInfo> pPattern);

private:
    std::vector<std::unique_ptr<CPickingPatternInfo>> m_Patterns;
};
