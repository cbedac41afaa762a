// The measuring conveyor: its link to the host, the measurement records and its drawing.
#include "devices/conveyors/GLDimlo.h"

#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "geometry/GLSolids.h"
#include "kernel/DeviceMessage.h"
#include "kernel/SimError.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/CommLogFile.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLDimlo, CGLConveyer, 1)

namespace
{
enum : int
{
    DIMLO_V2_READY_COLOR = 2,
    DIMLO_VERSION = DIMLO_V2_READY_COLOR,
};

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr int kRecordSize = 64;
constexpr int kLastSequenceNo = 9999;

// One field group of the record at nPos: letter, value field, unit, status "00".
void PutField(std::string& strRecord, int nPos, char chCode, float fValue, int nWidth,
              const char* pszUnit)
{
    strRecord[nPos] = chCode;
    const std::string strValue =
        chCode == 'V' ? qtext::Format("%.6f", fValue) : qtext::Format("%.1f", fValue);
    const int nLen = static_cast<int>(strValue.size());
    if (nLen <= nWidth)
        strRecord.replace(nPos + 1 + nWidth - nLen, nLen, strValue);
    else
        strRecord.replace(nPos + 1, nWidth, strValue, 0, nWidth);
    strRecord.replace(nPos + 1 + nWidth, 2, pszUnit);
    strRecord.replace(nPos + 3 + nWidth, 2, "00");
}

void DimloSetDrawColor(const CGLElement& element, const float* pColor)
{
    const GLfloat af[4] = {pColor[0], pColor[1], pColor[2], 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
    element.SetGLColorV(pColor);
}
} // namespace

CGLDimlo::CGLDimlo()
{
    InitializeDimlo();
}

CGLDimlo::CGLDimlo(float x, float z, float y, const std::string& strName, int nNumber,
                   CElementDocServices* pDocument)
    : CGLConveyer(x, z, y, strName, nNumber, pDocument)
{
    InitializeDimlo();
}

CGLDimlo::~CGLDimlo() = default; // the port closes and an empty log is removed with them

void CGLDimlo::InitializeElement()
{
    CGLConveyer::InitializeElement();
    InitializeDimlo();
}

void CGLDimlo::InitializeDimlo()
{
    m_fLength = 1.2f;
    m_fWidth = 0.9f;
    SetColor3(0.4f, 0.1f, 0.2f);
    m_fGateColor[0] = 0.8f;
    m_fGateColor[1] = 0.8f;
    m_fGateColor[2] = 0.6f;
    m_fReadyColor[0] = 0.1f;
    m_fReadyColor[1] = 0.8f;
    m_fReadyColor[2] = 0.2f;
    m_bSerialOff = 0;
    m_bDeviceReady = 0;
    m_nSequenceNo = 1;
    m_strReplyBuffer.clear();
    SetPortNumber(0);
}

void CGLDimlo::SetPortNumber(int nIndex)
{
    m_nPortIndex = nIndex;
    // The index comes from the model file: any value only names a row of the port table.
    m_SerialPort.SetPortName(qtext::Format("COM%lld", static_cast<long long>(nIndex) + 1));
}

// ---- Archive ----

void CGLDimlo::Serialize(CArchive& ar)
{
    CGLConveyer::Serialize(ar);
    const int nVer = ar.SerializeVersion(DIMLO_VERSION, "CGLDimlo");
    for (float& f : m_fGateColor)
        ar.Field(f);
    ar.Field(m_nPortIndex);
    ar.Field(m_bSerialOff);
    for (float& f : m_fReadyColor)
        ar.Field(nVer, DIMLO_V2_READY_COLOR, f);
    if (!ar.IsStoring())
        SetPortNumber(m_nPortIndex);
}

// ---- Run ----

int CGLDimlo::ResetForRun()
{
    m_SerialPort.Close();
    m_bDeviceReady = 0;
    m_strReplyBuffer.clear();
    m_nSequenceNo = 1;
    return CGLConveyer::ResetForRun();
}

void CGLDimlo::SetMark(CGLElement* pLoad, bool bOn)
{
    const unsigned int n = pLoad->GetFlagWord(1);
    pLoad->SetFlagWord(1, bOn ? (n | 1u) : (n & ~1u));
}

int CGLDimlo::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    SetMark(pLoad, true);
    const int nResult = CGLConveyer::AddBox(pLoad);
    if (nResult == 0)
        SetMark(pLoad, false);
    return nResult;
}

bool CGLDimlo::IsDueForMeasuring(const CGLElement* pLoad) const
{
    return IsMarked(pLoad) && pLoad->GetLocalX() >= m_fLength * 0.5f;
}

