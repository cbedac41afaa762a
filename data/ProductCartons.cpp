// What the product master makes of products: carton loads, check times, the cartons of an order
// list and the two master tables.
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "platform/Safeguards.h"

namespace
{
// Shown when the pallet cannot supply the next carton of an order line; the id after it is for an
// order list that cannot be found.
constexpr unsigned IDS_QUANTITY_INVALID = 574;
constexpr unsigned IDS_NO_ORDER_ID = 575;

// Kinds for CProductMaster::GetUnitTime; the values must match the cases there, which answers 0
// for a kind it does not know.
constexpr int TIME_CHECK = 1;
constexpr int TIME_PENALTY = 2;

// The carton shows the level: its unit text, size and (drawn from its three colours) colour.
void SetCartonLevel(CGLBoxOfCarton& carton, int nLevel)
{
    // A level outside 0 to 2 is pulled to the nearer end: style 5 gives level 2, style -1 level 0.
    carton.SetPackUnitKind(std::clamp(nLevel, 0, 2));
}

float LevelCheckTime(const CProductMaster& product, int nLevel, int bAddPenalty)
{
    float fTime = product.GetUnitTime(nLevel, TIME_CHECK);
    if (bAddPenalty != 0)
        fTime += product.GetUnitTime(nLevel, TIME_PENALTY);
    return fTime;
}

// What the pallet holds of a product (-1: no limit), as the pallet itself counts it: a pallet
// adds up what each load on it answers (a pallet or a carrier of loose goods standing on it
// included), a pallet of loose goods its cartons.
int CountOnPallet(CGLElement* pPallet, const std::string& strProduct, const std::string& strExt)
{
    return pPallet->CountItems(strProduct, strExt);
}

// Used for created and for taken cartons, so both carry the same order data. Product code and
// quantity are left to the caller.
void StampCarton(CGLBoxOfCarton& carton, const COrderData& line)
{
    SetCartonLevel(carton, line.m_nStyle);
    carton.SetBarCode(line.m_strBarCode);
    carton.SetAssortCode(line.m_strAssortCode);
    carton.SetDestination(line.m_strDestination);
    carton.SetRoute(line.m_strRoute);
}

// First step of both order methods. The message is shown at depth 0 only; a caller that passes
// another depth gets the null silently.
const CObList* FindOrderLines(const CProductMasterDB& db, CGLElement* pPallet,
                              const std::string& strFileID, const std::string& strListID,
                              int nDepth)
{
    const CQoremuDoc* pDoc = db.m_pDocument;
    // A record without order data, or with data of another type, gives null here and ends like an
    // unknown list.
    const auto* pOrders =
        pDoc != nullptr ? dynamic_cast<const COrderFileDB*>(pDoc->GetRecord().m_pOrderFileDB.get())
                        : nullptr;
    const CObList* pLines = pOrders != nullptr && pPallet != nullptr
                                ? pOrders->FindOrderList(strFileID, strListID)
                                : nullptr;
    if (pLines == nullptr && nDepth == 0)
        ShowMessageBox(IDS_NO_ORDER_ID);
    return pLines;
}

// Both exports take the category from here, so a category written in the product table also has
// its row in the category table, "default" included.
std::string CategoryOf(const CProductMaster& product)
{
    const std::string strCategory = product.GetCategory();
    return strCategory.empty() ? std::string("default") : strCategory;
}
} // namespace

CGLElement* CProductMasterDB::CreateBoxOfCarton(const std::string& strName) const
{
    int nId = 0;
    // Without a document the carton gets the bare prefix as its name and id 0, so names are not
    // unique then.
    const std::string strElement = m_pDocument != nullptr
                                       ? m_pDocument->NewElementName("BOX_OF_CARTON_", &nId)
                                       : std::string("BOX_OF_CARTON_");
    const CProductMaster* pProduct = FindProductMaster(strName);
    if (pProduct == nullptr)
        return nullptr; // the name and id issued are not given back
    auto* pCarton = new CGLBoxOfCarton(0.0f, 0.0f, 0.0f, strElement, "UnKnown", nId, 0.0f, 0.0f,
                                       0.0f, 0.0f, 0.0f, 0.0f, nullptr);
    pCarton->ApplyProductMaster(*pProduct);
    // The name asked for is kept even when the default master stood in for it, so later look-ups
    // by product code resolve the same way.
    pCarton->SetProductCode(strName);
    pCarton->SetDocument(m_pDocument);
    return pCarton;
}

