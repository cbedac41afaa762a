#include "devices/loads/BoxOfCarton.h"

#include "data/DataRecords.h"
#include "devices/loads/Box.h"
#include "devices/loads/LoadShapes.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "elements/GL3DSGraphic.h"
#include "geometry/GLSolids.h"
#include "geometry/LoadModels.h"
#include "kernel/DeviceMessage.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLBoxOfCarton, CBASEWork, VERSIONABLE_SCHEMA | 2)

namespace
{
// A carton object of schema 1 holds a plain element record, no load part.
constexpr unsigned int CARTON_SCHEMA_V1_ELEMENT_ONLY = 1;

enum : int
{
    CARTON_V3_SOURCE = 3,             // + source number
    CARTON_V4_RECORD = 4,             // + record ID, PackKubun
    CARTON_V5_TEXTS = 5,              // + five texts (up to 11)
    CARTON_V6_DIVISION = 6,           // + division
    CARTON_V7_RESERVED = 7,           // + reserved integer
    CARTON_V8_KUBUN = 8,              // + Kubun 1 and 3
    CARTON_V9_DEST_BARCODE = 9,       // + destination bar code
    CARTON_V10_ATTRIBUTES = 10,       // + attribute texts
    CARTON_V11_BATCH = 11,            // + batch ID
    CARTON_V12_TEXTS_GONE = 12,       // the five texts of version 5 gone
    CARTON_V13_SPARE_TEXTS_GONE = 13, // three spare texts gone
    CARTON_V14_EXTENSION = 14,        // + product ID extension
    CARTON_V15_BARA_SIZE = 15,        // + BARA size
    CARTON_V16_DRAWING = 16,    // drawing pair in place after a presence flag (this version only)
    CARTON_V18_RELEASE = 18,    // + release mark
    CARTON_V19_ROUTE = 19,      // + route, branch code
    CARTON_V20_PURPOSE = 20,    // + purpose
    CARTON_V21_FORMS = 21,      // + unit forms
    CARTON_V22_DIVISIONS = 22,  // + unit divisions
    CARTON_V23_AUX_NUMBER = 23, // + auxiliary number (up to 24)
    CARTON_V24_LOADBASE = 24,   // load attributes moved into the load record
    CARTON_V25_AUX_GONE = 25,   // the auxiliary number gone
    CARTON_V26_INDEX = 26,      // + pack unit index; the unit is no longer re-applied on reading
    CARTON_V27_PIECES = 27,     // + sub code, BARA and OUTER pieces; three spare integers gone
    CARTON_VERSION = CARTON_V27_PIECES,
};

constexpr int UNIT_COUNT = 3;
const char* const UNIT_TEXTS[UNIT_COUNT] = {"BARA", "INNER", "OUTER"};

// The unit a pack unit text names, in any case: 2 OUTER, 1 INNER, 0 anything else (BARA).
int PackUnitIndexOf(const std::string& strUnit)
{
    const std::string strUpper = qtext::ToUpper(strUnit);
    return strUpper == "OUTER" ? 2 : strUpper == "INNER" ? 1 : 0;
}

// The pillow forms travel as 1000 and 1001 in the element record.
int BoxOfCartonFormToStored(int nForm)
{
    return nForm == 4 ? 1000 : nForm == 5 ? 1001 : nForm;
}

int BoxOfCartonFormFromStored(int nForm)
{
    return nForm == 1000 ? 4 : nForm == 1001 ? 5 : nForm;
}

std::int32_t ReadInt(CArchive& ar)
{
    std::int32_t n = 0;
    ar >> n;
    return n;
}

// A unit size on disk: height, length, width.
void SizeField(CArchive& ar, float (&size)[3])
{
    ar.Field(size[2]);
    ar.Field(size[0]);
    ar.Field(size[1]);
}
} // namespace

CGLBoxOfCarton::CGLBoxOfCarton()
{
    CGLBoxOfCarton::InitializeElement();
}

CGLBoxOfCarton::CGLBoxOfCarton(float x, float fHeight, float y, const std::string& strName,
                               const std::string& strBarCode, int nId, float fLength,
                               float fBoxHeight, float fWidth, float r, float g, float b,
                               CGLElement* pParent)
{
    CGLBoxOfCarton::InitializeElement();
    SetLocalPosition(x, fHeight, y);
    m_fLength = fLength;
    m_fWidth = fWidth;
    m_fHeight = fBoxHeight;
    SetUnitSize(0, fLength, fWidth, fBoxHeight);
    m_fColor1R = r;
    m_fColor1G = g;
    m_fColor1B = b;
    m_strName = strName;
    m_strBarCode = strBarCode;
    m_nId = nId;
    m_pParentDevice = pParent;
}

