// The customer's box load: made like another load, and its record; it draws as a box does.
#include "devices/loads/TobrelBox.h"

#include "elements/ElementDocServices.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTobrelBox, CGLBox, VERSIONABLE_SCHEMA | 1)

namespace
{
// Written into each record, but loading accepts every version and branches on none, so a field
// added to Serialize needs a version test there or older records are read out of step.
constexpr int TOBREL_BOX_VERSION = 1;
} // namespace

// No holder or document is set here. Product data is not taken over even when the load is itself a
// CTobrelBox: code and name start as "UNKNOWN".
CTobrelBox::CTobrelBox(CGLElement& load, const std::string& strName, int nId)
    : m_strSourceName(load.m_strName)
{
    SetItemDefaults();
    m_strName = strName;
    m_nId = nId;
    SetLocalX(load.GetLocalX());
    m_fPositionZ = load.m_fPositionZ;
    m_fPositionY = load.m_fPositionY;
    m_fRotationZ = load.GetLocalRotationZ();
    m_fLength = load.m_fLength;
    m_fHeight = load.m_fHeight;
    m_fWidth = load.m_fWidth;
    SetColor1(load.m_fColor1R, load.m_fColor1G, load.m_fColor1B);
    m_strBarCode = load.GetBarCode();
    SetDestination(load.GetDestination());
    SetRoute(load.GetRoute());
    SetBatchID(load.GetBatchID());
    SetBranchCode(load.GetBranchCode());
    SetShiwakeCode(load.GetShiwakeCode());
    SetAttributeText(load.GetAttributesText());
}

CTobrelBox::CTobrelBox(float x, float fHeight, float y, const std::string& strName,
                       const std::string& strBarCode, int nId, float fLength, float fBoxHeight,
                       float fWidth, float r, float g, float b, CGLElement* pHolder)
    : CGLBox(x, fHeight, y, strName, strBarCode, nId, fLength, fBoxHeight, fWidth, r, g, b, pHolder)
{
    // A virtual call made while the base constructor runs cannot reach this class's
    // InitializeElement, so the item defaults are set here.
    SetItemDefaults();
}

void CTobrelBox::InitializeElement()
{
    CGLBox::InitializeElement();
    SetItemDefaults();
}

void CTobrelBox::SetItemDefaults()
{
    for (std::string* p :
         {&m_Item.m_strCode, &m_Item.m_strName, &m_Item.m_strBatch, &m_Item.m_strArea,
          &m_Item.m_strTruck, &m_Item.m_strStore, &m_Item.m_strSlipNo})
        *p = "UNKNOWN";
    m_Item.m_aCounts[0] = m_Item.m_aCounts[1] = m_Item.m_aCounts[2] = 1;
    m_Item.m_nQuantity = 0;
}

// Any target gets the base part; the item fields follow only when it is a CTobrelBox. Spare count
// and source name are not passed on here.
void CTobrelBox::Copy(CGLElement* pTarget)
{
    CGLBox::Copy(pTarget);
    auto* p = dynamic_cast<CTobrelBox*>(pTarget);
    if (p == nullptr)
        return;
    p->SetProductCode(GetProductCode());
    p->SetProductName(GetProductName());
    p->SetQuantity(GetQuantity());
    p->SetPackCount(GetPackCount());
    p->SetPiecesPerBox(GetPiecesPerBox());
}

// The new box has the default item, not this box's product, until Copy or the setters fill it. The
// caller receives it at the origin without a holder.
CGLElement* CTobrelBox::Create()
{
    if (m_pDocument == nullptr)
        return nullptr;
    int nId = 0;
    const std::string strName = m_pDocument->NewElementName("BOX2_", &nId);
    auto* p = new CTobrelBox(0.0f, 0.0f, 0.0f, strName, m_strBarCode, nId, m_fLength, m_fHeight,
                             m_fWidth, m_fColor1R, m_fColor1G, m_fColor1B, nullptr);
    p->SetDocument(m_pDocument);
    return p;
}

void CTobrelBox::Serialize(CArchive& ar)
{
    // The element's part only: the load and box parts are not kept for this box.
    CGLElement::Serialize(ar);
    ar.SerializeVersion(TOBREL_BOX_VERSION, CArchive::EVERY_VERSION,
                        "CTobrelBox"); // read and ignored
    // The same calls store and load, so their order is the record's layout.
    ar.Field(m_Item.m_strCode);
    ar.Field(m_Item.m_strName);
    ar.Field(m_Item.m_nQuantity);
    ar.Field(m_Item.m_aCounts[0]);
    ar.Field(m_Item.m_aCounts[1]);
}