// A single carton costs one check of its own level, whatever its quantity; on a pallet each
// carton's quantity is split into units and each unit is checked. The filter works for pallets
// only, and an empty one lets every product through. Null or another kind of load takes 0.
float CProductMasterDB::GetLoadCheckTime(CGLElement* pLoad, const std::string& strFilter,
                                         int bAddPenalty) const
{
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
    {
        const CProductMaster* pProduct = FindProductMaster(pCarton->GetProductCode());
        return pProduct != nullptr
                   ? LevelCheckTime(*pProduct, pCarton->GetPackUnitKind(), bAddPenalty)
                   : 0.0f;
    }
    auto* pPallet = dynamic_cast<CGLPalletOfBara*>(pLoad);
    if (pPallet == nullptr)
        return 0.0f;
    float fTime = 0.0f;
    for (CGLElement* p : pPallet->GetWorkList2())
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
        if (pCarton == nullptr || (!strFilter.empty() && pCarton->GetProductCode() != strFilter))
            continue;
        const CProductMaster* pProduct = FindProductMaster(pCarton->GetProductCode());
        if (pProduct == nullptr)
            continue;
        const int n = pCarton->GetQuantity();
        // A piece count below 1 from a file counts as one piece, so the split never divides by 0.
        const int u1 = std::max(1, pProduct->GetUnitCount(1));
        const int u2 = std::max(1, pProduct->GetUnitCount(2));
        // Largest units first, each from what the one before left. With 12 pieces to an inner and
        // 48 to an outer, 130 pieces give 2 outer, and the 34 left give 2 inner and 10 single
        // pieces.
        const int nOuter = n / u2;
        const int nInner = (n % u2) / u1;
        const int nRest = (n % u2) % u1;
        // A penalty is added per unit, not per carton. Check times of 1, 3 and 8 for levels 0, 1
        // and 2 make the 130 pieces above take 2*3 + 10*1 + 2*8 = 32.
        fTime += static_cast<float>(nInner) * LevelCheckTime(*pProduct, 1, bAddPenalty) +
                 static_cast<float>(nRest) * LevelCheckTime(*pProduct, 0, bAddPenalty) +
                 static_cast<float>(nOuter) * LevelCheckTime(*pProduct, 2, bAddPenalty);
    }
    return fTime;
}

// Makes new cartons and takes none off the pallet, which only sets the limit. Cartons are appended
// to aCartons; those made before a shortage are still in it when false comes back.
bool CProductMasterDB::CreateCartonsForOrder(CGLElement* pPallet, const std::string& strFileID,
                                             const std::string& strListID,
                                             std::vector<CGLElement*>& aCartons, int nDepth) const
{
    const CObList* pLines = FindOrderLines(*this, pPallet, strFileID, strListID, nDepth);
    if (pLines == nullptr)
        return false;
    for (const CObject* pObject : *pLines)
    {
        const auto& line = *static_cast<const COrderData*>(pObject);
        int nLeft = line.m_nQuantity;
        const int nUnit = GetUnitCount(line.m_strProductID, line.m_nStyle);
        // Skips lines that order nothing and products that are not found (unit count 0). It also
        // keeps the loop below from running with a step of 0, which would never end.
        if (nLeft <= 0 || nUnit <= 0)
            continue;
        int nAvailable = CountOnPallet(pPallet, line.m_strProductID, line.m_strProductIDExt);
        while (nLeft > 0)
        {
            // The last carton may be part full: 50 pieces at 24 to a carton give 24, 24 and 2.
            const int nTake = std::min(nLeft, nUnit);
            if (nAvailable != -1 && nAvailable < nTake)
            {
                ShowMessageBox(IDS_QUANTITY_INVALID);
                return false;
            }
            // CreateBoxOfCarton returns a CGLBoxOfCarton or null, so the static cast holds.
            auto* pCarton = static_cast<CGLBoxOfCarton*>(CreateBoxOfCarton(line.m_strProductID));
            if (pCarton == nullptr)
                break;
            pCarton->SetKeyText(line.m_strProductIDExt);
            StampCarton(*pCarton, line);
            pCarton->SetQuantity(nTake);
            if (nAvailable != -1) // a pallet without a limit keeps none
                nAvailable -= nTake;
            nLeft -= nTake;
            aCartons.push_back(pCarton);
        }
    }
    return true;
}

