// A reset gives the model back as the user placed it: for every element class placed by the user,
// a reset of the fresh model changes no record, and neither does a reset after a short run. A
// box or carton placed by hand is the exception the document makes: a reset clears it away,
// where every other load that no device holds stays as placed. And a run after a reset goes as
// one after a reset at the opening: every seed model, run, reset and run again, has its devices
// and the loads they hold where the same model reset as it was opened and run has them.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
enum EResetCheck
{
    FRESH_RESET = 1, // a reset of the model as placed
    RUN_RESET = 2,   // a reset after a short run
};

// The classes whose record a reset changes by design, and why.
struct SResetChange
{
    const char* pszClass;
    int nChecks; // EResetCheck bits the class is spared
    const char* pszWhy;
};
constexpr SResetChange kResetChanges[] = {
    {"CGLTimerCounter", RUN_RESET, "its accumulated time carries over a reset"},
    {"CGLInstructionListMan", RUN_RESET,
     "its sub-step time and the time left of its line are the last step's until the next"},
    {"CGLIntelligentCartRack", FRESH_RESET | RUN_RESET,
     "every reset fills each shelf place with a fresh pallet under a new name"},
    {"CGLRecipeManager", RUN_RESET,
     "its elapsed time goes back to 0 when the next run starts, not at the reset"},
    {"CGLCageStation2", FRESH_RESET,
     "a reset takes its cage out of the model, as it does every pallet a device holds"},
    {"CGLInputSection", FRESH_RESET,
     "a reset sets the lift down to its lower end; a new section has it at 0"},
    {"CGLSorterInputSection", FRESH_RESET,
     "a reset sets the lift down to its lower end; a new section has it at 0"},
    {"CGLPickingCart", FRESH_RESET,
     "a reset lays the upper shelf out over the cart's size; a new cart has it at 1 and 0"},
    {"CGLPartSink", FRESH_RESET,
     "a reset puts the removal layout at 1 and 0; a new sink takes it from its size"},
    {"CGLFromFilePartSource", RUN_RESET, "its interval clock runs on over a reset"},
    {"CGLFlowRack", FRESH_RESET,
     "a reset gives the cells the empty-cell colour, which one made outside a stock lacks"},
    {"CGLDandumiVirtualRack", FRESH_RESET,
     "a stacking rack that no stacking stock holds leaves the model at a reset"},
    {"CGLCarrousel", FRESH_RESET, "one made outside a stock gets its strata at the first reset"},
    {"CGLRobot2", FRESH_RESET,
     "a reset clears the turn still to make, which a new robot has at -180 degrees"},
    {"CGLCommRobot", FRESH_RESET,
     "a reset clears the turn still to make, which a new robot has at -180 degrees"},
    {"CGLRobot3", FRESH_RESET,
     "a reset clears the turn still to make, which a new robot has at -180 degrees"},
    {"CGLCrane", FRESH_RESET, "a new crane's job cell is 1, 1, 1; a reset sets it to 0, 0, 0"},
    {"CGLTraverser", FRESH_RESET,
     "a reset empties the Destination a new car starts with (UNKNOWN)"},
    {"CGLTraverser2", FRESH_RESET,
     "a reset empties the Destination a new car starts with (UNKNOWN)"},
    {"CGLElevator5", FRESH_RESET,
     "a reset empties the Destination a new car starts with (UNKNOWN)"},
    {"CGLElevator3", FRESH_RESET | RUN_RESET,
     "a new loop stands stopped and a reset sets it circulating; a reset leaves the loop "
     "where it circulated to"},
    {"CGLElevator4", RUN_RESET,
     "a reset clears only the stops: the loop keeps its position, mode and arrived flag"},
    {"CGLGyrdCrane", FRESH_RESET, "a new crane's job cell is 1, 1, 1; a reset sets it to 0, 0, 0"},
    {"CGLPlonCrane", FRESH_RESET, "a new crane's job cell is 1, 1, 1; a reset sets it to 0, 0, 0"},
    {"CGLPlonSystem", FRESH_RESET,
     "its tier cranes' job cells start at 1, 1, 1; a reset sets them to 0, 0, 0"},
    {"CGLWemb", FRESH_RESET, "a new crane's job cell is 1, 1, 1; a reset sets it to 0, 0, 0"},
    {"CGLWembDory", FRESH_RESET,
     "a reset empties the Destination and stands the car at half its length, a new one "
     "at 0.55 m"},
    {"CGLWembReserver", FRESH_RESET,
     "a reset empties the Destination and stands the lift at half its length, a new "
     "one at 0.55 m"},
    {"CGLWembReserverOutput", FRESH_RESET,
     "a reset sends the car back to half its length, not yet arrived, where a new one "
     "stands arrived; it empties the Destination too"},
    {"CGLMasterBatchController", RUN_RESET, "its marker keeps the colour the last step gave it"},
    {"CGLShippingController", RUN_RESET,
     "its elapsed time and current interval carry over a reset"},
    {"CGLQUVTerminal", FRESH_RESET,
     "a reset lays the area corners out over its own size; a new one has the station's"},
    {"CGLQUVPackStation", FRESH_RESET,
     "a reset lays the area corners out over its own size; a new one has the station's"},
};

