// The lifter and its floor IO points: worker operations, travel, floor job requests, IO marks,
// drawing, record, properties and type defaults.
#include "devices/cranes/GLLifter.h"

#include "data/JobRecords.h"
#include "devices/cranes/GLElevatorParts.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/Safeguards.h"

// Simulates a lifter that carries at most one load between up to four floors and keeps one IO
// point element per served floor. RequestFloor only sets a target; TransferStep then moves the
// platform step by step and, on arrival, sends a job request through the connection chosen for
// that floor. Worker floors count from 1, while the floor tables and the points' m_nFloor count
// from 0. Floor heights come from the IO points while they exist and from m_afFloorHeight
// otherwise, so changes to points, marks or frame call for RefreshIOMarkPoints. The points hold a
// parent link back to the lifter and report their own destruction through OnElementDeleted.
IMPLEMENT_SERIAL(CGLLifter, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLLifterIOPoint, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Versions of the lifter's record: each added what its line says.
enum : int
{
    // These numbers are stored in saved models, so an existing value must keep its meaning; a new
    // field takes the next number and is read after all the earlier ones.
    LIFTER_V1 = 1,              // dimensions, floors, state
    LIFTER_V2_IO_MARKS = 2,     // + both marks of each floor, column visibility
    LIFTER_V3_MARK_VISIBLE = 3, // + mark visibility
    LIFTER_V4_IO_POINTS = 4,    // the IO points in the model (older: made after loading)
    LIFTER_V5_COLOUR1 = 5,      // Color1 of its own (older: Color3's)
    LIFTER_V6_MARK_POINTS = 6,  // + the mark points of each floor
    LIFTER_VERSION = LIFTER_V6_MARK_POINTS,
};
// The IO point's record is its version word alone: every version reads alike.
constexpr int IO_POINT_VERSION = 1;
const char* const LIFTER_SECTION = "Lifter";
// Side of the platform a mark state names, (dx, dz) in the lifter's frame.
constexpr float MARK_DX[4] = {-1.0f, 0.0f, 1.0f, 0.0f};
// Read together with MARK_DX: state 0 is the -x side, 1 is -z, 2 is +x and 3 is +z, so adding one
// to a state goes to the neighbouring side.
constexpr float MARK_DZ[4] = {0.0f, -1.0f, 0.0f, 1.0f};

// Makes any stored state usable as an index into the four-entry tables; a value outside 0 to 3,
// such as -1 or 7, counts as 0.
int MarkIndex(int nState)
{
    return nState >= 0 && nState <= 3 ? nState : 0;
}

// The connection names "JobRequestConnect1".."4", made once.
const std::string& RequestConnectionName(int n)
{
    static const std::string aNames[4] = {"JobRequestConnect1", "JobRequestConnect2",
                                          "JobRequestConnect3", "JobRequestConnect4"};
    // n counts from 1 and is not checked here; TransferStep tests for 1 to 4 before it asks for a
    // name.
    return aNames[n - 1];
}
} // namespace

CGLLifter::CGLLifter()
{
    CGLLifter::InitializeElement();
}

CGLLifter::~CGLLifter()
{
    // The points refer back to this lifter through their parent link, so they are detached while
    // the lifter's members still exist.
    RemoveIOPoints();
}

void CGLLifter::SetDefaults()
{
    // Sets every value the record or the type defaults may later replace, so that a field absent
    // from an older record still has a usable value.
    m_nLifterVersion = LIFTER_VERSION;
    m_nCurrentFloor = m_nTargetFloor = 1;
    m_fPlatformPosition = 0.0f;
    m_fVerticalSpeed = 0.7f;
    m_nFloorCount = MAX_FLOORS;
    m_afFloorHeight.fill(0.0f);
    // Floor 1 asks through connection 1, floor 2 through connection 2 and so on. A number outside
    // 1 to 4 makes arrival at that floor send no request.
    m_anFloorRequestConnect = {1, 2, 3, 4};
    m_fPlatformWidth = 1.1f;
    m_fPlatformHeight = 0.05f;
    m_fPlatformLength = 1.2f;
    m_fLifterColumnDiameter = 0.15f;
    m_fLifterHeight = 5.0f;
    m_nLifterState = STATE_IDLE;
    m_bLocked = 0;
    m_anIOMark.fill(0);
    m_anIOMark2.fill(0);
    m_bColumnVisible = m_bIOMarkVisible = 1;
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    m_fHeight = 5.0f;
    m_fRoomLength = 60.0f;
    m_nExtraFlag = 1;
    SetColor1(0.5f, 0.5f, 0.1f);
}