void CGLDimlo::OpenCommLog()
{
    m_pCommLog = std::make_unique<CCommLogFile>();
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    const std::string strFolder = pDoc ? pDoc->GetLogFolder() : std::string();
    const std::string strBase = m_strName + CDateTime(GetClock().GetLocalTime()).Format("_%m%d");
    m_pCommLog->Open(strFolder, strBase, 7, false);
}

void CGLDimlo::FailLink(const std::string& strText, bool bLog)
{
    if (m_pDocument)
        m_pDocument->TraceEvent(strText, 1, 12, this);
    if (bLog && m_pCommLog)
        m_pCommLog->WriteError(strText);
    ReportDeviceMessage(this, 1, 0, "%s", strText.c_str());
    throw SIM_ERR{}; // not reached: the report above stops the step
}

int CGLDimlo::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!m_pCommLog)
        OpenCommLog();
    if (GetPower() && !m_bSerialOff)
    {
        if (!m_SerialPort.IsOpen() && !m_SerialPort.Open())
            FailLink(m_SerialPort.GetErrorText(), true);
        PollHost();
    }
    if (CGLConveyer::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (!m_bSerialOff)
        MeasurePassingLoads();
    return 1;
}

bool CGLDimlo::HandOverLoad(CGLElement* pLoad, double dOvershoot, CElementList& list,
                            CGLElement* pNext)
{
    // A load handed on has passed the middle, even when the step hands it over before moving it
    // there (a long sub-step, a long load taken by its front edge): so no position test here, or
    // such a load would leave unmeasured. With the link off this only clears its mark: the host
    // is never ready.
    if (IsMarked(pLoad))
        SendMeasurement(pLoad);
    return CGLConveyer::HandOverLoad(pLoad, dOvershoot, list, pNext);
}

// ---- The link ----

void CGLDimlo::PollHost()
{
    if (m_SerialPort.Read(m_strReceived))
    {
        if (m_pDocument)
            m_pDocument->TraceEvent(m_strReceived, 0, 12, this);
        if (m_pCommLog)
            m_pCommLog->WriteLine('R', m_strReceived);
        // Once ready the head of the buffer decides every parse: later bytes change nothing,
        // so they are not kept.
        if (!m_bDeviceReady)
            m_strReplyBuffer += m_strReceived;
        ParseReply();
        return;
    }
    const std::string strError = m_SerialPort.GetErrorText();
    if (!strError.empty())
        FailLink(strError, true);
}

void CGLDimlo::ParseReply()
{
    for (;;)
    {
        const std::string& s = m_strReplyBuffer;
        if (s.size() < 5)
            return;
        // A reply that a new STX interrupts was cut off by the host: the reply that starts there
        // is read, and the cut part is reported as malformed.
        const std::size_t nEtx = s.find(ETX);
        const std::size_t nLastStx = s.rfind(STX, nEtx);
        if (s[0] == STX && nLastStx != std::string::npos && nLastStx > 0)
        {
            m_strReplyBuffer.erase(0, nLastStx);
            ParseReply();
            FailLink(LoadResourceString(12398), false);
        }
        // A malformed reply is reported and dropped, as the other serial links drop theirs:
        // kept, it would stand at the head of every later reply and the host could never say it
        // is ready.
        if (s[0] != STX || (s[1] == 'b' && nEtx != 4))
        {
            m_strReplyBuffer.clear();
            FailLink(LoadResourceString(12398), false);
        }
        // The ready reply stays at the head: from then on the host has nothing more to say.
        if (s[1] == 'b' && s[2] == '3' && s[3] == '1')
        {
            m_bDeviceReady = 1;
            return;
        }
        if (nEtx == std::string::npos)
            return; // the rest of a reply of another kind
        // Another whole reply (not ready yet, another kind) is passed over with what follows it
        // up to the next STX, so that the ready reply after it is read.
        const std::size_t nNext = s.find(STX, nEtx + 1);
        m_strReplyBuffer.erase(0, nNext == std::string::npos ? s.size() : nNext);
    }
}

void CGLDimlo::MeasurePassingLoads()
{
    // Measuring neither adds nor removes loads: the list can be walked as it is.
    for (CGLElement* pLoad : m_WorkList)
        if (IsDueForMeasuring(pLoad))
            SendMeasurement(pLoad);
}

