// The decision point: construction, the archive record, the room query, accepting a load and its
// outlet, the main-line and branch-lane step and the pusher cycle. The step walks each lane once
// and allocates nothing.
#include "devices/conveyors/GLDecisionPointConveyer.h"

#include "control/BranchLogic.h"
#include "data/PLCDeviceInterface.h"
#include "devices/conveyors/ConveyerMessaging.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementListFind.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementUnits.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "kernel/TimerManager.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/Safeguards.h"

// Carries loads along a main line and sends marked ones into one or two branch lanes. AddBox
// checks the room, appends the load to the main line and has its outlet chosen as mark bits on the
// load; TransferStep then moves the pusher, the branch lanes and last the main line, where
// MoveLoad diverts a marked load at the branch point. In each lane the front entry is the furthest
// downstream and the back one the newest, with positions measured to the load's centre from the
// lane's start. The pusher state runs 0, 1 (going out), 2 (out), 3 (load taken), 4 (returning) and
// back to 0, and holds up main-line loads meanwhile.
IMPLEMENT_SERIAL(CGLDecisionPointConveyer, CGLElement, VERSIONABLE_SCHEMA | 4)

namespace
{
constexpr unsigned int kLoadFlag1 = 0x1u;
constexpr float kPositionTolerance = 0.001f; // m: load positions compare within it

// Versions of the decision-point record: what each added (older records keep the initial value).
enum : int
{
    DP_V2_KAKUDO = 2, // before it the branch length ran from the main line's edge
    DP_V3_INPUT_ROTATION = 3,
    DP_V4_EDGE_OFFSET = 4,
    DP_V5_BRANCH_FLAG = 5,
    DP_V6_BUNKI_KAN = 6,
    DP_V7_FORMS = 7, // before it the speed and one form code came first
    DP_V8_USE_EDGE_OFFSET = 8,
    DP_V9_RANDOM = 9,
    DP_V10_BRANCH2_LOADS = 10,
    DP_V11_FINISH_BRANCH = 11,
    DP_V12_STATION2 = 12,
    DP_V14_NEW_ARCHIVE = 14,
    DP_V15_POSITIONS = 15,
    DP_V16_BRANCH2_LENGTH = 16,
    DP_V17_CLEAR_OF_MAIN = 17,
    DP_V18_RULES = 18,
    DP_V19_DRAW_CACHE = 19,
    DP_V20_QUEUE_LIMIT = 20,
    DP_V21_PUSHER = 21,
    DP_V22_PLC = 22,
    DP_V23_RESERVED = 23,
    DP_V24_PUSHER_STATE = 24,
    // Storing stamps records with this value, so a new field needs a version step of its own, this
    // value raised to it and a place after the existing fields.
    DP_VERSION = DP_V24_PUSHER_STATE,
};

// The draw cache's bits.
enum : int
{
    DRAW_BRANCHES = 1,
    DRAW_BRANCH1 = 2,
    DRAW_BRANCH2 = 4,
    DRAW_VALID = 8,
};

// The points and the control-word bits their outputs drive (the two trigger points share one).
constexpr CConveyerPlcPoint kPlcPoints[] = {
    {1000021, 1,
     "\xE3\x83\x97\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA3\xE3\x83\xBC\xE6\xAD\xA3\xE8\xBB\xA2", 0x400},
    {1000022, 1,
     "\xE3\x83\x97\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA3\xE3\x83\xBC\xE9\x80\x86\xE8\xBB\xA2", 0x800},
    {1000023, 1,
     "\xE3\x83\x97\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA3\xE3\x83\xBC\xE9\xAB\x98\xE9\x80\x9F",
     0x1000},
    {1000006, 1, "\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x99\xE3\x82\xA2\xE9\xA7\x86\xE5\x8B\x95", 0x200},
    {1000027, 1,
     "\xE3\x83\x97\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA3\xE3\x83\xBC\xE3\x82\xAF\xE3\x83\xA9\xE3\x83"
     "\x83\xE3\x83\x81",
     0x2000},
    {1000031, 0,
     "\xE6\x88\xBB\xE3\x82\x8A\xE8\xBF\x91\xE6\x8E\xA5\xE3\x82\xB9\xE3\x82\xA4\xE3\x83\x83\xE3\x83"
     "\x81",
     0},
    {1000052, 0,
     "\xE3\x83\x97\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA3\xE3\x83\xBC\xE6\x9C\x80\xE9\x81\xA0\xE3\x82"
     "\xB9\xE3\x82\xA4\xE3\x83\x83\xE3\x83\x81",
     0},
    {1000062, 1,
     "ON\xE3\x83\x88\xE3\x83\xAA\xE3\x82\xAC\xE3\x83\xBC\xEF\xBC\x88\xE3\x83\x88\xE3\x83\xAA\xE3"
     "\x82\xAC\xE3\x83\xBC\xE3\x83\xA2\xE3\x83\xBC\xE3\x83\x89\xE5\xB0\x82\xE7\x94\xA8\xEF\xBC"
     "\x89",
     0x4000},
    {1000063, 1,
     "OFF\xE3\x83\x88\xE3\x83\xAA\xE3\x82\xAC\xE3\x83\xBC(\xE3\x83\x88\xE3\x83\xAA\xE3\x82\xAC\xE3"
     "\x83\xBC\xE3\x83\xA2\xE3\x83\xBC\xE3\x83\x89\xE5\xB0\x82\xE7\x94\xA8\xEF\xBC\x89",
     0x4000},
};

// The position is the load's centre: a 0.5 m load at 1.0 has its front at 1.25 and its rear at
// 0.75.
float DecisionPointConveyerFront(const CGLElement* p)
{
    return p->GetLocalX() + p->m_fLength / 2.0f;
}

float DecisionPointConveyerRear(const CGLElement* p)
{
    return p->GetLocalX() - p->m_fLength / 2.0f;
}
} // namespace

// ---- Construction ----

CGLDecisionPointConveyer::CGLDecisionPointConveyer()
{
    // During construction a derived class's override isn't reached, so such a class has to set its
    // own values.
    CGLDecisionPointConveyer::InitializeElement();
}

CGLDecisionPointConveyer::~CGLDecisionPointConveyer()
{
    CConveyerMessaging(*this, CConveyerMessaging::EArrivalReports::First).Free();
    m_pPLCInterface.reset();
    FreeDisplayLists();
    // Without a document, or with one that is closing, the loads are left alone here; otherwise
    // those of the three lanes go with the conveyor.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    RemoveLoadsOfLists(this, {&m_WorkList, &m_ChildList, &m_BranchList2}, true);
}

