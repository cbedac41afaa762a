// Commands that set how the worker walks, stands and carries, take its style from a job manager,
// read and write its handling times and loads, register what it writes into or reads from the
// next load it picks up, and prepare the texts its event logs are made of.
#include "control/jobs/GLJobManager.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PickingCart.h"
#include "document/QoremuDoc.h"
#include "elements/ElementLists.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/GotoAction.h"

#include <cstddef>
#include <string>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;

// An empty name, a worker without a document and an unknown name all have to be handled by the
// caller: JobManagerOrFail and SetPurposeOfWork turn null into a failure, while SetWorkOffset
// falls back on the worker running the line.
CGLElement* WorkerSettingCommandsFindNamed(W& worker, const std::string& strName)
{
    if (strName.empty() || worker.m_pDocument == nullptr)
        return nullptr;
    return worker.m_pDocument->FindElementByName(strName);
}

// The cast turns both a null element and an element of another kind into null, so a misspelt
// Device and a Device that is no job manager end in the same failure.
CGLJobManager& JobManagerOrFail(W& worker, const CMessage& line)
{
    auto* pManager = dynamic_cast<CGLJobManager*>(
        WorkerSettingCommandsFindNamed(worker, worker.GetArgString(line, "Device", 0)));
    // The dereference below relies on FailCommand not coming back; the other "OrFail" helpers here
    // are built the same way.
    if (pManager == nullptr)
        FailCommand();
    return *pManager;
}

// ---- Walking and standing ----

// The value is given in metres per minute.
void SetSpeed(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    W& worker = table.GetWorker();
    // Dividing by 60 hands the worker metres per second: a Value of 90 becomes 1.5.
    worker.SetSpeed(worker.GetArgFloat(line, "Value") / 60.0f);
}

void SetStyle(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    W& worker = table.GetWorker();
    worker.SetForm(worker.GetArgInt(line, "Value"));
}

void KeepFork(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    // Both spellings are registered for this handler. A further spelling has to be added here as
    // well as in the registration, or the command fails.
    if (strKeyword != "KEEP_FOLK" && strKeyword != "KEEP_FORK")
        FailCommand();
    W& worker = table.GetWorker();
    if (worker.GetArgBool(line, "Value"))
        worker.SetStepFlags(W::STEP_FLAG_KEEP_HANDS);
    else
        worker.ClearStepFlags(W::STEP_FLAG_KEEP_HANDS);
}

// These keywords take no argument and only switch something on; no branch here switches it off
// again. What they set lives in different places: a step flag, the walking action or the worker
// itself.
void SetStandingFlag(CInstructionCommandTable& table, const std::string& strKeyword,
                     CMessage& /*line*/)
{
    W& worker = table.GetWorker();
    if (strKeyword == "SET_SIDEWAYS")
        worker.SetStepFlags(W::STEP_FLAG_SIDEWAYS);
    else if (strKeyword == "SET_BACKWAYS")
        worker.GetGotoAction().SetWalkBackwards(1);
    else if (strKeyword == "SET_KEEP_POSITION")
        worker.SetKeepPosition(true);
    else if (strKeyword == "SET_LOCK_AT_ARRIVED")
        worker.SetLockAtArrival();
    else if (strKeyword == "DO_NOT_HAVE_WORK_AT_PICKUP")
        worker.SetNoWorkAtPickup(true);
    else
        FailCommand();
}

// X and Y on the floor, Z the height; the named worker, else the one running the line.
void SetWorkOffset(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    W& worker = table.GetWorker();
    const float x = worker.GetArgFloat(line, "XOffset");
    const float y = worker.GetArgFloat(line, "YOffset");
    // The height goes in as the middle argument of SetFigureOffsets: offsets X 1, Y 2, Z 3 are
    // passed as 1, 3, 2.
    const float fHeight = worker.GetArgFloat(line, "ZOffset");
    // The arguments are read through the worker running the line even when another one gets the
    // offsets. A name that is empty, unknown or not a worker's is no failure: the running worker
    // is moved instead.
    auto* pTarget = dynamic_cast<W*>(
        WorkerSettingCommandsFindNamed(worker, worker.GetArgString(line, "Device", 0)));
    (pTarget != nullptr ? *pTarget : worker).SetFigureOffsets(x, fHeight, y);
}

