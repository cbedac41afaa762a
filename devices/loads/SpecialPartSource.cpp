#include "devices/loads/SpecialPartSource.h"

#include "control/Denpyou.h"
#include "control/GLInTrack.h"
#include "control/service/GLDenpyouKanriMgr.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/SourceOrders.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUnits.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/PathFunctions.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLSpecialPartSource, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    SPS_V1 = 1,       // colour, an unused value, texts, reserved values (after six old values)
    SPS_V2 = 2,       // the unused value behind the colour gone
    SPS_V3_QUEUE = 3, // the six old values gone; + the carton queue
    SPS_V4_ALPHA = 4, // + transparency
    SPS_VERSION = SPS_V4_ALPHA,
};
const char* const SPECIAL_PART_SOURCE_SECTION = "Special Part Source";
constexpr std::size_t kMaxTruckLine = 1023; // characters of a truck information line
// A truck's information is one line per carton it loads, some thousand at most: a file that
// runs on past this is read as one that fails there.
constexpr std::uint64_t kMaxTruckFileBytes = std::uint64_t{16} << 20;
// Cartons one truck line or one order line may make: a count or quantity beyond any load of a
// truck would otherwise exhaust the memory; the cartons past it are not made, and the trace
// says so.
constexpr int kMaxCartonsPerLine = 10000;

// A text made exactly n characters long: cut to its first n, or padded on the left with "0".
std::string FixedWidth(const std::string& str, std::size_t n)
{
    if (str.size() >= n)
        return str.substr(0, n);
    return std::string(n - str.size(), '0') + str;
}

// The leading decimal number of a text (blanks, sign, digits, a point, digits); 0 without one.
double LeadingNumber(const std::string& str)
{
    std::size_t i = 0;
    while (i < str.size() && (str[i] == ' ' || str[i] == '\t'))
        ++i;
    double dSign = 1.0;
    if (i < str.size() && (str[i] == '+' || str[i] == '-'))
        dSign = str[i++] == '-' ? -1.0 : 1.0;
    double d = 0.0;
    for (; i < str.size() && str[i] >= '0' && str[i] <= '9'; ++i)
        d = d * 10.0 + (str[i] - '0');
    if (i < str.size() && str[i] == '.')
    {
        double dScale = 0.1;
        for (++i; i < str.size() && str[i] >= '0' && str[i] <= '9'; ++i, dScale *= 0.1)
            d += (str[i] - '0') * dScale;
    }
    return dSign * d;
}

// Takes the text up to the next "," off the front of strRest (all of it when there is none).
std::string CutLeadingField(std::string& strRest)
{
    const std::size_t n = strRest.find(',');
    std::string strField = strRest.substr(0, n);
    strRest = n == std::string::npos ? std::string() : strRest.substr(n + 1);
    return strField;
}

CProductMasterDB* ProductMasterOf(const CGLElement* pSource)
{
    CElementDocServices* pServices = pSource != nullptr ? pSource->m_pDocument : nullptr;
    CQoremuDoc* pDoc = DocumentOf(pServices);
    if (pDoc == nullptr)
        return nullptr;
    return dynamic_cast<CProductMasterDB*>(pDoc->GetRecord().m_pProductMasterDB.get());
}

COrderFileDB* OrderFilesOf(const CGLElement* pSource)
{
    CElementDocServices* pServices = pSource != nullptr ? pSource->m_pDocument : nullptr;
    CQoremuDoc* pDoc = DocumentOf(pServices);
    if (pDoc == nullptr)
        return nullptr;
    return dynamic_cast<COrderFileDB*>(pDoc->GetRecord().m_pOrderFileDB.get());
}

const CProductMaster* FindProduct(const CGLElement* pSource, const std::string& strProduct)
{
    const CProductMasterDB* pMaster = ProductMasterOf(pSource);
    if (pMaster == nullptr)
        return nullptr;
    CObject* const* pp = pMaster->m_Products.Find(strProduct);
    return pp != nullptr ? dynamic_cast<const CProductMaster*>(*pp) : nullptr;
}

