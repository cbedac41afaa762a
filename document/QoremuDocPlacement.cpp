// Creation commands: arming a placement, carrying it out at the clicked point, and the commands
// that act at once.
#include "document/CreationTable.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "document/ViewHost.h"
#include "elements/BASEWork.h"
#include "elements/GL3DSGraphic.h"
#include "elements/SharedFunctions.h"
#include "kernel/Message.h"
#include "platform/Messages.h"

#include <algorithm>
#include <map>

namespace
{
enum
{
    IDS_DEVICE_NOT_IN_THIS_VERSION = 463,
    IDS_DEVICE_NOT_SUPPORTED = 12104,
};

std::map<unsigned, CQoremuDoc::PlaceCallback>& PlacementCallbacks()
{
    static std::map<unsigned, CQoremuDoc::PlaceCallback> callbacks;
    return callbacks;
}

std::map<unsigned, SelectionCommand>& SelectionCommands()
{
    static std::map<unsigned, SelectionCommand> commands;
    return commands;
}

// Commands that arm a placement whose click only disarms it.
constexpr unsigned kPlaceNothing[] = {32991, 33153, 33187, 33321, 33689, 33693, 33694, 33703};
constexpr unsigned kUnsupported[] = {32907, 33656};
constexpr unsigned kNotInThisVersion = 33626;
constexpr unsigned kImportMesh = 33019;
constexpr unsigned kAddTray = 33218;

bool Contains(std::span<const unsigned> ids, unsigned n)
{
    return std::find(ids.begin(), ids.end(), n) != ids.end();
}

// The diagonal offset of the next imported mesh: 0.1, 0.2, ... 1.9, then 0.1 again.
float g_fImportOffset = 0.1f;
} // namespace

namespace
{
// Offers a new tray to the selected element (33218); nothing without a selection.
void AddTrayToSelection(CQoremuDoc& doc)
{
    CGLElement* pParent = doc.GetSelectedElement();
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find("CGLTray");
    if (pParent == nullptr || pClass == nullptr)
        return;
    std::string strName;
    const int nId = doc.NewElementName("Tray_", strName);
    CGLElement* p = CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, strName, nId, &doc);
    if (p == nullptr)
        return;
    p->SetParentDevice(pParent);
    p->SetSpeed(pParent->GetSpeed()); // a tray runs at the speed of what carries it
    doc.AddNewElement(p);
    // A parent that carries no trays leaves it standing on its own; one refused by a load keeps
    // no link to it: a load that leaves the model tells only what holds it.
    if (pParent->AddBox(p) == 0 && p->GetParentDevice() == pParent && IsLoadElement(pParent))
        p->SetParentDevice(nullptr);
    doc.RecordCreate(p);
}
} // namespace

void CQoremuDoc::RegisterPlacementCallback(unsigned nCommand, PlaceCallback pfn)
{
    PlacementCallbacks()[nCommand] = pfn;
}

void RegisterSelectionCommand(unsigned nCommand, SelectionCommand pfn)
{
    SelectionCommands()[nCommand] = pfn;
}

bool CQoremuDoc::IsCreationCommand(unsigned n)
{
    return FindCreationRow(n) != nullptr || Contains(kPlaceNothing, n) ||
           Contains(kUnsupported, n) || n == kNotInThisVersion || n == kImportMesh ||
           n == kAddTray || PlacementCallbacks().count(n) != 0 || SelectionCommands().count(n) != 0;
}