// ---- Collision detection ----

enum : int
{
    // Bits of the worker's display flag word. SetCollisionDetect rewrites the three low ones and
    // puts its mode above them, from bit 3 on.
    COLLISION_ON = 0x1,
    COLLISION_DRAW_RANGE = 0x2,
    COLLISION_STOCK_ONE_WAY = 0x4,
    COLLISION_RECTANGLE = 0x20,
};

// Gives back a changed copy and leaves the other bits alone: WithBit(0x5, 0x4, false) is 0x1.
// Nothing reaches the worker until the caller stores the result.
int WithBit(int nWord, int nBit, bool bOn)
{
    return bOn ? nWord | nBit : nWord & ~nBit;
}

// The flags take effect before the mode is checked, so a bad mode still leaves them set; an
// earlier mode's bits are kept (the mode is ORed in).
void SetCollisionDetect(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                        CMessage& line)
{
    W& worker = table.GetWorker();
    const bool bSet = worker.GetArgBool(line, "Set");
    const bool bDraw = worker.GetArgBool(line, "DrawRange");
    const std::string strOption = qtext::ToLower(worker.GetArgString(line, "Option", 0));
    const int nMode = worker.GetArgInt(line, "Mode");
    // Starting from the present word keeps the bits this command does not own, such as the
    // rectangle bit of SetCollisionRange.
    int nWord = worker.GetDisplayFlags();
    nWord = WithBit(nWord, COLLISION_ON, bSet);
    // An Option that is left empty or holds any other text clears this bit, so the one-way choice
    // has to be repeated on each call that wants it.
    nWord = WithBit(nWord, COLLISION_STOCK_ONE_WAY, strOption == "stock_oneway");
    nWord = WithBit(nWord, COLLISION_DRAW_RANGE, bDraw);
    worker.SetDisplayFlags(nWord);
    // The walking action checks for collisions just when Set is true and the option is not
    // "stock_oneway": a word ending in 0x1 gives 1, one ending in 0x5 gives 0.
    worker.GetGotoAction().SetCollisionCheck(
        (nWord & COLLISION_ON) != 0 && (nWord & COLLISION_STOCK_ONE_WAY) == 0 ? 1 : 0);
    // The cast turns a negative mode into a very large number, so this one comparison refuses -1
    // as well as 5 and lets 0 to 4 through.
    if (static_cast<unsigned>(nMode) > 4u)
        FailCommand();
    // Shifted by three, modes 1 to 4 become 0x08, 0x10, 0x18 and 0x20, clear of the three low
    // flags, and mode 0 adds nothing. Mode 4 lands on the same bit as COLLISION_RECTANGLE.
    worker.SetDisplayFlags(nWord | (nMode << 3));
}

void SetCollisionRange(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    W& worker = table.GetWorker();
    const float fRadius = worker.GetArgFloat(line, "Radius");
    const float fRangeY = worker.GetArgFloat(line, "RangeY");
    // With a Radius of zero or less, the range is left as it was and RangeY is ignored too, so a
    // line can change the shape alone.
    if (fRadius > 0.0f)
        worker.SetCollisionRange(fRadius, fRangeY);
    const bool bRectangle = qtext::ToLower(worker.GetArgString(line, "Option", 0)) == "rectangle";
    // The rectangle bit is written on each call, whatever the radius: without the option
    // "rectangle" it is cleared.
    worker.SetDisplayFlags(WithBit(worker.GetDisplayFlags(), COLLISION_RECTANGLE, bRectangle));
}

