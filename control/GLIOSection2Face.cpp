// The crane's input and output section: properties, named values, type defaults, context menu
// and drawing.
#include "control/GLIOSection.h"
#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLReserver.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/TransformFrame.h"
#include "kernel/MessageParam.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

namespace
{
// Exposes the section's settings three ways and draws it. Properties, named values and profile
// defaults reach the same members, mostly through the same getters and setters, so a setting
// renamed or added in one list usually has to be matched in the others. Form and Form2 choose the
// appearance, while the section kind derived from Form decides which mechanism is drawn and how
// far apart the end points lie. Draw places the element, then the loads and children, and leaves
// the body to DrawBody unless the section is a slide, which it draws itself.
const char* const IO_SECTION2_FACE_PROFILE_SECTION = "IOSection2";
}

void CGLIOSection2::AddClassProperties(CPropertyList& list)
{
    using S = CGLIOSection2;
    using E = CGLElement;
    CGLElement::AddClassProperties(list);
    // Has to follow the base call, which fills the list that this trims.
    RemoveColor3Properties(list);
    AddStringProperty(list, "ParentDeviceName", &E::GetParentDeviceName, &E::SetParentDeviceName);
    AddStringProperty(list, "DefDestination", &S::GetDefDestination, &S::SetDefDestination);
    AddStringProperty(list, "EmptyDestination", &S::GetEmptyDestination, &S::SetEmptyDestination);
    AddStringProperty(list, "NextDestination", &S::GetNextDestination, &S::SetNextDestination);
    // Arrow is the base element's ShowMark1 flag under another name; DrawBody tests the same flag.
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddFloatProperty(list, "AnimationSpeed1", &S::GetAnimationSpeed1, &S::SetAnimationSpeed1);
    AddFloatProperty(list, "AnimationSpeed2", &S::GetAnimationSpeed2, &S::SetAnimationSpeed2);
    AddFloatProperty(list, "BarDiameter", &S::GetBarDiameter, &S::SetBarDiameter);
    AddLengthProperty(list, "BarLength", &S::GetBarLength, &S::SetBarLength);
    AddLengthProperty(list, "LiftUpMax", &S::GetLiftUpMax, &S::SetLiftUpMax);
    AddTimeProperty(list, "TimeoutTimer", &S::GetTimeoutTimer, &S::SetTimeoutTimer);
    AddIntProperty(list, "InputRotateFrom", &S::GetInputRotateFrom, &S::SetInputRotateFrom);
    AddIntProperty(list, "OutputRotateFrom", &S::GetOutputRotateFrom, &S::SetOutputRotateFrom);
    AddIntProperty(list, "Mode", &S::GetModeProperty, &S::SetModeProperty);
}

