#include "resources/generator/ModelBuilder.h"

#include "control/BranchLogic.h"
#include "control/CageSections.h"
#include "control/DepalRule.h"
#include "control/GLBatchOperator.h"
#include "control/GLIOSection2.h"
#include "control/GLOrderScheduler.h"
#include "control/GLWembSections.h"
#include "control/batch/BatchDeviceExpr.h"
#include "control/batch/GLBatchDevice.h"
#include "control/batch/GLBatchDeviceManager.h"
#include "control/batch/GLIntelligentDevice2.h"
#include "control/controllers/GLCageStation.h"
#include "control/controllers/GLMasterBatchController.h"
#include "control/controllers/TobrelBatchController.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/jobs/GLPickingJobRequestRouter.h"
#include "control/jobs/GLTaskMaster.h"
#include "control/service/GLBarcodeInfoConverter.h"
#include "control/service/GLDenpyouKanriMgr.h"
#include "control/service/GLPassingSwitch.h"
#include "control/service/GLPassingTerminal.h"
#include "control/service/GLRecipeManager.h"
#include "control/shipping/GLShippingController.h"
#include "control/shipping/GLShooter.h"
#include "customer/FelgramFork.h"
#include "customer/FelgramStock.h"
#include "customer/TobrelDummy.h"
#include "customer/TobrelPallet.h"
#include "customer/TobrelProducts.h"
#include "customer/TobrelStock.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/conveyors/GLCageStation2.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLConveyer2.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLDimlo.h"
#include "devices/conveyors/GLInsertSection.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/conveyors/GLTruckBerthControler.h"
#include "devices/conveyors/GLTruckBerthSection.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "devices/cranes/CraneAisleGenerator.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLElevator.h"
#include "devices/cranes/GLGyrdCrane.h"
#include "devices/cranes/GLGyrdCrane2.h"
#include "devices/cranes/GLLifter.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/cranes/GLTraverser.h"
#include "devices/cranes/GLTurnTable.h"
#include "devices/cranes/GLWemb.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/CommSPPartSource.h"
#include "devices/loads/NizumiDevice.h"
#include "devices/loads/OriconSource.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PalletOfBaraSource.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/StockProductSource.h"
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLDanDumi.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrack.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "devices/vehicles/SerialRobot.h"
#include "document/DocumentSettings.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFGraphics.h"
#include "dxf/GLDXFTranslater.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/FlowLinks.h"
#include "elements/GLElement.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "platform/Messages.h"
#include "platform/Object.h"
#include "platform/Text.h"
#include "resources/generator/ModelBuilderParts.h"
#include "workers/GLInstructionListMan.h"
#include "workers/intelligent/GLIntelligentPoint.h"
#include "workers/walking/GLStraightStairway.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <tuple>

#include "platform/Safeguards.h"

// ---- Builder ----

CModelBuilder::CModelBuilder(CQoremuDoc& doc) : m_Doc(doc)
{
}

CGLElement* CModelBuilder::Create(const std::string& strClass, const std::string& strPrefix,
                                  float x, float y, float fHeight)
{
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(strClass.c_str());
    if (pClass == nullptr)
        throw CModelBuildError("no element class " + strClass);
    // As a placement click does: a new name and number, the element made at the point on the
    // current floor, then added as a new element.
    std::string strName;
    const int nId = m_Doc.NewElementName(strPrefix, strName);
    CGLElement* pElement = CreateElementByClassName(pClass, x, fHeight, y, strName, nId, &m_Doc);
    if (pElement == nullptr)
        throw CModelBuildError(strClass + " is not an element class");
    m_Doc.AddNewElement(pElement);
    return pElement;
}

void CModelBuilder::Set(CGLElement* pElement, const std::string& strProperty,
                        const std::string& strValue)
{
    CGLElementParamProperty* pProperty = FindPropertyByName(pElement, strProperty);
    if (pProperty == nullptr || !pProperty->CanSet())
        throw CModelBuildError(pElement->GetName() + " has no settable property " + strProperty);
    // An empty unit name: the value is in the model's own units.
    pProperty->FromString(pElement, strValue, "");
}

void CModelBuilder::Set(CGLElement* pElement, const std::string& strProperty, double dValue)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.9g", dValue);
    Set(pElement, strProperty, std::string(sz));
}

void CModelBuilder::Connect(CGLElement* pFrom, CGLElement* pTo, int nInlet)
{
    if (!ConnectElementsSimple(pFrom, pTo, 0, nInlet))
        throw CModelBuildError(pTo->GetName() + " refused a link from " + pFrom->GetName());
}

void CModelBuilder::ConnectNamed(const std::string& strName, CGLElement* pHolder,
                                 CGLElement* pTarget)
{
    if (IsConnectedAs(pHolder, pTarget, strName))
        throw CModelBuildError(pHolder->GetName() + " already holds " + pTarget->GetName());
    AddNamedConnectionPair(strName, pHolder, pTarget);
}

CGLElement* CModelBuilder::AddSensor(CGLElement* pParent)
{
    m_Doc.SelectElement(pParent);
    m_Doc.OnAddSensor();
    m_Doc.ClearSelection();
    // The new sensor is the last element added with this parent.
    const CElementList& elements = m_Doc.GetElements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if ((*it)->GetParentDevice() == pParent && IsKindOfClassName(*it, "CGLSensor"))
            return *it;
    throw CModelBuildError(pParent->GetName() + " took no sensor");
}

void CModelBuilder::AddRuleGroup(CGLElement* pConveyor, bool bOrGroup,
                                 const std::vector<std::vector<std::string>>& rows)
{
    CBranchLogic* pRules = nullptr;
    if (auto* pOwner = dynamic_cast<CGLConveyer*>(pConveyor))
        pRules = &pOwner->GetBranchLogic();
    else if (auto* pSection = dynamic_cast<CGLPalDepalSectionConveyer*>(pConveyor))
        pRules = &pSection->GetBranchLogic();
    else if (auto* pPoint = dynamic_cast<CGLDecisionPointConveyer*>(pConveyor))
        pRules = pPoint->m_pBranchLogic.get();
    if (pRules == nullptr)
        throw CModelBuildError(pConveyor->GetName() + " has no branch rules");
    auto* pGroup = new CDepalRule;
    pGroup->m_nMode = bOrGroup ? 1 : 0;
    for (const std::vector<std::string>& row : rows)
        pGroup->AddRow(row);
    CBranchLogic& rules = *pRules;
    rules.GetRules(1).push_back(pGroup);
    rules.SetFirstInUse(true);
}

CModelBuilder::CModelBuilder(CQoremuDoc& doc, double dSizeX, double dSizeY) : m_Doc(doc)
{
    m_Doc.SetCurrentFloor(0);
    SetFloor(dSizeX, dSizeY, 0.45f, 0.45f, 0.42f, 1.0);
}

void CModelBuilder::FinishModel()
{
    NameLibraryRelative(m_Doc);
    m_Doc.SetModifiedFlag(false);
}

void CModelBuilder::SetFloor(double dSizeX, double dSizeY, float r, float g, float b,
                             double dGridSpacing)
{
    // As the environment settings sheet does: fill it from the document, change, apply.
    CEnvironmentSettings settings;
    m_Doc.FillEnvironmentSettings(settings);
    settings.m_dGridSpacing = m_Doc.ToDisplayUnits(dGridSpacing);
    if (settings.m_aFloors.empty())
        throw CModelBuildError("the document has no floor");
    CEnvironmentSettings::SFloor& floor = settings.m_aFloors[0];
    floor.m_dSizeX = m_Doc.ToDisplayUnits(dSizeX);
    floor.m_dSizeZ = m_Doc.ToDisplayUnits(dSizeY);
    floor.m_dOffsetX = 0.0;
    floor.m_dOffsetZ = 0.0;
    floor.m_dElevation = 0.0;
    floor.m_bPlate = 1;
    floor.m_fPlateR = r;
    floor.m_fPlateG = g;
    floor.m_fPlateB = b;
    m_Doc.ApplyOptions(settings);
}

void PutRackPallet(CGLElement* pStorage, int nBank, int nBay, int nLevel)
{
    auto* pRack = new CMessage;
    pRack->SetCommand(nBank == 1 ? "AddPalletToRack1" : "AddPalletToRack2");
    pRack->SetIntParam("Bank", nBank);
    pRack->SetIntParam("Bay", nBay);
    pRack->SetIntParam("Level", nLevel);
    pStorage->ExecuteCommand(pRack);
}

CGLElement* AddBoxSource(CModelBuilder& b, float x, float y, double dInterval, double dLength,
                         double dWidth, double dHeight)
{
    CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", x, y);
    b.Set(pSource, "Interval", dInterval);
    b.Set(pSource, "Length", dLength);
    b.Set(pSource, "Width", dWidth);
    b.Set(pSource, "Height", dHeight);
    return pSource;
}

namespace
{
// A part source of boxes of 0.4 x 0.3 x 0.25 m, one every dInterval s, across y = 0 whose drawing
// (which stands from its corner) ends at x, where the line it feeds begins.
CGLElement* AddSourceEndingAt(CModelBuilder& b, float x, double dInterval)
{
    CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", 0.0f, 0.0f);
    b.Set(pSource, "PositionX", x - pSource->GetLength());
    b.Set(pSource, "PositionY", -pSource->GetWidth() / 2.0f);
    b.Set(pSource, "Interval", dInterval);
    b.Set(pSource, "Length", 0.4);
    b.Set(pSource, "Width", 0.3);
    b.Set(pSource, "Height", 0.25);
    return pSource;
}
} // namespace

void LimitGeneration(CModelBuilder& b, CGLElement* pSource, int nLoads)
{
    b.Set(pSource, "GenerationLimitCountFlag", 1.0);
    b.Set(pSource, "GenerationLimitCount", static_cast<double>(nLoads));
}

CGLElement* AddStraightConveyor(CModelBuilder& b, float x, float y, double dLength, double dHeading,
                                double dWidth)
{
    CGLElement* pConveyor = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", x, y);
    b.Set(pConveyor, "Length", dLength);
    if (dWidth != 0.0)
        b.Set(pConveyor, "Width", dWidth);
    if (dHeading != 0.0)
        b.Set(pConveyor, "RotationZ", dHeading);
    return pConveyor;
}

// ---- The built-in model ----

namespace
{
struct SLine
{
    float y;                                 // m, across the lines
    float fBoxLength, fBoxWidth, fBoxHeight; // m
    float r, g, b;                           // box colour
    float fInterval;                         // s between boxes
    float fSpeed;                            // m/s
    float fConveyorWidth;                    // m
    int nConveyors;
    float fConveyorLength; // m
    float fSinkInterval;   // s the sink keeps each load
};

// The line's part source centred across y, ending at x (or, with bFromX, beginning there); the
// size and colour properties reach the boxes it makes, its own drawing stands from its corner.
CGLElement* AddSource(CModelBuilder& b, const SLine& line, float x, float y, bool bFromX = false)
{
    CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", 0.0f, 0.0f);
    b.Set(pSource, "PositionX", bFromX ? x : x - pSource->GetLength());
    b.Set(pSource, "PositionY", y - pSource->GetWidth() / 2.0f);
    b.Set(pSource, "Interval", line.fInterval);
    b.Set(pSource, "Length", line.fBoxLength);
    b.Set(pSource, "Width", line.fBoxWidth);
    b.Set(pSource, "Height", line.fBoxHeight);
    b.Set(pSource, "Color1R", line.r);
    b.Set(pSource, "Color1G", line.g);
    b.Set(pSource, "Color1B", line.b);
    return pSource;
}

// A straight conveyor of the line, centred at (x, y), running along +X turned by fHeading
// (-90 runs along +Y, 90 along -Y, 180 along -X).
CGLElement* AddConveyor(CModelBuilder& b, const SLine& line, float x, float y, float fLength,
                        float fHeading)
{
    CGLElement* pConveyor = AddStraightConveyor(b, x, y, fLength);
    if (fHeading != 0.0f)
        b.Set(pConveyor, "RotationZ", fHeading);
    b.Set(pConveyor, "Width", line.fConveyorWidth);
    b.Set(pConveyor, "Speed", line.fSpeed);
    return pConveyor;
}

// The line's sink, which stands from its corner, centred across y past x.
void AddSink(CModelBuilder& b, const SLine& line, CGLElement* pLast, float x, float y)
{
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 0.0f, 0.0f);
    b.Set(pSink, "PositionX", x + 0.1f);
    b.Set(pSink, "PositionY", y - pSink->GetWidth() / 2.0f);
    b.Set(pSink, "Interval", line.fSinkInterval);
    b.Connect(pLast, pSink);
}

// One line from x0 along +X: the source ends where the first conveyor begins, the sink takes
// what the last conveyor delivers.
void BuildLine(CModelBuilder& b, const SLine& line, float x0)
{
    CGLElement* pPrevious = AddSource(b, line, x0, line.y);
    float x = x0;
    for (int i = 0; i < line.nConveyors; ++i)
    {
        CGLElement* pConveyor = AddConveyor(b, line, x + line.fConveyorLength / 2.0f, line.y,
                                            line.fConveyorLength, 0.0f);
        x += line.fConveyorLength;
        b.Connect(pPrevious, pConveyor);
        pPrevious = pConveyor;
    }
    AddSink(b, line, pPrevious, x, line.y);
}
} // namespace

void NameElement(CGLElement* pElement, const std::string& strName)
{
    if (pElement == nullptr || pElement->Rename(strName, 1) == 0)
        throw CModelBuildError("no element " + strName + " could be made");
}

void NameLibraryRelative(CQoremuDoc& doc)
{
    doc.GetRecord().m_strDeviceLibraryFolder = LoadResourceString(458) + "/";
}

void BuildBuiltInModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 16.0);
    // Large red boxes every 4 s on a wide line along +X; small cyan boxes every 2.5 s on a narrow
    // line that comes back along -X and turns down into the merge's branch inlet. Both go on
    // together and split at a decision point into two sinks; neither line backs up.
    const SLine red{-2.0f, 0.6f, 0.45f, 0.35f, 0.9f, 0.1f, 0.1f, 4.0f, 0.6f, 0.7f, 2, 3.5f, 1.0f};
    const SLine cyan{3.0f, 0.4f, 0.3f, 0.25f, 0.1f, 0.8f, 0.9f, 2.5f, 0.8f, 0.5f, 1, 3.5f, 1.0f};
    constexpr float x0 = -5.25f;
    constexpr float L = 3.5f;
    CGLElement* pPrevious = AddSource(b, red, x0, red.y);
    for (int i = 0; i < red.nConveyors; ++i)
    {
        CGLElement* pConveyor = AddConveyor(b, red, x0 + L * (i + 0.5f), red.y, L, 0.0f);
        b.Connect(pPrevious, pConveyor);
        pPrevious = pConveyor;
    }
    // The right merge: main inlet and outlet of 1 m each on the red line, the branch inlet of
    // 1 m coming down from +Y to its merge point.
    const float xMerge = x0 + L * red.nConveyors + 1.0f;
    CGLElement* pMerge = b.Create("CGLMergeConveyer", "RIGHT_MERGE_CONVEYER_", xMerge, red.y);
    b.Set(pMerge, "Width", red.fConveyorWidth);
    b.Set(pMerge, "Speed", red.fSpeed);
    b.Connect(pPrevious, pMerge);
    // Past the merge a left decision point sends the boxes at random, half and half, on along
    // the line or down (-Y) along its branch, each way to a sink of its own.
    constexpr float fShort = 1.5f;
    CGLElement* pOut = AddConveyor(b, red, xMerge + 1.0f + fShort / 2.0f, red.y, fShort, 0.0f);
    b.Connect(pMerge, pOut);
    auto* pSplit = b.CreateAs<CGLDecisionPointConveyer>(
        "CGLLeftDecisionPointConveyer", "LEFT_DECISION_POINT_CONVEYER_", 0.0f, red.y);
    std::vector<std::string> created;
    pSplit->GetCreatedNames(created); // its pusher timers, as a placement click makes them
    b.Set(pSplit, "Width", red.fConveyorWidth);
    b.Set(pSplit, "Speed", red.fSpeed);
    const float xSplit = xMerge + 1.0f + fShort + pSplit->GetBranchPosition();
    b.Set(pSplit, "PositionX", xSplit);
    pSplit->m_bRandomBranch = 1;
    pSplit->SetBranchFlag(1); // a box drawn for the branch waits there for room
    b.Connect(pOut, pSplit);
    const float xOn = xSplit + pSplit->GetBranchPosition2();
    CGLElement* pOn = AddConveyor(b, red, xOn + fShort / 2.0f, red.y, fShort, 0.0f);
    b.Connect(pSplit, pOn);
    AddSink(b, red, pOn, xOn + fShort, red.y);
    const float yBranchEnd = red.y - pSplit->GetBranchLength();
    CGLElement* pDownOut = AddConveyor(b, red, xSplit, yBranchEnd - L / 2.0f, L, 90.0f);
    if (!ConnectElementsSimple(pSplit, pDownOut, 1, 0))
        throw CModelBuildError(pDownOut->GetName() + " refused a link from " + pSplit->GetName());
    CGLElement* pDownSink = b.Create("CGLPartSink", "PART_SINK_", 0.0f, 0.0f);
    b.Set(pDownSink, "PositionX", xSplit - pDownSink->GetLength() / 2.0f);
    b.Set(pDownSink, "PositionY", yBranchEnd - L - 0.1f - pDownSink->GetWidth());
    b.Set(pDownSink, "Interval", red.fSinkInterval);
    b.Connect(pDownOut, pDownSink);

    // The cyan line runs along -X, then a right-hand curve turns it down (-Y) above the merge
    // point; the curve's centre lies one path radius across from its inlet.
    const float r = 2.0f - cyan.fConveyorWidth / 2.0f;
    const float xCurve = xMerge + r; // the curve's inlet
    CGLElement* pSource = AddSource(b, cyan, xCurve + L, cyan.y, true);
    CGLElement* pStraight = AddConveyor(b, cyan, xCurve + L / 2.0f, cyan.y, L, 180.0f);
    b.Connect(pSource, pStraight);
    CGLElement* pCurve =
        b.Create("CGLTurnCurveConveyer", "RIGHT_CURVE_CONVEYER_", xCurve, cyan.y - r);
    // As the document's right-hand curve command does after making the curve.
    static_cast<CGLTurnCurveConveyer*>(pCurve)->SetRightTurn(1);
    b.Set(pCurve, "RotationZ", 90.0);
    b.Set(pCurve, "Width", cyan.fConveyorWidth);
    b.Set(pCurve, "Speed", cyan.fSpeed);
    b.Connect(pStraight, pCurve);
    const float yDown = cyan.y - r;     // where the curve hands on
    const float yBranch = red.y + 1.0f; // the branch inlet's input end
    CGLElement* pDown =
        AddConveyor(b, cyan, xMerge, (yDown + yBranch) / 2.0f, yDown - yBranch, 90.0f);
    b.Connect(pCurve, pDown);
    b.Connect(pDown, pMerge, 1);
    b.FinishModel();
}

// ---- The conveyor-line benchmark family ----

void BuildConveyorLineModel(CQoremuDoc& doc, int nLines)
{
    constexpr int CONVEYORS = 20;
    constexpr float LENGTH = 2.0f;
    constexpr float PITCH = 1.0f; // m between lines
    CModelBuilder b(doc, CONVEYORS * LENGTH + 8.0, PITCH * nLines + 4.0);
    const SLine line{0.0f, 0.4f, 0.3f, 0.25f,     0.9f,   0.1f, 0.1f,
                     1.0f, 0.8f, 0.5f, CONVEYORS, LENGTH, 0.5f};
    for (int i = 0; i < nLines; ++i)
    {
        SLine each = line;
        each.y = PITCH * (static_cast<float>(i) - 0.5f * static_cast<float>(nLines - 1));
        BuildLine(b, each, -0.5f * CONVEYORS * LENGTH);
    }
    b.FinishModel();
}

// ---- Two lines joined at a merge ----

void BuildMergeLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 16.0);
    auto feed = [&b](float x, float y, float fHeading, float fInterval)
    {
        CGLElement* pSource = AddBoxSource(b, x, y, fInterval);
        CGLElement* pConveyor = AddStraightConveyor(b, x, y, 2.0, fHeading);
        b.Connect(pSource, pConveyor);
        return pConveyor;
    };
    // The right merge's point at the origin: main inlet from -X, branch inlet from +Y.
    CGLElement* pMerge = b.Create("CGLMergeConveyer", "RIGHT_MERGE_CONVEYER_", 0.0f, 0.0f);
    b.Connect(feed(-2.0f, 0.0f, 0.0f, 2.0f), pMerge);
    b.Connect(feed(0.0f, 2.0f, 90.0f, 3.0f), pMerge, 1);
    CGLElement* pMiddle = AddStraightConveyor(b, 2.0f, 0.0f, 2.0);
    b.Connect(pMerge, pMiddle);
    // The left/right merge one inlet length past that line, its other inlet fed from +X, its
    // outlet leaving towards -Y.
    CGLElement* pLR = b.Create("CGLLRMergeConveyer", "LR_MERGE_CONVEYER_", 4.0f, 0.0f);
    b.Connect(pMiddle, pLR);
    b.Connect(feed(6.0f, 0.0f, 180.0f, 4.0f), pLR, 1);
    CGLElement* pOut = AddStraightConveyor(b, 4.0f, -2.0f, 2.0, 90.0);
    b.Connect(pLR, pOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 3.7f, -3.1f);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

// ---- The tray line ----

void BuildTrayLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 12.0);
    auto source = [&b](float x, float y, double dInterval)
    {
        CGLElement* p = AddBoxSource(b, x, y, dInterval);
        return p;
    };
    // The tray conveyor from x = -5 to 5, built as the placement command builds it.
    auto* pTrays = b.CreateAs<CGLConveyer2>("CGLConveyer2", "CONVEYER2_", 0.0f, 0.0f);
    std::vector<std::string> created;
    pTrays->GetCreatedNames(created);
    b.Connect(source(-5.6f, 0.0f, 3.0), pTrays);
    // The side line ends at the second insert section, at right angles to the conveyor.
    CGLElement* pSection = pTrays->GetInsertSections().at(1);
    CGLElement* pSide = AddStraightConveyor(b, pSection->GetLocalX(), 1.5f, 2.0, -90.0);
    b.Connect(source(pSection->GetLocalX(), 2.8f, 5.0), pSide);
    b.Connect(pSide, pSection);
    CGLElement* pOut = AddStraightConveyor(b, 6.0f, 0.0f, 2.0);
    b.Connect(pTrays, pOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 7.3f, 0.0f);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

void BuildSectionLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 26.0, 12.0);
    auto source = [&b](float x, float y, double dInterval, const std::string& strDestination)
    {
        CGLElement* p = AddBoxSource(b, x, y, dInterval);
        b.Set(p, "Destination", strDestination);
        return p;
    };
    // The tray conveyor from x = -5 to 5, fed at its entry and at its second insert section.
    auto* pTrays = b.CreateAs<CGLConveyer2>("CGLConveyer2", "CONVEYER2_", 0.0f, 0.0f);
    std::vector<std::string> created;
    pTrays->GetCreatedNames(created);
    b.Connect(source(-5.6f, 0.0f, 3.0, "AREA_A_01"), pTrays);
    CGLElement* pSection = pTrays->GetInsertSections().at(1);
    CGLElement* pSide = AddStraightConveyor(b, pSection->GetLocalX(), 1.5f, 2.0, -90.0);
    b.Connect(source(pSection->GetLocalX(), 2.8f, 5.0, "AREA_B_01"), pSide);
    b.Connect(pSide, pSection);
    CGLElement* pOut = AddStraightConveyor(b, 6.0f, 0.0f, 2.0);
    b.Connect(pTrays, pOut);
    // A T section at the end: area A to its -Z side (main exit), everything else to +Z.
    auto* pT =
        b.CreateAs<CGLSectionConveyer>("CGLSectionConveyer", "SECTION_CONVEYER_", 7.5f, 0.0f);
    pT->GetCreatedNames(created);
    pT->m_nForm = 8;
    pT->m_strDestRule[0] = "AREA_A.*";
    pT->m_nDestRuleMode[0] = 1;
    pT->m_nDefaultExit = 3;
    pT->OnParametersChanged();
    b.Connect(pOut, pT);
    CGLElement* pSinkA = b.Create("CGLPartSink", "PART_SINK_", 7.5f, -1.3f);
    CGLElement* pSinkB = b.Create("CGLPartSink", "PART_SINK_", 7.5f, 1.3f);
    b.Connect(pT, pSinkA);
    if (!ConnectElementsSimple(pT, pSinkB, 1, 0))
        throw CModelBuildError(pSinkB->GetName() + " refused the branch link");
    b.FinishModel();
}

