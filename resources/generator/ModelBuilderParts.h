#pragma once

#include <string>
#include <vector>

class CBatchDeviceExpr;
class CBatchDeviceExprTerm;
class CGLAGVcontroller;
class CGLBatchDevice;
class CGLCarTrackBase;
class CGLElement;
class CGLIntelligentPoint;
class CGLOrderScheduler;
class CGLStock;
class CGLTaskMaster;
class CModelBuilder;
class CQoremuDoc;

// Little steps the model builders share.

// A model made during the build names the device library beside the program, not inside the
// build folder: the program then carries the same model wherever it was built.
void NameLibraryRelative(CQoremuDoc& doc);
// Names an element as the model's instructions and drawings name it; an element that was not
// made, or a name or number taken already, stops the build.
void NameElement(CGLElement* pElement, const std::string& strName);
// Reads a part source's generation file made of the lines, as the source's file command does:
// the table is then part of the model. The file lives in a folder of its own while it is read.
void ReadGenerationFile(CGLElement* pSource, const std::vector<std::string>& lines);
// A term of a batch device rule comparing (or, as an action, setting) a value of pElement with
// a literal.
CBatchDeviceExprTerm* NewBatchTerm(CGLElement* pElement, const std::string& strValue,
                                   const std::string& strItem, const std::string& strType,
                                   const std::string& strOperator, const std::string& strLiteral);
// A new rule appended to the device's rules: an event rule on "ArrivedBox", or a state rule.
CBatchDeviceExpr* NewBatchRule(CGLBatchDevice* pDevice, const std::string& strName, bool bEvent);
// A stock of 10 x 6 m at (x, y), named strName unless that is empty, for racks of 2 bays and 2
// levels, of which it holds nRacks added with the add-rack operation (banks 1 .. nRacks).
CGLStock* AddStockOfRacks(CModelBuilder& b, float x, float y, int nRacks,
                          const std::string& strName = {});
// An event rule strName of the device that sends every box arriving, or with a bar-code pattern
// only the boxes whose bar code it matches, to the next of its devices in strict turn.
CBatchDeviceExpr* NewInTurnBatchRule(CGLBatchDevice* pDevice, const std::string& strName,
                                     const std::string& strBarCodePattern = {});
// A task master strName at (x, y) in direct batch mode whose command list 1 is commands, with
// nWorkers workers 2 m in front of it (AddWorkers), and the order scheduler strScheduler at
// (xScheduler, y) that hands it its orders.
struct SScheduledTaskMaster
{
    CGLTaskMaster* pMaster = nullptr;
    CGLOrderScheduler* pScheduler = nullptr;
};
SScheduledTaskMaster AddScheduledTaskMaster(CModelBuilder& b, const std::string& strName, float x,
                                            float y, const std::vector<std::string>& commands,
                                            int nWorkers, const std::string& strScheduler,
                                            float xScheduler);
// An elevator at (x, y) that returns to its input level when idle (up 0.5 m/s, down 0.8 m/s),
// with the input section it places beside its shaft and the output section, raised to
// fOutputHeight (m).
struct SElevatorSections
{
    CGLElement* pInput = nullptr;
    CGLElement* pOutput = nullptr;
};
SElevatorSections AddElevatorWithSections(CModelBuilder& b, float x, float y, float fOutputHeight);
// The intelligent point's rule IN_TURN: every box that arrives goes to the next of its outlets in
// strict turn, its Counter1 raised by one.
void AddInTurnRule(CGLIntelligentPoint* pPoint);

// A car track of fLength m at (x, y) turned by fRotation degrees, and a curve of fAngle degrees
// and radius fRadius m bending right or left.
CGLCarTrackBase* AddCarTrack(CModelBuilder& b, float x, float y, float fLength, float fRotation);
CGLElement* AddCarTrackCurve(CModelBuilder& b, bool bRight, float x, float y, float fAngle,
                             float fRadius, float fRotation);
// A loop of car tracks at (ox, oy): the first track runs +x along y = oy into a Y decision point
// at ox + 3. Its main way bends left (toward -y) and its branch right; each turns back through a
// quarter circle, runs -x along oy - 2.5 (main) or oy + 2.5 (branch) and comes back to the first
// track through a half circle. The main way is one track of 6 m, or with bSplitMain two of 3 m
// (pMain, then pMainOn).
struct SCarLoop
{
    CGLCarTrackBase* pFirst = nullptr;
    CGLCarTrackBase* pMain = nullptr;
    CGLCarTrackBase* pMainOn = nullptr;
    CGLCarTrackBase* pBranch = nullptr;
};
SCarLoop AddCarLoop(CModelBuilder& b, float ox, float oy, bool bSplitMain);
// An input or output section (pszClass) x m along pTrack, the load place beside it.
CGLElement* AddTrackStation(CModelBuilder& b, const char* pszClass, const char* pszPrefix,
                            CGLCarTrackBase* pTrack, float x);
// The car track model's intake: a loop at the origin, an input section 2 m along its first track
// fed by a 5 m conveyor from (-1, -6.5), and a car dispatcher at (-6, 2) in assign mode 1 that
// serves the input section.
struct SCarIntake
{
    SCarLoop loop;
    CGLElement* pInput = nullptr;
    CGLElement* pFeed = nullptr;
    CGLAGVcontroller* pDispatcher = nullptr;
};
SCarIntake AddCarTrackIntake(CModelBuilder& b);
// A car standing x m along pTrack, at home there, that the car dispatcher pDispatcher sends.
void AddCarOnTrack(CModelBuilder& b, CGLCarTrackBase* pTrack, float x, CGLElement* pDispatcher);
