// The conveyor's data model: construction, initial values, ownership and the archive record.
#include "devices/conveyors/GLConveyer.h"

#include "control/BranchLogic.h"
#include "control/CageSections.h"
#include "data/PLCDeviceInterface.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/AnchorTable.h"
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/conveyors/GLCageStation2.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLConveyer2.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "devices/conveyors/GLCurveCompactSorter.h"
#include "devices/conveyors/GLCurveConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLDimlo.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLInsertBelt.h"
#include "devices/conveyors/GLInsertSection.h"
#include "devices/conveyors/GLLRMergeConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "devices/conveyors/GLPartTurn.h"
#include "devices/conveyors/GLRectifyDevice.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "devices/conveyors/GLShootConveyer.h"
#include "devices/conveyors/GLSorterInputSection.h"
#include "devices/conveyors/GLStopperDevice.h"
#include "devices/conveyors/GLTruckBerthControler.h"
#include "devices/conveyors/GLTruckBerthSection.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "geometry/MatrixStack.h"
#include "kernel/Message.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLConveyer, CGLElement, VERSIONABLE_SCHEMA | 2)

namespace
{
CGLElement* NewJoiningConveyor(CGLElement* pReference, float x1, float y1, float z1, float x2,
                               float y2, float z2, const std::string& strName, int nNumber,
                               CElementDocServices* pDocument)
{
    auto* pConveyor =
        new CGLConveyer(pReference, x1, y1, z1, x2, y2, z2, strName, nNumber, pDocument);
    // Its end faces slope with it (z is the height here).
    const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    const double dDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float fAngle =
        dDistance > 0.0 ? static_cast<float>(std::asin(dz / dDistance) * 180.0 / std::numbers::pi)
                        : 0.0f;
    pConveyor->SetInputElevationAngle(fAngle);
    pConveyor->SetOutputElevationAngle(-fAngle);
    return pConveyor;
}
} // namespace

