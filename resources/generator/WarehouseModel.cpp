// The worker-driven warehouse on two floors: goods come in on the ground floor and are carried up
// by workers, over two lifters and two stairways, to the lanes of the upper floor's two trunks; a
// batch line fills carriers batch after batch and routes them by rules and schedule; the task
// master sends its workers on the rounds of scheduled orders; pickers pick the orders of a
// picking list from the lots of a stock, each lot's slip completing with its last pick.
#include "control/Denpyou.h"
#include "control/GLBatchOperator.h"
#include "control/GLOrderScheduler.h"
#include "control/batch/BatchDeviceExpr.h"
#include "control/batch/GLBatchDevice.h"
#include "control/batch/GLBatchDeviceManager.h"
#include "control/batch/GLIntelligentDevice2.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/jobs/GLPickingJobRequestRouter.h"
#include "control/jobs/GLTaskMaster.h"
#include "control/service/GLDenpyouKanriMgr.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/NizumiDevice.h"
#include "devices/loads/OriconSource.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/DateTime.h"
#include "resources/generator/ModelBuilder.h"
#include "resources/generator/ModelBuilderParts.h"
#include "workers/intelligent/GLIntelligentPoint.h"
#include "workers/walking/GLStraightStairway.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kUpper = 3.0f; // m, the upper floor's elevation

// A straight conveyor of 0.6 m width at 0.5 m/s centred at (x, y) on the floor of nFloor (0 or
// 1), running along +X turned by fHeading degrees. The hall's conveyors are short: each stands on
// a leg pair at either end and one in its middle.
CGLElement* Conveyor(CModelBuilder& b, float x, float y, int nFloor, double dLength,
                     double dHeading = 0.0)
{
    CGLElement* p =
        b.Create("CGLConveyer", "STRAIGHT_CONVEYER_", x, y, nFloor == 0 ? 0.0f : kUpper);
    if (nFloor != 0)
        p->SetFloorField(nFloor);
    b.Set(p, "Length", dLength);
    b.Set(p, "Width", 0.6);
    b.Set(p, "Speed", 0.5);
    if (auto* pConveyor = dynamic_cast<CGLConveyer*>(p))
        pConveyor->SetForm3(1);
    if (dHeading != 0.0)
        b.Set(p, "RotationZ", dHeading);
    return p;
}

// nCount conveyors of dLength one after the other from pFrom, along +X from x0 at y; the last.
CGLElement* Run(CModelBuilder& b, CGLElement* pFrom, float x0, float y, int nFloor, int nCount,
                double dLength, int nInlet = 0)
{
    CGLElement* pPrevious = pFrom;
    float x = x0;
    for (int i = 0; i < nCount; ++i)
    {
        CGLElement* p = Conveyor(b, x + static_cast<float>(dLength) / 2.0f, y, nFloor, dLength);
        if (pPrevious != nullptr)
            b.Connect(pPrevious, p, i == 0 ? nInlet : 0);
        pPrevious = p;
        x += static_cast<float>(dLength);
    }
    return pPrevious;
}

// A sink that keeps what it takes, past x at y: what left the model stays countable.
CGLElement* Sink(CModelBuilder& b, CGLElement* pFrom, float x, float y, int nFloor)
{
    CGLElement* p = b.Create("CGLPartSink", "PART_SINK_", x, y, nFloor == 0 ? 0.0f : kUpper);
    if (nFloor != 0)
        p->SetFloorField(nFloor);
    b.Set(p, "Interval", 1.0e7);
    b.Connect(pFrom, p);
    return p;
}

CGLElement* Source(CModelBuilder& b, float x, float y, double dInterval, const char* pszBarCode)
{
    CGLElement* p = AddBoxSource(b, x, y, dInterval);
    if (pszBarCode != nullptr)
        b.Set(p, "BarCode", pszBarCode);
    return p;
}

// A job manager with its workers (AddManagerWithWorkers) on the floor of nFloor, at its height.
CGLJobManager* Manager(CModelBuilder& b, const std::string& strName, const char* pszClass, float x,
                       float y, int nFloor, const std::vector<std::string>& commands, int nWorkers)
{
    return AddManagerWithWorkers(b, strName, x, commands, nWorkers, y, pszClass,
                                 nFloor == 0 ? 0.0f : kUpper, nFloor);
}

