#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class CGLElement;
class CGLInstructionListMan;
class CGLJobManager;
class CQoremuDoc;

// A refused editing step while a model is built (unknown class, unknown or read-only property,
// refused connection): the generated model would not be the one described, so building stops.
class CModelBuildError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Builds a model through the document's own editing operations, as a user with the editor
// would: elements are created by runtime class with a name from the document at a point of the
// current floor, added as new elements, given their settings by property name and linked with
// the flow-link operation.
class CModelBuilder
{
public:
    explicit CModelBuilder(CQoremuDoc& doc);
    // Begins a model as every generated one begins: floor 0 made current, with a plain grey plate
    // of dSizeX by dSizeY m and a grid of 1 m (SetFloor).
    CModelBuilder(CQoremuDoc& doc, double dSizeX, double dSizeY);

    // Creates an element of the named class at (x, y) on the current floor, at height fHeight.
    CGLElement* Create(const std::string& strClass, const std::string& strPrefix, float x, float y,
                       float fHeight = 0.0f);
    // Create, for an element of the class T that the model goes on to set up through T's own
    // operations; an element of another class stops the build.
    template <class T>
    T* CreateAs(const std::string& strClass, const std::string& strPrefix, float x, float y,
                float fHeight = 0.0f)
    {
        auto* pElement = dynamic_cast<T*>(Create(strClass, strPrefix, x, y, fHeight));
        if (pElement == nullptr)
            throw CModelBuildError("no " + strClass + " could be made");
        return pElement;
    }
    // Sets a property by its name from text in the model's units (m, m/s, s).
    void Set(CGLElement* pElement, const std::string& strProperty, const std::string& strValue);
    void Set(CGLElement* pElement, const std::string& strProperty, double dValue);
    // Links pFrom's next device to pTo; nInlet picks a numbered inlet of pTo (a merge's branch
    // inlet is 1, its second branch inlet 2).
    void Connect(CGLElement* pFrom, CGLElement* pTo, int nInlet = 0);
    // Adds the named connection strName ("ControlConnect1", "JobRequestConnect2", ...) from
    // pHolder to pTarget, as the editor's connection command does.
    void ConnectNamed(const std::string& strName, CGLElement* pHolder, CGLElement* pTarget);
    // Places a sensor on pParent as the sensor command does: selected, then added at its middle.
    CGLElement* AddSensor(CGLElement* pParent);
    // Appends a rule group of text rows to pConveyor's first-branch rules and puts them in use;
    // an OR group holds when any row holds, an AND group when all do.
    void AddRuleGroup(CGLElement* pConveyor, bool bOrGroup,
                      const std::vector<std::vector<std::string>>& rows);

    // How every generated model ends: the device library named beside the program
    // (NameLibraryRelative) and the document not modified.
    void FinishModel();
    // Floor 0 with its plate and the grid, through the environment settings.
    void SetFloor(double dSizeX, double dSizeY, float r, float g, float b, double dGridSpacing);
    // The building's floors at the given elevations (m), through the environment settings: as
    // many floors as elevations, each the size of floor 0 and without a plate above floor 0.
    void SetFloorElevations(const std::vector<double>& aElevations);

    CQoremuDoc& GetDocument() { return m_Doc; }

private:
    CQoremuDoc& m_Doc;
};

// A pallet put into the cell (nBank, nBay, nLevel) of a crane's or storage system's racks with the
// rack command of its bank, as a model starts with stored pallets.
void PutRackPallet(CGLElement* pStorage, int nBank, int nBay, int nLevel);
// A part source at (x, y) making a box of dLength x dWidth x dHeight m every dInterval s.
CGLElement* AddBoxSource(CModelBuilder& b, float x, float y, double dInterval, double dLength = 0.4,
                         double dWidth = 0.3, double dHeight = 0.25);
// The part source makes nLoads loads, then no more.
void LimitGeneration(CModelBuilder& b, CGLElement* pSource, int nLoads);
// A straight conveyor of dLength m centred at (x, y), running along +X turned by dHeading degrees
// (-90 runs along +Y, 90 along -Y, 180 along -X); dWidth (m) 0 keeps the class's width.
CGLElement* AddStraightConveyor(CModelBuilder& b, float x, float y, double dLength,
                                double dHeading = 0.0, double dWidth = 0.0);
// A job manager (of class pszClass, its names begun with pszPrefix) named strName at (x, y) and
// height fHeight on the floor of nFloor, whose command list 1 is commands.
CGLJobManager* AddJobManager(CModelBuilder& b, const std::string& strName, float x, float y,
                             const std::vector<std::string>& commands,
                             const char* pszClass = "CGLJobManager",
                             const char* pszPrefix = "JOB_MANAGER_", float fHeight = 0.0f,
                             int nFloor = 0);
// An instruction-list worker (1 m/s) at (x, y) and height fHeight on the floor of nFloor, at home
// where it stands.
CGLInstructionListMan* AddWorker(CModelBuilder& b, float x, float y, float fHeight = 0.0f,
                                 int nFloor = 0);
// nWorkers instruction-list workers (1 m/s) linked to pManager, the first at (x, y) and each next
// fSpacing further along x, at height fHeight on the floor of nFloor, each at home where it
// stands.
void AddWorkers(CModelBuilder& b, CGLJobManager* pManager, int nWorkers, float x, float y,
                float fSpacing = 1.5f, float fHeight = 0.0f, int nFloor = 0);
// A job manager at (x, y) with nWorkers workers 1.5 m apart from x at y - 2 (AddJobManager,
// AddWorkers), its waiting list holding them already: a model is also run as it is read.
CGLJobManager* AddManagerWithWorkers(CModelBuilder& b, const std::string& strName, float x,
                                     const std::vector<std::string>& commands, int nWorkers,
                                     float y = -4.0f, const char* pszClass = "CGLJobManager",
                                     float fHeight = 0.0f, int nFloor = 0);

// The model the program carries (resource 1000): two lines on floor 0, each a part source, a
// few straight conveyors and a sink.
void BuildBuiltInModel(CQoremuDoc& doc);

