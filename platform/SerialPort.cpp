// The serial port over the POSIX terminal interface: raw mode, non-blocking reads.
#include "platform/SerialPort.h"

#include "platform/Messages.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Safeguards.h"

namespace
{
constexpr int kDefaultPorts = 16;

// A pseudo-terminal always frames 8 data bits without parity and refuses a request whose only
// change is another framing; the device then holds every other setting asked for.
bool HoldsAllButFraming(int h, const termios& wanted)
{
    termios now{};
    if (::tcgetattr(h, &now) != 0)
        return false;
    constexpr tcflag_t kFraming = CSIZE | PARENB | PARODD;
    return now.c_iflag == wanted.c_iflag && now.c_oflag == wanted.c_oflag &&
           now.c_lflag == wanted.c_lflag &&
           (now.c_cflag & ~kFraming) == (wanted.c_cflag & ~kFraming) &&
           ::cfgetispeed(&now) == ::cfgetispeed(&wanted) &&
           ::cfgetospeed(&now) == ::cfgetospeed(&wanted) && now.c_cc[VMIN] == wanted.c_cc[VMIN] &&
           now.c_cc[VTIME] == wanted.c_cc[VTIME];
}
constexpr std::size_t kReadBuffer = 1023;

std::map<int, std::string>& PortTable()
{
    static std::map<int, std::string> s_table = []
    {
        std::map<int, std::string> table;
        for (int n = 1; n <= kDefaultPorts; ++n)
            table[n] = "/dev/ttyS" + std::to_string(n - 1);
        return table;
    }();
    return s_table;
}

// "COM<n>" with n a plain decimal number from 1; 0 for any other name.
int PortNumber(const std::string& strName)
{
    if (strName.size() < 4 || strName.size() > 7 || strName.compare(0, 3, "COM") != 0)
        return 0;
    int n = 0;
    for (std::size_t i = 3; i < strName.size(); ++i)
    {
        if (strName[i] < '0' || strName[i] > '9')
            return 0;
        n = n * 10 + (strName[i] - '0');
    }
    return n;
}
} // namespace

CSerialPort::~CSerialPort()
{
    // An owner that forgot to close leaves no device held exclusively behind it.
    if (IsOpen())
    {
        ::ioctl(m_nHandle, TIOCNXCL);
        ::close(m_nHandle);
    }
}

void CSerialPort::SetPortDevice(int nPort, const std::string& strDevice)
{
    if (strDevice.empty())
        PortTable().erase(nPort);
    else
        PortTable()[nPort] = strDevice;
}

std::string CSerialPort::GetPortDevice(const std::string& strName)
{
    auto it = PortTable().find(PortNumber(strName));
    return it == PortTable().end() ? std::string() : it->second;
}

void CSerialPort::SetPortName(const std::string& strName)
{
    if (strName != m_strPortName && IsOpen())
        Close();
    m_strPortName = strName;
}

void CSerialPort::SetError(unsigned nStringId)
{
    m_nSystemError = errno;
    m_strLastError = LoadResourceString(nStringId);
    qtext::Replace(m_strLastError, "%s", m_strPortName);
}

bool CSerialPort::Open()
{
    m_strLastError.clear();
    m_nSystemError = 0;
    if (IsOpen()) // a second open of our own open port would only lose its handle
        return true;
    const std::string strDevice = GetPortDevice(m_strPortName);
    errno = ENOENT;
    const int h = strDevice.empty()
                      ? -1
                      : ::open(strDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (h < 0)
    {
        SetError(12387);
        return false;
    }
    ::ioctl(h, TIOCEXCL); // exclusive: a second open of the device fails
    termios tio{};
    if (::tcgetattr(h, &tio) != 0)
    {
        SetError(12388);
        ::close(h);
        return false;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    tio.c_cflag &= ~(CSIZE | PARODD | CSTOPB);
    tio.c_cflag &= ~PARENB;
    tio.c_cflag |= (m_bEightBits ? CS8 : CS7 | PARENB) | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const int nSetResult = ::tcsetattr(h, TCSANOW, &tio);
    const int nSetError = errno;
    if (nSetResult != 0 && !(nSetError == EINVAL && HoldsAllButFraming(h, tio)))
    {
        errno = nSetError;
        SetError(12389);
        ::close(h);
        return false;
    }
    m_nHandle = h;
    return true;
}

bool CSerialPort::Close()
{
    m_strLastError.clear();
    m_nSystemError = 0;
    if (!IsOpen()) // closing a port that holds no device is no failure to show the user
        return true;
    const int h = m_nHandle;
    m_nHandle = -1;
    ::ioctl(h, TIOCNXCL); // the next open of the device (ours or another's) may succeed
    if (::close(h) != 0)
    {
        SetError(12392);
        return false;
    }
    return true;
}

bool CSerialPort::Read(std::string& strText)
{
    strText.clear();
    m_bReadFailed = false;
    if (!IsOpen())
        return false;
    char buffer[kReadBuffer];
    const ssize_t n = ::read(m_nHandle, buffer, sizeof buffer);
    if (n > 0)
    {
        // The text ends at the first zero byte, as a C string read from the buffer would.
        const std::size_t nRead = static_cast<std::size_t>(n);
        const void* pZero = std::memchr(buffer, 0, nRead);
        strText.assign(buffer, pZero != nullptr ? static_cast<std::size_t>(
                                                      static_cast<const char*>(pZero) - buffer)
                                                : nRead);
        return true;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
    {
        SetError(12393);
        m_bReadFailed = true;
    }
    return false;
}

bool CSerialPort::Write(const std::string& strText)
{
    std::size_t nDone = 0;
    while (IsOpen() && nDone < strText.size())
    {
        const ssize_t n = ::write(m_nHandle, strText.data() + nDone, strText.size() - nDone);
        if (n <= 0)
        {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        nDone += static_cast<std::size_t>(n);
    }
    if (nDone != strText.size())
    {
        SetError(12394);
        return false;
    }
    return true;
}
