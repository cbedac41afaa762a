#include "data/DimloSerialLink.h"

#include "data/DataRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/CommSPPartSource.h"
#include "devices/loads/SpecialPartSource.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "kernel/DeviceMessage.h"
#include "kernel/TextFunctions.h"
#include "platform/Clock.h"
#include "platform/CommLogFile.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <cmath>

#include "platform/Safeguards.h"

namespace
{
constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr std::size_t kRecordEtx = 33;      // position of ETX in a measurement record
constexpr std::size_t kAnnouncementEtx = 4; // and in an announcement
constexpr unsigned IDS_FORMAT_ERROR = 12398;

std::string Frame(const char* pszCode)
{
    return std::string(1, STX) + pszCode + std::string(1, ETX);
}

// A number read like atoi within a field: leading blanks skipped, stops at the first non-digit.
int ReadDecimal(const char* p, std::size_t nWidth)
{
    std::size_t i = 0;
    while (i < nWidth && (p[i] == ' ' || p[i] == '\t'))
        ++i;
    bool bNegative = false;
    if (i < nWidth && (p[i] == '-' || p[i] == '+'))
        bNegative = p[i++] == '-';
    int n = 0;
    for (; i < nWidth && p[i] >= '0' && p[i] <= '9'; ++i)
        n = n * 10 + (p[i] - '0');
    return bNegative ? -n : n;
}

// A field that holds only a whole number, blanks around it allowed: false for an empty field or
// one with any other character, which the device never sends in a field it measured or counted.
bool ReadDigitsField(const char* p, std::size_t nWidth, int& n)
{
    std::size_t i = 0;
    while (i < nWidth && p[i] == ' ')
        ++i;
    const std::size_t nFirst = i;
    n = 0;
    for (; i < nWidth && p[i] >= '0' && p[i] <= '9'; ++i)
        n = n * 10 + (p[i] - '0');
    if (i == nFirst)
        return false;
    while (i < nWidth && p[i] == ' ')
        ++i;
    return i == nWidth;
}

void TrimInPlace(std::string& str)
{
    std::size_t nEnd = str.size();
    while (nEnd > 0 && (str[nEnd - 1] == ' ' || str[nEnd - 1] == '\t'))
        --nEnd;
    str.resize(nEnd);
    std::size_t nBegin = 0;
    while (nBegin < str.size() && (str[nBegin] == ' ' || str[nBegin] == '\t'))
        ++nBegin;
    str.erase(0, nBegin);
}

float Fraction(float f)
{
    return f - std::floor(f);
}
} // namespace

CDimloSerialLink::CDimloSerialLink(CGLCommSPPartSource* pSource) : m_pSource(pSource)
{
    m_strRead.reserve(1024);
}

CDimloSerialLink::~CDimloSerialLink()
{
    if (m_Port.IsOpen())
        m_Port.Close();
}

void CDimloSerialLink::SetPortNumber(int n)
{
    m_Port.SetPortName(qtext::Format("COM%d", n + 1));
}

void CDimloSerialLink::OpenLog()
{
    m_pLog = std::make_unique<CCommLogFile>();
    CElementDocServices* pServices = m_pSource != nullptr ? m_pSource->m_pDocument : nullptr;
    CQoremuDoc* pDoc = DocumentOf(pServices);
    const std::string strFolder = pDoc != nullptr ? pDoc->GetLogFolder() : std::string();
    const std::string strName = m_pSource != nullptr ? m_pSource->GetName() : std::string();
    // The log's file name is made safe by the log itself: it stays inside the folder.
    m_pLog->Open(strFolder, strName + CDateTime(GetClock().GetLocalTime()).Format("_%m%d"), 7,
                 false);
}

void CDimloSerialLink::ReportPortError(const std::string& strText)
{
    if (m_pSource != nullptr && m_pSource->m_pDocument != nullptr)
        m_pSource->m_pDocument->TraceEvent(strText, 1, 12, m_pSource);
    if (m_pLog != nullptr)
        m_pLog->WriteError(strText);
    ReportDeviceMessage(m_pSource, 1, 1, "%s", strText.c_str());
}

void CDimloSerialLink::ReportFormatError()
{
    const std::string strText = LoadResourceString(IDS_FORMAT_ERROR);
    if (m_pSource != nullptr && m_pSource->m_pDocument != nullptr)
        m_pSource->m_pDocument->TraceEvent(strText, 1, 12, m_pSource);
    ReportDeviceMessage(m_pSource, 1, 1, "%s", strText.c_str());
}