// A conveyor line whose document carries an order database of two files (an arrival file with
// picking and assort sections, a shipment file), a ship schedule with slips, a conveyor with a
// drawing of tables, a block, entities and annotations, and a drawing on floor 0.
void BuildRecordModel(CQoremuDoc& doc);
// The conveyor-line benchmark family: nLines parallel lines, each a part source making one
// 0.4 m box per second -> 20 straight conveyors of 2 m at 0.8 m/s -> a sink.
void BuildConveyorLineModel(CQoremuDoc& doc, int nLines);

// A line that turns: a part source -> a straight conveyor -> a right-hand curve -> an
// accumulation conveyor of three zones -> a right turn conveyor -> a left curve -> a straight
// conveyor -> a sink whose limit backs the line up.
void BuildCurveLineModel(CQoremuDoc& doc);

// Three lines joined at two merges: part sources feed a right merge's main and branch inlets
// through straight conveyors; its outlet line feeds a left/right merge whose other inlet a third
// source feeds; that merge's outlet runs through a straight conveyor to a sink.
void BuildMergeLineModel(CQoremuDoc& doc);
// A tray conveyor of 10 m fed at its entry by a part source and at its second insert section by
// a side line (a part source -> a straight conveyor of 2 m); its exit runs through a straight
// conveyor into a sink.
void BuildTrayLineModel(CQoremuDoc& doc);
// The tray line with destinations: the entry source makes boxes for area A, the side line's
// source for area B; the tray conveyor's exit conveyor runs into a T section conveyor that sends
// area A to its -Z side and everything else to its +Z side, each side into a sink.
void BuildSectionLineModel(CQoremuDoc& doc);
// A loop of car tracks (a straight track of 6 m, a right curve, a straight track of 6 m, a
// right curve) with two cars and a dispatcher that sends its nearest car itself: a part source
// makes a box for the output section every 25 s and a conveyor brings it to the input section
// on the first straight track; the car takes it there and unloads it at the output section on
// the second straight track, whose conveyor runs into a sink.
void BuildCarTrackModel(CQoremuDoc& doc);
// Two conveyor lines joined by a traverser: a part source makes a box every 20 s bound for the
// output section -> a conveyor of 3 m -> the input section at 2 m on the traverser's track ->
// the traverser carries it to the output section at 8 m -> a conveyor of 3 m -> a sink.
void BuildTraverserLineModel(CQoremuDoc& doc);
// A part source making a box every 15 s -> a conveyor of 3 m -> a turntable (a quarter turn) ->
// a conveyor of 3 m leaving at 90 degrees -> a sink.
void BuildTurnTableLineModel(CQoremuDoc& doc);
// A part source making a box every 90 s bound for the receiving conveyor -> a conveyor of 5 m ->
// a hoist crane (target mode 1) that lifts each box over to -> a conveyor of 5 m -> a sink.
void BuildHoistCraneLineModel(CQoremuDoc& doc);
// A part source making a box every 2 s -> a straight conveyor of 3 m -> a rack of 4 bays and 2
// levels that takes the boxes until its cells are full.
void BuildRackLineModel(CQoremuDoc& doc);
// A part source making a box every 2 s -> a straight conveyor of 3 m -> a stock of three racks of
// 2 bays and 2 levels (added with the add-rack operation) that chooses the cells.
void BuildStockLineModel(CQoremuDoc& doc);
// A part source making a box every 2 s -> a straight conveyor of 3 m -> a stock holding one
// carrousel of 6 bins and one stratum of 2 levels; each box waits on the conveyor while its bin
// turns to the in point.
void BuildCarrouselLineModel(CQoremuDoc& doc);
void BuildMovableStockModel(CQoremuDoc& doc);
// A stock-pallet manager STOCKA1 over the stock RACKS_A1 of area A1, which has two racks
// (banks 1 and 2) of 2 bays and 2 levels, and an instruction-list worker ILM_1 beside them.
// The model lives in memory only: neither the manager nor the worker writes a record yet.
void BuildInstructionJobModel(CQoremuDoc& doc);
// A line of line devices: a part source -> a conveyor whose stopper holds the loads -> a chute
// of five places -> a load turner -> a measuring conveyor on serial port nPortIndex + 1 -> a
// conveyor -> a cage station that stacks and releases -> a conveyor -> a sink.
void BuildLineDevicesModel(CQoremuDoc& doc, int nPortIndex);
// Four conveyors of 2 m into a sink, no source: a carrier of loose goods with cartons of three
// products, a folding container with a carton and a picking cart with two containers stand on
// the first three conveyors.
void BuildCarrierLineModel(CQoremuDoc& doc);
// Branch rules, line signals and power on two lines. Line 1: a part source whose generation
// file gives the destinations A and B in turn -> three conveyors -> sink 1; a sensor (delay 2 s)
// on the middle conveyor; the last conveyor hands on a load for "A", or any load while that
// sensor is ON. Line 2: a part source -> a conveyor -> a flow controller (high 3, low 1) -> two
// conveyors, the zone ending where the last takes a load -> sink 2. A power controller holds
// both lines' first conveyors on channel 1.
void BuildBranchRulesModel(CQoremuDoc& doc);
// Two branching lines: a part source feeds a decision point splitting 1:1 at random whose two
// outlets run to two sinks; two more sources feed the main and the branch inlet of a cross
// conveyor whose outlets run to two further sinks.
void BuildBranchLineModel(CQoremuDoc& doc);
// A compact sorter: a part source whose boxes name the first and the fourth of six outlets in
// turn (the fifth box names none) -> a straight conveyor -> the conveyor-fed inlet of a closed
// loop of two straight sections and two half-circle curves carrying trays; the outlets stand
// along the far straight section, each with a cage station behind it.
void BuildCompactSorterModel(CQoremuDoc& doc);
// Pallets built up and broken down: a pallet source making an empty pallet every 30 s -> a
// straight conveyor -> a palletizing section conveyor whose marker a part source feeds boxes
// through a conveyor; a built pallet of five boxes leaves by the section's -Z exit -> a conveyor
// -> a depalletizing section whose marker hands every box over a conveyor to a box sink; the
// empty pallet leaves by its -Z exit -> a conveyor -> a pallet sink. Both sections choose the
// -Z exit by bit 16 of their rule sets, without evaluating rules.
void BuildPalDepalLineModel(CQoremuDoc& doc);
// The truck berth line: a pallet source, an empty pallet every 40 s -> a way-in conveyor -> a
// plain staging berth (number 0) -> a palletizing truck berth (number 1, bar code of the
// pallets, five boxes from a part source, one every 10 s, through a conveyor to its marker) -> a
// way-out conveyor
// -> a pallet sink. A berth controller holds the truck berth in its first list and the staging
// berth in its second (empty pallets go there with the destination "STAGING"); the staging berth
// takes pallets with that destination, the truck berth pallets with its bar code.
void BuildTruckBerthLineModel(CQoremuDoc& doc);
// The robot cell: a part source, a box every 10 s -> a conveyor of 3 m -> a robot with a pick
// queue, which picks each box at the conveyor's end and sets it down turned by 90 degrees -> a
// conveyor of 2 m -> a sink.
void BuildRobotCellModel(CQoremuDoc& doc);
// The same cell with a robot of another class and name prefix in its place.
void BuildRobotCellModelWith(CQoremuDoc& doc, const std::string& strClass,
                             const std::string& strPrefix);
