// The shooter: coding loads for the chute sorter from the order tables, its record, properties,
// type defaults and drawing, and the decision-point numbering of its control links.
#include "control/shipping/GLShooter.h"

#include "control/shipping/HomeNo.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "document/DocumentRecord.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/SizeColorDefaults.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLShooter, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    SHOOTER_V1 = 1,        // batch state, telegram fields, spare list, homes
    SHOOTER_V2_PLACED = 2, // + placed flag
    SHOOTER_V3_SIWAKE = 3, // + GetSiwakeCode
    SHOOTER_V4_HOMES2 = 4, // + second home list
    SHOOTER_V5_LOOK = 5,   // the default size and colour changed
    SHOOTER_V6_LINK = 6,   // + batch file, host address
    SHOOTER_V7_TABLES = 7, // + results and the three order tables
    SHOOTER_VERSION = SHOOTER_V7_TABLES,
};

const char* const SHOOTER_SECTION = "Shooter Controller";
const char* const CONTROL1 = "ControlConnect1";
const std::string kNotFound = "9999";
const std::string kSorterTable = "SORTER_TABLE";
const std::string kProductTable = "PRODUCT_TABLE";
constexpr int HOME_COUNT = 39;
constexpr int CODES_PER_HOME = 15;

template <class T> T* FindIn(const CMapStringToOb& map, const std::string& strKey)
{
    CObject* const* pp = map.Find(strKey);
    return pp != nullptr ? dynamic_cast<T*>(*pp) : nullptr;
}

template <class T> T* FindOrAdd(CMapStringToOb& map, const std::string& strKey)
{
    if (T* p = FindIn<T>(map, strKey))
        return p;
    auto* p = new T;
    if (CObject* const* ppOld = map.Find(strKey))
        DeleteObjectTree(*ppOld); // a damaged file put another kind of object here
    map.SetAt(strKey, p);
    return p;
}

std::string Trim(const std::string& str)
{
    const auto nFirst = str.find_first_not_of(" \t\r\n");
    if (nFirst == std::string::npos)
        return {};
    return str.substr(nFirst, str.find_last_not_of(" \t\r\n") - nFirst + 1);
}

std::string g_strSettingsPath;
} // namespace

// ---- Host-link settings ----

std::string SShooterLinkSettings::DefaultPath()
{
    return qpath::GetProgramFolder() + "/shooterlink.ini";
}

void SShooterLinkSettings::Read(const std::string& strPath)
{
    const char* const S = "HostLink";
    m_strOwnID = GetProfileString(strPath, S, "OwnID", m_strOwnID);
    m_strHostID = GetProfileString(strPath, S, "HostID", m_strHostID);
    m_strFtpUser = GetProfileString(strPath, S, "FtpUser", m_strFtpUser);
    m_strFtpPassword = GetProfileString(strPath, S, "FtpPassword", m_strFtpPassword);
    m_strHostAddress = Trim(GetProfileString(strPath, S, "HostAddress", m_strHostAddress));
    m_strScriptFolder = Trim(GetProfileString(strPath, S, "ScriptFolder", m_strScriptFolder));
    m_strAssignmentFolder =
        Trim(GetProfileString(strPath, S, "AssignmentFolder", m_strAssignmentFolder));
}

void CGLShooter::SetSettingsPath(const std::string& strPath)
{
    g_strSettingsPath = strPath;
}

SShooterLinkSettings CGLShooter::LoadSettings()
{
    SShooterLinkSettings settings;
    settings.Read(g_strSettingsPath.empty() ? SShooterLinkSettings::DefaultPath()
                                            : g_strSettingsPath);
    return settings;
}

// ---- Life ----

CGLShooter::CGLShooter()
{
    CGLShooter::InitializeElement();
}

