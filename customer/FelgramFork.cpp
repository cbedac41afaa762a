/*
 * Runs a fork-lift truck in a simulation as a queue of text commands worked off one at a time.
 * Commands come from a data file, read once before the first command is taken, and from transport
 * instructions sent by other elements. TransferStep spends each time step on the current state;
 * ExecuteNextCommand turns a message into a state and a path, and FinishCommand returns the truck
 * to idle. Pick and deliver commands drive to a point, then turn, lift, creep in, hand over, creep
 * out and lower. Loads ride in m_WorkList or in m_pHeldObject1, and m_strStockName remembers the
 * rack aisle the truck stands in, so the next drive leaves it properly.
 */
#include "customer/FelgramFork.h"

#include "customer/FelgramStock.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/MessageValues.h"
#include "geometry/GLSolids.h"
#include "kernel/AccelMotion.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GLStraightStairway.h"
#include "workers/walking/GotoAction.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CFelgramFork, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Record versions at which groups of fields were added. Serialize compares them with the version
// found in a record, so changing a number here makes existing records read out of step.
enum : int
{
    FORK_V2_FORKS = 2,
    FORK_V3_COMMENT = 3,
    FORK_V4_WALK = 4,
    FORK_V5_FLOORS = 5,
    FORK_V6_SPARES = 6,
};

enum : unsigned
{
    IDM_FORKLIFT_MENUS = 459,
};
constexpr int FORKLIFT_MENU = 7;
// TransferStep stops once no more than this much of a step is left, so a tiny remainder cannot
// keep its loop turning.
constexpr float kMinTime = 0.001f;
constexpr float kSetDown = 0.05f; // fork travel that sets a load down or lifts it off
// A command list longer than this cannot be a model's own: a damaged record.
constexpr std::uint32_t kMaxArchivedCommands = 1000000;

// Pairs of value name and type, joined by commas. SetValue accepts these same six names, so a name
// added here needs a branch there as well.
const char* const kSetValues =
    "Speed,FLOAT,Power,BOOL,PickTime,FLOAT,DeliverTime,FLOAT,ForkSpeed,FLOAT,"
    "ForkPalletTransferSpeed,FLOAT";
} // namespace

void RegisterFelgramForkClasses(CRuntimeRegistry& reg)
{
    reg.Add<CFelgramFork>();
}

CFelgramFork::CFelgramFork()
    : m_pWalk(std::make_unique<CGotoAction>()),
      m_pFloorMoves(std::make_unique<CManFloorMoveManager>()),
      m_pClimb(std::make_unique<CPointListClimbAction>())
{
    // The three helper objects must exist by now: InitializeElement uses m_pWalk directly and
    // m_pClimb through ResetCommandFields. The class name is spelled out because a virtual call
    // from a constructor would not reach a derived override anyway.
    CFelgramFork::InitializeElement();
}

CFelgramFork::CFelgramFork(float x, float fHeight, float y, const std::string& strName, int nId,
                           CElementDocServices* pDocument)
    : CFelgramFork()
{
    m_strName = strName;
    m_nId = nId;
    m_pDocument = pDocument;
    SetPosition(x, fHeight, y);
    // Start and goal are the same point, so the walk has nowhere to go but knows the position just
    // set; the delegated constructor had given it the position before that.
    m_pWalk->GotoDirect(GetRotationZ(), x, y, x, y);
}

CFelgramFork::~CFelgramFork()
{
    // The queued messages belong to the truck and are freed in every case; the loads are touched
    // only when the document exists and is not closing.
    DeleteCommands();
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // The loads it carries leave the model with it.
    CElementList loads = m_WorkList;
    // The members are emptied before the first removal, so code reached from RemoveElement no
    // longer finds these loads on the truck. The loop works on the local copy.
    m_WorkList.clear();
    if (m_pHeldObject1 != nullptr)
        loads.push_back(m_pHeldObject1);
    m_pHeldObject1 = nullptr;
    for (CGLElement* p : loads)
        if (m_pDocument->IsInElementList(p))
            m_pDocument->RemoveElement(p, 1);
}

void CFelgramFork::DeleteCommands()
{
    for (CMessage* p : m_Commands)
        delete p;
    m_Commands.clear();
}

void CFelgramFork::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 1.3f;
    m_fRoomLength = m_fWidth; // the base's Width, taken before this truck's own
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fSpeed = 1.1f;
    m_fScale = 0.63f;
    m_fCycleTime = 4.0f;
    SetColor1(0.5f, 0.9f, 1.0f);
    SetColor2(0.7f, 0.5f, 0.5f);
    SetColor3(0.2f, 0.3f, 0.3f);
    m_nState = STATE_IDLE;
    m_fStackingHeight = 0.0f;
    m_fTargetX = m_fTargetH = m_fTargetY = 0.0f;
    m_fCreep = m_fForkLift = 0.0f;
    m_fForkHeight = 2.0f;
    m_fForkSpeed = 1.3f;
    m_fForkTransferSpeed = 1.1f;
    m_fPickTime = m_fDeliverTime = 1.0f;
    m_pWalk->SetMover(this);
    m_pWalk->GotoDirect(GetRotationZ(), GetLocalX(), m_fPositionY, GetLocalX(), m_fPositionY);
    m_strStockName.clear();
    // Comes after the speeds and the scale are set, because it passes m_fSpeed on to the walk and
    // its turn.
    ResetCommandFields();
    m_strDataFileName = ".\\tobrel_man1.dat";
}

// ---- Properties and values ----

