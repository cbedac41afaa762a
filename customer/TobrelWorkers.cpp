// The customer's worker and record maker as the controllers and the cage stations see them.
#include "customer/TobrelWorkers.h"

#include "customer/TobrelPallet.h"
#include "devices/loads/TobrelBox.h"
#include "elements/ElementDocServices.h"
#include "geometry/LocalMatrixCalculator.h"
#include "platform/Archive.h"
#include "workers/walking/GotoAction.h"

#include <algorithm>
#include <vector>

#include "platform/Safeguards.h"

// Keeps a worker's settings and stores them in versioned records, and turns loads into lightweight
// records and back. Quantities flow one way through the factory: a product code is looked up,
// split into dummy boxes, and the boxes are stacked on pallets put into a document. The
// conversions move a load between model element and record, and each consumes its source: a dummy
// is deleted, while an element is queued for removal from its document. Callers reach the factory
// through one access function, whose target can be swapped. For the worker, initialising, changing
// the half periods and reading a record all end in the same value rules, which also derive the
// swing rates.
IMPLEMENT_SERIAL(CTobrelMan, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
CTobrelDummyMaker* g_pDummyMaker = nullptr;
} // namespace

// ---- The load factory ----

CTobrelDummyMaker::CTobrelDummyMaker()
{
    // MakePallet falls back on this form for products whose own form is -1, so it has to hold a
    // usable value from the start.
    m_Default.m_nPalletForm = m_Default.m_nDefaultPalletForm;
}

// The table is not a member: lookup and emptying go to free functions, so a replacement maker
// works on the same products.
const CTobrelProduct* CTobrelDummyMaker::FindProduct(const std::string& strCode) const
{
    return TrackProductTable(strCode);
}

void CTobrelDummyMaker::ClearProducts()
{
    ClearTobrelProducts();
}

// Found pallets are appended to the caller's list; an unknown code leaves the list untouched.
int CTobrelDummyMaker::MakeLoadsForProduct(CElementDocServices* pDocument,
                                           const std::string& strCode, int nQuantity,
                                           std::vector<CTobrelPallet*>& pallets)
{
    const CTobrelProduct* pProduct = FindProduct(strCode);
    return pProduct != nullptr ? MakePalletsForProduct(pDocument, *pProduct, nQuantity, pallets)
                               : 0;
}

// Fills one pallet at a time and opens the next when the current one holds the product's boxes per
// pallet. With 4 boxes per pallet and 10 boxes that all fit, the pallets get 4, 4 and 2 boxes and
// the result is 3. The boxes belong to this method until AddItem accepts them, so each path that
// does not place a box deletes it.
int CTobrelDummyMaker::MakePalletsForProduct(CElementDocServices* pDocument,
                                             const CTobrelProduct& product, int nQuantity,
                                             std::vector<CTobrelPallet*>& pallets)
{
    std::vector<CTobrelDummyBox*> boxes;
    MakeBoxes(product, nQuantity, boxes);
    int nPallets = 0;
    CTobrelPallet* pCurrent = nullptr;
    for (CTobrelDummyBox* pBox : boxes)
    {
        // A boxes-per-pallet value of 0 or less is met by any pallet, even an empty one, so every
        // box then gets a pallet of its own.
        if (pCurrent == nullptr || pCurrent->GetItemCount() >= product.m_nBoxesPerPallet)
        {
            pCurrent = MakePallet(pDocument, product);
            if (pCurrent == nullptr)
            {
                // MakePallet gives null only without a document; every box then ends here and the
                // result is 0.
                delete pBox;
                continue;
            }
            pallets.push_back(pCurrent);
            ++nPallets;
        }
        if (!pCurrent->AddItem(pBox))
            delete pBox; // a box that does not fit is not made
    }
    return nPallets;
}