// ---- Style and properties from a job manager ----

void SetWorkerStyle(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    W& worker = table.GetWorker();
    // Device is required here, unlike in GetWorkerStyle: an empty name fails before the worker is
    // touched.
    JobManagerOrFail(worker, line).SetWorkerStyle(&worker);
}

void SetWorkerProperty(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    W& worker = table.GetWorker();
    JobManagerOrFail(worker, line).ApplyWorkerProperties(&worker);
}

// A job manager's style, or without a name the worker's own: its form and the carrier it pushes.
void GetWorkerStyle(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    W& worker = table.GetWorker();
    int nForm = 0, bCarrier = 0, nCode = -1;
    // Only an empty name means the worker's own style. A name that is given but does not lead to a
    // job manager fails and does not fall back.
    if (worker.GetArgString(line, "Device", 0).empty())
        GetWorkerCarrierStyle(&worker, nForm, bCarrier, nCode);
    else
        JobManagerOrFail(worker, line).GetWorkerStyle(nForm, bCarrier, nCode);
    worker.SetBoolVariable(line, "ExistCartFlag", bCarrier != 0);
    worker.SetIntVariable(line, "Form1", nForm);
    worker.SetIntVariable(line, "Form2", nCode);
}

void CheckSameWorkerStyle(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                          CMessage& line)
{
    W& worker = table.GetWorker();
    int bSameForm = 0, bSameCarrier = 0;
    // Two separate answers: a worker can match the manager's form and still differ in the carrier.
    JobManagerOrFail(worker, line).CheckSameWorkerStyle(&worker, bSameForm, bSameCarrier);
    worker.SetBoolVariable(line, "Status1", bSameForm != 0);
    worker.SetBoolVariable(line, "Status2", bSameCarrier != 0);
}

// ---- Handling times ----

void GetWorkerTime(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    W& worker = table.GetWorker();
    // The property is compared as written, in capitals: "pickup_time" fails, while commands such
    // as SORT_MY_WORKS accept their values in any case.
    const std::string strProperty = worker.GetArgString(line, "Property", 0);
    float fTime = 0.0f;
    if (strProperty == "DELIVER_TIME")
        fTime = worker.GetDeliverTime();
    else if (strProperty == "PICKUP_TIME")
        fTime = worker.GetPickTime();
    else
        FailCommand();
    worker.SetFloatVariable(line, "Time", fTime);
}

// A worker has no simulated pickup time of its own: that property goes to the element's hook,
// which a worker leaves as it is.
void SetWorkerTime(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    W& worker = table.GetWorker();
    const float fTime = worker.GetArgFloat(line, "Time");
    const std::string strProperty = worker.GetArgString(line, "Property", 0);
    // The simulation time can be written here but has no counterpart in GetWorkerTime, which knows
    // just the other two properties.
    if (strProperty == "PICKUP_TIME")
        worker.SetPickTime(fTime);
    else if (strProperty == "DELIVER_TIME")
        worker.SetDeliverTime(fTime);
    else if (strProperty == "PICKUP_SIMULATION_TIME")
        worker.SetPickupSimulationTime(fTime);
    else
        FailCommand();
}

// ---- Loads of the worker ----

CGLElement& WorkerSettingCommandsCurrentWorkOrFail(W& worker)
{
    // The two size commands need a current work and fail without one. Sorting and listing go
    // through WorkOwner instead, which asks for the held load and can fall back on the worker.
    CGLElement* pWork = worker.GetCurrentWork();
    if (pWork == nullptr)
        FailCommand();
    return *pWork;
}

void SetWorkSize(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    W& worker = table.GetWorker();
    CGLElement& work = WorkerSettingCommandsCurrentWorkOrFail(worker);
    // The sizes go in as length, width, height; the size slots used at pickup follow another
    // order, so the two must not be mixed up.
    ResizeLoad(work, worker.GetArgFloat(line, "Length"), worker.GetArgFloat(line, "Width"),
               worker.GetArgFloat(line, "Height"));
}