// The carrying figure's line: a part source, a box every 10 s -> a conveyor of 3 m -> a carrying
// figure with a course of 3 m and a cycle of 8 s -> a conveyor of 2 m -> a sink.
void BuildCarryingFigureModel(CQoremuDoc& doc);
// The scripted figure's line: a part source, a box every 10 s, and a conveyor of 3 m -> a sink,
// not connected; a script-driven figure named by the script file strScript carries the boxes
// from the source to the conveyor as its script says.
void BuildScriptedFigureModel(CQoremuDoc& doc, const std::string& strScript);
// The self-directed figure's line: a part source, a box every 20 s -> a figure without a script,
// which walks to the source when asked for room, takes the box and carries it to its next
// element -> a conveyor of 3 m -> a sink.
void BuildSelfDirectedFigureModel(CQoremuDoc& doc);
// The serial robot's cell: part source -> conveyor -> serial robot -> pallet. The robot talks
// to its controller on the port table's row nPortIndex + 1 in link mode 0; link mode 1 never opens
// the port (the robot then places plainly).
void BuildSerialRobotCellModel(CQoremuDoc& doc, int nPortIndex, int nLinkMode);
// A storage-system crane with flow racks (2 x 10 x 5 cells, levels 1 to 4 of chutes): two part
// sources, a box every 60 s each, feed a conveyor of 3 m and an input section carried by the
// crane in front of each rack side. The boxes of one source carry the bar code of the chute of
// bank 1, bay 2, level 1 and go into it until it is full; the others go to the pallet cells.
void BuildStorageSystemModel(CQoremuDoc& doc);
// Three lines of order- and batch-driven sources, each -> a straight conveyor of 4 m -> a sink:
// a pallet source making a pallet with three load boxes every 10 s; a folding-container source
// in batch mode with four batch triples (B1..B4, R1..R4, S1..S4), one container every 5 s; a
// source of pallets of loose goods making a pallet every 10 s.
void BuildOrderSourcesModel(CQoremuDoc& doc);
// A stacker crane line: a part source making a box every 60 s -> a straight conveyor of 3 m ->
// an input section carried by a crane with a lifting fork (2 x 10 x 5 cells, storing rule 0).
// Each box queues a storing job; the crane fetches it at the section and stores it in the cell
// its rule chooses.
void BuildCraneLineModel(CQoremuDoc& doc);
// The palletizing and depalletizing stations: a pallet source making an empty pallet every 60 s
// -> a conveyor -> a palletizing station (five loads a pallet) whose input section a part source
// feeds with a box every 12 s over a conveyor; the full pallet runs over a conveyor to a
// depalletizing station (all children off) whose output section sends each box over a conveyor
// to a part store; the emptied pallet runs on over a conveyor to a sink. The builder can be
// called again on the same document for another copy of the line, shifted by fOffsetY.
void BuildPalletizingLineModel(CQoremuDoc& doc, float fOffsetY = 0.0f);
// A two-carriage crane with double-deep racks (4 x 10 x 5 cells, lifting fork): a part source
// making two boxes, one every 60 s -> a conveyor of 3 m -> an input section carried by the crane.
// A pallet stands in cell (1, 5, 2); two storing jobs wait in the crane's queue: into (3, 5, 2)
// behind that pallet, which moves to an escape cell and back around the job, and into (2, 3, 1).
void BuildTwoCarriageCraneModel(CQoremuDoc& doc);
// The two-carriage crane (double-deep racks, lifting fork) fed by an in/out section of its own:
// a part source making three boxes, one every 60 s -> a conveyor of 3 m -> the input section
// (plain, capacity 1), whose storing requests the crane runs, each box into a free cell.
void BuildTwoCarriageCraneSectionModel(CQoremuDoc& doc);
// A stacker crane with two in/out sections of its own: a part source making five boxes, one
// every 60 s -> a conveyor of 3 m -> the input section (plain, capacity 1) -> the crane stores
// each box; retrievals sent to the crane bring boxes to the output section -> a conveyor of 3 m
// -> a sink.
void BuildIOSectionCraneLineModel(CQoremuDoc& doc);
// Floor stations of a floor-station elevator (floors at 0 and 3 m): a part source making six
// boxes bound for "F2", one every 30 s -> a conveyor -> the simple in/out section on floor 1 ->
// the elevator -> the section on floor 2 -> a conveyor on floor 2 -> a sink.
void BuildFloorStationLineModel(CQoremuDoc& doc);
// A request-queue transfer car with two in/out sections of its own beside its track: a part
// source making six boxes bound for the output section, one every 30 s -> a conveyor -> the
// input section at x = 2 -> the car -> the output section at x = 8 -> a conveyor -> a sink.
void BuildTransferCarSectionLineModel(CQoremuDoc& doc);
// A double-carriage crane with a double fork and double-deep racks (4 x 10 x 5 cells, no fork
// strokes): a part source making two boxes, one every 30 s -> a conveyor of 3 m -> an input
// section carried by the crane. One pair storing job waits in the crane's queue: both boxes into
// the side-by-side cells (1, 6, 3) and (1, 5, 3), taken up and put away by both carriages at once.
// A pallet stands in (1, 2, 1) and cell (2, 9, 5) is marked as an escape cell.
void BuildDoubleCarriageCraneModel(CQoremuDoc& doc);
// The storage-system double-carriage crane (2 x 12 x 5 cells, lifting fork) with flow racks of
// chutes on its lowest level: a part source making one box named for the chute of bank 1, bay 2,
// level 1 -> a conveyor of 3 m -> an input section carried by the crane. A storing job waits in
// the crane's queue; the box ends in that chute.
void BuildStorageSystemDoubleCarriageModel(CQoremuDoc& doc);
// A linear track system of 6 levels (3 spans of 4 cells, two rack rows) with a shuttle on every
// level and, when strSectionClass names a registered element class, a section of that class as
// the shipping point of every level (point 1, bank 2, near end). Pallets stand in the racks, put
// there with the system's rack commands: bay 5 of every level in both rows and bay 6 of levels 1
// to 3 in row 2 (bank 2 is the fuller rack). AutoMode ships from the start, one pallet every
// 20 s.
void BuildLinearTrackSystemModel(CQoremuDoc& doc, const std::string& strSectionClass);

