/*
 * Loads a simulation definition into a document and starts its orders. The settings are first
 * gathered in COrderScheduler's members while the data files fill the databases of the document's
 * record: product masters, then order and option files, then ship schedules. Only when all of that
 * has succeeded does Apply write the settings to the document, reset it if wanted, and pass the
 * sections of each order file to the devices they name. A failure on the way therefore leaves the
 * settings unapplied, though databases may already have been emptied or partly filled.
 */
#include "data/SimulationDefinition.h"

#include "control/GLOrderScheduler.h"
#include "control/sorter/GLQUVSorterController.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "platform/Archive.h"
#include "platform/DateTimeText.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/XmlDocument.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(COrderScheduler, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterSimulationDefinitionClasses(CRuntimeRegistry& reg)
{
    reg.Add<COrderScheduler>();
}

namespace
{
constexpr unsigned IDS_FILE_UNREADABLE = 556;
constexpr unsigned IDS_NO_MASTER_DEVICE = 598;
constexpr unsigned IDS_NO_DEVICE = 599;
constexpr unsigned IDS_BAD_START_TIME = 600;
constexpr unsigned IDS_BAD_REPORT_TYPE = 603;

// A negative step (or no number) becomes the short step, a long one the longest; 0, which a text
// that is no number gives, stays 0 as the timing bar allows it.
constexpr double NEGATIVE_STEP_TIME = 0.1; // s
constexpr double MAX_STEP_TIME = 10.0;     // s

// Null when the record's member is empty or holds an object of another class, so callers test the
// result. The record keeps the ownership.
template <class T> T* RecordOf(CQoremuDoc& doc, std::unique_ptr<CObject> CDocumentRecord::*pMember)
{
    return dynamic_cast<T*>((doc.GetRecord().*pMember).get());
}

// Messages of the definition's devices and dates: batch runs go on without them.
void ShowQuiet(CQoremuDoc* pDoc, const std::string& strText)
{
    ShowElementMessage(pDoc, strText);
}

// The resource text is a format string that takes strArgument as its one text argument.
void ShowQuiet(CQoremuDoc* pDoc, unsigned nId, const std::string& strArgument)
{
    ShowElementMessage(pDoc, qtext::Format(LoadResourceString(nId).c_str(), strArgument.c_str()));
}

// A data file's path: a relative one is taken from the definition's folder, the folder a batch
// run makes current and the one the file dialog left current, whatever the program's own is.
std::string DataFilePath(const std::string& strPath, const std::string& strDefinition)
{
    // A path that cannot be made absolute is passed on as written, so that reading it, not this
    // function, decides about success.
    std::string strAbsolute;
    if (!qpath::MakeAbsolute(qpath::ToNativePath(strPath), strDefinition, strAbsolute))
        return strPath;
    return strAbsolute;
}

// The "file" elements; false after 588 when there are none.
bool FileElements(const CXmlElement& root, std::vector<CXmlElement>& aFiles)
{
    aFiles = root.GetElementsByTagName("file");
    return !aFiles.empty() || ReportMissingXmlElement("file");
}

// A file element's type (lower-cased) and path; false after 589 when one is missing.
bool FileTypeAndPath(const CXmlElement& file, std::string& strType, std::string& strPath)
{
    if (!GetXmlAttribute(file, "type", strType))
        return ReportMissingXmlAttribute("type");
    if (!GetXmlAttribute(file, "path", strPath))
        return ReportMissingXmlAttribute("path");
    // Lower-cased so that "Order" and "ORDER" match the names the callers compare with; the path
    // keeps its case.
    strType = qtext::ToLower(strType);
    return true;
}

// Files by Time: each position takes the earliest of those after it.
void SortByTime(CObList& files)
{
    // Swapping can reverse files of equal time: 9:00 (a), 9:00 (b), 8:00 becomes 8:00, 9:00 (b),
    // 9:00 (a). The entries are cast unchecked, so the list must hold COrderInfo objects and no
    // nulls.
    std::vector<CObject*>& a = files.m_aObjects;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = i + 1; j < a.size(); ++j)
            if (static_cast<COrderInfo*>(a[j])->m_Time < static_cast<COrderInfo*>(a[i])->m_Time)
                std::swap(a[i], a[j]);
}