void CGLDecisionPointConveyer::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = DP_VERSION;
    m_fLength = 2.1f;
    m_fWidth = 0.4f;
    m_fHeight = 0.7f;
    m_fSpeed = 0.8f;
    m_fCycleTime = 1.0f;
    m_bPower = 1;
    m_nForm = 0;
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_bLegs = 1;
    m_fKakudo = 90.0f;
    m_nBunkiKan = 2;
    m_nStationNumber = m_nStationNumber2 = 98;
    m_strOldBarCode = "barcode001";
    m_strOldDestination.clear();
    m_bBranchFlag = 0;
    m_nPusherState = 0;
    m_fPushTime = 1.0f;
    m_fReturnTime = 0.2f;
    m_fPushStroke = 1.0f;
    m_nMaxQueueBeforeBranch = 0;
    m_nDrawCache = 0;
    m_bPlaceClearOfMain = 0;
    m_fBranchLength = m_fBranchLength2 = 1.05f;
    m_fBranchPosition = m_fBranchPosition2 = 1.05f;
    m_bInputRotation = 0;
    m_fInputRotationAngle = 0.0f;
    m_fDwellElapsed = 0.0f;
    m_bDwellAtBranch = 0;
    m_bLimitLoads = 0;
    m_nMaxLoadCount = 0;
    m_fLoadGap = 0.03f;
    m_bTurnOnBranch = 0;
    m_fTurnedLengthAngle = 0.0f;
    m_bRandomBranch = 0;
    m_fMainRatio = m_fBranchRatio = m_fBranchRatio2 = 1.0f;
    // The kind number follows the side: 21 for left, 22 for the cross and T forms, 20 for the
    // rest.
    m_nKind = m_nRightLeft == SIDE_LEFT                              ? 21
              : m_nRightLeft == SIDE_CROSS || m_nRightLeft == SIDE_T ? 22
                                                                     : 20;
    // The kind number's companion word is not kept: nothing reads it for a decision point.
    m_fRoomLength = m_fLength / 2.0f; // the base spare length value
    // A second call keeps the existing rule object, while the PLC interface below is made anew, so
    // its points aren't added twice.
    if (!m_pBranchLogic)
        m_pBranchLogic = std::make_unique<CBranchLogic>();
    m_pBranchLogic->SetOwner(this);
    // Loaded after the fixed values above, so that stored defaults can replace them.
    LoadTypeDefaults(this); // unless Ctrl is held
    m_pPLCInterface = std::make_unique<CPLCDeviceInterface>();
    for (const CConveyerPlcPoint& p : kPlcPoints)
        m_pPLCInterface->AddPLCPoint(p.nId, p.nKind, p.pszName, "", 1);
    ReserveLanes();
}

// Puts both branch points back to the middle, 1.5 for a length of 3.0. A caller that sets length
// and branch positions has to set the length first, or its positions are lost.
void CGLDecisionPointConveyer::SetLength(float fValue)
{
    m_fLength = fValue;
    m_fBranchPosition = m_fBranchPosition2 = fValue / 2.0f;
}

// Answers null while the element has no document, so callers have to check before using it.
CTimerManager* CGLDecisionPointConveyer::Timers() const
{
    CElementDocServices* pDoc = m_pDocument;
    return pDoc ? pDoc->GetTimerManager() : nullptr;
}

// Adds no name to the list; it creates the push and return timers and keeps their ids. It needs
// the document to be set and does nothing without one. Another call would create a second pair and
// replace the ids.
void CGLDecisionPointConveyer::GetCreatedNames(std::vector<std::string>& /*names*/)
{
    CTimerManager* pTimers = Timers();
    if (pTimers == nullptr)
        return;
    const int nFlags = CTimer::FLAG_OWNER_POWER | CTimer::FLAG_PARENT_POWER;
    m_nPushTimerId = pTimers->AddTimer(this, nFlags);
    pTimers->SetTimerLimit(this, m_nPushTimerId, m_fPushTime);
    m_nReturnTimerId = pTimers->AddTimer(this, nFlags);
    pTimers->SetTimerLimit(this, m_nReturnTimerId, m_fReturnTime);
}

// ---- Archive ----

void CGLDecisionPointConveyer::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        SettleTakenLoad(); // a pushed load put back is saved with its push under way
    // The base record comes first, and the conversions below rely on it for width and length. From
    // here the order of the fields is the file layout, so it must stay the same for reading and
    // writing.
    CGLElement::Serialize(ar);
    const bool bStore = ar.IsStoring();
    // A newer record is refused: read in this layout its unknown fields would shift the rest.
    const int nVer = ar.SerializeVersion(DP_VERSION, "CGLDecisionPointConveyer");
    if (!bStore && nVer < DP_V7_FORMS)
    {
        // The old record held the speed and one form code that also coded the surface.
        std::int32_t nCode = 0;
        ar >> m_fSpeed >> nCode;
        if (nCode >= 0 && nCode < 4) // a negative code names no form: the form stays
            m_nForm = nCode;
        else if (nCode == 4 || nCode == 5)
        {
            // Codes 4 and 5 become surface values 1 and 2 on form 0.
            m_nForm2 = nCode - 3;
            m_nForm = 0;
        }
    }
    ar.Field(m_strOldBarCode);
    ar.Field(m_fBranchLength);
    ar.Field(m_bLegs);
    ar.Field(m_nStationNumber);
    ar.Field(m_bBarCodeFlag);
    ar.Field(m_strOldDestination);
    ar.Field(m_bDestinationFlag);
    ar.Field(m_bRotateBranchElementBox);
    if (!bStore && nVer < DP_V7_FORMS)
        m_bTurnOnBranch = m_bRotateBranchElementBox;
    ar.Field(m_fBranchSetupTime);
    // An old set-up time becomes a dwell at the branch point: 1.5 s turns the dwell on with a
    // cycle time of 1.5. With 0 the dwell settings stay as they are.
    if (!bStore && nVer < DP_V7_FORMS && m_fBranchSetupTime > 0.0f)
    {
        m_bDwellAtBranch = 1;
        m_fCycleTime = m_fBranchSetupTime;
    }
    if (!bStore && nVer < DP_V2_KAKUDO)
    {
        m_fKakudo = 90.0f;
        // On a 0.4 m wide deck a stored length of 1.25 becomes 1.05.
        m_fBranchLength -= m_fWidth / 2.0f;
    }
    ar.Field(nVer, DP_V2_KAKUDO, m_fKakudo);
    ar.Field(nVer, DP_V3_INPUT_ROTATION, m_bInputRotation);
    ar.Field(nVer, DP_V3_INPUT_ROTATION, m_fInputRotationAngle);
    if (nVer >= DP_V4_EDGE_OFFSET)
        ar.Field(m_fEdgeOffset);
    else
    {
        // Derived from the branch angle and width, so both have to be read by now. With a width of
        // 0.4, an angle of 90 degrees gives 0.2 and one of 60 degrees gives about 0.115.
        const double a = (90.0 - m_fKakudo) * std::numbers::pi / 180.0;
        m_fEdgeOffset = static_cast<float>((1.0 - std::sin(a)) * (m_fWidth / 2.0) / std::cos(a));
    }
    ar.Field(nVer, DP_V5_BRANCH_FLAG, m_bBranchFlag);
    ar.Field(nVer, DP_V6_BUNKI_KAN, m_nBunkiKan);
    ar.Field(nVer, DP_V7_FORMS, m_nForm2);
    ar.Field(nVer, DP_V7_FORMS, m_nForm3);
    ar.Field(nVer, DP_V7_FORMS, m_fDwellElapsed);
    ar.Field(nVer, DP_V7_FORMS, m_bDwellAtBranch);
    ar.Field(nVer, DP_V7_FORMS, m_nMaxLoadCount);
    ar.Field(nVer, DP_V7_FORMS, m_bLimitLoads);
    ar.Field(nVer, DP_V7_FORMS, m_fLoadGap);
    ar.Field(nVer, DP_V7_FORMS, m_bTurnOnBranch);
    ar.Field(nVer, DP_V7_FORMS, m_fTurnedLengthAngle);
    ar.Field(nVer, DP_V8_USE_EDGE_OFFSET, m_bUseEdgeOffset);
    if (!bStore && nVer < DP_V7_FORMS)
        m_bUseEdgeOffset = 1;
    // With the offset in use, the second branch takes over the first one's value on loading.
    if (!bStore && m_bUseEdgeOffset)
        m_fEdgeOffset2 = m_fEdgeOffset;
    ar.Field(nVer, DP_V9_RANDOM, m_bRandomBranch);
    ar.Field(nVer, DP_V9_RANDOM, m_fMainRatio);
    ar.Field(nVer, DP_V9_RANDOM, m_fBranchRatio);
    ar.Field(nVer, DP_V9_RANDOM, m_fBranchRatio2);
    if (nVer >= DP_V10_BRANCH2_LOADS)
        ar.ObjectList(m_BranchList2);
    ar.Field(nVer, DP_V11_FINISH_BRANCH, m_nFinishBranchNo1);
    ar.Field(nVer, DP_V11_FINISH_BRANCH, m_nFinishBranchNo2);
    // The key is rebuilt from its two numbers, 3 and 5 giving "3-5", and only when both are above
    // zero.
    if (!bStore && nVer >= DP_V11_FINISH_BRANCH && m_nFinishBranchNo1 > 0 && m_nFinishBranchNo2 > 0)
    {
        char sz[32];
        std::snprintf(sz, sizeof sz, "%d-%d", m_nFinishBranchNo1, m_nFinishBranchNo2);
        m_strFinishBranchKey = sz;
    }
    ar.Field(nVer, DP_V12_STATION2, m_nStationNumber2);
    ar.Field(nVer, DP_V12_STATION2, m_nOldRuleMode);
    if (!bStore && nVer < DP_V14_NEW_ARCHIVE)
        m_bOldArchive = 1;
    if (!bStore && m_bTurnOnBranch)
        m_fTurnedLengthAngle = 90.0f;
    // Has to come before the two fields below: an older record doesn't hold them, and they then
    // keep this middle position.
    if (!bStore && nVer < DP_V15_POSITIONS)
        m_fBranchPosition = m_fBranchPosition2 = m_fLength / 2.0f;
    ar.Field(nVer, DP_V15_POSITIONS, m_fBranchPosition);
    ar.Field(nVer, DP_V15_POSITIONS, m_fBranchPosition2);
    ar.Field(nVer, DP_V16_BRANCH2_LENGTH, m_fBranchLength2);
    ar.Field(nVer, DP_V17_CLEAR_OF_MAIN, m_bPlaceClearOfMain);
    if (nVer >= DP_V18_RULES)
        m_pBranchLogic->Serialize(ar);
    else if (!bStore && !IsCross()) // the cross form converts with its own part
    {
        // The conversion uses the barcode, destination, station and rule mode read above. The
        // finish-branch row comes second, because it is added to the group this call creates.
        AddOldRuleGroup(1, m_bBarCodeFlag, m_strOldBarCode, m_bDestinationFlag, m_strOldDestination,
                        m_nStationNumber);
        AddOldFinishBranchRow(1);
    }
    ar.Field(nVer, DP_V19_DRAW_CACHE, m_nDrawCache);
    ar.Field(nVer, DP_V20_QUEUE_LIMIT, m_nMaxQueueBeforeBranch);
    if (nVer >= DP_V21_PUSHER)
    {
        ar.Field(m_fPushStroke);
        ar.Field(m_fPushTime);
        ar.Field(m_nPushTimerId);
        ar.Field(m_fReturnTime);
        ar.Field(m_nReturnTimerId);
        CElementDocServices* pDoc = ar.m_pElementDocument;
        CTimerManager* pTimers = pDoc ? pDoc->GetTimerManager() : nullptr;
        CTimerManager scratch; // without a document the timer record is read and dropped
        (pTimers ? *pTimers : scratch).SerializeElementTimers(ar, this);
        // Id 0 is no timer: a point made without its set-up (as generated models once were)
        // gets its timers now, or as a pusher it would never let its load go.
        if (!bStore && pTimers && m_nPushTimerId == 0 && m_nReturnTimerId == 0)
        {
            // GetCreatedNames reaches the timer manager through this member, so it has to be set
            // before the call.
            m_pDocument = pDoc;
            std::vector<std::string> created;
            GetCreatedNames(created);
        }
    }
    else if (!bStore && ar.m_pElementDocument)
    {
        // Records from before the pusher hold no timers, so they are created on loading.
        m_pDocument = ar.m_pElementDocument;
        std::vector<std::string> created;
        GetCreatedNames(created);
    }
    if (nVer >= DP_V22_PLC)
        m_pPLCInterface->Serialize(ar);
    ar.Field(nVer, DP_V23_RESERVED, m_nReserved);
    // Loaded along with the timers above, so a push that was under way when saving can go on from
    // its state.
    ar.Field(nVer, DP_V24_PUSHER_STATE, m_nPusherState);
    if (!bStore)
    {
        if (ar.m_pElementDocument)
            m_pDocument = ar.m_pElementDocument;
        m_fRoomLength = m_fLength / 2.0f;
        m_nVersion = DP_VERSION;
        m_pBranchLogic->SetOwner(this);
    }
}

