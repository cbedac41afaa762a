// The cage: stacking loads into it, taking the last one out, its customer entries and its
// drawing; the customer entry record.
#include "customer/TobrelPallet.h"

#include "customer/TobrelBox.h"
#include "customer/TobrelDummy.h"
#include "customer/TobrelStock.h"
#include "customer/TobrelWorkers.h"
#include "devices/loads/TobrelPartSource.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/ObList.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTobrelPallet, CGLElement, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CTobrelDummyPallet, CGLDummyElement, 1)
IMPLEMENT_SERIAL(CTobrelDummyBox, CObject, 1)

namespace
{
constexpr int DUMMY_PALLET_VERSION = 1;
constexpr int DUMMY_BOX_VERSION = 1;
enum : int
{
    TOBREL_PALLET_V1 = 1, // capacity, case total, item fields, dummy boxes
    TOBREL_PALLET_VERSION = TOBREL_PALLET_V1,
};
} // namespace

void CTobrelDummyBox::Serialize(CArchive& ar)
{
    ar.SerializeVersion(DUMMY_BOX_VERSION, "CTobrelDummyBox");
    ar.Field(m_strName);
    for (float* pf : {&m_fLength, &m_fHeight, &m_fWidth, &m_fColor[0], &m_fColor[1], &m_fColor[2]})
        ar.Field(*pf);
    ar.Field(m_strDestination);
    m_Item.Serialize(ar);
}

CTobrelPallet::~CTobrelPallet()
{
    for (CTobrelDummyBox* p : m_DummyBoxes)
        delete p;
}

bool CTobrelPallet::AddDummyBox(std::unique_ptr<CTobrelDummyBox> pBox)
{
    if (pBox == nullptr)
        return false;
    m_nCaseTotal += pBox->m_Item.m_nQuantity;
    m_DummyBoxes.push_back(pBox.release());
    return true;
}

void CTobrelPallet::CopyIdentity(const CTobrelDummyBox& box)
{
    const int nQuantity = m_Item.m_nQuantity;
    m_Item = box.m_Item;
    m_Item.m_nQuantity = nQuantity;
    SetDestination(box.m_strDestination);
}

void RegisterCustomerClasses(CRuntimeRegistry& reg)
{
    reg.Add<CTobrelPallet>();
    reg.Add<CTobrelDummyPallet>();
    reg.Add<CTobrelBox>();
    reg.Add<CTobrelDummyBox>();
    reg.Add<CTobrelDummy>();
    reg.Add<CTobrelMan>();
    reg.Add<CTobrelPartSource>();
    reg.Add<CTobrelStock>();
    reg.Add<CTobrelMovableStock>();
}

CTobrelDummyPallet::CTobrelDummyPallet(CGLElement& box)
    : m_strBarCode(box.GetBarCode()), m_strDestination(box.GetDestination())
{
    m_strName = box.m_strName;
    m_fPosition[0] = box.m_fPositionX;
    m_fPosition[1] = box.m_fPositionZ;
    m_fPosition[2] = box.m_fPositionY;
    m_fRotation[1] = box.GetLocalRotationZ();
    m_fLength = box.m_fLength;
    m_fWidth = box.m_fWidth;
    m_fHeight = box.m_fHeight;
    m_fColor[0] = box.m_fColor1R;
    m_fColor[1] = box.m_fColor1G;
    m_fColor[2] = box.m_fColor1B;
}

void CTobrelDummyPallet::Serialize(CArchive& ar)
{
    CGLDummyElement::Serialize(ar);
    ar.SerializeVersion(DUMMY_PALLET_VERSION, "CTobrelDummyPallet");
    ar.Field(m_strBarCode);
    ar.Field(m_strDestination);
}

CTobrelPallet::CTobrelPallet(float x, float z, float y, const std::string& strName, int nNumber,
                             CElementDocServices* pDocument)
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

