// The serial robot: its link to the robot controller, placements from position records, record.
#include "devices/vehicles/SerialRobot.h"

#include "devices/loads/Pallet.h"
#include "devices/loads/PalletizingStation2.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "kernel/DeviceMessage.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/CommLogFile.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCommRobot, CGLRobot2, VERSIONABLE_SCHEMA | 2)

namespace
{
// An object of schema 1 holds a plain element record before its own fields.
constexpr unsigned int COMM_ROBOT_SCHEMA_V1_ELEMENT_FIRST = 1;

enum : int
{
    COMM_V1 = 1,       // port index, link mode
    COMM_V2_FRAME = 2, // + origin, frame angle, placement rotation, corner, reserved float
    COMM_V3_STATE = 3, // + protocol state
    // + placement x, y, z and the position records not yet used; written only while they are
    // still to be used, so a record saved at rest stays version 3
    COMM_V4_PLACES = 4,
    COMM_VERSION = COMM_V4_PLACES,
};
// Job type byte and eight axis numbers of a stored position record.
constexpr std::size_t POSITION_BYTES = 4 + 8 * robotlink::AXIS_COUNT;
constexpr unsigned IDS_BAD_RECEIVED_DATA = 12398;
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
} // namespace

CGLCommRobot::CGLCommRobot()
{
    InitializeCommRobot();
}

CGLCommRobot::~CGLCommRobot() = default; // the port closes and an empty log is removed with them

void CGLCommRobot::InitializeElement()
{
    CGLRobot2::InitializeElement();
    InitializeCommRobot();
}

void CGLCommRobot::InitializeCommRobot()
{
    SetPortIndex(0);
    m_nLinkMode = 0;
    m_nProtocolState = '4';
    m_Positions.clear();
    SetFrame(1.0f, 1.0f, 0.0f, 0.0f);
    for (float& f : m_afPlacement)
        f = 0.0f;
    m_nCorner = 0;
    m_bCornerMarker = 0;
    m_fReserved = 0.0f;
}

void CGLCommRobot::SetPortIndex(int nIndex)
{
    m_nPortIndex = nIndex;
    // The index comes from the model file: any value only names a row of the port table.
    m_SerialPort.SetPortName(qtext::Format("COM%lld", static_cast<long long>(nIndex) + 1));
}

void CGLCommRobot::SetFrame(float fOriginX, float fOriginY, float fOriginZ, float fAngle)
{
    m_afOrigin[0] = fOriginX;
    m_afOrigin[1] = fOriginY;
    m_afOrigin[2] = fOriginZ;
    m_fFrameAngle = fAngle;
    m_fFrameRadians = fAngle * kDegrees;
}

// ---- Corner ----

int CGLCommRobot::ToggleCornerMarker()
{
    m_bCornerMarker = m_bCornerMarker ? 0 : 1;
    return m_bCornerMarker;
}

void CGLCommRobot::SetCorner(int nCorner)
{
    m_nCorner = nCorner;
    // The station that holds the next element keeps the corner as its side-mark setting.
    CGLElement* pHolder = m_pNextDevice != nullptr ? m_pNextDevice->m_pParentDevice : nullptr;
    if (auto* pStation = dynamic_cast<CGLPalletizingStation2*>(pHolder))
        pStation->SetSideMarkMode(nCorner);
}

namespace
{
enum : unsigned
{
    ID_ROBOT_CORNER0 = 33980, // to 33983
    ID_TOGGLE_CORNER_MARKER = 33984,
};

template <int nCorner> void SetCornerOfSelection(CQoremuDoc& doc)
{
    if (auto* pRobot = dynamic_cast<CGLCommRobot*>(doc.GetSelectedElement()))
    {
        pRobot->SetCorner(nCorner);
        doc.SetModifiedFlag(true);
    }
}

void ToggleCornerMarkerOfSelection(CQoremuDoc& doc)
{
    if (auto* pRobot = dynamic_cast<CGLCommRobot*>(doc.GetSelectedElement()))
        pRobot->ToggleCornerMarker();
}
} // namespace

void RegisterSerialRobotCommands()
{
    RegisterSelectionCommand(ID_ROBOT_CORNER0, &SetCornerOfSelection<0>);
    RegisterSelectionCommand(ID_ROBOT_CORNER0 + 1, &SetCornerOfSelection<1>);
    RegisterSelectionCommand(ID_ROBOT_CORNER0 + 2, &SetCornerOfSelection<2>);
    RegisterSelectionCommand(ID_ROBOT_CORNER0 + 3, &SetCornerOfSelection<3>);
    RegisterSelectionCommand(ID_TOGGLE_CORNER_MARKER, &ToggleCornerMarkerOfSelection);
}