// A line over two floors (0 and 3 m): a part source making a box every 20 s -> a conveyor ->
// the input section on floor 1 of a sectioned elevator that returns to its input level when idle
// -> the elevator -> its output section on floor 2 -> a conveyor on floor 2 -> a sink.
void BuildElevatorLineModel(CQoremuDoc& doc);
// A lifter on floor 1 of a building of four floors (0, 3, 6, 9 m) with its IO points, the second
// mark of floor 2 turned once.
void BuildLifterModel(CQoremuDoc& doc);
// Loads routed by an intelligent point: a part source (a box every 2 s) -> a conveyor of 3 m ->
// an intelligent point whose one rule sends the loads in strict turn ("CYCLIC_STRICT") to its
// three next elements and counts them in its Counter1 -> three conveyors of 3 m -> three sinks.
void BuildIntelligentPointModel(CQoremuDoc& doc);
// Amounts in a network of intelligent devices. Line 1: a part source (a box every 2 s) -> a
// conveyor of 3 m -> a flow device (capacity 2/s) -> a divider -> two flow devices of capacity
// 1/s and 3/s -> one flow device that consumes what it gets (a sink). Line 2 (4 m aside): a part
// source of "P1" boxes -> a conveyor -> a flow device that packs every 2 pieces into a folding
// container of cartons ("Convert_out" 2) -> a conveyor of 3 m -> a sink.
void BuildIntelligentDevicesModel(CQoremuDoc& doc);
// A stock of two spans with an intelligent cart rack added by the stock's command: six positions
// of three shelves, filled with a pallet on every shelf place at each run reset.
void BuildIntelligentCartRackModel(CQoremuDoc& doc);
// Loads routed by rules: a part source whose generation file makes a "BOX" load every third
// time and a "CASE" load otherwise -> a conveyor of 3 m -> a batch device whose event rules send
// "BOX" loads (a bar code pattern) to its first next device and every other load in turn to its
// second and third -> three conveyors of 3 m -> three sinks. A state rule raises Flag1 of the
// device once its TimerCounter1, started by a start-of-run rule, has counted 60 s. A schedule
// manager's row opens a window of the device from minute 5 to minute 10 of the run, and a state
// rule raises Flag2 while the window is open; the manager also hands its rows to a batch
// operator holding one batch record.
void BuildBatchDevicesModel(CQoremuDoc& doc);
// A part source (a box every 2 s) -> a conveyor of 3 m -> a temporary placement station of
// 3 x 6 m that gives every box its own name as barcode and raises a kind-0 job request for it
// to its first job-request target -> a slow conveyor of 3 m (0.2 m/s) -> a sink.
void BuildKariokiLineModel(CQoremuDoc& doc);
// Lane storage. A part source (a box every 2 s) -> a conveyor of 3 m -> a stock of flow racks
// (slot mode 1) with two flow racks of 2 bays and 2 levels, lanes of 3 slots: the boxes enter
// the lanes at their backs and move forward, lanes filling from the front one after another.
void BuildFlowRackLineModel(CQoremuDoc& doc);
// A pallet source (an empty pallet every 10 s) -> a conveyor of 3 m -> a pallet stacking device
// stacking two pallets (mode 0) -> a conveyor of 3 m -> a sink: each stack leaves as the lower
// pallet carrying the upper one.
void BuildStackingLineModel(CQoremuDoc& doc);
// A stacking stock (minimum 2 units per bay, automatic replenishment that deletes the emptied
// pallet after 2 s) with two virtual racks of 3 lanes holding pallets of loose goods of product
// "P". Rack 1: lane 1 holds 10, 10 and 1 units (low), lane 2 a single pallet of 1 unit (never
// restacked), lane 3 10 and 5. Rack 2: lane 1 holds 8, 8, 8 and 0 units (low), lanes 2 and 3 are
// empty. Run, each low lane's last pallet moves its goods onto the pallet before it and goes.
void BuildStackingStockModel(CQoremuDoc& doc);

