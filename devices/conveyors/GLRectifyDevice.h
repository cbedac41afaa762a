#pragma once

#include "elements/GLElement.h"

// A line on the floor that straightens the walk of workers: a walking step that crosses it is
// turned into the line's direction (one-way) or, against it, into the opposite one (two-way).
// It carries nothing and takes no steps. Its line runs from its position along its heading for
// Length; the line's world points follow the element whenever it moves.
class CGLRectifyDevice : public CGLElement
{
    DECLARE_SERIAL(CGLRectifyDevice)
public:
    CGLRectifyDevice();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int ResetForRun() override { return 1; }
    float GetDimensionOffset(int nKind, int bUpper) override;
    void Draw(CQoremuView* pView) override;

    // Whether the walking step from (x1, y1) to (x2, y2) on the floor crosses the line.
    bool CrossesZone(double x1, double y1, double x2, double y2) const;
    int GetDirectionMode() const { return m_nDirectionMode; }
    void SetDirectionMode(int n) { m_nDirectionMode = n; }

private:
    int m_nDirectionMode = 0; // 0 one-way, 1 two-way
    int m_nClassVersion = 1;
};