void CTobrelPallet::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // Records of the first schema hold the element's alone.
    if (ar.IsStoring() || ar.GetObjectSchema() >= 2)
    {
        ar.SerializeVersion(TOBREL_PALLET_VERSION, "CTobrelPallet");
        std::int32_t nCapacity = m_nCapacity, nTotal = m_nCaseTotal;
        ar.Field(nCapacity);
        ar.Field(nTotal);
        m_nCapacity = nCapacity;
        m_nCaseTotal = nTotal;
        m_Item.Serialize(ar);
        if (ar.IsStoring())
            ar.WriteObjectList(m_DummyBoxes);
        else
        {
            std::vector<CTobrelDummyBox*> aRead;
            ar.ReadOwnedObjectList(aRead);
            for (CTobrelDummyBox* p : m_DummyBoxes)
                delete p;
            m_DummyBoxes.clear();
            for (CTobrelDummyBox* p : aRead)
                if (p != nullptr)
                    m_DummyBoxes.push_back(p);
        }
    }
    if (ar.IsStoring())
        return;
    // The stacked loads are read with the cage, but not yet whole: their entries are made once
    // the model is read.
    m_CustomerEntries.clear();
    if (CElementRegistryServices* pRegistry = RegistryOf(this))
        pRegistry->AddPostLoadFixup(this);
}

void CTobrelPallet::AfterLoad()
{
    m_CustomerEntries.clear();
    for (CGLElement* pLoad : m_WorkList)
        if (pLoad != nullptr && pLoad->IsKindOf(RUNTIME_CLASS(CTobrelBox)))
        {
            auto pEntry = std::make_unique<CTobrelDummyPallet>(*pLoad);
            CopyCustomerFields(*pEntry);
            m_CustomerEntries.push_back(std::move(pEntry));
        }
}

int CTobrelPallet::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || pLoad == this)
        return 0;
    // Stacked in layers of the cage's floor, one load high each.
    const int n = GetLoadCount();
    pLoad->SetLocalPosition(0.0f, m_fHeight * 0.1f + n * pLoad->GetHeight(), 0.0f);
    pLoad->SetParentDevice(this);
    m_WorkList.push_back(pLoad);
    return 1;
}

CGLElement* CTobrelPallet::TakeLastLoad(std::unique_ptr<CTobrelDummyPallet>* pEntry)
{
    if (m_WorkList.empty())
        return nullptr;
    CGLElement* pLoad = m_WorkList.back();
    m_WorkList.pop_back();
    // The entry of a box is the last one bearing its name (names are unique in a model).
    auto it = std::find_if(m_CustomerEntries.rbegin(), m_CustomerEntries.rend(),
                           [pLoad](const std::unique_ptr<CTobrelDummyPallet>& p)
                           { return p->m_strName == pLoad->m_strName; });
    if (it != m_CustomerEntries.rend())
    {
        if (pEntry != nullptr)
            *pEntry = std::move(*it);
        m_CustomerEntries.erase(std::next(it).base());
    }
    return pLoad;
}

bool CTobrelPallet::AddCustomerEntry(std::unique_ptr<CTobrelDummyPallet> pEntry)
{
    if (pEntry == nullptr)
        return false;
    m_CustomerEntries.push_back(std::move(pEntry));
    return true;
}

const CTobrelDummyPallet* CTobrelPallet::GetCustomerEntry(int i) const
{
    return i >= 0 && i < GetCustomerEntryCount()
               ? m_CustomerEntries[static_cast<std::size_t>(i)].get()
               : nullptr;
}

int CTobrelPallet::ResetForRun()
{
    m_CustomerEntries.clear();
    return CGLElement::ResetForRun();
}

void CTobrelPallet::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr &&
        std::find(m_WorkList.begin(), m_WorkList.end(), pGone) != m_WorkList.end())
        std::erase_if(m_CustomerEntries, [pGone](const std::unique_ptr<CTobrelDummyPallet>& p)
                      { return p->m_strName == pGone->m_strName; });
    CGLElement::OnElementDeleted(pGone);
}

void CTobrelPallet::Draw(CQoremuView* pView)
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bChildren)
        for (CGLElement* p : m_WorkList)
            p->Draw(pView);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const GLfloat af[4] = {m_fColor1R, m_fColor1G, m_fColor1B, 1.0f};
        glColor3fv(af);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
        // Floor plate and the four corner posts of the roll box.
        DrawBoxOnBase(m_fLength, m_fHeight * 0.1, m_fWidth, 1);
        DrawCornerPosts(m_fLength / 2.0, m_fHeight, m_fWidth / 2.0, 0.02, 0.02, 1);
    }
    glPopMatrix();
}
