// The customer's part source: defaults and record over the pallet source's.
#include "devices/loads/TobrelPartSource.h"

#include "elements/TypeDefaults.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTobrelPartSource, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    PART_V2_FIRST = 2,
    PART_V3_SECOND = 3,
    PART_V4_WORD = 4,
    PART_V5_VALUE = 5,
    PART_VERSION = PART_V5_VALUE,
};
} // namespace

CTobrelPartSource::~CTobrelPartSource()
{
    for (CObject* p : m_Objects)
        delete p;
}

void CTobrelPartSource::InitializeElement()
{
    // The pallet source reads its section here too; the read at the end decides its keys.
    CGLPalletSource::InitializeElement();
    SetInterval(1.0f);
    SetSourceLength(1.0f);
    SetSourceHeight(1.0f);
    SetSourceWidth(1.0f);
    SetColor1(0.6f, 0.6f, 0.1f);
    m_strBarCode = "barcode001";
    m_fValue = 1.0f;
    m_bFirstFlag = m_bSecondFlag = 1;
    m_nWord = 0;
    m_nVersion = PART_VERSION;
    LoadTypeDefaults(this);
}

void CTobrelPartSource::Serialize(CArchive& ar)
{
    CGLPalletSource::Serialize(ar);
    const int nVer = ar.SerializeVersion(PART_VERSION, "CTobrelPartSource");
    if (ar.IsLoading() && nVer < PART_V2_FIRST)
    {
        // The first records kept the choice in the element's form.
        m_bFirstFlag = m_nForm != 0 ? 1 : 0;
        m_nForm = m_nForm != 0 ? 2 : 1;
    }
    ar.Field(nVer, PART_V2_FIRST, m_bFirstFlag);
    ar.Field(nVer, PART_V3_SECOND, m_bSecondFlag);
    ar.Field(nVer, PART_V4_WORD, m_nWord);
    ar.Field(nVer, PART_V5_VALUE, m_fValue);
    m_nVersion = PART_VERSION;
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
}