CGLBoxOfCarton::~CGLBoxOfCarton()
{
    CGLElement* pHolder = m_pParentDevice;
    m_pParentDevice = nullptr;
    if (pHolder != nullptr && m_pDocument != nullptr && !m_pDocument->IsClosing())
        pHolder->OnElementDeleted(this);
}

void CGLBoxOfCarton::InitializeElement()
{
    m_strProductExt.clear();
    m_strSubCode.clear();
    for (std::string& str : m_aAttributeTexts)
        str.clear();
    m_strKubun1.clear();
    m_strKubun3.clear();
    m_nReserved = 0;
    m_nDivision = kDefaultDivision;
    m_strRecordID.clear();
    m_strPackKubun.clear();
    m_strProductCode = "none";
    m_strPackUnit = "BARA";
    m_nPackUnitIndex = 0;
    m_nQuantity = 0;
    m_nInnersPerOuter = 0;
    m_nSourceNumber = 0;
    for (int i = 0; i < UNIT_COUNT; ++i)
    {
        SetUnitSize(i, 0.0f, 0.0f, 0.0f);
        m_aUnitPieces[i] = 0;
        m_aUnitForm[i] = 0;
        m_aUnitDivision[i] = 0;
    }
    m_strLocationCode.clear();
    m_strHandlingCode.clear();
    m_nSpareValue = 0;
    m_nReleaseMark = 0;
    m_fColor2R = 0.1f;
    m_fColor2G = 0.2f;
    m_fColor2B = 0.8f;
    m_fColor3R = 0.8f;
    m_fColor3G = 0.2f;
    m_fColor3B = 0.1f;
    m_strAssortCode = "UNKNOWN";
}

int CGLBoxOfCarton::ResetForRun()
{
    CBASEWork::ResetForRun();
    SetSelected(0);
    return 1;
}

// ---- Pack units ----

void CGLBoxOfCarton::GetUnitSize(int nUnit, float& l, float& w, float& h)
{
    l = m_aUnitSize[nUnit][0];
    w = m_aUnitSize[nUnit][1];
    h = m_aUnitSize[nUnit][2];
}

void CGLBoxOfCarton::SetUnitSize(int nUnit, float l, float w, float h)
{
    m_aUnitSize[nUnit][0] = l;
    m_aUnitSize[nUnit][1] = w;
    m_aUnitSize[nUnit][2] = h;
}

void CGLBoxOfCarton::SetUnitForm(int nUnit, int nForm, int nDivision)
{
    if (nUnit < 0 || nUnit >= UNIT_COUNT)
        return;
    m_aUnitForm[nUnit] = nForm;
    m_aUnitDivision[nUnit] = nDivision;
}

void CGLBoxOfCarton::SetPackUnit(const std::string& strUnit)
{
    const int nIndex = PackUnitIndexOf(strUnit);
    m_strPackUnit = UNIT_TEXTS[nIndex];
    SetPackUnitKind(nIndex);
}

void CGLBoxOfCarton::SetPackUnitKind(int nIndex)
{
    if (nIndex < 0 || nIndex >= UNIT_COUNT)
        return;
    m_strPackUnit = UNIT_TEXTS[nIndex];
    GetUnitSize(nIndex, m_fLength, m_fWidth, m_fHeight);
    m_nForm = m_aUnitForm[nIndex];
    // A unit that gives no division (the product master's 0) keeps the carton's default facets:
    // with fewer than three the cylinder forms would draw nothing at all.
    m_nDivision = m_aUnitDivision[nIndex] >= 3 ? m_aUnitDivision[nIndex] : kDefaultDivision;
    m_nPackUnitIndex = nIndex;
}

float CGLBoxOfCarton::GetLength() const
{
    return m_Footprint.Length(m_fRotationZ, IsPlacedDevice() != 0, m_fLength, m_fWidth);
}

float CGLBoxOfCarton::GetWidth() const
{
    return m_Footprint.Width(m_fRotationZ, IsPlacedDevice() != 0, m_fLength, m_fWidth);
}

void CGLBoxOfCarton::SetDivision(int n)
{
    m_nDivision = std::clamp(n, 3, 24);
}

// ---- Texts ----

