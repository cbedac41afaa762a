// The car as an element: construction, records, properties, type defaults, its mesh, its
// home position and what a run reset does to it.
#include "devices/vehicles/GLCar.h"

#include "devices/vehicles/GLCarTrack.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GL3DSGraphic.h"
#include "elements/TypeDefaults.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"
#include "platform/ScopedFlag.h"

#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCar, CGLElement, 1)

namespace
{
enum : int
{
    CAR_V2_TRANSFER = 2,  // + put time, transferring, transfer timer
    CAR_V3_VELOCITY = 3,  // + third load-velocity component
    CAR_V4_MOTION = 4,    // + direction, stop-on-track, AutoReverse, job state
    CAR_V5_OWN_SPEED = 5, // + own speed
    CAR_V6_ARM = 6,       // + spare float, arm size and colour
    CAR_V7_FORM = 7,      // + initial form
    CAR_V8_HOME = 8,      // + home position
    CAR_V9_HOME_TRACK = 9,
    CAR_V10_FLAGS = 10,
    CAR_V11_EVASION = 11,
    CAR_V12_MESH = 12,
    CAR_V13_GROUP = 13,
    CAR_V14_FORM_IN_BASE = 14, // the element base keeps the Form
    CAR_VERSION = CAR_V14_FORM_IN_BASE,
};
const char* const CAR_SECTION = "Car";
constexpr double kCarDegToRad = 3.14159265358979323846 / 180.0;

// The job transitions: (from, input, to).
constexpr int kJobs[][3] = {{0, 0, 1},  {0, 7, 5},  {1, 2, 0}, {1, 4, 3},  {1, 14, 0},
                            {1, 15, 5}, {1, 16, 4}, {2, 0, 1}, {2, 9, 0},  {2, 10, 4},
                            {2, 11, 5}, {3, 5, 6},  {4, 0, 1}, {4, 2, 0},  {4, 6, 0},
                            {4, 7, 5},  {5, 0, 1},  {5, 8, 0}, {5, 12, 7}, {6, 2, 0},
                            {6, 3, 2},  {7, 0, 1},  {7, 2, 0}, {7, 7, 5},  {7, 13, 0}};
} // namespace

CGLCar::CGLCar() : m_pPathFinder(std::make_unique<CPathFinder>())
{
    for (int i = 0; i < JOB_STATE_COUNT; ++i)
        m_JobStates[i].m_nStateNumber = i;
    for (const auto& t : kJobs)
        m_JobStates[t[0]].SetTransition(t[1], &m_JobStates[t[2]]);
    CGLCar::InitializeElement();
}

CGLCar::CGLCar(float x, float z, float y, const std::string& strName, int nNumber,
               CElementDocServices* pDocument, CGLElement* pParent)
    : CGLCar()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
    m_pParentDevice = pParent;
}

CGLCar::~CGLCar()
{
    delete m_pMesh;
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    ReleaseElement(m_pDocument, m_pHeldObject1);
    if (m_pParentDevice)
        m_pParentDevice->OnElementDeleted(this);
}

CGLElement* CGLCar::Create()
{
    std::string strName;
    const int n = NewCopyNumber("CAR_", strName);
    if (n == 0)
        return nullptr;
    return new CGLCar(0.0f, 0.0f, 0.0f, strName, n, nullptr, nullptr);
}

void CGLCar::InitializeElement()
{
    m_nCarVersion = CAR_VERSION;
    SetColor1(0.4f, 0.4f, 0.9f);
    SetColor2(0.7f, 0.5f, 0.5f);
    SetColor3(0.2f, 0.3f, 0.3f);
    m_fLength = 1.2f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_nForm = 0;
    m_nInitialForm = 0;
    m_fScale = 1.0f;
    m_fSpeed = 1.0f;
    m_bPlacedDevice = 0;
    m_nFlags = 17;
    ResetJob();
    m_fOwnSpeed = m_fSpeed;
    m_strMeshFile = "object.3ds";
    LoadTypeDefaults(this); // the saved speed is the car's own speed as well
    m_strJobRequestGroup.clear();
}

// ---- Motion ----

float CGLCar::GetSpeed()
{
    if (!m_bPower)
        return 0.0f;
    return m_bForward ? m_fSpeed : -m_fSpeed;
}