// An 11-character location written name-bank-bay-level (read after its last three dashes, as
// every location code is), in the form of the pass: pass 1 "%s-%02d-%02d-%02d", pass 2
// "%s%02d%02d%02d"; any other text unchanged. The eleven are the code page's bytes, in which a
// double-byte name is two.
std::string OrderLocation(const std::string& strTo, int nPass)
{
    if (CodePageLength(strTo) != 11 || std::count(strTo.begin(), strTo.end(), '-') < 3)
        return strTo;
    std::string strPrefix;
    int nBank = -1, nBay = -1, nLevel = -1;
    ParseLocationCode(strTo, strPrefix, nBank, nBay, nLevel);
    if (nBank < 0 || nBay < 0 || nLevel < 0)
        return strTo;
    return nPass == 1 ? qtext::Format("%s-%02d-%02d-%02d", strPrefix.c_str(), nBank, nBay, nLevel)
                      : qtext::Format("%s%02d%02d%02d", strPrefix.c_str(), nBank, nBay, nLevel);
}
} // namespace

// ---- The product master as this family uses it ----

int ProductUnitCount(CGLElement* pSource, const std::string& strProduct, int nStyle)
{
    const CProductMaster* pProduct = FindProduct(pSource, strProduct);
    if (pProduct == nullptr || nStyle < 0 || nStyle > 2)
        return 0;
    return pProduct->m_Levels[nStyle].m_nPieces;
}

// ---- Construction ----

CGLSpecialPartSource::CGLSpecialPartSource()
{
    CGLSpecialPartSource::InitializeElement();
}

CGLSpecialPartSource::~CGLSpecialPartSource()
{
    DeleteQueue();
}

void CGLSpecialPartSource::InitializeElement()
{
    m_nClassVersion = SPS_VERSION;
    m_nReserved1 = m_nReserved2 = 0;
    m_strCurrentDataFile.clear();
    SetSize(0.5f, 0.5f, 0.7f);
    SetColor1(0.6f, 0.2f, 0.2f);
    m_fCartonColor[0] = 0.6f;
    m_fCartonColor[1] = 0.2f;
    m_fCartonColor[2] = 0.2f;
    m_fTransparency = 1.0f;
    m_strBarCode = "barcode001";
    LoadTypeDefaults(this);
}

void CGLSpecialPartSource::DeleteQueue()
{
    for (CGLBoxOfCarton* pCarton : m_CartonQueue)
    {
        pCarton->m_pDocument = nullptr; // never listed: nothing in the model knows it
        delete pCarton;
    }
    m_CartonQueue.clear();
}

// ---- Simulation ----

void CGLSpecialPartSource::ShowControlTargets(int bShow)
{
    // Every sub-step shows or hides them: the connection list is walked by name only when it
    // changed.
    if (!m_bShownTargetsKnown || GetConnectionChanges() != m_nShownTargetsChanges)
    {
        m_ShownTargets.clear();
        CollectConnectionTargets(this, ControlConnectName(1), m_ShownTargets);
        m_nShownTargetsChanges = GetConnectionChanges();
        m_bShownTargetsKnown = true;
    }
    for (CGLElement* pTarget : m_ShownTargets)
        if (pTarget != nullptr && pTarget->GetVisible() != bShow)
            pTarget->SetVisible(bShow);
}

int CGLSpecialPartSource::OfferFirstCarton(bool* pbTaken)
{
    *pbTaken = false;
    if (m_pNextDevice == nullptr || m_CartonQueue.empty())
        return 0;
    CGLBoxOfCarton* pCarton = m_CartonQueue.front();
    if (!(pCarton->GetLength() < m_pNextDevice->GetFreeRoom(this, pCarton)))
        return 0;
    if (m_pNextDevice->AddBox(pCarton) == 0)
        return 1; // refused: it stays first for the next sub-step
    *pbTaken = true;
    return 1;
}