CGLShooter::~CGLShooter()
{
    ClearTables();
    DeleteHomeList(m_listHomeNo);
    if (m_pDocument != nullptr && !m_pDocument->IsClosing() && m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLShooter::InitializeElement()
{
    CGLElement::InitializeElement();
    SetSize(0.3f, 0.3f, 0.2f);
    SetColor1(0.6f, 0.6f, 0.1f);
    m_nVersion = SHOOTER_VERSION;
    ClearTables();
    DeleteHomeList(m_listHomeNo);
    BuildHomeNumbers();
    // No built-in host: the upload script names only the host of the link settings.
    m_strHostAddress.clear();
    m_nSiwakeCode = 0;
    m_strBatchFile = "SHOOTER.BAT";
    LoadTypeDefaults(this);
}

void CGLShooter::GetCreatedNames(std::vector<std::string>& names)
{
    CGLElement::GetCreatedNames(names);
    m_bPlaced = 1;
}

int CGLShooter::ResetForRun()
{
    ReapBatchFiles();
    ClearTables();
    BuildHomeNumbers();
    return 1;
}

void CGLShooter::BuildHomeNumbers()
{
    m_listHomeNo.reserve(m_listHomeNo.size() + HOME_COUNT);
    for (int n = 1; n <= HOME_COUNT; ++n)
    {
        auto* pHome = new CHomeNoInfo;
        pHome->m_strHomeNo = qtext::Format("%02d", n);
        for (int i = 0; i < CODES_PER_HOME; ++i)
            pHome->m_listCodes.push_back(new CHomeNo("0000"));
        m_listHomeNo.push_back(pHome);
    }
}

void CGLShooter::ClearTables()
{
    DeleteHomeList(m_listHomeNo);
    DeleteHomeList(m_listHomeNo2);
    DeleteObListObjects(m_listSpare);
    DeleteMapObjectTrees(m_mapResults);
    DeleteMapObjectTrees(m_mapSorterTable);
    DeleteMapObjectTrees(m_mapProductTable);
    DeleteMapObjectTrees(m_mapSorterGroups);
}

void CGLShooter::Trace(const std::string& strText, int nKind)
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, 1, nKind, this);
}

// ---- Archive ----

void CGLShooter::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A newer record is refused: fields it adds would be read as the spare and home lists.
    const int nVer = ar.SerializeVersion(SHOOTER_VERSION, "CGLShooter");
    ar.Field(m_bBatchActive);
    ar.Field(m_timeBatchStart);
    ar.Field(m_strTelegramField4);
    ar.Field(m_strStationNo);
    ar.Field(m_strTelegramField3);
    ar.Field(nVer, SHOOTER_V2_PLACED, m_bPlaced);
    ar.Field(nVer, SHOOTER_V3_SIWAKE, m_nSiwakeCode);
    if (ar.IsLoading())
    {
        // A stored list replaces what the element holds: appending would grow the lists with
        // every load and save of the model.
        DeleteHomeList(m_listHomeNo2);
        DeleteHomeList(m_listHomeNo);
        DeleteObListObjects(m_listSpare);
    }
    if (nVer >= SHOOTER_V4_HOMES2)
        SerializeHomeList(ar, m_listHomeNo2);
    ar.Field(nVer, SHOOTER_V6_LINK, m_strBatchFile);
    ar.Field(nVer, SHOOTER_V6_LINK, m_strHostAddress);
    if (nVer >= SHOOTER_V7_TABLES)
    {
        if (ar.IsLoading())
        {
            // The stored tables replace the ones the element was made with.
            DeleteMapObjectTrees(m_mapResults);
            DeleteMapObjectTrees(m_mapSorterTable);
            DeleteMapObjectTrees(m_mapProductTable);
            DeleteMapObjectTrees(m_mapSorterGroups);
        }
        SerializeOwnedMap(ar, m_mapResults);
        SerializeOwnedMap(ar, m_mapSorterTable);
        SerializeOwnedMap(ar, m_mapProductTable);
        SerializeOwnedMap(ar, m_mapSorterGroups);
    }
    if (ar.IsStoring())
        m_listSpare.Serialize(ar);
    else
        SerializeOwnedObList(ar, m_listSpare);
    SerializeHomeList(ar, m_listHomeNo);
    if (ar.IsLoading())
    {
        // Older shooters were drawn as a unit cube in yellow: they take today's look.
        if (nVer < SHOOTER_V5_LOOK)
        {
            if (m_fLength == 1.0f && m_fWidth == 1.0f && m_fHeight == 1.0f)
                SetSize(0.3f, 0.3f, 0.2f);
            if (m_fColor1R == 1.0f && m_fColor1G == 1.0f && m_fColor1B == 0.0f)
                SetColor1(0.6f, 0.6f, 0.1f);
        }
        if (ar.m_pElementDocument != nullptr)
            m_pDocument = ar.m_pElementDocument;
    }
    m_nVersion = SHOOTER_VERSION;
}

// ---- Properties and type defaults ----

void CGLShooter::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    for (const char* psz : {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B"})
        RemovePropertyByName(list, psz);
    using C = CGLShooter;
    AddStringProperty(list, "BarCode", &C::GetBarCodeText, &C::SetBarCodeText);
    AddStringProperty(list, "DestinationElementName", &C::GetDestinationElementName,
                      &C::SetDestinationElementName);
    AddIntProperty(list, "GetSiwakeCode", &C::GetSiwakeCode, &C::SetSiwakeCode);
}

void CGLShooter::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Color2", "Color3"})
        RemovePropertyByName(list, psz);
}