// Hands the section's file to the order scheduler its master names. bReport: show 598 for a
// missing master; bReportEmpty: also for an empty name.
void ScheduleSection(CQoremuDoc& doc, const COrderInfo& file, const COrderSection& section,
                     bool bReport, bool bReportEmpty)
{
    // An unknown name and an element of another class both give null here and are treated alike.
    // Nothing runs at once: the scheduler gets the file's time, path and ID together with the sub
    // device.
    const std::string& strMaster = section.m_strOrderMasterDevice;
    if (auto* pScheduler = dynamic_cast<CGLOrderScheduler*>(doc.FindElement(strMaster)))
    {
        pScheduler->AddOrder(file.m_Time, false, file.m_strFilePath, section.m_strOrderSubDevice,
                             file.m_strID);
        return;
    }
    // With bReport set and bReportEmpty not, a section without a master is skipped silently while
    // one with an unknown master is reported. The section is left out in either case and the
    // caller goes on.
    if (bReport && (bReportEmpty || !strMaster.empty()))
        ShowQuiet(&doc, IDS_NO_MASTER_DEVICE, strMaster);
}

// Walks one kind's list in its stored order and skips null entries, so the callbacks may take the
// section by reference.
template <typename F> void ForEachSection(COrderInfo& file, int nKind, F&& f)
{
    for (CObject* p : file.GetSectionList(nKind))
        if (p != nullptr)
            f(*static_cast<COrderSection*>(p));
}
} // namespace

// The order of the fields is the archive's format and must stay as it is: first the three report
// switches, then the settings, and the reports' counts and ratios in a loop of their own. The
// document is not among them, so an object read back has none and refuses to read a definition.
void COrderScheduler::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "COrderScheduler"); // never looked at
    ar.Field(m_ArrivalReport.m_bOn);
    ar.Field(m_InventoryReport.m_bOn);
    ar.Field(m_ShipmentReport.m_bOn);
    ar.Field(m_bDoReset);
    ar.Field(m_bStepTimeGiven);
    ar.Field(m_bStartTimeGiven);
    ar.Field(m_dStepTime);
    ar.Field(m_StartTime);
    for (SReport* p : {&m_ArrivalReport, &m_InventoryReport, &m_ShipmentReport})
    {
        ar.Field(p->m_nCount);
        ar.Field(p->m_nRatio);
    }
    ar.Field(m_strModelCode);
    ar.Field(m_strSimCode);
    ar.Field(m_strUserName);
}

bool COrderScheduler::ReadSimulationMaster(const std::string& strPath)
{
    if (strPath.empty())
        return false;
    CXmlDocument document;
    if (!LoadXmlDocument(strPath, document))
        return false;
    return ReadSimulationMasterDocument(document, strPath);
}

