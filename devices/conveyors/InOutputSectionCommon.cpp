// The section base: defaults, docking points, children, its own record and the drawing of the
// deck with its mechanism.
#include "devices/conveyors/InOutputSectionCommon.h"

#include "devices/vehicles/GLCarTrack.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

// Gives a section its two end points, its child sections and held loads, its archive record and
// its picture. One table of ends, chosen by the action, feeds the docking geometry in local
// coordinates and the positions in world coordinates, so both agree. The action, the lift position
// and the two held-load slots are shared state: they decide where loads are drawn and which
// drawing path runs. Loads are drawn either inside the section's own frame or, while their placed
// flag is set, by a separate pass outside it.
IMPLEMENT_SERIAL(CInOutputSectionCommon, CGLElement, 1)

namespace
{
// These numbers are stored in saved records, so a value must keep its meaning. A new field needs a
// new highest number, and the last constant must then be moved to it, because that is the version
// written.
enum : int
{
    SECTION_V1 = 1,        // seven mechanism floats, action
    SECTION_V2_ARROWS = 2, // + both arrow switches
    SECTION_V3_GROUP = 3,  // + job-request group
    SECTION_V4_DECK = 4,   // + deck form
    SECTION_V5_MATRIX = 5, // + matrix calculator
    IN_OUTPUT_SECTION_COMMON_SECTION_VERSION = SECTION_V5_MATRIX,
};

// The parameter order is along, height, across: pZ receives the height and pY the sideways
// coordinate, unlike OpenGL, where y is up. Any pointer may be null when the caller doesn't want
// that value.
void InOutputSectionCommonPut(float* pX, float* pZ, float* pY, float x, float z, float y)
{
    if (pX)
        *pX = x;
    if (pZ)
        *pZ = z;
    if (pY)
        *pY = y;
}

// Fills four floats, so a non-null pTurn must point to at least that many.
void PutTurn(float* pTurn, float fDegrees)
{
    if (pTurn == nullptr)
        return;
    pTurn[0] = 0.0f; // count
    pTurn[1] = 0.0f;
    pTurn[2] = fDegrees; // about the vertical axis
    pTurn[3] = 0.0f;
}
} // namespace

CInOutputSectionCommon::CInOutputSectionCommon()
{
    CInOutputSectionCommon::InitializeElement();
}

// While the document is closing, or without one, the children are left alone; otherwise they are
// removed together with the section that keeps them.
CInOutputSectionCommon::~CInOutputSectionCommon()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    RemoveElementsOfList(m_pDocument, m_ChildList, true);
}

// Resets the section's settings but touches neither the child list nor the held loads, so a
// repeated call drops none of them. Length, width and height belong to the base class and are
// given this section's own starting values here.
void CInOutputSectionCommon::InitializeElement()
{
    m_nDeckForm = 0;
    m_fBarDiameter = 0.1f;
    m_fBarLength = 4.0f;
    m_fLiftPosition = 0.0f;
    m_fLiftUpMax = 0.5f;
    m_fLiftDownMin = 0.02f;
    m_fAnimationSpeed1 = 0.2f;
    m_fAnimationSpeed2 = 0.2f;
    m_nAction = ACTION_PLAIN;
    m_bArrow1 = 1;
    m_bArrow2 = 0;
    m_fLoadRotation = 0.0f;
    m_bOwnArchive = 0;
    m_strJobRequestGroup.clear();
    m_nVersion = IN_OUTPUT_SECTION_COMMON_SECTION_VERSION;
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fDXFOffsetX = m_fDXFOffsetY = m_fDXFOffsetZ = 0.0f;
}

// ---- Docking points and children ----