// Recording and replaying a line's loads. The recording line: a from-file part source (a box
// every 2 s, each with the next barcode of strBarcodeFile) -> a conveyor of 3 m -> a work
// recorder -> a conveyor of 3 m -> a sink. The replay line: a work recorder -> a conveyor of
// 3 m -> a sink. Both recorders are built off; the user (or a test) sets them recording or
// replaying once the model has its file.
void BuildRecordingLineModel(CQoremuDoc& doc, const std::string& strBarcodeFile);
void BuildReplayLineModel(CQoremuDoc& doc);
// A part source (a box of 0.6 x 0.4 x 0.3 m every 10 s) -> a conveyor of 3 m -> a drawing
// translater holding a drawing of a 300 x 200 x 100 outline and the part sizes 0.3 x 0.2 x 0.25
// -> a conveyor of 3 m -> a sink. Every box leaves the translater in the drawing's shape.
void BuildDXFTranslaterLineModel(CQoremuDoc& doc);
// Workers of the forms 0 (simple figure), 1 (forklift), 7 (three-way forklift), 20 (the man) and
// 100 (the first textured forklift) side by side, 2 m apart, each at home where it stands; the
// three-way forklift holds a pallet.
void BuildWorkersModel(CQoremuDoc& doc);
// A worker (the simple figure, 1 m/s, at home at the origin of floor 1) between two floors 3 m
// apart: a straight conveyor on floor 1 at (6, 0), a straight stairway at (0, 6) from floor 1 to
// floor 2 and a straight conveyor on floor 2 at (6, 8). Its rounds are handed to it as lines.
void BuildWorkerRoundsModel(CQoremuDoc& doc);

// The initial inventory: a stock of two racks named RACKS_A1 (area key "A1", banks 1-2, bays
// 1-2, levels 1-2), a crane of job area "B1" (banks 1-2) and a temporary placement station of
// work area "C1", all linked under ControlConnect1 to the stock pallet manager STOCK_PALLET_MGR
// in that order. The devices hold nothing until the manager is given a data file.
void BuildInventoryModel(CQoremuDoc& doc);
// The same model with its stock in place, as the manager loads it from a data file: four pallets
// of loose goods in the stock, a pallet of cartons on each crane rack side and one at the
// station.
void BuildStockedInventoryModel(CQoremuDoc& doc);
// The data-file text (UTF-8) BuildStockedInventoryModel loads.
const char* StockedInventoryText();

// Sources filled from outside, each line -> a straight conveyor of 4 m -> a sink: a special
// part source with a receiving truck it shows while cartons wait; a communicating special part
// source whose measuring device is on serial port nPortIndex + 1; a folding-container source in
// batch mode (containers C1..C3, one every 5 s) -> a conveyor of 2 m -> a loading device that
// fills them -> a conveyor of 4 m -> a sink; a stock product source holding three boxes (10, 10
// and 5 pieces) of batch 1. Truck files, device records and batch files come from outside the
// model.
void BuildSpecialSourcesModel(CQoremuDoc& doc, int nPortIndex);

// Cage stations. A pallet source (a cage every 40 s) -> a conveyor of 3 m -> a filling cage
// station (DePalletCount 5) whose input section takes the boxes of a part source (a box every
// 3 s) over a conveyor of 2 m -> a conveyor of 3 m -> an emptying cage station whose output
// section hands the five boxes to a conveyor of 2 m and a sink -> a conveyor of 3 m -> a sink
// for the empty cages.
void BuildCageStationsModel(CQoremuDoc& doc);
// A part source (three boxes of 0.4 m, one every 2 s) -> a conveyor of 3 m whose end a forklift
// serves: it takes each box and stores it into the next free cell of a rack stock of 1 bank x 4
// bays x 2 levels standing away from the origin, waits, then takes the stored boxes out one by
// one and puts them onto a second conveyor of 3 m -> a sink. The forklift's commands are part
// of the model; it reads no command file.
void BuildForkliftStockModel(CQoremuDoc& doc);
// The shuttle storage system: per served bank a part source (nLoadsPerBank boxes of 0.3 m, one
// every 2 s; 0 for no limit) -> a conveyor of 3 m -> the input section of the bank's buffer
// lift, which carries batches of five to the empty transfer car of a level; the car hands them
// to the level's shuttle, which stores them in random cells of a rack of 10 bays. The rack plans
// a retrieval every 50 s; the shuttle brings the five loads to its output section -> a conveyor
// of 2 m -> a sink (one per shuttle).
void BuildShuttleStorageModel(CQoremuDoc& doc, int nBanks = 1, int nLevels = 2,
                              int nLoadsPerBank = 10);
// Passing gates: three part sources (boxes of 0.4 m every 2 s, red, green and blue) each feed a
// conveyor of 3 m that ends in a passing terminal of one switch; the terminals hand on to a
// shared conveyor of 6 m; a barcode converter behind it gives the boxes of the sources'
// barcodes 4901, 4902 and 4903 the destinations A-01, B-02 and C-03 on their way into a sink.
// The switch is always active, moves on after two passes of
// the open terminal and opens the next one 1 s after the last pass. A position mover turns an
// unconnected conveyor of 1 m at 5.5 degrees per second, and a timer counter linked to the mover
// counts 10 per second.
void BuildPassingGatesModel(CQoremuDoc& doc);
// The customer's batch-picking line: a master batch controller hands the batches of its schedule
// to two area batch controllers (areas 1 and 2), each with a picking controller 2, the second
// also with a shipping controller 2 and its stock controller; the family's other controllers, a
// worker, a one-way barrier, a stock, a movable stock of three sides and a pallet holding a
// dummy box and a dummy pallet stand beside them; a customer part source (a pallet every 5 s)
// feeds a conveyor of 6 m into a sink. The family's data files are list.txt, held.txt and
// data.txt in strDataFolder (none for an empty folder).
void BuildTobrelLineModel(CQoremuDoc& doc, const std::string& strDataFolder);

// A generated crane aisle: the default layout of the aisle command (one crane of 10 bays and
// 5 levels, its output and input stations and one closed conveyor loop at 0.5 m) at the origin,
// and a part source making one box, 30 s after the start, that feeds the loop's first merge.
void BuildCraneAisleModel(CQoremuDoc& doc);

// A job manager JM_1 at (0, -4) with three instruction-list workers beside it (1 m/s, each at
// home where it stands) and the command list 1 "GOTO,@@JobRequestDeviceName", "WAIT,2",
// "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName"; a part source making a box
// every 4 s -> a straight conveyor of 4 m that asks the manager for a job for every box it
// receives (JobRequestConnect1) -> a sink.
void BuildJobManagerLineModel(CQoremuDoc& doc);