// ---- The palletizing and depalletizing line ----

namespace
{
// The pallet line of BuildPalDepalLineModel shifted by (ox, oy); the depalletized boxes go to
// pBoxTo (a sink of their own when null). Answers the pallet source.
CGLElement* AddPalDepalLine(CModelBuilder& b, float ox, float oy, CGLElement* pBoxTo)
{
    auto conveyor = [&b, ox, oy](float x, float y, double dLength, double dRotation, double dWidth)
    {
        CGLElement* p = AddStraightConveyor(b, ox + x, oy + y, dLength, dRotation, dWidth);
        return p;
    };
    // A section of the given mode whose pallets leave by the -Z exit (bit 16 of the rule set).
    auto section = [&b, ox, oy](float x, float y, int nMode, int nCount)
    {
        auto* p = b.CreateAs<CGLPalDepalSectionConveyer>("CGLPalDepalSectionConveyer",
                                                         "MULTI_FUNCTION_ST_", ox + x, oy + y);
        b.Set(p, "Length", 2.4); // twice a pallet: room ahead is half the length
        b.Set(p, "Width", 1.2);
        p->m_nModeFlags = nMode;
        p->m_nDePalletCount = nCount;
        p->GetBranchLogic().SetFirstInUse(false);
        p->GetBranchLogic().SetModeFlags(16);
        // A pallet is taken in when there is room at the exit it will leave by: every code to
        // the branch exit.
        p->m_nBranchMode = 2;
        p->m_nDefaultExit = SECTION_END_MINUS_Z;
        std::vector<std::string> created;
        p->GetCreatedNames(created); // the marker
        return p;
    };
    CGLElement* pPallets = b.Create("CGLPalletSource", "PALLET_SOURCE_", ox - 7.6f, oy);
    b.Set(pPallets, "Interval", 30.0);
    CGLElement* pIn = conveyor(-5.5f, 0.0f, 3.0, 0.0, 1.2);
    b.Connect(pPallets, pIn);
    auto* pBuild = section(-2.8f, 0.0f,
                           CGLPalDepalSectionConveyer::MODE_PALLETIZE |
                               CGLPalDepalSectionConveyer::FLAG_PLACE_BLOCKED,
                           5);
    b.Connect(pIn, pBuild);
    // Boxes come to the palletizing marker from +Y.
    CGLElement* pBoxes = AddBoxSource(b, ox - 2.8f, oy + 4.2f, 4.0);
    CGLElement* pBoxLine = conveyor(-2.8f, 2.5f, 2.0, -90.0, 0.5);
    b.Connect(pBoxes, pBoxLine);
    b.Connect(pBoxLine, pBuild->GetMarker());
    // Built pallets go down to the depalletizing section.
    CGLElement* pBetween = conveyor(-2.8f, -2.5f, 3.0, -90.0, 1.2);
    if (!ConnectElementsSimple(pBuild, pBetween, 1, 0))
        throw CModelBuildError(pBetween->GetName() + " refused the branch link");
    auto* pBreak = section(-2.8f, -5.0f, CGLPalDepalSectionConveyer::MODE_DEPALLETIZE, 0);
    b.Connect(pBetween, pBreak);
    CGLElement* pBoxOut = conveyor(-0.6f, -5.0f, 2.0, 0.0, 0.5);
    b.Connect(pBreak->GetMarker(), pBoxOut);
    if (pBoxTo == nullptr)
        pBoxTo = b.Create("CGLPartSink", "PART_SINK_", ox + 0.8f, oy - 5.0f);
    b.Connect(pBoxOut, pBoxTo);
    CGLElement* pOut = conveyor(-2.8f, -7.5f, 3.0, -90.0, 1.2);
    if (!ConnectElementsSimple(pBreak, pOut, 1, 0))
        throw CModelBuildError(pOut->GetName() + " refused the branch link");
    CGLElement* pPalletSink = b.Create("CGLPartSink", "PART_SINK_", ox - 2.8f, oy - 9.4f);
    b.Connect(pOut, pPalletSink);
    return pPallets;
}
} // namespace

void BuildPalDepalLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    AddPalDepalLine(b, 0.0f, 0.0f, nullptr);
    b.FinishModel();
}

// ---- The truck berth line ----

namespace
{
// The truck berth line of BuildTruckBerthLineModel shifted by (ox, oy). Its pallets come from
// pPalletFeed when one is given (the pallets then carry strBarCode), else from a pallet source
// of its own. Answers the way-out sink.
CGLElement* AddTruckBerthLine(CModelBuilder& b, float ox, float oy, CGLElement* pPalletFeed,
                              const std::string& strBarCode)
{
    const auto S = [](unsigned n) { return LoadResourceString(n); };
    auto way = [&b, ox, oy](float x, double dLength)
    {
        CGLElement* p = b.Create("CGLTruckBerthConveyer", "TRUCKBERTH_CONVEYER_", ox + x, oy);
        b.Set(p, "Length", dLength);
        b.Set(p, "Width", 1.2);
        return p;
    };
    auto berth = [&b, ox, oy](float x, int nNumber, int nKind, int nModeFlags)
    {
        auto* p = b.CreateAs<CGLTruckBerthPalDepalSectionConveyer>(
            "CGLTruckBerthPalDepalSectionConveyer", "TRUCKBERTH_STATION_", ox + x, oy);
        b.Set(p, "Length", 2.4);
        b.Set(p, "Width", 1.2);
        p->m_nBerthNumber = nNumber;
        p->m_nBerthKind = nKind;
        p->m_fBerthDepth = 2.5f;
        p->m_nModeFlags = nModeFlags;
        p->m_nDePalletCount = 5;
        std::vector<std::string> created;
        p->GetCreatedNames(created); // the marker
        return p;
    };
    CGLElement* pPallets = pPalletFeed;
    if (pPallets == nullptr)
    {
        pPallets = b.Create("CGLPalletSource", "PALLET_SOURCE_", ox - 9.6f, oy);
        b.Set(pPallets, "Interval", 40.0);
    }
    CGLElement* pWayIn = way(-7.0f, 4.0);
    b.Connect(pPallets, pWayIn);
    auto* pStaging = berth(-3.8f, 0, 2, CGLPalDepalSectionConveyer::MODE_PASS);
    b.Connect(pWayIn, pStaging);
    b.AddRuleGroup(pStaging, false, {{"STAGING", "", S(877), S(11487), "STAGING"}});
    auto* pTruck = berth(-1.4f, 1, 1,
                         CGLPalDepalSectionConveyer::MODE_PALLETIZE |
                             CGLPalDepalSectionConveyer::FLAG_PLACE_BLOCKED);
    b.Connect(pStaging, pTruck);
    // The pallets carry the truck's bar code.
    pTruck->m_strBarCode = pPalletFeed == nullptr ? pPallets->GetBarCode() : strBarCode;
    b.AddRuleGroup(pTruck, false, {{"TRUCK", "", S(877), S(12076), pTruck->m_strBarCode}});
    // Boxes come to the truck berth's marker from the side opposite its spur.
    CGLElement* pBoxes = b.Create("CGLPartSource", "PART_SOURCE_", ox - 1.4f, oy + 4.2f);
    b.Set(pBoxes, "Interval", 10.0); // slower than the pallets: some wait staged
    b.Set(pBoxes, "Length", 0.4);
    b.Set(pBoxes, "Width", 0.3);
    b.Set(pBoxes, "Height", 0.25);
    CGLElement* pBoxLine = AddStraightConveyor(b, ox - 1.4f, oy + 2.5f, 2.0, -90.0, 0.5);
    b.Connect(pBoxes, pBoxLine);
    b.Connect(pBoxLine, pTruck->GetMarker());
    CGLElement* pWayOut = way(2.0f, 4.0);
    b.Connect(pTruck, pWayOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", ox + 4.6f, oy);
    b.Connect(pWayOut, pSink);
    auto* pControler = b.CreateAs<CGLTruckBerthControler>(
        "CGLTruckBerthControler", "TRUCKBERTH_CONTROLER_", ox - 5.0f, oy - 4.0f);
    b.Set(pControler, "EmptyDestination", "STAGING");
    b.ConnectNamed(CGLTruckBerthControler::WayInName(), pControler, pWayIn);
    b.ConnectNamed(CGLTruckBerthControler::WayOutName(), pControler, pWayOut);
    CElementList berths{pTruck, pStaging};
    pControler->LinkAllBerths(berths);
    return pSink;
}
} // namespace

void BuildTruckBerthLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 16.0);
    AddTruckBerthLine(b, 0.0f, 0.0f, nullptr, {});
    b.FinishModel();
}

// ---- The robot cell ----

void BuildRobotCellModel(CQoremuDoc& doc)
{
    BuildRobotCellModelWith(doc, "CGLRobot2", "ROBOT_");
}

void BuildRobotCellModelWith(CQoremuDoc& doc, const std::string& strClass,
                             const std::string& strPrefix)
{
    CModelBuilder b(doc, 14.0, 10.0);
    CGLElement* pBoxes = AddBoxSource(b, -5.8f, 0.0f, 10.0);
    CGLElement* pIn = AddStraightConveyor(b, -3.5f, 0.0f, 3.0, 0.0, 0.5);
    b.Connect(pBoxes, pIn);
    CGLElement* pRobot = b.Create(strClass, strPrefix, -1.0f, 0.0f);
    b.Connect(pIn, pRobot);
    CGLElement* pOut = AddStraightConveyor(b, -1.0f, 2.0f, 2.0, 90.0, 0.5);
    b.Connect(pRobot, pOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", -1.0f, 3.8f);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

// ---- The carrying figure's line ----

void BuildCarryingFigureModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 14.0, 8.0);
    CGLElement* pBoxes = AddBoxSource(b, -5.8f, 0.0f, 10.0);
    CGLElement* pIn = AddStraightConveyor(b, -3.5f, 0.0f, 3.0, 0.0, 0.5);
    b.Connect(pBoxes, pIn);
    // The figure's course starts at the first conveyor's end and runs 3 m on along +X.
    CGLElement* pMan = b.Create("CGLMan", "MAN_", -2.0f, 0.0f);
    b.Set(pMan, "CourseLength", 3.0);
    b.Set(pMan, "CycleTime", 8.0);
    b.Connect(pIn, pMan);
    CGLElement* pOut = AddStraightConveyor(b, 2.0f, 0.0f, 2.0, 0.0, 0.5);
    b.Connect(pMan, pOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 3.8f, 0.0f);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

// ---- The scripted figure's line ----

void BuildScriptedFigureModel(CQoremuDoc& doc, const std::string& strScript)
{
    CModelBuilder b(doc, 14.0, 10.0);
    // The figure takes the boxes from the source as its script says: no link.
    AddBoxSource(b, -5.0f, -2.0f, 10.0);
    CGLElement* pMan = b.Create("CGLAnimateMan", "MAN_", -2.0f, 0.0f);
    b.Set(pMan, "DataFileName", strScript);
    CGLElement* pOut = AddStraightConveyor(b, 1.0f, 2.0f, 3.0, 0.0, 0.5);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 4.8f, 2.0f);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

// ---- The self-directed figure's line ----

void BuildSelfDirectedFigureModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 14.0, 10.0);
    CGLElement* pBoxes = AddBoxSource(b, -5.0f, -2.0f, 20.0);
    CGLElement* pMan = b.Create("CGLAnimateMan2", "INTELLIGENT_MAN_", -2.0f, 0.0f);
    b.Connect(pBoxes, pMan);
    CGLElement* pOut = AddStraightConveyor(b, 1.0f, 2.0f, 3.0, 0.0, 0.5);
    b.Connect(pMan, pOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 4.8f, 2.0f);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

// ---- The serial robot's cell ----

void BuildSerialRobotCellModel(CQoremuDoc& doc, int nPortIndex, int nLinkMode)
{
    CModelBuilder b(doc, 12.0, 8.0);
    CGLElement* pBoxes = AddBoxSource(b, -5.8f, 0.0f, 10.0);
    CGLElement* pIn = AddStraightConveyor(b, -3.5f, 0.0f, 3.0, 0.0, 0.5);
    b.Connect(pBoxes, pIn);
    // The port, link mode and frame have no property: they are set on the robot itself.
    auto* pRobot = b.CreateAs<CGLCommRobot>("CGLCommRobot", "COMM_ROBOT_", -1.0f, 0.0f);
    pRobot->SetPortIndex(nPortIndex);
    pRobot->SetLinkMode(nLinkMode);
    pRobot->SetFrame(0.0f, 0.0f, 0.0f, 0.0f);
    pRobot->SetCorner(0);
    b.Connect(pIn, pRobot);
    CGLElement* pPallet = b.Create("CGLPallet", "PALLET_", -1.0f, 1.6f);
    b.Set(pPallet, "Length", 1.2);
    b.Set(pPallet, "Width", 1.0);
    b.Connect(pRobot, pPallet);
    b.FinishModel();
}

// ---- The car track loop ----

CGLCarTrackBase* AddCarTrack(CModelBuilder& b, float x, float y, float fLength, float fRotation)
{
    auto* p = b.CreateAs<CGLCarTrackBase>("CGLCarTrackBase", "CARTRACK_BASE_", x, y);
    b.Set(p, "Length", fLength);
    b.Set(p, "RotationZ", fRotation);
    return p;
}

CGLElement* AddCarTrackCurve(CModelBuilder& b, bool bRight, float x, float y, float fAngle,
                             float fRadius, float fRotation)
{
    CGLElement* p = b.Create(bRight ? "CGLRightCurveCarTrackBase" : "CGLLeftCurveCarTrackBase",
                             "CARTRACK_BASE_", x, y);
    b.Set(p, "Angle", fAngle);
    b.Set(p, "Radius", fRadius);
    b.Set(p, "RotationZ", fRotation);
    return p;
}

SCarLoop AddCarLoop(CModelBuilder& b, float ox, float oy, bool bSplitMain)
{
    SCarLoop loop;
    loop.pFirst = AddCarTrack(b, ox - 3.0f, oy, 6.0f, 0.0f);
    CGLElement* pFork =
        b.Create("CGLDecisionPointCarTrack", "DECISION_POINT_CARTRACK_", ox + 3.0f, oy);
    CGLElement* pMainTurn = AddCarTrackCurve(b, false, ox + 4.5f, oy - 1.0f, 90.0f, 1.5f, 90.0f);
    loop.pMain = AddCarTrack(b, ox + 3.0f, oy - 2.5f, bSplitMain ? 3.0f : 6.0f, 180.0f);
    if (bSplitMain)
        loop.pMainOn = AddCarTrack(b, ox, oy - 2.5f, 3.0f, 180.0f);
    CGLElement* pMainBack = AddCarTrackCurve(b, false, ox - 3.0f, oy - 2.5f, 180.0f, 1.25f, 180.0f);
    CGLElement* pBranchTurn = AddCarTrackCurve(b, true, ox + 4.5f, oy + 1.0f, 90.0f, 1.5f, -90.0f);
    loop.pBranch = AddCarTrack(b, ox + 3.0f, oy + 2.5f, 6.0f, 180.0f);
    CGLElement* pBranchBack =
        AddCarTrackCurve(b, true, ox - 3.0f, oy + 2.5f, 180.0f, 1.25f, 180.0f);
    b.Connect(loop.pFirst, pFork);
    b.Connect(pFork, pMainTurn);
    if (!ConnectElementsSimple(pFork, pBranchTurn, 1, 0))
        throw CModelBuildError(pBranchTurn->GetName() + " refused the branch of " +
                               pFork->GetName());
    b.Connect(pMainTurn, loop.pMain);
    if (bSplitMain)
    {
        b.Connect(loop.pMain, loop.pMainOn);
        b.Connect(loop.pMainOn, pMainBack);
    }
    else
        b.Connect(loop.pMain, pMainBack);
    b.Connect(pMainBack, loop.pFirst);
    b.Connect(pBranchTurn, loop.pBranch);
    b.Connect(loop.pBranch, pBranchBack);
    b.Connect(pBranchBack, loop.pFirst);
    return loop;
}

CGLElement* AddTrackStation(CModelBuilder& b, const char* pszClass, const char* pszPrefix,
                            CGLCarTrackBase* pTrack, float x)
{
    CGLElement* p = b.Create(pszClass, pszPrefix, 0.0f, 0.0f);
    p->SetParentDevice(pTrack);
    p->SetPosition(x, 0.0f, 0.0f);
    if (!(std::string(pszClass) == "CGLInputSection" ? pTrack->AttachInputSection(p)
                                                     : pTrack->AttachOutputSection(p)))
        throw CModelBuildError(pTrack->GetName() + " refused the station " + p->GetName());
    return p;
}

void AddCarOnTrack(CModelBuilder& b, CGLCarTrackBase* pTrack, float x, CGLElement* pDispatcher)
{
    auto* pCar = b.CreateAs<CGLCar>("CGLCar", "CAR_", 0.0f, 0.0f);
    if (!pTrack->AddBox(pCar))
        throw CModelBuildError(pTrack->GetName() + " refused the car " + pCar->GetName());
    pCar->SetLocalX(x);
    pTrack->SortCarsByPosition();
    pCar->CaptureHome();
    b.ConnectNamed(ControlConnectName(3), pDispatcher, pCar);
}

SCarIntake AddCarTrackIntake(CModelBuilder& b)
{
    SCarIntake intake;
    intake.loop = AddCarLoop(b, 0.0f, 0.0f, false);
    intake.pInput =
        AddTrackStation(b, "CGLInputSection", "INPUT_SECTION_", intake.loop.pFirst, 2.0f);
    intake.pFeed = AddStraightConveyor(b, -1.0f, -6.5f, 5.0, 90.0);
    b.Connect(intake.pFeed, intake.pInput);
    intake.pDispatcher =
        b.CreateAs<CGLAGVcontroller>("CGLAGVcontroller", "CARTRACK_CONTROLLER_", -6.0f, 2.0f);
    intake.pDispatcher->SetAssignMode(1);
    b.ConnectNamed(ControlConnectName(1), intake.pDispatcher, intake.pInput);
    return intake;
}

void BuildCarTrackModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 14.0);
    const SCarIntake intake = AddCarTrackIntake(b);
    CGLCarTrackBase* pFirst = intake.loop.pFirst;
    CGLCarTrackBase* pMain = intake.loop.pMain;
    CGLCarTrackBase* pBranch = intake.loop.pBranch;
    CGLElement* pFeed = intake.pFeed;
    CGLAGVcontroller* pDispatcher = intake.pDispatcher;
    // Each way has an output section that feeds a conveyor to a sink; a part source of its own
    // sends boxes bound for it onto the feed conveyor, the two in turn.
    int nSide = 0;
    for (CGLCarTrackBase* pWay : {pMain, pBranch})
    {
        const float fSide = pWay == pMain ? -1.0f : 1.0f;
        CGLElement* pOutput = AddTrackStation(b, "CGLOutputSection", "OUTPUT_SECTION_", pWay, 3.0f);
        b.ConnectNamed(ControlConnectName(2), pDispatcher, pOutput);
        CGLElement* pAway = AddStraightConveyor(b, 0.0f, fSide * 4.5f, 2.0, -90.0 * fSide);
        b.Connect(pOutput, pAway);
        b.Connect(pAway, b.Create("CGLPartSink", "PART_SINK_", 0.0f, fSide * 6.0f));
        CGLElement* pSource =
            b.Create("CGLPartSource", "PART_SOURCE_", -1.0f - 0.6f * nSide, -9.0f);
        b.Set(pSource, "Interval", 50.0);
        if (nSide == 1)
        {
            b.Set(pSource, "GenerationStartTimeFlag", 1.0);
            b.Set(pSource, "GenerationStartTime", 25.0);
        }
        b.Set(pSource, "Length", 0.4);
        b.Set(pSource, "Width", 0.3);
        b.Set(pSource, "Height", 0.25);
        b.Set(pSource, "Destination", pOutput->GetName());
        b.Connect(pSource, pFeed);
        ++nSide;
    }
    AddCarOnTrack(b, pMain, 1.0f, pDispatcher);
    AddCarOnTrack(b, pFirst, 4.5f, pDispatcher);
    b.FinishModel();
}

// ---- Elevators and the lifter ----

void CModelBuilder::SetFloorElevations(const std::vector<double>& aElevations)
{
    if (aElevations.empty())
        throw CModelBuildError("a building needs a floor");
    m_Doc.SetFloorCount(static_cast<int>(aElevations.size()));
    CEnvironmentSettings settings;
    m_Doc.FillEnvironmentSettings(settings);
    if (settings.m_aFloors.empty())
        throw CModelBuildError("the document has no floor");
    const CEnvironmentSettings::SFloor first = settings.m_aFloors[0];
    settings.m_aFloors.resize(aElevations.size(), first);
    for (std::size_t i = 0; i < aElevations.size(); ++i)
    {
        settings.m_aFloors[i].m_dElevation = m_Doc.ToDisplayUnits(aElevations[i]);
        if (i > 0)
            settings.m_aFloors[i].m_bPlate = 0;
    }
    m_Doc.ApplyOptions(settings);
}

SElevatorSections AddElevatorWithSections(CModelBuilder& b, float x, float y, float fOutputHeight)
{
    auto* pLift = b.CreateAs<CGLElevator>("CGLElevator", "ELEVATOR_", x, y);
    b.Set(pLift, "ReturnInput", 1.0);
    b.Set(pLift, "UpwardSpeed", 0.5);
    b.Set(pLift, "DownwardSpeed", 0.8);
    // Sections are placed by the elevator beside its shaft, floor by place; the output section
    // is then raised to its floor.
    SElevatorSections sections;
    sections.pInput = b.Create("CGLInputSection", "INPUT_SECTION_", 0.0f, 0.0f);
    if (!pLift->AttachInputSection(sections.pInput))
        throw CModelBuildError(pLift->GetName() + " refused " + sections.pInput->GetName());
    sections.pOutput = b.Create("CGLOutputSection", "OUTPUT_SECTION_", 0.0f, 0.0f);
    if (!pLift->AttachOutputSection(sections.pOutput))
        throw CModelBuildError(pLift->GetName() + " refused " + sections.pOutput->GetName());
    sections.pOutput->SetPositionZ(fOutputHeight);
    return sections;
}

void BuildElevatorLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 16.0, 10.0);
    b.SetFloorElevations({0.0, 3.0});
    const auto [pInput, pOutput] = AddElevatorWithSections(b, 0.0f, 0.0f, 3.0f);

    CGLElement* pSource = AddBoxSource(b, 6.5f, 0.8f, 20.0);
    CGLElement* pFeed = AddStraightConveyor(b, 5.5f, 0.8f, 3.5, 180.0);
    b.Connect(pSource, pFeed);
    b.Connect(pFeed, pInput);
    doc.SetCurrentFloor(1);
    CGLElement* pAway = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", -2.0f, 0.8f, 3.0f);
    b.Set(pAway, "Length", 3.0);
    b.Set(pAway, "RotationZ", 180.0);
    b.Connect(pOutput, pAway);
    b.Connect(pAway, b.Create("CGLPartSink", "PART_SINK_", -5.5f, 0.8f, 3.0f));
    doc.SetCurrentFloor(0);
    b.FinishModel();
}

void BuildLifterModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 12.0, 10.0);
    b.SetFloorElevations({0.0, 3.0, 6.0, 9.0});
    auto* pLifter = b.CreateAs<CGLLifter>("CGLLifter", "LIFTER_", 0.0f, 0.0f);
    // What placing it does: floor heights from the document and its IO points.
    pLifter->OnPlaced();
    pLifter->CycleFloorIOMark2(2);
    b.FinishModel();
}

// ---- The rack and stock lines ----

namespace
{
// A part source making a box every 2 s onto a straight conveyor of 3 m ending at x = 0; the
// conveyor.
CGLElement* AddFeedLine(CModelBuilder& b)
{
    CGLElement* pSource = AddSourceEndingAt(b, -3.0f, 2.0);
    CGLElement* pConveyor = AddStraightConveyor(b, -1.5f, 0.0f, 3.0, 0.0, 0.5);
    b.Set(pConveyor, "Speed", 0.8);
    b.Connect(pSource, pConveyor);
    return pConveyor;
}
} // namespace

void BuildRackLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 16.0, 10.0);
    CGLElement* pConveyor = AddFeedLine(b);
    auto* pRack = b.CreateAs<CGLRack>("CGLRack", "RACK_", 0.5f, 1.0f);
    b.Set(pRack, "BayCount", 4.0);
    b.Set(pRack, "LevelCount", 2.0);
    b.Set(pRack, "SpanCount", 1.0);
    b.Set(pRack, "SpanCellCount", 4.0);
    b.Set(pRack, "RotationZ", -90.0);
    // As the layout command does after a change of the counts.
    pRack->RebuildCells();
    pRack->SetAllCellColors(pRack->m_fColor3R, pRack->m_fColor3G, pRack->m_fColor3B);
    pRack->RebuildGeometry();
    pRack->UpdatePlateGeometry();
    b.Connect(pConveyor, pRack);
    b.FinishModel();
}

CGLStock* AddStockOfRacks(CModelBuilder& b, float x, float y, int nRacks,
                          const std::string& strName)
{
    auto* pStock = b.CreateAs<CGLStock>("CGLStock", "STOCK_", x, y);
    if (!strName.empty() && pStock->Rename(strName, 1) == 0)
        throw CModelBuildError("no stock " + strName + " could be made");
    b.Set(pStock, "Length", 10.0);
    b.Set(pStock, "Width", 6.0);
    b.Set(pStock, "RackSpanCount", 1.0);
    b.Set(pStock, "RackSpanCellCount", 2.0);
    b.Set(pStock, "RackLevelCount", 2.0);
    pStock->SetRackBayCount(2);
    for (int i = 0; i < nRacks; ++i)
        if (AddRackToStock(pStock) == nullptr)
            throw CModelBuildError("the stock refused a rack");
    return pStock;
}

void BuildStockLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    CGLElement* pConveyor = AddFeedLine(b);
    CGLStock* pStock = AddStockOfRacks(b, 5.0f, 0.0f, 3);
    b.Connect(pConveyor, pStock);
    b.FinishModel();
}

// ---- The carrousel line ----

void BuildCarrouselLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    CGLElement* pConveyor = AddFeedLine(b);
    CGLStock* pStock = AddStockOfRacks(b, 5.0f, 0.0f, 0);
    CGLCarrousel* pCar = AddCarrouselToStock(pStock);
    if (pCar == nullptr)
        throw CModelBuildError("the stock refused the carrousel");
    pCar->SetSpanCount(6);
    pCar->SetStratumLevelCount(2);
    pCar->SetSpeed(1.0f);
    pCar->SetHAcceleration(1.0f);
    pCar->Revalidate();
    b.Connect(pConveyor, pStock);
    b.FinishModel();
}

// A movable stock of four back-to-back racks and two workers in front of it whose instruction
// lines take the box of a cell each and walk back: the first (ILM_1, nearer) to bank 3, the
// second (ILM_2) to bank 1. The stock opens the first's aisle; the second waits at the end of its
// aisle until the first has left.
void BuildMovableStockModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    auto* pStock = b.CreateAs<CGLMovableStock>("CGLMovableStock", "MOVABLE_STOCK_", 2.0f, 2.0f);
    pStock->SetRackCount(4.0f);
    pStock->SetSpeed(0.5f);
    pStock->Revalidate();
    struct SWorker
    {
        const char* pszName;
        int nBank;
        float x;
    };
    for (const SWorker& w : {SWorker{"ILM_1", 3, 5.0f}, SWorker{"ILM_2", 1, -3.0f}})
    {
        CGLRack* pRack = pStock->FindRackOfBank(w.nBank, 1);
        CGLElement* pBox = b.Create("CGLBox", "BOX_", 0.0f, 0.0f);
        if (pRack == nullptr || pBox == nullptr || pRack->AddBoxToCell(pBox, 1, 1, nullptr) == 0)
            throw CModelBuildError("the movable stock refused a box");
        auto* pWorker = b.CreateAs<CGLInstructionListMan>("CGLInstructionListMan",
                                                          "INSTRUCTION_LIST_MAN_", w.x, -2.0f);
        NameElement(pWorker, w.pszName);
        pWorker->SetSpeed(1.0f);
        pWorker->ApplySettings();
        char szCell[16];
        std::snprintf(szCell, sizeof szCell, "%02d-01-01", w.nBank);
        const std::vector<std::vector<std::string>> lines = {
            {"PICKUP_LOCATION", pStock->GetName(), szCell, "1"},
            {"GOTO_POS", std::to_string(w.x), "0", "-2"}};
        for (const std::vector<std::string>& line : lines)
        {
            auto pLine = std::make_unique<CMessage>();
            pLine->SetCommand(line.front());
            const CCommandSignature* pSignature = FindCommandSignature(line.front());
            if (pSignature == nullptr)
                throw CModelBuildError("no command " + line.front());
            pSignature->BindArgsToMessage(*pLine, {line.begin() + 1, line.end()});
            pWorker->ReceiveTransportInstruction(std::move(pLine));
        }
    }
    b.FinishModel();
}

void BuildInstructionJobModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    CGLStock* pStock = AddStockOfRacks(b, 5.0f, 0.0f, 2);
    NameElement(pStock, "RACKS_A1");
    pStock->SetAreaName("A1");
    auto* pManager = new CGLStockPalletManager;
    pManager->m_strName = "STOCKA1";
    pManager->SetDocument(&doc);
    doc.AddElement(pManager, true);
    pManager->AddConnection(ControlConnectName(1), pStock);
    auto* pWorker = new CGLInstructionListMan;
    pWorker->m_strName = "ILM_1";
    pWorker->m_pDocument = &doc;
    doc.AddElement(pWorker, true);
    b.FinishModel();
}

// ---- The curved line ----

void BuildCurveLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    constexpr float W = 0.4f;            // every conveyor's width
    constexpr float r = 2.0f - W / 2.0f; // centre line of the curves (outer radius 2)
    constexpr float x0 = -6.0f;          // where the first conveyor begins; the line runs along +X

    CGLElement* pSource = AddSourceEndingAt(b, x0, 2.0);

    // A heading of -90 degrees turns a conveyor's run from +X to +Y, 90 from +X to -Y.
    CGLElement* pFirst = AddStraightConveyor(b, x0 + 1.0f, 0.0f, 2.0);
    b.Connect(pSource, pFirst);

    // Right-hand curve: entered along +X, left along +Y; its centre lies one path radius
    // across from the inlet.
    const float xCurve = x0 + 2.0f;
    CGLElement* pCurve = b.Create("CGLTurnCurveConveyer", "RIGHT_CURVE_CONVEYER_", xCurve, r);
    // As the document's right-hand curve command does after making the curve.
    static_cast<CGLTurnCurveConveyer*>(pCurve)->SetRightTurn(1);
    b.Set(pCurve, "RotationZ", -90.0);
    b.Connect(pFirst, pCurve);

    const float xUp = xCurve + r; // the run along +Y
    CGLElement* pAccum = b.Create("CGLAccumConveyer", "ACCUM_CONVEYER_", xUp, r + 1.5f);
    b.Set(pAccum, "Length", 3.0);
    b.Set(pAccum, "BoxCountDef", 3);
    b.Set(pAccum, "RotationZ", -90.0);
    b.Connect(pCurve, pAccum);

    // Right turn: inlet leg of 1 m along +Y, side leg of 0.5 m along -X.
    const float yTurn = r + 3.0f + 1.0f;
    CGLElement* pTurn =
        b.Create("CGLRightTurnConveyer", "RIGHT_TURN_CONVEYER_", xUp + W / 2.0f, yTurn);
    b.Set(pTurn, "RotationZ", -90.0);
    b.Connect(pAccum, pTurn);

    // Left curve from -X to +Y; its centre one path radius across from the inlet.
    const float xLeft = xUp - 0.5f; // the side leg ends 0.5 m from the inlet leg's centre line
    CGLElement* pLeft =
        b.Create("CGLLeftTurnCurveConveyer", "LEFT_CURVE_CONVEYER_", xLeft, yTurn + r);
    b.Set(pLeft, "RotationZ", 90.0);
    b.Connect(pTurn, pLeft);

    CGLElement* pLast = AddStraightConveyor(b, xLeft - r, yTurn + r + 1.0f, 2.0, -90.0);
    b.Connect(pLeft, pLast);

    // The sink keeps each box 3 s and takes four before it is full: the line backs up.
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 0.0f, 0.0f);
    b.Set(pSink, "PositionX", xLeft - r - pSink->GetWidth() / 2.0f);
    b.Set(pSink, "PositionY", yTurn + r + 2.1f);
    b.Set(pSink, "Height", 1.0);
    b.Set(pSink, "Interval", 3.0);
    b.Set(pSink, "Limit", 1);
    b.Connect(pLast, pSink);

    b.FinishModel();
}

// ---- The line of line devices ----

void BuildLineDevicesModel(CQoremuDoc& doc, int nPortIndex)
{
    CModelBuilder b(doc, 24.0, 8.0);
    float x = -10.0f; // where the next element begins; the line runs along +X
    auto place = [&](const char* pszClass, const char* pszPrefix, float fLength)
    {
        CGLElement* p = b.Create(pszClass, pszPrefix, x + fLength / 2.0f, 0.0f);
        b.Set(p, "Length", fLength);
        x += fLength;
        return p;
    };

    CGLElement* pSource = AddSourceEndingAt(b, x, 3.0);

    CGLElement* pFirst = place("CGLConveyer", "STRAIGHT_CONVEYER_", 4.0f);
    b.Connect(pSource, pFirst);
    // The stopper at the middle of the first conveyor, as the document's stopper command puts it.
    CGLElement* pStopper = b.Create("CGLStopperDevice", "STOPPER_", 0.0f, 0.0f);
    pStopper->SetPosition(2.0f, pFirst->GetHeight(), 0.0f);
    pStopper->SetWidth(pFirst->GetWidth());
    pStopper->SetParentDevice(pFirst);
    pStopper->SetPlacedDevice(0);
    pFirst->OnChildAdded(pStopper);

    auto* pChute =
        static_cast<CGLShootConveyer*>(place("CGLShootConveyer", "SHOOT_CONVEYER_", 2.0f));
    pChute->SetCapacity(5);
    b.Connect(pFirst, pChute);

    CGLElement* pTurn = place("CGLPartTurn", "PART_TURN_", 0.6f);
    b.Connect(pChute, pTurn);

    auto* pDimlo = static_cast<CGLDimlo*>(place("CGLDimlo", "DIMLO_", 1.2f));
    pDimlo->SetPortNumber(nPortIndex);
    b.Connect(pTurn, pDimlo);

    CGLElement* pSecond = place("CGLConveyer", "STRAIGHT_CONVEYER_", 2.0f);
    b.Connect(pDimlo, pSecond);

    // Loads enter the cage station through its input section.
    auto* pStation =
        static_cast<CGLCageStation2*>(place("CGLCageStation2", "CAGE_STATION2_", 1.2f));
    std::vector<std::string> created;
    pStation->GetCreatedNames(created);
    b.Connect(pSecond, doc.FindElementByName(created.at(0)));

    CGLElement* pThird = place("CGLConveyer", "STRAIGHT_CONVEYER_", 2.0f);
    b.Connect(pStation, pThird);

    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 0.0f, 0.0f);
    b.Set(pSink, "PositionX", x + pSink->GetLength() / 2.0f);
    b.Connect(pThird, pSink);

    b.FinishModel();
}

// ---- The transfer car and the turntable ----

namespace
{
// The lines of a transfer car whose track runs along +X from the origin: a part source at
// (2, -5), a box every 30 s bound for pOutput (nLimit boxes when nLimit > 0) -> a conveyor of 3 m
// up to pInput at 2 m; the conveyor of 3 m down from pOutput at 8 m and the sink behind it, left
// for the caller to link as the output hands on.
struct STransferLines
{
    CGLElement* pAway = nullptr;
    CGLElement* pSink = nullptr;
};
STransferLines AddTransferLines(CModelBuilder& b, CGLElement* pInput, CGLElement* pOutput,
                                int nLimit)
{
    CGLElement* pSource = AddBoxSource(b, 2.0f, -5.0f, 30.0);
    if (nLimit > 0)
        LimitGeneration(b, pSource, nLimit);
    b.Set(pSource, "Destination", pOutput->GetName());
    CGLElement* pFeed = AddStraightConveyor(b, 2.0f, -2.6f, 3.0, 90.0);
    STransferLines lines;
    lines.pAway = AddStraightConveyor(b, 8.0f, -2.6f, 3.0, -90.0);
    lines.pSink = b.Create("CGLPartSink", "PART_SINK_", 8.0f, -5.0f);
    b.Connect(pSource, pFeed);
    b.Connect(pFeed, pInput);
    return lines;
}
} // namespace

void BuildTraverserLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    // The track runs along +X from (0, 0); its stations stand on it in its own frame.
    auto* pCar = b.CreateAs<CGLTraverser>("CGLTraverser", "TRAVERSER_", 0.0f, 0.0f);
    auto station = [&b, pCar](const std::string& strClass, const std::string& strPrefix, float x)
    {
        CGLElement* p = b.Create(strClass, strPrefix, 0.0f, 0.0f);
        p->SetPosition(x, 0.0f, -0.6f);
        if (!(strClass == "CGLInputSection" ? pCar->AttachInputSection(p)
                                            : pCar->AttachOutputSection(p)))
            throw CModelBuildError(pCar->GetName() + " refused the station " + p->GetName());
        return p;
    };
    CGLElement* pInput = station("CGLInputSection", "INPUT_SECTION_", 2.0f);
    CGLElement* pOutput = station("CGLOutputSection", "OUTPUT_SECTION_", 8.0f);
    const STransferLines lines = AddTransferLines(b, pInput, pOutput, 0);
    b.Connect(pOutput, lines.pAway);
    b.Connect(lines.pAway, lines.pSink);
    b.FinishModel();
}

void BuildTurnTableLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 16.0, 16.0);
    CGLElement* pSource = AddBoxSource(b, -4.5f, 0.0f, 15.0);
    CGLElement* pIn = AddStraightConveyor(b, -2.2f, 0.0f, 3.0);
    CGLElement* pTable = b.Create("CGLTurnTable", "TURNTABLE_", 0.0f, 0.0f);
    CGLElement* pOut = AddStraightConveyor(b, 0.0f, -2.2f, 3.0, -90.0);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 0.0f, -4.2f);
    b.Connect(pSource, pIn);
    b.Connect(pIn, pTable);
    b.Connect(pTable, pOut);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

void BuildHoistCraneLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 12.0);
    // The gantry spans x -5..5 and y -3..3; the feeding conveyor ends under it at x -3, the
    // receiving one starts under it at x 3.
    CGLElement* pCrane = b.Create("CGLHoistCrane", "HOIST_CRANE_", 0.0f, 0.0f);
    CGLElement* pFeed = AddStraightConveyor(b, -5.5f, 0.0f, 5.0);
    CGLElement* pAway = AddStraightConveyor(b, 5.5f, 0.0f, 5.0);
    CGLElement* pSource = AddBoxSource(b, -8.5f, 0.0f, 90.0);
    // Target mode 1: the crane delivers to the element the box's Destination names.
    b.Set(pSource, "Destination", pAway->GetName());
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 8.5f, 0.0f);
    b.Connect(pSource, pFeed);
    b.Connect(pFeed, pCrane);
    b.Connect(pAway, pSink);
    b.FinishModel();
}

// ---- Branch rules and line signals ----

void ReadGenerationFile(CGLElement* pSource, const std::vector<std::string>& lines)
{
    std::string strFolder =
        (std::filesystem::temp_directory_path() / "qoremu-generation-XXXXXX").string();
    if (::mkdtemp(strFolder.data()) == nullptr)
        throw CModelBuildError("no folder for the generation file");
    const std::filesystem::path file = std::filesystem::path(strFolder) / "Generation.dat";
    {
        std::ofstream out(file, std::ios::binary);
        for (const std::string& strLine : lines)
            out << strLine << "\r\n";
    }
    constexpr int GENERATION_FILE = 102;
    const int nRead = pSource->ReadDataFile(GENERATION_FILE, {file.string()});
    std::error_code ec;
    std::filesystem::remove_all(strFolder, ec);
    if (nRead != 1)
        throw CModelBuildError(pSource->GetName() + " refused its generation file");
}

void BuildBranchRulesModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 12.0);
    // Two lines along +X, 0.4 m boxes, conveyors of 3 m at 0.5 m/s.
    auto line = [&b](float y, float fInterval, CGLElement* pFlow)
    {
        const SLine each{y,         0.4f, 0.3f, 0.25f, 0.9f, 0.6f, 0.1f,
                         fInterval, 0.5f, 0.5f, 3,     3.0f, 1.0f};
        CGLElement* pSource = AddSource(b, each, -9.0f, y);
        std::vector<CGLElement*> conveyors;
        CGLElement* pPrevious = pSource;
        float x = -9.0f;
        for (int i = 0; i < each.nConveyors; ++i)
        {
            if (i == 1 && pFlow != nullptr)
            {
                // The flow controller stands where the second conveyor begins.
                b.Set(pFlow, "PositionX", x - pFlow->GetLength() / 2.0f);
                b.Set(pFlow, "PositionY", y);
                b.Connect(pPrevious, pFlow);
                pPrevious = pFlow;
            }
            CGLElement* pConveyor = AddConveyor(b, each, x + 1.5f, y, 3.0f, 0.0f);
            b.Connect(pPrevious, pConveyor);
            conveyors.push_back(pConveyor);
            pPrevious = pConveyor;
            x += 3.0f;
        }
        AddSink(b, each, pPrevious, x, y);
        return std::pair{pSource, conveyors};
    };

    const auto [pSource1, line1] = line(-2.0f, 3.0f, nullptr);
    b.Set(pSource1, "GenerationFile", 1);
    b.Set(pSource1, "GenerationFormatGenerationTime", 0);
    std::vector<std::string> rows;
    for (int i = 1; i <= 1000; ++i)
        rows.push_back("BC" + std::to_string(i) + (i % 2 ? ",A" : ",B"));
    ReadGenerationFile(pSource1, rows);
    b.Set(pSource1, "GenerationFileName", "Generation.dat");

    CGLElement* pSensor = b.AddSensor(line1[1]);
    b.Set(pSensor, "Speed", 2.0);
    CGLElement* pLast = line1[2];
    b.ConnectNamed(ControlConnectName(1), pLast, pSensor);
    const auto S = [](unsigned nId) { return LoadResourceString(nId); };
    b.AddRuleGroup(pLast, false, {{"A_LOADS", "", S(877), S(11487), "A"}});
    b.AddRuleGroup(pLast, true, {{"SENSOR_ON", pSensor->GetName(), S(864), S(863)}});

    CGLElement* pFlow = b.Create("CGLFlowController", "FLOW_CONTROLLER_", 0.0f, 0.0f);
    b.Set(pFlow, "HighFlow", 3);
    b.Set(pFlow, "LowFlow", 1);
    const std::vector<CGLElement*> line2 = line(2.0f, 1.0f, pFlow).second;
    // The zone ends where the last conveyor takes a load.
    b.ConnectNamed(ControlConnectName(1), pFlow, line2[2]);

    CGLElement* pPower = b.Create("CGLPowerControler", "POWER_CONTROLER_", -10.0f, 0.0f);
    b.ConnectNamed(ControlConnectName(1), pPower, line1[0]);
    b.ConnectNamed(ControlConnectName(1), pPower, line2[0]);
    b.FinishModel();
}

// ---- Carriers of loose goods on a line ----

namespace
{
CGLBoxOfCarton* NewCarton(CQoremuDoc& doc, const std::string& strProduct, int n)
{
    auto* p = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
    p->SetProductCode(strProduct);
    p->SetQuantity(n);
    p->SetDestination("");
    return p;
}
} // namespace

void BuildCarrierLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc);
    doc.SetCurrentFloor(0);
    std::vector<CGLElement*> conveyors;
    for (int i = 0; i < 4; ++i)
    {
        CGLElement* p = AddStraightConveyor(b, 2.0f * i, 0.0f, 2.0, 0.0, 1.2);
        b.Set(p, "Speed", 0.5);
        if (!conveyors.empty())
            b.Connect(conveyors.back(), p);
        conveyors.push_back(p);
    }
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 8.0f, 0.0f);
    b.Set(pSink, "Interval", 1.0);
    b.Connect(conveyors.back(), pSink);

    CGLElement* pCarrier = b.Create("CGLPalletOfBara", "PALLET_", 0.0f, 0.0f);
    for (const auto& [pszProduct, n] : {std::pair{"C", 2}, std::pair{"A", 5}, std::pair{"B", 3}})
        pCarrier->AddBox(NewCarton(doc, pszProduct, n));
    CGLElement* pContainer = b.Create("CGLOricon", "ORICON_", 0.0f, 0.0f);
    b.Set(pContainer, "Length", 0.6);
    b.Set(pContainer, "Width", 0.4);
    pContainer->AddBox(NewCarton(doc, "A", 12));
    CGLElement* pCart = b.Create("CGLPickingCart", "PICKING_CART_", 0.0f, 0.0f);
    for (const char* pszCode : {"OC1", "OC2"})
    {
        CGLElement* p = b.Create("CGLOricon", "ORICON_", 0.0f, 0.0f);
        b.Set(p, "Length", 0.4);
        b.Set(p, "Width", 0.3);
        p->SetBarCode(pszCode);
        pCart->AddBox(p);
    }
    CGLBoxOfCarton* pSorted = NewCarton(doc, "B", 4);
    pSorted->SetDestination("OC2");
    pCart->AddBox(pSorted);
    CGLElement* const aLoads[3] = {pCarrier, pContainer, pCart};
    for (std::size_t i = 0; i < 3; ++i)
        if (conveyors[i]->AddBox(aLoads[i]) == 0)
            throw CModelBuildError("a conveyor refused its load");
    doc.SetModifiedFlag(false);
}

// ---- The branch lines ----

void BuildBranchLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 20.0);
    auto conveyor = [&b](float x, float y, float fHeading)
    {
        CGLElement* p = AddStraightConveyor(b, x, y, 2.0, fHeading);
        return p;
    };
    auto feed = [&](float x, float y, float fHeading, float fInterval)
    {
        CGLElement* pSource = AddBoxSource(b, x, y, fInterval);
        CGLElement* pConveyor = conveyor(x, y, fHeading);
        b.Connect(pSource, pConveyor);
        return pConveyor;
    };
    auto drain = [&](CGLElement* pFrom, bool bBranch, float x, float y, float fHeading)
    {
        CGLElement* pOut = conveyor(x, y, fHeading);
        if (!ConnectElements(pFrom, pOut, bBranch, 0, 0, false))
            throw CModelBuildError(pOut->GetName() + " refused a link from " + pFrom->GetName());
        CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", x, y);
        b.Connect(pOut, pSink);
    };
    // The decision point's branch point at the origin: fed from -X, its main outlet on to +X,
    // its branch towards +Y. A box every 2 s goes either way, half and half.
    auto* pSplit = b.CreateAs<CGLDecisionPointConveyer>("CGLDecisionPointConveyer",
                                                        "DECISION_POINT_CONVEYER_", 0.0f, 0.0f);
    std::vector<std::string> created;
    pSplit->GetCreatedNames(created); // its pusher timers, as a placement click makes them
    pSplit->m_bRandomBranch = 1;
    b.Connect(feed(-3.05f, 0.0f, 0.0f, 2.0f), pSplit);
    drain(pSplit, false, 1.05f, 0.0f, 0.0f);
    drain(pSplit, true, 0.0f, 1.25f, 90.0f);
    // The cross conveyor at (0, -8): its main lane along X, its branch inlet fed from +Y. Without
    // branch rules every box leaves by the main outlet, the branch-fed ones turning into it.
    CGLElement* pCross = b.Create("CGLCrossConveyer", "CROSS_CONVEYER_", 0.0f, -8.0f);
    b.Connect(feed(-3.0f, -8.0f, 0.0f, 3.0f), pCross);
    b.Connect(feed(0.0f, -5.0f, -90.0f, 4.0f), pCross, 1);
    drain(pCross, false, 1.0f, -8.0f, 0.0f);
    drain(pCross, true, 0.0f, -9.0f, -90.0f);
    b.FinishModel();
}

// ---- The compact sorter ----