bool CInOutputSectionCommon::GetEndPoints(float& fEntryX, float& fEntryTurn, float& fExitX,
                                          float& fExitTurn) const
{
    // Ends are local x values with the turn facing outwards. With the default length of 1.3 the
    // entry lies at -0.65 and the exit at 0.65. A bar runs the other way and uses its bar length:
    // 4.0 gives an entry at 2.0 and an exit at -2.0. For any other action the outputs stay
    // unwritten, so callers must test the result.
    switch (m_nAction)
    {
    case 0:
    case 1:
    case 3:
        fEntryX = -m_fLength / 2.0f, fEntryTurn = 180.0f;
        fExitX = m_fLength / 2.0f, fExitTurn = 0.0f;
        return true;
    case ACTION_BAR:
        fEntryX = m_fBarLength / 2.0f, fEntryTurn = 0.0f;
        fExitX = -m_fBarLength / 2.0f, fExitTurn = 180.0f;
        return true;
    default:
        return false;
    }
}

// Answers in local coordinates at deck height. When the action has no ends it returns 0 and leaves
// the caller's values as they were.
int CInOutputSectionCommon::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    float fEntryX = 0.0f, fEntryTurn = 0.0f, fExitX = 0.0f, fExitTurn = 0.0f;
    if (!GetEndPoints(fEntryX, fEntryTurn, fExitX, fExitTurn))
        return 0;
    InOutputSectionCommonPut(pX, pZ, pY, fExitX, m_fHeight, 0.0f);
    PutTurn(pTurn, fExitTurn);
    return 1;
}

int CInOutputSectionCommon::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    float fEntryX = 0.0f, fEntryTurn = 0.0f, fExitX = 0.0f, fExitTurn = 0.0f;
    if (!GetEndPoints(fEntryX, fEntryTurn, fExitX, fExitTurn))
        return 0;
    InOutputSectionCommonPut(pX, pZ, pY, fEntryX, m_fHeight, 0.0f);
    PutTurn(pTurn, fEntryTurn);
    return 1;
}

bool CInOutputSectionCommon::GetEndPointsAlong(float& fEntryX, float& fExitX) const
{
    float fEntryTurn = 0.0f, fExitTurn = 0.0f;
    return GetEndPoints(fEntryX, fEntryTurn, fExitX, fExitTurn);
}

// The local point is passed as along, height, across and transformed in place, then handed out in
// the same X, Z, Y order as the local answers.
void CInOutputSectionCommon::PutWorldPoint(float x, float h, float z, float* pX, float* pZ,
                                           float* pY)
{
    CVect3f p(x, h, z);
    LocalToWorld(p);
    InOutputSectionCommonPut(pX, pZ, pY, static_cast<float>(p.x), static_cast<float>(p.y),
                             static_cast<float>(p.z));
}

// Index 0 is the sole position, and it means the exit end; GetEndPosition answers the entry end
// under the same rule.
int CInOutputSectionCommon::GetPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    float fEntryX = 0.0f, fExitX = 0.0f;
    if (nIndex != 0 || !GetEndPointsAlong(fEntryX, fExitX))
        return 0;
    PutWorldPoint(fExitX, m_fHeight, 0.0f, pX, pZ, pY);
    return 1;
}

int CInOutputSectionCommon::GetEndPosition(int nIndex, float* pX, float* pZ, float* pY)
{
    float fEntryX = 0.0f, fExitX = 0.0f;
    if (nIndex != 0 || !GetEndPointsAlong(fEntryX, fExitX))
        return 0;
    PutWorldPoint(fEntryX, m_fHeight, 0.0f, pX, pZ, pY);
    return 1;
}

// Despite the name this is the entry end in world coordinates, and GetBoxMax gives the exit end.
// The two are not sorted: an unturned bar of 4.0 has its local entry at +2.0 and its exit at -2.0,
// so code that needs a true minimum must compare them itself.
void CInOutputSectionCommon::GetBoxMin(float* pX, float* pZ, float* pY)
{
    float fEntryX = 0.0f, fExitX = 0.0f;
    if (GetEndPointsAlong(fEntryX, fExitX))
        PutWorldPoint(fEntryX, m_fHeight, 0.0f, pX, pZ, pY);
    else
        CGLElement::GetBoxMin(pX, pZ, pY);
}

