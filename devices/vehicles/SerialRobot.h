#pragma once

#include "devices/vehicles/GLRobot2.h"
#include "devices/vehicles/SerialRobotLink.h"
#include "platform/SerialPort.h"

#include <deque>
#include <memory>
#include <string>

class CCommLogFile;

// A robot with a pick queue driven by an outside robot controller over a serial line. The
// controller starts and stops the work, asks for the status and sends one position record per
// load: the robot picks and places as its base does and sets each load down on the receiving
// element at the position the record gives, marking the last load of a batch. All traffic goes
// to a dated log. In link mode 1 the robot works alone, without the line.
class CGLCommRobot : public CGLRobot2
{
    DECLARE_SERIAL(CGLCommRobot)
public:
    CGLCommRobot();
    ~CGLCommRobot() override;

    void Serialize(CArchive& ar) override;
    void CustomizeContextMenu(CPopupMenu& menu) override;
    bool IsRobot() override { return true; }
    void InitializeElement() override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    void SetNextDevice(CGLElement* pValue) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;

    virtual int ToggleCornerMarker();
    virtual int GetCorner() { return m_nCorner; }
    // Also hands the corner to a palletizing station that holds the next element.
    virtual void SetCorner(int nCorner);
    virtual int GetCornerMarkerFlag() { return m_bCornerMarker; }
    virtual void SetCornerMarkerFlag(int bOn) { m_bCornerMarker = bOn; }

    // Port "COM<index + 1>" of the port table.
    void SetPortIndex(int nIndex);
    int GetPortIndex() const { return m_nPortIndex; }
    void SetLinkMode(int nMode) { m_nLinkMode = nMode; }
    int GetLinkMode() const { return m_nLinkMode; }
    void SetFrame(float fOriginX, float fOriginY, float fOriginZ, float fAngle);
    char GetProtocolState() const { return static_cast<char>(m_nProtocolState); }
    std::size_t GetPositionCount() const { return m_Positions.size(); }
    // x, y, z (m) and rotation (degrees) of the last position record used.
    const float* GetPlacement() const { return m_afPlacement; }
    const CSerialPort& GetSerialPort() const { return m_SerialPort; }
    const CCommLogFile* GetCommLog() const { return m_pCommLog.get(); }

    // Where a placement (x, y) lands on an element of length l and width w for the corner.
    static void CornerTransform(int nCorner, float l, float w, float x, float y, float* pX,
                                float* pY);
    // Takes the placement from a position record.
    void TakePlacement(const robotlink::SPositionRecord& record);

protected:
    bool IsPickReady() const override;
    bool IsNextPickReady() const override;
    void TakeNextRequest() override;
    void PrepareToPlace(CGLElement* pLoad) override;
    void OnPlaced(CGLElement* pLoad) override;

private:
    void InitializeCommRobot();
    void OpenCommLog();
    void OpenPort();
    void Receive();
    void Dispatch(const std::string& strRecord);
    void ReportBadData();
    void Send(const char* pszClass, const std::string& strRecord);
    // Traced, shown (which stops the run) and written to the link log, the log first unless told
    // otherwise.
    void ReportLinkError(const std::string& strText, bool bLogFirst = true);
    // Whether a placement or position records are still to be used: the record then keeps them.
    bool HasPlacesToKeep() const;
    void SerializePlaces(CArchive& ar);

    int m_nPortIndex = 0;
    int m_nLinkMode = 0;
    CSerialPort m_SerialPort{CSerialPort::LINE_8N1};
    std::string m_strReceived; // the bytes of the last read, reused
    std::string m_strBuffer;   // received and not yet taken as a record
    std::string m_strRecord;   // the record being handled, reused
    std::string m_strReply;    // the record being sent, reused
    std::unique_ptr<CCommLogFile> m_pCommLog;
    int m_nProtocolState = '4';
    std::deque<robotlink::SPositionRecord> m_Positions;
    float m_afOrigin[3] = {1.0f, 1.0f, 0.0f};
    float m_fFrameAngle = 0.0f; // degrees
    float m_fFrameRadians = 0.0f;
    float m_afPlacement[4] = {};
    int m_nCorner = 0;
    int m_bCornerMarker = 0;
    float m_fReserved = 0.0f;
};

// The serial robot's menu commands on the selected robot: the placement corner and its mark.
void RegisterSerialRobotCommands();