int SparedResetChecks(const std::string& strClass)
{
    for (const SResetChange& change : kResetChanges)
        if (strClass == change.pszClass)
            return change.nChecks;
    return 0;
}

// Names the elements of before that came back otherwise or not at all.
std::string ChangedRecords(CQoremuDoc& doc, const ElementRecords& before)
{
    const ElementRecords after = RecordsOfElements(doc);
    std::string strChanged;
    for (const auto& [strName, bytes] : before)
    {
        const auto it = after.find(strName);
        if (it == after.end())
            strChanged += strName + " (gone) ";
        else if (it->second != bytes)
        {
            std::size_t nAt = 0;
            while (nAt < bytes.size() && nAt < it->second.size() && bytes[nAt] == it->second[nAt])
                ++nAt;
            strChanged += strName + " (from byte " + std::to_string(nAt) + " of " +
                          std::to_string(bytes.size()) + ") ";
        }
    }
    return strChanged;
}

// The seed models whose second run goes otherwise after a reset, as the program means it to.
struct SRunAfterReset
{
    const char* pszFile;
    const char* pszWhy;
};
constexpr SRunAfterReset kRunAfterResetChanges[] = {
    {"JobRouterLine.emu", "the router's next manager in turn is kept over a reset"},
    {"KenpinShippingLine.emu", "the router's next manager in turn is kept over a reset"},
    {"PickingHojyuuLine.emu", "the router's next manager in turn is kept over a reset"},
    {"ScheduleLine.emu", "the router's next manager in turn is kept over a reset"},
    {"ForkliftStock.emu", "the forklift reads its command file once in its life"},
    {"ForkliftStockRunning.emu", "the forklift reads its command file once in its life"},
    {"CompactSorter.emu", "the trays circulate on over a reset"},
};

bool RunsOtherwiseAfterAReset(const std::string& strFile)
{
    for (const SRunAfterReset& change : kRunAfterResetChanges)
        if (strFile == change.pszFile)
            return true;
    return false;
}

// Every device by name: its class, place and power, and the places of the loads it holds (loads
// by place only: a run names its new loads by the model's counter, which a reset keeps).
std::map<std::string, std::string> DevicesAndTheirLoads(CQoremuDoc& doc)
{
    std::map<std::string, std::string> devices;
    int nLoads = 0;
    for (CGLElement* p : doc.GetElements())
    {
        if (IsKindOfClassName(p, "CBASEWork") || IsKindOfClassName(p, "CTobrelPallet"))
        {
            ++nLoads;
            continue;
        }
        char sz[96];
        std::snprintf(sz, sizeof sz, "%s at %.3f %.3f %.3f power %d holds",
                      p->GetRuntimeClass()->m_lpszClassName, p->GetLocalX(), p->m_fPositionZ,
                      p->m_fPositionY, p->m_bPower);
        std::string strLine = sz;
        for (const CGLElement* q : p->GetWorkList())
            if (q != nullptr)
            {
                std::snprintf(sz, sizeof sz, " (%.3f %.3f %.3f)", q->GetLocalX(), q->m_fPositionZ,
                              q->m_fPositionY);
                strLine += sz;
            }
        devices[p->GetName()] = strLine;
    }
    devices["loads"] = std::to_string(nLoads);
    return devices;
}