void CFelgramFork::AddClassProperties(CPropertyList& list)
{
    using C = CFelgramFork;
    CGLElement::AddClassProperties(list);
    // Has to follow the base call, which is what puts the inherited entries into the list.
    for (const char* psz : {"Length", "Width", "Height", "Form"})
        RemovePropertyByName(list, psz);
    AddStringProperty(list, "DataFileName", &C::GetCommandFileName, &C::SetDataFileName);
    AddSpeedProperty(list, "Speed", &C::GetSpeedValue, &C::SetSpeedValue);
    AddFloatProperty(list, "Scale", &C::GetScaleValue, &C::SetScaleValue);
    AddLengthProperty(list, "PathLength", &C::GetPathLength, &C::SetPathLength);
    AddLengthProperty(list, "ForkHeight", &C::GetForkHeight, &C::SetForkHeight);
    AddTimeProperty(list, "PickTime", &C::GetPickTimeValue, &C::SetPickTimeValue);
    AddTimeProperty(list, "DeliverTime", &C::GetDeliverTimeValue, &C::SetDeliverTimeValue);
    AddSpeedProperty(list, "ForkSpeed", &C::GetForkSpeed, &C::SetForkSpeed);
    AddSpeedProperty(list, "ForkPalletTransferSpeed", &C::GetForkPalletTransferSpeed,
                     &C::SetForkPalletTransferSpeed);
}

void CFelgramFork::GetSetValueList(std::vector<std::string>& list)
{
    // Copied from a kept text: built in place, the release compiler's bounds check misreads it.
    static const std::string strSetValues = kSetValues;
    list.push_back(strSetValues);
}

int CFelgramFork::GetValue(const std::string& strName, CMessageParam& param)
{
    // Every value is read through the class list, Power included (the common set keeps it).
    return GetClassPropertyValue(this, strName, param) ? 1 : 0;
}

int CFelgramFork::SetValue(const std::string& strName, CMessageParam& param)
{
    // Power is switched through SetPower instead of the property list. Names outside this branch
    // and the list below give 0, so properties such as Scale or ForkHeight cannot be changed by
    // this route.
    if (strName == "Power")
    {
        SetPower(param.GetBool() ? 1 : 0);
        return 1;
    }
    for (const char* psz :
         {"Speed", "PickTime", "DeliverTime", "ForkSpeed", "ForkPalletTransferSpeed"})
        if (strName == psz)
            return SetClassPropertyValue(this, strName, param) ? 1 : 0;
    return 0;
}

// ---- Commands ----

void CFelgramFork::Trace(const std::string& strText, int nSeverity, int nKind)
{
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, nSeverity, nKind, this);
}

void CFelgramFork::CommandError(const std::string& strWord)
{
    Trace(LogTextCommandError(strWord), 1, 10);
}

void CFelgramFork::ProcessError()
{
    // The trace comes first because FinishCommand clears m_strCommand, the word being reported.
    Trace(LogTextProcessError(m_strCommand), 1, 12);
    FinishCommand();
}

void CFelgramFork::ReceiveTransportInstruction(CMessage* pMessage)
{
    // The truck takes over the message: it is deleted after it is carried out, or with the rest of
    // the queue. It joins at the end, behind whatever is already waiting.
    if (pMessage != nullptr)
        m_Commands.push_back(pMessage);
}

int CFelgramFork::ResetForRun()
{
    FinishCommand();
    DeleteMessages(this, m_Commands, true);
    return CGLElement::ResetForRun();
}

void CFelgramFork::ResetCommandFields()
{
    // Wipes what belongs to a single command, both before one is fetched and after one ends. The
    // stock name, bay, level, fork lift and target point are left alone on purpose of the next
    // drive, which needs the first two to find its way out of an aisle.
    m_strCommand.clear();
    m_strSpare1.clear();
    m_strSpare2.clear();
    m_strTargetName.clear();
    m_pTargetDevice = nullptr;
    m_bTargetKnown = false;
    m_nLoadsPerPick = 1;
    m_nLoadsTaken = 0;
    m_fWaitTime = m_fWaited = 0.0f;
    m_fCreep = 0.0f;
    m_strComment.clear();
    m_pWalk->SetWalkBackwards(0);
    m_pWalk->SetSpeed(m_fSpeed);
    m_pWalk->GetTurn().SetSpeed(m_fSpeed);
    // Repairs values the motion cannot work with: the scale is a divisor in TransferStep and Draw,
    // and forks with a speed of zero would never reach their goal.
    if (m_fScale <= 0.0f)
        m_fScale = 0.63f;
    if (m_fForkSpeed <= 0.0f)
        m_fForkSpeed = 1.3f;
    if (m_fForkTransferSpeed <= 0.0f)
        m_fForkTransferSpeed = 1.1f;
    if (m_fForkHeight < 2.0f)
        m_fForkHeight = 2.0f;
    m_bFloorMovePending = 0;
    m_nTargetFloor = 0;
    m_pClimb->Reset();
}

void CFelgramFork::FinishCommand()
{
    // Idle state together with the empty command word set by the reset is what lets TransferStep
    // fetch the next command. Both device links are dropped here too, so a neighbour is not kept
    // waiting on a finished command.
    m_nState = STATE_IDLE;
    ResetCommandFields();
    ReleasePreviousDevice();
    SetNextDevice(nullptr);
}

void CFelgramFork::ReadCommandFile()
{
    TraceSetValues(this);
    // Read into a list of its own so that only the file's messages get this truck's name as
    // sender; instructions already queued by others keep theirs and stay in front.
    std::vector<CMessage*> read;
    ReadMessageFile(this, m_strDataFileName, read, true);
    for (CMessage* p : read)
    {
        p->SetSenderName(m_strName);
        m_Commands.push_back(p);
    }
}

CGLElement* CFelgramFork::FindDevice(const std::string& strName) const
{
    return strName.empty() || m_pDocument == nullptr ? nullptr
                                                     : m_pDocument->FindElementByName(strName);
}

