// The simple input/output section: intake from conveyors, hand-over to the parent, the output
// place the parent fills, text commands, its record, type defaults and drawing.
#include "control/GLIOSection.h"

#include "control/GLIOSection2.h"
#include "control/GLIOSection3.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/ConveyerMessaging.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

// Moves loads through a small station in two directions that share one dwell counter,
// m_fSavedFloat. AddBox fills the front place, or the back one in double mode, and tells the
// parent; TransferStep later gives these loads to the parent. AcceptOutputLoad fills a separate
// output place, which TransferStep serves first and empties into the next device. The places are
// plain pointers, so OnElementDeleted, ResetHolding and the undo methods must keep them and the
// counter in step. The rest exposes the element to commands, properties, the archive and OpenGL
// drawing.
IMPLEMENT_SERIAL(CGLIOSection, CGLElement, 1)

void RegisterIOSectionClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLIOSection>();
    reg.Add<CGLIOSection2>();
    reg.Add<CGLIOSection3>();
}

namespace
{
// Serialize compares the version it reads with these numbers to know which data the record holds.
// New data needs a new number, and IOSECTION_VERSION has to move to it, since storing writes that
// one.
enum : int
{
    V1 = 1,
    V2_ROTATION = 2,
    V3_NO_FORM = 3,
    V4_OUTPUT = 4,
    IOSECTION_VERSION = V4_OUTPUT,
};
const char* const PROFILE_SECTION = "IOSection";

// A fresh adapter is made for each call and dropped after it, so nothing may be kept in it between
// calls.
CConveyerMessaging Messaging(CGLElement& owner)
{
    return CConveyerMessaging(owner, CConveyerMessaging::EArrivalReports::Every);
}
} // namespace

CGLIOSection::CGLIOSection()
{
    CGLIOSection::InitializeElement();
}

// The delegated constructor has already set the built-in values and the type defaults, so what is
// assigned here wins over both. The parent is only remembered; it is not told of its new child
// here.
CGLIOSection::CGLIOSection(float x, float z, float y, const std::string& strName, int nNumber,
                           CElementDocServices* pDocument, CGLElement* pParent)
    : CGLIOSection()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
    m_pParentDevice = pParent;
}

CGLIOSection::~CGLIOSection()
{
    // Done before the early return, so it also runs when the document is closing or the section
    // has none.
    Messaging(*this).Free();
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // The section's loads are released before the parent is told to forget the section.
    ReleaseElement(m_pDocument, m_pHeldObject2);
    ReleaseElement(m_pDocument, m_pHeldObject1);
    ReleaseElement(m_pDocument, m_pOutputLoad);
    if (m_pParentDevice)
        m_pParentDevice->OnElementDeleted(this);
}

// The new section has neither document nor parent; the caller owns it and has to set them. A copy
// number of 0 gives null instead of a section.
CGLElement* CGLIOSection::Create()
{
    std::string strName;
    const int n = NewCopyNumber("IOSECTION_", strName);
    if (n == 0)
        return nullptr;
    return new CGLIOSection(0.0f, 0.0f, 0.0f, strName, n, nullptr, nullptr);
}

// The built-in values come first and LoadTypeDefaults last. A value assigned after that call would
// hide the stored default of the type.
void CGLIOSection::InitializeElement()
{
    m_nVersion = IOSECTION_VERSION;
    m_bInputRotation = 0;
    m_fInputRotationAngle = 0.0f;
    m_pOutputLoad = nullptr;
    m_fSavedFloat = 0.0f;
    m_fCycleTime = 2.0f;
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fColor1R = 0.6f, m_fColor1G = 0.8f, m_fColor1B = 0.5f;
    m_fColor2R = 0.4f, m_fColor2G = 0.4f, m_fColor2B = 0.9f;
    m_fRotationX = 0.0f;
    m_fRotationZ = -90.0f;
    m_fRotationY = 0.0f;
    m_bPlacedDevice = 0;
    // The add command makes the section by its class, so the type defaults are read here; a
    // section read from a model then takes what the model stored.
    LoadTypeDefaults(this);
}

void CGLIOSection::SetInputRotationAngle(float f)
{
    // A value that is not finite is ignored and the old angle stays. Serialize rejects a record
    // with such an angle, so letting one in here would give a model that cannot be read back.
    if (std::isfinite(f))
        m_fInputRotationAngle = f;
}