void RunTenSeconds(CQoremuDoc& doc, CScopedTestClock& clock)
{
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.5);
    doc.OnSimulationStartStop();
    for (int i = 0; i < 20; ++i)
    {
        clock.Advance(0.5);
        doc.SimulationStep();
    }
    doc.OnSimulationStartStop();
}
} // namespace

TEST(ResetSweep, EveryPlacedClassKeepsItsRecordOverAResetAndAResetAfterARun)
{
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CScopedTestClock clock;
        CQoremuDoc doc;
        CGLElement* pElement = doc.PlaceElementOfClass(strClass, "ELEMENT_");
        if (pElement == nullptr)
            continue;
        doc.ClearSelection();
        const std::string strName = pElement->GetName();
        const int nSpared = SparedResetChecks(strClass);
        if (dynamic_cast<CGLBox*>(pElement) != nullptr ||
            dynamic_cast<CGLBoxOfCarton*>(pElement) != nullptr)
        {
            doc.OnSimulationReset();
            if (!(nSpared & FRESH_RESET))
            {
                EXPECT_EQ(doc.FindElement(strName), nullptr)
                    << "a box placed by hand stays over a reset";
            }
            doc.CloseDocument();
            continue;
        }
        const ElementRecords placed = RecordsOfElements(doc);
        doc.OnSimulationReset();
        if (!(nSpared & FRESH_RESET))
        {
            EXPECT_EQ(ChangedRecords(doc, placed), "") << "a reset of the fresh model";
        }
        const ElementRecords reset = RecordsOfElements(doc);
        RunTenSeconds(doc, clock);
        doc.OnSimulationReset();
        if (!(nSpared & RUN_RESET))
        {
            EXPECT_EQ(ChangedRecords(doc, reset), "") << "a reset after a run of 10 s";
        }
        doc.CloseDocument();
    }
}

TEST(ResetSweep, EverySeedModelRunsAfterAResetAsAfterAResetAtItsOpening)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    int nCompared = 0;
    for (const std::string& strFile : SeedModelFiles())
    {
        SCOPED_TRACE(strFile);
        const std::string strPath = TestDataDir() + "/fuzz/model/" + strFile;
        std::unique_ptr<CQoremuDoc> pRunTwice = OpenModelForSteps(strPath);
        std::unique_ptr<CQoremuDoc> pRunOnce = OpenModelForSteps(strPath);
        if (pRunTwice == nullptr || pRunOnce == nullptr || RunsOtherwiseAfterAReset(strFile))
            continue; // a damaged seed, or one meant to go otherwise
        ++nCompared;
        CScopedTestClock clock;
        RunFixedSteps(*pRunTwice, clock, 50);
        pRunTwice->OnSimulationReset();
        RunFixedSteps(*pRunTwice, clock, 50);
        pRunOnce->OnSimulationReset();
        RunFixedSteps(*pRunOnce, clock, 50);
        const auto twice = DevicesAndTheirLoads(*pRunTwice);
        const auto once = DevicesAndTheirLoads(*pRunOnce);
        for (const auto& [strName, strLine] : once)
        {
            const auto it = twice.find(strName);
            EXPECT_TRUE(it != twice.end() && it->second == strLine)
                << strName << " after a reset at the opening: " << strLine
                << "\n after a run and a reset: " << (it != twice.end() ? it->second : "gone");
        }
        EXPECT_EQ(twice.size(), once.size());
    }
    EXPECT_GT(nCompared, 85);
}