void CGLCommRobot::SetNextDevice(CGLElement* pValue)
{
    CGLRobot2::SetNextDevice(pValue);
    SetCorner(m_nCorner);
}

void CGLCommRobot::CornerTransform(int nCorner, float l, float w, float x, float y, float* pX,
                                   float* pY)
{
    switch (nCorner)
    {
    case 1:
        *pX = l / 2.0f - x;
        *pY = w / 2.0f - y;
        break;
    case 2:
        *pX = l / 2.0f - x;
        *pY = y - w / 2.0f;
        break;
    case 3:
        *pX = x - l / 2.0f;
        *pY = y - w / 2.0f;
        break;
    default: // corner 0, and any value outside 0 to 3
        *pX = x - l / 2.0f;
        *pY = w / 2.0f - y;
        break;
    }
}

// ---- Menu ----

void CGLCommRobot::CustomizeContextMenu(CPopupMenu& menu)
{
    constexpr int kCornerItem = 10;
    constexpr int kMarkerItem = 11;
    static const int aCornerText[4] = {0, 2, 1, 3};
    menu.CheckItem(kMarkerItem, m_bCornerMarker != 0);
    if (menu.GetItemCount() <= kCornerItem || m_nCorner < 0 || m_nCorner > 3)
        return;
    CPopupMenu* pCorners = menu.GetSubMenu(kCornerItem);
    const int nText = aCornerText[m_nCorner];
    if (pCorners == nullptr || pCorners->GetItemCount() <= nText)
        return;
    menu.SetItemText(kCornerItem,
                     menu.GetItemText(kCornerItem) + " " + pCorners->GetItemText(nText));
}

void CGLCommRobot::ShowContextMenu()
{
    ShowPopupMenu396(7, this);
}

// ---- Archive ----

void CGLCommRobot::Serialize(CArchive& ar)
{
    // An object of schema 1 carries a plain element record before this class's fields.
    if (ar.IsStoring() || ar.GetObjectSchema() != COMM_ROBOT_SCHEMA_V1_ELEMENT_FIRST)
        CGLRobot2::Serialize(ar);
    else
        CGLElement::Serialize(ar);
    // The controller sends each position once: a record saved mid-run keeps those still to use.
    const int nVer =
        ar.SerializeVersion(ar.IsStoring() && HasPlacesToKeep() ? COMM_V4_PLACES : COMM_V3_STATE,
                            COMM_VERSION, "CGLCommRobot");
    ar.Field(m_nPortIndex);
    ar.Field(m_nLinkMode);
    for (float& f : m_afOrigin)
        ar.Field(nVer, COMM_V2_FRAME, f);
    ar.Field(nVer, COMM_V2_FRAME, m_fFrameAngle);
    ar.Field(nVer, COMM_V2_FRAME, m_afPlacement[3]);
    ar.Field(nVer, COMM_V2_FRAME, m_nCorner);
    ar.Field(nVer, COMM_V2_FRAME, m_fReserved);
    ar.Field(nVer, COMM_V3_STATE, m_nProtocolState);
    if (nVer >= COMM_V4_PLACES)
        SerializePlaces(ar);
    if (ar.IsLoading())
    {
        m_pDocument = ar.m_pElementDocument;
        SetPortIndex(m_nPortIndex);
        SetCorner(m_nCorner);
        SetFrame(m_afOrigin[0], m_afOrigin[1], m_afOrigin[2], m_fFrameAngle);
    }
}

bool CGLCommRobot::HasPlacesToKeep() const
{
    if (!m_Positions.empty())
        return true;
    // From the turn to a pick to the hand-over the placement taken for that load is still to use.
    return m_nLinkMode == 0 && (m_nState == STATE_TURNING_TO_PICK || m_nState == STATE_AT_PICK ||
                                m_nState == STATE_CARRYING || m_nState == STATE_AT_PLACE);
}

