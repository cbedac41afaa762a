// The script-driven figure: its script, walks, arm poses, hand-overs, record, type defaults and
// drawing.
#include "workers/walking/GLAnimateMan.h"

#include "control/controllers/ControllerFiles.h"
#include "devices/conveyors/GLConveyer.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "elements/WorkerFigure.h"
#include "geometry/FigureGeometry.h"
#include "kernel/LogText.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Cp932.h"
#include "platform/Paths.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLAnimateMan, CGLElement, VERSIONABLE_SCHEMA | 2)

namespace
{
// Schema 1 records end with the nine words: a figure read from one plays the default script.
// Schema 2 adds the script file name, so a saved model plays the script it was given.
constexpr unsigned int MAN_SCHEMA_V2_SCRIPT_NAME = 2;
// The first of the nine words: 1 for a figure at rest; 2 while a run has its script open, with
// the run's place in the script and its motion after the script's name, so that a model saved
// in the middle of a run goes on with it. A figure at rest is written as it always was.
constexpr std::int32_t MARKER_AT_REST = 1;
constexpr std::int32_t MARKER_RUN_UNDER_WAY = 2;
constexpr unsigned int NO_CLASS_RECORD = 0xFFFFFFFFu; // read without a class record: this form
const char* const SECTION = "AnimateMan";
constexpr double kPi = 3.14159265358979323846;
constexpr float kPoseStep = 20.0f;      // degrees an arm moves in one step
constexpr float kPoseTolerance = 23.0f; // a pose is reached within this
constexpr std::size_t kMaxLineLength = 255;

// The arrival test of one axis: a further step of the same length reaches or passes the target.
bool AxisArrived(float fAt, float fStep, float fVelocity, float fTarget)
{
    return fVelocity >= 0.0f ? fAt + fStep >= fTarget - 0.001f : fAt + fStep <= fTarget + 0.001f;
}

bool MoveToward(float& fAngle, float fTarget)
{
    if (fAngle <= fTarget - kPoseTolerance)
        fAngle += kPoseStep;
    else if (fAngle >= fTarget + kPoseTolerance)
        fAngle -= kPoseStep;
    return fAngle >= fTarget - kPoseTolerance && fAngle <= fTarget + kPoseTolerance;
}
} // namespace

CGLAnimateMan::CGLAnimateMan()
{
    CGLAnimateMan::InitializeElement();
}

CGLAnimateMan::~CGLAnimateMan()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    std::vector<CGLElement*> loads;
    loads.swap(m_WorkList);
    for (CGLElement* pLoad : loads)
    {
        pLoad->SetParentLink(nullptr);
        m_pDocument->RemoveElement(pLoad, 0);
    }
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLAnimateMan::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fScale = 1.0f;
    m_fSpeed = 1.1f;
    SetColor1(0.5f, 0.9f, 1.0f);
    SetColor2(0.7f, 0.5f, 0.5f);
    SetColor3(0.2f, 0.3f, 0.3f);
    m_strScriptFile = ".\\animate_man1.dat";
    m_Script.clear();
    m_nNextLine = 0;
    m_bFileOpen = m_bReloadScript = m_bBusy = m_bDeliverPending = m_bGoTo = false;
    m_RestPose = {150.0f, -70.0f};
    m_PickupPose = {180.0f, -20.0f};
    m_DeliverPose = {140.0f, -20.0f};
    m_Arms = m_RestPose;
    m_afVelocity = {};
    m_afBoxOffset = {0.0f, 0.0f, 0.5f};
    m_nCounterValue = 0;
    m_nState = STATE_IDLE;
    m_nForm = 0;
    m_fStackHeight = 0.0f;
    LoadTypeDefaults(this);
}

// ---- The script ----

