// The linear track system's layout editing (point sections, shuttles) and its drawing: the two
// rack rows, the cross beams over the aisle and the stored pallets.
#include "control/GLIOSection3.h"
#include "devices/cranes/GLReserver.h"
#include "devices/loads/Pallet.h"
#include "devices/storage/RackLocationArray.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/UndoCommands.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementRegistryServices.h"
#include "elements/SharedFunctions.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

// ---- Layout ----

void CGLLinearTrackSystem::PlacePointSection(CGLElement* pSection, int nPoint, int nLevelIndex)
{
    // nPoint indexes m_Points unchecked, so callers pass a value already within 0 to POINTS - 1.
    const SPoint& point = m_Points[nPoint];
    const float L = static_cast<float>(point.nCellCount) * m_fCellLength;
    const float W = static_cast<float>(m_nSpanCellCount) * m_fCellLength;
    // Half the section's length plus a 0.1 gap, measured from the span's end to the section's
    // centre.
    const float r = L * 0.5f + 0.1f;
    const float x = (point.nBank == 1 ? -0.5f : 0.5f) * m_fRackSeparation;
    const float s = static_cast<float>(point.nSpan);
    // Span s covers y from -(s - 1) * W down to -s * W, and the section sits just inside one of
    // these ends. With cells of 1.0, 10 cells to a span, span 1 and a one-cell section, r is 0.6:
    // bFarEnd 0 gives y = -9.4, any other value gives -0.6.
    const float y = point.bFarEnd == 0 ? -s * W + r : W - r - s * W;
    float fTurn = 0.0f;
    // Storing and shipping sections at the same end face opposite ways, and so do sections of the
    // same mode at opposite ends.
    if (point.bFarEnd == 0)
        fTurn = point.nMode == POINT_STORING ? 180.0f : 0.0f;
    else
        fTurn = point.nMode == POINT_STORING ? 0.0f : 180.0f;
    if (auto* pCells = dynamic_cast<CGLIOSection3*>(pSection))
    {
        pCells->SetCellCount(point.nCellCount);
        if (point.nCellCount > 1)
            pCells->SetForm(3);
        pCells->ApplyForm();
        // For this class the end alone decides the turn, so the value chosen by mode above is
        // replaced.
        fTurn = point.bFarEnd == 0 ? 180.0f : 0.0f;
    }
    pSection->SetParentLink(this);
    pSection->m_bPlacedDevice = 0;
    pSection->m_fLength = L;
    pSection->m_fWidth = m_fCellWidth;
    pSection->m_fHeight = 0.0f;
    pSection->SetLocalX(x);
    // Position plus GetHeight() equals the height of the level, whose index counts from 0. With a
    // first level at 0.5, cells 1.5 high, index 2 and a section height of 0.1, the position is 3.5
    // - 0.1 = 3.4. GetHeight() is read after m_fHeight is set, so keep that order.
    pSection->m_fPositionZ = static_cast<float>(nLevelIndex) * m_fCellHeight + m_fFirstLevelHeight -
                             pSection->GetHeight();
    pSection->m_fPositionY = y;
    // The point decides the section's heading, whatever heading the section had.
    pSection->RotateBy(0.0f, fTurn - pSection->GetLocalRotationZ(), 0.0f);
}

namespace
{
// A new "IOSECTION_" section of the class in the mode; null while the class is not registered.
CGLIOSection2* NewSectionOfClass(CElementDocServices* pDocument, const char* pszClass, int nMode)
{
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClass);
    // A non-null result therefore also proves that the document exists, which is why the callers
    // use m_pDocument afterwards without testing it.
    if (pClass == nullptr || pDocument == nullptr)
        return nullptr;
    int nId = 0;
    const std::string strName = pDocument->NewElementName("IOSECTION_", &nId);
    CGLElement* pElement =
        CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, strName, nId, pDocument);
    auto* pSection = dynamic_cast<CGLIOSection2*>(pElement);
    if (pSection == nullptr)
    {
        // The element has not been added to the document yet, so it is deleted here directly.
        delete pElement;
        return nullptr;
    }
    pSection->SetMode(nMode);
    return pSection;
}
} // namespace