CFelgramStock* CFelgramFork::FindStock(const std::string& strName) const
{
    // The result is null both when no element has the name and when the element found is not a
    // stock, so callers need a single test.
    return dynamic_cast<CFelgramStock*>(FindDevice(strName));
}

// The floor-move manager's insertion reads a worker's fixed-position switch and one-shot status,
// which a fork has neither of; the fork puts the climb in front of its command itself.
bool CFelgramFork::InsertFloorMove(CGLElement* pDevice, CMessage*& pCommand)
{
    // False means the command can run as it is, either because both are on one floor or because no
    // stairway was found. True means the message has gone back into the queue and the caller's
    // pointer has been cleared.
    const int a = GetFloorField();
    const int b = pDevice->GetFloorField();
    if (a == b)
        return false;
    CGLElement* pStairway = m_pFloorMoves->FindStairway(this, a, b);
    if (pStairway == nullptr)
        return false;
    auto* pClimb = new CMessage;
    pClimb->SetCommand("GOTO_FLOOR_THROUGH_STAIRWAY");
    pClimb->SetSenderName(m_strName);
    pClimb->SetStringParam("Device", pStairway->m_strName);
    // Floor fields count from 0 and message parameters from 1: a device on field 2 is sent as
    // Floor 3, and ExecuteNextCommand subtracts the 1 again.
    pClimb->SetIntParam("Floor", b + 1);
    // Both go in at the front, the command first, so the climb ends up ahead of it and the rest of
    // the queue keeps its order.
    m_Commands.insert(m_Commands.begin(), pCommand);
    m_Commands.insert(m_Commands.begin(), pClimb);
    pCommand = nullptr;
    m_bFloorMovePending = 1;
    return true;
}

void CFelgramFork::StartDrive(float gx, float gy)
{
    // Plans a drive from the present position to (gx, gy) and switches to driving. Callers
    // overwrite m_fTargetX, m_fTargetH and m_fTargetY only after this returns, because
    // CellFromTargetPoint may still need the old point to find the bay the truck is leaving.
    const float fHeading = GetRotationZ();
    CFelgramStock* pStock = FindStock(m_strStockName);
    CElementDocServices* pDoc = m_pDocument;
    CObstacleMap* pMap = pDoc ? pDoc->GetObstacleMap(GetFloorField()) : nullptr;
    if (pStock != nullptr)
    {
        // Out of the aisle first, then on by a planned path.
        CellFromTargetPoint(*pStock);
        float ex = gx, ey = gy;
        pStock->GetAisleExitPoint(GetLocalX(), m_fPositionY, &ex, &ey, m_nBay);
        m_pWalk->GotoDirect(fHeading, GetLocalX(), m_fPositionY, ex, ey);
        // With a map, the way on from the aisle exit is planned round obstacles; without one, the
        // goal is simply added as a second straight leg.
        if (pMap != nullptr)
            m_pWalk->PlanPathVia(pMap, 0, ex, ey, gx, gy, 0.8f * m_fScale, 0);
        else
            m_pWalk->AddPathPoint(gx, gy);
    }
    else if (pMap != nullptr)
        m_pWalk->GotoPlanned(pMap, fHeading, GetLocalX(), m_fPositionY, gx, gy, 0.8f * m_fScale, 0);
    else
        m_pWalk->GotoDirect(fHeading, GetLocalX(), m_fPositionY, gx, gy);
    m_nState = STATE_DRIVING;
    // From here on the truck counts as outside any aisle. StartForCell writes the name back after
    // its own call.
    m_strStockName.clear();
}

void CFelgramFork::CellFromTargetPoint(const CFelgramStock& stock)
{
    // Recovers bay and level after a record has been read, by taking the cell nearest to the
    // stored target point. It runs once per load of a record, since the flag is cleared at once
    // and a normal cell command clears it too.
    if (!m_bCellFromTarget)
        return;
    m_bCellFromTarget = 0;
    // A negative value means that no cell has been measured yet. Distances stay squared, as only
    // their order matters: a cell 1.0 away in y (1.0) beats one 1.5 higher (2.25), and of two
    // equal cells the first is kept.
    float fBest = -1.0f;
    for (int nBay = 1; nBay <= stock.GetBayCount(); ++nBay)
        for (int nLevel = 1; nLevel <= stock.GetLevelCount(); ++nLevel)
        {
            float x = 0, h = 0, y = 0;
            stock.GetCellPoint(1, nBay, nLevel, &x, &h, &y);
            const float d = (x - m_fTargetX) * (x - m_fTargetX) +
                            (h - m_fTargetH) * (h - m_fTargetH) +
                            (y - m_fTargetY) * (y - m_fTargetY);
            if (fBest < 0.0f || d < fBest)
            {
                fBest = d;
                m_nBay = nBay;
                m_nLevel = nLevel;
            }
        }
}

void CFelgramFork::StartForCell(CFelgramStock* pStock, int nBay, int nLevel)
{
    CPoint2DList aisle;
    // A truck coming from elsewhere drives to the aisle entry and then along the aisle; one
    // already in this stock's aisle goes straight along it to the new bay.
    if (m_strStockName != pStock->m_strName)
    {
        float ax = 0, ay = 0;
        pStock->GetAisleEntryPoint(GetLocalX(), m_fPositionY, 1, nBay, &ax, &ay);
        // Out of the aisle it stands in at the bay it stands at, before the new cell is taken.
        StartDrive(ax, ay);
        pStock->AddAislePath(ax, ay, 1, nBay, aisle);
        for (const CPoint2D& p : aisle)
            m_pWalk->AddPathPoint(p.x, p.y);
    }
    else
    {
        pStock->AddAislePath(GetLocalX(), m_fPositionY, 1, nBay, aisle);
        // No drive is started in this case, so the old points have to be dropped here and the
        // first leg set off by hand.
        m_pWalk->ClearPath();
        for (const CPoint2D& p : aisle)
            m_pWalk->AddPathPoint(p.x, p.y);
        m_pWalk->StartNextLeg(GetRotationZ(), GetLocalX(), m_fPositionY);
    }
    // Only now: a truck read from a record leaves its aisle by the cell of the point it kept.
    pStock->GetCellPoint(1, nBay, nLevel, &m_fTargetX, &m_fTargetH, &m_fTargetY);
    m_nBay = nBay;
    m_nLevel = nLevel;
    m_bCellFromTarget = 0;
    // Must come after StartDrive, which empties the name. It lets the next cell command for the
    // same stock stay inside the aisle.
    m_strStockName = pStock->m_strName;
    m_nState = STATE_DRIVING;
}