void CGLShooter::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSizeAndColorDefaults(bWrite, SHOOTER_SECTION, this, 1);
}

// ---- Order tables ----

int CGLShooter::GetBatchNo(const std::string& strOrderFileID)
{
    auto* pDB = DocumentRecordOf<COrderFileDB>(this, &CDocumentRecord::m_pOrderFileDB);
    COrderInfo* pInfo = pDB != nullptr ? pDB->FindOrderInfo(strOrderFileID) : nullptr;
    // Callers name an order by its file's key or by its general ID: both find the record.
    if (pInfo == nullptr && pDB != nullptr)
        pInfo = pDB->FindOrderInfoByID(strOrderFileID);
    if (pInfo == nullptr)
    {
        // An order file nobody loaded: the tables stay as they are.
        Trace(qtext::Format("order file %s is not loaded", strOrderFileID.c_str()), 7);
        return 0;
    }
    const std::string strOrder = pInfo->m_strID;
    for (CObject* pObject : pInfo->GetSectionList(COrderInfo::Sorter))
    {
        const auto* pSection = dynamic_cast<const COrderSection*>(pObject);
        if (pSection == nullptr)
            continue;
        for (const std::string& strList : pSection->m_ListIDs)
        {
            const bool bSorter = strList == kSorterTable;
            if (!bSorter && strList != kProductTable)
                continue;
            const CObList* pLines = pSection->FindOrderList(strList);
            if (pLines == nullptr)
                continue;
            for (CObject* pLineObject : *pLines)
            {
                const auto* pLine = dynamic_cast<const COrderData*>(pLineObject);
                if (pLine == nullptr)
                    continue;
                if (bSorter)
                {
                    AddSorterRow(strOrder, pLine->m_strBarCode, pLine->m_strDestination,
                                 pLine->m_strOption);
                    AddSorterGroupRow(strOrder, pLine->m_strBarCode, pLine->m_strDestination,
                                      pLine->m_strOption);
                }
                else
                    AddProductRow(strOrder, pLine->m_strBarCode, pLine->m_strProductID,
                                  pLine->m_nQuantity);
            }
        }
    }
    return -1;
}

void CGLShooter::AddSorterRow(const std::string& strOrder, const std::string& strBarCode,
                              const std::string& strDestination, const std::string& strOption)
{
    auto* pCodes = FindOrAdd<CMapStringToOb>(m_mapSorterTable, strOrder);
    if (auto* pRow = FindIn<CStringArray>(*pCodes, strBarCode))
    {
        if (pRow->m_aTexts.size() < 2 || pRow->m_aTexts[0] != strDestination ||
            pRow->m_aTexts[1] != strOption)
            ShowMessageBox(qtext::Format(LoadResourceString(506).c_str(), strBarCode.c_str()));
        return;
    }
    auto* pRow = FindOrAdd<CStringArray>(*pCodes, strBarCode);
    pRow->m_aTexts = {strDestination, strOption};
}

void CGLShooter::AddSorterGroupRow(const std::string& strOrder, const std::string& strBarCode,
                                   const std::string& strDestination, const std::string& strOption)
{
    auto* pByDestination = FindOrAdd<CMapStringToOb>(m_mapSorterGroups, strOrder);
    auto* pByOption = FindOrAdd<CMapStringToOb>(*pByDestination, strDestination);
    auto* pGroup = FindOrAdd<CStringList>(*pByOption, strOption);
    if (std::find(pGroup->m_aTexts.begin(), pGroup->m_aTexts.end(), strBarCode) ==
        pGroup->m_aTexts.end())
        pGroup->m_aTexts.push_back(strBarCode);
}

void CGLShooter::AddProductRow(const std::string& strOrder, const std::string& strBarCode,
                               const std::string& strProduct, int nQuantity)
{
    auto* pByCode = FindOrAdd<CMapStringToOb>(m_mapProductTable, strOrder);
    auto* pByProduct = FindOrAdd<CMapStringToOb>(*pByCode, strBarCode);
    auto* pPair = FindIn<CWordArray>(*pByProduct, strProduct);
    const auto nAdd = static_cast<std::uint16_t>(std::clamp(nQuantity, 0, 65535));
    if (pPair != nullptr && pPair->m_aValues.size() >= 2)
    {
        pPair->m_aValues[0] =
            static_cast<std::uint16_t>(std::min(65535, pPair->m_aValues[0] + nAdd));
        return;
    }
    pPair = FindOrAdd<CWordArray>(*pByProduct, strProduct);
    pPair->m_aValues = {nAdd, 0};
}