// Makes, places and stores the section of one point and level, then hands it to the document. The
// slot is overwritten without a look at what it held, so call this for an empty slot only. The
// shipping positions are not refreshed here; BuildPointReserver does that once after its loop.
CGLElement* CGLLinearTrackSystem::CreatePointSection(int nPoint, int nLevelIndex)
{
    if (nPoint < 0 || nPoint >= POINTS || nLevelIndex < 0 || nLevelIndex >= MAX_LEVELS)
        return nullptr;
    CGLIOSection2* pSection = NewSectionOfClass(m_pDocument, "CGLIOSection3",
                                                m_Points[nPoint].nMode == POINT_STORING ? 0 : 1);
    if (pSection == nullptr)
        return nullptr;
    PlacePointSection(pSection, nPoint, nLevelIndex);
    m_Sections[nPoint][nLevelIndex] = pSection;
    m_pDocument->AddElement(pSection);
    return pSection;
}

// Side 1 makes a section of mode 1, any other side one of mode 0. The reserver must accept the
// section before the document gets it; a refused one is still owned here and is deleted.
CGLElement* CGLLinearTrackSystem::CreateReserverSection(CGLReserver* pReserver, int nSide)
{
    if (pReserver == nullptr)
        return nullptr;
    CGLIOSection2* pSection = NewSectionOfClass(m_pDocument, "CGLIOSection2", nSide == 1 ? 1 : 0);
    if (pSection == nullptr)
        return nullptr;
    if (!pReserver->AttachSection(pSection))
    {
        delete pSection;
        return nullptr;
    }
    m_pDocument->AddElement(pSection);
    return pSection;
}

// Tells whether the point needs no new reserver, and clears out wrongly linked sections on the
// way. An invalid or unused point answers true, so that ConnectNewReservers passes over it. One
// level linked to a reserver is enough for true; a point whose sections have no neighbours, or
// which has no sections, answers false.
bool CGLLinearTrackSystem::CheckPointReserver(int nPoint)
{
    if (nPoint < 0 || nPoint >= POINTS || m_Points[nPoint].nMode == POINT_UNUSED)
        return true;
    const bool bStoring = m_Points[nPoint].nMode == POINT_STORING;
    bool bFound = false, bRemoved = false;
    // m_Sections has MAX_LEVELS slots for a point, so a larger level count must be cut to stay
    // within the array.
    for (int i = 0; i < std::min(m_nLevelCount, MAX_LEVELS); ++i)
    {
        CGLElement* pSection = m_Sections[nPoint][i];
        // Loads enter a storing section from its previous device and leave a shipping section to
        // its next device, so the reserver is looked for on that side.
        CGLElement* pNeighbour = pSection == nullptr ? nullptr
                                 : bStoring          ? pSection->m_pPreviousDevice
                                                     : pSection->m_pNextDevice;
        if (pNeighbour == nullptr)
            continue; // a section without a neighbour stays
        if (dynamic_cast<CGLReserver*>(pNeighbour->GetParentDevice()) != nullptr)
        {
            bFound = true;
            continue;
        }
        // Linked to something that is no reserver: the section goes.
        pSection->OnElementDeleted(this);
        // The slot and the parent link are cleared before the document removes the section, so the
        // system holds no pointer to it afterwards. When no other level has a reserver,
        // BuildPointReserver fills the empty slot again.
        m_Sections[nPoint][i] = nullptr;
        pSection->SetParentLink(nullptr);
        bRemoved = true;
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElement(pSection, 1);
    }
    // The shipping positions must not keep a section that has left the model.
    if (bRemoved)
        RegisterShippingPositions();
    return bFound;
}