void CGLLifter::InitializeElement()
{
    // The order matters: the base values come first, the lifter's built-in values overwrite them,
    // the type defaults are loaded over those, and the mark points are computed last from the
    // final sizes.
    CGLElement::InitializeElement();
    SetDefaults();
    LoadTypeDefaults(this);
    RefreshIOMarkPoints();
}

// ---- IO points ----

void CGLLifter::RemoveIOPoints()
{
    CElementList points;
    // The list is emptied before any point is touched, so a call back into OnElementDeleted cannot
    // change the vector this loop walks.
    points.swap(m_WorkList);
    for (CGLElement* p : points)
    {
        if (p == nullptr)
            continue;
        p->ResetForRun();
        p->SetParentLink(nullptr);
        if (m_pDocument != nullptr && !m_pDocument->IsClosing())
            m_pDocument->RemoveElementLater(p);
    }
}

// Makes points from the lifter's base floor m_nFloor up to the last floor; floors below the base
// get none. With base index 1 and four floors, points 1, 2 and 3 are made. Points are appended, so
// TransferStep and AfterLoad first test for an empty list and ResetForRun removes the old points.
void CGLLifter::CreateIOPoints()
{
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    if (pDoc == nullptr)
        return;
    for (int i = std::max(m_nFloor, 0); i < m_nFloorCount; ++i)
    {
        CGLElement* p = pDoc->CreateLifterIOPoint();
        if (p == nullptr)
            return;
        p->SetPlacedDevice(0);
        p->SetParentDevice(this);
        // The height is the second argument here and is read back as m_fPositionZ in
        // GetFloorHeight. It is relative to the lifter, as the point is its child.
        p->SetPosition(0.0f, m_afFloorHeight[static_cast<std::size_t>(i)], 0.0f);
        p->SetColor1(m_fColor1R, m_fColor1G, m_fColor1B);
        // This index ties the point to its floor: GetFloorHeight searches by it and the point's
        // Draw uses it to ask for its mark directions.
        p->SetFloorField(i);
        m_WorkList.push_back(p);
    }
    RefreshIOMarkPoints();
}

// A floor point's own position wins over the table, so moving a point moves the stop of the
// platform with it. The table serves floors without a point, and an index outside it gives 0.
float CGLLifter::GetFloorHeight(int i) const
{
    for (const CGLElement* p : m_WorkList)
        if (p != nullptr && p->m_nFloor == i)
            return p->m_fPositionZ;
    if (i < 0 || i >= MAX_FLOORS)
        return 0.0f;
    return m_afFloorHeight[static_cast<std::size_t>(i)];
}

// Gives the platform size and both mark directions of floor index i; false leaves the outputs
// untouched. The second direction is negated: with both states 0 the first is (-1, 0) and the
// second (1, 0), and the point's Draw relies on that sign.
bool CGLLifter::GetIOMarkDirections(int i, float* pWidth, float* pLength, float* pDx1, float* pDz1,
                                    float* pDx2, float* pDz2) const
{
    if (i < 0 || i > m_nFloorCount - 1)
        return false;
    const int a = MarkIndex(m_anIOMark[static_cast<std::size_t>(i)]);
    const int b = MarkIndex(m_anIOMark2[static_cast<std::size_t>(i)]);
    *pWidth = m_fPlatformWidth;
    *pLength = m_fPlatformLength;
    *pDx1 = MARK_DX[a];
    *pDz1 = MARK_DZ[a];
    *pDx2 = -MARK_DX[b];
    *pDz2 = -MARK_DZ[b];
    return true;
}

// Turns the first mark of a floor, counted from 1, to the next side: state 3 becomes (3 + 1) % 4 =
// 0. A floor out of range changes nothing, and the argument is returned in either case.
int CGLLifter::CycleFloorIOMark(int nFloor)
{
    if (nFloor >= 1 && nFloor <= m_nFloorCount)
    {
        int& n = m_anIOMark[static_cast<std::size_t>(nFloor - 1)];
        n = (MarkIndex(n) + 1) % 4;
        m_bChanged = 1;
        RefreshIOMarkPoints();
    }
    return nFloor;
}