void CGLSpecialPartSource::ReleaseFirstCarton()
{
    if (m_CartonQueue.empty())
        return;
    CGLBoxOfCarton* pCarton = m_CartonQueue.front();
    AssignPalletID(this, pCarton);
    m_CartonQueue.erase(m_CartonQueue.begin());
    ::SetTransparency(pCarton, m_fTransparency);
    const std::string strDestination = pCarton->GetDestination();
    if (strDestination.empty() || strDestination == "UNKNOWN")
        pCarton->SetDestination(m_strDestination);
    if (m_pDocument != nullptr)
        m_pDocument->AddElement(pCarton);
}

int CGLSpecialPartSource::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (!HasPendingCartons())
    {
        ShowControlTargets(0);
        return 0;
    }
    ShowControlTargets(1);
    bool bTaken = false;
    const int nResult = OfferFirstCarton(&bTaken);
    if (!bTaken)
        return nResult;
    ReleaseFirstCarton();
    if (!HasPendingCartons())
        NotifyConnectedInTracks(this); // the in-tracks and order schedulers of the file
    return 1;
}

int CGLSpecialPartSource::ResetForRun()
{
    DeleteQueue();
    m_nReserved1 = m_nReserved2 = 0;
    m_strCurrentDataFile.clear();
    return 1;
}

// ---- Truck information files ----

std::string CGLSpecialPartSource::GetFileTitle(const std::string& strPath)
{
    const std::size_t nSlash = strPath.find_last_of("\\/");
    const std::size_t nStart = nSlash == std::string::npos ? 0 : nSlash + 1;
    const std::size_t nDot = strPath.rfind('.');
    if (nDot == std::string::npos || nDot < nStart)
        return std::string();
    return strPath.substr(nStart, nDot - nStart);
}

bool CGLSpecialPartSource::ReadTruckFile(const std::string& strPath)
{
    m_nReserved1 = m_nReserved2 = 0;
    m_strCurrentDataFile = strPath;
    return ReadTruckFileLines(strPath);
}

bool CGLSpecialPartSource::ReadTruckFileLines(const std::string& strPath)
{
    // Only a regular file is read; a pipe or a device is refused unopened, and the trace says
    // which file and why, as the message does not.
    std::string strReason;
    std::FILE* pFile = qpath::OpenRegularFile(
        qpath::ToNativePath(strPath), std::numeric_limits<std::uint64_t>::max(), &strReason);
    if (pFile == nullptr)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(strReason, 1, 5, this);
        ShowMessageBox(507);
        ResetForRun();
        NotifyConnectedInTracks(this);
        return false;
    }
    const std::string strTitle = GetFileTitle(strPath);
    std::string strLine;
    std::uint64_t nBytes = 0;
    for (;;)
    {
        strLine.clear();
        bool bAny = false, bLineEnd = false, bPastLimit = false;
        for (int c = std::fgetc(pFile); c != EOF; c = std::fgetc(pFile))
        {
            bAny = true;
            if (++nBytes > kMaxTruckFileBytes)
            {
                bPastLimit = true;
                break;
            }
            if (c == '\n')
            {
                bLineEnd = true;
                break;
            }
            if (strLine.size() <= kMaxTruckLine)
                strLine.push_back(static_cast<char>(c));
        }
        // A file that fails part way, or runs on past the limit, keeps the cartons of the lines
        // read whole before; the line it cut is dropped.
        if (bPastLimit || std::ferror(pFile))
        {
            if (m_pDocument != nullptr)
                m_pDocument->TraceEvent(strPath + " file read error occurred.", 1, 7, this);
            break;
        }
        if (!bAny)
            break;
        // As a file read in text mode: a CR LF pair ends the line, a CR alone stays in it.
        if (bLineEnd && !strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        // A whole line is read; only its first characters up to the cap count.
        if (strLine.size() > kMaxTruckLine)
            strLine.resize(kMaxTruckLine);
        if (!strLine.empty())
            ParseTruckLine(strTitle, strLine);
    }
    std::fclose(pFile);
    return true;
}