bool CQoremuDoc::OnCreationCommand(unsigned n)
{
    if (const SCreationRow* pRow = FindCreationRow(n))
        ArmPlacement(pRow->m_pszClass, pRow->m_pszPrefix);
    else if (Contains(kPlaceNothing, n))
        ArmPlacementCallback([] {});
    else if (Contains(kUnsupported, n))
        ShowMessageBox(LoadResourceString(IDS_DEVICE_NOT_SUPPORTED), MB_OK);
    else if (n == kNotInThisVersion)
        ArmPlacementCallback(
            [] { ShowMessageBox(LoadResourceString(IDS_DEVICE_NOT_IN_THIS_VERSION), MB_OK); });
    else if (n == kImportMesh)
        ImportMesh();
    else if (n == kAddTray)
        AddTrayToSelection(*this);
    else if (auto at = SelectionCommands().find(n); at != SelectionCommands().end())
        at->second(*this);
    else if (auto it = PlacementCallbacks().find(n); it != PlacementCallbacks().end())
    {
        PlaceCallback pfn = it->second;
        ArmPlacementCallback([this, pfn] { pfn(*this); });
    }
    else
        return false;
    return true;
}

void CQoremuDoc::ArmPlacement(const std::string& strClass, const std::string& strPrefix)
{
    m_bPlacing = 1;
    m_PlaceCallback = nullptr;
    m_strPlaceClass = strClass;
    m_strPlacePrefix = strPrefix;
}

void CQoremuDoc::ArmPlacementCallback(std::function<void()> callback)
{
    m_bPlacing = 1;
    m_PlaceCallback = std::move(callback);
    m_strPlaceClass.clear();
    m_strPlacePrefix.clear();
}

void CQoremuDoc::ExecutePlacement()
{
    if (!m_bPlacing)
        return;
    const std::function<void()> callback = m_PlaceCallback;
    const std::string strClass = m_strPlaceClass, strPrefix = m_strPlacePrefix;
    if (callback)
        callback();
    else if (!strClass.empty())
        PlaceElementOfClass(strClass, strPrefix);
    m_bPlacing = 0;
    m_PlaceCallback = nullptr;
    m_strPlaceClass.clear();
    m_strPlacePrefix.clear();
}

void CQoremuDoc::SetFixedPlacePoint(bool bOn, double x, double dHeight, double y)
{
    m_bUseFixedPlacePoint = bOn ? 1 : 0;
    m_arrFixedPlacePoint = {x, dHeight, y};
}

void CQoremuDoc::GetPlacementPoint(float& x, float& fHeight, float& y)
{
    if (m_bUseFixedPlacePoint & 1)
    {
        x = static_cast<float>(m_arrFixedPlacePoint[0]);
        fHeight = static_cast<float>(m_arrFixedPlacePoint[1]);
        y = static_cast<float>(m_arrFixedPlacePoint[2]);
        return;
    }
    double dX = 0.0, dY = 0.0;
    int nFloor = -1;
    if (m_pViewHost)
    {
        m_pViewHost->GetMouseFloorPoint(dX, dY);
        nFloor = m_pViewHost->GetActiveViewFloor();
    }
    // The floor the clicked view shows; without a view, the document's current one.
    if (nFloor < 0)
        nFloor = m_nCurrentFloor;
    double dHalfX = 0.0, dHalfY = 0.0;
    if (nFloor >= 0 && static_cast<std::size_t>(nFloor) < m_aFloors.size())
    {
        const SFloorRecord& floor = m_aFloors[static_cast<std::size_t>(nFloor)];
        dHalfX = floor.m_dSizeX / 2.0;
        dHalfY = floor.m_dSizeZ / 2.0;
    }
    x = static_cast<float>(std::clamp(dX, -dHalfX, dHalfX));
    y = static_cast<float>(std::clamp(dY, -dHalfY, dHalfY));
    fHeight = static_cast<float>(GetFloorElevation(nFloor));
}

CGLElement* CQoremuDoc::PlaceElementOfClass(const std::string& strClass,
                                            const std::string& strPrefix)
{
    std::string strName;
    const int nId = NewElementName(strPrefix, strName);
    float x = 0.0f, h = 0.0f, y = 0.0f;
    GetPlacementPoint(x, h, y);
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(strClass);
    CGLElement* p = CreateElementByClassName(pClass, x, h, y, strName, nId, this);
    if (p == nullptr)
        return nullptr;
    // What the element makes with it (the sections, cages, cameras or points it owns) goes with
    // it in the same undo step: an undone placement leaves none of them behind in the model.
    const CElementList before = GetElements();
    AddNewElement(p);
    // The new element's own set-up: its timers, and the sections or cages it owns.
    std::vector<std::string> created;
    p->GetCreatedNames(created);
    RecordCreatedSince(before);
    return p;
}

