#pragma once

#include "platform/SerialPort.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

// The host at the other end of a serial line: the master side of a pseudo-terminal pair whose
// slave is the row "COM<nPort>" of the port table while the host lives. Reads never wait.
class CPtyHost
{
public:
    explicit CPtyHost(int nPort) : m_nPort(nPort)
    {
        char szName[256] = {};
        EXPECT_EQ(::openpty(&m_nMaster, &m_nSlave, szName, nullptr, nullptr), 0);
        termios tio{};
        ::tcgetattr(m_nSlave, &tio);
        ::cfmakeraw(&tio); // no echo of what the host sends before the port opens
        ::tcsetattr(m_nSlave, TCSANOW, &tio);
        ::fcntl(m_nMaster, F_SETFL, O_NONBLOCK);
        CSerialPort::SetPortDevice(m_nPort, szName);
    }
    ~CPtyHost()
    {
        CSerialPort::SetPortDevice(m_nPort, "");
        ::close(m_nSlave);
        ::close(m_nMaster);
    }
    CPtyHost(const CPtyHost&) = delete;
    CPtyHost& operator=(const CPtyHost&) = delete;

    void Send(const std::string& str)
    {
        EXPECT_EQ(::write(m_nMaster, str.data(), str.size()), static_cast<ssize_t>(str.size()));
    }
    // Stops (or lets go on) the port's output, as a device that holds the line: a write of the
    // port then finds its queue full.
    void HoldOutput(bool bHold) { EXPECT_EQ(::tcflow(m_nSlave, bHold ? TCOOFF : TCOON), 0); }
    std::string Receive()
    {
        std::string str;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_nMaster, buffer, sizeof buffer)) > 0;)
            str.append(buffer, static_cast<std::size_t>(n));
        return str;
    }

private:
    int m_nPort;
    int m_nMaster = -1;
    int m_nSlave = -1;
};
