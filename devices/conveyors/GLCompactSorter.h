#pragma once

#include "devices/vehicles/GLCarTrack.h" // base class
#include "geometry/Vect3f.h"

#include <string>

class CGLSorterInputSection;

// Schemas of the sections' records (every variant carries the same): what each added.
enum : unsigned int
{
    SORTER_SCHEMA_V1_ELEMENT_BASE = 1, // the element's part, then the section's (read only)
    SORTER_SCHEMA_V2_CAR_TRACK = 2,    // the car track's part before the section's
    SORTER_SCHEMA = SORTER_SCHEMA_V2_CAR_TRACK,
};
// Answers a port in the element's frame: the point (along, up, across) and its turns.
void PutPort(float* pX, float* pZ, float* pY, float* pTurn, const CVect3f& at, float fYaw,
             float fPitch);
class CGLTray;

// One straight section of a compact tray sorter. Sections join through their next and previous
// links into an open chain or a closed loop; the trays (and loads handed to a section directly)
// ride on the section's item list, the head furthest along, and pass from section to section.
// The sorter's output sections are registered with the section that carries them, in ascending
// PositionX. A tray or load reaching the end of an open chain stops the chain upstream until a
// next element is linked. A section is a car track by class and keeps the car track's fields,
// record part and type defaults, but its own step, acceptance, room and links move no car.
class CGLCompactSorter : public CGLCarTrackBase
{
    DECLARE_SERIAL(CGLCompactSorter)
public:
    CGLCompactSorter();
    // A straight section from the point P1 to P2 (world points: x, height, z) that takes its
    // speeds, size and tray side from pFrom.
    CGLCompactSorter(CGLCompactSorter* pFrom, const CVect3f& P1, const CVect3f& P2,
                     const std::string& strName, int nNumber, CElementDocServices* pDocument);
    ~CGLCompactSorter() override;

    // Simulation: the step moves every item of the section once per sub-step
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int AddBox(CGLElement* pItem) override;
    // Items are trays and loads, never cars: the element's own acceptance, not the track's.
    int AddBoxFromPrevious(CGLElement* pItem) override { return AddBox(pItem); }
    int AddBoxToPrevious(CGLElement* pItem) override { return AddBox(pItem); }
    int AddBoxFrom(CGLElement* pLoad, CGLElement* pSource) override
    {
        return CGLElement::AddBoxFrom(pLoad, pSource);
    }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    void SetNextDevice(CGLElement* pNext) override;
    // ClearNextLinkTo stays the element's: it cuts the next link only when the element given is
    // the next one, so unlinking some other element never cuts the chain.

    // The conveying speed is the car track's speed float; negative speeds are ignored.
    float GetSpeed() override { return m_fSpareFloat; }
    void SetSpeed(float fSpeed) override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int AttachOutputSection(CGLElement* pSection) override; // registers a sorter outlet
    int AttachInputSection(CGLElement* pSection) override;  // registers a sorter inlet
    void DeleteHeldObjects() override;
    // The item list holds trays, not cars: an item put back by an undo counts no car, and an
    // item's world point is the element frame's, as the section draws it.
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // Its input and output sections have places of their own, so that the undo of a delete
    // registers them with the section again.
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    enum : int
    {
        PLACE_INLET = 8,
        PLACE_OUTLET = 9,
    };
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override
    {
        return CGLElement::LocalToWorldFrom(point, pChild);
    }
    // Nor does it place its trays as a car track places what it holds.
    void GetPositionAsDouble(CGLElement* pHeld, double* pX, double* pZ, double* pY) override
    {
        CGLElement::GetPositionAsDouble(pHeld, pX, pZ, pY);
    }
    // Its ends are the section's own ports below, not a car track's output and input points:
    // sections are joined by the sorter's commands, not by the car-track connection tool.
    int GetPosition(int n, float* pX, float* pZ, float* pY) override
    {
        return CGLElement::GetPosition(n, pX, pZ, pY);
    }
    int GetEndPosition(int nKind, float* pX, float* pZ, float* pY) override
    {
        return CGLElement::GetEndPosition(nKind, pX, pZ, pY);
    }
    bool GetConnectionCounts2(int* pInlets, int* pOutlets) override
    {
        return CGLElement::GetConnectionCounts2(pInlets, pOutlets);
    }
    // A copy of a section is not a car track: sections are made by the sorter's commands.
    CGLElement* Create() override { return CGLElement::Create(); }

    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    // Ports: the inlet at the start facing back, the outlet at the end of the track top.
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    // A section has its one outlet and one inlet only: any other kind answers none.
    int GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override
    {
        return nKind == 0 ? GetOutletGeometry(pX, pZ, pY, pTurn) : 0;
    }
    int GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override
    {
        return nKind == 0 ? GetInletGeometry(pX, pZ, pY, pTurn) : 0;
    }
    // Dimension editing: length, width and height, the radius (kind 9) and the angle (kind 10).
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;