// ---- Intake ----

void CGLIOSection::ApplyInputRotation(CGLElement* pLoad)
{
    if (!m_bInputRotation)
        return;
    // fmod leaves a value between -360 and 360, so one correction is enough: 170 + 90 = 260
    // becomes -100, and -120 - 90 = -210 becomes 150.
    float a = std::fmod(pLoad->GetLocalRotationZ() + m_fInputRotationAngle, 360.0f);
    // Turns of 360 until it lies in -180..180: both ends stay as they are reached.
    if (a > 180.0f)
        a -= 360.0f;
    else if (a < -180.0f)
        a += 360.0f;
    pLoad->SetLocalRotationZ(a);
}

int CGLIOSection::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    // A reference to the pointer, so the assignment below fills the chosen place itself. In double
    // mode only the back place takes loads; TransferStep moves them up to the front.
    CGLElement*& pPlace = m_nDoubleMode ? m_pHeldObject2 : m_pHeldObject1;
    // An occupied place answers 0 and leaves the load untouched, so the sender still has it.
    if (pPlace != nullptr)
        return 0;
    if (m_pDocument && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    ApplyInputRotation(pLoad);
    // Place, parent link and position are settled before the parent gets its message, so whatever
    // it asks back finds the load in place.
    pPlace = pLoad;
    pLoad->SetParentDevice(this);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    // Held loads are drawn in the section's frame, as on the output place.
    pLoad->SetPlacedDevice(0);
    if (m_pParentDevice != nullptr)
        m_pParentDevice->ReceiveTransportInstruction(BuildTransportMessage(pLoad));
    return 1;
}

CMessage* CGLIOSection::BuildTransportMessage(CGLElement* pLoad)
{
    auto* p = new CMessage;
    p->SetFloatParam("m_fXDestination", GetLocalX());
    // The parameters call the height Y and the depth Z, while the element calls them Z and Y. A
    // section of Height 0.3 standing at 1.0 gives a Y of 1.3, the level of its deck.
    p->SetFloatParam("m_fYDestination", m_fHeight + m_fPositionZ);
    p->SetFloatParam("m_fZDestination", m_fPositionY);
    p->SetStringParam("m_strDestinationElementName", m_strName);
    p->SetIntParam("m_nMessageType", 2);
    p->SetStringParam("m_strPalletName", pLoad != nullptr ? pLoad->m_strName : std::string());
    return p;
}

float CGLIOSection::GetOutputRoom(CGLElement* /*pRequester*/, CGLElement* /*pLoad*/)
{
    return m_pOutputLoad != nullptr ? 0.0f : m_fLength;
}

int CGLIOSection::AcceptOutputLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pOutputLoad != nullptr)
        return 0;
    if (m_bInputRotation)
    {
        float a = pLoad->GetLocalRotationZ() + m_fInputRotationAngle;
        // Here the angle is kept within a whole turn instead of -180 to 180: 170 + 90 stays 260,
        // while 300 + 90 = 390 becomes 30.
        if (a >= 360.0f)
            a -= 360.0f;
        else if (a <= -360.0f)
            a += 360.0f;
        pLoad->SetLocalRotationZ(a);
    }
    m_pOutputLoad = pLoad;
    // The delivered load waits its whole Time: what the input side had counted is not its time.
    m_fSavedFloat = 0.0f;
    if (m_pDocument && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    // Unlike in AddBox, the load also takes over the section's document here.
    pLoad->m_pDocument = m_pDocument;
    static const std::string strConnection = "JobRequestConnect1";
    static const std::string strEmpty;
    // Priority 0: a load on the section waits its turn behind the jobs queued before it.
    SendJobRequest(strConnection, this, pLoad, 0, strEmpty, false);
    return 1;
}

// Only forgets the loads: they are not deleted and keep their parent link, so the caller must
// already have dealt with them.
void CGLIOSection::ResetHolding()
{
    m_pHeldObject1 = m_pHeldObject2 = m_pOutputLoad = nullptr;
    m_fSavedFloat = 0.0f;
}

// The output load is never given. Without ppLoad the place is emptied all the same; with no load
// held, 0 is returned and *ppLoad keeps its old value. The load's parent link and the dwell count
// are left alone.
int CGLIOSection::TakeLoad(CGLElement** ppLoad)
{
    for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2})
        if (*pp != nullptr)
        {
            if (ppLoad)
                *ppLoad = *pp;
            *pp = nullptr;
            return 1;
        }
    return 0;
}