// Pick-up and delivery by workers: a part source (a box every 4 s) -> conveyor CONVEYOR_A of 4 m,
// which asks the job manager JM_1 for a job for every box it receives and passes boxes on only
// to a worker; conveyor CONVEYOR_B of 4 m, 4 m beside it -> a sink. JM_1's two workers take the
// list "PICKUP,@@JobRequestDeviceName", "DELIVER,CONVEYOR_B", "RETURN_HOME_POS",
// "REPORT_RETURN_HOME_POS,@@ThisDeviceName".
void BuildPickupDeliveryModel(CQoremuDoc& doc);

// Workers storing into and picking from a stock: a part source (a box every 4 s, 8 boxes) ->
// conveyor CONVEYOR_IN; conveyor CONVEYOR_OUT 6 m beside it -> a sink; the stock STOCK01 at
// (14, 2) of two racks (banks 1 and 2, 2 bays, 2 levels; an empty cell gets a pallet for the box
// put in). The stock's storage requests (one per empty cell, JobRequestConnect1) go to JM_STORE,
// whose two workers take "PICKUP,CONVEYOR_IN", "DELIVER_LOCATION,@@JobRequestDeviceName,
// @@Location"; its retrieval requests (JobRequestConnect3) go to JM_RETRIEVE, whose two workers
// take "PICKUP_LOCATION,@@JobRequestDeviceName,@@Location", "DELIVER,CONVEYOR_OUT"; both lists
// end with "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName".
void BuildStockWorkersModel(CQoremuDoc& doc);

// Order lines picked from a stock and routed by the model's database: the order file ORDER1 (a
// picking section for JM_ORDER, order list L1) of five lines, P1 x 3, P2 x 5, P3 x 2, P4 x 4 and
// P5 x 6, each from its own cell of the stock STOCK01 at (14, 2) (two racks of 2 bays and 2
// levels; cells 01-01-01, 01-02-01, 01-01-02, 01-02-02 and 02-01-01 hold a pallet of loose goods
// with a carton of 20 pieces of the line's product); conveyors CONVEYOR_1 at (0, 4) and
// CONVEYOR_2 at (0, 8), each into a sink. The model uses the database file strDatabasePath,
// whose table ROUTES(product, conveyor) names each product's conveyor. One job of JM_ORDER's
// worker reads the open lines (GET_XML_DATA) and for each one picks its quantity from its cell
// (PICKUP_LOCATION), marks it picked (SET_XML_STATUS), asks the database for its conveyor
// (QUERY_DB) and delivers the carton there.
void BuildOrderPickingModel(CQoremuDoc& doc, const std::string& strDatabasePath);
// Puts the order-picking model's five pallets into STOCK01's cells, as the model is built; a run
// reset empties the cells, so a run fills them again after its reset.
void StockOrderPickingCells(CQoremuDoc& doc);
// The pieces of each product the cartons in STOCK01's cells hold, of the order-picking and
// picking models' stock (a loose-goods pallet keeps its cartons in its second list).
std::map<std::string, int> CountLineStockPieces(CQoremuDoc& doc);
// A worker picks by product code: one box on CONVEYOR_REQUEST asks JM_PICK for its job; the
// worker walks to STOCK01, whose cell 01-01-01 holds the pallet of loose goods PAL_P with 40
// pieces of P, picks 25 into a picking cart (CART1) the manager makes for it, packed into cases
// C1S1 to C1S3 of 8 (made by CASE_SOURCE) and the loose piece C1B1, and hands them one by one
// (DELIVER_CHILD) to CONVEYOR_OUT and its sink.
void BuildCasePickingModel(CQoremuDoc& doc);

// Cartons delivered in units of loose pieces: the stock STOCK01 at (14, 2) (one rack, 2 bays, 2
// levels) holds cartons of product P of 10, 10 and 3 pieces (bar codes C11, C21, C12) in cells
// 01-01-01, 01-02-01 and 01-01-02; its retrieval requests (JobRequestConnect3) go to JM_LOOSE,
// whose worker takes "PICKUP_LOCATION,@@JobRequestDeviceName,@@Location",
// "DELIVER_BARA,CONVEYOR_OUT,4", "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,@@ThisDeviceName";
// conveyor CONVEYOR_OUT at (0, 6) runs into a sink.
void BuildLooseDeliveryModel(CQoremuDoc& doc);

// Picking jobs of a picking-and-replenishment manager: the stock STOCK01 at (14, 2) as in the
// order-picking model, its cells 01-01-01, 01-02-01 and 02-01-01 each holding a pallet of loose
// goods with a carton of 20 pieces of P1, P2 and P3; conveyor CONVEYOR_1 at (0, 4) into a sink.
// The manager JM_PICK (one worker) builds each job from its sub-command sections: per record
// of the job key, the record's cell and pieces (columns 3 and 9) go into worker variables, the
// pieces are picked from the cell (PICKUP_LOCATION) and the carton is delivered to CONVEYOR_1;
// then home. The picking router PICKING_ROUTER hands its batches' units to JM_AREA1 (area 01)
// and JM_AREA2 (area 02), which have no workers; CART_1 and CART_2 are picking carts for it.
void BuildPickingHojyuuModel(CQoremuDoc& doc);
// Fills the three cells of the picking model (a run reset empties them).
void StockPickingHojyuuCells(CQoremuDoc& doc);

// The job manager line with a job-request router JR_1 (round robin) between the conveyor and two
// job managers JM_A at (-3, -4) and JM_B at (3, -4), each with one worker and the same command
// list 1: the conveyor's requests reach the managers in turn.
void BuildJobRouterLineModel(CQoremuDoc& doc);
// An order scheduler SCHED_1 hands order files to the task master TM_1 (direct batch mode, one
// worker, one job per order list); each job sends the worker to the list's destination, the
// conveyor CV_OUT that runs into a sink, and back.
void BuildTaskMasterLineModel(CQoremuDoc& doc);

