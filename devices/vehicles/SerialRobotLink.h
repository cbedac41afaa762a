#pragma once

#include <string>
#include <string_view>

// The framing of the line between a serial robot and its controller. Every record starts with
// STX and ends with CR; the byte at index 3 of a received record is its command. A record sent
// carries a two-digit upper-case hexadecimal checksum before its CR: the sum of its bytes from
// index 1 up to the checksum, modulo 256.
namespace robotlink
{
constexpr char STX = 0x02;
constexpr char CR = 0x0D;

// Axes of a position record, in record order: X, Y, Z (mm), RX, RY, RZ (degrees), seventh and
// eighth axis.
enum : int
{
    AXIS_X,
    AXIS_Y,
    AXIS_Z,
    AXIS_RX,
    AXIS_RY,
    AXIS_RZ,
    AXIS_7,
    AXIS_8,
    AXIS_COUNT
};

// A position record as read: its job type byte (0 when the record is too short for one) and the
// number of each axis field (0 for a field that is missing or holds no number).
struct SPositionRecord
{
    char m_chJobType = 0;
    double m_adAxis[AXIS_COUNT] = {};
};

enum class ETake
{
    None,   // no complete record: the bytes stay for the next read
    Record, // strRecord holds the next record, STX through CR
};

// Cuts the next record off the front of strBuffer into strRecord. Bytes before the first STX are
// cut off first and their count is added to nDropped: a damaged record costs only its own bytes,
// and the reading goes on at the next STX. So is a record cut off by a new STX before its CR.
// The bytes after the record's CR stay in the buffer.
ETake TakeRecord(std::string& strBuffer, std::string& strRecord, std::size_t& nDropped);

// The command byte of a record (0 for a record too short to have one).
inline char CommandOf(std::string_view record)
{
    return record.size() > 3 ? record[3] : '\0';
}

// Reads the fields of a position record ('C'); missing fields read as 0.
SPositionRecord ReadPositionRecord(std::string_view record);

// The two checksum digits of the bytes.
void AppendChecksum(std::string& strRecord, std::string_view bytes);

// The records sent to the controller, built into strOut (its storage is reused).
void BuildAcknowledge(std::string& strOut);
void BuildStatus(std::string& strOut, char chProtocolState);
void BuildValue(std::string& strOut, int nFirst, int nSecond);
} // namespace robotlink