// Does the same for the second mark, whose state is kept apart so that the two marks of a floor
// can stand on different sides.
int CGLLifter::CycleFloorIOMark2(int nFloor)
{
    if (nFloor >= 1 && nFloor <= m_nFloorCount)
    {
        int& n = m_anIOMark2[static_cast<std::size_t>(nFloor - 1)];
        n = (MarkIndex(n) + 1) % 4;
        m_bChanged = 1;
        RefreshIOMarkPoints();
    }
    return nFloor;
}

void CGLLifter::RefreshIOMarkPoints()
{
    // The lifter's frame as drawn: its parents' frames, its position and its three turns.
    // Worked out whenever that changes or a point is asked for rather than in a draw pass, so
    // that a run without a view and a model just read have the points too.
    double m[16];
    // The matrix is stored by columns, as OpenGL does: m[0..2], m[4..6] and m[8..10] are the
    // turned axes and m[12..14] the shift.
    BuildFrameMatrix(m);
    for (int i = 0; i < MAX_FLOORS; ++i)
    {
        // Floors beyond the floor count are still filled, at height 0, so no entry of the tables
        // keeps an old value.
        const double h = i < m_nFloorCount ? GetFloorHeight(i) : 0.0;
        for (int nMark = 0; nMark < 2; ++nMark)
        {
            const int k =
                MarkIndex((nMark == 0 ? m_anIOMark : m_anIOMark2)[static_cast<std::size_t>(i)]);
            // Half the platform's size puts the point at the middle of the named edge: at width
            // 1.1, state 0 gives lx = -0.55 and lz = 0.
            const double lx = 0.5 * m_fPlatformWidth * MARK_DX[k];
            const double lz = 0.5 * m_fPlatformLength * MARK_DZ[k];
            float* p = nMark == 0 ? m_afIOMarkPoint[i] : m_afIOMarkPoint2[i];
            p[0] = static_cast<float>(m[0] * lx + m[4] * h + m[8] * lz + m[12]);
            p[1] = static_cast<float>(m[1] * lx + m[5] * h + m[9] * lz + m[13]);
            p[2] = static_cast<float>(m[2] * lx + m[6] * h + m[10] * lz + m[14]);
        }
    }
}

// Reads the floor text that SendFloorJobRequest writes: "3F" gives 3. Text without a final F,
// without a leading number or with a floor the lifter lacks gives 1, so the result less one is a
// valid index for the callers.
int CGLLifter::FloorOfName(const std::string& strName) const
{
    if (strName.empty() || strName.back() != 'F')
        return 1;
    std::string strDigits;
    for (char ch : strName)
        if (ch != 'F')
            strDigits += ch;
    int n = 1;
    if (std::sscanf(strDigits.c_str(), "%d", &n) != 1)
        return 1;
    return n < 1 || n > m_nFloorCount ? 1 : n;
}

// Gives the first mark's point for the named floor. The second component of the stored point is
// the height, which is why p[1] goes to pZ and p[2] to pY.
void CGLLifter::GetBoxMinAt(const std::string& strName, float* pX, float* pZ, float* pY)
{
    // From the frame as it is now: the lifter or a floor point may have been moved since.
    RefreshIOMarkPoints();
    const float* p = m_afIOMarkPoint[FloorOfName(strName) - 1];
    *pX = p[0];
    *pZ = p[1];
    *pY = p[2];
}

// Gives the second mark's point in the same component order.
void CGLLifter::GetBoxMaxAt(const std::string& strName, float* pX, float* pZ, float* pY)
{
    RefreshIOMarkPoints();
    const float* p = m_afIOMarkPoint2[FloorOfName(strName) - 1];
    *pX = p[0];
    *pZ = p[1];
    *pY = p[2];
}

// ---- Worker operations ----

int CGLLifter::RequestFloor(int nFloor)
{
    // Only records the target; the travel happens in TransferStep. A request for the floor the
    // platform already stands at is accepted too, and the next step returns to idle without
    // sending a job request.
    if (nFloor < 1 || nFloor > m_nFloorCount)
        return 0;
    m_nTargetFloor = nFloor;
    m_nLifterState = STATE_MOVING;
    return 1;
}

// Tests and sets in one call: the first caller gets 1, later ones get 0 until Unlock. The flag
// does not hold back RequestFloor or the load operations.
int CGLLifter::Lock()
{
    if (m_bLocked)
        return 0;
    m_bLocked = 1;
    return 1;
}