// Model files: the document's archive writer and reader (".emu" with its version header).
// Paths inside the model are written relative to the file it goes to; by default that is the
// program's own model beside the program (the place of the built-in model).
// Shipping control: a crane (2 x 10 x 5 cells) holding six pallets, three in each rack, and a
// shipping controller that sends it the lines of a generation file it writes as
// strFolder/Generation.dat, one retrieval every 2 min from 1 min after the start, to the
// crane's output section -> a conveyor -> a sink. Beside it a shooter line: two part sources
// (cartons "C1" and "C2", one every 20 s and 30 s, ten and seven) -> a merge -> the shooter -> two
// decision points numbered by the shooter (33764) -> each branch to its chute's sink; what passes
// both goes to a third sink. The sorter order file strFolder/ShooterOrders.xml (ID "ORDER1")
// sends C1 to chute 1 and C2 to chute 2 once it is handed to the shooter.
void BuildShippingModel(CQoremuDoc& doc, const std::string& strFolder);

// The distribution centre, families joined as an installation joins them. Receiving: a pallet
// line (the pal/depal line's) brings a pallet of five boxes every 30 min and breaks it down; the
// boxes meet the returns line (a box every 2 min for each of the six outlets of the sorter in
// turn) at a merge. A decision point sends boxes for a sorter outlet up to the compact
// sorter (cage stations of 200 places) and the rest into the first storage aisle. A storage
// aisle: an inspection conveyor, whose boxes the four workers of JM_INSPECT go to look at, into
// the input section of a stacker crane. The crane holds 40 pallets (bar code DC_TRUCK); a
// shipping controller retrieves one every 10 min from 5 min on (its generation file
// strFolder/Shipping.dat) to the output section -> a conveyor -> a loading check, whose pallets
// the four workers of JM_LOAD go to look at -> the truck berth line (staging berth and a truck
// berth loading five boxes of its packing line on each pallet) -> the shipping sink. Two more
// aisles alike, north and south of the first (JM_INSPECT_2, JM_LOAD_2, DC_TRUCK_2,
// Shipping2.dat; the same with 3), each fed by a receiving lane of its own (a pallet line of
// five boxes every 30 min onto its receiving conveyor). Picking: one order request (a single box
// on a request conveyor) sends the worker of JM_ORDER through the open lines of the order file
// ORDER1 (as in the order-picking model), picking each line's quantity by product code from its
// cell of STOCK01 and bringing it to the receiving conveyor, on to storage; three more pick
// stations east of it (STOCK02 to STOCK04, ORDER2 to ORDER4 of products P6 to P20, the pickers
// JM_ORDER_2 to JM_ORDER_4, their requests at 15, 30 and 45 min) bring theirs to the southern
// aisle's receiving lane. Dispatch: a store carton every 90 s (300, bar codes SC1.. from their
// generation file) -> the shooter line of the shipping model with eight chutes into the sinks
// CHUTE_1 to CHUTE_8 and the rest into NO_CHUTE; the order scheduler SCHED_SORTER holds the
// sorter orders SORTER1 (orders\sorter1.xml, one chute per bar code, every twentieth carton for
// none) due at the start and hands them to the shooter. Every sink keeps what it takes.
void BuildDistributionCentreModel(CQoremuDoc& doc, const std::string& strFolder);
// The worker-driven warehouse on two floors (0 and 3 m). Goods in over the lifter: a box every
// 60 s -> the receiving line LIFT_FEED, whose requests the job-request router JR_LIFT hands in
// turn to JM_LIFT_A and JM_LIFT_B (two workers each): a worker puts the box on the lifter
// LIFTER_1 and sends it up; on the upper floor the lifter asks JM_FLOOR2 (two workers), whose
// worker takes the box off, sends the lifter down and brings the box to LIFT_UP. Goods in over
// the stairway: a box every 90 s -> an intelligent flow device -> STAIR_FEED, whose boxes the
// four workers of JM_STAIR carry up STAIRWAY_1 to STAIR_UP. Both upper lines meet at a merge;
// the trunk behind it ends in the intelligent point DISTRIBUTION, which sends the boxes in
// strict turn into three lanes of conveyors, each into a sink. The batch line: a carrier every
// 120 s (named by the generation file) -> the loading device LOADER, whose 80 batches of four
// carriers (files strFolder/E001990101.csv ...) fill each carrier with two cartons of pieces
// and, once a batch's carriers passed, have BATCH_OPERATOR start it and LOADER the next -> the
// batch device SHIP_RULES, which sends the carriers in turn into three shipping lanes, its
// schedule manager opening a window of 8 min per batch. Rounds: ROUND_SCHEDULER hands the task
// master TM_ROUNDS (five workers) a round every 30 min, each list to a checkpoint at the end of a
// ground-floor line (six of them). Picking on the ground floor: an order box every 7.5 min (48) on
// PICK_REQUEST, whose requests the picking router PICKING_ROUTER hands to the picking manager
// JM_PICK (four workers); it takes the next job key of its picking list strFolder/E001F1P1T1.csv,
// and its worker picks each line's pieces from its cell of PICK_STOCK onto PACK_PALLET, held by
// the sink PACKING. Each of the four cells holds one lot (LOT-A1 to LOT-A4) of the pieces the
// list takes of it (A1 from all orders, A4 the first 40, A2 the first 16, A3 the first 8); A1's
// cell is a pick face that holds at first what the first 12 orders take, and the pick that leaves 3
// pieces or fewer on it asks JM_PICK for a replenishment, whose picker brings the rest of the lot
// (and 4 pieces more) from the same address of RESERVE_STOCK onto the face's pallet. The slip
// manager SLIPS counts the pieces put on the pallet against the lot's slip, and a completed slip
// sends the worker of JM_REPLENISH to take the lot's pallet from its cell to PALLET_RETURN. A
// second goods-in pair feeds a second trunk the same way: LIFTER_2 (JR_LIFT_2, JM_LIFT_C and
// JM_LIFT_D below, JM_FLOOR2_B above) and STAIRWAY_2 (JM_STAIR_2) meet at its merge, and the
// batch device DISTRIBUTION_2 sends the boxes in turn into nine lanes. Every sink keeps what it
// takes.
void BuildTwoFloorWarehouseModel(CQoremuDoc& doc, const std::string& strFolder);