void GetWorkSize(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    W& worker = table.GetWorker();
    CGLElement& work = WorkerSettingCommandsCurrentWorkOrFail(worker);
    worker.SetFloatVariable(line, "Length", work.GetLength());
    worker.SetFloatVariable(line, "Width", work.GetWidth());
    worker.SetFloatVariable(line, "Height", work.GetHeight());
}

// The loads of the load in hand, or of the worker when it holds none.
CGLElement& WorkOwner(W& worker)
{
    // Because the worker itself stands in for a missing load, the callers always get an element
    // and need no null test.
    CGLElement* pHeld = worker.GetHeldLoad();
    return pHeld != nullptr ? *pHeld : worker;
}

void SortMyWorks(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    W& worker = table.GetWorker();
    const std::string strKey = qtext::ToLower(worker.GetArgString(line, "value", 0));
    // Zero stands for no key and never reaches the sort, since a value that matches no branch
    // fails.
    int nKey = 0;
    if (strKey == "destination")
        nKey = 1;
    else if (strKey == "shiwake")
        nKey = 2;
    else if (strKey == "barcode")
        nKey = 3;
    else if (strKey == "route")
        nKey = 4;
    else
        FailCommand();
    // The owner is chosen as in GetMyWorkInfo, so both commands address the same element as long
    // as the held load does not change.
    SortByTextKey(WorkOwner(worker).GetWorkList(), nKey);
}

void GetMyWorkInfo(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                   CMessage& line)
{
    W& worker = table.GetWorker();
    const int nIndex = worker.GetArgInt(line, "Index");
    CGLElement& owner = WorkOwner(worker);
    CElementList works;
    // A picking cart's loads come from two collections joined into one numbering, those of
    // collection 1 first: with three loads there and two in collection 2, Index 4 is the first
    // load of collection 2.
    if (dynamic_cast<CGLPickingCart*>(&owner) != nullptr)
    {
        CElementList second;
        owner.CollectWorks(works, 1);
        owner.CollectWorks(second, 2);
        works.insert(works.end(), second.begin(), second.end());
    }
    else
        works = owner.GetWorkList();
    // Index counts from 1. The order of the tests matters: the first keeps zero and negatives away
    // from the cast, and the second keeps the null test inside the list.
    if (nIndex < 1 || static_cast<std::size_t>(nIndex) > works.size() ||
        works[static_cast<std::size_t>(nIndex) - 1] == nullptr)
    {
        // An index outside the list is an answer, not a failure: the condition becomes false and
        // the variables keep their values, so a job can count upwards until this happens.
        worker.SetConditionResult(false);
        return;
    }
    CGLElement& work = *works[static_cast<std::size_t>(nIndex) - 1];
    worker.SetStringVariable(line, "DeviceName", work.GetName());
    worker.SetStringVariable(line, "Destination", work.GetDestination());
    worker.SetStringVariable(line, "Barcode", work.GetBarCode());
    worker.SetStringVariable(line, "Shiwake", work.GetShiwakeCode());
    worker.SetStringVariable(line, "Route", work.GetRoute());
    worker.SetConditionResult(true);
}

// The purpose code is written whole through the element's purpose operation: loads keep it,
// other elements ignore it.
void SetPurposeOfWork(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                      CMessage& line)
{
    W& worker = table.GetWorker();
    CGLElement* pElement =
        WorkerSettingCommandsFindNamed(worker, worker.GetArgString(line, "Device", 0));
    // The element must exist, but its kind is not checked here.
    if (pElement == nullptr)
        FailCommand();
    const std::string strPurpose = qtext::ToLower(worker.GetArgString(line, "Purpose", 0));
    int nCode = 0;
    if (strPurpose == "picking")
        nCode = 2;
    else if (strPurpose == "replenish")
        nCode = 4;
    else if (strPurpose == "depalletize")
        nCode = 8;
    else
        FailCommand();
    // Despite the name of the call, the argument is the purpose code chosen above, not a number of
    // packs.
    pElement->SetPackCount(nCode);
}