    // The variants: 0 straight, 1 vertical, 2 left, 3 right, 4 up and 5 down curve.
    virtual int GetSectionKind() { return 0; }
    virtual float GetRadius() { return 0.0f; }
    virtual void SetRadius(float) {}
    // The slab of the track, its top from the start to the end along the slope.
    virtual void DrawTrackBody(int bSolid) const;
    // The centres of the track top at the section's start and end, in its own frame.
    virtual void GetTrackEnds(CVect3f& start, CVect3f& end);

    // Archive and properties
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;

    // The outlet where a tray puts its load off in this sub-step, or null.
    CGLElement* FindOutletForTray(float fDt, CGLTray* pTray, CGLElement* pLoad);
    // The first empty tray (the one furthest along) that passes the inlet so that the load can
    // be pushed onto it, or null.
    CGLTray* FindTrayForInlet(CGLSorterInputSection* pInlet, CGLElement* pLoad);
    // Puts a tray on the chain at position fPos from this section's start.
    int PlaceTray(CGLTray* pTray, float fPos);
    // The walks of the stop flag: upstream while the neighbour is a section and not the origin.
    void SetStopUpstream(CGLCompactSorter* pOrigin, int bStop);
    void ClearStopUpstream(CGLCompactSorter* pOrigin);
    int ReleaseUpstream(CGLCompactSorter* pOrigin);
    int ReleaseDownstream(CGLCompactSorter* pOrigin);
    int ReleaseChain(CGLCompactSorter* pOrigin);

    // ---- Building the sorter (user commands, never in a step) ----
    // Trays at one pitch from position x of this section on, across the following sections up
    // to pFirst or the chain's end; the sections take pFirst's speeds (and tray side when
    // asked). Answers the number of trays made.
    int CreateTrays(int bCopyAttachSide, CGLCompactSorter* pFirst, double x, double dPitch,
                    double dTrayWidth, double dTrayLength, double dTrayHeight);
    // The tray generation of the sorter's tray dialog: the chain filled evenly at about the
    // nominal pitch; nAttachSide 3 keeps the side. Refuses, with a message, an incomplete
    // input or a chain shorter than the pitch.
    int GenerateTrays(double dNominalPitch, double dTrayWidth, double dTrayLength,
                      double dTrayHeight, int nAttachSide);
    // The same for a tray count worked out by the caller (the dialog counts in its display
    // unit): nTrays trays at an even pitch; none refused with the same message.
    int FillChainWithTrays(int nTrays, double dTrayWidth, double dTrayLength, double dTrayHeight,
                           int nAttachSide);
    // Queues every item of the chain for removal: 1 when the chain is closed.
    int DeleteAllTrays(CGLCompactSorter* pOrigin);
    float GetChainLength();
    // Outlets along a straight section, each a sorter output section with a cage station
    // behind it: from a on, groups of f outlets c apart, b between groups, d deep, tilted by e
    // degrees, on side A (-Z), side B (+Z) or both. 0 when refused.
    int CreateOutlets(int bSideA, int bSideB, double a, double b, double c, double d, double e,
                      int bGrouped, int nCageCount, int f);
    void DeleteOutlets();
    // The n-th outlet in ascending PositionX, or null.
    CGLElement* GetOutlet(std::size_t n) const
    {
        return n < m_OutletList.size() ? m_OutletList[n] : nullptr;
    }
    // A new straight section from A's end to B's start, linked between them; null when refused.
    static CGLCompactSorter* InsertSectionBetween(CGLCompactSorter* pA, CGLCompactSorter* pB);

