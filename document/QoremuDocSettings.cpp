// Floors, units and environment settings; the run-mode and timing-bar commands; the document's
// settings commands, the progress report and the model check.
#include "document/DocumentClients.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "document/ViewHost.h"
#include "elements/EditLocation.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUnits.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "geometry/ObstacleMap.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "platform/XmlDocument.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/Safeguards.h"

namespace
{
constexpr int STEREO_ROWS = 10;

const char* const PROPERTY_FILE_FILTER = "txt file (*.txt)|*.txt|All Files (*.*)|*.*||";

// The floor plate colour of a floor that has none.
constexpr float PLATE_R = 0.2f, PLATE_G = 0.3f, PLATE_B = 0.2f;

template <class T> T* At(std::vector<T>& a, int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < a.size() ? &a[static_cast<std::size_t>(i)]
                                                            : nullptr;
}
} // namespace

// ---- Floors ----

std::array<std::array<float, 5>, 10> CQoremuDoc::DefaultStereoPresets()
{
    const float fAngle =
        static_cast<float>(2.0 * std::atan(0.24 / (2.0 * 0.4)) * 180.0 / 3.14159265358979323846);
    std::array<std::array<float, 5>, 10> a{};
    for (auto& row : a)
        row = {0.065f, 0.4f, 0.24f, 0.065f, fAngle};
    return a;
}

const float* CQoremuDoc::GetStereoPreset(int nRow) const
{
    if (nRow < 0 || nRow >= STEREO_ROWS)
        return nullptr;
    return m_aStereoPresets[static_cast<std::size_t>(nRow)].data();
}

SFloorRecord* CQoremuDoc::GetFloorRecord(int nFloor)
{
    return At(m_aFloors, nFloor);
}

CObstacleMap* CQoremuDoc::GetObstacleMap(int nFloor)
{
    if (nFloor < 0 || nFloor >= MAX_OBSTACLE_FLOORS)
        return nullptr;
    const auto n = static_cast<std::size_t>(nFloor);
    if (n >= m_ObstacleMaps.size())
        m_ObstacleMaps.resize(n + 1);
    if (!m_ObstacleMaps[n])
        m_ObstacleMaps[n] = std::make_unique<CObstacleMap>();
    return m_ObstacleMaps[n].get();
}

CQoremuDoc::SObstacleSource CQoremuDoc::PlacementOf(CGLElement* p)
{
    return SObstacleSource{p,
                           p->GetPositionX(),
                           p->GetPositionY(),
                           p->GetRotationZ(),
                           p->GetLength(),
                           p->GetWidth(),
                           p->GetFloorField()};
}

void CQoremuDoc::RebuildObstacleMaps()
{
    auto countObstacles = [this]
    {
        std::size_t n = 0;
        for (const std::unique_ptr<CObstacleMap>& pMap : m_ObstacleMaps)
            if (pMap)
                n += pMap->GetObstacles().size() + pMap->GetGroups().size();
        return n;
    };
    for (std::unique_ptr<CObstacleMap>& pMap : m_ObstacleMaps)
        if (pMap)
            pMap->DeleteAllObstacles();
    m_aObstacleSources.clear();
    m_bObstacleMapsDirty = false;
    for (std::size_t i = 0; i < m_ElementList.SideSlotCount(); ++i)
    {
        CGLElement* p = m_ElementList.SideSlot(i);
        if (p == nullptr)
            continue;
        const std::size_t nBefore = countObstacles();
        p->AddObstacles();
        if (countObstacles() != nBefore)
            m_aObstacleSources.push_back(PlacementOf(p));
    }
}

void CQoremuDoc::UpdateObstacleMaps()
{
    bool bChanged = m_bObstacleMapsDirty;
    for (std::size_t i = 0; !bChanged && i < m_aObstacleSources.size(); ++i)
    {
        const SObstacleSource& a = m_aObstacleSources[i];
        const SObstacleSource b = PlacementOf(a.pElement);
        bChanged = a.x != b.x || a.y != b.y || a.fRotation != b.fRotation ||
                   a.fLength != b.fLength || a.fWidth != b.fWidth || a.nFloor != b.nFloor;
    }
    if (bChanged)
        RebuildObstacleMaps();
    else
        for (const std::unique_ptr<CObstacleMap>& pMap : m_ObstacleMaps)
            if (pMap)
                pMap->RegrowObstaclesThatGaveWay();
}

double CQoremuDoc::GetFloorElevation(int nFloor) const
{
    if (nFloor < 0 || static_cast<std::size_t>(nFloor) >= m_aFloorElevation.size())
        return 0.0;
    return m_aFloorElevation[static_cast<std::size_t>(nFloor)];
}