std::string CGLBoxOfCarton::GetAttributeText(int n)
{
    return n >= 0 && n < 3 ? m_aAttributeTexts[n] : std::string();
}

void CGLBoxOfCarton::SetAttributeText(int n, const std::string& str)
{
    if (n >= 0 && n < 3)
        m_aAttributeTexts[n] = str;
}

void CGLBoxOfCarton::SetLocationCode(const std::string& str)
{
    m_strLocationCode = str;
    std::string strPrefix;
    ParseLocationCode(str, strPrefix, m_nBank, m_nBay, m_nLevel);
}

std::string CGLBoxOfCarton::GetKubun(int nType)
{
    switch (nType)
    {
    case 1:
        return m_strKubun1;
    case 2:
        return m_strPackKubun;
    case 3:
        return m_strKubun3;
    default:
        return {};
    }
}

void CGLBoxOfCarton::SetKubun(int nType, const std::string& str)
{
    if (nType == 1)
        m_strKubun1 = str;
    else if (nType == 2)
        m_strPackKubun = str;
    else if (nType == 3)
        m_strKubun3 = str;
}

// ---- Quantities ----

int CGLBoxOfCarton::CountProduct(const std::string& strProduct, const std::string& strExt)
{
    if (!strProduct.empty() && strProduct != m_strProductCode)
        return 0;
    return strExt.empty() || strExt == m_strProductExt ? m_nQuantity : 0;
}

int CGLBoxOfCarton::TakeProductQuantity(const std::string& strProduct, const std::string& strExt,
                                        int n)
{
    if (strProduct != m_strProductCode || (!strExt.empty() && strExt != m_strProductExt))
        return 0;
    if (m_nQuantity == -1)
        return n;
    if (m_nQuantity < n)
    {
        const int nTaken = m_nQuantity;
        m_nQuantity = 0;
        return nTaken;
    }
    m_nQuantity -= n;
    return n;
}

int CGLBoxOfCarton::CountPackPieces(int bAll)
{
    return bAll || m_strPackUnit == "BARA" ? m_nQuantity : 0;
}

float CGLBoxOfCarton::GetContentVolume()
{
    if (m_pDocument != nullptr && m_pDocument->GetAlternateMode() != 0)
        return m_fHeight * m_fWidth * m_fLength;
    const auto* pMaster =
        DocumentRecordOf<CProductMasterDB>(this, &CDocumentRecord::m_pProductMasterDB);
    if (pMaster == nullptr)
        return 0.0f;
    return pMaster->GetUnitVolume(m_strProductCode, m_nPackUnitIndex) *
           static_cast<float>(m_nQuantity);
}

void CGLBoxOfCarton::FillDataMaps(CTextCountMap& keys, CTextCountMap& texts, int nKind)
{
    const auto* pMaster =
        DocumentRecordOf<CProductMasterDB>(this, &CDocumentRecord::m_pProductMasterDB);
    std::string strText;
    if (pMaster == nullptr || !pMaster->GetProductText(m_strProductCode, strText))
        return;
    keys.emplace(nKind == 0   ? m_strProductCode + ":" + m_strProductExt
                 : nKind == 1 ? m_strProductCode
                              : std::string(),
                 0);
    texts.emplace(strText, 0);
}

bool CGLBoxOfCarton::IsEmpty()
{
    const auto onlyDummies = [](const CElementList& list)
    { return std::all_of(list.begin(), list.end(), [](CGLElement* p) { return p->IsDummy(); }); };
    return onlyDummies(m_WorkList) && onlyDummies(m_WorkList2);
}

bool CGLBoxOfCarton::IsSameCarton(CGLElement* pOther)
{
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pOther);
    return pCarton != nullptr && pCarton->m_strProductCode == m_strProductCode &&
           pCarton->m_strProductExt == m_strProductExt;
}

int CGLBoxOfCarton::SumCartonQuantities(const std::vector<CGLElement*>& list)
{
    int nSum = 0;
    for (CGLElement* p : list)
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
            nSum += pCarton->GetQuantity();
    return nSum;
}

// ---- Copying, splitting and re-packing ----

