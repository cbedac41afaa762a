// The linked installation: a hall whose loads pass from family to family while outside
// systems drive it over their links (a serial measuring host, the model's database, the
// planning system's command server and its web server).
#include "control/jobs/GLJobManager.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLDimlo.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PartSink.h"
#include "document/DocumentRecord.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "resources/generator/ModelBuilder.h"
#include "resources/generator/ModelBuilderParts.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr double kSpeed = 0.5; // m/s, every conveyor of the hall
constexpr double kWidth = 0.5; // m
constexpr float kBoxLength = 0.4f;
constexpr float kBoxWidth = 0.3f;
constexpr float kBoxHeight = 0.25f;
constexpr int kOutletConveyors = 23; // 2 m each: the outlets of the shipping hall are 46 m long

// A straight conveyor centred at (x, y) turned by dHeading, renamed strName.
CGLElement* AddHallConveyor(CModelBuilder& b, const std::string& strName, float x, float y,
                            double dLength, double dHeading = 0.0)
{
    CGLElement* p = AddStraightConveyor(b, x, y, dLength, 0.0, kWidth);
    b.Set(p, "Speed", kSpeed);
    if (dHeading != 0.0)
        b.Set(p, "RotationZ", dHeading);
    NameElement(p, strName);
    return p;
}

// A receiving door: a part source of boxes, one every dInterval s, whose generation file
// strFolder/strFile gives each box its bar code and its destination.
CGLElement* AddReceivingDoor(CModelBuilder& b, const std::string& strFolder,
                             const std::string& strFile, float x, float y, double dInterval,
                             const std::string& strPrefix, const std::vector<std::string>& aKinds)
{
    CGLElement* pSource = AddBoxSource(b, x, y, dInterval, kBoxLength, kBoxWidth, kBoxHeight);
    b.Set(pSource, "GenerationFile", 1);
    b.Set(pSource, "GenerationFormatGenerationTime", 0);
    const std::filesystem::path file = std::filesystem::path(strFolder) / strFile;
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 1; i <= 2000; ++i)
            out << strPrefix << i << ',' << aKinds[static_cast<std::size_t>(i) % aKinds.size()]
                << "\r\n";
        if (!out)
            throw CModelBuildError("the generation file " + file.string() + " cannot be written");
    }
    constexpr int GENERATION_FILE = 102;
    if (pSource->ReadDataFile(GENERATION_FILE, {file.string()}) != 1)
        throw CModelBuildError(pSource->GetName() + " refused its generation file");
    b.Set(pSource, "GenerationFileName", strFile);
    return pSource;
}

// A sink that keeps every load it takes, so that what left the hall stays countable.
CGLElement* AddKeepingSink(CModelBuilder& b, CGLElement* pLast, float x, float y)
{
    CGLElement* pSink = b.Create("CGLPartSink", "PART_SINK_", x, y);
    b.Set(pSink, "Interval", 1.0e7);
    b.Connect(pLast, pSink);
    return pSink;
}
} // namespace