// ---- Step ----

bool CGLIOSection::IsParentOpen()
{
    CGLElement* p = m_pParentDevice;
    // Room of exactly 0 is the answer for no room. The front load passed along may be null, when
    // only the back place is filled.
    if (p == nullptr || !p->IsReadyForLoad() || p->GetFreeRoom(this, m_pHeldObject1) == 0.0f)
        return false;
    const std::string& strDestination = p->GetDestination(); // asked every step: no copy
    // The parent must name this section as its destination or give the literal NO CONDITION, which
    // counts as a match for whichever section asks.
    return strDestination == m_strName || strDestination == "NO CONDITION";
}

// While a delivered load is present the method returns before it reaches the input side, because
// both sides count in m_fSavedFloat. The input side counts, hands over the front load, moves the
// back load up and then tries once more.
int CGLIOSection::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (!m_bPower ||
        (m_pOutputLoad == nullptr && m_pHeldObject1 == nullptr && m_pHeldObject2 == nullptr))
    {
        ReportEvent("ConditionChange", nullptr);
        return 0;
    }
    if (m_pOutputLoad != nullptr)
    {
        m_fSavedFloat += fDt;
        // The time goes on counting without a next device, so a load that has waited long enough
        // leaves as soon as one is connected and has room.
        if (m_pNextDevice == nullptr || m_fSavedFloat < m_fCycleTime)
            return 0;
        const float fRoom = m_pNextDevice->GetFreeRoom(this, m_pOutputLoad);
        // The room must be larger than the load: a load of 1.3 does not go into a room of 1.3.
        if (!(m_pOutputLoad->GetLength() < fRoom))
            return 0;
        // A load the next device refuses after all stays here and is offered again.
        if (!m_pNextDevice->AddBox(m_pOutputLoad))
            return 0;
        m_fSavedFloat = 0.0f;
        m_pOutputLoad = nullptr;
        return 0;
    }
    const bool bOpen = IsParentOpen();
    // The input dwell counts only in steps where the parent is open, and it stops at Time. With
    // Time 2 and steps of 0.5, four open steps are needed, however many closed ones lie between.
    if (bOpen)
        m_fSavedFloat = std::min(m_fSavedFloat + fDt, m_fCycleTime);
    // AddLoad stands last because it has an effect: it may run only when load, time and parent all
    // allow it.
    if (m_pHeldObject1 != nullptr && m_fSavedFloat >= m_fCycleTime && bOpen &&
        m_pParentDevice->AddLoad(m_pHeldObject1))
    {
        m_pHeldObject1 = nullptr;
        // The time is kept only for a second load that waited with this one, so that both go
        // in this step; a load that comes later alone waits its whole Time.
        if (!m_nDoubleMode || m_pHeldObject2 == nullptr)
            m_fSavedFloat = 0.0f;
    }
    if (m_pHeldObject2 != nullptr && m_pHeldObject1 == nullptr)
    {
        m_pHeldObject1 = m_pHeldObject2;
        m_pHeldObject2 = nullptr;
    }
    // With Time spent and both places full, the first load leaves above, the second comes forward
    // and leaves here in the same step. A front load refused above is offered again here too.
    if (m_pHeldObject1 != nullptr && m_fSavedFloat >= m_fCycleTime && bOpen)
    {
        if (m_pParentDevice->AddLoad(m_pHeldObject1))
        {
            m_pHeldObject1 = nullptr;
            m_fSavedFloat = 0.0f;
        }
        // Sent whether or not the parent took the load. A lone load handed over above is reported
        // from the empty branch instead, once a step finds the section empty.
        ReportEvent("ConditionChange", nullptr);
    }
    return 1;
}

float CGLIOSection::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    // Asking changes nothing here.
    return CGLIOSection::PeekFreeRoom(pFrom);
}

float CGLIOSection::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    // In double mode a filled front place does not count: the full Length is offered as long as
    // the back place is free.
    const CGLElement* pIntake = m_nDoubleMode ? m_pHeldObject2 : m_pHeldObject1;
    return pIntake != nullptr ? 0.0f : m_fLength;
}

int CGLIOSection::GetWorkCount() const
{
    return (m_pOutputLoad != nullptr) + (m_pHeldObject2 != nullptr) + (m_pHeldObject1 != nullptr);
}

