#pragma once

#include "devices/conveyors/GLConveyer.h"
#include "platform/SerialPort.h"

#include <memory>
#include <string>

class CCommLogFile;

// A measuring conveyor: a straight conveyor that reports every load crossing its middle to an
// outside host over a serial line. Once the host has declared itself ready, each such load is
// announced and sent as a 64-byte record of its sizes (cm), weight (kg) and volume (m3). Every
// byte sent and received goes to a communication log; a failure of the link stops the run.
class CGLDimlo : public CGLConveyer
{
    DECLARE_SERIAL(CGLDimlo)
public:
    CGLDimlo();
    CGLDimlo(float x, float z, float y, const std::string& strName, int nNumber,
             CElementDocServices* pDocument);
    ~CGLDimlo() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) const override;
    int DrawnSurfaceForm() const override { return 2; } // the gate's rollers, whatever Form2
    void ShowContextMenu() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool HandOverLoad(CGLElement* pLoad, double dOvershoot, CElementList& list,
                      CGLElement* pNext) override;

    // Port "COM<index + 1>" of the port table.
    void SetPortNumber(int nIndex);
    int GetPortIndex() const { return m_nPortIndex; }
    void SetSerialOff(int bOff) { m_bSerialOff = bOff; }
    int IsDeviceReady() const { return m_bDeviceReady; }
    int GetRecordSequenceNo() const { return m_nSequenceNo; }
    void SetRecordSequenceNo(int n) { m_nSequenceNo = n; }
    const CSerialPort& GetSerialPort() const { return m_SerialPort; }
    const CCommLogFile* GetCommLog() const { return m_pCommLog.get(); }

    void PollHost();
    void ParseReply();
    void MeasurePassingLoads();
    void SendMeasurement(CGLElement* pLoad);
    static std::string BuildAnnouncement();
    static std::string BuildMeasurementRecord(int nSequenceNo, const CGLElement* pLoad);

    // The load still waits to be measured (its mark is bit 0 of its second flag word).
    static bool IsMarked(const CGLElement* pLoad) { return (pLoad->GetFlagWord(1) & 1u) != 0; }

private:
    void InitializeDimlo();
    static void SetMark(CGLElement* pLoad, bool bOn);
    bool IsDueForMeasuring(const CGLElement* pLoad) const;
    void OpenCommLog();
    // Traces the text, logs it as an error line when bLog, and stops the run with it.
    [[noreturn]] void FailLink(const std::string& strText, bool bLog);
    void SendToHost(const std::string& strBytes);

    float m_fGateColor[3] = {0.8f, 0.8f, 0.6f};
    int m_nPortIndex = 0;
    int m_bSerialOff = 0;
    float m_fReadyColor[3] = {0.1f, 0.8f, 0.2f};
    int m_bDeviceReady = 0;
    int m_nSequenceNo = 1;
    std::string m_strReplyBuffer;
    std::string m_strReceived; // the bytes of the last poll, reused
    CSerialPort m_SerialPort;
    std::unique_ptr<CCommLogFile> m_pCommLog;
};