void CGLBoxOfCarton::CopyCarton(CGLBoxOfCarton* pTarget)
{
    if (pTarget == nullptr)
        return;
    CopyTo(pTarget);
    pTarget->m_strProductCode = m_strProductCode;
    pTarget->m_strProductExt = m_strProductExt;
    pTarget->m_nQuantity = m_nQuantity;
    std::copy(std::begin(m_aUnitPieces), std::end(m_aUnitPieces), pTarget->m_aUnitPieces);
    pTarget->m_nInnersPerOuter = m_nInnersPerOuter;
    for (int i = 0; i < UNIT_COUNT; ++i)
    {
        std::copy(std::begin(m_aUnitSize[i]), std::end(m_aUnitSize[i]), pTarget->m_aUnitSize[i]);
        pTarget->m_aUnitForm[i] = m_aUnitForm[i];
        pTarget->m_aUnitDivision[i] = m_aUnitDivision[i];
    }
    pTarget->m_strLocationCode = m_strLocationCode;
    pTarget->m_strKubun1 = m_strKubun1;
    pTarget->m_strPackKubun = m_strPackKubun;
    pTarget->m_strKubun3 = m_strKubun3;
    pTarget->m_nPackUnitIndex = m_nPackUnitIndex;
    pTarget->SetPackUnit(m_strPackUnit);
}

// A new listed carton of the document (none without one).
static CGLBoxOfCarton* NewCarton(CElementDocServices* pServices)
{
    CQoremuDoc* pDoc = DocumentOf(pServices);
    return pDoc != nullptr ? dynamic_cast<CGLBoxOfCarton*>(pDoc->CreateBoxOfCarton()) : nullptr;
}

CGLElement* CGLBoxOfCarton::SplitOff(int n)
{
    if (n <= 0)
        return nullptr;
    // An unlimited carton gives n pieces and stays: handing it away whole would empty the stock.
    if (n >= m_nQuantity && m_nQuantity != -1)
        return this;
    CGLBoxOfCarton* pNew = NewCarton(m_pDocument);
    if (pNew == nullptr)
        return nullptr;
    CopyCarton(pNew);
    pNew->m_nQuantity = n;
    if (m_nQuantity != -1)
        m_nQuantity -= n;
    return pNew;
}

void CGLBoxOfCarton::RepackByUnit(const std::string& strUnit, std::vector<CGLElement*>& out)
{
    if (m_nQuantity < -1)
    {
        ReportDeviceMessage(this, 0, 1, "%s", LoadResourceString(441).c_str());
        return;
    }
    if (m_nQuantity == -1)
    {
        if (CGLBoxOfCarton* pNew = NewCarton(m_pDocument))
        {
            CopyCarton(pNew);
            pNew->m_nQuantity = -1;
            pNew->SetPackUnit(strUnit);
            out.push_back(pNew);
        }
        return;
    }
    int nUnit = -1;
    for (int i = 0; i < UNIT_COUNT; ++i)
        if (strUnit == qtext::ToLower(UNIT_TEXTS[i]))
            nUnit = i;
    if (nUnit < 0)
        return;
    // A unit of no pieces would never use the quantity up: reported like a negative count (an
    // empty carton makes no unit either way and is not reported).
    const int nPerUnit = m_aUnitPieces[nUnit];
    if (nPerUnit < 0 || (nPerUnit == 0 && m_nQuantity > 0))
    {
        ReportDeviceMessage(this, 0, 1, "%s", LoadResourceString(442 + nUnit).c_str());
        return;
    }
    for (int nLeft = m_nQuantity; nLeft > 0;)
    {
        CGLBoxOfCarton* pNew = NewCarton(m_pDocument);
        if (pNew == nullptr)
            return;
        CopyCarton(pNew);
        pNew->m_nQuantity = std::min(nPerUnit, nLeft);
        pNew->SetPackUnitKind(nUnit);
        nLeft -= pNew->m_nQuantity;
        out.push_back(pNew);
    }
}

CGLBoxOfCarton* CGLBoxOfCarton::Create()
{
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    if (pDoc == nullptr)
        return nullptr;
    std::string strName;
    const int nId = pDoc->NewElementName("Box_Of_Carton_", strName);
    auto* pNew =
        new CGLBoxOfCarton(0.0f, 0.0f, 0.0f, strName, "barcode001", nId, m_fLength, m_fHeight,
                           m_fWidth, m_fColor1R, m_fColor1G, m_fColor1B, nullptr);
    pNew->SetDocument(pDoc);
    // The pack-unit table goes with it (the constructor fills only the BARA size from the shown
    // size): a copy in place keeps the carton's shape in every unit.
    std::copy(std::begin(m_aUnitPieces), std::end(m_aUnitPieces), pNew->m_aUnitPieces);
    pNew->m_nInnersPerOuter = m_nInnersPerOuter;
    for (int i = 0; i < UNIT_COUNT; ++i)
    {
        std::copy(std::begin(m_aUnitSize[i]), std::end(m_aUnitSize[i]), pNew->m_aUnitSize[i]);
        pNew->m_aUnitForm[i] = m_aUnitForm[i];
        pNew->m_aUnitDivision[i] = m_aUnitDivision[i];
    }
    pNew->m_nPackUnitIndex = m_nPackUnitIndex;
    pNew->m_strPackUnit = m_strPackUnit;
    pNew->m_nDivision = m_nDivision;
    return pNew;
}