void CGLCar::SetSpeedProperty(float f)
{
    m_fSpeed = f;
    m_fOwnSpeed = f;
}

float CGLCar::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLCar::PeekFreeRoom(pFrom);
}

CGLCarTrackBase* CGLCar::GetTrack() const
{
    return AsCarTrack(m_pParentDevice);
}

void CGLCar::GetPointAlong(float fDistance, float* pX, float* pZ, float* pY)
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    GetPlacedPosition(&x, &z, &y);
    // The heading as the track turns the car (along the arc on a curve, the lane on a decision
    // point); a car on no track by its own turn.
    CGLCarTrackBase* pTrack = GetTrack();
    const double a =
        (pTrack != nullptr ? pTrack->GetCarHeading(this) + 90.0 : m_fRotationZ) * kCarDegToRad;
    double dx = fDistance * std::cos(a), dz = 0.0, dy = -fDistance * std::sin(a);
    // On a track in a group the heading is the group's turn on top, as the car is drawn.
    TurnByAttachedFrame(pTrack, dx, dz, dy);
    if (pX)
        *pX = x + static_cast<float>(dx);
    if (pZ)
        *pZ = z + static_cast<float>(dz);
    if (pY)
        *pY = y + static_cast<float>(dy);
}

void CGLCar::GetBoxMin(float* pX, float* pZ, float* pY)
{
    GetPointAlong(-0.5f * m_fLength, pX, pZ, pY);
}

void CGLCar::GetBoxMax(float* pX, float* pZ, float* pY)
{
    GetPointAlong(0.5f * m_fLength, pX, pZ, pY);
}

// ---- Run reset and home ----

int CGLCar::ResetForRun()
{
    ReleaseElement(m_pDocument, m_pHeldObject1);
    ResetJob();
    FindOwnDispatcher(true);
    ReturnHome();
    m_listRoute.clear();
    m_bForward = HasFlag(CAR_START_BACKWARD) ? 0 : 1;
    if (CGLCarTrackBase* pTrack = GetTrack())
    {
        pTrack->RecomputeOccupancy();
        // Queued, not removed here: the reset walk is still in this car's call, and the
        // document empties its removal queue once every element is reset.
        if (pTrack->GetCarLane(this) < 0 && m_pDocument)
            m_pDocument->RemoveElementLater(this);
    }
    return 1;
}

void CGLCar::SetHomePosition(float x, float z, float y)
{
    m_fHome[0] = x;
    m_fHome[1] = z;
    m_fHome[2] = y;
}

void CGLCar::CaptureHome()
{
    if (m_pParentDevice == nullptr)
        return;
    m_strHomeTrack = m_pParentDevice->m_strName;
    SetHomePosition(GetLocalX(), m_fPositionZ, m_fPositionY);
    if (CGLCarTrackBase* pTrack = GetTrack())
        m_nHomeLane = pTrack->GetCarLane(this);
}

void CGLCar::ReturnHome()
{
    if (m_pDocument == nullptr || m_bGoingHome)
        return;
    CGLCarTrackBase* pHome = AsCarTrack(m_pDocument->FindElementByName(m_strHomeTrack));
    if (pHome == nullptr)
        return;
    const CScopedFlag going(m_bGoingHome);
    CGLCarTrackBase* pCurrent = GetTrack();
    if (pHome == pCurrent)
        pHome->RestoreCarLane(this, m_nHomeLane);
    else
    {
        // The home track refuses this car while a car the run left there, whose home is
        // another track, stands on it; that car goes home in its own reset, so whether this
        // one got home would hang on the order the reset takes the cars in. It goes first.
        if (!pHome->PlaceCarOnLane(this, m_nHomeLane) &&
            !(SendStrayCarsHome(*pHome) && pHome->PlaceCarOnLane(this, m_nHomeLane)))
            return;
        if (pCurrent)
            pCurrent->RemoveCar(this);
        SetParentLink(pHome);
    }
    SetLocalPosition(m_fHome[0], m_fHome[1], m_fHome[2]);
    m_fPositionY = 0.0f;
    pHome->SortCarsByPosition();
}