namespace
{
struct SCompactSorter
{
    CGLElement* pFeed = nullptr;      // the conveyor into the inlet
    CGLCompactSorter* pOut = nullptr; // the section carrying the outlets
};

// The loop of BuildCompactSorterModel shifted by (ox, oy), with its six outlets and cage
// stations of nCagePlaces each, its inlet and the conveyor that feeds it.
SCompactSorter AddCompactSorterLoop(CModelBuilder& b, float ox, float oy, int nCagePlaces)
{
    CQoremuDoc& doc = b.GetDocument();
    // The loop: a straight section from (-3, 0) along +X, a half circle, a straight section back
    // along -X at y = -2 and a half circle home.
    auto section =
        [&b, ox, oy](const char* pszClass, const char* pszPrefix, float x, float y, float fHeading)
    {
        auto* p = b.CreateAs<CGLCompactSorter>(pszClass, pszPrefix, ox + x, oy + y);
        if (fHeading != 0.0f)
            b.Set(p, "RotationZ", fHeading);
        b.Set(p, "ConveyerSpeed", 0.5);
        return p;
    };
    auto curve = [&](float x, float y, float fHeading)
    {
        CGLCompactSorter* p =
            section("CGLLeftCurveCompactSorter", "LEFT_COMPACT_SORTER_", x, y, fHeading);
        b.Set(p, "Radius", 1.0);
        b.Set(p, "Angle", 180.0);
        return p;
    };
    CGLCompactSorter* pIn = section("CGLCompactSorter", "COMPACT_SORTER_", -3.0f, 0.0f, 0.0f);
    b.Set(pIn, "Length", 6.0);
    CGLCompactSorter* pBend1 = curve(3.0f, 0.0f, 0.0f);
    CGLCompactSorter* pOut = section("CGLCompactSorter", "COMPACT_SORTER_", 3.0f, -2.0f, 180.0f);
    b.Set(pOut, "Length", 6.0);
    CGLCompactSorter* pBend2 = curve(-3.0f, -2.0f, 180.0f);
    b.Connect(pIn, pBend1);
    b.Connect(pBend1, pOut);
    b.Connect(pOut, pBend2);
    b.Connect(pBend2, pIn);
    if (pIn->GenerateTrays(0.75, 0.5, 0.6, 0.1, 1) == 0)
        throw CModelBuildError("the sorter refused its trays");
    // Six outlets outside the loop, a cage station of 100 places behind each.
    if (pOut->CreateOutlets(0, 1, 1.0, 0.2, 0.6, 1.0, 0.0, 0, nCagePlaces, 1) == 0)
        throw CModelBuildError("the sorter refused its outlets");

    // The inlet, as the add-inlet command makes it: a child of the section fed by a conveyor.
    std::string strName;
    const int nId = doc.NewElementName("CMPCT_INPUT_", strName);
    CGLElement* pInlet =
        CreateElementByClassName(CRuntimeRegistry::Global().Find("CGLSorterInputSection"), 1.0f,
                                 0.0f, 0.6f, strName, nId, &doc);
    if (pInlet == nullptr)
        throw CModelBuildError("no sorter input section");
    pInlet->SetParentDevice(pIn);
    doc.AddNewElement(pInlet);
    pIn->AttachInputSection(pInlet);
    b.Set(pInlet, "InputMode", 1);
    b.Set(pInlet, "Length", 0.6);
    CGLElement* pFeed = AddStraightConveyor(b, ox - 2.0f, oy + 1.6f, 2.0, 90.0);
    b.Set(pFeed, "Speed", 0.5);
    b.Connect(pFeed, pInlet);
    if (pOut->GetOutlet(5) == nullptr)
        throw CModelBuildError("the sorter made too few outlets");
    return {pFeed, pOut};
}
} // namespace

void BuildCompactSorterModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 12.0);
    const SCompactSorter sorter = AddCompactSorterLoop(b, 0.0f, 0.0f, 100);
    CGLCompactSorter* pOut = sorter.pOut;
    CGLElement* pFeed = sorter.pFeed;

    // Boxes every 4 s for the first and the fourth outlet in turn; the fifth names no outlet.
    CGLElement* pSource = AddBoxSource(b, -2.2f, 2.8f, 4.0, 0.4, 0.2, 0.2);
    b.Set(pSource, "GenerationFile", 1);
    b.Set(pSource, "GenerationFormatGenerationTime", 0);
    const std::string aOutlets[2] = {pOut->GetOutlet(0)->GetName(), pOut->GetOutlet(3)->GetName()};
    std::vector<std::string> rows;
    for (int i = 1; i <= 1000; ++i)
        rows.push_back("BC" + std::to_string(i) + "," + (i == 5 ? "NOWHERE" : aOutlets[i % 2]));
    ReadGenerationFile(pSource, rows);
    b.Set(pSource, "GenerationFileName", "Generation.dat");
    b.Connect(pSource, pFeed);
    b.FinishModel();
}

// ---- The storage-system crane with flow racks ----

namespace
{
// The crane's input section at the start of its aisle, fAcross m across from its track (rack
// side 1 at -1.3 m, side 2 at 1.3 m).
CGLElement* AddCraneInput(CModelBuilder& b, CGLElement* pCrane, float fAcross = -1.3f)
{
    CGLElement* pInput = b.Create("CGLInputSection", "INPUT_SECTION_", 0.0f, 0.0f);
    pInput->SetParentDevice(pCrane);
    pInput->SetPosition(fAcross, 0.5f, 0.8f);
    return pInput;
}

// A part source at (x, 0.8) making a pallet-sized box (0.8 x 0.8 x 0.6 m) every dInterval s,
// with the bar code pszBarCode when one is given and nLimit boxes at the most when nLimit > 0 ->
// a conveyor of 3 m and 1 m width towards the aisle -> pTo, the input section of a crane.
void AddCraneFeed(CModelBuilder& b, CGLElement* pTo, float x, double dInterval, int nLimit = 0,
                  const char* pszBarCode = nullptr)
{
    CGLElement* pSource = AddBoxSource(b, x, 0.8f, dInterval, 0.8, 0.8, 0.6);
    if (pszBarCode != nullptr)
        b.Set(pSource, "BarCode", std::string(pszBarCode));
    if (nLimit > 0)
        LimitGeneration(b, pSource, nLimit);
    const float fTowards = x < 0.0f ? 1.0f : -1.0f;
    CGLElement* pConveyor = AddStraightConveyor(b, x + fTowards * 2.5f, 0.8f, 3.0, 0.0, 1.0);
    b.Connect(pSource, pConveyor);
    b.Connect(pConveyor, pTo);
}

// A storing job in the crane's work list: the pallet-sized load at pInput goes into the cell
// (nBank, nBay, nLevel), or, with nBank 0, into the cell the crane's storing rule chooses.
void QueueStoringJob(CGLElement* pCrane, const CGLElement* pInput, int nBank = 0, int nBay = 0,
                     int nLevel = 0)
{
    auto* pJob = new CMessage;
    pJob->SetCommand("AddToWorkList");
    pJob->SetIntParam("m_nMessageType", 2);
    pJob->SetIntParam("m_nNyuSyukoMode", 4);
    if (nBank != 0)
    {
        pJob->SetIntParam("m_nBank", nBank);
        pJob->SetIntParam("m_nBay", nBay);
        pJob->SetIntParam("m_nLevel", nLevel);
    }
    pJob->SetStringParam("m_strDestinationElementName", pInput->m_strName);
    pJob->SetFloatParam("m_fYDestination", pInput->m_fPositionZ + pInput->m_fHeight);
    pJob->SetFloatParam("m_fZDestination", pInput->m_fPositionY);
    pJob->SetFloatParam("PalletSize", 0.8f);
    pCrane->ExecuteCommand(pJob);
}
} // namespace

void BuildStorageSystemModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 16.0);
    // The aisle runs along -y from the origin; levels 1 to 4 of both racks are flow racks.
    auto* pCrane = b.CreateAs<CGLGyrdCrane>("CGLGyrdCrane", "GYRD_", 0.0f, 0.0f);
    b.Set(pCrane, "TrackMode", 1.0);
    pCrane->SetFlowRackMode(1);
    // Loads for no chute keep out of the chutes: they go to the pallet cells above.
    pCrane->SetChuteStoring(0);
    pCrane->BuildFlowRacks();
    // Two entries, one in front of each rack side, each fed by its own source.
    auto line = [&b, pCrane](float x, float fSourceX, const char* pszCode)
    { AddCraneFeed(b, AddCraneInput(b, pCrane, x), fSourceX, 60.0, 0, pszCode); };
    line(-1.3f, -6.0f, "bar-01-02-01"); // names the chute of bank 1, bay 2, level 1
    line(1.3f, 6.0f, "BOX");
    b.FinishModel();
}

// ---- The order- and batch-driven sources ----

void BuildOrderSourcesModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 12.0, 10.0);
    auto line = [&b](CGLElement* pSource, float y)
    {
        CGLElement* pConveyor = AddStraightConveyor(b, 2.0f, y, 4.0, 0.0, 1.2);
        b.Set(pConveyor, "Speed", 0.5);
        b.Connect(pSource, pConveyor);
        CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 6.5f, y);
        b.Set(pSink, "Interval", 1.0);
        b.Connect(pConveyor, pSink);
    };
    CGLElement* pPallets = b.Create("CGLPalletSource", "PALLET_SOURCE_", 0.0f, 0.0f);
    b.Set(pPallets, "Interval", 10.0);
    b.Set(pPallets, "LoadCount", 3.0);
    line(pPallets, 0.0f);
    CGLElement* pContainers = b.Create("CGLOriconSource", "ORICON_SOURCE_", 0.0f, 3.0f);
    b.Set(pContainers, "Interval", 5.0);
    b.Set(pContainers, "BatchOperation", 1.0);
    std::vector<std::string> batch;
    for (const char* psz : {"1", "2", "3", "4"})
        batch.insert(batch.end(),
                     {std::string("B") + psz, std::string("R") + psz, std::string("S") + psz});
    static_cast<CGLOriconSource*>(pContainers)->SetBatchList(batch);
    line(pContainers, 3.0f);
    CGLElement* pLoose = b.Create("CGLPalletOfBaraSource", "PALLET_OF_BARA_SOUECE_", 0.0f, 6.0f);
    static_cast<CGLPalletOfBaraSource*>(pLoose)->SetInterval(10.0f); // a standard property only
    line(pLoose, 6.0f);
    b.FinishModel();
}

// ---- The stacker crane line ----

void BuildCraneLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    // The aisle runs along -y from the origin; the entry stands in front of rack side 1.
    auto* pCrane = b.CreateAs<CGLCrane>("CGLCrane", "CRANE_", 0.0f, 0.0f);
    b.Set(pCrane, "TrackMode", 1.0);
    AddCraneFeed(b, AddCraneInput(b, pCrane), -6.0f, 60.0);
    b.FinishModel();
}

// ---- The palletizing and depalletizing stations ----

void BuildPalletizingLineModel(CQoremuDoc& doc, float fOffsetY)
{
    CModelBuilder b(doc);
    doc.SetCurrentFloor(0);
    if (fOffsetY == 0.0f)
        b.SetFloor(24.0, 12.0, 0.45f, 0.45f, 0.42f, 1.0);
    const float y = fOffsetY;
    auto conveyor = [&b](float x, float fY, double dLength, double dRotation, double dWidth)
    {
        CGLElement* p = AddStraightConveyor(b, x, fY, dLength, dRotation, dWidth);
        return p;
    };
    // A section on a station's deck at X 1.0 (the middle), in the station's frame.
    auto section = [&b](CGLElement* pStation, const char* pszClass, const char* pszPrefix)
    {
        CGLElement* p = b.Create(pszClass, pszPrefix, 0.0f, 0.0f);
        p->SetParentDevice(pStation);
        p->SetPosition(1.0f, 0.0f, 0.0f);
        return p;
    };
    CGLElement* pPallets = b.Create("CGLPalletSource", "PALLET_SOURCE_", -9.0f, y);
    b.Set(pPallets, "Interval", 60.0);
    CGLElement* pIn = conveyor(-7.0f, y, 3.0, 0.0, 1.2);
    b.Connect(pPallets, pIn);
    CGLElement* pBuild = b.Create("CGLPalletizingStation", "PALLETIZING_STATION_", -5.5f, y);
    b.Connect(pIn, pBuild);
    CGLElement* pInput = section(pBuild, "CGLInputSection", "INPUT_");
    if (!pBuild->AttachInputSection(pInput))
        throw CModelBuildError(pBuild->GetName() + " refused its input section");
    CGLElement* pBoxes = AddBoxSource(b, -4.5f, y + 4.0f, 12.0, 0.3, 0.3, 0.2);
    CGLElement* pBoxLine = conveyor(-4.5f, y + 2.5f, 2.0, -90.0, 0.5);
    b.Connect(pBoxes, pBoxLine);
    b.Connect(pBoxLine, pInput);
    CGLElement* pBetween = conveyor(-2.0f, y, 3.0, 0.0, 1.2);
    b.Connect(pBuild, pBetween);
    CGLElement* pBreak = b.Create("CGLDePalletizingStation", "DE_PALLETIZING_STATION_", -0.5f, y);
    b.Set(pBreak, "DePalletCount", 0.0);
    b.Connect(pBetween, pBreak);
    CGLElement* pOutput = section(pBreak, "CGLOutputSection", "OUTPUT_");
    if (!pBreak->AttachOutputSection(pOutput))
        throw CModelBuildError(pBreak->GetName() + " refused its output section");
    CGLElement* pBoxOut = conveyor(0.5f, y - 2.0f, 2.0, -90.0, 0.5);
    b.Connect(pOutput, pBoxOut);
    CGLElement* pStore = b.Create("CGLPartStore", "PART_STORE_", 0.0f, y - 4.5f);
    b.Connect(pBoxOut, pStore);
    CGLElement* pOut = conveyor(3.0f, y, 3.0, 0.0, 1.2);
    b.Connect(pBreak, pOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 5.0f, y);
    b.Set(pSink, "Interval", 1.0);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

// ---- The two-carriage crane ----

void BuildTwoCarriageCraneModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    auto* pCrane = b.CreateAs<CGLMultiCrane>("CGLMultiCrane", "MULTI_CRANE_", 0.0f, 0.0f);
    b.Set(pCrane, "TrackMode", 1.0);
    pCrane->SetDoubleRack(1);
    CGLElement* pInput = AddCraneInput(b, pCrane);
    AddCraneFeed(b, pInput, -6.0f, 60.0, 2);
    // The pallet in front of the first storing cell, put there with the crane's rack command.
    PutRackPallet(pCrane, 1, 5, 2);
    // Two storing jobs at the entry: behind that pallet (an escape move out and back around
    // it), then a plain one.
    QueueStoringJob(pCrane, pInput, 3, 5, 2);
    QueueStoringJob(pCrane, pInput, 2, 3, 1);
    b.FinishModel();
}

void BuildTwoCarriageCraneSectionModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    auto* pCrane = b.CreateAs<CGLMultiCrane>("CGLMultiCrane", "MULTI_CRANE_", 0.0f, 0.0f);
    b.Set(pCrane, "TrackMode", 1.0);
    pCrane->SetDoubleRack(1);
    auto* pInput = b.CreateAs<CGLIOSection2>("CGLIOSection2", "IOSECTION_", 0.0f, 0.0f);
    pInput->SetMode(0);
    if (!pCrane->AttachIOSection(pInput))
        throw CModelBuildError("the crane refused its in/out section");
    pInput->SetPosition(-1.3f, 0.5f, 0.8f);
    AddCraneFeed(b, pInput, -6.0f, 60.0, 3);
    b.FinishModel();
}

// ---- The double-carriage crane ----

void BuildDoubleCarriageCraneModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    auto* pCrane =
        b.CreateAs<CGLZephMultiCrane>("CGLZephMultiCrane", "DOUBLE_CARRIAGE_CRANE_", 0.0f, 0.0f);
    b.Set(pCrane, "TrackMode", 0.0);
    b.Set(pCrane, "DoubleRack", 1.0);
    b.Set(pCrane, "DoubleFork", 1.0);
    pCrane->SetCellMarks(2, 9, 5, CRANE_CELL_ESCAPE);
    CGLElement* pInput = AddCraneInput(b, pCrane);
    AddCraneFeed(b, pInput, -6.0f, 30.0, 2);
    PutRackPallet(pCrane, 1, 2, 1);
    auto* pJob = new CMessage;
    pJob->SetCommand("AddToWorkList");
    pJob->SetIntParam("m_nNyuSyukoMode", 8);
    for (const char* pszEnd : {"", "2"})
    {
        const std::string s(pszEnd);
        const bool bFirst = s.empty();
        pJob->SetIntParam("m_nMessageType" + s, 2);
        pJob->SetIntParam("m_nBank" + s, 1);
        pJob->SetIntParam("m_nBay" + s, bFirst ? 6 : 5);
        pJob->SetIntParam("m_nLevel" + s, 3);
        pJob->SetStringParam("m_strDestinationElementName" + s, pInput->m_strName);
        pJob->SetFloatParam("m_fYDestination" + s, pInput->m_fPositionZ + pInput->m_fHeight);
        pJob->SetFloatParam("m_fZDestination" + s, pInput->m_fPositionY);
        pJob->SetFloatParam("PalletSize" + s, 0.8f);
    }
    pCrane->ExecuteCommand(pJob);
    b.FinishModel();
}

void BuildStorageSystemDoubleCarriageModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 16.0);
    auto* pCrane = b.CreateAs<CGLGyrdCrane2>("CGLGyrdCrane2", "GYRD2_", 0.0f, 0.0f);
    pCrane->SetFlowRackMode(1);
    pCrane->m_FlowRacks.m_nFlowRackLevels = 1;
    pCrane->BuildFlowRacks();
    CGLElement* pInput = AddCraneInput(b, pCrane);
    AddCraneFeed(b, pInput, -6.0f, 60.0, 1, "bar-01-02-01");
    QueueStoringJob(pCrane, pInput);
    b.FinishModel();
}

// ---- The linear track system ----

void BuildLinearTrackSystemModel(CQoremuDoc& doc, const std::string& strSectionClass)
{
    CModelBuilder b(doc, 20.0, 16.0);
    auto* pSystem =
        b.CreateAs<CGLLinearTrackSystem>("CGLLinearTrackSystem", "SYSTEM_STREAMER_", 0.0f, 0.0f);
    b.Set(pSystem, "ShippingStartTime", 0.0);
    b.Set(pSystem, "ShippingInterval", 20.0);
    const bool bSections = CRuntimeRegistry::Global().Find(strSectionClass.c_str()) != nullptr;
    for (int nLevel = 1; nLevel <= pSystem->GetLevelCount(); ++nLevel)
    {
        auto* pTrack = b.CreateAs<CGLLinearTrack>("CGLLinearTrack", "LINEAR_TRACK_", 0.0f, 0.0f);
        pSystem->AttachTrack(pTrack, nLevel);
        if (!bSections)
            continue;
        CGLElement* pSection = b.Create(strSectionClass, "IO_SECTION_", 0.0f, 0.0f);
        pSection->SetPosition(0.0f, pTrack->m_fPositionZ, -0.5f);
        pSystem->AttachPointSection(1, nLevel, pSection);
    }
    for (int nLevel = 1; nLevel <= pSystem->GetLevelCount(); ++nLevel)
    {
        PutRackPallet(pSystem, 1, 5, nLevel);
        PutRackPallet(pSystem, 2, 5, nLevel);
        if (nLevel <= 3)
            PutRackPallet(pSystem, 2, 6, nLevel);
    }
    b.FinishModel();
}

// ---- Batch devices ----

CBatchDeviceExprTerm* NewBatchTerm(CGLElement* pElement, const std::string& strValue,
                                   const std::string& strItem, const std::string& strType,
                                   const std::string& strOperator, const std::string& strLiteral)
{
    auto* p = new CBatchDeviceExprTerm;
    p->m_bValid = 1;
    p->m_pElement = pElement;
    p->m_strValueName = strValue;
    p->m_strItemName = strItem;
    p->m_strType = strType;
    p->m_strOperator = strOperator;
    p->m_bLiteral = 1;
    p->m_strLiteral = strLiteral;
    return p;
}

CBatchDeviceExpr* NewInTurnBatchRule(CGLBatchDevice* pDevice, const std::string& strName,
                                     const std::string& strBarCodePattern)
{
    CBatchDeviceExpr* pRule = NewBatchRule(pDevice, strName, true);
    if (!strBarCodePattern.empty())
    {
        pRule->m_bBarCodeFilter = 1;
        pRule->m_bBarCodePattern = 1;
        pRule->m_strBarCodeFilter = strBarCodePattern;
    }
    pRule->m_TrueBranch.m_bEnabled = 1;
    pRule->m_TrueBranch.m_strTarget = "SELECT_DEVICE";
    pRule->m_TrueBranch.m_strPolicy = "CYCLIC_STRICT";
    pRule->m_TrueBranch.m_strAction = "AddBox";
    return pRule;
}

CBatchDeviceExpr* NewBatchRule(CGLBatchDevice* pDevice, const std::string& strName, bool bEvent)
{
    auto* p = new CBatchDeviceExpr;
    p->m_strName = strName;
    p->m_bEvent = bEvent ? 1 : 0;
    p->m_strEventName = bEvent ? "ArrivedBox" : "";
    pDevice->GetExpressions().push_back(p);
    return p;
}

void BuildBatchDevicesModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 12.0);
    const SLine line{0.0f, 0.4f, 0.3f, 0.25f, 0.2f, 0.5f, 0.9f, 2.0f, 0.5f, 0.5f, 1, 3.0f, 1.0f};
    CGLElement* pSource = AddSource(b, line, -6.0f, 0.0f);
    b.Set(pSource, "GenerationFile", 1);
    b.Set(pSource, "GenerationFormatGenerationTime", 0);
    std::vector<std::string> rows;
    for (int i = 1; i <= 1000; ++i)
        rows.push_back((i % 3 == 0 ? "BOX" : "CASE") + std::to_string(i) + ",A");
    ReadGenerationFile(pSource, rows);
    b.Set(pSource, "GenerationFileName", "Generation.dat");
    CGLElement* pIn = AddConveyor(b, line, -4.5f, 0.0f, 3.0f, 0.0f);
    b.Connect(pSource, pIn);

    auto* pDevice = b.CreateAs<CGLBatchDevice>("CGLBatchDevice", "IP2_", -2.8f, 0.0f);
    b.Connect(pIn, pDevice);
    std::vector<CGLElement*> outs;
    for (float y : {2.0f, 0.0f, -2.0f})
    {
        CGLElement* pOut = AddConveyor(b, line, 0.0f, y, 3.0f, 0.0f);
        b.Connect(pDevice, pOut);
        AddSink(b, line, pOut, 1.5f, y);
        outs.push_back(pOut);
    }

    // The first device is reached by its name alone: out of the device list, the turn runs over
    // the second and third only.
    pDevice->ReleaseDevice(outs[0]);
    // "BOX" loads go to the first device; the others in turn to the second and third.
    CBatchDeviceExpr* pBoxes = NewBatchRule(pDevice, "BOXES", true);
    pBoxes->m_bBarCodeFilter = 1;
    pBoxes->m_bBarCodePattern = 1;
    pBoxes->m_strBarCodeFilter = "^BOX";
    pBoxes->m_TrueBranch.m_bEnabled = 1;
    pBoxes->m_TrueBranch.m_strTarget = outs[0]->GetName();
    pBoxes->m_TrueBranch.m_pTarget = outs[0];
    pBoxes->m_TrueBranch.m_strAction = "AddBox";
    pBoxes->m_TrueBranch.m_bSetColor = 1;
    pBoxes->m_TrueBranch.m_fGreen = 1.0f;
    CBatchDeviceExpr* pOthers = NewInTurnBatchRule(pDevice, "OTHERS", "^CASE");
    pOthers->m_TrueBranch.m_bSetColor = 1;
    pOthers->m_TrueBranch.m_fBlue = 1.0f;

    CBatchDeviceExpr* pStart = NewBatchRule(pDevice, "START", false);
    pStart->m_listCondition = {NewBatchTerm(pDevice, "StartOnlyFlag", "", "BOOL", "==", "TRUE")};
    pStart->m_TrueBranch.m_bEnabled = 1;
    pStart->m_listTrueActions = {
        NewBatchTerm(pDevice, "TimerCounter1", "CountUpEnabled", "BOOL", "=", "TRUE")};
    CBatchDeviceExpr* pTimer = NewBatchRule(pDevice, "TIMER", false);
    pTimer->m_listCondition = {
        NewBatchTerm(pDevice, "TimerCounter1", "Counter", "INTEGER", ">=", "60")};
    pTimer->m_TrueBranch.m_bEnabled = 1;
    pTimer->m_listTrueActions = {NewBatchTerm(pDevice, "Flag1", "", "BOOL", "=", "TRUE")};
    // The schedule manager's row opens a window from minute 5 to minute 10 of the run; a state
    // rule raises Flag2 while it is open. The manager writes no result file (no file name).
    auto* pManager = b.CreateAs<CGLBatchDeviceManager>("CGLBatchDeviceManager",
                                                       "BATCH_DEVICE_MANAGER_", -2.8f, 3.0f);
    auto* pOperator =
        b.CreateAs<CGLBatchOperator>("CGLBatchOperator", "BATCH_OPERATOR_", -1.0f, 3.0f);
    b.Set(pManager, "DataFileName", "");
    const CDateTime start = doc.GetStartDate();
    const auto stamp = [&start](int nMinutes)
    { return (start + CDateTimeSpan(nMinutes / 1440.0)).Format("%m/%d/%Y %H:%M:%S"); };
    pManager->SetRows({{"B1", pDevice->GetName(), "", stamp(5), stamp(10), "", "", "", ""}});
    b.ConnectNamed("BatchScheduleControl", pManager, pDevice);
    b.ConnectNamed("BatchScheduleControl", pManager, pOperator);
    pManager->DistributeRows("BatchScheduleControl");
    pOperator->AddBatchRecord("E1234567.csv", "08:00");
    CBatchDeviceExpr* pWindow = NewBatchRule(pDevice, "WINDOW", false);
    pWindow->m_listCondition = {NewBatchTerm(pDevice, "StartStopFlag", "", "BOOL", "==", "TRUE")};
    pWindow->m_TrueBranch.m_bEnabled = 1;
    pWindow->m_listTrueActions = {NewBatchTerm(pDevice, "Flag2", "", "BOOL", "=", "TRUE")};
    for (CBatchDeviceExpr* p : {pStart, pTimer, pWindow})
    {
        std::string strMessage;
        if (p->Compile(strMessage) != 0)
            throw CModelBuildError("batch rule " + p->m_strName + ": " + strMessage);
    }
    b.FinishModel();
}