void CGLSpecialPartSource::ParseTruckLine(const std::string& strTitle, const std::string& strLine)
{
    if (m_pDocument == nullptr)
        return;
    std::string strRest = strLine;
    std::string f[23];
    for (int i = 1; i <= 22; ++i)
        f[i] = i < 22 ? CutLeadingField(strRest) : TrimBlanks(strRest);
    static const std::size_t s_aWidth[23] = {0, 13, 8, 13, 2, 4, 13, 2, 2, 0, 0, 0,
                                             0, 0,  0, 0,  0, 0, 0,  1, 0, 0, 0};
    for (int i = 1; i <= 22; ++i)
        if (s_aWidth[i] != 0)
            f[i] = FixedWidth(f[i], s_aWidth[i]);
    const std::string strProduct = f[3] + f[4] + f[6] + f[7] + f[8] + f[5];
    const float fLength = static_cast<float>(LeadingNumber(f[9]) * 0.001);
    const float fWidth = static_cast<float>(LeadingNumber(f[10]) * 0.001);
    const float fHeight = static_cast<float>(LeadingNumber(f[11]) * 0.001);
    const int nInnersPerOuter = LeadingInt(f[12]);
    const float fInnerLength = static_cast<float>(LeadingNumber(f[13]) * 0.001);
    const float fInnerWidth = static_cast<float>(LeadingNumber(f[14]) * 0.001);
    const float fInnerHeight = static_cast<float>(LeadingNumber(f[15]) * 0.001);
    const int nInnerPieces = LeadingInt(f[16]);
    // A size too large for a float reads as infinite: such a carton fits on no next device and
    // would hold the source for good. The line is kept out, and the lines after it are read.
    for (const float fSize : {fLength, fWidth, fHeight, fInnerLength, fInnerWidth, fInnerHeight})
    {
        if (!std::isfinite(fSize))
        {
            const std::string strText = LogTextDataFormatError(m_strCurrentDataFile, strLine);
            m_pDocument->TraceEvent(strText, 1, 6, this);
            ReportDeviceMessage(this, 1, 1, "%s", strText.c_str());
            return;
        }
    }
    // Read as wide numbers: a field past the int range neither overflows nor wraps.
    long long nRemaining =
        static_cast<long long>(std::clamp(LeadingNumber(f[17]), double{INT_MIN}, double{INT_MAX}));
    int nCount = LeadingInt(f[18]);
    if (nCount > kMaxCartonsPerLine)
    {
        m_pDocument->TraceEvent(
            qtext::Format("%s: %d cartons of a truck line, only the first %d made.",
                          m_strName.c_str(), nCount, kMaxCartonsPerLine),
            1, 7, this);
        nCount = kMaxCartonsPerLine;
    }
    const bool bPalletLast = LeadingInt(f[20]) == 1;
    const int nSourceNumber = LeadingInt(f[21]);
    const long long nPer = std::clamp<long long>(
        static_cast<long long>(nInnerPieces) * nInnersPerOuter, INT_MIN, INT_MAX);
    for (int i = 0; i < nCount; ++i)
    {
        int nQuantity = static_cast<int>(nRemaining);
        if (nRemaining - nPer >= 0) // else every further carton repeats the remainder
        {
            nQuantity = static_cast<int>(nPer);
            nRemaining = std::min<long long>(nRemaining - nPer, INT_MAX);
        }
        int nId = 0;
        const std::string strName = m_pDocument->NewElementName("BOX_OF_CARTON_", &nId);
        auto* pCarton = new CGLBoxOfCarton(0.0f, 0.0f, 0.0f, strName, m_strBarCode, nId, fLength,
                                           fHeight, fWidth, m_fCartonColor[0], m_fCartonColor[1],
                                           m_fCartonColor[2], this);
        pCarton->SetDocument(m_pDocument);
        pCarton->SetPlacedDevice(0); // it turns with whatever carries it
        pCarton->SetParentDevice(this);
        if (!f[22].empty())
            pCarton->SetBarCode(f[22]);
        pCarton->SetLocationCode(f[2]); // also Bank, Bay and Level when the code reads
        pCarton->SetProductCode(strProduct);
        pCarton->SetOuterSize(fLength, fWidth, fHeight);
        pCarton->SetInnersPerOuter(nInnersPerOuter);
        pCarton->SetInnerSize(fInnerLength, fInnerWidth, fInnerHeight);
        pCarton->SetInnerPieces(nInnerPieces);
        pCarton->SetHandlingCode(f[19]);
        pCarton->SetLoadMark2(bPalletLast && i == nCount - 1 ? 1 : 0);
        pCarton->AddQuantity(nQuantity);
        pCarton->SetPackUnit("OUTER");
        pCarton->SetSourceNumber(nSourceNumber);
        pCarton->SetBatchID(strTitle);
        m_CartonQueue.push_back(pCarton);
    }
}