void CGLCommRobot::SerializePlaces(CArchive& ar)
{
    for (int i = 0; i < 3; ++i)
        ar.Field(m_afPlacement[i]);
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_Positions.size()));
        for (robotlink::SPositionRecord& position : m_Positions)
        {
            ar.Field<std::int32_t>(position.m_chJobType);
            for (double& d : position.m_adAxis)
                ar.Field(d);
        }
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, POSITION_BYTES);
    m_Positions.clear();
    for (std::uint32_t n = 0; n < nCount; ++n)
    {
        robotlink::SPositionRecord& position = m_Positions.emplace_back();
        ar.Field<std::int32_t>(position.m_chJobType);
        for (double& d : position.m_adAxis)
            ar.Field(d);
    }
}

// ---- Run ----

int CGLCommRobot::ResetForRun()
{
    m_nProtocolState = '4';
    m_Positions.clear();
    m_strBuffer.clear(); // the rest of a record cut by the reset would spoil the next one
    return CGLRobot2::ResetForRun();
}

void CGLCommRobot::OpenCommLog()
{
    m_pCommLog = std::make_unique<CCommLogFile>();
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    const std::string strFolder = pDoc ? pDoc->GetLogFolder() : std::string();
    const std::string strBase = m_strName + CDateTime(GetClock().GetLocalTime()).Format("_%m%d");
    m_pCommLog->Open(strFolder, strBase, 7, false);
}

void CGLCommRobot::ReportLinkError(const std::string& strText, bool bLogFirst)
{
    if (m_pDocument)
        m_pDocument->TraceEvent(strText, 1, 12, this);
    if (m_pCommLog && bLogFirst)
        m_pCommLog->WriteError(strText);
    ReportDeviceMessage(this, 1, 1, "%s", strText.c_str());
    if (m_pCommLog && !bLogFirst)
        m_pCommLog->WriteError(strText);
}

void CGLCommRobot::OpenPort()
{
    // Retried, and reported (which stops the run), at every step while the port stays closed.
    if (!m_SerialPort.Open())
        ReportLinkError(m_SerialPort.GetErrorText());
}

int CGLCommRobot::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!m_pCommLog)
        OpenCommLog();
    const bool bLine = GetPower() && m_nLinkMode == 0;
    if (bLine && !m_SerialPort.IsOpen())
        OpenPort();
    if (bLine && m_SerialPort.IsOpen())
        Receive();
    if (m_nProtocolState == '1' || m_nLinkMode > 0)
        CGLRobot2::TransferStep(fDt, nFlag, pOrigin);
    if (m_nProtocolState == '1' && m_Positions.empty() && m_nState == STATE_IDLE)
        m_nProtocolState = '4';
    return 1;
}

// ---- The link ----

void CGLCommRobot::Receive()
{
    if (!m_SerialPort.Read(m_strReceived))
        return;
    if (m_pDocument)
        m_pDocument->TraceEvent(m_strReceived, 0, 12, this);
    m_strBuffer += m_strReceived;
    // Every complete record of the buffer is handled and a record behind stray bytes is kept:
    // dropping them would lose a position record and leave the controller without its answer.
    for (;;)
    {
        std::size_t nDropped = 0;
        const robotlink::ETake take = robotlink::TakeRecord(m_strBuffer, m_strRecord, nDropped);
        if (nDropped > 0)
            ReportBadData(); // bytes outside a record; the reading goes on at the next STX
        if (take != robotlink::ETake::Record)
            return;
        if (m_pCommLog)
            m_pCommLog->WriteLine('R', m_strRecord);
        Dispatch(m_strRecord);
    }
}

void CGLCommRobot::ReportBadData()
{
    const std::string strText = LoadResourceString(IDS_BAD_RECEIVED_DATA);
    if (m_pDocument)
        m_pDocument->TraceEvent(strText, 1, 12, this);
    ReportDeviceMessage(this, 1, 1, "%s", strText.c_str());
}