CGLAnimateMan::SScriptLine CGLAnimateMan::ParseScriptLine(const std::string& strLine)
{
    SScriptLine line;
    const std::size_t nComma = strLine.find(',');
    line.strCommand = strLine.substr(0, nComma);
    if (nComma != std::string::npos)
    {
        const std::size_t nEnd = strLine.find(',', nComma + 1);
        line.strArgument = strLine.substr(
            nComma + 1, nEnd == std::string::npos ? std::string::npos : nEnd - nComma - 1);
    }
    return line;
}

CGLAnimateMan::SPose CGLAnimateMan::PickupPoseFor(const std::string& strSource)
{
    const std::string strKind = strSource.substr(0, 16);
    const float fShoulder = strKind == "VELTO_SOURCE_BOX"   ? 170.0f
                            : strKind == "VELTO_SOURCE_LID" ? 60.0f
                                                            : 130.0f;
    return {fShoulder, -10.0f};
}

void CGLAnimateMan::AppendScriptLines(const std::string& strFileLine,
                                      std::vector<SScriptLine>& script)
{
    // The limit counts the file's own bytes: a double-byte character counts two, and a piece is
    // cut in the code page, so that a UTF-8 character is never split.
    bool bHeld = false;
    const std::string strBytes =
        strFileLine.size() <= kMaxLineLength ? std::string() : CodePageBytes(strFileLine, &bHeld);
    if (strBytes.size() <= kMaxLineLength)
    {
        script.push_back(ParseScriptLine(strFileLine));
        return;
    }
    for (std::size_t nStart = 0; nStart < strBytes.size(); nStart += kMaxLineLength)
    {
        const std::string_view piece = std::string_view(strBytes).substr(nStart, kMaxLineLength);
        script.push_back(ParseScriptLine(bHeld ? Cp932ToUtf8(piece) : std::string(piece)));
    }
}

EControllerFile CGLAnimateMan::ReadScriptFile(const std::string& strPath,
                                              std::vector<std::string>& lines)
{
    const EControllerFile result = ReadControllerFile(strPath, lines);
    if (result != EControllerFile::READ_ERROR)
        return result;
    std::FILE* pFile = qpath::OpenRegularFile(qpath::ToNativePath(strPath),
                                              std::numeric_limits<std::uint64_t>::max(), nullptr);
    if (pFile == nullptr)
        return EControllerFile::NOT_OPENED;
    std::fclose(pFile);
    return result;
}

bool CGLAnimateMan::OpenScript()
{
    if (m_bFileOpen && !m_bReloadScript)
        return true;
    // The whole script is read when the run first needs it: the steps then only walk through it.
    std::vector<std::string> lines;
    const EControllerFile result = ReadScriptFile(m_strScriptFile, lines);
    if (result == EControllerFile::NOT_OPENED)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextNotSpecifiedOnly(), 1, 5, this);
        return false;
    }
    m_Script.clear();
    m_Script.reserve(lines.size());
    for (const std::string& strLine : lines)
        AppendScriptLines(strLine, m_Script);
    // A figure read in the middle of a run goes on at the line and in the motion it was saved in.
    if (!std::exchange(m_bReloadScript, false))
    {
        m_nNextLine = 0;
        m_nState = STATE_IDLE;
    }
    m_bFileOpen = true;
    if (result == EControllerFile::READ_ERROR)
    {
        // A file that fails part way gives no lines: the later steps find the script at its end.
        TraceFileReadError(this, m_strScriptFile);
        return false;
    }
    return true;
}