// Goes over the "file" elements three times, once for each stage of loading, so the order in which
// the definition lists them does not matter: a master named last is still read before the first
// order file.
bool COrderScheduler::ReadSimulationMasterDocument(const CXmlDocument& document,
                                                   const std::string& strPath)
{
    if (m_pDocument == nullptr)
        return false;
    CQoremuDoc& doc = *m_pDocument;
    auto* pOrders = RecordOf<COrderFileDB>(doc, &CDocumentRecord::m_pOrderFileDB);
    auto* pMaster = RecordOf<CProductMasterDB>(doc, &CDocumentRecord::m_pProductMasterDB);
    auto* pShips = RecordOf<CTrackInfoDB>(doc, &CDocumentRecord::m_pTrackInfoDB);
    const CXmlElement root = document.GetRoot();
    // Another root is refused before anything changes: the definition may be the wrong file.
    if (!CheckXmlElementName(root, "SimulationMasterInfo"))
    {
        ShowMessageBox(594);
        return false;
    }
    // Emptied before the settings are read, so a definition that fails on a bad setting leaves no
    // orders behind.
    if (pOrders != nullptr)
        pOrders->Clear();

    // Run settings; a later "initialize" overrides an earlier one.
    for (const CXmlElement& init : root.GetElementsByTagName("initialize"))
    {
        std::string strValue;
        if (GetXmlAttribute(init, "time", strValue))
        {
            // No time stands for the document's own start, to the whole second.
            if (strValue.empty() || strValue == "null")
                strValue = doc.GetStartDate().Format("%m/%d/%Y %H:%M:%S");
            CDateTime time;
            // Both tests are needed: the text must have the fixed format, and the result must be a
            // valid date.
            if (!ReadFixedDateTime(qtext::Trimmed(strValue), time) ||
                time.GetStatus() != CDateTime::valid)
            {
                ShowQuiet(&doc, LoadResourceString(IDS_BAD_START_TIME));
                return false;
            }
            // The time is kept here until Apply sets it as the start date. It also serves as the
            // ship time of trucks that give none, so it must be read before the ship schedules.
            m_StartTime = time;
            m_bStartTimeGiven = 1;
        }
        if (GetXmlAttribute(init, "steptime", strValue))
        {
            const double dStep = qtext::Atof(strValue);
            // The negated test also catches a value that is not a number, which fails every
            // comparison. -2 becomes 0.1, 0 stays 0, 0.5 stays 0.5 and 25 becomes 10.
            m_dStepTime = !(dStep >= 0.0) ? NEGATIVE_STEP_TIME : std::min(dStep, MAX_STEP_TIME);
            m_bStepTimeGiven = 1;
        }
        // The reset is on by default and just "none", in any case of letters, turns it off;
        // another value leaves the flag as it is.
        if (GetXmlAttribute(init, "reset", strValue) && qtext::ToLower(strValue) == "none")
            m_bDoReset = 0;
        GetXmlAttribute(init, "user_name", m_strUserName);
        GetXmlAttribute(init, "sim_code", m_strSimCode);
        GetXmlAttribute(init, "model_code", m_strModelCode);
    }

    for (const CXmlElement& report : root.GetElementsByTagName("report"))
    {
        // All three attributes are required, and the report is switched on after they have been
        // read. A second report of the same type replaces the count and ratio of the first.
        std::string strType, strCount, strRatio;
        if (!GetXmlAttribute(report, "type", strType))
            return ReportMissingXmlAttribute("type");
        if (!GetXmlAttribute(report, "count", strCount))
            return ReportMissingXmlAttribute("count");
        if (!GetXmlAttribute(report, "ratio", strRatio))
            return ReportMissingXmlAttribute("ratio");
        strType = qtext::ToLower(strType);
        SReport* pReport = strType == "shipment"    ? &m_ShipmentReport
                           : strType == "arrival"   ? &m_ArrivalReport
                           : strType == "inventory" ? &m_InventoryReport
                                                    : nullptr;
        if (pReport == nullptr)
        {
            ShowQuiet(&doc, LoadResourceString(IDS_BAD_REPORT_TYPE));
            return false;
        }
        pReport->m_nCount = qtext::Atoi(strCount);
        pReport->m_nRatio = qtext::Atoi(strRatio);
        pReport->m_bOn = 1;
    }

    std::vector<CXmlElement> aFiles;
    if (!FileElements(root, aFiles))
        return false;
    std::string strType, strFile;
    if (pMaster != nullptr)
        pMaster->Clear();
    for (const CXmlElement& file : aFiles)
    {
        if (!FileTypeAndPath(file, strType, strFile))
            return false;
        // A definition that names a master file fails when the record has no product master
        // database; without such a file the missing database does no harm here.
        if (strType == "master" &&
            (pMaster == nullptr || !pMaster->ReadProductMasterFile(DataFilePath(strFile, strPath))))
            return false;
    }
    if (pOrders != nullptr)
        pOrders->Clear();
    for (const CXmlElement& file : aFiles)
    {
        if (!FileTypeAndPath(file, strType, strFile))
            return false;
        const std::string strAbsolute = DataFilePath(strFile, strPath);
        // Unlike an option file, an order file that cannot be read ends the whole definition.
        if (strType == "order" && (pOrders == nullptr || !pOrders->ReadOrderFile(strAbsolute)))
        {
            ShowQuiet(&doc, IDS_FILE_UNREADABLE, strAbsolute);
            return false;
        }
        if (strType == "option" && pOrders != nullptr)
            pOrders->ReadOrderFile(strAbsolute); // an option file that fails is left out
    }
    // Emptied once before the pass, not for each file: reading adds to the list, so several ship
    // schedules are merged in ship-time order.
    if (pShips != nullptr)
        pShips->ClearSchedules();
    for (const CXmlElement& file : aFiles)
    {
        if (!FileTypeAndPath(file, strType, strFile))
            return false;
        const std::string strAbsolute = DataFilePath(strFile, strPath);
        if (strType == "ship_schedule" &&
            (pShips == nullptr || !pShips->ReadShipScheduleFile(strAbsolute, m_StartTime)))
        {
            ShowQuiet(&doc, IDS_FILE_UNREADABLE, strAbsolute);
            return false;
        }
    }

    // Apply walks the order files by purpose, so this has to come after the last order file is
    // read and before Apply.
    if (pOrders != nullptr)
        pOrders->ClassifyByPurpose();
    Apply();
    return true;
}

