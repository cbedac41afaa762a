#pragma once

#include "devices/cranes/GLLiftPlatform.h"

#include <array>
#include <span>
#include <string>
#include <vector>

// A tray elevator: trays travel a loop of two straight vertical runs joined by half circles,
// rising folded and coming down level. One station per floor stands on the falling side and is
// served by descending trays only. Floor levels follow fixed rules (first floor, second floor,
// then a constant pitch), not the stations' own positions. The loop stops while trays are
// served and moves on when every stop is done.
class CGLElevator4 : public CGLLoopLift
{
    DECLARE_SERIAL(CGLElevator4)
public:
    static constexpr int MAX_STATIONS = 32;
    static constexpr int MAX_TRAYS = 100;

    CGLElevator4();
    ~CGLElevator4() override;

    // Simulation
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void DeleteHeldObjects() override;
    void Copy(CGLElement* pTarget) override;

    // Stations: one a floor
    int AttachStation(CGLElement* pSection) override;
    void SetNumOfFloors(int n);
    // Next floor index of every tray from its loop height.
    void ComputeNextStations();
    void OnPlaced() { ComputeNextStations(); }
    // A new elevator placed in a model works out its trays' next floors.
    void GetCreatedNames(std::vector<std::string>& names) override;

    // Geometry
    float FloorHeight(int k) const;
    float GetLoopLength() const;
    float StraightRun() const { return m_fCraneHeight - m_fBottomOffset - m_fTopOffset; }
    float HalfTurn() const { return m_fTurnDiameter * 1.570796335f; }
    float TrayLoopCoordinate(int t) const;
    // Loop height of coordinate u; *pFalling tells the falling run and beyond.
    float LoopHeight(float u, bool* pFalling) const;

    // Drawing: reads state only
    void Draw(CQoremuView* pView) const override;

    // Archive and properties (no type defaults)
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;

    // Moves the trays: their next floor indexes follow.
    void SetLoopPosition(float f)
    {
        m_fLoopPosition = f;
        ComputeNextStations();
    }
    CGLElement* GetStation(int i) const { return m_apStations[static_cast<std::size_t>(i)]; }
    CGLElement* GetTrayLoad(int t) const { return m_apTrayLoad[static_cast<std::size_t>(t)]; }
    int GetStopPlatform(int i) const { return m_anStopPlatform[static_cast<std::size_t>(i)]; }
    // A station has its index as its place, and the tray stopping at it goes with it, so that an
    // undone delete gives the lift back its stations as they were.
    static constexpr int PLACE_STATION = 9;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    int GetNextStation(int t) const { return m_anNextStation[static_cast<std::size_t>(t)]; }
    float GetStopTime() const { return m_fStopTime; }

    void SetCraneHeight(float f);
    void SetCraneColumnDiameter(float f) { m_fCraneColumnDiameter = f; }
    int GetRandomLoading() { return m_bRandomLoading; }
    void SetRandomLoading(int b) { m_bRandomLoading = b != 0 ? 1 : 0; }
    int GetNumOfFloors() { return m_nNumOfFloors; }
    void SetNumOfFloorsProperty(int) {} // the property is shown, not edited
    int GetPlatformCount() { return m_nPlatformCount; }
    void SetPlatformCount(int n);

private:
    void SetDefaults();
    void ConsiderStop(int nIndex, int t);
    int FindStation(const CGLElement* pStation) const;
    std::int32_t* StopOf(const CGLElement* pStation) override;
    const std::int32_t* StopOf(const CGLElement* pStation) const override;
    std::span<CGLElement*> PlatformLoads() override { return m_apTrayLoad; }
    std::span<CGLElement* const> PlatformLoads() const override { return m_apTrayLoad; }
    bool AnyStationWaiting(bool bUncoveredOnly) const;
    void DrawTrays(CQoremuView* pView, int bBody, int bChildren) const;

    int m_bRandomLoading = 0;
    int m_nNumOfFloors = 11;
    std::int32_t m_nSpare = 0;
    float m_fBottomOffset = 0.5f;
    float m_fTopOffset = 0.5f;
    float m_fFloorPitch = 0.6f;
    float m_fFirstFloorHeight = 0.2f;
    float m_fSecondFloorStep = 0.65f;
    float m_fTurnDiameter = 0.5f;
    float m_fPitDepth = 0.0f;
    float m_fMarkerHeight = 0.2f;
    int m_nPlatformCount = 25;
    float m_fStopTime = 0.0f;
    std::array<CGLElement*, MAX_STATIONS> m_apStations{};
    std::array<CGLElement*, MAX_TRAYS> m_apTrayLoad{};
    std::array<std::int32_t, MAX_TRAYS> m_anNextStation{};
    std::array<std::int32_t, MAX_STATIONS> m_anStopPlatform{};
};