// The order of a round as the order-file reader registers it: a man-out section of kind 01 with
// a list per checkpoint, each list to its conveyor.
void RegisterRound(CQoremuDoc& doc, const std::string& strId, const CDateTime& at,
                   const std::vector<std::string>& checkpoints)
{
    auto* pDB = dynamic_cast<COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
    if (pDB == nullptr)
        throw CModelBuildError("the model has no order database");
    auto* pInfo = new COrderInfo(strId, at, "Picking", "", "PC1");
    pInfo->m_strFilePath = "orders\\" + strId + ".xml";
    auto* pSection = new COrderSection;
    pSection->m_strOrderKubun = "01";
    int nList = 0;
    for (const std::string& strTo : checkpoints)
    {
        const std::string strKey = "L" + std::to_string(++nList);
        auto* pList = new CObList;
        auto* pLine = new COrderData;
        pLine->m_nLineNo = 1;
        pLine->m_strProductID = "CHECK";
        pLine->m_strLocation = strTo;
        pLine->m_nQuantity = 1;
        pLine->SetLinks(pInfo, pSection, nullptr);
        pList->AddTail(pLine);
        auto* pAttr = new COrderListAttr;
        pAttr->m_strID = strKey;
        pAttr->m_strTo = strTo;
        pSection->AddOrderList(strKey, pList, pAttr);
    }
    pInfo->GetSectionList(COrderInfo::ManOutOrder).AddTail(pSection);
    if (!pDB->RegisterOrderFile(pInfo))
        throw CModelBuildError("the order file " + strId + " could not be registered");
}

void WriteText(const std::filesystem::path& path, const std::string& strText)
{
    std::ofstream file(path, std::ios::binary);
    file << strText;
    if (!file)
        throw CModelBuildError("cannot write " + path.string());
}

// ---- Picking on the ground floor. The order boxes of the shift come in one every 7.5 min; each
// is a job key of the picking list, whose lines a worker of JM_PICK picks from the cells of
// PICK_STOCK onto the packing pallet. Each cell holds one lot of its product, as many pieces as
// the list takes from it, A1's pick face partly and the reserve the rest: the lot's slip counts
// the pieces put on the pallet and is complete with the last pick of its lot, which sends
// JM_REPLENISH to clear the cell ----
constexpr int kOrders = 48;
constexpr double kOrderInterval = 450.0; // s
constexpr int kPickers = 4;
constexpr struct
{
    const char* pszProduct;
    const char* pszCell;
    int nOrders; // the first orders that take it
} kPickCells[] = {{"A1", "01-01-01", kOrders},
                  {"A2", "01-02-01", 32},
                  {"A3", "01-01-02", 16},
                  {"A4", "01-02-02", 40}};
constexpr int kProducts = static_cast<int>(std::size(kPickCells));

// The pieces order n (from 1) takes of line k.
int PiecesOf(int n, int k)
{
    return n <= kPickCells[k].nOrders ? 1 + (n + k) % 3 : 0;
}

// A1's cell is a pick face: it holds at first what the first kFirstStockOrders orders take of
// A1, and the reserve holds the rest of the lot with a few pieces to spare. The pick that leaves
// kReorderPoint pieces or fewer on the face asks for it to be restocked.
constexpr int kFirstStockOrders = 12;
constexpr int kReorderPoint = 3;
constexpr int kReserveSpare = 4;
constexpr int kFaceCapacity = 120; // pieces the face's pallet takes: the whole reserve and more