// ---- Commands and values ----

void CGLIOSection::ExecuteCommand(CMessage* pMessage)
{
    // Of the condition reports only "ConditionChange" has subscribers here. "ArrivedBox" and
    // "AddBoxToNextDevice" are kept too, though the section itself raises neither.
    if (pMessage != nullptr && pMessage->GetCommand() == "SetReportEvent" &&
        (pMessage->GetEventName() == "ConditionTrueChange" ||
         pMessage->GetEventName() == "ConditionFalseChange"))
    {
        // The message belongs to this method, so one that is dropped has to be deleted here.
        delete pMessage;
        return;
    }
    Messaging(*this).Execute(pMessage);
}

int CGLIOSection::ReportEvent(const char* pszEvent, CGLElement* pLoad)
{
    // TransferStep calls this on every step of an empty section, so the case without subscribers
    // ends before an adapter is built.
    if (m_MessageQueue.empty())
        return 0;
    return Messaging(*this).Report(pszEvent, pLoad);
}

int CGLIOSection::GetValue(const std::string& strName, CMessageParam& param)
{
    if (GetClassPropertyValue(this, strName, param))
        return 1;
    // These two are computed on request, so they can be read but have no counterpart in SetValue.
    if (strName == "EntrySpace")
        param.SetFloat(GetFreeRoom(nullptr, nullptr));
    else if (strName == "ChildCount")
        param.SetInt(GetWorkCount());
    else
        return 0;
    return 1;
}

int CGLIOSection::SetValue(const std::string& strName, CMessageParam& param)
{
    return SetClassPropertyValue(this, strName, param) ? 1 : 0;
}

// The list of readable values first, that of settable ones second: each goes by its name.
void CGLIOSection::GetValueList(std::vector<std::string>& list)
{
    // Each entry is a name, a comma and a type, and the names have to be ones that GetValue
    // answers.
    list = {"Speed,FLOAT", "EntrySpace,FLOAT", "Power,BOOL", "ChildCount,INTEGER"};
}

void CGLIOSection::GetSetValueList(std::vector<std::string>& list)
{
    list = {"Speed,FLOAT", "Power,BOOL"};
}

void CGLIOSection::AddClassProperties(CPropertyList& list)
{
    using E = CGLElement;
    // The base list has to be there before entries can be removed from it.
    CGLElement::AddClassProperties(list);
    for (const char* psz : {"Color3R", "Color3G", "Color3B"})
        RemovePropertyByName(list, psz);
    AddBoolProperty(list, "DoubleMode", &E::GetDoubleMode, &E::SetDoubleMode);
    AddTimeProperty(list, "Time", &E::GetCycleTime, &E::SetCycleTime);
    AddSpeedProperty(list, "Speed", &E::GetSpeed, &E::SetSpeed);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "InputRotation", &CGLIOSection::GetInputRotation,
                    &CGLIOSection::SetInputRotation);
}

void CGLIOSection::GetStandardProperties(CPropertyList& list)
{
    using E = CGLElement;
    BuildStandardProperties(list);
    for (const char* psz : {"Color3", "Speed", "BarCode", "Visible", "Layer"})
        RemovePropertyByName(list, psz);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddTimeProperty(list, "Time", &E::GetCycleTime, &E::SetCycleTime);
    AddBoolProperty(list, "DoubleMode", &E::GetDoubleMode, &E::SetDoubleMode);
}

// ---- Deletion and placement ----

void CGLIOSection::DeleteHeldObjects()
{
    if (m_pDocument == nullptr)
        return;
    for (CGLElement* p : {m_pHeldObject2, m_pHeldObject1, m_pOutputLoad})
    {
        // A load already selected is passed over, which keeps it from being listed twice. Nothing
        // is deleted here; the loads only join the document's selection.
        if (p == nullptr || p->IsSelected())
            continue;
        // Listed before what it holds, as every holder does: held loads leave first.
        p->SetSelected(1);
        m_pDocument->AddToSelection(p);
        p->DeleteHeldObjects();
    }
}

int CGLIOSection::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    // The null test is needed because an empty output place is null too and would match a null
    // child.
    if (pChild == nullptr || pChild != m_pOutputLoad)
        return CGLElement::FindChildPlace(pChild, pKind, pIndex);
    return AnswerChildPlace(pKind, pIndex, PLACE_OUTPUT_LOAD, 0);
}