bool CDimloSerialLink::Poll(std::vector<CGLBoxOfCarton*>& queue)
{
    if (m_pLog == nullptr)
        OpenLog();
    if (!m_Port.IsOpen())
    {
        // Every failed attempt is reported; the report stops the run, so the user sees each
        // retry that a resumed run makes.
        if (!m_Port.Open())
        {
            ReportPortError(m_Port.GetErrorText());
            return true;
        }
    }
    if (!m_Port.Read(m_strRead))
    {
        // An empty poll stays silent, even while the port still holds the text of a failed
        // reply. A failed read is reported once, like a failed open, and the port is closed so
        // that the next poll opens it again.
        if (m_Port.LastReadFailed())
        {
            if (!m_bReadFailureReported)
            {
                m_bReadFailureReported = true;
                ReportPortError(m_Port.GetErrorText());
            }
            m_Port.Close();
        }
        return true;
    }
    if (m_strRead.empty())
        return true;
    m_bReadFailureReported = false;
    if (m_pSource != nullptr && m_pSource->m_pDocument != nullptr)
        m_pSource->m_pDocument->TraceEvent(m_strRead, 0, 12, m_pSource);
    m_pLog->WriteLine('R', m_strRead);
    Receive(m_strRead, queue);
    return true;
}

void CDimloSerialLink::Receive(const std::string& strBytes, std::vector<CGLBoxOfCarton*>& queue)
{
    m_strReceived += strBytes;
    Parse(queue);
}

void CDimloSerialLink::Parse(std::vector<CGLBoxOfCarton*>& queue)
{
    // Each pass handles the first frame of the text and keeps what followed it: a second frame
    // in the same read is a record of its own, not noise.
    while (ParseFrame(queue))
    {
    }
}

void CDimloSerialLink::DropFrame(std::size_t nEtx)
{
    // What follows a frame up to the next STX (a line end, say) belongs to no frame: it is
    // dropped with the frame, so that it cannot turn the next frame into a format error.
    const std::size_t nNext = m_strReceived.find(STX, nEtx + 1);
    m_strReceived.erase(0, nNext == std::string::npos ? m_strReceived.size() : nNext);
}

bool CDimloSerialLink::ParseFrame(std::vector<CGLBoxOfCarton*>& queue)
{
    if (m_strReceived.size() < 5)
        return false;
    if (m_strReceived[0] != STX)
    {
        ReportFormatError();
        m_strReceived.clear();
        return false;
    }
    const std::size_t nEtx = m_strReceived.find(ETX);
    if (nEtx == std::string::npos)
    {
        // A device that never ends its frame must not grow the text for ever.
        if (m_strReceived.size() > MAX_PENDING)
        {
            ReportFormatError();
            m_strReceived.clear();
        }
        return false;
    }
    // A frame that a new STX interrupts was cut off by the device (its line dropped, it started
    // over): the cut part is bad data and goes alone; the frame that starts there is read.
    const std::size_t nNextStx = m_strReceived.find(STX, 1);
    if (nNextStx < nEtx)
    {
        ReportFormatError();
        m_strReceived.erase(0, nNextStx);
        return true;
    }
    const char chKind = m_strReceived[1];
    if (chKind == 'A')
    {
        m_nState = STATE_RECORD;
        if (nEtx != kRecordEtx)
        {
            ReportFormatError();
            DropFrame(nEtx);
            return true;
        }
        const char* p = m_strReceived.c_str();
        m_strProduct.assign(p + 8, 7);
        TrimInPlace(m_strProduct);
        // A case count that is not a number, or a measured record of no case, makes no carton,
        // and a record that makes none would leave the device waiting for a hand-over reply
        // that never comes: such a record is refused as malformed, as is a measured size that
        // is not a number. (An unmeasured record of count 0 still gives its one carton.)
        int nCount = 0;
        bool bWellFormed = ReadDigitsField(p + 15, 3, nCount);
        const int nSizeFlag = ReadDecimal(p + 18, 1);
        if (nSizeFlag != 0 && nCount < 1)
            bWellFormed = false;
        float fLength = 0.0f, fWidth = 0.0f, fHeight = 0.0f;
        if (bWellFormed && nSizeFlag != 0)
        {
            int nLength = 0, nWidth = 0, nHeight = 0;
            bWellFormed = ReadDigitsField(p + 19, 4, nLength) &&
                          ReadDigitsField(p + 23, 4, nWidth) && ReadDigitsField(p + 27, 4, nHeight);
            fLength = static_cast<float>(nLength * 0.001);
            fWidth = static_cast<float>(nWidth * 0.001);
            fHeight = static_cast<float>(nHeight * 0.001);
        }
        DropFrame(nEtx);
        if (!bWellFormed)
        {
            ReportFormatError();
            return true;
        }
        MakeCartons(m_strProduct, nCount, nSizeFlag, fLength, fWidth, fHeight, queue);
        return true;
    }
    if (chKind == 'b')
    {
        if (nEtx != kAnnouncementEtx)
        {
            ReportFormatError();
            DropFrame(nEtx);
            return true;
        }
        const bool bStart = m_strReceived.compare(2, 2, "31") == 0;
        DropFrame(nEtx);
        if (bStart)
        {
            m_nState = STATE_ANNOUNCED;
            SendFrame(Frame("B15"));
        }
        return true; // "39" and other codes are dropped
    }
    DropFrame(nEtx); // any other frame is dropped silently
    return true;
}

