#pragma once

#include "devices/storage/GLRack.h"
#include "elements/EditLocation.h"

#include <vector>

class CAccelMotion;
class clsStatus;

// A rack whose cells ride in bins around a closed stadium-shaped track: two straights joined by
// two semicircles. Strata of bins are stacked one above the other and each turns on its own. A
// cell is filled only while its bin stands at its stratum's in point and emptied only at the
// out point; both points are arrows on the track. Bin positions are track coordinates kept in
// the rack's span array, stratum after stratum, so a saved model keeps its rotation.
class CGLCarrousel : public CGLRack, public CEditArrowOwner
{
    DECLARE_SERIAL(CGLCarrousel)
public:
    static constexpr int CLASS_VERSION = 3;
    // Hand-shake states of a stratum.
    enum : int
    {
        STRATUM_IDLE = 0,
        STRATUM_TO_IN_UP = 1,
        STRATUM_TO_IN_DOWN = 2,
        STRATUM_AT_IN = 3,
        STRATUM_TO_OUT_UP = 4,
        STRATUM_TO_OUT_DOWN = 5,
        STRATUM_AT_OUT = 6,
    };

    CGLCarrousel();
    CGLCarrousel(float x, float fHeight, float y, const std::string& strName, int nNumber,
                 CElementDocServices* pDocument, CGLElement* pStock);
    ~CGLCarrousel() override;
    CGLCarrousel(const CGLCarrousel&) = delete;
    CGLCarrousel& operator=(const CGLCarrousel&) = delete;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override; // section "Carrousel"
    void DeleteHeldObjects() override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // After the parameters were edited: counts raised to 1, cells, track and bins laid anew.
    void Revalidate();
    // The document's refresh after an edit (the setters only store).
    void OnParametersChanged() override { Revalidate(); }
    bool GetCellPosition(int nRow, int nBay, int nLevel, float* pX, float* pZ,
                         float* pY) const override;
    // Moving an arrow snaps it onto the track.
    bool HasLoadArrangement() override { return true; }
    void ArrangeLoads() override;

    // ---- Arrow owner ----
    // Its arrows only mark the in and out points on the track: they take no load and offer no
    // room.
    int GetArrowOwnerKind() const override { return ARROW_OWNER_CARROUSEL; }
    int AcceptArrowLoad(CGLElement*, CGLElement*) override { return 0; }
    float GetArrowRoom(CGLElement*, CGLElement*, CGLElement*) override { return 0.0f; }
    // Read only, as above: the carrousel takes no load by an arrow.
    float PeekArrowRoom(const CGLElement*, const CGLElement*) const override { return 0.0f; }

    // ---- Gated rack operations ----
    int IsCellReadyToStore(int nBay, int nLevel) override;
    int IsCellReadyToRetrieve(int nBay, int nLevel) override;
    int AddBoxToCell(CGLElement* pLoad, int nBay, int nLevel, int* pMerged) override;
    int AddBoxToCellAuto(CGLElement* pLoad, int nBay, int nLevel, int nKind) override;
    CGLElement* TakeLoadFromCell(int nBay, int nLevel) override;
    CGLElement* PickQuantityFromCell(int nBay, int nLevel, const std::string& strProduct,
                                     const std::string& strKind, int nNeed, int* pTaken,
                                     int bForce) override;
    CGLElement* PickProductFromCell(int nBay, int nLevel, const std::string& strProduct,
                                    const std::string& strPack, int nQuantity,
                                    int* pTaken) override;
    // A carrousel has no in/out points or groups of its own: these answer "nothing found".
    int CollectChildren(CElementList&) override { return 0; }
    int IsGroupName(const std::string&) override { return 0; }
    bool HasInOutPoint() const override { return false; }
    bool HasChildOfMode01() const override { return false; }
    bool CollectInOutPoints(CElementList&) override { return false; }
    bool CollectChildrenOfMode01(CElementList&) override { return false; }