bool CGLCar::SendStrayCarsHome(CGLCarTrackBase& home)
{
    bool bLeft = false;
    const CElementList cars = home.GetWorkList(); // a car sent home leaves the list
    for (CGLElement* p : cars)
    {
        auto* pCar = dynamic_cast<CGLCar*>(p);
        if (pCar == nullptr || pCar == this || pCar->m_strHomeTrack == home.m_strName)
            continue;
        pCar->ReturnHome();
        bLeft = bLeft || pCar->GetTrack() != &home;
    }
    return bLeft;
}

// ---- Deletion, mesh and post-load ----

void CGLCar::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pHeldObject1)
    {
        m_pHeldObject1 = nullptr;
        m_pJobState = &m_JobStates[JOB_IDLE];
        m_bArrived = 0;
        m_bStopOnTrack = 0;
    }
    if (pGone != nullptr && pGone == m_pTarget)
        m_pTarget = nullptr; // the job is reset in the next sub-step
    if (pGone != nullptr && pGone == m_pHomeTrackTarget)
        m_pHomeTrackTarget = nullptr;
    if (pGone != nullptr && pGone == m_pEvadeTrackTarget)
        m_pEvadeTrackTarget = nullptr;
    if (pGone != nullptr && pGone != this)
        std::erase(m_listRoute, pGone);
    CGLElement::OnElementDeleted(pGone);
}

int CGLCar::ReadDataFile(int nCount, const std::vector<std::string>& names)
{
    if (nCount != 1 || names.size() != 1)
        return nCount - 1;
    delete m_pMesh;
    m_pMesh = new CGL3DSGraphic(m_afMeshOffset[0], m_afMeshOffset[1], m_afMeshOffset[2], m_strName,
                                m_nId, m_pDocument);
    m_pMesh->SetParentLink(this);
    m_pMesh->LoadFromFile(names.front());
    m_pMesh->SetMeshScale(m_fXScale * 0.001f, m_fYScale * 0.001f, m_fZScale * 0.001f);
    m_pMesh->SetRotation(m_afMeshRotation[0], m_afMeshRotation[1], m_afMeshRotation[2]);
    m_strMeshFile = names.front(); // the record names the mesh the car shows
    return 0;
}

void CGLCar::AfterLoad()
{
    CGLElement::AfterLoad();
    const int nJob = GetJobState();
    if (nJob == JOB_TO_PICKUP || nJob == JOB_RETURNING || nJob == JOB_TO_DELIVERY)
        ReplanRoute();
    // The track of an evasion under way is kept by name: the track stops the car there.
    if (nJob == JOB_EVADING && m_pDocument)
        m_pEvadeTrackTarget = AsCarTrack(m_pDocument->FindElementByName(m_strEvadeTrack));
    if (nJob == JOB_UNLOADING)
        ResumeHandOver();
}

// ---- Archive ----