// ---- What the next picked load gets or gives ----

// One kind of load attribute: its bit and the slot each "DataN" argument goes to (-1 unused).
struct SPickupRow
{
    // Written in capitals, because PickupRowOrFail raises InfoType to capitals before comparing; a
    // row in small letters would never match.
    const char* pszType;
    // Passed along with each slot of the row, so the up to four values of one kind share a single
    // bit.
    unsigned nBit;
    // The position is the argument, the value its slot: WORK_SIZE with {11, 13, 12, -1} puts Data1
    // in slot 11, Data2 in 13 and Data3 in 12, and does not use Data4.
    int anWriteSlots[4];
    int anReadSlots[4];
};

// The write set keeps length, height, width in the size slots (the picked load takes them as
// length, width, height); the read set gets them in the order the arguments name them.
const SPickupRow g_PickupRows[] = {
    {"BARCODE", W::PICKUP_BARCODE, {0, -1, -1, -1}, {0, -1, -1, -1}},
    {"MAX_VOLUME", W::PICKUP_MAX_VOLUME, {1, -1, -1, -1}, {1, -1, -1, -1}},
    {"MAX_COUNT", W::PICKUP_MAX_COUNT, {2, -1, -1, -1}, {2, -1, -1, -1}},
    {"SHIWAKE_CODE", W::PICKUP_SORTING_CODE, {3, -1, -1, -1}, {3, -1, -1, -1}},
    {"BUNKI_CODE", W::PICKUP_BRANCH_CODE, {4, -1, -1, -1}, {4, -1, -1, -1}},
    {"DESTINATION", W::PICKUP_DESTINATION, {5, -1, -1, -1}, {5, -1, -1, -1}},
    {"BANK_BAY_LEVEL", W::PICKUP_LOCATION, {9, 6, 7, 8}, {9, 6, 7, 8}},
    {"ROUTE", W::PICKUP_ROUTE, {10, -1, -1, -1}, {10, -1, -1, -1}},
    {"WORK_SIZE", W::PICKUP_SIZE, {11, 13, 12, -1}, {11, 12, 13, -1}},
    {"WORK_ROTATE", W::PICKUP_ROTATION, {14, 15, 16, -1}, {14, 15, 16, -1}},
    {"WORK_SCALE", W::PICKUP_SCALE, {17, 18, 19, -1}, {17, 18, 19, -1}},
};

// In step with the slot arrays: entry i names the argument whose slot is at position i, so the two
// orders have to change together.
const char* const g_DataNames[4] = {"Data1", "Data2", "Data3", "Data4"};

const SPickupRow& PickupRowOrFail(W& worker, const CMessage& line)
{
    const std::string strType = qtext::ToUpper(worker.GetArgString(line, "InfoType", 0));
    for (const SPickupRow& row : g_PickupRows)
        if (strType == row.pszType)
            return row;
    // No return follows, so this too depends on FailCommand not coming back.
    FailCommand();
}

// The texts are kept as written: a variable in them is read when the load is picked up.
void SetInfoAtPickup(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    W& worker = table.GetWorker();
    const SPickupRow& row = PickupRowOrFail(worker, line);
    // Arguments without a slot are passed over: for DESTINATION just Data1 is stored, in slot 5,
    // and Data2 to Data4 are ignored.
    for (int i = 0; i < 4; ++i)
        if (row.anWriteSlots[i] >= 0)
            worker.SetPickupSetting(row.nBit, row.anWriteSlots[i],
                                    line.GetStringParam(g_DataNames[i]));
}