// Completes the point's sections, sizes and places the reserver, then gives it one port for each
// level and links the ports to the point's sections. The order matters: the position is computed
// from the first level's section and from the sizes set on the reserver before it.
void CGLLinearTrackSystem::BuildPointReserver(int nPoint, CGLReserver* pReserver)
{
    if (nPoint < 0 || nPoint >= POINTS || pReserver == nullptr ||
        m_Points[nPoint].nMode == POINT_UNUSED)
        return;
    const SPoint& point = m_Points[nPoint];
    const bool bStoring = point.nMode == POINT_STORING;
    const int nLevels = std::min(m_nLevelCount, MAX_LEVELS);
    // What is made and relinked goes into the document's open undo step.
    CElementRegistryServices* pRegistry = RegistryOf(this);
    for (int i = 0; i < nLevels; ++i)
    {
        // A new section is recorded as created, an existing one as reconnected. The latter happens
        // before the loop further down changes its link.
        if (m_Sections[nPoint][i] == nullptr)
        {
            if (CGLElement* pMade = CreatePointSection(nPoint, i); pMade && pRegistry)
                pRegistry->RecordElementCommand(pMade, UNDO_CREATE);
        }
        else if (pRegistry != nullptr)
            pRegistry->RecordElementCommand(m_Sections[nPoint][i], UNDO_CONNECT);
    }
    // Runs after the loop because CreatePointSection fills slots without updating the shipping
    // positions.
    RegisterShippingPositions();

    // The reserver's cell size and level pitch: its sections stand level with the system's.
    pReserver->SetCellLength(m_fCellLength);
    pReserver->SetLevelPitch(m_fCellHeight);
    pReserver->SetCellWidth(m_fCellWidth);
    pReserver->SetPlatformLength(m_fCellWidth + 0.2f);
    pReserver->SetPlatformWidth(m_fCellLength + 0.1f);
    pReserver->SetCraneHeight(static_cast<float>(m_nLevelCount) * m_fCellHeight);
    pReserver->SetRack1stLevelHeight(m_fFirstLevelHeight);
    pReserver->SetPlatformHeight(0.05f);
    pReserver->SetColor1(0.5f, 0.5f, 0.1f);
    pReserver->SetShowMark1(m_nPalletDrawMode); // its PalletsVisible
    const bool bLowPoint = nPoint < 2;
    // Storing at points 0 and 1 and shipping at the higher points turn the reserver by -90 degrees
    // against the system; the other two combinations turn it by +90.
    pReserver->m_fRotationZ = m_fRotationZ + ((bStoring == bLowPoint) ? -90.0f : 90.0f);

    // Behind the first level's section, beyond its platform, in the system's frame.
    if (const CGLElement* pFirst = m_Sections[nPoint][0])
    {
        const float sx = pFirst->GetLocalX(), sy = pFirst->m_fPositionY;
        // Half of what the section is longer than one cell. Three cells of 1.2 make a length of
        // 3.6 and an extra of (3.6 - 1.2) / 2 = 1.2.
        const float fExtra =
            point.nCellCount > 1 ? (pFirst->m_fLength - m_fCellLength) * 0.5f : 0.0f;
        // Distance between the centres of section and reserver along the row. A platform width of
        // 1.3 and a cell length of 1.2 give 1.25 + 0.1 = 1.35 for a one-cell section, and 2.55
        // with the extra of 1.2 for three cells.
        const float d =
            (pReserver->GetPlatformWidth() + pReserver->GetCellLength()) * 0.5f + 0.1f + fExtra;
        // Points 0 and 1 have their reserver on the +y side of the section, the others on the -y
        // side.
        const double y = bLowPoint ? sy + d : sy - d;
        const double rho = m_fRotationZ * 0.01745327777777778;
        // The offset (sx, y) is turned by the system's rotation and added to its position. At 90
        // degrees an offset of (1, 2) becomes (2, -1), so positive angles turn clockwise in x and
        // y.
        pReserver->SetLocalX(
            static_cast<float>(GetLocalX() + sx * std::cos(rho) + y * std::sin(rho)));
        pReserver->m_fPositionY =
            static_cast<float>(m_fPositionY + y * std::cos(rho) - sx * std::sin(rho));
        pReserver->m_fPositionZ = m_fPositionZ;
    }

    for (int i = 0; i < nLevels; ++i)
    {
        CGLElement* pSection = m_Sections[nPoint][i];
        CGLElement* pPort = CreateReserverSection(pReserver, bStoring ? 1 : 2);
        if (pPort != nullptr && pRegistry != nullptr)
            pRegistry->RecordElementCommand(pPort, UNDO_CREATE);
        // A missing partner leaves this level unlinked, while the remaining levels still get their
        // ports.
        if (pSection == nullptr || pPort == nullptr)
            continue;
        if (bStoring)
        {
            // Both ends of the link are set. CheckPointReserver later follows the section's end to
            // the port and from there to its parent device, which is how the next run knows that
            // the point is served.
            pPort->m_pNextDevice = pSection;
            pSection->m_pPreviousDevice = pPort;
        }
        else
        {
            pSection->m_pNextDevice = pPort;
            pPort->m_pPreviousDevice = pSection;
        }
    }
    // One more section goes on the reserver's other side, whatever the number of levels. It is
    // linked to nothing here.
    if (CGLElement* pLast = CreateReserverSection(pReserver, bStoring ? 2 : 1); pLast && pRegistry)
        pRegistry->RecordElementCommand(pLast, UNDO_CREATE);
    pReserver->SetChanged(true); // drawn again
}