// ---- Order files ----

int CGLSpecialPartSource::GetBatchNo(const std::string& strKey)
{
    m_strCurrentDataFile = strKey;
    const int nResult = BuildCartonsFromOrder(strKey);
    // An order that leaves nothing to hand over is finished at once (-1): no hand-over would
    // ever report it done, and its scheduler would hold back every later file for it.
    return nResult == 1 && !HasPendingCartons() ? -1 : nResult;
}

int CGLSpecialPartSource::BuildCartonsFromOrder(const std::string& strKey)
{
    const COrderFileDB* pDB = OrderFilesOf(this);
    const COrderInfo* pInfo = pDB != nullptr ? pDB->FindOrderInfo(strKey) : nullptr;
    if (pInfo == nullptr)
    {
        std::string strFolder, strTitle, strExtension;
        SplitPathParts(strKey, strFolder, strTitle, strExtension);
        ReportDeviceMessage(
            this, 1, 0, "%s",
            qtext::Format(LoadResourceString(606).c_str(), strTitle.c_str(), strExtension.c_str())
                .c_str());
        return 0;
    }
    // The product master sizes and colours every carton of an order, each level in its own
    // colour, and stands in its default product for one it does not hold.
    const CProductMasterDB* pMaster = ProductMasterOf(this);
    // The slip manager that names this source decides which attribute keys the slip's items.
    const int nGroupingMode = GetSlipGroupingMode(this);
    const std::string strBatch = pInfo->m_strID;
    std::unique_ptr<CDenpyou> pSlip(new CDenpyou);
    int nListCount = 0;
    static const int s_aKinds[3] = {COrderInfo::DeviceInOrder, COrderInfo::DeviceOutOrder,
                                    COrderInfo::Arrival};
    for (int nPass = 1; nPass <= 3; ++nPass)
    {
        for (CObject* pObject : pInfo->GetSectionList(s_aKinds[nPass - 1]))
        {
            const auto* pSection = static_cast<const COrderSection*>(pObject);
            if (pSection == nullptr || pSection->m_strOrderSubDevice != m_strName)
                continue;
            CGLBoxOfCarton* pLast = nullptr;
            for (const std::string& strList : pSection->m_ListIDs)
            {
                const COrderListAttr* pAttr = pSection->FindListAttr(strList);
                if (nPass < 3 && pAttr == nullptr)
                    return 0; // cartons made so far stay queued; the slip is discarded
                const CObList* pLines = pSection->FindOrderList(strList);
                if (pLines == nullptr)
                    continue;
                for (CObject* pLineObject : *pLines)
                {
                    const auto& line = *static_cast<const COrderData*>(pLineObject);
                    if (nPass < 3)
                    {
                        if (nGroupingMode == 0 && !pAttr->m_strGroup.empty())
                            pSlip->AddCount(pAttr->m_strGroup, line.m_nQuantity);
                        else if (nGroupingMode == 1 && !line.m_strGroup.empty())
                            pSlip->AddCount(line.m_strGroup, line.m_nQuantity);
                    }
                    const int nUnits =
                        pMaster != nullptr
                            ? pMaster->GetUnitCount(line.m_strProductID, line.m_nStyle)
                            : 0;
                    if (nUnits <= 0)
                    {
                        if (nPass < 3)
                            ReportDeviceMessage(this, 1, 0, "%s", LoadResourceString(508).c_str());
                        else
                            ReportDeviceMessage(this, 1, 0, "%s",
                                                qtext::Format(LoadResourceString(900).c_str(),
                                                              line.m_strProductID.c_str())
                                                    .c_str());
                        return 0;
                    }
                    int nRemaining = line.m_nQuantity;
                    int nMade = 0;
                    do
                    {
                        const int n = std::min(nUnits, nRemaining);
                        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(
                            pMaster->CreateBoxOfCarton(line.m_strProductID));
                        if (pCarton == nullptr)
                        {
                            if (m_pDocument != nullptr)
                                m_pDocument->StopSimulation(0, 1);
                            return 0;
                        }
                        pCarton->SetKeyText(line.m_strProductIDExt);
                        pCarton->SetQuantity(n);
                        pCarton->SetPackUnitKind(line.m_nStyle);
                        pCarton->SetBatchID(strBatch);
                        pCarton->SetSubCode(strList);
                        if (nPass < 3)
                        {
                            pCarton->SetLocationCode(OrderLocation(pAttr->m_strTo, nPass));
                            pCarton->SetLoadText2(pAttr->m_strGroup);
                            std::string strShop = line.m_strGroup, strRoot = line.m_strTo;
                            pCarton->GetAttributeValue(1, "Shop", strShop);
                            pCarton->GetAttributeValue(1, "Root", strRoot);
                            pCarton->SetShiwakeCode(line.m_strGroup);
                            pCarton->SetDestination(line.m_strTo);
                        }
                        else
                        {
                            pCarton->SetLocationCode(line.m_strLocation2);
                            CopyOrderLineAttributes(pCarton, line);
                        }
                        m_CartonQueue.push_back(pCarton);
                        pLast = pCarton;
                        nRemaining -= n;
                    } while (nRemaining > 0 && ++nMade < kMaxCartonsPerLine);
                    if (nRemaining > 0 && m_pDocument != nullptr)
                        m_pDocument->TraceEvent(
                            qtext::Format("%s: %d pieces of an order line left unmade, past %d "
                                          "cartons.",
                                          m_strName.c_str(), nRemaining, kMaxCartonsPerLine),
                            1, 7, this);
                }
                if (pLast != nullptr)
                    pLast->SetLoadMark2(1);
                ++nListCount;
            }
            if (pLast != nullptr)
                pLast->SetLoadMark1(1);
        }
    }
    AnnounceOrderToStocks(strBatch, nListCount);
    if (!pSlip->m_Items.IsEmpty())
    {
        pSlip->SetKey(strBatch);
        HandSlipToManager(this, pSlip.release()); // deleted there when no manager takes it
    }
    return 1;
}

