/*
 * Takes in stock lines by command, loads them into the linked devices and answers questions about
 * where loads lie. StartSetZaiko opens a temporary file, each SetZaikoDate adds a line, and
 * EndSetZaiko closes it and marks a load as pending; the load itself runs later, after a step or
 * before a redraw while the run is stopped. The file handle, the two file names and the pending
 * flag carry the state between these calls. The location services keep no state: they walk the
 * linked devices through ForEachTarget, whose callback returns true to stop and false to go on.
 * The rest covers the record, the profile defaults, the properties and the drawing.
 */
#include "devices/storage/GLStockPalletManager.h"

#include "devices/cranes/GLCrane.h"
#include "devices/loads/LoadShapes.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/StockPalletInfo.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/LinkInfo.h"
#include "elements/MessageValues.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLStockPalletManager, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Each value marks the record version in which its fields first appear. A new field needs a new
// value, SPM_VERSION moved up to it, and a Field call after the existing ones in Serialize.
enum : int
{
    SPM_V1 = 1,        // data file, pallet size, area kubun
    SPM_V2_FIT = 2,    // + pallet fitted to the cell
    SPM_V3_SWITCH = 3, // + the three stock switches
    SPM_V4_COLORS = 4, // + unit colours
    SPM_V5_ANGLE = 5,  // + pallet angle
    SPM_VERSION = SPM_V5_ANGLE,
};
const char* const STOCK_PALLET_MANAGER_SECTION = "Stock Pallet Manager";

// Negative, infinite and not-a-number sizes become 1.0, while 0 is kept: -0.5 gives 1.0 and 0
// gives 0.
float ValidSize(float f)
{
    return std::isfinite(f) && f >= 0.0f ? f : 1.0f;
}
} // namespace

CGLStockPalletManager::CGLStockPalletManager()
{
    CGLStockPalletManager::InitializeElement();
}

CGLStockPalletManager::~CGLStockPalletManager()
{
    // This removes only a transfer that was never ended. After EndSetZaiko the handle is null, so
    // a finished file is left on disk.
    CloseTempFile(true);
}

void CGLStockPalletManager::InitializeElement()
{
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    m_fHeight = 1.0f;
    SetColor1(0.8f, 0.8f, 0.0f);
    SetColor2(0.5f, 1.0f, 0.0f);
    LoadTypeDefaults(this);
}

CGLElement* CGLStockPalletManager::Create()
{
    ShowMessageBox("Create() not implemented!", MB_OK);
    return nullptr;
}

// Without a document the text is dropped silently, so the manager can be used before it is
// attached to one.
void CGLStockPalletManager::Trace(const std::string& strText, int nKind)
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, 1, nKind, this);
}

// ---- Archive ----

void CGLStockPalletManager::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(SPM_VERSION, "CGLStockPalletManager");
    // The fields of version 1 are in every record and are read without a version test; the later
    // ones keep their present value when the record is older than they are.
    ar.Field(m_strDataFileName);
    ar.Field(m_fPalletHeight);
    ar.Field(m_fPalletLength);
    ar.Field(m_fPalletWidth);
    ar.Field(m_nAreaKubun);
    ar.Field(nVer, SPM_V2_FIT, m_bFitPalletToCell);
    ar.Field(nVer, SPM_V3_SWITCH, m_nPalletVisibleSwitch);
    ar.Field(nVer, SPM_V3_SWITCH, m_nMissingProductSwitch);
    ar.Field(nVer, SPM_V3_SWITCH, m_nVirtualStockSwitch);
    // Nine numbers in a fixed order: red, green and blue of the outer, then the inner, then the
    // loose colour. Reordering the list would swap the colours of stored records.
    for (float* pColor : {m_aOuterColor, m_aInnerColor, m_aLooseColor})
        for (int i = 0; i < 3; ++i)
            ar.Field(nVer, SPM_V4_COLORS, pColor[i]);
    ar.Field(nVer, SPM_V5_ANGLE, m_fPalletAngle);
    m_nVersion = SPM_VERSION;
    // A damaged record's negative or not-a-number pallet size would build every pallet inside
    // out: it is mended to 1.0 as a profile's is.
    if (ar.IsLoading())
        ValidatePalletSize();
}