void BuildLinkedInstallationModel(CQoremuDoc& doc, const std::string& strFolder, int nPortIndex)
{
    CModelBuilder b(doc, 80.0, 36.0);

    // Receiving: door 1 along +X (three conveyors) into the main inlet of the receiving merge,
    // door 2 coming down into its branch inlet.
    CGLElement* pDoor1 = AddReceivingDoor(b, strFolder, "Door1.dat", -31.0f, 0.0f, 40.0, "LA",
                                          {"A", "B", "C", "D", "E", "F", "G", "C", "C"});
    CGLElement* pPrevious = pDoor1;
    for (int i = 0; i < 3; ++i)
    {
        CGLElement* p = AddHallConveyor(b, "DOOR1_" + std::to_string(i + 1),
                                        -29.5f + 3.0f * static_cast<float>(i), 0.0f, 3.0);
        b.Connect(pPrevious, p);
        pPrevious = p;
    }
    CGLElement* pMerge = b.Create("CGLMergeConveyer", "RIGHT_MERGE_CONVEYER_", -20.0f, 0.0f);
    b.Set(pMerge, "Width", kWidth);
    b.Set(pMerge, "Speed", kSpeed);
    b.Connect(pPrevious, pMerge);
    CGLElement* pDoor2 = AddReceivingDoor(b, strFolder, "Door2.dat", -20.0f, 7.0f, 60.0, "LB",
                                          {"B", "A", "C", "E", "D", "C", "G", "F", "C"});
    CGLElement* pDown1 = AddHallConveyor(b, "DOOR2_1", -20.0f, 4.5f, 3.0, 90.0);
    CGLElement* pDown2 = AddHallConveyor(b, "DOOR2_2", -20.0f, 2.0f, 2.0, 90.0);
    b.Connect(pDoor2, pDown1);
    b.Connect(pDown1, pDown2);
    b.Connect(pDown2, pMerge, 1);

    // The measuring conveyor between two conveyors: every box is measured for the host on the
    // serial line.
    CGLElement* pIn1 = AddHallConveyor(b, "INFEED_1", -18.0f, 0.0f, 2.0);
    b.Connect(pMerge, pIn1);
    auto* pDimlo = b.CreateAs<CGLDimlo>("CGLDimlo", "DIMLO_", -16.4f, 0.0f);
    b.Set(pDimlo, "Length", 1.2);
    b.Set(pDimlo, "Width", kWidth);
    NameElement(pDimlo, "DIMLO");
    pDimlo->SetPortNumber(nPortIndex);
    b.Connect(pIn1, pDimlo);
    CGLElement* pIn2 = AddHallConveyor(b, "INFEED_2", -14.8f, 0.0f, 2.0);
    b.Connect(pDimlo, pIn2);

    // The decision point: destination C up its branch towards the merge of the B line, the rest
    // on through the shipping hall's decision points to the pick-up conveyor.
    auto* pSplit = b.CreateAs<CGLDecisionPointConveyer>("CGLDecisionPointConveyer",
                                                        "DECISION_POINT_CONVEYER_", -12.0f, 0.0f);
    std::vector<std::string> created;
    pSplit->GetCreatedNames(created); // its pusher timers, as a placement click makes them
    b.Set(pSplit, "Width", kWidth);
    b.Set(pSplit, "Speed", kSpeed);
    b.Connect(pIn2, pSplit);
    const auto S = [](unsigned n) { return LoadResourceString(n); };
    b.AddRuleGroup(pSplit, true, {{"SORT", "", S(877), S(11487), "C"}});
    CGLElement* pBranch1 = AddHallConveyor(b, "BRANCH_1", -12.0f, 1.5f, 2.0, 90.0);
    if (!ConnectElements(pSplit, pBranch1, true, 0, 0, false))
        throw CModelBuildError(pBranch1->GetName() + " refused the branch link");
    CGLElement* pBranch2 = AddHallConveyor(b, "BRANCH_2", -12.0f, 4.5f, 4.0, 90.0);
    b.Connect(pBranch1, pBranch2);

    // The shipping hall: a decision point for each of the destinations D to G sends its boxes up
    // a branch to a pick-up conveyor of their own; D and E are served by JM_ROUTE_DE's workers,
    // F and G by JM_ROUTE_FG's, each destination's outlet runs to a sink of its own.
    struct SZone
    {
        const char* pszDestination;
        int nManager;
    };
    constexpr SZone kZones[] = {{"D", 0}, {"E", 0}, {"F", 1}, {"G", 1}};
    std::vector<CGLElement*> zonePickUps[2];
    CGLElement* pPoint = pSplit;
    for (std::size_t z = 0; z < std::size(kZones); ++z)
    {
        const std::string strDestination = kZones[z].pszDestination;
        const float x = -9.0f + 3.0f * static_cast<float>(z);
        auto* pZonePoint = b.CreateAs<CGLDecisionPointConveyer>(
            "CGLDecisionPointConveyer", "DECISION_POINT_CONVEYER_", x, 0.0f);
        pZonePoint->GetCreatedNames(created);
        b.Set(pZonePoint, "Width", kWidth);
        b.Set(pZonePoint, "Speed", kSpeed);
        if (pPoint == pSplit)
        {
            if (!ConnectElements(pSplit, pZonePoint, false, 0, 0, false))
                throw CModelBuildError(pZonePoint->GetName() + " refused the main link");
        }
        else
            b.Connect(pPoint, pZonePoint);
        b.AddRuleGroup(pZonePoint, true, {{"SORT", "", S(877), S(11487), strDestination}});
        CGLElement* pUp = AddHallConveyor(b, "BRANCH_" + strDestination, x, 1.5f, 2.0, 90.0);
        if (!ConnectElements(pZonePoint, pUp, true, 0, 0, false))
            throw CModelBuildError(pUp->GetName() + " refused the branch link");
        CGLElement* pZonePick = AddHallConveyor(b, "PICK_UP_" + strDestination, x, 4.5f, 4.0, 90.0);
        b.Connect(pUp, pZonePick);
        zonePickUps[kZones[z].nManager].push_back(pZonePick);
        pPoint = pZonePoint;

        const float y = 10.5f + 1.5f * static_cast<float>(z);
        CGLElement* pLast = nullptr;
        for (int i = 0; i < kOutletConveyors; ++i)
        {
            CGLElement* p =
                AddHallConveyor(b, "OUT_" + strDestination + "_" + std::to_string(i + 1),
                                -19.0f + 2.0f * static_cast<float>(i), y, 2.0);
            if (pLast != nullptr)
                b.Connect(pLast, p);
            pLast = p;
        }
        AddKeepingSink(b, pLast, -19.0f + 2.0f * static_cast<float>(kOutletConveyors), y);
    }
    CGLElement* pPick = AddHallConveyor(b, "PICK_UP", 5.0f, 0.0f, 6.0);
    b.Connect(pPoint, pPick);

    // Line B: its first conveyor takes what the workers bring, the merge takes the branch.
    CGLElement* pB1 = AddHallConveyor(b, "OUT_B_1", -15.0f, 8.0f, 4.0);
    CGLElement* pMergeB = b.Create("CGLMergeConveyer", "RIGHT_MERGE_CONVEYER_", -12.0f, 8.0f);
    b.Set(pMergeB, "Width", kWidth);
    b.Set(pMergeB, "Speed", kSpeed);
    b.Connect(pB1, pMergeB);
    b.Connect(pBranch2, pMergeB, 1);
    pPrevious = pMergeB;
    for (int i = 0; i < 3; ++i)
    {
        CGLElement* p = AddHallConveyor(b, "OUT_B_" + std::to_string(i + 2),
                                        -9.5f + 3.0f * static_cast<float>(i), 8.0f, 3.0);
        b.Connect(pPrevious, p);
        pPrevious = p;
    }
    AddKeepingSink(b, pPrevious, 0.5f, 8.0f);

    // Line A: three conveyors from beside the pick-up conveyor's end into its sink.
    CGLElement* pA1 = AddHallConveyor(b, "OUT_A_1", 6.5f, -6.0f, 3.0);
    pPrevious = pA1;
    for (int i = 1; i < 4; ++i)
    {
        CGLElement* p = AddHallConveyor(b, "OUT_A_" + std::to_string(i + 1),
                                        6.5f + 3.0f * static_cast<float>(i), -6.0f, 3.0);
        b.Connect(pPrevious, p);
        pPrevious = p;
    }
    AddKeepingSink(b, pPrevious, 17.5f, -6.0f);

    // The workers take each box off the pick-up conveyor, ask the database for the conveyor of
    // its destination, bring it there, write where it went into the database and report the
    // shipment to the planning system.
    CGLJobManager* pRouter = AddManagerWithWorkers(
        b, "JM_ROUTE", -4.0f,
        {"PICKUP,@@JobRequestDeviceName", "GET_BARCODE_FROM_CHILD,@code",
         "GET_DESTINATION_FROM_CHILD,@destination",
         "QUERY_DB,ROUTES,destination,@destination,conveyor,@conveyor", "DELIVER,@conveyor",
         "UPDATE_DB,LOADS,barcode,@code,conveyor,@conveyor", "REPORT_SHIP_DONE", "RETURN_HOME_POS",
         "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
        3, -3.0f);
    b.ConnectNamed("JobRequestConnect1", pPick, pRouter);
    for (int m = 0; m < 2; ++m)
    {
        CGLJobManager* pZoneRouter = AddManagerWithWorkers(
            b, m == 0 ? "JM_ROUTE_DE" : "JM_ROUTE_FG", 10.0f + 8.0f * static_cast<float>(m),
            {"PICKUP,@@JobRequestDeviceName", "GET_BARCODE_FROM_CHILD,@code",
             "GET_DESTINATION_FROM_CHILD,@destination",
             "QUERY_DB,ROUTES,destination,@destination,conveyor,@conveyor", "DELIVER,@conveyor",
             "UPDATE_DB,LOADS,barcode,@code,conveyor,@conveyor", "REPORT_SHIP_DONE",
             "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"},
            4, 5.0f);
        for (CGLElement* p : zonePickUps[m])
            b.ConnectNamed("JobRequestConnect1", p, pZoneRouter);
    }

    // The returns lane: four cartons of 25 pieces (bar codes RC1 to RC4, for lines A and B in
    // turn) stand on its first four conveyors when the shift starts; its last conveyor asks the
    // same workers for each carton that comes onto it.
    pPrevious = nullptr;
    for (int i = 0; i < 5; ++i)
    {
        CGLElement* p = AddHallConveyor(b, "RETURNS_" + std::to_string(i + 1),
                                        -17.0f + 2.0f * static_cast<float>(i), -3.0f, 2.0);
        if (pPrevious != nullptr)
            b.Connect(pPrevious, p);
        pPrevious = p;
        if (i == 4)
            break;
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
        if (pCarton == nullptr)
            throw CModelBuildError("no carton could be made");
        pCarton->SetProductCode("RETURN");
        pCarton->SetQuantity(25);
        pCarton->SetBarCode("RC" + std::to_string(i + 1));
        pCarton->SetDestination(i % 2 == 0 ? "A" : "B");
        if (p->AddBox(pCarton) == 0)
            throw CModelBuildError(p->GetName() + " refused its carton");
    }
    b.ConnectNamed("JobRequestConnect1", pPrevious, pRouter);

    doc.SetDatabase(1, (std::filesystem::path(strFolder) / "Linked.db").string());
    // The device library beside the program, wherever the model was built.
    doc.GetRecord().m_strDeviceLibraryFolder = LoadResourceString(458) + "/";
    doc.SetModifiedFlag(false);
}