int CGLIOSection::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind != PLACE_OUTPUT_LOAD)
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    if (pChild == nullptr || m_pOutputLoad != nullptr || FindChildPlace(pChild, nullptr, nullptr))
        return 0; // a swap back must not hold it twice
    m_pOutputLoad = pChild;
    return 1;
}

void CGLIOSection::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    CGLElement::FindChildPlaceState(pChild, pWord, pReal);
    // The dwell belongs to the load that GetHeldLoad names, so only that one carries it. It must
    // be read before OnElementDeleted, which clears it.
    if (pChild != nullptr && pChild == GetHeldLoad())
        *pReal = m_fSavedFloat;
}

void CGLIOSection::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    // InsertChildAt has to come first: the time goes back only when the child is again the load
    // that GetHeldLoad names.
    CGLElement::RestoreChildPlaceState(pChild, nWord, fReal);
    // Its delete made the section count the next load's wait afresh.
    if (pChild != nullptr && pChild == GetHeldLoad())
        m_fSavedFloat = fReal;
}

void CGLIOSection::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    // The dwell was counted for the deleted load: the load that comes next waits its whole Time.
    if (pGone == GetHeldLoad())
        m_fSavedFloat = 0.0f;
    // The places are cleared after the dwell test above, which needs them to recognise the load.
    // The parent pointer is cleared in the same pass.
    for (CGLElement** pp : {&m_pHeldObject1, &m_pHeldObject2, &m_pOutputLoad, &m_pParentDevice})
        if (*pp == pGone)
            *pp = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

int CGLIOSection::ResetForRun()
{
    // The dwell starts afresh with the run (kept, the next run's first load would leave early):
    // the loads it was counting for leave the model with the reset, a kept one waits its Time.
    m_fSavedFloat = 0.0f;
    return CGLElement::ResetForRun();
}

void CGLIOSection::ShowContextMenu()
{
    TrackElementMenu(5, 459, this);
}

void CGLIOSection::MoveBy(float dx, float dz, float dy)
{
    if (m_pParentDevice == nullptr || m_bPlacedDevice)
    {
        CGLElement::MoveBy(dx, dz, dy);
        return;
    }
    // In the parent's frame: the move in the plane turns with the parent's heading.
    const float a = m_pParentDevice->m_fRotationZ * 3.14159265f / 180.0f;
    // At a parent heading of 90 degrees c is 0 and s is 1, so a move of dx = 1 becomes a move of 1
    // along the third axis. The height dz is not affected.
    const float c = std::cos(a), s = std::sin(a);
    CGLElement::MoveBy(c * dx - s * dy, dz, s * dx + c * dy);
}

// ---- Positions ----

void CGLIOSection::UpdateReferencePoints()
{
    // The frame the drawing uses too, computed from positions and turns: a headless run and a
    // drawn one answer the same points.
    double m[16];
    BuildFrameMatrix(m);
    // Centre, input end and output end, in the order GiveReferencePoint indexes them: 0, -0.65 and
    // 0.65 for a Length of 1.3. The local depth is 0, so m[8] to m[10] do not appear below.
    const double aLocalX[3] = {0.0, -m_fLength / 2.0, m_fLength / 2.0};
    for (int n = 0; n < 3; ++n)
    {
        const double x = aLocalX[n], y = m_fHeight;
        m_aRefPoints[n][0] = static_cast<float>(m[0] * x + m[4] * y + m[12]);
        m_aRefPoints[n][1] = static_cast<float>(m[1] * x + m[5] * y + m[13]);
        m_aRefPoints[n][2] = static_cast<float>(m[2] * x + m[6] * y + m[14]);
    }
}

void CGLIOSection::GiveReferencePoint(int n, float* pX, float* pZ, float* pY)
{
    // Recomputed on each request, so a moved section or parent leaves no old points behind. Null
    // outputs are skipped.
    UpdateReferencePoints();
    if (pX)
        *pX = m_aRefPoints[n][0];
    if (pZ)
        *pZ = m_aRefPoints[n][1];
    if (pY)
        *pY = m_aRefPoints[n][2];
}

void CGLIOSection::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    GiveReferencePoint(0, pX, pZ, pY);
}

void CGLIOSection::GetBoxMin(float* pX, float* pZ, float* pY)
{
    GiveReferencePoint(1, pX, pZ, pY);
}

