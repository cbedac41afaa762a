// The master-data exports: summary, product, destination, category, device and location masters,
// each written to a file the user chooses.
#include "devices/MasterDataExports.h"

#include "data/DataRecords.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/ElementRegistryServices.h"
#include "elements/ElementUnits.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <fstream>
#include <functional>

#include "platform/Safeguards.h"

namespace
{
// The device kinds, tested in this order; the first match gives the code. A class that is not
// registered matches nothing, so its kind is simply absent.
struct SDeviceKind
{
    const char* m_pszClass;
    const char* m_pszCode;
};
const SDeviceKind kDeviceKinds[] = {
    {"CGLCrane", "01"},     {"CGLLinearTrackSystem", "03"}, {"CGLQUVSorterController", "05"},
    {"CGLCarrousel", "06"}, {"CGLMovableStock", "07"},      {"CGLElevator", "08"},
    {"CGLElevator2", "08"}, {"CGLTraverser2", "08"},        {"CGLShooter", "09"},
    {"CGLKarioki", "12"},
};
// Terminals and pack stations are stations of the kind "12" family that are no devices.
const char* const kNotDevices[] = {"CGLQUVTerminal", "CGLQUVPackStation"};

const char* DeviceKindOf(const CGLElement* p)
{
    for (const SDeviceKind& kind : kDeviceKinds)
        if (IsKindOfClassName(p, kind.m_pszClass))
        {
            if (std::string(kind.m_pszCode) == "12")
                for (const char* pszOther : kNotDevices)
                    if (IsKindOfClassName(p, pszOther))
                        return nullptr;
            return kind.m_pszCode;
        }
    return nullptr;
}

bool WriteTextFile(const std::string& strPath, const std::string& strText)
{
    // Code page 932, as the warehouse system reads its other files; a text it cannot hold (the
    // summary's headings) makes the file UTF-8 with a byte-order mark instead, so nothing is lost.
    const std::string strBytes = EncodeFileText(strText);
    std::ofstream file(qpath::ToNativePath(strPath), std::ios::binary | std::ios::trunc);
    if (file)
        file.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
    file.close();
    if (!file.fail())
        return true;
    ShowMessageBox(qtext::Format("The file %s cannot be written.", strPath.c_str()));
    return false;
}

template <class T> T* RecordOf(CQoremuDoc& doc, std::unique_ptr<CObject> CDocumentRecord::*pMember)
{
    return dynamic_cast<T*>((doc.GetRecord().*pMember).get());
}

// Asks for the file (its default name), then writes what the table gives; Cancel writes nothing.
void ExportToFile(CQoremuDoc& doc, const char* pszFileName,
                  const std::function<std::string(const std::string&)>& table)
{
    std::string strPath;
    if (!doc.ChooseSaveFile("txt", pszFileName, "txt file (*.txt)|*.txt|All Files (*.*)|*.*||",
                            strPath))
        return;
    // One time stamp, taken before the first record, for every line of the file.
    WriteTextFile(strPath, table(FormatNowText()));
}

void ExportSummary(CQoremuDoc& doc)
{
    ExportToFile(doc, "Summary.csv",
                 [&doc](const std::string&)
                 {
                     auto* pOrders = RecordOf<COrderFileDB>(doc, &CDocumentRecord::m_pOrderFileDB);
                     return pOrders != nullptr ? pOrders->ExportSummaryCsv() : std::string();
                 });
}

void ExportProductMaster(CQoremuDoc& doc)
{
    ExportToFile(doc, "ProductMaster.csv",
                 [&doc](const std::string& strNow)
                 {
                     auto* pProducts =
                         RecordOf<CProductMasterDB>(doc, &CDocumentRecord::m_pProductMasterDB);
                     static const CProductMasterDB none;
                     return (pProducts != nullptr ? *pProducts : none)
                         .ExportProductMasterCsv(doc.GetModelCode(), strNow);
                 });
}

void ExportCategoryMaster(CQoremuDoc& doc)
{
    ExportToFile(doc, "CategoryMaster.csv",
                 [&doc](const std::string& strNow)
                 {
                     auto* pProducts =
                         RecordOf<CProductMasterDB>(doc, &CDocumentRecord::m_pProductMasterDB);
                     static const CProductMasterDB none;
                     return (pProducts != nullptr ? *pProducts : none)
                         .ExportCategoryMasterCsv(doc.GetModelCode(), strNow);
                 });
}

void ExportDestMaster(CQoremuDoc& doc)
{
    ExportToFile(doc, "DestMaster.csv",
                 [&doc](const std::string& strNow)
                 {
                     auto* pOrders = RecordOf<COrderFileDB>(doc, &CDocumentRecord::m_pOrderFileDB);
                     static const COrderFileDB none;
                     return (pOrders != nullptr ? *pOrders : none)
                         .ExportDestMasterCsv(doc.GetModelName(), strNow);
                 });
}

void ExportDeviceMasterCommand(CQoremuDoc& doc)
{
    ExportToFile(doc, "DeviceMaster.csv",
                 [&doc](const std::string& strNow) { return ExportDeviceMaster(doc, strNow); });
}

void ExportLocationCsv(CQoremuDoc& doc)
{
    ExportToFile(doc, "locationMaster.csv",
                 [&doc](const std::string& strNow)
                 { return ExportLocationMaster(doc, true, strNow); });
}

void ExportLocationText(CQoremuDoc& doc)
{
    ExportToFile(doc, "locationMaster.txt",
                 [&doc](const std::string& strNow)
                 { return ExportLocationMaster(doc, false, strNow); });
}
} // namespace

