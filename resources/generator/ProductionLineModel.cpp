// The production and palletizing line: the device families joined as a production hall joins
// them, from the parts made on the cells to the pallets shipped by car or put into storage.
#include "control/jobs/GLJobManager.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/cranes/GLTraverser.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLStock.h"
#include "devices/vehicles/GLAGVcontroller.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrack.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"
#include "resources/generator/ModelBuilder.h"
#include "resources/generator/ModelBuilderParts.h"

#include <fstream>
#include <string>
#include <vector>

namespace
{
// The linear track system's layout commands, as its context menu offers them.
constexpr unsigned ID_ADD_LINEAR_TRACK = 33017;
constexpr unsigned ID_CONNECT_RESERVER = 33755;

// What each production cell makes: its product, the boxes a pallet takes and how often a part
// comes off the cell; every tenth part of a cell fails its check and is rejected. Cells A to D
// stand in the first row, E to H in the second.
struct SCell
{
    const char* pszProduct;
    int nBoxesPerPallet;
    double dPartInterval; // s
};
constexpr SCell CELLS[8] = {{"PRD_A", 6, 40.0},  {"PRD_B", 8, 36.0}, {"PRD_C", 5, 60.0},
                            {"PRD_D", 4, 120.0}, {"PRD_E", 6, 45.0}, {"PRD_F", 5, 50.0},
                            {"PRD_G", 4, 72.0},  {"PRD_H", 4, 90.0}};
constexpr int PARTS_PER_FILE = 1200;

// The workers who serve a cell of the second row in place of conveyors: the reject carriers
// take its rejected parts off the reject conveyor, and a pallet worker of its own brings its
// empty pallets from the pallet store at fPalletStoreY.
struct SCellCrew
{
    CGLJobManager* pRejectCarriers;
    float fPalletStoreY;
};

struct SProductionLine
{
    CModelBuilder& b;
    const std::string& strFolder; // where the data files go
    CGLElement* Conveyor(float x, float y, double dLength, double dHeading, double dWidth,
                         float fHeight = 0.0f)
    {
        CGLElement* p = b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", x, y, fHeight);
        b.Set(p, "Length", dLength);
        b.Set(p, "Width", dWidth);
        if (dHeading != 0.0)
            b.Set(p, "RotationZ", dHeading);
        return p;
    }
    // A section on a station's deck at X 1.0 (the middle), in the station's frame.
    CGLElement* DeckSection(CGLElement* pStation, const char* pszClass, const char* pszPrefix)
    {
        CGLElement* p = b.Create(pszClass, pszPrefix, 0.0f, 0.0f);
        p->SetParentDevice(pStation);
        p->SetPosition(1.0f, 0.0f, 0.0f);
        return p;
    }
};

// One production cell at (ox, oy): parts from the cell's generation file (bar code = product,
// destination "OK" or "REJECT") -> a conveyor -> a robot that lifts each part onto the check
// conveyor -> a decision point that sends rejected parts to the reject sink -> a turntable
// that turns the good parts onto the box line of the palletizing station. Empty pallets come
// from a pallet source bound for strPalletTo; each takes the cell's boxes per pallet and leaves
// the station on the conveyor the cell answers. A cell with a crew (pCrew) has no reject sink
// and no pallet source below its station: its crew carries the rejects away and brings the
// pallets from the store.
CGLElement* AddCell(SProductionLine& line, int nCell, float ox, float oy,
                    const std::string& strPalletTo, const SCellCrew* pCrew = nullptr)
{
    CModelBuilder& b = line.b;
    const SCell& cell = CELLS[nCell];
    CGLElement* pParts = AddBoxSource(b, ox - 5.8f, oy, cell.dPartInterval, 0.3, 0.3, 0.2);
    b.Set(pParts, "GenerationFile", 1);
    b.Set(pParts, "GenerationFormatGenerationTime", 0);
    // The cell's generation file, written beside the model and read by the source's file
    // command: the table is then part of the model.
    const std::string strFile = line.strFolder + "/Parts_" + cell.pszProduct + ".dat";
    {
        std::ofstream out(strFile, std::ios::binary);
        for (int i = 1; i <= PARTS_PER_FILE; ++i)
            out << cell.pszProduct << (i % 10 == 0 ? ",REJECT" : ",OK") << "\r\n";
        if (!out)
            throw CModelBuildError("the generation file " + strFile + " could not be written");
    }
    constexpr int GENERATION_FILE = 102;
    if (pParts->ReadDataFile(GENERATION_FILE, {strFile}) != 1)
        throw CModelBuildError(pParts->GetName() + " refused its generation file");
    b.Set(pParts, "GenerationFileName", strFile);
    CGLElement* pIn = line.Conveyor(ox - 3.5f, oy, 3.0, 0.0, 0.5);
    b.Connect(pParts, pIn);
    CGLElement* pRobot = b.Create("CGLRobot2", "ROBOT_", ox - 1.0f, oy);
    b.Connect(pIn, pRobot);
    CGLElement* pCheck = line.Conveyor(ox - 1.0f, oy + 2.0f, 2.0, 90.0, 0.5);
    b.Connect(pRobot, pCheck);

    // The check: a part whose destination is REJECT leaves on the branch.
    CGLElement* pPoint =
        b.Create("CGLDecisionPointConveyer", "DECISION_POINT_CONVEYER_", ox - 1.0f, oy + 3.5f);
    std::vector<std::string> created;
    pPoint->GetCreatedNames(created); // its pusher timers, as a placement click makes them
    b.Connect(pCheck, pPoint);
    const auto S = [](unsigned n) { return LoadResourceString(n); };
    b.AddRuleGroup(pPoint, true, {{"REJECT", "", S(877), S(11487), "REJECT"}});
    CGLElement* pReject = line.Conveyor(ox - 2.5f, oy + 3.5f, 2.0, 180.0, 0.5);
    if (!ConnectElements(pPoint, pReject, true, 0, 0, false))
        throw CModelBuildError(pReject->GetName() + " refused the branch link");
    if (pCrew == nullptr)
        b.Connect(pReject, b.Create("CGLPartSink", "PART_SINK_", ox - 4.0f, oy + 3.5f));
    else
        b.ConnectNamed("JobRequestConnect1", pReject, pCrew->pRejectCarriers);
    CGLElement* pGood = line.Conveyor(ox - 1.0f, oy + 5.5f, 3.0, 90.0, 0.5);
    if (!ConnectElements(pPoint, pGood, false, 0, 0, false))
        throw CModelBuildError(pGood->GetName() + " refused the main link");
    CGLElement* pTable = b.Create("CGLTurnTable", "TURNTABLE_", ox - 1.0f, oy + 8.0f);
    b.Connect(pGood, pTable);
    CGLElement* pBoxLine = line.Conveyor(ox + 1.5f, oy + 8.0f, 3.0, 0.0, 0.5);
    b.Connect(pTable, pBoxLine);

    // The palletizing station, its pallets coming from below, or from the store by hand.
    const float fPalletsY = pCrew == nullptr ? oy + 1.0f : pCrew->fPalletStoreY;
    CGLElement* pPallets = b.Create("CGLPalletSource", "PALLET_SOURCE_", ox + 3.5f, fPalletsY);
    b.Set(pPallets, "Interval", 60.0);
    b.Set(pPallets, "Destination", strPalletTo);
    CGLElement* pEmpty = line.Conveyor(ox + 3.5f, oy + 4.0f, 3.0, -90.0, 1.2);
    if (pCrew == nullptr)
        b.Connect(pPallets, pEmpty);
    else
    {
        // The pallet worker takes each pallet off the store's conveyor and sets it on the
        // station's way in once there is room on it.
        CGLElement* pStore = line.Conveyor(ox + 3.5f, fPalletsY + 1.5f, 3.0, -90.0, 1.2);
        b.Connect(pPallets, pStore);
        CGLJobManager* pBringer =
            AddManagerWithWorkers(b, std::string("JM_PALLET_") + cell.pszProduct, ox + 5.5f,
                                  {"PICKUP,@@JobRequestDeviceName", "DELIVER," + pEmpty->GetName(),
                                   "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
                                  1, fPalletsY + 4.0f);
        b.ConnectNamed("JobRequestConnect1", pStore, pBringer);
    }
    CGLElement* pStation =
        b.Create("CGLPalletizingStation", "PALLETIZING_STATION_", ox + 3.5f, oy + 8.0f);
    b.Set(pStation, "DePalletCount", cell.nBoxesPerPallet);
    b.Connect(pEmpty, pStation);
    CGLElement* pInput = line.DeckSection(pStation, "CGLInputSection", "INPUT_");
    if (!pStation->AttachInputSection(pInput))
        throw CModelBuildError(pStation->GetName() + " refused its input section");
    b.Connect(pBoxLine, pInput);
    CGLElement* pFull = line.Conveyor(ox + 3.5f, oy + 11.0f, 3.0, -90.0, 1.2);
    b.Connect(pStation, pFull);
    return pFull;
}

CGLElement* AddStation(CModelBuilder& b, CGLElement* pHolder, const char* pszClass,
                       const char* pszPrefix, float x, float fAcross)
{
    CGLElement* p = b.Create(pszClass, pszPrefix, 0.0f, 0.0f);
    p->SetPosition(x, 0.0f, fAcross);
    if (!(std::string(pszClass) == "CGLInputSection" ? pHolder->AttachInputSection(p)
                                                     : pHolder->AttachOutputSection(p)))
        throw CModelBuildError(pHolder->GetName() + " refused the station " + p->GetName());
    return p;
}

// The shipping loop at (ox, oy): a track loop with a decision point, the pallets coming in at
// an input section of group SHIP; the car dispatcher sends each to the next of the three
// output sections of that group, whose conveyors carry it to a loading check.
std::vector<CGLElement*> AddCarShipping(SProductionLine& line, float ox, float oy,
                                        CGLElement* pFeed)
{
    CModelBuilder& b = line.b;
    // The main way is two tracks, a dock on each (a track has one station of a kind).
    const SCarLoop loop = AddCarLoop(b, ox, oy, true);
    CGLCarTrackBase* pFirst = loop.pFirst;
    CGLCarTrackBase* pMain = loop.pMain;
    CGLCarTrackBase* pMainOn = loop.pMainOn;
    CGLCarTrackBase* pBranch = loop.pBranch;

    auto* pInput = static_cast<CGLInputSection*>(
        AddTrackStation(b, "CGLInputSection", "INPUT_SECTION_", pFirst, 2.0f));
    pInput->SetGroupName("SHIP");
    b.Connect(pFeed, pInput);
    auto* pDispatcher = b.CreateAs<CGLAGVcontroller>("CGLAGVcontroller", "CARTRACK_CONTROLLER_",
                                                     ox - 6.0f, oy + 2.0f);
    pDispatcher->SetAssignMode(1);
    pDispatcher->SetDestinationMode(1);
    b.ConnectNamed(ControlConnectName(1), pDispatcher, pInput);
    std::vector<CGLElement*> docks;
    for (auto [pWay, x] :
         {std::pair{pMain, 1.5f}, std::pair{pMainOn, 1.5f}, std::pair{pBranch, 3.0f}})
    {
        const float fSide = pWay == pBranch ? 1.0f : -1.0f;
        auto* pOutput = static_cast<CGLOutputSection*>(
            AddTrackStation(b, "CGLOutputSection", "OUTPUT_SECTION_", pWay, x));
        pOutput->SetGroupName("SHIP");
        b.ConnectNamed(ControlConnectName(2), pDispatcher, pOutput);
        const float fAlong = pWay->GetPositionX() - x;
        CGLElement* pAway = line.Conveyor(fAlong, oy + fSide * 4.5f, 2.0, -90.0 * fSide, 1.2);
        b.Connect(pOutput, pAway);
        docks.push_back(pAway);
    }
    AddCarOnTrack(b, pMain, 1.0f, pDispatcher);
    AddCarOnTrack(b, pFirst, 4.5f, pDispatcher);
    AddCarOnTrack(b, pBranch, 2.0f, pDispatcher);
    return docks;
}

// A lane storage of two flow racks at (x, y) and height fHeight: nSpans spans of two bays, three
// levels, lanes nDepth pallets deep, each pallet running down its lane to the front.
CGLStockOfFlowRack* AddLaneStorage(CModelBuilder& b, float x, float y, float fHeight, int nSpans,
                                   int nDepth, double dLength)
{
    auto* pLanes =
        b.CreateAs<CGLStockOfFlowRack>("CGLStockOfFlowRack", "PALLET_FLOW_RACK_", x, y, fHeight);
    b.Set(pLanes, "Length", dLength);
    b.Set(pLanes, "Width", 12.0);
    b.Set(pLanes, "RackSpanCount", nSpans);
    b.Set(pLanes, "RackSpanCellCount", 2.0);
    b.Set(pLanes, "RackLevelCount", 3.0);
    b.Set(pLanes, "RackDepthCount", nDepth);
    b.Set(pLanes, "FlowRackMode", 1.0);
    b.Set(pLanes, "RackSlopeHeight", 0.2);
    pLanes->SetRackBayCount(2 * nSpans);
    pLanes->ValidateParameters();
    for (int i = 0; i < 2; ++i)
        if (AddFlowRackToStock(pLanes) == nullptr)
            throw CModelBuildError("the lane storage refused a flow rack");
    return pLanes;
}
} // namespace

void BuildProductionLineModel(CQoremuDoc& doc, const std::string& strFolder)
{
    CModelBuilder b(doc, 140.0, 60.0);
    b.SetFloorElevations({0.0, 4.0});
    SProductionLine line{b, strFolder};

    // The traverser gathers the full pallets of cells A to C along y = 0: its stations stand on
    // its track in its own frame, the inputs on one side and the two outputs on the other.
    auto* pTraverser = b.CreateAs<CGLTraverser>("CGLTraverser", "TRAVERSER_", -40.0f, 0.0f);
    CGLElement* pToShipping =
        AddStation(b, pTraverser, "CGLOutputSection", "OUTPUT_SECTION_", 4.0f, 0.6f);
    CGLElement* pToStorage =
        AddStation(b, pTraverser, "CGLOutputSection", "OUTPUT_SECTION_", 14.0f, 0.6f);
    for (int nCell = 0; nCell < 3; ++nCell)
    {
        const float x = -38.0f + 8.0f * static_cast<float>(nCell);
        CGLElement* pInput = AddStation(b, pTraverser, "CGLInputSection", "INPUT_SECTION_",
                                        2.0f + 8.0f * static_cast<float>(nCell), -0.6f);
        CGLElement* pFull =
            AddCell(line, nCell, x, -16.0f, (nCell < 2 ? pToShipping : pToStorage)->GetName());
        CGLElement* pDown = line.Conveyor(x + 3.5f, -3.0f, 2.0, -90.0, 1.2);
        b.Connect(pFull, pDown);
        b.Connect(pDown, pInput);
    }

    // Shipping: the traverser's first output -> a conveyor -> the car loop, whose three docks
    // each lead over a loading check (JM_LOAD's two workers carry the pallets on) to the
    // shipping sink.
    CGLElement* pShipFeed = line.Conveyor(-36.0f, 3.0f, 3.0, -90.0, 1.2);
    b.Connect(pToShipping, pShipFeed);
    const std::vector<CGLElement*> docks = AddCarShipping(line, -30.0f, 12.0f, pShipFeed);
    CGLElement* pDispatch = line.Conveyor(-18.0f, 20.0f, 6.0, 0.0, 1.2);
    CGLElement* pShipped = b.Create("CGLPartSink", "PART_SINK_", -14.5f, 20.0f);
    b.Connect(pDispatch, pShipped);
    CGLJobManager* pLoaders =
        AddManagerWithWorkers(b, "JM_LOAD", -24.0f,
                              {"PICKUP,@@JobRequestDeviceName", "DELIVER," + pDispatch->GetName(),
                               "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
                              2, 24.0f);
    for (CGLElement* pDock : docks)
        b.ConnectNamed("JobRequestConnect1", pDock, pLoaders);

    // Cell C's pallets leave the traverser's second output for a linear track system, built
    // as its commands build it: a shuttle on each level, then a reserver behind each point. The
    // storing reserver lifts each pallet to the level whose cell the system gives it, the
    // shuttle there stores it; from 30 min on the system ships one every 5 min to the shipping
    // point, whose reserver brings it down to the outbound conveyor and the sink.
    auto* pSystem =
        b.CreateAs<CGLLinearTrackSystem>("CGLLinearTrackSystem", "SYSTEM_STREAMER_", -6.0f, 8.0f);
    b.Set(pSystem, "AutoMode", 1.0);
    b.Set(pSystem, "ShippingStartTime", 1800.0);
    b.Set(pSystem, "ShippingInterval", 300.0);
    doc.SelectElement(pSystem);
    for (int nLevel = 1; nLevel <= pSystem->GetLevelCount(); ++nLevel)
        if (!doc.OnCreationCommand(ID_ADD_LINEAR_TRACK) ||
            pSystem->GetPlacedTrack(nLevel) == nullptr)
            throw CModelBuildError(pSystem->GetName() + " took no shuttle");
    if (!doc.OnCreationCommand(ID_CONNECT_RESERVER))
        throw CModelBuildError(pSystem->GetName() + " took no reservers");
    doc.ClearSelection();
    // The port of each reserver that no point section is linked to faces the line.
    CGLElement* pStoringPoint = pSystem->GetPointSection(0, 1);
    CGLElement* pShippingPoint = pSystem->GetPointSection(1, 1);
    if (pStoringPoint == nullptr || pShippingPoint == nullptr ||
        pStoringPoint->m_pPreviousDevice == nullptr || pShippingPoint->m_pNextDevice == nullptr)
        throw CModelBuildError(pSystem->GetName() + " has no reserver behind a point");
    CGLElement* pStoringReserver = pStoringPoint->m_pPreviousDevice->GetParentDevice();
    CGLElement* pShippingReserver = pShippingPoint->m_pNextDevice->GetParentDevice();
    CGLElement* pStoreIn = nullptr;
    CGLElement* pSystemOut = nullptr;
    for (CGLElement* p : doc.GetElements())
    {
        // The ports are made the size of a cell; a section hands a load on only to one longer
        // than the load.
        if (p->GetParentDevice() == pStoringReserver || p->GetParentDevice() == pShippingReserver)
            b.Set(p, "Length", 1.4);
        if (p->GetParentDevice() == pStoringReserver && p->m_pNextDevice == nullptr)
            pStoreIn = p;
        if (p->GetParentDevice() == pShippingReserver && p->m_pPreviousDevice == nullptr)
            pSystemOut = p;
    }
    if (pStoreIn == nullptr || pSystemOut == nullptr)
        throw CModelBuildError(pSystem->GetName() + "'s reservers have no free port");
    CGLElement* pToSystem = line.Conveyor(-26.0f, 3.0f, 3.0, -90.0, 1.2);
    b.Connect(pToStorage, pToSystem);
    b.Connect(pToSystem, pStoreIn);
    CGLElement* pOutbound = line.Conveyor(4.0f, 8.0f, 4.0, 0.0, 1.2);
    b.Connect(pSystemOut, pOutbound);
    b.Connect(pOutbound, b.Create("CGLPartSink", "PART_SINK_", 6.5f, 8.0f));

    // Cell D palletizes for the mezzanine: its pallets (no destination: the elevator's first
    // output) go up the elevator to floor 2 (4 m) -> a conveyor -> the lane storage of flow
    // racks.
    CGLElement* pFullD = AddCell(line, 3, 10.0f, -16.0f, {});
    const auto [pLiftIn, pLiftOut] = AddElevatorWithSections(b, 14.0f, 2.0f, 4.0f);
    CGLElement* pLiftFeed = line.Conveyor(13.5f, -1.0f, 3.0, -90.0, 1.2);
    b.Connect(pFullD, pLiftFeed);
    b.Connect(pLiftFeed, pLiftIn);
    doc.SetCurrentFloor(1);
    CGLElement* pUpper = line.Conveyor(18.0f, 2.8f, 4.0, 0.0, 1.2, 4.0f);
    b.Connect(pLiftOut, pUpper);
    b.Connect(pUpper, AddLaneStorage(b, 26.0f, 2.8f, 4.0f, 2, 4, 10.0));
    doc.SetCurrentFloor(0);

    // The second row, cells E to H east of the elevator, each served by a crew: the three
    // reject carriers of JM_REJECT take the rejected parts to the scrap conveyor, and each
    // cell's pallet worker brings its empty pallets from the pallet store along the back wall.
    CGLElement* pScrap = line.Conveyor(26.0f, -18.0f, 4.0, 180.0, 0.5);
    b.Connect(pScrap, b.Create("CGLPartSink", "PART_SINK_", 21.5f, -18.0f));
    CGLJobManager* pRejectCarriers =
        AddManagerWithWorkers(b, "JM_REJECT", 26.0f,
                              {"PICKUP,@@JobRequestDeviceName", "DELIVER," + pScrap->GetName(),
                               "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
                              3, -22.0f);
    const SCellCrew crew{pRejectCarriers, -27.0f};
    // The second traverser gathers their full pallets as the first does those of A to C: E and
    // F for its first output and a car loop of their own, G and H for its second and a lane
    // storage on the ground floor.
    auto* pTraverser2 = b.CreateAs<CGLTraverser>("CGLTraverser", "TRAVERSER_", 38.0f, 0.0f);
    b.Set(pTraverser2, "TraverserPlatformLength", 30.0);
    CGLElement* pToShipping2 =
        AddStation(b, pTraverser2, "CGLOutputSection", "OUTPUT_SECTION_", 6.0f, 0.6f);
    CGLElement* pToStorage2 =
        AddStation(b, pTraverser2, "CGLOutputSection", "OUTPUT_SECTION_", 22.0f, 0.6f);
    for (int nCell = 4; nCell < 8; ++nCell)
    {
        const float fAlong = 2.0f + 8.0f * static_cast<float>(nCell - 4);
        const float x = 38.0f + fAlong;
        CGLElement* pInput =
            AddStation(b, pTraverser2, "CGLInputSection", "INPUT_SECTION_", fAlong, -0.6f);
        CGLElement* pFull = AddCell(line, nCell, x, -16.0f,
                                    (nCell < 6 ? pToShipping2 : pToStorage2)->GetName(), &crew);
        CGLElement* pDown = line.Conveyor(x + 3.5f, -3.0f, 2.0, -90.0, 1.2);
        b.Connect(pFull, pDown);
        b.Connect(pDown, pInput);
    }
    // E and F are shipped over three more docks, whose pallets the three workers of JM_LOAD_B
    // carry to the second dispatch conveyor.
    CGLElement* pShipFeed2 = line.Conveyor(44.0f, 3.0f, 3.0, -90.0, 1.2);
    b.Connect(pToShipping2, pShipFeed2);
    const std::vector<CGLElement*> docks2 = AddCarShipping(line, 50.0f, 12.0f, pShipFeed2);
    CGLElement* pDispatch2 = line.Conveyor(50.0f, 22.0f, 6.0, 0.0, 1.2);
    b.Connect(pDispatch2, b.Create("CGLPartSink", "PART_SINK_", 53.5f, 22.0f));
    CGLJobManager* pLoaders2 =
        AddManagerWithWorkers(b, "JM_LOAD_B", 42.0f,
                              {"PICKUP,@@JobRequestDeviceName", "DELIVER," + pDispatch2->GetName(),
                               "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
                              3, 26.0f);
    for (CGLElement* pDock : docks2)
        b.ConnectNamed("JobRequestConnect1", pDock, pLoaders2);
    // G and H fill the larger lane storage, three spans wide and five pallets deep.
    CGLElement* pToLanes2 = line.Conveyor(60.0f, 3.0f, 3.0, -90.0, 1.2);
    b.Connect(pToStorage2, pToLanes2);
    b.Connect(pToLanes2, AddLaneStorage(b, 62.0f, 12.0f, 0.0f, 3, 5, 14.0));

    // Every sink keeps what it takes: what left the model stays countable.
    for (CGLElement* p : doc.GetElements())
        if (dynamic_cast<CGLPartSink*>(p) != nullptr)
            b.Set(p, "Interval", 1.0e7);
    b.FinishModel();
}