// The array sizes in the signature are not enforced by the language, so each argument must really
// point to three values.
void CGLStockPalletManager::SetUnitColors(const float aOuter[3], const float aInner[3],
                                          const float aLoose[3])
{
    for (int i = 0; i < 3; ++i)
    {
        m_aOuterColor[i] = aOuter[i];
        m_aInnerColor[i] = aInner[i];
        m_aLooseColor[i] = aLoose[i];
    }
}

// ---- Settings ----

void CGLStockPalletManager::ValidatePalletSize()
{
    // Loading a record and reading a profile both end here, so the two sources obey the same rule
    // for sizes.
    m_fPalletHeight = ValidSize(m_fPalletHeight);
    m_fPalletLength = ValidSize(m_fPalletLength);
    m_fPalletWidth = ValidSize(m_fPalletWidth);
}

float CGLStockPalletManager::ParseFloat(const std::string& str)
{
    return static_cast<float>(ProfileTextToNumber(str));
}

std::string CGLStockPalletManager::FormatFloat(float f)
{
    return FormatProfileNumber(f);
}

void CGLStockPalletManager::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    using M = CGLStockPalletManager;
    // GetDataFileName is overloaded, and the cast picks the version that returns a string; without
    // it the member pointer would be ambiguous.
    AddStringProperty(list, "DataFileName", static_cast<std::string (M::*)()>(&M::GetDataFileName),
                      &M::SetDataFileName);
    AddLengthProperty(list, "PalletLength", &M::GetPalletLength, &M::SetPalletLength);
    AddLengthProperty(list, "PalletHeight", &M::GetPalletHeight, &M::SetPalletHeight);
    AddLengthProperty(list, "PalletWidth", &M::GetPalletWidth, &M::SetPalletWidth);
    AddIntProperty(list, "AreaKubun", &M::GetAreaKubun, &M::SetAreaKubun);
}

void CGLStockPalletManager::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // The names must be removed after the standard list is built, as they are looked up among its
    // entries.
    for (const char* psz : {"Speed", "BarCode", "Color3", "Form"})
        RemovePropertyByName(list, psz);
    using M = CGLStockPalletManager;
    // The reference is to the group's own child list, so the three sizes land inside "Pallet" and
    // their short names do not clash with the element's own sizes.
    CPropertyList& pallet = AddPropertyGroup(list, "Pallet")->GetChildren();
    AddLengthProperty(pallet, "Height", &M::GetPalletHeight, &M::SetPalletHeight);
    AddLengthProperty(pallet, "Length", &M::GetPalletLength, &M::SetPalletLength);
    AddLengthProperty(pallet, "Width", &M::GetPalletWidth, &M::SetPalletWidth);
}

// ReadProfile uses the same keys; a key changed in one method only would lose the stored value.
void CGLStockPalletManager::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileFloat(strSection, strFile, "PalletLength", m_fPalletLength);
    WriteProfileFloat(strSection, strFile, "PalletHeight", m_fPalletHeight);
    WriteProfileFloat(strSection, strFile, "PalletWidth", m_fPalletWidth);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
}

void CGLStockPalletManager::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using E = CGLElement;
    using M = CGLStockPalletManager;
    SyncProfileFloat(strSection, strFile, "Length", this, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", this, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", this, &E::GetWidth, &E::SetWidth);
    SyncProfileFloat(strSection, strFile, "PalletLength", this, &M::GetPalletLength,
                     &M::SetPalletLength);
    SyncProfileFloat(strSection, strFile, "PalletHeight", this, &M::GetPalletHeight,
                     &M::SetPalletHeight);
    SyncProfileFloat(strSection, strFile, "PalletWidth", this, &M::GetPalletWidth,
                     &M::SetPalletWidth);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    // The sizes come from a file that can be edited by hand, so they are mended after the last
    // setter has run: a PalletLength of -2 ends up as 1.0.
    ValidatePalletSize();
}

void CGLStockPalletManager::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, STOCK_PALLET_MANAGER_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

