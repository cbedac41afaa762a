// The picking-pattern catalogue: its look-up, record and drawing.
#include "control/GLPickingPatternCatalogue.h"

#include "data/PickingRecords.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementViewServices.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

// Keeps picking patterns as an owned list inside a model element and answers look-ups by name with
// a copy. Patterns enter through AddPattern or through the archive load, and both paths turn away
// null pointers, so the look-up can dereference each entry unchecked. FindPickingPattern walks the
// document's elements and asks each catalogue in turn until one answers. Drawing reads only the
// element's size, colours and id, not the patterns.
IMPLEMENT_SERIAL(CGLPickingPatternCatalogue, CGLElement, VERSIONABLE_SCHEMA | 1)

void RegisterPickingPatternCatalogueClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLPickingPatternCatalogue>();
}

CGLPickingPatternCatalogue::CGLPickingPatternCatalogue()
{
    CGLPickingPatternCatalogue::InitializeElement();
}

// Defined here rather than in the header, where CPickingPatternInfo is only forward-declared: the
// unique_ptr members need the complete type to delete their patterns.
CGLPickingPatternCatalogue::~CGLPickingPatternCatalogue() = default;

void CGLPickingPatternCatalogue::InitializeElement()
{
    CGLElement::InitializeElement();
    SetColor1(0.5f, 0.2f, 0.8f);
    SetColor2(0.5f, 0.8f, 0.5f);
    m_nVersion = CATALOGUE_VERSION;
    SetSize(1.0f, 1.0f, 0.5f); // length, width, height
}

int CGLPickingPatternCatalogue::FindPattern(const std::string& strName,
                                            CPickingPatternInfo& out) const
{
    // A linear search in list order, so of two patterns with the same name the one added first is
    // found and the later one stays hidden behind it.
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
    // A null pointer is dropped silently. Names are not compared with those already held, so a
    // duplicate is stored as well.
    if (pPattern != nullptr)
        m_Patterns.push_back(std::move(pPattern));
}

int FindPickingPattern(CQoremuDoc* pDocument, const std::string& strName, CPickingPatternInfo& out)
{
    if (pDocument == nullptr)
        return 0;
    for (CGLElement* p : pDocument->GetElements())
        if (auto* pCatalogue = dynamic_cast<CGLPickingPatternCatalogue*>(p))
            if (pCatalogue->FindPattern(strName, out) != 0)
                return 1;
    return 0;
}

// ---- Record ----

void CGLPickingPatternCatalogue::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The stored version is read for its check only.
    ar.SerializeVersion(CATALOGUE_VERSION, "CGLPickingPatternCatalogue");
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_Patterns.size()));
        for (const auto& p : m_Patterns)
            ar.WriteObject(p.get());
        return;
    }
    // Loading replaces the list instead of adding to it; patterns held before are destroyed here.
    m_Patterns.clear();
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        auto* p =
            static_cast<CPickingPatternInfo*>(ar.ReadObject(RUNTIME_CLASS(CPickingPatternInfo)));
        // A null record is skipped, not stored, so the list can end up shorter than the count
        // read: a count of 3 with one null gives 2 patterns.
        if (p == nullptr)
            continue;
        // A damaged file naming one pattern twice is refused before two owners hold it.
        ar.ClaimOwnership(p);
        m_Patterns.emplace_back(p);
    }
}

// ---- Menu and drawing ----

void CGLPickingPatternCatalogue::ShowContextMenu()
{
    TrackElementMenu(1, 435, this);
}

void CGLPickingPatternCatalogue::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // Held by another element, it is drawn by that one: hidden, only when hidden elements show.
    if (bShape && (IsVisible() || IsShowingHiddenElements(pView)))
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        // The letter lies flat on the top, towards the front edge.
        glTranslatef(0.0f, m_fHeight + 0.1f, m_fWidth * 0.25f + 0.1f);
        // Turns the text's upward direction from +Y to -Z, which lays the letter on the box top,
        // readable from above.
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        if (CElementViewServices* pServices = GetElementViewServices(pView))
        {
            float fAdvanceX = 0.0f, fAdvanceY = 0.0f;
            pServices->DrawGLText("MS ゴシック", "P", &fAdvanceX, &fAdvanceY, 0.0, 0);
        }
    }
    glPopMatrix();
}