void CGLSpecialPartSource::CopyOrderLineAttributes(CGLBoxOfCarton* pCarton, const COrderData& line)
{
    if (!line.m_strRoute.empty())
        pCarton->SetRoute(line.m_strRoute);
    if (!line.m_strDestination.empty())
        pCarton->SetDestination(line.m_strDestination);
    if (!line.m_strBarCode.empty())
        pCarton->SetBarCode(line.m_strBarCode);
    if (!line.m_strAssortCode.empty())
        pCarton->SetShiwakeCode(line.m_strAssortCode);
    for (int i = 1; i <= line.GetDataCount(); ++i)
    {
        std::string strValue = line.GetData(i - 1);
        if (!strValue.empty())
            pCarton->GetAttributeValue(1, qtext::Format("Data%d", i), strValue);
    }
}

void CGLSpecialPartSource::AnnounceOrderToStocks(const std::string& strBatch, int n)
{
    const std::string& strName = ControlConnectName(2);
    for (CConnectionPos pos = FindConnection(this, strName); pos;)
        if (auto* pStock = dynamic_cast<CGLStock*>(GetNextConnection(strName, pos)))
            pStock->AddListEntries(strBatch, n);
}

// ---- Drawing ----

void CGLSpecialPartSource::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    glLoadName(static_cast<GLuint>(m_nId));
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        for (int i = 0; i < 4; ++i)
        {
            glPushMatrix();
            glTranslatef(0.0f, 0.4f * m_fHeight * static_cast<float>(i), 0.0f);
            DrawBox(m_fLength, 0.2 * m_fHeight, m_fWidth, 1);
            glPopMatrix();
        }
    }
    glPopMatrix();
}

