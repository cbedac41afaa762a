#pragma once

#include "elements/GLElement.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// The element on a shooter's SocketDeviceConnect in tests: it carries telegrams over a real
// loopback TCP connection to a host end the test holds. One telegram is one line: the form
// ("H" host, "S" socket), then its fields, separated by tabs. What the element is sent goes to
// the host end; what the host end sends is handed to the element's target by Deliver.
class CLoopbackTelegramCarrier : public CGLElement
{
public:
    CLoopbackTelegramCarrier()
    {
        m_strName = "TELEGRAM_CARRIER";
        const int nListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLen = sizeof addr;
        ::bind(nListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(nListen, 1);
        ::getsockname(nListen, reinterpret_cast<sockaddr*>(&addr), &nLen);
        m_nHost = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(m_nHost, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        m_nCarrier = ::accept(nListen, nullptr, nullptr);
        ::close(nListen);
    }
    ~CLoopbackTelegramCarrier() override
    {
        ::close(m_nHost);
        ::close(m_nCarrier);
    }

    // ---- The element side ----
    int SendSocketMessage(const std::vector<std::string>& texts, int nLength, int nValue,
                          const std::string& strData) override
    {
        return Write(m_nCarrier, Frame("H", texts, {nLength, nValue}, strData)) ? 1 : 0;
    }
    int SendSocketMessage2(const std::vector<std::string>& texts, int nValue,
                           const std::string& strData) override
    {
        return Write(m_nCarrier, Frame("S", texts, {nValue}, strData)) ? 1 : 0;
    }
    // Hands every telegram that has arrived from the host end to the target; the results of
    // its receive operations, in order.
    std::vector<int> Deliver(CGLElement* pTarget)
    {
        std::vector<int> results;
        std::vector<std::string> fields;
        int nWait = 1000; // the first telegram may still be on its way
        while (ReadFrame(m_nCarrier, m_strCarrierBuffer, fields, nWait))
        {
            nWait = 0;
            const bool bHost = fields[0] == "H";
            const std::size_t nTexts = bHost ? 8 : 5;
            if (fields.size() != 1 + nTexts + (bHost ? 3 : 2))
            {
                results.push_back(-1);
                continue;
            }
            const std::vector<std::string> texts(fields.begin() + 1,
                                                 fields.begin() + 1 + static_cast<long>(nTexts));
            if (bHost)
                results.push_back(pTarget->HandleHostTelegram(texts, std::stoi(fields[9]),
                                                              std::stoi(fields[10]), fields[11]));
            else
                results.push_back(
                    pTarget->HandleHostTelegram2(texts, std::stoi(fields[6]), fields[7]));
        }
        return results;
    }

    // ---- The host end ----
    void HostSendHost(const std::vector<std::string>& texts, const std::string& strData)
    {
        Write(m_nHost, Frame("H", texts, {static_cast<int>(strData.size()), 1}, strData));
    }
    void HostSendSocket(const std::vector<std::string>& texts, const std::string& strData)
    {
        Write(m_nHost, Frame("S", texts, {0}, strData));
    }
    // The next telegram the element sent (waits up to a second); empty when none came.
    std::vector<std::string> HostReceive()
    {
        std::vector<std::string> fields;
        ReadFrame(m_nHost, m_strHostBuffer, fields, 1000);
        return fields;
    }

private:
    static std::string Frame(const char* pszForm, const std::vector<std::string>& texts,
                             std::initializer_list<int> numbers, const std::string& strData)
    {
        std::string str = pszForm;
        for (const std::string& t : texts)
            str += "\t" + t;
        for (int n : numbers)
            str += "\t" + std::to_string(n);
        return str + "\t" + strData + "\n";
    }
    static bool Write(int fd, const std::string& str)
    {
        return ::send(fd, str.data(), str.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(str.size());
    }
    static bool ReadFrame(int fd, std::string& strBuffer, std::vector<std::string>& fields,
                          int nWaitMs)
    {
        for (;;)
        {
            const auto nEnd = strBuffer.find('\n');
            if (nEnd != std::string::npos)
            {
                const std::string strLine = strBuffer.substr(0, nEnd);
                strBuffer.erase(0, nEnd + 1);
                fields.clear();
                std::size_t nAt = 0;
                for (;;)
                {
                    const auto nTab = strLine.find('\t', nAt);
                    fields.push_back(strLine.substr(nAt, nTab - nAt));
                    if (nTab == std::string::npos)
                        break;
                    nAt = nTab + 1;
                }
                return true;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, nWaitMs) <= 0)
                return false;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            strBuffer.append(buf, static_cast<std::size_t>(n));
        }
    }

    int m_nHost = -1;
    int m_nCarrier = -1;
    std::string m_strHostBuffer;
    std::string m_strCarrierBuffer;
};
