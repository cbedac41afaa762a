// Drawing only reads the model, for every element class: one element of each registered class
// placed in a model, the device families' models and the whole installations, run until their
// elements hold loads, workers carry and devices move, are drawn in every mode the view offers
// (projections, hidden elements shown, frames only, translucent, highlighted, selected, the pick
// pass, each floor, through a camera). Every element's record, its frame in the world and the
// model's saved bytes are the same after the frames as before. A new class joins the sweep by
// being registered. The families whose drawing shows motion, drawn after every step, end as their
// headless runs, as do lines of conveyors drawn in the colour of a full line. The room a drawn
// conveyor asks of the device after it is the room the step would be given.
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/GLElement.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Random.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/GlContext.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TestEnvironment.h"
#include "views/QoremuView.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace drawsweep
{
using Bytes = std::vector<std::uint8_t>;

// What drawing must leave of one element as it found it: its record and where it stands.
struct SElementState
{
    CGLElement* m_pElement = nullptr;
    Bytes m_Record;
    std::array<double, 16> m_adFrame{};
    std::array<float, 3> m_afWorld{};
};

// The elements a frame draws: the model's and the document's own cameras, which no element list
// holds but the frame draws and the model saves.
std::vector<CGLElement*> DrawnElements(CQoremuDoc& doc)
{
    std::vector<CGLElement*> elements = doc.GetElements();
    for (CGLElement* p : doc.GetCameraArray())
        if (p != nullptr && !doc.IsInElementList(p))
            elements.push_back(p);
    return elements;
}

// Each element's record as the model writes it when bAlone is false: one archive writes them in
// turn, so an element's bytes hold what it refers to that no element before it wrote; one
// archive each when bAlone is set (the whole record of each, slower).
std::vector<SElementState> TakeElementStates(CQoremuDoc& doc, bool bAlone = false)
{
    std::vector<SElementState> states;
    CArchive out;
    out.m_pElementDocument = &doc;
    for (CGLElement* p : DrawnElements(doc))
    {
        SElementState& state = states.emplace_back();
        state.m_pElement = p;
        if (bAlone)
            state.m_Record = WriteRecordBytes(p, &doc);
        else
        {
            const std::size_t nStart = out.GetBuffer().size();
            out.WriteObject(p);
            const Bytes& buffer = out.GetBuffer();
            state.m_Record.assign(buffer.begin() + static_cast<std::ptrdiff_t>(nStart),
                                  buffer.end());
        }
        p->BuildFrameMatrix(state.m_adFrame.data());
        state.m_afWorld = {p->GetWorldPositionX(), p->GetWorldPositionY(), p->GetWorldPositionZ()};
    }
    return states;
}

std::string Describe(CGLElement* p)
{
    return std::string(p->GetRuntimeClass()->m_lpszClassName) + " " + p->GetName();
}

std::size_t FirstDifference(const Bytes& a, const Bytes& b)
{
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// What the frames changed, one line per element and part (its record, its frame in the world,
// its world position), each line starting with the element's class; empty when nothing changed.
std::vector<std::string> Changes(const std::vector<SElementState>& before,
                                 const std::vector<SElementState>& after)
{
    std::vector<std::string> changes;
    if (before.size() != after.size())
        changes.push_back("- the model's elements: " + std::to_string(before.size()) + " before, " +
                          std::to_string(after.size()) + " after");
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
    {
        const SElementState& a = before[i];
        const SElementState& b = after[i];
        if (a.m_pElement != b.m_pElement)
        {
            changes.push_back("- the model's element list, at " + Describe(a.m_pElement));
            break;
        }
        if (a.m_Record != b.m_Record)
            changes.push_back(Describe(a.m_pElement) + ": its record from byte " +
                              std::to_string(FirstDifference(a.m_Record, b.m_Record)) + " of " +
                              std::to_string(a.m_Record.size()));
        if (a.m_adFrame != b.m_adFrame)
            changes.push_back(Describe(a.m_pElement) + ": its frame in the world");
        if (a.m_afWorld != b.m_afWorld)
            changes.push_back(Describe(a.m_pElement) + ": its world position");
    }
    return changes;
}

// What a mode sets on the model, kept to be set back.
struct SDrawing
{
    CQoremuView& m_View;
    CQoremuDoc& m_Doc;
    std::vector<unsigned> m_aFlags;
    std::vector<int> m_aHighlights;
};

void KeepFlagsAndSet(SDrawing& d, unsigned nFlag)
{
    d.m_aFlags.clear();
    for (CGLElement* p : DrawnElements(d.m_Doc))
    {
        d.m_aFlags.push_back(p->GetFlagWord(0));
        p->SetFlagWord(0, p->GetFlagWord(0) | nFlag);
    }
}

void SetFlagsBack(SDrawing& d)
{
    std::size_t i = 0;
    for (CGLElement* p : DrawnElements(d.m_Doc))
        if (i < d.m_aFlags.size())
            p->SetFlagWord(0, d.m_aFlags[i++]);
}

void Nothing(SDrawing&)
{
}

// A way of drawing: what it sets before its frames and what it sets back after them. What it
// sets on the model (a flag, a highlight) is set before the records are taken, and the model
// saves the same bytes once all modes set back what they set. The modes that go together share
// their frames.
struct SDrawMode
{
    const char* m_pszName;
    void (*m_pfnEnter)(SDrawing&);
    void (*m_pfnLeave)(SDrawing&);
};

const SDrawMode kDrawModes[] = {
    {"in the plan", &Nothing, &Nothing},
    {"from the side in perspective, every element highlighted, hidden elements shown, without "
     "the grid, the batch devices showing their shapes",
     [](SDrawing& d)
     {
         d.m_View.SetAngles(25.0f, 40.0f);
         d.m_View.OnCommand(32899); // hidden elements shown
         d.m_View.OnCommand(32804); // the grid off
         d.m_Doc.SetDisplayMode(1);
         d.m_aHighlights.clear();
         for (CGLElement* p : DrawnElements(d.m_Doc))
         {
             d.m_aHighlights.push_back(p->GetHighlight());
             p->SetHighlight(2);
         }
     },
     [](SDrawing& d)
     {
         std::size_t i = 0;
         for (CGLElement* p : DrawnElements(d.m_Doc))
             if (i < d.m_aHighlights.size())
                 p->SetHighlight(d.m_aHighlights[i++]);
         d.m_Doc.SetDisplayMode(0);
         d.m_View.OnCommand(32804);
         d.m_View.OnCommand(32899);
         d.m_View.SetAngles(90.0f, 0.0f);
     }},
    {"in the orthographic front projection, every element translucent, in frames only",
     [](SDrawing& d)
     {
         d.m_View.SetProjection(CQoremuView::PROJ_FRONT);
         if (!d.m_View.IsOrthographic())
             d.m_View.ToggleOrthographic();
         d.m_View.OnCommand(32989); // frames only
         KeepFlagsAndSet(d, ELEMENT_FLAG_TRANSLUCENT);
     },
     [](SDrawing& d)
     {
         SetFlagsBack(d);
         d.m_View.OnCommand(32989);
         if (d.m_View.IsOrthographic())
             d.m_View.ToggleOrthographic();
         d.m_View.SetProjection(CQoremuView::PROJ_PLAN);
         d.m_View.SetAngles(90.0f, 0.0f);
     }},
    {"with a translucent part on every element, in the pick pass",
     [](SDrawing& d)
     {
         KeepFlagsAndSet(d, ELEMENT_FLAG_14);
         d.m_View.SetEditMode(d.m_View.GetEditMode() | CQoremuView::EDIT_PICK);
     },
     [](SDrawing& d) { SetFlagsBack(d); }},
};

// Draws two frames: the first builds what a view keeps between frames (display lists, kept
// matrices), the second draws from what is kept.
void PaintTwice(CQoremuView& view)
{
    view.PaintFrame();
    view.PaintFrame();
}

// Draws the model in every mode, on each of its floors, through its first camera and, with
// bSelectEach, with the first element of each class selected alone, and expects every element's
// record and place, and the model's saved bytes, as they were. The classes whose drawing changed
// something go to *pFaults.
void ExpectDrawingOnlyReads(CQoremuDoc& doc, CQoremuView& view, std::set<std::string>* pFaults,
                            bool bSelectEach = true)
{
    const auto Draw = [&](const std::string& strHow, bool bPick = false)
    {
        const std::vector<SElementState> before = TakeElementStates(doc);
        PaintTwice(view);
        // A pick that hits a text board selects it, as a click does: that is the user's.
        if (bPick && view.GetHitObject() != nullptr && view.GetHitObject()->IsSelected())
            doc.ClearSelection();
        std::vector<std::string> changes = Changes(before, TakeElementStates(doc));
        if (changes.empty())
            return;
        // Which element it is: the frames drawn again, each record taken alone.
        const std::vector<SElementState> alone = TakeElementStates(doc, true);
        PaintTwice(view);
        if (bPick && view.GetHitObject() != nullptr && view.GetHitObject()->IsSelected())
            doc.ClearSelection();
        if (std::vector<std::string> again = Changes(alone, TakeElementStates(doc, true));
            !again.empty())
            changes = again;
        for (const std::string& strChange : changes)
        {
            ADD_FAILURE() << "drawn " << strHow << ": " << strChange;
            pFaults->insert(strChange.substr(0, strChange.find(' ')));
        }
    };
    doc.ClearSelection();
    view.FitAll();
    const Bytes saved = WriteModelBytes(doc);
    SDrawing drawing{view, doc, {}, {}};
    for (const SDrawMode& mode : kDrawModes)
    {
        mode.m_pfnEnter(drawing);
        Draw(mode.m_pszName, (view.GetEditMode() & CQoremuView::EDIT_PICK) != 0);
        mode.m_pfnLeave(drawing);
    }
    for (int nFloor = 1; nFloor < doc.GetFloorCount(); ++nFloor)
    {
        view.SetCurrentFloor(nFloor);
        Draw("on floor " + std::to_string(nFloor));
    }
    view.SetCurrentFloor(0);
    for (CGLElement* pCamera : doc.GetCameraArray())
        if (pCamera != nullptr)
        {
            view.LookThroughCamera(pCamera);
            Draw("through the camera " + pCamera->GetName());
            view.LookThroughCamera(nullptr);
            break;
        }
    // The selection mark is in the record: the records are taken with the element selected.
    std::set<std::string> classes;
    for (CGLElement* p : doc.GetElements())
        if (bSelectEach && classes.insert(p->GetRuntimeClass()->m_lpszClassName).second)
        {
            doc.ClearSelection();
            doc.SelectElement(p);
            Draw("with " + Describe(p) + " selected");
        }
    doc.ClearSelection();
    const Bytes after = WriteModelBytes(doc);
    EXPECT_TRUE(after == saved) << "the model's saved bytes differ from byte "
                                << FirstDifference(saved, after) << " of " << saved.size();
}

// Runs nSteps fixed steps of 0.5 s from step nFirst, the shared random generator seeded per step
// (random splits draw from it), the view drawing after each step when there is one.
void RunSteps(CQoremuDoc& doc, CScopedTestClock& clock, int nFirst, int nSteps,
              CQoremuView* pView = nullptr)
{
    for (int i = nFirst; i < nFirst + nSteps && doc.IsRunning(); ++i)
    {
        clock.Advance(0.5);
        qrand::Seed(static_cast<unsigned int>(i + 1));
        doc.SimulationStep();
        if (pView != nullptr)
            pView->PaintFrame();
    }
}

std::string SeedModelPath(const std::string& strFile)
{
    return TestDataDir() + "/fuzz/model/" + strFile;
}

// The room a drawn conveyor asks of the device after it (PeekFreeRoom) against the step's
// question without a load, asked at the same moment: every element asked by each conveyor that
// leads to it, or by a conveyor of its own when none does. The drawn room is asked first: the
// step's question may set the device going. The classes that answer otherwise go to *pFaults.
void ExpectDrawnRoomAsAsked(CQoremuDoc& doc, std::set<std::string>* pFaults)
{
    const std::vector<CGLElement*> elements = doc.GetElements();
    CGLElement* pOwnAsker = doc.PlaceElementOfClass("CGLConveyer", "ASKER_");
    ASSERT_NE(pOwnAsker, nullptr);
    for (CGLElement* p : elements)
    {
        std::vector<CGLElement*> askers;
        for (CGLElement* pAsker : elements)
            if (pAsker->m_pNextDevice == p && dynamic_cast<CGLConveyer*>(pAsker) != nullptr)
                askers.push_back(pAsker);
        if (askers.empty())
            askers.push_back(pOwnAsker);
        for (CGLElement* pAsker : askers)
        {
            const float fDrawn = p->PeekFreeRoom(pAsker);
            const float fAsked = p->GetFreeRoom(pAsker, nullptr);
            if (fDrawn == fAsked)
                continue;
            ADD_FAILURE() << Describe(p) << " asked by " << pAsker->GetName() << ": " << fDrawn
                          << " drawn, " << fAsked << " in the step";
            pFaults->insert(p->GetRuntimeClass()->m_lpszClassName);
        }
    }
}

void PrintFaults(const char* pszWhat, const std::set<std::string>& faults)
{
    for (const std::string& str : faults)
        std::printf("%s changed by drawing: %s\n", pszWhat, str.c_str());
}

void PrintRoomFaults(const char* pszWhere, const std::set<std::string>& faults)
{
    for (const std::string& str : faults)
        std::printf("room drawn otherwise than asked %s: %s\n", pszWhere, str.c_str());
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace drawsweep
} // namespace

// One element of every registered element class, each placed as the creation commands place it,
// apart from the others in one model: drawn before the run, and after 20 s of it also with each
// selected.
TEST(DrawingOnlyReads, EveryElementClassPlacedInAModelIsDrawnWithoutChangingIt)
{
    using namespace drawsweep;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<const CRuntimeClass*> aClasses = RegisteredElementClasses();
    ASSERT_GT(aClasses.size(), 100u);
    CScopedTestClock clock;
    CQoremuDoc doc;
    std::set<std::string> placed;
    int n = 0;
    for (const CRuntimeClass* pClass : aClasses)
    {
        doc.SetFixedPlacePoint(true, 12.0 * (n % 16), 0.0, 12.0 * (n / 16));
        ++n;
        CGLElement* p = doc.PlaceElementOfClass(pClass->m_lpszClassName, "DRAWN_");
        ASSERT_NE(p, nullptr) << pClass->m_lpszClassName;
        placed.insert(pClass->m_lpszClassName);
    }
    doc.ResetClock();
    CQoremuView view(&doc);
    view.OnSize(64, 64);
    std::set<std::string> faults;
    {
        SCOPED_TRACE("placed");
        ExpectDrawingOnlyReads(doc, view, &faults, false);
    }
    StartFixedStepRun(doc, 0.5, 0.1);
    RunSteps(doc, clock, 0, 40);
    {
        SCOPED_TRACE("after 20 s");
        ExpectDrawingOnlyReads(doc, view, &faults);
    }
    std::set<std::string> rooms;
    ExpectDrawnRoomAsAsked(doc, &rooms);
    PrintRoomFaults("placed", rooms);
    if (doc.IsRunning())
        doc.OnSimulationStartStop();
    doc.CloseDocument();
    std::printf("classes placed: %zu in %.1f s\n", placed.size(), Seconds(t0));
    PrintFaults("placed", faults);
}

// Every family seed model, run for 10 min: its loads on their way, workers carrying, devices
// moving, every element drawn.
TEST(DrawingOnlyReads, EveryElementOfTheFamilyModelsRunningIsDrawnWithoutChangingIt)
{
    using namespace drawsweep;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    const auto t0 = std::chrono::steady_clock::now();
    std::set<std::string> faults, drawn, rooms;
    for (const std::string& strFile : SeedModelFiles())
    {
        SCOPED_TRACE(strFile);
        CScopedTestClock clock;
        CQoremuDoc doc;
        if (!doc.OnOpenDocument(SeedModelPath(strFile)))
            continue;
        doc.ResetClock();
        CQoremuView view(&doc);
        view.OnSize(64, 64);
        StartFixedStepRun(doc, 0.5, 0.1);
        RunSteps(doc, clock, 0, 1200);
        ExpectDrawingOnlyReads(doc, view, &faults);
        ExpectDrawnRoomAsAsked(doc, &rooms);
        for (CGLElement* p : doc.GetElements())
            drawn.insert(p->GetRuntimeClass()->m_lpszClassName);
        if (doc.IsRunning())
            doc.OnSimulationStartStop();
        doc.CloseDocument();
    }
    std::printf("classes drawn in the family models: %zu in %.1f s\n", drawn.size(), Seconds(t0));
    PrintFaults("in a family model", faults);
    PrintRoomFaults("in a family model", rooms);
}

// The whole installations of the model builder, run for 20 min, every element drawn.
TEST(DrawingOnlyReads, EveryElementOfTheInstallationsRunningIsDrawnWithoutChangingIt)
{
    using namespace drawsweep;
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    struct SInstallation
    {
        const char* pszName;
        void (*pBuild)(CQoremuDoc&, const std::string&);
    };
    const SInstallation aInstallations[] = {
        {"DistributionCentre", &BuildDistributionCentreModel},
        {"ProductionLine", &BuildProductionLineModel},
        {"TwoFloorWarehouse", &BuildTwoFloorWarehouseModel},
    };
    std::set<std::string> faults, rooms;
    for (const SInstallation& installation : aInstallations)
    {
        SCOPED_TRACE(installation.pszName);
        const auto t0 = std::chrono::steady_clock::now();
        // One folder per process: two checkouts running the suite at once must not share it.
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             (std::string("qoremu_drawn_") + installation.pszName +
                                              "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        CScopedTestClock clock;
        Bytes bytes;
        {
            CQoremuDoc built;
            installation.pBuild(built, folder.string());
            bytes = MakeModelBytes(built);
        }
        CQoremuDoc doc;
        ASSERT_TRUE(ReadModelBytes(doc, bytes));
        doc.ResetClock();
        CQoremuView view(&doc);
        view.OnSize(64, 64);
        StartFixedStepRun(doc, 0.5, 0.1);
        RunSteps(doc, clock, 0, 2400);
        ExpectDrawingOnlyReads(doc, view, &faults);
        ExpectDrawnRoomAsAsked(doc, &rooms);
        if (doc.IsRunning())
            doc.OnSimulationStartStop();
        std::printf("%s: %zu elements in %.1f s\n", installation.pszName, doc.GetElementCount(),
                    Seconds(t0));
        doc.CloseDocument();
        std::filesystem::remove_all(folder);
    }
    PrintFaults("in an installation", faults);
    PrintRoomFaults("in an installation", rooms);
}

namespace
{
namespace drawsweep
{
struct SFamilyRun
{
    std::vector<std::string> trace;
    Bytes saved;
};

// Where every element stands: its name and its frame in the world.
void AppendFrameTrace(CQoremuDoc& doc, int nStep, std::vector<std::string>& trace)
{
    for (CGLElement* p : doc.GetElements())
    {
        double m[16];
        p->BuildFrameMatrix(m);
        trace.push_back(std::to_string(nStep) + " " + p->GetName() + " " + std::to_string(m[12]) +
                        " " + std::to_string(m[13]) + " " + std::to_string(m[14]) + " " +
                        std::to_string(m[0]) + " " + std::to_string(m[2]));
    }
}

// Every conveyor that leads to a device counts its line full at one load, as its ConveyerBoxCount
// property sets it: drawn, it asks the device after it for room.
void CountFullLinesAtOneLoad(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (p->m_pNextDevice != nullptr && FindPropertyByName(p, "ConveyerBoxCount") != nullptr)
        {
            CMessageParam param;
            param.SetInt(1);
            EXPECT_TRUE(SetClassPropertyValue(p, "ConveyerBoxCount", param)) << Describe(p);
        }
}

// The family model run for nSteps steps of 0.5 s, drawn after every step when bViewed; with
// bFullLines its conveyors count their lines full at one load.
SFamilyRun RunFamilyModel(const std::string& strFile, int nSteps, bool bViewed,
                          bool bFullLines = false)
{
    CScopedTestClock clock;
    SFamilyRun run;
    CQoremuDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(SeedModelPath(strFile)));
    if (bFullLines)
        CountFullLinesAtOneLoad(doc);
    doc.ResetClock();
    CQoremuView view(&doc);
    view.OnSize(64, 64);
    view.FitAll();
    StartFixedStepRun(doc, 0.5, 0.1);
    for (int i = 0; i < nSteps; i += 20)
    {
        RunSteps(doc, clock, i, 20, bViewed ? &view : nullptr);
        AppendLoadTrace(doc, i, run.trace);
        AppendFrameTrace(doc, i, run.trace);
    }
    run.saved = WriteModelBytes(doc);
    if (doc.IsRunning())
        doc.OnSimulationStartStop();
    doc.CloseDocument();
    return run;
}

// Each model run 4 min headless and drawn after every step ends alike: the same trace of its
// loads and frames on the way, the same saved bytes.
template <std::size_t N>
void ExpectDrawnRunsEndAsHeadless(const char* const (&aszModels)[N], bool bFullLines)
{
    ASSERT_TRUE(CTestGlContext::MakeCurrent(64, 64));
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    for (const char* pszModel : aszModels)
    {
        SCOPED_TRACE(pszModel);
        const SFamilyRun headless = RunFamilyModel(pszModel, 480, false, bFullLines);
        const SFamilyRun viewed = RunFamilyModel(pszModel, 480, true, bFullLines);
        ASSERT_FALSE(headless.trace.empty());
        EXPECT_EQ(viewed.trace, headless.trace);
        EXPECT_TRUE(viewed.saved == headless.saved);
    }
}
} // namespace drawsweep
} // namespace

// The families whose drawing shows motion (cranes, elevators and lifters, vehicles, sorters,
// workers and figures): run 4 min headless and drawn after every step, they end alike, every
// element at the same place on the way and the same saved bytes.
TEST(DrawingOnlyReads, FamilyModelsDrawnEveryStepEndAsTheirHeadlessRuns)
{
    const char* const aszModels[] = {
        "CraneLine.emu",
        "DoubleCarriageCraneRunning.emu",
        "HoistCraneLineRunning.emu",
        "TwoCarriageCraneRunning.emu",
        "ElevatorLine.emu",
        "FloorStationLine.emu",
        "Lifter.emu",
        "CarTrack.emu",
        "TraverserLineRunning.emu",
        "ShuttleStorageRunning.emu",
        "LinearTrackSystemWork.emu",
        "CompactSorter.emu",
        "ChuteSorter.emu",
        "Workers.emu",
        "StockWorkers.emu",
        "ForkliftStockRunning.emu",
        "CarryingFigure.emu",
        "RobotCell.emu",
    };
    drawsweep::ExpectDrawnRunsEndAsHeadless(aszModels, false);
}

// Lines of conveyors that count themselves full at one load, before the devices that set going
// when asked for room (figures, robots, a stacker, sections and their crane, stations and
// routers): run 4 min headless and drawn after every step, they end alike, though the drawn
// conveyors ask those devices for room in every frame.
TEST(DrawingOnlyReads, FullConveyorLinesDrawnEveryStepEndAsTheirHeadlessRuns)
{
    const char* const aszModels[] = {
        "ScriptedFigure.emu",
        "SelfDirectedFigure.emu",
        "IOSectionCraneLineRunning.emu",
        "StackingLineRunning.emu",
        "KariokiLine.emu",
        "BatchDevices.emu",
        "SectionLine.emu",
        "TrayLine.emu",
        "RobotCell.emu",
        "CompactSorter.emu",
        "LineDevices.emu",
        "CageStationsRunning.emu",
        "IOSectionCraneLine.emu",
        "CraneAisle.emu",
        "Shipping.emu",
        "PassingGates.emu",
        "TransferCarSectionLine.emu",
        "TwoCarriageCraneSection.emu",
        "ShuttleStorageRunning.emu",
        "StackingLine.emu",
    };
    drawsweep::ExpectDrawnRunsEndAsHeadless(aszModels, true);
}