void CGLCar::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(CAR_VERSION, "CGLCar");
    if (!ar.IsStoring() && nVer < CAR_V14_FORM_IN_BASE)
        ar.Field<std::int32_t>(m_nForm);
    ar.Field(m_fScale);
    ar.Field(m_fBoxXPosition);
    ar.Field(m_fBoxYPosition);
    ar.Field(m_fBoxZPosition);
    ar.Field(nVer, CAR_V2_TRANSFER, m_fPutTime);
    ar.Field<std::int32_t>(nVer, CAR_V2_TRANSFER, m_bTransferring);
    ar.Field(nVer, CAR_V2_TRANSFER, m_fTransferTimer);
    ar.Field(nVer, CAR_V3_VELOCITY, m_afLoadVelocity[2]);
    std::int32_t nJob = m_pJobState->m_nStateNumber;
    if (nVer >= CAR_V4_MOTION)
    {
        ar.Field<std::int32_t>(m_bForward);
        ar.Field<std::int32_t>(m_bStopOnTrack);
        ar.Field<std::int32_t>(m_bAutoReverse);
        ar.Field(nJob);
    }
    else
    {
        m_bForward = 1;
        m_bStopOnTrack = 0;
        m_bAutoReverse = 1;
        nJob = JOB_IDLE;
    }
    ar.Field(nVer, CAR_V5_OWN_SPEED, m_fOwnSpeed);
    for (float* pf : {&m_fSpareFloat, &m_fArm, &m_fArmRed, &m_fArmGreen, &m_fArmBlue})
        ar.Field(nVer, CAR_V6_ARM, *pf);
    ar.Field<std::int32_t>(nVer, CAR_V7_FORM, m_nInitialForm);
    for (float& f : m_fHome)
        ar.Field(nVer, CAR_V8_HOME, f);
    ar.Field(nVer, CAR_V9_HOME_TRACK, m_strHomeTrack);
    ar.Field<std::int32_t>(nVer, CAR_V9_HOME_TRACK, m_nHomeLane);
    ar.Field<std::int32_t>(nVer, CAR_V10_FLAGS, m_nFlags);
    ar.Field(nVer, CAR_V11_EVASION, m_strEvadeTrack);
    ar.Field(nVer, CAR_V11_EVASION, m_dEvadeX);
    ar.Field<std::int32_t>(nVer, CAR_V11_EVASION, m_nEvadeLane);
    ar.Field(nVer, CAR_V11_EVASION, m_dEvadeDistance);
    ar.Field(nVer, CAR_V11_EVASION, m_dApproachDistance);
    ar.Field<std::int32_t>(nVer, CAR_V11_EVASION, m_nEvadeMode);
    if (nVer >= CAR_V12_MESH)
    {
        ar.Field(m_strMeshFile);
        if (ar.IsStoring())
            ar << m_pMesh;
        else
        {
            delete m_pMesh;
            m_pMesh = nullptr;
            ar >> m_pMesh;
        }
        for (float& f : m_afMeshRotation)
            ar.Field(f);
        for (float& f : m_afMeshOffset)
            ar.Field(f);
        ar.Field<std::int32_t>(m_bUseMesh);
    }
    ar.Field(nVer, CAR_V13_GROUP, m_strJobRequestGroup);
    if (ar.IsStoring())
        return;
    if (nJob >= 0 && nJob < JOB_STATE_COUNT)
        m_pJobState = &m_JobStates[nJob];
    // The record has no arrived flag: a car waiting at its input section without a load stands
    // where its track stopped it. Without the flag the section would hand it no load and the
    // car would drive off empty.
    if (GetJobState() == JOB_AT_PICKUP && m_pHeldObject1 == nullptr)
        m_bArrived = 1;
    if (ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
    // A car under way plans its route again once the whole model is read (an evading one finds
    // the track of its evasion, an unloading one the station its load moves to).
    const int nState = GetJobState();
    if (nState == JOB_TO_PICKUP || nState == JOB_RETURNING || nState == JOB_TO_DELIVERY ||
        nState == JOB_EVADING || nState == JOB_UNLOADING)
        if (auto* pRegistry = dynamic_cast<CElementRegistryServices*>(m_pDocument))
            pRegistry->AddPostLoadFixup(this);
}

// ---- Properties and type defaults ----

void CGLCar::AddClassProperties(CPropertyList& list)
{
    using C = CGLCar;
    using E = CGLElement;
    CGLElement::AddClassProperties(list);
    AddSpeedProperty(list, "Speed", &C::GetSpeedProperty, &C::SetSpeedProperty);
    AddStringProperty(list, "Destination", &E::GetDestination, &E::SetDestination);
    AddLengthProperty(list, "BoxXPosition", &C::GetBoxXPosition, &C::SetBoxXPosition);
    AddLengthProperty(list, "BoxYPosition", &C::GetBoxYPosition, &C::SetBoxYPosition);
    AddLengthProperty(list, "BoxZPosition", &C::GetBoxZPosition, &C::SetBoxZPosition);
    // Shown and parsed in the length unit, as users have always entered it.
    AddLengthProperty(list, "PutTime", &C::GetPutTime, &C::SetPutTime);
    AddBoolProperty(list, "AutoReverse", &C::GetAutoReverse, &C::SetAutoReverse);
    AddFloatProperty(list, "Arm", &C::GetArm, &C::SetArm);
    AddFloatProperty(list, "ArmRed", &C::GetArmRed, &C::SetArmRed);
    AddFloatProperty(list, "ArmGreen", &C::GetArmGreen, &C::SetArmGreen);
    AddFloatProperty(list, "ArmBlue", &C::GetArmBlue, &C::SetArmBlue);
    AddFloatProperty(list, "ForkLength", &C::GetForkLength, &C::SetForkLength);
    AddFloatProperty(list, "ForkHeight", &C::GetForkHeight, &C::SetForkHeight);
}

