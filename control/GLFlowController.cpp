// The flow controller: passing loads on, counting, opening and closing, its archive record,
// properties, type defaults and drawing.
#include "control/GLFlowController.h"

#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/SizeColorDefaults.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

// Passes loads straight on to the next device and counts them, closing when the count reaches the
// high mark and opening again at the low one. AddBox counts a load in once the next device has
// taken it; AddFlow with a negative change counts loads out. The counting itself never switches
// the open flag: UpdateOpen does that at the end of each powered TransferStep. While closed,
// AddBox refuses loads and both room queries answer 0.
IMPLEMENT_SERIAL(CGLFlowController, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    FLOW_V1 = 1,
    FLOW_V2_OPEN = 2,   // + open flag
    FLOW_V3_TOTALS = 3, // + in and out totals
    FLOW_VERSION = FLOW_V3_TOTALS,
};
const char* const FLOW_CONTROLLER_SECTION = "Flow Controller";
} // namespace

CGLFlowController::CGLFlowController()
{
    CGLFlowController::InitializeElement();
}

void CGLFlowController::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = FLOW_VERSION;
    m_bOpen = 1;
    m_nHighFlow = 20;
    m_nLowFlow = 15;
    m_nFlowCounter = 0;
    m_nFlowInTotal = 0;
    m_nFlowOutTotal = 0;
    SetColor1(0.0f, 0.5f, 0.3f);
    SetColor2(0.8f, 0.3f, 0.0f);
    // Runs last, so that stored type defaults are applied over the marks and colours set above.
    LoadTypeDefaults(this);
}

void CGLFlowController::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A newer record is refused: fields it adds after the totals would be read as the next
    // record's.
    const int nVer = ar.SerializeVersion(FLOW_VERSION, "CGLFlowController");
    // The order of the fields is the archive format; new ones belong at the end under a higher
    // version.
    ar.Field(m_nHighFlow);
    ar.Field(m_nLowFlow);
    ar.Field(m_nFlowCounter);
    ar.Field(nVer, FLOW_V2_OPEN, m_bOpen);
    ar.Field(nVer, FLOW_V3_TOTALS, m_nFlowInTotal);
    ar.Field(nVer, FLOW_V3_TOTALS, m_nFlowOutTotal);
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
    m_nVersion = FLOW_VERSION;
}

// ---- Properties, values and type defaults ----

void CGLFlowController::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    for (const char* psz : {"Color3R", "Color3G", "Color3B", "Form"})
        RemovePropertyByName(list, psz);
    using F = CGLFlowController;
    AddIntProperty(list, "HighFlow", &F::GetHighFlow, &F::SetHighFlow);
    AddIntProperty(list, "LowFlow", &F::GetLowFlow, &F::SetLowFlow);
    AddIntProperty(list, "FlowCounter", &F::GetFlowCounter, &F::SetFlowCounter);
    // Busy is the inverse of the open flag, and its setter ignores the value given.
    AddBoolProperty(list, "Busy", &F::IsBusy, &F::SetBusy);
}

void CGLFlowController::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Form", "Visible", "Color3"})
        RemovePropertyByName(list, psz);
}

void CGLFlowController::GetValueList(std::vector<std::string>& list)
{
    list = {"Power,BOOL", "Busy,BOOL"};
}

void CGLFlowController::GetSetValueList(std::vector<std::string>& list)
{
    // Busy can be read but not set, so it is absent here.
    list = {"Power,BOOL"};
}

int CGLFlowController::GetValue(const std::string& strName, CMessageParam& param)
{
    return GetClassPropertyValue(this, strName, param) ? 1 : 0;
}

void CGLFlowController::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSizeAndColorDefaults(bWrite, FLOW_CONTROLLER_SECTION, this, 2);
}

// ---- Flow ----