void CGLIOSection::GetBoxMax(float* pX, float* pZ, float* pY)
{
    GiveReferencePoint(2, pX, pZ, pY);
}

float CGLIOSection::GetWorldPositionX(int /*nIndex*/)
{
    float x = 0.0f;
    // Each of these three getters recomputes all points; GetBoxMax gives the same point in one
    // call.
    GiveReferencePoint(2, &x, nullptr, nullptr);
    return x;
}

float CGLIOSection::GetWorldPositionZ(int /*nIndex*/)
{
    float z = 0.0f;
    GiveReferencePoint(2, nullptr, &z, nullptr);
    return z;
}

float CGLIOSection::GetWorldPositionY(int /*nIndex*/)
{
    float y = 0.0f;
    GiveReferencePoint(2, nullptr, nullptr, &y);
    return y;
}

bool CGLIOSection::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = 0;
    if (pOutlets)
        *pOutlets = 0;
    return true;
}

// ---- Archive ----

void CGLIOSection::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The order of the calls is the file layout. Storing writes the current version and reading
    // returns the stored one, so the tests on nVer below serve both ways.
    const int nVer = ar.SerializeVersion(IOSECTION_VERSION, "CGLIOSection");
    if (!ar.IsStoring() && nVer < V1)
        throw CArchiveException(CArchiveException::badSchema, "CGLIOSection: version below 1");
    // Records of versions 1 and 2 carry speed and form as two integers at this spot. They have to
    // be taken off here, or the following fields would start at the wrong place.
    if (!ar.IsStoring() && nVer < V3_NO_FORM)
    {
        std::int32_t nSpeed = 0, nForm = 0;
        ar >> nSpeed >> nForm;
        m_fSpeed = static_cast<float>(nSpeed);
        m_nForm = nForm;
    }
    ar.Field<std::int32_t>(nVer, V2_ROTATION, m_bInputRotation);
    ar.Field(nVer, V2_ROTATION, m_fInputRotationAngle);
    if (nVer >= V4_OUTPUT)
    {
        if (ar.IsStoring())
            ar.WriteObject(m_pOutputLoad);
        else
            m_pOutputLoad = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
    }
    m_nVersion = IOSECTION_VERSION;
    if (!ar.IsStoring())
    {
        m_pDocument = ar.m_pElementDocument;
        if (!std::isfinite(m_fInputRotationAngle))
            throw CArchiveException(CArchiveException::badSchema,
                                    "CGLIOSection: rotation angle not finite");
    }
}

// ---- Type defaults ----

void CGLIOSection::ExchangeProfileDefaults(int bWrite)
{
    using E = CGLElement;
    // The first function writes the defaults, the second reads them back through the setters. Both
    // must use the same keys.
    ExchangeProfileSection(
        bWrite, PROFILE_SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileBool(s, f, "DoubleMode", m_nDoubleMode != 0);
            WriteProfileFloat(s, f, "Time", m_fCycleTime);
            WriteProfileFloat(s, f, "Length", m_fLength);
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileFloat(s, f, "Width", m_fWidth);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileForm(s, f, "Form_1", m_nForm);
            WriteProfileBool(s, f, "Arrow", m_nShowMark1 != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            E* pElement = this;
            SyncProfileBool(s, f, "DoubleMode", pElement, &E::SetDoubleMode,
                            m_nDoubleMode != 0); // an absent key takes the current value
            SyncProfileFloat(s, f, "Time", pElement, &E::GetCycleTime, &E::SetCycleTime);
            SyncProfileFloat(s, f, "Length", pElement, &E::GetLength, &E::SetLength);
            SyncProfileFloat(s, f, "Height", pElement, &E::GetHeight, &E::SetHeight);
            SyncProfileFloat(s, f, "Width", pElement, &E::GetWidth, &E::SetWidth);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
            SyncProfileForm(s, f, "Form_1", pElement, &E::GetForm, &E::SetForm);
            SyncProfileBool(s, f, "Arrow", pElement, &E::SetShowMark1, m_nShowMark1 != 0);
        });
}

// ---- Drawing ----