void CGLIOSection2::GetStandardProperties(CPropertyList& list)
{
    using S = CGLIOSection2;
    using E = CGLElement;
    BuildStandardProperties(list);
    // Removal is by name, so the spelling "Dimention" must match the existing group exactly. The
    // old group goes before the new one is added, leaving a single group whose Height is bound to
    // the own height.
    for (const char* psz : {"Dimention", "Color3", "BarCode", "Layer"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Length", &E::GetLength, &E::SetLength);
    // The element's own Height: a lift's raised deck is not stored as its height.
    AddLengthProperty(dim, "Height", &S::GetOwnHeight, &S::SetOwnHeight);
    AddLengthProperty(dim, "Width", &E::GetWidth, &E::SetWidth);
    AddLengthProperty(dim, "BarLength", &S::GetBarLength, &S::SetBarLength);
    AddLengthProperty(dim, "BarDiameter", &S::GetBarDiameter, &S::SetBarDiameter);
    AddIntProperty(list, "Form2", &S::GetDeckForm, &S::SetDeckForm, "Form");
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
}

int CGLIOSection2::GetValue(const std::string& strName, CMessageParam& param)
{
    // Class properties take precedence; the names below are tried only when no property answers. A
    // return of 0 tells the caller that the name is unknown and that this method has put no value
    // in param.
    if (GetClassPropertyValue(this, strName, param))
        return 1;
    // This asks GetFreeRoom, not PeekFreeRoom, so the read can have effects: in CGLIOSection3 it
    // may start the direction timer or fire event 17 on a held section. With no asking element, a
    // CGLIOSection3 in the output direction reports 0.
    if (strName == "EntrySpace")
        param.SetFloat(GetFreeRoom(nullptr, nullptr));
    else if (strName == "ChildCount")
        param.SetInt(static_cast<int>(m_WorkList.size()));
    else if (strName == "Speed") // listed as readable but not among the class properties
        param.SetFloat(GetConveyerSpeed());
    else
        return 0;
    return 1;
}

int CGLIOSection2::SetValue(const std::string& strName, CMessageParam& param)
{
    if (SetClassPropertyValue(this, strName, param))
        return 1;
    // Listed as settable but not among the class properties.
    if (strName != "Speed")
        return 0;
    // The parameter is read as a double and narrowed to the float the setter takes.
    SetConveyerSpeed(static_cast<float>(param.GetDouble()));
    return 1;
}

void CGLIOSection2::GetValueList(std::vector<std::string>& list)
{
    // Assignment replaces whatever the caller's list held. Each entry is a name and a type joined
    // by a comma, and the name must be one that GetValue answers.
    list = {"Speed,FLOAT", "EntrySpace,FLOAT", "Power,BOOL", "ChildCount,INTEGER"};
}

void CGLIOSection2::GetSetValueList(std::vector<std::string>& list)
{
    // EntrySpace and ChildCount are left out because they are computed from the loads held and
    // have no branch in SetValue.
    list = {"Speed,FLOAT", "Power,BOOL"};
}

float CGLIOSection2::GetDimensionOffset(int nKind, int bUpper)
{
    // Kinds 1 to 3 share the bounds 0.1 and 10: kind 2 with bUpper 1 gives 10, with bUpper 0 gives
    // 0.1. Kind 4, or a bUpper of 2, goes to the base class.
    if (nKind >= 1 && nKind <= 3 && (bUpper == 0 || bUpper == 1))
        return bUpper == 1 ? 10.0f : 0.1f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

void CGLIOSection2::ShowContextMenu()
{
    // True only in direction 1 under a crane or a reserver, classes derived from them included. A
    // section without a parent fails both casts and so gets the menu with 1.
    const bool bServedOutput =
        m_nDirection == 1 && (dynamic_cast<CGLCrane*>(m_pParentDevice) != nullptr ||
                              dynamic_cast<CGLReserver*>(m_pParentDevice) != nullptr);
    TrackElementMenu(bServedOutput ? 0 : 1, 438, this);
}

void CGLIOSection2::ExchangeProfileDefaults(int bWrite)
{
    using S = CGLIOSection2;
    using E = CGLElement;
    // The first lambda writes members directly, while the second reads back through setters. Keys
    // must agree between the two, or a saved default is not found again.
    ExchangeProfileSection(
        bWrite, IO_SECTION2_FACE_PROFILE_SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileSpeed(s, f, "Speed", m_fSpeed);
            WriteProfileFloat(s, f, "Length", m_fLength);
            // The own Height, which reading sets: a lift's raised deck written as its height
            // would make every new section taller by LiftUpMax at each save of the defaults.
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileFloat(s, f, "Width", m_fWidth);
            WriteProfileFloat(s, f, "BarLength", m_fBarLength);
            WriteProfileFloat(s, f, "BarDiameter", m_fBarDiameter);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileForm(s, f, "Form_1", m_nForm);
            WriteProfileForm(s, f, "Form_2", m_nDeckForm);
            WriteProfileBool(s, f, "Arrow", m_nShowMark1 != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            E* pElement = this;
            SyncProfileSpeed(s, f, "Speed", pElement, &E::GetSpeed, &E::SetSpeed);
            SyncProfileFloat(s, f, "Length", pElement, &E::GetLength, &E::SetLength);
            SyncProfileFloat(s, f, "Height", this, &S::GetOwnHeight, &S::SetOwnHeight);
            SyncProfileFloat(s, f, "Width", pElement, &E::GetWidth, &E::SetWidth);
            SyncProfileFloat(s, f, "BarLength", this, &S::GetBarLength, &S::SetBarLength);
            SyncProfileFloat(s, f, "BarDiameter", this, &S::GetBarDiameter, &S::SetBarDiameter);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
            SyncProfileForm(s, f, "Form_1", pElement, &E::GetForm, &E::SetForm);
            SyncProfileForm(s, f, "Form_2", this, &S::GetDeckForm, &S::SetDeckForm);
            SyncProfileBool(s, f, "Arrow", pElement, &E::SetShowMark1, m_nShowMark1 != 0);
        });
    // Reading may have changed Form, and drawing and end points branch on the section kind, so the
    // kind is brought into line here. It runs after a write as well.
    UpdateKindFromForm();
}

// ---- Drawing ----

// Set when the direction changes, when the section is read or its parameters loaded, and at
// each run reset; the drawing, which changes nothing, does not set them.
void CGLIOSection2::UpdateEndPoints()
{
    // A slide spans its bar rather than its table: with Length 2 and BarLength 6 the ends lie at
    // -3 and +3, for other kinds at -1 and +1.
    const float x = m_nSectionKind == KIND_SLIDE ? m_fBarLength / 2.0f : m_fLength / 2.0f;
    const CVect3f plus = LocalToReference(x, m_fHeight, 0.0f);
    const CVect3f minus = LocalToReference(-x, m_fHeight, 0.0f);
    // Direction 1 takes loads in at the plus end; any other value swaps the ends. A caller that
    // also turns the section, as CGLIOSection3::OnDeviceParametersLoaded does, must turn it first,
    // because the points are computed from the current placement.
    const CVect3f& in = m_nDirection == 1 ? plus : minus;
    const CVect3f& out = m_nDirection == 1 ? minus : plus;
    m_fInputPoint[0] = static_cast<float>(in.x);
    m_fInputPoint[1] = static_cast<float>(in.y);
    m_fInputPoint[2] = static_cast<float>(in.z);
    m_fOutputPoint[0] = static_cast<float>(out.x);
    m_fOutputPoint[1] = static_cast<float>(out.y);
    m_fOutputPoint[2] = static_cast<float>(out.z);
}

void CGLIOSection2::DrawBody(float fTop) const
{
    // The selection name is not part of the matrix stack, and loads drawn earlier may have left
    // their own, so it is set again before the body.
    glLoadName(static_cast<GLuint>(m_nId));
    glPushMatrix();
    // Only the columns, deck and arrows are raised by fTop. The matching pop comes before the
    // frame, which stands on the section's base and takes its height from m_fHeight.
    glTranslatef(0.0f, fTop, 0.0f);
    if (m_nSectionKind == KIND_LIFT)
    {
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslatef(0.0f, 0.05f * m_fHeight, 0.0f);
        // The columns are as tall as the current stroke, so they grow as the lift rises and have
        // no height at stroke 0.
        DrawBoxPairOnBase(0.05 * m_fLength, m_fStrokePosition, 0.8 * m_fWidth, 0.6 * m_fLength, 0.0,
                          0.0, 1);
        glPopMatrix();
    }
    // Form above 4 forces the flat plate whatever Form2 says. Otherwise Form2 1 draws no deck, 2
    // draws rollers and other values draw the plate: Form 5 with Form2 2 still gets a plate.
    SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
    // The plate is centred on Height, as a conveyor's belt: its top is where the loads ride.
    if (m_nForm > 4 || (m_nDeckForm != 1 && m_nDeckForm != 2))
        DrawBox(m_fLength, 0.026667, m_fWidth, 1);
    else if (m_nDeckForm == 2)
    {
        glPushMatrix();
        glTranslatef(0.0f, -0.02f, 0.0f);
        DrawRollerRow(m_fLength, m_fWidth, 6, 1);
        glPopMatrix();
    }
    // A selected section shows its arrows even when Arrow is off.
    if (m_nShowMark1 || m_bSelected)
    {
        // With lighting on, glColor would not normally set the colour, hence the switch. Lighting
        // is enabled again unconditionally, so this code expects it to be on at entry.
        glDisable(GL_LIGHTING);
        glColor3f(1.0f, 0.0f, 0.0f);
        glPushMatrix();
        glTranslatef(0.0f, 0.05f * m_fHeight + 0.01f, 0.0f);
        if (m_bInArrow)
            DrawArrowLines(0.333 * m_fLength, 1.0);
        // The half turn applies whether or not the in arrow was drawn, so the out arrow keeps its
        // opposite heading when it is alone.
        glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
        if (m_bOutArrow)
            DrawArrowLines(0.333 * m_fLength, 1.0);
        glPopMatrix();
        glEnable(GL_LIGHTING);
    }
    glPopMatrix();
    // Form 2 ends here with the deck alone and Form 1 stops after the end supports; other forms
    // also get intermediate legs and side rails.
    if (m_nForm == 2)
        return;
    SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
    const double dLeg = m_fWidth / 15.0;
    DrawBoxPairOnBase(dLeg, m_fHeight, m_fWidth, m_fLength - dLeg, 0.0, 0.0, 1);
    if (m_nForm == 1)
        return;
    for (int i = 1; i < 4; ++i)
    {
        glPushMatrix();
        // The three leg pairs stand at the quarter points: for Length 4 at -1, 0 and 1 from the
        // centre.
        glTranslatef(m_fLength * static_cast<float>(i) / 4.0f - m_fLength / 2.0f, 0.0f, 0.0f);
        DrawBoxPairOnBase(dLeg, m_fHeight, dLeg, 0.0, 0.0, m_fWidth - dLeg, 1);
        glPopMatrix();
    }
    glPushMatrix();
    // Lowering the rail by its own thickness brings its top level with Height.
    glTranslatef(0.0f, m_fHeight - dLeg, 0.0f);
    DrawBoxPairOnBase(m_fLength, dLeg, dLeg, 0.0, 0.0, m_fWidth - dLeg, 1);
    glPopMatrix();
}

void CGLIOSection2::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 0, bBody = 0;
    // Both flags start at 0 and are filled in by this call; they decide below whether loads and
    // body are drawn.
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    const bool bSlide = m_nSectionKind == KIND_SLIDE;
    if (bLoads && !bSlide)
        for (CGLElement* p : m_WorkList)
            if (p)
            {
                glPushMatrix();
                // Load positions are measured from the start end but the section's origin is its
                // centre, so the frame moves back half a length: local X 0.5 on a Length of 4 is
                // drawn at -1.5. The 0.013333 is half the plate's thickness, putting loads on its
                // top, and the stroke lifts them with a lift's columns.
                glTranslatef(-m_fLength / 2.0f, m_fStrokePosition + m_fHeight + 0.013333f, 0.0f);
                p->Draw(pView);
                glPopMatrix();
            }
    // Attached children stand at the start end whatever the mechanism, a slide's too.
    if (bLoads)
        for (CGLElement* p : m_ChildList)
            if (p)
            {
                glPushMatrix();
                // No height or stroke is added, so children stay at base level while a lift moves.
                glTranslatef(-m_fLength / 2.0f, 0.0f, 0.0f);
                p->Draw(pView);
                glPopMatrix();
            }
    if (bSlide)
    {
        // The bar drawing: the bar, the table along it and the loads riding on the table.
        const float fTravel = (m_fLength - m_fBarLength) / 2.0f + m_fStrokePosition;
        if (bBody)
        {
            glLoadName(static_cast<GLuint>(m_nId));
            SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
            DrawBoxPairOnBase(m_fBarLength, m_fBarDiameter, m_fBarDiameter, 0.0, 0.0,
                              0.8 * m_fWidth, 1);
            glPushMatrix();
            // At stroke 0 the table is flush with the bar's start end: Length 2 and BarLength 6
            // give a centre of -2, covering -3 to -1. A stroke of 4 brings it to +2, flush with
            // the far end.
            glTranslatef(fTravel, m_fBarDiameter, 0.0f);
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            DrawBoxOnBase(m_fLength, m_fHeight, 0.8 * m_fWidth, 1);
            glPopMatrix();
        }
        if (bLoads)
            for (CGLElement* p : m_WorkList)
                if (p)
                {
                    glPushMatrix();
                    // Unlike loads on the other kinds, these are placed from the table's centre,
                    // with no shift to its start end, and travel with it.
                    glTranslatef(fTravel, m_fBarDiameter + m_fHeight, 0.0f);
                    p->Draw(pView);
                    glPopMatrix();
                }
    }
    else if (bBody)
        DrawBody(m_fHeight); // a lift's deck stays: its columns rise through it with the loads
    glPopMatrix();
}