// ---- The temporary placement station ----

void BuildKariokiLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 12.0);
    CGLElement* pFeed = AddFeedLine(b);
    auto* pStation = b.CreateAs<CGLKarioki>("CGLKarioki", "KARIOKI_", 3.5f, 0.0f);
    b.Set(pStation, "Length", 3.0);
    b.Set(pStation, "Width", 6.0);
    pStation->SetAutoIDSet(1);
    pStation->m_bJobRequestKind[0] = 1;
    pStation->m_listJobRequestTargets[0] = {"0"};
    b.Connect(pFeed, pStation);
    CGLElement* pOut = AddStraightConveyor(b, 6.5f, 0.0f, 3.0, 0.0, 0.5);
    b.Set(pOut, "Speed", 0.2);
    b.Connect(pStation, pOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 8.6f, 0.0f);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

// ---- Lane storage ----

void BuildFlowRackLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    CGLElement* pConveyor = AddFeedLine(b);
    auto* pStock =
        b.CreateAs<CGLStockOfFlowRack>("CGLStockOfFlowRack", "PALLET_FLOW_RACK_", 5.0f, 0.0f);
    b.Set(pStock, "Length", 10.0);
    b.Set(pStock, "Width", 6.0);
    b.Set(pStock, "RackSpanCount", 1.0);
    b.Set(pStock, "RackSpanCellCount", 2.0);
    b.Set(pStock, "RackLevelCount", 2.0);
    b.Set(pStock, "RackDepthCount", 3.0);
    b.Set(pStock, "FlowRackMode", 1.0);
    b.Set(pStock, "RackSlopeHeight", 0.2);
    pStock->SetRackBayCount(2);
    pStock->ValidateParameters();
    for (int i = 0; i < 2; ++i)
        if (AddFlowRackToStock(pStock) == nullptr)
            throw CModelBuildError("the stock of flow racks refused a flow rack");
    b.Connect(pConveyor, pStock);
    b.FinishModel();
}

// ---- Recording and replaying a line ----

namespace
{
// A conveyor of 3 m from x, then a sink: the line's end.
CGLElement* AddLineEnd(CModelBuilder& b, CGLElement* pFrom, float x)
{
    CGLElement* pConveyor = AddStraightConveyor(b, x, 0.0f, 3.0, 0.0, 0.5);
    b.Set(pConveyor, "Speed", 0.8);
    b.Connect(pFrom, pConveyor);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", x + 3.1f, 0.0f);
    b.Connect(pConveyor, pSink);
    return pSink;
}
} // namespace

void BuildRecordingLineModel(CQoremuDoc& doc, const std::string& strBarcodeFile)
{
    CModelBuilder b(doc, 16.0, 8.0);
    CGLElement* pSource = b.Create("CGLFromFilePartSource", "FROM_FILE_PART_SOURCE_", -4.0f, 0.0f);
    b.Set(pSource, "DataFileName", strBarcodeFile);
    CGLElement* pConveyor = AddStraightConveyor(b, -3.0f, 0.0f, 3.0, 0.0, 0.5);
    b.Set(pConveyor, "Speed", 0.8);
    b.Connect(pSource, pConveyor);
    CGLElement* pRecorder = b.Create("CGLWorkRecorder", "WORK_RECORDER_", 0.0f, 0.0f);
    b.Connect(pConveyor, pRecorder);
    AddLineEnd(b, pRecorder, 1.0f);
    b.FinishModel();
}

void BuildStackingLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 10.0);
    CGLElement* pPallets = b.Create("CGLPalletSource", "PALLET_SOURCE_", -6.0f, 0.0f);
    b.Set(pPallets, "Interval", 10.0);
    CGLElement* pIn = AddStraightConveyor(b, -3.0f, 0.0f, 3.0, 0.0, 1.2);
    b.Connect(pPallets, pIn);
    auto* pDevice = b.CreateAs<CGLDanDumi>("CGLDanDumi", "DANDUMI_", 0.5f, 0.0f);
    b.Set(pDevice, "Length", 1.6);
    b.Set(pDevice, "Width", 1.2);
    pDevice->SetStackCount(2);
    b.Connect(pIn, pDevice);
    CGLElement* pOut = AddStraightConveyor(b, 3.0f, 0.0f, 3.0, 0.0, 1.2);
    b.Connect(pDevice, pOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 5.2f, 0.0f);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

void BuildReplayLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 12.0, 8.0);
    CGLElement* pRecorder = b.Create("CGLWorkRecorder", "WORK_RECORDER_", 0.0f, 0.0f);
    AddLineEnd(b, pRecorder, 1.0f);
    b.FinishModel();
}

// ---- The drawing translater ----

void BuildDXFTranslaterLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 16.0, 8.0);
    CGLElement* pSource = AddBoxSource(b, -5.5f, 0.0f, 10.0, 0.6, 0.4, 0.3);
    CGLElement* pIn = AddStraightConveyor(b, -3.5f, 0.0f, 3.0);
    auto* pGate = b.CreateAs<CGLDXFTranslater>("CGLDXFTranslater", "DXF_TRANSLATER_", -0.3f, 0.0f);
    pGate->SetPartLength(0.3f);
    pGate->SetPartWidth(0.2f);
    pGate->SetPartHeight(0.25f);
    // A box outline with a slanted top edge and a label, 300 x 200 x 100 drawing units.
    const std::string strDrawing =
        "0\nSECTION\n2\nENTITIES\n"
        "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n300\n21\n0\n31\n0\n"
        "0\nLINE\n8\n0\n62\n1\n10\n300\n20\n0\n30\n0\n11\n300\n21\n200\n31\n100\n"
        "0\nLINE\n8\n0\n62\n1\n10\n300\n20\n200\n30\n100\n11\n0\n21\n200\n31\n0\n"
        "0\nTEXT\n8\n0\n62\n3\n10\n20\n20\n20\n40\n40\n1\nPART\n"
        "0\nENDSEC\n0\nEOF\n";
    bool bFlat = true;
    if (!ReadDXFPairs(strDrawing, *pGate->m_pDXFFile, bFlat))
        throw CModelBuildError("the translater's drawing was not read");
    BuildDXFDrawing(*pGate->m_pDXFData, *pGate->m_pDXFFile, bFlat);
    pGate->m_pDXFData->m_bActive = 1; // as a drawing read from its file
    float x = 0.0f, y = 0.0f, z = 0.0f;
    pGate->MeasureDrawingData(pGate->m_pDXFData, &x, &z, &y);
    pGate->SetDXFPositionX(x);
    pGate->SetDXFPositionY(y);
    pGate->SetDXFPositionZ(z);
    pGate->SetDXFOffsetZ(0.05f);
    doc.RegisterTranslation(pGate->m_pDXFFile, pGate->m_pDXFData);
    CGLElement* pOut = AddStraightConveyor(b, 0.2f, 0.0f, 3.0);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 3.5f, 0.0f);
    b.Connect(pSource, pIn);
    b.Connect(pIn, pGate);
    b.Connect(pGate, pOut);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

void BuildStackingStockModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    auto* pStock = b.CreateAs<CGLDandumiStock>("CGLDandumiStock", "DANDUMI_STOCK_", 0.0f, 0.0f);
    pStock->SetRackBayCount(3);
    pStock->SetDefaultZaikoMin(2);
    pStock->SetAutoTsumikaeHojyuuRequest(1);
    pStock->SetEmptyPalletDeleteAfterReplenishment(1);
    pStock->SetEmptyPalletDeleteAfterReplenishmentTime(2.0f);
    const std::vector<std::vector<int>> lanes[2] = {{{10, 10, 1}, {1}, {10, 5}},
                                                    {{8, 8, 8, 0}, {}, {}}};
    for (const auto& rackLanes : lanes)
    {
        auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(AddRackToStock(pStock));
        if (pRack == nullptr)
            throw CModelBuildError("the stacking stock refused a virtual rack");
        pRack->SetBayCount(3);
        pRack->ApplyParameterChanges();
        pRack->ReloadBayMinimums();
        for (std::size_t i = 0; i < rackLanes.size(); ++i)
            for (int nUnits : rackLanes[i])
            {
                CGLElement* pPallet = b.Create("CGLPalletOfBara", "PALLET_", 0.0f, 0.0f);
                pPallet->AddBox(NewCarton(doc, "P", nUnits));
                const int nBay = pRack->GetStartBayNumber() + static_cast<int>(i);
                if (pRack->AddBoxToCell(pPallet, nBay, 1, nullptr) == 0)
                    throw CModelBuildError("a stacking lane refused its pallet");
            }
    }
    b.FinishModel();
}

// ---- Sources filled from outside ----

void BuildSpecialSourcesModel(CQoremuDoc& doc, int nPortIndex)
{
    CModelBuilder b(doc, 16.0, 12.0);
    auto conveyor = [&b](float x, float y, double dLength)
    {
        CGLElement* pConveyor = AddStraightConveyor(b, x, y, dLength, 0.0, 1.0);
        b.Set(pConveyor, "Speed", 0.5);
        return pConveyor;
    };
    auto line = [&](CGLElement* pFrom, float x, float y)
    {
        CGLElement* pConveyor = conveyor(x, y, 4.0);
        b.Connect(pFrom, pConveyor);
        CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", x + 4.5f, y);
        b.Set(pSink, "Interval", 1.0);
        b.Connect(pConveyor, pSink);
    };
    CGLElement* pSpecial = b.Create("CGLSpecialPartSource", "SPECIAL_PART_SOURCE_", 0.0f, 0.0f);
    line(pSpecial, 1.0f, 0.0f);
    CGLElement* pTruck = b.Create("CGLNykaTrack", "TRACK_", -4.0f, 0.0f);
    pTruck->SetVisible(0);
    b.ConnectNamed("ControlConnect1", pSpecial, pTruck);
    auto* pComm =
        b.CreateAs<CGLCommSPPartSource>("CGLCommSPPartSource", "SPECIAL_PART_SOURCE_", 0.0f, 3.0f);
    pComm->SetPortIndex(nPortIndex);
    line(pComm, 1.0f, 3.0f);
    auto* pContainers =
        b.CreateAs<CGLOriconSource>("CGLOriconSource", "ORICON_SOURCE_", 0.0f, 6.0f);
    b.Set(pContainers, "Interval", 5.0);
    b.Set(pContainers, "BatchOperation", 1.0);
    pContainers->SetBatchList({"C1", "R1", "S1", "C2", "R2", "S2", "C3", "R3", "S3"});
    CGLElement* pFeed = conveyor(1.0f, 6.0f, 2.0);
    b.Connect(pContainers, pFeed);
    CGLElement* pDevice = b.Create("CGLNizumiDevice", "NIZUMI_DEVICE_", 3.5f, 6.0f);
    b.Connect(pFeed, pDevice);
    line(pDevice, 4.5f, 6.0f);
    // A stock product source holding three boxes of a released batch, one every 12 s.
    auto* pStock = b.CreateAs<CGLStockProductSource>("CGLStockProductSource",
                                                     "STOCK_PRODUCT_SOURCE_", 0.0f, 9.0f);
    line(pStock, 1.0f, 9.0f);
    CTobrelProduct product;
    product.m_strCode = "PRODUCT1";
    product.m_nPiecesPerBox = 10;
    AddTobrelProduct(product);
    pStock->SetMode(0);
    const int nResult =
        pStock->AddEntry("PRODUCT1", CStockProductEntry{"1", "A", "T", "S", "N", 25});
    ClearTobrelProducts();
    if (nResult != 0)
        throw CModelBuildError("the stock product source refused its entry");
    b.FinishModel();
}

// ---- Input/output sections ----

namespace
{
struct SCraneSections
{
    CGLCrane* pCrane = nullptr;
    CGLIOSection2* pInput = nullptr;
    CGLIOSection2* pOutput = nullptr;
};

// The crane of BuildIOSectionCraneLineModel at (ox, oy) with its input and output sections.
SCraneSections AddCraneWithSections(CModelBuilder& b, float ox, float oy)
{
    auto* pCrane = b.CreateAs<CGLCrane>("CGLCrane", "CRANE_", ox, oy);
    b.Set(pCrane, "TrackMode", 1.0);
    auto makeSection = [&](int nMode, float x)
    {
        auto* pSection = b.CreateAs<CGLIOSection2>("CGLIOSection2", "IOSECTION_", ox, oy);
        pSection->SetMode(nMode);
        if (!pCrane->AttachIOSection(pSection))
            throw CModelBuildError("the crane refused an in/out section");
        pSection->SetPosition(ox + x, 0.5f, oy + 0.8f);
        return pSection;
    };
    CGLIOSection2* pInput = makeSection(0, -1.3f);
    CGLIOSection2* pOutput = makeSection(1, 1.3f);
    return {pCrane, pInput, pOutput};
}
} // namespace

void BuildIOSectionCraneLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    const SCraneSections crane = AddCraneWithSections(b, 0.0f, 0.0f);
    CGLIOSection2* pInput = crane.pInput;
    CGLIOSection2* pOutput = crane.pOutput;
    CGLElement* pSource = AddBoxSource(b, -6.0f, 0.8f, 60.0, 0.8, 0.8, 0.6);
    LimitGeneration(b, pSource, 5);
    CGLElement* pIn = AddStraightConveyor(b, -3.5f, 0.8f, 3.0, 0.0, 1.0);
    b.Connect(pSource, pIn);
    b.Connect(pIn, pInput);
    CGLElement* pOut = AddStraightConveyor(b, 2.0f, 0.8f, 3.0, 0.0, 1.0);
    pOutput->m_pNextDevice = pOut;
    pOut->m_pPreviousDevice = pOutput;
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 5.5f, 0.8f);
    b.Connect(pOut, pSink);
    b.FinishModel();
}

void BuildFloorStationLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 16.0, 10.0);
    b.SetFloorElevations({0.0, 3.0});
    CGLElement* pLift = b.Create("CGLElevator2", "ELEVATOR2_", 0.0f, 0.0f);
    // The lift places its stations beside its shaft, one floor each.
    CGLElement* aStations[2] = {};
    for (CGLElement*& p : aStations)
    {
        p = b.Create("CGLIOSection", "IOSECTION_", 0.0f, 0.0f);
        if (!pLift->AttachIOSection(p))
            throw CModelBuildError(pLift->GetName() + " refused " + p->GetName());
    }
    CGLElement* pSource = AddBoxSource(b, 6.5f, 0.8f, 30.0);
    LimitGeneration(b, pSource, 6);
    b.Set(pSource, "Destination", std::string("F2"));
    CGLElement* pFeed = AddStraightConveyor(b, 5.5f, 0.8f, 3.5, 180.0);
    b.Connect(pSource, pFeed);
    b.Connect(pFeed, aStations[0]);
    doc.SetCurrentFloor(1);
    CGLElement* pAway = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", -2.0f, 0.8f, 3.0f);
    b.Set(pAway, "Length", 3.0);
    b.Set(pAway, "RotationZ", 180.0);
    aStations[1]->m_pNextDevice = pAway;
    pAway->m_pPreviousDevice = aStations[1];
    b.Connect(pAway, b.Create("CGLPartSink", "PART_SINK_", -5.5f, 0.8f, 3.0f));
    doc.SetCurrentFloor(0);
    b.FinishModel();
}

void BuildTransferCarSectionLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    // The track runs along +X from (0, 0); the car's sections stand beside it.
    CGLElement* pCar = b.Create("CGLTraverser2", "TRAVERSER_", 0.0f, 0.0f);
    auto section = [&b, pCar](int nMode, float x)
    {
        auto* p = b.CreateAs<CGLIOSection2>("CGLIOSection2", "IOSECTION_", 0.0f, 0.0f);
        p->SetMode(nMode);
        if (!pCar->AttachIOSection(p))
            throw CModelBuildError(pCar->GetName() + " refused the section " + p->GetName());
        p->SetLocalX(x);
        return p;
    };
    CGLIOSection2* pInput = section(0, 2.0f);
    CGLIOSection2* pOutput = section(1, 8.0f);
    const STransferLines lines = AddTransferLines(b, pInput, pOutput, 6);
    pOutput->m_pNextDevice = lines.pAway;
    lines.pAway->m_pPreviousDevice = pOutput;
    b.Connect(lines.pAway, lines.pSink);
    b.FinishModel();
}

// ---- Workers ----

void BuildWorkersModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc);
    CGLInstructionListMan* pCarrier = nullptr;
    float x = 0.0f;
    for (const int nForm : {0, 1, 7, 20, 100})
    {
        auto* pWorker = b.CreateAs<CGLInstructionListMan>("CGLInstructionListMan",
                                                          "INSTRUCTION_LIST_MAN_", x, 0.0f);
        pWorker->SetFigureIndexProperty(CGLInstructionListMan::IndexOfForm(nForm));
        pWorker->SetHomePosition(x, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        pWorker->ApplySettings();
        if (nForm == 7)
            pCarrier = pWorker;
        x += 2.0f;
    }
    // The forklift holds a pallet, as a job manager hands one over.
    CGLElement* pPallet = b.Create("CGLPallet", "PALLET_", 4.0f, 0.0f);
    pCarrier->GiveLoad(pPallet, 1);
    pPallet->SetPlacedDevice(0);
    b.FinishModel();
}

// ---- The cage stations ----

void BuildCageStationsModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 14.0);
    auto conveyor = [&b](float x, float y, double dLength, double dRotation, double dWidth)
    {
        CGLElement* p = AddStraightConveyor(b, x, y, dLength, dRotation, dWidth);
        return p;
    };
    auto station = [&b](float x, int bFill)
    {
        auto* p = b.CreateAs<CGLCageStation>("CGLCageStation", "CAGE_STATION_", x, 0.0f);
        std::vector<std::string> created;
        p->GetCreatedNames(created);
        p->SetDePalletCount(5);
        p->SetDoPalletize(bFill);
        return p;
    };
    CGLElement* pCages = b.Create("CGLPalletSource", "PALLET_SOURCE_", -9.1f, 0.0f);
    b.Set(pCages, "Interval", 40.0);
    CGLElement* pIn = conveyor(-7.0f, 0.0f, 3.0, 0.0, 1.2);
    b.Connect(pCages, pIn);
    CGLCageStation* pFill = station(-4.9f, 1);
    b.Connect(pIn, pFill);
    // The boxes come to the filling station's input section from +Y.
    CGLElement* pBoxes = AddBoxSource(b, -5.4f, 3.2f, 3.0, 0.3, 0.3, 0.25);
    CGLElement* pBoxLine = conveyor(-5.4f, 1.6f, 2.0, -90.0, 0.5);
    b.Connect(pBoxes, pBoxLine);
    b.Connect(pBoxLine, pFill->GetInputSection());
    CGLElement* pBetween = conveyor(-2.8f, 0.0f, 3.0, 0.0, 1.2);
    b.Connect(pFill, pBetween);
    CGLCageStation* pEmpty = station(-0.7f, 0);
    b.Connect(pBetween, pEmpty);
    // The boxes leave the emptying station's output section towards -Y.
    CGLElement* pBoxOut = conveyor(-0.2f, -1.6f, 2.0, -90.0, 0.5);
    b.Connect(pEmpty->GetOutputSection(), pBoxOut);
    CGLElement* pBoxSink = b.Create("CGLPartSink", "PART_SINK_", -0.2f, -3.2f);
    b.Connect(pBoxOut, pBoxSink);
    CGLElement* pOut = conveyor(1.4f, 0.0f, 3.0, 0.0, 1.2);
    b.Connect(pEmpty, pOut);
    CGLElement* pCageSink = b.Create("CGLPartSink", "PART_SINK_", 3.6f, 0.0f);
    b.Connect(pOut, pCageSink);
    b.FinishModel();
}

// ---- Forklift and its rack stock ----

void BuildForkliftStockModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    CGLElement* pFeed = AddFeedLine(b);
    CGLElement* pSource = pFeed->GetPreviousDevice();
    LimitGeneration(b, pSource, 3);
    auto* pStock = b.CreateAs<CFelgramStock>("CFelgramStock", "SHELF_", 4.0f, 3.0f);
    b.Set(pStock, "SpanCount", 1.0);
    b.Set(pStock, "SpanCellCount", 4.0);
    b.Set(pStock, "LevelCount", 2.0);
    pStock->RebuildTables();
    CGLElement* pOut = AddStraightConveyor(b, -1.5f, -6.0f, 3.0, 0.0, 0.5);
    b.Set(pOut, "Speed", 0.8);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 0.3f, -6.0f);
    b.Connect(pOut, pSink);
    auto* pFork = b.CreateAs<CFelgramFork>("CFelgramFork", "FORK_", 2.0f, -2.0f);
    b.Set(pFork, "DataFileName", "");
    auto command = [pFork](const char* pszWord, const std::string& strDevice, int nBay)
    {
        auto* p = new CMessage;
        p->SetCommand(pszWord);
        p->SetSenderName(pFork->m_strName);
        p->SetStringParam("Device", strDevice);
        if (nBay >= 0)
        {
            p->SetIntParam("Bay", nBay);
            p->SetIntParam("Level", 0);
        }
        pFork->ReceiveTransportInstruction(p);
    };
    for (int i = 0; i < 3; ++i)
    {
        command("PICKUP", pFeed->m_strName, -1);
        command("DELIVER_RACK", pStock->m_strName, 0);
    }
    auto* pWait = new CMessage;
    pWait->SetCommand("WAIT");
    pWait->SetFloatParam("Seconds", 10.0);
    pFork->ReceiveTransportInstruction(pWait);
    for (int i = 0; i < 3; ++i)
    {
        command("PICKUP_RACK", pStock->m_strName, 0);
        command("DELIVER", pOut->m_strName, -1);
    }
    b.FinishModel();
}

// ---- Intelligent points ----

void AddInTurnRule(CGLIntelligentPoint* pPoint)
{
    auto* pRule = new CGLIntellPointRule;
    pRule->m_strSourceName = "ANY";
    pRule->m_strEventName = "ArrivedBox";
    pRule->m_bUsePolicy = 1;
    pRule->m_strPolicy = "CYCLIC_STRICT";
    pRule->AddDestination(pRule->m_TrueActions, "SELECT_DEVICE", "AddBox");
    pRule->AddTerm(pRule->m_TrueActions, CGLIntellPointRuleTerm::KIND_LOAD_ASSIGNMENT, "Counter1",
                   "+=", "1");
    pPoint->SetRule("IN_TURN", pRule);
}

void BuildIntelligentPointModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 12.0);
    const SLine line{0.0f, 0.4f, 0.3f, 0.25f, 0.9f, 0.5f, 0.2f, 2.0f, 0.5f, 0.5f, 1, 3.0f, 1.0f};
    CGLElement* pSource = AddSource(b, line, -6.0f, 0.0f);
    CGLElement* pIn = AddConveyor(b, line, -4.5f, 0.0f, 3.0f, 0.0f);
    b.Connect(pSource, pIn);
    auto* pPoint =
        b.CreateAs<CGLIntelligentPoint>("CGLIntelligentPoint", "INTELLIGENT_POINT_", -2.8f, 0.0f);
    b.Connect(pIn, pPoint);
    for (float y : {2.0f, 0.0f, -2.0f})
    {
        CGLElement* pOut = AddConveyor(b, line, 0.0f, y, 3.0f, 0.0f);
        b.Connect(pPoint, pOut);
        AddSink(b, line, pOut, 1.5f, y);
    }
    AddInTurnRule(pPoint);
    b.FinishModel();
}

void BuildIntelligentDevicesModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 14.0);
    const SLine line{0.0f, 0.4f, 0.3f, 0.25f, 0.3f, 0.6f, 0.9f, 2.0f, 0.5f, 0.5f, 1, 3.0f, 1.0f};
    const auto device = [&b](const char* pszPrefix, float x, float y, int nType, double dCapacity)
    {
        auto* p = b.CreateAs<CGLIntelligentDevice2>("CGLIntelligentDevice2", pszPrefix, x, y);
        p->SetDeviceType(nType);
        p->SetPropCapacity(dCapacity);
        p->ResetForRun();
        return p;
    };
    CGLElement* pSource = AddSource(b, line, -8.0f, 2.0f);
    CGLElement* pIn = AddConveyor(b, line, -6.5f, 2.0f, 3.0f, 0.0f);
    b.Connect(pSource, pIn);
    auto* pFlow = device("FLOW_", -3.0f, 2.0f, CGLIntelligentDevice2::TYPE_FLOW, 2.0);
    b.Connect(pIn, pFlow);
    auto* pDivider = device("DIVIDER_", -1.0f, 2.0f, CGLIntelligentDevice2::TYPE_DIVIDER, 1.0);
    pDivider->SetHoldH(10.0);
    b.Connect(pFlow, pDivider);
    auto* pSink = device("SINK_", 3.0f, 2.0f, CGLIntelligentDevice2::TYPE_FLOW, 10.0);
    pSink->SetSinkFlag(1);
    for (auto [y, dCapacity] : {std::pair{3.0f, 1.0}, std::pair{1.0f, 3.0}})
    {
        auto* pBranch = device("BRANCH_", 1.0f, y, CGLIntelligentDevice2::TYPE_FLOW, dCapacity);
        pBranch->SetHoldH(10.0);
        b.Connect(pDivider, pBranch);
        b.Connect(pBranch, pSink);
    }

    CGLElement* pSource2 = AddSource(b, line, -8.0f, -3.0f);
    b.Set(pSource2, "BarCode", "P1");
    CGLElement* pIn2 = AddConveyor(b, line, -6.5f, -3.0f, 3.0f, 0.0f);
    b.Connect(pSource2, pIn2);
    auto* pPacker = device("PACKER_", -3.0f, -3.0f, CGLIntelligentDevice2::TYPE_FLOW, 10.0);
    pPacker->SetPropConvertOut(2.0);
    pPacker->ResetForRun();
    b.Connect(pIn2, pPacker);
    CGLElement* pOut = AddConveyor(b, line, -1.5f, -3.0f, 3.0f, 0.0f);
    b.Connect(pPacker, pOut);
    AddSink(b, line, pOut, 1.5f, -3.0f);
    b.FinishModel();
}

// ---- The intelligent cart rack ----

void BuildIntelligentCartRackModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 16.0, 12.0);
    auto* pStock = b.CreateAs<CGLStock>("CGLStock", "STOCK_", 0.0f, 0.0f);
    pStock->SetRackSpanCount(2);
    pStock->SetRackLength(0.6f);
    doc.ClearSelection();
    doc.SelectElement(pStock);
    doc.OnCreationCommand(33877);
    doc.ClearSelection();
    if (pStock->GetWorkList().size() != 1)
        throw CModelBuildError("the stock took no cart rack");
    b.FinishModel();
}

void BuildWorkerRoundsModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 20.0);
    b.SetFloorElevations({0.0, 3.0});
    AddWorker(b, 0.0f, 0.0f);
    b.Create("CGLConveyer", "CONVEYER_", 6.0f, 0.0f);
    CGLElement* pStairway = b.Create("CGLStraightStairway", "STRAIGHT_STAIRWAY_", 0.0f, 6.0f);
    if (auto* p = dynamic_cast<CGLStraightStairway*>(pStairway))
        p->ValidateParameters();
    CGLElement* pUpper = b.Create("CGLConveyer", "CONVEYER_", 6.0f, 8.0f);
    pUpper->SetFloorField(1);
    pUpper->SetPositionZ(3.0f);
    b.FinishModel();
}

// ---- The initial inventory ----

void BuildInventoryModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 16.0);
    CGLStock* pStock = AddStockOfRacks(b, 5.0f, 0.0f, 2);
    NameElement(pStock, "RACKS_A1");
    pStock->SetAreaName("A1");
    auto* pCrane = b.CreateAs<CGLCrane>("CGLCrane", "CRANE_", -6.0f, 0.0f);
    pCrane->SetJobArea("B1");
    auto* pStation = b.CreateAs<CGLKarioki>("CGLKarioki", "KARIOKI_", 12.0f, 0.0f);
    b.Set(pStation, "Length", 3.0);
    b.Set(pStation, "Width", 3.0);
    pStation->SetWorkArea("C1");
    CGLElement* pManager = b.Create("CGLStockPalletManager", "STOCK_PALLET_MANAGER_", 0.0f, -5.0f);
    NameElement(pManager, "STOCK_PALLET_MGR");
    for (CGLElement* p : {static_cast<CGLElement*>(pStock), static_cast<CGLElement*>(pCrane),
                          static_cast<CGLElement*>(pStation)})
        pManager->AddConnection(ControlConnectName(1), p);
    b.FinishModel();
}

const char* StockedInventoryText()
{
    return "// location, pallet, kind, product (6), quantity, ..., reorder, present, capacity\n"
           "A1-01-01-01,PA0001,1,A,B,C,D,E,F,10,,,,0,0,0\n"
           "A1-01-02-02,PA0002,1,A,B,C,D,E,G,20,,,,0,0,0\n"
           "A1-02-01-02,PA0003,2,A,B,C,D,E,H,30,,,,0,0,0\n"
           "A1020201,PA0004,2,A,B,C,D,E,I,40,,,,0,0,0\n"
           "B1-01-01-01,PB0001,1,P,Q,R,S,T,U,0.4,0.3,0.25,6,2,0,0,0,0,0,0,2,12,,,\n"
           "B1-02-01-01,PB0002,1,P,Q,R,S,T,U,0.4,0.3,0.25,6,4,0,0,0,0,0,2,2,9,,,\n"
           "C1-01-01-01,PC0001,1,X,Y,Z,1,2,3,0.4,0.3,0.25,5,2,0,0,0,0,0,0,1,5,,,\n";
}

void BuildStockedInventoryModel(CQoremuDoc& doc)
{
    BuildInventoryModel(doc);
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    if (pManager == nullptr || !pManager->ReadRecordText(StockedInventoryText()) ||
        !pManager->FillAllTargets(true))
        throw CModelBuildError("the manager could not load the stock");
    doc.SetModifiedFlag(false);
}

// ---- Passing gates ----

void BuildPassingGatesModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 12.0);
    auto* pSwitch = b.CreateAs<CGLPassingSwitch>("CGLPassingSwitch", "PASSING_SWITCH_", 0.5f, 3.0f);
    b.Set(pSwitch, "SwitchInterval", 1.0);
    const auto S = [](unsigned nId) { return LoadResourceString(nId); };
    for (CBranchLogic* pRules : {&pSwitch->GetActivationRules(), &pSwitch->GetSwitchingRules()})
    {
        auto* pGroup = new CDepalRule;
        pGroup->m_nMode = 0;
        pRules->GetRules(1).push_back(pGroup);
        pRules->SetFirstInUse(true);
    }
    // Active always (an empty group holds); moving on once the open terminal passed its count.
    pSwitch->GetSwitchingRules().GetRules(1)[0]->AddRow({"PASSED", "", S(858), S(854)});

    const SLine shared{0.0f, 0.4f, 0.3f, 0.25f, 0.5f, 0.5f, 0.5f, 2.0f, 0.5f, 0.5f, 1, 6.0f, 0.5f};
    CGLElement* pShared = AddConveyor(b, shared, 4.0f, 0.0f, 6.0f, 0.0f);
    // The converter behind the shared conveyor gives each line's boxes their destination; its
    // table is read here and kept in the model.
    auto* pConverter = b.CreateAs<CGLBarcodeInfoConverter>("CGLBarcodeInfoConverter",
                                                           "BARCORD_CONVERTER_", 7.15f, 0.0f);
    b.Set(pConverter, "TargetField", CGLBarcodeInfoConverter::FIELD_DESTINATION);
    {
        std::string strFolder =
            (std::filesystem::temp_directory_path() / "qoremu-codes-XXXXXX").string();
        if (::mkdtemp(strFolder.data()) == nullptr)
            throw CModelBuildError("no folder for the code table");
        const std::filesystem::path file = std::filesystem::path(strFolder) / "codeinfoconv.dat";
        std::ofstream(file, std::ios::binary) << "4901,A-01\r\n4902,B-02\r\n4903,C-03\r\n";
        pConverter->SetTableFileName(file.string());
        const int nRead = pConverter->LoadTable();
        std::error_code ec;
        std::filesystem::remove_all(strFolder, ec);
        if (nRead != 1 || pConverter->GetTable().size() != 3)
            throw CModelBuildError("the code table was not read");
        pConverter->SetTableFileName("codeinfoconv.dat");
    }
    b.Connect(pShared, pConverter);
    AddSink(b, shared, pConverter, 7.3f, 0.0f);
    const float aColours[3][3] = {{0.9f, 0.1f, 0.1f}, {0.1f, 0.9f, 0.1f}, {0.1f, 0.1f, 0.9f}};
    for (int i = 0; i < 3; ++i)
    {
        const float y = 1.5f * static_cast<float>(i - 1);
        const SLine line{
            y,    0.4f, 0.3f, 0.25f, aColours[i][0], aColours[i][1], aColours[i][2], 2.0f, 0.5f,
            0.5f, 1,    3.0f, 0.5f};
        CGLElement* pSource = AddSource(b, line, -3.0f, y);
        b.Set(pSource, "BarCode", "490" + std::to_string(i + 1));
        CGLElement* pConveyor = AddConveyor(b, line, -1.5f, y, 3.0f, 0.0f);
        b.Connect(pSource, pConveyor);
        auto* pTerminal =
            b.CreateAs<CGLPassingTerminal>("CGLPassingTerminal", "PASSING_TERMIANL_", 0.0f, y);
        pSwitch->AddTerminal(pTerminal);
        pTerminal->SetParentDevice(pSwitch);
        pTerminal->SetSize(2.0f * pSwitch->GetWidth(), 0.1f * pSwitch->GetWidth(),
                           0.1f * pSwitch->GetHeight());
        b.Set(pTerminal, "PassCountLimit", 2);
        b.Connect(pConveyor, pTerminal);
        b.Connect(pTerminal, pShared);
    }

    CGLElement* pMover = b.Create("CGLPositionMover", "POSITION_MOVER_", 0.0f, -4.0f);
    b.Set(pMover, "YRotincrement", 5.5);
    CGLElement* pTurned = AddStraightConveyor(b, 3.0f, -4.0f, 1.0);
    pMover->AddTarget(pTurned);
    pTurned->AddSource(pMover);
    CGLElement* pCounter = b.Create("CGLTimerCounter", "TIMER_COUNTER_", -3.0f, -4.0f);
    b.Set(pCounter, "CountPerSec", 10);
    pCounter->AddNeighbour2(pMover->GetName(), pMover);
    pMover->AddNeighbour2(pCounter->GetName(), pCounter);

    // The recipe manager starts the day at 08:00 and paints the shared conveyor from 08:01 to
    // 08:10 with a series rising from 0 to 120 over those nine minutes.
    auto* pRecipes =
        b.CreateAs<CGLRecipeManager>("CGLRecipeManager", "RECIPE_MANAGER_", 4.0f, -4.0f);
    pRecipes->SetStartTime(8 * 3600);
    std::vector<double> aSeries(541);
    for (std::size_t i = 0; i < aSeries.size(); ++i)
        aSeries[i] = static_cast<double>(i) * 120.0 / 540.0;
    pRecipes->SetRecipe("RISE", std::move(aSeries));
    pRecipes->AddLine(pShared->GetName(), "RISE", 8 * 3600 + 60, 8 * 3600 + 600);
    // A slip manager holding one slip: the slips go with the model.
    auto* pSlips =
        b.CreateAs<CGLDenpyouKanriMgr>("CGLDenpyouKanriMgr", "IN_OUT_COUNT_MGR", 6.0f, -4.0f);
    auto pSlip = std::make_unique<CDenpyou>();
    pSlip->SetKey("B1");
    pSlip->AddCount("ITEM-A", 4);
    if (pSlips->RegisterSlip(pSlip.get()))
        pSlip.release();
    b.FinishModel();
}

// ---- Shuttle storage system ----

void BuildShuttleStorageModel(CQoremuDoc& doc, int nBanks, int nLevels, int nLoadsPerBank)
{
    CModelBuilder b(doc, 24.0, 16.0 + 2.0 * static_cast<double>(nLevels));
    auto* pRack = b.CreateAs<CGLWemb>("CGLWemb", "WEMB_", 4.0f, 0.0f);
    pRack->SetBayCount(10);
    pRack->SetLevelCount(nLevels);
    pRack->NormaliseRackCounts();
    for (int nBank = 1; nBank <= (nBanks < 2 ? 1 : 2); ++nBank)
    {
        const float y = nBank == 1 ? -2.0f : 2.0f;
        CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", 0.0f, 0.0f);
        b.Set(pSource, "PositionX", -3.0 - pSource->GetLength());
        b.Set(pSource, "PositionY", y - pSource->GetWidth() / 2.0f);
        b.Set(pSource, "Interval", 2.0);
        b.Set(pSource, "Length", 0.3);
        b.Set(pSource, "Width", 0.3);
        b.Set(pSource, "Height", 0.25);
        if (nLoadsPerBank > 0)
        {
            LimitGeneration(b, pSource, nLoadsPerBank);
        }
        CGLElement* pFeed = AddStraightConveyor(b, -1.5f, y, 3.0, 0.0, 0.5);
        b.Set(pFeed, "Speed", 0.8);
        b.Connect(pSource, pFeed);
        auto* pLift = b.CreateAs<CGLWembReserver>("CGLWembReserver", "WEMB_LIFT_", 1.5f, y);
        pLift->m_nLevel = nLevels;
        pRack->SetBankLift(nBank, pLift);
        auto* pInput =
            b.CreateAs<CGLWembReserverInput>("CGLWembReserverInput", "WEMB_INPUT_", 0.0f, 0.0f);
        pLift->AttachIOSection(pInput);
        b.Connect(pFeed, pInput);
        for (int nLevel = 1; nLevel <= nLevels; ++nLevel)
        {
            const float fLevel = pRack->LevelPosition(nLevel);
            auto* pCar = b.CreateAs<CGLWembReserverOutput>("CGLWembReserverOutput", "WEMB_CAR_",
                                                           2.0f, y, fLevel);
            pCar->m_nBank = nBank;
            pCar->m_nLevel = nLevel;
            pRack->AttachCar(pCar);
            auto* pShuttle =
                b.CreateAs<CGLWembDory>("CGLWembDory", "WEMB_DORY_", 0.6f, 0.0f, fLevel);
            pShuttle->m_nBank = nBank;
            pShuttle->m_nLevel = nLevel;
            pRack->AttachCar(pShuttle);
            auto* pOutput =
                b.CreateAs<CGLWembDoryOutput>("CGLWembDoryOutput", "WEMB_OUTPUT_", 0.0f, 0.0f);
            pShuttle->AttachIOSection(pOutput);
            CGLElement* pOut = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", 12.0f,
                                        y + 1.5f * static_cast<float>(nLevel), fLevel);
            b.Set(pOut, "Length", 2.0);
            b.Set(pOut, "Width", 0.5);
            b.Set(pOut, "Speed", 0.8);
            b.Connect(pOutput, pOut);
            CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 13.6f,
                                         y + 1.5f * static_cast<float>(nLevel), fLevel);
            b.Connect(pOut, pSink);
            if (nLevel == 1)
                pRack->SetBankEntry(nBank, pOut);
        }
    }
    b.FinishModel();
}

// ---- Shipping control ----

namespace
{
// Puts a pallet (0.8 x 0.8 x 0.3 m) into each of the crane's cells and has a shipping
// controller at (x, y) retrieve them in turn to pOutput, the first dFirst s after the start and
// then one every dEvery s, from the generation file strFile it writes. The retrieval gives each
// pallet the bar code of its line: strBarCode, or SHIP1, SHIP2, ... when that is empty.
void StockCraneForShipping(CModelBuilder& b, CGLCrane* pCrane, CGLIOSection2* pOutput,
                           const std::vector<std::array<int, 3>>& cells, double dFirst,
                           double dEvery, const std::string& strBarCode, const std::string& strFile,
                           float x, float y)
{
    CQoremuDoc& doc = b.GetDocument();
    std::string strLines;
    const CDateTime start = doc.GetStartDate();
    int nLine = 0;
    for (const auto& cell : cells)
    {
        CGLElement* pPallet = b.Create("CGLPallet", "PALLET_", 0.0f, 0.0f);
        b.Set(pPallet, "Length", 0.8);
        b.Set(pPallet, "Width", 0.8);
        b.Set(pPallet, "Height", 0.3);
        if (!pCrane->AddRackPallet(pPallet, cell[0], cell[1], cell[2]))
            throw CModelBuildError("the crane refused a pallet");
        const CDateTime due = start + CDateTimeSpan((dFirst + dEvery * nLine++) / 86400.0);
        const std::string strCode =
            strBarCode.empty() ? "SHIP" + std::to_string(nLine) : strBarCode;
        strLines += qtext::Format("%s,%d,%d,%d,%s,%s,%s,LINE1\n", pCrane->GetName().c_str(),
                                  cell[0], cell[1], cell[2], strCode.c_str(),
                                  due.Format("%H:%M:%S").c_str(), pOutput->GetName().c_str());
    }
    std::FILE* pFile = std::fopen(strFile.c_str(), "wb");
    if (pFile == nullptr)
        throw CModelBuildError("cannot write " + strFile);
    std::fwrite(strLines.data(), 1, strLines.size(), pFile);
    std::fclose(pFile);
    auto* pController =
        b.CreateAs<CGLShippingController>("CGLShippingController", "SHIPPING_CONTROLLER_", x, y);
    pController->SetGenerationMode(1);
    pController->SetGenerationFileName(strFile);
    pController->AddTarget(pCrane);
    pCrane->AddSource(pController);
}

// The shooter line of BuildShippingModel shifted by (ox, oy): pFeed -> the shooter -> nChutes
// decision points 3 m apart, numbered by the shooter (33764) so that each takes the loads the
// shooter codes for its chute (the first point chute 1) up a chute of 2 m into a sink of its
// own; what the orders send to no chute passes them all into a last sink.
struct SShooterLine
{
    CGLShooter* pShooter = nullptr;
    std::vector<CGLElement*> chuteSinks; // chute 1 first
    CGLElement* pRestSink = nullptr;
};

SShooterLine AddShooterLine(CModelBuilder& b, float ox, float oy, CGLElement* pFeed, int nChutes)
{
    SShooterLine line;
    line.pShooter = b.CreateAs<CGLShooter>("CGLShooter", "SORTER_", ox + 0.5f, oy);
    b.Connect(pFeed, line.pShooter);
    const auto S = [](unsigned nId) { return LoadResourceString(nId); };
    CGLElement* pPrevious = line.pShooter;
    std::vector<CGLDecisionPointConveyer*> points;
    for (int i = 0; i < nChutes; ++i)
    {
        const float x = ox + 2.0f + 3.0f * static_cast<float>(i);
        auto* pPoint = b.CreateAs<CGLDecisionPointConveyer>("CGLDecisionPointConveyer",
                                                            "DECISION_POINT_CONVEYER_", x, oy);
        std::vector<std::string> created;
        pPoint->GetCreatedNames(created); // its pusher timers, as a placement click makes them
        b.Connect(pPrevious, pPoint);
        b.ConnectNamed("ControlConnect1", line.pShooter, pPoint);
        CGLElement* pChute = AddStraightConveyor(b, x, oy + 1.25f, 2.0, 90.0);
        if (!ConnectElements(pPoint, pChute, true, 0, 0, false))
            throw CModelBuildError(pChute->GetName() + " refused a link");
        line.chuteSinks.push_back(b.Create("CGLPartSink", "PART_SINK_", x, oy + 3.5f));
        b.Connect(pChute, line.chuteSinks.back());
        points.push_back(pPoint);
        pPrevious = pPoint;
    }
    line.pShooter->NumberDecisionPoints();
    for (CGLDecisionPointConveyer* pPoint : points)
        b.AddRuleGroup(pPoint, false,
                       {{"CHUTE", "", S(877), S(873), std::to_string(pPoint->GetStationNumber())}});
    const float xRest = ox + 2.0f + 3.0f * static_cast<float>(nChutes);
    CGLElement* pRest = AddStraightConveyor(b, xRest, oy, 2.0);
    b.Connect(pPrevious, pRest);
    line.pRestSink = b.Create("CGLPartSink", "PART_SINK_", xRest + 2.5f, oy);
    b.Connect(pRest, line.pRestSink);
    return line;
}
} // namespace

void BuildShippingModel(CQoremuDoc& doc, const std::string& strFolder)
{
    CModelBuilder b(doc, 30.0, 20.0);
    // The crane line: six pallets, the output section, a conveyor and a sink.
    auto* pCrane = b.CreateAs<CGLCrane>("CGLCrane", "CRANE_", 0.0f, 0.0f);
    b.Set(pCrane, "TrackMode", 1.0);
    auto* pOutput = b.CreateAs<CGLIOSection2>("CGLIOSection2", "IOSECTION_", 0.0f, 0.0f);
    pOutput->SetMode(1);
    if (!pCrane->AttachIOSection(pOutput))
        throw CModelBuildError("the crane refused its output section");
    pOutput->SetPosition(1.3f, 0.5f, 0.8f);
    CGLElement* pOut = AddStraightConveyor(b, 2.0f, 0.8f, 3.0, 0.0, 1.0);
    pOutput->m_pNextDevice = pOut;
    pOut->m_pPreviousDevice = pOutput;
    b.Connect(pOut, b.Create("CGLPartSink", "PART_SINK_", 5.5f, 0.8f));
    StockCraneForShipping(b, pCrane, pOutput,
                          {{1, 2, 1}, {1, 4, 2}, {1, 6, 3}, {2, 3, 1}, {2, 5, 2}, {2, 7, 4}}, 60.0,
                          120.0, {}, strFolder + "/Generation.dat", 0.0f, -3.0f);

    // The shooter line.
    auto feed = [&](float y, float fHeading, const char* pszCode, float fInterval, int nCount)
    {
        CGLElement* pSource = AddBoxSource(b, -4.0f, y, fInterval);
        b.Set(pSource, "BarCode", std::string(pszCode));
        LimitGeneration(b, pSource, nCount);
        CGLElement* pConveyor = AddStraightConveyor(b, -4.0f, y, 2.0, fHeading);
        b.Connect(pSource, pConveyor);
        return pConveyor;
    };
    const float y0 = 8.0f;
    CGLElement* pMerge = b.Create("CGLMergeConveyer", "RIGHT_MERGE_CONVEYER_", -2.0f, y0);
    b.Connect(feed(y0, 0.0f, "C1", 20.0f, 10), pMerge);
    b.Connect(feed(y0 + 2.0f, -90.0f, "C2", 30.0f, 7), pMerge, 1);
    CGLShooter* pShooter = AddShooterLine(b, 0.0f, y0, pMerge, 2).pShooter;
    // The sorter orders its scheduler hands over once the run has started (the run's reset
    // empties the shooter's tables).
    const std::string strOrders = strFolder + "/ShooterOrders.xml";
    const std::string strXml =
        "<VemtoMind-DataFile><GeneralInfo Version=\"1\"/>"
        "<OrderFileInfo ID=\"ORDER1\" Purpose=\"Shipment\"/><SorterSection>"
        "<OrderInfo OrderMasterDevice=\"" +
        pShooter->GetName() +
        "\"/>"
        "<OrderList ID=\"SORTER_TABLE\"><Order BarCode=\"C1\" Destination=\"1\" Option=\"A\"/>"
        "<Order BarCode=\"C2\" Destination=\"2\" Option=\"B\"/></OrderList>"
        "</SorterSection></VemtoMind-DataFile>";
    std::FILE* pFile = std::fopen(strOrders.c_str(), "wb");
    if (pFile == nullptr)
        throw CModelBuildError("cannot write " + strOrders);
    std::fwrite(strXml.data(), 1, strXml.size(), pFile);
    std::fclose(pFile);
    b.FinishModel();
}