// Gives a reserver to each point for which CheckPointReserver answers false, and returns how many
// were made. All of it shares one undo group.
int CGLLinearTrackSystem::ConnectNewReservers()
{
    // Without the sections' classes nothing could be linked: no reserver is made either.
    const CRuntimeClass* pSectionClass = CRuntimeRegistry::Global().Find("CGLIOSection3");
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find("CGLReserver");
    if (m_pDocument == nullptr || pSectionClass == nullptr || pClass == nullptr)
        return 0;
    int nMade = 0;
    CElementRegistryServices* pRegistry = RegistryOf(this);
    if (pRegistry != nullptr)
        pRegistry->BeginUndoGroup();
    for (int nPoint = 0; nPoint < POINTS; ++nPoint)
    {
        if (CheckPointReserver(nPoint))
            continue;
        int nId = 0;
        const std::string strName = m_pDocument->NewElementName("ELEVATOR_", &nId);
        auto* pReserver = dynamic_cast<CGLReserver*>(
            CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, strName, nId, m_pDocument));
        // Leaves the loop rather than the method, so the undo group opened above is still
        // committed with the reservers made so far.
        if (pReserver == nullptr)
            break;
        // A new element of the model: it takes the lowest active layer. Its creation is
        // recorded before the sections it gets, so that an undo takes them away first.
        m_pDocument->AddNewElement(pReserver);
        if (pRegistry != nullptr)
            pRegistry->RecordElementCommand(pReserver, UNDO_CREATE);
        BuildPointReserver(nPoint, pReserver);
        ++nMade;
    }
    if (pRegistry != nullptr)
        pRegistry->CommitUndoGroup();
    return nMade;
}

void CGLLinearTrackSystem::ShowContextMenu()
{
    TrackElementMenu(8, 458, this);
}

// Returns 1 as soon as one point of the kind has an empty slot on a level in use, otherwise 0.
int CGLLinearTrackSystem::HasFreePointLevel(int nKind) const
{
    // Only storing and shipping points take sections.
    if (nKind != POINT_STORING && nKind != POINT_SHIPPING)
        return 0;
    for (int k = 0; k < POINTS; ++k)
        if (m_Points[k].nMode == nKind)
            for (int i = 0; i < std::min(m_nLevelCount, MAX_LEVELS); ++i)
                if (m_Sections[k][i] == nullptr)
                    return 1;
    return 0;
}

// Accepts sections of class CGLIOSection3 only and returns 0 for others.
int CGLLinearTrackSystem::AttachIOSection(CGLElement* pSection)
{
    auto* pCells = dynamic_cast<CGLIOSection3*>(pSection);
    if (pCells == nullptr)
        return 0;
    // The way it hands loads now, which an automatic section (Mode 2) switches while it runs.
    return AttachPointSectionOfKind(pSection,
                                    pCells->GetDirection() != 0 ? POINT_SHIPPING : POINT_STORING);
}

// Takes the first free slot, going through points in index order and levels from the bottom up: a
// point's levels fill before the next point of the kind is used. The section is placed and stored
// but not added to the document, and the shipping positions are refreshed. Returns 0 when nothing
// is free.
int CGLLinearTrackSystem::AttachPointSectionOfKind(CGLElement* pSection, int nKind)
{
    if (pSection == nullptr || !HasFreePointLevel(nKind))
        return 0;
    for (int k = 0; k < POINTS; ++k)
    {
        if (m_Points[k].nMode != nKind)
            continue;
        for (int i = 0; i < std::min(m_nLevelCount, MAX_LEVELS); ++i)
            if (m_Sections[k][i] == nullptr)
            {
                PlacePointSection(pSection, k, i);
                m_Sections[k][i] = pSection;
                RegisterShippingPositions();
                return 1;
            }
    }
    return 0;
}