void RegisterConveyorClasses(CRuntimeRegistry& reg)
{
    SetJoiningConveyorMaker(&NewJoiningConveyor);
    reg.Add<CGLConveyer>();
    reg.Add<CGLTurnCurveConveyer>();
    reg.Add<CGLAccumConveyer>();
    reg.Add<CGLAccumCurveConveyer>();
    reg.Add<CGLTurnConveyer>();
    reg.Add<CGLLeftTurnConveyer>();
    reg.Add<CGLRightTurnConveyer>();
    reg.Add<CGLLeftTurnCurveConveyer>();
    reg.Add<CGLRightTurnCurveConveyer>();
    reg.Add<CGLStopperDevice>();
    reg.Add<CGLShootConveyer>();
    reg.Add<CGLPartTurn>();
    reg.Add<CGLRectifyDevice>();
    reg.Add<CGLMergeConveyer>();
    reg.Add<CGLLRMergeConveyer>();
    reg.Add<CGLLRMergeConveyer2>();
    reg.Add<CGLDecisionPointConveyer>();
    reg.Add<CGLLeftDecisionPointConveyer>();
    reg.Add<CGLTDecisionPointConveyer>();
    reg.Add<CGLDecisionPointConveyer3>();
    reg.Add<CGLCrossConveyer>();
    reg.Add<CGLCrossConveyer2>();
    reg.Add<CGLDimlo>();
    reg.Add<CGLCageStation2>();
    reg.Add<CGLCageInput>();
    reg.Add<CGLCageOutput>();
    reg.Add<CGLConveyer2>();
    reg.Add<CGLConveyerBlock>();
    reg.Add<CGLInsertSectionForConveyer>();
    reg.Add<CGLSectionConveyer>();
    reg.Add<CGLPalDepalSectionConveyer>();
    // Truck berths.
    reg.Add<CGLTruckBerthPalDepalSectionConveyer>();
    reg.Add<CGLTruckBerthControler>();
    reg.Add<CGLTruckBerthConveyer>();
    RegisterTruckBerthCommands();
    reg.Add<CGLInsertBelt>();
    reg.Add<CInOutputSectionCommon>();
    reg.Add<CGLInputSection>();
    reg.Add<CGLOutputSection>();
    reg.Add<CGLSorterOutputSection>();
    reg.Add<CGLCompactSorter>();
    reg.Add<CGLSorterInputSection>();
    reg.Add<CGLLeftCurveCompactSorter>();
    reg.Add<CGLRightCurveCompactSorter>();
    reg.Add<CGLUpCurveCompactSorter>();
    reg.Add<CGLDownCurveCompactSorter>();
    reg.Add<CGLVerticalCompactSorter>();
    reg.Add<CAnchorTable>();
    RegisterConveyorPlacements();
}

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Versions of the conveyor record: what each added (older records leave the item at its
// initial value).
enum : int
{
    CONVEYER_V2_INPUT_ROTATION = 2,
    CONVEYER_V3_STOP_POINT = 3,
    CONVEYER_V4_GROUP_NO = 4,
    CONVEYER_V5_CUT_LENGTH = 5,
    CONVEYER_V6_JOB_GROUP = 6,
    CONVEYER_V7_CHUTE = 7,
    CONVEYER_V8_PRODUCT_CODE = 8,
    CONVEYER_V9_CUT_MODE = 9,
    CONVEYER_V10_FORMS_HOLD = 10, // version 10 itself holds one more value, dropped
    CONVEYER_V11_NO_EXTRA = 11,   // the extra value of version 10 gone
    CONVEYER_V12_TMCALL = 12,
    CONVEYER_V13_COLOR3 = 13, // older records get Color3 (0.8, 0, 0)
    CONVEYER_V14_FIRST_CALL = 14,
    CONVEYER_V15_IO_FORMS = 15,
    CONVEYER_V16_IO_MARKS = 16,
    CONVEYER_V17_WORK_AREA = 17,
    CONVEYER_V18_BELT = 18,
    CONVEYER_V19_FULL_COUNT = 19,
    CONVEYER_V20_REVERSE = 20,
    CONVEYER_V21_OLD_BRANCH = 21, // exactly 21: the old branch array
    CONVEYER_V22_FLAGS_ROWS = 22,
    CONVEYER_V23_ELEVATION = 23,
    CONVEYER_V24_BRANCH_LOGIC = 24,
    CONVEYER_V25_PLC = 25,
    CONVEYER_V26_PUSHER = 26,
    CONVEYER_V27_PASS_TIMER = 27,
    CONVEYER_VERSION = CONVEYER_V27_PASS_TIMER,
};

void DeleteRows(std::vector<CStringArray*>& rows)
{
    for (CStringArray* p : rows)
        delete p;
    rows.clear();
}
} // namespace

// ---- Construction ----

CGLConveyer::CGLConveyer() : m_pBranchLogic(std::make_unique<CBranchLogic>())
{
    m_pBranchLogic->KeepFirstInUseCopy(&m_bFirstRulesInUse); // the step asks it of every head
    CGLConveyer::InitializeElement();
}

CGLConveyer::CGLConveyer(float x, float z, float y, const std::string& strName, int nNumber,
                         CElementDocServices* pDocument)
    : CGLConveyer()
{
    m_nId = nNumber;
    m_strName = strName;
    SetDocument(pDocument);
    SetPosition(x, z, y);
}