bool CGLAnimateMan::RunNextLine()
{
    if (m_nNextLine >= m_Script.size())
        return false; // the script runs once per run
    const SScriptLine& line = m_Script[m_nNextLine++];
    const std::string& strCommand = line.strCommand;
    const bool bGoTo = strCommand == "GOTO";
    const bool bPickup = strCommand == "PICKUP";
    const bool bDeliver = strCommand == "DELIVER";
    const bool bPowerOn = strCommand == "POWER_ON";
    const bool bPowerOff = strCommand == "POWER_OFF";
    if (!bGoTo && !bPickup && !bDeliver && !bPowerOn && !bPowerOff)
        return false;
    CGLElement* pElement = line.strArgument.empty() || m_pDocument == nullptr
                               ? nullptr
                               : m_pDocument->FindElementByName(line.strArgument);
    if (bPickup)
    {
        if (pElement != nullptr)
        {
            SetPreviousDevice(pElement);
            pElement->SetNextDevice(this);
        }
        m_PickupPose = PickupPoseFor(line.strArgument);
        m_bBusy = true;
        return true;
    }
    if (pElement == nullptr)
        return true;
    if (bGoTo || bDeliver)
    {
        SetNextDevice(pElement);
        pElement->SetPreviousDevice(this);
        (bGoTo ? m_bGoTo : m_bDeliverPending) = true;
        m_bBusy = true;
        return true;
    }
    pElement->SetPower(bPowerOn ? 1 : 0);
    m_bBusy = false;
    return true;
}

// ---- Walking and arms ----

void CGLAnimateMan::Face(float px, float py)
{
    const float dx = px - GetLocalX();
    const float dy = py - m_fPositionY;
    if (dx == 0.0f)
    {
        if (py > m_fPositionY)
            m_fRotationZ = 270.0f;
        else if (py < m_fPositionY)
            m_fRotationZ = 90.0f;
        return;
    }
    m_fRotationZ = static_cast<float>(-(180.0 / kPi) * std::atan(dy / dx));
    if (px < GetLocalX())
        m_fRotationZ += 180.0f;
}

void CGLAnimateMan::StartWalk(float px, float py, int nState)
{
    m_afWalkTarget = {px, py};
    const float dx = px - GetLocalX();
    const float dy = py - m_fPositionY;
    const float fDistance = std::sqrt(dx * dx + dy * dy);
    if (fDistance > 0.0f)
        m_afVelocity = {m_fSpeed * dx / fDistance, m_fSpeed * dy / fDistance};
    else
        m_afVelocity = {};
    m_nState = nState;
}

void CGLAnimateMan::HeadToward(float px, float py)
{
    const float dx = px - GetLocalX();
    const float dy = py - m_fPositionY;
    if (dx == 0.0f && dy == 0.0f)
        return; // already there: no heading to take
    // Along Y alone this is the atan of an infinity: -90 or 90, unlike Face.
    m_fRotationZ = static_cast<float>(-(180.0 / kPi) * std::atan(dy / dx));
    if (px < GetLocalX())
        m_fRotationZ += 180.0f;
}

bool CGLAnimateMan::Walk(float fDt)
{
    const float fStepX = fDt * m_afVelocity[0];
    const float fStepY = fDt * m_afVelocity[1];
    SetLocalX(GetLocalX() + fStepX);
    m_fPositionY += fStepY;
    if (!AxisArrived(GetLocalX(), fStepX, m_afVelocity[0], m_afWalkTarget[0]) ||
        !AxisArrived(m_fPositionY, fStepY, m_afVelocity[1], m_afWalkTarget[1]))
        return false;
    SetLocalX(m_afWalkTarget[0]);
    m_fPositionY = m_afWalkTarget[1];
    return true;
}

bool CGLAnimateMan::StepArms(const SPose& target)
{
    const bool bShoulder = MoveToward(m_Arms.fShoulder, target.fShoulder);
    const bool bElbow = MoveToward(m_Arms.fElbow, target.fElbow);
    return bShoulder && bElbow;
}

// ---- Simulation ----