// The picking area; the request line of its order boxes.
CGLElement* AddPickingArea(CModelBuilder& b, CQoremuDoc& doc, const std::string& strFolder)
{
    CGLStock* pStock = AddStockOfRacks(b, 30.0f, -22.0f, 2, "PICK_STOCK");

    // The picking list, per order (job key) its lines: container, -, sorting, cell, job key, -,
    // time, -, product, pieces, outer pieces.
    std::string strRows;
    int anLot[kProducts] = {};
    for (int n = 1; n <= kOrders; ++n)
    {
        char szKey[8];
        std::snprintf(szKey, sizeof szKey, "K%02d", n);
        for (int k = 0; k < kProducts; ++k)
            if (const int nPieces = PiecesOf(n, k); nPieces > 0)
            {
                strRows += "T" + std::string(szKey + 1) + ",,S1," + kPickCells[k].pszCell + "," +
                           szKey + ",,0,," + kPickCells[k].pszProduct + "," +
                           std::to_string(nPieces) + ",0\r\n";
                anLot[k] += nPieces;
            }
    }
    const std::filesystem::path list = std::filesystem::path(strFolder) / "E001F1P1T1.csv";
    WriteText(list, strRows);

    // The packing station: a pallet the pickers put their pieces on, watched by the slips.
    CGLElement* pStation = b.Create("CGLPartSink", "PART_SINK_", 22.0f, -22.0f);
    NameElement(pStation, "PACKING");
    b.Set(pStation, "Interval", 1.0e7);
    CGLElement* pPackPallet = b.Create("CGLPallet", "PALLET_", 22.0f, -22.0f);
    NameElement(pPackPallet, "PACK_PALLET");
    pStation->AddBox(pPackPallet);
    auto* pSlips =
        b.CreateAs<CGLDenpyouKanriMgr>("CGLDenpyouKanriMgr", "IN_OUT_COUNT_MGR", 20.0f, -26.0f);
    NameElement(pSlips, "SLIPS");
    b.ConnectNamed("ControlConnect1", pSlips, pStation);

    // Each cell its lot: a pallet of loose goods (bar code the product, batch ID the lot) with
    // one carton of the lot's pieces; the lot's slip plans them. A1's face first gets only what
    // the first orders take.
    int nFirstA1 = 0;
    for (int n = 1; n <= kFirstStockOrders; ++n)
        nFirstA1 += PiecesOf(n, 0);
    pStock->SetVirtualStockMode(1);
    for (int k = 0; k < kProducts; ++k)
    {
        const std::string strLot = std::string("LOT-") + kPickCells[k].pszProduct;
        int nBank = 0, nBay = 0, nLevel = 0;
        std::sscanf(kPickCells[k].pszCell, "%d-%d-%d", &nBank, &nBay, &nLevel);
        CGLRack* pRack = pStock->FindRackOfBank(nBank, nBay);
        CGLElement* pPallet = b.Create("CGLPalletOfBara", "PALLET_", 0.0f, 0.0f);
        pPallet->SetBarCode(kPickCells[k].pszProduct);
        pPallet->SetBatchID(strLot);
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
        if (pCarton == nullptr)
            throw CModelBuildError("no carton could be made");
        pCarton->SetProductCode(kPickCells[k].pszProduct);
        pCarton->SetQuantity(k == 0 ? nFirstA1 : anLot[k]);
        pCarton->SetDestination("");
        pCarton->SetBatchID(strLot);
        pPallet->AddBox(pCarton);
        if (pRack == nullptr || pRack->AddBoxToCell(pPallet, nBay, nLevel, nullptr) == 0)
            throw CModelBuildError("a picking cell refused its pallet");
        if (k == 0 && pRack->SetVirtualStockInfo(nBay, nLevel, kPickCells[k].pszProduct,
                                                 kFaceCapacity, nFirstA1, kReorderPoint, 0) == 0)
            throw CModelBuildError("the pick face A1 could not be set up");
        auto pSlip = std::make_unique<CDenpyou>();
        pSlip->SetKey(strLot);
        // A slip counts a carton under its group text; the pieces picked off a pallet carry
        // none, so the lot's pieces are planned under the empty item.
        pSlip->AddCount("", anLot[k]);
        if (pSlips->RegisterSlip(pSlip.get()))
            pSlip.release();
    }

    // Each job key's job: per line the line's cell and pieces into two worker variables, the
    // pieces picked there and put on the packing pallet; then home.
    auto* pPicking = dynamic_cast<CGLPickingHojyuuJM*>(
        Manager(b, "JM_PICK", "CGLPickingHojyuuJM", 26.0f, -16.0f, 0, {}, kPickers));
    if (pPicking == nullptr)
        throw CModelBuildError("no picking manager");
    pPicking->SetJobArea("01");
    pPicking->SplitSubcommandSections(
        {"[Start]", "[Pick]",
         "GET_BATCH_RECORD_DATA,@@BFRecord,@@BFPOS_LOCATION_A,STRING,@@BFRecordDataCell",
         "GET_BATCH_RECORD_DATA,@@BFRecord,@@BFPOS_BARA_COUNT,INT,@@BFRecordDataCount",
         "PICKUP_LOCATION," + pStock->GetName() + ",@@BFRecordDataCell,@@BFRecordDataCount",
         "DELIVER," + pPackPallet->GetName(), "[Check]", "[End]", "RETURN_HOME_POS",
         "REPORT_RETURN_HOME_POS,@@ThisDeviceName"});
    pPicking->StartBatch("001", list.string(), "F1", "");

    // The reserve: a stock across the packing station from the pick stock whose place of the same
    // address as A1's face holds a carton of the rest of A1's lot. The face's replenishment request
    // (JobRequestConnect4 of the pick stock) goes to the restocking manager: its worker takes the
    // reserve carton from the place of the face's address onto the face's pallet. (A picking
    // manager would take the request, detail type 2 for the first command list, as a record of
    // its picking list.)
    CGLStock* pReserve = AddStockOfRacks(b, 8.0f, -22.0f, 1, "RESERVE_STOCK");
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        std::sscanf(kPickCells[0].pszCell, "%d-%d-%d", &nBank, &nBay, &nLevel);
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
        if (pCarton == nullptr)
            throw CModelBuildError("no carton could be made");
        pCarton->SetProductCode(kPickCells[0].pszProduct);
        pCarton->SetQuantity(anLot[0] - nFirstA1 + kReserveSpare);
        pCarton->SetDestination("");
        pCarton->SetBatchID(std::string("LOT-") + kPickCells[0].pszProduct);
        CGLRack* pRack = pReserve->FindRackOfBank(nBank, nBay);
        if (pRack == nullptr || pRack->AddBoxToCell(pCarton, nBay, nLevel, nullptr) == 0)
            throw CModelBuildError("the reserve refused its carton");
    }
    CGLJobManager* pRestock =
        Manager(b, "JM_RESTOCK", "CGLJobManager", 14.0f, -28.0f, 0,
                {"LOAD_LOCATION," + pReserve->GetName() + ",@@Location",
                 "DELIVER_LOCATION,@@JobRequestDeviceName,@@Location", "RETURN_HOME_POS",
                 "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
                1);
    b.ConnectNamed("JobRequestConnect4", pStock, pRestock);

    // A completed slip sends JM_REPLENISH to its lot's cell: the worker takes the lot's pallet
    // off to the pallet return.
    CGLElement* pReturn = b.Create("CGLPartSink", "PART_SINK_", 36.0f, -16.0f);
    NameElement(pReturn, "PALLET_RETURN");
    b.Set(pReturn, "Interval", 1.0e7);
    CGLJobManager* pReplenish =
        Manager(b, "JM_REPLENISH", "CGLJobManager", 34.0f, -28.0f, 0,
                {"LOAD_LOCATION,@@JobRequestDeviceName,@@Location", "DELIVER," + pReturn->GetName(),
                 "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
                1);
    b.ConnectNamed("ControlConnect1", pSlips, pStock);
    b.ConnectNamed("JobRequestConnect2", pSlips, pReplenish);

    // The order boxes come in on the request line; the picking router hands each request to the
    // picking manager.
    CGLElement* pOrders = Source(b, 14.0f, -12.0f, kOrderInterval, "ORDER");
    LimitGeneration(b, pOrders, kOrders);
    CGLElement* pRequest = Run(b, pOrders, 15.0f, -12.0f, 0, 1, 3.0);
    NameElement(pRequest, "PICK_REQUEST");
    Sink(b, pRequest, 18.6f, -12.0f, 0);
    auto* pRouter = b.CreateAs<CGLPickingJobRequestRouter>("CGLPickingJobRequestRouter",
                                                           "JOB_REQUEST_ROUTER_", 20.0f, -14.0f);
    NameElement(pRouter, "PICKING_ROUTER");
    b.ConnectNamed("JobRequestConnect1", pRequest, pRouter);
    b.ConnectNamed("JobRequestConnect1", pRouter, pPicking);
    pRouter->StartBatch("001", list.string(), "P1", "T1");
    return pRequest;
}

// ---- The upper floor's distribution ----

// A lane of shelving conveyors on the upper floor at y fed by pDistribution: eight conveyors of
// 3 m from x = 18 and a sink past them.
void AddLane(CModelBuilder& b, CGLElement* pDistribution, float y)
{
    CGLElement* pFirst = Conveyor(b, 19.5f, y, 1, 3.0);
    b.Connect(pDistribution, pFirst);
    Sink(b, Run(b, pFirst, 21.0f, y, 1, 7, 3.0), 42.1f, y, 1);
}

// A trunk on the upper floor at y: a right merge, whose main inlet takes the goods a lifter
// brings up and whose branch inlet those carried up a stairway, and three conveyors into a
// distribution that sends the goods in strict turn into the lanes at the given heights: an
// intelligent point with its rule IN_TURN or, with bBatchRules, a batch device with a rule of
// that name.
struct STrunk
{
    CGLElement* pMerge;
    CGLElement* pDistribution;
};
STrunk AddDistribution(CModelBuilder& b, const std::string& strName, float y,
                       const std::vector<float>& lanes, bool bBatchRules = false)
{
    CGLElement* pMerge = b.Create("CGLMergeConveyer", "RIGHT_MERGE_CONVEYER_", 6.7f, y, kUpper);
    pMerge->SetFloorField(1);
    CGLElement* pTrunk = Run(b, pMerge, 7.4f, y, 1, 3, 3.0);
    CGLElement* pDistribution =
        bBatchRules ? b.Create("CGLBatchDevice", "IP2_", 17.2f, y, kUpper)
                    : b.Create("CGLIntelligentPoint", "INTELLIGENT_POINT_", 17.2f, y, kUpper);
    auto* pPoint = dynamic_cast<CGLIntelligentPoint*>(pDistribution);
    auto* pRules = dynamic_cast<CGLBatchDevice*>(pDistribution);
    if (pPoint == nullptr && pRules == nullptr)
        throw CModelBuildError("no distribution " + strName + " could be made");
    pDistribution->SetFloorField(1);
    NameElement(pDistribution, strName);
    b.Connect(pTrunk, pDistribution);
    for (const float fLane : lanes)
        AddLane(b, pDistribution, fLane);
    if (pPoint != nullptr)
        AddInTurnRule(pPoint);
    else
    {
        NewInTurnBatchRule(pRules, "IN_TURN");
    }
    return {pMerge, pDistribution};
}

// ---- Goods in over a lifter: a box every 60 s -> the receiving line at y on the ground floor;
// its router hands the requests in turn to two job managers, whose workers put each box on the
// lifter and send it up; on the upper floor the lifter asks the upper manager, whose workers take
// the box off, send the lifter down again and bring the box to the up line, which runs into the
// main inlet of a trunk's merge ----
struct SLifterLine
{
    const char* pszBarCode;
    float y, fRouterY, fManagersY; // the receiving line's, its router's and its managers'
    float fUpY, fUpperY;           // the upper floor's up line's and its manager's
    const char *pszFeed, *pszLifter, *pszRouter, *pszManagerA, *pszManagerB, *pszUp, *pszUpper;
};

// The lifter line; its receiving line's last conveyor.
CGLElement* AddLifterLine(CModelBuilder& b, const SLifterLine& line, CGLElement* pMerge)
{
    CGLElement* pSource = Source(b, -36.0f, line.y, 60.0, line.pszBarCode);
    CGLElement* pFeed = Run(b, pSource, -35.0f, line.y, 0, 6, 3.0);
    NameElement(pFeed, line.pszFeed);
    auto* pLifter = b.CreateAs<CGLLifter>("CGLLifter", "LIFTER_", -10.0f, line.y);
    NameElement(pLifter, line.pszLifter);
    pLifter->OnPlaced();
    CGLElement* pRouter =
        b.Create("CGLJobRequestRouter", "JOBREQUEST_ROUTER_", -20.0f, line.fRouterY);
    NameElement(pRouter, line.pszRouter);
    b.ConnectNamed("JobRequestConnect1", pFeed, pRouter);
    const std::string strLifter = line.pszLifter;
    const std::vector<std::string> toLifter = {
        "PICKUP,@@JobRequestDeviceName", "DELIVER_TO_LIFTER," + strLifter + ",1F,",
        "MOVE_LIFTER," + strLifter + ",2F", "RETURN_HOME_POS",
        "REPORT_RETURN_HOME_POS,@@ThisDeviceName"};
    for (const auto& [pszName, x] :
         {std::pair{line.pszManagerA, -22.0f}, std::pair{line.pszManagerB, -16.0f}})
        b.ConnectNamed("JobRequestConnect1", pRouter,
                       Manager(b, pszName, "CGLJobManager", x, line.fManagersY, 0, toLifter, 2));
    CGLElement* pUp = Conveyor(b, -4.5f, line.fUpY, 1, 3.0);
    NameElement(pUp, line.pszUp);
    b.Connect(Run(b, pUp, -3.0f, line.fUpY, 1, 3, 3.0), pMerge);
    CGLJobManager* pUpper = Manager(
        b, line.pszUpper, "CGLJobManager", -12.0f, line.fUpperY, 1,
        {"PICKUP_FROM_LIFTER,@@JobRequestDeviceName,2F", "MOVE_LIFTER,@@JobRequestDeviceName,1F",
         "DELIVER," + pUp->GetName(), "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
        2);
    b.ConnectNamed("JobRequestConnect2", pLifter, pUpper);
    return pFeed;
}

// ---- Goods in over a stairway: a box every 90 s -> an intelligent flow device (2 loads a
// second) -> the stair line at y, whose boxes the workers of its manager carry up the stairway
// to the upper line, which rises into the branch inlet of a trunk's merge ----
struct SStairLine
{
    const char* pszBarCode;
    float y, fManagerY, fUpY; // the stair line's, its manager's, the upper line's
    int nWorkers;
    const char *pszFeed, *pszStairway, *pszUp, *pszManager;
};

// The stair line; its last conveyor.
CGLElement* AddStairLine(CModelBuilder& b, const SStairLine& line, CGLElement* pMerge,
                         float fMergeY)
{
    CGLElement* pSource = Source(b, -36.0f, line.y, 90.0, line.pszBarCode);
    CGLElement* pIn = Run(b, pSource, -35.0f, line.y, 0, 2, 3.0);
    auto* pFlow =
        b.CreateAs<CGLIntelligentDevice2>("CGLIntelligentDevice2", "FLOW_", -28.0f, line.y);
    pFlow->SetDeviceType(CGLIntelligentDevice2::TYPE_FLOW);
    pFlow->SetPropCapacity(2.0);
    pFlow->ResetForRun();
    b.Connect(pIn, pFlow);
    CGLElement* pFeed = Run(b, pFlow, -26.0f, line.y, 0, 4, 3.0);
    NameElement(pFeed, line.pszFeed);
    auto* pStairway = b.CreateAs<CGLStraightStairway>("CGLStraightStairway", "STRAIGHT_STAIRWAY_",
                                                      -6.0f, line.y + 2.0f);
    NameElement(pStairway, line.pszStairway);
    pStairway->ValidateParameters();
    CGLElement* pUp = Conveyor(b, 1.5f, line.fUpY, 1, 3.0);
    NameElement(pUp, line.pszUp);
    // The rise runs from the upper line's end to a metre short of the merge.
    const float fRise = fMergeY - 1.0f - line.fUpY;
    CGLElement* pRise = Conveyor(b, 6.7f, line.fUpY + fRise / 2.0f, 1, fRise, -90.0);
    b.Connect(Run(b, pUp, 3.0f, line.fUpY, 1, 1, 3.0), pRise);
    b.Connect(pRise, pMerge, 1);
    CGLJobManager* pStair =
        Manager(b, line.pszManager, "CGLJobManager", -20.0f, line.fManagerY, 0,
                {"SET_OTHER_FLOOR_WAY," + std::string(line.pszStairway) + ",1,2",
                 "PICKUP,@@JobRequestDeviceName", "DELIVER," + pUp->GetName(), "RETURN_HOME_POS",
                 "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
                line.nWorkers);
    b.ConnectNamed("JobRequestConnect1", pFeed, pStair);
    return pFeed;
}
} // namespace

void BuildTwoFloorWarehouseModel(CQoremuDoc& doc, const std::string& strFolder)
{
    CModelBuilder b(doc, 90.0, 60.0);
    b.SetFloorElevations({0.0, kUpper});
    const CDateTime start = doc.GetStartDate();

    // ---- The upper floor's distribution: a trunk into an intelligent point that sends the goods
    // in strict turn into lanes of shelving conveyors; the goods in over the first lifter and the
    // first stairway come into its merge ----
    const STrunk trunk = AddDistribution(b, "DISTRIBUTION", 2.0f, {6.0f, 2.0f, -2.0f});
    CGLElement* pLiftFeed =
        AddLifterLine(b,
                      {"LIFT", 0.0f, -4.0f, -6.0f, 2.0f, 8.0f, "LIFT_FEED", "LIFTER_1", "JR_LIFT",
                       "JM_LIFT_A", "JM_LIFT_B", "LIFT_UP", "JM_FLOOR2"},
                      trunk.pMerge);
    CGLElement* pStairFeed = AddStairLine(
        b, {"STAIR", -14.0f, -18.0f, -8.0f, 4, "STAIR_FEED", "STAIRWAY_1", "STAIR_UP", "JM_STAIR"},
        trunk.pMerge, 2.0f);

    // ---- The batch line: a folding container every 120 s, named by the source's batch list -> the
    // loading device, which fills the carriers of its running batch (four a batch) and, once they
    // passed, has the batch operator start the matching record; the operator's notice ends the
    // batch at the device, which starts the next queued one -> the batch device, whose rule sends
    // the carriers in turn to the shipping lanes; a schedule manager opens its windows ----
    const int nBatches = 80, nCarriersPerBatch = 4;
    std::vector<std::string> carriers, batchFiles;
    std::filesystem::create_directories(strFolder);
    for (int n = 1; n <= nBatches; ++n)
    {
        char szBatch[8];
        std::snprintf(szBatch, sizeof szBatch, "%03d", n);
        std::string strRows;
        for (int k = 1; k <= nCarriersPerBatch; ++k)
        {
            const std::string strCarrier = "C" + std::string(szBatch) + "_" + std::to_string(k);
            carriers.insert(carriers.end(), {strCarrier, "R1", "S1"});
            // Stem, -, sorting, location, carrier, -, -, -, product, pieces, split, classes.
            strRows += "K" + std::string(szBatch) + std::to_string(k) + ",x,S1,LOC-1-1-1," +
                       strCarrier + ",x,x,x,P" + std::to_string(k) + ",2,0,K1,K2,K3\n";
        }
        const std::filesystem::path file =
            std::filesystem::path(strFolder) / ("E" + std::string(szBatch) + "990101.csv");
        WriteText(file, strRows);
        batchFiles.push_back(file.string());
    }
    auto* pCarrierSource =
        b.CreateAs<CGLOriconSource>("CGLOriconSource", "ORICON_SOURCE_", -36.0f, 14.0f);
    NameElement(pCarrierSource, "CARRIER_SOURCE");
    b.Set(pCarrierSource, "Interval", 120.0);
    b.Set(pCarrierSource, "BatchOperation", 1.0);
    pCarrierSource->SetBatchList(carriers);
    CGLElement* pToLoader = Run(b, pCarrierSource, -35.0f, 14.0f, 0, 3, 3.0);
    auto* pLoader = b.CreateAs<CGLNizumiDevice>("CGLNizumiDevice", "NIZUMI_DEVICE_", -24.5f, 14.0f);
    NameElement(pLoader, "LOADER");
    b.Connect(pToLoader, pLoader);
    for (const std::string& strPath : batchFiles)
        pLoader->StartBatchFile(strPath); // the first runs, the others queue
    CGLElement* pToRules = Run(b, pLoader, -23.5f, 14.0f, 0, 3, 3.0);
    auto* pRules = b.CreateAs<CGLBatchDevice>("CGLBatchDevice", "IP2_", -13.8f, 14.0f);
    NameElement(pRules, "SHIP_RULES");
    b.Connect(pToRules, pRules);
    for (const float y : {16.0f, 12.0f})
    {
        CGLElement* pFirst = Conveyor(b, -11.5f, y, 0, 3.0);
        b.Connect(pRules, pFirst);
        Sink(b, Run(b, pFirst, -10.0f, y, 0, 5, 3.0), 5.1f, y, 0);
    }
    NewInTurnBatchRule(pRules, "CARRIERS", "^C");
    // The schedule: batch n's window from minute 8(n - 1) for 8 minutes; Flag2 while one is open.
    auto* pSchedule = b.CreateAs<CGLBatchDeviceManager>("CGLBatchDeviceManager",
                                                        "BATCH_DEVICE_MANAGER_", -13.8f, 18.0f);
    auto* pOperator =
        b.CreateAs<CGLBatchOperator>("CGLBatchOperator", "BATCH_OPERATOR_", -24.5f, 18.0f);
    NameElement(pOperator, "BATCH_OPERATOR");
    b.Set(pSchedule, "DataFileName", "");
    const auto stamp = [&start](int nMinutes)
    { return (start + CDateTimeSpan(nMinutes / 1440.0)).Format("%m/%d/%Y %H:%M:%S"); };
    std::vector<std::vector<std::string>> rows;
    for (int n = 1; n <= nBatches; ++n)
        rows.push_back({"B" + std::to_string(n), pRules->GetName(), "", stamp(8 * (n - 1)),
                        stamp(8 * n), "", "", "", ""});
    pSchedule->SetRows(rows);
    b.ConnectNamed("BatchScheduleControl", pSchedule, pRules);
    b.ConnectNamed("BatchScheduleControl", pSchedule, pOperator);
    pSchedule->DistributeRows("BatchScheduleControl");
    b.ConnectNamed("ControlConnect1", pOperator, pLoader);
    for (const std::string& strPath : batchFiles)
        pOperator->AddBatchRecord(strPath, "08:00");
    pOperator->AnnounceBatchFile(batchFiles.front(), pLoader);
    CBatchDeviceExpr* pWindow = NewBatchRule(pRules, "WINDOW", false);
    pWindow->m_listCondition = {NewBatchTerm(pRules, "StartStopFlag", "", "BOOL", "==", "TRUE")};
    pWindow->m_TrueBranch.m_bEnabled = 1;
    pWindow->m_listTrueActions = {NewBatchTerm(pRules, "Flag2", "", "BOOL", "=", "TRUE")};
    std::string strMessage;
    if (pWindow->Compile(strMessage) != 0)
        throw CModelBuildError("batch rule WINDOW: " + strMessage);

    // ---- Rounds: the order scheduler hands the task master a round every 30 min; each of its
    // lists sends a worker of TM_ROUNDS to a checkpoint at the end of a ground-floor line ----
    const auto [pMaster, pScheduler] =
        AddScheduledTaskMaster(b, "TM_ROUNDS", -30.0f, -24.0f,
                               {"GOTO,@@Destination", "WAIT,5", "RETURN_HOME_POS",
                                "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
                               2, "ROUND_SCHEDULER", -34.0f);
    CGLElement* pPickRequest = AddPickingArea(b, doc, strFolder);

    // ---- The hall's second half: a second trunk on the upper floor, fed over a second lifter
    // and a second stairway, whose batch rules distribute into nine more lanes; the shipping
    // rules get a third lane ----
    std::vector<float> lanes2;
    for (int i = 0; i < 9; ++i)
        lanes2.push_back(28.5f - 2.5f * static_cast<float>(i));
    const STrunk trunk2 = AddDistribution(b, "DISTRIBUTION_2", 18.0f, lanes2, true);
    CGLElement* pLiftFeed2 =
        AddLifterLine(b,
                      {"LIFT2", 24.0f, 28.0f, 29.5f, 18.0f, 14.0f, "LIFT_FEED_2", "LIFTER_2",
                       "JR_LIFT_2", "JM_LIFT_C", "JM_LIFT_D", "LIFT_UP_2", "JM_FLOOR2_B"},
                      trunk2.pMerge);
    CGLElement* pStairFeed2 = AddStairLine(
        b,
        {"STAIR2", 6.0f, 11.0f, 12.0f, 3, "STAIR_FEED_2", "STAIRWAY_2", "STAIR_UP_2", "JM_STAIR_2"},
        trunk2.pMerge, 18.0f);
    {
        CGLElement* pFirst = Conveyor(b, -11.5f, 20.0f, 0, 3.0);
        b.Connect(pRules, pFirst);
        Sink(b, Run(b, pFirst, -10.0f, 20.0f, 0, 5, 3.0), 5.1f, 20.0f, 0);
    }

    // The task master's rounds go past the ends of six ground-floor lines; three more workers
    // walk them.
    AddWorkers(b, pMaster, 3, -27.0f, -26.0f);
    // The model runs as it is read: the waiting list holds the workers already.
    pMaster->ResetForRun();
    const std::vector<std::string> checkpoints = {pLiftFeed->GetName(),   pStairFeed->GetName(),
                                                  pToLoader->GetName(),   pLiftFeed2->GetName(),
                                                  pStairFeed2->GetName(), pPickRequest->GetName()};
    for (int n = 0; n < 20; ++n)
    {
        const std::string strId = "ROUND_" + std::to_string(n + 1);
        const CDateTime at = start + CDateTimeSpan(30.0 * n / 1440.0);
        RegisterRound(doc, strId, at, checkpoints);
        pScheduler->AddOrder(at, false, "orders\\" + strId + ".xml", pMaster->GetName(), strId);
    }
    b.FinishModel();
}