void CGLDecisionPointConveyer::AddOldRuleGroup(int nKind, int bBarCodeFlag,
                                               const std::string& strBarCode, int bDestinationFlag,
                                               const std::string& strDestination, int nStation)
{
    // The old rule mode: 0 every condition, 1 the barcode, 2 the destination, 3 the station.
    const std::string strInfo = LoadResString(877);
    // The group is handed to the rule list below as a plain pointer and isn't deleted here.
    auto* pGroup = new CDepalRule;
    pGroup->m_strName = nKind == 2 ? "Set2_1" : "Set1_1";
    auto add = [&](unsigned nField, const std::string& strValue, const char* pszFlag)
    {
        // The row's number comes from the rows already present. Mode 0 gives barcode, destination
        // and station as Rule1 to Rule3, while mode 3 gives the station alone as Rule1.
        pGroup->AddRow({"Rule" + std::to_string(pGroup->GetRowCount() + 1), "", strInfo,
                        LoadResString(nField), strValue, pszFlag});
    };
    const int m = m_nOldRuleMode;
    if (m == 0 || m == 1)
        add(12076, strBarCode, bBarCodeFlag ? "true" : "false");
    if (m == 0 || m == 2)
        add(11487, strDestination, bDestinationFlag ? "true" : "false");
    if (m == 0 || m == 3)
        add(873, std::to_string(nStation), "");
    m_pBranchLogic->GetRules(nKind).push_back(pGroup);
    if (nKind == 2)
        m_pBranchLogic->SetSecondInUse(true);
    else
        m_pBranchLogic->SetFirstInUse(true);
}

void CGLDecisionPointConveyer::AddOldFinishBranchRow(int nKind)
{
    std::vector<CDepalRule*>& rules = m_pBranchLogic->GetRules(nKind);
    // Adds a row only for the values 0 and 1, so the initial value 2 adds none. Without a group
    // there is nothing to add it to.
    if ((m_nBunkiKan != 0 && m_nBunkiKan != 1) || rules.empty())
        return;
    rules.front()->AddRow({"RuleBunkiKan1", "", LoadResString(867),
                           LoadResString(m_nBunkiKan == 1 ? 866 : 865), m_strFinishBranchKey,
                           "false"});
}

// ---- Outlet choice ----

int CGLDecisionPointConveyer::DrawOutlet() const
{
    // A zero weight never wins, even when the draw gives 0.
    if (IsCross())
    {
        int b1 = 0, b2 = 0;
        if (!ChooseByWeight3(m_fMainRatio, m_fBranchRatio, m_fBranchRatio2, &b1, &b2))
            return 0;
        // A branch 1 drawn with no weight passes to branch 2 if that has one, and otherwise to the
        // main line.
        if (b1 && m_fBranchRatio <= 0.0f)
            b1 = 0, b2 = m_fBranchRatio2 > 0.0f ? 1 : 0;
        if (b2 && m_fBranchRatio2 <= 0.0f)
            b2 = 0;
        return (b1 || b2 ? DRAW_BRANCHES : 0) | (b1 ? DRAW_BRANCH1 : 0) | (b2 ? DRAW_BRANCH2 : 0);
    }
    if (!ChooseByWeight2(m_fMainRatio, m_fBranchRatio) || m_fBranchRatio <= 0.0f)
        return 0;
    return DRAW_BRANCHES | DRAW_BRANCH1;
}