int CGLAnimateMan::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || m_bPower == 0)
        return 0;
    if (!m_bBusy && (!OpenScript() || !RunNextLine()))
        return 0;
    float x = 0.0f, z = 0.0f, y = 0.0f;
    if (m_nState == STATE_WALKING_TO_SOURCE && Walk(fDt))
    {
        m_nState = STATE_REACHING;
        if (m_pPreviousDevice != nullptr)
        {
            m_pPreviousDevice->GetLabelPosition(&x, &z, &y);
            Face(x, y);
        }
    }
    if (m_nState == STATE_REACHING && StepArms(m_PickupPose))
        m_nState = STATE_READY_TO_TAKE;
    if (m_nState == STATE_LIFTING && StepArms(m_RestPose))
    {
        m_nState = STATE_IDLE;
        if (m_pPreviousDevice != nullptr)
        {
            m_pPreviousDevice->ClearNextLinkTo(this);
            m_pPreviousDevice = nullptr;
        }
        m_bBusy = false;
    }
    const bool bStartGoTo = m_bGoTo;
    const bool bStartDeliver = !m_WorkList.empty() && m_bDeliverPending;
    if ((bStartGoTo || bStartDeliver) && m_pNextDevice != nullptr && m_nState == STATE_IDLE)
    {
        m_pNextDevice->GetBoxMin(&x, &z, &y);
        HeadToward(x, y);
        StartWalk(x, y, STATE_WALKING_TO_TARGET);
        m_bDeliverPending = false;
    }
    if (m_nState == STATE_WALKING_TO_TARGET && Walk(fDt))
    {
        m_nState = STATE_REACHING_TO_PUT;
        if (m_bGoTo)
        {
            m_nState = STATE_IDLE;
            m_bBusy = m_bGoTo = false;
        }
        else if (m_pNextDevice != nullptr)
        {
            m_pNextDevice->GetLabelPosition(&x, &z, &y);
            Face(x, y);
        }
    }
    if (m_nState == STATE_REACHING_TO_PUT && StepArms(m_DeliverPose))
        m_nState = STATE_HANDING_OVER;
    if (m_nState == STATE_HANDING_OVER && m_pNextDevice != nullptr && !m_WorkList.empty())
    {
        CGLElement* pLoad = m_WorkList.front();
        pLoad->SetLocalX(pLoad->m_fPositionY = pLoad->m_fPositionZ = 0.0f);
        if (pLoad->GetLength() < m_pNextDevice->GetFreeRoom(this, pLoad) &&
            m_pNextDevice->AddBox(pLoad) != 0)
        {
            m_WorkList.erase(std::find(m_WorkList.begin(), m_WorkList.end(), pLoad));
            if (m_WorkList.empty())
            {
                m_nState = STATE_LOWERING;
                m_fStackHeight = 0.0f;
            }
        }
    }
    if (m_nState == STATE_LOWERING && StepArms(m_RestPose))
    {
        m_nState = STATE_IDLE;
        m_bBusy = false;
    }
    return 1;
}

float CGLAnimateMan::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    if (m_nState != STATE_IDLE || IsPowerOff() || pFrom == nullptr)
        return CGLAnimateMan::PeekFreeRoom(pFrom);
    // The first question of a source sends the idle figure walking to it.
    float x = 0.0f, z = 0.0f, y = 0.0f;
    pFrom->GetEndFacing(this, &x, &z, &y);
    Face(x, y);
    StartWalk(x, y, STATE_WALKING_TO_SOURCE);
    return 0.0f;
}

float CGLAnimateMan::PeekFreeRoom(const CGLElement* pFrom) const
{
    // An idle figure asked sets off to the source and has no room yet.
    if (m_pHeldObject1 == nullptr && m_nState == STATE_READY_TO_TAKE && m_bPower != 0 &&
        pFrom != nullptr)
        return m_fLength;
    return 0.0f;
}

int CGLAnimateMan::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject1 != nullptr || m_nState != STATE_READY_TO_TAKE)
        return 0;
    // The arrival text is built only when a trace writer wants it, as the conveyors do.
    if (CGLConveyer::s_bTraceTexts && m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    pLoad->SetLocalX(0.0f);
    pLoad->m_fPositionY = 0.0f;
    pLoad->m_fPositionZ = m_fStackHeight;
    m_fStackHeight += pLoad->GetHeight();
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    m_WorkList.push_back(pLoad);
    m_nState = STATE_LIFTING;
    return 1;
}

