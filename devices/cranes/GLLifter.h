#pragma once

#include "elements/GLElement.h"

#include <array>
#include <string>
#include <vector>

class CGLLifterIOPoint;

// A vertical lifter worked by instruction-list workers: a platform between four columns serving
// up to four building floors. A worker locks it, calls it to a floor, puts a load on or takes
// one off and sends it on; when the platform arrives at a floor the lifter sends that floor's
// job request ("2F" for floor 2) on the floor's JobRequestConnect connection. Each floor has an
// IO point child whose height is the floor's height for the lifter, and two IO marks: the sides
// of the platform where loads go on and come off, also the points workers walk to.
class CGLLifter : public CGLElement
{
    DECLARE_SERIAL(CGLLifter)
public:
    enum : int
    {
        MAX_FLOORS = 4,
        STATE_IDLE = 1,
        STATE_MOVING = 2,
    };

    CGLLifter();
    ~CGLLifter() override;

    // Operations of workers and the document
    int RequestFloor(int nFloor);
    int Lock();
    int Unlock();
    int PutLoadOnPlatform(CGLElement* pLoad, int nFloor, int bTestOnly);
    CGLElement* TakeLoadFromPlatform(int nFloor);
    CGLElement* FindItemOnPlatformPallet(int nFloor);
    int CycleFloorIOMark(int nFloor);
    int CycleFloorIOMark2(int nFloor);
    // Width, length, first mark's direction, second mark's negated direction of floor index i.
    bool GetIOMarkDirections(int i, float* pWidth, float* pLength, float* pDx1, float* pDz1,
                             float* pDx2, float* pDz2) const;
    // The height of floor index i: its IO point's height, else the stored height.
    float GetFloorHeight(int i) const;
    void SendFloorJobRequest(const std::string& strConnection, CGLElement* pLoad);
    void CreateIOPoints();
    // The first (input) or second (output) mark's world point of the floor a name such as "2F"
    // gives (floor 1 for a name that gives none).
    void GetBoxMinAt(const std::string& strName, float* pX, float* pZ, float* pY) override;
    void GetBoxMaxAt(const std::string& strName, float* pX, float* pZ, float* pY) override;
    // World points of the IO marks from the lifter's frame; run after edits, reads and resets.
    void RefreshIOMarkPoints();
    // The floor (1..4) a work-point name gives.
    int FloorOfName(const std::string& strName) const;

    // Simulation
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // Only the platform's load counts: the floor points in the work list are no loads.
    bool HoldsAnything() override { return m_pHeldObject1 != nullptr; }
    // Placing a new lifter: floor heights from the document, floor field, IO points.
    void GetCreatedNames(std::vector<std::string>& names) override;
    void OnPlaced();
    void AfterLoad() override;

    // Drawing: reads state only
    void Draw(CQoremuView* pView) const override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    int GetCurrentFloor() const { return m_nCurrentFloor; }
    int GetTargetFloor() const { return m_nTargetFloor; }
    int GetLifterState() const { return m_nLifterState; }
    int IsLocked() const { return m_bLocked; }
    int GetFloorCount() const { return m_nFloorCount; }
    float GetPlatformPosition() const { return m_fPlatformPosition; }
    float GetStoredFloorHeight(int i) const { return m_afFloorHeight[static_cast<std::size_t>(i)]; }
    void SetStoredFloorHeight(int i, float f) { m_afFloorHeight[static_cast<std::size_t>(i)] = f; }
    int GetIOMark(int i) const { return m_anIOMark[static_cast<std::size_t>(i)]; }
    int GetIOMark2(int i) const { return m_anIOMark2[static_cast<std::size_t>(i)]; }
    const float* GetIOMarkPoint(int i) const
    {
        return m_afIOMarkPoint[static_cast<std::size_t>(i)];
    }
    const float* GetIOMarkPoint2(int i) const
    {
        return m_afIOMarkPoint2[static_cast<std::size_t>(i)];
    }
    float GetVerticalSpeed() { return m_fVerticalSpeed; }
    void SetVerticalSpeed(float f) { m_fVerticalSpeed = f; }
    float GetPlatformWidth() { return m_fPlatformWidth; }
    void SetPlatformWidth(float f) { m_fPlatformWidth = f; }
    float GetPlatformHeight() { return m_fPlatformHeight; }
    void SetPlatformHeight(float f) { m_fPlatformHeight = f; }
    float GetPlatformLength() { return m_fPlatformLength; }
    void SetPlatformLength(float f) { m_fPlatformLength = f; }
    float GetLifterColumnDiameter() { return m_fLifterColumnDiameter; }
    void SetLifterColumnDiameter(float f) { m_fLifterColumnDiameter = f; }
    float GetLifterHeight() { return m_fLifterHeight; }
    void SetLifterHeight(float f) { m_fLifterHeight = f; }
    int GetColumnVisible() { return m_bColumnVisible; }
    void SetColumnVisible(int b) { m_bColumnVisible = b ? 1 : 0; }
    int IsIOMarkVisible() override { return m_bIOMarkVisible; }
    void SetIOMarkVisible(int b) override { m_bIOMarkVisible = b ? 1 : 0; }
    static std::string FormatProfileValue(float f);
    void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    void ReadProfileDefaults(const std::string& strSection, const std::string& strFile);

private:
    void SetDefaults();
    void RemoveIOPoints();

    int m_nLifterVersion = 6;
    int m_nCurrentFloor = 1;
    int m_nTargetFloor = 1;
    float m_fPlatformPosition = 0.0f;
    float m_fVerticalSpeed = 0.7f;
    int m_nFloorCount = MAX_FLOORS;
    std::array<float, MAX_FLOORS> m_afFloorHeight{};
    std::array<int, MAX_FLOORS> m_anFloorRequestConnect{1, 2, 3, 4};
    float m_fPlatformWidth = 1.1f;
    float m_fPlatformHeight = 0.05f;
    float m_fPlatformLength = 1.2f;
    float m_fLifterColumnDiameter = 0.15f;
    float m_fLifterHeight = 5.0f;
    int m_nLifterState = STATE_IDLE;
    int m_bLocked = 0;
    std::array<int, MAX_FLOORS> m_anIOMark{};
    std::array<int, MAX_FLOORS> m_anIOMark2{};
    float m_afIOMarkPoint[MAX_FLOORS][3] = {};  // world x, height, y of the first mark
    float m_afIOMarkPoint2[MAX_FLOORS][3] = {}; // of the second mark
    int m_bColumnVisible = 1;
    int m_bIOMarkVisible = 1;
    // The platform load is m_pHeldObject1; the IO points are m_WorkList, in creation order.
};

// A floor of a lifter: a child whose height is the floor's height for the lifter and whose Floor
// field is the floor's index; it draws the floor's two IO marks.
class CGLLifterIOPoint : public CGLElement
{
    DECLARE_SERIAL(CGLLifterIOPoint)
public:
    CGLLifterIOPoint();
    ~CGLLifterIOPoint() override;
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void Draw(CQoremuView* pView) const override;

private:
    int m_nPointVersion = 1;
};