void CInOutputSectionCommon::GetBoxMax(float* pX, float* pZ, float* pY)
{
    float fEntryX = 0.0f, fExitX = 0.0f;
    if (GetEndPointsAlong(fEntryX, fExitX))
        PutWorldPoint(fExitX, m_fHeight, 0.0f, pX, pZ, pY);
    else
        CGLElement::GetBoxMax(pX, pZ, pY);
}

// nComponent is 0 for X, 1 for the height and 2 for the sideways value; it also indexes the
// three-element array below, so no other value may be passed. An action without ends falls back to
// the base class position.
float CInOutputSectionCommon::ExitEndComponent(int nComponent)
{
    float fEntryX = 0.0f, fExitX = 0.0f;
    if (!GetEndPointsAlong(fEntryX, fExitX))
        return nComponent == 0   ? CGLElement::GetWorldPositionX()
               : nComponent == 1 ? CGLElement::GetWorldPositionZ()
                                 : CGLElement::GetWorldPositionY();
    float a[3] = {};
    PutWorldPoint(fExitX, m_fHeight, 0.0f, &a[0], &a[1], &a[2]);
    return a[nComponent];
}

float CInOutputSectionCommon::GetWorldPositionX(int /*nIndex*/)
{
    return ExitEndComponent(0);
}

float CInOutputSectionCommon::GetWorldPositionZ(int /*nIndex*/)
{
    return ExitEndComponent(1);
}

float CInOutputSectionCommon::GetWorldPositionY(int /*nIndex*/)
{
    return ExitEndComponent(2);
}

// A null parent fails the cast as well, so a section without a track answers its plain local x.
float CInOutputSectionCommon::PositionOnParentTrack() const
{
    if (auto* pTrack = dynamic_cast<CGLCarTrackBase*>(m_pParentDevice))
        return static_cast<float>(pTrack->GetStationPosition(this));
    return GetLocalX();
}

// The node gets the distance covered and the rest of the length, which always add up to m_fLength:
// 0.4 on a 1.3 section leaves 0.9.
bool CInOutputSectionCommon::FindRouteStep(int nKind, CPathFinder& finder,
                                           CRouteNodeOwner* pElement, double dDistance,
                                           int /*nTag*/, CPathFinderNode*& pNode)
{
    return CPathFinder::MakeElementNode(finder, pElement, dDistance, m_fLength - dDistance, nKind,
                                        pNode);
}

bool CInOutputSectionCommon::CanRouteThrough(CPathFinderNodeList& list)
{
    // The node sits in the middle, so a route is charged the same half length on either side: 0.65
    // and 0.65 for the default 1.3.
    AddDeviceNode(this, list, 3, m_fLength / 2.0, m_fLength / 2.0);
    return true;
}

// The form is read at the moment of adding: Form 5 turns a child section into a lift, any other
// form sets it back to plain. Duplicates are not filtered out, so each call adds one list entry.
void CInOutputSectionCommon::OnChildAdded(CGLElement* pChild)
{
    if (pChild == nullptr)
        return;
    m_ChildList.push_back(pChild);
    auto* pSection = dynamic_cast<CInOutputSectionCommon*>(pChild);
    if (m_nForm == 5)
    {
        if (pSection)
            pSection->SetAction(ACTION_LIFT);
        // Any kind of child is raised here, not just sections. The middle argument is the height:
        // with the default 0.3 the child stands at 0.6, while its other two coordinates are kept.
        pChild->SetLocalPosition(pChild->GetLocalX(), m_fHeight + 0.3f, pChild->m_fPositionY);
    }
    else if (pSection)
        pSection->SetAction(ACTION_PLAIN);
}

// The loop walks a copy of the child list, so it stays valid even if selecting a child changes the
// original.
void CInOutputSectionCommon::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects();
    // What it keeps as its children goes in the same step and comes back with its undo.
    for (CGLElement* p : CElementList(m_ChildList))
        SelectHeldForDeletion(p);
}