SFloorDrawing* CQoremuDoc::GetDrawingDataEntry(int nFloor)
{
    SFloorRecord* pFloor = GetFloorRecord(nFloor);
    return pFloor ? &pFloor->m_Drawing : nullptr;
}

void CQoremuDoc::DeleteDrawingEntries()
{
    for (std::size_t i = 0; i < m_aFloors.size(); ++i)
    {
        SFloorDrawing& drawing = m_aFloors[i].m_Drawing;
        if (m_pDrawingLoader)
        {
            m_pDrawingLoader->ClearFloorDrawing(static_cast<int>(i), drawing);
            m_pDrawingLoader->ReleaseFloorDrawingFile(static_cast<int>(i));
        }
        drawing = SFloorDrawing();
    }
}

void CQoremuDoc::SetFloorCount(int nCount)
{
    if (nCount < 1)
        return;
    const std::size_t nOld = m_aFloorElevation.size();
    std::vector<double> aElevation = m_aFloorElevation;
    aElevation.resize(static_cast<std::size_t>(nCount));
    for (std::size_t i = nOld; i < aElevation.size(); ++i)
        aElevation[i] = 3.0 * static_cast<double>(i);
    SetFloorElevations(aElevation);
}

void CQoremuDoc::NextImportOffset(double& x, double& z, double& y, float& fOffset)
{
    x = z = y = 0.0;
    if (m_pViewHost)
        m_pViewHost->GetImportReference(x, z, y);
    x += fOffset;
    y += fOffset;
    // Single precision: the twentieth sum comes out just above 2 and starts over.
    const float fNext = fOffset + 0.1f;
    fOffset = fNext > 2.0f ? 0.1f : fNext;
}

// ---- Units ----
// A display value is the "%g" text of the value read back (six significant digits), then
// converted: the text step removes a float's representation error (0.1 m shows as 100 mm).

void CQoremuDoc::SetUnits(int nLength, int nSpeed, int nTime)
{
    m_nLengthUnit = nLength;
    m_nSpeedUnit = nSpeed;
    m_nTimeUnit = nTime;
}

// The dialogs' own factors: the element layer's unit functions give some values another last
// digit.
double CQoremuDoc::ToDisplayUnits(double dMeters) const
{
    const double d = RoundFloatText(dMeters);
    switch (m_nLengthUnit)
    {
    case 0:
        return d * 1000.0;
    case 1:
        return d * 100.0;
    case 3:
        return d * 100.0 * 0.39370078740157477;
    case 4:
        return d * 100.0 / 30.5; // a foot of 30.5 cm
    default:
        return d;
    }
}

double CQoremuDoc::FromDisplayUnits(double dValue) const
{
    const double d = RoundFloatText(dValue);
    switch (m_nLengthUnit)
    {
    case 0:
        return d * 0.001;
    case 1:
        return d * 0.01;
    case 3:
        return d * 2.54 * 0.01;
    case 4:
        return d * 30.5 * 0.01;
    default:
        return d;
    }
}

double CQoremuDoc::ToDisplaySpeed(double dMetersPerSecond) const
{
    const double d = RoundFloatText(dMetersPerSecond);
    switch (m_nSpeedUnit)
    {
    case 0:
        return d * 60.0;
    case 1:
        return d * 6000.0;
    case 2:
        return d * 600000.0;
    default:
        return d;
    }
}

double CQoremuDoc::FromDisplaySpeed(double dValue) const
{
    const double d = RoundFloatText(dValue);
    switch (m_nSpeedUnit)
    {
    case 0:
        return d / 60.0;
    case 1:
        return d / 6000.0;
    case 2:
        return d / 600000.0;
    default:
        return d;
    }
}

double CQoremuDoc::ToDisplayTime(double dSeconds) const
{
    const double d = RoundFloatText(dSeconds);
    switch (m_nTimeUnit)
    {
    case 1:
        return d / 60.0;
    case 2:
        return d / 3600.0;
    default:
        return d;
    }
}

double CQoremuDoc::FromDisplayTime(double dValue) const
{
    const double d = RoundFloatText(dValue);
    switch (m_nTimeUnit)
    {
    case 1:
        return d * 60.0;
    case 2:
        return d * 3600.0;
    default:
        return d;
    }
}

std::string CQoremuDoc::GetUnitName() const
{
    return GetLengthUnitName(m_nLengthUnit);
}

std::string CQoremuDoc::GetSpeedUnitName() const
{
    return ::GetSpeedUnitName(m_nSpeedUnit);
}