bool CFelgramFork::ExecuteNextCommand()
{
    // The file is read when the first command is wanted, not at construction, so the file name can
    // still be changed until then.
    if (!m_bCommandsLoaded)
    {
        ReadCommandFile();
        m_bCommandsLoaded = 1;
    }
    if (m_Commands.empty())
        return false;
    // Out of the queue, the message belongs to this function until the delete at the end, or until
    // InsertFloorMove takes it back. True is returned also for a command that ended at once; false
    // means an empty queue, an error or a command put back behind a climb.
    CMessage* pCommand = m_Commands.front();
    m_Commands.erase(m_Commands.begin());
    const std::string strWord = pCommand->GetCommand();
    m_strCommand = strWord;
    m_strComment = pCommand->GetStringParam("Comment");
    bool bStarted = true;
    bool bError = false;
    if (strWord == "SET_OTHER_FLOOR_WAY")
    {
        // Floors are counted from 1 in the message and from 0 in the manager: FromFloor 1 and
        // ToFloor 3 are stored as 0 and 2. With an unknown device nothing is added and the command
        // still ends normally.
        if (CGLElement* p = FindDevice(pCommand->GetStringParam("Device")))
            m_pFloorMoves->AddWay(p, pCommand->GetIntParam("FromFloor") - 1,
                                  pCommand->GetIntParam("ToFloor") - 1);
        FinishCommand();
    }
    else if (strWord == "RESET_OTHER_FLOOR_WAY")
    {
        m_pFloorMoves->Clear();
        FinishCommand();
    }
    else if (strWord == "POWER_ON" || strWord == "POWER_OFF")
    {
        SetPower(strWord == "POWER_ON" ? 1 : 0);
        FinishCommand();
    }
    else if (!m_bPower)
        FinishCommand(); // dropped without effect
    else if (strWord == "GOTO" || strWord == "GOTOB" || strWord == "PICKUP" || strWord == "DELIVER")
    {
        const std::string strDevice = pCommand->GetStringParam("Device");
        CGLElement* pDevice = FindDevice(strDevice);
        if (pDevice == nullptr)
            bError = true;
        else if (!InsertFloorMove(pDevice, pCommand))
        {
            m_strTargetName = strDevice;
            if (strWord == "PICKUP" || strWord == "DELIVER")
            {
                // No path is planned yet. Approach must first get the link to the device, and it
                // may have to try over several steps.
                m_pTargetDevice = pDevice;
                m_bTargetKnown = true;
                m_nState = STATE_APPROACH;
            }
            else
            {
                if (strWord == "GOTOB")
                    m_pWalk->SetWalkBackwards(1);
                float x = 0, h = 0, y = 0;
                pDevice->GetBoxMin(&x, &h, &y);
                // Kept across StartDrive and put back, so the direction holds whatever the
                // planning calls do to it.
                const int bBackwards = m_pWalk->GetWalkBackwards();
                // As every drive, it leaves a stock aisle first and plans its way round the
                // floor's obstacles: a straight line could cut through a rack.
                StartDrive(x, y);
                m_pWalk->SetWalkBackwards(bBackwards);
                m_fTargetX = x;
                m_fTargetH = h;
                m_fTargetY = y;
            }
        }
        else
        {
            // The command waits behind the stairway command.
            m_strCommand.clear();
            bStarted = false;
        }
    }
    else if (strWord == "GOTO_FLOOR_THROUGH_STAIRWAY")
    {
        auto* pStairway =
            dynamic_cast<CGLStraightStairway*>(FindDevice(pCommand->GetStringParam("Device")));
        // A missing or zero Floor becomes negative here and is refused below, like a floor beyond
        // the document's count.
        const int nFloor = pCommand->GetIntParam("Floor") - 1;
        std::vector<CXYZPointForClimb*> points;
        float fx = 0, fh = 0, fy = 0;
        if (pStairway == nullptr || m_pDocument == nullptr || nFloor < 0 ||
            nFloor >= m_pDocument->GetFloorCount() ||
            !pStairway->PlanClimb(GetFloorField(), nFloor, points, m_fSpeed, fx, fh, fy))
        {
            // PlanClimb can have filled in some points before it failed. They are freed here,
            // whereas on success they are handed to m_pClimb.
            for (CXYZPointForClimb* p : points)
                delete p;
            bError = true;
        }
        else
        {
            m_pClimb->Reset();
            for (CXYZPointForClimb* p : points)
                m_pClimb->AddPoint(p);
            m_pClimb->SetStairway(pStairway);
            m_pClimb->SetStarted(0);
            m_nTargetFloor = nFloor;
            m_strTargetName = pStairway->m_strName;
            // Drives to the point PlanClimb returned; the climb itself starts on arrival, when
            // TransferStep sees this command word.
            StartDrive(fx, fy);
        }
    }
    else if (strWord == "PICKUP_RACK")
    {
        CFelgramStock* pStock = FindStock(pCommand->GetStringParam("Device"));
        int nBay = pCommand->GetIntParam("Bay");
        int nLevel = pCommand->GetIntParam("Level");
        if (m_pHeldObject1 != nullptr || !m_WorkList.empty() || pStock == nullptr)
            bError = true;
        else
        {
            // Bay 0 leaves the choice to the stock, and the Level given is then ignored: if the
            // first load lies in bay 3, level 2, the truck goes there. A stock without loads ends
            // the command without an error.
            CGLElement* pFirst = nBay == 0 ? pStock->GetFirstLoad() : nullptr;
            if (nBay == 0 && pFirst == nullptr)
                FinishCommand(); // nothing to take
            else
            {
                if (pFirst != nullptr)
                {
                    nBay = pFirst->m_nBay;
                    nLevel = pFirst->m_nLevel;
                }
                m_strTargetName = pStock->m_strName;
                StartForCell(pStock, nBay, nLevel);
            }
        }
    }
    else if (strWord == "DELIVER_RACK")
    {
        // A rack takes its load from m_pHeldObject1, so a load picked up from a device is moved
        // there first, the head of the list before the others. One command stores one load.
        if (m_pHeldObject1 == nullptr && !m_WorkList.empty())
        {
            m_pHeldObject1 = m_WorkList.front();
            m_WorkList.erase(m_WorkList.begin());
        }
        CFelgramStock* pStock = FindStock(pCommand->GetStringParam("Device"));
        if (m_pHeldObject1 == nullptr || pStock == nullptr)
            bError = true;
        else
        {
            int nBay = pCommand->GetIntParam("Bay");
            int nLevel = pCommand->GetIntParam("Level");
            int nBank = 1;
            if (nBay == 0)
            {
                // A full stock proposes nothing: the load keeps the place it has.
                nBay = m_pHeldObject1->m_nBay;
                nLevel = m_pHeldObject1->m_nLevel;
                pStock->FindFreeCell(&nBank, &nBay, &nLevel);
            }
            // The cell is written onto the load now because StoreLoad is later given nothing but
            // the load.
            m_pHeldObject1->SetLocation(1, nBay, nLevel);
            m_strTargetName = pStock->m_strName;
            StartForCell(pStock, nBay, nLevel);
        }
    }
    else if (strWord == "WAIT")
    {
        m_fWaitTime = static_cast<float>(pCommand->GetFloatParam("Seconds"));
        // The negated test also catches a value that is not a number, besides zero and negatives.
        // Such a wait ends the first time it is looked at.
        if (!(m_fWaitTime > 0.0f))
            m_fWaitTime = 0.0f;
        m_fWaited = 0.0f;
        m_nState = STATE_WAIT;
    }
    else
        bError = true;
    if (bError)
    {
        CommandError(strWord);
        m_strCommand.clear();
        m_nState = STATE_IDLE;
        bStarted = false;
    }
    // After InsertFloorMove has taken the message the pointer is null, and the delete does
    // nothing.
    delete pCommand;
    return bStarted;
}