void CGLDecisionPointConveyer::ChooseOutlet(CGLElement* pLoad)
{
    bool b1 = false, b2 = false;
    if (m_bRandomBranch)
    {
        // Uses up the draw a preview has already made, so that the load goes where its sender was
        // told it would. Without a preview it draws now.
        const int nDraw = m_nDrawCache != 0 ? m_nDrawCache : DrawOutlet();
        b1 = (nDraw & DRAW_BRANCH1) != 0;
        b2 = (nDraw & DRAW_BRANCH2) != 0;
    }
    else
    {
        b1 = m_pBranchLogic->EvaluateFirst(pLoad);
        // The second rule set is evaluated on the other forms too and only its answer dropped;
        // behind the IsCross test with && the call would be skipped there.
        const bool bSecond = m_pBranchLogic->EvaluateSecond(pLoad);
        b2 = IsCross() && bSecond;
    }
    unsigned int& flags = pLoad->m_Flags[0];
    // Both marks are written afresh, so those from an earlier decision point don't survive. If
    // both rule sets match, both marks stay set and the later steps try branch 1 first.
    flags = b1 ? flags | DP_LOAD_BRANCH1 : flags & ~DP_LOAD_BRANCH1;
    flags = b2 ? flags | DP_LOAD_BRANCH2 : flags & ~DP_LOAD_BRANCH2;
    // Empties the cache for the next load, which would otherwise repeat this one's draw.
    m_nDrawCache = 0;
}

// Answers whether the load would go to a branch, without marking it. A random draw is kept until
// ChooseOutlet uses it, so asking again for the same load can't change the outcome.
bool CGLDecisionPointConveyer::PreviewOutlet(CGLElement* pLoad)
{
    if (m_bRandomBranch)
    {
        if ((m_nDrawCache & DRAW_VALID) == 0)
            m_nDrawCache = DrawOutlet() | DRAW_VALID;
        return (m_nDrawCache & DRAW_BRANCHES) != 0;
    }
    const bool b1 = m_pBranchLogic->EvaluateFirst(pLoad);
    const bool b2 = m_pBranchLogic->EvaluateSecond(pLoad);
    return b1 || (IsCross() && b2);
}

// ---- Room and accepting a load ----

float CGLDecisionPointConveyer::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    // Asking for room can make and store the random draw through PreviewOutlet, so this isn't a
    // pure read; PeekFreeRoom is.
    const int n = m_nMaxQueueBeforeBranch;
    if (n > 0 && pLoad && static_cast<int>(m_WorkList.size()) >= n - 1)
    {
        // The loads on the line before the branch point count from 1, the most upstream first:
        // n of them, with a load among them or the arriving one bound for a branch, are full.
        bool bWillBranch = PreviewOutlet(pLoad);
        int i = 0;
        for (auto it = m_WorkList.rbegin(); it != m_WorkList.rend(); ++it)
        {
            CGLElement* p = *it;
            // The walk starts at the newest load and stops at the first one past the branch point.
            // With a limit of 3 and loads at 0.1, 0.5 and 0.9 before a branch point of 1.05, one
            // branch mark among them, or on the arriving load, gives room 0.
            if (p->GetLocalX() > m_fBranchPosition)
                break;
            ++i;
            if (!bWillBranch && (p->m_Flags[0] & (DP_LOAD_BRANCH1 | DP_LOAD_BRANCH2)) != 0)
                bWillBranch = true;
            if (bWillBranch && i >= n)
                return 0.0f;
        }
    }
    return PeekFreeRoom(pFrom);
}

float CGLDecisionPointConveyer::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    // The queue before the branch counts only for a load asked about.
    const bool bMainEmpty = m_WorkList.empty();
    // Room is the distance from the inlet to the newest load's rear. It is negative while that
    // load still sticks out at the inlet, and the cases below pass such a value on.
    const float fLastRear = bMainEmpty ? 0.0f : DecisionPointConveyerRear(m_WorkList.back());
    const bool bBranchesEmpty = m_ChildList.empty() && (!IsCross() || m_BranchList2.empty());
    float fRoom = 0.0f;
    if (!m_bLimitLoads)
        fRoom = bMainEmpty ? m_fLength : fLastRear;
    else if (m_nMaxLoadCount == 0)
    {
        // With the limit on and a maximum of 0, the device takes one load at a time: any load on
        // the main line or in a branch lane closes the inlet.
        if (bMainEmpty)
            fRoom = bBranchesEmpty ? m_fLength : 0.0f;
        else
            fRoom = fLastRear <= 0.0f ? fLastRear : 0.0f;
    }
    else
    {
        const int nCount = static_cast<int>(m_WorkList.size() + m_ChildList.size() +
                                            (IsCross() ? m_BranchList2.size() : 0));
        if (bMainEmpty && bBranchesEmpty)
            fRoom = m_fLength;
        else if (nCount < m_nMaxLoadCount)
            fRoom = bMainEmpty ? m_fLength : fLastRear;
        else
            fRoom = bMainEmpty ? 0.0f : (fLastRear <= 0.0f ? fLastRear : 0.0f);
    }
    // While the pusher is not at rest, room ends at the edge of its path: 1.05 - 0.2 = 0.85 with
    // the initial values.
    if (IsPusherForm() && m_nPusherState != 0)
        fRoom = std::min(fRoom, m_fBranchPosition - m_fWidth / 2.0f);
    return fRoom;
}

int CGLDecisionPointConveyer::AddBox(CGLElement* pLoad)
{
    // The load is set down with its centre on the inlet, so only its front half has to fit: 0.25 m
    // for a 0.5 m load.
    if (pLoad == nullptr || GetFreeRoom(nullptr, pLoad) < pLoad->m_fLength / 2.0f)
        return 0;
    if (CGLConveyer::s_bTraceTexts && m_pDocument)
        m_pDocument->TraceEvent(pLoad->GetName() + " arrived at here. Barcode is " +
                                    pLoad->GetBarCode() + ".",
                                0, 1, this);
    if (!m_ConnectionList.empty())
    {
        static const std::string kConnection = "JobRequestConnect1";
        SendJobRequest(kConnection, this, pLoad, 0, GetJobRequestGroup(), false); // first only
    }
    pLoad->SetPositionXY(0.0f, 0.0f);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    if (m_bInputRotation)
        pLoad->SetLocalRotationZ(
            NormalizeRotation(pLoad->GetLocalRotationZ() + m_fInputRotationAngle));
    // Appending at the back keeps the newest load last, which the room query and the follower
    // limits rely on.
    m_WorkList.push_back(pLoad);
    ChooseOutlet(pLoad);
    return 1;
}

// ---- The pusher ----

bool CGLDecisionPointConveyer::RequestPush(float fDt)
{
    CTimerManager* pTimers = Timers();
    // The first request starts the push and is refused, as are later ones until UpdatePusher has
    // seen the timer expire. The request that finds state 2 is granted and moves on to 3, so one
    // stroke lets one load through.
    if (m_nPusherState == 0 && pTimers)
    {
        pTimers->ResetTimer(this, m_nPushTimerId);
        pTimers->SetTimerLimit(this, m_nPushTimerId, m_fPushTime);
        pTimers->StartTimer(this, m_nPushTimerId, fDt, 0);
        pTimers->ResetTimer(this, m_nReturnTimerId);
        m_nPusherState = 1;
    }
    if (m_nPusherState == 2)
    {
        m_nPusherState = 3;
        return true;
    }
    return false;
}

