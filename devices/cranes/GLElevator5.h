#pragma once

#include "devices/cranes/GLTraverser2.h"

// The request-queue transfer car working as a vertical lift: its car runs up and down a shaft
// between two columns and serves IO stations at the building floors on both sides of the shaft.
// Everything but the placing of stations, the reset, the drawing and its trip traces is the
// transfer car's; it always makes vertical trips.
class CGLElevator5 : public CGLTraverser2
{
    DECLARE_SERIAL(CGLElevator5)
public:
    CGLElevator5();
    CGLElevator5(float x, float z, float y, const std::string& strName, int nNumber,
                 CElementDocServices* pDocument);

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    CGLElement* Create() override; // a copy in place stays a lift, not the car it derives from
    int AttachIOSection(CGLElement* pSection) override;
    int ResetForRun() override;
    void Draw(CQoremuView* pView) const override;
    int InitializeDeviceLink() override;
    void TraceStart() override;
    void TraceStop() override;
};