void CGLCar::GetStandardProperties(CPropertyList& list)
{
    using C = CGLCar;
    using E = CGLElement;
    BuildStandardProperties(list);
    RemovePropertyByName(list, "BarCode");
    AddFloatProperty(list, "BoxXPosn", &C::GetBoxXPosition, &C::SetBoxXPosition);
    AddFloatProperty(list, "BoxYPosn", &C::GetBoxYPosition, &C::SetBoxYPosition);
    AddFloatProperty(list, "BoxZPosn", &C::GetBoxZPosition, &C::SetBoxZPosition);
    CPropertyList& arm = AddPropertyGroup(list, "Color4", "Color3")->GetChildren();
    AddFloatProperty(arm, "R", &C::GetArmRed, &C::SetArmRed);
    AddFloatProperty(arm, "G", &C::GetArmGreen, &C::SetArmGreen);
    AddFloatProperty(arm, "B", &C::GetArmBlue, &C::SetArmBlue);
    AddStringProperty(list, "DestinationElementName", &E::GetDestination, &E::SetDestination);
    AddBoolProperty(list, "AutoReverse", &C::GetAutoReverse, &C::SetAutoReverse);
}

void CGLCar::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    // The type default is the set speed: the current signed speed (0 with Power off, negative
    // backward) would give new cars a speed they cannot use.
    WriteProfileSpeed(strSection, strFile, "Speed", m_fSpeed);
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileFloat(strSection, strFile, "BoxXPosn", m_fBoxXPosition);
    WriteProfileFloat(strSection, strFile, "BoxYPosn", m_fBoxYPosition);
    WriteProfileFloat(strSection, strFile, "BoxZPosn", m_fBoxZPosition);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileColor3(strSection, strFile, this);
    WriteProfileColorComponent(strSection, strFile, "Color_4_Red", m_fArmRed);
    WriteProfileColorComponent(strSection, strFile, "Color_4_Green", m_fArmGreen);
    WriteProfileColorComponent(strSection, strFile, "Color_4_Blue", m_fArmBlue);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
    WriteProfileBool(strSection, strFile, "AutoReverse", m_bAutoReverse != 0);
}

void CGLCar::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using C = CGLCar;
    using E = CGLElement;
    E* pElement = this;
    SyncProfileSpeed(strSection, strFile, "Speed", this, &C::GetSpeedProperty,
                     &C::SetSpeedProperty);
    SyncProfileFloat(strSection, strFile, "Length", pElement, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", pElement, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", pElement, &E::GetWidth, &E::SetWidth);
    SyncProfileFloat(strSection, strFile, "BoxXPosn", this, &C::GetBoxXPosition,
                     &C::SetBoxXPosition);
    SyncProfileFloat(strSection, strFile, "BoxYPosn", this, &C::GetBoxYPosition,
                     &C::SetBoxYPosition);
    SyncProfileFloat(strSection, strFile, "BoxZPosn", this, &C::GetBoxZPosition,
                     &C::SetBoxZPosition);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileColor3(strSection, strFile, this);
    SyncProfileColorComponent(strSection, strFile, "Color_4_Red", this, &C::GetArmRed,
                              &C::SetArmRed);
    SyncProfileColorComponent(strSection, strFile, "Color_4_Green", this, &C::GetArmGreen,
                              &C::SetArmGreen);
    SyncProfileColorComponent(strSection, strFile, "Color_4_Blue", this, &C::GetArmBlue,
                              &C::SetArmBlue);
    SyncProfileForm(strSection, strFile, "Form_1", pElement, &E::GetForm, &E::SetForm);
    SyncProfileBool(strSection, strFile, "AutoReverse", this, &C::SetAutoReverse, true);
}

void CGLCar::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, CAR_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

void CGLCar::ShowContextMenu()
{
    TrackElementMenu(8, 446, this);
}