void CInOutputSectionCommon::RemoveHeldLoads()
{
    CGLElement* aHeld[] = {m_pHeldObject1, m_pHeldObject2};
    // The slots are emptied before anything is removed, so code that runs during the removal no
    // longer finds these loads here.
    m_pHeldObject1 = m_pHeldObject2 = nullptr;
    // One load may fill both slots; without this it would be removed twice.
    if (aHeld[1] == aHeld[0])
        aHeld[1] = nullptr;
    for (CGLElement* p : aHeld)
    {
        if (p == nullptr)
            continue;
        // The link is cut only if it still points here; a load that already belongs to another
        // device keeps its parent.
        if (p->GetParentDevice() == this)
            p->SetParentLink(nullptr);
        if (m_pDocument)
            m_pDocument->RemoveElement(p, 1);
    }
}

// Reports zero inlets and zero outlets as a valid answer: the result is true, so a caller does not
// take it for a failure.
bool CInOutputSectionCommon::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = 0;
    if (pOutlets)
        *pOutlets = 0;
    return true;
}

// The first slot decides: when it is empty the count is 0, whatever the second one holds.
int CInOutputSectionCommon::GetWorkCount() const
{
    if (m_pHeldObject1 == nullptr)
        return 0;
    return m_pHeldObject2 != nullptr ? 2 : 1;
}