// ---- Approach and hand-over ----

CGLElement* CFelgramFork::TargetDevice()
{
    // The name is looked up once and the result kept, even when it is null. A record holds only
    // the name, so Serialize clears the flag and the first call afterwards searches again.
    if (!m_bTargetKnown)
    {
        m_pTargetDevice = FindDevice(m_strTargetName);
        m_bTargetKnown = true;
    }
    return m_pTargetDevice;
}

bool CFelgramFork::Approach()
{
    CGLElement* pDevice = TargetDevice();
    if (pDevice == nullptr)
    {
        // False covers two cases: here the command is over, while the returns further down leave
        // the state as it is, so the next step tries the link again.
        ProcessError();
        return false;
    }
    const bool bPick = m_strCommand == "PICKUP";
    if (bPick)
    {
        if (!AttachAsNextDevice(pDevice))
            return false;
    }
    else
    {
        // A target still naming the truck from an earlier delivery is not held by another.
        if (pDevice->GetPreviousDevice() != nullptr && pDevice->GetPreviousDevice() != this)
            return false;
        if (CGLElement* pNext = GetNextDevice())
            ClearNextLinkTo(pNext);
        SetNextDevice(pDevice);
        pDevice->SetPreviousDevice(this);
    }
    float px = 0, ph = 0, py = 0, cx = 0, ch = 0, cy = 0;
    if (bPick)
        pDevice->GetBoxMax(&px, &ph, &py);
    else
        pDevice->GetBoxMin(&px, &ph, &py);
    pDevice->GetLabelPosition(&cx, &ch, &cy);
    // Stops short of the device, on the line from its label position through the chosen corner,
    // two truck units beyond that corner. With scale 0.5, label (0, 0) and corner (3, 4), d is 5
    // and the goal becomes (3.6, 4.8).
    float gx = px, gy = py;
    const float dx = px - cx, dy = py - cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    // If corner and label position coincide there is no direction to move out in, and dividing by
    // d would fail; the corner itself is then the goal.
    if (d > 0.0f)
    {
        gx = px + dx / d * 2.0f * m_fScale;
        gy = py + dy / d * 2.0f * m_fScale;
    }
    StartDrive(gx, gy);
    // The truck will turn toward the label position, but the forks lift to the height of the
    // corner.
    m_fTargetX = cx;
    m_fTargetH = ph;
    m_fTargetY = cy;
    return true;
}

int CFelgramFork::AddBox(CGLElement* pLoad)
{
    // Called by the device that hands over. A result of 0 means nothing was taken and the load
    // stays with the caller.
    if (pLoad == nullptr || !m_bPower || m_nLoadsTaken >= m_nLoadsPerPick)
        return 0;
    if (m_pHeldObject1 != nullptr)
    {
        if (!m_pHeldObject1->AddBox(pLoad))
            return 0;
    }
    else
    {
        pLoad->SetPosition(0.0f, m_fStackingHeight, 0.0f);
        pLoad->SetParentLink(this);
        pLoad->m_bPlacedDevice = 0;
        m_WorkList.push_back(pLoad);
    }
    // Counts accepted loads only. Reaching the count is what ends a pickup, since WorkInPosition
    // just waits; with the reset value of 1 the first load does it.
    if (++m_nLoadsTaken >= m_nLoadsPerPick)
        m_nState = STATE_CREEP_OUT;
    return 1;
}