int CGLLifter::Unlock()
{
    if (!m_bLocked)
        return 0;
    m_bLocked = 0;
    return 1;
}

// Accepts a load only at the current floor and onto an empty platform. With bTestOnly it answers
// before looking at pLoad, so a caller may ask with a null load, and nothing changes.
int CGLLifter::PutLoadOnPlatform(CGLElement* pLoad, int nFloor, int bTestOnly)
{
    if (nFloor != m_nCurrentFloor || m_pHeldObject1 != nullptr)
        return 0;
    if (bTestOnly)
        return 1;
    if (pLoad == nullptr)
        return 0;
    m_pHeldObject1 = pLoad;
    pLoad->SetParentDevice(this);
    // The load sits at the origin of the platform's top; Draw adds the platform's position and
    // thickness, so the load needs no update during travel.
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    pLoad->SetPlacedDevice(0);
    return 1;
}

CGLElement* CGLLifter::TakeLoadFromPlatform(int nFloor)
{
    if (nFloor != m_nCurrentFloor || m_pHeldObject1 == nullptr)
        return nullptr;
    // The platform is emptied before the load is unlinked, and the load passes to the caller
    // without a parent.
    CGLElement* pLoad = std::exchange(m_pHeldObject1, nullptr);
    pLoad->SetParentLink(nullptr);
    return pLoad;
}

CGLElement* CGLLifter::FindItemOnPlatformPallet(int nFloor)
{
    if (nFloor != m_nCurrentFloor || m_pHeldObject1 == nullptr)
        return nullptr;
    // Only the two pallet kinds are searched for an item; any other load on the platform gives
    // null.
    if (dynamic_cast<CGLPallet*>(m_pHeldObject1) == nullptr &&
        dynamic_cast<CGLPalletOfBara*>(m_pHeldObject1) == nullptr)
        return nullptr;
    CGLElement* pItem = nullptr;
    if (!m_pHeldObject1->FindWorkByBarCode(&pItem, std::string()))
        return nullptr;
    return pItem;
}

void CGLLifter::SendFloorJobRequest(const std::string& strConnection, CGLElement* pLoad)
{
    CGLElement* pTarget = FindJobManager(this, strConnection);
    // A connection that leads to no element, or to one that takes no job requests, ends here
    // before a job record is made.
    auto* pReceiver = dynamic_cast<CJobRequestReceiver*>(pTarget);
    if (pReceiver == nullptr)
        return;
    char szText[16];
    // The text names the floor just reached, as "2F" for floor 2, the form FloorOfName reads.
    // Sixteen characters hold any int with its F and terminator.
    std::snprintf(szText, sizeof szText, "%dF", m_nCurrentFloor);
    pReceiver->RequestJob(new CJobInfo(this, pLoad, szText, 1, 0, std::string()), false);
}

// ---- Simulation ----

int CGLLifter::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    // Points may be lacking at the first step, and the travel below takes its target height from
    // them.
    if (m_WorkList.empty())
        CreateIOPoints();
    if (m_nLifterState != STATE_MOVING)
        return 1;
    // The target is checked before it is used as an index into the four-floor tables; a target
    // already reached or out of range just ends the movement.
    if (m_nCurrentFloor == m_nTargetFloor || m_nTargetFloor < 1 || m_nTargetFloor > MAX_FLOORS)
    {
        m_nLifterState = STATE_IDLE;
        return 1;
    }
    // m_nCurrentFloor keeps the starting floor until arrival, so it decides the direction for the
    // whole trip. At 0.7 speed and a step of 0.1 the platform moves 0.07 per call, and reaching or
    // passing the target ends the trip.
    const float fTarget = GetFloorHeight(m_nTargetFloor - 1);
    if (m_nCurrentFloor < m_nTargetFloor)
    {
        m_fPlatformPosition += fDt * m_fVerticalSpeed;
        if (fTarget > m_fPlatformPosition)
            return 1;
    }
    else
    {
        m_fPlatformPosition -= fDt * m_fVerticalSpeed;
        if (fTarget < m_fPlatformPosition)
            return 1;
    }
    // The floor is updated before the request goes out, as SendFloorJobRequest writes
    // m_nCurrentFloor into its text. Setting the position to the target drops any overshoot of the
    // last step.
    m_nCurrentFloor = m_nTargetFloor;
    m_fPlatformPosition = fTarget;
    m_nLifterState = STATE_IDLE;
    const int n = m_anFloorRequestConnect[static_cast<std::size_t>(m_nTargetFloor - 1)];
    // The request is sent with an empty platform too; its load is then null.
    if (n >= 1 && n <= 4)
        SendFloorJobRequest(RequestConnectionName(n), m_pHeldObject1);
    return 1;
}

