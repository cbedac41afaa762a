#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <netinet/in.h>
#include <string>

// Two building blocks for links to outside systems: a datagram socket and a stream connection,
// each with a queue of received blocks and a queue of blocks to send. Their sockets never block;
// the owner polls them once per tick, and every event is reported to the owner's callback with
// a code:
//   1 a block was sent completely (the block's data with it)
//   2 sending a block failed, or a datagram went out short (the block's data with it)
//   3 a block was received and queued (the number of queued blocks with it)
//   4 receiving failed: a socket error, or a datagram longer than a block (it is dropped); or
//     the receive queue is full (last error ENOBUFS), said once until the owner makes room:
//     a datagram window then drops what comes (and counts it), a stream window stops reading,
//     which holds the peer back without losing a byte of the stream
//   5 a connection waits to be accepted (stream)
//   6 the connection was made (stream)
//   7 the connection closed, or failed (stream)
// The stream window adds its connection number × 256 to every code. Work that continues on its
// own (the next block to send, the rest of a closed connection's data) is queued as an event
// for the next poll, so one poll does a bounded amount of work.
struct SSocketNote
{
    int m_nCode = 0;
    std::string m_strData;     // codes 1 and 2: the block's data
    std::size_t m_nQueued = 0; // code 3: the number of blocks in the receive queue
};

class CSocketWndBase
{
public:
    static constexpr std::size_t MAX_BLOCK = 1000;
    // The most blocks the receive queue holds unless the owner sets another limit: a peer that
    // sends faster than the owner takes the blocks cannot grow the memory beyond it.
    static constexpr std::size_t DEFAULT_RECEIVE_LIMIT = 1000;
    // The events of a socket, in the bit values the notifications were designed with.
    enum : int
    {
        FD_READ = 1,
        FD_WRITE = 2,
        FD_ACCEPT = 8,
        FD_CONNECT = 16,
        FD_CLOSE = 32,
    };
    using Callback = std::function<void(const SSocketNote&)>;

    CSocketWndBase() = default;
    virtual ~CSocketWndBase();
    CSocketWndBase(const CSocketWndBase&) = delete;
    CSocketWndBase& operator=(const CSocketWndBase&) = delete;

    void SetOwner(Callback callback) { m_Owner = std::move(callback); }
    void Close();
    bool IsOpen() const { return m_nSocket >= 0; }
    int GetLastError() const { return m_nLastError; }
    // The port the socket is bound to, -1 when none.
    int GetLocalPort() const;
    std::size_t GetSendQueueLength() const { return m_nSendQueued; }
    void SetReceiveLimit(std::size_t nBlocks) { m_nReceiveLimit = nBlocks > 0 ? nBlocks : 1; }
    std::size_t GetReceiveLimit() const { return m_nReceiveLimit; }
    // The datagrams dropped because the receive queue was full.
    std::size_t GetDroppedCount() const { return m_nDropped; }

    // One tick: the events queued by the last poll, then what the socket reports now.
    void Poll();
    // What the socket event handler does with one event.
    virtual void OnSocketMessage(int nEvent, int nError) = 0;

protected:
    void Notify(int nCode, std::string strData = std::string(), std::size_t nQueued = 0);
    void PostEvent(int nEvent) { m_aPosted.push_back(nEvent); }
    virtual int NotifyBase() const { return 0; }
    virtual void CheckTimers() {}
    virtual short PollEvents() const = 0;
    virtual void OnPollResult(short nRevents) = 0;
    // True when the receive queue of nQueued blocks has room; when not, says so (code 4) the
    // first time since it last had room.
    bool HasReceiveRoom(std::size_t nQueued);

    int m_nSocket = -1;
    int m_nLastError = 0;
    std::size_t m_nSendQueued = 0;
    std::size_t m_nReceiveLimit = DEFAULT_RECEIVE_LIMIT;
    std::size_t m_nDropped = 0;
    bool m_bFullSaid = false;

private:
    Callback m_Owner;
    std::deque<int> m_aPosted;
};

class CDatagramSocketWnd : public CSocketWndBase
{
public:
    struct SBlock
    {
        std::string m_strData;
        sockaddr_in m_Address{};
    };

    // Binds a UDP socket to an IPv4 address and port (0: any free port).
    bool Open(const std::string& strAddress, int nPort);
    // Only datagrams from this address and port are taken; the others are dropped.
    bool SetPartner(const std::string& strAddress, int nPort);
    // Queues a datagram for the address and starts sending.
    bool Send(const std::string& strData, const std::string& strAddress, int nPort);

    std::deque<SBlock>& GetReceiveQueue() { return m_aReceived; }

    void OnSocketMessage(int nEvent, int nError) override;
    void ReceiveDatagram();
    void SendNextDatagram();

protected:
    short PollEvents() const override;
    void OnPollResult(short nRevents) override;

private:
    std::deque<SBlock> m_aReceived;
    std::deque<SBlock> m_aSend;
    bool m_bPartner = false;
    sockaddr_in m_Partner{};
};

class CStreamSocketWnd : public CSocketWndBase
{
public:
    void SetConnectionNumber(int n) { m_nConnection = n; }
    int GetConnectionNumber() const { return m_nConnection; }

    // A listening socket: a waiting connection is reported with code 5; AcceptInto takes it.
    bool Listen(const std::string& strAddress, int nPort);
    bool AcceptInto(CStreamSocketWnd& connection);
    // Starts a connection; code 6 when it stands, 7 when it failed.
    bool Connect(const std::string& strAddress, int nPort);
    // Queues a block and starts sending.
    void Send(const std::string& strData);
    // Timer 1: the blocks not sent by then fail (code 2). Armed for the period; a block sent
    // completely, or failed, stops it.
    void SetTimer(int nMilliseconds);
    void KillTimer();
    void OnTimer(int nId);
    int GetSendCalls() const { return m_nSendCalls; }

    std::deque<std::string>& GetReceiveQueue() { return m_aReceived; }

    void OnSocketMessage(int nEvent, int nError) override;
    bool ReceiveData();
    void SendNextData();

protected:
    int NotifyBase() const override { return m_nConnection * 256; }
    void CheckTimers() override;
    short PollEvents() const override;
    void OnPollResult(short nRevents) override;

private:
    std::deque<std::string> m_aReceived;
    std::deque<std::string> m_aSend;
    std::size_t m_nSendPos = 0; // the part of the head block already sent
    bool m_bSending = false;
    int m_nConnection = 0;
    bool m_bListening = false;
    bool m_bConnecting = false;
    bool m_bClosed = false;
    int m_nSendCalls = 0;
    bool m_bTimer = false;
    std::chrono::steady_clock::time_point m_TimerDue;
    std::chrono::milliseconds m_TimerPeriod{0};
};