void CDimloSerialLink::Acknowledge(int n)
{
    if (n == 0)
    {
        if (m_nState == STATE_RECORD)
        {
            SendFrame(Frame("B11"));
            m_nState = STATE_RELEASED;
        }
    }
    else if (n == 1)
    {
        SendFrame(Frame("B19"));
        m_nState = STATE_IDLE;
    }
}

void CDimloSerialLink::SendFrame(const std::string& strFrame)
{
    if (CQoremuDoc* pDoc = DocumentOf(m_pSource != nullptr ? m_pSource->m_pDocument : nullptr))
        pDoc->TraceText(0, 14, "DIMLO_CLASS", strFrame);
    if (!m_Port.Write(strFrame))
    {
        const std::string strText = m_Port.GetErrorText();
        if (m_pSource != nullptr && m_pSource->m_pDocument != nullptr)
            m_pSource->m_pDocument->TraceEvent(strText, 1, 12, m_pSource);
        if (m_pLog != nullptr)
            m_pLog->WriteError(strText);
        ReportDeviceMessage(m_pSource, 1, 1, "%s", strText.c_str());
    }
    if (m_pLog != nullptr)
        m_pLog->WriteLine('S', strFrame);
}

CGLBoxOfCarton* CDimloSerialLink::NewDefaultCarton(const std::string& strProduct)
{
    CElementDocServices* pDoc = m_pSource != nullptr ? m_pSource->m_pDocument : nullptr;
    if (pDoc == nullptr)
        return nullptr;
    int nId = 0;
    const std::string strName = pDoc->NewElementName("BOX_OF_CARTON_", &nId);
    auto* pCarton = new CGLBoxOfCarton;
    pCarton->InitializeElement();
    pCarton->m_nId = nId;
    pCarton->m_strName = strName;
    pCarton->SetColor1(0.7f, 0.8f, 0.1f);
    pCarton->SetSize(0.2f, 0.2f, 0.2f);
    pCarton->SetDocument(pDoc);
    pCarton->SetProductCode(strProduct);
    return pCarton;
}

CGLBoxOfCarton* CDimloSerialLink::MasterCarton(const std::string& strProduct)
{
    // The master makes the carton as it makes every carton of a product: its pack levels, and
    // the default product's for a code it does not hold.
    CQoremuDoc* pDoc = DocumentOf(m_pSource != nullptr ? m_pSource->m_pDocument : nullptr);
    const auto* pMaster =
        pDoc != nullptr
            ? dynamic_cast<const CProductMasterDB*>(pDoc->GetRecord().m_pProductMasterDB.get())
            : nullptr;
    return pMaster != nullptr
               ? dynamic_cast<CGLBoxOfCarton*>(pMaster->CreateBoxOfCarton(strProduct))
               : nullptr;
}

void CDimloSerialLink::MakeCartons(const std::string& strProduct, int n, int nSizeFlag,
                                   float fLength, float fWidth, float fHeight,
                                   std::vector<CGLBoxOfCarton*>& queue)
{
    CGLBoxOfCarton* pLast = nullptr;
    if (nSizeFlag != 0)
    {
        for (int i = 0; i < n; ++i)
        {
            CGLBoxOfCarton* pCarton = NewDefaultCarton(strProduct);
            if (pCarton == nullptr)
                return;
            pCarton->SetQuantity(1);
            pCarton->SetSize(fLength, fWidth, fHeight);
            pCarton->SetColor1(Fraction(13.0f * fLength), Fraction(13.0f * fWidth),
                               Fraction(13.0f * fHeight));
            queue.push_back(pCarton);
            pLast = pCarton;
        }
        if (pLast != nullptr)
            pLast->SetLoadMark2(1);
        return;
    }
    if (n >= 1)
    {
        CGLBoxOfCarton* pFirst = MasterCarton(strProduct);
        if (pFirst != nullptr)
        {
            for (int i = 0; i < n; ++i)
            {
                CGLBoxOfCarton* pCarton = i == 0 ? pFirst : MasterCarton(strProduct);
                if (pCarton == nullptr)
                    break;
                pCarton->SetPackUnitKind(1);
                queue.push_back(pCarton);
                pLast = pCarton;
            }
            pLast->SetLoadMark2(1);
            return;
        }
    }
    // A product the master does not hold (or no count): one random size and colour for all.
    CGLBoxOfCarton* pFirst = NewDefaultCarton(strProduct);
    if (pFirst == nullptr)
        return;
    float l = 0.0f, w = 0.0f, h = 0.0f;
    m_pSource->MakeRandomSize(pFirst, l, w, h);
    const float r = pFirst->GetColor1R(), g = pFirst->GetColor1G(), b = pFirst->GetColor1B();
    queue.push_back(pFirst);
    pLast = pFirst;
    for (int i = 1; i < n; ++i)
    {
        CGLBoxOfCarton* pCarton = NewDefaultCarton(strProduct);
        if (pCarton == nullptr)
            break;
        pCarton->SetSize(l, w, h);
        pCarton->SetColor1(r, g, b);
        queue.push_back(pCarton);
        pLast = pCarton;
    }
    // A one-carton record is marked too: its only carton ends its group, as on the other paths.
    pLast->SetLoadMark2(1);
}