int CGLLifter::ResetForRun()
{
    CGLElement::ResetForRun();
    // m_nFloor is the base floor counted from 0, and the clamp keeps it inside the height table;
    // the platform starts the run at floor m_nFloor + 1.
    const int nFloor = std::clamp(m_nFloor, 0, MAX_FLOORS - 1);
    if (static_cast<int>(m_WorkList.size()) < m_nFloorCount)
    {
        RemoveIOPoints();
        CreateIOPoints();
    }
    m_nCurrentFloor = m_nTargetFloor = nFloor + 1;
    m_fPlatformPosition = m_afFloorHeight[static_cast<std::size_t>(nFloor)];
    m_nLifterState = STATE_IDLE;
    m_bLocked = 0;
    RefreshIOMarkPoints();
    return 1;
}

void CGLLifter::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    // Clears the held pointer first, so that neither drawing nor a worker operation can reach a
    // load that is gone.
    if (pGone == m_pHeldObject1)
        m_pHeldObject1 = nullptr;
    // The marks stand at the heights of the floor points: one gone (deleted, or left out of a
    // damaged model, whose reader has already taken it off the list) moves them to what remains.
    const bool bFloorPoint =
        pGone->m_pParentDevice == this ||
        std::find(m_WorkList.begin(), m_WorkList.end(), pGone) != m_WorkList.end();
    // Whether pGone was a floor point has to be settled before this line, since afterwards the
    // list no longer shows it. The refresh waits until the point is off the list, so
    // GetFloorHeight falls back to the table.
    m_WorkList.erase(std::remove(m_WorkList.begin(), m_WorkList.end(), pGone), m_WorkList.end());
    CGLElement::OnElementDeleted(pGone);
    if (bFloorPoint)
        RefreshIOMarkPoints();
}

void CGLLifter::OnPlaced()
{
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    if (pDoc == nullptr)
        return;
    // Heights are kept relative to the lifter's base: a floor at elevation 4 with the lifter at 1
    // gives 3. Floors the document does not have get 0.
    for (int i = 0; i < MAX_FLOORS; ++i)
        m_afFloorHeight[static_cast<std::size_t>(i)] =
            i < pDoc->GetFloorCount()
                ? static_cast<float>(pDoc->GetFloorElevation(i)) - m_fPositionZ
                : 0.0f;
    // The floor tables hold four floors: a lifter placed higher serves the fourth.
    m_nFloor = std::clamp(pDoc->GetCurrentFloor(), 0, MAX_FLOORS - 1);
    CreateIOPoints();
}

void CGLLifter::GetCreatedNames(std::vector<std::string>& names)
{
    // Placing happens as part of this call: besides the names gathered by the base, it sets the
    // floor heights and makes the IO points.
    CGLElement::GetCreatedNames(names);
    OnPlaced();
}

void CGLLifter::AfterLoad()
{
    // The test keeps a lifter that already has points from getting a second set.
    if (m_WorkList.empty())
        CreateIOPoints();
}

// ---- Drawing ----