// ---- Drawing ----

void CGLStockPalletManager::ShowContextMenu()
{
    TrackElementMenu(9, 455, nullptr);
}

void CGLStockPalletManager::Draw(CQoremuView* pView) const
{
    // Drawing only shows the manager: the load the SetZaiko commands prepared runs after the
    // step (AfterStepUpdate), or before the frame while the run is stopped, so a run without
    // views loads the same stock.
    // Hidden, it draws nothing at all, its axes marker neither, unless the view shows hidden
    // elements; then it shows as a visible one. The pick pass draws it always, so a hidden
    // manager can still be picked.
    if (!IsVisible() && !IsShowingHiddenElements(pView) && !IsSelectRendering())
        return;
    // The placement changes the current matrix, so it is enclosed in a push and pop; an exit
    // between the two would shift whatever is drawn next.
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    // The common part reports through bShape whether the element's own body is to be drawn, and
    // the box below depends on it.
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        // The id is the selection name of the box, which lets a pick be traced back to this
        // element. OpenGL ignores the call outside selection mode.
        glLoadName(static_cast<GLuint>(m_nId));
        ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}

// ---- Commands ----

void CGLStockPalletManager::CloseTempFile(bool bRemove)
{
    // An open handle is the sign of a running transfer; without one nothing happens, and a second
    // call does no harm.
    if (m_pTempFile != nullptr)
    {
        std::fclose(m_pTempFile);
        m_pTempFile = nullptr;
        // The file is removed only after it is closed, and the name is cleared last because the
        // removal needs it.
        if (bRemove && !m_strTempFileName.empty())
            ::unlink(m_strTempFileName.c_str());
        m_strTempFileName.clear();
    }
}

// Takes over the message. The three known commands send no answer from here.
void CGLStockPalletManager::ExecuteCommand(CMessage* pRaw)
{
    if (pRaw == nullptr)
        return;
    // The pointer frees the message on each return. Only the unknown command releases it, handing
    // it on to SendErrorAnswer; the command text is a copy and so outlives that hand-over.
    std::unique_ptr<CMessage> pMessage(pRaw);
    const std::string strCommand = pMessage->GetCommand();
    if (strCommand == "StartSetZaiko")
    {
        // A start during an unfinished transfer discards the lines received so far together with
        // their file.
        CloseTempFile(true);
        // A private file (0600, unpredictable name) in the temporary folder: other users can
        // neither read the stock lines nor put a file of their own in its place.
        const char* pszTmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkstemp replaces the six X characters in
        // place, so the string must be writable and afterwards holds the real file name.
        std::string strTemplate =
            std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/sipXXXXXX";
        const int fd = ::mkstemp(strTemplate.data());
        // On success the stream owns the descriptor and fclose closes both.
        m_pTempFile = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
        if (m_pTempFile == nullptr)
        {
            // If only fdopen failed, the descriptor still belongs to this method and the file
            // already exists, so both are cleaned up here.
            if (fd >= 0)
            {
                ::close(fd);
                ::unlink(strTemplate.c_str());
            }
            m_strTempFileName.clear();
            Trace(LogTextNotSpecifiedOnly(), 5);
            return;
        }
        m_strTempFileName = strTemplate;
        // A finished load that has not run yet is dropped in favour of the new transfer. A start
        // that failed returned above and leaves it pending.
        m_bLoadPending = 0;
    }
    else if (strCommand == "SetZaikoDate")
    {
        // Lines that arrive outside a started transfer are ignored without an answer.
        if (m_pTempFile != nullptr)
        {
            // The text is written by length, one line per command, with the line end added here.
            const std::string strLine = pMessage->GetStringParam("SetZaiko");
            std::fwrite(strLine.data(), 1, strLine.size(), m_pTempFile);
            std::fputc('\n', m_pTempFile);
        }
    }
    else if (strCommand == "EndSetZaiko")
    {
        if (m_pTempFile != nullptr)
        {
            // Closing flushes the buffered lines, which must be on disk before the load reads the
            // file by name.
            std::fclose(m_pTempFile);
            m_pTempFile = nullptr;
            // The name moves from the temporary to the data file member, so the file now counts as
            // input and CloseTempFile no longer removes it.
            m_strDataFileName = m_strTempFileName;
            m_bLoadPending = 1;
            m_strTempFileName.clear();
        }
    }
    else
        SendErrorAnswer(pMessage.release(), strCommand, "Unknown Command", m_strName,
                        GetNeighbourMap());
}

