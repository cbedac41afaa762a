// The serial robot's line framing: records cut from the received bytes, position fields and the
// records sent back.
#include "devices/vehicles/SerialRobotLink.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/Safeguards.h"

namespace robotlink
{
namespace
{
// Where each axis field starts and how wide it is. The eighth starts on the seventh's last byte.
constexpr struct
{
    std::size_t m_nOffset, m_nWidth;
} kAxisFields[AXIS_COUNT] = {{18, 9}, {27, 9}, {36, 9}, {45, 9},
                             {54, 9}, {63, 9}, {72, 9}, {80, 9}};
constexpr std::size_t kJobTypeOffset = 8;

// The number at the start of the field after leading blanks and a '+'; 0 when there is none.
double FieldNumber(std::string_view record, std::size_t nOffset, std::size_t nWidth)
{
    if (nOffset >= record.size())
        return 0.0;
    std::string_view field = record.substr(nOffset, nWidth);
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    double d = 0.0;
    const auto result = std::from_chars(field.data(), field.data() + field.size(), d);
    return result.ec == std::errc() ? d : 0.0;
}

// A sign byte and five zero-padded digits (a larger magnitude is written as 99999).
void AppendSigned(std::string& strOut, int n)
{
    strOut += n < 0 ? '-' : '+';
    long long v = std::min(std::llabs(n), 99999LL);
    char digits[5];
    for (int i = 4; i >= 0; --i, v /= 10)
        digits[i] = static_cast<char>('0' + v % 10);
    strOut.append(digits, sizeof digits);
}
} // namespace

ETake TakeRecord(std::string& strBuffer, std::string& strRecord, std::size_t& nDropped)
{
    const std::size_t nStart = strBuffer.find(STX);
    if (nStart == std::string::npos)
    {
        nDropped += strBuffer.size();
        strBuffer.clear();
        return ETake::None;
    }
    if (nStart > 0)
    {
        nDropped += nStart;
        strBuffer.erase(0, nStart);
    }
    std::size_t nEnd = strBuffer.find(CR);
    if (nEnd == std::string::npos)
        return ETake::None;
    // A record that a new STX interrupts was cut off by the controller: the cut part is dropped
    // as bytes outside a record, and the record that starts there is taken.
    const std::size_t nLastStart = strBuffer.rfind(STX, nEnd);
    if (nLastStart > 0)
    {
        nDropped += nLastStart;
        strBuffer.erase(0, nLastStart);
        nEnd -= nLastStart;
    }
    strRecord.assign(strBuffer, 0, nEnd + 1);
    strBuffer.erase(0, nEnd + 1);
    return ETake::Record;
}

SPositionRecord ReadPositionRecord(std::string_view record)
{
    SPositionRecord position;
    if (record.size() > kJobTypeOffset)
        position.m_chJobType = record[kJobTypeOffset];
    for (int i = 0; i < AXIS_COUNT; ++i)
        position.m_adAxis[i] =
            FieldNumber(record, kAxisFields[i].m_nOffset, kAxisFields[i].m_nWidth);
    return position;
}

void AppendChecksum(std::string& strRecord, std::string_view bytes)
{
    unsigned int nSum = 0;
    for (const char ch : bytes)
        nSum += static_cast<unsigned char>(ch);
    static const char kHex[] = "0123456789ABCDEF";
    strRecord += kHex[(nSum >> 4) & 0xF];
    strRecord += kHex[nSum & 0xF];
}

namespace
{
// Closes a record begun with STX: checksum of its bytes after STX, then CR.
void Close(std::string& strOut)
{
    AppendChecksum(strOut, std::string_view(strOut).substr(1));
    strOut += CR;
}
} // namespace

void BuildAcknowledge(std::string& strOut)
{
    strOut.assign({STX, '='});
    Close(strOut);
}

void BuildStatus(std::string& strOut, char chProtocolState)
{
    strOut.assign({STX, '=', '1', chProtocolState});
    Close(strOut);
}

void BuildValue(std::string& strOut, int nFirst, int nSecond)
{
    strOut.assign({STX, '='});
    AppendSigned(strOut, nFirst);
    AppendSigned(strOut, nSecond);
    Close(strOut);
}
} // namespace robotlink