std::string ExportDeviceMaster(CQoremuDoc& doc, const std::string& strNow)
{
    std::string strOut = "SOK_COD,DVC_COD,DVC_KBN,DVC_MEI,SUBDVC_MEI,DVCCOD_MEI,BNKFRM_FLG,"
                         "BNKTOX_FLG,BNKFRM_NUM,BNKTOX_NUM,LOC_CAP,TRK_DAT,KSN_DAT\n";
    const std::string strModel = doc.GetModelCode();
    int nNumber = 0;
    for (CGLElement* p : doc.GetElements())
        if (const char* pszKind = DeviceKindOf(p))
            strOut += qtext::Format("%s,%04d,%s,%s,%s,%s,,,,,,%s,%s\n", strModel.c_str(), ++nNumber,
                                    pszKind, p->m_strName.c_str(), p->m_strName.c_str(),
                                    p->m_strName.c_str(), strNow.c_str(), strNow.c_str());
    return strOut;
}

std::string ExportLocationMaster(CQoremuDoc& doc, bool bCsv, const std::string& strNow)
{
    std::string strOut;
    if (bCsv)
        strOut = "SOK_COD,LOC_COD,DVC_MEI,ARA_MEI,LOC_SBT,PKGSYO_FLG,HOJSYO_FLG,SWKSYO_FLG,"
                 "KROSYO_FLG,NYKSYO_FLG,TRK_DAT,KSN_DAT\n";
    const std::string strModel = doc.GetModelCode();
    // Each manager writes the cells of the devices it serves.
    for (CGLElement* pElement : doc.GetElements())
        if (auto* pManager = dynamic_cast<CGLStockPalletManager*>(pElement))
            pManager->ExportLocationMaster(strOut, bCsv ? 1 : 0, strModel, strNow);
    return strOut;
}

void RegisterMasterDataExports()
{
    RegisterSelectionCommand(33761, &ExportSummary);
    RegisterSelectionCommand(33766, &ExportProductMaster);
    RegisterSelectionCommand(33767, &ExportDestMaster);
    RegisterSelectionCommand(33768, &ExportCategoryMaster);
    RegisterSelectionCommand(33769, &ExportDeviceMasterCommand);
    RegisterSelectionCommand(33770, &ExportLocationCsv);
    RegisterSelectionCommand(33691, &ExportLocationText);
}