void CGLLifter::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bParts = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bParts, &bBody);
    // A view showing the hidden elements shows every part of the lifter: the marks and columns
    // its switches hide, and the floor points above its columns.
    const bool bAll = IsShowingHiddenElements(pView);
    // The points are drawn inside the lifter's matrix because their positions are relative to it.
    // Without the show-all view, a point higher than the columns is left out.
    if (bParts && (m_bIOMarkVisible || bAll))
    {
        int nDrawn = 0;
        for (CGLElement* p : m_WorkList)
        {
            if (p == nullptr || nDrawn++ >= m_nFloorCount)
                break;
            if (bAll || p->m_fPositionZ <= m_fLifterHeight)
                p->Draw(pView);
        }
    }
    // Each point's Draw loads its own selection name and colour, so the lifter's are set again
    // before its platform is drawn.
    glLoadName(static_cast<GLuint>(m_nId));
    ElevatorParts::SetColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
    glPushMatrix();
    glTranslatef(0.0f, m_fPlatformPosition, 0.0f);
    if (bBody)
        DrawBoxOnBase(m_fPlatformWidth, m_fPlatformHeight, m_fPlatformLength, 1);
    if (bParts && m_pHeldObject1 != nullptr)
    {
        glPushMatrix();
        glTranslatef(0.0f, m_fPlatformHeight, 0.0f);
        m_pHeldObject1->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
    if (bBody && (m_bColumnVisible || bAll))
    {
        const float w = 0.5f * m_fPlatformWidth, l = 0.5f * m_fPlatformLength;
        // Drawing the held load can leave another colour current, so the colour is set again for
        // the columns.
        ElevatorParts::SetColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
        // The columns are centred on the platform's corners, at plus and minus 0.55 by 0.6 with
        // the built-in size, and stand on the lifter's base whatever the platform's position.
        for (const auto& [x, z] : {std::pair{-w, -l}, {w, -l}, {w, l}, {-w, l}})
        {
            glPushMatrix();
            glTranslatef(x, 0.0f, z);
            DrawBoxOnBase(m_fLifterColumnDiameter, m_fLifterHeight, m_fLifterColumnDiameter, 1);
            glPopMatrix();
        }
    }
    glPopMatrix();
}

void CGLLifter::ShowContextMenu()
{
    TrackElementMenu(0, 448, nullptr);
}

// ---- Archive ----

void CGLLifter::Serialize(CArchive& ar)
{
    // Reading and writing share this one sequence, so the order of the fields is the record's
    // layout. The base record comes first, then the version that decides which later fields are
    // present.
    CGLElement::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    // A newer record is read by this version's layout: every field it adds comes after these.
    const int nVer = ar.SerializeVersion(LIFTER_VERSION, CArchive::EVERY_VERSION, "CGLLifter");
    if (nVer < LIFTER_V1)
        ThrowDamagedRecord("CGLLifter", "version " + std::to_string(nVer));
    if (!bStoring)
        m_nLifterVersion = LIFTER_VERSION;
    for (float* p : {&m_fVerticalSpeed, &m_fPlatformLength, &m_fPlatformHeight, &m_fPlatformWidth,
                     &m_fLifterColumnDiameter, &m_fLifterHeight})
        ar.Field(*p);
    ar.Field(m_nFloorCount);
    // The floor tables hold four floors.
    if (!bStoring && (m_nFloorCount < 1 || m_nFloorCount > MAX_FLOORS))
        ThrowDamagedRecord("CGLLifter", "floor count " + std::to_string(m_nFloorCount));
    // The count sizes every loop below, so it has been checked by now: a stored count of 5 would
    // run past the four-entry tables.
    const auto nFloors = static_cast<std::size_t>(m_nFloorCount);
    for (std::size_t i = 0; i < nFloors; ++i)
        ar.Field(m_afFloorHeight[i]);
    for (std::size_t i = 0; i < nFloors; ++i)
        ar.Field(m_anFloorRequestConnect[i]);
    ar.Field(m_nCurrentFloor);
    ar.Field(m_nTargetFloor);
    ar.Field(m_fPlatformPosition);
    ar.Field(m_nLifterState);
    ar.Field(m_bLocked);
    if (!bStoring)
    {
        // Keeps the current floor within the lifter's floors, so a stored 5 with three floors
        // becomes 3. Any state other than moving is read as idle.
        m_nCurrentFloor = std::clamp(m_nCurrentFloor, 1, m_nFloorCount);
        if (m_nLifterState != STATE_MOVING)
            m_nLifterState = STATE_IDLE;
    }
    if (nVer >= LIFTER_V2_IO_MARKS)
    {
        for (std::size_t i = 0; i < nFloors; ++i)
            ar.Field(m_anIOMark[i]);
        for (std::size_t i = 0; i < nFloors; ++i)
            ar.Field(m_anIOMark2[i]);
    }
    ar.Field(nVer, LIFTER_V2_IO_MARKS, m_bColumnVisible);
    ar.Field(nVer, LIFTER_V3_MARK_VISIBLE, m_bIOMarkVisible);
    // On reading, these points are replaced by the refresh at the end; they still have to be read
    // so that the archive stands at the record's end.
    if (nVer >= LIFTER_V6_MARK_POINTS)
        for (std::size_t i = 0; i < nFloors; ++i)
        {
            for (float& f : m_afIOMarkPoint[i])
                ar.Field(f);
            for (float& f : m_afIOMarkPoint2[i])
                ar.Field(f);
        }
    if (bStoring)
        return;
    for (std::size_t i = 0; i < nFloors; ++i)
    {
        // Stored states are brought into 0 to 3 once here, so the members hold usable states from
        // the start.
        m_anIOMark[i] = MarkIndex(m_anIOMark[i]);
        m_anIOMark2[i] = MarkIndex(m_anIOMark2[i]);
    }
    // The document is set before the registry lookup below, which casts this very pointer. Records
    // older than version 4 carry no IO points and are queued for completion after loading.
    m_pDocument = ar.m_pElementDocument;
    if (nVer < LIFTER_V4_IO_POINTS)
        if (auto* pReg = dynamic_cast<CElementRegistryServices*>(m_pDocument))
            pReg->AddPostLoadFixup(this);
    // Color3 comes from the base record read above, so it is available to stand in for the Color1
    // that older records lack.
    if (nVer < LIFTER_V5_COLOUR1)
        SetColor1(m_fColor3R, m_fColor3G, m_fColor3B);
    RefreshIOMarkPoints();
}