    // ---- Points for cranes and workers ----
    void GetCellWorldPosition2(int nRow, int nBay, int nLevel, float* pX, float* pY, float* pZ,
                               int bOut) override;
    void GetCellEntryPoint(int nRow, int nBay, float* pX, float* pY) override;
    // Every cell is served at the in point: a walker's aisle point is its entry point wherever
    // the walker stands.
    void GetAislePoint(float, float, int nRow, int nBay, float* pX, float* pZ) override
    {
        GetCellEntryPoint(nRow, nBay, pX, pZ);
    }
    void AddCellRoutePoint(float, float, int, int, CPoint2DList&) override {}
    // Each answers false, leaving the outputs, when the stratum has no such arrow.
    bool GetInPointOfLevel(int nLevel, float* pX, float* pY, float* pZ);
    bool GetOutPointOfLevel(int nLevel, float* pX, float* pY, float* pZ);
    bool GetInArrowPoint(int nLevel, float* pX, float* pY, float* pZ);
    bool GetOutArrowPoint(int nLevel, float* pX, float* pY, float* pZ);
    // World x and z of stratum 1's out arrow, where loads are taken out.
    void GetCellInputPoint(int nRow, int nBay, float* pX, float* pY) override;

    // ---- Structure ----
    int UpdateBayCount();
    int UpdateLevelCount();
    int GetBinOfBay(int nLocalBay) const { return (nLocalBay - 1) / m_nSpanCellCount + 1; }
    int GetStratumOfLevel(int nLevel) const { return (nLevel - 1) / m_nStratumLevelCount + 1; }
    int GetFirstBayNumber() const { return m_nStartBayNumber; }
    int GetLastBayNumber() const { return m_nStartBayNumber + m_nBayCount - 1; }
    void LayoutTrack();
    void CreateStrata();
    void ResizeStrata();
    void SelectTrackForm();
    float GetBinPitch() const;
    float GetStratumPitch() const;
    // Where cell j (0-based) of a bin stands along the bin, from the bin's middle.
    float GetCellAlongBin(int j) const;
    // Place and outward turn of a track coordinate in the element's frame (x across, z along).
    void GetTrackPoint(float u, float* pX, float* pZ, float* pNormalX, float* pNormalZ) const;
    // Track coordinate and heading (radians) of a point of the element's frame.
    void ProjectOntoTrack(float x, float z, float* pU, float* pHeading) const;

    // ---- Rotation ----
    int StartRotationToInPoint(int nBin, int nStratum);
    int StartRotationToOutPoint(int nBin, int nStratum);
    void RotateStratum(float fDistance, int nStratum);
    int PassesPoint(float fPoint, float fMove, int nBin, int nStratum) const;
    void StepRotation(float fDt);
    // Strata that have their state record, motion and arrows (those beyond wait for a reset).
    int GetServedStratumCount() const { return static_cast<int>(m_StratumStates.size()); }
    const clsStatus* GetStratumState(int nStratum) const;
    const CAccelMotion* GetStratumMotion(int nStratum) const
    {
        return nStratum >= 1 && static_cast<std::size_t>(nStratum) <= m_Motions.size()
                   ? m_Motions[static_cast<std::size_t>(nStratum) - 1]
                   : nullptr;
    }
    float GetBinPosition(int nBin, int nStratum) const;
    // Track coordinates of a stratum's in and out point, where its arrow stands now; -1 when
    // it has no such arrow.
    float GetInPoint(int nStratum) const;
    float GetOutPoint(int nStratum) const;
    CGLEditLocationArrow* GetInArrow(int nStratum) const;
    CGLEditLocationArrow* GetOutArrow(int nStratum) const;