bool CQoremuDoc::EditCraneAisleParameters()
{
    SCraneAisleParameters values = m_CraneAisle;
    if (m_pShell == nullptr || !m_pShell->EditCraneAisleParameters(values))
        return false;
    values.FitLists();
    m_CraneAisle = std::move(values);
    return true;
}

CGLElement* CQoremuDoc::ImportMesh()
{
    std::string strName;
    const int nId = NewElementName("GRAPHIC_FILE_DEVICE_", strName);
    double x = 0.0, z = 0.0, y = 0.0;
    NextImportOffset(x, z, y, g_fImportOffset);
    auto* p = new CGL3DSGraphic(static_cast<float>(x), static_cast<float>(z), static_cast<float>(y),
                                strName, nId, this);
    // The element's import: a 3DS file becomes its mesh, a DXF file its drawing, any other
    // extension is refused with its message. No initial name: the filter's first entry already
    // offers the 3DS files, where "*.3ds" would be taken as a file to select.
    std::string strPath;
    if (m_pShell &&
        m_pShell->ChooseOpenFile(
            ".3ds", "", "3DS files (*.3ds)|*.3ds|DXF Files (*.dxf)|*.dxf|All Files (*.*)|*.*||",
            strPath))
        p->ImportShapeFile(strPath, nullptr); // the DXF reader needs no view
    AddNewElement(p);
    RecordCreate(p);
    return p;
}

// ---- Dynamic command ids ----

bool CQoremuDoc::OnCmdMsg(unsigned nId, int nCode, bool* pEnabled, const void* pHandlerInfo)
{
    constexpr unsigned kFirst = 40000, kLast = 40999;
    if (pHandlerInfo != nullptr || nId < kFirst || nId > kLast)
        return false;
    if (nCode == -1)
    {
        if (pEnabled != nullptr)
            *pEnabled = true;
        return true;
    }
    if (nCode != 0)
        return true;
    const int n = static_cast<int>(nId - kFirst);
    if (GetLayerOption() != 1)
    {
        // The model view opens nothing from the list in this program; the entry is only picked.
        (void)GetFileEntryOfDynamicId(n);
        return true;
    }
    CGLElement* pLoad = GetSelectedElement();
    CGLElement* pHolder = pLoad != nullptr ? pLoad->GetParentDevice() : nullptr;
    if (pHolder == nullptr)
        return true;
    auto* pMessage = new CMessage;
    pMessage->SetIntParam("m_nCraneBankDestination", pLoad->GetBank());
    pMessage->SetIntParam("m_nCraneBayDestination", pLoad->GetBay());
    pMessage->SetIntParam("m_nCraneLevelDestination", pLoad->GetLevel());
    pMessage->SetIntParam("m_nMessageType", 6);
    if (auto* pWork = dynamic_cast<CBASEWork*>(pLoad))
        pMessage->SetStringParam("m_strIOSecitionName",
                                 pWork->GetHolderCraneIOSectionName(n).value_or(""));
    pMessage->SetIntParam("m_nPriority", 0);
    pMessage->SetIntParam("m_nNyuSyukoMode", 3);
    pHolder->ReceiveTransportInstruction(pMessage);
    return true;
}

std::string CQoremuDoc::GetFileEntryOfDynamicId(int n) const
{
    std::string strPicked;
    int nIndex = 0;
    for (const std::string& str : m_FileEntries)
    {
        if (!str.empty() && str.back() == '\\')
            continue;
        strPicked = str;
        if (nIndex++ == n)
            break;
    }
    return strPicked;
}