// Hands on cartons the pallet itself gives up, where CreateCartonsForOrder makes new ones. A
// pallet that is not a CGLPalletOfBara becomes null in the cast and is treated like a missing
// order list. After a shortage, cartons already taken stay in aCartons and are not put back.
bool CProductMasterDB::TakeCartonsForOrder(CGLElement* pPallet, const std::string& strFileID,
                                           const std::string& strListID,
                                           std::vector<CGLElement*>& aCartons, int nDepth) const
{
    auto* pBara = dynamic_cast<CGLPalletOfBara*>(pPallet);
    const CObList* pLines = FindOrderLines(*this, pBara, strFileID, strListID, nDepth);
    if (pLines == nullptr)
        return false;
    for (const CObject* pObject : *pLines)
    {
        const auto& line = *static_cast<const COrderData*>(pObject);
        int nLeft = line.m_nQuantity;
        const int nUnit = GetUnitCount(line.m_strProductID, line.m_nStyle);
        if (nLeft <= 0 || nUnit <= 0)
            continue;
        while (nLeft > 0)
        {
            const int nTake = std::min(nLeft, nUnit);
            // Asked anew in each round, since the carton taken before may change the answer. With
            // -1 the take is tried anyway; any other number below nTake counts as a shortage and
            // nothing is taken.
            const int nAvailable = pBara->GetFirstCartonQuantity(line.m_strProductID);
            int nTaken = 0;
            CGLElement* pTaken =
                nAvailable != -1 && nAvailable < nTake
                    ? nullptr
                    : pBara->TakeCartonOfUnit(line.m_strProductID, line.m_nStyle, nTake, nTaken);
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pTaken);
            // The pallet may give nothing even where it counted enough: stop as for a short
            // pallet rather than hand on a missing carton.
            if (pCarton == nullptr)
            {
                ShowMessageBox(IDS_QUANTITY_INVALID);
                return false;
            }
            StampCarton(*pCarton, line);
            nLeft -= nTake;
            aCartons.push_back(pCarton);
        }
    }
    return true;
}

std::string CProductMasterDB::ExportProductMasterCsv(const std::string& strModelCode,
                                                     const std::string& strNow) const
{
    std::string strOut =
        "SOK_COD,SHN_COD,SHN_MEI,NNS_COD,SHNBRI_COD,SHNBRI_MEI,NSG_KBN,NSG_COD,NSG_MEI,SETSHN_COD,"
        "KKK_COD,IPN_CAP,SHN_DPH,SHN_WDH,SHN_HGT,SKI_SRY,KPO_SRY,KPOBAL_SRY,UNT_KBN,KKN_KBN,"
        "WET_TNI,CAP_TNI,KPO_CAP,IPN_WET,HJNPLT_COD,IRI_SRY,IRO_COD,IRO_MEI,SIZ_COD,ISM_COD,"
        "SOKSYU_KBN,SHNKNR_KBN,UNTSYU_KBN,UNT_COD,PLTKSI_FLG,UNTMAX_SRY,SHN_BKO,TRK_DAT,KSN_DAT\n";
    // The map puts the rows in name order, whatever order m_Products is walked in. It only borrows
    // the product pointers.
    std::map<std::string, const CProductMaster*> sorted;
    for (const auto& [strName, pObject] : m_Products)
        sorted.emplace(strName, static_cast<const CProductMaster*>(pObject));
    // The 33 commas leave columns 6 to 37 empty, so strNow lands in TRK_DAT and KSN_DAT, columns
    // 38 and 39. A column added to the header must be added here too.
    for (const auto& [strName, pProduct] : sorted)
        strOut += CsvField(strModelCode) + "," + CsvField(strName) + "," + CsvField(strName) +
                  ",荷主," + CsvField(CategoryOf(*pProduct)) + std::string(33, ',') +
                  CsvField(strNow) + "," + CsvField(strNow) + "\n";
    return strOut;
}

std::string CProductMasterDB::ExportCategoryMasterCsv(const std::string& strModelCode,
                                                      const std::string& strNow) const
{
    std::string strOut =
        "SOK_COD,SHNBRI_COD,SHNBRI_MEI,UNTNYKMAX_SRY,UNTSYKMAX_SRY,TRK_DAT,KSN_DAT\n";
    // A set, so a category shared by several products gives one row, and the rows come out sorted.
    std::set<std::string> categories;
    for (const auto& [strName, pObject] : m_Products)
        categories.insert(CategoryOf(*static_cast<const CProductMaster*>(pObject)));
    // Seven fields for the seven headings: the category serves as code and as name, and the two
    // maximum columns stay empty.
    for (const std::string& strCategory : categories)
        strOut += CsvField(strModelCode) + "," + CsvField(strCategory) + "," +
                  CsvField(strCategory) + ",,," + CsvField(strNow) + "," + CsvField(strNow) + "\n";
    return strOut;
}