    // ---- Settings ----
    int GetArrow() const { return m_bArrow; }
    void SetArrow(int b) { m_bArrow = b; }
    float GetSpanPartition() const { return m_fSpanPartition; }
    void SetSpanPartition(float f) { m_fSpanPartition = f; }
    float GetStratumPartition() const { return m_fStratumPartition; }
    void SetStratumPartition(float f) { m_fStratumPartition = f; }
    int GetStratumCount() const { return m_nStratumCount; }
    void SetStratumCount(int n) { m_nStratumCount = n; }
    int GetStratumLevelCount() const { return m_nStratumLevelCount; }
    void SetStratumLevelCount(int n) { m_nStratumLevelCount = n; }
    int GetAutoArrow() const { return m_bAutoArrow; }
    void SetAutoArrow(int b) { m_bAutoArrow = b; }
    float GetHAcceleration() const { return m_fHAcceleration; }
    void SetHAcceleration(float f) { m_fHAcceleration = f; }
    int GetRotationMode() const { return m_nRotationMode; }
    void SetRotationMode(int n) { m_nRotationMode = n; }
    int GetAccelMotion() const { return m_bAccelMotion; }
    void SetAccelMotion(int b) { m_bAccelMotion = b; }
    float GetCreepDistance() const { return m_fCreepDistance; }
    float GetCreepTime() const { return m_fCreepTime; }
    float GetFirstStraightEnd() const { return m_fFirstStraightEnd; }
    float GetFarCurveEnd() const { return m_fFarCurveEnd; }
    float GetSecondStraightEnd() const { return m_fSecondStraightEnd; }
    float GetLoopLength() const { return m_fLoopLength; }
    float GetTrackRadius() const { return m_fWidth / 2.0f - m_fCellWidth; }
    // Width of the whole track (the element's Width).
    float GetTrackWidth() const { return m_fWidth; }
    void SetTrackWidth(float f) { m_fWidth = f; }

private:
    void SetCarrouselDefaults();
    void ClearStrataObjects();
    void AddStratumObjects(int nStratum);
    void RemoveStratumObjects(std::size_t nIndex);
    void RelayBins(int nStrata);
    void KeepBinPitchPositive();
    // Turns an arrow to the track's heading where it stands (AutoArrow).
    void PlaceArrow(CGLElement* pArrow);
    void UpdatePoints();
    float GetTrackPositionOf(const CGLEditLocationArrow* pArrow) const;
    int StartRotation(int nBin, int nStratum, float fPoint, int nUp, int nDown, int nThere);
    // Cell address to bin, cell in bin, stratum and level in stratum; false outside the rack.
    bool Address(int nBay, int nLevel, int* pBin, int* pStratum) const;
    // The gate of a cell operation: true when the requested bin stands at the point.
    bool Gate(int nBay, int nLevel, bool bStore);
    void EndHandshake(int nLevel);
    bool GetArrowTip(const CGLEditLocationArrow* pArrow, int nLevel, float* pX, float* pY,
                     float* pZ) const;
    bool GetArrowPosition(const CGLEditLocationArrow* pArrow, float* pX, float* pY,
                          float* pZ) const;
    // The loads (and arrows) when the pass draws the contents, the plinth, bins and rails when
    // it draws the body.
    void DrawTrack(CQoremuView* pView, int bContents, int bBody) const;
    void DrawArrows(CQoremuView* pView, bool bLoads) const;
    void DrawBinFrame(float u) const;

    float m_fFirstStraightEnd = 0.0f;
    float m_fFarCurveEnd = 0.0f;
    float m_fSecondStraightEnd = 0.0f;
    float m_fLoopLength = 0.0f;
    std::vector<clsStatus*> m_StratumStates;
    std::vector<CGLEditLocationArrow*> m_InArrows;
    std::vector<CGLEditLocationArrow*> m_OutArrows;
    std::vector<CAccelMotion*> m_Motions;
    int m_nStratumCount = 1;
    int m_nStratumLevelCount = 4;
    float m_fSpanPartition = 0.05f;
    float m_fStratumPartition = 0.1f;
    int m_nRotationMode = 0;
    int m_bArrow = 0;
    int m_bAutoArrow = 1;
    int m_bAccelMotion = 1;
    float m_fHAcceleration = 0.4f;
    float m_fCreepDistance = 0.05f;
    float m_fCreepTime = 1.0f;
    int m_nCarrouselVersion = CLASS_VERSION;
};

void RegisterCarrouselClasses(CRuntimeRegistry& reg);
// The add-carrousel command on a stock: a new carrousel at the stock's extent point, offered to
// the stock and listed in the document; null when the stock refuses it.
CGLCarrousel* AddCarrouselToStock(CGLStock* pStock);