// ---- Properties ----

void CGLLifter::AddClassProperties(CPropertyList& list)
{
    using L = CGLLifter;
    CGLElement::AddClassProperties(list);
    AddSpeedProperty(list, "VerticalSpeed", &L::GetVerticalSpeed, &L::SetVerticalSpeed);
    AddLengthProperty(list, "PlatformLength", &L::GetPlatformLength, &L::SetPlatformLength);
    AddLengthProperty(list, "PlatformHeight", &L::GetPlatformHeight, &L::SetPlatformHeight);
    AddLengthProperty(list, "PlatformWidth", &L::GetPlatformWidth, &L::SetPlatformWidth);
    AddLengthProperty(list, "LifterHeight", &L::GetLifterHeight, &L::SetLifterHeight);
    AddLengthProperty(list, "LifterColumnDiameter", &L::GetLifterColumnDiameter,
                      &L::SetLifterColumnDiameter);
}

void CGLLifter::GetStandardProperties(CPropertyList& list)
{
    using L = CGLLifter;
    BuildStandardProperties(list);
    // The general rows go first, because groups and rows named Dimention and Speed are added again
    // below, bound to the lifter's own accessors.
    for (const char* psz : {"Dimention", "BarCode", "Color2", "Color3", "Speed", "Form"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Height", &L::GetLifterHeight, &L::SetLifterHeight);
    CPropertyList& platform =
        AddPropertyGroup(list, "Dimention-Platform", "Dimention")->GetChildren();
    AddLengthProperty(platform, "Length", &L::GetPlatformLength, &L::SetPlatformLength);
    AddLengthProperty(platform, "Height", &L::GetPlatformHeight, &L::SetPlatformHeight);
    AddLengthProperty(platform, "Width", &L::GetPlatformWidth, &L::SetPlatformWidth);
    AddSpeedProperty(list, "Speed", &L::GetVerticalSpeed, &L::SetVerticalSpeed, "Color1");
    AddBoolProperty(list, "ColumnVisible", &L::GetColumnVisible, &L::SetColumnVisible);
    AddBoolProperty(list, "IOMarkVisible", &L::IsIOMarkVisible, &L::SetIOMarkVisible);
}

// ---- Type defaults ----

std::string CGLLifter::FormatProfileValue(float f)
{
    return FormatProfileNumber(static_cast<double>(f));
}

void CGLLifter::WriteProfileDefaults(const std::string& s, const std::string& f)
{
    // Each key here must match the one in ReadProfileDefaults, letter for letter, or the stored
    // value is not found again.
    WriteProfileSpeed(s, f, "LifterSpeed", m_fVerticalSpeed);
    WriteProfileFloat(s, f, "LifterHeight", m_fLifterHeight);
    WriteProfileFloat(s, f, "LifterPlatformLength", m_fPlatformLength);
    WriteProfileFloat(s, f, "LifterPlatformHeight", m_fPlatformHeight);
    WriteProfileFloat(s, f, "LifterPlatformWidth", m_fPlatformWidth);
    WriteProfileColor1(s, f, this);
    WriteProfileBool(s, f, "ColumnVisible", m_bColumnVisible != 0);
    WriteProfileBool(s, f, "IOMarkVisible", m_bIOMarkVisible != 0);
}

void CGLLifter::ReadProfileDefaults(const std::string& s, const std::string& f)
{
    using L = CGLLifter;
    // Values go in through the setters rather than into the fields, so whatever a setter does
    // besides storing also applies to type defaults.
    SyncProfileSpeed(s, f, "LifterSpeed", this, &L::GetVerticalSpeed, &L::SetVerticalSpeed);
    SyncProfileFloat(s, f, "LifterHeight", this, &L::GetLifterHeight, &L::SetLifterHeight);
    SyncProfileFloat(s, f, "LifterPlatformLength", this, &L::GetPlatformLength,
                     &L::SetPlatformLength);
    SyncProfileFloat(s, f, "LifterPlatformHeight", this, &L::GetPlatformHeight,
                     &L::SetPlatformHeight);
    SyncProfileFloat(s, f, "LifterPlatformWidth", this, &L::GetPlatformWidth, &L::SetPlatformWidth);
    SyncProfileColor1(s, f, this);
    SyncProfileBool(s, f, "ColumnVisible", this, &L::SetColumnVisible, true);
    SyncProfileBool(s, f, "IOMarkVisible", this, &L::SetIOMarkVisible, true);
}

void CGLLifter::ExchangeProfileDefaults(int bWrite)
{
    // Both directions share one section name; the flag and the two callbacks let the helper choose
    // between writing and reading.
    ExchangeProfileSection(
        bWrite, LIFTER_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfileDefaults(s, f); });
}

// ---- The IO point ----

CGLLifterIOPoint::CGLLifterIOPoint()
{
    CGLLifterIOPoint::InitializeElement();
}

CGLLifterIOPoint::~CGLLifterIOPoint()
{
    // The parent link is cleared only after this call, as OnElementDeleted uses it to recognise a
    // floor point even when the list no longer holds it. A parent of another class is not told.
    if (auto* pLifter = dynamic_cast<CGLLifter*>(m_pParentDevice))
        pLifter->OnElementDeleted(this);
    m_pParentDevice = nullptr;
}

void CGLLifterIOPoint::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nPointVersion = IO_POINT_VERSION;
}