// ---- Stock rows and routes ----

bool CGLBoxOfCarton::CollectStockRecords(std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::string> row(14);
    row[0] = m_strProductCode;
    row[1] = m_strProductExt;
    row[2] = std::to_string(m_nQuantity);
    row[8] = m_strBarCode;
    row[9] = m_strDestination;
    row[10] = m_strAssortCode;
    row[11] = m_strRoute;
    row[12] = "1";
    row[13] = m_nPackUnitIndex == 0 ? "0" : m_nPackUnitIndex == 1 ? "1" : "2";
    rows.push_back(std::move(row));
    return true;
}

void CGLBoxOfCarton::CollectRoutes(std::vector<std::string>& routes)
{
    std::string strRoute = m_strRoute;
    if (strRoute.empty())
    {
        if (m_pParentDevice == nullptr)
            return;
        strRoute = m_pParentDevice->GetRoute();
    }
    if (std::find(routes.begin(), routes.end(), strRoute) == routes.end())
        routes.push_back(strRoute);
}

// ---- Archive ----

void CGLBoxOfCarton::Serialize(CArchive& ar)
{
    const bool bStoring = ar.IsStoring();
    if (bStoring)
    {
        const int nForm = m_nForm;
        m_nForm = BoxOfCartonFormToStored(nForm);
        try
        {
            CBASEWork::Serialize(ar);
        }
        catch (...)
        {
            m_nForm = nForm;
            throw;
        }
        m_nForm = nForm;
    }
    else
    {
        // An object of schema 1 carries a plain element record without the load part.
        if (ar.GetObjectSchema() == CARTON_SCHEMA_V1_ELEMENT_ONLY)
            CGLElement::Serialize(ar);
        else
            CBASEWork::Serialize(ar);
        m_nForm = BoxOfCartonFormFromStored(m_nForm);
    }

    // Items that moved into the load record at version 24 are read here and never written.
    const int v = ar.SerializeVersion(CARTON_VERSION, "CGLBoxOfCarton");
    ar.Field(m_strProductCode);
    ar.Field(m_strPackUnit);
    if (!bStoring && v < CARTON_V26_INDEX)
    {
        // An older record names its unit by the text alone. The unit entries are not read yet
        // (a new carton's are zero), so the carton keeps the size and form its element record gave
        // rather than taking that unit's entry, which would leave it with no size at all.
        m_nPackUnitIndex = PackUnitIndexOf(m_strPackUnit);
        m_strPackUnit = UNIT_TEXTS[m_nPackUnitIndex];
    }
    ar.Field<std::int32_t>(m_nQuantity);
    ar.Field<std::int32_t>(m_aUnitPieces[1]);
    ar.Field<std::int32_t>(m_nInnersPerOuter);
    SizeField(ar, m_aUnitSize[1]);
    SizeField(ar, m_aUnitSize[2]);
    for (int i = 0; i < 3; ++i)
        ar.Dropped<std::int32_t>(v, CARTON_V27_PIECES);
    ar.Field(m_strLocationCode);
    ar.Field(m_strHandlingCode);
    ar.Field<std::int32_t>(m_nSpareValue);
    if (!bStoring && v < CARTON_V24_LOADBASE)
        SetLoadMark2(ReadInt(ar) != 0);
    for (int i = 0; i < 3; ++i)
        ar.Dropped<std::string>(v, CARTON_V13_SPARE_TEXTS_GONE);
    ar.Field<std::int32_t>(v, CARTON_V3_SOURCE, m_nSourceNumber);
    if (v >= CARTON_V4_RECORD)
    {
        ar.Field(m_strRecordID);
        ar.Field(m_strPackKubun);
        ar.FieldIn(v, CARTON_V4_RECORD, CARTON_V24_LOADBASE, m_strAssortCode);
        if (!bStoring && v < CARTON_V24_LOADBASE)
            SetLoadMark1(ReadInt(ar) != 0);
    }
    for (int i = 0; i < 5; ++i)
        ar.Dropped<std::string>(v, CARTON_V5_TEXTS, CARTON_V12_TEXTS_GONE);
    ar.Field<std::int32_t>(v, CARTON_V6_DIVISION, m_nDivision);
    ar.Field<std::int32_t>(v, CARTON_V7_RESERVED, m_nReserved);
    ar.Field(v, CARTON_V8_KUBUN, m_strKubun1);
    ar.Field(v, CARTON_V8_KUBUN, m_strKubun3);
    ar.FieldIn(v, CARTON_V9_DEST_BARCODE, CARTON_V24_LOADBASE, m_strDestBarCode);
    for (std::string& str : m_aAttributeTexts)
        ar.Field(v, CARTON_V10_ATTRIBUTES, str);
    ar.FieldIn(v, CARTON_V11_BATCH, CARTON_V24_LOADBASE, m_strBatchID);
    ar.FieldIn(v, CARTON_V14_EXTENSION, CARTON_V24_LOADBASE, m_strGroup);
    ar.Field(v, CARTON_V14_EXTENSION, m_strProductExt);
    if (v >= CARTON_V15_BARA_SIZE)
        SizeField(ar, m_aUnitSize[0]);
    if (!bStoring && v >= CARTON_V16_DRAWING && v < CARTON_V24_LOADBASE)
        ReadOldDrawing(ar, v);
    ar.Field<std::int32_t>(v, CARTON_V18_RELEASE, m_nReleaseMark);
    ar.FieldIn(v, CARTON_V19_ROUTE, CARTON_V24_LOADBASE, m_strRoute);
    ar.FieldIn(v, CARTON_V19_ROUTE, CARTON_V24_LOADBASE, m_strBranchCode);
    ar.FieldIn<std::int32_t>(v, CARTON_V20_PURPOSE, CARTON_V24_LOADBASE, m_nPurpose);
    if (v >= CARTON_V21_FORMS)
        SerializeUnitForms(ar, v);
    ar.FieldIn<std::int32_t>(v, CARTON_V23_AUX_NUMBER, CARTON_V25_AUX_GONE, m_nAuxNumber);
    ar.Field<std::int32_t>(v, CARTON_V26_INDEX, m_nPackUnitIndex);
    ar.Field(v, CARTON_V27_PIECES, m_strSubCode);
    ar.Field<std::int32_t>(v, CARTON_V27_PIECES, m_aUnitPieces[0]);
    ar.Field<std::int32_t>(v, CARTON_V27_PIECES, m_aUnitPieces[2]);
    if (!bStoring)
        m_pDocument = ar.m_pElementDocument;
}