void CGLDecisionPointConveyer::UpdatePusher()
{
    CTimerManager* pTimers = Timers();
    if (pTimers == nullptr)
        return;
    // Each call makes one change of state at most. State 3 therefore lasts until the next
    // sub-step, and the return timer starts there.
    if (m_nPusherState == 1 && pTimers->IsTimerExpired(this, m_nPushTimerId))
    {
        pTimers->ResetTimer(this, m_nPushTimerId);
        m_nPusherState = 2;
    }
    else if (m_nPusherState == 3)
    {
        pTimers->ResetTimer(this, m_nReturnTimerId);
        pTimers->SetTimerLimit(this, m_nReturnTimerId, m_fReturnTime);
        pTimers->StartTimer(this, m_nReturnTimerId, 0.0, 0);
        m_nPusherState = 4;
    }
    else if (m_nPusherState == 4 && pTimers->IsTimerExpired(this, m_nReturnTimerId))
    {
        pTimers->ResetTimer(this, m_nReturnTimerId);
        m_nPusherState = 0;
    }
}

// Moves the load sideways along with the stroke while the pusher goes out. It runs before the main
// line moves, so the load's place matches the pusher in the same sub-step.
void CGLDecisionPointConveyer::PushMarkedLoad()
{
    if (m_nPusherState != 1)
        return;
    CGLElement* p = FindFirstBranchLoad();
    if (p == nullptr)
        return;
    const float fStroke = static_cast<float>(PusherStroke());
    // Left and cross forms push towards negative y, the others towards positive y.
    const bool bMinus = m_nRightLeft == SIDE_LEFT || m_nRightLeft == SIDE_CROSS;
    // With the control word's lowest bit set the load keeps its place along the line; otherwise it
    // is set on the branch point.
    const float x = (m_nControlWord & 1u) != 0 ? p->GetLocalX() : m_fBranchPosition;
    p->SetPositionXY(x, bMinus ? -fStroke : fStroke);
}

// The list runs from downstream to upstream, so this is the marked load nearest the line's end.
// Marks for branch 2 don't count, as the pusher serves branch 1 alone.
CGLElement* CGLDecisionPointConveyer::FindFirstBranchLoad() const
{
    for (CGLElement* p : m_WorkList)
        if ((p->m_Flags[0] & DP_LOAD_BRANCH1) != 0)
            return p;
    return nullptr;
}

void CGLDecisionPointConveyer::EndPush()
{
    // Nothing else ends a push whose load is gone: the pusher returns as if the load had been
    // taken into the branch, else it would stay out and hold every later load before the branch
    // point for good. The next branch load gets a push of its own.
    if (m_nPusherState == 1 || m_nPusherState == 2)
        m_nPusherState = 3;
}

double CGLDecisionPointConveyer::PusherStroke() const
{
    const double dFull = m_nForm == FORM_T_PUSHER ? m_fWidth : m_fPushStroke;
    CTimerManager* pTimers = Timers();
    switch (m_nPusherState)
    {
    case 1:
        return pTimers ? pTimers->GetTimerProgress(const_cast<CGLDecisionPointConveyer*>(this),
                                                   m_nPushTimerId) *
                             dFull
                       : 0.0;
    case 2:
    case 3:
        return dFull;
    case 4:
        return pTimers
                   ? (1.0 - pTimers->GetTimerProgress(const_cast<CGLDecisionPointConveyer*>(this),
                                                      m_nReturnTimerId)) *
                         dFull
                   : 0.0;
    default:
        return 0.0;
    }
}

// ---- The step ----

float CGLDecisionPointConveyer::Room(CGLElement* pTarget, CGLElement* pLoad)
{
    // No device behind an outlet means no room there, which keeps loads on the branch lane.
    return pTarget ? pTarget->GetFreeRoom(this, pLoad) : 0.0f;
}

// Room at a branch is checked against the length the load has once it is turned.
float CGLDecisionPointConveyer::EffectiveLength(CGLElement* pLoad)
{
    return m_bTurnOnBranch ? pLoad->GetLengthAt(m_fTurnedLengthAngle) : pLoad->m_fLength;
}

int CGLDecisionPointConveyer::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    // Worked out again only when the angle changed (a value or command may set it during the run).
    if (!(m_fKakudo == m_fSinCosAngle))
    {
        const double a = m_fKakudo * std::numbers::pi / 180.0;
        m_dSin = std::sin(a);
        m_dCos = std::cos(a);
        m_fSinCosAngle = m_fKakudo;
    }
    // Has to precede UpdatePusher: it recognises an untouched take by state 3, which UpdatePusher
    // would turn into 4.
    SettleTakenLoad();
    UpdatePusher(); // a cycle under way ends even when the form has changed since
    if (IsPusherForm())
        PushMarkedLoad();
    // The branch lanes move before the main line, so the space they free can be used by a
    // diversion in the same sub-step.
    MoveBranchLoads(fDt, m_ChildList, m_pBranchNextDevice, m_fBranchLength);
    if (IsCross())
        MoveBranchLoads(fDt, m_BranchList2, m_pBranchNextDevice2, m_fBranchLength2);
    MoveMainLine(fDt);
    if (m_bLogChildCount && nFlag)
        AppendBoxCountRecord();
    return 1;
}

void CGLDecisionPointConveyer::AppendBoxCountRecord()
{
    if (m_pDocument == nullptr)
        return;
    char sz[32];
    // The count covers the main line alone; loads in the branch lanes are left out.
    std::snprintf(sz, sizeof sz, ",%d", static_cast<int>(m_WorkList.size()));
    m_pDocument->AppendRecordField(m_strName + "_BOX_COUNT" + sz);
}

void CGLDecisionPointConveyer::PrepareHandOver(CGLElement* pLoad, CGLElement* pTarget,
                                               float fOvershoot) const
{
    pLoad->m_Flags[0] |= LOAD_FLAG_OVERSHOOT;
    // The distance past the end is scaled to the next device's speed: 0.05 m at 0.8 m/s becomes
    // 0.025 m on a device running at 0.4. A speed of 0 counts as 1 to avoid dividing by zero.
    const float fSpeed = m_fSpeed != 0.0f ? m_fSpeed : 1.0f;
    pLoad->SetLocalX(fOvershoot * pTarget->GetSpeed() / fSpeed);
}

void CGLDecisionPointConveyer::MoveBranchLoads(float fDt, CElementList& lane, CGLElement* pTarget,
                                               float fLaneLength)
{
    if (lane.empty())
        return;
    // The furthest a front may reach. With no next device and a lane of 1.05 this is 1.02, so the
    // centre of a 0.5 m load stops at 0.77.
    float fLimit = Room(pTarget, lane.front()) + fLaneLength - m_fLoadGap;
    std::size_t i = 0;
    while (i < lane.size())
    {
        CGLElement* q = lane[i];
        const float fHalf = q->m_fLength / 2.0f;
        // A load standing exactly at 0 has just come in. With the clear-of-main setting it jumps
        // to where its rear leaves the deck: (0.5 + 0.4) / 2 = 0.45.
        float x = m_bPlaceClearOfMain && q->GetLocalX() == 0.0f ? (q->m_fLength + m_fWidth) / 2.0f
                                                                : q->GetLocalX() + fDt * m_fSpeed;
        if (x + fHalf > fLimit)
            x = fLimit - fHalf;
        // The centre decides: until it reaches the lane's end the load stays here, and its rear
        // less the gap bounds the next one.
        if (x < fLaneLength)
        {
            q->SetLocalX(x);
            fLimit = x - fHalf - m_fLoadGap;
            ++i;
            continue;
        }
        const float xBefore = q->GetLocalX();
        if (pTarget)
        {
            PrepareHandOver(q, pTarget, x - fLaneLength);
            if (pTarget->AddBox(q))
            {
                q->m_Flags[0] &= ~(kLoadFlag1 | LOAD_FLAG_OVERSHOOT);
                // Erasing moves the next load to this index, so the index stays. The limit is
                // asked for again because the next device has just taken a load.
                lane.erase(lane.begin() + static_cast<std::ptrdiff_t>(i));
                if (i < lane.size())
                    fLimit = Room(pTarget, lane[i]) + fLaneLength - m_fLoadGap;
                continue;
            }
            // Refused, it stands where it stood: the carried-over mark named the place it was
            // offered at, which a later taker must not read as its own.
            q->m_Flags[0] &= ~LOAD_FLAG_OVERSHOOT;
            q->SetLocalX(xBefore);
        }
        // Whether refused or without a next device, the load stands and bounds those behind it.
        fLimit = q->GetLocalX() - fHalf - m_fLoadGap;
        ++i;
    }
}