CGLConveyer::CGLConveyer(CGLElement* pReference, float x1, float y1, float z1, float x2, float y2,
                         float z2, const std::string& strName, int nNumber,
                         CElementDocServices* pDocument)
    : CGLConveyer()
{
    m_nId = nNumber;
    m_strName = strName;
    SetDocument(pDocument);

    // Points are (X, depth Y, height Z).
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    const double dz = static_cast<double>(z2) - z1;
    const double dLength = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double dFloor = std::sqrt(dx * dx + dy * dy);
    m_fLength = static_cast<float>(dLength);

    // Pitch: up when the end is higher. Heading: the angle between the X axis and the floor
    // projection, its sign the one that turns the X axis onto the projection under the drawing's
    // rotation about the height axis (which turns +X toward -Y): the global axes take the turn
    // and carry the X axis, of the projection's length, with it; when that misses the end point
    // by more than 0.0001 the heading is the turn negated.
    const double dPitch = dLength > 0.0 ? std::atan2(dz, dFloor) : 0.0;
    const double dTurn = CVect3f(1.0, 0.0, 0.0).AngleTo(CVect3f(dx, dy, 0.0));
    SetGlobalAxisX(std::cos(dTurn), std::sin(dTurn), 0.0);
    SetGlobalAxisY(-std::sin(dTurn), std::cos(dTurn), 0.0);
    SetGlobalAxisZ(0.0, 0.0, 1.0);
    CVect3f vTurned(dFloor, 0.0, 0.0);
    vTurned.ToGlobalAxes();
    const double ex = vTurned.x - dx, ey = vTurned.y - dy;
    const double dHeading = std::sqrt(ex * ex + ey * ey) > 0.0001 ? -dTurn : dTurn;
    m_fRotationY = static_cast<float>(dPitch * 180.0 / kPi);
    m_fRotationZ = static_cast<float>(dHeading * 180.0 / kPi);

    if (pReference)
    {
        m_fWidth = pReference->GetWidth();
        m_fHeight = pReference->GetHeight();
    }
    // The carrying surface runs through both points: the position is the midpoint moved down
    // by Height along the upward normal of the direction.
    const double ux = dFloor > 0.0 ? dx / dFloor : 1.0;
    const double uy = dFloor > 0.0 ? dy / dFloor : 0.0;
    const double nAlong = -std::sin(dPitch); // horizontal part of the normal, along the heading
    const double nUp = std::cos(dPitch);
    const double h = m_fHeight;
    SetLocalX(static_cast<float>((x1 + x2) / 2.0 - h * nAlong * ux));
    m_fPositionY = static_cast<float>((y1 + y2) / 2.0 - h * nAlong * uy);
    m_fPositionZ = static_cast<float>((z1 + z2) / 2.0 - h * nUp);

    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_fSpeed = pReference ? pReference->GetConveyerSpeed() : m_fSpeed;
    m_fStopPosition = m_fLength / 2.0f;
    m_fHoldTime = 0.0f;
    m_bStopHold = 0;
    m_nStopPointParam = 0;
    m_fStopRotationAngle = 0.0f;
    m_bStopPoint = 0;
    m_nStopTurnMode = 0;
    m_nForm2 = m_nForm3 = 0;
    m_bBoxCountFlg = 0;
    m_nBoxCountDef = 0;
    m_fWorkMargin = 0.03f;
    // The last step stays at the initial length, as on a placed conveyor lengthened later.
}

CGLConveyer::~CGLConveyer()
{
    ReleaseLoadPlaces(); // the loads outlive this conveyor's lines or have taken theirs back
    FreeMessages();
    FreeOwnedObjects();
    m_pPlcInterface.reset();
    if (m_pDocument && !m_pDocument->IsClosing())
    {
        // The carried loads and the attached objects go with the conveyor. Each is cut loose
        // first, so that its removal does not call back into this half-destroyed conveyor.
        CElementList loads;
        loads.swap(m_WorkList);
        CElementList attached;
        std::erase_if(m_TargetList,
                      [this, &attached](CGLElement* p)
                      {
                          if (!IsPartPlacedOn(p, *this))
                              return false;
                          attached.push_back(p);
                          return true;
                      });
        CElementRegistryServices* pRegistry = RegistryOf(this);
        for (CElementList* pList : {&loads, &attached})
            for (CGLElement* p : *pList)
            {
                if (p == nullptr)
                    continue;
                if (p->GetParentDevice() == this)
                    p->SetParentLink(nullptr);
                if (pRegistry)
                    pRegistry->RemoveElement(p, 1);
            }
        if (m_pParentDevice)
            m_pParentDevice->OnElementDeleted(this);
    }
}

void CGLConveyer::FreeOwnedObjects()
{
    DeleteRows(m_BranchRuleRows);
}