int CGLAnimateMan::ResetForRun()
{
    CGLElement::ResetForRun();
    m_nState = STATE_IDLE;
    m_bBusy = m_bFileOpen = m_bReloadScript = m_bDeliverPending = m_bGoTo = false;
    m_Script.clear();
    m_nNextLine = 0;
    ReleasePreviousDevice();
    if (m_pNextDevice != nullptr)
        ClearNextLinkTo(m_pNextDevice);
    m_WorkList.clear();    // the loads themselves stay
    m_fStackHeight = 0.0f; // with the arms empty, or the next run's first load would float
    return 1;
}

void CGLAnimateMan::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pHeldObject1)
    {
        m_pHeldObject1 = nullptr;
        m_nState = STATE_IDLE;
    }
    CGLElement::OnElementDeleted(pGone);
}

void CGLAnimateMan::GetLoadAnchorOffset(float* pX, float* pHeight, float* pY)
{
    // The hand function adds the arms' reach to its third value, c: the turn by the heading
    // plus 90 degrees carries c out of the figure's front, so the offset ends where Draw puts
    // the stack.
    double dForward = 0.0, dHeight = 0.0, dSide = 0.0;
    GetWorkerHandPosition(&dForward, &dHeight, &dSide, 150.0f, -70.0f);
    const double a = dForward * m_fScale - m_afBoxOffset[2];
    const double h = dHeight * m_fScale + m_afBoxOffset[1];
    double c = dSide * m_fScale + m_afBoxOffset[0];
    if (!m_WorkList.empty())
        c += m_WorkList.front()->GetLength() * 0.5;
    const double t = (m_fRotationZ + 90.0) * kPi / 180.0;
    if (pX)
        *pX = static_cast<float>(std::sin(t) * c + std::cos(t) * a);
    if (pHeight)
        *pHeight = static_cast<float>(h);
    if (pY)
        *pY = static_cast<float>(-std::sin(t) * a + std::cos(t) * c);
}

// ---- Archive, properties and type defaults ----

void CGLAnimateMan::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    std::int32_t nMarker = m_bFileOpen ? MARKER_RUN_UNDER_WAY : MARKER_AT_REST;
    ar.Field(nMarker);
    ar.Field<std::int32_t>(m_nForm);
    ar.Field<std::int32_t>(m_nState);
    ar.Field(m_fScale);
    for (float& f : m_afBoxOffset)
        ar.Field(f);
    ar.Field<std::int32_t>(m_nCounterValue);
    ar.Field(m_fStackHeight);
    if (ar.IsStoring())
    {
        PlainPathField(ar, m_strScriptFile);
        if (nMarker == MARKER_RUN_UNDER_WAY)
            SerializeRunState(ar);
        return;
    }
    m_pDocument = ar.m_pElementDocument;
    unsigned int nSchema = ar.GetObjectSchema();
    if (nSchema == NO_CLASS_RECORD)
        nSchema = MAN_SCHEMA_V2_SCRIPT_NAME;
    CArchive::CheckVersion(static_cast<int>(nSchema), static_cast<int>(MAN_SCHEMA_V2_SCRIPT_NAME),
                           "CGLAnimateMan");
    if (nSchema < MAN_SCHEMA_V2_SCRIPT_NAME)
        return;
    // A text that cannot name a file is dropped as it is read: the figure plays no script then.
    PlainPathField(ar, m_strScriptFile);
    // Any other marker is dropped, as it always was.
    if (nMarker == MARKER_RUN_UNDER_WAY)
        SerializeRunState(ar);
}

