#pragma once

#include "devices/cranes/GLElevatorParts.h"
#include "devices/cranes/GLLiftPlatform.h"

#include <array>
#include <string>

// A lift with one row of up to 20 floor stations (in/out sections) beside its shaft. A station
// sends it a transport instruction; it travels empty to the station, takes the load and carries
// it to the station its destination names: "F1".."F4" or "Floor1".."Floor4" the station of that
// place, another text the element of that name, else the first station. One speed both ways,
// no return trip.
class CGLElevator2 final : public CGLPlatformLift
{
    DECLARE_SERIAL(CGLElevator2)
public:
    CGLElevator2();
    ~CGLElevator2() override;

    // Simulation (states 0 to 4: no return trip)
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    // A station hands its load over only while this answer is not 0.
    float GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/) override { return 1.0f; }
    float PeekFreeRoom(const CGLElement*) const override { return 1.0f; }
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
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
    void Draw(CQoremuView* pView) const override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void AfterLoad() override; // a lift saved on a trip takes it up again
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    float GetVerticalSpeed() { return m_fVerticalSpeed; }
    void SetVerticalSpeed(float f) { m_fVerticalSpeed = f; }
    void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    void ReadProfileDefaults(const std::string& strSection, const std::string& strFile);

private:
    void SetDefaults();
    // The record holds no trip's target, direction or receiver: a lift read on its way to a
    // station or with a load takes them again as the trip took them when it began.
    void ResumeTrip();
    // The station of the floor a destination names ("F1".."F4"; the place may be empty), else
    // the element of that name: the receiver chosen when a load is taken.
    CGLElement* NamedReceiver(const std::string& strDestination) override;
    CGLElement* FirstReceiver() const override; // the first station
    // Only in/out sections take loads from this lift.
    bool HandOver(CGLElement* pReceiver, CGLElement* pLoad) override;

    std::array<CGLElement*, ElevatorParts::MAX_PLACES> m_apStation{};
    float m_fVerticalSpeed = 0.7f; // m/s, both ways
};