bool CGLShooter::FindSorterRow(const std::string& strOrder, const std::string& strBarCode,
                               const std::string*& pDestination, const std::string*& pOption) const
{
    auto take = [&](const CMapStringToOb& codes)
    {
        const auto* pRow = FindIn<CStringArray>(codes, strBarCode);
        if (pRow == nullptr || pRow->m_aTexts.size() < 2)
            return false;
        pDestination = &pRow->m_aTexts[0];
        pOption = &pRow->m_aTexts[1];
        return true;
    };
    if (!strOrder.empty())
    {
        const auto* pCodes = FindIn<CMapStringToOb>(m_mapSorterTable, strOrder);
        return pCodes != nullptr && take(*pCodes);
    }
    for (const auto& [strKey, pObject] : m_mapSorterTable)
        if (const auto* pCodes = dynamic_cast<const CMapStringToOb*>(pObject))
            if (take(*pCodes))
                return true;
    return false;
}

const std::string& CGLShooter::BranchCodeOfChute(const std::string& strChute)
{
    // Made once: coding a load builds no text.
    static const std::array<std::string, 30> kCodes = []
    {
        std::array<std::string, 30> codes;
        codes[0] = "0";
        for (int n = 1; n < 30; ++n)
            codes[static_cast<std::size_t>(n)] =
                std::string(static_cast<std::size_t>(n - 1), '0') + "1";
        return codes;
    }();
    const int n = std::atoi(strChute.c_str());
    return kCodes[n >= 1 && n <= 29 ? static_cast<std::size_t>(n) : 0];
}

bool CGLShooter::IsOrderComplete(CGLElement* pLoad, const std::string& strOrder,
                                 const std::string& strBarCode, std::vector<int>& undo)
{
    undo.clear();
    const auto* pByCode = FindIn<CMapStringToOb>(m_mapProductTable, strOrder);
    const auto* pByProduct =
        pByCode != nullptr ? FindIn<CMapStringToOb>(*pByCode, strBarCode) : nullptr;
    if (pByProduct == nullptr)
        return false;
    bool bComplete = false;
    int nIndex = 0;
    for (const auto& [strProduct, pObject] : *pByProduct)
    {
        auto* pPair = dynamic_cast<CWordArray*>(pObject);
        if (pPair == nullptr || pPair->m_aValues.size() < 2)
        {
            ++nIndex;
            continue;
        }
        // Only the products the load carries are counted and can complete the barcode; its own
        // counts decide, whether or not the product master knows the product.
        const int nHave = pLoad->CountItems(strProduct, std::string());
        if (nHave <= 0)
        {
            ++nIndex;
            continue;
        }
        const int nDone = std::min(65535, pPair->m_aValues[1] + nHave);
        undo.push_back(nIndex);
        undo.push_back(nDone - pPair->m_aValues[1]);
        pPair->m_aValues[1] = static_cast<std::uint16_t>(nDone);
        if (nDone >= pPair->m_aValues[0])
        {
            bool bAll = true;
            for (const auto& [strOther, pOther] : *pByProduct)
            {
                const auto* pOtherPair = dynamic_cast<const CWordArray*>(pOther);
                if (pOtherPair != nullptr && pOtherPair->m_aValues.size() >= 2 &&
                    pOtherPair->m_aValues[1] < pOtherPair->m_aValues[0])
                    bAll = false;
            }
            bComplete = bComplete || bAll;
        }
        ++nIndex;
    }
    return bComplete;
}

bool CGLShooter::TakeFromGroup(const std::string& strOrder, const std::string& strDestination,
                               const std::string& strOption, const std::string& strBarCode,
                               bool& bTaken)
{
    bTaken = false;
    auto* pByDestination = FindIn<CMapStringToOb>(m_mapSorterGroups, strOrder);
    auto* pByOption = pByDestination != nullptr
                          ? FindIn<CMapStringToOb>(*pByDestination, strDestination)
                          : nullptr;
    auto* pGroup = pByOption != nullptr ? FindIn<CStringList>(*pByOption, strOption) : nullptr;
    if (pGroup == nullptr)
        return false;
    const auto it = std::find(pGroup->m_aTexts.begin(), pGroup->m_aTexts.end(), strBarCode);
    if (it == pGroup->m_aTexts.end())
        return false;
    pGroup->m_aTexts.erase(it);
    bTaken = true;
    if (!pGroup->m_aTexts.empty())
        return false;
    delete pGroup;
    pByOption->RemoveKey(strOption);
    return true;
}