void CGLAnimateMan::SerializeRunState(CArchive& ar)
{
    std::int32_t nNextLine = static_cast<std::int32_t>(
        std::min<std::size_t>(m_nNextLine, std::numeric_limits<std::int32_t>::max()));
    ar.Field(nNextLine);
    ar.Field<std::int32_t>(m_bBusy);
    ar.Field<std::int32_t>(m_bDeliverPending);
    ar.Field<std::int32_t>(m_bGoTo);
    for (SPose* pPose : {&m_PickupPose, &m_Arms})
    {
        ar.Field(pPose->fShoulder);
        ar.Field(pPose->fElbow);
    }
    for (float& f : m_afVelocity)
        ar.Field(f);
    for (float& f : m_afWalkTarget)
        ar.Field(f);
    if (ar.IsStoring())
        return;
    // The lines themselves are read from the script file again when the run needs the next one.
    m_nNextLine = static_cast<std::size_t>(std::max(nNextLine, 0));
    m_Script.clear();
    m_bFileOpen = m_bReloadScript = true;
}

void CGLAnimateMan::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    AddStringProperty(list, "DataFileName", &CGLAnimateMan::GetScriptFileName,
                      &CGLAnimateMan::SetScriptFileName);
    AddIntProperty(list, "Form", &CGLAnimateMan::GetFormWord, &CGLAnimateMan::SetFormWord);
    for (const char* psz : {"Length", "Height", "Width"})
        RemovePropertyByName(list, psz);
    AddSpeedProperty(list, "Speed", &CGLElement::GetSpeed, &CGLElement::SetSpeed);
    AddFloatProperty(list, "Scale", &CGLElement::GetScale, &CGLElement::SetScale);
    AddFloatProperty(list, "BoxXPosn", &CGLAnimateMan::GetBoxXPosn, &CGLAnimateMan::SetBoxXPosn);
    AddFloatProperty(list, "BoxYPosn", &CGLAnimateMan::GetBoxYPosn, &CGLAnimateMan::SetBoxYPosn);
    AddFloatProperty(list, "BoxZPosn", &CGLAnimateMan::GetBoxZPosn, &CGLAnimateMan::SetBoxZPosn);
}

void CGLAnimateMan::ShowContextMenu()
{
    TrackElementMenu(1, 459, nullptr);
}

void CGLAnimateMan::Copy(CGLElement* pTarget)
{
    CGLElement::Copy(pTarget);
    if (auto* p = dynamic_cast<CGLAnimateMan*>(pTarget))
        p->m_nForm = m_nForm;
}

// The duplicate: a figure named "MAN_" and numbered by the document, built at the origin without
// a document and with the values of the figure's construction; the copy in place
// then gives it the original's base settings and form. Speed, Scale, the action time and the
// cycle time are the built ones, not the original's.
CGLElement* CGLAnimateMan::Create()
{
    if (m_pDocument == nullptr)
        return nullptr;
    // The model's own free number names the copy: no program-wide duplicate counter is kept.
    int nNumber = 0;
    const std::string strName = m_pDocument->NewElementName("MAN_", &nNumber);
    auto* p = new CGLAnimateMan;
    p->m_strName = strName;
    p->m_nId = nNumber;
    p->m_fLength = 1.3f;
    p->m_fWidth = 1.2f;
    p->m_fHeight = 0.3f;
    p->m_fRoomLength = 1.2f;
    p->m_fCycleTime = 4.0f;
    p->m_fScale = 1.0f;
    p->m_fSpeed = 1.1f;
    p->m_fStackHeight = 0.0f;
    p->m_RestPose = {200.0f, -130.0f};
    p->m_PickupPose = {130.0f, -10.0f};
    p->m_DeliverPose = {110.0f, -10.0f};
    p->m_Arms = p->m_RestPose;
    p->m_bFileOpen = p->m_bBusy = p->m_bDeliverPending = p->m_bGoTo = false;
    return p;
}

void CGLAnimateMan::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfileDefaults(s, f); });
}

