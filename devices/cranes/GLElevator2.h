#pragma once

#include "devices/cranes/GLElevatorParts.h"
#include "elements/GLElement.h"

#include <array>
#include <string>
#include <vector>

class CMessage;

// A lift with one row of up to 20 floor stations (in/out sections) beside its shaft. A station
// sends it a transport instruction; it travels empty to the station, takes the load and carries
// it to the station its destination names: "F1".."F4" or "Floor1".."Floor4" the station of that
// place, another text the element of that name, else the first station. One speed both ways,
// no return trip.
class CGLElevator2 : public CGLElement
{
    DECLARE_SERIAL(CGLElevator2)
public:
    enum : int
    {
        STATE_IDLE = 0,
        STATE_TO_STATION = 1,
        STATE_AT_STATION = 2,
        STATE_CARRYING = 3,
        STATE_HANDING_OVER = 4,
    };

    CGLElevator2();
    ~CGLElevator2() override;

    // Simulation
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    void ReceiveTransportInstruction(CMessage* pMessage) override; // takes the message
    int AddBox(CGLElement* pLoad) override;
    int AddLoad(CGLElement* pLoad) override;
    // A station hands its load over only while this answer is not 0.
    float GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/) override { return 1.0f; }
    int IsReadyForLoad() override { return m_nExtraFlag; }
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    void DeleteHeldObjects() override;

    // Stations: only in/out sections are taken, since only they are served.
    int AttachInputSection(CGLElement* pSection) override;
    int AttachIOSection(CGLElement* pSection) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    CGLElement* GetStation(int i) const { return m_apStation[static_cast<std::size_t>(i)]; }
    // The place named by "F<d>" or "Floor<d>" with d 1..4, else -1.
    static int PlaceOfFloorName(const std::string& strName);

    // Drawing: reads state only
    void Draw(CQoremuView* pView) override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    bool HasReportEvent(const std::string& strEvent) const;
    void SetPlatformPosition(float f) { m_fPlatformPosition = f; }
    float GetPlatformPosition() const { return m_fPlatformPosition; }
    int GetElevatorState() const { return m_nElevatorState; }
    std::size_t GetRequestCount() const { return m_Requests.size(); }
    CGLElement* GetCarriedLoad() const { return m_pHeldObject2; }
    CGLElement* GetDeliveryTarget() const { return m_pDeliveryTarget; }
    // The platform position the current trip ends at.
    float GetTargetPosition() const { return m_fTargetPosition; }
    // The colour properties are the element's Color1 (drawn) and Color3.
    float GetOwnColor1R() { return m_fColor1R; }
    void SetOwnColor1R(float f) { m_fColor1R = f; }
    float GetOwnColor1G() { return m_fColor1G; }
    void SetOwnColor1G(float f) { m_fColor1G = f; }
    float GetOwnColor1B() { return m_fColor1B; }
    void SetOwnColor1B(float f) { m_fColor1B = f; }
    float GetOwnColor3R() { return m_fColor3R; }
    void SetOwnColor3R(float f) { m_fColor3R = f; }
    float GetOwnColor3G() { return m_fColor3G; }
    void SetOwnColor3G(float f) { m_fColor3G = f; }
    float GetOwnColor3B() { return m_fColor3B; }
    void SetOwnColor3B(float f) { m_fColor3B = f; }
    float GetVerticalSpeed() { return m_fVerticalSpeed; }
    void SetVerticalSpeed(float f) { m_fVerticalSpeed = f; }
    float GetPlatformLength() { return m_fPlatformLength; }
    void SetPlatformLength(float f) { m_fPlatformLength = f; }
    float GetPlatformHeight() { return m_fPlatformHeight; }
    void SetPlatformHeight(float f) { m_fPlatformHeight = f; }
    float GetPlatformWidth() { return m_fPlatformWidth; }
    void SetPlatformWidth(float f) { m_fPlatformWidth = f; }
    // CraneHeight is the element's Height: the drawn column height.
    float GetCraneHeight() { return m_fHeight; }
    void SetCraneHeight(float f) { m_fHeight = f; }
    float GetCraneColumnDiameter() { return m_fCraneColumnDiameter; }
    void SetCraneColumnDiameter(float f) { m_fCraneColumnDiameter = f; }
    void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    void ReadProfileDefaults(const std::string& strSection, const std::string& strFile);

private:
    void SetDefaults();
    void HandOverLoad();
    // The load's destination text changed: the station of the floor it now names ("F1".."F4",
    // read as when the load was taken), else the element of that name, becomes the receiver; a
    // floor without a station or a name of no element keeps the receiver. True when the
    // platform must first carry the load on to it.
    bool FollowNewDestination(CGLElement* pLoad);
    void DeleteRequests();

    CGLElement* m_pDeliveryTarget = nullptr;
    std::string m_strDeliveryName;     // the load's destination its target was chosen by; not saved
    std::vector<CMessage*> m_Requests; // owned, oldest first
    int m_nElevatorState = STATE_IDLE;
    std::array<CGLElement*, ElevatorParts::MAX_PLACES> m_apStation{};
    int m_bMovingUp = 1;
    float m_fPlatformPosition = 0.0f;
    float m_fTargetPosition = 0.0f;
    float m_fVerticalSpeed = 0.7f;
    float m_fPlatformLength = 1.2f;
    float m_fPlatformHeight = 0.05f;
    float m_fPlatformWidth = 1.1f;
    float m_fCraneColumnDiameter = 0.15f;
    int m_bMoving = 0;
};