void CTobrelDummyMaker::MakeBoxes(const CTobrelProduct& product, int nQuantity,
                                  std::vector<CTobrelDummyBox*>& boxes)
{
    // At least 1, because the quantity is divided by it below.
    const int nPer = std::max(product.m_nPiecesPerBox, 1);
    // A quantity of 0 or less makes no box: its negative remainder would make one of minus pieces.
    const int nRemainder = nQuantity > 0 ? nQuantity % nPer : 0;
    // A started box counts as a whole one: 25 pieces at 10 per box leave remainder 5, so n is 3
    // and the boxes hold 10, 10 and 5. With 20 pieces the remainder is 0 and both boxes are full.
    const int n = nQuantity > 0 ? nQuantity / nPer + (nRemainder != 0 ? 1 : 0) : 0;
    for (int i = 1; i <= n; ++i)
    {
        auto* pBox = new CTobrelDummyBox(0.0f, 0.0f, 0.0f, "BOX2_", product.m_fBoxLength,
                                         product.m_fBoxHeight, product.m_fBoxWidth, product.m_fRed,
                                         product.m_fGreen, product.m_fBlue);
        pBox->SetProductCode(product.m_strCode);
        pBox->SetProductName(product.m_strName);
        pBox->SetPackCount(product.m_nBoxesPerPallet);
        pBox->SetPiecesPerBox(nPer);
        pBox->SetQuantity(i == n && nRemainder != 0 ? nRemainder : nPer);
        boxes.push_back(pBox);
    }
}

// Returns an empty pallet that is already in the document, so the caller must not add it again.
CTobrelPallet* CTobrelDummyMaker::MakePallet(CElementDocServices* pDocument,
                                             const CTobrelProduct& product)
{
    if (pDocument == nullptr)
        return nullptr;
    int nId = 0;
    const std::string strName = pDocument->NewElementName("PALLET2_", &nId);
    auto* pPallet = new CTobrelPallet(0.0f, 0.0f, 0.0f, strName, nId, pDocument);
    pPallet->SetForm(product.m_nPalletForm == -1 ? m_Default.m_nPalletForm : product.m_nPalletForm);
    pPallet->SetProductCode(product.m_strCode);
    pPallet->SetProductName(product.m_strName);
    pPallet->SetTotalQuantity(0);
    pPallet->SetPackCount(product.m_nBoxesPerPallet);
    pPallet->SetPiecesPerBox(product.m_nPiecesPerBox);
    pPallet->Stacking().m_fGapX = pPallet->Stacking().m_fGapZ = 0.0f;
    pPallet->SetPlacedDevice(0);
    pPallet->SetDocument(pDocument);
    pDocument->AddElement(pPallet);
    // The default length decides for all three sizes: when it is positive, width and height are
    // taken along with it unchecked. Otherwise the pallet keeps the size it was constructed with.
    if (m_Default.m_fPalletLength > 0.0f)
    {
        pPallet->m_fLength = m_Default.m_fPalletLength;
        pPallet->m_fWidth = m_Default.m_fPalletWidth;
        pPallet->m_fHeight = m_Default.m_fPalletHeight;
        pPallet->Relayout();
    }
    // A negative red means that no default colour is set; green and blue are not tested.
    if (m_Default.m_fPalletRed >= 0.0f)
        pPallet->SetColor1(m_Default.m_fPalletRed, m_Default.m_fPalletGreen,
                           m_Default.m_fPalletBlue);
    return pPallet;
}

// Takes ownership of the dummy in every case: it is deleted even when there is no document and
// null is returned.
CTobrelBox* CTobrelDummyMaker::MakeBoxFromDummy(CTobrelDummyBox* pDummy,
                                                CElementDocServices* pDocument)
{
    if (pDummy == nullptr || pDocument == nullptr)
    {
        delete pDummy;
        return nullptr;
    }
    int nId = 0;
    const std::string strName = pDocument->NewElementName("BOX2_", &nId);
    auto* pBox = new CTobrelBox(0.0f, 0.0f, 0.0f, strName, "001", nId, pDummy->GetLength(),
                                pDummy->GetHeight(), pDummy->GetWidth(), pDummy->m_fColor[0],
                                pDummy->m_fColor[1], pDummy->m_fColor[2], nullptr);
    pBox->SetBarCode(pDummy->GetText15());
    pBox->SetDestination(pDummy->GetText16());
    CTobrelItemFields& item = pBox->GetItem();
    // The assignment below replaces the whole item record, so this count has to be saved first and
    // put back afterwards.
    const std::int32_t nSpareCount = item.m_aCounts[1]; // the box keeps its own spare count
    item = pDummy->m_Item;
    item.m_aCounts[1] = nSpareCount;
    pBox->SetPlacedDevice(0);
    pBox->SetDocument(pDocument);
    pDocument->AddElement(pBox);
    // Replaces the bar code set from text 15 above; it comes after the item record has been
    // copied.
    pBox->SetBarCode(pBox->GetProductCode());
    delete pDummy;
    return pBox;
}