float CGLDecisionPointConveyer::PusherHold(CGLElement* pLoad, float fStep)
{
    if (!IsPusherForm() || m_nPusherState == 0)
        return fStep;
    const float fFront = DecisionPointConveyerFront(pLoad);
    // Would the step bring the load into the pusher's path, or leave it there? Loads wholly short
    // of the path, or well past it, move freely.
    const bool bCrosses =
        DecisionPointConveyerRear(pLoad) + fStep < m_fBranchPosition + pLoad->m_fLength / 2.0f &&
        fFront + fStep >= m_fBranchPosition - m_fWidth / 2.0f;
    if (!bCrosses)
        return fStep;
    // The load being pushed may stand in the path in states 1 and 2. Once its place is taken, the
    // next branch load has to wait until the pusher is back, and other loads wait through the
    // whole cycle.
    const bool bHold = pLoad == FindFirstBranchLoad() ? (m_nPusherState == 3 || m_nPusherState == 4)
                                                      : m_nPusherState != 0;
    if (bHold)
        fStep = (m_fBranchPosition - m_fWidth / 2.0f) - fFront;
    return fStep;
}

float CGLDecisionPointConveyer::HeadAdvance(float fDt, CGLElement* pLoad)
{
    const unsigned int f = pLoad->m_Flags[0];
    // Branch 1 is tested first, as in MoveLoad, so a load with both marks is measured against the
    // outlet it will be offered to.
    CGLElement* pTarget = (f & DP_LOAD_BRANCH1)   ? m_pBranchNextDevice
                          : (f & DP_LOAD_BRANCH2) ? m_pBranchNextDevice2
                                                  : m_pNextDevice;
    // Without a next device the room equals the gap, which cancels out below and lets the front
    // reach the line's end exactly. On a 2.1 m line a front at 2.05 with a full step of 0.08 moves
    // 0.05.
    const float fRoom = pTarget ? pTarget->GetFreeRoom(this, pLoad) : m_fLoadGap;
    const float fEnd = fRoom + m_fLength;
    const float fFull = m_fSpeed * fDt;
    float fStep = DecisionPointConveyerFront(pLoad) + m_fLoadGap + fFull < fEnd
                      ? fFull
                      : fEnd - DecisionPointConveyerFront(pLoad) - m_fLoadGap;
    // Limited by the full step so that a hold line far ahead can't make the load run faster than
    // the line.
    fStep = std::min(PusherHold(pLoad, fStep), fFull);
    return std::max(std::min(fStep, m_fLength), 0.0f);
}

float CGLDecisionPointConveyer::FollowerAdvance(float fDt, CGLElement* pAhead, CGLElement* pLoad)
{
    float fLimit = DecisionPointConveyerRear(pAhead);
    // With the lowest control bit on and 0x200 off, the limit is also held to the summed lengths
    // and gaps of the main-line loads: three loads of 0.5 m with gaps of 0.03 give 1.59.
    if ((m_nControlWord & 1u) != 0 && (m_nControlWord & 0x200u) == 0)
    {
        float fTotal = 0.0f;
        for (CGLElement* p : m_WorkList)
            fTotal += p->m_fLength + m_fLoadGap;
        fLimit = std::min(fLimit, fTotal);
    }
    const float fFull = m_fSpeed * fDt;
    float fStep = DecisionPointConveyerFront(pLoad) + m_fLoadGap + fFull < fLimit
                      ? fFull
                      : fLimit - DecisionPointConveyerFront(pLoad) - m_fLoadGap;
    fStep = std::min(PusherHold(pLoad, fStep), fFull);
    return std::max(fStep, 0.0f);
}

float CGLDecisionPointConveyer::BranchLaneHold(CGLElement* pLoad, float fStep, bool bHead)
{
    const CElementList* pLane = &m_ChildList;
    // Branch 2 is looked at only on a cross form and only while branch 1 is empty.
    if (m_ChildList.empty())
        pLane = IsCross() && !m_BranchList2.empty() ? &m_BranchList2 : nullptr;
    // The sideways push has carried branch 1's newest load off the head's path already; while
    // branch 1 holds a load, that load alone decides (branch 2's are not looked at).
    if (pLane == nullptr || pLane->empty() ||
        (bHead && m_nForm == FORM_SIDE_PUSHER && pLane == &m_ChildList))
        return fStep;
    const CGLElement* b = pLane->back();
    const float t = DecisionPointConveyerRear(b);
    // Splits the newest branch load's rear into parts along and across the main line. At 90
    // degrees a rear 0.1 m into the lane gives 0 and 0.1; that is inside the half width of 0.2, so
    // the next load stops with its front, plus the gap, at the branch point. From 0.2 on it is let
    // go.
    const float d = static_cast<float>(t * m_dCos);
    const float o = static_cast<float>(t * m_dSin);
    const float fA = d + m_fBranchPosition;
    const float fFront = DecisionPointConveyerFront(pLoad) + m_fLoadGap;
    // Within the position tolerance of the hold line a load counts as held there, not past it:
    // else a load brought up to the line would be let go in the next sub-step, into the lane's.
    if (fA + kPositionTolerance > fFront && m_fWidth / 2.0f > o)
        fStep = std::min(fStep, std::max(0.0f, fA - fFront));
    return fStep;
}

void CGLDecisionPointConveyer::MoveMainLine(float fDt)
{
    const bool bSingle = m_bLimitLoads && m_nMaxLoadCount == 0;
    // Set on each path that raises the index, so a follower has a load ahead to measure against.
    CGLElement* pAhead = nullptr;
    std::size_t i = 0;
    while (i < m_WorkList.size())
    {
        CGLElement* x = m_WorkList[i];
        if (i > 0)
        {
            float fStep = FollowerAdvance(fDt, pAhead, x);
            fStep = BranchLaneHold(x, fStep, false);
            // False means the load has left the list, so the index already points at the next one.
            if (MoveLoad(fDt, x, fStep))
                ++i;
            // One just taken into a branch lane still bounds the next load in this sub-step: it
            // stands at the lane's start, across the main line.
            pAhead = x;
            continue;
        }
        float fStep = HeadAdvance(fDt, x);
        const bool bBeforeEnd = DecisionPointConveyerFront(x) + fStep < m_fLength;
        bool bHandOver = false;
        if (bSingle)
        {
            // In one-load mode a load that would reach the end with no next device stays where it
            // is.
            if (!bBeforeEnd && m_pNextDevice == nullptr)
            {
                pAhead = x;
                ++i;
                continue;
            }
            // The hand-over waits until the centre passes the end. Until then the load moves on
            // through MoveLoad, reaching over the end.
            bHandOver = !bBeforeEnd && x->GetLocalX() + fStep > m_fLength;
        }
        else if (bBeforeEnd)
            fStep = BranchLaneHold(x, fStep, true);
        else
            bHandOver = m_pNextDevice && x->GetLocalX() + fStep > m_fLength;
        if (bHandOver)
        {
            const float xBefore = x->GetLocalX();
            // A centre at 2.08 with a step of 0.05 on a 2.1 m line is offered 0.03 past the end.
            PrepareHandOver(x, m_pNextDevice, xBefore + fStep - m_fLength);
            if (m_pNextDevice->AddBox(x))
            {
                x->m_Flags[0] &= ~(kLoadFlag1 | LOAD_FLAG_OVERSHOOT);
                m_WorkList.erase(m_WorkList.begin());
                continue; // the next load heads the line
            }
            x->m_Flags[0] &= ~LOAD_FLAG_OVERSHOOT; // refused: as on a branch lane
            x->SetLocalX(xBefore);
            pAhead = x;
            ++i;
            continue;
        }
        if (MoveLoad(fDt, x, fStep))
        {
            pAhead = x;
            ++i;
        }
    }
}