std::string CQoremuDoc::GetTimeUnitName() const
{
    return ::GetTimeUnitName(m_nTimeUnit); // an unknown setting is named by one blank
}

void CQoremuDoc::OnSetUnits()
{
    int nLength = m_nLengthUnit, nSpeed = m_nSpeedUnit, nTime = m_nTimeUnit;
    if (m_pShell && m_pShell->ChooseUnits(nLength, nSpeed, nTime))
        SetUnits(nLength, nSpeed, nTime); // stored values stay in model units
}

// ---- Environment settings ----

void CQoremuDoc::FillEnvironmentSettings(CEnvironmentSettings& s)
{
    s.m_fGridR = m_Grid.m_fColorR;
    s.m_fGridG = m_Grid.m_fColorG;
    s.m_fGridB = m_Grid.m_fColorB;
    for (int i = 0; i < 3; ++i)
    {
        s.m_afBackground[i] = m_afBackground[i];
        s.m_nGridSwitch[i] = m_Grid.m_nSwitch[i];
        s.m_nFurtherInt[i] = m_nFurtherInt[i];
        s.m_anIntervals[i] = m_anIntervals[i];
    }
    s.m_dGridSpacing = ToDisplayUnits(m_Grid.m_dSpacing);
    s.m_dFurtherLength = ToDisplayUnits(m_dFurtherLength);
    s.m_nLengthUnit = m_nLengthUnit;
    s.m_strLengthUnitName = GetUnitName();
    s.m_strTimeUnitName = GetTimeUnitName();
    s.m_dRedrawInterval = ToDisplayTime(m_fRedrawInterval);
    s.m_dNameDisplayTime = ToDisplayTime(m_fNameDisplayTime);
    s.m_nLabelMode = m_nLabelMode;
    s.m_bDatabase = m_bDatabase;
    s.m_strDatabasePath = m_strDatabasePath;
    s.m_nCurrentFloor = m_nCurrentFloor;

    const int nFloors = GetFloorCount();
    s.m_aFloors.assign(static_cast<std::size_t>(nFloors), CEnvironmentSettings::SFloor());
    for (int i = 0; i < nFloors; ++i)
    {
        const SFloorRecord& floor = m_aFloors[static_cast<std::size_t>(i)];
        CEnvironmentSettings::SFloor& f = s.m_aFloors[static_cast<std::size_t>(i)];
        f.m_dSizeX = ToDisplayUnits(floor.m_dSizeX);
        f.m_dSizeZ = ToDisplayUnits(floor.m_dSizeZ);
        f.m_dElevation = ToDisplayUnits(GetFloorElevation(i));
        f.m_dOffsetX = ToDisplayUnits(floor.m_dOffsetX);
        f.m_dOffsetZ = ToDisplayUnits(floor.m_dOffsetZ);
        f.m_bPlate = floor.m_bPlate;
        f.m_fPlateR = floor.m_fPlateR;
        f.m_fPlateG = floor.m_fPlateG;
        f.m_fPlateB = floor.m_fPlateB;
        f.m_Drawing = floor.m_Drawing;
        f.m_Drawing.m_dLength1 = ToDisplayUnits(floor.m_Drawing.m_dLength1);
        f.m_Drawing.m_dLength2 = ToDisplayUnits(floor.m_Drawing.m_dLength2);
        if (m_nLoadedVersion > 33)
        {
            f.m_bUnderlay = m_aUnderlaySwitches[static_cast<std::size_t>(i)];
            f.m_nUnderlayLayers = m_aUnderlayLayerMasks[static_cast<std::size_t>(i)];
            f.m_fValue = floor.m_fValue;
        }
        else
        {
            // Older models kept only the drawing's loaded flag.
            f.m_bUnderlay = floor.m_Drawing.m_bLoaded;
            f.m_fValue = static_cast<float>(floor.m_Drawing.m_bLoaded);
            m_aUnderlaySwitches[static_cast<std::size_t>(i)] = floor.m_Drawing.m_bLoaded;
            f.m_nUnderlayLayers = 255;
        }
        m_aUnderlayRebuildFlags[static_cast<std::size_t>(i)] = 1;
    }
    m_nLoadedVersion = 40;
}

void CQoremuDoc::SetBackground(float r, float g, float b)
{
    m_afBackground[0] = r;
    m_afBackground[1] = g;
    m_afBackground[2] = b;
}