void CGLBoxOfCarton::SerializeUnitForms(CArchive& ar, int v)
{
    if (ar.IsStoring())
    {
        ar << std::int32_t(UNIT_COUNT);
        for (int i = 0; i < UNIT_COUNT; ++i)
            ar << std::int32_t(m_aUnitForm[i]) << std::int32_t(m_aUnitDivision[i]);
        return;
    }
    const std::int32_t nCount = ReadInt(ar);
    if (nCount < 0)
        throw CArchiveException(CArchiveException::endOfFile,
                                "The model file is damaged: a carton holds a negative unit count.");
    ar.CheckCount(static_cast<std::uint32_t>(nCount), 4);
    // A reader keeps at most the three units it knows.
    for (std::int32_t i = 0; i < nCount; ++i)
    {
        const std::int32_t nForm = ReadInt(ar);
        const std::int32_t nDivision = v >= CARTON_V22_DIVISIONS ? ReadInt(ar) : 0;
        if (i < UNIT_COUNT)
        {
            m_aUnitForm[i] = nForm;
            m_aUnitDivision[i] = nDivision;
        }
    }
}

void CGLBoxOfCarton::ReadOldDrawing(CArchive& ar, int v)
{
    // Version 16 holds the pair in place after a presence flag, later ones as objects.
    if (v == CARTON_V16_DRAWING && ReadInt(ar) == 0)
        return;
    ReadOldDrawingPair(ar, v > CARTON_V16_DRAWING);
    if (m_pSavedDXFData == nullptr)
        return;
    // Before the load record held them, the carton record's pair was the drawing the carton
    // shows: it replaces the pair of the element record. That one stays with the model's records
    // when the archive knows it (another record may still refer to it), else it is deleted.
    for (CObject* pOld : {AsObject(m_pDXFData), AsObject(m_pDXFFile)})
    {
        if (IsLentDrawing(pOld))
            continue; // the element that lent it keeps it
        if (ar.IsClaimed(pOld))
            ar.ReleaseOwnership(pOld);
        else
            delete pOld;
    }
    m_pDXFData = nullptr;
    m_pDXFFile = nullptr;
    RestoreDrawingData();
}

