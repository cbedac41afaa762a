/*
 * Streams the drawing's text, attribute, block reference, dimension and leader records, each
 * through one Serialize for both directions, so the order of the calls is the layout. A record
 * starts with its version word, except that an attribute puts its whole text part first. No field
 * is gated by version here, so adding or moving one changes the layout for existing files. Inserts
 * and leaders own the objects in their lists, while blocks and dimension styles are streamed as
 * references.
 */
#include "dxf/DXFAnnotationRecords.h"

#include "dxf/DXFArchiveHelpers.h"
#include "dxf/DXFEntityRecords.h"
#include "dxf/DXFTableRecords.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTextEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CAttribEntry, CTextEntry, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CMTextEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CInsertEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDimensionEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLeaderEntry, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterDXFAnnotationClasses(CRuntimeRegistry& reg)
{
    reg.Add<CTextEntry>();
    reg.Add<CAttribEntry>();
    reg.Add<CMTextEntry>();
    reg.Add<CInsertEntry>();
    reg.Add<CDimensionEntry>();
    reg.Add<CLeaderEntry>();
}

void CTextEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CTextEntry");
    for (float* pf : {&m_fX, &m_fY, &m_fZ, &m_fHeight, &m_fRotation})
        ar.Field(*pf);
    ar.Field(m_strText);
    ar.Field(m_nGenerationFlags);
    ar.Field(m_nStyleIndex);
    ar.Field(m_fOblique);
    ar.Field(m_nHJustify);
    ar.Field(m_nVJustify);
    for (float* pf : {&m_fAlignX, &m_fAlignY, &m_fAlignZ})
        ar.Field(*pf);
    ar.Field(m_nLTypeIndex);
    dxfar::Colour(ar, m_nColour);
    for (float* pf : {&m_fWidthFactor, &m_fScale1, &m_fScale2})
        ar.Field(*pf);
    ar.Field(m_bVertical);
    ar.Field(m_nLayerIndex);
}

void CAttribEntry::Serialize(CArchive& ar)
{
    // The base part brings its own version word, so an attribute holds two, the second at its very
    // end. A change to the text layout therefore changes attributes too.
    CTextEntry::Serialize(ar);
    ar.SerializeVersion(m_nAttribVersion, "CAttribEntry");
}

void CMTextEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CMTextEntry");
    // Both arrays have three floats: the whole point is streamed first, then the whole direction.
    for (float* pf : {m_fPoint, m_fDirection})
        for (int i = 0; i < 3; ++i)
            ar.Field(pf[i]);
    ar.Field(m_fHeight);
    ar.Field(m_fRefWidth);
    ar.Field(m_strText);
    ar.Field(m_nStyleIndex);
    ar.Field(m_nAttachment);
    ar.Field(m_nDrawingDirection);
    ar.Field(m_fRotation);
    dxfar::Colour(ar, m_nColour);
    ar.Field(m_nLineSpacingStyle);
    ar.Field(m_fLineSpacingFactor);
    ar.Field(m_nLayerIndex);
}

CInsertEntry::~CInsertEntry()
{
    // The list is made only when needed, so it may be null here. Its objects go first, since they
    // are reached through it.
    if (m_pAttributes != nullptr)
        DeleteObListObjects(*m_pAttributes);
    delete m_pAttributes;
}

void CInsertEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CInsertEntry");
    for (float* pf : {&m_fX, &m_fY, &m_fZ, &m_fScaleX, &m_fScaleY, &m_fScaleZ, &m_fRotation})
        ar.Field(*pf);
    dxfar::Reference<CBlockEntry>(ar, m_Block);
    ar.Field(m_bAttributesFollow);
    // The flag is streamed ahead of the list so that loading knows whether one follows; at 0 the
    // stream goes straight on to the colour.
    if (m_bAttributesFollow != 0)
    {
        // A flagged reference without a list stores an empty one, so both sides stay in step.
        if (m_pAttributes == nullptr)
            m_pAttributes = new CObList;
        // Loading into an entry that already has attributes replaces them, so the old ones are
        // deleted before the list is read.
        if (ar.IsLoading())
            DeleteObListObjects(*m_pAttributes);
        SerializeOwnedObList(ar, *m_pAttributes, RUNTIME_CLASS(CAttribEntry));
    }
    dxfar::Colour(ar, m_nColour);
    ar.Field(m_nLTypeIndex);
    ar.Field(m_nLayerIndex);
    ar.Field(m_nRows);
    ar.Field(m_nColumns);
    ar.Field(m_fRowSpacing);
    ar.Field(m_fColumnSpacing);
    ar.Field(m_strBlockName);
}

void CDimensionEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CDimensionEntry");
    // These values still take up room in the record; leaving them out would shift the rotation and
    // all that follows.
    for (float& f : m_fUnused)
        ar.Field(f);
    ar.Field(m_fRotation);
    dxfar::Reference<CBlockEntry>(ar, m_Block);
    for (auto& point : m_fPoints)
        for (float& f : point)
            ar.Field(f);
    ar.Field(m_nType);
    ar.Field(m_nLayerIndex);
}

void CLeaderEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, "CLeaderEntry");
    // The leader owns its vertices, so those of an earlier load are deleted before new ones are
    // read.
    if (ar.IsLoading())
        DeleteObListObjects(m_Vertices);
    SerializeOwnedObList(ar, m_Vertices, RUNTIME_CLASS(CVertex));
    dxfar::Colour(ar, m_nColour);
    // The order within the braces is the order in the stream, not merely a grouping.
    for (std::int32_t* pn :
         {&m_bArrowhead, &m_nPathType, &m_bHookLine, &m_nHookDirection, &m_nLayerIndex})
        ar.Field(*pn);
    ar.Field(m_fTextHeight);
    dxfar::Reference<CDimensionStyleEntry>(ar, m_DimStyle);
}