void CQoremuDoc::OnOptions()
{
    // An open sheet keeps what it shows: filling it anew would mark every underlay for a
    // rebuild and take the drawings' loaded flags as the underlay switches again.
    if (m_pShell && m_pShell->ActivateEnvironmentSheet())
        return;
    CEnvironmentSettings settings;
    FillEnvironmentSettings(settings);
    if (m_pShell)
        m_pShell->OpenEnvironmentSheet(*this, settings);
}

void CQoremuDoc::ApplyOptions(const CEnvironmentSettings& s)
{
    m_Grid.m_fColorR = s.m_fGridR;
    m_Grid.m_fColorG = s.m_fGridG;
    m_Grid.m_fColorB = s.m_fGridB;
    for (int i = 0; i < 3; ++i)
    {
        m_Grid.m_nSwitch[i] = s.m_nGridSwitch[i];
        m_afBackground[i] = std::clamp(s.m_afBackground[i], 0.0f, 1.0f);
        m_anIntervals[i] = std::clamp(s.m_anIntervals[i], 0, 2);
    }
    m_Grid.m_dSpacing = FromDisplayUnits(s.m_dGridSpacing); // the unit the sheet was filled in
    m_nLengthUnit = s.m_nLengthUnit;
    for (int i = 0; i < 3; ++i)
        m_nFurtherInt[i] = s.m_nFurtherInt[i];
    m_dFurtherLength = FromDisplayUnits(s.m_dFurtherLength);
    m_fRedrawInterval = static_cast<float>(FromDisplayTime(s.m_dRedrawInterval));
    m_fNameDisplayTime = static_cast<float>(FromDisplayTime(s.m_dNameDisplayTime));
    m_nLabelMode = s.m_nLabelMode != 0 ? 1 : 0;
    m_bDatabase = s.m_bDatabase;
    m_strDatabasePath = s.m_strDatabasePath;

    const int nOld = GetFloorCount();
    const int nSheet = static_cast<int>(s.m_aFloors.size());
    if (nSheet > nOld)
    {
        SetFloorCount(nSheet);
        m_Record.AddDrawingEntries(static_cast<std::size_t>(nSheet));
        for (int i = nOld; i < nSheet; ++i)
        {
            const CEnvironmentSettings::SFloor& f = s.m_aFloors[static_cast<std::size_t>(i)];
            SFloorRecord floor; // plate colour, float and spare values at their defaults
            floor.m_dSizeX = f.m_dSizeX;
            floor.m_dSizeZ = f.m_dSizeZ;
            floor.m_dOffsetX = f.m_dOffsetX;
            floor.m_dOffsetZ = f.m_dOffsetZ;
            floor.m_bPlate = f.m_bPlate;
            m_aFloors[static_cast<std::size_t>(i)] = floor;
            m_aUnderlayRebuildFlags[static_cast<std::size_t>(i)] = 1;
            m_aUnderlaySwitches[static_cast<std::size_t>(i)] = 0;
            m_aUnderlayLayerMasks[static_cast<std::size_t>(i)] = 1;
        }
    }
    // A sheet with fewer floors than the model changes only the floors it has.
    const int nFloors = std::min(GetFloorCount(), nSheet);
    for (int i = 0; i < nFloors; ++i)
    {
        const CEnvironmentSettings::SFloor& f = s.m_aFloors[static_cast<std::size_t>(i)];
        SFloorRecord& floor = m_aFloors[static_cast<std::size_t>(i)];
        floor.m_dSizeX = FromDisplayUnits(f.m_dSizeX);
        floor.m_dSizeZ = FromDisplayUnits(f.m_dSizeZ);
        m_aFloorElevation[static_cast<std::size_t>(i)] = FromDisplayUnits(f.m_dElevation);
        floor.m_dOffsetX = FromDisplayUnits(f.m_dOffsetX);
        floor.m_dOffsetZ = FromDisplayUnits(f.m_dOffsetZ);
        floor.m_bPlate = f.m_bPlate;
    }
    ApplyFloorUnderlays(s);
    if (!IsRunning() || m_bAnimation == 0)
        RedrawAllViews();
    SetModifiedFlag(true);
}

