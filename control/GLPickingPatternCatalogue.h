#pragma once

#include "elements/GLElement.h"

#include <memory>
#include <string>
#include <vector>

class CPickingPatternInfo;
class CQoremuDoc;

// Named picking patterns kept in the model: the column layout of a picking record row and its
// sections. It takes no part in the step; batch starts look their pattern up by name (the first
// catalogue in element order that holds the name wins). The patterns come with the model's
// archive; the catalogue offers no editing of its own.
class CGLPickingPatternCatalogue : public CGLElement
{
    DECLARE_SERIAL(CGLPickingPatternCatalogue)
public:
    enum : int
    {
        CATALOGUE_VERSION = 1,
    };

    CGLPickingPatternCatalogue();
    ~CGLPickingPatternCatalogue() override;
    CGLPickingPatternCatalogue(const CGLPickingPatternCatalogue&) = delete;
    CGLPickingPatternCatalogue& operator=(const CGLPickingPatternCatalogue&) = delete;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int IsConcreteClass() override { return 1; }
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;

    // Copies the pattern of exactly that name (case-sensitive) into out; 0 when the catalogue
    // has none, and out is left as it was.
    virtual int FindPattern(const std::string& strName, CPickingPatternInfo& out) const;
    // Takes the pattern; it is found under its pattern name.
    void AddPattern(std::unique_ptr<CPickingPatternInfo> pPattern);
    std::size_t GetPatternCount() const { return m_Patterns.size(); }

private:
    int m_nVersion = CATALOGUE_VERSION;
    std::vector<std::unique_ptr<CPickingPatternInfo>> m_Patterns;
};

// The pattern of that name from the model's catalogues, asked in the document's element order:
// 1 with the first match copied into out, 0 when no catalogue holds it (out unchanged).
int FindPickingPattern(CQoremuDoc* pDocument, const std::string& strName, CPickingPatternInfo& out);

void RegisterPickingPatternCatalogueClasses(CRuntimeRegistry& reg);