// Moves one load by its step and answers false if it went into a branch lane, in which case it is
// no longer in the main list.
bool CGLDecisionPointConveyer::MoveLoad(float fDt, CGLElement* x, float fStep)
{
    const float x0 = x->GetLocalX();
    const unsigned int f = x->m_Flags[0];
    const bool b1 = (f & DP_LOAD_BRANCH1) != 0;
    const bool b2 = (f & DP_LOAD_BRANCH2) != 0;
    // True when the branch point lies within this step, ends included, so a load standing exactly
    // on it is found again in each sub-step. On the T form this holds for unmarked loads too.
    const bool bAt = (b1 || b2 || m_nRightLeft == SIDE_T) && x0 <= m_fBranchPosition &&
                     m_fBranchPosition <= x0 + fStep;
    bool bMove = true;
    if (bAt)
    {
        if (IsPusherForm() || !m_bDwellAtBranch)
            m_fDwellElapsed = 0.0f;
        else
        {
            m_fDwellElapsed += fDt;
            // The dwell has to be exceeded, not just reached: with 1.0 s and steps of 0.25 s the
            // load goes on in the fifth.
            if (m_fDwellElapsed > m_fCycleTime)
            {
                m_fDwellElapsed = 0.0f;
                x->m_Flags[0] &= ~DP_LOAD_WAITING;
            }
            else
            {
                bMove = false;
                // Set exactly on the branch point, so the test above finds it there next time,
                // even when its step is 0.
                if (x0 < m_fBranchPosition)
                    x->SetPositionXY(m_fBranchPosition, 0.0f);
                x->m_Flags[0] |= DP_LOAD_WAITING;
            }
        }
    }
    if (bAt && bMove)
    {
        const float fLength = EffectiveLength(x);
        const int k = b1 ? 1 : b2 ? 2 : 0;
        if (m_bLimitLoads && m_nMaxLoadCount == 0)
        {
            if (k != 0)
            {
                if (DivertSingle(k, x, fLength, fDt))
                    return false;
                ReleaseBranchMarks(x);
                // The load stands for this sub-step either way. If its marks were dropped, it goes
                // on along the main line in the next one.
                bMove = false;
            }
        }
        else if (k != 0)
        {
            bool bLeft = false;
            if (DivertQueued(k, x, fLength, bMove, bLeft, fDt))
            {
                if (bLeft)
                    return false;
            }
            else
                bMove = ReleaseBranchMarks(x);
        }
    }
    if (!bMove)
        return true;
    x->MoveBy(fStep, 0.0f, 0.0f); // a hold bit set on the load (a stopper's) keeps it
    // Turned as the move takes it past the branch point, once: a load standing there (a full
    // outlet after its dwell, a stopper's hold) would otherwise turn again in every sub-step.
    const bool bPassed = x0 <= m_fBranchPosition && x->GetLocalX() > m_fBranchPosition;
    if (m_nRightLeft == SIDE_T && m_bTurnOnBranch && bPassed)
        // Kept within -180..180 like the element's other turns: the same pose, a bounded value.
        x->SetLocalRotationZ(NormalizeRotation(x->GetLocalRotationZ() - 90.0f));
    return true;
}

bool CGLDecisionPointConveyer::DivertSingle(int k, CGLElement* x, float fLength, float fDt)
{
    const float fRoom = Room(k == 2 ? m_pBranchNextDevice2 : m_pBranchNextDevice, x);
    // In one-load mode the load has to fit the device behind the branch, not the lane. A 0.5 m
    // load with a gap of 0.03 and a room of exactly 0.53 passes on branch 1 but not on branch 2.
    const bool bFits = k == 2 ? fLength + m_fLoadGap < fRoom : fLength + m_fLoadGap <= fRoom;
    if (bFits && DivertToBranch(k, x, fDt))
    {
        // Erased only after the diversion succeeded, so a refusal leaves the load in its place on
        // the main line.
        ListErase(m_WorkList, x);
        x->m_Flags[0] &= ~(k == 2 ? DP_LOAD_BRANCH2 : DP_LOAD_BRANCH1);
        m_fDwellElapsed = 0.0f;
        return true;
    }
    // The next sub-step's time takes the counter past the limit, so the diversion is tried again
    // each time without a second dwell.
    m_fDwellElapsed = m_fCycleTime; // a later dwell ends at once
    return false;
}

// Tells its caller three things: false if the load couldn't be diverted, true with bLeft if it has
// gone, and true without bLeft if it has to wait.
bool CGLDecisionPointConveyer::DivertQueued(int k, CGLElement* x, float fLength, bool& bMove,
                                            bool& bLeft, float fDt)
{
    // On the side pusher's branch 1 the stroke, not the lane's length, sets how deep the free
    // space is.
    const float fDepth = k == 2                        ? m_fBranchLength2
                         : m_nForm == FORM_SIDE_PUSHER ? m_fPushStroke
                                                       : m_fBranchLength;
    const float fRoom = GetBranchRoom(x, BranchLane(k),
                                      k == 2 ? m_pBranchNextDevice2 : m_pBranchNextDevice, fDepth);
    if (fLength + m_fLoadGap > fRoom)
    {
        // With the branch flag set, a marked load waits for room; without it the caller drops the
        // marks and the load runs on.
        if (!m_bBranchFlag)
            return false;
        bMove = false; // it waits at the branch point
        return true;
    }
    if (!DivertToBranch(k, x, fDt))
        return false;
    ListErase(m_WorkList, x);
    bMove = false;
    bLeft = true;
    return true;
}

bool CGLDecisionPointConveyer::ReleaseBranchMarks(CGLElement* x)
{
    // The pusher test matters from the first push request, which is refused but has already set
    // state 1. Without it the load would lose its mark there and run on while the pusher goes out.
    if (m_bBranchFlag || (IsPusherForm() && m_nPusherState != 0))
        return false;
    x->m_Flags[0] &= ~(DP_LOAD_BRANCH1 | DP_LOAD_BRANCH2);
    return true;
}

float CGLDecisionPointConveyer::GetBranchRoom(CGLElement* x, const CElementList& lane,
                                              CGLElement* pTarget, float fDepth)
{
    const double a = BranchAngle() * std::numbers::pi / 180.0;
    // A branch along the main line (a file's angle of 0) never clears it; a deck of no width
    // clears it at once rather than giving no number.
    const float s = m_fWidth != 0.0f ? static_cast<float>(m_fWidth / 2.0 / std::sin(a)) : 0.0f;
    if (!lane.empty())
        return DecisionPointConveyerRear(lane.back()) - s;
    return std::max(0.0f, fDepth - s) + Room(pTarget, x);
}