void CGLDimlo::SendToHost(const std::string& strBytes)
{
    if (CQoremuDoc* pDoc = DocumentOf(m_pDocument))
        pDoc->TraceText(0, 14, "DIMLO_CLASS", strBytes);
    if (!m_SerialPort.Write(strBytes))
        FailLink(m_SerialPort.GetErrorText(), false);
    if (m_pCommLog)
        m_pCommLog->WriteLine('S', strBytes);
}

void CGLDimlo::SendMeasurement(CGLElement* pLoad)
{
    SetMark(pLoad, false);
    if (!m_bDeviceReady)
        return;
    SendToHost(BuildAnnouncement());
    SendToHost(BuildMeasurementRecord(m_nSequenceNo, pLoad));
    if (++m_nSequenceNo > kLastSequenceNo)
        m_nSequenceNo = 1;
}

std::string CGLDimlo::BuildAnnouncement()
{
    return std::string{STX, 'B', '1', '1', ETX};
}

std::string CGLDimlo::BuildMeasurementRecord(int nSequenceNo, const CGLElement* pLoad)
{
    std::string s(kRecordSize, ' ');
    s[0] = STX;
    s[1] = 'A';
    s.replace(2, 4, qtext::Format("%04d", nSequenceNo % 10000));
    s.replace(6, 2, "00");
    const float fLength = pLoad->m_fLength;
    const float fWidth = pLoad->m_fWidth;
    const float fHeight = pLoad->m_fHeight;
    PutField(s, 8, 'L', fLength * 100.0f, 5, "cm");
    PutField(s, 18, 'W', fWidth * 100.0f, 5, "cm");
    PutField(s, 28, 'H', fHeight * 100.0f, 5, "cm");
    PutField(s, 38, 'K', 0.0f, 5, "kg");
    PutField(s, 48, 'V', fHeight * fWidth * fLength, 8, "m3");
    unsigned int nSum = 0;
    for (int i = 1; i <= 60; ++i)
        nSum += static_cast<unsigned char>(s[i]);
    s.replace(61, 2, qtext::Format("%02X", nSum % 256));
    s[63] = ETX;
    return s;
}

// ---- Drawing ----

void CGLDimlo::Draw(CQoremuView* pView) const
{
    CGLConveyer::Draw(pView);
    int bChildren = 0, bShape = 0;
    GetElementDrawPass(this, pView, &bChildren, &bShape);
    // Forms 6 and 7 leave the gate out with the carrying surface it stands over.
    if (!bShape || m_nForm == 6 || m_nForm == 7)
        return;
    const float L = m_fLength, H = m_fHeight, W = m_fWidth;
    glPushMatrix();
    ApplyElementPlacement(this);
    glLoadName(static_cast<GLuint>(m_nId));
    // Selected, the gate shows its running direction even with its arrow switched off.
    if (IsSelected() && !m_nShowMark1)
    {
        glPushMatrix();
        glTranslatef(0.0f, H, 0.0f);
        DrawArrow();
        glPopMatrix();
    }
    // The body block under the belt.
    DimloSetDrawColor(*this, m_fGateColor);
    DrawBoxOnBase(0.95 * L, H / 3.0, 1.0667 * W, 1);
    // The post beside the line and the beam over it, green once the host is ready.
    const float afColor3[3] = {m_fColor3R, m_fColor3G, m_fColor3B};
    DimloSetDrawColor(*this, m_bDeviceReady ? m_fReadyColor : afColor3);
    const double dPost = 0.05;
    glPushMatrix();
    glTranslated(0.0, 0.0, W / 2.0 + dPost);
    DrawBoxOnBase(dPost, 1.5, dPost, 1);
    glPopMatrix();
    glPushMatrix();
    glTranslated(0.0, 1.5 - dPost, 0.0);
    DrawBoxOnBase(dPost, dPost, W + 2.0 * dPost, 1);
    glPopMatrix();
    // The lamp tower on the post: gate colour, red, gate colour.
    static const float afRed[3] = {0.8f, 0.0f, 0.0f};
    glTranslated(0.0, 1.5, W / 2.0 + dPost);
    DimloSetDrawColor(*this, m_fGateColor);
    DrawTube(0.05, 0.1, 12, 1);
    glTranslated(0.0, 0.1, 0.0);
    DimloSetDrawColor(*this, afRed);
    DrawTube(0.05, 0.05, 12, 1);
    glTranslated(0.0, 0.05, 0.0);
    DimloSetDrawColor(*this, m_fGateColor);
    DrawTube(0.05, 0.025, 12, 1);
    glPopMatrix();
}

void CGLDimlo::ShowContextMenu()
{
    ShowPopupMenu396(6, this);
}