// The production and palletizing line, families joined as a production hall joins them. Four
// production cells, each: parts from the cell's generation file (written as
// strFolder/Parts_<product>.dat; bar code the product, every tenth part destined REJECT) -> a
// robot onto a check conveyor -> a decision point whose branch rule sends rejects to the cell's
// reject sink -> a turntable onto the box line of a palletizing station, which puts the cell's
// count of boxes (PRD_A 6, PRD_B 8, PRD_C 5, PRD_D 4) on each empty pallet of its pallet source.
// A traverser gathers the pallets of cells A to C. Those of A and B (bound for its first output)
// go to a car loop, where the car dispatcher sends each to the next of three docks (group SHIP);
// each dock asks JM_LOAD's two workers to carry its pallet to the dispatch conveyor and the
// shipping sink. Those of C (its second output) go into a linear track system built by its
// commands (a shuttle on each level, a reserver behind each point): the storing reserver lifts
// each to the level the system gives it a cell on, and from 30 min on the system ships one every
// 5 min through the shipping reserver to its outbound conveyor and sink. Those of D go up an
// elevator to the mezzanine (floor 2, 4 m) into a lane storage of flow racks. Every sink keeps
// what it takes.
// A second row of four cells (PRD_E to PRD_H) has no reject sinks: the three workers of
// JM_REJECT carry its rejects to the scrap conveyor, and each cell's worker (JM_PALLET_PRD_E ...)
// brings its empty pallets from the store along the back wall. A second traverser sends the
// pallets of E and F to a second car loop, whose docks JM_LOAD_B's three workers empty, and those
// of G and H into a lane storage on the ground floor.
void BuildProductionLineModel(CQoremuDoc& doc, const std::string& strFolder);

std::string GetBuiltInModelPath();
std::vector<std::uint8_t> WriteModelBytes(CQoremuDoc& doc, const std::string& strFilePath = {});
// The bytes of a model file made by a generator: written, read back and written again, so that
// they are exactly what the program writes after opening them. Throws CModelBuildError.
std::vector<std::uint8_t> MakeModelBytes(CQoremuDoc& doc);
void WriteModelFile(const std::vector<std::uint8_t>& bytes, const std::string& strPath);
// Reads a model into an empty document; false with a message in *pError when it is refused.
bool ReadModelBytes(CQoremuDoc& doc, const std::vector<std::uint8_t>& bytes,
                    std::string* pError = nullptr);

// The chute sorter line. Eight cartons (products A and B in turn) on a feed line of 1 m
// conveyors -> a sorter controller holding the plan of entry code E1A2P1T1 (written into the
// plan folder and offered with LoadBatchFile) -> a decision point that sends destination 05 to
// its branch -> two chutes of 2 m ending in auto-drop terminals (chutes 05 and 06), each with a
// pack station. Each chute fills two boxes of two cartons. A container line per station (a
// container source, one every 20 s -> a conveyor of 3 m) brings it its empty containers; a
// packed container is asked away from the job manager JM_PACK, whose two workers take
// "PICKUP,@@JobRequestDeviceName", "DELIVER,CONTAINER_OUT", "RETURN_HOME_POS",
// "REPORT_RETURN_HOME_POS,@@ThisDeviceName": CONTAINER_OUT (4 m) runs into a sink that keeps
// every container.
void BuildChuteSorterModelWithPlan(CQoremuDoc& doc, const std::string& strPlanFolder);
// The same with its plan written into a temporary folder, removed again once it is read.
void BuildChuteSorterModel(CQoremuDoc& doc);
// Writes the plan files of the chute sorter line into the folder; answers the entry-code path.
std::string WriteChuteSorterPlan(const std::string& strFolder);

// The linked installation, a hall that outside systems drive over their links. Two receiving
// doors, part sources of boxes (door 1 a box every 40 s, bar codes LA1.., door 2 one every 60 s,
// LB1..; destinations A to G, a third of them C, from the generation files strFolder/Door1.dat
// and Door2.dat), meet at a merge; the boxes pass the measuring conveyor DIMLO, which measures
// each one for the host on serial port nPortIndex + 1 once the host has said it is ready, to a
// decision point: destination C goes up its branch into the merge of line B, the rest on through
// the shipping hall, where a decision point for each of D, E, F and G sends its boxes up a
// branch (BRANCH_D ..) to a pick-up conveyor of its own (PICK_UP_D ..), and what is left (A and
// B) on to the pick-up conveyor PICK_UP, whose boxes the three workers of JM_ROUTE take; the
// four workers of JM_ROUTE_DE take those of PICK_UP_D and PICK_UP_E, the four of JM_ROUTE_FG
// those of PICK_UP_F and PICK_UP_G. For each load a worker asks the model's database
// strFolder/Linked.db for the conveyor of the load's destination (table ROUTES(destination,
// conveyor)), brings it there, writes that conveyor into the load's row of the table
// LOADS(barcode, conveyor) and reports the shipment (REPORT_SHIP_DONE), which the planning system
// hears of through the command server's messages when a simulation definition asks for shipment
// reports. A report counts pieces: only the four cartons of 25 pieces (bar codes RC1 to RC4,
// destinations A and B in turn) that stand on the returns lane RETURNS_1 to RETURNS_4 when the
// shift starts add to it; the lane's last conveyor RETURNS_5 asks JM_ROUTE's workers for each
// carton that comes onto it. Line A (OUT_A_1 to OUT_A_4), line B (OUT_B_1, the merge, OUT_B_2 to
// OUT_B_4) and the outlets of D to G (OUT_D_1 to OUT_D_23 ..) each end in a sink that keeps what
// it takes. The database's tables are the outside system's: the model only names the file.
void BuildLinkedInstallationModel(CQoremuDoc& doc, const std::string& strFolder, int nPortIndex);