bool CGLDecisionPointConveyer::DivertToBranch(int k, CGLElement* x, float fDt)
{
    // Asked before anything on the load changes, so that a refused load stays as it was.
    if (k == 1 && IsPusherForm() && !RequestPush(fDt))
        return false;
    if (k == 1 && m_nForm == FORM_T_PUSHER)
        x->SetPositionXY(std::fabs(x->m_fPositionY), 0.0f);
    else
        x->SetPositionXY(0.0f, 0.0f);
    if (k == 2)
    {
        x->SetParentDevice(this);
        x->SetPlacedDevice(0);
    }
    if (m_bTurnOnBranch)
    {
        const float fTurn = k == 2 || m_nRightLeft == SIDE_LEFT ? -90.0f : 90.0f;
        x->SetLocalRotationZ(NormalizeRotation(x->GetLocalRotationZ() + fTurn));
    }
    // From here until the caller erases it from the main list, the load is in two lists.
    BranchLane(k).push_back(x);
    if (m_bRandomBranch)
    {
        if (k == 1)
            x->m_Flags[0] &= ~kLoadFlag1;
    }
    else if (CBranchLogic& rules = *m_pBranchLogic; rules.MatchRules(rules.GetRules(k), k, x))
        rules.ApplyRules(rules.GetRules(k), k, x);
    return true;
}

// ---- Run reset, counts and clean-up ----

int CGLDecisionPointConveyer::ResetForRun()
{
    // Both timers and the state are reset together; a state left at 1 or 4 with a stopped timer
    // would keep the pusher from coming to rest.
    if (CTimerManager* pTimers = Timers())
    {
        pTimers->ResetTimer(this, m_nPushTimerId);
        pTimers->ResetTimer(this, m_nReturnTimerId);
    }
    m_nPusherState = 0;
    m_Taken.pLoad = nullptr;
    m_fDwellElapsed = 0.0f;
    m_pBranchLogic->ClearLoad();
    m_nControlWord &= ~0x4000u;
    ReserveLanes();
    return 1;
}

// Gives each lane space for eight loads in advance; longer queues still work but may allocate.
void CGLDecisionPointConveyer::ReserveLanes()
{
    constexpr std::size_t kLaneRoom = 8;
    for (CElementList* pLane : {&m_WorkList, &m_ChildList, &m_BranchList2})
        pLane->reserve(kLaneRoom);
}

int CGLDecisionPointConveyer::GetWorkCount() const
{
    return static_cast<int>(m_WorkList.size() + m_ChildList.size() + m_BranchList2.size());
}

void CGLDecisionPointConveyer::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    // Has to run while the load is still in the main list, since FindFirstBranchLoad looks there
    // and the base call at the end removes it.
    if ((m_nPusherState == 1 || m_nPusherState == 2) && pGone == FindFirstBranchLoad())
        EndPush();
    if (m_Taken.pLoad == pGone)
        m_Taken.pLoad = nullptr;
    for (CElementList* pList : {&m_WorkList, &m_ChildList, &m_BranchList2})
        if (!pList->empty() && pList->back() == pGone)
        {
            // The spare length grows again only if the load was the newest of its lane, so this
            // test comes before the load is erased.
            m_fRoomLength += pGone->m_fLength;
            break;
        }
    ListErase(m_ChildList, pGone);
    ListErase(m_BranchList2, pGone);
    ListErase(m_TargetList, pGone); // an attached part
    m_pBranchLogic->ReleaseLoad(pGone);
    CGLElement::OnElementDeleted(pGone); // main line
}

int CGLDecisionPointConveyer::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    SettleTakenLoad();
    // Noted before the lookup, because afterwards the first marked load may be a different one.
    CGLElement* const pPushed = FindFirstBranchLoad();
    CGLElement* pTaken = nullptr;
    if (!CGLElement::FindWorkByBarCode(&pTaken, strCode))
        return 0;
    if (pTaken == pPushed && (m_nPusherState == 1 || m_nPusherState == 2))
    {
        // Keeps place and pusher state as they were before EndPush changes the state, so
        // SettleTakenLoad can resume the push if the load is put back.
        m_Taken = {pTaken, pTaken->GetLocalX(), m_nPusherState};
        EndPush();
    }
    if (ppOut)
        *ppOut = pTaken;
    return 1;
}

void CGLDecisionPointConveyer::SettleTakenLoad()
{
    CGLElement* p = m_Taken.pLoad;
    if (p == nullptr)
        return;
    // Forgotten whatever the outcome, so a take is settled once; the stored position and state are
    // still read below.
    m_Taken.pLoad = nullptr;
    // Only one back where it stood counts: a load put on the inlet anew comes through AddBox.
    // State 3 is still the one the take set: nothing has stepped since.
    if (m_nPusherState == 3 && p == FindFirstBranchLoad() && p->GetLocalX() == m_Taken.fX)
        m_nPusherState = m_Taken.nPusherState;
}

void CGLDecisionPointConveyer::OnChildAdded(CGLElement* pChild)
{
    if (pChild == nullptr)
        return;
    m_TargetList.push_back(pChild);
    pChild->SetLocalX(0.0f);
    if (auto* pStopper = dynamic_cast<CGLStopperDevice*>(pChild))
        pStopper->SetDetectMode(1);
}

// The lanes are walked through copies, so a lane that changes while its loads are being selected
// doesn't upset the loop.
void CGLDecisionPointConveyer::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects();
    // The loads of the branch lane go in the same step and come back to it with its undo.
    for (const CElementList* pList : {&m_ChildList, &m_BranchList2})
        for (CGLElement* p : CElementList(*pList))
            SelectHeldForDeletion(p);
    SelectPlacedDevicesForDeletion(); // the stoppers and sensors on it
}

// ---- PLC points ----

int CGLDecisionPointConveyer::GetPLCPoints(std::vector<std::string>& points)
{
    return m_pPLCInterface->GetPointTexts(points);
}

int CGLDecisionPointConveyer::WritePLCPoint(const std::string& strPoint, int nValue)
{
    m_pPLCInterface->SetPointFromText(strPoint, static_cast<std::uint32_t>(nValue));
    return 1;
}

int CGLDecisionPointConveyer::ReadPLCPoint(int nId, int nLevel)
{
    // The trigger points only set (on) or clear (off) the trigger bit on their active level.
    if (nId == 1000062 || nId == 1000063)
    {
        const std::uint32_t v = m_pPLCInterface->GetPLCValue(static_cast<std::uint32_t>(nId));
        // A level other than the point's active one changes nothing and answers 0.
        if (static_cast<std::uint32_t>(nLevel) != v)
            return 0;
        m_nControlWord = nId == 1000062 ? m_nControlWord | 0x4000u : m_nControlWord & ~0x4000u;
        return static_cast<int>(v);
    }
    return CGLConveyer::DriveOutputPoint(kPlcPoints, *m_pPLCInterface, nId, nLevel, m_nControlWord);
}

int CGLDecisionPointConveyer::GetPLCSignalBit(int nId)
{
    // Pusher back while idle, fully out while out or its load is being taken.
    bool bOn = false;
    // Neither switch is on while the pusher is moving, in states 1 and 4. Other ids answer -1.
    if (nId == 1000031)
        bOn = m_nPusherState == 0;
    else if (nId == 1000052)
        bOn = m_nPusherState == 2 || m_nPusherState == 3;
    else
        return -1;
    const int v = static_cast<int>(m_pPLCInterface->GetPLCValue(static_cast<std::uint32_t>(nId)));
    // The point's stored value is its active level: with 1, on reads 1 and off reads 0; with 0 the
    // two are swapped.
    return bOn ? v : (v != 0 ? 0 : 1);
}