int CGLFlowController::AddBox(CGLElement* pLoad)
{
    // A refusal here leaves the load and its parent untouched.
    if (pLoad == nullptr || !m_bOpen || m_pNextDevice == nullptr)
        return 0;
    CGLElement* pParent = pLoad->m_pParentDevice;
    // Set before the hand-over, so that the next device finds this controller as the load's
    // parent.
    pLoad->SetParentDevice(this);
    const int nAnswer = m_pNextDevice->AddBox(pLoad);
    // Counted only when taken; after a refusal the load gets its former parent back, as if it had
    // never been offered.
    if (nAnswer)
        AddFlow(1);
    else
        pLoad->SetParentDevice(pParent);
    return nAnswer;
}

float CGLFlowController::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (!m_bOpen || pFrom == nullptr || m_pNextDevice == nullptr)
        return 0.0f;
    // The controller names itself as the source, because it is the element that hands the load
    // over.
    return m_pNextDevice->GetFreeRoom(this, pLoad);
}

float CGLFlowController::PeekFreeRoom(const CGLElement* pFrom) const
{
    if (!m_bOpen || pFrom == nullptr || m_pNextDevice == nullptr)
        return 0.0f;
    return m_pNextDevice->PeekFreeRoom(this);
}

// From a count of 5, a change of 1 gives 6 and adds 1 to the in-total; a change of -1 gives 4 and
// adds 1 to the out-total. After a reset the count equals in minus out until SetFlowCounter is
// used.
void CGLFlowController::AddFlow(int nDelta)
{
    m_nFlowCounter += nDelta;
    if (nDelta > 0)
        m_nFlowInTotal += nDelta;
    else
        m_nFlowOutTotal -= nDelta;
}

void CGLFlowController::UpdateOpen()
{
    // With the marks 20 and 15 it closes at 20, stays closed from 19 down to 16 and opens at 15.
    // The low mark must lie below the high one: with equal marks, a count standing at them would
    // switch the flag on every call.
    if (m_bOpen && m_nFlowCounter >= m_nHighFlow)
        m_bOpen = 0;
    else if (!m_bOpen && m_nFlowCounter <= m_nLowFlow)
        m_bOpen = 1;
}

int CGLFlowController::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // Without power the flag stays as it is, even if the count has passed a mark.
    if (!m_bPower)
        return 0;
    CGLElement::TransferStep(fDt, nFlag, pOrigin);
    // Follows the base step, so that changes of the count made during it are taken into account.
    UpdateOpen();
    return 1;
}

// Clears the counts and opens the controller; the two marks are settings and stay.
int CGLFlowController::ResetForRun()
{
    m_bOpen = 1;
    m_nFlowCounter = 0;
    m_nFlowInTotal = 0;
    m_nFlowOutTotal = 0;
    return 1;
}

// ---- Drawing ----

void CGLFlowController::ShowContextMenu()
{
    TrackElementMenu(5, 455, this);
}

void CGLFlowController::Draw(CQoremuView* pView) const
{
    // Not only the view draws it (a holder may too): hidden, it shows only while hidden elements
    // are shown.
    if (!m_bVisible && !IsShowingHiddenElements(pView))
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        // The first colour shows an open controller, the second a closed one.
        const float r = m_bOpen ? m_fColor1R : m_fColor2R;
        const float g = m_bOpen ? m_fColor1G : m_fColor2G;
        const float b = m_bOpen ? m_fColor1B : m_fColor2B;
        SetGLColor(r, g, b);
        ApplyColor();
        const float L = m_fLength, H = m_fHeight, W = m_fWidth;
        DrawBoxOnBase(L * 0.5, H * 0.25, W * 0.5, 1);
        // The translations add up: the column stands at a quarter of the height and ends at three
        // quarters, and the cross bars start at half.
        glTranslatef(0.0f, H * 0.25f, 0.0f);
        DrawBoxOnBase(L * 0.2, H * 0.5, W * 0.2, 1);
        // The cross bars end flush with the top of the column.
        glTranslatef(0.0f, H * 0.25f, 0.0f);
        DrawBoxOnBase(L, H * 0.25, W * 0.2, 1);
        DrawBoxOnBase(L * 0.2, H * 0.25, W, 1);
    }
    glPopMatrix();
}