// Needs a document, which ReadSimulationMasterDocument has checked. The settings go in first, then
// the reset, and the stock and orders last, so that the reset runs before anything is handed to
// the devices.
void COrderScheduler::Apply()
{
    CQoremuDoc& doc = *m_pDocument;
    // Values the definition did not give are left as the document has them; for the names and
    // codes an empty text means not given.
    if (m_bStartTimeGiven)
        doc.SetStartDate(m_StartTime);
    if (m_bStepTimeGiven)
        doc.SetFixedStep(m_dStepTime);
    if (!m_strUserName.empty())
        doc.SetModelName(m_strUserName);
    if (!m_strSimCode.empty())
        doc.SetModelCodeText(m_strSimCode);
    if (!m_strModelCode.empty())
        doc.SetModelCode(m_strModelCode);
    if (m_bDoReset)
    {
        // The definition's own reset keeps the data it has just loaded.
        doc.SetKeepDatabases(1);
        doc.OnSimulationReset();
        doc.SetKeepDatabases(0);
    }
    // The position in this array is the channel number: 0 arrival, 1 shipment, 2 inventory. It
    // differs from the order in which Serialize writes the reports.
    const SReport* aReports[3] = {&m_ArrivalReport, &m_ShipmentReport, &m_InventoryReport};
    for (int nKind = 0; nKind < 3; ++nKind)
        if (aReports[nKind]->m_bOn)
            doc.SetProgressChannel(nKind, aReports[nKind]->m_nCount, aReports[nKind]->m_nRatio);

    // Without an order database the settings above still hold; there are just no sections to hand
    // out.
    auto* pOrders = RecordOf<COrderFileDB>(doc, &CDocumentRecord::m_pOrderFileDB);
    if (pOrders == nullptr)
        return;
    // The initial stock is placed before any order is scheduled.
    for (CObject* p : pOrders->m_InitializeFiles)
        ApplyInitialStock(*static_cast<COrderInfo*>(p));
    // Sorted in place, so the schedulers receive the files' orders with the earliest first.
    SortByTime(pOrders->m_ArrivalFiles);
    for (CObject* p : pOrders->m_ArrivalFiles)
        ApplyArrival(*static_cast<COrderInfo*>(p));
    SortByTime(pOrders->m_ShipmentFiles);
    for (CObject* p : pOrders->m_ShipmentFiles)
        ApplyShipment(*static_cast<COrderInfo*>(p));
    SortByTime(pOrders->m_InventoryFiles);
    for (CObject* p : pOrders->m_InventoryFiles)
        ApplyInventory(*static_cast<COrderInfo*>(p));
    for (CObject* p : pOrders->m_OptionFiles)
        ApplyOption(*static_cast<COrderInfo*>(p));
}

