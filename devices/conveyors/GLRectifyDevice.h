#pragma once

#include "document/DocumentClients.h"
#include "elements/GLElement.h"

// A line on the floor that straightens the walk of workers: a walking step that crosses it is
// turned into the line's direction (one-way) or, against it, into the opposite one (two-way).
// It carries nothing and takes no steps. Its line runs from its position along its heading for
// Length; the line's world points follow the element whenever it moves. The document keeps every
// guide in its rectify list and turns the walking steps that cross one.
class CGLRectifyDevice : public CGLElement, public CRectifyDeviceClient
{
    DECLARE_SERIAL(CGLRectifyDevice)
public:
    CGLRectifyDevice();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int ResetForRun() override { return 1; }
    bool TakesSteps() override { return false; } // a line on the floor: nothing to step
    float GetDimensionOffset(int nKind, int bUpper) override;
    void Draw(CQoremuView* pView) const override;

    // Whether the walking step from (x1, y1) to (x2, y2) on the floor crosses the line.
    bool CrossesZone(double x1, double y1, double x2, double y2) const;
    // The document's passage test: the leg from (x, y) to its look-ahead point (x2, y2).
    bool PassesThrough(double x, double y, double x2, double y2, double, double) override
    {
        return CrossesZone(x, y, x2, y2);
    }
    int GetDirectionMode() override { return m_nDirectionMode; }
    void SetDirectionMode(int n) { m_nDirectionMode = n; }

private:
    int m_nDirectionMode = 0; // 0 one-way, 1 two-way
    int m_nClassVersion = 1;
};
