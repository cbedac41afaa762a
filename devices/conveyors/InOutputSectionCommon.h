#pragma once

#include "elements/GLElement.h"
#include "geometry/LocalMatrixCalculator.h"

#include <string>

// The common part of the short transfer stations at the ends of lines and storage devices: a
// deck that holds one load (two in double mode), with one of three mechanisms: a plain deck, a
// lift that raises or lowers the load, or a bar (a carriage that travels out along a rail of
// its own length). It holds the mechanism's parameters and position, the job-request group and
// answers the docking points, children and drawing; the input and output sections move the
// loads. The first holder is the section's load place, the second the waiting place of double
// mode.
class CInOutputSectionCommon : public CGLElement
{
    DECLARE_SERIAL(CInOutputSectionCommon)
public:
    enum : int
    {
        ACTION_PLAIN = 0,
        ACTION_LIFT = 1,
        ACTION_BAR = 2,
    };

    CInOutputSectionCommon();
    ~CInOutputSectionCommon() override;

    // Archive: the element part, then (unless a subclass archives these fields itself) the
    // mechanism's fields.
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;

    const std::string& GetJobRequestGroup() override { return m_strJobRequestGroup; }
    // Docking points at the deck top (only the entry and the exit point exist); the turn is
    // about the vertical axis. A bar section docks at the ends of its rail.
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    // The world points the editor and the walking figures read, worked out when asked: the exit
    // end (GetPosition, GetBoxMax) and the entry end (GetEndPosition, GetBoxMin) of the deck top,
    // as the docking points; index 0 only.
    int GetPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    int GetEndPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    // The world x, height and z of the exit end (any index), as GetPosition gives it.
    float GetWorldPositionX(int nIndex = 0) override;
    float GetWorldPositionZ(int nIndex = 0) override;
    float GetWorldPositionY(int nIndex = 0) override;
    // A child stands on the deck; on a section of Form 5 it rides 0.3 above it with a lift.
    void OnChildAdded(CGLElement* pChild) override;
    void DeleteHeldObjects() override;
    void Draw(CQoremuView* pView) const override;
    // The load riding from the deck to a car is placed in the world: the track draws it through
    // this once its own frame is left.
    void DrawLoadInTransfer(CQoremuView* pView) const;
    // A route passes a section as one standing node half its length from each end; a route
    // that starts or ends on it runs the rest of its length from there.
    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int nTag, CPathFinderNode*& pNode) override;
    bool CanRouteThrough(CPathFinderNodeList& list) override;
    // Sections are joined by their parents, never by links of their own.
    bool GetConnectionCounts(int* pInlets, int* pOutlets) override;
    // 2 with both places taken, 1 with the first place taken, else 0.
    int GetWorkCount() const override;

    int GetAction() const { return m_nAction; }
    void SetAction(int n) { m_nAction = n; }
    float GetAnimationSpeed1() const { return m_fAnimationSpeed1; }
    void SetAnimationSpeed1(float f) { m_fAnimationSpeed1 = f; }
    float GetAnimationSpeed2() const { return m_fAnimationSpeed2; }
    void SetAnimationSpeed2(float f) { m_fAnimationSpeed2 = f; }
    float GetBarDiameter() const { return m_fBarDiameter; }
    void SetBarDiameter(float f) { m_fBarDiameter = f; }
    float GetBarLength() const { return m_fBarLength; }
    void SetBarLength(float f) { m_fBarLength = f; }
    float GetLiftUpMax() const { return m_fLiftUpMax; }
    void SetLiftUpMax(float f) { m_fLiftUpMax = f; }
    float GetLiftPosition() const { return m_fLiftPosition; }
    // The Height field itself, whatever GetHeight answers for the mechanism.
    float GetOwnHeight() const { return m_fHeight; }
    void SetOwnHeight(float f) { SetHeight(f); }
    std::string GetJobRequestGroupText() const { return m_strJobRequestGroup; }
    void SetJobRequestGroupText(const std::string& str) { m_strJobRequestGroup = str; }
    int GetDeckForm() const { return m_nDeckForm; }
    void SetDeckForm(int n) { m_nDeckForm = n; }
    float GetElapsedTime() const { return m_fElapsedTime; }

protected:
    // Where a mechanism's end points lie along the deck: false for an unknown mechanism.
    bool GetEndPoints(float& fEntryX, float& fEntryTurn, float& fExitX, float& fExitTurn) const;
    // Where the entry and exit ends lie along the deck: false for an unknown mechanism.
    virtual bool GetEndPointsAlong(float& fEntryX, float& fExitX) const;
    // The world point of a point in the section's own frame.
    void PutWorldPoint(float x, float h, float z, float* pX, float* pZ, float* pY);
    // One component (0 x, 1 height, 2 z) of the exit end in the world; an unknown mechanism
    // has no end, and answers the element's own world position.
    float ExitEndComponent(int nComponent);
    // Where the section stands along its parent's car track, or its own PositionX when the
    // parent is no car track.
    float PositionOnParentTrack() const;
    // The mechanism's fields in the order of this class's own record (version 1 to 5).
    void SerializeMechanism(CArchive& ar, int nVer);
    // The drawing of the bar form below the loads and the body flags of the common drawing.
    void DrawBarForm(CQoremuView* pView, int bDrawLoads, int bDrawBody) const;
    void DrawArrows(float fLift) const;
    // The standard list both sections show: the standard set less the dimensions and what a
    // section does not use, then their own dimensions, the deck form and the arrow.
    void BuildSectionStandardProperties(CPropertyList& list);
    // The type-default keys both sections share, from "Length" to "Arrow".
    void WriteSectionProfile(const std::string& strSection, const std::string& strFile);
    void ReadSectionProfile(const std::string& strSection, const std::string& strFile);
    // Takes the held loads of both places out of the document, once each.
    void RemoveHeldLoads();

    int m_nDeckForm = 0;             // 0 flat plate, 1 no deck, 2 six rollers
    float m_fBarDiameter = 0.1f;     // m
    float m_fBarLength = 4.0f;       // m
    float m_fLiftPosition = 0.0f;    // m: lift height or carriage travel
    float m_fLiftUpMax = 0.5f;       // m
    float m_fLiftDownMin = 0.02f;    // m
    float m_fAnimationSpeed1 = 0.2f; // m/s, out or up
    float m_fAnimationSpeed2 = 0.2f; // m/s, back or down
    int m_nAction = ACTION_PLAIN;
    int m_bArrow1 = 1;
    int m_bArrow2 = 0;
    float m_fLoadRotation = 0.0f; // degrees
    int m_bOwnArchive = 0;        // set by subclasses that archive these fields themselves
    std::string m_strJobRequestGroup;
    // Carried in the record only: the section's world points are worked out when asked, from
    // the section as it stands, so drawing (which changes nothing) need not refresh it.
    CLocalMatrixCalculator m_MatrixCalculator;
    int m_nVersion = 5;
    float m_fElapsedTime = 0.0f; // s, time the held load has waited
};