void CGLIOSection::Draw(CQoremuView* pView) const
{
    // Its parent draws it, so a hidden section keeps itself out of the picture.
    if (m_nForm == 4 || (!IsVisible() && !IsShowingHiddenElements(pView)))
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 0, bBody = 0;
    // bLoads and bBody come back telling what is left to draw here.
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    auto drawAt = [pView](CGLElement* p, float x, float z, float y)
    {
        glPushMatrix();
        glTranslatef(x, z, y);
        p->Draw(pView);
        glPopMatrix();
    };
    if (bLoads)
    {
        // An output load takes the middle of the deck, so the held loads are then drawn one Width
        // to the side.
        const float fAside = m_pOutputLoad != nullptr ? m_fWidth : 0.0f;
        if (m_pOutputLoad)
            drawAt(m_pOutputLoad, 0.0f, m_fHeight, 0.0f);
        // In double mode two loads of length 1 are centred at -0.5 and 0.6, which leaves a gap of
        // 0.1 between them.
        if (m_pHeldObject2)
            drawAt(m_pHeldObject2, -m_pHeldObject2->GetLength() / 2.0f, m_fHeight, fAside);
        if (m_pHeldObject1)
            drawAt(m_pHeldObject1, m_nDoubleMode ? m_pHeldObject1->GetLength() / 2.0f + 0.1f : 0.0f,
                   m_fHeight, fAside);
    }
    // Form 3 shows only the loads, form 2 the deck plate without legs, and form 1 legs at the
    // input end alone; the remaining drawn forms get the full frame.
    if (bBody && m_nForm != 3)
    {
        // The id serves as the selection name, so a hit in OpenGL picking leads back to this
        // element.
        glLoadName(static_cast<GLuint>(m_nId));
        glPushMatrix();
        // The plate is a tenth of the Height thick and ends flush with it: from 0.27 to 0.3 at
        // Height 0.3.
        glTranslatef(0.0f, m_fHeight - m_fHeight / 10.0f, 0.0f);
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        DrawBoxOnBase(m_fLength, m_fHeight / 10.0, m_fWidth, 1);
        glPopMatrix();
        if (m_nShowMark1 || IsShowingHiddenElements(pView))
        {
            // Lighting is off so that the plain colour shows; it is switched on again below for
            // the parts that follow.
            glDisable(GL_LIGHTING);
            glLineWidth(1.0f);
            glColor3f(1.0f, 0.0f, 0.0f);
            glPushMatrix();
            // Lifted by 0.01 so that the lines do not compete with the plate for the same depth.
            // The half turn draws a second arrow the other way.
            glTranslatef(0.0f, m_fHeight + 0.01f, 0.0f);
            DrawArrowLines(m_fLength / 3.0, 1.0);
            glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
            DrawArrowLines(m_fLength / 3.0, 1.0);
            glPopMatrix();
            glEnable(GL_LIGHTING);
        }
        if (m_nForm != 2)
        {
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            const double dLeg = m_fWidth / 15.0;
            glPushMatrix();
            // Half a leg inwards, so the outer face is flush with the deck's end: Width 1.2 gives
            // legs of 0.08, centred at -0.61 for Length 1.3.
            glTranslatef(-m_fLength / 2.0f + static_cast<float>(dLeg) / 2.0f, 0.0f, 0.0f);
            DrawBoxPairOnBase(dLeg, m_fHeight, dLeg, 0.0, 0.0, m_fWidth - dLeg, 1);
            glPopMatrix();
            if (m_nForm != 1)
            {
                glPushMatrix();
                glTranslatef(m_fLength / 2.0f - static_cast<float>(dLeg) / 2.0f, 0.0f, 0.0f);
                DrawBoxPairOnBase(dLeg, m_fHeight, dLeg, 0.0, 0.0, m_fWidth - dLeg, 1);
                glPopMatrix();
                // Cross members span the width from side to side, joining the lengthwise bar.
                for (int i = 1; i < 4; ++i)
                {
                    // The members stand at the quarters of the length: -0.325, 0 and 0.325 for
                    // Length 1.3.
                    glPushMatrix();
                    glTranslatef(m_fLength * static_cast<float>(i) / 4.0f - m_fLength / 2.0f,
                                 m_fHeight / 2.0f, 0.0f);
                    DrawBoxOnBase(dLeg, dLeg, m_fWidth, 1);
                    glPopMatrix();
                }
                glPushMatrix();
                glTranslatef(0.0f, m_fHeight / 2.0f, 0.0f);
                DrawBoxOnBase(m_fLength, dLeg, dLeg, 1);
                glPopMatrix();
            }
        }
    }
    glPopMatrix();
}