// Puts the track on the lowest level that has none, and returns 0 when all levels are taken.
int CGLLinearTrackSystem::AttachTrack(CGLLinearTrack* pTrack)
{
    if (pTrack == nullptr)
        return 0;
    for (int i = 0; i < std::min(m_nLevelCount, MAX_LEVELS); ++i)
        if (m_Serving[i] == nullptr)
        {
            // The overload counts levels from 1, while m_Serving is indexed from 0.
            AttachTrack(pTrack, i + 1);
            // The same offset as the centre of a one-cell point section from its span's end: cells
            // of 1.2 give 0.7.
            pTrack->SetCarriagePosition(m_fCellLength * 0.5f + 0.1f);
            pTrack->m_bPlacedDevice = 0;
            return 1;
        }
    return 0;
}

// ---- Drawing ----

namespace
{
void LinearTrackSystemDrawPaint(const CGLElement* pElement, float r, float g, float b)
{
    pElement->SetGLColor(r, g, b);
    pElement->ApplyStateColor(r, g, b);
}

// In the mixed draw mode a pallet of the model is drawn as a box while one of its loads is not
// held on it; any other load (a customer pallet) always draws itself.
bool LinearTrackSystemDrawsItself(CGLElement* pLoad)
{
    if (dynamic_cast<CGLPallet*>(pLoad) == nullptr)
        return true;
    for (CGLElement* pChild : pLoad->GetWorkList())
        if (pChild != nullptr && pChild->GetLinkWord() == 0)
            return false;
    return true;
}

// A box from the corner (x, y, z) of its sizes along GL x, y and z.
void LinearTrackSystemDrawBoxAt(double x, double y, double z, double sx, double sy, double sz)
{
    glPushMatrix();
    glTranslated(x, y, z);
    DrawCornerBox(sx, sy, sz, 1);
    glPopMatrix();
}
} // namespace

// Spans count from 1, as in PlacePointSection. The level plays no part, so a point opens its span
// at all heights.
int CGLLinearTrackSystem::HasPointAt(int nBank, int nSpan) const
{
    for (const SPoint& p : m_Points)
        if (p.nMode != POINT_UNUSED && p.nBank == nBank && p.nSpan == nSpan)
            return 1;
    return 0;
}

void CGLLinearTrackSystem::DrawRackRow(int nBank) const
{
    const double d = m_fBarDiameter;
    const double W = m_fCellWidth;
    const double c = (nBank == 1 ? -0.5 : 0.5) * m_fRackSeparation;
    // Boxes are drawn from their lowest corner, so a bar on the +x edge of the row starts one bar
    // diameter inside it. With a separation of 3, a width of 1 and bars of 0.1, bank 1 has its
    // outer bars at -2.0 and its aisle bars at -1.1; bank 2 has them at 1.9 and 1.0.
    const double fOuter = nBank == 1 ? c - W / 2.0 : c + W / 2.0 - d;
    const double fAisle = nBank == 1 ? c + W / 2.0 - d : c - W / 2.0;
    const double span = static_cast<double>(m_nSpanCellCount) * m_fCellLength;
    const double row = static_cast<double>(m_nBayCount) * m_fCellLength;
    const double top = static_cast<double>(m_nLevelCount) * m_fCellHeight + m_fFirstLevelHeight;
    // Rows run along -z from the origin. Uprights stand at both ends of the row (its bays, which
    // need not fill the spans) and at every boundary between two spans.
    const auto upright = [&](double z)
    {
        LinearTrackSystemDrawBoxAt(fOuter, 0.0, z - d / 2.0, d, top, d);
        LinearTrackSystemDrawBoxAt(fAisle, 0.0, z - d / 2.0, d, top, d);
    };
    upright(0.0);
    upright(-row);
    for (int j = 1; j < m_nSpanCount; ++j)
        upright(-static_cast<double>(j) * span);
    // One beam height more than there are levels, from the top down to the first level. Three
    // levels of 1.5 above 0.5 give 5.0, 3.5, 2.0 and 0.5, each being the upper face of its beam.
    for (int l = 0; l <= m_nLevelCount; ++l)
    {
        const double h = top - static_cast<double>(l) * m_fCellHeight;
        LinearTrackSystemDrawBoxAt(fOuter, h - d, -row, d, d, row);
        // The aisle beam is drawn span by span so that a span with a point on this bank stays open
        // for its sections. The outer beam runs through unbroken.
        for (int j = 1; j <= m_nSpanCount; ++j)
            if (!HasPointAt(nBank, j))
                LinearTrackSystemDrawBoxAt(fAisle, h - d, -static_cast<double>(j) * span, d, d,
                                           span);
        for (const double z : {0.0, -row})
            LinearTrackSystemDrawBoxAt(c - W / 2.0, h - d, z - d / 2.0, W, d, d);
    }
}