// Every argument used must name a variable; nothing is registered otherwise.
void GetInfoAtPickup(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    W& worker = table.GetWorker();
    const SPickupRow& row = PickupRowOrFail(worker, line);
    std::string astrNames[4];
    // Collecting the names in a loop of its own is what keeps that rule: for WORK_SIZE, a bad
    // Data3 is found before Data1 and Data2 have been registered.
    for (int i = 0; i < 4; ++i)
        if (row.anReadSlots[i] >= 0 &&
            !worker.GetVariableArgName(line, g_DataNames[i], astrNames[i]))
            FailCommand();
    for (int i = 0; i < 4; ++i)
        if (row.anReadSlots[i] >= 0)
            worker.SetPickupInformation(row.nBit, row.anReadSlots[i], astrNames[i]);
}

// ---- Texts of the event logs ----

enum : int
{
    // First indexes into the worker's status texts. Stairway fills six from here, 0 to 5.
    TEXT_STAIRWAY = 0,
    // Entrance fills two, 31 and 32, which ends right before the text for a missing product.
    TEXT_ENTRANCE = 31,
    TEXT_MISSING_PRODUCT = 33,
    TEXT_START_POINT = 34,
    TEXT_ARRIVED_POINT = 35,
    // Area fills four, 65 to 68.
    TEXT_AREA = 65,
};

// Number, message and the worker's job manager, comma separated.
std::string EventRecord(W& worker, const CMessage& line, const char* pszNum, const char* pszMes)
{
    // LogNum 12 and LogMes "start" under a manager named JM1 give "12,start,JM1".
    return worker.GetArgString(line, pszNum) + "," + worker.GetArgString(line, pszMes) + "," +
           worker.GetManagerName();
}

void SetEventLog(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    W& worker = table.GetWorker();
    // A negative second index means the keyword has one text; LogNum2 and LogMes2 are then not
    // read.
    int nFirst = 0, nSecond = -1;
    if (strKeyword == "SET_LOG_AT_STARTPOINT")
        nFirst = TEXT_START_POINT;
    else if (strKeyword == "SET_LOG_AT_ARRIVEDPOINT")
        nFirst = TEXT_ARRIVED_POINT;
    else if (strKeyword == "SET_LOG_AT_MISSING_PRODUCT")
        nFirst = TEXT_MISSING_PRODUCT;
    else if (strKeyword == "SET_LOG_AT_START_AND_ARRIVED")
        nFirst = TEXT_START_POINT, nSecond = TEXT_ARRIVED_POINT;
    else if (strKeyword == "SET_LOG_AT_ENTRANCE")
        nFirst = TEXT_ENTRANCE, nSecond = TEXT_ENTRANCE + 1;
    else
        FailCommand();
    // The record is put together now, so it carries the argument values and the manager's name as
    // they are when this line runs, not when the event happens.
    worker.SetStatusText(nFirst, EventRecord(worker, line, "LogNum", "LogMes"));
    if (nSecond >= 0)
        worker.SetStatusText(nSecond, EventRecord(worker, line, "LogNum2", "LogMes2"));
}

// The values as they are, from the first text on; the reset empties them all.
void StoreLogValues(W& worker, const CMessage& line, bool bReset, int nFirst,
                    std::initializer_list<const char*> names)
{
    // The place in the list decides the index, so the callers' order of names must stay: for the
    // area, LogNum goes to 65, LogMes to 66, LogNum2 to 67 and LogMes2 to 68. Number and message
    // stay separate texts here, unlike in EventRecord. On a reset the arguments are not read.
    int nIndex = nFirst;
    for (const char* pszName : names)
        worker.SetStatusText(nIndex++, bReset ? std::string() : worker.GetArgString(line, pszName));
}