// ---- The customer's batch-picking line ----

void BuildTobrelLineModel(CQoremuDoc& doc, const std::string& strDataFolder)
{
    CModelBuilder b(doc, 20.0, 12.0);
    // The family's shared data files (one setting for the whole program).
    const std::string strFolder =
        strDataFolder.empty() || strDataFolder.back() == '/' ? strDataFolder : strDataFolder + "/";
    CTobrelController::SetFile(CTobrelController::FILE_BATCH_DATA,
                               strDataFolder.empty() ? std::string() : strFolder + "list.txt");
    CTobrelController::SetFile(CTobrelController::FILE_HOTEN_SYUKO,
                               strDataFolder.empty() ? std::string() : strFolder + "held.txt");
    CTobrelController::SetFile(CTobrelController::FILE_KYAKUSAKI_SYUKO,
                               strDataFolder.empty() ? std::string() : strFolder + "data.txt");

    auto* pMaster = b.CreateAs<CGLMasterBatchController>("CGLMasterBatchController",
                                                         "MASTER_BATCH_CONTROLLER_", -8.0f, 4.0f);
    std::vector<CTobrelBatchController*> areas;
    for (int nArea : {1, 2})
    {
        auto* pBatch = b.CreateAs<CTobrelBatchController>(
            "CTobrelBatchController", "BATCH_CONTROLLER_", -6.0f, 6.0f - 2.0f * nArea);
        pBatch->SetArea(nArea);
        auto* pPicking = b.Create("CTobrelPickingController2", "PICKING_CONTROLLER2_", -4.0f,
                                  6.0f - 2.0f * nArea);
        pBatch->AddNeighbour2(pPicking->GetName(), pPicking);
        pMaster->AddNeighbour2(pBatch->GetName(), pBatch);
        areas.push_back(pBatch);
    }
    // Area 1 sorts through a chute controller whose cage station reports each finished cage.
    CGLElement* pChute = b.Create("CGLShootShiwake", "SHOOT_SHIWAKE_", -4.0f, 8.0f);
    auto* pChuteCage = b.CreateAs<CGLCageStation>("CGLCageStation", "CAGE_STATION_", -2.0f, 8.0f);
    pChuteCage->SetStatus(1);
    pChute->AddNeighbour2(pChuteCage->GetName(), pChuteCage);
    areas[0]->AddNeighbour2(pChute->GetName(), pChute);
    // The areas compare their batches with each other.
    areas[0]->AddNeighbour2(areas[1]->GetName(), areas[1]);
    areas[1]->AddNeighbour2(areas[0]->GetName(), areas[0]);
    CGLElement* pShipping =
        b.Create("CGLShippingController2", "SHIPPING_CONTROLLER2_", -2.0f, 2.0f);
    CGLElement* pStockController =
        b.Create("CTobrelStockController", "STOCK_CONTROLLER_", 0.0f, 2.0f);
    pShipping->AddNeighbour2(pStockController->GetName(), pStockController);
    areas[1]->AddNeighbour2(pShipping->GetName(), pShipping);

    // The rest of the family, placed and stored like any element.
    float x = -8.0f;
    for (const char* pszClass :
         {"CTobrelAutoWHController", "CTobrelControllerBase", "CTobrelFactoryController",
          "CTobrelFloorController", "CTobrelHiraokiController", "CTobrelPickingController",
          "CTobrelTrackController", "CTobrelTrackController2"})
    {
        b.Create(pszClass, "TOBREL_CONTROLLER_", x, -5.0f);
        x += 1.0f;
    }
    b.Create("CTobrelMan", "PICKING_MAN_", 2.0f, 4.0f);
    CGLElement* pBarrier = b.Create("CTobrelDummy", "BARRIER_", 4.0f, 4.0f);
    static_cast<CTobrelDummy*>(pBarrier)->SetMode(1);
    b.Create("CTobrelStock", "TOBREL_STOCK_", 6.0f, 3.0f);
    auto* pRow =
        b.CreateAs<CTobrelMovableStock>("CTobrelMovableStock", "TOBREL_MOVABLE_STOCK_", 8.0f, 3.0f);
    pRow->SetLayoutValue(CTobrelStock::SIDE_COUNT, 3.0f);
    pRow->BuildChildren(1);
    // A pallet holding a dummy box and a dummy pallet with a box of its own.
    auto* pPallet = b.CreateAs<CTobrelPallet>("CTobrelPallet", "PALLET2_", 6.0f, -3.0f);
    pPallet->SetProductCode("P100");
    auto* pBox = new CTobrelDummyBox(0, 0, 0, "BOX2_", 0.3f, 0.2f, 0.3f, 0.5f, 0.5f, 0.5f);
    pBox->SetProductCode("P100");
    pBox->SetQuantity(4);
    pPallet->AddItem(pBox);
    auto* pInner =
        new CTobrelDummyPallet(0, 0, 0, "DUMMY_PALLET_", 0.4f, 0.3f, 0.4f, 0.8f, 0.2f, 0.4f);
    pInner->m_Items.push_back(
        new CTobrelDummyBox(0, 0, 0, "BOX2_", 0.1f, 0.1f, 0.1f, 0.2f, 0.6f, 0.2f));
    pPallet->AddItem(pInner);

    // The part source feeds pallets along a conveyor to a sink.
    CGLElement* pSource = b.Create("CTobrelPartSource", "PART_SOURCE_", -6.0f, -2.0f);
    b.Set(pSource, "Interval", 5.0);
    CGLElement* pConveyor = AddStraightConveyor(b, -4.5f, -2.0f, 6.0, 0.0, 1.2);
    b.Connect(pSource, pConveyor);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 2.0f, -2.0f);
    b.Connect(pConveyor, pSink);
    b.FinishModel();
}

// ---- The generated crane aisle ----

void BuildCraneAisleModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 24.0, 20.0);
    SCraneAisleParameters values;
    values.ResetLists();
    const CCraneAisleGenerator aisle(0.0f, 0.0f, 0.0f, doc, values);
    if (aisle.GetLineStarts().empty() || aisle.GetLineStarts().front() == nullptr)
        throw CModelBuildError("the aisle has no loop");
    CGLElement* pMerge = aisle.GetLineStarts().front();
    CGLElement* pSource =
        AddBoxSource(b, pMerge->GetPositionX() - 1.0f, pMerge->GetPositionY(), 30.0);
    LimitGeneration(b, pSource, 1);
    b.Connect(pSource, pMerge);
    // A pallet waits in the crane's rack for a retrieval to the output station.
    auto* pCrane = dynamic_cast<CGLCrane*>(aisle.GetCranes().front());
    CGLElement* pPallet = doc.CreatePallet();
    pPallet->SetLocation(1, 3, 2);
    if (pCrane == nullptr || !pCrane->AddRackPallet(pPallet, 1, 3, 2))
        throw CModelBuildError("the aisle's crane refused a pallet");
    b.FinishModel();
}

// ---- The job manager line ----

namespace
{
// The worker models' line: boxes of 0.4 x 0.3 x 0.25 m, one every 4 s, on conveyors of 4 m and
// 0.4 m width at 0.5 m/s; a sink keeps each box 1 s.
constexpr SLine kWorkerLine = {0.0f, 0.4f, 0.3f, 0.25f, 0.8f, 0.5f, 0.2f,
                               4.0f, 0.5f, 0.4f, 1,     4.0f, 1.0f};

// A source of the workers' line -> a conveyor at the origin -> a sink; the conveyor, whose boxes
// ask the workers for their jobs.
CGLElement* AddWorkerRequestLine(CModelBuilder& b)
{
    CGLElement* pSource = AddSource(b, kWorkerLine, -2.0f, 0.0f);
    CGLElement* pConveyor = AddConveyor(b, kWorkerLine, 0.0f, 0.0f, 4.0f, 0.0f);
    b.Connect(pSource, pConveyor);
    AddSink(b, kWorkerLine, pConveyor, 2.0f, 0.0f);
    return pConveyor;
}

// A conveyor of the workers' line centred at (0, y) into a sink at xSink, named strName: the
// workers' instructions bring their loads to it by that name.
void AddWorkerOutLine(CModelBuilder& b, float y, const std::string& strName, float xSink)
{
    CGLElement* pConveyor = AddConveyor(b, kWorkerLine, 0.0f, y, 4.0f, 0.0f);
    NameElement(pConveyor, strName);
    AddSink(b, kWorkerLine, pConveyor, xSink, y);
}
} // namespace

void BuildJobManagerLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    CGLElement* pConveyor = AddWorkerRequestLine(b);
    CGLJobManager* pManager =
        AddJobManager(b, "JM_1", 0.0f, -4.0f,
                      {"GOTO,@@JobRequestDeviceName", "WAIT,2", "RETURN_HOME_POS",
                       "REPORT_RETURN_HOME_POS,@@ThisDeviceName"});
    b.ConnectNamed("JobRequestConnect1", pConveyor, pManager);
    AddWorkers(b, pManager, 3, -2.0f, -6.0f, 2.0f);
    b.FinishModel();
}

void BuildPickupDeliveryModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    CGLElement* pSource = AddSource(b, kWorkerLine, -2.0f, 0.0f);
    CGLElement* pFrom = AddConveyor(b, kWorkerLine, 0.0f, 0.0f, 4.0f, 0.0f);
    b.Connect(pSource, pFrom);
    NameElement(pFrom, "CONVEYOR_A");
    AddWorkerOutLine(b, 4.0f, "CONVEYOR_B", 4.0f);
    CGLJobManager* pManager =
        AddJobManager(b, "JM_1", 0.0f, -4.0f,
                      {"PICKUP,@@JobRequestDeviceName", "DELIVER,CONVEYOR_B", "RETURN_HOME_POS",
                       "REPORT_RETURN_HOME_POS,@@ThisDeviceName"});
    b.ConnectNamed("JobRequestConnect1", pFrom, pManager);
    AddWorkers(b, pManager, 2, -1.0f, -6.0f, 2.0f);
    b.FinishModel();
}

// ---- Workers storing into and picking from a stock ----

CGLJobManager* AddJobManager(CModelBuilder& b, const std::string& strName, float x, float y,
                             const std::vector<std::string>& commands, const char* pszClass,
                             const char* pszPrefix, float fHeight, int nFloor)
{
    auto* pManager = b.CreateAs<CGLJobManager>(pszClass, pszPrefix, x, y, fHeight);
    NameElement(pManager, strName);
    if (nFloor != 0)
        pManager->SetFloorField(nFloor);
    pManager->GetCommandList(1)->assign(commands.begin(), commands.end());
    return pManager;
}

CGLInstructionListMan* AddWorker(CModelBuilder& b, float x, float y, float fHeight, int nFloor)
{
    auto* pWorker = b.CreateAs<CGLInstructionListMan>("CGLInstructionListMan",
                                                      "INSTRUCTION_LIST_MAN_", x, y, fHeight);
    if (nFloor != 0)
        pWorker->SetFloorField(nFloor);
    pWorker->SetHomePosition(x, fHeight, y, 0.0f, 0.0f, 0.0f, nFloor);
    pWorker->SetSpeed(1.0f);
    pWorker->ApplySettings();
    return pWorker;
}

void AddWorkers(CModelBuilder& b, CGLJobManager* pManager, int nWorkers, float x, float y,
                float fSpacing, float fHeight, int nFloor)
{
    for (int i = 0; i < nWorkers; ++i)
    {
        CGLInstructionListMan* pWorker =
            AddWorker(b, x + fSpacing * static_cast<float>(i), y, fHeight, nFloor);
        pWorker->SetWorkerLinkName(pManager->GetName());
        pWorker->SetManagerName(pManager->GetName());
        b.ConnectNamed("WorkerLink", pManager, pWorker);
    }
}

CGLJobManager* AddManagerWithWorkers(CModelBuilder& b, const std::string& strName, float x,
                                     const std::vector<std::string>& commands, int nWorkers,
                                     float y, const char* pszClass, float fHeight, int nFloor)
{
    CGLJobManager* pManager =
        AddJobManager(b, strName, x, y, commands, pszClass, "JOB_MANAGER_", fHeight, nFloor);
    AddWorkers(b, pManager, nWorkers, x, y - 2.0f, 1.5f, fHeight, nFloor);
    // A model is also run as it is read, without a run reset: the manager's waiting list (kept
    // in its record) must already hold its workers, as a run reset leaves it.
    pManager->ResetForRun();
    return pManager;
}

void BuildStockWorkersModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 30.0, 20.0);
    CGLElement* pSource = AddSource(b, kWorkerLine, -2.0f, 0.0f);
    LimitGeneration(b, pSource, 8);
    CGLElement* pIn = AddConveyor(b, kWorkerLine, 0.0f, 0.0f, 4.0f, 0.0f);
    b.Connect(pSource, pIn);
    NameElement(pIn, "CONVEYOR_IN");
    AddWorkerOutLine(b, 6.0f, "CONVEYOR_OUT", 4.0f);
    // Two racks of 2 bays and 2 levels whose empty cells get a pallet for the box put in.
    CGLStock* pStock = AddStockOfRacks(b, 14.0f, 2.0f, 0, "STOCK01");
    for (int i = 0; i < 2; ++i)
    {
        CGLRack* pRack = AddRackToStock(pStock);
        if (pRack == nullptr)
            throw CModelBuildError("the stock refused a rack");
        pRack->SetAutoPalletGeneration(2);
    }
    CGLJobManager* pStore = AddManagerWithWorkers(
        b, "JM_STORE", 0.0f,
        {"PICKUP,CONVEYOR_IN", "DELIVER_LOCATION,@@JobRequestDeviceName,@@Location",
         "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
        2);
    CGLJobManager* pRetrieve = AddManagerWithWorkers(
        b, "JM_RETRIEVE", 6.0f,
        {"PICKUP_LOCATION,@@JobRequestDeviceName,@@Location", "DELIVER,CONVEYOR_OUT",
         "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
        2);
    b.ConnectNamed("JobRequestConnect1", pStock, pStore);
    b.ConnectNamed("JobRequestConnect3", pStock, pRetrieve);
    b.FinishModel();
}

// ---- Picking by product code into cases ----

void BuildCasePickingModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 30.0, 20.0);
    // One box on the request conveyor asks the job manager for the one job.
    CGLElement* pSource = AddSource(b, kWorkerLine, -2.0f, 0.0f);
    LimitGeneration(b, pSource, 1);
    CGLElement* pRequest = AddConveyor(b, kWorkerLine, 0.0f, 0.0f, 4.0f, 0.0f);
    b.Connect(pSource, pRequest);
    NameElement(pRequest, "CONVEYOR_REQUEST");
    AddSink(b, kWorkerLine, pRequest, 2.0f, 0.0f);
    AddWorkerOutLine(b, 6.0f, "CONVEYOR_OUT", 2.0f);
    // The stock's cell 1-1-1 holds 40 pieces of P on a pallet of loose goods.
    CGLStock* pStock = AddStockOfRacks(b, 14.0f, 2.0f, 0, "STOCK01");
    CGLRack* pRack = AddRackToStock(pStock);
    if (pRack == nullptr)
        throw CModelBuildError("the stock refused a rack");
    auto* pPallet = b.CreateAs<CGLPalletOfBara>("CGLPalletOfBara", "PALLET_OF_BARA_", 0.0f, 0.0f);
    if (pPallet->AddBox(NewCarton(doc, "P", 40)) == 0)
        throw CModelBuildError("no pallet of loose goods with 40 pieces of P could be made");
    pPallet->SetBarCode("PAL_P");
    if (pRack->AddBoxToCell(pPallet, 1, 1, nullptr) == 0)
        throw CModelBuildError("the stock refused the pallet of P");
    // New cases are folding containers of the case source.
    CGLElement* pCases = b.Create("CGLOriconSource", "ORICON_SOURCE_", -6.0f, 6.0f);
    NameElement(pCases, "CASE_SOURCE");
    CGLJobManager* pManager = AddJobManager(
        b, "JM_PICK", 0.0f, -4.0f,
        {"PICKUP_BY_SYOUHIN_CODE3,STOCK01,LOAD_HANSOU_KIGU(1),PAL_P,C1,UNKNOWN,UNKNOWN,CART1,P,"
         "3,25,0,1,0,@nOuter,@nPieces,@Return,ORICON_AND_BARA,COUNT,NONE,CASE_SOURCE",
         "DELIVER_CHILD,CONVEYOR_OUT,CART1,C1S1,1,UNKNOWN,0",
         "DELIVER_CHILD,CONVEYOR_OUT,CART1,C1S2,1,UNKNOWN,0",
         "DELIVER_CHILD,CONVEYOR_OUT,CART1,C1S3,1,UNKNOWN,0",
         "DELIVER_CHILD,CONVEYOR_OUT,CART1,C1B1,1,UNKNOWN,0", "RETURN_HOME_POS",
         "REPORT_RETURN_HOME_POS,@@ThisDeviceName"});
    pManager->SetCartForm(8); // the carrier a picking worker pushes: a picking cart
    b.ConnectNamed("JobRequestConnect1", pRequest, pManager);
    AddWorkers(b, pManager, 1, 0.0f, -6.0f);
    b.FinishModel();
}

// ---- Cartons delivered in units of loose pieces ----

void BuildLooseDeliveryModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 30.0, 20.0);
    AddWorkerOutLine(b, 6.0f, "CONVEYOR_OUT", 2.0f);
    CGLStock* pStock = AddStockOfRacks(b, 14.0f, 2.0f, 0, "STOCK01");
    CGLRack* pRack = AddRackToStock(pStock);
    if (pRack == nullptr)
        throw CModelBuildError("the stock refused a rack");
    // Cartons of 10, 10 and 3 pieces in cells 01-01-01, 01-02-01 and 01-01-02.
    const int aCells[3][3] = {{1, 1, 10}, {2, 1, 10}, {1, 2, 3}};
    for (const auto& c : aCells)
    {
        CGLBoxOfCarton* pCarton = NewCarton(doc, "P", c[2]);
        pCarton->SetSize(0.4f, 0.3f, 0.25f);
        pCarton->SetBarCode(std::string("C") + std::to_string(c[0]) + std::to_string(c[1]));
        if (pRack->AddBoxToCell(pCarton, c[0], c[1], nullptr) == 0)
            throw CModelBuildError("a stock cell refused its carton");
    }
    CGLJobManager* pManager = AddManagerWithWorkers(
        b, "JM_LOOSE", 6.0f,
        {"PICKUP_LOCATION,@@JobRequestDeviceName,@@Location", "DELIVER_BARA,CONVEYOR_OUT,4",
         "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
        1);
    b.ConnectNamed("JobRequestConnect3", pStock, pManager);
    b.FinishModel();
}

// ---- Job routing ----

void BuildJobRouterLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    CGLElement* pConveyor = AddWorkerRequestLine(b);
    CGLElement* pRouter = b.Create("CGLJobRequestRouter", "JOBREQUEST_ROUTER_", 0.0f, -2.0f);
    NameElement(pRouter, "JR_1");
    b.ConnectNamed("JobRequestConnect1", pConveyor, pRouter);
    const char* const aNames[2] = {"JM_A", "JM_B"};
    for (int m = 0; m < 2; ++m)
    {
        const float x = m == 0 ? -3.0f : 3.0f;
        CGLJobManager* pManager =
            AddJobManager(b, aNames[m], x, -4.0f,
                          {"GOTO,@@JobRequestDeviceName", "WAIT,2", "RETURN_HOME_POS",
                           "REPORT_RETURN_HOME_POS,@@ThisDeviceName"});
        b.ConnectNamed("JobRequestConnect1", pRouter, pManager);
        AddWorkers(b, pManager, 1, x, -6.0f);
    }
    b.FinishModel();
}

SScheduledTaskMaster AddScheduledTaskMaster(CModelBuilder& b, const std::string& strName, float x,
                                            float y, const std::vector<std::string>& commands,
                                            int nWorkers, const std::string& strScheduler,
                                            float xScheduler)
{
    SScheduledTaskMaster master;
    master.pMaster = static_cast<CGLTaskMaster*>(
        AddJobManager(b, strName, x, y, commands, "CGLTaskMaster", "TaskMaster_"));
    master.pMaster->SetDirectBatchMode(1);
    master.pScheduler =
        b.CreateAs<CGLOrderScheduler>("CGLOrderScheduler", "XML_SCHEDULER_", xScheduler, y);
    NameElement(master.pScheduler, strScheduler);
    b.ConnectNamed("ControlConnect1", master.pScheduler, master.pMaster);
    AddWorkers(b, master.pMaster, nWorkers, x, y - 2.0f);
    return master;
}

void BuildTaskMasterLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 20.0, 16.0);
    AddWorkerOutLine(b, 0.0f, "CV_OUT", 2.0f);
    AddScheduledTaskMaster(b, "TM_1", -3.0f, -4.0f,
                           {"GOTO,@@Destination", "WAIT,2", "RETURN_HOME_POS",
                            "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
                           1, "SCHED_1", -6.0f);
    b.FinishModel();
}

// ---- Order lines picked from a stock and routed by the model's database ----

namespace
{
struct SOrderPickingLine
{
    const char* pszProduct;
    int nQuantity;
    int nBank, nBay, nLevel;
};
constexpr SOrderPickingLine ORDER_PICKING_LINES[5] = {{"P1", 3, 1, 1, 1},
                                                      {"P2", 5, 1, 2, 1},
                                                      {"P3", 2, 1, 1, 2},
                                                      {"P4", 4, 1, 2, 2},
                                                      {"P5", 6, 2, 1, 1}};

// Puts a pallet of loose goods holding a carton of 20 pieces of each line's product into the
// line's cell of the stock.
void StockLineCells(CQoremuDoc& doc, CGLStock& stock, std::span<const SOrderPickingLine> lines)
{
    CModelBuilder b(doc);
    for (const SOrderPickingLine& l : lines)
    {
        CGLRack* pRack = stock.FindRackOfBank(l.nBank, l.nBay);
        CGLElement* pPallet = b.Create("CGLPalletOfBara", "PALLET_", 0.0f, 0.0f);
        pPallet->AddBox(NewCarton(doc, l.pszProduct, 20));
        if (pRack == nullptr || pRack->AddBoxToCell(pPallet, l.nBay, l.nLevel, nullptr) == 0)
            throw CModelBuildError("a stock cell refused its pallet");
    }
}

// The same into the cells of STOCK01.
void StockLineCells(CQoremuDoc& doc, const SOrderPickingLine* pLines, std::size_t nLines)
{
    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElementByName("STOCK01"));
    if (pStock == nullptr)
        throw CModelBuildError("no stock STOCK01 to fill");
    StockLineCells(doc, *pStock, std::span(pLines, nLines));
}

} // namespace

std::map<std::string, int> CountLineStockPieces(CQoremuDoc& doc)
{
    std::map<std::string, int> pieces;
    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElementByName("STOCK01"));
    if (pStock == nullptr)
        return pieces;
    for (int nBank = 1; nBank <= 2; ++nBank)
        for (int nBay = 1; nBay <= 2; ++nBay)
            for (int nLevel = 1; nLevel <= 2; ++nLevel)
                if (const CElementList* pList = pStock->FindCellList(nBank, nBay, nLevel))
                    for (CGLElement* pLoad : *pList)
                        for (const CElementList* pChildren :
                             {&pLoad->GetWorkList(), &pLoad->GetWorkList2()})
                            for (CGLElement* pChild : *pChildren)
                                if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pChild))
                                    pieces[pCarton->GetProductCode()] += pCarton->GetQuantity();
    return pieces;
}

void StockOrderPickingCells(CQoremuDoc& doc)
{
    StockLineCells(doc, ORDER_PICKING_LINES, std::size(ORDER_PICKING_LINES));
}