void CQoremuDoc::ApplyFloorUnderlays(const CEnvironmentSettings& s)
{
    const int nFloors = std::min(GetFloorCount(), static_cast<int>(s.m_aFloors.size()));
    for (int i = 0; i < nFloors; ++i)
    {
        const auto n = static_cast<std::size_t>(i);
        const CEnvironmentSettings::SFloor& f = s.m_aFloors[n];
        SFloorRecord& floor = m_aFloors[n];
        SFloorDrawing& drawing = floor.m_Drawing;

        if (f.m_fPlateR == 0.0f && f.m_fPlateG == 0.0f && f.m_fPlateB == 0.0f)
        {
            floor.m_fPlateR = PLATE_R;
            floor.m_fPlateG = PLATE_G;
            floor.m_fPlateB = PLATE_B;
        }
        else
        {
            floor.m_fPlateR = f.m_fPlateR;
            floor.m_fPlateG = f.m_fPlateG;
            floor.m_fPlateB = f.m_fPlateB;
        }
        m_aUnderlayLayerMasks[n] = f.m_nUnderlayLayers;
        floor.m_fValue = f.m_fValue;
        const bool bChanged = m_aUnderlaySwitches[n] != f.m_bUnderlay;
        m_aUnderlaySwitches[n] = f.m_bUnderlay;

        drawing.m_strFileName = f.m_Drawing.m_strFileName;
        if (drawing.m_fScale != f.m_Drawing.m_fScale)
            drawing.m_fScale = f.m_Drawing.m_fScale;
        drawing.m_dLength1 = FromDisplayUnits(f.m_Drawing.m_dLength1);
        drawing.m_dLength2 = FromDisplayUnits(f.m_Drawing.m_dLength2);
        drawing.m_bLoaded = f.m_bUnderlay;
        m_aUnderlayRebuildFlags[n] = f.m_bUnderlay;

        if (drawing.m_strFileName.empty() || !m_pDrawingLoader)
            continue;
        if (!bChanged)
        {
            // Kept as loaded, the drawing still moves to the centre and scale applied.
            m_pDrawingLoader->PlaceFloorDrawing(i, drawing);
            continue;
        }
        if (f.m_bUnderlay)
        {
            m_pDrawingLoader->LoadFloorDrawing(i, drawing);
        }
        else
        {
            drawing.m_bLoaded = 0;
            m_pDrawingLoader->ClearFloorDrawing(i, drawing);
        }
        m_pDrawingLoader->ReleaseFloorDrawingFile(i);
    }
    if (!IsRunning() || m_bAnimation == 0)
        RedrawAllViews();
}

// ---- Adding loads and children to the selected element ----

void CQoremuDoc::OnAddBox()
{
    CGLElement* pElement = GetSelectedElement();
    if (!pElement)
        return;
    // Made as the document makes a box, but joins the model only when the element has room.
    CGLElement* pBox = MakeBox();
    if (!pBox)
        return;
    if (pElement->GetFreeRoom(nullptr, pBox) > 0.3f)
    {
        // What the element makes to take the box (a stock's rack its pallet) goes with it in
        // the same undo step.
        const CElementList before = GetElements();
        AddNewElement(pBox);
        pElement->AddBox(pBox);
        RecordCreatedSince(before);
        SetModifiedFlag(true); // the box, held by the element, would be lost to a close
    }
    else
    {
        RemoveElement(pBox, 1); // its name is not given back
    }
}

void CQoremuDoc::OnAddPallet()
{
    CGLElement* pElement = GetSelectedElement();
    if (!pElement)
        return;
    CGLElement* pPallet = MakePallet("barcode");
    if (!pPallet)
        return;
    pPallet->SetLocation(0, 0, 0);
    if (pPallet->GetLength() < pElement->GetFreeRoom(nullptr, pPallet))
    {
        const CElementList before = GetElements();
        AddNewElement(pPallet);
        pElement->AddBox(pPallet);
        RecordCreatedSince(before);
        SetModifiedFlag(true);
    }
    else
    {
        RemoveElement(pPallet, 1);
    }
}

void CQoremuDoc::AddChildDevice(const char* pszClass, const char* pszPrefix, bool bSensor)
{
    CGLElement* pElement = GetSelectedElement();
    // A load travels from device to device and leaves the model with a sink, which tells its
    // holders alone: it carries no device that would keep a pointer to it.
    if (!pElement || IsLoadElement(pElement))
        return;
    CGLElement* pChild = CreateLoadOfClass(pszClass, pszPrefix);
    if (!pChild)
        return; // the class is not part of this program
    pChild->SetPosition(pElement->GetLength() * 0.5f, pElement->GetHeight(), 0.0f);
    pChild->SetParentDevice(pElement);
    pChild->SetWidth(pElement->GetWidth());
    pChild->SetPositionZ(bSensor ? pElement->GetHeight() + pChild->GetHeight()
                                 : pElement->GetHeight());
    pChild->SetPlacedDevice(0);
    AddNewElement(pChild);
    std::vector<std::string> created;
    pChild->GetCreatedNames(created);
    pElement->OnChildAdded(pChild);
    RecordCreate(pChild);
    // The child joins as no placed device, which marks nothing: it must not be lost to a close.
    SetModifiedFlag(true);
}