void CGLLinearTrackSystem::DrawPallets(CQoremuView* pView, const CElementList& list) const
{
    glPushMatrix();
    glTranslated(0.0, m_fFirstLevelHeight, 0.0);
    for (CGLElement* p : list)
    {
        const double x = (p->GetBank() == 1 ? -0.5 : 0.5) * m_fRackSeparation;
        // Without a rack there is no cell position, and the pallets are drawn at the start of the
        // row.
        const double pos = m_pRack != nullptr
                               ? m_pRack->GetCellPosition(p->GetBank(), p->GetBay(), p->GetLevel())
                               : 0.0;
        glPushMatrix();
        // Level 1 needs no lift of its own, since the outer translation already stands at the
        // first level's height.
        glTranslated(x, m_fCellHeight * static_cast<double>(p->GetLevel() - 1), -pos);
        glRotated(90.0, 0.0, 1.0, 0.0);
        // Mode 1 lets loads draw themselves, mode 2 draws boxes, and mode 3 chooses for each load.
        // Other values draw nothing.
        if (m_nPalletDrawMode == 1 || (m_nPalletDrawMode == 3 && LinearTrackSystemDrawsItself(p)))
            p->Draw(pView);
        else if (m_nPalletDrawMode == 2 || m_nPalletDrawMode == 3)
        {
            LinearTrackSystemDrawPaint(p, p->m_fColor1R, p->m_fColor1G, p->m_fColor1B);
            // After the quarter turn above, the box's first size lies along the row and its last
            // across it. The factor 0.9 leaves a gap between neighbouring cells.
            DrawBoxOnBase(0.9 * m_fCellLength, 0.9 * m_fCellHeight, 0.9 * m_fCellWidth, 1);
        }
        glPopMatrix();
    }
    glPopMatrix();
}

// Draws in the system's own frame: sections, placed devices and pallets if bChildren is set, then
// the racks if bShape is set. Both flags come from DrawElementCommon.
void CGLLinearTrackSystem::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // No redraw mark is passed on to the point sections: nothing of theirs reads it.
    if (bChildren)
    {
        for (int i = 0; i < std::min(m_nLevelCount, MAX_LEVELS); ++i)
        {
            for (int k = 0; k < POINTS; ++k)
                if (m_Sections[k][i] != nullptr)
                    m_Sections[k][i]->Draw(pView);
            if (m_Placed[i] != nullptr)
                m_Placed[i]->Draw(pView);
        }
        if (m_nPalletDrawMode != 0)
            for (const CElementList* pList :
                 {&m_WorkList, &m_Shipping[0], &m_WorkList2, &m_Shipping[1]})
                DrawPallets(pView, *pList);
    }
    if (bShape)
    {
        // Loaded after the children are drawn, so that in GL selection mode hits on the racks
        // carry this element's id.
        glLoadName(static_cast<GLuint>(m_nId));
        LinearTrackSystemDrawPaint(this, m_fColor1R, m_fColor1G, m_fColor1B);
        const double d = m_fBarDiameter;
        const double span = static_cast<double>(m_nSpanCellCount) * m_fCellLength;
        // From the outer edge of one row to the outer edge of the other, as each row reaches half
        // a cell width beyond its centre line.
        const double across = m_fRackSeparation + m_fCellWidth;
        const double top = static_cast<double>(m_nLevelCount) * m_fCellHeight + m_fFirstLevelHeight;
        // Beams cross the aisle only at boundaries between spans, at the top and at the first
        // level. Three spans give two pairs, a single span none.
        for (int j = 1; j < m_nSpanCount; ++j)
            for (const double h : {top - d, static_cast<double>(m_fFirstLevelHeight) - d})
                LinearTrackSystemDrawBoxAt(-across / 2.0, h,
                                           -static_cast<double>(j) * span - d / 2.0, across, d, d);
        DrawRackRow(1);
        DrawRackRow(2);
    }
    glPopMatrix();
}