bool CFelgramFork::TakeAsHeldLoad(CGLElement* pLoad)
{
    // A null load is refused, so a cell that yields nothing turns into a process error in
    // WorkInPosition.
    if (m_pHeldObject1 != nullptr || pLoad == nullptr)
        return false;
    pLoad->SetPosition(0.0f, 0.0f, 0.0f);
    pLoad->SetParentLink(this);
    pLoad->m_bPlacedDevice = 0;
    m_pHeldObject1 = pLoad;
    Trace(LogTextLoaded(pLoad->m_strName), 3, 12);
    return true;
}

bool CFelgramFork::ReadyToPickUp(const CGLElement* pFrom) const
{
    // Both room queries go through this test, so a source sees no room while the truck is still
    // driving, lifting or creeping in.
    return m_bPower && pFrom != nullptr && m_strCommand == "PICKUP" &&
           m_nState == STATE_IN_POSITION;
}

float CFelgramFork::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (!ReadyToPickUp(pFrom))
        return 0.0f;
    return m_pHeldObject1 != nullptr ? m_pHeldObject1->GetFreeRoom(pFrom, pLoad) : m_fLength;
}

float CFelgramFork::PeekFreeRoom(const CGLElement* pFrom) const
{
    if (!ReadyToPickUp(pFrom))
        return 0.0f;
    return m_pHeldObject1 != nullptr ? m_pHeldObject1->PeekFreeRoom(pFrom) : m_fLength;
}

bool CFelgramFork::WorkInPosition()
{
    // True means the state has moved on to creeping out. False makes TransferStep end its step and
    // ask again in the next one, unless the command was ended here with an error.
    if (m_strCommand == "PICKUP")
    {
        // A source removed since the approach hands nothing over: the pick ends as it does for
        // a source gone before the approach, and the truck does not wait for ever.
        if (TargetDevice() == nullptr)
            ProcessError();
        return false; // the source hands its load over
    }
    if (m_strCommand == "DELIVER")
    {
        CGLElement* pNext = GetNextDevice();
        // With no target linked any more, the truck backs out and keeps its load.
        if (pNext == nullptr)
        {
            m_nState = STATE_CREEP_OUT;
            return true;
        }
        if (m_pHeldObject1 != nullptr)
        {
            CGLElement* pLoad = m_pHeldObject1;
            // Room must be greater than the load's length: 1.2 of room does not take a load 1.2
            // long. A refusal changes nothing, and the offer is repeated in the next step.
            if (pNext->GetFreeRoom(this, pLoad) > pLoad->m_fLength && pNext->AddBox(pLoad))
            {
                m_pHeldObject1 = nullptr;
                m_nState = STATE_CREEP_OUT;
                return true;
            }
            return false;
        }
        // One load a step, the head one first: the next goes in a later step.
        if (!m_WorkList.empty())
        {
            CGLElement* pLoad = m_WorkList.front();
            m_WorkList.erase(m_WorkList.begin());
            // The load is off the list while the target takes it, so it is never held in both
            // places. If refused, it goes back to the head and the order stays the same.
            if (!(pNext->GetFreeRoom(this, pLoad) > pLoad->m_fLength && pNext->AddBox(pLoad)))
                m_WorkList.insert(m_WorkList.begin(), pLoad);
            if (!m_WorkList.empty())
                return false;
        }
        m_nState = STATE_CREEP_OUT;
        m_fStackingHeight = 0.0f;
        return true;
    }
    if (m_strCommand == "PICKUP_RACK" || m_strCommand == "DELIVER_RACK")
    {
        CFelgramStock* pStock = FindStock(m_strTargetName);
        bool bDone = false;
        // Needed when a record was made during this command: the name of the target was kept, but
        // not the bay and level.
        if (pStock != nullptr)
            CellFromTargetPoint(*pStock);
        if (pStock != nullptr && m_strCommand == "PICKUP_RACK")
            bDone = TakeAsHeldLoad(pStock->TakeLoad(1, m_nBay, m_nLevel));
        else if (pStock != nullptr && m_pHeldObject1 != nullptr &&
                 pStock->StoreLoad(m_pHeldObject1))
        {
            m_pHeldObject1 = nullptr;
            bDone = true;
        }
        // Covers a stock that is gone, a cell that gave no load and a load the stock refused. In
        // the last case the load stays on the forks.
        if (!bDone)
        {
            ProcessError();
            return false;
        }
    }
    m_nState = STATE_CREEP_OUT;
    return true;
}

// ---- Step ----

