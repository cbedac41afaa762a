#include "resources/generator/ModelBuilder.h"

#include "devices/conveyors/GLCageStation2.h"
#include "devices/conveyors/GLDimlo.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "document/DocumentSettings.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/FlowLinks.h"
#include "elements/GLElement.h"
#include "elements/SharedFunctions.h"
#include "platform/Messages.h"
#include "platform/Object.h"

#include <cstdio>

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
    int nCurveAt = -1;     // the conveyor that is a right-hand curve turning the line to +Y
};

// One line from x0 along +X: the source ends where the first conveyor begins, the sink takes
// what the last conveyor delivers.
void BuildLine(CModelBuilder& b, const SLine& line, float x0)
{
    CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", 0.0f, 0.0f);
    // The source's own drawing stands from its corner; the size and colour properties reach
    // the boxes it makes.
    const float fSourceLength = pSource->GetLength();
    const float fSourceWidth = pSource->GetWidth();
    b.Set(pSource, "PositionX", x0 - fSourceLength);
    b.Set(pSource, "PositionY", line.y - fSourceWidth / 2.0f);
    b.Set(pSource, "Interval", line.fInterval);
    b.Set(pSource, "Length", line.fBoxLength);
    b.Set(pSource, "Width", line.fBoxWidth);
    b.Set(pSource, "Height", line.fBoxHeight);
    b.Set(pSource, "Color1R", line.r);
    b.Set(pSource, "Color1G", line.g);
    b.Set(pSource, "Color1B", line.b);

    // Where the next conveyor begins; the line runs along +X, after a curve along +Y.
    float cx = x0, cy = line.y;
    bool bAlongY = false;
    CGLElement* pPrevious = pSource;
    for (int i = 0; i < line.nConveyors; ++i)
    {
        CGLElement* pConveyor = nullptr;
        if (i == line.nCurveAt)
        {
            // Its centre one path radius across from the inlet (outer radius 2).
            const float r = 2.0f - line.fConveyorWidth / 2.0f;
            pConveyor = b.Create("CGLTurnCurveConveyer", "RIGHT_CURVE_CONVEYER_", cx, cy + r);
            // As the document's right-hand curve command does after making the curve.
            static_cast<CGLTurnCurveConveyer*>(pConveyor)->SetRightTurn(1);
            b.Set(pConveyor, "RotationZ", -90.0);
            cx += r;
            cy += r;
            bAlongY = true;
        }
        else
        {
            const float fHalf = line.fConveyorLength / 2.0f;
            pConveyor = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", bAlongY ? cx : cx + fHalf,
                                 bAlongY ? cy + fHalf : cy);
            b.Set(pConveyor, "Length", line.fConveyorLength);
            if (bAlongY)
                b.Set(pConveyor, "RotationZ", -90.0);
            (bAlongY ? cy : cx) += line.fConveyorLength;
        }
        b.Set(pConveyor, "Width", line.fConveyorWidth);
        b.Set(pConveyor, "Speed", line.fSpeed);
        b.Connect(pPrevious, pConveyor);
        pPrevious = pConveyor;
    }
    // The sink, like the source, stands from its corner: centred on the line past its end.
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 0.0f, 0.0f);
    if (bAlongY)
    {
        b.Set(pSink, "PositionX", cx - pSink->GetWidth() / 2.0f);
        b.Set(pSink, "PositionY", cy + 0.1f);
    }
    else
    {
        b.Set(pSink, "PositionX", cx + 0.1f);
        b.Set(pSink, "PositionY", line.y - pSink->GetWidth() / 2.0f);
    }
    b.Set(pSink, "Interval", line.fSinkInterval);
    b.Connect(pPrevious, pSink);
}

// A model made during the build names the device library beside the program, not inside the
// build folder: the program then carries the same model wherever it was built.
void NameLibraryRelative(CQoremuDoc& doc)
{
    doc.GetRecord().m_strDeviceLibraryFolder = LoadResourceString(458) + "/";
}
} // namespace

void BuildBuiltInModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc);
    doc.SetCurrentFloor(0);
    b.SetFloor(24.0, 16.0, 0.45f, 0.45f, 0.42f, 1.0);
    // Large red boxes every 4 s on a wide line, small cyan boxes every 2.5 s on a narrow one
    // that turns through a curve: both lines are busy, neither backs up.
    const SLine aLines[] = {
        {-2.0f, 0.6f, 0.45f, 0.35f, 0.9f, 0.1f, 0.1f, 4.0f, 0.6f, 0.7f, 3, 3.5f, 1.0f},
        {2.0f, 0.4f, 0.3f, 0.25f, 0.1f, 0.8f, 0.9f, 2.5f, 0.8f, 0.5f, 3, 3.5f, 1.0f, 1},
    };
    for (const SLine& line : aLines)
        BuildLine(b, line, -5.25f);
    NameLibraryRelative(doc);
    doc.SetModifiedFlag(false);
}