void CGLSpecialPartSource::UpdateReferencePoints()
{
    GetPlacedPosition(&m_aRefPoint[0], &m_aRefPoint[1], &m_aRefPoint[2]);
}

void CGLSpecialPartSource::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    UpdateReferencePoints();
    if (pX)
        *pX = m_aRefPoint[0];
    if (pZ)
        *pZ = m_aRefPoint[1];
    if (pY)
        *pY = m_aRefPoint[2];
}

void CGLSpecialPartSource::ShowContextMenu()
{
    TrackElementMenu(2, 446, this);
}

// ---- Archive, copy, properties, profile ----

void CGLSpecialPartSource::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(SPS_VERSION, "CGLSpecialPartSource");
    if (ar.IsStoring())
    {
        ar << m_fCartonColor[2] << m_fCartonColor[1] << m_fCartonColor[0];
        ar << m_strCurrentDataFile << m_strReservedText;
        ar << static_cast<std::int32_t>(m_nReserved3) << static_cast<std::int32_t>(m_nReserved2);
        ar.WriteObjectList(m_CartonQueue);
        ar << m_fTransparency;
        return;
    }
    std::int32_t nSkip = 0;
    if (nVer < SPS_V3_QUEUE)
        for (int i = 0; i < 6; ++i)
            ar >> nSkip;
    ar >> m_fCartonColor[2] >> m_fCartonColor[1] >> m_fCartonColor[0];
    if (nVer < SPS_V2)
        ar >> nSkip;
    ar >> m_strCurrentDataFile >> m_strReservedText;
    std::int32_t n3 = 0, n2 = 0;
    ar >> n3 >> n2;
    m_nReserved3 = n3;
    m_nReserved2 = n2;
    if (nVer >= SPS_V3_QUEUE)
    {
        std::vector<CGLBoxOfCarton*> aRead;
        ar.ReadObjectList(aRead);
        DeleteQueue();
        for (CGLBoxOfCarton* p : aRead)
        {
            if (p == nullptr)
                continue;
            // The queue owns its cartons: claimed here, so the model's reader leaves them to it
            // (a carton stored twice is damage, refused by the claim).
            ar.ClaimAsReader(p);
            m_CartonQueue.push_back(p);
        }
    }
    if (nVer >= SPS_V4_ALPHA)
        ar >> m_fTransparency;
    m_nClassVersion = SPS_VERSION;
    if (ar.m_pElementDocument != nullptr)
    {
        m_pDocument = ar.m_pElementDocument;
        for (CGLBoxOfCarton* p : m_CartonQueue)
            p->m_pDocument = m_pDocument;
    }
}

void CGLSpecialPartSource::Copy(CGLElement* pTarget)
{
    CGLElement::Copy(pTarget);
    if (pTarget == nullptr)
        return;
    pTarget->SetColor1(m_fColor1R, m_fColor1G, m_fColor1B);
    pTarget->SetSize(m_fLength, m_fWidth, m_fHeight);
}

void CGLSpecialPartSource::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    using S = CGLSpecialPartSource;
    AddStringProperty(list, "BarCode", &S::GetSourceBarCode, &S::SetBarCodeText);
}

void CGLSpecialPartSource::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
}

void CGLSpecialPartSource::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileFloat(strSection, strFile, "SourceLength", m_fLength);
    WriteProfileFloat(strSection, strFile, "SourceHeight", m_fHeight);
    WriteProfileFloat(strSection, strFile, "SourceWidth", m_fWidth);
    WriteProfileColor1(strSection, strFile, this);
}

void CGLSpecialPartSource::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using S = CGLSpecialPartSource;
    SyncProfileFloat(strSection, strFile, "SourceLength", this, &S::GetLength, &S::SetLength);
    SyncProfileFloat(strSection, strFile, "SourceHeight", this, &S::GetHeight, &S::SetHeight);
    SyncProfileFloat(strSection, strFile, "SourceWidth", this, &S::GetWidth, &S::SetWidth);
    SyncProfileColor1(strSection, strFile, this);
}

void CGLSpecialPartSource::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, SPECIAL_PART_SOURCE_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