void StairwayLog(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    if (strKeyword != "SET_LOG_AT_STAIRWAY" && strKeyword != "RESET_LOG_AT_STAIRWAY")
        FailCommand();
    // After the check above, the first letter is enough to tell RESET from SET.
    StoreLogValues(table.GetWorker(), line, strKeyword[0] == 'R', TEXT_STAIRWAY,
                   {"LogNum", "LogMes", "LogNum2", "LogMes2", "LogNum3", "LogMes3"});
}

void AreaLog(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    if (strKeyword != "SET_LOG_AT_AREA" && strKeyword != "RESET_LOG_AT_AREA")
        FailCommand();
    // Works as in StairwayLog, with two number and message pairs instead of three.
    StoreLogValues(table.GetWorker(), line, strKeyword[0] == 'R', TEXT_AREA,
                   {"LogNum", "LogMes", "LogNum2", "LogMes2"});
}
} // namespace

// The handlers are local to this file, so this map is the way to reach them. Several of them test
// the keyword again and fail on one they do not know, so a new keyword for such a handler needs a
// branch there as well as an entry here.
void RegisterWorkerSettingCommands(CCommandHandlerMap& map)
{
    map.emplace("SET_SPEED", &SetSpeed);
    map.emplace("SET_STYLE", &SetStyle);
    map.emplace("KEEP_FOLK", &KeepFork);
    map.emplace("KEEP_FORK", &KeepFork);
    // Each of these needs its own branch in SetStandingFlag.
    for (const char* psz : {"SET_SIDEWAYS", "SET_BACKWAYS", "SET_KEEP_POSITION",
                            "SET_LOCK_AT_ARRIVED", "DO_NOT_HAVE_WORK_AT_PICKUP"})
        map.emplace(psz, &SetStandingFlag);
    map.emplace("SET_WORK_OFFSET", &SetWorkOffset);
    map.emplace("SET_WORKER_COLLISION_DETECT", &SetCollisionDetect);
    map.emplace("SET_WORKER_COLLISION_RANGE", &SetCollisionRange);
    map.emplace("SET_WORKER_STYLE", &SetWorkerStyle);
    // Both spellings lead to the same handler, which does not look at the keyword.
    map.emplace("SET_WORKER_PROPATY", &SetWorkerProperty);
    map.emplace("SET_WORKER_PROPERTY", &SetWorkerProperty);
    map.emplace("GET_WORKER_STYLE", &GetWorkerStyle);
    map.emplace("CHECK_SAME_WORKER_STYLE", &CheckSameWorkerStyle);
    map.emplace("GET_WORKER_TIME", &GetWorkerTime);
    map.emplace("SET_WORKER_TIME", &SetWorkerTime);
    map.emplace("SET_WORK_SIZE", &SetWorkSize);
    map.emplace("GET_WORK_SIZE", &GetWorkSize);
    map.emplace("SORT_MY_WORKS", &SortMyWorks);
    map.emplace("GET_MY_WORK_INFO", &GetMyWorkInfo);
    map.emplace("SET_PURPOSE_OF_WORK", &SetPurposeOfWork);
    map.emplace("SET_INFO_AT_PICKUP", &SetInfoAtPickup);
    map.emplace("GET_INFO_AT_PICKUP", &GetInfoAtPickup);
    // The keyword picks the text indexes in SetEventLog, so each name here has its branch there.
    for (const char* psz :
         {"SET_LOG_AT_STARTPOINT", "SET_LOG_AT_ARRIVEDPOINT", "SET_LOG_AT_START_AND_ARRIVED",
          "SET_LOG_AT_MISSING_PRODUCT", "SET_LOG_AT_ENTRANCE"})
        map.emplace(psz, &SetEventLog);
    map.emplace("SET_LOG_AT_STAIRWAY", &StairwayLog);
    map.emplace("RESET_LOG_AT_STAIRWAY", &StairwayLog);
    map.emplace("SET_LOG_AT_AREA", &AreaLog);
    map.emplace("RESET_LOG_AT_AREA", &AreaLog);
}