void COrderScheduler::ApplyInitialStock(COrderInfo& file)
{
    CQoremuDoc& doc = *m_pDocument;
    // One progress step per stock line; the dialog's bar counts in 16 bits.
    int nLines = 0;
    // Counted in a pass of its own because the progress window needs the total when it opens. Two
    // IDs with lists of 3 and 2 lines give 5 steps; an ID without a list adds none.
    ForEachSection(file, COrderInfo::Initialize,
                   [&](const COrderSection& section)
                   {
                       for (const std::string& strID : section.m_ListIDs)
                           if (const CObList* pList = section.FindOrderList(strID))
                               nLines += static_cast<int>(pList->GetCount());
                   });
    const qpath::SPathParts parts = qpath::SplitPath(file.m_strFilePath);
    // The window belongs to this call and goes when it returns; the managers are lent the pointer
    // to advance it.
    std::unique_ptr<CProgressWindow> pProgress =
        doc.OpenProgress(LoadResourceString(846),
                         qtext::Format(LoadResourceString(847).c_str(), parts.m_strTitle.c_str(),
                                       parts.m_strExt.c_str()),
                         static_cast<std::uint16_t>(nLines));
    ForEachSection(file, COrderInfo::Initialize,
                   [&](const COrderSection& section)
                   {
                       // Stock is applied at once and not queued by time. A section whose device
                       // is missing or of another class is reported, and the next section is still
                       // applied.
                       if (auto* pManager = dynamic_cast<CGLStockPalletManager*>(
                               doc.FindElement(section.m_strOrderMasterDevice)))
                           pManager->ApplyInitializeSection(section, pProgress.get());
                       else
                           ShowQuiet(&doc, IDS_NO_DEVICE, section.m_strOrderMasterDevice);
                   });
}

// Schedules kind by kind, so the sections of one kind reach the schedulers before those of the
// next. Repeats are not filtered, and a missing master is reported even when its name is empty.
void COrderScheduler::ApplyArrival(COrderInfo& file)
{
    for (int nKind : {COrderInfo::DeviceInOrder, COrderInfo::DeviceOutOrder, COrderInfo::Option,
                      COrderInfo::Arrival, COrderInfo::Sorter, COrderInfo::Quv})
        ForEachSection(file, nKind,
                       [&](const COrderSection& section)
                       { ScheduleSection(*m_pDocument, file, section, true, true); });
}

void COrderScheduler::ApplyShipment(COrderInfo& file)
{
    // Initialize sections are scheduled without the filter on sub devices that the kinds below go
    // through.
    ForEachSection(file, COrderInfo::Initialize,
                   [&](const COrderSection& section)
                   { ScheduleSection(*m_pDocument, file, section, true, true); });
    for (int nKind : {COrderInfo::ManOutOrder, COrderInfo::DeviceOutOrder, COrderInfo::Picking,
                      COrderInfo::AWH, COrderInfo::Option, COrderInfo::DeviceGenerate,
                      COrderInfo::Quv, COrderInfo::Sorter, COrderInfo::Replenish})
    {
        // Within a kind only the first section of each sub device is scheduled.
        std::set<std::string> seen;
        // The set is new for each kind, so a sub device may be scheduled once for Picking and once
        // more for AWH. The name is entered before the master is looked up: a first section with
        // an unknown master still keeps later ones of that sub device out.
        ForEachSection(file, nKind,
                       [&](const COrderSection& section)
                       {
                           if (seen.insert(section.m_strOrderSubDevice).second)
                               ScheduleSection(*m_pDocument, file, section, true, false);
                       });
    }
}

// A master that is not found is passed over without a message here, whether its name is empty or
// not.
void COrderScheduler::ApplyInventory(COrderInfo& file)
{
    ForEachSection(file, COrderInfo::ManOutOrder,
                   [&](const COrderSection& section)
                   { ScheduleSection(*m_pDocument, file, section, false, false); });
}

// Option sections are applied at once and get no time, which is why Apply does not sort the option
// files.
void COrderScheduler::ApplyOption(COrderInfo& file)
{
    CQoremuDoc& doc = *m_pDocument;
    ForEachSection(file, COrderInfo::Option,
                   [&](const COrderSection& section)
                   {
                       if (auto* pController = dynamic_cast<CGLQUVSorterController*>(
                               doc.FindElement(section.m_strOrderMasterDevice)))
                           pController->ApplyOrderSection(section.m_strOrderSubDevice, section);
                       else if (!section.m_strOrderMasterDevice.empty())
                           ShowQuiet(&doc, IDS_NO_MASTER_DEVICE, section.m_strOrderMasterDevice);
                   });
}

// The scheduler lives for this call alone; what remains of the definition is what it wrote into
// the document and its databases.
bool ReadSimulationMasterInto(CQoremuDoc& doc, const std::string& strPath)
{
    COrderScheduler definition(&doc);
    return definition.ReadSimulationMaster(strPath);
}
