#pragma once

#include <string>

// A serial port as the measuring devices use it: opened by its system name ("COM1", "COM2",
// ...), 9600 baud, 7 data bits, even parity, one stop bit (or 8 data bits without parity). Reads
// never wait: a poll takes only what is queued. Failures keep a text for the user (the last error)
// until the next open or close.
//
// The system name selects a row of the port table; a name that is no row of the table cannot be
// opened. So a model names only a number, never a device path.
class CSerialPort
{
public:
    // The two line settings of the devices: the measuring devices use 7 data bits with even
    // parity, the robot 8 data bits without; both 9600 baud and one stop bit. Fixed for the life
    // of the port.
    enum ELine
    {
        LINE_7E1,
        LINE_8N1,
    };

    explicit CSerialPort(ELine eLine = LINE_7E1) : m_bEightBits(eLine == LINE_8N1) {}
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Closes an open port first when the name changes.
    void SetPortName(const std::string& strName);
    const std::string& GetPortName() const { return m_strPortName; }
    bool IsOpen() const { return m_nHandle >= 0; }
    bool IsEightBitsNoParity() const { return m_bEightBits; }

    bool Open();
    bool Close();
    // What the input queue holds now, at most 1023 bytes, cut at a zero byte; false when nothing
    // is queued (the last error is then left alone) or the read fails.
    bool Read(std::string& strText);
    // All bytes into the output queue; false on a failure or a short write (a full queue).
    bool Write(const std::string& strText);
    // Whether the last Read failed rather than found nothing queued. The error text cannot tell
    // the two apart: it keeps an earlier failure (a write's, say) until the next open or close.
    bool LastReadFailed() const { return m_bReadFailed; }
    std::string GetErrorText() const { return m_strLastError; }
    int GetSystemError() const { return m_nSystemError; }

    // The port table: the device behind "COM<n>". By default COM1..COM16 are /dev/ttyS0..15.
    // SetPortDevice replaces a row (an empty path removes it); GetPortDevice is empty for a
    // name that is no row.
    static void SetPortDevice(int nPort, const std::string& strDevice);
    static std::string GetPortDevice(const std::string& strName);

private:
    void SetError(unsigned nStringId);

    std::string m_strPortName = "COM1";
    int m_nHandle = -1;
    std::string m_strLastError;
    int m_nSystemError = 0;
    bool m_bReadFailed = false;
    const bool m_bEightBits;
};
