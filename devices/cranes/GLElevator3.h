#pragma once

#include "devices/cranes/GLLiftPlatform.h"

#include <array>
#include <span>
#include <string>
#include <vector>

class CGLIOSection;

// A vertical circulating conveyor: PlatformCount platforms travel a closed loop inside a frame,
// rising on one side and falling on the other. In/out sections stand beside the loop on each
// floor, rising-side sections served by rising platforms and falling-side ones by falling
// platforms. When a platform passes a section with business for it the whole loop stops; every
// stop is served (loads taken on or handed over) before the loop moves on.
class CGLElevator3 : public CGLLoopLift
{
    DECLARE_SERIAL(CGLElevator3)
public:
    static constexpr int STATION_ROWS = 21;
    static constexpr int STATION_PLACES = 11;
    static constexpr int STOP_ROWS = 20;
    static constexpr int STOP_PLACES = 10;
    static constexpr int MAX_PLATFORMS = 100;
    static constexpr int MAX_FLOORS = 10;
    // Where on the loop a platform is.
    enum : int
    {
        RUN_RISING = 0,
        RUN_TOP = 1,
        RUN_FALLING = 2,
        RUN_BOTTOM = 3,
    };

    CGLElevator3();
    ~CGLElevator3() override;

    // Simulation
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void DeleteHeldObjects() override;

    // Stations
    int AttachStation(CGLElement* pSection) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    // Files every station on the row of its floor and side, sorted by height.
    void FileStations();
    void SetNumOfFloors(int n);
    // The floor limit: floors whose level rises above the frame are dropped, with the station
    // places of their rows. Run after edits, reads and resets (never while drawing).
    void RefreshGeometry();
    // HeightPer1Floor from the document's first two floors (3.0 when not positive).
    void OnPlaced();
    // A new elevator placed in a model takes its floor band there.
    void GetCreatedNames(std::vector<std::string>& names) override;

    // Loop geometry
    float GetLoopLength() const;
    // Height of loop coordinate u above the loop's bottom, its run and the distance travelled
    // across the frame (0 on the rising run).
    float LoopHeight(float u, int* pRun, float* pAcross) const;
    float PlatformLoopCoordinate(int p) const;

    // Drawing: reads state only
    void Draw(CQoremuView* pView) const override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void AfterLoad() override; // a reopened frame keeps only the floors that fit in it
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // State read by tests and the benchmark
    CGLElement* GetStation(int nRow, int nPlace) const
    {
        return m_apStations[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(nPlace)];
    }
    float GetStationHeight(int nRow, int nPlace) const
    {
        return m_afStationHeight[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(nPlace)];
    }
    int GetStopPlatform(int nRow, int nPlace) const
    {
        return m_anStopPlatform[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(nPlace)];
    }
    CGLElement* GetPlatformLoad(int p) const
    {
        return m_apPlatformLoad[static_cast<std::size_t>(p)];
    }
    CGLElement* GetTransferLoad(int nRow, int nPlace) const
    {
        return m_apTransferLoad[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(nPlace)];
    }
    int GetEvenStations() const { return m_nEvenStations; }
    int GetOddStations() const { return m_nOddStations; }
    int CountStops() const;

    // Properties
    void SetLoopPosition(float f) { m_fLoopPosition = f; }
    void SetCraneHeight(float f);
    float GetHeightPer1Floor() { return m_fHeightPer1Floor; }
    void SetHeightPer1Floor(float f);
    void SetCraneColumnDiameter(float f);
    float GetCraneLength() { return m_fCraneLength; }
    void SetCraneLength(float f) { m_fCraneLength = f; }
    float GetBeamThickness() { return m_fBeamThickness; }
    void SetBeamThickness(float f) { m_fBeamThickness = f; }
    int GetNumOfFloors() { return m_nNumOfFloors; }
    void SetNumOfFloorsProperty(int) {} // the property is shown, not edited
    int GetPlatformCount() { return m_nPlatformCount; }
    void SetPlatformCount(int n);
    // The own colours: edited by name and kept in the record beside the element's colours,
    // which draw the frame and platforms. Kept apart, a model read keeps its frame's colour and
    // is written back as it was.
    float GetOwnColor1R() { return m_fOwnColor1R; }
    void SetOwnColor1R(float f) { m_fOwnColor1R = f; }
    float GetOwnColor1G() { return m_fOwnColor1G; }
    void SetOwnColor1G(float f) { m_fOwnColor1G = f; }
    float GetOwnColor1B() { return m_fOwnColor1B; }
    void SetOwnColor1B(float f) { m_fOwnColor1B = f; }
    float GetOwnColor3R() { return m_fOwnColor3R; }
    void SetOwnColor3R(float f) { m_fOwnColor3R = f; }
    float GetOwnColor3G() { return m_fOwnColor3G; }
    void SetOwnColor3G(float f) { m_fOwnColor3G = f; }
    float GetOwnColor3B() { return m_fOwnColor3B; }
    void SetOwnColor3B(float f) { m_fOwnColor3B = f; }
    static float ParseProfileValue(const std::string& str);
    static std::string FormatProfileValue(float f);
    void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    void ReadProfileDefaults(const std::string& strSection, const std::string& strFile);

private:
    template <class T> using Places = std::array<std::array<T, STATION_PLACES>, STATION_ROWS>;
    template <class T> using Stops = std::array<std::array<T, STOP_PLACES>, STOP_ROWS>;

    void SetDefaults();
    void ConsiderStop(int nRow, int nPlace, int p);
    void ServeStop(int nRow, int nPlace, float fDt);
    bool FindStation(const CGLElement* pStation, int* pRow, int* pPlace) const;
    std::int32_t* StopOf(const CGLElement* pStation) override;
    const std::int32_t* StopOf(const CGLElement* pStation) const override;
    std::span<CGLElement*> PlatformLoads() override { return m_apPlatformLoad; }
    std::span<CGLElement* const> PlatformLoads() const override { return m_apPlatformLoad; }
    void OnStationLoadTaken(std::int32_t* pStop, int p) override;
    // The delivery of platform p timed at that stop ends (the count of loads on board with it).
    void EndTransfer(int nRow, int nPlace, int p);
    bool AnyUncoveredWaitingStation() const;
    void ClearStops();
    void DrawPlatforms(CQoremuView* pView, int bBody, int bChildren) const;

    int m_nNumOfFloors = 2;
    float m_fHeightPer1Floor = 3.0f;
    std::int32_t m_nSpare = 0;
    float m_fCraneLength = 1.3f;
    float m_fPitDepth = 0.8f;
    float m_fBeamThickness = 0.1f;
    int m_nPlatformCount = 4;
    float m_fWaitTime = 0.0f;
    float m_fOwnColor1R = 0.7f, m_fOwnColor1G = 0.7f, m_fOwnColor1B = 0.2f;
    float m_fOwnColor3R = 0.7f, m_fOwnColor3G = 0.7f, m_fOwnColor3B = 0.2f;
    Places<CGLElement*> m_apStations{};
    Places<float> m_afStationHeight{};
    Places<std::int32_t> m_abStationPresent{};
    std::array<CGLElement*, MAX_PLATFORMS> m_apPlatformLoad{};
    std::array<std::int32_t, MAX_PLATFORMS> m_abUnloading{};
    Stops<std::int32_t> m_anStopPlatform{};
    Stops<CGLElement*> m_apTransferLoad{};
    Stops<float> m_afTransferTime{};
    int m_nEvenStations = 0;
    int m_nOddStations = 0;
};