// Shares the flag with BeforeStoppedRedraw: whichever is called first runs the load and clears it,
// so a transfer is loaded once.
void CGLStockPalletManager::AfterStepUpdate(float /*fDt*/)
{
    if (m_bLoadPending != 0)
        RunPendingLoad();
}

void CGLStockPalletManager::BeforeStoppedRedraw()
{
    if (m_bLoadPending != 0)
        RunPendingLoad();
}

void CGLStockPalletManager::RunPendingLoad()
{
    // Cleared before the attempt, so a file that cannot be read is not tried again after each
    // step.
    m_bLoadPending = 0;
    // The file stays on disk: a line that failed to read can still be looked at there.
    if (!LoadRecords())
        return;
    FillAllTargets(false);
    // Reached only after a successful read; a failed one keeps the name, which still tells where
    // the file is.
    m_strDataFileName.clear();
}

// ---- Location services ----

CGLElement* CGLStockPalletManager::FindStorageWithCell(const std::string& strArea, int nBank,
                                                       int nBay, int nLevel)
{
    // The first match in link order wins, and null means that none fits. The area must be equal,
    // so an empty area finds only devices whose own area is empty.
    CGLElement* pFound = nullptr;
    ForEachTarget(
        [&](CGLElement* p)
        {
            if (p->GetJobArea() != strArea || !p->IsValidCell(nBank, nBay, nLevel))
                return false;
            pFound = p;
            return true;
        });
    return pFound;
}

// An empty area means any stock here. The arguments change only on success: with "" given and the
// first free cell in a stock of area "A", the caller gets "A" and that cell's address.
CGLStock* CGLStockPalletManager::FindStockWithEmptyCell(std::string& strArea, int& nBank, int& nBay,
                                                        int& nLevel, int nMode)
{
    CGLStock* pFound = nullptr;
    ForEachTarget(
        [&](CGLElement* p)
        {
            auto* pStock = dynamic_cast<CGLStock*>(p);
            if (pStock == nullptr || (!strArea.empty() && pStock->GetJobArea() != strArea))
                return false;
            // The search works on copies, so a stock that finds nothing cannot spoil the start
            // values for the next one or for the caller.
            int nFoundBank = nBank, nFoundBay = nBay, nFoundLevel = nLevel;
            if (!pStock->FindEmptyCellInRacks(&nFoundBank, &nFoundBay, &nFoundLevel, nMode))
                return false;
            nBank = nFoundBank;
            nBay = nFoundBay;
            nLevel = nFoundLevel;
            if (strArea.empty())
                strArea = pStock->GetJobArea();
            pFound = pStock;
            return true;
        });
    return pFound;
}

bool CGLStockPalletManager::CancelStockReservation(const std::string& strArea, int nBank, int nBay,
                                                   int nLevel)
{
    bool bReleased = false;
    ForEachTarget(
        [&](CGLElement* p)
        {
            auto* pStock = dynamic_cast<CGLStock*>(p);
            // The walk goes on when a stock of the right area holds no such reservation, since
            // several stocks can share an area.
            bReleased = pStock != nullptr && pStock->GetJobArea() == strArea &&
                        pStock->ReleaseReservationAt(nBank, nBay, nLevel);
            return bReleased;
        });
    return bReleased;
}

bool CGLStockPalletManager::FindProductLocation(const std::string& strProduct,
                                                const std::string& strExtension, int nCount,
                                                std::string& strLocation)
{
    // Cleared first so that a product that is not found does not leave an earlier location in the
    // caller's string.
    strLocation.clear();
    return GetLocationName(strProduct, strExtension, nCount, strLocation);
}

