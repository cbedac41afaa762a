#pragma once

#include "document/DocumentSettings.h"

#include <memory>
#include <string>
#include <vector>

class CDXFDataEntry;
class CDXFFileEntry;

// The drawings shown under the floors of one document: one drawing per floor, read from the file
// the floor's settings name. The views that show the document share one and install it as the
// document's floor-drawing loader; the drawings are what the views draw, never model data.
class CDXFFloorDrawings : public CFloorDrawingLoader
{
public:
    // Floors beyond this many have no drawing (a damaged model cannot make it grow without end).
    static constexpr int MAX_FLOORS = 1024;

    CDXFFloorDrawings();
    ~CDXFFloorDrawings() override;

    // Reads the drawing's file for the floor, placed by the settings' two lengths (x and z, m)
    // and scaled by their scale; the drawing counts as loaded when it was read.
    void LoadFloorDrawing(int nFloor, SFloorDrawing& drawing) override;
    void ClearFloorDrawing(int nFloor, SFloorDrawing& drawing) override;
    // The file's pairs are not needed once the drawing is built.
    void ReleaseFloorDrawingFile(int nFloor) override;
    // A drawing read before takes the settings' two lengths and scale without being read again.
    void PlaceFloorDrawing(int nFloor, const SFloorDrawing& drawing) override;

    // A floor shown with its underlay on whose drawing was never read here (a model opened
    // with the underlay on): reads it once per file name, failed or not.
    void LoadIfNotTried(int nFloor, const SFloorDrawing& drawing);
    // The floor's drawing when it holds one, else null.
    CDXFDataEntry* GetDrawing(int nFloor) const;
    // Whether the floor's drawing changed since it was last compiled; clears the mark.
    bool TakeChanged(int nFloor);

private:
    struct SFloor;
    SFloor* Floor(int nFloor);
    std::vector<std::unique_ptr<SFloor>> m_aFloors;
};