void CGLConveyer::FreeMessages()
{
    Messaging().Free();
}

void CGLConveyer::InitializeElement()
{
    WakeFromRest();
    CGLElement::InitializeElement();
    m_nVersion = CONVEYER_VERSION;
    m_nKind = 10;
    m_nKindFlag = 1;
    m_bInputRotation = 0;
    m_fInputRotationAngle = 0.0f;
    m_fDefaultSpeed = 0.8f;
    m_bLegs = 1;
    m_fCutLength = 0.0f;
    m_strJobRequestGroup.clear();
    m_strChuteNo.clear();
    m_strLastProductCode.clear();
    m_nConveyerBoxCount = 0;
    m_nCutLengthMode = 0;
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_fHeight = 0.7f;
    m_fLength = 2.0f;
    m_fWidth = 0.4f;
    m_fRoomLength = 0.4f; // the element base's room value
    m_nForm = 0;
    m_nForm2 = m_nForm3 = 0;
    m_bBoxCountFlg = 0;
    m_nBoxCountDef = 0;
    m_fCycleTime = 1.0f; // hold time at the stop point
    m_bStopHold = 0;
    m_fHoldTime = 0.0f;
    m_fWorkMargin = 0.03f;
    m_fSpeed = 0.8f;
    m_bStopPoint = 0;
    m_fStopPosition = m_fLength / 2.0f;
    m_nStopPointParam = 0;
    m_fStopRotationAngle = 0.0f;
    m_nStopTurnMode = 0;
    m_nTMCallCount = 1;
    m_nTMCallCounter = 1;
    m_bTMCallFirstCall = 0;
    m_nInputForm = m_nOutputForm = 0;
    m_fOutputTurnX = m_fOutputTurnZ = m_fOutputTurnY = 0.0f;
    m_bIOMarkVisible = 0;
    m_bBeltType = 0;
    m_fLastStep = m_fLength;
    m_fFullCountTime = 10.0f;
    m_bFullCountCheck = 0;
    m_FullCountTimer = CTimer();
    m_FullCountTimer.SetNoLimit();
    m_bReverse = 0;
    m_dwConveyerFlags = 0;
    FreeOwnedObjects();
    m_fInputElevationAngle = m_fOutputElevationAngle = 0.0f;

    LoadTypeDefaults(this); // unless Ctrl is held

    if (!m_pBranchLogic)
        m_pBranchLogic = std::make_unique<CBranchLogic>();
    m_pBranchLogic->SetOwner(this);
    m_pBranchLogic->SetFirstInUse(false);
    m_fPusherStroke = 0.0f;
    m_fPusherStrokeTime = 0.5f;
    m_fPusherLift = 0.0f;
    m_fPusherLiftTime = 1.0f;
    m_fPusherReach = 0.0f;
    m_pPlcInterface = std::make_unique<CPLCDeviceInterface>();
    RegisterPlcSignals();
}

// ---- Small shared bodies ----

float CGLConveyer::TextToFloat(const std::string& str)
{
    return static_cast<float>(qtext::Atof(str));
}

std::string CGLConveyer::FormatFloat(float f)
{
    return qtext::Format("%-f", static_cast<double>(f));
}

bool CGLConveyer::CycleForm()
{
    m_nInputForm = (m_nInputForm + 1) % 3;
    m_bChanged = 1;
    UpdateEndPoints(nullptr); // the ends follow the form now: drawing only reads them
    return true;
}

bool CGLConveyer::CycleForm2()
{
    m_nOutputForm = (m_nOutputForm + 1) % 3;
    m_bChanged = 1;
    UpdateEndPoints(nullptr); // the ends follow the form now: drawing only reads them
    return true;
}

CGLElement* CGLConveyer::GetLastLoad()
{
    return m_WorkList.empty() ? nullptr : m_WorkList.back();
}

// ---- Archive ----