    int IsStopped() const { return m_bStopped; }
    int GetBraceLine() const { return m_bBraceLine; }
    int SetBraceLine(int b);
    int GetAttachSide();
    int SetAttachSide(int nSide);
    float GetPuttingSpeed() const { return static_cast<float>(m_dPuttingSpeed); }
    float SetPuttingSpeed(float fSpeed);
    // The property grid stores what is typed, unchecked: a negative putting speed sorts nothing
    // and an attach side out of range reads back as 1.
    void StorePuttingSpeed(float fSpeed) { m_dPuttingSpeed = fSpeed; }
    void StoreAttachSide(int nSide) { m_nAttachSide = nSide; }
    // The slope a tray at transport position s is drawn level against: the section's RotationY
    // as it stands now, with the arc's own turn there.
    float GetTrayTilt(float s) const { return m_fRotationY + GetTrayTurn(s); }
    float GetConveyerSpeed() override { return m_fSpareFloat; }
    void SetConveyerSpeed(float f) override { m_fSpareFloat = f; }

protected:
    // Turns the drawing frame of an item at transport position s onto the track. A straight
    // section's track runs along its own frame: nothing to turn (the curves turn).
    virtual void TurnOntoTrack(float /*s*/) const {}
    // The turn a tray at transport position s adds to the section's RotationY: the slope of a
    // climbing or falling arc there, or the upright of a vertical section; a straight section
    // and a level curve add none.
    virtual float GetTrayTurn(float /*s*/) const { return 0.0f; }
    // Turns the element's frame so that the transport axis runs along the track's start.
    virtual void TurnTrackFrame() const {}
    // The track in Color1 and the direction arrow, each when its display switch is on or the
    // view shows every element (bShowAll: its show-hidden-elements option).
    virtual void DrawTrackAndArrow(bool bShowAll) const;
    // Draws the items (trays) of the section, each turned onto the track.
    void DrawItems(CQoremuView* pView) const;
    int DrawnAttachSide() const;
    // The red arrow along the first third of the track, fLift above the frame.
    // The red line arrow at the given height, fShare of the Length long.
    void DrawArrow(float fLift, float fShare = 0.333f) const;
    void DrawSectionChildren(CQoremuView* pView) const;
    // Whether a vehicle place of the car track is filled (the sorter never fills one itself).
    bool HasVehiclePlaceFilled() const
    {
        return m_pInStation != nullptr || m_pOutStation != nullptr;
    }

private:
    static CGLCompactSorter* AsSorter(CGLElement* p);
    // Offers the item to the next element with the given position past this section's end;
    // true when taken.
    bool HandOn(CGLElement* pItem, float fOvershoot);
    void SortSectionLists();
    // Copies the section's turns at the item's position into it when it is a tray, as its
    // drawing tilts it: the step keeps them wherever a tray moves or enters a section.
    void TurnCarrier(CGLElement* pItem);
    // Tells the inlets of the whole chain that the tray is gone.
    void ForgetTrayInInlets(CGLElement* pTray);
    // Inserts the section after the last entry with a smaller PositionX: equal positions keep
    // the new one in front.
    int InsertSorted(CElementList& list, CGLElement* pSection);
    // Releases the sections from this one towards the next (or previous) ones: 1 when the walk
    // comes back to the origin (a closed chain), else 0.
    // With bDeleteItems the items of each section are queued for removal as well.
    int ReleaseWalk(CGLCompactSorter* pOrigin, bool bDownstream, bool bDeleteItems = false);
    // The summed lengths from this section towards pStart; pStart becomes null when the walk
    // ended at an open end instead.
    float GetChainLengthWalk(CGLCompactSorter*& pStart, bool bDownstream);
    void MakeOutlet(double dAlong, double y, double z, bool bSideB, double c, double d, double e,
                    int nCageCount);

    static int s_nInstances; // live sections: the bound of every walk along a chain
    // No rotating cursor over that count is kept: nothing steps through the sections by number.

    int m_nSorterVersion = 1;
    CElementList m_InletList;  // sorter input sections, kept and archived
    CElementList m_OutletList; // sorter output sections, ascending PositionX
    int m_bBraceLine = 0;
    int m_nAttachSide = 1; // 0 beside the track (-Z), 1 on top, 2 beside the track (+Z)
    double m_dReserved = 0.0;
    double m_dPuttingSpeed = 0.58; // m/s
    int m_bStopped = 0;
};
