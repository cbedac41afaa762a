#pragma once

#include "elements/GLElement.h"

// A flat marker on a rack where loads and walkers enter or leave it. Its direction mode says
// which way it points: 0 both ways, 1 the front arrow only, 2 the back arrow only. What it knows
// of the world it asks its parent rack: world points, the access limit and the in/out answer.
class CGLStockIOpoint : public CGLElement
{
    DECLARE_SERIAL(CGLStockIOpoint)
public:
    CGLStockIOpoint();
    CGLStockIOpoint(float x, float fHeight, float y, const std::string& strName, int nNumber,
                    CElementDocServices* pDocument);
    ~CGLStockIOpoint() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    // With a parent the horizontal step is turned by the parent's and its parent's turn.
    void MoveBy(float dx, float dz, float dy) override;
    void HighlightNeighbours(int bOn) override;

    // The position in the world (the parent rack's conversion; the position itself without).
    void GetCentre(float* pX, float* pY, float* pZ);
    // Half the Width to the front and to the back across the marker, in the world.
    void GetFrontEnd(float* pX, float* pY, float* pZ);
    void GetBackEnd(float* pX, float* pY, float* pZ);
    // The parent rack's answer: an aisle entry of a fork-limited rack is exclusive.
    int IsExclusiveAccessPoint() override;
    int GetInOutAnswer();

    virtual int GetReservedValue() { return m_nReservedValue; }
    virtual void SetReservedValue(int n) { m_nReservedValue = n; }
    virtual int GetDirectionMode() { return m_nDirectionMode; }
    virtual void SetDirectionMode(int n) { m_nDirectionMode = n; }
    // 0 -> 1 -> 2 -> 0.
    void CycleDirectionMode() { m_nDirectionMode = (m_nDirectionMode + 1) % 3; }
    // Entry points have mode 0 or 1, exit points mode 0 or 2.
    bool IsEntryPoint() const { return m_nDirectionMode == 0 || m_nDirectionMode == 1; }
    bool IsExitPoint() const { return m_nDirectionMode == 0 || m_nDirectionMode == 2; }

    static constexpr int CLASS_VERSION = 2;

private:
    void EndPoint(float fSign, float* pX, float* pY, float* pZ);
    void ToWorld(float x, float fHeight, float y, float* pX, float* pY, float* pZ);

    int m_nClassVersion = CLASS_VERSION;
    int m_nReservedValue = 0;
    int m_nDirectionMode = 0;
};
