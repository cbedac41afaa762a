#pragma once

#include "platform/SerialPort.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CCommLogFile;
class CGLBoxOfCarton;
class CGLCommSPPartSource;

// The serial link of a communicating part source to a carton measuring device. The device
// announces itself, then sends one measurement record per batch of identical cartons; each
// record becomes cartons appended to the source's queue. The link answers the announcement and
// acknowledges the release of the first and of the last carton. Frames are short texts between
// STX (0x02) and ETX (0x03); each goes into a communication log named after the source.
class CDimloSerialLink
{
public:
    enum : int
    {
        STATE_IDLE = 0,
        STATE_ANNOUNCED = 1,
        STATE_RECORD = 2,   // a record was received: its first release is to be acknowledged
        STATE_RELEASED = 3, // the first carton of the record was released
    };
    // The longest text kept while waiting for an ETX: one record and its slack.
    static constexpr std::size_t MAX_PENDING = 64;

    explicit CDimloSerialLink(CGLCommSPPartSource* pSource);
    ~CDimloSerialLink();
    CDimloSerialLink(const CDimloSerialLink&) = delete;
    CDimloSerialLink& operator=(const CDimloSerialLink&) = delete;

    // Port "COM<n + 1>" of the configured port table (n is 0-based).
    void SetPortNumber(int n);
    // Opens the log and the port when needed, then reads what the device sent and appends the
    // cartons of a complete record to the queue. Always true.
    bool Poll(std::vector<CGLBoxOfCarton*>& queue);
    // Takes bytes as one read delivers them: appends them to the receive text and handles the
    // frames that are complete (Poll does this with what the port read).
    void Receive(const std::string& strBytes, std::vector<CGLBoxOfCarton*>& queue);
    // 0: a carton was handed on (the hand-over reply goes out once per record); 1: the source
    // ran empty (the empty reply, back to idle). Other values do nothing.
    void Acknowledge(int n);

    int GetState() const { return m_nState; }
    const CSerialPort& GetPort() const { return m_Port; }
    const CCommLogFile* GetLog() const { return m_pLog.get(); }
    const std::string& GetReceiveText() const { return m_strReceived; }

private:
    void OpenLog();
    void Parse(std::vector<CGLBoxOfCarton*>& queue);
    // Handles the first frame of the receive text; false when nothing more can be handled now.
    bool ParseFrame(std::vector<CGLBoxOfCarton*>& queue);
    // Removes the first frame, ending at nEtx, and what follows it up to the next STX.
    void DropFrame(std::size_t nEtx);
    void ReportFormatError();
    void ReportPortError(const std::string& strText);
    void SendFrame(const std::string& strFrame);
    void MakeCartons(const std::string& strProduct, int n, int nSizeFlag, float fLength,
                     float fWidth, float fHeight, std::vector<CGLBoxOfCarton*>& queue);
    CGLBoxOfCarton* NewDefaultCarton(const std::string& strProduct);
    // A carton of the product as the product master makes it; null when it holds no such product.
    CGLBoxOfCarton* MasterCarton(const std::string& strProduct);

    CGLCommSPPartSource* m_pSource;
    CSerialPort m_Port;
    std::unique_ptr<CCommLogFile> m_pLog;
    std::string m_strReceived; // received and not yet consumed
    std::string m_strRead;     // the bytes of the last read, reused
    std::string m_strProduct;  // the product code of the record being read, reused
    int m_nState = STATE_IDLE;
    // A failing read is reported once, until bytes arrive again (an empty poll stays silent).
    bool m_bReadFailureReported = false;
};