// Like the box conversion, this deletes the dummy on failure too. The pallet is filled, laid out
// and counted before it joins the document.
CTobrelPallet* CTobrelDummyMaker::MakePalletFromDummyPallet(CTobrelDummyPallet* pDummy,
                                                            CElementDocServices* pDocument)
{
    if (pDummy == nullptr || pDocument == nullptr)
    {
        delete pDummy;
        return nullptr;
    }
    int nId = 0;
    const std::string strName = pDocument->NewElementName("PALLET2_", &nId);
    auto* pPallet = new CTobrelPallet(0.0f, 0.0f, 0.0f, strName, nId, pDocument);
    pPallet->SetColor1(pDummy->m_fColor[0], pDummy->m_fColor[1], pDummy->m_fColor[2]);
    pPallet->m_fLength = pDummy->GetLength();
    pPallet->m_fHeight = pDummy->GetHeight();
    pPallet->m_fWidth = pDummy->GetWidth();
    pPallet->SetBarCode(pDummy->GetText15());
    pPallet->SetDestinationElementName(pDummy->GetText16());
    CTobrelItemFields& item = pPallet->GetItemFields();
    item = pDummy->m_Item;
    item.m_nQuantity = pDummy->GetQuantity();
    pPallet->SetPlacedDevice(0);
    pPallet->SetDocument(pDocument);
    pPallet->SetBarCode(pPallet->GetProductCode());
    pPallet->Stacking() = pDummy->m_Stacking;
    pPallet->Items() = std::move(pDummy->m_Items);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly; no item may stay
    // listed in the dummy, which is deleted below.
    pDummy->m_Items.clear();
    pPallet->Relayout();
    pPallet->RecountQuantity();
    pDocument->AddElement(pPallet);
    delete pDummy;
    return pPallet;
}

// The box still exists on return, since its removal is only queued. A box without a document is
// not queued and remains the caller's to dispose of.
CTobrelDummyBox* CTobrelDummyMaker::MakeDummyBoxFromBox(CTobrelBox* pBox)
{
    if (pBox == nullptr)
        return nullptr;
    auto* pDummy =
        new CTobrelDummyBox(0.0f, 0.0f, 0.0f, "BOX2_", pBox->m_fLength, pBox->m_fHeight,
                            pBox->m_fWidth, pBox->m_fColor1R, pBox->m_fColor1G, pBox->m_fColor1B);
    pDummy->SetText15(pBox->GetBarCode());
    pDummy->SetText16(pBox->GetDestination());
    const int nSpare = pDummy->GetSpareCount();
    pDummy->m_Item = pBox->GetItem();
    pDummy->SetSpareCount(nSpare);
    if (pBox->m_pDocument != nullptr)
        pBox->m_pDocument->RemoveElementLater(pBox);
    return pDummy;
}

// The items move into the record, so the pallet is left empty and its quantity is recounted while
// it waits for removal. As with boxes, a pallet without a document is not queued.
CTobrelDummyPallet* CTobrelDummyMaker::MakeDummyPalletFromPallet(CTobrelPallet* pPallet)
{
    if (pPallet == nullptr)
        return nullptr;
    auto* pDummy = new CTobrelDummyPallet(
        0.0f, 0.0f, 0.0f, "DUMMY_PALLET_", pPallet->m_fLength, pPallet->m_fHeight,
        pPallet->m_fWidth, pPallet->m_fColor1R, pPallet->m_fColor1G, pPallet->m_fColor1B);
    pDummy->SetText15(pPallet->GetBarCode());
    pDummy->SetText16(pPallet->GetDestination());
    const int nSpare = pDummy->GetSpareCount();
    pDummy->m_Item = pPallet->GetItem();
    pDummy->SetSpareCount(nSpare);
    pDummy->m_Stacking = pPallet->Stacking();
    pDummy->m_Items = std::move(pPallet->Items());
    pPallet->Items().clear();
    pPallet->RecountQuantity();
    if (pPallet->m_pDocument != nullptr)
        pPallet->m_pDocument->RemoveElementLater(pPallet);
    return pDummy;
}

// The call for pallets is virtual, so a replacement maker can change how their records are made;
// the one for boxes is not.
CTobrelDummyBox* CTobrelDummyMaker::MakeRecord(CGLElement& item)
{
    if (auto* pPallet = dynamic_cast<CTobrelPallet*>(&item))
        return MakeDummyPalletFromPallet(pPallet);
    if (auto* pBox = dynamic_cast<CTobrelBox*>(&item))
        return MakeDummyBoxFromBox(pBox);
    return nullptr;
}