void CQoremuDoc::OnAddSensor()
{
    AddChildDevice("CGLSensor", "SENSOR_", true);
}

void CQoremuDoc::OnAddStopper()
{
    AddChildDevice("CGLStopperDevice", "STOPPER_", false);
}

void CQoremuDoc::OnSetLocationEditFlag(int bFlag)
{
    if (auto* pBox = dynamic_cast<CGLEditLocationBox*>(GetSelectedElement()))
        pBox->SetEditFlag(bFlag);
}

// ---- Run mode and the timing bar ----

void CQoremuDoc::OnFixedStepMode()
{
    SetFixedStepMode(true);
    if (m_pViewHost)
        m_pViewHost->FocusActiveView();
}

void CQoremuDoc::OnRealTimeMode()
{
    SetFixedStepMode(false);
    if (m_pViewHost)
        m_pViewHost->FocusActiveView();
}

void CQoremuDoc::OnApplyStep()
{
    if (m_pTimingBar)
    {
        m_pTimingBar->UpdateTimingData();
        const double dStep = m_pTimingBar->GetStepTime();
        if (dStep != m_dFixedStep)
            SetModifiedFlag(true);
        m_dFixedStep = dStep;
    }
    if (m_pViewHost)
        m_pViewHost->FocusActiveView();
}

void CQoremuDoc::OnApplyEndTime()
{
    if (m_pTimingBar)
    {
        m_pTimingBar->UpdateTimingData();
        m_nEndTime = m_pTimingBar->GetEndTime();
        // Times the reciprocal, not divided: the span can come out a last digit smaller than a
        // run start makes it, and a run reaches that end one step sooner.
        m_EndSpan = CDateTimeSpan(m_nEndTime * (1.0 / 86400.0));
        m_ElapsedSpan = CDateTimeSpan(); // the run counts to the new end from now
    }
    if (m_pViewHost)
        m_pViewHost->FocusActiveView();
}

void CQoremuDoc::PushTimingToBar()
{
    if (m_pTimingBar)
        m_pTimingBar->ShowTimingData(m_dFixedStep, m_nEndTime);
}

void CQoremuDoc::SetFixedStep(double dStep)
{
    m_dFixedStep = dStep;
    OnFixedStepMode();
    PushTimingToBar();
}

// ---- Parameters of all elements as text ----

void CQoremuDoc::OnSaveElementProperties()
{
    SaveElementProperties();
}

void CQoremuDoc::OnExportThroughput()
{
    auto* pRecorder = dynamic_cast<CDocumentOwnedRecord*>(m_Record.m_pThroughPutRecorder.get());
    if (pRecorder == nullptr)
        return;
    std::string strPath;
    // The proposed name is spelt as the program has always spelt it.
    if (!m_pShell ||
        !m_pShell->ChooseSaveFile("csv", "ThrougputRecord.csv",
                                  "csv file (*.csv)|*.csv|All Files (*.*)|*.*||", strPath))
        return;
    // A file that cannot be created is reported as the other file commands report it.
    if (!pRecorder->WriteCsvExport(strPath))
        ShowMessageBox("Open Error!");
}

namespace
{
CQoremuDoc::SimulationMasterReader g_pSimulationMasterReader = nullptr;
CQoremuDoc::ModelFileWriter g_pInitializeFileWriter = nullptr;
CQoremuDoc::ModelFileWriter g_pSaveDeviceParameters = nullptr;
CQoremuDoc::ModelFileWriter g_pLoadDeviceParameters = nullptr;
} // namespace

void CQoremuDoc::SetDeviceParameterHandlers(ModelFileWriter pSave, ModelFileWriter pLoad)
{
    g_pSaveDeviceParameters = pSave;
    g_pLoadDeviceParameters = pLoad;
}

void CQoremuDoc::OnSaveDeviceParameters()
{
    std::string strPath;
    if (g_pSaveDeviceParameters == nullptr || !m_pShell ||
        !m_pShell->ChooseSaveFile("xml", DEVICE_PARAMETER_FILE_NAME, DEVICE_PARAMETER_FILE_FILTER,
                                  strPath) ||
        strPath.empty())
        return;
    // A file that cannot be written is reported as the other file commands report it.
    if (!g_pSaveDeviceParameters(*this, strPath))
        ShowMessageBox("Open Error!");
}