void CGLShooter::PutBackIntoGroup(const std::string& strOrder, const std::string& strDestination,
                                  const std::string& strOption, const std::string& strBarCode)
{
    AddSorterGroupRow(strOrder, strBarCode, strDestination, strOption);
}

int CGLShooter::AddBox(CGLElement* pLoad)
{
    if (m_pNextDevice == nullptr || pLoad == nullptr)
        return 0;
    const std::string strOrder = pLoad->GetBatchID();
    const std::string& strBarCode = pLoad->m_strBarCode;
    const std::string* pChute = &kNotFound;
    const std::string* pOption = &kNotFound;
    FindSorterRow(strOrder, strBarCode, pChute, pOption);

    std::vector<int>& undo = m_aUndoScratch;
    const bool bComplete = IsOrderComplete(pLoad, strOrder, strBarCode, undo);
    bool bGroupDone = false, bTaken = false;
    const int bHadMark = pLoad->IsLoadMark2();
    if (bComplete && TakeFromGroup(strOrder, *pChute, *pOption, strBarCode, bTaken))
    {
        bGroupDone = true;
        pLoad->SetLoadMark2(1);
    }
    // The load may have taken its group's last barcode: keep the codes for an undo.
    const std::string strChute = bComplete ? *pChute : std::string();
    const std::string strOption = bComplete ? *pOption : std::string();
    pLoad->SetBranchCode(BranchCodeOfChute(bComplete ? strChute : *pChute));
    pLoad->SetShiwakeCode(bComplete ? strOption : *pOption);

    const int nResult = m_pNextDevice->AddBox(pLoad);
    if (nResult == 0 && !undo.empty())
    {
        // Refused: the load comes again and counts then, not twice.
        const auto* pByCode = FindIn<CMapStringToOb>(m_mapProductTable, strOrder);
        const auto* pByProduct =
            pByCode != nullptr ? FindIn<CMapStringToOb>(*pByCode, strBarCode) : nullptr;
        if (pByProduct != nullptr)
        {
            int nIndex = 0;
            std::size_t k = 0;
            for (const auto& [strProduct, pObject] : *pByProduct)
            {
                if (k + 1 < undo.size() && undo[k] == nIndex)
                {
                    if (auto* pPair = CachedCast<CWordArray>(pObject))
                        pPair->m_aValues[1] =
                            static_cast<std::uint16_t>(pPair->m_aValues[1] - undo[k + 1]);
                    k += 2;
                }
                ++nIndex;
            }
        }
        // Only a barcode this offer took goes back: one taken by an earlier load stays out, so
        // its group cannot end a second time.
        if (bGroupDone)
            pLoad->SetLoadMark2(bHadMark);
        if (bTaken)
            PutBackIntoGroup(strOrder, strChute, strOption, strBarCode);
    }
    return nResult;
}

float CGLShooter::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    return m_pNextDevice != nullptr ? m_pNextDevice->GetFreeRoom(this, pLoad) : 0.0f;
}

float CGLShooter::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    return m_pNextDevice != nullptr ? m_pNextDevice->PeekFreeRoom(this) : 0.0f;
}

// ---- Control links ----

void CGLShooter::NumberDecisionPoints()
{
    int nCounter = 0;
    CConnectionPos pos = FindConnection(this, CONTROL1);
    while (pos)
    {
        CGLElement* p = GetNextConnection(CONTROL1, pos);
        if (auto* pPoint = dynamic_cast<CGLDecisionPointConveyer*>(p))
        {
            pPoint->m_nOldRuleMode = 3;
            pPoint->SetStationNumber(nCounter);
            if (dynamic_cast<CGLDecisionPointConveyer3*>(p) != nullptr)
            {
                pPoint->m_nStationNumber2 = nCounter + 1;
                ++nCounter;
            }
        }
        ++nCounter;
    }
}

void CGLShooter::RemoveControlConnections()
{
    DetachConnectionsNamed(this, CONTROL1);
}

// ---- Drawing ----

void CGLShooter::ShowContextMenu()
{
    TrackElementMenu(5, 432, this);
}

void CGLShooter::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // An invisible shooter is drawn only for picking.
    GLint nRenderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &nRenderMode);
    if (bShape && (m_bVisible || nRenderMode == GL_SELECT))
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // The drawing frame has its height along y.
        DrawBoxOnBase(0.4 * m_fLength, m_fHeight, 0.4 * m_fWidth, 1);
        glTranslatef(0.0f, 0.4f * m_fHeight, 0.0f);
        DrawBoxOnBase(m_fLength, 0.2 * m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}