void CGLCommRobot::Dispatch(const std::string& strRecord)
{
    switch (robotlink::CommandOf(strRecord))
    {
    case '#':
        m_nProtocolState = '1';
        robotlink::BuildAcknowledge(m_strReply);
        Send("COMM_ROBOT_CLASS", m_strReply);
        break;
    case '%':
        robotlink::BuildStatus(m_strReply, static_cast<char>(m_nProtocolState));
        Send("DIMLO_CLASS", m_strReply);
        break;
    case '\'':
        robotlink::BuildValue(m_strReply, 2, 2);
        Send("DIMLO_CLASS", m_strReply);
        break;
    case '(':
        robotlink::BuildAcknowledge(m_strReply);
        Send("COMM_ROBOT_CLASS", m_strReply);
        break;
    case 'C':
    {
        const robotlink::SPositionRecord position = robotlink::ReadPositionRecord(strRecord);
        if (position.m_chJobType == '2')
        {
            // An axis that is no size ("nan", "inf", beyond a float) would set the load down at
            // no place: the record is bad data, acknowledged as read but stored nowhere.
            bool bPlace = true;
            for (int nAxis :
                 {robotlink::AXIS_X, robotlink::AXIS_Y, robotlink::AXIS_Z, robotlink::AXIS_RZ})
                bPlace = bPlace && std::isfinite(static_cast<float>(position.m_adAxis[nAxis]));
            if (bPlace)
                m_Positions.push_back(position);
            else
                ReportBadData();
        }
        robotlink::BuildAcknowledge(m_strReply);
        Send("COMM_ROBOT_CLASS", m_strReply);
        break;
    }
    case 'D':
        m_nProtocolState = '0';
        robotlink::BuildAcknowledge(m_strReply);
        Send("COMM_ROBOT_CLASS", m_strReply);
        break;
    default:
        break;
    }
}

void CGLCommRobot::Send(const char* pszClass, const std::string& strRecord)
{
    if (CQoremuDoc* pDoc = DocumentOf(m_pDocument))
        pDoc->TraceText(0, 14, pszClass, strRecord);
    if (!m_SerialPort.Write(strRecord))
        ReportLinkError(m_SerialPort.GetErrorText(), false); // a failed write is shown, then logged
    if (m_pCommLog)
        m_pCommLog->WriteLine('S', strRecord);
}

// ---- Placing ----

void CGLCommRobot::TakePlacement(const robotlink::SPositionRecord& record)
{
    const double dX = record.m_adAxis[robotlink::AXIS_X] * 0.001 - m_afOrigin[0];
    const double dY = record.m_adAxis[robotlink::AXIS_Y] * 0.001 - m_afOrigin[1];
    const double r = std::sqrt(dX * dX + dY * dY);
    const double a = std::atan2(dY, dX) - m_fFrameRadians;
    m_afPlacement[0] = static_cast<float>(r * std::cos(a));
    m_afPlacement[1] = static_cast<float>(r * std::sin(a));
    m_afPlacement[2] =
        static_cast<float>(record.m_adAxis[robotlink::AXIS_Z] * 0.001 - m_afOrigin[2]);
    m_afPlacement[3] = static_cast<float>(record.m_adAxis[robotlink::AXIS_RZ] - m_fFrameAngle);
}

bool CGLCommRobot::IsPickReady() const
{
    // Only link mode 1 works without positions; another mode waits for a position record.
    return CGLRobot2::IsPickReady() && (m_nLinkMode == 1 || !m_Positions.empty());
}

bool CGLCommRobot::IsNextPickReady() const
{
    // Straight on only with a position waiting, in either link mode; else home or stay.
    return CGLRobot2::IsPickReady() && !m_Positions.empty();
}

void CGLCommRobot::TakeNextRequest()
{
    if (!m_Positions.empty())
    {
        TakePlacement(m_Positions.front());
        m_Positions.pop_front();
    }
    CGLRobot2::TakeNextRequest();
}

void CGLCommRobot::PrepareToPlace(CGLElement* pLoad)
{
    if (m_nLinkMode == 0 && m_Positions.empty())
        pLoad->SetLoadMark1(1); // the last load of its batch
    pLoad->SetBit(LOAD_ROBOT_PLACED, true);
}

void CGLCommRobot::OnPlaced(CGLElement* pLoad)
{
    if (m_nLinkMode != 0)
        return;
    CGLElement* pHolder = pLoad->GetParentDevice();
    if (pHolder == nullptr)
        return;
    float x = 0.0f, y = 0.0f;
    CornerTransform(m_nCorner, pHolder->GetLength(), pHolder->GetWidth(), m_afPlacement[0],
                    m_afPlacement[1], &x, &y);
    auto* pPallet = pHolder->IsPallet() ? dynamic_cast<CGLPallet*>(pHolder) : nullptr;
    pLoad->SetLocalX(x);
    pLoad->m_fPositionY = y;
    pLoad->m_fPositionZ = m_afPlacement[2] - (pPallet ? pPallet->GetDeckHeight() : 0.0f);
    pLoad->m_fRotationZ = m_afPlacement[3];
}