// The built-in maker is constructed on the first call and lives until the program ends. Its
// default record therefore survives a period in which a replacement is set.
CTobrelDummyMaker& TobrelDummyMaker()
{
    static CTobrelDummyMaker s_maker;
    return g_pDummyMaker != nullptr ? *g_pDummyMaker : s_maker;
}

// Only the pointer is kept, so a replacement must be taken out with null before it is destroyed.
void SetTobrelDummyMaker(CTobrelDummyMaker* pMaker)
{
    g_pDummyMaker = pMaker;
}

// ---- The worker ----

namespace
{
// Each number is the first record version that holds the named group of fields. New fields need a
// new number, and MAN_VERSION must follow it, or older records would be read as if they held them.
enum : int
{
    MAN_V2_VALUES = 2,
    MAN_V3_TEXT6 = 3,
    MAN_V4_WALK = 4,
    MAN_V5_WORDS = 5,
    MAN_V6_FIFTH = 6,
    MAN_V7_THREE = 7,
    MAN_VERSION = MAN_V7_THREE,
};
// Keeps the divisors in ComputeRates away from zero.
constexpr float kMinHalfPeriod = 0.001f;
} // namespace

// The walk must exist before the body runs, because InitializeMan uses it at once.
CTobrelMan::CTobrelMan()
    : m_pWalk(std::make_unique<CGotoAction>()), m_pFrame(std::make_unique<CLocalMatrixCalculator>())
{
    InitializeMan();
}

// Defined here, where the walk and frame types are complete, as their unique_ptr members need for
// deletion. The objects are raw pointers and have to be deleted by hand.
CTobrelMan::~CTobrelMan()
{
    for (CObject* p : m_Objects)
        delete p;
}

void CTobrelMan::InitializeElement()
{
    CGLElement::InitializeElement();
    InitializeMan();
}

// Resets sizes, colours, speeds and half periods to their defaults, so earlier changes to these
// are lost when the element is initialised again. The carried objects, the texts and the command
// file name are left alone.
void CTobrelMan::InitializeMan()
{
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fCycleTime = 4.0f;
    SetColor1(0.0f, 0.5f, 0.0f);
    SetColor2(0.7f, 0.5f, 0.5f);
    SetColor3(0.2f, 0.3f, 0.3f);
    m_fSpeedValue = 0.8f;
    m_fTravelSpeed = 1.1f;
    m_fRoomLength = m_fWidth;
    m_nVersion = MAN_VERSION;
    m_fHalfPeriod1 = m_fHalfPeriod2 = 1.0f;
    m_afFigureAngles[0] = m_afAngles[0];
    m_afFigureAngles[1] = m_afAngles[1];
    m_pWalk->SetMover(this);
    // Start and target are the same position, so the walk begins with no distance to cover.
    m_pWalk->GotoDirect(GetRotationZ(), GetLocalX(), m_fPositionY, GetLocalX(), m_fPositionY);
    m_pWalk->SetSpeed(m_fTravelSpeed);
    m_pWalk->GetTurn().SetSpeed(m_fTravelSpeed);
    ApplyValueRules();
}

// Each rate covers the way from a start angle to a target angle in half of the half period, hence
// the factor 2. With the default angles and half periods of 1 s, the first is (180 - 150) * 2 / 1
// = 60 and the third (140 - 150) * 2 / 1 = -20; the sign gives the direction. Both half periods
// must already be limited.
void CTobrelMan::ComputeRates()
{
    m_afRates[0] = (m_afAngles[2] - m_afAngles[0]) * 2.0f / m_fHalfPeriod1;
    m_afRates[1] = (m_afAngles[3] - m_afAngles[1]) * 2.0f / m_fHalfPeriod1;
    m_afRates[2] = (m_afAngles[4] - m_afAngles[0]) * 2.0f / m_fHalfPeriod2;
    m_afRates[3] = (m_afAngles[5] - m_afAngles[1]) * 2.0f / m_fHalfPeriod2;
}

