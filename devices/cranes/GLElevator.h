#pragma once

#include "devices/cranes/GLElevatorParts.h"
#include "devices/cranes/GLLiftPlatform.h"

#include <array>
#include <string>

// A vertical lift with up to 20 input sections on one side of its shaft and 20 output sections
// on the other. A section holding a load sends it a transport instruction; the lift travels
// empty to the section, takes the load, travels to the load's destination (else its first
// output section) and hands it over once the receiver has room. With ReturnInput it goes back
// to the level of its input sections when idle. Constant speeds, one up and one down.
class CGLElevator final : public CGLPlatformLift
{
    DECLARE_SERIAL(CGLElevator)
public:
    CGLElevator();
    ~CGLElevator() override;

    // Simulation
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    // The lift offers no room to elements that ask before handing over.
    float GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/) override { return 0.0f; }
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // the same, read only
    // Also clears the delivery target and allows the next return trip.
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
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
    void Draw(CQoremuView* pView) const override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override; // its own menu, 436
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    float GetUpwardSpeed() { return m_fUpwardSpeed; }
    void SetUpwardSpeed(float f) { m_fUpwardSpeed = f; }
    float GetDownwardSpeed() { return m_fDownwardSpeed; }
    void SetDownwardSpeed(float f) { m_fDownwardSpeed = f; }
    int GetReturnInput() { return m_bReturnInput; }
    void SetReturnInput(int b) { m_bReturnInput = b ? 1 : 0; }
    static float ParseProfileValue(const std::string& strText);
    static std::string FormatProfileValue(float f);
    void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    void ReadProfileDefaults(const std::string& strSection, const std::string& strFile);

private:
    void SetDefaults();
    // An idle lift takes the next request, else (ReturnInput) returns once to its input level.
    void LeaveIdle() override;
    void StartReturn();
    // The platform position at which the return trip ends.
    float ReturnTarget() const;
    CGLElement* FirstReceiver() const override; // the first output section
    // The load on the platform and its receiver given back by an undo: the lift carries it to a
    // receiver again (their deletion took the one it was bound for).
    void ChooseReceiverAgain();
    bool HandOver(CGLElement* pReceiver, CGLElement* pLoad) override;
    bool AttachSection(CGLElement* pSection, bool bInputSide);

    std::array<CGLElement*, ElevatorParts::MAX_PLACES> m_apInput{};
    std::array<CGLElement*, ElevatorParts::MAX_PLACES> m_apOutput{};
    float m_fUpwardSpeed = 1.0f;   // m/s
    float m_fDownwardSpeed = 1.0f; // m/s
    int m_bReturnInput = 0;
    CGLElement* m_pRequestElement = nullptr;
    int m_bReturned = 0;
    // Read idle: whether its return trip was made is told at its next idle step, once its
    // sections are read too (the record does not hold it).
    bool m_bReturnToBeTold = false;
};