float CGLAnimateMan::ParseFloat(const std::string& strText)
{
    return static_cast<float>(ProfileTextToNumber(strText));
}

std::string CGLAnimateMan::FormatFloat(float fValue)
{
    return FormatProfileNumber(fValue);
}

void CGLAnimateMan::WriteProfileDefaults(const std::string& s, const std::string& f)
{
    WriteProfileText(s, f, "Speed", FormatFloat(m_fSpeed * 60.0f)); // metres per minute
    WriteProfileText(s, f, "Scale", FormatFloat(m_fScale));
    WriteProfileText(s, f, "BoxXPosn", FormatFloat(m_afBoxOffset[0]));
    WriteProfileText(s, f, "BoxYPosn", FormatFloat(m_afBoxOffset[1]));
    WriteProfileText(s, f, "BoxZPosn", FormatFloat(m_afBoxOffset[2]));
    WriteProfileColor1(s, f, this);
    WriteProfileColor2(s, f, this);
    WriteProfileColor3(s, f, this);
}

void CGLAnimateMan::ReadProfileDefaults(const std::string& s, const std::string& f)
{
    SyncProfileSpeed(s, f, "Speed", this, &CGLElement::GetSpeed, &CGLElement::SetSpeed);
    SyncProfileFloat(s, f, "Scale", this, &CGLElement::GetScale, &CGLElement::SetScale);
    SyncProfileFloat(s, f, "BoxXPosn", this, &CGLAnimateMan::GetBoxXPosn,
                     &CGLAnimateMan::SetBoxXPosn);
    SyncProfileFloat(s, f, "BoxYPosn", this, &CGLAnimateMan::GetBoxYPosn,
                     &CGLAnimateMan::SetBoxYPosn);
    SyncProfileFloat(s, f, "BoxZPosn", this, &CGLAnimateMan::GetBoxZPosn,
                     &CGLAnimateMan::SetBoxZPosn);
    SyncProfileColor1(s, f, this);
    SyncProfileColor2(s, f, this);
    SyncProfileColor3(s, f, this);
}

// ---- Drawing ----

void CGLAnimateMan::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawChildren || bDrawShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        glScalef(m_fScale, m_fScale, m_fScale);
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        if (bDrawShape)
            DrawWorkerFigure(this, pView, 0, 1, m_Arms.fShoulder, m_Arms.fElbow, nullptr, 0);
        // At scale 0 there is nothing to scale the stack back from: it is not drawn.
        if (bDrawChildren && !m_WorkList.empty() && m_fScale != 0.0f)
        {
            // The hands' chain: shoulder, elbow and a wrist that keeps the stack level.
            glTranslatef(0.28f, 1.5f, 0.0f);
            glRotatef(m_Arms.fShoulder, 1.0f, 0.0f, 0.0f);
            glTranslatef(0.0f, 0.28f, 0.0f);
            glRotatef(m_Arms.fElbow, 1.0f, 0.0f, 0.0f);
            glTranslatef(0.0f, 0.27f, -0.05f);
            glRotatef(-(m_Arms.fShoulder + m_Arms.fElbow), 1.0f, 0.0f, 0.0f);
            glTranslatef(-0.3f, 0.0f, 0.0f);
            glTranslatef(0.02f, 0.0f, 0.06f);
            glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
            glScalef(1.0f / m_fScale, 1.0f / m_fScale, 1.0f / m_fScale);
            glTranslatef(m_afBoxOffset[0], m_afBoxOffset[1], m_afBoxOffset[2]);
            // Each load from the stack's anchor: shifts piling up would push every upper load
            // sideways off the one below it.
            for (CGLElement* pLoad : m_WorkList)
            {
                glPushMatrix();
                glTranslatef(pLoad->GetLength() * 0.5f, 0.0f, 0.0f);
                pLoad->Draw(pView);
                glPopMatrix();
            }
        }
    }
    glPopMatrix();
}