void CQoremuDoc::OnLoadDeviceParameters()
{
    std::string strPath;
    if (g_pLoadDeviceParameters == nullptr || !m_pShell ||
        !m_pShell->ChooseOpenFile("xml", DEVICE_PARAMETER_FILE_NAME, DEVICE_PARAMETER_FILE_FILTER,
                                  strPath) ||
        strPath.empty())
        return; // a cancelled choice changes nothing, so no element is rebuilt
    g_pLoadDeviceParameters(*this, strPath);
}

void CQoremuDoc::SetInitializeFileWriter(ModelFileWriter pWriter)
{
    g_pInitializeFileWriter = pWriter;
}

void CQoremuDoc::OnSaveInitializeFile()
{
    std::string strPath;
    if (g_pInitializeFileWriter == nullptr || !m_pShell ||
        !m_pShell->ChooseSaveFile("xml", "Initialize.xml",
                                  "Initialize Files (*.xml)|*.xml|All Files (*.*)|*.*||",
                                  strPath) ||
        strPath.empty())
        return;
    // A file that cannot be written is reported as the other file commands report it.
    if (!g_pInitializeFileWriter(*this, strPath))
        ShowMessageBox("Open Error!");
}

void CQoremuDoc::SetSimulationMasterReader(SimulationMasterReader pReader)
{
    g_pSimulationMasterReader = pReader;
}

void CQoremuDoc::OnReadSimulationDefinition()
{
    std::string strPath;
    // A cancelled choice reads nothing and so keeps the undo history.
    if (!m_pShell || !m_pShell->ChooseOpenFile("xml", SIMULATION_MASTER_FILE_NAME,
                                               SIMULATION_MASTER_FILE_FILTER, strPath))
        return;
    ReadSimulationDefinition(strPath);
}

bool CQoremuDoc::ReadSimulationDefinition(const std::string& strPath)
{
    if (g_pSimulationMasterReader == nullptr || strPath.empty())
        return false;
    const bool bRead = g_pSimulationMasterReader(*this, strPath);
    m_pUndoManager->Clear();
    return bRead;
}

void CQoremuDoc::SaveElementProperties()
{
    std::string strPath;
    const std::string strName = FileTitle(m_strPathName) + "_Prop.txt";
    if (!m_pShell || !m_pShell->ChooseSaveFile("txt", strName, PROPERTY_FILE_FILTER, strPath))
        return;
    if (!WriteElementProperties(strPath, GetElements()))
        ShowMessageBox("Open Error!");
}

bool CQoremuDoc::IsCommandEnabled(int nCommand)
{
    switch (nCommand)
    {
    case 57600: // new model
    case 57601: // open a model
    case 57603: // save the model
    case 32769: // current parameters as type defaults
        return false;
    default:
        return true;
    }
}

void CQoremuDoc::RefreshAllElements()
{
    for (CGLElement* p : GetElements())
    {
        // An element another one's rebuild took out of the model (a load of racks made anew) is
        // gone: it is passed over.
        if (!IsInElementList(p))
            continue;
        p->OnParametersChanged();
        p->SetChanged(true);
    }
}

// ---- Settings commands ----

bool CheckMaxSubStep(double& dValue)
{
    if (dValue > 100.0)
    {
        dValue = 100.0;
        return false;
    }
    if (!(dValue >= 0.001)) // also a value that is not a number
    {
        dValue = 0.001;
        return false;
    }
    return true;
}

void CQoremuDoc::OnChangeMaxSubStep()
{
    double dValue = m_dMaxSubStep;
    if (!m_pShell || !m_pShell->EditMaxSubStep(dValue))
        return;
    CheckMaxSubStep(dValue); // whatever the dialog let through, the step gets a valid value
    m_dMaxSubStep = dValue;
}

void CQoremuDoc::OnSetStartDate()
{
    CDateTime start = m_StartDate;
    if (!m_pShell || !m_pShell->EditStartDate(start))
        return;
    SetStartDate(start);
    ResetClock();
}

void CQoremuDoc::OnLightSettings()
{
    if (m_pShell)
        m_pShell->OpenLightDialog(*this);
}

void CQoremuDoc::ApplyLightSettings(const SLightRecord& light)
{
    m_Light = light;
    if (m_pShell)
        m_pShell->ApplyLightToActiveView(light);
}

void CQoremuDoc::OnOpenHomePage()
{
    if (m_pShell)
        m_pShell->OpenHomePage();
}

void CQoremuDoc::OnJobManagerConnections()
{
    if (m_pShell)
        m_pShell->OpenJobManagerConnections(*this);
}

// ---- Progress report to the planning host ----
// Channels 0 arrival, 1 shipment, 2 inventory: (done flag, step percentage, target, current).

