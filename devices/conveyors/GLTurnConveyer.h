#pragma once

#include "devices/conveyors/GLConveyer.h"

class CVect3f;

// A conveyor whose run turns a right angle: loads enter along an inlet leg of StartLength (T),
// reach the turn point and leave sideways along a side leg of EndLength (E). A carried load's
// PositionX runs from 0 at the inlet through T to T + E at the outlet. In PLC drive mode a
// pusher at the corner shoves each load from the inlet leg onto the side leg. The element's
// origin is the turn point on one side edge of the inlet leg: the inlet leg runs along +x from
// -T to 0 with its centre line at z = W/2; the side leg runs along +z (right-hand and plain) or
// -z (left-hand, shape kind 3) from that centre line.
class CGLTurnConveyer : public CGLConveyer
{
    DECLARE_SERIAL(CGLTurnConveyer)
public:
    CGLTurnConveyer();

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int GetStopperDetectMode() override { return 1; }
    int IsConveyorElement() override { return 0; }
    int ResetForRun() override;
    void ExchangeProfileDefaults(int bWrite) override; // section "RightTurnConveyer"
    void WriteProfile(const std::string& strSection, const std::string& strFile) override;
    void ReadProfile(const std::string& strSection, const std::string& strFile) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override; // menu 439, submenu 3
    // Connection names use the element's common popup: menu 130 here has no popup 153.
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;

    // ---- PLC points and the pusher ----
    std::span<const CConveyerPlcPoint> GetPlcPointTable() const override;
    void AnimateDevice(float fDt) override;
    void UpdateStateFlags() override;
    bool CanDrivenLoadLeave(CGLElement* pLoad, double dStep, CElementList& list) override;
    void LimitLoadPosition(CGLElement* pLoad) override;

    // ---- Points and ports ----
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override;
    void GetPositionAsDouble(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetInletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    void GetOutletPointFor(CGLElement* pLoad, double* pX, double* pZ, double* pY) override;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    // One inlet and one outlet: any other port is refused with the status word 0.
    int GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY, float* pTurn) override;
    void UpdateEndPoints(CQoremuView* pView) override;

    float GetStartLength() { return m_fStartLength; }
    void SetStartLength(float f) { m_fStartLength = f; }
    float GetEndLength() { return m_fEndLength; }
    void SetEndLength(float f) { m_fEndLength = f; }
    bool IsLeftHand() { return GetShapeKind() == 3; }

    // ---- Data ----
    float m_fStartLength = 1.0f;    // T, inlet to turn point
    float m_fEndLength = 0.5f;      // E, turn point to outlet
    float m_fPusherPosition = 0.0f; // 0 home .. 1 fully out; stroke time: m_fPusherStrokeTime
    int m_nTurnVersion = 2;

protected:
    CGLTurnConveyer(float x, float z, float y, const std::string& strName, int nNumber,
                    CElementDocServices* pDocument);
    // The left- and right-hand kinds: their record version and kind number.
    void InitializeHanded(int nKind);
    // The turn record behind the straight conveyor's: version, then (above version 1) the legs,
    // the PLC table and the pusher.
    void SerializeTurnRecord(CArchive& ar);
    // The record of the left- and right-hand turns: the base record (the straight conveyor's for
    // an object stored with schema 1, else the turn conveyor's), then the class version and what
    // older versions hold.
    void SerializeHandedRecord(CArchive& ar, const char* pszClass);
    // The local point of a carried load at transport coordinate s, its branch chosen by X.
    void LoadPoint(CGLElement* pLoad, double s, double* pX, double* pZ, double* pY);
    // A carried load's point onto the L, in the element's frame (the parent not applied).
    void MapOntoTurn(CVect3f& point, CGLElement* pLoad);
    // How far the pusher's face stands from the inlet leg's centre line, toward the side it
    // pushes from: W/2 - 0.03 retracted, down to -W/2 fully out.
    double PusherFaceAcross() const
    {
        return m_fWidth / 2.0 - 0.03 - (m_fWidth - 0.03) * m_fPusherPosition;
    }
    // Draws the L: belt, arrow, pusher plate and frame (kind 2 right, 3 left).
    void DrawTurn(CQoremuView* pView, bool bLeft) const;

private:
    void InitializeTurn();
};

// Left- and right-hand turn conveyors: the turn's direction, its drawing and the record forms
// written before the turn conveyor had a record of its own.
class CGLLeftTurnConveyer : public CGLTurnConveyer
{
    DECLARE_SERIAL(CGLLeftTurnConveyer)
public:
    CGLLeftTurnConveyer();
    CGLLeftTurnConveyer(float x, float z, float y, const std::string& strName, int nNumber,
                        CElementDocServices* pDocument);
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int GetShapeKind() override { return 3; }
    void Draw(CQoremuView* pView) const override { DrawTurn(pView, true); }
    bool ColoursFullLine() const override { return false; } // draws its own body
};

class CGLRightTurnConveyer : public CGLTurnConveyer
{
    DECLARE_SERIAL(CGLRightTurnConveyer)
public:
    CGLRightTurnConveyer();
    CGLRightTurnConveyer(float x, float z, float y, const std::string& strName, int nNumber,
                         CElementDocServices* pDocument);
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int GetShapeKind() override { return 2; }
    void Draw(CQoremuView* pView) const override { DrawTurn(pView, false); }
    bool ColoursFullLine() const override { return false; } // draws its own body
    // The pusher plate, across the inlet leg on the side leg's side (signal-driven mode only).
    void DrawPusher() const override;
    // A carried load's point through GetLoadTurnPoint; anything else as the turn conveyor does.
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override;
    // A carried load's local point mapped onto the L: along the inlet leg up to the turn point,
    // turned onto the side leg past it; through the parent as well where there is one.
    virtual void GetLoadTurnPoint(CVect3f& point, CGLElement* pLoad);
    // Hooks for kinds built on the right turn: after the frame, and one more; both draw nothing
    // here. They take the view, whether the draw is forced and the drawing mode (1 solid).
    virtual void DrawFrameExtras(CQoremuView* /*pView*/, int /*bForced*/, int /*nMode*/) const {}
    virtual void DrawMoreExtras(CQoremuView* /*pView*/, int /*bForced*/, int /*nMode*/) const {}
};