void CInOutputSectionCommon::BuildSectionStandardProperties(CPropertyList& list)
{
    using C = CInOutputSectionCommon;
    using E = CGLElement;
    BuildStandardProperties(list);
    // The base rows must go before the new group is added, since that group reuses the name
    // "Dimention" and would be taken out with them.
    for (const char* psz : {"Dimention", "Color3", "Speed", "BarCode", "Layer"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Length", &E::GetLength, &E::SetLength);
    // The section's own Height: the raised top a lift output section answers is not its height.
    AddLengthProperty(dim, "Height", &C::GetOwnHeight, &C::SetOwnHeight);
    AddLengthProperty(dim, "Width", &E::GetWidth, &E::SetWidth);
    AddLengthProperty(dim, "BarLength", &C::GetBarLength, &C::SetBarLength);
    AddLengthProperty(dim, "BarDiameter", &C::GetBarDiameter, &C::SetBarDiameter);
    // This row edits the deck form, which is separate from m_nForm: one picks the deck surface,
    // the other the legs and rails.
    AddIntProperty(list, "Form2", &C::GetDeckForm, &C::SetDeckForm, "Form");
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
}

// ---- Archive ----

void CInOutputSectionCommon::SerializeMechanism(CArchive& ar, int nVer)
{
    // The order of these fields is the layout of the record, for reading and writing alike, so
    // they must not be rearranged. Each names the version that brought it in: a version 2 record
    // ends after the arrow switches.
    for (float* pf : {&m_fBarDiameter, &m_fBarLength, &m_fLiftPosition, &m_fLiftUpMax,
                      &m_fLiftDownMin, &m_fAnimationSpeed1, &m_fAnimationSpeed2})
        ar.Field(nVer, SECTION_V1, *pf);
    ar.Field<std::int32_t>(nVer, SECTION_V1, m_nAction);
    ar.Field<std::int32_t>(nVer, SECTION_V2_ARROWS, m_bArrow1);
    ar.Field<std::int32_t>(nVer, SECTION_V2_ARROWS, m_bArrow2);
    ar.Field(nVer, SECTION_V3_GROUP, m_strJobRequestGroup);
    ar.Field<std::int32_t>(nVer, SECTION_V4_DECK, m_nDeckForm);
    // The calculator writes a record of its own and takes no version here, hence the explicit
    // test; reading it from an older record would run into whatever follows.
    if (nVer >= SECTION_V5_MATRIX)
        m_MatrixCalculator.Serialize(ar);
}

void CInOutputSectionCommon::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // With the flag set, just the base part passes through here. The flag is not stored in this
    // record, so it must have the same value on reading as on writing or the stream falls out of
    // step.
    if (m_bOwnArchive)
        return;
    // A newer program's record holds nothing more than version 5's: it reads as version 5.
    const int nVer = ar.SerializeVersion(IN_OUTPUT_SECTION_COMMON_SECTION_VERSION,
                                         CArchive::EVERY_VERSION, "CInOutputSectionCommon");
    SerializeMechanism(ar, nVer);
    // The member now names the layout the section is saved in, not the one it was read from.
    m_nVersion = IN_OUTPUT_SECTION_COMMON_SECTION_VERSION;
}

// ---- Type defaults ----

void CInOutputSectionCommon::WriteSectionProfile(const std::string& strSection,
                                                 const std::string& strFile)
{
    // The key names here and in ReadSectionProfile must stay identical, or a saved default is not
    // found again.
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileFloat(strSection, strFile, "BarLength", m_fBarLength);
    WriteProfileFloat(strSection, strFile, "BarDiameter", m_fBarDiameter);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
    WriteProfileForm(strSection, strFile, "Form_2", m_nDeckForm);
    WriteProfileBool(strSection, strFile, "Arrow", m_nShowMark1 != 0);
}

void CInOutputSectionCommon::ReadSectionProfile(const std::string& strSection,
                                                const std::string& strFile)
{
    using C = CInOutputSectionCommon;
    using E = CGLElement;
    // The base-typed pointer goes with the &E:: accessors; the calls using &C:: accessors pass
    // this instead.
    E* pElement = this;
    SyncProfileFloat(strSection, strFile, "Length", pElement, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", pElement, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", pElement, &E::GetWidth, &E::SetWidth);
    SyncProfileFloat(strSection, strFile, "BarLength", this, &C::GetBarLength, &C::SetBarLength);
    SyncProfileFloat(strSection, strFile, "BarDiameter", this, &C::GetBarDiameter,
                     &C::SetBarDiameter);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", pElement, &E::GetForm, &E::SetForm);
    SyncProfileForm(strSection, strFile, "Form_2", this, &C::GetDeckForm, &C::SetDeckForm);
    SyncProfileBool(strSection, strFile, "Arrow", pElement, &E::SetShowMark1, true);
}

// ---- Drawing ----

void CInOutputSectionCommon::DrawArrows(float fAbove) const
{
    // Selecting a section shows its arrows even when the mark is off, but m_bArrow1 and m_bArrow2
    // still decide which directions appear.
    if (!(m_nShowMark1 || m_bSelected))
        return;
    // Unlit, the red shows at full strength from every side. On return lighting is switched on and
    // the colour is still red, so the callers set a colour again before the next part.
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 0.0f, 0.0f);
    glPushMatrix();
    glTranslatef(0.0f, fAbove, 0.0f);
    if (m_bArrow1)
        DrawArrowLines(m_fLength / 3.0, 1.0);
    // The half turn makes the second arrow point against the first; the pop below undoes it.
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    if (m_bArrow2)
        DrawArrowLines(m_fLength / 3.0, 1.0);
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

void CInOutputSectionCommon::Draw(CQoremuView* pView) const
{
    // The view leaves out invisible elements of its own; a section on a track or a crane is
    // drawn by its holder, so it looks itself.
    if (!IsVisible() && !IsShowingHiddenElements(pView))
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    // DrawElementCommon fills both flags, and they are independent: loads can be drawn without the
    // body and the reverse.
    int bLoads = 0, bBody = 0;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (m_nAction == ACTION_BAR)
    {
        DrawBarForm(pView, bLoads, bBody);
        glPopMatrix();
        return;
    }
    // The z argument is a height, so it goes into OpenGL's y.
    auto drawAt = [pView](CGLElement* p, float x, float z)
    {
        glPushMatrix();
        glTranslatef(x, z, 0.0f);
        p->Draw(pView);
        glPopMatrix();
    };
    if (bLoads)
    {
        // Children start from the entry end and ride with the lift, as does the load in the first
        // slot.
        for (CGLElement* p : m_ChildList)
            if (p)
                drawAt(p, -m_fLength / 2.0f, m_fLiftPosition + m_fHeight + 0.0133f);
        // The second load stays at deck height and does not follow the lift. In double mode two
        // loads of length 0.8 are placed at -0.4 and 0.5, which is 0.9 apart: their length plus a
        // gap of 0.1.
        if (m_pHeldObject2)
            drawAt(m_pHeldObject2, -m_pHeldObject2->GetLength() / 2.0f, m_fHeight);
        // A load whose placed flag is set rides to a car in the world (DrawLoadInTransfer), in
        // double mode too: drawn here as well it would show twice.
        if (m_pHeldObject1 && m_nDoubleMode && m_pHeldObject1->IsPlacedDevice() == 0)
            drawAt(m_pHeldObject1, m_pHeldObject1->GetLength() / 2.0f + 0.1f,
                   m_fLiftPosition + m_fHeight);
        else if (m_pHeldObject1 && m_pHeldObject1->IsPlacedDevice() == 0)
            drawAt(m_pHeldObject1, 0.0f, m_fLiftPosition + m_fHeight);
    }
    if (bBody)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        glPushMatrix();
        glTranslatef(0.0f, m_fHeight, 0.0f);
        if (m_nAction == ACTION_LIFT)
        {
            // Both posts stand 0.05 of the height above the deck and rise with the lift; the
            // deck stays where it is.
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            glPushMatrix();
            glTranslatef(0.0f, 0.05f * m_fHeight, 0.0f);
            // The post height is the lift position itself, so a lowered lift at 0 shows no posts.
            // At the default size each post is 0.065 long and 0.96 wide, and the pair stands 0.78
            // apart.
            DrawBoxPairOnBase(0.05 * m_fLength, m_fLiftPosition, 0.8 * m_fWidth, 0.6 * m_fLength,
                              0.0, 0.0, 1);
            glPopMatrix();
        }
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        glPushMatrix();
        // Form 2 is a roller deck and Form 0 a closed slab; any other value leaves the deck open.
        if (m_nDeckForm == 2)
        {
            glTranslatef(0.0f, -0.02f, 0.0f);
            for (int i = 0; i < 6; ++i)
            {
                glPushMatrix();
                // Each roller sits in the middle of its sixth of the length: at 1.3 the first is
                // at -0.542, the last at 0.542. It starts at one side edge, and the quarter turn
                // below lays it across the full width.
                glTranslatef(m_fLength * (static_cast<float>(i) + 0.5f) / 6.0f - m_fLength / 2.0f,
                             0.0f, -m_fWidth / 2.0f);
                glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
                DrawTube(0.02, m_fWidth, 8, 1);
                glPopMatrix();
            }
        }
        else if (m_nDeckForm == 0)
        {
            // Lowering the slab by its own thickness puts its top exactly at m_fHeight, the level
            // the loads and docking points use.
            glTranslatef(0.0f, -0.0267f, 0.0f);
            DrawBoxOnBase(m_fLength, 0.0267, m_fWidth, 1);
        }
        // Drops the lowering of rollers or slab, so the arrow height counts from the deck level
        // itself.
        glPopMatrix();
        DrawArrows(0.05f * m_fHeight + 0.01f);
        // Back to floor level, from which the legs and rails are built.
        glPopMatrix();
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // Form 2 has no frame at all, Form 1 just the two end supports, and every other form adds
        // side rails and inner legs.
        if (m_nForm != 2)
        {
            const double dLeg = m_fWidth / 15.0;
            // Spacing the pair by the length less one leg keeps the outer faces flush with the
            // ends: width 1.2 gives a leg of 0.08, centres 1.22 apart and faces at -0.65 and 0.65.
            DrawBoxPairOnBase(dLeg, m_fHeight, m_fWidth, m_fLength - dLeg, 0.0, 0.0, 1);
            if (m_nForm != 1)
            {
                glPushMatrix();
                // The upper rails are 0.08 high, so they end level with the deck.
                glTranslatef(0.0f, m_fHeight - 0.08f, 0.0f);
                DrawBoxPairOnBase(m_fLength, 0.08, dLeg, 0.0, 0.0, m_fWidth - dLeg, 1);
                glPopMatrix();
                for (int i = 1; i < 4; ++i)
                {
                    glPushMatrix();
                    // The end supports already stand, so just the three inner quarter points get
                    // legs: -0.325, 0 and 0.325 at length 1.3.
                    glTranslatef(m_fLength * static_cast<float>(i) / 4.0f - m_fLength / 2.0f, 0.0f,
                                 0.0f);
                    DrawBoxPairOnBase(dLeg, m_fHeight, dLeg, 0.0, 0.0, m_fWidth - dLeg, 1);
                    glPopMatrix();
                }
                DrawBoxPairOnBase(m_fLength, dLeg, dLeg, 0.0, 0.0, m_fWidth - dLeg, 1);
            }
        }
    }
    glPopMatrix();
}