int CFelgramFork::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // Without power everything halts where it is. State, path and queue are kept, so work resumes
    // from the same point.
    if (!m_bPower)
        return 0;
    float t = fDt;
    while (t > kMinTime)
    {
        if (m_strCommand.empty() && m_nState == STATE_IDLE)
        {
            // Also passes the current speed on to the walk, so a Speed changed during the last
            // command applies to this one.
            ResetCommandFields();
            if (!ExecuteNextCommand())
            {
                // A command that ended at once, or none: the next one waits for the next step.
                if (m_nState == STATE_IDLE)
                    ResetCommandFields();
                break;
            }
            // A command that ended at once uses up the rest of the step: three SET_OTHER_FLOOR_WAY
            // commands in a row take three steps.
            if (m_nState == STATE_IDLE)
                break;
            continue;
        }
        switch (m_nState)
        {
        case STATE_WAIT:
        {
            // Only what is left of the wait is taken: the rest of the sub-step goes to the next
            // command, so a wait lasts its seconds whatever the step length.
            const float f = std::min(m_fWaitTime - m_fWaited, t);
            // With 2.4 of 2.5 seconds waited and t at 0.25, f is 0.1 and about 0.15 is left for
            // the next command.
            m_fWaited += f;
            t -= f;
            if (m_fWaited >= m_fWaitTime)
                FinishCommand();
            continue;
        }
        case STATE_APPROACH:
            if (!Approach())
                return 0;
            continue;
        case STATE_DRIVING:
        {
            float x = GetLocalX(), y = m_fPositionY, h = GetRotationZ();
            const bool bArrived = m_pWalk->Step(t, x, y, h, "forklift");
            SetPositionX(x);
            SetPositionY(y);
            SetRotationZ(h);
            if (!bArrived)
                return 0;
            if (m_strCommand == "GOTO" || m_strCommand == "GOTOB")
                FinishCommand();
            else if (m_strCommand == "GOTO_FLOOR_THROUGH_STAIRWAY")
                m_nState = STATE_CLIMB;
            else
            {
                // A reversed walk must not carry over into the turn, which has to bring the forks
                // round to the target.
                m_pWalk->SetWalkBackwards(0);
                m_pWalk->TurnToward(GetRotationZ(), GetLocalX(), m_fPositionY, m_fTargetX,
                                    m_fTargetY);
                m_nState = STATE_LIFT;
            }
            continue;
        }
        case STATE_CLIMB:
            if (!m_pClimb->Step(this, t))
                return 0;
            // Must precede FinishCommand, which resets m_nTargetFloor to 0. With the floor
            // updated, the command waiting behind the climb finds itself on the device's floor and
            // runs.
            SetFloorField(m_nTargetFloor);
            FinishCommand();
            continue;
        default:
            break;
        }
        // The fork phases follow each other within one pass. The truck turns while its forks
        // lift and creep in, and only then: the turn is advanced by the time those two took in
        // this pass, so it ends the same whatever the sub-step.
        const int nPhaseState = m_nState;
        const float fTurnFrom = t;
        auto turnForForks = [&]()
        {
            // The time is measured from the start of the pass, so one call after creeping in
            // covers lift and creep together. Entering with 0.5, lifting for 0.2 and creeping for
            // 0.1 turns the truck for 0.3.
            float fTurn = fTurnFrom - t, h = GetRotationZ();
            m_pWalk->StepTurn(fTurn, h);
            SetRotationZ(h);
        };
        if (m_nState == STATE_LIFT)
        {
            // Converts a height in the model to the truck's own units, since Draw scales the shape
            // by m_fScale. For a target 1.26 above the truck at scale 0.63 this gives 2.0 less
            // 1/15, about 1.93; with no held load the forks go in another 0.05 lower.
            float fGoal = (m_fTargetH - m_fPositionZ) / m_fScale - 1.0f / 15.0f;
            if (m_pHeldObject1 == nullptr)
                fGoal -= kSetDown;
            if (!MoveTowardWithTime(&t, m_fForkSpeed, fGoal, &m_fForkLift))
            {
                turnForForks();
                return 0;
            }
            m_nState = STATE_CREEP_IN;
        }
        if (m_nState == STATE_CREEP_IN)
        {
            const bool bIn = MoveTowardWithTime(&t, m_fForkTransferSpeed, 1.0, &m_fCreep);
            turnForForks();
            if (!bIn)
                return 0;
            // Forks that came in low rise under the load, and forks with a held load sink to set
            // it down. This must happen before the hand-over, which changes m_pHeldObject1 and
            // with it the sign.
            m_fForkLift += m_pHeldObject1 != nullptr ? -kSetDown : kSetDown;
            m_nState = STATE_IN_POSITION;
        }
        if (m_nState == STATE_IN_POSITION && !WorkInPosition())
            return 0;
        if (m_nState == STATE_CREEP_OUT)
        {
            if (!MoveTowardWithTime(&t, m_fForkTransferSpeed, 0.0, &m_fCreep))
                return 0;
            m_nState = STATE_LOWER;
        }
        if (m_nState == STATE_LOWER)
        {
            if (!MoveTowardWithTime(&t, m_fForkSpeed, 0.0, &m_fForkLift))
                return 0;
            // The loop goes on, so time left over in this step already serves the next command.
            FinishCommand();
        }
        // A pass that began in none of the fork phases has used no time, so going round again
        // would never end.
        if (nPhaseState != STATE_LIFT && nPhaseState != STATE_CREEP_IN &&
            nPhaseState != STATE_IN_POSITION && nPhaseState != STATE_CREEP_OUT &&
            nPhaseState != STATE_LOWER)
            break;
    }
    return 0;
}

// ---- Links, copy, menu, drawing ----

void CFelgramFork::OnElementDeleted(CGLElement* pGone)
{
    CGLElement::OnElementDeleted(pGone);
    if (m_pHeldObject1 == pGone)
        m_pHeldObject1 = nullptr;
    // m_bTargetKnown is left set, so TargetDevice returns null instead of searching for the name
    // again, and a pickup waiting on this device ends with an error.
    if (m_pTargetDevice == pGone)
        m_pTargetDevice = nullptr;
    m_pFloorMoves->RemoveWaysThrough(pGone);
    m_pClimb->OnElementRemoved(pGone);
}

void CFelgramFork::Copy(CGLElement* /*pTarget*/)
{
    ShowMessageBox("CFelgramFork::Copy() not implemented!");
}

void CFelgramFork::ShowContextMenu()
{
    TrackElementMenu(FORKLIFT_MENU, IDM_FORKLIFT_MENUS, nullptr);
}

