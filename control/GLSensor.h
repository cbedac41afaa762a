#pragma once

#include "elements/GLElement.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <memory>
#include <string>

class CPLCDeviceInterface;
class CTimerManager;

// Bits of the sensor's state word.
enum : std::uint32_t
{
    SENSOR_STATE_OUTPUT = 1, // output ON: what IsPowered answers
    SENSOR_STATE_LATCH = 2,  // ON latched by the step
};

// A photoelectric sensor on a carrying element (its parent). Each step it looks for a load at its
// own place on the parent and switches ON after the load stayed for its delay (type 0), or at once
// and OFF only after the load has been gone for the delay (type 1). Its delay is its Speed value
// in seconds, run by a timer of the document's timer manager. Switching sends job requests
// through "JobRequestConnect1" (ON) and "JobRequestConnect2" (OFF).
class CGLSensor : public CGLElement
{
    DECLARE_SERIAL(CGLSensor)
public:
    CGLSensor();
    ~CGLSensor() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetValueList(std::vector<std::string>& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;

    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    int IsConnectable(int) override { return 0; } // the plain range connection passes it by
    bool GetFlag15() override { return true; }    // movable on its parent in sub-element editing
    int IsConcreteClass() override { return 1; }
    int InitializeDeviceLink() override { return 1; }
    int IsPowered() override { return IsSensorOn(); }
    void SetSpeed(float fValue) override;
    float GetSpeed() override { return m_fSpeed; }
    void GetCreatedNames(std::vector<std::string>& names) override; // allocates the delay timer
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int AddBox(CGLElement* /*pLoad*/) override { return 1; } // keeps nothing
    float GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/) override { return 0.0f; }
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // as GetFreeRoom
    void MoveBy(float dx, float dz, float dy) override;
    void GetPlacedPosition(float* pX, float* pZ, float* pY) override;
    float GetPlacedPositionX() override;
    float GetPlacedPositionZ() override;
    float GetPlacedPositionY() override;
    float GetWorldPositionX(int nIndex = 0) override;
    float GetWorldPositionZ(int nIndex = 0) override;
    float GetWorldPositionY(int nIndex = 0) override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    int GetPLCPoints(std::vector<std::string>& points) override;
    int WritePLCPoint(const std::string& strPoint, int nValue) override;
    // The point 1000001: the point's value while latched, else its negation; other ids -1.
    int GetPLCSignalBit(int nId) override;

    int IsSensorOn() const { return (m_nSensorState & SENSOR_STATE_OUTPUT) ? 1 : 0; }
    void SetBusy(int /*bBusy*/) {}
    std::uint32_t GetSensorState() const { return m_nSensorState; }
    int GetSensorType() const { return m_nSensorType; }
    void SetSensorType(int n) { m_nSensorType = n; }
    int GetTimerId() const { return m_nTimerId; }
    const std::string& GetJobText() const { return m_strJobText; }
    void SetJobText(const std::string& str) { m_strJobText = str; }
    int GetBeamMode() const { return m_bBeamMode; }
    void SetBeamMode(int b) { m_bBeamMode = b; }
    void SetBeam(double x0, double y0, double x1, double y1, double dHeight);
    int GetSyncMode() const { return m_bSyncMode; }
    void SetSyncMode(int b) { m_bSyncMode = b; }
    void SetSyncTime(float f) { m_fSyncTime = f; }
    CGLElement* GetSavedLoad() const { return m_pSavedLoad; }
    // 0 idle (Colour 2), 1 load seen (Colour 3), 2 ON (the sensing colour) into Colour 1.
    void SetColorState(int nState);

    CGLElement* DetectLoad();
    virtual void SensorOn();
    virtual void SensorOff();

private:
    CGLElement* FindOverhangingLoad(float x);
    CTimerManager* Timers();
    void SetSavedLoad(CGLElement* pLoad);
    void Latch(bool bOn);
    void RestartTimer(float fDt);
    void ResetTimer();
    bool IsTimerExpired();

    float m_SensingColor[3] = {0.9f, 0.0f, 0.0f};
    std::uint32_t m_nSensorState = 0;
    CGLElement* m_pLinkedElement = nullptr; // kept in the archive only
    CGLElement* m_pSavedLoad = nullptr;     // the load of the previous step (also a link pair)
    std::string m_strJobText;
    int m_nSensorType = 0; // 0 on-delay, 1 off-delay; others do nothing
    int m_nTimerId = 0;    // in the document's timer manager; 0 none
    std::unique_ptr<CPLCDeviceInterface> m_pPlcInterface;
    double m_aBeam[4] = {0.0, 0.0, 0.0, 0.0}; // start x, y, end x, y; not archived
    double m_dBeamHeight = 0.0;
    int m_bBeamMode = 0;
    int m_bSyncMode = 0;
    float m_fSyncTime = 3.0f; // s of wall-clock time
    CDateTime m_OnTime;
    int m_nVersion = 5;
};