void CGLConveyer::Serialize(CArchive& ar)
{
    WakeFromRest(); // what is stored is what the skipped steps made
    CGLElement::Serialize(ar);
    // A record newer than version 27 is refused: its extra fields would be misread.
    const int nVer = ar.SerializeVersion(CONVEYER_VERSION, "CGLConveyer");
    if (nVer < CONVEYER_V10_FORMS_HOLD)
    {
        // Read only: records before version 10 hold the speed, then one form code that also
        // coded the carrying surface; they are written back in the current form.
        float fSpeed = 0.0f;
        std::int32_t nCode = 0;
        ar >> fSpeed >> nCode;
        m_fSpeed = fSpeed;
        if (nCode <= 3)
            m_nForm = nCode;
        else if (nCode == 4)
        {
            m_nForm2 = 1;
            m_nForm = 0;
        }
        else if (nCode == 5)
        {
            m_nForm2 = 2;
            m_nForm = 0;
        }
    }
    ar.Field(m_bLegs);
    Messaging().Serialize(ar);
    const bool bStore = ar.IsStoring();
    ar.Field(nVer, CONVEYER_V2_INPUT_ROTATION, m_bInputRotation);
    ar.Field(nVer, CONVEYER_V2_INPUT_ROTATION, m_fInputRotationAngle);
    ar.Field(nVer, CONVEYER_V3_STOP_POINT, m_bStopPoint);
    ar.Field(nVer, CONVEYER_V3_STOP_POINT, m_fStopPosition);
    ar.Field(nVer, CONVEYER_V3_STOP_POINT, m_nStopPointParam);
    ar.Field(nVer, CONVEYER_V3_STOP_POINT, m_fStopRotationAngle);
    ar.Field(nVer, CONVEYER_V4_GROUP_NO, m_nGroupNo);
    ar.Field(nVer, CONVEYER_V5_CUT_LENGTH, m_fCutLength);
    ar.Field(nVer, CONVEYER_V6_JOB_GROUP, m_strJobRequestGroup);
    ar.Field(nVer, CONVEYER_V7_CHUTE, m_strChuteNo);
    ar.Field(nVer, CONVEYER_V7_CHUTE, m_nConveyerBoxCount);
    ar.Field(nVer, CONVEYER_V8_PRODUCT_CODE, m_strLastProductCode);
    ar.Field(nVer, CONVEYER_V9_CUT_MODE, m_nCutLengthMode);
    ar.Field(nVer, CONVEYER_V10_FORMS_HOLD, m_nForm2);
    ar.Field(nVer, CONVEYER_V10_FORMS_HOLD, m_nForm3);
    ar.Field(nVer, CONVEYER_V10_FORMS_HOLD, m_bBoxCountFlg);
    ar.Field(nVer, CONVEYER_V10_FORMS_HOLD, m_nBoxCountDef);
    ar.Field(nVer, CONVEYER_V10_FORMS_HOLD, m_bStopHold);
    ar.Field(nVer, CONVEYER_V10_FORMS_HOLD, m_fHoldTime);
    ar.Dropped<std::int32_t>(nVer, CONVEYER_V10_FORMS_HOLD, CONVEYER_V11_NO_EXTRA);
    ar.Field(nVer, CONVEYER_V10_FORMS_HOLD, m_fWorkMargin);
    ar.Field(nVer, CONVEYER_V12_TMCALL, m_nTMCallCounter);
    ar.Field(nVer, CONVEYER_V12_TMCALL, m_nTMCallCount);
    if (!bStore && nVer < CONVEYER_V13_COLOR3)
        SetColor3(0.8f, 0.0f, 0.0f);
    ar.Field(nVer, CONVEYER_V14_FIRST_CALL, m_bTMCallFirstCall);
    ar.Field(nVer, CONVEYER_V15_IO_FORMS, m_nInputForm);
    ar.Field(nVer, CONVEYER_V15_IO_FORMS, m_nOutputForm);
    ar.Field(nVer, CONVEYER_V15_IO_FORMS, m_fOutputTurnX);
    ar.Field(nVer, CONVEYER_V15_IO_FORMS, m_fOutputTurnZ);
    ar.Field(nVer, CONVEYER_V15_IO_FORMS, m_fOutputTurnY);
    ar.Field(nVer, CONVEYER_V16_IO_MARKS, m_bIOMarkVisible);
    ar.Field(nVer, CONVEYER_V17_WORK_AREA, m_strWorkArea);
    ar.Field(nVer, CONVEYER_V18_BELT, m_bBeltType);
    ar.Field(nVer, CONVEYER_V18_BELT, m_fLastStep);
    ar.Field(nVer, CONVEYER_V19_FULL_COUNT, m_fFullCountTime);
    ar.Field(nVer, CONVEYER_V19_FULL_COUNT, m_bFullCountCheck);
    if (nVer >= CONVEYER_V19_FULL_COUNT)
        m_FullCountTimer.Serialize(ar);
    ar.Field(nVer, CONVEYER_V20_REVERSE, m_bReverse);
    if (!bStore && nVer == CONVEYER_V21_OLD_BRANCH)
    {
        // Read only: version 21 held the branch settings as a value array; they become the
        // flags and one rule row, written in the version-22 form.
        std::vector<std::int32_t> aValues;
        ar.ReadValueArray(aValues);
        if (!aValues.empty() && aValues[0] != 0)
            m_dwConveyerFlags |= CONVEYER_FLAG_BRANCHING;
        if (aValues.size() > 3 && aValues[3] != 0)
            m_dwConveyerFlags |= CONVEYER_FLAG_STOP_ON_RULES;
        auto* pRow = new CStringArray;
        char sz[32];
        std::snprintf(sz, sizeof sz, "%d", aValues.size() > 2 ? static_cast<int>(aValues[2]) : 0);
        pRow->m_aTexts = {"USE_BUNKI", sz, LoadResourceString(12139)};
        m_BranchRuleRows.push_back(pRow);
    }
    ar.Field(nVer, CONVEYER_V22_FLAGS_ROWS, m_dwConveyerFlags);
    if (nVer >= CONVEYER_V22_FLAGS_ROWS)
    {
        if (bStore)
            ar.WriteObjectList(m_BranchRuleRows);
        else
        {
            // Read into a scratch list first: rows already read are freed when a later one fails.
            // The list owns its rows: each is claimed, so a row held elsewhere is refused.
            std::vector<CStringArray*> rows;
            try
            {
                ar.ReadOwnedObjectList(rows);
            }
            catch (...)
            {
                DeleteRows(rows);
                throw;
            }
            DeleteRows(m_BranchRuleRows);
            m_BranchRuleRows.swap(rows);
        }
    }
    ar.Field(nVer, CONVEYER_V23_ELEVATION, m_fInputElevationAngle);
    ar.Field(nVer, CONVEYER_V23_ELEVATION, m_fOutputElevationAngle);
    if (nVer >= CONVEYER_V24_BRANCH_LOGIC)
        m_pBranchLogic->Serialize(ar);
    if (nVer >= CONVEYER_V25_PLC)
        m_pPlcInterface->Serialize(ar);
    ar.Field(nVer, CONVEYER_V26_PUSHER, m_fPusherStroke);
    ar.Field(nVer, CONVEYER_V26_PUSHER, m_fPusherStrokeTime);
    ar.Field(nVer, CONVEYER_V26_PUSHER, m_fPusherLift);
    ar.Field(nVer, CONVEYER_V26_PUSHER, m_fPusherLiftTime);
    ar.Field(nVer, CONVEYER_V26_PUSHER, m_fPusherReach);
    if (nVer >= CONVEYER_V27_PASS_TIMER)
        m_PassTimer.Serialize(ar);
    // The version read is not kept: a loaded model is written back as the current version.
    m_nVersion = CONVEYER_VERSION;
}

bool CGLConveyer::FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement,
                                double dDistance, int /*nTag*/, CPathFinderNode*& pNode)
{
    return MakeNodeAlongLength(finder, pElement, m_fLength, dDistance, nKind, pNode);
}

bool CGLConveyer::CanRouteThrough(CPathFinderNodeList& list)
{
    AddMiddleNode(this, list, m_fLength);
    return true;
}