void CFelgramFork::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    // In GL selection mode, hits on the truck's shape are reported under this id.
    glLoadName(static_cast<GLuint>(m_nId));
    glPushMatrix();
    glScalef(m_fScale, m_fScale, m_fScale);
    // The creep moves the whole truck along its axis, not just the forks, and the loads drawn
    // below move with it.
    glTranslatef(0.0f, 0.0f, m_fCreep);
    if (bDrawShape)
    {
        // Body and wheels in colour 1 and 3, mast and carriage in colour 2.
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        glPushMatrix();
        glTranslatef(0.0f, 0.15f, -0.4f);
        DrawBoxOnBase(1.0, 1.0, 1.6, 1);
        glPopMatrix();
        SetGLColor(m_fColor3R, m_fColor3G, m_fColor3B);
        ApplyColor();
        for (const float x : {-0.45f, 0.45f})
            for (const float z : {-0.9f, 0.2f})
            {
                glPushMatrix();
                glTranslatef(x, 0.0f, z);
                DrawBoxOnBase(0.15, 0.3, 0.3, 1);
                glPopMatrix();
            }
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        ApplyColor();
        glPushMatrix();
        glTranslatef(0.0f, 0.0f, 0.45f);
        // Dividing by the scale cancels the scaling above, so the mast stands m_fForkHeight tall
        // in the model: 2.0 / 0.63 is about 3.17 units, drawn as 2.0.
        DrawBoxOnBase(0.9, m_fForkHeight / m_fScale, 0.25, 1);
        glTranslatef(0.0f, m_fForkLift, 0.15f);
        for (const float x : {-0.3f, 0.3f})
        {
            glPushMatrix();
            glTranslatef(x, 0.0f, 0.6f);
            DrawBoxOnBase(0.12, 0.05, 1.2, 1);
            glPopMatrix();
        }
        glPopMatrix();
    }
    if (bDrawChildren)
    {
        // On the fork tips of this truck's shape, whose forks run centred along its axis.
        glPushMatrix();
        // The extra 0.05 is the thickness of the fork boxes, so loads rest on top of them.
        glTranslatef(0.0f, m_fForkLift + 0.05f, 1.3f);
        // Loads have their own sizes, so the truck's scale is undone before they are drawn.
        glScalef(1.0f / m_fScale, 1.0f / m_fScale, 1.0f / m_fScale);
        glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
        for (CGLElement* p : m_WorkList)
            p->Draw(pView);
        if (m_pHeldObject1 != nullptr)
            m_pHeldObject1->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
    glPopMatrix();
}

// ---- Archive ----

void CFelgramFork::Serialize(CArchive& ar)
{
    // The same calls write and read, so their order is the record format: a new field goes behind
    // a new version number, not between existing ones.
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(CLASS_VERSION, "CFelgramFork");
    ar.Field(m_nState);
    ar.Field(m_fScale);
    ar.Field(m_fTargetX);
    ar.Field(m_fTargetH);
    ar.Field(m_fTargetY);
    ar.Field(m_nCounterValue);
    ar.Field(m_fStackingHeight);
    ar.Field(m_strDataFileName);
    ar.Field(m_fPickTime);
    ar.Field(m_fDeliverTime);
    for (std::string* p : {&m_strCommand, &m_strSpare1, &m_strTargetName, &m_strSpare2})
        ar.Field(*p);
    ar.Field(m_nLoadsPerPick);
    ar.Field(m_nLoadsTaken);
    ar.Field(m_fWaitTime);
    ar.Field(m_fWaited);
    // For an older record these fields are not read and keep the values they already have.
    if (nVer >= FORK_V2_FORKS)
        for (float* p :
             {&m_fForkHeight, &m_fForkSpeed, &m_fForkLift, &m_fForkTransferSpeed, &m_fCreep})
            ar.Field(*p);
    ar.Field(nVer, FORK_V3_COMMENT, m_strComment);
    if (nVer >= FORK_V4_WALK)
    {
        ar.Field(m_strStockName);
        m_pWalk->Serialize(ar);
    }
    if (nVer >= FORK_V5_FLOORS)
    {
        m_pFloorMoves->Serialize(ar);
        m_pClimb->Serialize(ar);
        ar.Field(m_nTargetFloor);
    }
    ar.Field(nVer, FORK_V6_SPARES, m_nSpare1);
    ar.Field(nVer, FORK_V6_SPARES, m_nSpare2);
    // Storing ends here; everything below rebuilds and checks the state after reading.
    if (ar.IsStoring())
    {
        ar.WriteStringList(m_SpareTexts);
        ar.WriteObjectList(m_Commands);
        return;
    }
    m_SpareTexts.clear();
    ar.ReadStringList(m_SpareTexts);
    // Frees the commands the truck already holds before the list is filled from the record, as
    // clearing the pointers alone would leak them.
    DeleteCommands();
    ar.ReadOwnedObjectList(m_Commands);
    // Relies on STATE_IDLE being the lowest and STATE_CLIMB the highest state; a state added
    // outside that range would be rejected on reading.
    if (m_nState < STATE_IDLE || m_nState > STATE_CLIMB)
        throw CArchiveException(CArchiveException::generic,
                                "CFelgramFork " + m_strName + ": motion state " +
                                    std::to_string(m_nState) + " is not one of its states");
    if (m_Commands.size() > kMaxArchivedCommands)
        throw CArchiveException(CArchiveException::generic,
                                "CFelgramFork " + m_strName + ": too many commands");
    m_pWalk->SetMover(this);
    m_nClassVersion = CLASS_VERSION;
    // The record keeps the cell's point but not its bay and level.
    m_bCellFromTarget = 1;
    // Pointers are not part of the record. The device is found again by m_strTargetName when it is
    // next needed.
    m_pTargetDevice = nullptr;
    m_bTargetKnown = false;
}
