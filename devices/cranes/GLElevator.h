#pragma once

#include "devices/cranes/GLElevatorParts.h"
#include "elements/GLElement.h"

#include <array>
#include <string>
#include <vector>

class CMessage;

// A vertical lift with up to 20 input sections on one side of its shaft and 20 output sections
// on the other. A section holding a load sends it a transport instruction; the lift travels
// empty to the section, takes the load, travels to the load's destination (else its first
// output section) and hands it over once the receiver has room. With ReturnInput it goes back
// to the level of its input sections when idle. Constant speeds, one up and one down.
class CGLElevator : public CGLElement
{
    DECLARE_SERIAL(CGLElevator)
public:
    enum : int
    {
        STATE_IDLE = 0,
        STATE_TO_STATION = 1,
        STATE_AT_STATION = 2,
        STATE_CARRYING = 3,
        STATE_HANDING_OVER = 4,
        STATE_RETURNING = 5,
    };

    CGLElevator();
    ~CGLElevator() override;

    // Simulation
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    void ReceiveTransportInstruction(CMessage* pMessage) override; // takes the message
    int AddBox(CGLElement* pLoad) override;
    int AddLoad(CGLElement* pLoad) override; // from a station: the same as AddBox
    // The lift offers no room to elements that ask before handing over.
    float GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/) override { return 0.0f; }
    // Ready for a station's load while arrived (empty arrival, or after a hand-over).
    int IsReadyForLoad() override { return m_nExtraFlag; }
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    void DeleteHeldObjects() override;

    // Sections
    int AttachOutputSection(CGLElement* pSection) override;
    int AttachInputSection(CGLElement* pSection) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    CGLElement* GetInputSection(int i) const { return m_apInput[static_cast<std::size_t>(i)]; }
    CGLElement* GetOutputSection(int i) const { return m_apOutput[static_cast<std::size_t>(i)]; }
    // The level the empty platform returns to: middle of the input sections' top surfaces.
    float ComputeInputLevel() const;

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
    float GetTargetPosition() const { return m_fTargetPosition; }
    int GetElevatorState() const { return m_nElevatorState; }
    int IsMovingUp() const { return m_bMovingUp; }
    int IsMoving() const { return m_bMoving; }
    std::size_t GetRequestCount() const { return m_Requests.size(); }
    CGLElement* GetCarriedLoad() const { return m_pHeldObject2; }
    CGLElement* GetDeliveryTarget() const { return m_pDeliveryTarget; }
    float GetUpwardSpeed() { return m_fUpwardSpeed; }
    void SetUpwardSpeed(float f) { m_fUpwardSpeed = f; }
    float GetDownwardSpeed() { return m_fDownwardSpeed; }
    void SetDownwardSpeed(float f) { m_fDownwardSpeed = f; }
    float GetPlatformLength() { return m_fPlatformLength; }
    void SetPlatformLength(float f) { m_fPlatformLength = f; }
    float GetPlatformHeight() { return m_fPlatformHeight; }
    void SetPlatformHeight(float f) { m_fPlatformHeight = f; }
    float GetPlatformWidth() { return m_fPlatformWidth; }
    void SetPlatformWidth(float f) { m_fPlatformWidth = f; }
    // The Height property is the element's Height: the drawn column height.
    float GetCraneHeight() { return m_fHeight; }
    void SetCraneHeight(float f) { m_fHeight = f; }
    float GetCraneColumnDiameter() { return m_fCraneColumnDiameter; }
    void SetCraneColumnDiameter(float f) { m_fCraneColumnDiameter = f; }
    int GetReturnInput() { return m_bReturnInput; }
    void SetReturnInput(int b) { m_bReturnInput = b ? 1 : 0; }
    static float ParseProfileValue(const std::string& strText);
    static std::string FormatProfileValue(float f);
    void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    void ReadProfileDefaults(const std::string& strSection, const std::string& strFile);

private:
    void SetDefaults();
    void TakeNextRequest();
    void StartReturn();
    void HandOverLoad();
    // The load's destination text changed: the element it now names becomes the receiver;
    // true when the platform must first travel on to it.
    bool FollowNewDestination(CGLElement* pLoad);
    bool AttachSection(CGLElement* pSection, bool bInputSide);
    void DeleteRequests();

    CGLElement* m_pDeliveryTarget = nullptr;
    std::string m_strDeliveryName;     // the load's destination its target was chosen by; not saved
    std::vector<CMessage*> m_Requests; // owned, oldest first
    int m_nElevatorState = STATE_IDLE;
    std::array<CGLElement*, ElevatorParts::MAX_PLACES> m_apInput{};
    std::array<CGLElement*, ElevatorParts::MAX_PLACES> m_apOutput{};
    int m_bMovingUp = 1;
    float m_fPlatformPosition = 0.0f;
    float m_fTargetPosition = 0.0f;
    float m_fUpwardSpeed = 1.0f;
    float m_fDownwardSpeed = 1.0f;
    float m_fPlatformLength = 1.2f;
    float m_fPlatformHeight = 0.05f;
    float m_fPlatformWidth = 1.1f;
    float m_fCraneColumnDiameter = 0.15f;
    int m_bReturnInput = 0;
    CGLElement* m_pRequestElement = nullptr;
    int m_bMoving = 0;
    int m_bReturned = 0;
    // The carried load is m_pHeldObject2 and the arrived flag m_nExtraFlag; the base's two
    // message queues are owned here.
};

void RegisterElevatorClasses(CRuntimeRegistry& reg);