// The tests are negated because a comparison with NaN is false, so NaN is replaced together with
// values that are too small.
void CTobrelMan::ApplyValueRules()
{
    // Also a damaged record (NaN) gets the smallest half period.
    if (!(m_fHalfPeriod1 >= kMinHalfPeriod))
        m_fHalfPeriod1 = kMinHalfPeriod;
    if (!(m_fHalfPeriod2 >= kMinHalfPeriod))
        m_fHalfPeriod2 = kMinHalfPeriod;
    if (!(m_afValuesS[0] >= 2.0f))
        m_afValuesS[0] = 2.0f;
    // From here on a value that is not positive gets its default instead of a lower limit: 0.5
    // stays, 0 becomes 1.3.
    if (!(m_afValuesS[1] > 0.0f))
        m_afValuesS[1] = 1.3f;
    if (!(m_afValuesS[2] > 0.0f))
        m_afValuesS[2] = 1.1f;
    if (!(m_fSpeedValue > 0.0f))
        m_fSpeedValue = 0.8f;
    // Last, since it divides by the half periods corrected above.
    ComputeRates();
}

// With the default angles, SetHalfPeriods(0, 2) stores 0.001 and 2, giving a first rate of about
// 60000 and a third of -10.
void CTobrelMan::SetHalfPeriods(float f1, float f2)
{
    m_fHalfPeriod1 = f1;
    m_fHalfPeriod2 = f2;
    ApplyValueRules();
}

// The order of the calls is the record layout, for reading and writing alike, so fields must not
// be reordered even where the indices look irregular.
void CTobrelMan::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(MAN_VERSION, "CTobrelMan");
    ar.Field(m_nWordAfterVersion);
    ar.Field(m_nWordB);
    ar.Field(m_fSpeedValue);
    for (int& n : m_anCounters)
        ar.Field(n);
    ar.Field(m_nWordA);
    ar.Field(m_nWordAfterText6);
    ar.Field(m_strCommandFile);
    ar.Field(m_fHalfPeriod1);
    ar.Field(m_fHalfPeriod2);
    for (float& f : m_afRates)
        ar.Field(f);
    // Only the texts at index 1 to 4 belong to every version; index 5 follows from version 3 and
    // index 0 from version 4.
    for (int i = 1; i <= 4; ++i)
        ar.Field(m_astrTexts[i]);
    ar.Field(m_bFlag);
    ar.Field(m_nWordAfterFlag);
    for (float& f : m_afFigureAngles)
        ar.Field(f);
    for (float& f : m_afValues)
        ar.Field(f);
    for (int& n : m_anLinks)
        ar.Field(n);
    if (nVer >= MAN_V2_VALUES)
    {
        ar.Field(m_afValuesS[0]);
        ar.Field(m_afValuesS[1]);
        ar.Field(m_anWordsAfterS3[1]);
        ar.Field(m_afValuesS[2]);
        ar.Field(m_anWordsAfterS3[0]);
    }
    ar.Field(nVer, MAN_V3_TEXT6, m_astrTexts[5]);
    if (nVer >= MAN_V4_WALK)
    {
        ar.Field(m_astrTexts[0]);
        m_pWalk->Serialize(ar);
    }
    for (int i = 0; i < 3; ++i)
        ar.Field(nVer, MAN_V5_WORDS, m_anFive[i]);
    // The value at index 3 is not part of the record and keeps what it had.
    ar.Field(nVer, MAN_V6_FIFTH, m_anFive[4]);
    for (int& n : m_anWords3)
        ar.Field(nVer, MAN_V7_THREE, n);
    m_pFrame->Serialize(ar);
    if (ar.IsStoring())
        ar.WriteObjectList(m_Objects);
    else
    {
        // Reading replaces the list, so objects held before are freed first.
        for (CObject* p : m_Objects)
            delete p;
        m_Objects.clear();
        ar.ReadOwnedObjectList(m_Objects);
        // Entries read as null are dropped, so GetObjectCount counts only real objects.
        std::erase(m_Objects, nullptr);
        if (ar.m_pElementDocument)
            m_pDocument = ar.m_pElementDocument;
        m_nRunWord = 0;
        // Points the walk back at this worker after its own fields have been read.
        m_pWalk->SetMover(this);
        // The stored rates are kept as read; damaged half periods and values are made usable.
        const float afRates[4] = {m_afRates[0], m_afRates[1], m_afRates[2], m_afRates[3]};
        // Also recomputes the rates, which is why they were copied aside and are restored next.
        ApplyValueRules();
        std::copy(std::begin(afRates), std::end(afRates), m_afRates);
    }
    // Whatever version was read, the worker now counts as current.
    m_nVersion = MAN_VERSION;
}