void CQoremuDoc::SetProgressChannel(int nChannel, int nTarget, int nStepPercent)
{
    if (nChannel < 0 || nChannel > 2)
        return;
    int* pChannel = m_aSmallTables[nChannel];
    if (nTarget != 0)
        pChannel[0] = 0;
    pChannel[2] = nTarget;
    pChannel[1] = nStepPercent < 0 ? 0 : nStepPercent;
}

void CQoremuDoc::AddProgress(int nChannel, int nCount)
{
    if (nChannel < 0 || nChannel > 2)
        return;
    int* pChannel = m_aSmallTables[nChannel];
    const int nOld = pChannel[3];
    const int nNew = nOld + nCount;
    pChannel[3] = nNew;

    const double dStep = static_cast<double>(pChannel[2]) * pChannel[1] * 0.01;
    if (m_pShell && dStep > 0.0)
    {
        const auto a = static_cast<long long>(nOld / dStep);
        const auto b = static_cast<long long>(nNew / dStep);
        for (long long i = a; i < b; ++i)
            if (!m_pShell->SendProgressMessage(GetModelName(), GetModelCodeText(), GetModelCode(),
                                               nChannel))
                break; // no server window
    }
    // A count at or past the target closes an open channel, also one given a target below what
    // it had counted; the end message goes when the last channel closes, not again on every count.
    if (pChannel[2] >= 1 && nNew >= pChannel[2] && !pChannel[0])
    {
        pChannel[0] = 1;
        if (m_aSmallTables[0][0] && m_aSmallTables[1][0] && m_aSmallTables[2][0])
            NotifyRunEnd();
    }
}

void CQoremuDoc::NotifyRunEnd()
{
    if (m_pShell)
        m_pShell->SendEndMessage(*this, GetModelName(), GetModelCodeText(), GetModelCode());
}

// ---- Model check ----

void CQoremuDoc::OnCheckModel()
{
    // 1. Elements that are neither placed devices nor held by a parent: out of the model.
    //    They are unregistered everywhere, every other element drops its links to them, and
    //    they are deleted; an element merely taken out of the element list would stay in the
    //    step and the other lists.
    CElementList orphans;
    for (CGLElement* p : GetElements())
        if (!p->IsPlacedDevice() && !p->GetParentDevice())
        {
            ShowMessageBox(qtext::Format("親がいないデバイス[%s]があるので削除します。",
                                         p->GetName().c_str()));
            UnregisterElement(p);
            orphans.push_back(p);
            SetModifiedFlag(true);
        }
    for (CGLElement* p : GetElements())
        for (CGLElement* pGone : orphans)
            p->RemoveFromLists(pGone);
    for (CGLElement* pGone : orphans)
        RemoveElement(pGone, 1);

    // Workers that no job manager holds: the manager their worker link names is missing or
    // does not hold them under "WorkerLink".
    CElementList strays;
    for (std::size_t i = 0; i < m_WorkerList.SlotCount(); ++i)
    {
        CGLElement* pWorker = m_WorkerList.Slot(i);
        auto* pClient = dynamic_cast<CInstructionWorkerClient*>(pWorker);
        if (pWorker == nullptr || pClient == nullptr)
            continue;
        CGLElement* pManager = FindElementByName(pClient->GetWorkerLinkText());
        if (pManager != nullptr && IsConnectedAs(pManager, pWorker, "WorkerLink"))
            continue;
        ShowMessageBox(qtext::Format("TMと関係がないワーカ[%s]があるので削除します。",
                                     pWorker->GetName().c_str()));
        strays.push_back(pWorker);
    }

    // 2. What the check queued for removal, then the stray workers, quietly.
    DrainRemovalQueue();
    for (CGLElement* pWorker : strays)
        if (IsInElementList(pWorker))
            RemoveElement(pWorker, 1);

    // 3. Names and ids must be unique.
    std::set<std::string> names;
    std::set<int> ids;
    for (CGLElement* p : GetElements())
    {
        if (!names.insert(p->GetName()).second)
        {
            ShowMessageBox(qtext::Format("[%s]において名称の重複があるので変更します。",
                                         p->GetName().c_str()));
            std::string strNew;
            p->m_nId = NewElementName("NEWNAME_", strNew);
            p->Rename(strNew, 0); // the name index follows the new name and number
            names.insert(strNew);
        }
        if (!ids.insert(p->GetId()).second)
        {
            ShowMessageBox(qtext::Format("[%s]においてGID の重複があるので変更します。",
                                         p->GetName().c_str()));
            std::string strUnused;
            p->m_nId = NewElementName("DUMMY", strUnused);
            OnElementRenamed(p);
            ids.insert(p->GetId());
        }
    }
}
