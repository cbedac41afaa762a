#pragma once

#include "elements/PrimitiveSolids.h"
#include "geometry/LocalMatrixCalculator.h"

#include <string>
#include <vector>

// An obstacle entered into a list by a barrier block: its corners in the model plane, the
// block's and its holder's names, the holder's obstacle text and the block's state.
struct CTobrelObstacleRecord
{
    float m_afX[4] = {}, m_afY[4] = {};
    std::string m_strName, m_strParentName, m_strParentText;
    int m_nMode = 0, m_bActive = 0, m_nValue = 0;
    bool m_bOneWay = false;
};

// A flat block on a floor that walking workers and vehicles go around, or pass one way only.
// It stands alone or inside a rack-like device, whose turn it follows; its footprint enters the
// obstacle map of its floor whenever the document rebuilds the maps.
class CTobrelDummy : public CGLCube
{
    DECLARE_SERIAL(CTobrelDummy)
public:
    CTobrelDummy() { CTobrelDummy::InitializeElement(); }

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    // In the document's obstacle list, so that every rebuild of the maps asks for its footprint.
    int GetObstacleCount() override { return 1; }
    void AddObstacles() override;
    void MoveBy(float dx, float dz, float dy) override;
    void HighlightNeighbours(int bOn) override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    void ExchangeProfileDefaults(int bWrite) override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override; // the block's position

    // The block's own interface for rack-like holders; no device of this system calls these
    // three in a run yet (a holder that keeps obstacle records or cycles its blocks would).
    virtual void AddObstacleRecord(std::vector<CTobrelObstacleRecord>& list);
    // Inside a rack-like device the mode runs 0, 1, 2, 3; alone the one-way flag toggles.
    virtual void CycleMode();
    virtual void SetActive(int bActive, int nValue)
    {
        m_bActive = bActive;
        m_nValue = nValue;
    }
    virtual int GetOnewayWork() { return m_nOnewayWork; }
    virtual void SetOnewayWork(int n) { m_nOnewayWork = n; }

    int GetMode() const { return m_nMode; }
    void SetMode(int n) { m_nMode = n & 3; }
    int GetOneWay() const { return m_bOneWay; }
    void SetOneWay(int b) { m_bOneWay = b != 0 ? 1 : 0; }
    int GetActive() const { return m_bActive; }
    int GetActiveValue() const { return m_nValue; }
    // Whether the block is entered one way: mode 1 or the one-way flag.
    bool IsOneWay() const { return m_nMode == 1 || m_bOneWay != 0; }
    // The four corners (0, 0), (Length, 0), (Length, Width), (0, Width) in the model plane,
    // through the element's frame and its holders' frames.
    void GetCorners(float afX[4], float afY[4]);

protected:
    void DrawBody() const override;

private:
    bool HasRackParent();

    // Stored only: the corners come from the element's frame, current in a run without drawing.
    CLocalMatrixCalculator m_Frame;
    int m_bActive = 0;
    int m_nValue = 0;
    int m_nMode = 0;
    int m_bOneWay = 0;
    int m_nOnewayWork = 0;
    int m_nVersion = 4;
};