void CGLLifterIOPoint::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The version word is read to move past it, and the member is then set to the current version
    // whatever the record held.
    ar.SerializeVersion(IO_POINT_VERSION, CArchive::EVERY_VERSION, "CGLLifterIOPoint");
    m_nPointVersion = IO_POINT_VERSION;
}

void CGLLifterIOPoint::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bParts = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bParts, &bBody);
    auto* pLifter = dynamic_cast<CGLLifter*>(m_pParentDevice);
    float W = 0.0f, L = 0.0f, u1 = 0.0f, v1 = 0.0f, u2 = 0.0f, v2 = 0.0f;
    // Directions come from the parent lifter at each draw, so cycling a mark shows without
    // touching the point. Without a lifter, or with a floor beyond its count, no mark is drawn.
    if (bBody && pLifter != nullptr &&
        pLifter->GetIOMarkDirections(m_nFloor, &W, &L, &u1, &v1, &u2, &v2))
    {
        glLoadName(static_cast<GLuint>(m_nId));
        ElevatorParts::SetColour(this, m_fColor1R, m_fColor1G, m_fColor1B);
        glNormal3f(0.0f, 1.0f, 0.0f);
        const COutlineFaces outline; // outlined while the Frames switch is on
        glBegin(GL_TRIANGLES);
        for (int nMark = 0; nMark < 2; ++nMark)
        {
            const float u = nMark == 0 ? u1 : u2, v = nMark == 0 ? v1 : v2;
            // The factors place two arrows outside the platform. With both states 0 and W = 1.1,
            // the first has its base at x = -0.99 and its tip at -0.55, the platform's edge, so it
            // points in; the second has its base at -1.21 and its tip at -1.65, so it points out.
            // The -1.1 undoes the negated second direction, which puts both arrows on the side
            // their states name.
            const float f = nMark == 0 ? 0.9f : -1.1f;
            const float cx = f * W * u, cz = f * L * v;
            glVertex3f(cx - 0.2f * v * W, 0.0f, cz + 0.2f * u * L);
            glVertex3f(cx - 0.4f * u * W, 0.0f, cz - 0.4f * v * L);
            glVertex3f(cx + 0.2f * v * W, 0.0f, cz - 0.2f * u * L);
        }
        glEnd();
    }
    glPopMatrix();
}
