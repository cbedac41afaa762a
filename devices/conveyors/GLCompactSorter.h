#pragma once

#include "elements/GLElement.h"

#include <string>

class CGLTray;

// One straight section of a compact tray sorter. Sections join through their next and previous
// links into an open chain or a closed loop; the trays (and loads handed to a section directly)
// ride on the section's item list, the head furthest along, and pass from section to section.
// The sorter's output sections are registered with the section that carries them, in ascending
// PositionX. A tray or load reaching the end of an open chain stops the chain upstream until a
// next element is linked.
class CGLCompactSorter : public CGLElement
{
    DECLARE_SERIAL(CGLCompactSorter)
public:
    CGLCompactSorter();
    ~CGLCompactSorter() override;

    // Simulation: the step moves every item of the section once per sub-step
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    int AddBox(CGLElement* pItem) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    void SetNextDevice(CGLElement* pNext) override;
    void SetSpeed(float fSpeed) override; // negative speeds are ignored
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    int AttachOutputSection(CGLElement* pSection) override; // registers a sorter outlet
    void DeleteHeldObjects() override;

    void Draw(CQoremuView* pView) override;

    // Archive and properties
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;

    // The outlet where a tray puts its load off in this sub-step, or null.
    CGLElement* FindOutletForTray(float fDt, CGLTray* pTray, CGLElement* pLoad);
    // Puts a tray on the chain at position fPos from this section's start.
    int PlaceTray(CGLTray* pTray, float fPos);
    // The walks of the stop flag: upstream while the neighbour is a section and not the origin.
    void SetStopUpstream(CGLCompactSorter* pOrigin, int bStop);
    void ClearStopUpstream(CGLCompactSorter* pOrigin);
    int ReleaseUpstream(CGLCompactSorter* pOrigin);
    int ReleaseDownstream(CGLCompactSorter* pOrigin);
    int ReleaseChain(CGLCompactSorter* pOrigin);

    int IsStopped() const { return m_bStopped; }
    int GetAttachSide();
    int SetAttachSide(int nSide);
    float GetPuttingSpeed() const { return static_cast<float>(m_dPuttingSpeed); }
    float SetPuttingSpeed(float fSpeed);
    float GetConveyerSpeed() override { return m_fSpeed; }
    void SetConveyerSpeed(float f) override { m_fSpeed = f; }

private:
    static CGLCompactSorter* AsSorter(CGLElement* p);
    // Offers the item to the next element with the given position past this section's end;
    // true when taken.
    bool HandOn(CGLElement* pItem, float fOvershoot);
    void SortOutlets();
    // Releases the sections from this one towards the next (or previous) ones: 1 when the walk
    // comes back to the origin (a closed chain), else 0.
    int ReleaseWalk(CGLCompactSorter* pOrigin, bool bDownstream);

    static int s_nInstances; // live sections: the bound of every walk along a chain

    int m_nSorterVersion = 1;
    CElementList m_InletList;  // sorter input sections, kept and archived
    CElementList m_OutletList; // sorter output sections, ascending PositionX
    int m_bBraceLine = 0;
    int m_nAttachSide = 1; // 0 beside the track (-Z), 1 on top, 2 beside the track (+Z)
    double m_dReserved = 0.0;
    double m_dPuttingSpeed = 0.58; // m/s
    int m_bStopped = 0;
};