// Draws the first load without applying this section's placement, so the load's own coordinates
// count in the caller's frame. The placed-flag test is the opposite of the one in Draw; change
// both together or the load shows twice or not at all.
void CInOutputSectionCommon::DrawLoadInTransfer(CQoremuView* pView) const
{
    // The bar carriage draws its load itself.
    if (m_nAction == ACTION_BAR || m_pHeldObject1 == nullptr ||
        m_pHeldObject1->IsPlacedDevice() == 0 || (!IsVisible() && !IsShowingHiddenElements(pView)))
        return;
    glPushMatrix();
    m_pHeldObject1->Draw(pView);
    glPopMatrix();
}

void CInOutputSectionCommon::DrawBarForm(CQoremuView* pView, int bDrawLoads, int bDrawBody) const
{
    // On a bar the lift position is a horizontal travel. With length 1.3 and bar 4.0 the carriage
    // centre starts at -1.35, covering -2.0 to -0.7, flush with the exit end; a position of 2.7
    // brings it to 1.35, flush with the entry end.
    const float fTravel = (m_fLength - m_fBarLength) / 2.0f + m_fLiftPosition;
    if (bDrawBody)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        DrawBoxPairOnBase(m_fBarLength, m_fBarDiameter, m_fBarDiameter, 0.0, 0.0, 0.8 * m_fWidth,
                          1);
        glPushMatrix();
        // The carriage rides on top of the two bars, so it is raised by their thickness.
        glTranslatef(fTravel, m_fBarDiameter, 0.0f);
        DrawBoxOnBase(m_fLength, 0.3 * m_fHeight, m_fWidth, 1);
        DrawArrows(0.3f * m_fHeight + 0.01f);
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fLength, m_fHeight, 0.8 * m_fWidth, 1);
        glPopMatrix();
    }
    if (bDrawLoads)
    {
        glPushMatrix();
        // Loads share the carriage's travel and rest on its top: 0.1 + 0.3 = 0.4 above the floor
        // by default.
        glTranslatef(fTravel, m_fBarDiameter + m_fHeight, 0.0f);
        if (m_pHeldObject1)
            m_pHeldObject1->Draw(pView);
        for (CGLElement* p : m_WorkList)
        {
            // These moves add up, since nothing is popped inside the loop: by default the listed
            // loads stand at 0.7, 1.0 and so on, above the held load at 0.4. A null entry still
            // uses up its level.
            glTranslatef(0.0f, m_fHeight, 0.0f);
            if (p)
                p->Draw(pView);
        }
        glPopMatrix();
    }
}