// Appends in link order without clearing the list, so the caller decides whether to start with an
// empty one.
void CGLStockPalletManager::CollectConnectedStocks(std::vector<CGLStock*>& list)
{
    ForEachTarget(
        [&](CGLElement* p)
        {
            if (auto* pStock = dynamic_cast<CGLStock*>(p))
                list.push_back(pStock);
            return false;
        });
}

bool CGLStockPalletManager::GetLocationText(CGLElement* pLoad, std::string& strOut)
{
    bool bFound = false;
    // The assignment is intended: it keeps the answer for the return value and, when true, stops
    // the walk at the first device that knows the load.
    ForEachTarget([&](CGLElement* p) { return bFound = p->GetLocationText(pLoad, strOut); });
    return bFound;
}

bool CGLStockPalletManager::GetLocationName(const std::string& strProduct,
                                            const std::string& strKind, int nNeed,
                                            std::string& strOut)
{
    bool bFound = false;
    ForEachTarget([&](CGLElement* p)
                  { return bFound = p->GetLocationName(strProduct, strKind, nNeed, strOut); });
    return bFound;
}

void CGLStockPalletManager::ExportLocationMaster(std::string& strOut, int nMode,
                                                 const std::string& strWarehouseCode,
                                                 const std::string& strStamp)
{
    // Stocks and cranes write through this function and track systems straight into the string, so
    // all lines end up in strOut in link order. It refers to the caller's string and must not be
    // kept beyond this call.
    const auto write = [&strOut](const std::string& strLine) { strOut += strLine; };
    ForEachTarget(
        [&](CGLElement* p)
        {
            // Stocks and tracks get the mode unchanged, while a crane knows only two: mode 1 stays
            // 1 and any other, such as 2, becomes 0.
            if (auto* pStock = dynamic_cast<CGLStock*>(p))
                pStock->ExportLocationMaster(m_strName, write, nMode, strWarehouseCode, strStamp);
            else if (auto* pCrane = dynamic_cast<CGLCrane*>(p))
                pCrane->WriteLocationLines(m_strName, write, nMode == 1 ? 1 : 0, strWarehouseCode,
                                           strStamp);
            else if (auto* pTrack = dynamic_cast<CGLLinearTrackSystem*>(p))
                pTrack->WriteLocationLines(m_strName, strOut, nMode, strStamp);
            return false;
        });
}

bool CGLStockPalletManager::CollectInventoryRows(std::vector<std::vector<std::string>>& rows)
{
    // Every stock, crane and linear track system is asked; true when any of them answered true.
    // A rack linked on its own is no device of the inventory (its stock answers for it).
    bool bAny = false;
    ForEachTarget(
        [&](CGLElement* p)
        {
            // The call stands before the || on purpose: the other way round, the first true answer
            // would keep later devices from adding their rows.
            if (auto* pStock = dynamic_cast<CGLStock*>(p))
                bAny = pStock->CollectLoadRecords(rows) || bAny;
            else if (auto* pCrane = dynamic_cast<CGLCrane*>(p))
                bAny = pCrane->CollectLoadRecords(rows) || bAny;
            else if (auto* pTrack = dynamic_cast<CGLLinearTrackSystem*>(p))
                bAny = pTrack->CollectLoadRecords(rows) || bAny;
            return false;
        });
    return bAny;
}

bool FindStockPalletLocation(CGLElement* pElement, const std::string& strManager,
                             const std::string& strBarCode, std::string& strOut)
{
    strOut.clear();
    CElementDocServices* pDoc = pElement != nullptr ? pElement->m_pDocument : nullptr;
    // A null element, a missing document, an unknown name and a name that belongs to another kind
    // of element all end as a null manager, and so as false with an empty result.
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(
        pDoc != nullptr ? pDoc->FindElementByName(strManager) : nullptr);
    if (pManager == nullptr)
        return false;
    // The devices answer for the load whose bar code matches: a key load carries the text.
    CGLElement key;
    // The key exists only for this query and lives on the stack, so it must not be stored by the
    // devices that compare with it.
    key.m_strBarCode = strBarCode;
    return pManager->GetLocationText(&key, strOut);
}