// ---- The conveyor-line benchmark family ----

void BuildConveyorLineModel(CQoremuDoc& doc, int nLines)
{
    CModelBuilder b(doc);
    doc.SetCurrentFloor(0);
    constexpr int CONVEYORS = 20;
    constexpr float LENGTH = 2.0f;
    constexpr float PITCH = 1.0f; // m between lines
    const double dSizeY = PITCH * nLines + 4.0;
    b.SetFloor(CONVEYORS * LENGTH + 8.0, dSizeY, 0.45f, 0.45f, 0.42f, 1.0);
    const SLine line{0.0f, 0.4f, 0.3f, 0.25f,     0.9f,   0.1f, 0.1f,
                     1.0f, 0.8f, 0.5f, CONVEYORS, LENGTH, 0.5f};
    for (int i = 0; i < nLines; ++i)
    {
        SLine each = line;
        each.y = PITCH * (static_cast<float>(i) - 0.5f * static_cast<float>(nLines - 1));
        BuildLine(b, each, -0.5f * CONVEYORS * LENGTH);
    }
    NameLibraryRelative(doc);
    doc.SetModifiedFlag(false);
}

// ---- Two lines joined at a merge ----

void BuildMergeLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc);
    doc.SetCurrentFloor(0);
    b.SetFloor(24.0, 16.0, 0.45f, 0.45f, 0.42f, 1.0);
    auto feed = [&b](float x, float y, float fHeading, float fInterval)
    {
        CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", x, y);
        b.Set(pSource, "Interval", fInterval);
        b.Set(pSource, "Length", 0.4);
        b.Set(pSource, "Width", 0.3);
        b.Set(pSource, "Height", 0.25);
        CGLElement* pConveyor = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", x, y);
        b.Set(pConveyor, "Length", 2.0);
        b.Set(pConveyor, "RotationZ", fHeading);
        b.Connect(pSource, pConveyor);
        return pConveyor;
    };
    // The right merge's point at the origin: main inlet from -X, branch inlet from +Y.
    CGLElement* pMerge = b.Create("CGLMergeConveyer", "RIGHT_MERGE_CONVEYER_", 0.0f, 0.0f);
    b.Connect(feed(-2.0f, 0.0f, 0.0f, 2.0f), pMerge);
    b.Connect(feed(0.0f, 2.0f, 90.0f, 3.0f), pMerge, 1);
    CGLElement* pMiddle = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", 2.0f, 0.0f);
    b.Set(pMiddle, "Length", 2.0);
    b.Connect(pMerge, pMiddle);
    // The left/right merge one inlet length past that line, its other inlet fed from +X, its
    // outlet leaving towards -Y.
    CGLElement* pLR = b.Create("CGLLRMergeConveyer", "LR_MERGE_CONVEYER_", 4.0f, 0.0f);
    b.Connect(pMiddle, pLR);
    b.Connect(feed(6.0f, 0.0f, 180.0f, 4.0f), pLR, 1);
    CGLElement* pOut = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", 4.0f, -2.0f);
    b.Set(pOut, "Length", 2.0);
    b.Set(pOut, "RotationZ", 90.0);
    b.Connect(pLR, pOut);
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 3.7f, -3.1f);
    b.Connect(pOut, pSink);
    NameLibraryRelative(doc);
    doc.SetModifiedFlag(false);
}

// ---- The rack and stock lines ----

namespace
{
// A part source making a box every 2 s onto a straight conveyor of 3 m ending at x = 0; the
// conveyor.
CGLElement* AddFeedLine(CModelBuilder& b)
{
    CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", 0.0f, 0.0f);
    b.Set(pSource, "PositionX", -3.0 - pSource->GetLength());
    b.Set(pSource, "PositionY", -pSource->GetWidth() / 2.0f);
    b.Set(pSource, "Interval", 2.0);
    b.Set(pSource, "Length", 0.4);
    b.Set(pSource, "Width", 0.3);
    b.Set(pSource, "Height", 0.25);
    CGLElement* pConveyor = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", -1.5f, 0.0f);
    b.Set(pConveyor, "Length", 3.0);
    b.Set(pConveyor, "Width", 0.5);
    b.Set(pConveyor, "Speed", 0.8);
    b.Connect(pSource, pConveyor);
    return pConveyor;
}
} // namespace

void BuildRackLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc);
    doc.SetCurrentFloor(0);
    b.SetFloor(16.0, 10.0, 0.45f, 0.45f, 0.42f, 1.0);
    CGLElement* pConveyor = AddFeedLine(b);
    auto* pRack = static_cast<CGLRack*>(b.Create("CGLRack", "RACK_", 0.5f, 1.0f));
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
    NameLibraryRelative(doc);
    doc.SetModifiedFlag(false);
}

void BuildStockLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc);
    doc.SetCurrentFloor(0);
    b.SetFloor(20.0, 16.0, 0.45f, 0.45f, 0.42f, 1.0);
    CGLElement* pConveyor = AddFeedLine(b);
    auto* pStock = static_cast<CGLStock*>(b.Create("CGLStock", "STOCK_", 5.0f, 0.0f));
    b.Set(pStock, "Length", 10.0);
    b.Set(pStock, "Width", 6.0);
    b.Set(pStock, "RackSpanCount", 1.0);
    b.Set(pStock, "RackSpanCellCount", 2.0);
    b.Set(pStock, "RackLevelCount", 2.0);
    pStock->SetRackBayCount(2);
    for (int i = 0; i < 3; ++i)
        if (AddRackToStock(pStock) == nullptr)
            throw CModelBuildError("the stock refused a rack");
    b.Connect(pConveyor, pStock);
    NameLibraryRelative(doc);
    doc.SetModifiedFlag(false);
}

// ---- The curved line ----

void BuildCurveLineModel(CQoremuDoc& doc)
{
    CModelBuilder b(doc);
    doc.SetCurrentFloor(0);
    b.SetFloor(20.0, 16.0, 0.45f, 0.45f, 0.42f, 1.0);
    constexpr float W = 0.4f;            // every conveyor's width
    constexpr float r = 2.0f - W / 2.0f; // centre line of the curves (outer radius 2)
    constexpr float x0 = -6.0f;          // where the first conveyor begins; the line runs along +X

    CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", 0.0f, 0.0f);
    b.Set(pSource, "PositionX", x0 - pSource->GetLength());
    b.Set(pSource, "PositionY", -pSource->GetWidth() / 2.0f);
    b.Set(pSource, "Interval", 2.0);
    b.Set(pSource, "Length", 0.4);
    b.Set(pSource, "Width", 0.3);
    b.Set(pSource, "Height", 0.25);

    // A heading of -90 degrees turns a conveyor's run from +X to +Y, 90 from +X to -Y.
    CGLElement* pFirst = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", x0 + 1.0f, 0.0f);
    b.Set(pFirst, "Length", 2.0);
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

    CGLElement* pLast = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", xLeft - r, yTurn + r + 1.0f);
    b.Set(pLast, "Length", 2.0);
    b.Set(pLast, "RotationZ", -90.0);
    b.Connect(pLeft, pLast);

    // The sink keeps each box 3 s and takes four before it is full: the line backs up.
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", 0.0f, 0.0f);
    b.Set(pSink, "PositionX", xLeft - r - pSink->GetWidth() / 2.0f);
    b.Set(pSink, "PositionY", yTurn + r + 2.1f);
    b.Set(pSink, "Height", 1.0);
    b.Set(pSink, "Interval", 3.0);
    b.Set(pSink, "Limit", 1);
    b.Connect(pLast, pSink);

    NameLibraryRelative(doc);
    doc.SetModifiedFlag(false);
}

// ---- The line of line devices ----

void BuildLineDevicesModel(CQoremuDoc& doc, int nPortIndex)
{
    CModelBuilder b(doc);
    doc.SetCurrentFloor(0);
    b.SetFloor(24.0, 8.0, 0.45f, 0.45f, 0.42f, 1.0);
    float x = -10.0f; // where the next element begins; the line runs along +X
    auto place = [&](const char* pszClass, const char* pszPrefix, float fLength)
    {
        CGLElement* p = b.Create(pszClass, pszPrefix, x + fLength / 2.0f, 0.0f);
        b.Set(p, "Length", fLength);
        x += fLength;
        return p;
    };

    CGLElement* pSource = b.Create("CGLPartSource", "PART_SOURCE_", 0.0f, 0.0f);
    b.Set(pSource, "PositionX", x - pSource->GetLength());
    b.Set(pSource, "PositionY", -pSource->GetWidth() / 2.0f);
    b.Set(pSource, "Interval", 3.0);
    b.Set(pSource, "Length", 0.4);
    b.Set(pSource, "Width", 0.3);
    b.Set(pSource, "Height", 0.25);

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

    NameLibraryRelative(doc);
    doc.SetModifiedFlag(false);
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
        CGLElement* p = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", 2.0f * i, 0.0f);
        b.Set(p, "Length", 2.0);
        b.Set(p, "Width", 1.2);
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