// ---- Properties and drawing ----

void CGLBoxOfCarton::AddClassProperties(CPropertyList& list)
{
    CBASEWork::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemovePowerProperty(list);
    using C = CGLBoxOfCarton;
    AddStringProperty(list, "BarCode", &C::GetBarCode, &C::SetBarCode);
    AddStringProperty2(list, "Destination", &C::GetDestination, &C::SetDestination);
    AddStringProperty(list, "PackKubun", &C::GetPackKubun, &C::SetPackKubun);
    AddIntProperty(list, "Division", &C::GetDivision, &C::SetDivision);
}

void CGLBoxOfCarton::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (!IsVisible() && !IsShowingHiddenElements(pView))
        bShape = 0;
    glLoadName(static_cast<GLuint>(m_nId));
    if (bShape && GetShape() != nullptr && GetShape()->HasMesh())
        GetShape()->DrawWithPickName(pView, m_nId);
    // Not replayed for a pick (see the box): the carton is picked by its pack form.
    else if (bShape && DrawingDataHoldsData(m_pDXFData) && !IsSelectRendering())
        DrawDrawingData(pView);
    else if (bShape)
        DrawPackForm();
    glPopMatrix();
}

void CGLBoxOfCarton::DrawPackForm() const
{
    const float aColor[3][3] = {{m_fColor1R, m_fColor1G, m_fColor1B},
                                {m_fColor2R, m_fColor2G, m_fColor2B},
                                {m_fColor3R, m_fColor3G, m_fColor3B}};
    const float* c = aColor[std::clamp(m_nPackUnitIndex, 0, 2)];
    ApplyElementColor(this, c[0], c[1], c[2]);
    switch (m_nForm)
    {
    case 0:
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        break;
    case 1:
        ApplyElementColor(this, 0.4f, 0.2f, m_fColor1B);
        DrawBoxOnBase(m_fLength, m_fHeight * 0.05f, m_fWidth, 1);
        glPushMatrix();
        glTranslatef(m_fLength * 0.05f, m_fHeight * 0.05f, m_fWidth * 0.05f);
        ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fLength * 0.9f, m_fHeight * 0.95f, m_fWidth * 0.9f, 1);
        glPopMatrix();
        break;
    case 2:
        DrawTube(m_fLength * 0.5, m_fHeight, m_nDivision, 1);
        break;
    case 3:
        glPushMatrix();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glTranslatef(0.0f, -m_fLength * 0.5f, -m_fHeight * 0.5f);
        DrawTube(m_fHeight * 0.5, m_fLength, m_nDivision, 1);
        glPopMatrix();
        break;
    case 4:
        DrawSackShape(m_fLength, m_fHeight, m_fWidth, 1);
        break;
    case 5:
        glPushMatrix();
        glTranslatef(m_fLength * 0.5f, m_fHeight * 0.5f, 0.0f);
        glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
        DrawSackShape(m_fHeight, m_fLength, m_fWidth, 1);
        glPopMatrix();
        break;
    default:
        break;
    }
}

CGLBoxOfCarton* MakeSplitCarton(CBASEWork* pHolder, const std::string& strProduct,
                                const std::string& strExt, int nUnitIndex, int nAvailable, int n,
                                int& nTaken)
{
    nTaken = 0;
    // A negative request would make a carton of negative pieces and grow the holder's count.
    if (n < 0 || (nAvailable <= 0 && nAvailable != -1))
        return nullptr;
    const auto* pMaster =
        DocumentRecordOf<CProductMasterDB>(pHolder, &CDocumentRecord::m_pProductMasterDB);
    auto* pCarton = pMaster != nullptr
                        ? dynamic_cast<CGLBoxOfCarton*>(pMaster->CreateBoxOfCarton(strProduct))
                        : nullptr;
    if (pCarton == nullptr)
        return nullptr; // nothing is taken: no pieces are reported for a carton not made
    nTaken = nAvailable == -1 || nAvailable > n ? n : nAvailable;
    pCarton->SetKeyText(strExt);
    pHolder->CopyLoadTexts(pCarton);
    pCarton->SetQuantity(nTaken);
    pCarton->SetPackUnitKind(nUnitIndex);
    pHolder->m_pDocument->AddElement(pCarton);
    return pCarton;
}