namespace
{
// Registers the order file strOrder (orders/<strFile>.xml) of the lines: a picking section for
// strManager, order list L1, each line from its cell of the stock.
void RegisterPickingOrder(CQoremuDoc& doc, CGLStock& stock, const std::string& strOrder,
                          const std::string& strFile, const std::string& strManager,
                          std::span<const SOrderPickingLine> lines)
{
    CGLStock* pStock = &stock;
    auto* pOrder = new COrderInfo(strOrder, CDateTime(2026, 1, 5, 8, 0, 0), "Picking", "", "PC1");
    pOrder->m_strFilePath = "orders/" + strFile + ".xml";
    auto* pSection = new COrderSection;
    pSection->m_strOrderSubDevice = strManager;
    pSection->m_strOrderKubun = "3";
    auto* pAttr = new COrderListAttr;
    pAttr->m_strID = "L1";
    auto* pLines = new CObList;
    for (const SOrderPickingLine& l : lines)
    {
        auto* pLine = new COrderData;
        pLine->m_strProductID = l.pszProduct;
        pLine->m_nQuantity = l.nQuantity;
        pLine->m_strFrom = pStock->GetName();
        char szCell[32];
        std::snprintf(szCell, sizeof szCell, "%02d-%02d-%02d", l.nBank, l.nBay, l.nLevel);
        pLine->m_strLocation = szCell;
        pLine->m_strListID = "L1";
        pLine->m_nLineNo = static_cast<int>(pLines->GetCount()) + 1;
        pLine->SetLinks(pOrder, pSection, pAttr);
        pLines->AddTail(pLine);
    }
    pSection->AddOrderList("L1", pLines, pAttr);
    pOrder->GetSectionList(COrderInfo::Picking).AddTail(pSection);
    auto* pOrders = dynamic_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
    if (pOrders == nullptr || !pOrders->RegisterOrderFile(pOrder))
        throw CModelBuildError("the order file " + strOrder + " could not be registered");
}

// The order file ORDER1 of the order-picking lines, for JM_ORDER.
void RegisterOrderPickingFile(CQoremuDoc& doc, CGLStock& stock)
{
    RegisterPickingOrder(doc, stock, "ORDER1", "order1", "JM_ORDER", ORDER_PICKING_LINES);
}
} // namespace

void BuildOrderPickingModel(CQoremuDoc& doc, const std::string& strDatabasePath)
{
    CModelBuilder b(doc, 30.0, 20.0);
    const char* const aConveyors[2] = {"CONVEYOR_1", "CONVEYOR_2"};
    for (int i = 0; i < 2; ++i)
    {
        const float y = 4.0f + 4.0f * static_cast<float>(i);
        AddWorkerOutLine(b, y, aConveyors[i], 2.0f);
    }
    CGLStock* pStock = AddStockOfRacks(b, 14.0f, 2.0f, 2, "STOCK01");
    RegisterOrderPickingFile(doc, *pStock);
    doc.SetDatabase(1, strDatabasePath);
    AddManagerWithWorkers(
        b, "JM_ORDER", 6.0f,
        {"GET_XML_DATA,ORDER1,L1,@lines", "FOR", "IS_NOT_EMPTY_LIST,@lines", "DO",
         "REMOVE_LIST_HEAD,@lines,@line",
         "GET_PRODUCT_INFO_FROM_XML,@line,@product,@ext,@style,@count",
         "GET_LOCATION_INFO_FROM_XML,@line,@stock,@cell,@to,@cell2",
         "PICKUP_LOCATION,@stock,@cell,@count", "SET_XML_STATUS,ORDER1,L1,TRUE,productid,@product",
         "QUERY_DB,ROUTES,product,@product,conveyor,@conveyor", "DELIVER,@conveyor", "ENDFOR",
         "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
        1);
    StockOrderPickingCells(doc);
    b.FinishModel();
}

// ---- The picking-and-replenishment manager with its sub-command sections and the router ----

namespace
{
constexpr SOrderPickingLine PICKING_HOJYUU_LINES[3] = {
    {"P1", 3, 1, 1, 1}, {"P2", 5, 1, 2, 1}, {"P3", 2, 2, 1, 1}};
} // namespace

void StockPickingHojyuuCells(CQoremuDoc& doc)
{
    StockLineCells(doc, PICKING_HOJYUU_LINES, std::size(PICKING_HOJYUU_LINES));
}

void BuildPickingHojyuuModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc, 30.0, 20.0);
    AddWorkerOutLine(b, 4.0f, "CONVEYOR_1", 2.0f);
    AddStockOfRacks(b, 14.0f, 2.0f, 2, "STOCK01");
    // Each job key's job: nothing before its records; per record the record's cell and pieces
    // taken from it into two worker variables, the pieces picked there and the carton delivered
    // to the conveyor; nothing per record afterwards; then home.
    auto* pManager = dynamic_cast<CGLPickingHojyuuJM*>(
        AddManagerWithWorkers(b, "JM_PICK", 6.0f, {}, 1, -4.0f, "CGLPickingHojyuuJM"));
    if (pManager == nullptr)
        throw CModelBuildError("no picking manager JM_PICK could be made");
    pManager->SplitSubcommandSections(
        {"[Start]", "[Pick]",
         "GET_BATCH_RECORD_DATA,@@BFRecord,@@BFPOS_LOCATION_A,STRING,@@BFRecordDataCell",
         "GET_BATCH_RECORD_DATA,@@BFRecord,@@BFPOS_BARA_COUNT,INT,@@BFRecordDataCount",
         "PICKUP_LOCATION,STOCK01,@@BFRecordDataCell,@@BFRecordDataCount", "DELIVER,CONVEYOR_1",
         "[Check]", "[End]", "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"});
    // The router hands the units of its batches to two managers of areas 01 and 02 (no workers:
    // what they are handed waits in their queues), stamping the cart of each job.
    CGLElement* pRouter =
        b.Create("CGLPickingJobRequestRouter", "JOB_REQUEST_ROUTER_", 0.0f, -8.0f);
    NameElement(pRouter, "PICKING_ROUTER");
    const char* const aAreas[2][2] = {{"JM_AREA1", "01"}, {"JM_AREA2", "02"}};
    for (int i = 0; i < 2; ++i)
    {
        CGLJobManager* pArea = AddManagerWithWorkers(b, aAreas[i][0], -3.0f + 6.0f * i, {}, 0,
                                                     -12.0f, "CGLPickingHojyuuJM");
        pArea->SetJobArea(aAreas[i][1]);
        b.ConnectNamed("JobRequestConnect1", pRouter, pArea);
    }
    for (int i = 0; i < 2; ++i)
    {
        CGLElement* pCart = b.Create("CGLPickingCart", "PICKING_CART_", -4.0f + 2.0f * i, -6.0f);
        NameElement(pCart, "CART_" + std::to_string(i + 1));
    }
    StockPickingHojyuuCells(doc);
    b.FinishModel();
}

// ---- The distribution centre ----

namespace
{
constexpr int kDispatchCartons = 300; // one every 90 s: all made by 7 h 30 min
constexpr int kStoreChutes = 8;

// The chute of dispatch carton n (from 1): stores 1 to 8 in turn; every twentieth carton is for
// no store the orders know (0) and passes every chute.
int StoreChuteOf(int n)
{
    return n % 20 == 0 ? 0 : 1 + n % kStoreChutes;
}

// The sorter orders of the dispatch cartons, registered as the order-file reader registers the
// file orders\sorter1.xml (ID SORTER1, a sorter section of pScheduler for the shooter), and
// scheduled on pScheduler as a simulation definition schedules a section: due at the shift's
// start, for the shooter. The scheduler hands the file to the shooter when it is due.
void ScheduleDispatchOrders(CQoremuDoc& doc, CGLOrderScheduler& scheduler, CGLShooter& shooter)
{
    // The order file owns its section, lists and lines; the database owns it once registered.
    auto pInfo = std::make_unique<COrderInfo>("SORTER1", doc.GetStartDate(), "Shipment", "", "PC1");
    COrderInfo* pOrder = pInfo.get();
    pOrder->m_strFilePath = "orders\\sorter1.xml";
    auto* pSection = new COrderSection;
    pSection->m_strOrderMasterDevice = scheduler.GetName();
    pSection->m_strOrderSubDevice = shooter.GetName();
    auto* pAttr = new COrderListAttr;
    pAttr->m_strID = "SORTER_TABLE";
    auto* pLines = new CObList;
    for (int n = 1; n <= kDispatchCartons; ++n)
    {
        const int nChute = StoreChuteOf(n);
        if (nChute == 0)
            continue;
        auto* pLine = new COrderData;
        pLine->m_strBarCode = "SC" + std::to_string(n);
        pLine->m_strDestination = std::to_string(nChute);
        pLine->m_strOption = "ST0" + std::to_string(nChute);
        pLine->m_strListID = pAttr->m_strID;
        pLine->m_nLineNo = static_cast<int>(pLines->GetCount()) + 1;
        pLine->SetLinks(pOrder, pSection, pAttr);
        pLines->AddTail(pLine);
    }
    pSection->AddOrderList(pAttr->m_strID, pLines, pAttr);
    pOrder->GetSectionList(COrderInfo::Sorter).AddTail(pSection);
    auto* pOrders = dynamic_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
    if (pOrders == nullptr || !pOrders->RegisterOrderFile(pOrder))
        throw CModelBuildError("the order file SORTER1 could not be registered");
    pInfo.release();
    scheduler.AddOrder(pOrder->m_Time, false, pOrder->m_strFilePath, pSection->m_strOrderSubDevice,
                       pOrder->m_strID);
    const CGLInTrack::CEntryList* pEntries = scheduler.GetEntries(shooter.GetName());
    if (pEntries == nullptr || pEntries->size() != 1)
        throw CModelBuildError("the order scheduler did not take the sorter orders");
}

// A manager's workers carry every load from the end of the conveyor that asks for them to the
// conveyor named strTo.
std::vector<std::string> CarryTo(const std::string& strTo)
{
    return {"PICKUP,@@JobRequestDeviceName", "DELIVER," + strTo, "RETURN_HOME_POS",
            "REPORT_RETURN_HOME_POS,@@ThisDeviceName"};
}

constexpr int kAisleWorkers = 4; // each aisle's inspectors, and its loaders

// A storage aisle of the centre, its line along y = -4.2 + dy: an inspection conveyor whose
// boxes the workers of JM_INSPECT<strSuffix> carry into the input section of a stacker crane
// holding 40 pallets for the truck strTruck, which a shipping controller retrieves one every
// 10 min from 5 min on (its generation file strFile) to the output section -> a loading check,
// whose pallets the workers of JM_LOAD<strSuffix> carry on -> the truck berth line. Answers the
// inspection conveyor.
CGLElement* AddStorageAisle(CModelBuilder& b, float dy, const std::string& strSuffix,
                            const std::string& strTruck, const std::string& strFile)
{
    const float y = -4.2f + dy;
    CGLElement* pInspect = AddStraightConveyor(b, -14.0f, y, 16.0, 0.0, 1.0);
    const SCraneSections crane = AddCraneWithSections(b, 0.0f, -5.0f + dy);
    CGLElement* pStoreIn = AddStraightConveyor(b, -3.5f, y, 3.0, 0.0, 1.0);
    b.Connect(pStoreIn, crane.pInput);
    CGLJobManager* pInspectors = AddManagerWithWorkers(
        b, "JM_INSPECT" + strSuffix, -16.0f, CarryTo(pStoreIn->GetName()), kAisleWorkers, y - 3.8f);
    b.ConnectNamed("JobRequestConnect1", pInspect, pInspectors);
    std::vector<std::array<int, 3>> cells;
    for (int nBank = 1; nBank <= 2; ++nBank)
        for (int nBay = 6; nBay <= 10; ++nBay)
            for (int nLevel = 1; nLevel <= 4; ++nLevel)
                cells.push_back({nBank, nBay, nLevel});
    StockCraneForShipping(b, crane.pCrane, crane.pOutput, cells, 300.0, 600.0, strTruck, strFile,
                          0.0f, y - 7.8f);

    // Shipping: the retrieved pallets pass a loading check (the loaders) to the truck berth
    // line, which loads five boxes on each.
    CGLElement* pStoreOut = AddStraightConveyor(b, 2.0f, y, 3.0, 0.0, 1.0);
    crane.pOutput->m_pNextDevice = pStoreOut;
    pStoreOut->m_pPreviousDevice = crane.pOutput;
    CGLElement* pCheck = AddStraightConveyor(b, 6.5f, y, 6.0, 0.0, 1.2);
    b.Connect(pStoreOut, pCheck);
    CGLElement* pHandOver = AddStraightConveyor(b, 10.5f, y, 2.0, 0.0, 1.2);
    CGLJobManager* pLoaders = AddManagerWithWorkers(
        b, "JM_LOAD" + strSuffix, 5.0f, CarryTo(pHandOver->GetName()), kAisleWorkers, y - 3.8f);
    b.ConnectNamed("JobRequestConnect1", pCheck, pLoaders);
    AddTruckBerthLine(b, 19.0f, y, pHandOver, strTruck);
    return pInspect;
}

// The pick stations beside the first: each picks an order of five lines by product code from
// its own stock, the products P6 to P20.
constexpr int kMorePickStations = 3;
constexpr SOrderPickingLine MORE_PICKING_LINES[kMorePickStations][5] = {{{"P6", 2, 1, 1, 1},
                                                                         {"P7", 4, 1, 2, 1},
                                                                         {"P8", 3, 1, 1, 2},
                                                                         {"P9", 5, 1, 2, 2},
                                                                         {"P10", 1, 2, 1, 1}},
                                                                        {{"P11", 6, 1, 1, 1},
                                                                         {"P12", 2, 1, 2, 1},
                                                                         {"P13", 4, 1, 1, 2},
                                                                         {"P14", 3, 1, 2, 2},
                                                                         {"P15", 5, 2, 1, 1}},
                                                                        {{"P16", 1, 1, 1, 1},
                                                                         {"P17", 3, 1, 2, 1},
                                                                         {"P18", 5, 1, 1, 2},
                                                                         {"P19", 2, 1, 2, 2},
                                                                         {"P20", 4, 2, 1, 1}}};

// The commands of a picker of the order file strOrder: through its open lines, each line's
// quantity picked by product code from its cell, marked picked and brought to strTo.
std::vector<std::string> PickOrderTo(const std::string& strOrder, const std::string& strTo)
{
    return {"GET_XML_DATA," + strOrder + ",L1,@lines",
            "FOR",
            "IS_NOT_EMPTY_LIST,@lines",
            "DO",
            "REMOVE_LIST_HEAD,@lines,@line",
            "GET_PRODUCT_INFO_FROM_XML,@line,@product,@ext,@style,@count",
            "GET_LOCATION_INFO_FROM_XML,@line,@stock,@cell,@to,@cell2",
            "PICKUP_LOCATION,@stock,@cell,@count",
            "SET_XML_STATUS," + strOrder + ",L1,TRUE,productid,@product",
            "DELIVER," + strTo,
            "ENDFOR",
            "RETURN_HOME_POS",
            "REPORT_RETURN_HOME_POS,@@ThisDeviceName"};
}

// A pick station shifted by dx from the first: one order request (a single box, made dFirst s
// after the start, on the request conveyor) asks the picker of strManager for its job.
CGLJobManager* AddPickRequest(CModelBuilder& b, float dx, double dFirst,
                              const std::string& strManager,
                              const std::vector<std::string>& commands)
{
    CGLElement* pOrderBox = b.Create("CGLPartSource", "PART_SOURCE_", -24.0f + dx, -14.0f);
    b.Set(pOrderBox, "Interval", dFirst);
    LimitGeneration(b, pOrderBox, 1);
    CGLElement* pRequest = AddStraightConveyor(b, -21.0f + dx, -14.0f, 4.0, 0.0, 0.5);
    b.Connect(pOrderBox, pRequest);
    b.Connect(pRequest, b.Create("CGLPartSink", "PART_SINK_", -18.8f + dx, -14.0f));
    CGLJobManager* pPicker = AddManagerWithWorkers(b, strManager, -20.0f + dx, commands, 1, -16.0f);
    b.ConnectNamed("JobRequestConnect1", pRequest, pPicker);
    return pPicker;
}
} // namespace

void BuildDistributionCentreModel(CQoremuDoc& doc, const std::string& strFolder)
{
    CModelBuilder b(doc, 100.0, 100.0);
    auto conveyor = [&b](float x, float y, double dLength, double dHeading, double dWidth)
    { return AddStraightConveyor(b, x, y, dLength, dHeading, dWidth); };

    // Receiving: inbound pallets of five boxes, one every 30 min, broken down; the boxes join the
    // main line at a merge whose branch inlet the returns line feeds.
    CGLElement* pMerge = b.Create("CGLMergeConveyer", "RIGHT_MERGE_CONVEYER_", -28.6f, -5.0f);
    CGLElement* pReceived = conveyor(-30.0f, -5.0f, 1.0, 0.0, 0.5);
    b.Connect(pReceived, pMerge);
    CGLElement* pInbound = AddPalDepalLine(b, -30.0f, 4.0f, pReceived);
    b.Set(pInbound, "Interval", 1800.0);

    // The compact sorter and its six outlets, cage stations of 200 places each.
    const SCompactSorter sorter = AddCompactSorterLoop(b, -20.0f, 12.0f, 200);
    std::vector<std::string> aOutlets;
    for (int i = 0; i < 6; ++i)
        aOutlets.push_back(sorter.pOut->GetOutlet(i)->GetName());

    // Returns: a box every 2 min for each outlet of the sorter in turn.
    CGLElement* pReturns = AddBoxSource(b, -28.6f, -3.0f, 120.0);
    b.Set(pReturns, "GenerationFile", 1);
    b.Set(pReturns, "GenerationFormatGenerationTime", 0);
    std::vector<std::string> rows;
    for (int i = 1; i <= 1000; ++i)
        rows.push_back("RT" + std::to_string(i) + "," + aOutlets[i % 6]);
    ReadGenerationFile(pReturns, rows);
    b.Set(pReturns, "GenerationFileName", "Returns.dat");
    CGLElement* pReturnLine = conveyor(-28.6f, -3.0f, 2.0, 90.0, 0.5);
    b.Connect(pReturns, pReturnLine);
    b.Connect(pReturnLine, pMerge, 1);

    // The decision point: boxes for a sorter outlet to its branch, the rest on to storage.
    CGLElement* pMain = conveyor(-26.6f, -5.0f, 2.0, 0.0, 0.5);
    b.Connect(pMerge, pMain);
    auto* pSplit = b.CreateAs<CGLDecisionPointConveyer>("CGLDecisionPointConveyer",
                                                        "DECISION_POINT_CONVEYER_", -23.5f, -5.0f);
    std::vector<std::string> created;
    pSplit->GetCreatedNames(created); // its pusher timers, as a placement click makes them
    b.Connect(pMain, pSplit);
    const auto S = [](unsigned n) { return LoadResourceString(n); };
    std::vector<std::vector<std::string>> sortRows;
    for (const std::string& strOutlet : aOutlets)
        sortRows.push_back({"SORT", "", S(877), S(11487), strOutlet});
    b.AddRuleGroup(pSplit, true, sortRows);
    CGLElement* pToSorter = conveyor(-23.5f, -3.75f, 2.0, 90.0, 0.5);
    if (!ConnectElements(pSplit, pToSorter, true, 0, 0, false))
        throw CModelBuildError(pToSorter->GetName() + " refused the branch link");
    CGLElement* pUp = conveyor(-23.5f, 4.0f, 12.0, 90.0, 0.5);
    b.Connect(pToSorter, pUp);
    b.Connect(pUp, sorter.pFeed);

    // Storage and shipping of the first aisle: the boxes the decision point sends on to storage.
    CGLElement* pInspect = AddStorageAisle(b, 0.0f, "", "DC_TRUCK", strFolder + "/Shipping.dat");
    if (!ConnectElements(pSplit, pInspect, false, 0, 0, false))
        throw CModelBuildError(pInspect->GetName() + " refused the main link");

    // Picking: one order request (a single box on the request conveyor) sends JM_ORDER's worker
    // through the open lines of the order file ORDER1, picking each line's quantity by product
    // code from its cell of STOCK01 and bringing it to the receiving conveyor, on to storage.
    CGLStock* pStock = AddStockOfRacks(b, -14.0f, -20.0f, 2, "STOCK01");
    RegisterOrderPickingFile(doc, *pStock);
    StockOrderPickingCells(doc);
    AddPickRequest(b, 0.0f, 60.0, "JM_ORDER", PickOrderTo("ORDER1", pReceived->GetName()));

    // Dispatch: the store cartons (bar codes SC1, SC2, ... from their generation file) come one
    // every 90 s to the shooter, which codes each for its store's chute by the sorter orders
    // that the order scheduler SCHED_SORTER hands it; the chute sorter's decision points send
    // each up its chute into the store's sink CHUTE_1 to CHUTE_8, and a carton the orders do not
    // know runs past them all into NO_CHUTE.
    CGLElement* pCartons = AddBoxSource(b, 4.0f, 12.0f, 90.0);
    b.Set(pCartons, "GenerationFile", 1);
    b.Set(pCartons, "GenerationFormatGenerationTime", 0);
    LimitGeneration(b, pCartons, kDispatchCartons);
    std::vector<std::string> cartons;
    for (int n = 1; n <= kDispatchCartons; ++n)
        cartons.push_back("SC" + std::to_string(n) + ",STORES");
    ReadGenerationFile(pCartons, cartons);
    b.Set(pCartons, "GenerationFileName", "Dispatch.dat");
    CGLElement* pDispatch = conveyor(4.0f, 12.0f, 4.0, 0.0, 0.5);
    b.Connect(pCartons, pDispatch);
    const SShooterLine chutes = AddShooterLine(b, 8.0f, 12.0f, pDispatch, kStoreChutes);
    for (int i = 0; i < kStoreChutes; ++i)
        NameElement(chutes.chuteSinks[static_cast<std::size_t>(i)],
                    "CHUTE_" + std::to_string(i + 1));
    NameElement(chutes.pRestSink, "NO_CHUTE");
    auto* pScheduler =
        b.CreateAs<CGLOrderScheduler>("CGLOrderScheduler", "XML_SCHEDULER_", 6.0f, 9.0f);
    NameElement(pScheduler, "SCHED_SORTER");
    b.ConnectNamed("ControlConnect1", pScheduler, chutes.pShooter);
    ScheduleDispatchOrders(doc, *pScheduler, *chutes.pShooter);

    // The second and third aisles, north and south of the first, each with a receiving lane of
    // its own: inbound pallets of five boxes, one every 30 min, broken down onto the receiving
    // conveyor into the aisle's inspection.
    std::vector<CGLElement*> aisleReceived;
    for (int nAisle = 2; nAisle <= 3; ++nAisle)
    {
        const float dy = nAisle == 2 ? 30.0f : -38.0f;
        const std::string strNumber = std::to_string(nAisle);
        CGLElement* pLane = conveyor(-25.8f, -4.2f + dy, 7.6, 0.0, 0.5);
        CGLElement* pLaneInbound = AddPalDepalLine(b, -30.0f, 0.8f + dy, pLane);
        b.Set(pLaneInbound, "Interval", 1800.0);
        b.Connect(pLane, AddStorageAisle(b, dy, "_" + strNumber, "DC_TRUCK_" + strNumber,
                                         strFolder + "/Shipping" + strNumber + ".dat"));
        aisleReceived.push_back(pLane);
    }

    // More pick stations east of the first, each with its stock STOCK02.. and its order file
    // ORDER2.. for its picker JM_ORDER_2..; the requests come a quarter of an hour apart, and
    // the pickers bring the picked cartons to the receiving lane of the southern aisle.
    for (int k = 0; k < kMorePickStations; ++k)
    {
        const float dx = 18.0f * static_cast<float>(k + 1);
        const std::string strNumber = std::to_string(k + 2);
        const std::string strOrder = "ORDER" + strNumber;
        const std::string strManager = "JM_ORDER_" + strNumber;
        CGLStock* pMore = AddStockOfRacks(b, -14.0f + dx, -20.0f, 2, "STOCK0" + strNumber);
        RegisterPickingOrder(doc, *pMore, strOrder, "order" + strNumber, strManager,
                             MORE_PICKING_LINES[k]);
        StockLineCells(doc, *pMore, MORE_PICKING_LINES[k]);
        AddPickRequest(b, dx, 900.0 * (k + 1), strManager,
                       PickOrderTo(strOrder, aisleReceived.back()->GetName()));
    }

    // Every sink keeps what it takes: what left the model stays countable.
    for (CGLElement* p : doc.GetElements())
        if (dynamic_cast<CGLPartSink*>(p) != nullptr)
            b.Set(p, "Interval", 1.0e7);
    b.FinishModel();
}
