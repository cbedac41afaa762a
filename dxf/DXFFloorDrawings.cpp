/*
 * Keeps one lazily created record per floor, holding the built drawing, its file pairs, the last
 * name tried and a changed mark. A load reads and builds the drawing, drops the pairs and then
 * sets the placement; a clear empties the record but keeps it. Both raise the mark, which
 * TakeChanged hands out once, and both carry the old display list number over for the next build
 * to delete. GetDrawing offers a drawing only while its data is active.
 */
#include "dxf/DXFFloorDrawings.h"

#include "dxf/DXFDataEntry.h"
#include "dxf/DXFGraphics.h"

#include "platform/Safeguards.h"

struct CDXFFloorDrawings::SFloor
{
    CDXFDataEntry m_Data;
    CDXFFileEntry m_File;
    std::string m_strTried; // the file name last read (or tried)
    // Starts true, so the first TakeChanged on a new record reports a change.
    bool m_bChanged = true;
};

CDXFFloorDrawings::CDXFFloorDrawings() = default;

CDXFFloorDrawings::~CDXFFloorDrawings() = default;

CDXFFloorDrawings::SFloor* CDXFFloorDrawings::Floor(int nFloor)
{
    if (nFloor < 0 || nFloor >= MAX_FLOORS)
        return nullptr;
    const auto n = static_cast<std::size_t>(nFloor);
    // Asking for floor 5 of an empty vector makes six slots, five of them null, which is why the
    // other methods test the slot as well as the size. Growing moves only the pointers, so records
    // handed out earlier stay where they are.
    if (m_aFloors.size() <= n)
        m_aFloors.resize(n + 1);
    if (!m_aFloors[n])
        m_aFloors[n] = std::make_unique<SFloor>();
    return m_aFloors[n].get();
}

void CDXFFloorDrawings::LoadFloorDrawing(int nFloor, SFloorDrawing& drawing)
{
    SFloor* pFloor = Floor(nFloor);
    if (pFloor == nullptr)
        return;
    // Set before the read, so a failed file counts as tried too.
    pFloor->m_strTried = drawing.m_strFileName;
    pFloor->m_bChanged = true;
    // The list of the drawing read before stays named, so that the view's next build, in its
    // own context, deletes it.
    const unsigned nOldList = pFloor->m_Data.m_nDisplayList;
    // An empty name skips the read and with it the clearing done there; the failure branch below
    // then removes the previous drawing.
    const int bRead = !drawing.m_strFileName.empty() &&
                      CDXFGraphics::LoadDXFFile(nullptr, drawing.m_strFileName, &pFloor->m_Data,
                                                &pFloor->m_File) != 0;
    // The drawing is built: the file's pairs are of no further use and are let go.
    pFloor->m_File.Clear();
    // where the floor settings place the drawing and its scale
    pFloor->m_Data.m_fOffsetX = static_cast<float>(drawing.m_dLength1);
    // The second length goes to z: lengths 3 and 5 give the offset (3, 0, 5).
    pFloor->m_Data.m_fOffsetY = 0.0f;
    pFloor->m_Data.m_fOffsetZ = static_cast<float>(drawing.m_dLength2);
    pFloor->m_Data.m_fFactor1 = drawing.m_fScale;
    if (!bRead)
    {
        // an unreadable file leaves no half-read drawing behind
        pFloor->m_Data.Clear();
        pFloor->m_Data.m_bActive = 0;
    }
    pFloor->m_Data.m_nDisplayList = nOldList;
    drawing.m_bLoaded = bRead;
}

void CDXFFloorDrawings::ClearFloorDrawing(int nFloor, SFloorDrawing& drawing)
{
    drawing.m_bLoaded = 0;
    if (nFloor < 0 || static_cast<std::size_t>(nFloor) >= m_aFloors.size() ||
        !m_aFloors[static_cast<std::size_t>(nFloor)])
        return;
    SFloor& floor = *m_aFloors[static_cast<std::size_t>(nFloor)];
    const unsigned nOldList = floor.m_Data.m_nDisplayList; // deleted by the next build
    floor.m_Data.Clear();
    floor.m_Data.m_nDisplayList = nOldList;
    floor.m_Data.m_bActive = 0;
    floor.m_File.Clear();
    // Forgetting the name lets LoadIfNotTried read the same file again after a clear.
    floor.m_strTried.clear();
    floor.m_bChanged = true;
}

void CDXFFloorDrawings::ReleaseFloorDrawingFile(int nFloor)
{
    if (nFloor >= 0 && static_cast<std::size_t>(nFloor) < m_aFloors.size() &&
        m_aFloors[static_cast<std::size_t>(nFloor)])
        m_aFloors[static_cast<std::size_t>(nFloor)]->m_File.Clear();
}

void CDXFFloorDrawings::PlaceFloorDrawing(int nFloor, const SFloorDrawing& drawing)
{
    if (nFloor < 0 || static_cast<std::size_t>(nFloor) >= m_aFloors.size() ||
        !m_aFloors[static_cast<std::size_t>(nFloor)])
        return;
    // Only the placement changes here; the changed mark and the entities stay as they are.
    CDXFDataEntry& data = m_aFloors[static_cast<std::size_t>(nFloor)]->m_Data;
    data.m_fOffsetX = static_cast<float>(drawing.m_dLength1);
    data.m_fOffsetZ = static_cast<float>(drawing.m_dLength2);
    data.m_fFactor1 = drawing.m_fScale;
}

void CDXFFloorDrawings::LoadIfNotTried(int nFloor, const SFloorDrawing& drawing)
{
    if (drawing.m_strFileName.empty())
        return;
    SFloor* pFloor = Floor(nFloor);
    if (pFloor == nullptr || pFloor->m_strTried == drawing.m_strFileName)
        return;
    // LoadFloorDrawing writes the loaded flag into the record it is given, so it gets a copy.
    SFloorDrawing copy = drawing; // the document's record stays as the model has it
    LoadFloorDrawing(nFloor, copy);
    ReleaseFloorDrawingFile(nFloor);
}

CDXFDataEntry* CDXFFloorDrawings::GetDrawing(int nFloor) const
{
    if (nFloor < 0 || static_cast<std::size_t>(nFloor) >= m_aFloors.size() ||
        !m_aFloors[static_cast<std::size_t>(nFloor)])
        return nullptr;
    CDXFDataEntry& data = m_aFloors[static_cast<std::size_t>(nFloor)]->m_Data;
    // The pointer stays owned by the floor's record, and a later load or clear changes the data
    // behind it.
    return data.m_bActive != 0 ? &data : nullptr;
}

bool CDXFFloorDrawings::TakeChanged(int nFloor)
{
    if (nFloor < 0 || static_cast<std::size_t>(nFloor) >= m_aFloors.size() ||
        !m_aFloors[static_cast<std::size_t>(nFloor)])
        return false;
    SFloor& floor = *m_aFloors[static_cast<std::size_t>(nFloor)];
    const bool b = floor.m_bChanged;
    // The mark is shared by all callers: after one has taken it, the next gets false until another
    // load or clear.
    floor.m_bChanged = false;
    return b;
}