CGLElement* CGLBoxOfCarton::SplitOffCarton(const std::string& strProduct, const std::string& strExt,
                                           int nUnitIndex, int n, int& nTaken)
{
    CGLBoxOfCarton* pNew = MakeSplitCarton(this, strProduct, strExt, nUnitIndex,
                                           CountProduct(strProduct, strExt), n, nTaken);
    if (pNew == nullptr)
        return nullptr;
    if (DrawingDataHoldsData(m_pDXFData))
        CopyOwnDrawing(*pNew);
    TakeProductQuantity(strProduct, strExt, nTaken);
    return pNew;
}

void CGLBoxOfCarton::SetMeshPlacement(const float aPlacement[9])
{
    m_fShapeX = aPlacement[0];
    m_fShapeY = aPlacement[1];
    m_fShapeZ = aPlacement[2];
    m_fShapeRotX = aPlacement[3];
    m_fShapeRotY = aPlacement[4];
    m_fShapeRotZ = aPlacement[5];
    m_fShapeScaleX = aPlacement[6];
    m_fShapeScaleY = aPlacement[7];
    m_fShapeScaleZ = aPlacement[8];
}

void CGLBoxOfCarton::ApplyProductMaster(const CProductMaster& product)
{
    float l = 0.0f, w = 0.0f, h = 0.0f;
    product.GetUnitSize(0, l, w, h);
    SetBaraSize(l, w, h);
    product.GetUnitSize(1, l, w, h);
    SetInnerSize(l, w, h);
    product.GetUnitSize(2, l, w, h);
    SetOuterSize(l, w, h);
    SetBaraPieces(product.GetUnitCount(0));
    SetInnerPieces(product.GetUnitCount(1));
    SetOuterPieces(product.GetUnitCount(2));
    for (int nLevel = 0; nLevel < 3; ++nLevel)
        SetUnitForm(nLevel, product.GetFormId(nLevel), product.GetFormParam(nLevel));
    float r = 1.0f, g = 1.0f, b = 1.0f;
    product.GetUnitColor(0, r, g, b);
    SetColor1(r, g, b);
    product.GetUnitColor(1, r, g, b);
    SetColor2(r, g, b);
    product.GetUnitColor(2, r, g, b);
    SetColor3(r, g, b);
    const int nLevel = std::clamp(GetPackUnitKind(), 0, 2);
    // The placement is kept whether or not the mesh is there: the model stores it with the carton.
    float aPlacement[9];
    product.GetFormOffsets(nLevel, aPlacement);
    SetMeshPlacement(aPlacement);
    const std::string strMesh = product.GetFormFilePath(nLevel);
    std::error_code error;
    if (!strMesh.empty() && std::filesystem::is_regular_file(strMesh, error))
        ReadDataFile(1, {strMesh});
    // Shown in the unit it stands in: a carton the master makes takes that unit's size at once.
    SetPackUnitKind(nLevel);
}

void CGLBoxOfCarton::CopyOwnDrawing(CGLBoxOfCarton& target) const
{
    // Through the archive form, so that the target owns a drawing of its own.
    CArchive out;
    CDXFDataEntry* pData = m_pDXFData;
    CDXFFileEntry* pFile = m_pDXFFile;
    SerializeDrawingData(out, pData);
    SerializeDrawingFile(out, pFile);
    CArchive in(out.GetBuffer());
    SerializeDrawingData(in, target.m_pDXFData);
    SerializeDrawingFile(in, target.m_pDXFFile);
    target.SetSize(m_fLength, m_fWidth, m_fHeight);
    target.m_fDXFPositionX = m_fDXFPositionX;
    target.m_fDXFPositionY = m_fDXFPositionY;
    target.m_fDXFPositionZ = m_fDXFPositionZ;
    target.m_fDXFOffsetX = m_fDXFOffsetX;
    target.m_fDXFOffsetY = m_fDXFOffsetY;
    target.m_fDXFOffsetZ = m_fDXFOffsetZ;
    target.m_fDXFRotationX = m_fDXFRotationX;
    target.m_fDXFRotationY = m_fDXFRotationY;
    target.m_fDXFRotationZ = m_fDXFRotationZ;
    target.SetDisplayListDirty(1);
}
